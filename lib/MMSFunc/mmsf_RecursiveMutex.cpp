/*
 * Builds a lock that its owning thread can take again from a plain mutex, a condition variable and
 * an owner record. The mutex is held only while that record is read or changed, not for as long as
 * a caller owns the lock. Waiters sleep until m_held is false, and the last unlock wakes one of
 * them.
 */
#include "mmsf_RecursiveMutex.h"

#include "hlib_debug.h"

#include <chrono>

namespace MMSFUNC {

RecursiveMutex::RecursiveMutex(const char* name) : m_name(name != nullptr ? name : "MMSFUNC") {}

HResult RecursiveMutex::lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_state);
    if (m_held && m_owner == self) {
        ++m_count;
        return 0;
    }
    if (!m_free.wait_for(guard, std::chrono::milliseconds(kLockTimeoutMs), [this] { return !m_held; })) {
        guard.unlock();
        H_LOG("[E] RecursiveMutex::lock - cannot lock \"%s\"!\n", m_name.c_str());
        return 0x80000000u;
    }
    m_held = true;
    m_owner = self;
    m_count = 0;
    return 0;
}

HResult RecursiveMutex::unlock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_state);
    if (!m_held || m_owner != self) {
        guard.unlock();
        (void)H_DBGBRK();
        return 0x80000008u;
    }
    // Two locks leave the count at 1: the first unlock brings it to 0, the second frees the lock.
    if (m_count == 0) {
        m_held = false;
        m_owner = std::thread::id();
        guard.unlock();
        m_free.notify_one();
        return 0;
    }
    --m_count;
    return 0;
}

bool RecursiveMutex::isHeldByCaller() const
{
    std::lock_guard<std::mutex> guard(m_state);
    return m_held && m_owner == std::this_thread::get_id();
}

}  // namespace MMSFUNC
