/*
 * Tests the meter conversion, the shape checks of a bank, and how a pool stores, lowers, holds and
 * resets its values. The pool tests share a fixture with a clock set by hand, so hold times are
 * checked to the millisecond without waiting. They write through the pool's set methods and read
 * back through getBank, and each test builds the banks it needs because the fixture starts with an
 * empty pool. The last test covers the waiters called when data arrives.
 */
#include "meterpool_MeterPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using METERPOOL::MeterPool;

// A pool whose clock the test sets.
class ClockedPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Peak hold is static and outlives each pool, so it is cleared before and after each test;
        // otherwise a test that turns it on would change the expiry seen by later ones.
        MeterPool::setPeakHold(false);
        // The lambda reads the member at each call, so assigning to clock takes effect at the next
        // write.
        pool.setTickFunction([this] { return clock; });
    }
    void TearDown() override { MeterPool::setPeakHold(false); }

    MeterPool pool;
    std::uint32_t clock = 0;
};

TEST(MeterConversion, LinearLevelToMeterValue)
{
    struct Row {
        const char* name;
        float level;
        float offset;
        std::uint8_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows sit close to the edges of the conversion: 5.3e-7 is about -125.5 dB and truncates
    // to -125, stored as 1, while 0.89 is about -1.01 dB and still reads 125. Infinity must give
    // 126 although 1.5 gives 127.
    const Row rows[] = {
        {"unity", 1.0f, 0.0f, 126},
        {"half is -6 dB", 0.5f, 0.0f, 120},
        {"below -126 dB", 1e-7f, 0.0f, 0},
        {"above full scale", 1.5f, 0.0f, 127},
        {"zero", 0.0f, 0.0f, 0},
        {"-1 dB", 0.8912509f, 0.0f, 125},
        {"just below -1 dB", 0.89f, 0.0f, 125},
        {"-125 dB", 5.3e-7f, 0.0f, 1},
        {"-124 dB", 5.7e-7f, 0.0f, 2},
        {"gain reduction at rest", 1.0f, -0.08f, 126},
        {"gain reduction offset", 0.999f, -0.08f, 126},
        // Broken readings from the network.
        {"NaN", nan, 0.0f, 0},
        {"negative NaN", -nan, 0.0f, 0},
        {"negative", -0.5f, 0.0f, 0},
        {"negative zero", -0.0f, 0.0f, 0},
        {"minus infinity", -inf, 0.0f, 0},
        {"plus infinity", inf, 0.0f, 126},
    };
    for (const Row& row : rows) {
        // Adds the row's name to a failure message, since all rows share one expectation line.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(METERPOOL::linearToMeterValue(row.level, row.offset), row.expected);
    }
}

TEST(MeterConversion, MeterValueToDb)
{
    // 126 and all values above it give 0 dB, so over cannot be told from full scale after this
    // conversion.
    EXPECT_EQ(METERPOOL::meterValueToDb(126), 0);
    EXPECT_EQ(METERPOOL::meterValueToDb(127), 0);
    EXPECT_EQ(METERPOOL::meterValueToDb(255), 0);
    EXPECT_EQ(METERPOOL::meterValueToDb(120), -6);
    EXPECT_EQ(METERPOOL::meterValueToDb(0), -126);
}

TEST(MeterBank, InitialiseRefusesBadShapes)
{
    struct Row {
        const char* name;
        std::uint32_t type, count, fall;
    };
    // Each row breaks one rule and keeps the other arguments valid, so a failure points to a
    // single check. 0 and 4 lie just outside the types, 0 and 128 just outside the fall rates.
    const Row rows[] = {{"type 0", 0, 4, 6},  {"type 4", 4, 4, 6},    {"fall 0", 1, 4, 0},
                        {"fall 128", 1, 4, 128}, {"count 0", 1, 0, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        METERPOOL::MeterBank bank;
        EXPECT_EQ(bank.initialise("X", row.type, row.count, row.fall, 1000), 0x80000000u);
    }
    METERPOOL::MeterBank bank;
    // The accepted counterpart: 127 is the highest fall rate, a null name turns into an empty
    // string, and hold time 0 leaves the peak array unallocated.
    EXPECT_EQ(bank.initialise(nullptr, 1, 4, 127, 0), 0u);
    EXPECT_STREQ(bank.name(), "");
    EXPECT_FALSE(bank.keepsPeaks());
    EXPECT_EQ(bank.peaks(), nullptr);
}

TEST_F(ClockedPool, AddBankReplacesAndLeavesGapsEmpty)
{
    // Adding at index 5 of an empty pool grows it to six slots, the first five of them null.
    ASSERT_EQ(pool.addBank(5, "B5", 3, 8, 6, 0), 0u);
    EXPECT_EQ(pool.getBankCount(), 6u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pool.getBank(i), nullptr);
    }
    const METERPOOL::MeterBank* bank = pool.getBank(5);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->levelAt(0), 126);  // gain reduction rests at full scale
    EXPECT_STREQ(bank->name(), "B5");

    ASSERT_EQ(pool.addBank(5, "B5b", 1, 2, 6, 1000), 0u);
    // The pointer has to be fetched again, because addBank deleted the bank it pointed to.
    bank = pool.getBank(5);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->count(), 2u);
    EXPECT_EQ(bank->levelAt(0), 0);
    EXPECT_TRUE(bank->keepsPeaks());

    // A refused bank leaves the slot empty rather than half made.
    EXPECT_EQ(pool.addBank(5, "bad", 9, 2, 6, 1000), 0x80000000u);
    // Type 9 is refused only after the previous bank was deleted, so the slot is null and does not
    // still hold "B5b".
    EXPECT_EQ(pool.getBank(5), nullptr);
    EXPECT_EQ(pool.getBank(100), nullptr);
}

