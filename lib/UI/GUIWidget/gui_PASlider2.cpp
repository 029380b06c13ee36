/*
 * Turns a bound value into a knob position and back, and paints groove, bar and knob from it. The
 * position is not stored: position() asks valueMapper for an index over travel + 1, and input
 * writes the value through the same mapper. Mouse input runs a state machine in dragPhase: 0 idle,
 * 1 waiting for the hold timer, 2 dragging, 3 left to the parent widget, 4 held but not draggable.
 * A press sets an anchor and a detent zone, and drag moves are computed from that anchor.
 * Direction 4 mirrors positions and reverses steps.
 */
#include "gui_PASlider2.h"

#include "hlib_debug.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace UIWidgets {

PASlider2::PASlider2(QWidget* parent, int holdTimeMs) : PAWidget(parent), holdTime(holdTimeMs)
{
    knobFace.backgroundType = 2;
    barFace.backgroundType = 2;
    grooveFace.backgroundType = 2;
    recomputeTravel();
}

PASlider2::~PASlider2()
{
    stopHoldTimer();
}

// Null when the slider is unbound or has no slot; slot 0 is not touched in that case.
ModelFramework::IModelData* PASlider2::boundData() const
{
    return (bound && slotCount() > 0) ? modelData(0) : nullptr;
}

Expression::IExpression* PASlider2::boundExpression() const
{
    return (bound && slotCount() > 0) ? slot(0)->expression() : nullptr;
}

int PASlider2::knobLength() const
{
    if (!knobVisible) {
        return 0;
    }
    return m_orientation == 1 ? knobWidth : knobHeight;
}

// Pixels the knob can move: a width of 200 with a 40 pixel knob gives 160. The floor of 2 keeps
// the range positive when the widget is smaller than its knob. It depends on size, orientation,
// knob size and knob visibility, so a change to one of these has to end here.
void PASlider2::recomputeTravel()
{
    const int length = m_orientation == 1 ? width() : height();
    travel = std::max(2, length - knobLength());
}

HResult PASlider2::setOrientation(int orientation)
{
    m_orientation = orientation;
    recomputeTravel();
    update();
    return 0;
}

HResult PASlider2::setKnobSize(int w, int h)
{
    knobWidth = w;
    knobHeight = h;
    recomputeTravel();
    update();
    return 0;
}

HResult PASlider2::setKnobVisible(bool visible)
{
    knobVisible = visible;
    recomputeTravel();
    return 0;
}

HResult PASlider2::setKnobStyle(std::int32_t fontId, const char* textColor, const char* icon, const char* iconHandled,
                                std::int32_t backgroundType, const char* background, const char* backgroundHandled)
{
    knobFace.fontId = fontId;
    // A null text colour falls back to white.
    knobFace.textColor = textColor != nullptr ? QColor(QString::fromUtf8(textColor)) : QColor(Qt::white);
    knobFace.icon = icon;
    knobFace.iconHandled = iconHandled;
    knobFace.backgroundType = backgroundType;
    knobFace.background = background;
    knobFace.backgroundHandled = backgroundHandled;
    return 0;
}

HResult PASlider2::setBarFace(std::int32_t type, const char* background)
{
    barFace.backgroundType = type;
    barFace.background = background;
    return 0;
}

HResult PASlider2::setBackgroundFace(std::int32_t type, const char* background)
{
    grooveFace.backgroundType = type;
    grooveFace.background = background;
    return 0;
}

HResult PASlider2::setHoldTime(int ms)
{
    holdTime = ms;
    return 0;
}

int PASlider2::position() const
{
    const int index = valueMapper.index(boundData(), boundExpression(), travel + 1);
    // Direction 4 counts from the other end: with travel 160, index 40 becomes position 121.
    return direction == 4 ? (travel + 1) - index : index;
}

