/*
 * Exercises DBGC::DataLogger, a log of two fixed-size rings that drop their oldest record when
 * full. A write of kind 0 goes into both rings, one of kind 1 into ring 1 alone, so ring 1 holds
 * the combined history. The tests write through log, logV or logText, then read back by ring and
 * index, where index 0 is the oldest record still held. getCount tells how many records a ring
 * holds now, getTotalCount how many it has taken since initialize. The tests share the one object
 * instance() returns, so the fixture initialises it before each test and finalises it afterwards.
 */
#include "dbgc_DataLogger.h"

#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class DataLoggerTest : public ::testing::Test {
 protected:
  // Ring 0 gets room for 300 records and ring 1 for 1000; the counts and index limits in the tests
  // rest on these numbers. If this assertion fails, GoogleTest skips the test body.
  void SetUp() override { ASSERT_EQ(logger().initialize(0, 300, 1000), 0u); }
  void TearDown() override { (void)logger().finalize(); }
  static DBGC::DataLogger& logger() { return DBGC::DataLogger::instance(); }
};

TEST_F(DataLoggerTest, RecordKeepsEveryField) {
  ASSERT_EQ(logger().log(1, 3, "hlib_string.cpp", 42, "[E] value %d of %s\n", 7, "x"), 0u);
  DBGC::LogRecord r;
  ASSERT_EQ(logger().getRecord(1, 0, r), 0u);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.file, "hlib_string.cpp");
  EXPECT_EQ(r.line, 42);
  EXPECT_EQ(r.text, "[E] value 7 of x\n");
  // The time of the write is not known beforehand, so only bounds are checked: the year is the
  // full number and the month counts from 1.
  EXPECT_GE(r.year, 2020);
  EXPECT_GE(r.month, 1);
  EXPECT_LE(r.month, 12);
  EXPECT_GE(r.day, 1);
  EXPECT_LE(r.hour, 23);
  // Ring 1 writes stay out of the operation log.
  EXPECT_EQ(logger().getCount(0), 0u);
  EXPECT_EQ(logger().getTotalCount(0), 0u);
  EXPECT_EQ(logger().getTotalCount(1), 1u);
}

TEST_F(DataLoggerTest, FullOperationRingDropsOldestAndDebugRingKeepsAll) {
  // These 301 writes are one more than ring 0 holds: "warning 0" drops out, index 0 becomes
  // "warning 1" and index 299 "warning 300". Ring 1 has room for all of them, and the debug line
  // lands there at index 301.
  for (int i = 0; i < 301; ++i) {
    ASSERT_EQ(logger().log(0, 2, nullptr, 0, "warning %d", i), 0u);
  }
  ASSERT_EQ(logger().log(1, 1, "f", 1, "debug only"), 0u);

  EXPECT_EQ(logger().getCount(0), 300u);
  EXPECT_EQ(logger().getTotalCount(0), 301u);
  EXPECT_EQ(logger().getCount(1), 302u);
  EXPECT_EQ(logger().getTotalCount(1), 302u);

  DBGC::LogRecord r;
  ASSERT_EQ(logger().getRecord(0, 0, r), 0u);
  EXPECT_EQ(r.text, "warning 1");
  EXPECT_EQ(r.kind, 0);
  // The null file name given to log reads back as an empty string.
  EXPECT_TRUE(r.file.empty());
  ASSERT_EQ(logger().getRecord(0, 299, r), 0u);
  EXPECT_EQ(r.text, "warning 300");
  ASSERT_EQ(logger().getRecord(1, 0, r), 0u);
  EXPECT_EQ(r.text, "warning 0");
  ASSERT_EQ(logger().getRecord(1, 301, r), 0u);
  EXPECT_EQ(r.text, "debug only");
}

