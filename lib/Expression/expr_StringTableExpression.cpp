/*
 * Treats a parameter as a choice among rows of text and converts between row number, row text,
 * control position and stop index. Incoming values pass through entryOfValue, which accepts either
 * a number or a text, and outgoing texts come from entryText. With an empty table the operations
 * fall back to DefaultExpression. Stepping and position conversion return the row's text, whereas
 * fromText, indexToValue and tableIndexToValue return its number, so results of both kinds can be
 * fed back in as values.
 */
#include "expr_StringTableExpression.h"

#include "expr_NumberFormat.h"

#include <algorithm>
#include <cstring>

namespace Expression {

// Pointer and count are normalised together, so a nonzero m_Count implies a non-null table. The
// rows are referenced, not copied, and must outlive the object.
StringTableExpression::StringTableExpression(const StringTableEntry* entries, unsigned count, unsigned positionLow,
                                             unsigned positionHigh)
    : DefaultExpression(positionLow, positionHigh)
    , m_Entries(count == 0 ? nullptr : entries)
    , m_Count(entries == nullptr ? 0 : count)
{
}

StringTableExpression::~StringTableExpression() = default;

// Rows are tried in order against all three of their texts, and the first match wins. A text that
// occurs in two rows therefore always resolves to the lower row.
HResult StringTableExpression::findEntry(unsigned* entry, const char* text) const
{
  if (m_Count == 0)
    return EXPR_E_NO_TABLE;
  if (text == nullptr || text[0] == '\0')
    return EXPR_E_VALUE;
  for (unsigned i = 0; i < m_Count; ++i) {
    const StringTableEntry& row = m_Entries[i];
    if (compareTextNoCase(row.name, text) == 0 || compareTextNoCase(row.alternative, text) == 0 ||
        compareTextNoCase(row.shortText, text) == 0) {
      // A null entry lets a caller merely test whether the text exists.
      if (entry != nullptr)
        *entry = i;
      return EXPR_OK;
    }
  }
  return EXPR_E_VALUE;
}

// A missing alternative or short text falls back to the name, and a missing name becomes an empty
// string. On success *text is thus never null, which is why callers pass it straight to strlen.
HResult StringTableExpression::entryText(const char** text, unsigned entry, int textStyle) const
{
  if (entry >= m_Count)
    return EXPR_E_RANGE;
  const StringTableEntry& row = m_Entries[entry];
  const char* result = nullptr;
  switch (textStyle) {
  case EXPR_STYLE_NAME:
    result = row.name;
    break;
  case EXPR_STYLE_ALTERNATIVE:
    result = row.alternative != nullptr ? row.alternative : row.name;
    break;
  case EXPR_STYLE_SHORT:
    result = row.shortText != nullptr ? row.shortText : row.name;
    break;
  default:
    return EXPR_E_UNSUPPORTED;
  }
  if (text != nullptr)
    *text = result != nullptr ? result : "";
  return EXPR_OK;
}

// Text is looked up, while a number is taken as the row without a check against m_Count. Callers
// must handle a row past the end themselves, either by limiting it or by returning EXPR_E_RANGE.
// The entry pointer must not be null.
HResult StringTableExpression::entryOfValue(std::uint64_t* entry, const HVariant& value) const
{
  if (value.getType() == HVariant::Binary)
    return EXPR_E_RANGE;
  if (value.getType() == HVariant::String) {
    unsigned e = 0;
    const HResult r = findEntry(&e, value.toString());
    if (hlib_failed(r))
      return r;
    *entry = e;
    return EXPR_OK;
  }
  // A negative number is no entry: it reads as a huge one.
  *entry = static_cast<std::uint32_t>(value.toInt());
  return EXPR_OK;
}

HResult StringTableExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                         int delta, int speed, int tableMode) const
{
  if (m_Count == 0)
    return DefaultExpression::stepValue(out, value, attrs, delta, speed, tableMode);
  std::uint64_t e = 0;
  const HResult r = entryOfValue(&e, value);
  if (hlib_failed(r))
    return r;
  // Numbers past the end are first cut to m_Count, one beyond the last row, and then stepped. With
  // 5 rows, -1 reads as 4294967295 and counts as 5, so a delta of -1 gives row 4, the last one.
  // Speed, tableMode and the attributes' range have no influence here.
  const std::int64_t next = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(e, m_Count)) +
                                                         delta,
                                                     0, m_Count - 1);
  // next is a valid row and the style is a known one, so entryText succeeds and text is set.
  const char* text = nullptr;
  (void)entryText(&text, static_cast<unsigned>(next), EXPR_STYLE_ALTERNATIVE);
  if (hlib_failed(out.setString(text, static_cast<int>(std::strlen(text)))))
    return EXPR_E_FAIL;
  return EXPR_OK;
}

