/*
 * Ties the cells of the table to the parameters of the DCA groups. The constructor registers for
 * the keys (9, 5), (9, 6) and (9, 7) and then builds one row per group from the same keys; the
 * switch in onParameterChanged has to know the same value ids. Reads and writes both ask
 * columnKind what a column holds, and a changed parameter comes back through onParameterChanged,
 * which looks up its row and reports the cells that show it.
 */
#include "InputList/ZorvanEditorInputListDCAModel.h"

namespace ZORVAN {

ZorvanEditorInputListDCAModel::ZorvanEditorInputListDCAModel(QObject* parent) : ZorvanEditorInputListModel(parent)
{
    (void)registerObservers();
    (void)buildRows();
}

// The facade keeps a bare pointer to its observer, so the registration has to end before this
// object does.
ZorvanEditorInputListDCAModel::~ZorvanEditorInputListDCAModel()
{
    (void)PEEL::PeelParameterFacade::instance().unregisterObserver(this);
}

int ZorvanEditorInputListDCAModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

int ZorvanEditorInputListDCAModel::columnKind(int column) const
{
    if (column == 0) {
        return kKindCh;
    }
    if (column == 1) {
        return kKindIcon;
    }
    if (column == 2) {
        return kKindName;
    }
    return column >= kFirstColorColumn && column < kColumnCount ? kKindColor : kKindNone;
}

QVariant ZorvanEditorInputListDCAModel::cellData(const QModelIndex& index, int role, const CellData& cells) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const int column = index.column();
    const int kind = columnKind(column);
    // Only a colour cell needs its place within the colours: column 5 passes 2, the other kinds
    // pass 0.
    return cellOperation(cells, kind, role, index.row(), kind == kKindColor ? column - kFirstColorColumn : 0);
}

QVariant ZorvanEditorInputListDCAModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || orientation != Qt::Horizontal) {
        return QVariant();
    }
    const int kind = columnKind(section);
    return cellOperation(headerCells(), kind, role, section, kind == kKindColor ? section - kFirstColorColumn : 0);
}

HResult ZorvanEditorInputListDCAModel::registerObservers() { return registerKeys({{9, 5}, {9, 7}, {9, 6}}); }

HResult ZorvanEditorInputListDCAModel::buildRows()
{
    const std::int32_t groups = ZorvanChInfo::getDCACount();
    for (std::int32_t i = 0; i < groups; ++i) {
        ChannelRow row;
        row.channel = ZorvanChInfo(ZorvanChInfo::kDCA, i);
        row.name = accessorAt(9, 5, i);
        row.color = accessorAt(9, 6, i);
        row.icon = accessorAt(9, 7, i);
        m_rows.push_back(row);
    }
    return 0;
}

bool ZorvanEditorInputListDCAModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // An index of another model can have a row in range too; without the model check its value
    // would be written to a group here.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount()) {
        return false;
    }
    const int row = index.row();
    const int column = index.column();
    switch (columnKind(column)) {
    case kKindIcon:
        (void)setIcon(row, value);
        break;
    case kKindName:
        (void)setName(row, value);
        break;
    case kKindColor:
        (void)setColorIndex(row, column - kFirstColorColumn, value);
        break;
    default:
        break;
    }
    return true;
}

void ZorvanEditorInputListDCAModel::onParameterChanged(PEEL::ParameterAccessor accessor)
{
    for (int r = 0; r < rowCount(); ++r) {
        if (!m_rows[r].matches(accessor)) {
            continue;
        }
        switch (accessor.valueId()) {
        case 5:
            notifyCellsChanged(index(r, 2), index(r, 2));
            break;
        case 6:
            // The accessor tells that the colour changed, not which column showed the old one, so
            // columns 3 to 11 are all reported.
            notifyCellsChanged(index(r, kFirstColorColumn), index(r, kColumnCount - 1));
            // The CH cell shows the colour as its strip.
            notifyCellsChanged(index(r, 0), index(r, 0));
            break;
        case 7:
            notifyCellsChanged(index(r, 1), index(r, 1));
            break;
        default:
            break;
        }
        return;
    }
}

}  // namespace ZORVAN
