/*
 * Turns presses, flicks and encoder turns on a drum of text rows into one chosen item. A cell
 * sorts a press into tap, hold or drag and lets the mouse event go on to the table; a tap or hold
 * ends in cellReleased, a drag in tableReleased. Both, like the encoder, go through changeRow,
 * which limits the row to the items and scrolls it to the middle band. When that move is animated,
 * the highlight and the selected signal wait for tableAnimationFinished. Table rows include the
 * blank rows and item indexes do not, so m_blankRows is added or taken off between them. setup
 * must come first, as it builds m_table.
 */
#include "Widget_Picker.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>

namespace ZORVAN {

namespace {

constexpr std::int32_t kZvPickerFontNormal = 12;
constexpr std::int32_t kZvPickerFontCurrent = 13;
constexpr const char* kZvPickerShadowTop = ":/Common/Picker/picker_shadow_top";
constexpr const char* kZvPickerShadowBottom = ":/Common/Picker/picker_shadow_btm";
constexpr const char* kZvPickerBand = ":/Common/Picker/picker_cell_selected";

// The row is narrowed to 16 bits, so rows up to 32767 come back unchanged from tableRow and a
// larger one does not.
std::uint32_t zvPickerTag(int row)
{
    return Widget_PickerCell::kTagBase + static_cast<std::uint32_t>(static_cast<std::int16_t>(row));
}

}  // namespace

// ---------------------------------------------------------------------------

Widget_PickerCell::Widget_PickerCell(const QSize& size, QWidget* parent)
    : UIWidgets::PATableCell(parent), m_label(new UIWidgets::PALabel(this))
{
    (void)qRegisterMetaType<uint32_t>("uint32_t");
    setFixedSize(size);
    (void)setOpaque(false);
    setDebuggable(false);
    m_label->setGeometry(0, 0, size.width(), size.height());
    (void)m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    (void)m_label->setValueDisplay(0);
    (void)m_label->setBackground(HVariant(std::int32_t(0)), 1, "transparent");
    (void)m_label->setOpaque(false);
    // The cell handles the mouse; the label only shows the text.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

Widget_PickerCell::~Widget_PickerCell() = default;

// Undoes zvPickerTag: the difference is cut to 16 bits and read as signed, so tag 0x7F05 gives 5
// and 0x7EFF gives -1.
std::int16_t Widget_PickerCell::tableRow() const
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(tag() - kTagBase));
}

void Widget_PickerCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pressTimer || m_pressTimer == 0) {
        UIWidgets::PATableCell::timerEvent(event);
        return;
    }
    killTimer(m_pressTimer);
    m_pressTimer = 0;
    // Emitted before the state becomes 3, so a directly connected slot still reads pressState() as
    // 1.
    Q_EMIT pressed(static_cast<std::uint32_t>(tableRow()));
    m_pressState = 3;
}

void Widget_PickerCell::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    // A second press without a release between them would otherwise overwrite the id of a timer
    // that is still running.
    if (m_pressTimer != 0) {
        killTimer(m_pressTimer);
        m_pressTimer = 0;
    }
    m_pressTimer = startTimer(kHoldMs);
    if (m_pressTimer != 0) {
        m_pressState = 1;
    } else {
        qDebug("<< Widget_PickerCell::mousePressEvent - couldn't start timer");
    }
    // Qt offers an ignored mouse event to the parent widget next; this is how the table learns of
    // a press made on a cell.
    event->ignore();
}

void Widget_PickerCell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressState == 1) {
        // The distance is |dx| + |dy|: a move of 5 and 4 is 9 and still a press, 6 and 4 is 10 and
        // starts a drag. Smaller moves are accepted here, so the table does not see them.
        if ((event->pos() - m_pressPoint).manhattanLength() < kDragThreshold) {
            event->accept();
            return;
        }
        // Without this the hold would still fire in the middle of a drag.
        killTimer(m_pressTimer);
        m_pressTimer = 0;
        m_pressState = 2;
        event->ignore();
    } else if (m_pressState == 2) {
        event->ignore();
    } else {
        event->accept();
    }
}

