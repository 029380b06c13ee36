/*
 * Cuts a command line into words as its characters arrive. feed gathers them in m_Word and, at a
 * separator, moves the word into m_Values or, for a JSON key, into m_Keys; m_StringState tells
 * whether a separator counts or belongs to a quoted text. The quotes stay in the stored word, so a
 * later reader can tell a text from a number. The tables outlive the end of the line for the
 * caller to read, so resetAll has to come before the next line, or its words join the old ones.
 */
#include "comctrl_ScpDecoder.h"

namespace SCP {

HResult ScpUnicodeString::append(ScpChar c)
{
  if (m_Text.size() >= m_Capacity) {
    return 0x80000001u;
  }
  m_Text.push_back(c);
  return 0;
}

// The limit is this string's own capacity, which stays as it was; the capacity of the source is
// not taken over.
void ScpUnicodeString::assignFrom(const ScpUnicodeString& other)
{
  m_Text = other.m_Text.substr(0, m_Capacity);
}

HResult ScpUnicodeString::assign(const char* text, std::size_t length)
{
  if (text == nullptr) {
    return 0x80000005u;
  }
  m_Text.clear();
  for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
    // Tested only when another byte is waiting, so a text that fills the string exactly succeeds:
    // with capacity 3, "abc" gives 0, while "abcd" keeps abc and gives 0x80000002.
    if (m_Text.size() >= m_Capacity) {
      return 0x80000002u;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    m_Text.push_back(b >= 0x80 ? SCP_REPLACEMENT_CHAR : ScpChar{b});
  }
  return 0;
}

bool ScpUnicodeString::equals(const char* text, int mode) const
{
  if (text == nullptr) {
    return false;
  }
  std::size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    if (i >= m_Text.size()) {
      return false;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    ScpChar a = b >= 0x80 ? SCP_REPLACEMENT_CHAR : ScpChar{b};
    ScpChar c = m_Text[i];
    if (mode == 1) {
      if (a >= 'A' && a <= 'Z') a += 32;
      if (c >= 'A' && c <= 'Z') c += 32;
    }
    if (a != c) {
      return false;
    }
  }
  // Rejects a text that is only the start of the stored one: "ab" against abc leaves i at 2 while
  // the size is 3.
  return i == m_Text.size();
}

std::string ScpUnicodeString::toBytes(char replacement) const
{
  std::string s;
  s.reserve(m_Text.size());
  for (ScpChar c : m_Text) {
    s.push_back(c < 0x80 ? static_cast<char>(c) : replacement);
  }
  return s;
}

HResult ScpUnicodeStringTable::add(const ScpUnicodeString& entry)
{
  if (m_Entries.size() >= m_MaxEntries) {
    return 0x80000001u;
  }
  ScpUnicodeString copy(m_EntryCapacity);
  copy.assignFrom(entry);
  m_Entries.push_back(copy);
  return 0;
}

// The pointer goes stale at the next add or clear, since the vector may move or destroy its
// entries.
const ScpUnicodeString* ScpUnicodeStringTable::at(std::uint32_t i) const
{
  return i < m_Entries.size() ? &m_Entries[i] : nullptr;
}

ScpAbstractDecoder::ScpAbstractDecoder()
    : m_Word(SCP_WORD_CAPACITY),
      m_Keys(SCP_TABLE_ENTRIES, SCP_KEY_CAPACITY),
      m_Values(SCP_TABLE_ENTRIES, SCP_VALUE_CAPACITY)
{
}

void ScpAbstractDecoder::resetAll()
{
  resetLine();
  m_Keys.clear();
  m_Values.clear();
}

void ScpAbstractDecoder::resetLine()
{
  m_Word.clear();
  m_StringState = 0;
}

HResult ScpAbstractDecoder::feedText(const char* text, std::size_t length)
{
  HResult r = 0;
  if (text == nullptr) {
    return SCP_E_STRUCTURE;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    r = feed(b >= 0x80 ? SCP_REPLACEMENT_CHAR : ScpChar{b});
    if (r != SCP_FEED_CONTINUE) {
      break;
    }
  }
  return r;
}

ScpChar ScpAbstractDecoder::escaped(ScpChar c)
{
  switch (c) {
    case '\\': return '\\';
    case '/': return '/';
    case '"': return '"';
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    // 0 marks an unknown escape, for which feed stores neither the backslash nor the character.
    default: return 0;
  }
}

HResult ScpDecoderRAW::feed(ScpChar c)
{
  // Tested before the string state, so a line end counts inside quotes too, and the unfinished
  // quoted word is dropped. The line set "a b" 5 leaves three values: set, "a b" with its quotes,
  // and 5.
  if (c == 0 || c == '\n' || c == '\r') {
    if (m_StringState == 0 && !m_Word.empty()) {
      (void)m_Values.add(m_Word);
    }
    resetLine();
    return SCP_FEED_LINE_COMPLETE;
  }
  switch (m_StringState) {
    case 0:
      if (isWhiteSpace(c)) {
        if (!m_Word.empty()) {
          (void)m_Values.add(m_Word);
          m_Word.clear();
        }
      } else {
        if (c == '"') {
          m_StringState = 1;
        }
        (void)m_Word.append(c);
      }
      break;
    case 1:
      if (c == '\\') {
        m_StringState = 2;
      } else if (c == '"') {
        m_StringState = 0;
      }
      (void)m_Word.append(c);
      break;
    default: {
      const ScpChar stored = escaped(c);
      if (stored != 0) {
        (void)m_Word.append(stored);
      }
      m_StringState = 1;
      break;
    }
  }
  return SCP_FEED_CONTINUE;
}

void ScpDecoderJSON::resetAll()
{
  ScpAbstractDecoder::resetAll();
  m_ObjectDepth = -1;
  m_ArrayDepth = -1;
}

void ScpDecoderJSON::resetLine()
{
  ScpAbstractDecoder::resetLine();
  m_ObjectDepth = -1;
  m_ArrayDepth = -1;
}

// Clears the word even when it is not stored, so nothing nested leaks into the next word.
// {"a":1,"b":{"c":2}} stores the keys "a" and "b" and the value 1; "c" and 2 arrive at object
// depth 1 and are dropped.
void ScpDecoderJSON::offer(ScpUnicodeStringTable& table)
{
  // Only members of the outermost object, outside arrays, are kept.
  if (m_ObjectDepth == 0 && m_ArrayDepth < 0 && !m_Word.empty()) {
    (void)table.add(m_Word);
  }
  m_Word.clear();
}

HResult ScpDecoderJSON::feed(ScpChar c)
{
  switch (m_StringState) {
    case 0:
      switch (c) {
        case ',':
          offer(m_Values);
          break;
        case ':':
          offer(m_Keys);
          break;
        case '[':
          ++m_ArrayDepth;
          m_Word.clear();
          break;
        case ']':
          // Offered while m_ArrayDepth still counts this array, so the 2 of [1,2] is dropped;
          // lowering the depth first would store it as a member's value.
          offer(m_Values);
          if (m_ArrayDepth < 0) {
            m_ArrayDepth = -1;
            return SCP_E_STRUCTURE;
          }
          --m_ArrayDepth;
          break;
        case '{':
          ++m_ObjectDepth;
          m_Word.clear();
          break;
        case '}':
          offer(m_Values);
          // Depths start at -1, so the outermost object has depth 0 and its closing brace ends the
          // line. The last value must be offered before resetLine clears the word.
          if (m_ObjectDepth == 0) {
            resetLine();
            return SCP_FEED_LINE_COMPLETE;
          }
          if (m_ObjectDepth < 0) {
            resetLine();
            return SCP_E_STRUCTURE;
          }
          --m_ObjectDepth;
          break;
        case '"':
          m_StringState = 1;
          (void)m_Word.append(c);
          break;
        default:
          if (!isWhiteSpace(c)) {
            (void)m_Word.append(c);
          }
          break;
      }
      break;
    case 1:
      if (c == '\\') {
        m_StringState = 2;
        break;
      }
      if (c == '"') {
        m_StringState = 0;
      }
      (void)m_Word.append(c);
      break;
    default: {
      const ScpChar stored = escaped(c);
      if (stored != 0) {
        (void)m_Word.append(stored);
      }
      m_StringState = 1;
      break;
    }
  }
  return SCP_FEED_CONTINUE;
}

}  // namespace SCP
