/*
 * Turns the words cut by the decoders into typed values and writes such values back as text. Each
 * parse fills its element and records in m_Set whether the value is usable; a failed parse can
 * leave older content behind, so m_Set has to be checked before the value is read. Numbers go
 * through scpParseInteger and quoted texts through scpReadQuoted, so the element kinds that share
 * them follow the same rules. Each encode writes through put, which reports any stream failure as
 * SCP_E_CONVERSION. The enumeration texts, the element list and a tick-based timer complete the
 * set.
 */
#include "comctrl_ScpElement.h"

#include "hlib_string.h"
#include "hlib_unicode.h"
#include "os_support.h"

#include <climits>
#include <cstring>
#include <string>

namespace SCP {

// A null or unallocated stream is refused even when n is 0, so an empty write still reveals a
// missing buffer.
HResult ScpElement::put(ScpOutputStream* out, const char* bytes, std::size_t n)
{
  if (out == nullptr || !out->isAllocated()) {
    return SCP_E_CONVERSION;
  }
  if (n == 0) {
    return 0;
  }
  return hlib_failed(out->write(reinterpret_cast<const unsigned char*>(bytes), static_cast<std::uint32_t>(n)))
             ? SCP_E_CONVERSION
             : 0;
}

// Writes character by character, so a failure midway leaves the earlier bytes in the stream. With
// escape, a"b goes out as a\"b. Without utf8, a code point of 128 or more becomes a question mark.
HResult ScpElement::putText(ScpOutputStream* out, const ScpUnicodeString& text, bool utf8, bool escape)
{
  for (std::uint32_t i = 0; i < text.size(); ++i) {
    const ScpChar c = text.at(i);
    if (escape && (c == '\\' || c == '"')) {
      if (hlib_failed(put(out, "\\", 1))) return SCP_E_CONVERSION;
    }
    char bytes[4];
    std::size_t n = 1;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
    } else if (!utf8) {
      bytes[0] = '?';
    } else {
      const HLIB::HUnicode u(c);
      int count = 0;
      if (hlib_failed(u.toUtf8(bytes, sizeof bytes, &count)) || count <= 0) {
        return SCP_E_CONVERSION;
      }
      n = static_cast<std::size_t>(count);
    }
    if (hlib_failed(put(out, bytes, n))) return SCP_E_CONVERSION;
  }
  return 0;
}

// ---- AlNum ------------------------------------------------------------------

void ScpElementAlNum::clear()
{
  ScpElement::clear();
  m_Text.clear();
}

// Quotes only switch the state and are not stored, and there is no escape handling. ab"cd"ef gives
// cdef: the opening quote drops ab, and text after the closing one is still appended. An empty
// word counts as set, with an empty text.
HResult ScpElementAlNum::parse(const ScpUnicodeString& word)
{
  m_Text.clear();
  bool quoted = false;
  for (std::uint32_t i = 0; i < word.size(); ++i) {
    const ScpChar c = word.at(i);
    if (c == '"') {
      if (!quoted) {
        m_Text.clear();  // an opening quote drops what came before it
      }
      quoted = !quoted;
      continue;
    }
    (void)m_Text.append(c);
  }
  m_Set = true;
  return 0;
}

HResult ScpElementAlNum::encode(int quoteMode, bool utf8, ScpOutputStream* out) const
{
  if (quoteMode == 1 && hlib_failed(put(out, "\"", 1))) return SCP_E_CONVERSION;
  if (hlib_failed(putText(out, m_Text, utf8, false))) return SCP_E_CONVERSION;
  if (quoteMode == 1 && hlib_failed(put(out, "\"", 1))) return SCP_E_CONVERSION;
  return 0;
}

void ScpElementAlNum::set(const ScpUnicodeString& text)
{
  m_Text.assignFrom(text);
  m_Set = true;
}

HResult ScpElementAlNum::set(const char* text)
{
  if (text == nullptr) {
    m_Set = false;
    return SCP_E_NO_WORD;
  }
  // A text that is too long counts as an error here, not as a cut: m_Set goes false although
  // m_Text keeps the characters that fit.
  if (m_Text.assign(text) != 0) {
    m_Set = false;
    return SCP_E_NO_WORD;
  }
  m_Set = true;
  return 0;
}

