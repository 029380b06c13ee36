#pragma once

#include "hlib_result.h"
#include "hlib_variant.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The rows of the console's lists (scenes, library items, recorder files,
// log entries, storage files, loudspeaker units) and the list-model template
// that holds them. Every model is a plain object used from the Qt main
// thread only; nothing here locks.
namespace ZORVAN {

// Date and time of a list item; month and day count from 1.
struct ItemDateTime {
    std::uint16_t year = 2000;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

class ItemCache;

// What a row reaches of its model: the sort keys and the column comparison.
// Every ItemCacheListT derives from it; a model points every row it stores
// at itself (ItemCache::owner).
class ItemCacheListBase {
public:
    struct SortKey {
        std::int32_t column = 0;
        bool descending = false;
    };

    virtual ~ItemCacheListBase() = default;
    // The comparison of two rows of this model (see ItemCacheListT::compare).
    // Rows of another row class compare equal.
    virtual std::int32_t compareRows(std::int32_t column, bool descending, const ItemCache& a, const ItemCache& b,
                                     bool primary) = 0;
    // Oldest key at the front, the most recent at the back.
    const std::deque<SortKey>& sortKeys() const { return m_sortKeys; }

protected:
    std::deque<SortKey> m_sortKeys;
};

// The row base. Copyable: copies take every member, the texts deeply.
class ItemCache {
public:
    ItemCache() = default;
    ItemCache(const ItemCache&) = default;
    ItemCache& operator=(const ItemCache&) = default;
    virtual ~ItemCache();

    // The row's key text (item name, scene number label, ...).
    virtual HVariant& displayValue();
    // Whether the row stands for a real item; false in the base.
    virtual bool isValid() const;
    // True when displayValue() is not the empty variant.
    virtual bool hasDisplayValue();

    // Replaces the key text.
    void setDisplayValue(const HVariant& value) { m_displayValue = value; }

    // The model that holds the row; null in default rows. Not owned.
    ItemCacheListBase* owner = nullptr;
    bool isSelected = false;
    ItemDateTime timestamp;

protected:
    HVariant m_displayValue;
};

// Shared by every model: the texts of formatDate and formatTime.
std::string itemCacheDateText(std::int32_t format, const ItemDateTime& t);
std::string itemCacheTimeText(std::int32_t format, const ItemDateTime& t);

// Text columns: the byte order of the C string comparison, as a column rule
// (positive when a goes first, that is a sorts lower). Empty or non-text
// values count as the empty text.
std::int32_t compareItemTexts(const HVariant& a, const HVariant& b);

// The list model over row class T (derived from ItemCache): rows by value in
// display order, a short history of sort keys (never longer than
// sortableColumnCount()) and the date and time formats of row timestamps.
template <class T>
class ItemCacheListT : public ItemCacheListBase {
public:
    using SortKey = ItemCacheListBase::SortKey;

    ItemCacheListT(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat)
        : m_dateFormat(dateFormat), m_timeFormat(timeFormat)
    {
        if (rowCount > 0) {
            rows.resize(static_cast<std::size_t>(rowCount));
        }
    }
    ~ItemCacheListT() override = default;

