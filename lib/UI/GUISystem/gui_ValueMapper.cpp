/*
 * Conversions and writes here share one path: readAttributes takes a snapshot of the range, step
 * and current value, from the bound data or from the mapper's own members. The value then goes
 * through the expression when both data and an expression are given, and through linear arithmetic
 * otherwise. Results that change something end in write, which passes them to the data or clamps
 * them into m_value. The methods keep no link to the data between calls, so the caller passes the
 * same data and expression each time. The own range, own value and change tag are the only state
 * that lasts.
 */
#include "gui_ValueMapper.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace UIWidgets {

namespace {

// Indexed by speed - 1. The entries rise from 0 to just under 1, so the divisor built from them in
// accelerationFactor falls from n at speed 1 towards 10 at speed 10.
constexpr double kSpeedTable[10] = {0.0,         0.516251755, 0.635580464, 0.717790849, 0.782491337,
                                    0.836666812, 0.883704193, 0.925530964, 0.963359838, 0.998008623};

// Fixes the type at Int32, which picks the signed branch when write clamps an own value.
HVariant intVariant(std::int32_t v)
{
    return HVariant(v);
}

}  // namespace

// The starting range matches the dial, so an own value reads as its own angle: 180 is a fraction
// of 0.5, and 30 + 150 gives 180 again.
ValueMapper::ValueMapper() : m_value(std::int32_t{30}), m_minimum(std::int32_t{30}), m_maximum(std::int32_t{330}) {}

std::int32_t ValueMapper::roundHalf(double x)
{
    if (!std::isfinite(x)) {
        return 0;
    }
    const double r = std::trunc(x + 0.5);
    // The limits are compared as doubles before the cast, because casting a double that does not
    // fit an int32 is undefined behaviour.
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(r);
}

double ValueMapper::number(const HVariant& value)
{
    switch (value.getType()) {
    case HVariant::Int32:
        return value.toInt();
    case HVariant::UInt32:
        // The cast back to unsigned keeps large values positive: a toInt() of -1 counts as
        // 4294967295.
        return static_cast<double>(static_cast<std::uint32_t>(value.toInt()));
    case HVariant::Float:
        return value.toFloat();
    default:
        // Types that are not numbers, such as String, count as 0, so callers need no type check of
        // their own.
        return 0.0;
    }
}

std::uint32_t ValueMapper::accelerationFactor(std::uint32_t n, int speed)
{
    if (n == 0) {
        n = 1;
    }
    if (n <= 10) {
        return 1;
    }
    // A speed outside 1 to 10 is held to the nearest end, which also keeps the table index in
    // bounds.
    const int s = std::min(10, std::max(1, speed));
    const double x = kSpeedTable[s - 1];
    // With n = 300, speed 1 gives k = 300 and a factor of 1. Speed 5 gives 300 - 290 * 0.782 = 73
    // and a factor of 4, and speed 10 gives 11 and a factor of 27.
    const std::int32_t k = roundHalf(static_cast<double>(n) - static_cast<double>(n - 10) * x);
    if (k < 10) {
        return n / 10;
    }
    // Capping the divisor at n keeps the factor from dropping to 0, which would leave the encoder
    // without effect.
    return n / std::min(n, static_cast<std::uint32_t>(k));
}

// Fills attrs and current from the same source, so a conversion never mixes bound limits with the
// own value.
void ValueMapper::readAttributes(ModelFramework::IModelData* data, Expression::ParameterAttributes& attrs,
                                 HVariant& current) const
{
    if (data != nullptr) {
        attrs.minimum = data->getMinimum();
        attrs.maximum = data->getMaximum();
        attrs.nominal = data->getNominal();
        attrs.defaultValue = data->getDefault();
        const int scaling = data->getScaling();
        // A scaling of zero or less becomes 1, which also keeps a negative number from turning
        // into a huge unsigned one.
        attrs.scaling = scaling > 0 ? static_cast<std::uint32_t>(scaling) : 1u;
        attrs.step = data->getStep();
        current = data->getValue();
        return;
    }
    attrs.minimum = m_minimum;
    attrs.maximum = m_maximum;
    // The own value has no nominal or default, so 0 stands in for both; setDefault, setNominal and
    // nominalIndex refuse to work without data and so never use these.
    attrs.nominal = intVariant(0);
    attrs.defaultValue = intVariant(0);
    attrs.step = intVariant(1);
    attrs.scaling = 1;
    current = m_value;
}

