/*
 * Turns raw parameter values of audio effects into display text and typed text back into raw
 * values, and steps them. An expression passes a raw value to its value-info object, which either
 * computes a number by a linear rule or picks a row from a table; parsing goes the other way and
 * accepts a raw value only when its own formatted text equals the text sought. Positions, indexes
 * and most stepping are left to DefaultExpression. The value infos, derived tables and expressions
 * are function-local statics linked by plain pointers, so each pointed-to object has to be
 * complete before the object that refers to it.
 */
#include "fxapi_FxExpression.h"

#include "expr_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace FXAPI {

namespace {

// Held as 64-bit so that fxClampInt32 compares in the wide type before it narrows.
constexpr std::int64_t kFxInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kFxInt32Max = std::numeric_limits<std::int32_t>::max();

// Both getValueInfo versions call this before their checks, so a failed lookup leaves an empty
// text and 0 instead of stale content.
void fxClearInfo(FxValueInfo& out)
{
    out.text[0] = '\0';
    out.number = 0.0;
}

// Length of text up to textLength characters or its NUL.
std::size_t fxTextLength(const char* text, unsigned textLength)
{
    std::size_t n = 0;
    // The count is tested before the character is read, so a text without a terminator is not read
    // past textLength.
    while (n < textLength && text[n] != '\0') {
        ++n;
    }
    return n;
}

// Whether the info of value is exactly the given text.
bool fxTextMatches(const IGetFxValueInfo& info, std::int32_t value, const char* text, std::size_t length)
{
    FxValueInfo vi;
    if (hlib_failed(info.getValueInfo(vi, value))) {
        return false;
    }
    // Lengths are compared first, which keeps memcmp inside both texts and stops a prefix from
    // matching: "1" does not match "16".
    return std::strlen(vi.text) == length && std::memcmp(vi.text, text, length) == 0;
}

// Decimals of a "%.<digits>f" format, -1 for any other format.
int fxDecimalsOf(const char* format)
{
    // The tests run left to right and stop at the first mismatch, so an empty or one-character
    // format is not read beyond its NUL.
    if (format == nullptr || format[0] != '%' || format[1] != '.') {
        return -1;
    }
    int decimals = 0;
    int digits = 0;
    const char* p = format + 2;
    // At most two digits are taken. "%.2f" gives 2, while "%.123f" stops at the 3, which is not
    // the 'f' required below, and gives -1.
    while (*p >= '0' && *p <= '9' && digits < 2) {
        decimals = decimals * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || p[0] != 'f' || p[1] != '\0') {
        return -1;
    }
    return decimals;
}

// Saturates instead of wrapping: a large accelerated step ends at the 32-bit limit and does not
// reappear with the opposite sign.
std::int32_t fxClampInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp(v, kFxInt32Min, kFxInt32Max));
}

// Texts of the derived tables (kinds 5, 6, 11 and 14), built once.
struct FxDerivedTable {
    // Owns the characters that rows point to. Moving the table keeps those pointers valid, because
    // a moved vector hands over its element buffer; a copied table would have rows that still
    // point into the source's strings.
    std::vector<std::string> texts;
    std::vector<FxValueTableRow> rows;

    void add(const char* text, double number)
    {
        texts.emplace_back(text);
        numbers.push_back(number);
    }
    // The row pointers refer into texts: made once all texts are in.
    void finish()
    {
        // While texts grows, its strings can be relocated, and a short string may keep its
        // characters inside the object. A c_str() taken before the last add could therefore
        // dangle. Calling add after finish needs another finish.
        rows.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            rows.push_back(FxValueTableRow{texts[i].c_str(), numbers[i]});
        }
    }
    // Runs parallel to texts: add appends to both, and finish pairs them by index.
    std::vector<double> numbers;
};

// Three significant digits of x (1 <= x < 1000): "3.34", "10.3", "103".
void fxThreeDigits(char* buffer, std::size_t size, double x)
{
    // The limits sit where rounding would add a digit. 9.996 with two decimals would print
    // "10.00", so it gets one and prints "10.0"; 99.96 likewise prints "100" and not "100.0".
    const int decimals = x < 9.995 ? 2 : (x < 99.95 ? 1 : 0);
    std::snprintf(buffer, size, "%.*f", decimals, x);
}

