/*
 * Puts list and user-level operations under a recursive lock: take it, call the wrapped method,
 * keep the result, release, return. When lock() fails the operation does not run and a neutral
 * value comes back. The file wrapper holds an inner FileList; the other classes derive from what
 * they wrap and call the base methods by qualified name. Three pairs, lockProject/flushProject,
 * loadItem/saveItem and beginEdit/endEdit, split the taking and the release over two calls.
 * initialize must come first, since it stores the lock.
 */
#include "mmsf_Exclusive.h"

#include "hlib_debug.h"

#include <new>

namespace MMSFUNC {

namespace {

// One code covers several refusals: a second initialize, a wrapper without its list or lock, and a
// failed lock() in an operation. A caller cannot tell them apart by the value.
constexpr HResult kWrapNotInit = 0x80000002u;

}  // namespace

// ---------------------------------------------------------------------------

ExclusiveFileList::~ExclusiveFileList()
{
    // The flag is set once initialize has made a list and cleared when the set-up fails. The lock
    // and the observer are borrowed and are not deleted here.
    if (m_ownsList) {
        delete m_list;
    }
}

// The common path of most file operations. The type of neutral fixes R, and the result is stored
// before the unlock, so that a returned path, for example, is fully built while other threads
// still wait.
template <class R, class F>
R ExclusiveFileList::run(R neutral, F f)
{
    if (m_list == nullptr) {
        return neutral;
    }
    // A file list may be set up without a lock and then runs its operations unguarded. The
    // library, scene and user-level wrappers refuse in that case instead.
    if (m_lock == nullptr) {
        return f();
    }
    // f is not called when lock() fails, so out parameters of the operation stay as the caller
    // left them.
    if (hlib_failed(m_lock->lock())) {
        return neutral;
    }
    R result = f();
    (void)m_lock->unlock();
    return result;
}

HResult ExclusiveFileList::initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                      const char* folder, std::uint32_t maxCount, bool showHidden,
                                      ILibraryListObserver* observer)
{
    // m_list doubles as the mark of an initialised wrapper. The failure paths leave it null, so
    // initialize may be tried again after a failure.
    if (m_list != nullptr) {
        return kWrapNotInit;
    }
    m_lock = lock;
    m_list = new (std::nothrow) FileList();
    if (m_list == nullptr) {
        return 0x80000003u;
    }
    m_ownsList = true;
    HResult r = 0;
    // A failed lock() is noted as 0x80000000 but reaches the caller as 0x80000008, like other
    // set-up errors, because the clean-up below replaces the code.
    if (m_lock != nullptr && hlib_failed(m_lock->lock())) {
        r = 0x80000000u;
    } else {
        // The inner list gets the wrapper as its observer, so that its notifications pass through
        // onFileAction, which puts the wrapper in place of the inner list.
        r = m_list->initialize(name, fields, folder, maxCount, showHidden, this);
        if (m_lock != nullptr) {
            (void)m_lock->unlock();
        }
    }
    if (hlib_failed(r)) {
        delete m_list;
        m_list = nullptr;
        m_ownsList = false;
        m_observer = nullptr;
        return 0x80000008u;
    }
    // Set last: during the set-up m_observer is still null and onFileAction answers 0, so the
    // outer observer hears nothing from a list that may yet fail.
    m_observer = observer;
    return 0;
}

// The inner list must not reach the observer, since calls on it would bypass the lock. When a
// wrapped operation triggers the notification, the lock is held; the observer may still call the
// wrapper on that thread because the lock is recursive.
HResult ExclusiveFileList::onFileAction(IFileList*, const ListItemHandle& handle, int action, int flag)
{
    return m_observer != nullptr ? m_observer->onFileAction(this, handle, action, flag) : 0;
}

std::string ExclusiveFileList::getFolder()
{
    return run(std::string(), [&] { return m_list->getFolder(); });
}

HResult ExclusiveFileList::changeDir(const char* path, bool force)
{
    return run(kWrapNotInit, [&] { return m_list->changeDir(path, force); });
}

HResult ExclusiveFileList::makeDir(const char* name)
{
    return run(kWrapNotInit, [&] { return m_list->makeDir(name); });
}

HResult ExclusiveFileList::removeByName(const char* name, bool recursive)
{
    return run(kWrapNotInit, [&] { return m_list->removeByName(name, recursive); });
}

