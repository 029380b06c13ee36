#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <QRect>

#include <cstdint>

// The widget tables, looks and pull-down items of the preference screen
// ("View_SettingPreference" with its page widget "Widget_SettingPreference")
// and of the time screen ("View_SettingTime"), both built by no screen of
// the editor, and the two labels of one operation-log row
// ("Widget_LogListCell"). Static records, filled before the Qt application
// starts and never written afterwards; Qt main thread.
namespace ZORVAN {

// One item of a pull-down: the value it writes and its text.
struct SettingMenuItem {
    std::int32_t value;
    const char* text;
};

// One preference page: its title in the page menu and its widgets.
struct PreferencePage {
    const char* title;
    const ZorvanWidgetDescriptor* table;
};

struct PreferenceTimeLogRowLooks {
    static constexpr int kPreferencePageCount = 5;
    // Where the page widget stands on the preference screen.
    static QRect preferencePageRect() { return QRect(380, 74, 396, 322); }

    // "Auto CH Select", "Confirmation", "Help", "Key Function", "Others";
    // null outside 0-4.
    static const PreferencePage* preferencePage(int index);
    // "BasePreferenceMenuList", the place of the page menu.
    static const ZorvanWidgetDescriptor* preferenceScreenTable();
    // The pull-down items in menu order, with their count.
    static const SettingMenuItem* delayScaleItems(int& count);
    static const SettingMenuItem* frameRateItems(int& count);
    static const SettingMenuItem* usbOutputItems(int& count);
    // "Setting" and "Clock".
    static const ZorvanWidgetDescriptor* timeScreenTable();
    // "Comment" (tag 100) and "Timestamp" (tag 101); the row sets their
    // texts and colours itself.
    static const ZorvanWidgetDescriptor* logRowTable();
};

}  // namespace ZORVAN
