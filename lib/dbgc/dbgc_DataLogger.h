#pragma once

#include "hlib_result.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

namespace DBGC {

// Result codes of the data logger and its rings.
constexpr HResult DBGC_E_FAIL = 0x80000000u;         // no lock, ring above 1, null format
constexpr HResult DBGC_E_RING_CAPACITY = 0x80000001u; // capacity 0, or index not below capacity
constexpr HResult DBGC_E_RING_ALLOC = 0x80000002u;    // storage could not be taken
constexpr HResult DBGC_E_RING_UNALLOCATED = 0x80000003u;

// Ring numbers: ring 0 is the operation log (warning messages), ring 1 the
// debug log (every record, those of ring 0 included).
constexpr std::int32_t DBGC_RING_OPERATION = 0;
constexpr std::int32_t DBGC_RING_DEBUG = 1;

// Levels the writers of the system use.
constexpr std::int32_t DBGC_LEVEL_INFO = 1;
constexpr std::int32_t DBGC_LEVEL_WARNING = 2;
constexpr std::int32_t DBGC_LEVEL_ERROR = 3;
constexpr std::int32_t DBGC_LEVEL_DEBUG_BREAK = 5;

// Longest text a record keeps, in bytes: a line with the longest path a
// file system gives (4096 bytes) and its reason fits whole. A longer text
// keeps its beginning and its last DBGC_LOG_TEXT_END_KEPT bytes (the reason
// and the line feed of a line) with "..." between them, never cut at its end.
constexpr std::uint32_t DBGC_LOG_TEXT_MAX = 8191;
constexpr std::uint32_t DBGC_LOG_TEXT_END_KEPT = 512;

// One log line. Copying copies every field.
//
// text is the whole line as the terminal and the debug console show it and
// the log export writes it. userText, when not empty, is the same line in
// the user's terms, leading with what the user needs (what failed, the
// file's name, the reason: "Cannot save \"Show.qzf\": Read-only file
// system"), which the Log screen shows in its narrow row instead of text.
struct LogRecord {
  std::int32_t kind = 0;
  std::int32_t level = 0;
  std::string file;
  std::int32_t line = 0;
  std::int32_t year = 2000;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::string text;
  std::string userText;
};

// One ring of log records: a fixed array allocated once; a full ring
// overwrites its oldest record. Not locked itself: the data logger holds its
// lock around every call.
class LogRing {
 public:
  LogRing() = default;
  ~LogRing() { release(); }
  LogRing(const LogRing&) = delete;
  LogRing& operator=(const LogRing&) = delete;

  // Frees any storage, then takes room for capacity records from the heap
  // of that id. 0x80000001 for capacity 0; 0x80000002 when the storage
  // cannot be taken (unknown heap id, capacity above 0xFFFFFF, no memory).
  [[nodiscard]] HResult allocate(std::uint8_t heapId, std::uint32_t capacity);
  // 0x80000003 when unallocated; else copies the record in, dropping the
  // oldest when full; 0.
  [[nodiscard]] HResult push(const LogRecord& record);
  // See DataLogger::getRecord (0x80000003, 0x80000001, 0).
  [[nodiscard]] HResult get(std::uint32_t index, LogRecord& out) const;
  void release();

  [[nodiscard]] bool isAllocated() const { return m_allocated; }
  [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }
  [[nodiscard]] std::uint32_t count() const { return m_count; }

 private:
  LogRecord* m_storage = nullptr;
  std::uint32_t m_capacity = 0;
  std::uint32_t m_count = 0;
  std::uint32_t m_head = 0;  // slot of the next write
  std::uint32_t m_tail = 0;  // slot of the oldest record
  bool m_allocated = false;
  std::uint8_t m_heapId = 0;
};

// The process-wide memory of the most recent log lines.
//
// Built empty on the first instance() call: both rings unallocated, totals 0,
// no lock. The debug console calls initialize() (heap 0, 300 and 1000
// records) and finalize(); until initialize() every write answers 0x80000000.
//
// Any thread may write and read. Every ring and counter access happens under
// one "Logger" OS semaphore, which is not re-entrant; formatting and the time
// query happen before it is taken and no operation calls out while holding it.
class DataLogger {
 public:
  static DataLogger& instance();

