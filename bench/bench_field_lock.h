#pragma once

#include "mms_types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

// The lock of a benchmark's memory field: every level on one recursive
// mutex, as a single thread takes them.
class BenchRecursiveFieldLock : public MMS::IMutex {
public:
    HResult lockShared() override { m_mutex.lock(); return 0; }
    HResult unlockShared() override { m_mutex.unlock(); return 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { m_mutex.lock(); return 0; }
    HResult unlockExclusive() override { m_mutex.unlock(); return 0; }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override { m_mutex.lock(); return 0; }
    HResult unlockControl() override { m_mutex.unlock(); return 0; }
    HResult reservedControl() override { return 0; }

private:
    std::recursive_mutex m_mutex;
};

// The floor of a parameter write: one value stored under a bare mutex.
class BenchLockedStore {
public:
    void store(int i)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_slot = static_cast<std::int16_t>(i % 100);
        benchmark::DoNotOptimize(m_slot);
    }

private:
    std::mutex m_mutex;
    std::int16_t m_slot = 0;
};

// The same in nanoseconds per store (the fastest of five rounds of a
// million).
inline double benchLockedStoreNs()
{
    std::mutex mutex;
    std::int16_t slot = 0;
    std::int32_t v = 0;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000000; ++i) {
            v = (v + 1) % 100;
            std::lock_guard<std::mutex> guard(mutex);
            slot = static_cast<std::int16_t>(v);
            benchmark::DoNotOptimize(slot);
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                                  1e6);
    }
    return best;
}
