#pragma once

#include "hlib_result.h"

#include <string>

// The log line of a failed save, export or extraction: which file, and why
// in the system's words.
//
//   "[E] <who> - <what> "<file>": <reason>"
//
// reason: the system's text (strerror) of the calling thread's last failed
// file step (fsw_lastFailure) since its last fsw_clearLastFailure; where
// that step acted on another file than file (a backup a project save
// writes first, a file of an extraction), that file's path comes first,
// "<path>: <reason>" (a temporary file beside file counts as file). With no
// failed step since the clear (the failure was not the file system's: an
// abort, a damaged source), "error 0x<result>". who names the place as
// "Class::method", what the operation ("cannot save").
//
// The line goes to the operation log (the Log screen of the setup menu
// shows it; the debug log holds it as well) and to the debug console as an
// error line, which the editor's terminal shows. Any thread.

// The reason part of the line above for file and result.
[[nodiscard]] std::string fsw_failureReason(const char* file, HResult result);

// Writes the line; sourceFile and sourceLine (of the caller, see the macro)
// go with it as with H_LOG.
void fsw_logFailureAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                      HResult result);

#define FSW_LOG_FAILURE(who, what, file, result) fsw_logFailureAt(__FILE__, __LINE__, (who), (what), (file), (result))
