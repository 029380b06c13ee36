/*
 * Keeps a flat table of watched parameters and moves values between its cells, the toolbar slider
 * and the models. Addresses come in by drop, from the tree, by paste, from a list file or from an
 * existing row; where array indexes are open, expandAddress asks for them, and each address then
 * becomes a row observing one data object. Edits and steps go to the data, whose change notices
 * redraw the row and move the slider. One hex flag is shared by all rows. The registered models
 * are borrowed, so releaseModels has to run before they are destroyed.
 */
#include "mmsx_MonitoringParameterList.h"

#include "mmsx_ExplorerDialogs.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MMSExplorer.h"

#include "fsw.h"

#include <QBuffer>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

namespace UI {

namespace {

// Negative as an int. readList relies on the sign to tell a refusal from its other two answers, 0
// and 1.
constexpr int kMmsxListFailed = static_cast<int>(0x80000000u);
// One flag for the whole program, not one per list or row; rows made later follow it too.
bool g_mmsxHexMode = false;

QString mmsxListFilter() { return QCoreApplication::translate("MonitoringParameterList", "list file (*.alf)"); }

// Splits at "/" keeping empty parts and drops the leading empty ones.
QStringList mmsxAddressParts(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // "//M/a:0" becomes M and "a:0". An empty text splits into one empty part, which is dropped as
    // well, so callers see an empty list and take it as "no address".
    while (!parts.isEmpty() && parts.first().isEmpty()) {
        parts.removeFirst();
    }
    return parts;
}

// Filters out null, foreign items and rows without data, so callers may use data() on the result
// without another test.
MonitoringParameterListItem* mmsxRow(QTreeWidgetItem* item)
{
    auto* row = dynamic_cast<MonitoringParameterListItem*>(item);
    return row != nullptr && row->data() != nullptr ? row : nullptr;
}

// Opens and reads a list file (MonitoringParameterList::readList). The file
// is opened as every reader of outside input opens one (fsw_openRegular:
// without waiting, for a pipe with no writer would hold the GUI thread, and
// read only when what was opened is a regular file, for a pipe or a device
// could never end); one larger than a list file can be is refused by its
// size before a byte is read, and no more than that bound plus one byte is
// ever read. A file that does not open answers 0x80000000 with no why.
int mmsxReadListFile(MonitoringParameterList* list, const QString& name, QString* why)
{
    fsw_handle file = FSW_NO_FILE;
    std::uint64_t size = 0;
    const QByteArray path = QFile::encodeName(name);
    const HResult opened = fsw_openRegular(&file, path.constData(), 0, &size);
    struct stat st {};
    // The stat call serves the wording alone: the open was refused already, and this tells a pipe,
    // device or folder from a regular file the user may not read. The latter falls through to the
    // plain failure below.
    if (opened == FSW_E_ACCESS_DENIED && ::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = QCoreApplication::translate("MonitoringParameterList", "This is no regular file: nothing was read.");
        return kMmsxListFailed;
    }
    if (hlib_failed(opened)) {
        return kMmsxListFailed;
    }
    const QString tooLarge = QCoreApplication::translate("MonitoringParameterList",
                                                         "The file is larger than a list file can be (%1 bytes at "
                                                         "most): nothing was read.")
                                 .arg(kListFileMax);
    // Tested on the size reported at opening, before any memory is taken for the contents.
    if (size > static_cast<std::uint64_t>(kListFileMax)) {
        (void)fsw_close(&file);
        *why = tooLarge;
        return kMmsxListFailed;
    }
    std::string bytes;
    // The result is judged after the file has been closed, so a failed read leaves no handle open.
    const HResult read = fsw_readUpTo(&file, static_cast<std::uint64_t>(kListFileMax), &bytes);
    (void)fsw_close(&file);
    if (hlib_failed(read)) {
        return kMmsxListFailed;
    }
    if (bytes.size() > static_cast<std::size_t>(kListFileMax)) {
        *why = tooLarge;  // (it grew since it was opened)
        return kMmsxListFailed;
    }
    // The bytes are wrapped in a device because readList takes any QIODevice; it applies its own
    // limits once more.
    QBuffer buffer;
    buffer.setData(bytes.data(), static_cast<int>(bytes.size()));
    if (!buffer.open(QIODevice::ReadOnly)) {
        return kMmsxListFailed;
    }
    return list->readList(&buffer, why);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows

bool MonitoringParameterListItem::hexMode() { return g_mmsxHexMode; }
// Changes the flag and draws nothing; toHex visits the rows afterwards.
void MonitoringParameterListItem::setSharedHexMode(bool hex) { g_mmsxHexMode = hex; }

// The base class puts the row into the list at once, even when data is null. A caller that gets a
// negative result therefore has to delete the row, as addItem and pasteAddress do. With data
// given, the row takes charge of it and releases it in its destructor.
MonitoringParameterListItem::MonitoringParameterListItem(IExplorerModelData* data, MonitoringParameterList* list,
                                                         int* result)
    : QTreeWidgetItem(list), m_data(data)
{
    if (m_data == nullptr) {
        if (result != nullptr) {
            *result = kMmsxListFailed;
        }
        return;
    }
    (void)updateAll();
    (void)m_data->addObserver(this);
    // Null data is the one thing reported as a failure; errors from the first update or from
    // registering as observer are not passed on.
    if (result != nullptr) {
        *result = 0;
    }
}

// Stops observing before the release, because the data may be gone after it.
MonitoringParameterListItem::~MonitoringParameterListItem()
{
    if (m_data != nullptr) {
        (void)m_data->removeObserver(this);
        (void)m_data->release();
    }
}

// Rewrites the text of every cell from the data. The colour is left alone, so a value marked red
// as changed stays red through a refresh. The answer is the error of the type query; failures of
// the other reads do not show in it.
int MonitoringParameterListItem::updateAll()
{
    if (m_data == nullptr) {
        return kMmsxListFailed;
    }
    const QString address = m_data->getAddress();
    setText(kColAddress, address);
    setToolTip(kColAddress, address);
    int error = 0;
    const int code = m_data->getType(&error);
    setText(kColType, typeToText(code));
    setText(kColCode, QString::number(code));
    setText(kColCurrent, valueToText(m_data->getValue()));
    // Writes the current value again in the shared display mode and sets its tooltip. Maximum,
    // minimum and default stay in their plain form in either mode.
    setHexMode(g_mmsxHexMode);
    setText(kColMax, valueToText(m_data->getMaximum()));
    setText(kColMin, valueToText(m_data->getMinimum()));
    setText(kColDefault, valueToText(m_data->getDefault()));
    setText(kColState, QString::number(m_data->getStatus()));
    return error;
}

// Besides redrawing this row it stores the mode in the shared flag, so passing anything but the
// present mode affects the rows drawn later. The value is read from the data each time, which is
// why currentDataEdited can use this call to undo a refused entry.
void MonitoringParameterListItem::setHexMode(bool hex)
{
    g_mmsxHexMode = hex;
    if (m_data == nullptr) {
        return;
    }
    const QString plain = valueToText(m_data->getValue());
    setText(kColCurrent, hex ? hexText(plain, typeCode()) : plain);
    setToolTip(kColCurrent, text(kColCurrent));
}

// Moves the value by one within its limits and sets no text itself; the cell follows when the data
// reports the change to onChangeData.
int MonitoringParameterListItem::step(int direction)
{
    if (m_data == nullptr) {
        return kMmsxListFailed;
    }
    const int code = m_data->getType();
    // Stepping a parameter that is no integer is no error, it just does nothing.
    if (!isIntegerType(code)) {
        return 0;
    }
    const std::int32_t value = m_data->getValue().toInt();
    const std::int32_t lo = m_data->getMinimum().toInt();
    const std::int32_t hi = m_data->getMaximum().toInt();
    // The mask 7 covers the codes 1, 2 and 4, which are compared and written as signed numbers.
    // The other integer codes go on to the unsigned part.
    if ((code & 7) != 0) {
        // The strict comparison keeps the value at its limit and also rules out an overflow: a
        // value greater than lo can still be lowered by one.
        if (direction < 0 && lo < value) {
            return m_data->setValue(HVariant(static_cast<std::int32_t>(value - 1)));
        }
        if (direction > 0 && value < hi) {
            return m_data->setValue(HVariant(static_cast<std::int32_t>(value + 1)));
        }
        return 0;
    }
    // The same 32 bits read as unsigned. A value of 3000000000 is negative as an int32, so a
    // signed comparison with a minimum of 0 would refuse to lower it.
    const auto u = static_cast<std::uint32_t>(value);
    if (direction < 0 && static_cast<std::uint32_t>(lo) < u) {
        return m_data->setValue(HVariant(static_cast<std::uint32_t>(u - 1)));
    }
    if (direction > 0 && u < static_cast<std::uint32_t>(hi)) {
        return m_data->setValue(HVariant(static_cast<std::uint32_t>(u + 1)));
    }
    return 0;
}

int MonitoringParameterListItem::increment() { return step(1); }
int MonitoringParameterListItem::decrement() { return step(-1); }

// An empty brush removes the cell's own colour, and the view falls back to its palette.
void MonitoringParameterListItem::resetValueColor() { setForeground(kColCurrent, QBrush()); }

// The way a change comes back to the row, whoever made it: an edit, the slider or the model.
// Reason 1 redraws the value and marks it red until resetColor; other reasons are accepted without
// any effect.
int MonitoringParameterListItem::onChangeData(IExplorerModelData* sender, unsigned reason)
{
    if (sender != m_data) {
        return kMmsxListFailed;
    }
    if (reason != 1) {
        return 0;
    }
    setHexMode(g_mmsxHexMode);
    setForeground(kColCurrent, QBrush(Qt::red));
    setToolTip(kColCurrent, text(kColCurrent));
    return 0;
}

// ---------------------------------------------------------------------------
// Cell delegate

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    // Remembers the line edit because currentDataEdited fetches the typed text from the delegate,
    // not from the item. Its finished signal is passed on as the delegate's own, to which the list
    // is connected.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_editor = line;
        connect(line, &QLineEdit::editingFinished, this, &ItemDelegate::editingFinished);
    }
    return editor;
}

void ItemDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The list writes the typed value and fills the cell itself
    // (MonitoringParameterList::currentDataEdited): a commit arriving after
    // a refused write must not put the refused text back.
}

