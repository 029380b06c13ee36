/*
 * Drives object timers with hand-picked clock values, so no test has to wait for real time. A
 * timer is set up with an id, a period, a mode and an observer, then started at a given tick; each
 * process call hands it the current tick, and it calls the observer when a period has passed. The
 * later tests do the same through ObjectTimerList, which needs a mutex attached before it creates
 * timers and answers a null timer for an unknown id.
 */
#include "ObjectTimer.h"

#include "TMSMutex.h"
#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ObjectTimerTest : public tmstest::TmsFixture {};

// Keeps each call as a pair of id and count, in call order, so a test can check how often the
// timer fired and which count it passed.
struct FiringLog : TMS::IObjectTimerObserver {
  std::vector<std::pair<std::int32_t, std::uint32_t>> firings;
  HResult onTimer(std::int32_t id, std::uint32_t count) override {
    firings.emplace_back(id, count);
    return 0;
  }
};

TEST_F(ObjectTimerTest, TimerHeldUpFiresOnceAndKeepsItsPhase) {
  FiringLog log;
  TMS::ObjectTimer timer;
  ASSERT_EQ(timer.setup(1, 1000, TMS::ObjectTimer::MODE_PERIODIC, &log), 0u);
  const std::uint32_t t0 = 0xFFFFF000u;  // across the wrap of the 32-bit tick
  ASSERT_EQ(timer.startAt(t0), 0u);

  ASSERT_EQ(timer.process(t0 + 999), 0u);
  EXPECT_TRUE(log.firings.empty());

  // Held up for 3500 ms: one call with count 1, the count then 3.
  ASSERT_EQ(timer.process(t0 + 3500), 0u);
  ASSERT_EQ(log.firings.size(), 1u);
  EXPECT_EQ(log.firings[0].second, 1u);
  EXPECT_EQ(timer.getCount(), 3u);

  // The phase still runs from t0: three periods ended at t0 + 3000, so the next firing is due at
  // t0 + 4000. Had the late call at 3500 restarted the period, it would come only at 4500.
  ASSERT_EQ(timer.process(t0 + 3999), 0u);
  EXPECT_EQ(log.firings.size(), 1u);
  ASSERT_EQ(timer.process(t0 + 4000), 0u);
  ASSERT_EQ(log.firings.size(), 2u);
  EXPECT_EQ(log.firings[1].second, 4u);
  EXPECT_EQ(timer.getPrevTime(), t0 + 4000);
}

TEST_F(ObjectTimerTest, PeriodicCountsOneTwoThree) {
  FiringLog log;
  TMS::ObjectTimer timer;
  ASSERT_EQ(timer.setup(2, 1000, TMS::ObjectTimer::MODE_PERIODIC, &log), 0u);
  ASSERT_EQ(timer.startAt(100), 0u);
  // Due times are 1100, 2100 and 3100. The tick 1150 is too early for the second; 2105 is 5 ms
  // late, yet 3100 still fires, although only 995 ms have passed since.
  for (std::uint32_t now : {1100u, 1150u, 2105u, 3100u}) ASSERT_EQ(timer.process(now), 0u);
  ASSERT_EQ(log.firings.size(), 3u);
  EXPECT_EQ(log.firings[0].second, 1u);
  EXPECT_EQ(log.firings[1].second, 2u);
  EXPECT_EQ(log.firings[2].second, 3u);
}

TEST_F(ObjectTimerTest, OneShotFiresOnceAndStops) {
  FiringLog log;
  TMS::ObjectTimer timer;
  ASSERT_EQ(timer.setup(3, 50, TMS::ObjectTimer::MODE_ONE_SHOT, &log), 0u);
  ASSERT_EQ(timer.startAt(0), 0u);
  // Ten periods of 50 ms have passed by now, but a one-shot timer fires once, with count 1, and
  // then stops with its count back at 0.
  ASSERT_EQ(timer.process(500), 0u);
  ASSERT_EQ(log.firings.size(), 1u);
  EXPECT_EQ(log.firings[0].second, 1u);
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(timer.getCount(), 0u);
  ASSERT_EQ(timer.process(1000), 0u);
  EXPECT_EQ(log.firings.size(), 1u);
  // A stopped one-shot can be started again without a new setup; it is then due at 1000 + 50.
  ASSERT_EQ(timer.startAt(1000), 0u);
  ASSERT_EQ(timer.process(1050), 0u);
  EXPECT_EQ(log.firings.size(), 2u);
}

