#pragma once

#include "gui_PAWidget.h"

#include "hlib_result.h"

#include <QList>
#include <QStringList>
#include <QPoint>
#include <QString>

#include <cstdint>

// Operations and tables the EQ page ("View_SelChEQ") and the EQ panel of the
// selected channel share: one body for both (the editing itself is
// ZorvanEQBody), so the page and the panel pick handles, read the knob
// assignment and the one-knob mode and know what each channel kind shows in
// the same way. Both bind the knob assignment to slot 29 and the one-knob
// mode to slot 9. Qt main thread.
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
    kOneKnobLoudness = 3,
};

// The handles' names in tag order 3-8 ("HP", "LP", "L", "LM", "HM", "H"),
// index 0-5 = the filter (0 HPF, 1 LPF, 2-5 the bands); null outside.
const char* handleName(int filter);

// Whether a channel kind (0-14) shows the element: 0 "HPFOn", 1 "LPFOn",
// 2 "OneKnobOn", 3-8 the handles "HP" .. "H" (the tag). False for any kind
// or element outside the table.
bool isShownForKind(std::int32_t kind, int element);

// The band types a kind offers on band filter (2 L, 3 LM, 4 HM, 5 H) in
// type-index order ("Bell", "Shelf", "HPF"/"LPF"), at most three; empty
// for the HPF, the LPF, a kind without an EQ or an index outside.
QStringList bandTypeNames(std::int32_t kind, int filter);

// The picture of a band type on a band filter: ":/EQ/EQ_icon_bell",
// ":/EQ/EQ_icon_HPF", ":/EQ/EQ_icon_LPF", ":/EQ/EQ_icon_shelf_L" (band L) or
// ":/EQ/EQ_icon_shelf_H" (band H); empty for a shelf on another band or an
// unknown name.
QString bandTypeIcon(const QString& typeName, int filter);

// The one-knob modes of a kind: 3 "Intensity", "Vocal"; 4, 5, 6
// "Intensity"; 8, 9, 10, 13, 14 "Intensity", "Loudness"; none otherwise.
QStringList oneKnobModes(std::int32_t kind);

// Which of "LabelQ", "LabelF", "LabelG", "BandL_HPFOn", "BandH_LPFOn" a
// focused filter shows: by its type name, the row without type for a filter
// without a type slot (HPF, LPF) or a type with no name; all hidden without
// a focused filter (filter < 0).
struct LabelRow {
    bool q, f, g, lowOn, highOn;
};
LabelRow labelRowFor(int filter, const QString& typeName);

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
