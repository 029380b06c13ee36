#pragma once

#include "hlib_result.h"

#include <cstdint>

// Debug breaks of the GUI libraries: each names the source file and line
// that reports it, goes to the runtime's debug-break report and is counted,
// so that callers (and tests) can see that a break was reported. The program
// always goes on.
namespace UIWidgets {

struct DebugBreakRecord {
    const char* file = nullptr;
    int line = 0;
};

// Reports the break and returns 0.
HResult reportDebugBreak(const char* file, int line);
// The number of breaks reported so far, and the last one (GUI thread).
std::uint32_t debugBreakCount();
DebugBreakRecord lastDebugBreak();

}  // namespace UIWidgets
