/*
 * Packs a folder tree into one container file and unpacks it again, leaving the kind of block to a
 * bridge object. For packing, reset sets the base folder, addItem or addAll collects relative
 * paths, and save turns each path into a block and writes the container. For unpacking, load reads
 * and checks a container and refills the item list from it, and extract writes out the blocks of
 * the container held in memory. An extraction that stops early is rolled back through a journal.
 * ArchiveFile at the end is the plain variant, with file blocks and no user data.
 */
#include "fcache_ArchiveFile.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fsw.h"
#include "hlib_debug.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <vector>

namespace FILECACHE {

namespace {

// Size in bytes of the unique id that save generates anew for each container.
constexpr std::uint32_t kFcacheArchiveIdSize = 16;

}  // namespace

// --- AbstractArchiveFile ------------------------------------------------------

AbstractArchiveFile::AbstractArchiveFile(IBlockBridge* bridge) : m_bridge(bridge) {}

// The bridge belongs to this object. The items go first, because their user data is released
// through the bridge.
AbstractArchiveFile::~AbstractArchiveFile() {
    (void)clearItems();
    delete m_bridge;
}

// Starts a new archive and must come before addItem, which joins its paths to the base folder. A
// null folder becomes the empty string. The list of left-out entries is cleared here and not by
// clearItems.
HResult AbstractArchiveFile::reset(const char* baseFolder) {
    m_baseFolder = baseFolder != nullptr ? baseFolder : "";
    m_leftOut.clear();
    (void)clearItems();
    m_container.clear();
    return FCACHE_OK;
}

// User data 0 means that an item has none. The list is emptied after the release, so a second call
// releases nothing twice.
HResult AbstractArchiveFile::clearItems() {
    for (const auto& item : m_items) {
        if (item.userData != 0 && m_bridge != nullptr) {
            (void)m_bridge->releaseUserData(item.userData);
        }
    }
    m_items.clear();
    return FCACHE_OK;
}

// "." is the base folder itself: addItem walks through it but makes no item of it.
HResult AbstractArchiveFile::addAll() { return addItem(".", 0); }

// Compares the text of the paths exactly, so "a" and "./a" count as two items. A null path gives
// end().
AbstractArchiveFile::iterator AbstractArchiveFile::findItem(const char* path) const {
    if (path == nullptr) {
        return m_items.end();
    }
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->path == path) {
            return it;
        }
    }
    return m_items.end();
}

// A path already listed counts as success and keeps its first entry with its user data. The check
// comes before makeUserData, so no data is made that nobody would release.
HResult AbstractArchiveFile::appendItem(bool isDirectory, const char* path, std::uintptr_t userValue) {
    if (path == nullptr) {
        return FCACHE_E_FAIL;
    }
    if (findItem(path) != m_items.end()) {
        return FCACHE_OK;
    }
    const std::uintptr_t data = (userValue != 0 && m_bridge != nullptr) ? m_bridge->makeUserData(userValue) : 0;
    m_items.push_back(Item{isDirectory, std::string(path), data});
    return FCACHE_OK;
}

// Adds a file, or a folder with everything below it, by calling addFolderEntries, which calls back
// here for each entry. The user value reaches only a file named directly; folders and the entries
// found in them get 0. ".." is skipped and counts as success.
HResult AbstractArchiveFile::addItem(const char* path, std::uintptr_t userValue) {
    if (path == nullptr || path[0] == '\0') {
        return FCACHE_E_FAIL;
    }
    const std::string relative(path);
    if (relative == "..") {
        return FCACHE_OK;
    }
    const std::string full = joinPath(m_baseFolder.c_str(), path);
    // Only what really lies in the tree is packed: a symbolic link (to a
    // file of another user, or anywhere outside the tree) is left out, and so
    // is anything but a file or a folder. The base folder itself ("."), the
    // caller's choice, may be a link.
    struct stat st {};
    // lstat looks at the link itself, where stat would report its target. If lstat fails, nothing
    // is decided here and the attribute check below reports the error.
    if (relative != "." && ::lstat(full.c_str(), &st) == 0 && !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        if (S_ISLNK(st.st_mode)) {
            H_LOG("[W] AbstractArchiveFile::addItem - a symbolic link is left out! [%s]\n", path);
        } else {
            H_LOG("[W] AbstractArchiveFile::addItem - not a file or a directory, left out! [%s]\n", path);
        }
        // Leaving an entry out is a success, so one link does not end the packing; the path is
        // remembered in the list.
        m_leftOut.push_back(relative);
        return FCACHE_OK;
    }
    bool isDirectory = false;
    if (hlib_failed(getAttributes(full.c_str(), nullptr, nullptr, nullptr, &isDirectory))) {
        H_LOG("[E] AbstractArchiveFile::addItem - cannot read a file attribution! [%s]\n", path);
        return FCACHE_E_FAIL;
    }
    if (!isDirectory) {
        return appendItem(false, path, userValue);
    }
    // The folder is listed before its content, so that it also comes first in the archive: a
    // folder "a" holding "b" gives "a" and then "a/b".
    if (relative != ".") {
        (void)appendItem(true, path, 0);
    }
    (void)addFolderEntries(relative);
    return FCACHE_OK;
}

