/*
 * Supplies the constant records from which three setting screens are described. Each widget row
 * holds a tag, a position and size, an optional parameter address and a pointer to a look defined
 * above it, so several rows can share one look. The accessors return the first element only:
 * widget tables are read up to their kZwEnd row, while the grid of output sources has no end row
 * and is measured by its row and column constants.
 */
#include "MuteGroupOmniOutNetworkLooks.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

HVariant mgoInt(std::int32_t v) { return HVariant(v); }

// Fills the second face slot of buttons that have one face. It is copied into those looks, so it
// has to be defined before them.
const StateProperty kMgoNoFace = {mgoInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr};

// A push tile with one face: white text on light grey, cyan while pressed.
const ButtonStateProperty kMgoTile = {
    2, false, "", 0x84, 1, {{mgoInt(0), 0, "white", nullptr, nullptr, 1, "lightgray", "cyan"}, kMgoNoFace}, 0};

// Shared by the mute-group panel and both OMNI OUT panels; a new colour here changes both screens.
const FaceProperty kMgoDarkPanel = {mgoInt(0), 1, "#242424"};

const ButtonStateProperty kMgoPencil = {2, false, "", 0x84, 1,
                                        {{mgoInt(0), 0, "white", nullptr, nullptr, 2, ":/ChView/ChView_pencil_off",
                                          ":/ChView/ChView_pencil_off_handled"},
                                         kMgoNoFace},
                                        0};

