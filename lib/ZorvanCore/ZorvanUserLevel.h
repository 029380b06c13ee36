#pragma once

#include "hlib_result.h"

namespace MMSFUNC {
class ExclusiveUserLevelFilter;
}

// User levels of the console as the model framework meets them.
namespace ZORVAN {

class ZorvanUserLevel {
public:
    // The active user-level filter, or none (then every write is
    // permitted). The console's user-level service sets it once its filter
    // is initialised and withdraws it (null) before the filter goes away.
    // Any thread; the filter itself is not owned.
    static void setUserLevelFilter(MMSFUNC::ExclusiveUserLevelFilter* filter);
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
