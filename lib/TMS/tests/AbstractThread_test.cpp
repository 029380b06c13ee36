#include "AbstractThread.h"

#include "os_support.h"
#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using tmstest::Gate;
using tmstest::Recorder;
using tmstest::RecordingThread;
using tmstest::noParameters;
using tmstest::waitUntil;

namespace {

class AbstractThreadTest : public tmstest::TmsFixture {};

TMS::AbstractMessage applicationMessage(std::int32_t command) {
  TMS::AbstractMessage m;
  EXPECT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, command), 0u);
  return m;
}

TEST_F(AbstractThreadTest, InitializePassesOpeningAndReachesStop) {
  Recorder rec;
  RecordingThread t(5, &rec);
  EXPECT_EQ(t.init(""), 0x80000002u);
  ASSERT_EQ(t.init("Life"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  const std::vector<std::string> expected = {"Life:status:OPENING", "Life:init", "Life:status:STOP"};
  EXPECT_EQ(rec.events(), expected);
  EXPECT_EQ(t.getHeapManager().getSegmentCount(), 1u);  // heap size 20000: one 64 KiB segment
  EXPECT_EQ(t.getHeapManager().getFootprint(), 0x10000u);
  EXPECT_STREQ(t.getHeapManager().getName(), "Life");

  // A second initialize of a running thread changes nothing.
  EXPECT_EQ(t.init("Other"), 1u);
  EXPECT_STREQ(t.getName(), "Life");
  EXPECT_EQ(TMS::findThread("Life"), &t);

  ASSERT_EQ(t.release(), 0u);
  EXPECT_EQ(t.getStatus(), TMS::STATUS_UNINITIALIZED);
  EXPECT_EQ(t.getTaskId(), -1);
  EXPECT_TRUE(TMS::findThread("Life")->isNull());
  EXPECT_TRUE(rec.has("Life:status:CLOSING"));
  EXPECT_TRUE(rec.has("Life:final"));
  EXPECT_TRUE(rec.has("Life:status:CLOSED"));
}

TEST_F(AbstractThreadTest, ApplicationMessageInStopIsDeliveredAndInPauseDropped) {
  Recorder rec;
  RecordingThread t(5, &rec);
  ASSERT_EQ(t.init("Msg"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));

  EXPECT_EQ(t.sendMessage(applicationMessage(5)), 0u);
  ASSERT_TRUE(rec.waitFor("Msg:msg:5"));

  ASSERT_EQ(t.start(noParameters()), 0u);
  ASSERT_EQ(t.pause(noParameters()), 0u);
  EXPECT_EQ(t.getStatus(), TMS::STATUS_PAUSE);
  EXPECT_EQ(t.sendMessage(applicationMessage(6)), 0u);  // accepted, then dropped by the loop
  ASSERT_EQ(t.start(noParameters()), 0u);               // a start message in PAUSE is served
  EXPECT_EQ(t.sendMessage(applicationMessage(7)), 0u);
  ASSERT_TRUE(rec.waitFor("Msg:msg:7"));
  EXPECT_FALSE(rec.has("Msg:msg:6"));
}

TEST_F(AbstractThreadTest, UserEventsSetWhileStoppedAreServedAfterRunInBitOrder) {
  Recorder rec;
  RecordingThread t(5, &rec);
  ASSERT_EQ(t.init("Events"), 0u);  // tick period 0: nothing but the start wakes the held bits
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));

  EXPECT_EQ(t.setUserEvent(32), 0x80000002u);
  ASSERT_EQ(t.setUserEvent(3), 0u);
  ASSERT_EQ(t.setUserEvent(0), 0u);
  // A message sent after the events is served in STOP; the events are not.
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(rec.waitFor("Events:msg:1"));
  EXPECT_FALSE(rec.has("Events:user:0"));
  EXPECT_FALSE(rec.has("Events:user:3"));

  ASSERT_EQ(t.start(noParameters()), 0u);
  ASSERT_TRUE(rec.waitFor("Events:user:3"));
  const int run = rec.indexOf("Events:status:RUN");
  const int u0 = rec.indexOf("Events:user:0");
  const int u3 = rec.indexOf("Events:user:3");
  EXPECT_LT(run, u0);
  EXPECT_LT(u0, u3);
}