void ScpElementAlNum::toLower()
{
  // Takes the same capacity as m_Text, so each append fits and the length is unchanged.
  ScpUnicodeString lower(m_Text.capacity());
  for (std::uint32_t i = 0; i < m_Text.size(); ++i) {
    ScpChar c = m_Text.at(i);
    if (c >= 'A' && c <= 'Z') c += 32;
    (void)lower.append(c);
  }
  m_Text.assignFrom(lower);
}

// ---- String -----------------------------------------------------------------

// Reads a quoted text: skips to the first quote, copies to the closing one, a
// backslash taking the next character literally.
static HResult scpReadQuoted(const ScpUnicodeString& word, ScpUnicodeString* out)
{
  // The word x"a\"b"c gives a"b: what stands before the first quote and after the closing one is
  // ignored. Without any quote the result is SCP_E_NO_WORD; without a closing one,
  // SCP_E_MALFORMED. Both leave out empty.
  out->clear();
  std::uint32_t i = 0;
  while (i < word.size() && word.at(i) != '"') ++i;
  if (i == word.size()) {
    return SCP_E_NO_WORD;
  }
  for (++i; i < word.size(); ++i) {
    ScpChar c = word.at(i);
    if (c == '"') {
      return 0;
    }
    if (c == '\\') {
      // A backslash at the very end has nothing to escape, so the word counts as unclosed.
      if (++i == word.size()) break;
      c = word.at(i);
    }
    (void)out->append(c);
  }
  out->clear();
  return SCP_E_MALFORMED;
}

void ScpElementString::clear()
{
  ScpElement::clear();
  m_Text.clear();
}

HResult ScpElementString::parse(const ScpUnicodeString& word)
{
  const HResult r = scpReadQuoted(word, &m_Text);
  m_Set = r == 0;
  return r;
}

// The quote mode is ignored because parse accepts only quoted text; the escaping keeps a quote in
// the text from ending it early.
HResult ScpElementString::encode(int /*quoteMode*/, bool utf8, ScpOutputStream* out) const
{
  if (hlib_failed(put(out, "\"", 1))) return SCP_E_CONVERSION;
  if (hlib_failed(putText(out, m_Text, utf8, true))) return SCP_E_CONVERSION;
  return put(out, "\"", 1);
}

HResult ScpElementString::setUtf16(const char16_t* text)
{
  m_Text.clear();
  if (text == nullptr) {
    m_Set = false;
    return SCP_E_NO_WORD;
  }
  for (std::size_t i = 0; text[i] != 0; ++i) {
    ScpChar c = text[i];
    // Reading text[i + 1] stays inside the array, because text[i] is not the terminator. The pair
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is
    // stored as it stands.
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (ScpChar{text[i + 1]} - 0xDC00);
      ++i;
    }
    if (hlib_failed(m_Text.append(c))) {
      m_Set = false;
      return SCP_E_NO_WORD;
    }
  }
  m_Set = true;
  return 0;
}

// ---- Integer ----------------------------------------------------------------

// Parses the first 19 characters of word as an optionally signed decimal
// number. 0, 1 (cut or overflow, value clamped) or 0x80000002 (trailing).
static HResult scpParseInteger(const ScpUnicodeString& word, std::int32_t* value)
{
  constexpr std::uint32_t kMax = 19;
  std::string bytes;
  for (std::uint32_t i = 0; i < word.size() && i < kMax; ++i) {
    const ScpChar c = word.at(i);
    // A non-ASCII character turns into a space, so it is skipped at either end of the number but
    // makes the word malformed between digits.
    bytes.push_back(c > 127 ? ' ' : static_cast<char>(c));
  }
  // Only the first 19 characters count: nineteen zeros followed by a 5 give 0 with SCP_PARSE_CUT.
  bool cut = word.size() > kMax;
  std::size_t p = 0;
  while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
  bool negative = false;
  if (p < bytes.size() && (bytes[p] == '+' || bytes[p] == '-')) {
    negative = bytes[p] == '-';
    ++p;
  }
  std::int64_t v = 0;
  bool overflow = false;
  for (; p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9'; ++p) {
    if (!overflow) {
      v = v * 10 + (bytes[p] - '0');
      // The limit is one above INT_MAX so that the digits of -2147483648 still pass; a positive
      // 2147483648 is caught by the range test below. Once overflow is set, v stops growing and
      // cannot overflow 64 bits, while the loop still consumes the remaining digits.
      if (v > std::int64_t{INT_MAX} + 1) overflow = true;
    }
  }
  for (; p < bytes.size(); ++p) {
    if (bytes[p] != ' ' && bytes[p] != '\t') {
      return SCP_E_MALFORMED;
    }
  }
  // Reached without any digit as well, so an empty word or a lone sign gives 0 and no error.
  // -3000000000 is clamped to INT_MIN and reported as SCP_PARSE_CUT.
  if (negative) v = -v;
  if (overflow || v > INT_MAX || v < INT_MIN) {
    overflow = true;
    v = negative ? INT_MIN : INT_MAX;
  }
  *value = static_cast<std::int32_t>(v);
  return (cut || overflow) ? SCP_PARSE_CUT : 0;
}