TEST_F(ClockedPool, LevelsOfEachBankType)
{
    // Fall rate 127 covers the whole range from full scale to silence in one update, so each
    // reading shows at once and only the conversion is tested.
    ASSERT_EQ(pool.addBank(0, "level", 1, 2, 127, 1000), 0u);
    ASSERT_EQ(pool.addBank(1, "minus18", 2, 2, 127, 1000), 0u);
    ASSERT_EQ(pool.addBank(2, "gr", 3, 2, 127, 0), 0u);
    EXPECT_EQ(pool.setLevel(0, 0, 0.5f, false), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 120);
    EXPECT_EQ(pool.setLevel(1, 0, 1.0f, false), 0u);
    // 1.0 times the type-2 factor is -18 dB, and 126 - 18 = 108.
    EXPECT_EQ(pool.getBank(1)->levelAt(0), 108);
    // -0.95 dB reads 126 on a level bank but 125 with the -0.08 dB offset.
    EXPECT_EQ(pool.setLevel(0, 1, 0.8964f, false), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(1), 126);
    EXPECT_EQ(pool.setLevel(2, 1, 0.8964f, false), 0u);
    EXPECT_EQ(pool.getBank(2)->levelAt(1), 125);
    // A NaN from the network shows silence (the display falls at once with
    // fall rate 127).
    EXPECT_EQ(pool.setLevel(0, 0, std::numeric_limits<float>::quiet_NaN(), false), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 0);
}

TEST_F(ClockedPool, UnknownBankOrEmptyInputFails)
{
    // Only index 1 is filled, which leaves slot 0 present but empty; the writes below try both
    // that slot and index 7 past the end.
    ASSERT_EQ(pool.addBank(1, "b", 1, 2, 6, 0), 0u);
    const float level = 1.0f;
    const std::uint8_t value = 100;
    EXPECT_EQ(pool.setLevel(0, 0, 1.0f, false), 0x80000000u);
    EXPECT_EQ(pool.setLevel(7, 0, 1.0f, false), 0x80000000u);
    EXPECT_EQ(pool.setLevels(1, 0, nullptr, 1, false), 0x80000000u);
    EXPECT_EQ(pool.setLevels(1, 0, &level, 0, false), 0x80000000u);
    EXPECT_EQ(pool.setLevelValues(1, 0, &value, 0, false), 0x80000000u);
    // The bank has positions 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(pool.setLevelValue(1, 2, 100, false), 0x80000000u);
    // The largest 32-bit position must fail as well and not wrap round to the start of the bank.
    EXPECT_EQ(pool.setLevelValue(1, 0xFFFFFFFFu, 100, false), 0x80000000u);
}