// ---------------------------------------------------------------------------
// Value slider

ParameterSlider::ParameterSlider(Qt::Orientation orientation, MMSExplorer* explorer)
    : QSlider(orientation, explorer), m_explorer(explorer)
{
    // Stays disabled until bind has found a parameter whose limits the slider can show.
    setEnabled(false);
    if (m_explorer != nullptr) {
        connect(this, &QSlider::valueChanged, m_explorer, &MMSExplorer::paramsliderChanged);
    }
}

ParameterSlider::~ParameterSlider()
{
    // Comes first, so no late change reaches the explorer. The slider is a child of the window and
    // can be destroyed when the explorer's own part is already gone.
    disconnect(this, &QSlider::valueChanged, nullptr, nullptr);
    if (m_data != nullptr) {
        (void)m_data->removeObserver(this);
        (void)m_data->release();
        m_data = nullptr;
    }
}

// Moves the slider from one parameter to another; null just lets go. Binding the same data again
// returns at once, so modelitemChanged and pressed may both ask for it on one click.
int ParameterSlider::bind(IExplorerModelData* data)
{
    if (data == m_data) {
        return 0;
    }
    if (m_data != nullptr) {
        const int r = m_data->removeObserver(this);
        // If the old data does not let the observer go, the old binding stays in force and the new
        // data is not touched.
        if (r < 0) {
            return r;
        }
        (void)m_data->release();
        m_data = nullptr;
        setEnabled(false);
    }
    if (data == nullptr) {
        return 0;
    }
    const int r = data->addObserver(this);
    // At this point the old parameter is gone and the slider disabled, so a failure leaves it
    // unbound.
    if (r < 0) {
        return r;
    }
    // Set before refresh, which reads limits and value through m_data.
    m_data = data;
    const int refreshed = refresh();
    setEnabled(refreshed >= 0 && m_fits);
    return refreshed;
}

