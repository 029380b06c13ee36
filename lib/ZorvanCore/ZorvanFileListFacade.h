#pragma once

#include "fcache_MBDF.h"
#include "hlib_result.h"
#include "mmsf_Exclusive.h"
#include "mmsf_LoadItemSelector.h"

// The project-file module: the one list of project files (".qzf") of the
// storage folder, opened by the device-control thread, and the stateless
// facade through which views reach it, start a project load or save, change
// the folder and abort a running load or save.
//
// Threads: open, close and check from the device-control thread; the facade
// from any thread. The abort flag is atomic: set by the GUI, polled by the
// running load or save.
namespace ZORVAN {

// 0x80000000 when open already, or when the list cannot be made (nothing
// stays open). folder null: ".".
[[nodiscard]] HResult openProjectFileList(const char* folder, MMSFUNC::ILibraryListObserver* observer);
// 0 always.
HResult closeProjectFileList();
// 0x80000000 when not open; else the list checks its folder; 0.
HResult checkProjectFileList();

class ZorvanFileListFacade {
public:
    virtual ~ZorvanFileListFacade() = default;
    // Null while closed.
    [[nodiscard]] MMSFUNC::ExclusiveFileList* getFileList();
    [[nodiscard]] FILECACHE::AbortFlag* getAbortFlag();
    // Sets the abort flag; 0.
    HResult abort();
    // Posts "ChangeDir" with "Path" to "DeviceControl".
    [[nodiscard]] HResult changeDirectory(const char* path);
    // Without the "General/FileLoad" permission: the permission notice and
    // 0x80000000, nothing sent. Otherwise clears the abort flag and posts
    // "LoadProject" ("FileName", "Path" when given, and the selection the
    // filler writes) to "DeviceControl".
    [[nodiscard]] HResult loadProject(const char* path, const char* fileName,
                                      const MMSFUNC::LoadItemSelector* filler);
    // Clears the abort flag and posts "SaveProject" ("FileNameWithoutExtention",
    // "Comment", "Path" and "OldFileName" when given) to "DeviceControl".
    [[nodiscard]] HResult saveProject(const char* path, const char* baseName, const char* comment,
                                      const char* oldFileName);
};

}  // namespace ZORVAN
