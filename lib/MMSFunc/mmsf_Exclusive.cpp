#include "mmsf_Exclusive.h"

#include "hlib_debug.h"

#include <chrono>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kWrapNotInit = 0x80000002u;

}  // namespace

bool RecursiveMutex::lock()
{
    if (m_mutex.try_lock_for(std::chrono::milliseconds(kLockTimeoutMs))) {
        return true;
    }
    H_LOG("[E] RecursiveMutex::lock - cannot lock \"%s\"!\n", m_name.c_str());
    return false;
}

void RecursiveMutex::unlock()
{
    m_mutex.unlock();
}

// ---------------------------------------------------------------------------

ExclusiveFileList::~ExclusiveFileList()
{
    if (m_ownsList) {
        delete m_list;
    }
}

template <class R, class F>
R ExclusiveFileList::run(R neutral, F f)
{
    if (m_list == nullptr) {
        return neutral;
    }
    if (m_lock == nullptr) {
        return f();
    }
    if (!m_lock->lock()) {
        return neutral;
    }
    R result = f();
    m_lock->unlock();
    return result;
}

HResult ExclusiveFileList::initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                      const char* folder, std::uint32_t maxCount, bool showHidden,
                                      ILibraryListObserver* observer)
{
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
    if (m_lock != nullptr && !m_lock->lock()) {
        r = 0x80000000u;
    } else {
        r = m_list->initialize(name, fields, folder, maxCount, showHidden, this);
        if (m_lock != nullptr) {
            m_lock->unlock();
        }
    }
    if (hlib_failed(r)) {
        delete m_list;
        m_list = nullptr;
        m_ownsList = false;
        m_observer = nullptr;
        return 0x80000008u;
    }
    m_observer = observer;
    return 0;
}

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

HResult ExclusiveFileList::lockProject(const ListItemHandle& handle)
{
    if (m_list == nullptr) {
        return kWrapNotInit;
    }
    if (m_lock != nullptr && !m_lock->lock()) {
        return kWrapNotInit;
    }
    const HResult r = m_list->lockProject(handle);
    // On success the lock stays held until flushProject on this thread.
    if (hlib_failed(r) && m_lock != nullptr) {
        m_lock->unlock();
    }
    return r;
}

HResult ExclusiveFileList::flushProject(const ListItemHandle& handle, const char* newName)
{
    if (m_list == nullptr) {
        return kWrapNotInit;
    }
    const HResult r = m_list->flushProject(handle, newName);
    if (m_lock != nullptr) {
        m_lock->unlock();
    }
    return r;
}

HResult ExclusiveFileList::setItemAttributes(const ListItemHandle& handle, bool readOnly, bool hidden)
{
    return run(kWrapNotInit, [&] { return m_list->setItemAttributes(handle, readOnly, hidden); });
}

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
    if (m_lock == nullptr || !m_lock->lock()) {
        return neutral;
    }
    R result = f();
    m_lock->unlock();
    return result;
}

HResult ExclusiveLibraryList::initialize(const char* name, RecursiveMutex* lock, const FieldCollection* fields,
                                         const char* folder, std::uint32_t maxCount, ILibraryListObserver* observer)
{
    if (m_initialized) {
        return kWrapNotInit;
    }
    m_initialized = true;
    m_lock = lock;
    if (m_lock != nullptr && !m_lock->lock()) {
        return 0x80000000u;
    }
    const HResult r = LibraryList::initialize(name, fields, folder, maxCount, this);
    if (m_lock != nullptr) {
        m_lock->unlock();
    }
    if (hlib_succeeded(r)) {
        m_outer = observer;
    }
    return r;
}

HResult ExclusiveLibraryList::onLibraryAction(ILibraryList*, const ListItemHandle& handle, int action, int flag)
{
    return m_outer != nullptr ? m_outer->onLibraryAction(this, handle, action, flag) : 0;
}

HResult ExclusiveLibraryList::storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* category,
                                        const char* title, int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::storeItem(out, replace, category, title, flag); });
}

HResult ExclusiveLibraryList::recallItem(const ListItemHandle& handle, const char* category, int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::recallItem(handle, category, flag); });
}

HResult ExclusiveLibraryList::resetFilter()
{
    return run(kWrapNotInit, [&] { return LibraryList::resetFilter(); });
}

HResult ExclusiveLibraryList::loadItem(const ListItemHandle& handle)
{
    if (m_lock == nullptr || !m_lock->lock()) {
        return kWrapNotInit;
    }
    const HResult r = LibraryList::loadItem(handle);
    // On success the lock stays held until saveItem on this thread.
    if (hlib_failed(r)) {
        m_lock->unlock();
    }
    return r;
}

HResult ExclusiveLibraryList::saveItem(const ListItemHandle& handle)
{
    if (m_lock == nullptr) {
        return kWrapNotInit;
    }
    const HResult r = LibraryList::saveItem(handle);
    m_lock->unlock();
    return r;
}

HResult ExclusiveLibraryList::setItemValue(const ListItemHandle& handle, const char* path,
                                           const std::uint32_t* indices, std::uint32_t count, const HVariant* value,
                                           int flag)
{
    return run(kWrapNotInit, [&] { return LibraryList::setItemValue(handle, path, indices, count, value, flag); });
}

HResult ExclusiveLibraryList::copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle,
                                           ListItemHandle* out, bool move)
{
    return run(kWrapNotInit, [&] { return LibraryList::copyItemFrom(source, sourceHandle, out, move); });
}

HResult ExclusiveLibraryList::removeItem(const ListItemHandle& handle)
{
    return run(kWrapNotInit, [&] { return LibraryList::removeItem(handle); });
}

std::string ExclusiveLibraryList::getItemPath(const ListItemHandle& handle)
{
    return run(std::string(), [&] { return LibraryList::getItemPath(handle); });
}

HResult ExclusiveLibraryList::getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local)
{
    return run(kWrapNotInit, [&] { return LibraryList::getItemTimeStamp(handle, out, local); });
}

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

HResult ExclusiveLibraryList::startWatching()
{
    return run(kWrapNotInit, [&] { return LibraryList::startWatching(); });
}

HResult ExclusiveLibraryList::stopWatching()
{
    return run(kWrapNotInit, [&] { return LibraryList::stopWatching(); });
}

HResult ExclusiveLibraryList::removeAll()
{
    return run(kWrapNotInit, [&] { return LibraryList::removeAll(); });
}

}  // namespace MMSFUNC
