#pragma once

#include "ZorvanWidgetDescriptor.h"

// The widget tables and looks of the user-defined control screens: the
// overview ("View_SettingUserDefined") with its key, knob and foot-switch
// pages, and the three assignment pop-ups. Every tag from 8 to 73 of the
// overview names one widget. Static records, filled before the Qt
// application starts and never written afterwards; Qt main thread.
namespace ZORVAN {

struct UserDefinedLooks {
    static constexpr int kFirstCellTag = 8;
    static constexpr int kLastCellTag = 73;

    // The four panels "Tab", "KEY", "KNOB" and "FOOT" with their children;
    // the page tabs write 0, 1 or 2 to
    // "/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0".
    static const ZorvanWidgetDescriptor* overviewTable();
    // The assignment pop-ups: letter label (tag 1) and the three column
    // titles "TitleFunc", "TitleParam1", "TitleParam2" (tag 2).
    static const ZorvanWidgetDescriptor* keyPopupTable();
    static const ZorvanWidgetDescriptor* knobPopupTable();
    static const ZorvanWidgetDescriptor* footSwitchPopupTable();
};

}  // namespace ZORVAN
