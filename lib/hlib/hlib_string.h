#pragma once

#include "hlib_result.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Text formatting and bounded string, memory and number functions of the
// utility library. Every function answers a result code instead of running
// into undefined behaviour on null pointers, zero sizes or over-long input.
// All functions are re-entrant and keep no shared state.

// Result codes of the text and memory functions.
constexpr HResult HLIB_E_FORMAT_ARGS = 0x80000000u;   // formatter: null buffer/format or size 0
constexpr HResult HLIB_E_BAD_ARGUMENT = 0x80000001u;  // parsers, HUnicode
constexpr HResult HLIB_E_OVERFLOW = 0x80000002u;      // overflow or buffer too small
constexpr HResult HLIB_E_NULL = 0x80000003u;          // null pointer or zero length
constexpr HResult HLIB_E_NOT_FOUND = 0x80000004u;     // terminator/character not found, input incomplete
constexpr HResult HLIB_E_TRUNCATED = 0x80000005u;     // hlib_strlcpy cut the text; invalid UTF-8
constexpr HResult HLIB_E_RANGE = 0x80000007u;         // code point out of range
constexpr HResult HLIB_S_TRUNCATED = 5;               // hlib_strncpy stopped after n characters
constexpr HResult HLIB_S_SURROGATE_PAIR = 6;          // HUnicode used/produced two UTF-16 units

// The system's formatter. Conversions: %d %u %x %X %s %c %%, flags '+', '-',
// '0' and a decimal width; no precision, no length modifiers, no '#' or ' '.
// Every conversion takes one 32-bit argument (%s a const char*, null prints
// only the padding). An unknown letter drops the '%', flags and width and is
// printed as plain text without taking an argument ("%ld" prints "ld").
// The output is cut to size - 1 characters and always terminated; written
// (may be null) receives the number of characters stored. Answers 0, also when
// the output was cut; 0x80000000 for a null buffer, a null format or size 0
// (written then receives 0 when given).
// No printf format attribute: the vocabulary differs from the C library's.
HResult hlib_snprintf(char* buffer, std::size_t size, int* written, const char* format, ...);
HResult hlib_vsnprintf(char* buffer, std::size_t size, int* written, const char* format, va_list args);

// Copies n bytes (regions must not overlap). 0x80000003 for a null pointer.
[[nodiscard]] HResult hlib_memcpy(void* destination, const void* source, std::size_t n);
// Fills n bytes. 0x80000003 for a null pointer or n 0.
[[nodiscard]] HResult hlib_memset(void* destination, int byte, std::size_t n);
// 0 equal, 1 a greater, 2 a smaller at the first difference (unsigned bytes);
// n 0 gives 0; 0x80000003 for a null pointer.
[[nodiscard]] HResult hlib_memcmp(const void* a, const void* b, std::size_t n);
// Compares up to n characters or the first NUL as signed bytes: 0 equal,
// 1 a greater, 2 a smaller; 0x80000003 for null pointers or n 0.
[[nodiscard]] HResult hlib_strncmp(const char* a, const char* b, std::size_t n);
// Copies at most size - 1 characters and always terminates. 0, or 0x80000005
// when the source was longer (destination holds the cut text); 0x80000003 for
// null pointers or size 0.
[[nodiscard]] HResult hlib_strlcpy(char* destination, std::size_t size, const char* source);
// Copies up to n characters and always terminates: destination must hold
// n + 1 bytes. 0 when the source's NUL came first, 5 when the copy stopped
// after n characters; 0x80000003 for null pointers or n 0.
[[nodiscard]] HResult hlib_strncpy(char* destination, const char* source, std::size_t n);
// Length when a NUL is among the first maxLength + 1 characters (result 0);
// otherwise length maxLength and 0x80000004. Null text: length 0 and
// 0x80000003; null length pointer: 0x80000003.
[[nodiscard]] HResult hlib_strlen(const char* text, std::uint32_t maxLength, std::uint32_t* length);
// Characters before a NUL among the first maxLength (result 0); none:
// maxLength and 0x80000004; null text: 0 and 0x80000003.
[[nodiscard]] HResult hlib_strnlen(const char* text, std::uint32_t maxLength, std::uint32_t* length);
// First occurrence of character among the first n characters (the NUL can be
// searched for). Not found: *position null and 0x80000004; null text or n 0:
// null and 0x80000003; null position pointer: 0x80000003.
[[nodiscard]] HResult hlib_strnchr(const char* text, char character, std::size_t n, const char** position);

// ASCII character classes; any other value is false / returned unchanged.
[[nodiscard]] bool hlib_isAlpha(int c);
[[nodiscard]] bool hlib_isDigit(int c);
[[nodiscard]] bool hlib_isLower(int c);
[[nodiscard]] bool hlib_isXDigit(int c);
[[nodiscard]] bool hlib_isBlank(int c);
[[nodiscard]] bool hlib_isSpace(int c);
[[nodiscard]] int hlib_toLower(int c);
[[nodiscard]] int hlib_toUpper(int c);

// Skips spaces and tabs and then one optional '+' or '-' within *remaining
// characters (a NUL also ends the text). Advances *text and *remaining;
// *negative (may be null) is true after a '-'. 0x80000001 for null pointers.
[[nodiscard]] HResult hlib_skipBlanksAndSign(const char** text, std::size_t* remaining, bool* negative);

// Integer parsers over at most length characters (a NUL also ends the text).
// Blanks, optional sign, then digits of base (0: "0x"/"0X" -> 16, a leading
// '0' before a digit -> 8, else 10; an explicit base never skips a prefix).
// end (may be null) receives the position after the last digit.
// 0 also when no digit was found (value 0); 0x80000001 for a null value
// pointer or text or a base other than 0 or 2..36.
// hlib_strtol: a positive overflow saturates at 0x7FFFFFFF with 0x80000002, a
// negative one at -2147483648 with 0x80000003.
// hlib_strtoul: saturates at 0xFFFFFFFF with 0x80000002; '-' negates modulo 2^32.
[[nodiscard]] HResult hlib_strtol(std::int32_t* value, const char* text, const char** end, int base,
                                  std::size_t length);
[[nodiscard]] HResult hlib_strtoul(std::uint32_t* value, const char* text, const char** end, int base,
                                   std::size_t length);
