// The drum picker: its layout with blank rows, encoder steps, taps, flicks
// and holds driven with QTest, the middle-band rule, refilling and bad set-up.
#include "Widget_Picker.h"

#include "gui_PALabel.h"
#include "zorvangui_app.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZORVAN;

QStringList pkItems(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("Item %1").arg(i);
    return items;
}

// A move with the left button held, propagated like a real one.
void pkMove(QWidget* w, const QPoint& pos)
{
    // A drag in Qt's terms: no button changed with this event, but the left one is held. sendEvent
    // delivers it before returning.
    QMouseEvent ev(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(w, &ev);
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        // Owned by the host, which deletes it in TearDown.
        picker = new Widget_Picker(host.get());
        spy = std::make_unique<QSignalSpy>(picker, &Widget_Picker::selected);
    }
    void TearDown() override
    {
        // The spy goes first, while the picker it watches still exists; resetting the host then
        // deletes the picker.
        spy.reset();
        host.reset();
    }
    void make(int count, int index)
    {
        // A view 200 high with rows of 40 shows five rows, the middle one being the band.
        ASSERT_EQ(picker->setup(QRect(10, 20, 120, 200), QSize(120, 40), pkItems(count), index), 0u);
        picker->show();
    }
    Widget_PickerCell* cellOf(int row) const
    {
        // Gives null when the table has no picker cell at that row, so the tests check it before
        // use.
        return qobject_cast<Widget_PickerCell*>(picker->table()->cell(row));
    }
    // Waits (bounded) for the next selected() and answers its item.
    int nextSelected()
    {
        // wait() only notices signals emitted from now on, so one already recorded has to be
        // looked for first. -100 marks a timeout, as it can be no item.
        if (spy->isEmpty() && !spy->wait(20000))
            return -100;
        return spy->takeFirst().at(0).toInt();
    }
    // An encoder event as the GUI system delivers it to the focused widget.
    void turn(int delta)
    {
        UIWidgets::HUIEncoderEvent event(UIWidgets::PanelId(0x100u), delta, 1, false);
        EXPECT_TRUE(QCoreApplication::sendEvent(picker, &event));
    }
    // The drum rests with item centred in the band. A flick reports its
    // item as it starts the last snapping move, so give that move (200 ms)
    // its time, bounded.
    void expectAtRest(int item)
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !picker->table()->isAnimating(); }, 20000));
        EXPECT_EQ(picker->currentIndex(), item);
        // With two blank rows on top, item 4 is row 6, spanning 240 to 280. An offset of 160 puts
        // it at 80 to 120, centred on the middle line at 100.
        EXPECT_EQ(picker->table()->offsetValue(), item * 40);
        Widget_PickerCell* c = cellOf(item + picker->blankRows());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->label()->fontId(), 13);
        EXPECT_EQ(c->label()->textColor(), QColor(Qt::white));
    }

    std::unique_ptr<QWidget> host;
    Widget_Picker* picker = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(PickerTest, FiveRowsTallHasTwoBlankRowsEachSide)
{
    make(10, 0);
    EXPECT_EQ(picker->geometry(), QRect(10, 20, 120, 200));
    EXPECT_EQ(picker->blankRows(), 2);
    // Ten items plus two blank rows at each end; without them the first and last items could not
    // reach the band.
    EXPECT_EQ(picker->table()->cellCount(), 14);
    EXPECT_EQ(picker->table()->offsetValue(), 0);
    expectAtRest(0);
    for (int row : {0, 1, 12, 13}) {
        ASSERT_NE(cellOf(row), nullptr);
        EXPECT_TRUE(cellOf(row)->label()->text().isEmpty()) << row;
    }
    EXPECT_EQ(cellOf(2)->label()->text(), QStringLiteral("Item 0"));
    EXPECT_EQ(cellOf(3)->label()->fontId(), 12);
    EXPECT_EQ(cellOf(3)->label()->textColor(), QColor(QStringLiteral("#cccccc")));
    EXPECT_EQ(cellOf(3)->tag(), 0x7F03u);
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(PickerTest, EncoderStepsByItemsAndStopsAtTheEnds)
{
    make(10, 4);
    expectAtRest(4);
    turn(3);
    EXPECT_EQ(nextSelected(), 7);
    expectAtRest(7);
    // Far more than the items left: the drum stops at the last one instead of wrapping round.
    turn(100);
    EXPECT_EQ(nextSelected(), 9);
    expectAtRest(9);
    turn(-100);
    EXPECT_EQ(nextSelected(), 0);
    expectAtRest(0);
    // nextSelected() takes out what it reads, so an empty spy proves that each turn reported just
    // once.
    EXPECT_EQ(spy->count(), 0);
    UIWidgets::HUIEncoderEvent* none = nullptr;
    EXPECT_TRUE(picker->panelEncoderEvent(none));
}

TEST_F(PickerTest, TapOnTheRowBelowTheBandMovesOneItem)
{
    make(10, 4);
    // Item 4 rests in the band as row 6, so row 7 is item 5.
    Widget_PickerCell* below = cellOf(7);
    ASSERT_NE(below, nullptr);
    QSignalSpy pressed(below, &Widget_PickerCell::pressed);
    QTest::mousePress(below, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QTest::mouseRelease(below, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(nextSelected(), 5);
    expectAtRest(5);
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(PickerTest, HeldRowReportsPressedThenChoosesOnRelease)
{
    make(10, 4);
    Widget_PickerCell* above = cellOf(4);
    ASSERT_NE(above, nullptr);
    QSignalSpy pressed(above, &Widget_PickerCell::pressed);
    QTest::mousePress(above, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    // Waits with the button still down: a held row reports itself before the release.
    ASSERT_TRUE(pressed.wait(20000));
    EXPECT_EQ(above->pressState(), 3);
    // The signal carries the table row, 4, whereas selected() further down gives the item, 4 - 2 =
    // 2.
    EXPECT_EQ(pressed.at(0).at(0).toUInt(), 4u);
    QTest::mouseRelease(above, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(nextSelected(), 2);
    expectAtRest(2);
}

TEST_F(PickerTest, FlickSettlesOnTheRowUnderTheMiddleLine)
{
    make(20, 4);
    Widget_PickerCell* c = cellOf(6);
    ASSERT_NE(c, nullptr);
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    // Thirteen moves take the finger 60 pixels up, one and a half rows, which is enough to count
    // as a drag.
    for (int y = 20; y >= -40; y -= 5)
        pkMove(c, QPoint(60, y));
    EXPECT_EQ(c->pressState(), 2);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(60, -40));
    const int item = nextSelected();
    // How far the flick runs on is not fixed, so the test only asks for at least one item further
    // and no more than the last.
    ASSERT_GE(item, 5);
    ASSERT_LE(item, 19);
    expectAtRest(item);
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(PickerTest, SetupAgainFromItsOwnSelectedSignal)
{
    make(10, 4);
    int calls = 0;
    (void)QObject::connect(picker, &Widget_Picker::selected, picker, [&](int32_t item) {
        // Rebuilds the drum while its own signal is still being delivered, and only on the first
        // call so that it cannot go round in circles. Item 5 % 3 selects item 2.
        if (++calls == 1) {
            EXPECT_EQ(picker->setup(QRect(10, 20, 120, 200), QSize(120, 40), pkItems(3), item % 3), 0u);
        }
    });
    turn(1);
    EXPECT_EQ(nextSelected(), 5);
    EXPECT_EQ(calls, 1);
    // Carries out pending deleteLater() calls, so the replaced table is gone before the tables are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker->table()->cellCount(), 7);
    expectAtRest(2);
    EXPECT_EQ(picker->findChildren<UIWidgets::PATable*>().size(), 1);
}

TEST_F(PickerTest, MiddleBandBoundaryPicksTheLowerRow)
{
    make(10, 0);
    // The middle line is at 20 + 100 = 120, and row 2 covers 80 up to but not including 120, so
    // row 3 is chosen. One pixel less gives 119, still row 2.
    picker->table()->setOffsetValue(20);  // row 2 ends exactly on the middle line
    EXPECT_EQ(picker->middleRow(), 3);
    picker->table()->setOffsetValue(19);
    EXPECT_EQ(picker->middleRow(), 2);
}

TEST_F(PickerTest, SetItemsRefillsWithoutSelected)
{
    make(10, 8);
    ASSERT_EQ(picker->setItems(pkItems(4), 1), 0u);
    EXPECT_EQ(picker->table()->cellCount(), 8);
    expectAtRest(1);
    EXPECT_EQ(cellOf(5)->label()->text(), QStringLiteral("Item 3"));
    EXPECT_TRUE(cellOf(6)->label()->text().isEmpty());
    // A refill pulls a negative index up to 0, unlike setup(), which refuses one.
    ASSERT_EQ(picker->setItems(pkItems(4), -7), 0u);
    expectAtRest(0);
    ASSERT_EQ(picker->setCurrentIndex(3, false), 0u);
    expectAtRest(3);
    // Lets anything still queued arrive, so that the count of 0 also covers late signals.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(PickerTest, BadSetupIsRefused)
{
    // Before a successful setup() there is no table, so calls that need one report failure and the
    // index reads 0.
    EXPECT_EQ(picker->setItems(pkItems(3), 0), 0x80000000u);
    EXPECT_EQ(picker->installTableEventFilter(host.get()), 0x80000000u);
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->setup(QRect(0, 0, 100, 200), QSize(100, 40), pkItems(3), -1), 0x80000000u);
    EXPECT_EQ(picker->table(), nullptr);
    make(3, 1);
    EXPECT_EQ(picker->installTableEventFilter(nullptr), 0x80000000u);
    EXPECT_EQ(picker->installTableEventFilter(host.get()), 0u);
    EXPECT_EQ(picker->removeTableEventFilter(host.get()), 0u);
    // A row height of 0: no row fits the view, nothing divides by it.
    ASSERT_EQ(picker->setup(QRect(0, 0, 100, 200), QSize(100, 0), pkItems(3), 1), 0u);
    EXPECT_EQ(picker->blankRows(), 0);
    EXPECT_EQ(picker->currentIndex(), 1);
    turn(1);
    (void)picker->middleRow();
    // Repeated set-up from the array form replaces the drum.
    const char* const names[] = {"Jan", "Feb", "Mar"};
    // Three rows fit into 120, leaving one blank row at each end: 3 + 2 = 5 cells, with item 2 at
    // row 3.
    ASSERT_EQ(picker->setup(QRect(0, 0, 100, 120), QSize(100, 40), names, 3, 2), 0u);
    EXPECT_EQ(picker->blankRows(), 1);
    EXPECT_EQ(picker->table()->cellCount(), 5);
    EXPECT_EQ(cellOf(3)->label()->text(), QStringLiteral("Mar"));
    EXPECT_EQ(picker->currentIndex(), 2);
}

}  // namespace
