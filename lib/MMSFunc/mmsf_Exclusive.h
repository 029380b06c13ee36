#pragma once

#include "mmsf_FileList.h"
#include "mmsf_LibraryList.h"
#include "mmsf_RecursiveMutex.h"
#include "mmsf_SceneList.h"
#include "mmsf_UserLevel.h"

#include <string>

// Locking wrappers of the lists used from the device-control thread and the
// GUI side at once. Every operation runs under one recursive lock per kind of
// list ("FileList", "LibraryList", ...), created and owned by the
// device-control side and shared by all lists of that kind. lockProject /
// loadItem keep the lock on success until flushProject / saveItem on the same
// thread; other threads wait on every wrapped operation in between.
// Notifications reach the outer observer with the wrapper as the list.
namespace MMSFUNC {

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
    [[nodiscard]] HResult storeChannelItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                           std::uint32_t index, const char* title, const char* comment,
                                           const char* category, const char* ownerName,
                                           std::uint8_t source) override;
    [[nodiscard]] HResult recallChannelItem(const ListItemHandle& handle, const char* kind, std::uint32_t index,
                                            const char* module, std::uint8_t source) override;
    [[nodiscard]] HResult resetFilter() override;
    [[nodiscard]] HResult loadItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult saveItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult setItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, const HVariant* value, int flag) override;
    [[nodiscard]] HResult copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out,
                                       bool move) override;
    [[nodiscard]] HResult removeItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult forgetItem(const ListItemHandle& handle) override;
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

// A scene list under the lock "SceneList" (shared by the console's scene
// lists). Without a lock: result codes 0x80000002, false, 0, empty texts,
// invalid handles. beginEdit keeps the lock on success until endEdit on the
// same thread. recall tells the outer observer before and after the recall
// (actions 1 and 2) outside the lock, so that the observer may use other
// lists; every other notification runs inside the wrapped operation.
// isReady and getItem are not wrapped.
class ExclusiveSceneList : public SceneList, public ILibraryListObserver {
public:
    ExclusiveSceneList() = default;
    ~ExclusiveSceneList() override = default;
    ExclusiveSceneList(const ExclusiveSceneList&) = delete;
    ExclusiveSceneList& operator=(const ExclusiveSceneList&) = delete;

    // 0x80000002 when initialised before; else the base list's result (the
    // outer observer is kept only on success).
    [[nodiscard]] HResult initialize(const char* listName, RecursiveMutex* lock, const FieldCollection* fields,
                                     std::int32_t optionA, MMS::Field* optionB, const char* folder,
                                     std::uint32_t capacity, ILibraryListObserver* observer);

