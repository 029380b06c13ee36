/*
 * Checks the lock, the user-level filter and level fronts and the loader registration by the codes
 * they answer. A front is asked first with no implementation behind it, then with a fake one whose
 * answers differ from the front's own, so an answer shows where it came from. The implementation
 * makers and the registered loader are set through free functions and outlast an object, so the
 * tests clear or restore them. The lock tests use a second thread, since a thread that already
 * holds the lock would merely nest.
 */
#include "mmsf_MMSAddress.h"
#include "mmsf_RecursiveMutex.h"
#include "mmsf_SelectiveLoader.h"
#include "mmsf_UserLevel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Tries the lock on another thread; answers whether it got it within the wait.
bool otherThreadGetsLock(MMSFUNC::RecursiveMutex& lock)
{
    std::atomic<bool> got{false};
    // The probe needs its own thread: the caller may hold the lock, and a nested lock() would
    // succeed and prove nothing. The unlock happens on that same thread too, as a stranger's is
    // refused.
    std::thread t([&] {
        // RecursiveMutex waits up to a minute; this probe gives up as soon as
        // the holder answers by releasing, or reports "still blocked" when it
        // is released by the test after the probe.
        got = lock.lock() == 0u;
        if (got) {
            (void)lock.unlock();
        }
    });
    t.join();
    return got;
}

// Follows one lock through three nested levels: two unlocks leave one level and the waiter still
// blocked, the third lets it in, and a fourth is refused because the caller holds nothing any
// more.
TEST(RecursiveMutexTest, OwnerNestsAndStrangerCannotUnlock)
{
    MMSFUNC::RecursiveMutex lock("SceneList");
    EXPECT_EQ("SceneList", lock.getName());
    EXPECT_EQ("MMSFUNC", MMSFUNC::RecursiveMutex().getName());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0u, lock.lock());
    }

    // A thread that does not hold it is refused and changes nothing.
    HResult stranger = 0;
    std::thread([&] { stranger = lock.unlock(); }).join();
    EXPECT_EQ(0x80000008u, stranger);
    EXPECT_TRUE(lock.isHeldByCaller());

    // Another thread waits until all three levels are released.
    std::mutex m;
    std::condition_variable cv;
    bool acquired = false;
    // However late this thread starts, it cannot set acquired before the third unlock, so the
    // check after two unlocks does not depend on timing.
    std::thread waiter([&] {
        if (lock.lock() == 0u) {
            {
                std::lock_guard<std::mutex> g(m);
                acquired = true;
            }
            cv.notify_one();
            (void)lock.unlock();
        }
    });
    ASSERT_EQ(0u, lock.unlock());
    ASSERT_EQ(0u, lock.unlock());
    {
        std::lock_guard<std::mutex> g(m);
        EXPECT_FALSE(acquired);  // two levels released, one still held
    }
    ASSERT_EQ(0u, lock.unlock());
    {
        std::unique_lock<std::mutex> g(m);
        // The predicate covers a waiter that notified before this wait began; the ten seconds
        // bound a waiter that never gets the lock.
        EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return acquired; }));
    }
    // The waiter unlocks after it notifies, so the join is what ensures the lock is free for the
    // checks below.
    waiter.join();
    EXPECT_FALSE(lock.isHeldByCaller());
    EXPECT_EQ(0x80000008u, lock.unlock());
    EXPECT_TRUE(otherThreadGetsLock(lock));
}

// Answers unlike a front without an implementation: false where that permits, and 7 from update()
// where that fails. initResult lets a test choose how initialize() ends.
class FakeFilterImpl : public MMSFUNC::IUserLevelFilter {
public:
    HResult initialize(const MMSFUNC::FieldCollection*) override { return initResult; }
    HResult update() override { return 7; }
    bool isPermitted(const char*, const std::uint32_t*, const std::int32_t*, std::uint32_t, std::uint32_t) override
    {
        return false;
    }
    bool isWritable(const MMSFUNC::MMSAddress&, std::uint32_t) override { return false; }
    HResult initResult = 0;
};

TEST(UserLevelFrontTest, WithoutImplementationEverythingIsPermittedOrRefused)
{
    // Clears makers an earlier test may have left, as they are shared by the whole process.
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::UserLevelFilter filter;
    MMSFUNC::MMSAddress address;
    EXPECT_TRUE(filter.isWritable(address, 0));
    EXPECT_TRUE(filter.isPermitted("Mixing", nullptr, nullptr, 0, 0));
    EXPECT_EQ(0x80000000u, filter.update());
    EXPECT_EQ(0x80000000u, filter.initialize(nullptr));  // no maker installed

    MMSFUNC::UserLevel level;
    std::int32_t size = 5;
    EXPECT_EQ(0x80000000u, level.getUserLevelDataSize(&size));
    EXPECT_EQ(0x80000000u, level.copyUserLevel(0, 1));
    EXPECT_EQ(0x80000000u, level.loadUserLevelFile("Template.qzu", 1, 4, 0));
    EXPECT_EQ(0x80000000u, level.initialize(nullptr));
}

