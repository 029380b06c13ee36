/*
 * Converts raw parameter values of an audio mixer (levels, gains, dynamics, Q, frequency, pan,
 * delay) into text and control positions and back. The helpers at the top carry the shared work:
 * toText methods start with a buffer and often a range check and end in one place that sets the
 * length, while parsers scale and round a typed number. Position and text inputs are widened to
 * 64-bit integers or doubles, limited, and then in most kinds handed to the kind's own adjustValue
 * for grid and range. The kinds keep no parameter state; the selected frame rate is the one
 * changeable setting, shared by the whole process.
 */
#include "expr_NumericKinds.h"

#include "expr_NumberFormat.h"
#include "expr_Tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Expression {

namespace {

// The limits are held as 64-bit integers so that a wide intermediate result can be compared and
// clamped before it is narrowed to the type.
constexpr std::int64_t kKindInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kKindInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kKindInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kKindInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kKindUInt16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kKindUInt32Max = std::numeric_limits<std::uint32_t>::max();

constexpr unsigned kKneePosition = 270;          // 0 dB of the two-segment gain curves
constexpr unsigned kCentrePosition = 180;        // centre detent of pan and equaliser gain
// The pan and equaliser dials run 150 positions to each side of 180, that is from 30 to 330, which
// are the limits their constructors pass.
constexpr double kCentreHalfWidth = 150.0;
constexpr double kFeetPerMetre = 3.2808398950131;
constexpr double kMetresPerMillisecond = 0.34359;  // sound at 343.59 m/s
// Sound covers 0.1 foot (0.03048 m) at 343.59 m/s in about 88.71 microseconds, and 0.1 metre in
// about 291.04. These two, kMetresPerMillisecond and the literal 343.59 in
// DelayTimeDistanceExpression::fromText express the same speed and must change together, or
// stepping, display and typing disagree.
constexpr double kMicrosecondsPerTenthFoot = 88.71038155941739;
constexpr double kMicrosecondsPerTenthMetre = 291.044558921971;

// The limits come back as 64-bit integers, so differences such as maximum minus minimum and their
// product with a position cannot overflow 32 bits.
std::int64_t kindMinimum(const ParameterAttributes& a) { return a.minimum.toInt(); }
std::int64_t kindMaximum(const ParameterAttributes& a) { return a.maximum.toInt(); }

// Both limits belong to the range: a value equal to the minimum or maximum is accepted.
bool kindOutOfRange(std::int64_t v, const ParameterAttributes& a)
{
  return v < kindMinimum(a) || v > kindMaximum(a);
}

// Scaling is used as a divisor, so 0 is read as 1.
std::int64_t kindScaling(const ParameterAttributes& a) { return a.scaling == 0 ? 1 : a.scaling; }

// The step is returned as a positive number of at least 1, which lets callers divide by it without
// a test. A step of -5 counts as 5; the negation runs in 64 bits and so holds for the smallest
// 32-bit step as well.
std::int64_t kindStep(const ParameterAttributes& a)
{
  const std::int64_t s = a.step.toInt();
  return s == 0 ? 1 : (s < 0 ? -s : s);
}

// Clamping comes before the cast: a stepped or scaled value beyond 32 bits stops at the type's
// limit instead of wrapping to the other end of the range.
HVariant kindInt32(std::int64_t v) { return HVariant(static_cast<std::int32_t>(std::clamp(v, kKindInt32Min, kKindInt32Max))); }

// The part (first, count) of a value table, cut to the entries present; a
// part past the end is empty and has no table.
template <typename T, std::size_t N>
unsigned kindPartCount(const std::array<T, N>& table, unsigned first, unsigned count)
{
  // first is compared with the size before the subtraction, so size - first cannot wrap. A table
  // of 10 entries with first 8 and count 5 gives 2.
  const unsigned size = static_cast<unsigned>(table.size());
  return first >= size ? 0 : std::min(count, size - first);
}

template <typename T, std::size_t N>
const T* kindPartTable(const std::array<T, N>& table, unsigned first)
{
  // This uses the same test as kindPartCount, so a null pointer goes together with a count of 0.
  // Both must be called with the same first.
  return first >= table.size() ? nullptr : table.data() + first;
}

// Common start of the kinds' toText: length 0, a buffer required.
HResult kindBegin(char* dst, unsigned* length, unsigned dstSize)
{
  // The length is cleared before the buffer is looked at, so a caller that ignores the result code
  // still reads 0 after a refusal.
  if (length != nullptr)
    *length = 0;
  if (dst == nullptr || dstSize == 0)
    return EXPR_E_UNSUPPORTED;
  return EXPR_OK;
}

// Start of the toText of a kind that refuses values out of range: kindBegin,
// then EXPR_E_VALUE outside minimum..maximum; *v is the value.
HResult kindBeginInRange(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                         const ParameterAttributes& attrs, std::int64_t* v)
{
  // The buffer is checked first: with a null buffer the result is EXPR_E_UNSUPPORTED even for a
  // value out of range, and *v stays unwritten.
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  *v = value.toInt();
  // *v is already set when the range check refuses the value; callers use it only after success.
  return kindOutOfRange(*v, attrs) ? EXPR_E_VALUE : EXPR_OK;
}

// Result of a snprintf into dst: characters plus one, or EXPR_E_BUFFER.
HResult kindFinish(int written, char* dst, unsigned dstSize, unsigned* length)
{
  // snprintf reports the length it needed, so a count equal to dstSize means that the text was
  // cut. The cut text is emptied, which needs a dstSize of at least 1; kindBegin has made sure of
  // that for the toText methods.
  if (written < 0 || static_cast<unsigned>(written) >= dstSize) {
    dst[0] = '\0';
    return EXPR_E_BUFFER;
  }
  if (length != nullptr)
    *length = static_cast<unsigned>(written) + 1;
  return EXPR_OK;
}

// The text goes through "%s" and not in as the format itself, so a percent sign in it would be
// copied as it is.
HResult kindCopy(const char* text, char* dst, unsigned dstSize, unsigned* length)
{
  return kindFinish(std::snprintf(dst, dstSize, "%s", text), dst, dstSize, length);
}

// Optional "+" and v with the given decimals (v * 10^-decimals).
HResult kindFixed(char* dst, unsigned* length, unsigned dstSize, std::int64_t v, unsigned decimals, bool plus)
{
  // formatSigned32 demands at least 13 bytes, so it prints into a local buffer and dst only has to
  // hold the real text: "-25.0" needs 6 bytes. Because of the clamp, a value at or beyond a 32-bit
  // limit prints as infinity.
  char digits[32];
  if (formatSigned32(digits, sizeof digits, static_cast<int>(std::clamp(v, kKindInt32Min, kKindInt32Max)),
                     decimals) == 0)
    return EXPR_E_BUFFER;
  return kindFinish(std::snprintf(dst, dstSize, "%s%s", plus ? "+" : "", digits), dst, dstSize, length);
}

// Result of one of the number printers: its count (characters plus one), or
// EXPR_E_BUFFER when it printed nothing.
HResult kindPrinted(unsigned printed, unsigned* length)
{
  // The printers return 0 both for a buffer below their minimum size and for too many decimals, so
  // either case is reported as EXPR_E_BUFFER.
  if (printed == 0)
    return EXPR_E_BUFFER;
  if (length != nullptr)
    *length = printed;
  return EXPR_OK;
}

HResult kindSIPrefixed(char* dst, unsigned* length, unsigned dstSize, double x)
{
  // formatSIPrefixed writes straight into dst and wants at least 7 bytes there, even when the text
  // itself would be shorter.
  return kindPrinted(formatSIPrefixed(dst, dstSize, x), length);
}

// Appends the unit of a text that a printer wrote successfully (r, with its
// length counting the terminator): "296m" of a time in seconds reads
// "296ms", "1.20" reads "1.20s". EXPR_E_BUFFER when the unit does not fit.
HResult kindWithUnit(HResult r, char* dst, unsigned* length, unsigned dstSize, const char* unit)
{
  // A failed print must return here, because the buffer may be null and the strlen below would
  // read it.
  if (hlib_failed(r))
    return r;
  const std::size_t used = std::strlen(dst);
  const std::size_t extra = std::strlen(unit);
  // The extra 1 is the terminator. If the unit does not fit, the number is dropped too and the
  // length reset, so that no number without its unit is left behind.
  if (used + extra + 1 > dstSize) {
    dst[0] = '\0';
    if (length != nullptr)
      *length = 0;
    return EXPR_E_BUFFER;
  }
  // Copying extra + 1 bytes brings the unit's own terminator along. With "296m" and "s", used is
  // 4, the copy writes "s" and the terminator at offset 4, and the length becomes 6.
  std::memcpy(dst + used, unit, extra + 1);
  if (length != nullptr)
    *length = static_cast<unsigned>(used + extra + 1);
  return r;
}

// The texts of the dynamics times are in seconds: their unit is "s"; the
// gate's attack counts whole milliseconds.
constexpr const char* kKindSeconds = "s";
constexpr const char* kKindMilliseconds = "ms";

// The length of text without a unit (and the blanks before it) at its end.
unsigned kindWithoutUnit(const char* text, unsigned textLength, const char* unit)
{
  // A null text keeps its length here and is left for the parser that follows to deal with.
  if (text == nullptr)
    return textLength;
  // The end is found by hand because the text may lack a terminator within textLength.
  unsigned n = 0;
  while (n < textLength && text[n] != '\0')
    ++n;
  const auto u = static_cast<unsigned>(std::strlen(unit));
  // The test for n < u must come first, since text + n - u would otherwise point before the text.
  // For "12 ms" n is 5, the unit takes it to 3 and the blank to 2, leaving "12". The comparison is
  // case-sensitive.
  if (n < u || std::memcmp(text + n - u, unit, u) != 0)
    return n;
  n -= u;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
    --n;
  return n;
}


// The SI-prefix number parser of the expressions over a text (EXPR_E_VALUE
// for a null text or a parse error).
HResult kindParse(double* number, const char* text, unsigned textLength)
{
  // The null test is needed here, because parseNumber reads a null text as 0 without reporting an
  // error.
  if (text == nullptr)
    return EXPR_E_VALUE;
  // parseNumber leaves the error untouched on success, so it has to start at 0.
  int error = 0;
  *number = parseNumber(text, textLength, &error);
  return error != 0 ? EXPR_E_VALUE : EXPR_OK;
}

// The number of a typed time in seconds: the unit "s" after the number and
// its SI prefix may be given or left out ("296ms", "296m" and "0.296").
HResult kindParseSeconds(double* number, const char* text, unsigned textLength)
{
  if (text == nullptr)
    return EXPR_E_VALUE;
  // The real end is searched within textLength, then blanks at the end are passed over to reach
  // the last visible character.
  unsigned n = 0;
  while (n < textLength && text[n] != '\0')
    ++n;
  unsigned end = n;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
    --end;
  // Only the final "s" is cut, so the SI prefix stays for the parser: "296ms" becomes "296m" and
  // reads 0.296. Without the cut parseNumber would see two letters after the number and refuse it.
  // A text without the unit keeps its full length n.
  if (end > 0 && text[end - 1] == 's')
    n = end - 1;
  return kindParse(number, text, n);
}

// The standard library's floating conversion over a bounded copy of text;
// a text without a number, or not finite, is refused.
HResult kindParseFloating(double* number, const char* text, unsigned textLength)
{
  // strtod needs a terminated text, which the input need not be. A text that does not fit the copy
  // is refused and not cut, since a cut number would be a different number.
  char copy[128];
  if (text == nullptr || textLength == 0 || text[0] == '\0' || !exprCopyText(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  char* end = nullptr;
  const double x = std::strtod(copy, &end);
  // end still at the start means that strtod found no number. Anything after a number is accepted:
  // "12.5 m" reads 12.5. No SI prefix is applied here, unlike in kindParse.
  if (end == copy || !std::isfinite(x))
    return EXPR_E_VALUE;
  *number = x;
  return EXPR_OK;
}

// number * scaling, rounded, as signed 16-bit, then adjustValue (fine).
HResult kindScaledInt16FromText(const IExpression& self, HVariant& out, const char* text, unsigned textLength,
                                const ParameterAttributes& attrs)
{
  double number = 0.0;
  const HResult r = kindParse(&number, text, textLength);
  if (hlib_failed(r))
    return r;
  // With scaling 100, "-2.5" gives -250, and "1k" gives 100000, which is limited to 32767. The
  // limit has to be applied before adjustValue, so that a 16-bit kind receives a value its type
  // can hold.
  const std::int64_t v = exprRoundLimited(number * attrs.scaling, kKindInt16Min, kKindInt16Max);
  return self.adjustValue(out, kindInt32(v), attrs, EXPR_TABLE_FINE);
}

// number * factor, rounded, limited to 0..UINT32_MAX, then adjustValue (fine).
HResult kindScaledUnsignedFromNumber(const IExpression& self, HVariant& out, double number,
                                     const ParameterAttributes& attrs, double factor, std::int64_t typeMax)
{
  // typeMax is the upper limit, and a negative number becomes 0. The clamp makes the cast to
  // unsigned below exact.
  const std::int64_t v = exprRoundLimited(number * factor, 0, typeMax);
  return self.adjustValue(out, HVariant(static_cast<std::uint32_t>(v)), attrs, EXPR_TABLE_FINE);
}

HResult kindScaledUnsignedFromText(const IExpression& self, HVariant& out, const char* text, unsigned textLength,
                                   const ParameterAttributes& attrs, double factor, std::int64_t typeMax)
{
  double number = 0.0;
  const HResult r = kindParse(&number, text, textLength);
  if (hlib_failed(r))
    return r;
  // The upper limit is the one of the calling kind: the de-esser Q passes 65535, the de-esser
  // frequency UINT32_MAX. With factor 100 a typed "2.5" gives 250.
  const std::int64_t v = exprRoundLimited(number * factor, 0, typeMax);
  return self.adjustValue(out, HVariant(static_cast<std::uint32_t>(v)), attrs, EXPR_TABLE_FINE);
}

// Linear positions of the delay family and the dynamics threshold.
HResult kindLinearPositionToValue(const IExpression& self, unsigned positionLow, unsigned positionHigh, HVariant& out,
                                  const unsigned* position, const ParameterAttributes& attrs)
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const unsigned p = *position;
  const std::int64_t lo = kindMinimum(attrs);
  const std::int64_t hi = kindMaximum(attrs);
  std::int64_t v;
  // Positions outside the range take the parameter's limits directly. This also guards p -
  // positionLow below, an unsigned subtraction that would wrap for a smaller p.
  if (p < positionLow) {
    v = lo;
  } else if (p > positionHigh) {
    v = hi;
  } else {
    // A range of one single position has no slope, and the division below would be by zero.
    if (positionHigh == positionLow)
      return EXPR_E_VALUE;
    // The product is formed before the division, in double. With positions 30 to 330 and a range
    // of -6000 to 0, position 180 gives 150 * 6000 / 300 - 6000 = -3000.
    const double x =
        static_cast<double>(p - positionLow) * static_cast<double>(hi - lo) / (positionHigh - positionLow) + lo;
    v = exprRoundLimited(x, kKindInt32Min, kKindInt32Max);
  }
  // The call goes through self, so the kind's own adjustValue decides the grid and the final
  // limits.
  return self.adjustValue(out, kindInt32(v), attrs, EXPR_TABLE_FINE);
}

// Linear positions clamped to the position range (head-amp gain, slope):
// the value, truncated, before the kind limits it to its type.
HResult kindClampedLinearValue(std::int64_t* v, unsigned positionLow, unsigned positionHigh, const unsigned* position,
                               const ParameterAttributes& attrs)
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  // The equal-limits case is refused before the division below can meet a zero divisor.
  if (positionHigh == positionLow)
    return EXPR_E_VALUE;
  // Clamping keeps p - positionLow at 0 or more, so a position left of the range gives exactly the
  // minimum and one right of it exactly the maximum. In between, the integer division truncates:
  // positions 30 to 330 over 0 to 100 give 0 for position 32 (2 * 100 / 300).
  const std::int64_t p = std::clamp(*position, positionLow, positionHigh);
  const std::int64_t lo = kindMinimum(attrs);
  *v = (p - positionLow) * (kindMaximum(attrs) - lo) / (positionHigh - positionLow) + lo;
  return EXPR_OK;
}

// A value outside lo..hi: the limit is delivered with EXPR_E_RANGE. EXPR_OK,
// out untouched, inside.
HResult kindDeliverLimit(HVariant& out, double x, std::int64_t lo, std::int64_t hi)
{
  // The comparison is made on the unrounded number, so 1000.4 against a maximum of 1000 already
  // counts as outside. A number equal to a limit is inside.
  if (x < static_cast<double>(lo)) {
    out = static_cast<std::int32_t>(lo);
    return EXPR_E_RANGE;
  }
  if (x > static_cast<double>(hi)) {
    out = static_cast<std::int32_t>(hi);
    return EXPR_E_RANGE;
  }
  return EXPR_OK;
}

// Centre-detent curve (pan, equaliser gain): 0 at position 180, the
// minimum 150 positions below, the maximum 150 above.
HResult kindCentreValueToPosition(unsigned* position, const HVariant& value, const ParameterAttributes& attrs)
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double v = value.toInt();
  const double lo = static_cast<double>(kindMinimum(attrs));
  const double hi = static_cast<double>(kindMaximum(attrs));
  // A side whose limit is 0 has no travel, so its values sit at the centre; this also keeps 0 out
  // of the divisors. Otherwise v / lo and v / hi are shares of the half range. With a minimum of
  // -1500, -750 gives 180.5 - 0.5 * 150 = 105.5, which exprToUnsigned truncates to 105. The added
  // 0.5 turns that truncation into rounding.
  if (v == 0.0 || (v < 0.0 && lo == 0.0) || (v > 0.0 && hi == 0.0))
    *position = kCentrePosition;
  else if (v < 0.0)
    *position = exprToUnsigned(kCentrePosition + 0.5 - v / lo * kCentreHalfWidth);
  else
    *position = exprToUnsigned(v / hi * kCentreHalfWidth + kCentrePosition + 0.5);
  return EXPR_OK;
}

