/*
 * Shows rows end to end along one axis inside a content widget, asking the owner's callback for
 * each row's cell and its extent. Creation fills m_cells, relayout() turns the extents into
 * positions and sizes the content, and later scrolls and resizes add cells in near-view mode. In
 * that mode m_offsets runs parallel to m_cells and is rebuilt by relayout(), so a change in the
 * number of rows must be laid out before cells are made by position. The selection is not stored
 * in the table: it lives in the cells and is found by scanning them.
 */
#include "gui_PATable.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace UIWidgets {

HResult PATableCell::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
    return 0;
}

HResult PATable::ICallBack::destroyCell(PATable* /*table*/, int /*index*/, PATableCell* cell)
{
    delete cell;
    return 0;
}

HResult PATable::ICallBack::setRowSelected(PATable* /*table*/, int /*row*/, bool /*selected*/)
{
    return 0;
}

bool PATable::ICallBack::isRowSelected(PATable* /*table*/, int /*row*/)
{
    return false;
}

PATable::PATable(QWidget* parent, int orientation, int cellCount, ICallBack* callback, CellCreation creation)
    : PAScrollArea(parent), m_requestedCount(cellCount), m_tableOrientation(orientation), m_callback(callback),
      m_contentBase(new PAWidget(this)), m_creation(creation)
{
    (void)setOrientation(orientation);
    kinetic = true;
    m_contentBase->setObjectName(QStringLiteral("ContentBase"));
    m_contentBase->setDebuggable(false);
    setObjectName(QStringLiteral("PATableScrollArea"));
    if (parent != nullptr) {
        setGeometry(QRect(QPoint(0, 0), parent->rect().size()));
    }
    (void)setContent(m_contentBase);
    // Scrolling drives creation through this connection; resizeEvent covers a view that changes
    // size without scrolling.
    if (createsNearView()) {
        (void)connect(this, &PAScrollArea::offsetChanged, this, [this] { createCellsNearView(); });
    }
    (void)createCells();
}

PATable::~PATable() = default;

// The constructor calls this, and there the PATable version runs even if a derived class overrides
// it. The owner's callback is therefore called before the constructor returns, so it must be ready
// by then and cannot yet rely on its own pointer to the new table.
HResult PATable::createCells()
{
    if (createsNearView()) {
        // An empty entry for every row; those near the view are made.
        return m_callback != nullptr ? setCellCount(std::max(0, m_requestedCount)) : relayout();
    }
    if (m_callback != nullptr) {
        for (int i = 0; i < m_requestedCount; ++i) {
            // A null from the callback adds no entry here, so cellCount() can end below the
            // requested count. Near-view mode keeps a null entry instead.
            if (PATableCell* c = m_callback->createCell(this, i, m_contentBase)) {
                m_cells.append(c);
            }
        }
    }
    return relayout();
}

// Overwrites the entry without looking at it, so callers check first that it is null. When the
// callback gives nothing the entry stays null, and the row is asked for again the next time it is
// needed.
PATableCell* PATable::createCellAt(int index)
{
    if (m_callback == nullptr || index < 0 || index >= m_cells.size()) {
        return nullptr;
    }
    PATableCell* c = m_callback->createCell(this, index, m_contentBase);
    if (c == nullptr) {
        return nullptr;
    }
    m_cells[index] = c;
    // m_offsets can be shorter than m_cells while setCellCount() has added rows but not yet laid
    // them out. A cell made then stands at 0 until relayout() moves it.
    const int at = index < m_offsets.size() ? m_offsets.at(index) : 0;
    c->cellOffset = at;
    if (m_tableOrientation == 1) {
        c->move(at, 0);
        // Only the size across the table grows here, to fit a cell larger than those before it.
        // The length along the table already counts this row's extent.
        if (c->height() > m_contentBase->height()) {
            m_contentBase->resize(m_contentBase->width(), c->height());
        }
    } else {
        c->move(0, at);
        if (c->width() > m_contentBase->width()) {
            m_contentBase->resize(c->width(), m_contentBase->height());
        }
    }
    // Made after the content may have been shown: shown with it, unless the
    // owner hid it.
    if (!c->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        c->show();
    }
    return c;
}

void PATable::createCellsNearView()
{
    const int view = m_tableOrientation == 1 ? width() : height();
    // Before the table has a size there is no view to fill, so nothing is made; the resize that
    // gives it one comes back here.
    if (!createsNearView() || view <= 0 || m_callback == nullptr) {
        return;
    }
    // The window is three views long. With offset 300 and a view of 200 it runs from 100 to 700,
    // around the visible 300 to 500.
    const int from = offset - view;
    const int to = offset + 2 * view;
    // The first row that reaches past from: the last one starting at or
    // before it.
    const auto after = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), from);
    // With rows starting at 0, 50, 100 and 150 and from at 120, the search stops at index 3 and
    // the step back gives row 2, which starts at 100. Near the top from is negative, the result
    // would be -1, and the clamp makes it 0. The search needs ascending starts, so extents must
    // not be negative.
    int i = std::max(0, static_cast<int>(after - m_offsets.cbegin()) - 1);
    for (; i < m_cells.size() && i < m_offsets.size() && m_offsets.at(i) < to; ++i) {
        if (m_cells.at(i) == nullptr && m_offsets.at(i) + m_callback->cellExtent(this, i) > from) {
            (void)createCellAt(i);
        }
    }
}

