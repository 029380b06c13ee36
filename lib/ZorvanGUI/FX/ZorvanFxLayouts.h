#pragma once

#include "ZorvanWidgetDescriptor.h"

// The descriptor lists of the effect page: the layout of each effect type
// (its controls in the scrolling content) and the assembled page list.
// Built once on first use and constant afterwards; Qt main thread.
namespace ZORVAN {
namespace FxLayouts {

// Layout list of the effect type, null for a type of 20 or more.
const ZorvanWidgetDescriptor* layout(int type);
// Page list of the effect type (header, header group, content); for a type
// of 20 or more the header only. pageCount (may be null) receives the
// number of 500-pixel pages, 0 without content.
const ZorvanWidgetDescriptor* page(int type, int* pageCount);
// The single record "BackGround" of the page, before the page list.
const ZorvanWidgetDescriptor* commonList();

// Page tabs: tab text of page i ("L"/"R" for the output delay, else the
// page number), static text.
const char* pageTabText(int type, int page);

}  // namespace FxLayouts
}  // namespace ZORVAN