void PASlider2::setPosition(int p)
{
    if (direction == 4) {
        // Undoes the mirroring of position(); a value beyond the range becomes 0 rather than a
        // negative index.
        p = p > travel + 1 ? 0 : (travel + 1) - p;
    }
    (void)valueMapper.setIndex(boundData(), boundExpression(), p, travel + 1);
    update();
}

// Refreshes the coordinate along the slider from the current value and keeps the other one as last
// set. Vertically the position is subtracted, because y grows downwards while the value grows
// upwards.
QPoint PASlider2::knobPointProperty()
{
    const int kw = knobVisible ? knobWidth : 0;
    const int kh = knobVisible ? knobHeight : 0;
    if (m_orientation == 1) {
        knobPoint.setX(position() + kw / 2);
    } else {
        knobPoint.setY(kh / 2 + travel - position());
    }
    return knobPoint;
}

// Stores the point and repaints without touching the value; the next read through
// knobPointProperty replaces the coordinate along the slider.
void PASlider2::setKnobPoint(const QPoint& point)
{
    knobPoint = point;
    update();
}

HResult PASlider2::stepBy(int delta, int stepSpeed, int stepMode, bool alwaysSignal, unsigned flags)
{
    if (direction == 4) {
        // Mirrored here because the mapper works on the value and knows nothing of the direction
        // passed to it.
        delta = -delta;
    }
    const HResult r = valueMapper.step(boundData(), boundExpression(), delta, stepSpeed, stepMode, flags);
    if (hlib_failed(r) || alwaysSignal) {
        Q_EMIT positionChanged();
        return 0;
    }
    return r;
}

bool PASlider2::hasNominal(ModelFramework::IModelData* data) const
{
    if (data == nullptr) {
        return false;
    }
    HResult err = 0;
    const HVariant nominal = data->getNominal(&err);
    return err == 0 && nominal.isValid();
}

// Works out the zone, about 20 units wide, in which dragTo holds the value at nominal. It lies
// beyond the nominal position as seen from the anchor, so the knob sticks once it arrives there.
// With nominal 80 and scale 1, anchor 30 gives 80..100, anchor 120 gives 60..80, and anchor 80
// gives 70..90.
void PASlider2::computeDetent(int anchor)
{
    if (!hasNominal(boundData())) {
        detentPosition = 0;
        // Low above high makes an empty zone: no drag value can lie inside it, and dragTo skips
        // its correction.
        detentLow = 20;
        detentHigh = -20;
        return;
    }
    // The drag range in refined units, so travel 160 at speed 5 gives 801 steps instead of 161.
    // The zone and the value e in dragTo use the same units.
    const int M = static_cast<int>(std::trunc((static_cast<float>(travel) * speed + 1.0f) / scale + 0.5f));
    int c = valueMapper.nominalIndex(boundData(), boundExpression(), M);
    if (direction == 4) {
        c = M - c;
    }
    const float f = static_cast<float>(anchor) * speed / scale;
    const float Z = 20.0f * scale;
    detentPosition = c;
    const auto cf = static_cast<float>(c);
    if (cf > f) {
        detentLow = c;
        detentHigh = static_cast<int>(std::trunc(cf + Z));
    } else if (cf < f) {
        detentLow = static_cast<int>(std::trunc(cf - Z));
        detentHigh = c;
    } else {
        detentLow = static_cast<int>(std::trunc(cf - Z / 2));
        detentHigh = static_cast<int>(std::trunc(cf + Z / 2));
    }
}

void PASlider2::beginDrag()
{
    // The phase is set before the signal, so a slot of pressed already sees the drag as active.
    dragPhase = 2;
    setHandled(true);
    Q_EMIT pressed(*this);
}

void PASlider2::resetToDefault()
{
    (void)valueMapper.setDefault(boundData(), boundExpression());
    Q_EMIT positionChanged();
    update();
}

void PASlider2::stopHoldTimer()
{
    if (holdTimer != 0) {
        killTimer(holdTimer);
        holdTimer = 0;
    }
}

