#pragma once

#include "hlib_result.h"

#include <cstdint>

namespace TMS {
class SystemThread;
struct SystemInfoDefinition;
}

// The system-information items of the program ("ProductState", "RunMode",
// "DebugState", "MMSState", "EditorState", ...): one constant table that the
// "System" thread defines at its initialisation.
namespace ZORVAN {

constexpr std::uint32_t kSystemInfoDefinitionCount = 16;

// The 16 rows, in order.
const TMS::SystemInfoDefinition* getSystemInfoDefinitions();

// Defines every row in the thread's current and pending system information;
// the thread's result (negative on failure, the caller then fails its
// initialisation). 0x80000000 for a null thread.
[[nodiscard]] HResult defineSystemInfo(TMS::SystemThread* systemThread);

}  // namespace ZORVAN
