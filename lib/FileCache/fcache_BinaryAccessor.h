#pragma once

#include "fcache_result.h"

#include <cstddef>
#include <cstdint>

// Fixed-width fields and padded byte runs inside a buffer. The container
// format reads and writes all its integers with readValue/writeValue and
// bigEndian true. Results are 0 or 0x80000000 unless said otherwise.
namespace FILECACHE {

// n rounded up to a multiple of 4 (0 stays 0), in 64 bits so that sizes read
// from a file never wrap.
[[nodiscard]] constexpr std::uint64_t alignSize(std::uint64_t n) noexcept { return (n + 3u) & ~std::uint64_t(3); }
[[nodiscard]] constexpr std::uint64_t paddingSize(std::uint64_t n) noexcept { return alignSize(n) - n; }

// Sets n bytes to value; 0x80000000 for a null buffer or n 0.
[[nodiscard]] HResult fillBytes(void* buffer, std::size_t n, std::uint8_t value);
// Copies min(srcLength, dstSize - 1) bytes and a zero byte after them;
// 0x80000000 when any argument is null or 0.
[[nodiscard]] HResult copyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcLength);
// Copies srcLength bytes and zero-fills the rest of dst; 0x80000000 when any
// argument is null or 0, or srcLength exceeds dstSize.
[[nodiscard]] HResult copyBytes(void* dst, std::size_t dstSize, const void* src, std::size_t srcLength);
// Copies text up to its end or count characters, no terminator, zero-fills
// the rest of the count bytes; a null text zero-fills all. 0x80000000 for a
// null dst or count 0.
[[nodiscard]] HResult setStringField(char* dst, std::size_t count, const char* text);
// Unsigned value of 1, 2 or 4 bytes; 0 for a null pointer; another width
// gives a debug-break report and 0.
[[nodiscard]] std::uint32_t readValue(const void* pointer, int width, bool bigEndian);
// Stores the low 1, 2 or 4 bytes of value; 0x80000000 for a null pointer;
// another width gives a debug-break report and 0.
[[nodiscard]] HResult writeValue(void* pointer, int width, std::uint32_t value, bool bigEndian);
// XORs each of the n bytes with value (nothing for value 0); 0x80000000 for
// a null buffer or n 0.
[[nodiscard]] HResult xorBytes(void* buffer, std::size_t n, std::uint8_t value);

}  // namespace FILECACHE