// Moves the handle without writing to the parameter. A value of another type or outside the range
// leaves the handle where it is and answers false.
bool ParameterSlider::setPosition(const HVariant& value)
{
    if (value.getType() != HVariant::Int32 && value.getType() != HVariant::UInt32) {
        return false;
    }
    // toInt delivers 32 bits with a sign. For an unsigned parameter -1 really means 4294967295;
    // widened to 64 bits it is seen to lie beyond the maximum and is not mistaken for a small
    // number.
    const qint64 v = m_unsigned ? static_cast<qint64>(static_cast<std::uint32_t>(value.toInt()))
                                : static_cast<qint64>(value.toInt());
    if (v < minimum() || v > maximum()) {
        return false;
    }
    // Without the blocker valueChanged would reach paramsliderChanged and write the value back to
    // the parameter it has just come from.
    const QSignalBlocker quiet(this);
    setValue(static_cast<int>(v));
    setSliderPosition(static_cast<int>(v));
    return true;
}

// Reads type, limits and value afresh. The slider works in int, so limits that do not fit make it
// useless for this parameter: the range becomes 0 to 0 and the slider is disabled.
int ParameterSlider::refresh()
{
    if (m_data == nullptr) {
        return 0;
    }
    const int code = m_data->getType();
    // The same three codes that MMSExplorer::paramsliderChanged writes as unsigned.
    m_unsigned = code == 8 || code == 16 || code == 32;
    const HVariant lo = m_data->getMinimum();
    const HVariant hi = m_data->getMaximum();
    const auto integer = [](const HVariant& v) {
        return v.getType() == HVariant::Int32 || v.getType() == HVariant::UInt32;
    };
    const auto wide = [this](const HVariant& v) {
        return m_unsigned ? static_cast<qint64>(static_cast<std::uint32_t>(v.toInt())) : static_cast<qint64>(v.toInt());
    };
    const qint64 low = wide(lo);
    // In 64 bits an unsigned maximum of 4294967295 stays larger than INT_MAX, so m_fits becomes
    // false; the full signed range, down to INT_MIN, still fits.
    const qint64 high = wide(hi);
    // A parameter without limits of its own spans its whole type.
    m_fits = integer(lo) && integer(hi) && low >= INT_MIN && high <= INT_MAX && low <= high;
    {
        // setRange pulls the old position into the new limits. If that emitted valueChanged,
        // merely selecting a row would overwrite the parameter with the leftover value.
        const QSignalBlocker quiet(this);
        if (m_fits) {
            setRange(static_cast<int>(low), static_cast<int>(high));
        } else {
            setRange(0, 0);
        }
    }
    int error = 0;
    const HVariant value = m_data->getValue(&error);
    if (m_fits) {
        (void)setPosition(value);
    }
    // A value that could not be read disables the slider too, even when the limits fit.
    setEnabled(m_fits && error >= 0);
    return error;
}

