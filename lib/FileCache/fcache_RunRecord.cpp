#include "fcache_RunRecord.h"

#include "fsw.h"
#include "fsw_lock.h"

#include <mutex>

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
