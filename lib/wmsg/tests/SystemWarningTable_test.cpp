/*
 * Checks the built-in warning rows and the lookup over them as plain data, without a warning
 * manager. The first two tests walk the system rows and the file safety rows for field limits and
 * unique identifiers, and the third compares chosen rows field by field at fixed positions. The
 * last one drives the lookup table: init takes a language, a row array and a count, and find then
 * searches that array by identifier.
 */
#include "wmsg_WarningMessageTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(SystemWarningTable, RowsAreCompleteAndUnique) {
  const WMSG::WarningMessageEntry* rows = WMSG::systemWarningRows();
  // The exact count makes an added or dropped row fail here first; SampleRows depends on it too,
  // since it reads up to index 148.
  ASSERT_EQ(WMSG::systemWarningRowCount(), 149u);
  std::set<std::string> seen;
  for (std::uint32_t i = 0; i < WMSG::systemWarningRowCount(); ++i) {
    SCOPED_TRACE(i);
    // Fatal on purpose: strncmp and the std::string built for the set must not receive a null
    // pointer.
    ASSERT_NE(rows[i].identifier, nullptr);
    EXPECT_EQ(std::strncmp(rows[i].identifier, "WMID_", 5), 0);
    // insert().second is false when the identifier is already in the set, so a duplicate fails at
    // its second row, and the message names it.
    EXPECT_TRUE(seen.insert(rows[i].identifier).second) << rows[i].identifier;
    EXPECT_NE(rows[i].messageTemplate, nullptr);  // every row can be raised
    EXPECT_EQ(rows[i].formatter, nullptr);
    EXPECT_LE(std::strlen(rows[i].messageTemplate), 100u);
    EXPECT_GE(rows[i].logLevel, 1);
    EXPECT_LE(rows[i].logLevel, 4);
  }
}

TEST(SystemWarningTable, FileSafetyRowsAreCompleteAlertsWithoutClashes) {
  // Seeded with the system identifiers, so the check below catches a clash with them as well as
  // one inside the file safety rows. A clash would matter once both sets share one table, because
  // find returns the first equal row and the later one could not be reached.
  std::set<std::string> seen;
  for (std::uint32_t i = 0; i < WMSG::systemWarningRowCount(); ++i) {
    seen.insert(WMSG::systemWarningRows()[i].identifier);
  }
  ASSERT_GT(WMSG::fileSafetyWarningRowCount(), 0u);
  for (std::uint32_t i = 0; i < WMSG::fileSafetyWarningRowCount(); ++i) {
    const WMSG::WarningMessageEntry& row = WMSG::fileSafetyWarningRows()[i];
    SCOPED_TRACE(row.identifier);
    EXPECT_EQ(std::strncmp(row.identifier, "WMID_", 5), 0);
    EXPECT_TRUE(seen.insert(row.identifier).second);
    ASSERT_NE(row.messageTemplate, nullptr);
    EXPECT_LE(std::strlen(row.messageTemplate), 100u);
    EXPECT_EQ(row.formatter, nullptr);
    EXPECT_GE(row.category, 10);  // an alert: the editor shows it until acknowledged
    EXPECT_EQ(row.displayTime, 0);
    EXPECT_EQ(row.forward, 0);
  }
}