    [[nodiscard]] HResult store(const char* itemName, const char* title, const char* comment, const char* owner,
                                std::int32_t storeSource, std::int32_t source, std::int32_t option1,
                                std::int32_t option2) override;
    // 0x8000000a when the handle names no item (before or after the first
    // notification; the second is then not sent).
    [[nodiscard]] HResult recall(const ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                 std::int32_t option2) override;
    [[nodiscard]] HResult resetFilters(std::int32_t source) override;
    HResult findItem(ListItemHandle* out, const char* itemName) override;
    [[nodiscard]] HResult rename(const ListItemHandle& handle, const char* newItemName) override;
    [[nodiscard]] HResult beginEdit(const ListItemHandle& handle) override;
    [[nodiscard]] HResult endEdit(const ListItemHandle& handle) override;
    [[nodiscard]] HResult setValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                   std::uint32_t count, const HVariant& value, std::int32_t source) override;
    [[nodiscard]] HResult setValueText(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, const char* text, std::int32_t source) override;
    [[nodiscard]] HResult copyFrom(ISceneList* sourceList, const char* sourceItemName, const char* targetItemName,
                                   bool move) override;
    [[nodiscard]] HResult remove(const ListItemHandle& handle) override;
    [[nodiscard]] HResult undoRecall(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] HResult undoStore(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] std::int32_t getLastRecallOrStore() const override;
    [[nodiscard]] HResult undoRemove(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] HResult undoCopy(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] std::int32_t getLastEdit() const override;
    [[nodiscard]] HResult getFieldData(const ListItemHandle& handle, std::uint32_t index, FieldData& out) override;
    [[nodiscard]] HResult getInfoData(const ListItemHandle& handle, FieldData& out) override;
    [[nodiscard]] HResult setInfoData(const ListItemHandle& handle, const FieldData& data) override;
    HResult resetGlobalPaste(std::int32_t source) override;
    [[nodiscard]] HResult globalPaste(const ListItemHandle& handle) override;
    void getFileName(std::string& out, const ListItemHandle& handle) override;
    [[nodiscard]] HResult getTimeStamp(const ListItemHandle& handle, FILECACHE::DateTime& out, bool toLocal) override;
    [[nodiscard]] HResult getValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                   std::uint32_t count, HVariant& out, std::uint32_t task) override;
    [[nodiscard]] bool isModified(const ListItemHandle& handle, std::int32_t option, bool reset) override;
    [[nodiscard]] bool isValid(const ListItemHandle& handle) override;
    void getPath(std::string& out) override;
    void getItemName(std::string& out, const ListItemHandle& handle) override;
    HResult getHandleByIndex(ListItemHandle* out, std::int32_t index) override;
    [[nodiscard]] std::uint32_t getSlotCount() override;
    HResult getCurrentHandle(ListItemHandle* out) override;
    [[nodiscard]] bool hasData(const ListItemHandle& handle) override;
    [[nodiscard]] HResult reload(const ListItemHandle& handle) override;
    [[nodiscard]] HResult releaseData(const ListItemHandle& handle) override;
    [[nodiscard]] HResult syncItemName(std::uint32_t slot) override;
    [[nodiscard]] HResult compensateList() override;
    [[nodiscard]] HResult rescan() override;
    HResult checkModification() override;
    [[nodiscard]] HResult startWatching() override;
    HResult stopWatching() override;
    [[nodiscard]] HResult reset(bool keepMemory) override;
    HResult clearGarbageFiles() override;

    // The relay: scene notifications of the base list go to the outer
    // observer with the wrapper as the list.
    HResult onSceneAction(ISceneList* list, const ListItemHandle& handle, int action, int flag) override;
    HResult onLibraryAction(ILibraryList*, const ListItemHandle&, int, int) override { return 0; }
    using SceneList::onLibraryAction;
    HResult onFileAction(IFileList*, const ListItemHandle&, int, int) override { return 0; }
    // Passes the question of the opening list on to the observer given to
    // initialize (the wrapper as the list).
    bool areListSlotsRestored(ISceneList* list) override;

private:
    template <class R, class F>
    R run(R neutral, F f) const;

    bool m_initialized = false;
    RecursiveMutex* m_lock = nullptr;
    ILibraryListObserver* m_outer = nullptr;
    // The observer given to initialize, asked while the list opens.
    ILibraryListObserver* m_opening = nullptr;
    // Set while the wrapper's own recall runs the base recall: the base's
    // before/after notifications are replaced by the wrapper's.
    bool m_ownRecall = false;
};

// The user-level data and filter under the lock "UserLevelFilter". Without
// a lock: result codes 0x80000002, the filter's questions true (permitted).
class ExclusiveUserLevel : public UserLevel {
public:
    // 0x80000002 when initialised before; else the front's initialisation.
    [[nodiscard]] HResult initialize(const FieldCollection* fields, RecursiveMutex* lock);
    [[nodiscard]] HResult initialize(const FieldCollection* fields) override { return initialize(fields, nullptr); }

    [[nodiscard]] HResult copyUserLevel(std::int32_t from, std::int32_t to) override;
    [[nodiscard]] HResult importUserLevel(const void* data, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult getUserLevelDataSize(std::int32_t* out) override;
    [[nodiscard]] HResult loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                            std::int32_t to) override;
    [[nodiscard]] HResult saveUserLevelFile(const char* fileName, std::int32_t kind,
                                            std::int32_t reserved) override;

private:
    template <class F>
    HResult run(F f);

    bool m_initialized = false;
    RecursiveMutex* m_lock = nullptr;
};

class ExclusiveUserLevelFilter : public UserLevelFilter {
public:
    // 0x80000002 when initialised before; else the front's initialisation
    // (not under the lock: nobody can reach the filter before it returns).
    [[nodiscard]] HResult initialize(const FieldCollection* fields, RecursiveMutex* lock);
    [[nodiscard]] HResult initialize(const FieldCollection* fields) override { return initialize(fields, nullptr); }

    [[nodiscard]] HResult update() override;
    [[nodiscard]] bool isPermitted(const char* rootName, const std::uint32_t* ids, const std::int32_t* indices,
                                   std::uint32_t depth, std::uint32_t writeOption) override;
    [[nodiscard]] bool isWritable(const MMSAddress& address, std::uint32_t writeOption) override;

private:
    bool m_initialized = false;
    RecursiveMutex* m_lock = nullptr;
};

}  // namespace MMSFUNC
