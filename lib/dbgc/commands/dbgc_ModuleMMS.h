#pragma once

#include "dbgc_DebugConsole.h"

#include <cstdint>

// "Mms": reads, writes, lists, resets, exports and imports the parameter
// memory by address, through the memory broker's facades (one per memory
// field, opened by the field's name). Its commands ("init", "prm", "get",
// "set", "facade", "setDefault", "export", "import", "t", "?") print through
// the process-wide debug output (dbgc_printf), so their answers reach every
// debug channel.
//
// An address is a text, a colon and the element indices of its levels
// separated by any non-digit ("InputChannel/PEQ/Bank/Band/Gain:1,0,2,3");
// missing indices are 0. An address of more than 120 characters, more than
// five indices or an index past 32 bits names no element: the command
// prints its failure line and nothing is read or written.
//
// State, shared by both consoles and kept for the process: the selected
// facade (or none: each command then opens one on "Mixing" for its own
// duration) and the transfer buffer of "export" and "import". "import"
// writes exactly the bytes of the last successful export, and nothing before
// one.
//
// Threads: the debug-console thread. A facade is used by the thread that
// opened it; the state is guarded for callers outside that thread (tests).
namespace DBGC {

// The module handler (row "Mms" of the module table). Up to 16 words are
// used (a 17th is reported as a debug break and dropped). 0, or the failure
// of the command (its error line printed).
HResult dbgc_ModuleMMS(DebugConsole* console, int argc, const StringElement* argv);

// The facade table: the 19 memory-field names in the module's order.
constexpr std::uint32_t kMMSFacadeCount = 19;
[[nodiscard]] const char* getMMSFacadeName(std::uint32_t index);

// Releases the selected facade through the broker and forgets the transfer
// buffer. Call before the broker forgets its fields (end of program, tests).
void resetMMSModule();

}  // namespace DBGC
