#pragma once

#include "fcache_FileAccessor.h"
#include "fw_FileWatcher.h"

#include <cstdint>
#include <string>
#include <vector>

// In-memory mirror of one disk folder below a root folder, following the
// changes other programs make to it through a directory watcher.
//
// A VDir has no lock and belongs to one thread at a time; change
// notifications arrive only inside checkModification(), on the polling
// thread. Results are 0 or 0x80000000 (item and file operations pass on the
// codes of the file accessor). Names given to the VDir are plain entry
// names: "/", "\\", "." and ".." are refused, and changeDir never leaves the
// root.
namespace FILECACHE {

// One entry of a folder.
class VDirTreeItem {
public:
    enum Kind : int { kNone = 0, kFile = 1, kDirectory = 2 };

    VDirTreeItem() = default;
    virtual ~VDirTreeItem();
    VDirTreeItem(const VDirTreeItem&) = delete;
    VDirTreeItem& operator=(const VDirTreeItem&) = delete;

    // Sets the fields and makes sure the entry exists on disk (a missing file
    // is created empty, a missing folder with its parents). kind above 2, a
    // null or empty name, a name holding "/" or "\\" (beyond one leading
    // "./"), "." or "..", or an invalid file name: kind none and 0x80000000,
    // nothing created.
    [[nodiscard]] virtual HResult init(const char* folder, int kind, const char* name);
    // File items only (else 0x80000000).
    [[nodiscard]] virtual HResult open(int mode);
    [[nodiscard]] virtual HResult close();
    [[nodiscard]] virtual HResult read(void* buffer, std::uint32_t size, std::uint32_t* count);
    [[nodiscard]] virtual HResult write(const void* buffer, std::uint32_t size, std::uint32_t* count);
    [[nodiscard]] virtual HResult seek(int origin, std::int64_t offset);
    [[nodiscard]] virtual std::uint64_t tell();
    // 0x80000000 for kind none and for the dot entries "." and "..".
    [[nodiscard]] virtual HResult remove(bool recursive);
    // newName must be a plain name (no "/", not "." or "..").
    [[nodiscard]] virtual HResult rename(const char* newName);
    [[nodiscard]] virtual HResult copyTo(const char* newName);
    [[nodiscard]] virtual HResult setAttributes(bool readOnly, bool hidden, bool attribute40);
    // The watcher reported the entry changed; nothing here.
    virtual HResult onModified();

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] const std::string& getFolder() const { return m_folder; }
    [[nodiscard]] int getKind() const { return m_kind; }
    // folder + "/" + name (name alone for an empty folder; a leading "./" of
    // the name is dropped).
    [[nodiscard]] std::string getFullPath() const;
    [[nodiscard]] std::string getExtension() const;
    [[nodiscard]] std::string getBaseName() const;
    [[nodiscard]] bool isHidden() const;
    [[nodiscard]] std::uint32_t getFileSize() const;
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
    [[nodiscard]] bool isDotEntry() const { return m_name == "." || m_name == ".."; }

    // Opens a file item for the guard's lifetime unless it is open already.
    class OpenGuard {
    public:
        OpenGuard(VDirTreeItem& item, int mode);
        ~OpenGuard();
        OpenGuard(const OpenGuard&) = delete;
        OpenGuard& operator=(const OpenGuard&) = delete;
        [[nodiscard]] HResult result() const { return m_result; }

    private:
        VDirTreeItem& m_item;
        HResult m_result = 0;
        bool m_opened = false;
    };

protected:
    // For the VDir's dot entries: sets the fields without touching the disk.
    void setDotEntry(const char* folder, const char* name);
    friend class VDir;

private:
    std::string m_folder;
    int m_kind = kNone;
    std::string m_name;
    FileAccessor m_file;
};

