/*
 * Exercises the os_* layer with real threads: its start and stop, the id tables of tasks, event
 * flags and semaphores, waits and wakes, ids for foreign threads, timeouts and thread scheduling.
 * Tests on the fixture find the layer up with fresh tables, while the plain TEST cases run without
 * it. Task tests share one pattern: a probe on the test's stack is passed to os_startTask, the
 * entry function stores its results there and signals the probe's semaphore, and the test reads
 * them after its wait. Several checks count on exact ids, which run downwards from the top of each
 * table, so an additional create inside a test shifts the numbers expected later.
 */
#include "os_support.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBoundMs = 30000;  // upper bound of every wait in these tests

// Every test brings the layer up on fresh tables and takes it down again:
// no test of this program leaves it up for another.
class OsSupportTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no fixture test runs
    // against a layer that did not come up.
    void SetUp() override { ASSERT_EQ(os_init(), OS_OK); }
    // The result is dropped because TearDown only has to leave the layer down. os_exit also ends
    // tasks that still run, so tests may leave objects behind.
    void TearDown() override { (void)os_exit(); }
};

uint32_t idleTaskEntry(void*) { return 0; }

// The empty braces zero every field that is not set here. Tests that need another value, such as a
// larger stack, change the returned copy before they create the task.
os_taskAttr_t taskAttr(os_taskEntry_t entry, const char* name = "T")
{
    os_taskAttr_t attr{};
    attr.entry = entry;
    attr.priority = 3;
    attr.stackSize = 20000;
    attr.name = name;
    return attr;
}

uint16_t makeSemaphore(uint32_t initialCount)
{
    os_semaphoreAttr_t attr{0, 0, initialCount, "TestSem"};
    uint16_t id = 0;
    // EXPECT is used because ASSERT needs a function that returns void. After a failed create the
    // helper still returns the id, and the calling test carries on with it.
    EXPECT_EQ(os_createSemaphore(&id, &attr), OS_OK);
    return id;
}

uint16_t makeFlag(uint32_t attributes, uint32_t pattern)
{
    os_eventFlagAttr_t attr{0, attributes, pattern, "TestFlag"};
    uint16_t id = 0;
    EXPECT_EQ(os_createEventFlag(&id, &attr), OS_OK);
    return id;
}

// Bounded wait for a condition that another thread makes true; the pause
// only paces the polling, the verdict is the condition.
template <typename Pred>
bool eventually(Pred pred)
{
    // The steady clock keeps the bound right when the wall clock is set during a test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    // The condition is tested before the deadline, so it runs at least once and is not called
    // again after it has held. That matters for a predicate with side effects, such as one that
    // creates a task.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Layer and id tables
// ---------------------------------------------------------------------------

TEST(OsSupportLayerTest, InitAndExitGuardTheLayer)
{
    uint16_t id = 0;
    // This needs the layer down at the start, which is why the test does not use the fixture.
    EXPECT_EQ(os_exit(), OS_E_OBJ);
    os_semaphoreAttr_t sem{0, 0, 1, "x"};
    EXPECT_EQ(os_createSemaphore(&id, &sem), OS_E_OBJ);
    EXPECT_EQ(os_getCurrentTaskId(&id), OS_E_OBJ);
    ASSERT_EQ(os_init(), OS_OK);
    // The refused second init leaves the layer up and does not count as another level: one os_exit
    // succeeds afterwards and the next is refused.
    EXPECT_EQ(os_init(), OS_E_OBJ);
    EXPECT_EQ(os_exit(), OS_OK);
    EXPECT_EQ(os_exit(), OS_E_OBJ);
}

TEST_F(OsSupportTest, TaskIdsRunFrom50DownTo10ThenExhaust)
{
    const os_taskAttr_t attr = taskAttr(&idleTaskEntry);
    // The loop takes all 41 ids, 50 down to 10, and stops when the counter reaches 9, so the
    // unsigned counter does not wrap.
    for (uint16_t expected = 50; expected >= 10; --expected) {
        uint16_t id = 0;
        ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
        EXPECT_EQ(id, expected);
    }
    // The odd start value shows that a failed create writes 0 to the id instead of leaving the
    // caller's old value in place.
    uint16_t id = 77;
    EXPECT_EQ(os_createTask(&id, &attr), OS_E_NOID);
    EXPECT_EQ(id, 0);

    // A freed id is handed out again.
    EXPECT_EQ(os_deleteTask(50), OS_OK);
    EXPECT_EQ(os_createTask(&id, &attr), OS_OK);
    EXPECT_EQ(id, 50);
}

TEST_F(OsSupportTest, FlagAndSemaphoreIdsRunFrom100DownTo20ThenExhaust)
{
    // The flags of the first round stay in place while the semaphores are created. The second
    // round still begins at 100, so the two kinds draw their ids from separate tables.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "event flags" : "semaphores");
        std::vector<uint16_t> ids;
        for (;;) {
            uint16_t id = 0;
            HResult rc = 0;
            if (kind == 0) {
                os_eventFlagAttr_t attr{0, 0, 0, "f"};
                rc = os_createEventFlag(&id, &attr);
            } else {
                os_semaphoreAttr_t attr{0, 0, 0, "s"};
                rc = os_createSemaphore(&id, &attr);
            }
            if (rc != OS_OK) {
                EXPECT_EQ(rc, OS_E_NOID);
                EXPECT_EQ(id, 0);
                break;
            }
            ids.push_back(id);
            // This stops the otherwise endless loop if the create call should go on succeeding
            // past the expected end.
            ASSERT_LE(ids.size(), 100u);
        }
        // 100 down to 20 inclusive makes 81 ids.
        ASSERT_EQ(ids.size(), 81u);
        EXPECT_EQ(ids.front(), 100);
        EXPECT_EQ(ids.back(), 20);
    }
}

