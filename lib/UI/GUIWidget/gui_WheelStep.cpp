#include "gui_WheelStep.h"

#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include "IModelData.h"
#include "expr_IExpression.h"

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace UIWidgets {

namespace {

// The most expression steps one walk to the next shown value takes: more
// than any range of the console holds (the finest grid has 7200 steps), so
// that only a value whose text never changes ends the walk at this bound.
constexpr int kWheelWalkLimit = 1 << 16;

bool wheelSameValue(const HVariant& a, const HVariant& b)
{
    if (a.getType() != b.getType()) {
        return false;
    }
    if (a.getType() == HVariant::String) {
        const char* x = a.toString();
        const char* y = b.toString();
        return (x == nullptr && y == nullptr) || (x != nullptr && y != nullptr && std::strcmp(x, y) == 0);
    }
    return a.toInt() == b.toInt() && a.toDouble() == b.toDouble();
}

// A parameter as the value mapper sees it, with a value of its own: its
// range, grid, scaling and nominal are the real parameter's, its writes stay
// here (held in the range as the field holds a write). The mapper steps it
// and formats its text exactly as it does the real one, and nothing reaches
// the memory or the change feed.
class WheelShadowData final : public ModelFramework::IModelData {
public:
    WheelShadowData(ModelFramework::IModelData& real, const HVariant& value) : m_real(real), m_value(value)
    {
        HResult lowErr = 0;
        HResult highErr = 0;
        const HVariant low = real.getMinimum(&lowErr);
        const HVariant high = real.getMaximum(&highErr);
        m_ranged = lowErr == 0 && highErr == 0 && low.isValid() && high.isValid();
        m_low = ValueMapper::number(low);
        m_high = ValueMapper::number(high);
    }

    const HVariant& value() const { return m_value; }

    int getStatus() override { return m_real.getStatus(); }
    bool isWritable(unsigned writer) override { return m_real.isWritable(writer); }
    int getType(HResult* err) override { return m_real.getType(err); }
    const char* getAddress(HResult* err) override { return m_real.getAddress(err); }
    unsigned getAddressSize(HResult* err) override { return m_real.getAddressSize(err); }
    HResult getIndices(std::vector<unsigned>& indices) override { return m_real.getIndices(indices); }
    HResult setValue(const HVariant& value, unsigned /*writer*/) override
    {
        m_value = held(value);
        return 0;
    }
    HVariant getValue(bool /*clear*/, unsigned char* writerOut, HResult* err) override
    {
        if (writerOut != nullptr) {
            *writerOut = 0;
        }
        ModelFramework::setError(err, 0);
        return m_value;
    }
    HVariant getDefault(HResult* err) override { return m_real.getDefault(err); }
    HVariant getNominal(HResult* err) override { return m_real.getNominal(err); }
    HVariant getMinimum(HResult* err) override { return m_real.getMinimum(err); }
    HVariant getMaximum(HResult* err) override { return m_real.getMaximum(err); }
    int getScaling(HResult* err) override { return m_real.getScaling(err); }
    HVariant getStep(HResult* err) override { return m_real.getStep(err); }
    int getKind(HResult* err) override { return m_real.getKind(err); }
    HResult addObserver(ModelFramework::IModelDataObserver* /*observer*/) override { return 0x80000000u; }
    HResult removeObserver(ModelFramework::IModelDataObserver* /*observer*/) override { return 0x80000000u; }
    HResult release() override { return 0; }

private:
    HVariant held(const HVariant& value) const
    {
        if (!m_ranged) {
            return value;
        }
        const double x = ValueMapper::number(value);
        switch (value.getType()) {
        case HVariant::Int32:
            if (x < m_low) {
                return HVariant(static_cast<std::int32_t>(m_low));
            }
            if (x > m_high) {
                return HVariant(static_cast<std::int32_t>(m_high));
            }
            return value;
        case HVariant::UInt32:
            if (x < m_low) {
                return HVariant(static_cast<std::uint32_t>(m_low));
            }
            if (x > m_high) {
                return HVariant(static_cast<std::uint32_t>(m_high));
            }
            return value;
        case HVariant::Float: {
            HVariant f;
            if (x < m_low) {
                (void)f.setFloat(static_cast<float>(m_low));
                return f;
            }
            if (x > m_high) {
                (void)f.setFloat(static_cast<float>(m_high));
                return f;
            }
            return value;
        }
        default:
            return value;
        }
    }

    ModelFramework::IModelData& m_real;
    HVariant m_value;
    bool m_ranged = false;
    double m_low = 0.0;
    double m_high = 0.0;
};

// The text a value of the parameter shows (empty without an expression).
QString wheelShownText(ModelFramework::IModelData& data, const Expression::IExpression* expression,
                       const HVariant& value, int formatFlags)
{
    QString out;
    if (expression == nullptr) {
        return out;
    }
    WheelShadowData shadow(data, value);
    const ValueMapper mapper;
    (void)mapper.text(&shadow, expression, out, formatFlags);
    return out;
}

// From value (showing shown), the value after `count` changes of the shown
// text in direction (+1/-1), or the end of the range before them. Without an
// expression every move of the raw value is a shown change.
HVariant wheelWalk(const WheelStep& step, const HVariant& value, const QString& shown, int direction, int count)
{
    WheelShadowData shadow(*step.data, value);
    ValueMapper mapper;
    QString now = shown;
    int changes = 0;
    for (int i = 0; i < kWheelWalkLimit && changes < count; ++i) {
        const HVariant before = shadow.value();
        if (hlib_failed(mapper.step(&shadow, step.expression, direction, 1, step.stepMode, 0)) ||
            wheelSameValue(shadow.value(), before)) {
            break;  // the end of the range, or a value the expression cannot step
        }
        if (step.expression == nullptr) {
            ++changes;
            continue;
        }
        QString text;
        (void)mapper.text(&shadow, step.expression, text, step.formatFlags);
        if (text != now) {
            ++changes;
            now = text;
        }
    }
    return shadow.value();
}

// The parameter-bound widgets under root (root included), those of first
// that stand under root moved to the front, each in turn (the last one
// given foremost).
QList<PAWidget*> wheelWidgetsUnder(QWidget* root, std::initializer_list<QWidget*> first)
{
    QList<PAWidget*> widgets = root->findChildren<PAWidget*>();
    if (auto* own = qobject_cast<PAWidget*>(root)) {
        widgets.prepend(own);
    }
    for (QWidget* w : first) {
        auto* bound = qobject_cast<PAWidget*>(w);
        if (bound != nullptr && (bound == root || root->isAncestorOf(bound))) {
            widgets.removeAll(bound);
            widgets.prepend(bound);
        }
    }
    return widgets;
}

// Where each address the widgets bind is read, with its raw value: the
// first widget that binds it, unless it binds it bare (a curve) and a later
// one formats it with an expression.
struct WheelSlot {
    PAWidget* widget = nullptr;
    ModelFramework::IModelData* data = nullptr;
    Expression::IExpression* expression = nullptr;
    HVariant value;
};
std::map<std::string, WheelSlot> wheelSlotsOf(const QList<PAWidget*>& widgets)
{
    std::map<std::string, WheelSlot> slots;
    for (PAWidget* w : widgets) {
        for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
            ModelFramework::IModelData* data = w->modelData(i);
            const char* address = data != nullptr ? data->getAddress() : nullptr;
            if (address == nullptr) {
                continue;
            }
            Expression::IExpression* expression = w->expression(i);
            const auto known = slots.find(address);
            if (known != slots.end() && (expression == nullptr || known->second.expression != nullptr)) {
                continue;
            }
            slots[address] = WheelSlot{w, data, expression, HVariant()};
        }
    }
    for (auto& slot : slots) {
        slot.second.value = slot.second.data->getValue();
    }
    return slots;
}

// The parameter-bound widgets under a root by address, each with the
// widget and slot it is read through: the control's own slots first, then
// the focused widget's, then the first widget that formats it with an
// expression (a curve binds it bare). Raw values only: no text is made.
struct WheelBound {
    std::map<std::string, WheelSlot> entries;
    QWidget* control = nullptr;

    static WheelBound of(QWidget* root, QWidget* control)
    {
        WheelBound b;
        b.control = control;
        if (root != nullptr) {
            b.entries = wheelSlotsOf(wheelWidgetsUnder(root, {focusInWindowOf(root), control}));
        }
        return b;
    }

    // The parameter a turn moved since before: one the control binds, else
    // one shown with an expression, else any; null when nothing moved.
    const std::pair<const std::string, WheelSlot>* steppedSince(const WheelBound& before) const
    {
        const std::pair<const std::string, WheelSlot>* chosen = nullptr;
        int rank = 0;
        for (const auto& entry : entries) {
            const auto then = before.entries.find(entry.first);
            if (then == before.entries.end() || wheelSameValue(entry.second.value, then->second.value)) {
                continue;
            }
            const int r = entry.second.widget == control ? 3 : (entry.second.expression != nullptr ? 2 : 1);
            if (r > rank) {
                rank = r;
                chosen = &entry;
            }
        }
        return chosen;
    }
};

}  // namespace

