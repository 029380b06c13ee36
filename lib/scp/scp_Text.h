#pragma once

// Text helpers shared by the SCP command sets.

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace SCP {

// The word without one pair of surrounding double quotes.
[[nodiscard]] ScpUnicodeString scpUnquote(const ScpUnicodeString& word);
// Sets a string element from text, cut to the element's 64 characters.
void scpSetString(ScpElementString* element, const ScpUnicodeString& text);
// Sets a string element from bytes (one character per byte, a byte of 128
// or more as U+FFFD), cut to 64 characters.
void scpSetString(ScpElementString* element, const char* bytes, std::size_t maxLength);
// Sets a text element from bytes, cut to 64 characters.
void scpSetAlNum(ScpElementAlNum* element, const char* bytes);
// Bytes of the text, at most maxLength, a character beyond 7-bit ASCII
// written as a blank; always NUL-terminated in out (size bytes).
void scpToBytes(const ScpUnicodeString& text, char* out, std::size_t size);
// The text of the 32-bit value as "%d".
[[nodiscard]] ScpUnicodeString scpDecimal(std::int32_t value);
// Reads the number of a setting word: at most 14 characters as single
// bytes, one leading double quote skipped, a signed decimal number; 0 when
// no digits.
[[nodiscard]] std::int32_t scpSettingNumber(const ScpUnicodeString& word);

}  // namespace SCP
