#pragma once

#include <cstdarg>
#include <string>

// The debug console's answers are formatted by the C library's printf rules
// (its callers pass widths as '*' arguments, precisions, length modifiers
// and floating-point values, which the log formatter hlib_vsnprintfLogLine
// does not take), with the escaping of a log line: the text of every %s and
// %c argument shows its control characters escaped as hlib_escapeText
// writes them, so that a name from outside (a scene's title or comment, a
// file name, a console's name from the network) can neither clear, move or
// colour the client's terminal nor start a line of its own. As in a log
// line, the format's own characters (its line feeds and tabs) stand, and a
// %s that ends the format keeps the line feeds its text ends with: a line
// made elsewhere and passed through "%s" still ends its line. A width counts
// the escaped text; a precision counts the argument's bytes. %n writes
// nothing. Any thread.
//
// Appends the text to *out. False for a conversion the C library does not
// know or an incomplete one at the end of the format; what came before it is
// appended.
[[nodiscard]] bool dbgc_vformatEscaped(std::string* out, const char* format, va_list args);
