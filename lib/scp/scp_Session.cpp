/*
 * Decodes command lines, keeps the settings and meter subscriptions of one connection, and writes
 * lines back out. A received line goes through scpDecodeLine into the decoder's key and value
 * tables, where scpIndexOf looks names up; scpWriteLine turns an element list into RAW or JSON
 * text. ScpSessionData owns the decoder, which must match the format, so setFormat replaces both
 * together. Its subscriptions live in a pool sized once by the constructor, and m_List points into
 * that pool in the order of subscription.
 */
#include "scp_Session.h"

#include <cstring>
#include <utility>

namespace SCP {

HResult mergeResults(HResult rc, HResult previous)
{
  if (hlib_failed(previous)) {
    // The mask drops the error bit, so the lower code number wins: 0x80000003 merged with a
    // previous 0x80000005 gives 0x80000003, whichever came first.
    if (hlib_failed(rc) && (rc & 0x7FFFFFFFu) <= (previous & 0x7FFFFFFFu)) return rc;
    return previous;
  }
  // previous is a success from here on. A failed rc is returned at once; otherwise the larger
  // value stays, so an earlier SCP_MODIFIED (1) survives a later SCP_OK (0).
  if (hlib_failed(rc) || static_cast<std::int32_t>(rc) >= static_cast<std::int32_t>(previous)) return rc;
  return previous;
}

std::int32_t scpIndexOf(const ScpUnicodeStringTable& table, const ScpUnicodeString& name)
{
  // An empty name would otherwise match the first empty entry.
  if (name.empty()) return -1;
  for (std::uint32_t i = 0; i < table.count(); ++i) {
    const ScpUnicodeString* entry = table.at(i);
    if (entry != nullptr && entry->text() == name.text()) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t scpIndexOf(const ScpUnicodeStringTable& table, const char* name)
{
  if (name == nullptr) return -1;
  ScpUnicodeString n(SCP_WORD_CAPACITY);
  if (n.assign(name) != 0) return -1;
  // A JSON key arrives with its quotes.
  for (std::uint32_t i = 0; i < table.count(); ++i) {
    const ScpUnicodeString* entry = table.at(i);
    if (entry == nullptr || entry->empty()) continue;
    std::u32string key = entry->text();
    // Only a full pair is removed, so "x" with its quotes compares as x. The size test keeps a key
    // that is one lone quote from being stripped to nothing.
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
    // A key of two quotes is empty once stripped; the test on n keeps an empty name from matching
    // it.
    if (!n.empty() && key == n.text()) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// ---- string table -------------------------------------------------------------

HResult ScpStringTable::init(std::uint32_t count, std::uint32_t capacity)
{
  // Pointers obtained from item() end here. They stay valid across add and clear, which reuse the
  // entries made below.
  m_Entries.clear();
  m_Used = 0;
  if (count == 0) return SCP_E_LINE;
  m_Entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) m_Entries.emplace_back(capacity);
  return SCP_OK;
}

HResult ScpStringTable::add(const ScpUnicodeString& text)
{
  if (m_Used >= m_Entries.size()) return SCP_E_TABLE_FULL;
  m_Entries[m_Used].assignFrom(text);
  ++m_Used;
  return SCP_OK;
}

const ScpUnicodeString* ScpStringTable::item(std::uint32_t index) const
{
  // The bound is m_Used and not the vector size, because clear() leaves the old texts in their
  // entries.
  return index < m_Used ? &m_Entries[index] : nullptr;
}

std::int32_t ScpStringTable::indexOf(const ScpUnicodeString& name) const
{
  if (name.empty()) return -1;
  for (std::uint32_t i = 0; i < m_Used; ++i) {
    if (m_Entries[i].text() == name.text()) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// ---- decoding -------------------------------------------------------------------

HResult scpDecodeLine(ScpAbstractDecoder* decoder, const char* text, std::size_t length)
{
  if (decoder == nullptr || text == nullptr) return SCP_E_LINE;
  // Also clears the lost mark, which would otherwise make the next line fail for a word of the
  // previous one.
  decoder->resetAll();
  HResult r = SCP_FEED_CONTINUE;
  // The first result other than SCP_FEED_CONTINUE ends the loop, so bytes after a finished line
  // are ignored.
  for (std::size_t i = 0; i < length && r == SCP_FEED_CONTINUE; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Works byte by byte: a character of two UTF-8 bytes arrives as two replacement characters.
    // The cast to unsigned above is needed because a signed char would make such bytes negative
    // and miss the test.
    r = decoder->feed(b >= 0x80 ? SCP_REPLACEMENT_CHAR : ScpChar{b});
  }
  if (r == SCP_FEED_CONTINUE) {
    // A RAW line may end with the text; a JSON object may not.
    if (dynamic_cast<ScpDecoderJSON*>(decoder) != nullptr) return SCP_E_LINE;
    r = decoder->feed('\n');
  }
  if (r != SCP_FEED_LINE_COMPLETE) return SCP_E_LINE;
  // The decoder can report a complete line although a word was dropped, so the mark is checked
  // after completion. A decoder of neither checked type passes without this check.
  if (const auto* raw = dynamic_cast<const ScpLineDecoderRAW*>(decoder); raw != nullptr && raw->lost()) {
    return SCP_E_LINE;
  }
  if (const auto* json = dynamic_cast<const ScpLineDecoderJSON*>(decoder); json != nullptr && json->lost()) {
    return SCP_E_LINE;
  }
  return SCP_OK;
}

// ---- session -------------------------------------------------------------------

ScpSessionData::ScpSessionData(std::uint32_t subscriptionCapacity, std::uint32_t format)
    : m_Format(format == 0 ? 0 : 1), m_Pool(subscriptionCapacity)
{
  // If the allocation fails the pointer stays null, and scpDecodeLine answers a null decoder with
  // SCP_E_LINE.
  if (m_Format == 0) {
    m_pDecoder.reset(new (std::nothrow) ScpLineDecoderRAW());
  } else {
    m_pDecoder.reset(new (std::nothrow) ScpLineDecoderJSON());
  }
  // The list holds at most one pointer per pool entry, so push_back in addMeter never has to
  // allocate.
  m_List.reserve(subscriptionCapacity);
}

bool ScpSessionData::decoderLost() const
{
  if (const auto* raw = dynamic_cast<const ScpLineDecoderRAW*>(m_pDecoder.get())) return raw->lost();
  if (const auto* json = dynamic_cast<const ScpLineDecoderJSON*>(m_pDecoder.get())) return json->lost();
  return false;
}

HResult ScpSessionData::setFormat(std::uint32_t format)
{
  const std::uint32_t wanted = format == 0 ? 0 : 1;
  if (wanted == m_Format) return SCP_OK;
  // The move destroys the decoder retired by the change before. Pointers into a decoder's tables
  // therefore outlive one format change, but not two.
  m_pRetired = std::move(m_pDecoder);
  if (wanted == 0) {
    m_pDecoder.reset(new (std::nothrow) ScpLineDecoderRAW());
  } else {
    m_pDecoder.reset(new (std::nothrow) ScpLineDecoderJSON());
  }
  m_Format = wanted;
  return SCP_OK;
}

HResult ScpSessionData::setEncoding(std::uint32_t encoding)
{
  if (encoding > 1) return SCP_E_RANGE;
  m_Encoding = encoding;
  return SCP_OK;
}

HResult ScpSessionData::setValueType(std::uint32_t valueType)
{
  if (valueType > 1) return SCP_E_RANGE;
  m_ValueType = valueType;
  return SCP_OK;
}

HResult ScpSessionData::setResolution(std::uint32_t resolution)
{
  // Kept within the signed range as well: the resolution travels as a
  // 32-bit signed argument to the providers.
  if (resolution < 100 || resolution > 0x7FFFFFFFu) return SCP_E_RANGE;
  m_Resolution = resolution;
  return SCP_OK;
}

HResult ScpSessionData::setKeepAlive(std::uint32_t periodMs)
{
  // A refused period leaves both the stored value and the running timer as they were.
  if (periodMs < 2000) return SCP_E_RANGE;
  m_KeepAlive = periodMs;
  m_KeepAliveTimer.stop();
  return hlib_failed(m_KeepAliveTimer.start(periodMs)) ? SCP_E_BASE : SCP_OK;
}

const ScpMeterSubscription* ScpSessionData::findMeter(std::int32_t meter) const
{
  // Searches the list and not the pool, so looking for -1 finds no free entry.
  for (const ScpMeterSubscription* s : m_List) {
    if (s->meter == meter) return s;
  }
  return nullptr;
}

HResult ScpSessionData::addMeter(std::int32_t meter, std::int32_t interval)
{
  // The cast folds two checks into one: -1 becomes 0xFFFFFFFF and fails like any index past the
  // end. With a pool of 64, 63 is accepted and 64 refused.
  if (static_cast<std::uint32_t>(meter) >= m_Pool.size()) return SCP_E_ADDRESS;
  for (ScpMeterSubscription* s : m_List) {
    // A repeated request renews the existing entry, which keeps a meter from being listed twice.
    // The lifetime starts over, while a periodic timer that is still running is not started again.
    if (s->meter == meter) {
      s->interval = interval;
      s->lifetime.stop();
      (void)s->lifetime.start(SCP_SUBSCRIPTION_LIFETIME_MS);
      if (!s->periodic.running()) (void)s->periodic.start(static_cast<std::uint32_t>(interval));
      return SCP_OK;
    }
  }
  // Takes the first free entry, so an entry's place in the pool says nothing about its meter
  // number. The pool is never resized, which keeps the pointers in m_List valid.
  for (ScpMeterSubscription& s : m_Pool) {
    if (s.meter < 0) {
      s.meter = meter;
      s.interval = interval;
      (void)s.lifetime.start(SCP_SUBSCRIPTION_LIFETIME_MS);
      (void)s.periodic.start(static_cast<std::uint32_t>(interval));
      m_List.push_back(&s);
      return SCP_OK;
    }
  }
  // Cannot happen: the pool has one entry per servable index.
  return SCP_E_ADDRESS;
}

HResult ScpSessionData::removeMeter(std::int32_t meter)
{
  if (static_cast<std::uint32_t>(meter) >= m_Pool.size()) return SCP_E_ADDRESS;
  for (auto it = m_List.begin(); it != m_List.end(); ++it) {
    if ((*it)->meter == meter) {
      (*it)->meter = -1;
      (*it)->interval = 0;
      (*it)->periodic.stop();
      (*it)->lifetime.stop();
      // Erasing invalidates the iterator, hence the break. A meter that was not subscribed also
      // ends in SCP_OK.
      m_List.erase(it);
      break;
    }
  }
  return SCP_OK;
}

// ---- line writer ----------------------------------------------------------------

static HResult scpPut(ScpOutputStream* out, const char* text)
{
  const std::size_t n = std::strlen(text);
  if (out == nullptr || !out->isAllocated()) return SCP_E_OUTPUT;
  if (n == 0) return SCP_OK;
  return hlib_failed(out->write(reinterpret_cast<const unsigned char*>(text), static_cast<std::uint32_t>(n)))
             ? SCP_E_OUTPUT
             : SCP_OK;
}

HResult scpWriteLine(const ScpElementList& list, std::uint32_t mask, bool json, bool utf8, ScpOutputStream* out)
{
  bool first = true;
  if (json && hlib_failed(scpPut(out, "{"))) return SCP_E_OUTPUT;
  for (std::uint32_t i = 0; i < list.count(); ++i) {
    const ScpElement* e = list.at(i);
    if (e == nullptr || !list.testFlags(i, mask) || !e->isSet()) continue;
    // Applies to RAW only; in JSON an empty array still gets its key and goes through encode.
    if (!json) {
      const auto* items = dynamic_cast<const IScpItemCount*>(e);
      if (items != nullptr && items->itemCount() == 0) continue;
    }
    // The separator goes before each element but the first one written, so skipped elements leave
    // no doubled or trailing separator. Elements x and y holding 0 and 1 give {"x":0,"y":1}.
    if (!first && hlib_failed(scpPut(out, json ? "," : " "))) return SCP_E_OUTPUT;
    first = false;
    if (json) {
      if (hlib_failed(scpPut(out, "\"")) || hlib_failed(scpPut(out, e->getName() != nullptr ? e->getName() : "")) ||
          hlib_failed(scpPut(out, "\":"))) {
        return SCP_E_OUTPUT;
      }
    }
    if (hlib_failed(e->encode(json ? 1 : 0, utf8, out))) return SCP_E_OUTPUT;
  }
  if (json && hlib_failed(scpPut(out, "}"))) return SCP_E_OUTPUT;
  return SCP_OK;
}

}  // namespace SCP
