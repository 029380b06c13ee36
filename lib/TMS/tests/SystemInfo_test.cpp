/*
 * Exercises a block of named, indexed values: defining it from a table, applying a list of changes
 * and merging one block into another. A block is given its mutex through attach and can be read
 * once define or merge has succeeded. Values come back through get, while isChanged reports the
 * change flag and, with true as its last argument, also clears it, so the order of those calls
 * matters.
 */
#include "SystemInfo.h"

#include "TMSMutex.h"
#include "tms_test_support.h"

#include <gtest/gtest.h>

namespace {

class SystemInfoTest : public tmstest::TmsFixture {};

// The second column is the number of indexes and the last is the default, so PanelState/PNFD8
// answers to indexes 0 to 3 and Product starts as QZ4.
const TMS::SystemInfoDefinition kDefinitions[] = {
    {"MMSState", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "10", "0"},
    {"PanelState/PNFD8", 4, 0, TMS::SYSINFO_TYPE_UINT32, "0", "0xFF", "0"},
    {"Product", 1, 0, TMS::SYSINFO_TYPE_STRING, "0", "16", "QZ4"},
    {"RunMode", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "3", "010"},
};

TEST_F(SystemInfoTest, DefineBuildsItemsWithTheirDefaults) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::SystemInfo block;
  ASSERT_EQ(block.attach(&mutex), 0u);
  HVariant v;
  EXPECT_EQ(block.get(&v, "MMSState", 0), 0x80000000u);  // not valid before define
  ASSERT_EQ(block.define(kDefinitions, 4), 0u);
  EXPECT_EQ(block.define(kDefinitions, 4), 0u);  // the same table again changes nothing
  ASSERT_EQ(block.get(&v, "RunMode", 0), 0u);
  EXPECT_EQ(v.toInt(), 8);  // "010" is octal
  ASSERT_EQ(block.get(&v, "Product", 0), 0u);
  EXPECT_STREQ(v.toString(), "QZ4");
  ASSERT_EQ(block.get(&v, "PanelState/PNFD8", 3), 0u);
  EXPECT_EQ(v.getType(), HVariant::UInt32);
  // Index 4 is one past the last of four. The failed get also empties v, which held a UInt32 from
  // the call before, so no old value passes for a result.
  EXPECT_EQ(block.get(&v, "PanelState/PNFD8", 4), 0x80000009u);
  EXPECT_EQ(v.getType(), HVariant::Empty);
  EXPECT_EQ(block.get(&v, "Nothing", 0), 0x80000009u);
  // An unknown item reports as changed, whereas a defined item that still holds its default does
  // not.
  EXPECT_TRUE(block.isChanged("Nothing", 0, true));
  EXPECT_FALSE(block.isChanged("MMSState", 0, false));
}

TEST_F(SystemInfoTest, DefineStopsAtABadType) {
  TMS::TMSMutex mutex("TMSThread");
  const TMS::SystemInfoDefinition table[] = {
      {"First", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "1", "0"},
      {"Second", 1, 0, 4, "0", "1", "0"},
  };
  TMS::SystemInfo empty;
  ASSERT_EQ(empty.attach(&mutex), 0u);
  EXPECT_EQ(empty.define(table, 2), 0x80000002u);
  EXPECT_FALSE(empty.isValid());

  TMS::SystemInfo valid;
  ASSERT_EQ(valid.attach(&mutex), 0u);
  // A block that was valid before stays valid when a later define fails, unlike the block above
  // that never had a good table.
  ASSERT_EQ(valid.define(kDefinitions, 1), 0u);
  EXPECT_EQ(valid.define(table, 2), 0x80000002u);
  EXPECT_TRUE(valid.isValid());
  EXPECT_EQ(valid.define(nullptr, 1), 0x80000002u);
}

