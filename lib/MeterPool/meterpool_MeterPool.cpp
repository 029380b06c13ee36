/*
 * Turns linear readings into one-byte meter values and keeps them by position in banks, with a
 * limited fall for the display and, where a hold time is set, a peak beside each level. Float
 * writes pass through linearToMeterValue into MeterBank::update, while byte writes skip the
 * conversion and reach update as they are. Once the bytes are stored, countArrival raises the
 * arrival count and calls the registered waiters. A write needs a bank that addBank has put in its
 * slot, otherwise it fails and counts as no arrival. The peak-hold flag is shared by all pools of
 * the process.
 */
#include "meterpool_MeterPool.h"

#include "os_support.h"

#include <cmath>
#include <cstring>
#include <new>

namespace METERPOOL {

// Relaxed access is enough for this flag because no other data is published through it.
std::atomic<bool> MeterPool::s_peakHold{false};

namespace {

// Factor of the 18 dB lower reading of type-2 banks.
constexpr float kMinus18dBFactor = 0.12589253f;
// Offset of gain-reduction banks, in dB.
constexpr float kGainReductionOffsetDb = -0.08f;
// Smallest level above silence (-126 dB).
constexpr float kSmallestLevel = 5.0118e-7f;

// Only gain-reduction banks shift the dB value; the 18 dB of type-2 banks is applied earlier, as a
// factor on the linear level.
float meterOffsetOf(std::uint32_t type)
{
    return type == BANK_GAIN_REDUCTION ? kGainReductionOffsetDb : 0.0f;
}

}  // namespace

std::uint8_t linearToMeterValue(float linearLevel, float offsetDb)
{
    // A broken reading from the network must not reach log10: NaN and
    // negative levels are silence, +infinity is full scale.
    if (std::isnan(linearLevel) || linearLevel <= 0.0f) {
        return METER_SILENCE;
    }
    // Has to come before the test against 1.0, which infinity would also pass and then read as
    // over.
    if (std::isinf(linearLevel)) {
        return METER_FULL_SCALE;
    }
    if (linearLevel > 1.0f) {
        return METER_OVER;
    }
    if (linearLevel == 1.0f) {
        return METER_FULL_SCALE;
    }
    if (linearLevel < kSmallestLevel) {
        return METER_SILENCE;
    }
    // The small subtraction keeps a level on a whole dB step from rounding to just above it and
    // truncating one step too high. Example: 0.5 gives about -6.0207, truncated to -6, stored as
    // 120.
    const float db = 20.0f * std::log10(linearLevel) + offsetDb - 0.0001f;
    const int d = static_cast<int>(std::trunc(db));
    // The offset can push a level below the range after the test against kSmallestLevel; without
    // this, d = -127 would become -1 and wrap to 255 in the byte.
    if (d <= -126) {
        return METER_SILENCE;
    }
    // Truncation goes toward zero, so results between -1 and 0 dB also become 0 and end here:
    // 0.999 with offset -0.08 is about -0.089 dB and reads 126.
    if (d >= 0) {
        return METER_FULL_SCALE;  // only reachable with a positive offset
    }
    return static_cast<std::uint8_t>(d + 126);
}

// Silence comes out as the finite number -126, so a caller that wants to show minus infinity has
// to test for METER_SILENCE itself.
int meterValueToDb(std::uint32_t value)
{
    if (value >= METER_OVER) {
        return 0;
    }
    return static_cast<int>(value) - 126;
}

// ---------------------------------------------------------------------------
// MeterBank
// ---------------------------------------------------------------------------

MeterBank::~MeterBank()
{
    freeArrays();
}

// Setting the pointers to null and the count to 0 lets the bank be initialised again or destroyed
// without a double delete, and makes levelAt, peakAt and update treat each position as out of
// range.
void MeterBank::freeArrays()
{
    delete[] m_levels;
    delete[] m_peaks;
    delete[] m_peakTimes;
    m_levels = nullptr;
    m_peaks = nullptr;
    m_peakTimes = nullptr;
    m_count = 0;
}

std::uint8_t MeterBank::restValue() const
{
    return m_type == BANK_GAIN_REDUCTION ? METER_FULL_SCALE : METER_SILENCE;
}

HResult MeterBank::initialise(const char* name, std::uint32_t type, std::uint32_t count, std::uint32_t fallRate,
                              std::uint32_t holdTimeMs)
{
    // Checked before anything is released, so a call refused for its arguments leaves the bank's
    // earlier contents as they were.
    if (type < BANK_LEVEL || type > BANK_GAIN_REDUCTION || fallRate == 0 || fallRate > 127 || count == 0) {
        return METERPOOL_E_FAIL;
    }
    freeArrays();
    // Only the pointer is kept, so the text must live as long as the bank uses it; a string
    // literal does.
    m_name = name != nullptr ? name : "";
    m_type = type;
    m_fallRate = fallRate;
    m_holdTime = holdTimeMs;

    m_levels = new (std::nothrow) MeterByte[count];
    if (m_levels == nullptr) {
        return METERPOOL_E_FAIL;
    }
    // A hold time of 0 means a bank without peaks: both peak arrays stay null, and that null is
    // what update, peakAt and keepsPeaks test.
    if (holdTimeMs != 0) {
        m_peaks = new (std::nothrow) MeterByte[count];
        m_peakTimes = new (std::nothrow) std::uint32_t[count];
        if (m_peaks == nullptr || m_peakTimes == nullptr) {
            freeArrays();
            return METERPOOL_E_FAIL;
        }
    }
    // The count is set only when the arrays exist, and before reset, which loops up to it and
    // gives the new elements their first defined values.
    m_count = count;
    reset();
    return 0;
}

void MeterBank::reset()
{
    if (m_levels == nullptr) {
        return;
    }
    const std::uint8_t rest = restValue();
    for (std::uint32_t i = 0; i < m_count; ++i) {
        m_levels[i].store(rest, std::memory_order_relaxed);
    }
    if (m_peaks != nullptr) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            m_peaks[i].store(0, std::memory_order_relaxed);
        }
        // The times are plain integers rather than atomics, so a reset must not run at the same
        // time as an update on another thread.
        std::memset(m_peakTimes, 0, m_count * sizeof(std::uint32_t));
    }
}

