#pragma once

#include "View_AbstractSelCh.h"

#include "mmsf_FieldCollection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UIWidgets {
class PAButton;
class PAScrollArea;
class PAWidget;
}

// The SEND TO AUX page ("View_SelChToAUX", module 12) of a selected source
// (input channels of both blocks, stereo inputs, FX returns, Groups): one
// strip per AUX bus with the source's send to it: the Mix buses on the first
// scroll page, one strip per stereo-Mix pair on the second, the Mono bus on
// the third (a Group sends to the Mix buses only). Pans show on a paired
// Mix and on every stereo Mix; the Mono strip has no pre key. "L" and "R"
// select the two sides of a stereo input or FX return pair. A send changed
// while its slider or pan has the focus scrolls its strip into view.
//
// Slots: 1-2 the pan links of Mix and stereo Mix, 3 the Mix relation (all
// lay the page out again), 4-12 the level nodes, 13-18 the pan nodes. Qt
// main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;
class ZorvanMMSLinkControl;
class sendfromNativePABase;
struct ZorvanWidgetDescriptor;

class View_SelChToAUX : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstLevelSlot = 4;
    static constexpr std::uint32_t kLastLevelSlot = 12;
    static constexpr std::uint32_t kLastPanSlot = 18;
    static constexpr int kModuleBit = 12;
    static constexpr int kTagL = 102;
    static constexpr int kTagR = 103;

    View_SelChToAUX(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChToAUX() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // Whether a source of kind sourceKind sends to buses of kind busKind.
    static bool showsBus(std::int32_t sourceKind, std::int32_t busKind);

    HResult layout();
    HResult updateSideKeys();

    UIWidgets::PAScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    const std::vector<sendfromNativePABase*>& strips() const { return m_strips; }
    sendfromNativePABase* stripOf(const ZorvanChInfo& bus) const;
    UIWidgets::PAButton* sideKey(bool right) const { return right ? m_right : m_left; }
    int followTarget() const { return m_followTarget; }
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void paintBaseCh(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseButtonSelLR(UIWidgets::PAButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildStrips();
    void followFocus(std::uint32_t slot, ModelFramework::IModelData& data);

    UIWidgets::PAScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    UIWidgets::PAButton* m_left = nullptr;
    UIWidgets::PAButton* m_right = nullptr;
    std::vector<sendfromNativePABase*> m_strips;
    std::vector<Widget_ChNamePlate*> m_plates;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    int m_followTarget = -1;
};

}  // namespace ZORVAN
