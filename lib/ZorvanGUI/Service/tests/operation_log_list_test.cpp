// The operation-log list: rows copied from the data logger's rings, the
// time key, sorting by time and by message, and what an unreadable record
// or a logger without its lock gives.
#include "Service/LogItemCacheList.h"

#include "ThreadRepository.h"
#include "dbgc_DataLogger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ZORVAN::LogItemCache;
using ZORVAN::LogItemCacheList;

// Checks the log list in three layers: the plain functions that build a row and its time key, the
// sorting, and update, which copies a ring of the logger into rows. The sort tests skip the logger
// and add rows built from olRecord, while the OperationLogList fixture uses the one shared logger
// and initializes it before each test. Failing reads are produced by a subclass that replaces the
// two calls through which update gets its records. Rows remember their place in the ring, and the
// tests use that index to see where sorting moved them.
DBGC::LogRecord olRecord(const char* text, int year, int month, int day, int hour, int minute, int second)
{
    DBGC::LogRecord r;
    r.text = text;
    r.year = year;
    r.month = static_cast<std::uint8_t>(month);
    r.day = static_cast<std::uint8_t>(day);
    r.hour = static_cast<std::uint8_t>(hour);
    r.minute = static_cast<std::uint8_t>(minute);
    r.second = static_cast<std::uint8_t>(second);
    return r;
}

// A list whose rows are made from records given by the test, as update
// makes them from the logger's.
class OlListOfRecords : public LogItemCacheList {
public:
    OlListOfRecords() : LogItemCacheList(0, 0, 0) {}
    void add(const DBGC::LogRecord& record)
    {
        // The index is the number of rows already present, so the first record gets 0, the next 1,
        // as in a ring read from its oldest record.
        rows.push_back(ZORVAN::logRowFromRecord(record, static_cast<std::int32_t>(rows.size())));
        // Set on the row inside the vector, after the push; update leaves its rows with the same
        // owner.
        rows.back().owner = this;
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const LogItemCache& row : rows) {
            out.push_back(row.message);
        }
        return out;
    }
    // Gives the original positions in their present order: {3, 1, 0} means that the row added
    // fourth now comes first.
    std::vector<int> order() const
    {
        std::vector<int> out;
        for (const LogItemCache& row : rows) {
            out.push_back(row.recordIndex);
        }
        return out;
    }
};

// A list over a logger whose reads of some records fail: the failing read
// leaves the record as it was given (the logger's answer for a ring above
// 1), or writes nonsense into it first.
class OlListWithFailingReads : public LogItemCacheList {
public:
    OlListWithFailingReads() : LogItemCacheList(0, 0, 0) {}
    // With three records, 1 is the middle one, so there is a good read both before and after the
    // failure.
    std::uint32_t failAt = 1;
    bool scribble = false;

protected:
    std::uint32_t recordCount(std::uint32_t /*ring*/) override { return 3; }
    // Stands in for the logger's read. The out record matters even on failure, because update
    // still makes a row for that index.
    HResult readRecord(std::uint32_t /*ring*/, std::uint32_t index, DBGC::LogRecord& out) override
    {
        if (index == failAt) {
            if (scribble) {
                out = DBGC::LogRecord();
            }
            return DBGC::DBGC_E_FAIL;
        }
        out = olRecord(index == 0 ? "first" : "third", 2030, 5, 6, 7, 8, 9);
        // The good records carry values other than the defaults, so anything left over from the
        // first record would show in the row of the failed one.
        out.kind = 1;
        out.level = 3;
        out.file = "mixer.cpp";
        out.line = 12;
        return 0;
    }
};

class OperationLogList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_os.result(), 0u);
        // The second number is the size of ring 0. With 300 entries, the few records of a test do
        // not push each other out.
        ASSERT_EQ(logger().initialize(0, 300, 1000), 0u);
    }
    void TearDown() override { (void)logger().finalize(); }
    // One logger serves the whole process, so records and settings would carry over between tests
    // without initialize and finalize around each.
    static DBGC::DataLogger& logger() { return DBGC::DataLogger::instance(); }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for as
    // long as the fixture uses the logger.
    TMS::TMSInitializer m_os;
};

