/*
 * Keeps the registry of threads by name and task id, and drives their timers from one background
 * thread. A repository starts the timer on itself when built; the timer loop asks nextDelayMs how
 * long to sleep, then calls onOSTimer, which ticks the due threads. A schedule change reaches a
 * sleeping loop through tmsTimerScheduleChanged. The free lookup functions use the repository
 * singleton and answer the null thread when there is no repository or no match. TMSInitializer
 * brings up the OS layer before the repository and takes them down in reverse order.
 */
#include "ThreadRepository.h"

#include "AbstractThread.h"
#include "TMSDefs.h"
#include "TMSHeapArray.h"
#include "hlib_debug.h"
#include "os_support.h"

#include <atomic>
#include <chrono>

namespace TMS {

namespace {

// Atomic so that lookups read the pointers without a lock; only creation and deletion take the
// lock below.
std::atomic<ThreadRepository*> g_tmsRepository{nullptr};
std::atomic<NullThread*> g_tmsNullThread{nullptr};
std::mutex g_tmsSingletonLock;  // creation and deletion of the two singletons

const ThreadNameMap& tmsEmptyThreadList() {
  static const ThreadNameMap empty;
  return empty;
}

} // namespace

// ---------------------------------------------------------------------------
// OSTimer
// ---------------------------------------------------------------------------

OSTimer& OSTimer::getInstance() {
  static OSTimer instance;
  return instance;
}

OSTimer::~OSTimer() {
  {
    // The flag is set under the lock, so the loop cannot miss it between testing its condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quit = true;
    m_Callback = nullptr;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
}

bool OSTimer::isRunning() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Callback != nullptr;
}

HResult OSTimer::start(std::uint32_t periodMs, IOSTimerCallback* callback) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // One callback at a time: a second start fails until stop has cleared the first.
  if (m_Callback != nullptr || callback == nullptr || periodMs == 0) return TMS_E_FAIL;
  m_Callback = callback;
  m_PeriodMs = periodMs;
  ++m_Generation;
  if (!m_Thread.joinable()) {
    try {
      // The thread carries the life number it was born with. stop raises m_Life, so the old thread
      // ends even if a new start has already set another callback.
      const std::uint64_t life = m_Life;
      m_Thread = std::thread([this, life] { run(life); });
    } catch (const std::system_error&) {
      // Without a thread nothing would serve the callback, so the registration is undone and a
      // later start can try again.
      m_Callback = nullptr;
      return TMS_E_FAIL;
    }
  }
  m_Wake.notify_all();
  return TMS_OK;
}

HResult OSTimer::stop() {
  // Must not be called from within the callback, as the timer thread would then join itself. Nor
  // may the caller hold a lock that the callback needs, because the join waits for a call under
  // way.
  std::unique_lock<std::mutex> lock(m_Lock);
  if (m_Callback == nullptr) return TMS_E_FAIL;
  m_Callback = nullptr;
  ++m_Life;
  // Moved out under the lock, so a start during the join finds no thread and creates its own.
  std::thread ending = std::move(m_Thread);
  m_Wake.notify_all();
  lock.unlock();
  // The thread finishes a call under way, then ends: afterwards the caller
  // may free the callback. A start meanwhile makes a thread of the new life.
  if (ending.joinable()) ending.join();
  return TMS_OK;
}

void OSTimer::reschedule() {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    ++m_Reschedules;
  }
  m_Wake.notify_all();
}

void OSTimer::rescheduleFor(std::uint32_t due) {
  // Bit 32 marks a plan as present, so a due time of 0 is not taken for "no plan"; the low 32 bits
  // are the tick. The signed difference survives the wrap of the counter: with a plan for tick 16,
  // a due time of 5 gives -11 and wakes the loop, while 32 gives 16 and lets it sleep. With no
  // plan stored, the loop is always asked to plan again.
  const std::uint64_t planned = m_Planned.load();
  const bool sleepsLonger = planned == 0 || static_cast<std::int32_t>(due - static_cast<std::uint32_t>(planned)) < 0;
  if (sleepsLonger) reschedule();
}

