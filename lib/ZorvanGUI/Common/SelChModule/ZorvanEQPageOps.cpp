/*
 * Answers what an EQ view shows for a channel kind and which handle the pointer or focus
 * addresses. Fixed tables and switches map kind and filter to elements, band types, icons, labels
 * and one-knob modes, while the widget helpers read geometry, focus and bound slots. Nothing is
 * kept between calls, so their order is free. The tables must agree: a kind that gains a mid band
 * needs a change in both kEqoShownKinds and bandTypeNames.
 */
#include "ZorvanEQPageOps.h"

#include "gui_ValueMapper.h"

#include <QRect>

#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace ZORVAN {
namespace EQPageOps {

UIWidgets::PAWidget* handleAt(const QList<UIWidgets::PAWidget*>& handles, const QPoint& point, bool enabledOnly)
{
    UIWidgets::PAWidget* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (UIWidgets::PAWidget* h : handles) {
        // The null test has to come first because the others call into the handle. isHidden
        // reports an explicit hide, so a handle under a hidden parent still counts.
        if (h == nullptr || h->isHidden() || (enabledOnly && !h->isEnabled())) {
            continue;
        }
        const QRect r = h->geometry();
        if (!r.contains(point)) {
            continue;
        }
        const QPoint c = r.center();
        const int distance = std::abs(c.x() - point.x()) + std::abs(c.y() - point.y());
        // The largest int as start lets the first hit through. A centre at (50, 40) is 3 + 2 = 5
        // away from (53, 38), and a later handle also at 5 replaces it.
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
    // focusWidget gives the child that last took focus inside this widget, even while its window
    // is inactive; the cast turns null or another class into null.
    return qobject_cast<UIWidgets::PAWidget*>(widget->focusWidget());
}

std::int32_t getKnobAssign(const UIWidgets::PAWidget& widget)
{
    if (widget.modelData(kKnobAssignSlot) == nullptr) {
        return kKnobNone;
    }
    const std::int32_t v = widget.intValue(kKnobAssignSlot);
    // Both 5 and -1 fall back to kKnobNone, so the result is always one of the enum's values.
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
    // The mapper's result goes back unchanged, so callers have to test it for a bound slot too.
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
    if (text == QLatin1String("Loudness")) {
        return kOneKnobLoudness;
    }
    return kOneKnobUnknown;
}

namespace {

// Gives each kind one bit: {3, 4} becomes 0x08 | 0x10 = 0x18. A kind has to stay within 0 to 31,
// the width of the mask.
constexpr std::uint32_t eqoKinds(std::initializer_list<int> kinds)
{
    std::uint32_t bits = 0;
    for (int k : kinds) {
        bits |= 1u << k;
    }
    return bits;
}

// Elements 0-8 ("HPFOn", "LPFOn", "OneKnobOn", "HP", "LP", "L", "LM", "HM",
// "H") by the kinds that show them.
const std::uint32_t kEqoShownKinds[9] = {
    eqoKinds({3, 4}),
    eqoKinds({12}),
    eqoKinds({3, 4, 5, 6, 8, 9, 10, 13, 14}),
    eqoKinds({3, 4}),
    eqoKinds({12}),
    eqoKinds({3, 4, 5, 6, 8, 9, 10, 12, 13, 14}),
    eqoKinds({3, 8, 9, 10, 13, 14}),
    eqoKinds({3, 8, 9, 10, 13, 14}),
    eqoKinds({3, 4, 5, 6, 8, 9, 10, 12, 13, 14}),
};

const char* const kEqoHandleNames[6] = {"HP", "LP", "L", "LM", "HM", "H"};

}  // namespace

// Filter n is element n + 3 of kEqoShownKinds, so the two orders must change together.
const char* handleName(int filter) { return filter >= 0 && filter < 6 ? kEqoHandleNames[filter] : nullptr; }

bool isShownForKind(std::int32_t kind, int element)
{
    if (kind < 0 || kind > 14 || element < 0 || element > 8) {
        return false;
    }
    // The check above keeps the shift and the row index valid. Kind 12 tests bit 0x1000: row 4 has
    // it, row 3 holds 0x18 and does not.
    return (kEqoShownKinds[element] & (1u << kind)) != 0;
}

QStringList bandTypeNames(std::int32_t kind, int filter)
{
    // Kinds 3 and 4, which show the separate "HP" handle, stay out of this set, so their band L
    // ends at "Shelf".
    const bool lowHpf = kind == 5 || kind == 6 || kind == 12 || kind == 8 || kind == 9 || kind == 10 ||
                        kind == 13 || kind == 14;
    // The same kinds show the "LM" and "HM" handles; kind 12 gets an empty list for both.
    const bool mids = kind == 3 || kind == 8 || kind == 9 || kind == 10 || kind == 13 || kind == 14;
    if (!(kind == 3 || kind == 4 || lowHpf)) {
        return QStringList();
    }
    switch (filter) {
    case 2:
        return lowHpf ? QStringList{QStringLiteral("Bell"), QStringLiteral("Shelf"), QStringLiteral("HPF")}
                      : QStringList{QStringLiteral("Bell"), QStringLiteral("Shelf")};
    case 3:
    case 4:
        return mids ? QStringList{QStringLiteral("Bell")} : QStringList();
    case 5:
        return QStringList{QStringLiteral("Bell"), QStringLiteral("Shelf"), QStringLiteral("LPF")};
    default:
        return QStringList();
    }
}

QString bandTypeIcon(const QString& typeName, int filter)
{
    if (typeName == QLatin1String("Bell")) {
        return QStringLiteral(":/EQ/EQ_icon_bell");
    }
    if (typeName == QLatin1String("HPF")) {
        return QStringLiteral(":/EQ/EQ_icon_HPF");
    }
    if (typeName == QLatin1String("LPF")) {
        return QStringLiteral(":/EQ/EQ_icon_LPF");
    }
    if (typeName == QLatin1String("Shelf")) {
        if (filter == 2) {
            return QStringLiteral(":/EQ/EQ_icon_shelf_L");
        }
        if (filter == 5) {
            return QStringLiteral(":/EQ/EQ_icon_shelf_H");
        }
    }
    return QString();
}

// The kinds with a non-empty list are exactly those that show element 2, "OneKnobOn".
QStringList oneKnobModes(std::int32_t kind)
{
    switch (kind) {
    case 3:
        return {QStringLiteral("Intensity"), QStringLiteral("Vocal")};
    case 4:
    case 5:
    case 6:
        return {QStringLiteral("Intensity")};
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
        return {QStringLiteral("Intensity"), QStringLiteral("Loudness")};
    default:
        return QStringList();
    }
}

LabelRow labelRowFor(int filter, const QString& typeName)
{
    if (filter < 0 || filter > 5) {
        return {false, false, false, false, false};
    }
    if (typeName == QLatin1String("Bell")) {
        return {true, true, true, false, false};
    }
    if (typeName == QLatin1String("Shelf")) {
        return {false, true, true, false, false};
    }
    if (typeName == QLatin1String("HPF")) {
        return {false, true, false, true, false};
    }
    if (typeName == QLatin1String("LPF")) {
        return {false, true, false, false, true};
    }
    return {false, true, false, false, false};
}

void updateFocusHandle(UIWidgets::PAWidget* focusedHandle)
{
    if (focusedHandle != nullptr) {
        // update() queues a paint event, so repeated calls before the event loop runs merge into
        // one repaint.
        focusedHandle->update();
    }
}

}  // namespace EQPageOps
}  // namespace ZORVAN
