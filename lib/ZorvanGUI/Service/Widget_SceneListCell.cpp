/*
 * Builds and runs one row of the scene list: child widgets from a fixed table lie over the cell,
 * and most of them are painted by slots that read the bound scene row at paint time. Rebinding
 * goes through setRowItem, which sets the title by hand because that label keeps its own text,
 * while the other columns follow on the repaint. Mouse events drive a small state machine that
 * decides when a press is reported, given up or finished. Selection is held in both the cell and
 * the row, and the row's flag wins. Because a connected slot may delete the cell, the release path
 * tests that it still exists between signals.
 */
#include "Widget_SceneListCell.h"

#include "Service/SceneItemCacheList.h"
#include "Service/ServiceListCellDrawing.h"
#include "Widget_Label.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QtGlobal>

namespace ZORVAN {

namespace {

#define SLC_V0 HVariant(std::int32_t(0))

const UIWidgets::LabelProperty kSlcLastScene = {false, 0, "white", 132, "", SLC_V0, 0, nullptr};
const UIWidgets::LabelProperty kSlcNumber = {false, 0, "white", 132, nullptr, SLC_V0, 0, nullptr};
const UIWidgets::LabelProperty kSlcTitle = {false, 12, "#808080", 129, "", SLC_V0, 0, nullptr};
const UIWidgets::LabelProperty kSlcTimestamp = {false, 2, "white", 132, nullptr, SLC_V0, 0, nullptr};
const UIWidgets::LabelProperty kSlcFadeTime = {false, 6, "#808080", 132, "60.0s", SLC_V0, 0, nullptr};
const UIWidgets::FaceProperty kSlcFadeOn = {SLC_V0, 2, ":/Service/Scene/scn_list_fade"};
const UIWidgets::ButtonStateProperty kSlcLock = {
    2,
    false,
    "",
    132,
    2,
    {{SLC_V0, 0, "white", nullptr, nullptr, 0, nullptr, nullptr},
     {SLC_V0, 0, "white", nullptr, nullptr, 2, ":/Service/Scene/scn_lock", ":/Service/Scene/scn_lock_handled"}},
    300};

#undef SLC_V0

// Not clickable, no focus, not opaque: touches reach the cell.
const ZorvanWidgetDescriptor kSlcTable[] = {
    {kZwLabel, "LastScene", 0, 0, 0, 38, 46, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSlcLastScene, nullptr},
    {kZwLabel, "No.", 0, 38, 0, 44, 46, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, &kSlcNumber,
     nullptr},
    {kZwConsoleLabel, "Title", 0, 95, 0, 260, 46, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSlcTitle, nullptr},
    {kZwButton, "Lock", 0, 416, 0, 54, 46, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, &kSlcLock,
     nullptr},
    {kZwLabel, "Timestamp", 0, 471, 0, 105, 46, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSlcTimestamp, nullptr},
    {kZwLabel, "LabelFadeTime", 0, 356, 1, 59, 24, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSlcFadeTime, nullptr},
    {kZwBase, "BaseFadeOn", 0, 356, 25, 59, 17, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSlcFadeOn, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Named once because the constructor loads it into the pixmap cache and paintLastScene draws it,
// so both must use the same path.
constexpr const char* kSlcLastScenePicture = ":/Service/Scene/scn_lastscene";
constexpr const char* kSlcWhite = "#FFFFFF";
constexpr const char* kSlcGrey = "#808080";

// Decodes the value's text as UTF-8; a null text pointer becomes a null QString, so the paint
// slots can pass the result on without a test.
QString slcText(const HVariant& v)
{
    const char* text = v.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace

// The order matters: the children must exist before the lookups, and m_titleLabel must be set
// before setRowItem, which skips the title when that pointer is null.
Widget_SceneListCell::Widget_SceneListCell(QWidget* parent, UIWidgets::hsize32_t row, SceneItemCache* item)
    : ZorvanTableCell(parent)
{
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QLatin1String(kSlcLastScenePicture), true);
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("Widget_SceneListCell"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSlcTable);

    // These names must match the ones in kSlcTable. A name that is not found gives null, and that
    // column is then left without its paint slot.
    auto* lastScene = findChild<UIWidgets::PALabel*>(QStringLiteral("LastScene"));
    auto* number = findChild<UIWidgets::PALabel*>(QStringLiteral("No."));
    auto* timestamp = findChild<UIWidgets::PALabel*>(QStringLiteral("Timestamp"));
    auto* fadeTime = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelFadeTime"));
    auto* fadeOn = findChild<UIWidgets::PABase*>(QStringLiteral("BaseFadeOn"));
    m_titleLabel = findChild<Widget_Label*>(QStringLiteral("Title"));
    m_lockButton = findChild<UIWidgets::PAButton*>(QStringLiteral("Lock"));

    (void)setRowItem(row, item);

    // The title is left out on purpose: its Widget_Label gets its text, look and scroll through
    // setRowItem and setSelected, not through a paint slot here.
    const struct {
        UIWidgets::PAWidget* child;
        void (Widget_SceneListCell::*slot)(UIWidgets::PAWidget&, QPaintEvent&, bool&);
    } painted[] = {{lastScene, &Widget_SceneListCell::paintLastScene},
                   {number, &Widget_SceneListCell::paintNo},
                   {timestamp, &Widget_SceneListCell::paintTimestamp},
                   {m_lockButton, &Widget_SceneListCell::paintLock},
                   {fadeTime, &Widget_SceneListCell::paintFadeTime},
                   {fadeOn, &Widget_SceneListCell::paintFadeOn}};
    for (const auto& p : painted) {
        if (p.child != nullptr) {
            (void)connect(p.child, &UIWidgets::PAWidget::delegatePaintEvent, this, p.slot);
        }
    }
}

// The scene row is not owned, so it stays untouched here; only a hold timer that is still running
// has to be ended.
Widget_SceneListCell::~Widget_SceneListCell()
{
    stopHoldTimer();
}

// Gives null both for a cell without an item and for an item of another class, so each caller
// tests the result before it reads the row.
SceneItemCache* Widget_SceneListCell::sceneRow() const
{
    return dynamic_cast<SceneItemCache*>(item());
}

HResult Widget_SceneListCell::setRowItem(UIWidgets::hsize32_t row, SceneItemCache* rowItem)
{
    (void)setRow(static_cast<int>(row));
    (void)setItem(rowItem);
    // sceneRow() is read again after setItem, so the title text and its kind come from the new row
    // and not from the one the cell showed before.
    if (m_titleLabel != nullptr) {
        SceneItemCache* r = sceneRow();
        (void)setListCellTitle(this, m_titleLabel, r != nullptr ? r->title.toString() : nullptr, titleKind());
        // Here selection flows from the row to the cell, so the base class's setSelected is
        // called; this class's override would write back to the row and repaint as well. Without a
        // scene row the cell keeps the selection it had.
        if (r != nullptr) {
            // A recycled cell takes its new row's selection, title scroll
            // included.
            (void)UIWidgets::PATableCell::setSelected(r->isSelected);
            (void)setListCellTitleSelected(m_titleLabel, r->isSelected, titleKind());
        }
    }
    // Repainting the cell also repaints the children lying on it, which is how the number, date,
    // fade and lock columns pick up the new row.
    update();
    return 0;
}

// The paint code asks this method, so a flag changed directly in the row shows at the next repaint
// even if the cell was never told.
bool Widget_SceneListCell::isSelected() const
{
    const SceneItemCache* r = sceneRow();
    return r != nullptr ? r->isSelected : UIWidgets::PATableCell::isSelected();
}

HResult Widget_SceneListCell::setSelected(bool on)
{
    const HResult result = UIWidgets::PATableCell::setSelected(on);
    SceneItemCache* r = sceneRow();
    // Without a scene row only the cell's own selection changes, and the title look and repaint
    // below are skipped.
    if (r == nullptr) {
        return result;
    }
    // The list marks its row before its live cell, so the title follows the
    // new selection whether or not the row had it already.
    r->isSelected = on;
    (void)setListCellTitleSelected(m_titleLabel, on, titleKind());
    update();
    return result;
}

// Worked out from the row's state at each call, so setRowItem and setSelected hand the drawing
// helpers the same kind for the same row.
ListCellTitleKind Widget_SceneListCell::titleKind() const
{
    const SceneItemCache* r = sceneRow();
    return r != nullptr && r->state == SceneItemCache::kDamaged ? ListCellTitleKind::Damaged
                                                                 : ListCellTitleKind::Item;
}

double Widget_SceneListCell::scrollProgress() const
{
    return m_titleLabel != nullptr ? static_cast<double>(m_titleLabel->scrollProgress()) : 0.0;
}

HResult Widget_SceneListCell::setScrollProgress(double progress)
{
    // The label's own result is dropped, so the caller gets 0 whether or not there is a title.
    if (m_titleLabel != nullptr) {
        (void)m_titleLabel->setScrollProgress(progress);
    }
    return 0;
}

// ---- painting -----------------------------------------------------------

void Widget_SceneListCell::paintEvent(QPaintEvent* /*event*/)
{
    // The background goes on the cell itself, beneath the children. Its picture follows
    // isSelected(), hence the row's flag when there is a row.
    QPainter painter(this);
    (void)UIWidgets::drawBackground(painter, rect(), 2,
                                    isSelected() ? QStringLiteral(":/Service/Scene/scn_cell_selected")
                                                 : QStringLiteral(":/Service/Scene/scn_cell"));
}

void Widget_SceneListCell::paintLastScene(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    const SceneItemCache* r = sceneRow();
    // Nothing is drawn for a row that is not current, so the cell's background shows through in
    // this column.
    if (r == nullptr || !r->isCurrent) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 3), QLatin1String(kSlcLastScenePicture));
}

void Widget_SceneListCell::paintNo(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    const SceneItemCache* r = sceneRow();
    if (r == nullptr) {
        return;
    }
    // Read once so that font and colour agree: 13 in white for a selected row, 12 in grey
    // otherwise.
    const bool selected = isSelected();
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, widget.rect(), slcText(r->numberLabel), selected ? 13 : 12,
                              QColor(QLatin1String(selected ? kSlcWhite : kSlcGrey)), 164, -1);
}

void Widget_SceneListCell::paintFadeTime(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    const SceneItemCache* r = sceneRow();
    if (r == nullptr) {
        return;
    }
    // The font follows the selection alone, but white needs the fade to be on as well. A selected
    // row with its fade off therefore gets font 7 in grey.
    const bool selected = isSelected();
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, widget.rect().adjusted(8, 3, 0, 0), slcText(r->fadeTimeText),
                              selected ? 7 : 6, QColor(QLatin1String(r->fadeOn && selected ? kSlcWhite : kSlcGrey)),
                              129, 14);
}