TEST(OperationLogTimeKey, GrowsWithTheDateAndTimeWithoutACalendar)
{
    struct Case {
        const char* name;
        int y, mo, d, h, mi, s;
        std::uint32_t key;
    };
    // A second weighs 1, a minute 62, an hour 3720, a day 89280, a month 2767680 and a year from
    // 2000 on 33212160. The first row adds up as 33212160 + 5535360 + 267840 + 14880 + 310 + 6 =
    // 39030556. The 1999 row comes to 2856957, 3 below the first second of 2000.
    const Case cases[] = {
        {"a date of the first year", 2001, 2, 3, 4, 5, 6, 39030556u},
        {"the first second of 2000 counts month 1 and day 1", 2000, 1, 1, 0, 0, 0, 2767680u + 89280u},
        {"the last second of a minute", 2000, 1, 1, 0, 0, 59, 2767680u + 89280u + 59u},
        {"the month 0 of 2000 (a damaged record)", 2000, 0, 0, 0, 0, 0, 0u},
        {"the year before 2000 wraps", 1999, 12, 31, 23, 59, 59,
         static_cast<std::uint32_t>(59u + 59u * 62u + 23u * 3720u + 31u * 89280u + 12u * 2767680u) - 33212160u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZORVAN::logTimeKey(c.y, c.mo, c.d, c.h, c.mi, c.s), c.key);
    }
    // Every step of a field outweighs the largest values of the fields below.
    const std::uint32_t endOfMonth = ZORVAN::logTimeKey(2026, 2, 31, 23, 59, 61);
    // The weights leave no slack: the last possible second of a month, with 31 days and second 61,
    // gives a key exactly 1 below the first second of the next month.
    EXPECT_LT(endOfMonth, ZORVAN::logTimeKey(2026, 3, 1, 0, 0, 0));
    EXPECT_LT(ZORVAN::logTimeKey(2026, 12, 31, 23, 59, 61), ZORVAN::logTimeKey(2027, 1, 1, 0, 0, 0));
    // A record of the far future or past does not fault.
    (void)ZORVAN::logTimeKey(INT32_MAX, 255, 255, 255, 255, 255);
    (void)ZORVAN::logTimeKey(INT32_MIN, 0, 0, 0, 0, 0);
}

TEST(OperationLogRows, ARowCarriesEveryFieldOfItsRecord)
{
    // None of these values is a default of the row, so a field that is not copied cannot pass
    // unnoticed.
    DBGC::LogRecord r = olRecord("Fader moved", 2031, 11, 9, 21, 4, 9);
    r.kind = 1;
    r.level = 2;
    r.file = "View_ChView.cpp";
    r.line = 812;
    const LogItemCache row = ZORVAN::logRowFromRecord(r, 17);
    EXPECT_EQ(row.kind, 1);
    EXPECT_EQ(row.level, 2);
    EXPECT_EQ(row.message, "Fader moved");
    EXPECT_EQ(row.sourceFile, "View_ChView.cpp");
    EXPECT_EQ(row.sourceLine, 812);
    EXPECT_EQ(row.year, 2031);
    EXPECT_EQ(row.month, 11);
    EXPECT_EQ(row.day, 9);
    EXPECT_EQ(row.hour, 21);
    EXPECT_EQ(row.minute, 4);
    EXPECT_EQ(row.second, 9);
    EXPECT_EQ(row.timeKey, ZORVAN::logTimeKey(2031, 11, 9, 21, 4, 9));
    EXPECT_EQ(row.recordIndex, 17);
    // Filling a row from a record does not make it valid or selected.
    EXPECT_FALSE(row.isValid());
    EXPECT_FALSE(row.isSelected);
}

TEST(OperationLogSort, ByTimeKeepsTheRingOrderOfOneSecondEitherWay)
{
    OlListOfRecords list;
    list.add(olRecord("b", 2026, 12, 13, 9, 0, 1));
    list.add(olRecord("a", 2026, 12, 13, 9, 0, 0));
    list.add(olRecord("c", 2026, 12, 13, 9, 0, 1));
    list.add(olRecord("d", 2025, 1, 1, 0, 0, 0));
    list.add(olRecord("e", 2026, 12, 13, 9, 0, 1));
    ASSERT_EQ(list.pushSortKey(LogItemCacheList::ColumnTime, false), 0u);
    ASSERT_EQ(list.sort(), 0u);
    // Rows 0, 2 and 4 share one second and keep the order in which they were added, after d from
    // 2025 and a one second earlier.
    EXPECT_EQ(list.order(), (std::vector<int>{3, 1, 0, 2, 4}));
    ASSERT_EQ(list.pushSortKey(LogItemCacheList::ColumnTime, true), 0u);
    ASSERT_EQ(list.sort(), 0u);
    // Descending turns the times round but not the equal rows: 0, 2, 4 stay in that order and do
    // not become 4, 2, 0.
    EXPECT_EQ(list.order(), (std::vector<int>{0, 2, 4, 1, 3}));
}