TEST_F(OsSupportTest, BadIdsAndMissingObjectsGiveTheLayerCodes)
{
    uint16_t id = 0;
    // A task without an entry function is refused at creation, not at its start.
    const os_taskAttr_t noEntry = taskAttr(nullptr);
    EXPECT_EQ(os_createTask(nullptr, &noEntry), OS_E_PARAM);
    EXPECT_EQ(os_createTask(&id, nullptr), OS_E_PARAM);
    EXPECT_EQ(os_createTask(&id, &noEntry), OS_E_PARAM);
    EXPECT_EQ(os_createEventFlag(&id, nullptr), OS_E_PARAM);
    EXPECT_EQ(os_createSemaphore(nullptr, nullptr), OS_E_PARAM);
    // The count is 2147483648, one more than the largest signed 32-bit value.
    os_semaphoreAttr_t tooMany{0, 0, 0x80000000u, "s"};
    EXPECT_EQ(os_createSemaphore(&id, &tooMany), OS_E_PARAM);
    EXPECT_EQ(os_getCurrentTaskId(nullptr), OS_E_PARAM);

    struct Row {
        const char* what;
        HResult got;
        HResult want;
    };
    // The calls run here, in the order of the rows, while the table is built; the loop below
    // merely compares. None of the creates above succeeded, so every id in range is free. The
    // codes differ by kind: a free task or flag id gives OS_E_NOEXS and a free semaphore id gives
    // OS_E_OBJ. Ids below the automatic range, such as task 5 and semaphore 19, count as free,
    // while 0 and ids above the top are parameter errors.
    const Row rows[] = {
        {"setTaskEvent id 0", os_setTaskEvent(0, 1), OS_E_PARAM},
        {"setTaskEvent id 51", os_setTaskEvent(51, 1), OS_E_PARAM},
        {"setTaskEvent free id", os_setTaskEvent(50, 1), OS_E_NOEXS},
        {"startTask free id", os_startTask(50, nullptr), OS_E_NOEXS},
        {"terminateTask free id", os_terminateTask(50), OS_E_NOEXS},
        {"deleteTask free id", os_deleteTask(50), OS_E_NOEXS},
        {"deleteTask id below the automatic range", os_deleteTask(5), OS_E_NOEXS},
        {"deleteEventFlag free id", os_deleteEventFlag(100), OS_E_NOEXS},
        {"deleteEventFlag id 101", os_deleteEventFlag(101), OS_E_PARAM},
        {"setEventFlag free id", os_setEventFlag(20, 1), OS_E_NOEXS},
        {"pollEventFlag free id", os_pollEventFlag(nullptr, 20, 1, OS_TWF_ORW), OS_E_NOEXS},
        {"deleteSemaphore free id", os_deleteSemaphore(100), OS_E_OBJ},
        {"signalSemaphore free id", os_signalSemaphore(100), OS_E_OBJ},
        {"waitSemaphore free id", os_waitSemaphore(19), OS_E_OBJ},
        {"waitSemaphore id 0", os_waitSemaphore(0), OS_E_PARAM},
        {"waitTaskEvent from a non-task", os_waitTaskEvent(nullptr, 1, 0), OS_E_NOEXS},
        {"exitTask from a non-task", os_exitTask(), OS_E_NOEXS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.got, row.want);
    }
}

// ---------------------------------------------------------------------------
// Event flags
// ---------------------------------------------------------------------------

