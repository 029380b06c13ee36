#include "gui_WheelStep.h"

#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include "IModelData.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

namespace UIWidgets {

ShownValues ShownValues::of(QWidget* root)
{
    ShownValues s;
    if (root == nullptr) {
        return s;
    }
    QList<PAWidget*> widgets = root->findChildren<PAWidget*>();
    if (auto* own = qobject_cast<PAWidget*>(root)) {
        widgets.prepend(own);
    }
    // The control being stepped shows its values first: where several
    // widgets show one value differently (a delay in feet and in ms), its
    // own text is the shown one.
    // The focus of the root's own window: a screen embedded in another
    // window (a graphics view) keeps its focus there.
    QWidget* window = root->window();
    QWidget* focused = window != nullptr ? window->focusWidget() : nullptr;
    if (auto* focus = qobject_cast<PAWidget*>(focused != nullptr ? focused : QApplication::focusWidget())) {
        if (focus == root || root->isAncestorOf(focus)) {
            widgets.removeAll(focus);
            widgets.prepend(focus);
        }
    }
    ValueMapper mapper;
    for (PAWidget* w : widgets) {
        for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
            ModelFramework::IModelData* data = w->modelData(i);
            const char* address = data != nullptr ? data->getAddress() : nullptr;
            if (address == nullptr) {
                continue;
            }
            // An address shown by several widgets counts by the first that
            // formats it with an expression (a curve binds it bare).
            Expression::IExpression* expression = w->expression(i);
            const auto known = s.m_entries.find(address);
            if (known != s.m_entries.end() && (expression == nullptr || !known->second.text.isEmpty())) {
                continue;
            }
            Entry e;
            e.value = data->getValue();
            if (expression != nullptr) {
                (void)mapper.text(data, expression, e.text, 0);
            }
            s.m_entries[address] = e;
        }
    }
    return s;
}

bool ShownValues::sameValue(const HVariant& a, const HVariant& b)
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
