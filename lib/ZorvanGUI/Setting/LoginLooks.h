#pragma once

#include "ZorvanWidgetDescriptor.h"

// The widget table of the console's login setup screen ("View_SettingLogin"):
// a separator line below its user list and the push buttons to the console
// lock and to the user accounts. Static: filled before the Qt application
// starts, never written afterwards; the editor builds no login screen.
namespace ZORVAN {

struct LoginLooks {
    // "BorderLine", "ConsloeLock" (tag 1) and "UserAccount" (tag 2), ended
    // by a type-0 record.
    static const ZorvanWidgetDescriptor* table();
};

}  // namespace ZORVAN
