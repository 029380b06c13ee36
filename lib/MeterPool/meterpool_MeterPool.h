#pragma once

#include "hlib_result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Meter values: one unsigned byte per metering position.
//   0        silence (minus infinity)
//   1..125   -125 dB .. -1 dB
//   126      0 dB (full scale)
//   127      over (above full scale)
//
// Threads: the pool takes no lock. One thread (the meter-data receiver)
// writes, the GUI thread reads; every meter byte is an atomic byte (relaxed
// loads and stores), so a reader sees a value from before or after a
// concurrent write, never a torn or undefined one. Banks are added and
// replaced only while nobody reads (at construction of the console's pool).
namespace METERPOOL {

constexpr std::uint8_t METER_SILENCE = 0;
constexpr std::uint8_t METER_FULL_SCALE = 126;
constexpr std::uint8_t METER_OVER = 127;

// Bank types.
constexpr std::uint32_t BANK_LEVEL = 1;            // level meter
constexpr std::uint32_t BANK_LEVEL_MINUS_18 = 2;   // level meter reading 18 dB lower
constexpr std::uint32_t BANK_GAIN_REDUCTION = 3;   // rests at 126, -0.08 dB offset

constexpr HResult METERPOOL_E_FAIL = 0x80000000u;

// One meter value, shared between the writing and the reading thread.
using MeterByte = std::atomic<std::uint8_t>;
static_assert(MeterByte::is_always_lock_free, "meter bytes must be lock-free");

// Meter value of a linear level (1.0 = 0 dB) with an offset in dB, as the
// banks convert float readings. Levels that are not numbers, zero or
// negative read as silence; +infinity as full scale (126); finite levels
// above 1.0 as over (127).
std::uint8_t linearToMeterValue(float linearLevel, float offsetDb);

// dB of a meter value: 0 for 127 and above (over reads as 0 dB), else
// value - 126.
int meterValueToDb(std::uint32_t value);

// One bank of meter positions. Readers use count(), levels() and peaks();
// a position at or beyond count() reads as silence (levelAt / peakAt).
class MeterBank {
public:
    MeterBank() = default;
    ~MeterBank();
    MeterBank(const MeterBank&) = delete;
    MeterBank& operator=(const MeterBank&) = delete;

    // 0x80000000 for a type outside 1..3, fallRate 0 or above 127, count 0,
    // or no memory (nothing kept then). The name is not owned.
    [[nodiscard]] HResult initialise(const char* name, std::uint32_t type, std::uint32_t count,
                                     std::uint32_t fallRate, std::uint32_t holdTimeMs);
    // Levels to rest (126 for gain reduction, else 0), peaks and times to 0.
    void reset();

    // One position at time nowMs: fall, then peak (see the .cpp). 0x80000000
    // for a position at or beyond count.
    HResult update(std::uint32_t position, std::uint8_t value, bool peakOnly, std::uint32_t nowMs);

    [[nodiscard]] const char* name() const { return m_name; }
    [[nodiscard]] std::uint32_t type() const { return m_type; }
    [[nodiscard]] std::uint32_t count() const { return m_count; }
    [[nodiscard]] std::uint32_t fallRate() const { return m_fallRate; }
    [[nodiscard]] std::uint32_t holdTime() const { return m_holdTime; }
    [[nodiscard]] bool keepsPeaks() const { return m_peaks != nullptr; }
    // count() atomic bytes each; peaks() is null for a bank without peaks.
    [[nodiscard]] const MeterByte* levels() const { return m_levels; }
    [[nodiscard]] const MeterByte* peaks() const { return m_peaks; }
    [[nodiscard]] const std::uint32_t* peakTimes() const { return m_peakTimes; }
    [[nodiscard]] std::uint8_t levelAt(std::uint32_t position) const;
    [[nodiscard]] std::uint8_t peakAt(std::uint32_t position) const;

private:
    void freeArrays();
    [[nodiscard]] std::uint8_t restValue() const;

