/*
 * Maps the columns of the input table to cell kinds and fills m_rows with the parameter accessors
 * of input channels, stereo inputs and effect returns. Reads and header requests turn a column
 * into a kind and an argument, and the base class's cellOperation picks the cell method from them.
 * Writes enter at setData, which asks for consent before a change of source and then calls the
 * base class setter for the column's kind. Changes in the console's memory come back through
 * onParameterChanged, which finds the row holding the accessor and announces the columns that show
 * it.
 */
#include "InputList/ZorvanEditorInputListInputModel.h"

#include "ZorvanProductInfo.h"

namespace ZORVAN {

namespace {

// Indexed by the patch value without a check, so callers of sourceText keep the source within 0 to
// 2.
const char* const kIimSourceNames[] = {"INPUT", "USB", "SLOT"};

// The built-in input port whose phantom power an input channel uses: the
// INPUT port of its patch, so on QZ4, QZ2 and QZ-RACK two channels share a
// port. -1 where the model has none (the facade's element 0 is kept).
std::int32_t iimBuiltInPort(std::uint32_t model, std::int32_t kind, std::int32_t index)
{
    const bool first = kind == ZorvanChInfo::kInput;
    switch (model) {
    case ZorvanProductInfo::kModelQZ6:
        return index;
    case ZorvanProductInfo::kModelQZ4:
        // Index 23 gives port 23 and index 24 wraps to port 0; in the second block index 0 gives
        // port 8, which index 8 of the first block uses too.
        return first ? (index < 24 ? index : index - 24) : index + 8;
    case ZorvanProductInfo::kModelQZ2:
    case ZorvanProductInfo::kModelQZRack:
        // Index 15 gives port 15 and index 16 gives port 0; the second block has no built-in port
        // here.
        return first ? (index <= 15 ? index : index - 16) : -1;
    default:
        return -1;
    }
}

}  // namespace

// Both calls stand here because the base constructor could not reach these overrides. If the
// facade is not started yet, onFacadeStarted repeats the two steps.
ZorvanEditorInputListInputModel::ZorvanEditorInputListInputModel(QObject* parent)
    : ZorvanEditorInputListModel(parent)
{
    (void)registerObservers();
    (void)buildRows();
}

// The base destructor unregisters too, but by then a notification would no longer reach this
// class's onParameterChanged.
ZorvanEditorInputListInputModel::~ZorvanEditorInputListInputModel()
{
    (void)PEEL::PeelParameterFacade::instance().unregisterObserver(this);
}

int ZorvanEditorInputListInputModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// The ranges are half-open, a group ending where the next one starts: column 14 is still a source
// because kPhantomColumn is 15. Negative columns and those from 25 on give kKindNone, for which
// cellOperation returns an invalid variant.
int ZorvanEditorInputListInputModel::columnKind(int column) const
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
    if (column >= kFirstColorColumn && column < kFirstSourceColumn) {
        return kKindColor;
    }
    if (column >= kFirstSourceColumn && column < kPhantomColumn) {
        return kKindInputSelect;
    }
    if (column == kPhantomColumn) {
        return kKindPhantom;
    }
    if (column == kHpfColumn) {
        return kKindHpf;
    }
    if (column >= kFirstDcaColumn && column < kColumnCount) {
        return kKindDca;
    }
    return kKindNone;
}

// The position inside a group of columns: column 5 gives colour 2, column 13 gives source 1,
// column 24 gives DCA index 7. Kinds with a single column get 0.
int ZorvanEditorInputListInputModel::columnArgument(int column)
{
    if (column >= kFirstColorColumn && column < kFirstSourceColumn) {
        return column - kFirstColorColumn;
    }
    if (column >= kFirstSourceColumn && column < kPhantomColumn) {
        return column - kFirstSourceColumn;
    }
    if (column >= kFirstDcaColumn && column < kColumnCount) {
        return column - kFirstDcaColumn;
    }
    return 0;
}

QVariant ZorvanEditorInputListInputModel::cellData(const QModelIndex& index, int role, const CellData& cells) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    return cellOperation(cells, columnKind(index.column()), role, index.row(), columnArgument(index.column()));
}

QVariant ZorvanEditorInputListInputModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || orientation != Qt::Horizontal) {
        return QVariant();
    }
    return cellOperation(headerCells(), columnKind(section), role, section, columnArgument(section));
}

// The pairs are key id and value id; the value id is what ChannelRow::matches and
// onParameterChanged switch on. A parameter missing from this list would leave its cells stale
// after a change.
HResult ZorvanEditorInputListInputModel::registerObservers()
{
    return registerKeys({{1, 5}, {1, 7}, {1, 6}, {1, 8}, {0, 2}, {0, 3}, {1, 13}, {1, 11}, {2, 5}, {2, 7},
                         {2, 6}, {2, 8}, {0, 3}, {2, 11}, {3, 5}, {3, 7}, {3, 6}, {3, 11}, {0, 69}, {0, 68}});
}

// Appends to m_rows, so the list must be empty on entry; onFacadeStarted swaps the old rows out
// first.
HResult ZorvanEditorInputListInputModel::buildRows()
{
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    const auto dcaOf = [](ChannelRow& row, std::int32_t keyId, std::int32_t channel) {
        QVector<PEEL::ParameterAccessor> assigns;
        for (int d = 0; d < kDcaCount; ++d) {
            PEEL::ParameterAccessor assign = accessorAt(keyId, 11, channel, d);
            if (assign.isEmpty()) {
                return;  // a channel has all eight assignments or none
            }
            assigns.push_back(assign);
        }
        row.dcaAssign = assigns;
    };
    const std::int32_t firstBlock = ZorvanChInfo::getInputChannelCount();
    const std::int32_t inputs = ZorvanChInfo::getInputChannelTotal();
    for (std::int32_t i = 0; i < inputs; ++i) {
        ChannelRow row;
        // The accessors below take the running number i, while the channel's own index restarts in
        // the second block: with a first block of 48, i = 50 is index 2 of kInput2.
        row.channel = i < firstBlock ? ZorvanChInfo(ZorvanChInfo::kInput, i)
                                     : ZorvanChInfo(ZorvanChInfo::kInput2, i - firstBlock);
        row.name = accessorAt(1, 5, i);
        row.color = accessorAt(1, 6, i);
        row.icon = accessorAt(1, 7, i);
        row.hpf = accessorAt(1, 13, i);
        row.patch = accessorAt(1, 8, i);
        row.slotPhantom = accessorAt(0, 3, i);
        const std::int32_t port = iimBuiltInPort(model, row.channel.getKind(), row.channel.getIndex());
        row.builtInPhantom = accessorAt(0, 2, port >= 0 ? port : 0);
        dcaOf(row, 1, i);
        m_rows.push_back(row);
    }
    const std::int32_t stereoInputs = ZorvanChInfo::getStInChannelCount();
    for (std::int32_t i = 0; i < stereoInputs; ++i) {
        ChannelRow row;
        row.channel = ZorvanChInfo(ZorvanChInfo::kStIn, i);
        row.name = accessorAt(2, 5, i);
        row.icon = accessorAt(2, 7, i);
        row.color = accessorAt(2, 6, i);
        row.patch = accessorAt(2, 8, i);
        // Stereo inputs 2 and 3 use slot elements 62 and 63, which portText shows as 63 and 64.
        // The other rows keep an empty accessor.
        if (i == 2 || i == 3) {
            row.slotPhantom = accessorAt(0, 3, i + 60);
        }
        dcaOf(row, 2, i);
        m_rows.push_back(row);
    }
    const std::int32_t effectReturns = ZorvanChInfo::getFxRtnChannelCount();
    for (std::int32_t i = 0; i < effectReturns; ++i) {
        // Patch, phantom and HPF accessors stay empty for these rows; FxCellData shows a dash in
        // those columns.
        ChannelRow row;
        row.channel = ZorvanChInfo(ZorvanChInfo::kFxRtn, i);
        row.name = accessorAt(3, 5, i);
        row.icon = accessorAt(3, 7, i);
        row.color = accessorAt(3, 6, i);
        dcaOf(row, 3, i);
        m_rows.push_back(row);
    }
    return 0;
}

