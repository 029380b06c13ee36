#include "TMSMutex.h"

#include "TMSDefs.h"
#include "hlib_debug.h"
#include "os_support.h"

namespace TMS {

namespace {

// The calling thread's identity as an owner: handed out on the thread's
// first lock, never 0 and never given to another thread of the process.
std::uint64_t tmsMutexCaller() {
  static std::atomic<std::uint64_t> issued{0};
  thread_local const std::uint64_t self = issued.fetch_add(1) + 1;
  return self;
}

} // namespace

TMSMutex::TMSMutex(const char* /*name*/) {}

TMSMutex::~TMSMutex() {
  if (m_Owner.load() != 0) H_DBGBRK();
}

bool TMSMutex::isOwnedByCaller() const { return m_Owner.load(std::memory_order_relaxed) == tmsMutexCaller(); }

HResult TMSMutex::lock() {
  const std::uint64_t self = tmsMutexCaller();
  // Only the owner itself ever stores its own identity, so this test needs
  // no lock.
  if (m_Owner.load(std::memory_order_relaxed) == self) {
    ++m_Depth;
    return TMS_OK;
  }
  std::unique_lock<std::mutex> gate(m_Gate);
  m_Released.wait(gate, [this] { return m_Owner.load(std::memory_order_relaxed) == 0; });
  m_Owner.store(self, std::memory_order_relaxed);
  m_Depth = 0;
  return TMS_OK;
}

HResult TMSMutex::unlock() {
  const std::uint64_t self = tmsMutexCaller();
  if (m_Owner.load(std::memory_order_relaxed) != self) {
    // Held by another thread, or by nobody: the mutex stays as it is.
    H_DBGBRK();
    return TMS_E_NOT_OWNER;
  }
  if (m_Depth > 0) {
    --m_Depth;
    return TMS_OK;
  }
  {
    std::lock_guard<std::mutex> gate(m_Gate);
    m_Owner.store(0, std::memory_order_relaxed);
  }
  m_Released.notify_one();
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
