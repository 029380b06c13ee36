/*
 * Describes, as constant tables, the user defined screen with its Keys, Knobs and Foot Switch
 * pages, and the three popups that go with them. Small functions build the looks, macros turn
 * short lines into full descriptor rows, and the rows point to the looks and to child tables by
 * address. The overview table is the root of a tree: its panels lead to the tab row and the three
 * pages. Looks made by function calls may be filled only during static initialisation, so the
 * tables should not be read before that has finished.
 */
#include "UserDefinedLooks.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

// Passing a typed integer keeps a plain 0 from being taken for a null pointer when the HVariant is
// built.
HVariant udlInt(std::int32_t v) { return HVariant(v); }

// Builds a tab with two faces: the off face holds -1, the on face the tab's page number. Pages run
// from 0 to 2, so -1 can't coincide with a page. For Knobs the on face holds 1.
ButtonStateProperty udlTab(const char* text, std::int32_t page, const char* off, const char* offHandled,
                           const char* on, const char* onHandled)
{
    return {3, true, text, 0x84, 2,
            {{udlInt(-1), 13, "#dadada", nullptr, nullptr, 3, off, offHandled},
             {udlInt(page), 13, "#181818", nullptr, nullptr, 3, on, onHandled}},
            0};
}

// In these looks a 2 goes with a picture path and a 1 with a colour such as "transparent"; change
// both together. Callers pass string literals, which last as long as the program.
LabelProperty udlTitle(const char* picture) { return {false, 0, "white", 0x84, "", udlInt(0), 2, picture}; }

