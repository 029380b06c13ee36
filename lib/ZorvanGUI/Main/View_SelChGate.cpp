/*
 * Builds the selected channel's gate page from a static widget table, adds the transfer curve in
 * code, and keeps meters, threshold mark and menu in step with the model. Sliders and value labels
 * are tied to their parameters by address; the view itself handles what depends on the channel,
 * namely whether it has a gate and whether it is paired. Changes arrive through
 * modelValueChangedEvent or onRefresh, which run assignMeters before placeThresholdMark. That
 * order matters, because assignMeters sets m_paired and the mark reads it to choose its meter.
 * Menu actions pass the channel to shared module helpers.
 */
#include "View_SelChGate.h"

#include "ZorvanModuleMenu.h"

#include "Widget_GateCurve.h"
#include "Widget_Meter.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_Painting.h"

#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sgpInt(std::int32_t v) { return HVariant(v); }

// Two states keyed by the value of the bound On parameter: 0 takes the "off" pictures and 1 the
// "on" pictures, each with a second picture for the handled look.
const ButtonStateProperty kSgpOn = {0, true, "GATE", 132, 2,
    {{sgpInt(0), 13, "white", nullptr, nullptr, 2, ":/GateComp/gate_bt_off", ":/GateComp/gate_bt_off_handled"},
     {sgpInt(1), 13, "white", nullptr, nullptr, 2, ":/GateComp/gate_bt_on", ":/GateComp/gate_bt_on_handled"}}, 0};

// The fourth field is the text alignment, and its values equal Qt's flags: 132 is centred, 129
// left and 130 right, the last two centred vertically.
const LabelProperty kSgpIn = {false, 12, "#b4b4b4", 132, "IN", sgpInt(0), 0, nullptr};
const LabelProperty kSgpGr = {false, 12, "#b4b4b4", 132, "GR", sgpInt(0), 0, nullptr};
const LabelProperty kSgpOut = {false, 12, "#b4b4b4", 132, "OUT", sgpInt(0), 0, nullptr};
const LabelProperty kSgpThresh = {false, 12, "#b4b4b4", 132, "Thresh", sgpInt(0), 0, nullptr};
const LabelProperty kSgpRange = {false, 12, "#b4b4b4", 132, "Range", sgpInt(0), 0, nullptr};
const LabelProperty kSgpAttack = {false, 12, "#b4b4b4", 129, "Attack", sgpInt(0), 0, nullptr};
const LabelProperty kSgpHold = {false, 12, "#b4b4b4", 129, "Hold", sgpInt(0), 0, nullptr};
const LabelProperty kSgpDecay = {false, 12, "#b4b4b4", 129, "Decay", sgpInt(0), 0, nullptr};
const LabelProperty kSgpValueCentred = {true, 13, "white", 132, "", sgpInt(0), 0, nullptr};
const LabelProperty kSgpValueRight = {true, 13, "white", 130, "", sgpInt(0), 0, nullptr};
const LabelProperty kSgpMeterText = {false, 12, "#b4b4b4", 132, "", sgpInt(0), 2, ":/Common/Meter/meter_text_over"};

