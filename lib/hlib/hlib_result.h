#pragma once

#include <cstdint>

// Result codes of the whole system: 32 bits, bit 31 set for a failure.
// Each library keeps its own codes in its own header; success codes may carry
// information in their low bits (for example 0x100 "changed" in the memory).
using HResult = std::uint32_t;

constexpr HResult H_OK = 0;
constexpr HResult H_FAIL = 0x80000000u;

[[nodiscard]] constexpr bool hlib_failed(HResult r) noexcept { return (r & 0x80000000u) != 0; }
[[nodiscard]] constexpr bool hlib_succeeded(HResult r) noexcept { return (r & 0x80000000u) == 0; }
