/*
 * Draws one row of the console list and sorts each touch on it into tap, hold or drag. The
 * constructor builds the child widgets from a static table and hooks their paint delegates;
 * setEntry then fills them and keeps the entry, which the status delegate reads when it paints.
 * The mouse handlers and the hold timer share m_touchState and m_holdTimer: a press starts both,
 * and whichever comes first of enough movement, release or timeout decides what is emitted.
 * Selection is read afresh at each paint, so colours and pictures follow it.
 */
#include "Views/widget_EditorPopupConnectCell.h"

#include "Views/view_EditorFace.h"

#include "Widget_Label.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>


namespace ZORVAN {

namespace {

const ZorvanWidgetDescriptor* connectCellTable()
{
    // The table rows hold the addresses of these two property sets, so they are static like the
    // table; as plain locals they would be gone once the function returned.
    static const UIWidgets::LabelProperty label = {false, 12, "#808080", Qt::AlignLeft | Qt::AlignVCenter, "",
                                                   HVariant(), 0, nullptr};
    static const UIWidgets::FaceProperty status = {HVariant(0), 1, "lightgray"};
    // The columns sit side by side: the name runs from x 36 to 36 + 214 = 250, where the 20-pixel
    // status column starts, and the address follows at 275. The constructor looks the children up
    // by the names given here, so a name changed in one place only leaves its pointer null.
    static const ZorvanWidgetDescriptor table[] = {
        {kZwConsoleLabel, "Label_MixerName", 0, 36, 0, 214, 39, nullptr, nullptr, nullptr, false, false, false,
         nullptr, nullptr, &label, nullptr},
        {kZwConsoleLabel, "Label_IPAddress", 0, 275, 0, 135, 39, nullptr, nullptr, nullptr, false, false, false,
         nullptr, nullptr, &label, nullptr},
        {kZwBase, "Base_Status", 0, 250, 0, 20, 39, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
         &status, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

const char* cellTextColor(bool selected) { return selected ? "#FFFFFF" : "#808080"; }

}  // namespace

Widget_EditorPopupConnectCell::Widget_EditorPopupConnectCell(const QSize& size, QWidget* parent)
    : UIWidgets::PATableCell(parent)
{
    setFixedSize(size);
    (void)setOpaque(false);
    setClickable(true);
    setObjectName(QStringLiteral("Widget_PopupConnectCell"));
    (void)EditorViewSupport::buildTable(this, connectCellTable());
    // The lookups work only after buildTable has made the children. A child that isn't found stays
    // null, which is why its connection here and its update in setEntry are guarded.
    m_nameLabel = findChild<Widget_Label*>(QStringLiteral("Label_MixerName"));
    m_addressLabel = findChild<Widget_Label*>(QStringLiteral("Label_IPAddress"));
    m_statusBase = findChild<UIWidgets::PABase*>(QStringLiteral("Base_Status"));
    if (m_nameLabel != nullptr) {
        connect(m_nameLabel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &Widget_EditorPopupConnectCell::paintLabelMixerName);
    }
    if (m_addressLabel != nullptr) {
        connect(m_addressLabel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &Widget_EditorPopupConnectCell::paintLabelIPAddress);
    }
    if (m_statusBase != nullptr) {
        connect(m_statusBase, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &Widget_EditorPopupConnectCell::paintBaseStatus);
    }
}

Widget_EditorPopupConnectCell::~Widget_EditorPopupConnectCell() { stopHoldTimer(); }

HResult Widget_EditorPopupConnectCell::setEntry(const EditorConsoleEntry& entry)
{
    // The whole entry is kept because the mark isn't a property of any child: paintBaseStatus
    // looks at the entry's full flag on each paint, and the update() below asks for a repaint with
    // the new data.
    m_entry = entry;
    if (m_nameLabel != nullptr) {
        (void)m_nameLabel->setText(entry.name);
        m_nameLabel->setEnabled(entry.sameModel);
    }
    if (m_addressLabel != nullptr) {
        (void)m_addressLabel->setText(entry.ipAddress);
        m_addressLabel->setEnabled(entry.sameModel);
    }
    setEnabled(entry.sameModel);
    update();
    return 0;
}

// Zero means that no timer runs, so calling this twice does no harm, and timerEvent can tell a
// live timer from a stopped one.
void Widget_EditorPopupConnectCell::stopHoldTimer()
{
    if (m_holdTimer != 0) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
}

void Widget_EditorPopupConnectCell::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    // A timer left from an earlier press must go first: its id is about to be overwritten, and it
    // could then no longer be stopped.
    stopHoldTimer();
    const int id = startTimer(kHoldMs, Qt::CoarseTimer);
    if (id == 0) {
        qDebug() << "<< PAButton::mousePressEvent - couldn't start timer";
    } else {
        m_holdTimer = id;
        m_touchState = kPressed;
    }
    // The list under the cell sees the press too, for scrolling.
    event->ignore();
}

void Widget_EditorPopupConnectCell::mouseMoveEvent(QMouseEvent* event)
{
    switch (m_touchState) {
    case kPressed:
        // The distance is the sum of both axes, measured from the press point: 6 across and 4 down
        // make 10 and start a drag, while 5 and 4 make 9 and leave the press alive. Stopping the
        // timer keeps a drag from turning into a hold later.
        if ((event->pos() - m_pressPoint).manhattanLength() >= kDragDistance) {
            stopHoldTimer();
            event->ignore();
            m_touchState = kDragging;
        }
        break;
    case kDragging:
        event->ignore();
        break;
    case kHeld:
        Q_EMIT pressed(tag());
        break;
    default:
        break;
    }
}

void Widget_EditorPopupConnectCell::mouseReleaseEvent(QMouseEvent* event)
{
    switch (m_touchState) {
    case kPressed:
        // Reached when the finger lifts before the 300 ms are over, say after 120 ms. The timer is
        // stopped so that it can't report a second press after this one, and both signals go out
        // together.
        stopHoldTimer();
        Q_EMIT pressed(tag());
        Q_EMIT released(tag());
        event->ignore();
        break;
    case kDragging:
        event->ignore();
        break;
    case kHeld:
        Q_EMIT released(tag());
        event->ignore();
        break;
    default:
        break;
    }
    m_touchState = kIdle;
}

void Widget_EditorPopupConnectCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimer || m_holdTimer == 0) {
        UIWidgets::PATableCell::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed, so this one is stopped at its first timeout. The state is
    // still kPressed here, since a drag or a release would have stopped the timer.
    stopHoldTimer();
    Q_EMIT pressed(tag());
    m_touchState = kHeld;
}

void Widget_EditorPopupConnectCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawBackground(painter, rect(), 2,
                                    isSelected() ? QStringLiteral(":/Editor/SelectQZ/selectqz_list_cell_selected")
                                                 : QStringLiteral(":/Editor/SelectQZ/selectqz_list_cell"));
}

void Widget_EditorPopupConnectCell::paintLabelMixerName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                        bool& returnConsumed)
{
    // Only font and colour are set, at paint time because the selection may have changed; the text
    // itself isn't drawn here, and returnConsumed goes back as false.
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        (void)label->setFontId(7);
        (void)label->setTextColor(QColor(QLatin1String(cellTextColor(isSelected()))));
    }
    returnConsumed = false;
}

void Widget_EditorPopupConnectCell::paintLabelIPAddress(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                        bool& returnConsumed)
{
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        (void)label->setFontId(7);
        (void)label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        (void)label->setTextColor(QColor(QLatin1String(cellTextColor(isSelected()))));
    }
    returnConsumed = false;
}

QString Widget_EditorPopupConnectCell::unconnectableMarkPicture(bool selected)
{
    return selected ? QStringLiteral(":/Editor/SelectQZ/icon_unconnectable_sel")
                    : QStringLiteral(":/Editor/SelectQZ/icon_unconnectable");
}

void Widget_EditorPopupConnectCell::paintBaseStatus(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                    bool& /*returnConsumed*/)
{
    // A console that still takes connections gets no mark, so its status column shows the row's
    // background.
    if (!m_entry.full) {
        return;
    }
    // The mark alone, on the row's ground (the base paints nothing of its
    // own while the delegate answers).
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, kUnconnectableMarkAt, unconnectableMarkPicture(isSelected()));
}

}  // namespace ZORVAN
