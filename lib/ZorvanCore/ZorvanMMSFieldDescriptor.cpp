/*
 * Holds the constant data behind getMMSFieldDescriptor, which hands out a pointer to one row or
 * null. Each row points to the field's root item, and the "ConsoleSetup" row also to its list of
 * excluded paths. All of it has static storage, so a returned row and the pointers inside it need
 * no freeing and stay valid while the program runs.
 */
#include "ZorvanMMSFieldDescriptor.h"

namespace ZORVAN {

namespace {

// Makes a one-element array whose root name and file both come from the macro argument: Mixing
// gives kZfdItemMixing with "Mixing" and "mms_Mixing.xml". An item count of 1 in the table below
// relies on that size.
#define ZV_FIELD_ITEM(name) const MMSFieldItem kZfdItem##name[] = {{#name, "mms_" #name ".xml"}};
ZV_FIELD_ITEM(Mixing)
ZV_FIELD_ITEM(Processing)
ZV_FIELD_ITEM(FX)
ZV_FIELD_ITEM(Setup)
ZV_FIELD_ITEM(StaticSetup)
ZV_FIELD_ITEM(Security)
ZV_FIELD_ITEM(Volatile)
ZV_FIELD_ITEM(Status)
ZV_FIELD_ITEM(Calibration)
ZV_FIELD_ITEM(Property)
ZV_FIELD_ITEM(SceneList)
ZV_FIELD_ITEM(SceneStatus)
ZV_FIELD_ITEM(SceneInfo)
ZV_FIELD_ITEM(PresetInfo)
ZV_FIELD_ITEM(ProjectInfo)
ZV_FIELD_ITEM(ConsoleSetup)
ZV_FIELD_ITEM(Diagnostics)
ZV_FIELD_ITEM(ConsoleStatus)
ZV_FIELD_ITEM(Fading)
#undef ZV_FIELD_ITEM

// Paths of "ConsoleSetup" that the console link does not exchange.
const char* const kZfdConsoleSetupExcluded[] = {
    "Preference/Delay/Frame",
    "UserDefinedKeys/BankSelect",
    "UserDefinedKeys/Bank/Key/Function",
    "UserDefinedKeys/Bank/Key/Parameter1",
    "UserDefinedKeys/Bank/Key/Parameter2",
    "UserDefinedKeys/Bank/Key/Option",
    "UserDefinedKeys/Bank/Key/FileName",
    "UserDefinedKeys/Bank/Key/FileHash",
    "UserDefinedKnobs/BankSelect",
    "UserDefinedKnobs/Bank/Knob/Function",
    "UserDefinedKnobs/Bank/Knob/Parameter1",
    "UserDefinedKnobs/Bank/Knob/Parameter2",
    "UserDefinedKnobs/Bank/Knob/Option",
    "FootSwitch/BankSelect",
    "FootSwitch/Bank/Port/Polarity",
    "FootSwitch/Bank/Port/Function",
    "FootSwitch/Bank/Port/Parameter1",
    "FootSwitch/Bank/Port/Parameter2",
    "FootSwitch/Bank/Port/Option",
    "FootSwitch/Bank/Port/FileName",
    "FootSwitch/Bank/Port/FileHash",
    "Tap/Interval",
    "FaderBank/CustomBankQZ6/ChStrip/Source",
    "FaderBank/CustomBankQZ4/ChStrip/Source",
    "FaderBank/CustomBankQZ2/ChStrip/Source",
    "FaderBank/CustomBankQZ-RACK/ChStrip/Source",
};

// The lookup goes by position, so a row's place must equal its first number. An extra row does not
// compile, but a missing one does and leaves a zeroed row with a null name at the end. The
// excluded-path count is computed from its array, so a path can be added there without touching
// the row.
const MMSFieldDescriptor kZfdTable[kMMSFieldCount] = {
    {0, "Mixing", "MIX", 2, kZfdItemMixing, 1, 0, nullptr, 0},
    {1, "Processing", "PRC", 2, kZfdItemProcessing, 1, 0, nullptr, 0},
    {2, "FX", "FX", 2, kZfdItemFX, 1, 0, nullptr, 0},
    {3, "Setup", "SUP", 2, kZfdItemSetup, 1, 1, nullptr, 0},
    {4, "StaticSetup", "STA", 0, kZfdItemStaticSetup, 1, 0, nullptr, 0},
    {5, "Security", "SEC", 0, kZfdItemSecurity, 1, 0, nullptr, 0},
    {6, "Volatile", "VOL", 3, kZfdItemVolatile, 1, 0, nullptr, 0},
    {7, "Status", "STS", 3, kZfdItemStatus, 1, 0, nullptr, 0},
    {8, "Calibration", "CAL", 0, kZfdItemCalibration, 1, 0, nullptr, 0},
    {9, "Property", "PRO", 1, kZfdItemProperty, 1, 0, nullptr, 0},
    {10, "SceneList", "SCL", 2, kZfdItemSceneList, 1, 0, nullptr, 0},
    {11, "SceneStatus", "SCS", 3, kZfdItemSceneStatus, 1, 0, nullptr, 0},
    {12, "SceneInfo", "SCN", 0, kZfdItemSceneInfo, 1, 0, nullptr, 0},
    {13, "PresetInfo", "PST", 0, kZfdItemPresetInfo, 1, 0, nullptr, 0},
    {14, "ProjectInfo", "PRJ", 0, kZfdItemProjectInfo, 1, 0, nullptr, 0},
    {15, "ConsoleSetup", "CST", 2, kZfdItemConsoleSetup, 1, 2, kZfdConsoleSetupExcluded,
     static_cast<std::uint32_t>(sizeof(kZfdConsoleSetupExcluded) / sizeof(kZfdConsoleSetupExcluded[0]))},
    {16, "Diagnostics", "DIG", 0, kZfdItemDiagnostics, 1, 0, nullptr, 0},
    {17, "ConsoleStatus", "CSS", 0, kZfdItemConsoleStatus, 1, 0, nullptr, 0},
    {18, "Fading", nullptr, 0, kZfdItemFading, 1, 0, nullptr, 0},
};

}  // namespace

const MMSFieldDescriptor* getMMSFieldDescriptor(std::uint32_t index)
{
    // The index is unsigned, so one comparison covers the range: 18 gives the "Fading" row, 19
    // gives null.
    return index < kMMSFieldCount ? &kZfdTable[index] : nullptr;
}

}  // namespace ZORVAN