// Reverb times: 0.3 s to 5.0 s by 0.1 s, 5.5 s to 10.0 s by 0.5 s, 11 s to
// 20 s by 1 s, 25 s to 95 s by 5 s, then 99 s (84 rows).
const FxDerivedTable& fxReverbTimeTable()
{
    // The lambda runs on the first call only; later calls return the same object, so pointers to
    // its rows stay good.
    static const FxDerivedTable table = [] {
        FxDerivedTable t;
        char text[16];
        // Works in whole tenths of a second, so no rounding error builds up over the loops. 55
        // gives the text "5.5s" and the number 5.5.
        auto add = [&t, &text](int tenths) {
            std::snprintf(text, sizeof(text), "%d.%ds", tenths / 10, tenths % 10);
            t.add(text, tenths / 10.0);
        };
        // The order of the loops fixes the raw values: 0 is "0.3s", 47 is "5.0s" and 48 is "5.5s".
        // Inserting a row would shift the meaning of every later raw value.
        for (int v = 3; v <= 50; ++v) {
            add(v);
        }
        for (int v = 55; v <= 100; v += 5) {
            add(v);
        }
        for (int v = 110; v <= 200; v += 10) {
            add(v);
        }
        for (int v = 250; v <= 950; v += 50) {
            add(v);
        }
        add(990);
        t.finish();
        return t;
    }();
    return table;
}

// Filter frequencies: "Thru", the R40 series 21.2 Hz .. 16.0 kHz (the
// console's frequency table, entries 1..116), "Thru" (118 rows).
const FxDerivedTable& fxFilterTable()
{
    static const FxDerivedTable table = [] {
        FxDerivedTable t;
        // "Thru" stands at raw 0 and again at raw 117. A search for it returns 0 if the range
        // includes 0, and 117 only when the range starts above 0.
        t.add("Thru", 0.0);
        char digits[16];
        char text[24];
        for (std::size_t i = 1; i <= 116; ++i) {
            // The table entries are tenths of a hertz; entry 0 is skipped because the loop starts
            // at 1, which also makes the raw value equal the table index.
            const double hz = Expression::kFrequencyTable[i] / 10.0;
            if (hz < 1000.0) {
                fxThreeDigits(digits, sizeof(digits), hz);
                std::snprintf(text, sizeof(text), "%sHz", digits);
                // The number is read back from the printed digits, so it carries the same rounding
                // as the text.
                t.add(text, std::atof(digits));
            } else {
                fxThreeDigits(digits, sizeof(digits), hz / 1000.0);
                std::snprintf(text, sizeof(text), "%skHz", digits);
                // Here the number is in kHz, so numbers do not rise steadily over the whole table;
                // a comparison across the change of unit needs the text's unit too.
                t.add(text, std::atof(digits));
            }
        }
        t.add("Thru", 0.0);
        t.finish();
        return t;
    }();
    return table;
}

// Release times: the dynamics decay series (microseconds), in ms below 1 s
// and in s from 1 s (169 rows, "3.34ms" .. "42.7s").
const FxDerivedTable& fxReleaseTable()
{
    static const FxDerivedTable table = [] {
        FxDerivedTable t;
        char digits[16];
        char text[24];
        for (std::uint32_t us : Expression::kDecayTable) {
            // The unit is chosen from the exact microseconds before rounding. 3340 becomes 3.34
            // and prints "3.34ms"; 1000000 becomes 1.00 and prints "1.00s".
            const bool seconds = us >= 1000000u;
            fxThreeDigits(digits, sizeof(digits), seconds ? us / 1e6 : us / 1e3);
            std::snprintf(text, sizeof(text), "%s%s", digits, seconds ? "s" : "ms");
            t.add(text, std::atof(digits));
        }
        t.finish();
        return t;
    }();
    return table;
}

// Pan positions: "L63" .. "L01", "Center", "R01" .. "R63" (127 rows).
const FxDerivedTable& fxPanTable()
{
    static const FxDerivedTable table = [] {
        FxDerivedTable t;
        char text[16];
        // The raw value is p + 63: 0 is "L63", 63 is "Center" and 126 is "R63". The text drops the
        // sign in favour of a letter, but the stored number keeps it, so left positions are
        // negative.
        for (int p = -63; p <= 63; ++p) {
            if (p == 0) {
                t.add("Center", 0.0);
                continue;
            }
            std::snprintf(text, sizeof(text), "%c%02d", p < 0 ? 'L' : 'R', p < 0 ? -p : p);
            t.add(text, p);
        }
        t.finish();
        return t;
    }();
    return table;
}

