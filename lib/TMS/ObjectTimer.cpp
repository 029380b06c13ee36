/*
 * Runs software timers against a millisecond tick that is passed in or read from the OS.
 * processAll walks the list under its mutex and lets each running timer compare the tick with its
 * last period start, call its observer and advance. Changes to the timers make the list recompute
 * when its earliest timer is due, publish that under a second lock and announce a changed due
 * time. attach must supply a usable mutex before timers can be created, and a timer that was set
 * up stays idle until it is started.
 */
#include "ObjectTimer.h"

#include "TMSDefs.h"
#include "TMSMutex.h"
#include "os_support.h"

#include <cstdio>

namespace TMS {

// The tick wraps after 2^32 ms, about 49.7 days, so times are compared by unsigned difference.
std::uint32_t tmsTickCount() {
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return now;
}

HResult ObjectTimer::start() { return startAt(tmsTickCount()); }

HResult ObjectTimer::startAt(std::uint32_t now) {
  if (m_State == STATE_INVALID) return TMS_E_FAIL;
  m_State = STATE_RUNNING;
  m_PrevTime = now;
  m_Count = 0;
  // A timer that stands outside a list has no schedule to refresh.
  if (m_List != nullptr) m_List->refreshSchedule();
  return TMS_OK;
}

HResult ObjectTimer::stop() {
  if (m_State == STATE_INVALID) return TMS_E_FAIL;
  m_State = STATE_STOPPED;
  m_PrevTime = 0;
  m_Count = 0;
  if (m_List != nullptr) m_List->refreshSchedule();
  return TMS_OK;
}

std::uint32_t ObjectTimer::getElapsed() const { return getElapsedAt(tmsTickCount()); }

HResult ObjectTimer::dump() const {
  std::printf("[%d, %d] m_PrevTime = %08X\n", static_cast<int>(m_Id), static_cast<int>(m_Count),
              static_cast<unsigned>(m_PrevTime));
  return TMS_OK;
}

HResult ObjectTimer::setup(std::int32_t id, std::uint32_t periodMs, std::uint8_t mode,
                           IObjectTimerObserver* observer) {
  // With a period of 0 the loop in process would never end for a periodic timer, since elapsed
  // would not shrink.
  if (periodMs == 0) return TMS_E_ARGUMENT;
  m_Id = id;
  m_Period = periodMs;
  m_Mode = mode;
  m_Observer = observer;
  m_State = STATE_STOPPED;
  m_PrevTime = 0;
  m_Count = 0;
  return TMS_OK;
}

HResult ObjectTimer::setup(std::int32_t id) {
  m_Id = id;
  m_Period = 0xFFFFFFFFu;
  m_Mode = MODE_PERIODIC;
  // Without an observer process returns at once and isScheduled stays false, so this timer does
  // not fire even when started.
  m_Observer = nullptr;
  m_State = STATE_STOPPED;
  m_PrevTime = 0;
  m_Count = 0;
  return TMS_OK;
}

HResult ObjectTimer::reset() {
  ObjectTimerList* list = m_List;
  *this = ObjectTimer();
  m_List = list;  // the list still holds the entry
  return TMS_OK;
}

HResult ObjectTimer::process(std::uint32_t now) {
  if (m_Observer == nullptr) return TMS_OK;
  if (m_State == STATE_INVALID) return TMS_E_FAIL;
  if (m_State == STATE_STOPPED) return TMS_OK;
  // Unsigned subtraction survives the wrap: a start at 0xFFFFFFFB and a now of 5 give 10.
  std::uint32_t elapsed = now - m_PrevTime;
  if (elapsed < m_Period) return TMS_OK;
  bool first = true;
  // With period 10 and elapsed 35, the observer is called once with count 1; two silent rounds
  // bring the count to 3 and m_PrevTime to 30 past its old value, leaving 5 ms for the next pass.
  do {
    ++m_Count;
    if (first) {
      first = false;
      (void)m_Observer->onTimer(m_Id, m_Count);
      // The handler may have stopped, re-set up or removed this timer.
      if (m_State != STATE_RUNNING || m_Period == 0) return TMS_OK;
    }
    m_PrevTime += m_Period;
    // A one-shot timer ends after its first period; stop also zeroes the count.
    if (m_Mode != MODE_PERIODIC) {
      (void)stop();
      break;
    }
    elapsed -= m_Period;
  } while (elapsed >= m_Period);
  return TMS_OK;
}

// One shared instance is enough, as it holds no state that a caller could change.
NullObjectTimer& getNullObjectTimer() {
  static NullObjectTimer instance;
  return instance;
}

bool ObjectTimerList::mutexUsable() const { return m_Mutex != nullptr && m_Mutex->isValid(); }

HResult ObjectTimerList::attach(TMSMutex* mutex) {
  m_Mutex = mutex;
  {
    std::lock_guard<std::mutex> schedule(m_ScheduleLock);
    m_Schedule = ObjectTimerSchedule();
  }
  if (!mutexUsable()) {
    m_Timers.clear();
    return TMS_E_MUTEX;
  }
  TMSMutexLocker lock(m_Mutex);
  m_Timers.clear();
  return TMS_OK;
}

HResult ObjectTimerList::createTimer(std::int32_t id, std::uint32_t periodMs, std::uint8_t mode,
                                     IObjectTimerObserver* observer) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  for (ObjectTimer& t : m_Timers) {
    // The entry is reused in place, so references handed out by getTimer stay valid. Entries that
    // were reset are not valid and are passed over.
    if (t.getId() == id && t.isValid()) {
      (void)t.setup(id, periodMs, mode, observer);
      // refreshSchedule locks m_Mutex again while it is held here, so the mutex must allow nested
      // locking by its owner.
      refreshSchedule();
      return TMS_OK;
    }
  }
  m_Timers.emplace_back();
  m_Timers.back().m_List = this;
  (void)m_Timers.back().setup(id, periodMs, mode, observer);
  refreshSchedule();
  return TMS_OK;
}

