#include "ThreadRepository.h"

#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using tmstest::Recorder;
using tmstest::RecordingThread;
using tmstest::waitUntil;

namespace {

class ThreadRepositoryTest : public tmstest::TmsFixture {};

// Records every tick it is given while recording is on.
class TickThread : public RecordingThread {
public:
  TickThread(std::vector<std::string>* ticks, std::mutex* lock, const std::atomic<bool>* recording, Recorder* rec)
      : RecordingThread(1, rec), m_Ticks(ticks), m_Lock(lock), m_Recording(recording) {}
  HResult tick(std::uint32_t nowMs) override {
    if (m_Recording->load()) {
      std::lock_guard<std::mutex> lock(*m_Lock);
      m_Ticks->push_back(getName());
    }
    return RecordingThread::tick(nowMs);
  }

private:
  std::vector<std::string>* m_Ticks;
  std::mutex* m_Lock;
  const std::atomic<bool>* m_Recording;
};

TEST(ThreadRepositoryNoInit, LookupsWithoutRepositoryGiveTheNullThread) {
  TMS::AbstractThread* a = TMS::findThread("Anything");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isNull());
  EXPECT_STREQ(a->getName(), "NullThread");
  EXPECT_EQ(TMS::findThreadByTaskId(10), a);
  EXPECT_EQ(TMS::getCurrentThread(), a);
  EXPECT_EQ(TMS::getThreadListBegin(), TMS::getThreadListEnd());
  EXPECT_EQ(TMS::registerThread(a), 0x80000000u);
  (void)TMS::destroyThreadRepository();
}

TEST_F(ThreadRepositoryTest, NullThreadIsTheSameObjectAndDoesNothing) {
  TMS::AbstractThread* a = TMS::findThread("Unregistered");
  EXPECT_EQ(a, TMS::findThread("Other"));
  EXPECT_EQ(a, TMS::getNullThread());
  EXPECT_EQ(TMS::getCurrentThread(), a);  // the test's main thread is not a task
  EXPECT_EQ(a->start(tmstest::noParameters()), 0u);
  EXPECT_EQ(a->release(), 0u);
  EXPECT_EQ(a->tick(100), 0x80000000u);
  EXPECT_EQ(TMS::registerThread(a), 0x80000003u);
  EXPECT_EQ(TMS::unregisterThread(a), 0x80000003u);
}

TEST_F(ThreadRepositoryTest, SecondThreadOfTheSameNameReplacesTheFirst) {
  Recorder rec;
  RecordingThread first(1, &rec);
  RecordingThread second(1, &rec);
  ASSERT_EQ(first.init("Twin"), 0u);
  ASSERT_EQ(second.init("Twin"), 0u);
  EXPECT_EQ(TMS::findThread("Twin"), &second);
  EXPECT_EQ(TMS::findThreadByTaskId(static_cast<std::uint16_t>(first.getTaskId())), &first);
  ASSERT_EQ(first.release(), 0u);
  EXPECT_EQ(TMS::findThread("Twin"), &second);  // releasing the first leaves the second's entry
  const std::int16_t oldTask = second.getTaskId();
  ASSERT_EQ(second.release(), 0u);
  EXPECT_TRUE(TMS::findThread("Twin")->isNull());
  EXPECT_TRUE(TMS::findThreadByTaskId(static_cast<std::uint16_t>(oldTask))->isNull());
}

TEST_F(ThreadRepositoryTest, CurrentThreadOnATaskIsThatThread) {
  Recorder rec;
  RecordingThread t(1, &rec);
  std::atomic<TMS::AbstractThread*> seen{nullptr};
  t.onMessage = [&](const TMS::AbstractMessage&) { seen = TMS::getCurrentThread(); };
  ASSERT_EQ(t.init("Current"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  TMS::AbstractMessage m;
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1), 0u);
  ASSERT_EQ(m.send("Current"), 0u);
  ASSERT_TRUE(waitUntil([&] { return seen.load() != nullptr; }));
  EXPECT_EQ(seen.load(), &t);
}