HResult StringTableExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                      const ParameterAttributes& attrs, int flags) const
{
  if (m_Count == 0)
    return DefaultExpression::toText(dst, length, dstSize, value, attrs, flags);
  if (length != nullptr)
    *length = 0;
  if (dst == nullptr || dstSize == 0)
    return EXPR_E_BUFFER;
  std::uint64_t e = 0;
  HResult r = entryOfValue(&e, value);
  if (hlib_failed(r))
    return r;
  if (e >= m_Count)
    return EXPR_E_RANGE;
  const char* text = nullptr;
  // Only the style bits choose the text; the complete flags go on to exprAppendUnit.
  r = entryText(&text, static_cast<unsigned>(e), flags & EXPR_TEXT_STYLE_MASK);
  if (hlib_failed(r))
    return r;
  const std::size_t n = std::strlen(text);
  // The terminator needs a byte too, so a text of 3 characters requires a dstSize of at least 4.
  if (n >= dstSize)
    return EXPR_E_BUFFER;
  std::memcpy(dst, text, n + 1);
  if (length != nullptr)
    *length = static_cast<unsigned>(n);
  return exprAppendUnit(dst, length, dstSize, static_cast<unsigned>(n), attrs, flags);
}

HResult StringTableExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                        const ParameterAttributes& attrs) const
{
  // A null or empty text does not reach DefaultExpression even without a table; it gets
  // EXPR_E_VALUE below.
  if (m_Count == 0 && text != nullptr && textLength != 0)
    return DefaultExpression::fromText(out, text, textLength, attrs);
  if (text == nullptr || textLength == 0)
    return EXPR_E_VALUE;
  // The input comes with a length, but findEntry compares terminated strings, so it is copied
  // first.
  char copy[256];
  if (!exprCopyText(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;  // longer than any row
  unsigned e = 0;
  const HResult r = findEntry(&e, copy);
  if (hlib_failed(r))
    return r;
  // The row number is returned as found, without applying the attributes' minimum and maximum.
  out = static_cast<std::uint32_t>(e);
  return EXPR_OK;
}

HResult StringTableExpression::valueToPosition(unsigned* position, const HVariant& value,
                                               const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::valueToPosition(position, value, attrs);
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  std::uint64_t e = 0;
  const HResult r = entryOfValue(&e, value);
  if (hlib_failed(r))
    return r;
  // A single row sits at the low end; spreading it would divide by zero.
  if (m_Count < 2) {
    *position = m_PositionLow;
    return EXPR_OK;
  }
  // Also catches numbers past the table, including negative ones that read as huge, so these show
  // at the high end instead of failing.
  if (e >= m_Count - 1) {
    *position = m_PositionHigh;
    return EXPR_OK;
  }
  // Spreads the rows evenly: with positions 30 to 330 and four rows, row 1 gives 300 * 1 / 3 + 30
  // + 0.5 = 130.5 before conversion to an integer.
  const float x = static_cast<float>(m_PositionHigh - m_PositionLow) * static_cast<float>(e) /
                      static_cast<float>(m_Count - 1) +
                  static_cast<float>(m_PositionLow) + 0.5f;
  *position = exprToUnsigned(x);
  return EXPR_OK;
}

HResult StringTableExpression::positionToValue(HVariant& out, const unsigned* position,
                                               const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::positionToValue(out, position, attrs);
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  if (m_PositionHigh == m_PositionLow)
    return EXPR_E_VALUE;
  const unsigned p = std::clamp(*position, m_PositionLow, m_PositionHigh);
  // The reverse mapping: for the same 30 to 330 and four rows, position 140 gives 110 * 3 / 300 +
  // 0.5 = 1.6 before conversion.
  const unsigned e = exprToUnsigned(static_cast<float>(p - m_PositionLow) * static_cast<float>(m_Count - 1) /
                                              static_cast<float>(m_PositionHigh - m_PositionLow) +
                                          0.5f);
  // entryText must get a valid row here, since its result is ignored and text would otherwise stay
  // null.
  if (e >= m_Count)
    return EXPR_E_VALUE;
  const char* text = nullptr;
  (void)entryText(&text, e, EXPR_STYLE_ALTERNATIVE);
  if (hlib_failed(out.setString(text, static_cast<int>(std::strlen(text)))))
    return EXPR_E_FAIL;
  return EXPR_OK;
}

HResult StringTableExpression::valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                            const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::valueToIndex(index, count, value, attrs);
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  *index = 0;
  // *index is already 0 at this point, so failures below leave a defined stop behind.
  if (count == 0)
    return EXPR_E_VALUE;
  std::uint64_t e = 0;
  const HResult r = entryOfValue(&e, value);
  if (hlib_failed(r))
    return r;
  if (m_Count < 2)
    return EXPR_OK;
  if (e >= m_Count - 1) {
    *index = count - 1;
    return EXPR_OK;
  }
  // With five stops and three rows, row 1 gives 4 * 1 / 2 + 0.5 = 2.5, which the cast cuts to stop
  // 2.
  const double x = static_cast<double>(count - 1) * static_cast<double>(e) / (m_Count - 1) + 0.5;
  *index = std::min(count - 1, static_cast<unsigned>(x));
  return EXPR_OK;
}

HResult StringTableExpression::indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                            const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::indexToValue(out, index, count, attrs);
  if (count < 2) {
    // Unlike most failures in this class, this one also writes out, setting it to row 0.
    out = static_cast<std::uint32_t>(0);
    return EXPR_E_VALUE;
  }
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  // The last stop and anything beyond it select the last row directly, without floating-point
  // rounding.
  if (*index >= count - 1) {
    out = static_cast<std::uint32_t>(m_Count - 1);
    return EXPR_OK;
  }
  // A tie goes to the higher row: with three rows and five stops, stop 1 gives 2 * 1 / 4 + 0.5 =
  // 1.0, hence row 1.
  const float x = static_cast<float>(m_Count - 1) * static_cast<float>(*index) / static_cast<float>(count - 1) + 0.5f;
  out = static_cast<std::uint32_t>(std::min(exprToUnsigned(x), m_Count - 1));
  return EXPR_OK;
}

