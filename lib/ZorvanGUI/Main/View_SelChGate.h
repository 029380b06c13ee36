#pragma once

#include "View_AbstractSelCh.h"

#include "ZorvanDynamicsPage.h"

#include "ZorvanChInfo.h"
#include "mmsf_FieldCollection.h"

#include <cstdint>
#include <memory>

// The selected channel's gate page ("View_SelChGate", "GATE", module 6; the
// input channels of the first block only): on, threshold, range, attack,
// hold and decay, the gate's transfer curve, the input, gain-reduction and
// output meters with the threshold mark beside the input meter, and Copy,
// Paste, Compare and Default of the gate. It repeats the compressor page's
// meters, mark and menu with the gate's metering points (6, 15, 17).
//
// Slots: 1 the channel's stereo relation (its pair), 3 the threshold (its
// mark), 4 the current user (menu). Qt main thread only.
namespace ZORVAN {

class Widget_GateCurve;
class ZorvanMMSLinkControl;
struct ZorvanWidgetDescriptor;

class View_SelChGate : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotRelation = 1;
    static constexpr std::uint32_t kSlotThreshold = 3;
    static constexpr std::uint32_t kSlotUser = 4;
    static constexpr int kTagThresholdMark = 16;
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuCompare = 2;
    static constexpr int kMenuDefault = 4;
    static constexpr int kMarkScale = 10;

    View_SelChGate(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChGate() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    // The threshold slider "Gate_SliderThreshold" takes the focus;
    // 0x80000000 while another view is in front or without the slider.
    HResult focusFirstWidget() override;

    // The gate controls shown with meters, mark and curve (channels with a
    // gate only).
    HResult refreshGateControls();
    HResult assignMeters();
    HResult placeThresholdMark();
    HResult refreshMenuState();

    // State for tests and tools.
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    Widget_GateCurve* curve() const { return m_curve; }
    const DynamicsPage::Meters& meters() const { return m_meters; }
    bool isPaired() const { return m_paired; }
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCompare();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasGate() const;
    void showDirectChildren(bool shown);

    Widget_GateCurve* m_curve = nullptr;
    QWidget* m_mark = nullptr;
    DynamicsPage::Meters m_meters;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    bool m_paired = false;
    ZorvanChInfo m_partner;
};

}  // namespace ZORVAN
