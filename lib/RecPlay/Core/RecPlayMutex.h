#pragma once

// The recorder core's lock: re-entrant per thread (the owner only counts
// depth), other threads wait. Waits are bounded: a lock that cannot be had
// within the time-out answers 0x80000000.

#include "hlib_result.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace RecPlay {

class RecPlayMutex {
public:
  static constexpr std::uint32_t kDefaultTimeoutMs = 30000;
  explicit RecPlayMutex(bool valid = true, std::uint32_t timeoutMs = kDefaultTimeoutMs)
      : m_Valid(valid), m_TimeoutMs(timeoutMs)
  {
  }
  RecPlayMutex(const RecPlayMutex&) = delete;
  RecPlayMutex& operator=(const RecPlayMutex&) = delete;

  // 0, or 0x80000000 for an invalid lock or a time-out.
  [[nodiscard]] HResult lock();
  // 0, or 0x80000000 for an invalid lock or a caller that is not the owner.
  [[nodiscard]] HResult unlock();
  [[nodiscard]] bool isValid() const { return m_Valid; }
  [[nodiscard]] std::int32_t depth() const;

private:
  bool m_Valid;
  std::uint32_t m_TimeoutMs;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Free;
  bool m_Owned = false;
  std::thread::id m_Owner;
  std::int32_t m_Depth = 0;
};

// Holds a lock for a scope (nothing when null or when taking it failed).
class RecPlayLockGuard {
public:
  explicit RecPlayLockGuard(RecPlayMutex* m) : m_pMutex(m)
  {
    if (m_pMutex != nullptr && hlib_failed(m_pMutex->lock())) m_pMutex = nullptr;
  }
  ~RecPlayLockGuard()
  {
    if (m_pMutex != nullptr) (void)m_pMutex->unlock();
  }
  RecPlayLockGuard(const RecPlayLockGuard&) = delete;
  RecPlayLockGuard& operator=(const RecPlayLockGuard&) = delete;
  [[nodiscard]] bool failed(const RecPlayMutex* wanted) const { return wanted != nullptr && m_pMutex == nullptr; }

private:
  RecPlayMutex* m_pMutex;
};

}  // namespace RecPlay
