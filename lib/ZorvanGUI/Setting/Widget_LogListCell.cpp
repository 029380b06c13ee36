#include "Widget_LogListCell.h"

#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

namespace {

constexpr int kLlcInset = 12;
constexpr int kLlcFont = 8;
constexpr int kLlcTimestampWidth = 190;

}  // namespace

QString logMessageText(const LogItemCache& row) { return logMessageText(row.message); }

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
}

Widget_LogListCell::~Widget_LogListCell() = default;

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
    return 0;
}

QString Widget_LogListCell::timestampText() const
{
    const std::int32_t dateFormat = modelData(0) != nullptr ? intValue(0) : 0;
    const std::int32_t timeFormat = modelData(1) != nullptr ? intValue(1) : 0;
    return logTimestampText(m_item, logDatePattern(dateFormat), timeFormat);
}

QString Widget_LogListCell::messageText() const { return logMessageText(m_item); }

void Widget_LogListCell::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_hasItem) {
        return;
    }
    QPainter painter(this);
    const QColor colour = textColour();
    const QRect stamp(kLlcInset, 0, kLlcTimestampWidth - kLlcInset, height());
    (void)UIWidgets::drawText(painter, stamp, timestampText(), kLlcFont, colour, 129);
    const QRect message(kLlcTimestampWidth + kLlcInset, 0, width() - kLlcTimestampWidth - 2 * kLlcInset, height());
    const QString text = UIWidgets::elideText(messageText(), kLlcFont, message.width(), QStringLiteral(".."));
    (void)UIWidgets::drawText(painter, message, text, kLlcFont, colour, 129);
}

}  // namespace ZORVAN
