/*
 * Presents the library items of one console bank as a table model and carries edits, drags, drops,
 * copies and deletes back to that bank. The cached rows in m_rows are the shared state: data() and
 * flags() answer from them, and setData() writes through to the item and then refreshes the cached
 * row. The bank's own list, looked up by bank number at each use, supplies folder, count, rescan
 * and removal, and a missing list makes those calls fail or answer empty. Rescanning the list and
 * reloading the rows are separate steps, so a change in the bank's files reaches the table only
 * after reload(). Drops run as one batch, which is committed before the list is rescanned.
 */
#include "ZorvanEditorQZModelLibrary.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorSeams.h"

#include "DragDrop/ZorvanEditorDragDrop.h"

#include "fsw.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>

namespace ZORVAN {

namespace {

// Parses the cached date text back into a QDateTime for sorting. As plain text "02/01/2024 ..."
// would sort before "12/31/2023 ...", since the month comes first; as a QDateTime it sorts after
// it.
const char* const kZqmlDateFormat = "MM/dd/yyyy HH:mm:ss";

// A value without text gives a null QString instead of passing a null pointer on; the bytes are
// taken as UTF-8.
QString zqmlText(const HVariant& value)
{
    const char* text = value.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Why the console could not recall the item file at path; empty when it
// could, or when the file does not open as an item (the store decides then).
QString zqmlRecallRefusal(const QFileInfo& file)
{
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    const QByteArray name = QFile::encodeName(file.fileName());
    // Declared before the item because the item is given its address: locals are destroyed in
    // reverse order, so the fields outlive the item.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    std::string why;
    // The order matters: checkRecall() runs only once create() and open() have succeeded, and why
    // is used only when checkRecall() fails. Every other outcome returns the empty text, which
    // importFiles() reads as no objection.
    if (hlib_failed(item.create(&fields, folder.constData())) || hlib_failed(item.open(name.constData(), true)) ||
        !hlib_failed(item.checkRecall(&why))) {
        return QString();
    }
    return QString::fromStdString(why);
}

// Sample texts by column, in the order of the header texts set in the constructor; the null
// entries stand where the header text is empty. defaultColumnWidth() hands the table on, so a
// column added or moved must change both lists together.
const char* const kZqmlTemplates[9] = {nullptr,     "WWTITLEWW",   nullptr,     "WWCATEGORYWW", "WWICONWW",
                                       "WWCOLORWW", "WWRATINGWW", "WWCOMMENT", "WWWW/WW/WW"};

}  // namespace

// Every bank number other than 0 is taken as 1, so m_bank is always 0 or 1. The rows are read here
// only for Rows::Read; otherwise the table stays empty until reload().
ZorvanEditorQZModelLibrary::ZorvanEditorQZModelLibrary(int bank, QObject* parent, Rows rows)
    : ZorvanEditorAbstractQZModel(parent), m_bank(bank == 0 ? 0 : 1), m_rows(0, 0, 0)
{
    m_headerTexts = QStringList{QString(),          QStringLiteral("Title"), QString(),
                                QStringLiteral("Category"), QStringLiteral("Icon"), QStringLiteral("Color"),
                                QStringLiteral("Rate"),     QStringLiteral("Comment"), QStringLiteral("Date")};
    m_protectColumn = kColumnProtect;
    m_dragColumn = kColumnTitle;
    m_rows.bank = m_bank;
    if (rows == Rows::Read) {
        (void)m_rows.reload();
    }
}

ZorvanEditorQZModelLibrary::~ZorvanEditorQZModelLibrary() = default;

// Rows have no children, so a valid parent answers 0, as Qt expects of a flat table.
int ZorvanEditorQZModelLibrary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.rows.size());
}

// The bounds check for the whole model: a negative or too large row gives null, and callers test
// for that. The pointer leads into m_rows.rows, so it must not be kept across a reload.
const LibraryItemCache* ZorvanEditorQZModelLibrary::rowAt(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.rows.size() ? &m_rows.rows[static_cast<std::size_t>(row)]
                                                                            : nullptr;
}

