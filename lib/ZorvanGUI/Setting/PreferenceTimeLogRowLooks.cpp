/*
 * Describes the preference pages, the time screen and a log row as constant widget tables, and
 * adds the item lists for three pull-down menus. Small helper functions build looks that differ
 * only in their text, and macros build the rows that point to them, so a shared size or look is
 * changed in one place. Widget tables end with a kZwEnd row, item lists are returned with their
 * count, and pages are fetched by a checked index.
 */
#include "PreferenceTimeLogRowLooks.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

HVariant ptlInt(std::int32_t v) { return HVariant(v); }

// Common look of the preference captions; only the text varies. The result is kept in a named
// constant because the table rows store the address of a look, not a copy.
LabelProperty ptlCaption(const char* text) { return {false, 12, "#bebebe", 0x81, text, ptlInt(0), 1, "transparent"}; }

// The off face shows the on face's pressed picture while pressed.
const StateProperty kPtlOff = {ptlInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off",
                               ":/Common/Button/bt_on_handled"};
// Pressed, it shows the same picture as the off face, so a switch looks alike under the finger in
// either state.
const StateProperty kPtlOn = {ptlInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on",
                              ":/Common/Button/bt_on_handled"};
const StateProperty kPtlNoFace = {ptlInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr};

// One look for all PTL_SWITCH rows: the text stays "ON" and the face alone tells value 0 from
// value 1.
const ButtonStateProperty kPtlOnSwitch = {0, true, "ON", 0x84, 2, {kPtlOff, kPtlOn}, 0};

// Same two faces as the ON switch, with a text of its own; used for the Home key choices.
ButtonStateProperty ptlChoice(const char* text) { return {0, false, text, 0x84, 2, {kPtlOff, kPtlOn}, 0}; }

const StateProperty kPtlPullDownFace = {ptlInt(0), 13, "#dadada", nullptr, nullptr, 3,
                                        ":/Common/PullDown/pulldown_bt", ":/Common/PullDown/pulldown_bt_handled"};
const ButtonStateProperty kPtlPullDown = {2, false, "", 0x84, 2, {kPtlPullDownFace, kPtlOn}, 0};
// One face only, hence the filler in the second slot; the help language menu uses it.
const ButtonStateProperty kPtlPullDownLeft = {2, false, "", 0x81, 1, {kPtlPullDownFace, kPtlNoFace}, 0};

const LabelProperty kPtlInput = ptlCaption("INPUT");
const LabelProperty kPtlOutput = ptlCaption("OUTPUT");
const LabelProperty kPtlCueSel = ptlCaption("[CUE] > [SEL] Link");
// Upper and lower line of one caption: two rows of 21 at y 222 and 243 fill the 42 of an ordinary
// row.
const LabelProperty kPtlMemHi = ptlCaption("Memorize[SEL]Position for");
const LabelProperty kPtlMemLo = ptlCaption("Each FADER BANK");
const LabelProperty kPtlSelCue = ptlCaption("[SEND SEL] > [CUE] Link");
const LabelProperty kPtlStore = ptlCaption("Store");
const LabelProperty kPtlRecall = ptlCaption("Recall");
const LabelProperty kPtlPatch = ptlCaption("INPUT Select / OUTPUT Patch");
const LabelProperty kPtlHelpLanguage = ptlCaption("Help Language");
const LabelProperty kPtlShowHelp = ptlCaption("Show Help at Startup");
const LabelProperty kPtlTapBlink = ptlCaption("[TAP] Key Blink");
const LabelProperty kPtlHomeKey = ptlCaption("[Home] Key");
// Also a caption in two lines, placed by the Others page.
const LabelProperty kPtlTouchHi = ptlCaption("Touch Sensing Area");
const LabelProperty kPtlTouchLo = ptlCaption("Optimization");
const LabelProperty kPtlDelayScaleCaption = ptlCaption("Display Delay Scale");
const LabelProperty kPtlFrameRateCaption = ptlCaption("Frame Rate");
const LabelProperty kPtlRta = ptlCaption("RTA Offset");
const LabelProperty kPtlUsb = ptlCaption("USB 1/2 Output");
const ButtonStateProperty kPtlHomeCHStrip = ptlChoice("CH Strip");
const ButtonStateProperty kPtlHomeFader = ptlChoice("Fader");
const ButtonStateProperty kPtlHomeSelected = ptlChoice("Selected Channel");
const FaceProperty kPtlHomeKeyPicture = {ptlInt(0), 2, ":/Setting/Preference/prf_bg_home_key"};
// Has neither colour nor picture; it serves the rows that only mark out an area.
const FaceProperty kPtlPlain = {ptlInt(0), 0, nullptr};

