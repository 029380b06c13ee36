/*
 * Names, locks and takes up the records of runs that a crash may cut short. A run's id from
 * makeRunId() ties together its record, its lock file, its temporary writings and its away mark,
 * whose names are all built from it. takeUpRun() drives a recovery: it takes the lock, checks that
 * the record is still there, then calls the caller's steps to read, locate and settle it. The
 * record folder is shared by the process and guarded by a mutex; the other functions get their
 * folder or path as an argument.
 */
#include "fcache_RunRecord.h"

#include "fsw.h"
#include "fsw_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace FILECACHE {

namespace {

std::mutex& fcrrLock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold fcrrLock() for as long as they use this reference, which is why runRecordFolder()
// hands out a copy.
std::string& fcrrFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void setRunRecordFolder(const std::string& folder)
{
    const std::lock_guard<std::mutex> guard(fcrrLock());
    fcrrFolder() = folder;
}

std::string runRecordFolder()
{
    const std::lock_guard<std::mutex> guard(fcrrLock());
    return fcrrFolder();
}

std::string makeRunId()
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[FSW_TEMPORARY_RANDOM_LENGTH + 4];
    if (hlib_failed(os_generateUniqueId(bytes, static_cast<int>(sizeof bytes)))) {
        return std::string();
    }
    // (a version-4 id holds fixed bits in two of its bytes: skipped)
    std::string id;
    for (std::size_t i = 0; id.size() < FSW_TEMPORARY_RANDOM_LENGTH && i < sizeof bytes; ++i) {
        if (i == 6 || i == 8) {
            continue;
        }
        // sizeof counts the closing null character, so the remainder is taken by 62 and can't pick
        // it. A byte of 200 gives 200 % 62 = 14, the letter 'E'.
        id.push_back(kAlphabet[bytes[i] % (sizeof kAlphabet - 1)]);
    }
    // A short id would not pass isRunRecordName(), and its record would never be found again, so
    // it counts as a failure.
    return id.size() == FSW_TEMPORARY_RANDOM_LENGTH ? id : std::string();
}

bool isRunRecordName(const std::string& name, const char* suffix, std::string* id)
{
    if (!fsw_isTemporaryName(name.c_str(), "", suffix)) {
        return false;
    }
    if (id != nullptr) {
        *id = name.substr(0, FSW_TEMPORARY_RANDOM_LENGTH);
    }
    return true;
}

std::string runLockPath(const std::string& folder, const std::string& id)
{
    return folder + "/" + id + ".lock";
}

std::string runWritingStem(const std::string& folder, const std::string& id)
{
    return folder + "/." + id + ".";
}

void removeStaleRunWritings(const std::string& folder)
{
    // Of an earlier version: ".<random>.writing".
    (void)fsw_removeTemporaries((folder + "/.").c_str(), kRunWritingSuffix);
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        return;
    }
    std::vector<std::string> ids;
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        const std::string entry = name;
        // ".<id>.<random>.writing"
        if (entry.size() > 1 + FSW_TEMPORARY_RANDOM_LENGTH + 1 && entry[0] == '.' &&
            entry[1 + FSW_TEMPORARY_RANDOM_LENGTH] == '.' &&
            fsw_isTemporaryName(entry.substr(1 + FSW_TEMPORARY_RANDOM_LENGTH + 1).c_str(), "", kRunWritingSuffix) &&
            isRunRecordName(entry.substr(1, FSW_TEMPORARY_RANDOM_LENGTH), "")) {
            ids.push_back(entry.substr(1, FSW_TEMPORARY_RANDOM_LENGTH));
        }
    }
    (void)fsw_closeDir(dir);
    // One run can leave several writings, and each of them adds its id; after this each run's lock
    // is tried once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (const std::string& id : ids) {
        fsw_lock* lock = nullptr;
        // The last argument keeps a missing lock file from being made here. While the lock is held
        // by this sweep, its run can't be writing; when another holder has it, both branches are
        // passed over and the writings stay.
        if (hlib_succeeded(fsw_lockFile(&lock, runLockPath(folder, id).c_str(), false))) {
            (void)fsw_removeTemporaries(runWritingStem(folder, id).c_str(), kRunWritingSuffix);
            fsw_unlockFile(lock, false);
        } else if (!fsw_isFileLocked(runLockPath(folder, id).c_str())) {
            // (no lock file: its run died before it took one, or is gone)
            (void)fsw_removeTemporaries(runWritingStem(folder, id).c_str(), kRunWritingSuffix);
        }
    }
}

