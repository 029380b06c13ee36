#include "mmsf_LibraryList.h"

#include "dbgc_DataLogger.h"
#include "fcache_UnsettledRecord.h"
#include "fsw.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "hlib_debug.h"
#include "hlib_refusal.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_BackupFile.h"
#include "mmsf_Clock.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"
#include "mmsf_FileSwap.h"
#include "mmsf_Filter.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneList.h"
#include "mmsf_StartRecovery.h"
#include "mmsf_result.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

namespace MMSFUNC {

namespace {

constexpr HResult kListFail = 0x80000000u;
constexpr HResult kListNotNow = 0x80000001u;

// Why a regular file of a bank does not open as an item, from the open's
// answer (0x80000009: a file of another kind).
std::string libraryListDamageReason(HResult opened)
{
    return opened == 0x80000009u ? "it is no library item of these consoles" : "it is cut short or damaged";
}

// Whether name is named as an item of a bank (".qzp", case-sensitive).
bool libraryListIsItemName(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".qzp") == 0;
}

}  // namespace

LibraryList::LibraryList() : m_mirror(false), m_filter(new RecallSafe()) {}

LibraryList::~LibraryList()
{
    if (m_mirror.isWatching()) {
        (void)m_mirror.stopWatching();
    }
    clearItems();
}

HResult LibraryList::initialize(const char* name, const FieldCollection* fields, const char* folder,
                                std::uint32_t maxCount, ILibraryListObserver* observer)
{
    if (folder == nullptr || maxCount == 0) {
        return kListFail;
    }
    m_fields = fields;
    m_maxCount = maxCount;
    m_observer = observer;
    (void)m_mirror.setName(name);
    if (hlib_failed(m_mirror.setRoot(folder, maxCount + 100))) {
        return kListFail;
    }
    (void)m_mirror.sort(true);
    removeStaleSaves(folder);
    m_items.reserve(maxCount);
    // The console's library filter when its maker is installed; recalls run
    // unfiltered without it.
    if (m_filterImpl == nullptr) {
        std::unique_ptr<ISceneFilterImpl> filter = makeSceneFilterImpl(kSceneFilterLibrary);
        if (filter != nullptr && hlib_succeeded(filter->attach(fields, 0, nullptr)) &&
            hlib_succeeded(m_filter->setImplementation(filter.get()))) {
            m_filterImpl = std::move(filter);
        }
    }
    (void)m_mirror.startWatching(this, false);
    return rescan();
}

namespace {

// The record of a library store carrying the memory; its lock is held from
// before the store stages anything until its staging folder is gone.
std::string libraryListStoreRecord()
{
    return ProjectFolders::getDataDirectory(0) + "/" + ProjectFolders::kLibraryStoreRecordName;
}

}  // namespace

// Temporary files of item saves (and copies) that never finished, and the
// staging folder of a store carrying the memory that never finished: only
// what no writer holds (another editor's save, copy or store may go on).
void LibraryList::removeStaleSaves(const char* folder)
{
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, folder))) {
        return;
    }
    std::vector<std::string> stale;
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof(name)))) {
        const std::string entry = name;
        const bool saving = entry.size() > 7 && entry.compare(entry.size() - 7, 7, ".saving") == 0;
        const bool copying = entry.rfind(".fsw-copy-", 0) == 0;
        // What a store carrying the memory staged before its intent record.
        const bool staged = entry.size() > 8 && entry[0] == '.' && entry.compare(entry.size() - 7, 7, ".staged") == 0;
        if (saving || copying || staged) {
            stale.push_back(entry);
        }
    }
    (void)fsw_closeDir(dir);
    // The records of the changes that write into a bank (a store carrying
    // the memory, a selective load, a project load) are held here while a
    // staging folder goes: a change that begins meanwhile waits for
    // nothing, it is refused as busy (never a folder emptied under it); one
    // that runs keeps its folder, and so does one whose record stands (the
    // start could not settle it) or that the start's set-aside holds.
    std::unique_ptr<RecordHold> hold;
    if (std::any_of(stale.begin(), stale.end(), [](const std::string& entry) {
            return entry.compare(entry.size() - 7, 7, ".staged") == 0;
        })) {
        hold.reset(new RecordHold(fsw_folderOf(libraryListStoreRecord()),
                                  kRecordLibraryStore | kRecordSelectiveLoad | kRecordProjectLoad));
    }
    for (const std::string& entry : stale) {
        const std::string path = std::string(folder) + "/" + entry;
        int attributes = 0;
        const bool isFolder =
            hlib_succeeded(fsw_getAttributes(&attributes, path.c_str())) && (attributes & FSW_ATTR_DIRECTORY) != 0;
        if (entry.compare(entry.size() - 7, 7, ".staged") == 0) {
            if (hold != nullptr && hold->holds(libraryListStoreRecord()) && hold->sweeps(path)) {
                (void)(isFolder ? fsw_removeDir(path.c_str(), true) : fsw_deleteFile(path.c_str()));
            }
        } else if (!isFolder) {
            (void)fsw_removeLeftoverTemporary(path.c_str());
        }
    }
}

