/*
 * Exercises HFastLock, a recursive exclusive lock that can also be held shared, where the caller
 * passes its own thread id to lock and unlock. The tests get ids from myThreadId and inspect state
 * through getOwner, where -1 means nobody, and the two counts. CallbackLog is static state shared
 * by the tests that install it, so each of them empties it first and compares the whole event
 * sequence at the end. Signal lets a second thread report that it got the lock; results that
 * thread writes to plain variables are read only after join.
 */
#include "hlib_HFastLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr auto kBound = std::chrono::seconds(5);

// Records every callback with its thread id, in the order the lock made them
// (callbacks run under the lock's own mutex).
struct CallbackLog {
    static std::mutex mutex;
    static std::vector<std::pair<char, int32_t>> events;
    static void onLock(int32_t t)
    {
        // The log needs its own mutex because take() runs on the test thread without holding the
        // lock under test.
        std::lock_guard<std::mutex> g(mutex);
        events.emplace_back('L', t);
    }
    static void onUnlock(int32_t t)
    {
        std::lock_guard<std::mutex> g(mutex);
        events.emplace_back('U', t);
    }
    static std::vector<std::pair<char, int32_t>> take()
    {
        std::lock_guard<std::mutex> g(mutex);
        // Leaves the vector empty, so events of one test can't show up in the next one's
        // comparison.
        return std::exchange(events, {});
    }
};
std::mutex CallbackLog::mutex;
std::vector<std::pair<char, int32_t>> CallbackLog::events;

// Returns 0 if the call fails, an id that lock() refuses, so a failure here also shows in the test
// using it.
int32_t myThreadId()
{
    int32_t id = 0;
    EXPECT_EQ(hlib_getCurrentThreadId(&id), H_OK);
    return id;
}

// A flag another thread raises; waits are bounded.
struct Signal {
    // One-shot: raised is never cleared. It is changed and tested under m, so a raise() that comes
    // before wait() isn't lost and a spurious wake-up doesn't count. wait() returns false if the
    // flag is still down after kBound.
    std::mutex m;
    std::condition_variable cv;
    bool raised = false;
    void raise()
    {
        std::lock_guard<std::mutex> g(m);
        raised = true;
        cv.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, kBound, [this] { return raised; });
    }
};

TEST(FastLockTest, ThreadIdsAreRealAndDistinct)
{
    EXPECT_EQ(hlib_getCurrentThreadId(nullptr), H_FAIL);
    const int32_t mine = myThreadId();
    EXPECT_NE(mine, 0);
    EXPECT_NE(mine, -1);
    EXPECT_EQ(myThreadId(), mine);
    int32_t other = 0;
    // The calling thread is still alive while the other one runs, so the system can't hand the
    // same id to both. The join comes before other is read.
    std::thread([&] { other = myThreadId(); }).join();
    EXPECT_NE(other, mine);
}

TEST(FastLockTest, OwnerRecursesAndMustUnlockAsOftenAsItLocked)
{
    HFastLock lock(&CallbackLog::onLock, &CallbackLog::onUnlock);
    (void)CallbackLog::take();
    const int32_t me = myThreadId();
    ASSERT_EQ(lock.lock(me), H_OK);
    ASSERT_EQ(lock.lock(me), H_OK);  // re-entry: no callback
    EXPECT_EQ(lock.getExclusiveCount(), 2);

    int32_t other = 0;
    Signal acquired;
    // The waiter may start before or after the first unlock below. Both orders give the same
    // result, as the count is 2 or 1 until the second unlock.
    std::thread waiter([&] {
        other = myThreadId();
        if (lock.lock(other) == H_OK) {
            acquired.raise();
            (void)lock.unlock(other);
        }
    });

    ASSERT_EQ(lock.unlock(me), H_OK);
    // Still held by this thread: nobody else can have it.
    EXPECT_EQ(lock.getOwner(), me);
    EXPECT_EQ(lock.getExclusiveCount(), 1);
    ASSERT_EQ(lock.unlock(me), H_OK);
    EXPECT_TRUE(acquired.wait());
    // The waiter raises its signal while still holding the lock. Only after the join is its unlock
    // certain to be done, so the owner can be checked for -1 and the log compared.
    waiter.join();
    EXPECT_EQ(lock.getOwner(), -1);

    // The lock callback comes once per acquisition from free, the unlock callback on each unlock:
    // two locks and two unlocks by this thread give one L and two U.
    const std::vector<std::pair<char, int32_t>> expected = {
        {'L', me}, {'U', me}, {'U', me}, {'L', other}, {'U', other}};
    EXPECT_EQ(CallbackLog::take(), expected);
}

