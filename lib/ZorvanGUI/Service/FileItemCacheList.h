#pragma once

#include "Service/FileItemCache.h"

#include "ZorvanItemCache.h"

#include "hlib_result.h"
#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MMSFUNC {
class IFileList;
class LoadItemSelector;
}

// One folder of the console's storage (the project folder of the project
// file list, reached through ZorvanFileListFacade) as rows of folders,
// project files and other files, with hidden entries kept apart, and the
// few operations of the save and load screen on a row: enter a folder,
// protect a file, load a project.
//
// The storage row's members as this list fills them: displayValue the
// entry's handle name, displayName the name without ".qzf" for a project
// file, fileName the full name, kind 0 folder / 1 project file / 2 other,
// attribute the hidden attribute (0 or 1), flag the read-only (protect)
// attribute (0 or 1), timeText the formatted time stamp. The project file
// list of this program keeps no comment apart from the file, so comment
// stays empty.
//
// The owner sets storageReady and rootPath from the storage's state and
// calls refreshPath and update after every folder change; every operation
// fails while the storage is not ready. Qt main thread only.
namespace ZORVAN {

class FileItemCacheList : public ItemCacheListT<FileItemCache> {
public:
    FileItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat);
    ~FileItemCacheList() override;

    // Rebuilds rows and hiddenRows from the file list; newItem names the
    // first entry (not ".", "..", or a nameless folder) that no previous row
    // had. 0, or 0x80000000 without a file list or storage.
    HResult update(MMSFUNC::ListItemHandle* newItem);
    // currentPath := the file list's folder (empty text without storage).
    HResult refreshPath();
    bool isAtRoot() const;
    HResult changeDirectory(const char* folder);
    HResult setReadOnly(std::int32_t position, bool on);
    bool isCurrentFolderEntry(const char* name) const;
    bool isParentFolderEntry(const char* name) const;
    // True when the file list has the name (with ".qzf" added when asked);
    // readOnly (may be null) gets its protect attribute, cleared first.
    bool findProjectFile(const char* name, bool addExtension, MMSFUNC::ListItemHandle* out, bool* readOnly);
    // Loads the project of the row with the selection through the facade.
    HResult loadProject(const FileItemCache& row, const MMSFUNC::LoadItemSelector* selection);
    std::int32_t sortColumnOrDefault();

    // The path rebuilt from its "/"-separated parts without empty parts and
    // "." parts; a leading "/" stays, ".." parts stay as they are.
    static std::string normalizePath(const std::string& path);
    // The text before the last "."; the whole name without one.
    static std::string stripExtension(const std::string& name);

    HVariant currentPath;
    // Hidden entries and names beginning with ".": no owner, never shown.
    std::vector<FileItemCache> hiddenRows;
    bool storageReady = false;
    std::string rootPath;

protected:
    // The project file list (the facade's); tests may answer another.
    virtual MMSFUNC::IFileList* fileList();
};

}  // namespace ZORVAN