// The state is cleared before any signal goes out, so a slot finds the cell idle. The signals also
// come before the event moves on: cellReleased has then set m_tapped by the time tableMouseEvent
// sees the same release. A drag emits nothing here.
void Widget_PickerCell::mouseReleaseEvent(QMouseEvent* event)
{
    const auto row = static_cast<std::uint32_t>(tableRow());
    const int state = m_pressState;
    m_pressState = 0;
    if (state == 1) {
        killTimer(m_pressTimer);
        m_pressTimer = 0;
        Q_EMIT pressed(row);
        Q_EMIT released(row);
        event->ignore();
    } else if (state == 2) {
        event->ignore();
    } else if (state == 3) {
        Q_EMIT released(row);
        event->ignore();
    }
}

// ---------------------------------------------------------------------------

Widget_Picker::Widget_Picker(QWidget* parent) : UIWidgets::PAWidget(parent)
{
    // The signal arguments can travel through queued connections and spies.
    (void)qRegisterMetaType<int32_t>("int32_t");
    (void)qRegisterMetaType<uint32_t>("uint32_t");
    // A press or the wheel over the drum gives it the focus, so that the
    // encoder's turns (and the wheel's) step its rows.
    setFocusPolicy(Qt::StrongFocus);
}

// A table left to QWidget's destructor would outlive the Widget_Picker part of this object,
// although it was built with this picker as its callback.
Widget_Picker::~Widget_Picker()
{
    // The drum goes first: its signals reach this picker's slots.
    delete m_table;
    m_table = nullptr;
}

HResult Widget_Picker::setup(const QRect& rect, const QSize& cellSize, const QStringList& items,
                             std::int32_t currentIndex)
{
    if (currentIndex < 0) {
        return 0x80000000u;
    }
    if (m_table != nullptr) {
        // The old drum may be the sender of the signal that led here: it is
        // cut off from this picker now and deleted from the event loop.
        UIWidgets::PATable* old = m_table;
        m_table = nullptr;
        (void)QObject::disconnect(old, nullptr, this, nullptr);
        // Cells are connected straight to cellReleased, so cutting off the table alone is not
        // enough: a late release on an old cell would move the new drum.
        for (QObject* child : old->findChildren<QObject*>()) {
            (void)QObject::disconnect(child, nullptr, this, nullptr);
        }
        // Deletion waits for the event loop, so the old drum is hidden to keep it from showing
        // together with the new one.
        old->hide();
        old->deleteLater();
    }

    setGeometry(rect);
    // These fields are filled before the table is built, because tableRowCount and the cell
    // callbacks read them. A height of 250 with rows of 50 gives 5 visible rows and 2 blank rows
    // at each end.
    m_items = items;
    m_cellWidth = cellSize.width();
    m_rowHeight = cellSize.height();
    // Without a positive row height no row fits the view.
    m_blankRows = m_rowHeight > 0 ? (rect.height() / m_rowHeight) / 2 : 0;

    // A drum may hold hundreds of rows (the years, the minutes): its rows
    // are made as they come near the view.
    m_table = new UIWidgets::PATable(this, 2, tableRowCount(), this, UIWidgets::PATable::CellCreation::kNearView);
    m_table->setGeometry(0, 0, width(), height());
    (void)m_table->setStepSize(static_cast<std::uint32_t>(std::max(0, m_rowHeight)));
    // The picker itself takes the focus, since panelEncoderEvent is handled there.
    m_table->setFocusPolicy(Qt::NoFocus);
    (void)connect(m_table, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_Picker::paintBackground);
    (void)connect(m_table, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_Picker::tableMouseEvent);
    (void)connect(m_table, &UIWidgets::PAScrollArea::pressed, this, &Widget_Picker::tablePressed);
    (void)connect(m_table, &UIWidgets::PAScrollArea::released, this, &Widget_Picker::tableReleased);
    (void)connect(m_table, &UIWidgets::PAScrollArea::animationStarted, this, &Widget_Picker::tableAnimationStarted);
    (void)connect(m_table, &UIWidgets::PAScrollArea::animationFinished, this,
                  &Widget_Picker::tableAnimationFinished);
    m_table->contentBase()->setDebuggable(false);
    (void)m_table->contentBase()->setOpaque(false);

    const int shadowHeight = std::max(0, m_rowHeight);
    auto* top = new UIWidgets::PABase(m_table);
    top->setGeometry(0, 0, m_cellWidth, shadowHeight);
    (void)top->setBackground(HVariant(std::int32_t(0)), 3, kZvPickerShadowTop);
    auto* bottom = new UIWidgets::PABase(m_table);
    bottom->setGeometry(0, m_table->height() - shadowHeight, m_cellWidth, shadowHeight);
    (void)bottom->setBackground(HVariant(std::int32_t(0)), 3, kZvPickerShadowBottom);
    // The shadows lie over the first and last row height of the view; being transparent to the
    // mouse, they let presses reach the rows below.
    for (UIWidgets::PABase* shadow : {top, bottom}) {
        shadow->setClickable(false);
        (void)shadow->setOpaque(false);
        shadow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        shadow->raise();
    }
    m_table->show();

    (void)changeRow(static_cast<std::uint32_t>(m_blankRows + currentIndex), false);
    // Flags left from an earlier drum must not carry over: a stale m_tapped would consume the next
    // release on the new one.
    m_scrolling = false;
    m_tapped = false;
    return 0;
}

