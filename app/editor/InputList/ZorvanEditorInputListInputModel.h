#pragma once

#include "InputList/ZorvanEditorInputListModel.h"

namespace ZORVAN {

// The "Input" table: input channels of both blocks, stereo inputs and effect
// returns with icon, name, colour, input source (INPUT, USB, SLOT), phantom
// power of the port the channel is patched to, HPF and DCA assignments.
// Columns: 0 CH, 1 Icon, 2 Name, 3-11 colours (11 OFF), 12-14 INPUT, USB,
// SLOT, 15 +48V, 16 HPF, 17-24 DCA 1-8. Choosing another source asks
// "Change Input Source ?" through dataWillBeChanged. Qt main thread only.
class ZorvanEditorInputListInputModel : public ZorvanEditorInputListModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 25;
    static constexpr int kFirstColorColumn = 3;
    static constexpr int kFirstSourceColumn = 12;
    static constexpr int kPhantomColumn = 15;
    static constexpr int kHpfColumn = 16;
    static constexpr int kFirstDcaColumn = 17;

    // Registers with the facade and builds the rows of the current model.
    explicit ZorvanEditorInputListInputModel(QObject* parent = nullptr);
    ~ZorvanEditorInputListInputModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Writes the cell's parameter through the setters; false for an invalid
    // index, a patch outside 0-2 while choosing a source or a refused
    // consent, else true (a refused write leaves the memory as it was).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    HResult registerObservers() override;
    HResult buildRows() override;
    int columnKind(int column) const override;
    QVariant cellData(const QModelIndex& index, int role, const CellData& cells) const override;

    // PEEL::IParameterObserver
    void onParameterChanged(PEEL::ParameterAccessor accessor) override;

private:
    static int columnArgument(int column);
    QString sourceText(int source, const QModelIndex& index) const;
};

}  // namespace ZORVAN