// In this and the following tables the array index is the raw value, so reordering rows changes
// what existing raw values mean.
const FxValueTableRow kFxReflectionTypes[] = {{"S-Hall", 0}, {"L-Hall", 1}, {"Random", 2},
                                              {"Reverse", 3}, {"Plate", 4}, {"Spring", 5}};
const FxValueTableRow kFxGateTypes[] = {{"Type-A", 0}, {"Type-B", 1}};
// Note values with their length as a fraction of a whole note.
const FxValueTableRow kFxNotes[] = {{"----", 0.0},     {"32-3", 1.0 / 48}, {"16-3", 1.0 / 24}, {"16", 1.0 / 16},
                                    {"8-3", 1.0 / 12}, {"16.", 3.0 / 32},  {"8", 1.0 / 8},     {"4-3", 1.0 / 6},
                                    {"8.", 3.0 / 16},  {"4", 1.0 / 4},     {"4.", 3.0 / 8},    {"2", 1.0 / 2},
                                    {"2.", 3.0 / 4},   {"1", 1.0},         {"1+1", 2.0}};
// The last text is the UTF-8 infinity sign, three bytes, followed by ":1"; typed text must match
// it byte for byte. Its number is a real infinity, which arithmetic on the number has to allow
// for.
const FxValueTableRow kFxRatios[] = {
    {"1:1", 1.0},  {"1.1:1", 1.1}, {"1.2:1", 1.2}, {"1.3:1", 1.3}, {"1.5:1", 1.5}, {"1.7:1", 1.7},
    {"2:1", 2.0},  {"2.5:1", 2.5}, {"3:1", 3.0},   {"3.5:1", 3.5}, {"4:1", 4.0},   {"5:1", 5.0},
    {"6:1", 6.0},  {"8:1", 8.0},   {"10:1", 10.0}, {"20:1", 20.0}, {"\xE2\x88\x9E:1", std::numeric_limits<double>::infinity()}};
const FxValueTableRow kFxOffOn[] = {{"OFF", 0}, {"ON", 1}};
// Raw value and number differ here: raw 0 shows "2" and raw 7 shows "16", so typing "4" yields raw
// 1.
const FxValueTableRow kFxStages[] = {{"2", 2},   {"4", 4},   {"6", 6},   {"8", 8},
                                     {"10", 10}, {"12", 12}, {"14", 14}, {"16", 16}};

// Takes the row count from the array type, so it follows edits to a table, and a plain pointer
// does not compile.
template <std::size_t N>
constexpr unsigned fxCountOf(const FxValueTableRow (&)[N])
{
    return static_cast<unsigned>(N);
}

}  // namespace

// --- value info -------------------------------------------------------------

bool IGetFxValueInfo::findRawValue(std::int32_t* out, const char* text, unsigned textLength, std::int32_t minimum,
                                   std::int32_t maximum) const
{
    // Value infos with no faster inverse inherit this scan, whose cost grows with the size of the
    // range.
    return fxFindRawValueExhaustive(*this, out, text, textLength, minimum, maximum);
}

bool fxFindRawValueExhaustive(const IGetFxValueInfo& info, std::int32_t* out, const char* text, unsigned textLength,
                              std::int32_t minimum, std::int32_t maximum)
{
    if (out == nullptr || text == nullptr || maximum < minimum) {
        return false;
    }
    const std::size_t length = fxTextLength(text, textLength);
    // The counter is 64-bit because with maximum at the top of the 32-bit range a 32-bit counter
    // would overflow on its last increment. Going upwards makes the lowest match win when texts
    // repeat.
    for (std::int64_t v = minimum; v <= maximum; ++v) {
        if (fxTextMatches(info, static_cast<std::int32_t>(v), text, length)) {
            *out = static_cast<std::int32_t>(v);
            return true;
        }
    }
    return false;
}

// The format is reduced to its decimals once, here. A null unit becomes "", so the later strlen
// and "%s" have a valid string.
GetFxValueInfo_Step::GetFxValueInfo_Step(const char* format, double factor, double offset, const char* unit)
    : m_decimals(fxDecimalsOf(format)), m_factor(factor), m_offset(offset), m_unit(unit != nullptr ? unit : "")
{
}

