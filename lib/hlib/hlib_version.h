#pragma once

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>

// Packed 32-bit version numbers: bits 31-24 kind letter 'V' (0x56) or 'R'
// (0x52), 23-16 major (0..255), 15-8 minor * 10 + sub (0..99), 7-0 letter
// index (0..25 for 'a'..'z'). V2.10b packs to 0x56020A01. Unsigned comparison
// of two numbers of the same kind orders them by major, minor, sub, letter.
// The functions keep no shared state.

constexpr HResult HLIB_E_VERSION = 0x80000000u;

// kind 1 = 'V', kind 0 = 'R'; the letter is lower-cased first (A-Z only).
// Null out: a debug break and 0x80000000. Otherwise *out is set to 0 and, when
// kind, major (<= 255), minor, sub (<= 9) and letter ('a'..'z') are valid,
// receives the packed number (result 0); else 0x80000000 with *out 0.
[[nodiscard]] HResult hlib_makeVersion(std::uint32_t* out, int kind, int major, int minor, int sub, char letter);

// Unpacks a valid number (kind byte 'V' or 'R', middle byte <= 99, letter
// index <= 25); every output may be null. 0x80000000 and nothing written for
// an invalid number.
[[nodiscard]] HResult hlib_parseVersion(bool* isV, int* major, int* minor, int* sub, char* letter,
                                        std::uint32_t packed);

// "V1.00" / "R1.00" for letter 'a', "V1.00c" otherwise; an invalid number
// writes "V?.???" and answers 0x80000000 (also for a null buffer or size 0,
// where nothing is written). The text is cut to size - 1 characters.
HResult hlib_versionToText(char* buffer, std::size_t size, std::uint32_t packed);
