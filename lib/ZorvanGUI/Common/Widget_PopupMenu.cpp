/*
 * Shows a list of choices in a framed panel, with an optional nozzle picture at one side, and
 * reports the picked row through selected. The constructors fill m_items and then call setUp,
 * which builds the table and adds a scroll bar when the rows do not fit; popup places and shows
 * the result. A cell keeps the mouse, sorts a press into tap, hold or drag, and passes copies of
 * the events to the table. Its pressed signal selects the row, and its released signal reports
 * that selection and hides the pop-up after a delay. Most methods do nothing without m_table.
 */
#include "Widget_PopupMenu.h"

#include "Widget_ScrollBar.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace ZORVAN {

namespace {

const ScrollBarProperty kPopupBar = {
    nullptr, 2, {HVariant(std::int32_t(0)), 1, "transparent"}, {HVariant(std::int32_t(0)), 1, "transparent"},
    -1, 0, true, 1.0f,
    {HVariant(std::int32_t(0)), 0, "#414141", nullptr, nullptr, 1, "#414141", nullptr}, 0};

// The name "ScrollBar" is what setUp searches for after the factory has run, so the two must stay
// the same. The kZwEnd entry closes the table.
const ZorvanWidgetDescriptor kPopupBarTable[] = {
    {kZwScrollBar, "ScrollBar", 0, 0, 0, 5, 20, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kPopupBar, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// side must be 1 to 4, for top, left, bottom and right; 3 reads paths[2], the bottom picture.
// Callers check the range, as there is no check here.
const QString& nozzlePath(int side)
{
    // Built at the first paint and kept for the process.
    static const QString paths[4] = {
        QStringLiteral(":/Common/PullDown/pulldown_bg_nozzle_top"),
        QStringLiteral(":/Common/PullDown/pulldown_bg_nozzle_l"),
        QStringLiteral(":/Common/PullDown/pulldown_bg_nozzle_btm"),
        QStringLiteral(":/Common/PullDown/pulldown_bg_nozzle_r"),
    };
    return paths[side - 1];
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell

Widget_PopupMenuCell::Widget_PopupMenuCell(QWidget* parent, int width, int height)
    : UIWidgets::PATableCell(parent), m_label(new UIWidgets::PALabel(this))
{
    setFixedSize(width, height);
    m_label->setGeometry(0, 0, width, height);
    (void)m_label->setAlignment(132);
    (void)m_label->setTextColor(QColor(QStringLiteral("white")));
    (void)m_label->setFontId(13);
    (void)m_label->setValueDisplay(0);
    (void)m_label->setBackground(HVariant(std::int32_t(0)), 1, "transparent");
    (void)m_label->setOpaque(false);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    (void)connect(m_label, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_PopupMenuCell::paintTitle);
}

Widget_PopupMenuCell::~Widget_PopupMenuCell() { killPressTimer(); }

// An id of 0 means that no timer runs, which is also what startTimer returns on failure. This
// makes a repeated call harmless.
void Widget_PopupMenuCell::killPressTimer()
{
    if (m_pressTimer != 0) {
        killTimer(m_pressTimer);
        m_pressTimer = 0;
    }
}

// Runs when the label is about to paint. A text that starts with ":/" is taken as a picture path
// and follows the selection: ":/x/icon" becomes ":/x/icon_selected" and back. Other text is left
// as it is, and the label still does its own painting.
void Widget_PopupMenuCell::paintTitle(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = false;
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr) {
        return;
    }
    const QString text = label->text();
    if (!text.startsWith(QLatin1String(":/"))) {
        return;
    }
    QString next = text;
    const bool hasSelected = text.endsWith(QLatin1String("_selected"));
    if (isSelected() && !hasSelected) {
        next = text + QLatin1String("_selected");
    } else if (!isSelected() && hasSelected) {
        next.remove(QStringLiteral("_selected"));
    }
    // The text is set only when it differs, so that painting does not set it again each time.
    if (next != text) {
        (void)label->setText(next);
    }
}

// The press has lasted long enough to be a hold: the row is reported as pressed while the button
// is still down, and the release will then add only released.
void Widget_PopupMenuCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pressTimer || m_pressTimer == 0) {
        UIWidgets::PATableCell::timerEvent(event);
        return;
    }
    killPressTimer();
    Q_EMIT pressed(tag());
    m_pressState = 3;
}

void Widget_PopupMenuCell::forwardToTable(QMouseEvent* event)
{
    // The cell keeps the pointer (so that its release comes here) and hands
    // a copy of every event to its table, which scrolls on drags.
    UIWidgets::PATable* table = nullptr;
    // The table is an ancestor but not necessarily the direct parent, so the search goes up the
    // chain. mapTo below needs such an ancestor.
    for (QWidget* w = parentWidget(); w != nullptr && table == nullptr; w = w->parentWidget()) {
        table = qobject_cast<UIWidgets::PATable*>(w);
    }
    if (table == nullptr) {
        return;
    }
    // Only the local position changes, from cell to table coordinates. sendEvent returns after
    // delivery, so the copy can live on the stack.
    QMouseEvent copy(event->type(), mapTo(table, event->pos()), event->windowPos(), event->screenPos(),
                     event->button(), event->buttons(), event->modifiers());
    (void)QCoreApplication::sendEvent(table, &copy);
}

void Widget_PopupMenuCell::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    killPressTimer();
    m_pressTimer = startTimer(kHoldMs);
    if (m_pressTimer != 0) {
        m_pressState = 1;
    } else {
        qDebug("<< PAButton::mousePressEvent - couldn't start timer");
    }
    // Accepting the event stops Qt from offering it to the parents as well, which would give the
    // table the press twice.
    event->accept();
    // Every press is passed on, even one that turns out to be a tap, so the table knows where a
    // later drag began.
    forwardToTable(event);
}