HResult GetFxValueInfo_Step::getValueInfo(FxValueInfo& out, std::int32_t value) const
{
    fxClearInfo(out);
    if (m_factor == 0.0 || m_decimals < 0) {
        return 0x80000000u;
    }
    // The number is left unrounded; only the text is rounded. With factor 0.05 and offset 0.05,
    // raw 3 gives about 0.2 and prints "0.20Hz".
    const double number = value * m_factor + m_offset;
    std::snprintf(out.text, sizeof(out.text), "%.*f%s", m_decimals, number, m_unit);
    out.number = number;
    return 0;
}

// Completes the text with the unit, maps its number back to an estimated raw value, then formats
// the few values around it and compares texts. For factor 0.1, one decimal and unit "ms", "112.0"
// becomes "112.0ms", the estimate is 1120 and the window is 1118 to 1122. "112" finds nothing,
// since the printed decimals must be there.
bool GetFxValueInfo_Step::findRawValue(std::int32_t* out, const char* text, unsigned textLength,
                                       std::int32_t minimum, std::int32_t maximum) const
{
    if (out == nullptr || text == nullptr || maximum < minimum || m_factor == 0.0 || m_decimals < 0) {
        return false;
    }
    // The number alone, then the text as the values print it: with the unit.
    std::size_t numberLength = fxTextLength(text, textLength);
    const std::size_t unitLength = std::strlen(m_unit);
    // Removes one trailing unit, matched by exact case. The strict length test leaves a text that
    // is only the unit in place, and it then fails as a number.
    if (unitLength != 0 && numberLength > unitLength &&
        std::memcmp(text + numberLength - unitLength, m_unit, unitLength) == 0) {
        numberLength -= unitLength;
    }
    // The combined text has to leave room for the terminator, since the copies below fill a buffer
    // of this size and include the unit's NUL.
    if (numberLength == 0 || numberLength + unitLength >= sizeof(FxValueInfo::text)) {
        return false;
    }
    char printed[sizeof(FxValueInfo::text)];
    std::memcpy(printed, text, numberLength);
    std::memcpy(printed + numberLength, m_unit, unitLength + 1);
    // From here on text means the local copy with its unit, which the fallback scan and the
    // comparisons both need; the caller's buffer is not changed.
    text = printed;
    textLength = static_cast<unsigned>(numberLength + unitLength);
    const std::size_t length = numberLength + unitLength;
    // A text that some value prints as is a plain decimal number within half
    // a printed unit of that value's number: at most `reach` raw values from
    // the value the number maps back to. Texts that are no such number match
    // no value at all (every match is confirmed by its text below).
    const double halfUnit = 0.5 * std::pow(10.0, -m_decimals);
    // Half a printed unit measured in raw values, plus one for rounding error. One decimal with
    // factor 0.1 gives ceil(0.5) + 1 = 2.
    const double reach = std::ceil(halfUnit / std::fabs(m_factor)) + 1.0;
    // A factor very small against the printed precision makes many raw values share a text, so the
    // window would be wide and the full scan takes over. The negated comparison sends a NaN reach
    // there too.
    if (length == 0 || length >= sizeof(FxValueInfo::text) || !(reach <= 64.0)) {
        return length != 0 && length < sizeof(FxValueInfo::text) &&
               fxFindRawValueExhaustive(*this, out, text, textLength, minimum, maximum);
    }
    char buffer[sizeof(FxValueInfo::text)];
    std::memcpy(buffer, text, numberLength);
    buffer[numberLength] = '\0';
    char* end = nullptr;
    const double number = std::strtod(buffer, &end);
    // The whole number part must be consumed, so "112.0 " and "12x" fail here, as do "inf" and
    // "nan". Forms such as "1e3" that strtod accepts are rejected later by the text comparison.
    if (end != buffer + numberLength || !std::isfinite(number)) {
        return false;
    }
    const double estimate = std::round((number - m_offset) / m_factor);
    // Has to come before the conversion to an integer, which is undefined for a double out of
    // range. The negated form also rejects NaN, and the margin of reach keeps estimates just
    // outside the range whose window still overlaps it.
    if (!(estimate >= static_cast<double>(minimum) - reach && estimate <= static_cast<double>(maximum) + reach)) {
        return false;
    }
    const std::int64_t centre = static_cast<std::int64_t>(estimate);
    // Clipping to the range means a value outside minimum..maximum is not returned even if its
    // text matches.
    const std::int64_t lo = std::max<std::int64_t>(minimum, centre - static_cast<std::int64_t>(reach));
    const std::int64_t hi = std::min<std::int64_t>(maximum, centre + static_cast<std::int64_t>(reach));
    for (std::int64_t v = lo; v <= hi; ++v) {
        if (fxTextMatches(*this, static_cast<std::int32_t>(v), text, length)) {
            // Texts are ordered with the values, so the values sharing a text
            // are neighbours: the lowest one may lie below the window.
            while (v > minimum && fxTextMatches(*this, static_cast<std::int32_t>(v - 1), text, length)) {
                --v;
            }
            *out = static_cast<std::int32_t>(v);
            return true;
        }
    }
    return false;
}

