#pragma once

#include "hlib_result.h"

class QPainter;
class QPoint;

namespace UIWidgets {
class PATableCell;
}

namespace ZORVAN {

class Widget_Label;

// The title look of the scene and library list cells: stops the label's
// marquee and moves it back to the start, shows the UTF-8 text (empty for
// null) and takes font 13 in "#FFFFFF" when the cell is selected, else font
// 12 in "#808080". Answers 0. Qt main thread.
HResult setListCellTitle(UIWidgets::PATableCell* cell, Widget_Label* label, const char* utf8Text);

// The lock mark of the scene and library lists' lock header, its top-left
// corner at point (the pressed look while pressed). Answers 0.
HResult drawTitleLockIcon(QPainter& painter, const QPoint& point, bool pressed);

}  // namespace ZORVAN