const FaceProperty kSgpScale = {sgpInt(0), 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const FaceProperty kSgpMark = {sgpInt(0), 2, ":/GateComp/gatecomp_meter_thresh"};

const SliderStateProperty kSgpVertical = {
    2, {sgpInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sgpInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {sgpInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 3, 1, false};
const SliderStateProperty kSgpHorizontal = {
    1, {sgpInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {sgpInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 44, 46, 0, true,
    1.0f,
    {sgpInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

const MeterProperty kSgpStandardMeter = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                         ":/Common/Meter/meter_selch_standard_bg", 10};
const MeterProperty kSgpReductionMeter = {2, true, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_gr_fg", 2,
                                          ":/Common/Meter/meter_selch_gr_bg", 11};

// These fill the three address fields of a descriptor row: SGP_NONE for a widget without a
// parameter, SGP_AT for one bound through the first field.
#define SGP_NONE nullptr, nullptr, nullptr
#define SGP_AT(a) a, nullptr, nullptr

// Each address is shared by a slider and its value label, and the threshold and range also feed
// the curve. Keeping them as one constant stops the widgets from drifting to different parameters.
constexpr const char* kSgpThreshold = "#SEL_CH/Gate:0/Bank:0/Gate:0/Threshold:0";
constexpr const char* kSgpRangeAt = "#SEL_CH/Gate:0/Bank:0/Gate:0/Range:0";
constexpr const char* kSgpAttackAt = "#SEL_CH/Gate:0/Bank:0/Gate:0/Attack:0";
constexpr const char* kSgpHoldAt = "#SEL_CH/Gate:0/Bank:0/Gate:0/Hold:0";
constexpr const char* kSgpDecayAt = "#SEL_CH/Gate:0/Bank:0/Gate:0/Decay:0";

// After type, name and tag come x, y, width and height. The mono input meter (x 31, 8 wide)
// overlaps the places of the left (x 25) and right (x 37) meters, since a channel uses one set or
// the other. Mono and left also share a tag, 5 at the input and 7 at the output, so the
// constructor finds meters by name. The kZwEnd row has to stay last.
const ZorvanWidgetDescriptor kSgpTable[] = {
    {kZwButton, "GateOn", 10, 6, 8, 126, 52, SGP_AT("#SEL_CH/Gate:0/On:0"), true, false, false, nullptr, nullptr,
     &kSgpOn, nullptr},
    {kZwLabel, nullptr, 0, 20, 92, 33, 21, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpIn, nullptr},
    {kZwLabel, nullptr, 0, 21, 117, 31, 11, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpMeterText, nullptr},
    {kZwMeter, "MeterInMono", 5, 31, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpStandardMeter,
     nullptr},
    {kZwMeter, "MeterInStL", 5, 25, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpStandardMeter,
     nullptr},
    {kZwMeter, "MeterInStR", 8, 37, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpStandardMeter,
     nullptr},
    {kZwBase, nullptr, 0, 49, 130, 17, 234, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpScale, nullptr},
    {kZwLabel, nullptr, 0, 78, 100, 66, 24, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpThresh, nullptr},
    {kZwLabel, "ValueThreshold", 11, 81, 122, 60, 23, SGP_AT(kSgpThreshold), false, false, false, nullptr, nullptr,
     &kSgpValueCentred, nullptr},
    {kZwSlider, "Gate_SliderThreshold", 0, 88, 140, 44, 240, SGP_AT(kSgpThreshold), true, true, false, nullptr,
     nullptr, &kSgpVertical, nullptr},
    {kZwLabel, nullptr, 0, 313, 100, 70, 24, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpRange, nullptr},
    {kZwLabel, "ValueRange", 12, 323, 122, 50, 23, SGP_AT(kSgpRangeAt), false, false, false, nullptr, nullptr,
     &kSgpValueCentred, nullptr},
    {kZwSlider, "SliderRange", 1, 325, 140, 44, 240, SGP_AT(kSgpRangeAt), true, true, false, nullptr, nullptr,
     &kSgpVertical, nullptr},
    {kZwLabel, nullptr, 0, 404, 134, 70, 24, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpAttack, nullptr},
    {kZwLabel, "ValueAttack", 13, 482, 135, 84, 23, SGP_AT(kSgpAttackAt), false, false, false, nullptr, nullptr,
     &kSgpValueRight, nullptr},
    {kZwSlider, "SliderAttack", 2, 383, 158, 204, 46, SGP_AT(kSgpAttackAt), true, true, false, nullptr, nullptr,
     &kSgpHorizontal, nullptr},
    {kZwLabel, nullptr, 0, 404, 208, 70, 24, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpHold, nullptr},
    {kZwLabel, "ValueHold", 14, 482, 209, 84, 23, SGP_AT(kSgpHoldAt), false, false, false, nullptr, nullptr,
     &kSgpValueRight, nullptr},
    {kZwSlider, "SliderHold", 3, 383, 232, 204, 46, SGP_AT(kSgpHoldAt), true, true, false, nullptr, nullptr,
     &kSgpHorizontal, nullptr},
    {kZwLabel, nullptr, 0, 404, 282, 70, 24, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpDecay, nullptr},
    {kZwLabel, "ValueDecay", 15, 482, 283, 84, 23, SGP_AT(kSgpDecayAt), false, false, false, nullptr, nullptr,
     &kSgpValueRight, nullptr},
    {kZwSlider, "SliderDecay", 4, 383, 306, 204, 46, SGP_AT(kSgpDecayAt), true, true, false, nullptr, nullptr,
     &kSgpHorizontal, nullptr},
    {kZwLabel, nullptr, 0, 604, 92, 33, 21, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpGr, nullptr},
    {kZwMeter, "MeterGr", 6, 617, 134, 8, 228, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpReductionMeter,
     nullptr},
    {kZwLabel, nullptr, 0, 640, 92, 44, 21, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpOut, nullptr},
    {kZwLabel, nullptr, 0, 647, 117, 31, 11, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpMeterText, nullptr},
    {kZwBase, nullptr, 0, 630, 130, 17, 234, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpScale, nullptr},
    {kZwMeter, "MeterOutMono", 7, 658, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr,
     &kSgpStandardMeter, nullptr},
    {kZwMeter, "MeterOutStL", 7, 652, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr,
     &kSgpStandardMeter, nullptr},
    {kZwMeter, "MeterOutStR", 9, 664, 147, 8, 215, SGP_NONE, false, false, false, nullptr, nullptr,
     &kSgpStandardMeter, nullptr},
    {kZwBase, "threshholdMark", 16, 9, 153, 8, 10, SGP_NONE, false, false, false, nullptr, nullptr, &kSgpMark, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SGP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Row positions have to match kMenuCopy, kMenuPaste, kMenuCompare and kMenuDefault. The separator
// counts as a row, which is why Default is 4 and not 3. The SLOT strings are resolved by name at
// run time, so renaming a slot compiles but breaks its entry.
const ZorvanContextMenuEntry kSgpMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Compare", 0, 0, ":/Common/ContextMenu/icon_compare", SLOT(menuCompare())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

constexpr const char* kSgpName = "Gate";
// The gate's metering points, handed to DynamicsPage::assignMeters, which serves other dynamics
// pages with other points.
const DynamicsPage::MeterPoints kSgpPoints = {6, 15, 17};

}  // namespace

const ZorvanWidgetDescriptor* View_SelChGate::pageTable() { return kSgpTable; }

// The table's widgets have to exist before the curve is added and before any lookup by tag or
// name. The curve, mark and meters are children of the page, so Qt deletes them and the members
// are plain pointers. m_fields is declared ahead of m_linkControl, so it outlives the link control
// that was initialised with it.
View_SelChGate::View_SelChGate(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChGate"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    (void)contextMenu()->setItems(this, kSgpMenu);
    // A failed allocation leaves m_curve null and the page works on without a curve;
    // refreshGateControls tests for this too.
    m_curve = new (std::nothrow) Widget_GateCurve(this, Widget_AbstractCurve::kStylePage, Widget_GateCurve::kGate, 0.0,
                                                  3.0, 180.0, 180.0);
    if (m_curve != nullptr) {
        m_curve->setGeometry(137, 157, 188, 182);
        (void)m_curve->setParameterName(QLatin1String(kSgpThreshold), Widget_GateCurve::kSlotThreshold, true);
        (void)m_curve->setParameterName(QLatin1String(kSgpRangeAt), Widget_GateCurve::kSlotRange, true);
        (void)m_curve->setParameterName(QLatin1String(kSelectedChannelAddress), Widget_GateCurve::kSlotSelectedChannel,
                                        true);
        (void)m_curve->setParameterName(QStringLiteral("#SEL_CH/Gate:0/On:0"), Widget_GateCurve::kSlotOn, true);
    }
    (void)m_linkControl->init(&m_fields);
    // The mark has a unique tag in the table, 16, so a lookup by tag finds it without ambiguity.
    UIWidgets::PAWidget* mark = widgetByTag(kTagThresholdMark);
    m_mark = mark;
    (void)DynamicsPage::drawThresholdMark(mark);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, true);
    (void)setParameterName(QLatin1String(kSgpThreshold), kSlotThreshold, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
    // These names have to equal those in kSgpTable. A mismatch leaves a null pointer here and
    // gives no error at build time.
    m_meters.inMono = findChild<Widget_Meter*>(QStringLiteral("MeterInMono"));
    m_meters.inLeft = findChild<Widget_Meter*>(QStringLiteral("MeterInStL"));
    m_meters.inRight = findChild<Widget_Meter*>(QStringLiteral("MeterInStR"));
    m_meters.reduction = findChild<Widget_Meter*>(QStringLiteral("MeterGr"));
    m_meters.outMono = findChild<Widget_Meter*>(QStringLiteral("MeterOutMono"));
    m_meters.outLeft = findChild<Widget_Meter*>(QStringLiteral("MeterOutStL"));
    m_meters.outRight = findChild<Widget_Meter*>(QStringLiteral("MeterOutStR"));
}

// Defined here and not in the header, because unique_ptr needs the complete ZorvanMMSLinkControl
// type to delete it and the header only declares it.
View_SelChGate::~View_SelChGate() = default;

// Searches the whole child tree and returns the first match, or null. Use it for unique tags only:
// many labels have tag 0, and tags 5 and 7 each belong to two meters.
UIWidgets::PAWidget* View_SelChGate::widgetByTag(int tag) const
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

bool View_SelChGate::hasGate() const
{
    // getElement is read as a set of module bits, with the gate at bit 6, mask 64. Negative values
    // are turned away first, because -1 has all bits set and would otherwise pass as a channel
    // with a gate.
    return m_selectedChannel.isValid() && m_selectedChannel.getElement() >= 0 &&
           (m_selectedChannel.getElement() & (1 << 6)) != 0;
}

void View_SelChGate::showDirectChildren(bool shown)
{
    // Only direct children are switched; deeper widgets follow their parent. Showing brings up the
    // mono and the stereo meters alike, so both callers that show the controls run assignMeters
    // straight afterwards.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->setVisible(shown);
    }
}

// ---------------------------------------------------------------------------
// Updates

HResult View_SelChGate::refreshGateControls()
{
    // Nothing is hidden here for a channel without a gate; that happens in modelValueChangedEvent
    // when the channel changes. The call still counts as a success.
    if (!hasGate()) {
        return 0;
    }
    // Show first, then assign the meters, then place the mark: each step builds on the state the
    // one before it has left.
    showDirectChildren(true);
    (void)assignMeters();
    (void)placeThresholdMark();
    if (m_curve != nullptr) {
        (void)m_curve->reloadParameters();
    }
    return 0;
}

HResult View_SelChGate::assignMeters()
{
    // Only input channels have a gate: their pair decides mono or stereo.
    m_paired = m_selectedChannel.isValid() && m_linkControl->isPaired(m_selectedChannel);
    // The partner is cleared before each lookup and again if the lookup fails, so an old partner
    // from an earlier channel cannot reach sourcesFor. m_paired stays true in the failure case.
    m_partner = ZorvanChInfo();
    if (m_paired && hlib_failed(m_linkControl->getPartnerChannel(m_selectedChannel, &m_partner))) {
        m_partner = ZorvanChInfo();
    }
    DynamicsPage::MeterSources sources = DynamicsPage::sourcesFor(m_selectedChannel, m_paired, m_partner, false);
    // Known sources are forced to meter type 0, the type that the input page also uses for input
    // channels. Unknown sources go through unchanged.
    if (sources.known) {
        sources.type = 0;
    }
    return DynamicsPage::assignMeters(m_meters, sources, kSgpPoints, m_selectedChannel.getIndex());
}

HResult View_SelChGate::placeThresholdMark()
{
    // Without threshold data there is no position to work out, so the mark stays where it is and
    // the call fails.
    ModelFramework::IModelData* threshold = modelData(kSlotThreshold);
    if (threshold == nullptr) {
        return 0x80000000u;
    }
    // A paired channel shows its meters as left and right, so the mark is set against the left
    // one; otherwise it goes by the mono meter. m_paired has to be current, so call assignMeters
    // first whenever the channel or its pairing may have changed.
    return DynamicsPage::placeThresholdMark(m_mark, m_paired ? m_meters.inLeft : m_meters.inMono, kMarkScale,
                                            threshold->getValue().toInt(), threshold->getScaling());
}

HResult View_SelChGate::refreshMenuState()
{
    // A list of menu rows closed by -1. It is static, so the pointer handed over stays valid after
    // the call.
    static const int kPermitted[] = {kMenuDefault, -1};
    return refreshModuleMenu(*this, *contextMenu(), m_selectedChannel, kCopyKindGate, kMenuCopy, kMenuPaste,
                             kMenuCompare, kPermitted, false);
}

// ---------------------------------------------------------------------------
// View operations

HResult View_SelChGate::onRefresh()
{
    // The base class's result is what the caller gets; the outcome of the two refreshes below does
    // not change it.
    const HResult result = View_AbstractMain::onRefresh();
    (void)refreshGateControls();
    (void)refreshMenuState();
    return result;
}

HResult View_SelChGate::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onNotify(args);
    // Copy and Paste can also arrive as notifications, and they take the same path as the menu
    // entries. Other commands are left to the base class, which has already seen the notification.
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    }
    return result;
}

HResult View_SelChGate::title(QString& out) const
{
    out = QStringLiteral("GATE");
    return 0;
}

HResult View_SelChGate::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    // Found by the object name given in kSgpTable; changing it there makes this fail at run time.
    auto* slider = findChild<UIWidgets::PAWidget*>(QStringLiteral("Gate_SliderThreshold"));
    if (slider == nullptr) {
        return 0x80000000u;
    }
    slider->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SelChGate::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The base class goes first, and its failure ends the handling before the page touches any
    // widget.
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    switch (slot) {
    // Slot 0 reports the selected channel. A channel without a gate hides the page's widgets and
    // skips meters and mark, but the menu state is still refreshed. The curve is not reloaded
    // here, as it has its own slot on the selected channel.
    case 0:
        showDirectChildren(hasGate());
        if (hasGate()) {
            (void)assignMeters();
            (void)placeThresholdMark();
        }
        (void)refreshMenuState();
        break;
    // Linking or unlinking switches between mono and stereo meters, so the mark has to move to the
    // meter now in use.
    case kSlotRelation:
        (void)assignMeters();
        (void)placeThresholdMark();
        break;
    case kSlotThreshold:
        (void)placeThresholdMark();
        break;
    // A change of user affects the menu alone; the gate's values do not depend on it.
    case kSlotUser:
        (void)refreshMenuState();
        break;
    default:
        break;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Menu

void View_SelChGate::menuCopy()
{
    // Copying leaves the channel as it was, so the menu state is the only thing to renew, and only
    // after a success.
    if (hlib_succeeded(copyModule(kCopyKindGate, m_selectedChannel, kSgpName))) {
        (void)refreshMenuState();
    }
}

void View_SelChGate::menuPaste()
{
    // Result 8 is set apart from the other results: it skips the refresh, as a failure does.
    // Otherwise the new values are drawn at once.
    const HResult r = pasteModule(kCopyKindGate, m_selectedChannel, kSgpName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshGateControls();
    }
}

void View_SelChGate::menuCompare()
{
    // Handled like a paste, since comparing can also change the gate's values on the channel.
    const HResult r = compareModule(kCopyKindGate, m_selectedChannel, kSgpName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshGateControls();
    }
}

// This only raises the question, naming the view it belongs to, and refreshes nothing itself.
void View_SelChGate::menuDefault()
{
    (void)askModuleDefault(*this, QStringLiteral("View_SelChGate"), m_selectedChannel, kCopyKindGate);
}

void View_SelChGate::paintEvent(QPaintEvent* /*event*/)
{
    // The background is painted by the page itself, so the child widgets lie on top of it.
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/GateComp/gate_bg"));
}

}  // namespace ZORVAN