HResult kindCentrePositionToValue(const IExpression& self, HVariant& out, const unsigned* position,
                                  const ParameterAttributes& attrs)
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  // The position is converted to double before the subtraction, so positions left of the centre
  // give a negative offset and do not wrap.
  const double offset = static_cast<double>(*position) - kCentrePosition;
  std::int64_t v = 0;
  // On the left both the minimum and the offset are negative, their product is positive, and the
  // minus in front restores the sign: minimum -1500 at position 105 gives -(-1500 * -75 / 150) =
  // -750. Offset 0 keeps v at 0. Positions beyond the dial give values beyond the limits, which
  // adjustValue then has to bring back.
  if (offset < 0.0)
    v = -exprRoundLimited(static_cast<double>(kindMinimum(attrs)) * offset / kCentreHalfWidth, -kKindInt32Max,
                          kKindInt32Max);
  else if (offset > 0.0)
    v = exprRoundLimited(static_cast<double>(kindMaximum(attrs)) * offset / kCentreHalfWidth, -kKindInt32Max,
                         kKindInt32Max);
  return self.adjustValue(out, kindInt32(v), attrs, EXPR_TABLE_FINE);
}

// Steps of the equaliser-gain family: fine steps by the parameter's step,
// normal steps by whole displayed units. A clamped result is not reported.
HResult kindUnitStep(const IExpression& self, HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                     int delta, int speed, int tableMode)
{
  // The factor is unsigned in the interface; as a signed 64-bit number it can be multiplied by a
  // negative delta without wrapping.
  const std::int64_t factor = self.getAccelerationFactor(attrs, speed, tableMode);
  const std::int64_t v = value.toInt();
  std::int64_t next;
  if (tableMode == EXPR_TABLE_FINE) {
    next = v + static_cast<std::int64_t>(attrs.step.toInt()) * factor * delta;
  } else {
    // A value between whole units first moves to the unit behind it, seen in the direction of the
    // step, so the first step lands on the next whole unit. With scaling 100 and value 250 (2.5
    // units), one step up gives floor 2 + 1 = 3, so 300, and one step down gives ceil 3 - 1 = 2,
    // so 200.
    const std::int64_t scaling = kindScaling(attrs);
    const double units = static_cast<double>(v) / static_cast<double>(scaling);
    const double whole = delta < 0 ? std::ceil(units) : std::floor(units);
    next = exprRoundLimited((whole + static_cast<double>(delta) * factor) * scaling, kKindInt32Min, kKindInt32Max);
  }
  const HResult r = self.adjustValue(out, kindInt32(next), attrs, tableMode);
  // Turning an encoder against its end stop is normal use, so the range code becomes success;
  // other codes pass unchanged.
  return r == EXPR_E_RANGE ? EXPR_OK : r;
}

// Normal steps of the distance and frame kinds: from the value's table
// neighbour in the direction of the step (an exact entry itself).
std::uint32_t kindNeighbourStep(const std::uint32_t* table, unsigned count, std::int64_t v, std::int64_t steps)
{
  // The table must be ascending, as lower_bound demands, and hold at least one entry, since count
  // - 1 and the final read rely on it.
  const std::uint32_t* end = table + count;
  const std::uint32_t* it = std::lower_bound(table, end, v, [](std::uint32_t e, std::int64_t x) { return e < x; });
  std::int64_t index = it - table;
  // lower_bound finds the first entry not below v. For the table 100, 200, 300 and v 250 that is
  // index 2: a step down gives 200, while a step up first goes back to index 1 and then gives 300.
  // Without the correction a step up would skip 300. An exact entry needs no correction.
  if (it == end || *it != v) {
    if (steps >= 0)
      index -= 1;  // the lower neighbour
  }
  // Steps past either end stop at the first or last entry. This also catches the index -1 that a
  // value below the first entry gets before it is stepped up.
  index = std::clamp<std::int64_t>(index + steps, 0, count - 1);
  return table[index];
}

// Nearest multiple of the step; a remainder of half a step or more rounds up.
std::uint32_t kindRoundToStep(std::int64_t v, std::int64_t step)
{
  // step must be positive, as kindStep returns it. With step 20, 130 has q 6 and remainder 10;
  // twice 10 reaches 20, so the result is 7 * 20 = 140, while 129 goes down to 120.
  const std::int64_t q = v / step;
  const std::int64_t remainder = v - q * step;
  const std::int64_t result = (remainder * 2 >= step ? q + 1 : q) * step;
  // Rounding up near the top of the unsigned range could pass UINT32_MAX, so the limit is applied
  // in 64 bits before the cast.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(result, 0, kKindUInt32Max));
}

