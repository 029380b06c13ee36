#pragma once

#include "hlib_result.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct stat;

// The single file steps that the manager's copy utilities
// (ZorvanEditorFileUtility) and the settle of its change records
// (ZorvanEditorChangeRecords) both take, each through the system's file API
// (lib/fsw, whose fault injection reaches it). Paths are absolute or
// relative to the working folder, with "/"; no step follows a link at the
// path it is given. Any thread.
namespace ZORVAN {
namespace EditorFileSteps {

// The path's bytes for the system (QFile::encodeName).
[[nodiscard]] QByteArray nameOf(const QString& path);
// The entry at path itself (a link is not followed); false when none.
[[nodiscard]] bool statOf(const QString& path, struct stat* st);
[[nodiscard]] bool exists(const QString& path);
[[nodiscard]] QString join(const QString& folder, const QString& name);

// Runs step on a regular file without its owner's write permission (which
// fsw refuses to delete or replace) after giving it that permission alone;
// when the step fails the file gets its exact mode back. Other entries run
// the step as they are.
[[nodiscard]] HResult withOwnerWrite(const QString& path, const std::function<HResult()>& step);

// The flush of the folder that holds path (its entries on the disk), and of
// folder itself; a failure is logged.
[[nodiscard]] bool flushFolderOf(const QString& path);
[[nodiscard]] bool flushFolder(const QString& folder);

// Deletes the file at path (one without its owner's write permission too).
[[nodiscard]] bool removeFile(const QString& path);
// Removes the folder tree at folder, the deepest entries first; links in it
// are removed, never followed (the removals reach the disk with the flush
// of the tree's parent, which the callers make). stop (when set) is asked
// before each entry: true ends the removal there, answering false.
[[nodiscard]] bool removeTree(const QString& folder, const std::function<bool()>& stop = {});
// What stands of fsw_copyFile's temporaries beside destination (whose
// writer is gone) goes.
[[nodiscard]] bool removeCopyTemporaries(const QString& destination);

// Whether path lies in a folder of the console's scene or library banks
// (below the data root's scene list or library folder), whose files the
// lists name.
[[nodiscard]] bool isInConsoleBank(const QString& path);

}  // namespace EditorFileSteps
}  // namespace ZORVAN
