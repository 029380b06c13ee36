#pragma once
// The estimate made before a project load: two 32-bit words, copied as they
// are from the loader to whoever shows the load's progress.
#include <cstdint>

namespace MMSFUNC {

struct LoadPreCheckResult {
    uint32_t result = 0;     // estimated result code of the load
    uint32_t detail = 0;     // loader-specific detail (item counts, flags)
};
static_assert(sizeof(LoadPreCheckResult) == 8, "two 32-bit words");

} // namespace MMSFUNC