HResult ExclusiveFileList::saveProjectTo(const char* folder, const char* baseName, int flag)
{
    return run(kWrapNotInit, [&] { return m_list->saveProjectTo(folder, baseName, flag); });
}

// A handle written to out is filled in before the lock is released. After that another thread may
// change the list, so later calls have to check their results.
HResult ExclusiveFileList::storeProject(ListItemHandle* out, const ListItemHandle* replace, const char* baseName,
                                        int flag)
{
    return run(kWrapNotInit, [&] { return m_list->storeProject(out, replace, baseName, flag); });
}

HResult ExclusiveFileList::loadProjectFrom(const char* folder, const char* fileName, int flag)
{
    return run(kWrapNotInit, [&] { return m_list->loadProjectFrom(folder, fileName, flag); });
}

HResult ExclusiveFileList::loadProject(const ListItemHandle& handle, int flag)
{
    return run(kWrapNotInit, [&] { return m_list->loadProject(handle, flag); });
}

// Does not use run, which would release the lock at the end. Success leaves one lock level held
// and failure leaves none, so flushProject must follow exactly when this call succeeded.
HResult ExclusiveFileList::lockProject(const ListItemHandle& handle)
{
    if (m_list == nullptr) {
        return kWrapNotInit;
    }
    if (m_lock != nullptr && hlib_failed(m_lock->lock())) {
        return kWrapNotInit;
    }
    // Wrapped calls in between nest: lockProject brings the depth from 0 to 1, getItemPath goes to
    // 2 and back to 1, and flushProject ends at 0.
    const HResult r = m_list->lockProject(handle);
    // On success the lock stays held until flushProject on this thread.
    if (hlib_failed(r) && m_lock != nullptr) {
        (void)m_lock->unlock();
    }
    return r;
}

// Takes no lock itself but relies on the level left by lockProject. It has to run on the same
// thread, because a recursive mutex belongs to the thread that took it.
HResult ExclusiveFileList::flushProject(const ListItemHandle& handle, const char* newName)
{
    if (m_list == nullptr) {
        return kWrapNotInit;
    }
    const HResult r = m_list->flushProject(handle, newName);
    // Released whatever the flush returned, so a failed flush ends the pair too, and another
    // attempt needs a new lockProject.
    if (m_lock != nullptr) {
        (void)m_lock->unlock();
    }
    return r;
}

HResult ExclusiveFileList::setItemAttributes(const ListItemHandle& handle, bool readOnly, bool hidden)
{
    return run(kWrapNotInit, [&] { return m_list->setItemAttributes(handle, readOnly, hidden); });
}

// On a refusal readOnly and hidden are not written, so the result has to be checked before they
// are read.
HResult ExclusiveFileList::getItemAttributes(const ListItemHandle& handle, bool* readOnly, bool* hidden)
{
    return run(kWrapNotInit, [&] { return m_list->getItemAttributes(handle, readOnly, hidden); });
}

HResult ExclusiveFileList::copyFileFrom(const char* sourceFolder, const char* fileName, ListItemHandle* out,
                                        bool move)
{
    return run(kWrapNotInit, [&] { return m_list->copyFileFrom(sourceFolder, fileName, out, move); });
}

HResult ExclusiveFileList::renameItem(const ListItemHandle& handle, const char* newName, ListItemHandle* out)
{
    return run(kWrapNotInit, [&] { return m_list->renameItem(handle, newName, out); });
}

HResult ExclusiveFileList::removeItem(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return m_list->removeItem(handle); });
}

// A 0 can also mean that the list was missing or that lock() failed, not just what the inner list
// means by it.
int ExclusiveFileList::getItemKind(const ListItemHandle& handle)
{
    return run(0, [&] { return m_list->getItemKind(handle); });
}

std::string ExclusiveFileList::getItemPath(const ListItemHandle& handle)
{
    return run(std::string(), [&] { return m_list->getItemPath(handle); });
}

HResult ExclusiveFileList::getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local)
{
    return run(kWrapNotInit, [&] { return m_list->getItemTimeStamp(handle, out, local); });
}

// With a lock set, the query and the clearing asked for by clear go through in one hold, so no
// wrapped operation of another thread comes between them.
bool ExclusiveFileList::isProjectModified(const ListItemHandle& handle, bool clear)
{
    return run(false, [&] { return m_list->isProjectModified(handle, clear); });
}

