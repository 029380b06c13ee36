#include "SaveLoadSlotLooks.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

#define SLS_STATE(value, font, colour, icon, type, bg, bgHandled)                                              \
    StateProperty { HVariant(std::int32_t(value)), font, colour, icon, icon, type, bg, bgHandled }
#define SLS_NO_STATE SLS_STATE(0, 0, nullptr, nullptr, 0, nullptr, nullptr)
#define SLS_W(type, name, tag, x, y, w, h, address, clickable, opaque, look, children)                        \
    ZorvanWidgetDescriptor                                                                                     \
    {                                                                                                          \
        type, name, tag, x, y, w, h, address, nullptr, nullptr, clickable, false, opaque, nullptr, nullptr, look, \
            children                                                                                           \
    }
#define SLS_END SLS_W(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, false, nullptr, nullptr)

FaceProperty slsPicture(const char* picture) { return {HVariant(std::int32_t(0)), 2, picture}; }
FaceProperty slsNinePatch(const char* picture) { return {HVariant(std::int32_t(0)), 3, picture}; }
LabelProperty slsLabel(const char* text, std::int32_t font, const char* colour, std::int32_t alignment)
{
    return {false, font, colour, alignment, text, HVariant(std::int32_t(0)), 0, nullptr};
}
ButtonStateProperty slsSwitch(std::uint32_t type, bool linked, const char* text, const char* icon)
{
    return {type, linked, text, 0x84, 2,
            {SLS_STATE(0, 13, "#dadada", icon, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"),
             SLS_STATE(1, 13, "#181818", icon, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
            0};
}
ButtonStateProperty slsTextOnly(const char* text, std::int32_t font, const char* colour, std::int32_t alignment,
                                std::uint32_t type)
{
    return {type, type == 0, text, alignment, 1, {SLS_STATE(0, font, colour, nullptr, 0, nullptr, nullptr), SLS_NO_STATE},
            0};
}

const ScrollBarProperty kSlsScrollBar = {nullptr, 2, FaceProperty{HVariant(std::int32_t(0)), 1, nullptr},
                                         FaceProperty{HVariant(std::int32_t(0)), 1, nullptr}, -1, 0, true, 1.0f,
                                         SLS_STATE(0, 0, "white", nullptr, 2, nullptr, nullptr), 0};

// ---- Save/load --------------------------------------------------------------

const FaceProperty kSlsTextFrame = slsNinePatch(":/Setting/SaveLoad/svld_text_frame");
const ButtonStateProperty kSlsUpDir = {
    2, false, "", 0x84, 1,
    {SLS_STATE(0, 0, "white", nullptr, 2, ":/Setting/SaveLoad/svld_bt_updir", ":/Setting/SaveLoad/svld_bt_updir_handled"),
     SLS_NO_STATE},
    0};
const LabelProperty kSlsCurrentDir = slsLabel("", 12, "#FFFFFF", 0x81);
const FaceProperty kSlsHdd = slsPicture(":/Setting/SaveLoad/svid_icon_hdd");
const LabelProperty kSlsVolume = slsLabel("", 12, "#FFFFFF", 0x81);
const LabelProperty kSlsFree = slsLabel("Free:", 12, "#BEBEBE", 0x84);
const LabelProperty kSlsCapacity = slsLabel("", 10, "#FFFFFF", 0x81);
const ButtonStateProperty kSlsHeaderType = slsTextOnly("", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderName = slsTextOnly("File Name", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderComment = slsTextOnly("Comment", 0, "white", 0x84, 2);
const ButtonStateProperty kSlsHeaderDate = slsTextOnly("Date", 0, "white", 0x84, 2);
const FaceProperty kSlsFilesList = {HVariant(std::int32_t(0)), 1, "lightgray"};
const ButtonStateProperty kSlsSaveAs = slsSwitch(2, false, "Save As", nullptr);
const ButtonStateProperty kSlsSave = slsSwitch(2, false, "Save", nullptr);
const ButtonStateProperty kSlsLoad = slsSwitch(2, false, "Load", nullptr);
const ButtonStateProperty kSlsEdit = slsSwitch(2, false, "Edit", ":/Common/Icon/icon_edit");
const FaceProperty kSlsShadeTop = slsPicture(":/Setting/SaveLoad/svld_title_shade_top");
const FaceProperty kSlsShadeBottom = slsPicture(":/Setting/SaveLoad/svld_title_shade_btm");

const ZorvanWidgetDescriptor kSlsSaveLoad[] = {
    SLS_W(kZwBase, nullptr, 0, 50, 84, 475, 36, nullptr, false, false, &kSlsTextFrame, nullptr),
    SLS_W(kZwButton, "ButtonUpDir", 1, 52, 86, 54, 34, nullptr, true, false, &kSlsUpDir, nullptr),
    SLS_W(kZwLabel, "LabelCurrentDir", 2, 117, 86, 397, 33, nullptr, true, false, &kSlsCurrentDir, nullptr),
    SLS_W(kZwBase, nullptr, 0, 560, 79, 24, 24, nullptr, true, false, &kSlsHdd, nullptr),
    SLS_W(kZwLabel, "LabelVolumeLabel", 4, 591, 79, 176, 24, nullptr, true, false, &kSlsVolume, nullptr),
    SLS_W(kZwLabel, nullptr, 0, 542, 105, 44, 16, nullptr, true, false, &kSlsFree, nullptr),
    SLS_W(kZwLabel, "LabelCapacity", 3, 591, 105, 176, 16, nullptr, false, false, &kSlsCapacity, nullptr),
    SLS_W(kZwButton, "ButtonHeaderType", 5, 41, 135, 48, 38, nullptr, true, false, &kSlsHeaderType, nullptr),
    SLS_W(kZwButton, "ButtonHeaderName", 6, 90, 135, 226, 38, nullptr, true, false, &kSlsHeaderName, nullptr),
    SLS_W(kZwButton, "ButtonHeaderComment", 7, 317, 135, 321, 38, nullptr, true, false, &kSlsHeaderComment, nullptr),
    SLS_W(kZwButton, "ButtonHeaderTimestamp", 8, 639, 135, 137, 38, nullptr, true, false, &kSlsHeaderDate, nullptr),
    SLS_W(kZwBase, "BaseFilesList", 14, 41, 174, 710, 184, nullptr, true, false, &kSlsFilesList, nullptr),
    SLS_W(kZwScrollBar, "ScrollBarVertical", 15, 751, 174, 25, 184, nullptr, true, false, &kSlsScrollBar, nullptr),
    SLS_W(kZwButton, "ButtonSaveAs", 10, 60, 371, 146, 42, nullptr, true, false, &kSlsSaveAs, nullptr),
    SLS_W(kZwButton, "ButtonSave", 11, 238, 371, 146, 42, nullptr, true, false, &kSlsSave, nullptr),
    SLS_W(kZwButton, "ButtonLoad", 12, 416, 371, 146, 42, nullptr, true, false, &kSlsLoad, nullptr),
    SLS_W(kZwButton, "ButtonEdit", 13, 657, 371, 114, 42, nullptr, true, false, &kSlsEdit, nullptr),
    SLS_W(kZwBase, "ShadeTop", 0, 0, 135, 800, 10, nullptr, false, false, &kSlsShadeTop, nullptr),
    SLS_W(kZwBase, "ShadeBottom", 0, 0, 337, 800, 23, nullptr, false, false, &kSlsShadeBottom, nullptr),
    SLS_END,
};

const ButtonStateProperty kSlsCellIcon = slsTextOnly("", 0, "white", 0x84, 0);
const LabelProperty kSlsCellText = slsLabel("", 12, "#808080", 0x81);
const ButtonStateProperty kSlsCellTimestamp = slsTextOnly("", 12, "#808080", 0x81, 0);

const ZorvanWidgetDescriptor kSlsFileCell[] = {
    SLS_W(kZwButton, "Icon", 0, 0, 1, 48, 46, nullptr, false, false, &kSlsCellIcon, nullptr),
    SLS_W(kZwConsoleLabel, "Name", 0, 61, 1, 202, 46, nullptr, false, false, &kSlsCellText, nullptr),
    SLS_W(kZwConsoleLabel, "Comment", 0, 288, 1, 297, 46, nullptr, false, false, &kSlsCellText, nullptr),
    SLS_W(kZwButton, "Timestamp", 0, 598, 1, 112, 46, nullptr, false, false, &kSlsCellTimestamp, nullptr),
    SLS_END,
};

// ---- Slot information -------------------------------------------------------------

const FaceProperty kSlsDanteBack = slsPicture(":/Setting/Slot/dante_dm_back");
const ButtonStateProperty kSlsClose = {
    2, false, "Close", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Common/Confirmation/cfm_bt", ":/Common/Confirmation/cfm_bt_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const LabelProperty kSlsDomain = slsLabel("Dante Domain Manager", 12, "#bebebe", 0x81);
const LabelProperty kSlsDeviceLock = slsLabel("Device Lock", 12, "#bebebe", 0x81);
const LabelProperty kSlsState = slsLabel("STATE", 12, "#bebebe", 0x81);
const LabelProperty kSlsStateValue = slsLabel("Disconnected", 13, "#fafafa", 0x81);
const LabelProperty kSlsLockValue = slsLabel("Unlocked", 13, "#fafafa", 0x81);
const LabelProperty kSlsLocal = slsLabel("LOCAL", 12, "#bebebe", 0x81);
const LabelProperty kSlsLocalValue = slsLabel("Read Only", 13, "#fafafa", 0x81);
const LabelProperty kSlsRemote = slsLabel("REMOTE", 12, "#bebebe", 0x81);
const LabelProperty kSlsRemoteValue = slsLabel("Guest", 13, "#ce1c00", 0x81);
const LabelProperty kSlsAes67 = slsLabel("AES67 Mode", 12, "#bebebe", 0x81);
const LabelProperty kSlsAes67Value = slsLabel("Disable", 13, "#bebebe", 0x81);

const ZorvanWidgetDescriptor kSlsInformationChildren[] = {
    SLS_W(kZwButton, "ButtonClose", 0, 204, 321, 120, 50, nullptr, true, false, &kSlsClose, nullptr),
    SLS_W(kZwLabel, nullptr, 0, 38, 63, 204, 33, nullptr, false, false, &kSlsDomain, nullptr),
    SLS_W(kZwLabel, nullptr, 0, 278, 63, 150, 33, nullptr, false, false, &kSlsDeviceLock, nullptr),
    SLS_W(kZwLabel, "LabelState", 0, 47, 109, 75, 33, nullptr, false, false, &kSlsState, nullptr),
    SLS_W(kZwLabel, "LabelStateValue", 0, 128, 109, 120, 33, nullptr, false, false, &kSlsStateValue, nullptr),
    SLS_W(kZwLabel, "DeviceLockValue", 0, 287, 109, 202, 33, nullptr, false, false, &kSlsLockValue, nullptr),
    SLS_W(kZwLabel, "LabelLocal", 0, 47, 142, 75, 33, nullptr, false, false, &kSlsLocal, nullptr),
    SLS_W(kZwLabel, "LabelLocalValue", 0, 128, 142, 120, 33, nullptr, false, false, &kSlsLocalValue, nullptr),
    SLS_W(kZwLabel, "LabelRemote", 0, 47, 175, 75, 33, nullptr, false, false, &kSlsRemote, nullptr),
    SLS_W(kZwLabel, "LabelRemoteValue", 0, 128, 175, 120, 33, nullptr, false, false, &kSlsRemoteValue, nullptr),
    SLS_W(kZwLabel, nullptr, 0, 38, 225, 204, 33, nullptr, false, false, &kSlsAes67, nullptr),
    SLS_W(kZwLabel, "LabelAES67ModeValue", 0, 47, 270, 202, 33, nullptr, false, false, &kSlsAes67Value, nullptr),
    SLS_END,
};

const ZorvanWidgetDescriptor kSlsInformation[] = {
    SLS_W(kZwBase, "Base", 0, 0, 0, 528, 396, nullptr, false, false, &kSlsDanteBack, kSlsInformationChildren),
    SLS_END,
};

// ---- Slot set-up ------------------------------------------------------------------

const FaceProperty kSlsNone = {HVariant(std::int32_t(0)), 0, nullptr};
const FaceProperty kSlsLedBackground = slsPicture(":/Setting/Slot/slot_system_sync_title_on");
const LabelProperty kSlsPexState = {false, 1, "white", 0x84, "", HVariant(std::int32_t(0)), 2, nullptr};
const FaceProperty kSlsLogo = slsPicture(":/Setting/Slot/slot_logo_on");
const LabelProperty kSlsVersionCaption = slsLabel("Version", 1, "#b4b4b4", 0x81);
const LabelProperty kSlsPexFirm = {false, 1, "#b4b4b4", 0x82, "", HVariant(std::int32_t(0)), 1, "red"};
const LabelProperty kSlsDante = slsLabel("Dante", 1, "#b4b4b4", 0x81);
const LabelProperty kSlsVersion = slsLabel("", 1, "#b4b4b4", 0x82);
const ButtonStateProperty kSlsIdentify = {
    4, false, "  Identify", 0x84, 1,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_identify_off", ":/Setting/Slot/slot_identify_on_handled"),
     SLS_NO_STATE},
    0};

const ZorvanWidgetDescriptor kSlsInfoPane[] = {
    SLS_W(kZwBase, "BaseLedBackground", 0, 28, 13, 96, 32, nullptr, false, false, &kSlsLedBackground, nullptr),
    SLS_W(kZwBase, "BaseSysLED", 0, 40, 47, 26, 6, nullptr, false, false, &kSlsNone, nullptr),
    SLS_W(kZwBase, "BaseSyncLED", 0, 81, 47, 26, 6, nullptr, false, false, &kSlsNone, nullptr),
    SLS_W(kZwLabel, "PexQuickConfig", 0, 28, 61, 96, 17, nullptr, false, false, &kSlsPexState, nullptr),
    SLS_W(kZwLabel, "Pex48VMaster", 0, 28, 81, 96, 17, nullptr, false, false, &kSlsPexState, nullptr),
    SLS_W(kZwBase, "BasePexLogo", 0, 28, 115, 96, 17, nullptr, false, false, &kSlsLogo, nullptr),
    SLS_W(kZwLabel, nullptr, 0, 25, 135, 39, 12, nullptr, false, false, &kSlsVersionCaption, nullptr),
    SLS_W(kZwLabel, "VerPexFirm", 0, 64, 135, 71, 12, nullptr, false, false, &kSlsPexFirm, nullptr),
    SLS_W(kZwLabel, "VerPexFirm", 0, 25, 149, 32, 12, nullptr, false, false, &kSlsDante, nullptr),
    SLS_W(kZwLabel, "VerBK2Soft", 0, 57, 149, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SLS_W(kZwLabel, "VerBk2Firm", 0, 57, 161, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SLS_W(kZwLabel, "VerBk2Halvex", 0, 57, 173, 78, 12, nullptr, false, false, &kSlsVersion, nullptr),
    SLS_W(kZwButton, "ButtonIdentify", 0, 26, 194, 100, 42, nullptr, true, false, &kSlsIdentify, nullptr),
    SLS_END,
};

const ButtonStateProperty kSlsHeaderDevice = {
    2, false, "Device", 0x84, 1,
    {SLS_STATE(0, 0, "red", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
const ButtonStateProperty kSlsHeaderPatch = {
    2, false, "Output", 0x84, 1,
    {SLS_STATE(0, 0, "#9CA815", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
const ButtonStateProperty kSlsHeaderMute = {
    2, false, "Mute     ", 0x84, 1,
    {SLS_STATE(0, 0, "#9CA815", nullptr, 1, "#242424", "#191919"), SLS_NO_STATE}, 0};
const FaceProperty kSlsKlmList = {HVariant(std::int32_t(0)), 1, "lightgray"};
const ButtonStateProperty kSlsVersionButton = {
    0, false, "", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_klm_list_version_off",
               ":/Setting/Slot/slot_klm_list_version_off_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 3, ":/Setting/Slot/slot_klm_list_version_on",
               ":/Setting/Slot/slot_klm_list_version_on_handled")},
    0};

const ZorvanWidgetDescriptor kSlsKlmListArea[] = {
    SLS_W(kZwButton, "ButtonHeaderDevice", 0, 0, 0, 454, 39, nullptr, true, false, &kSlsHeaderDevice, nullptr),
    SLS_W(kZwButton, "ButtonHeaderPatch", 1, 455, 0, 158, 39, nullptr, true, false, &kSlsHeaderPatch, nullptr),
    SLS_W(kZwButton, "ButtonHeaderMute", 2, 614, 0, 112, 39, nullptr, false, false, &kSlsHeaderMute, nullptr),
    SLS_W(kZwBase, "BaseKLMList", 0, 0, 39, 726, 204, nullptr, true, false, &kSlsKlmList, nullptr),
    SLS_W(kZwScrollBar, "ScrollBarVertical", 0, 726, 39, 22, 204, nullptr, true, false, &kSlsScrollBar, nullptr),
    SLS_W(kZwButton, "ButtonVersion", 3, 275, -3, 70, 38, nullptr, true, false, &kSlsVersionButton, nullptr),
    SLS_END,
};

const FaceProperty kSlsSlotBg = slsPicture(":/Setting/Slot/slot_bg");
const FaceProperty kSlsInputBg = slsPicture(":/Setting/Slot/slot_bg_input_u1");
const FaceProperty kSlsOutputBg = slsPicture(":/Setting/Slot/slot_bg_output_u1");
const FaceProperty kSlsQuickConfigBg = slsPicture(":/Setting/Slot/slot_bg_quickconfig");
const ButtonStateProperty kSlsQuickConfig = slsSwitch(0, true, "Quick Config", nullptr);
const LabelProperty kSlsWithOutput = slsLabel("with OUTPUT", 12, "#b4b4b4", 0x81);
const ButtonStateProperty kSlsWithOutputBox = {
    0, true, "", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 2, ":/Common/Button/bt_checkbox_off", ":/Common/Button/bt_checkbox_off_handled"),
     SLS_STATE(1, 13, "#181818", nullptr, 2, ":/Common/Button/bt_checkbox_on", ":/Common/Button/bt_checkbox_on_handled")},
    0};
const ButtonStateProperty kSlsHaControl = {
    0, true, "HA Control", 0x84, 2,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"),
     SLS_STATE(1, 13, "#1c1c1c", nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled")},
    0};
const FaceProperty kSlsAes67Tag = slsPicture(":/Setting/Slot/AES67");
const FaceProperty kSlsListArea = {HVariant(std::int32_t(0)), 1, "#242424"};
const ButtonStateProperty kSlsInformationButton = {
    2, false, "", 0x84, 1,
    {SLS_STATE(0, 0, "white", nullptr, 2, ":/Setting/Slot/slot_klm_list_icon_info_on",
               ":/Setting/Slot/slot_klm_list_icon_info_off"),
     SLS_NO_STATE},
    0};

const ZorvanWidgetDescriptor kSlsSlotSetup[] = {
    SLS_W(kZwBase, "BasePEXInputPane", 0, 0, 117, 800, 243, nullptr, false, false, &kSlsSlotBg, nullptr),
    SLS_W(kZwBase, "BasePEXInput", 0, 34, 117, 586, 162, nullptr, false, false, &kSlsInputBg, nullptr),
    SLS_W(kZwBase, "BasePEXIOutput", 0, 34, 279, 586, 81, nullptr, false, false, &kSlsOutputBg, nullptr),
    SLS_W(kZwBase, "BasePEXInfoPane", 0, 620, 117, 150, 243, nullptr, false, false, &kSlsNone, kSlsInfoPane),
    SLS_W(kZwBase, "BaseWithOutput", 0, 27, 370, 358, 44, nullptr, false, false, &kSlsQuickConfigBg, nullptr),
    SLS_W(kZwButton, "ButtonQuickConfig", 0, 29, 370, 154, 44, "/Setup/QuickConfig:0/On:0", true, false,
          &kSlsQuickConfig, nullptr),
    SLS_W(kZwLabel, "LabelWithOutput", 0, 253, 371, 115, 42, nullptr, false, false, &kSlsWithOutput, nullptr),
    SLS_W(kZwButton, "ButtonWithOutput", 0, 214, 372, 155, 40, "/Setup/QuickConfigWzOutput:0/On:0", true, false,
          &kSlsWithOutputBox, nullptr),
    SLS_W(kZwButton, "ButtonHAControl", 0, 617, 370, 154, 44, "/Setup/HAControl:0/On:0", true, false,
          &kSlsHaControl, nullptr),
    SLS_W(kZwBase, "Pex1AES67", 0, 243, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SLS_W(kZwBase, "Pex2AES67", 0, 349, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SLS_W(kZwBase, "Pex3AES67", 0, 455, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SLS_W(kZwBase, "KlmAllAES67", 0, 561, 46, 43, 12, nullptr, false, false, &kSlsAes67Tag, nullptr),
    SLS_W(kZwBase, "BaseListArea", 0, 34, 117, 748, 243, nullptr, false, false, &kSlsListArea, kSlsKlmListArea),
    SLS_W(kZwButton, "ButtonInformation", 0, 97, 60, 70, 42, nullptr, true, false, &kSlsInformationButton, nullptr),
    SLS_END,
};

const FaceProperty kSlsLedOff = slsPicture(":/Setting/Slot/slot_system_sync_off");
const ZorvanWidgetDescriptor kSlsLed[] = {
    SLS_W(kZwBase, "LeftLED", 0, 0, 0, 6, 6, nullptr, false, false, &kSlsLedOff, nullptr),
    SLS_W(kZwBase, "RightLED", 0, 20, 0, 6, 6, nullptr, false, false, &kSlsLedOff, nullptr),
    SLS_END,
};

const FaceProperty kSlsLimit = slsPicture(":/Setting/Slot/slot_klm_list_limit_off");
const FaceProperty kSlsSignal = slsPicture(":/Setting/Slot/slot_klm_list_signal_off");
const ButtonStateProperty kSlsCellIdentify = {
    4, false, "  Identify", 0x84, 1,
    {SLS_STATE(0, 13, "#dadada", nullptr, 3, ":/Setting/Slot/slot_klm_list_identify_off",
               ":/Setting/Slot/slot_klm_list_identify_on_handled"),
     SLS_NO_STATE},
    120};
const ZorvanWidgetDescriptor kSlsKlmCell[] = {
    SLS_W(kZwBase, "BaseCellLedLimit", 0, 283, 7, 55, 17, nullptr, false, true, &kSlsLimit, nullptr),
    SLS_W(kZwBase, "BaseCellLedSignal", 0, 283, 27, 55, 17, nullptr, false, true, &kSlsSignal, nullptr),
    SLS_W(kZwButton, "ButtonCellIdentify", 0, 346, 5, 100, 42, nullptr, true, false, &kSlsCellIdentify, nullptr),
    SLS_END,
};

// ---- Rack channel lists (kind, index) -----------------------------------------------

const std::int32_t kSlsRack1In[16][2] = {{3, 0}, {3, 1}, {3, 2},  {3, 3},  {3, 4},  {3, 5},  {3, 6},  {3, 7},
                                         {3, 8}, {3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}, {3, 15}};
const std::int32_t kSlsRack1Out[8][2] = {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {13, 0}, {13, 1}};
const std::int32_t kSlsRack2In[16][2] = {{3, 16}, {3, 17}, {3, 18}, {3, 19}, {3, 20}, {3, 21}, {3, 22}, {3, 23},
                                         {3, 24}, {3, 25}, {3, 26}, {3, 27}, {3, 28}, {3, 29}, {3, 30}, {3, 31}};
const std::int32_t kSlsRack2Out[8][2] = {{9, 6}, {9, 7}, {10, 0}, {10, 1}, {10, 2}, {10, 3}, {13, 0}, {13, 1}};
const std::int32_t kSlsRack3In[8][2] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}};
const std::int32_t kSlsRack3Out[8][2] = {{10, 4}, {10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}};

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
const SaveLoadSlotLooks::RackChannelList* SaveLoadSlotLooks::rackChannelLists() { return kSlsRackLists; }

}  // namespace ZORVAN