// Places the knob centred across the slider. Vertically it is measured from the bottom edge, so
// position 0 sits at the lower end.
QRect PASlider2::knobRect() const
{
    const int W = width();
    const int H = height();
    const int p = position();
    if (m_orientation == 1) {
        return QRect(p, (H - knobHeight) / 2, knobWidth, knobHeight);
    }
    return QRect((W - knobWidth) / 2, H - knobHeight - p, knobWidth, knobHeight);
}

void PASlider2::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Needs Control as the sole modifier. The reset takes the place of a drag, so no anchor is
    // set.
    if (event->modifiers() == Qt::ControlModifier) {
        resetToDefault();
        return;
    }
    stopHoldTimer();
    if (knobOnly) {
        // The hit area is the knob moved one pixel towards the left or the top.
        QRect hit = knobRect();
        if (m_orientation == 1) {
            hit.translate(-1, 0);
        } else {
            hit.translate(0, -1);
        }
        if (!hit.contains(event->pos())) {
            if (holdTime > 0) {
                // With a hold time set, a press beside the knob leaves the gesture to the parent:
                // ignore() makes Qt pass the event on, and phase 3 does the same for later moves.
                dragPhase = 3;
                event->ignore();
                update();
            }
            return;
        }
    }
    pressPosition = position();
    pressPoint = event->pos();
    // Speed and anchor must be set before computeDetent, which scales the zone by one and places
    // it by the other.
    speed = 1.0f;
    computeDetent(pressPosition);
    // Without a hold time the drag begins on the press itself; otherwise the hold timer or the
    // first move decides.
    if (holdTime < 1) {
        if (draggable) {
            beginDrag();
        } else {
            dragPhase = 3;
        }
        update();
        return;
    }
    holdTimer = startTimer(holdTime, Qt::CoarseTimer);
    if (holdTimer == 0) {
        H_LOG("<< PASlider2::mousePressEvent - couldn't start timer\n");
    } else {
        dragPhase = 1;
    }
    event->ignore();
    update();
}

void PASlider2::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != holdTimer) {
        PAWidget::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped on its first tick to act once per press.
    stopHoldTimer();
    if (draggable) {
        beginDrag();
    } else {
        dragPhase = 4;
    }
    setFocus();
    update();
}

// Moving the pointer away across the slider makes the drag finer, in bands of 45 pixels: below 45
// the factor is 1, from 45 it is 5, from 90 it is 10, and from 135 it stays at 15.
void PASlider2::updateRefinement(const QPoint& point)
{
    float factor = 1.0f;
    if (accelerationEnabled) {
        const int across = m_orientation == 1 ? std::abs(point.y() - pressPoint.y()) : std::abs(point.x() - pressPoint.x());
        int f = (across / 45) * 5;
        if (f > 15) {
            f = 15;
        }
        factor = f == 0 ? 1.0f : static_cast<float>(f);
    }
    if (factor != speed) {
        // A new factor starts a new anchor at the current position and point, otherwise the old
        // distance would be rescaled and the knob would jump. Just the coordinate along the slider
        // moves; the other keeps measuring the distance from the original press.
        pressPosition = position();
        if (m_orientation == 1) {
            pressPoint.setX(point.x());
        } else {
            pressPoint.setY(point.y());
        }
        speed = factor;
        computeDetent(pressPosition);
    }
}

