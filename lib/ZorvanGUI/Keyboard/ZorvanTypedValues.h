#pragma once

#include "expr_IExpression.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <QString>

#include <cstdint>

namespace ModelFramework {
class IModelData;
}  // namespace ModelFramework

// What the keyboard views make of typed text: a number typed on a numeric
// keyboard through the parameter's value expression, and a fade time typed
// in seconds. Pure functions, any thread; the fuzz target over typed text
// exercises them.
namespace ZORVAN {

// The range, step, nominal, default and scaling of a bound parameter, as a
// value expression wants them.
Expression::ParameterAttributes typedValueAttributes(ModelFramework::IModelData& data);

// The value that text stands for: 0 when the expression read it, the
// expression's range answer 0x80000005 when it brought the value to the
// range's end (out is then that end), 0x80000000 when the text cannot be
// read (out unchanged). The text goes to the expression as UTF-8.
[[nodiscard]] HResult typedNumericValue(const Expression::IExpression& expression,
                                        const Expression::ParameterAttributes& attrs, const QString& text,
                                        HVariant& out);

// The milliseconds a fade time typed in seconds stands for, in
// minimum..maximum and down onto the step (a step of 0 counts as 1); a
// negative, unreadable or infinite text gives 0 (then minimum).
std::uint32_t typedFadeTimeMs(const QString& text, std::uint32_t minimum, std::uint32_t maximum, std::uint32_t step);

}  // namespace ZORVAN