  ~DataLogger();
  DataLogger(const DataLogger&) = delete;
  DataLogger& operator=(const DataLogger&) = delete;

  // Creates the lock if there is none, then (re)allocates both rings and sets
  // both totals to 0. Result: OR of the two ring results (0x80000001 for a
  // capacity 0, 0x80000002 for a failed allocation or a heap id other than 0);
  // 0x80000000 with a debug-break report when the lock cannot be created.
  [[nodiscard]] HResult initialize(std::uint8_t heapId, std::uint32_t capacity0, std::uint32_t capacity1);

  // Frees both rings and deletes the lock; totals stay. 0x80000000 when
  // there is no lock.
  [[nodiscard]] HResult finalize();

  // Writes one record: the text is formatted with hlib_vsnprintfLogLine
  // (the text of the arguments escaped: a name from outside shows its
  // control characters as escapes) into DBGC_LOG_TEXT_MAX bytes; a text
  // the formatter had to cut ends in "...". Ring 0 records go into both rings, ring 1 records into
  // ring 1 only. 0x80000000 when there is no lock, the ring is not 0 or 1 or
  // the format is null (nothing recorded); else the OR of the push results
  // (0x80000003 for a ring that was never allocated). Writers may ignore it.
  HResult log(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 6, 7)))
#endif
      ;
  HResult logV(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line, const char* format,
               va_list args);
  // Writes one record of texts made ready by the caller, as they stand:
  // what came from outside escaped already (hlib_vsnprintfLogLine,
  // hlib_escapeText). text is the record's text, userText (may be null)
  // the line in the user's terms (LogRecord); each is kept whole up to
  // DBGC_LOG_TEXT_MAX bytes, a longer one keeps its beginning and its end
  // (see there), never split inside a UTF-8 sequence. Refusals and results
  // as log.
  HResult logText(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line, const char* text,
                  const char* userText = nullptr);
  // Same as logV.
  HResult vlog(std::int32_t ring, std::int32_t level, const char* file, std::int32_t line, const char* format,
               va_list args) {
    return logV(ring, level, file, line, format, args);
  }

  // Copies the record at index (0 = oldest) of a ring into out.
  // 0x80000000: no lock or ring above 1 (out untouched); 0x80000003: ring
  // unallocated (out = default record); 0x80000001: index not below the
  // ring's capacity (out = default record). An index at or past getCount()
  // but below the capacity gives a default record and 0: read 0..getCount()-1.
  [[nodiscard]] HResult getRecord(std::uint32_t ring, std::uint32_t index, LogRecord& out);

  // Records the ring holds; 0 for a ring above 1 or without lock.
  [[nodiscard]] std::uint32_t getCount(std::uint32_t ring);

  // Records written since the last initialize(): entry 0 counts ring-0
  // records, entry 1 every record. 0 for a ring above 1 or without lock.
  [[nodiscard]] std::uint32_t getTotalCount(std::uint32_t ring);

 private:
  DataLogger();

  [[nodiscard]] std::uint16_t currentLockId() const;
  [[nodiscard]] bool lock();
  void unlock();
  // Stamps record with the local time and pushes it into its ring(s).
  HResult push(std::int32_t ring, LogRecord& record);

  LogRing m_rings[2];
  std::uint32_t m_totals[2] = {0, 0};
  std::atomic<std::uint16_t> m_lockId{0};  // the "Logger" semaphore, 0 while none
  std::atomic<std::uint32_t> m_lockGeneration{0};  // the OS layer's life it was made in
};

}  // namespace DBGC
