// The editor left alone offline: no meter, warning or DCA work ticks while
// nothing arrives or stands, and each comes back on the event that needs it:
// meter data arriving from another thread repaint the strip meters, the tool
// bar's meter bridge and the console screen's meters.

#include "frame_test_support.h"

#include "Main/View_ToolBar.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorChStrip.h"
#include "ZorvanClientWindow.h"
#include "ZorvanMeterPool.h"
#include "ZorvanMeterTicker.h"

#include "gui_PAMeter.h"
#include "gui_View.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

// Gathers the two meter tickers and the running meters of a shown main window, then lets the test
// ask whether they rest and feed them one value. The pointers are borrowed from the window's
// widgets; nothing here deletes them.
class EditorIdle : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so without
        // this check the lines below would still run and use gui.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        (void)gui->openRunModeViews(1);
        deliver();
        gui->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gui->mainWindow()));
        UIWidgets::ViewHolder* row = gui->viewHolder(QStringLiteral("View_EditorChStrip"));
        auto* strips = row != nullptr ? dynamic_cast<ZORVAN::View_EditorChStrip*>(row->view()) : nullptr;
        ASSERT_NE(strips, nullptr);
        stripChecks = strips->mainUnit()->meterTicker();
        UIWidgets::ViewHolder* bar = gui->viewHolder(QStringLiteral("View_ToolBar"));
        auto* toolBar = bar != nullptr ? qobject_cast<ZORVAN::View_ToolBar*>(bar->view()) : nullptr;
        ASSERT_NE(toolBar, nullptr);
        bridgeChecks = toolBar->meterTicker();
        ASSERT_TRUE(stripChecks->isActive());
        ASSERT_TRUE(bridgeChecks->isActive());
        for (UIWidgets::PAMeter* m : gui->mainWindow()->findChildren<UIWidgets::PAMeter*>()) {
            // Hidden widgets get no paint events, and the test later demands a repaint of each
            // meter kept here.
            if (m->isVisible() && m->isTimerRunning()) {
                meters.push_back(m);
            }
        }
    }
    bool nothingTicks() const
    {
        for (UIWidgets::PAMeter* m : meters) {
            if (m->isTicking()) {
                return false;
            }
        }
        return !stripChecks->isTicking() && !bridgeChecks->isTicking();
    }
    // One block of level meters written from a thread of its own, as the
    // meter receiver writes them.
    static void arriveFromAnotherThread()
    {
        ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
        std::uint32_t bank = 100;
        // 100 stands for "none found", which b can't reach. The first usable block ends the
        // search: if blocks 0 and 1 don't qualify and 2 does, bank becomes 2 and the loop stops
        // before trying 3.
        for (std::uint32_t b = 0; b < 80 && bank == 100; ++b) {
            if (pool.isLevelBlock(b) && pool.getBank(b) != nullptr && pool.getBank(b)->count() > 0) {
                bank = b;
            }
        }
        // This returns from the helper alone, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_LT(bank, 100u);
        std::thread writer([&pool, bank] { (void)pool.setLevelValue(bank, 0, 90, false); });
        writer.join();
    }

    ZORVAN::ZorvanMeterTicker* stripChecks = nullptr;
    ZORVAN::ZorvanMeterTicker* bridgeChecks = nullptr;
    std::vector<UIWidgets::PAMeter*> meters;
};

TEST_F(EditorIdle, MetersSleepOfflineAndWakeOnTheNextArrival)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return nothingTicks(); }, 10000)) << "meter work ticks offline";
    // The second round shows that meters which woke once can sleep and wake again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Spies and paint counts are taken before the arrival, so that whatever it sets off counts
        // as new.
        QSignalSpy strips(stripChecks, &ZORVAN::ZorvanMeterTicker::passed);
        QSignalSpy bridge(bridgeChecks, &ZORVAN::ZorvanMeterTicker::passed);
        std::vector<std::uint32_t> painted;
        for (UIWidgets::PAMeter* m : meters) {
            painted.push_back(m->paintCount());
        }
        ASSERT_NO_FATAL_FAILURE(arriveFromAnotherThread());
        EXPECT_TRUE(strips.count() > 0 || strips.wait(20000)) << "the strip meters were not checked";
        // The count comes first because wait() only sees later signals, and the bridge may have
        // passed while the strips were awaited.
        EXPECT_TRUE(bridge.count() > 0 || bridge.wait(20000)) << "the meter bridge was not checked";
        for (std::size_t i = 0; i < meters.size(); ++i) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return meters[i]->paintCount() > painted[i]; }, 20000))
                << meters[i]->objectName().toStdString();
        }
        // Rest must return before the next round, or its wake-up would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([this] { return nothingTicks(); }, 10000));
    }
}

}  // namespace
