/*
 * Runs a system thread with a few child threads and checks how it starts, informs and releases
 * them. The children are built with the test system, then initialised and added from onInitialize,
 * after which they start stage by stage and the release state reaches RELEASE_ALL_STARTED. Threads
 * report what they do to a shared recorder, and the tests wait for its entries or compare their
 * positions, because the work happens on other tasks. Release takes the children down before the
 * system thread itself.
 */
#include "SystemThread.h"

#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using tmstest::Recorder;
using tmstest::RecordingThread;
using tmstest::noParameters;
using tmstest::waitUntil;

namespace {

class SystemThreadTest : public tmstest::TmsFixture {};

const TMS::SystemInfoDefinition kInfo[] = {
    {"MMSState", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "10", "0"},
    {"RunMode", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "3", "0"},
};

// A system thread whose onInitialize sets up its children the way the
// application does: each child initialised, then added.
class TestSystem : public TMS::SystemThread {
public:
  struct ChildSpec {
    const char* name;
    std::uint8_t stage;
  };

  // The children exist from here on but are not initialised until onInitialize runs, which lets a
  // test hang its handlers on them before any of them has a task.
  TestSystem(Recorder* rec, std::vector<ChildSpec> specs) : SystemThread(1), m_Rec(rec), m_Specs(std::move(specs)) {
    for (std::size_t i = 0; i < m_Specs.size(); ++i) m_Children.push_back(std::make_unique<RecordingThread>(5, rec));
  }
  // A failed ASSERT leaves the test function at once, so this covers a system the test did not get
  // to release. It has to happen here because the members below are destroyed before the base
  // class destructor runs.
  ~TestSystem() override {
    if (getTaskId() != -1) (void)release();
  }

  RecordingThread& child(std::size_t i) { return *m_Children[i]; }
  std::function<void()> onInfo;

protected:
  HResult onInitialize(const TMS::MessageParameterMap& p) override {
    (void)SystemThread::onInitialize(p);
    (void)defineSystemInfo(kInfo, 2);
    // init has to come before addChildThread, which refuses an uninitialised child. Failures go to
    // the recorder as text because this method returns 0 in either case; a test that cares looks
    // for them there.
    for (std::size_t i = 0; i < m_Specs.size(); ++i) {
      if (m_Children[i]->init(m_Specs[i].name, m_Specs[i].stage) != 0) m_Rec->add("init failed");
      if (addChildThread(m_Children[i].get()) != 0) m_Rec->add("add failed");
    }
    return 0;
  }
  HResult onChangeSystemInfo() override {
    // The check is needed because calling an empty std::function throws. The test's handler sees
    // the change before the base class handles it.
    if (onInfo) onInfo();
    return SystemThread::onChangeSystemInfo();
  }

private:
  Recorder* m_Rec;
  std::vector<ChildSpec> m_Specs;
  // The system thread is released (children first) in the destructor body,
  // before these go.
  std::vector<std::unique_ptr<RecordingThread>> m_Children;
};

TEST_F(SystemThreadTest, ChildrenStartStageByStageAndAreReleasedInReverse) {
  // The recorder is declared before the system, so it is destroyed after it and can still take
  // entries while the destructor releases the threads.
  Recorder rec;
  TestSystem system(&rec, {{"First", 1}, {"Second", 1}, {"Third", 3}});
  ASSERT_EQ(system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, noParameters()),
            0u);
  ASSERT_TRUE(waitUntil([&] { return system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
  EXPECT_FALSE(rec.has("init failed"));
  EXPECT_FALSE(rec.has("add failed"));
  const int first = rec.indexOf("First:status:RUN");
  const int second = rec.indexOf("Second:status:RUN");
  const int third = rec.indexOf("Third:status:RUN");
  // Checking the first index is enough: if it is at least 0, the comparisons below also rule out a
  // negative, not found index for the other two.
  ASSERT_GE(first, 0);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // No child was given stage 2, so that stage leaves no line in the log, while stage 3 is still
  // reached and logged once.
  EXPECT_EQ(tmstest::countLogLines(system, "[i] SystemThread[System]::startChildThreads - (stage = 2)"), 0u);
  EXPECT_EQ(tmstest::countLogLines(system, "[i] SystemThread[System]::startChildThreads - (stage = 3)"), 1u);

  ASSERT_EQ(system.release(), 0u);
  const int finalThird = rec.indexOf("Third:final");
  const int finalSecond = rec.indexOf("Second:final");
  const int finalFirst = rec.indexOf("First:final");
  ASSERT_GE(finalThird, 0);
  EXPECT_LT(finalThird, finalSecond);
  EXPECT_LT(finalSecond, finalFirst);
  EXPECT_TRUE(system.getChildren().empty());
  EXPECT_TRUE(TMS::findThread("First")->isNull());
  EXPECT_TRUE(TMS::findThread("System")->isNull());
  EXPECT_EQ(system.release(), 0u);  // released already: at once
}

TEST_F(SystemThreadTest, AddChildRefusesUninitialisedAndDuplicateChildren) {
  Recorder rec;
  TestSystem system(&rec, {});
  ASSERT_EQ(system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, noParameters()),
            0u);
  RecordingThread loose(1, &rec);
  EXPECT_EQ(system.addChildThread(&loose), 0x80000000u);
  EXPECT_EQ(system.addChildThread(TMS::getNullThread()), 0x80000000u);
  // Once initialised, the same thread is accepted. Adding it a second time gives a different code
  // from the one for an unusable thread, so a caller can tell the two cases apart.
  ASSERT_EQ(loose.init("Loose", 1), 0u);
  EXPECT_EQ(system.addChildThread(&loose), 0u);
  EXPECT_EQ(system.addChildThread(&loose), 0x80000003u);
  EXPECT_EQ(loose.getParent(), &system);
  ASSERT_EQ(loose.release(), 0u);  // takes itself off the list
  EXPECT_TRUE(system.getChildren().empty());
  EXPECT_EQ(loose.getParent(), nullptr);
  EXPECT_EQ(system.release(), 0u);
}

TEST_F(SystemThreadTest, ChildCommitIsSeenByTheRootOnceAndByTheChildren) {
  Recorder rec;
  TestSystem system(&rec, {{"Worker", 1}, {"Watcher", 2}});
  // Passing true clears the flag as it is read, so each change is recorded once. Without that, the
  // RunMode commit would make this handler record MMSState a second time and the count further
  // down would fail.
  system.onInfo = [&] {
    HVariant v;
    if (system.isSystemInfoChanged("MMSState", 0, true) && system.getSystemInfo(&v, "MMSState", 0) == 0) {
      rec.add("root:MMSState:" + std::to_string(v.toInt()));
    }
    if (system.isSystemInfoChanged("RunMode", 0, true) && system.getSystemInfo(&v, "RunMode", 0) == 0) {
      rec.add("root:RunMode:" + std::to_string(v.toInt()));
    }
  };
  RecordingThread& worker = system.child(0);
  RecordingThread& watcher = system.child(1);
  watcher.onSysInfo = [&] {
    HVariant v;
    if (watcher.isSystemInfoChanged("MMSState", 0, true) && watcher.getSystemInfo(&v, "MMSState", 0) == 0) {
      rec.add("watcher:MMSState:" + std::to_string(v.toInt()));
    }
  };
  // Handlers are set before the threads run. The worker commits on its own
  // task, when told by a message.
  worker.onMessage = [&](const TMS::AbstractMessage& m) {
    // Command 1 changes MMSState and any other command RunMode, so one handler serves both
    // commits; the new value travels in the Value parameter.
    const char* item = m.getCommandId() == 1 ? "MMSState" : "RunMode";
    (void)worker.setSystemInfo(item, 0, HVariant(std::int32_t{m.getParameter("Value").toInt()}));
    rec.add("commit:" + std::to_string(worker.commitSystemInfo()));
  };
  ASSERT_EQ(system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, noParameters()),
            0u);
  ASSERT_TRUE(waitUntil([&] { return system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
  // System information is served while the system thread runs.
  ASSERT_EQ(system.start(noParameters()), 0u);

  TMS::AbstractMessage m;
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1), 0u);
  ASSERT_EQ(m.setInt32("Value", 2), 0u);
  ASSERT_EQ(m.send("Worker"), 0u);
  // The root and the watcher handle the change on their own tasks, so their entries can come in
  // either order and each is waited for separately.
  ASSERT_TRUE(rec.waitFor("root:MMSState:2"));
  ASSERT_TRUE(rec.waitFor("watcher:MMSState:2"));

  // A later, unrelated commit: the root sees it, and MMSState not again.
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 2), 0u);
  ASSERT_EQ(m.setInt32("Value", 1), 0u);
  ASSERT_EQ(m.send("Worker"), 0u);
  ASSERT_TRUE(rec.waitFor("root:RunMode:1"));
  EXPECT_EQ(rec.count("root:MMSState:2"), 1u);
  EXPECT_TRUE(waitUntil([&] { return rec.count("commit:0") == 2; }));  // recorded after the commit returns
  EXPECT_GE(tmstest::countLogLines(system, "    [MMSState] = 2*\n"), 1u);
  EXPECT_EQ(system.release(), 0u);
}

