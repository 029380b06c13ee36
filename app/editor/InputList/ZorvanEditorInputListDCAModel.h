#pragma once

#include "InputList/ZorvanEditorInputListModel.h"

namespace ZORVAN {

// The "DCA" table: the DCA groups with icon, name and colour. Columns: 0 CH,
// 1 Icon, 2 Name, 3-11 colours (11 OFF). Asks no consent. Qt main thread
// only.
class ZorvanEditorInputListDCAModel : public ZorvanEditorInputListModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 12;
    static constexpr int kFirstColorColumn = 3;

    // Registers with the facade and builds the rows of the current model.
    explicit ZorvanEditorInputListDCAModel(QObject* parent = nullptr);
    ~ZorvanEditorInputListDCAModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // false for an invalid index, else true whatever the write's result.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    HResult registerObservers() override;
    HResult buildRows() override;
    int columnKind(int column) const override;
    QVariant cellData(const QModelIndex& index, int role, const CellData& cells) const override;

    // PEEL::IParameterObserver
    void onParameterChanged(PEEL::ParameterAccessor accessor) override;
};

}  // namespace ZORVAN