// Bound data gets the value unclamped, and its result code is handed back. An own value is clamped
// according to the type of the new value, not that of the limits, and this path returns 0.
HResult ValueMapper::write(ModelFramework::IModelData* data, const HVariant& value, unsigned flags)
{
    if (data != nullptr) {
        return data->setValue(value, m_changeTag != 0 ? m_changeTag : flags);
    }
    HVariant v = value;
    switch (value.getType()) {
    case HVariant::Int32: {
        const std::int32_t lo = m_minimum.toInt();
        const std::int32_t hi = m_maximum.toInt();
        std::int32_t x = value.toInt();
        // The upper limit is applied first and the lower one last, so the minimum wins if the two
        // are reversed: 7 in a range of 10 to 5 drops to 5 and then rises to 10.
        if (x > hi) {
            x = hi;
        }
        if (x < lo) {
            x = lo;
        }
        v = HVariant(x);
        break;
    }
    case HVariant::UInt32: {
        const auto lo = static_cast<std::uint32_t>(m_minimum.toInt());
        const auto hi = static_cast<std::uint32_t>(m_maximum.toInt());
        auto x = static_cast<std::uint32_t>(value.toInt());
        if (x > hi) {
            x = hi;
        }
        if (x < lo) {
            x = lo;
        }
        v = HVariant(x);
        break;
    }
    case HVariant::Float: {
        float x = value.toFloat();
        // The limits go through number(), so integer limits also work for a float value.
        const float lo = static_cast<float>(number(m_minimum));
        const float hi = static_cast<float>(number(m_maximum));
        if (x > hi) {
            x = hi;
        }
        if (x < lo) {
            x = lo;
        }
        v = x;
        break;
    }
    default:
        // Other types have no order to clamp by and are stored as they are.
        break;
    }
    m_value = v;
    return 0;
}

// Gives 0 at the minimum and 1 at the maximum but does not clamp: 360 in a range of 30 to 330
// gives 1.1, so callers can get an angle or index beyond the end.
double ValueMapper::linearFraction(const Expression::ParameterAttributes& attrs, const HVariant& value) const
{
    const float lo = static_cast<float>(number(attrs.minimum));
    const float hi = static_cast<float>(number(attrs.maximum));
    const float range = hi - lo;
    if (range == 0.0f || !std::isfinite(range)) {
        return 0.0;
    }
    const float x = (static_cast<float>(number(value)) - lo) / range;
    return std::isfinite(x) ? static_cast<double>(x) : 0.0;
}

HResult ValueMapper::currentValue(ModelFramework::IModelData* data, HVariant& out) const
{
    out = data != nullptr ? data->getValue() : m_value;
    return 0;
}

// On the linear path, 25 in a range of 0 to 100 is 0.25 * 300 = 75 past the start, so angle 105.
// An expression's position is returned as it comes, and its failure gives 0, which lies below the
// dial's first angle.
int ValueMapper::angle(ModelFramework::IModelData* data, const Expression::IExpression* expression) const
{
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (data != nullptr && expression != nullptr) {
        unsigned position = 0;
        if (hlib_failed(expression->valueToPosition(&position, current, attrs))) {
            return 0;
        }
        return static_cast<int>(position);
    }
    return 30 + roundHalf(linearFraction(attrs, current) * 300.0);
}

HResult ValueMapper::setAngle(ModelFramework::IModelData* data, const Expression::IExpression* expression, int angle)
{
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (data != nullptr && expression != nullptr) {
        HVariant value;
        // A negative angle is raised to 0 first, since the cast would otherwise wrap it to a huge
        // position.
        const auto position = static_cast<unsigned>(std::max(0, angle));
        if (hlib_failed(expression->positionToValue(value, &position, attrs))) {
            return 0x80000000u;
        }
        return write(data, value, 0);
    }
    const int a = std::min(330, std::max(30, angle));
    const double lo = number(attrs.minimum);
    const double hi = number(attrs.maximum);
    const float fraction = static_cast<float>(a - 30) / 300.0f;
    return write(data, intVariant(static_cast<std::int32_t>(lo) + roundHalf((hi - lo) * fraction)), 0);
}