// Forwards even when rows exist; the table plays no part in segments.
HResult StringTableExpression::valueToSegments(int* segments, unsigned count, const HVariant& value) const
{
  return DefaultExpression::valueToSegments(segments, count, value);
}

HResult StringTableExpression::getExtraInfo(void* info, const HVariant& value) const
{
  return DefaultExpression::getExtraInfo(info, value);
}

// The longest length leaves out the terminator, so a buffer for getTableText needs one byte more.
// It holds for the requested style only, as the fallback to the name can change it. Either output
// pointer may be null.
HResult StringTableExpression::getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const
{
  if (m_Count == 0)
    return DefaultExpression::getTableSize(entries, longestText, textStyle);
  if (entries != nullptr)
    *entries = m_Count;
  if (longestText == nullptr)
    return EXPR_OK;
  *longestText = 0;
  const int style = textStyle & EXPR_TEXT_STYLE_MASK;
  for (unsigned i = 0; i < m_Count; ++i) {
    const char* text = nullptr;
    const HResult r = entryText(&text, i, style);
    if (hlib_failed(r))
      return r;
    *longestText = std::max(*longestText, static_cast<unsigned>(std::strlen(text)));
  }
  return EXPR_OK;
}

HResult StringTableExpression::getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                            int textStyle) const
{
  if (m_Count == 0)
    return DefaultExpression::getTableText(dst, length, dstSize, entry, textStyle);
  if (length != nullptr)
    *length = 0;
  const char* text = nullptr;
  // The row is looked up before dst is examined, so a bad entry reports EXPR_E_RANGE even with a
  // null buffer.
  const HResult r = entryText(&text, entry, textStyle);
  if (hlib_failed(r))
    return r;
  const std::size_t n = std::strlen(text);
  if (dst == nullptr || n >= dstSize)
    return EXPR_E_BUFFER;
  std::memcpy(dst, text, n + 1);
  if (length != nullptr)
    *length = static_cast<unsigned>(n);
  return EXPR_OK;
}

HResult StringTableExpression::tableIndexToValue(HVariant& out, unsigned entry, const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::tableIndexToValue(out, entry, attrs);
  // The limits are inclusive row numbers, compared in signed 64-bit form so that a negative
  // minimum simply admits row 0. With limits 1 to 3, rows 0 and 4 are refused.
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  if (entry >= m_Count || entry < lo || entry > hi)
    return EXPR_E_RANGE;
  out = static_cast<std::uint32_t>(entry);
  return EXPR_OK;
}

HResult StringTableExpression::valueToTableIndex(unsigned* entry, const HVariant& value,
                                                 const ParameterAttributes& attrs) const
{
  if (m_Count == 0)
    return DefaultExpression::valueToTableIndex(entry, value, attrs);
  std::uint64_t e = 0;
  const HResult r = entryOfValue(&e, value);
  if (hlib_failed(r))
    return r;
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  // Numbers and looked-up texts both face the table size and the attributes' range here, in
  // contrast to valueToPosition and valueToIndex, which move rows past the end to the last place.
  if (e >= m_Count || static_cast<std::int64_t>(e) < lo || static_cast<std::int64_t>(e) > hi)
    return EXPR_E_RANGE;
  if (entry != nullptr)
    *entry = static_cast<unsigned>(e);
  return EXPR_OK;
}

unsigned StringTableExpression::getStepCount(const ParameterAttributes& attrs, int tableMode) const
{
  if (m_Count == 0)
    return DefaultExpression::getStepCount(attrs, tableMode);
  // Counts all rows, whatever the table mode and the attributes' range.
  return m_Count;
}

} // namespace Expression
