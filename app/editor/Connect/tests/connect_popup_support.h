#pragma once

// The connect pop-up's steps that its tests share.

#include "Connect/View_EditorPopupConnect.h"
#include "gui_PAButton.h"

#include <gtest/gtest.h>

namespace ConnectTest {

// Switches popup to Direct IP, as a press of its button does: popup, or
// null (and a failure) when its button takes no press.
inline ZORVAN::View_EditorPopupConnect* switchToDirectIP(ZORVAN::View_EditorPopupConnect* popup)
{
    UIWidgets::PAButton* direct = popup->directIPButton();
    if (direct->setState(1, true) != 0u) {
        ADD_FAILURE() << "the Direct IP button takes no state";
        return nullptr;
    }
    popup->releasedDirectIPButton(direct);
    return popup;
}

}  // namespace ConnectTest
