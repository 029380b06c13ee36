#pragma once

#include <QString>

namespace Expression {
class IExpression;
}

// The four units a delay time is shown and typed in, shared by the delay
// page, its keyboard and the monitor screen: "frame" (frames at the
// console's frame rate, two decimals), "meter" (metres at 343.59 m/s, one
// decimal), "feet" (one decimal) and "ms" (two decimals). One expression of
// each unit serves the whole program; all convert the same delay time in
// microseconds. Any thread may read them; they keep no state of their own
// (the frame expression follows the process-wide frame rate).
namespace ZORVAN {
namespace DelayUnits {

constexpr int kUnitCount = 4;
// In the order the delay page lists its displays.
enum Unit { kFrame = 0, kMeter = 1, kFeet = 2, kMs = 3 };

// "frame", "meter", "feet", "ms".
const char* unitWord(int unit);
// The first unit word that text contains, ignoring case; -1 for none.
int unitIn(const QString& text);
// The unit's expression; any other value (-1 included) gives the
// milliseconds. Never null.
Expression::IExpression* expression(int unit);
// The expression of a unit word ("_Unit" of the keyboard): the word's unit,
// the milliseconds for any other text.
Expression::IExpression* expressionForWord(const QString& word);

}  // namespace DelayUnits
}  // namespace ZORVAN
