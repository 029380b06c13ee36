/*
 * Scrolls one content widget along one axis by moving it to the negative of a clamped offset.
 * Drags, the kinetic timer, the encoder and the property animation all go through setOffsetValue.
 * A press records point, time and page, moves shift the offset and keep the three latest samples,
 * and the release either starts a timer whose speed decays or animates to a snap target. A timer
 * that runs out hands over to the animation as well. Press and release belong together, since
 * beginScroll takes mouse input away from the content and endScroll gives it back.
 */
#include "gui_PAScrollArea.h"

#include "gui_ValueMapper.h"

#include "os_support.h"

#include <QMouseEvent>
#include <QTimerEvent>

#include <cmath>
#include <cstdlib>

namespace UIWidgets {

namespace {

std::uint32_t scrollNowMs()
{
    // The result code is dropped, so ms starts at 0 to give a defined value if nothing is written.
    std::uint32_t ms = 0;
    (void)os_getTickCount(&ms);
    return ms;
}

}  // namespace

// The animation writes the Qt property by name, so its frames arrive in setOffsetValue and get the
// same clamping as a drag. Renaming the property would break this without a compile error.
PAScrollArea::PAScrollArea(QWidget* parent) : PAWidget(parent), m_animation(this, QByteArrayLiteral("offsetValue"))
{
    m_animation.setDuration(300);
    connect(&m_animation, &QPropertyAnimation::finished, this, &PAScrollArea::animationFinished);
}

PAScrollArea::~PAScrollArea()
{
    // Stopped first, while the object whose property it writes is still whole.
    m_animation.stop();
    if (kineticTimer != 0) {
        killTimer(kineticTimer);
        kineticTimer = 0;
    }
}

HResult PAScrollArea::setOrientation(int orientation)
{
    m_orientation = orientation;
    return 0;
}

HResult PAScrollArea::setStepSize(std::uint32_t step)
{
    m_stepSize = step;
    return 0;
}

HResult PAScrollArea::setAnimationDuration(int ms)
{
    m_animationDuration = ms;
    m_animation.setDuration(ms < 0 ? 0 : ms);
    return 0;
}

HResult PAScrollArea::setEasingCurve(QEasingCurve::Type type)
{
    m_animation.setEasingCurve(QEasingCurve(type));
    return 0;
}

QEasingCurve::Type PAScrollArea::easingCurve() const
{
    return m_animation.easingCurve().type();
}

HResult PAScrollArea::setContent(QWidget* widget)
{
    // The old content is detached, not deleted. Setting the same widget again skips this and just
    // returns to offset 0.
    if (m_content != nullptr && m_content.data() != widget) {
        if (auto* w = qobject_cast<PAWidget*>(m_content.data())) {
            (void)w->setParentWidget(nullptr);
        } else {
            m_content->setParent(nullptr);
        }
    }
    if (widget == nullptr) {
        m_content = nullptr;
        // Set directly, because setOffsetValue returns early without content; offsetChanged is
        // therefore not emitted here.
        offset = 0;
    } else {
        // Read before the parent changes, because Qt hides a widget when it is reparented; it is
        // shown again below if it was not hidden.
        const bool wasVisible = widget->isVisible() || !widget->isHidden();
        if (widget->parentWidget() != this) {
            if (auto* w = qobject_cast<PAWidget*>(widget)) {
                (void)w->setParentWidget(this);
            } else {
                widget->setParent(this);
            }
            if (wasVisible) {
                widget->show();
            }
        }
        m_content = widget;
        setOffsetValue(0);
    }
    Q_EMIT contentResized();
    return 0;
}

HResult PAScrollArea::beginScroll()
{
    if (m_content != nullptr) {
        // With the content transparent to the mouse, the moves of a drag reach this area and not
        // the widgets inside it.
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    return 0;
}

HResult PAScrollArea::endScroll()
{
    if (m_content != nullptr) {
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    return 0;
}

HResult PAScrollArea::onOffsetChanged(int /*newOffset*/)
{
    return 0;
}

int PAScrollArea::contentLength() const
{
    if (m_content == nullptr) {
        return 0;
    }
    return m_orientation == 1 ? m_content->width() : m_content->height();
}

// Clamps to 0..C - A, where A is the visible length and C the content length: a 200 pixel view on
// 500 pixels of content stops at 300. Content that fits stays at 0. Without content the call does
// nothing.
void PAScrollArea::setOffsetValue(int32_t value)
{
    if (m_content == nullptr) {
        return;
    }
    if (value < 0) {
        value = 0;
    }
    const int A = m_orientation == 1 ? width() : height();
    const int C = contentLength();
    if (A < C) {
        if (value > C - A) {
            value = C - A;
        }
    } else {
        value = 0;
    }
    const bool changed = value != offset;
    // The hook gets the clamped value while offset and the content still hold the old position.
    if (changed) {
        (void)onOffsetChanged(value);
    }
    if (m_orientation == 1) {
        m_content->move(-value, m_content->y());
    } else {
        m_content->move(m_content->x(), -value);
    }
    // Stored before the signal, so that a slot reading offsetValue sees the new position.
    offset = value;
    if (changed) {
        Q_EMIT offsetChanged();
    }
}

// A negative duration selects the configured one; zero jumps directly and emits neither animation
// signal. The end value is not clamped here but frame by frame in setOffsetValue.
void PAScrollArea::setOffsetValueWithAnimated(int32_t value, int32_t duration, bool enableEmitAnimStart)
{
    if (duration < 0) {
        duration = m_animationDuration;
    }
    if (duration == 0) {
        setOffsetValue(value);
        return;
    }
    // Paused while start, end and duration are replaced, then resumed. An animation paused by a
    // press is picked up by the same resume branch.
    if (m_animation.state() == QAbstractAnimation::Running) {
        m_animation.pause();
    }
    m_animation.setStartValue(offset);
    m_animation.setEndValue(value);
    m_animation.setDuration(duration);
    if (m_animation.state() == QAbstractAnimation::Stopped) {
        m_animation.start();
    } else {
        m_animation.resume();
    }
    if (enableEmitAnimStart) {
        Q_EMIT animationStarted();
    }
    // A move to the current offset reports its end at once, so listeners need not wait for a
    // movement that does not show.
    if (value == offset) {
        Q_EMIT animationFinished();
    }
}

void PAScrollArea::setOffsetValueWithAnimated(int32_t value, int32_t duration)
{
    setOffsetValueWithAnimated(value, duration, true);
}

// With keepAnimation true, just the kinetic roll ends and a running snap animation goes on.
HResult PAScrollArea::stopScrolling(bool keepAnimation)
{
    if (!keepAnimation) {
        m_animation.stop();
    }
    if (kineticTimer != 0) {
        killTimer(kineticTimer);
        kineticTimer = 0;
    }
    return 0;
}

bool PAScrollArea::isAnimating() const
{
    // An animation paused by a press does not count as animating.
    return kineticTimer != 0 || m_animation.state() == QAbstractAnimation::Running;
}

int PAScrollArea::nearestPage() const
{
    if (m_stepSize == 0) {
        return 0;
    }
    const auto step = static_cast<int>(m_stepSize);
    // Rounds to the nearest page, halves upwards: with step 100, offset 149 gives page 1 and
    // offset 150 gives page 2.
    return (step / 2 + offset) / step;
}

int PAScrollArea::accelerationStep(int count, int speed)
{
    if (count <= 10) {
        return 1;
    }
    return static_cast<int>(ValueMapper::accelerationFactor(static_cast<std::uint32_t>(count), speed));
}

// Returns the offset to settle on and also stores the chosen page in pageAtPress, so a call
// changes state. Without a step size the area stays where it is.
int PAScrollArea::snapTarget(const QPoint& releasePoint, bool flick)
{
    if (m_content == nullptr) {
        return 0;
    }
    if (m_stepSize == 0) {
        return offset;
    }
    const int d = along(releasePoint) - along(pressPoint);
    const auto step = static_cast<int>(m_stepSize);
    // Index of the last page that still holds content: 500 pixels with step 100 give 4, 501 give
    // 5.
    const int last = (contentLength() - 1) / step;
    int page = 0;
    // A flick turns one page from the page at press, not from the current offset, which the drag
    // has already moved. With step 400, a press at offset 400 and a quick drag of -120 the offset
    // is 520; nearestPage would return to page 1, the flick goes on to page 2.
    if (flick && std::abs(d) > 80) {
        page = pageAtPress + (d < 0 ? 1 : -1);
        page = std::max(0, std::min(last, page));
    } else {
        page = nearestPage();
    }
    pageAtPress = page;
    return page * step;
}

void PAScrollArea::mousePressEvent(QMouseEvent* event)
{
    (void)beginScroll();
    pageAtPress = nearestPage();
    const std::uint32_t now = scrollNowMs();
    // Three equal samples let a release without enough moves still pass the size check there.
    pointHistory = {event->pos(), event->pos(), event->pos()};
    timeHistory = {now, now, now};
    pressPoint = event->pos();
    pressTime = now;
    if (m_animation.state() == QAbstractAnimation::Running) {
        m_animation.pause();
    }
    if (kineticTimer != 0) {
        killTimer(kineticTimer);
        kineticTimer = 0;
    }
    Q_EMIT pressed();
    pointerDown = true;
    event->accept();
}

void PAScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    if (pointHistory.isEmpty()) {
        return;
    }
    const int d = along(event->pos()) - along(pointHistory.first());
    if (d != 0) {
        // The content follows the finger, so a move to the right or down lowers the offset.
        setOffsetValue(offset - d);
    }
    pointHistory.prepend(event->pos());
    timeHistory.prepend(scrollNowMs());
    while (pointHistory.size() > 3) {
        pointHistory.removeLast();
    }
    while (timeHistory.size() > 3) {
        timeHistory.removeLast();
    }
}

void PAScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    const std::uint32_t now = scrollNowMs();
    bool kineticStarted = false;
    if (pointHistory.size() == 3 && timeHistory.size() == 3) {
        // Unsigned subtraction stays correct when the tick counter wraps around between the two
        // readings.
        const std::uint32_t elapsed = now - timeHistory.last();
        const int a = along(event->pos()) - along(pointHistory.last());
        pointHistory.removeLast();
        timeHistory.removeLast();
        if (kinetic && a != 0 && elapsed > 0) {
            // Pixels per 50 ms tick, measured from the oldest sample: 30 pixels in 60 ms give 25.
            // The check on elapsed keeps the divisor above zero.
            velocity = static_cast<float>(a) * 50.0f / static_cast<float>(elapsed);
            kineticTimer = startTimer(50, Qt::CoarseTimer);
            Q_EMIT animationStarted();
            kineticStarted = true;
        }
    }
    if (!kineticStarted) {
        const bool flick = (now - pressTime) < 500;
        setOffsetValueWithAnimated(snapTarget(event->pos(), flick), m_animationDuration, true);
    }
    Q_EMIT released();
    pointerDown = false;
    (void)endScroll();
}

void PAScrollArea::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != kineticTimer) {
        PAWidget::timerEvent(event);
        return;
    }
    // Rounds to whole pixels; the fraction stays in velocity and takes part in the decay.
    const int a = static_cast<int>(std::floor(velocity + 0.5f));
    bool changed = false;
    if (a != 0) {
        const int before = offset;
        setOffsetValue(offset - a);
        changed = offset != before;
    }
    velocity *= 0.9f;
    // Rolling ends when the speed falls below half a pixel per tick or the offset no longer moves,
    // as at either end of the content.
    if (std::fabs(velocity) >= 0.5f && changed) {
        return;
    }
    velocity = 0.0f;
    killTimer(kineticTimer);
    kineticTimer = 0;
    if (m_content == nullptr) {
        // The last argument is false because the release already emitted animationStarted; -1
        // takes the configured duration.
        setOffsetValueWithAnimated(0, -1, false);
    } else if (m_stepSize != 0) {
        pageAtPress = nearestPage();
        setOffsetValueWithAnimated(pageAtPress * static_cast<int>(m_stepSize), -1, false);
    } else {
        setOffsetValueWithAnimated(offset, -1, false);
    }
}

// Moves by pages, or by pixels when no step size is set. Just the sign of delta counts; the amount
// comes from accelerationStep, which gives 1 for a last index up to 10. The jump is not animated.
bool PAScrollArea::panelEncoderEvent(HUIEncoderEvent* event)
{
    if (m_content == nullptr) {
        return false;
    }
    int page = 0;
    int step = 1;
    if (m_stepSize != 0) {
        page = nearestPage();
        pageAtPress = page;
        step = static_cast<int>(m_stepSize);
    } else {
        page = offset;
    }
    const int last = (contentLength() - 1) / step;
    const int n = accelerationStep(last, event->speed);
    page += event->delta > 0 ? n : -n;
    page = std::max(0, std::min(last, page));
    setOffsetValue(step * page);
    return true;
}

}  // namespace UIWidgets