TEST_F(OsSupportTest, PollTestsThePatternAndClearsOnSuccessWithTaClr)
{
    struct Row {
        const char* what;
        uint32_t attributes;
        uint32_t pattern;
        uint32_t waitBits;
        uint32_t mode;
        HResult result;
        uint32_t written;
        uint32_t left;
    };
    // Clearing takes the whole pattern, not just the bits waited for. In the "AND all set" row the
    // pattern 0x7 satisfies the wait for 0x5, the call writes 0x7, and 0x0 is left. A poll that
    // fails writes 0 and leaves the pattern as it was, even with OS_TA_CLR.
    const Row rows[] = {
        {"OR any bit, pattern 0", OS_TA_CLR, 0x0, 0xFFFFFFFF, OS_TWF_ORW, OS_E_TMOUT, 0, 0x0},
        {"OR any bit, pattern 5", OS_TA_CLR, 0x5, 0xFFFFFFFF, OS_TWF_ORW, OS_OK, 0x5, 0x0},
        {"OR without TA_CLR keeps", 0, 0x5, 0x4, OS_TWF_ORW, OS_OK, 0x5, 0x5},
        {"OR of no bits never holds", OS_TA_CLR, 0x5, 0x0, OS_TWF_ORW, OS_E_TMOUT, 0, 0x5},
        {"AND all set", OS_TA_CLR, 0x7, 0x5, OS_TWF_ANDW, OS_OK, 0x7, 0x0},
        {"AND one missing", OS_TA_CLR, 0x4, 0x5, OS_TWF_ANDW, OS_E_TMOUT, 0, 0x4},
        {"AND of no bits always holds", 0, 0x0, 0x0, OS_TWF_ANDW, OS_OK, 0x0, 0x0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint16_t id = makeFlag(row.attributes, row.pattern);
        // The start value makes it visible that a failed poll overwrites the output with 0.
        uint32_t written = 0xDEADBEEF;
        EXPECT_EQ(os_pollEventFlag(&written, id, row.waitBits, row.mode), row.result);
        EXPECT_EQ(written, row.written);
        // The read-back is itself a successful poll, so it clears a flag that has OS_TA_CLR. This
        // does not disturb the check, because the pattern has been copied out and the flag is
        // deleted next.
        uint32_t left = 0;
        (void)os_pollEventFlag(&left, id, 0, OS_TWF_ANDW);  // AND of 0 reads the pattern
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(os_deleteEventFlag(id), OS_OK);
    }
}

TEST_F(OsSupportTest, AndWaitWakesOnlyWhenEveryBitIsSetByAnotherThread)
{
    const uint16_t flag = makeFlag(OS_TA_CLR, 0);
    // With a timeout of 0 the wait is a single check that returns at once.
    EXPECT_EQ(os_waitEventFlag(nullptr, flag, 0x3, OS_TWF_ANDW, 0), OS_E_TMOUT);

    // The waiter may begin before, between or after the two sets below. The test must hold in
    // every order, so it does not synchronise with the start of the thread.
    std::atomic<HResult> result{0xFFFFFFFF};
    std::atomic<uint32_t> seen{0};
    std::thread waiter([&] {
        uint32_t pattern = 0;
        result = os_waitEventFlag(&pattern, flag, 0x3, OS_TWF_ANDW, kBoundMs);
        seen = pattern;
    });
    ASSERT_EQ(os_setEventFlag(flag, 0x1), OS_OK);
    // One bit alone never satisfies the AND wait, whenever the waiter looks.
    uint32_t probe = 0;
    // A failed poll does not clear, so bit 0x1 stays for the waiter although the flag has
    // OS_TA_CLR. A successful poll here would take the pattern away from it.
    EXPECT_EQ(os_pollEventFlag(&probe, flag, 0x3, OS_TWF_ANDW), OS_E_TMOUT);
    // The pattern becomes 0x1 | 0x2 | 0x8 = 0xB. The wait for 0x3 then holds, and the waiter
    // receives the full pattern including 0x8.
    ASSERT_EQ(os_setEventFlag(flag, 0x2 | 0x8), OS_OK);
    waiter.join();
    EXPECT_EQ(result.load(), OS_OK);
    EXPECT_EQ(seen.load(), 0xBu);
    // Clear-on-wake consumed everything, also the bit that was not asked for.
    EXPECT_EQ(os_pollEventFlag(&probe, flag, 0xFFFFFFFF, OS_TWF_ORW), OS_E_TMOUT);
}

TEST_F(OsSupportTest, OrWaitTimesOutWhenNothingComes)
{
    // The flag starts with a bit the first wait does not ask for, to show that a timeout neither
    // reports nor consumes it.
    const uint16_t flag = makeFlag(OS_TA_CLR, 0x100);
    uint32_t pattern = 0xDEADBEEF;
    EXPECT_EQ(os_waitEventFlag(&pattern, flag, 0x1, OS_TWF_ORW, 30), OS_E_TMOUT);
    EXPECT_EQ(pattern, 0u);
    // The unrelated bit stays for a later wait.
    EXPECT_EQ(os_waitEventFlag(&pattern, flag, 0x100, OS_TWF_ORW, 0), OS_OK);
    EXPECT_EQ(pattern, 0x100u);
}

TEST_F(OsSupportTest, DeletingAFlagWakesItsWaiter)
{
    const uint16_t flag = makeFlag(0, 0);
    const uint16_t started = makeSemaphore(0);
    std::atomic<HResult> result{0};
    // The wait has no time limit, so nothing but the deletion can end it. If deleting did not wake
    // the waiter, the join below would hang.
    std::thread waiter([&] {
        (void)os_signalSemaphore(started);
        result = os_waitEventFlag(nullptr, flag, 0x1, OS_TWF_ORW, OS_TIMEOUT_FOREVER);
    });
    ASSERT_EQ(os_waitSemaphoreTimeout(started, kBoundMs), OS_OK);
    // Whether the waiter already sleeps or not, it finds no flag.
    EXPECT_EQ(os_deleteEventFlag(flag), OS_OK);
    waiter.join();
    EXPECT_EQ(result.load(), OS_E_NOEXS);
}

// ---------------------------------------------------------------------------
// Semaphores
// ---------------------------------------------------------------------------

TEST_F(OsSupportTest, SemaphoreCountsUnitsAcrossThreads)
{
    // Two units can be taken at once, one through each form of the wait. The count is then 0,
    // which the check with timeout 0 confirms before the threads start.
    const uint16_t sem = makeSemaphore(2);
    EXPECT_EQ(os_waitSemaphoreTimeout(sem, 0), OS_OK);
    EXPECT_EQ(os_waitSemaphore(sem), OS_OK);
    EXPECT_EQ(os_waitSemaphoreTimeout(sem, 0), OS_E_TMOUT);

    constexpr int kProducers = 4;
    constexpr int kUnitsEach = 500;
    constexpr int kConsumers = 2;
    std::atomic<int> consumed{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&] {
            // Four producers with 500 units each make 2000, so each of the two consumers takes
            // 1000. A wait that times out uses up its turn too, so the loop ends even when units
            // are missing.
            for (int i = 0; i < kProducers * kUnitsEach / kConsumers; ++i) {
                if (os_waitSemaphoreTimeout(sem, kBoundMs) == OS_OK) {
                    ++consumed;
                } else {
                    ++failures;
                }
            }
        });
    }
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < kUnitsEach; ++i) {
                if (os_signalSemaphore(sem) != OS_OK) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(consumed.load(), kProducers * kUnitsEach);
    // As many units were taken as were signalled, so the count must be back at 0. A unit left here
    // would mean that one was counted twice.
    EXPECT_EQ(os_waitSemaphoreTimeout(sem, 0), OS_E_TMOUT);
}

