/*
 * Supplies the fixed data for two menus of buttons and the lookups that go with it. Each
 * descriptor row points to a look object defined above it, so both have to live as long as the
 * menus do. For the first menu a second list gives each widget name its tag, view and icon, and
 * the name is the key that joins the two. The same names also serve to find live child widgets and
 * disable some of them, the one action here that reaches beyond the data.
 */
#include "SettingMenuLooks.h"

#include <QWidget>

#include <cstring>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;

// A tile: one face (state 0) in font 0, white text on light grey, cyan
// while pressed, text centred; a push button bound to nothing.
ButtonStateProperty smkTile(const char* text)
{
    // The 1 is the number of states in use, so the second entry is just a blank filler. A second
    // face needs both a filled entry and a count of 2, as in smkRedSwitch().
    return {2, false, text, 0x84, 1,
            {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 1, "lightgray", "cyan"},
             {HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
            0};
}

// The red switch: toggled at release, its face linked to the value of
// parameter slot 0 (0 off, 1 red).
ButtonStateProperty smkRedSwitch(const char* text)
{
    // Type 3 makes the last two strings picture paths, while type 1 in smkTile() makes them colour
    // names. Type and strings therefore have to be changed together.
    return {0, true, text, 0x84, 2,
            {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off",
              ":/Common/Button/bt_off_handled"},
             {HVariant(std::int32_t(1)), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_red",
              ":/Common/Button/bt_red_handled"}},
            0};
}

// These are named objects, not temporaries, because SMK_BUTTON stores the address of its look in
// the row.
const ButtonStateProperty kSmkAbout = smkTile("About");
const ButtonStateProperty kSmkNetwork = smkTile("Network");
const ButtonStateProperty kSmkLog = smkTile("Log");
const ButtonStateProperty kSmkTime = smkTile("Time");
const ButtonStateProperty kSmkPhantom = smkRedSwitch("+48V Master");
const ButtonStateProperty kSmkSaveLoad = smkTile("Save/Load");
const ButtonStateProperty kSmkPreference = smkTile("Preference");
const ButtonStateProperty kSmkUserDefined = smkTile("User Defined Controls");
const ButtonStateProperty kSmkFaderBank = smkTile("Custom Fader Bank");
const ButtonStateProperty kSmkBus = smkTile("Bus Setup");
const ButtonStateProperty kSmkOmniOut = smkTile("OMNI OUT");
const ButtonStateProperty kSmkSlot = smkTile("Slot Setup");
const ButtonStateProperty kSmkRecallSafe = smkTile("Recall Safe");
const ButtonStateProperty kSmkHelp = smkTile("Help");
const ButtonStateProperty kSmkBrightness = smkTile("Brightness");
const ButtonStateProperty kSmkMuteGroup = smkTile("Mute Group");

// Stands for three initialisers, the address and the two links after it, so it fills three fields
// of a row and not one.
#define SMK_NONE nullptr, nullptr, nullptr
#define SMK_BUTTON(name, tag, x, y, w, h, look)                                                             \
    {kZwButton, name, tag, x, y, w, h, SMK_NONE, true, false, false, nullptr, nullptr, &look, nullptr}

