#pragma once

#include "dbgc_DebugConsole.h"

#include <cstdint>

// The debug console's command-module table: the one table that both consoles
// of the debug-console thread are given. Row 0 is "Top", the module a console
// starts in; further modules join as rows of this table.
namespace DBGC {

// The table and (count, may be null) its number of rows.
[[nodiscard]] const CommandModule* getCommandModules(std::uint32_t* count);

// The "Top" module: "help" or "?" prints the common help and the module list
// under the output lock; any other word does nothing. 0; 0x80000000 without
// a word.
HResult dbgc_ModuleTop(DebugConsole* console, int argc, const StringElement* argv);

}  // namespace DBGC
