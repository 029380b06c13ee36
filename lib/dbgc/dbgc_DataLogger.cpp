#include "dbgc_DataLogger.h"

#include "hlib_debug.h"
#include "hlib_string.h"
#include "os_support.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace DBGC {

namespace {

constexpr std::uint32_t kDbgcRingCapacityLimit = 0xFFFFFFu;
constexpr std::uint32_t kDbgcLogTextSize = DBGC_LOG_TEXT_MAX + 1;
static_assert(DBGC_LOG_TEXT_MAX > DBGC_LOG_TEXT_END_KEPT + 64, "a kept text has a beginning and an end");
// Every section under the "Logger" semaphore is a few copies: a wait this
// long means the semaphore is gone or a holder died; the call then fails.
constexpr std::int32_t kDbgcLoggerLockWaitMs = 5000;

// Serialises the creation and deletion of the "Logger" semaphore between
// initialize and finalize; the records themselves are under the semaphore.
std::mutex& dbgcLoggerLifecycleMutex() {
  static std::mutex m;
  return m;
}

void dbgcStampLocalTime(LogRecord& record) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return;  // keep the default date
  }
  record.year = local.tm_year + 1900;
  record.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  record.day = static_cast<std::uint8_t>(local.tm_mday);
  record.hour = static_cast<std::uint8_t>(local.tm_hour);
  record.minute = static_cast<std::uint8_t>(local.tm_min);
  record.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
}

// Whether byte is a UTF-8 continuation byte (10xxxxxx).
bool dbgcIsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// How many of the first n bytes of text to keep so that no UTF-8 sequence
// is split: back to the start of the sequence the cut falls into, unless
// that sequence ends right at the cut.
std::size_t dbgcWholeHead(const char* text, std::size_t n) {
  std::size_t start = n;
  while (start > 0 && n - start < 4 && dbgcIsContinuation(text[start - 1])) {
    --start;
  }
  if (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0x80u) != 0) {
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : (lead >= 0xC0 ? 2 : 1));
    if (n - (start - 1) < need) {
      return start - 1;
    }
  }
  return n;
}

// The text a record keeps: the whole text up to DBGC_LOG_TEXT_MAX bytes;
// a longer one keeps its beginning and its last DBGC_LOG_TEXT_END_KEPT
// bytes with "..." between them (the end of a line holds its reason and
// its line feed), both parts between whole UTF-8 sequences.
std::string dbgcKeptText(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length <= DBGC_LOG_TEXT_MAX) {
    return std::string(text, length);
  }
  std::size_t tail = length - DBGC_LOG_TEXT_END_KEPT;
  while (tail < length && dbgcIsContinuation(text[tail])) {
    ++tail;
  }
  const std::size_t head = dbgcWholeHead(text, DBGC_LOG_TEXT_MAX - DBGC_LOG_TEXT_END_KEPT - 3);
  return std::string(text, head) + "..." + std::string(text + tail, length - tail);
}

}  // namespace

// ---------------------------------------------------------------------------
// LogRing

HResult LogRing::allocate(std::uint8_t heapId, std::uint32_t capacity) {
  release();
  if (capacity == 0) {
    return DBGC_E_RING_CAPACITY;
  }
  // Only heap 0, the global heap, exists for the libraries.
  if (heapId != 0 || capacity > kDbgcRingCapacityLimit) {
    return DBGC_E_RING_ALLOC;
  }
  m_storage = new (std::nothrow) LogRecord[capacity];
  if (m_storage == nullptr) {
    return DBGC_E_RING_ALLOC;
  }
  m_capacity = capacity;
  m_heapId = heapId;
  m_allocated = true;
  return H_OK;
}

HResult LogRing::push(const LogRecord& record) {
  if (!m_allocated) {
    return DBGC_E_RING_UNALLOCATED;
  }
  if (m_count == m_capacity) {
    m_tail = (m_tail + 1 == m_capacity) ? 0 : m_tail + 1;
    --m_count;
  }
  m_storage[m_head] = record;
  m_head = (m_head + 1 == m_capacity) ? 0 : m_head + 1;
  ++m_count;
  return H_OK;
}

HResult LogRing::get(std::uint32_t index, LogRecord& out) const {
  if (!m_allocated) {
    out = LogRecord();
    return DBGC_E_RING_UNALLOCATED;
  }
  if (index >= m_capacity) {
    out = LogRecord();
    return DBGC_E_RING_CAPACITY;
  }
  // 64-bit sum: tail and index are both below a capacity of at most 2^24,
  // but keep the wrap arithmetic obviously overflow-free.
  std::uint64_t slot = static_cast<std::uint64_t>(m_tail) + index;
  if (slot >= m_capacity) {
    slot -= m_capacity;
  }
  out = m_storage[slot];
  return H_OK;
}

void LogRing::release() {
  delete[] m_storage;
  m_storage = nullptr;
  m_capacity = 0;
  m_count = 0;
  m_head = 0;
  m_tail = 0;
  m_allocated = false;
  m_heapId = 0;
}

// ---------------------------------------------------------------------------
// DataLogger

DataLogger& DataLogger::instance() {
  static DataLogger logger;
  return logger;
}

DataLogger::DataLogger() = default;

DataLogger::~DataLogger() {
  // At process exit the OS layer may already be gone: only the storage is
  // freed here (the rings' destructors), the semaphore goes with the layer.
}

