/*
 * Supplies the fixed data for the user account, user level and firmware update screens. Looks are
 * defined first, descriptor tables point to them, and the accessors at the end hand out pointers
 * into this static data. For the user level screen a page number selects both a header table and a
 * list of channel rows, whose masks are listed in the header's column order; the general page has
 * a permission list instead. Headers, mask lists, row places and list widths therefore depend on
 * each other and have to be changed together.
 */
#include "UserAccountLevelLooks.h"
#include "SettingLookBuilders.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;
using Row = UserAccountLevelLooks::ChannelRow;

// The cast fixes the state's key as a 32-bit integer whatever expression is passed in. The two
// fields after the colour are left null, so a state that needs them cannot be written with this
// macro.
#define UAL_STATE(value, font, colour, type, bg, bgHandled)                                                    \
    StateProperty { HVariant(std::int32_t(value)), font, colour, nullptr, nullptr, type, bg, bgHandled }
#define UAL_NO_STATE UAL_STATE(0, 0, nullptr, 0, nullptr, nullptr)

// Differs from settingLabel() in its first field, which is true here, and in taking a background.
// The text starts empty because the looks made with it go on labels that have a parameter address.
LabelProperty ualValue(std::int32_t font, const char* colour, std::int32_t alignment, std::int32_t bgType,
                       const char* bg)
{
    return {true, font, colour, alignment, "", HVariant(std::int32_t(0)), bgType, bg};
}
// A face of type 0 without a picture, for places that get no picture from these tables, such as
// the list base and the cells of a row.
const FaceProperty kUalNone = {HVariant(std::int32_t(0)), 0, nullptr};

// ---- User account ------------------------------------------------------------

