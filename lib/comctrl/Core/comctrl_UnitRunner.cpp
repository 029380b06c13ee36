#include "comctrl_UnitRunner.h"

#include <chrono>
#include <memory>

namespace ComControl {

UnitRunner::~UnitRunner() { stop(); }

void UnitRunner::start(IUnitRunnerClient* client)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Thread.joinable()) return;
  m_pClient = client;
  m_Stop = false;
  m_Running = true;
  m_Thread = std::thread([this] { run(); });
  m_RunnerId.store(m_Thread.get_id());
}

void UnitRunner::stop()
{
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
    m_Running = false;
    ending = std::move(m_Thread);
  }
  m_Wake.notify_all();
  if (ending.joinable()) ending.join();
  m_RunnerId.store(std::thread::id());
}

void UnitRunner::wakeup(int, VCOM::IVCom*)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Woken) return;  // a wake-up not yet taken covers this one
    m_Woken = true;
  }
  m_Wake.notify_all();
}

bool UnitRunner::invoke(const std::function<void()>& task, std::uint32_t timeoutMs)
{
  if (std::this_thread::get_id() == m_RunnerId.load()) {
    task();
    return true;
  }
  auto call = std::make_shared<Call>();
  call->task = &task;
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!m_Running) return false;
  m_Calls.push_back(call);
  m_Wake.notify_all();
  const auto ended = [&call] { return call->state == Call::kDone || call->state == Call::kTakenBack; };
  if (!m_CallEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
    if (call->state == Call::kQueued) {
      // Not begun: taken back, never to run.
      call->state = Call::kTakenBack;
      return false;
    }
    // Under way: it may write into the caller's frame, so it is waited for.
    m_CallEnded.wait(lock, ended);
  }
  return call->state == Call::kDone;
}

void UnitRunner::runCalls(std::deque<std::shared_ptr<Call>>& calls)
{
  for (const std::shared_ptr<Call>& call : calls) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (call->state != Call::kQueued) continue;  // taken back by its caller
      call->state = Call::kRunning;
    }
    (*call->task)();
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      call->state = Call::kDone;
    }
    m_CallEnded.notify_all();
  }
  calls.clear();
}

void UnitRunner::run()
{
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastTick = Clock::now();
  // The calls taken from the queue: swapped with it, so that the two keep
  // their blocks and a wake-up allocates nothing.
  std::deque<std::shared_ptr<Call>> calls;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Woken || !m_Calls.empty() || m_Stop; });
      if (m_Stop) break;
      calls.swap(m_Calls);
      m_Woken = false;
    }
    runCalls(calls);
    if (m_pClient != nullptr) m_pClient->onSocketEvents();
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count();
    if (elapsed >= static_cast<long long>(kTickMs)) {
      lastTick = now;
      if (m_pClient != nullptr) m_pClient->onTick(static_cast<std::uint32_t>(elapsed));
    }
  }
  // Calls left behind never run: their callers are told at once.
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::shared_ptr<Call>& call : m_Calls) {
      if (call->state == Call::kQueued) call->state = Call::kTakenBack;
    }
    m_Calls.clear();
  }
  m_CallEnded.notify_all();
}

}  // namespace ComControl