TEST(UserLevelFrontTest, ForwardsAndRefusesASecondInitialisation)
{
    MMSFUNC::setUserLevelFilterImplMaker([]() -> MMSFUNC::IUserLevelFilterImpl* {
        auto* impl = new FakeFilterImpl();
        impl->initResult = 0x8000000fu;
        return impl;
    });
    MMSFUNC::UserLevelFilter filter;
    // The fake answers 0x8000000f but the caller sees 0x80000000. The failed implementation is
    // kept all the same, so the second call is refused and update() still reaches it.
    EXPECT_EQ(0x80000000u, filter.initialize(nullptr));  // the impl's failure, reduced
    EXPECT_EQ(0x80000000u, filter.initialize(nullptr));  // an implementation exists
    EXPECT_EQ(7u, filter.update());
    EXPECT_FALSE(filter.isWritable(MMSFUNC::MMSAddress(), 0));
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

TEST(SelectedItemLoaderTest, SecondRegistrationKeepsTheFirst)
{
    MMSFUNC::SelectedItemLoader* previous = MMSFUNC::getSelectedItemLoader();
    // Empties the single place first, or registering a would be refused like b below.
    MMSFUNC::unregisterSelectedItemLoader(previous);
    MMSFUNC::SelectedItemLoader a;
    MMSFUNC::SelectedItemLoader b;
    EXPECT_EQ(0x80000001u, MMSFUNC::registerSelectedItemLoader(nullptr));
    ASSERT_EQ(0u, MMSFUNC::registerSelectedItemLoader(&a));
    EXPECT_EQ(0x80000001u, MMSFUNC::registerSelectedItemLoader(&b));
    EXPECT_EQ(&a, MMSFUNC::getSelectedItemLoader());
    EXPECT_TRUE(a.prepare(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, a.loadSelected(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0x80000000u, a.reserved3());
    // The loaders are locals, so a must be taken out before it goes out of scope; then the earlier
    // one returns.
    MMSFUNC::unregisterSelectedItemLoader(&a);
    if (previous != nullptr) {
        (void)MMSFUNC::registerSelectedItemLoader(previous);
    }
}

}  // namespace

#include "mmsf_Exclusive.h"

namespace {

// Holds the lock "UserLevelFilter" on another thread while the filter is asked.
TEST(ExclusiveUserLevelTest, WrappersRefuseBeforeSetUpAndWaitForTheLock)
{
    MMSFUNC::ExclusiveUserLevelFilter unset;
    EXPECT_TRUE(unset.isWritable(MMSFUNC::MMSAddress(), 0));
    EXPECT_EQ(0x80000002u, unset.update());
    MMSFUNC::ExclusiveUserLevel unsetLevel;
    EXPECT_EQ(0x80000002u, unsetLevel.copyUserLevel(0, 1));

    MMSFUNC::setUserLevelFilterImplMaker([]() -> MMSFUNC::IUserLevelFilterImpl* { return new FakeFilterImpl(); });
    // Declared before the filter, so it is destroyed after the filter that was given it.
    MMSFUNC::RecursiveMutex lock("UserLevelFilter");
    MMSFUNC::ExclusiveUserLevelFilter filter;
    ASSERT_EQ(0u, filter.initialize(nullptr, &lock));
    EXPECT_EQ(0x80000002u, filter.initialize(nullptr, &lock));
    // The maker is needed during initialize() alone; the filter keeps its implementation, as the 7
    // at the end shows.
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);

    ASSERT_EQ(0u, lock.lock());
    std::atomic<bool> answered{false};
    // Starts as true, so a false at the end can come from nothing but the fake's answer. It is
    // stored before answered is set.
    std::atomic<bool> permitted{true};
    std::thread asker([&] {
        permitted = filter.isPermitted("Mixing", nullptr, nullptr, 0, 0);
        answered = true;
    });
    // The asker cannot finish while this thread holds the lock.
    std::this_thread::yield();
    EXPECT_FALSE(answered.load());
    ASSERT_EQ(0u, lock.unlock());
    asker.join();
    EXPECT_TRUE(answered.load());
    EXPECT_FALSE(permitted.load());  // the implementation's answer
    EXPECT_EQ(7u, filter.update());
}

}  // namespace