TEST_F(AbstractThreadTest, SetUserEventOnUninitialisedThreadIsRefused) {
  Recorder rec;
  RecordingThread t(1, &rec);
  EXPECT_EQ(t.setUserEvent(0), 0x80000000u);
  EXPECT_EQ(t.tick(1000), 0x80000000u);
  EXPECT_EQ(t.sendMessage(applicationMessage(1)), 0x80000000u);
  EXPECT_EQ(t.changeStatus(8, noParameters()), 0x80000002u);
  EXPECT_STREQ(TMS::AbstractThread::getStatusName(8), "??");
  EXPECT_STREQ(TMS::AbstractThread::getStatusName(TMS::STATUS_PAUSE), "PAUSE");
}

TEST_F(AbstractThreadTest, FullQueueAnswersBusyAndWaitingSendDeliversLater) {
  Recorder rec;
  Gate gate;
  RecordingThread t(1, &rec);
  t.onMessage = [&](const TMS::AbstractMessage& m) {
    if (m.getCommandId() == 1) gate.pass();
  };
  ASSERT_EQ(t.init("Busy"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));

  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(rec.waitFor("Busy:msg:1"));               // the loop is held inside the handler
  EXPECT_EQ(t.sendMessage(applicationMessage(2)), 0u);  // fills the one slot
  EXPECT_EQ(t.sendMessage(applicationMessage(3)), 0x80000008u);
  EXPECT_EQ(tmstest::countLogLines(t, "[i] AbstractThread[Busy]::sendMessage (call from [NullThread]) - Busy!\n"),
            1u);

  std::atomic<HResult> waited{0xFFFFFFFFu};
  std::thread sender([&] { waited = t.sendMessageWithWaiting(applicationMessage(3)); });
  gate.open();
  sender.join();
  EXPECT_EQ(waited.load(), 0u);
  ASSERT_TRUE(rec.waitFor("Busy:msg:3"));
  EXPECT_LT(rec.indexOf("Busy:msg:2"), rec.indexOf("Busy:msg:3"));
}

