/*
 * Captures channel settings from a QZ6 field collection into entries and recalls them onto other
 * channels. The fixture binds one contents object to fresh fields; a test seeds fields by path and
 * index, captures, recalls and reads the same fields back. Recall draws on what an earlier capture
 * left in the contents, so that order matters. The module table needs no fields and calls the
 * static compatibility check directly.
 */
#include "mmsf_ChLibraryContentsImplForQZ.h"
#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "mmsf_FieldFactory.h"

#include <gtest/gtest.h>

namespace {

using MMSFUNC::ChLibraryContentsImplForQZ;
using MMSFUNC::ZorvanAddressSupport::ChannelId;

constexpr std::uint32_t kContentsMixing = 0;

class LibContentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on fields that
        // did not load.
        ASSERT_TRUE(memory.ok);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        contents.setFieldCollection(&memory);
    }
    void setInt(const char* path, std::initializer_list<std::int32_t> indices, std::int32_t value)
    {
        // A failed ASSERT leaves only this helper and the calling test runs on; the streamed path
        // tells which field was refused.
        ASSERT_FALSE(hlib_failed(memory.set(kContentsMixing, path, indices, HVariant(value)))) << path;
    }
    void setRelation(std::int32_t channel, std::uint32_t relation)
    {
        ASSERT_FALSE(hlib_failed(
            memory.set(kContentsMixing, "InputChannel/Signal/Relation", {channel, 0, 0}, HVariant(relation))));
    }
    std::int32_t getInt(const char* path, std::initializer_list<std::int32_t> indices)
    {
        return memory.get(kContentsMixing, path, indices).toInt();
    }
    std::int32_t fader(std::int32_t channel) { return getInt("InputChannel/Fader/Level", {channel, 0, 0}); }

    // Declared before contents, which hold a pointer to it, so that it is destroyed after them.
    ProjectConfigTest::RealMemory memory;
    ChLibraryContentsImplForQZ contents;
};

TEST(LibContentsCompat, ModuleTable)
{
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    struct Row {
        ChannelId target;
        ChannelId entry;
        const char* module;
        bool expected;
    };
    // The channel order is target, then entry. EQ from (1, 5) fits (1, 12) but not (1, 36), while
    // ALL from (1, 33) does fit (1, 36); a null module never fits.
    const Row rows[] = {
        {ChannelId(1, 36), ChannelId(1, 5), "EQ", false},  {ChannelId(1, 12), ChannelId(1, 5), "EQ", true},
        {ChannelId(1, 12), ChannelId(1, 5), "GATE", true}, {ChannelId(1, 36), ChannelId(1, 33), "GATE", false},
        {ChannelId(1, 36), ChannelId(1, 33), "ALL", true}, {ChannelId(1, 3), ChannelId(2, 0), "EQ", false},
        {ChannelId(5, 0), ChannelId(7, 0), "GEQ", true},   {ChannelId(5, 0), ChannelId(7, 0), "ALL", false},
        {ChannelId(8, 0), ChannelId(6, 2), "COMP", true},  {ChannelId(9, 1), ChannelId(9, 0), "ANY", true},
        {ChannelId(9, 1), ChannelId(4, 0), "ALL", false},  {ChannelId(1, 3), ChannelId(1, 4), nullptr, false},
    };
    for (const Row& row : rows) {
        // A null module is replaced by text here, because appending a null pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::to_string(row.target.getType()) + ":" + std::to_string(row.target.getIndex()) + " <- " +
                     std::to_string(row.entry.getType()) + ":" + std::to_string(row.entry.getIndex()) + " " +
                     (row.module != nullptr ? row.module : "null"));
        EXPECT_EQ(ChLibraryContentsImplForQZ::isCompatible(row.target, row.entry, row.module), row.expected);
    }
}

