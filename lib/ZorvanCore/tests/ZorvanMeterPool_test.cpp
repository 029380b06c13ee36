/*
 * Checks the meter banks of the console: the table that describes them, the lookup from channel
 * type and metering point to a bank, and the storing of levels and peaks. Incoming values reach a
 * bank through setLevelValue, storeBlock or writeMeterBlock; levelAt, peakAt and isPeakOverloaded
 * then show what was kept. Tests that write build their own pool, so the shared instance stays in
 * its initial state for the test that reads it.
 */
#include "ZorvanMeterPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using ZORVAN::ZorvanMeterPool;

TEST(ZorvanMeterPool, BankTableFollowsTheNamingRules)
{
    std::uint32_t count = 0;
    const ZorvanMeterPool::BankRow* rows = ZorvanMeterPool::bankTable(&count);
    // Ids run from 0 to 79 with 11, 12 and 13 unused, which gives 80 - 3 = 77 rows.
    ASSERT_EQ(count, 77u);
    std::set<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ZorvanMeterPool::BankRow& row = rows[i];
        const std::string name = row.name;
        SCOPED_TRACE(name);
        // insert reports false for an id that is already in the set, so two rows with the same id
        // fail here.
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_LT(row.id, 80u);
        const auto endsWith = [&](const char* s) {
            const std::size_t n = std::strlen(s);
            // The size is compared first: for a name shorter than the suffix the unsigned
            // subtraction would wrap around, and compare would throw.
            return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
        };
        if (endsWith("_GR")) {
            EXPECT_EQ(row.type, 3u);
            EXPECT_EQ(row.holdTimeMs, 0u);
        } else if (endsWith("_M18dB")) {
            EXPECT_EQ(row.type, 2u);
            EXPECT_EQ(row.holdTimeMs, 1000u);
        }
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        if (name.rfind("METERCAT_IN_", 0) == 0) {
            EXPECT_EQ(row.channels, 40u);
        } else if (name.rfind("METERCAT_GROUP_", 0) == 0) {
            EXPECT_EQ(row.channels, 16u);
        } else if (name.rfind("METERCAT_STMIX_", 0) == 0) {
            EXPECT_EQ(row.channels, 12u);
        }
    }
    EXPECT_EQ(ids.count(11), 0u);
    EXPECT_EQ(ids.count(12), 0u);
    EXPECT_EQ(ids.count(13), 0u);
    // Creation order starts 0, 1, 2, 74, 3.
    EXPECT_EQ(rows[3].id, 74u);
    EXPECT_EQ(rows[4].id, 3u);
}

TEST(ZorvanMeterPool, InstanceHoldsEveryBank)
{
    const ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    EXPECT_EQ(&pool, &ZorvanMeterPool::getInstance());
    // Counts id slots, not banks: the three unused ids are included and give null, so a loop over
    // the count must check each pointer.
    EXPECT_EQ(pool.getBankCount(), 80u);
    for (std::uint32_t id : {11u, 12u, 13u}) {
        EXPECT_EQ(pool.getBank(id), nullptr) << id;
    }
    const METERPOOL::MeterBank* rta = pool.getBank(61);
    ASSERT_NE(rta, nullptr);
    EXPECT_STREQ(rta->name(), "METERCAT_RTA");
    EXPECT_EQ(rta->count(), 31u);
    EXPECT_EQ(rta->fallRate(), 3u);
    const METERPOOL::MeterBank* rack = pool.getBank(49);
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->type(), 3u);
    // The type alone does not decide whether peaks are kept: this bank has type 3 like the
    // gain-reduction banks, but keeps them. Its level rests at 126, not at 0.
    EXPECT_TRUE(rack->keepsPeaks());
    EXPECT_EQ(rack->levelAt(0), 126);
    EXPECT_FALSE(pool.getBank(58)->keepsPeaks());  // oscillator
    EXPECT_EQ(pool.getBank(62)->fallRate(), 1u);    // gain finder
}

TEST(ZorvanMeterPool, MeterIdLookup)
{
    struct Row {
        int type, point, expected;
    };
    // 81 is the answer for a pair without a bank. It lies outside the ids 0 to 79, so it cannot be
    // mistaken for one. Negative numbers and numbers that are too large get it too.
    const Row rows[] = {{0, 0, 0},   {0, 14, 74},  {10, 0, 81}, {3, 25, 58}, {19, 100, 59}, {25, 0, 81},
                        {-1, 0, 81}, {0, 26, 81},  {0, -1, 81}, {11, 0, 49}, {24, 7, 73},   {10, 23, 68},
                        {5, 19, 76}, {1, 23, 14},  {0, 11, 81}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.point));
        EXPECT_EQ(ZorvanMeterPool::getMeterId(row.type, row.point), row.expected);
    }
    // Goes past both ends of the types and past the last point, because no pair may lead to one of
    // the unused ids.
    for (int type = -2; type < 27; ++type) {
        for (int point = 0; point < 30; ++point) {
            const int id = ZorvanMeterPool::getMeterId(type, point);
            EXPECT_TRUE(id != 11 && id != 12 && id != 13);
        }
    }
}

