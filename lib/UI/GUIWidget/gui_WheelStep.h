#pragma once

#include "hlib_variant.h"

#include <QString>

#include <functional>
#include <map>
#include <string>

class QWidget;

// One notch of the mouse wheel moves what a control shows by one shown
// step. The console's encoder moves a parameter by its grid step, which may
// be finer than the text shows (a threshold kept in 0.1 dB steps and shown
// in whole dB): the wheel repeats the encoder's turn until a value shown on
// the screen changes, so that every notch is seen. Qt main thread only.
namespace UIWidgets {

// The most turns one notch sends: a whole range of the finest grid the
// console uses (7200 raw steps of 0.01 dB) is never walked by one notch,
// while the widest gap between two shown values (whole dB over 0.1 dB
// steps, whole Hz over table steps) is a few tens of turns.
constexpr int kWheelMaxTurns = 200;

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

// Sends turn() once, and again while the values under root move without
// any shown change, at most maxTurns times in all. A turn that moves no
// value (a list stepping its rows, a value at the end of its range, a
// control that takes no steps) ends at once. Returns the turns sent.
int stepOneShownStep(QWidget* root, const std::function<void()>& turn, int maxTurns = kWheelMaxTurns);

}  // namespace UIWidgets
