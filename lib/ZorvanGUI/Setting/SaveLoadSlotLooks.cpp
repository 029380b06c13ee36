/*
 * Describes the save/load screen, the slot information panel and the slot set-up screen as
 * constant widget tables, together with the channels each rack carries. Looks are defined first
 * and the tables then store their addresses, so one look can serve several widgets and a change to
 * it shows in all of them. Some entries also point to a table of children, whose positions are
 * counted from that parent. The accessors at the end hand out the tables without a length: widget
 * tables stop at their end entry, while the rack lists are bounded by a constant.
 */
#include "SaveLoadSlotLooks.h"
#include "SettingLookBuilders.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

// The icon is written into two neighbouring fields, so a button keeps the same icon in both, while
// the background can differ between bg and bgHandled. The cast makes every state value a 32-bit
// integer.
#define SLS_STATE(value, font, colour, icon, type, bg, bgHandled)                                              \
    StateProperty { HVariant(std::int32_t(value)), font, colour, icon, icon, type, bg, bgHandled }
// Fills the second state slot of buttons whose state count is 1. Its value is 0 like that of the
// first state, so raising the count to 2 needs a real state in its place.
#define SLS_NO_STATE SLS_STATE(0, 0, nullptr, nullptr, 0, nullptr, nullptr)

