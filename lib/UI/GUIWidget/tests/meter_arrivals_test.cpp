// Meter repaints that follow meter data: with an arrival pool set, a meter's
// repaint ticks (its own timer or the shared one of its interval) stop after
// a tick that saw no arrival, and data written by another thread, as the
// meter receiver writes them, start them again. Without a pool they run.

#include "gui_test_support.h"

#include "gui_PAMeter.h"
#include "meterpool_MeterPool.h"

#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using UIWidgets::PAMeter;

class MeterArrivals : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appReady);
        ASSERT_EQ(pool.addBank(0, "level", 1, 8, 127, 1000), 0u);
        root.resize(100, 140);
        meter = new PAMeter(&root);
        meter->setGeometry(0, 0, 10, 127);
        meter->setSharedTimer(GetParam());
        ASSERT_EQ(meter->setInterval(5), 0u);
    }
    void TearDown() override
    {
        PAMeter::setArrivalPool(nullptr);
        delete meter;
    }
    // One meter block written from a thread of its own.
    void arriveFromAnotherThread()
    {
        std::thread writer([this] { (void)pool.setLevelValue(0, 3, 100, false); });
        writer.join();
    }
    // Waits until the meter's ticks have stopped.
    bool asleep() { return QTest::qWaitFor([this] { return !meter->isTicking(); }, 20000); }

    // The application comes before the first widget.
    bool appReady = &GuiTest::app() != nullptr;
    METERPOOL::MeterPool pool;
    QWidget root;
    PAMeter* meter = nullptr;
};

TEST_P(MeterArrivals, TicksSleepWithoutDataAndWakeOnTheNextArrival)
{
    PAMeter::setArrivalPool(&pool);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    EXPECT_TRUE(meter->isTimerRunning());
    ASSERT_TRUE(asleep()) << "no data arrive, yet the meter keeps ticking";
    EXPECT_TRUE(meter->isTimerRunning()) << "asleep, the meter is still on";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t painted = meter->paintCount();
        arriveFromAnotherThread();
        ASSERT_TRUE(QTest::qWaitFor([&] { return meter->paintCount() > painted; }, 20000))
            << "a meter arriving repaints the meter";
        ASSERT_TRUE(asleep());
    }

    // Hidden, it stays quiet whatever arrives; shown again, it ticks.
    meter->hide();
    EXPECT_FALSE(meter->isTimerRunning());
    arriveFromAnotherThread();
    QCoreApplication::processEvents();
    EXPECT_FALSE(meter->isTicking());
    meter->show();
    EXPECT_TRUE(meter->isTicking());
}

// Leaving the pool wakes the sleeping meter: without a pool it ticks on.
TEST_P(MeterArrivals, WithoutAPoolTheTicksRun)
{
    PAMeter::setArrivalPool(&pool);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ASSERT_TRUE(asleep());
    PAMeter::setArrivalPool(nullptr);
    EXPECT_TRUE(meter->isTicking());
    const std::uint32_t painted = meter->paintCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter->paintCount() > painted + 2; }, 20000));
    EXPECT_TRUE(meter->isTicking());
}

INSTANTIATE_TEST_SUITE_P(Timers, MeterArrivals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? std::string("Shared") : std::string("Own");
                         });

}  // namespace