void PATable::resizeEvent(QResizeEvent* event)
{
    PAScrollArea::resizeEvent(event);
    createCellsNearView();
}

// Positions are a running sum of the extents: 40, 40 and 60 give starts of 0, 40 and 100 and a
// content length of 140. Rows without a cell count as well, so the scroll range is right before
// they are made.
HResult PATable::relayout()
{
    int p = 0;
    int across = 0;
    if (createsNearView()) {
        m_offsets.resize(m_cells.size());
        // Rows not created yet take the table's own breadth.
        across = m_tableOrientation == 1 ? height() : width();
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        if (createsNearView()) {
            m_offsets[i] = p;
        }
        PATableCell* c = m_cells.at(i);
        if (c != nullptr) {
            if (m_tableOrientation == 1) {
                c->move(p, 0);
                across = std::max(across, c->height());
            } else {
                c->move(0, p);
                across = std::max(across, c->width());
            }
            c->cellOffset = p;
        }
        p += m_callback != nullptr ? m_callback->cellExtent(this, i) : 0;
    }
    if (m_tableOrientation == 1) {
        m_contentBase->resize(p, across);
    } else {
        m_contentBase->resize(across, p);
    }
    // Sent after the resize, so that a receiver reads the new content size.
    Q_EMIT contentResized();
    return 0;
}

// Also serves as a refresh: a negative or unchanged count keeps the rows and has the callback
// update the existing cells.
HResult PATable::setCellCount(int count)
{
    if (m_callback == nullptr) {
        return 0x80000000u;
    }
    if (createsNearView()) {
        if (count >= 0) {
            while (m_cells.size() > count) {
                delete m_cells.takeLast();
            }
            while (m_cells.size() < count) {
                m_cells.append(nullptr);
            }
        }
        // Rows still null are passed over, since createCell() will make them with current data
        // when they come near the view.
        for (int i = 0; i < m_cells.size(); ++i) {
            if (m_cells.at(i) != nullptr) {
                (void)m_callback->updateCell(this, i, m_cells.at(i));
            }
        }
        m_requestedCount = m_cells.size();
        // The layout must come first: createCellsNearView() searches m_offsets, which still
        // describes the former rows until relayout() has run.
        const HResult laid = relayout();
        createCellsNearView();
        return laid;
    }
    if (count < 0 || count == m_cells.size()) {
        for (int i = 0; i < m_cells.size(); ++i) {
            (void)m_callback->updateCell(this, i, m_cells.at(i));
        }
    } else if (count > m_cells.size()) {
        // Updates the old cells before any are added, so new ones come from createCell() alone and
        // are not updated a second time.
        for (int i = 0; i < m_cells.size(); ++i) {
            (void)m_callback->updateCell(this, i, m_cells.at(i));
        }
        for (int i = m_cells.size(); i < count; ++i) {
            if (PATableCell* c = m_callback->createCell(this, i, m_contentBase)) {
                c->setEnabled(true);
                // Qt does not show a child added to a parent that is already visible, so it is
                // done here.
                c->show();
                m_cells.append(c);
            }
        }
    } else {
        // Surplus cells go before the update, so the callback is not asked about rows past the new
        // count.
        while (m_cells.size() > count) {
            delete m_cells.takeLast();
        }
        for (int i = 0; i < m_cells.size(); ++i) {
            (void)m_callback->updateCell(this, i, m_cells.at(i));
        }
    }
    m_requestedCount = count < 0 ? m_cells.size() : count;
    return relayout();
}

// Const, yet in near-view mode it can call the callback and change m_cells. A loop over all rows
// through it would build the whole list; use builtCell() there.
PATableCell* PATable::cell(int index) const
{
    PATableCell* c = builtCell(index);
    if (c == nullptr && createsNearView() && index >= 0 && index < m_cells.size()) {
        // Asked for: made now, as scrolling to it would.
        c = const_cast<PATable*>(this)->createCellAt(index);
    }
    return c;
}

PATableCell* PATable::builtCell(int index) const
{
    return (index >= 0 && index < m_cells.size()) ? m_cells.at(index) : nullptr;
}

int PATable::cellOffset(int index) const
{
    // Read from the table of starts, so asking for a position does not create the cell.
    if (createsNearView()) {
        return index >= 0 && index < m_offsets.size() ? m_offsets.at(index) : 0;
    }
    PATableCell* c = cell(index);
    return c != nullptr ? c->cellOffset : 0;
}

HResult PATable::setCell(int index, PATableCell* c, bool doRelayout)
{
    if (index < 0 || index >= m_cells.size()) {
        return 0x80000000u;
    }
    // The replaced cell is not deleted, so it remains the caller's concern.
    m_cells[index] = c;
    if (doRelayout) {
        (void)relayout();
    }
    return 0;
}

HResult PATable::clearCells()
{
    m_cells.clear();
    return 0;
}

