#pragma once

#include <QStyledItemDelegate>

namespace ZORVAN {

// Paints column 0 (CH) of the input-list tables: a 10-pixel strip in the
// channel's colour (the cell's UserRole text) at the cell's left edge and
// the channel text 15 pixels further right, in black, or on the highlight
// colour with the highlighted-text pen when the row is selected. Paints
// nothing without a parent widget. Qt main thread only.
class ZorvanEditorInputListChIdIndicator : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListChIdIndicator(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace ZORVAN
