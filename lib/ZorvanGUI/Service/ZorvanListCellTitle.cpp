/*
 * Puts a list cell's title label into its selected or unselected look and paints the lock picture
 * of the list header, holding no state between calls.
 */
#include "ZorvanListCellTitle.h"

#include "Widget_Label.h"

#include "gui_PATable.h"
#include "gui_Painting.h"

#include <QColor>
#include <QString>

namespace ZORVAN {

HResult setListCellTitle(UIWidgets::PATableCell* cell, Widget_Label* label, const char* utf8Text)
{
    if (label == nullptr) {
        return 0;
    }
    (void)label->stopScroll();
    (void)label->resetScroll();
    (void)label->setText(utf8Text != nullptr ? QString::fromUtf8(utf8Text) : QString());
    // A null cell counts as not selected, so the label then gets font 12 and grey; only a null
    // label makes the call return early.
    const bool selected = cell != nullptr && cell->isSelected();
    (void)label->setFontId(selected ? 13 : 12);
    (void)label->setTextColor(QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")));
    return 0;
}

HResult drawTitleLockIcon(QPainter& painter, const QPoint& point, bool pressed)
{
    (void)UIWidgets::drawPixmap(painter, point,
                                pressed ? QStringLiteral(":/Service/Scene/scn_title_lock_handled")
                                        : QStringLiteral(":/Service/Scene/scn_title_lock"));
    return 0;
}

}  // namespace ZORVAN
