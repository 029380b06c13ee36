#pragma once

#include "hlib_result.h"

class QPainter;
class QPoint;

namespace UIWidgets {
class PATableCell;
}

namespace ZORVAN {

class Widget_Label;

// What a list cell's title stands for: an item's own title, or the words
// of a place whose file cannot be read ("DAMAGED FILE"), which an unselected
// cell draws in kDamagedTitleColour, the red the library and scene
// manager gives such a row (a selected one is white, as there).
enum class ListCellTitleKind { Item, Damaged };
constexpr const char* kDamagedTitleColour = "#C00000";

// The title look of the service screens' list cells (scene and library
// rows): the title label's marquee stops and returns to its start, the
// label shows the UTF-8 text (empty for null), in font 13 and white on a
// selected cell, else font 12 and "#808080" (kDamagedTitleColour for a
// damaged place; a null cell counts as not selected). 0x80000000 without
// label. Qt main thread.
HResult setListCellTitle(const UIWidgets::PATableCell* cell, Widget_Label* label, const char* utf8Text,
                         ListCellTitleKind kind = ListCellTitleKind::Item);

// The selection look of a cell's title label: font and colour as above;
// selecting starts the marquee (which runs only for a title wider than the
// label), deselecting stops it and shows the title's start again.
// 0x80000000 without label.
HResult setListCellTitleSelected(Widget_Label* label, bool selected, ListCellTitleKind kind = ListCellTitleKind::Item);

// The lock mark of the scene and library lists' lock header, its top-left
// corner at point (the pressed look while pressed). Answers 0.
HResult drawTitleLockIcon(QPainter& painter, const QPoint& point, bool pressed);

}  // namespace ZORVAN
