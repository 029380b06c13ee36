#pragma once

#include "dbgc_DebugConsoleThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dbgctest {

// A debug-console thread for the tests that start and stop its TCP console
// while the thread runs. The product starts and stops it in the console's
// own thread (on a change of the system information "DebugState"); called
// from the test's thread instead, startEtherConsole and stopEtherConsole
// would race with the thread's own use of the console. Here they run in the
// console's thread on user events of their own.
class ConsoleThreadWithTcpEvents : public DBGC::DebugConsoleThread {
 public:
  static constexpr std::uint32_t kStartEvent = 20;
  static constexpr std::uint32_t kStopEvent = 21;
  static constexpr int kAnswerWaitMs = 10000;
  using DBGC::DebugConsoleThread::DebugConsoleThread;
  // The loop and the TCP channel end before the members below go.
  ~ConsoleThreadWithTcpEvents() override { stopServing(); }
  ConsoleThreadWithTcpEvents(const ConsoleThreadWithTcpEvents&) = delete;
  ConsoleThreadWithTcpEvents& operator=(const ConsoleThreadWithTcpEvents&) = delete;

  // startEtherConsole (start) or stopEtherConsole, run in the console
  // thread (which must be running): its result, 0x80000003 when none came
  // in time.
  HResult runInThread(bool start) {
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_answered = false;
    }
    const HResult raised = setUserEvent(start ? kStartEvent : kStopEvent);
    if (raised != 0u) {
      return raised;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_done.wait_for(lock, std::chrono::milliseconds(kAnswerWaitMs), [&] { return m_answered; })) {
      return 0x80000003u;
    }
    return m_result;
  }

 protected:
  HResult onUserEvent(std::uint32_t bit) override {
    if (bit != kStartEvent && bit != kStopEvent) {
      return DBGC::DebugConsoleThread::onUserEvent(bit);
    }
    const HResult result = bit == kStartEvent ? startEtherConsole() : stopEtherConsole();
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_result = result;
      m_answered = true;
    }
    m_done.notify_all();
    return 0;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_answered = false;
  HResult m_result = 0;
};

}  // namespace dbgctest