// Small moves in state 1 are kept from the table. Once |dx| + |dy| reaches kDragPixels the hold
// timer is stopped and the table gets this move and the following ones. A held row does not
// scroll; it reports pressed again on each move.
void Widget_PopupMenuCell::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    switch (m_pressState) {
    case 1:
        if ((event->pos() - m_pressPoint).manhattanLength() >= kDragPixels) {
            killPressTimer();
            m_pressState = 2;
            forwardToTable(event);
        }
        break;
    case 2:
        forwardToTable(event);
        break;
    case 3:
        Q_EMIT pressed(tag());
        break;
    default:
        break;
    }
}

// The state is cleared before the signals, so slots see an idle cell. A tap sends pressed before
// released, because cellReleased reports the selection that cellPressed makes. A drag sends
// neither, so scrolling picks nothing. The table gets the release in all three cases, matching the
// press it was given.
void Widget_PopupMenuCell::mouseReleaseEvent(QMouseEvent* event)
{
    const int state = m_pressState;
    m_pressState = 0;
    event->accept();
    switch (state) {
    case 1:
        killPressTimer();
        Q_EMIT pressed(tag());
        Q_EMIT released(tag());
        forwardToTable(event);
        break;
    case 2:
        forwardToTable(event);
        break;
    case 3:
        Q_EMIT released(tag());
        forwardToTable(event);
        break;
    default:
        break;
    }
}

void Widget_PopupMenuCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString path = isSelected() ? QStringLiteral(":/Common/PullDown/pulldown_cell_selected")
                                      : QStringLiteral(":/Common/PullDown/pulldown_cell");
    // 50-pixel end caps; a picture too narrow for them keeps a middle column.
    const int cap = std::max(0, std::min(50, (UIWidgets::pixmapSize(path).width() - 1) / 2));
    (void)UIWidgets::drawHorizontalThreePatch(painter, rect(), path, cap, cap);
}

// ---------------------------------------------------------------------------
// Pop-up

Widget_PopupMenu::Widget_PopupMenu(QWidget* parent, const QRect& panel, const QStringList& items, int currentIndex)
    : UIWidgets::LocalPopup(parent, true), m_items(items)
{
    setUp(panel, currentIndex);
}

// A null entry becomes an empty row, so row numbers still match the caller's array. m_items has to
// be complete before setUp, which takes the row count from it.
Widget_PopupMenu::Widget_PopupMenu(QWidget* parent, const QRect& panel, const char* const* items, int count,
                                   int currentIndex)
    : UIWidgets::LocalPopup(parent, true)
{
    if (items != nullptr) {
        for (int i = 0; i < count; ++i) {
            m_items.append(QString::fromLocal8Bit(items[i] != nullptr ? items[i] : ""));
        }
    }
    setUp(panel, currentIndex);
}

