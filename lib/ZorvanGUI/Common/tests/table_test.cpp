// The recycling table: which rows hold a live cell for an offset, re-use of
// cells that left the view, the queued clean-up, selection kept by the owner
// and the panel-key delegate.
#include "ZorvanTable.h"

#include "ZorvanItemCache.h"

#include "zorvangui_app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kTbPitch = 46;
constexpr int kTbViewHeight = 460;  // ten whole rows

// A cell that is not a console table cell.
class TbForeignCell : public UIWidgets::PATableCell {
public:
    using UIWidgets::PATableCell::PATableCell;
};

// A cell with a marquee caption, restarted when the cell is selected.
class TbMarqueeCell : public ZorvanTableCell {
public:
    using ZorvanTableCell::ZorvanTableCell;
    // The reset makes a repeated selection visible: the owner's updateCell passes on the
    // selection, so a refresh of a selected cell puts its progress back to 0.
    HResult setSelected(bool selected) override
    {
        if (selected)
            progress = 0.0;
        return ZorvanTableCell::setSelected(selected);
    }
    double scrollProgress() const override { return progress; }
    HResult setScrollProgress(double p) override
    {
        progress = p;
        return 0;
    }
    double progress = 0.0;
};

// The list's owner: rows 0 to count - 1 exist; selection kept here.
class TbOwner : public UIWidgets::PATable::ICallBack {
public:
    // Row i shows the number i as its text. The items are all added here and the vector does not
    // grow later, which matters because cells are given pointers into it and liveRows compares
    // those addresses.
    explicit TbOwner(int count, int pitch = kTbPitch) : rowCount(count), pitch(pitch), selectedRows(count, false)
    {
        for (int i = 0; i < count; ++i) {
            ItemCache row;
            row.setDisplayValue(HVariant(QByteArray::number(i).constData(), 16));
            items.push_back(row);
        }
    }
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override
    {
        // Noted before the range check, so that refused rows show up in the list too; the tests
        // read from it how far past the end the table asks.
        asked.push_back(index);
        if (index < 0 || index >= rowCount) {
            return nullptr;
        }
        // Counts only cells really handed out, foreign ones included, while a refused row leaves
        // the count as it was.
        ++created;
        // A foreign cell is returned without updateCell, which would fail for it because the cast
        // there gives null.
        if (foreignRows.count(index) != 0) {
            return new TbForeignCell(parent);
        }
        auto* c = new TbMarqueeCell(parent);
        c->resize(770, pitch);
        (void)updateCell(table, index, c);
        return c;
    }
    // Fills a cell from the owner's state for the row. A row out of range gets a null item and no
    // selection rather than an error; a foreign cell is the one case that fails, and it is still
    // counted in updated.
    HResult updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell) override
    {
        ++updated;
        auto* c = qobject_cast<ZorvanTableCell*>(cell);
        if (c == nullptr) {
            return 0x80000000u;
        }
        (void)c->setRow(index);
        (void)c->setItem(index >= 0 && index < rowCount ? &items[static_cast<std::size_t>(index)] : nullptr);
        (void)c->setSelected(index >= 0 && index < rowCount && selectedRows[static_cast<std::size_t>(index)]);
        return 0;
    }
    HResult destroyCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell) override
    {
        // The cell is deleted at once, not by deleteLater, so a QPointer to it turns null at the
        // very moment the table gives the cell back.
        destroyed.push_back(index);
        delete cell;
        return 0;
    }
    int cellExtent(UIWidgets::PATable* /*table*/, int /*index*/) override { return pitch; }
    HResult setRowSelected(UIWidgets::PATable* /*table*/, int row, bool selected) override
    {
        if (row < 0 || row >= rowCount) {
            return 0x80000000u;
        }
        // The selection is kept twice, here and in the item. updateCell and isRowSelected read
        // this vector, so both copies have to change together.
        selectedRows[static_cast<std::size_t>(row)] = selected;
        items[static_cast<std::size_t>(row)].isSelected = selected;
        return 0;
    }
    bool isRowSelected(UIWidgets::PATable* /*table*/, int row) override
    {
        return row >= 0 && row < rowCount && selectedRows[static_cast<std::size_t>(row)];
    }

    int rowCount;
    int pitch;
    std::vector<bool> selectedRows;
    std::vector<ItemCache> items;
    std::vector<int> asked;
    std::vector<int> destroyed;
    std::set<int> foreignRows;
    int created = 0;
    int updated = 0;
};

class ZorvanTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        host = std::make_unique<QWidget>();
        host->resize(770, kTbViewHeight);
    }
    void make(int rows, int pitch = kTbPitch)
    {
        // The old table goes before its owner is replaced, since it was built with a raw pointer
        // to that owner.
        table.reset();
        owner = std::make_unique<TbOwner>(rows, pitch);
        table = std::make_unique<ZorvanTable>(host.get(), 2, rows, owner.get());
        table->setGeometry(0, 0, 770, kTbViewHeight);
    }
    // The rows that hold a live cell, each checked to show its own item.
    std::set<int> liveRows() const
    {
        std::set<int> rows;
        for (ZorvanTableCell* c : table->liveCells()) {
            // A failed insert means that a second live cell claims the same row. The row is then
            // used unchecked as an index into items, so it must be one the owner has.
            EXPECT_TRUE(rows.insert(c->row()).second) << "two cells for row " << c->row();
            EXPECT_EQ(c->item(), &owner->items[static_cast<std::size_t>(c->row())]);
            // Cells are placed in content coordinates, not relative to the scroll offset. The
            // default pitch is assumed, so this helper does not suit a table made with another
            // one.
            EXPECT_EQ(c->pos().y(), c->row() * kTbPitch);
        }
        return rows;
    }
    static std::set<int> span(int first, int last)
    {
        std::set<int> s;
        for (int i = first; i <= last; ++i)
            s.insert(i);
        return s;
    }
    // Runs just the queued slot calls of the table. Other posted events stay in the queue, so a
    // test decides by itself when the clean-up happens.
    void runQueued() { QCoreApplication::sendPostedEvents(table.get(), QEvent::MetaCall); }

    // Members are destroyed from the last to the first: the table goes before the owner it calls
    // and before the host it was made on.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TbOwner> owner;
    std::unique_ptr<ZorvanTable> table;
};

TEST_F(ZorvanTableTest, EmptyListHoldsNoCell)
{
    make(0);
    EXPECT_EQ(table->createCells(), 0u);
    EXPECT_TRUE(table->liveCells().isEmpty());
    // The second number of the pair is the last row, not one past it, so an empty list still names
    // row 0. The owner is asked for that row once, refuses, and no cell results.
    EXPECT_EQ(table->visibleRange(0), std::make_pair(0, 0));
    EXPECT_EQ(owner->asked, std::vector<int>{0});
    EXPECT_EQ(table->cell(0), nullptr);
    EXPECT_EQ(table->selectedIndex(), -1);
}

TEST_F(ZorvanTableTest, ShortListCellsEveryRowAndAsksOnePast)
{
    make(3);
    EXPECT_EQ(table->liveCells().size(), 3);  // the framework's cell per row
    // The constructor has already asked for rows 0 to 2. After clearing, only new questions count:
    // rows with a live cell are not asked for again, and the refusal of row 3 marks the end.
    owner->asked.clear();
    (void)table->createCells();
    EXPECT_EQ(liveRows(), span(0, 2));
    EXPECT_EQ(owner->asked, std::vector<int>{3});
    EXPECT_EQ(table->cellCount(), 3);
    EXPECT_EQ(table->contentBase()->size(), QSize(770, 3 * kTbPitch));
}

TEST_F(ZorvanTableTest, LongListKeepsOnlyTheRowsInView)
{
    make(1000);
    // Construction gives each of the 1000 rows a cell. The call with -1 leaves the row count alone
    // but cuts the cells down to those near the view.
    EXPECT_EQ(table->liveCells().size(), 1000);
    (void)table->setCellCount(-1);
    EXPECT_EQ(table->cellCount(), 1000);
    // Rows 0-9 fill the view; row 10 is the margin below.
    EXPECT_EQ(liveRows(), span(0, 10));
    EXPECT_EQ(table->contentBase()->height(), 1000 * kTbPitch);
    EXPECT_EQ(table->cellOffset(7), 7 * kTbPitch);
    // Offset 7 * 46 + 45 = 367 is the last pixel of row 7; 368 would already belong to row 8.
    EXPECT_EQ(table->indexAt(7 * kTbPitch + 45), 7);
}

TEST_F(ZorvanTableTest, HalfVisibleTopRowKeepsItsCell)
{
    make(1000);
    (void)table->createCells();
    // The offset is 5 * 46 + 23 = 253 and the view ends at 713, inside row 15 (690 to 735). With
    // one margin row below, the range is 5 to 16.
    table->setOffsetValue(kTbPitch * 5 + kTbPitch / 2);
    runQueued();
    // Row 5 is half out of view at the top, row 15 half in at the bottom.
    EXPECT_EQ(table->firstVisibleRow(), 5);
    EXPECT_EQ(liveRows(), span(5, 16));
    ASSERT_NE(table->cell(5), nullptr);
    EXPECT_EQ(table->visibleRange(kTbPitch * 5 + kTbPitch / 2), std::make_pair(5, 16));
}

