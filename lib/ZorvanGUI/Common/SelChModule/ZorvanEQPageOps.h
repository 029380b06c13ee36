#pragma once

#include "gui_PAWidget.h"

#include "hlib_result.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

// Operations the EQ page ("View_SelChEQ") and the EQ panel of the selected
// channel share: one body for both, so the page and the panel pick handles,
// read the knob assignment and the one-knob mode the same way. Both bind the
// knob assignment to slot 29 and the one-knob mode to slot 9.
// Qt main thread.
namespace ZORVAN {
namespace EQPageOps {

constexpr std::uint32_t kOneKnobModeSlot = 9;
constexpr std::uint32_t kKnobAssignSlot = 29;

// Knob assignments (slot 29).
enum KnobAssign : std::int32_t {
    kKnobNone = 0,
    kKnobFrequency = 1,
    kKnobGain = 2,
    kKnobQ = 3,
    kKnobOneKnobDepth = 4,
};

// One-knob modes by their value text; an unknown text is kOneKnobUnknown and
// changes nothing.
enum OneKnobMode : std::int32_t {
    kOneKnobUnknown = 0,
    kOneKnobVocal = 1,
    kOneKnobIntensity = 2,
};

// Among the visible handles (and, when `enabledOnly`, only the enabled ones)
// whose rectangle (in their parent's coordinates) contains `point`, the one
// whose centre is nearest by Manhattan distance; a later handle wins a tie.
// Null when none; null entries are skipped.
UIWidgets::PAWidget* handleAt(const QList<UIWidgets::PAWidget*>& handles, const QPoint& point, bool enabledOnly);

// The widget's focus widget when it is a PAWidget, else null.
UIWidgets::PAWidget* focusedPAWidget(const QWidget* widget);

// Slot 29 as an integer: 0 when unbound, and 0 for a value outside 0-4 (a
// damaged assignment addresses nothing).
std::int32_t getKnobAssign(const UIWidgets::PAWidget& widget);

// The text of slot 9's value (the one-knob mode name, "Vocal", "Intensity"
// ...); 0x80000000 with an empty text when unbound.
HResult oneKnobModeText(const UIWidgets::PAWidget& widget, QString& text);

// The mode a one-knob text names (exact, case-sensitive).
OneKnobMode oneKnobModeOf(const QString& text);

// Repaints the focused handle when there is one.
void updateFocusHandle(UIWidgets::PAWidget* focusedHandle);

}  // namespace EQPageOps
}  // namespace ZORVAN
