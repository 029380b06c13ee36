/*
 * Converts a parameter's integer value to and from text, control positions and list indices, and
 * moves it by steps, using the limits, step, scaling and unit in its attributes. Typed text and
 * stepping both end in adjustValue, which holds the result within the limits and snaps it to the
 * step grid; conversions from a position or index do not snap. Sums and differences are formed in
 * 64 bits or in double and limited before they are narrowed to 32 bits. The object itself holds
 * only its position range, fixed at construction. The table methods report that there is no table
 * and set their outputs to zero.
 */
#include "expr_DefaultExpression.h"

#include "expr_NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Expression {

namespace {

// Indexed by speed - 1. Each entry is the share of the way from the full step count down to 10
// that getAccelerationFactor goes, so 0.0 at speed 1 means no acceleration.
constexpr double kExprAccelerationTable[10] = {0.0,         0.516251755, 0.635580464, 0.717790849, 0.782491337,
                                               0.836666812, 0.883704193, 0.925530964, 0.963359838, 0.998008623};

// Kept as 64-bit values so that comparisons and clamps against them happen before any narrowing.
constexpr std::int64_t kExprInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kExprInt32Max = std::numeric_limits<std::int32_t>::max();

} // namespace

// Cuts off the fraction, so callers that want rounding add 0.5 first. The inverted test also sends
// NaN to 0, and large values saturate, because casting a double outside the target range is
// undefined.
unsigned exprToUnsigned(double x)
{
  if (!(x > 0.0))
    return 0;
  if (x >= 4294967295.0)
    return 0xFFFFFFFFu;
  return static_cast<unsigned>(x);
}

// Reads an optional sign, digits and a decimal point, independent of the locale, and stops at the
// first other character. "-3.25 dB" therefore gives -3.25, and a text without digits gives 0. The
// text needs no terminator as long as the length is right.
double exprParseDecimal(const char* text, unsigned length)
{
  unsigned i = 0;
  while (i < length && text[i] != '\0' && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double number = 0.0;
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    number = number * 10.0 + (text[i] - '0');
    ++i;
  }
  if (i < length && text[i] == '.') {
    ++i;
    double weight = 0.1;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
      number += (text[i] - '0') * weight;
      weight *= 0.1;
      ++i;
    }
  }
  return negative ? -number : number;
}

IExpression::~IExpression() = default;

// Snaps v to the nearer multiple of step, counted from zero and not from low; a tie goes to the
// upper one. With step 5, 7 lies between 5 and 10 and gives 5, while -7 lies between -10 and -5
// and gives -5. The caller must make sure that v lies within low and high.
std::int32_t exprSnapToGrid(std::int64_t v, std::int64_t step, std::int64_t low, std::int64_t high)
{
  // A step of 0 counts as 1, which avoids the division by zero, and the sign of the step is
  // ignored.
  const std::int64_t s = step == 0 ? 1 : (step < 0 ? -step : step);
  const std::int64_t q = v / s;
  std::int64_t below;
  std::int64_t above;
  // Integer division truncates towards zero, so the quotient gives the lower neighbour for
  // positive values but the upper one for negative values.
  if (v >= 0) {
    below = q * s;
    above = below + s;
  } else {
    above = q * s;
    below = above - s;
  }
  if (below < low)
    below = low;
  // Also when the lower neighbour was moved up: a range narrower than one
  // step must not deliver a neighbour above the maximum.
  above = std::min(above, high);
  const std::int64_t result = (v - below < above - v) ? below : above;
  return static_cast<std::int32_t>(std::clamp(result, kExprInt32Min, kExprInt32Max));
}

// Halves round away from zero. The limits are tested before the cast, which would be undefined for
// a value that does not fit; NaN gives 0 or the nearest limit.
std::int64_t exprRoundLimited(double x, std::int64_t low, std::int64_t high)
{
  if (std::isnan(x))
    return std::clamp<std::int64_t>(0, low, high);
  const double r = std::round(x);
  if (r <= static_cast<double>(low))
    return low;
  if (r >= static_cast<double>(high))
    return high;
  return static_cast<std::int64_t>(r);
}

