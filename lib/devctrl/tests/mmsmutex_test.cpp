/*
 * Checks the three lock levels for sharing, recursion, ownership, failure answers and behaviour
 * under contention. Most tests go through MMSMutex; those for a missing semaphore build a
 * PrmSemaphore directly with ids 0. Ownership is tied to the thread, so competing calls run on
 * std::async threads. The last part of the contention tests puts a real field behind the lock and
 * looks for torn pairs of values.
 */
#include "devctrl_MMSMutex.h"
#include "devctrl_PrmSemaphore.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

constexpr auto kWait = std::chrono::seconds(30);

// Runs fn on another thread and waits (bounded) for its result.
template <typename Fn>
auto onOtherThread(Fn fn)
{
    // std::launch::async forces a separate thread. A deferred task would run inside get() on the
    // calling thread, which may already own the level and would simply re-enter it.
    auto task = std::async(std::launch::async, fn);
    EXPECT_EQ(std::future_status::ready, task.wait_for(kWait));
    return task.get();
}

TEST(MmsMutex, SharedReadersTogether)
{
    DeviceControl::MMSMutex lock;
    ASSERT_TRUE(lock.isValid());
    ASSERT_EQ(0u, lock.lockShared());
    // Another thread takes the shared level while this one holds it.
    EXPECT_EQ(0u, onOtherThread([&] {
                  // The result is kept before unlocking, so the test judges the lock call and not
                  // the unlock.
                  const HResult r = lock.lockShared();
                  (void)lock.unlockShared();
                  return r;
              }));
    EXPECT_EQ(0u, lock.unlockShared());
}

TEST(MmsMutex, ExclusiveIsRecursiveForItsOwnerAndKeepsOthersOut)
{
    DeviceControl::MMSMutex lock;
    ASSERT_EQ(0u, lock.lockExclusive());
    // Re-entry raises the depth from 0 to 1, so two unlocks are needed before the other thread can
    // get in.
    ASSERT_EQ(0u, lock.lockExclusive());
    std::atomic<bool> acquired{false};
    // Signals only that the thread is running; it may not have reached lockExclusive yet.
    std::promise<void> started;
    auto other = std::async(std::launch::async, [&] {
        started.set_value();
        (void)lock.lockExclusive();
        // Set while the level is held, so a true value proves that the owner had let go
        // completely.
        acquired = true;
        (void)lock.unlockExclusive();
    });
    ASSERT_EQ(std::future_status::ready, started.get_future().wait_for(kWait));
    // An unlock by a thread that does not own the level fails and changes nothing.
    EXPECT_EQ(0x80000000u, onOtherThread([&] { return lock.unlockExclusive(); }));
    EXPECT_EQ(0u, lock.unlockExclusive());
    EXPECT_FALSE(acquired.load());  // still held once
    EXPECT_EQ(0u, lock.unlockExclusive());
    ASSERT_EQ(std::future_status::ready, other.wait_for(kWait));
    EXPECT_TRUE(acquired.load());
}

TEST(MmsMutex, ControlLevelCountedPerOwner)
{
    DeviceControl::MMSMutex lock;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0u, lock.lockControl());
    }
    // The first lock takes the semaphore at depth 0; the next two raise the depth to 1 and then 2.
    EXPECT_EQ(2, lock.semaphore()->depth(2));
    EXPECT_EQ(0x80000000u, onOtherThread([&] { return lock.unlockControl(); }));
    std::atomic<bool> acquired{false};
    auto other = std::async(std::launch::async, [&] {
        (void)lock.lockControl();
        acquired = true;
        (void)lock.unlockControl();
    });
    // These two unlocks lower the depth from 2 to 0 without signalling the semaphore, so the other
    // thread stays out.
    EXPECT_EQ(0u, lock.unlockControl());
    EXPECT_EQ(0u, lock.unlockControl());
    EXPECT_FALSE(acquired.load());
    EXPECT_EQ(0u, lock.unlockControl());  // the last release signals the semaphore
    ASSERT_EQ(std::future_status::ready, other.wait_for(kWait));
    EXPECT_TRUE(acquired.load());
    // The other thread has finished its own unlock by now, which puts the owner back to -1.
    EXPECT_EQ(-1, lock.semaphore()->owner(2));
    EXPECT_EQ(0x80000000u, lock.unlockControl());  // no owner
}