// Answers in a fixed order: first the roles that hold for the whole row whatever the column (path,
// channel type, background, and the colour and tool tip of a damaged item), then the cut-off for
// damaged items, then the value by column. A new whole-row role belongs above that cut-off, or
// damaged rows will not answer it in most columns.
QVariant ZorvanEditorQZModelLibrary::data(const QModelIndex& index, int role) const
{
    const LibraryItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return QVariant();
    }
    if (role == kFilePathRole) {
        MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
        if (list == nullptr || !row->handle.isValid()) {
            return QVariant();
        }
        // The handle names the item's file: the path stays that item's
        // when the list has been rescanned under the rows, so that a reload
        // finds the same files again.
        const QString fileName = QString::fromStdString(row->handle.getName());
        // Only the last part of the handle's name is joined to the bank folder, so a name that
        // carries folders, such as "x/y.qzp", still gives "<bank folder>/y.qzp".
        return QDir(QString::fromStdString(list->getFolder())).filePath(QFileInfo(fileName).fileName());
    }
    if (role == kChannelTypeRole) {
        return QVariant(static_cast<uint>(row->channelType));
    }
    if (role == Qt::BackgroundRole) {
        // Grey follows the protect flag alone, which is why setData() reports the whole row as
        // changed when protection changes.
        return row->locked ? QVariant(QColor(QStringLiteral("#CCCCCC"))) : QVariant();
    }
    if (row->damaged && role == Qt::ForegroundRole) {
        return QVariant(QColor(QStringLiteral("#C00000")));
    }
    if (row->damaged && role == Qt::ToolTipRole) {
        return QStringLiteral("The file %1 cannot be read (%2). It is kept: a store over it sets it aside into the "
                              "Recovery folder first.")
            .arg(QString::fromStdString(row->handle.getName()), zqmlText(row->comment));
    }
    // (a damaged item shows its title and why, nothing else)
    if (row->damaged && index.column() != kColumnTitle && index.column() != kColumnComment &&
        index.column() != kColumnMark && role != Qt::ForegroundRole) {
        return QVariant();
    }
    // Display, edit and sort share one value in most columns; the rating and date columns tell
    // these roles apart themselves.
    const bool shown = role == Qt::DisplayRole || role == Qt::EditRole || role == kSortRole;
    switch (index.column()) {
    case kColumnMark:
        if (role == Qt::CheckStateRole) {
            return row->isSelected ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant(row->isSelected);
    case kColumnTitle:
        return shown ? QVariant(titleText(index.row(), *row)) : QVariant();
    case kColumnProtect:
        return shown ? QVariant(static_cast<uint>(row->locked ? 1 : 0)) : QVariant();
    case kColumnCategory:
        return shown ? QVariant(QString::fromUtf8(LibraryItemCacheList::libraryCategoryName(row->category)))
                     : QVariant();
    case kColumnIcon:
        return shown ? QVariant(zqmlText(row->icon)) : QVariant();
    case kColumnColor:
        return shown ? QVariant(zqmlText(row->color)) : QVariant();
    case kColumnRating:
        if (role == Qt::EditRole) {
            return QVariant(static_cast<uint>(row->locked ? 1 : 0));
        }
        return role == Qt::DisplayRole || role == kSortRole ? QVariant(static_cast<uint>(row->rating)) : QVariant();
    case kColumnComment:
        return shown ? QVariant(zqmlText(row->comment)) : QVariant();
    case kColumnDate:
        if (role == Qt::DisplayRole) {
            return zqmlText(row->dateText);
        }
        // Sorting gets a real date, while display keeps the item's own text unchanged.
        if (role == kSortRole) {
            return QDateTime::fromString(zqmlText(row->dateText), QLatin1String(kZqmlDateFormat));
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// Keeps the decoded title of each row, so that repeated painting and sorting do not decode the
// same bytes again. An entry is valid only while its bytes equal the item's present title, so
// edits and reloads need not clear the cache: a changed title fails the comparison and is decoded
// anew.
QString ZorvanEditorQZModelLibrary::titleText(int row, const LibraryItemCache& item) const
{
    const char* bytes = item.title.toString();
    if (bytes == nullptr) {
        return QString();
    }
    if (m_titleTexts.size() != m_rows.rows.size()) {
        m_titleTexts.resize(m_rows.rows.size());
    }
    TitleText& kept = m_titleTexts[static_cast<std::size_t>(row)];
    // A null array means the entry was never filled. An empty title is stored as an empty but not
    // null array, so it counts as kept too.
    if (kept.bytes.isNull() || std::strcmp(kept.bytes.constData(), bytes) != 0) {
        kept.bytes = QByteArray(bytes);
        kept.text = QString::fromUtf8(kept.bytes);
    }
    return kept.text;
}

// Drops are accepted even for an invalid index, which is what Qt asks about for the free area
// below the rows. Text columns can be edited only while the item is neither protected nor damaged;
// protect and rating get no item editor and change through setData() calls.
Qt::ItemFlags ZorvanEditorQZModelLibrary::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    if (!index.isValid()) {
        return f;
    }
    switch (index.column()) {
    case kColumnMark:
        return f | Qt::ItemIsUserCheckable;
    case kColumnTitle:
    case kColumnCategory:
    case kColumnIcon:
    case kColumnColor:
    case kColumnComment: {
        const LibraryItemCache* row = rowAt(index.row());
        return row != nullptr && !row->locked && !row->damaged ? (f | Qt::ItemIsEditable) : f;
    }
    default:
        return f;
    }
}

bool ZorvanEditorQZModelLibrary::isProtected(const QModelIndex& index) const
{
    const LibraryItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    return row != nullptr && row->locked;
}

// Refreshes one cached row from its item after a write. It works on a copy, so a failed read
// leaves the old row standing, and it replaces the row in place, so references to that element,
// such as the one in setData(), stay usable.
void ZorvanEditorQZModelLibrary::rereadRow(int row, bool failed)
{
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
    if (list == nullptr || rowAt(row) == nullptr) {
        return;
    }
    LibraryItemCache fresh = m_rows.rows[static_cast<std::size_t>(row)];
    if (failed) {
        // A write whose save failed leaves the value in the item's memory:
        // the item is read from its file again (the save released it).
        (void)list->loadItem(fresh.handle);
    }
    if (!hlib_failed(LibraryItemCacheListForManager::readItem(*list, fresh))) {
        // The mark is the user's choice in this table, so it is carried over from the old row
        // rather than taken from the item read.
        fresh.isSelected = m_rows.rows[static_cast<std::size_t>(row)].isSelected;
        m_rows.rows[static_cast<std::size_t>(row)] = fresh;
    }
}

// Each case first compares with the present value and returns false without writing when nothing
// would change. Mark and protect finish on their own; the other columns set written and share the
// tail, which rereads the row and emits dataChanged only if the write succeeded.
bool ZorvanEditorQZModelLibrary::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.column() < 0 || rowAt(index.row()) == nullptr) {
        return false;
    }
    const int r = index.row();
    LibraryItemCache& row = m_rows.rows[static_cast<std::size_t>(r)];
    // setLibraryItemInfo() takes title, comment and category together, so editing one of them must
    // pass the present values of the other two. The byte arrays are locals so that their
    // constData() pointers hold through the call.
    const QByteArray title = zqmlText(row.title).toUtf8();
    const QByteArray comment = zqmlText(row.comment).toUtf8();
    const char* category = LibraryItemCacheList::libraryCategoryCompactName(row.category);
    // Starts as a failure code, so a case that left it unset would be treated as a failed write.
    HResult written = 0x80000000u;
    switch (index.column()) {
    case kColumnMark:
        if (value.toBool() == row.isSelected) {
            return false;
        }
        // The mark lives only in the cached row and nothing is written to the item. It is stored
        // before the signals go out, so a slot that asks the model sees the new state.
        row.isSelected = value.toBool();
        Q_EMIT changeMarking(index);
        Q_EMIT dataChanged(index, index);
        return true;
    case kColumnTitle: {
        if (value.toString() == data(index, Qt::DisplayRole).toString()) {
            return false;
        }
        const QByteArray text = value.toString().toUtf8();
        written = LibraryItemCacheList::setLibraryItemInfo(m_bank, row.handle, text.constData(), comment.constData(),
                                                           category);
        break;
    }
    case kColumnProtect: {
        // A request for the state the row already has is refused, so no write takes place.
        if (isProtected(index) == value.toBool()) {
            return false;
        }
        written = m_rows.setProtect(r, value.toBool());
        if (hlib_failed(written)) {
            rereadRow(r, true);
            return false;
        }
        // The whole row greys or ungreys.
        Q_EMIT dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
        return true;
    }
    case kColumnCategory: {
        bool ok = false;
        const uint id = value.toUInt(&ok);
        // A value that is not a number is refused before anything is written, as is the category
        // the item already has.
        if (!ok || static_cast<std::int32_t>(id) == row.category) {
            return false;
        }
        written = LibraryItemCacheList::setLibraryItemInfo(m_bank, row.handle, title.constData(), comment.constData(),
                                                           LibraryItemCacheList::libraryCategoryCompactName(
                                                               static_cast<std::int32_t>(id)));
        break;
    }
    case kColumnIcon:
    case kColumnColor: {
        if (value.toString() == data(index, Qt::DisplayRole).toString()) {
            return false;
        }
        const QByteArray text = value.toString().toUtf8();
        written = index.column() == kColumnIcon
                      ? LibraryItemCacheListForManager::setItemIcon(m_bank, row.handle, text.constData())
                      : LibraryItemCacheListForManager::setItemColor(m_bank, row.handle, text.constData());
        break;
    }
    case kColumnRating: {
        bool ok = false;
        const uint stars = value.toUInt(&ok);
        if (!ok || static_cast<std::int32_t>(stars) == row.rating) {
            return false;
        }
        // Values 0 to 3 are stored as they are and anything higher is stored as 0: 3 stays 3, 4
        // becomes 0.
        written = m_rows.setRatingAt(r, stars <= 3 ? static_cast<std::int32_t>(stars) : 0);
        break;
    }
    case kColumnComment: {
        if (value.toString() == data(index, Qt::DisplayRole).toString()) {
            return false;
        }
        const QByteArray text = value.toString().toUtf8();
        written = LibraryItemCacheList::setLibraryItemInfo(m_bank, row.handle, title.constData(), text.constData(),
                                                           category);
        break;
    }
    default:
        return false;
    }
    // What the item holds now, whether the write went through or not.
    rereadRow(r, hlib_failed(written));
    if (hlib_failed(written)) {
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

// Builds the drag payload from the dragged cells. Only cells of m_dragColumn count, so a row
// selected across all its columns yields one item instead of one per cell.
QMimeData* ZorvanEditorQZModelLibrary::mimeData(const QModelIndexList& indexes) const
{
    QList<FileManagerDragItem> items;
    for (const QModelIndex& index : indexes) {
        if (index.row() < 0 || index.column() != m_dragColumn || index.model() != this) {
            continue;
        }
        const QString path = filePath(index);
        const LibraryItemCache* row = rowAt(index.row());
        // Rows whose file is gone and damaged items are left out of the drag; the other selected
        // rows still go.
        if (path.isEmpty() || !QFileInfo(path).isFile() || row == nullptr || row->damaged) {
            continue;
        }
        FileManagerDragItem item;
        item.path = path;
        item.name = dragFileName(index.data(Qt::DisplayRole).toString(), QStringLiteral(".qzp"));
        item.isProtected = isProtected(index);
        items.append(item);
    }
    if (items.isEmpty()) {
        // With null Qt's views start no drag at all, so an empty payload is never offered to a
        // drop target.
        return nullptr;
    }
    // Ownership passes to the caller, as is usual for mimeData() in Qt.
    auto* payload = new ZorvanEditorFileManagerMimeData;
    (void)payload->setItems(ZorvanEditorFileManagerMimeData::kKindConsoleLibrary, items);
    return payload;
}

// Removes the item through the bank's list and returns that list's result as an int; 0x80000000 as
// an int is negative and marks failure. The cached rows are not touched here, so row numbers hold
// until the next reload().
int ZorvanEditorQZModelLibrary::removeItem(int row)
{
    const LibraryItemCache* cached = rowAt(row);
    // (a damaged item's file is never deleted here)
    if (cached == nullptr || !cached->handle.isValid() || cached->damaged) {
        return static_cast<int>(0x80000000u);
    }
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
    if (list == nullptr) {
        return static_cast<int>(0x80000000u);
    }
    return static_cast<int>(list->removeItem(cached->handle));
}

QString ZorvanEditorQZModelLibrary::folderPath() const
{
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
    return list != nullptr ? QString::fromStdString(list->getFolder()) : QString();
}

// The list is checked before the reset begins, so a missing bank leaves the table as it was. Once
// begun, the reset is always ended, even if reading fails, because Qt needs the two calls paired.
// Views drop their selection and indexes on a reset, so a caller who wants the selection back must
// save it first.
HResult ZorvanEditorQZModelLibrary::reload()
{
    if (LibraryItemCacheListForManager::libraryListOf(m_bank) == nullptr) {
        return 0x80000000u;
    }
    beginResetModel();
    m_rows.bank = m_bank;
    const HResult r = m_rows.reload();
    endResetModel();
    return r;
}

// Has the bank's list look at its folder again; the cached rows are not reread here, which is the
// job of reload().
HResult ZorvanEditorQZModelLibrary::rescan()
{
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
    if (list == nullptr) {
        return 0x80000000u;
    }
    (void)list->rescan();
    return 0;
}

bool ZorvanEditorQZModelLibrary::canAddItems(int count) const
{
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(m_bank);
    if (list == nullptr || count < 0) {
        return false;
    }
    // The sum is made in 64 bits so that a huge count cannot overflow and pass the limit. Reaching
    // kMaxItems exactly is allowed.
    return static_cast<std::int64_t>(list->getCount()) + count <= LibraryItemCacheList::kMaxItems;
}

// Runs in three steps: each file is checked and its copy prepared in the batch, the batch is
// committed, and the results are corrected for copies that were not placed. Every .qzp item
// appends one entry to importedPaths, empty if it was not stored; other files append nothing, so
// the entries need not line up with items.
HResult ZorvanEditorQZModelLibrary::importFiles(const QList<FileManagerDragItem>& items, bool move,
                                               QStringList& importedPaths)
{
    // One batch for the drop: every copy's data, then their names and one
    // flush of the bank folder, before the drop answers; a move's source
    // goes once its copy stands.
    ZorvanEditorBankCopyBatch batch(folderPath());
    ZorvanEditorDragDrop::BankStoreCount count;
    count.batch = &batch;
    // The caller's list may already hold paths; only entries from this index on belong to this
    // call and may be cleared below.
    const int first = importedPaths.size();
    // The item's file name by the name of its copy in the bank.
    QHash<QString, QString> dropped;
    for (const FileManagerDragItem& item : items) {
        const QFileInfo info(item.path);
        // The suffix is compared in lower case, so "A.QZP" is accepted as well.
        if (item.path.isEmpty() || info.suffix().toLower() != QLatin1String("qzp")) {
            continue;
        }
        QString target;
        // Asked before the store, so an item the console could not recall is never copied and a
        // move leaves its source in place.
        const QString refusal = zqmlRecallRefusal(info);
        if (!refusal.isEmpty()) {
            tellAfterDrop(QStringLiteral("The library item \"%1\" was not stored: %2.").arg(info.fileName(), refusal));
        } else {
            QStringList refused;
            (void)ZorvanEditorDragDrop::storeLibraryFileInBank(static_cast<std::uint32_t>(m_bank),
                                                               info.absoluteFilePath(), move ? 2 : 1, target, &count,
                                                               &refused);
            // ("<file> <reason>" each)
            for (const QString& line : refused) {
                // Cuts the file name and the blank after it from the line: for "a.qzp disk full"
                // the name has 5 characters, so mid(6) leaves "disk full".
                tellAfterDrop(QStringLiteral("The library item \"%1\" was not stored: %2.")
                                  .arg(info.fileName(), line.mid(info.fileName().size() + 1)));
            }
            if (!target.isEmpty()) {
                // A copy may bear another name in the bank than the dropped file, so this lets a
                // later commit failure be reported under the name the user dropped.
                dropped.insert(QFileInfo(target).fileName(), info.fileName());
            }
        }
        importedPaths.append(target);
    }
    QStringList placed;
    if (hlib_failed(batch.commit(&placed))) {
        // Not in the bank: a move keeps its file.
        for (const QString& name : batch.notPlaced()) {
            // A name not found in dropped is shown as it is.
            tellAfterDrop(QStringLiteral("The library item \"%1\" was not stored: %2.")
                              .arg(dropped.value(name, name), batch.reason()));
        }
    }
    // A copy the batch could not place was not stored.
    for (int i = first; i < importedPaths.size(); ++i) {
        // Before the commit a target path is only a promise. It is kept only if the commit lists
        // it as placed, so callers can take a path that is not empty as a stored item.
        if (!importedPaths.at(i).isEmpty() && !placed.contains(importedPaths.at(i))) {
            importedPaths[i].clear();
        }
    }
    (void)rescan();
    return 0;
}

// Names are turned into the platform's file name encoding for the C function, and the arrays stay
// alive through the call. Any failure is returned as the one general code 0x80000000.
HResult ZorvanEditorQZModelLibrary::copyFile(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    return hlib_failed(fsw_copyFile(from.constData(), to.constData())) ? 0x80000000u : 0;
}

HResult ZorvanEditorQZModelLibrary::toggleProtect(const QModelIndex& index)
{
    const LibraryItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return 0x80000000u;
    }
    (void)m_rows.setProtect(index.row(), !row->locked);
    return 0;
}

int ZorvanEditorQZModelLibrary::defaultColumnWidth(int column)
{
    return ZorvanEditorAbstractFileModel::templateColumnWidth(column, kColumnMark, kColumnProtect, kZqmlTemplates, kColumnDate);
}

}  // namespace ZORVAN