// Copies the whole text or nothing: if it does not fit, the buffer is left as an empty string. A
// null text counts as empty and succeeds.
bool exprCopyText(char* buffer, unsigned size, const char* text, unsigned textLength)
{
  if (buffer == nullptr || size == 0)
    return false;
  buffer[0] = '\0';
  if (text == nullptr)
    return true;
  unsigned n = 0;
  while (n < textLength && text[n] != '\0') {
    // Keeps one place for the terminator, so a buffer of 4 takes "abc" but refuses "abcd".
    if (n + 1 >= size) {
      buffer[0] = '\0';
      return false;
    }
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = '\0';
  return true;
}

// textChars excludes the terminator, while *length includes it, so adding the unit length keeps
// *length correct. "12" plus "dB" needs 2 + 2 + 1 = 5 bytes and raises the length from 3 to 5.
// Without enough room, the number stays in dst without its unit.
HResult exprAppendUnit(char* dst, unsigned* length, unsigned dstSize, unsigned textChars,
                       const ParameterAttributes& attrs, int flags)
{
  if ((flags & EXPR_TEXT_APPEND_UNIT) == 0 || attrs.unitLength == 0)
    return EXPR_OK;
  const unsigned unitLength = std::min<unsigned>(attrs.unitLength, sizeof attrs.unit);
  if (static_cast<std::uint64_t>(textChars) + unitLength + 1 > dstSize)
    return EXPR_E_BUFFER;
  std::memcpy(dst + textChars, attrs.unit, unitLength);
  dst[textChars + unitLength] = '\0';
  if (length != nullptr)
    *length += unitLength;
  return EXPR_OK;
}

// Accepts the two ends in either order and stores them sorted, so the unsigned difference high -
// low cannot wrap in the position conversions.
DefaultExpression::DefaultExpression(unsigned positionLow, unsigned positionHigh)
    : m_PositionLow(std::min(positionLow, positionHigh))
    , m_PositionHigh(std::max(positionLow, positionHigh))
{
}

DefaultExpression::~DefaultExpression() = default;

// A value outside the limits still sets out to the nearer limit, although the result is
// EXPR_E_RANGE. Both limits can be reached even off the grid: with 0 to 127 and step 10, 127 lies
// between 120 and the cut-off neighbour 127 and stays 127.
HResult DefaultExpression::adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                       int /*tableMode*/) const
{
  const std::int64_t v = value.toInt();
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  if (v < lo) {
    out = static_cast<std::int32_t>(lo);
    return EXPR_E_RANGE;
  }
  if (v > hi) {
    out = static_cast<std::int32_t>(hi);
    return EXPR_E_RANGE;
  }
  out = exprSnapToGrid(v, attrs.step.toInt(), lo, hi);
  return EXPR_OK;
}

HResult DefaultExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                     int speed, int tableMode) const
{
  const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
  // The sign of delta gives the direction: step 2, factor 5 and delta -3 take 100 to 70. The sum
  // is clamped to 32 bits first, and adjustValue then applies the parameter's own limits.
  const std::int64_t moved = static_cast<std::int64_t>(attrs.step.toInt()) * factor * delta + value.toInt();
  const HVariant next(static_cast<std::int32_t>(std::clamp(moved, kExprInt32Min, kExprInt32Max)));
  return adjustValue(out, next, attrs, tableMode);
}

HResult DefaultExpression::getTextLength(unsigned* length, const HVariant& value, const ParameterAttributes& attrs,
                                         int flags) const
{
  char scratch[256];
  unsigned n = 0;
  // Measures by really producing the text, so the length always agrees with toText and includes
  // the terminator. A text that does not fit into the scratch buffer gets the same treatment as in
  // toText.
  const HResult result = toText(scratch, &n, 255, value, attrs, flags);
  if (length != nullptr)
    *length = n;
  return result;
}

