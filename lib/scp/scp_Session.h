#pragma once

// Shared pieces of the SCP server and client command sets: result codes and
// element roles, the string table handed to providers, the per-connection
// settings with their meter subscriptions, line decoders that report lost
// words, and the reply/request line writer. One thread per connection; no
// locks.

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SCP {

// Result codes of both command sets.
constexpr HResult SCP_OK = 0;
constexpr HResult SCP_MODIFIED = 1;
constexpr HResult SCP_E_BASE = 0x80000000u;       // base command executed; release failed
constexpr HResult SCP_E_ALLOC = 0x80000001u;      // allocation failed, element list full
constexpr HResult SCP_E_TABLE_FULL = 0x80000002u; // string table full
constexpr HResult SCP_E_LINE = 0x80000003u;       // line does not fit the command
constexpr HResult SCP_E_RANGE = 0x80000004u;      // value out of range, provider refused
constexpr HResult SCP_E_ADDRESS = 0x80000005u;    // no such parameter/meter, array full, index beyond list
constexpr HResult SCP_E_OUTPUT = 0x80000006u;     // reply output full

// Element roles of the server commands.
constexpr std::uint32_t SCP_ROLE_ARGUMENT = 0x01;
constexpr std::uint32_t SCP_ROLE_ANSWER = 0x02;
constexpr std::uint32_t SCP_ROLE_REST = 0x80;
// Element roles of the client commands.
constexpr std::uint32_t SCP_ROLE_REQUEST = 0x08;
constexpr std::uint32_t SCP_ROLE_REPLY = 0x10;
constexpr std::uint32_t SCP_ROLE_RESPONSE = 0x20;

// Hard limits of a decoded line and of the arrays built from it.
constexpr std::uint32_t SCP_MAX_TOKENS = 64;
constexpr std::uint32_t SCP_MAX_ARRAY_VALUES = 200;
constexpr std::uint32_t SCP_MAX_METER_BYTES = 150;
constexpr std::uint32_t SCP_MAX_EVENT_WORDS = 8;
constexpr std::uint32_t SCP_EVENT_WORD_CAPACITY = 32;
constexpr std::uint32_t SCP_VALUE_TEXT_CAPACITY = 33;  // display text buffers: 32 characters + end
constexpr std::uint32_t SCP_ADDRESS_CAPACITY = 201;

// The larger of two results as the command sets combine them: an error wins
// over a success, of two errors the lower code number, of two successes the
// larger value.
[[nodiscard]] HResult mergeResults(HResult rc, HResult previous);

// Index of the first entry of a decoded table whose text equals name as a
// whole (code points compared exactly); -1 when none, or for an empty name.
[[nodiscard]] std::int32_t scpIndexOf(const ScpUnicodeStringTable& table, const ScpUnicodeString& name);
[[nodiscard]] std::int32_t scpIndexOf(const ScpUnicodeStringTable& table, const char* name);

// A table of strings of one fixed capacity, handed to providers and
// receivers (the event data words). Entries are allocated once by init.
class ScpStringTable {
public:
  ScpStringTable() = default;
  ScpStringTable(const ScpStringTable&) = delete;
  ScpStringTable& operator=(const ScpStringTable&) = delete;

  // 0x80000003 (table left empty) for a count of 0; 0x80000001 when the
  // entries cannot be allocated.
  [[nodiscard]] HResult init(std::uint32_t count, std::uint32_t capacity);
  // 0x80000002 when every entry is in use; characters beyond the capacity
  // are not copied.
  [[nodiscard]] HResult add(const ScpUnicodeString& text);
  void clear() { m_Used = 0; }
  // Null for an index not below the number in use.
  [[nodiscard]] const ScpUnicodeString* item(std::uint32_t index) const;
  // The first entry in use whose text equals name as a whole; -1 when none.
  [[nodiscard]] std::int32_t indexOf(const ScpUnicodeString& name) const;
  [[nodiscard]] std::uint32_t count() const { return m_Used; }
  [[nodiscard]] std::uint32_t allocated() const { return static_cast<std::uint32_t>(m_Entries.size()); }

private:
  std::vector<ScpUnicodeString> m_Entries;
  std::uint32_t m_Used = 0;
};

// Decoders that remember a word lost to a limit of the line: a 65th token,
// a token longer than its table entry (64 characters, keys 20) or a word
// longer than 256 characters. resetAll clears the mark; a line whose mark is
// set must be refused as a whole.
template <class Base>
class ScpCheckedDecoder : public Base {
public:
  void resetAll() override
  {
    Base::resetAll();
    m_Lost = false;
  }
  [[nodiscard]] HResult feed(ScpChar c) override
  {
    const std::uint32_t before = this->m_Word.size();
    const std::uint32_t keys = this->keys().count();
    const std::uint32_t values = this->values().count();
    const HResult r = Base::feed(c);
    if (before == SCP_WORD_CAPACITY && this->m_Word.size() == before) {
      m_Lost = true;  // a character did not fit the word
    }
    if (before > 0 && this->m_Word.size() == 0) {
      const bool keyAdded = this->keys().count() > keys;
      const bool valueAdded = this->values().count() > values;
      if (keyAdded && before > SCP_KEY_CAPACITY) m_Lost = true;
      if (valueAdded && before > SCP_VALUE_CAPACITY) m_Lost = true;
      if (!keyAdded && !valueAdded &&
          (keys >= SCP_TABLE_ENTRIES || values >= SCP_TABLE_ENTRIES)) {
        m_Lost = true;
      }
    }
    return r;
  }
  [[nodiscard]] bool lost() const { return m_Lost; }

private:
  bool m_Lost = false;
};
using ScpLineDecoderRAW = ScpCheckedDecoder<ScpDecoderRAW>;
using ScpLineDecoderJSON = ScpCheckedDecoder<ScpDecoderJSON>;

// Decodes one line: resets the decoder and feeds the bytes up to and
// including the first line end (a JSON line ends at its closing brace).
// 0 for a complete line; 0x80000003 for a line that is incomplete, has a
// structure error, or lost a word to a limit (decoder->lost()).
[[nodiscard]] HResult scpDecodeLine(ScpAbstractDecoder* decoder, const char* text, std::size_t length);

struct ScpMeterSubscription {
  std::int32_t meter = -1;  // -1: a free entry
  std::int32_t interval = 0;
  ScpTimer periodic;
  ScpTimer lifetime;
};

constexpr std::uint32_t SCP_SUBSCRIPTION_LIFETIME_MS = 10000;

// The settings and meter subscriptions of one connection.
class ScpSessionData {
public:
  // subscriptionCapacity: the number of meter indices served (0..n-1).
  explicit ScpSessionData(std::uint32_t subscriptionCapacity = 64, std::uint32_t format = 0);
  ScpSessionData(const ScpSessionData&) = delete;
  ScpSessionData& operator=(const ScpSessionData&) = delete;

  [[nodiscard]] HResult setFormat(std::uint32_t format);
  [[nodiscard]] HResult setEncoding(std::uint32_t encoding);
  [[nodiscard]] HResult setValueType(std::uint32_t valueType);
  [[nodiscard]] HResult setResolution(std::uint32_t resolution);
  [[nodiscard]] HResult setKeepAlive(std::uint32_t periodMs);
  [[nodiscard]] HResult addMeter(std::int32_t meter, std::int32_t interval);
  [[nodiscard]] HResult removeMeter(std::int32_t meter);

  [[nodiscard]] std::uint32_t format() const { return m_Format; }
  // The decoder matching the format (null when none could be made).
  [[nodiscard]] ScpAbstractDecoder* decoder() const { return m_pDecoder.get(); }
  // True when the decoder lost a word of its current line to a limit.
  [[nodiscard]] bool decoderLost() const;
  [[nodiscard]] std::uint32_t encoding() const { return m_Encoding; }
  [[nodiscard]] std::uint32_t valueType() const { return m_ValueType; }
  [[nodiscard]] std::int32_t resolution() const { return static_cast<std::int32_t>(m_Resolution); }
  [[nodiscard]] std::uint32_t keepAlive() const { return m_KeepAlive; }
  [[nodiscard]] const ScpTimer& keepAliveTimer() const { return m_KeepAliveTimer; }

  [[nodiscard]] std::uint32_t subscriptionCapacity() const { return static_cast<std::uint32_t>(m_Pool.size()); }
  [[nodiscard]] std::uint32_t subscriptionCount() const { return static_cast<std::uint32_t>(m_List.size()); }
  // In list order; null past the count.
  [[nodiscard]] const ScpMeterSubscription* subscription(std::uint32_t i) const
  {
    return i < m_List.size() ? m_List[i] : nullptr;
  }
  [[nodiscard]] const ScpMeterSubscription* findMeter(std::int32_t meter) const;

private:
  std::uint32_t m_Format = 0;
  std::unique_ptr<ScpAbstractDecoder> m_pDecoder;
  // The decoder a format change replaced: the line it decoded may still be
  // in use by the command that changed the format (its key and value
  // tables), so it lives until the next change or the session's end.
  std::unique_ptr<ScpAbstractDecoder> m_pRetired;
  std::uint32_t m_Encoding = 0;
  std::uint32_t m_ValueType = 0;
  std::uint32_t m_Resolution = 1000;
  std::uint32_t m_KeepAlive = 10000;
  ScpTimer m_KeepAliveTimer;
  std::vector<ScpMeterSubscription> m_Pool;
  std::vector<ScpMeterSubscription*> m_List;
};

// Elements holding a variable number of items (arrays) report how many they
// hold: an empty one writes nothing in a RAW line, not even a separator.
class IScpItemCount {
public:
  virtual ~IScpItemCount() = default;
  [[nodiscard]] virtual std::uint32_t itemCount() const = 0;
};

// Writes the elements of list whose role shares a bit with mask and that
// hold a value, in list order: RAW form separated by blanks, JSON form as
// one object {"name":value,...}. 0x80000006 when the output is full.
[[nodiscard]] HResult scpWriteLine(const ScpElementList& list, std::uint32_t mask, bool json, bool utf8,
                                   ScpOutputStream* out);

}  // namespace SCP