// A null array gives an empty list; a null entry becomes an empty row, so that the later items
// keep their indexes.
HResult Widget_Picker::setup(const QRect& rect, const QSize& cellSize, const char* const* items, std::uint32_t count,
                             std::int32_t currentIndex)
{
    QStringList list;
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
        list.append(items[i] != nullptr ? QString::fromUtf8(items[i]) : QString());
    }
    return setup(rect, cellSize, list, currentIndex);
}

int Widget_Picker::tableRowCount() const
{
    return m_items.size() + 2 * m_blankRows;
}

// An index outside the list is not an error: changeRow moves it to the nearest item. An empty list
// also returns 0, with no row selected by this call.
HResult Widget_Picker::setItems(const QStringList& items, std::int32_t index)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    m_items = items;
    (void)m_table->setCellCount(tableRowCount());
    // The sum is made in 64 bits so that a large index cannot overflow. A negative row is raised
    // to 0 before the cast, as it would otherwise turn into a huge unsigned number and end at the
    // last item instead of the first.
    const std::int64_t row = std::int64_t(m_blankRows) + index;
    (void)changeRow(static_cast<std::uint32_t>(row < 0 ? 0 : row), false);
    return 0;
}

HResult Widget_Picker::setCurrentIndex(std::int32_t index, bool animate)
{
    const std::int64_t row = std::int64_t(m_blankRows) + index;
    return changeRow(static_cast<std::uint32_t>(row < 0 ? 0 : row), animate);
}

// At rest the answer is the table's selected row; during an animation it is worked out from the
// offset. With rows of 50 and 2 blank rows, an offset of 120 gives 120 / 50 + 2 = row 4, which is
// item 2. A blank row or no selection reads as item 0.
std::int32_t Widget_Picker::currentIndex() const
{
    if (m_table == nullptr) {
        return 0;
    }
    int row = 0;
    if (m_table->isAnimating()) {
        row = (m_rowHeight > 0 ? m_table->offsetValue() / m_rowHeight : 0) + m_blankRows;
    } else {
        row = std::max(0, m_table->selectedIndex());
    }
    row = std::min(row, m_table->cellCount());
    return row > m_blankRows ? row - m_blankRows : 0;
}