TEST(FastLockTest, UnlockByAnotherThreadIsRefusedAndLeavesTheLock)
{
    HFastLock lock;
    const int32_t me = myThreadId();
    ASSERT_EQ(lock.lock(me), H_OK);
    // Starts as H_OK, so the test passes only if the refusal was really returned.
    HResult foreign = H_OK;
    std::thread([&] { foreign = lock.unlock(myThreadId()); }).join();
    EXPECT_EQ(foreign, H_FAIL);
    EXPECT_EQ(lock.getOwner(), me);
    EXPECT_EQ(lock.getExclusiveCount(), 1);
    EXPECT_EQ(lock.unlock(me), H_OK);
    EXPECT_EQ(lock.unlock(me), H_FAIL);  // no longer the owner
}

TEST(FastLockTest, NoThreadIdNeverOwnsTheLock)
{
    HFastLock lock;
    // -1 is also what getOwner() reports for a free lock, so it can't be accepted as a caller's
    // id.
    EXPECT_EQ(lock.lock(-1), H_FAIL);
    EXPECT_EQ(lock.lock(0), H_FAIL);
    EXPECT_EQ(lock.lockShared(-1), H_FAIL);
    EXPECT_EQ(lock.getOwner(), -1);
    EXPECT_EQ(lock.getExclusiveCount(), 0);
    EXPECT_EQ(lock.unlockShared(myThreadId()), H_FAIL);  // none held
}

TEST(FastLockTest, SharedLockWaitsForTheOwnersLastUnlock)
{
    HFastLock lock(&CallbackLog::onLock, &CallbackLog::onUnlock);
    (void)CallbackLog::take();
    const int32_t me = myThreadId();
    ASSERT_EQ(lock.lock(me), H_OK);
    ASSERT_EQ(lock.lock(me), H_OK);
    ASSERT_EQ(lock.lockShared(me), H_OK);  // the owner reads at once
    EXPECT_EQ(lock.getSharedCount(), 1);
    ASSERT_EQ(lock.unlockShared(me), H_OK);

    int32_t reader = 0;
    Signal acquired;
    std::thread other([&] {
        reader = myThreadId();
        if (lock.lockShared(reader) == H_OK) {
            acquired.raise();
        }
    });
    ASSERT_EQ(lock.unlock(me), H_OK);
    // One of the two exclusive holds remains, so the count is 0 whether or not the reader has
    // reached lockShared yet.
    EXPECT_EQ(lock.getSharedCount(), 0);  // the reader is still shut out
    ASSERT_EQ(lock.unlock(me), H_OK);
    EXPECT_TRUE(acquired.wait());
    other.join();
    EXPECT_EQ(lock.getSharedCount(), 1);
    // Any thread may release a shared lock.
    EXPECT_EQ(lock.unlockShared(me), H_OK);

    // In order: the first lock; unlockShared by the owner; the two unlocks; the reader getting in;
    // this thread releasing the reader's hold. The owner's own lockShared logs no L, but its
    // release logs a U. The last event carries the id passed to unlockShared, not the reader's.
    const std::vector<std::pair<char, int32_t>> expected = {
        {'L', me}, {'U', me}, {'U', me}, {'U', me}, {'L', reader}, {'U', me}};
    EXPECT_EQ(CallbackLog::take(), expected);
}

TEST(FastLockTest, WritersExcludeEachOtherAndReaders)
{
    HFastLock lock;
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    long counter = 0;  // guarded by the lock only
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            const int32_t me = myThreadId();
            for (int r = 0; r < kRounds; ++r) {
                ASSERT_EQ(lock.lock(me), H_OK);
                // Read and write are split so that two writers inside together would lose an
                // increment, leaving the total below 4 x 2000 = 8000.
                const long before = counter;
                counter = before + 1;
                ASSERT_EQ(lock.unlock(me), H_OK);
                ASSERT_EQ(lock.lockShared(me), H_OK);
                // While this thread holds the lock shared no writer may own it, so any owner other
                // than -1 is a violation. Several threads may count one at once, hence the atomic.
                if (lock.getOwner() != -1) {
                    ++torn;  // a writer inside while reading
                }
                ASSERT_EQ(lock.unlockShared(me), H_OK);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