void LibraryList::noteDamaged(const std::string& fileName, const std::string& reason)
{
    bool tell = false;
    {
        const std::lock_guard<std::mutex> guard(m_damagedLock);
        m_damaged.erase(std::remove_if(m_damaged.begin(), m_damaged.end(),
                                       [&fileName](const DamagedLibraryItem& d) { return d.fileName == fileName; }),
                        m_damaged.end());
        if (reason.empty()) {
            // Whole or gone: a later damage is told again.
            m_toldDamaged.erase(std::remove(m_toldDamaged.begin(), m_toldDamaged.end(), fileName),
                                m_toldDamaged.end());
            return;
        }
        m_damaged.push_back(DamagedLibraryItem{fileName, reason});
        if (std::find(m_toldDamaged.begin(), m_toldDamaged.end(), fileName) == m_toldDamaged.end()) {
            m_toldDamaged.push_back(fileName);
            tell = true;
        }
    }
    if (tell) {
        // Once for each file: the bank, the file and why, on the terminal
        // and on the Log screen.
        const std::string folder = m_mirror.getPath();
        HlibNamedLine line;
        line.mark = "[E]";
        line.place = "LibraryList::rescan";
        line.lead = "cannot read";
        line.subject = "LIBRARY " + std::string(m_mirror.getName());
        line.name = fileName;
        line.source = folder + "/" + fileName;
        line.tail = reason + "; it is kept";
        (void)hlib_logNamedLine(__FILE__, __LINE__, DBGC::DBGC_RING_OPERATION, line);
    }
}

bool LibraryList::isNotedDamaged(const std::string& fileName) const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    return std::any_of(m_damaged.begin(), m_damaged.end(),
                       [&fileName](const DamagedLibraryItem& d) { return d.fileName == fileName; });
}

bool LibraryList::isDamaged(const std::string& fileName)
{
    // Judged from what stands now: a file cut short since it was last read
    // is set aside by the store that replaces it, never replaced.
    if (!isNotedDamaged(fileName) && isAsRead(fileName)) {
        return false;
    }
    const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + fileName);
    std::string reason = entry.stands ? entry.notAFile : std::string();
    if (entry.regular) {
        LibraryItem probe;
        HResult opened = probe.create(m_fields, m_mirror.getPath().c_str());
        if (hlib_succeeded(opened)) {
            opened = probe.open(fileName.c_str(), false);
        }
        reason = hlib_failed(opened) ? libraryListDamageReason(opened) : std::string();
    }
    forgetUnsettled(fileName);
    noteDamaged(fileName, reason);
    if (reason.empty()) {
        noteRead(fileName);
    }
    return !reason.empty();
}

bool LibraryList::isAsRead(const std::string& fileName)
{
    const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + fileName);
    const auto read = m_readStamps.find(fileName);
    if (read == m_readStamps.end()) {
        noteRead(fileName);
        return entry.regular;
    }
    return entry.regular && read->second == std::make_tuple(entry.size, entry.changedNs, entry.statusNs);
}

void LibraryList::noteRead(const std::string& fileName)
{
    const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + fileName);
    if (!entry.regular) {
        m_readStamps.erase(fileName);
        return;
    }
    // (the notes of files no item has any more go now and then)
    if (m_readStamps.size() > 2 * static_cast<std::size_t>(m_maxCount) + 16) {
        for (auto it = m_readStamps.begin(); it != m_readStamps.end();) {
            it = indexOfItem(it->first) < 0 ? m_readStamps.erase(it) : std::next(it);
        }
    }
    m_readStamps[fileName] = std::make_tuple(entry.size, entry.changedNs, entry.statusNs);
}

std::vector<DamagedLibraryItem> LibraryList::getDamagedItems() const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    return m_damaged;
}

std::string LibraryList::damagedReason(const std::string& fileName) const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    for (const DamagedLibraryItem& d : m_damaged) {
        if (d.fileName == fileName) {
            return d.reason;
        }
    }
    return std::string();
}

std::string LibraryList::dataRoot() const
{
    // (the user data path once set, else the folder that holds the bank's
    // library folder)
    return ProjectFolders::isUserDataPathSet() ? ProjectFolders::getDataDirectory(0)
                                               : fsw_folderOf(fsw_folderOf(m_mirror.getPath()));
}