TEST_F(ZorvanTableTest, CellsThatLeftTheViewGoOnlyWhenTheQueuedSlotRuns)
{
    make(1000);
    (void)table->createCells();
    QPointer<UIWidgets::PATableCell> top = table->cell(0);
    ASSERT_FALSE(top.isNull());
    table->setOffsetValue(kTbPitch * 3);
    // Row 0 is out of view at offset 138, yet its cell lives on and still carries its row until
    // the queued slot runs.
    EXPECT_FALSE(top.isNull());
    EXPECT_EQ(qobject_cast<ZorvanTableCell*>(top.data())->row(), 0);
    runQueued();
    EXPECT_TRUE(top.isNull());
    EXPECT_EQ(liveRows(), span(3, 13));
}

TEST_F(ZorvanTableTest, ScrollingReusesCellsThatLeftBothRanges)
{
    make(1000);
    (void)table->createCells();
    const int made = owner->created;
    // Three offset changes before the event queue runs: from the second on,
    // the row that comes in takes the cell of the row two steps back.
    table->setOffsetValue(kTbPitch);
    table->setOffsetValue(kTbPitch * 2);
    table->setOffsetValue(kTbPitch * 3);
    // The first step shows rows 1 to 11 and needs a new cell for row 11, as row 0 was still in the
    // range before. The second step gives row 0's cell to row 12, the third gives row 1's cell to
    // row 13, so one cell is made in all.
    EXPECT_EQ(owner->created - made, 1);
    runQueued();
    EXPECT_EQ(liveRows(), span(3, 13));
    EXPECT_EQ(table->liveCells().size(), 11);
}

TEST_F(ZorvanTableTest, ScrollWithinARowChangesNothing)
{
    make(12);
    (void)table->createCells();
    // The list end is in view: rows 1-11 have cells, row 12 was refused.
    table->setOffsetValue(50);
    runQueued();
    EXPECT_EQ(liveRows(), span(1, 11));
    // Offsets 50, 60 and 70 all start in row 1 and end in row 11 (506 to 551), so the range stays
    // the same. Neither a new cell nor a refresh of an old one is allowed then.
    const int updates = owner->updated;
    const int made = owner->created;
    table->setOffsetValue(60);
    table->setOffsetValue(70);
    EXPECT_EQ(owner->created, made);
    EXPECT_EQ(owner->updated, updates);
    EXPECT_EQ(table->firstVisibleRow(), 1);
}

TEST_F(ZorvanTableTest, ScrollingToTheEndShowsTheLastRows)
{
    make(1000);
    (void)table->createCells();
    // Half-row steps of 23 pixels run on past the end on purpose. The offset stops at 46000 - 460
    // = 45540, which is the top of row 990, and no margin row exists below row 999.
    for (int offset = 0; offset <= 1000 * kTbPitch; offset += kTbPitch / 2) {
        table->setOffsetValue(offset);
        runQueued();
    }
    EXPECT_EQ(table->offsetValue(), 1000 * kTbPitch - kTbViewHeight);
    EXPECT_EQ(liveRows(), span(990, 999));
}

TEST_F(ZorvanTableTest, GrowingViewGetsCellsForTheNewRows)
{
    make(1000);
    (void)table->createCells();
    // Qt holds back the resize events of a hidden widget until it is shown, so the host has to be
    // visible before the table changes its size.
    host->show();
    table->resize(770, kTbViewHeight + 3 * kTbPitch);
    QCoreApplication::processEvents();
    // The height is now 598, which is 13 whole rows, 0 to 12, plus the margin row 13. The later
    // height of 184 holds rows 0 to 3 plus row 4.
    EXPECT_EQ(liveRows(), span(0, 13));
    table->resize(770, 4 * kTbPitch);
    QCoreApplication::processEvents();
    EXPECT_EQ(liveRows(), span(0, 4));
}

// Offsets are turned into rows through the pitch, so a pitch of 0 needs a case of its own: indexAt
// answers 0 and no cell stays, although the owner has 50 rows to give.
TEST_F(ZorvanTableTest, ZeroRowPitchMeansNoRowsInView)
{
    make(50, 0);
    EXPECT_EQ(table->rowPitch(), 0);
    (void)table->createCells();
    EXPECT_TRUE(table->liveCells().isEmpty());
    EXPECT_EQ(table->indexAt(500), 0);
    table->setOffsetValue(100);
    runQueued();
    EXPECT_TRUE(table->liveCells().isEmpty());
}