HResult ObjectTimerList::removeTimer(std::int32_t id, bool keepEntry) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
    if (it->getId() == id && it->isValid()) {
      if (keepEntry) {
        (void)it->reset();
      } else if (m_Processing) {
        (void)it->reset();
        // Erasing now could destroy the timer whose process call is still running. List nodes do
        // not move, so the address identifies the entry until the pass ends.
        m_PendingErase.push_back(&*it);
      } else {
        m_Timers.erase(it);
      }
      refreshSchedule();
      return TMS_OK;
    }
  }
  return TMS_E_NO_TIMER;
}

IObjectTimer& ObjectTimerList::getTimer(std::int32_t id) {
  if (!mutexUsable()) return getNullObjectTimer();
  TMSMutexLocker lock(m_Mutex);
  for (ObjectTimer& t : m_Timers) {
    if (t.getId() == id && t.isValid()) return t;
  }
  return getNullObjectTimer();
}

HResult ObjectTimerList::clear() {
  if (!mutexUsable()) {
    m_Timers.clear();
    std::lock_guard<std::mutex> schedule(m_ScheduleLock);
    m_Schedule = ObjectTimerSchedule();
    return TMS_E_MUTEX;
  }
  TMSMutexLocker lock(m_Mutex);
  if (m_Processing) {
    for (ObjectTimer& t : m_Timers) {
      (void)t.reset();
      // A timer already removed in this pass is listed twice; the second search in processAll then
      // matches nothing.
      m_PendingErase.push_back(&t);
    }
    refreshSchedule();
    return TMS_OK;
  }
  m_Timers.clear();
  refreshSchedule();
  return TMS_OK;
}

HResult ObjectTimerList::processAll() { return processAll(tmsTickCount()); }

HResult ObjectTimerList::processAll(std::uint32_t now) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  if (m_Processing) return TMS_OK;  // a handler asked for another pass: nothing due twice
  // The mutex is held for the whole pass and the flag is read under it, so only calls made from a
  // handler see it set.
  m_Processing = true;
  for (ObjectTimer& t : m_Timers) (void)t.process(now);
  m_Processing = false;
  for (const ObjectTimer* gone : m_PendingErase) {
    m_Timers.remove_if([gone](const ObjectTimer& t) { return &t == gone; });
  }
  m_PendingErase.clear();
  // Comes after m_Processing is cleared, as refreshSchedule would otherwise return without
  // publishing.
  refreshSchedule();
  return TMS_OK;
}

ObjectTimerSchedule ObjectTimerList::schedule() const {
  std::lock_guard<std::mutex> lock(m_ScheduleLock);
  return m_Schedule;
}

void ObjectTimerList::refreshSchedule() {
  ObjectTimerSchedule fresh;
  // Without a usable mutex the list has no thread that serves it.
  if (!mutexUsable()) return;
  // Computed and published under the list's mutex, so that two refreshes
  // never publish in the other order.
  TMSMutexLocker lock(m_Mutex);
  if (m_Processing) return;  // processAll refreshes once its pass is over
  {
    // Times are compared as distances from a reference inside the window of
    // the running timers, so that the tick's wrap at 2^32 does no harm.
    bool any = false;
    std::uint32_t base = 0;
    for (const ObjectTimer& t : m_Timers) {
      if (!t.isScheduled()) continue;
      if (!any) {
        // From a base of 0xFFFFFFF0, a period of 8 is due at distance 8 and one of 0x20 at
        // distance 0x20. Compared as plain ticks, 0xFFFFFFF8 and 0x10, the later one would win.
        base = t.getPrevTime();
        any = true;
      }
    }
    if (any) {
      std::uint32_t earliest = 0xFFFFFFFFu;
      for (const ObjectTimer& t : m_Timers) {
        if (!t.isScheduled()) continue;
        const std::uint32_t due = t.getPrevTime() + t.getPeriod() - base;
        if (due < earliest) earliest = due;
      }
      std::uint32_t next = 0xFFFFFFFFu;
      bool hasNext = false;
      for (const ObjectTimer& t : m_Timers) {
        if (!t.isScheduled()) continue;
        const std::uint32_t due = t.getPrevTime() + t.getPeriod() - base;
        // With periods 10 and 25 both started at 1000, due is 1010. If the first timer is periodic
        // it is due again at 1020, which becomes next; if it is one-shot, next is 1025.
        if (due != earliest) {
          hasNext = true;
          if (due < next) next = due;
        } else if (t.getMode() == ObjectTimer::MODE_PERIODIC) {
          hasNext = true;
          if (due + t.getPeriod() < next) next = due + t.getPeriod();
        }
      }
      fresh.hasDue = true;
      fresh.due = base + earliest;
      // When this is false, as with a single one-shot timer, next holds no usable time.
      fresh.hasNext = hasNext;
      fresh.next = base + next;
    }
  }
  bool announce = false;
  {
    std::lock_guard<std::mutex> publish(m_ScheduleLock);
    // Only a new earliest time is announced; a change of next alone, or a list with nothing left
    // due, is published silently.
    announce = fresh.hasDue && (!m_Schedule.hasDue || m_Schedule.due != fresh.due);
    m_Schedule = fresh;
  }
  // Called after m_ScheduleLock is released, so that reading schedule() from there cannot deadlock
  // on it.
  if (announce) tmsTimerScheduleChanged(fresh.due);
}

} // namespace TMS