TEST_F(DataLoggerTest, RingWrapsManyTimesInOrder) {
  // Initialising again without finalize is allowed and replaces the capacities from SetUp. Eleven
  // writes go round 3 slots three times and 4 slots twice, so ring 0 ends with 8 to 10 and ring 1
  // with 7 to 10.
  ASSERT_EQ(logger().initialize(0, 3, 4), 0u);
  for (int i = 0; i < 11; ++i) {
    ASSERT_EQ(logger().log(0, 1, nullptr, 0, "%d", i), 0u);
  }
  const char* expected0[] = {"8", "9", "10"};
  const char* expected1[] = {"7", "8", "9", "10"};
  DBGC::LogRecord r;
  for (std::uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(logger().getRecord(0, i, r), 0u);
    EXPECT_EQ(r.text, expected0[i]) << i;
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    ASSERT_EQ(logger().getRecord(1, i, r), 0u);
    EXPECT_EQ(r.text, expected1[i]) << i;
  }
  EXPECT_EQ(logger().getTotalCount(0), 11u);
}

TEST_F(DataLoggerTest, ReadingBeyondCountCapacityAndRing) {
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(logger().log(1, 1, "f", i, "line %d", i), 0u);
  }
  DBGC::LogRecord r;
  r.text = "stale";
  // Index 999 is past the 10 records written but inside the capacity of 1000: the read succeeds
  // and gives a blank record dated 2000-01-01, so a result of 0 alone does not prove that a record
  // exists.
  EXPECT_EQ(logger().getRecord(1, 999, r), 0u);
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(r.year, 2000);
  EXPECT_EQ(r.month, 1);
  EXPECT_EQ(r.day, 1);

  r.text = "stale";
  // The first index outside the capacity is an error, yet the caller's record is still cleared.
  EXPECT_EQ(logger().getRecord(1, 1000, r), 0x80000001u);
  EXPECT_TRUE(r.text.empty());

  r.text = "untouched";
  // An unknown ring is refused before the record is touched, unlike a bad index.
  EXPECT_EQ(logger().getRecord(2, 0, r), 0x80000000u);
  EXPECT_EQ(r.text, "untouched");
  EXPECT_EQ(logger().getCount(2), 0u);
  EXPECT_EQ(logger().getTotalCount(2), 0u);
}

TEST_F(DataLoggerTest, RefusedWritesRecordNothing) {
  EXPECT_EQ(logger().log(2, 1, nullptr, 0, "x"), 0x80000000u);
  EXPECT_EQ(logger().log(-1, 1, nullptr, 0, "x"), 0x80000000u);
  // This va_list was never started, so the null format has to be refused before any argument is
  // read from it.
  va_list none {};
  EXPECT_EQ(logger().logV(0, 1, nullptr, 0, nullptr, none), 0x80000000u);
  // Ring 1 takes writes of both kinds, so its counts would show a record left by the refused kind
  // 0 call as well.
  EXPECT_EQ(logger().getTotalCount(1), 0u);
  EXPECT_EQ(logger().getCount(1), 0u);
}

