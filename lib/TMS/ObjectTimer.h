#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

// Object timers: the periodic and one-shot timers of a thread. They have no
// OS timer of their own: the thread's loop lets every timer of its list look
// at the clock each time the thread's timer bit is served, so a timer's
// resolution is the thread's tick period, and a thread that is stopped or
// paused serves its timers once it runs again.
//
// Each list keeps its schedule (when its earliest running timer is due, and
// when the next one is due once those have fired) for the thread system's
// timer, which sleeps until the earliest due time of all threads: a list
// whose timers changed announces its new earliest time
// (tmsTimerScheduleChanged), so a timer started while the system's timer
// sleeps is still served on time.
//
// Every operation that reads the clock has a form taking "now" (ms, modulo
// 2^32) so that callers and tests can drive the timers with their own clock;
// the forms without it read the OS tick.
namespace TMS {

class TMSMutex;
class ObjectTimerList;

// When the timers of a list are due, in ms of the OS tick (modulo 2^32).
struct ObjectTimerSchedule {
  bool hasDue = false;
  std::uint32_t due = 0;    // the earliest running timer is due
  bool hasNext = false;
  std::uint32_t next = 0;   // the earliest time after the timers due at "due" have fired once
};

// Tells the thread system's timer that a list's earliest due time is now
// due; it wakes to plan again when that is before the time it sleeps until.
// Defined with the timer (ThreadRepository.cpp).
void tmsTimerScheduleChanged(std::uint32_t due);

class IObjectTimerObserver {
public:
  // Called on the owning thread's task with the list mutex held.
  virtual HResult onTimer(std::int32_t timerId, std::uint32_t count) = 0;
  virtual ~IObjectTimerObserver() = default;
};

class IObjectTimer {
public:
  virtual HResult start() = 0;
  virtual HResult stop() = 0;
  virtual HResult restart() = 0;
  virtual std::int32_t getId() const = 0;
  virtual std::uint32_t getCount() const = 0;
  virtual std::uint32_t getElapsed() const = 0;
  virtual bool isValid() const = 0;
  virtual bool isRunning() const = 0;
  virtual bool isNull() const = 0;
  virtual HResult dump() const = 0;
  virtual ~IObjectTimer() = default;

  IObjectTimer() = default;
  IObjectTimer(const IObjectTimer&) = default;
  IObjectTimer& operator=(const IObjectTimer&) = default;
};

class ObjectTimer : public IObjectTimer {
public:
  enum State : std::uint32_t { STATE_INVALID = 0, STATE_STOPPED = 1, STATE_RUNNING = 2 };
  static constexpr std::uint8_t MODE_PERIODIC = 0;
  static constexpr std::uint8_t MODE_ONE_SHOT = 1;

  ObjectTimer() = default;

  // 0x80000000 when not set up; else running from now with count 0.
  HResult start() override;
  HResult startAt(std::uint32_t now);
  // 0x80000000 when not set up; else stopped, count 0.
  HResult stop() override;
  HResult restart() override { return start(); }
  std::int32_t getId() const override { return m_Id; }
  std::uint32_t getCount() const override { return m_Count; }
  std::uint32_t getElapsed() const override;
  std::uint32_t getElapsedAt(std::uint32_t now) const { return now - m_PrevTime; }
  bool isValid() const override { return m_State != STATE_INVALID; }
  bool isRunning() const override { return m_State == STATE_RUNNING; }
  bool isNull() const override { return false; }
  // Prints "[id, count] m_PrevTime = XXXXXXXX" on the standard output.
  HResult dump() const override;

  // 0x80000002 for a period of 0 (nothing changed); else set up and stopped.
  HResult setup(std::int32_t id, std::uint32_t periodMs, std::uint8_t mode, IObjectTimerObserver* observer);
  // A placeholder: period 0xFFFFFFFF, no observer, stopped.
  HResult setup(std::int32_t id);
  // Back to the empty timer (id -1, not set up).
  HResult reset();

  // Fires the observer once when at least one period has passed by now; a
  // timer that fell behind by several periods fires once with the count
  // after the first period and then counts the remaining whole periods
  // silently, keeping its phase. 0x80000000 when not set up.
  HResult process(std::uint32_t now);

  std::uint32_t getPeriod() const { return m_Period; }
  std::uint32_t getPrevTime() const { return m_PrevTime; }
  std::uint8_t getMode() const { return m_Mode; }
  // Whether the timer counts towards its list's schedule: running, with an
  // observer to call.
  bool isScheduled() const { return m_State == STATE_RUNNING && m_Observer != nullptr; }

private:
  friend class ObjectTimerList;
  // The list that holds this timer: told when it starts or stops.
  ObjectTimerList* m_List = nullptr;
  std::int32_t m_Id = -1;
  std::uint32_t m_Period = 0;
  std::uint8_t m_Mode = MODE_PERIODIC;
  IObjectTimerObserver* m_Observer = nullptr;
  std::uint32_t m_State = STATE_INVALID;
  std::uint32_t m_PrevTime = 0;
  std::uint32_t m_Count = 0;
};

// The do-nothing timer handed out for ids a list does not hold.
class NullObjectTimer : public IObjectTimer {
public:
  HResult start() override { return 0; }
  HResult stop() override { return 0; }
  HResult restart() override { return 0; }
  std::int32_t getId() const override { return -1; }
  std::uint32_t getCount() const override { return 0; }
  std::uint32_t getElapsed() const override { return 0; }
  bool isValid() const override { return false; }
  bool isRunning() const override { return false; }
  bool isNull() const override { return true; }
  HResult dump() const override { return 0; }
};

NullObjectTimer& getNullObjectTimer();

// The timers of one thread, guarded by the thread's "TMSThread" mutex. Every
// operation answers 0x80000004 when the mutex is null or invalid.
// The reference returned by getTimer is used after the mutex is released, so
// timers are removed only by their owning thread.
class ObjectTimerList {
public:
  ObjectTimerList() = default;

  // Stores the mutex and removes every timer.
  HResult attach(TMSMutex* mutex);
  // Sets up the timer with the id anew, or appends a new one; stopped.
  HResult createTimer(std::int32_t id, std::uint32_t periodMs, std::uint8_t mode, IObjectTimerObserver* observer);
  // 0x80000009 when no timer has the id; keepEntry: reset in place.
  HResult removeTimer(std::int32_t id, bool keepEntry);
  IObjectTimer& getTimer(std::int32_t id);
  HResult clear();
  HResult processAll();
  HResult processAll(std::uint32_t now);
  std::size_t size() const { return m_Timers.size(); }

  // The schedule as of the last change (any thread; a lock of its own, never
  // the list's mutex, so the system's timer may read it while holding the
  // repository's).
  ObjectTimerSchedule schedule() const;
  // Computes the schedule anew (under the list's mutex) and announces its
  // earliest due time. Called by the list and by its timers on every change.
  void refreshSchedule();

private:
  [[nodiscard]] bool mutexUsable() const;

  std::list<ObjectTimer> m_Timers;  // a list: references stay valid while others are added
  TMSMutex* m_Mutex = nullptr;
  // While processAll runs (an onTimer handler may use the list), removed
  // timers are reset in place and erased once the pass is over.
  bool m_Processing = false;
  std::vector<const ObjectTimer*> m_PendingErase;
  mutable std::mutex m_ScheduleLock;
  ObjectTimerSchedule m_Schedule;
};

// The millisecond tick of the OS layer (modulo 2^32).
std::uint32_t tmsTickCount();

} // namespace TMS