// A jump button: one face, so toggling it never changes its look.
ButtonStateProperty udlJump(std::uint32_t type)
{
    // The count of 1 covers the first face only; the second entry just fills the array and has no
    // pictures.
    return {type, false, "", 0x84, 1,
            {{udlInt(0), 0, "white", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off",
              ":/Common/Button/bt_jump_off_handled"},
             {udlInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
            0};
}

// Shared by all four overview panels, so a change here alters the tab row and the three pages
// alike.
const FaceProperty kUdlPage = {udlInt(0), 1, "transparent"};
// The tab pictures come as left, centre and right pieces, so each tab's look fits only its own
// place in the row. The page numbers 0, 1 and 2 follow the order of the page panels in
// kUdlOverview.
const ButtonStateProperty kUdlTabKeys =
    udlTab("Keys", 0, ":/Common/Button/bt_tab_l_off", ":/Common/Button/bt_tab_l_off_handled",
           ":/Common/Button/bt_tab_l_on", ":/Common/Button/bt_tab_l_on_handled");
const ButtonStateProperty kUdlTabKnobs =
    udlTab("Knobs", 1, ":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled",
           ":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled");
const ButtonStateProperty kUdlTabFoot =
    udlTab("Foot Switch", 2, ":/Common/Button/bt_tab_r_off", ":/Common/Button/bt_tab_r_off_handled",
           ":/Common/Button/bt_tab_r_on", ":/Common/Button/bt_tab_r_on_handled");

// One background serves all six key cells; only the badge picture differs from key to key.
const LabelProperty kUdlKeyTitle = udlTitle(":/Setting/UserDefined/ud_keys_title_bg");
const LabelProperty kUdlKeyA = udlTitle(":/Setting/UserDefined/ud_keys_title_a");
const LabelProperty kUdlKeyB = udlTitle(":/Setting/UserDefined/ud_keys_title_b");
const LabelProperty kUdlKeyC = udlTitle(":/Setting/UserDefined/ud_keys_title_c");
const LabelProperty kUdlKeyD = udlTitle(":/Setting/UserDefined/ud_keys_title_d");
const LabelProperty kUdlKeyE = udlTitle(":/Setting/UserDefined/ud_keys_title_e");
const LabelProperty kUdlKeyF = udlTitle(":/Setting/UserDefined/ud_keys_title_f");
const LabelProperty kUdlKnobTitle = udlTitle(":/Setting/UserDefined/ud_knobs_title_bg");
const LabelProperty kUdlKnobA = udlTitle(":/Setting/UserDefined/ud_knobs_title_a");
const LabelProperty kUdlKnobB = udlTitle(":/Setting/UserDefined/ud_knobs_title_b");
const LabelProperty kUdlKnobC = udlTitle(":/Setting/UserDefined/ud_knobs_title_c");
const LabelProperty kUdlKnobD = udlTitle(":/Setting/UserDefined/ud_knobs_title_d");
const LabelProperty kUdlFootTitle = udlTitle(":/Setting/UserDefined/ud_foot_title_bg");
const LabelProperty kUdlFootIcon = udlTitle(":/Setting/UserDefined/ud_foot_title_icon");
// The function line in 18-pixel bold letters: the 24-pixel ones of font 14
// leave a line of 28 pixels with their descenders.
const LabelProperty kUdlFunction = {false, 13, "#1c1c1c", 0x84, "", udlInt(0), 1, "transparent"};
// Used twice in each cell, for parameter 1 and parameter 2, so both lines change together.
const LabelProperty kUdlParameter = {false, 12, "#6e6e6e", 0x84, "", udlInt(0), 1, "transparent"};
// The two jump looks differ only in their type number. The push one is used on key A and knobs A
// to C, the toggle one on keys B to F, knob D and the foot switch.
const ButtonStateProperty kUdlJumpPush = udlJump(2);
const ButtonStateProperty kUdlJumpToggle = udlJump(0);

// Fills three descriptor fields at once; UDL_PAGE fills the same three with an address in the
// first. A row takes one or the other, or its later fields shift.
#define UDL_NONE nullptr, nullptr, nullptr
// Closes a table. The tables are handed out as bare pointers without a length, so this row is the
// only mark of where to stop.
#define UDL_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, UDL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}
// The three tabs share this one address, so they all follow the same page value.
#define UDL_PAGE "/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0", nullptr, nullptr
// Takes the name of a look and adds the "&" itself, so the look must be a named object defined
// above. The row has no widget name; its tag is what identifies it.
#define UDL_LABEL(tag, x, y, w, h, look)                                                                         \
    {kZwLabel, nullptr, tag, x, y, w, h, UDL_NONE, true, false, false, nullptr, nullptr, &look, nullptr}
// The size is fixed at 26 by 29. On key A the button ends at x 270 and y 147, just inside the
// title background, which ends at 275 and 151.
#define UDL_JUMP(tag, x, y, look)                                                                                \
    {kZwButton, nullptr, tag, x, y, 26, 29, UDL_NONE, true, false, false, nullptr, nullptr, &look, nullptr}

// Three tabs of 140 pixels join without a gap from x 190 to 610, which leaves 190 pixels on either
// side of the 800-pixel panel.
const ZorvanWidgetDescriptor kUdlTabs[] = {
    {kZwButton, nullptr, 5, 190, 0, 140, 42, UDL_PAGE, true, false, false, nullptr, nullptr, &kUdlTabKeys, nullptr},
    {kZwButton, nullptr, 6, 330, 0, 140, 42, UDL_PAGE, true, false, false, nullptr, nullptr, &kUdlTabKnobs, nullptr},
    {kZwButton, nullptr, 7, 470, 0, 140, 42, UDL_PAGE, true, false, false, nullptr, nullptr, &kUdlTabFoot, nullptr},
    UDL_END,
};

// Each cell: title background, badge, function, parameter 1, parameter 2,
// jump button. The grid is not quite regular (key C, key F).
const ZorvanWidgetDescriptor kUdlKeys[] = {
    UDL_LABEL(20, 47, 45, 228, 106, kUdlKeyTitle),
    UDL_LABEL(14, 124, 17, 73, 43, kUdlKeyA),
    UDL_LABEL(26, 47, 62, 228, 28, kUdlFunction),
    UDL_LABEL(32, 47, 97, 228, 22, kUdlParameter),
    UDL_LABEL(38, 47, 119, 228, 22, kUdlParameter),
    UDL_JUMP(8, 244, 118, kUdlJumpPush),
    UDL_LABEL(21, 287, 45, 228, 106, kUdlKeyTitle),
    UDL_LABEL(15, 364, 17, 73, 43, kUdlKeyB),
    UDL_LABEL(27, 287, 62, 228, 28, kUdlFunction),
    UDL_LABEL(33, 287, 97, 228, 22, kUdlParameter),
    UDL_LABEL(39, 287, 119, 228, 22, kUdlParameter),
    UDL_JUMP(9, 484, 118, kUdlJumpToggle),
    UDL_LABEL(22, 527, 45, 228, 106, kUdlKeyTitle),
    UDL_LABEL(16, 604, 17, 73, 43, kUdlKeyC),
    UDL_LABEL(28, 527, 63, 228, 28, kUdlFunction),
    UDL_LABEL(34, 527, 97, 228, 22, kUdlParameter),
    UDL_LABEL(40, 527, 119, 228, 20, kUdlParameter),
    UDL_JUMP(10, 724, 118, kUdlJumpToggle),
    UDL_LABEL(23, 47, 190, 228, 106, kUdlKeyTitle),
    UDL_LABEL(17, 124, 162, 73, 43, kUdlKeyD),
    UDL_LABEL(29, 47, 207, 228, 28, kUdlFunction),
    UDL_LABEL(35, 47, 242, 228, 22, kUdlParameter),
    UDL_LABEL(41, 47, 264, 228, 22, kUdlParameter),
    UDL_JUMP(11, 244, 263, kUdlJumpToggle),
    UDL_LABEL(24, 287, 190, 228, 106, kUdlKeyTitle),
    UDL_LABEL(18, 364, 162, 73, 43, kUdlKeyE),
    UDL_LABEL(30, 287, 207, 228, 28, kUdlFunction),
    UDL_LABEL(36, 287, 242, 228, 22, kUdlParameter),
    UDL_LABEL(42, 287, 264, 228, 22, kUdlParameter),
    UDL_JUMP(12, 484, 263, kUdlJumpToggle),
    UDL_LABEL(25, 527, 189, 228, 106, kUdlKeyTitle),
    UDL_LABEL(19, 604, 162, 73, 43, kUdlKeyF),
    UDL_LABEL(31, 527, 207, 228, 28, kUdlFunction),
    UDL_LABEL(37, 527, 242, 228, 22, kUdlParameter),
    UDL_LABEL(43, 527, 264, 228, 22, kUdlParameter),
    UDL_JUMP(13, 724, 263, kUdlJumpToggle),
    UDL_END,
};

// Tags run by part, not by cell: badges from 44, backgrounds from 48, functions from 52,
// parameters from 56 and 60, jump buttons from 64. Adding the knob's place gives its tag, so the
// function line of knob C is 52 + 2 = 54; kUdlKeys follows the same scheme. Backgrounds step by
// 190 pixels, but badges and jump buttons do not quite, so their x can't be derived from the
// background's. Each background precedes its badge because the two overlap from y 104 to 132, and
// Qt stacks later siblings on top.
const ZorvanWidgetDescriptor kUdlKnobs[] = {
    UDL_LABEL(48, 26, 104, 178, 132, kUdlKnobTitle),
    UDL_LABEL(44, 78, 22, 76, 110, kUdlKnobA),
    UDL_LABEL(52, 26, 136, 178, 28, kUdlFunction),
    UDL_LABEL(56, 26, 173, 178, 22, kUdlParameter),
    UDL_LABEL(60, 26, 195, 178, 22, kUdlParameter),
    UDL_JUMP(64, 171, 204, kUdlJumpPush),
    UDL_LABEL(49, 216, 104, 178, 132, kUdlKnobTitle),
    UDL_LABEL(45, 267, 22, 76, 110, kUdlKnobB),
    UDL_LABEL(53, 216, 136, 178, 28, kUdlFunction),
    UDL_LABEL(57, 216, 173, 178, 22, kUdlParameter),
    UDL_LABEL(61, 216, 195, 178, 22, kUdlParameter),
    UDL_JUMP(65, 362, 204, kUdlJumpPush),
    UDL_LABEL(50, 406, 104, 178, 132, kUdlKnobTitle),
    UDL_LABEL(46, 456, 22, 76, 110, kUdlKnobC),
    UDL_LABEL(54, 406, 136, 178, 28, kUdlFunction),
    UDL_LABEL(58, 406, 173, 178, 22, kUdlParameter),
    UDL_LABEL(62, 406, 195, 178, 22, kUdlParameter),
    UDL_JUMP(66, 553, 204, kUdlJumpPush),
    UDL_LABEL(51, 596, 104, 178, 132, kUdlKnobTitle),
    UDL_LABEL(47, 645, 22, 76, 110, kUdlKnobD),
    UDL_LABEL(55, 596, 136, 178, 28, kUdlFunction),
    UDL_LABEL(59, 596, 173, 178, 22, kUdlParameter),
    UDL_LABEL(63, 596, 195, 178, 22, kUdlParameter),
    UDL_JUMP(67, 742, 204, kUdlJumpToggle),
    UDL_END,
};

// The single cell is centred: 283 pixels on the left, 234 wide, 283 on the right. Its tags 68 to
// 73 carry on from the knobs, which keeps tags 1 to 73 unique across the whole overview.
const ZorvanWidgetDescriptor kUdlFoot[] = {
    UDL_LABEL(69, 283, 100, 234, 132, kUdlFootTitle),
    UDL_LABEL(68, 373, 36, 53, 93, kUdlFootIcon),
    UDL_LABEL(70, 283, 130, 234, 28, kUdlFunction),
    UDL_LABEL(71, 283, 167, 234, 22, kUdlParameter),
    UDL_LABEL(72, 283, 189, 234, 22, kUdlParameter),
    UDL_JUMP(73, 483, 200, kUdlJumpToggle),
    UDL_END,
};

// Every panel starts at x 0 and spans 800 pixels; only the vertical place differs. The child table
// must be defined before the panel that names it.
#define UDL_PANEL(name, tag, y, h, children)                                                                     \
    {kZwBase, name, tag, 0, y, 800, h, UDL_NONE, true, false, false, nullptr, nullptr, &kUdlPage, children}

// The tab row ends at y 105, above the pages. The three page panels share one rectangle, y 110 to
// 410, so they cover one another when shown together; nothing in this table picks the current one.
const ZorvanWidgetDescriptor kUdlOverview[] = {
    UDL_PANEL("Tab", 1, 63, 42, kUdlTabs),
    UDL_PANEL("KEY", 2, 110, 300, kUdlKeys),
    UDL_PANEL("KNOB", 3, 110, 300, kUdlKnobs),
    UDL_PANEL("FOOT", 4, 110, 300, kUdlFoot),
    UDL_END,
};

// All three popups share this look, so by the table alone each of them reads "A".
const LabelProperty kUdlLetter = {false, 0, "white", 0x84, "A", udlInt(0), 1, "transparent"};
// The column titles in 13-pixel letters: their second line ends above the
// pickers' focus bar (y 117).
const LabelProperty kUdlTitleFunc = {false, 4, "#dfdfdf", 0x84, "\nFunction", udlInt(0), 1, "transparent"};
// The leading line break leaves the first line blank and puts the title on the second, clear of
// the letter above it.
const LabelProperty kUdlTitleParam1 = {false, 4, "#dfdfdf", 0x84, "\nParameter 1", udlInt(0), 1, "transparent"};
const LabelProperty kUdlTitleParam2 = {false, 4, "#dfdfdf", 0x84, "\nParameter 2", udlInt(0), 1, "transparent"};

// Expands to three rows without a final comma, which the table using it supplies. All three carry
// tag 2, so only their names tell them apart.
#define UDL_COLUMN_TITLES                                                                                        \
    {kZwLabel, "TitleFunc", 2, 46, 65, 196, 61, UDL_NONE, true, false, false, nullptr, nullptr, &kUdlTitleFunc,   \
     nullptr},                                                                                                   \
        {kZwLabel, "TitleParam1", 2, 301, 65, 196, 61, UDL_NONE, true, false, false, nullptr, nullptr,           \
         &kUdlTitleParam1, nullptr},                                                                             \
        {kZwLabel, "TitleParam2", 2, 559, 65, 196, 61, UDL_NONE, true, false, false, nullptr, nullptr,           \
         &kUdlTitleParam2, nullptr}

// The letter box ends at y 84 and so overlaps the Parameter 1 title box, which starts at 65, by 19
// pixels; the blank first line of that title lies there.
const ZorvanWidgetDescriptor kUdlFootPopup[] = {
    {kZwLabel, nullptr, 1, 364, 17, 72, 67, UDL_NONE, true, false, false, nullptr, nullptr, &kUdlLetter, nullptr},
    UDL_COLUMN_TITLES,
    UDL_END,
};

// The letter box has the size of a key badge, 73 by 43, and ends at y 60, above the column titles.
// Its first flag is false, unlike in the other two popups.
const ZorvanWidgetDescriptor kUdlKeyPopup[] = {
    {kZwLabel, nullptr, 1, 363, 17, 73, 43, UDL_NONE, false, false, false, nullptr, nullptr, &kUdlLetter, nullptr},
    UDL_COLUMN_TITLES,
    UDL_END,
};

// Set 5 pixels higher than in the foot switch popup, the letter box ends at y 79 and overlaps the
// title box by 14.
const ZorvanWidgetDescriptor kUdlKnobPopup[] = {
    {kZwLabel, nullptr, 1, 364, 12, 72, 67, UDL_NONE, true, false, false, nullptr, nullptr, &kUdlLetter, nullptr},
    UDL_COLUMN_TITLES,
    UDL_END,
};

#undef UDL_COLUMN_TITLES
#undef UDL_PANEL
#undef UDL_JUMP
#undef UDL_LABEL
#undef UDL_PAGE
#undef UDL_END
#undef UDL_NONE

}  // namespace

// Returns the root only; tabs and cells are reached through the child pointers of its panels. The
// table is static, so callers must not free it.
const ZorvanWidgetDescriptor* UserDefinedLooks::overviewTable() { return kUdlOverview; }

// Popup tags start again at 1, so they are unique neither within a popup nor against the overview;
// look widgets up within their own table.
const ZorvanWidgetDescriptor* UserDefinedLooks::keyPopupTable() { return kUdlKeyPopup; }

const ZorvanWidgetDescriptor* UserDefinedLooks::knobPopupTable() { return kUdlKnobPopup; }

const ZorvanWidgetDescriptor* UserDefinedLooks::footSwitchPopupTable() { return kUdlFootPopup; }

}  // namespace ZORVAN