int ParameterSlider::onChangeData(IExplorerModelData* sender, unsigned reason)
{
    if (sender != m_data) {
        return kMmsxListFailed;
    }
    if (reason != 1) {
        return 0;
    }
    // Moves the handle alone; changed limits are picked up at the next refresh.
    if (m_fits) {
        (void)setPosition(m_data->getValue());
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The list

MonitoringParameterList::MonitoringParameterList(MMSExplorer* explorer, ParameterSlider* slider)
    : QTreeWidget(explorer), m_explorer(explorer), m_slider(slider)
{
    setAcceptDrops(true);
    // Rows may be moved about inside the list; what else may be dropped is decided in dropEvent.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(true);
    const char* ctx = "MonitoringParameterList";
    // The labels that follow have to stand in the order of the kCol numbers under which the rows
    // write their texts. The last column, without a title, holds the bare type code and is hidden.
    setColumnCount(8);
    setHeaderLabels({QCoreApplication::translate(ctx, "Address"), QCoreApplication::translate(ctx, "Current"),
                     QCoreApplication::translate(ctx, "Max"), QCoreApplication::translate(ctx, "Min"),
                     QCoreApplication::translate(ctx, "Default"), QCoreApplication::translate(ctx, "State"),
                     QCoreApplication::translate(ctx, "Type"), QString()});
    setColumnHidden(kColCode, true);
    auto* delegate = new ItemDelegate(this);
    m_delegate = delegate;
    setItemDelegate(delegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(delegate, &ItemDelegate::editingFinished, this, &MonitoringParameterList::currentDataEdited);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &MonitoringParameterList::doubleClicked);
    connect(this, &QTreeWidget::itemPressed, this, &MonitoringParameterList::pressed);
    connect(this, &QTreeWidget::currentItemChanged, this, &MonitoringParameterList::modelitemChanged);
}

MonitoringParameterList::~MonitoringParameterList()
{
    // The rows go while this list still is one (their observers reach it).
    disconnect(this, &QTreeWidget::currentItemChanged, this, &MonitoringParameterList::modelitemChanged);
    // An editor closing while the rows go may still report that it has finished; with null here
    // currentDataEdited returns at once.
    m_edited = nullptr;
    clear();
}

// Null for an index out of range and for an item that is no parameter row.
MonitoringParameterListItem* MonitoringParameterList::row(int i) const
{
    return dynamic_cast<MonitoringParameterListItem*>(topLevelItem(i));
}

IExplorerModelDataCollection* MonitoringParameterList::model(const QString& name) const
{
    const auto it = m_models.find(name.toStdString());
    return it != m_models.end() ? it->second : nullptr;
}

// Stores a borrowed pointer; a model of the same name replaces the earlier entry. Null is passed
// over without an error.
int MonitoringParameterList::registerModel(IExplorerModelDataCollection* model)
{
    if (model != nullptr) {
        m_models[model->getName()] = model;
    }
    return 0;
}

void MonitoringParameterList::releaseModels()
{
    // The slider goes first, since it may be bound to the data of one of the rows deleted below.
    if (m_slider != nullptr) {
        (void)m_slider->bind(nullptr);
    }
    m_edited = nullptr;
    {
        // While the rows go, the current item would change again and again, and modelitemChanged
        // would bind the slider to rows about to be deleted.
        const QSignalBlocker quiet(this);
        clear();
    }
    m_models.clear();
}

// Asks the user which array elements are meant and returns their addresses. The address has one
// name per level without indexes, start the index offered for each level. An empty list covers
// refusal, error and cancel alike, so callers cannot tell these apart.
QStringList MonitoringParameterList::expandAddress(int mode, const QString& modelName, const QString& address,
                                                   const std::vector<unsigned>& start, int count)
{
    const QStringList parts = address.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // The number of names has to match the depth, and start needs an entry per level, because the
    // dialog gets bare pointers together with count.
    if (count == 0 || parts.size() != count || static_cast<int>(start.size()) < count) {
        return {};
    }
    IExplorerModelDataCollection* wrapper = model(modelName);
    if (wrapper == nullptr) {
        return {};
    }
    std::vector<unsigned> highest(static_cast<std::size_t>(count), 0);
    QString prefix;
    for (int level = 1; level <= count; ++level) {
        // Each level is measured below element 0 of the levels above it. For "a/b" the wrapper is
        // asked about "a:0" at level 1, then about "a:0/b:0" at level 2. A size of 3 gives 2 as
        // the highest index.
        prefix += parts[level - 1] + QStringLiteral(":0");
        int error = 0;
        const int size = wrapper->getArraySize(prefix, level, &error);
        if (error < 0 || size <= 0) {
            return {};
        }
        highest[static_cast<std::size_t>(level - 1)] = static_cast<unsigned>(size - 1);
        prefix += QLatin1Char('/');
    }
    // Preset to a failure, so a dialog that does not report success is not run. The two vectors
    // behind the pointers are declared earlier and outlive it.
    int result = static_cast<int>(0x80000000u);
    DecideAddressDialog dialog(mode, address, highest.data(), start.data(), count, window(), &result);
    if (result < 0) {
        return {};
    }
    if (explorerPrompts().run(&dialog) != QDialog::Accepted) {
        return {};
    }
    return dialog.getAddresses();
}

int MonitoringParameterList::addParameter(const QString& modelName, const QString& address, unsigned depth)
{
    // The depth may come out of a dropped payload, so it is bounded before it sizes the vector and
    // is cast to int.
    if (depth > 64) {
        return kMmsxListFailed;  // no model is that deep
    }
    const std::vector<unsigned> start(depth, 0);
    const QStringList addresses = expandAddress(1, modelName, address, start, static_cast<int>(depth));
    for (const QString& a : addresses) {
        // The first address that fails ends the loop; rows added before it stay. A cancelled
        // dialog gives no addresses and counts as success.
        const int r = addItem(modelName, a);
        if (r < 0) {
            return r;
        }
    }
    return 0;
}

// Adds a row for one complete address, which has its indexes but no model name in front. The same
// address may be added twice, as nothing looks for duplicates.
int MonitoringParameterList::addItem(const QString& modelName, const QString& address)
{
    IExplorerModelDataCollection* wrapper = model(modelName);
    if (wrapper == nullptr || address.isEmpty() || topLevelItemCount() >= kListRowsMax) {
        return kMmsxListFailed;  // the empty address names the model itself, no parameter
    }
    ExplorerModelData* data = nullptr;
    const int r = wrapper->getModelData(address, &data);
    if (r < 0 || data == nullptr) {
        return kMmsxListFailed;
    }
    int made = 0;
    // From here the row is in charge of the data and releases it when deleted, also on the failure
    // path below.
    auto* row = new MonitoringParameterListItem(data, this, &made);
    if (made < 0) {
        delete row;
        return kMmsxListFailed;
    }
    // Making the row current runs modelitemChanged, so the slider binds to the new row if it is an
    // integer.
    setCurrentItem(row);
    row->setSelected(true);
    return r;
}

// Opens the index dialog with the indexes of an existing row. "M/a:2/b:0" splits into model M, the
// names a and b and the start indexes 2 and 0. What the user picks is added as further rows; the
// given row stays.
int MonitoringParameterList::readdressItem(MonitoringParameterListItem* row)
{
    if (row == nullptr) {
        return kMmsxListFailed;
    }
    QStringList parts = mmsxAddressParts(row->text(kColAddress));
    if (parts.isEmpty()) {
        return kMmsxListFailed;
    }
    const QString modelName = parts.takeFirst();
    if (model(modelName) == nullptr) {
        return kMmsxListFailed;
    }
    QStringList names;
    std::vector<unsigned> indices;
    for (const QString& part : parts) {
        const QStringList pair = part.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        bool ok = false;
        // Each part has to be a name, one colon and an unsigned number. With more or fewer colons
        // ok keeps its false, so this one test catches both a wrong shape and a bad number.
        const unsigned index = pair.size() == 2 ? pair[1].toUInt(&ok) : 0u;
        if (!ok) {
            return kMmsxListFailed;
        }
        names.push_back(pair[0]);
        indices.push_back(index);
    }
    const QStringList addresses =
        expandAddress(1, modelName, names.join(QLatin1Char('/')), indices, static_cast<int>(names.size()));
    for (const QString& a : addresses) {
        const int r = addItem(modelName, a);
        if (r < 0) {
            return r;
        }
    }
    return 0;
}

// Makes the cell editable just long enough to open the editor. An open editor does not need the
// flag any more, and without it the view's own triggers cannot start an edit that m_edited knows
// nothing about.
int MonitoringParameterList::editValue(MonitoringParameterListItem* row)
{
    if (row == nullptr) {
        return kMmsxListFailed;
    }
    const Qt::ItemFlags flags = row->flags();
    row->setFlags(flags | Qt::ItemIsEditable);
    m_edited = row;
    editItem(row, kColCurrent);
    row->setFlags(flags);
    return 0;
}

// Takes over when the line edit reports the end of input, and writes the text to the row kept in
// m_edited. The delegate itself writes nothing to the model, so this is where the cell gets its
// final text.
void MonitoringParameterList::currentDataEdited()
{
    MonitoringParameterListItem* row = mmsxRow(m_edited);
    if (row == nullptr) {
        return;
    }
    m_edited = nullptr;  // Return and the loss of focus both finish: one write
    const QString typed = m_delegate->editorText();
    const int code = row->typeCode();
    HVariant value;
    bool parsed = true;
    // The mask 0x3F covers the codes 1 to 32. In hex mode such texts are read with base 0, which
    // goes by the prefix: "0x1F" and "31" both give 31, while "010" is octal and gives 8.
    if ((code & 0x3F) != 0 && MonitoringParameterListItem::hexMode()) {
        const qlonglong n = QString::fromLocal8Bit(typed.toLocal8Bit()).trimmed().toLongLong(&parsed, 0);
        if ((code & 7) != 0) {
            // The cast keeps the low 32 bits, so 0xFFFFFFFF typed for a signed parameter arrives
            // as -1.
            value = HVariant(static_cast<std::int32_t>(n));
        } else {
            value = HVariant(static_cast<std::uint32_t>(n));
        }
    } else {
        value = textToValue(typed, code);
    }
    // Text that is no number is not offered to the data at all; it ends in the same failure as a
    // refused write.
    const int r = parsed ? row->data()->setValue(value) : kMmsxListFailed;
    if (r < 0) {
        // Draws the data's present value over the refused text.
        row->setHexMode(MonitoringParameterListItem::hexMode());
    } else {
        // The typed form wins: a change notice during the write may have redrawn the cell already,
        // and this puts the user's text back.
        row->setText(kColCurrent, typed);
    }
}

// Adds the address last copied with Ctrl+C in this list; the system clipboard plays no part. The
// address has its indexes already, so no dialog appears.
int MonitoringParameterList::pasteAddress()
{
    const QStringList parts = mmsxAddressParts(m_copied);
    if (parts.isEmpty() || topLevelItemCount() >= kListRowsMax) {
        return kMmsxListFailed;
    }
    IExplorerModelDataCollection* wrapper = model(parts.first());
    if (wrapper == nullptr) {
        return kMmsxListFailed;
    }
    ExplorerModelData* data = nullptr;
    if (wrapper->getModelData(m_copied, &data) < 0 || data == nullptr) {
        return kMmsxListFailed;
    }
    int made = 0;
    auto* row = new MonitoringParameterListItem(data, this, &made);
    if (made < 0) {
        delete row;
        return kMmsxListFailed;
    }
    setCurrentItem(row);
    return 0;
}

int MonitoringParameterList::refreshAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (MonitoringParameterListItem* r = row(i)) {
            (void)r->updateAll();
        }
    }
    return 0;
}