// The counterpart of the flag deletion test, with another code: a waiter on a deleted semaphore
// gets OS_E_OBJ, a waiter on a deleted flag OS_E_NOEXS.
TEST_F(OsSupportTest, DeletingASemaphoreWakesItsWaiter)
{
    const uint16_t sem = makeSemaphore(0);
    const uint16_t started = makeSemaphore(0);
    std::atomic<HResult> result{0};
    std::thread waiter([&] {
        (void)os_signalSemaphore(started);
        result = os_waitSemaphore(sem);
    });
    ASSERT_EQ(os_waitSemaphoreTimeout(started, kBoundMs), OS_OK);
    EXPECT_EQ(os_deleteSemaphore(sem), OS_OK);
    waiter.join();
    EXPECT_EQ(result.load(), OS_E_OBJ);
}

// ---------------------------------------------------------------------------
// Tasks
// ---------------------------------------------------------------------------

struct TaskProbe {
    uint16_t done = 0;              // semaphore the task signals when it has results
    uint16_t release = 0;           // semaphore the task may wait on
    // These fields are atomic because the task's thread writes them and the test reads them. The
    // two ids above are plain, as the test sets them before it starts the task.
    std::atomic<uint16_t> ownId{0};
    std::atomic<HResult> waitResult{0};
    std::atomic<uint32_t> waitBits{0};
    std::atomic<HResult> secondResult{0};
    std::atomic<uint16_t> idAfterRelease{0};
    std::atomic<bool> frameUnwound{false};
};

// Stores everything before it signals done, so a test that has waited on done finds all results in
// place.
uint32_t waitOnceEntry(void* param)
{
    auto* probe = static_cast<TaskProbe*>(param);
    uint16_t id = 0;
    (void)os_getCurrentTaskId(&id);
    probe->ownId = id;
    uint32_t bits = 0;
    probe->waitResult = os_waitTaskEvent(&bits, 0x40000, kBoundMs);
    probe->waitBits = bits;
    // The timeout of 0 makes this a check for events that the first wait left behind.
    probe->secondResult = os_waitTaskEvent(&bits, 0xFFFF, 0);
    (void)os_signalSemaphore(probe->done);
    return 0;
}

// Both events go in with one call, so the first wait meets them together. It reports the
// termination through its result and strips that bit from the written ones, which leaves 0x40000.
TEST_F(OsSupportTest, TaskWaitReportsTerminationWithTheOtherBits)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    const os_taskAttr_t attr = taskAttr(&waitOnceEntry, "Waiter");
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    EXPECT_EQ(os_terminateTask(id), OS_E_OBJ);  // created, not started
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    EXPECT_EQ(os_startTask(id, &probe), OS_E_OBJ);

    // Bits set before the task waits are not lost.
    ASSERT_EQ(os_setTaskEvent(id, 0x40000 | OS_TASK_EVENT_TERMINATE), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    EXPECT_EQ(probe.ownId.load(), id);
    EXPECT_EQ(probe.waitResult.load(), OS_E_TERMINATED);
    EXPECT_EQ(probe.waitBits.load(), 0x40000u);
    EXPECT_EQ(probe.secondResult.load(), OS_E_TMOUT);  // everything was consumed
    EXPECT_EQ(os_deleteTask(id), OS_OK);
}

// A task that serves events until it is told to end. It signals done before its first wait, so the
// test learns that the thread runs, not that it already sleeps.
uint32_t serveUntilTerminatedEntry(void* param)
{
    auto* probe = static_cast<TaskProbe*>(param);
    (void)os_signalSemaphore(probe->done);
    for (;;) {
        uint32_t bits = 0;
        const HResult rc = os_waitTaskEvent(&bits, 0x7E0000, OS_TIMEOUT_FOREVER);
        if (rc == OS_E_TERMINATED) {
            probe->waitResult = rc;
            return 0;
        }
        // The load and the store are two separate atomic steps. This is enough because the task is
        // the only one that writes this field.
        probe->waitBits = probe->waitBits | bits;
    }
}

