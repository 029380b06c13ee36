/*
 * Describes the brightness controls as two static widget tables and runs the pull-down that picks
 * a power-saving time. The tables share one set of looks and are handed out as bare pointers by
 * standardTable and rackTable; no widget is made from them here. A release of the pull-down button
 * leads to openPowerSavingPopup, which marks the choice matching slot 2, and the popup's selected
 * signal leads to selectPowerSavingTimePopup, which writes the choice back to slot 2. The button,
 * the texts and the values are public members that have to be filled before the popup is opened.
 */
#include "View_SettingBrightness.h"

#include "Widget_PopupMenu.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

#define SBR_STATE(value, colour, bg, bgHandled)                                                                \
    StateProperty { HVariant(std::int32_t(value)), 13, colour, nullptr, nullptr, 3, bg, bgHandled }
// Leaves the descriptor fields these tables do not use at null or false. The third flag is one of
// them, which is why the background label of the standard table, needing it true, is written out
// in full.
#define SBR_W(type, name, tag, x, y, w, h, address, clickable, focusable, look)                               \
    ZorvanWidgetDescriptor                                                                                     \
    {                                                                                                          \
        type, name, tag, x, y, w, h, address, nullptr, nullptr, clickable, focusable, false, nullptr, nullptr, look, \
            nullptr                                                                                            \
    }
// Closes a table. The tables are passed on without a length, so the kZwEnd row has to stay last.
#define SBR_END SBR_W(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, false, nullptr)

constexpr const char* kSbrSelect = "/StaticSetup/Brightness:0/Select:0";

const LabelProperty kSbrBackground = {false, 0, "white", 0x84, "", HVariant(std::int32_t(0)), 2,
                                      ":/Setting/Background/stt_bg_brightness"};
