#include "Widget_LogListCell.h"

#include "PreferenceTimeLogRowLooks.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace ZORVAN {

namespace {

constexpr int kLlcInset = 12;
constexpr int kLlcFont = 8;

}  // namespace

QString logMessageText(const LogItemCache& row) { return logMessageText(row.shownMessage()); }

LogDateTime logDateTimeOf(const LogItemCache& row)
{
    LogDateTime t;
    t.year = row.year;
    t.month = row.month;
    t.day = row.day;
    t.hour = row.hour;
    t.minute = row.minute;
    t.second = row.second;
    return t;
}

QString logTimestampText(const LogItemCache& row, const QString& datePattern, std::int32_t timeFormat)
{
    return logTimestampText(logDateTimeOf(row), datePattern, timeFormat);
}

QColor logLevelColour(std::int32_t level, std::int32_t kind)
{
    const bool operation = kind == 0;
    switch (level) {
    case 1: return QColor(operation ? "#808080" : "#404040");
    case 2: return QColor(operation ? "#FFFF60" : "#AAAA40");
    case 3: return QColor(operation ? "#FF6060" : "#AA4040");
    case 4:
    case 5: return QColor("#FF6060");
    default: return QColor("#808080");
    }
}

Widget_LogListCell::Widget_LogListCell(QWidget* parent, int row, const LogItemCache* item)
    : ZorvanTableCell(parent)
{
    (void)ZorvanTableCell::setRow(row);
    setFixedSize(kWidth, kHeight);
    // Transparent over the list's background picture.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    (void)setParameterName(QLatin1String(kDateFormatAddress), 0, true);
    (void)setParameterName(QLatin1String(kTimeFormatAddress), 1, true);
    (void)setItem(const_cast<LogItemCache*>(item));
    setObjectName(QStringLiteral("Widget_LogListCell"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, PreferenceTimeLogRowLooks::logRowTable());
    if (auto* stamp = findChild<UIWidgets::PALabel*>(QStringLiteral("Timestamp"), Qt::FindDirectChildrenOnly)) {
        (void)connect(stamp, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LogListCell::paintTimestamp);
        // Touches belong to the row.
        stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (auto* comment = findChild<UIWidgets::PALabel*>(QStringLiteral("Comment"), Qt::FindDirectChildrenOnly)) {
        (void)connect(comment, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LogListCell::paintComment);
        comment->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

Widget_LogListCell::~Widget_LogListCell() { stopHoldTimer(); }

HResult Widget_LogListCell::setRowAndItem(int row, ItemCache* item)
{
    (void)setRow(row);
    (void)setItem(item);
    return 0;
}

HResult Widget_LogListCell::setRow(int row)
{
    (void)ZorvanTableCell::setRow(row);
    update();
    return 0;
}

HResult Widget_LogListCell::setItem(ItemCache* item)
{
    const auto* row = dynamic_cast<const LogItemCache*>(item);
    // The list's rows are rebuilt at every reload: the cell keeps its own
    // copy and never the list's pointer.
    (void)ZorvanTableCell::setItem(nullptr);
    m_hasItem = row != nullptr;
    m_item = row != nullptr ? *row : LogItemCache();
    update();
    for (QWidget* label : findChildren<UIWidgets::PALabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->update();
    }
    return 0;
}

QString Widget_LogListCell::timestampText() const
{
    if (!m_hasItem) {
        return QString();
    }
    const std::int32_t dateFormat = modelData(0) != nullptr ? intValue(0) : 0;
    const std::int32_t timeFormat = modelData(1) != nullptr ? intValue(1) : 0;
    return logTimestampText(m_item, logDatePattern(dateFormat), timeFormat);
}

QString Widget_LogListCell::messageText() const { return m_hasItem ? logMessageText(m_item) : QString(); }

void Widget_LogListCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Setting/Log/log_list_area_bg"));
}

void Widget_LogListCell::paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.setPen(QPen(textColour(), 1));
    const QRect r = widget.rect().adjusted(kLlcInset, 0, 0, 0);
    (void)UIWidgets::drawText(painter, r, timestampText(), kLlcFont, textColour(), 129);
}

void Widget_LogListCell::paintComment(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.setPen(QPen(textColour(), 1));
    const QRect r = widget.rect().adjusted(kLlcInset, 0, 0, 0);
    (void)UIWidgets::drawText(painter, r, shownMessage(), kLlcFont, textColour(), 129);
}

QString Widget_LogListCell::shownMessage() const
{
    const auto* comment = findChild<UIWidgets::PALabel*>(QStringLiteral("Comment"), Qt::FindDirectChildrenOnly);
    const int width = (comment != nullptr ? comment->width() : kWidth) - kLlcInset;
    return UIWidgets::elideText(messageText(), kLlcFont, width, QStringLiteral(".."));
}

void Widget_LogListCell::stopHoldTimer()
{
    if (m_holdTimer != 0) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
}

void Widget_LogListCell::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    stopHoldTimer();
    m_holdTimer = startTimer(kHoldMs, Qt::CoarseTimer);
    if (m_holdTimer != 0) {
        m_pressState = kWaiting;
    } else {
        H_LOG("<< PAButton::mousePressEvent - couldn't start timer\n");
        m_pressState = kIdle;
    }
    // The list behind the row sees the press as well.
    event->ignore();
}

void Widget_LogListCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimer) {
        ZorvanTableCell::timerEvent(event);
        return;
    }
    stopHoldTimer();
    m_pressState = kPressed;
    Q_EMIT pressed(this, rowIndex());
    update();
}

void Widget_LogListCell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressState == kWaiting) {
        if ((event->pos() - m_pressPoint).manhattanLength() < kMoveLimit) {
            return;
        }
        stopHoldTimer();
        m_pressState = kMovedAway;
        event->ignore();
    } else if (m_pressState == kMovedAway) {
        event->ignore();
    }
}

void Widget_LogListCell::mouseReleaseEvent(QMouseEvent* event)
{
    switch (m_pressState) {
    case kWaiting:
        stopHoldTimer();
        Q_EMIT pressed(this, rowIndex());
        update();
        Q_EMIT released(this, rowIndex());
        update();
        break;
    case kPressed:
        Q_EMIT released(this, rowIndex());
        update();
        break;
    case kMovedAway:
        break;
    default:
        return;
    }
    m_pressState = kIdle;
    event->ignore();
}

}  // namespace ZORVAN
