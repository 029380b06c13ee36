/*
 * Gives list cell titles their text, font, colour and marquee state, and paints the lock mark.
 * Both title functions take the look from one helper, so a cell looks the same whether its text
 * was just set or its selection changed.
 */
#include "ServiceListCellDrawing.h"

#include "Widget_Label.h"

#include "gui_PATable.h"
#include "gui_Painting.h"

#include <QColor>
#include <QString>

namespace ZORVAN {

namespace {

void slcdApplyLook(Widget_Label& label, bool selected, ListCellTitleKind kind)
{
    (void)label.setFontId(selected ? 13 : 12);
    // Selection is tested first, so a selected damaged row is white and its red returns once it is
    // deselected.
    const char* colour = selected ? "#FFFFFF" : (kind == ListCellTitleKind::Damaged ? kDamagedTitleColour : "#808080");
    (void)label.setTextColor(QColor(QLatin1String(colour)));
}

}  // namespace

HResult setListCellTitle(const UIWidgets::PATableCell* cell, Widget_Label* label, const char* utf8Text,
                         ListCellTitleKind kind)
{
    if (label == nullptr) {
        return 0x80000000u;
    }
    (void)label->stopScroll();
    (void)label->resetScroll();
    (void)label->setText(utf8Text != nullptr ? QString::fromUtf8(utf8Text) : QString());
    // Only the look follows the selection here; the marquee stays stopped, even on a selected
    // cell, until setListCellTitleSelected is called with true.
    slcdApplyLook(*label, cell != nullptr && cell->isSelected(), kind);
    return 0;
}

HResult setListCellTitleSelected(Widget_Label* label, bool selected, ListCellTitleKind kind)
{
    if (label == nullptr) {
        return 0x80000000u;
    }
    slcdApplyLook(*label, selected, kind);
    if (selected) {
        (void)label->startScroll(1);
    } else {
        (void)label->stopScroll();
        (void)label->resetScroll();
    }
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