// A line as long as the longest path makes it is kept whole, on the
// terminal's side of the log (the export writes the record's text) as in
// the record; a longer one is never cut at its end without a sign: a
// formatted one ends in "...", a prepared one keeps its end (its reason and
// line feed) after a "..." in its middle.
TEST_F(DataLoggerTest, ALineKeepsAWholePathAndALongerOneSaysWhereItWasCut) {
  // The slash and 4094 letters make 4095 characters, which with the terminating zero fill Linux's
  // PATH_MAX of 4096.
  const std::string path = "/" + std::string(4094, 'p');
  ASSERT_EQ(logger().log(1, 3, nullptr, 0, "[E] cannot save \"%s\": No space left on device\n", path.c_str()), 0u);
  const std::string prepared = "[E] Saver - cannot save \"" + path + "\": No space left on device\n";
  ASSERT_EQ(logger().logText(1, 3, nullptr, 0, prepared.c_str(), "Cannot save"), 0u);
  const std::string longText(DBGC::DBGC_LOG_TEXT_MAX + 600, 'a');
  ASSERT_EQ(logger().log(1, 1, nullptr, 0, "%s%s", longText.c_str(), "tail"), 0u);
  const std::string longLine = longText + ": the reason\n";
  ASSERT_EQ(logger().logText(1, 3, nullptr, 0, longLine.c_str(), longLine.c_str()), 0u);

  DBGC::LogRecord r;
  ASSERT_EQ(logger().getRecord(1, 0, r), 0u);
  EXPECT_EQ(r.text, "[E] cannot save \"" + path + "\": No space left on device\n");
  ASSERT_EQ(logger().getRecord(1, 1, r), 0u);
  EXPECT_EQ(r.text, prepared);
  ASSERT_EQ(logger().getRecord(1, 2, r), 0u);
  EXPECT_EQ(r.text.size(), DBGC::DBGC_LOG_TEXT_MAX);
  // The three dots count towards the limit, so three fewer letters of the text remain.
  EXPECT_EQ(r.text, std::string(DBGC::DBGC_LOG_TEXT_MAX - 3, 'a') + "...");
  ASSERT_EQ(logger().getRecord(1, 3, r), 0u);
  EXPECT_EQ(r.text.size(), DBGC::DBGC_LOG_TEXT_MAX);
  // The reason with its line feed is 13 characters long, so the kept end holds that many fewer
  // letters. Beginning, dots and end together come to exactly DBGC_LOG_TEXT_MAX.
  const std::string end = std::string(DBGC::DBGC_LOG_TEXT_END_KEPT - 13, 'a') + ": the reason\n";
  EXPECT_EQ(r.text, std::string(DBGC::DBGC_LOG_TEXT_MAX - DBGC::DBGC_LOG_TEXT_END_KEPT - 3, 'a') + "..." + end);
  EXPECT_EQ(r.userText, r.text);
}

// A record's names from outside show their control characters escaped
// (the Log screen and the export show the record's text); a text made ready
// by its caller is kept as given, with the line in the user's terms beside
// it, and a cut never splits a character.
TEST_F(DataLoggerTest, ArgumentsAreEscapedPreparedTextsKeptAndCutBetweenCharacters) {
  ASSERT_EQ(logger().log(0, 3, nullptr, 0, "[E] cannot save \"%s\"\n", "a\x1b[2J\r\n[i] forged"), 0u);
  ASSERT_EQ(logger().logText(0, 3, "Saver.cpp", 7, "[E] Saver - cannot save \"/x/Show.qzf\"\n",
                             "Cannot save \"Show.qzf\""),
            0u);
  // The kept beginning ends one byte into "シ", the kept end begins one
  // byte into "ン": neither character is split.
  const std::size_t head = DBGC::DBGC_LOG_TEXT_MAX - DBGC::DBGC_LOG_TEXT_END_KEPT - 3;
  // A plain cut would keep head bytes, the last being the first of three in "シ", so the beginning
  // shrinks to head - 1. The last DBGC_LOG_TEXT_END_KEPT bytes would start with two stray bytes of
  // "ン", so the end shrinks by 2. The result is 3 bytes under the limit.
  const std::string cutInside = std::string(head - 1, 'a') + "シ" + std::string(900, 'b') + "ン" +
                                std::string(DBGC::DBGC_LOG_TEXT_END_KEPT - 2, 'z');
  ASSERT_EQ(logger().logText(1, 1, nullptr, 0, cutInside.c_str(), cutInside.c_str()), 0u);
  EXPECT_EQ(logger().logText(2, 1, nullptr, 0, "x"), 0x80000000u);
  EXPECT_EQ(logger().logText(1, 1, nullptr, 0, nullptr), 0x80000000u);

  DBGC::LogRecord r;
  ASSERT_EQ(logger().getRecord(0, 0, r), 0u);
  EXPECT_EQ(r.text, "[E] cannot save \"a\\x1b[2J\\r\\n[i] forged\"\n");
  // Only logText supplies a line in the user's terms; a record made by log leaves it empty.
  EXPECT_EQ(r.userText, "");
  ASSERT_EQ(logger().getRecord(0, 1, r), 0u);
  EXPECT_EQ(r.text, "[E] Saver - cannot save \"/x/Show.qzf\"\n");
  EXPECT_EQ(r.userText, "Cannot save \"Show.qzf\"");
  EXPECT_EQ(r.file, "Saver.cpp");
  EXPECT_EQ(r.line, 7);
  EXPECT_EQ(r.level, 3);
  EXPECT_GE(r.year, 2020);
  // The two kind 0 records went into ring 1 too, so the cut line is its third.
  ASSERT_EQ(logger().getRecord(1, 2, r), 0u);
  EXPECT_EQ(r.text, std::string(head - 1, 'a') + "..." + std::string(DBGC::DBGC_LOG_TEXT_END_KEPT - 2, 'z'));
  EXPECT_EQ(r.userText, r.text);
  EXPECT_EQ(logger().getTotalCount(0), 2u);
  EXPECT_EQ(logger().getTotalCount(1), 3u);
}