// Bounded copy of a text with leading white space skipped; false for a null,
// blank or over-long text.
bool kindTrimmedCopy(char* buffer, unsigned size, const char* text, unsigned textLength)
{
  const char* start = skipWhiteSpace(text, textLength);
  if (start == nullptr)
    return false;
  // The skipped blanks are taken off the length, so the copy cannot read beyond the original
  // textLength.
  return exprCopyText(buffer, size, start, textLength - static_cast<unsigned>(start - text));
}

} // namespace

// ---------------------------------------------------------------- Level

LevelExpression::LevelExpression()
    : Int16TableExpression(30, 330, kLevelCoarseTable.data(), kLevelCoarseTable.size(), kLevelFineTable.data(),
                           kLevelFineTable.size())
{
}

// Prints hundredths of a decibel in at most six characters down to -999.9. Values are not checked
// against the range, and the minimum stands for silence.
HResult LevelExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  const std::int64_t v = value.toInt();
  // The minimum and the smallest 16-bit value both read as minus infinity; this must be tested
  // before the number is formatted.
  if (v == kKindInt16Min || v == kindMinimum(attrs))
    return kindFinish(std::snprintf(dst, dstSize, "-%s", kInfinityText), dst, dstSize, length);
  // From -100 dB down one decimal is dropped: -9999 prints "-99.99", while -12345 is divided by 10
  // to -1234 and prints "-123.4". The division truncates toward zero.
  if (v >= -9999)
    return kindFixed(dst, length, dstSize, v, 2, false);
  return kindFixed(dst, length, dstSize, v / 10, 1, false);
}

HResult LevelExpression::valueToPosition(unsigned* position, const HVariant& value,
                                         const ParameterAttributes& /*attrs*/) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double v = value.toInt();
  double p;
  // The scale is piecewise linear, finer near the top. The pieces meet without a jump: -2000 is at
  // 150, -4000 at 90, -6000 at 50 and -14100 at 31, and values below that share the low stop. A
  // value of 0 gives 2000 * 30 / 500 + 150 = 270 and 1000 gives 330. positionToValue holds the
  // inverse of the same numbers, so both must be changed together.
  if (v >= -2000)
    p = (v + 2000) * 30 / 500 + 150;
  else if (v >= -4000)
    p = (v + 4000) * 30 / 1000 + 90;
  else if (v >= -6000)
    p = (v + 6000) * 20 / 1000 + 50;
  else if (v >= -14100)
    p = (v + 14100) * 19 / 8100 + 31;
  else
    p = m_PositionLow;
  // Values above 1000 would run past the dial, so the position is limited first; the 0.5 added
  // below then rounds it.
  p = std::clamp<double>(p, m_PositionLow, m_PositionHigh);
  *position = exprToUnsigned(p + 0.5);
  return EXPR_OK;
}

HResult LevelExpression::positionToValue(HVariant& out, const unsigned* position,
                                         const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double p = *position;
  std::int64_t v;
  // This is the inverse of the curve in valueToPosition: position 270 gives 120 * 500 / 30 - 2000
  // = 0, and position 31 gives -14100. Position 30 and below select the parameter's minimum.
  if (p > 150)
    v = static_cast<std::int64_t>((p - 150) * 500 / 30) - 2000;
  else if (p > 90)
    v = static_cast<std::int64_t>((p - 90) * 1000 / 30) - 4000;
  else if (p > 50)
    v = static_cast<std::int64_t>((p - 50) * 1000 / 20) - 6000;
  else if (p > 30)
    v = static_cast<std::int64_t>((p - 31) * 8100 / 19) - 14100;
  else
    v = kindMinimum(attrs);
  // The curve yields arbitrary hundredths, so the nearest entry of the fine table is delivered.
  // The value is limited to the 16-bit type first, because the table lookup works on that type.
  const Table fine{m_FineTable, m_FineCount};
  out = static_cast<std::int32_t>(fine.values[nearestIndex(fine, limitToType(v))]);
  return EXPR_OK;
}

HResult LevelExpression::valueToSegments(int* segments, unsigned count, const HVariant& value) const
{
  // Asking for no segments succeeds even with a null array, so this test has to stay ahead of the
  // null test.
  if (count == 0)
    return EXPR_OK;
  if (segments == nullptr)
    return EXPR_E_UNSUPPORTED;
  std::fill(segments, segments + count, 0);
  const std::int64_t v = value.toInt();
  // lit becomes the number of coarse entries at or below the value. The loop stops at the first
  // larger entry and therefore depends on an ascending table.
  unsigned lit = 0;
  while (lit < m_CoarseCount && m_CoarseTable[lit] <= v)
    ++lit;
  // The search finds the entry for 0 dB. If there were none, zeroDb would stop at the table size,
  // so the loop stays within the table.
  unsigned zeroDb = 0;
  while (zeroDb < m_CoarseCount && m_CoarseTable[zeroDb] != 0)
    ++zeroDb;
  unsigned z = zeroDb + 1;  // 33 for the level table
  // More segments than table entries: one entry per segment.
  const unsigned perSegment = std::max(1u, m_CoarseCount / count);
  // Both counts are reduced to segments with the same integer division, so they remain comparable.
  lit /= perSegment;
  z /= perSegment;
  // The division can hide a small overshoot. With four entries per segment, 33 lit entries and z
  // of 33 both become 8; a value above 0 is then raised to 9, so it lights one segment more than 0
  // dB does.
  if (v > 0 && lit == z)
    lit += 1;
  // The count is limited once more, since the rounding and the extra segment can exceed the number
  // of segments.
  std::fill(segments, segments + std::min(lit, count), -1);
  return EXPR_OK;
}

// ---------------------------------------------------------------- knee gains

KneeGainExpression::KneeGainExpression(const std::int16_t* coarse, unsigned coarseCount, const std::int16_t* fine,
                                       unsigned fineCount)
    : Int16TableExpression(30, 330, coarse, coarseCount, fine, fineCount)
{
}

// Maps the negative part of the range to the arc from the low stop to 270 and the positive part to
// the arc from 270 to the high stop, each with its own slope.
HResult KneeGainExpression::valueToPosition(unsigned* position, const HVariant& value,
                                            const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const std::int64_t v = value.toInt();
  const std::int64_t lo = kindMinimum(attrs);
  const std::int64_t hi = kindMaximum(attrs);
  const std::int64_t pl = m_PositionLow;
  const std::int64_t ph = m_PositionHigh;
  std::int64_t p;
  // With a range of -6000 to 1000, -3000 gives 3000 * 240 / 6000 + 30 = 150, and 500 gives 500 *
  // 60 / 1000 + 270 = 300. The conditions on lo and hi keep a zero out of the divisors when one
  // side of the range is missing.
  if (v < 0)
    p = lo >= 0 ? pl : (v - lo) * (kKneePosition - pl) / (0 - lo) + pl;
  else
    p = hi <= 0 ? kKneePosition : v * (ph - kKneePosition) / hi + kKneePosition;
  *position = static_cast<unsigned>(std::clamp(p, pl, ph));
  return EXPR_OK;
}

HResult KneeGainExpression::positionToValue(HVariant& out, const unsigned* position,
                                            const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  // Also the input level limits the position: below the range the unsigned
  // arithmetic would otherwise turn into the largest gain.
  const std::int64_t p = std::clamp(*position, m_PositionLow, m_PositionHigh);
  const std::int64_t lo = kindMinimum(attrs);
  const std::int64_t hi = kindMaximum(attrs);
  std::int64_t v;
  // This inverts valueToPosition: with -6000 to 1000, position 300 gives 1000 * 30 / 60 = 500 and
  // position 150 gives 6000 * 120 / 240 - 6000 = -3000. The tests on the position limits avoid a
  // division by zero if one arc has no length.
  if (p > kKneePosition)
    v = m_PositionHigh > kKneePosition ? hi * (p - kKneePosition) / (m_PositionHigh - kKneePosition) : hi;
  else
    v = kKneePosition > m_PositionLow ? (0 - lo) * (p - m_PositionLow) / (kKneePosition - m_PositionLow) + lo : lo;
  // limitToType comes first, so a parameter range wider than the table's 16-bit type cannot wrap;
  // adjustValue then applies grid and range.
  return adjustValue(out, kindInt32(limitToType(v)), attrs, EXPR_TABLE_FINE);
}

ChannelGainExpression::ChannelGainExpression() : KneeGainExpression(kGainTable.data(), kGainTable.size(), nullptr, 0)
{
}

HResult ChannelGainExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                      const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Whole units with a fixed divisor of 100, independent of the attributes: -250 prints "-2", as
  // the division truncates toward zero.
  return kindFinish(std::snprintf(dst, dstSize, "%d", value.toInt() / 100), dst, dstSize, length);
}

PEQInputLevelExpression::PEQInputLevelExpression()
    : KneeGainExpression(kInputLevelCoarseTable.data(), kInputLevelCoarseTable.size(), kGainTable.data(),
                         kGainTable.size())
{
}

HResult PEQInputLevelExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                        const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // Dividing by 10 turns hundredths into tenths for one decimal: 250 becomes 25 and prints "+2.5".
  // The sign is taken from the raw value, not from the divided one.
  return kindFixed(dst, length, dstSize, v / 10, 1, v > 0);
}

HResult PEQInputLevelExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                          const ParameterAttributes& attrs) const
{
  // The typed number is multiplied by the parameter's scaling, so with scaling 100 the displayed
  // "+2.5" reads back as 250.
  return kindScaledInt16FromText(*this, out, text, textLength, attrs);
}

// ---------------------------------------------------------------- head amp, weight

AnalogInputGainExpression::AnalogInputGainExpression()
    : Int16TableExpression(30, 330, kHeadAmpGainTable.data(), kHeadAmpGainTable.size(), kHeadAmpGainTable.data(),
                           kHeadAmpGainTable.size())
{
}

HResult AnalogInputGainExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                          const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Here a scaling of 0 is refused instead of being read as 1, and the test guards the division
  // below.
  if (attrs.scaling == 0)
    return EXPR_E_VALUE;
  const std::int64_t v = value.toInt();
  // Only whole units are shown: with scaling 100, 3050 prints "+30" and -650 prints "-6".
  return kindFinish(std::snprintf(dst, dstSize, "%s%lld", v > 0 ? "+" : "",
                                  static_cast<long long>(v / static_cast<std::int64_t>(attrs.scaling))),
                    dst, dstSize, length);
}

HResult AnalogInputGainExpression::valueToPosition(unsigned* position, const HVariant& value,
                                                   const ParameterAttributes& attrs) const
{
  // The qualified call picks the plain linear mapping over minimum..maximum, which is the
  // counterpart of the linear positionToValue below. A table-based mapping here would make the
  // dial jump after a drag.
  return DefaultExpression::valueToPosition(position, value, attrs);
}

HResult AnalogInputGainExpression::positionToValue(HVariant& out, const unsigned* position,
                                                   const ParameterAttributes& attrs) const
{
  std::int64_t v = 0;
  // Positions outside the dial count as its ends. The truncated linear value is then limited to
  // the 16-bit type and snapped by adjustValue.
  const HResult r = kindClampedLinearValue(&v, m_PositionLow, m_PositionHigh, position, attrs);
  if (hlib_failed(r))
    return r;
  return adjustValue(out, kindInt32(limitToType(v)), attrs, EXPR_TABLE_FINE);
}