void ScpElementInteger::clear()
{
  ScpElement::clear();
  m_Value = 0;
}

HResult ScpElementInteger::parse(const ScpUnicodeString& word)
{
  std::int32_t v = 0;
  const HResult r = scpParseInteger(word, &v);
  if (hlib_failed(r)) {
    m_Set = false;
    return r;
  }
  m_Value = v;
  m_Set = true;
  // Returns r instead of 0, so the caller learns of a clamped or cut number although the value is
  // set.
  return r;
}

HResult ScpElementInteger::encode(int /*quoteMode*/, bool /*utf8*/, ScpOutputStream* out) const
{
  // The longest number, -2147483648, needs 11 characters and the terminator.
  char text[16];
  (void)hlib_snprintf(text, sizeof text, nullptr, "%d", m_Value);
  return put(out, text, std::strlen(text));
}

void ScpElementSubAddress::clear()
{
  ScpElementInteger::clear();
  m_All = false;
}

HResult ScpElementSubAddress::parse(const ScpUnicodeString& word)
{
  // Has to come before the number parser, which would reject the letters as malformed. Upper and
  // lower case both match.
  if (word.equals("all", 1)) {
    m_All = true;
    m_Value = 0;
    m_Set = true;
    return 0;
  }
  // Dropped before parsing, so an earlier "all" does not survive, even when the number turns out
  // malformed.
  m_All = false;
  return ScpElementInteger::parse(word);
}

HResult ScpElementSubAddress::encode(int quoteMode, bool utf8, ScpOutputStream* out) const
{
  if (m_All) {
    return quoteMode != 0 ? put(out, "\"all\"", 5) : put(out, "all", 3);
  }
  return ScpElementInteger::encode(quoteMode, utf8, out);
}

// ---- Parameter --------------------------------------------------------------

void ScpElementParameter::clear()
{
  ScpElement::clear();
  (void)m_Value.clear();
}

HResult ScpElementParameter::parse(const ScpUnicodeString& word)
{
  if (word.empty()) {
    m_Set = false;
    return SCP_E_NO_WORD;
  }
  // The first character picks the type: "12" in quotes becomes a string, a bare 12 an Int32. A
  // bare word that is not a number is malformed.
  if (word.at(0) == '"') {
    ScpUnicodeString text(SCP_WORD_CAPACITY);
    const HResult r = scpReadQuoted(word, &text);
    if (hlib_failed(r)) {
      m_Set = false;
      return r;
    }
    // Rejects a long text instead of letting it be cut. toBytes yields one byte per character, so
    // this count is also the byte length.
    if (text.size() >= SCP_TEXT_CAPACITY) {
      m_Set = false;
      return SCP_E_CONVERSION;
    }
    const std::string bytes = text.toBytes(' ');
    if (hlib_failed(m_Value.setString(bytes.c_str(), static_cast<int>(SCP_TEXT_CAPACITY - 1)))) {
      m_Set = false;
      return SCP_E_CONVERSION;
    }
    m_Set = true;
    return 0;
  }
  std::int32_t v = 0;
  const HResult r = scpParseInteger(word, &v);
  if (hlib_failed(r)) {
    m_Set = false;
    return r;
  }
  (void)m_Value.setInt32(v);
  m_Set = true;
  return r;
}

