/*
 * Keeps one process-wide list of record kinds behind a mutex and finds the kind that owns a given
 * record path. The list holds plain pointers and owns nothing: unregistering a kind drops the
 * pointer and leaves the object alone.
 */
#include "fcache_RecordKind.h"

#include <algorithm>
#include <mutex>

namespace FILECACHE {

namespace {

std::mutex& fcrkLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<RecordKind*>& fcrkKinds()
{
    static std::vector<RecordKind*> kinds;
    return kinds;
}

}  // namespace

void registerRecordKind(RecordKind* kind)
{
    if (kind == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> guard(fcrkLock());
    std::vector<RecordKind*>& kinds = fcrkKinds();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        kinds.push_back(kind);
    }
}

void unregisterRecordKind(RecordKind* kind)
{
    const std::lock_guard<std::mutex> guard(fcrkLock());
    std::vector<RecordKind*>& kinds = fcrkKinds();
    kinds.erase(std::remove(kinds.begin(), kinds.end(), kind), kinds.end());
}

RecordKind* recordKindOf(const std::string& recordPath)
{
    const std::lock_guard<std::mutex> guard(fcrkLock());
    // The first match in registration order wins. owns() runs with the mutex held, so an
    // implementation that registers or looks up a kind would lock the mutex a second time.
    for (RecordKind* kind : fcrkKinds()) {
        if (kind->owns(recordPath)) {
            return kind;
        }
    }
    return nullptr;
}

RecordPaths keptPathsOf(const std::string& recordPath)
{
    RecordKind* const kind = recordKindOf(recordPath);
    return kind != nullptr ? kind->keptPaths(recordPath) : RecordPaths{};
}

}  // namespace FILECACHE