TEST(ZorvanMeterPool, PeakOverloadReadsOnlyHeldPeaksOfTheTypesBanks)
{
    ZorvanMeterPool pool;
    // The clock stands still at 5, so no peak can run out of its hold time during the test.
    pool.setTickFunction([] { return 5u; });
    // A matrix channel: only banks 66..69 count.
    EXPECT_FALSE(pool.isPeakOverloaded(10, 2));
    ASSERT_EQ(pool.setLevelValue(26, 2, 127, true), 0u);  // a mix bank
    EXPECT_FALSE(pool.isPeakOverloaded(10, 2));
    // The same peak in bank 26 counts for type 5 but not for type 10, so each type looks only at
    // its own banks.
    EXPECT_TRUE(pool.isPeakOverloaded(5, 2));
    ASSERT_EQ(pool.setLevelValue(68, 2, 127, true), 0u);
    EXPECT_TRUE(pool.isPeakOverloaded(10, 2));
    EXPECT_FALSE(pool.isPeakOverloaded(10, 3));
    // A channel number beyond the banks answers false and is no error.
    EXPECT_FALSE(pool.isPeakOverloaded(10, 400));
    // Gain-reduction banks keep no peaks.
    ASSERT_EQ(pool.setLevelValue(3, 0, 127, false), 0u);
    EXPECT_FALSE(pool.isPeakOverloaded(0, 0));
    EXPECT_FALSE(pool.isPeakOverloaded(11, 0));
    // The live level does not count.
    ASSERT_EQ(pool.setLevelValue(7, 1, 127, false), 0u);
    EXPECT_EQ(pool.getBank(7)->peakAt(1), 127);  // but it also raised the peak
    EXPECT_TRUE(pool.isPeakOverloaded(0, 1));
    EXPECT_EQ(pool.reset(), 0u);
    EXPECT_FALSE(pool.isPeakOverloaded(0, 1));
}

TEST(ZorvanMeterPool, ReceiverQuestionsAndStore)
{
    ZorvanMeterPool pool;
    EXPECT_TRUE(pool.isLevelBlock(0));
    EXPECT_TRUE(pool.isLevelBlock(74));
    EXPECT_FALSE(pool.isLevelBlock(3));
    EXPECT_FALSE(pool.isLevelBlock(11));
    EXPECT_TRUE(pool.isKind3Block(3));
    EXPECT_FALSE(pool.isKind3Block(2));
    EXPECT_TRUE(pool.hasSecondBuffer(0));
    EXPECT_FALSE(pool.hasSecondBuffer(58));
    const std::uint8_t values[] = {100, 90};
    // Of the two values only the first fits, at channel 39, the last of 40. Cutting the rest still
    // counts as success.
    EXPECT_EQ(pool.storeBlock(0, 39, values, 2, 0), 0u);  // cut at channel 40
    EXPECT_EQ(pool.getBank(0)->levelAt(39), 100);
    EXPECT_EQ(pool.storeBlock(0, 0, values, 2, 1), 0u);
    // The last argument 1 stores peaks only: the level stays at 0 while the peak becomes 100.
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 0);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 100);
    EXPECT_EQ(pool.storeBlock(12, 0, values, 2, 0), 0x80000000u);
}

TEST(ZorvanMeterPool, MeterDataBlocksGoToTheirBanks)
{
    ZorvanMeterPool pool;
    pool.setTickFunction([] { return 5u; });
    const std::uint8_t values[] = {100, 110, 120};
    struct Row {
        const char* name;
        std::uint8_t type;
        std::uint8_t bank;
        std::uint16_t first;
        std::uint32_t size;
        HResult result;
    };
    const Row rows[] = {
        {"levels of an input bank", 0x00, 0, 1, 3, 0},
        {"chained type 0", 0x80, 74, 0, 1, 0},  // a -18 dB level bank
        {"peaks of an input bank", 0x01, 1, 0, 2, 0},
        {"gain reduction", 0x02, 3, 38, 3, 0},  // cut at channel 40
        {"type 1 into a bank without peaks", 0x01, 58, 0, 1, 0x80000000u},
        {"type 0 into a gain-reduction bank", 0x00, 5, 0, 1, 0x80000000u},
        {"type 2 into a level bank", 0x02, 0, 0, 1, 0x80000000u},
        {"type 16", 0x10, 0, 0, 1, 0x80000000u},
        {"type 32", 0x20, 0, 0, 2, 0x80000000u},
        {"bank 12 does not exist", 0x00, 12, 0, 1, 0x80000000u},
        {"bank 80", 0x00, 80, 0, 1, 0x80000000u},
        {"first index beyond the bank", 0x00, 57, 2, 1, 0x80000000u},
        {"no values", 0x00, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Byte 0 is the type, byte 1 the bank, bytes 4 and 5 the first channel with the high byte
        // first, and the last byte the number of values.
        const std::uint8_t header[8] = {row.type, row.bank, 0, 0, static_cast<std::uint8_t>(row.first >> 8),
                                        static_cast<std::uint8_t>(row.first), 0, static_cast<std::uint8_t>(row.size)};
        EXPECT_EQ(pool.writeMeterBlock(header, values, row.size), row.result);
    }
    // The rows with types 2, 16 and 32 aim at channel 0 of this bank, so the 0 shows that refused
    // blocks write nothing. The first row starts at channel 1 and puts 100, 110 and 120 on
    // channels 1 to 3.
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 0);
    EXPECT_EQ(pool.getBank(0)->levelAt(1), 100);
    EXPECT_EQ(pool.getBank(0)->levelAt(3), 120);
    EXPECT_EQ(pool.getBank(74)->levelAt(0), 100);
    EXPECT_EQ(pool.getBank(1)->levelAt(0), 0);  // peaks only
    EXPECT_EQ(pool.getBank(1)->peakAt(1), 110);
    // The block starts at 38, so channel 39 is sent 110. One update moves it only from 126 to 126
    // - 6 = 120.
    EXPECT_EQ(pool.getBank(3)->levelAt(39), 120);  // falls from rest (126) by 6 an update
    EXPECT_EQ(pool.writeMeterBlock(nullptr, values, 1), 0x80000000u);
}

}  // namespace