TEST_F(ThreadRepositoryTest, TickReachesThreadsInNameOrder) {
  Recorder rec;
  std::vector<std::string> ticks;
  std::mutex lock;
  std::atomic<bool> recording{false};
  TickThread sync(&ticks, &lock, &recording, &rec);
  TickThread device(&ticks, &lock, &recording, &rec);
  TickThread gui(&ticks, &lock, &recording, &rec);
  ASSERT_EQ(sync.init("Sync"), 0u);
  ASSERT_EQ(device.init("DeviceControl"), 0u);
  ASSERT_EQ(gui.init("GUIBridge"), 0u);

  TMS::ThreadRepository* repository = TMS::getThreadRepository();
  ASSERT_NE(repository, nullptr);
  {
    // Switch recording on between two sweeps of the timer.
    TMS::TMSMutexLocker hold(&repository->mutex());
    recording = true;
  }
  ASSERT_EQ(repository->tickAll(1000), 0u);
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard<std::mutex> g(lock);
    return ticks.size() >= 3;
  }));
  {
    TMS::TMSMutexLocker hold(&repository->mutex());
    recording = false;
  }
  // Released here, while their tick override is still in place.
  EXPECT_EQ(sync.release(), 0u);
  EXPECT_EQ(device.release(), 0u);
  EXPECT_EQ(gui.release(), 0u);
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(ticks.size() % 3, 0u);
  for (std::size_t i = 0; i < ticks.size(); i += 3) {
    EXPECT_EQ(ticks[i], "DeviceControl");
    EXPECT_EQ(ticks[i + 1], "GUIBridge");
    EXPECT_EQ(ticks[i + 2], "Sync");
  }
}

TEST_F(ThreadRepositoryTest, OSTimerRefusesASecondStart) {
  struct Cb : TMS::IOSTimerCallback {
    HResult onOSTimer() override { return 0; }
  } cb;
  TMS::OSTimer& timer = TMS::OSTimer::getInstance();
  EXPECT_TRUE(timer.isRunning());  // the repository's timer
  EXPECT_EQ(timer.start(10, &cb), 0x80000000u);
}

// The timer's thread lives from start to stop: once the repository is gone
// no thread of the timer is left (a program's thread system leaves nothing
// running behind it), and the next repository's timer ticks again.
TEST_F(ThreadRepositoryTest, TheTimersThreadEndsWithTheRepository) {
  struct Cb : TMS::IOSTimerCallback {
    HResult onOSTimer() override {
      tid.store(static_cast<long>(::syscall(SYS_gettid)));
      return 0;
    }
    std::atomic<long> tid{0};
  } cb;
  (void)TMS::destroyThreadRepository();
  TMS::OSTimer& timer = TMS::OSTimer::getInstance();
  EXPECT_FALSE(timer.isRunning());
  ASSERT_EQ(timer.start(10, &cb), 0u);
  ASSERT_TRUE(waitUntil([&] { return cb.tid.load() != 0; }));
  const std::string task = "/proc/self/task/" + std::to_string(cb.tid.load());
  EXPECT_EQ(::access(task.c_str(), F_OK), 0);
  ASSERT_EQ(timer.stop(), 0u);
  // Joined; the kernel drops the task's entry a moment after the join.
  EXPECT_TRUE(waitUntil([&] { return ::access(task.c_str(), F_OK) != 0; })) << "the timer's thread outlives its stop";
  EXPECT_EQ(timer.stop(), 0x80000000u);
  // Started again: a thread of its own ticks.
  cb.tid.store(0);
  ASSERT_EQ(timer.start(10, &cb), 0u);
  ASSERT_TRUE(waitUntil([&] { return cb.tid.load() != 0; }));
  ASSERT_EQ(timer.stop(), 0u);
  ASSERT_EQ(TMS::createThreadRepository(), 0u);
}

// The thread system's timer sleeps while no timer runs: it has no deadline
// then. A timer started from another thread meanwhile is still served, period
// after period, and once it stops the timer has no deadline again.
TEST_F(ThreadRepositoryTest, TimerSleepsUntilAThreadsTimerIsDue) {
  Recorder rec;
  RecordingThread t(1, &rec);
  ASSERT_EQ(t.init("Sleeper", 0, 10), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  ASSERT_EQ(t.start(tmstest::noParameters()), 0u);
  TMS::ThreadRepository* repository = TMS::getThreadRepository();
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(repository->nextDelayMs(10), TMS::IOSTimerCallback::kNoDeadline);

  struct Observer : TMS::IObjectTimerObserver {
    Recorder* rec;
    std::atomic<int> calls{0};
    HResult onTimer(std::int32_t id, std::uint32_t count) override {
      rec->add("timer:" + std::to_string(id) + ":" + std::to_string(count));
      calls.fetch_add(1);
      return 0;
    }
  } observer;
  observer.rec = &rec;
  ASSERT_EQ(t.getTimers().createTimer(7, 20, TMS::ObjectTimer::MODE_PERIODIC, &observer), 0u);
  EXPECT_EQ(repository->nextDelayMs(10), TMS::IOSTimerCallback::kNoDeadline) << "a timer set up but not started";
  ASSERT_EQ(t.getTimers().getTimer(7).start(), 0u);
  EXPECT_LE(repository->nextDelayMs(10), 20u);
  // Served again and again (a pass held up by a loaded machine serves the
  // periods it missed at once, so a count may be passed over).
  ASSERT_TRUE(waitUntil([&] { return observer.calls.load() >= 3; })) << "delay " << repository->nextDelayMs(10) << ", count "
                                        << t.getTimers().getTimer(7).getCount() << ", running "
                                        << t.getTimers().getTimer(7).isRunning() << ", timer calls "
                                        << TMS::OSTimer::getInstance().callCount();

  // Stopped on its own thread (the only place a handler runs): no deadline.
  std::atomic<bool> stopped{false};
  t.onMessage = [&](const TMS::AbstractMessage&) {
    (void)t.getTimers().getTimer(7).stop();
    stopped = true;
  };
  TMS::AbstractMessage stop;
  ASSERT_EQ(stop.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1), 0u);
  ASSERT_EQ(t.sendMessage(stop), 0u);
  ASSERT_TRUE(waitUntil([&] { return stopped.load(); }));
  EXPECT_EQ(repository->nextDelayMs(10), TMS::IOSTimerCallback::kNoDeadline);
  ASSERT_EQ(t.release(), 0u);
}

