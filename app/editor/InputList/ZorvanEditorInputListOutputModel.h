#pragma once

#include "InputList/ZorvanEditorInputListModel.h"

namespace ZORVAN {

// The "Output" table: mixes, stereo mixes, matrices, stereo, mono and the
// monitor outputs with icon, name and colour, the patch of the sixteen
// built-in output ports (a checked OMNI OUT cell: the port's source is the
// row's channel) and a fixed SLOT number per row. Columns: 0 CH, 1 Icon,
// 2 Name, 3-11 colours (11 OFF), 12-27 OMNI OUT 1-16, 28 SLOT. Patching a
// port that feeds another channel asks "Change Output Patch ?" through
// dataWillBeChanged. Qt main thread only.
class ZorvanEditorInputListOutputModel : public ZorvanEditorInputListModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 29;
    static constexpr int kFirstColorColumn = 3;
    static constexpr int kFirstOmniOutColumn = 12;
    static constexpr int kSlotColumn = 28;

    // Registers with the facade and builds the rows of the current model.
    explicit ZorvanEditorInputListOutputModel(QObject* parent = nullptr);
    ~ZorvanEditorInputListOutputModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Writes the cell's parameter through the setters; false for an invalid
    // index or a refused consent, else true (a refused write leaves the
    // memory as it was). Unchecking an OMNI OUT cell that is not the port's
    // source changes nothing and asks nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    HResult registerObservers() override;
    HResult buildRows() override;
    int columnKind(int column) const override;
    QVariant cellData(const QModelIndex& index, int role, const CellData& cells) const override;

    // PEEL::IParameterObserver
    void onParameterChanged(PEEL::ParameterAccessor accessor) override;

private:
    static int columnArgument(int column);
};

}  // namespace ZORVAN
