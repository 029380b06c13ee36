#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <string>

// Debug break and the two-step log macro of the whole system.
//
// H_DBGBRK() records a data-logger entry (debug ring, level 5) and prints
// "****** H_DBGBRK <file>:[<line>]" on the debug console; it never stops the
// program, the caller goes on (usually returning an error code).
//
// H_LOG("[E] Class::method - text %s\n", arg) prints one console line
//   "<file, left in 23 columns>\t[<line, 5 columns>]:\t<text>"
// and records the text in the data logger with level 3 for "[E]", 2 for
// "[W]" and 1 otherwise. The format uses the hlib_snprintf vocabulary. A
// terminal that shows warnings and errors only (dbgc_setTerminalEcho) shows
// such a line's text without the file and line.
//
// Threads: hlib_logLocation takes the console output lock and
// hlib_logPrintf releases it; the remembered file and line between the two
// calls are process-wide and belong to the lock holder. The lock is not
// recursive: nothing between the two calls may log. Always use H_LOG rather
// than calling the two halves by hand.

// Records and prints the debug break for file and line; answers 0.
HResult hlib_dbgbrk(const char* file, int line);

// First half of H_LOG: keeps the part of file after its last '\\' or '/',
// takes the console output lock and remembers file and line (the location
// prefix is printed with the text). Answers 0.
HResult hlib_logLocation(const char* file, int line);

// Second half of H_LOG: formats with hlib_vsnprintfLogLine (the text of
// every %s and %c argument shows its control characters escaped, the
// format's own line feeds and tabs stand; the same text on the console and
// in the data logger, up to DBGC_LOG_TEXT_MAX characters: a longer one
// keeps what fits and ends in "..."), records the text, prints the
// location prefix and the text (the text of a warning or error line also on
// a terminal that takes no information, dbgc_setTerminalEcho), then releases the
// console output lock. Answers 0. A null format logs nothing but
// still releases the lock.
HResult hlib_logPrintf(const char* format, ...);

// A log line the caller made ready, for lines the log keeps in two forms:
// text, the whole line ("[E] Class::method - what \"<path>\": reason\n")
// that the console prints with the location of file and line and the log
// export writes, and userText (may be null), the same in the user's terms
// for the Log screen (DBGC::LogRecord). Both are taken as they stand: what
// came from outside in them is escaped already (hlib_escapeText). The level
// follows text's mark as for H_LOG; ring is the data logger's (0, the
// operation log the Log screen shows, also goes into the debug log).
// Takes and releases the console output lock as H_LOG does. Answers 0;
// 0x80000000 for a null text, which logs nothing.
HResult hlib_logLineAt(const char* file, int line, std::int32_t ring, const char* text, const char* userText);

// The names in a user text that the Log screen's row may shorten: a file's
// name, a scene's or a library item's title. The row is narrow; where the
// whole text does not fit it, the marked names give up their middles first,
// so that what failed and why stay whole. Each such name stands between
// HLIB_ROW_NAME_BEGIN and HLIB_ROW_NAME_END. A name in a log line is escaped
// (hlib_escapeText), so it never holds either mark. Whatever shows a user
// text shows it without the marks (hlib_userTextShown).
constexpr char HLIB_ROW_NAME_BEGIN = '\x0e';
constexpr char HLIB_ROW_NAME_END = '\x0f';
// escapedName between the two marks.
[[nodiscard]] std::string hlib_rowName(const std::string& escapedName);
// userText without its marks, as the user reads it.
[[nodiscard]] std::string hlib_userTextShown(const std::string& userText);

#define H_DBGBRK() hlib_dbgbrk(__FILE__, __LINE__)
#define H_LOG(...) (hlib_logLocation(__FILE__, __LINE__), hlib_logPrintf(__VA_ARGS__))