void PASlider2::dragTo(const QPoint& point)
{
    const int d = m_orientation == 1 ? point.x() - pressPoint.x() : pressPoint.y() - point.y();
    // The anchor is scaled up and the pixel distance is not, which gives the fine control: at
    // speed 5, anchor 40 and a drag of 10 pixels give 210 of 801, about position 42 of 161.
    const int e = static_cast<int>(std::trunc(static_cast<float>(pressPosition) * speed / scale + static_cast<float>(d)));
    if (detentLow <= e && e <= detentHigh) {
        (void)valueMapper.setNominal(boundData(), boundExpression());
        Q_EMIT positionChanged();
        return;
    }
    const int N = static_cast<int>(std::trunc((static_cast<float>(travel) * speed + 1.0f) / scale));
    const float Z = 20.0f * scale;
    int g = e;
    // Past the zone, its width is taken off again so that the value leaves nominal without a jump.
    // For zone 80..100, e = 101 becomes 81; below 80 the drag has not crossed the zone and e stays
    // as it is. A zone around the anchor is corrected by half the width on either side.
    if (detentLow < detentHigh) {
        if (detentLow == detentPosition) {
            if (e > detentHigh) {
                g = static_cast<int>(std::trunc(static_cast<float>(e) - Z));
            }
        } else if (detentHigh == detentPosition) {
            if (e < detentLow) {
                g = static_cast<int>(std::trunc(static_cast<float>(e) + Z));
            }
        } else {
            g = e >= detentLow ? static_cast<int>(std::trunc(static_cast<float>(e) - Z / 2))
                               : static_cast<int>(std::trunc(static_cast<float>(e) + Z / 2));
        }
    }
    if (g < 0) {
        g = 0;
    }
    if (direction == 4) {
        // Mirrored last, because the anchor and the zone are kept in knob positions, not in value
        // indexes.
        g = g > N ? 0 : N - g;
    }
    if (hlib_succeeded(valueMapper.setIndex(boundData(), boundExpression(), g, N))) {
        Q_EMIT positionChanged();
    }
}

void PASlider2::mouseMoveEvent(QMouseEvent* event)
{
    switch (dragPhase) {
    case 1: {
        stopHoldTimer();
        // The first move before the hold time ends decides who owns the gesture. Equal distances
        // count as vertical, so 3 by 3 pixels starts a drag on a vertical slider and is passed on
        // by a horizontal one.
        const bool vertical =
            std::abs(event->pos().y() - pressPoint.y()) >= std::abs(event->pos().x() - pressPoint.x());
        const bool along = (m_orientation == 1) ? !vertical : vertical;
        if (along && draggable) {
            beginDrag();
            setFocus();
        } else {
            dragPhase = 3;
            event->ignore();
            return;
        }
        updateRefinement(event->pos());
        dragTo(event->pos());
        update();
        break;
    }
    case 2:
        updateRefinement(event->pos());
        dragTo(event->pos());
        update();
        break;
    case 3:
        event->ignore();
        break;
    default:
        break;
    }
}

void PASlider2::mouseReleaseEvent(QMouseEvent* event)
{
    switch (dragPhase) {
    case 1:
        // A tap shorter than the hold time just takes the focus; the value stays unchanged.
        stopHoldTimer();
        setFocus();
        event->ignore();
        dragPhase = 0;
        break;
    case 3:
    case 4:
        event->ignore();
        dragPhase = 0;
        break;
    case 2:
        event->ignore();
        // Back to idle before the signal, so slots of released no longer see a drag.
        dragPhase = 0;
        setHandled(false);
        Q_EMIT released(*this);
        update();
        break;
    default:
        break;
    }
}

// Qt sends this instead of a second press. Since the base handler is not called, the second click
// does not start a drag.
void PASlider2::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    if (doubleClickResets) {
        (void)valueMapper.setDefault(boundData(), boundExpression());
        Q_EMIT positionChanged();
    }
}

// Reports speed 0 as 1 to the mapper and picks step mode 1 with shift, 2 without. The event counts
// as handled whatever the mapper returns.
bool PASlider2::panelEncoderEvent(HUIEncoderEvent* event)
{
    int delta = event->delta;
    if (direction == 4) {
        delta = -delta;
    }
    (void)valueMapper.step(boundData(), boundExpression(), delta, event->speed == 0 ? 1 : event->speed,
                           event->shift ? 1 : 2, 0);
    Q_EMIT positionChanged();
    update();
    return true;
}

void PASlider2::resizeEvent(QResizeEvent* /*event*/)
{
    recomputeTravel();
}

