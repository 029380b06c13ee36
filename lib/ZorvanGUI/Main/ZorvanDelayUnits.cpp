/*
 * Translates between a unit's number, its word and its one shared expression object. The word
 * table is indexed by the Unit values, so its order must follow the enum.
 */
#include "ZorvanDelayUnits.h"

#include "expr_NumericKinds.h"

namespace ZORVAN {
namespace DelayUnits {

namespace {

const char* const kDluWords[kUnitCount] = {"frame", "meter", "feet", "ms"};

}  // namespace

const char* unitWord(int unit)
{
    return unit >= 0 && unit < kUnitCount ? kDluWords[unit] : "";
}

int unitIn(const QString& text)
{
    // Table order decides when a text holds several words.
    for (int unit = 0; unit < kUnitCount; ++unit) {
        if (text.contains(QLatin1String(kDluWords[unit]), Qt::CaseInsensitive)) {
            return unit;
        }
    }
    return -1;
}

Expression::IExpression* expression(int unit)
{
    // Created on the first call and kept until the program ends; callers must not delete them.
    static Expression::DelayTimeFrameExpression frame;
    static Expression::DelayTimeMeterExpression meter;
    static Expression::DelayTimeFeetExpression feet;
    static Expression::DelayTimeExpression ms;
    switch (unit) {
    case kFrame: return &frame;
    case kMeter: return &meter;
    case kFeet: return &feet;
    default: return &ms;
    }
}

Expression::IExpression* expressionForWord(const QString& word)
{
    for (int unit = 0; unit < kUnitCount; ++unit) {
        // An exact match, unlike unitIn: "Feet" falls through to milliseconds.
        if (word == QLatin1String(kDluWords[unit])) {
            return expression(unit);
        }
    }
    return expression(kMs);
}

}  // namespace DelayUnits
}  // namespace ZORVAN