TEST_F(AbstractThreadTest, SendToOwnThreadRunsHandlerBeforeReturning) {
  Recorder rec;
  RecordingThread t(1, &rec);
  t.onMessage = [&](const TMS::AbstractMessage& m) {
    if (m.getCommandId() == 1) {
      TMS::AbstractMessage inner;
      (void)inner.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 2);
      EXPECT_STREQ(inner.getSenderName(), "Self");
      const HResult r = t.sendMessage(inner);
      rec.add("sent:" + std::to_string(r));
    }
  };
  ASSERT_EQ(t.init("Self"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(rec.waitFor("sent:0"));
  EXPECT_LT(rec.indexOf("Self:msg:2"), rec.indexOf("sent:0"));
}

TEST_F(AbstractThreadTest, MessageToUnknownNameReachesNullThread) {
  TMS::AbstractMessage m = applicationMessage(1);
  EXPECT_EQ(m.send("NoSuchThread"), 0u);
  EXPECT_EQ(m.sendWithWaiting("NoSuchThread"), 0u);
  EXPECT_EQ(m.sendWithWaitingTo(TMS::getNullThread()), 0u);
  EXPECT_TRUE(TMS::findThread("NoSuchThread")->isNull());
}

TEST_F(AbstractThreadTest, WaitForAStatusThatNeverComesGivesUpAndIsLogged) {
  Recorder rec;
  RecordingThread t(5, &rec);
  ASSERT_EQ(t.init("Stuck"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  t.setStatusWaitLimit(200);
  // A pause in STOP is ignored: the status PAUSE never comes.
  EXPECT_EQ(t.pause(noParameters()), 0x80000003u);
  EXPECT_EQ(t.getStatus(), TMS::STATUS_STOP);
  EXPECT_EQ(tmstest::countLogLines(t, "[E] AbstractThread[Stuck]::waitStatus(STOP->PAUSE) - gave up after"), 1u);
}

// A wait for a status of a thread that another thread releases meanwhile
// ends with the release instead of running to its limit (as a parent that
// starts a child being released waited, and its own release with it); so
// does a wait begun after the release.
TEST_F(AbstractThreadTest, WaitForAStatusEndsWhenTheThreadIsReleased) {
  Recorder rec;
  RecordingThread t(1, &rec);
  ASSERT_EQ(t.init("Leaving"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  t.setStatusWaitLimit(60000);  // far beyond the waits below
  std::future<HResult> during = std::async(std::launch::async, [&] { return t.waitStatus(TMS::STATUS_RUN); });
  ASSERT_EQ(t.release(), 0u);
  ASSERT_EQ(during.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(during.get(), 0x80000003u);
  std::future<HResult> after = std::async(std::launch::async, [&] { return t.waitStatus(TMS::STATUS_RUN); });
  ASSERT_EQ(after.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(after.get(), 0x80000003u);
  EXPECT_EQ(t.getStatus(), TMS::STATUS_UNINITIALIZED);
}

TEST_F(AbstractThreadTest, ThreadThatDoesNotStopIsReportedAndCanBeReleasedLater) {
  Recorder rec;
  Gate gate;
  RecordingThread t(1, &rec);
  t.onFinal = [&] { gate.pass(); };
  ASSERT_EQ(t.init("Slow"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  t.setStatusWaitLimit(200);

  EXPECT_EQ(t.release(), 0x80000003u);
  EXPECT_EQ(tmstest::countLogLines(t, "[E] AbstractThread[Slow]::release - thread does not stop, left running!"),
            1u);
  EXPECT_EQ(TMS::findThread("Slow"), &t);  // nothing was freed under the running loop
  EXPECT_EQ(t.getStatus(), TMS::STATUS_CLOSING);

  // Its loop is over: a sender does not retry against the queue for 10 s.
  TMS::SystemMessage ping(TMS::SYSTEM_COMMAND_START, noParameters());
  EXPECT_EQ(t.sendMessage(ping), 0u);  // takes the one slot; never served
  EXPECT_EQ(t.sendMessageWithWaiting(ping), 0x80000003u);
  EXPECT_EQ(tmstest::countLogLines(t, "- Busy!"), 1u);
  EXPECT_EQ(tmstest::countLogLines(t, "::sendMessageWithWaiting (call from [NullThread]) - Busy Timeout!"), 1u);

  gate.open();
  t.setStatusWaitLimit(TMS::DEFAULT_STATUS_WAIT_LIMIT_MS);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_DESTROY; }));
  EXPECT_EQ(t.release(), 0u);
  EXPECT_TRUE(TMS::findThread("Slow")->isNull());
  EXPECT_EQ(t.getStatus(), TMS::STATUS_UNINITIALIZED);
}

TEST_F(AbstractThreadTest, ThreadCanBeInitialisedAgainAfterRelease) {
  Recorder rec;
  RecordingThread t(1, &rec);
  ASSERT_EQ(t.init("Again"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  ASSERT_EQ(t.release(), 0u);
  ASSERT_EQ(t.init("Again"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));
  EXPECT_EQ(rec.count("Again:init"), 2u);
  EXPECT_EQ(TMS::findThread("Again"), &t);
}

TEST_F(AbstractThreadTest, TickRaisesTheTimerBitOncePerPeriodOnlyOnceRunning) {
  Recorder rec;
  RecordingThread t(1, &rec);
  ASSERT_EQ(t.init("Ticker", 0, 100), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));

  struct Observer : TMS::IObjectTimerObserver {
    Recorder* rec;
    HResult onTimer(std::int32_t id, std::uint32_t count) override {
      rec->add("timer:" + std::to_string(id) + ":" + std::to_string(count));
      return 0;
    }
  } observer;
  observer.rec = &rec;
  ASSERT_EQ(t.getTimers().createTimer(4, 1, TMS::ObjectTimer::MODE_ONE_SHOT, &observer), 0u);
  ASSERT_EQ(t.getTimers().getTimer(4).start(), 0u);

  // In STOP the bit is raised but held back; the one-shot fires after RUN.
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(rec.waitFor("Ticker:msg:1"));
  EXPECT_FALSE(rec.has("timer:4:1"));
  ASSERT_EQ(t.start(noParameters()), 0u);
  ASSERT_TRUE(rec.waitFor("timer:4:1"));
  EXPECT_FALSE(t.getTimers().getTimer(4).isRunning());
  ASSERT_EQ(t.release(), 0u);
}

} // namespace

namespace {

// A thread whose messages set (command 1: due in the parameter's ms) or
// clear (command 2) its wait deadline on its own task; it records the
// deadline's expiries.
class DeadlineThread : public RecordingThread {
public:
  using RecordingThread::RecordingThread;

protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    const HResult r = RecordingThread::onReceiveMessage(message);
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    if (message.getCommandId() == 1) setWaitDeadline(now + 30);
    if (message.getCommandId() == 2) clearWaitDeadline();
    return r;
  }
  HResult onWaitDeadline() override {
    record("deadline:" + std::to_string(hasWaitDeadline() ? 1 : 0));
    return 0;
  }
};

std::uint32_t deadlineTick() {
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return now;
}

}  // namespace

// The wait deadline ends the loop's wait by itself, once, without the
// repository's timer; a cleared one does not fire, and none fires while the
// thread is stopped (it does once the thread runs).
TEST_F(AbstractThreadTest, WaitDeadlineWakesTheLoopOnceWithoutTheTimerThread) {
  Recorder rec;
  DeadlineThread t(4, &rec);
  ASSERT_EQ(t.init("Deadline"), 0u);
  ASSERT_TRUE(waitUntil([&] { return t.getStatus() == TMS::STATUS_STOP; }));

  // Stopped: set, its time passes, another pass, nothing fired.
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:msg:1"));
  const std::uint32_t set = deadlineTick();
  ASSERT_TRUE(waitUntil([&] { return deadlineTick() - set > 60; }));
  ASSERT_EQ(t.sendMessage(applicationMessage(3)), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:msg:3"));
  EXPECT_EQ(rec.count("Deadline:deadline:0"), 0u);

  // Running: it fires at once, cleared before the call.
  const std::uint64_t timerCalls = TMS::OSTimer::getInstance().callCount();
  ASSERT_EQ(t.start(noParameters()), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:deadline:0"));

  // Set again while running: it ends the wait by itself, once, with no
  // call of the system's timer (no object timer runs).
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_TRUE(waitUntil([&] { return rec.count("Deadline:deadline:0") == 2; }));
  ASSERT_EQ(t.sendMessage(applicationMessage(4)), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:msg:4"));
  EXPECT_EQ(rec.count("Deadline:deadline:0"), 2u);
  EXPECT_EQ(TMS::OSTimer::getInstance().callCount(), timerCalls);

  // Set and cleared: nothing fires, even after its time and another pass.
  ASSERT_EQ(t.sendMessage(applicationMessage(1)), 0u);
  ASSERT_EQ(t.sendMessage(applicationMessage(2)), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:msg:2"));
  const std::uint32_t cleared = deadlineTick();
  ASSERT_TRUE(waitUntil([&] { return deadlineTick() - cleared > 60; }));
  ASSERT_EQ(t.sendMessage(applicationMessage(5)), 0u);
  ASSERT_TRUE(rec.waitFor("Deadline:msg:5"));
  EXPECT_EQ(rec.count("Deadline:deadline:0"), 2u);
  ASSERT_EQ(t.release(), 0u);
}