bool ExclusiveFileList::isItemOpenable(const ListItemHandle& handle)
{
    return run(false, [&] { return m_list->isItemOpenable(handle); });
}

ListItemHandle ExclusiveFileList::getHandleByName(const char* name)
{
    return run(ListItemHandle(), [&] { return m_list->getHandleByName(name); });
}

ListItemHandle ExclusiveFileList::getHandleByIndex(std::int32_t index)
{
    return run(ListItemHandle(), [&] { return m_list->getHandleByIndex(index); });
}

// A loop over the slots takes the lock anew for each call, so the list can shrink between this
// count and a later getHandleByIndex. The handle got for an index is what counts.
std::uint32_t ExclusiveFileList::getSlotCount()
{
    return run(0u, [&] { return m_list->getSlotCount(); });
}

ListItemHandle ExclusiveFileList::getCurrentHandle()
{
    return run(ListItemHandle(), [&] { return m_list->getCurrentHandle(); });
}

HResult ExclusiveFileList::rescan()
{
    return run(kWrapNotInit, [&] { return m_list->rescan(); });
}

HResult ExclusiveFileList::checkModification()
{
    return run(kWrapNotInit, [&] { return m_list->checkModification(); });
}

// ---------------------------------------------------------------------------

template <class R, class F>
R ExclusiveLibraryList::run(R neutral, F f)
{
    // Here a missing lock refuses the operation, unlike in the file wrapper. Before initialize has
    // stored a lock, the methods that go through run do not reach the base list.
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return neutral;
    }
    R result = f();
    (void)m_lock->unlock();
    return result;
}

HResult ExclusiveLibraryList::initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                         const char* folder, std::uint32_t maxCount, ILibraryListObserver* observer)
{
    if (m_initialized) {
        return kWrapNotInit;
    }
    // Marked before anything can fail, so a failed set-up is final: a second call gets 0x80000002,
    // where the file wrapper would allow another try.
    m_initialized = true;
    // Stored before the base set-up runs. A virtual method called by the base meanwhile would land
    // in this class and need m_lock; being recursive, the lock can then be taken again.
    m_lock = lock;
    if (m_lock != nullptr && hlib_failed(m_lock->lock())) {
        return 0x80000000u;
    }
    const HResult r = LibraryList::initialize(name, fields, folder, maxCount, this);
    if (m_lock != nullptr) {
        (void)m_lock->unlock();
    }
    // Until this point m_outer is null, so notifications sent during the base set-up are answered
    // with 0 and not passed on.
    if (hlib_succeeded(r)) {
        m_outer = observer;
    }
    return r;
}

// The list argument can be ignored, because the base list and the wrapper are one object. Calls
// the observer makes on it dispatch to the locking overrides.
HResult ExclusiveLibraryList::onLibraryAction(ILibraryList*, const ListItemHandle& handle, int action, int flag)
{
    return m_outer != nullptr ? m_outer->onLibraryAction(this, handle, action, flag) : 0;
}

// The qualified base call is essential: a plain storeItem would dispatch to this override again
// and recurse without end. The same holds for the other forwards in the derived wrappers.
HResult ExclusiveLibraryList::storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* category,
                                        const char* title, int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::storeItem(out, replace, category, title, flag); });
}

HResult ExclusiveLibraryList::recallItem(const ListItemHandle& handle, const char* category, int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::recallItem(handle, category, flag); });
}

// All arguments, the pointers included, are used while the lock is held, and the caller has to
// keep the texts alive just for the length of the call.
HResult ExclusiveLibraryList::storeChannelItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                               std::uint32_t index, const char* title, const char* comment,
                                               const char* category, const char* ownerName, std::uint8_t source)
{
    return run(kWrapNotInit, [&] {
        return LibraryList::storeChannelItem(out, replace, kind, index, title, comment, category, ownerName, source);
    });
}

HResult ExclusiveLibraryList::recallChannelItem(const ListItemHandle& handle, const char* kind, std::uint32_t index,
                                                const char* module, std::uint8_t source)
{
    return run(kWrapNotInit,
               [&] { return LibraryList::recallChannelItem(handle, kind, index, module, source); });
}

HResult ExclusiveLibraryList::resetFilter()
{
    return run(kWrapNotInit, [&] { return LibraryList::resetFilter(); });
}

