/*
 * Declares a folder browser whose callers work with handles instead of pointers, so an entry that
 * has gone is noticed rather than used. IFileList is the calling side; FileList implements it and
 * also receives notices from the directory mirror and from the library. Both kinds of traffic meet
 * in one slot table, where an index stays with its entry until that entry is removed or the table
 * is rebuilt by rescan. FileList must be initialized before its operations are of use.
 */
#pragma once

#include "fcache_VDir.h"
#include "fsw.h"
#include "hlib_result.h"
#include "mmsf_ListItemHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The browser of the project folder: one entry per folder, project file
// (".qzf", any case) and other file of the current folder, mirrored through a
// virtual directory. A removed entry leaves its slot empty. Every change on
// disk made through the list is followed by a storage flush request.
//
// No lock of its own: used through ExclusiveFileList. Results: 0,
// 0x80000000 failure / no such entry, 0x80000001 list full.
namespace MMSFUNC {

class FieldCollection;
// Only declared here, while Entry owns one through unique_ptr. Code that destroys an Entry needs
// the full type, which is why the FileList destructor is defined in the source file.
class ProjectFile;

enum FileEntryKind : int { kEntryOther = 0, kEntryProject = 1, kEntryFolder = 2 };

// The operations open to users of the list. Handles come from getHandleByName, getHandleByIndex,
// getCurrentHandle or an output parameter, and should be fetched again after rescan.
class IFileList {
public:
    virtual ~IFileList() = default;
    [[nodiscard]] virtual std::string getFolder() = 0;
    [[nodiscard]] virtual HResult changeDir(const char* path, bool force) = 0;
    [[nodiscard]] virtual HResult makeDir(const char* name) = 0;
    [[nodiscard]] virtual HResult removeByName(const char* name, bool recursive) = 0;
    [[nodiscard]] virtual HResult saveProjectTo(const char* folder, const char* baseName, int flag) = 0;
    // A null or invalid replace adds a project; a valid one must still name an entry. The final
    // name can differ from baseName when that is taken, so out is the way to learn it.
    [[nodiscard]] virtual HResult storeProject(ListItemHandle* out, const ListItemHandle* replace,
                                               const char* baseName, int flag) = 0;
    [[nodiscard]] virtual HResult loadProjectFrom(const char* folder, const char* fileName, int flag) = 0;
    [[nodiscard]] virtual HResult loadProject(const ListItemHandle& handle, int flag) = 0;
    [[nodiscard]] virtual HResult lockProject(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult flushProject(const ListItemHandle& handle, const char* newName) = 0;
    [[nodiscard]] virtual HResult setItemAttributes(const ListItemHandle& handle, bool readOnly, bool hidden) = 0;
    [[nodiscard]] virtual HResult getItemAttributes(const ListItemHandle& handle, bool* readOnly, bool* hidden) = 0;
    // With a null sourceFolder the file is duplicated in the current folder under a free name; a
    // move within that folder is refused.
    [[nodiscard]] virtual HResult copyFileFrom(const char* sourceFolder, const char* fileName, ListItemHandle* out,
                                               bool move) = 0;
    [[nodiscard]] virtual HResult renameItem(const ListItemHandle& handle, const char* newName,
                                             ListItemHandle* out) = 0;
    [[nodiscard]] virtual HResult removeItem(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual int getItemKind(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual std::string getItemPath(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local) = 0;
    [[nodiscard]] virtual bool isProjectModified(const ListItemHandle& handle, bool clear) = 0;
    [[nodiscard]] virtual bool isItemOpenable(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual ListItemHandle getHandleByName(const char* name) = 0;
    [[nodiscard]] virtual ListItemHandle getHandleByIndex(std::int32_t index) = 0;
    // Counts empty slots too, so it is the bound for a walk with getHandleByIndex, not the number
    // of entries.
    [[nodiscard]] virtual std::uint32_t getSlotCount() = 0;
    [[nodiscard]] virtual ListItemHandle getCurrentHandle() = 0;
    [[nodiscard]] virtual HResult rescan() = 0;
    [[nodiscard]] virtual HResult checkModification() = 0;
};

// The callback base lets the mirror deliver disk changes to onTreeChanged, and the observer base
// brings library notices to onLibraryAction, which hands them to the list's own observer. Copying
// is disabled, as the mirror keeps this object's address while it watches.
class FileList : public IFileList, public FILECACHE::IVDirTreeCallback, public ILibraryActionObserver {
public:
    FileList();
    ~FileList() override;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // 0x80000000 for a null folder or a maximum of 0.
    [[nodiscard]] HResult initialize(const char* name, const FieldCollection* fields, const char* folder,
                                     std::uint32_t maxCount, bool showHidden, ILibraryListObserver* observer);

    [[nodiscard]] std::string getFolder() override;
    [[nodiscard]] HResult changeDir(const char* path, bool force) override;
    [[nodiscard]] HResult makeDir(const char* name) override;
    [[nodiscard]] HResult removeByName(const char* name, bool recursive) override;
    [[nodiscard]] HResult saveProjectTo(const char* folder, const char* baseName, int flag) override;
    [[nodiscard]] HResult storeProject(ListItemHandle* out, const ListItemHandle* replace, const char* baseName,
                                       int flag) override;
    [[nodiscard]] HResult loadProjectFrom(const char* folder, const char* fileName, int flag) override;
    [[nodiscard]] HResult loadProject(const ListItemHandle& handle, int flag) override;
    [[nodiscard]] HResult lockProject(const ListItemHandle& handle) override;
    [[nodiscard]] HResult flushProject(const ListItemHandle& handle, const char* newName) override;
    [[nodiscard]] HResult setItemAttributes(const ListItemHandle& handle, bool readOnly, bool hidden) override;
    [[nodiscard]] HResult getItemAttributes(const ListItemHandle& handle, bool* readOnly, bool* hidden) override;
    [[nodiscard]] HResult copyFileFrom(const char* sourceFolder, const char* fileName, ListItemHandle* out,
                                       bool move) override;
    // Gives the entry a new plain name in the current folder; *out names it
    // afterwards. A name that exists (an entry or any file on disk) is
    // refused with 0x80000000 and nothing changes: a rename never replaces.
    [[nodiscard]] HResult renameItem(const ListItemHandle& handle, const char* newName, ListItemHandle* out) override;
    [[nodiscard]] HResult removeItem(const ListItemHandle& handle) override;
    [[nodiscard]] int getItemKind(const ListItemHandle& handle) override;
    [[nodiscard]] std::string getItemPath(const ListItemHandle& handle) override;
    [[nodiscard]] HResult getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local) override;
    [[nodiscard]] bool isProjectModified(const ListItemHandle& handle, bool clear) override;
    [[nodiscard]] bool isItemOpenable(const ListItemHandle& handle) override;
    [[nodiscard]] ListItemHandle getHandleByName(const char* name) override;
    [[nodiscard]] ListItemHandle getHandleByIndex(std::int32_t index) override;
    [[nodiscard]] std::uint32_t getSlotCount() override;
    [[nodiscard]] ListItemHandle getCurrentHandle() override;
    [[nodiscard]] HResult rescan() override;
    [[nodiscard]] HResult checkModification() override;

    void onTreeChanged(int kind, const char* name) override;
    HResult onLibraryAction(const char* name, int action, int flag) override;

private:
    // One item of the current folder, with its attributes and time kept as they were when last
    // read or set through the list.
    struct Entry {
        int kind = kEntryOther;
        std::string name;
        fsw_dateTime time{2000, 1, 1, 0, 0, 0};
        bool readOnly = false;
        bool hidden = false;
        // Set exactly when kind is kEntryProject; null for folders and other files.
        std::unique_ptr<ProjectFile> project;
    };

    // Null for a stale handle. The pointer is borrowed from m_entries and must not be kept past a
    // change of its slot.
    [[nodiscard]] Entry* findEntry(const ListItemHandle& handle) const;
    [[nodiscard]] std::unique_ptr<Entry> makeEntry(const FILECACHE::VDirTreeItem* item);
    [[nodiscard]] std::int32_t addEntry(std::unique_ptr<Entry> entry);
    [[nodiscard]] std::uint32_t entryCount() const;
    [[nodiscard]] std::int32_t indexOf(const std::string& name) const;
    [[nodiscard]] std::string pathOf(const std::string& name) const;
    void report(const std::string& name, int action, int flag);

    // Not owned, so it must outlive the list. While it is null, storing a project and loading one
    // from a folder fail.
    const FieldCollection* m_fields = nullptr;
    FILECACHE::VDir m_mirror;
    // Indexed by the handles. Elements may be null, and a removal resets its element instead of
    // erasing it, because erasing would shift the indices of later entries.
    std::vector<std::unique_ptr<Entry>> m_entries;
    // Not owned and may be null, in which case no notices are sent.
    ILibraryListObserver* m_observer = nullptr;
    // The project last stored or loaded through a handle. It is not cleared on removal, so it has
    // to pass findEntry like any other handle.
    ListItemHandle m_current;
    // Limit on filled slots. It is 0 until initialize, so makeDir then answers that the list is
    // full.
    std::uint32_t m_maxCount = 0;
    bool m_showHidden = false;
};

}  // namespace MMSFUNC
