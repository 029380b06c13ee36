/*
 * Maps the shared and exclusive levels to one HFastLock and the control level to an OS semaphore.
 * Levels 1 and 2 share their bookkeeping in lockLevel and unlockLevel: the caller's thread id is
 * compared with the recorded owner, and re-entry changes only the depth. The lock underneath is
 * touched just at the outermost lock and unlock.
 */
#include "devctrl_PrmSemaphore.h"

#include "hlib_debug.h"
#include "os_support.h"

namespace DeviceControl {

namespace {

constexpr HResult kDevctrlFail = 0x80000000u;
// A control-level waiter wakes this often to report a lock held for long.
constexpr std::int32_t kDevctrlCtrlWaitSliceMs = 5000;

HResult devctrlThreadId(std::int32_t* id)
{
    const HResult r = hlib_getCurrentThreadId(id);
    if (hlib_failed(r)) {
        *id = -1;
    }
    return r;
}

}  // namespace

PrmSemaphore::PrmSemaphore(std::uint16_t prmSemaphore, std::uint16_t ctrlSemaphore)
    : m_prmSemaphore(prmSemaphore), m_ctrlSemaphore(ctrlSemaphore)
{
}

std::int32_t PrmSemaphore::owner(int level) const
{
    return level >= 0 && level <= 2 ? m_owner[level].load(std::memory_order_relaxed) : -1;
}

std::uint16_t PrmSemaphore::depth(int level) const
{
    // m_depth is not atomic, so the value is dependable only while the calling thread holds the
    // level.
    return level >= 0 && level <= 2 ? m_depth[level] : 0;
}

HResult PrmSemaphore::lockShared()
{
    std::int32_t id = -1;
    const HResult r = devctrlThreadId(&id);
    if (hlib_failed(m_fastLock.lockShared(id))) {
        // The caller must not go on as if it held the level.
        return kDevctrlFail;
    }
    // Many threads hold the shared level at once: it keeps no owner record.
    return r;
}

HResult PrmSemaphore::unlockShared()
{
    std::int32_t id = -1;
    const HResult r = devctrlThreadId(&id);
    (void)m_fastLock.unlockShared(id);
    return r;
}

HResult PrmSemaphore::lockExclusive()
{
    return lockLevel(1);
}

HResult PrmSemaphore::unlockExclusive()
{
    return unlockLevel(1);
}

HResult PrmSemaphore::lockControl()
{
    return lockLevel(2);
}

HResult PrmSemaphore::unlockControl()
{
    return unlockLevel(2);
}

HResult PrmSemaphore::lockLevel(int level)
{
    std::int32_t id = -1;
    const HResult r = devctrlThreadId(&id);
    // A caller without a readable id is recorded as -2, because -1 already marks a free level.
    const std::int32_t caller = hlib_failed(r) ? -2 : id;
    const std::int32_t owner = m_owner[level].load(std::memory_order_relaxed);
    // Depth counts the re-entries after the first lock: three locks by one thread leave 2.
    if (owner == caller && owner != -1) {
        ++m_depth[level];
        return r;
    }
    bool acquired = false;
    if (level == 1) {
        acquired = hlib_succeeded(m_fastLock.lock(id));
    } else {
        while (true) {
            const HResult w = os_waitSemaphoreTimeout(m_ctrlSemaphore, kDevctrlCtrlWaitSliceMs);
            // Only a timeout repeats the wait; an error ends the loop as not acquired instead of
            // spinning on a semaphore that cannot be waited for.
            if (w != OS_E_TMOUT) {
                acquired = hlib_succeeded(w);
                break;
            }
            H_LOG("[W] PrmSemaphore::lockControl - still waiting for 'MMSCtrl' (owner %d)\n",
                  static_cast<int>(m_owner[2].load(std::memory_order_relaxed)));
        }
    }
    if (!acquired) {
        // Nothing was taken: answer the failure so that the caller does not
        // run unprotected (and does not unlock a level it never held).
        H_LOG("[E] PrmSemaphore::lockLevel - level %d not acquired\n", level);
        return kDevctrlFail;
    }
    m_owner[level].store(caller, std::memory_order_relaxed);
    m_depth[level] = 0;
    return r;
}

HResult PrmSemaphore::unlockLevel(int level)
{
    // Level 0 has no owner record to check, so it is refused here as well.
    if (level > 2 || level < 1) {
        return kDevctrlFail;
    }
    std::int32_t id = -1;
    const HResult r = devctrlThreadId(&id);
    // For level 1 this id only decides about the debug break below; the release itself goes
    // through m_fastLock.
    const std::uint16_t semaphore = level == 1 ? m_prmSemaphore : m_ctrlSemaphore;
    const std::int32_t caller = hlib_failed(r) ? -2 : id;
    if (m_owner[level].load(std::memory_order_relaxed) != caller) {
        if (semaphore != 0) {
            (void)H_DBGBRK();
        }
        return kDevctrlFail;
    }
    if (m_depth[level] > 0) {
        --m_depth[level];
        return r;
    }
    // The record is cleared while the level is still held. After the release another thread may
    // already have stored its own id, and a late -1 would wipe it out.
    m_owner[level].store(-1, std::memory_order_relaxed);
    m_depth[level] = 0;
    if (level == 1) {
        (void)m_fastLock.unlock(id);
    } else {
        (void)os_signalSemaphore(m_ctrlSemaphore);
    }
    return r;
}

}  // namespace DeviceControl
