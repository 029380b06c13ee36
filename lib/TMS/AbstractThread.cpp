/*
 * Runs an event loop on an OS task of its own. initialize prepares the queue, heap, logger and
 * event flag and starts the task; other threads then reach the loop by posting task event bits,
 * with the details kept beside them in the message queue, the user event flag or the timer fields.
 * start, stop, pause and release send a system message and block until the loop has changed the
 * status, so they refuse a call from the thread's own task. The status decides which events are
 * served; the loop ends by publishing DESTROY, and release then cleans up on the caller's thread.
 */
#include "AbstractThread.h"

#include "ThreadRepository.h"
#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

namespace TMS {

namespace {

// Indexed by the status number, so the order must follow the status constants.
const char* const kTmsStatusNames[] = {"UNINITIALIZED", "OPENING", "STOP",    "RUN",
                                       "PAUSE",         "CLOSING", "CLOSED",  "DESTROY"};

// 100 attempts with a pause of 100 ms between them: there is no pause after the last, so a sender
// waits about 9.9 s at most for room in the queue.
constexpr int kTmsSendAttempts = 100;
constexpr std::uint32_t kTmsSendRetryMs = 100;
constexpr std::uint32_t kTmsStatusReportMs = 2000;

// A thread whose loop is over (or ending) never serves its queue again.
bool tmsLoopIsOver(std::int32_t status) { return status >= STATUS_CLOSING; }

// Gives the log calls a text they can print: a thread may be null, and its name is null again once
// it has been cleaned up.
const char* tmsNameOf(const AbstractThread* thread) {
  const char* name = thread != nullptr ? thread->getName() : nullptr;
  return name != nullptr ? name : "";
}

} // namespace

AbstractThread::AbstractThread(std::uint32_t queueCapacity) : m_QueueCapacity(queueCapacity) {}

AbstractThread::~AbstractThread() {
  if (m_TaskId.load() != -1) {
    // A failed release is fatal only while the task may still run. A task that was not started, or
    // one that has published DESTROY, no longer touches this object.
    if (hlib_failed(release()) && m_TaskStarted.load() && getStatus() != STATUS_DESTROY) {
      // The task still runs this object's loop: going on would free its
      // memory under it. Report and end the process instead.
      (void)log("[E] AbstractThread[%s]::~AbstractThread - task still running, the process ends!\n",
                tmsNameOf(this));
      H_DBGBRK();
      std::abort();
    }
  }
}

const char* AbstractThread::getStatusName(std::int32_t status) {
  if (status < 0 || status > STATUS_DESTROY) return "??";
  return kTmsStatusNames[status];
}

HResult AbstractThread::sleep(std::uint32_t ms) {
  (void)os_sleep(ms);
  return TMS_OK;
}

// The plain function the OS can call; initialize passes the object as the task's argument, and it
// comes back here as the untyped pointer.
std::uint32_t AbstractThread::taskEntry(void* thread) {
  if (thread == nullptr) return 0;
  return static_cast<AbstractThread*>(thread)->loop();
}

HResult AbstractThread::onTimer(std::int32_t /*timerId*/, std::uint32_t /*count*/) { return TMS_OK; }

bool AbstractThread::isCallerOwnTask() const {
  // The id is kept signed so that -1 can mean "no task"; for the comparison it goes back to the
  // OS's unsigned 16 bits. If the OS cannot name the current task, the caller counts as a foreign
  // one.
  const std::int16_t own = m_TaskId.load();
  if (own == -1) return false;
  std::uint16_t id = 0;
  if (hlib_failed(os_getCurrentTaskId(&id))) return false;
  return id == static_cast<std::uint16_t>(own);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

HResult AbstractThread::initialize(const char* name, std::int16_t priority, std::uint8_t startStage,
                                   std::uint32_t stackSize, std::uint32_t heapSize, std::uint32_t logSize,
                                   std::uint32_t tickPeriodMs, const MessageParameterMap& parameters) {
  if (name == nullptr || name[0] == '\0') return TMS_E_ARGUMENT;
  // A failure further down leaves the status at UNINITIALIZED, so initialize may be called again;
  // what already exists by then is recognised by its id and kept.
  if (getStatus() != STATUS_UNINITIALIZED) return TMS_ALREADY_INITIALIZED;
  if (!m_MessageMutex.isValid() || !m_ThreadMutex.isValid()) return 4;

  m_Priority = priority;
  m_StartStage = startStage;
  m_Name.store(name);
  m_TickPeriod.store(tickPeriodMs);
  // The loop reads the parameters on its own task, possibly after the caller's map is gone, so it
  // needs this copy.
  if (&parameters != &m_Parameters) m_Parameters = parameters;
  m_LastTimerTime.store(0);
  m_LastTimerBit.store(0);

  if (hlib_failed(m_MessageQueue.create(&m_MessageMutex, 0, m_QueueCapacity))) {
    (void)log("[E] AbstractThread[%s]::initialize - Cannot create 'MessageQueue'!\n", name);
    return TMS_E_FAIL;
  }
  if (hlib_failed(m_ThreadHeapManager.prepare(name, heapSize))) {
    (void)log("[E] AbstractThread[%s]::initialize - Cannot prepare 'm_ThreadHeapManager'!\n", name);
    return TMS_E_FAIL;
  }
  if (hlib_failed(m_ThreadLogger.prepare(&m_ThreadMutex, name, logSize))) {
    (void)log("[E] AbstractThread[%s]::initialize - Cannot prepare 'm_ThreadLogger'!\n", name);
    return TMS_E_FAIL;
  }
  (void)m_ObjectTimers.attach(&m_ThreadMutex);
  (void)m_CurrentSystemInfo.attach(&m_ThreadMutex);
  (void)m_PendingSystemInfo.attach(&m_ThreadMutex);
  m_LocalSystemInfo.clear();
  m_HeldBits = 0;

  if (m_UserEventFlagId.load() == -1) {
    os_eventFlagAttr_t attr{0, OS_TA_CLR, 0, name};
    std::uint16_t id = 0;
    if (hlib_failed(os_createEventFlag(&id, &attr))) {
      (void)log("[E] AbstractThread[%s]::initialize - Cannot create 'UserEventFlag'!\n", name);
      return TMS_E_FAIL;
    }
    m_UserEventFlagId.store(static_cast<std::int16_t>(id));
  }

  if (m_TaskId.load() == -1) {
    os_taskAttr_t attr{0, 0, &AbstractThread::taskEntry, static_cast<std::uint16_t>(priority), 0, stackSize, 0,
                       name};
    std::uint16_t id = 0;
    if (hlib_failed(os_createTask(&id, &attr))) {
      (void)log("[E] AbstractThread[%s]::initialize - Cannot create 'Task'!\n", name);
      return TMS_E_FAIL;
    }
    // Stored before the task starts, because the loop posts events to itself through this id and
    // isCallerOwnTask compares with it.
    m_TaskId.store(static_cast<std::int16_t>(id));
    (void)registerThread(this);
  }

  // Success means only that the task was started. The loop goes through OPENING and onInitialize
  // to STOP by itself, while the caller already runs on.
  if (getStatus() == STATUS_UNINITIALIZED && !m_TaskStarted.load()) {
    if (hlib_failed(os_startTask(static_cast<std::uint16_t>(m_TaskId.load()), this))) {
      (void)log("[E] AbstractThread[%s]::initialize - Cannot start 'Task'!\n", name);
      return TMS_E_FAIL;
    }
    m_TaskStarted.store(true);
  }
  return TMS_OK;
}

HResult AbstractThread::loop() {
  (void)changeStatus(STATUS_OPENING, m_Parameters);
  (void)onInitialize(m_Parameters);
  (void)changeStatus(STATUS_STOP, m_Parameters);

  for (;;) {
    if (m_Polling) {
      (void)os_sleep(0);
      (void)os_setTaskEvent(static_cast<std::uint16_t>(m_TaskId.load()), EVENT_YIELD);
    }
    // Bits held back while stopped are served as soon as the thread runs
    // again, without waiting for a further event to wake it.
    const std::int32_t before = getStatus();
    const bool running = before != STATUS_STOP && before != STATUS_PAUSE;
    const bool heldServable = m_HeldBits != 0 && running;
    std::int32_t timeout = heldServable ? OS_TIMEOUT_POLL : OS_TIMEOUT_FOREVER;
    if (!heldServable && running && m_HasWaitDeadline) {
      // The wait ends by itself at the deadline.
      std::uint32_t now = 0;
      (void)os_getTickCount(&now);
      // The signed difference stays right when the tick wraps: with a deadline of 5 and now at
      // 0xFFFFFFFB it is 10. A deadline already past gives zero or less and turns the wait into a
      // poll.
      const std::int32_t left = static_cast<std::int32_t>(m_WaitDeadline - now);
      timeout = left > 0 ? left : OS_TIMEOUT_POLL;
    }
    std::uint32_t reported = 0;
    const HResult waited = os_waitTaskEvent(&reported, EVENT_LOOP_MASK, timeout);
    // A terminated wait leaves the loop but still goes through onFinalize and the closing
    // statuses. Any other failure, the time-out included, becomes a pass without new bits, so held
    // bits and the deadline are still looked at.
    if (waited == OS_E_TERMINATED) break;
    if (hlib_failed(waited)) reported = 0;

    std::uint32_t bits = reported | m_HeldBits;
    m_HeldBits = 0;
    const std::int32_t status = getStatus();
    // While stopped or paused only messages and child status changes are served. Example: a timer
    // and a START message arrive together in STOP; the timer bit is held, the message brings RUN,
    // and the next pass polls instead of sleeping and serves the timer.
    if (status == STATUS_STOP || status == STATUS_PAUSE) {
      m_HeldBits = bits & ~(EVENT_MESSAGE | EVENT_CHILD_STATUS);
      bits &= (EVENT_MESSAGE | EVENT_CHILD_STATUS);
    }

    // The task event says only that some user bit was set; which ones is read from the event flag.
    // Finding none is reported as OS_E_TMOUT and is no error.
    if ((bits & EVENT_USER) != 0) {
      std::uint32_t pattern = 0;
      const HResult polled =
          os_pollEventFlag(&pattern, static_cast<std::uint16_t>(m_UserEventFlagId.load()), 0xFFFFFFFFu, OS_TWF_ORW);
      if (hlib_failed(polled) && polled != OS_E_TMOUT) {
        (void)log("[E] AbstractThread[%s]::loop - flag polling failed!\n", tmsNameOf(this));
      }
      for (std::uint32_t n = 0; n < 32; ++n) {
        // Served from the lowest bit upwards: a pattern of 0x5 calls onUserEvent(0) and then
        // onUserEvent(2).
        if ((pattern & (1u << n)) != 0) (void)onUserEvent(n);
      }
    }

    bool passOver = false;
    if ((bits & EVENT_MESSAGE) != 0) {
      AbstractMessage message;
      const HResult popped = m_MessageQueue.pop(&message);
      if (popped == TMS_OK || popped == TMS_MORE_MESSAGES) {
        // The status is read again because a user event handler may have run since. In PAUSE only
        // system messages are handled, which is how START, STOP and RELEASE still get through; an
        // application message taken here goes no further.
        if (getStatus() == STATUS_PAUSE) {
          if (message.getMessageClass() == MESSAGE_CLASS_SYSTEM) (void)onReceiveSystemMessage(message);
          // Nothing else of this pass is served; what is left waits for the
          // next pass instead of being lost.
          m_HeldBits |= bits & ~(EVENT_USER | EVENT_MESSAGE);
          passOver = true;
        } else if (message.getMessageClass() == MESSAGE_CLASS_SYSTEM) {
          (void)onReceiveSystemMessage(message);
        } else if (message.getMessageClass() == MESSAGE_CLASS_APPLICATION) {
          (void)onReceiveMessage(message);
        } else {
          (void)log("[E] AbstractThread[%s]::loop - invalid received message!\n", tmsNameOf(this));
        }
        // One message is taken per pass. Posting the event again for the rest gives timers and the
        // other events their turn between two messages.
        if (popped == TMS_MORE_MESSAGES &&
            hlib_failed(os_setTaskEvent(static_cast<std::uint16_t>(m_TaskId.load()), EVENT_MESSAGE))) {
          (void)log("[E] AbstractThread[%s]::loop - cannot retry to receive remaining messages!\n",
                    tmsNameOf(this));
        }
        // A RELEASE message has set CLOSING: the remaining bits of this pass are dropped. The
        // change to CLOSING after the loop then does nothing, since the status is already there;
        // it counts when the loop ended by termination.
        if (getStatus() == STATUS_CLOSING) break;
      }
    }

    if (!passOver) {
      if ((bits & EVENT_SYSTEM_INFO) != 0) (void)onSystemInfoFlag();
      if ((bits & EVENT_TIMER) != 0) serveTimerBit();
      if ((bits & EVENT_CHILD_STATUS) != 0) (void)onChangeChildStatus();
      bool deadline = false;
      if (m_HasWaitDeadline) {
        const std::int32_t current = getStatus();
        std::uint32_t tick = 0;
        (void)os_getTickCount(&tick);
        // The deadline rests while the thread is stopped or paused and is looked at again once it
        // runs. The signed difference makes the comparison hold across the wrap of the tick.
        if (current != STATUS_STOP && current != STATUS_PAUSE &&
            static_cast<std::int32_t>(tick - m_WaitDeadline) >= 0) {
          // Cleared before the call, so that the handler can set the next deadline without having
          // it wiped afterwards.
          m_HasWaitDeadline = false;
          deadline = true;
          (void)onWaitDeadline();
        }
      }
      // Called once after all the handlers of a pass, and not for a wake-up that brought neither
      // bits nor a due deadline.
      if (bits != 0 || deadline) (void)onEventsDone();
    }
    m_LoopCounter.fetch_add(1);
  }

  (void)changeStatus(STATUS_CLOSING, AbstractMessage::getEmptyParameterMap());
  (void)onFinalize();
  (void)changeStatus(STATUS_CLOSED, AbstractMessage::getEmptyParameterMap());
  // The last touch of this object by its task: release may free it after this.
  setStatusDirect(STATUS_DESTROY);
  return TMS_OK;
}

void AbstractThread::serveTimerBit() {
  // Read before the timers are processed, so that a tick arriving during the processing shows as a
  // different value below.
  const std::uint64_t raised = m_LastTimerBit.load();
  (void)m_ObjectTimers.processAll();
  // The bit is served: the system's timer no longer takes the timers due by
  // it for ticked (unless a tick meanwhile raised it again, which the next
  // pass serves). A timer whose due time lies before that tick without
  // having fired (started by another thread with a clock reading from before
  // this pass) so gets a deadline of its own; the timer is told to plan
  // again, or it would sleep on without one.
  std::uint64_t expected = raised;
  // Example: the bit was raised at tick 100. If nothing came since, it is cleared; if a tick at
  // 120 stored its own value meanwhile, the exchange fails and that bit stays.
  if (raised != 0 && m_LastTimerBit.compare_exchange_strong(expected, 0)) {
    const ObjectTimerSchedule schedule = m_ObjectTimers.schedule();
    if (schedule.hasDue) tmsTimerScheduleChanged(schedule.due);
  }
}

void AbstractThread::setStatusDirect(std::int32_t status) {
  // Notified under the lock: a waiter that sees the new status may go on to
  // free this object (a release waiting for DESTROY), and it cannot get past
  // its wait before this thread has let go of the lock.
  std::lock_guard<std::mutex> guard(m_StatusLock);
  m_Status.store(status);
  m_StatusChanged.notify_all();
}

// For a change that does not go through the status, such as the task id. Passing through the lock
// matters: a waiter has either not checked its condition yet and will see the change, or already
// sleeps and gets the notification.
void AbstractThread::wakeStatusWaiters() {
  std::lock_guard<std::mutex> guard(m_StatusLock);
  m_StatusChanged.notify_all();
}

HResult AbstractThread::changeStatus(std::int32_t status, const MessageParameterMap& parameters) {
  if (status < 0 || status > STATUS_DESTROY) return TMS_E_ARGUMENT;
  // A change to the present status calls no handler and tells no parent.
  if (status == getStatus()) return TMS_OK;
  if (status == STATUS_RUN) {
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    // The tick period counts from the start: with a period of 10 ms and a start at 1000, the first
    // tick is raised at 1010 or later.
    m_LastTimerTime.store(now);
  }
  (void)onChangeStatus(status, parameters);
  // onChangeStatus has run while getStatus still gave the old status. Because the new one is
  // published afterwards, a caller waiting in start or stop returns only when the handler is done.
  setStatusDirect(status);
  // Timers set up before the loop ran were not scheduled: now they are.
  const ObjectTimerSchedule schedule = m_ObjectTimers.schedule();
  if (schedule.hasDue) tmsTimerScheduleChanged(schedule.due);
  (void)notifyChildStatus(false);
  return TMS_OK;
}

HResult AbstractThread::waitStatus(std::int32_t status) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastReport = start;
  const std::chrono::milliseconds limit(m_StatusWaitLimitMs.load());
  const std::chrono::milliseconds report(kTmsStatusReportMs);
  for (;;) {
    const std::int32_t current = getStatus();
    if (current == status) return TMS_OK;
    // Status and task id are remembered together and the wait below compares with them, so a
    // change between this point and the wait ends it at once instead of being slept through.
    const std::int16_t task = m_TaskId.load();
    // Released meanwhile (by another thread, past its end and back to the
    // start, its task gone): the wanted status can never come either. A
    // parent starting a child that is being released waited here for its
    // whole limit, and its own release with it.
    const bool released = current == STATUS_UNINITIALIZED && task == -1;
    // Waiting for CLOSING or a later status stays allowed while the loop ends; release depends on
    // that when it waits for DESTROY.
    if ((tmsLoopIsOver(current) || released) && status < STATUS_CLOSING) {
      // The thread is ending: the wanted status can never come.
      (void)log("[E] AbstractThread[%s]::waitStatus(%s->%s) - thread is ending!\n", tmsNameOf(this),
                getStatusName(current), getStatusName(status));
      return TMS_E_TIMEOUT;
    }
    const Clock::time_point now = Clock::now();
    // With a limit of 5000 ms and no change, reports come at about 2000 and 4000 and the wait
    // gives up at 5000, since each sleep ends at the nearer of the next report and the limit.
    if (now - lastReport >= report) {
      (void)log("[E] AbstractThread[%s]::waitStatus(%s->%s) - no response for status change!\n",
                tmsNameOf(this), getStatusName(current), getStatusName(status));
      lastReport = now;
    }
    if (now - start >= limit) {
      (void)log("[E] AbstractThread[%s]::waitStatus(%s->%s) - gave up after %u ms!\n", tmsNameOf(this),
                getStatusName(current), getStatusName(status),
                static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
      return TMS_E_TIMEOUT;
    }
    // Sleeps until the status or the task changes, or until the next report
    // or the limit is due; the thread's own loop (and a release) wakes it.
    std::unique_lock<std::mutex> lock(m_StatusLock);
    (void)m_StatusChanged.wait_until(lock, std::min(lastReport + report, start + limit),
                                     [&] { return getStatus() != current || m_TaskId.load() != task; });
  }
}

// Queues the command and blocks until the loop has handled it and reached the status, or until
// waitStatus gives up. The parameters travel in the message and arrive at onChangeStatus on the
// thread's own task; what is only the word for the log.
HResult AbstractThread::requestStatus(std::int32_t command, std::int32_t status,
                                      const MessageParameterMap& parameters, const char* what) {
  if (isCallerOwnTask()) {
    // Only this thread's own loop could bring the status: waiting for it here
    // would never end.
    H_DBGBRK();
    return TMS_E_FAIL;
  }
  SystemMessage message(command, parameters);
  const HResult sent = sendMessageWithWaiting(message);
  if (hlib_failed(sent)) {
    (void)log("[E] AbstractThread[%s]::%s - Cannot send '%s request'!\n", tmsNameOf(this), what, what);
    return sent;
  }
  const HResult waited = waitStatus(status);
  return hlib_failed(waited) ? waited : sent;
}

HResult AbstractThread::start(const MessageParameterMap& parameters) {
  return requestStatus(SYSTEM_COMMAND_START, STATUS_RUN, parameters, "start");
}

HResult AbstractThread::stop(const MessageParameterMap& parameters) {
  return requestStatus(SYSTEM_COMMAND_STOP, STATUS_STOP, parameters, "stop");
}

HResult AbstractThread::pause(const MessageParameterMap& parameters) {
  return requestStatus(SYSTEM_COMMAND_PAUSE, STATUS_PAUSE, parameters, "pause");
}

// Ends the loop, waits for its last status and frees what initialize made. On a time-out
// everything is left in place, because the task may still be using it; the call can then be
// repeated.
HResult AbstractThread::release() {
  if (isCallerOwnTask()) {
    H_DBGBRK();
    return TMS_E_FAIL;
  }
  if (m_TaskId.load() == -1 && getStatus() == STATUS_UNINITIALIZED) {
    // Never initialised (or released already): only what a failed
    // initialize left behind is cleaned up.
    return cleanUpAfterLoop();
  }
  // A task that was created but not started has no loop to answer a message, so it goes straight
  // to the clean-up.
  if (m_TaskStarted.load()) {
    SystemMessage message(SYSTEM_COMMAND_RELEASE, AbstractMessage::getEmptyParameterMap());
    const HResult sent = sendMessageWithWaiting(message);
    // A loop that has already reached DESTROY takes no messages, but it needs none: the clean-up
    // may follow.
    if (hlib_failed(sent) && getStatus() != STATUS_DESTROY) {
      (void)log("[E] AbstractThread[%s]::release - Cannot send 'release request'!\n", tmsNameOf(this));
      return sent;
    }
    if (hlib_failed(waitStatus(STATUS_DESTROY))) {
      (void)log("[E] AbstractThread[%s]::release - thread does not stop, left running!\n", tmsNameOf(this));
      return TMS_E_TIMEOUT;
    }
  }
  return cleanUpAfterLoop();
}

// Runs on the releasing thread and expects the loop to be over or not to have begun, since it
// empties the queue, heap and logger the loop works with.
HResult AbstractThread::cleanUpAfterLoop() {
  (void)unregisterThread(this);
  AbstractThread* parent = m_Parent.load();
  m_Name.store(nullptr);
  m_TickPeriod.store(0);
  m_LastTimerTime.store(0);
  m_LastTimerBit.store(0);
  // Back at the start, so that initialize accepts the object again.
  setStatusDirect(STATUS_UNINITIALIZED);
  if (parent != nullptr) (void)parent->removeChildThread(this);
  m_Parent.store(nullptr);

  (void)m_MessageQueue.clear();
  (void)m_ThreadHeapManager.release();
  (void)m_ThreadLogger.release();
  (void)m_ObjectTimers.clear();
  (void)m_CurrentSystemInfo.clear();
  (void)m_PendingSystemInfo.clear();
  m_LocalSystemInfo.clear();
  m_HeldBits = 0;

  // The id is taken out before the flag is deleted: from here on setUserEvent reads -1 and
  // refuses. The exchange also makes sure that only one caller gets the id to delete.
  const std::int16_t flagId = m_UserEventFlagId.exchange(-1);
  if (flagId != -1) (void)os_deleteEventFlag(static_cast<std::uint16_t>(flagId));
  const std::int16_t taskId = m_TaskId.exchange(-1);
  // The status was reset earlier, but waitStatus takes a thread for released only when its task id
  // is -1 too, so the waiters are woken a second time.
  wakeStatusWaiters();
  if (taskId != -1) (void)os_deleteTask(static_cast<std::uint16_t>(taskId));
  // Without this the next initialize would create a task and not start it.
  m_TaskStarted.store(false);
  return TMS_OK;
}

// ---------------------------------------------------------------------------
// Messages and events
// ---------------------------------------------------------------------------

HResult AbstractThread::sendMessage(const AbstractMessage& message) {
  const std::int32_t messageClass = message.getMessageClass();
  // Application messages have to wait until onInitialize is done. System messages are let through
  // earlier, so a start called right after initialize is queued and served when the loop begins.
  if (messageClass == MESSAGE_CLASS_APPLICATION) {
    const std::int32_t status = getStatus();
    if (status == STATUS_UNINITIALIZED || status == STATUS_OPENING) return TMS_E_FAIL;
  } else if (messageClass != MESSAGE_CLASS_SYSTEM) {
    return TMS_E_CLASS;
  }

  // Handled on the spot, ahead of the messages already queued. A thread waiting for room in its
  // own queue would block the one loop that empties it.
  if (isCallerOwnTask()) {
    (void)onReceiveMessage(message);
    return TMS_OK;
  }

  const HResult pushed = m_MessageQueue.push(message);
  if (pushed == TMS_OK) {
    const std::int16_t taskId = m_TaskId.load();
    // The message is already in the queue here; only the wake-up failed. The code differs from
    // TMS_E_BUSY, so sendMessageWithWaiting does not send the message a second time.
    if (taskId == -1 || hlib_failed(os_setTaskEvent(static_cast<std::uint16_t>(taskId), EVENT_MESSAGE))) {
      return TMS_E_MUTEX;
    }
    return TMS_OK;
  }
  const char* caller = tmsNameOf(getCurrentThread());
  if (pushed == TMS_E_BUSY) {
    (void)log("[i] AbstractThread[%s]::sendMessage (call from [%s]) - Busy!\n", tmsNameOf(this), caller);
  } else {
    (void)log("[E] AbstractThread[%s]::sendMessage (call from [%s]) - Ignored!\n", tmsNameOf(this), caller);
  }
  return pushed;
}

HResult AbstractThread::sendMessageWithWaiting(const AbstractMessage& message) {
  for (int attempt = 1; attempt <= kTmsSendAttempts; ++attempt) {
    const HResult r = sendMessage(message);
    // Only a full queue is worth another attempt; success and every other failure go straight back
    // to the caller.
    if (r != TMS_E_BUSY) return r;
    // A thread whose loop is over, or that has no task, never empties its
    // queue: waiting for room would only delay the caller.
    const bool hopeless = tmsLoopIsOver(getStatus()) || m_TaskId.load() == -1;
    if (hopeless || attempt == kTmsSendAttempts) break;
    (void)os_sleep(kTmsSendRetryMs);
  }
  (void)log("[E] AbstractThread[%s]::sendMessageWithWaiting (call from [%s]) - Busy Timeout!\n", tmsNameOf(this),
            tmsNameOf(getCurrentThread()));
  return TMS_E_TIMEOUT;
}

HResult AbstractThread::setUserEvent(std::uint32_t bit) {
  const std::int16_t flagId = m_UserEventFlagId.load();
  if (flagId == -1) return TMS_E_FAIL;
  if (bit > 31) return TMS_E_ARGUMENT;
  // The flag bit is set before the task event. The other way round, the loop could wake and poll
  // the flag before the bit is there, and the bit would lie unserved until the next user event.
  const std::int16_t taskId = m_TaskId.load();
  if (hlib_failed(os_setEventFlag(static_cast<std::uint16_t>(flagId), 1u << bit)) || taskId == -1 ||
      hlib_failed(os_setTaskEvent(static_cast<std::uint16_t>(taskId), EVENT_USER))) {
    return TMS_E_MUTEX;
  }
  return TMS_OK;
}

HResult AbstractThread::tick(std::uint32_t nowMs) {
  const std::int32_t status = getStatus();
  if (status == STATUS_UNINITIALIZED || status == STATUS_OPENING) return TMS_E_FAIL;
  const std::uint32_t period = m_TickPeriod.load();
  // A period of 0 switches the ticks off and is not an error.
  if (period == 0) return TMS_OK;
  // The unsigned difference survives the wrap of the tick: from 0xFFFFFFF0 to 0x10 it is 32.
  if (nowMs - m_LastTimerTime.load() >= period) {
    m_LastTimerTime.store(nowMs);
    // Bit 32 marks the value as raised, so that a tick at time 0 differs from "no bit". It is
    // stored before the event is posted, so the woken loop finds it.
    m_LastTimerBit.store((std::uint64_t{1} << 32) | nowMs);
    const std::int16_t taskId = m_TaskId.load();
    if (taskId == -1 || hlib_failed(os_setTaskEvent(static_cast<std::uint16_t>(taskId), EVENT_TIMER))) {
      return TMS_E_MUTEX;
    }
  }
  return TMS_OK;
}

// Tells when this thread next needs a tick, or false when it needs none: without a period or a due
// timer, before the loop is ready, once it is ending, or while a bit already raised covers the
// timers. It changes nothing itself.
bool AbstractThread::timerDeadline(std::uint32_t nowMs, std::uint32_t* deadline) const {
  const std::int32_t status = getStatus();
  const std::uint32_t period = m_TickPeriod.load();
  if (deadline == nullptr || period == 0 || status == STATUS_UNINITIALIZED || status == STATUS_OPENING ||
      tmsLoopIsOver(status)) {
    return false;
  }
  const ObjectTimerSchedule schedule = m_ObjectTimers.schedule();
  if (!schedule.hasDue) return false;
  // The last tick and the gate count only while they are recent (the tick
  // wraps at 2^32).
  const std::uint32_t last = m_LastTimerTime.load();
  // 0x40000000 ms are about 12.4 days. An older reading is ignored, because after a wrap its
  // distance to now could no longer be told from a time still to come.
  const bool recent = nowMs - last < 0x40000000u;
  // Timers due by the last raised bit fire when the loop takes that bit (at
  // once while running, once it runs again while stopped or paused): they
  // are not ticked for again.
  const std::uint64_t bit = m_LastTimerBit.load();
  const auto raised = static_cast<std::uint32_t>(bit);
  const bool raisedRecently = bit != 0 && nowMs - raised < 0x40000000u;
  auto tickedFor = [raisedRecently, raised](std::uint32_t t) {
    // Example: with a bit raised at 100, a time of 95 or 100 counts as ticked for and 101 does
    // not.
    return raisedRecently && static_cast<std::int32_t>(t - raised) <= 0;
  };
  std::uint32_t wanted = schedule.due;
  // Example: a bit raised at 100 covers a timer due at 95. With the next one at 130 the answer is
  // 130; with the next one at 98, both fire on that bit and no deadline is needed.
  if (tickedFor(schedule.due)) {
    // Ticked for "due" and not yet through its timers: they fire at once,
    // so the time after them is the next one.
    if (!schedule.hasNext || tickedFor(schedule.next)) return false;
    wanted = schedule.next;
  }
  // tick raises nothing before a full period has passed, so an earlier deadline would be in vain.
  // Last tick 1000, period 10: a timer due at 1004 gives 1010, one due at 1025 stays at 1025.
  if (recent && static_cast<std::int32_t>(wanted - (last + period)) < 0) wanted = last + period;
  *deadline = wanted;
  return true;
}

HResult AbstractThread::onReceiveSystemMessage(const AbstractMessage& message) {
  const MessageParameterMap& parameters = message.getParameters();
  switch (message.getCommandId()) {
    case SYSTEM_COMMAND_START:
      (void)changeStatus(STATUS_RUN, parameters);
      break;
    case SYSTEM_COMMAND_STOP:
      (void)changeStatus(STATUS_STOP, parameters);
      break;
    case SYSTEM_COMMAND_PAUSE:
      // Ignored while stopped: PAUSE is reached from a running thread, not from STOP.
      if (getStatus() != STATUS_STOP) (void)changeStatus(STATUS_PAUSE, parameters);
      break;
    // Only the status changes here; the loop sees CLOSING after the message and leaves by itself.
    case SYSTEM_COMMAND_RELEASE:
      (void)changeStatus(STATUS_CLOSING, parameters);
      break;
    default:
      break;
  }
  return TMS_OK;
}

HResult AbstractThread::notifyChildStatus(bool self) {
  // With self the event goes to this thread's own task, otherwise to its parent's. Having no
  // parent counts as success, which is the normal case for a thread at the top.
  if (self) {
    const std::int16_t taskId = m_TaskId.load();
    return taskId == -1 ? TMS_E_MUTEX : os_setTaskEvent(static_cast<std::uint16_t>(taskId), EVENT_CHILD_STATUS);
  }
  AbstractThread* parent = m_Parent.load();
  if (parent == nullptr) return TMS_OK;
  const std::int16_t parentTask = parent->getTaskId();
  return parentTask == -1 ? TMS_E_MUTEX
                          : os_setTaskEvent(static_cast<std::uint16_t>(parentTask), EVENT_CHILD_STATUS);
}

HResult AbstractThread::setParent(AbstractThread* parent) {
  // Stored before the two notifications: the first looks up the parent to tell it about this
  // child, and the second makes this thread's loop fetch the parent's system information.
  m_Parent.store(parent);
  (void)notifyChildStatus(false);
  (void)raiseSystemInfoFlag();
  return TMS_OK;
}

HResult AbstractThread::clearParent() {
  m_Parent.store(nullptr);
  return TMS_OK;
}

// No list of children is kept at this level, so there is nothing to take out.
HResult AbstractThread::removeChildThread(AbstractThread* /*child*/) { return TMS_OK; }

HResult AbstractThread::log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = m_ThreadLogger.logV(format, args);
  va_end(args);
  return r;
}

// ---------------------------------------------------------------------------
// System information
// ---------------------------------------------------------------------------

HResult AbstractThread::raiseSystemInfoFlag() {
  // Only posts the event; the work is done by onSystemInfoFlag on the thread's own task, and later
  // if the thread is stopped or paused.
  const std::int16_t taskId = m_TaskId.load();
  return taskId == -1 ? TMS_E_MUTEX : os_setTaskEvent(static_cast<std::uint16_t>(taskId), EVENT_SYSTEM_INFO);
}

HResult AbstractThread::updateSystemInfo(const std::vector<SystemInfoChange>& changes) {
  return m_CurrentSystemInfo.update(changes);
}

HResult AbstractThread::copySystemInfo(const SystemInfo& source) { return m_CurrentSystemInfo.merge(source); }

HResult AbstractThread::updatePendingSystemInfo(const std::vector<SystemInfoChange>& changes) {
  return m_PendingSystemInfo.update(changes);
}

HResult AbstractThread::copyPendingSystemInfo(const SystemInfo& source) {
  return m_PendingSystemInfo.merge(source);
}

HResult AbstractThread::onSystemInfoFlag() {
  AbstractThread* parent = m_Parent.load();
  // The parent's values go into the current information first and from there into the pending one,
  // so both end up with what the parent holds.
  if (parent != nullptr) {
    (void)copySystemInfo(parent->getCurrentSystemInfo());
    (void)copyPendingSystemInfo(m_CurrentSystemInfo);
  }
  (void)onChangeSystemInfo();
  return TMS_OK;
}

HResult AbstractThread::setSystemInfo(const char* name, std::uint32_t index, const HVariant& value) {
  // Collected locally; other threads see nothing of it until commitSystemInfo.
  return m_LocalSystemInfo.set(name, index, value);
}

HResult AbstractThread::commitSystemInfo() {
  AbstractThread* parent = m_Parent.load();
  // Changes are handed upwards: they go into the parent's pending information, or into this
  // thread's own when it has no parent, and the event then wakes the thread concerned.
  AbstractThread* target = parent != nullptr ? parent : this;
  const HResult updated = target->updatePendingSystemInfo(m_LocalSystemInfo.changes());
  const HResult raised = target->raiseSystemInfoFlag();
  // Emptied whatever the outcome, so after a failure the values have to be set again before
  // another commit.
  m_LocalSystemInfo.clear();
  return hlib_failed(updated) || hlib_failed(raised) ? TMS_E_FAIL : TMS_OK;
}

HResult AbstractThread::getSystemInfo(HVariant* value, const char* name, std::uint32_t index) const {
  // Reads the current information, not the local changes: a value just given to setSystemInfo does
  // not show here yet.
  return m_CurrentSystemInfo.get(value, name, index);
}

bool AbstractThread::isSystemInfoChanged(const char* name, std::uint32_t index, bool clear) {
  return m_CurrentSystemInfo.isChanged(name, index, clear);
}

// ---------------------------------------------------------------------------
// Default handlers
// ---------------------------------------------------------------------------

HResult AbstractThread::onInitialize(const MessageParameterMap& /*parameters*/) {
  (void)log("[i] AbstractThread[%s] - onInitialize\n", tmsNameOf(this));
  return TMS_OK;
}

// This default only logs. The status given is the coming one, while getStatus still answers the
// old one.
HResult AbstractThread::onChangeStatus(std::int32_t status, const MessageParameterMap& /*parameters*/) {
  (void)log("[i] AbstractThread[%s] - onChangeStatus(%s)\n", tmsNameOf(this), getStatusName(status));
  return TMS_OK;
}

HResult AbstractThread::onChangeChildStatus() {
  (void)log("[i] AbstractThread[%s] - onChangeChildStatus()\n", tmsNameOf(this));
  return TMS_OK;
}

HResult AbstractThread::onChangeSystemInfo() {
  (void)log("[i] AbstractThread[%s] - onChangeSystemInfo\n", tmsNameOf(this));
  return TMS_OK;
}

HResult AbstractThread::onUserEvent(std::uint32_t /*bit*/) { return TMS_OK; }

HResult AbstractThread::onReceiveMessage(const AbstractMessage& message) {
  const std::int32_t messageClass = message.getMessageClass();
  if (messageClass == MESSAGE_CLASS_SYSTEM) {
    (void)log("[i] AbstractThread[%s] - onReceiveMessage(SYS:%d)\n", tmsNameOf(this), message.getCommandId());
  } else if (messageClass == MESSAGE_CLASS_APPLICATION) {
    (void)log("[i] AbstractThread[%s] - onReceiveMessage(USER:%d)\n", tmsNameOf(this), message.getCommandId());
  } else {
    (void)log("[i] AbstractThread[%s] - onReceiveMessage(Unknown:%d)\n", tmsNameOf(this),
              message.getCommandId());
  }
  return TMS_OK;
}

HResult AbstractThread::onEventsDone() { return TMS_OK; }

HResult AbstractThread::onWaitDeadline() { return TMS_OK; }

void AbstractThread::setWaitDeadline(std::uint32_t dueMs) {
  // There is one deadline: a new call replaces the last, and it fires once. Nothing here wakes a
  // sleeping loop; the value counts when the loop next works out its wait, as it does after each
  // handler.
  m_WaitDeadline = dueMs;
  m_HasWaitDeadline = true;
}

HResult AbstractThread::onFinalize() {
  (void)log("[i] AbstractThread[%s] - onFinalize\n", tmsNameOf(this));
  return TMS_OK;
}

// ---------------------------------------------------------------------------
// NullThread
// ---------------------------------------------------------------------------

NullThread::NullThread() : AbstractThread(1) { setNameDirect("NullThread"); }

// Accepts any arguments and creates nothing: there is no task, the status stays UNINITIALIZED, and
// application messages are therefore refused.
HResult NullThread::initialize(const char*, std::int16_t, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t, const MessageParameterMap&) {
  return TMS_OK;
}

} // namespace TMS
