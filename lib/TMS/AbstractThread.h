#pragma once

#include "ObjectTimer.h"
#include "SystemInfo.h"
#include "TMSDefs.h"
#include "TMSMutex.h"
#include "ThreadHeapManager.h"
#include "ThreadLogger.h"
#include "ThreadMessage.h"
#include "ThreadMessageStream.h"
#include "hlib_result.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The base of every worker thread. A thread is named, runs on one task of the
// OS layer and sleeps on the task's event bits until something is for it to
// do: a message, one of 32 user events, changed system information, due
// object timers or a status change of a child. One pass of its loop serves
// user events, one message, system information, timers and child status, in
// that order.
//
// Threads: loop and every on... handler run on the thread's own task.
// sendMessage, sendMessageWithWaiting, setUserEvent, start, stop, pause,
// release, raiseSystemInfoFlag and notifyChildStatus are called from other
// threads; tick from the repository's timer thread. start, stop, pause and
// release wait for the thread's status and must not be called on the thread
// itself (they answer 0x80000000 when they are).
//
// Every wait for a status is bounded (setStatusWaitLimit, by default
// DEFAULT_STATUS_WAIT_LIMIT_MS): a thread that does not reach the status in
// time is reported in its log and the request answers 0x80000003.
//
// A derived class must release its thread before its own destructor ends:
// the base destructor releases a thread that is still running, but by then
// the derived handlers are gone.
namespace TMS {

class AbstractThread : public IObjectTimerObserver {
public:
  explicit AbstractThread(std::uint32_t queueCapacity);
  ~AbstractThread() override;

  AbstractThread(const AbstractThread&) = delete;
  AbstractThread& operator=(const AbstractThread&) = delete;

  HResult onTimer(std::int32_t timerId, std::uint32_t count) override;

  // 0; 0x80000002 for a null or empty name; 1 when initialised already;
  // 4 when a mutex is invalid; 0x80000000 when a part cannot be made (logged).
  // The name is kept as given: the caller keeps the text alive.
  virtual HResult initialize(const char* name, std::int16_t priority, std::uint8_t startStage,
                             std::uint32_t stackSize, std::uint32_t heapSize, std::uint32_t logSize,
                             std::uint32_t tickPeriodMs, const MessageParameterMap& parameters);
  // Ends the thread and returns it to UNINITIALIZED. 0; the send error; or
  // 0x80000003 when the thread did not end within the wait limit (logged; the
  // thread is then left as it is and release may be called again).
  virtual HResult release();
  virtual bool isNull() const { return false; }
  // Life-cycle requests from another thread: send the system message, then
  // wait (bounded) for RUN, STOP or PAUSE.
  virtual HResult start(const MessageParameterMap& parameters);
  virtual HResult stop(const MessageParameterMap& parameters);
  virtual HResult pause(const MessageParameterMap& parameters);
  // 0; 0x80000000 without a user event flag; 0x80000002 for a bit above 31;
  // 0x80000004 when the OS refuses.
  virtual HResult setUserEvent(std::uint32_t bit);
  // 0; 0x80000000 (application message before STOP); 0x80000006 (class);
  // 0x80000008 queue full ("Busy!" in this thread's log); 0x80000004.
  // A caller on this thread's own task gets onReceiveMessage at once.
  virtual HResult sendMessage(const AbstractMessage& message);
  // sendMessage retried on a full queue, up to 100 times 100 ms; then
  // 0x80000003. Gives up at once when this thread's loop has ended.
  virtual HResult sendMessageWithWaiting(const AbstractMessage& message);

  // Called by the repository's timer when this thread's timers are due
  // (repository mutex held): raises the timer bit at most once per tick
  // period.
  virtual HResult tick(std::uint32_t nowMs);
  // When the repository's timer must tick this thread next (ms of the OS
  // tick): when its earliest object timer is due, not before a tick period
  // has passed since the last tick. False when nothing is due that the
  // thread has not been ticked for yet (no running timer, a thread not yet
  // running its loop, or one ticked and not yet through its timers: it
  // announces its next time once it has served the tick). Any thread.
  bool timerDeadline(std::uint32_t nowMs, std::uint32_t* deadline) const;
  virtual HResult loop();
  virtual HResult setParent(AbstractThread* parent);
  virtual HResult clearParent();
  virtual HResult updateSystemInfo(const std::vector<SystemInfoChange>& changes);
  virtual HResult copySystemInfo(const SystemInfo& source);
  virtual HResult updatePendingSystemInfo(const std::vector<SystemInfoChange>& changes);
  virtual HResult copyPendingSystemInfo(const SystemInfo& source);
  virtual HResult raiseSystemInfoFlag();
  // 0x80000002 for a status above 7; 0 (nothing) for the current status.
  virtual HResult changeStatus(std::int32_t status, const MessageParameterMap& parameters);
  // 0 once the status is reached; 0x80000003 after the wait limit, or at
  // once when the thread is ending and the status can no longer come. The
  // caller sleeps until the status changes (or the thread is released):
  // it returns as soon as the thread has taken the status.
  virtual HResult waitStatus(std::int32_t status);
  // A line into the thread's log ring (printed as well).
  virtual HResult log(const char* format, ...);
  virtual HResult notifyChildStatus(bool self);
  virtual HResult onReceiveSystemMessage(const AbstractMessage& message);
  virtual HResult onSystemInfoFlag();
  virtual HResult removeChildThread(AbstractThread* child);

