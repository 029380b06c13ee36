#pragma once
// The jump key: the small key with its mark that takes a screen to another
// (":/Common/Button/bt_jump_off", pressed "_handled"). The picture carries
// the key, mark and all, in its top left corner on a clear ground; widgets
// of other sizes show that key whole through paintJumpKey. GUI thread only.

#include <QRect>

class QPainter;
class QPixmap;

namespace ZORVAN {

// The part of the picture that is not transparent (its key), found once
// per picture; the whole picture when nothing of it is.
QRect jumpKeyBounds(const QPixmap& picture);

// Draws the key of the jump picture whole and centred in rect, made
// smaller only where rect is smaller than the key; no word of its own (the
// key carries its mark).
void paintJumpKey(QPainter& painter, const QRect& rect, bool pressed);

}  // namespace ZORVAN
