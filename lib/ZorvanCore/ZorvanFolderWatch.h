#pragma once

#include "hlib_result.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZORVAN {

// Says that something changed in a set of folders, without polling them: the
// kernel's directory notifications (inotify) are read by a thread of its own
// that sleeps in poll() until a change arrives or the watch stops. It keeps
// no record of what changed: the owner reads that from its own directory
// watchers when rung.
//
// Each folder is watched for the changes of its own entries (created,
// deleted, moved in or out, written, attributes), not of its subfolders; a
// folder deleted or moved away is rung for as well, and its watch then ends.
// Threads: start, watch and stop from any thread (one at a time); the ring
// is called on the watch's own thread, once for each batch of changes read
// (and for an overflow of the kernel's queue), so it must be quick and
// thread-safe.
class ZorvanFolderWatch {
public:
    ZorvanFolderWatch() = default;
    ~ZorvanFolderWatch();
    ZorvanFolderWatch(const ZorvanFolderWatch&) = delete;
    ZorvanFolderWatch& operator=(const ZorvanFolderWatch&) = delete;

    // Starts the thread that rings. 0; 0x80000000 when the notifications or
    // the thread cannot be had (nothing runs then), or when it runs already.
    [[nodiscard]] HResult start(std::function<void()> ring);
    // Watches exactly these folders from now on (texts as given; "" is the
    // current folder). 0 when each one is watched; 0x80000000 when the
    // watch does not run or a folder cannot be watched (a missing one, say):
    // the others are watched all the same.
    [[nodiscard]] HResult watch(const std::vector<std::string>& folders);
    // Ends the watches and the thread; the ring is not called after it.
    void stop();
    [[nodiscard]] bool isRunning() const;

private:
    void run();

    mutable std::mutex m_lock;
    int m_notify = -1;  // the inotify descriptor
    int m_wake = -1;    // an eventfd that ends the thread's wait
    std::thread m_thread;
    std::function<void()> m_ring;
    std::map<std::string, int> m_watches;  // folder -> watch descriptor
};

}  // namespace ZORVAN
