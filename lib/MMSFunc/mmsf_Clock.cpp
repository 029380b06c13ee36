/*
 * Reads the system clock unless a non-zero fixed time is held in an atomic shared by all threads;
 * 0 cannot itself be fixed.
 */
#include "mmsf_Clock.h"

#include <atomic>
#include <cstdint>

namespace MMSFUNC {

namespace {
std::atomic<std::int64_t> g_mmsfFixedNow{0};
}

std::time_t mmsfNow()
{
    const std::int64_t fixed = g_mmsfFixedNow.load(std::memory_order_relaxed);
    return fixed != 0 ? static_cast<std::time_t>(fixed) : std::time(nullptr);
}

void mmsfSetFixedNow(std::time_t seconds)
{
    g_mmsfFixedNow.store(static_cast<std::int64_t>(seconds), std::memory_order_relaxed);
}

}  // namespace MMSFUNC