bool nextShownValue(const WheelStep& step, int notches, HVariant& out)
{
    if (step.data == nullptr || notches == 0) {
        return false;
    }
    const HVariant start = step.data->getValue();
    if (!start.isValid()) {
        return false;
    }
    const int direction = (notches > 0 ? 1 : -1) * (step.sign < 0 ? -1 : 1);
    const QString shown = wheelShownText(*step.data, step.expression, start, step.formatFlags);
    const HVariant next = wheelWalk(step, start, shown, direction, std::abs(notches));
    if (wheelSameValue(next, start)) {
        return false;
    }
    out = next;
    return true;
}

WheelResult stepByWheel(QWidget* control, QWidget* root, int notches, bool fine, const std::function<void(int)>& turn)
{
    WheelResult result;
    if (control == nullptr || notches == 0) {
        return result;
    }
    for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        auto* source = dynamic_cast<IWheelStepSource*>(w);
        WheelStep step;
        if (source != nullptr && source->wheelStepFor(control, fine, step)) {
            if (step.prepare) {
                step.prepare();
            }
            if (step.data == nullptr) {
                return result;
            }
            result.outcome = WheelOutcome::Stepped;
            HVariant next;
            if (nextShownValue(step, notches, next)) {
                (void)step.data->setValue(next, step.writeFlags);
                result.writes = 1;
            }
            return result;
        }
        if (w == root) {
            break;
        }
    }
    if (!turn) {
        return result;
    }
    // A control no source knows: its own encoder turn shows what it steps.
    QWidget* scope = root != nullptr ? root : control;
    const int direction = notches > 0 ? 1 : -1;
    const WheelBound before = WheelBound::of(scope, control);
    turn(direction);
    result.outcome = WheelOutcome::Turned;
    result.turns = 1;
    const WheelBound after = WheelBound::of(scope, control);
    const auto* moved = after.steppedSince(before);
    if (moved == nullptr) {
        return result;  // a list stepping its rows, the end of a range, no step at all
    }
    result.writes = 1;
    const WheelSlot& now = moved->second;
    const HVariant& then = before.entries.at(moved->first).value;
    const int formatFlags = 0;
    const QString shownBefore = wheelShownText(*now.data, now.expression, then, formatFlags);
    const bool shownChange = now.expression == nullptr ||
                             wheelShownText(*now.data, now.expression, now.value, formatFlags) != shownBefore;
    const int left = std::abs(notches) - (shownChange ? 1 : 0);
    if (left <= 0) {
        return result;
    }
    // The rest is walked from where the turn left the value, in the
    // direction it went, with the step mode of its fineness, and written
    // once with the change source the turn wrote.
    unsigned char writer = 0;
    (void)now.data->getValue(false, &writer);
    WheelStep step;
    step.data = now.data;
    step.expression = now.expression;
    step.stepMode = fine ? 1 : 2;
    step.writeFlags = writer;
    step.formatFlags = formatFlags;
    const int went = ValueMapper::number(now.value) < ValueMapper::number(then) ? -1 : 1;
    const HVariant next = wheelWalk(step, now.value, shownChange ? wheelShownText(*now.data, now.expression,
                                                                                   now.value, formatFlags)
                                                                 : shownBefore,
                                    went, left);
    if (!wheelSameValue(next, now.value)) {
        (void)now.data->setValue(next, step.writeFlags);
        result.writes = 2;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Notches

WheelNotches::WheelNotches(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("WheelNotches"));
}