// The filter sits on the current table only. setup builds a new table, so a filter has to be
// installed again after it.
HResult Widget_Picker::installTableEventFilter(QObject* filter)
{
    if (m_table == nullptr || filter == nullptr) {
        return 0x80000000u;
    }
    m_table->installEventFilter(filter);
    return 0;
}

HResult Widget_Picker::removeTableEventFilter(QObject* filter)
{
    if (m_table == nullptr || filter == nullptr) {
        return 0x80000000u;
    }
    m_table->removeEventFilter(filter);
    return 0;
}

// A row without a cell is skipped, which lets callers pass a previous selection that no longer has
// one.
void Widget_Picker::setCellLook(int row, bool current)
{
    auto* c = qobject_cast<Widget_PickerCell*>(m_table->cell(row));
    if (c == nullptr) {
        return;
    }
    (void)c->label()->setFontId(current ? kZvPickerFontCurrent : kZvPickerFontNormal);
    (void)c->label()->setTextColor(current ? QColor(Qt::white) : QColor(QStringLiteral("#cccccc")));
    c->update();
    c->label()->update();
}

// Common path of all moves. The old row loses its highlight and the new one is selected before the
// drum moves. An animated move returns without highlighting the new row, which
// tableAnimationFinished does at the end; a direct move, or none at all, highlights it here.
HResult Widget_Picker::changeRow(std::uint32_t row, bool animate)
{
    if (m_table == nullptr || m_items.isEmpty()) {
        return 0x80000000u;
    }
    const auto first = static_cast<std::uint32_t>(m_blankRows);
    // The check for an empty list above keeps this subtraction from wrapping below the first item
    // row.
    const auto last = first + static_cast<std::uint32_t>(m_items.size()) - 1;
    row = std::max(first, std::min(last, row));
    const int r = static_cast<int>(row);

    const int previous = m_table->selectedIndex();
    setCellLook(previous, false);
    (void)m_table->setSelected(r, false);
    UIWidgets::PATableCell* c = m_table->cell(m_table->selectedIndex());
    if (c == nullptr) {
        return 0x80000000u;
    }
    // Puts the middle of the row on the middle of the view: a cell offset of 200, rows of 50 and a
    // height of 250 give 200 + 25 - 125 = 100.
    const int target = c->cellOffset + m_rowHeight / 2 - m_table->height() / 2;
    if (r != previous) {
        if (animate) {
            m_table->setOffsetValueWithAnimated(target, kAnimationMs, true);
            return 0;
        }
        m_table->setOffsetValue(target);
    }
    setCellLook(r, true);
    return 0;
}

// Counts the rows whose lower edge is at or above the middle of the view; the next one covers it.
// With rows of 50, a height of 250 and an offset of 100, rows 0 to 3 end at 100 or higher up, so
// the result is 4. It can equal the row count, so callers limit it.
int Widget_Picker::middleRow() const
{
    if (m_table == nullptr) {
        return 0;
    }
    const int count = m_table->cellCount();
    const int half = m_table->height() / 2;
    const int offset = m_table->offsetValue();
    int i = 0;
    while (i < count && -offset + (i + 1) * m_rowHeight <= half) {
        ++i;
    }
    return i;
}

bool Widget_Picker::isListTable()
{
    return false;
}

UIWidgets::PATableCell* Widget_Picker::createCell(UIWidgets::PATable* table, int index, QWidget* parent)
{
    auto* c = new Widget_PickerCell(QSize(std::max(0, m_cellWidth), std::max(0, m_rowHeight)), parent);
    (void)updateCell(table, index, c);
    return c;
}

// Refills a cell for a row, leaving the text of a blank row empty. All connections of the cell are
// dropped before the one to cellReleased is made; otherwise a repeated update would make one tap
// call it twice.
HResult Widget_Picker::updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell)
{
    auto* c = qobject_cast<Widget_PickerCell*>(cell);
    if (c == nullptr) {
        return 0x80000000u;
    }
    const int item = index - m_blankRows;
    (void)c->label()->setText(item >= 0 && item < m_items.size() ? m_items.at(item) : QString());
    c->setTag(zvPickerTag(index));
    (void)c->label()->setFontId(kZvPickerFontNormal);
    (void)c->label()->setTextColor(QColor(QStringLiteral("#cccccc")));
    c->update();
    (void)c->disconnect();
    (void)connect(c, &Widget_PickerCell::released, this, &Widget_Picker::cellReleased);
    return 0;
}

