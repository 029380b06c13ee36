#pragma once

#include "hlib_result.h"

namespace ZORVAN {

class Widget_Label;
class ZorvanTableCell;

// The title look of the service screens' list cells (scene and library
// rows): the title label's marquee stops and returns to its start, the
// label shows the UTF-8 text (empty for null), in font 13 and white on a
// selected cell, else font 12 and "#808080". 0x80000000 without cell or
// label. Qt main thread.
HResult setListCellTitle(const ZorvanTableCell* cell, Widget_Label* label, const char* utf8Text);

// The selection look of a cell's title label: font and colour as above;
// selecting starts the marquee (which runs only for a title wider than the
// label), deselecting stops it and shows the title's start again.
// 0x80000000 without label.
HResult setListCellTitleSelected(Widget_Label* label, bool selected);

}  // namespace ZORVAN