Widget_PopupMenu::~Widget_PopupMenu()
{
    // The cells are the table's children; the table goes first, while this
    // object still answers as its cell supplier.
    delete m_table;
    m_table = nullptr;
}

// Leaves the pop-up hidden; popup shows it. If the table cannot be allocated the object stays
// without one, and popup then returns 0x80000000.
void Widget_PopupMenu::setUp(const QRect& panel, int currentIndex)
{
    // The signals name their types as int32_t and uint32_t: queued
    // receivers and spies need them known.
    static const bool registered = [] {
        (void)qRegisterMetaType<int32_t>("int32_t");
        (void)qRegisterMetaType<uint32_t>("uint32_t");
        return true;
    }();
    (void)registered;
    hide();
    // 26 is the 13-pixel margin on both sides, the same as in the table geometry below: a panel
    // 326 wide gives cells of 300. It is set before the table is built because createCell reads
    // it.
    m_cellWidth = panel.width() - 26;
    m_rowHeight = kRowHeight;
    // A list may hold a row for every city: its rows are made as they come
    // near the view.
    m_table = new (std::nothrow)
        UIWidgets::PATable(this, 2, m_items.size(), this, UIWidgets::PATable::CellCreation::kNearView);
    if (m_table == nullptr) {
        return;
    }
    (void)m_table->setStepSize(kRowHeight);
    m_table->setGeometry(panel.adjusted(13, 26, -13, -26));
    if (currentIndex >= 0) {
        (void)m_table->setSelected(currentIndex, false);
    }
    // No bar is needed when all rows fit, for example when 10 items have a table at least 10 *
    // kRowHeight high.
    if (m_table->content() == nullptr || m_table->height() >= m_items.size() * kRowHeight) {
        return;
    }
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kPopupBarTable);
    auto* bar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"), Qt::FindDirectChildrenOnly);
    if (bar != nullptr) {
        const QRect t = m_table->geometry();
        // For a table with left 13 and width 300, right() is 312, so the bar covers 302 to 306 and
        // 6 pixels stay free beside it.
        bar->setGeometry(t.right() - 10, t.top(), 5, t.height());
        (void)bar->setBuddy(m_table);
        bar->raise();
    }
}

// Only a side above 4 is refused. A side below 1 is stored and means no nozzle. A negative
// position centres the nozzle along its side.
HResult Widget_PopupMenu::setNozzle(int side, int position)
{
    if (side > 4) {
        return 0x80000000u;
    }
    m_nozzleSide = side;
    m_nozzlePosition = position;
    update();
    return 0;
}

// A negative index is ignored and still returns 0. The selection changes without scrolling;
// popup(true) brings the row into view.
HResult Widget_PopupMenu::setCurrentIndex(int index)
{
    if (index >= 0 && m_table != nullptr) {
        (void)m_table->setSelected(index, false);
    }
    return 0;
}

// Returns at once; the choice arrives later through selected.
HResult Widget_PopupMenu::popup(bool centre)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    const int row = m_table->selectedIndex();
    if (centre && row >= 0) {
        // Puts the row in the middle of the table: a cell offset of 480, a height of 300 and rows
        // of 60 give 480 - 120 = 360. Scrolling is stopped before the offset is set, so that a
        // running scroll cannot move it again.
        const int offset = m_table->cellOffset(row) - (m_table->height() - m_rowHeight) / 2;
        (void)m_table->stopScrolling(false);
        m_table->setOffsetValue(offset);
    }
    raise();
    show();
    return 0;
}

// Grows the table's geometry by the margins that setUp took off, which gives back the panel. It is
// an empty rectangle when there is no table.
QRect Widget_PopupMenu::panelRect() const
{
    return m_table != nullptr ? m_table->geometry().adjusted(-13, -26, 13, 26) : QRect();
}

