/*
 * Checks the log ring of a thread: prepare gives it a mutex, a name and a capacity, log formats
 * lines into it, and getLine reads them back with index 0 as the oldest line kept.
 */
#include "ThreadLogger.h"

#include "TMSMutex.h"
#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ThreadLoggerTest : public tmstest::TmsFixture {
protected:
  std::string line(TMS::ThreadLogger& logger, std::uint32_t index, HResult* result = nullptr) {
    char buffer[256];
    // The buffer is not initialised, so the helper counts on getLine to terminate it even when the
    // index is out of range. Its 256 bytes hold the longest line of 255 characters plus the
    // terminator.
    const HResult r = logger.getLine(index, buffer, sizeof(buffer));
    if (result != nullptr) *result = r;
    return buffer;
  }
};

TEST_F(ThreadLoggerTest, RingKeepsTheNewestLines) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ThreadLogger logger;
  ASSERT_EQ(logger.prepare(&mutex, "Logger", 3), 0u);
  EXPECT_EQ(logger.prepare(&mutex, "Logger", 3), 1u);
  // Four lines go into a ring of three, so A is dropped and index 0 now gives B.
  for (const char* text : {"A\n", "B\n", "C\n", "D\n"}) ASSERT_EQ(logger.log("%s", text), 0u);
  EXPECT_EQ(logger.getCount(), 3u);
  EXPECT_EQ(line(logger, 0), "B\n");
  EXPECT_EQ(line(logger, 2), "D\n");
  HResult r = 0;
  EXPECT_EQ(line(logger, 3, &r), "");
  EXPECT_EQ(r, 0x80000007u);

  ASSERT_EQ(logger.clear(), 0u);
  EXPECT_EQ(logger.getCount(), 0u);
  ASSERT_EQ(logger.log("E\n"), 0u);
  EXPECT_EQ(line(logger, 0), "E\n");
}

TEST_F(ThreadLoggerTest, PercentSignsInArgumentsStayAsGiven) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ThreadLogger logger;
  ASSERT_EQ(logger.prepare(&mutex, "Logger", 4), 0u);
  // Arguments are inserted once and the result is not formatted again, so %d and %% come out
  // unchanged.
  ASSERT_EQ(logger.log("[W] AbstractThread[%s] - %s\n", "50%d", "100%%"), 0u);
  EXPECT_EQ(line(logger, 0), "[W] AbstractThread[50%d] - 100%%\n");
}

TEST_F(ThreadLoggerTest, LongLinesAreCutAt255Characters) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ThreadLogger logger;
  ASSERT_EQ(logger.prepare(&mutex, "Logger", 2), 0u);
  const std::string longText(400, 'x');
  ASSERT_EQ(logger.log("%s", longText.c_str()), 0u);
  EXPECT_EQ(line(logger, 0), std::string(255, 'x'));
}

TEST_F(ThreadLoggerTest, UnpreparedLoggerLogsNothing) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::ThreadLogger logger;
  EXPECT_EQ(logger.log("lost\n"), 0x80000004u);  // no mutex yet
  ASSERT_EQ(logger.prepare(&mutex, "Logger", 0), 0x80000000u);
  EXPECT_EQ(logger.log("lost\n"), 0x80000000u);
  EXPECT_EQ(logger.getCount(), 0u);
  char buffer[8];
  // The null buffer is reported ahead of the missing capacity, which would otherwise give
  // 0x80000000 as in the next call.
  EXPECT_EQ(logger.getLine(0, nullptr, 8), 0x80000002u);
  EXPECT_EQ(logger.getLine(0, buffer, sizeof(buffer)), 0x80000000u);
  ASSERT_EQ(logger.prepare(&mutex, "Logger", 2), 0u);
  ASSERT_EQ(logger.release(), 0u);
  EXPECT_EQ(logger.log("lost\n"), 0x80000000u);
  EXPECT_EQ(logger.getName(), nullptr);
}

} // namespace