HResult AbstractArchiveFile::addFolderEntries(const std::string& folderPath) {
    const std::string full = joinPath(m_baseFolder.c_str(), folderPath.c_str());
    fsw_dir* listing = nullptr;
    if (hlib_failed(fsw_openDir(&listing, full.c_str()))) {
        H_LOG("[E] AbstractArchiveFile::addItem - cannot open a directory! [%s]\n", full.c_str());
        return FCACHE_E_FAIL;
    }
    for (;;) {
        int size = 0;
        HResult r = fsw_getDirEntryNameSize(listing, &size);
        // The end of the listing can show up here or at the read below; both are a normal end,
        // with no error logged.
        if (r == FSW_E_NOT_FOUND) {
            break;
        }
        if (hlib_failed(r) || size <= 0) {
            H_LOG("[E] AbstractArchiveFile::addItem - cannot get a directory entry size!\n");
            break;
        }
        // One byte more than the reported size, all zero, so the name ends in a zero even when it
        // fills the reported size.
        std::vector<char> name(static_cast<std::size_t>(size) + 1, '\0');
        r = fsw_readDir(listing, name.data(), static_cast<std::uint32_t>(name.size()));
        if (r == FSW_E_NOT_FOUND) {
            break;
        }
        const std::string entryName(name.data());
        // Entries of the base folder get no "./" in front, so that they match paths added by name:
        // "b" at the top, "a/b" further down.
        const std::string entryPath = folderPath == "." ? entryName : folderPath + "/" + entryName;
        if (hlib_failed(r)) {
            H_LOG("[E] AbstractArchiveFile::addItem - cannot read a directory entry! [%s]\n", entryPath.c_str());
            break;
        }
        // Following "." or ".." would walk the same folder again or climb out of it.
        if (entryName == "." || entryName == ".." || entryName.empty()) {
            continue;
        }
        // An entry added by name earlier keeps its user data, and a folder listed already is not
        // walked a second time.
        if (findItem(entryPath.c_str()) != m_items.end()) {
            continue;
        }
        (void)addItem(entryPath.c_str(), 0);
    }
    // The loop is left only by break, so each way out of it passes here and closes the listing.
    if (hlib_failed(fsw_closeDir(listing))) {
        H_LOG("[E] AbstractArchiveFile::addItem - cannot close a directory! [%s]\n", folderPath.c_str());
        return FCACHE_E_FAIL;
    }
    return FCACHE_OK;
}

// Builds the container from the items and writes it only when every step has worked. A null bridge
// gives a container without file blocks.
HResult AbstractArchiveFile::save(const char* folder, const char* fileName, const char* family, std::uint32_t version,
                                  int level, std::uint8_t xorByte, const AbortFlag* abortFlag,
                                  IMBDFObserver* observer) {
    if (fileName == nullptr) {
        return FCACHE_E_FAIL;
    }
    bool failed = false;
    std::uint8_t id[kFcacheArchiveIdSize];
    if (hlib_failed(os_generateUniqueId(id, static_cast<int>(sizeof id))) ||
        hlib_failed(m_container.create("Archive", family, version, id, sizeof id))) {
        failed = true;
    }
    if (!failed && m_bridge != nullptr) {
        // A failing item does not end the loop, so the log names each item that cannot be added
        // and not just the first.
        for (const auto& item : m_items) {
            MBDFFileBlock* block = m_bridge->createBlock();
            if (block == nullptr) {
                failed = true;
                continue;
            }
            // An entry swapped for a link since it was listed is refused,
            // never followed.
            block->setSourceLinks(MBDFFileBlock::SourceLinks::Refuse);
            const HResult r = block->setup(nullptr, item.isDirectory, m_baseFolder.c_str(), item.path.c_str(), false,
                                           level, xorByte, item.userData);
            if (hlib_failed(r)) {
                if (item.isDirectory) {
                    H_LOG("[E] AbstractArchiveFile::save - cannot add [%s] directory!\n", item.path.c_str());
                } else {
                    H_LOG("[E] AbstractArchiveFile::save - cannot add [%s] file!\n", item.path.c_str());
                }
                failed = true;
            } else if (hlib_failed(m_bridge->addBlock(m_container, block))) {
                failed = true;
            }
            (void)m_bridge->destroyBlock(block);
        }
    }
    if (!failed) {
        const std::string path = joinPath(folder, fileName);
        failed = hlib_failed(m_container.save(path.c_str(), abortFlag, observer));
    }
    if (failed) {
        H_LOG("[E] AbstractArchiveFile::save - cannot write archive file [%s]!\n", fileName);
        H_DBGBRK();
        return FCACHE_E_FAIL;
    }
    return FCACHE_OK;
}

