/*
 * Shows the files of a folder as table rows and writes edits of a scene's title, comment or
 * protection back into its file. Listing, the row entries and the folder watch come from the base
 * class; this code supplies the column setup and a static reader that turns one file into an
 * ItemHeader. Views then get their values from the stored headers, not from the disk. An edit runs
 * the other way: setData writes the file and then has the header read again, so the row follows
 * the file and not the typed value.
 */
#include "ZorvanEditorSceneFileModel.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFAbstractBlock.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_SceneItem.h"

#include <QColor>
#include <QFileInfo>
#include <QFile>

#include <cstdint>
#include <exception>

namespace ZORVAN {

namespace {

// Indexed by column number, so the order must match the Column enum. The null entries are the mark
// and protect columns, whose widths do not come from a text.
const char* const kZsfTemplates[6] = {nullptr, "WWFILENAMEWW", "WWTITLEWW", nullptr, "WWCOMMENTWW", "WWWW/WW/WWWW"};

QVariant zsfText(MMSFUNC::SceneItem& item, const char* key)
{
    HVariant value;
    // A key that cannot be read gives an invalid QVariant, which data() later turns into an empty
    // string.
    if (hlib_failed(item.getValue(key, nullptr, 0, value, 0))) {
        return QVariant();
    }
    return ZorvanEditorAbstractFileModel::itemText(value);
}

}  // namespace

ZorvanEditorSceneFileModel::ZorvanEditorSceneFileModel(QObject* parent) : ZorvanEditorAbstractFileModel(parent)
{
    m_nameFilters = QStringList{QStringLiteral("*.qzs"), QStringLiteral("*.qzf")};
    m_itemSuffix = QStringLiteral("qzs");
    // The reader is a static function and needs no model object, which lets the base call it away
    // from the main thread. It turns down ".qzf" files although the filter above lists them, so
    // those rows keep an empty header.
    m_headerReader = &ZorvanEditorSceneFileModel::readSceneHeader;
    m_dragColumn = kColumnTitle;
    m_protectColumn = kColumnProtect;
    // One text per column, by position; the mark and protect columns have an empty heading.
    m_headerTexts = QStringList{QString(),  QStringLiteral("FileName"), QStringLiteral("Title"),
                                QString(),  QStringLiteral("Comment"),  QStringLiteral("Date")};
}

ZorvanEditorSceneFileModel::~ZorvanEditorSceneFileModel() = default;

QVariant ZorvanEditorSceneFileModel::data(const QModelIndex& index, int role) const
{
    // The base gets the first say. The mark and file name columns have no case in the switch
    // below, so whatever commonData leaves open for them ends as an invalid QVariant.
    bool handled = false;
    const QVariant common = commonData(index, role, &handled);
    if (handled) {
        return common;
    }
    const FileEntry* entry = entryAt(index.row());
    if (entry == nullptr) {
        return QVariant();
    }
    // Tested before the column switch, so the grey covers the whole row and not just the protect
    // cell.
    if (role == Qt::BackgroundRole && isProtected(index)) {
        return QColor(QStringLiteral("#CCCCCC"));
    }
    const bool textRole = role == Qt::DisplayRole || role == Qt::EditRole || role == kSortRole;
    switch (index.column()) {
    case kColumnProtect:
        return role == Qt::DisplayRole || role == kSortRole ? QVariant(entry->protect) : QVariant();
    case kColumnDate:
        return dateData(headerOf(*entry).date, role);
    case kColumnTitle:
        if (textRole) {
            return headerOf(*entry).title.isValid() ? headerOf(*entry).title.toString() : QString();
        }
        return QVariant();
    case kColumnComment:
        if (textRole) {
            return headerOf(*entry).comment.isValid() ? headerOf(*entry).comment.toString() : QString();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZorvanEditorSceneFileModel::flags(const QModelIndex& index) const
{
    const FileEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (entry == nullptr) {
        return ZorvanEditorAbstractFileModel::flags(index);
    }
    Qt::ItemFlags f = ZorvanEditorAbstractFileModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                      Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    switch (index.column()) {
    case kColumnMark:
        f |= Qt::ItemIsUserCheckable;
        break;
    case kColumnFileName:
        if (mayRename(*entry)) {
            f |= Qt::ItemIsEditable;
        }
        break;
    case kColumnTitle:
    case kColumnComment:
        // The protect column gets no edit flag at all: it is changed through toggleProtect, which
        // calls setData directly.
        if (entry->headerRead && isItemRow(*entry) && !isProtected(index)) {
            f |= Qt::ItemIsEditable;
        }
        break;
    default:
        break;
    }
    return f;
}

bool ZorvanEditorSceneFileModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // An index of another model, such as a sorting proxy, may carry a different row number and
    // would change the wrong file, so it is refused.
    FileEntry* entry = index.isValid() && index.model() == this ? entryAt(index.row()) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    const int column = index.column();
    if (!entry->headerRead && column != kColumnMark && column != kColumnFileName) {
        return false;  // its protection is not known yet
    }
    bool written = false;
    switch (column) {
    case kColumnMark:
        // An unchanged mark returns before anything is emitted, so listeners hear of real changes
        // only.
        if (value.toBool() == entry->marked) {
            return false;
        }
        entry->marked = value.toBool();
        Q_EMIT changeMarking(index);
        written = true;
        break;
    case kColumnFileName:
        written = renameFile(index.row(), value.toString(), {QStringLiteral("qzs"), QStringLiteral("qzf")});
        break;
    case kColumnTitle:
    case kColumnProtect:
    case kColumnComment:
        (void)stopWatching();
        written = writeSceneHeaderValue(infoOf(*entry), column, value);
        // Done whether or not the write succeeded, so that the row shows what the file holds now.
        rereadHeader(index.row());
        (void)startWatching(false);
        break;
    default:
        return false;
    }
    if (written) {
        // Protection also decides the background and the edit flags of other cells, so the whole
        // row has to be repainted.
        if (column == kColumnProtect) {
            Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        } else {
            Q_EMIT dataChanged(index, index);
        }
    }
    return written;
}

int ZorvanEditorSceneFileModel::toggleProtect(const QModelIndex& index)
{
    (void)setData(index, QVariant(isProtected(index) ? 0u : 1u), Qt::EditRole);
    return 0;
}

bool ZorvanEditorSceneFileModel::loadEntries(bool drives)
{
    rebuildEntries(drives);
    return true;
}

bool ZorvanEditorSceneFileModel::isProtected(const QModelIndex& index) const
{
    const FileEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    return entry != nullptr && entry->protect != 0 && entry->protect != 1;
}

int ZorvanEditorSceneFileModel::defaultColumnWidth(int column)
{
    return templateColumnWidth(column, kColumnMark, kColumnProtect, kZsfTemplates, kColumnDate);
}

ZorvanEditorAbstractFileModel::ItemHeader ZorvanEditorSceneFileModel::readSceneHeader(const QFileInfo& file)
{
    // Memory running out while a file is read ends here: the file is listed
    // unread and the listing goes on.
    const auto read = [&file]() -> ItemHeader {
        ItemHeader header;
        // Size and suffix are checked before the file is opened; a file turned down here returns
        // with loaded not set.
        if (!itemFileWithinReadBound(file) || file.suffix().toLower() != QLatin1String("qzs")) {
            return header;
        }
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        // Declared before item, which is given a pointer to it: locals are destroyed in reverse
        // order, so the collection outlives the item.
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::SceneItem item;
        if (hlib_failed(item.create(&fields, folder.constData())) ||
            hlib_failed(item.open("", name.constData(), false))) {
            return header;
        }
        header.loaded = true;
        header.title = zsfText(item, "Info/Title");
        header.comment = zsfText(item, "Info/Comment");
        // These are display values, not the stored ones: 2 for protected, 1 for a scene that is
        // not. That keeps 0 free for rows that are no scene.
        header.protect = item.isProtected() ? 2 : 1;
        // The result of getTimeStamp is ignored, so the stamp starts as a valid date: if the call
        // leaves it untouched, the row shows 1 January 2000.
        FILECACHE::DateTime stamp;
        stamp.year = 2000;
        stamp.month = 1;
        stamp.day = 1;
        (void)item.getTimeStamp(stamp, true);
        header.date = dateText(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
        return header;
    };
    try {
        return read();
    } catch (const std::exception&) {
        return ItemHeader();
    }
}

bool ZorvanEditorSceneFileModel::writeSceneHeaderValue(const QFileInfo& file, int column, const QVariant& value)
{
    // The file is read whole before it is written: memory running out ends
    // here, with the file as it was.
    const auto write = [&file, column, &value]() -> bool {
        if (!itemFileWithinReadBound(file) || file.suffix().toLower() != QLatin1String("qzs")) {
            return false;
        }
        // With other columns ruled out here, the choice of key further down can take anything that
        // is not the title as the comment.
        if (column != kColumnTitle && column != kColumnProtect && column != kColumnComment) {
            return false;
        }
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::SceneItem item;
        // A file that does not open whole is never written.
        if (hlib_failed(item.create(&fields, folder.constData())) || item.open("", name.constData(), true) != 0) {
            return false;
        }
        HResult r = 0;
        if (column == kColumnProtect) {
            // The file takes 1 or 0, not the 2 or 1 shown in the column. Toggling a row that shows
            // 2 passes 0u, which is stored as 0.
            r = item.setValue("Info/Protect", nullptr, 0,
                              HVariant(static_cast<std::uint32_t>(value.toBool() ? 1 : 0)), 0);
        } else {
            const QByteArray text = value.toString().toUtf8();
            // The length counts UTF-8 bytes plus the closing zero byte: "abc" is passed as 4
            // bytes, an empty text as 1.
            r = item.setValue(column == kColumnTitle ? "Info/Title" : "Info/Comment", nullptr, 0,
                              HVariant(text.constData(), text.size() + 1), 0);
        }
        // The save is reached only when the value was taken, so a refused value leaves the file
        // alone.
        return r == 0 && item.save() == 0;
    };
    try {
        return write();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ZORVAN