HResult DefaultExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                  const ParameterAttributes& attrs, int flags) const
{
  if (length != nullptr)
    *length = 0;
  const std::int64_t v = value.toInt();
  // Tested before the buffer, so a value outside the limits reports EXPR_E_RANGE even when dst is
  // null.
  if (v < attrs.minimum.toInt() || v > attrs.maximum.toInt())
    return EXPR_E_RANGE;
  if (dst == nullptr || dstSize == 0)
    return EXPR_E_BUFFER;
  if (value.getType() == HVariant::String) {
    const char* text = value.toString();
    // A text value is shortened to fit and still succeeds, whereas a number that does not fit is
    // an error.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), dstSize - 1);
    std::memcpy(dst, text, n);
    dst[n] = '\0';
    if (length != nullptr)
      *length = static_cast<unsigned>(n) + 1;
    return EXPR_OK;
  }
  if (value.getType() == HVariant::Binary)
    return EXPR_E_RANGE;
  const unsigned printed = formatSigned32(dst, dstSize, static_cast<int>(v), decimalsOfScaling(attrs.scaling));
  if (printed == 0)
    return EXPR_E_BUFFER;
  if (length != nullptr)
    *length = printed;
  // The printed count includes the terminator, so the unit starts at printed - 1 and overwrites
  // it.
  return exprAppendUnit(dst, length, dstSize, printed - 1, attrs, flags);
}

HResult DefaultExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                    const ParameterAttributes& attrs) const
{
  if (text == nullptr)
    return EXPR_E_VALUE;
  const double number = exprParseDecimal(text, textLength);
  // Text shows the scaled-down value, so it is multiplied back: "1.5" with scaling 10 gives 15.
  // Limiting before the cast keeps very long numbers within 32 bits.
  const std::int64_t raw = exprRoundLimited(number * attrs.scaling, kExprInt32Min, kExprInt32Max);
  return adjustValue(out, HVariant(static_cast<std::int32_t>(raw)), attrs, EXPR_TABLE_FINE);
}

HResult DefaultExpression::valueToPosition(unsigned* position, const HVariant& value,
                                           const ParameterAttributes& attrs) const
{
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  // Equal limits would divide by zero below.
  if (hi == lo)
    return EXPR_E_VALUE;
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double span = static_cast<std::uint32_t>(hi - lo);
  // Linear mapping, with 0.5 added so that the later truncation rounds. For positions 0 to 1023
  // and limits 0 to 100, the value 50 gives 511.5 + 0.5 = 512.
  const double x = static_cast<double>(m_PositionHigh - m_PositionLow) * static_cast<double>(value.toInt() - lo) /
                       span +
                   m_PositionLow + 0.5;
  *position = exprToUnsigned(x);
  return EXPR_OK;
}

HResult DefaultExpression::positionToValue(HVariant& out, const unsigned* position,
                                           const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const unsigned p = *position;
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  if (p < m_PositionLow) {
    out = static_cast<std::int32_t>(lo);
    return EXPR_OK;
  }
  if (p > m_PositionHigh) {
    out = static_cast<std::int32_t>(hi);
    return EXPR_OK;
  }
  // Tested after the two outer cases, so even a range of a single position still maps everything
  // beside it to a limit.
  if (m_PositionHigh == m_PositionLow)
    return EXPR_E_VALUE;
  // The result is truncated, not rounded: with positions 0 to 1023 and limits 0 to 100, 512 gives
  // 50.05 and so 50, while 511 gives 49.
  const double x = static_cast<double>(hi - lo) * (p - m_PositionLow) / (m_PositionHigh - m_PositionLow) + lo;
  out = static_cast<std::int32_t>(std::clamp<double>(std::trunc(x), kExprInt32Min, kExprInt32Max));
  return EXPR_OK;
}

HResult DefaultExpression::valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                        const ParameterAttributes& attrs) const
{
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  if (hi == lo || count == 0) {
    *index = 0;
    return EXPR_E_VALUE;
  }
  // Spreads the limits over the indices 0 to count - 1 and rounds: with 11 entries and limits 0 to
  // 100, 34 gives 3.9 and so index 3.
  const double x = static_cast<double>(value.toInt() - lo) * (count - 1) / static_cast<std::uint32_t>(hi - lo) + 0.5;
  *index = exprToUnsigned(x);
  return EXPR_OK;
}

