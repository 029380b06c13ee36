#pragma once

#include "TMSMutex.h"
#include "ThreadMessage.h"
#include "hlib_result.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// The process-wide directory of threads, by name and by task id, and the one
// timer of the thread system, which sleeps until the earliest object timer of
// a registered thread is due and then ticks the threads that are due, in
// name order. While no timer runs it does not wake at all. Lookups never
// answer null: a miss is the null thread.
//
// Program frame: construct a TMSInitializer before any thread and destroy it
// after the last one has been released.
namespace TMS {

class AbstractThread;

class IOSTimerCallback {
public:
  static constexpr std::uint32_t kNoDeadline = 0xFFFFFFFFu;

  virtual ~IOSTimerCallback() = default;
  // Called on the timer's own thread.
  virtual HResult onOSTimer() = 0;
  // How long the timer sleeps before the next onOSTimer (ms; kNoDeadline:
  // until OSTimer::reschedule). By default the timer's period. Called on the
  // timer's own thread, without the timer's lock.
  virtual std::uint32_t nextDelayMs(std::uint32_t periodMs) { return periodMs; }
};

// The timer: one thread of its own on the monotonic clock, made by start and
// ended (joined) by stop, so that no thread of the timer outlives the thread
// system (a TMSInitializer's life). It sleeps for what its callback's
// nextDelayMs answers; reschedule wakes it to ask again.
class OSTimer {
public:
  static OSTimer& getInstance();

  // 0x80000000 when a timer is set already.
  HResult start(std::uint32_t periodMs, IOSTimerCallback* callback);
  // 0x80000000 when no timer is set. Ends the timer's thread: on return no
  // call of the old callback runs any more (stop must not be called from the
  // callback itself).
  HResult stop();
  bool isRunning() const;
  // Makes the timer ask its callback for the next delay anew (any thread).
  void reschedule();
  // Reschedules when the tick time due (ms of the OS tick) comes before the
  // time the timer sleeps until, or when it sleeps without a deadline.
  void rescheduleFor(std::uint32_t due);
  // How often the timer has called its callback since the program started
  // (tests and tools: a sleeping timer does not count).
  std::uint64_t callCount() const { return m_Calls.load(); }

  ~OSTimer();
  OSTimer(const OSTimer&) = delete;
  OSTimer& operator=(const OSTimer&) = delete;

private:
  OSTimer() = default;
  void run(std::uint64_t life);

  mutable std::mutex m_Lock;
  std::condition_variable m_Wake;
  IOSTimerCallback* m_Callback = nullptr;
  std::uint32_t m_PeriodMs = 10;
  std::uint64_t m_Generation = 0;  // changes with every start, so the thread restarts its schedule
  std::uint64_t m_Life = 0;        // changes with every stop: the thread of an older life ends
  bool m_Quit = false;
  std::uint64_t m_Reschedules = 0;  // changes with every reschedule
  // The tick time the thread sleeps until (bit 32 set) or 0 while it sleeps
  // without a deadline or is planning.
  std::atomic<std::uint64_t> m_Planned{0};
  std::atomic<std::uint64_t> m_Calls{0};
  std::thread m_Thread;
};

using ThreadNameMap = std::map<const char*, AbstractThread*, MessageNameLess>;

class ThreadRepository : public IOSTimerCallback {
public:
  ThreadRepository();
  ~ThreadRepository() override;

  ThreadRepository(const ThreadRepository&) = delete;
  ThreadRepository& operator=(const ThreadRepository&) = delete;

  // 0x80000003 for the null thread, 0x80000004 for an invalid mutex.
  HResult add(AbstractThread* thread);
  // 0x80000003 for the null thread or a name not registered.
  HResult remove(AbstractThread* thread);
  AbstractThread* find(const char* name);
  AbstractThread* findByTaskId(std::uint16_t taskId);
  AbstractThread* current();

  // Ticks, in name order, every registered thread whose timers are due.
  HResult onOSTimer() override;
  // Until the earliest timer of a registered thread is due.
  std::uint32_t nextDelayMs(std::uint32_t periodMs) override;
  // Ticks every registered thread in name order with one reading of the clock.
  HResult tickAll(std::uint32_t nowMs);
  // Ticks, in name order, the registered threads due at nowMs.
  HResult tickDue(std::uint32_t nowMs);

  TMSMutex& mutex() { return m_Mutex; }
  ThreadNameMap::const_iterator begin() const { return m_ByName.begin(); }
  ThreadNameMap::const_iterator end() const { return m_ByName.end(); }

private:
  ThreadNameMap m_ByName;
  std::map<std::uint16_t, AbstractThread*> m_ByTaskId;
  TMSMutex m_Mutex{"ThreadRepository"};
};

[[nodiscard]] HResult createThreadRepository();
HResult destroyThreadRepository();
// The repository, or null before createThreadRepository.
ThreadRepository* getThreadRepository();

HResult registerThread(AbstractThread* thread);
HResult unregisterThread(AbstractThread* thread);
AbstractThread* findThread(const char* name);
AbstractThread* findThreadByTaskId(std::uint16_t taskId);
AbstractThread* getCurrentThread();
AbstractThread* getNullThread();

// Iterators over the threads in name order (an empty range without
// repository). Hold the repository's mutex while iterating
// (TMSMutexLocker on getThreadRepository()->mutex()).
ThreadNameMap::const_iterator getThreadListBegin();
ThreadNameMap::const_iterator getThreadListEnd();

// Brackets the program: the OS layer, the repository and its timer.
class TMSInitializer {
public:
  TMSInitializer();
  ~TMSInitializer();
  TMSInitializer(const TMSInitializer&) = delete;
  TMSInitializer& operator=(const TMSInitializer&) = delete;

  // The result of os_init or of createThreadRepository.
  HResult result() const { return m_Result; }

private:
  HResult m_Result = 0;
  bool m_OsInitialized = false;
};

} // namespace TMS