// Cells are allocated in createCell and freed here.
HResult Widget_Picker::destroyCell(UIWidgets::PATable* /*table*/, int /*index*/, UIWidgets::PATableCell* cell)
{
    delete cell;
    return 0;
}

int Widget_Picker::cellExtent(UIWidgets::PATable* /*table*/, int /*index*/)
{
    return m_rowHeight;
}

// The picker keeps no selection of its own; it reads selectedIndex from the table.
HResult Widget_Picker::setRowSelected(UIWidgets::PATable* /*table*/, int /*row*/, bool /*selected*/)
{
    return 0;
}

bool Widget_Picker::isRowSelected(UIWidgets::PATable* /*table*/, int /*row*/)
{
    return false;
}

void Widget_Picker::paintBackground(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(QRect(0, 0, width(), height()), QColor(QStringLiteral("#242424")));
    // Centred like the target in changeRow, so a row at rest fills the band: height 250 and rows
    // of 50 put it at 100.
    const QRect band(0, (height() - m_rowHeight) / 2, m_cellWidth, m_rowHeight);
    (void)UIWidgets::drawHorizontalThreePatch(painter, band, QString::fromLatin1(kZvPickerBand), 10, 10);
    returnConsumed = true;
}

void Widget_Picker::cellReleased(uint32_t index)
{
    (void)changeRow(index, true);
    m_tapped = true;
}

// Consumes the one release that follows a tap or hold, whose move cellReleased has already
// started. Other mouse events are left to the table.
void Widget_Picker::tableMouseEvent(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& returnConsumed)
{
    if (event.type() == QEvent::MouseButtonRelease && m_tapped) {
        m_tapped = false;
        (void)m_table->endScroll();
        returnConsumed = true;
        return;
    }
    returnConsumed = false;
}

void Widget_Picker::tablePressed()
{
    setCellLook(m_table->selectedIndex(), false);
    (void)m_table->deselectAll();
}

// A drum that is still moving is left alone, and its row is picked when the animation finishes.
void Widget_Picker::tableReleased()
{
    if (!m_table->isAnimating()) {
        (void)changeRow(static_cast<std::uint32_t>(middleRow()), true);
    }
}

void Widget_Picker::tableAnimationStarted()
{
    m_scrolling = true;
}

// Settles on the row now in the middle. Clearing m_scrolling first ties one selected signal to one
// noted start; a finish without a start is dropped.
void Widget_Picker::tableAnimationFinished()
{
    if (!m_scrolling || m_items.isEmpty()) {
        return;
    }
    m_scrolling = false;
    // A blank row never becomes current.
    const int row = std::max(m_blankRows, std::min(m_blankRows + m_items.size() - 1, middleRow()));
    (void)m_table->setSelected(row, false);
    setCellLook(row, true);
    // Sent last, because a slot may call setup, which replaces m_table. Row 4 with 2 blank rows is
    // reported as item 2.
    Q_EMIT selected(m_table->selectedIndex() - m_blankRows);
}

// The scroll is stopped before currentIndex is read, as that method answers differently during an
// animation. At item 3 with 2 blank rows, a delta of -5 gives row 0, which changeRow raises to the
// first item.
bool Widget_Picker::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (event == nullptr || m_table == nullptr) {
        return true;
    }
    (void)m_table->stopScrolling(true);
    const std::int64_t row = std::int64_t(event->delta) + currentIndex() + m_blankRows;
    (void)changeRow(static_cast<std::uint32_t>(row < 0 ? 0 : row), true);
    return true;
}

}  // namespace ZORVAN