TEST_F(OsSupportTest, TerminateEndsARunningTaskAndLeavesItDormant)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    const os_taskAttr_t attr = taskAttr(&serveUntilTerminatedEntry, "Server");
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    // 0x80000 lies within the mask 0x7E0000, so the task has an ordinary event to serve around the
    // time of the termination. It must end whichever it meets first.
    ASSERT_EQ(os_setTaskEvent(id, 0x80000), OS_OK);
    ASSERT_EQ(os_terminateTask(id), OS_OK);  // returns once the thread has ended
    EXPECT_EQ(probe.waitResult.load(), OS_E_TERMINATED);
    // The task is dormant now, so a second terminate has nothing to end and is refused.
    EXPECT_EQ(os_terminateTask(id), OS_E_OBJ);
    EXPECT_EQ(os_startTask(id, &probe), OS_E_OBJ);  // started once per creation
    EXPECT_EQ(os_deleteTask(id), OS_OK);
}

// Its destructor is the only place where this task signals done. If os_exitTask ended the thread
// without running destructors, the test's wait would time out. The mark is set before the signal
// so that the test finds it.
struct UnwindMark {
    TaskProbe* probe;
    ~UnwindMark()
    {
        probe->frameUnwound = true;
        (void)os_signalSemaphore(probe->done);
    }
};

uint32_t exitItselfEntry(void* param)
{
    auto* probe = static_cast<TaskProbe*>(param);
    // It must exist before os_exitTask is called, since unwinding destroys only objects that are
    // already constructed.
    UnwindMark mark{probe};
    (void)os_exitTask();
    probe->waitResult = 0xBADu;  // never reached
    return 1;
}

TEST_F(OsSupportTest, ExitTaskEndsTheThreadAndUnwindsItsFrames)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    const os_taskAttr_t attr = taskAttr(&exitItselfEntry, "Quitter");
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    EXPECT_TRUE(probe.frameUnwound.load());
    // The field still has its initial value, so nothing after os_exitTask was executed.
    EXPECT_EQ(probe.waitResult.load(), 0u);
    // The done signal comes from inside the unwinding, when the thread may not have ended yet. The
    // task has to count as dormant by then, or this result would depend on timing.
    EXPECT_EQ(os_terminateTask(id), OS_E_OBJ);  // dormant
    EXPECT_EQ(os_deleteTask(id), OS_OK);
}

// Blocks on a semaphore instead of a task event, so a termination request does not wake it. It
// signals done twice: first when it runs, then after it has stored the id it sees following its
// release.
uint32_t blockOnSemaphoreEntry(void* param)
{
    auto* probe = static_cast<TaskProbe*>(param);
    (void)os_signalSemaphore(probe->done);
    (void)os_waitSemaphoreTimeout(probe->release, 4 * kBoundMs);
    uint16_t id = 0;
    (void)os_getCurrentTaskId(&id);
    probe->idAfterRelease = id;
    (void)os_signalSemaphore(probe->done);
    return 0;
}

// A task whose thread outlives the delete wait keeps its id until the thread
// ends: no other task may share it meanwhile.
TEST_F(OsSupportTest, DeleteDoesNotFreeAnEntryWhoseThreadStillRuns)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    probe.release = makeSemaphore(0);
    const os_taskAttr_t attr = taskAttr(&blockOnSemaphoreEntry, "Stubborn");
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    // The later checks rely on this number: the next task must get 49, and the end of the test
    // waits for 50 to come back.
    ASSERT_EQ(id, 50);
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);

    EXPECT_EQ(os_deleteTask(id), OS_E_TMOUT);  // after the 5000 ms wait
    // For callers the task is gone although its entry is still occupied: both calls find no such
    // task, yet the id is not handed out.
    EXPECT_EQ(os_setTaskEvent(id, 1), OS_E_NOEXS);
    EXPECT_EQ(os_deleteTask(id), OS_E_NOEXS);
    const os_taskAttr_t other = taskAttr(&idleTaskEntry);
    uint16_t next = 0;
    ASSERT_EQ(os_createTask(&next, &other), OS_OK);
    EXPECT_EQ(next, 49);

    ASSERT_EQ(os_signalSemaphore(probe.release), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    EXPECT_EQ(probe.idAfterRelease.load(), 50);  // still its own id

    // Once the thread has ended the id is free again.
    EXPECT_TRUE(eventually([&] {
        // The second done signal comes before the thread has ended, so the id may still be taken
        // for a while and the creation is repeated. With 50 and 49 in use, an early attempt gets
        // 48; it is deleted again so that the polling does not use up the table.
        uint16_t again = 0;
        if (os_createTask(&again, &other) != OS_OK) {
            return false;
        }
        if (again == 50) {
            return true;
        }
        (void)os_deleteTask(again);
        return false;
    }));
}

TEST_F(OsSupportTest, ExitTerminatesAndDeletesRunningTasks)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    const os_taskAttr_t attr = taskAttr(&serveUntilTerminatedEntry, "Server");
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    // os_exit returns after the task has seen its termination, so the probe can be read without
    // another wait.
    EXPECT_EQ(os_exit(), OS_OK);
    EXPECT_EQ(probe.waitResult.load(), OS_E_TERMINATED);
    // The layer is brought up again to show that the ended task left no entry behind: the first id
    // is 50 once more.
    ASSERT_EQ(os_init(), OS_OK);
    const os_taskAttr_t other = taskAttr(&idleTaskEntry);
    ASSERT_EQ(os_createTask(&id, &other), OS_OK);
    EXPECT_EQ(id, 50);
}