void Widget_SceneListCell::paintFadeOn(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    const SceneItemCache* r = sceneRow();
    // The mark appears only while the fade is on; the fade time above it is drawn in either case.
    if (r == nullptr || !r->fadeOn) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/Scene/scn_list_fade"));
}

void Widget_SceneListCell::paintLock(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    // The lock shows for the protected state only. Drawing depends on the row alone, so the
    // picture changes with the row's state and not with a touch on the button.
    const SceneItemCache* r = sceneRow();
    if (r == nullptr || qobject_cast<UIWidgets::PAButton*>(&widget) == nullptr ||
        r->state != SceneItemCache::kProtected) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/Scene/scn_lock"));
}

void Widget_SceneListCell::paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    const SceneItemCache* r = sceneRow();
    if (r == nullptr) {
        return;
    }
    const bool selected = isSelected();
    const QString text = slcText(r->dateText);
    // The 105-pixel column loses 8 pixels on the left, which leaves 97; less the margin of 4, the
    // font search gets a room of 93.
    const QRect box = widget.rect().adjusted(8, 3, 0, 0);
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, box, text, timestampFont(text, box.width() - kTimestampMargin, selected),
                              QColor(QLatin1String(selected ? kSlcWhite : kSlcGrey)), 129, 16);
}

