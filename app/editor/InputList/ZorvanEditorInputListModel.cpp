/*
 * Implements the table model shared by the channel lists: rows of parameter accessors, cell
 * contents per channel class, header cells, and the setters that write back. A read enters at
 * data, which picks a CellData object by the row's channel kind; cellData hands it to
 * cellOperation, whose cell method asks the model for values such as patchValue or dcaOn. Those
 * values are read through the accessors in m_rows and m_omniOut, which are dropped in
 * onFacadeStopping and rebuilt in onFacadeStarted. Setters check row and range, then write through
 * a copy of the accessor; they emit no dataChanged themselves.
 */
#include "InputList/ZorvanEditorInputListModel.h"

#include "ZorvanGUIResources.h"
#include "ZorvanIcons.h"
#include "ZorvanProductInfo.h"

#include <QBrush>
#include <QFontMetrics>
#include <QGuiApplication>

#include <array>

namespace ZORVAN {

namespace {

// The Color columns in table order; the last one, OFF, is the empty text.
const char* const kIlmColorNames[ZorvanEditorInputListModel::kColorCount] = {
    "Purple", "Pink", "Red", "Orange", "Yellow", "Blue", "SkyBlue", "Green", ""};
// The header titles of the source columns, in the order of the patch values 0, 1 and 2.
const char* const kIlmSourceNames[ZorvanEditorInputListModel::kSourceCount] = {"INPUT", "USB", "SLOT"};

// Kept as int so that they go straight into the QVariant returned for Qt::TextAlignmentRole.
constexpr int kIlmAlignLeft = 129;         // Qt::AlignLeft | Qt::AlignVCenter
constexpr int kIlmAlignCenter = 132;       // Qt::AlignHCenter | Qt::AlignVCenter
constexpr int kIlmAlignBottom = 68;        // Qt::AlignHCenter | Qt::AlignBottom
constexpr int kIlmAlignCenterBottom = 196; // Qt::AlignHCenter | Qt::AlignBottom | Qt::AlignVCenter

// Written as 0xAARRGGBB. QColor's constructor from a QRgb ignores the alpha byte and makes the
// colour opaque.
constexpr QRgb kIlmOn = 0xff3b99fc;
constexpr QRgb kIlmOff = 0xffe0e0e0;
// The colour of phantom power that is off but can be switched on; kIlmOff is used where it cannot
// be switched.
constexpr QRgb kIlmPhantomOff = 0xff80d0ff;

// U+25CF is a filled circle, U+25CB an open one. Both are drawn as text, so the cell's font sets
// their size.
QString ilmMark(bool on) { return on ? QString(QChar(0x25CF)) : QString(QChar(0x25CB)); }

QColor ilmOnOff(bool on) { return QColor(on ? kIlmOn : kIlmOff); }

// The state that cells report under Qt::UserRole. ilmBit and setOmniPatch compare with the same
// kChecked when a value is written back.
QVariant ilmCheck(bool on)
{
    return on ? ZorvanEditorInputListModel::kChecked : ZorvanEditorInputListModel::kUnchecked;
}

// Takes the family alone from the application font; its weight, style and size are not carried
// over.
QFont ilmDefaultFont(int pointSize) { return QFont(QGuiApplication::font().family(), pointSize); }

// A copy of the shared console font at the size (the shared one changes
// with the next caller's size).
QFont ilmConsoleFont(int pointSize)
{
    QFont font = getFont(pointSize);
    return font;
}

int ilmTextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// Room for two lines of the 12 point font. Measured once, on the first call, so a later change of
// the application font does not alter it.
int ilmHeaderHeight()
{
    static const int height = 2 * QFontMetrics(ilmDefaultFont(12)).height();
    return height;
}

// setColorIndex and setPatch take a value equal to 0 as an attempt to uncheck the cell.
bool ilmIsZero(const QVariant& value) { return value == QVariant(0); }

// A value equal to kChecked gives 1; other values, including text that is not a number, give 0.
// The result is unsigned.
HVariant ilmBit(const QVariant& value)
{
    return HVariant(static_cast<std::uint32_t>(value.toUInt() == ZorvanEditorInputListModel::kChecked ? 1u : 0u));
}

// Turns a cell into a grey, centred dash without a check state. Font, size and the remaining roles
// come from the caller's otherwise, which is worked out before the call whatever the role.
QVariant ilmDash(int role, const QVariant& otherwise)
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("-");
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        return QColor(kIlmOff);
    case Qt::UserRole:
        return QVariant();
    default:
        return otherwise;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows

bool ZorvanEditorInputListModel::ChannelRow::matches(const PEEL::ParameterAccessor& changed) const
{
    // The value id merely picks the field to compare. Names of input channels, stereo inputs and
    // effect returns share value id 5 under different keys, so isEqual has to settle whether it is
    // this row's parameter.
    switch (changed.valueId()) {
    case 2:
        return changed.isEqual(builtInPhantom);
    case 3:
        return changed.isEqual(slotPhantom);
    case 5:
        return changed.isEqual(name);
    case 6:
        return changed.isEqual(color);
    case 7:
        return changed.isEqual(icon);
    case 8:
        return changed.isEqual(patch);
    case 13:
        return changed.isEqual(hpf);
    case 11:
        // One row holds a list of assignments, and a change of a single one is enough to make the
        // row match.
        for (const PEEL::ParameterAccessor& assign : dcaAssign) {
            if (changed.isEqual(assign)) {
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Construction

ZorvanEditorInputListModel::ZorvanEditorInputListModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_cellData(std::make_unique<CellData>()),
      m_inputCellData(std::make_unique<InputCellData>()),
      m_stInCellData(std::make_unique<StInCellData>()),
      m_fxCellData(std::make_unique<FxCellData>()),
      m_auxCellData(std::make_unique<AuxCellData>()),
      m_stereoCellData(std::make_unique<StereoCellData>()),
      m_matrixCellData(std::make_unique<MatrixCellData>()),
      m_monoCellData(std::make_unique<MonoCellData>()),
      m_monitorCellData(std::make_unique<MonitorCellData>()),
      m_dcaCellData(std::make_unique<DCACellData>()),
      m_headerData(std::make_unique<HeaderData>())
{
    (void)PEEL::PeelParameterFacade::instance().addStateListener(this);
}

// The state listener was added by this class's constructor, the observer by a subclass's
// registerObservers. Both are taken back here so that the facade keeps no pointer to a destroyed
// model.
ZorvanEditorInputListModel::~ZorvanEditorInputListModel()
{
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    (void)facade.removeStateListener(this);
    (void)facade.unregisterObserver(this);
}

// Empties the accessors but keeps the rows and their channels, so the table keeps its shape and
// views need no reset. The CH texts still show, as they come from the channel and not from the
// memory.
void ZorvanEditorInputListModel::onFacadeStopping()
{
    // Every accessor points into the memory that goes away: drop them all.
    for (ChannelRow& row : m_rows) {
        // Saved first because assigning a fresh ChannelRow clears the channel as well.
        const ZorvanChInfo channel = row.channel;
        row = ChannelRow();
        row.channel = channel;
    }
    // isOmniOutSource and setOmniPatch test the size of this list, so an empty one reads as no
    // patch and refuses writes.
    m_omniOut.clear();
    m_headAmpControl = PEEL::ParameterAccessor();
    m_slotHeadAmpEnable = PEEL::ParameterAccessor();
    // Makes headAmpControlOff fetch both accessors anew on its next call.
    m_headAmpTaken = false;
    notifyAllCellsChanged();
}

// Registers again from scratch, since the registration in the constructor fails when the facade is
// not running yet. Unregistering first keeps the model from being entered twice.
void ZorvanEditorInputListModel::onFacadeStarted()
{
    (void)PEEL::PeelParameterFacade::instance().unregisterObserver(this);
    (void)registerObservers();
    QVector<ChannelRow> previous;
    // Empties m_rows for buildRows, which appends, and keeps the old rows for the comparison
    // below.
    previous.swap(m_rows);
    m_omniOut.clear();
    m_headAmpControl = PEEL::ParameterAccessor();
    m_slotHeadAmpEnable = PEEL::ParameterAccessor();
    // Cleared again here, because a repaint since the stop may have fetched the accessors in the
    // meantime.
    m_headAmpTaken = false;
    (void)buildRows();
    // With the same number of rows a change of contents is enough, and views keep their selection
    // and scroll position.
    if (m_rows.size() == previous.size()) {
        notifyAllCellsChanged();
        return;
    }
    // Another console model: the table takes its new shape.
    QVector<ChannelRow> fresh;
    // The old rows go back in before beginResetModel, because Qt requires the model to keep its
    // former shape until that call. The new rows are swapped in between begin and end.
    fresh.swap(m_rows);
    m_rows.swap(previous);
    beginResetModel();
    m_rows.swap(fresh);
    endResetModel();
}

// Gives an accessor set to one element, or an empty one when the key does not exist or an index is
// refused. A negative second means the parameter has one dimension. accessorAt(1, 11, 4, 2) is the
// third DCA assignment of the fifth input channel.
PEEL::ParameterAccessor ZorvanEditorInputListModel::accessorAt(std::int32_t keyId, std::int32_t valueId,
                                                               std::int32_t first, std::int32_t second)
{
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    if (!facade.hasKey(keyId, valueId)) {
        return PEEL::ParameterAccessor();
    }
    PEEL::ParameterAccessor accessor = facade.getAccessor(keyId, valueId);
    // Dimension 0 is set before dimension 1; the second call is skipped when second is negative.
    if (hlib_failed(accessor.setIndex(first, 0)) || (second >= 0 && hlib_failed(accessor.setIndex(second, 1)))) {
        return PEEL::ParameterAccessor();
    }
    return accessor;
}

HResult ZorvanEditorInputListModel::registerKeys(std::initializer_list<std::pair<std::int32_t, std::int32_t>> keys)
{
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    // The list is not kept for later: after this failure the registration has to be made again,
    // which onFacadeStarted does.
    if (!facade.isStarted()) {
        return 0x80000000u;
    }
    PEEL::ParameterKeyList list;
    for (const auto& key : keys) {
        (void)list.add(key.first, key.second);
    }
    return facade.registerObserver(this, list);
}

bool ZorvanEditorInputListModel::askConsent(const QString& message)
{
    // The answer comes back in this variable, so a slot has to be connected directly to give it in
    // time. It starts as true: with no slot connected the change goes ahead.
    bool checked = true;
    Q_EMIT dataWillBeChanged(checked, message);
    return checked;
}

void ZorvanEditorInputListModel::notifyAllCellsChanged()
{
    const int columns = columnCount();
    // An empty table has no last cell, and index(-1, ...) would make an invalid range for
    // dataChanged.
    if (!m_rows.isEmpty() && columns > 0) {
        notifyCellsChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, columns - 1));
    }
}

// ---------------------------------------------------------------------------
// Qt model

int ZorvanEditorInputListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// A subclass supplies its columns. With 0 columns notifyAllCellsChanged does nothing.
int ZorvanEditorInputListModel::columnCount(const QModelIndex&) const { return 0; }

QVariant ZorvanEditorInputListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the current m_rows because an index may have been kept across a
    // reset to fewer rows.
    if (!index.isValid() || index.model() != this || !validRow(index.row())) {
        return QVariant();
    }
    return cellData(index, role, cellsOf(m_rows[index.row()].channel));
}

// An invalid index or one of another model leads to the channel (-1, -1), and CellData::cellFlags
// then answers with no flags.
Qt::ItemFlags ZorvanEditorInputListModel::flags(const QModelIndex& index) const
{
    return cellsOf(channelOf(index)).cellFlags(*this, index);
}

// Refuses the write: a table is read-only unless its subclass overrides this.
bool ZorvanEditorInputListModel::setData(const QModelIndex&, const QVariant&, int) { return false; }

// One object serves all the rows of a channel class; the row travels as an argument of the cell
// methods. The reference stays good as long as the model lives.
const ZorvanEditorInputListModel::CellData& ZorvanEditorInputListModel::cellsOf(const ZorvanChInfo& channel) const
{
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
        return *m_inputCellData;
    case ZorvanChInfo::kStIn:
        return *m_stInCellData;
    case ZorvanChInfo::kFxRtn:
        return *m_fxCellData;
    case ZorvanChInfo::kDCA:
        return *m_dcaCellData;
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kStMix:
        return *m_auxCellData;
    case ZorvanChInfo::kMonitor:
        return *m_monitorCellData;
    case ZorvanChInfo::kMono:
        return *m_monoCellData;
    case ZorvanChInfo::kStereo:
        return *m_stereoCellData;
    case ZorvanChInfo::kMatrix:
        return *m_matrixCellData;
    default:
        return *m_cellData;
    }
}

// Two choices meet here: kind selects the method, and the dynamic type of cells selects its
// version. For column 13 of an input channel the Input table passes kKindInputSelect and argument
// 1, and InputCellData compares the patch with 1. For headers rowOrSection is the section, which
// the HeaderData methods ignore.
QVariant ZorvanEditorInputListModel::cellOperation(const CellData& cells, int kind, int role, int rowOrSection,
                                                   int argument) const
{
    switch (kind) {
    case kKindCh:
        return cells.chData(*this, role, rowOrSection, argument);
    case kKindIcon:
        return cells.iconData(*this, role, rowOrSection, argument);
    case kKindName:
        return cells.nameData(*this, role, rowOrSection, argument);
    case kKindColor:
        return cells.colorData(*this, role, rowOrSection, argument);
    case kKindInputSelect:
        return cells.inputSelectData(*this, role, rowOrSection, argument);
    case kKindPhantom:
        return cells.phantomData(*this, role, rowOrSection, argument);
    case kKindHpf:
        return cells.hpfData(*this, role, rowOrSection, argument);
    case kKindDca:
        return cells.dcaData(*this, role, rowOrSection, argument);
    case kKindOmniOut:
        return cells.omniOutData(*this, role, rowOrSection, argument);
    case kKindSlot:
        return cells.slotOutData(*this, role, rowOrSection, argument);
    default:
        return QVariant();
    }
}

const ZorvanChInfo& ZorvanEditorInputListModel::channelOf(const QModelIndex& index) const
{
    // Lets the method return a reference even without a row. A reference into m_rows, by contrast,
    // must not be kept across a rebuild of the rows.
    static const ZorvanChInfo invalid(-1, -1);
    if (!index.isValid() || index.model() != this || !validRow(index.row())) {
        return invalid;
    }
    return m_rows[index.row()].channel;
}

// Null for a row outside the table. The pointer goes stale as soon as m_rows is rebuilt, so use it
// at once.
const ZorvanEditorInputListModel::ChannelRow* ZorvanEditorInputListModel::rowAt(int row) const
{
    return validRow(row) ? &m_rows[row] : nullptr;
}

void ZorvanEditorInputListModel::notifyCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // In Qt an empty role list means that all roles may have changed, so text, colour and check
    // state are fetched again.
    Q_EMIT dataChanged(topLeft, bottomRight, QVector<int>());
}

// ---------------------------------------------------------------------------
// Values of a row

QString ZorvanEditorInputListModel::nameText(int row) const
{
    return validRow(row) ? QString::fromUtf8(m_rows[row].name.getString()) : QString();
}

QString ZorvanEditorInputListModel::iconText(int row) const
{
    if (!validRow(row)) {
        return QString();
    }
    const QString text = QString::fromUtf8(m_rows[row].icon.getString());
    // Another spelling is turned into the stored one. A null result means an unknown text, which
    // is then shown as it stands in the memory.
    const QString stored = storedIconName(text);
    return stored.isNull() ? text : stored;
}

QString ZorvanEditorInputListModel::colorText(int row) const
{
    return validRow(row) ? QString::fromUtf8(m_rows[row].color.getString()) : QString();
}

std::int32_t ZorvanEditorInputListModel::patchValue(int row) const
{
    // An invalid row gives 0, which is also the INPUT source; callers that must tell the two apart
    // check validRow first.
    return validRow(row) ? m_rows[row].patch.getInt() : 0;
}

// The patch decides which parameter counts: 0 reads the built-in port, 2 the slot. With patch 1
// the result is 0, whatever those two parameters hold.
std::int32_t ZorvanEditorInputListModel::phantomValue(int row) const
{
    if (!validRow(row)) {
        return 0;
    }
    switch (patchValue(row)) {
    case 0:
        return m_rows[row].builtInPhantom.getInt();
    case 2:
        return m_rows[row].slotPhantom.getInt();
    default:
        return 0;
    }
}

bool ZorvanEditorInputListModel::phantomOn(int row) const { return phantomValue(row) != 0; }

bool ZorvanEditorInputListModel::dcaOn(int row, int d) const
{
    // The size test comes before the element access, so rows without assignments, or with the
    // accessors dropped, read as off.
    return validRow(row) && m_rows[row].dcaAssign.size() == kDcaCount && d >= 0 && d < kDcaCount &&
           m_rows[row].dcaAssign[d].getInt() != 0;
}

bool ZorvanEditorInputListModel::isOmniOutSource(int row, int port) const
{
    if (!validRow(row) || m_omniOut.size() != kOmniOutCount || port < 0 || port >= kOmniOutCount) {
        return false;
    }
    // The port's value is an encoded channel, as setOmniPatch writes it. It is decoded and
    // compared by its number-style text, so two channels with the same text count as the same
    // source.
    const ZorvanChInfo source(static_cast<std::uint32_t>(m_omniOut[port].getInt()));
    return QString::fromStdString(source.getText(ZorvanChInfo::kStyleNumber)) == chText(row);
}

// Fetches the two head-amp accessors on first use and keeps them until m_headAmpTaken is cleared.
// slotHeadAmpEnabled calls this just to have them fetched.
bool ZorvanEditorInputListModel::headAmpControlOff() const
{
    if (!m_headAmpTaken) {
        m_headAmpTaken = true;
        PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
        m_headAmpControl = facade.getAccessor(0, 68);
        m_slotHeadAmpEnable = facade.getAccessor(0, 69);
    }
    return m_headAmpControl.getInt() == 0;
}

bool ZorvanEditorInputListModel::slotHeadAmpEnabled(int row) const
{
    if (!validRow(row)) {
        return false;
    }
    (void)headAmpControlOff();  // takes both accessors
    const ZorvanChInfo& channel = m_rows[row].channel;
    // Stays -1 for channels without a slot port, which then count as not enabled. The second block
    // continues after the first: with a first block of 48, index 0 of kInput2 is element 48.
    std::int32_t port = -1;
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
        port = channel.getIndex();
        break;
    case ZorvanChInfo::kInput2:
        port = channel.getIndex() + ZorvanChInfo::getInputChannelCount();
        break;
    case ZorvanChInfo::kStIn:
        // Stereo inputs 2 and 3 use the same elements, 62 and 63, that buildRows takes for their
        // slot phantom power.
        port = channel.getIndex() == 2 ? 62 : (channel.getIndex() == 3 ? 63 : -1);
        break;
    default:
        break;
    }
    // The index goes on a local copy, since the port differs from row to row.
    PEEL::ParameterAccessor enable = m_slotHeadAmpEnable;
    if (port < 0 || hlib_failed(enable.setIndex(port, 0))) {
        return false;
    }
    return enable.getInt() != 0;
}