AutoMixerWeightExpression::AutoMixerWeightExpression()
    : Int16TableExpression(30, 300, kWeightTable.data(), kWeightTable.size(), kWeightTable.data(), kWeightTable.size())
{
}

HResult AutoMixerWeightExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                          const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // With one decimal after a division by 10, a raw 150 prints "1.5"; neither range nor scaling is
  // consulted.
  return kindFixed(dst, length, dstSize, value.toInt() / 10, 1, false);
}

// ---------------------------------------------------------------- floor levels

FloorLevelExpression::FloorLevelExpression(const std::int16_t* table, unsigned count, std::int32_t floorValue,
                                           unsigned kneePosition)
    : Int16TableExpression(30, 330, table, count, table, count)
    , m_Floor(floorValue)
    , m_Knee(kneePosition)
{
}

// Steps a level whose lowest usable value is m_Floor, while anything below that stands for minus
// infinity and is stored as the parameter's minimum. The base class does the stepping; the code
// around it handles the crossing of the floor in both directions.
HResult FloorLevelExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                        int delta, int speed, int tableMode) const
{
  std::int64_t v = value.toInt();
  std::int64_t d = delta;
  if (v < m_Floor) {
    // One step up from minus infinity lands on the floor.
    v = m_Floor;
    // Leaving minus infinity uses up one step: with delta 3 the value starts at the floor and
    // moves two steps. With delta -1 it becomes two steps down, which again ends below the floor.
    d -= 1;
  }
  // delta - 1 is formed in 64 bits and clamped, because it would overflow an int for the smallest
  // delta.
  const HResult r = Int16TableExpression::stepValue(out, kindInt32(v), attrs,
                                                    static_cast<int>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX)),
                                                    speed, tableMode);
  // A result below the floor is replaced by the minimum, so no value between minimum and floor is
  // delivered after a successful step.
  if (!hlib_failed(r) && out.toInt() < m_Floor)
    out = static_cast<std::int32_t>(kindMinimum(attrs));
  return r;
}

HResult FloorLevelExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                       const ParameterAttributes& attrs) const
{
  return kindScaledInt16FromText(*this, out, text, textLength, attrs);
}

HResult FloorLevelExpression::valueToPosition(unsigned* position, const HVariant& value,
                                              const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double v = value.toInt();
  const double hi = static_cast<double>(kindMaximum(attrs));
  // Minus infinity sits at the low stop, apart from the floor at m_Knee. The second condition
  // avoids a zero or negative span in the division. For a floor of -9600, a maximum of 0 and a
  // knee of 35, -4800 gives 0.5 * 295 + 35 = 182.5, truncated to 182.
  if (v < m_Floor || hi <= m_Floor) {
    *position = m_PositionLow;
    return EXPR_OK;
  }
  *position = exprToUnsigned((v - m_Floor) / (hi - m_Floor) * (static_cast<double>(m_PositionHigh) - m_Knee) + m_Knee);
  return EXPR_OK;
}

HResult FloorLevelExpression::positionToValue(HVariant& out, const unsigned* position,
                                              const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double p = std::clamp(*position, m_PositionLow, m_PositionHigh);
  const std::int64_t hi = kindMaximum(attrs);
  // Without travel above the knee the division below would be by zero or reverse the dial.
  if (m_PositionHigh <= m_Knee)
    return EXPR_E_VALUE;
  // Positions between the low stop and the knee give a value below the floor. With a floor of
  // -9600, a maximum of 0 and a knee of 35, position 34 gives -9600 - 33 = -9633, which the next
  // test turns into the minimum.
  const std::int64_t v = limitToType(
      m_Floor + exprRoundLimited(static_cast<double>(hi - m_Floor) * (p - m_Knee) / (m_PositionHigh - m_Knee),
                                 kKindInt32Min, kKindInt32Max));
  if (v < m_Floor) {
    out = static_cast<std::int32_t>(kindMinimum(attrs));
    return EXPR_OK;
  }
  // exprSnapToGrid requires its value within the limits, hence the clamp. Taking the larger of
  // maximum and floor keeps the upper limit from falling below the lower one, which std::clamp
  // does not allow. Snapping between floor and maximum also prevents a rounding below the floor.
  const std::int64_t limited = std::clamp<std::int64_t>(v, m_Floor, std::max<std::int64_t>(hi, m_Floor));
  out = exprSnapToGrid(limited, kindStep(attrs), m_Floor, std::max<std::int64_t>(hi, m_Floor));
  return EXPR_OK;
}

// The floor of -9600 reads "-96.0" in toText. Position 35 is the knee, so the positions 30 to 34
// mean minus infinity.
DimmerLevelExpression::DimmerLevelExpression() : FloorLevelExpression(nullptr, 0, -9600, 35) {}

HResult DimmerLevelExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                      const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The minimum is the stored form of minus infinity and must be recognised before the number is
  // printed.
  if (v == kindMinimum(attrs))
    return kindFinish(std::snprintf(dst, dstSize, "-%s", kInfinityText), dst, dstSize, length);
  return kindFixed(dst, length, dstSize, v / 10, 1, false);
}

namespace {

// The floor is the second entry of the chosen part, so in an ascending table the part's first
// entry lies below the floor and acts as the minimum. With first 3 the floor is kRangeTable[4]. A
// part with fewer than two entries falls back to the second entry of the whole table, which keeps
// the index inside it.
std::int32_t kindRangeFloor(unsigned first, unsigned count)
{
  return kindPartCount(kRangeTable, first, count) >= 2 ? kRangeTable[first + 1] : kRangeTable[1];
}

} // namespace

// Table, count and floor are all derived from the same first and count. The helpers are free
// functions because they run before the base class is constructed.
DynamicsRangeExpression::DynamicsRangeExpression(unsigned first, unsigned count)
    : FloorLevelExpression(kindPartTable(kRangeTable, first), kindPartCount(kRangeTable, first, count),
                           kindRangeFloor(first, count), 35)
{
}

HResult DynamicsRangeExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                        const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  if (v == kindMinimum(attrs))
    return kindFinish(std::snprintf(dst, dstSize, "-%s", kInfinityText), dst, dstSize, length);
  // Whole units, truncated toward zero: -5950 prints "-59".
  return kindFinish(std::snprintf(dst, dstSize, "%lld", static_cast<long long>(v / 100)), dst, dstSize, length);
}

MSDecodeSideGainExpression::MSDecodeSideGainExpression() : FloorLevelExpression(nullptr, 0, -9000, 35) {}

HResult MSDecodeSideGainExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                           const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The words have a fixed priority: 0 reads "STEREO" even if it is also a limit of the range, and
  // only then are minimum and maximum compared. fromText accepts the same three words.
  if (v == 0)
    return kindCopy("STEREO", dst, dstSize, length);
  if (v == kindMinimum(attrs))
    return kindCopy("MONO", dst, dstSize, length);
  if (v == kindMaximum(attrs))
    return kindCopy("EXP.ST", dst, dstSize, length);
  return kindFixed(dst, length, dstSize, v / 10, 1, v > 0);
}

HResult MSDecodeSideGainExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                             const ParameterAttributes& attrs) const
{
  if (text == nullptr)
    return EXPR_E_VALUE;
  // The buffer is larger than the longest word. A text that does not fit cannot be one of the
  // words and goes on to the number parser.
  char word[16];
  if (exprCopyText(word, sizeof word, text, textLength)) {
    // The whole text has to match, without regard to case; blanks around a word are not removed.
    // The words deliver minimum, 0 and maximum, the same values for which toText prints them.
    if (compareTextNoCase(word, "MONO") == 0)
      return adjustValue(out, kindInt32(kindMinimum(attrs)), attrs, EXPR_TABLE_FINE);
    if (compareTextNoCase(word, "STEREO") == 0)
      return adjustValue(out, kindInt32(0), attrs, EXPR_TABLE_FINE);
    if (compareTextNoCase(word, "EXP.ST") == 0)
      return adjustValue(out, kindInt32(kindMaximum(attrs)), attrs, EXPR_TABLE_FINE);
  }
  return FloorLevelExpression::fromText(out, text, textLength, attrs);
}

HResult MSDecodeSideGainExpression::valueToPosition(unsigned* position, const HVariant& value,
                                                    const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double v = value.toInt();
  const double hi = static_cast<double>(kindMaximum(attrs));
  double p;
  // Three zones: below the floor the low stop, from floor to 0 the arc from the knee to 270, and
  // above 0 the arc from 270 to the high stop. With the floor at -9000, -4500 gives 0.5 * 235 + 35
  // = 152.5, truncated to 152. A maximum of 0 or less leaves the last zone without travel.
  if (v < m_Floor)
    p = m_PositionLow;
  else if (v < 0)
    p = (v - m_Floor) / (0.0 - m_Floor) * (static_cast<double>(kKneePosition) - m_Knee) + m_Knee;
  else
    p = hi > 0 ? v / hi * (static_cast<double>(m_PositionHigh) - kKneePosition) + kKneePosition : kKneePosition;
  *position = exprToUnsigned(p);
  return EXPR_OK;
}

HResult MSDecodeSideGainExpression::positionToValue(HVariant& out, const unsigned* position,
                                                    const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  const double p = *position;
  // Everything left of the knee is minus infinity and is delivered as the minimum without passing
  // through adjustValue.
  if (p < m_Knee) {
    out = static_cast<std::int32_t>(kindMinimum(attrs));
    return EXPR_OK;
  }
  double v;
  // This reverses the two arcs of valueToPosition: position 270 gives 0, and position 152 gives
  // -9000 + 117 / 235 * 9000, about -4519. The position is not limited above the high stop; the
  // steps below handle the excess.
  if (p < kKneePosition)
    v = m_Floor + (p - m_Knee) / (static_cast<double>(kKneePosition) - m_Knee) * (0.0 - m_Floor);
  else
    v = m_PositionHigh > kKneePosition
            ? (p - kKneePosition) / (static_cast<double>(m_PositionHigh) - kKneePosition) * kindMaximum(attrs)
            : 0.0;
  // Converting a double outside the integer's range is undefined, and a very large position could
  // produce one, so the value is clamped before the cast and afterwards limited to 16 bits.
  const std::int64_t raw = limitToType(static_cast<std::int64_t>(std::clamp<double>(v, -1e9, 1e9)));
  return adjustValue(out, kindInt32(raw), attrs, EXPR_TABLE_FINE);
}

// ---------------------------------------------------------------- dynamics

DynamicsThresholdExpression::DynamicsThresholdExpression() : Int16TableExpression(30, 330, nullptr, 0, nullptr, 0) {}

HResult DynamicsThresholdExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                            const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // Whole units, truncated toward zero: -2050 prints "-20".
  return kindFinish(std::snprintf(dst, dstSize, "%lld", static_cast<long long>(v / 100)), dst, dstSize, length);
}

HResult DynamicsThresholdExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                              const ParameterAttributes& attrs) const
{
  return kindScaledInt16FromText(*this, out, text, textLength, attrs);
}

HResult DynamicsThresholdExpression::positionToValue(HVariant& out, const unsigned* position,
                                                     const ParameterAttributes& attrs) const
{
  // The dial is linear over the whole parameter range, with the result rounded and then adjusted
  // with the fine table.
  return kindLinearPositionToValue(*this, m_PositionLow, m_PositionHigh, out, position, attrs);
}

