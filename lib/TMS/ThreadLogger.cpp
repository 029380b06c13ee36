/*
 * Formats each log line once, stores it in the ring and prints it, all under the owning thread's
 * mutex. prepare must come first: it sets the mutex that the other operations lock and allocates
 * the ring on heap 0. Name and storage together mark the logger as prepared, so release drops both
 * and a later prepare starts again. The mutex pointer stays set after release, so the mutex must
 * outlive the last call.
 */
#include "ThreadLogger.h"

#include "TMSDefs.h"
#include "TMSMutex.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <cstring>

namespace TMS {

// Takes no lock, so no other thread may still be using the logger.
ThreadLogger::~ThreadLogger() {
  m_Name = nullptr;
  m_Lines.release();
}

bool ThreadLogger::mutexUsable() const { return m_Mutex != nullptr && m_Mutex->isValid(); }

HResult ThreadLogger::prepare(TMSMutex* mutex, const char* name, std::uint32_t lines) {
  if (m_Name != nullptr && m_Lines.hasStorage()) return TMS_ALREADY_INITIALIZED;
  m_Mutex = mutex;
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  m_Lines.release();
  if (m_Lines.allocate(0, lines) != 0) return TMS_E_FAIL;
  m_Name = name;
  return TMS_OK;
}

HResult ThreadLogger::log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = logV(format, args);
  va_end(args);
  return r;
}

HResult ThreadLogger::logV(const char* format, va_list args) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  // Held through the printing as well, so lines are printed in the order in which the ring stores
  // them.
  TMSMutexLocker lock(m_Mutex);
  if (!m_Lines.hasStorage()) return TMS_E_FAIL;
  LogItem item;
  (void)hlib_vsnprintf(item.text, sizeof(item.text), nullptr, format, args);
  (void)m_Lines.push(item);
  // The finished line is printed as text, never used as a format again. The
  // level mark stays at the start of the format so that the log output
  // records the line with its level.
  if (std::strncmp(item.text, "[E]", 3) == 0) {
    // The three mark characters are already in the format, so they are skipped in the text:
    // "[E]full" prints as "[E]full", with one mark.
    H_LOG("[E]%s", item.text + 3);
  } else if (std::strncmp(item.text, "[W]", 3) == 0) {
    H_LOG("[W]%s", item.text + 3);
  } else {
    H_LOG("%s", item.text);
  }
  return TMS_OK;
}

HResult ThreadLogger::getLine(std::uint32_t index, char* buffer, std::uint32_t size) const {
  if (buffer == nullptr || size == 0) return TMS_E_ARGUMENT;
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  if (!m_Lines.hasStorage()) return TMS_E_FAIL;
  LogItem item;
  if (m_Lines.get(index, &item) != 0) {
    buffer[0] = '\0';
    return TMS_E_EMPTY;
  }
  (void)hlib_strlcpy(buffer, size, item.text);
  return TMS_OK;
}

std::uint32_t ThreadLogger::getCount() const {
  if (!mutexUsable()) return 0;
  TMSMutexLocker lock(m_Mutex);
  return m_Lines.getCount();
}

HResult ThreadLogger::clear() {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  if (!m_Lines.hasStorage()) return TMS_E_FAIL;
  m_Lines.clear();
  return TMS_OK;
}

HResult ThreadLogger::release() {
  if (!mutexUsable()) {
    m_Name = nullptr;
    m_Lines.release();
    return TMS_OK;
  }
  TMSMutexLocker lock(m_Mutex);
  m_Name = nullptr;
  m_Lines.release();
  return TMS_OK;
}

} // namespace TMS
