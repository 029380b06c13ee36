#pragma once

#include "mmsf_FileList.h"
#include "mmsf_LibraryList.h"

#include <mutex>
#include <string>

// Locking wrappers of the lists used from the device-control thread and the
// GUI side at once. Every operation runs under one recursive lock per kind of
// list ("FileList", "LibraryList", ...), created and owned by the
// device-control side and shared by all lists of that kind. lockProject /
// loadItem keep the lock on success until flushProject / saveItem on the same
// thread; other threads wait on every wrapped operation in between.
// Notifications reach the outer observer with the wrapper as the list.
namespace MMSFUNC {

// A named lock, recursive per thread. A wait is bounded: after
// kLockTimeoutMs the lock is refused (logged) and the operation answers its
// neutral value.
class RecursiveMutex {
public:
    static constexpr int kLockTimeoutMs = 60000;

    explicit RecursiveMutex(const char* name = nullptr) : m_name(name != nullptr ? name : "MMSFUNC") {}
    virtual ~RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    [[nodiscard]] bool lock();
    void unlock();
    [[nodiscard]] const std::string& getName() const { return m_name; }

private:
    std::string m_name;
    std::recursive_timed_mutex m_mutex;
};

class ExclusiveFileList : public IFileList, public ILibraryListObserver {
public:
    ExclusiveFileList() = default;
    ~ExclusiveFileList() override;
    ExclusiveFileList(const ExclusiveFileList&) = delete;
    ExclusiveFileList& operator=(const ExclusiveFileList&) = delete;

    // 0x80000002 when initialised before; 0x80000003 when the inner list
    // cannot be made; 0x80000008 when its set-up fails.
    [[nodiscard]] HResult initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                     const char* folder, std::uint32_t maxCount, bool showHidden,
                                     ILibraryListObserver* observer);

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

    HResult onSceneAction(ISceneList*, const ListItemHandle&, int, int) override { return 0; }
    HResult onLibraryAction(ILibraryList*, const ListItemHandle&, int, int) override { return 0; }
    HResult onFileAction(IFileList* list, const ListItemHandle& handle, int action, int flag) override;

private:
    template <class R, class F>
    R run(R neutral, F f);

    bool m_ownsList = false;
    RecursiveMutex* m_lock = nullptr;
    FileList* m_list = nullptr;
    ILibraryListObserver* m_observer = nullptr;
};

class ExclusiveLibraryList : public LibraryList, public ILibraryListObserver {
public:
    ExclusiveLibraryList() = default;
    ~ExclusiveLibraryList() override = default;

    // 0x80000002 when initialised before; else the base list's result.
    [[nodiscard]] HResult initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                     const char* folder, std::uint32_t maxCount, ILibraryListObserver* observer);

    [[nodiscard]] HResult storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* category,
                                    const char* title, int flag) override;
    [[nodiscard]] HResult recallItem(const ListItemHandle& handle, const char* category, int flag) override;
    [[nodiscard]] HResult resetFilter() override;
    [[nodiscard]] HResult loadItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult saveItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult setItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, const HVariant* value, int flag) override;
    [[nodiscard]] HResult copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out,
                                       bool move) override;
    [[nodiscard]] HResult removeItem(const ListItemHandle& handle) override;
    [[nodiscard]] std::string getItemPath(const ListItemHandle& handle) override;
    [[nodiscard]] HResult getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local) override;
    [[nodiscard]] HResult getItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, HVariant* out, int flag) override;
    [[nodiscard]] bool isItemModified(const ListItemHandle& handle, bool clear) override;
    [[nodiscard]] bool isItemOpen(const ListItemHandle& handle) override;
    [[nodiscard]] std::string getFolder() override;
    [[nodiscard]] ListItemHandle getHandleByIndex(std::int32_t index) override;
    [[nodiscard]] std::uint32_t getSlotCount() override;
    [[nodiscard]] std::uint32_t getCount() override;
    [[nodiscard]] ListItemHandle getCurrentHandle() override;
    [[nodiscard]] HResult rescan() override;
    [[nodiscard]] HResult checkModification() override;
    [[nodiscard]] HResult startWatching() override;
    [[nodiscard]] HResult stopWatching() override;
    [[nodiscard]] HResult removeAll() override;

    HResult onSceneAction(ISceneList*, const ListItemHandle&, int, int) override { return 0; }
    HResult onLibraryAction(ILibraryList* list, const ListItemHandle& handle, int action, int flag) override;
    using LibraryList::onLibraryAction;
    HResult onFileAction(IFileList*, const ListItemHandle&, int, int) override { return 0; }

private:
    template <class R, class F>
    R run(R neutral, F f);

    bool m_initialized = false;
    RecursiveMutex* m_lock = nullptr;
    ILibraryListObserver* m_outer = nullptr;
};

}  // namespace MMSFUNC
