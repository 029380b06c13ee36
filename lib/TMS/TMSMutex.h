#pragma once

#include "hlib_result.h"

#include <atomic>
#include <cstdint>

// The lock of the thread system: a named mutex over an OS semaphore,
// re-entrant per task. Ownership is per task id of the OS layer (threads
// outside the task table have their 0x8000-based ids), so it needs an
// initialised OS layer (os_init) before construction.
//
// Lock order of the thread system: a child thread's "TMSThread" mutex before
// its parent's; "TMSThreadMsg" only around queue operations with no other
// mutex taken inside; "ThreadRepository" only for repository operations and
// the tick.
namespace TMS {

class TMSMutex {
public:
  // name null gives "TMSMutex". A semaphore that cannot be created leaves the
  // mutex invalid (debug-break report); lock and unlock then answer 0x80000000.
  explicit TMSMutex(const char* name = nullptr);
  ~TMSMutex();

  TMSMutex(const TMSMutex&) = delete;
  TMSMutex& operator=(const TMSMutex&) = delete;

  // 0; 0x80000000 when invalid or the caller's task id cannot be read.
  // Waits for another holder without a time limit; the owner only deepens.
  [[nodiscard]] HResult lock();
  // 0; 0x80000000 when invalid; 0x80000005 when another task holds it.
  [[nodiscard]] HResult unlock();

  [[nodiscard]] bool isValid() const { return m_SemaphoreId != 0xFFFF; }

  // True when the calling task holds the mutex.
  [[nodiscard]] bool isOwnedByCaller() const;

private:
  std::uint16_t m_SemaphoreId = 0xFFFF;
  std::atomic<std::int32_t> m_Owner{-1};  // task id of the holder, -1 while free
  std::int32_t m_Depth = 0;               // further locks by the owner beyond the first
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
