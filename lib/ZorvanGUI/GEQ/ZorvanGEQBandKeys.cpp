/*
 * Turns knob pushes and Shift presses into yes-or-no answers and leaves the toggling itself to the
 * caller. The knob side is a small state machine in m_pushState; the Shift side pairs m_heldFader
 * with a single-shot timer. Both are settled on release, by what happened since the press.
 */
#include "ZorvanGEQBandKeys.h"

#include "Widget_Slider.h"

#include "IModelData.h"
#include "gui_PanelEvents.h"

namespace ZORVAN {

ZorvanGEQBandKeys::ZorvanGEQBandKeys()
{
    m_shiftHoldTimer.setInterval(kShiftHoldMs);
    m_shiftHoldTimer.setSingleShot(true);
}

void ZorvanGEQBandKeys::knobTurned()
{
    if (m_pushState == 1) {
        m_pushState = 2;
    }
}

bool ZorvanGEQBandKeys::knobButton(const UIWidgets::HUIButtonEvent& event)
{
    if (event.id.controlType() != kKnobControl) {
        return false;
    }
    const UIWidgets::PanelEventTypes& types = UIWidgets::PanelEventTypes::get();
    bool toggle = false;
    if (event.type() == types.buttonPress) {
        m_pushState = 1;
    } else if (event.type() == types.buttonRelease) {
        // Read before the state is cleared: press, turn, release runs 1, 2, 0 and answers false,
        // and so does a release that finds state 0.
        toggle = m_pushState == 1;
        m_pushState = 0;
    }
    return toggle;
}

void ZorvanGEQBandKeys::keyPressed(const UIWidgets::HUIButtonEvent* event, Widget_Slider* focusedFader)
{
    if (event == nullptr || event->id.controlType() != kShiftControl || focusedFader == nullptr) {
        return;
    }
    m_heldFader = focusedFader;
    m_shiftHoldTimer.start();
}

bool ZorvanGEQBandKeys::keyReleased(const UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr || event->id.controlType() != kShiftControl) {
        return false;
    }
    m_shiftHoldTimer.stop();
    if (m_heldFader == nullptr) {
        return false;
    }
    m_heldFader = nullptr;
    return true;
}

Widget_Slider* ZorvanGEQBandKeys::resetHeldFaderToNominal()
{
    m_shiftHoldTimer.stop();
    ModelFramework::IModelData* gain = m_heldFader != nullptr ? m_heldFader->modelData(0) : nullptr;
    if (gain == nullptr) {
        return nullptr;
    }
    (void)gain->setValue(gain->getDefault(), 0);
    // Still held, so a later Shift release answers true unless the owner calls releaseHeldFader()
    // first.
    return m_heldFader;
}

}  // namespace ZORVAN
