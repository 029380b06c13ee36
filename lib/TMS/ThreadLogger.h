#pragma once

#include "TMSRingBuffer.h"
#include "hlib_result.h"

#include <cstdarg>
#include <cstdint>

// A thread's log ring: the recent log lines of one thread, each formatted
// once, kept in a ring of 256-byte lines (the oldest gives way) and printed
// through the library's log output at the same time.
//
// Any thread may write into another thread's log (a sender writes "Busy!"
// into the receiver's log); the debug console reads and clears logs from its
// own thread. Every operation holds the owning thread's "TMSThread" mutex.
namespace TMS {

class TMSMutex;

class ThreadLogger {
public:
  struct LogItem {
    char text[256] = {};
  };

  ThreadLogger() = default;
  virtual ~ThreadLogger();

  ThreadLogger(const ThreadLogger&) = delete;
  ThreadLogger& operator=(const ThreadLogger&) = delete;

  // 1 when prepared already; 0; 0x80000000 when the ring cannot be had (also
  // for 0 lines); 0x80000004 for a null or invalid mutex.
  HResult prepare(TMSMutex* mutex, const char* name, std::uint32_t lines);

  // Formats (hlib_vsnprintf, cut at 255 characters), stores and prints one
  // line. 0x80000000 while not prepared: nothing stored or printed.
  HResult log(const char* format, ...);
  HResult logV(const char* format, va_list args);

  // 0x80000002 for a null buffer or size 0; 0x80000000 while not prepared;
  // 0x80000007 (empty output) for an index at or beyond the capacity.
  HResult getLine(std::uint32_t index, char* buffer, std::uint32_t size) const;
  std::uint32_t getCount() const;
  HResult clear();
  HResult release();

  const char* getName() const { return m_Name; }

private:
  [[nodiscard]] bool mutexUsable() const;

  const char* m_Name = nullptr;
  TMSMutex* m_Mutex = nullptr;
  mutable HLIB::HRingBuffer<LogItem> m_Lines;
};

} // namespace TMS
