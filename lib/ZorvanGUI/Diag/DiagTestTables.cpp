/*
 * Answers what each self-test group offers, from constant command lists and two table sets built
 * out of them. The lists hold the commands by category; the use() calls then mark, for a group,
 * the categories and commands on offer with their defaults. Each set is built once, on the first
 * lookup that needs it, and stays unchanged afterwards. Every lookup picks its set anew from the
 * product kind, so the kind has to be set before results are gathered, or answers from both sets
 * get mixed.
 */
#include "DiagTestTables.h"

#include <atomic>
#include <initializer_list>

namespace ZORVAN {

namespace {

constexpr std::int32_t kT = 20000;  // the usual time-out

// Ends a command list. The loops stop at the negative id, so the null label and prompt of this
// record are not reached by them.
#define DT_END {-1, 4, kT, nullptr, nullptr}

// Command ids run on across the categories: this list holds 0 to 9 and the next starts at 10. A
// record's position in its list is what the lookups take as index and what the target tables are
// indexed by, so reordering records changes the meaning of an index even though the ids stay the
// same.
const DiagCommandRecord kVersion[] = {
    {0, 2, kT, "VER_BOOT", "BOOT Program is "},
    {1, 2, kT, "VER_KERNEL", "KERNEL Program is "},
    {2, 2, kT, "VER_MAIN", "MAIN Program is "},
    {3, 2, kT, "VER_MAINCOM", "MAINCOM Sheet is "},
    {4, 2, kT, "VER_SUB_PIC", "PIC Program is "},
    {5, 2, kT, "VER_SUB_PNC", "PNC-SUB Program is "},
    {6, 2, kT, "VER_SUB_PNFD1", "PNFD-SUB Program is "},
    {7, 2, kT, "VER_SUB_HA1", "HA-SUB Program is "},
    {8, 0, kT, "MAC_ADDRESS", ""},
    {9, 2, kT, "PRODUCT_TYPE", ""},
    DT_END};
const DiagCommandRecord kCpuPort[] = {
    {10, 0, kT, "RTC", ""},
    {11, 0, kT, "USB_CONNECT", ""},
    {12, 0, kT, "PNC_CONNECT", ""},
    {13, 0, kT, "PNFD_CONNECT", ""},
    {14, 1, kT, "FSW", "Operate FOOT SWITCH."},
    {15, 1, kT, "UVLO", "Set[UVLO] to LOW level."},
    {16, 2, kT, "USB_VBUS_ON", "USB(R)terminal is ON?"},
    {17, 2, kT, "USB_VBUS_OFF", "USB(R)terminal is OFF?"},
    {18, 2, kT, "ETHER", "Connection of ETHER established?"},
    {19, 0, kT, "BATT", ""},
    DT_END};
const DiagCommandRecord kCpld[] = {
    {20, 0, kT, "CPLD_CONNECT", ""}, {21, 0, kT, "CPLD_CLK", ""}, {22, 0, kT, "CPLD_MUTE", ""},
    {23, 0, kT, "PLL", ""}, DT_END};
const DiagCommandRecord kSlot[] = {
    {24, 1, kT, "SLOT_DET", "Disconnect CARD_DET, DNT_DET."},
    {25, 1, kT, "SLOT_MUTE", "Operate DNT_MUTE signal."},
    {26, 2, kT, "SLOT_LED", "Dante Card Sync LED lights?"},
    {27, 0, kT, "SLOT_SPI", ""},
    {28, 0, kT, "SLOT_GPIO", ""},
    {29, 0, kT, "SLOT_UART", ""},
    {30, 0, kT, "SLOT_SDIO", ""},
    DT_END};
const DiagCommandRecord kDsp[] = {
    {31, 0, kT, "DSP_SPI", ""},
    {32, 0, kT, "DSP_PORT", ""},
    {33, 0, kT, "DSP_SDIO", ""},
    {34, 0, kT, "DSP_SDRAM", ""},
    {35, 0, kT, "DSP_I2C", ""},
    {36, 1, kT, "USB_TO_HOST", "Connect the USB cable to the USB HOST\nConnector."},
    {37, 1, kT, "DSP_UVLO", "Set [UVLO] to LOW level."},
    DT_END};
const DiagCommandRecord kIpod[] = {
    {38, 0, kT, "PIC_CONNECT", ""},
    {39, 0, kT, "MFI_CONNECT", ""},
    {40, 0, kT, "IPOD_CONNECT", ""},
    {41, 0, kT, "PIC_SDIO", ""},
    {42, 0, kT, "PIC_PORT", ""},
    {43, 1, kT, "PIC_UVLO", "Set [UVLO] to LOW level."},
    {44, 2, kT, "IPOD_VBUS_ON", "USB(L) terminal VBUS is ON?"},
    {45, 2, kT, "IPOD_VBUS_OFF", "USB(L) terminal VBUS is OFF?"},
    DT_END};
const DiagCommandRecord kAinAout[] = {
    {46, 0, kT, "AIN_AOUT", ""}, {47, 1, kT, "ANA_UVLO", "Set [UVLO] to LOW level."}, DT_END};
const DiagCommandRecord kLcd[] = {
    {48, 4, kT, "LCD", "LCD diag result."},
    {49, 2, kT, "BACKLIGHT", "LCD Backlight diag result."},
    {50, 4, kT, "TOUCH", "Touch LCD screen."},
    DT_END};
const DiagCommandRecord kChName[] = {
    {51, 2, kT, "CH_NAME_1", "CH NAME(CH01-08) diag result."},
    {52, 2, kT, "CH_NAME_2", "CH NAME(CH09-16) diag result."},
    {53, 2, kT, "CH_NAME_3", "CH NAME(CH17-24) diag result."},
    {54, 2, kT, "CH_NAME_4", "CH NAME(CH25-32) diag result."},
    DT_END};
const DiagCommandRecord kSwitch[] = {
    {55, 1, kT, "SW_PNL", "Operate  switches on sheet PNL."},
    {56, 1, kT, "SW_PNC", "Operate  switches on sheet PNC."},
    {57, 1, kT, "SW_PNFD1", "Operate  switches on sheet PNFD1."},
    {58, 1, kT, "SW_PNF", "Operate  switches on sheet PNF."},
    {59, 1, kT, "SW_FD8_1", "Operate  switches on sheet FD8(CH01-08)."},
    {60, 1, kT, "SW_FD8_2", "Operate  switches on sheet FD8(CH09-16)."},
    {61, 1, kT, "SW_FD8_3", "Operate  switches on sheet FD8(CH17-24)."},
    {62, 1, kT, "SW_FD8_4", "Operate  switches on sheet FD8(CH25-32)."},
    DT_END};
// The ids jump from 62 to 66 here because 63 to 65 belong to the rack's switch list. In the same
// way 80 and 81 are rack LED commands and 84 is the rack encoder command.
const DiagCommandRecord kAllLed[] = {
    {66, 2, kT, "ALL LEDS", "ALL LEDs light?"},
    {67, 2, kT, "ORANGE_LEDS", "ALL orange LEDs light?"},
    {68, 2, kT, "RED_LEDS", "ALL red LEDs light?"},
    {69, 2, kT, "GREEN_LEDS", "ALL green LEDs light?"},
    {70, 2, kT, "BLUE_LEDS", "ALL blue LEDs light?"},
    {71, 2, kT, "WHITE_LEDS", "ALL white LEDs light?"},
    DT_END};
const DiagCommandRecord kLed[] = {
    {72, 2, kT, "LED_PNL", "Check LEDs on sheet PNL."},
    {73, 2, kT, "LED_PNC", "Check LEDs on sheet PNC."},
    {74, 2, kT, "LED_PNFD1", "Check LEDs on sheet PNFD1."},
    {75, 2, kT, "LED_PNF", "Check LEDs on sheet PNF."},
    {76, 2, kT, "LED_FD8_1", "Check LEDs on sheet FD8(CH01-08)."},
    {77, 2, kT, "LED_FD8_2", "Check LEDs on sheet FD8(CH09-16)."},
    {78, 2, kT, "LED_FD8_3", "Check LEDs on sheet FD8(CH17-24)."},
    {79, 2, kT, "LED_FD8_4", "Check LEDs on sheet FD8(CH25-32)."},
    DT_END};
const DiagCommandRecord kEncoder[] = {
    {82, 1, kT, "ENC_PNL", "Operate encoders sheet PNL."}, {83, 1, kT, "ENC_PNC", "Operate encoders sheet PNC."},
    DT_END};
// These commands have 150000 ms, two and a half minutes, in place of the usual 20 seconds.
const DiagCommandRecord kFader[] = {
    {85, 0, 150000, "PNFD1", ""}, {86, 0, 150000, "PNFD8", ""}, {87, 0, 150000, "TOTAL", ""}, DT_END};
const DiagCommandRecord kHaGain[] = {
    {88, 0, kT, "HA_GAIN_1", ""}, {89, 0, kT, "HA_GAIN_2", ""}, {90, 0, kT, "HA_GAIN_3", ""},
    {91, 0, kT, "HA_GAIN_4", ""}, DT_END};
const DiagCommandRecord kQb48k[] = {
    {92, 0, kT, "QB48K_DET", ""},
    {93, 1, kT, "QB48K_MUTE", "Connect PRIMARY port."},
    {94, 2, kT, "QB48K_LED", "Connect\nPRIMARY and SECONDARY terminals.\nALL LED lights?"},
    {95, 0, kT, "QB48K_SPI", ""},
    {96, 0, kT, "QB48K_GPIO", ""},
    {97, 0, kT, "QB48K_UART", ""},
    {98, 0, kT, "QB48K_SDIO", ""},
    {99, 0, kT, "QB48K_PORT", ""},
    {100, 0, 40000, "QB48K_INIT", ""},
    DT_END};

// The rack model's own panels.
const DiagCommandRecord kRackSwitch[] = {
    {64, 1, kT, "SW_PNB", "Operate  switches on sheet PNB."},
    {63, 1, kT, "SW_PNR", "Operate  switches on sheet PNR."},
    {65, 1, kT, "SW_KNOB", "Operate  switches on sheet KNOB."},
    DT_END};
// The order is 81, then 80, so index 0 of this category yields 81, the higher id.
const DiagCommandRecord kRackLed[] = {
    {81, 2, kT, "LED_PNB", "Check LEDs on sheet PNB."}, {80, 2, kT, "LED_PNR", "Check LEDs on sheet PNR."}, DT_END};
const DiagCommandRecord kRackEncoder[] = {{84, 1, kT, "ENC_PNR", "Operate encoders sheet PNR."}, DT_END};

#undef DT_END

// A category's list with the count declared for it. Readers stop at whichever comes first, the
// declared count or the list's end record, so the two need not agree.
struct CategoryEntry {
    std::uint32_t declaredCount;
    const DiagCommandRecord* commands;
};

// Each category declares the count of the console's records; the rack set
// keeps those counts over its shorter SWITCH, LED and ENCODER lists.
const CategoryEntry kConsoleCategories[kDiagCategoryCount] = {
    {10, kVersion}, {10, kCpuPort}, {4, kCpld}, {7, kSlot},   {7, kDsp},    {8, kIpod},  {2, kAinAout}, {3, kLcd},
    {4, kChName},   {8, kSwitch},   {6, kAllLed}, {8, kLed}, {2, kEncoder}, {3, kFader}, {4, kHaGain}, {9, kQb48k}};
// Entry 9 declares 8 commands over 3 records, entry 11 declares 8 over 2, and entry 12 declares 2
// over 1. Taking the declared count as the length would run past the end of these lists.
const CategoryEntry kRackCategories[kDiagCategoryCount] = {
    {10, kVersion}, {10, kCpuPort}, {4, kCpld},  {7, kSlot},        {7, kDsp},    {8, kIpod},
    {2, kAinAout},  {3, kLcd},      {4, kChName}, {8, kRackSwitch}, {6, kAllLed}, {8, kRackLed},
    {2, kRackEncoder}, {3, kFader}, {4, kHaGain}, {9, kQb48k}};

const DiagMeasureRecord kConsoleMeasure[kDiagMeasureCount] = {
    {102, "[HAAD12_MAX]", "INPUT 1-16 Max gain setting(+66dB) -> OMNI 1-16"},
    {103, "[HAAD34_MAX]", "INPUT 17-32 Max gain setting(+66dB) -> OMNI 1-16"},
    {104, "[HAAD12_MIN]", "INPUT 1-16 Min gain setting(-6dB) -> OMNI 1-16"},
    {105, "[HAAD34_MIN]", "INPUT 17-32 Min gain setting(-6dB) -> OMNI 1-16"},
    {106, "[STIN]", "ST IN 1-2 -> OMNI OUT 1-4"},
    {107, "[HAAD_48V_ON]", "+48V ON"},
    {108, "[HAAD_48V_OFF]", "+48V OFF"},
    {109, "[DA_AUDIO]", "INPUT 1 (-6dB) to all outputs."},
    {110, "[DA_NOISE]", "Digital 0 data to all outputs."},
    {111, "[DA_MAX]", "Maximum output level measurement setting."},
    {112, "[DA_AMUTE]", "Analog mute level measurement setting."}};
// The records are copied from the console's by position, and only index 4 differs. A record
// inserted in the console table would shift what these indices pick up, so both tables must be
// changed together.
const DiagMeasureRecord kRackMeasure[kDiagMeasureCount] = {
    kConsoleMeasure[0], kConsoleMeasure[1], kConsoleMeasure[2], kConsoleMeasure[3],
    {106, "[STIN]", "ST IN L/R -> OMNI OUT 9/10"},
    kConsoleMeasure[5], kConsoleMeasure[6], kConsoleMeasure[7], kConsoleMeasure[8], kConsoleMeasure[9],
    kConsoleMeasure[10]};

const char* const kConsoleGroupTitles[kDiagGroupCount] = {"QZ Total Test", "QZ MAINCOM Test", "QZ PNCOM Test",
                                                           "QZ PNFDCOM Test", "QZ HACOM Test", "QZ QB48K Test"};
const char* const kRackGroupTitles[kDiagGroupCount] = {"QZ Total Test",  "QZ MAINCOM Test", "QZ PLCOM Test",
                                                        "QZ PNFDCOM Test", "QZ HACOM Test",   "QZ QB48K Test"};

// The position is the category number used throughout, and must match the order of the category
// entries above. First and last are the lowest and highest id, not the first and last record: the
// rack's SWITCH reads 63 to 65 although its list begins with 64.
const DiagCategoryName kConsoleCategoryNames[kDiagCategoryCount] = {
    {"VERSION", 0, 9},    {"CPU PORT", 10, 19}, {"CPLD", 20, 23},    {"SLOT", 24, 30},     {"DSP", 31, 37},
    {"iPod", 38, 45},     {"AIN/AOUT", 46, 47}, {"LCD", 48, 50},     {"CH NAME", 51, 54},  {"SWITCH", 55, 62},
    {"ALL LED", 66, 71},  {"LED", 72, 79},      {"ENCODER", 82, 83}, {"FADER", 85, 87},    {"HA GAIN", 88, 91},
    {"QB48-K", 92, 100}};
// The rack's SWITCH, LED and ENCODER hold its own panels' commands: their
// ranges are those commands' ids.
const DiagCategoryName kRackCategoryNames[kDiagCategoryCount] = {
    kConsoleCategoryNames[0],  kConsoleCategoryNames[1],  kConsoleCategoryNames[2],  kConsoleCategoryNames[3],
    kConsoleCategoryNames[4],  kConsoleCategoryNames[5],  kConsoleCategoryNames[6],  kConsoleCategoryNames[7],
    kConsoleCategoryNames[8],  {"SWITCH", 63, 65},        kConsoleCategoryNames[10], {"LED", 80, 81},
    {"ENCODER", 84, 84},       kConsoleCategoryNames[13], kConsoleCategoryNames[14], kConsoleCategoryNames[15]};

// How a group uses one category: its default selection (2 on, 1 off) and
// the commands it offers with their defaults (true on).
struct CommandUse {
    std::int32_t commandId;
    bool on;
};
// One row of a group's set-up. The initializer_list does not own its commands, so a row is only
// good while the braces or the variable it came from still live; use() copies what it needs into
// the tables at once.
struct CategoryUse {
    std::uint32_t category;
    std::uint32_t selection;
    std::initializer_list<CommandUse> commands;
};

constexpr CommandUse on(std::int32_t id) { return {id, true}; }
constexpr CommandUse off(std::int32_t id) { return {id, false}; }

// One product's complete tables. The two arrays are indexed in different orders: groups by group
// and then button entry, targets by category, then group, then the command's position in its list.
// Anything that use() does not touch stays at "not offered".
struct TableSet {
    const CategoryEntry* categories;
    const DiagMeasureRecord* measure;
    const char* const* groupTitles;
    const DiagCategoryName* categoryNames;
    DiagGroupEntry groups[kDiagGroupCount][kDiagCategoryCount];
    DiagCommandTarget targets[kDiagCategoryCount][kDiagGroupCount][kDiagMaxCommandsPerCategory];