TEST_F(ClockedPool, DisplayFallsByFallRatePerUpdate)
{
    ASSERT_EQ(pool.addBank(0, "b", 1, 1, 6, 0), 0u);
    ASSERT_EQ(pool.setLevelValue(0, 0, 100, false), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 100);
    // Each write of 0 lowers the display by the rate of 6 from 100, and not straight to silence.
    const std::uint8_t expected[] = {94, 88, 82, 76};
    for (std::uint8_t e : expected) {
        ASSERT_EQ(pool.setLevelValue(0, 0, 0, false), 0u);
        EXPECT_EQ(pool.getBank(0)->levelAt(0), e);
    }
    // A value within the fall rate is taken as it is; a rise is immediate.
    ASSERT_EQ(pool.setLevelValue(0, 0, 71, false), 0u);
    // From 76 to 71 is a drop of 5, less than the rate of 6, so the value is reached in one
    // update.
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 71);
    ASSERT_EQ(pool.setLevelValue(0, 0, 126, false), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 126);
}

TEST_F(ClockedPool, PeakExpiresAfterHoldTime)
{
    ASSERT_EQ(pool.addBank(0, "b", 1, 1, 127, 1000), 0u);
    clock = 0;
    ASSERT_EQ(pool.setLevelValue(0, 0, 120, false), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 120);
    clock = 500;
    // The level drops to 60 at once because of rate 127, while the peak of 120 is only 500 ms old
    // and stays.
    ASSERT_EQ(pool.setLevelValue(0, 0, 60, false), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 120);
    clock = 1000;  // not yet more than the hold time
    ASSERT_EQ(pool.setLevelValue(0, 0, 60, false), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 120);
    clock = 1001;
    ASSERT_EQ(pool.setLevelValue(0, 0, 60, false), 0u);
    // At 1001 ms the age exceeds the hold time of 1000, so the peak falls to the level shown now
    // and takes the present time as its start.
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 60);
    EXPECT_EQ(pool.getBank(0)->peakTimes()[0], 1001u);
}

TEST_F(ClockedPool, PeakHoldKeepsPeaksUntilReset)
{
    ASSERT_EQ(pool.addBank(0, "b", 1, 1, 127, 1000), 0u);
    MeterPool::setPeakHold(true);
    ASSERT_EQ(pool.setLevelValue(0, 0, 120, false), 0u);
    // Fifty times the hold time: without peak hold this write would bring the peak down to 30.
    clock = 50000;
    ASSERT_EQ(pool.setLevelValue(0, 0, 30, false), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 120);
    ASSERT_EQ(pool.setLevelValue(0, 0, 125, false), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 125);  // a higher value still replaces it
    // Reset clears the peak and its time even while peak hold is on.
    EXPECT_EQ(pool.reset(), 0u);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 0);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 0);
    EXPECT_EQ(pool.getBank(0)->peakTimes()[0], 0u);
}

TEST_F(ClockedPool, PeakOnlyTouchesOnlyThePeak)
{
    ASSERT_EQ(pool.addBank(0, "b", 1, 1, 6, 1000), 0u);
    ASSERT_EQ(pool.addBank(1, "nopeak", 1, 1, 6, 0), 0u);
    clock = 77;
    // The level stays at rest while the peak and its time change, which shows that the falling
    // display is not involved.
    ASSERT_EQ(pool.setLevelValue(0, 0, 110, true), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 0);
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 110);
    EXPECT_EQ(pool.getBank(0)->peakTimes()[0], 77u);
    ASSERT_EQ(pool.setLevelValue(0, 0, 100, true), 0u);  // lower: unchanged
    EXPECT_EQ(pool.getBank(0)->peakAt(0), 110);
    // A bank without peaks answers success and stores nothing, so a sender need not know which
    // banks keep peaks.
    ASSERT_EQ(pool.setLevelValue(1, 0, 110, true), 0u);
    EXPECT_EQ(pool.getBank(1)->levelAt(0), 0);
}

