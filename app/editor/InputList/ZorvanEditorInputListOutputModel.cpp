/*
 * Lays out the output channels as a 29-column table, resolving a cell into a column kind and a
 * position within that kind before handing it to the base's cell operations or setters. An edit
 * goes from setData to a setter that writes the memory; the cells are announced later, when the
 * facade reports the change to onParameterChanged. buildRows fixes the order of rows and ports on
 * which reading, writing and change reports rely.
 */
#include "InputList/ZorvanEditorInputListOutputModel.h"

namespace ZORVAN {

// Both calls sit here because they are pure virtual in the base, whose constructor cannot reach
// this class's versions.
ZorvanEditorInputListOutputModel::ZorvanEditorInputListOutputModel(QObject* parent)
    : ZorvanEditorInputListModel(parent)
{
    (void)registerObservers();
    (void)buildRows();
}

// The observer is removed while this class is still whole: once this body ends, a change report
// would no longer reach its onParameterChanged.
ZorvanEditorInputListOutputModel::~ZorvanEditorInputListOutputModel()
{
    (void)PEEL::PeelParameterFacade::instance().unregisterObserver(this);
}

int ZorvanEditorInputListOutputModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// Upper ends are exclusive: column 11 is still a colour, 12 is OMNI OUT 1, 27 is OMNI OUT 16 and
// 28 is SLOT. A column below 0 or above 28 gives kKindNone.
int ZorvanEditorInputListOutputModel::columnKind(int column) const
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
    if (column >= kFirstColorColumn && column < kFirstOmniOutColumn) {
        return kKindColor;
    }
    if (column >= kFirstOmniOutColumn && column < kSlotColumn) {
        return kKindOmniOut;
    }
    return column == kSlotColumn ? kKindSlot : kKindNone;
}

// Column 5 gives colour 2 and column 14 gives port 2, which is OMNI OUT 3. The ranges must match
// columnKind, or a cell would address another colour or port.
int ZorvanEditorInputListOutputModel::columnArgument(int column)
{
    if (column >= kFirstColorColumn && column < kFirstOmniOutColumn) {
        return column - kFirstColorColumn;
    }
    if (column >= kFirstOmniOutColumn && column < kSlotColumn) {
        return column - kFirstOmniOutColumn;
    }
    return 0;
}

QVariant ZorvanEditorInputListOutputModel::cellData(const QModelIndex& index, int role, const CellData& cells) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    return cellOperation(cells, columnKind(index.column()), role, index.row(), columnArgument(index.column()));
}

QVariant ZorvanEditorInputListOutputModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || orientation != Qt::Horizontal) {
        return QVariant();
    }
    return cellOperation(headerCells(), columnKind(section), role, section, columnArgument(section));
}

HResult ZorvanEditorInputListOutputModel::registerObservers()
{
    // Value id 5 is the name, 6 the colour, 7 the icon and 66 an OMNI OUT source. buildRows takes
    // accessors of the same keys, so the two lists must change together.
    return registerKeys({{4, 5}, {4, 7}, {4, 6}, {5, 5}, {5, 7}, {5, 6}, {6, 5}, {6, 7}, {6, 6}, {8, 5}, {8, 7},
                         {8, 6}, {7, 5}, {7, 7}, {7, 6}, {0, 66}});
}

// Appends without clearing, so m_rows and m_omniOut must be empty on entry. The order of the
// blocks is the order of the rows.
HResult ZorvanEditorInputListOutputModel::buildRows()
{
    struct Block {
        std::int32_t kind;
        std::int32_t count;
        std::int32_t keyId;  // -1: no name, icon or colour
    };
    const Block blocks[] = {
        {ZorvanChInfo::kMix, ZorvanChInfo::getMixCount(), 4},
        {ZorvanChInfo::kStMix, ZorvanChInfo::getStMixCount(), 5},
        {ZorvanChInfo::kMatrix, ZorvanChInfo::getMatrixCount(), 6},
        {ZorvanChInfo::kStereo, ZorvanChInfo::getStereoCount(), 8},
        {ZorvanChInfo::kMono, ZorvanChInfo::getMonoCount(), 7},
        {ZorvanChInfo::kMonitor, ZorvanChInfo::getMonitorCount(), -1},
    };
    for (const Block& block : blocks) {
        for (std::int32_t i = 0; i < block.count; ++i) {
            ChannelRow row;
            row.channel = ZorvanChInfo(block.kind, i);
            if (block.keyId >= 0) {
                row.name = accessorAt(block.keyId, 5, i);
                row.color = accessorAt(block.keyId, 6, i);
                row.icon = accessorAt(block.keyId, 7, i);
            }
            m_rows.push_back(row);
        }
    }
    for (int port = 0; port < kOmniOutCount; ++port) {
        PEEL::ParameterAccessor source = accessorAt(0, 66, port);
        if (source.isEmpty()) {
            m_omniOut.clear();  // all sixteen ports or none
            break;
        }
        m_omniOut.push_back(source);
    }
    return 0;
}

bool ZorvanEditorInputListOutputModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount()) {
        return false;
    }
    const int row = index.row();
    const int column = index.column();
    const int kind = columnKind(column);
    if (kind == kKindOmniOut && m_omniOut.size() == kOmniOutCount) {
        const int port = column - kFirstOmniOutColumn;
        if (value.toUInt() != kChecked && !isOmniOutSource(row, port)) {
            return true;  // unchecking an unchecked cell: nothing to clear
        }
        const ZorvanChInfo source(static_cast<std::uint32_t>(m_omniOut[port].getInt()));
        // A port without a valid source of kind kInput or above is patched without a question. For
        // column 14 the second line of the message starts with [OMNI OUT 3].
        const bool fed = source.isValid() && source.getKind() >= ZorvanChInfo::kInput;
        if (value.toUInt() == kChecked && fed && !isOmniOutSource(row, port)) {
            const QString message =
                QStringLiteral("Change Output Patch ?") + QLatin1Char('\n') + QStringLiteral("[OMNI OUT ") +
                QString::number(port + 1) + QStringLiteral("] ") +
                QString::fromStdString(source.getText(ZorvanChInfo::kStyleNumber)) + QStringLiteral(" -> ") +
                QString::fromStdString(m_rows[row].channel.getText(ZorvanChInfo::kStyleNumber));
            if (!askConsent(message)) {
                return false;
            }
        }
    }
    switch (kind) {
    case kKindIcon:
        (void)setIcon(row, value);
        break;
    case kKindName:
        (void)setName(row, value);
        break;
    case kKindColor:
        (void)setColorIndex(row, column - kFirstColorColumn, value);
        break;
    case kKindOmniOut:
        (void)setOmniPatch(row, column - kFirstOmniOutColumn, value);
        break;
    default:
        break;
    }
    return true;
}

void ZorvanEditorInputListOutputModel::onParameterChanged(PEEL::ParameterAccessor accessor)
{
    const int last = rowCount() - 1;
    if (last < 0) {
        return;
    }
    int r = -1;
    for (int i = 0; i <= last && r < 0; ++i) {
        if (m_rows[i].matches(accessor)) {
            r = i;
        }
    }
    for (const PEEL::ParameterAccessor& port : m_omniOut) {
        if (port.isEqual(accessor)) {
            // Row 0 only marks the report as known and gets it past the test below; the case for
            // value id 66 announces every row.
            r = 0;
            break;
        }
    }
    if (r < 0) {
        return;
    }
    switch (accessor.valueId()) {
    case 5:
        notifyCellsChanged(index(r, 2), index(r, 2));
        break;
    case 6:
        // The whole colour group is announced because the old colour's cell loses its check as the
        // new one gains it.
        notifyCellsChanged(index(r, kFirstColorColumn), index(r, kFirstOmniOutColumn - 1));
        // The CH cell shows the colour as its strip.
        notifyCellsChanged(index(r, 0), index(r, 0));
        break;
    case 7:
        notifyCellsChanged(index(r, 1), index(r, 1));
        break;
    case 66:
        // A new source can check a cell in one row and uncheck one in another, and the report does
        // not name the former source.
        notifyCellsChanged(index(0, kFirstOmniOutColumn), index(last, kSlotColumn - 1));
        break;
    default:
        break;
    }
}

}  // namespace ZORVAN