// Opens a locked stretch for edits. On one thread loadItem brings the depth from 0 to 1,
// setItemValue goes to 2 and back to 1, and saveItem returns it to 0.
HResult ExclusiveLibraryList::loadItem(const ListItemHandle& handle)
{
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return kWrapNotInit;
    }
    const HResult r = LibraryList::loadItem(handle);
    // On success the lock stays held until saveItem on this thread.
    if (hlib_failed(r)) {
        (void)m_lock->unlock();
    }
    return r;
}

// Must follow a successful loadItem on the same thread, once for each, since the unlock gives back
// the level that call left. After a failed loadItem there is no level to give back.
HResult ExclusiveLibraryList::saveItem(const ListItemHandle& handle)
{
    if (m_lock == nullptr) {
        return kWrapNotInit;
    }
    const HResult r = LibraryList::saveItem(handle);
    (void)m_lock->unlock();
    // The result of the save does not matter for the lock: an error ends the stretch as well, and
    // other threads may enter.
    return r;
}

HResult ExclusiveLibraryList::setItemValue(const ListItemHandle& handle, const char* path,
                                           const std::uint32_t* indices, std::uint32_t count, const HVariant* value,
                                           int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::setItemValue(handle, path, indices, count, value, flag); });
}

// If the source is a wrapper under the same shared lock, calls made on it take that lock once more
// on this thread. This works because the lock is recursive; a plain mutex would block here.
HResult ExclusiveLibraryList::copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle,
                                           ListItemHandle* out, bool move)
{
    return run(kWrapNotInit, [&] { return LibraryList::copyItemFrom(source, sourceHandle, out, move); });
}

HResult ExclusiveLibraryList::removeItem(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return LibraryList::removeItem(handle); });
}

HResult ExclusiveLibraryList::forgetItem(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return LibraryList::forgetItem(handle); });
}

std::string ExclusiveLibraryList::getItemPath(const ListItemHandle& handle)
{
    return run(std::string(), [&] { return LibraryList::getItemPath(handle); });
}

HResult ExclusiveLibraryList::getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local)
{
    return run(kWrapNotInit, [&] { return LibraryList::getItemTimeStamp(handle, out, local); });
}

// out keeps its former content when the lock cannot be had, so its value means something only
// after a successful result.
HResult ExclusiveLibraryList::getItemValue(const ListItemHandle& handle, const char* path,
                                           const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                                           int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::getItemValue(handle, path, indices, count, out, flag); });
}

bool ExclusiveLibraryList::isItemModified(const ListItemHandle& handle, bool clear)
{
    return run(false, [&] { return LibraryList::isItemModified(handle, clear); });
}

bool ExclusiveLibraryList::isItemOpen(const ListItemHandle& handle)
{
    return run(false, [&] { return LibraryList::isItemOpen(handle); });
}

std::string ExclusiveLibraryList::getFolder()
{
    return run(std::string(), [&] { return LibraryList::getFolder(); });
}

ListItemHandle ExclusiveLibraryList::getHandleByIndex(std::int32_t index)
{
    return run(ListItemHandle(), [&] { return LibraryList::getHandleByIndex(index); });
}

std::uint32_t ExclusiveLibraryList::getSlotCount()
{
    return run(0u, [&] { return LibraryList::getSlotCount(); });
}

// A 0 stands for an empty list as well as for a refusal; a caller that must know the difference
// needs a method with a result code.
std::uint32_t ExclusiveLibraryList::getCount()
{
    return run(0u, [&] { return LibraryList::getCount(); });
}

ListItemHandle ExclusiveLibraryList::getCurrentHandle()
{
    return run(ListItemHandle(), [&] { return LibraryList::getCurrentHandle(); });
}

HResult ExclusiveLibraryList::rescan()
{
    return run(kWrapNotInit, [&] { return LibraryList::rescan(); });
}

HResult ExclusiveLibraryList::checkModification()
{
    return run(kWrapNotInit, [&] { return LibraryList::checkModification(); });
}

// The lock covers just this call. It is free again when the call returns, while the watching goes
// on.
HResult ExclusiveLibraryList::startWatching()
{
    return run(kWrapNotInit, [&] { return LibraryList::startWatching(); });
}

HResult ExclusiveLibraryList::stopWatching()
{
    return run(kWrapNotInit, [&] { return LibraryList::stopWatching(); });
}