void LibraryList::tellDamagedAside(const std::string& fileName, const FileSwap& swap, HResult committed)
{
    // (a refusal of the store's own, a lock held or a record standing, is
    // told as such)
    if (hlib_failed(committed) && committed != kListFail) {
        return;
    }
    const FILECACHE::SetAsideOutcome& outcome = swap.damagedOutcome();
    const std::string path = m_mirror.getPath() + "/" + fileName;
    const bool stays =
        hlib_failed(committed) || std::find(outcome.stays.begin(), outcome.stays.end(), path) != outcome.stays.end();
    HlibNamedLine line;
    line.place = "LibraryList::setDamagedAside";
    line.subject = "LIBRARY " + std::string(m_mirror.getName());
    line.name = fileName;
    line.source = path;
    logDamagedFileAside(std::move(line), !stays, outcome.folder, outcome.noteWritten,
                        hlib_failed(committed) ? "it stays, and nothing is stored over it"
                                               : "it is kept beside its place, and the next start sets it aside");
    if (!hlib_failed(committed)) {
        noteDamaged(fileName, std::string());
    }
}

void LibraryList::clearItems()
{
    m_items.clear();
}

LibraryItem* LibraryList::findItem(const ListItemHandle& handle) const
{
    if (!handle.isValid() || handle.getIndex() < 0 ||
        static_cast<std::size_t>(handle.getIndex()) >= m_items.size()) {
        return nullptr;
    }
    LibraryItem* item = m_items[static_cast<std::size_t>(handle.getIndex())].get();
    return (item != nullptr && item->getPath() == handle.getName()) ? item : nullptr;
}

bool LibraryList::hasItemNamed(const std::string& name) const
{
    for (const auto& item : m_items) {
        if (item != nullptr && item->getPath() == name) {
            return true;
        }
    }
    return false;
}

std::int32_t LibraryList::addItem(std::unique_ptr<LibraryItem> item)
{
    if (!isNotedDamaged(item->getPath())) {
        noteRead(item->getPath());
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == nullptr) {
            m_items[i] = std::move(item);
            return static_cast<std::int32_t>(i);
        }
    }
    m_items.push_back(std::move(item));
    return static_cast<std::int32_t>(m_items.size() - 1);
}

std::int32_t LibraryList::indexOfItem(const std::string& fileName) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] != nullptr && m_items[i]->getPath() == fileName) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::unique_ptr<LibraryItem> LibraryList::makeItem(const std::string& fileName, bool* unsettled)
{
    if (unsettled != nullptr) {
        *unsettled = false;
    }
    std::unique_ptr<LibraryItem> item(new (std::nothrow) LibraryItem());
    if (item == nullptr || hlib_failed(item->create(m_fields, m_mirror.getPath().c_str()))) {
        return nullptr;
    }
    // An entry that cannot be read as an item still stays an item (noted
    // damaged, told once): a file that does not open, and anything that is
    // no regular file (which the open refuses without reading it).
    const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + fileName);
    const HResult opened = item->open(fileName.c_str(), false);
    std::string reason = entry.stands ? entry.notAFile : std::string();
    if (entry.regular && hlib_failed(opened)) {
        if (unsettled != nullptr) {
            // (maybe still being written: judged once it settles)
            *unsettled = true;
            noteUnsettled(fileName, entry);
            return nullptr;
        }
        reason = libraryListDamageReason(opened);
    }
    forgetUnsettled(fileName);
    noteDamaged(fileName, reason);
    if (reason.empty()) {
        noteRead(fileName);
    }
    return item;
}

bool LibraryList::judgeFile(const std::string& fileName)
{
    const std::int32_t index = indexOfItem(fileName);
    const bool wasDamaged = isNotedDamaged(fileName);
    const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + fileName);
    if (!entry.stands) {
        forgetUnsettled(fileName);
        noteDamaged(fileName, std::string());
        if (index >= 0) {
            m_items[static_cast<std::size_t>(index)].reset();
            if (m_current.getName() == fileName) {
                m_current.clear();
            }
        }
        return index >= 0 || wasDamaged;
    }
    if (index < 0) {
        if (getCount() >= m_maxCount) {
            return false;  // no room for another item
        }
        bool unsettled = false;
        std::unique_ptr<LibraryItem> item = makeItem(fileName, &unsettled);
        if (item == nullptr) {
            return false;  // unsettled: the list stays as it was
        }
        (void)addItem(std::move(item));
        return true;
    }
    // The item opens its file again (an open that fails leaves it as it
    // was, and the list as it was until the file settles).
    if (entry.regular) {
        const HResult opened = m_items[static_cast<std::size_t>(index)]->open(fileName.c_str(), false);
        if (hlib_failed(opened)) {
            noteUnsettled(fileName, entry);
            return false;
        }
        noteRead(fileName);
    }
    forgetUnsettled(fileName);
    noteDamaged(fileName, entry.notAFile);
    return true;
}