TEST(OperationLogSort, ByMessageComparesEveryByteUnsigned)
{
    OlListOfRecords list;
    for (const char* text : {"scene", "abc", "\xc3\xa9t\xc3\xa9", "Scene", "ab", "", "Zone"}) {
        list.add(olRecord(text, 2026, 1, 1, 0, 0, 0));
    }
    ASSERT_EQ(list.pushSortKey(LogItemCacheList::ColumnMessage, false), 0u);
    ASSERT_EQ(list.sort(), 0u);
    // Capitals come before small letters, and a shorter text before a longer one that starts with
    // it. The accented text begins with byte 0xC3, which is 195 unsigned and goes last; as a
    // signed char it would be negative and go first.
    EXPECT_EQ(list.messages(),
              (std::vector<std::string>{"", "Scene", "Zone", "ab", "abc", "scene", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(list.sortColumnOrDefault(), LogItemCacheList::ColumnMessage);
}

TEST(OperationLogSort, TheScreensKeysShowTheNewestFirstWithTheMessageBreakingTies)
{
    OlListOfRecords list;
    list.add(olRecord("scene", 2026, 3, 1, 8, 0, 0));
    list.add(olRecord("Scene", 2026, 3, 1, 8, 0, 0));
    list.add(olRecord("older", 2026, 2, 28, 23, 0, 0));
    list.add(olRecord("newer", 2026, 3, 1, 9, 0, 0));
    list.add(olRecord("Scene", 2026, 3, 1, 8, 0, 0));
    // The key pushed last counts first, so the message is pushed before the time to serve as the
    // tie-breaker.
    ASSERT_EQ(list.pushSortKey(LogItemCacheList::ColumnMessage, false), 0u);
    ASSERT_EQ(list.pushSortKey(LogItemCacheList::ColumnTime, true), 0u);
    ASSERT_EQ(list.sort(), 0u);
    // 9:00 comes first, then the three rows of 8:00 by message, "Scene" (1 and 4) before "scene"
    // (0), and the February row last.
    EXPECT_EQ(list.order(), (std::vector<int>{3, 1, 4, 0, 2}));
    EXPECT_EQ(list.sortColumnOrDefault(), LogItemCacheList::ColumnTime);
    EXPECT_TRUE(list.sortDirection());
    // A column the list does not have sorts nothing and is not reported.
    ASSERT_EQ(list.pushSortKey(5, false), 0u);
    EXPECT_EQ(list.sortColumnOrDefault(), LogItemCacheList::ColumnTime);
}

TEST_F(OperationLogList, UpdateCopiesTheRingOldestFirst)
{
    LogItemCacheList list(0, 0, 0);
    // An empty ring is a success with no rows, not an error.
    ASSERT_EQ(list.update(0), 0u);
    EXPECT_TRUE(list.rows.empty());

    ASSERT_EQ(logger().log(0, 2, "scene.cpp", 40, "Scene %d stored", 4), 0u);
    // The first argument is the kind. A record of kind 1 does not appear in ring 0, so the list
    // below has two rows and not three.
    ASSERT_EQ(logger().log(1, 1, "link.cpp", 7, "link up"), 0u);
    ASSERT_EQ(logger().log(0, 3, "disk.cpp", 9, "disk full"), 0u);

    ASSERT_EQ(list.update(0), 0u);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].message, "Scene 4 stored");
    EXPECT_EQ(list.rows[0].sourceFile, "scene.cpp");
    EXPECT_EQ(list.rows[0].sourceLine, 40);
    EXPECT_EQ(list.rows[0].level, 2);
    EXPECT_EQ(list.rows[0].kind, 0);
    EXPECT_EQ(list.rows[1].message, "disk full");
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        EXPECT_EQ(list.rows[i].recordIndex, static_cast<int>(i));
        EXPECT_EQ(list.rows[i].owner, &list);
        // The time comes from the clock of the machine, so only a lower bound can be expected and
        // the key is worked out again from the row's own fields.
        EXPECT_GE(list.rows[i].year, 2020);
        EXPECT_EQ(list.rows[i].timeKey,
                  ZORVAN::logTimeKey(list.rows[i].year, list.rows[i].month, list.rows[i].day, list.rows[i].hour,
                                     list.rows[i].minute, list.rows[i].second));
    }

    // Any ring but 0 is ring 1, which holds every record.
    for (const std::int32_t ring : {1, 2, -1}) {
        SCOPED_TRACE(ring);
        ASSERT_EQ(list.update(ring), 0u);
        ASSERT_EQ(list.rows.size(), 3u);
        EXPECT_EQ(list.rows[1].message, "link up");
        EXPECT_EQ(list.rows[1].kind, 1);
    }
}

