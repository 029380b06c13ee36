/*
 * Draws a cell in layers between painter save and restore: the selection fill first, then the
 * colour strip over it, then the text, so a selected row still shows its strip. The text pen is
 * chosen along with the fill but set only after the strip, since both rectangles are drawn without
 * an outline.
 */
#include "InputList/ZorvanEditorInputListChIdIndicator.h"

#include <QPainter>
#include <QWidget>

namespace ZORVAN {

ZorvanEditorInputListChIdIndicator::ZorvanEditorInputListChIdIndicator(QObject* parent) : QStyledItemDelegate(parent)
{
}

void ZorvanEditorInputListChIdIndicator::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    const auto* widget = qobject_cast<const QWidget*>(parent());
    if (widget == nullptr || painter == nullptr) {
        return;
    }
    painter->save();
    QPen pen(Qt::black);
    if ((option.state & QStyle::State_Selected) != 0) {
        painter->setPen(Qt::NoPen);
        pen.setBrush(widget->palette().brush(QPalette::Current, QPalette::HighlightedText));
        painter->setBrush(widget->palette().brush(QPalette::Current, QPalette::Highlight));
        painter->drawRect(option.rect);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString colour = index.data(Qt::UserRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    const QColor strip(colour);
    // A text that names no colour gives an invalid QColor and no strip; the text keeps its indent.
    if (strip.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(strip, Qt::SolidPattern));
        painter->drawRect(QRect(option.rect.left(), option.rect.top(), 10, option.rect.height()));
    }
    painter->setPen(pen);
    if (font.canConvert<QFont>()) {
        painter->setFont(font.value<QFont>());
    }
    QRect textRect = option.rect;
    // setLeft leaves the right edge alone: a cell at x 100, 60 wide, gives the text 45 pixels from
    // x 115.
    textRect.setLeft(textRect.left() + 15);
    painter->drawText(textRect, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), text);
    painter->restore();
}

}  // namespace ZORVAN
