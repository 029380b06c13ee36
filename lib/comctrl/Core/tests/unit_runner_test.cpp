// The unit runner's calls from other threads: a call that times out never
// runs after invoke returned (taken back before it began, or waited for once
// under way), so its task may write into the caller's locals.
#include "comctrl_UnitRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ComControl;

namespace {

constexpr std::uint32_t kLongWaitMs = 60000;

// A gate that a task on the runner waits at until the test opens it.
class UrGate {
public:
  void open()
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Open = true;
    }
    m_Changed.notify_all();
  }
  void pass()
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Reached = true;
    }
    m_Changed.notify_all();
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait_for(lock, std::chrono::milliseconds(kLongWaitMs), [this] { return m_Open; });
  }
  bool waitReached()
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(kLongWaitMs), [this] { return m_Reached; });
  }

private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_Open = false;
  bool m_Reached = false;
};

}  // namespace

// The runner is held up by a task at a gate: a call queued behind it times
// out and is taken back; it never runs, not even once the runner goes on.
TEST(UnitRunner, CallThatTimesOutBeforeItBeginsNeverRuns)
{
  UnitRunner runner;
  runner.start(nullptr);
  UrGate gate;
  std::thread holder([&] { EXPECT_TRUE(runner.invoke([&] { gate.pass(); }, kLongWaitMs)); });
  ASSERT_TRUE(gate.waitReached());
  int timedOutRuns = 0;
  {
    int written = 0;  // gone before the runner goes on
    EXPECT_FALSE(runner.invoke(
        [&] {
          written = 1;
          ++timedOutRuns;
        },
        0));
    EXPECT_EQ(written, 0);
  }
  gate.open();
  holder.join();
  // Every call queued before this one has had its turn.
  bool later = false;
  ASSERT_TRUE(runner.invoke([&later] { later = true; }, kLongWaitMs));
  EXPECT_TRUE(later);
  EXPECT_EQ(timedOutRuns, 0);
  runner.stop();
}

// A call under way when its time runs out is waited for: when invoke
// returns, the task has ended, whatever it answers.
TEST(UnitRunner, CallUnderWayAtItsTimeOutIsWaitedFor)
{
  UnitRunner runner;
  runner.start(nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    bool begun = false;
    bool ended = false;
    // The task outlasts the time-out by far (it begins at once on an idle
    // runner; should it begin late, it is taken back and never begins).
    const bool ran = runner.invoke(
        [&] {
          begun = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          ended = true;
        },
        5);
    EXPECT_EQ(ran, begun);
    EXPECT_EQ(ended, begun);
  }
  runner.stop();
}
