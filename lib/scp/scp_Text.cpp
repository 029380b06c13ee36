/*
 * Converts between decoded words, which hold one code point per character, and the forms used
 * around them: UTF-16 for string elements, 7-bit bytes for plain buffers, and decimal numbers. The
 * byte version of scpSetString builds a word and passes it to the other one, and scpSettingNumber
 * reads its digits through scpToBytes.
 */
#include "scp_Text.h"

#include "scp_Session.h"

#include "hlib_string.h"

#include <cstdio>
#include <cstring>

namespace SCP {

ScpUnicodeString scpUnquote(const ScpUnicodeString& word)
{
  ScpUnicodeString out(word.capacity());
  std::uint32_t from = 0;
  std::uint32_t to = word.size();
  // Needs two characters, so a lone quote stays as it is. Only the outer pair goes.
  if (to >= 2 && word.at(0) == '"' && word.at(to - 1) == '"') {
    from = 1;
    --to;
  }
  for (std::uint32_t i = from; i < to; ++i) (void)out.append(word.at(i));
  return out;
}

void scpSetString(ScpElementString* element, const ScpUnicodeString& text)
{
  std::u16string u;
  for (std::uint32_t i = 0; i < text.size() && i < SCP_TEXT_CAPACITY; ++i) {
    const ScpChar c = text.at(i);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is 0xF600,
      // giving 0xD83D and 0xDE00.
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else if (c < 0x10000) {
      u.push_back(static_cast<char16_t>(c));
    } else {
      u.push_back(static_cast<char16_t>(SCP_REPLACEMENT_CHAR));
    }
  }
  (void)element->setUtf16(u.c_str());
}

void scpSetString(ScpElementString* element, const char* bytes, std::size_t maxLength)
{
  ScpUnicodeString text(SCP_TEXT_CAPACITY);
  if (bytes != nullptr) (void)text.assign(bytes, maxLength);
  scpSetString(element, text);
}

void scpSetAlNum(ScpElementAlNum* element, const char* bytes)
{
  ScpUnicodeString text(SCP_TEXT_CAPACITY);
  (void)text.assign(bytes != nullptr ? bytes : "");
  element->set(text);
}

void scpToBytes(const ScpUnicodeString& text, char* out, std::size_t size)
{
  if (out == nullptr || size == 0) return;
  std::size_t n = 0;
  // The n + 1 keeps one byte free for the terminator.
  for (; n < text.size() && n + 1 < size; ++n) {
    const ScpChar c = text.at(static_cast<std::uint32_t>(n));
    out[n] = c < 0x80 ? static_cast<char>(c) : ' ';
  }
  out[n] = '\0';
}

ScpUnicodeString scpDecimal(std::int32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  ScpUnicodeString out(16);
  (void)out.assign(text);
  return out;
}

std::int32_t scpSettingNumber(const ScpUnicodeString& word)
{
  char bytes[15];
  scpToBytes(word, bytes, sizeof bytes);
  const char* p = bytes[0] == '"' ? bytes + 1 : bytes;
  // Stays 0 when the conversion finds no digits.
  std::int32_t value = 0;
  (void)hlib_strtol(&value, p, nullptr, 10, std::strlen(p));
  return value;
}

}  // namespace SCP