std::int32_t Widget_SceneListCell::timestampFont(const QString& text, int room, bool selected)
{
    // The column's own sizes first, then the next smaller ones of the same
    // weight: a date and time that fills the column's 97 pixels (a four-digit
    // year, a 12-hour time) would end on the list's edge.
    static const std::int32_t kMedium[] = {10, 8, 6};
    // Both tables must keep the same length and run from large to small, since the loop takes the
    // first size that fits.
    static const std::int32_t kBold[] = {11, 9, 7};
    const std::int32_t* fonts = selected ? kBold : kMedium;
    for (int i = 0; i < 3; ++i) {
        bool fits = true;
        // Both the pen's advance and the letters' own ink (a glyph may reach
        // past its advance) stay inside room.
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(fonts[i]));
        // Each line is measured by itself, because a date above a time needs only the width of the
        // wider one. right() is the last pixel covered, so with a room of 93 the ink may reach
        // pixel 92 at most. An empty line skips the ink test.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            fits = fits && UIWidgets::textFits(line, fonts[i], room) &&
                   (line.isEmpty() || metrics.boundingRect(line).right() < room);
        }
        if (fits) {
            return fonts[i];
        }
    }
    // When no size fits, the smallest is used anyway: 6, or 7 for a selected row. The text may
    // then exceed room.
    return fonts[2];
}

