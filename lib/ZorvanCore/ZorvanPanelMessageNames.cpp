/*
 * Turns numeric panel message codes into fixed-width display names by searching constant tables. A
 * caller picks a table, directly or by number through panelBoardCommandNames, and passes it with
 * the code to panelMessageName. The end row is the only mark of a table's length, so each table
 * needs one.
 */
#include "ZorvanPanelMessageNames.h"

namespace ZORVAN {

// Codes have gaps and are therefore searched for, not used as an index. Names are not unique: 71
// and 199 both read "FADER ", so a name cannot be turned back into a code.
const PanelMessageName PANEL_BOARD_KIND_NAMES[] = {
    {0, "APP   "},   {1, "COMM  "},   {16, "MLCD  "},  {32, "METER "},  {64, "LED   "},
    {65, "SW    "},  {66, "ENC   "},  {67, "TCH S "},  {68, "VOL   "},  {69, "EBUS S"},
    {70, "EBUS L"},  {71, "FADER "},  {72, "TCH P "},  {80, "HA    "},  {128, "LCD   "},
    {144, "OLED  "}, {199, "FADER "}, {PANEL_MESSAGE_TABLE_END, ""},
};

const PanelMessageName PANEL_COMMON_COMMAND_NAMES[] = {
    {1, "PLIO Start "}, {2, "PLIO Stop  "}, {3, "Node Conf  "}, {4, "ProfileReq "},
    {5, "Condi.Req  "}, {6, "FuncVerReq "}, {7, "Update     "}, {8, "App Start  "},
    {9, "App Stop   "}, {10, "App Pause  "}, {PANEL_MESSAGE_TABLE_END, ""},
};

namespace {

// Head amplifier.
const PanelMessageName kPanelBoardCommands1[] = {
    {16, "SetHAGain  "}, {17, "SetPhamtom "}, {PANEL_MESSAGE_TABLE_END, ""},
};
// Encoders.
const PanelMessageName kPanelBoardCommands2[] = {
    {16, "EncInfo.   "}, {17, "SetEncFunc."}, {PANEL_MESSAGE_TABLE_END, ""},
};
// Faders.
const PanelMessageName kPanelBoardCommands3[] = {
    {16, "Set/GetInfo"}, {17, "SetIndvParm"}, {18, "SetCommParm"}, {PANEL_MESSAGE_TABLE_END, ""},
};
// LCD.
const PanelMessageName kPanelBoardCommands4[] = {
    {16, "SetLCDBri  "}, {PANEL_MESSAGE_TABLE_END, ""},
};
// LEDs.
const PanelMessageName kPanelBoardCommands5[] = {
    {16, "Set Bright "}, {17, "SetCurrent "}, {18, "SetTable8  "}, {19, "AssignIndex"},
    {20, "LED OnOff  "}, {21, "FadeInOut  "}, {22, "LEDFunction"}, {23, "SetTable12 "},
    {PANEL_MESSAGE_TABLE_END, ""},
};
// OLED.
const PanelMessageName kPanelBoardCommands6[] = {
    {16, "SetContrast"}, {17, "ModuleSleep"}, {128, "ModeChange "}, {PANEL_MESSAGE_TABLE_END, ""},
};
// Switches.
const PanelMessageName kPanelBoardCommands7[] = {
    {16, "SwitchOnOff"}, {PANEL_MESSAGE_TABLE_END, ""},
};
// Touch panel.
const PanelMessageName kPanelBoardCommands8[] = {
    {16, "GetTchInfo "}, {32, "TouchFilter"}, {33, "SetCrdnt   "}, {34, "SetSenseVal"},
    {PANEL_MESSAGE_TABLE_END, ""},
};
// Touch sense.
const PanelMessageName kPanelBoardCommands9[] = {
    {16, "SwitchONOff"}, {18, "GetTouchInf"}, {19, "TouchMode  "}, {20, "SenseThrsld"},
    {21, "OnOffThrsld"}, {22, "ChannelNum "}, {23, "SwDelay    "}, {PANEL_MESSAGE_TABLE_END, ""},
};
// Volume.
const PanelMessageName kPanelBoardCommands10[] = {
    {16, "Volume     "}, {PANEL_MESSAGE_TABLE_END, ""},
};

// The position fixes the table number: number 1 is entry 0 and number 10 is entry 9. Reordering
// the entries would give callers the wrong names without any error, since code 16 occurs in all
// ten tables, as "SetHAGain  " in table 1 and "Volume     " in table 10.
const PanelMessageName* const kPanelBoardCommandTables[PANEL_BOARD_COMMAND_TABLE_COUNT] = {
    kPanelBoardCommands1, kPanelBoardCommands2, kPanelBoardCommands3, kPanelBoardCommands4,
    kPanelBoardCommands5, kPanelBoardCommands6, kPanelBoardCommands7, kPanelBoardCommands8,
    kPanelBoardCommands9, kPanelBoardCommands10,
};

}  // namespace

const PanelMessageName* panelBoardCommandNames(int table)
{
    // Numbers start at 1, so 0 and 11 both give null. That null can go straight into
    // panelMessageName, which answers null for it.
    if (table < 1 || table > PANEL_BOARD_COMMAND_TABLE_COUNT) {
        return nullptr;
    }
    return kPanelBoardCommandTables[table - 1];
}

const char* panelMessageName(const PanelMessageName* table, std::int32_t code)
{
    if (table == nullptr || code == PANEL_MESSAGE_TABLE_END) {
        return nullptr;
    }
    // Walks the rows in order and returns the first match. In table 5, code 18 passes 16 and 17
    // and gives "SetTable8  "; code 24 reaches the end row and gives null. A table without the end
    // row would be read past its end.
    for (const PanelMessageName* row = table; row->code != PANEL_MESSAGE_TABLE_END; ++row) {
        if (row->code == code) {
            return row->name;
        }
    }
    return nullptr;
}

}  // namespace ZORVAN
