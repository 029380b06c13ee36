#include "TMSMutex.h"

#include "os_support.h"
#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class TMSMutexTest : public tmstest::TmsFixture {};

TEST_F(TMSMutexTest, OwnerMustUnlockAsOftenAsItLocked) {
  TMS::TMSMutex mutex("Test");
  ASSERT_TRUE(mutex.isValid());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mutex.lock(), 0u);

  std::atomic<bool> acquired{false};
  std::promise<void> started;
  std::thread other([&] {
    started.set_value();
    EXPECT_EQ(mutex.lock(), 0u);
    acquired = true;
    EXPECT_EQ(mutex.unlock(), 0u);
  });
  started.get_future().wait();
  EXPECT_EQ(mutex.unlock(), 0u);
  EXPECT_EQ(mutex.unlock(), 0u);
  EXPECT_FALSE(acquired.load());  // still held once: the other task cannot have it
  EXPECT_TRUE(mutex.isOwnedByCaller());
  EXPECT_EQ(mutex.unlock(), 0u);
  other.join();
  EXPECT_TRUE(acquired.load());
}

// A thread the OS layer can give no task id (its ids for threads outside
// the task table all taken) is not turned away: its lock waits for the
// holder like any other and its unlock lets the next one in.
TEST_F(TMSMutexTest, AThreadWithoutATaskIdWaitsForTheLockLikeAnyOther) {
  TMS::TMSMutex mutex("Test");
  std::mutex gate;
  std::condition_variable released;
  bool done = false;
  std::vector<std::thread> holders;  // each keeps one id of the OS layer until done
  auto releaseHolders = [&] {
    {
      std::lock_guard<std::mutex> lock(gate);
      done = true;
    }
    released.notify_all();
    for (std::thread& t : holders) t.join();
  };
  bool exhausted = false;
  for (std::uint32_t i = 0; i <= OS_FOREIGN_SLOT_COUNT && !exhausted; ++i) {
    std::promise<HResult> asked;
    std::future<HResult> answer = asked.get_future();
    holders.emplace_back([&, p = std::move(asked)]() mutable {
      std::uint16_t id = 0;
      p.set_value(os_getCurrentTaskId(&id));
      std::unique_lock<std::mutex> lock(gate);
      released.wait(lock, [&] { return done; });
    });
    exhausted = answer.get() == OS_W_NO_TASK_ID;
  }
  if (!exhausted) {
    releaseHolders();
    GTEST_SKIP() << "the OS layer gave every thread an id";
  }

  ASSERT_EQ(mutex.lock(), 0u);
  ASSERT_EQ(mutex.lock(), 0u);
  std::atomic<bool> acquired{false};
  std::promise<void> started;
  HResult outsiderLock = 1;
  HResult outsiderUnlock = 1;
  HResult outsiderId = 0;
  std::thread outsider([&] {
    std::uint16_t id = 0;
    outsiderId = os_getCurrentTaskId(&id);
    started.set_value();
    outsiderLock = mutex.lock();
    acquired = true;
    outsiderUnlock = mutex.unlock();
  });
  started.get_future().wait();
  EXPECT_EQ(mutex.unlock(), 0u);
  EXPECT_FALSE(acquired.load());  // still held once
  EXPECT_EQ(mutex.unlock(), 0u);
  outsider.join();
  releaseHolders();
  EXPECT_EQ(outsiderId, OS_W_NO_TASK_ID);
  EXPECT_EQ(outsiderLock, 0u);
  EXPECT_EQ(outsiderUnlock, 0u);
  EXPECT_TRUE(acquired.load());
  EXPECT_FALSE(mutex.isOwnedByCaller());
  // Free again: the test's own thread takes it at once.
  EXPECT_EQ(mutex.lock(), 0u);
  EXPECT_EQ(mutex.unlock(), 0u);
}

TEST_F(TMSMutexTest, UnlockByAnotherTaskIsRefused) {
  TMS::TMSMutex mutex(nullptr);
  ASSERT_EQ(mutex.lock(), 0u);
  std::thread other([&] { EXPECT_EQ(mutex.unlock(), 0x80000005u); });
  other.join();
  EXPECT_TRUE(mutex.isOwnedByCaller());
  EXPECT_EQ(mutex.unlock(), 0u);
  EXPECT_EQ(mutex.unlock(), 0x80000005u);  // nobody holds it: refused, nothing signalled
}

TEST_F(TMSMutexTest, LockerOnNullMutexDoesNothing) {
  TMS::TMSMutexLocker locker(nullptr);
  EXPECT_EQ(locker.result(), 0x80000000u);
}

TEST_F(TMSMutexTest, LockerReleasesOnScopeEnd) {
  TMS::TMSMutex mutex("Scoped");
  {
    TMS::TMSMutexLocker locker(&mutex);
    EXPECT_EQ(locker.result(), 0u);
    EXPECT_TRUE(mutex.isOwnedByCaller());
  }
  EXPECT_FALSE(mutex.isOwnedByCaller());
}

TEST_F(TMSMutexTest, PlainSemaphoreMutex) {
  std::uint16_t id = 0;
  EXPECT_EQ(tms_createMutex(nullptr, "x"), 0x80000000u);
  ASSERT_EQ(tms_createMutex(&id, "Sock"), 0u);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(tms_lockMutex(id), 0u);
  EXPECT_EQ(tms_unlockMutex(id), 0u);
  EXPECT_EQ(tms_deleteMutex(id), 0u);
  std::uint16_t task = 0;
  EXPECT_EQ(tms_getCurrentTaskId(&task), 0u);
  EXPECT_NE(task & 0x8000u, 0u);
}

} // namespace