QString ZorvanEditorInputListInputModel::sourceText(int source, const QModelIndex& index) const
{
    QString text = portText(source, index);
    if (text.isEmpty() || text == QLatin1String("iPad") || text.contains(QLatin1String("STI"))) {
        return text;
    }
    text = QLatin1String(kIimSourceNames[source]) + QLatin1Char(' ') + text;
    // Leaves the line break that setData puts after the question as the sole one in the message.
    text.remove(QLatin1Char('\n'));
    return text;
}

bool ZorvanEditorInputListInputModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount()) {
        return false;
    }
    const int row = index.row();
    const int column = index.column();
    const int kind = columnKind(column);
    // A value of 0 skips the question and is refused by setPatch further down.
    if (kind == kKindInputSelect && value.toBool()) {
        const std::int32_t current = m_rows[row].patch.getInt();
        // Such a value would index kIimSourceNames outside its three entries.
        if (current < 0 || current >= kSourceCount) {
            return false;
        }
        const int wanted = column - kFirstSourceColumn;
        if (wanted != current) {
            const QString message = QStringLiteral("Change Input Source ?") + QLatin1Char('\n') +
                                    sourceText(current, index) + QStringLiteral(" -> ") + sourceText(wanted, index);
            if (!askConsent(message)) {
                return false;
            }
        }
    }
    // No dataChanged is emitted here: the cells are refreshed when the write comes back through
    // onParameterChanged.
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
    case kKindInputSelect:
        (void)setPatch(row, column - kFirstSourceColumn, value);
        break;
    case kKindPhantom:
        (void)setPhantom(row, value);
        break;
    case kKindHpf:
        (void)setHpf(row, value);
        break;
    case kKindDca:
        (void)setDcaAssign(row, column - kFirstDcaColumn, value);
        break;
    default:
        break;
    }
    return true;
}

void ZorvanEditorInputListInputModel::onParameterChanged(PEEL::ParameterAccessor accessor)
{
    const int last = rowCount() - 1;
    if (last < 0) {
        return;
    }
    const std::int32_t valueId = accessor.valueId();
    // These two values decide whether slot phantom power can be switched at all, so the whole
    // column is refreshed without a search for a row.
    if (valueId == 68 || valueId == 69) {
        notifyCellsChanged(index(0, kPhantomColumn), index(last, kPhantomColumn));
        return;
    }
    int r = -1;
    // Stops at the first match. For a built-in port shared by two channels that is the upper row,
    // which is why case 2 notifies from there to the last row.
    for (int i = 0; i <= last && r < 0; ++i) {
        if (m_rows[i].matches(accessor)) {
            r = i;
        }
    }
    if (r < 0) {
        return;
    }
    switch (valueId) {
    case 2:
        // Later rows may share the built-in port.
        notifyCellsChanged(index(r, kPhantomColumn), index(last, kPhantomColumn));
        break;
    case 3:
        notifyCellsChanged(index(r, kPhantomColumn), index(r, kPhantomColumn));
        break;
    case 5:
        notifyCellsChanged(index(r, 2), index(r, 2));
        break;
    case 6:
        notifyCellsChanged(index(r, kFirstColorColumn), index(r, kFirstSourceColumn - 1));
        // The CH cell shows the colour as its strip.
        notifyCellsChanged(index(r, 0), index(r, 0));
        break;
    case 7:
        notifyCellsChanged(index(r, 1), index(r, 1));
        break;
    case 8:
        // The +48V cell shows the phantom power of the patched port.
        notifyCellsChanged(index(r, kFirstSourceColumn), index(r, kPhantomColumn));
        break;
    case 11:
        notifyCellsChanged(index(r, kFirstDcaColumn), index(r, kColumnCount - 1));
        break;
    case 13:
        notifyCellsChanged(index(r, kHpfColumn), index(r, kHpfColumn));
        break;
    default:
        break;
    }
}

}  // namespace ZORVAN
