#pragma once

#include "hlib_result.h"

#include <QPoint>

#include <cstdint>

class QPainter;

namespace UIWidgets {
class PAButton;
}

// The recall-safe switch that the assign, DCA assign and output pages draw
// themselves over the button's own face: plain while recall safe is off,
// light green while it is on for the whole channel (no target chosen), cyan
// while it is on for chosen targets; and the jump key beside it that opens
// the recall-safe setting screen. Qt main thread only.
namespace ZORVAN {
namespace RecallSafeButton {

enum Face { kOff = 0, kWholeChannel = 1, kTargets = 2 };

// The face of a switch whose slot 0 reads safeOn and slot 1 target.
Face faceFor(std::int32_t safeOn, std::uint32_t target);

// Draws the switch: the face of its slots 0 and 1 (an unbound slot reads 0)
// with its text centred, in the pressed look while it is handled. 0, or
// 0x80000000 for a null button.
HResult paintSwitch(QPainter& painter, UIWidgets::PAButton* button);

// Draws the jump key's picture (its pressed form while handled) at at. 0.
HResult paintJump(QPainter& painter, UIWidgets::PAButton* button, const QPoint& at);

}  // namespace RecallSafeButton
}  // namespace ZORVAN