// Builds the common two-state button: value 0 takes the off pictures with light text, value 1 the
// on pictures with dark text. Buttons that differ in pictures, colours or state type are written
// out in full below.
ButtonStateProperty slsSwitch(std::uint32_t type, bool linked, const char* text, const char* icon)
{
    return {type, linked, text, 0x84, 2,
            {SLS_STATE(0, 13, "#dadada", icon, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"),
             SLS_STATE(1, 13, "#181818", icon, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
            0};
}
// The linked flag follows from the type: type 0 gives true and any other type false. The column
// headings pass 2 and are not linked, while the file cell's icon and timestamp pass 0 and are.
ButtonStateProperty slsTextOnly(const char* text, std::int32_t font, const char* colour, std::int32_t alignment,
                                std::uint32_t type)
{
    return {type, type == 0, text, alignment, 1, {SLS_STATE(0, font, colour, nullptr, 0, nullptr, nullptr), SLS_NO_STATE},
            0};
}

// Shared by the file list and the KLM list; their differing lengths, 184 and 204, come from the
// tables. The knob names no picture.
const ScrollBarProperty kSlsScrollBar = {nullptr, 2, FaceProperty{HVariant(std::int32_t(0)), 1, nullptr},
                                         FaceProperty{HVariant(std::int32_t(0)), 1, nullptr}, -1, 0, true, 1.0f,
                                         SLS_STATE(0, 0, "white", nullptr, 2, nullptr, nullptr), 0};

// ---- Save/load --------------------------------------------------------------

const FaceProperty kSlsTextFrame = settingNinePatch(":/Setting/SaveLoad/svld_text_frame");
// One state with its own pictures and no text, so neither helper above fits.
const ButtonStateProperty kSlsUpDir = {
    2, false, "", 0x84, 1,
    {SLS_STATE(0, 0, "white", nullptr, 2, ":/Setting/SaveLoad/svld_bt_updir", ":/Setting/SaveLoad/svld_bt_updir_handled"),
     SLS_NO_STATE},
    0};
// Starts with an empty text, as do the volume and capacity labels; those three entries have names
// in the table, while the fixed "Free:" label has none.
const LabelProperty kSlsCurrentDir = settingLabel("", 12, "#FFFFFF", 0x81);
const FaceProperty kSlsHdd = settingPicture(":/Setting/SaveLoad/svid_icon_hdd");
const LabelProperty kSlsVolume = settingLabel("", 12, "#FFFFFF", 0x81);
const LabelProperty kSlsFree = settingLabel("Free:", 12, "#BEBEBE", 0x84);
const LabelProperty kSlsCapacity = settingLabel("", 10, "#FFFFFF", 0x81);
// The type column has no title, but it stays a button like the other three headings.
const ButtonStateProperty kSlsHeaderType = slsTextOnly("", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderName = slsTextOnly("File Name", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderComment = slsTextOnly("Comment", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderDate = slsTextOnly("Date", 0, "white", 0x84, 2);
const FaceProperty kSlsFilesList = {HVariant(std::int32_t(0)), 1, "lightgray"};
const ButtonStateProperty kSlsSaveAs = slsSwitch(2, false, "Save As", nullptr);
const ButtonStateProperty kSlsSave = slsSwitch(2, false, "Save", nullptr);
const ButtonStateProperty kSlsLoad = slsSwitch(2, false, "Load", nullptr);
// The only one of the four command buttons with an icon; its text and state pictures come from
// slsSwitch like the rest.
const ButtonStateProperty kSlsEdit = slsSwitch(2, false, "Edit", ":/Common/Icon/icon_edit");
const FaceProperty kSlsShadeTop = settingPicture(":/Setting/SaveLoad/svld_title_shade_top");
const FaceProperty kSlsShadeBottom = settingPicture(":/Setting/SaveLoad/svld_title_shade_btm");

// Headings are separated by one pixel: 41 + 48 = 89, so the next starts at 90. The list ends at 41
// + 710 = 751, where the scroll bar starts, and the bar ends at 776 together with the date
// heading. Widening a column means shifting everything to its right. The two shades stand last and
// overlap the headings and the foot of the list.
const ZorvanWidgetDescriptor kSlsSaveLoad[] = {
    SET_W(kZwBase, nullptr, 0, 50, 84, 475, 36, nullptr, false, false, &kSlsTextFrame, nullptr),
    SET_W(kZwButton, "ButtonUpDir", 1, 52, 86, 54, 34, nullptr, true, false, &kSlsUpDir, nullptr),
    SET_W(kZwLabel, "LabelCurrentDir", 2, 117, 86, 397, 33, nullptr, true, false, &kSlsCurrentDir, nullptr),
    SET_W(kZwBase, nullptr, 0, 560, 79, 24, 24, nullptr, true, false, &kSlsHdd, nullptr),
    SET_W(kZwLabel, "LabelVolumeLabel", 4, 591, 79, 176, 24, nullptr, true, false, &kSlsVolume, nullptr),
    SET_W(kZwLabel, nullptr, 0, 542, 105, 44, 16, nullptr, true, false, &kSlsFree, nullptr),
    SET_W(kZwLabel, "LabelCapacity", 3, 591, 105, 176, 16, nullptr, false, false, &kSlsCapacity, nullptr),
    SET_W(kZwButton, "ButtonHeaderType", 5, 41, 135, 48, 38, nullptr, true, false, &kSlsHeaderType, nullptr),
    SET_W(kZwButton, "ButtonHeaderName", 6, 90, 135, 226, 38, nullptr, true, false, &kSlsHeaderName, nullptr),
    SET_W(kZwButton, "ButtonHeaderComment", 7, 317, 135, 321, 38, nullptr, true, false, &kSlsHeaderComment, nullptr),
    SET_W(kZwButton, "ButtonHeaderTimestamp", 8, 639, 135, 137, 38, nullptr, true, false, &kSlsHeaderDate, nullptr),
    SET_W(kZwBase, "BaseFilesList", 14, 41, 174, 710, 184, nullptr, true, false, &kSlsFilesList, nullptr),
    SET_W(kZwScrollBar, "ScrollBarVertical", 15, 751, 174, 25, 184, nullptr, true, false, &kSlsScrollBar, nullptr),
    SET_W(kZwButton, "ButtonSaveAs", 10, 60, 371, 146, 42, nullptr, true, false, &kSlsSaveAs, nullptr),
    SET_W(kZwButton, "ButtonSave", 11, 238, 371, 146, 42, nullptr, true, false, &kSlsSave, nullptr),
    SET_W(kZwButton, "ButtonLoad", 12, 416, 371, 146, 42, nullptr, true, false, &kSlsLoad, nullptr),
    SET_W(kZwButton, "ButtonEdit", 13, 657, 371, 114, 42, nullptr, true, false, &kSlsEdit, nullptr),
    SET_W(kZwBase, "ShadeTop", 0, 0, 135, 800, 10, nullptr, false, false, &kSlsShadeTop, nullptr),
    SET_W(kZwBase, "ShadeBottom", 0, 0, 337, 800, 23, nullptr, false, false, &kSlsShadeBottom, nullptr),
    SET_END,
};

// The empty text and missing pictures mean this look draws nothing of its own; it gives the cell a
// place for an icon.
const ButtonStateProperty kSlsCellIcon = slsTextOnly("", 0, "white", 0x84, 0);
// One look for both the name and the comment of a file, so a change of font or colour affects the
// two together.
const LabelProperty kSlsCellText = settingLabel("", 12, "#808080", 0x81);
const ButtonStateProperty kSlsCellTimestamp = slsTextOnly("", 12, "#808080", 0x81, 0);

// Positions count from the cell. With the list at x 41, the name at 61 falls on 102 and the
// comment at 288 on 329, each 12 pixels inside its heading, while the timestamp at 598 falls
// exactly on its heading at 639. The cell content ends at 598 + 112 = 710, the width of the list.
const ZorvanWidgetDescriptor kSlsFileCell[] = {
    SET_W(kZwButton, "Icon", 0, 0, 1, 48, 46, nullptr, false, false, &kSlsCellIcon, nullptr),
    SET_W(kZwConsoleLabel, "Name", 0, 61, 1, 202, 46, nullptr, false, false, &kSlsCellText, nullptr),
    SET_W(kZwConsoleLabel, "Comment", 0, 288, 1, 297, 46, nullptr, false, false, &kSlsCellText, nullptr),
    SET_W(kZwButton, "Timestamp", 0, 598, 1, 112, 46, nullptr, false, false, &kSlsCellTimestamp, nullptr),
    SET_END,
};

// ---- Slot information -------------------------------------------------------------

const FaceProperty kSlsDanteBack = settingPicture(":/Setting/Slot/dante_dm_back");
// Written out because the off state uses the confirmation pictures, while slsSwitch would give it
// the common button ones. The on state is the common one.
const ButtonStateProperty kSlsClose = {
    2, false, "Close", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Common/Confirmation/cfm_bt", ":/Common/Confirmation/cfm_bt_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const LabelProperty kSlsDomain = settingLabel("Dante Domain Manager", 12, "#bebebe", 0x81);
const LabelProperty kSlsDeviceLock = settingLabel("Device Lock", 12, "#bebebe", 0x81);
const LabelProperty kSlsState = settingLabel("STATE", 12, "#bebebe", 0x81);
// The value labels carry a text from the start, so until another is set the panel reads
// "Disconnected", "Unlocked", "Read Only", "Guest" and "Disable". None of these is read from the
// console here.
const LabelProperty kSlsStateValue = settingLabel("Disconnected", 13, "#fafafa", 0x81);
const LabelProperty kSlsLockValue = settingLabel("Unlocked", 13, "#fafafa", 0x81);
const LabelProperty kSlsLocal = settingLabel("LOCAL", 12, "#bebebe", 0x81);
const LabelProperty kSlsLocalValue = settingLabel("Read Only", 13, "#fafafa", 0x81);
const LabelProperty kSlsRemote = settingLabel("REMOTE", 12, "#bebebe", 0x81);
// The one value with a red text colour. The colour belongs to the look and not to the word, so
// another text in this label stays red unless the colour is changed too.
const LabelProperty kSlsRemoteValue = settingLabel("Guest", 13, "#ce1c00", 0x81);
const LabelProperty kSlsAes67 = settingLabel("AES67 Mode", 12, "#bebebe", 0x81);
const LabelProperty kSlsAes67Value = settingLabel("Disable", 13, "#bebebe", 0x81);

// Positions count from the 528 by 396 panel. The close button is centred, as 204 + 120 / 2 = 264
// is half of 528. The state, local and remote lines stand 33 apart, which is also their height, so
// they touch without overlapping.
const ZorvanWidgetDescriptor kSlsInformationChildren[] = {
    SET_W(kZwButton, "ButtonClose", 0, 204, 321, 120, 50, nullptr, true, false, &kSlsClose, nullptr),
    SET_W(kZwLabel, nullptr, 0, 38, 63, 204, 33, nullptr, false, false, &kSlsDomain, nullptr),
    SET_W(kZwLabel, nullptr, 0, 278, 63, 150, 33, nullptr, false, false, &kSlsDeviceLock, nullptr),
    SET_W(kZwLabel, "LabelState", 0, 47, 109, 75, 33, nullptr, false, false, &kSlsState, nullptr),
    SET_W(kZwLabel, "LabelStateValue", 0, 128, 109, 120, 33, nullptr, false, false, &kSlsStateValue, nullptr),
    SET_W(kZwLabel, "DeviceLockValue", 0, 287, 109, 202, 33, nullptr, false, false, &kSlsLockValue, nullptr),
    SET_W(kZwLabel, "LabelLocal", 0, 47, 142, 75, 33, nullptr, false, false, &kSlsLocal, nullptr),
    SET_W(kZwLabel, "LabelLocalValue", 0, 128, 142, 120, 33, nullptr, false, false, &kSlsLocalValue, nullptr),
    SET_W(kZwLabel, "LabelRemote", 0, 47, 175, 75, 33, nullptr, false, false, &kSlsRemote, nullptr),
    SET_W(kZwLabel, "LabelRemoteValue", 0, 128, 175, 120, 33, nullptr, false, false, &kSlsRemoteValue, nullptr),
    SET_W(kZwLabel, nullptr, 0, 38, 225, 204, 33, nullptr, false, false, &kSlsAes67, nullptr),
    SET_W(kZwLabel, "LabelAES67ModeValue", 0, 47, 270, 202, 33, nullptr, false, false, &kSlsAes67Value, nullptr),
    SET_END,
};

// One panel holding all the others through its child table, so moving or resizing the information
// panel needs a change only in this entry.
const ZorvanWidgetDescriptor kSlsInformation[] = {
    SET_W(kZwBase, "Base", 0, 0, 0, 528, 396, nullptr, false, false, &kSlsDanteBack, kSlsInformationChildren),
    SET_END,
};

// ---- Slot set-up ------------------------------------------------------------------

const FaceProperty kSlsNone = {HVariant(std::int32_t(0)), 0, nullptr};
// The face kSlsNone above has background kind 0 and no picture; it serves as a bare place for
// other widgets, such as the two LED places and the info pane.
const FaceProperty kSlsLedBackground = settingPicture(":/Setting/Slot/slot_system_sync_title_on");
// Background kind 2 is chosen but no picture is named yet, so the two labels with this look have
// nothing to draw behind their text until one is supplied. It is written out because the
// settingLabel calls here take no background.
const LabelProperty kSlsPexState = {false, 1, "white", 0x84, "", HVariant(std::int32_t(0)), 2, nullptr};
const FaceProperty kSlsLogo = settingPicture(":/Setting/Slot/slot_logo_on");
const LabelProperty kSlsVersionCaption = settingLabel("Version", 1, "#b4b4b4", 0x81);
// Written out for its red background, which the settingLabel calls here have no argument for. The
// other version labels use kSlsVersion and have no such background.
const LabelProperty kSlsPexFirm = {false, 1, "#b4b4b4", 0x82, "", HVariant(std::int32_t(0)), 1, "red"};
const LabelProperty kSlsDante = settingLabel("Dante", 1, "#b4b4b4", 0x81);
const LabelProperty kSlsVersion = settingLabel("", 1, "#b4b4b4", 0x82);
// A single state whose second background is the on_handled picture, not an off_handled one as in
// the common buttons.
const ButtonStateProperty kSlsIdentify = {
    4, false, "  Identify", 0x84, 1,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_identify_off", ":/Setting/Slot/slot_identify_on_handled"),
     SLS_NO_STATE},
    0};

// Positions count from the info pane. The two LED places are 26 by 6, which is exactly what
// kSlsLed needs: its right LED starts at 20 and is 6 wide. The firmware, software and other
// version lines reach the same right edge, for example 64 + 71 = 135 and 57 + 78 = 135.
const ZorvanWidgetDescriptor kSlsInfoPane[] = {
    SET_W(kZwBase, "BaseLedBackground", 0, 28, 13, 96, 32, nullptr, false, false, &kSlsLedBackground, nullptr),
    SET_W(kZwBase, "BaseSysLED", 0, 40, 47, 26, 6, nullptr, false, false, &kSlsNone, nullptr),
    SET_W(kZwBase, "BaseSyncLED", 0, 81, 47, 26, 6, nullptr, false, false, &kSlsNone, nullptr),
    SET_W(kZwLabel, "PexQuickConfig", 0, 28, 61, 96, 17, nullptr, false, false, &kSlsPexState, nullptr),
    SET_W(kZwLabel, "Pex48VMaster", 0, 28, 81, 96, 17, nullptr, false, false, &kSlsPexState, nullptr),
    SET_W(kZwBase, "BasePexLogo", 0, 28, 115, 96, 17, nullptr, false, false, &kSlsLogo, nullptr),
    // One pixel left of and wider than the console's 25 and 39, so that
    // "Version" fits in our font; it still ends where the version begins.
    SET_W(kZwLabel, nullptr, 0, 24, 135, 40, 12, nullptr, false, false, &kSlsVersionCaption, nullptr),
    SET_W(kZwLabel, "VerPexFirm", 0, 64, 135, 71, 12, nullptr, false, false, &kSlsPexFirm, nullptr),
    SET_W(kZwLabel, "VerPexFirm", 0, 25, 149, 32, 12, nullptr, false, false, &kSlsDante, nullptr),
    SET_W(kZwLabel, "VerBK2Soft", 0, 57, 149, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SET_W(kZwLabel, "VerBk2Firm", 0, 57, 161, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SET_W(kZwLabel, "VerBk2Halvex", 0, 57, 173, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SET_W(kZwButton, "ButtonIdentify", 0, 26, 194, 100, 42, nullptr, true, false, &kSlsIdentify, nullptr),
    SET_END,
};

// These headings use background kind 1 with two plain colours in the place of pictures, so
// slsTextOnly, which passes no background, cannot build them.
const ButtonStateProperty kSlsHeaderDevice = {
    2, false, "Device", 0x84, 1,
    {SLS_STATE(0, 0, "red", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
const ButtonStateProperty kSlsHeaderPatch = {
    2, false, "Output", 0x84, 1,
    {SLS_STATE(0, 0, "#9CA815", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
// The spaces after the word are part of the text and take up width in the heading, so trimming
// them would shift the word.
const ButtonStateProperty kSlsHeaderMute = {
    2, false, "Mute     ", 0x84, 1,
    {SLS_STATE(0, 0, "#9CA815", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
const FaceProperty kSlsKlmList = {HVariant(std::int32_t(0)), 1, "lightgray"};
// A two-state button that is not linked and has no address in its table entry, so nothing in this
// data ties its state to a console parameter.
const ButtonStateProperty kSlsVersionButton = {
    0, false, "", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_klm_list_version_off",
               ":/Setting/Slot/slot_klm_list_version_off_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 3, ":/Setting/Slot/slot_klm_list_version_on",
               ":/Setting/Slot/slot_klm_list_version_on_handled")},
    0};

// The headings end at 614 + 112 = 726, the width of the list, and the scroll bar fills the rest up
// to 748. The heights 39 + 204 = 243 also match BaseListArea, the parent, so a change in one calls
// for the other. The version button lies over the device heading and therefore comes after it.
const ZorvanWidgetDescriptor kSlsKlmListArea[] = {
    SET_W(kZwButton, "ButtonHeaderDevice", 0, 0, 0, 454, 39, nullptr, true, false, &kSlsHeaderDevice, nullptr),
    SET_W(kZwButton, "ButtonHeaderPatch", 1, 455, 0, 158, 39, nullptr, true, false, &kSlsHeaderPatch, nullptr),
    SET_W(kZwButton, "ButtonHeaderMute", 2, 614, 0, 112, 39, nullptr, false, false, &kSlsHeaderMute, nullptr),
    SET_W(kZwBase, "BaseKLMList", 0, 0, 39, 726, 204, nullptr, true, false, &kSlsKlmList, nullptr),
    SET_W(kZwScrollBar, "ScrollBarVertical", 0, 726, 39, 22, 204, nullptr, true, false, &kSlsScrollBar, nullptr),
    SET_W(kZwButton, "ButtonVersion", 3, 275, -3, 70, 38, nullptr, true, false, &kSlsVersionButton, nullptr),
    SET_END,
};

const FaceProperty kSlsSlotBg = settingPicture(":/Setting/Slot/slot_bg");
const FaceProperty kSlsInputBg = settingPicture(":/Setting/Slot/slot_bg_input_u1");
const FaceProperty kSlsOutputBg = settingPicture(":/Setting/Slot/slot_bg_output_u1");
const FaceProperty kSlsQuickConfigBg = settingPicture(":/Setting/Slot/slot_bg_quickconfig");
// Linked, and its table entry names the parameter "/Setup/QuickConfig:0/On:0"; values 0 and 1 pick
// the off and on pictures.
const ButtonStateProperty kSlsQuickConfig = slsSwitch(0, true, "Quick Config", nullptr);
const LabelProperty kSlsWithOutput = settingLabel("with OUTPUT", 12, "#b4b4b4", 0x81);
// The check box has no text of its own; the words "with OUTPUT" are a separate label, which the
// button's rectangle mostly covers.
const ButtonStateProperty kSlsWithOutputBox = {
    0, true, "", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 2, ":/Common/Button/bt_checkbox_off", ":/Common/Button/bt_checkbox_off_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 2, ":/Common/Button/bt_checkbox_on", ":/Common/Button/bt_checkbox_on_handled")},
    0};
// Equal to what slsSwitch would build except for the text colour of the on state, #1c1c1c in place
// of #181818. Replacing it with a call would change that colour.
const ButtonStateProperty kSlsHaControl = {
    0, true, "HA Control", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"),
     SLS_STATE(1, 13, "#1c1c1c", nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const FaceProperty kSlsAes67Tag = settingPicture(":/Setting/Slot/AES67");
const FaceProperty kSlsListArea = {HVariant(std::int32_t(0)), 1, "#242424"};
const ButtonStateProperty kSlsInformationButton = {
    2, false, "", 0x84, 1,
    {SLS_STATE(0, 0, "white", nullptr, 2, ":/Setting/Slot/slot_klm_list_icon_info_on",
               ":/Setting/Slot/slot_klm_list_icon_info_off"),
     SLS_NO_STATE},
    0};

// The input and output areas stack exactly, 117 + 162 = 279 and 279 + 81 = 360, and the info pane
// starts at 34 + 586 = 620. BaseListArea covers the same band from y 117 to 360, so it and the PEX
// panes cannot both be seen in full. The four AES67 marks stand 106 pixels apart.
const ZorvanWidgetDescriptor kSlsSlotSetup[] = {
    SET_W(kZwBase, "BasePEXInputPane", 0, 0, 117, 800, 243, nullptr, false, false, &kSlsSlotBg, nullptr),
    SET_W(kZwBase, "BasePEXInput", 0, 34, 117, 586, 162, nullptr, false, false, &kSlsInputBg, nullptr),
    SET_W(kZwBase, "BasePEXIOutput", 0, 34, 279, 586, 81, nullptr, false, false, &kSlsOutputBg, nullptr),
    SET_W(kZwBase, "BasePEXInfoPane", 0, 620, 117, 150, 243, nullptr, false, false, &kSlsNone, kSlsInfoPane),
    SET_W(kZwBase, "BaseWithOutput", 0, 27, 370, 358, 44, nullptr, false, false, &kSlsQuickConfigBg, nullptr),
    SET_W(kZwButton, "ButtonQuickConfig", 0, 29, 370, 154, 44, "/Setup/QuickConfig:0/On:0", true, false,
          &kSlsQuickConfig, nullptr),
    // 7 px wider than the console's 115, so that "with OUTPUT" fits in our font.
    SET_W(kZwLabel, "LabelWithOutput", 0, 253, 371, 122, 42, nullptr, false, false, &kSlsWithOutput, nullptr),
    SET_W(kZwButton, "ButtonWithOutput", 0, 214, 372, 155, 40, "/Setup/QuickConfigWzOutput:0/On:0", true, false,
          &kSlsWithOutputBox, nullptr),
    SET_W(kZwButton, "ButtonHAControl", 0, 617, 370, 154, 44, "/Setup/HAControl:0/On:0", true, false,
          &kSlsHaControl, nullptr),
    SET_W(kZwBase, "Pex1AES67", 0, 243, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SET_W(kZwBase, "Pex2AES67", 0, 349, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SET_W(kZwBase, "Pex3AES67", 0, 455, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SET_W(kZwBase, "KlmAllAES67", 0, 561, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SET_W(kZwBase, "BaseListArea", 0, 34, 117, 748, 243, nullptr, false, false, &kSlsListArea, kSlsKlmListArea),
    SET_W(kZwButton, "ButtonInformation", 0, 97, 60, 70, 42, nullptr, true, false, &kSlsInformationButton, nullptr),
    SET_END,
};

// Both LEDs start with the off picture, and LeftLED and RightLED are told apart by name, since
// both have tag 0.
const FaceProperty kSlsLedOff = settingPicture(":/Setting/Slot/slot_system_sync_off");
const ZorvanWidgetDescriptor kSlsLed[] = {
    SET_W(kZwBase, "LeftLED", 0, 0, 0, 6, 6, nullptr, false, false, &kSlsLedOff, nullptr),
    SET_W(kZwBase, "RightLED", 0, 20, 0, 6, 6, nullptr, false, false, &kSlsLedOff, nullptr),
    SET_END,
};

const FaceProperty kSlsLimit = settingPicture(":/Setting/Slot/slot_klm_list_limit_off");
const FaceProperty kSlsSignal = settingPicture(":/Setting/Slot/slot_klm_list_signal_off");
// Resembles kSlsIdentify but has its own list pictures and 120 in the last field where that one
// has 0, so the two cannot share one look.
const ButtonStateProperty kSlsCellIdentify = {
    4, false, "  Identify", 0x84, 1,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_klm_list_identify_off",
               ":/Setting/Slot/slot_klm_list_identify_on_handled"),
     SLS_NO_STATE},
    120};
// The cell's widgets end at 346 + 100 = 446, inside the 454 of the device heading, which leaves
// the output and mute columns free. The two lamps stand one above the other, 7 + 17 = 24 and then
// 27.
const ZorvanWidgetDescriptor kSlsKlmCell[] = {
    SET_W(kZwBase, "BaseCellLedLimit", 0, 283, 7, 55, 17, nullptr, false, true, &kSlsLimit, nullptr),
    SET_W(kZwBase, "BaseCellLedSignal", 0, 283, 27, 55, 17, nullptr, false, true, &kSlsSignal, nullptr),
    SET_W(kZwButton, "ButtonCellIdentify", 0, 346, 5, 100, 42, nullptr, true, false, &kSlsCellIdentify, nullptr),
    SET_END,
};

// ---- Rack channel lists (kind, index) -----------------------------------------------

const std::int32_t kSlsRack1In[16][2] = {{3, 0}, {3, 1}, {3, 2},  {3, 3},  {3, 4},  {3, 5},  {3, 6},  {3, 7},
                                         {3, 8}, {3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}, {3, 15}};
// The kind numbers in these arrays are not those of RecallSafeLooks::Kind, which ends at 9, so the
// two must not be mixed.
const std::int32_t kSlsRack1Out[8][2] = {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {13, 0}, {13, 1}};
// Continues where the first rack stops: index 15 is the last there and 16 the first here.
const std::int32_t kSlsRack2In[16][2] = {{3, 16}, {3, 17}, {3, 18}, {3, 19}, {3, 20}, {3, 21}, {3, 22}, {3, 23},
                                         {3, 24}, {3, 25}, {3, 26}, {3, 27}, {3, 28}, {3, 29}, {3, 30}, {3, 31}};
// Takes up kind 9 at index 6, where the first rack leaves off, then goes on with kind 10. The
// closing pair of kind 13 is the same as in the first rack.
const std::int32_t kSlsRack2Out[8][2] = {{9, 6}, {9, 7}, {10, 0}, {10, 1}, {10, 2}, {10, 3}, {13, 0}, {13, 1}};
const std::int32_t kSlsRack3In[8][2] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}};
// Goes on with kind 10 from index 4, after the four used by the second rack.
const std::int32_t kSlsRack3Out[8][2] = {{10, 4}, {10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}};

// Inputs and outputs alternate, rack by rack, so rack r counted from 0 has its inputs at 2 * r and
// its outputs at 2 * r + 1. The last number is the length of the array and is written by hand, so
// it must be changed along with the array. In each record it is eight times the first number: 2
// goes with 16 and 1 with 8.
const SaveLoadSlotLooks::RackChannelList kSlsRackLists[SaveLoadSlotLooks::kRackChannelListCount] = {
    {2, kSlsRack1In, 16}, {1, kSlsRack1Out, 8}, {2, kSlsRack2In, 16},
    {1, kSlsRack2Out, 8}, {1, kSlsRack3In, 8},  {1, kSlsRack3Out, 8},
};

}  // namespace

const ZorvanWidgetDescriptor* SaveLoadSlotLooks::saveLoadTable() { return kSlsSaveLoad; }
const ZorvanWidgetDescriptor* SaveLoadSlotLooks::fileListCellTable() { return kSlsFileCell; }
const ZorvanWidgetDescriptor* SaveLoadSlotLooks::slotInformationTable() { return kSlsInformation; }
const ZorvanWidgetDescriptor* SaveLoadSlotLooks::slotSetupTable() { return kSlsSlotSetup; }
const ZorvanWidgetDescriptor* SaveLoadSlotLooks::ledIndicatorTable() { return kSlsLed; }
const ZorvanWidgetDescriptor* SaveLoadSlotLooks::klmListCellTable() { return kSlsKlmCell; }
// Unlike the widget tables, this array has no end entry; a loop over it has to stop at
// kRackChannelListCount, and within a record at that record's own count.
const SaveLoadSlotLooks::RackChannelList* SaveLoadSlotLooks::rackChannelLists() { return kSlsRackLists; }

}  // namespace ZORVAN
