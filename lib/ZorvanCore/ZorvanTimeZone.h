#pragma once

#include "hlib_result.h"

#include <cstdint>

// The console's time-zone cities: 154 rows in alphabetical order, each with
// its offset from UTC in minutes (east positive, whole hours). The date and
// time screen lists the names by index; the device-control thread checks the
// stored city at start and applies the zone.
//
// Threads: any; the table is constant. The platform hook is set once at
// start-up (tests put their own in place).
namespace ZORVAN {

struct TimeZoneCity {
    const char* name;
    std::int32_t offsetMinutes;
};

constexpr std::uint32_t kTimeZoneCityCount = 154;

[[nodiscard]] std::uint32_t getTimeZoneCityCount();
// Null for an index of 154 or more.
[[nodiscard]] const char* getTimeZoneCityName(std::uint32_t index);
// The row itself; null for an index of 154 or more.
[[nodiscard]] const TimeZoneCity* getTimeZoneCity(std::uint32_t index);
// Index of the first row whose name equals the text (at most 256 characters
// compared); -1 for a null text or no match.
[[nodiscard]] std::int32_t findTimeZoneCity(const char* name);
// 0x80000000 for an unknown city; otherwise the hook's result for the row's
// offset, plus 60 minutes with summer time.
[[nodiscard]] HResult setTimeZone(const char* cityName, bool summerTime);

// The platform's time-zone hook: takes the offset in minutes. The editor
// leaves the PC's zone alone: the default hook does nothing and answers 0.
using TimeZoneHook = HResult (*)(std::int32_t offsetMinutes);
// Null restores the default hook.
void setTimeZoneHook(TimeZoneHook hook);

}  // namespace ZORVAN
