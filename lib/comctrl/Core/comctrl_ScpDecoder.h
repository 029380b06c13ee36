#pragma once

// SCP line decoders: cut one text command line into words (RAW form) or into
// keys and values (JSON form), one character at a time. Characters are code
// points; a C text byte of 128 or more counts as U+FFFD (no multi-byte
// decoding). Not thread-safe: one decoder per connection.

#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SCP {

using ScpChar = char32_t;
constexpr ScpChar SCP_REPLACEMENT_CHAR = 0xFFFD;

// A string of code points with a fixed capacity; a character that does not
// fit is dropped.
class ScpUnicodeString {
public:
  explicit ScpUnicodeString(std::uint32_t capacity) : m_Capacity(capacity) {}
  // 0x80000001 (nothing stored) when full.
  HResult append(ScpChar c);
  void clear() { m_Text.clear(); }
  [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(m_Text.size()); }
  [[nodiscard]] bool empty() const { return m_Text.empty(); }
  [[nodiscard]] std::uint32_t capacity() const { return m_Capacity; }
  [[nodiscard]] ScpChar at(std::uint32_t i) const { return m_Text[i]; }
  [[nodiscard]] const std::u32string& text() const { return m_Text; }
  // Copies the characters that fit, drops the rest.
  void assignFrom(const ScpUnicodeString& other);
  // One character per byte up to the NUL or length bytes (a byte >= 0x80
  // becomes U+FFFD). 0x80000005 for null text (unchanged); 0x80000002 when
  // bytes were left over (the characters that fit stay).
  HResult assign(const char* text, std::size_t length = static_cast<std::size_t>(-1));
  // Exact, or (mode 1) A-Z folded to a-z on both sides.
  [[nodiscard]] bool equals(const char* text, int mode = 0) const;
  // One byte per character, a code point >= 128 written as replacement.
  [[nodiscard]] std::string toBytes(char replacement = '?') const;

private:
  std::uint32_t m_Capacity;
  std::u32string m_Text;
};

// A table of at most maxEntries strings, each cut to entryCapacity; further
// entries are ignored.
class ScpUnicodeStringTable {
public:
  ScpUnicodeStringTable(std::uint32_t maxEntries, std::uint32_t entryCapacity)
      : m_MaxEntries(maxEntries), m_EntryCapacity(entryCapacity) {}
  // 0, or 0x80000001 when the table is full (the entry is dropped).
  HResult add(const ScpUnicodeString& entry);
  [[nodiscard]] std::uint32_t count() const { return static_cast<std::uint32_t>(m_Entries.size()); }
  // Null past the count.
  [[nodiscard]] const ScpUnicodeString* at(std::uint32_t i) const;
  void clear() { m_Entries.clear(); }

private:
  std::uint32_t m_MaxEntries;
  std::uint32_t m_EntryCapacity;
  std::vector<ScpUnicodeString> m_Entries;
};

constexpr HResult SCP_FEED_CONTINUE = 0;
constexpr HResult SCP_FEED_LINE_COMPLETE = 3;
constexpr HResult SCP_E_STRUCTURE = 0x80000002u;

constexpr std::uint32_t SCP_WORD_CAPACITY = 256;
constexpr std::uint32_t SCP_TABLE_ENTRIES = 64;
constexpr std::uint32_t SCP_KEY_CAPACITY = 20;
constexpr std::uint32_t SCP_VALUE_CAPACITY = 64;

class ScpAbstractDecoder {
public:
  ScpAbstractDecoder();
  virtual ~ScpAbstractDecoder() = default;
  // Clears the word, the state and both tables.
  virtual void resetAll();
  // Clears the word and the state.
  virtual void resetLine();
  // 0 go on, 3 line complete, 0x80000002 structure error.
  [[nodiscard]] virtual HResult feed(ScpChar c) = 0;

  // Feeds every byte of text (one character per byte, >= 0x80 as U+FFFD)
  // until a line completes or fails; answers the last feed result.
  [[nodiscard]] HResult feedText(const char* text, std::size_t length);

  [[nodiscard]] const ScpUnicodeStringTable& keys() const { return m_Keys; }
  [[nodiscard]] const ScpUnicodeStringTable& values() const { return m_Values; }

protected:
  // The character an escape stores, or 0 for none.
  [[nodiscard]] static ScpChar escaped(ScpChar c);
  [[nodiscard]] static bool isWhiteSpace(ScpChar c) { return c == ' ' || c == '\t'; }

  ScpUnicodeString m_Word;
  ScpUnicodeStringTable m_Keys;
  ScpUnicodeStringTable m_Values;
  int m_StringState = 0;  // 0 outside quotes, 1 inside, 2 after a backslash inside
};

class ScpDecoderRAW : public ScpAbstractDecoder {
public:
  [[nodiscard]] HResult feed(ScpChar c) override;
};

class ScpDecoderJSON : public ScpAbstractDecoder {
public:
  void resetAll() override;
  void resetLine() override;
  [[nodiscard]] HResult feed(ScpChar c) override;

private:
  void offer(ScpUnicodeStringTable& table);
  int m_ObjectDepth = -1;
  int m_ArrayDepth = -1;
};

}  // namespace SCP