// One hold spans the whole call, so wrapped operations on other threads wait until the removal has
// returned.
HResult ExclusiveLibraryList::removeAll()
{
    return run(kWrapNotInit, [&] { return LibraryList::removeAll(); });
}

// ---------------------------------------------------------------------------

template <class R, class F>
R ExclusiveSceneList::run(R neutral, F f) const
{
    // This run is const because getLastRecallOrStore and getLastEdit are. The mutex is reached
    // through a pointer, so it can be locked from a const method all the same.
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return neutral;
    }
    R result = f();
    (void)m_lock->unlock();
    return result;
}

HResult ExclusiveSceneList::initialize(const char* listName, RecursiveMutex* lock, const FieldCollection* fields,
                                       std::int32_t optionA, MMS::Field* optionB, const char* folder,
                                       std::uint32_t capacity, ILibraryListObserver* observer)
{
    if (m_initialized) {
        return kWrapNotInit;
    }
    // As in the library wrapper, the mark is set before the first step that can fail, so
    // initialize gets a single try.
    m_initialized = true;
    m_lock = lock;
    if (m_lock != nullptr && hlib_failed(m_lock->lock())) {
        return 0x80000000u;
    }
    // m_outer is still null while the base opens the list, so areListSlotsRestored needs another
    // way to the observer. m_opening serves for this one call and is cleared on failure too, so
    // that no pointer to the observer of a failed list remains.
    m_opening = observer;
    const HResult r = SceneList::initialize(listName, fields, optionA, optionB, folder, capacity, this);
    m_opening = nullptr;
    if (m_lock != nullptr) {
        (void)m_lock->unlock();
    }
    // From here on scene notifications go out; those sent while the list was opening were answered
    // with 0.
    if (hlib_succeeded(r)) {
        m_outer = observer;
    }
    return r;
}

bool ExclusiveSceneList::areListSlotsRestored(ISceneList*)
{
    ILibraryListObserver* asked = m_opening != nullptr ? m_opening : m_outer;
    // With no observer to ask, the slots count as restored and the answer is true.
    return asked == nullptr || asked->areListSlotsRestored(this);
}

HResult ExclusiveSceneList::onSceneAction(ISceneList*, const ListItemHandle& handle, int action, int flag)
{
    // The base announces its recall as well. Passing that on would tell the observer twice, and
    // inside the lock. Other actions during the recall still go out, and a recall that does not
    // come through the wrapper's recall leaves the flag unset and is relayed.
    if (m_ownRecall && (action == kActionBeforeRecall || action == kActionAfterRecall)) {
        return 0;
    }
    return m_outer != nullptr ? m_outer->onSceneAction(this, handle, action, flag) : 0;
}

HResult ExclusiveSceneList::store(const char* itemName, const char* title, const char* comment, const char* owner,
                                  std::int32_t storeSource, std::int32_t source, std::int32_t option1,
                                  std::int32_t option2)
{
    return run(kWrapNotInit, [&] {
        return SceneList::store(itemName, title, comment, owner, storeSource, source, option1, option2);
    });
}

// Works in phases: prepareRecall under the lock, the first notification without it, the validity
// check and the base recall in one hold, then the second notification without it. If the calling
// thread already holds the lock, for example after beginEdit, the notifications run inside that
// outer level.
HResult ExclusiveSceneList::recall(const ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                   std::int32_t option2)
{
    constexpr HResult kNoItem = 0x8000000au;
    // Tested apart, because the first run below has 0x8000000a as its neutral value and would
    // report a missing lock as a missing item.
    if (m_lock == nullptr) {
        return kWrapNotInit;
    }
    // A scene the recall cannot take is refused before the recall is
    // announced.
    const HResult ready = run(kNoItem, [&] { return SceneList::prepareRecall(handle); });
    if (hlib_failed(ready)) {
        return ready;
    }
    if (m_outer != nullptr) {
        (void)m_outer->onSceneAction(this, handle, kActionBeforeRecall, source);
    }
    // Set inside the lambda and read after it. The result code could not decide on the second
    // notification, since a recall that fails on an existing item is still announced as ended.
    bool found = false;
    const HResult r = run(kWrapNotInit, [&] {
        // Asked again because the lock was free during the first notification, when the observer
        // or another thread may have removed the item.
        found = SceneList::isValid(handle);
        if (!found) {
            return kNoItem;
        }
        // Set and cleared within one hold of the lock, so the flag covers this base recall and
        // does not swallow notifications from wrapped operations of other threads.
        m_ownRecall = true;
        const HResult recalled = SceneList::recall(handle, source, option1, option2);
        m_ownRecall = false;
        return recalled;
    });
    if (found && m_outer != nullptr) {
        (void)m_outer->onSceneAction(this, handle, kActionAfterRecall, source);
    }
    return r;
}