void OSTimer::run(std::uint64_t life) {
  using Clock = std::chrono::steady_clock;
  // Without a deadline the timer sleeps until a schedule changes: every
  // change that makes a time due sooner announces itself (rescheduleFor),
  // and a thread that has served its timer bit announces what stays due.
  std::unique_lock<std::mutex> lock(m_Lock);
  while (!m_Quit && m_Life == life) {
    if (m_Callback == nullptr) {
      m_Planned.store(0);
      m_Wake.wait(lock, [this, life] { return m_Quit || m_Life != life || m_Callback != nullptr; });
      continue;
    }
    IOSTimerCallback* callback = m_Callback;
    const std::uint64_t generation = m_Generation;
    const std::uint64_t asked = m_Reschedules;
    const std::uint32_t period = m_PeriodMs;
    // Planning: whatever announces a due time meanwhile reschedules.
    m_Planned.store(0);
    lock.unlock();
    // Called without m_Lock, so start, stop and reschedule need not wait for the callback.
    // Whatever they change meanwhile shows up in the comparisons after relocking, and the plan is
    // then dropped and made anew.
    const std::uint32_t delay = callback->nextDelayMs(period);
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    lock.lock();
    if (m_Quit || m_Life != life || m_Callback != callback || m_Generation != generation) continue;
    if (m_Reschedules != asked) continue;  // asked again while planning
    const bool endless = delay == IOSTimerCallback::kNoDeadline;
    const auto woken = [&] {
      return m_Quit || m_Life != life || m_Callback != callback || m_Generation != generation ||
             m_Reschedules != asked;
    };
    if (endless) {
      m_Wake.wait(lock, woken);
      continue;
    }
    m_Planned.store((std::uint64_t{1} << 32) | (now + delay));
    // True means that something changed before the deadline, so the loop plans again without a
    // tick. False means that the time ran out; a delay of 0 gets there at once.
    if (m_Wake.wait_until(lock, Clock::now() + std::chrono::milliseconds(delay), woken)) continue;
    m_Planned.store(0);
    lock.unlock();
    m_Calls.fetch_add(1);
    (void)callback->onOSTimer();
    lock.lock();
  }
}

void tmsTimerScheduleChanged(std::uint32_t due) { OSTimer::getInstance().rescheduleFor(due); }

// ---------------------------------------------------------------------------
// ThreadRepository
// ---------------------------------------------------------------------------

ThreadRepository::ThreadRepository() { (void)OSTimer::getInstance().start(10, this); }

// Waits for the timer thread to end before the maps and the mutex are destroyed, so no tick can
// reach them afterwards.
ThreadRepository::~ThreadRepository() { (void)OSTimer::getInstance().stop(); }

// The maps hold plain pointers and own nothing: a thread must be removed before it is destroyed,
// or the next tick would call into a dead object.
HResult ThreadRepository::add(AbstractThread* thread) {
  if (thread == nullptr || thread->isNull()) return TMS_E_TIMEOUT;
  if (!m_Mutex.isValid()) return TMS_E_MUTEX;
  const char* name = thread->getName();
  if (name == nullptr) return TMS_E_TIMEOUT;
  TMSMutexLocker lock(&m_Mutex);
  // An entry of the same name replaces the old one (the map keeps its first
  // key pointer, so the key is renewed as well).
  m_ByName.erase(name);
  m_ByName.emplace(name, thread);
  const std::int16_t taskId = thread->getTaskId();
  // -1 stands for no task, and such a thread is found by name only. An id used again overwrites
  // the older thread's entry, which is why remove compares the pointer before erasing.
  if (taskId != -1) m_ByTaskId[static_cast<std::uint16_t>(taskId)] = thread;
  return TMS_OK;
}

