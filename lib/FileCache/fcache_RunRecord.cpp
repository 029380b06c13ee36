#include "fcache_RunRecord.h"

#include "fsw.h"
#include "fsw_lock.h"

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
        id.push_back(kAlphabet[bytes[i] % (sizeof kAlphabet - 1)]);
    }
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
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (const std::string& id : ids) {
        fsw_lock* lock = nullptr;
        if (hlib_succeeded(fsw_lockFile(&lock, runLockPath(folder, id).c_str(), false))) {
            (void)fsw_removeTemporaries(runWritingStem(folder, id).c_str(), kRunWritingSuffix);
            fsw_unlockFile(lock, false);
        } else if (!fsw_isFileLocked(runLockPath(folder, id).c_str())) {
            // (no lock file: its run died before it took one, or is gone)
            (void)fsw_removeTemporaries(runWritingStem(folder, id).c_str(), kRunWritingSuffix);
        }
    }
}

RunLock::Outcome RunLock::take(const std::string& path)
{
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
