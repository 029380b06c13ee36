/*
 * Turns typed text into values without keeping state. typedValueAttributes collects a parameter's
 * limits, and typedNumericValue passes them with the text to the value expression; typedFadeTimeMs
 * stands apart and does its own parsing and clamping.
 */
#include "ZorvanTypedValues.h"

#include "IModelData.h"

#include <QByteArray>

#include <cmath>

namespace ZORVAN {

Expression::ParameterAttributes typedValueAttributes(ModelFramework::IModelData& data)
{
    Expression::ParameterAttributes attrs;
    attrs.minimum = data.getMinimum();
    attrs.maximum = data.getMaximum();
    attrs.nominal = data.getNominal();
    attrs.defaultValue = data.getDefault();
    const int scaling = data.getScaling();
    attrs.scaling = scaling > 0 ? static_cast<std::uint32_t>(scaling) : 1u;
    attrs.step = data.getStep();
    return attrs;
}

HResult typedNumericValue(const Expression::IExpression& expression, const Expression::ParameterAttributes& attrs,
                          const QString& text, HVariant& out)
{
    const QByteArray bytes = text.toUtf8();
    HVariant value;
    const HResult converted =
        expression.fromText(value, bytes.constData(), static_cast<unsigned>(bytes.size()), attrs);
    // The expression writes to a local, so a refused text leaves out untouched; the range answer
    // passes because value then holds the limit.
    if (hlib_failed(converted) && converted != Expression::EXPR_E_RANGE) {
        return 0x80000000u;
    }
    out = value;
    return converted == Expression::EXPR_E_RANGE ? converted : 0;
}

std::uint32_t typedFadeTimeMs(const QString& text, std::uint32_t minimum, std::uint32_t maximum, std::uint32_t step)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // Adding 0.5 makes the later truncation round to the nearest millisecond: "1.25" gives 1250.5,
    // then 1250, and a step of 100 brings it down to 1200.
    double ms = ok && std::isfinite(seconds) && seconds > 0.0 ? seconds * 1000.0 + 0.5 : 0.0;
    // Clamped while still a double, since converting a value too large for the integer type is
    // undefined.
    if (ms > static_cast<double>(maximum)) {
        ms = static_cast<double>(maximum);
    }
    auto value = static_cast<std::uint32_t>(ms);
    if (step > 1) {
        value -= value % step;
    }
    return value < minimum ? minimum : value;
}

}  // namespace ZORVAN