int WheelNotches::add(int delta, QObject* control)
{
    if (delta == 0) {
        return 0;
    }
    if (control != m_control || (m_rest != 0 && (m_rest > 0) != (delta > 0))) {
        m_rest = 0;
        m_control = control;
    }
    const std::int64_t sum = static_cast<std::int64_t>(m_rest) + delta;
    const std::int64_t notches = sum / kWheelNotchDelta;
    m_rest = static_cast<int>(sum - notches * kWheelNotchDelta);
    return static_cast<int>(notches);
}

// ---------------------------------------------------------------------------
// The encoder's steps repeated

QWidget* focusInWindowOf(const QWidget* widget)
{
    QWidget* window = widget != nullptr ? widget->window() : nullptr;
    QWidget* focus = window != nullptr ? window->focusWidget() : nullptr;
    return focus != nullptr ? focus : QApplication::focusWidget();
}

ShownValues ShownValues::of(QWidget* root)
{
    ShownValues s;
    if (root == nullptr) {
        return s;
    }
    // The control being stepped shows its values first: where several
    // widgets show one value differently (a delay in feet and in ms), its
    // own text is the shown one.
    const auto slots = wheelSlotsOf(wheelWidgetsUnder(root, {focusInWindowOf(root)}));
    ValueMapper mapper;
    for (const auto& slot : slots) {
        Entry& e = s.m_entries[slot.first];
        e.value = slot.second.value;
        if (slot.second.expression != nullptr) {
            (void)mapper.text(slot.second.data, slot.second.expression, e.text, 0);
        }
    }
    return s;
}

