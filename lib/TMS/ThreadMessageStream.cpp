/*
 * Turns the inherited ring into a queue shared between threads: each operation holds one mutex and
 * translates the ring's results into the codes of the thread system. create must come first, since
 * it sets the mutex that the others lock.
 */
#include "ThreadMessageStream.h"

#include "TMSDefs.h"
#include "TMSMutex.h"

namespace TMS {

bool ThreadMessageStream::mutexUsable() const { return m_Mutex != nullptr && m_Mutex->isValid(); }

HResult ThreadMessageStream::create(TMSMutex* mutex, std::uint8_t heapId, std::uint32_t capacity) {
  m_Mutex = mutex;
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  return allocate(heapId, capacity) == 0 ? TMS_OK : TMS_E_FAIL;
}

HResult ThreadMessageStream::push(const AbstractMessage& message) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  return write(&message, 1) == 0 ? TMS_OK : TMS_E_BUSY;
}

HResult ThreadMessageStream::pop(AbstractMessage* message) {
  if (message == nullptr) return TMS_E_ARGUMENT;
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  if (!isAllocated() || read(*message) != 0) return TMS_E_EMPTY;
  // Counted under the same lock as the read: with three messages waiting, the first two pops
  // answer TMS_MORE_MESSAGES and the third TMS_OK.
  return getCount() > 0 ? TMS_MORE_MESSAGES : TMS_OK;
}

HResult ThreadMessageStream::clear() {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  reset();
  return TMS_OK;
}

std::uint32_t ThreadMessageStream::getWaitingCount() const {
  if (!mutexUsable()) return 0;
  TMSMutexLocker lock(m_Mutex);
  return getCount();
}

} // namespace TMS
