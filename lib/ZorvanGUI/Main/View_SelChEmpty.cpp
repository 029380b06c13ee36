/*
 * Draws a page with nothing to operate: each paint event fills the whole widget first and the text
 * second, so the order of those two calls keeps the text visible.
 */
#include "View_SelChEmpty.h"

#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

View_SelChEmpty::View_SelChEmpty(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    setObjectName(QStringLiteral("View_SelChEmpty"));
}

View_SelChEmpty::~View_SelChEmpty() = default;

void View_SelChEmpty::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    (void)UIWidgets::drawText(painter, rect(), QLatin1String(kText), 12, QColor(QStringLiteral("#b4b4b4")), 132, -1,
                              nullptr);
}

}  // namespace ZORVAN
