#pragma once

#include "hlib_result.h"

namespace MMSFUNC {
class ExclusiveUserLevelFilter;
}

// User levels of the console as the model framework meets them.
namespace ZORVAN {

class ZorvanUserLevel {
public:
    // The active user-level filter while the user-level data are set up,
    // otherwise none. The user-level data are not built yet, so this answers
    // none and every write is permitted.
    static MMSFUNC::ExclusiveUserLevelFilter* getUserLevelFilter();

    // Installs the model framework's write check, which asks the active
    // filter for every write; removeWriteCheck takes it out again. Call both
    // from the thread that owns the GUI models, while no write runs.
    static void installWriteCheck();
    static void removeWriteCheck();
};

// Stateless: built on the stack where it is needed.
class ZorvanUserLevelFacade {
public:
    // Raises the warning "WMID_PERMISSION_DENIED"; answers 0.
    HResult notifyPermissionDenied();
};

}  // namespace ZORVAN