DynamicsGainExpression::DynamicsGainExpression() : Int16TableExpression(30, 330, nullptr, 0, nullptr, 0) {}

HResult DynamicsGainExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                          int delta, int speed, int tableMode) const
{
  // Normal steps land on whole displayed units and fine steps move by the parameter's step;
  // reaching a limit counts as success.
  return kindUnitStep(*this, out, value, attrs, delta, speed, tableMode);
}

HResult DynamicsGainExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                       const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  return kindFixed(dst, length, dstSize, v / 10, 1, v >= 1);
}

HResult DynamicsGainExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                         const ParameterAttributes& attrs) const
{
  return kindScaledInt16FromText(*this, out, text, textLength, attrs);
}

HResult DynamicsGainExpression::positionToValue(HVariant& out, const unsigned* position,
                                                const ParameterAttributes& attrs) const
{
  return kindLinearPositionToValue(*this, m_PositionLow, m_PositionHigh, out, position, attrs);
}

DynamicsPMCompAttackExpression::DynamicsPMCompAttackExpression()
    : Int16TableExpression(30, 330, nullptr, 0, nullptr, 0)
{
}

HResult DynamicsPMCompAttackExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                               const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The raw value already counts milliseconds, so it is printed without scaling: 20 reads "20ms".
  return kindFinish(std::snprintf(dst, dstSize, "%lldm%s", static_cast<long long>(v), kKindSeconds), dst, dstSize,
                    length);
}

HResult DynamicsPMCompAttackExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                                 const ParameterAttributes& attrs) const
{
  double number = 0.0;
  const HResult r = kindParseSeconds(&number, text, textLength);
  if (hlib_failed(r))
    return r;
  // The parser returns seconds and the raw value is in milliseconds: "20ms" reads 0.02 and becomes
  // 20. A bare "20" means 20 seconds, so 20000 before adjustValue applies the range.
  const std::int64_t v = exprRoundLimited(number * 1000.0, kKindInt16Min, kKindInt16Max);
  return adjustValue(out, kindInt32(v), attrs, EXPR_TABLE_FINE);
}

HResult DynamicsPMCompAttackExpression::positionToValue(HVariant& out, const unsigned* position,
                                                        const ParameterAttributes& attrs) const
{
  return kindLinearPositionToValue(*this, m_PositionLow, m_PositionHigh, out, position, attrs);
}

// ---------------------------------------------------------------- ratios

RatioExpression::RatioExpression(const std::uint16_t* coarse, unsigned coarseCount, const std::uint16_t* fine,
                                 unsigned fineCount)
    : UInt16TableExpression(30, 330, coarse, coarseCount, fine, fineCount)
{
}

HResult RatioExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                  const ParameterAttributes& attrs) const
{
  const char* start = skipWhiteSpace(text, textLength);
  if (start == nullptr)
    return EXPR_E_VALUE;
  // The skipped blanks are taken off the length, so that the scan below stays inside the given
  // text.
  const unsigned rest = textLength - static_cast<unsigned>(start - text);
  unsigned n = 0;
  // Only the part before the colon is parsed: "2.5:1" gives 2.5 and, with scaling 100, a raw 250.
  // The ratio may also be typed without ":1". With nothing before the colon the parser gets length
  // 0 and refuses the text.
  while (n < rest && start[n] != '\0' && start[n] != ':')
    ++n;
  double number = 0.0;
  const HResult r = kindParse(&number, start, n);
  if (hlib_failed(r))
    return r;
  const std::int64_t v = exprRoundLimited(number * attrs.scaling, 0, kKindUInt16Max);
  return adjustValue(out, HVariant(static_cast<std::uint32_t>(v)), attrs, EXPR_TABLE_FINE);
}

DynamicsPMCompRatioExpression::DynamicsPMCompRatioExpression()
    : RatioExpression(kRatioPMTable.data(), kRatioPMTable.size(), kRatioPMTable.data(), kRatioPMTable.size())
{
}

HResult DynamicsPMCompRatioExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                              const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The top of the range stands for limiting and prints as infinity to one, whatever its raw
  // number is.
  if (v == kindMaximum(attrs))
    return kindFinish(std::snprintf(dst, dstSize, "%s:1", kInfinityText), dst, dstSize, length);
  const float ratio = static_cast<float>(v) / static_cast<float>(kindScaling(attrs));
  // With scaling 100, 250 prints "2.5:1".
  return kindFinish(std::snprintf(dst, dstSize, "%3.1f:1", static_cast<double>(ratio)), dst, dstSize, length);
}

DynamicsClassicCompRatioExpression::DynamicsClassicCompRatioExpression()
    : RatioExpression(kRatioCoarseTable.data(), kRatioCoarseTable.size(), kRatioFineTable.data(),
                      kRatioFineTable.size())
{
}

HResult DynamicsClassicCompRatioExpression::toText(char* dst, unsigned* length, unsigned dstSize,
                                                   const HVariant& value, const ParameterAttributes& attrs,
                                                   int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  if (v == kindMaximum(attrs))
    return kindFinish(std::snprintf(dst, dstSize, "%s:1", kInfinityText), dst, dstSize, length);
  const std::int64_t scaling = kindScaling(attrs);
  const double ratio = static_cast<double>(v) / static_cast<double>(scaling);
  // The borders are raw values, chosen independently of the scaling. With scaling 100, 250 prints
  // "2.50:1", 450 prints "4.5:1" and 1250 prints "12:1", the last one truncated by the integer
  // division.
  if (v < 400)
    return kindFinish(std::snprintf(dst, dstSize, "%4.2f:1", ratio), dst, dstSize, length);
  if (v < 1000)
    return kindFinish(std::snprintf(dst, dstSize, "%3.1f:1", ratio), dst, dstSize, length);
  return kindFinish(std::snprintf(dst, dstSize, "%lld:1", static_cast<long long>(v / scaling)), dst, dstSize, length);
}

DynamicsClassicCompReleaseExpression::DynamicsClassicCompReleaseExpression()
    : UInt16TableExpression(30, 300, kReleaseClassicTable.data(), kReleaseClassicTable.size(),
                            kReleaseClassicTable.data(), kReleaseClassicTable.size())
{
}

GateAttackExpression::GateAttackExpression() : UInt16TableExpression(30, 330, nullptr, 0, nullptr, 0) {}

HResult GateAttackExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                     const ParameterAttributes& attrs, int flags) const
{
  // The base class prints the number first, as the argument is evaluated before kindWithUnit runs;
  // the unit is then appended to what stands in dst.
  return kindWithUnit(UInt16TableExpression::toText(dst, length, dstSize, value, attrs, flags), dst, length, dstSize,
                      kKindMilliseconds);
}

HResult GateAttackExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                       const ParameterAttributes& attrs) const
{
  // The unit has to be removed before the base class parses the number. A null text passes through
  // unchanged and is handled there.
  return UInt16TableExpression::fromText(out, text, kindWithoutUnit(text, textLength, kKindMilliseconds), attrs);
}

// ---------------------------------------------------------------- Q

namespace {

// Blanks trailing zeros of a fixed-point text, keeping its width.
void kindBlankTrailingZeros(char* text, bool blankPointZeros)
{
  const std::size_t n = std::strlen(text);
  if (std::strchr(text, '.') == nullptr)
    return;  // no decimals: zeros are significant
  // With the flag set, "2.00" becomes "2" and three blanks; without it the point stays and "2." is
  // followed by two blanks. "2.50" loses its last zero in both cases. The tests run from the
  // longest ending to the shortest, since a shorter one would match first and leave zeros behind.
  if (blankPointZeros && n >= 3 && std::strcmp(text + n - 3, ".00") == 0)
    std::memset(text + n - 3, ' ', 3);
  else if (n >= 2 && std::strcmp(text + n - 2, "00") == 0)
    std::memset(text + n - 2, ' ', 2);
  else if (n >= 1 && text[n - 1] == '0')
    text[n - 1] = ' ';
}

HResult kindQText(char* dst, unsigned* length, unsigned dstSize, std::uint16_t v, const ParameterAttributes& attrs,
                  bool blankPointZeros)
{
  char text[32];
  // The text is built in a local buffer, so dst only needs room for the result and not for the
  // printer's minimum size. A scaling that asks for more than 4 decimals makes the printer return
  // 0.
  if (formatUnsigned16(text, sizeof text, v, decimalsOfScaling(attrs.scaling)) == 0)
    return EXPR_E_BUFFER;
  // The blanks keep the text's width, so the reported length includes them.
  kindBlankTrailingZeros(text, blankPointZeros);
  return kindCopy(text, dst, dstSize, length);
}

} // namespace

DynamicsDeEsserQFExpression::DynamicsDeEsserQFExpression()
    : UInt16TableExpression(30, 330, kDeEsserQTable.data(), kDeEsserQTable.size(), kDeEsserQTable.data(),
                            kDeEsserQTable.size())
{
}

HResult DynamicsDeEsserQFExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                            const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Value and limits are all reduced to unsigned 16 bits before they are compared, so the
  // comparison is made in the type that is printed.
  const auto v = static_cast<std::uint16_t>(value.toInt());
  if (v < static_cast<std::uint16_t>(attrs.minimum.toInt()) || v > static_cast<std::uint16_t>(attrs.maximum.toInt()))
    return EXPR_E_VALUE;
  return kindQText(dst, length, dstSize, v, attrs, true);
}

HResult DynamicsDeEsserQFExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                              const ParameterAttributes& attrs) const
{
  // With scaling 100, "2.5" gives 250; the result is limited to 0..65535 before the table snap.
  return kindScaledUnsignedFromText(*this, out, text, textLength, attrs, attrs.scaling, kKindUInt16Max);
}

PEQQExpression::PEQQExpression()
    : UInt16TableExpression(30, 330, kEqualiserQTable.data(), kEqualiserQTable.size(), kEqualiserQTable.data(),
                            kEqualiserQTable.size())
{
}

HResult PEQQExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Without a range check any value is printed in its low 16 bits. The flag is false, so the
  // decimal point of "2.00" stays visible.
  return kindQText(dst, length, dstSize, static_cast<std::uint16_t>(value.toInt()), attrs, false);
}

// ---------------------------------------------------------------- slope, patch point, relation

SlopeExpression::SlopeExpression(unsigned first, unsigned count)
    : UInt16TableExpression(30, 330, kindPartTable(kSlopeTable, first), kindPartCount(kSlopeTable, first, count),
                            kindPartTable(kSlopeTable, first), kindPartCount(kSlopeTable, first, count))
{
}

HResult SlopeExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The parameter stores the slope as a positive number, and the minus sign is part of the text:
  // 12 prints "-12".
  return kindFinish(std::snprintf(dst, dstSize, "-%u", static_cast<unsigned>(v)), dst, dstSize, length);
}

