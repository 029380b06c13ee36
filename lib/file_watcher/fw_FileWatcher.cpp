/*
 * Hands each call of the public watcher on to the inotify implementation that its constructor
 * makes, so users of the watcher see no platform header. Failures travel as exceptions, except
 * through tryWatchDirectory, which turns them into a result code.
 */
#include "fw_FileWatcher.h"

#include "fw_FileWatcherInotify.h"

namespace FW {

FileWatcher::FileWatcher() : m_impl(std::make_unique<FileWatcherInotify>()) {}

FileWatcher::~FileWatcher() = default;

WatchID FileWatcher::watchDirectory(const std::string& directory, FileWatchListener* listener) {
    return m_impl->watchDirectory(directory, listener);
}

std::uint32_t FileWatcher::tryWatchDirectory(const std::string& directory, FileWatchListener* listener,
                                             WatchID* watchId) noexcept {
    if (watchId != nullptr) {
        *watchId = 0;
    }
    try {
        const WatchID id = m_impl->watchDirectory(directory, listener);
        if (watchId != nullptr) {
            *watchId = id;
        }
        return 0;
    } catch (const std::exception&) {
        // std::bad_alloc lands here too, so this code alone does not prove that the folder is
        // missing.
        return 0x80000000u;
    }
}

void FileWatcher::unwatchDirectory(WatchID watchId) { m_impl->unwatchDirectory(watchId); }

void FileWatcher::unwatchDirectoryByPath(const std::string& directory) { m_impl->unwatchDirectoryByPath(directory); }

void FileWatcher::pollChanges() { m_impl->pollChanges(); }

}  // namespace FW