const LabelProperty kUalUserName = settingLabel("User Name", 11, "#BEBEBE", 0x81);
const LabelProperty kUalPassword = settingLabel("Password", 11, "#BEBEBE", 0x81);
const LabelProperty kUalComment = settingLabel("Comment", 11, "#BEBEBE", 0x81);
// The label is 42 high where its neighbours are 28, to hold the two lines of text. The alignment
// is the usual 0x81 with Qt's word wrap flag 0x1000 added.
const LabelProperty kUalUserLevel = settingLabel("Access\nPermission", 11, "#BEBEBE", 0x1081);
const FaceProperty kUalIconUserName = settingPicture(":/Setting/UserAccount/icon_username");
const FaceProperty kUalIconPassword = settingPicture(":/Setting/UserAccount/icon_password");
const FaceProperty kUalIconComment = settingPicture(":/Setting/UserAccount/icon_comment01");
const FaceProperty kUalIconUserLevel = settingPicture(":/Setting/UserAccount/icon_manageaccounts");
// Shared by the password and the user level button, so a change here shows on both.
const ButtonStateProperty kUalEdit = {
    2, false, "Edit", 0x84, 2,
    {UAL_STATE(0, 12, "#dadada", 3, ":/Common/Button/bt_off_pop", ":/Common/Button/bt_on_handled"),
     UAL_STATE(1, 13, "#181818", 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const FaceProperty kUalListTop = settingPicture(":/Setting/UserAccount/list_bg_top");
const FaceProperty kUalListBottom = settingPicture(":/Setting/UserAccount/list_bg_btm");
const LabelProperty kUalGuestPassword = settingLabel("Guest has no password.", 11, "white", 0x81);

// BaseUserListTop and BaseUserListBottom lie on the list's first and last 46 pixels: the list runs
// from 80 to 402, the strips from 80 to 126 and from 356 to 402. The "Password" text also overlaps
// ButtonEditPassword, since both begin near x 520 and y 170, and the table itself hides neither.
const ZorvanWidgetDescriptor kUalUserAccount[] = {
    SET_W(kZwBase, "BaseUserList", 0, 50, 80, 320, 322, nullptr, true, false, &kUalNone, nullptr),
    SET_W(kZwLabel, "LabelUserName", 0, 424, 115, 86, 28, nullptr, false, false, &kUalUserName, nullptr),
    SET_W(kZwLabel, "LabelPassword", 0, 424, 180, 86, 28, nullptr, false, false, &kUalPassword, nullptr),
    SET_W(kZwLabel, "LabelComment", 0, 424, 247, 86, 28, nullptr, false, false, &kUalComment, nullptr),
    SET_W(kZwLabel, "LabelUserLevel", 0, 424, 336, 90, 42, nullptr, false, false, &kUalUserLevel, nullptr),
    SET_W(kZwBase, "IconUserName", 0, 392, 114, 26, 28, nullptr, false, false, &kUalIconUserName, nullptr),
    SET_W(kZwBase, "IconPassword", 0, 391, 180, 26, 28, nullptr, false, false, &kUalIconPassword, nullptr),
    SET_W(kZwBase, "IconComment", 0, 391, 247, 26, 28, nullptr, false, false, &kUalIconComment, nullptr),
    SET_W(kZwBase, "IconUserLevel", 0, 391, 343, 26, 28, nullptr, false, false, &kUalIconUserLevel, nullptr),
    SET_W(kZwButton, "ButtonEditPassword", 0, 520, 174, 120, 42, nullptr, true, false, &kUalEdit, nullptr),
    SET_W(kZwButton, "ButtonEditUserLevel", 0, 520, 336, 120, 42, nullptr, true, false, &kUalEdit, nullptr),
    SET_W(kZwBase, "BaseUserListTop", 0, 50, 80, 320, 46, nullptr, false, false, &kUalListTop, nullptr),
    SET_W(kZwBase, "BaseUserListBottom", 0, 50, 356, 320, 46, nullptr, false, false, &kUalListBottom, nullptr),
    SET_W(kZwLabel, "Password", 0, 532, 170, 230, 48, nullptr, false, false, &kUalGuestPassword, nullptr),
    SET_END,
};

const FaceProperty kUalUserIcon = settingPicture(":/Setting/Login/icon_user");
const LabelProperty kUalButtonName = ualValue(13, "#bebebe", 0x24, 1, "transparent");
const LabelProperty kUalButtonComment = ualValue(8, "#808080", 0x84, 1, "transparent");
// The addresses hold the literal text #ACCOUNT where other path parts have a name and a number.
// Nothing in this table puts an account in its place.
const ZorvanWidgetDescriptor kUalAccountButton[] = {
    SET_W(kZwBase, "UserIcon", 0, 72, 12, 80, 50, nullptr, false, false, &kUalUserIcon, nullptr),
    SET_W(kZwLabel, "UserName", 0, 22, 65, 180, 24, "/Security/UserAccount:0/QZ:0/#ACCOUNT/UserName:0", false, false,
          &kUalButtonName, nullptr),
    SET_W(kZwLabel, "UserComment", 0, 22, 102, 180, 42, "/Security/UserAccount:0/QZ:0/#ACCOUNT/Comment:0", false,
          false, &kUalButtonComment, nullptr),
    SET_END,
};

// The type says picture but no path is given, unlike kUalUserIcon, so the table alone does not
// decide which icon a cell shows.
const FaceProperty kUalCellIcon = {HVariant(std::int32_t(0)), 2, nullptr};
const LabelProperty kUalCellName = ualValue(0, "white", 0x81, 0, nullptr);
const ZorvanWidgetDescriptor kUalAccountCell[] = {
    SET_W(kZwBase, "IconUser", 0, 50, 4, 22, 32, nullptr, false, false, &kUalCellIcon, nullptr),
    SET_W(kZwLabel, "UserName", 0, 80, 0, 200, 45, "/Security/UserAccount:0/QZ:0/#ACCOUNT/UserName:0", false, false,
          &kUalCellName, nullptr),
    SET_END,
};

// ---- User level: top, list areas, headers ----------------------------------------

const LabelProperty kUalLevelUserName = settingLabel("", 6, "#dfdfdf", 0x84);
// Builds a tab from two states: key -1, which is no page number, with the "off" pictures, and the
// tab's own page with the "on" pictures. ualTab("DCA", 4, 'c') thus has bt_tab_c_off under -1 and
// bt_tab_c_on under 4.
ButtonStateProperty ualTab(const char* text, std::int32_t page, char position)
{
    // The first index is the tab's place in the strip (left, centre, right), the second is normal
    // or pressed. kOn has to keep the same order, as one index p serves both.
    static const char* const kOff[3][2] = {
        {":/Common/Button/bt_tab_l_off", ":/Common/Button/bt_tab_l_off_handled"},
        {":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled"},
        {":/Common/Button/bt_tab_r_off", ":/Common/Button/bt_tab_r_off_handled"}};
    static const char* const kOn[3][2] = {
        {":/Common/Button/bt_tab_l_on", ":/Common/Button/bt_tab_l_on_handled"},
        {":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled"},
        {":/Common/Button/bt_tab_r_on", ":/Common/Button/bt_tab_r_on_handled"}};
    // Any letter other than 'l' or 'c' counts as right, so a mistyped position gives a right-hand
    // tab and no error.
    const int p = position == 'l' ? 0 : (position == 'c' ? 1 : 2);
    return {3, true, text, 0x84, 2,
            {UAL_STATE(-1, 13, "#dadada", 3, kOff[p][0], kOff[p][1]), UAL_STATE(page, 13, "#181818", 3, kOn[p][0], kOn[p][1])},
            0};
}
// The numbers are the page numbers that userLevelHeaderTable() and userLevelPage() switch on. Page
// 3 has no tab here although both functions answer for it, so the numbers must not be closed up.
const ButtonStateProperty kUalTabCh = ualTab("CH1-40", 0, 'l');
const ButtonStateProperty kUalTabStIn = ualTab("ST IN", 1, 'c');
const ButtonStateProperty kUalTabFxRtn = ualTab("FX RTN", 2, 'c');
const ButtonStateProperty kUalTabDca = ualTab("DCA", 4, 'c');
const ButtonStateProperty kUalTabOutput = ualTab("OUTPUT", 5, 'c');
const ButtonStateProperty kUalTabGeneral = ualTab("GENERAL", 6, 'r');

// One address for all six tabs: its single value is the current page, which is why each tab has a
// different "on" key.
constexpr const char* kUalTabAddress = "/ConsoleStatus/GUI:0/View_SettingUserLevel:0/Tab:0/Page:0";
// The tabs join without a gap: each is 104 wide and starts 104 after the last, from 128 up to 752.
// Another tab would need narrower ones.
const ZorvanWidgetDescriptor kUalLevelTop[] = {
    SET_W(kZwBase, "BaseUserIcon", 0, 67, 60, 26, 33, nullptr, false, false, &kUalNone, nullptr),
    SET_W(kZwLabel, "LabelUserName", 0, 35, 93, 90, 22, nullptr, false, false, &kUalLevelUserName, nullptr),
    SET_W(kZwButton, "ButtonCategoryCH", 0, 128, 63, 104, 42, kUalTabAddress, true, false, &kUalTabCh, nullptr),
    SET_W(kZwButton, "ButtonCategorySTIN", 0, 232, 63, 104, 42, kUalTabAddress, true, false, &kUalTabStIn, nullptr),
    SET_W(kZwButton, "ButtonCategoryFXRTN", 0, 336, 63, 104, 42, kUalTabAddress, true, false, &kUalTabFxRtn, nullptr),
    SET_W(kZwButton, "ButtonCategoryDCA", 0, 440, 63, 104, 42, kUalTabAddress, true, false, &kUalTabDca, nullptr),
    SET_W(kZwButton, "ButtonCategoryOutput", 0, 544, 63, 104, 42, kUalTabAddress, true, false, &kUalTabOutput,
          nullptr),
    SET_W(kZwButton, "ButtonCategoryGeneral", 0, 648, 63, 104, 42, kUalTabAddress, true, false, &kUalTabGeneral,
          nullptr),
    SET_END,
};

const FaceProperty kUalContents = {HVariant(std::int32_t(0)), 1, "#000000"};
// Shared by the channel and the general list area, so both scroll bars look alike.
const ScrollBarProperty kUalScrollBar = {nullptr, 2, FaceProperty{HVariant(std::int32_t(0)), 0, nullptr},
                                         FaceProperty{HVariant(std::int32_t(0)), 0, nullptr}, -1, 0, true, 1.0f,
                                         UAL_STATE(0, 0, nullptr, 2, nullptr, nullptr), 0};
// The scroll bar starts where the contents end, at 40 + 713 = 753. The height of 245 shows exactly
// five cells of 49.
const ZorvanWidgetDescriptor kUalChannelArea[] = {
    SET_W(kZwBase, "OnOffContentsBase", 0, 40, 50, 713, 245, nullptr, true, true, &kUalContents, nullptr),
    SET_W(kZwScrollBar, "ScrollBarVertical", 0, 753, 50, 36, 245, nullptr, true, false, &kUalScrollBar, nullptr),
    SET_END,
};
// Narrower than the channel area but built the same way: 112 + 576 = 688 is where the scroll bar
// starts. The 576 has to match the width in kUalCellBaseGeneral.
const ZorvanWidgetDescriptor kUalGeneralArea[] = {
    SET_W(kZwBase, "OnOffContentsBase", 0, 112, 50, 576, 245, nullptr, true, true, &kUalContents, nullptr),
    SET_W(kZwScrollBar, "ScrollBarVertical", 0, 688, 50, 36, 245, nullptr, true, false, &kUalScrollBar, nullptr),
    SET_END,
};

// The text is empty, so whatever a column head shows comes from its picture.
LabelProperty ualHeaderLook(const char* picture)
{
    return {false, 0, nullptr, 0x84, "", HVariant(std::int32_t(0)), 2, picture};
}
const LabelProperty kUalColAll = ualHeaderLook(":/Setting/UserLevel/userlevel_bg_all");
const LabelProperty kUalColHa = ualHeaderLook(":/Setting/UserLevel/rcs_bg_ha");
const LabelProperty kUalColInput = ualHeaderLook(":/Setting/UserLevel/rcs_bg_inputselect");
const LabelProperty kUalColProcessing = ualHeaderLook(":/Setting/UserLevel/rcs_bg_processing");
const LabelProperty kUalColSendTo = ualHeaderLook(":/Setting/UserLevel/rcs_bg_sendto");
const LabelProperty kUalColFader = ualHeaderLook(":/Setting/UserLevel/rcs_bg_fader_on");
const LabelProperty kUalColName = ualHeaderLook(":/Setting/UserLevel/rcs_bg_name");
const LabelProperty kUalColOther = ualHeaderLook(":/Setting/UserLevel/userlevel_bg_other");
const LabelProperty kUalColWithSend = ualHeaderLook(":/Setting/UserLevel/rcs_bg_withsend");
const LabelProperty kUalColFx = ualHeaderLook(":/Setting/UserLevel/rcs_bg_fx");
const LabelProperty kUalColGeq = ualHeaderLook(":/Setting/UserLevel/rcs_bg_geq");
const LabelProperty kUalColGain = ualHeaderLook(":/Setting/UserLevel/rcs_bg_gain_phi");
const LabelProperty kUalColDca = ualHeaderLook(":/Setting/UserLevel/userlevel_bg_DCAAssign");
const LabelProperty kUalColGeneralAll = ualHeaderLook(":/Setting/UserLevel/rcs_bg_all");

// Carries tag 2 where the column heads carry tag 1. The widgets have no names, so the tag is what
// tells the two sorts apart.
#define UAL_ALL SET_W(kZwLabel, nullptr, 2, 156, 0, 52, 50, nullptr, false, false, &kUalColAll, nullptr)
// Column n starts at 209 + 68n, the same step of 68 as the places in kUalChannelRow. The last one
// in use, n = 7, covers 685 to 753, which is the right edge of the channel contents.
#define UAL_COL(n, look) SET_W(kZwLabel, nullptr, 1, 209 + 68 * (n), 0, 68, 50, nullptr, false, false, &look, nullptr)

// The column order has to agree with kUalMasksInput: column 4 is the fader column, and entry 4 of
// the masks is 0x40. Pages 0 and 1 both use this header, and their rows share those masks.
const ZorvanWidgetDescriptor kUalHeaderInput[] = {
    UAL_ALL, UAL_COL(0, kUalColHa), UAL_COL(1, kUalColInput), UAL_COL(2, kUalColProcessing), UAL_COL(3, kUalColSendTo),
    UAL_COL(4, kUalColFader), UAL_COL(5, kUalColName), UAL_COL(6, kUalColOther), SET_END};
const ZorvanWidgetDescriptor kUalHeaderFxRtn[] = {
    UAL_ALL, UAL_COL(0, kUalColWithSend), UAL_COL(1, kUalColFx), UAL_COL(2, kUalColProcessing),
    UAL_COL(3, kUalColSendTo), UAL_COL(4, kUalColFader), UAL_COL(5, kUalColName), UAL_COL(6, kUalColOther), SET_END};
// Has six columns, one fewer than the FX return header, so the same picture sits one place further
// left. The masks in kUalMasksGroup are shifted to match.
const ZorvanWidgetDescriptor kUalHeaderGroup[] = {
    UAL_ALL, UAL_COL(0, kUalColFx), UAL_COL(1, kUalColProcessing), UAL_COL(2, kUalColSendTo), UAL_COL(3, kUalColFader),
    UAL_COL(4, kUalColName), UAL_COL(5, kUalColOther), SET_END};
const ZorvanWidgetDescriptor kUalHeaderDca[] = {UAL_ALL, UAL_COL(0, kUalColFader), UAL_COL(1, kUalColName),
                                                UAL_COL(2, kUalColDca), SET_END};
// Serves five sorts of rows at once, each with its own mask list, so a column added or moved here
// has to be followed in the five lists from kUalMasksMix to kUalMasksMatrix.
const ZorvanWidgetDescriptor kUalHeaderOutput[] = {
    UAL_ALL, UAL_COL(0, kUalColWithSend), UAL_COL(1, kUalColFx), UAL_COL(2, kUalColGeq), UAL_COL(3, kUalColProcessing),
    UAL_COL(4, kUalColFader), UAL_COL(5, kUalColGain), UAL_COL(6, kUalColName), UAL_COL(7, kUalColOther), SET_END};
const ZorvanWidgetDescriptor kUalHeaderGeneral[] = {
    SET_W(kZwLabel, nullptr, 2, 617, 0, 70, 50, nullptr, false, false, &kUalColGeneralAll, nullptr), SET_END};

// ---- User level: rows ---------------------------------------------------------------

const std::int32_t kUalMasksInput[] = {0x2, 0x4, 0x10, 0x20, 0x40, 0x1, 0x100};
// Each list gives one mask per header column, from left to right. The same column keeps its mask
// on other pages even where its position differs: the fader's 0x40 is entry 4 here and entry 0 in
// kUalMasksDca.
const std::int32_t kUalMasksFxRtn[] = {0x4000, 0x8, 0x10, 0x20, 0x40, 0x1, 0x100};
const std::int32_t kUalMasksGroup[] = {0x8, 0x10, 0x20, 0x40, 0x1, 0x100};
const std::int32_t kUalMasksDca[] = {0x40, 0x1, 0x100};
const std::int32_t kUalMasksMix[] = {0x4000, 0x8000, 0x8, 0x10, 0x40, 0x80, 0x1, 0x100};
const std::int32_t kUalMasksStMix[] = {0x4000, 0x8, 0x8000, 0x10, 0x40, 0x80, 0x1, 0x100};
// The value 0x8000 occurs twice, so a mask does not identify a column within a row; the position
// does.
const std::int32_t kUalMasksStereo[] = {0x8000, 0x8000, 0x8, 0x10, 0x40, 0x80, 0x1, 0x100};
// Seven entries against the eight columns of kUalHeaderOutput: the list ends at the name column.
// Code that walks a row has to use the row's own count, not the header's.
const std::int32_t kUalMasksMono[] = {0x4000, 0x8000, 0x8000, 0x10, 0x40, 0x80, 0x1};
const std::int32_t kUalMasksMatrix[] = {0x4000, 0x8000, 0x8000, 0x10, 0x40, 0x80, 0x1, 0x100};

// The count comes from sizeof, so masks must be the array itself. A pointer would compile and give
// a wrong count.
#define UAL_ROW(kind, index, masks, pair) Row{kind, index, masks, static_cast<std::int32_t>(sizeof(masks) / sizeof(masks[0])), pair}

// Holds the channel rows of pages 0 to 5, one array per page in display order. The constructor
// writes each element, and the array sizes are repeated as row counts in userLevelPage(), so the
// two have to be changed together.
struct UalPages {
    Row input[40];
    Row stIn[2];
    Row fxRtn[2];
    Row group[8];
    Row dca[8];
    Row output[20];
    UalPages()
    {
        for (int i = 0; i < 40; ++i) {
            input[i] = UAL_ROW(0, i, kUalMasksInput, 0);
        }
        for (int i = 0; i < 2; ++i) {
            // Rows with the last field set to 1 advance the index by two, so the two rows here get
            // the indices 0 and 2. Rows with 0 there count singly.
            stIn[i] = UAL_ROW(1, 2 * i, kUalMasksInput, 1);
            fxRtn[i] = UAL_ROW(2, 2 * i, kUalMasksFxRtn, 1);
        }
        for (int i = 0; i < 8; ++i) {
            group[i] = UAL_ROW(3, 2 * i, kUalMasksGroup, 1);
            dca[i] = UAL_ROW(9, i, kUalMasksDca, 0);
            output[i] = UAL_ROW(4, i, kUalMasksMix, 0);
        }
        for (int i = 0; i < 6; ++i) {
            // Continues after the eight rows of the loop above: i = 5 fills output[13] with index
            // 10. The index restarts at 0 because it counts within a kind, not within the page.
            output[8 + i] = UAL_ROW(5, 2 * i, kUalMasksStMix, 1);
        }
        output[14] = UAL_ROW(7, 0, kUalMasksStereo, 1);
        output[15] = UAL_ROW(8, 0, kUalMasksMono, 0);
        // Fills 16 to 19, the last of the 20 places, so the array has no room for another row as
        // it stands.
        for (int i = 0; i < 4; ++i) {
            output[16 + i] = UAL_ROW(6, i, kUalMasksMatrix, 0);
        }
    }
};

const UalPages& ualPages()
{
    // Built at the first call and kept until the program ends, so pointers to its rows stay valid.
    // C++ guarantees that the construction happens once even if two threads call at the same time.
    static const UalPages pages;
    return pages;
}

// A general permission has a single mask, but it is kept as an array with a count, in the same
// form as the masks of the channel rows.
const std::int32_t kUalGeneralMask[] = {0x1};
// The address is joined from two string literals at compile time, so tail has to be a literal.
// "SceneList:0/Edit:0" becomes "/Security/UserAccount:0/QZ:0/UserLevel:%0/SceneList:0/Edit:0",
// with the %0 left in for the user of the list to deal with.
#define UAL_GENERAL(category, item, tail)                                                                      \
    UserAccountLevelLooks::GeneralPermission                                                                   \
    {                                                                                                          \
        category, item, "/Security/UserAccount:0/QZ:0/UserLevel:%0/" tail, kUalGeneralMask, 1                   \
    }
// An empty category means that the row belongs to the last category named above it, so moving a
// row can change its group. "Store" and "Recall" occur several times; the address is what tells
// such rows apart.
const UserAccountLevelLooks::GeneralPermission kUalGeneral[] = {
    UAL_GENERAL("Scene A", "Store", "SceneList:0/Edit:0"),
    UAL_GENERAL("", "Recall", "SceneList:0/Recall:0"),
    UAL_GENERAL("Scene B", "Store", "SceneList:1/Edit:0"),
    UAL_GENERAL("", "Recall", "SceneList:1/Recall:0"),
    UAL_GENERAL("Library A", "Store", "Library:0/Edit:0"),
    UAL_GENERAL("", "Recall", "Library:0/Recall:0"),
    UAL_GENERAL("Library B", "Store", "Library:1/Edit:0"),
    UAL_GENERAL("", "Recall", "Library:1/Recall:0"),
    UAL_GENERAL("Setup", "+48V Master", "General:0/48V:0"),
    UAL_GENERAL("", "Bus Setup", "General:0/BusSetup:0"),
    UAL_GENERAL("", "Brightness", "General:0/Brightness:0"),
    UAL_GENERAL("", "Custom Fader Bank", "General:0/CustomFaderBank:0"),
    UAL_GENERAL("", "File Load", "General:0/FileLoad:0"),
    UAL_GENERAL("", "Network", "General:0/Network:0"),
    UAL_GENERAL("", "OMNI OUT Patch", "General:0/OmniOut:0"),
    UAL_GENERAL("", "Preference", "General:0/Preference:0"),
    UAL_GENERAL("", "Recall Safe", "General:0/RecallSafe:0"),
    UAL_GENERAL("", "Slot Setup", "General:0/SlotSetup:0"),
    UAL_GENERAL("", "Time", "General:0/Time:0"),
    UAL_GENERAL("", "User Defined Controls", "General:0/UserDefinedControls:0"),
    UAL_GENERAL("Other", "Automixer Group Bypass", "General:0/AutomixerGroupBypass:0"),
    UAL_GENERAL("", "Monitor Delay", "General:0/MonitorDelay:0"),
    UAL_GENERAL("", "Mute Group Name", "General:0/MuteGroupName:0"),
    UAL_GENERAL("", "Mute Group Master", "General:0/MuteGroupMaster:0"),
    UAL_GENERAL("", "Mute Safe", "General:0/MuteSafe:0"),
    UAL_GENERAL("", "Oscillator", "General:0/Oscillator:0"),
    UAL_GENERAL("", "Stereo Link", "General:0/StereoLink:0"),
};

const FaceProperty kUalCellBase = {HVariant(std::int32_t(0)), 1, "darkGreen"};
// The width is that of the contents base in kUalChannelArea. The row widgets are 48 high and the
// cell 49, which leaves one line of the base uncovered below them.
const ZorvanWidgetDescriptor kUalCellBaseChannel[] = {
    SET_W(kZwBase, "CellBase", 0, 0, 0, 713, 49, nullptr, true, true, &kUalCellBase, nullptr), SET_END};
const ZorvanWidgetDescriptor kUalCellBaseGeneral[] = {
    SET_W(kZwBase, "CellBase", 0, 0, 0, 576, 49, nullptr, true, true, &kUalCellBase, nullptr), SET_END};

const LabelProperty kUalChId = settingLabel("", 0, "#dfdfdf", 0x81);
#define UAL_PLACE(x) SET_W(kZwBase, nullptr, 3, x, 0, 68, 48, nullptr, false, false, &kUalNone, nullptr)
// The name takes 0 to 100 and the tag 2 place 100 to 168. Eight places of 68 follow and end at
// 712, inside the 713 of the cell. Eight is also the length of the longest mask list, so a ninth
// mask would find no place.
const ZorvanWidgetDescriptor kUalChannelRow[] = {
    SET_W(kZwLabel, "ChID", 1, 0, 0, 100, 48, nullptr, false, false, &kUalChId, nullptr),
    SET_W(kZwBase, nullptr, 2, 100, 0, 68, 48, nullptr, false, false, &kUalNone, nullptr),
    UAL_PLACE(168), UAL_PLACE(236), UAL_PLACE(304), UAL_PLACE(372), UAL_PLACE(440), UAL_PLACE(508), UAL_PLACE(576),
    UAL_PLACE(644), SET_END,
};
const LabelProperty kUalGeneralText = settingLabel("", 13, "#dfdfdf", 0x81);
// The columns join as 185 + 319 = 504 and end at 504 + 71 = 575, inside the 576 of the cell. Tags
// 4 and 5 separate the two labels, and tag 3 marks the place as in the channel row.
const ZorvanWidgetDescriptor kUalGeneralRow[] = {
    SET_W(kZwBase, nullptr, 3, 504, 0, 71, 48, nullptr, false, false, &kUalNone, nullptr),
    SET_W(kZwLabel, "LabelCategory", 4, 0, 0, 185, 48, nullptr, false, false, &kUalGeneralText, nullptr),
    SET_W(kZwLabel, "LabelParameterName", 5, 185, 0, 319, 48, nullptr, false, false, &kUalGeneralText, nullptr),
    SET_END,
};

// ---- Firmware update ------------------------------------------------------------------

const FaceProperty kUalFwBase = settingPicture(":/Setting/FwUpdate/bg_dialog_FirmwareUpdate");
const LabelProperty kUalFwMain = settingLabel("Main", 10, "#bebebe", 0x01);
// Used by both updating labels, so it holds just the starting text they have in common.
const LabelProperty kUalFwUpdating = settingLabel("Updating... Done", 10, "#bebebe", 0x01);
const LabelProperty kUalFwMessage = settingLabel("", 12, "#bebebe", 0x01);
const LabelProperty kUalFwQb48k = settingLabel("QB48-K", 10, "#bebebe", 0x01);
const LabelProperty kUalFwWarning = settingLabel("Don't turn off the mixer while updating.", 12, "#bebebe", 0x81);
const FaceProperty kUalFwTitle = settingPicture(":/Setting/FwUpdate/ttl_FirmwareUpdate");
// One look for both progress bars. Neither row has an address, so the progress does not reach the
// bars through a parameter link in this table.
const UIWidgets::SliderStateProperty kUalProgress = {
    1, FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Confirmation/cfm_progressbar_fg"},
    FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Confirmation/cfm_progressbar_bg"}, 0, 0, 0, false, 1.0f,
    UAL_STATE(0, 0, nullptr, 0, nullptr, nullptr), false, "", 0x84, false, 1, 0, false};
const ButtonStateProperty kUalFwUpdate = {
    2, false, "Update", 0x84, 2,
    {UAL_STATE(0, 13, "#dadada", 3, ":/Common/Confirmation/cfm_bt_frame", ":/Common/Confirmation/cfm_bt_frame_handled"),
     UAL_STATE(1, 13, "#181818", 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const ButtonStateProperty kUalFwCancel = {
    2, false, "Cancel", 0x84, 2,
    {UAL_STATE(0, 13, "#dadada", 3, ":/Common/Confirmation/cfm_bt", ":/Common/Confirmation/cfm_bt_handled"),
     UAL_STATE(1, 13, "#181818", 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};

// ButtonUpdate and ProgressBar_Slot share x 216 and width 242, and the bar's 405 to 421 falls
// within the button's 388 to 438. The table hides neither of them.
const ZorvanWidgetDescriptor kUalFirmwareChildren[] = {
    SET_W(kZwLabel, "LabelMain_SubPIC", 0, 218, 150, 99, 24, nullptr, false, false, &kUalFwMain, nullptr),
    SET_W(kZwLabel, "LabelUpdating_SubPIC", 0, 331, 150, 130, 24, nullptr, false, false, &kUalFwUpdating, nullptr),
    SET_W(kZwSlider, "ProgressBar_SubPIC", 0, 216, 183, 242, 16, nullptr, false, false, &kUalProgress, nullptr),
    SET_W(kZwLabel, "LabelMessage_Slot", 0, 218, 234, 377, 111, nullptr, false, false, &kUalFwMessage, nullptr),
    SET_W(kZwButton, "ButtonUpdate", 0, 216, 388, 242, 50, nullptr, true, false, &kUalFwUpdate, nullptr),
    SET_W(kZwLabel, "LabelQB48K_Slot", 0, 218, 371, 99, 24, nullptr, false, false, &kUalFwQb48k, nullptr),
    SET_W(kZwLabel, "LabelUpdating_Slot", 0, 331, 371, 130, 24, nullptr, false, false, &kUalFwUpdating, nullptr),
    SET_W(kZwSlider, "ProgressBar_Slot", 0, 216, 405, 242, 16, nullptr, false, false, &kUalProgress, nullptr),
    SET_W(kZwButton, "ButtonCancel", 0, 475, 388, 108, 50, nullptr, true, false, &kUalFwCancel, nullptr),
    SET_W(kZwLabel, "LabelMessage_Slot", 0, 218, 77, 369, 35, nullptr, false, false, &kUalFwWarning, nullptr),
    SET_W(kZwBase, "BaseViewTitle", 0, 189, 20, 422, 49, nullptr, false, false, &kUalFwTitle, nullptr),
    SET_END,
};
// The one nested table here. Its base starts at 0, 0, so the children's positions read the same
// whether taken from the base or from the screen.
const ZorvanWidgetDescriptor kUalFirmware[] = {
    SET_W(kZwBase, "Base", 0, 0, 0, 800, 480, nullptr, false, false, &kUalFwBase, kUalFirmwareChildren), SET_END};

}  // namespace

const ZorvanWidgetDescriptor* UserAccountLevelLooks::userAccountTable() { return kUalUserAccount; }
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userAccountButtonTable() { return kUalAccountButton; }
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userAccountListCellTable() { return kUalAccountCell; }
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelTopTable() { return kUalLevelTop; }

// The same flag has to be given to userLevelCellBaseTable(), since the cells are 576 wide for the
// general list and 713 for the channel list.
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelListAreaTable(bool general)
{
    return general ? kUalGeneralArea : kUalChannelArea;
}

// Answers null for a page outside the known ones, so the result has to be checked before the table
// is walked. kGeneralPage has to equal the 6 of kUalTabGeneral for that tab to get its header.
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelHeaderTable(int page)
{
    switch (page) {
    case 0:
    case 1: return kUalHeaderInput;
    case 2: return kUalHeaderFxRtn;
    case 3: return kUalHeaderGroup;
    case 4: return kUalHeaderDca;
    case 5: return kUalHeaderOutput;
    case kGeneralPage: return kUalHeaderGeneral;
    default: return nullptr;
    }
}

// Picks the array for the page and reports its length through rowCount, which may be null. The
// rows have no end mark, so the count is the only limit for a loop.
const UserAccountLevelLooks::ChannelRow* UserAccountLevelLooks::userLevelPage(int page, int* rowCount)
{
    const UalPages& p = ualPages();
    const Row* rows = nullptr;
    int n = 0;
    switch (page) {
    case 0: rows = p.input; n = 40; break;
    case 1: rows = p.stIn; n = 2; break;
    case 2: rows = p.fxRtn; n = 2; break;
    case 3: rows = p.group; n = 8; break;
    case 4: rows = p.dca; n = 8; break;
    case 5: rows = p.output; n = 20; break;
    // The general page ends up here as well, with null and a count of 0; its rows come from
    // generalPermissions().
    default: break;
    }
    if (rowCount != nullptr) {
        *rowCount = n;
    }
    return rows;
}

// The count is taken from the array, at present 27, so an entry added to kUalGeneral is included
// without a change here. A caller may pass null, but then has no way to see the end of the list.
const UserAccountLevelLooks::GeneralPermission* UserAccountLevelLooks::generalPermissions(int* count)
{
    if (count != nullptr) {
        *count = static_cast<int>(sizeof(kUalGeneral) / sizeof(kUalGeneral[0]));
    }
    return kUalGeneral;
}

const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelCellBaseTable(bool general)
{
    return general ? kUalCellBaseGeneral : kUalCellBaseChannel;
}
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelChannelRowTable() { return kUalChannelRow; }
const ZorvanWidgetDescriptor* UserAccountLevelLooks::userLevelGeneralRowTable() { return kUalGeneralRow; }
const ZorvanWidgetDescriptor* UserAccountLevelLooks::firmwareUpdateTable() { return kUalFirmware; }

}  // namespace ZORVAN