void LibraryList::noteUnsettled(const std::string& fileName, const BankEntry& entry)
{
    auto it = std::find_if(m_unsettled.begin(), m_unsettled.end(),
                           [&fileName](const UnsettledFile& u) { return u.fileName == fileName; });
    if (it == m_unsettled.end()) {
        it = m_unsettled.insert(m_unsettled.end(), UnsettledFile());
        it->fileName = fileName;
    }
    it->size = entry.size;
    it->changedNs = entry.changedNs;
    it->statusNs = entry.statusNs;
    it->seen = true;
    m_unsettledCount.store(m_unsettled.size());
}

void LibraryList::forgetUnsettled(const std::string& fileName)
{
    m_unsettled.erase(std::remove_if(m_unsettled.begin(), m_unsettled.end(),
                                     [&fileName](const UnsettledFile& u) { return u.fileName == fileName; }),
                      m_unsettled.end());
    m_unsettledCount.store(m_unsettled.size());
}

HResult LibraryList::storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                               const char* title, int flag)
{
    return store(out, replace, StoreValues{kind, 0, title, nullptr, nullptr, nullptr, 0}, flag);
}

HResult LibraryList::storeChannelItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                      std::uint32_t index, const char* title, const char* comment,
                                      const char* category, const char* ownerName, std::uint8_t source)
{
    return store(out, replace, StoreValues{kind, index, title, comment, category, ownerName, source}, source);
}

HResult LibraryList::store(ListItemHandle* out, const ListItemHandle* replace, const StoreValues& values, int flag)
{
    if (m_fields == nullptr || values.kind == nullptr || values.title == nullptr) {
        return kListFail;
    }
    if (!isReady()) {
        return kListNotNow;
    }
    std::string name = makeItemFileName();
    if (!isValidItemFileName(name)) {
        return kListFail;
    }
    const bool replacing = replace != nullptr && replace->isValid();
    if (replacing && findItem(*replace) == nullptr) {
        return kListFail;
    }
    // The replaced item still counts here but leaves before the new one is added.
    if (getCount() - (replacing ? 1u : 0u) >= m_maxCount) {
        return kListNotNow;
    }
    if (replacing) {
        // The new item takes the replaced item's file: the save renames its
        // complete temporary file over it in one step, so the old item is
        // there until the new one is, and no separate delete can fail. A
        // damaged file there is set aside by the store's swap, inside its
        // record (never deleted): refused or failed, it stays.
        name = replace->getName();
    } else if (hlib_failed(makeUniqueFileName(name, [this](const std::string& n) { return hasItemNamed(n); }))) {
        return kListFail;
    }
    (void)onLibraryAction(name.c_str(), kActionBeforeStore, flag);
    std::unique_ptr<LibraryItem> item;
    const bool damaged = replacing && isDamaged(name);
    if (ProjectFolders::isUserDataPathSet() || damaged) {
        const HResult r = storeThroughSwap(name, values, damaged, &item);
        if (hlib_failed(r)) {
            return r == MMSF_E_SWAP_BUSY ? r : kListFail;
        }
    } else {
        item.reset(new (std::nothrow) LibraryItem());
        if (item == nullptr || hlib_failed(item->create(m_fields, m_mirror.getPath().c_str())) ||
            hlib_failed(item->store(values.kind, values.index, name.c_str(), values.title, values.comment,
                                    values.category, values.ownerName, values.source))) {
            return kListFail;
        }
    }
    if (replacing) {
        m_items[static_cast<std::size_t>(replace->getIndex())].reset();
        (void)onLibraryAction(replace->getName().c_str(), kActionEntrySet, 0);
    }
    (void)item->freeContents();
    const std::int32_t index = addItem(std::move(item));
    m_current = ListItemHandle(index, name);
    if (out != nullptr) {
        *out = m_current;
    }
    (void)onLibraryAction(name.c_str(), kActionAfterStore, flag);
    return 0;
}