bool isPrivateFolder(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a link to a private folder fails S_ISDIR. Of the modes,
    // 0700 & 077 is 0 and passes, while 0750 & 077 leaves 050 and fails.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool tellAwayOnce(const std::string& folder, const std::string& id)
{
    const std::string told = folder + "/" + id + kRunAwaySuffix;
    struct stat st {};
    if (::lstat(told.c_str(), &st) == 0) {
        return false;
    }
    fsw_handle handle = FSW_NO_FILE;
    if (hlib_succeeded(fsw_open(&handle, told.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS))) {
        (void)fsw_close(&handle);
        (void)fsw_flushDirOf(told.c_str());
    }
    return true;
}

void forgetAwayTold(const std::string& folder, const std::string& id)
{
    const std::string told = folder + "/" + id + kRunAwaySuffix;
    struct stat st {};
    if (::lstat(told.c_str(), &st) == 0) {
        (void)fsw_deleteFile(told.c_str());
    }
}

void removeLeftoverLock(const std::string& path)
{
    fsw_lock* lock = nullptr;
    // Getting the lock proves that no one else holds it, and only then is its file removed.
    if (hlib_succeeded(fsw_lockFile(&lock, path.c_str(), false))) {
        fsw_unlockFile(lock, true);
    }
}

RunTaken takeUpRun(const std::string& folder, const std::string& id, const std::string& recordPath,
                   const RunTakeUpSteps& steps, bool tellAway)
{
    // A run that still goes holds its lock: it is never taken up. (The lock
    // file goes with the lock whatever comes of the record.)
    struct Held {
        RunLock lock;
        ~Held() { lock.release(true); }
    } held;
    // The lock comes before the look at the record: a run may end between the caller's listing of
    // the folder and this point, and its record is then Gone rather than unreadable.
    const bool live = held.lock.take(runLockPath(folder, id)) == RunLock::Outcome::Busy;
    struct stat st {};
    if (!live && ::lstat(recordPath.c_str(), &st) != 0) {
        return RunTaken::Gone;
    }
    // A live run's record is read too, so that the caller learns which folder the run is working
    // in; nothing is done to it.
    const bool read = steps.read();
    if (read && steps.concerns && !steps.concerns()) {
        return RunTaken::NotThisLook;
    }
    if (live) {
        return read ? RunTaken::Live : RunTaken::LiveUnread;
    }
    if (!read) {
        return RunTaken::Unreadable;
    }
    if (!steps.folderIsThere()) {
        return tellAway && tellAwayOnce(folder, id) ? RunTaken::NewlyAway : RunTaken::Away;
    }
    if (!steps.settle()) {
        return RunTaken::Failed;
    }
    // The away mark goes only after settle() succeeds. After a failure the record stays, and so
    // does the note that the user was told.
    forgetAwayTold(folder, id);
    (void)fsw_flushDir(folder.c_str());
    return RunTaken::Settled;
}

RunLock::Outcome RunLock::take(const std::string& path)
{
    // One RunLock holds at most one lock. An earlier one is given up first, and its file is left
    // in place.
    release();
    const HResult r = fsw_lockFile(&m_lock, path.c_str(), true);
    if (r == FSW_E_BUSY) {
        return Outcome::Busy;
    }
    return hlib_succeeded(r) ? Outcome::Taken : Outcome::Failed;
}

void RunLock::release(bool remove)
{
    fsw_unlockFile(m_lock, remove);
    m_lock = nullptr;
}

}  // namespace FILECACHE