// Counts the rows passed until their summed extents reach position. With rows of 40, position 0
// gives 0, 40 gives 1 and 41 gives 2. Past the end it gives the number of rows, which is not a
// valid index, so callers must clamp.
int PATable::indexAt(int position) const
{
    if (m_cells.isEmpty()) {
        return 0;
    }
    int sum = 0;
    int i = 0;
    while (i < m_cells.size() && sum < position) {
        sum += m_callback != nullptr ? m_callback->cellExtent(const_cast<PATable*>(this), i) : 0;
        ++i;
    }
    return i;
}

HResult PATable::setSelected(int index, bool multiple)
{
    if (index < 0 || index >= m_cells.size()) {
        return 0x80000000u;
    }
    if (index == selectedIndex()) {
        return 0;
    }
    (void)cell(index);
    // The chosen cell was made just above if it was missing, because the selected state needs a
    // cell to hold it. Rows still null cannot be selected and are skipped.
    for (int i = 0; i < m_cells.size(); ++i) {
        PATableCell* c = m_cells.at(i);
        if (c == nullptr) {
            continue;
        }
        if (i == index) {
            (void)c->setSelected(true);
        } else if (!multiple) {
            (void)c->setSelected(false);
        }
    }
    Q_EMIT changeSelected();
    return 0;
}

HResult PATable::deselect(int index)
{
    PATableCell* c = cell(index);
    if (c == nullptr) {
        return 0x80000000u;
    }
    (void)c->setSelected(false);
    Q_EMIT changeSelected();
    return 0;
}

HResult PATable::deselectAll()
{
    for (PATableCell* c : m_cells) {
        if (c != nullptr) {
            (void)c->setSelected(false);
        }
    }
    Q_EMIT changeSelected();
    return 0;
}

// With several rows selected this is the lowest one; -1 means none.
int PATable::selectedIndex() const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i) != nullptr && m_cells.at(i)->isSelected()) {
            return i;
        }
    }
    return -1;
}

HResult PATable::selectedIndexes(QList<int>& out) const
{
    out.clear();
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i) != nullptr && m_cells.at(i)->isSelected()) {
            out.append(i);
        }
    }
    return 0;
}

HResult PATable::updateVisibleCells()
{
    update();
    m_contentBase->update();
    for (PATableCell* c : m_cells) {
        if (c == nullptr) {
            continue;
        }
        // Mapped into the table's coordinates, which takes in the scroll position; a cell that is
        // only partly visible counts too.
        const QRect mapped(c->mapTo(this, QPoint(0, 0)), c->size());
        if (mapped.intersects(rect())) {
            c->update();
        }
    }
    return 0;
}

void PATable::slotSetSelected(hsize32_t index, bool multiple)
{
    (void)setSelected(static_cast<int>(index), multiple);
}

void PATable::slotSetSelected(hsize32_t index)
{
    (void)setSelected(static_cast<int>(index), false);
}

void PATable::mousePressEvent(QMouseEvent* event)
{
    PAScrollArea::mousePressEvent(event);
}

void PATable::mouseReleaseEvent(QMouseEvent* event)
{
    PAScrollArea::mouseReleaseEvent(event);
}

void PATable::mouseMoveEvent(QMouseEvent* event)
{
    PAScrollArea::mouseMoveEvent(event);
}

void PATable::moveSelection(int direction, int speed)
{
    if (m_cells.isEmpty()) {
        return;
    }
    int start = selectedIndex();
    // With nothing selected the move starts at the edge of the view. Take a vertical table with
    // rows of 40, offset 80 and height 120: going up starts from indexAt(80), row 2, the first
    // visible. Going down, indexAt(201) is 6 and minus 2 gives row 4, the last one fully visible.
    if (start < 0) {
        if (direction < 0) {
            start = indexAt(offset);
        } else {
            const int h = indexAt(offset + height() + 1);
            start = h >= 2 ? h - 2 : (h == 1 ? 0 : 0);
        }
    }
    int target = start + direction * accelerationStep(m_cells.size(), speed);
    // The early return for an empty table keeps the upper bound from being -1.
    target = std::max(0, std::min(m_cells.size() - 1, target));
    (void)setSelected(target, false);
    const int cellStart = cellOffset(target);
    const int extent = m_callback != nullptr ? m_callback->cellExtent(this, target) : 0;
    const int view = m_tableOrientation == 1 ? width() : height();
    // Scrolls no further than needed. With offset 80 and a view of 120, a row from 200 to 240 ends
    // past 200, so the offset becomes 120 and the row sits at the far edge.
    if (cellStart < offset) {
        setOffsetValue(cellStart);
    } else if (cellStart + extent > offset + view) {
        setOffsetValue(cellStart + extent - view);
    }
}

bool PATable::panelEncoderEvent(HUIEncoderEvent* event)
{
    if (event == nullptr || event->id.controlType() != 8) {
        return false;
    }
    // Only the sign of delta counts; how far the selection moves comes from speed and the number
    // of rows.
    moveSelection(event->delta > 0 ? 1 : -1, event->speed);
    (void)updateVisibleCells();
    return true;
}

}  // namespace UIWidgets
