/*
 * Picks and paints the face of the recall-safe switch and the picture of its jump key. paintSwitch
 * reads slots 0 and 1 of the button, has faceFor turn them into a Face and draws the style stored
 * under that number.
 */
#include "ZorvanRecallSafeButton.h"

#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {
namespace RecallSafeButton {

namespace {

UIWidgets::FaceStyle rsbFace(const char* background, const char* handled)
{
    UIWidgets::FaceStyle f;
    f.fontId = 13;
    f.textColor = QColor(QStringLiteral("white"));
    f.icon = ":/Common/Icon/icon_recallsafe";
    f.iconHandled = ":/Common/Icon/icon_recallsafe";
    f.backgroundType = 3;
    f.background = background;
    f.backgroundHandled = handled;
    return f;
}

const UIWidgets::FaceStyle& rsbStyle(Face face)
{
    // Built on the first call and reused by later paints. The order must follow Face, whose values
    // index the array directly: 0 off, 1 whole channel, 2 targets.
    static const UIWidgets::FaceStyle faces[3] = {
        rsbFace(":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"),
        rsbFace(":/Common/Button/bt_lightgreen", ":/Common/Button/bt_lightgreen_handled"),
        rsbFace(":/ChView/ChView_tbtn_cyan_on", ":/ChView/ChView_tbtn_cyan_on_handled"),
    };
    return faces[face];
}

}  // namespace

Face faceFor(std::int32_t safeOn, std::uint32_t target)
{
    // Target counts only while safeOn is nonzero: (0, 5) gives kOff, (1, 0) kWholeChannel and (1,
    // 6) kTargets.
    if (safeOn == 0) {
        return kOff;
    }
    return target != 0 ? kTargets : kWholeChannel;
}

HResult paintSwitch(QPainter& painter, UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return 0x80000000u;
    }
    const Face face = faceFor(button->intValue(0), static_cast<std::uint32_t>(button->intValue(1)));
    return UIWidgets::drawFace(painter, button->rect(), Qt::AlignHCenter | Qt::AlignVCenter, button->text(),
                               rsbStyle(face), button->isHandled());
}

HResult paintJump(QPainter& painter, UIWidgets::PAButton* button, const QPoint& at)
{
    if (button == nullptr) {
        return 0x80000000u;
    }
    return UIWidgets::drawPixmap(painter, at,
                                 button->isHandled() ? QStringLiteral(":/Common/Button/bt_jump_off_handled")
                                                     : QStringLiteral(":/Common/Button/bt_jump_off"));
}

}  // namespace RecallSafeButton
}  // namespace ZORVAN