  static const char* getStatusName(std::int32_t status);
  static HResult sleep(std::uint32_t ms);
  static std::uint32_t taskEntry(void* thread);

  // A time (ms of the OS tick) at which the loop wakes by itself, with no
  // other thread to wake it: its wait for events ends then and
  // onWaitDeadline runs, once, at the end of that pass. For a wake-up due at
  // a time that moves with every pass (a link's rest tick, planned anew
  // after each send): an object timer moved that often would make the
  // repository's timer thread wake for every move. Only the thread's own
  // task sets and clears it; a later call replaces the time. It does not
  // fire while the thread is stopped or paused (once it runs again it
  // does).
  void setWaitDeadline(std::uint32_t dueMs);
  void clearWaitDeadline() { m_HasWaitDeadline = false; }
  bool hasWaitDeadline() const { return m_HasWaitDeadline; }

  // System information of this thread (only the owning thread sets and
  // commits; any thread may read).
  HResult setSystemInfo(const char* name, std::uint32_t index, const HVariant& value);
  HResult commitSystemInfo();
  HResult getSystemInfo(HVariant* value, const char* name, std::uint32_t index) const;
  bool isSystemInfoChanged(const char* name, std::uint32_t index, bool clear);

  const char* getName() const { return m_Name.load(); }
  std::int32_t getStatus() const { return m_Status.load(); }
  std::int16_t getTaskId() const { return m_TaskId.load(); }
  std::int16_t getPriority() const { return m_Priority; }
  std::uint8_t getStartStage() const { return m_StartStage; }
  std::uint32_t getTickPeriod() const { return m_TickPeriod.load(); }
  AbstractThread* getParent() const { return m_Parent.load(); }
  std::uint32_t getQueueCapacity() const { return m_QueueCapacity; }
  std::uint32_t getLoopCounter() const { return m_LoopCounter.load(); }
  std::uint32_t getListedLoopCounter() const { return m_ListedLoopCounter.load(); }
  void setListedLoopCounter(std::uint32_t value) { m_ListedLoopCounter.store(value); }

  ThreadLogger& getLogger() { return m_ThreadLogger; }
  ObjectTimerList& getTimers() { return m_ObjectTimers; }
  ThreadHeapManager& getHeapManager() { return m_ThreadHeapManager; }
  const SystemInfo& getCurrentSystemInfo() const { return m_CurrentSystemInfo; }
  const SystemInfo& getPendingSystemInfo() const { return m_PendingSystemInfo; }

  void setStatusWaitLimit(std::uint32_t ms) { m_StatusWaitLimitMs.store(ms); }
  std::uint32_t getStatusWaitLimit() const { return m_StatusWaitLimitMs.load(); }

protected:
  virtual HResult onInitialize(const MessageParameterMap& parameters);
  virtual HResult onChangeStatus(std::int32_t status, const MessageParameterMap& parameters);
  virtual HResult onChangeChildStatus();
  virtual HResult onChangeSystemInfo();
  virtual HResult onUserEvent(std::uint32_t bit);
  virtual HResult onReceiveMessage(const AbstractMessage& message);
  virtual HResult onEventsDone();
  // The wait deadline has passed (setWaitDeadline); it is cleared before
  // the call. onEventsDone follows in the same pass.
  virtual HResult onWaitDeadline();
  virtual HResult onFinalize();

  // True when the caller runs on this thread's own task.
  bool isCallerOwnTask() const;
  // Sends a life-cycle request and waits for the status it leads to.
  HResult requestStatus(std::int32_t command, std::int32_t status, const MessageParameterMap& parameters,
                        const char* what);
  // Used by derived classes that must reach the null thread's name directly.
  void setNameDirect(const char* name) { m_Name.store(name); }
  MessageParameterMap& parameters() { return m_Parameters; }
  SystemInfo& currentSystemInfo() { return m_CurrentSystemInfo; }
  SystemInfo& pendingSystemInfo() { return m_PendingSystemInfo; }

