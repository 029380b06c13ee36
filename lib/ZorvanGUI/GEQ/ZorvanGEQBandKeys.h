#pragma once

#include "ZorvanGEQFaderPages.h"

#include <QTimer>

#include <cstdint>

namespace UIWidgets {
class HUIButtonEvent;
}

namespace ZORVAN {

class Widget_Slider;

// The panel knob's push and the Shift key over the band faders of a graphic
// EQ, as the GEQ page's panel (Widget_GEQ) and the selected-channel GEQ
// panel (Widget_SelChModuleGEQ) both answer them: a push of the knob
// (control type 8) with no turn between its press and release toggles the
// knob assignment; Shift (control type 7) pressed while a band fader has the
// focus holds that fader and starts the 500 ms single-shot hold timer, and
// released before the owner's timeout handler took the fader back it toggles
// the knob assignment. The owner connects shiftHoldTimer() to its
// panelShiftHolded and decides there what a hold does. Qt main thread.
class ZorvanGEQBandKeys {
public:
    static constexpr std::uint32_t kKnobControl = 8;
    static constexpr std::uint32_t kShiftControl = 7;
    static constexpr int kShiftHoldMs = 500;

    ZorvanGEQBandKeys();

    // The knob turned: a push under way no longer toggles.
    void knobTurned();
    // A knob button event (press or release); true when the knob assignment
    // is to toggle now. Events of other control types change nothing.
    bool knobButton(const UIWidgets::HUIButtonEvent& event);
    // A panel key pressed: Shift with a focused band fader (null: none)
    // holds it and starts the hold timer.
    void keyPressed(const UIWidgets::HUIButtonEvent* event, Widget_Slider* focusedFader);
    // A panel key released: for Shift the hold timer stops; true when a
    // fader was still held (it is let go), that is when the knob assignment
    // is to toggle.
    bool keyReleased(const UIWidgets::HUIButtonEvent* event);

    // The hold timer fired: it stops, and when the held fader's gain is
    // bound the gain goes to its nominal value; answers that fader (still
    // held), else null.
    Widget_Slider* resetHeldFaderToNominal();

    QTimer& shiftHoldTimer() { return m_shiftHoldTimer; }
    // The fader Shift holds; null when none.
    Widget_Slider* heldFader() const { return m_heldFader; }
    void releaseHeldFader() { m_heldFader = nullptr; }
    // 0 idle, 1 pushed, 2 turned while pushed.
    int pushState() const { return m_pushState; }
    void resetPush() { m_pushState = 0; }

private:
    int m_pushState = 0;
    QTimer m_shiftHoldTimer;
    Widget_Slider* m_heldFader = nullptr;
};

}  // namespace ZORVAN
