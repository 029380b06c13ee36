/*
 * Presents the scene numbers of one bank as a flat table and turns edits, drags, drops and
 * removals into calls on the bank's scene list. m_rows holds a snapshot of that list, which data()
 * and flags() read through rowAt(). Title, comment and protection go to the scene first and the
 * snapshot follows, whereas a mark stays in the snapshot. Changes made elsewhere show after
 * rescan() and then reload(), in that order, because reload() rebuilds the rows from what the list
 * knows. The list is looked up again for each operation and may be null, so no pointer to it is
 * kept.
 */
#include "ZorvanEditorQZModelScene.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorFileManagerMimeData.h"
#include "ZorvanEditorSeams.h"

#include "mmsf_SceneList.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ZORVAN {

namespace {

// Must describe exactly the text zqmsDate() builds, because data() parses that text back for
// sorting; a mismatch would give invalid date-times and lose the date order.
const char* const kZqmsDateFormat = "MM/dd/yyyy HH:mm:ss";

// A value without text gives an empty string, so callers need no null check of their own.
QString zqmsText(const HVariant& value)
{
    const char* text = value.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Zero-padded fields keep the text parseable by kZqmsDateFormat: 7 March 2024, 9:05:00 becomes
// "03/07/2024 09:05:00".
QString zqmsDate(const SceneItemCache& row)
{
    const ItemDateTime& t = row.timestamp;
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

// Indexed by column number, so an entry must move with its column. The null entries belong to the
// mark and state columns, which defaultColumnWidth() passes separately because their widths are
// fixed.
const char* const kZqmsTemplates[6] = {nullptr, "WWNUMBERWW", "WWTITLEWW", nullptr, "WWCOMMENTWW", "WWWW/WW/WW"};

}  // namespace

// Any bank other than 0 is stored as 1, so later lookups see just these two values.
ZorvanEditorQZModelScene::ZorvanEditorQZModelScene(int bank, QObject* parent, Rows rows)
    : ZorvanEditorAbstractQZModel(parent), m_bank(bank == 0 ? 0 : 1)
{
    // In column order; the mark and state columns have no header text.
    m_headerTexts = QStringList{QString(), QStringLiteral("No."), QStringLiteral("Title"),
                                QString(), QStringLiteral("Comment"), QStringLiteral("Date")};
    m_protectColumn = kColumnState;
    m_dragColumn = kColumnTitle;
    // Set before update(), which takes no bank argument.
    m_rows.bank = m_bank;
    if (rows == Rows::Read) {
        (void)m_rows.update(nullptr, nullptr);
    }
}

ZorvanEditorQZModelScene::~ZorvanEditorQZModelScene() = default;

// The count is the same before the first reload, when m_rows may still hold nothing; rowAt() then
// gives null and the cells are blank. A valid parent has no children, as the table is flat.
int ZorvanEditorQZModelScene::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : SceneItemCacheList::kRowCount;
}

// Checks against the rows really held, not against rowCount(). The pointer goes into m_rows, so do
// not keep it across a reload.
const SceneItemCache* ZorvanEditorQZModelScene::rowAt(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.rows.size() ? &m_rows.rows[static_cast<std::size_t>(row)]
                                                                            : nullptr;
}

// Roles that concern the whole row are answered first, whatever the column; the switch then
// handles what differs by column.
QVariant ZorvanEditorQZModelScene::data(const QModelIndex& index, int role) const
{
    const SceneItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return QVariant();
    }
    if (role == kFilePathRole) {
        MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(m_bank);
        if (list == nullptr) {
            return QVariant();
        }
        std::string folder;
        list->getPath(folder);
        std::string name;
        // Without a valid handle the name stays empty and the path denotes the folder itself,
        // which is why mimeData() also tests for a regular file.
        if (row->handle.isValid()) {
            list->getFileName(name, row->handle);
        }
        return QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name));
    }
    if (role == Qt::BackgroundRole) {
        return row->state == SceneItemCache::kProtected ? QVariant(QColor(QStringLiteral("#CCCCCC"))) : QVariant();
    }
    const bool damaged = row->state == SceneItemCache::kDamaged;
    if (damaged && role == Qt::ForegroundRole) {
        return QVariant(QColor(QStringLiteral("#C00000")));
    }
    if (damaged && role == Qt::ToolTipRole) {
        return QStringLiteral("The file of %1 cannot be read (%2). It is kept: a scene dropped or pasted here "
                              "sets it aside into the Recovery folder first.")
            .arg(zqmsText(row->numberLabel), zqmsText(row->comment));
    }
    // Number, title and comment sort by the text they show. Two-digit numbers make this work:
    // "A09" comes before "A10".
    const bool shown = role == Qt::DisplayRole || role == Qt::EditRole || role == kSortRole;
    switch (index.column()) {
    case kColumnMark:
        if (role == Qt::CheckStateRole) {
            return row->isSelected ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::EditRole ? QVariant(row->isSelected) : QVariant();
    case kColumnNumber:
        if (role == Qt::TextAlignmentRole) {
            return QVariant(static_cast<int>(Qt::AlignCenter));
        }
        return shown ? QVariant(zqmsText(row->numberLabel)) : QVariant();
    case kColumnTitle:
        return shown ? QVariant(zqmsText(row->title)) : QVariant();
    case kColumnState:
        // (a damaged number is taken and unprotected: 1)
        return role == Qt::DisplayRole || role == kSortRole
                   ? QVariant(static_cast<uint>(damaged ? SceneItemCache::kStored : row->state))
                   : QVariant();
    case kColumnComment:
        return shown ? QVariant(zqmsText(row->comment)) : QVariant();
    case kColumnDate:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return row->state != SceneItemCache::kEmpty && !damaged ? QVariant(zqmsDate(*row)) : QVariant();
        }
        // Sorting gets a real date-time, since month-first text would put 01/05/2024 before
        // 12/30/2023. Rows without a date give an invalid date-time, so the type stays the same
        // down the column.
        if (role == kSortRole) {
            return row->state != SceneItemCache::kEmpty && !damaged
                       ? QDateTime::fromString(zqmsDate(*row), QLatin1String(kZqmsDateFormat))
                       : QDateTime();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZorvanEditorQZModelScene::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    // The area outside the rows also accepts drops, because a view asks for the flags of an
    // invalid index there.
    if (!index.isValid()) {
        return f;
    }
    const SceneItemCache* row = rowAt(index.row());
    switch (index.column()) {
    case kColumnMark:
        return f | Qt::ItemIsUserCheckable;
    case kColumnTitle:
    case kColumnComment:
        // Comparing with kStored rules out empty, protected and damaged rows in one test.
        return row != nullptr && row->state == SceneItemCache::kStored ? (f | Qt::ItemIsEditable) : f;
    default:
        return f;
    }
}

bool ZorvanEditorQZModelScene::isProtected(const QModelIndex& index) const
{
    const SceneItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    return row != nullptr && row->state == SceneItemCache::kProtected;
}

// Brings the snapshot back in line with the scene after a write. A text the list cannot supply
// leaves the cached one as it was.
void ZorvanEditorQZModelScene::rereadTexts(int row, bool failed)
{
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(m_bank);
    if (list == nullptr || rowAt(row) == nullptr) {
        return;
    }
    SceneItemCache& cached = m_rows.rows[static_cast<std::size_t>(row)];
    if (failed && cached.handle.isValid()) {
        // An edit that could not be saved may stay in the scene's memory:
        // the scene is read from its file again.
        (void)list->reload(cached.handle);
    }
    HVariant title;
    HVariant comment;
    if (!hlib_failed(list->getValue(cached.handle, "Info/Title", nullptr, 0, title, 0)) &&
        title.toString() != nullptr) {
        cached.title = title;
    }
    if (!hlib_failed(list->getValue(cached.handle, "Info/Comment", nullptr, 0, comment, 0)) &&
        comment.toString() != nullptr) {
        cached.comment = comment;
    }
}

// The role is ignored; the column alone decides what is written. False means that nothing changed
// or that the write failed, and dataChanged is not emitted then.
bool ZorvanEditorQZModelScene::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || rowAt(index.row()) == nullptr) {
        return false;
    }
    const int r = index.row();
    SceneItemCache& row = m_rows.rows[static_cast<std::size_t>(r)];
    switch (index.column()) {
    case kColumnMark:
        if (value.toBool() == row.isSelected) {
            return false;
        }
        row.isSelected = value.toBool();
        Q_EMIT changeMarking(index);
        Q_EMIT dataChanged(index, index);
        return true;
    case kColumnTitle:
    case kColumnComment: {
        // Closing an editor without a change ends here, so the scene file is not written
        // needlessly.
        if (value.toString() == data(index, Qt::DisplayRole).toString()) {
            return false;
        }
        const bool isTitle = index.column() == kColumnTitle;
        const QByteArray text = value.toString().toUtf8();
        // The list call takes both texts at once, so the one not being edited is passed along from
        // the snapshot. Changing the title "Intro" to "Verse" beside the comment "slow" writes
        // "Verse" and "slow".
        const QByteArray title = isTitle ? text : zqmsText(row.title).toUtf8();
        const QByteArray comment = isTitle ? zqmsText(row.comment).toUtf8() : text;
        const HResult written =
            SceneItemCacheList::setTitleAndComment(m_bank, row.handle, title.constData(), comment.constData());
        // What the scene holds now, whether the write went through or not.
        rereadTexts(r, hlib_failed(written));
        if (hlib_failed(written)) {
            return false;
        }
        Q_EMIT dataChanged(index, index);
        return true;
    }
    case kColumnState: {
        if (isProtected(index) == value.toBool()) {
            return false;
        }
        if (hlib_failed(m_rows.setProtect(r, value.toBool()))) {
            return false;
        }
        // The whole row is announced, because protection changes the background of each cell and
        // whether title and comment can be edited.
        Q_EMIT dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
        return true;
    }
    default:
        return false;
    }
}

