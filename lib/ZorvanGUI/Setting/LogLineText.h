#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

// The texts of one operation-log record as the log screen shows it and as
// the log export writes it: the message, the date by date format and the
// time by time format. Qt Core only (the export's fuzz target builds it on
// its own); any thread.
namespace ZORVAN {

// Local date and time of a record; month and day count from 1. Fields
// outside their ranges (a damaged record) are written as they are.
struct LogDateTime {
    std::int32_t year = 2000;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
};

// The message decoded from UTF-8 (invalid sequences become U+FFFD) with
// every line feed removed; carriage returns and commas stay.
QString logMessageText(const std::string& message);
// "%1/%2/%0" (month/day/year) for format 0 and any format outside 0-2,
// "%2/%1/%0" (day/month/year) for 1, "%0/%1/%2" (year/month/day) for 2.
QString logDatePattern(std::int32_t dateFormat);
// The date by the pattern (%0 the year without leading zeros, %1 the month
// and %2 the day with two digits), a blank and h:mm:ss: on the 24-hour clock
// for time format 0, else on the 12-hour clock (0 and 12 as 12) followed by
// " AM" below hour 12 and " PM" from 12 on.
QString logTimestampText(const LogDateTime& time, const QString& datePattern, std::int32_t timeFormat);
// One line of the export file: time stamp, comma, message, CR LF; UTF-8
// without byte-order mark. The line feeds of the message are removed, so a
// record is always one line.
QByteArray logExportLine(const std::string& message, const LogDateTime& time, std::int32_t dateFormat,
                         std::int32_t timeFormat);
// "QZ_" + YYYYMMDD + "_" + hhmmss (24-hour clock), the export's base name.
QString logExportBaseName(const LogDateTime& now);

}  // namespace ZORVAN
