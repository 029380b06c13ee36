#pragma once

#include <cstdint>

// Hexadecimal digits, for the parsers of addresses and kernel tables that
// read fixed runs of them. Re-entrant, no shared state.

// The value of one hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), else -1.
[[nodiscard]] int hlib_hexDigitValue(char c);

// The digits in [begin, end) as one number, most significant first. False,
// *value unchanged, unless there are 1 to 8 of them and every one is a
// hexadecimal digit (no sign, no "0x", no spaces).
[[nodiscard]] bool hlib_parseHexDigits(const char* begin, const char* end, std::uint32_t* value);
