/*
 * Maps numeric parameter values onto ascending tables of raw values, so that adjusting, stepping,
 * typing text and moving a control end on table entries. Each operation first checks hasTables()
 * and hands over to DefaultExpression when there is none. Otherwise the value goes through
 * readValue into 64-bit form, an index is found by nearestIndex or fractionalIndex, and writeValue
 * stores the result in the variant type that matches T. Adjusting, stepping and the step count
 * choose their table by tableMode, while positions and stops use the display table. The objects
 * hold only pointers to the tables, so the tables must outlive them.
 */
#include "expr_NumericTableExpression.h"

#include "expr_NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Expression {

namespace {

// Picks the printer by element type; the final branch serves std::uint32_t. The narrowing casts
// lose nothing because toText passes a value that readValue has already brought into T's range.
template <typename T>
unsigned exprTablePrint(char* dst, unsigned size, std::int64_t v, unsigned decimals)
{
  if constexpr (std::is_same_v<T, std::int16_t>)
    return formatSigned16(dst, size, static_cast<int>(v), decimals);
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return formatUnsigned16(dst, size, static_cast<unsigned>(v), decimals);
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return formatSigned32(dst, size, static_cast<int>(v), decimals);
  else
    return formatUnsigned32(dst, size, static_cast<unsigned>(v), decimals);
}

// Binary search of an ascending table between the entries lo and hi, which
// must hold values[lo] < v < values[hi]. True with lo the index when an entry
// equals v; else false with lo and hi the neighbours of v.
template <typename T>
bool exprTableBracket(const T* values, std::int64_t v, unsigned& lo, unsigned& hi)
{
  // The strict bounds on both sides hold through each pass, so when lo and hi become adjacent v
  // lies between two entries and equals neither.
  while (hi - lo > 1) {
    const unsigned middle = (lo + hi) / 2;
    if (v == values[middle]) {
      lo = middle;
      return true;
    }
    if (v < values[middle])
      hi = middle;
    else
      lo = middle;
  }
  return false;
}

} // namespace

// Pointer and count are normalised against each other, so a nonzero count implies a non-null
// table. The rest of the class relies on this and tests counts only.
template <typename T>
NumericTableExpressionT<T>::NumericTableExpressionT(unsigned positionLow, unsigned positionHigh, const T* coarseTable,
                                                    unsigned coarseCount, const T* fineTable, unsigned fineCount)
    : DefaultExpression(positionLow, positionHigh)
    , m_CoarseTable(coarseCount == 0 ? nullptr : coarseTable)
    , m_CoarseCount(coarseTable == nullptr ? 0 : coarseCount)
    , m_FineTable(fineCount == 0 ? nullptr : fineTable)
    , m_FineCount(fineTable == nullptr ? 0 : fineCount)
{
}

template <typename T>
NumericTableExpressionT<T>::~NumericTableExpressionT() = default;

template <typename T>
typename NumericTableExpressionT<T>::Table NumericTableExpressionT<T>::selectTable(int tableMode) const
{
  const Table coarse{m_CoarseTable, m_CoarseCount};
  const Table fine{m_FineTable, m_FineCount};
  // The result has a nonzero count whenever hasTables() is true, so callers that checked it may
  // index the table and compute count - 1 without wrapping.
  if (tableMode == EXPR_TABLE_FINE)
    return fine.count != 0 ? fine : coarse;
  return coarse.count != 0 ? coarse : fine;
}

template <typename T>
typename NumericTableExpressionT<T>::Table NumericTableExpressionT<T>::displayTable() const
{
  return m_FineCount != 0 ? Table{m_FineTable, m_FineCount} : Table{m_CoarseTable, m_CoarseCount};
}