HResult ExclusiveSceneList::resetFilters(std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::resetFilters(source); });
}

HResult ExclusiveSceneList::findItem(ListItemHandle* out, const char* itemName)
{
    // run leaves out untouched when there is no lock. Writing an empty handle first keeps a caller
    // that ignores the result from going on with an old one.
    if (m_lock == nullptr && out != nullptr) {
        *out = ListItemHandle();
    }
    return run(kWrapNotInit, [&] { return SceneList::findItem(out, itemName); });
}

HResult ExclusiveSceneList::rename(const ListItemHandle& handle, const char* newItemName)
{
    return run(kWrapNotInit, [&] { return SceneList::rename(handle, newItemName); });
}

// The scene list's counterpart of loadItem: success keeps one lock level for the edits that
// follow, and the caller then owes one endEdit.
HResult ExclusiveSceneList::beginEdit(const ListItemHandle& handle)
{
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return kWrapNotInit;
    }
    const HResult r = SceneList::beginEdit(handle);
    // A failed edit gives its level back at once, so the caller must not call endEdit for it.
    if (hlib_failed(r)) {
        (void)m_lock->unlock();
    }
    return r;
}

// Takes no lock of its own but gives back the level of beginEdit, whether or not the base endEdit
// succeeded. It must therefore not be called twice for one edit.
HResult ExclusiveSceneList::endEdit(const ListItemHandle& handle)
{
    if (m_lock == nullptr) {
        return kWrapNotInit;
    }
    const HResult r = SceneList::endEdit(handle);
    (void)m_lock->unlock();
    return r;
}

// Within an edit this nests one level deeper and returns to the level of beginEdit; alone, it
// takes and frees the lock for the single value.
HResult ExclusiveSceneList::setValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                     std::uint32_t count, const HVariant& value, std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::setValue(handle, path, indices, count, value, source); });
}

HResult ExclusiveSceneList::setValueText(const ListItemHandle& handle, const char* path,
                                         const std::uint32_t* indices, std::uint32_t count, const char* text,
                                         std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::setValueText(handle, path, indices, count, text, source); });
}

// sourceList may be this list or another scene list under the shared lock; taking the lock again
// on this thread is then just one more level.
HResult ExclusiveSceneList::copyFrom(ISceneList* sourceList, const char* sourceItemName, const char* targetItemName,
                                     bool move)
{
    return run(kWrapNotInit, [&] { return SceneList::copyFrom(sourceList, sourceItemName, targetItemName, move); });
}

HResult ExclusiveSceneList::remove(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return SceneList::remove(handle); });
}

// A call with queryOnly and the real undo are two separate holds, so another thread may change the
// state in between. The result of the real call has to be checked even after a positive query.
HResult ExclusiveSceneList::undoRecall(bool queryOnly, std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::undoRecall(queryOnly, source); });
}

HResult ExclusiveSceneList::undoStore(bool queryOnly, std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::undoStore(queryOnly, source); });
}

// A refusal gives 0 here, with no error code beside it. The braces give the neutral value the
// method's own return type, from which run takes R.
std::int32_t ExclusiveSceneList::getLastRecallOrStore() const
{
    return run(std::int32_t{0}, [&] { return SceneList::getLastRecallOrStore(); });
}

HResult ExclusiveSceneList::undoRemove(bool queryOnly, std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::undoRemove(queryOnly, source); });
}

HResult ExclusiveSceneList::undoCopy(bool queryOnly, std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::undoCopy(queryOnly, source); });
}

std::int32_t ExclusiveSceneList::getLastEdit() const
{
    return run(std::int32_t{0}, [&] { return SceneList::getLastEdit(); });
}

HResult ExclusiveSceneList::getFieldData(const ListItemHandle& handle, std::uint32_t index, FieldData& out)
{
    return run(kWrapNotInit, [&] { return SceneList::getFieldData(handle, index, out); });
}

