/*
 * Turns a city name into an offset from UTC and hands that offset to a replaceable platform hook.
 * The cities sit in one constant table, read by index through the count, name and row lookups and
 * searched by name through findTimeZoneCity. setTimeZone joins the two halves: it looks the name
 * up, adds an hour for summer time and returns whatever the hook answers. The hook pointer is the
 * only state that changes.
 */
#include "ZorvanTimeZone.h"

#include <atomic>
#include <cstring>

namespace ZORVAN {

namespace {

// Offsets are each city's standard time; cities on a half-hour zone carry the
// whole hour below it.
const TimeZoneCity kZtzCities[] = {
    {"Abu Dhabi", 240},
    {"Adelaide", 540},
    {"Alaska", -540},
    {"Almaty", 360},
    {"Amman", 120},
    {"Amsterdam", 60},
    {"Arizona", -420},
    {"Astana", 360},
    {"Asuncion", -240},
    {"Athens", 120},
    {"Atlantic Time (Canada)", -240},
    {"Auckland", 720},
    {"Azores", -60},
    {"Baghdad", 180},
    {"Baja California", -480},
    {"Baku", 240},
    {"Bangkok", 420},
    {"Beijing", 480},
    {"Beirut", 120},
    {"Belgrade", 60},
    {"Berlin", 60},
    {"Bern", 60},
    {"Bogota", -300},
    {"Brasilia", -180},
    {"Bratislava", 60},
    {"Brisbane", 600},
    {"Brussels", 60},
    {"Bucharest", 120},
    {"Budapest", 60},
    {"Buenos Aires", -180},
    {"Cairo", 120},
    {"Canberra", 600},
    {"Cape Verde Is.", -60},
    {"Caracas", -240},
    {"Casablanca", 0},
    {"Cayenne", -180},
    {"Central America", -360},
    {"Central Time (US & Canada)", -360},
    {"Chennai", 300},
    {"Chihuahua", -420},
    {"Chongqing", 480},
    {"Coordinated Universal Time", 0},
    {"Copenhagen", 60},
    {"Darwin", 540},
    {"Dhaka", 360},
    {"Dublin", 0},
    {"Eastern Time (US & Canada)", -300},
    {"Edinburgh", 0},
    {"Ekaterinburg", 300},
    {"Fiji", 720},
    {"Georgetown", -240},
    {"Greenland", -180},
    {"Guadalajara", -360},
    {"Guam", 600},
    {"Hanoi", 420},
    {"Harare", 120},
    {"Hawaii", -600},
    {"Helsinki", 120},
    {"Hobart", 600},
    {"Hong Kong", 480},
    {"Indiana (East)", -300},
    {"International Date Line West", -720},
    {"Irkutsk", 480},
    {"Islamabad", 300},
    {"Istanbul", 180},
    {"Jakarta", 420},
    {"Jerusalem", 120},
    {"Kabul", 240},
    {"Karachi", 300},
    {"Kathmandu", 300},
    {"Kolkata", 300},
    {"Krasnoyarsk", 420},
    {"Kuala Lumpur", 480},
    {"Kuwait", 180},
    {"Kyiv", 120},
    {"La Paz", -420},
    {"La Paz", -240},
    {"Lima", -300},
    {"Lisbon", 0},
    {"Ljubljana", 60},
    {"London", 0},
    {"Madrid", 60},
    {"Magadan", 660},
    {"Manaus", -240},
    {"Marshall Is.", 720},
    {"Mazatlan", -420},
    {"Melbourne", 600},
    {"Mexico City", -360},
    {"Mid-Atlantic", -120},
    {"Midway Island", -660},
    {"Minsk", 180},
    {"Monrovia", 0},
    {"Monterrey", -360},
    {"Montevideo", -180},
    {"Moscow", 180},
    {"Mountain Time (US & Canada)", -420},
    {"Mumbai", 300},
    {"Muscat", 240},
    {"Nairobi", 180},
    {"New Caledonia", 660},
    {"New Delhi", 300},
    {"Newfoundland", -240},
    {"Novosibirsk", 420},
    {"Nuku'alofa", 780},
    {"Osaka", 540},
    {"Pacific Time (US & Canada)", -480},
    {"Paris", 60},
    {"Perth", 480},
    {"Petropavlovsk-Kamchatsky", 720},
    {"Port Louis", 240},
    {"Port Moresby", 600},
    {"Prague", 60},
    {"Pretoria", 120},
    {"Quito", -300},
    {"Reykjavik", 0},
    {"Riga", 120},
    {"Riyadh", 180},
    {"Rome", 60},
    {"Samoa", 780},
    {"San Juan", -240},
    {"Santiago", -240},
    {"Sapporo", 540},
    {"Sarajevo", 60},
    {"Saskatchewan", -360},
    {"Seoul", 540},
    {"Singapore", 480},
    {"Skopje", 60},
    {"Sofia", 120},
    {"Solomon Is.", 660},
    {"Sri Jayawardenepura", 300},
    {"St. Petersburg", 180},
    {"Stockholm", 60},
    {"Sydney", 600},
    {"Taipei", 480},
    {"Tallinn", 120},
    {"Tashkent", 300},
    {"Tbilisi", 240},
    {"Tehran", 180},
    {"Tijuana", -480},
    {"Tokyo", 540},
    {"Ulaan Bataar", 480},
    {"Urumqi", 360},
    {"Vienna", 60},
    {"Vilnius", 120},
    {"Vladivostok", 600},
    {"Volgograd", 180},
    {"Warsaw", 60},
    {"Wellington", 720},
    {"West Central Africa", 60},
    {"Windhoek", 120},
    {"Yakutsk", 540},
    {"Yangon (Rangoon)", 360},
    {"Yerevan", 240},
    {"Zagreb", 60},
};
// The array takes its length from its rows, so this stops the build when a city is added or
// removed without changing kTimeZoneCityCount. Too large a constant would let the index checks
// below read past the table; too small a one would hide the last rows.
static_assert(sizeof(kZtzCities) / sizeof(kZtzCities[0]) == kTimeZoneCityCount, "154 time-zone cities");

HResult ztzNoHook(std::int32_t /*offsetMinutes*/) { return 0; }

// Atomic, so one thread can swap the hook while another is in setTimeZone. It is never null: it
// starts on ztzNoHook, and setTimeZoneHook puts that back for null, which lets setTimeZone call it
// untested.
std::atomic<TimeZoneHook> g_ztzHook{&ztzNoHook};

}  // namespace

std::uint32_t getTimeZoneCityCount() { return kTimeZoneCityCount; }

const char* getTimeZoneCityName(std::uint32_t index)
{
    return index < kTimeZoneCityCount ? kZtzCities[index].name : nullptr;
}

const TimeZoneCity* getTimeZoneCity(std::uint32_t index)
{
    return index < kTimeZoneCityCount ? &kZtzCities[index] : nullptr;
}

// Walks the table from the top. "La Paz" stands there twice, with -420 and then -240: a search by
// name ends at the -420 row, and the other is reached by index only.
std::int32_t findTimeZoneCity(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (std::uint32_t i = 0; i < kTimeZoneCityCount; ++i) {
        // strncmp also stops at the end of either text, so a mere beginning such as "Ber" does not
        // match "Berlin". Case and punctuation must agree too.
        if (std::strncmp(kZtzCities[i].name, name, 256) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

HResult setTimeZone(const char* cityName, bool summerTime)
{
    const std::int32_t index = findTimeZoneCity(cityName);
    // An unknown or null name ends here, before the hook is called, so the platform's zone stays
    // as it was.
    if (index < 0) {
        return 0x80000000u;
    }
    // Summer time is a flat hour for every city: "Berlin" gives 60 + 60 = 120, "Alaska" -540 + 60
    // = -480.
    const std::int32_t offset = kZtzCities[index].offsetMinutes + (summerTime ? 60 : 0);
    return g_ztzHook.load()(offset);
}

void setTimeZoneHook(TimeZoneHook hook) { g_ztzHook.store(hook != nullptr ? hook : &ztzNoHook); }

}  // namespace ZORVAN