int MonitoringParameterList::writeList(QIODevice* file)
{
    QTextStream out(file);
    // readList decodes the lines as UTF-8, so the codec here has to stay the same.
    out.setCodec("UTF-8");
    for (int i = 0; i < topLevelItemCount(); ++i) {
        out << topLevelItem(i)->text(kColAddress) << '\n';
    }
    // The text stream flushes its buffer when it is destroyed on return, so the device has all
    // bytes before mmsxWriteListFile commits.
    return 0;
}

// Adds the addresses of a list file to the rows already there. It answers 1 when it got through
// all lines, 0 when a line without any address part ended the reading, and a negative value when
// the text was refused. The size, line count and line length are checked before the first row is
// made, so a refused file leaves the list as it was.
int MonitoringParameterList::readList(QIODevice* file, QString* why)
{
    if (file == nullptr) {
        return kMmsxListFailed;
    }
    // One byte past the bound tells a larger text from one that fits.
    const QByteArray text = file->read(kListFileMax + 1);
    if (text.size() > kListFileMax) {
        if (why != nullptr) {
            *why = tr("The file is larger than a list file can be (%1 bytes at most): nothing was read.")
                       .arg(kListFileMax);
        }
        return kMmsxListFailed;
    }
    QList<QByteArray> lines;
    if (!text.isEmpty()) {
        lines = text.split('\n');
        // "a\nb\n" splits into a, b and an empty text. The last would count as a line and, as an
        // empty one, end the reading early.
        if (text.endsWith('\n')) {
            lines.removeLast();  // the last line's end starts no line
        }
    }
    if (lines.size() > kListRowsMax) {
        if (why != nullptr) {
            *why = tr("The file has %1 lines; a list holds at most %2 rows: nothing was read.")
                       .arg(lines.size())
                       .arg(kListRowsMax);
        }
        return kMmsxListFailed;
    }
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        // Takes off the carriage return of files with Windows line ends, which would otherwise
        // become part of the address.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.size() > kListAddressMax) {
            if (why != nullptr) {
                *why = tr("Line %1 is longer than an address can be (%2 characters at most): nothing was read.")
                           .arg(i + 1)
                           .arg(kListAddressMax);
            }
            return kMmsxListFailed;
        }
    }
    // Lines that do not resolve are skipped silently (one count in the log,
    // never a line each: a file may hold thousands).
    int left = 0;
    // Counts lines that name an unknown model or parameter; they do not change the result, while
    // left counts those met after the list was full.
    int skipped = 0;
    int result = 1;
    for (const QByteArray& bytes : lines) {
        QString modelName;
        QString address;
        // An empty line, or one of slashes alone, ends the list; what follows it is not looked at.
        if (parseListLine(QString::fromUtf8(bytes), &modelName, &address) == 0) {
            result = 0;
            break;
        }
        // Tested here although addItem has the same limit, so that a full list is told apart from
        // an address that does not resolve. Rows present before the file was opened count towards
        // the limit.
        if (topLevelItemCount() >= kListRowsMax) {
            ++left;
        } else if (addItem(modelName, address) < 0) {
            ++skipped;
        }
    }
    if (skipped > 0) {
        explorerWarning("%d list lines skipped", skipped);
    }
    if (left > 0 && why != nullptr) {
        *why = tr("The list is full (%1 rows): lines of the file not added: %2.").arg(kListRowsMax).arg(left);
    }
    return result;
}