// Starts centred on the panel, then moves to one pixel inside the chosen edge, and last applies a
// position along that edge. With a panel at left 100 and 300 wide, a top nozzle 20 wide lies at x
// = 240, or at 150 for position 50. The result is (-1, -1) when there is no nozzle.
QPoint Widget_PopupMenu::nozzlePoint() const
{
    if (m_table == nullptr || m_nozzleSide < 1 || m_nozzleSide > 4) {
        return QPoint(-1, -1);
    }
    const QRect p = panelRect();
    const QSize s = UIWidgets::pixmapSize(nozzlePath(m_nozzleSide));
    int x = p.left() + (p.width() - s.width()) / 2;
    int y = p.top() + (p.height() - s.height()) / 2;
    switch (m_nozzleSide) {
    case 1: y = p.top() + 1; break;
    // left or top plus the size is used because QRect's right() and bottom() are one less. A panel
    // at top 40, 200 high, puts a nozzle 12 high at 227, so row 239 stays free.
    case 3: y = p.top() + p.height() - 1 - s.height(); break;
    case 2: x = p.left() + 1; break;
    default: x = p.left() + p.width() - 1 - s.width(); break;
    }
    if (m_nozzlePosition >= 0) {
        if (m_nozzleSide == 1 || m_nozzleSide == 3) {
            x = p.left() + m_nozzlePosition;
        } else {
            y = p.top() + m_nozzlePosition;
        }
    }
    return QPoint(x, y);
}

void Widget_PopupMenu::paintEvent(QPaintEvent* event)
{
    UIWidgets::LocalPopup::paintEvent(event);
    if (m_table == nullptr) {
        return;
    }
    QPainter painter(this);
    (void)UIWidgets::drawNinePatch(painter, panelRect(), QStringLiteral(":/Common/PullDown/pulldown_bg"), 30, 30, 30,
                                   30);
    // Drawn after the panel so that it lies over the frame. The range check also guards the index
    // in nozzlePath.
    if (m_nozzleSide >= 1 && m_nozzleSide <= 4) {
        (void)UIWidgets::drawPixmap(painter, nozzlePoint(), nozzlePath(m_nozzleSide));
    }
}

// The tag is the plain row index, and cellPressed gets it back as its argument. An index outside
// the list gives an empty text, and a failed allocation gives null.
UIWidgets::PATableCell* Widget_PopupMenu::createCell(UIWidgets::PATable*, int index, QWidget* parent)
{
    auto* cell = new (std::nothrow) Widget_PopupMenuCell(parent, m_cellWidth, kRowHeight);
    if (cell == nullptr) {
        return nullptr;
    }
    cell->setTag(static_cast<std::uint32_t>(index));
    (void)cell->label()->setText(index >= 0 && index < m_items.size() ? m_items.at(index) : QString());
    (void)connect(cell, &Widget_PopupMenuCell::pressed, this, &Widget_PopupMenu::cellPressed);
    (void)connect(cell, &Widget_PopupMenuCell::released, this, &Widget_PopupMenu::cellReleased);
    return cell;
}

// Nothing to refresh, since createCell fills a cell once.
HResult Widget_PopupMenu::updateCell(UIWidgets::PATable*, int, UIWidgets::PATableCell*) { return 0; }

HResult Widget_PopupMenu::destroyCell(UIWidgets::PATable*, int, UIWidgets::PATableCell* cell)
{
    delete cell;
    return 0;
}

int Widget_PopupMenu::cellExtent(UIWidgets::PATable*, int) { return kRowHeight; }
HResult Widget_PopupMenu::setRowSelected(UIWidgets::PATable*, int, bool) { return 0; }
bool Widget_PopupMenu::isRowSelected(UIWidgets::PATable*, int) { return false; }

// May run several times for one press, as a held cell repeats its signal; selecting the same row
// again changes nothing for the user.
void Widget_PopupMenu::cellPressed(uint32_t index)
{
    if (m_table == nullptr) {
        return;
    }
    (void)m_table->deselectAll();
    (void)m_table->setSelected(static_cast<int>(index), false);
    m_table->update();
}

// The argument is unused: the row comes from the table, where cellPressed has just selected it.
void Widget_PopupMenu::cellReleased(uint32_t)
{
    if (m_table == nullptr) {
        return;
    }
    Q_EMIT selected(m_table->selectedIndex());
    // The timer is bound to this object, so Qt drops the call if the pop-up is destroyed before
    // the delay ends.
    QTimer::singleShot(kHideDelayMs, this, &QWidget::hide);
}

}  // namespace ZORVAN
