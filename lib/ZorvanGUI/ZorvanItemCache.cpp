/*
 * Supplies the row base's default behaviour and the helpers the list models share for date text,
 * time text and text order. The models pass in their format numbers, and their sort reads the sign
 * of the comparison.
 */
#include "ZorvanItemCache.h"

#include "hlib_string.h"

#include <cstring>

namespace ZORVAN {

ItemCache::~ItemCache() = default;

HVariant& ItemCache::displayValue()
{
    return m_displayValue;
}

bool ItemCache::isValid() const
{
    return false;
}

// Goes through the virtual displayValue(), so a row class that overrides it also changes this
// answer.
bool ItemCache::hasDisplayValue()
{
    return displayValue().isValid();
}

std::string itemCacheDateText(std::int32_t format, const ItemDateTime& t)
{
    char text[128] = {};
    const int year = t.year;
    const int month = t.month;
    const int day = t.day;
    // Each pattern ends in a lone '%', which the formatter drops.
    if (format == 1) {
        (void)hlib_snprintf(text, sizeof text, nullptr, "%02d/%02d/%4d%", day, month, year);
    } else if (format == 2) {
        (void)hlib_snprintf(text, sizeof text, nullptr, "%4d/%02d/%02d%", year, month, day);
    } else {
        (void)hlib_snprintf(text, sizeof text, nullptr, "%02d/%02d/%4d%", month, day, year);
    }
    return std::string(text);
}

std::string itemCacheTimeText(std::int32_t format, const ItemDateTime& t)
{
    char text[128] = {};
    int hour = t.hour;
    const char* suffix = "";
    if (format == 0) {
        hour %= 24;
    } else if (hour < 12) {
        suffix = " AM";
    } else {
        hour %= 12;
        suffix = " PM";
    }
    // On the 12-hour clock, hour 0 becomes 12 AM, and hour 12, reduced to 0 above, becomes 12 PM.
    if (format != 0 && hour == 0) {
        hour = 12;
    }
    (void)hlib_snprintf(text, sizeof text, nullptr, "%d:%02d:%02d%s", hour, t.minute % 60, t.second % 60, suffix);
    return std::string(text);
}

std::int32_t compareItemTexts(const HVariant& a, const HVariant& b)
{
    const char* ta = a.toString();
    const char* tb = b.toString();
    const int d = std::strcmp(ta != nullptr ? ta : "", tb != nullptr ? tb : "");
    // The sign is turned round: "A" against "B" gives 1, which goesBefore reads as a going first.
    return d < 0 ? 1 : (d > 0 ? -1 : 0);
}

}  // namespace ZORVAN
