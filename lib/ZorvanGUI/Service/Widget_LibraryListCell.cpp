/*
 * Draws and runs one row of the library list. Child widgets come from a static table; the lock,
 * timestamp and rating are painted by slots of the cell that read the bound LibraryItemCache at
 * paint time. setRowItem pushes an item's category, icon and title into the children, while
 * setSelected later changes just the look. Mouse and timer events drive a state machine in
 * m_pressState: 0 idle, 1 waiting for the hold timer, 2 given up after a move, 3 pressed.
 * pressAction and releaseAction turn its outcome into signals carrying the row number.
 */
#include "Widget_LibraryListCell.h"

#include "LibraryItemCacheList.h"
#include "ServiceListCellDrawing.h"
#include "Widget_Label.h"
#include "ZorvanGUIResources.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanIcons.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QtDebug>

namespace ZORVAN {

namespace {

const UIWidgets::LabelProperty kLlcCategoryLook = {false, 11, "white", 132, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::FaceProperty kLlcConflictLook = {HVariant(std::int32_t(0)), 2, ":/Service/Library/lib_ind_conflict"};
const UIWidgets::LabelProperty kLlcTitleLook = {false, 12, "#808080", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kLlcTimestampLook = {false, 2, "white", 132, "", HVariant(std::int32_t(0)), 0,
                                                    nullptr};
// Lock and rating: push buttons whose faces never show (the cell paints
// them).
const UIWidgets::ButtonStateProperty kLlcLockLook = {
    2,
    false,
    "",
    132,
    2,
    {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 0, nullptr, nullptr},
     {HVariant(std::int32_t(1)), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    300};
const UIWidgets::ButtonStateProperty kLlcRatingLook = {
    2,
    false,
    "",
    132,
    1,
    {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 0, nullptr, nullptr},
     {HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    300};

// The constructor looks the children up by the names given here, so a renamed record must be
// renamed there too. Conflict lies inside Category's area (x 8 to 72 of 0 to 76). The look pointer
// is untyped: the compiler does not check that it fits the widget kind. The kZwEnd record closes
// the table.
const ZorvanWidgetDescriptor kLlcTable[] = {
    {kZwLabel, "Category", 0, 0, 0, 76, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcCategoryLook, nullptr},
    {kZwBase, "Conflict", 0, 8, 2, 64, 12, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcConflictLook, nullptr},
    {kZwConsoleLabel, "Title", 0, 76, 0, 163, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcTitleLook, nullptr},
    {kZwButton, "Lock", 0, 253, 0, 54, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcLockLook, nullptr},
    {kZwLabel, "Timestamp", 0, 308, 0, 94, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcTimestampLook, nullptr},
    {kZwButton, "Rating", 0, 403, 0, 60, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kLlcRatingLook, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// Decodes the value as UTF-8; a value without a string gives an empty QString.
QString llcText(const HVariant& value)
{
    return value.toString() != nullptr ? QString::fromUtf8(value.toString()) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Category and icon

Widget_LibraryListCell::WidgetChID::WidgetChID(QWidget* parent, const QString& category, const QString& icon,
                                              const QString& colour)
    : UIWidgets::PABase(parent), categoryText(category), iconName(icon), colorName(colour)
{
    // The resize has to come before the cache is made, because the pixmap takes its size from this
    // widget once and is not remade later.
    if (parent != nullptr) {
        resize(parent->size());
    }
    setClickable(false);
    (void)setOpaque(false);
    cache = std::make_unique<QPixmap>(size());
}

Widget_LibraryListCell::WidgetChID::~WidgetChID() = default;

// Draws the icon in the channel's colour, or in white when the colour name can't be resolved. An
// empty icon name, a failed lookup or a null pixmap draws nothing.
void Widget_LibraryListCell::WidgetChID::drawIcon(QPainter& painter)
{
    QColor colour;
    if (hlib_failed(getChannelColor(colour, colorName, 1))) {
        colour = Qt::white;
    }
    QPixmap icon;
    if (!iconName.isEmpty() && !hlib_failed(getChannelIconPixmap(icon, iconName, 0, colour)) && !icon.isNull()) {
        // Our channel icons are taller than the console's: the icon keeps to
        // the band above the category text, so the two never cross.
        const QSize room(28, 20);
        // Icons are only ever shrunk, with their proportions kept; a smaller one stays at its own
        // size. A 28 x 40 icon becomes 14 x 20 and is drawn at x = 24 + (28 - 14) / 2 = 31.
        if (icon.width() > room.width() || icon.height() > room.height()) {
            icon = icon.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawPixmap(QPointF(24.0 + (room.width() - icon.width()) / 2.0, 2.0), icon);
    }
}

void Widget_LibraryListCell::WidgetChID::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The tinted and scaled icon is kept in the cache and redrawn only when dirty is set, so
    // whoever changes iconName or colorName must set dirty as well. Selection changes just the
    // text, which is painted afresh each time, so it leaves the cache valid. Without a usable
    // cache the icon is drawn straight onto the widget.
    if (cache != nullptr && !cache->isNull()) {
        if (dirty) {
            cache->fill(Qt::transparent);
            QPainter into(cache.get());
            drawIcon(into);
            dirty = false;
        }
        painter.drawPixmap(0, 0, *cache);
    } else {
        drawIcon(painter);
    }
    // Centred on row 32 as before, the box as tall as the font's line, so
    // that no letter's tail below the line ("Keys") is cut off.
    (void)UIWidgets::drawText(painter, QRect(5, 20, width() - 5, 24), categoryText, selected ? 11 : 10,
                              QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")), 129);
}

// ---------------------------------------------------------------------------
// The cell

Widget_LibraryListCell::Widget_LibraryListCell(QWidget* parent, UIWidgets::hsize32_t row, LibraryItemCache* item)
    : ZorvanTableCell(parent)
{
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("Widget_LibraryListCell"));
    // The children must exist before the lookups below. A name that is not found, or has another
    // type, leaves its pointer null, which is why the connections and the hit tests check for it.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kLlcTable);
    m_title = findChild<Widget_Label*>(QStringLiteral("Title"));
    m_lock = findChild<UIWidgets::PAButton*>(QStringLiteral("Lock"));
    m_rating = findChild<UIWidgets::PAButton*>(QStringLiteral("Rating"));
    m_timestamp = findChild<UIWidgets::PALabel*>(QStringLiteral("Timestamp"));
    m_conflict = findChild<UIWidgets::PABase*>(QStringLiteral("Conflict"));
    if (auto* category = findChild<UIWidgets::PALabel*>(QStringLiteral("Category"))) {
        // Category is the Qt parent, so it deletes this child and also gives it its size. The
        // texts passed here are set again by setRowItem at the end of the constructor, which also
        // applies the damaged and selected states.
        m_chId = new WidgetChID(
            category, QString::fromLatin1(LibraryItemCacheList::libraryCategoryCompactName(item != nullptr ? item->category : LibraryItemCache::kCategoryNone)),
            item != nullptr ? llcText(item->icon) : QString(), item != nullptr ? llcText(item->color) : QString());
    }
    if (m_lock != nullptr) {
        (void)connect(m_lock, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LibraryListCell::paintLock);
    }
    if (m_timestamp != nullptr) {
        (void)connect(m_timestamp, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &Widget_LibraryListCell::paintTimestamp);
    }
    if (m_rating != nullptr) {
        (void)connect(m_rating, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LibraryListCell::paintRating);
    }
    (void)setRowItem(static_cast<std::int32_t>(row), item);
}

Widget_LibraryListCell::~Widget_LibraryListCell() = default;

bool Widget_LibraryListCell::isEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

// Null both when the cell has no item and when the item is of another class, so callers need just
// one check.
LibraryItemCache* Widget_LibraryListCell::libraryItem() const { return dynamic_cast<LibraryItemCache*>(item()); }

HResult Widget_LibraryListCell::setRowItem(std::int32_t row, LibraryItemCache* row_item)
{
    (void)setRow(row);
    // The item is set first because the title part below reads it back through libraryItem().
    const HResult r = setItem(row_item);
    if (m_chId != nullptr) {
        // (a damaged item has no category to show)
        m_chId->categoryText =
            row_item != nullptr && row_item->damaged
                ? QString()
                : QString::fromLatin1(LibraryItemCacheList::libraryCategoryCompactName(
                      row_item != nullptr ? row_item->category : LibraryItemCache::kCategoryNone));
        m_chId->iconName = row_item != nullptr ? llcText(row_item->icon) : QString();
        m_chId->colorName = row_item != nullptr ? llcText(row_item->color) : QString();
        // The cell may be reused for another row, so the cached icon of the former item must not
        // survive the rebind.
        m_chId->dirty = true;
        m_chId->selected = row_item != nullptr && row_item->isSelected;
        m_chId->update();
    }
    const LibraryItemCache* shown = libraryItem();
    // Taken from the item, so that the next setSelected compares against what is really shown.
    // Were it left at the former row's value, a needed change of look could be skipped.
    m_lookSelected = shown != nullptr && shown->isSelected;
    if (m_title != nullptr) {
        (void)setListCellTitle(this, m_title, shown != nullptr ? shown->title.toString() : nullptr,
                               shown != nullptr && shown->damaged ? ListCellTitleKind::Damaged
                                                                  : ListCellTitleKind::Item);
        // A row that is bound while already selected gets its marquee here, since a later
        // setSelected(true) finds the look unchanged and does nothing to the title.
        if (m_lookSelected) {
            (void)m_title->startScroll(1);
        }
    }
    update();
    return r;
}

void Widget_LibraryListCell::applyTitleLook(bool selected)
{
    const LibraryItemCache* shown = libraryItem();
    (void)setListCellTitleSelected(m_title, selected,
                                   shown != nullptr && shown->damaged ? ListCellTitleKind::Damaged
                                                                      : ListCellTitleKind::Item);
}

// Writes the selection into the item and restyles the children only if the shown look differs. A
// repeated call with the same value therefore does not touch the title. Without an item just the
// base class is told.
HResult Widget_LibraryListCell::setSelected(bool selected)
{
    const HResult r = ZorvanTableCell::setSelected(selected);
    LibraryItemCache* row = libraryItem();
    if (row == nullptr) {
        return r;
    }
    // The table may have marked the row before it tells the cell: the look
    // follows what the cell shows, not the row's flag.
    row->isSelected = selected;
    if (m_lookSelected != selected) {
        m_lookSelected = selected;
        if (m_chId != nullptr) {
            m_chId->selected = selected;
            m_chId->update();
        }
        applyTitleLook(selected);
        update();
    }
    return r;
}

bool Widget_LibraryListCell::isSelected() const
{
    // The item's flag decides when there is one; the base class's own state counts only for a row
    // without item.
    const LibraryItemCache* row = libraryItem();
    return row != nullptr ? row->isSelected : ZorvanTableCell::isSelected();
}

double Widget_LibraryListCell::scrollProgress() const
{
    // A cell without title label reports 0.0, and setScrollProgress then ignores the value but
    // still answers 0.
    return m_title != nullptr ? static_cast<double>(m_title->scrollProgress()) : 0.0;
}

HResult Widget_LibraryListCell::setScrollProgress(double progress)
{
    if (m_title != nullptr) {
        (void)m_title->setScrollProgress(progress);
    }
    return 0;
}

QString Widget_LibraryListCell::ratingPicture(std::int32_t rating)
{
    // Any value outside 1 to 3, negative ones included, shows the "none" picture.
    switch (rating) {
    case 1:
        return QStringLiteral(":/Service/Library/lib_rate_low");
    case 2:
        return QStringLiteral(":/Service/Library/lib_rate_mid");
    case 3:
        return QStringLiteral(":/Service/Library/lib_rate_high");
    default:
        return QStringLiteral(":/Service/Library/lib_rate_none");
    }
}

// ---------------------------------------------------------------------------
// Touch and mouse

void Widget_LibraryListCell::mousePressEvent(QMouseEvent* event)
{
    // Kept in cell coordinates; the moves are measured from this point, not from the last move.
    m_pressPos = event->pos();
    // With a hold time the press is only pending: nothing is emitted until the timer fires or the
    // touch is released. With a hold time of zero the row is pressed at once.
    if (m_holdTime != 0) {
        // A timer still running from an earlier press would otherwise fire into this one and
        // shorten its hold.
        if (m_holdTimerId != 0) {
            killTimer(m_holdTimerId);
        }
        m_holdTimerId = startTimer(m_holdTime, Qt::CoarseTimer);
        if (m_holdTimerId != 0) {
            m_pressState = 1;
        } else {
            qDebug() << "<< PAButton::mousePressEvent - couldn't start timer";
        }
        // An ignored mouse event goes on to the parent, which lets the table follow the touch from
        // its start.
        event->ignore();
        return;
    }
    m_pressState = 3;
    pressAction();
}

void Widget_LibraryListCell::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint delta = event->pos() - m_pressPos;
    switch (m_pressState) {
    case 1:
        // The limit is the sum of both axes: a move of (6, 5) gives 11 and ends the wait, (5, 5)
        // gives 10 and does not. The timer is killed so that the row can't become pressed
        // afterwards; state 2 then lasts until the release, even if the finger comes back.
        if (delta.manhattanLength() >= kMoveLimit) {
            if (m_holdTimerId != 0) {
                killTimer(m_holdTimerId);
                m_holdTimerId = 0;
            }
            event->ignore();
            m_pressState = 2;
        }
        break;
    case 2:
        event->ignore();
        break;
    case 3:
        // The flag stays set until the release, so each further move emits the signal again.
        if (m_dragArmed && isEditor()) {
            Q_EMIT startDrag(this, static_cast<UIWidgets::hsize32_t>(row()));
        }
        break;
    default:
        break;
    }
}

void Widget_LibraryListCell::mouseReleaseEvent(QMouseEvent* event)
{
    // The state is cleared before anything is emitted, so a slot that asks pressState() during the
    // release already sees 0.
    const int state = m_pressState;
    m_pressState = 0;
    switch (state) {
    case 1:
        // A short tap, released before the hold time was over. The timer must go first, or it
        // would press the row again after the release. Then press and release follow each other,
        // so listeners get the same pair as for a long touch.
        if (m_holdTimerId != 0) {
            killTimer(m_holdTimerId);
            m_holdTimerId = 0;
        }
        pressAction();
        releaseAction(event->pos());
        event->ignore();
        break;
    case 2:
        event->ignore();
        break;
    case 3:
        releaseAction(event->pos());
        event->ignore();
        break;
    default:
        break;
    }
}

void Widget_LibraryListCell::timerEvent(QTimerEvent* event)
{
    // Qt timers repeat, so each of the two is killed on its first tick. The test against 0 keeps
    // an id that means "no timer" from matching.
    if (event->timerId() == m_holdTimerId && m_holdTimerId != 0) {
        killTimer(m_holdTimerId);
        m_holdTimerId = 0;
        m_pressState = 3;
        pressAction();
        return;
    }
    // The start-drag time has passed with the row still pressed: from now on a move asks for a
    // drag.
    if (event->timerId() == m_dragTimerId && m_dragTimerId != 0) {
        m_dragArmed = true;
        killTimer(m_dragTimerId);
        m_dragTimerId = 0;
        return;
    }
    // Timers that are not the cell's own belong to the base class.
    ZorvanTableCell::timerEvent(event);
}

// Emits pressed and, in the editor, starts the wait for a drag. That wait begins only after the
// hold: with 300 ms of hold and Qt's default start-drag time of 500 ms, a drag is possible about
// 800 ms after the touch.
void Widget_LibraryListCell::pressAction()
{
    Q_EMIT pressed(this, static_cast<UIWidgets::hsize32_t>(row()));
    update();
    if (isEditor()) {
        m_dragArmed = false;
        if (m_dragTimerId != 0) {
            killTimer(m_dragTimerId);
        }
        m_dragTimerId = startTimer(QApplication::startDragTime(), Qt::CoarseTimer);
    }
}

void Widget_LibraryListCell::releaseAction(const QPoint& at)
{
    // The tap is tested here against the button's place in the cell. By the table the lock covers
    // x 253 to 306 and the rating 403 to 462, so x = 260 toggles the lock and x = 320 neither. The
    // columns don't overlap, and a toggle is emitted before released.
    if (m_lock != nullptr && m_lock->geometry().contains(at)) {
        Q_EMIT toggledLock(*m_lock, static_cast<UIWidgets::hsize32_t>(row()));
    }
    if (m_rating != nullptr && m_rating->geometry().contains(at)) {
        Q_EMIT toggledRating(*m_rating, static_cast<UIWidgets::hsize32_t>(row()));
    }
    Q_EMIT released(this, static_cast<UIWidgets::hsize32_t>(row()));
    update();
    // Stops a drag wait that has not run out yet; otherwise it would arm a drag after the touch
    // has ended.
    if (m_dragTimerId != 0) {
        killTimer(m_dragTimerId);
        m_dragTimerId = 0;
    }
    m_dragArmed = false;
}

// ---------------------------------------------------------------------------
// Painting

void Widget_LibraryListCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    (void)UIWidgets::drawBackground(painter, QRect(QPoint(0, 0), size()), 2,
                                    isSelected() ? QStringLiteral(":/Service/Library/lib_cell_selected")
                                                 : QStringLiteral(":/Service/Library/lib_cell"));
}

void Widget_LibraryListCell::paintLock(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    const LibraryItemCache* row = libraryItem();
    // An unlocked row paints nothing, so the cell's background shows in this column.
    if (button == nullptr || row == nullptr || !row->locked) {
        return;
    }
    QPainter painter(button);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/Scene/scn_lock"));
}

void Widget_LibraryListCell::paintRating(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    const LibraryItemCache* row = libraryItem();
    // (a damaged item has no rating to show)
    if (button == nullptr || row == nullptr || row->damaged) {
        return;
    }
    // The picture is set against the button's right edge: in a button 60 wide, one 20 wide starts
    // at x = 40. Its width must therefore be known before it is drawn.
    const QString path = ratingPicture(row->rating);
    const QSize size = UIWidgets::pixmapSize(path);
    QPainter painter(button);
    (void)UIWidgets::drawPixmap(painter, QPoint(button->width() - size.width(), 0), path);
}

void Widget_LibraryListCell::paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const LibraryItemCache* row = libraryItem();
    // A row without item or without date text paints an empty string. The date is read as Latin-1,
    // unlike the icon and colour names, which are UTF-8.
    const QString text =
        row != nullptr && row->dateText.toString() != nullptr ? QString::fromLatin1(row->dateText.toString()) : QString();
    const bool selected = isSelected();
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, widget.rect().adjusted(3, 5, 0, 0), text, selected ? 7 : 6,
                              QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")), 129, 16);
}

}  // namespace ZORVAN
