#include "gui_WheelStep.h"

#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include "IModelData.h"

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
    ValueMapper mapper;
    for (PAWidget* w : widgets) {
        for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
            ModelFramework::IModelData* data = w->modelData(i);
            const char* address = data != nullptr ? data->getAddress() : nullptr;
            if (address == nullptr || s.m_entries.count(address) != 0) {
                continue;
            }
            Entry e;
            e.value = data->getValue();
            if (Expression::IExpression* expression = w->expression(i)) {
                (void)mapper.text(data, expression, e.text, 0);
            }
            s.m_entries.emplace(address, e);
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
