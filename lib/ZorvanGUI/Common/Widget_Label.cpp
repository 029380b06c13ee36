/*
 * Measures its text against the label width, keeps a shortened copy when it is too wide, and lets
 * an endlessly looping time line drive the marquee. Each time line tick only asks for a repaint;
 * paintEvent derives the offset from the current progress and the scroll width. Setting the text
 * or font measures again, which also sets the loop duration.
 */
#include "Widget_Label.h"

#include "gui_Painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace ZORVAN {

Widget_Label::Widget_Label(QWidget* parent) : UIWidgets::PALabel(parent), m_scrollTimeLine(new QTimeLine(1000, this))
{
    m_scrollTimeLine->setUpdateInterval(100);
    // A loop count of 0 repeats until stopped.
    m_scrollTimeLine->setLoopCount(0);
    // The default easing of QTimeLine speeds up and slows down in each loop; linear keeps the text
    // at an even speed.
    m_scrollTimeLine->setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    (void)connect(m_scrollTimeLine, &QTimeLine::valueChanged, this, [this](qreal) { update(); });
}

Widget_Label::~Widget_Label() = default;

HResult Widget_Label::setText(const QString& text)
{
    const HResult r = UIWidgets::PALabel::setText(text);
    measure();
    return r;
}

HResult Widget_Label::setFontId(std::int32_t id)
{
    const HResult r = UIWidgets::PALabel::setFontId(id);
    measure();
    return r;
}

HResult Widget_Label::setBackground(const HVariant& value, std::int32_t backgroundType, const char* background)
{
    // Kept here as well because paintEvent draws the background itself without calling the base
    // class.
    m_backgroundType = backgroundType;
    m_background = background != nullptr ? QString::fromUtf8(background) : QString();
    return UIWidgets::PALabel::setBackground(value, backgroundType, background);
}

void Widget_Label::measure()
{
    const QString t = text();
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(fontId()));
    const int w = metrics.horizontalAdvance(t);
    m_scrollWidth = w;
    if (w > width()) {
        m_elidedText = UIWidgets::elideText(t, fontId(), width(), QStringLiteral(".."));
        m_scrollWidth = w + kGap;
        // 20 pixels per second: 50 ms per pixel of the period.
        m_scrollTimeLine->setDuration(std::max(1, (w + kGap) * 100 / 2));
    } else {
        m_elidedText.clear();
    }
}

HResult Widget_Label::startScroll(int mode)
{
    if (m_scrollTimeLine->state() == QTimeLine::Running) {
        return 0x80000000u;
    }
    // For a text that fits, the scroll width is the plain text width, so this fails and nothing
    // starts.
    if (width() < m_scrollWidth) {
        m_scrollMode = mode;
        if (mode != 0) {
            m_scrollTimeLine->stop();
            m_scrollTimeLine->setCurrentTime(0);
            m_scrollTimeLine->start();
        }
    }
    return 0;
}

HResult Widget_Label::stopScroll()
{
    if (m_scrollTimeLine->state() == QTimeLine::NotRunning) {
        return 0x80000000u;
    }
    m_scrollTimeLine->setPaused(true);
    // The time is read while paused and put back after the stop, so scrollProgress still reports
    // the halted position, although paintEvent then draws the resting text.
    const int at = m_scrollTimeLine->currentTime();
    m_scrollTimeLine->stop();
    m_scrollTimeLine->setCurrentTime(at);
    update();
    return 0;
}

HResult Widget_Label::resetScroll()
{
    m_scrollTimeLine->setCurrentTime(0);
    update();
    return 0;
}

qreal Widget_Label::scrollProgress() const { return m_scrollTimeLine->currentValue(); }

HResult Widget_Label::setScrollProgress(qreal fraction)
{
    const qreal x = std::clamp<qreal>(fraction, 0.0, 1.0);
    const int time = static_cast<int>(m_scrollTimeLine->duration() * x);
    if (m_scrollTimeLine->state() == QTimeLine::Running) {
        // A running time line counts from the time at which it was last started or resumed, so the
        // pause and resume make it continue from the new position.
        m_scrollTimeLine->setPaused(true);
        m_scrollTimeLine->setCurrentTime(time);
        m_scrollTimeLine->setPaused(false);
    } else {
        m_scrollTimeLine->setCurrentTime(time);
    }
    return 0;
}

void Widget_Label::paintEvent(QPaintEvent* event)
{
    static const QRegularExpression kImagePath(QStringLiteral("^:/.*"));
    // Value displays and texts that start with ":/", which name a picture, are left to the base
    // class.
    if (valueDisplay() || kImagePath.match(text()).hasMatch()) {
        UIWidgets::PALabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawBackground(painter, rect(), m_backgroundType, m_background);
    if (m_scrollTimeLine->state() == QTimeLine::NotRunning) {
        const QString shown = m_elidedText.isEmpty() ? text() : m_elidedText;
        (void)UIWidgets::drawText(painter, rect(), shown, fontId(), textColor(), alignment(), -1);
        return;
    }
    // In another mode only the background appears while running. A scroll width of 0 would keep
    // the loop below from ever advancing.
    if (m_scrollMode != 1 || m_scrollWidth == 0) {
        return;
    }
    // The offset x places the text, so centre or right alignment would shift it a second time.
    const int flags = (alignment() & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    int x = -static_cast<int>(m_scrollTimeLine->currentValue() * m_scrollWidth);
    const QString full = text();
    // With scroll width 200, label width 100 and progress 0.9, copies are drawn at -180 and 20;
    // the next one, at 220, lies outside.
    while (x <= width() - 1) {
        (void)UIWidgets::drawText(painter, QRect(x, 0, width() - x, height()), full, fontId(), textColor(), flags, -1);
        x += m_scrollWidth;
    }
}

}  // namespace ZORVAN