HResult LibraryList::storeThroughSwap(const std::string& name, const StoreValues& values, bool damaged,
                                      std::unique_ptr<LibraryItem>* out)
{
    // The memory's backup goes with the item once the data folders are known.
    const bool carry = ProjectFolders::isUserDataPathSet();
    // The backup files' lock first: this process's own backup writer holds
    // the record's lock only while it holds that one, so a record's lock
    // found held now is another's.
    std::unique_lock<std::recursive_mutex> backups(ProjectFolders::backupFileLock(), std::defer_lock);
    if (carry) {
        backups.lock();
    }
    std::vector<FieldData> kept(m_fields->getCount());
    for (std::uint32_t i = 0; carry && i < m_fields->getCount(); ++i) {
        if (m_fields->getFieldInfo(i)->backupKind == 1 && m_fields->getField(i) != nullptr &&
            hlib_failed(kept[i].captureWhole(m_fields->getField(i), nullptr))) {
            return kListFail;
        }
    }
    // The store's lock is held from here on (until the swap goes): no other
    // editor's store or start clears the staging folder while it is filled.
    // One that holds it now (another editor's store, or its start, which
    // holds every record while it runs) refuses the store at once, as busy:
    // it would wait holding the list's and the backup files' locks.
    FileSwap swap(dataRoot() + "/" + ProjectFolders::kLibraryStoreRecordName);
    swap.setLockWait(std::chrono::milliseconds(0));
    HResult r = swap.reserve();
    if (hlib_failed(r)) {
        return r;
    }
    // The item and the memory's backup are written below a hidden staging
    // folder of the bank first (removed at the next opening if a crash leaves it).
    const std::string folder = m_mirror.getPath();
    const std::string staging = folder + "/" + ProjectFolders::kLibraryStoreStagingName;
    int attributes = 0;
    const auto cleanUp = [&]() {
        if (hlib_succeeded(fsw_getAttributes(&attributes, staging.c_str()))) {
            (void)fsw_removeDir(staging.c_str(), true);
        }
    };
    cleanUp();
    std::unique_ptr<LibraryItem> staged(new (std::nothrow) LibraryItem());
    r = staged != nullptr ? fsw_makeDirTree(staging.c_str()) : kListFail;
    if (hlib_succeeded(r)) {
        r = staged->create(m_fields, staging.c_str());
    }
    if (hlib_succeeded(r)) {
        r = staged->store(values.kind, values.index, name.c_str(), values.title, values.comment, values.category,
                          values.ownerName, values.source);
    }
    if (hlib_succeeded(r) && carry) {
        BackupFile backup;
        r = backup.initialize(1, m_fields, staging.c_str());
        if (hlib_succeeded(r)) {
            r = backup.writeFile(ProjectFolders::kBackupFileName);
        }
        if (hlib_succeeded(r)) {
            r = fsw_makeDirTree(ProjectFolders::getDataDirectory(1).c_str());
        }
    }
    if (hlib_succeeded(r)) {
        swap.put(folder + "/" + name, staging + "/" + name);
        if (carry) {
            swap.put(ProjectFolders::getDataDirectory(1) + "/" + ProjectFolders::kBackupFileName,
                     staging + "/" + ProjectFolders::kBackupFileName);
        }
        if (damaged) {
            // The damaged file there steps aside as a replaced one does, and
            // goes into the recovery folder once the store is whole.
            swap.markDamaged(folder + "/" + name);
            DamagedSetAside aside;
            aside.recoveryFolder = recoveryFolderFor(dataRoot());
            aside.operation = "library store";
            aside.why = "the library item " + name + ": " + damagedReason(name) + ".";
            aside.when = mmsfNow();
            swap.setDamagedSetAside(aside);
        }
        r = swap.commit();
        if (damaged) {
            tellDamagedAside(name, swap, r);
        }
    }
    staged.reset();
    cleanUp();
    if (hlib_failed(r)) {
        for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
            if (kept[i].hasData()) {
                (void)kept[i].applyWhole(m_fields->getField(i), nullptr, nullptr, values.source, false, false, true);
            }
        }
        return r;
    }
    // The list's item is the file now in place.
    *out = makeItem(name);
    return *out != nullptr ? 0 : kListFail;
}

HResult LibraryList::recallItem(const ListItemHandle& handle, const char* module, int flag)
{
    return recall(handle, nullptr, 0, module, 0, flag);
}

HResult LibraryList::recallChannelItem(const ListItemHandle& handle, const char* kind, std::uint32_t index,
                                       const char* module, std::uint8_t source)
{
    return recall(handle, kind, index, module, source, source);
}

