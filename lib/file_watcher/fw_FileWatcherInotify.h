#pragma once

#include "fw_FileWatcher.h"

#include <cstdint>
#include <map>
#include <string>

namespace FW {

// Platform change codes handed to dispatchAction(); they keep the numbering
// of the change records that the watcher's callers were written against
// (1 added, 2 removed, 3 modified, 4 renamed from, 5 renamed to).
enum PlatformAction : std::uint32_t {
    PlatformAdded = 1,
    PlatformRemoved = 2,
    PlatformModified = 3,
    PlatformRenamedOld = 4,
    PlatformRenamedNew = 5,
};

struct WatchRecord {
    int fd = -1;            // own inotify instance, non-blocking
    int wd = -1;            // the watch descriptor inside it
    FileWatcherImpl* watcher = nullptr;
    FileWatchListener* listener = nullptr;
    std::string directory;  // copy of the text given to watchDirectory
    WatchID id = 0;
};

// inotify implementation. Every watch has its own inotify instance so that
// two watches of the same folder stay independent (inotify would merge them
// into one watch descriptor) and an overflow concerns one watch only.
class FileWatcherInotify : public FileWatcherImpl {
public:
    // Size of the change buffer whose overflow gives ChangesLost; counted in
    // change records of 12 bytes plus the name in UTF-16, rounded to 4.
    static constexpr std::size_t kChangeBufferSize = 32768;

    FileWatcherInotify() = default;
    ~FileWatcherInotify() override;
    FileWatcherInotify(const FileWatcherInotify&) = delete;
    FileWatcherInotify& operator=(const FileWatcherInotify&) = delete;

    WatchID watchDirectory(const std::string& directory, FileWatchListener* listener) override;
    void unwatchDirectory(WatchID watchId) override;
    void unwatchDirectoryByPath(const std::string& directory) override;
    void pollChanges() override;
    void dispatchAction(WatchRecord* record, const std::string& fileName, std::uint32_t platformAction) override;

private:
    void pollRecord(WatchRecord* record);
    static void releaseRecord(WatchRecord* record);

    std::map<WatchID, WatchRecord*> m_records;
    WatchID m_lastId = 0;
};

}  // namespace FW
