#include "TMSMutex.h"

#include "TMSDefs.h"
#include "hlib_debug.h"
#include "os_support.h"

namespace TMS {

namespace {

// The caller's task id, or -1 when the OS layer cannot give one (id 0 is
// never a valid owner).
std::int32_t tmsMutexCallerId() {
  std::uint16_t id = 0;
  const HResult r = os_getCurrentTaskId(&id);
  if (hlib_failed(r) || r == OS_W_NO_TASK_ID || id == 0) return -1;
  return id;
}

} // namespace

TMSMutex::TMSMutex(const char* name) {
  os_semaphoreAttr_t attr{0, 0, 1, name != nullptr ? name : "TMSMutex"};
  std::uint16_t id = 0;
  if (hlib_failed(os_createSemaphore(&id, &attr)) || id == 0) {
    H_DBGBRK();
    m_SemaphoreId = 0xFFFF;
    return;
  }
  m_SemaphoreId = id;
}

TMSMutex::~TMSMutex() {
  if (m_Depth > 0) H_DBGBRK();
  if (isValid()) (void)os_deleteSemaphore(m_SemaphoreId);
  m_SemaphoreId = 0xFFFF;
}

bool TMSMutex::isOwnedByCaller() const {
  const std::int32_t id = tmsMutexCallerId();
  return id != -1 && m_Owner.load(std::memory_order_relaxed) == id;
}

HResult TMSMutex::lock() {
  if (!isValid()) return TMS_E_FAIL;
  const std::int32_t id = tmsMutexCallerId();
  if (id == -1) {
    H_DBGBRK();
    return TMS_E_FAIL;
  }
  // Only the owner itself ever stores its own id, so this test needs no lock.
  if (m_Owner.load(std::memory_order_relaxed) == id) {
    ++m_Depth;
    return TMS_OK;
  }
  if (hlib_failed(os_waitSemaphore(m_SemaphoreId))) return TMS_E_FAIL;
  m_Owner.store(id, std::memory_order_relaxed);
  m_Depth = 0;
  return TMS_OK;
}

HResult TMSMutex::unlock() {
  if (!isValid()) return TMS_E_FAIL;
  const std::int32_t id = tmsMutexCallerId();
  if (id == -1) {
    H_DBGBRK();
    return TMS_E_FAIL;
  }
  const std::int32_t owner = m_Owner.load(std::memory_order_relaxed);
  if (owner != id) {
    // Held by another task, or by nobody: either way signalling the
    // semaphore would let two tasks in, so the mutex stays as it is.
    H_DBGBRK();
    return TMS_E_NOT_OWNER;
  }
  if (m_Depth > 0) {
    --m_Depth;
    return TMS_OK;
  }
  m_Owner.store(-1, std::memory_order_relaxed);
  (void)os_signalSemaphore(m_SemaphoreId);
  return TMS_OK;
}

TMSMutexLocker::TMSMutexLocker(TMSMutex* mutex) : m_Mutex(mutex), m_Result(TMS_E_FAIL) {
  if (m_Mutex == nullptr) {
    H_DBGBRK();
    return;
  }
  m_Result = m_Mutex->lock();
}

TMSMutexLocker::~TMSMutexLocker() {
  // Only a lock that was taken is given back.
  if (m_Mutex != nullptr && !hlib_failed(m_Result)) (void)m_Mutex->unlock();
}

} // namespace TMS

HResult tms_createMutex(std::uint16_t* id, const char* name) {
  if (id == nullptr) return TMS::TMS_E_FAIL;
  os_semaphoreAttr_t attr{0, 0, 1, name};
  (void)os_createSemaphore(id, &attr);
  return TMS::TMS_OK;
}

HResult tms_deleteMutex(std::uint16_t id) { return os_deleteSemaphore(id); }

HResult tms_getCurrentTaskId(std::uint16_t* id) { return os_getCurrentTaskId(id); }

HResult tms_lockMutex(std::uint16_t id) {
  (void)os_waitSemaphore(id);
  return TMS::TMS_OK;
}

HResult tms_unlockMutex(std::uint16_t id) {
  (void)os_signalSemaphore(id);
  return TMS::TMS_OK;
}
