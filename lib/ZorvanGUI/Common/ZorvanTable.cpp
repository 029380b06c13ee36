/*
 * Keeps a long list scrollable with a handful of cell widgets by turning a scroll offset into a
 * range of rows and giving those rows cells. The callback makes, rebinds and refuses cells and
 * holds the selection, while m_live holds the cells that exist now. rebuildCells brings them in
 * step after a new row count or size; onOffsetChanged fills in the rows a scroll brings in, and
 * the queued offsetChanged slot deletes what was left behind. Every cell sits at its row times the
 * pitch on the content widget, so scrolling moves the content and not the cells.
 */
#include "ZorvanTable.h"

#include "ZorvanItemCache.h"

#include <QResizeEvent>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace ZORVAN {

namespace {

// The cross extent of the content widget: the console lists are 770 pixels
// wide.
constexpr int kZvTableCrossExtent = 770;
// Qt's largest widget extent.
constexpr std::int64_t kZvTableMaxExtent = 16777215;

// C++ division cuts towards zero, which for an offset above the list's start would name row 0: -30
// / 50 is 0, the floor is -1.
int zvTableFloorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Rounds up where a remainder is left and the signs agree: 520 / 50 gives 11, while -30 / 50 is
// already right at 0.
int zvTableCeilDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

QString zvTableItemText(ItemCache* item)
{
    if (item == nullptr) {
        return QString();
    }
    const char* text = item->displayValue().toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------

ZorvanTableCell::ZorvanTableCell(QWidget* parent) : UIWidgets::PATableCell(parent) {}

ZorvanTableCell::~ZorvanTableCell() = default;

HResult ZorvanTableCell::setItem(ItemCache* item)
{
    m_item = item;
    return 0;
}

HResult ZorvanTableCell::setRow(int row)
{
    m_row = row;
    return 0;
}

HResult ZorvanTableCell::setScrollProgress(double /*progress*/)
{
    return 0;
}

// ---------------------------------------------------------------------------

ZorvanTable::ZorvanTable(QWidget* parent, int orientation, int rowCount, ICallBack* callback)
    : UIWidgets::PATable(parent, orientation, rowCount, callback), m_callback(callback),
      m_tableOrientation(orientation), m_rowCount(std::max(0, rowCount))
{
    // Take over the cells the framework table made for every row.
    const int made = UIWidgets::PATable::cellCount();
    // The calls name the base class because ZorvanTable overrides cellCount() and cell(), which
    // would answer from m_rowCount and the still empty m_live. Cells of a foreign type go back to
    // the callback.
    for (int i = 0; i < made; ++i) {
        UIWidgets::PATableCell* c = UIWidgets::PATable::cell(i);
        auto* own = qobject_cast<ZorvanTableCell*>(c);
        if (own != nullptr) {
            if (own->row() < 0) {
                (void)own->setRow(i);
            }
            m_live.append(own);
        } else if (c != nullptr && m_callback != nullptr) {
            (void)m_callback->destroyCell(this, i, c);
        }
    }
    (void)UIWidgets::PATable::clearCells();
    // Without a callback the pitch stays 0, visibleRange answers its empty range and no cell is
    // made.
    m_rowPitch = m_callback != nullptr ? m_callback->cellExtent(this, 0) : 0;
    m_firstVisibleRow = 0;
    (void)connect(this, &UIWidgets::PAScrollArea::offsetChanged, this, &ZorvanTable::offsetChanged,
                  Qt::QueuedConnection);
}

ZorvanTable::~ZorvanTable() = default;

// With a pitch of 50, a view of 400 and an offset of 120, first is 120 / 50 = 2 and last is 520 /
// 50 rounded up = 11. Row 11 starts at 550, below the view's end at 520: it is the row of margin.
std::pair<int, int> ZorvanTable::visibleRange(int offset) const
{
    if (m_rowPitch <= 0) {
        return {0, -1};
    }
    const int view = m_tableOrientation == 1 ? width() : height();
    const int first = zvTableFloorDiv(offset, m_rowPitch);
    int last = zvTableCeilDiv(offset + view, m_rowPitch);
    last = std::max(0, std::min(m_rowCount, last));
    return {first, last};
}

ZorvanTableCell* ZorvanTable::liveCell(int row) const
{
    for (ZorvanTableCell* c : m_live) {
        if (c->row() == row) {
            return c;
        }
    }
    return nullptr;
}

UIWidgets::PATableCell* ZorvanTable::cell(int row) const
{
    return liveCell(row);
}

int ZorvanTable::cellOffset(int row) const
{
    return row * m_rowPitch;
}

int ZorvanTable::indexAt(int offset) const
{
    if (m_rowPitch <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<unsigned>(offset) / static_cast<unsigned>(m_rowPitch));
}

// Takes a cell the callback made into m_live, under the row it was made for. A null cell adds
// nothing, and one that is no ZorvanTableCell is handed back, since it could not tell its row.
void ZorvanTable::adoptOrRefuse(UIWidgets::PATableCell* made, int row)
{
    if (made == nullptr) {
        return;
    }
    auto* own = qobject_cast<ZorvanTableCell*>(made);
    if (own == nullptr) {
        (void)m_callback->destroyCell(this, row, made);
        return;
    }
    if (own->row() != row) {
        (void)own->setRow(row);
    }
    m_live.append(own);
}

// Gives every row of the range a cell: the one it has, else one whose row lies outside the range,
// else a new one. Rows that keep their cell are bound again too, as the list behind them may have
// changed.
void ZorvanTable::rebuildCells()
{
    m_reduced = true;
    const std::pair<int, int> range = visibleRange(offsetValue());
    const int first = range.first;
    const int last = range.second;
    m_firstVisibleRow = first;
    if (m_callback != nullptr) {
        for (int r = first; r <= last; ++r) {
            ZorvanTableCell* c = liveCell(r);
            if (c == nullptr) {
                for (ZorvanTableCell* candidate : m_live) {
                    if (candidate->row() < first || candidate->row() > last) {
                        c = candidate;
                        break;
                    }
                }
            }
            if (c != nullptr) {
                (void)m_callback->updateCell(this, r, c);
                if (c->row() != r) {
                    (void)c->setRow(r);
                }
            } else {
                adoptOrRefuse(m_callback->createCell(this, r, contentBase()), r);
            }
        }
    }
    (void)relayout();
    // Deleting comes last, so that cells out of range could first be taken over by the loop above.
    dropStale(first, last);
}

void ZorvanTable::dropStale(int first, int last)
{
    // Runs backwards because removeAt shifts the later entries down.
    for (int i = m_live.size() - 1; i >= 0; --i) {
        ZorvanTableCell* c = m_live.at(i);
        if (c->row() < first || c->row() > last) {
            m_live.removeAt(i);
            delete c;
        }
    }
}

void ZorvanTable::placeCells()
{
    for (ZorvanTableCell* c : m_live) {
        const int p = c->row() * m_rowPitch;
        if (m_tableOrientation == 1) {
            c->move(p, 0);
        } else {
            c->move(0, p);
        }
        c->cellOffset = p;
        // Qt leaves a child made after its parent was shown hidden until show() is called.
        c->show();
    }
}

HResult ZorvanTable::relayout()
{
    // Multiplied in 64 bits and then cut to Qt's limit: 400000 rows of 50 would be 20000000, which
    // becomes 16777215.
    const std::int64_t length =
        std::min<std::int64_t>(kZvTableMaxExtent, std::int64_t(std::max(0, m_rowPitch)) * m_rowCount);
    if (m_tableOrientation == 1) {
        contentBase()->resize(static_cast<int>(length), kZvTableCrossExtent);
    } else {
        contentBase()->resize(kZvTableCrossExtent, static_cast<int>(length));
    }
    Q_EMIT contentResized();
    placeCells();
    return 0;
}

HResult ZorvanTable::createCells()
{
    rebuildCells();
    return 0;
}

HResult ZorvanTable::setCellCount(int count)
{
    if (count != -1) {
        m_rowCount = std::max(0, count);
    }
    // A shorter list may leave the offset past its end: bring it back first.
    (void)relayout();
    setOffsetValue(offsetValue());
    rebuildCells();
    return 0;
}

HResult ZorvanTable::onOffsetChanged(int newOffset)
{
    const std::pair<int, int> oldRange = visibleRange(offsetValue());
    const std::pair<int, int> newRange = visibleRange(newOffset);
    if (newRange.first == m_firstVisibleRow && m_live.size() == newRange.second - newRange.first) {
        return 0;
    }
    m_firstVisibleRow = newRange.first;

    // The marquee of the selected cell survives the re-binding.
    QString marqueeText;
    double progress = 0.0;
    for (ZorvanTableCell* c : m_live) {
        if (c->isSelected() && c->item() != nullptr) {
            marqueeText = zvTableItemText(c->item());
            progress = c->scrollProgress();
            break;
        }
    }

    const auto outside = [](int row, const std::pair<int, int>& range) {
        return row < range.first || row > range.second;
    };
    if (m_callback != nullptr) {
        for (int r = newRange.first; r <= newRange.second; ++r) {
            if (liveCell(r) != nullptr) {
                continue;
            }
            // A cell is taken over here if its row is in neither range. Going from rows 2 to 11 to
            // rows 4 to 13, the cells of 2 and 3 were in view before, so rows 12 and 13 get new
            // cells and the queued offsetChanged() deletes the two old ones.
            ZorvanTableCell* spare = nullptr;
            for (ZorvanTableCell* c : m_live) {
                if (outside(c->row(), oldRange) && outside(c->row(), newRange)) {
                    spare = c;
                    break;
                }
            }
            if (spare != nullptr) {
                (void)m_callback->updateCell(this, r, spare);
                if (spare->row() != r) {
                    (void)spare->setRow(r);
                }
            } else {
                adoptOrRefuse(m_callback->createCell(this, r, contentBase()), r);
            }
        }
    }

    // After the re-binding the flag of the list item decides which cell is selected, not the
    // cell's own state. The marquee goes on from its old place if the text is the same, and starts
    // at 0.0 otherwise.
    for (ZorvanTableCell* c : m_live) {
        if (c->item() != nullptr && c->item()->isSelected) {
            if (zvTableItemText(c->item()) != marqueeText) {
                progress = 0.0;
            }
            (void)c->setSelected(false);
            (void)c->setSelected(true);
            (void)c->setScrollProgress(progress);
            break;
        }
    }
    placeCells();
    return 0;
}

void ZorvanTable::resizeEvent(QResizeEvent* event)
{
    UIWidgets::PATable::resizeEvent(event);
    if (m_reduced) {
        rebuildCells();
    }
}

// Runs from the event queue, so a cell still handling the event that caused the scroll is not
// deleted under its own feet.
void ZorvanTable::offsetChanged()
{
    const std::pair<int, int> range = visibleRange(offsetValue());
    dropStale(range.first, range.second);
}

HResult ZorvanTable::setRowSelected(int row, bool selected)
{
    // The owner keeps the selection; a live cell mirrors it.
    HResult r = 0;
    // The callback's answer is the result unless the row has a live cell, which makes it 0.
    if (m_callback != nullptr) {
        r = m_callback->setRowSelected(this, row, selected);
    }
    if (ZorvanTableCell* c = liveCell(row)) {
        (void)c->setSelected(selected);
        r = 0;
    }
    return r;
}

HResult ZorvanTable::deselect(int row)
{
    const HResult r = setRowSelected(row, false);
    Q_EMIT changeSelected();
    return r;
}

HResult ZorvanTable::deselectAll()
{
    // Goes through all rows, as a selected row may have no live cell, and signals once at the end.
    for (int row = 0; row < m_rowCount; ++row) {
        (void)setRowSelected(row, false);
    }
    Q_EMIT changeSelected();
    return 0;
}

HResult ZorvanTable::setSelected(int row, bool additive)
{
    if (row < 0 || row >= m_rowCount) {
        return 0x80000000u;
    }
    if (row == selectedIndex()) {
        return 0;
    }
    if (additive) {
        (void)setRowSelected(row, true);
    } else {
        for (int r = 0; r < m_rowCount; ++r) {
            (void)setRowSelected(r, r == row);
        }
    }
    Q_EMIT changeSelected();
    return 0;
}

HResult ZorvanTable::selectedIndexes(QList<int>& out) const
{
    out.clear();
    if (m_callback == nullptr) {
        return 0;
    }
    // The callback takes a table pointer that is not const.
    auto* self = const_cast<ZorvanTable*>(this);
    for (int row = 0; row < m_rowCount; ++row) {
        if (m_callback->isRowSelected(self, row)) {
            out.append(row);
        }
    }
    return 0;
}

int ZorvanTable::selectedIndex() const
{
    if (m_callback == nullptr) {
        return -1;
    }
    auto* self = const_cast<ZorvanTable*>(this);
    for (int row = 0; row < m_rowCount; ++row) {
        if (m_callback->isRowSelected(self, row)) {
            return row;
        }
    }
    return -1;
}

bool ZorvanTable::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    // Receivers answer by writing to isConsume through the reference, which works because a direct
    // connection runs them before the emit returns. With no receiver the event counts as not
    // consumed.
    bool isConsume = false;
    Q_EMIT delegatePanelButtonPress(*event, isConsume);
    return isConsume;
}

}  // namespace ZORVAN