TEST_F(ClockedPool, RangesAreCutAtTheBankEnd)
{
    ASSERT_EQ(pool.addBank(0, "b", 1, 4, 127, 0), 0u);
    const std::uint8_t values[] = {10, 20, 30, 40};
    // Starting at position 2 of 4, only 10 and 20 fit; 30 and 40 are dropped and the call still
    // succeeds.
    ASSERT_EQ(pool.setLevelValues(0, 2, values, 4, false), 0u);
    const METERPOOL::MeterBank* bank = pool.getBank(0);
    EXPECT_EQ(bank->levelAt(0), 0);
    EXPECT_EQ(bank->levelAt(1), 0);
    EXPECT_EQ(bank->levelAt(2), 10);
    EXPECT_EQ(bank->levelAt(3), 20);
    EXPECT_EQ(pool.getBank(0)->levelAt(4), 0);

    const float floats[] = {1.0f, 0.5f, 1.0f};
    ASSERT_EQ(pool.setLevels(0, 3, floats, 3, false), 0u);
    EXPECT_EQ(bank->levelAt(3), 126);
    // Here the very first position is past the end, so nothing can be written and the call fails,
    // unlike the range that was merely cut.
    EXPECT_EQ(pool.setLevels(0, 4, floats, 3, false), 0x80000000u);
}

TEST_F(ClockedPool, ResetRestoresRestValues)
{
    ASSERT_EQ(pool.addBank(0, "gr", 3, 2, 127, 0), 0u);
    // Index 1 is left empty on purpose of the layout: reset has to step over a null slot between
    // two banks.
    ASSERT_EQ(pool.addBank(2, "lvl", 1, 2, 127, 1000), 0u);
    ASSERT_EQ(pool.setLevelValue(0, 0, 50, false), 0u);
    ASSERT_EQ(pool.setLevelValue(2, 1, 90, false), 0u);
    // Each bank returns to its own rest value: 126 for gain reduction, 0 for the level bank, whose
    // peak of 90 is cleared too.
    EXPECT_EQ(pool.reset(), 0u);
    EXPECT_EQ(pool.getBank(0)->levelAt(0), 126);
    EXPECT_EQ(pool.getBank(2)->levelAt(1), 0);
    EXPECT_EQ(pool.getBank(2)->peakAt(1), 0);
}

}  // namespace

namespace {

// A reader that stops looking while nothing arrives is called once at the
// next arrival, from the writing thread; refused writes are no arrival, and
// a removed waiter is never called.
TEST_F(ClockedPool, ArrivalWakesTheWaiterOnce)
{
    ASSERT_EQ(pool.addBank(0, "level", 1, 4, 127, 1000), 0u);
    // Later counts are compared with this one, so the test does not depend on where the counter
    // starts.
    const std::uint32_t before = pool.arrivalCount();
    int calls = 0;
    int removedCalls = 0;
    // The counters' addresses serve as keys, which makes them distinct. The waiters run inside the
    // write calls on this same thread, so plain integers are enough.
    pool.addArrivalWaiter(&calls, [&calls] { ++calls; });
    pool.addArrivalWaiter(&removedCalls, [&removedCalls] { ++removedCalls; });
    pool.removeArrivalWaiter(&removedCalls);
    // No bank 9 exists, so the write returns before the arrival is counted and the waiter stays
    // registered.
    EXPECT_EQ(pool.setLevelValue(9, 0, 100, false), METERPOOL::METERPOOL_E_FAIL);
    EXPECT_EQ(pool.arrivalCount(), before);
    EXPECT_EQ(calls, 0);

    const std::uint8_t values[2] = {90, 100};
    EXPECT_EQ(pool.setLevelValues(0, 1, values, 2, false), 0u);
    // Two positions written by one call count as one arrival.
    EXPECT_EQ(pool.arrivalCount(), before + 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool.setLevel(0, 0, 0.5f, false), 0u);
    // The count goes on rising although the waiter is gone; a reader that wants another call has
    // to register again.
    EXPECT_EQ(pool.arrivalCount(), before + 2);
    EXPECT_EQ(calls, 1) << "a waiter is called once";
    EXPECT_EQ(removedCalls, 0);
}

}  // namespace
