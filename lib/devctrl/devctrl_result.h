#pragma once

#include "hlib_result.h"

// Result codes of the device-control broker, its facades and the memory lock.
namespace DeviceControl {

constexpr HResult DEVCTRL_OK = 0;
constexpr HResult DEVCTRL_E_FAIL = 0x80000000u;          // lock misuse, failed lock acquisition
constexpr HResult DEVCTRL_E_NOTASKID = 0x80000001u;      // the caller's task id cannot be read
constexpr HResult DEVCTRL_E_ARGUMENT = 0x80000002u;      // bad argument
constexpr HResult DEVCTRL_E_NOMEMORY = 0x80000003u;      // allocation failed
constexpr HResult DEVCTRL_E_NOTOPEN = 0x80000004u;       // item not open / field busy / facade without field / initialised twice
constexpr HResult DEVCTRL_E_NOFIELD = 0x80000005u;       // no root item, no field, invalid access mode
constexpr HResult DEVCTRL_E_NOITEM = 0x80000006u;        // no such item (or bad path component)
constexpr HResult DEVCTRL_E_LIMIT = 0x80000007u;         // user count at its limit
constexpr HResult DEVCTRL_E_EXISTS = 0x80000008u;        // name exists / subscription failed at open
constexpr HResult DEVCTRL_E_NOTINIT = 0x80000009u;       // broker not initialised
constexpr HResult DEVCTRL_E_REFUSED = 0x8000000au;       // read-only facade, wrong registrant, unsupported

}  // namespace DeviceControl