HResult ScpElementParameter::encode(int /*quoteMode*/, bool /*utf8*/, ScpOutputStream* out) const
{
  char text[16];
  switch (m_Value.getType()) {
    case HVariant::Int32:
      (void)hlib_snprintf(text, sizeof text, nullptr, "%d", m_Value.toInt());
      return put(out, text, std::strlen(text));
    // The cast prints a value with the top bit set as a large positive number: the bits of -1 come
    // out as 4294967295.
    case HVariant::UInt32:
      (void)hlib_snprintf(text, sizeof text, nullptr, "%u", static_cast<std::uint32_t>(m_Value.toInt()));
      return put(out, text, std::strlen(text));
    case HVariant::String: {
      // The stored bytes go out unconverted, quoted and escaped.
      const char* s = m_Value.toString();
      if (hlib_failed(put(out, "\"", 1))) return SCP_E_CONVERSION;
      for (std::size_t i = 0; s != nullptr && s[i] != '\0'; ++i) {
        if ((s[i] == '\\' || s[i] == '"') && hlib_failed(put(out, "\\", 1))) return SCP_E_CONVERSION;
        if (hlib_failed(put(out, s + i, 1))) return SCP_E_CONVERSION;
      }
      return put(out, "\"", 1);
    }
    default:
      return SCP_E_TYPE;
  }
}

// Takes only the three types that encode can write. Any other type empties the element, so the
// previous value is not sent in its place.
void ScpElementParameter::set(const HVariant& value)
{
  if (value.getType() == HVariant::Int32 || value.getType() == HVariant::UInt32 ||
      value.getType() == HVariant::String) {
    m_Value = value;
    m_Set = true;
  } else {
    clear();
  }
}

// ---- list, enumerations, timer ------------------------------------------------

HResult ScpElementList::add(ScpElement* element, std::uint32_t flags)
{
  // A full list is left unchanged. The list keeps the bare pointer, so the element has to live as
  // long as the list uses it.
  if (m_Count >= SCP_LIST_MAX) {
    return 0x80000001u;
  }
  m_Entries[m_Count].element = element;
  m_Entries[m_Count].flags = flags;
  ++m_Count;
  return 0;
}

// The position of a text is its index for both lookups below, so reordering a table changes what
// existing indexes mean. Each count has to match its array, because scpEnumText and scpEnumIndex
// rely on it as their bound.
static const char* const* scpEnumTable(ScpEnum which, int* count)
{
  static const char* const meter[] = {"level", "hold", "gr", "vu"};
  static const char* const value[] = {"integer", "freq", "binary"};
  static const char* const control[] = {"any", "fader", "latchsw", "unlatchsw", "list", "knob"};
  static const char* const access[] = {"rw", "r", "w"};
  static const char* const scene[] = {"empty", "user", "preinst", "reserve"};
  switch (which) {
    case ScpEnum::MeterType: *count = 4; return meter;
    case ScpEnum::ValueType: *count = 3; return value;
    case ScpEnum::ControlType: *count = 6; return control;
    case ScpEnum::Access: *count = 3; return access;
    default: *count = 4; return scene;
  }
}

const char* scpEnumText(ScpEnum which, int index)
{
  int count = 0;
  const char* const* table = scpEnumTable(which, &count);
  return (index < 0 || index >= count) ? "?" : table[index];
}

// The comparison is case-sensitive, and index is written only on a match: "w" under Access gives
// 2, while "W" fails and leaves index alone.
HResult scpEnumIndex(ScpEnum which, const char* text, int* index)
{
  int count = 0;
  const char* const* table = scpEnumTable(which, &count);
  if (text == nullptr || index == nullptr) {
    return 0x80000000u;
  }
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(table[i], text) == 0) {
      *index = i;
      return 0;
    }
  }
  return 0x80000000u;
}

HResult ScpTimer::start(std::uint32_t ms)
{
  std::uint32_t now = 0;
  // The clock is read before any field changes, so a failed start leaves an earlier run as it was.
  if (hlib_failed(os_getTickCount(&now))) {
    return 0x80000000u;
  }
  m_Start = now;
  m_Duration = ms;
  m_Running = true;
  return 0;
}

bool ScpTimer::expired() const
{
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  // The unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it gives
  // 32. A timer that was not started does not expire, and one with duration 0 expires at once.
  return m_Running && now - m_Start >= m_Duration;
}

}  // namespace SCP