HResult LibraryList::recall(const ListItemHandle& handle, const char* kind, std::uint32_t index, const char* module,
                            std::uint8_t source, int flag)
{
    LibraryItem* item = findItem(handle);
    if (item == nullptr) {
        return kListFail;
    }
    (void)onLibraryAction(handle.getName().c_str(), kActionBeforeRecall, flag);
    RecallSafe* protection = m_filter->isActive() ? m_filter.get() : nullptr;
    const HResult r = item->recall(kind, index, module, protection, source);
    if (hlib_succeeded(r)) {
        (void)item->freeContents();
        m_current = handle;
    } else if (!isAsRead(handle.getName()) && judgeFile(handle.getName()) && isNotedDamaged(handle.getName())) {
        // A file changed since the list read it and that no longer opens
        // (cut short since) is judged as a change the watch reported.
        (void)onLibraryAction(handle.getName().c_str(), kActionEntrySet, 0);
    }
    (void)onLibraryAction(handle.getName().c_str(), kActionAfterRecall, flag);
    return r;
}

HResult LibraryList::resetFilter()
{
    return m_filter->reset();
}

HResult LibraryList::loadItem(const ListItemHandle& handle)
{
    LibraryItem* item = findItem(handle);
    if (item == nullptr) {
        return kListFail;
    }
    if (!isReady()) {
        return kListNotNow;
    }
    return item->hasContents() ? 0 : item->reload();
}

HResult LibraryList::saveItem(const ListItemHandle& handle)
{
    LibraryItem* item = findItem(handle);
    if (item == nullptr) {
        return kListFail;
    }
    if (!isReady()) {
        return kListNotNow;
    }
    const HResult r = item->writeFile() | item->freeContents();
    return hlib_failed(r) ? kListFail : 0;
}

HResult LibraryList::setItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                  std::uint32_t count, const HVariant* value, int flag)
{
    if (!isReady()) {
        return kListNotNow;
    }
    LibraryItem* item = findItem(handle);
    if (path == nullptr || value == nullptr || item == nullptr) {
        return kListFail;
    }
    const HResult r = item->setValue(path, indices, count, *value, flag);
    (void)onLibraryAction(handle.getName().c_str(), kActionChanged, 0);
    return r;
}

HResult LibraryList::copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out,
                                  bool move)
{
    if (!isReady()) {
        return kListNotNow;
    }
    if (source == nullptr || !sourceHandle.isValid() || !isValidItemFileName(sourceHandle.getName())) {
        return kListFail;
    }
    if (move) {
        return moveItemFrom(source, sourceHandle, out);
    }
    if (getCount() >= m_maxCount) {
        return kListNotNow;
    }
    std::string name = makeItemFileName();
    if (hlib_failed(makeUniqueFileName(name, [this](const std::string& n) { return hasItemNamed(n); }))) {
        return kListFail;
    }
    const std::string from = source->getFolder() + "/" + sourceHandle.getName();
    const std::string to = m_mirror.getPath() + "/" + name;
    // fsw_copyFile writes a temporary file and renames it: never a half copy.
    if (hlib_failed(fsw_copyFile(from.c_str(), to.c_str()))) {
        return kListFail;
    }
    std::unique_ptr<LibraryItem> item = makeItem(name);
    if (item == nullptr) {
        (void)fsw_deleteFile(to.c_str());
        return kListFail;
    }
    const std::int32_t index = addItem(std::move(item));
    if (out != nullptr) {
        *out = ListItemHandle(index, name);
    }
    return 0;
}

// A move is one rename of the item's file into this folder: before it the
// item is only in the source bank, after it only here. The source list then
// forgets the item without touching the file.
HResult LibraryList::moveItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out)
{
    if (source == this || source->getItemPath(sourceHandle) != sourceHandle.getName()) {
        return kListFail;
    }
    const std::string from = source->getFolder() + "/" + sourceHandle.getName();
    int attributes = 0;
    if (hlib_failed(fsw_getAttributes(&attributes, from.c_str())) ||
        (attributes & (FSW_ATTR_READONLY | FSW_ATTR_DIRECTORY)) != 0) {
        // A protected item cannot leave its bank, just as it cannot be removed.
        return kListFail;
    }
    std::string name = makeItemFileName();
    const auto taken = [this](const std::string& n) {
        int a = 0;
        return hasItemNamed(n) || hlib_succeeded(fsw_getAttributes(&a, (m_mirror.getPath() + "/" + n).c_str()));
    };
    if (hlib_failed(makeUniqueFileName(name, taken))) {
        return kListFail;
    }
    const std::string to = m_mirror.getPath() + "/" + name;
    if (hlib_failed(fsw_moveNoReplace(from.c_str(), to.c_str()))) {
        return kListFail;
    }
    (void)fsw_flushDirOf(to.c_str());
    (void)fsw_flushDirOf(from.c_str());
    (void)source->forgetItem(sourceHandle);
    std::unique_ptr<LibraryItem> item = makeItem(name);
    std::int32_t index = -1;
    if (item != nullptr) {
        index = addItem(std::move(item));
    } else {
        // The file is here; the list takes it when it reads the folder.
        (void)rescan();
        for (std::size_t i = 0; i < m_items.size() && index < 0; ++i) {
            index = m_items[i] != nullptr && m_items[i]->getPath() == name ? static_cast<std::int32_t>(i) : -1;
        }
    }
    if (out != nullptr) {
        *out = index >= 0 ? ListItemHandle(index, name) : ListItemHandle();
    }
    (void)onLibraryAction(name.c_str(), kActionEntrySet, 0);
    return 0;
}

