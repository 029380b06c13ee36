#include "TMSMutex.h"

#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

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
