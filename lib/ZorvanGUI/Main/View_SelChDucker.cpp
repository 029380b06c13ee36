/*
 * Builds the ducker page from a static descriptor table, adds a curve between the two faders, and
 * takes over the painting of the dB labels and the source key. Placeholder addresses are turned
 * into real ones through m_ducker, which onOpen and onRefresh both point at the fixed stereo
 * input. The selected channel enters in onRefresh, where the module bit that decides visibility is
 * tested. Widgets are found by the tags of the table, so tags, slot numbers and the constructor's
 * wiring must be changed together.
 */
#include "View_SelChDucker.h"

#include "Widget_GateCurve.h"
#include "Widget_Meter.h"
#include "ZorvanKeyInSourceNames.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <climits>
#include <new>

namespace ZORVAN {

// The division drops the fraction before the limit is tested, so a limit of -69 still shows a raw
// -6999 as "-69dB", and only -7000 (that is, -70) and lower become "-oodB". A raw value of -50
// gives "0dB", without a sign.
QString dynamicsLevelText(std::int32_t raw, std::int32_t infinityBelow)
{
    const std::int32_t db = raw / 100;
    if (infinityBelow != INT32_MIN && db < infinityBelow) {
        return QStringLiteral("-oodB");
    }
    return QStringLiteral("%1dB").arg(db);
}

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sdkInt(std::int32_t v) { return HVariant(v); }

// The descriptor rows keep only the addresses of these property blocks, so the blocks need static
// storage and must not move into a function. This one serves both the threshold and the range
// fader.
const SliderStateProperty kSdkVertical = {
    2, {sdkInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sdkInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 28, 32, 0, true,
    1.0f,
    {sdkInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};
const SliderStateProperty kSdkHorizontal = {
    1, {sdkInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {sdkInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 28, 32, 0, true,
    1.0f,
    {sdkInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};
const LabelProperty kSdkDb = {false, 10, "white", 132, "dB", sdkInt(0), 0, nullptr};
// The on key and the source key wear the console's key faces: the on key
// lights when the ducker works.
const ButtonStateProperty kSdkOn = {0, true, "ON", 132, 2,
    {{sdkInt(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off_pop", ":/Common/Button/bt_off_pop_handled"},
     {sdkInt(1), 11, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSdkSource = {2, false, "SOURCE", 132, 1,
    {{sdkInt(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off_pop", ":/Common/Button/bt_off_pop_handled"},
     {sdkInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};
// The names of the two faders, tall enough for the tail of the "g" in
// "Range" (centred where the leveler's names stand).
const LabelProperty kSdkThresholdName = {false, 12, "#b4b4b4", 132, "Thresh", sdkInt(0), 0, nullptr};
const LabelProperty kSdkRangeName = {false, 12, "#b4b4b4", 132, "Range", sdkInt(0), 0, nullptr};

// Plain colour meters with a fixed source (type, point, element 0).
#define SDK_METER(name, orientation, type, point)                                                                 \
    const MeterProperty name = {orientation, false, 30, 0, type, point, 0, 1, "#FFFF00", 1, "#000000", 0}
// Orientation 2 goes with the tall 6 x 240 meters and 1 with the wide 240 x 6 one. The type and
// point given for kSdkMeter6 are only its starting source: the constructor gives that meter
// another accessor.
SDK_METER(kSdkMeter4, 2, 0, 16);
SDK_METER(kSdkMeter6, 1, 1, 11);
SDK_METER(kSdkMeter7, 2, 1, 10);
SDK_METER(kSdkMeter8, 2, 1, 12);
#undef SDK_METER

// A row has three address fields after its geometry; these two macros fill them with no address or
// with one address and two nulls.
#define SDK_NONE nullptr, nullptr, nullptr
#define SDK_AT(a) a, nullptr, nullptr

// The fader, the curve and the dB label are all bound to the same two strings, so the three views
// of a value cannot drift apart.
constexpr const char* kSdkThreshold = "#SEL_STINCH/Ducker:0/Threshold:0";
constexpr const char* kSdkRange = "#SEL_STINCH/Ducker:0/Range:0";

// After the kind and the optional object name, a row holds the tag and then x, y, width and
// height. Tag 13 is left free here because the constructor gives it to the curve. The factory
// receives only a pointer and no row count, so the kZwEnd row has to stay last.
const ZorvanWidgetDescriptor kSdkTable[] = {
    {kZwSlider, nullptr, 0, 30, 58, 30, 240, SDK_AT(kSdkThreshold), true, true, true, nullptr, nullptr,
     &kSdkVertical, nullptr},
    {kZwSlider, nullptr, 1, 290, 58, 30, 240, SDK_AT(kSdkRange), true, true, true, nullptr, nullptr, &kSdkVertical,
     nullptr},
    // The dB labels are a little larger than the console's 40 x 10, so
    // that their text is not cut.
    {kZwLabel, nullptr, 2, 20, 302, 60, 16, SDK_AT("#SEL/Ducker:0/Threshold:0"), true, true, true, nullptr, nullptr,
     &kSdkDb, nullptr},
    {kZwLabel, nullptr, 3, 280, 302, 60, 16, SDK_AT("#SEL/Ducker:0/Range:0"), true, true, true, nullptr, nullptr,
     &kSdkDb, nullptr},
    {kZwMeter, nullptr, 4, 12, 58, 6, 240, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter4, nullptr},
    {kZwSlider, nullptr, 5, 353, 100, 240, 30, SDK_AT(""), true, true, true, nullptr, nullptr, &kSdkHorizontal,
     nullptr},
    {kZwMeter, nullptr, 6, 353, 57, 240, 6, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter6, nullptr},
    {kZwMeter, nullptr, 7, 623, 97, 6, 240, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter7, nullptr},
    {kZwMeter, nullptr, 8, 654, 97, 6, 240, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter8, nullptr},
    {kZwButton, nullptr, 9, 618, 17, 60, 50, SDK_AT("#SEL_STINCH/Ducker:0/On:0"), true, true, true, nullptr, nullptr,
     &kSdkOn, nullptr},
    {kZwButton, nullptr, 10, 24, 367, 90, 33, SDK_AT("#SEL_STINCH/Ducker:0/KeyIn_QZ:0/Source:0"), true, true, true,
     nullptr, nullptr, &kSdkSource, nullptr},
    {kZwMeter, nullptr, 11, 634, 97, 6, 240, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter7, nullptr},
    {kZwMeter, nullptr, 12, 665, 97, 6, 240, SDK_NONE, true, true, true, nullptr, nullptr, &kSdkMeter8, nullptr},
    {kZwLabel, "ThresholdName", 14, 5, 34, 80, 22, SDK_NONE, false, false, false, nullptr, nullptr,
     &kSdkThresholdName, nullptr},
    {kZwLabel, "RangeName", 15, 265, 34, 80, 22, SDK_NONE, false, false, false, nullptr, nullptr, &kSdkRangeName,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SDK_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The fill covers the whole widget before the text is drawn, so a shorter value leaves nothing of
// a longer one behind, and an empty text simply clears the label.
void sdkPaintText(QWidget& widget, const QString& text, const QColor& fill)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), fill);
    (void)UIWidgets::drawText(painter, widget.rect(), text, 10, Qt::white, Qt::AlignHCenter | Qt::AlignVCenter);
}

// The source key: the console's key face with the source's name.
void sdkPaintKey(QWidget& widget, const QString& text, bool pressed)
{
    // Pressing changes only the background picture; the text keeps its colour and place.
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3,
                                    pressed ? QStringLiteral(":/Common/Button/bt_off_pop_handled")
                                            : QStringLiteral(":/Common/Button/bt_off_pop"));
    (void)UIWidgets::drawText(painter, widget.rect(), text, 11, QColor(0xda, 0xda, 0xda),
                              Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace

const ZorvanWidgetDescriptor* View_SelChDucker::pageTable() { return kSdkTable; }

// The order matters: the factory creates the children first, and the loop at the end then finds
// them by tag to add the extra bindings and signal connections. A widget that is missing or of
// another class is passed over.
View_SelChDucker::View_SelChDucker(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    m_ducker.reset();
    setObjectName(QStringLiteral("View_SelChDucker"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    // The nothrow form yields null when memory runs out, so m_curve, and with it curve(), may be
    // null.
    m_curve = new (std::nothrow) Widget_GateCurve(this, Widget_AbstractCurve::kStylePage, Widget_GateCurve::kDucker, 0.0,
                                                  3.0, 180.0, 180.0);
    if (m_curve != nullptr) {
        // The curve spans x 65 to 285 and so fits between the threshold fader, which ends at 60,
        // and the range fader, which starts at 290.
        m_curve->setGeometry(65, 65, 220, 220);
        m_curve->setTag(kTagCurve);
        (void)m_curve->setParameterName(QLatin1String(kSdkThreshold), Widget_GateCurve::kSlotThreshold, true);
        (void)m_curve->setParameterName(QLatin1String(kSdkRange), Widget_GateCurve::kSlotRange, true);
        (void)m_curve->setParameterName(QLatin1String(kSelectedChannelAddress), Widget_GateCurve::kSlotSelectedChannel,
                                        true);
    }
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(w->tag());
        // The labels get their value through an additional slot, 1 for the threshold and 2 for the
        // range. labelText reads exactly these slots, so both places must agree.
        if (tag == kTagThresholdLabel || tag == kTagRangeLabel) {
            (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChDucker::paintLabel);
            (void)w->setParameterName(QLatin1String(tag == kTagThresholdLabel ? kSdkThreshold : kSdkRange),
                                      tag == kTagThresholdLabel ? 1 : 2, true);
        } else if (tag == kTagUnmeteredMeter) {
            // Replaces the source that the table gave this meter.
            if (auto* meter = qobject_cast<Widget_Meter*>(w)) {
                (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(25, 25, 0));
            }
        } else if (tag == kTagSource) {
            if (auto* b = qobject_cast<UIWidgets::PAButton*>(w)) {
                (void)connect(b, &UIWidgets::PAButton::pressed, this, &View_SelChDucker::pressButton);
                // Set only after the cast has succeeded; sourceText and paintButton take a null
                // m_source to mean that there is no name to show.
                m_source = b;
                (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChDucker::paintButton);
            }
        }
    }
}

View_SelChDucker::~View_SelChDucker() = default;

// Returns the first direct child with the tag, or null. Widgets nested deeper are not searched.
UIWidgets::PAWidget* View_SelChDucker::widgetByTag(int tag) const
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

void View_SelChDucker::setDuckerChannel()
{
    (void)m_ducker.set(ZorvanChInfo::kStIn, kDuckerIndex, ZorvanChInfo::kAnyElement);
}

bool View_SelChDucker::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSelCh::expandAddress(origin, address);
    // The index comes from m_ducker and not from the selected channel. With index 2,
    // "#SEL_STINCH/Ducker:0/On:0" becomes "/Mixing/StInChannel:2/Ducker:0/On:0"; an address
    // without the placeholder passes unchanged. The base class's answer is returned whether or not
    // anything was replaced.
    address.replace(QLatin1String("#SEL_STINCH"), QStringLiteral("/Mixing/StInChannel:%1").arg(m_ducker.getIndex()));
    return result;
}

HResult View_SelChDucker::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onOpen(rect, args);
    // Runs whatever the base call answered, so the ducker channel is set even when that result is
    // a failure.
    setDuckerChannel();
    return result;
}

HResult View_SelChDucker::onRefresh()
{
    // Calls View_AbstractMain directly, so any onRefresh of View_AbstractSelCh is bypassed.
    const HResult result = View_AbstractMain::onRefresh();
    // The copy brings in the selected channel's kind and index, so setDuckerChannel must follow at
    // once; otherwise expandAddress would build addresses from the wrong index.
    m_ducker = m_selectedChannel;
    setDuckerChannel();
    // The sign test has to come before the bit test: -1 has every bit set and would pass as having
    // bit 14, while 16384 (1 << 14) is a real match.
    const bool show =
        m_ducker.isValid() && m_ducker.getElement() >= 0 && (m_ducker.getElement() & (1 << kModuleBit)) != 0;
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->setVisible(show);
    }
    return result;
}

// An empty text means that the widget is missing or its slot has no model data yet. Only the range
// has a floor: a raw -7000 reads "-oodB" there but "-70dB" as a threshold.
QString View_SelChDucker::labelText(int tag) const
{
    UIWidgets::PAWidget* w = widgetByTag(tag);
    const std::uint32_t slot = tag == kTagThresholdLabel ? 1 : 2;
    if (w == nullptr || w->modelData(slot) == nullptr) {
        return QString();
    }
    return dynamicsLevelText(w->intValue(slot), tag == kTagRangeLabel ? kRangeFloor : INT32_MIN);
}

// Looks the name up from the button's current value together with the ducker's channel, and is
// empty while the button has no model data.
QString View_SelChDucker::sourceText() const
{
    if (m_source == nullptr || m_source->modelData(0) == nullptr) {
        return QString();
    }
    return KeyInSourceNames::sourceText(m_ducker, static_cast<std::uint32_t>(m_source->intValue(0)));
}

// On a successful paint returnConsumed keeps the value the caller gave it; it is cleared only when
// the widget is not a label and nothing was drawn.
void View_SelChDucker::paintLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PALabel*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    const int tag = static_cast<int>(widget.tag());
    sdkPaintText(widget, tag == kTagThresholdLabel || tag == kTagRangeLabel ? labelText(tag) : QString(), Qt::black);
}

void View_SelChDucker::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    // The name is worked out anew on each paint, so no copy of it has to be kept in step with the
    // model.
    const QString text = static_cast<int>(button->tag()) == kTagSource && m_source != nullptr ? sourceText() : QString();
    sdkPaintKey(widget, text, button->isPressed());
}

void View_SelChDucker::pressButton(UIWidgets::PAButton* /*button*/) {}

void View_SelChDucker::paintEvent(QPaintEvent* /*event*/) {}

}  // namespace ZORVAN