TEST(SystemWarningTable, SampleRows) {
  struct Row {
    std::uint32_t index;
    const char* id;
    int level, mode, category, time, forward;
    const char* text;
  };
  // The index is part of the expectation. A row inserted at 5 would move WMID_UNAVAILABLE_KNOB
  // from 10 to 11 and fail that sample and every later one, even with all texts unchanged.
  const Row expected[] = {
      {0, "WMID_DEBUG", 1, 0, 0, 3000, 0, ""},
      {10, "WMID_UNAVAILABLE_KNOB", 2, 1, 3, 1000, 0, "Operation Ignored"},
      {17, "WMID_RECALLED_LIBRARY", 1, 0, 1, 3000, 0, "%1 Parameters are Recalled from %2 to %3."},
      {19, "WMID_RECALLED_SCENE", 1, 0, 1, 3000, 1, "SCENE #%1 Recalled"},
      {49, "WMID_FILE_FORMAT_ERROR", 2, 0, 20, 0, 0, "Unsupported File Format!"},
      {57, "WMID_FILE_WRITE_ERROR", 2, 0, 3, 3000, 0, "Couldn't Write File."},
      {76, "WMID_RECORDER_UPDATE_PROGRESS", 1, 0, 1, 10000, 0, "DEZEV UPDATING ... %1%"},
      {78, "WMID_LOW_BATTERY", 4, 0, 30, 0, 0, "Low Battery!"},
      {96, "WMID_MACADDRESS_ERROR", 3, 0, 32, 0, 0, "Illegal MAC Address! Cannot Use Ethernet."},
      {121, "WMID_DANTE_OVER_MAXIMUM_SESSION", 2, 0, 4, 3000, 0, "QZ Controls HAs of Maximum of %1 Dante Devices"},
      {140, "WMID_PERMISSION_DENIED", 2, 0, 3, 1000, 0, "Permission Denied!"},
      {143, "WMID_PASSWORD_CHANGED", 2, 1, 1, 3000, 0, "Password Changed"},
      {145, "WMID_DEBUG_BREAK", 3, 0, 30, 0, 0, ""},
      {146, "WMID_OPERATION_BUSY", 2, 0, 3, 3000, 0, "Operation Busy! Try Again."},
      {147, "WMID_CANNOT_RECALLUNDO", 2, 0, 3, 3000, 0, "Cannot Undo Recall!"},
      {148, "WMID_UNDORECALLED_SCENE", 1, 0, 1, 3000, 0, "SCENE Recall Undone"},
  };
  const WMSG::WarningMessageEntry* rows = WMSG::systemWarningRows();
  for (const Row& e : expected) {
    SCOPED_TRACE(e.id);
    const WMSG::WarningMessageEntry& r = rows[e.index];
    EXPECT_STREQ(r.identifier, e.id);
    EXPECT_EQ(r.logLevel, e.level);
    EXPECT_EQ(r.logMode, e.mode);
    EXPECT_EQ(r.category, e.category);
    EXPECT_EQ(r.displayTime, e.time);
    EXPECT_EQ(r.forward, e.forward);
    EXPECT_STREQ(r.messageTemplate, e.text);
  }
}

TEST(WarningMessageTableStatic, InitAndFind) {
  WMSG::WarningMessageTableStatic table;
  // Each refused call has a single bad argument in turn: null language, null rows, zero count.
  EXPECT_EQ(table.init(nullptr, WMSG::systemWarningRows(), 146), 0x80000000u);
  EXPECT_EQ(table.init("JPN", nullptr, 146), 0x80000000u);
  EXPECT_EQ(table.init("JPN", WMSG::systemWarningRows(), 0), 0x80000000u);
  ASSERT_EQ(table.init("JPN", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
  EXPECT_STREQ(table.getLanguage(), "JPN");
  EXPECT_EQ(table.getCount(), 149u);
  // The addresses are compared, not the contents: find hands out the caller's own row, so the
  // array must live as long as the table is used.
  EXPECT_EQ(table.find("WMID_DEBUG_BREAK"), &WMSG::systemWarningRows()[145]);
  EXPECT_EQ(table.find("WMID_DEBUG"), &WMSG::systemWarningRows()[0]);
  EXPECT_EQ(table.find("WMID_NOPE"), nullptr);
  // The lookup is case-sensitive.
  EXPECT_EQ(table.find("wmid_debug"), nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr);

  // Rows without identifier are skipped; the first equal row wins.
  const WMSG::WarningMessageEntry rows[] = {
      {nullptr, 1, 0, 0, 0, 0, nullptr, "a"},
      {"WMID_X", 1, 0, 0, 0, 0, nullptr, "first"},
      {"WMID_X", 1, 0, 0, 0, 0, nullptr, "second"},
  };
  // A second init on the same object is accepted and replaces the rows that find searches.
  ASSERT_EQ(table.init("ENG", rows, 3), 0u);
  ASSERT_NE(table.find("WMID_X"), nullptr);
  EXPECT_STREQ(table.find("WMID_X")->messageTemplate, "first");
}

}  // namespace
