#pragma once

#include "hlib_result.h"

// The debug console's "file" command module.
//
// argv[0] is the command word, the rest its arguments:
//   pack   <output folder> <output file> <input folder> <version> [xor]
//          packs the input folder into an archive of family "QZ" (level 6);
//          the version text is a kind letter (R/r or V/v), three digits and an
//          optional letter ("R100", "V210b"); the first character of the
//          optional fifth argument is the XOR byte of the file bodies.
//   unpack <input folder> <input file> <output folder>
//          extracts an archive of family "QZ" into the output folder.
// Answers 0 on success, 0x80000000 for missing arguments, an unknown command
// word or a failed step (the failing layer's result where it has one).
// Runs on the debug console's thread; blocks until the archive is written.
[[nodiscard]] HResult dbgc_fileCommand(int argc, const char* const* argv);