TEST_F(ZorvanTableTest, ForeignCellsAreHandedBack)
{
    // Built by hand instead of with make(), because foreignRows must be set before the table's
    // constructor asks for its first cells.
    owner = std::make_unique<TbOwner>(5);
    owner->foreignRows = {2};
    table = std::make_unique<ZorvanTable>(host.get(), 2, 5, owner.get());
    // The framework's first cells: row 2's cell is given back at once.
    EXPECT_EQ(owner->destroyed, std::vector<int>{2});
    (void)table->createCells();
    // Row 2 still has no cell after the first refusal, so createCells asks for it again and hands
    // the second foreign cell back as well.
    EXPECT_EQ(owner->destroyed, (std::vector<int>{2, 2}));
    EXPECT_EQ(table->cell(2), nullptr);
    EXPECT_EQ(table->liveCells().size(), 4);
}

TEST_F(ZorvanTableTest, SelectionLivesWithTheOwner)
{
    make(100);
    (void)table->createCells();
    QSignalSpy changed(table.get(), &UIWidgets::PATable::changeSelected);
    // With false the row replaces the selection, with true it is added to it.
    EXPECT_EQ(table->setSelected(3, false), 0u);
    EXPECT_EQ(table->selectedIndex(), 3);
    EXPECT_TRUE(table->cell(3)->isSelected());
    // Only rows near the top have cells, so row 50 shows that selecting goes through the owner and
    // does not need a cell.
    EXPECT_EQ(table->setSelected(50, true), 0u);  // a row without a cell
    QList<int> rows;
    (void)table->selectedIndexes(rows);
    EXPECT_EQ(rows, (QList<int>{3, 50}));
    // The first selected row again, exclusive: nothing, 50 stays.
    const int signals = changed.count();
    EXPECT_EQ(table->setSelected(3, false), 0u);
    EXPECT_EQ(changed.count(), signals);
    (void)table->selectedIndexes(rows);
    EXPECT_EQ(rows, (QList<int>{3, 50}));
    // Row 7 was not selected before, so this exclusive call does clear the others, including row
    // 50 which has no cell to update.
    EXPECT_EQ(table->setSelected(7, false), 0u);
    (void)table->selectedIndexes(rows);
    EXPECT_EQ(rows, QList<int>{7});
    EXPECT_FALSE(table->cell(3)->isSelected());
    (void)table->deselect(7);
    EXPECT_EQ(table->selectedIndex(), -1);
    (void)table->setSelected(1, true);
    (void)table->setSelected(60, true);
    (void)table->deselectAll();
    EXPECT_EQ(table->selectedIndex(), -1);
    // Rows run from 0 to 99, so 100 is the first index that is refused.
    EXPECT_EQ(table->setSelected(100, false), 0x80000000u);
    EXPECT_GT(changed.count(), signals);
}

TEST_F(ZorvanTableTest, SelectedCellKeepsItsMarqueeAcrossAScroll)
{
    make(100);
    (void)table->createCells();
    (void)table->setSelected(4, false);
    auto* cell = dynamic_cast<TbMarqueeCell*>(table->cell(4));
    ASSERT_NE(cell, nullptr);
    cell->progress = 0.4;
    // Row 4 is in the range before (0 to 10) and after (2 to 12). Its cell must be left alone,
    // because an updateCell would select it again and set the 0.4 back to 0.
    table->setOffsetValue(kTbPitch * 2);
    EXPECT_DOUBLE_EQ(dynamic_cast<TbMarqueeCell*>(table->cell(4))->progress, 0.4);
    EXPECT_TRUE(table->cell(4)->isSelected());
}

TEST_F(ZorvanTableTest, PanelKeysGoToTheOwnerFirst)
{
    make(10);
    EXPECT_FALSE(table->panelButtonPressEvent(nullptr));
    UIWidgets::HUIButtonEvent event(UIWidgets::PanelId(0x1000u), UIWidgets::PanelEventTypes::get().buttonPress);
    int seen = 0;
    bool consume = false;
    (void)QObject::connect(table.get(), &ZorvanTable::delegatePanelButtonPress,
                           [&](UIWidgets::HUIButtonEvent& e, bool& isConsume) {
                               ++seen;
                               EXPECT_EQ(&e, &event);
                               EXPECT_FALSE(isConsume);
                               // The receiver answers through the reference. The connection is
                               // direct within one thread, so the answer is there when the signal
                               // returns, and panelButtonPressEvent gives it back as its result.
                               isConsume = consume;
                           });
    EXPECT_FALSE(table->panelButtonPressEvent(&event));
    consume = true;
    EXPECT_TRUE(table->panelButtonPressEvent(&event));
    EXPECT_EQ(seen, 2);
}

}  // namespace