// Spreads the range over count - 1 intervals: with 5 positions, 60 in a range of 0 to 100 gives
// 0.6 * 4 = 2.4, so index 2. Fewer than two positions leave no interval, and the answer is 0.
int ValueMapper::index(ModelFramework::IModelData* data, const Expression::IExpression* expression, int count) const
{
    if (count < 2) {
        return 0;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (data != nullptr && expression != nullptr) {
        unsigned idx = 0;
        if (hlib_failed(expression->valueToIndex(&idx, static_cast<unsigned>(count), current, attrs))) {
            return 0;
        }
        return static_cast<int>(idx);
    }
    return roundHalf(linearFraction(attrs, current) * (count - 1));
}

// Places the nominal value the way index() places the current one. A 0 can mean the first
// position, but also missing data, no valid nominal or a failed conversion; the caller cannot tell
// them apart.
int ValueMapper::nominalIndex(ModelFramework::IModelData* data, const Expression::IExpression* expression,
                              int count) const
{
    if (data == nullptr || count < 2) {
        return 0;
    }
    HResult err = 0;
    const HVariant nominal = data->getNominal(&err);
    if (err != 0 || !nominal.isValid()) {
        return 0;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (expression != nullptr) {
        unsigned idx = 0;
        if (hlib_failed(expression->valueToIndex(&idx, static_cast<unsigned>(count), nominal, attrs))) {
            return 0;
        }
        return static_cast<int>(idx);
    }
    return roundHalf(linearFraction(attrs, nominal) * (count - 1));
}

// An index past either end is held to the nearest position, while a count below 2 is refused,
// since count - 1 is the divisor below. Index 3 of 5 in a range of 0 to 100 writes 75.
HResult ValueMapper::setIndex(ModelFramework::IModelData* data, const Expression::IExpression* expression, int index,
                              int count)
{
    if (count < 2) {
        return 0x80000000u;
    }
    if (index >= count) {
        index = count - 1;
    }
    if (index < 0) {
        index = 0;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (data != nullptr && expression != nullptr) {
        HVariant value;
        const auto idx = static_cast<unsigned>(index);
        if (hlib_failed(expression->indexToValue(value, &idx, static_cast<unsigned>(count), attrs))) {
            return 0x80000000u;
        }
        return write(data, value, 0);
    }
    const double lo = number(attrs.minimum);
    const double hi = number(attrs.maximum);
    const float fraction = static_cast<float>(index) / static_cast<float>(count - 1);
    return write(data, intVariant(static_cast<std::int32_t>(lo) + roundHalf((hi - lo) * fraction)), 0);
}

HResult ValueMapper::step(ModelFramework::IModelData* data, const Expression::IExpression* expression, int delta,
                          int speed, int stepMode, unsigned writeFlags)
{
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    HVariant next;
    if (data != nullptr && expression != nullptr) {
        const HResult r = expression->stepValue(next, current, attrs, delta, speed, stepMode);
        // A range error is not a failure here: the value that stepValue left in next is still
        // written.
        if (hlib_failed(r) && r != Expression::EXPR_E_RANGE) {
            return 0x80000000u;
        }
        HResult err = 0;
        const HVariant nominal = data->getNominal(&err);
        if (err == 0 && nominal.isValid()) {
            const double c = number(current);
            const double n = number(nominal);
            const double x = number(next);
            // A step that would jump over the nominal value stops on it: from -2 to 3 with a
            // nominal of 0 writes 0. The comparisons are strict, so a step that starts on the
            // nominal can leave it.
            if ((c < n && x > n) || (c > n && x < n)) {
                next = nominal;
            }
        }
        return write(data, next, writeFlags);
    }
    const double lo = number(attrs.minimum);
    const double hi = number(attrs.maximum);
    // The step is cut to a whole number first, so 0.5 becomes 0 and then counts as 1.
    std::int64_t stepSize = static_cast<std::int64_t>(number(attrs.step));
    if (stepSize == 0) {
        stepSize = 1;
    }
    // The number of steps in the range sets the acceleration. Its sign is dropped and it is capped
    // at 32 bits before the cast, so that it cannot wrap.
    std::int64_t n = (static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(lo)) / stepSize;
    if (n < 0) {
        n = -n;
    }
    if (n > 0xFFFFFFFFll) {
        n = 0xFFFFFFFFll;
    }
    const std::uint32_t factor = accelerationFactor(static_cast<std::uint32_t>(n), speed);
    // With a range of 30 to 330, step 1 and speed 5 the factor is 4, so a delta of 2 moves the
    // value by 8. The result is then held within the limits.
    double x = number(current) + static_cast<double>(factor) * static_cast<double>(stepSize) * delta;
    x = std::min(hi, std::max(lo, x));
    // A float stays a float; other types are written as Int32 with the fraction cut off.
    if (current.getType() == HVariant::Float) {
        HVariant f;
        f = static_cast<float>(x);
        return write(data, f, writeFlags);
    }
    return write(data, intVariant(std::isfinite(x) ? static_cast<std::int32_t>(x) : 0), writeFlags);
}

// Writes the default as read from the data, with no conversion. Without data or an expression it
// fails and leaves the own value alone.
HResult ValueMapper::setDefault(ModelFramework::IModelData* data, const Expression::IExpression* expression)
{
    if (data == nullptr || expression == nullptr) {
        return 0x80000000u;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    return write(data, attrs.defaultValue, 0);
}

HResult ValueMapper::setNominal(ModelFramework::IModelData* data, const Expression::IExpression* expression)
{
    if (data == nullptr || expression == nullptr) {
        return 0x80000000u;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    return write(data, attrs.nominal, 0);
}

HResult ValueMapper::setText(ModelFramework::IModelData* data, const Expression::IExpression* expression,
                             const QString& text)
{
    if (data == nullptr || expression == nullptr) {
        return 0x80000000u;
    }
    const QByteArray bytes = text.toLocal8Bit();
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    if (current.getType() == HVariant::String) {
        // A text parameter takes the text as it is.
        const QByteArray utf8 = text.toUtf8();
        return write(data, HVariant(utf8.constData(), utf8.size()), 0);
    }
    HVariant value;
    const HResult r =
        expression->fromText(value, bytes.constData(), static_cast<unsigned>(bytes.size()), attrs);
    // As in step(), a value that is merely out of range is still written; other parse failures
    // write nothing.
    if (hlib_failed(r) && r != Expression::EXPR_E_RANGE) {
        return 0x80000000u;
    }
    return write(data, value, 0);
}

// Clears out first, so a refused call leaves an empty text. If toText fails, out still gets what
// the buffer holds, and the failure code is returned with it.
HResult ValueMapper::text(ModelFramework::IModelData* data, const Expression::IExpression* expression, QString& out,
                          int formatFlags) const
{
    out.clear();
    if (data == nullptr || expression == nullptr) {
        return 0x80000000u;
    }
    Expression::ParameterAttributes attrs;
    HVariant current;
    readAttributes(data, attrs, current);
    char buffer[41];
    std::memset(buffer, 0, sizeof buffer);
    unsigned length = 0;
    const HResult r = expression->toText(buffer, &length, sizeof buffer, current, attrs, formatFlags);
    // fromUtf8 reads up to the terminator, so the last byte is forced to zero in case toText
    // filled the whole buffer. That leaves room for 40 bytes of text.
    buffer[sizeof buffer - 1] = '\0';
    out = QString::fromUtf8(buffer);
    return hlib_failed(r) ? r : 0;
}

HResult ValueMapper::setRange(const HVariant& minimum, const HVariant& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Writing the own value back pulls it into the new limits: 30 becomes 50 once the range is 50
    // to 100. The null data keeps this from reaching a bound parameter.
    const HVariant own = m_value;
    return write(nullptr, own, 0);
}

}  // namespace UIWidgets