// The caller owns the returned payload. Null makes a Qt view start no drag.
QMimeData* ZorvanEditorQZModelScene::mimeData(const QModelIndexList& indexes) const
{
    QList<FileManagerDragItem> items;
    for (const QModelIndex& index : indexes) {
        // A view may pass several cells of a row; counting just the drag column gives one item per
        // row.
        if (index.row() < 0 || index.column() != m_dragColumn || index.model() != this) {
            continue;
        }
        FileManagerDragItem item;
        const SceneItemCache* row = rowAt(index.row());
        const QString path = filePath(index);
        if (row != nullptr && row->handle.isValid() && !path.isEmpty() && QFileInfo(path).isFile()) {
            item.path = path;
            item.name = dragFileName(index.data(Qt::DisplayRole).toString(), QStringLiteral(".qzs"));
            item.isProtected = isProtected(index);
        }
        // Appended even when the tests above failed, so a blank item holds the place. Dragging
        // A03, an empty A04 and A05 gives three items, the second one blank.
        items.append(item);
    }
    if (items.isEmpty()) {
        return nullptr;
    }
    auto* payload = new ZorvanEditorFileManagerMimeData;
    (void)payload->setItems(ZorvanEditorFileManagerMimeData::kKindConsoleScene, items);
    return payload;
}