HResult ExclusiveSceneList::getInfoData(const ListItemHandle& handle, FieldData& out)
{
    return run(kWrapNotInit, [&] { return SceneList::getInfoData(handle, out); });
}

// Reading with getInfoData, changing the data and writing it back here takes the lock twice.
// Another thread can write in between unless the caller holds the lock around both calls.
HResult ExclusiveSceneList::setInfoData(const ListItemHandle& handle, const FieldData& data)
{
    return run(kWrapNotInit, [&] { return SceneList::setInfoData(handle, data); });
}

HResult ExclusiveSceneList::resetGlobalPaste(std::int32_t source)
{
    return run(kWrapNotInit, [&] { return SceneList::resetGlobalPaste(source); });
}

HResult ExclusiveSceneList::globalPaste(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return SceneList::globalPaste(handle); });
}

// A void method cannot report a refusal, so out is cleared first and comes back empty instead of
// holding an old name. The lambda returns a dummy 0 because run has to carry some result.
void ExclusiveSceneList::getFileName(std::string& out, const ListItemHandle& handle)
{
    out.clear();
    (void)run(0, [&] {
        SceneList::getFileName(out, handle);
        return 0;
    });
}

HResult ExclusiveSceneList::getTimeStamp(const ListItemHandle& handle, FILECACHE::DateTime& out, bool toLocal)
{
    return run(kWrapNotInit, [&] { return SceneList::getTimeStamp(handle, out, toLocal); });
}

// out is written by the base alone, so after a refusal it still holds the caller's former value.
HResult ExclusiveSceneList::getValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                     std::uint32_t count, HVariant& out, std::uint32_t task)
{
    return run(kWrapNotInit, [&] { return SceneList::getValue(handle, path, indices, count, out, task); });
}

bool ExclusiveSceneList::isModified(const ListItemHandle& handle, std::int32_t option, bool reset)
{
    return run(false, [&] { return SceneList::isModified(handle, option, reset); });
}

bool ExclusiveSceneList::isValid(const ListItemHandle& handle)
{
    return run(false, [&] { return SceneList::isValid(handle); });
}

// Works like getFileName: an empty text also stands for a lock that could not be taken.
void ExclusiveSceneList::getPath(std::string& out)
{
    out.clear();
    (void)run(0, [&] {
        SceneList::getPath(out);
        return 0;
    });
}

void ExclusiveSceneList::getItemName(std::string& out, const ListItemHandle& handle)
{
    out.clear();
    (void)run(0, [&] {
        SceneList::getItemName(out, handle);
        return 0;
    });
}

HResult ExclusiveSceneList::getHandleByIndex(ListItemHandle* out, std::int32_t index)
{
    // As in findItem, the handle is emptied by hand where run would not touch it.
    if (m_lock == nullptr && out != nullptr) {
        *out = ListItemHandle();
    }
    return run(kWrapNotInit, [&] { return SceneList::getHandleByIndex(out, index); });
}

// The count holds just for the moment of the call; a loop over the indices has to cope with slots
// that change between its calls.
std::uint32_t ExclusiveSceneList::getSlotCount()
{
    return run(std::uint32_t{0}, [&] { return SceneList::getSlotCount(); });
}

HResult ExclusiveSceneList::getCurrentHandle(ListItemHandle* out)
{
    if (m_lock == nullptr && out != nullptr) {
        *out = ListItemHandle();
    }
    return run(kWrapNotInit, [&] { return SceneList::getCurrentHandle(out); });
}

bool ExclusiveSceneList::hasData(const ListItemHandle& handle)
{
    return run(false, [&] { return SceneList::hasData(handle); });
}

HResult ExclusiveSceneList::reload(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return SceneList::reload(handle); });
}

// Waits while another thread is between beginEdit and endEdit, so data being edited there is not
// released by this call from elsewhere.
HResult ExclusiveSceneList::releaseData(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return SceneList::releaseData(handle); });
}

HResult ExclusiveSceneList::syncItemName(std::uint32_t slot)
{
    return run(kWrapNotInit, [&] { return SceneList::syncItemName(slot); });
}

HResult ExclusiveSceneList::compensateList()
{
    return run(kWrapNotInit, [&] { return SceneList::compensateList(); });
}

HResult ExclusiveSceneList::rescan()
{
    return run(kWrapNotInit, [&] { return SceneList::rescan(); });
}