TEST_F(OsSupportTest, LargeStackRequestsAreHonoured)
{
    TaskProbe probe;
    probe.done = makeSemaphore(0);
    os_taskAttr_t attr = taskAttr(&waitOnceEntry, "BigStack");
    // This is 67108864 bytes, against the 20000 that the other tasks ask for.
    attr.stackSize = 64u * 1024u * 1024u;
    uint16_t id = 0;
    ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
    ASSERT_EQ(os_startTask(id, &probe), OS_OK);
    // The event may arrive before the task waits, and it is kept until then. Without a termination
    // event the same entry function reports OS_OK.
    ASSERT_EQ(os_setTaskEvent(id, 0x40000), OS_OK);
    ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
    EXPECT_EQ(probe.waitResult.load(), OS_OK);
    EXPECT_EQ(probe.waitBits.load(), 0x40000u);
    EXPECT_EQ(os_deleteTask(id), OS_OK);
}

// The fields are plain because the task writes them before it signals done and the test reads them
// after its wait. The start value -1 tells a name that was never read from a successful read,
// which gives 0.
struct ThreadNameProbe {
    uint16_t done = 0;
    // pthread_getname_np needs room for at least 16 bytes, 15 characters and the terminating zero.
    // The larger buffer would also show a name that had not been cut.
    char name[32] = {};
    int getResult = -1;
};

uint32_t readThreadNameEntry(void* param)
{
    auto* probe = static_cast<ThreadNameProbe*>(param);
    probe->getResult = pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
    (void)os_signalSemaphore(probe->done);
    return 0;
}

// The task name (at most 16 characters) names the kernel thread, cut to the
// 15 characters the kernel keeps.
TEST_F(OsSupportTest, TaskThreadCarriesTheTaskNameCutToFifteenCharacters)
{
    struct Row {
        const char* label;
        const char* taskName;
        const char* threadName;
    };
    // The rows surround the limit: 15 characters pass unchanged, the 16th is dropped, and a name
    // longer than the task name limit is accepted and cut as well.
    const Row rows[] = {
        {"short", "Net", "Net"},
        {"fifteen", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"sixteen", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"},
        {"longer than the task name limit", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ThreadNameProbe probe;
        probe.done = makeSemaphore(0);
        os_taskAttr_t attr = taskAttr(&readThreadNameEntry, row.taskName);
        uint16_t id = 0;
        ASSERT_EQ(os_createTask(&id, &attr), OS_OK);
        ASSERT_EQ(os_startTask(id, &probe), OS_OK);
        ASSERT_EQ(os_waitSemaphoreTimeout(probe.done, kBoundMs), OS_OK);
        EXPECT_EQ(probe.getResult, 0);
        EXPECT_STREQ(probe.name, row.threadName);
        EXPECT_EQ(os_deleteTask(id), OS_OK);
        EXPECT_EQ(os_deleteSemaphore(probe.done), OS_OK);
    }
}

// ---------------------------------------------------------------------------
// Foreign threads
// ---------------------------------------------------------------------------

TEST_F(OsSupportTest, ForeignThreadsGetStableDistinctIds)
{
    uint16_t mine = 0;
    uint16_t again = 0;
    ASSERT_EQ(os_getCurrentTaskId(&mine), OS_OK);
    ASSERT_EQ(os_getCurrentTaskId(&again), OS_OK);
    EXPECT_EQ(mine, again);
    EXPECT_NE(mine & OS_FOREIGN_ID_BASE, 0);
    // A foreign id is the base plus a slot number, so taking off the base must leave a number
    // below the slot count.
    EXPECT_LT(mine - OS_FOREIGN_ID_BASE, static_cast<int>(OS_FOREIGN_SLOT_COUNT));

    uint16_t other = 0;
    // The main thread is alive and keeps its slot meanwhile, so the new thread has to get another
    // one.
    std::thread([&] { (void)os_getCurrentTaskId(&other); }).join();
    EXPECT_NE(other & OS_FOREIGN_ID_BASE, 0);
    EXPECT_NE(other, mine);
}

// Slots are released when their threads end: far more than 100 short-lived
// threads all get a real id.
TEST_F(OsSupportTest, EndedForeignThreadsReleaseTheirSlots)
{
    for (int i = 0; i < 250; ++i) {
        uint16_t id = 0;
        HResult rc = 0xFFFFFFFF;
        // Joining within the same turn means that the thread has ended before the next one starts,
        // so one slot is enough for all 250.
        std::thread([&] { rc = os_getCurrentTaskId(&id); }).join();
        ASSERT_EQ(rc, OS_OK) << "thread " << i;
        ASSERT_NE(id, 0) << "thread " << i;
    }
}

// With every slot held by a living thread the next thread gets id 0 and the
// code 9, and nobody else shares an id.
TEST_F(OsSupportTest, SlotsHeldByLivingThreadsRunOut)
{
    // Two threads more than there are slots, so at least two must be refused. If the main thread
    // holds a slot as well, three are.
    constexpr int kThreads = static_cast<int>(OS_FOREIGN_SLOT_COUNT) + 2;
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    bool release = false;
    // Both vectors have their full size before the threads start. Each thread writes just its own
    // element, so this needs no lock and nothing is reallocated.
    std::vector<uint16_t> ids(kThreads);
    std::vector<HResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            results[i] = os_getCurrentTaskId(&ids[i]);
            std::unique_lock<std::mutex> lk(m);
            // A thread counts itself after it has asked for its id and then stays alive until the
            // release. When all have arrived, every slot granted is therefore held at the same
            // time. The 120000 ms limit is longer than the main thread's 30000 ms, so no thread
            // leaves early.
            ++arrived;
            cv.notify_all();
            (void)cv.wait_for(lk, std::chrono::milliseconds(4 * kBoundMs), [&] { return release; });
        });
    }
    {
        std::unique_lock<std::mutex> lk(m);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::milliseconds(kBoundMs),
                                [&] { return arrived == kThreads; }));
        release = true;
        cv.notify_all();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::set<uint16_t> distinct;
    int refused = 0;
    for (int i = 0; i < kThreads; ++i) {
        if (results[i] == OS_W_NO_TASK_ID) {
            EXPECT_EQ(ids[i], 0);
            ++refused;
        } else {
            EXPECT_EQ(results[i], OS_OK);
            EXPECT_NE(ids[i], 0);
            distinct.insert(ids[i]);
        }
    }
    EXPECT_GE(refused, 2);  // the main thread of the test may hold one slot too
    // A set keeps equal ids once, so a shared id would make this sum smaller than the number of
    // threads.
    EXPECT_EQ(distinct.size() + static_cast<std::size_t>(refused), static_cast<std::size_t>(kThreads));

    // Every slot came back.
    uint16_t later = 0;
    HResult rc = 0;
    std::thread([&] { rc = os_getCurrentTaskId(&later); }).join();
    EXPECT_EQ(rc, OS_OK);
    EXPECT_NE(later, 0);
}

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

