/*
 * Turns the records of one logger ring into rows that can be sorted by time or by shown text.
 * update reads the ring through recordCount and readRecord, which derived classes may replace, and
 * licFill moves every record into its row and derives the time key. sort orders the rows through
 * compare with up to two entries of the key history, so a column's ordering rule is kept in
 * compare alone. update replaces the rows in ring order, so a sorted view needs sort again after
 * it.
 */
#include "LogItemCacheList.h"

#include "dbgc_DataLogger.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ZORVAN {

namespace {

std::uint32_t logRingOf(std::int32_t ring) { return ring != 0 ? 1u : 0u; }

}  // namespace

// Each step multiplies by at least the highest value of the next part, so a later date gives a
// larger key. 5 March 2024, 10:20:30 goes 24, 291, 9026, 216634, 12998060 and ends at 805879750.
// Keys stay in order through the year 2128; later ones pass 32 bits and wrap.
std::uint32_t logTimeKey(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                         std::int32_t minute, std::int32_t second)
{
    std::uint32_t key = static_cast<std::uint32_t>(year) - 2000u;
    key = key * 12u + static_cast<std::uint32_t>(month);
    key = key * 31u + static_cast<std::uint32_t>(day);
    key = key * 24u + static_cast<std::uint32_t>(hour);
    key = key * 60u + static_cast<std::uint32_t>(minute);
    return key * 62u + static_cast<std::uint32_t>(second);
}

namespace {

// Every field of the record into row; the texts are moved out of it.
void licFill(LogItemCache& row, DBGC::LogRecord&& record, std::int32_t index)
{
    row.kind = record.kind;
    row.level = record.level;
    row.message = std::move(record.text);
    row.userMessage = std::move(record.userText);
    row.sourceFile = std::move(record.file);
    row.sourceLine = record.line;
    row.year = record.year;
    row.month = record.month;
    row.day = record.day;
    row.hour = record.hour;
    row.minute = record.minute;
    row.second = record.second;
    // Derived from the row's own fields, so it has to follow their assignment.
    row.timeKey = logTimeKey(row.year, row.month, row.day, row.hour, row.minute, row.second);
    row.recordIndex = index;
}

}  // namespace

LogItemCache logRowFromRecord(const DBGC::LogRecord& record, std::int32_t index)
{
    LogItemCache row;
    // licFill empties the texts of the record it is given, so it gets a copy and the caller's
    // record stays whole.
    licFill(row, DBGC::LogRecord(record), index);
    return row;
}

LogItemCacheList::LogItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat)
    : ItemCacheListT<LogItemCache>(rowCount, dateFormat, timeFormat)
{
}

LogItemCacheList::~LogItemCacheList() = default;

HResult LogItemCacheList::update(std::int32_t ring)
{
    const std::uint32_t r = logRingOf(ring);
    rows.clear();
    // The count is taken once; records logged during the loop wait for the next update.
    const std::uint32_t n = recordCount(r);
    rows.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // A fresh record each time: a failed read leaves it (or sets it) at
        // the defaults, never at the previous record.
        DBGC::LogRecord record;
        (void)readRecord(r, i, record);
        rows.emplace_back();
        licFill(rows.back(), std::move(record), static_cast<std::int32_t>(i));
        rows.back().owner = this;
    }
    return 0;
}

HResult LogItemCacheList::sort()
{
    // As the template: the most recent key first, older keys break ties.
    // The list keeps at most two keys; they are read once, not per pair.
    SortKey keys[2] = {};
    int keyCount = 0;
    // The newest key sits at the back of the history, hence the reverse walk.
    for (auto k = m_sortKeys.rbegin(); k != m_sortKeys.rend() && keyCount < 2; ++k) {
        keys[keyCount++] = *k;
    }
    if (keyCount == 0) {
        keys[keyCount++] = SortKey{ColumnTime, false};
    }
    // Indices are sorted instead of rows, so the strings are moved once at the end and not at
    // every exchange.
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    const LogItemCache* const first = rows.data();
    std::stable_sort(order.begin(), order.end(), [this, first, &keys, keyCount](std::uint32_t ia, std::uint32_t ib) {
        const LogItemCache& a = first[ia];
        const LogItemCache& b = first[ib];
        std::int32_t d = LogItemCacheList::compare(keys[0].column, keys[0].descending, a, b, true);
        if (d == 0 && keyCount > 1) {
            d = LogItemCacheList::compare(keys[1].column, keys[1].descending, a, b, false);
        }
        // A positive result means a comes before b. Equal rows must give false, as
        // std::stable_sort needs a strict ordering; they then keep their present order.
        return d > 0;
    });
    std::vector<LogItemCache> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t i : order) {
        sorted.push_back(std::move(rows[i]));
    }
    rows = std::move(sorted);
    return 0;
}

std::uint32_t LogItemCacheList::getWriteCount(std::int32_t ring)
{
    return DBGC::DataLogger::instance().getTotalCount(logRingOf(ring));
}

std::int32_t LogItemCacheList::sortColumnOrDefault()
{
    const std::int32_t column = sortColumn();
    return column >= 0 && column < 2 ? column : ColumnTime;
}

std::int32_t LogItemCacheList::compare(std::int32_t column, bool descending, const LogItemCache& a,
                                       const LogItemCache& b, bool /*primary*/)
{
    // Swapping the operands reverses the order but leaves equal rows equal, which negating the
    // final test would not do.
    const LogItemCache& x = descending ? b : a;
    const LogItemCache& y = descending ? a : b;
    switch (column) {
    case ColumnTime:
        return x.timeKey < y.timeKey ? 1 : (x.timeKey > y.timeKey ? -1 : 0);
    case ColumnMessage: {
        // std::string compares bytes as unsigned characters.
        const int d = x.shownMessage().compare(y.shownMessage());
        return d < 0 ? 1 : (d > 0 ? -1 : 0);
    }
    default:
        return 0;
    }
}

std::uint32_t LogItemCacheList::recordCount(std::uint32_t ring) { return DBGC::DataLogger::instance().getCount(ring); }

HResult LogItemCacheList::readRecord(std::uint32_t ring, std::uint32_t index, DBGC::LogRecord& out)
{
    return DBGC::DataLogger::instance().getRecord(ring, index, out);
}

}  // namespace ZORVAN
