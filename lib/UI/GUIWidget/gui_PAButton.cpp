/*
 * Turns pointer and external presses into state changes, with the behaviour picked by
 * m_buttonType. Mouse events, and the hold timer when a hold time is set, step m_pressPhase and
 * end in press() and release(), which track the sources holding the button and call setState()
 * where the type asks for it. setState() writes the chosen state's value to the data of slot 0, or
 * an index to m_localState when unlinked. state() then finds the face by comparing values, so a
 * linked button shows what the model holds rather than what was pressed.
 */
#include "gui_PAButton.h"

#include "hlib_debug.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace UIWidgets {

PAButton::PAButton(QWidget* parent, std::uint32_t buttonType, const QString& text, int holdTime)
    : PAWidget(parent), m_buttonType(buttonType > 4 ? 0 : buttonType), m_holdTime(holdTime), m_text(text)
{
}

PAButton::~PAButton()
{
    stopHoldTimer();
}

// The order of calls gives the index, and isOn() counts index 0 as off, so the off state has to be
// added first.
HResult PAButton::addState(const HVariant& value, std::int32_t fontId, const char* textColor, const char* icon,
                           const char* iconHandled, std::int32_t backgroundType, const char* background,
                           const char* backgroundHandled)
{
    StateFace s;
    s.value = value;
    s.face.fontId = fontId;
    s.face.textColor = textColor != nullptr ? QColor(QString::fromUtf8(textColor)) : QColor(Qt::white);
    s.face.icon = icon;
    s.face.iconHandled = iconHandled;
    s.face.backgroundType = backgroundType;
    s.face.background = background;
    s.face.backgroundHandled = backgroundHandled;
    m_states.append(s);
    return 0;
}

HResult PAButton::clearStates()
{
    m_states.clear();
    return 0;
}

HResult PAButton::setStateValue(int index, const HVariant& value)
{
    if (index < 0 || index >= m_states.size()) {
        return 0x80000000u;
    }
    m_states[index].value = value;
    return 0;
}

HResult PAButton::setButtonType(std::uint32_t type)
{
    if (type > 4) {
        return 0x80000000u;
    }
    m_buttonType = type;
    return 0;
}

HResult PAButton::setHoldTime(int ms)
{
    m_holdTime = ms;
    return 0;
}

HResult PAButton::setStateLinked(bool linked)
{
    m_stateLinked = linked;
    return 0;
}

// Gives -1 when linked and slot 0 has no data, which isOn() takes as off and paintEvent() draws
// dimmed. A value that matches no state falls back to 0, and of duplicate values the lowest index
// wins.
int PAButton::state() const
{
    if (!m_stateLinked) {
        return m_localState;
    }
    ModelFramework::IModelData* data = modelData(0);
    if (data == nullptr) {
        return -1;
    }
    if (m_states.isEmpty()) {
        return 0;
    }
    const HVariant current = data->getValue();
    for (int i = 0; i < m_states.size(); ++i) {
        if (m_states.at(i).value.isEqual(current)) {
            return i;
        }
    }
    return 0;
}

bool PAButton::isOn() const
{
    const int s = state();
    return s != -1 && s != 0;
}

HResult PAButton::setState(int index, bool confirm)
{
    if (index < 0 || index >= m_states.size()) {
        return 0x80000000u;
    }
    if (confirm) {
        // The answer is read right after the emit, so a listener must be connected directly, not
        // queued. A refusal returns before the value and m_changedByPress are touched.
        bool accept = true;
        Q_EMIT confirmStateChange(this, accept);
        if (!accept) {
            return 0x80000000u;
        }
    }
    m_changedByPress = true;
    if (m_stateLinked) {
        if (ModelFramework::IModelData* data = modelData(0)) {
            (void)data->setValue(m_states.at(index).value, m_changeTag);
        }
    } else {
        m_localState = index;
    }
    Q_EMIT stateChanged(this);
    update();
    return 0;
}

HResult PAButton::press(std::uint32_t source)
{
    // Only the first source acts. With the pointer down (1), an external press makes the mask
    // 0x10001 and returns below, so a joint hold moves the state once.
    const bool first = m_pressSources == 0 && source != 0;
    m_pressSources |= source;
    if (!first) {
        return 0;
    }
    setHandled(true);
    if ((m_buttonType == 1 || m_buttonType == 3) && !isOn()) {
        (void)setState(1, true);
    } else if (m_buttonType == 4) {
        // With three states, 2 + 1 gives 3 and wraps to 0; a state of -1 also leads to 0. With no
        // states, setState() refuses index 0.
        int next = state() + 1;
        if (next >= m_states.size()) {
            next = 0;
        }
        (void)setState(next, true);
    }
    Q_EMIT pressed(this);
    update();
    return 0;
}