void Widget_SceneListCell::monitorMouseEvent(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& isConsumed)
{
    // Press is the starting value, so the switch names only the other types; the flag is logged
    // and left unchanged.
    const char* type = "MouseButtonPress";
    switch (event.type()) {
    case QEvent::MouseButtonRelease:
        type = "MouseButtonRelease";
        break;
    case QEvent::MouseButtonDblClick:
        type = "MouseButtonDblClick";
        break;
    case QEvent::MouseMove:
        type = "MouseMove";
        break;
    default:
        break;
    }
    qDebug("Widget_SceneListCell::monitorMouseEvent(%s) isConsumed:%d", type, isConsumed ? 1 : 0);
}

void Widget_SceneListCell::releasedLock(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        Q_EMIT toggledLock(*pButton, static_cast<UIWidgets::hsize32_t>(row()));
    }
}

// ---- touches ------------------------------------------------------------

void Widget_SceneListCell::stopHoldTimer()
{
    // Id 0 means that no timer runs. Clearing the id makes a second call harmless and lets
    // timerEvent tell the hold timer from others.
    if (m_holdTimerId != 0) {
        killTimer(m_holdTimerId);
        m_holdTimerId = 0;
    }
}

void Widget_SceneListCell::reportPress()
{
    // Reached by three routes: a press with no hold time, the timer running out, and a release
    // that comes before it.
    Q_EMIT pressed(this, static_cast<UIWidgets::hsize32_t>(row()));
    update();
}

void Widget_SceneListCell::finishRelease(const QPoint& at)
{
    // The row index is copied before the first signal, so toggledLock and released carry the same
    // index even if a slot rebinds the cell in between.
    const QPointer<Widget_SceneListCell> alive(this);
    const auto index = static_cast<UIWidgets::hsize32_t>(row());
    // Only the end of the touch counts, not where it began. The geometry is in the cell's
    // coordinates, like the position: the column starts at 416 and is 54 wide, so x 469 hits the
    // lock and x 470 does not.
    if (m_lockButton != nullptr && m_lockButton->geometry().contains(at)) {
        Q_EMIT toggledLock(*m_lockButton, index);
    }
    if (alive.isNull()) {
        return;
    }
    Q_EMIT released(this, index);
    if (!alive.isNull()) {
        update();
    }
}

void Widget_SceneListCell::mousePressEvent(QMouseEvent* event)
{
    // Kept as the origin for the move limit, which measures from the press and not from the
    // previous move.
    m_pressPos = event->pos();
    // With a hold time of 0 the press is reported at once and the event is not ignored, unlike on
    // the timed path below.
    if (m_holdTime == 0) {
        m_pressState = kReported;
        reportPress();
        return;
    }
    // Ends a timer left from an earlier press, whose id would otherwise be overwritten and could
    // no longer be stopped.
    stopHoldTimer();
    const int id = startTimer(m_holdTime, Qt::CoarseTimer);
    if (id != 0) {
        m_holdTimerId = id;
        m_pressState = kPending;
    } else {
        qDebug("<< PAButton::mousePressEvent - couldn't start timer");
    }
    // The list sees the press too, so that it can scroll.
    event->ignore();
}

void Widget_SceneListCell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressState == kPending) {
        // The limit adds both directions: 6 across and 4 down make 10 and stay pending, while 6
        // and 5 make 11 and give the touch to the list.
        if ((event->pos() - m_pressPos).manhattanLength() < kMoveLimit) {
            return;
        }
        // The timer has to go first, or it would still report a press for a touch that now scrolls
        // the list.
        stopHoldTimer();
        m_pressState = kGivenUp;
        event->ignore();
    } else if (m_pressState == kGivenUp) {
        event->ignore();
    }
}

void Widget_SceneListCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimerId || m_holdTimerId == 0) {
        ZorvanTableCell::timerEvent(event);
        return;
    }
    // Qt timers repeat until they are killed, so this makes the hold fire once per press.
    stopHoldTimer();
    m_pressState = kReported;
    reportPress();
}

void Widget_SceneListCell::mouseReleaseEvent(QMouseEvent* event)
{
    const int state = m_pressState;
    // Reset before any signal goes out, so slots find the cell idle and no state has to be written
    // after a slot may have deleted it.
    m_pressState = kIdle;
    const QPoint at = event->pos();
    if (state != kIdle) {
        event->ignore();
    }
    // A short tap is released before the hold time ends, so its press is reported now and
    // listeners still get pressed before released. A given-up touch matches neither branch and
    // ends without a signal.
    if (state == kPending) {
        stopHoldTimer();
        const QPointer<Widget_SceneListCell> alive(this);
        reportPress();
        if (!alive.isNull()) {
            finishRelease(at);
        }
    } else if (state == kReported) {
        finishRelease(at);
    }
}

}  // namespace ZORVAN
