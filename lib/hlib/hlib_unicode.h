#pragma once

#include "hlib_result.h"
#include "hlib_string.h"

#include <cstddef>
#include <cstdint>

namespace HLIB {

// One Unicode code point, always below 0x110000 (larger values become
// U+FFFD). A plain value: copy freely, no shared state.
// Result codes are those of hlib_string.h; 6 (HLIB_S_SURROGATE_PAIR) is a
// success that says two UTF-16 units were used or produced.
class HUnicode {
 public:
  static constexpr std::uint32_t kReplacement = 0xFFFDu;
  static constexpr std::uint32_t kLimit = 0x110000u;

  HUnicode() = default;
  // From a code point or a 16-bit unit (a unit is its own code point, so one
  // constructor serves both and integer literals are never ambiguous).
  explicit HUnicode(std::uint32_t codePoint) : m_code(codePoint < kLimit ? codePoint : kReplacement) {}

  [[nodiscard]] std::uint32_t code() const { return m_code; }
  // Sets the code point from one 16-bit unit (a lone surrogate is kept as is).
  void set(std::uint16_t unit) { m_code = unit; }

  bool operator==(const HUnicode& other) const { return m_code == other.m_code; }
  bool operator!=(const HUnicode& other) const { return m_code != other.m_code; }

  // A byte below 0x80 becomes the code point (0); a byte with bit 7 set gives
  // U+FFFD with 0x80000003 (setChar) or 0x80000007 (setAscii).
  [[nodiscard]] HResult setChar(char byte);
  [[nodiscard]] HResult setAscii(char byte);

  // Decodes one UTF-8 sequence from at most length bytes. consumed (may be
  // null) receives the bytes used. 0; 0x80000001 null bytes; 0x80000004
  // length 0 or sequence incomplete (consumed 0); 0x80000005 invalid lead
  // byte or NUL inside the sequence (consumed 1); 0x80000007 value at or
  // above 0x110000 (U+FFFD, consumed the sequence length).
  [[nodiscard]] HResult setUtf8(const char* bytes, std::size_t length, int* consumed);

  // A high surrogate followed by a low one combine (used 2, result 6);
  // otherwise the code point is high (used 1, result 0). used may be null.
  [[nodiscard]] HResult setUtf16(std::uint16_t high, std::uint16_t low, int* used);

  // Encodes as UTF-8 (no terminator). count (may be null) receives the bytes
  // written; 0x80000002 and count 0 when size is too small; 0x80000003 for
  // a null buffer.
  [[nodiscard]] HResult toUtf8(char* buffer, std::size_t size, int* count) const;

  // One unit (low 0, count 1, result 0) or a surrogate pair (count 2,
  // result 6). Null pointers: 0x80000003.
  [[nodiscard]] HResult toUtf16(std::uint16_t* high, std::uint16_t* low, int* count) const;

  // Below 128 the character and 0; otherwise the replacement and 0x80000003.
  [[nodiscard]] HResult toAscii(char* out, char replacement) const;

  // ASCII letters only.
  HResult toLower();
  [[nodiscard]] std::uint32_t toLowerValue() const;

 private:
  std::uint32_t m_code = 0;
};

}  // namespace HLIB

// The code of a character in Windows code page 932 (Shift_JIS with the
// Microsoft extensions; of duplicate codes the IBM extension code from 0xFA40
// is used); 0 for a character without a code and for code points above 0xFFFF.
// ASCII maps to itself. Thread-safe (the table is built on first use).
[[nodiscard]] std::uint16_t hlib_unicodeToCp932(std::uint32_t codePoint);