// Receives the changes of a watched VDir. kind: 1 added, 2 removed,
// 3 modified, 4 current folder changed (name null), 5 folder read again after
// the watcher lost track (name empty), 0 another watcher action.
class IVDirTreeCallback {
public:
    virtual void onTreeChanged(int kind, const char* name) = 0;
    virtual ~IVDirTreeCallback() = default;
};

// Case-sensitive match of the whole name: "*" any run (also none), "?"
// exactly one character. False when either is null.
[[nodiscard]] bool matchName(const char* name, const char* pattern);

class VDir : public FW::FileWatchListener {
public:
    using ItemList = std::vector<VDirTreeItem*>;
    using iterator = ItemList::const_iterator;

    explicit VDir(bool withDotEntries);
    ~VDir() override;
    VDir(const VDir&) = delete;
    VDir& operator=(const VDir&) = delete;

    void onFileAction(FW::WatchID watchId, const std::string& directory, const std::string& fileName,
                      FW::Action action) override;
    // Called at the end of every refresh; nothing here.
    virtual void onRefreshed();

    HResult setName(const char* name);
    [[nodiscard]] const std::string& getName() const { return m_name; }
    // maxCount 0 gives 0x80000000. Creates the root folder, limit =
    // maxCount + 2, then changeDir(null, true).
    [[nodiscard]] HResult setRoot(const char* path, std::uint32_t maxCount);
    [[nodiscard]] HResult changeDir(const char* path, bool force);
    [[nodiscard]] const std::string& getPath() const { return m_current; }
    [[nodiscard]] const std::string& getRoot() const { return m_root; }
    // Lists the current folder again. An entry whose attributes cannot be
    // read (a dangling link, say) is left out and named by getSkippedNames;
    // the listing goes on with the next entry.
    [[nodiscard]] HResult refresh();
    // The entries the last refresh left out because they could not be read.
    [[nodiscard]] const std::vector<std::string>& getSkippedNames() const { return m_skipped; }
    [[nodiscard]] HResult makeDir(const char* name);
    [[nodiscard]] HResult makeFile(const char* name);
    [[nodiscard]] HResult addEntry(const char* name);
    [[nodiscard]] HResult forget(const char* name);
    [[nodiscard]] HResult remove(const char* name, bool recursive);
    // Dot entries are kept.
    [[nodiscard]] HResult removeAll(bool recursive);
    [[nodiscard]] HResult rename(const char* name, const char* newName);
    // kind 0 files and folders, 1 files, 2 folders.
    [[nodiscard]] iterator findFirst(int kind, const char* pattern) const;
    [[nodiscard]] iterator findNext(int kind, const char* pattern, iterator it) const;
    [[nodiscard]] iterator begin() const { return m_items.begin(); }
    [[nodiscard]] iterator end() const { return m_items.end(); }
    [[nodiscard]] std::size_t getCount() const { return m_items.size(); }
    HResult sort(bool ascending);
    [[nodiscard]] HResult startWatching(IVDirTreeCallback* callback, bool refreshFirst);
    HResult stopWatching();
    [[nodiscard]] bool isWatching() const { return m_watchId != 0; }
    // Delivers the watcher's changes (onFileAction) before it returns.
    [[nodiscard]] HResult checkModification();

    // Drops empty and "." parts; ".." parts stay.
    [[nodiscard]] static std::string normalizePath(const char* path);

private:
    [[nodiscard]] HResult makeItem(const char* name, int kind);
    void deleteItems();
    void deleteItemAt(std::size_t index);
    [[nodiscard]] long findMatch(const char* pattern) const;
    [[nodiscard]] long findExact(const std::string& name) const;

    bool m_withDotEntries;
    std::string m_name;
    std::string m_root;
    std::string m_current;
    std::uint32_t m_limit = 100;
    IVDirTreeCallback* m_callback = nullptr;
    ItemList m_items;
    std::vector<std::string> m_skipped;
    FW::WatchID m_watchId = 0;
    FW::FileWatcher m_watcher;
};

}  // namespace FILECACHE