  // Declared first so that they outlive every member that points at them.
  TMSMutex m_MessageMutex{"TMSThreadMsg"};
  TMSMutex m_ThreadMutex{"TMSThread"};

private:
  HResult cleanUpAfterLoop();
  // Sets the status and wakes the threads in waitStatus.
  void setStatusDirect(std::int32_t status);
  // Wakes the threads in waitStatus to look again (the task id is gone).
  void wakeStatusWaiters();
  // The loop's pass over the object timers for a raised timer bit.
  void serveTimerBit();

  std::atomic<const char*> m_Name{nullptr};
  std::atomic<std::uint32_t> m_TickPeriod{0};
  MessageParameterMap m_Parameters;
  std::atomic<std::uint32_t> m_LastTimerTime{0};  // the tick period's gate (also set at RUN)
  // The last tick that raised the timer bit (bit 32 set), 0 for none or once
  // the loop has served it: its timers due by then fire when the loop takes
  // the bit, so they are not ticked for again meanwhile.
  std::atomic<std::uint64_t> m_LastTimerBit{0};
  std::atomic<std::int32_t> m_Status{STATUS_UNINITIALIZED};
  // Held while the status or the task id changes and while a waiter checks
  // them before it sleeps on m_StatusChanged (waitStatus), so that no change
  // falls between its check and its sleep. Nothing else is done under it.
  std::mutex m_StatusLock;
  std::condition_variable m_StatusChanged;
  bool m_Polling = false;
  std::atomic<AbstractThread*> m_Parent{nullptr};
  std::uint32_t m_QueueCapacity;
  ThreadMessageStream m_MessageQueue;

protected:
  ThreadHeapManager m_ThreadHeapManager;
  ThreadLogger m_ThreadLogger;

private:
  ObjectTimerList m_ObjectTimers;
  SystemInfo m_CurrentSystemInfo;
  SystemInfo m_PendingSystemInfo;
  SystemInfoLocalData m_LocalSystemInfo;
  std::atomic<std::int16_t> m_UserEventFlagId{-1};
  std::atomic<std::int16_t> m_TaskId{-1};
  std::int16_t m_Priority = 0;
  std::uint8_t m_StartStage = 0;
  std::atomic<bool> m_TaskStarted{false};
  std::atomic<std::uint32_t> m_LoopCounter{0};
  std::atomic<std::uint32_t> m_ListedLoopCounter{0};
  std::atomic<std::uint32_t> m_StatusWaitLimitMs{DEFAULT_STATUS_WAIT_LIMIT_MS};
  std::uint32_t m_HeldBits = 0;  // loop only: bits held back while STOP or PAUSE
  // Own task only (setWaitDeadline).
  bool m_HasWaitDeadline = false;
  std::uint32_t m_WaitDeadline = 0;
};

// Stands for the absence of a thread: lookups return it instead of null and
// every operation on it does nothing and answers 0. It is never initialised.
class NullThread : public AbstractThread {
public:
  NullThread();
  ~NullThread() override = default;

  HResult initialize(const char* name, std::int16_t priority, std::uint8_t startStage, std::uint32_t stackSize,
                     std::uint32_t heapSize, std::uint32_t logSize, std::uint32_t tickPeriodMs,
                     const MessageParameterMap& parameters) override;
  HResult release() override { return 0; }
  bool isNull() const override { return true; }
  HResult start(const MessageParameterMap&) override { return 0; }
  HResult stop(const MessageParameterMap&) override { return 0; }
  HResult pause(const MessageParameterMap&) override { return 0; }
  HResult setUserEvent(std::uint32_t) override { return 0; }
  HResult sendMessage(const AbstractMessage&) override { return 0; }
  HResult sendMessageWithWaiting(const AbstractMessage&) override { return 0; }
  HResult setParent(AbstractThread*) override { return 0; }
  HResult clearParent() override { return 0; }
  HResult changeStatus(std::int32_t, const MessageParameterMap&) override { return 0; }
  HResult waitStatus(std::int32_t) override { return 0; }
  HResult onReceiveSystemMessage(const AbstractMessage&) override { return 0; }
  HResult onSystemInfoFlag() override { return 0; }
  HResult removeChildThread(AbstractThread*) override { return 0; }

protected:
  HResult onInitialize(const MessageParameterMap&) override { return 0; }
  HResult onChangeStatus(std::int32_t, const MessageParameterMap&) override { return 0; }
  HResult onChangeSystemInfo() override { return 0; }
  HResult onUserEvent(std::uint32_t) override { return 0; }
  HResult onReceiveMessage(const AbstractMessage&) override { return 0; }
  HResult onFinalize() override { return 0; }
};

} // namespace TMS
