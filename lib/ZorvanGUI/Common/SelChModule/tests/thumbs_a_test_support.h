#pragma once

// Small helpers of the module thumbnail tests.

#include "gui_PanelEvents.h"

namespace ThumbsTest {

// A turn of an encoder (panel control type 8) by delta detents.
inline UIWidgets::HUIEncoderEvent encoderTurn(int delta, std::uint32_t controlType = 8)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, controlType, 0, 0);
    return UIWidgets::HUIEncoderEvent(id, delta, 0, false);
}

}  // namespace ThumbsTest
