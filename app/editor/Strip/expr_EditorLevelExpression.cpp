/*
 * Converts level values to text and back for typed entry, with the lowest level standing as a
 * finite number. toText swaps the attribute minimum for kShownMinimum before formatting, and
 * fromText undoes this by mapping anything below kMinimumThreshold to the minimum.
 */
#include "Strip/expr_EditorLevelExpression.h"

#include "expr_NumberFormat.h"

#include <cmath>
#include <cstdint>

namespace Expression {

EditorLevelExpression& EditorLevelExpression::instance()
{
    static EditorLevelExpression shared;
    return shared;
}

HResult EditorLevelExpression::toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                      const ParameterAttributes& attrs, int /*flags*/) const
{
    if (dst == nullptr || dstSize == 0) {
        return 0x80000007u;
    }
    int v = static_cast<std::int16_t>(value.toInt());
    unsigned written = 0;
    if (attrs.minimum.isValid() && v == attrs.minimum.toInt()) {
        v = kShownMinimum;
    }
    // From -10000 down one decimal is given up: -14000 / 10 = -1400, shown as -140.0. The division
    // drops the last digit.
    if (v <= -10000) {
        written = formatSigned16(dst, dstSize, v / 10, 1);
    } else {
        written = formatSigned16(dst, dstSize, v, 2);
    }
    if (written == 0) {
        dst[0] = '\0';
    }
    if (length != nullptr) {
        *length = written;
    }
    return 0;
}

HResult EditorLevelExpression::fromText(HVariant& out, const char* text, unsigned textLength,
                                        const ParameterAttributes& attrs) const
{
    int error = 0;
    const double number = parseNumber(text, textLength, &error);
    if (error != 0 || !std::isfinite(number)) {
        return 0x80000003u;
    }
    const double scaling = attrs.scaling == 0 ? 1.0 : static_cast<double>(attrs.scaling);
    double v = number * scaling;
    const double minimum = attrs.minimum.isValid() ? attrs.minimum.toInt() : -32768.0;
    const double maximum = attrs.maximum.isValid() ? attrs.maximum.toInt() : 32767.0;
    // With a scaling of 100, a typed -140 becomes -14000 and lands here, so the shown minimum
    // reads back as the real one, -32768 by default.
    if (v < kMinimumThreshold) {
        v = minimum;
    }
    if (v < minimum) {
        v = minimum;
    }
    if (v > maximum) {
        v = maximum;
    }
    out = HVariant(static_cast<std::int32_t>(std::trunc(v)));
    return 0;
}

}  // namespace Expression