// Face 0 is the off picture and face 1 the red one, keyed to the values 0 and 1 of the On
// parameter the button is bound to.
const ButtonStateProperty kMgoMasterSwitch = {
    0, true, "Mute Group Master", 0x84, 2,
    {{mgoInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {mgoInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_red", ":/Common/Button/bt_red_handled"}},
    0};

// The vertical scroll bar: no bar or groove colour, knob as thick as the
// bar, acceleration on.
const ScrollBarProperty kMgoScrollBar = {nullptr,       2,
                                         {mgoInt(0), 1, nullptr},
                                         {mgoInt(0), 1, nullptr},
                                         -1,
                                         0,
                                         true,
                                         1.0f,
                                         {mgoInt(0), 0, "white", nullptr, nullptr, 2, nullptr, nullptr},
                                         0};

// The text starts empty; the table gives the label only its place and look.
const LabelProperty kMgoMessage = {false, 14, "#bebebe", 0x84, "", mgoInt(0), 0, nullptr};

// Stands for the three address fields of a row without a parameter. It expands to three
// initialisers, so it fits only in that position.
#define MGO_NONE nullptr, nullptr, nullptr
// Expands MGO_NONE where it is used, so both macros have to stay defined until the last table.
#define MGO_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, MGO_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}

// Tags do not follow the order of the rows (5, 2, 3, 1, 4, 6, 8), and some rows have no name, so a
// widget cannot be told by its position here.
const ZorvanWidgetDescriptor kMgoMuteGroup[] = {
    {kZwBase, nullptr, 5, 62, 174, 665, 237, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoDarkPanel, nullptr},
    {kZwButton, "ChDec", 2, 13, 118, 60, 60, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTile, nullptr},
    {kZwButton, "ChInc", 3, 101, 118, 60, 60, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTile, nullptr},
    {kZwButton, nullptr, 1, 107, 49, 38, 42, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoPencil, nullptr},
    {kZwButton, "MuteGroupMasterButton", 4, 300, 109, 210, 42, "/Setup/MuteMaster:#SEL_GRP/On:0", nullptr, nullptr,
     true, false, false, nullptr, nullptr, &kMgoMasterSwitch, nullptr},
    {kZwScrollBar, nullptr, 6, 723, 186, 23, 213, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoScrollBar,
     nullptr},
    {kZwLabel, nullptr, 8, 0, 242, 800, 69, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoMessage, nullptr},
    MGO_END,
};

// Both panels share one record.
const ZorvanWidgetDescriptor kMgoOmniOut[] = {
    {kZwBase, "", 3, 0, 0, 645, 221, MGO_NONE, true, false, true, nullptr, nullptr, &kMgoDarkPanel, nullptr},
    {kZwBase, "", 4, 0, 0, 1512, 120, MGO_NONE, true, false, true, nullptr, nullptr, &kMgoDarkPanel, nullptr},
    MGO_END,
};

// Kind of an empty grid cell, always paired with index -1 in the grid below.
constexpr std::int32_t kMgoNoKind = 16;

// The cell at row r, column c is entry r * 8 + c: row 2, column 4 is entry 20, kStereo 0. The
// lines here hold three entries each and do not match the grid's rows, which start at kMix 0,
// kStMix 0, kStMix 8 and kMatrix 0. Removing an entry would shift each later source by one button,
// so a place without a source keeps an entry with index -1.
const ZorvanChInfo kMgoOmniOutSources[MuteGroupOmniOutNetworkLooks::kOmniOutRows *
                                      MuteGroupOmniOutNetworkLooks::kOmniOutColumns] = {
    {ZorvanChInfo::kMix, 0},      {ZorvanChInfo::kMix, 1},      {ZorvanChInfo::kMix, 2},
    {ZorvanChInfo::kMix, 3},      {ZorvanChInfo::kMix, 4},      {ZorvanChInfo::kMix, 5},
    {ZorvanChInfo::kMix, 6},      {ZorvanChInfo::kMix, 7},      {ZorvanChInfo::kStMix, 0},
    {ZorvanChInfo::kStMix, 1},    {ZorvanChInfo::kStMix, 2},    {ZorvanChInfo::kStMix, 3},
    {ZorvanChInfo::kStMix, 4},    {ZorvanChInfo::kStMix, 5},    {ZorvanChInfo::kStMix, 6},
    {ZorvanChInfo::kStMix, 7},    {ZorvanChInfo::kStMix, 8},    {ZorvanChInfo::kStMix, 9},
    {ZorvanChInfo::kStMix, 10},   {ZorvanChInfo::kStMix, 11},   {ZorvanChInfo::kStereo, 0},
    {ZorvanChInfo::kStereo, 1},   {ZorvanChInfo::kMono, 0},     {kMgoNoKind, -1},
    {ZorvanChInfo::kMatrix, 0},   {ZorvanChInfo::kMatrix, 1},   {ZorvanChInfo::kMatrix, 2},
    {ZorvanChInfo::kMatrix, 3},   {ZorvanChInfo::kMonitor, 0},  {ZorvanChInfo::kMonitor, 1},
    {kMgoNoKind, -1},             {ZorvanChInfo::kNone, -1},
};

// Right half of the mode pair: lit at mode 1, off at mode 0.
const ButtonStateProperty kMgoStaticIp = {
    3, true, "Static IP", 0x84, 2,
    {{mgoInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled"},
     {mgoInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled"}},
    0};
// Left half of the pair, with the values swapped: the off face comes first but is keyed to 1, the
// lit face to 0. Both buttons read the same address, so mode 0 lights DHCP and mode 1 lights
// Static IP, never both.
const ButtonStateProperty kMgoDhcp = {
    3, true, "DHCP", 0x84, 2,
    {{mgoInt(1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled"},
     {mgoInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled"}},
    0};

// The five captions differ only in their text, and each stands at the same height as the box it
// names.
const LabelProperty kMgoIpAddress = {false, 12, "#bebebe", 0x82, "IP Address", mgoInt(0), 0, nullptr};
const LabelProperty kMgoSubnetMask = {false, 12, "#bebebe", 0x82, "Subnet Mask", mgoInt(0), 0, nullptr};
const LabelProperty kMgoGateway = {false, 12, "#bebebe", 0x82, "Gateway", mgoInt(0), 0, nullptr};
const LabelProperty kMgoUnitName = {false, 12, "#bebebe", 0x82, "Unit Name", mgoInt(0), 0, nullptr};
const LabelProperty kMgoPin = {false, 12, "#bebebe", 0x82, "PIN for Pellin", mgoInt(0), 0, nullptr};

// Address boxes: look A has the static face for a fixed address.
const ButtonStateProperty kMgoTextBoxA = {
    0, false, "", 0x81, 2,
    {{mgoInt(0), 13, "white", nullptr, nullptr, 3, ":/Common/TextBox/textbox_bg", ":/Common/TextBox/textbox_bg"},
     {mgoInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/TextBox/textbox_static",
      ":/Common/TextBox/textbox_static"}},
    0};
// Used for the unit name and the PIN, which have no separate static face. Both picture fields name
// the same file, so the box looks the same while pressed.
const ButtonStateProperty kMgoTextBoxB = {
    0, false, "", 0x81, 1,
    {{mgoInt(0), 13, "#FFFFFF", nullptr, nullptr, 3, ":/Common/TextBox/textbox_bg", ":/Common/TextBox/textbox_bg"},
     kMgoNoFace},
    0};
// A push button with a single face, drawn with the same pictures as the off state of the master
// switch.
const ButtonStateProperty kMgoRefresh = {
    2, false, "Refresh", 0x84, 1,
    {{mgoInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     kMgoNoFace},
    0};

// One definition for both mode buttons, so that they cannot end up on different addresses. Like
// MGO_NONE it fills all three address fields.
#define MGO_MODE "/ConsoleStatus/GUI:0/View_SettingNetwork:0/Mode:0", nullptr, nullptr

// The DHCP button ends where the Static IP button begins (231 + 168 = 399), so the two halves join
// into one switch; moving one means moving the other. The buttons and boxes carry consecutive tags
// from 32768 to 32775, whereas the captions all have tag 0 and cannot be told apart by it. The
// three address boxes take look A, the last two look B.
const ZorvanWidgetDescriptor kMgoNetwork[] = {
    {kZwButton, nullptr, 32768, 399, 53, 168, 42, MGO_MODE, true, false, false, nullptr, nullptr, &kMgoStaticIp,
     nullptr},
    {kZwButton, nullptr, 32769, 231, 53, 168, 42, MGO_MODE, true, false, false, nullptr, nullptr, &kMgoDhcp, nullptr},
    {kZwLabel, nullptr, 0, 139, 116, 180, 48, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoIpAddress,
     nullptr},
    {kZwLabel, nullptr, 0, 139, 166, 180, 48, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoSubnetMask,
     nullptr},
    {kZwLabel, nullptr, 0, 139, 216, 180, 48, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoGateway, nullptr},
    {kZwLabel, nullptr, 0, 139, 290, 180, 48, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoUnitName,
     nullptr},
    {kZwButton, nullptr, 32770, 329, 116, 295, 48, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTextBoxA,
     nullptr},
    {kZwButton, nullptr, 32771, 329, 166, 295, 48, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTextBoxA,
     nullptr},
    {kZwButton, nullptr, 32772, 329, 216, 295, 48, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTextBoxA,
     nullptr},
    {kZwButton, nullptr, 32773, 329, 290, 295, 48, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTextBoxB,
     nullptr},
    {kZwLabel, nullptr, 0, 139, 340, 180, 48, MGO_NONE, false, false, false, nullptr, nullptr, &kMgoPin, nullptr},
    {kZwButton, nullptr, 32774, 329, 340, 295, 48, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoTextBoxB,
     nullptr},
    {kZwButton, nullptr, 32775, 641, 343, 113, 42, MGO_NONE, true, false, false, nullptr, nullptr, &kMgoRefresh,
     nullptr},
    MGO_END,
};

#undef MGO_MODE
#undef MGO_END
#undef MGO_NONE

}  // namespace

// Read the rows up to the kZwEnd record; the pointer carries no count.
const ZorvanWidgetDescriptor* MuteGroupOmniOutNetworkLooks::muteGroupAssignTable() { return kMgoMuteGroup; }

const ZorvanWidgetDescriptor* MuteGroupOmniOutNetworkLooks::omniOutTable() { return kMgoOmniOut; }

// There is no end record here: a reader has to stop after kOmniOutRows * kOmniOutColumns, that is
// 32 entries.
const ZorvanChInfo* MuteGroupOmniOutNetworkLooks::omniOutSources() { return kMgoOmniOutSources; }

// The boxes have no parameter address in this table; only the two mode buttons are bound.
const ZorvanWidgetDescriptor* MuteGroupOmniOutNetworkLooks::networkTable() { return kMgoNetwork; }

}  // namespace ZORVAN