// Null rows or a zero count set both members to empty, so the bounds check in getValueInfo fails
// for every value and the pointer is not followed.
GetFxValueInfo_Table::GetFxValueInfo_Table(const FxValueTableRow* rows, unsigned count)
    : m_rows(count != 0 ? rows : nullptr), m_count(rows != nullptr ? count : 0)
{
}

HResult GetFxValueInfo_Table::getValueInfo(FxValueInfo& out, std::int32_t value) const
{
    fxClearInfo(out);
    // The sign is tested before the cast to unsigned, and the bounds before the row is read. A row
    // with a null text counts as having no value.
    if (value < 0 || static_cast<std::uint32_t>(value) >= m_count || m_rows[value].text == nullptr) {
        return 0x80000000u;
    }
    std::snprintf(out.text, sizeof(out.text), "%s", m_rows[value].text);
    out.number = m_rows[value].number;
    return 0;
}

bool GetFxValueInfo_Table::findRawValue(std::int32_t* out, const char* text, unsigned textLength,
                                        std::int32_t minimum, std::int32_t maximum) const
{
    if (m_count == 0) {
        return false;
    }
    const std::int32_t lo = std::max<std::int32_t>(minimum, 0);
    // Computed in 64 bits so that the count minus one cannot wrap. If the range misses the table,
    // as 10..20 does with 8 rows, lo is 10 and hi is 7, and the search returns false at once.
    const std::int32_t hi = std::min<std::int64_t>(maximum, static_cast<std::int64_t>(m_count) - 1);
    return fxFindRawValueExhaustive(*this, out, text, textLength, lo, hi);
}

// --- expressions ------------------------------------------------------------

FxExpression::FxExpression(const IGetFxValueInfo* valueInfo, int stepMultiplier, unsigned positionLow,
                           unsigned positionHigh)
    : DefaultExpression(positionLow, positionHigh), m_valueInfo(valueInfo), m_stepMultiplier(stepMultiplier)
{
}

FxExpression::~FxExpression() = default;

HResult FxExpression::stepValue(HVariant& out, const HVariant& value, const Expression::ParameterAttributes& attrs,
                                int delta, int speed, int tableMode) const
{
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    // Multiplier 0 marks expressions whose raw value moves by the base class rule, which is the
    // case for ids 0 to 14.
    if (m_stepMultiplier == 0) {
        return DefaultExpression::stepValue(out, value, attrs, delta, speed, tableMode);
    }
    const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
    // With multiplier 10 on a raw unit of 0.1 ms, a normal step is 1.0 ms: from 1120, delta 3 and
    // factor 1 give 1150 before adjustValue.
    const std::int64_t unit = tableMode == Expression::EXPR_TABLE_FINE ? attrs.step.toInt() : m_stepMultiplier;
    // factor is 64-bit, so the products and the sum are formed in 64 bits; the result is clamped
    // before it goes into a 32-bit variant.
    const std::int64_t moved = static_cast<std::int64_t>(value.toInt()) + delta * factor * unit;
    return adjustValue(out, HVariant(fxClampInt32(moved)), attrs, tableMode);
}