TEST_F(ObjectTimerTest, SetupAndNotSetUpTimers) {
  TMS::ObjectTimer timer;
  EXPECT_EQ(timer.start(), 0x80000000u);
  EXPECT_EQ(timer.process(100), 0u);  // no observer: nothing, even though not set up
  FiringLog log;
  EXPECT_EQ(timer.setup(1, 0, 0, &log), 0x80000002u);
  EXPECT_FALSE(timer.isValid());
  ASSERT_EQ(timer.setup(5), 0u);
  EXPECT_TRUE(timer.isValid());
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(timer.getPeriod(), 0xFFFFFFFFu);
}

TEST_F(ObjectTimerTest, ListLookupCreateAndRemove) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ObjectTimerList list;
  ASSERT_EQ(list.attach(&mutex), 0u);
  FiringLog log;

  // A miss gives a reference to a null timer whose start succeeds, so callers can chain calls
  // without checking first.
  TMS::IObjectTimer& missing = list.getTimer(7);
  EXPECT_TRUE(missing.isNull());
  EXPECT_EQ(missing.getId(), -1);
  EXPECT_EQ(missing.start(), 0u);

  ASSERT_EQ(list.createTimer(1, 100, 0, &log), 0u);
  ASSERT_EQ(list.getTimer(1).start(), 0u);
  ASSERT_EQ(list.createTimer(1, 300, 0, &log), 0u);  // set up anew: one timer, stopped, new period
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(list.getTimer(1).isRunning());

  ASSERT_EQ(list.createTimer(2, 100, 0, &log), 0u);
  // With true the entry is only reset: id 2 is no longer found, but the list keeps its size. With
  // false, as for id 1 below, the entry leaves the list.
  EXPECT_EQ(list.removeTimer(2, true), 0u);
  EXPECT_TRUE(list.getTimer(2).isNull());
  EXPECT_EQ(list.size(), 2u);  // the reset entry stays
  EXPECT_EQ(list.removeTimer(2, false), 0x80000009u);
  EXPECT_EQ(list.removeTimer(1, false), 0u);
  EXPECT_EQ(list.size(), 1u);

  TMS::ObjectTimerList unattached;
  EXPECT_EQ(unattached.createTimer(1, 100, 0, &log), 0x80000004u);
  EXPECT_TRUE(unattached.getTimer(1).isNull());
}

// A handler may remove its own timer while the list is processed.
TEST_F(ObjectTimerTest, HandlerRemovingItsTimerDuringProcessing) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ObjectTimerList list;
  ASSERT_EQ(list.attach(&mutex), 0u);
  struct Remover : TMS::IObjectTimerObserver {
    TMS::ObjectTimerList* list = nullptr;
    int calls = 0;
    HResult onTimer(std::int32_t id, std::uint32_t) override {
      ++calls;
      return list->removeTimer(id, false);
    }
  } remover;
  remover.list = &list;
  ASSERT_EQ(list.createTimer(1, 10, 0, &remover), 0u);
  ASSERT_EQ(list.createTimer(2, 10, 0, &remover), 0u);
  // The list hands out the interface, and startAt is called on the concrete type. The cast holds
  // because both ids were just created; a miss would give the null timer. Both references are
  // unused after processAll, which removes the timers.
  auto& t1 = static_cast<TMS::ObjectTimer&>(list.getTimer(1));
  auto& t2 = static_cast<TMS::ObjectTimer&>(list.getTimer(2));
  ASSERT_EQ(t1.startAt(0), 0u);
  ASSERT_EQ(t2.startAt(0), 0u);
  ASSERT_EQ(list.processAll(100), 0u);
  // Both timers are due at 100, and removing the first during the pass must not make the list skip
  // the second.
  EXPECT_EQ(remover.calls, 2);
  EXPECT_EQ(list.size(), 0u);
}

} // namespace
