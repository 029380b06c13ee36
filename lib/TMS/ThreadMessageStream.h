#pragma once

#include "ThreadMessage.h"
#include "hlib_datastream.h"
#include "hlib_result.h"

#include <cstdint>

// The bounded message queue of a thread: a plain ring of message slots (a
// heap array on the thread's heap id), first in, first out. Any thread may
// push; only the owning thread's loop pops. Every operation holds the owning
// thread's "TMSThreadMsg" mutex for its whole duration.
namespace TMS {

class TMSMutex;

class ThreadMessageStream : public HLIB::HDataStream<AbstractMessage> {
public:
  ThreadMessageStream() = default;
  ~ThreadMessageStream() override = default;

  ThreadMessageStream(const ThreadMessageStream&) = delete;
  ThreadMessageStream& operator=(const ThreadMessageStream&) = delete;

  // 0; 0x80000004 for a null or invalid mutex; 0x80000000 for capacity 0 or
  // when the slots cannot be had (capacity then 0).
  [[nodiscard]] HResult create(TMSMutex* mutex, std::uint8_t heapId, std::uint32_t capacity);
  // 0, or 0x80000008 when full (or never created); 0x80000004 bad mutex.
  [[nodiscard]] HResult push(const AbstractMessage& message);
  // 0 (now empty) or 10 (more wait); 0x80000007 when empty (message
  // untouched); 0x80000004 bad mutex.
  [[nodiscard]] HResult pop(AbstractMessage* message);
  // Empties the queue; the slots keep their old copies until overwritten.
  HResult clear();

  // Messages waiting (under the mutex).
  std::uint32_t getWaitingCount() const;

private:
  [[nodiscard]] bool mutexUsable() const;

  TMSMutex* m_Mutex = nullptr;
};

} // namespace TMS
