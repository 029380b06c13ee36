#pragma once

#include <cstdint>

// The tick counter that the library's time lines read: milliseconds of the
// OS layer's tick count, or a clock set in its place (tests step time
// exactly). Set it while no time line is in use.
namespace MINILCD {

using MiniLcdClockFn = std::uint32_t (*)();

// Replaces the clock; null restores the OS tick count.
void minilcd_setClock(MiniLcdClockFn clock);
// The current tick in milliseconds.
[[nodiscard]] std::uint32_t minilcd_now();

}  // namespace MINILCD