// A null family skips both the family and the version check; otherwise minimumVersion itself is
// still accepted. The item list is replaced only after all checks have passed.
HResult AbstractArchiveFile::load(const char* folder, const char* fileName, const char* family,
                                  std::uint32_t minimumVersion) {
    if (fileName == nullptr) {
        return FCACHE_E_FAIL;
    }
    const std::string path = joinPath(folder, fileName);
    if (hlib_failed(m_container.load(path.c_str(), false, nullptr, nullptr))) {
        return FCACHE_E_FAIL;
    }
    bool accepted = m_container.isType("Archive") && m_container.isValid();
    if (accepted && family != nullptr) {
        accepted = m_container.isFamily(family) && m_container.getVersion() >= minimumVersion;
    }
    if (accepted && m_bridge != nullptr) {
        // A first pass over all the paths, before any item is taken over, so one bad path refuses
        // the whole archive.
        for (auto it = m_container.begin(); it != m_container.end(); ++it) {
            MBDFFileBlock* block = m_bridge->getListedBlock(m_container, it);
            // A stored path that would leave the destination, or one that is
            // no UTF-8 (no file step could name it, not even to take it back).
            if (block != nullptr && (!isSafeRelativePath(block->getRelativePath().c_str()) ||
                                     hlib_failed(fsw_checkPath(block->getRelativePath().c_str())))) {
                accepted = false;
                break;
            }
        }
    }
    if (!accepted) {
        // The refused content is dropped from the container, while the items from before the call
        // stay.
        m_container.clear();
        return FCACHE_E_FAIL;
    }
    (void)clearItems();
    if (m_bridge != nullptr) {
        for (auto it = m_container.begin(); it != m_container.end(); ++it) {
            MBDFFileBlock* block = m_bridge->getListedBlock(m_container, it);
            if (block != nullptr) {
                // The user data now belongs to the item and is released by clearItems.
                m_items.push_back(Item{block->isDirectory(), block->getRelativePath(), m_bridge->getUserData(block)});
            }
        }
    }
    return FCACHE_OK;
}

