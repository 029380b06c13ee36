#pragma once

#include "ZorvanItemCache.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>

namespace DBGC {
struct LogRecord;
}  // namespace DBGC

// The operation-log list: one row per record of a ring of the data logger
// (DBGC::DataLogger), for the log setting screen, which shows, sorts and
// exports them. The model reads the logger only when asked (update); the
// screen watches the ring's write count to know when to ask. Qt main
// thread; the logger takes its own lock for every read.
namespace ZORVAN {

// One log record. The base's displayValue and timestamp are not used.
class LogItemCache : public ItemCache {
public:
    // 0 an operation-log entry (kept in both rings), 1 any other (ring 1
    // only).
    std::int32_t kind = 0;
    // 1 information, 2 warning, 3 error (5 a debug break).
    std::int32_t level = 0;
    // The formatted log text: bytes as logged, normally UTF-8; the log
    // export writes it.
    std::string message;
    // The same line in the user's terms (DBGC::LogRecord::userText: what
    // failed, the file's name, the reason), which the Log screen's row
    // shows instead of message; empty for most records.
    std::string userMessage;
    // Local date and time of the record; month and day count from 1.
    std::int32_t year = 2000;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    // Sort key of the date and time (logTimeKey).
    std::uint32_t timeKey = 0;
    std::string sourceFile;
    std::int32_t sourceLine = 0;
    // Position of the record in its ring, 0 = the oldest.
    std::int32_t recordIndex = 0;

    // What the Log screen's row shows and sorts by: userMessage when the
    // record has one, else message.
    const std::string& shownMessage() const { return userMessage.empty() ? message : userMessage; }
};

// ((((year - 2000) * 12 + month) * 31 + day) * 24 + hour) * 60 + minute) * 62
// + second in unsigned 32-bit arithmetic with wrap-around: it grows with the
// date and time (months of 31 days, minutes of 62 seconds, no calendar) from
// the year 2000 on; earlier or nonsensical dates wrap and sort anywhere, but
// never fault.
[[nodiscard]] std::uint32_t logTimeKey(std::int32_t year, std::int32_t month, std::int32_t day,
                                       std::int32_t hour, std::int32_t minute, std::int32_t second);

// The row of a logger record at position index of its ring: every field of
// the record, its time key and the index; owner null, not selected.
[[nodiscard]] LogItemCache logRowFromRecord(const DBGC::LogRecord& record, std::int32_t index);

class LogItemCacheList : public ItemCacheListT<LogItemCache> {
public:
    enum Column : std::int32_t { ColumnTime = 0, ColumnMessage = 1 };

    LogItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat);
    ~LogItemCacheList() override;

    // Replaces the rows by the records of the ring (non-zero: ring 1),
    // oldest first, each row owned by this list. A record that cannot be
    // read becomes a row of the logger's defaults; a logger without its
    // lock gives no rows. Answers 0.
    HResult update(std::int32_t ring);
    // The count of records written to the ring (non-zero: ring 1) since the
    // logger was set up: a changed count means new records. 0 when the
    // logger has no lock.
    [[nodiscard]] std::uint32_t getWriteCount(std::int32_t ring);
    // sortColumn() when it is a column of this list, else the time column.
    [[nodiscard]] std::int32_t sortColumnOrDefault();

    // The template's stable sort by the key history, done on the rows' keys
    // directly (no per-comparison row casts); the same order.
    HResult sort() override;
    std::int32_t sortableColumnCount() override { return 2; }
    // Column 0: the time key, earlier first; column 1: the message as the
    // row shows it (shownMessage) byte by byte (unsigned bytes, a prefix
    // before the longer text); other columns compare equal. With descending the rows are swapped first.
    std::int32_t compare(std::int32_t column, bool descending, const LogItemCache& a, const LogItemCache& b,
                         bool primary) override;

protected:
    // The logger's reads (DBGC::DataLogger::getCount and getRecord);
    // replaced by tests that need a read to fail.
    virtual std::uint32_t recordCount(std::uint32_t ring);
    virtual HResult readRecord(std::uint32_t ring, std::uint32_t index, DBGC::LogRecord& out);
};

}  // namespace ZORVAN
