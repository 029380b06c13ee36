#pragma once

#include "View_AbstractSelCh.h"

#include "ZorvanDynamicsPage.h"

#include "ZorvanChInfo.h"
#include "mmsf_FieldCollection.h"

#include "gui_PAWidget.h"

#include <QPointer>

#include <cstdint>
#include <memory>

namespace UIWidgets {
class PAButton;
}

// The selected channel's compressor page ("View_SelChComp", "COMP", module
// 7): on, threshold, ratio, attack, release, output gain and knee (Soft,
// Med, Hard), the one-knob mode with its depth, the transfer curve, the
// input, gain-reduction and output meters with the threshold mark beside the
// input meter, and Copy, Paste, Compare and Default of the compressor. The
// one-knob switch asks first ("View_ConfirmCompOneKnob") when it is to go
// on, and needs the processing right (permission group 4) either way.
//
// Slots: 3 one-knob on, 4 the stereo relation (Mix meters), 5 the threshold
// (its mark), 6 the current user (menu). Qt main thread only.
namespace ZORVAN {

class Widget_CompCurve;
class Widget_Meter;
class ZorvanMMSLinkControl;
struct ZorvanWidgetDescriptor;

class View_SelChComp : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotOneKnob = 3;
    static constexpr std::uint32_t kSlotRelation = 4;
    static constexpr std::uint32_t kSlotThreshold = 5;
    static constexpr std::uint32_t kSlotUser = 6;
    // Widget tags.
    static constexpr int kTagThresholdMark = 4;
    static constexpr int kTagThresholdSlider = 5;
    static constexpr int kTagThresholdValue = 6;
    static constexpr int kTagCurve = 7;
    static constexpr int kTagContainer = 13;
    static constexpr int kTagDepthSlider = 14;
    static constexpr int kTagDepthValue = 15;
    static constexpr int kTagOneKnob = 16;
    static constexpr int kTagRatioSlider = 18;
    static constexpr int kTagKneeSoft = 32;
    static constexpr int kTagKneeMed = 33;
    static constexpr int kTagKneeHard = 34;
    // Menu entries.
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuCompare = 2;
    static constexpr int kMenuDefault = 4;
    // Meter scale of the threshold mark.
    static constexpr int kMarkScale = 10;

    View_SelChComp(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChComp() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    // On opening and channel change: the controls shown for a channel with
    // a compressor (hidden otherwise), rebound, their one-knob states, the
    // focus, meters and mark.
    HResult fullUpdate();
    HResult assignMeters();
    HResult placeThresholdMark();
    // The one-knob states: with one-knob on the threshold, ratio, attack,
    // release and gain sliders lose their knobs and are disabled with the
    // knee buttons, captions and values; the depth slider and its value show.
    HResult updateEnableStates();
    HResult refreshMenuState();

    // State for tests and tools.
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    Widget_CompCurve* curve() const { return m_curve; }
    const DynamicsPage::Meters& meters() const { return m_meters; }
    bool isPaired() const { return m_paired; }
    UIWidgets::PAWidget* rememberedFocus() const;
    static const ZorvanWidgetDescriptor* pageTable();
    static const ZorvanWidgetDescriptor* containerTable();

public Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void selectPopupMenuCompType(int32_t index);
    void releaseButtonCompType(UIWidgets::PAButton* button);
    void confirmStateChangeEvent(UIWidgets::PAButton* button, bool& consumed);
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCompare();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rememberFocus();
    HResult applyFocus();
    bool hasCompressor() const;

    Widget_CompCurve* m_curve = nullptr;
    UIWidgets::PAButton* m_oneKnob = nullptr;
    UIWidgets::PAWidget* m_container = nullptr;
    QWidget* m_mark = nullptr;
    DynamicsPage::Meters m_meters;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    bool m_paired = false;
    bool m_stereo = false;
    ZorvanChInfo m_partner;
    QPointer<UIWidgets::PAWidget> m_remembered;
};

}  // namespace ZORVAN
