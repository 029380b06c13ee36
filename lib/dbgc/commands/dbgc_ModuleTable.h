#pragma once

#include "dbgc_DebugConsole.h"

#include <cstdint>

// The debug console's command-module table: the one table that both consoles
// of the debug-console thread are given. Row 0 is "Top", the module a console
// starts in. The rows, in this order: Top, Thread, Dsp, Hui, Scene, Library,
// Initialize, RecPlay, Sync, SlotCtrl, Mms (11).
//
// Top, Thread, Dsp, Hui, SlotCtrl and Mms are served here. Scene, Library,
// Initialize, RecPlay and Sync need the console core's services (lists,
// projects, user levels, the sync thread), which live above this library:
// the core registers their handlers into their rows (registerCommandModule)
// before its console thread starts. Until then those rows have no handler and
// the console answers "Error: command not found!" for them.
namespace DBGC {

constexpr std::uint32_t kCommandModuleCount = 11;

// The table and (count, may be null) its number of rows.
[[nodiscard]] const CommandModule* getCommandModules(std::uint32_t* count);

// Gives the row of that name (exact spelling) its handler. 0 when the row
// now has it (also when it had it already); 0x80000000 for a null handler, a
// name without a row, or a row served by another handler. Call before any
// console uses the table (the console reads the rows without a lock).
[[nodiscard]] HResult registerCommandModule(const char* name, CommandHandler handler);

// The handlers served by this library. Each: 0 or a failure code that the
// console reports with its module error line.

// "Top": "help" or "?" prints the common help and the module list under the
// output lock; any other word does nothing. 0; 0x80000000 without a word.
HResult dbgc_ModuleTop(DebugConsole* console, int argc, const StringElement* argv);
// "Thread": the thread list ("tlist") and the threads' log rings ("tlog",
// "tlogc") of the thread repository.
HResult dbgc_ModuleThread(DebugConsole* console, int argc, const StringElement* argv);
// "Dsp": its help, else the words posted to the thread "DSP" (command id
// 0x68838000), retried up to 3 times 100 ms apart while its queue is full.
HResult dbgc_ModuleDsp(DebugConsole* console, int argc, const StringElement* argv);
// "Hui": its help, else the words sent with waiting to the thread "HUI"
// (command id 0x20000000).
HResult dbgc_ModuleHui(DebugConsole* console, int argc, const StringElement* argv);
// "SlotCtrl": its help, else the words posted to the thread "SlotControl"
// (command id 0x53434442).
HResult dbgc_ModuleSlotCtrl(DebugConsole* console, int argc, const StringElement* argv);

}  // namespace DBGC