QString ZorvanEditorInputListModel::chText(int row) const
{
    // Also the key by which isOmniOutSource recognises a row, so a change of the text style would
    // affect the patch marks as well.
    return validRow(row) ? QString::fromStdString(m_rows[row].channel.getText(ZorvanChInfo::kStyleNumber))
                         : QString();
}

// The port a channel uses on a source, as shown in the cell. An empty text means there is none,
// and setPatch refuses the choice because of it.
QString ZorvanEditorInputListModel::portText(int source, const QModelIndex& index) const
{
    const ZorvanChInfo& channel = channelOf(index);
    const std::int32_t i = channel.getIndex();
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    const bool small = model == ZorvanProductInfo::kModelQZ2 || model == ZorvanProductInfo::kModelQZRack;
    switch (source) {
    case 0:
        switch (channel.getKind()) {
        case ZorvanChInfo::kInput:
            if (model == ZorvanProductInfo::kModelQZ6) {
                return QString::number(i + 1);
            }
            if (model == ZorvanProductInfo::kModelQZ4) {
                // Index 23 gives "24" and index 24 gives "1": the two halves share the ports, as
                // in iimBuiltInPort.
                return QString::number(i < 24 ? i + 1 : i - 23);
            }
            // Index 15 gives "16" and index 16 gives "1" on the two small models; an unknown model
            // gets no port.
            return small ? QString::number(i <= 15 ? i + 1 : i - 15) : QString();
        case ZorvanChInfo::kInput2:
            if (model == ZorvanProductInfo::kModelQZ6) {
                return QString::number(i + 1);
            }
            // Index 0 gives "9", one more than the 0-based port 8 that iimBuiltInPort returns.
            return model == ZorvanProductInfo::kModelQZ4 ? QString::number(i + 9) : QString();
        case ZorvanChInfo::kStIn:
            if (model == ZorvanProductInfo::kModelQZRack) {
                return QStringLiteral("STI");
            }
            if (model == ZorvanProductInfo::kModelQZ6 || model == ZorvanProductInfo::kModelQZ4 ||
                model == ZorvanProductInfo::kModelQZ2) {
                // Stereo inputs come in pairs: index 0 and 1 show "STI1", 2 and 3 show "STI2".
                return i <= 1 ? QStringLiteral("STI1") : QStringLiteral("STI2");
            }
            return QString();
        default:
            return QString();
        }
    case 1:
        switch (channel.getKind()) {
        case ZorvanChInfo::kInput:
        case ZorvanChInfo::kInput2:
            return QString::number(i + 1);
        case ZorvanChInfo::kStIn:
            // The first pair has no port number on this source; index 2 and 3 follow as 33 and 34.
            return i <= 1 ? QStringLiteral("iPad") : QString::number(i == 2 ? 33 : 34);
        default:
            return QString();
        }
    case 2:
        switch (channel.getKind()) {
        case ZorvanChInfo::kInput:
            return QString::number(i + 1);
        case ZorvanChInfo::kInput2:
            // Numbered on from the first block: with 48 channels there, index 0 shows "49".
            return QString::number(ZorvanChInfo::getInputChannelCount() + i + 1);
        case ZorvanChInfo::kStIn:
            // One more than the 0-based elements 62 and 63. The first pair has no slot port.
            return i == 2 ? QStringLiteral("63") : (i == 3 ? QStringLiteral("64") : QString());
        default:
            return QString();
        }
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Tables, sizes and fonts

QString ZorvanEditorInputListModel::colorName(int k)
{
    // k is the place in the group of colour columns: 0 is Purple, 7 is Green. Outside the table
    // the result is a null string.
    return k >= 0 && k < kColorCount ? QLatin1String(kIlmColorNames[k]) : QString();
}

QColor ZorvanEditorInputListModel::colorValue(int k)
{
    // The console's table of colours: looked up once.
    static const std::array<QColor, kColorCount> colours = [] {
        std::array<QColor, kColorCount> made;
        for (int i = 0; i < kColorCount; ++i) {
            QColor colour;
            // A failed lookup leaves an invalid QColor in the table, the same value that an index
            // outside it gets.
            if (!hlib_failed(getChannelColor(colour, colorName(i), 0))) {
                made[static_cast<std::size_t>(i)] = colour;
            }
        }
        return made;
    }();
    return k >= 0 && k < kColorCount ? colours[static_cast<std::size_t>(k)] : QColor();
}

// Makes a font on first request and afterwards hands out the stored one. The cell methods ask for
// a font again and again while a table is painted, so they go through here instead of building it.
const QFont& ZorvanEditorInputListModel::cachedFont(CachedFont which) const
{
    const auto i = static_cast<std::size_t>(which);
    if (!m_fontMade[i]) {
        switch (which) {
        case kFontDefault10:
            m_fonts[i] = ilmDefaultFont(10);
            break;
        case kFontDefault12:
            m_fonts[i] = ilmDefaultFont(12);
            break;
        case kFontMark:
            m_fonts[i] = checkMarkFont();
            break;
        case kFontConsole12:
        default:
            m_fonts[i] = ilmConsoleFont(12);
            break;
        }
        m_fontMade[i] = true;
    }
    return m_fonts[i];
}

// Compares the whole text with regard to case, so "red" gives -1. setColor uses this as its test
// for a permitted colour.
int ZorvanEditorInputListModel::colorIndexOf(const QString& name)
{
    for (int k = 0; k < kColorCount; ++k) {
        if (name == QLatin1String(kIlmColorNames[k])) {
            return k;
        }
    }
    return -1;
}

QString ZorvanEditorInputListModel::storedIconName(const QString& text)
{
    // Callers test isNull to recognise unknown text. An empty but non-null result is therefore
    // needed here, or setIcon would refuse to remove an icon.
    if (text.isEmpty()) {
        return QStringLiteral("");  // no icon: the memory's default
    }
    return channelIconStoredName(text);
}

QSize ZorvanEditorInputListModel::sizeHintForKind(int kind)
{
    // Indexed by kind, so a further kind needs a larger array and an entry here. The widths are
    // measured on the first call and then kept, which requires the application and its fonts to
    // exist by that time.
    static const std::array<int, 11> widths = [] {
        const QFont base = ilmDefaultFont(12);
        const QFont mark = checkMarkFont();
        const int markWidth = ilmTextWidth(mark, ilmMark(true));
        std::array<int, 11> w{};
        w[kKindNone] = 16;
        // The sample texts carry a W at either end, which leaves some room beside the actual text.
        w[kKindCh] = ilmTextWidth(base, QStringLiteral("WSTEREO LW"));
        w[kKindIcon] = ilmTextWidth(base, QStringLiteral("WICONW"));
        w[kKindName] = ilmTextWidth(base, QStringLiteral("WWWWWWWWWW"));
        // One mark plus 16 pixels: a mark 14 pixels wide gives a column of 30. The other columns
        // of bare marks use the same sum.
        w[kKindColor] = markWidth + 16;
        // Mark and port text are measured in their own fonts and added, with "STI1" as the sample
        // port.
        w[kKindInputSelect] = markWidth + ilmTextWidth(ilmConsoleFont(12), QStringLiteral("WSTI1")) + 16;
        w[kKindPhantom] = markWidth + 16;
        w[kKindHpf] = markWidth + 16;
        w[kKindDca] = markWidth + 16;
        w[kKindOmniOut] = markWidth + 16;
        w[kKindSlot] = ilmTextWidth(ilmDefaultFont(10), QStringLiteral("SLOT"));
        return w;
    }();
    static const int height = QFontMetrics(ilmConsoleFont(12)).height() + 2;
    // A kind outside the array gets 16 pixels, the same as kKindNone.
    const int width = kind >= 0 && kind < static_cast<int>(widths.size()) ? widths[kind] : 16;
    return QSize(width, height);
}

QFont ZorvanEditorInputListModel::cellFont(int kind)
{
    // The tests rely on the order of the enumerators: kKindCh to kKindName, then kKindColor to
    // kKindOmniOut. Inserting or moving a kind can change its font.
    if (kind >= kKindCh && kind <= kKindName) {
        return ilmDefaultFont(12);
    }
    if (kind >= kKindColor && kind <= kKindOmniOut) {
        return ilmConsoleFont(12);
    }
    if (kind == kKindSlot) {
        return ilmDefaultFont(10);
    }
    return QFont();
}

QFont ZorvanEditorInputListModel::checkMarkFont() { return ilmConsoleFont(14); }

QFont ZorvanEditorInputListModel::titleFont(int kind)
{
    if (kind == kKindPhantom || kind == kKindHpf) {
        return ilmDefaultFont(9);
    }
    if (kind == kKindSlot) {
        return ilmDefaultFont(10);
    }
    return ilmDefaultFont(12);
}

// ---------------------------------------------------------------------------
// Cells of every channel class

QVariant ZorvanEditorInputListModel::CellData::chData(const ZorvanEditorInputListModel& m, int role, int row,
                                                      int) const
{
    switch (role) {
    case Qt::DisplayRole:
        return m.chText(row);
    case Qt::FontRole:
        return m.cachedFont(kFontDefault12);
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindCh);
    case Qt::UserRole: {
        // The colour goes out as text in the form "#rrggbb". A colour text that is not in the
        // table gives a null string.
        const int k = colorIndexOf(m.colorText(row));
        return k >= 0 ? colorValue(k).name() : QString();
    }
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::iconData(const ZorvanEditorInputListModel& m, int role, int row,
                                                        int) const
{
    switch (role) {
    case Qt::DisplayRole:
    // Editing starts from the same text that is shown, that is, with the stored spelling of the
    // icon.
    case Qt::EditRole:
        return m.iconText(row);
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindIcon);
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::nameData(const ZorvanEditorInputListModel& m, int role, int row,
                                                        int) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m.nameText(row);
    case Qt::FontRole:
        return m.cachedFont(kFontDefault12);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindName);
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::colorData(const ZorvanEditorInputListModel& m, int role, int row,
                                                         int arg) const
{
    // Called just for the roles that need the state, so font and size requests do not read the
    // memory. Argument 2 is on when the row's colour text is "Red"; as one text is compared with
    // nine different names, at most one column is marked.
    const auto on = [&] { return m.validRow(row) && arg >= 0 && arg < kColorCount && m.colorText(row) == colorName(arg); };
    switch (role) {
    case Qt::DisplayRole:
        return ilmMark(on());
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        // The mark of the chosen colour is drawn in that colour, the others in grey.
        return on() ? colorValue(arg) : QColor(kIlmOff);
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindColor);
    case Qt::UserRole:
        return ilmCheck(on());
    default:
        return QVariant();
    }
}

// Gives font and size but no text or state, so a channel class that does not override it has an
// empty cell. The alignment is missing because ilmSourceCell takes it from its caller.
QVariant ZorvanEditorInputListModel::CellData::inputSelectData(const ZorvanEditorInputListModel& m, int role, int,
                                                               int) const
{
    switch (role) {
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindInputSelect);
    default:
        return QVariant();
    }
}

// Font, alignment and size that the overrides fall back to; text, colour and state are left to
// them.
QVariant ZorvanEditorInputListModel::CellData::phantomData(const ZorvanEditorInputListModel& m, int role, int,
                                                           int) const
{
    switch (role) {
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindPhantom);
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::hpfData(const ZorvanEditorInputListModel& m, int role, int, int) const
{
    switch (role) {
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindHpf);
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::dcaData(const ZorvanEditorInputListModel& m, int role, int row,
                                                       int arg) const
{
    switch (role) {
    case Qt::DisplayRole:
        // A row without its eight assignments shows the open mark here, not a dash, because dcaOn
        // returns false for it.
        return ilmMark(m.dcaOn(row, arg));
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        return ilmOnOff(m.dcaOn(row, arg));
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindDca);
    case Qt::UserRole:
        return ilmCheck(m.dcaOn(row, arg));
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::omniOutData(const ZorvanEditorInputListModel& m, int role, int row,
                                                           int arg) const
{
    switch (role) {
    case Qt::DisplayRole:
        // The row is the source and arg the output port: the mark is filled when that port is
        // patched from this row's channel.
        return ilmMark(m.isOmniOutSource(row, arg));
    case Qt::FontRole:
        return m.cachedFont(kFontMark);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        return ilmOnOff(m.isOmniOutSource(row, arg));
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindOmniOut);
    case Qt::UserRole:
        return ilmCheck(m.isOmniOutSource(row, arg));
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorInputListModel::CellData::slotOutData(const ZorvanEditorInputListModel& m, int role, int row,
                                                           int) const
{
    switch (role) {
    case Qt::DisplayRole:
        // Counted from the row, so the numbers depend on the order of the table: row 0 shows 33,
        // row 1 shows 34. Monitor rows override this.
        return QString::number(row + 33);
    case Qt::FontRole:
        return m.cachedFont(kFontDefault10);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::SizeHintRole:
        return sizeHintForKind(kKindSlot);
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZorvanEditorInputListModel::CellData::cellFlags(const ZorvanEditorInputListModel& m,
                                                              const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != &m) {
        return Qt::ItemFlags();
    }
    // Cells with a mark are checkable and not editable, so no editor opens on them; icon and name
    // are the reverse. Slot cells and unknown columns get no flags, which also leaves them
    // disabled.
    switch (m.columnKind(index.column())) {
    case kKindCh:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    case kKindIcon:
    case kKindName:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case kKindColor:
    case kKindInputSelect:
    case kKindPhantom:
    case kKindHpf:
    case kKindDca:
    case kKindOmniOut:
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    default:
        return Qt::ItemFlags();
    }
}

// Input channels: source columns, phantom power and HPF.

namespace {

// The Input Select cell of an input channel or stereo input, with the
// alignment the caller gives (an invalid variant: none).
QVariant ilmSourceCell(const ZorvanEditorInputListModel& m, const ZorvanEditorInputListModel::CellData& base,
                       int role, int row, int source, bool on, const QVariant& alignment)
{
    switch (role) {
    case Qt::DisplayRole:
        // Mark, two spaces, port: channel index 4 patched to USB shows a filled circle and "5" in
        // the USB column. portText looks at the row alone, so column 0 serves for the index.
        return QString(ilmMark(on) + QStringLiteral("  ") + m.portText(source, m.index(row, 0)));
    case Qt::TextAlignmentRole:
        return alignment;
    case Qt::ForegroundRole:
        return ilmOnOff(on);
    case Qt::UserRole:
        return ilmCheck(on);
    default:
        // The qualified name bypasses virtual dispatch. A plain call would reach the override that
        // called this function, and a font or size request would recurse without end.
        return base.CellData::inputSelectData(m, role, row, source);
    }
}

}  // namespace

QVariant ZorvanEditorInputListModel::InputCellData::inputSelectData(const ZorvanEditorInputListModel& m, int role,
                                                                    int row, int arg) const
{
    // The patch holds one number, so at most one of the three source cells is on.
    return ilmSourceCell(m, *this, role, row, arg, m.patchValue(row) == arg, kIlmAlignLeft);
}

QVariant ZorvanEditorInputListModel::InputCellData::phantomData(const ZorvanEditorInputListModel& m, int role,
                                                                int row, int arg) const
{
    const std::int32_t patch = m.patchValue(row);
    // Three reasons why phantom power cannot be switched: the console's head-amp control is off
    // (slot), the source is USB, or the slot port has no enabled head amp.
    const bool locked = patch == 2 && m.headAmpControlOff();
    const bool none = patch == 1;
    const bool noHeadAmp = patch == 2 && !m.slotHeadAmpEnabled(row);
    const bool on = m.phantomOn(row);
    switch (role) {
    case Qt::DisplayRole:
        // A locked cell still shows its real state, though in grey. With patch 2, control off,
        // port enabled and power on it is a grey filled circle.
        return none || noHeadAmp ? QStringLiteral("-") : ilmMark(on);
    case Qt::ForegroundRole:
        return QColor(locked || none || noHeadAmp ? kIlmOff : (on ? kIlmOn : kIlmPhantomOff));
    case Qt::UserRole:
        // No check state is reported where a toggle could have no effect; setPhantom applies the
        // locked and USB cases again on a write.
        return locked || none || noHeadAmp ? QVariant() : ilmCheck(on);
    default:
        return CellData::phantomData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::InputCellData::hpfData(const ZorvanEditorInputListModel& m, int role, int row,
                                                            int arg) const
{
    // The row test has to come first, since m_rows is indexed directly here.
    const bool on = m.validRow(row) && m.m_rows[row].hpf.getInt() != 0;
    switch (role) {
    case Qt::DisplayRole:
        return ilmMark(on);
    case Qt::ForegroundRole:
        return ilmOnOff(on);
    case Qt::UserRole:
        return ilmCheck(on);
    default:
        return CellData::hpfData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::StInCellData::inputSelectData(const ZorvanEditorInputListModel& m, int role,
                                                                   int row, int arg) const
{
    const std::int32_t index = m.validRow(row) ? m.m_rows[row].channel.getIndex() : -1;
    // The first two stereo inputs have no slot port, so their SLOT column shows a dash. This
    // agrees with portText, which gives no text there, and with setPatch, which refuses that
    // source.
    const bool first = index == 0 || index == 1;
    if (first && arg == 2) {
        return ilmDash(role, CellData::inputSelectData(m, role, row, arg));
    }
    // The first pair passes an invalid alignment, leaving it to the view's default; the others are
    // aligned left like input channels.
    return ilmSourceCell(m, *this, role, row, arg, m.patchValue(row) == arg,
                         first ? QVariant() : QVariant(kIlmAlignLeft));
}

QVariant ZorvanEditorInputListModel::StInCellData::phantomData(const ZorvanEditorInputListModel& m, int role,
                                                               int row, int arg) const
{
    // A stereo input has phantom power only on the slot.
    const std::int32_t patch = m.patchValue(row);
    const bool locked = patch == 2 && m.headAmpControlOff();
    // Patch 0 and patch 1 both lead to a dash here, whereas for input channels patch 0 has phantom
    // power on the built-in port.
    const bool none = patch != 2;
    const bool noHeadAmp = patch == 2 && !m.slotHeadAmpEnabled(row);
    const bool on = m.phantomOn(row);
    switch (role) {
    case Qt::DisplayRole:
        return none || noHeadAmp ? QStringLiteral("-") : ilmMark(on);
    case Qt::ForegroundRole:
        return QColor(locked || none || noHeadAmp ? kIlmOff : (on ? kIlmOn : kIlmPhantomOff));
    case Qt::UserRole:
        return locked || none || noHeadAmp ? QVariant() : ilmCheck(on);
    default:
        return CellData::phantomData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::StInCellData::hpfData(const ZorvanEditorInputListModel& m, int role, int row,
                                                           int arg) const
{
    // buildRows sets no HPF accessor for stereo inputs, so the cell keeps the font and size of the
    // column but shows no state.
    return ilmDash(role, CellData::hpfData(m, role, row, arg));
}

// Effect returns have no source, phantom power or HPF. The three overrides keep the columns' fonts
// and sizes and replace text, colour, alignment and state by the dash.
QVariant ZorvanEditorInputListModel::FxCellData::inputSelectData(const ZorvanEditorInputListModel& m, int role,
                                                                 int row, int arg) const
{
    return ilmDash(role, CellData::inputSelectData(m, role, row, arg));
}

QVariant ZorvanEditorInputListModel::FxCellData::phantomData(const ZorvanEditorInputListModel& m, int role, int row,
                                                             int arg) const
{
    return ilmDash(role, CellData::phantomData(m, role, row, arg));
}

QVariant ZorvanEditorInputListModel::FxCellData::hpfData(const ZorvanEditorInputListModel& m, int role, int row,
                                                         int arg) const
{
    return ilmDash(role, CellData::hpfData(m, role, row, arg));
}

// Monitor rows: no name, icon or colour.

QVariant ZorvanEditorInputListModel::MonitorCellData::nameData(const ZorvanEditorInputListModel& m, int role,
                                                               int row, int arg) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("-");
    case Qt::ForegroundRole:
        return QColor(kIlmOff);
    // Without this the inherited version would offer the row's name text as the editor's value.
    case Qt::EditRole:
        return QVariant();
    default:
        return CellData::nameData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::MonitorCellData::iconData(const ZorvanEditorInputListModel& m, int role,
                                                               int row, int arg) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("-");
    // Font and alignment are given here because CellData::iconData has neither: it describes a
    // cell without a font of its own.
    case Qt::FontRole:
        return m.cachedFont(kFontDefault12);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        return QColor(kIlmOff);
    case Qt::EditRole:
        return QVariant();
    default:
        return CellData::iconData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::MonitorCellData::colorData(const ZorvanEditorInputListModel& m, int role,
                                                                int row, int arg) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("-");
    case Qt::FontRole:
        // The dash is set in the 12 point text font, not in the 14 point font of the marks.
        return m.cachedFont(kFontConsole12);
    case Qt::TextAlignmentRole:
        return kIlmAlignCenter;
    case Qt::ForegroundRole:
        return QColor(kIlmOff);
    case Qt::UserRole:
        return QVariant();
    default:
        return CellData::colorData(m, role, row, arg);
    }
}

QVariant ZorvanEditorInputListModel::MonitorCellData::slotOutData(const ZorvanEditorInputListModel& m, int role,
                                                                  int row, int arg) const
{
    // Monitor rows have fixed numbers, 61 for index 0 and 62 for index 1, in place of the count by
    // row. A further index shows nothing.
    if (role == Qt::DisplayRole) {
        const std::int32_t index = m.channelOf(m.index(row, 0)).getIndex();
        return index == 0 ? QVariant(61) : (index == 1 ? QVariant(62) : QVariant());
    }
    return CellData::slotOutData(m, role, row, arg);
}

Qt::ItemFlags ZorvanEditorInputListModel::MonitorCellData::cellFlags(const ZorvanEditorInputListModel& m,
                                                                     const QModelIndex& index) const
{
    const int kind = index.isValid() ? m.columnKind(index.column()) : kKindNone;
    // Omni-out, slot and unknown columns follow the general rules. In the rest a monitor cell can
    // be selected but neither edited nor checked, which fits its dashes.
    if (kind == kKindNone || kind == kKindOmniOut || kind == kKindSlot) {
        return CellData::cellFlags(m, index);
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// The horizontal header.

namespace {

// Builds the answer for a header section from ready-made parts. An invalid text or background
// variant leaves that role unset, so the header falls back to its own look.
QVariant ilmHeaderCell(int role, int kind, const QVariant& text, const QFont& font, int alignment,
                       const QVariant& background)
{
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::FontRole:
        return font;
    case Qt::TextAlignmentRole:
        return alignment;
    case Qt::BackgroundRole:
        return background;
    case Qt::SizeHintRole:
        // The width is the one the cells of that kind ask for, so header and cells agree; the
        // height is common to all kinds.
        return QSize(ZorvanEditorInputListModel::sizeHintForKind(kind).width(), ilmHeaderHeight());
    default:
        return QVariant();
    }
}

QVariant ilmHeaderShade() { return QBrush(QColor(244, 244, 244)); }

}  // namespace

// HeaderData overrides the same methods as the cell classes, so cellOperation serves headers
// without a path of their own. Row and section are ignored: a title depends on the kind and the
// argument.
QVariant ZorvanEditorInputListModel::HeaderData::chData(const ZorvanEditorInputListModel& m, int role, int, int) const
{
    return ilmHeaderCell(role, kKindCh, QStringLiteral("CH"), m.cachedFont(kFontDefault12), kIlmAlignCenter,
                         QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::iconData(const ZorvanEditorInputListModel& m, int role, int,
                                                          int) const
{
    return ilmHeaderCell(role, kKindIcon, QStringLiteral("Icon"), m.cachedFont(kFontDefault12), kIlmAlignCenter,
                         QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::nameData(const ZorvanEditorInputListModel& m, int role, int,
                                                          int) const
{
    return ilmHeaderCell(role, kKindName, QStringLiteral("Name"), m.cachedFont(kFontDefault12), kIlmAlignCenter,
                         QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::colorData(const ZorvanEditorInputListModel& m, int role, int,
                                                           int arg) const
{
    // A colour column has no title and shows its colour as the background. OFF has no colour to
    // show, so it gets a text on light grey.
    const bool off = arg == kColorOff;
    return ilmHeaderCell(role, kKindColor, off ? QVariant(QStringLiteral("OFF")) : QVariant(),
                         m.cachedFont(kFontDefault10), kIlmAlignBottom,
                         off ? QVariant(QColor(QStringLiteral("lightgray"))) : QVariant(QBrush(colorValue(arg))));
}

QVariant ZorvanEditorInputListModel::HeaderData::inputSelectData(const ZorvanEditorInputListModel& m, int role, int,
                                                                 int arg) const
{
    // The range test protects the three-element name table; outside it the title stays empty.
    const QVariant text = arg >= 0 && arg < kSourceCount ? QVariant(QLatin1String(kIlmSourceNames[arg])) : QVariant();
    return ilmHeaderCell(role, kKindInputSelect, text, m.cachedFont(kFontDefault10), kIlmAlignCenterBottom,
                         ilmHeaderShade());
}

QVariant ZorvanEditorInputListModel::HeaderData::phantomData(const ZorvanEditorInputListModel& m, int role, int,
                                                             int) const
{
    return ilmHeaderCell(role, kKindPhantom, QStringLiteral("+48V"), m.cachedFont(kFontDefault10), kIlmAlignCenter,
                         QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::hpfData(const ZorvanEditorInputListModel& m, int role, int,
                                                         int) const
{
    return ilmHeaderCell(role, kKindHpf, QStringLiteral("HPF"), m.cachedFont(kFontDefault10), kIlmAlignCenter,
                         QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::dcaData(const ZorvanEditorInputListModel& m, int role, int,
                                                         int arg) const
{
    // Arguments count from 0 and titles from 1, so the first DCA column reads "1". The omni-out
    // header does the same.
    return ilmHeaderCell(role, kKindDca, QString::number(arg + 1), m.cachedFont(kFontDefault10), kIlmAlignCenterBottom,
                         ilmHeaderShade());
}

QVariant ZorvanEditorInputListModel::HeaderData::omniOutData(const ZorvanEditorInputListModel& m, int role, int,
                                                             int arg) const
{
    return ilmHeaderCell(role, kKindOmniOut, QString::number(arg + 1), m.cachedFont(kFontDefault10),
                         kIlmAlignCenterBottom, QVariant());
}

QVariant ZorvanEditorInputListModel::HeaderData::slotOutData(const ZorvanEditorInputListModel& m, int role, int,
                                                             int) const
{
    return ilmHeaderCell(role, kKindSlot, QStringLiteral("SLOT"), m.cachedFont(kFontDefault10), kIlmAlignCenter,
                         QVariant());
}

// ---------------------------------------------------------------------------
// Setters

HResult ZorvanEditorInputListModel::setName(int row, const QVariant& value)
{
    if (!validRow(row)) {
        return 0x80000000u;
    }
    const QString text = value.toString();
    for (const QChar c : text) {
        // ISO 8859-1 only, and no control character: a line break would cut
        // the clipboard's row text in two.
        if (c.unicode() > 0xFF || c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            return 0x80000000u;
        }
    }
    // At most 8 bytes of UTF-8, ending on a whole character.
    QByteArray bytes;
    for (const QChar c : text) {
        // Characters from U+00A0 to U+00FF take two bytes, the other permitted ones take one.
        // Seven ASCII letters and an "é" would need 9 bytes, so the "é" is dropped and 7 are
        // stored.
        const QByteArray one = QString(c).toUtf8();
        if (bytes.size() + one.size() > kNameBytes) {
            // Stopping here, and not skipping, keeps the stored name a beginning of the typed one;
            // a shorter character later on cannot slip in.
            break;
        }
        bytes += one;
    }
    PEEL::ParameterAccessor accessor = m_rows[row].name;
    return accessor.setValue(HVariant(bytes.constData(), static_cast<int>(bytes.size())));
}

HResult ZorvanEditorInputListModel::setIcon(int row, const QVariant& value)
{
    if (!validRow(row)) {
        return 0x80000000u;
    }
    // Another spelling of an icon is accepted and written in its stored form. Null means the text
    // names no icon; an empty text passes and removes the icon.
    const QString stored = storedIconName(value.toString());
    if (stored.isNull()) {
        return 0x80000000u;
    }
    const QByteArray bytes = stored.toUtf8();
    PEEL::ParameterAccessor accessor = m_rows[row].icon;
    return accessor.setValue(HVariant(bytes.constData(), static_cast<int>(bytes.size())));
}

HResult ZorvanEditorInputListModel::setColor(int row, const QString& text)
{
    // Accepts the names in the colour table and nothing else, spelled exactly as there.
    if (!validRow(row) || colorIndexOf(text) < 0) {
        return 0x80000000u;
    }
    const QByteArray bytes = text.toUtf8();
    PEEL::ParameterAccessor accessor = m_rows[row].color;
    return accessor.setValue(HVariant(bytes.constData(), static_cast<int>(bytes.size())));
}

// The colour columns act as one choice. Storing the new name is also what clears the former
// column's mark, since colorData compares the row's text with the column's name.
HResult ZorvanEditorInputListModel::setColorIndex(int row, int k, const QVariant& value)
{
    if (!validRow(row) || k < 0 || k >= kColorCount) {
        return 0x80000000u;
    }
    if (colorText(row) == colorName(k) && ilmIsZero(value)) {
        return 0x80000000u;  // the current colour cannot be unchecked
    }
    return setColor(row, colorName(k));
}

HResult ZorvanEditorInputListModel::setPatch(int row, int source, const QVariant& value)
{
    if (!validRow(row) || source < 0 || source >= kSourceCount) {
        return 0x80000000u;
    }
    if (ilmIsZero(value)) {
        // The current source cannot be unchecked, and unchecking another
        // one chooses nothing (a choice asks the user first, Qt::UserRole 2).
        return 0x80000000u;
    }
    // A stereo input of index 0, for example, has no slot port, so source 2 is refused and its
    // patch stays.
    if (portText(source, index(row, 0)).isEmpty()) {
        return 0x80000000u;  // no port on that source
    }
    PEEL::ParameterAccessor accessor = m_rows[row].patch;
    return accessor.setValue(HVariant(static_cast<std::int32_t>(source)));
}

HResult ZorvanEditorInputListModel::setPhantom(int row, const QVariant& value)
{
    if (!validRow(row)) {
        return 0x80000000u;
    }
    const std::int32_t patch = patchValue(row);
    // Reported as success although nothing is written. The test applies to the slot alone; the
    // built-in port can still be switched.
    if (patch == 2 && headAmpControlOff()) {
        return 0;  // locked: the console's head-amp control is off
    }
    PEEL::ParameterAccessor accessor;
    // The same choice as in phantomValue, so the write goes to the parameter that the cell shows.
    // USB has none and fails.
    if (patch == 0) {
        accessor = m_rows[row].builtInPhantom;
    } else if (patch == 2) {
        accessor = m_rows[row].slotPhantom;
    } else {
        return 0x80000000u;
    }
    return accessor.setValue(ilmBit(value));
}

HResult ZorvanEditorInputListModel::setHpf(int row, const QVariant& value)
{
    if (!validRow(row)) {
        return 0x80000000u;
    }
    PEEL::ParameterAccessor accessor = m_rows[row].hpf;
    return accessor.setValue(ilmBit(value));
}

HResult ZorvanEditorInputListModel::setDcaAssign(int row, int d, const QVariant& value)
{
    // The size test refuses rows whose assignments are missing before the list is indexed.
    if (!validRow(row) || m_rows[row].dcaAssign.size() != kDcaCount || d < 0 || d >= kDcaCount) {
        return 0x80000000u;
    }
    PEEL::ParameterAccessor accessor = m_rows[row].dcaAssign[d];
    return accessor.setValue(ilmBit(value));
}

HResult ZorvanEditorInputListModel::setOmniPatch(int row, int port, const QVariant& value)
{
    if (!validRow(row) || m_omniOut.size() != kOmniOutCount || port < 0 || port >= kOmniOutCount) {
        return 0x80000000u;
    }
    PEEL::ParameterAccessor accessor = m_omniOut[port];
    // Checking writes this row's channel into the port and replaces its former source. A port
    // holds one source, so the mark of the other row goes out without a write of its own.
    if (value.toUInt() == kChecked) {
        return accessor.setValue(HVariant(static_cast<std::uint32_t>(m_rows[row].channel.encode())));
    }
    // Unchecking clears the port only from the row of its source: another
    // channel never loses its patch to it.
    if (!isOmniOutSource(row, port)) {
        return 0x80000000u;
    }
    return accessor.setInt(0);
}

// ---------------------------------------------------------------------------
// Defaults and copies

HResult ZorvanEditorInputListModel::resetCellToDefault(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != this || !validRow(index.row())) {
        return 0x80000000u;
    }
    // A working copy of the row: the accessors still address the console's parameters, so
    // resetting through them changes the memory and leaves m_rows alone.
    ChannelRow row = m_rows[index.row()];
    switch (columnKind(index.column())) {
    case kKindIcon:
        return row.icon.resetToDefault();
    case kKindName:
        return row.name.resetToDefault();
    case kKindColor:
        return row.color.resetToDefault();
    case kKindInputSelect:
        return row.patch.resetToDefault();
    case kKindHpf:
        return row.hpf.resetToDefault();
    case kKindPhantom: {
        // Both ports are reset, whichever one the channel is patched to. The two calls come before
        // the test, so a failure of the first does not keep the second from running.
        const HResult builtIn = row.builtInPhantom.resetToDefault();
        const HResult slot = row.slotPhantom.resetToDefault();
        return hlib_failed(builtIn) || hlib_failed(slot) ? 0x80000000u : 0u;
    }
    case kKindDca: {
        // Stays a failure when the row has no assignments, because the loop then does not run.
        HResult result = 0x80000000u;
        // Resets the row's whole set of assignments, not just the one of the column given by the
        // index.
        for (PEEL::ParameterAccessor& assign : row.dcaAssign) {
            result = assign.resetToDefault();
        }
        return result;
    }
    // CH, omni-out and slot cells have nothing to reset here, and that counts as success.
    default:
        return 0;
    }
}

// Copies the settings of one row's channel to another's in the console's memory. The indexes
// supply the rows; their columns do not matter.
HResult ZorvanEditorInputListModel::copyChannelSettings(const QModelIndex& destination, const QModelIndex& source)
{
    if (!destination.isValid() || !source.isValid() || destination.model() != this || source.model() != this ||
        !validRow(destination.row()) || !validRow(source.row())) {
        return 0x80000000u;
    }
    const ChannelRow from = m_rows[source.row()];
    // Phantom power is written to the destination's own ports. Where two channels share a built-in
    // port, as index 0 and 24 do on QZ4, the other channel changes with it.
    ChannelRow to = m_rows[destination.row()];
    (void)to.name.setValue(from.name.getValue());
    (void)to.icon.setValue(from.icon.getValue());
    (void)to.color.setValue(from.color.getValue());
    (void)to.patch.setValue(from.patch.getValue());
    (void)to.builtInPhantom.setValue(from.builtInPhantom.getValue());
    (void)to.slotPhantom.setValue(from.slotPhantom.getValue());
    (void)to.hpf.setValue(from.hpf.getValue());
    // By now the settings above have been copied, so a failure here means that the DCA assignments
    // were left out and not that nothing changed. Effects on the other settings are not undone.
    if (from.dcaAssign.size() != kDcaCount || to.dcaAssign.size() != kDcaCount) {
        return 0x80000000u;
    }
    for (int d = 0; d < kDcaCount; ++d) {
        (void)to.dcaAssign[d].setValue(from.dcaAssign[d].getValue());
    }
    return 0;
}

}  // namespace ZORVAN
