/*
 * Builds a blocking reader/writer lock from one mutex, one condition variable, a shared count, an
 * exclusive count and an owner id. The lock calls sleep on the condition variable until the counts
 * permit them; the unlock calls lower a count and wake the sleepers, which test the counts again.
 * The mutex is held only inside a call, so between calls the counts and the owner alone stand for
 * the lock.
 */
#include "hlib_HFastLock.h"

#include "hlib_debug.h"

#include <sys/types.h>
#include <unistd.h>

namespace {

// 0 and -1 never name a thread: -1 is the "no owner" value of the lock.
bool hfastlockThreadIdValid(int32_t threadId) { return threadId != 0 && threadId != -1; }

}  // namespace

HResult hlib_getCurrentThreadId(int32_t* id)
{
    if (id == nullptr) {
        return H_FAIL;
    }
    thread_local const int32_t tid = static_cast<int32_t>(::gettid());
    *id = tid;
    return H_OK;
}

HFastLock::HFastLock(Callback lockCallback, Callback unlockCallback)
    : m_LockCallback(lockCallback), m_UnlockCallback(unlockCallback)
{
}

HResult HFastLock::lockShared(int32_t threadId)
{
    if (!hfastlockThreadIdValid(threadId)) {
        return H_FAIL;
    }
    std::unique_lock<std::mutex> lk(m_Mutex);
    // The owner must skip the wait: its own exclusive count would keep the condition below false,
    // and it would sleep forever.
    if (m_Owner == threadId) {
        ++m_SharedCount;
        return H_OK;
    }
    m_Released.wait(lk, [this] { return m_ExclusiveCount == 0; });
    if (m_LockCallback != nullptr) {
        m_LockCallback(threadId);
    }
    ++m_SharedCount;
    return H_OK;
}

HResult HFastLock::unlockShared(int32_t threadId)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (m_SharedCount <= 0) {
        return H_FAIL;
    }
    --m_SharedCount;
    if (m_UnlockCallback != nullptr) {
        m_UnlockCallback(threadId);
    }
    m_Released.notify_all();
    return H_OK;
}

HResult HFastLock::lock(int32_t threadId)
{
    if (!hfastlockThreadIdValid(threadId)) {
        return H_FAIL;
    }
    std::unique_lock<std::mutex> lk(m_Mutex);
    if (m_Owner == threadId) {
        ++m_ExclusiveCount;
        return H_OK;
    }
    // Both counts matter: an owner that calls lock, lockShared and unlock leaves m_ExclusiveCount
    // at 0 but m_SharedCount at 1, and the next lock waits for the unlockShared.
    m_Released.wait(lk, [this] { return m_SharedCount == 0 && m_ExclusiveCount == 0; });
    if (m_LockCallback != nullptr) {
        m_LockCallback(threadId);
    }
    m_ExclusiveCount = 1;
    m_Owner = threadId;
    return H_OK;
}

HResult HFastLock::unlock(int32_t threadId)
{
    bool notOwner = false;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        // The id is checked as well because a free lock has m_Owner -1, which an unlock(-1) would
        // otherwise match.
        notOwner = !hfastlockThreadIdValid(threadId) || m_Owner != threadId;
        if (!notOwner) {
            if (m_ExclusiveCount <= 0) {
                return H_FAIL;
            }
            --m_ExclusiveCount;
            if (m_UnlockCallback != nullptr) {
                m_UnlockCallback(threadId);
            }
            if (m_ExclusiveCount == 0) {
                m_Owner = -1;
                m_Released.notify_all();
            }
            return H_OK;
        }
    }
    // Outside the mutex: the debug break logs.
    (void)H_DBGBRK();
    return H_FAIL;
}

int32_t HFastLock::getSharedCount() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_SharedCount;
}

int32_t HFastLock::getExclusiveCount() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_ExclusiveCount;
}

int32_t HFastLock::getOwner() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Owner;
}