TEST(OsSupportTimeTest, TimeoutRecordStates)
{
    // The timeout and tick calls work without os_init, and a zeroed record counts as stopped.
    os_timeout_t t{};
    EXPECT_EQ(os_startTimeout(nullptr, 1), OS_E_PARAM);
    EXPECT_EQ(os_checkTimeout(nullptr), OS_E_PARAM);
    EXPECT_EQ(os_isTimeoutActive(nullptr), OS_E_PARAM);
    EXPECT_EQ(os_stopTimeout(nullptr), OS_E_PARAM);

    EXPECT_EQ(os_checkTimeout(&t), OS_E_OBJ);  // stopped
    EXPECT_EQ(os_isTimeoutActive(&t), OS_E_OBJ);

    ASSERT_EQ(os_startTimeout(&t, 3600 * 1000), OS_OK);
    EXPECT_EQ(t.state, OS_TIMEOUT_RUNNING);
    EXPECT_EQ(os_checkTimeout(&t), OS_OK);
    EXPECT_EQ(os_isTimeoutActive(&t), OS_OK);

    // A duration of 0 has expired by the first check. It is os_checkTimeout that moves the record
    // to the expired state, and the record still counts as active until it is stopped.
    ASSERT_EQ(os_startTimeout(&t, 0), OS_OK);
    EXPECT_EQ(os_checkTimeout(&t), OS_W_TIMEOUT_EXPIRED);
    EXPECT_EQ(t.state, OS_TIMEOUT_EXPIRED);
    t.duration = 0xFFFFFFFF;  // an expired record stays expired
    EXPECT_EQ(os_checkTimeout(&t), OS_W_TIMEOUT_EXPIRED);
    EXPECT_EQ(os_isTimeoutActive(&t), OS_OK);
    EXPECT_EQ(os_stopTimeout(&t), OS_OK);
    EXPECT_EQ(os_isTimeoutActive(&t), OS_E_OBJ);

    t.state = 1;  // no such state
    EXPECT_EQ(os_checkTimeout(&t), OS_E_OBJ);
}

TEST(OsSupportTimeTest, TimeoutExpiresAfterItsDuration)
{
    os_timeout_t t{};
    ASSERT_EQ(os_startTimeout(&t, 20), OS_OK);
    EXPECT_TRUE(eventually([&] { return os_checkTimeout(&t) == OS_W_TIMEOUT_EXPIRED; }));
    uint32_t now = 0;
    ASSERT_EQ(os_getTickCount(&now), OS_OK);
    // Unsigned subtraction stays right across a wrap of the tick: from 0xFFFFFFF0 to 0x10 it gives
    // 32.
    EXPECT_GE(now - t.start, 20u);
}

TEST(OsSupportTimeTest, TimeoutRebasesWhenTheTickWrapped)
{
    uint32_t now = 0;
    ASSERT_EQ(os_getTickCount(&now), OS_OK);
    // A start "above now" with a long duration: as if the tick wrapped.
    os_timeout_t t{OS_TIMEOUT_RUNNING, now + 1000, 0xFFFFFFFF};
    EXPECT_EQ(os_checkTimeout(&t), OS_OK);
    EXPECT_NE(t.start, now + 1000);
    // The end is start + duration = now + 1000 + 0xFFFFFFFF, which is now + 999 modulo 2^32. After
    // the rebase at most 999 ticks remain, fewer if the tick has moved on since it was read.
    EXPECT_LE(t.duration, 999u);
}

