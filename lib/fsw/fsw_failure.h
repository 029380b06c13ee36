#pragma once

#include "hlib_result.h"

#include <string>

// The log line of a failed save, export or extraction: which file, and why
// in the system's words.
//
//   "[E] <who> - <what> "<file>": <reason>"
//
// reason: the text (fsw_failureText: the system's, strerror, or fsw's own
// words where that would misname it) of the calling thread's last failed
// file step (fsw_lastFailure) since its last fsw_clearLastFailure; where
// that step acted on another file than file (a backup a project save
// writes first, a file of an extraction), that file's path comes first,
// "<path>: <reason>" (a temporary file beside file counts as file). With no
// failed step since the clear (the failure was not the file system's: an
// abort, a damaged source), "error 0x<result>". who names the place as
// "Class::method", what the operation ("cannot save"). Every path shows its
// control characters escaped (hlib_escapeText): a name cannot drive the
// terminal or forge a line. The log keeps 255 characters of a line: a long
// path gives up its beginning, never the reason.
//
// The operation log keeps the line in two forms (DBGC::LogRecord): the
// whole line above, which the terminal shows (as an error line) and the log
// export writes, and the user's
//
//   "<What> "<name>": <reason>"    e.g. Cannot save "Show.qzf": Read-only file system
//
// which the Log screen of the setup menu shows in its narrow row: what
// failed, the file's last name and the reason (another file by its last
// name too). The names are marked (hlib_rowName): where the row is too
// narrow for the whole text, it shortens them in their middle, and what
// failed and why stay whole. The debug log holds it as well. Any thread.

// The reason part of the line above for file and result.
[[nodiscard]] std::string fsw_failureReason(const char* file, HResult result);

// Writes the line; sourceFile and sourceLine (of the caller, see the macro)
// go with it as with H_LOG.
void fsw_logFailureAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                      HResult result);

// The same line, for a file the user knows by another name than its own (a
// scene's file by the scene's number and title): the whole line as above,
// and the Log screen's row
//
//   "<userWhat> "<userName>": <reason>"   e.g. Cannot store SCENE #A03 "Encore": Read-only file system
//
// ("<userWhat>: <reason>" for an empty userName; userName is escaped here).
void fsw_logFailureAsAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                        const char* userWhat, const char* userName, HResult result);

#define FSW_LOG_FAILURE(who, what, file, result) fsw_logFailureAt(__FILE__, __LINE__, (who), (what), (file), (result))
#define FSW_LOG_FAILURE_AS(who, what, file, userWhat, userName, result)                                              \
  fsw_logFailureAsAt(__FILE__, __LINE__, (who), (what), (file), (userWhat), (userName), (result))
