#pragma once

#include "dbgc_DebugConsole.h"

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>

namespace TMS {
class AbstractMessage;
}

// What the command modules share: their help printing, the checks of the
// words they are given (numbers, plain names) and the message that passes
// the words on to another thread. Used by the modules of this library and by
// the modules that the console core registers into the table.
namespace DBGC {

// Prints the lines as they are (each its own print call, so that each line
// reaches the channel whole); with underLock inside the process-wide output
// lock. 0; 0x80000000 for a null console or list.
HResult printHelpLines(DebugConsole* console, const char* const* lines, std::size_t count, bool underLock);
template <std::size_t N>
HResult printHelpLines(DebugConsole* console, const char* const (&lines)[N], bool underLock) {
  return printHelpLines(console, lines, N, underLock);
}

// The whole word as an unsigned decimal number of 32 bits: 0 with *value
// set; 0x80000000 for none, an empty word, any character other than a digit,
// or a number past 0xFFFFFFFF (*value then untouched).
[[nodiscard]] HResult parseDecimal(const StringElement& word, std::uint32_t* value);

// True for a name that stays inside the folder it is joined to: not empty,
// at most 255 bytes, no '/', '\\' or ':' (no separator, no drive), no
// control character, not "." and no ".." anywhere in it.
[[nodiscard]] bool isPlainName(const char* name);

// Builds the application message (class 2) of a module that passes its words
// on: "CommandName" the first word and "Parameter1" to "Parameter3" the next
// ones. emptyForMissing: a missing word gives an empty text; otherwise the
// parameters stop at the first missing word. 0, or 0x80000000 when the
// message cannot take a value (or there is no word).
[[nodiscard]] HResult makeWordsMessage(TMS::AbstractMessage* message, std::int32_t commandId, int argc,
                                       const StringElement* argv, bool emptyForMissing);

}  // namespace DBGC