HResult FxExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                             const Expression::ParameterAttributes& /*attrs*/, int /*flags*/) const
{
    // Cleared first so that every early return reports zero characters.
    if (length != nullptr) {
        *length = 0;
    }
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    if (dst == nullptr || dstSize == 0) {
        return Expression::EXPR_E_BUFFER;
    }
    // Terminated before the lookup, so a value without text leaves an empty string in the buffer.
    dst[0] = '\0';
    FxValueInfo info;
    if (hlib_failed(m_valueInfo->getValueInfo(info, value.toInt()))) {
        return Expression::EXPR_E_RANGE;
    }
    const std::size_t textLength = std::strlen(info.text);
    // One byte is kept for the terminator. With dstSize 4, "112.0ms" is cut to "112", length is 3
    // and the result is EXPR_E_BUFFER.
    const std::size_t copied = std::min<std::size_t>(textLength, dstSize - 1);
    std::memcpy(dst, info.text, copied);
    dst[copied] = '\0';
    if (length != nullptr) {
        *length = static_cast<unsigned>(copied);
    }
    return copied < textLength ? Expression::EXPR_E_BUFFER : Expression::EXPR_OK;
}

HResult FxExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                               const Expression::ParameterAttributes& attrs) const
{
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    std::int32_t found = 0;
    // Only the parameter's own range is searched, and out is written only on success, so the
    // caller's value survives a failed parse.
    if (text == nullptr || !m_valueInfo->findRawValue(&found, text, textLength, attrs.minimum.toInt(),
                                                      attrs.maximum.toInt())) {
        return Expression::EXPR_E_VALUE;
    }
    out = found;
    return Expression::EXPR_OK;
}

HResult FxExpression::fromTextExhaustive(HVariant& out, const char* text, unsigned textLength,
                                         const Expression::ParameterAttributes& attrs) const
{
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    std::int32_t found = 0;
    // Compares the text exactly as given, without completing the unit: for the delay "112.0ms"
    // matches here but "112.0" does not, although fromText takes both.
    if (!fxFindRawValueExhaustive(*m_valueInfo, &found, text, textLength, attrs.minimum.toInt(),
                                  attrs.maximum.toInt())) {
        return Expression::EXPR_E_VALUE;
    }
    out = found;
    return Expression::EXPR_OK;
}

HResult FxExpression::valueToPosition(unsigned* position, const HVariant& value,
                                      const Expression::ParameterAttributes& attrs) const
{
    if (position != nullptr) {
        *position = 0;
    }
    // The mapping itself does not use the value info; the check makes an expression without one
    // fail here with the same code as in toText and fromText.
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    return DefaultExpression::valueToPosition(position, value, attrs);
}

HResult FxExpression::valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                   const Expression::ParameterAttributes& attrs) const
{
    if (index != nullptr) {
        *index = 0;
    }
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    return DefaultExpression::valueToIndex(index, count, value, attrs);
}

FxDelay2Expression::FxDelay2Expression(const IGetFxValueInfo* valueInfo, int stepMultiplier, unsigned positionLow,
                                       unsigned positionHigh)
    : FxExpression(valueInfo, stepMultiplier, positionLow, positionHigh)
{
}

FxDelay2Expression::~FxDelay2Expression() = default;

HResult FxDelay2Expression::stepValue(HVariant& out, const HVariant& value,
                                      const Expression::ParameterAttributes& attrs, int delta, int speed,
                                      int tableMode) const
{
    if (m_valueInfo == nullptr) {
        return FXEXPR_E_NO_INFO;
    }
    // This override works from its own grid and not from the step multiplier, so the two have to
    // be changed together.
    constexpr std::int64_t kCoarseGrid = 5000;
    const std::int64_t factor = getAccelerationFactor(attrs, speed, tableMode);
    const std::int64_t v = value.toInt();
    std::int64_t moved = 0;
    if (tableMode == Expression::EXPR_TABLE_FINE) {
        std::int64_t step = attrs.step.toInt();
        // A step of 0 counts as 1, because the next line divides by it.
        step = step == 0 ? 1 : step;
        // Snaps down to the grid by integer division, then moves by whole steps: with step 10,
        // 1234 and one step up give 10 * (123 + 1) = 1240.
        moved = step * (v / step + delta * factor);
    } else {
        // The remainder is dropped before the move, so from 12345 one step up gives 15000 and one
        // step down gives 5000.
        moved = (delta * factor + v / kCoarseGrid) * kCoarseGrid;
    }
    return adjustValue(out, HVariant(fxClampInt32(moved)), attrs, tableMode);
}