std::uint8_t MeterBank::levelAt(std::uint32_t position) const
{
    return position < m_count ? m_levels[position].load(std::memory_order_relaxed) : METER_SILENCE;
}

std::uint8_t MeterBank::peakAt(std::uint32_t position) const
{
    return (m_peaks != nullptr && position < m_count) ? m_peaks[position].load(std::memory_order_relaxed)
                                                      : METER_SILENCE;
}

HResult MeterBank::update(std::uint32_t position, std::uint8_t value, bool peakOnly, std::uint32_t nowMs)
{
    if (position >= m_count) {
        return METERPOOL_E_FAIL;
    }
    // Only this (the writing) thread stores, so load-then-store loses nothing.
    if (peakOnly) {
        // A peak-only reading can raise the peak but never lowers it, not even after the hold
        // time; expiry is looked at only in the normal path below. A bank without peaks accepts
        // the reading and ignores it.
        if (m_peaks != nullptr && value > m_peaks[position].load(std::memory_order_relaxed)) {
            m_peaks[position].store(value, std::memory_order_relaxed);
            m_peakTimes[position] = nowMs;
        }
        return 0;
    }
    // The display falls by at most fallRate per update and rises at once.
    const int old = m_levels[position].load(std::memory_order_relaxed);
    const int fall = static_cast<int>(m_fallRate);
    // With old 100, value 0 and rate 6 the result is 94; with old 76 and value 71 the drop of 5 is
    // below the rate, so 71 is taken. The result cannot go negative, because old - fall is used
    // only when it is at or above value.
    const int shown = (static_cast<int>(value) - old > -fall) ? static_cast<int>(value) : old - fall;
    m_levels[position].store(static_cast<std::uint8_t>(shown), std::memory_order_relaxed);

    if (m_peaks != nullptr) {
        // Unsigned difference: correct across the wrap of the 32-bit tick.
        const bool expired = !MeterPool::isPeakHold() && (nowMs - m_peakTimes[position]) > m_holdTime;
        // The peak follows the shown level, not the raw value. An equal level does not restart the
        // hold time, and an expired peak drops to the level shown now. Expiry happens only here,
        // so a peak stays put while no updates arrive.
        if (shown > m_peaks[position].load(std::memory_order_relaxed) || expired) {
            m_peaks[position].store(static_cast<std::uint8_t>(shown), std::memory_order_relaxed);
            m_peakTimes[position] = nowMs;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// MeterPool
// ---------------------------------------------------------------------------

MeterPool::~MeterPool()
{
    for (MeterBank* b : m_banks) {
        delete b;
    }
    m_banks.clear();
}

void MeterPool::setPeakHold(bool on)
{
    s_peakHold.store(on, std::memory_order_relaxed);
}

bool MeterPool::isPeakHold()
{
    return s_peakHold.load(std::memory_order_relaxed);
}

// Null stands both for an index past the end and for an empty slot, so callers need one test only.
MeterBank* MeterPool::bank(std::uint32_t index) const
{
    return index < m_banks.size() ? m_banks[index] : nullptr;
}

const MeterBank* MeterPool::getBank(std::uint32_t index) const
{
    return bank(index);
}

std::uint32_t MeterPool::now() const
{
    if (m_tick) {
        return m_tick();
    }
    std::uint32_t ms = 0;
    (void)os_getTickCount(&ms);
    return ms;
}

HResult MeterPool::addBank(std::uint32_t index, const char* name, std::uint32_t type, std::uint32_t count,
                           std::uint32_t fallRate, std::uint32_t holdTimeMs)
{
    if (index >= m_banks.size()) {
        m_banks.resize(static_cast<std::size_t>(index) + 1, nullptr);
    }
    // The old bank goes before the new one is tried, so pointers from an earlier getBank end here,
    // even if the new bank is then refused.
    delete m_banks[index];
    m_banks[index] = nullptr;
    MeterBank* created = new (std::nothrow) MeterBank;
    if (created == nullptr) {
        return METERPOOL_E_FAIL;
    }
    const HResult result = created->initialise(name, type, count, fallRate, holdTimeMs);
    if (hlib_failed(result)) {
        // A bank without arrays would read as present but empty: keep the
        // slot empty instead.
        delete created;
        return result;
    }
    m_banks[index] = created;
    return result;
}

HResult MeterPool::reset()
{
    for (MeterBank* b : m_banks) {
        if (b != nullptr) {
            b->reset();
        }
    }
    return 0;
}

HResult MeterPool::setLevel(std::uint32_t bankIndex, std::uint32_t position, float linearLevel, bool peakOnly)
{
    // Goes through the virtual range method, so an override of setLevels also receives single
    // writes.
    return setLevels(bankIndex, position, &linearLevel, 1, peakOnly);
}

HResult MeterPool::setLevelValue(std::uint32_t bankIndex, std::uint32_t position, std::uint8_t value,
                                 bool peakOnly)
{
    return setLevelValues(bankIndex, position, &value, 1, peakOnly);
}

void MeterPool::addArrivalWaiter(const void* key, std::function<void()> waiter)
{
    std::lock_guard<std::mutex> lock(m_waiterLock);
    // One waiter per key: registering again replaces the function, and the flag is already true
    // because the list is not empty.
    for (auto& w : m_waiters) {
        if (w.first == key) {
            w.second = std::move(waiter);
            return;
        }
    }
    m_waiters.emplace_back(key, std::move(waiter));
    m_hasWaiters.store(true);
}

void MeterPool::removeArrivalWaiter(const void* key)
{
    // countArrival calls waiters under this same lock, so taking it waits for a running call to
    // end. An unknown key changes nothing.
    std::lock_guard<std::mutex> lock(m_waiterLock);
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        if (it->first == key) {
            m_waiters.erase(it);
            break;
        }
    }
    m_hasWaiters.store(!m_waiters.empty());
}

// The count first, then the waiters (both sequentially consistent): a reader
// that registers and then reads the count again either sees this arrival or
// is called for it.
void MeterPool::countArrival()
{
    m_arrivals.fetch_add(1);
    // Without waiters the writer takes no lock, which keeps the usual write path free of blocking.
    if (!m_hasWaiters.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_waiterLock);
    for (auto& w : m_waiters) {
        // Calling an empty std::function would throw, so an empty waiter is skipped and then
        // dropped with the others.
        if (w.second) {
            w.second();
        }
    }
    m_waiters.clear();
    m_hasWaiters.store(false);
}

HResult MeterPool::setLevels(std::uint32_t bankIndex, std::uint32_t first, const float* levels, std::uint32_t count,
                             bool peakOnly)
{
    MeterBank* b = bank(bankIndex);
    if (b == nullptr || levels == nullptr || count == 0) {
        return METERPOOL_E_FAIL;
    }
    const std::uint32_t t = now();
    const float offset = meterOffsetOf(b->type());
    const bool lower = b->type() == BANK_LEVEL_MINUS_18;
    HResult result = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Added in 64 bits: first = 0xFFFFFFFF with i = 1 would wrap to 0 in 32 bits and write to
        // the start of the bank.
        const std::uint64_t position = static_cast<std::uint64_t>(first) + i;
        if (position >= b->count()) {
            // A single position beyond the end reports the failure; a range is
            // cut at the bank's end.
            if (i == 0) {
                result |= METERPOOL_E_FAIL;
            }
            break;
        }
        // Scaling comes before the conversion, so a type-2 bank reads over only above about 7.94:
        // a level of 2.0 becomes 0.252 and reads 115.
        const float level = lower ? levels[i] * kMinus18dBFactor : levels[i];
        result |= b->update(static_cast<std::uint32_t>(position), linearToMeterValue(level, offset), peakOnly, t);
    }
    // Comes after the stores, so a reader woken by it finds the new values. It also counts a call
    // whose first position was beyond the end, since the bank itself was found.
    countArrival();
    return result;
}

HResult MeterPool::setLevelValues(std::uint32_t bankIndex, std::uint32_t first, const std::uint8_t* values,
                                  std::uint32_t count, bool peakOnly)
{
    MeterBank* b = bank(bankIndex);
    if (b == nullptr || values == nullptr || count == 0) {
        return METERPOOL_E_FAIL;
    }
    const std::uint32_t t = now();
    HResult result = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t position = static_cast<std::uint64_t>(first) + i;
        if (position >= b->count()) {
            if (i == 0) {
                result |= METERPOOL_E_FAIL;
            }
            break;
        }
        // The bytes are stored without the type's factor or offset, so the sender must already
        // have applied them.
        result |= b->update(static_cast<std::uint32_t>(position), values[i], peakOnly, t);
    }
    countArrival();
    return result;
}

}  // namespace METERPOOL