// The switch row is written out in full because SMK_BUTTON leaves the address null, and
// smkRedSwitch() needs one to follow. The lower tile row splits the right block's 340 pixels into
// 113, 113 and 114, so it ends at 754 like the row above (584 + 170).
const ZorvanWidgetDescriptor kSmkMenu[] = {
    SMK_BUTTON("About", 16, 591, 355, 80, 70, kSmkAbout),
    SMK_BUTTON("Network", 12, 218, 355, 80, 70, kSmkNetwork),
    SMK_BUTTON("Log", 14, 415, 355, 80, 70, kSmkLog),
    SMK_BUTTON("Time", 13, 306, 355, 80, 70, kSmkTime),
    {kZwButton, "+48VMaster", 10, 325, 291, 150, 42, "/Setup/PhantomMaster:0/On:0", nullptr, nullptr, true, false,
     false, nullptr, nullptr, &kSmkPhantom, nullptr},
    SMK_BUTTON("SaveLoad", 1, 45, 93, 170, 88, kSmkSaveLoad),
    SMK_BUTTON("Preference", 2, 215, 93, 170, 88, kSmkPreference),
    SMK_BUTTON("UserDefined", 3, 45, 183, 170, 88, kSmkUserDefined),
    SMK_BUTTON("CustomFaderBank", 4, 215, 183, 170, 88, kSmkFaderBank),
    SMK_BUTTON("Bus", 5, 414, 93, 170, 88, kSmkBus),
    SMK_BUTTON("OMNI OUT", 6, 584, 93, 170, 88, kSmkOmniOut),
    SMK_BUTTON("Slot", 7, 414, 183, 113, 88, kSmkSlot),
    SMK_BUTTON("Recall Safe", 8, 527, 183, 113, 88, kSmkRecallSafe),
    SMK_BUTTON("Help", 15, 503, 355, 80, 70, kSmkHelp),
    SMK_BUTTON("Brightness", 11, 130, 355, 80, 70, kSmkBrightness),
    SMK_BUTTON("Mute Group", 9, 640, 183, 114, 88, kSmkMuteGroup),
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMK_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Names and tags repeat those of kSmkMenu, so a change to either has to be made in both. An entry
// too many fails to compile, but one too few leaves a null name at the end, which tileNamed()
// would pass to strcmp.
const SettingMenuTile kSmkTiles[SettingMenuLooks::kTileCount] = {
    {"About", 16, "View_SettingAbout", ":/Setting/Setup/icon_about"},
    {"Network", 12, "View_SettingNetwork", ":/Setting/Setup/icon_network"},
    {"Log", 14, "View_SettingLog", ":/Setting/Setup/icon_log"},
    {"Time", 13, "View_SettingDateTime", ":/Setting/Setup/icon_time"},
    {"+48VMaster", 10, "View_ConfirmPhantomMaster", nullptr},
    {"SaveLoad", 1, "View_SettingSaveLoad", ":/Setting/Setup/icon_saveload"},
    {"Preference", 2, "View_SettingPreference", ":/Setting/Setup/icon_preference"},
    {"UserDefined", 3, "View_SettingUserDefined", ":/Setting/Setup/icon_userdefined"},
    {"CustomFaderBank", 4, "View_SettingFaderBank", ":/Setting/Setup/icon_cfb"},
    {"Bus", 5, "View_SettingBus", ":/Setting/Setup/icon_mixerconfig"},
    {"OMNI OUT", 6, "View_SettingOmniOut", ":/Setting/Setup/icon_omniout"},
    {"Slot", 7, "View_SettingSlotSetup", ":/Setting/Setup/icon_slotsetup"},
    {"Recall Safe", 8, "View_SettingRecallSafe", ":/Setting/Setup/icon_recallsafe"},
    {"Help", 15, "View_HelpTutorial", ":/Setting/Setup/icon_help"},
    {"Brightness", 11, "View_SettingBrightness", ":/Setting/Setup/icon_brightness"},
    {"Mute Group", 9, "View_SettingMuteGroupAssign", ":/Setting/Setup/icon_mute_group"},
};

// The order has no effect, but the closing null does: disableEditorEntries() stops only there. The
// spelling has to match the widget names in kSmkMenu exactly.
const char* const kSmkEditorDisabled[] = {"Brightness", "Preference", "SaveLoad", "Help", "Network",
                                          "Time",       "About",      "Slot",     nullptr};

const ButtonStateProperty kSmkUserPreference = smkTile("Preference");
const ButtonStateProperty kSmkUserDefinedControls = smkTile("User Defined\nControls");
const ButtonStateProperty kSmkUserSaveLoad = smkTile("Save/Load");
const ButtonStateProperty kSmkUserBrightness = smkTile("Brightness");
const ButtonStateProperty kSmkUserFaderBank = smkTile("Custom Fader\nBank");
const ButtonStateProperty kSmkUserLock = smkTile("Lock");
const ButtonStateProperty kSmkUserHelp = smkTile("Help");
const ButtonStateProperty kSmkUserAccount = smkTile("User Account");
const ButtonStateProperty kSmkUserSwitch = smkTile("Switch User");

// Tags are numbered separately from the setup menu: "Preference" is 1 here and 2 there. A tag
// therefore has meaning only together with the menu it came from.
const ZorvanWidgetDescriptor kSmkUserMenu[] = {
    SMK_BUTTON("Preference", 1, 230, 192, 140, 90, kSmkUserPreference),
    SMK_BUTTON("UserDefined", 2, 60, 98, 140, 90, kSmkUserDefinedControls),
    SMK_BUTTON("SaveLoad", 3, 600, 144, 140, 90, kSmkUserSaveLoad),
    SMK_BUTTON("Brightness", 5, 60, 192, 140, 90, kSmkUserBrightness),
    SMK_BUTTON("CustomFaderBank", 6, 230, 98, 140, 90, kSmkUserFaderBank),
    SMK_BUTTON("Lock", 7, 297, 352, 90, 75, kSmkUserLock),
    SMK_BUTTON("Help", 8, 412, 352, 90, 75, kSmkUserHelp),
    SMK_BUTTON("UserAccount", 4, 430, 144, 140, 90, kSmkUserAccount),
    SMK_BUTTON("SwitchUser", 9, 658, 352, 100, 75, kSmkUserSwitch),
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMK_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef SMK_BUTTON
#undef SMK_NONE

}  // namespace

const ZorvanWidgetDescriptor* SettingMenuLooks::menuTable() { return kSmkMenu; }

const SettingMenuTile* SettingMenuLooks::menuTiles() { return kSmkTiles; }

// Searches kSmkTiles from the front and returns a pointer into it, so the caller must not free it.
// The match is exact, including case and spaces: "OMNI OUT" is found, "OmniOut" is not.
const SettingMenuTile* SettingMenuLooks::tileNamed(const char* name)
{
    // strcmp may not be given a null pointer, so a missing name is answered like an unknown one.
    if (name == nullptr) {
        return nullptr;
    }
    for (const SettingMenuTile& tile : kSmkTiles) {
        if (std::strcmp(tile.name, name) == 0) {
            return &tile;
        }
    }
    return nullptr;
}

const char* const* SettingMenuLooks::editorDisabledNames() { return kSmkEditorDisabled; }

int SettingMenuLooks::disableEditorEntries(QWidget& view)
{
    int disabled = 0;
    for (const char* const* name = kSmkEditorDisabled; *name != nullptr; ++name) {
        // findChild compares object names and searches nested children too, so an entry need not
        // be a direct child of view.
        QWidget* child = view.findChild<QWidget*>(QString::fromUtf8(*name));
        if (child != nullptr) {
            child->setEnabled(false);
            // Counts the children found, even if they were disabled before, so a second call gives
            // the same number. With all eight names present the answer is 8.
            ++disabled;
        }
    }
    return disabled;
}

const ZorvanWidgetDescriptor* SettingMenuLooks::userMenuTable() { return kSmkUserMenu; }

}  // namespace ZORVAN