TEST_F(SystemInfoTest, UpdateFlagsOnlyRealChangesAndSkipsBadEntries) {
  TMS::TMSMutex mutex("TMSThread");
  TMS::SystemInfo block;
  ASSERT_EQ(block.attach(&mutex), 0u);
  ASSERT_EQ(block.define(kDefinitions, 4), 0u);

  TMS::SystemInfoLocalData changes;
  ASSERT_EQ(changes.set("MMSState", 0, HVariant(std::int32_t{1})), 0u);
  ASSERT_EQ(changes.set("MMSState", 0, HVariant(std::int32_t{2})), 0u);  // the last value wins
  ASSERT_EQ(changes.set("RunMode", 0, HVariant(std::int32_t{8})), 0u);   // equal to the current value
  ASSERT_EQ(changes.set("Missing", 0, HVariant(std::int32_t{1})), 0u);
  ASSERT_EQ(changes.set("PanelState/PNFD8", 9, HVariant(std::uint32_t{1})), 0u);
  EXPECT_EQ(changes.set(nullptr, 0, HVariant()), 0x80000002u);
  // Six calls leave four entries: the two for MMSState share one, and the null name adds none.
  EXPECT_EQ(changes.changes().size(), 4u);

  // Missing and index 9 make the call as a whole report an error, yet the good entries are still
  // applied, so MMSState becomes 2.
  EXPECT_EQ(block.update(changes.changes()), 0x80000002u);
  HVariant v;
  ASSERT_EQ(block.get(&v, "MMSState", 0), 0u);
  EXPECT_EQ(v.toInt(), 2);
  EXPECT_TRUE(block.isChanged("MMSState", 0, true));
  EXPECT_FALSE(block.isChanged("MMSState", 0, true));
  EXPECT_FALSE(block.isChanged("RunMode", 0, false));
}

TEST_F(SystemInfoTest, MergeOfDifferentCountsFailsAndLeavesDestinationInvalid) {
  TMS::TMSMutex parentMutex("TMSThread");
  TMS::TMSMutex childMutex("TMSThread");
  const TMS::SystemInfoDefinition two[] = {
      {"RunMode", 2, 0, TMS::SYSINFO_TYPE_INT32, "0", "3", "0"},
      {"Extra", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "3", "1"},
  };
  const TMS::SystemInfoDefinition one[] = {
      {"RunMode", 1, 0, TMS::SYSINFO_TYPE_INT32, "0", "3", "0"},
  };
  TMS::SystemInfo source;
  TMS::SystemInfo destination;
  ASSERT_EQ(source.attach(&parentMutex), 0u);
  ASSERT_EQ(destination.attach(&childMutex), 0u);
  ASSERT_EQ(source.define(two, 2), 0u);
  ASSERT_EQ(destination.define(one, 1), 0u);

  EXPECT_EQ(destination.merge(source), 0x80000002u);
  EXPECT_FALSE(destination.isValid());
  HVariant v;
  EXPECT_EQ(destination.get(&v, "Extra", 0), 0x80000000u);

  // The other items were copied: a merge from a matching source makes the
  // block valid again and shows them.
  TMS::SystemInfo matching;
  ASSERT_EQ(matching.attach(&parentMutex), 0u);
  ASSERT_EQ(matching.define(one, 1), 0u);
  // The matching source has no Extra item, so the value 1 read below can only have come from the
  // merge that failed.
  EXPECT_EQ(destination.merge(matching), 0u);
  ASSERT_EQ(destination.get(&v, "Extra", 0), 0u);
  EXPECT_EQ(v.toInt(), 1);
  EXPECT_TRUE(destination.isChanged("Extra", 0, false));

  EXPECT_EQ(destination.merge(destination), 0x80000002u);
  TMS::SystemInfo invalid;
  ASSERT_EQ(invalid.attach(&parentMutex), 0u);
  EXPECT_EQ(destination.merge(invalid), 0x80000003u);
}

TEST_F(SystemInfoTest, MergeCopiesNewItemsFlaggedAndEqualValuesUnflagged) {
  TMS::TMSMutex a("TMSThread");
  TMS::TMSMutex b("TMSThread");
  TMS::SystemInfo source;
  TMS::SystemInfo destination;
  ASSERT_EQ(source.attach(&a), 0u);
  ASSERT_EQ(destination.attach(&b), 0u);
  ASSERT_EQ(source.define(kDefinitions, 4), 0u);
  ASSERT_EQ(destination.merge(source), 0u);
  // Reading with true clears the flag here. A flag seen after the second merge would therefore
  // have been raised by that merge, which brings only equal values.
  EXPECT_TRUE(destination.isChanged("Product", 0, true));
  ASSERT_EQ(destination.merge(source), 0u);
  EXPECT_FALSE(destination.isChanged("Product", 0, false));
}

} // namespace