// --- the set ----------------------------------------------------------------

FxExpression* getFxExpression(std::uint32_t id)
{
    // The value infos come before the expressions because those keep their addresses; statics are
    // destroyed in reverse order, so the infos also outlive them.
    static const GetFxValueInfo_Step step0("%.0f", 1.0);
    static const GetFxValueInfo_Step step1("%.1f", 0.1);
    static const GetFxValueInfo_Step step2("%.2f", 0.01);
    // The offset makes raw 0 show "0.05Hz" instead of zero; raw 199 shows "10.00Hz".
    static const GetFxValueInfo_Step step3("%.2f", 0.05, 0.05, "Hz");
    static const GetFxValueInfo_Step step4("%.0f", 5.0);
    // Only a pointer to the rows is stored. The derived table is completed during this
    // initialisation, so it is destroyed after the object that uses it.
    static const GetFxValueInfo_Table reverbTime(fxReverbTimeTable().rows.data(),
                                                 static_cast<unsigned>(fxReverbTimeTable().rows.size()));
    static const GetFxValueInfo_Table filter(fxFilterTable().rows.data(),
                                             static_cast<unsigned>(fxFilterTable().rows.size()));
    static const GetFxValueInfo_Table reflection(kFxReflectionTypes, fxCountOf(kFxReflectionTypes));
    static const GetFxValueInfo_Table gate(kFxGateTypes, fxCountOf(kFxGateTypes));
    static const GetFxValueInfo_Table notes(kFxNotes, fxCountOf(kFxNotes));
    static const GetFxValueInfo_Table ratios(kFxRatios, fxCountOf(kFxRatios));
    static const GetFxValueInfo_Table release(fxReleaseTable().rows.data(),
                                              static_cast<unsigned>(fxReleaseTable().rows.size()));
    static const GetFxValueInfo_Table offOn(kFxOffOn, fxCountOf(kFxOffOn));
    static const GetFxValueInfo_Table stages(kFxStages, fxCountOf(kFxStages));
    static const GetFxValueInfo_Table pan(fxPanTable().rows.data(), static_cast<unsigned>(fxPanTable().rows.size()));
    static const GetFxValueInfo_Step delay("%.1f", 0.1, 0.0, "ms");
    static const GetFxValueInfo_Step delay2("%.0f", 1.0);

    static FxExpression e0(&step0, 0);
    static FxExpression e1(&step1, 0);
    static FxExpression e2(&step2, 0);
    static FxExpression e3(&step3, 0);
    static FxExpression e4(&step4, 0);
    static FxExpression e5(&reverbTime, 0);
    static FxExpression e6(&filter, 0);
    static FxExpression e7(&reflection, 0);
    static FxExpression e8(&gate, 0);
    static FxExpression e9(&notes, 0);
    static FxExpression e10(&ratios, 0);
    static FxExpression e11(&release, 0);
    static FxExpression e12(&offOn, 0);
    static FxExpression e13(&stages, 0);
    static FxExpression e14(&pan, 0);
    static FxExpression e15(&delay, 10);
    static FxDelay2Expression e16(&delay2, 5000);
    // The position in this array is the id. Too many entries do not compile, but too few would
    // leave null pointers at the end, so the count and the list must change together.
    static FxExpression* const all[FX_EXPRESSION_COUNT] = {&e0,  &e1,  &e2,  &e3,  &e4,  &e5,  &e6,  &e7, &e8,
                                                           &e9,  &e10, &e11, &e12, &e13, &e14, &e15, &e16};
    // id is unsigned, so this one test also turns a negative number passed by a caller into null.
    return id < FX_EXPRESSION_COUNT ? all[id] : nullptr;
}

Expression::ExpressionCollection& getFxExpressionCollection()
{
    static Expression::ExpressionCollection collection;
    // Initialising this static is what runs the loop, once, on the first call. It must follow
    // collection, which the lambda fills under the same ids that getFxExpression takes.
    static const bool filled = [] {
        for (std::uint32_t id = 0; id < FX_EXPRESSION_COUNT; ++id) {
            (void)collection.addExpression(id, getFxExpression(id));
        }
        return true;
    }();
    (void)filled;
    return collection;
}

}  // namespace FXAPI
