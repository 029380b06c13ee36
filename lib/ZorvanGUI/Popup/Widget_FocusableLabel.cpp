/*
 * Implements a value label that takes the focus on one press and reports a later press and
 * release, and that steps slot 0 for the panel encoder. The constructor prepares an endless
 * timeline; gaining the focus restarts it, losing the focus stops it, and its ticks request
 * repaints. paintEvent turns the timeline's current value into the opacity of the focus frame. The
 * press handler leaves m_pressedOnFocus for the release handler, so the focus state is judged
 * before the press changes it.
 */
#include "Widget_FocusableLabel.h"

#include "gui_Painting.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ZORVAN {

namespace {

void registerFocusableLabelType()
{
    static const int id = qRegisterMetaType<Widget_FocusableLabel*>("Widget_FocusableLabel*");
    (void)id;
}

}  // namespace

Widget_FocusableLabel::Widget_FocusableLabel(QWidget* parent)
    : UIWidgets::PALabel(parent),
      m_look{":/Common/TextBox/textbox_bg", nullptr, 3, ":/Common/TextBox/textbox_frame_focus", nullptr}
{
    registerFocusableLabelType();
    setClickable(true);
    // With a click policy Qt would give the focus before mousePressEvent runs, and the first press
    // would already look like a press on a focused box. setFocus() there works without a policy.
    setFocusPolicy(Qt::NoFocus);
    (void)setValueDisplay(1);
    if (parent != nullptr) {
        setGeometry(0, 0, parent->width(), parent->height());
        if (auto* owner = qobject_cast<UIWidgets::PAWidget*>(parent)) {
            (void)setParameterList(owner->parameterList());
        }
        (void)setOpaque(false);
    }
    m_pulse.setDuration(kPulseMs);
    m_pulse.setUpdateInterval(kPulseUpdateMs);
    m_pulse.setLoopCount(0);
    // 0 to 1 and back to 0 once per loop.
    QEasingCurve sine;
    // For x = 0, 0.5 and 1 the sine is -1, 1 and -1, which gives 0, 1 and 0.
    sine.setCustomType([](qreal x) { return (std::sin(x * 2.0 * M_PI - M_PI / 2.0) + 1.0) / 2.0; });
    m_pulse.setEasingCurve(sine);
    connect(&m_pulse, &QTimeLine::valueChanged, this, [this](qreal) { update(); });
}

Widget_FocusableLabel::~Widget_FocusableLabel()
{
    m_pulse.stop();
}

QString Widget_FocusableLabel::text() const
{
    if (!valueDisplay()) {
        return UIWidgets::PALabel::text();
    }
    QString out;
    // Without a slot or model data the mapper gets null for both data and expression.
    ModelFramework::IModelData* data = slotCount() > 0 ? modelData(0) : nullptr;
    (void)m_mapper.text(data, data != nullptr ? expression(0) : nullptr, out, valueFormat());
    return out;
}

bool Widget_FocusableLabel::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    const int speed = event->speed == 0 ? 1 : event->speed;
    ModelFramework::IModelData* data = slotCount() > 0 ? modelData(0) : nullptr;
    (void)m_mapper.step(data, data != nullptr ? expression(0) : nullptr, event->delta, speed, event->shift ? 1 : 2,
                        0);
    update();
    return true;
}

void Widget_FocusableLabel::mousePressEvent(QMouseEvent* event)
{
    if (hasFocus()) {
        m_pressedOnFocus = true;
    } else {
        setFocus(Qt::OtherFocusReason);
        m_pressedOnFocus = false;
    }
    event->accept();
}

void Widget_FocusableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_pressedOnFocus) {
        // Cleared before the signal, so a slot that re-enters this label finds no press pending.
        m_pressedOnFocus = false;
        Q_EMIT releasedOnFocus(this);
    }
}

void Widget_FocusableLabel::focusInEvent(QFocusEvent* /*event*/)
{
    // start() does nothing on a running timeline, so it is stopped first. Time 0 gives pulse value
    // 0, the frame at full opacity.
    m_pulse.stop();
    m_pulse.setCurrentTime(0);
    m_pulse.start();
    update();
}

void Widget_FocusableLabel::focusOutEvent(QFocusEvent* /*event*/)
{
    m_pulse.stop();
    update();
}

void Widget_FocusableLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect vp = painter.viewport();
    const bool handled = isHandled();
    const char* background =
        handled && m_look.backgroundHandled != nullptr && *m_look.backgroundHandled != '\0' ? m_look.backgroundHandled
                                                                                             : m_look.background;
    if (background != nullptr && *background != '\0') {
        (void)UIWidgets::drawBackground(painter, vp, m_look.backgroundType, QString::fromLatin1(background));
    }
    (void)UIWidgets::drawText(painter, vp, text(), fontId(), textColor(), alignment(), -1);
    if (!hasFocus()) {
        return;
    }
    const qreal before = painter.opacity();
    // Scales the opacity already set on the painter: a pulse value of 0.5 gives the factor 0.65.
    painter.setOpacity(before * focusOpacity(m_pulse.currentValue()));
    const char* frame = handled && m_look.focusFrameHandled != nullptr && *m_look.focusFrameHandled != '\0'
                            ? m_look.focusFrameHandled
                            : m_look.focusFrame;
    QPixmap scratch;
    const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, QString::fromLatin1(frame));
    // A frame picture that cannot be loaded shows as a magenta box.
    if (picture.isNull()) {
        painter.fillRect(vp, Qt::magenta);
    } else {
        const int half = picture.height() / 2;
        (void)UIWidgets::drawNinePatch(painter, vp, picture, 20, 20, half, half);
    }
    painter.setOpacity(before);
}

}  // namespace ZORVAN
