#include "ServiceListCellDrawing.h"

#include "Widget_Label.h"
#include "ZorvanTable.h"

#include <QColor>
#include <QString>

namespace ZORVAN {

namespace {

void slcdApplyLook(Widget_Label& label, bool selected)
{
    (void)label.setFontId(selected ? 13 : 12);
    (void)label.setTextColor(QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")));
}

}  // namespace

HResult setListCellTitle(const ZorvanTableCell* cell, Widget_Label* label, const char* utf8Text)
{
    if (cell == nullptr || label == nullptr) {
        return 0x80000000u;
    }
    (void)label->stopScroll();
    (void)label->resetScroll();
    (void)label->setText(utf8Text != nullptr ? QString::fromUtf8(utf8Text) : QString());
    slcdApplyLook(*label, cell->isSelected());
    return 0;
}

HResult setListCellTitleSelected(Widget_Label* label, bool selected)
{
    if (label == nullptr) {
        return 0x80000000u;
    }
    slcdApplyLook(*label, selected);
    if (selected) {
        (void)label->startScroll(1);
    } else {
        (void)label->stopScroll();
        (void)label->resetScroll();
    }
    return 0;
}

}  // namespace ZORVAN