// Unpacks all blocks or, on an abort or an error, takes back what was written. The order matters:
// the record is opened before the first block, marked complete after the last, and closed only
// once the journal has committed.
HResult AbstractArchiveFile::extract(const char* destinationFolder, const AbortFlag* abortFlag,
                                     IMBDFObserver* observer) {
    if (!m_container.isValid() || m_bridge == nullptr) {
        return FCACHE_E_FAIL;
    }
    // Stands in for a missing observer, so the calls below need no null check.
    DummyMBDFObserver dummy;
    IMBDFObserver* obs = observer != nullptr ? observer : &dummy;
    const auto total = static_cast<std::uint32_t>(m_container.getBlockCount());
    std::uint32_t index = 0;
    // Everything this extraction makes or replaces, taken back when it stops
    // before the end (its destructor), kept when it completes; announced in
    // a record first where there is a record folder, so that the next start
    // takes back an unpack that a crash cut short.
    ExtractJournal journal;
    UnpackRecord record;
    const std::string records = runRecordFolder();
    if (!records.empty()) {
        std::string destination = destinationFolder != nullptr && destinationFolder[0] != '\0' ? destinationFolder : ".";
        // The record is read by a later start, which may run in another working directory, so the
        // path is made absolute: "out" below "/data" becomes "/data/out".
        if (destination[0] != '/') {
            // With a null buffer getcwd allocates the string, hence the free below; free accepts
            // the null of a failure too.
            char* here = ::getcwd(nullptr, 0);
            destination = here != nullptr ? joinPath(here, destination.c_str()) : std::string();
            std::free(here);
        }
        // Without a record the unpack does not start. Nothing has been written yet, so there is
        // nothing to take back.
        if (destination.empty() || !record.begin(records, destination)) {
            obs->onError(1, destinationFolder != nullptr ? destinationFolder : "", FCACHE_E_FAIL);
            return FCACHE_E_FAIL;
        }
        journal.setRecord(&record);
    }
    // Taken back: the record goes once everything is back (else it stays
    // for the next start).
    const auto takeBack = [&journal, &record] {
        journal.rollBack();
        if (journal.rollBackWasWhole()) {
            (void)record.close();
        }
    };
    // The index also advances over blocks that are skipped, since total counts all blocks of the
    // container.
    for (auto it = m_container.begin(); it != m_container.end(); ++it, ++index) {
        MBDFFileBlock* block = m_bridge->getExtractedBlock(m_container, it);
        if (block == nullptr) {
            continue;
        }
        const std::string relative = block->getRelativePath();
        const std::string path = joinPath(destinationFolder, relative.c_str());
        // The abort flag is looked at between blocks only, and an abort is reported through
        // onProgress, not onError.
        if (abortFlag != nullptr && abortFlag->load(std::memory_order_acquire) != 0) {
            takeBack();
            obs->onProgress(1, index, total, path.c_str(), "Aborted.", true);
            return FCACHE_E_FAIL;
        }
        obs->onProgress(1, index, total, path.c_str(), "Extracting files...", false);
        FileAccessor accessor;
        // Checked again although load did so: load asks the bridge for the listed block and this
        // loop for the extracted one, and a bridge may answer differently.
        HResult r = isSafeRelativePath(relative.c_str()) && !hlib_failed(fsw_checkPath(relative.c_str()))
                        ? m_container.openAt(&accessor, it)
                        : FCACHE_E_FORMAT;
        if (!hlib_failed(r)) {
            r = block->extract(destinationFolder, &accessor, MBDFFileBlock::FolderFlush::PerFile, &journal);
        }
        if (hlib_failed(r)) {
            takeBack();
            obs->onError(1, path.c_str(), FCACHE_E_FAIL);
            return FCACHE_E_FAIL;
        }
    }
    // Written after the last block and before the commit. If the mark cannot be written, the whole
    // unpack is taken back and reported as failed.
    if (record.active() && !record.append("complete")) {
        takeBack();
        obs->onError(1, destinationFolder != nullptr ? destinationFolder : "", FCACHE_E_FAIL);
        return FCACHE_E_FAIL;
    }
    if (journal.commit()) {
        (void)record.close();  // (else the next start removes the kept files)
    }
    obs->onProgress(1, total, total, nullptr, "Finshed.", true);
    return FCACHE_OK;
}

// --- ArchiveFile ---------------------------------------------------------------

MBDFFileBlock* ArchiveFile::FileBlockBridge::createBlock() { return new (std::nothrow) MBDFFileBlock(); }

// The counterpart of createBlock; save calls it for each block, whether or not the block was
// added.
HResult ArchiveFile::FileBlockBridge::destroyBlock(MBDFFileBlock* block) {
    delete block;
    return FCACHE_OK;
}

HResult ArchiveFile::FileBlockBridge::addBlock(MBDF& container, MBDFFileBlock* block) {
    if (block == nullptr) {
        return FCACHE_E_FAIL;
    }
    return container.addBlock<MBDFFileBlock>(MBDF::npos, *block);
}

// Null means that the entry is no file block; load and extract skip such entries.
MBDFFileBlock* ArchiveFile::FileBlockBridge::getListedBlock(MBDF& container, MBDF::iterator it) {
    return toFileBlock(container, it);
}

MBDFFileBlock* ArchiveFile::FileBlockBridge::getExtractedBlock(MBDF& container, MBDF::iterator it) {
    return toFileBlock(container, it);
}

// 0 stands for no user data, so clearItems has nothing to release for the items of this class.
std::uintptr_t ArchiveFile::FileBlockBridge::getUserData(MBDFFileBlock* /*block*/) { return 0; }

std::uintptr_t ArchiveFile::FileBlockBridge::makeUserData(std::uintptr_t /*value*/) { return 0; }

HResult ArchiveFile::FileBlockBridge::releaseUserData(std::uintptr_t /*data*/) { return FCACHE_OK; }

// The base class takes ownership of the bridge. The factory is registered at construction, so it
// is there before this object can load a container.
ArchiveFile::ArchiveFile() : AbstractArchiveFile(new FileBlockBridge()) {
    (void)MBDFFileBlock::registerFactory();
}

ArchiveFile::~ArchiveFile() = default;

}  // namespace FILECACHE
