/*
 * Builds the text of one log record by two routes: as QString from a date pattern and time format,
 * and as finished bytes for an export line. Both routes pad, order and convert the clock by the
 * same rules, so a change to a date order or to the 12-hour rule belongs in both. The byte route
 * checks the message first and goes through the QString route only when its UTF-8 is invalid. The
 * functions keep no state between calls.
 */
#include "LogLineText.h"

#include <cstdio>

namespace ZORVAN {

namespace {

// Two is a minimum width, not a limit: 7 gives "07", 123 stays "123".
QString lltTwoDigits(std::int32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Strict UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF): such a text decodes to itself, so it is written as it is.
bool lltValidUtf8(const std::string& text)
{
    // Unsigned, because a plain char may be signed and bytes from 0x80 up would then turn
    // negative.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
            return false;
        }
        // Refuses a sequence cut off by the end of the text before its missing bytes are read; i
        // is below n here, so the subtraction cannot wrap.
        if (n - i < len) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. C3 A9 gives 0xE9, at least
        // 0x80, and passes; C0 80 gives 0 and is refused as overlong.
        static const unsigned kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

QString logMessageText(const std::string& message)
{
    // The length is passed along, so a NUL inside the message does not end it.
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
    QString text =
        QString(datePattern).arg(QString::number(time.year), lltTwoDigits(time.month), lltTwoDigits(time.day));
    std::int32_t hour = time.hour;
    const char* suffix = "";
    if (timeFormat != 0) {
        // Chosen before the hour is reduced: 0 becomes 12 AM, 12 becomes 12 PM, 13 becomes 1 PM.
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
    // The same texts as logTimestampText and logMessageText, built without
    // going through QString: an export writes a thousand lines at once.
    std::int32_t hour = time.hour;
    const char* suffix = "";
    if (timeFormat != 0) {
        suffix = hour >= 12 ? " PM" : " AM";
        hour %= 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    // Room for any 32-bit number: the longest, "-2147483648", takes 11 characters and the NUL.
    char year[16];
    char month[16];
    char day[16];
    (void)std::snprintf(year, sizeof(year), "%d", static_cast<int>(time.year));
    (void)std::snprintf(month, sizeof(month), "%02d", static_cast<int>(time.month));
    (void)std::snprintf(day, sizeof(day), "%02d", static_cast<int>(time.day));
    // Month/day/year unless format 1 or 2 reorders it, the same fallback as in logDatePattern.
    const char* first = month;
    const char* second = day;
    const char* third = year;
    if (dateFormat == 1) {
        first = day;
        second = month;
    } else if (dateFormat == 2) {
        first = year;
        second = month;
        third = day;
    }
    // Six numbers of at most 11 characters plus separators, suffix and comma make 75, so nothing
    // is cut off and n is the true length.
    char stamp[96];
    const int n = std::snprintf(stamp, sizeof(stamp), "%s/%s/%s %d:%02d:%02d%s,", first, second, third,
                                static_cast<int>(hour), static_cast<int>(time.minute), static_cast<int>(time.second),
                                suffix);
    QByteArray line;
    line.reserve(n + static_cast<int>(message.size()) + 2);
    line.append(stamp, n);
    if (lltValidUtf8(message)) {
        // Dropping line feeds byte by byte is sound in valid UTF-8, where 0x0A never occurs inside
        // a longer sequence.
        for (const char c : message) {
            if (c != '\n') {
                line += c;
            }
        }
    } else {
        line += logMessageText(message).toUtf8();
    }
    line += "\r\n";
    return line;
}

QString logExportBaseName(const LogDateTime& now)
{
    // 5 March 2024, 07:08:09 gives "QZ_20240305_070809".
    return QStringLiteral("QZ_%1%2%3_%4%5%6")
        .arg(QString::number(now.year), lltTwoDigits(now.month), lltTwoDigits(now.day), lltTwoDigits(now.hour),
             lltTwoDigits(now.minute), lltTwoDigits(now.second));
}

}  // namespace ZORVAN
