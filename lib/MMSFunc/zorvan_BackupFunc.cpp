#include "zorvan_BackupFunc.h"

#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_FieldCollection.h"
#include "fsw_path.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecovery.h"

#include <chrono>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

constexpr HResult kBackupFuncFail = 0x80000000u;

bool zvbExists(const std::string& path)
{
    int attributes = 0;
    return hlib_succeeded(fsw_getAttributes(&attributes, path.c_str()));
}

}  // namespace

HResult ZorvanBackupFunc::init(std::int32_t kind, const MMSFUNC::FieldCollection* fields, const char* directory,
                               const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return kBackupFuncFail;
    }
    m_fields = fields;
    m_directory = directory != nullptr ? directory : "";
    m_fileName = fileName;
    if (hlib_failed(m_file.initialize(kind, fields, m_directory.c_str()))) {
        return kBackupFuncFail;
    }
    recoverRotation();
    return 0;
}

std::string ZorvanBackupFunc::getCurrentPath() const
{
    return m_file.getPath(m_fileName.c_str());
}

std::string ZorvanBackupFunc::getOldPath() const
{
    return getCurrentPath() + ".old";
}

std::string ZorvanBackupFunc::makeTemporary() const
{
    fsw_handle file = FSW_NO_FILE;
    std::string path;
    if (hlib_failed(fsw_createTemporary(&file, &path, (getCurrentPath() + ".").c_str(), ".tmp"))) {
        return std::string();
    }
    (void)fsw_close(&file);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ZorvanBackupFunc::removeStaleTemporaries() const
{
    const std::string current = getCurrentPath();
    const std::size_t slash = current.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : current.substr(0, slash);
    const std::string generation = m_fileName + ".";
    // "<temporary>.<random>.saving": a container save's own temporary file.
    constexpr std::size_t kSavingTail = 1 + FSW_TEMPORARY_RANDOM_LENGTH + 7;
    const auto ownedName = [&](const std::string& name) {
        if (fsw_isTemporaryName(name.c_str(), generation.c_str(), ".tmp")) {
            return true;
        }
        if (name.size() <= kSavingTail) {
            return false;
        }
        const std::string saved = name.substr(0, name.size() - kSavingTail);
        return fsw_isTemporaryName(name.c_str(), (saved + ".").c_str(), ".saving") &&
               (saved == m_fileName || fsw_isTemporaryName(saved.c_str(), generation.c_str(), ".tmp"));
    };
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        return;
    }
    std::vector<std::string> stale;
    char name[512];
    while (fsw_readDir(dir, name, sizeof name) != FSW_E_NOT_FOUND) {
        if (ownedName(name)) {
            stale.emplace_back(name);
        }
    }
    (void)fsw_closeDir(dir);
    for (const std::string& n : stale) {
        (void)fsw_deleteFile((folder + "/" + n).c_str());
    }
}

std::string ZorvanBackupFunc::previousOldPath() const
{
    return getOldPath() + ".prev";
}

void ZorvanBackupFunc::recoverRotation()
{
    const std::string current = getCurrentPath();
    const std::string old = getOldPath();
    const std::string previous = previousOldPath();
    // A rotation that stopped half-way is finished or undone; the ".prev"
    // file exists only while the current file is being rotated.
    if (zvbExists(previous)) {
        if (!zvbExists(current) && zvbExists(old)) {
            // Stopped after the current file became the old one.
            if (hlib_succeeded(fsw_move(old.c_str(), current.c_str()))) {
                (void)fsw_move(previous.c_str(), old.c_str());
            }
        } else if (!zvbExists(old)) {
            // Stopped before the current file moved.
            (void)fsw_move(previous.c_str(), old.c_str());
        } else {
            // The rotation was complete.
            (void)fsw_deleteFile(previous.c_str());
        }
    }
    removeStaleTemporaries();
}

std::string ZorvanBackupFunc::replacedBy() const
{
    if ((m_file.getKind() != 1 && m_file.getKind() != 2) || !MMSFUNC::ProjectFolders::isUserDataPathSet()) {
        return std::string();
    }
    const std::string root = MMSFUNC::ProjectFolders::getDataDirectory(0);
    return fsw_folderOf(getCurrentPath()) == root + (m_file.getKind() == 1 ? "/Current" : "/CurrentList")
               ? root
               : std::string();
}

HResult ZorvanBackupFunc::backupMMS(std::chrono::milliseconds wait)
{
    // The records of the changes that put this file in place are held while
    // it is written: none begins meanwhile, and one that runs is waited
    // for (never written under). The wait holds neither the backup files'
    // lock nor a record's: a store that needs them meanwhile goes on, and
    // the records are held and looked at again under the lock once their
    // changes let go, all within the one bound.
    const std::string root = replacedBy();
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::vector<std::string> live;
        {
            const std::lock_guard<std::recursive_mutex> guard(MMSFUNC::ProjectFolders::backupFileLock());
            const MMSFUNC::RecordHold hold(root, MMSFUNC::kRecordsReplacingBackups);
            if (!hold.live()) {
                m_lastWrite = writeGenerations();
                return m_lastWrite;
            }
            if (std::chrono::steady_clock::now() >= until) {
                H_LOG("[W] ZorvanBackupFunc::backupMMS - [%s] is put in place by a change that runs: written later\n",
                      getCurrentPath().c_str());
                m_lastWrite = kDeferred;
                return m_lastWrite;
            }
            live = hold.liveRecords();
        }
        (void)MMSFUNC::waitUntilRecordsFree(live, until);
    }
}