// Stand is lit at eyesight level 1, Sit at 0; its off face is in font 11.
const ButtonStateProperty kPtlStand = {
    3, true, "Stand", 0x84, 2,
    {{ptlInt(-1), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled"},
     {ptlInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled"}},
    0};
// Lit at eyesight level 0. The off faces of both keys are keyed to -1, so neither level 0 nor
// level 1 matches them; only the lit faces carry a real level.
const ButtonStateProperty kPtlSit = {
    3, true, "Sit", 0x84, 2,
    {{ptlInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled"},
     {ptlInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled"}},
    0};

#define PTL_NONE nullptr, nullptr, nullptr
// Puts one address into the first of the three address fields and leaves the other two null.
#define PTL_AT(a) a, nullptr, nullptr
#define PTL_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, PTL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}
// Takes the look itself, not a pointer: the macro adds the "&", so the look has to be a named
// constant.
#define PTL_CAPTION(name, x, y, w, h, look)                                                                      \
    {kZwLabel, name, 0, x, y, w, h, PTL_NONE, false, false, false, nullptr, nullptr, &look, nullptr}
// Fixes the place and size of a switch: 305 + 60 ends at 365, where the wider buttons of these
// pages end too (202 + 163, 250 + 115). Only name, height and address vary. The address is a bare
// string here.
#define PTL_SWITCH(name, y, address)                                                                             \
    {kZwButton, name, 0, 305, y, 60, 42, PTL_AT(address), true, false, false, nullptr, nullptr, &kPtlOnSwitch,    \
     nullptr}
// Unlike PTL_SWITCH it expects the address already as three fields, so pass PTL_AT(...) or
// PTL_NONE; a bare string would leave the row two fields short and shift the rest.
#define PTL_BUTTON(name, x, y, w, h, address, look)                                                              \
    {kZwButton, name, 0, x, y, w, h, address, true, false, false, nullptr, nullptr, &look, nullptr}

// The fader-bank memorize switch has a name of its own, so that a lookup
// of "BtnAutoChSelectCueSelLink" finds only the cue link.
const ZorvanWidgetDescriptor kPtlAutoChSelect[] = {
    PTL_CAPTION("LabelAutoChSelectInput", 0, 10, 260, 42, kPtlInput),
    PTL_CAPTION("LabelAutoChSelectOutput", 0, 63, 260, 42, kPtlOutput),
    PTL_CAPTION("LabelAutoChSelectCueSelLink", 0, 116, 260, 42, kPtlCueSel),
    PTL_CAPTION("LabelAutoChSelectMemSelPosForFaderbankHi", 0, 222, 260, 21, kPtlMemHi),
    PTL_CAPTION("LabelAutoChSelectMemSelPosForFaderbankLo", 0, 243, 260, 21, kPtlMemLo),
    PTL_SWITCH("BtnAutoChSelectInput", 10, "/ConsoleSetup/Preference:0/AutoSelect:0/Input:0"),
    PTL_SWITCH("BtnAutoChSelectOutput", 63, "/ConsoleSetup/Preference:0/AutoSelect:0/Output:0"),
    PTL_SWITCH("BtnAutoChSelectCueSelLink", 116, "/ConsoleSetup/Preference:0/AutoSelect:0/Cue:0"),
    PTL_SWITCH("BtnAutoChSelectMemSelPosForFaderbank", 222, "/ConsoleSetup/Preference:0/FaderBank:0/MemorizeSel:0"),
    PTL_CAPTION("LabelAutoChSelectSelCueLink", 0, 169, 260, 42, kPtlSelCue),
    PTL_SWITCH("BtnAutoChSelectSelCueLink", 169, "/ConsoleSetup/Preference:0/AutoSelect:0/SelCueLink:0"),
    PTL_END,
};

// A caption and its switch belong together only by their equal y. Rows are 53 apart: 10, 63, 116.
const ZorvanWidgetDescriptor kPtlConfirmation[] = {
    PTL_CAPTION("LabelStore", 0, 10, 260, 42, kPtlStore),
    PTL_CAPTION("LabelRecall", 0, 63, 260, 42, kPtlRecall),
    PTL_CAPTION("LabelInputSelectOutputPatch", 0, 116, 260, 42, kPtlPatch),
    PTL_SWITCH("BtnStore", 10, "/ConsoleSetup/Preference:0/Confirmation:0/Store:0"),
    PTL_SWITCH("BtnRecall", 63, "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0"),
    PTL_SWITCH("BtnInputSelectOutputPatch", 116, "/ConsoleSetup/Preference:0/Confirmation:0/Patch:0"),
    PTL_END,
};

// The language caption is narrower than the other one (175 against 260) because its menu already
// starts at x 202.
const ZorvanWidgetDescriptor kPtlHelp[] = {
    PTL_CAPTION("LabelHelpLanguage", 0, 10, 175, 42, kPtlHelpLanguage),
    PTL_CAPTION("LabelShowHelpStartup", 0, 63, 260, 42, kPtlShowHelp),
    PTL_BUTTON("PopupmenuHelpLanguage", 202, 10, 163, 42, PTL_AT("/StaticSetup/Preference:0/Help:0/Language:0"),
               kPtlPullDownLeft),
    PTL_SWITCH("BtnHelpShowAtStartup", 63, "/StaticSetup/Preference:0/Help:0/ShowAtStartup:0"),
    PTL_END,
};

// The three Home key choices stand below each other and have no address, so this table ties them
// to no parameter, unlike the tap switch. The picture fills the gap between the caption and the
// choices, x 122 to 158.
const ZorvanWidgetDescriptor kPtlKeyFunction[] = {
    PTL_CAPTION("LabelTapBlink", 0, 10, 170, 42, kPtlTapBlink),
    PTL_CAPTION("LabelHomeKey", 0, 63, 170, 42, kPtlHomeKey),
    PTL_BUTTON("BtnHomeKeyCHStrip", 180, 63, 185, 42, PTL_NONE, kPtlHomeCHStrip),
    PTL_BUTTON("BtnHomeKeyFader", 180, 116, 185, 42, PTL_NONE, kPtlHomeFader),
    PTL_BUTTON("BtnHomeKeySelectedCh", 180, 169, 185, 42, PTL_NONE, kPtlHomeSelected),
    PTL_SWITCH("BtnTapBlink", 10, "/ConsoleSetup/Preference:0/TapBlink:0/On:0"),
    {kZwBase, nullptr, 0, 122, 83, 36, 109, PTL_NONE, false, false, false, nullptr, nullptr, &kPtlHomeKeyPicture,
     nullptr},
    PTL_END,
};

// Stand and Sit share this address, which makes them two values of one setting.
#define PTL_EYESIGHT "/StaticSetup/Preference:0/TouchPanel:0/EyesightLevel:0"

// Stand ends where Sit begins (203 + 80 = 283), so the two key halves join. "RTAOffset" is an
// empty area of 115 by 42 with no address. Captions without a name cannot be looked up by one. The
// addresses lie under three different roots, so check the root when copying a row.
const ZorvanWidgetDescriptor kPtlOthers[] = {
    // Two lines beside the Stand and Sit keys, as wide as up to the Stand
    // key and tall enough for the letters below the line ("p").
    PTL_CAPTION("LabelTouchSensingHi", 0, 7, 200, 24, kPtlTouchHi),
    PTL_CAPTION("LabelTouchSensingLo", 0, 30, 200, 24, kPtlTouchLo),
    PTL_BUTTON("BtnStand", 203, 10, 80, 42, PTL_AT(PTL_EYESIGHT), kPtlStand),
    PTL_BUTTON("BtnSit", 283, 10, 80, 42, PTL_AT(PTL_EYESIGHT), kPtlSit),
    PTL_CAPTION(nullptr, 0, 63, 170, 42, kPtlDelayScaleCaption),
    PTL_BUTTON("PopupmenuDelayScale", 250, 63, 115, 42, PTL_AT("/ConsoleSetup/Preference:0/Delay:0/Scale:0"),
               kPtlPullDown),
    PTL_CAPTION(nullptr, 0, 116, 170, 42, kPtlFrameRateCaption),
    PTL_BUTTON("PopupmenuDelayFrame", 250, 116, 115, 42, PTL_AT("/ConsoleSetup/Preference:0/Delay:0/Frame:0"),
               kPtlPullDown),
    PTL_CAPTION(nullptr, 0, 169, 170, 42, kPtlRta),
    {kZwBase, "RTAOffset", 0, 250, 169, 115, 42, PTL_NONE, false, false, false, nullptr, nullptr, &kPtlPlain,
     nullptr},
    PTL_CAPTION(nullptr, 0, 222, 170, 42, kPtlUsb),
    PTL_BUTTON("PopupmenuUSBOutput", 190, 222, 175, 42, PTL_AT("/Setup/Usb_1_2_Output:0/Select:0"), kPtlPullDown),
    PTL_END,
};

// The position is the index preferencePage() takes: 0 is "Auto CH Select", 4 is "Others".
// Reordering the entries changes what an index means.
const PreferencePage kPtlPages[PreferenceTimeLogRowLooks::kPreferencePageCount] = {
    {"Auto CH Select", kPtlAutoChSelect},
    {"Confirmation", kPtlConfirmation},
    {"Help", kPtlHelp},
    {"Key Function", kPtlKeyFunction},
    {"Others", kPtlOthers},
};

// Holds only the area of the menu list; the pages' widgets are in their own tables.
const ZorvanWidgetDescriptor kPtlPreferenceScreen[] = {
    {kZwBase, "BasePreferenceMenuList", 0, 50, 78, 306, 322, PTL_NONE, true, false, false, nullptr, nullptr,
     &kPtlPlain, nullptr},
    PTL_END,
};

// The number belongs to the item and is not its position: the first entry, "frame", carries 3. Use
// the number, not the row, when matching a setting.
const SettingMenuItem kPtlDelayScale[] = {{3, "frame"}, {0, "meter"}, {1, "feet"}, {2, "ms"}};
// Here number and position agree, from 0 to 5; an item put in between would end that unless the
// numbers stay with their texts.
const SettingMenuItem kPtlFrameRateItems[] = {{0, "30"}, {1, "30D"}, {2, "29.97"}, {3, "29.97D"}, {4, "25"},
                                              {5, "24"}};
const SettingMenuItem kPtlUsbOutput[] = {{0, "Ch 1/2 Direct"}, {1, "ST L/R"},      {2, "MTRX 1/2"},
                                         {3, "MTRX 3/4"},      {4, "MTRX 1 Mono"}, {5, "MTRX 2 Mono"},
                                         {6, "MTRX 3 Mono"},   {7, "MTRX 4 Mono"}};

// Two faces for the values 0 and 1, but the row that uses it has no address, so the table itself
// binds no value.
const ButtonStateProperty kPtlTimeSetting = {
    2, false, "Setting", 0x84, 2,
    {{ptlInt(0), 13, "#d7d7d7", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {ptlInt(1), 13, "#151515", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    0};
const FaceProperty kPtlClock = {ptlInt(0), 1, "gray"};

// Button and clock share the centre line x = 400 (350 + 50 and 270 + 130); keep that when changing
// a width.
const ZorvanWidgetDescriptor kPtlTimeScreen[] = {
    PTL_BUTTON("Setting", 350, 360, 100, 42, PTL_NONE, kPtlTimeSetting),
    {kZwBase, "Clock", 0, 270, 70, 260, 260, PTL_NONE, false, false, false, nullptr, nullptr, &kPtlClock, nullptr},
    PTL_END,
};

// Shared by both labels of a log row; the text is empty until it is filled in.
const LabelProperty kPtlLogText = {false, 0, "white", 0x84, "", ptlInt(0), 0, nullptr};

// The time stamp stands on the left although its row comes second, so tell the labels by name or
// tag (100 and 101), not by order. The comment begins at x 190, next to the stamp's column.
const ZorvanWidgetDescriptor kPtlLogRow[] = {
    {kZwLabel, "Comment", 100, 190, 1, 528, 24, PTL_NONE, true, false, false, nullptr, nullptr, &kPtlLogText, nullptr},
    {kZwLabel, "Timestamp", 101, 1, 1, 190, 24, PTL_NONE, true, false, false, nullptr, nullptr, &kPtlLogText,
     nullptr},
    PTL_END,
};

#undef PTL_EYESIGHT
#undef PTL_BUTTON
#undef PTL_SWITCH
#undef PTL_CAPTION
#undef PTL_END
#undef PTL_AT
#undef PTL_NONE

// N is deduced from the array, so the count follows when an item is added to a list. It accepts a
// real array only; a pointer would not compile.
template <int N>
const SettingMenuItem* ptlItems(const SettingMenuItem (&items)[N], int& count)
{
    count = N;
    return items;
}

}  // namespace

// A negative index, or one from kPreferencePageCount on, gives null, so check the result before
// reading the page.
const PreferencePage* PreferenceTimeLogRowLooks::preferencePage(int index)
{
    return index >= 0 && index < kPreferencePageCount ? &kPtlPages[index] : nullptr;
}

const ZorvanWidgetDescriptor* PreferenceTimeLogRowLooks::preferenceScreenTable() { return kPtlPreferenceScreen; }

// The list has no end record; count, set on each call, is the only measure of its length (4 here).
const SettingMenuItem* PreferenceTimeLogRowLooks::delayScaleItems(int& count)
{
    return ptlItems(kPtlDelayScale, count);
}

const SettingMenuItem* PreferenceTimeLogRowLooks::frameRateItems(int& count)
{
    return ptlItems(kPtlFrameRateItems, count);
}

// Sets count to 8; items are numbered 0 to 7 in the order shown.
const SettingMenuItem* PreferenceTimeLogRowLooks::usbOutputItems(int& count) { return ptlItems(kPtlUsbOutput, count); }

const ZorvanWidgetDescriptor* PreferenceTimeLogRowLooks::timeScreenTable() { return kPtlTimeScreen; }

// One table describes a single row; its coordinates start at 1, 1, so they are not places on the
// whole screen.
const ZorvanWidgetDescriptor* PreferenceTimeLogRowLooks::logRowTable() { return kPtlLogRow; }

}  // namespace ZORVAN
