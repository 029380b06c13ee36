#pragma once

// A thread that drives one unit the way the "Sync" thread does: it waits for
// the socket's wake-up, lets the unit dispatch its socket events, and calls
// the unit's periodic tick every 50 ms. Work for the unit from other threads
// goes through invoke, which runs it on the runner's thread.
//
// Threads: wakeup may be called from any thread (it only signals);
// everything the client does runs on the runner's thread.

#include "vcom_Interfaces.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ComControl {

class IUnitRunnerClient {
public:
  virtual ~IUnitRunnerClient() = default;
  virtual void onSocketEvents() = 0;
  virtual void onTick(std::uint32_t elapsedMs) = 0;
};

class UnitRunner : public VCOM::IVComWakeupFunction {
public:
  static constexpr std::uint32_t kTickMs = 50;

  UnitRunner() = default;
  ~UnitRunner() override;
  UnitRunner(const UnitRunner&) = delete;
  UnitRunner& operator=(const UnitRunner&) = delete;

  // Starts the thread (once; a second start while it runs does nothing).
  // start and stop are called by the runner's owner, never at once.
  void start(IUnitRunnerClient* client);
  // Ends the thread (bounded by the work in flight); calls not yet begun are
  // taken back. Safe to call twice.
  void stop();
  void wakeup(int ownerTaskId, VCOM::IVCom* socket) override;
  // Runs task on the runner's thread; true when it ran. A task that has not
  // begun within timeoutMs is taken back (false: it never runs); one that
  // has begun is waited for to its end (true), so a task never runs after
  // invoke returned and may use the caller's locals. false as well when the
  // runner stops before the task begins. From the runner's own thread the
  // task runs at once.
  bool invoke(const std::function<void()>& task, std::uint32_t timeoutMs = 60000);

private:
  // One invoke's task and where it stands; guarded by m_Mutex.
  struct Call {
    enum State { kQueued, kRunning, kDone, kTakenBack };
    const std::function<void()>* task = nullptr;  // the caller's, valid while it waits
    State state = kQueued;
  };

  void run();
  // Runs the calls taken from the queue, each unless taken back meanwhile.
  void runCalls(std::deque<std::shared_ptr<Call>>& calls);

  IUnitRunnerClient* m_pClient = nullptr;
  std::thread m_Thread;
  std::atomic<std::thread::id> m_RunnerId{};  // the runner thread's, read by invoke
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::condition_variable m_CallEnded;
  std::deque<std::shared_ptr<Call>> m_Calls;
  bool m_Woken = false;
  bool m_Stop = false;
  bool m_Running = false;  // between start and stop
};

}  // namespace ComControl
