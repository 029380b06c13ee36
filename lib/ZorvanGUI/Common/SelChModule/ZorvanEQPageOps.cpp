#include "ZorvanEQPageOps.h"

#include "gui_ValueMapper.h"

#include <QRect>

#include <cstdlib>
#include <limits>

namespace ZORVAN {
namespace EQPageOps {

UIWidgets::PAWidget* handleAt(const QList<UIWidgets::PAWidget*>& handles, const QPoint& point, bool enabledOnly)
{
    UIWidgets::PAWidget* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (UIWidgets::PAWidget* h : handles) {
        if (h == nullptr || h->isHidden() || (enabledOnly && !h->isEnabled())) {
            continue;
        }
        const QRect r = h->geometry();
        if (!r.contains(point)) {
            continue;
        }
        const QPoint c = r.center();
        const int distance = std::abs(c.x() - point.x()) + std::abs(c.y() - point.y());
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = h;
        }
    }
    return best;
}

UIWidgets::PAWidget* focusedPAWidget(const QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    return qobject_cast<UIWidgets::PAWidget*>(widget->focusWidget());
}

std::int32_t getKnobAssign(const UIWidgets::PAWidget& widget)
{
    if (widget.modelData(kKnobAssignSlot) == nullptr) {
        return kKnobNone;
    }
    const std::int32_t v = widget.intValue(kKnobAssignSlot);
    return v >= kKnobNone && v <= kKnobOneKnobDepth ? v : kKnobNone;
}

HResult oneKnobModeText(const UIWidgets::PAWidget& widget, QString& text)
{
    text.clear();
    ModelFramework::IModelData* data = widget.modelData(kOneKnobModeSlot);
    if (data == nullptr) {
        return 0x80000000u;
    }
    UIWidgets::ValueMapper mapper;
    return mapper.text(data, widget.expression(kOneKnobModeSlot), text, 0);
}

OneKnobMode oneKnobModeOf(const QString& text)
{
    if (text == QLatin1String("Vocal")) {
        return kOneKnobVocal;
    }
    if (text == QLatin1String("Intensity")) {
        return kOneKnobIntensity;
    }
    return kOneKnobUnknown;
}

void updateFocusHandle(UIWidgets::PAWidget* focusedHandle)
{
    if (focusedHandle != nullptr) {
        focusedHandle->update();
    }
}

}  // namespace EQPageOps
}  // namespace ZORVAN
