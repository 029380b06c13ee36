/*
 * Fits windows into the usable area of a screen, allowing for the frame that the window manager
 * adds. Most paths end in place, which picks an area, works out the frame and the least size, and
 * lets fit adjust the rectangle one axis at a time. Rectangles here are client geometry, without
 * the frame, as QWidget::setGeometry takes them. The only shared state is the list of override
 * areas, which replaces the real screens while it is not empty.
 */
#include "ZorvanEditorWindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ZORVAN {

namespace {

// What a window manager's frame takes before the window has one to ask:
// a title bar and thin borders.
const QMargins kZwpFrameAllowance(4, 32, 4, 4);

QVector<QRect>& zwpAreasOverride()
{
    static QVector<QRect> areas;
    return areas;
}

// The primary screen comes first because availableArea falls back to the first entry.
QVector<QRect> zwpAreas()
{
    if (!zwpAreasOverride().isEmpty()) {
        return zwpAreasOverride();
    }
    QVector<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        areas << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            areas << screen->availableGeometry();
        }
    }
    return areas;
}

// One span (x or y) of a window: its start and length fitted into the
// area's span with the frame's before and after parts.
void zwpFitSpan(int& start, int& length, int before, int after, int least, int areaStart, int areaLength)
{
    // Example: for an area of 0 to 1920 with 4 before and 4 after, room is 1912. A window of 800
    // at 1800 keeps its length and moves to 1920 - 4 - 800 = 1116.
    const int room = areaLength - before - after;
    // The least length wins over the room: with 664 of room and a least of 700, the length stays
    // 700 and the branch below pins the start.
    length = std::max(least, std::min(length, room));
    if (length > room) {
        start = areaStart + before;  // larger than the area: its start shows
        return;
    }
    start = std::max(areaStart + before, std::min(start, areaStart + areaLength - after - length));
}

}  // namespace

QRect ZorvanEditorWindowPlacement::fit(const QRect& wanted, const QMargins& frame, const QSize& minimum,
                                       const QRect& area)
{
    // With no usable area, or an empty wanted rectangle, the request passes through unchanged.
    if (!area.isValid() || !wanted.isValid()) {
        return wanted;
    }
    int x = wanted.x();
    int y = wanted.y();
    int w = wanted.width();
    int h = wanted.height();
    // An unset QSize holds -1, which the clamp to 0 turns into no minimum.
    zwpFitSpan(x, w, frame.left(), frame.right(), std::max(0, minimum.width()), area.x(), area.width());
    zwpFitSpan(y, h, frame.top(), frame.bottom(), std::max(0, minimum.height()), area.y(), area.height());
    return QRect(x, y, w, h);
}

// The area holding the rectangle's centre wins, then the one with the largest overlap, then the
// first. The result is an invalid rectangle only when there are no areas at all.
QRect ZorvanEditorWindowPlacement::availableArea(const QRect& wanted)
{
    const QVector<QRect> areas = zwpAreas();
    if (areas.isEmpty()) {
        return QRect();
    }
    for (const QRect& a : areas) {
        if (a.contains(wanted.center())) {
            return a;
        }
    }
    QRect best = areas.first();
    long long most = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(wanted);
        const long long size = static_cast<long long>(common.width()) * common.height();
        // The strict comparison keeps the earlier area when two overlaps are equal.
        if (!common.isEmpty() && size > most) {
            most = size;
            best = a;
        }
    }
    return best;
}

QMargins ZorvanEditorWindowPlacement::frameMargins(const QWidget* window)
{
    if (window == nullptr || (window->windowFlags() & Qt::FramelessWindowHint) != 0U) {
        return QMargins();
    }
    const QWindow* handle = window->windowHandle();
    // The real margins are used only once the window is visible and they are not all zero;
    // otherwise the platform decides below.
    if (handle != nullptr && window->isVisible()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull()) {
            return known;
        }
    }
    // Platforms without a window manager give a window its frame when it is
    // shown, at once (offscreen) or never (minimal): until then none.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return QMargins();
    }
    return kZwpFrameAllowance;
}

void ZorvanEditorWindowPlacement::place(QWidget* window, const QRect& wanted, const QSize& least)
{
    if (window == nullptr) {
        return;
    }
    const QRect area = availableArea(wanted);
    // A window laid out by its layout takes no less than the layout's least.
    QSize smallest = window->minimumSize().expandedTo(least.isValid() ? least : QSize(0, 0));
    // A layout set to SetNoConstraint does not impose its least size, so its hint is left out.
    if (window->layout() != nullptr && window->layout()->sizeConstraint() != QLayout::SetNoConstraint) {
        smallest = smallest.expandedTo(window->minimumSizeHint());
    }
    const QRect fitted = fit(wanted, frameMargins(window), smallest, area);
    // A window that already fits is not touched, so repeated calls cause no further geometry
    // change.
    if (fitted != window->geometry()) {
        window->setGeometry(fitted);
    }
}

void ZorvanEditorWindowPlacement::keepOnScreen(QWidget* window, const QSize& least)
{
    // A maximized or full-screen window gets its size from that state, and fitting it would work
    // against it.
    if (window == nullptr || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0U) {
        return;
    }
    place(window, window->geometry(), least);
}

// Lowers a minimum size that the screen has no room for. It has to run before place or
// keepOnScreen to help them, since they treat the window's minimum as a floor. Example: a 1366 x
// 728 area with the frame allowance leaves 1358 x 692, so a minimum of 1280 x 700 becomes 1280 x
// 692.
void ZorvanEditorWindowPlacement::yieldLeastSize(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    const QRect area = availableArea(window->geometry());
    const QMargins frame = frameMargins(window);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    if (area.isValid() && (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())) {
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    }
}

void ZorvanEditorWindowPlacement::centreOver(QWidget* window, const QWidget* over, const QSize& wanted)
{
    if (window == nullptr) {
        return;
    }
    QRect around;
    if (over != nullptr && over->isVisible()) {
        around = over->frameGeometry();
    } else {
        // With no visible window to centre over, the screen area that the window's present
        // position falls in is used instead.
        around = availableArea(QRect(window->pos(), wanted));
    }
    QRect rect(QPoint(0, 0), wanted);
    rect.moveCenter(around.center());
    // Centring over a window near a screen edge can push the rectangle outside, so place fits it
    // afterwards.
    place(window, rect);
}

// An empty list brings back the real screens. The setting holds for the whole process until it is
// replaced.
void ZorvanEditorWindowPlacement::setAreasOverride(const QVector<QRect>& areas) { zwpAreasOverride() = areas; }

}  // namespace ZORVAN