HResult ThreadRepository::remove(AbstractThread* thread) {
  if (thread == nullptr || thread->isNull()) return TMS_E_TIMEOUT;
  if (!m_Mutex.isValid()) return TMS_E_MUTEX;
  const char* name = thread->getName();
  if (name == nullptr) return TMS_E_TIMEOUT;
  TMSMutexLocker lock(&m_Mutex);
  auto it = m_ByName.find(name);
  if (it == m_ByName.end()) return TMS_E_TIMEOUT;
  // Only the entries that still point at this thread go: a later thread of
  // the same name keeps its registration.
  if (it->second == thread) m_ByName.erase(it);
  const std::int16_t taskId = thread->getTaskId();
  if (taskId != -1) {
    auto t = m_ByTaskId.find(static_cast<std::uint16_t>(taskId));
    if (t != m_ByTaskId.end() && t->second == thread) m_ByTaskId.erase(t);
  }
  return TMS_OK;
}

// The mutex is released on return, so the pointer does not keep the thread alive.
AbstractThread* ThreadRepository::find(const char* name) {
  if (name == nullptr || !m_Mutex.isValid()) return getNullThread();
  TMSMutexLocker lock(&m_Mutex);
  auto it = m_ByName.find(name);
  return it != m_ByName.end() ? it->second : getNullThread();
}

AbstractThread* ThreadRepository::findByTaskId(std::uint16_t taskId) {
  if (!m_Mutex.isValid()) return getNullThread();
  TMSMutexLocker lock(&m_Mutex);
  auto it = m_ByTaskId.find(taskId);
  return it != m_ByTaskId.end() ? it->second : getNullThread();
}

AbstractThread* ThreadRepository::current() {
  if (!m_Mutex.isValid()) return getNullThread();
  TMSMutexLocker lock(&m_Mutex);
  std::uint16_t id = 0;
  // A caller to whom the OS layer gives no task id counts as the null thread.
  if (hlib_failed(os_getCurrentTaskId(&id))) return getNullThread();
  auto it = m_ByTaskId.find(id);
  return it != m_ByTaskId.end() ? it->second : getNullThread();
}

HResult ThreadRepository::onOSTimer() {
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return tickDue(now);
}

std::uint32_t ThreadRepository::nextDelayMs(std::uint32_t /*periodMs*/) {
  if (!m_Mutex.isValid()) return kNoDeadline;
  TMSMutexLocker lock(&m_Mutex);
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  std::uint32_t delay = kNoDeadline;
  for (const auto& entry : m_ByName) {
    std::uint32_t deadline = 0;
    if (!entry.second->timerDeadline(now, &deadline)) continue;
    // The signed difference holds across the wrap of the tick counter: deadline 5 at tick
    // 0xFFFFFFFB leaves 10 ms. A deadline of 95 at tick 100 gives -5, which becomes a wait of 0.
    const std::int32_t left = static_cast<std::int32_t>(deadline - now);
    const std::uint32_t wait = left > 0 ? static_cast<std::uint32_t>(left) : 0;
    if (wait < delay) delay = wait;
  }
  return delay;
}

HResult ThreadRepository::tickDue(std::uint32_t nowMs) {
  if (!m_Mutex.isValid()) return TMS_E_MUTEX;
  TMSMutexLocker lock(&m_Mutex);
  // The mutex is re-entrant, so a tick may look up threads. It must not remove one, since erasing
  // the current entry would invalidate this loop's iterator.
  for (const auto& entry : m_ByName) {
    std::uint32_t deadline = 0;
    if (entry.second->timerDeadline(nowMs, &deadline) && static_cast<std::int32_t>(deadline - nowMs) <= 0) {
      (void)entry.second->tick(nowMs);
    }
  }
  return TMS_OK;
}

