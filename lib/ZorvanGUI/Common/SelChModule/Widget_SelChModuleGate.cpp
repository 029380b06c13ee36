/*
 * Describes the gate panel as static tables, hands them to the shared buildPanel, and adds what is
 * specific to a gate: the curve, the threshold mapping and the knob step. The panel binds
 * threshold and range to its own slots 1 and 2, while the curve holds separate bindings to the
 * same addresses. Dragging the handle writes the threshold slot; when slot 1 or 2 reports a
 * change, the curve re-reads its parameters and the handle is placed from the curve.
 */
#include "Widget_SelChModuleGate.h"

#include "Widget_GateCurve.h"

#include "gui_PAButton.h"

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;

const FaceProperty kGatePanelNoFace = {HVariant(std::int32_t(0)), 0, nullptr};
const FaceProperty kGatePanelScale = {HVariant(std::int32_t(0)), 2,
                                      ":/SelChView/GateComp/meter_selch_standard_text_scale"};
const ButtonStateProperty kGatePanelOnSwitch = {
    0, true, "GATE", 132, 2,
    {{HVariant(std::int32_t(0)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_off",
      ":/Common/Button/bt_off_handled"},
     {HVariant(std::int32_t(1)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_green",
      ":/Common/Button/bt_green_handled"}},
    0};
const MeterProperty kGatePanelGrMeter = {2, true, 0, 0, 0, 15, 0, 2, ":/Common/Meter/meter_selch_gr_fg", 2,
                                         ":/Common/Meter/meter_selch_gr_bg", 23};

// buildPanel looks up "GraphBase" and "MeterGr" by these exact names, so renaming a row here
// leaves the panel without its graph or meter. The table is passed without a length; the kZwEnd
// row closes it.
const ZorvanWidgetDescriptor kGatePanelTable[] = {
    {kZwButton, nullptr, 0, 1, 5, 66, 42, "#SEL_CH/Gate:0/On:0", nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kGatePanelOnSwitch, nullptr},
    {kZwBase, "GraphBase", 0, 5, 52, 150, 160, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kGatePanelNoFace, nullptr},
    {kZwBase, nullptr, 0, 160, 51, 23, 158, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kGatePanelScale, nullptr},
    {kZwMeter, "MeterGr", 0, 164, 63, 6, 145, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kGatePanelGrMeter, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The constructor binds entries 0 and 1 to the threshold and range slots, so these two must stay
// first. The labels are stacked from top to bottom in this order.
const Widget_SelChModuleGateComp::LabelSpec kGatePanelLabels[] = {
    {"THRESH", "#SEL_CH/Gate:0/Bank:0/Gate:0/Threshold:0"},
    {"RANGE", "#SEL_CH/Gate:0/Bank:0/Gate:0/Range:0"},
    {"ATTACK", "#SEL_CH/Gate:0/Bank:0/Gate:0/Attack:0"},
    {"HOLD", "#SEL_CH/Gate:0/Bank:0/Gate:0/Hold:0"},
    {"DECAY", "#SEL_CH/Gate:0/Bank:0/Gate:0/Decay:0"},
};

}  // namespace

Widget_SelChModuleGate::Widget_SelChModuleGate(QWidget* parent) : Widget_SelChModuleGateComp(parent)
{
    setObjectName(QStringLiteral("Widget_SelChModuleGate"));
    m_moduleKind = kModuleGate;
    m_viewName = QStringLiteral("View_SelChGate");
    // The object name must be set before this call, because the handle and labels build their
    // names from it, for example "Widget_SelChModuleGate_THRESH". Calling from this constructor
    // also makes the virtual createCurve reach the gate's override, which a call from the base
    // constructor would not.
    buildPanel(kGatePanelTable, kGatePanelLabels, 5);
    (void)setParameterName(QLatin1String(kGatePanelLabels[0].address), kSlotThreshold, false);
    (void)setParameterName(QLatin1String(kGatePanelLabels[1].address), kSlotRange, false);
}

Widget_SelChModuleGate::~Widget_SelChModuleGate() = default;

HResult Widget_SelChModuleGate::createCurve(QWidget* parent)
{
    auto* curve = new (std::nothrow) Widget_GateCurve(parent, Widget_AbstractCurve::kStyleModule,
                                                      Widget_GateCurve::kGate, 2.0, 6.0, 144.0, 144.0);
    if (curve == nullptr) {
        return 0x80000000u;
    }
    // A QRect made from two corners includes both, so the curve is 150 pixels wide and 149 high,
    // inside the 150 by 160 graph base.
    curve->setGeometry(QRect(QPoint(0, kCurveTop), QPoint(149, 154)));
    (void)curve->setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"),
                                  Widget_GateCurve::kSlotSelectedChannel, true);
    (void)curve->setParameterName(QStringLiteral("#SEL_CH/Gate:0/Bank:0/Gate:0/Threshold:0"),
                                  Widget_GateCurve::kSlotThreshold, true);
    (void)curve->setParameterName(QStringLiteral("#SEL_CH/Gate:0/Bank:0/Gate:0/Range:0"),
                                  Widget_GateCurve::kSlotRange, true);
    (void)curve->setParameterName(QStringLiteral("#SEL_CH/Gate:0/On:0"), Widget_GateCurve::kSlotOn, true);
    m_curve = curve;
    return 0;
}

HResult Widget_SelChModuleGate::setThresholdFromPoint(UIWidgets::PAButton* /*handle*/, const QPoint& centre)
{
    ModelFramework::IModelData* data = modelData(kSlotThreshold);
    if (m_curve == nullptr || data == nullptr) {
        return 0x80000000u;
    }
    const int scaling = data->getScaling();
    if (scaling <= 0) {
        return 0x80000000u;
    }
    // The centre is in graph-base coordinates and the curve starts 6 pixels lower, so y 80 becomes
    // 74 here. With a scaling of 100, a level of -20 would be written as -2000.
    const int level = m_curve->inputLevelAt(QPointF(centre.x(), centre.y() - kCurveTop));
    return setValue(HVariant(std::int32_t(level * scaling)), kSlotThreshold);
}

HResult Widget_SelChModuleGate::encoderHandleEvent(UIWidgets::PAWidget& handle, UIWidgets::HUIEncoderEvent& event,
                                                   bool& consumed)
{
    // The base call rejects other controls and advances the push state. Its answers 0 and 1 both
    // lead to the same step below; they differ only in what the caller gets back.
    const HResult r = Widget_SelChModuleGateComp::encoderHandleEvent(handle, event, consumed);
    if (r == 0x80000000u) {
        return r;
    }
    ModelFramework::IModelData* data = modelData(kSlotThreshold);
    (void)m_valueMapper.step(data, data != nullptr ? expression(kSlotThreshold) : nullptr, event.delta, event.speed,
                             2, 0);
    return r;
}

HResult Widget_SelChModuleGate::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (hlib_failed(Widget_SelChModuleGateComp::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    // The curve must reload first, since the handle's position is read from the curve's threshold
    // point.
    if (slot == kSlotThreshold || slot == kSlotRange) {
        (void)updateCurve();
        (void)placeThresholdHandle(m_thresholdHandle);
    }
    update();
    return 0;
}

}  // namespace ZORVAN