HResult SlopeExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                  const ParameterAttributes& attrs) const
{
  char copy[64];
  if (!kindTrimmedCopy(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  // Text after the digits is ignored, so "12 dB" reads 12. A text without digits reads 0 and then
  // depends on the range check.
  const long long n = std::strtoll(copy, nullptr, 10);
  // A number beyond 64 bits is out of range (strtoll answers its limit), and
  // the smallest 64-bit number has no positive magnitude.
  if (errno == ERANGE || n < -std::numeric_limits<long long>::max())
    return EXPR_E_VALUE;
  // "-12" as shown, or "12": the magnitude is the slope.
  const long long magnitude = n < 0 ? -n : n;
  // A slope outside the range is refused here and not limited, and the accepted number is
  // delivered as typed, without a table snap.
  if (magnitude < kindMinimum(attrs) || magnitude > kindMaximum(attrs))
    return EXPR_E_VALUE;
  out = static_cast<std::int32_t>(magnitude);
  return EXPR_OK;
}

HResult SlopeExpression::valueToPosition(unsigned* position, const HVariant& value,
                                         const ParameterAttributes& attrs) const
{
  // The linear mapping is called explicitly, to match the linear positionToValue below.
  return DefaultExpression::valueToPosition(position, value, attrs);
}

HResult SlopeExpression::positionToValue(HVariant& out, const unsigned* position,
                                         const ParameterAttributes& attrs) const
{
  std::int64_t v = 0;
  const HResult r = kindClampedLinearValue(&v, m_PositionLow, m_PositionHigh, position, attrs);
  if (hlib_failed(r))
    return r;
  // The value is limited to the table's type before the cast to unsigned, so a negative result
  // cannot turn into a huge one.
  return adjustValue(out, HVariant(static_cast<std::uint32_t>(limitToType(v))), attrs, EXPR_TABLE_FINE);
}

PatchPointExpression::PatchPointExpression()
    : UInt16TableExpression(30, 330, kPatchPointTable.data(), kPatchPointTable.size(), kPatchPointTable.data(),
                            kPatchPointTable.size())
{
}

HResult PatchPointExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                     const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The names are addressed by the index of the nearest table entry, so kPatchPointNames and
  // kPatchPointTable need the same order and the same number of entries.
  return kindCopy(kPatchPointNames[nearestDisplayIndex(v)], dst, dstSize, length);
}

HResult PatchPointExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                       const ParameterAttributes& attrs) const
{
  char copy[64];
  if (!kindTrimmedCopy(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  // The loop over the names uses its index for the value table as well. A name must match
  // completely, apart from case and leading blanks.
  for (std::size_t i = 0; i < kPatchPointNames.size(); ++i) {
    if (compareTextNoCase(copy, kPatchPointNames[i]) == 0)
      return adjustValue(out, HVariant(static_cast<std::uint32_t>(kPatchPointTable[i])), attrs, EXPR_TABLE_FINE);
  }
  return EXPR_E_VALUE;
}

RelationExpression::RelationExpression() : UInt16TableExpression(30, 330, nullptr, 0, nullptr, 0) {}

// A two-state switch: the current value, the speed and the mode do not matter. A negative delta
// selects the minimum, and zero or a positive delta the maximum.
HResult RelationExpression::stepValue(HVariant& out, const HVariant& /*value*/, const ParameterAttributes& attrs,
                                      int delta, int /*speed*/, int /*tableMode*/) const
{
  out = static_cast<std::uint32_t>(delta < 0 ? kindMinimum(attrs) : kindMaximum(attrs));
  return EXPR_OK;
}

HResult RelationExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                   const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The maximum reads "Left", and every other value in the range reads "Right".
  return kindCopy(v == kindMaximum(attrs) ? "Left" : "Right", dst, dstSize, length);
}

HResult RelationExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                     const ParameterAttributes& attrs) const
{
  char copy[16];
  if (text == nullptr || !exprCopyText(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  // Besides the words, the exact texts "0" and "255" are accepted. They select minimum and maximum
  // whatever numbers these are; blanks are not skipped.
  if (compareTextNoCase(copy, "RIGHT") == 0 || std::strcmp(copy, "0") == 0) {
    out = static_cast<std::uint32_t>(kindMinimum(attrs));
    return EXPR_OK;
  }
  if (compareTextNoCase(copy, "LEFT") == 0 || std::strcmp(copy, "255") == 0) {
    out = static_cast<std::uint32_t>(kindMaximum(attrs));
    return EXPR_OK;
  }
  return EXPR_E_VALUE;
}

// Shows the two states at the ends of the dial: values below the maximum at the low stop, the
// maximum at the high one.
HResult RelationExpression::valueToPosition(unsigned* position, const HVariant& value,
                                            const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  *position = value.toInt() < kindMaximum(attrs) ? m_PositionLow : m_PositionHigh;
  return EXPR_OK;
}

HResult RelationExpression::positionToValue(HVariant& out, const unsigned* position,
                                            const ParameterAttributes& attrs) const
{
  if (position == nullptr)
    return EXPR_E_UNSUPPORTED;
  // The maximum is chosen only from the high stop upward; with the high stop at 330, position 329
  // still gives the minimum.
  out = static_cast<std::uint32_t>(*position < m_PositionHigh ? kindMinimum(attrs) : kindMaximum(attrs));
  return EXPR_OK;
}

// ---------------------------------------------------------------- pan

PanExpression::PanExpression()
    : Int32TableExpression(30, 330, kPanCoarseTable.data(), kPanCoarseTable.size(), kPanFineTable.data(),
                           kPanFineTable.size())
{
}

HResult PanExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                              const ParameterAttributes& attrs, int /*flags*/) const
{
  if (length != nullptr)
    *length = 0;
  // The range is checked ahead of the buffer, so a value outside it gives EXPR_E_RANGE even
  // without a buffer. For the same reason the length is cleared by hand above, before kindBegin
  // would do it.
  const std::int64_t v = value.toInt();
  if (kindOutOfRange(v, attrs))
    return EXPR_E_RANGE;
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  if (v == 0)
    return kindCopy("C", dst, dstSize, length);
  // The letter replaces the sign, so the magnitude is printed: -30 reads "L30". The negation is
  // done in 64 bits and holds for every 32-bit value.
  if (v < 0)
    return kindFinish(std::snprintf(dst, dstSize, "L%lld", static_cast<long long>(-v)), dst, dstSize, length);
  return kindFinish(std::snprintf(dst, dstSize, "R%lld", static_cast<long long>(v)), dst, dstSize, length);
}

HResult PanExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                const ParameterAttributes& attrs) const
{
  char copy[64];
  if (!kindTrimmedCopy(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  // The centre words are tested first, since "C" would otherwise fall into the branch that refuses
  // unknown first letters.
  if (compareTextNoCase(copy, "CENTER") == 0 || compareTextNoCase(copy, "C") == 0 || std::strcmp(copy, "0") == 0)
    return adjustValue(out, kindInt32(0), attrs, EXPR_TABLE_FINE);
  const char* number = copy;
  double sign = 1.0;
  // The first character sets the side: "L30" and "-30" go left, "R30", "+30" and a plain "30" go
  // right. It is then skipped, so that the parser gets the bare number. The cast to unsigned char
  // is required, as isdigit is undefined for negative values.
  if (std::isdigit(static_cast<unsigned char>(copy[0]))) {
    sign = 1.0;
  } else if (copy[0] == '+' || copy[0] == 'R' || copy[0] == 'r') {
    number = copy + 1;
  } else if (copy[0] == '-' || copy[0] == 'L' || copy[0] == 'l') {
    sign = -1.0;
    number = copy + 1;
  } else {
    return EXPR_E_VALUE;
  }
  double magnitude = 0.0;
  // A side letter without a number leaves an empty text, which the parser refuses.
  const HResult r = kindParse(&magnitude, number, static_cast<unsigned>(std::strlen(number)));
  if (hlib_failed(r))
    return r;
  // The absolute value makes the first character decide alone: "L-30" still means left. The limits
  // are symmetric, so the largest left and right numbers have the same size.
  const std::int64_t v =
      exprRoundLimited(sign * std::fabs(magnitude) * attrs.scaling, -kKindInt32Max, kKindInt32Max);
  return adjustValue(out, kindInt32(v), attrs, EXPR_TABLE_FINE);
}

HResult PanExpression::valueToPosition(unsigned* position, const HVariant& value,
                                       const ParameterAttributes& attrs) const
{
  return kindCentreValueToPosition(position, value, attrs);
}

HResult PanExpression::positionToValue(HVariant& out, const unsigned* position,
                                       const ParameterAttributes& attrs) const
{
  return kindCentrePositionToValue(*this, out, position, attrs);
}

// ---------------------------------------------------------------- frequency and dynamics times

namespace {

// The cast works modulo 2^32, so a negative number would read as a large unsigned one.
std::uint32_t kindUnsigned(const HVariant& value) { return static_cast<std::uint32_t>(value.toInt()); }

} // namespace

// Coarse and fine table are the same part of kFrequencyTable. Pointer and count are derived from
// the same first, so a start past the end gives a null table with count 0.
FrequencyExpression::FrequencyExpression(unsigned first, unsigned count)
    : UInt32TableExpression(30, 330, kindPartTable(kFrequencyTable, first),
                            kindPartCount(kFrequencyTable, first, count), kindPartTable(kFrequencyTable, first),
                            kindPartCount(kFrequencyTable, first, count))
{
}

HResult FrequencyExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                    const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // With scaling 100, a raw 150000 is 1500 and prints "1.50k". The range is not checked here.
  return kindSIPrefixed(dst, length, dstSize,
                        static_cast<double>(kindUnsigned(value)) / static_cast<double>(kindScaling(attrs)));
}

DynamicsTimeExpression::DynamicsTimeExpression(const std::uint32_t* table, unsigned count, unsigned positionLow,
                                               unsigned positionHigh)
    : UInt32TableExpression(positionLow, positionHigh, table, count, table, count)
{
}

HResult DynamicsTimeExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                         const ParameterAttributes& attrs) const
{
  double number = 0.0;
  const HResult r = kindParseSeconds(&number, text, textLength);
  if (hlib_failed(r))
    return r;
  // The scaling counts raw units per millisecond and the parser returns seconds, hence the factor
  // 1000: with scaling 100, "20ms" gives 0.02 * 100000 = 2000. The constant is a double, so a
  // large scaling does not overflow 32 bits.
  return kindScaledUnsignedFromNumber(*this, out, number, attrs, attrs.scaling * 1000.0, kKindUInt32Max);
}

DynamicsClassicCompAttackExpression::DynamicsClassicCompAttackExpression()
    : DynamicsTimeExpression(kAttackClassicTable.data(), kAttackClassicTable.size(), 30, 300)
{
}

HResult DynamicsClassicCompAttackExpression::toText(char* dst, unsigned* length, unsigned dstSize,
                                                    const HVariant& value, const ParameterAttributes& attrs,
                                                    int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The number printer needs 12 bytes, so it works in a local buffer; dst has to hold only the
  // final text. With scaling 100, 2000 prints "20.00ms".
  char digits[32];
  if (formatUnsigned32(digits, sizeof digits, static_cast<unsigned>(v), decimalsOfScaling(attrs.scaling)) == 0)
    return EXPR_E_BUFFER;
  return kindFinish(std::snprintf(dst, dstSize, "%sm%s", digits, kKindSeconds), dst, dstSize, length);
}

DynamicsDecayExpression::DynamicsDecayExpression()
    : DynamicsTimeExpression(kDecayTable.data(), kDecayTable.size(), 30, 300)
{
}

HResult DynamicsDecayExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                        const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // The raw value is converted to seconds, so that the SI prefix and the appended "s" form the
  // unit: with scaling 100, 29600 is 0.296 and prints "296ms", while 120000 prints "1.20s".
  return kindWithUnit(
      kindSIPrefixed(dst, length, dstSize, static_cast<double>(v) / (static_cast<double>(kindScaling(attrs)) * 1000)),
      dst, length, dstSize, kKindSeconds);
}