HResult LibraryList::forgetItem(const ListItemHandle& handle)
{
    if (findItem(handle) == nullptr) {
        return kListFail;
    }
    noteDamaged(handle.getName(), std::string());
    m_items[static_cast<std::size_t>(handle.getIndex())].reset();
    if (m_current == handle) {
        m_current.clear();
    }
    (void)onLibraryAction(handle.getName().c_str(), kActionEntrySet, 0);
    return 0;
}

HResult LibraryList::removeItem(const ListItemHandle& handle)
{
    if (!isReady()) {
        return kListNotNow;
    }
    LibraryItem* item = findItem(handle);
    if (item == nullptr) {
        return kListFail;
    }
    const HResult r = item->removeFile();
    if (hlib_failed(r)) {
        return r;
    }
    noteDamaged(handle.getName(), std::string());
    m_items[static_cast<std::size_t>(handle.getIndex())].reset();
    (void)onLibraryAction(handle.getName().c_str(), kActionEntrySet, 0);
    return 0;
}

std::string LibraryList::getItemPath(const ListItemHandle& handle)
{
    LibraryItem* item = findItem(handle);
    return item != nullptr ? item->getPath() : std::string();
}

HResult LibraryList::getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local)
{
    LibraryItem* item = findItem(handle);
    return item != nullptr ? item->getTimeStamp(out, local) : kListFail;
}

HResult LibraryList::getItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                  std::uint32_t count, HVariant* out, int flag)
{
    LibraryItem* item = findItem(handle);
    return item != nullptr ? item->getValue(path, indices, count, out, flag) : kListFail;
}

bool LibraryList::isItemModified(const ListItemHandle& handle, bool clear)
{
    LibraryItem* item = findItem(handle);
    return item != nullptr && item->isModified(clear);
}

bool LibraryList::isItemOpen(const ListItemHandle& handle)
{
    LibraryItem* item = findItem(handle);
    return item != nullptr && item->hasContents();
}

std::string LibraryList::getFolder()
{
    return m_mirror.getPath();
}

ListItemHandle LibraryList::getHandleByIndex(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size() || m_items[static_cast<std::size_t>(index)] == nullptr) {
        return ListItemHandle();
    }
    return ListItemHandle(index, m_items[static_cast<std::size_t>(index)]->getPath());
}

std::uint32_t LibraryList::getSlotCount()
{
    return static_cast<std::uint32_t>(m_items.size());
}

std::uint32_t LibraryList::getCount()
{
    std::uint32_t count = 0;
    for (const auto& item : m_items) {
        count += item != nullptr ? 1 : 0;
    }
    return count;
}

ListItemHandle LibraryList::getCurrentHandle()
{
    return m_current;
}

HResult LibraryList::rescan()
{
    (void)m_mirror.refresh();
    clearItems();
    m_readStamps.clear();
    {
        const std::lock_guard<std::mutex> guard(m_damagedLock);
        m_damaged.clear();
    }
    std::vector<std::string> seen;
    for (auto it = m_mirror.begin(); it != m_mirror.end() && m_items.size() < m_maxCount; ++it) {
        const FILECACHE::VDirTreeItem* entry = *it;
        // Every entry named as an item: a folder or another entry that is no
        // file at such a name is a damaged item, never an empty place.
        if ((entry->getKind() != FILECACHE::VDirTreeItem::kFile &&
             entry->getKind() != FILECACHE::VDirTreeItem::kDirectory) ||
            !libraryListIsItemName(entry->getName())) {
            continue;
        }
        const std::string name = entry->getName();
        seen.push_back(name);
        // One another program is still writing is judged once it settles.
        const bool waiting = std::any_of(m_unsettled.begin(), m_unsettled.end(),
                                         [&name](const UnsettledFile& u) { return u.fileName == name; });
        bool unsettled = false;
        std::unique_ptr<LibraryItem> item = makeItem(name, waiting ? &unsettled : nullptr);
        if (unsettled) {
            continue;
        }
        if (item == nullptr) {
            return kListFail;
        }
        m_items.push_back(std::move(item));
    }
    {
        // The files told of that are whole or gone now are told again when
        // they are damaged another time.
        const std::lock_guard<std::mutex> guard(m_damagedLock);
        m_toldDamaged.erase(std::remove_if(m_toldDamaged.begin(), m_toldDamaged.end(),
                                           [this](const std::string& fileName) {
                                               return std::none_of(m_damaged.begin(), m_damaged.end(),
                                                                   [&fileName](const DamagedLibraryItem& d) {
                                                                       return d.fileName == fileName;
                                                                   });
                                           }),
                            m_toldDamaged.end());
    }
    m_unsettled.erase(std::remove_if(m_unsettled.begin(), m_unsettled.end(),
                                     [&seen](const UnsettledFile& u) {
                                         return std::find(seen.begin(), seen.end(), u.fileName) == seen.end();
                                     }),
                      m_unsettled.end());
    m_unsettledCount.store(m_unsettled.size());
    return 0;
}