// Type 0 paints nothing, type 2 a stretched picture, and other types a plain colour, transparent
// if none is named. The full widget area is painted; paintBar limits it with a clip.
void PASlider2::paintFace(QPainter& painter, std::int32_t type, const char* background)
{
    if (type == 0) {
        return;
    }
    if (type == 2) {
        QPixmap scratch;
        const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, QString::fromUtf8(background));
        if (picture.isNull()) {
            painter.fillRect(rect(), QColor(QStringLiteral("#000000")));
            return;
        }
        if (m_orientation == 1) {
            // The fixed end caps are half the knob plus 10 pixels, so a 40 pixel knob gives 30 at
            // both ends.
            const int m = static_cast<int>(std::trunc(knobWidth * 0.5 + 10));
            (void)drawHorizontalThreePatch(painter, rect(), picture, m, m);
        } else {
            const int m = static_cast<int>(std::trunc(knobHeight * 0.5 + 10));
            (void)drawVerticalThreePatch(painter, rect(), picture, m, m);
        }
        return;
    }
    painter.fillRect(rect(), background != nullptr ? QColor(QString::fromUtf8(background)) : QColor(Qt::transparent));
}

void PASlider2::paintBackground(QPainter& painter)
{
    paintFace(painter, grooveFace.backgroundType, grooveFace.background);
}

void PASlider2::paintBar(QPainter& painter)
{
    if (barMode == 2) {
        return;
    }
    const int H = height();
    const int W = width();
    const bool horizontal = m_orientation == 1;
    const int L = horizontal ? W - knobWidth : H - knobHeight;
    const int N = L + 1;
    int v = valueMapper.index(boundData(), boundExpression(), N);
    if (direction == 4) {
        v = N - v;
    }
    // Start of the bar: the nominal index in mode 1, otherwise 0.
    const int A = barMode == 1 ? valueMapper.nominalIndex(boundData(), boundExpression(), N) : 0;
    // Half the knob shifts the bar from knob edges to knob centres. Horizontally in mode 1, v =
    // 120, A = 80 and a 40 pixel knob clip x from 100 for 40 pixels; v = 50 clips from 70 for 30.
    const int B = (horizontal ? knobWidth : knobHeight) / 2;
    QRect clip;
    if (!horizontal) {
        if (barMode == 3 || barMode == 4) {
            // On a vertical slider modes 3 and 4 are the same and fill from the top edge to the
            // knob centre.
            clip = QRect(0, 0, W, (v < A ? L - A : L - v) + B);
        } else if (v >= A) {
            clip = QRect(0, L - v + B, W, v - A);
        } else {
            clip = QRect(0, L - A + B, W, A - v);
        }
    } else {
        if (barMode == 3) {
            // From the knob to the maximum, the right end.
            clip = QRect(v + B, 0, W - (v + B), H);
        } else if (barMode == 4) {
            clip = QRect(0, 0, (v >= A ? v - A : A - v) + B, H);
        } else if (v >= A) {
            clip = QRect(A + B, 0, v - A, H);
        } else {
            clip = QRect(v + B, 0, A - v, H);
        }
    }
    // Saved and restored so that the clip does not cut off the knob painted afterwards.
    painter.save();
    painter.setClipRect(clip);
    paintFace(painter, barFace.backgroundType, barFace.background);
    painter.restore();
}

void PASlider2::paintKnob(QPainter& painter)
{
    if (!knobVisible) {
        return;
    }
    (void)drawFace(painter, knobRect(), knobTextFlags, knobText, knobFace, isHandled());
}

void PASlider2::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintBackground(painter);
    // Set after the groove is painted, so just bar and knob fade when the slider is disabled or
    // bound without data.
    if (!isEnabled() || (bound && boundData() == nullptr)) {
        painter.setOpacity(0.3);
    }
    paintBar(painter);
    paintKnob(painter);
}

}  // namespace UIWidgets
