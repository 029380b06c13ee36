/*
 * Builds and runs the leveler page of a stereo input: two faders with level read-outs, meters, an
 * on key and a curve. The constructor lets the widget factory create the controls from one
 * descriptor table, adds the curve by hand, then finds the created widgets by tag to give the
 * read-outs and one meter their extra bindings. The faders, read-outs and curve share two
 * parameter addresses, so they follow the same values. A refresh shows or hides all the controls
 * together, depending on whether stereo inputs have the leveler.
 */
#include "View_SelChLeveler.h"

#include "View_SelChDucker.h"

#include "Widget_CompCurve.h"
#include "Widget_Meter.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <climits>
#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant slvInt(std::int32_t v) { return HVariant(v); }

// Differs from kSlvHorizontal in the first field and the bar pictures alone, so a change to the
// knob or the sizes usually belongs in both.
const SliderStateProperty kSlvVertical = {
    2, {slvInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {slvInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 28, 32, 0, true,
    1.0f,
    {slvInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};
const SliderStateProperty kSlvHorizontal = {
    1, {slvInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {slvInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 28, 32, 0, true,
    1.0f,
    {slvInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};
const LabelProperty kSlvDb = {false, 10, "white", 132, "dB", slvInt(0), 0, nullptr};
// The on key wears the console's key faces and lights when the leveler
// works.
const ButtonStateProperty kSlvOn = {0, true, "ON", 132, 2,
    {{slvInt(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off_pop", ":/Common/Button/bt_off_pop_handled"},
     {slvInt(1), 11, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
// The names of the two faders.
const LabelProperty kSlvThresholdName = {false, 12, "#b4b4b4", 132, "Thresh", slvInt(0), 0, nullptr};
const LabelProperty kSlvGainName = {false, 12, "#b4b4b4", 129, "Gain", slvInt(0), 0, nullptr};

// Holds the fields that the meters have in common; orientation, type and point are what set them
// apart.
#define SLV_METER(name, orientation, type, point)                                                                 \
    const MeterProperty name = {orientation, false, 30, 0, type, point, 0, 1, "#FFFF00", 1, "#000000", 0}
SLV_METER(kSlvMeter1, 2, 0, 21);
SLV_METER(kSlvMeter3, 1, 1, 8);
SLV_METER(kSlvMeter4, 2, 1, 7);
SLV_METER(kSlvMeter5, 2, 1, 9);
#undef SLV_METER

// A descriptor row has three address fields in a row. SLV_NONE leaves them all null, SLV_AT fills
// the first, and each macro stands for three initialisers.
#define SLV_NONE nullptr, nullptr, nullptr
#define SLV_AT(a) a, nullptr, nullptr

// Named once because the fader, its dB label and the curve must all be bound to the same path.
constexpr const char* kSlvThreshold = "#SEL_STINCH/Leveler:0/Threshold:0";
constexpr const char* kSlvGain = "#SEL_STINCH/Leveler:0/Gain:0";

// After kind and name, a row gives tag, x, y, width and height: the first one is tag 0 at 30, 58,
// sized 30 x 240. The factory is handed no length, so the kZwEnd row must stay last. The
// constructor finds widgets by these tags, so a changed tag must be changed there too.
const ZorvanWidgetDescriptor kSlvTable[] = {
    {kZwSlider, nullptr, 0, 30, 58, 30, 240, SLV_AT(kSlvThreshold), true, true, true, nullptr, nullptr,
     &kSlvVertical, nullptr},
    // The dB labels are a little larger than the console's 40 x 10, so
    // that their text is not cut.
    {kZwLabel, nullptr, 10, 15, 302, 60, 16, SLV_AT(kSlvThreshold), true, true, true, nullptr, nullptr, &kSlvDb,
     nullptr},
    {kZwMeter, nullptr, 1, 12, 58, 6, 240, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter1, nullptr},
    {kZwSlider, nullptr, 2, 353, 268, 240, 30, SLV_AT(kSlvGain), true, true, true, nullptr, nullptr, &kSlvHorizontal,
     nullptr},
    {kZwMeter, nullptr, 3, 353, 57, 240, 6, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter3, nullptr},
    {kZwMeter, nullptr, 4, 623, 97, 6, 240, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter4, nullptr},
    {kZwMeter, nullptr, 5, 654, 97, 6, 240, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter5, nullptr},
    {kZwButton, nullptr, 6, 618, 17, 60, 50, SLV_AT("#SEL_STINCH/Leveler:0/On:0"), true, true, true, nullptr, nullptr,
     &kSlvOn, nullptr},
    {kZwLabel, nullptr, 11, 543, 250, 60, 16, SLV_AT(kSlvGain), true, true, true, nullptr, nullptr, &kSlvDb, nullptr},
    {kZwMeter, nullptr, 7, 634, 97, 6, 240, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter4, nullptr},
    {kZwMeter, nullptr, 8, 665, 97, 6, 240, SLV_NONE, true, true, true, nullptr, nullptr, &kSlvMeter5, nullptr},
    {kZwLabel, "ThresholdName", 12, 5, 36, 80, 18, SLV_NONE, false, false, false, nullptr, nullptr,
     &kSlvThresholdName, nullptr},
    {kZwLabel, "GainName", 13, 353, 248, 120, 18, SLV_NONE, false, false, false, nullptr, nullptr, &kSlvGainName,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SLV_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

const ZorvanWidgetDescriptor* View_SelChLeveler::pageTable() { return kSlvTable; }

View_SelChLeveler::View_SelChLeveler(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    setObjectName(QStringLiteral("View_SelChLeveler"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    // The curve is a child of the page, so Qt deletes it with the page. The nothrow form gives
    // null when memory runs out, which is why each use of m_curve is guarded.
    m_curve = new (std::nothrow) Widget_CompCurve(this, Widget_AbstractCurve::kStylePage, 0, 0.0, 3.0, 180.0, 180.0);
    if (m_curve != nullptr) {
        m_curve->setType(Widget_CompCurve::kLeveler);
        m_curve->setTag(kTagCurve);
        m_curve->setGeometry(65, 65, 220, 220);
        (void)m_curve->setParameterName(QLatin1String(kSelectedChannelAddress), Widget_CompCurve::kSlotSelectedChannel,
                                        true);
        (void)m_curve->setParameterName(QLatin1String(kSlvThreshold), Widget_CompCurve::kSlotThreshold, true);
        (void)m_curve->setParameterName(QLatin1String(kSlvGain), Widget_CompCurve::kSlotGain, true);
    }
    // Runs after the factory, since it looks for the widgets that the factory has just made as
    // direct children of the page.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(w->tag());
        // The read-outs are painted by the page and get their address a second time, the threshold
        // in slot 1 and the gain in slot 2. labelText reads the same slots, so the numbers must
        // match there.
        if (tag == kTagThresholdLabel || tag == kTagGainLabel) {
            (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChLeveler::paintLabel);
            (void)w->setParameterName(QLatin1String(tag == kTagThresholdLabel ? kSlvThreshold : kSlvGain),
                                      tag == kTagThresholdLabel ? 1 : 2, true);
        } else if (tag == kTagUnmeteredMeter) {
            if (auto* meter = qobject_cast<Widget_Meter*>(w)) {
                (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(25, 25, 0));
            }
        }
    }
}

View_SelChLeveler::~View_SelChLeveler() = default;

// Returns the first direct child with the tag, or null if there is none, so callers have to test
// the result.
UIWidgets::PAWidget* View_SelChLeveler::widgetByTag(int tag) const
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

bool View_SelChLeveler::expandAddress(QObject* origin, QString& address)
{
    // The base class expands first; a #SEL_STINCH still left then becomes stereo input channel 0,
    // so "#SEL_STINCH/Leveler:0/On:0" ends as "/Mixing/StInChannel:0/Leveler:0/On:0". The result
    // is the base class's, whether or not anything was replaced here.
    const bool result = View_AbstractSelCh::expandAddress(origin, address);
    address.replace(QLatin1String("#SEL_STINCH"), QLatin1String("/Mixing/StInChannel:0"));
    return result;
}

HResult View_SelChLeveler::onRefresh()
{
    // Calls the View_AbstractMain version by name, so an onRefresh of View_AbstractSelCh itself
    // would not run.
    const HResult result = View_AbstractMain::onRefresh();
    // The leveler bit is the same on every stereo input: stereo input 2 with
    // the kind's module mask answers for all of them.
    ZorvanChInfo probe = m_selectedChannel;
    (void)probe.set(ZorvanChInfo::kStIn, 2, ZorvanChInfo::kAnyElement);
    // A negative element has to be ruled out before the bit test: -1 has all its bits set and
    // would pass as having the leveler.
    const bool show = probe.isValid() && probe.getElement() >= 0 && (probe.getElement() & (1 << kModuleBit)) != 0;
    // Covers the factory's widgets and the curve alike, so without the leveler the page is left
    // empty.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->setVisible(show);
    }
    if (m_curve != nullptr) {
        (void)m_curve->reloadParameters();
    }
    return result;
}

QString View_SelChLeveler::labelText(int tag) const
{
    UIWidgets::PAWidget* w = widgetByTag(tag);
    // The slots are those bound in the constructor: 1 for the threshold, 2 for the gain.
    const std::uint32_t slot = tag == kTagThresholdLabel ? 1 : 2;
    // Until the label exists and its slot has data there is no value to show, and the text stays
    // empty.
    if (w == nullptr || w->modelData(slot) == nullptr) {
        return QString();
    }
    return dynamicsLevelText(w->intValue(slot), INT32_MIN);
}

void View_SelChLeveler::paintLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    // A widget that is not a label is handed back unpainted, with the flag cleared.
    if (qobject_cast<UIWidgets::PALabel*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    const int tag = static_cast<int>(widget.tag());
    QPainter painter(&widget);
    // Clears the whole label first, so that a shorter text leaves nothing of the one before. A
    // label with another tag gets the black ground without text.
    painter.fillRect(widget.rect(), Qt::black);
    (void)UIWidgets::drawText(painter, widget.rect(),
                              tag == kTagThresholdLabel || tag == kTagGainLabel ? labelText(tag) : QString(), 10,
                              Qt::white, Qt::AlignHCenter | Qt::AlignVCenter);
}

// Empty on purpose of the override: the base class's painting does not run, and what is seen on
// the page comes from its child widgets.
void View_SelChLeveler::paintEvent(QPaintEvent* /*event*/) {}

}  // namespace ZORVAN
