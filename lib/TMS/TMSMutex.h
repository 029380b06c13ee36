#pragma once

#include "hlib_result.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The lock of the thread system: a named mutex, re-entrant per calling
// thread (a task runs on one thread). Every thread is served, tasks of the
// OS layer and other threads alike, whether or not the OS layer can give the
// caller a task id: a caller is never turned away to go on without the lock.
// The lock holds no object of the OS layer, so a restart of the layer
// (os_exit, os_init) never hands its parts to another lock.
//
// Lock order of the thread system: a child thread's "TMSThread" mutex before
// its parent's; "TMSThreadMsg" only around queue operations with no other
// mutex taken inside; "ThreadRepository" only for repository operations and
// the tick.
namespace TMS {

class TMSMutex {
public:
  // The name is the caller's label of the lock; nothing is made from it.
  explicit TMSMutex(const char* name = nullptr);
  ~TMSMutex();

  TMSMutex(const TMSMutex&) = delete;
  TMSMutex& operator=(const TMSMutex&) = delete;

  // 0. Waits for another holder without a time limit; the owner only deepens.
  [[nodiscard]] HResult lock();
  // 0; 0x80000005 when another thread holds it, or nobody.
  [[nodiscard]] HResult unlock();

  // Always true (kept for the callers that check a lock before use).
  [[nodiscard]] bool isValid() const { return true; }

  // True when the calling thread holds the mutex.
  [[nodiscard]] bool isOwnedByCaller() const;

private:
  std::mutex m_Gate;                     // guards the hand-over below
  std::condition_variable m_Released;    // a holder let go
  std::atomic<std::uint64_t> m_Owner{0}; // identity of the holding thread, 0 while free
  std::int32_t m_Depth = 0;              // further locks by the owner beyond the first
};

// Scoped lock of a TMSMutex; a null mutex locks nothing (debug-break report).
class TMSMutexLocker {
public:
  explicit TMSMutexLocker(TMSMutex* mutex);
  ~TMSMutexLocker();

  TMSMutexLocker(const TMSMutexLocker&) = delete;
  TMSMutexLocker& operator=(const TMSMutexLocker&) = delete;

  // Result of the lock taken by the constructor (0x80000000 for a null mutex).
  [[nodiscard]] HResult result() const { return m_Result; }

private:
  TMSMutex* m_Mutex;
  HResult m_Result;
};

} // namespace TMS

// Plain, non-re-entrant semaphore mutexes for the socket classes.
[[nodiscard]] HResult tms_createMutex(std::uint16_t* id, const char* name);
[[nodiscard]] HResult tms_deleteMutex(std::uint16_t id);
[[nodiscard]] HResult tms_getCurrentTaskId(std::uint16_t* id);
[[nodiscard]] HResult tms_lockMutex(std::uint16_t id);
[[nodiscard]] HResult tms_unlockMutex(std::uint16_t id);