// A one-shot timer set up while the thread is still opening is served once
// the thread runs, though the system's timer planned without it.
TEST_F(ThreadRepositoryTest, TimerOfAnOpeningThreadFiresOnceItRuns) {
  Recorder rec;
  struct Early : RecordingThread {
    using RecordingThread::RecordingThread;
    HResult onTimer(std::int32_t id, std::uint32_t count) override {
      if (id == 3) record("early:" + std::to_string(count));
      return 0;
    }

  protected:
    HResult onInitialize(const TMS::MessageParameterMap& p) override {
      (void)getTimers().createTimer(3, 5, TMS::ObjectTimer::MODE_ONE_SHOT, this);
      (void)getTimers().getTimer(3).start();
      return RecordingThread::onInitialize(p);
    }
  } t(1, &rec);
  ASSERT_EQ(t.init("Early", 0, 10), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  ASSERT_EQ(t.start(tmstest::noParameters()), 0u);
  ASSERT_TRUE(rec.waitFor("Early:early:1"));
  ASSERT_EQ(t.release(), 0u);
}

// A timer started by another thread with a clock reading from before the
// thread's last timer pass is due at a time the thread was already ticked for
// and has served: it still gets a tick of its own and fires (a timer taken
// for ticked until the next raise would wait for ever on a thread with no
// other timer running).
TEST_F(ThreadRepositoryTest, TimerStartedElsewhereWithAnEarlierClockReadingStillFires) {
  Recorder rec;
  RecordingThread t(1, &rec);
  ASSERT_EQ(t.init("Late", 0, 1), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  ASSERT_EQ(t.start(tmstest::noParameters()), 0u);
  struct Observer : TMS::IObjectTimerObserver {
    std::atomic<int> calls[2] = {};
    HResult onTimer(std::int32_t id, std::uint32_t) override {
      calls[id].fetch_add(1);
      return 0;
    }
  } observer;
  // Before anything ran: the reading the late start uses.
  const std::uint32_t early = TMS::tmsTickCount();
  ASSERT_EQ(t.getTimers().createTimer(0, 5, TMS::ObjectTimer::MODE_ONE_SHOT, &observer), 0u);
  ASSERT_EQ(t.getTimers().getTimer(0).start(), 0u);
  ASSERT_TRUE(waitUntil([&] { return observer.calls[0].load() == 1; }));
  // Served: no timer of the thread runs. The late start's due time lies
  // before the tick that served the first timer.
  ASSERT_EQ(t.getTimers().createTimer(1, 1, TMS::ObjectTimer::MODE_ONE_SHOT, &observer), 0u);
  auto* late = dynamic_cast<TMS::ObjectTimer*>(&t.getTimers().getTimer(1));
  ASSERT_NE(late, nullptr);
  ASSERT_EQ(late->startAt(early), 0u);
  EXPECT_TRUE(waitUntil([&] { return observer.calls[1].load() == 1; }))
      << "delay " << TMS::getThreadRepository()->nextDelayMs(10);
  ASSERT_EQ(t.release(), 0u);
}

TEST_F(ThreadRepositoryTest, ThreadListIsInNameOrder) {
  Recorder rec;
  RecordingThread b(1, &rec);
  RecordingThread a(1, &rec);
  ASSERT_EQ(b.init("Beta"), 0u);
  ASSERT_EQ(a.init("Alpha"), 0u);
  TMS::TMSMutexLocker hold(&TMS::getThreadRepository()->mutex());
  std::vector<std::string> names;
  for (auto it = TMS::getThreadListBegin(); it != TMS::getThreadListEnd(); ++it) names.emplace_back(it->first);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
}

} // namespace
