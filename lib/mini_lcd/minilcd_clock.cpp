/*
 * Answers the library's current tick in milliseconds from the installed clock function, or from
 * the OS tick count while that function pointer is null.
 */
#include "minilcd_clock.h"

#include "os_support.h"

#include <atomic>

namespace MINILCD {

namespace {

std::atomic<MiniLcdClockFn> g_miniLcdClock{nullptr};

}  // namespace

void minilcd_setClock(MiniLcdClockFn clock) { g_miniLcdClock.store(clock); }

std::uint32_t minilcd_now()
{
    const MiniLcdClockFn clock = g_miniLcdClock.load();
    if (clock != nullptr) {
        return clock();
    }
    std::uint32_t ms = 0;
    (void)os_getTickCount(&ms);
    return ms;
}

}  // namespace MINILCD
