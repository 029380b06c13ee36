/*
 * Turns integers and doubles into short display texts and typed text back into numbers, working
 * only on its arguments and constant data. The four integer printers check buffer and decimals,
 * show the largest value of their type (for signed types the smallest too) as infinity, and hand
 * values with decimals to exprPrintFixed. Each text printed into a caller's buffer passes through
 * exprFinish, so the reported count includes the terminator and a text that does not fit is
 * replaced by an empty one.
 */
#include "expr_NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Expression {

namespace {

// Indexed by the number of decimals, 0 to 9; the printers refuse larger counts before they reach
// exprPrintFixed.
constexpr double kDecimalFactors[] = {1.0, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

// Result of a snprintf into buffer: characters + 1, or 0 (and an empty
// text) when the text did not fit.
unsigned exprFinish(int n, char* buffer, unsigned size)
{
    // snprintf returns the length it wanted to write, so n equal to size already means that the
    // last character was lost to the terminator.
    if (n < 0 || static_cast<unsigned>(n) >= size) {
        if (size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<unsigned>(n) + 1;
}

unsigned exprPrintFixed(char* buffer, unsigned size, double value, unsigned decimals)
{
    // A raw 1234 with 2 decimals becomes 1234 * 0.01 and prints "12.34".
    return exprFinish(std::snprintf(buffer, size, "%.*f", static_cast<int>(decimals), value * kDecimalFactors[decimals]),
                      buffer, size);
}

} // namespace

unsigned formatSigned16(char* buffer, unsigned size, int value, unsigned decimals)
{
    // The longest finite text is "-3276.7", seven characters plus the terminator; more than 4
    // decimals would not keep to that size.
    if (buffer == nullptr || size < 8 || decimals > 4)
        return 0;
    const auto v = static_cast<std::int16_t>(value);
    if (v == INT16_MAX)
        return exprFinish(std::snprintf(buffer, size, "%s", kInfinityText), buffer, size);
    if (v == INT16_MIN)
        return exprFinish(std::snprintf(buffer, size, "-%s", kInfinityText), buffer, size);
    if (decimals == 0)
        return exprFinish(std::snprintf(buffer, size, "%d", static_cast<int>(v)), buffer, size);
    return exprPrintFixed(buffer, size, static_cast<double>(v), decimals);
}

unsigned formatSigned32(char* buffer, unsigned size, int value, unsigned decimals)
{
    // The longest finite text, such as "-214748364.7", has 12 characters, which makes 13 bytes
    // with the terminator.
    if (buffer == nullptr || size < 13 || decimals > 9)
        return 0;
    if (value == INT32_MAX)
        return exprFinish(std::snprintf(buffer, size, "%s", kInfinityText), buffer, size);
    if (value == INT32_MIN)
        return exprFinish(std::snprintf(buffer, size, "-%s", kInfinityText), buffer, size);
    if (decimals == 0)
        return exprFinish(std::snprintf(buffer, size, "%d", value), buffer, size);
    return exprPrintFixed(buffer, size, static_cast<double>(value), decimals);
}

unsigned formatUnsigned16(char* buffer, unsigned size, unsigned value, unsigned decimals)
{
    if (buffer == nullptr || size < 7 || decimals > 4)
        return 0;
    const auto v = static_cast<std::uint16_t>(value);
    if (v == UINT16_MAX)
        return exprFinish(std::snprintf(buffer, size, "%s", kInfinityText), buffer, size);
    if (decimals == 0)
        return exprFinish(std::snprintf(buffer, size, "%u", static_cast<unsigned>(v)), buffer, size);
    return exprPrintFixed(buffer, size, static_cast<double>(v), decimals);
}

unsigned formatUnsigned32(char* buffer, unsigned size, unsigned value, unsigned decimals)
{
    if (buffer == nullptr || size < 12 || decimals > 9)
        return 0;
    if (value == UINT32_MAX)
        return exprFinish(std::snprintf(buffer, size, "%s", kInfinityText), buffer, size);
    if (decimals == 0)
        return exprFinish(std::snprintf(buffer, size, "%u", value), buffer, size);
    return exprPrintFixed(buffer, size, static_cast<double>(value), decimals);
}

unsigned formatSIPrefixed(char* buffer, unsigned size, double value)
{
    static const char kPrefixes[] = "yzafpnum kMGTPEZY";
    if (buffer == nullptr || size < 7)
        return 0;
    if (value == 0.0 || std::isnan(value))
        return exprFinish(std::snprintf(buffer, size, "0.00"), buffer, size);
    double a = std::fabs(value);
    // i indexes kPrefixes, where 8 is the place without a prefix: 1500 becomes 1.5 with i 9 and
    // prints "1.50k", 0.0123 becomes 12.3 with i 7 and prints "12.3m".
    int i = 8;
    if (std::isinf(a)) {
        i = 17;
    } else {
        while (a >= 999.5) {
            a *= 0.001;
            ++i;
        }
        while (a < 1.0) {
            a *= 1000.0;
            --i;
            // Below the smallest prefix the loop must stop, as i would leave the table; such a
            // value prints as "0.00".
            if (i < 0)
                break;
        }
    }
    if (i < 0)
        return exprFinish(std::snprintf(buffer, size, "0.00"), buffer, size);

    std::string text;
    if (value < 0)
        text += '-';
    if (i > 16) {
        text += kInfinityText;
    } else {
        char digits[32];
        if (a >= 100.0)
            std::snprintf(digits, sizeof digits, "%3.0f", a);
        else if (a >= 10.0)
            std::snprintf(digits, sizeof digits, "%4.1f", a);
        else
            std::snprintf(digits, sizeof digits, "%4.2f", a);
        text += digits;
        if (i != 8)
            text += kPrefixes[i];
    }
    return exprFinish(std::snprintf(buffer, size, "%s", text.c_str()), buffer, size);
}

double parseNumber(const char* text, unsigned length, int* error)
{
    auto fail = [error]() {
        if (error != nullptr)
            *error = static_cast<int>(0x80000000u);
        return 0.0;
    };
    // Null text and text of blanks alone read 0 without reporting an error, while a length of 0 is
    // an error.
    if (text == nullptr)
        return 0.0;
    if (length == 0)
        return fail();

    // Only the given length is read, blanks included: a text need not be
    // terminated.
    std::string copy;
    for (unsigned i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] != ' ' && text[i] != '\t')
            copy += text[i];
    }
    if (copy.empty())
        return 0.0;

    double number = 0.0;
    char first = 0;
    char second = 0;
    // The two %c fields tell the endings apart: one extra character may be a prefix, while a
    // second one, as in "5 ms", refuses the text. Callers that accept a unit must cut it off
    // first.
    const int fields = std::sscanf(copy.c_str(), "%lf %c %c", &number, &first, &second);
    if (fields < 1)
        return fail();
    if (fields == 3)
        return fail();

    double factor = 1.0;
    if (fields == 2) {
        // The letter is case-sensitive: "5m" is 0.005 and "5M" is 5000000.
        switch (first) {
        case 'E': factor = 1e18; break;
        case 'G': factor = 1e9; break;
        case 'M': factor = 1e6; break;
        case 'P': factor = 1e15; break;
        case 'T': factor = 1e12; break;
        case 'Y': factor = 1e24; break;
        case 'Z': factor = 1e21; break;
        case 'a': factor = 1e-18; break;
        case 'f': factor = 1e-15; break;
        case 'k': factor = 1e3; break;
        case 'm': factor = 1e-3; break;
        case 'n': factor = 1e-9; break;
        case 'p': factor = 1e-12; break;
        case 'u': factor = 1e-6; break;
        case 'y': factor = 1e-24; break;
        case 'z': factor = 1e-21; break;
        default: return fail();
        }
    }
    // A number beyond the range of a double ("1e999", "1e300 Y"), infinity
    // or not-a-number is refused: no caller can deliver it.
    const double result = number * factor;
    if (!std::isfinite(result))
        return fail();
    return result;
}

int compareTextNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return 1;
    // With the longer length as the bound, the terminator of the shorter text is compared as 0 and
    // differs there, so the loop returns before reading past it.
    const std::size_t n = std::max(std::strlen(a), std::strlen(b));
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

const char* skipWhiteSpace(const char* text, unsigned length)
{
    if (text == nullptr || length == 0)
        return nullptr;
    for (unsigned i = 0; i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
        if (c != ' ' && (c < 9 || c > 13))
            return text + i;
    }
    return nullptr;
}

unsigned decimalsOfScaling(unsigned scaling)
{
    unsigned count = 0;
    while (scaling != 0) {
        scaling /= 10;
        ++count;
    }
    // The loop counts decimal digits, 100 giving 3 and so 2 decimals; scaling 0 counts none and
    // must not wrap below 0.
    return count == 0 ? 0 : count - 1;
}

} // namespace Expression