DynamicsPMCompReleaseExpression::DynamicsPMCompReleaseExpression() = default;

DynamicsHoldExpression::DynamicsHoldExpression()
    : DynamicsTimeExpression(kHoldTable.data(), kHoldTable.size(), 30, 300)
{
}

HResult DynamicsHoldExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                       const ParameterAttributes& attrs, int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  const float scaling = static_cast<float>(kindScaling(attrs));
  const float scaled = static_cast<float>(v) / scaling;
  // The borders are raw values and reduce the decimals as the number grows. With scaling 100, 2550
  // prints "25.50ms", 25500 prints "255.0ms" and 250000 prints "2500ms".
  if (v <= 9999)
    return kindFinish(std::snprintf(dst, dstSize, "%4.2fm%s", static_cast<double>(scaled), kKindSeconds), dst,
                      dstSize, length);
  if (v <= 99999)
    return kindFinish(std::snprintf(dst, dstSize, "%4.1fm%s", static_cast<double>(scaled), kKindSeconds), dst,
                      dstSize, length);
  if (v <= 999999) {
    // Whole milliseconds, rounded.
    const long long whole = static_cast<long long>(scaled + 0.5f);
    return kindFinish(std::snprintf(dst, dstSize, "%lldm%s", whole, kKindSeconds), dst, dstSize, length);
  }
  // From 1000000 raw units the display changes to seconds: with scaling 100, 1200000 is divided by
  // 100000 and prints "12.00s".
  const float seconds = static_cast<float>(v) / (scaling * 1000.0f);
  return kindFinish(std::snprintf(dst, dstSize, "%4.2f%s", static_cast<double>(seconds), kKindSeconds), dst, dstSize,
                    length);
}

DynamicsDeEsserFrequencyExpression::DynamicsDeEsserFrequencyExpression()
    : UInt32TableExpression(30, 330, kDeEsserFrequencyTable.data(), kDeEsserFrequencyTable.size(),
                            kDeEsserFrequencyTable.data(), kDeEsserFrequencyTable.size())
{
}

HResult DynamicsDeEsserFrequencyExpression::toText(char* dst, unsigned* length, unsigned dstSize,
                                                   const HVariant& value, const ParameterAttributes& attrs,
                                                   int /*flags*/) const
{
  std::int64_t v = 0;
  const HResult r = kindBeginInRange(dst, length, dstSize, value, attrs, &v);
  if (hlib_failed(r))
    return r;
  // Unlike FrequencyExpression::toText, values outside the range have already been refused at this
  // point.
  return kindSIPrefixed(dst, length, dstSize, static_cast<double>(v) / static_cast<double>(kindScaling(attrs)));
}

HResult DynamicsDeEsserFrequencyExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                                     const ParameterAttributes& attrs) const
{
  return kindScaledUnsignedFromText(*this, out, text, textLength, attrs, attrs.scaling, kKindUInt32Max);
}

// ---------------------------------------------------------------- delay times

DelayTimeExpression::DelayTimeExpression() : UInt32TableExpression(30, 330, nullptr, 0, nullptr, 0) {}

DelayTimeExpression::DelayTimeExpression(const std::uint32_t* table, unsigned count, unsigned positionLow,
                                         unsigned positionHigh)
    : UInt32TableExpression(positionLow, positionHigh, table, count, table, count)
{
}

// Steps a delay kept in microseconds. Fine steps count in the parameter's step, and other modes in
// blocks of 5000; the plain grid of DefaultExpression finishes the result, not a table.
HResult DelayTimeExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                       int delta, int speed, int tableMode) const
{
  const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
  const std::int64_t v = kindUnsigned(value);
  std::int64_t next;
  if (tableMode == EXPR_TABLE_FINE) {
    const std::int64_t step = kindStep(attrs);
    // The value is first cut down to a whole number of steps, so the result lies on the grid: step
    // 10, value 123 and one step up give 10 * (12 + 1) = 130.
    next = step * (v / step + delta * factor);
  } else {
    // Normal steps land on whole 5 ms.
    const std::int64_t units = delta < 0 ? (v + 4999) / 5000 : v / 5000;
    // A step up counts from the block below and a step down from the block above, so the first
    // step reaches the next multiple in its direction: 12000 goes up to 15000 and down to 10000.
    next = (units + delta * factor) * 5000;
  }
  // A negative result survives as a signed number up to this call, which limits it to the range;
  // as unsigned it would wrap to a very long delay.
  return DefaultExpression::adjustValue(out, kindInt32(next), attrs, tableMode);
}

HResult DelayTimeExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                    const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Microseconds divided by 10 are hundredths of a millisecond: 12345 becomes 1234 and prints
  // "12.34". After the division the value cannot reach UINT32_MAX, so this text never shows
  // infinity. dst needs at least 12 bytes.
  return kindPrinted(formatUnsigned32(dst, dstSize, kindUnsigned(value) / 10, 2), length);
}

HResult DelayTimeExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                      const ParameterAttributes& attrs) const
{
  double number = 0.0;
  const HResult r = kindParse(&number, text, textLength);
  if (hlib_failed(r))
    return r;
  const double x = number * attrs.scaling;
  const std::int64_t lo = kindMinimum(attrs);
  const std::int64_t hi = kindMaximum(attrs);
  // The range test runs on the unrounded product. Outside the range the limit is already in out
  // and the range code is returned; inside, the rounded value goes on to adjustValue. With scaling
  // 1000, "12.5" gives 12500.
  const HResult limited = kindDeliverLimit(out, x, lo, hi);
  if (hlib_failed(limited))
    return limited;
  return adjustValue(out, kindInt32(exprRoundLimited(x, lo, hi)), attrs, EXPR_TABLE_FINE);
}

HResult DelayTimeExpression::positionToValue(HVariant& out, const unsigned* position,
                                             const ParameterAttributes& attrs) const
{
  return kindLinearPositionToValue(*this, m_PositionLow, m_PositionHigh, out, position, attrs);
}

// The same table serves as coarse and fine table, and it must match the unit, because normal steps
// walk along its entries.
DelayTimeDistanceExpression::DelayTimeDistanceExpression(Unit unit)
    : DelayTimeExpression(unit == Unit::Feet ? kFeetTable.data() : kMetreTable.data(),
                          unit == Unit::Feet ? kFeetTable.size() : kMetreTable.size(), 30, 300)
    , m_Unit(unit)
{
}

HResult DelayTimeDistanceExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                               int delta, int speed, int tableMode) const
{
  const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
  const std::int64_t v = kindUnsigned(value);
  if (tableMode == EXPR_TABLE_FINE) {
    // 0.1 foot or 0.1 metre, in whole parameter steps.
    const double tenth = m_Unit == Unit::Feet ? kMicrosecondsPerTenthFoot : kMicrosecondsPerTenthMetre;
    const std::int64_t step = kindStep(attrs);
    // The tenth is cut to whole parameter steps so that repeated steps keep their distance on the
    // grid: with step 10, a tenth of a foot moves by 80 microseconds and a tenth of a metre by
    // 290.
    const double unit = static_cast<double>(step) * std::trunc(tenth / static_cast<double>(step));
    // Steps below zero stop at 0 before the conversion to unsigned.
    const double next = std::max(0.0, static_cast<double>(v) + static_cast<double>(factor * delta) * unit);
    out = static_cast<std::uint32_t>(exprRoundLimited(next, 0, kKindUInt32Max));
    return EXPR_OK;
  }
  // Normal steps move from entry to entry of the unit's table, beginning at the neighbour that
  // lies in the direction of the step.
  out = kindNeighbourStep(m_CoarseTable, m_CoarseCount, v, factor * delta);
  return EXPR_OK;
}

HResult DelayTimeDistanceExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                            const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Microseconds become milliseconds and then metres: 10000 is 10 ms, or 3.4359 m, and prints
  // "3.4"; in feet the same delay prints "11.3".
  double distance = static_cast<double>(kindUnsigned(value)) / 1000 * kMetresPerMillisecond;
  if (m_Unit == Unit::Feet)
    distance *= kFeetPerMetre;
  return kindFinish(std::snprintf(dst, dstSize, "%.1f", distance), dst, dstSize, length);
}

HResult DelayTimeDistanceExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                              const ParameterAttributes& attrs) const
{
  double distance = 0.0;
  const HResult r = kindParseFloating(&distance, text, textLength);
  if (hlib_failed(r))
    return r;
  // This inverts the formula of toText: 10 metres give 10 * 1000 / 343.59 * 1000, about 29104.5
  // microseconds. Feet are converted to metres first.
  const double microseconds = m_Unit == Unit::Feet ? distance / kFeetPerMetre * 1000 / 343.59 * 1000
                                                   : distance * 1000 / 343.59 * 1000;
  // The limit check also protects the cast below, which would be undefined for a number beyond 32
  // bits.
  const HResult limited = kindDeliverLimit(out, microseconds, kindMinimum(attrs), kindMaximum(attrs));
  if (hlib_failed(limited))
    return limited;
  // The fraction is dropped, so 29104.5 becomes 29104; the value is not snapped to the parameter's
  // step.
  out = static_cast<std::int32_t>(std::trunc(microseconds));
  return EXPR_OK;
}

DelayTimeFeetExpression::DelayTimeFeetExpression() : DelayTimeDistanceExpression(Unit::Feet) {}

DelayTimeMeterExpression::DelayTimeMeterExpression() : DelayTimeDistanceExpression(Unit::Metre) {}

DelayTimeFrameTableExpression::DelayTimeFrameTableExpression(const std::uint32_t* table, unsigned count,
                                                             double frameRate)
    : DelayTimeExpression(table, count, 30, 300)
    , m_FrameRate(frameRate)
{
}

// Steps a delay in microseconds by frames. Fine steps go through hundredths of a frame at
// m_FrameRate, other modes along the entries of the frame table.
HResult DelayTimeFrameTableExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                                 int delta, int speed, int tableMode) const
{
  const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
  const std::int64_t v = kindUnsigned(value);
  if (tableMode == EXPR_TABLE_FINE) {
    // Hundredths of a frame.
    double frames = std::trunc(m_FrameRate * static_cast<double>(v) / 1000000 / 0.01 + 0.5) * 0.01 +
                    static_cast<double>(factor * delta) * 0.01;
    if (frames < 0)
      frames = 0;
    // The sum of hundredths is turned back into time: at 25 frames per second, 40000 microseconds
    // are 1 frame, and one fine step up gives 1.01 frames or 40400 microseconds. A rate of 0 gives
    // 0 and avoids the division.
    const double microseconds = m_FrameRate == 0.0 ? 0.0 : frames * 1000000 / m_FrameRate;
    // Microseconds per hundredth of a frame are not whole for every rate, so the result is rounded
    // to the parameter's step.
    out = kindRoundToStep(exprRoundLimited(std::trunc(microseconds), 0, kKindUInt32Max), kindStep(attrs));
    return EXPR_OK;
  }
  out = kindNeighbourStep(m_CoarseTable, m_CoarseCount, v, factor * delta);
  return EXPR_OK;
}

HResult DelayTimeFrameTableExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                              const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // At 25 frames per second, 40000 microseconds print "1.00".
  const double frames = static_cast<double>(kindUnsigned(value)) * m_FrameRate / 1000000;
  return kindFinish(std::snprintf(dst, dstSize, "%.2f", frames), dst, dstSize, length);
}