void MonitoringParameterList::open()
{
    const QString name =
        explorerPrompts().fileName(this, tr("Open File"), QStringLiteral("./"), mmsxListFilter(), false);
    if (name.isEmpty()) {
        return;
    }
    (void)runFileAction(this, tr("Open File"), [this, &name] {
        QString why;
        const int r = mmsxReadListFile(this, name, &why);
        // The name is remembered for save() only after a complete reading. With an answer of 0 the
        // rows read so far stay in the list, but Save will not write over that file.
        if (r > 0) {
            m_listFile = name;
        }
        // Filled on some successes too, as when the list became full midway, so it is tested apart
        // from the result.
        if (!why.isEmpty()) {
            explorerPrompts().message(this, tr("Open File"), QDir::toNativeSeparators(name) + QLatin1Char('\n') + why);
        }
    });
}

namespace {
bool mmsxWriteListFile(MonitoringParameterList* list, const QString& name)
{
    // No file name yet, or a cancelled file dialog. save() takes the false as its cue to ask for a
    // name.
    if (name.isEmpty()) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a write that fails
    // leaves the former file whole.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    (void)list->writeList(&file);
    // False as well when an earlier write failed, so errors inside writeList come out here.
    return file.commit();
}
}  // namespace

void MonitoringParameterList::save()
{
    // Stays false when no list file is known yet and when the write fails; both lead on to saveAs.
    bool written = false;
    // An exception was shown already: no second question follows it.
    if (runFileAction(this, tr("Save File"), [this, &written] { written = mmsxWriteListFile(this, m_listFile); }) &&
        !written) {
        saveAs();
    }
}