TEST_F(SystemThreadTest, ReleaseGivesUpOnAChildThatDoesNotStop) {
  Recorder rec;
  tmstest::Gate gate;
  TestSystem system(&rec, {{"Hanging", 1}});
  // The child blocks in its final step until the gate is opened, which is what keeps it from
  // reaching STATUS_DESTROY. The gate is declared before the system and so outlives it.
  system.child(0).onFinal = [&] { gate.pass(); };
  ASSERT_EQ(system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, noParameters()),
            0u);
  ASSERT_TRUE(waitUntil([&] { return system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
  // Short limits, in milliseconds, let release give up soon. They are set only after all children
  // have started, so they play no part in the start itself.
  system.child(0).setStatusWaitLimit(300);
  system.setStatusWaitLimit(600);

  EXPECT_EQ(system.release(), 0x80000003u);
  EXPECT_EQ(tmstest::countLogLines(system, "[E] SystemThread[System]::release() - children not released, gave up!"),
            1u);
  // Giving up leaves the system thread registered, so it can still be found and released again
  // later.
  EXPECT_EQ(TMS::findThread("System"), &system);

  // The gate must open before the wait below, as the child cannot reach STATUS_DESTROY while it is
  // held.
  gate.open();
  system.setStatusWaitLimit(TMS::DEFAULT_STATUS_WAIT_LIMIT_MS);
  // The hanging child ends now; the next release finishes the work.
  ASSERT_TRUE(waitUntil([&] { return system.child(0).getStatus() == TMS::STATUS_DESTROY; }));
  EXPECT_EQ(system.release(), 0u);
  EXPECT_TRUE(TMS::findThread("System")->isNull());
  EXPECT_TRUE(TMS::findThread("Hanging")->isNull());
  EXPECT_TRUE(system.getChildren().empty());
}

} // namespace