TEST(OsSupportTimeTest, TickAdvancesMonotonically)
{
    EXPECT_EQ(os_getTickCount(nullptr), OS_E_PARAM);
    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_EQ(os_getTickCount(&a), OS_OK);
    EXPECT_EQ(os_sleep(0), OS_OK);
    EXPECT_EQ(os_sleep(5), OS_OK);
    ASSERT_EQ(os_getTickCount(&b), OS_OK);
    EXPECT_GE(b - a, 5u);
}

// Run on a thread of its own: the slice a thread asks for stays with it and
// is inherited by the threads it starts.
TEST(OsSupportSchedulingTest, AShortSliceIsGrantedWhereTheSystemHasThemAndTheNiceValueStays)
{
    EXPECT_EQ(os_getTimeSlice(nullptr), OS_E_PARAM);
    // The thread only collects results, and the checks follow after the join. GTEST_SKIP returns
    // from the function it stands in, so it has to be in the test body.
    HResult tooShort = 0;
    HResult asked = 0;
    HResult read = 0;
    // The start value is not 0, so a 0 found later was written by the call.
    uint32_t before = 1;
    uint32_t after = 1;
    int niceBefore = 0;
    int niceAfter = 0;
    std::thread thread([&] {
        errno = 0;
        niceBefore = nice(3);  // a thread of the editor at a lowered priority
        read = os_getTimeSlice(&before);
        // 99 is refused and 100 accepted, which fixes the lower limit of the request.
        tooShort = os_requestShortSlices(99);
        asked = os_requestShortSlices(100);
        // The slice is read again only if the first read worked, so an earlier error is not
        // overwritten.
        if (read == OS_OK) read = os_getTimeSlice(&after);
        errno = 0;
        // An increment of 0 returns the nice value without changing it.
        niceAfter = nice(0);
    });
    thread.join();
    EXPECT_EQ(tooShort, OS_E_PARAM);
    if (read == OS_E_SYS || asked == OS_E_SYS) {
        GTEST_SKIP() << "this system does not let a thread ask for its scheduling";
    }
    EXPECT_EQ(asked, OS_OK);
    EXPECT_EQ(read, OS_OK);
    EXPECT_EQ(niceAfter, niceBefore);
    if (before == 0) {
        GTEST_SKIP() << "this system gives threads no slices of their own";
    }
    EXPECT_EQ(after, 100u);
}

// The calling thread's own nice value (-100 when it cannot be read).
int threadNice()
{
    // -1 is a valid nice value, so errno must be cleared first to tell it from a failure.
    errno = 0;
    // Linux keeps a nice value for each thread, and the kernel thread id selects the calling one.
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    // -100 lies outside the range of nice values, -20 to 19, and so cannot be mistaken for a real
    // one.
    return value == -1 && errno != 0 ? -100 : value;
}

// Run on a thread of its own, as a reader thread lowers itself: the steps
// add to the thread's nice value up to 19, a negative count is refused, and
// neither the thread that started it nor a thread started before changes.
TEST(OsSupportSchedulingTest, LoweringAThreadsPriorityRaisesItsOwnNiceValueUpTo19)
{
    const int mainBefore = threadNice();
    ASSERT_NE(mainBefore, -100);
    struct Step {
        int steps;
        HResult result;
        int niceAfter;
    };
    // Only the reader thread fills this, and the test looks at it after the join, so it needs no
    // lock.
    std::vector<Step> steps;
    int start = 0;
    int neighbourAfter = 0;
    int childNice = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    // A thread started before the lowering keeps its value.
    std::thread neighbour([&] {
        std::unique_lock<std::mutex> hold(lock);
        // The condition is checked before sleeping, so the thread does not miss the end if it gets
        // here after the notification.
        changed.wait(hold, [&] { return done; });
        neighbourAfter = threadNice();
    });
    std::thread reader([&] {
        start = threadNice();
        // From a start value of 0 the readings are 0 for the refused -1, 0 for no steps, 3, then
        // 19 because 103 is cut to the limit, and 19 again for one more step.
        for (const int count : {-1, 0, 3, 100, 1}) {
            const HResult result = os_lowerThreadPriority(count);
            steps.push_back({count, result, threadNice()});
        }
        // A thread started afterwards inherits the lowered value.
        std::thread child([&] { childNice = threadNice(); });
        child.join();
        {
            std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        changed.notify_all();
    });
    reader.join();
    neighbour.join();
    ASSERT_NE(start, -100);
    // The limit applies here too: a test started at 18 reaches 19, not 21.
    const int afterThree = std::min(19, start + 3);
    const std::vector<std::pair<HResult, int>> expected = {
        {OS_E_PARAM, start}, {OS_OK, start}, {OS_OK, afterThree}, {OS_OK, 19}, {OS_OK, 19}};
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "steps " << steps[i].steps);
        EXPECT_EQ(steps[i].result, expected[i].first);
        EXPECT_EQ(steps[i].niceAfter, expected[i].second);
    }
    EXPECT_EQ(childNice, 19);
    // Neither this thread nor the neighbour called the function, so both must still have the value
    // read at the start.
    EXPECT_EQ(threadNice(), mainBefore);
    EXPECT_EQ(neighbourAfter, mainBefore);
}

}  // namespace