    const char* m_name = "";
    std::uint32_t m_type = 0;
    MeterByte* m_levels = nullptr;
    MeterByte* m_peaks = nullptr;
    std::uint32_t* m_peakTimes = nullptr;  // the writer's own
    std::uint32_t m_count = 0;
    std::uint32_t m_fallRate = 0;
    std::uint32_t m_holdTime = 0;
};

// A growable array of banks indexed by bank number; empty slots are null.
// The pool owns its banks.
class MeterPool {
public:
    using TickFunction = std::function<std::uint32_t()>;

    MeterPool() = default;
    virtual ~MeterPool();
    MeterPool(const MeterPool&) = delete;
    MeterPool& operator=(const MeterPool&) = delete;

    // Float readings, converted per bank type. An unknown bank, a null array
    // or count 0: 0x80000000. Ranges are cut at the bank's end; the results
    // of the single positions are ORed. The clock is read once per call.
    virtual HResult setLevel(std::uint32_t bank, std::uint32_t position, float linearLevel, bool peakOnly);
    virtual HResult setLevelValue(std::uint32_t bank, std::uint32_t position, std::uint8_t value, bool peakOnly);
    virtual HResult setLevels(std::uint32_t bank, std::uint32_t first, const float* levels, std::uint32_t count,
                              bool peakOnly);
    virtual HResult setLevelValues(std::uint32_t bank, std::uint32_t first, const std::uint8_t* values,
                                   std::uint32_t count, bool peakOnly);

    // Replaces the bank at index (growing the array as needed) with a new one;
    // the result of its initialisation (a refused bank leaves the slot empty).
    [[nodiscard]] HResult addBank(std::uint32_t index, const char* name, std::uint32_t type, std::uint32_t count,
                                  std::uint32_t fallRate, std::uint32_t holdTimeMs);
    // The same operation under the name the core services use.
    [[nodiscard]] HResult createBank(std::uint32_t index, const char* name, std::uint32_t type,
                                     std::uint32_t count, std::uint32_t fallRate, std::uint32_t holdTimeMs)
    {
        return addBank(index, name, type, count, fallRate, holdTimeMs);
    }
    // Every bank back to rest; 0.
    HResult reset();

    // Number of bank slots (the highest index + 1); the bank or null.
    [[nodiscard]] std::uint32_t getBankCount() const { return static_cast<std::uint32_t>(m_banks.size()); }
    [[nodiscard]] const MeterBank* getBank(std::uint32_t index) const;

    // Process-wide: peaks are held until reset instead of expiring.
    static void setPeakHold(bool on);
    [[nodiscard]] static bool isPeakHold();

    // The millisecond clock; an empty function selects the OS tick. For tests.
    void setTickFunction(TickFunction tick) { m_tick = std::move(tick); }

    // Arrivals of meter data: every write call that reaches a bank counts
    // one (any thread reads the count). A reader that stops looking at the
    // meters while nothing arrives registers a waiter under a key of its
    // own; the writer calls it once, on its own thread, at the next arrival
    // (the waiter is then gone). Waiters are called under the pool's waiter
    // lock, so they must only hand the news on (post an event) and never
    // call the pool; removeArrivalWaiter returns only once no call of the
    // key's waiter runs.
    [[nodiscard]] std::uint32_t arrivalCount() const { return m_arrivals.load(); }
    void addArrivalWaiter(const void* key, std::function<void()> waiter);
    void removeArrivalWaiter(const void* key);

protected:
    [[nodiscard]] MeterBank* bank(std::uint32_t index) const;
    std::uint32_t now() const;

private:
    void countArrival();

    std::vector<MeterBank*> m_banks;
    TickFunction m_tick;
    std::atomic<std::uint32_t> m_arrivals{0};
    std::atomic<bool> m_hasWaiters{false};
    std::mutex m_waiterLock;
    std::vector<std::pair<const void*, std::function<void()>>> m_waiters;
    static std::atomic<bool> s_peakHold;
};

}  // namespace METERPOOL
