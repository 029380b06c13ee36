#pragma once

#include "LogItemCacheList.h"

#include "hlib_result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The operation-log export: the text of a ring's records and its safe
// writing. Qt main thread (the log screen); the file functions are the
// system's file layer (fsw), so the fault injection reaches every step.
namespace ZORVAN {

// One export line per row, in the order given, with the date and time
// formats of the console (see logExportLine).
QByteArray logExportText(const std::vector<LogItemCache>& rows, std::int32_t dateFormat, std::int32_t timeFormat);

// Writes bytes as the file at path: into a new temporary file beside it
// ("<folder>/.<name>.<random>.tmp", made by fsw_createTemporary, so a link
// or file another account planted in a shared folder is never written
// through nor renamed into place), readable by the user alone while it is
// written, then given the mode and group of the file it replaces (a new
// file's: 0666 less the umask), flushed, renamed over path and the folder
// flushed (fsw_saveFile). Only a regular file at path is replaced: a
// symbolic link there is refused as it stands (FswSaveLinks::Never: the
// name is one the user picked in a dialog, or on the console's storage one
// anybody can foresee), as are a folder, a device, a pipe or a socket;
// the link and what it names stay as they were. Any failure removes the
// temporary file and leaves whatever stood at path as it was; the result is
// the failing step's (the refusal, the create, the write, the flush or the
// rename), else 0, and the failure is the thread's last (fsw_lastFailure).
[[nodiscard]] HResult writeLogExportFile(const QString& path, const QByteArray& bytes);

// The export's own line once it is written, "Log Exported to "<name>"" (the
// file's last name, escaped, shortened in its middle so that the line fits
// the Log screen's row): raised as the finished save's message, so that the
// log tells an export from a project save.
QByteArray logExportedText(const QString& path);

}  // namespace ZORVAN
