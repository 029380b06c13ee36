#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <cstdint>

namespace MMSFUNC {
class ExclusiveUserLevel;
class ExclusiveUserLevelFilter;
}

// User levels: what the current user may change, per channel and control
// group and per system function, from the permissions in "Security"
// (UserAccount/QZ) and the current user number in "StaticSetup". The module
// binds those parameters once (initialize), gives the model-specific
// user-level data and filter their lock "UserLevelFilter", and locks the
// console at start when the current user has a password.
//
// Threads: initialize, finalize and releaseConsoleLock from the
// device-control thread and the GUI; the questions from any thread (each read
// locks the memory field). While not initialised every question answers
// "permitted".
namespace ZORVAN {

class IDebugPrint;

class ZorvanUserLevel {
public:
    // 0x80000000 when initialised already or a part cannot be made (then
    // everything is undone). Unbound permission parameters are debug breaks,
    // not failures.
    [[nodiscard]] static HResult initialize();
    // Always 0.
    static HResult finalize();
    [[nodiscard]] static bool isInitialized();
    // The user-level data; null when not initialised.
    static MMSFUNC::ExclusiveUserLevel* getUserLevel();
    // The active user-level filter, or none (then every write is permitted).
    // initialize sets it; setUserLevelFilter lets a test or tool put another
    // in place (not owned).
    static void setUserLevelFilter(MMSFUNC::ExclusiveUserLevelFilter* filter);
    static MMSFUNC::ExclusiveUserLevelFilter* getUserLevelFilter();
    [[nodiscard]] static bool isConsoleLocked();
    // 0x80000000 when not initialised; writes 0 to "ConsoleLock/Lock" when
    // locked at start.
    static HResult releaseConsoleLock();
    // Prints the user's account and permissions; the password is masked.
    // 0x80000000 when not initialised or without console.
    static HResult dump(IDebugPrint* console, std::int32_t user);

    // Installs the model framework's write check, which asks the active
    // filter for every write; removeWriteCheck takes it out again. Call both
    // from the thread that owns the GUI models, while no write runs.
    static void installWriteCheck();
    static void removeWriteCheck();
};

// Stateless: built on the stack where it is needed.
class ZorvanUserLevelFacade {
public:
    virtual ~ZorvanUserLevelFacade() = default;
    // Control groups 0 NAME, 1 HA, 2 INSEL, 3 FX/GEQ, 4 PROC, 5 SEND, 6 FADER,
    // 7 GAIN/PHY, 8 OTHER; 9 the with-send flag; 10 every group that applies.
    [[nodiscard]] bool isChannelOperationPermitted(const ZorvanChInfo& channel, std::int32_t group);
    // Items 0..22 (0..3 have two elements).
    [[nodiscard]] bool isFunctionPermitted(std::uint32_t item, std::uint32_t element);
    // Raises the warning "WMID_PERMISSION_DENIED"; answers 0.
    HResult notifyPermissionDenied();
};

}  // namespace ZORVAN
