#pragma once

#include "hlib_variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace Expression {
class IExpression;
}
namespace ModelFramework {
class IModelData;
}

// One notch of the mouse wheel moves what a control shows by one shown
// step. The console's encoder moves a parameter by its grid step, which may
// be finer than the text shows (a threshold kept in 0.1 dB steps and shown
// in whole dB): the wheel finds the next value whose text differs with the
// value expression's own stepping, and writes that value once. Qt main
// thread only.
namespace UIWidgets {

// The most turns the plain repetition of the encoder sends for one notch
// (stepOneShownStep): a whole range of the finest grid the console uses
// (7200 raw steps of 0.01 dB) is never walked by one notch, while the widest
// gap between two shown values (whole dB over 0.1 dB steps, whole Hz over
// table steps) is a few tens of turns.
constexpr int kWheelMaxTurns = 200;

// The wheel's angle delta of one notch, in eighths of a degree.
constexpr int kWheelNotchDelta = 120;

// What one encoder turn of a control steps: the bound parameter, the value
// expression that steps it and formats its text, and how the turn steps.
// A null data means that the control takes no step (a notch moves nothing).
struct WheelStep {
    ModelFramework::IModelData* data = nullptr;
    const Expression::IExpression* expression = nullptr;
    // The encoder's step mode: 1 fine, 2 normal.
    int stepMode = 2;
    // -1 where a turn up steps the value down (a slider drawn reversed).
    int sign = 1;
    // The change source byte the control's own turns write with.
    unsigned writeFlags = 0;
    // The format flags the control shows the value's text with.
    int formatFlags = 0;
    // What the control's own encoder turn does before it steps (the EQ
    // readouts take the knob assignment), done by stepByWheel when it
    // carries the notch out; empty for nothing.
    std::function<void()> prepare;
};

// A control, or a parent that stands for some of its children (a page for
// its readouts), that says what a turn of the encoder on the control steps,
// so that the wheel can step it by one shown step in one write.
class IWheelStepSource {
public:
    virtual ~IWheelStepSource() = default;
    // control: the widget the notch goes to (this or a descendant); fine:
    // the notch is fine (Shift held). False when the source does not know the
    // control; true with step filled (or step.data null when a notch moves
    // nothing on it). A question: it changes nothing; what the control's
    // encoder turn does first goes in step.prepare.
    virtual bool wheelStepFor(QWidget* control, bool fine, WheelStep& step) = 0;
};

// From the parameter's present value, the value `notches` shown steps away
// (negative: down), found with the expression's stepping alone: nothing is
// written. The walk ends at the end of the range. True when that value
// differs from the present one, with it in out.
bool nextShownValue(const WheelStep& step, int notches, HVariant& out);

// How a wheel movement on a control was carried out.
enum class WheelOutcome {
    // The control's source gave its parameter: the next shown value was
    // written once (or the value stands at the end of its range).
    Stepped,
    // The control takes no step.
    Nothing,
    // No source knows the control: one encoder turn was sent, and where it
    // moved a parameter without a shown change, the next shown value was
    // written once after it.
    Turned,
};

// What stepByWheel did, for tests and benchmarks.
struct WheelResult {
    WheelOutcome outcome = WheelOutcome::Nothing;
    int writes = 0;
    int turns = 0;
};

// Moves the control by `notches` shown steps (negative: down). The source
// is the first IWheelStepSource among control and its parents up to root
// (included) that knows the control; its step's prepare runs first. Without
// one, turn(delta) sends one
// encoder turn of delta (+1/-1) to the control, the parameter it moved is
// found among the bound widgets under root, and the rest of the shown steps
// is found from it and written once.
WheelResult stepByWheel(QWidget* control, QWidget* root, int notches, bool fine,
                        const std::function<void(int)>& turn);

// Sums a wheel's angle deltas into whole notches: a high-resolution wheel
// sends parts of a notch that add up; a part left over is kept for the next
// delta on the same control in the same direction, and dropped when the
// wheel turns the other way or reaches another control. A delta of 0 (a
// horizontal wheel) leaves everything as it was.
class WheelNotches : public QObject {
    Q_OBJECT
public:
    explicit WheelNotches(QObject* parent = nullptr);
    // The whole notches that delta completes on control.
    int add(int delta, QObject* control);
    int rest() const { return m_rest; }

private:
    int m_rest = 0;
    QPointer<QObject> m_control;
};

// The widget that has the focus in widget's own window, else the
// application's focus widget: where a console screen is embedded in a
// graphics view (the editor), the application's focus widget is the view,
// while the screen's window keeps the widget that has taken the focus
// (already while the one losing it hears of it).
QWidget* focusInWindowOf(const QWidget* widget);

// What the parameter-bound widgets under a root (the root included) show:
// per bound address its raw value and its text as the slot's expression
// formats it (empty without an expression: then the raw value stands for
// the shown one). An address shown by several widgets is read as the
// focused widget shows it, else as the first widget with an expression.
class ShownValues {
public:
    static ShownValues of(QWidget* root);

    // Addresses bound in both whose raw value differs.
    bool anyValueMoved(const ShownValues& since) const;
    // Addresses bound in both whose raw value differs and whose shown text
    // (or, without a text, raw value) differs from since.
    bool anyShownChange(const ShownValues& since) const;
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        HVariant value;
        QString text;
    };
    static bool sameValue(const HVariant& a, const HVariant& b);

    std::map<std::string, Entry> m_entries;
};

// The encoder's own steps repeated: sends turn() once, and again while the
// values under root move without any shown change, at most maxTurns times
// in all. A turn that moves no value (a list stepping its rows, a value at
// the end of its range, a control that takes no steps) ends at once.
// Returns the turns sent. The wheel itself writes once (stepByWheel); this
// is what a user reaches with the encoder, turn by turn.
int stepOneShownStep(QWidget* root, const std::function<void()>& turn, int maxTurns = kWheelMaxTurns);

}  // namespace UIWidgets
