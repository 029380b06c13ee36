#pragma once

#include "hlib_result.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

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

// The formatter of log lines (H_LOG, the debug console's printf, the data
// logger): as hlib_vsnprintf, except that the text of every %s and %c
// argument is written escaped as hlib_escapeText writes it, so that a name
// from outside (a file or folder name, a console's text) can neither clear,
// move or colour the terminal nor start a line of its own. The format's own
// characters (its line feeds and tabs) stand as they are, and a %s that ends
// the format keeps the line feeds its text ends with: a whole line made
// elsewhere and passed through "%s" still ends its line. A width counts the
// escaped text; the output is cut before an escape or a UTF-8 sequence that
// does not fit whole, so it never ends in half of one.
HResult hlib_snprintfLogLine(char* buffer, std::size_t size, int* written, const char* format, ...);
HResult hlib_vsnprintfLogLine(char* buffer, std::size_t size, int* written, const char* format, va_list args);

// Writes length bytes of text (a NUL among them included) escaped into
// buffer, always terminated:
// - the C0 controls and DEL as "\a" "\b" "\t" "\n" "\v" "\f" "\r", the others
//   as "\x" and two hex digits (ESC is "\x1b");
// - the C1 controls (U+0080 to U+009F), the line and paragraph separators
//   (U+2028, U+2029) and the marks and overrides of the writing direction
//   (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as "\u"
//   and four hex digits;
// - each byte that is not part of a well-formed UTF-8 sequence as "\x" and
//   two hex digits;
// - every other character (a backslash too) as it stands.
// An escaped text holds no control character and is valid UTF-8; escaping
// it again changes nothing. A text that does not fit is cut before the
// first escape or character that does not fit whole. written (may be null)
// receives the characters stored. 0; 0x80000005 when the text was cut;
// 0x80000000 for a null buffer or size 0, and a null text with a length.
HResult hlib_escapeText(char* buffer, std::size_t size, int* written, const char* text, std::size_t length);
// Room hlib_escapeText needs for length bytes at most: 4 characters a
// byte, and the terminator.
constexpr std::size_t hlib_escapedSize(std::size_t length) { return length * 4 + 1; }
// length bytes of text escaped as hlib_escapeText escapes them, in at most
// maxLength bytes (at least 3): a longer escaped text keeps its beginning
// up to keepFirst bytes and its end, with "..." between them, each part cut
// between two whole characters or escapes (keepFirst 0: "..." and the end,
// as a long path is shown). A null text gives "".
[[nodiscard]] std::string hlib_escapedShortened(const char* text, std::size_t length, std::size_t maxLength,
                                                std::size_t keepFirst);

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