HResult LibraryList::checkModification()
{
    for (UnsettledFile& u : m_unsettled) {
        u.seen = false;
    }
    (void)m_mirror.checkModification();
    // A file that another program changed and that did not open is judged
    // once a look finds it as the look before did (no change came between):
    // its writer is through with it.
    std::vector<std::string> quiet;
    for (UnsettledFile& u : m_unsettled) {
        if (u.seen) {
            continue;
        }
        const BankEntry entry = lookAtBankEntry(m_mirror.getPath() + "/" + u.fileName);
        if (entry.size == u.size && entry.changedNs == u.changedNs && entry.statusNs == u.statusNs) {
            quiet.push_back(u.fileName);
        } else {
            u.size = entry.size;
            u.changedNs = entry.changedNs;
            u.statusNs = entry.statusNs;
        }
    }
    for (const std::string& fileName : quiet) {
        forgetUnsettled(fileName);
        const std::int32_t index = indexOfItem(fileName);
        if (index < 0 && getCount() >= m_maxCount) {
            continue;
        }
        std::unique_ptr<LibraryItem> item = makeItem(fileName);
        if (item == nullptr) {
            continue;
        }
        if (index >= 0) {
            m_items[static_cast<std::size_t>(index)] = std::move(item);
        } else {
            (void)addItem(std::move(item));
        }
        (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    }
    return 0;
}

HResult LibraryList::startWatching()
{
    return m_mirror.startWatching(this, true);
}

HResult LibraryList::stopWatching()
{
    return m_mirror.stopWatching();
}

HResult LibraryList::removeAll()
{
    const HResult r = m_mirror.removeAll(true) | rescan();
    return hlib_failed(r) ? kListFail : 0;
}

void LibraryList::onTreeChanged(int kind, const char* name)
{
    const std::string entry = name != nullptr ? name : "";
    // The changes come in after they happened: a name removed and made
    // again since stands, and is judged as it stands now.
    if (kind == 2 && libraryListIsItemName(entry) && lookAtBankEntry(m_mirror.getPath() + "/" + entry).stands) {
        kind = 3;
    }
    switch (kind) {
    case 1:
    case 3: {
        if (!libraryListIsItemName(entry)) {
            break;
        }
        // Written by another program: judged now, or once it settles when it
        // does not open (yet).
        const bool wasItem = indexOfItem(entry) >= 0;
        const bool wasDamaged = isNotedDamaged(entry);
        if (judgeFile(entry)) {
            const bool changed = kind == 3 && wasItem && !wasDamaged && !isNotedDamaged(entry);
            (void)onLibraryAction(entry.c_str(), changed ? kActionChanged : kActionEntrySet, 0);
        }
        break;
    }
    case 2: {
        forgetUnsettled(entry);
        noteDamaged(entry, std::string());
        const std::int32_t found = indexOfItem(entry);
        if (found >= 0) {
            m_items[static_cast<std::size_t>(found)].reset();
            (void)onLibraryAction(entry.c_str(), kActionEntrySet, 0);
        }
        break;
    }
    case 4:
    case 5:
        // (changes lost: the owner reads the bank again, judging every item)
        (void)onLibraryAction(nullptr, kActionFolder, 0);
        break;
    default:
        (void)H_DBGBRK();
        break;
    }
}

HResult LibraryList::onLibraryAction(const char* name, int action, int flag)
{
    if (m_observer == nullptr) {
        return 0;
    }
    ListItemHandle handle;
    if (name != nullptr && action >= kActionChanged && action <= kActionAfterStore) {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] != nullptr && m_items[i]->getPath() == name) {
                handle = ListItemHandle(static_cast<std::int32_t>(i), name);
                break;
            }
        }
    }
    return m_observer->onLibraryAction(observedList(), handle, action, flag);
}

}  // namespace MMSFUNC
