#pragma once

// A thread that drives one unit the way the "Sync" thread does: it waits for
// the socket's wake-up, lets the unit dispatch its socket events, and calls
// the unit's periodic tick every 50 ms. Work for the unit from other threads
// goes through invoke, which runs it on the runner's thread.
//
// Threads: wakeup may be called from any thread (it only signals);
// everything the client does runs on the runner's thread.

#include "vcom_Interfaces.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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

  void start(IUnitRunnerClient* client);
  // Ends the thread (bounded by the work in flight). Safe to call twice.
  void stop();
  void wakeup(int ownerTaskId, VCOM::IVCom* socket) override;
  // Runs task on the runner's thread and waits at most timeoutMs for it; true
  // when it ran. From the runner's own thread the task runs at once.
  bool invoke(const std::function<void()>& task, std::uint32_t timeoutMs = 5000);

private:
  void run();

  IUnitRunnerClient* m_pClient = nullptr;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::function<void()>> m_Tasks;
  bool m_Woken = false;
  bool m_Stop = false;
};

}  // namespace ComControl