// The semaphore's id only while the OS layer is in the life it was made in:
// after an os_exit/os_init pair the old id may name another object, and the
// logger records nothing until it is initialised again.
std::uint16_t DataLogger::currentLockId() const {
  const std::uint16_t id = m_lockId.load();
  return (id != 0 && m_lockGeneration.load() == os_getGeneration()) ? id : 0;
}

bool DataLogger::lock() {
  const std::uint16_t id = currentLockId();
  return id != 0 && !hlib_failed(os_waitSemaphoreTimeout(id, kDbgcLoggerLockWaitMs));
}

void DataLogger::unlock() {
  const std::uint16_t id = currentLockId();
  if (id != 0) {
    (void)os_signalSemaphore(id);
  }
}

HResult DataLogger::initialize(std::uint8_t heapId, std::uint32_t capacity0, std::uint32_t capacity1) {
  {
    std::lock_guard<std::mutex> guard(dbgcLoggerLifecycleMutex());
    if (currentLockId() == 0) {
      std::uint16_t id = 0;
      os_semaphoreAttr_t record {};
      record.initialCount = 1;
      record.name = "Logger";
      if (hlib_failed(os_createSemaphore(&id, &record)) || id == 0) {
        hlib_dbgbrk("dbgc_DataLogger", 55);
        return DBGC_E_FAIL;
      }
      m_lockGeneration.store(os_getGeneration());
      m_lockId.store(id);
    }
  }
  if (!lock()) {
    return DBGC_E_FAIL;
  }
  const HResult r0 = m_rings[0].allocate(heapId, capacity0);
  const HResult r1 = m_rings[1].allocate(heapId, capacity1);
  m_totals[0] = 0;
  m_totals[1] = 0;
  unlock();
  return r0 | r1;
}

HResult DataLogger::finalize() {
  std::lock_guard<std::mutex> guard(dbgcLoggerLifecycleMutex());
  if (!lock()) {
    return DBGC_E_FAIL;
  }
  m_rings[0].release();
  m_rings[1].release();
  const std::uint16_t id = currentLockId();
  m_lockId.store(0);
  (void)os_signalSemaphore(id);
  (void)os_deleteSemaphore(id);
  return H_OK;
}

HResult DataLogger::log(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line,
                        const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = logV(ring, level, file, line, format, args);
  va_end(args);
  return r;
}

HResult DataLogger::logV(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line,
                         const char* format, va_list args) {
  if (currentLockId() == 0 || ring < 0 || ring > 1 || format == nullptr) {
    return DBGC_E_FAIL;
  }
  // Format and stamp before taking the lock (the buffer on the heap: a
  // writer may run on a thread with a small stack). A text the formatter
  // cut says so at its end.
  // (room for more than a record keeps, beyond the longest escape or
  // character the formatter stops before: a text longer than a record
  // keeps fills it past DBGC_LOG_TEXT_MAX)
  constexpr std::size_t kRoom = kDbgcLogTextSize + 16;
  std::unique_ptr<char[]> text(new (std::nothrow) char[kRoom]);
  if (!text) {
    return DBGC_E_FAIL;
  }
  text[0] = '\0';
  int written = 0;
  (void)hlib_vsnprintfLogLine(text.get(), kRoom, &written, format, args);
  text[kRoom - 1] = '\0';
  if (written > static_cast<int>(DBGC_LOG_TEXT_MAX)) {
    const std::size_t keep = dbgcWholeHead(text.get(), DBGC_LOG_TEXT_MAX - 3);
    std::memcpy(text.get() + keep, "...", 4);
  }
  return logText(ring, level, file, line, text.get(), nullptr);
}

HResult DataLogger::logText(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line,
                            const char* text, const char* userText) {
  if (currentLockId() == 0 || ring < 0 || ring > 1 || text == nullptr) {
    return DBGC_E_FAIL;
  }
  LogRecord record;
  record.kind = ring;
  record.level = level;
  if (file != nullptr) {
    record.file = file;
  }
  record.line = line;
  record.text = dbgcKeptText(text);
  if (userText != nullptr) {
    record.userText = dbgcKeptText(userText);
  }
  return push(ring, record);
}

HResult DataLogger::push(std::int32_t ring, LogRecord& record) {
  dbgcStampLocalTime(record);
  if (!lock()) {
    return DBGC_E_FAIL;
  }
  HResult result = H_OK;
  if (ring == DBGC_RING_OPERATION) {
    result |= m_rings[0].push(record);
    result |= m_rings[1].push(record);
    ++m_totals[0];
  } else {
    result |= m_rings[1].push(record);
  }
  ++m_totals[1];
  unlock();
  return result;
}

HResult DataLogger::getRecord(std::uint32_t ring, std::uint32_t index, LogRecord& out) {
  if (ring > 1 || !lock()) {
    return DBGC_E_FAIL;
  }
  const HResult r = m_rings[ring].get(index, out);
  unlock();
  return r;
}

std::uint32_t DataLogger::getCount(std::uint32_t ring) {
  if (ring > 1 || !lock()) {
    return 0;
  }
  const std::uint32_t n = m_rings[ring].count();
  unlock();
  return n;
}

std::uint32_t DataLogger::getTotalCount(std::uint32_t ring) {
  if (ring > 1 || !lock()) {
    return 0;
  }
  const std::uint32_t n = m_totals[ring];
  unlock();
  return n;
}

}  // namespace DBGC