void MonitoringParameterList::saveAs()
{
    // An empty name is turned down by mmsxWriteListFile, so a cancel needs no test here.
    const QString name = explorerPrompts().fileName(this, tr("Save File"), QStringLiteral("./"), mmsxListFilter(), true);
    (void)runFileAction(this, tr("Save File"), [this, &name] { (void)mmsxWriteListFile(this, name); });
}

void MonitoringParameterList::toHex(bool checked)
{
    // Set before the loop, so the mode also holds for an empty list and for the rows added to it
    // later.
    MonitoringParameterListItem::setSharedHexMode(checked);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (MonitoringParameterListItem* r = row(i)) {
            r->setHexMode(checked);
        }
    }
}

void MonitoringParameterList::resetColor()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (MonitoringParameterListItem* r = row(i)) {
            r->resetValueColor();
        }
    }
}

// Sorts once and does not switch on lasting order; rows added afterwards go to the end.
void MonitoringParameterList::sortAscend() { sortItems(kColAddress, Qt::AscendingOrder); }
void MonitoringParameterList::sortDescend() { sortItems(kColAddress, Qt::DescendingOrder); }

void MonitoringParameterList::doubleClicked(QTreeWidgetItem* item, int column)
{
    MonitoringParameterListItem* r = mmsxRow(item);
    if (r == nullptr) {
        return;
    }
    // The address cell opens the index dialog, the current value its editor; the other columns do
    // nothing.
    if (column == kColAddress) {
        (void)readdressItem(r);
    } else if (column == kColCurrent) {
        (void)editValue(r);
    }
}

// Complements modelitemChanged, which sees the current row but not the size of the selection. With
// several rows selected the slider is let go, since it could move just one of them.
void MonitoringParameterList::pressed(QTreeWidgetItem* item, int)
{
    MonitoringParameterListItem* r = mmsxRow(item);
    if (r == nullptr || m_slider == nullptr) {
        return;
    }
    const int code = r->data()->getType();
    if (isIntegerType(code) && selectedItems().size() == 1) {
        (void)m_slider->bind(r->data());
    } else {
        (void)m_slider->bind(nullptr);
    }
}

void MonitoringParameterList::modelitemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (m_slider == nullptr) {
        return;
    }
    // Reached by mouse, by keyboard and when the last row goes; a null current item makes mmsxRow
    // answer null and unbinds the slider.
    MonitoringParameterListItem* r = mmsxRow(current);
    (void)m_slider->bind(r != nullptr && isIntegerType(r->data()->getType()) ? r->data() : nullptr);
}

// Clears m_edited first if it names this row, since currentDataEdited would otherwise follow a
// pointer to a deleted item.
void MonitoringParameterList::deleteRow(MonitoringParameterListItem* r)
{
    if (r == m_edited) {
        m_edited = nullptr;
    }
    delete r;
}