int ZorvanEditorQZModelScene::removeItem(int row)
{
    const SceneItemCache* cached = rowAt(row);
    if (cached == nullptr) {
        return static_cast<int>(0x80000000u);
    }
    // Tested before the list, so an empty number gives 0 even when the bank has no list.
    if (cached->state == SceneItemCache::kEmpty) {
        return 0;
    }
    if (SceneItemCacheList::listOfBank(m_bank) == nullptr) {
        return static_cast<int>(0x80000000u);
    }
    return static_cast<int>(SceneItemCacheList::clear(m_bank, cached->handle));
}

QString ZorvanEditorQZModelScene::folderPath() const
{
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(m_bank);
    if (list == nullptr) {
        return QString();
    }
    std::string folder;
    list->getPath(folder);
    return QString::fromStdString(folder);
}

HResult ZorvanEditorQZModelScene::reload()
{
    beginResetModel();
    m_rows.bank = m_bank;
    (void)m_rows.update(nullptr, nullptr);
    endResetModel();
    return 0;
}

HResult ZorvanEditorQZModelScene::rescan()
{
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(m_bank);
    if (list != nullptr) {
        (void)list->rescan();
    }
    return 0;
}

// The order matters: the source is checked before the import, so a refused file leaves whatever is
// stored at the number untouched.
HResult ZorvanEditorQZModelScene::importSceneFile(int row, const QString& sourcePath, const QString& origin)
{
    // A row outside the table gives an invalid index and thus an empty text, which fails the
    // pattern below.
    const QString number = index(row, kColumnNumber).data(Qt::DisplayRole).toString();
    static const QRegularExpression pattern(QStringLiteral("\\A([A-Z])(\\d{2})\\z"));
    const QRegularExpressionMatch match = pattern.match(number);
    if (!match.hasMatch()) {
        return 0x80000000u;
    }
    // The bank takes only what its recall can take: a scene it would list
    // and then refuse to recall is refused now, and the user learns why.
    const auto* list = dynamic_cast<const MMSFUNC::SceneList*>(SceneItemCacheList::listOfBank(m_bank));
    std::string why;
    if (list != nullptr && hlib_failed(list->checkSceneFile(QFile::encodeName(sourcePath).toStdString(), &why,
                                                          QFile::encodeName(origin).toStdString()))) {
        tellAfterDrop(
            QStringLiteral("The scene dropped on %1 was not stored: %2.").arg(number, QString::fromStdString(why)));
        return 0x80000000u;
    }
    // A damaged file at the number is set aside first (never deleted), and
    // the user learns where.
    std::string damagedFile;
    // The damaged file's name is looked up before the import, for use in either message
    // afterwards.
    const SceneItemCache* cached = rowAt(row);
    if (cached != nullptr && cached->state == SceneItemCache::kDamaged && list != nullptr) {
        for (const MMSFUNC::DamagedScene& damaged : list->getDamagedScenes()) {
            damagedFile = damaged.itemName == number.toStdString() ? damaged.fileName : damagedFile;
        }
    }
    std::string setAside;
    // Just the digits are passed, so "A07" gives 7; the bank comes from m_rows.
    const HResult r = m_rows.importScene(match.captured(2).toInt(), sourcePath, &setAside);
    // Tested before the result, so a file that was moved is reported even if the import then
    // failed.
    if (!setAside.empty()) {
        tellAfterDrop(QStringLiteral("The damaged scene file \"%1\" of %2 was set aside in \"%3\".")
                          .arg(QString::fromStdString(damagedFile), number,
                               QDir::toNativeSeparators(QString::fromStdString(setAside))));
    } else if (hlib_failed(r) && !damagedFile.empty()) {
        tellAfterDrop(QStringLiteral("The scene dropped on %1 was not stored: the damaged scene file \"%2\" there "
                                     "could not be set aside.")
                          .arg(number, QString::fromStdString(damagedFile)));
    }
    return r;
}

HResult ZorvanEditorQZModelScene::toggleProtect(const QModelIndex& index)
{
    const SceneItemCache* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return 0x80000000u;
    }
    // A damaged row gets the value 0, which equals its unprotected state, so setData() leaves it
    // alone. The result is dropped: 0 from here means that the row exists, not that its protection
    // changed.
    if (row->state != SceneItemCache::kEmpty) {
        (void)setData(this->index(index.row(), kColumnState), row->state == SceneItemCache::kStored ? 1 : 0,
                      Qt::DisplayRole);
    }
    return 0;
}

int ZorvanEditorQZModelScene::defaultColumnWidth(int column)
{
    return ZorvanEditorAbstractFileModel::templateColumnWidth(column, kColumnMark, kColumnState, kZqmsTemplates, kColumnDate);
}

}  // namespace ZORVAN