TEST(MmsMutex, OrderedLevelsAcrossThreadsNeverDeadlock)
{
    DeviceControl::MMSMutex lock;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            (void)lock.lockControl();
            (void)lock.lockExclusive();
            // Counts the threads between lock and unlock; with the exclusive level held this can
            // only give 1.
            const int now = ++inside;
            int seen = maxInside.load();
            // Raises the recorded maximum without a lock. A failed exchange reloads seen, and the
            // loop ends once seen is at least now.
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
            }
            // Must come before the unlocks, or the next thread could enter and count 2 without any
            // real overlap.
            --inside;
            (void)lock.unlockExclusive();
            (void)lock.unlockControl();
        }
        return 0;
    };
    auto a = std::async(std::launch::async, worker);
    auto b = std::async(std::launch::async, worker);
    ASSERT_EQ(std::future_status::ready, a.wait_for(kWait));
    ASSERT_EQ(std::future_status::ready, b.wait_for(kWait));
    // A 2 would mean that both workers were inside together, and a 0 that neither got there.
    EXPECT_EQ(1, maxInside.load());
}

TEST(MmsMutex, UnlockWithoutOwnerFails)
{
    // The owner starts at -1, which unlockLevel never uses for a caller, so both unlocks fail. Ids
    // of 0 also keep it from triggering the debug break.
    DeviceControl::PrmSemaphore direct(0, 0);
    EXPECT_EQ(0x80000000u, direct.unlockExclusive());
    EXPECT_EQ(0x80000000u, direct.unlockControl());
}

TEST(MmsMutex, FieldWritersAndReadersAcrossThreads)
{
    DeviceControl::MMSMutex lock;
    MMS::Field field(nullptr, &lock);
    const char* xml =
        "<function name=\"Mixing\"><collections><parameter name=\"A\" type=\"int32_t\"/>"
        "<parameter name=\"B\" type=\"int32_t\"/></collections></function>";
    ASSERT_EQ(0u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, xml, 1000, MMS::LOAD_START));
    const std::uint32_t a[1] = {0};
    const std::uint32_t b[1] = {1};
    const std::uint32_t idx[1] = {0};
    // Writers keep A == B inside one exclusive section; readers under the
    // shared level never see them apart.
    auto writer = [&](std::int32_t base) {
        for (std::int32_t i = 0; i < 300; ++i) {
            MMS::MutexLock section(&lock, MMS::LOCK_CONTROL | MMS::LOCK_EXCLUSIVE);
            (void)field.setValue(HVariant(base + i), nullptr, a, idx, 1, 1, false, 0, 0, nullptr);
            (void)field.setValue(HVariant(base + i), nullptr, b, idx, 1, 1, false, 0, 0, nullptr);
        }
        return 0;
    };
    auto reader = [&] {
        int mismatches = 0;
        for (int i = 0; i < 300; ++i) {
            // Both reads belong to one section; with a section for each, a writer could change the
            // pair between them.
            MMS::MutexLock section(&lock, MMS::LOCK_SHARED);
            HVariant va;
            HVariant vb;
            (void)field.getValue(&va, nullptr, nullptr, a, idx, 1, false, 0);
            (void)field.getValue(&vb, nullptr, nullptr, b, idx, 1, false, 0);
            // Mismatches are counted and returned, so the verdict is given on the test thread.
            mismatches += va.toInt() != vb.toInt() ? 1 : 0;
        }
        return mismatches;
    };
    // The writers use separate ranges, 1000 to 1299 and 5000 to 5299, so a pair mixed from both
    // would show up as a mismatch.
    auto w1 = std::async(std::launch::async, writer, 1000);
    auto w2 = std::async(std::launch::async, writer, 5000);
    auto r1 = std::async(std::launch::async, reader);
    ASSERT_EQ(std::future_status::ready, w1.wait_for(kWait));
    ASSERT_EQ(std::future_status::ready, w2.wait_for(kWait));
    ASSERT_EQ(std::future_status::ready, r1.wait_for(kWait));
    EXPECT_EQ(0, r1.get());
}

}  // namespace

namespace {

// A level that cannot be acquired is answered with a failure, and the caller
// is not recorded as its owner.
TEST(MmsMutex, FailedAcquisitionIsReported)
{
    DeviceControl::PrmSemaphore broken(0, 0);  // no "MMSCtrl" semaphore behind it
    EXPECT_EQ(0x80000000u, broken.lockControl());
    // lockLevel returns before it stores an owner, which is why the unlock below is refused too.
    EXPECT_EQ(-1, broken.owner(2));
    EXPECT_EQ(0x80000000u, broken.unlockControl());
}

}  // namespace