void MonitoringParameterList::keyPressEvent(QKeyEvent* event)
{
    // Delete and Ctrl+V stand before the test for a current row: deletion works on the selection,
    // and pasting has to work in an empty list too.
    if (event->key() == Qt::Key_Delete) {
        // Works on a copy of the selection, as each deletion changes the live one.
        const QList<QTreeWidgetItem*> selected = selectedItems();
        for (QTreeWidgetItem* item : selected) {
            if (auto* r = dynamic_cast<MonitoringParameterListItem*>(item)) {
                deleteRow(r);
            } else {
                delete item;
            }
        }
        return;
    }
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
        (void)pasteAddress();
        return;
    }
    if (MonitoringParameterListItem* r = mmsxRow(currentItem())) {
        // Compared by text and not by key code, so plus and minus count from the keypad and from
        // any keyboard layout.
        const QString t = event->text();
        if (t == QLatin1String("+")) {
            (void)r->increment();
            return;
        }
        if (t == QLatin1String("-")) {
            (void)r->decrement();
            return;
        }
        if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
            m_copied = r->text(kColAddress);
            return;
        }
        if (event->key() == Qt::Key_F1) {
            (void)readdressItem(r);
            return;
        }
        if (event->key() == Qt::Key_F2) {
            (void)editValue(r);
            return;
        }
        // Used up here on purpose: passed on, Return would reach MMSExplorer::keyPressEvent and
        // add the current leaf of the model tree.
        if (event->key() == Qt::Key_Return) {
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// Every drag may enter; dropEvent sorts out what it can use.
void MonitoringParameterList::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void MonitoringParameterList::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);
    // The base class may turn down the position for data it does not know, so the acceptance has
    // to follow it.
    event->acceptProposedAction();
}

// Takes two kinds of drop: a leaf from the model tree, which becomes new rows through
// addParameter, and rows of this list being moved. Anything else is ignored.
void MonitoringParameterList::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime != nullptr && mime->hasFormat(QStringLiteral("tamrik/modelnode"))) {
        QString modelName;
        QString address;
        QString depth;
        bool ok = readModelNodePayload(mime->data(QStringLiteral("tamrik/modelnode")), &modelName, &address, &depth);
        // toUInt sets ok to false for a depth that is no number, so one flag covers both the
        // payload and the depth.
        const unsigned n = ok ? depth.toUInt(&ok) : 0u;
        if (ok) {
            (void)addParameter(modelName, address, n);
        } else {
            explorerWarning("dropped model node data unreadable");
        }
        event->acceptProposedAction();
        return;
    }
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // Without the drop flag the moved row cannot become a child of the row under the mouse. The
    // list has to stay flat, because refreshing, saving and the hex switch visit top-level items
    // only.
    if (QTreeWidgetItem* under = itemAt(event->pos())) {
        under->setFlags(under->flags() & ~Qt::ItemIsDropEnabled);
    }
    QTreeWidget::dropEvent(event);
}

// ---------------------------------------------------------------------------
// Payloads and list lines

QByteArray writeModelNodePayload(const QString& model, const QString& address, const QString& depth)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order model, address, depth is what the reader expects. The text "ab" goes out as the
    // count 4 followed by two 16-bit characters.
    out << model << address << depth;
    return bytes;
}

// Reads the three texts by hand and checks each count against the bytes that are left. Outputs are
// filled one by one, so after a false answer the first ones may be set already; use them only on
// true. Bytes after the third text are ignored.
bool readModelNodePayload(const QByteArray& data, QString* model, QString* address, QString* depth)
{
    // Each text: a 32-bit big-endian byte count (0xFFFFFFFF a null text),
    // then that many bytes of UTF-16 big-endian; a count that is odd or
    // runs past the data ends the reading.
    QString* out[3] = {model, address, depth};
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qint64 size = data.size();
    qint64 at = 0;
    for (QString* text : out) {
        if (size - at < 4) {
            return false;
        }
        const std::uint32_t bytes = (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
                                    (std::uint32_t(p[at + 2]) << 8) | std::uint32_t(p[at + 3]);
        at += 4;
        QString value;
        if (bytes != 0xFFFFFFFFu) {
            // Compared in 64 bits, so a huge count cannot wrap round, and before the reserve, so
            // it cannot claim memory either. An odd count would split a 16-bit character.
            if ((bytes & 1u) != 0 || static_cast<qint64>(bytes) > size - at) {
                return false;
            }
            value.reserve(static_cast<int>(bytes / 2));
            for (std::uint32_t i = 0; i < bytes; i += 2) {
                // The high byte comes first: 0x00 and 0x61 make 0x0061, the letter a.
                value.append(QChar(static_cast<ushort>((p[at + i] << 8) | p[at + i + 1])));
            }
            at += bytes;
        }
        if (text != nullptr) {
            *text = value;
        }
    }
    return true;
}

// Splits a line into the model name and the rest: "/M/a:0/b:1" gives M and "a:0/b:1". The answer
// is 0 for a line without any part and 1 otherwise. A line with a model name alone also gives 1,
// with an empty address, which addItem then refuses.
int parseListLine(const QString& line, QString* model, QString* address)
{
    QStringList parts = mmsxAddressParts(line);
    if (parts.isEmpty()) {
        return 0;
    }
    const QString first = parts.takeFirst();
    if (model != nullptr) {
        *model = first;
    }
    if (address != nullptr) {
        *address = parts.join(QLatin1Char('/'));
    }
    return 1;
}

}  // namespace UI