HResult PAButton::release(std::uint32_t source)
{
    const bool wasHeld = m_pressSources != 0;
    m_pressSources &= ~source;
    // Type 1 goes off only when the last source lets go and the press did not itself switch it on.
    // The first tap turns it on and sets m_changedByPress, so its release leaves it on; the second
    // tap finds it on, changes nothing at press and switches it off here.
    if (m_buttonType == 0) {
        (void)setState(isOn() ? 0 : 1, true);
    } else if (m_buttonType == 1 && wasHeld && m_pressSources == 0 && !m_changedByPress && isOn()) {
        (void)setState(0, true);
    }
    m_changedByPress = false;
    setHandled(false);
    update();
    // After cancelPress() the release still resets the flags but emits nothing, since a cancelled
    // press must not count as a click.
    if (!m_pressCancelled) {
        Q_EMIT released(this);
    }
    m_pressCancelled = false;
    return 0;
}

// Acts on push buttons (type 2) alone. setHandled(false) makes further calls during the same drag
// return at once, so cancelled is emitted once.
HResult PAButton::cancelPress()
{
    if (m_buttonType != 2 || !isHandled()) {
        return 0;
    }
    if (m_pressSources != 0) {
        m_pressSources = 0;
        m_changedByPress = false;
        setHandled(false);
        Q_EMIT cancelled(this);
        update();
    }
    m_pressCancelled = true;
    return 0;
}

// Works for any type and, unlike cancelPress(), does not silence the released signal of a later
// release().
HResult PAButton::cancel()
{
    if (m_pressSources != 0) {
        m_pressSources = 0;
        m_changedByPress = false;
        setHandled(false);
        Q_EMIT cancelled(this);
        update();
    }
    return 0;
}

HResult PAButton::clearStateChanged()
{
    m_changedByPress = false;
    return 0;
}

void PAButton::stopHoldTimer()
{
    if (m_holdTimer != 0) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
}

void PAButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimer) {
        PAWidget::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed, so the timer goes first and one hold gives one press.
    stopHoldTimer();
    (void)press(kSourcePointer);
    m_pressPhase = 3;
}

void PAButton::mousePressEvent(QMouseEvent* event)
{
    if (!clickable()) {
        return;
    }
    m_pressPoint = event->pos();
    if (m_holdTime > 0) {
        stopHoldTimer();
        m_holdTimer = startTimer(m_holdTime, Qt::CoarseTimer);
        if (m_holdTimer != 0) {
            m_pressPhase = 1;
        } else {
            H_LOG("<< PAButton::mousePressEvent - couldn't start timer\n");
            m_pressPhase = 0;
        }
        // An ignored event is also offered to the parent widget, which can follow the gesture
        // while the hold is undecided.
        event->ignore();
        return;
    }
    (void)press(kSourcePointer);
    m_pressPhase = 3;
    event->accept();
}

// Qt sends this event in place of the second press of a quick pair, so it has to count as a press.
void PAButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void PAButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!clickable()) {
        return;
    }
    // Manhattan length adds both axes: 20 across and 11 down give 31, which is a drag. During the
    // hold wait that drops the press for good.
    const int distance = (event->pos() - m_pressPoint).manhattanLength();
    switch (m_pressPhase) {
    case 1:
        if (distance >= 31) {
            stopHoldTimer();
            event->ignore();
            m_pressPhase = 2;
        }
        break;
    case 2:
        event->ignore();
        break;
    case 3:
        // Without a hold time, up to 30 pixels of jitter are tolerated; once a hold has fired, any
        // move tries to cancel.
        if (m_holdTime <= 0) {
            if (distance > 30) {
                m_moved = true;
            }
            if (m_moved) {
                (void)cancelPress();
            }
        } else {
            (void)cancelPress();
        }
        break;
    default:
        break;
    }
}

void PAButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!clickable()) {
        return;
    }
    m_moved = false;
    const int phase = m_pressPhase;
    m_pressPhase = 0;
    switch (phase) {
    case 1:
        // Let go before the hold ran out: a short tap is delivered as a complete press and
        // release.
        stopHoldTimer();
        (void)press(kSourcePointer);
        (void)release(kSourcePointer);
        event->ignore();
        break;
    case 2:
        event->ignore();
        break;
    case 3:
        (void)release(kSourcePointer);
        event->ignore();
        break;
    default:
        event->accept();
        break;
    }
}

void PAButton::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void PAButton::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void PAButton::focusOutEvent(QFocusEvent* /*event*/)
{
    update();
}

bool PAButton::panelButtonPressEvent(HUIButtonEvent* /*event*/)
{
    return true;
}

bool PAButton::panelButtonReleaseEvent(HUIButtonEvent* /*event*/)
{
    return true;
}

void PAButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    int i = state();
    if (!isEnabled() || i < 0) {
        // The face is drawn at 30 percent opacity, so an opaque widget needs a solid ground
        // beneath it first.
        if (isOpaque()) {
            painter.fillRect(rect(), Qt::black);
        }
        painter.setOpacity(0.3);
        if (i < 0) {
            i = 0;
        }
    }
    // The index can lie past the list when there are no states, or when m_localState outlives
    // clearStates().
    if (i < m_states.size()) {
        (void)drawFace(painter, rect(), m_textFlags, m_text, m_states.at(i).face, isHandled());
    } else {
        (void)drawEmptyFace(painter, rect());
    }
}

}  // namespace UIWidgets
