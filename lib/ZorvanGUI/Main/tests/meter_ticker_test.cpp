// The meter checks run only while meter data arrive: a pass without
// arrival puts them to sleep, and data written by another thread (as the
// meter receiver writes them) start them again.

#include "zorvangui_app.h"

#include "ZorvanMeterTicker.h"

#include "meterpool_MeterPool.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

using ZORVAN::ZorvanMeterTicker;

class MeterTickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(pool.addBank(0, "level", 1, 8, 127, 1000), 0u);
    }

    // Writes one meter block from a thread of its own.
    void arriveFromAnotherThread()
    {
        std::thread writer([this] { (void)pool.setLevelValue(0, 3, 100, false); });
        writer.join();
    }

    METERPOOL::MeterPool pool;
    int passes = 0;
};

TEST_F(MeterTickerTest, SleepsWithoutArrivalsAndWakesOnTheNextOne)
{
    ZorvanMeterTicker ticker(nullptr, 5, [this] { ++passes; }, &pool);
    QSignalSpy spy(&ticker, &ZorvanMeterTicker::passed);
    ticker.start();
    EXPECT_TRUE(ticker.isTicking());
    ASSERT_TRUE(spy.wait(20000));
    // Nothing arrived since the start: that pass was the last one.
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(ticker.isActive());
    EXPECT_FALSE(ticker.isTicking());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        spy.clear();
        const int before = passes;
        arriveFromAnotherThread();
        ASSERT_TRUE(spy.wait(20000)) << "a meter arriving restarts the checks";
        EXPECT_GT(passes, before);
        // The arrival is seen; the next pass finds nothing new and sleeps.
        while (ticker.isTicking()) {
            ASSERT_TRUE(spy.wait(20000));
        }
    }

    // Stopped checks stay stopped whatever arrives.
    ticker.stop();
    spy.clear();
    arriveFromAnotherThread();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ticker.isTicking());
    EXPECT_FALSE(ticker.isActive());
}

// Data that keep arriving keep the checks running.
TEST_F(MeterTickerTest, ArrivalsBetweenPassesKeepItTicking)
{
    ZorvanMeterTicker ticker(nullptr, 5, [this] {
        ++passes;
        (void)pool.setLevelValue(0, 1, static_cast<std::uint8_t>(passes), false);
    }, &pool);
    QSignalSpy spy(&ticker, &ZorvanMeterTicker::passed);
    ticker.start();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(spy.wait(20000));
        EXPECT_TRUE(ticker.isTicking());
    }
    ticker.stop();
}

}  // namespace
