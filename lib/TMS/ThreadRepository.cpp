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
  if (m_Callback != nullptr || callback == nullptr || periodMs == 0) return TMS_E_FAIL;
  m_Callback = callback;
  m_PeriodMs = periodMs;
  ++m_Generation;
  if (!m_Thread.joinable()) {
    try {
      const std::uint64_t life = m_Life;
      m_Thread = std::thread([this, life] { run(life); });
    } catch (const std::system_error&) {
      m_Callback = nullptr;
      return TMS_E_FAIL;
    }
  }
  m_Wake.notify_all();
  return TMS_OK;
}

HResult OSTimer::stop() {
  std::unique_lock<std::mutex> lock(m_Lock);
  if (m_Callback == nullptr) return TMS_E_FAIL;
  m_Callback = nullptr;
  ++m_Life;
  std::thread ending = std::move(m_Thread);
  m_Wake.notify_all();
  lock.unlock();
  // The thread finishes a call under way, then ends: afterwards the caller
  // may free the callback. A start meanwhile makes a thread of the new life.
  if (ending.joinable()) ending.join();
  return TMS_OK;
}

void OSTimer::run(std::uint64_t life) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(m_Lock);
  std::uint64_t generation = 0;
  Clock::time_point next = Clock::now();
  while (!m_Quit && m_Life == life) {
    if (m_Callback == nullptr) {
      m_Wake.wait(lock, [this, life] { return m_Quit || m_Life != life || m_Callback != nullptr; });
      continue;
    }
    if (generation != m_Generation) {
      generation = m_Generation;
      next = Clock::now();
    }
    next += std::chrono::milliseconds(m_PeriodMs);
    const std::uint64_t wanted = generation;
    m_Wake.wait_until(lock, next, [this, wanted, life] {
      return m_Quit || m_Life != life || m_Callback == nullptr || m_Generation != wanted;
    });
    if (m_Quit || m_Life != life || m_Callback == nullptr || m_Generation != wanted) continue;
    const Clock::time_point now = Clock::now();
    if (now - next > std::chrono::milliseconds(10 * m_PeriodMs)) next = now;  // do not race to catch up
    IOSTimerCallback* callback = m_Callback;
    lock.unlock();
    (void)callback->onOSTimer();
    lock.lock();
  }
}

// ---------------------------------------------------------------------------
// ThreadRepository
// ---------------------------------------------------------------------------

ThreadRepository::ThreadRepository() { (void)OSTimer::getInstance().start(10, this); }

ThreadRepository::~ThreadRepository() { (void)OSTimer::getInstance().stop(); }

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
  if (hlib_failed(os_getCurrentTaskId(&id))) return getNullThread();
  auto it = m_ByTaskId.find(id);
  return it != m_ByTaskId.end() ? it->second : getNullThread();
}

HResult ThreadRepository::onOSTimer() {
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return tickAll(now);
}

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
  m_Result = os_init();
  if (hlib_failed(m_Result)) return;
  m_OsInitialized = true;
  m_Result = createThreadRepository();
}

TMSInitializer::~TMSInitializer() {
  (void)destroyThreadRepository();
  if (m_OsInitialized) (void)os_exit();
}

} // namespace TMS