TEST_F(OperationLogList, TheWriteCountGrowsWithEveryRecordEvenInAFullRing)
{
    LogItemCacheList list(0, 0, 0);
    // Initializes the logger again with room for only two records in ring 0, so that five records
    // overflow it.
    ASSERT_EQ(logger().initialize(0, 2, 3), 0u);
    EXPECT_EQ(list.getWriteCount(0), 0u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(logger().log(0, 1, nullptr, 0, "entry %d", i), 0u);
    }
    ASSERT_EQ(logger().log(1, 1, nullptr, 0, "debug"), 0u);
    EXPECT_EQ(list.getWriteCount(0), 5u);
    // Ring 1 counts both kinds, 5 + 1 = 6, and ring 7 is taken as ring 1.
    EXPECT_EQ(list.getWriteCount(1), 6u);
    EXPECT_EQ(list.getWriteCount(7), 6u);
    ASSERT_EQ(list.update(0), 0u);
    // The count went on to 5, but only the two newest records are left, and they are still listed
    // oldest first.
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].message, "entry 3");
    EXPECT_EQ(list.rows[1].message, "entry 4");
}

TEST_F(OperationLogList, ALoggerWithoutItsLockGivesNoRowsAndNoCount)
{
    // Logged first, so the empty list below comes from the finalized logger and not from a ring
    // without records.
    ASSERT_EQ(logger().log(0, 1, nullptr, 0, "kept"), 0u);
    ASSERT_EQ(logger().finalize(), 0u);
    LogItemCacheList list(0, 0, 0);
    // Update reports success even here; a caller sees the missing logger only as an empty list.
    ASSERT_EQ(list.update(0), 0u);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.getWriteCount(0), 0u);
    // Started again so that TearDown finalizes a running logger, as after the other tests.
    ASSERT_EQ(logger().initialize(0, 300, 1000), 0u);
}

TEST(OperationLogUpdate, AnUnreadableRecordBecomesARowOfTheDefaults)
{
    // The row must be the same whether the failed read left the record alone or overwrote it.
    for (const bool scribble : {false, true}) {
        SCOPED_TRACE(scribble ? "the read resets the record" : "the read leaves the record");
        OlListWithFailingReads list;
        list.scribble = scribble;
        ASSERT_EQ(list.update(0), 0u);
        // The failed record keeps its place, so the rows still match the ring positions and the
        // third is not moved up.
        ASSERT_EQ(list.rows.size(), 3u);
        const LogItemCache& failed = list.rows[1];
        EXPECT_EQ(failed.message, "");
        EXPECT_EQ(failed.sourceFile, "");
        EXPECT_EQ(failed.kind, 0);
        EXPECT_EQ(failed.level, 0);
        EXPECT_EQ(failed.sourceLine, 0);
        // The default date is the first day of 2000 and not zeros, so the key is that of month 1
        // and day 1, 2856960.
        EXPECT_EQ(failed.year, 2000);
        EXPECT_EQ(failed.month, 1);
        EXPECT_EQ(failed.day, 1);
        EXPECT_EQ(failed.hour + failed.minute + failed.second, 0);
        EXPECT_EQ(failed.timeKey, 2767680u + 89280u);
        EXPECT_EQ(failed.recordIndex, 1);
        // One failure does not end the copy: the record after it is read as usual.
        EXPECT_EQ(list.rows[2].message, "third");
        EXPECT_EQ(list.rows[2].level, 3);
    }
}

}  // namespace
