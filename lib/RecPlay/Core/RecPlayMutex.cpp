/*
 * Builds a re-entrant lock with a bounded wait from a plain mutex and a condition variable. The
 * mutex is held only while owner and depth are read or changed; the long hold itself is m_Owned,
 * so a waiter can give up at the time-out.
 */
#include "RecPlayMutex.h"

#include "hlib_debug.h"

namespace RecPlay {

HResult RecPlayMutex::lock()
{
  if (!m_Valid) return 0x80000000u;
  std::unique_lock<std::mutex> guard(m_Mutex);
  const std::thread::id self = std::this_thread::get_id();
  if (m_Owned && m_Owner == self) {
    ++m_Depth;
    return 0;
  }
  if (!m_Free.wait_for(guard, std::chrono::milliseconds(m_TimeoutMs), [this] { return !m_Owned; })) {
    (void)hlib_logPrintf("RecPlayMutex: lock timed out\n");
    return 0x80000000u;
  }
  m_Owned = true;
  m_Owner = self;
  m_Depth = 0;
  return 0;
}

HResult RecPlayMutex::unlock()
{
  if (!m_Valid) return 0x80000000u;
  std::unique_lock<std::mutex> guard(m_Mutex);
  if (!m_Owned || m_Owner != std::this_thread::get_id()) {
    (void)hlib_logPrintf("RecPlayMutex: unlock by a thread that does not own the lock\n");
    return 0x80000000u;
  }
  // Depth counts only the extra locks: lock, lock, unlock takes it through 0, 1, 0, and the next
  // unlock frees the owner.
  if (m_Depth == 0) {
    m_Owned = false;
    m_Owner = std::thread::id();
    guard.unlock();
    m_Free.notify_one();
    return 0;
  }
  --m_Depth;
  return 0;
}

std::int32_t RecPlayMutex::depth() const
{
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_Depth;
}

}  // namespace RecPlay
