#pragma once

// HFastLock: a reader/writer lock whose exclusive level is recursive for its
// owner. Every caller passes its own thread id (`hlib_getCurrentThreadId`).
//
// - lockShared(t): granted at once to the exclusive owner (no callback);
//   otherwise waits until no exclusive lock is held, then calls the lock
//   callback with t and counts the shared lock.
// - unlockShared(t): any thread may release a shared lock; the unlock
//   callback is called with t.
// - lock(t): the owner re-enters (no callback); otherwise waits until neither
//   shared nor exclusive locks are held, calls the lock callback with t and
//   becomes the owner. A thread holding a shared lock that asks for the
//   exclusive lock waits for its own shared lock too: callers must not
//   upgrade.
// - unlock(t): only the owner; each call calls the unlock callback; the last
//   one frees the lock. Another thread gets a debug break and 0x80000000.
//
// Waits have no time limit (callers rely on that); waiters are woken on every
// release and are not served in order. The callbacks run under the lock's
// internal mutex: they must not call back into the same HFastLock.
// Thread ids 0 and -1 are no thread: calls with them answer 0x80000000.

#include "hlib_result.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Writes the calling thread's operating-system thread id (never 0 or -1);
// 0x80000000 for a null pointer.
[[nodiscard]] HResult hlib_getCurrentThreadId(int32_t* id);

class HFastLock {
public:
    using Callback = void (*)(int32_t threadId);

    explicit HFastLock(Callback lockCallback = nullptr, Callback unlockCallback = nullptr);
    ~HFastLock() = default;

    HFastLock(const HFastLock&) = delete;
    HFastLock& operator=(const HFastLock&) = delete;

    [[nodiscard]] HResult lockShared(int32_t threadId);
    [[nodiscard]] HResult unlockShared(int32_t threadId);
    [[nodiscard]] HResult lock(int32_t threadId);
    [[nodiscard]] HResult unlock(int32_t threadId);

    // Snapshots for diagnostics; may be stale at once.
    [[nodiscard]] int32_t getSharedCount() const;
    [[nodiscard]] int32_t getExclusiveCount() const;
    [[nodiscard]] int32_t getOwner() const;  // -1 for none

private:
    int32_t m_SharedCount = 0;
    int32_t m_ExclusiveCount = 0;
    int32_t m_Owner = -1;
    Callback m_LockCallback;
    Callback m_UnlockCallback;
    mutable std::mutex m_Mutex;           // guards the members above
    std::condition_variable m_Released;   // signalled at every release
};