    // Single selection: the row at index is selected, every other row not;
    // an index outside the rows clears every selection. Answers 0.
    virtual HResult select(std::int32_t index)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].isSelected = index >= 0 && static_cast<std::size_t>(index) == i;
        }
        return 0;
    }
    // The first selected row and its position; without one -1 and the row
    // class's shared default row (owner null, not valid).
    virtual T& selected(std::int32_t* index)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].isSelected) {
                if (index != nullptr) {
                    *index = static_cast<std::int32_t>(i);
                }
                return rows[i];
            }
        }
        if (index != nullptr) {
            *index = -1;
        }
        return defaultRow();
    }
    virtual HResult setDateFormat(std::int32_t format)
    {
        m_dateFormat = format;
        return 0;
    }
    virtual HResult setTimeFormat(std::int32_t format)
    {
        m_timeFormat = format;
        return 0;
    }
    // Stable sort: the most recent key is the primary one, older keys break
    // ties (most recent first), fully equal rows keep their order.
    virtual HResult sort()
    {
        std::stable_sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return goesBefore(a, b); });
        return 0;
    }
    virtual std::int32_t sortColumn() { return m_sortKeys.empty() ? 0 : m_sortKeys.back().column; }
    virtual bool sortDirection() { return m_sortKeys.empty() ? false : m_sortKeys.back().descending; }
    // Moves column to the back of the key queue with the new direction,
    // dropping the oldest key when the queue is full. The column is not
    // checked. Answers 0.
    virtual HResult pushSortKey(std::int32_t column, bool descending)
    {
        const auto same = std::find_if(m_sortKeys.begin(), m_sortKeys.end(),
                                       [column](const SortKey& k) { return k.column == column; });
        if (same != m_sortKeys.end()) {
            m_sortKeys.erase(same);
        }
        const std::int32_t limit = sortableColumnCount();
        if (limit <= 0) {
            m_sortKeys.clear();
        } else {
            while (m_sortKeys.size() >= static_cast<std::size_t>(limit)) {
                m_sortKeys.pop_front();
            }
        }
        m_sortKeys.push_back(SortKey{column, descending});
        return 0;
    }
    virtual std::int32_t sortableColumnCount() { return 0; }
    // The column rule: with descending the rows are swapped first; then a
    // positive value when the first row goes first, negative when the second
    // does, 0 when equal. Columns that only sort as the primary key answer 0
    // with primary false. 0 in the template.
    virtual std::int32_t compare(std::int32_t /*column*/, bool /*descending*/, const T& /*a*/, const T& /*b*/,
                                 bool /*primary*/)
    {
        return 0;
    }
    // Date format 1 day/month/year, 2 year/month/day, any other
    // month/day/year; the year padded with blanks to four characters.
    virtual std::string formatDate(const ItemDateTime& t) { return itemCacheDateText(m_dateFormat, t); }
    // h:mm:ss on the 24-hour clock (format 0), else with " AM" or " PM".
    virtual std::string formatTime(const ItemDateTime& t) { return itemCacheTimeText(m_timeFormat, t); }
    // The date, a line feed, the time.
    virtual HVariant formatTimestamp(const ItemDateTime& t)
    {
        const std::string text = formatDate(t) + "\n" + formatTime(t);
        return HVariant(text.c_str(), static_cast<int>(text.size()));
    }

    std::int32_t compareRows(std::int32_t column, bool descending, const ItemCache& a, const ItemCache& b,
                             bool primary) override
    {
        const T* ta = dynamic_cast<const T*>(&a);
        const T* tb = dynamic_cast<const T*>(&b);
        if (ta == nullptr || tb == nullptr) {
            return 0;
        }
        return compare(column, descending, *ta, *tb, primary);
    }

    std::int32_t dateFormat() const { return m_dateFormat; }
    std::int32_t timeFormat() const { return m_timeFormat; }

    // The shared default row of the class: built on first use, lives until
    // program exit.
    static T& defaultRow()
    {
        static T row;
        return row;
    }

    std::vector<T> rows;

protected:
    // Row a goes before row b, by a's model's keys.
    static bool goesBefore(const T& a, const T& b)
    {
        ItemCacheListBase* model = a.owner;
        if (model == nullptr) {
            return false;
        }
        const std::deque<SortKey>& keys = model->sortKeys();
        if (keys.empty()) {
            return model->compareRows(0, false, a, b, true) > 0;
        }
        std::int32_t d = model->compareRows(keys.back().column, keys.back().descending, a, b, true);
        for (auto k = keys.rbegin() + 1; d == 0 && k != keys.rend(); ++k) {
            d = model->compareRows(k->column, k->descending, a, b, false);
        }
        return d > 0;
    }

    std::int32_t m_dateFormat = 0;
    std::int32_t m_timeFormat = 0;
};

}  // namespace ZORVAN