TEST_F(DataLoggerTest, FailedRingAllocationLeavesOtherRingWorking) {
  EXPECT_EQ(logger().initialize(0, 0, 5), 0x80000001u);
  // The write reports that ring 0 is missing, but the record still reaches ring 1, as the count of
  // 1 on the next line shows.
  EXPECT_EQ(logger().log(0, 2, nullptr, 0, "w"), 0x80000003u);
  EXPECT_EQ(logger().getCount(1), 1u);
  DBGC::LogRecord r;
  r.text = "stale";
  EXPECT_EQ(logger().getRecord(0, 0, r), 0x80000003u);
  EXPECT_TRUE(r.text.empty());

  EXPECT_EQ(logger().initialize(7, 5, 5), 0x80000002u);   // no such heap
  // Ring 0 fails at this size with the same code as an unknown heap, while ring 1 with its 5
  // records still accepts the debug write below.
  EXPECT_EQ(logger().initialize(0, 0x1000000u, 5), 0x80000002u);
  EXPECT_EQ(logger().log(1, 1, nullptr, 0, "d"), 0u);
}

TEST_F(DataLoggerTest, ReinitializeDropsRecordsAndTotals) {
  ASSERT_EQ(logger().log(0, 1, nullptr, 0, "a"), 0u);
  // The capacities are unchanged, yet both rings start empty and the totals go back to 0.
  ASSERT_EQ(logger().initialize(0, 300, 1000), 0u);
  EXPECT_EQ(logger().getCount(0), 0u);
  EXPECT_EQ(logger().getCount(1), 0u);
  EXPECT_EQ(logger().getTotalCount(1), 0u);
}

TEST_F(DataLoggerTest, FinalizeRefusesEverythingUntilInitialize) {
  ASSERT_EQ(logger().log(0, 1, nullptr, 0, "a"), 0u);
  ASSERT_EQ(logger().finalize(), 0u);
  // A second finalize is an error, and so are writes and reads; the counts merely answer 0.
  EXPECT_EQ(logger().finalize(), 0x80000000u);
  EXPECT_EQ(logger().log(1, 1, nullptr, 0, "late"), 0x80000000u);
  EXPECT_EQ(logger().getCount(0), 0u);
  EXPECT_EQ(logger().getTotalCount(0), 0u);
  DBGC::LogRecord r;
  EXPECT_EQ(logger().getRecord(0, 0, r), 0x80000000u);
  ASSERT_EQ(logger().initialize(0, 300, 1000), 0u);  // TearDown finalizes again
}

TEST_F(DataLoggerTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // Threads 0 and 2 write kind 0, threads 1 and 3 kind 1. Ring 1 therefore receives 4 * 250 =
    // 1000 records, exactly its capacity, and ring 0 receives 500 and keeps 300. A lost update
    // under contention would lower a total.
    writers.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) {
        (void)DBGC::DataLogger::instance().log(t % 2, 1, "thread", t, "t%d i%d", t, i);
      }
    });
  }
  for (std::thread& w : writers) {
    w.join();
  }
  EXPECT_EQ(logger().getTotalCount(1), static_cast<std::uint32_t>(kThreads * kPerThread));
  EXPECT_EQ(logger().getTotalCount(0), static_cast<std::uint32_t>(kThreads / 2 * kPerThread));
  EXPECT_EQ(logger().getCount(0), 300u);
  EXPECT_EQ(logger().getCount(1), 1000u);
}

}  // namespace
