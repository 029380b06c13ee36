#include "ZorvanFolderWatch.h"

#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <system_error>

namespace ZORVAN {

namespace {

// The changes of a folder's own entries, as the lists' directory watchers
// follow them, and the folder itself going away.
constexpr std::uint32_t kFolderWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                           IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Reads every notification waiting; true when one of them is a change (not
// only the end of a watch this side removed).
bool drainFolderNotifications(int descriptor)
{
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return changed;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            changed = changed || (event->mask & ~static_cast<std::uint32_t>(IN_IGNORED)) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace

ZorvanFolderWatch::~ZorvanFolderWatch() { stop(); }

HResult ZorvanFolderWatch::start(std::function<void()> ring)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_thread.joinable() || !ring) {
        return 0x80000000u;
    }
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_notify < 0 || m_wake < 0) {
        if (m_notify >= 0) {
            (void)::close(m_notify);
        }
        if (m_wake >= 0) {
            (void)::close(m_wake);
        }
        m_notify = -1;
        m_wake = -1;
        return 0x80000000u;
    }
    m_ring = std::move(ring);
    try {
        m_thread = std::thread(&ZorvanFolderWatch::run, this);
    } catch (const std::system_error&) {
        (void)::close(m_notify);
        (void)::close(m_wake);
        m_notify = -1;
        m_wake = -1;
        m_ring = nullptr;
        return 0x80000000u;
    }
    return 0;
}

HResult ZorvanFolderWatch::watch(const std::vector<std::string>& folders)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_thread.joinable()) {
        return 0x80000000u;
    }
    HResult result = 0;
    std::map<std::string, int> now;
    std::set<int> kept;
    for (const std::string& folder : folders) {
        const std::string path = folder.empty() ? std::string(".") : folder;
        // A folder watched already answers its own watch again; one that was
        // deleted and made anew gets a new one.
        const int id = ::inotify_add_watch(m_notify, path.c_str(), kFolderWatchMask);
        if (id < 0) {
            result = 0x80000000u;
            continue;
        }
        now[folder] = id;
        kept.insert(id);
    }
    for (const auto& old : m_watches) {
        // Two texts of one folder share a watch: it goes only with both.
        if (kept.count(old.second) == 0) {
            (void)::inotify_rm_watch(m_notify, old.second);
        }
    }
    m_watches = std::move(now);
    return result;
}

void ZorvanFolderWatch::stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_thread.joinable()) {
            return;
        }
        const std::uint64_t one = 1;
        const ssize_t written = ::write(m_wake, &one, sizeof one);
        (void)written;  // an eventfd that is not full takes it
        ending = std::move(m_thread);
    }
    ending.join();
    std::lock_guard<std::mutex> guard(m_lock);
    (void)::close(m_notify);
    (void)::close(m_wake);
    m_notify = -1;
    m_wake = -1;
    m_watches.clear();
    m_ring = nullptr;
}

bool ZorvanFolderWatch::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_thread.joinable();
}

void ZorvanFolderWatch::run()
{
    // The descriptors and the ring stay as they are until stop() has joined
    // this thread.
    pollfd waits[2] = {{m_notify, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        waits[0].revents = 0;
        waits[1].revents = 0;
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (waits[1].revents & POLLIN) != 0) {
            return;
        }
        if ((waits[0].revents & POLLIN) != 0 && drainFolderNotifications(m_notify)) {
            m_ring();
        }
        if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return;
        }
    }
}

}  // namespace ZORVAN
