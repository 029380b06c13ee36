#pragma once

#include "IModelData.h"
#include "expr_IExpression.h"
#include "hlib_variant.h"

#include <QString>

#include <cstdint>

// Converts a bound parameter's value into a dial angle (30 to 330), an index
// among a number of positions or a text, and turns user input back into a
// value that it writes. With data and an expression the conversions are the
// expression's; with data alone the range is read from the data and the
// conversion is linear; without data the mapper keeps a value of its own
// between its minimum and maximum.
//
// Degenerate ranges and steps are answered without dividing by zero: an equal
// minimum and maximum gives angle 30 and index 0, a step of 0 counts as 1, and
// no NaN or infinity is ever turned into an integer.
namespace UIWidgets {

class ValueMapper {
public:
    ValueMapper();

    HResult currentValue(ModelFramework::IModelData* data, HVariant& out) const;
    int angle(ModelFramework::IModelData* data, const Expression::IExpression* expression) const;
    HResult setAngle(ModelFramework::IModelData* data, const Expression::IExpression* expression, int angle);
    int index(ModelFramework::IModelData* data, const Expression::IExpression* expression, int count) const;
    int nominalIndex(ModelFramework::IModelData* data, const Expression::IExpression* expression, int count) const;
    HResult setIndex(ModelFramework::IModelData* data, const Expression::IExpression* expression, int index,
                     int count);
    HResult step(ModelFramework::IModelData* data, const Expression::IExpression* expression, int delta, int speed,
                 int stepMode, unsigned writeFlags);
    HResult setDefault(ModelFramework::IModelData* data, const Expression::IExpression* expression);
    HResult setNominal(ModelFramework::IModelData* data, const Expression::IExpression* expression);
    HResult setText(ModelFramework::IModelData* data, const Expression::IExpression* expression,
                    const QString& text);
    HResult text(ModelFramework::IModelData* data, const Expression::IExpression* expression, QString& out,
                 int formatFlags) const;
    HResult setRange(const HVariant& minimum, const HVariant& maximum);

    // A non-zero tag replaces the write flags of every write to bound data:
    // the one-byte change tag that observers read back with the value
    // (the editor strips write 'a' + strip).
    void setChangeTag(std::uint8_t tag) { m_changeTag = tag; }
    std::uint8_t changeTag() const { return m_changeTag; }

    const HVariant& ownValue() const { return m_value; }
    const HVariant& minimum() const { return m_minimum; }
    const HVariant& maximum() const { return m_maximum; }

    // The acceleration of an encoder: how many steps one detent moves for a
    // range of n steps at a speed of 1 to 10 (1 for n of 10 or less).
    static std::uint32_t accelerationFactor(std::uint32_t n, int speed);
    // x + 0.5 truncated toward zero, 0 for NaN or infinity, held in int range.
    static std::int32_t roundHalf(double x);
    static double number(const HVariant& value);

private:
    void readAttributes(ModelFramework::IModelData* data, Expression::ParameterAttributes& attrs,
                        HVariant& current) const;
    HResult write(ModelFramework::IModelData* data, const HVariant& value, unsigned flags);
    double linearFraction(const Expression::ParameterAttributes& attrs, const HVariant& value) const;

    HVariant m_value;
    HVariant m_minimum;
    HVariant m_maximum;
    std::uint8_t m_changeTag = 0;
};

}  // namespace UIWidgets
