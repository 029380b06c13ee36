#include "comctrl_UnitRunner.h"

#include <chrono>
#include <future>
#include <memory>

namespace ComControl {

UnitRunner::~UnitRunner() { stop(); }

void UnitRunner::start(IUnitRunnerClient* client)
{
  if (m_Thread.joinable()) return;
  m_pClient = client;
  m_Stop = false;
  m_Thread = std::thread([this] { run(); });
}

void UnitRunner::stop()
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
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
  if (std::this_thread::get_id() == m_Thread.get_id()) {
    task();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Stop || !m_Thread.joinable()) return false;
    m_Tasks.push_back([task, done] {
      task();
      done->set_value();
    });
  }
  m_Wake.notify_all();
  return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void UnitRunner::run()
{
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastTick = Clock::now();
  for (;;) {
    std::deque<std::function<void()>> tasks;
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Woken || !m_Tasks.empty() || m_Stop; });
      if (m_Stop) break;
      tasks.swap(m_Tasks);
      m_Woken = false;
    }
    for (auto& t : tasks) t();
    if (m_pClient != nullptr) m_pClient->onSocketEvents();
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count();
    if (elapsed >= static_cast<long long>(kTickMs)) {
      lastTick = now;
      if (m_pClient != nullptr) m_pClient->onTick(static_cast<std::uint32_t>(elapsed));
    }
  }
  // Tasks left behind are dropped; their callers' waits are bounded.
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Tasks.clear();
}

}  // namespace ComControl
