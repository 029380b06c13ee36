#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "ZorvanChInfo.h"

// The widget tables and looks of the mute-group assign screen
// ("View_SettingMuteGroupAssign"), of the OMNI OUT patch screen
// ("View_SettingOmniOut") with its grid of output sources, and of the
// network screen ("View_SettingNetwork", complete but built by no screen).
// Static records, filled before the Qt application starts and never
// written afterwards; read from the Qt main thread.
namespace ZORVAN {

struct MuteGroupOmniOutNetworkLooks {
    static constexpr int kOmniOutRows = 4;
    static constexpr int kOmniOutColumns = 8;

    // The mute-group assign screen; its master switch is bound to
    // "/Setup/MuteMaster:#SEL_GRP/On:0", the screen expanding #SEL_GRP.
    static const ZorvanWidgetDescriptor* muteGroupAssignTable();
    // The two background panels of the OMNI OUT screen.
    static const ZorvanWidgetDescriptor* omniOutTable();
    // The OMNI OUT sources, 4 rows of 8 read row by row: kOmniOutRows *
    // kOmniOutColumns entries, of which the invalid ones get no button.
    static const ZorvanChInfo* omniOutSources();
    // The network screen: two mode buttons on
    // "/ConsoleStatus/GUI:0/View_SettingNetwork:0/Mode:0" ("Static IP" lit
    // at 1, "DHCP" at 0), captions and address boxes, tags from 32768.
    static const ZorvanWidgetDescriptor* networkTable();
};

}  // namespace ZORVAN
