/*
 * Turns drags, wheel, keys and the panel encoder into changes of slot 0, all made through
 * m_valueMapper. Mouse and touch share one path: beginPress() stores the starting point and angle,
 * and applyPosition() reads each later position against them according to the operation mode.
 * Linear, Vertical and Horizontal produce steps, while Angular and Circular produce an angle in
 * degrees. beginPress() must come before applyPosition(), which is why moves are dropped unless a
 * bit in m_pressFlags is set.
 */
#include "gui_PADial.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace UIWidgets {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

PADial::PADial(QWidget* parent) : PAWidget(parent)
{
    // Lets the dial take focus by click, tab and wheel, so the key handling below can be reached.
    setFocusPolicy(Qt::WheelFocus);
}

int PADial::angle(std::uint32_t slotIndex) const
{
    // An index past the slots gives the mapper null data and a null expression instead of reading
    // outside the slots.
    ModelFramework::IModelData* data = slotIndex < slotCount() ? modelData(slotIndex) : nullptr;
    Expression::IExpression* expr = slotIndex < slotCount() ? slot(slotIndex)->expression() : nullptr;
    return m_valueMapper.angle(data, expr);
}

HResult PADial::setAngle(int a, std::uint32_t slotIndex)
{
    ModelFramework::IModelData* data = slotIndex < slotCount() ? modelData(slotIndex) : nullptr;
    Expression::IExpression* expr = slotIndex < slotCount() ? slot(slotIndex)->expression() : nullptr;
    const HResult r = m_valueMapper.setAngle(data, expr, a);
    update();
    return r;
}

void PADial::setOperationMode(unsigned mode)
{
    // A mode above 4 is ignored and the former one stays.
    if (mode <= 4) {
        m_operationMode = static_cast<OperationMode>(mode);
    }
}

void PADial::stepSlot(int delta, int speed, int stepMode)
{
    (void)m_valueMapper.step(data0(), expression0(), delta, speed, stepMode, 0);
}

QPoint PADial::centre() const
{
    const QRect r = rect();
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}

void PADial::beginPress(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    // Exact comparison: Ctrl together with Shift does not reset. The reset has to precede the
    // angle(0) call below, so a drag starts from the default value and not from the old one.
    if (modifiers == Qt::ControlModifier) {
        (void)m_valueMapper.setDefault(data0(), expression0());
    }
    m_pressPoint = point;
    m_startAngle = angle(0);
    m_rotation = 0.0;
    update();
}

void PADial::applyPosition(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    // Shift alone selects step mode 1; any other combination gives 2.
    const int stepMode = modifiers == Qt::ShiftModifier ? 1 : 2;
    const QPoint c = centre();
    switch (m_operationMode) {
    case Linear: {
        const int dx = p.x() - m_pressPoint.x();
        const int dy = p.y() - m_pressPoint.y();
        // The axis with the larger travel wins, and a tie goes to the vertical. Screen y grows
        // downwards, hence the minus: 5 right and 12 up give dx = 5, dy = -12 and a delta of 12.
        stepSlot(std::abs(dy) < std::abs(dx) ? dx : -dy, 1, stepMode);
        break;
    }
    case Vertical:
        stepSlot(m_pressPoint.y() - p.y(), 1, stepMode);
        break;
    case Horizontal:
        stepSlot(p.x() - m_pressPoint.x(), 1, stepMode);
        break;
    case Angular: {
        // With x as first argument and the sign turned, 0 lies straight below the centre and the
        // angle grows clockwise: 90 at the left, 180 at the top, 270 at the right. Negative
        // results are lifted by 360, so -90 at the right becomes 270.
        int a = static_cast<int>(std::trunc(-std::atan2(p.x() - c.x(), p.y() - c.y()) * 180.0 / kPi));
        if (a < 0) {
            a += 360;
        }
        (void)setAngle(a, 0);
        break;
    }
    case Circular: {
        // Turn since the last position, clockwise positive. Crossing the top makes atan2 jump by a
        // full circle: from 179 to -179 degrees the difference is 358, which the loops bring back
        // to -2. Without them the dial would leap almost a whole turn.
        double theta = std::atan2(m_pressPoint.x() - c.x(), m_pressPoint.y() - c.y()) -
                       std::atan2(p.x() - c.x(), p.y() - c.y());
        while (theta > kPi) {
            theta -= 2 * kPi;
        }
        while (theta < -kPi) {
            theta += 2 * kPi;
        }
        // Summed in radians and truncated only in the total, so slow moves are not lost: three
        // moves of 0.4 degrees make 1. The sum may pass a full turn.
        m_rotation += theta;
        // Moves the reference along, so the next theta covers only the next move.
        m_pressPoint = p;
        (void)setAngle(m_startAngle + static_cast<int>(std::trunc(m_rotation * 180.0 / kPi)), 0);
        break;
    }
    }
    update();
}

