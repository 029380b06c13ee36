#include "LogLineText.h"

namespace ZORVAN {

namespace {

QString lltTwoDigits(std::int32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString logMessageText(const std::string& message)
{
    QString text = QString::fromUtf8(message.data(), static_cast<int>(message.size()));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString logDatePattern(std::int32_t dateFormat)
{
    switch (dateFormat) {
    case 1: return QStringLiteral("%2/%1/%0");
    case 2: return QStringLiteral("%0/%1/%2");
    default: return QStringLiteral("%1/%2/%0");
    }
}

QString logTimestampText(const LogDateTime& time, const QString& datePattern, std::int32_t timeFormat)
{
    // The three markers take the three numbers lowest marker first, so the
    // pattern's order of %0, %1 and %2 does not matter.
    QString text = QString(datePattern).arg(QString::number(time.year), lltTwoDigits(time.month), lltTwoDigits(time.day));
    std::int32_t hour = time.hour;
    const char* suffix = "";
    if (timeFormat != 0) {
        suffix = hour >= 12 ? " PM" : " AM";
        hour %= 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    text += QLatin1Char(' ') + QString::number(hour) + QLatin1Char(':') + lltTwoDigits(time.minute) +
            QLatin1Char(':') + lltTwoDigits(time.second) + QLatin1String(suffix);
    return text;
}

QByteArray logExportLine(const std::string& message, const LogDateTime& time, std::int32_t dateFormat,
                         std::int32_t timeFormat)
{
    QByteArray line = logTimestampText(time, logDatePattern(dateFormat), timeFormat).toUtf8();
    line += ',';
    line += logMessageText(message).toUtf8();
    line += "\r\n";
    return line;
}

QString logExportBaseName(const LogDateTime& now)
{
    return QStringLiteral("QZ_%1%2%3_%4%5%6")
        .arg(QString::number(now.year), lltTwoDigits(now.month), lltTwoDigits(now.day), lltTwoDigits(now.hour),
             lltTwoDigits(now.minute), lltTwoDigits(now.second));
}

}  // namespace ZORVAN