template <typename T>
std::int64_t NumericTableExpressionT<T>::limitToType(std::int64_t v)
{
  // The explicit std::int64_t converts both limits before comparing, which keeps the std::uint32_t
  // maximum of 4294967295 positive beside signed values.
  return std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// Other types saturate: a toInt() result of 40000 reads as 32767 for std::int16_t, and -5 reads as
// 0 for std::uint16_t. Only std::uint32_t reinterprets the bits, so -1 reads as 4294967295.
template <typename T>
std::int64_t NumericTableExpressionT<T>::readValue(const HVariant& value)
{
  // An unsigned 32-bit parameter uses the whole word.
  if constexpr (std::is_same_v<T, std::uint32_t>)
    return static_cast<std::uint32_t>(value.toInt());
  else
    return limitToType(value.toInt());
}

template <typename T>
void NumericTableExpressionT<T>::writeValue(HVariant& out, std::int64_t v)
{
  if constexpr (std::is_signed_v<T>)
    out = static_cast<std::int32_t>(v);
  else
    out = static_cast<std::uint32_t>(v);
}

// Finds the bracketing entries and compares v with their midpoint. With neighbours 10 and 20, 15
// gives the entry 10 and 16 gives the entry 20. An empty table also returns 0, so the caller must
// check the count before reading that entry.
template <typename T>
unsigned NumericTableExpressionT<T>::nearestIndex(const Table& table, std::int64_t v)
{
  const unsigned n = table.count;
  if (n == 0 || v <= table.values[0])
    return 0;
  // The two end tests establish the strict bounds that exprTableBracket requires. They also settle
  // every value for a one-entry table, so the search starts with at least two entries.
  if (v >= table.values[n - 1])
    return n - 1;
  unsigned lo = 0;
  unsigned hi = n - 1;
  if (exprTableBracket(table.values, v, lo, hi))
    return lo;
  const double midpoint = (static_cast<double>(table.values[lo]) + table.values[hi]) / 2.0;
  return static_cast<double>(v) > midpoint ? hi : lo;
}

// Gives the place of v in the table with linear interpolation between neighbours: in 10, 20, 40
// the value 30 gives 1.5. Values outside the table stick to 0 or to the last index.
template <typename T>
double NumericTableExpressionT<T>::fractionalIndex(const Table& table, std::int64_t v)
{
  const unsigned n = table.count;
  if (n == 0 || v <= table.values[0])
    return 0.0;
  if (v >= table.values[n - 1])
    return n - 1;
  unsigned lo = 0;
  unsigned hi = n - 1;
  if (exprTableBracket(table.values, v, lo, hi))
    return lo;
  const double below = table.values[lo];
  // The divisor is positive because the search left values[lo] < v < values[hi].
  return lo + (static_cast<double>(v) - below) / (static_cast<double>(table.values[hi]) - below);
}

template <typename T>
unsigned NumericTableExpressionT<T>::nearestDisplayIndex(std::int64_t v) const
{
  return nearestIndex(displayTable(), v);
}

template <typename T>
T NumericTableExpressionT<T>::displayEntry(unsigned i) const
{
  const Table t = displayTable();
  if (t.count == 0)
    return 0;
  return t.values[std::min(i, t.count - 1)];
}

template <typename T>
unsigned NumericTableExpressionT<T>::displayCount() const
{
  return displayTable().count;
}

template <typename T>
HResult NumericTableExpressionT<T>::adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                                int tableMode) const
{
  if (!hasTables())
    return DefaultExpression::adjustValue(out, value, attrs, tableMode);
  const Table t = selectTable(tableMode);
  // The argument is computed in full before out is written, so out and value may be the same
  // variant.
  writeValue(out, t.values[nearestIndex(t, readValue(value))]);
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                              int delta, int speed, int tableMode) const
{
  if (!hasTables())
    return DefaultExpression::stepValue(out, value, attrs, delta, speed, tableMode);
  const Table t = selectTable(tableMode);
  const std::int64_t i = nearestIndex(t, readValue(value));
  // A speed of 0 is passed on as 1.
  const std::int64_t factor = getAccelerationFactor(attrs, speed == 0 ? 1 : speed, tableMode);
  // Signed 64-bit arithmetic lets a downward step go below 0 before it is limited. From index 8 of
  // 10 entries, a step of 3 aims at 11 and ends at 9.
  const std::int64_t next = std::clamp<std::int64_t>(i + factor * delta, 0, t.count - 1);
  std::int64_t v = t.values[next];
  // The attributes' limits come after the table lookup, so the result may be a value that is not
  // an entry: stepping up from 20 in 10, 20, 30 with a maximum of 25 gives 25. If the limits
  // cross, the maximum wins.
  const std::int64_t lo = readValue(attrs.minimum);
  const std::int64_t hi = readValue(attrs.maximum);
  if (v < lo)
    v = lo;
  if (v > hi)
    v = hi;
  writeValue(out, v);
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                           const ParameterAttributes& attrs, int flags) const
{
  if (!hasTables())
    return DefaultExpression::toText(dst, length, dstSize, value, attrs, flags);
  if (length != nullptr)
    *length = 0;
  const unsigned printed = exprTablePrint<T>(dst, dstSize, readValue(value), decimalsOfScaling(attrs.scaling));
  if (printed == 0)
    return EXPR_E_BUFFER;
  if (length != nullptr)
    *length = printed;
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::fromText(HVariant& out, const char* text, unsigned textLength,
                                             const ParameterAttributes& attrs) const
{
  if (!hasTables())
    return DefaultExpression::fromText(out, text, textLength, attrs);
  if (text == nullptr)
    return EXPR_E_VALUE;
  int error = 0;
  const double number = parseNumber(text, textLength, &error);
  if (error != 0)
    return EXPR_E_VALUE;
  // The typed number is scaled to raw units and limited to T's range before it enters the variant:
  // 1.5 with a scaling of 100 becomes 150.
  const std::int64_t raw = exprRoundLimited(number * attrs.scaling, std::numeric_limits<T>::min(),
                                            std::numeric_limits<T>::max());
  HVariant v;
  writeValue(v, raw);
  // Goes through adjustValue for the fine-table lookup, so the attributes' minimum and maximum are
  // not applied to typed text.
  return adjustValue(out, v, attrs, EXPR_TABLE_FINE);
}

template <typename T>
HResult NumericTableExpressionT<T>::valueToPosition(unsigned* position, const HVariant& value,
                                                    const ParameterAttributes& attrs) const
{
  if (!hasTables())
    return DefaultExpression::valueToPosition(position, value, attrs);
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const std::int64_t v = readValue(value);
  // The attributes' range only decides the two end positions. A value inside it is placed by its
  // index in the whole table, so the minimum itself need not land on m_PositionLow.
  if (v < readValue(attrs.minimum)) {
    *position = m_PositionLow;
    return EXPR_OK;
  }
  if (v > readValue(attrs.maximum)) {
    *position = m_PositionHigh;
    return EXPR_OK;
  }
  const Table t = displayTable();
  // A single entry has no spread, and count - 1 would be a zero divisor below.
  if (t.count < 2) {
    *position = m_PositionLow;
    return EXPR_OK;
  }
  // With five entries and positions 0 to 120, index 2 gives 2 / 4 * 120 = 60; the added 0.5 is for
  // rounding.
  const double x = fractionalIndex(t, v);
  *position = exprToUnsigned(x / (t.count - 1) * (m_PositionHigh - m_PositionLow) + m_PositionLow + 0.5);
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::positionToValue(HVariant& out, const unsigned* position,
                                                    const ParameterAttributes& attrs) const
{
  if (!hasTables())
    return DefaultExpression::positionToValue(out, position, attrs);
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  // Without any travel the fraction below would divide by zero.
  if (m_PositionHigh == m_PositionLow)
    return EXPR_E_VALUE;
  const Table t = displayTable();
  const unsigned p = std::clamp(*position, m_PositionLow, m_PositionHigh);
  const float fraction = static_cast<float>(p - m_PositionLow) / static_cast<float>(m_PositionHigh - m_PositionLow);
  // Rounds to the nearest entry: with positions 30 to 330 and four entries, position 140 gives 110
  // / 300 * 3 + 0.5 = 1.6, hence entry 1. The attributes' range is not applied.
  const unsigned index = static_cast<unsigned>(fraction * static_cast<float>(t.count - 1) + 0.5f);
  writeValue(out, t.values[std::min(index, t.count - 1)]);
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                                 const ParameterAttributes& attrs) const
{
  if (!hasTables())
    return DefaultExpression::valueToIndex(index, count, value, attrs);
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  if (count == 0) {
    *index = 0;
    return EXPR_E_VALUE;
  }
  const Table t = displayTable();
  // Stops run between the fractional indexes of minimum and maximum. For entries 10 to 50 in tens,
  // a range of 20 to 40 and five stops, a = 1 and b = 3; the value 30 has k = 2, so q = 0.5 and
  // the stop is 2.
  const double a = fractionalIndex(t, readValue(attrs.minimum));
  const double b = fractionalIndex(t, readValue(attrs.maximum));
  const double k = nearestIndex(t, readValue(value));
  // A value below the minimum counts as the first stop, and an empty or reversed range divides by
  // 1 instead of zero.
  const double q = std::max(k - a, 0.0) / (b - a > 0.0 ? b - a : 1.0);
  *index = std::min(count - 1, exprToUnsigned(q * (count - 1) + 0.5));
  return EXPR_OK;
}

template <typename T>
HResult NumericTableExpressionT<T>::indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                                 const ParameterAttributes& attrs) const
{
  if (!hasTables())
    return DefaultExpression::indexToValue(out, index, count, attrs);
  if (count < 2)
    return EXPR_E_VALUE;
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  const Table t = displayTable();
  const double a = fractionalIndex(t, readValue(attrs.minimum));
  const double b = fractionalIndex(t, readValue(attrs.maximum));
  // Reverses valueToIndex: with the same five stops and a = 1, b = 3, stop 2 gives 0.5 * 2 + 1 +
  // 0.5 = 2.5, hence entry 2.
  const double x = static_cast<double>(*index) / (count - 1) * (b - a) + a + 0.5;
  // The cap is needed because *index is not checked against count.
  const unsigned j = std::min(exprToUnsigned(x), t.count - 1);
  writeValue(out, t.values[j]);
  return EXPR_OK;
}

template <typename T>
unsigned NumericTableExpressionT<T>::getStepCount(const ParameterAttributes& attrs, int tableMode) const
{
  if (!hasTables())
    return DefaultExpression::getStepCount(attrs, tableMode);
  return selectTable(tableMode).count;
}

// The member bodies are visible only in this source file, and the header declares these
// instantiations extern. Another element type needs a line in both places, or its users will not
// link.
template class NumericTableExpressionT<std::int16_t>;
template class NumericTableExpressionT<std::uint16_t>;
template class NumericTableExpressionT<std::int32_t>;
template class NumericTableExpressionT<std::uint32_t>;

} // namespace Expression
