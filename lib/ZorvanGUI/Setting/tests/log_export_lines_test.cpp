// The texts of an operation-log record: message, date by format, time by
// format, the export line and the export file's base name, with damaged
// records and format numbers outside their ranges.
#include "Setting/LogLineText.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using ZORVAN::LogDateTime;

// Stores the numbers unchecked, so a case can hand the text functions a record with month 0 or
// hour 25 just as a damaged one would.
LogDateTime lltAt(int y, int mo, int d, int h, int mi, int s)
{
    LogDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

// Month, day, minute and second are padded to two digits, while the hour and the year are not:
// hour 0 gives "0:05:09" on the 24-hour clock and year 5 gives "5/01/01".
TEST(LogExportLines, TimestampsByDateAndTimeFormat)
{
    struct Case {
        const char* name;
        LogDateTime time;
        // Date formats 0, 1 and 2 put the month, the day or the year first, and 3 and -7 fall back
        // to 0. Time format 0 is the 24-hour clock; 1, 2 and -1 all give the 12-hour one.
        int dateFormat, timeFormat;
        const char* text;
    };
    // On the 12-hour clock hours 0 and 12 both read 12, told apart by AM and PM. Hour 25 is not
    // rejected: it reads 1 PM, as 25 modulo 12 is 1 and the hour is past noon.
    const Case cases[] = {
        {"month/day/year, 24 hours", lltAt(2031, 11, 9, 21, 4, 9), 0, 0, "11/09/2031 21:04:09"},
        {"day/month/year", lltAt(2031, 11, 9, 21, 4, 9), 1, 0, "09/11/2031 21:04:09"},
        {"year/month/day, midnight on 12 hours", lltAt(2031, 11, 9, 0, 0, 0), 2, 1, "2031/11/09 12:00:00 AM"},
        {"past midnight", lltAt(2024, 3, 5, 0, 5, 9), 0, 1, "03/05/2024 12:05:09 AM"},
        {"noon", lltAt(2024, 3, 5, 12, 0, 0), 0, 1, "03/05/2024 12:00:00 PM"},
        {"afternoon", lltAt(2024, 3, 5, 13, 7, 2), 0, 2, "03/05/2024 1:07:02 PM"},
        {"before noon", lltAt(2024, 3, 5, 11, 59, 59), 0, -1, "03/05/2024 11:59:59 AM"},
        {"no leading zero on the 24-hour clock", lltAt(2024, 3, 5, 0, 5, 9), 0, 0, "03/05/2024 0:05:09"},
        {"date format 3 is format 0", lltAt(2024, 3, 5, 9, 7, 2), 3, 0, "03/05/2024 9:07:02"},
        {"negative date format is format 0", lltAt(2024, 3, 5, 9, 7, 2), -7, 0, "03/05/2024 9:07:02"},
        {"a damaged record: month 0, year before 2000", lltAt(1999, 0, 0, 0, 0, 0), 2, 0, "1999/00/00 0:00:00"},
        {"hours beyond the day on 12 hours", lltAt(2000, 1, 1, 25, 0, 0), 0, 1, "01/01/2000 1:00:00 PM"},
        {"short year", lltAt(5, 1, 1, 0, 0, 0), 2, 0, "5/01/01 0:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date format number is first turned into a pattern, while the time format number is
        // passed on as it is.
        EXPECT_EQ(ZORVAN::logTimestampText(c.time, ZORVAN::logDatePattern(c.dateFormat), c.timeFormat).toStdString(),
                  c.text);
    }
}

// The message is not quoted, so a comma in it stays and only the first comma of a line ends the
// timestamp.
TEST(LogExportLines, OneCrLfLineOfUtf8WithTheLineFeedsRemoved)
{
    struct Case {
        const char* name;
        std::string message;
        LogDateTime time;
        int dateFormat, timeFormat;
        std::string line;
    };
    // Only line feeds go: "a\r\nb\r" becomes "a\rb\r" before the closing CR LF. The bytes \xff and
    // \xc3 are each invalid where they stand, so each turns into one U+FFFD, the bytes ef bf bd.
    const Case cases[] = {
        {"line feed removed, comma kept", "Fader\nmoved, ch 3", lltAt(2031, 11, 9, 0, 0, 0), 2, 1,
         "2031/11/09 12:00:00 AM,Fadermoved, ch 3\r\n"},
        {"24-hour clock", "Fader\nmoved, ch 3", lltAt(2031, 11, 9, 21, 4, 9), 0, 0,
         "11/09/2031 21:04:09,Fadermoved, ch 3\r\n"},
        {"carriage returns stay", "a\r\nb\r", lltAt(2031, 11, 9, 21, 4, 9), 0, 0, "11/09/2031 21:04:09,a\rb\r\r\n"},
        {"empty message", "", lltAt(2031, 11, 9, 21, 4, 9), 0, 0, "11/09/2031 21:04:09,\r\n"},
        {"UTF-8 kept", "Sc\xc3\xa8ne \xe2\x86\x92 A01", lltAt(2031, 11, 9, 21, 4, 9), 0, 0,
         "11/09/2031 21:04:09,Sc\xc3\xa8ne \xe2\x86\x92 A01\r\n"},
        {"invalid UTF-8 replaced", "bad \xff\xc3 end", lltAt(2031, 11, 9, 21, 4, 9), 0, 0,
         "11/09/2031 21:04:09,bad \xef\xbf\xbd\xef\xbf\xbd end\r\n"},
        {"percent signs are text", "%1 %0 %%", lltAt(2031, 11, 9, 21, 4, 9), 0, 0, "11/09/2031 21:04:09,%1 %0 %%\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray line = ZORVAN::logExportLine(c.message, c.time, c.dateFormat, c.timeFormat);
        EXPECT_EQ(line.toStdString(), c.line);
    }
    // The longest message a record keeps, all line feeds.
    const QByteArray feeds = ZORVAN::logExportLine(std::string(255, '\n'), lltAt(2026, 1, 2, 3, 4, 5), 0, 0);
    // With all 255 characters removed, the timestamp, the comma and the CR LF still make a line.
    EXPECT_EQ(feeds.toStdString(), "01/02/2026 3:04:05,\r\n");
}

// Unlike in the timestamps, the hour is padded here: 9:07:02 gives "090702", which keeps the names
// equally long.
TEST(LogExportLines, TheBaseNameIsTheSavingMomentOnThe24HourClock)
{
    EXPECT_EQ(ZORVAN::logExportBaseName(lltAt(2031, 11, 9, 21, 4, 9)).toStdString(), "QZ_20311109_210409");
    EXPECT_EQ(ZORVAN::logExportBaseName(lltAt(2024, 3, 5, 9, 7, 2)).toStdString(), "QZ_20240305_090702");
    // The same removal without timestamp or line end; a trailing line feed goes too.
    EXPECT_EQ(ZORVAN::logMessageText("a\nb\n").toStdString(), "ab");
}

}  // namespace