bool ShownValues::sameValue(const HVariant& a, const HVariant& b) { return wheelSameValue(a, b); }

bool ShownValues::anyValueMoved(const ShownValues& since) const
{
    for (const auto& entry : m_entries) {
        const auto then = since.m_entries.find(entry.first);
        if (then != since.m_entries.end() && !sameValue(entry.second.value, then->second.value)) {
            return true;
        }
    }
    return false;
}

bool ShownValues::anyShownChange(const ShownValues& since) const
{
    for (const auto& entry : m_entries) {
        const auto then = since.m_entries.find(entry.first);
        if (then == since.m_entries.end() || sameValue(entry.second.value, then->second.value)) {
            continue;
        }
        if (entry.second.text.isEmpty() || then->second.text.isEmpty() || entry.second.text != then->second.text) {
            return true;
        }
    }
    return false;
}

int stepOneShownStep(QWidget* root, const std::function<void()>& turn, int maxTurns)
{
    if (!turn || maxTurns <= 0) {
        return 0;
    }
    const ShownValues start = ShownValues::of(root);
    ShownValues previous = start;
    int turns = 0;
    while (turns < maxTurns) {
        turn();
        ++turns;
        const ShownValues now = ShownValues::of(root);
        if (!now.anyValueMoved(previous) || now.anyShownChange(start)) {
            break;
        }
        previous = now;
    }
    return turns;
}

}  // namespace UIWidgets