HResult ZorvanBackupFunc::writeGenerations()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    const std::string current = getCurrentPath();
    const std::string old = getOldPath();
    const std::string previous = previousOldPath();
    // The new backup is complete and flushed under a temporary name before
    // anything is rotated.
    const std::string tempName = makeTemporary();
    const std::string temp = m_file.getPath(tempName.c_str());
    if (tempName.empty() || hlib_failed(m_file.writeFile(tempName.c_str())) || !m_file.lastWriteSaved()) {
        if (!tempName.empty()) {
            (void)fsw_deleteFile(temp.c_str());
        }
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot backup memories!\n");
        return kBackupFuncFail;
    }
    // Rotation: the old file steps aside (".prev"), the current file becomes
    // the old one, the new file the current one; ".prev" goes last. A failed
    // step puts back what already moved.
    const bool hadCurrent = zvbExists(current);
    const bool hadOld = hadCurrent && zvbExists(old);
    HResult r = 0;
    if (hadOld && hlib_failed(fsw_move(old.c_str(), previous.c_str()))) {
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot remove old backup file!\n");
        r = kBackupFuncFail;
    } else if (hadCurrent && hlib_failed(fsw_move(current.c_str(), old.c_str()))) {
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot rename previous backup file!\n");
        if (hadOld) {
            (void)fsw_move(previous.c_str(), old.c_str());
        }
        r = kBackupFuncFail;
    } else if (hlib_failed(fsw_move(temp.c_str(), current.c_str()))) {
        if (hadCurrent && hlib_succeeded(fsw_move(old.c_str(), current.c_str())) && hadOld) {
            (void)fsw_move(previous.c_str(), old.c_str());
        }
        r = kBackupFuncFail;
    }
    if (hlib_failed(r)) {
        (void)fsw_deleteFile(temp.c_str());
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot backup memories!\n");
        return kBackupFuncFail;
    }
    (void)fsw_flushDirOf(current.c_str());
    if (hadOld) {
        // A ".prev" file that stays is removed at the next start.
        (void)fsw_deleteFile(previous.c_str());
    }
    H_LOG("[i] ZorvanBackupFunc::backupMMS - memory backuped.\n");
    m_changed = false;
    return 0;
}

HResult ZorvanBackupFunc::backupTwice()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    (void)backupMMS();
    (void)backupMMS();
    return 0;
}

bool ZorvanBackupFunc::memoryComplete() const
{
    for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
        if (m_fields->getFieldInfo(i)->backupKind == m_file.getKind() && m_fields->getField(i) == nullptr) {
            return false;
        }
    }
    return true;
}

bool ZorvanBackupFunc::moveAside(const std::string& path)
{
    if (!zvbExists(path)) {
        return true;
    }
    const std::string bad = path + ".bad";
    if (hlib_failed(fsw_move(path.c_str(), bad.c_str()))) {
        H_LOG("[E] ZorvanBackupFunc::restoreMMS - Cannot move unreadable backup file aside!\n");
        return false;
    }
    return true;
}

HResult ZorvanBackupFunc::restoreMMS()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    const std::lock_guard<std::recursive_mutex> guard(MMSFUNC::ProjectFolders::backupFileLock());
    recoverRotation();
    m_restored = Restored::kNotTried;
    m_layout = MMSFUNC::BackupFile::LayoutReport();
    if (!memoryComplete()) {
        // The memory cannot take (or give) every field of the kind: the files
        // are left alone, neither moved aside nor written over.
        H_LOG("[E] ZorvanBackupFunc::restoreMMS - Cannot restore memories from backup file.\n");
        return 0;
    }
    const bool currentRead = hlib_succeeded(m_file.readFile(m_fileName.c_str()));
    m_layout = m_file.lastLayoutReport();
    if (currentRead) {
        H_LOG("[i] ZorvanBackupFunc::restoreMMS - Memories were restored from backup file.\n");
        m_restored = Restored::kFromCurrent;
        (void)backupMMS();
        return 0;
    }
    const bool anyFile = zvbExists(getCurrentPath()) || zvbExists(getOldPath());
    // The unreadable current file is kept aside (".bad") before anything is
    // written over it.
    const bool currentAside = moveAside(getCurrentPath());
    const std::string oldName = m_fileName + ".old";
    bool oldAside = true;
    const bool oldRead = hlib_succeeded(m_file.readFile(oldName.c_str()));
    const bool refused = m_layout.refused || m_file.lastLayoutReport().refused;
    m_layout = m_file.lastLayoutReport();
    m_layout.refused = refused;
    if (oldRead) {
        H_LOG("[i] ZorvanBackupFunc::restoreMMS - Backup file was corruped when previous power-off. Memories were "
              "restored from old backup file.\n");
        m_restored = Restored::kFromOld;
    } else if (!anyFile) {
        // A first start: there is nothing to restore, and nothing failed.
        H_LOG("[i] ZorvanBackupFunc::restoreMMS - No backup file yet: memories start from their initial values.\n");
        m_restored = Restored::kNoFile;
    } else {
        H_LOG("[E] ZorvanBackupFunc::restoreMMS - Cannot restore memories from backup file.\n");
        oldAside = moveAside(getOldPath());
        m_restored = Restored::kUnreadable;
    }
    if (!currentAside || !oldAside) {
        // A file that could be neither read nor moved aside is never
        // overwritten.
        return 0;
    }
    (void)backupMMS();
    (void)backupMMS();
    return 0;
}

}  // namespace ZORVAN