// Unlike tickDue, this ticks threads whose deadline has not come or that have none.
HResult ThreadRepository::tickAll(std::uint32_t nowMs) {
  if (!m_Mutex.isValid()) return TMS_E_MUTEX;
  TMSMutexLocker lock(&m_Mutex);
  for (const auto& entry : m_ByName) (void)entry.second->tick(nowMs);
  return TMS_OK;
}

// ---------------------------------------------------------------------------
// Free functions over the singletons
// ---------------------------------------------------------------------------

HResult createThreadRepository() {
  std::lock_guard<std::mutex> lock(g_tmsSingletonLock);
  if (g_tmsRepository.load() != nullptr) return TMS_OK;
  ThreadRepository* repository = tmsNewArray<ThreadRepository>(0, 1, "ThreadRepository");
  if (repository == nullptr) return TMS_E_FAIL;
  g_tmsRepository.store(repository);
  return TMS_OK;
}

HResult destroyThreadRepository() {
  std::lock_guard<std::mutex> lock(g_tmsSingletonLock);
  // The pointer is cleared first, so new lookups fall back to the null thread. The repository goes
  // before the null thread, because its destructor ends the timer thread.
  ThreadRepository* repository = g_tmsRepository.exchange(nullptr);
  if (repository != nullptr) (void)tmsDeleteArray(repository);
  NullThread* nullThread = g_tmsNullThread.exchange(nullptr);
  if (nullThread != nullptr) (void)tmsDeleteArray(nullThread);
  return TMS_OK;
}

ThreadRepository* getThreadRepository() { return g_tmsRepository.load(); }

AbstractThread* getNullThread() {
  NullThread* existing = g_tmsNullThread.load();
  if (existing != nullptr) return existing;
  std::lock_guard<std::mutex> lock(g_tmsSingletonLock);
  // Read again under the lock: another thread may have created the object since the first test.
  existing = g_tmsNullThread.load();
  if (existing != nullptr) return existing;
  NullThread* created = tmsNewArray<NullThread>(0, 1, "NullThread");
  if (created == nullptr) {
    // Without memory for the null thread there is nothing to hand out; the
    // lookup functions then answer a process-wide static stand-in.
    H_DBGBRK();
    static NullThread fallback;
    return &fallback;
  }
  g_tmsNullThread.store(created);
  return created;
}

HResult registerThread(AbstractThread* thread) {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->add(thread) : TMS_E_FAIL;
}

HResult unregisterThread(AbstractThread* thread) {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->remove(thread) : TMS_E_FAIL;
}

AbstractThread* findThread(const char* name) {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->find(name) : getNullThread();
}

AbstractThread* findThreadByTaskId(std::uint16_t taskId) {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->findByTaskId(taskId) : getNullThread();
}

AbstractThread* getCurrentThread() {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->current() : getNullThread();
}

ThreadNameMap::const_iterator getThreadListBegin() {
  ThreadRepository* repository = getThreadRepository();
  // Without a repository both ends come from the same static empty map, so a loop over them runs
  // zero times. The repository must not be created or destroyed between the two calls, as
  // iterators of different maps cannot be compared.
  return repository != nullptr ? repository->begin() : tmsEmptyThreadList().begin();
}

ThreadNameMap::const_iterator getThreadListEnd() {
  ThreadRepository* repository = getThreadRepository();
  return repository != nullptr ? repository->end() : tmsEmptyThreadList().end();
}

// ---------------------------------------------------------------------------
// TMSInitializer
// ---------------------------------------------------------------------------

TMSInitializer::TMSInitializer() {
  // The OS layer comes first because the repository's timer thread reads its tick count as soon as
  // it runs.
  m_Result = os_init();
  if (hlib_failed(m_Result)) return;
  m_OsInitialized = true;
  m_Result = createThreadRepository();
}

TMSInitializer::~TMSInitializer() {
  (void)destroyThreadRepository();
  // Runs after the timer thread has ended, and only if this object's os_init succeeded, even when
  // creating the repository then failed.
  if (m_OsInitialized) (void)os_exit();
}

} // namespace TMS