void PADial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressFlags |= 1u;
    beginPress(event->pos(), event->modifiers());
}

void PADial::mouseMoveEvent(QMouseEvent* event)
{
    if ((m_pressFlags & 1u) != 0) {
        applyPosition(event->pos(), event->modifiers());
    }
}

void PADial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressFlags &= ~1u;
    update();
}

void PADial::touchBeginEvent(QTouchEvent* event)
{
    // Starts only if every point in the event is newly pressed and no finger is tracked yet; later
    // fingers cannot take over the drag.
    if (event->touchPointStates() != Qt::TouchPointPressed || m_touchId != -1) {
        return;
    }
    const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
    for (int i = points.size() - 1; i >= 0; --i) {
        if (points.at(i).state() == Qt::TouchPointPressed) {
            m_pressFlags |= 2u;
            m_touchId = points.at(i).id();
            beginPress(points.at(i).pos().toPoint(), event->modifiers());
            return;
        }
    }
}

void PADial::touchUpdateEvent(QTouchEvent* event)
{
    if ((m_pressFlags & 2u) == 0 || m_touchId == -1) {
        return;
    }
    // Follows the tracked finger by its id, since its place in the list can change between events.
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        if (point.id() == m_touchId) {
            applyPosition(point.pos().toPoint(), event->modifiers());
            return;
        }
    }
}

void PADial::touchEndEvent(QTouchEvent* event)
{
    if (event->touchPointStates() != Qt::TouchPointReleased) {
        return;
    }
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        if (point.id() == m_touchId) {
            m_pressFlags &= ~2u;
            m_touchId = -1;
            update();
            return;
        }
    }
}

void PADial::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel steps: a sideways tilt is left to the parent.
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        event->ignore();
        return;
    }
    // Only the sign counts, so a delta of 240 steps once, just like 120.
    stepSlot(dy > 0 ? 1 : -1, 1, 1);
    update();
}

void PADial::keyPressEvent(QKeyEvent* event)
{
    const int stepMode = event->modifiers() == Qt::ShiftModifier ? 1 : 2;
    switch (event->key()) {
    case Qt::Key_PageUp:
        stepSlot(1, 1, stepMode);
        break;
    case Qt::Key_PageDown:
        stepSlot(-1, 1, stepMode);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Directly connected listeners run before the zero step that follows.
        Q_EMIT editTriggered(*this);
        stepSlot(0, 1, stepMode);
        break;
    default:
        stepSlot(0, 1, stepMode);
        break;
    }
    update();
}

bool PADial::panelEncoderEvent(HUIEncoderEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    // Holding the panel button has the same effect as shift on the encoder event.
    stepSlot(event->delta, 1, (event->shift || m_panelButtonHeld) ? 1 : 2);
    update();
    return true;
}

bool PADial::panelTouchSenseOnEvent(HUIEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    // Repeated touch events are accepted but emit nothing, so dialOperated marks real changes
    // only.
    if (!m_operating) {
        m_operating = true;
        Q_EMIT dialOperated(true);
        update();
    }
    return true;
}

bool PADial::panelTouchSenseOffEvent(HUIEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    if (m_operating) {
        m_operating = false;
        Q_EMIT dialOperated(false);
        update();
    }
    return true;
}

bool PADial::panelButtonPressEvent(HUIButtonEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    m_panelButtonHeld = true;
    return true;
}

bool PADial::panelButtonReleaseEvent(HUIButtonEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    m_panelButtonHeld = false;
    return true;
}

}  // namespace UIWidgets