    // Every entry first names the category of its own number, with enabled and selection 0. An
    // entry that is not offered therefore still carries a valid category.
    TableSet(const CategoryEntry* c, const DiagMeasureRecord* m, const char* const* titles,
             const DiagCategoryName* names)
        : categories(c), measure(m), groupTitles(titles), categoryNames(names), groups{}, targets{}
    {
        for (std::uint32_t g = 0; g < kDiagGroupCount; ++g) {
            for (std::uint32_t i = 0; i < kDiagCategoryCount; ++i) {
                groups[g][i] = {i, 0, 0, 0};
            }
        }
    }
    // entry: the group's entry (category button) that carries the category.
    void use(std::uint32_t group, std::uint32_t entry, const CategoryUse& u)
    {
        // The entry and the category it carries can differ. For use(5, 0, {15, ...}) on the
        // console, groups[5][0] becomes {15, 0, 1, 2}, while groups[5][15] keeps its "not offered"
        // default.
        groups[group][entry] = {u.category, 0, 1, u.selection};
        const DiagCommandRecord* records = categories[u.category].commands;
        for (const CommandUse& c : u.commands) {
            // Finds the command's position by its id; the limit is tested before the record is
            // read, which matters for a full list of 10. In category 4, id 36 sits at position 5,
            // so on(36) writes {1, 2} to targets[4][group][5]. An id that is not in the category's
            // list matches nothing and leaves the table as it was.
            for (std::uint32_t k = 0; k < kDiagMaxCommandsPerCategory && records[k].commandId >= 0; ++k) {
                if (records[k].commandId == c.commandId) {
                    targets[u.category][group][k] = {1, c.on ? 2u : 1u};
                }
            }
        }
    }
    void use(std::uint32_t group, std::initializer_list<CategoryUse> uses)
    {
        // The usual case, where the button number equals the category number.
        for (const CategoryUse& u : uses) {
            use(group, u.category, u);
        }
    }
};

// The values of defaultSelection for a category on offer; 0 is left to mean "not offered".
constexpr std::uint32_t kOn = 2;
constexpr std::uint32_t kOff = 1;

// Builds the console's tables on the first call. C++ initialises such a local static once, even
// with several threads calling, and it lives until the program ends, so pointers into it stay
// valid.
const TableSet& consoleSet()
{
    static const TableSet set = [] {
        TableSet s(kConsoleCategories, kConsoleMeasure, kConsoleGroupTitles, kConsoleCategoryNames);
        // Each row gives the category, its selection and the commands on offer. A command that is
        // left out differs from one that is off: 6 and 7 are missing from the first row and stay
        // {0, 0}, while 12 in the second row is offered but off, {1, 1}. Category selection and
        // command defaults are set independently, so an "on" category may hold "off" commands.
        // Category 6 has no row, so this group does not offer it.
        s.use(0, {{0, kOn, {on(0), on(1), on(2), on(3), on(4), on(5), on(8), on(9)}},
                  {1, kOn, {on(10), on(11), off(12), off(13), on(14), off(18), on(19)}},
                  {2, kOff, {off(20), off(21), off(22), off(23)}},
                  {3, kOn, {on(24), on(25), off(26), off(27), off(28), off(29), off(30)}},
                  {4, kOn, {on(31), on(32), on(33), on(34), on(35), on(36)}},
                  {5, kOn, {on(38), on(39), on(40), on(41), on(42)}},
                  {7, kOn, {on(48), off(49), on(50)}},
                  {8, kOn, {on(51), on(52), on(53), on(54)}},
                  {9, kOn, {on(55), on(56), on(57), on(58), on(59), on(60), on(61), on(62)}},
                  {10, kOn, {on(66), on(67), on(68), on(69), on(70), on(71)}},
                  {11, kOn, {on(72), on(73), on(74), on(75), on(76), on(77), on(78), on(79)}},
                  {12, kOn, {on(82), on(83)}},
                  {13, kOff, {off(87)}},
                  {14, kOff, {off(88), off(89), off(90), off(91)}}});
        // Categories 9 to 15 have no row and stay unoffered. From category 8 only command 54 is
        // offered, at position 3; positions 0 to 2 remain {0, 0}.
        s.use(1, {{0, kOn, {on(0), on(1), on(2), on(3), on(4), on(8)}},
                  {1, kOn, {on(10), on(11), on(12), on(14), on(15), on(16), on(17), off(18), off(19)}},
                  {2, kOn, {on(20), on(21), on(22), on(23)}},
                  {3, kOn, {on(24), on(25), on(26), on(27), on(28), on(29), on(30)}},
                  {4, kOn, {on(31), on(32), on(33), on(34), on(35), on(36), on(37)}},
                  {5, kOn, {on(38), on(39), on(40), on(41), on(42), on(43), on(44), on(45)}},
                  {6, kOn, {on(46), on(47)}},
                  {7, kOn, {on(48), off(49)}},
                  {8, kOn, {on(54)}}});
        s.use(2, {{0, kOn, {on(5)}},
                  {1, kOff, {off(12), off(13)}},
                  {7, kOn, {on(48), on(49), on(50)}},
                  {8, kOn, {on(51), on(52), on(53), on(54)}},
                  {9, kOn, {on(55), on(56), on(57), on(58)}},
                  {10, kOn, {on(66), on(67), on(68), on(69), on(70), on(71)}},
                  {11, kOn, {on(72), on(73), on(74), on(75)}},
                  {12, kOn, {on(82), on(83)}},
                  {13, kOn, {on(85)}}});
        // From the channel name, switch and LED lists this group takes only the last record, 54,
        // 62 and 79, each the one for CH01-08's counterpart CH25-32. The ALL LED row leaves out
        // 71, the white LEDs.
        s.use(3, {{0, kOn, {on(6)}},
                  {1, kOff, {off(13)}},
                  {8, kOn, {on(54)}},
                  {9, kOn, {on(62)}},
                  {10, kOn, {on(66), on(67), on(68), on(69), on(70)}},
                  {11, kOn, {on(79)}},
                  {13, kOn, {on(86)}}});
        s.use(4, {{0, kOn, {on(7)}}, {14, kOn, {on(91)}}});
        // Category 15 is placed on entry 0, so the group's only category appears on the first
        // button. Its command targets are still filed under category 15.
        s.use(5, 0, {15, kOn, {on(92), on(93), on(94), on(95), on(96), on(97), on(98), on(99), on(100)}});
        return s;
    }();
    return set;
}

// Builds the rack's tables in the same way, over its own switch, LED and encoder lists. Group 3
// gets no use() call, so its 16 entries keep enabled 0, although the group has a title.
const TableSet& rackSet()
{
    static const TableSet set = [] {
        TableSet s(kRackCategories, kRackMeasure, kRackGroupTitles, kRackCategoryNames);
        // These four rows serve groups 0 and 2. Passing one into a list copies the row but not its
        // commands; those live as long as these variables, which is until all use() calls are
        // done.
        const CategoryUse rackSwitch{9, kOn, {on(64), on(63), on(65)}};
        // Command 70, the blue LEDs, is left out for the rack.
        const CategoryUse rackAllLed{10, kOn, {on(66), on(67), on(68), on(69), on(71)}};
        // The order of ids in a row has no effect, since use() places each by its position in the
        // category's list.
        const CategoryUse rackLed{11, kOn, {on(81), on(80)}};
        const CategoryUse rackEncoder{12, kOn, {on(84)}};
        s.use(0, {{0, kOn, {on(0), on(1), on(2), on(3), on(4), on(5), on(8), on(9)}},
                  {1, kOn, {on(10), on(11), off(12), on(14), off(18), on(19)}},
                  {2, kOff, {off(20), off(21), off(22), off(23)}},
                  {3, kOn, {on(24), on(25), off(26), off(27), off(28), off(29), off(30)}},
                  {4, kOn, {on(31), on(32), on(33), on(34), on(35), on(36)}},
                  {5, kOn, {on(38), on(39), on(40), on(41), on(42)}},
                  {7, kOn, {on(48), off(49), on(50)}},
                  rackSwitch,
                  rackAllLed,
                  rackLed,
                  rackEncoder,
                  {14, kOff, {off(88), off(89)}}});
        s.use(1, {{0, kOn, {on(0), on(1), on(2), on(3), on(4), on(8)}},
                  {1, kOn, {on(10), on(11), on(12), on(14), on(15), on(16), on(17), off(18), off(19)}},
                  {2, kOn, {on(20), on(21), on(22), on(23)}},
                  {3, kOn, {on(24), on(25), on(26), on(27), on(28), on(29), on(30)}},
                  {4, kOn, {on(31), on(32), on(33), on(34), on(35), on(36), on(37)}},
                  {5, kOn, {on(38), on(39), on(40), on(41), on(42), on(43), on(44), on(45)}},
                  {6, kOn, {on(46), on(47)}},
                  {7, kOn, {on(48), off(49)}}});
        s.use(2, {{0, kOn, {on(5)}},
                  {1, kOff, {off(12)}},
                  {7, kOn, {on(48), on(49), on(50)}},
                  rackSwitch,
                  rackAllLed,
                  rackLed,
                  rackEncoder});
        // Here and in the next call the categories are offered but off, where the console has the
        // same groups on.
        s.use(4, {{0, kOff, {off(7)}}, {14, kOff, {off(91)}}});
        s.use(5, 0, {15, kOff, {off(92), off(93), off(94), off(95), off(96), off(97), off(98), off(99), off(100)}});
        return s;
    }();
    return set;
}

// The kind sits in a function's static, so it is initialised on first use, even when that comes
// from another file's start-up code. It begins at 0, which selects the console set.
std::atomic<std::int32_t>& productKind()
{
    static std::atomic<std::int32_t> kind{0};
    return kind;
}

// Reads the kind at every call and caches nothing. A later change of kind affects new lookups
// only; pointers handed out earlier still lead into the former set.
const TableSet& chosenSet() { return productKind().load() == kDiagRackProductKind ? rackSet() : consoleSet(); }

}  // namespace

// Any value is stored as given; only kDiagRackProductKind has an effect on the choice.
void setDiagProductKind(std::int32_t kind) { productKind().store(kind); }

std::int32_t diagProductKind() { return productKind().load(); }

std::uint32_t diagCategoryCommandCount(std::uint32_t category)
{
    if (category >= kDiagCategoryCount) {
        return 0;
    }
    const CategoryEntry& entry = chosenSet().categories[category];
    std::uint32_t n = 0;
    // The limits are tested before the record is read. Category 0 stops at 10 without looking at
    // its end record; the rack's category 9 declares 8 but stops at 3, on the end record.
    while (n < kDiagMaxCommandsPerCategory && n < entry.declaredCount && entry.commands[n].commandId >= 0) {
        ++n;
    }
    return n;
}

std::uint32_t diagCommandId(std::uint32_t category, std::uint32_t index)
{
    // The category test comes first because it guards the array access to its right.
    if (category >= kDiagCategoryCount || index >= chosenSet().categories[category].declaredCount) {
        return kDiagNoCommand;
    }
    // A declared count may exceed the records: the list's own end bounds the
    // index too.
    if (index >= diagCategoryCommandCount(category)) {
        return kDiagNoCommand;
    }
    return static_cast<std::uint32_t>(chosenSet().categories[category].commands[index].commandId);
}

// A result of 0 is not proof of an empty category, since category 0 begins with command 0. The
// answer is the first record, not the lowest id: category 9 of the rack gives 64, not 63.
std::uint32_t diagCategoryFirstCommand(std::uint32_t category)
{
    if (diagCategoryCommandCount(category) == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(chosenSet().categories[category].commands[0].commandId);
}

const DiagCommandRecord* diagCategoryCommands(std::uint32_t category)
{
    return category < kDiagCategoryCount ? chosenSet().categories[category].commands : nullptr;
}

// The second argument is the button entry, and the category shown there is in the returned record.
// For group 5, entry 0 holds category 15, while asking for entry 15 finds one that is not enabled.
const DiagGroupEntry* diagGroupCategory(std::uint32_t group, std::uint32_t category)
{
    if (group >= kDiagGroupCount || category >= kDiagCategoryCount) {
        return nullptr;
    }
    return &chosenSet().groups[group][category];
}

// Takes the real category number, not the button entry, and takes it before the group, the reverse
// of diagGroupCategory. Both are plain unsigned numbers, so swapped arguments compile. For the
// first button of group 5 the call is (15, 5). The slot order is that of diagCategoryCommands, so
// one index serves both.
const DiagCommandTarget* diagCommandTargets(std::uint32_t category, std::uint32_t group)
{
    if (group >= kDiagGroupCount || category >= kDiagCategoryCount) {
        return nullptr;
    }
    return chosenSet().targets[category][group];
}

// There is no end record in this table; callers must keep the index below kDiagMeasureCount.
const DiagMeasureRecord* diagMeasureTable() { return chosenSet().measure; }

const char* diagGroupTitle(std::uint32_t group)
{
    return group < kDiagGroupCount ? chosenSet().groupTitles[group] : nullptr;
}

const DiagCategoryName* diagCategoryName(std::uint32_t category)
{
    return category < kDiagCategoryCount ? &chosenSet().categoryNames[category] : nullptr;
}

}  // namespace ZORVAN
