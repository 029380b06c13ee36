#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <cstdint>

class QWidget;

// The widget tables and looks of the setup menu ("View_SettingMenu") and of
// the per-user menu ("View_UserSettingMenu", complete but built by no
// screen). The records are static: filled before the Qt application starts
// and never written afterwards. Read from the Qt main thread.
namespace ZORVAN {

// One tile of the setup menu: its widget name and tag, the view the menu
// opens for it (with "_LeftButton" = "View_SettingMenu") and the icon the
// menu paints on it (its "_handled" variant while pressed; null for the
// +48V switch, which opens its confirmation instead).
struct SettingMenuTile {
    const char* name;
    std::int32_t tag;
    const char* opens;
    const char* icon;
};

struct SettingMenuLooks {
    static constexpr int kTileCount = 16;
    static constexpr int kUserTileCount = 9;

    // The 16 buttons of the setup menu in build order, ended by a type-0
    // record.
    static const ZorvanWidgetDescriptor* menuTable();
    // The menu's tiles in the order of menuTable(): kTileCount entries.
    static const SettingMenuTile* menuTiles();
    // The tile of a widget name, or null.
    static const SettingMenuTile* tileNamed(const char* name);
    // The widget names the setup menu disables inside the editor, ended by
    // a null entry.
    static const char* const* editorDisabledNames();
    // Disables every child of view named in editorDisabledNames() (a name
    // without a child is skipped); answers how many were disabled.
    static int disableEditorEntries(QWidget& view);
    // The 9 buttons of the per-user menu, ended by a type-0 record.
    static const ZorvanWidgetDescriptor* userMenuTable();
};

}  // namespace ZORVAN
