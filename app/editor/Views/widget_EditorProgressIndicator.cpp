/*
 * Plays a looping picture sequence on a timer of its own. The constructor leaves it hidden on the
 * first picture; start() runs the timer and shows the widget, each tick sets one picture and moves
 * the index on, and stop() ends the timer and hides it. A non-zero m_timer is what marks it as
 * running.
 */
#include "Views/widget_EditorProgressIndicator.h"

#include <QTimerEvent>

#include <array>

namespace ZORVAN {

namespace {

const std::array<const char*, Widget_EditorProgressIndicator::kFrameCount>& progressFrames()
{
    // The order is the playing order. The array's size is tied to kFrameCount, so raising the
    // count without adding names would leave null entries at the end.
    static const std::array<const char*, Widget_EditorProgressIndicator::kFrameCount> frames = {
        ":/Common/Confirmation/cfm_progress_circle01", ":/Common/Confirmation/cfm_progress_circle02",
        ":/Common/Confirmation/cfm_progress_circle03", ":/Common/Confirmation/cfm_progress_circle04",
        ":/Common/Confirmation/cfm_progress_circle05", ":/Common/Confirmation/cfm_progress_circle06",
        ":/Common/Confirmation/cfm_progress_circle07", ":/Common/Confirmation/cfm_progress_circle08",
        ":/Common/Confirmation/cfm_progress_circle09", ":/Common/Confirmation/cfm_progress_circle10",
        ":/Common/Confirmation/cfm_progress_circle11", ":/Common/Confirmation/cfm_progress_circle12",
    };
    return frames;
}

}  // namespace

Widget_EditorProgressIndicator::Widget_EditorProgressIndicator(QWidget* parent) : UIWidgets::PABase(parent)
{
    setObjectName(QStringLiteral("Widget_EditorProgressIndicator"));
    resize(44, 48);
    (void)setBackground(HVariant(0), 2, progressFrames()[0]);
    setClickable(false);
    // The frames are marks on a transparent ground: what lies behind is
    // painted first, each frame, or the marks of the frames before stay.
    (void)setOpaque(false);
    hide();
}

Widget_EditorProgressIndicator::~Widget_EditorProgressIndicator() = default;

HResult Widget_EditorProgressIndicator::start()
{
    // A second timer would overwrite the id of the first, which stop() could then no longer kill.
    if (m_timer != 0) {
        return 0x80000000u;
    }
    m_frame = 0;
    m_timer = startTimer(kFrameMs, Qt::CoarseTimer);
    show();
    return 0;
}

HResult Widget_EditorProgressIndicator::stop()
{
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    hide();
    return 0;
}

void Widget_EditorProgressIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer || m_timer == 0) {
        UIWidgets::PABase::timerEvent(event);
        return;
    }
    (void)setBackground(HVariant(0), 2, progressFrames()[static_cast<std::size_t>(m_frame)]);
    // The index already names the next tick's picture: after 11 it becomes 12 % 12 = 0, so one
    // turn takes 12 x 125 = 1500 ms.
    m_frame = (m_frame + 1) % kFrameCount;
    update();
}

}  // namespace ZORVAN