HResult DelayTimeFrameTableExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                                const ParameterAttributes& attrs) const
{
  double frames = 0.0;
  HResult r = kindParseFloating(&frames, text, textLength);
  if (hlib_failed(r))
    return r;
  // Frames become microseconds: at 25 frames per second, "1.5" gives 60000. A rate of 0 gives 0
  // here too, in place of a division by zero.
  double microseconds = m_FrameRate == 0.0 ? 0.0 : frames * 1000000 / m_FrameRate;
  const double lo = static_cast<double>(kindMinimum(attrs));
  const double hi = static_cast<double>(kindMaximum(attrs));
  r = EXPR_OK;
  // A number outside the range is replaced by the limit and still delivered below; r only
  // remembers that this happened.
  if (microseconds < lo) {
    microseconds = lo;
    r = EXPR_E_RANGE;
  } else if (microseconds > hi) {
    microseconds = hi;
    r = EXPR_E_RANGE;
  }
  // The rounding to the step comes after the limits, and it applies to a replaced limit as well.
  out = kindRoundToStep(exprRoundLimited(std::trunc(microseconds), 0, kKindUInt32Max), kindStep(attrs));
  return r;
}

// ---------------------------------------------------------------- frame-rate delay time

namespace {

// Returns the expression for a selection index. The four objects are created together on the first
// call and live until the program ends, so the returned reference stays valid. An index other than
// 1, 2 or 3 means 30 frames per second.
const DelayTimeFrameTableExpression& kindFrameExpression(int selection)
{
  static const DelayTimeFrameTableExpression frames30(kFrames30Table.data(), kFrames30Table.size(), 30.0);
  static const DelayTimeFrameTableExpression frames2997(kFrames2997Table.data(), kFrames2997Table.size(), 29.97);
  static const DelayTimeFrameTableExpression frames25(kFrames25Table.data(), kFrames25Table.size(), 25.0);
  static const DelayTimeFrameTableExpression frames24(kFrames24Table.data(), kFrames24Table.size(), 24.0);
  switch (selection) {
  case 1:
    return frames2997;
  case 2:
    return frames25;
  case 3:
    return frames24;
  default:
    return frames30;
  }
}

} // namespace

// One selection for the whole process: all DelayTimeFrameExpression objects follow it. It starts
// at 0, which is 30 frames per second.
std::atomic<int> DelayTimeFrameExpression::s_Selection{0};

DelayTimeFrameExpression::DelayTimeFrameExpression() = default;
DelayTimeFrameExpression::~DelayTimeFrameExpression() = default;

HResult DelayTimeFrameExpression::setFrameRate(const HVariant& code)
{
  // Only integer variants are accepted, so a code of another type is refused and not converted.
  if (code.getType() != HVariant::Int32 && code.getType() != HVariant::UInt32)
    return EXPR_E_FAIL;
  int selection;
  // The codes 0 and 1 select 30 frames per second, 2 and 3 select 29.97, 4 selects 25 and 5
  // selects 24. An unknown code returns before the store, so the earlier selection stays in force.
  switch (code.toInt()) {
  case 0:
  case 1:
    selection = 0;
    break;
  case 2:
  case 3:
    selection = 1;
    break;
  case 4:
    selection = 2;
    break;
  case 5:
    selection = 3;
    break;
  default:
    return EXPR_E_FAIL;
  }
  s_Selection.store(selection);
  return EXPR_OK;
}

// The selection is read anew on each call, so a changed frame rate takes effect with the next
// operation. Two calls in a row, such as getTextLength and toText, can therefore work with
// different rates if the selection changes between them.
const DelayTimeFrameTableExpression& DelayTimeFrameExpression::current()
{
  return kindFrameExpression(s_Selection.load());
}

// This and the following overrides pass their arguments unchanged to the expression of the
// selected rate, which also supplies the table. A new operation in the interface needs such an
// override too, or it would run on this object's own base class.
HResult DelayTimeFrameExpression::adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                              int tableMode) const
{
  return current().adjustValue(out, value, attrs, tableMode);
}

HResult DelayTimeFrameExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                            int delta, int speed, int tableMode) const
{
  // Inside this call the selected expression asks its own getAccelerationFactor, not the override
  // further down that returns 0.
  return current().stepValue(out, value, attrs, delta, speed, tableMode);
}

HResult DelayTimeFrameExpression::getTextLength(unsigned* length, const HVariant& value,
                                                const ParameterAttributes& attrs, int flags) const
{
  return current().getTextLength(length, value, attrs, flags);
}

HResult DelayTimeFrameExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                         const ParameterAttributes& attrs, int flags) const
{
  return current().toText(dst, length, dstSize, value, attrs, flags);
}

HResult DelayTimeFrameExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                           const ParameterAttributes& attrs) const
{
  return current().fromText(out, text, textLength, attrs);
}

HResult DelayTimeFrameExpression::valueToPosition(unsigned* position, const HVariant& value,
                                                  const ParameterAttributes& attrs) const
{
  return current().valueToPosition(position, value, attrs);
}

HResult DelayTimeFrameExpression::positionToValue(HVariant& out, const unsigned* position,
                                                  const ParameterAttributes& attrs) const
{
  return current().positionToValue(out, position, attrs);
}

HResult DelayTimeFrameExpression::valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                               const ParameterAttributes& attrs) const
{
  return current().valueToIndex(index, count, value, attrs);
}

HResult DelayTimeFrameExpression::indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                               const ParameterAttributes& attrs) const
{
  return current().indexToValue(out, index, count, attrs);
}

HResult DelayTimeFrameExpression::valueToSegments(int* segments, unsigned count, const HVariant& value) const
{
  return current().valueToSegments(segments, count, value);
}

HResult DelayTimeFrameExpression::getExtraInfo(void* info, const HVariant& value) const
{
  return current().getExtraInfo(info, value);
}

HResult DelayTimeFrameExpression::getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const
{
  return current().getTableSize(entries, longestText, textStyle);
}

HResult DelayTimeFrameExpression::getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                               int textStyle) const
{
  return current().getTableText(dst, length, dstSize, entry, textStyle);
}

HResult DelayTimeFrameExpression::tableIndexToValue(HVariant& out, unsigned entry,
                                                    const ParameterAttributes& attrs) const
{
  return current().tableIndexToValue(out, entry, attrs);
}

HResult DelayTimeFrameExpression::valueToTableIndex(unsigned* entry, const HVariant& value,
                                                    const ParameterAttributes& attrs) const
{
  return current().valueToTableIndex(entry, value, attrs);
}

// Answers 0 for every parameter; this and the next method do not consult the selected expression.
unsigned DelayTimeFrameExpression::getStepCount(const ParameterAttributes& /*attrs*/, int /*tableMode*/) const
{
  return 0;
}

// The 0 does not stop the encoder, because stepValue runs entirely in the selected expression and
// uses the factor from there.
unsigned DelayTimeFrameExpression::getAccelerationFactor(const ParameterAttributes& /*attrs*/, int /*speed*/,
                                                         int /*tableMode*/) const
{
  return 0;
}

// ---------------------------------------------------------------- equaliser gain, fade time, on/off

PEQGainExpression::PEQGainExpression() : DefaultExpression(30, 330) {}

HResult PEQGainExpression::stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                     int speed, int tableMode) const
{
  // With scaling 100, a normal step moves 250 up to 300 or down to 200, and a fine step moves it
  // by the parameter's step. Hitting a limit is reported as success.
  return kindUnitStep(*this, out, value, attrs, delta, speed, tableMode);
}

HResult PEQGainExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                  const ParameterAttributes& attrs, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  const std::int64_t v = value.toInt();
  // The divisor leaves tenths of a unit: with scaling 100, 250 is divided by 10 and prints "+2.5".
  // A scaling below 10 would make it 0, hence the lower bound of 1.
  const std::int64_t divisor = std::max<std::int64_t>(1, attrs.scaling / 10);
  return kindFixed(dst, length, dstSize, v / divisor, 1, v > 0);
}

HResult PEQGainExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                    const ParameterAttributes& attrs) const
{
  if (text == nullptr)
    return EXPR_E_VALUE;
  // A decimal number: "2.5" dB is 2.5 dB, as the display shows it.
  const double number = exprParseDecimal(text, textLength);
  const std::int64_t lo = kindMinimum(attrs);
  // The upper limit is raised to the lower one if the range is reversed, so that the rounding gets
  // ordered limits.
  const std::int64_t hi = std::max(lo, kindMaximum(attrs));
  // A number outside the range is limited without a range code, and the result is not snapped to
  // the step. With scaling 100, "2.5" gives 250. A text without digits reads 0.
  out = static_cast<std::int32_t>(exprRoundLimited(number * attrs.scaling, lo, hi));
  return EXPR_OK;
}

HResult PEQGainExpression::valueToPosition(unsigned* position, const HVariant& value,
                                           const ParameterAttributes& attrs) const
{
  return kindCentreValueToPosition(position, value, attrs);
}

HResult PEQGainExpression::positionToValue(HVariant& out, const unsigned* position,
                                           const ParameterAttributes& attrs) const
{
  return kindCentrePositionToValue(*this, out, position, attrs);
}

FadeTimeExpression::FadeTimeExpression() : DefaultExpression(30, 330) {}

HResult FadeTimeExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                   const ParameterAttributes& /*attrs*/, int /*flags*/) const
{
  const HResult r = kindBegin(dst, length, dstSize);
  if (hlib_failed(r))
    return r;
  // Dividing by 100 leaves tenths: 2500 becomes 25 and prints "2.5". The printer writes straight
  // into dst and needs at least 12 bytes.
  return kindPrinted(formatUnsigned32(dst, dstSize, kindUnsigned(value) / 100, 1), length);
}

OnOffExpression::OnOffExpression() : DefaultExpression(30, 330) {}

HResult OnOffExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                const ParameterAttributes& attrs, int /*flags*/) const
{
  if (length != nullptr)
    *length = 0;
  // Four bytes hold "OFF" and its terminator, the longer of the two texts, so the copies below
  // fit.
  if (dst == nullptr || dstSize < 4)
    return EXPR_E_UNSUPPORTED;
  const std::int64_t v = value.toInt();
  // The texts belong to the limits of the range, not to fixed numbers. If both limits are equal,
  // "OFF" wins, and a value between them has no text.
  if (v == kindMinimum(attrs))
    return kindCopy("OFF", dst, dstSize, length);
  if (v == kindMaximum(attrs))
    return kindCopy("ON", dst, dstSize, length);
  return EXPR_E_RANGE;
}

HResult OnOffExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                  const ParameterAttributes& attrs) const
{
  char copy[8];
  if (text == nullptr || textLength == 0 || text[0] == '\0' || !exprCopyText(copy, sizeof copy, text, textLength))
    return EXPR_E_VALUE;
  // The words deliver 0 and 1, which adjustValue then fits to the parameter's grid and range.
  // Other texts, numbers included, are refused.
  if (compareTextNoCase(copy, "OFF") == 0)
    return adjustValue(out, kindInt32(0), attrs, EXPR_TABLE_FINE);
  if (compareTextNoCase(copy, "ON") == 0)
    return adjustValue(out, kindInt32(1), attrs, EXPR_TABLE_FINE);
  return EXPR_E_VALUE;
}

} // namespace Expression