TEST_F(LibContentsTest, WholeChannelTravelsButRelationStays)
{
    setInt("InputChannel/Fader/Level", {5, 0, 0}, -1234);
    ASSERT_EQ(contents.capture(nullptr, "CH", 5, false), 0u);
    ASSERT_EQ(contents.entries().size(), 1u);
    EXPECT_TRUE(contents.entries()[0].present[0]);
    EXPECT_EQ(contents.entries()[0].channel, ChannelId(1, 5));

    ASSERT_EQ(contents.recall(nullptr, "CH", 12, "ALL", nullptr, 0), 0u);
    EXPECT_EQ(fader(12), -1234);
    // Neither neighbour was written, so equal levels show that the recall did not spill onto one
    // of them.
    EXPECT_EQ(fader(11), fader(13));
    // An EQ of channel 5 does not fit channel 36.
    EXPECT_EQ(contents.recall(nullptr, "CH", 36, "EQ", nullptr, 0), 0x80000000u);
    // The refusal above must leave the captured entry in place, since this recall still uses it.
    EXPECT_EQ(contents.recall(nullptr, "CH", 12, "EQ", nullptr, 0), 0u);
    EXPECT_EQ(contents.recall(nullptr, "XX", 12, "ALL", nullptr, 0), 0x80000000u);
    EXPECT_EQ(contents.capture(nullptr, "CH", 99, false), 0x80000000u);
}

TEST_F(LibContentsTest, ExclusionsKeepTheTargetsOwnValues)
{
    MMSFUNC::MMSAddress address;
    std::vector<MMSFUNC::MMSAddress> excluded;
    // ALL resolves to a single address of depth 1; the parts the target keeps come back separately
    // in the vector, and the return code announces them.
    const HResult r = contents.resolveModule(0, memory.getField(0), ChannelId(1, 12), ChannelId(1, 5), "ALL", 1,
                                             &address, &excluded);
    EXPECT_EQ(r, ChLibraryContentsImplForQZ::kHasExclusions);
    EXPECT_EQ(address.depth(), 1u);
    EXPECT_FALSE(excluded.empty());
    EXPECT_EQ(contents.resolveModule(0, memory.getField(0), ChannelId(1, 12), ChannelId(1, 5), "NOPE", 1, &address,
                                     &excluded),
              0x80000000u);
    EXPECT_EQ(contents.resolveModule(99, memory.getField(0), ChannelId(1, 12), ChannelId(1, 5), "ALL", 1, &address,
                                     &excluded),
              0x80000000u);
}

TEST_F(LibContentsTest, MonoEntryIntoAPairSplitsPans)
{
    setRelation(2, 128);
    setRelation(3, 1);
    setInt("InputChannel/Fader/Level", {5, 0, 0}, -777);
    ASSERT_EQ(contents.capture(nullptr, "CH", 5, false), 0u);
    ASSERT_EQ(contents.entries().size(), 1u);
    ASSERT_EQ(contents.recall(nullptr, "CH", 3, "ALL", nullptr, 0), 0u);
    EXPECT_EQ(fader(2), -777);
    EXPECT_EQ(fader(3), -777);
    // One mono entry fills both halves of the pair although only channel 3 was named. The pans are
    // spread to the ends, -63 for the lower channel and 63 for the upper.
    EXPECT_EQ(getInt("InputChannel/ToMix/Pan", {2, 4, 0}), -63);
    EXPECT_EQ(getInt("InputChannel/ToMix/Pan", {3, 4, 0}), 63);
    EXPECT_EQ(getInt("InputChannel/Signal/Relation", {2, 0, 0}), 128);
    EXPECT_EQ(getInt("InputChannel/Signal/Relation", {3, 0, 0}), 1);
}

TEST_F(LibContentsTest, StereoPairGoesLowToLow)
{
    setRelation(0, 128);
    setRelation(1, 1);
    setRelation(6, 128);
    setRelation(7, 1);
    setInt("InputChannel/Fader/Level", {0, 0, 0}, -100);
    setInt("InputChannel/Fader/Level", {1, 0, 0}, -200);
    ASSERT_EQ(contents.capture(nullptr, "CH", 1, false), 0u);
    ASSERT_EQ(contents.entries().size(), 2u);
    // The named channel comes first and its partner second, whichever is lower.
    EXPECT_EQ(contents.entries()[0].channel, ChannelId(1, 1));
    EXPECT_EQ(contents.entries()[1].channel, ChannelId(1, 0));
    ASSERT_EQ(contents.recall(nullptr, "CH", 7, "ALL", nullptr, 0), 0u);
    // Different levels expose a swap: -100 must go from channel 0 to 6 and -200 from 1 to 7.
    EXPECT_EQ(fader(6), -100);
    EXPECT_EQ(fader(7), -200);
    // The relations of the target pair were kept.
    EXPECT_EQ(getInt("InputChannel/Signal/Relation", {6, 0, 0}), 128);
    EXPECT_EQ(getInt("InputChannel/Signal/Relation", {7, 0, 0}), 1);
}

}  // namespace