const FaceProperty kSbrRackBackground = {HVariant(std::int32_t(0)), 2, ":/Setting/Background/stt_bg_brightness_qzrack"};
// Both bank buttons bind the same address. Value 0 has the "on" pictures here and value 1 has them
// in BANK B, while -1 holds the "off" ones, so one stored value can name the "on" state of only
// one of the pair.
const ButtonStateProperty kSbrBankA = {
    3, true, "BANK A", 0x84, 2,
    {SBR_STATE(-1, "#dadada", ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled"),
     SBR_STATE(0, "#181818", ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled")},
    0};
const ButtonStateProperty kSbrBankB = {
    3, true, "BANK B ", 0x84, 2,
    {SBR_STATE(-1, "#dadada", ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled"),
     SBR_STATE(1, "#181818", ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled")},
    0};
// One state is in use, as the count of 1 says; the second entry only fills the array.
const ButtonStateProperty kSbrPullDown = {
    2, false, "", 0x84, 1,
    {SBR_STATE(0, "#dadada", ":/Common/PullDown/pulldown_bt", ":/Common/PullDown/pulldown_bt_handled"),
     StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};
// Shared by the sliders of both tables, so a change here shows in both layouts.
const UIWidgets::SliderStateProperty kSbrSlider = {
    1, FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_h_fg"},
    FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_h_bg"}, 44, 46, 0, false, 1.0f,
    StateProperty{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot",
                  ":/Common/Slider/sld_knob_dot_handled"},
    true, "", 0x84, true, 1, 0, false};
// Captions differ in text and alignment alone. Read as Qt alignment flags, 0x01 is left and 0x84
// is centred both ways.
LabelProperty sbrCaption(const char* text, std::int32_t alignment)
{
    return {false, 12, "#bebebe", alignment, text, HVariant(std::int32_t(0)), 1, "transparent"};
}
const LabelProperty kSbrScreen = sbrCaption("Screen", 0x01);
const LabelProperty kSbrPanel = sbrCaption("Panel", 0x01);
const LabelProperty kSbrName = sbrCaption("CH Name", 0x01);
const LabelProperty kSbrColour = sbrCaption("CH Color", 0x01);
const LabelProperty kSbrPowerSaving = sbrCaption("Power Saving Mode", 0x84);
const LabelProperty kSbrValue = {true, 13, "#ffffff", 0x02, "", HVariant(std::int32_t(0)), 1, "transparent"};

// A brightness address appears twice, on a slider and on the value label above its right end, so
// the number and the slider show the same model value. The pull-down has no address, because its
// choice is stored by the popup handlers instead.
const ZorvanWidgetDescriptor kSbrStandard[] = {
    {kZwLabel, nullptr, 0, 95, 50, 367, 352, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr,
     &kSbrBackground, nullptr},
    SBR_W(kZwButton, nullptr, 2, 118, 55, 115, 42, kSbrSelect, true, false, &kSbrBankA),
    SBR_W(kZwButton, nullptr, 3, 233, 55, 115, 42, kSbrSelect, true, false, &kSbrBankB),
    SBR_W(kZwButton, "PopupmenuPowerSaving", 0, 477, 79, 196, 42, nullptr, true, false, &kSbrPullDown),
    SBR_W(kZwSlider, "brightness_slider_screen", 7, 456, 158, 238, 46, "#SEL_BANK/ScreenBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwSlider, "brightness_slider_name", 5, 456, 302, 238, 46, "#SEL_BANK/NameBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwLabel, nullptr, 10, 470, 285, 100, 20, nullptr, false, false, &kSbrName),
    SBR_W(kZwSlider, "brightness_slider_color", 6, 456, 374, 238, 46, "#SEL_BANK/ChColorBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwLabel, nullptr, 11, 470, 357, 100, 20, nullptr, false, false, &kSbrColour),
    SBR_W(kZwLabel, nullptr, 12, 470, 141, 100, 20, nullptr, false, false, &kSbrScreen),
    SBR_W(kZwSlider, "brightness_slider_panel", 8, 456, 230, 238, 46, "#SEL_BANK/PanelBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwLabel, nullptr, 13, 470, 213, 100, 20, nullptr, false, false, &kSbrPanel),
    SBR_W(kZwLabel, nullptr, -1, 616, 141, 60, 20, "#SEL_BANK/ScreenBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwLabel, nullptr, -1, 616, 213, 60, 20, "#SEL_BANK/PanelBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwLabel, nullptr, -1, 616, 285, 60, 20, "#SEL_BANK/NameBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwLabel, nullptr, -1, 616, 357, 60, 20, "#SEL_BANK/ChColorBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwLabel, nullptr, 14, 477, 55, 196, 24, nullptr, false, false, &kSbrPowerSaving),
    SBR_END,
};

// Has no name or colour slider. The controls it shares with the standard table keep their tags and
// object names, so a lookup by either works on both layouts.
const ZorvanWidgetDescriptor kSbrRack[] = {
    SBR_W(kZwBase, nullptr, 0, 20, 65, 758, 322, nullptr, false, false, &kSbrRackBackground),
    SBR_W(kZwButton, nullptr, 2, 48, 66, 115, 42, kSbrSelect, true, false, &kSbrBankA),
    SBR_W(kZwButton, nullptr, 3, 163, 66, 115, 42, kSbrSelect, true, false, &kSbrBankB),
    SBR_W(kZwLabel, nullptr, 12, 153, 355, 100, 20, nullptr, false, false, &kSbrScreen),
    SBR_W(kZwLabel, nullptr, -1, 298, 355, 60, 20, "#SEL_BANK/ScreenBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwLabel, nullptr, 13, 537, 355, 100, 20, nullptr, false, false, &kSbrPanel),
    SBR_W(kZwLabel, nullptr, -1, 682, 355, 60, 20, "#SEL_BANK/PanelBrightness:0", false, false, &kSbrValue),
    SBR_W(kZwSlider, "brightness_slider_screen", 7, 132, 370, 246, 46, "#SEL_BANK/ScreenBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwSlider, "brightness_slider_panel", 8, 513, 370, 246, 46, "#SEL_BANK/PanelBrightness:0", true, true,
          &kSbrSlider),
    SBR_W(kZwLabel, nullptr, 14, 542, 53, 196, 24, nullptr, false, false, &kSbrPowerSaving),
    SBR_W(kZwButton, "PopupmenuPowerSaving", 0, 542, 77, 196, 42, nullptr, true, false, &kSbrPullDown),
    SBR_END,
};

}  // namespace

View_SettingBrightness::View_SettingBrightness(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingBrightness"));
}

View_SettingBrightness::~View_SettingBrightness() = default;

const ZorvanWidgetDescriptor* View_SettingBrightness::standardTable() { return kSbrStandard; }

const ZorvanWidgetDescriptor* View_SettingBrightness::rackTable() { return kSbrRack; }

// Finds the current choice by its value, then replaces any earlier popup with a new one marked at
// that choice. The text list decides order and height; the map only supplies the values.
HResult View_SettingBrightness::openPowerSavingPopup()
{
    if (powerSavingButton == nullptr) {
        return 0x80000000u;
    }
    const int height = Widget_PopupMenu::heightForItems(powerSavingTexts.size());
    // mapTo needs this view to be an ancestor of the button.
    const QPoint at = powerSavingButton->mapTo(this, QPoint(0, 0));
    const int bw = powerSavingButton->width();
    const int bh = powerSavingButton->height();
    // The cast keeps the low 16 bits, so a 65535 that was read as -1 still compares as 65535.
    // Without data in slot 2 the time counts as 65535.
    const std::uint32_t v = modelData(2) != nullptr ? static_cast<std::uint16_t>(intValue(2)) : kPowerSavingFallback;
    QString current;
    bool found = false;
    for (const QString& text : powerSavingTexts) {
        // The contains test keeps out a text that has no value: its lookup would read as 0 and
        // match a stored 0.
        if (powerSavingValues.contains(text) && powerSavingValues.value(text).toUInt() == v) {
            current = text;
            found = true;
            break;
        }
    }
    // A stored time that is not offered, say 7 when the choices are 5 and 65535, is shown as the
    // 65535 choice.
    if (!found) {
        for (const QString& text : powerSavingTexts) {
            if (powerSavingValues.contains(text) && powerSavingValues.value(text).toUInt() == kPowerSavingFallback) {
                current = text;
                break;
            }
        }
    }
    // The index stays -1, no choice marked, when neither search found a text, for instance with an
    // empty list.
    const int index = current.isEmpty() ? -1 : powerSavingTexts.indexOf(current);
    // Frees the popup of the previous opening, so the view holds one at most. On the first opening
    // the pointer is null and the delete does nothing.
    delete powerSavingPopup;
    // The popup starts at the button's bottom edge and is 10 pixels wider on either side: a button
    // at 477,79 of 196 by 42 gives a popup at 467,121 that is 216 wide.
    powerSavingPopup = new Widget_PopupMenu(this, QRect(at.x() - 10, at.y() + bh, bw + 20, height), powerSavingTexts,
                                            index);
    (void)connect(powerSavingPopup, &Widget_PopupMenu::selected, this,
                  &View_SettingBrightness::selectPowerSavingTimePopup);
    (void)powerSavingPopup->setNozzle(1, -1);
    return powerSavingPopup->popup(true);
}

// The argument only tells that a button was released; the popup is placed by powerSavingButton.
void View_SettingBrightness::releasePowerSavingTimeButton(UIWidgets::PAButton* button)
{
    if (button != nullptr) {
        (void)openPowerSavingPopup();
    }
}

void View_SettingBrightness::selectPowerSavingTimePopup(int32_t selectedIndex)
{
    // The index picks a text: it is checked against the texts (the values
    // may be more or fewer).
    if (selectedIndex < 0 || selectedIndex >= powerSavingTexts.size()) {
        return;
    }
    const QString text = powerSavingTexts.at(selectedIndex);
    if (modelData(2) == nullptr) {
        return;
    }
    // A text missing from the map reads as 0 here and so ends as 65535 below.
    std::uint32_t value = powerSavingValues.value(text).toUInt();
    // Only the low 16 bits are stored, so only they are tested: 65536 has none of them set and
    // becomes 65535, while 65596 is stored as 60.
    if ((value & 0xFFFFu) == 0) {
        value = kPowerSavingFallback;
    }
    (void)setValue(HVariant(static_cast<std::uint32_t>(static_cast<std::uint16_t>(value))), 2);
}

}  // namespace ZORVAN
