/*
 * Turns the kernel's inotify events into listener calls. watchDirectory opens a non-blocking
 * inotify instance per watch and files its record under a rising id; pollChanges visits the
 * records, and pollRecord first drains one instance completely and only then delivers, through
 * dispatchAction. The map holds raw owning pointers, so a record must leave the map when
 * releaseRecord frees it. Since a listener may unwatch during its call, code that runs after a
 * call finds the record again by id.
 */
#include "fw_FileWatcherInotify.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace FW {

namespace {

// Strict UTF-8 check (no overlong forms, no surrogates, at most U+10FFFF).
// Answers the number of UTF-16 units the text needs, or -1 when invalid.
long fwUtf16Length(const std::string& text) {
    long units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 match no branch, as they could only begin overlong two-byte
        // forms.
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return -1;
        }
        // i + extra is the index of the sequence's last byte; a two-byte lead at i = 2 of a 3-byte
        // text gives 3 >= 3, a cut-off sequence.
        if (extra != 0 && i + extra >= n) {
            return -1;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0u) != 0x80u) {
                return -1;
            }
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // The lead byte alone does not rule out every bad form: E0 9F BF decodes to 0x7FF, which
        // fits two bytes and is refused as overlong.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return -1;
        }
        units += (cp >= 0x10000) ? 2 : 1;
        i += extra + 1;
    }
    return units;
}

// IN_ONLYDIR makes inotify_add_watch fail for a plain file, so such a path ends in
// FileNotFoundException. Queue overflow is reported by the kernel without being asked for here.
constexpr std::uint32_t kFwWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR;

// Owns a copy of the name, because the read buffer is overwritten by the next read before anything
// is delivered.
struct FwPendingChange {
    std::string name;
    std::uint32_t platformAction;
};

}  // namespace

FileWatcherInotify::~FileWatcherInotify() {
    for (auto& entry : m_records) {
        releaseRecord(entry.second);
    }
    m_records.clear();
}

void FileWatcherInotify::releaseRecord(WatchRecord* record) {
    if (record == nullptr) {
        return;
    }
    if (record->fd >= 0) {
        // Closing the instance drops its watch and everything queued; nothing
        // is pending in user space, so there is nothing to wait for.
        ::close(record->fd);
        record->fd = -1;
    }
    delete record;
}

WatchID FileWatcherInotify::watchDirectory(const std::string& directory, FileWatchListener* listener) {
    const WatchID id = ++m_lastId;
    // The UTF-8 check accepts a NUL byte, but c_str() would end there and a shorter path would be
    // watched, hence the separate search.
    if (directory.empty() || fwUtf16Length(directory) < 0 || directory.find('\0') != std::string::npos) {
        throw FileNotFoundException(directory);
    }
    // Without IN_NONBLOCK the read loop in pollRecord would hang once the queue is empty;
    // IN_CLOEXEC keeps the descriptor out of programs started with exec.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        throw FileNotFoundException(directory);
    }
    const int wd = ::inotify_add_watch(fd, directory.c_str(), kFwWatchMask);
    if (wd < 0) {
        ::close(fd);
        throw FileNotFoundException(directory);
    }
    auto* record = new WatchRecord;
    record->fd = fd;
    record->wd = wd;
    record->watcher = this;
    record->listener = listener;
    record->directory = directory;
    record->id = id;
    m_records.emplace(id, record);
    return id;
}

void FileWatcherInotify::unwatchDirectory(WatchID watchId) {
    auto it = m_records.find(watchId);
    if (it == m_records.end()) {
        return;
    }
    WatchRecord* record = it->second;
    // Taken out of the map before it is freed, so no lookup can return a dangling record.
    m_records.erase(it);
    releaseRecord(record);
}

void FileWatcherInotify::unwatchDirectoryByPath(const std::string& directory) {
    for (auto& entry : m_records) {
        if (entry.second->directory == directory) {
            // This erases the entry the loop stands on, so the loop must end here and not advance.
            unwatchDirectory(entry.first);
            return;
        }
    }
}

