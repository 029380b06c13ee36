/*
 * Builds the compressor panel from constant tables on top of the shared gate and compressor base,
 * and keeps its curve, threshold handle and labels in step with the parameters. The one-knob
 * switch divides the behaviour: while it is off, dragging the handle writes the threshold and the
 * labels can be edited; while it is on, the labels are disabled and the drag is converted to a
 * one-knob depth. Parameter changes return through modelValueChangedEvent, which redraws the curve
 * and places the handle again. Turning one-knob on goes through a confirmation view, whereas
 * turning it off does not.
 */
#include "Widget_SelChModuleComp.h"

#include "Widget_CompCurve.h"
#include "Widget_ParameterLabel.h"
#include "ZorvanGUISystem.h"
#include "ZorvanUserLevel.h"

#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

#include <QApplication>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;

const FaceProperty kCompPanelNoFace = {HVariant(std::int32_t(0)), 0, nullptr};
const FaceProperty kCompPanelScale = {HVariant(std::int32_t(0)), 2,
                                      ":/SelChView/GateComp/meter_selch_standard_text_scale"};
const ButtonStateProperty kCompPanelOnSwitch = {
    0, true, "COMP", 132, 2,
    {{HVariant(std::int32_t(0)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_off",
      ":/Common/Button/bt_off_handled"},
     {HVariant(std::int32_t(1)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_green",
      ":/Common/Button/bt_green_handled"}},
    0};
const ButtonStateProperty kCompPanelOneKnob = {
    0, true, "1-knob", 132, 2,
    {{HVariant(std::int32_t(0)), 3, "#dadada", nullptr, nullptr, 2, ":/SelChView/EQ/1knob_btn_off_default",
      ":/SelChView/EQ/1knob_btn_off_pressed"},
     {HVariant(std::int32_t(1)), 3, "#181818", nullptr, nullptr, 2, ":/SelChView/EQ/1knob_btn_on_default",
      ":/SelChView/EQ/1knob_btn_on_pressed"}},
    0};
const MeterProperty kCompPanelGrMeter = {2, true, 0, 0, 0, 20, 0, 2, ":/Common/Meter/meter_selch_gr_fg", 2,
                                         ":/Common/Meter/meter_selch_gr_bg", 23};

// The kZwEnd row closes the table and must stay last, as no row count is passed to buildPanel. The
// name "ButtonOneKnob" is looked up again in the constructor, so both places must change together.
const ZorvanWidgetDescriptor kCompPanelTable[] = {
    {kZwButton, nullptr, 0, 1, 5, 66, 42, "#SEL_CH/Comp:0/On:0", nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kCompPanelOnSwitch, nullptr},
    {kZwBase, "GraphBase", 0, 5, 52, 150, 160, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kCompPanelNoFace, nullptr},
    {kZwBase, nullptr, 0, 160, 51, 23, 158, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kCompPanelScale, nullptr},
    {kZwMeter, "MeterGr", 0, 164, 63, 6, 145, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kCompPanelGrMeter, nullptr},
    {kZwButton, "ButtonOneKnob", 0, 78, 5, 50, 42, "#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0", nullptr, nullptr, true,
     false, false, nullptr, nullptr, &kCompPanelOneKnob, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The number of entries is passed to buildPanel as a literal 5, so adding or removing a label
// means changing that call too.
const Widget_SelChModuleGateComp::LabelSpec kCompPanelLabels[] = {
    {"THRESH", "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0"},
    {"RATIO", "#SEL_CH/Comp:0/Bank:0/Compressor:0/Ratio:0"},
    {"ATTACK", "#SEL_CH/Comp:0/Bank:0/Compressor:0/Attack:0"},
    {"RELEASE", "#SEL_CH/Comp:0/Bank:0/Compressor:0/Release:0"},
    {"O.GAIN", "#SEL_CH/Comp:0/Bank:0/Compressor:0/Gain:0"},
};

// Position decides the slot: entry i is bound to slot kSlotOn + i. The order must therefore match
// the kSlot constants, or a handler would read one parameter as another.
const char* const kCompPanelSlots[] = {
    "#SEL_CH/Comp:0/On:0",
    "#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0",
    "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0",
    "#SEL_CH/Comp:0/Bank:0/Compressor:0/Gain:0",
    "#SEL_CH/Comp:0/Bank:0/OneKnob:0/Depth:0",
};

}  // namespace

Widget_SelChModuleComp::Widget_SelChModuleComp(QWidget* parent) : Widget_SelChModuleGateComp(parent)
{
    setObjectName(QStringLiteral("Widget_SelChModuleComp"));
    m_moduleKind = kModuleComp;
    m_viewName = QStringLiteral("View_SelChComp");
    // The kind and view name are set before this call. Running it in this constructor's body also
    // means that virtual calls made on the way reach the overrides of this class, which they would
    // not from a base constructor.
    buildPanel(kCompPanelTable, kCompPanelLabels, 5);
    // The button exists only after buildPanel has worked through the table. If it is not found,
    // the panel works on without the confirmation step.
    m_oneKnobButton = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonOneKnob"));
    if (m_oneKnobButton != nullptr) {
        (void)connect(m_oneKnobButton, &UIWidgets::PAButton::confirmStateChange, this,
                      &Widget_SelChModuleComp::confirmStateChangeEvent);
    }
    std::uint32_t slot = kSlotOn;
    for (const char* address : kCompPanelSlots) {
        (void)setParameterName(QLatin1String(address), slot++, false);
    }
}

Widget_SelChModuleComp::~Widget_SelChModuleComp() = default;

// The curve gets its own slots, numbered from 0 in the order of the list below and independent of
// the panel's kSlot constants. m_curve is set only when the curve was made, so other methods test
// it for null.
HResult Widget_SelChModuleComp::createCurve(QWidget* parent)
{
    auto* curve = new (std::nothrow) Widget_CompCurve(parent, Widget_AbstractCurve::kStyleModule,
                                                      Widget_CompCurve::kCompressor, 2.0, 6.0, 144.0, 144.0);
    if (curve == nullptr) {
        return 0x80000000u;
    }
    // The corners are inclusive, so columns 0 to 149 make the curve 150 pixels wide. It starts
    // kCurveTop rows down, an offset that setThresholdFromPoint takes off again.
    curve->setGeometry(QRect(QPoint(0, kCurveTop), QPoint(149, 154)));
    const char* const addresses[] = {
        "/ConsoleSetup/Common:0/SelectedCH:0",
        "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0",
        "#SEL_CH/Comp:0/Bank:0/Compressor:0/Ratio:0",
        "#SEL_CH/Comp:0/Bank:0/Compressor:0/Knee:0",
        "#SEL_CH/Comp:0/Bank:0/Compressor:0/Gain:0",
        "#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0",
        "#SEL_CH/Comp:0/On:0",
    };
    std::uint32_t slot = 0;
    for (const char* address : addresses) {
        (void)curve->setParameterName(QLatin1String(address), slot++, true);
    }
    m_curve = curve;
    return 0;
}

// Turns a raw threshold into a one-knob depth that runs the opposite way: the threshold's place in
// its range, counted in as many steps as the depth has, is subtracted from the full range. With a
// depth of 0 to 100, index 30 gives depth 70 and index 0 gives 100. On failure depth is left
// untouched.
HResult Widget_SelChModuleComp::depthForThreshold(std::int32_t rawThreshold, std::int32_t& depth) const
{
    ModelFramework::IModelData* depthData = modelData(kSlotDepth);
    ModelFramework::IModelData* threshold = modelData(kSlotThreshold);
    Expression::IExpression* expr = expression(kSlotThreshold);
    if (depthData == nullptr || threshold == nullptr || expr == nullptr) {
        return 0x80000000u;
    }
    // The limits are held in 64 bits so that their difference cannot overflow. The range must be
    // above 0 and fit 31 bits, which keeps the casts to unsigned and int32 further down exact.
    const std::int64_t m = depthData->getMinimum().toInt();
    const std::int64_t M = depthData->getMaximum().toInt();
    if (M - m <= 0 || M - m > 0x7fffffff) {
        return 0x80000000u;
    }
    Expression::ParameterAttributes attrs;
    attrs.nominal = threshold->getNominal();
    attrs.maximum = threshold->getMaximum();
    attrs.minimum = threshold->getMinimum();
    const int scaling = threshold->getScaling();
    // A scaling of 0 or less is replaced by 1 for the conversion, whereas setThresholdFromPoint
    // gives up on such a value.
    attrs.scaling = scaling > 0 ? static_cast<std::uint32_t>(scaling) : 1u;
    unsigned k = 0;
    if (hlib_failed(expr->valueToIndex(&k, static_cast<unsigned>(M - m), HVariant(rawThreshold), attrs))) {
        return 0x80000000u;
    }
    // An index beyond the range is clamped before the subtraction, so the result never falls below
    // 0: with 100 steps, an index of 105 counts as 100 and gives 0.
    depth = static_cast<std::int32_t>((M - m) - std::min<std::int64_t>(k, M - m));
    return 0;
}

HResult Widget_SelChModuleComp::setThresholdFromPoint(UIWidgets::PAButton* /*handle*/, const QPoint& centre)
{
    ModelFramework::IModelData* data = modelData(kSlotThreshold);
    if (m_curve == nullptr || data == nullptr) {
        return 0x80000000u;
    }
    const int scaling = data->getScaling();
    if (scaling <= 0) {
        return 0x80000000u;
    }
    // The handle's centre is measured from above the curve's top edge, so kCurveTop is subtracted
    // before the curve is asked for the level. Multiplying by the scaling gives the raw unit of
    // the parameter: a level of -20 with scaling 100 becomes -2000.
    const std::int32_t raw = m_curve->inputLevelAt(QPointF(centre.x(), centre.y() - kCurveTop)) * scaling;
    if (!isOneKnob()) {
        return setValue(HVariant(raw), kSlotThreshold);
    }
    // In one-knob mode the threshold itself is not written; the drag is stored as a depth. A
    // failed conversion writes nothing.
    std::int32_t depth = 0;
    if (hlib_failed(depthForThreshold(raw, depth))) {
        return 0x80000000u;
    }
    return setValue(HVariant(depth), kSlotDepth);
}

HResult Widget_SelChModuleComp::encoderHandleEvent(UIWidgets::PAWidget& handle, UIWidgets::HUIEncoderEvent& event,
                                                   bool& consumed)
{
    // The base handles the event first, and its 0x80000000 stops the turn before any value is
    // stepped.
    const HResult r = Widget_SelChModuleGateComp::encoderHandleEvent(handle, event, consumed);
    if (r == 0x80000000u) {
        return r;
    }
    const std::uint32_t slot = thresholdSlot();
    // For an unbound slot no expression is asked for, and the mapper gets null for both. Its
    // result is dropped: the caller sees the base's answer.
    ModelFramework::IModelData* data = modelData(slot);
    (void)m_valueMapper.step(data, data != nullptr ? expression(slot) : nullptr, event.delta, event.speed, 2, 0);
    return r;
}

void Widget_SelChModuleComp::applyLabelEnabling()
{
    // Qt takes the focus from a widget that becomes disabled, so switching one-knob on also ends
    // any editing in these labels.
    const bool enabled = !isOneKnob();
    for (Widget_ParameterLabel* label : m_labels) {
        label->setEnabled(enabled);
    }
}

HResult Widget_SelChModuleComp::refreshContents()
{
    (void)Widget_SelChModuleGateComp::refreshContents();
    // A new channel may have one-knob in another state than the last one, so the labels are set
    // again after each channel change.
    applyLabelEnabling();
    return 0;
}

HResult Widget_SelChModuleComp::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The base runs first because it handles the module selection in slot 0; its failure ends the
    // handling here.
    if (hlib_failed(Widget_SelChModuleGateComp::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    // Enabling comes before restoring, since restoreChildFocus passes over disabled labels. After
    // one-knob is switched off, the remembered label can get the focus back.
    if (slot == kSlotOneKnobOn) {
        applyLabelEnabling();
        (void)restoreChildFocus();
    }
    // These slots trigger a new curve and handle position, so a change made elsewhere moves the
    // handle too. Other slots lead only to the repaint below.
    if (slot == kSlotOneKnobOn || slot == kSlotThreshold || slot == kSlotGain || slot == kSlotDepth) {
        (void)updateCurve();
        (void)placeThresholdHandle(m_thresholdHandle);
    }
    update();
    return 0;
}

// Decides whether a press may change the one-knob switch. allow is only ever set to false here;
// the early returns for a null button, an unbound parameter, a missing address or switching off
// leave it as the caller set it.
void Widget_SelChModuleComp::confirmStateChangeEvent(UIWidgets::PAButton* button, bool& allow)
{
    if (button == nullptr) {
        return;
    }
    // Without the processing right the switch and its parameter stay.
    ZorvanUserLevelFacade userLevel;
    if (!userLevel.isChannelOperationPermitted(m_chInfo, kPermissionGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        allow = false;
        return;
    }
    ModelFramework::IModelData* oneKnob = modelData(kSlotOneKnobOn);
    if (oneKnob == nullptr) {
        return;
    }
    // The panel becomes the selected module even when the user later declines in the confirmation
    // view.
    if (!isSelectedModule()) {
        (void)setValue(HVariant(m_moduleKind), 0);
    }
    if (isOneKnob()) {
        return;  // switching off needs no confirmation
    }
    const char* address = oneKnob->getAddress();
    if (address == nullptr || *address == '\0') {
        return;
    }
    if (auto* gui = qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr) {
        QVariantMap args;
        args.insert(QStringLiteral("_ModelAdrs"), QString::fromLatin1(address));
        (void)gui->openView(QStringLiteral("View_ConfirmCompOneKnob"), args, true);
    }
    // The press itself does not switch one-knob on. The view receives the parameter's address as
    // "_ModelAdrs", and the button stays off unless the parameter changes.
    allow = false;
}

}  // namespace ZORVAN