HResult ExclusiveSceneList::checkModification()
{
    return run(kWrapNotInit, [&] { return SceneList::checkModification(); });
}

// Only the start runs under the lock; nothing is held after the return.
HResult ExclusiveSceneList::startWatching()
{
    return run(kWrapNotInit, [&] { return SceneList::startWatching(); });
}

HResult ExclusiveSceneList::stopWatching()
{
    return run(kWrapNotInit, [&] { return SceneList::stopWatching(); });
}

HResult ExclusiveSceneList::reset(bool keepMemory)
{
    return run(kWrapNotInit, [&] { return SceneList::reset(keepMemory); });
}

// The lock is shared between scene lists, so a long run here holds up the wrapped operations of
// the other lists as well.
HResult ExclusiveSceneList::clearGarbageFiles()
{
    return run(kWrapNotInit, [&] { return SceneList::clearGarbageFiles(); });
}

// ---------------------------------------------------------------------------

HResult ExclusiveUserLevel::initialize(const FieldCollection* fields, RecursiveMutex* lock)
{
    if (m_initialized) {
        return kWrapNotInit;
    }
    m_initialized = true;
    // The lock is stored but not taken for the base set-up. The one-argument initialize passes
    // null, after which the operations below refuse with 0x80000002.
    m_lock = lock;
    return UserLevel::initialize(fields);
}

// Needs no neutral parameter, as the methods that use it return an HResult and share one refusal
// code.
template <class F>
HResult ExclusiveUserLevel::run(F f)
{
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return kWrapNotInit;
    }
    const HResult result = f();
    (void)m_lock->unlock();
    return result;
}

HResult ExclusiveUserLevel::copyUserLevel(std::int32_t from, std::int32_t to)
{
    return run([&] { return UserLevel::copyUserLevel(from, to); });
}

HResult ExclusiveUserLevel::importUserLevel(const void* data, std::uint32_t size, std::int32_t index)
{
    return run([&] { return UserLevel::importUserLevel(data, size, index); });
}

HResult ExclusiveUserLevel::exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index)
{
    return run([&] { return UserLevel::exportUserLevel(buffer, size, index); });
}

HResult ExclusiveUserLevel::getUserLevelDataSize(std::int32_t* out)
{
    return run([&] { return UserLevel::getUserLevelDataSize(out); });
}

// The file is read within the hold, so other users of the same lock wait for the length of the
// load.
HResult ExclusiveUserLevel::loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                              std::int32_t to)
{
    return run([&] { return UserLevel::loadUserLevelFile(fileName, kind, from, to); });
}

HResult ExclusiveUserLevel::saveUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t reserved)
{
    return run([&] { return UserLevel::saveUserLevelFile(fileName, kind, reserved); });
}

HResult ExclusiveUserLevelFilter::initialize(const FieldCollection* fields, RecursiveMutex* lock)
{
    if (m_initialized) {
        return kWrapNotInit;
    }
    // Set before the base call and not taken back, so the filter cannot be initialised again after
    // a failure.
    m_initialized = true;
    m_lock = lock;
    return UserLevelFilter::initialize(fields);
}

// isPermitted and isWritable take the same lock, so questions from other threads are answered
// before or after an update and not in the middle of one.
HResult ExclusiveUserLevelFilter::update()
{
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return kWrapNotInit;
    }
    const HResult result = UserLevelFilter::update();
    (void)m_lock->unlock();
    return result;
}

bool ExclusiveUserLevelFilter::isPermitted(const char* rootName, const std::uint32_t* ids,
                                           const std::int32_t* indices, std::uint32_t depth,
                                           std::uint32_t writeOption)
{
    // A failed lock() is treated like a missing one. After the one-argument initialize the lock is
    // null, so the base filter is not asked at all.
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return true;
    }
    const bool result = UserLevelFilter::isPermitted(rootName, ids, indices, depth, writeOption);
    (void)m_lock->unlock();
    return result;
}

// Follows the same steps as isPermitted for a single address, with the answer stored before the
// lock is released.
bool ExclusiveUserLevelFilter::isWritable(const MMSAddress& address, std::uint32_t writeOption)
{
    if (m_lock == nullptr || hlib_failed(m_lock->lock())) {
        return true;
    }
    const bool result = UserLevelFilter::isWritable(address, writeOption);
    (void)m_lock->unlock();
    return result;
}

}  // namespace MMSFUNC

