/*
 * Builds send strips from constant widget tables and works out where they lie on the scroll pages.
 * build takes the table of the flavour, has the widget factory create the children, adapts them to
 * the channel and hands the finished strip to its parent last. focusLevelSlider relies on the
 * slider names that build makes, so the two must change together.
 */
#include "ZorvanSendStrip.h"

#include "Widget_ChNamePlate.h"
#include "Widget_Slider.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"

#include <new>

namespace ZORVAN {

sendfromNativePABase::sendfromNativePABase(QWidget* parent) : UIWidgets::PABase(parent) {}

sendfromNativePABase::~sendfromNativePABase() = default;

namespace SendStrip {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sssInt(std::int32_t v) { return HVariant(v); }

// The descriptor tables hold pointers to these property records and both flavours share them, so a
// change to one record shows on both kinds of strip.
const FaceProperty kSssBase = {sssInt(0), 2, ":/Send/send_bg"};
const ButtonStateProperty kSssOn = {0, true, "ON", 132, 2,
    {{sssInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_small_off",
      ":/Common/Button/bt_small_off_handled"},
     {sssInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_small_on",
      ":/Common/Button/bt_small_on_handled"}}, kHoldTime};
const ButtonStateProperty kSssPre = {0, true, "Pre", 132, 2,
    {{sssInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_small_off",
      ":/Common/Button/bt_small_off_handled"},
     {sssInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_small_on",
      ":/Common/Button/bt_small_on_handled"}}, kHoldTime};
const SliderStateProperty kSssPan = {
    1, {sssInt(0), 2, ":/Common/Pan/pan_fg"}, {sssInt(0), 2, ":/Common/Pan/pan_bg"}, 10, 30, kHoldTime, true, 1.0f,
    {sssInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 1, 3, false};
const LabelProperty kSssLevel = {true, 13, "white", 132, "", sssInt(0), 0, nullptr};
const SliderStateProperty kSssFader = {
    2, {sssInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sssInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46,
    kHoldTime, true, 1.0f,
    {sssInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_v", ":/Common/Slider/sld_knob_v_handled"},
    true, nullptr, 132, true, 0, 5, true};
const ChNamePlateProperty kSssPlate = {0, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};

// Both macros fill the three address fields of a row: none set, or the first set and the other two
// null.
#define SSS_NONE nullptr, nullptr, nullptr
#define SSS_AT(a) a, nullptr, nullptr

// Positions are relative to the strip. The object names matter to the code below: build looks for
// ChPan and ChLevel, and focusLevelSlider for ChSlider with a number added. The kZwEnd row closes
// the table.
const ZorvanWidgetDescriptor kSssFromTable[] = {
    {kZwBase, "ChBase", 0, 0, 0, 78, 424, SSS_NONE, false, false, false, nullptr, nullptr, &kSssBase, nullptr},
    {kZwButton, "ChOn", 0, 9, 49, 60, 30, SSS_AT("#SENDFROM_CH/#SENDFROM_SELCH/On:0"), true, false, false, nullptr,
     nullptr, &kSssOn, nullptr},
    {kZwSlider, "ChPan", 0, 0, 83, 78, 30, SSS_AT("#SENDFROM_CH/#SENDFROM_SELCH/Pan:0"), true, true, false, nullptr,
     nullptr, &kSssPan, nullptr},
    {kZwLabel, "ChLevel", 0, 0, 124, 78, 22, SSS_AT("#SENDFROM_CH/#SENDFROM_SELCH/Level:0"), false, false, false,
     nullptr, nullptr, &kSssLevel, nullptr},
    {kZwSlider, "ChSlider", 0, 17, 136, 44, 180, SSS_AT("#SENDFROM_CH/#SENDFROM_SELCH/Level:0"), true, true, false,
     nullptr, nullptr, &kSssFader, nullptr},
    {kZwButton, "ChPrePos", 0, 9, 325, 60, 30, SSS_AT("#SENDFROM_CH/#SENDFROM_SELCH/Pre:0"), true, false, false,
     nullptr, nullptr, &kSssPre, nullptr},
    {kZwChNamePlate, "ChName", 0, 0, 362, 78, 52, SSS_NONE, true, false, false, nullptr, nullptr, &kSssPlate, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SSS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Row for row the same as the table above except for the SENDTO macros in the addresses; a change
// of layout has to be made in both.
const ZorvanWidgetDescriptor kSssToTable[] = {
    {kZwBase, "ChBase", 0, 0, 0, 78, 424, SSS_NONE, false, false, false, nullptr, nullptr, &kSssBase, nullptr},
    {kZwButton, "ChOn", 0, 9, 49, 60, 30, SSS_AT("#SENDTO_CH/#SENDTO_SELCH/On:0"), true, false, false, nullptr,
     nullptr, &kSssOn, nullptr},
    {kZwSlider, "ChPan", 0, 0, 83, 78, 30, SSS_AT("#SENDTO_CH/#SENDTO_SELCH/Pan:0"), true, true, false, nullptr,
     nullptr, &kSssPan, nullptr},
    {kZwLabel, "ChLevel", 0, 0, 124, 78, 22, SSS_AT("#SENDTO_CH/#SENDTO_SELCH/Level:0"), false, false, false, nullptr,
     nullptr, &kSssLevel, nullptr},
    {kZwSlider, "ChSlider", 0, 17, 136, 44, 180, SSS_AT("#SENDTO_CH/#SENDTO_SELCH/Level:0"), true, true, false,
     nullptr, nullptr, &kSssFader, nullptr},
    {kZwButton, "ChPrePos", 0, 9, 325, 60, 30, SSS_AT("#SENDTO_CH/#SENDTO_SELCH/Pre:0"), true, false, false, nullptr,
     nullptr, &kSssPre, nullptr},
    {kZwChNamePlate, "ChName", 0, 0, 362, 78, 52, SSS_NONE, true, false, false, nullptr, nullptr, &kSssPlate, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SSS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

const ZorvanWidgetDescriptor* table(Flavour flavour)
{
    return flavour == kSendTo ? kSssToTable : kSssFromTable;
}

int contentWidth(int x)
{
    // Examples: x = 30 gives no page and a width of 50; x = 680 gives a span of 650, one page and
    // 700, which is kViewWidth; x = 681 already needs a second page and gives 1350.
    const int span = x - kFirstX;
    const int pages = span <= 0 ? 0 : (span + kPageWidth - 1) / kPageWidth;
    return pages * kPageWidth + 50;
}

HResult focusLevelSlider(QWidget* content, const QWidget* page, const ZorvanChInfo& channel)
{
    // Searches at every depth below content, since the sliders are children of the strips. The
    // channel number in the name tells the strips apart; null content ends like a slider that was
    // not found.
    auto* slider = content != nullptr ? content->findChild<UIWidgets::PAWidget*>(
                                            QStringLiteral("ChSlider_") +
                                            QString::fromStdString(channel.getText(ZorvanChInfo::kStyleNumber)))
                                      : nullptr;
    if (slider == nullptr) {
        return 0x80000000u;
    }
    // Asks whether the slider would show if page did, so the answer does not depend on page itself
    // being on screen yet.
    if (!slider->isVisibleTo(page)) {
        return 1;
    }
    slider->setFocus(Qt::OtherFocusReason);
    return 0;
}

// The integer division drops the place within the page: x = 590 gives 0, x = 680 gives 650. The
// strip must not be null, and its x counts from its own parent.
int pageOffsetOf(const QWidget* strip) { return (strip->x() / kPageWidth) * kPageWidth; }

Widget_ChNamePlate* plateOf(QWidget* strip)
{
    // The empty name matches any object name, so the plate is found by type alone, among the
    // direct children only.
    return strip != nullptr ? strip->findChild<Widget_ChNamePlate*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

sendfromNativePABase* build(QWidget* parent, const ZorvanChInfo& channel, Flavour flavour, bool tagChildren)
{
    // Made without a parent, so the children are created, named and tagged before the parent
    // receives the strip.
    auto* strip = new (std::nothrow) sendfromNativePABase(nullptr);
    if (strip == nullptr) {
        return nullptr;
    }
    strip->setGeometry(0, 0, kWidth, kHeight);
    strip->setObjectName(QString::fromStdString(channel.getText(ZorvanChInfo::kStyleLongName)));
    const std::uint32_t code = channel.encode();
    strip->setTag(code);
    ZorvanWidgetFactory factory;
    (void)factory.create(strip, table(flavour));
    const QString number = QString::fromStdString(channel.getText(ZorvanChInfo::kStyleNumber));
    // Direct children only: widgets nested inside a child keep the tags and names they have.
    for (UIWidgets::PAWidget* w : strip->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tagChildren) {
            w->setTag(code);
        }
        if (auto* slider = qobject_cast<Widget_Slider*>(w)) {
            // Compared before the number is added below; afterwards the name would be "ChPan_"
            // with the number and no longer match.
            if (slider->objectName() == QLatin1String("ChPan")) {
                slider->draggable = false;
            }
            // Only sliders are renamed. The other children keep their table names, which the
            // search for ChLevel below needs.
            slider->setObjectName(slider->objectName() + QLatin1Char('_') + number);
        }
    }
    // The value stands above the fader's top end.
    if (QWidget* level = strip->findChild<QWidget*>(QStringLiteral("ChLevel"), Qt::FindDirectChildrenOnly)) {
        // ChLevel covers y 124 to 146 and ChSlider starts at 136, so they share 10 pixels. The
        // slider comes later in the table and would otherwise lie on top of the value.
        level->raise();
    }
    if (Widget_ChNamePlate* plate = plateOf(strip)) {
        (void)plate->setChInfo(channel);
        (void)plate->setState(1, true);
    }
    (void)strip->setParentWidget(parent);
    return strip;
}

}  // namespace SendStrip
}  // namespace ZORVAN