HResult DefaultExpression::indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                        const ParameterAttributes& attrs) const
{
  // Fewer than two entries would make the divisor count - 1 zero or let it wrap.
  if (count < 2) {
    out = static_cast<std::int32_t>(0);
    return EXPR_E_VALUE;
  }
  if (index == nullptr)
    return EXPR_E_UNSUPPORTED;
  const std::int64_t lo = attrs.minimum.toInt();
  const std::int64_t hi = attrs.maximum.toInt();
  // The last index, or one beyond it, gives the maximum directly, without any rounding.
  if (*index >= count - 1) {
    out = static_cast<std::int32_t>(hi);
    return EXPR_OK;
  }
  const double x = static_cast<double>(static_cast<std::uint32_t>(hi - lo)) * *index / (count - 1) + lo;
  out = static_cast<std::int32_t>(exprRoundLimited(x, kExprInt32Min, kExprInt32Max));
  return EXPR_OK;
}

HResult DefaultExpression::valueToSegments(int* segments, unsigned count, const HVariant& /*value*/) const
{
  // No segments wanted is a success, even with a null pointer, so this comes before the pointer
  // test.
  if (count == 0)
    return EXPR_OK;
  if (segments == nullptr)
    return EXPR_E_UNSUPPORTED;
  std::fill(segments, segments + count, 0);
  return EXPR_OK;
}

HResult DefaultExpression::getExtraInfo(void* info, const HVariant& /*value*/) const
{
  if (info != nullptr) {
    const std::uint32_t zero = 0;
    // Writes four bytes, so info must point to at least that many. Copying them avoids any demand
    // on the alignment of info.
    std::memcpy(info, &zero, sizeof zero);
  }
  return EXPR_OK;
}

HResult DefaultExpression::getTableSize(unsigned* entries, unsigned* longestText, int /*textStyle*/) const
{
  if (entries != nullptr)
    *entries = 0;
  if (longestText != nullptr)
    *longestText = 0;
  // The outputs are set to zero before the refusal, so a caller that ignores the result sees an
  // empty table.
  return EXPR_E_UNSUPPORTED;
}

HResult DefaultExpression::getTableText(char* /*dst*/, unsigned* length, unsigned /*dstSize*/, unsigned /*entry*/,
                                        int /*textStyle*/) const
{
  if (length != nullptr)
    *length = 0;
  return EXPR_E_UNSUPPORTED;
}

HResult DefaultExpression::tableIndexToValue(HVariant& out, unsigned /*entry*/,
                                             const ParameterAttributes& /*attrs*/) const
{
  out = static_cast<std::int32_t>(0);
  return EXPR_E_UNSUPPORTED;
}

HResult DefaultExpression::valueToTableIndex(unsigned* entry, const HVariant& /*value*/,
                                             const ParameterAttributes& /*attrs*/) const
{
  if (entry != nullptr)
    *entry = 0;
  return EXPR_E_UNSUPPORTED;
}

// Limits 0 to 100 with step 5 give 20. The result is at least 1, and the difference is taken in 64
// bits because the full 32-bit range would overflow.
unsigned DefaultExpression::getStepCount(const ParameterAttributes& attrs, int /*tableMode*/) const
{
  std::int64_t s = attrs.step.toInt();
  if (s == 0)
    s = 1;
  std::int64_t n = (static_cast<std::int64_t>(attrs.maximum.toInt()) - attrs.minimum.toInt()) / s;
  if (n == 0)
    n = 1;
  if (n < 0)
    n = -n;
  return static_cast<unsigned>(std::min<std::int64_t>(n, 0xFFFFFFFF));
}

unsigned DefaultExpression::getAccelerationFactor(const ParameterAttributes& attrs, int speed, int tableMode) const
{
  const int k = std::clamp(speed, 1, 10);
  const double c = kExprAccelerationTable[k - 1];
  const unsigned n = getStepCount(attrs, tableMode);
  // Ranges of at most ten steps are never accelerated, which also keeps n - 10 below from
  // wrapping.
  if (n <= 10)
    return 1;
  // e is the number of moves that should cross the whole range. With n = 1000, speed 1 gives 1000
  // and a factor of 1, speed 5 gives 225 and a factor of 4, and speed 10 gives 12 and a factor of
  // 83.
  const double e = std::trunc(static_cast<double>(n) - static_cast<double>(n - 10) * c + 0.5);
  if (e < 10.0)
    return n / 10;
  // Capping the divisor at n keeps the factor at 1 or more, so a move is never lost.
  return n / std::min<unsigned>(n, static_cast<unsigned>(e));
}

} // namespace Expression