void FileWatcherInotify::pollChanges() {
    // Listeners may watch or unwatch from inside their call: walk a snapshot
    // of the ids and look each one up again.
    std::vector<WatchID> ids;
    ids.reserve(m_records.size());
    for (const auto& entry : m_records) {
        ids.push_back(entry.first);
    }
    // A watch added by a listener during this round is not in the snapshot and gets its first poll
    // next time.
    for (const WatchID id : ids) {
        auto it = m_records.find(id);
        if (it != m_records.end()) {
            pollRecord(it->second);
        }
    }
}

// Reading and delivering are separate phases: no listener runs while the descriptor is being read,
// so none can close it midway.
void FileWatcherInotify::pollRecord(WatchRecord* record) {
    std::vector<FwPendingChange> changes;
    bool lost = false;
    std::size_t bufferUse = 0;

    // Must hold at least one event with the longest file name, or read fails with EINVAL instead
    // of returning it.
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(record->fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EAGAIN: drained (errors leave the watch silent)
        }
        std::size_t offset = 0;
        while (offset + sizeof(struct inotify_event) <= static_cast<std::size_t>(got)) {
            struct inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const std::size_t recordSize = sizeof(struct inotify_event) + event.len;
            if (offset + recordSize > static_cast<std::size_t>(got)) {
                break;
            }
            const char* namePtr = buffer + offset + sizeof(struct inotify_event);
            offset += recordSize;

            // Tested before the name check below, since an overflow event carries no name and
            // would be skipped there. Reading goes on after a loss so that stale events do not
            // surface in the next poll.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                lost = true;
                continue;
            }
            std::uint32_t action = 0;
            if ((event.mask & IN_CREATE) != 0) {
                action = PlatformAdded;
            } else if ((event.mask & IN_DELETE) != 0) {
                action = PlatformRemoved;
            } else if ((event.mask & IN_MOVED_FROM) != 0) {
                action = PlatformRenamedOld;
            } else if ((event.mask & IN_MOVED_TO) != 0) {
                action = PlatformRenamedNew;
            } else if ((event.mask & (IN_MODIFY | IN_ATTRIB)) != 0) {
                action = PlatformModified;
            }
            // A change of the watched folder's own attributes also arrives without a name and is
            // dropped here.
            if (action == 0 || event.len == 0) {
                continue;  // IN_IGNORED, IN_DELETE_SELF and the like
            }
            // event.len includes the NUL padding after the name, which strnlen cuts off.
            std::string name(namePtr, ::strnlen(namePtr, event.len));
            const long units = fwUtf16Length(name);
            if (units < 0) {
                continue;  // a name that cannot be handed on as UTF-8
            }
            // Account for the change record the fixed-size buffer would hold.
            bufferUse += (12u + static_cast<std::size_t>(units) * 2u + 3u) & ~std::size_t(3);
            // A 5-unit name takes 12 + 10 = 22 bytes, rounded up to 24: 1365 such records make
            // 32760 and fit, one more makes 32784 and the whole batch is lost, including changes
            // already gathered.
            if (bufferUse > kChangeBufferSize) {
                lost = true;
            }
            if (!lost) {
                changes.push_back(FwPendingChange{std::move(name), action});
            }
        }
    }

    // Copied because the record may be freed during a listener call; ids are not reused, so a
    // later lookup finds this watch or none.
    const WatchID id = record->id;
    if (lost) {
        if (record->listener != nullptr) {
            record->listener->onFileAction(id, record->directory, std::string(), ChangesLost);
        }
        return;
    }
    for (const auto& change : changes) {
        auto it = m_records.find(id);
        if (it == m_records.end()) {
            return;  // unwatched by the listener
        }
        dispatchAction(it->second, change.name, change.platformAction);
    }
}

void FileWatcherInotify::dispatchAction(WatchRecord* record, const std::string& fileName,
                                        std::uint32_t platformAction) {
    Action action;
    // The two halves of a rename are independent events, so a file moved in from another folder is
    // simply an addition, and one moved out a removal.
    switch (platformAction) {
        case PlatformAdded:
        case PlatformRenamedNew:
            action = FileAdded;
            break;
        case PlatformRemoved:
        case PlatformRenamedOld:
            action = FileRemoved;
            break;
        case PlatformModified:
            action = FileModified;
            break;
        // An unknown code is dropped without a call, which also keeps action from being used
        // unset.
        default:
            return;
    }
    if (record != nullptr && record->listener != nullptr) {
        record->listener->onFileAction(record->id, record->directory, fileName, action);
    }
}

}  // namespace FW
