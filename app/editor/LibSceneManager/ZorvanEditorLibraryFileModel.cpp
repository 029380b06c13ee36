/*
 * Feeds the Library tab's PC table: it turns the values read from library files into cells and
 * writes edited cells back into the files. The base class keeps the row entries and calls
 * readLibraryHeader through a function pointer set in the constructor; data and flags then work
 * from the stored entries without opening a file. Edits go through setData, which hands item
 * values to writeLibraryHeaderValue and then reads the header again, so the table shows what the
 * file holds. The column numbers tie the parts together: they pick the cell value, the item key
 * and the width template.
 */
#include "ZorvanEditorLibraryFileModel.h"

#include "LibraryItemCacheList.h"

#include "fsw.h"
#include "fcache_MBDFAbstractBlock.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"

#include <QColor>
#include <QFileInfo>
#include <QFile>

#include <cstdint>
#include <exception>

namespace ZORVAN {

namespace {

// Indexed by column number, so the order must follow the Column enum: entry 2 is the title's
// template, entry 8 the date's. The mark and protect columns have null here because their widths
// are fixed numbers.
const char* const kZelfTemplates[9] = {nullptr,       "WWFILENAMEWW", "WWTITLEWW", nullptr,     "WWCATEGORYWW",
                                       "WWICONWW",    "WWCOLORWW",    "WWCOMMENTWW", "WWWW/WW/WWWW"};

// The item key a text column writes.
const char* zelfKeyOfColumn(int column)
{
    // Null means that the column has no text key. Protect also gives null, so
    // writeLibraryHeaderValue must treat it as a case of its own before it refuses null keys.
    switch (column) {
    case ZorvanEditorLibraryFileModel::kColumnTitle: return "Info/Title";
    case ZorvanEditorLibraryFileModel::kColumnCategory: return "Info/Category";
    case ZorvanEditorLibraryFileModel::kColumnIcon: return "Info/Icon";
    case ZorvanEditorLibraryFileModel::kColumnColor: return "Info/Color";
    case ZorvanEditorLibraryFileModel::kColumnComment: return "Info/Comment";
    default: return nullptr;
    }
}

QVariant zelfText(MMSFUNC::LibraryItem& item, const char* key, const std::uint32_t* indices = nullptr,
                  std::uint32_t count = 0)
{
    HVariant value;
    // A value the item cannot give becomes an invalid QVariant, not an empty string. data relies
    // on this: it tests category with isValid before looking up a name.
    if (hlib_failed(item.getValue(key, indices, count, &value, 0))) {
        return QVariant();
    }
    return ZorvanEditorAbstractFileModel::itemText(value);
}

}  // namespace

ZorvanEditorLibraryFileModel::ZorvanEditorLibraryFileModel(QObject* parent) : ZorvanEditorAbstractFileModel(parent)
{
    // The base class works from these members, so a subclass sets them instead of overriding the
    // listing code. The header reader is a static function because it may run off the main thread
    // and must not touch the model.
    m_nameFilters = QStringList{QStringLiteral("*.qzp"), QStringLiteral("*.qzf")};
    m_itemSuffix = QStringLiteral("qzp");
    m_headerReader = &ZorvanEditorLibraryFileModel::readLibraryHeader;
    m_dragColumn = kColumnTitle;
    m_protectColumn = kColumnProtect;
    m_headerTexts = QStringList{QString(),           QStringLiteral("FileName"), QStringLiteral("Title"),
                                QString(),           QStringLiteral("Category"), QStringLiteral("Icon"),
                                QStringLiteral("Color"), QStringLiteral("Comment"),  QStringLiteral("Date")};
}

ZorvanEditorLibraryFileModel::~ZorvanEditorLibraryFileModel() = default;

QVariant ZorvanEditorLibraryFileModel::data(const QModelIndex& index, int role) const
{
    // The base answers first; the code below sees only what it leaves unhandled.
    bool handled = false;
    const QVariant common = commonData(index, role, &handled);
    if (handled) {
        return common;
    }
    const FileEntry* entry = entryAt(index.row());
    if (entry == nullptr) {
        return QVariant();
    }
    const ItemHeader& header = headerOf(*entry);
    // Answered for every column, so a delegate can ask the category cell itself for the channel
    // type.
    if (role == kChannelTypeRole) {
        return header.channelType;
    }
    // Tested before the column switch so that the whole row is greyed, not just the protect cell.
    if (role == Qt::BackgroundRole && isProtected(index)) {
        return QColor(QStringLiteral("#CCCCCC"));
    }
    const bool textRole = role == Qt::DisplayRole || role == Qt::EditRole || role == kSortRole;
    switch (index.column()) {
    case kColumnProtect:
        return role == Qt::DisplayRole || role == kSortRole ? QVariant(entry->protect) : QVariant();
    case kColumnCategory:
        // The stored category text has a meaning only within its channel type's group, so both
        // values are needed. The text and type give a category id, and the id gives the name
        // shown.
        if (!textRole || !header.channelType.isValid() || !header.category.isValid()) {
            return QVariant();
        }
        return QString::fromUtf8(LibraryItemCacheList::libraryCategoryName(LibraryItemCacheList::categoryKeyFor(
            header.category.toString().toUtf8().constData(), header.channelType.toInt())));
    case kColumnDate:
        return dateData(header.date, role);
    case kColumnTitle:
        return textRole ? header.title : QVariant();
    case kColumnIcon:
        return textRole ? header.icon : QVariant();
    case kColumnColor:
        return textRole ? header.color : QVariant();
    case kColumnComment:
        return textRole ? header.comment : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZorvanEditorLibraryFileModel::flags(const QModelIndex& index) const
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
    case kColumnCategory:
    case kColumnIcon:
    case kColumnColor:
    case kColumnComment:
        // This is where protection locks the text columns; setData itself checks only that the
        // header has been read. The protect column gets no edit flag here, its changes come
        // through toggleProtect.
        if (entry->headerRead && entry->writable && isItemRow(*entry) && !isProtected(index)) {
            f |= Qt::ItemIsEditable;
        }
        break;
    default:
        break;
    }
    return f;
}

bool ZorvanEditorLibraryFileModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // An index of another model, such as a sorting proxy, would carry that model's row number and
    // could hit the wrong file, so it is refused.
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
        // An unchanged mark returns before any signal, so setting the same state again does not
        // make listeners count twice.
        if (value.toBool() == entry->marked) {
            return false;
        }
        entry->marked = value.toBool();
        Q_EMIT changeMarking(index);
        written = true;
        break;
    case kColumnFileName:
        written = renameFile(index.row(), value.toString(), {QStringLiteral("qzp"), QStringLiteral("qzf")});
        break;
    case kColumnCategory: {
        // The editor hands over an id, while the file stores the compact text. The check below
        // goes from id to text and back to an id with the row's channel type; if the result
        // differs, the cell would show another category than the one chosen.
        bool isNumber = false;
        const int id = static_cast<int>(value.toUInt(&isNumber));
        const char* compact = LibraryItemCacheList::libraryCategoryCompactName(id);
        // Only a category that shows as itself in the row's group.
        if (!isNumber || !headerOf(*entry).channelType.isValid() ||
            LibraryItemCacheList::categoryKeyFor(compact, headerOf(*entry).channelType.toInt()) != id) {
            return false;
        }
        (void)stopWatching();
        written = writeLibraryHeaderValue(infoOf(*entry), column, QString::fromUtf8(compact));
        // Done after a failed write as well, so that the row falls back to what is in the file.
        // The write happens between stopWatching and startWatching so that the model's own change
        // is not taken for an outside one.
        rereadHeader(index.row());
        (void)startWatching(false);
        break;
    }
    case kColumnTitle:
    case kColumnProtect:
    case kColumnIcon:
    case kColumnColor:
    case kColumnComment:
        (void)stopWatching();
        written = writeLibraryHeaderValue(infoOf(*entry), column, value);
        rereadHeader(index.row());
        (void)startWatching(false);
        break;
    default:
        return false;
    }
    if (written) {
        // Protection changes the background and the edit flags of the other cells too, so one
        // cell's signal would leave the rest of the row painted as before.
        if (column == kColumnProtect) {
            Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        } else {
            Q_EMIT dataChanged(index, index);
        }
    }
    return written;
}

// Goes through setData, so the write, the reread and the repaint are the same as for the other
// columns. The write's result is dropped: 0 comes back even when the file could not be changed.
int ZorvanEditorLibraryFileModel::toggleProtect(const QModelIndex& index)
{
    (void)setData(index, QVariant(isProtected(index) ? 0u : 1u), Qt::EditRole);
    return 0;
}

bool ZorvanEditorLibraryFileModel::loadEntries(bool drives)
{
    rebuildEntries(drives);
    return true;
}

bool ZorvanEditorLibraryFileModel::isProtected(const QModelIndex& index) const
{
    // Uses the row alone, whichever column the index names; an invalid index or unknown row counts
    // as unprotected.
    const FileEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    return entry != nullptr && entry->protect != 0;
}

int ZorvanEditorLibraryFileModel::defaultColumnWidth(int column)
{
    return templateColumnWidth(column, kColumnMark, kColumnProtect, kZelfTemplates, kColumnDate);
}

ZorvanEditorAbstractFileModel::ItemHeader ZorvanEditorLibraryFileModel::readLibraryHeader(const QFileInfo& file)
{
    // Memory running out while a file is read ends here: the file is listed
    // unread and the listing goes on.
    const auto read = [&file]() -> ItemHeader {
        ItemHeader header;
        // Project files are listed too, but stop here with an empty header, whose loaded flag is
        // not set.
        if (!itemFileWithinReadBound(file) || file.suffix().toLower() != QLatin1String("qzp")) {
            return header;
        }
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        // Declared before item, which is given its address: locals are destroyed in reverse order,
        // so the fields outlive the item that uses them.
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        // Any succeeding code is enough for reading. Writing asks for exactly 0, so a file can be
        // shown and still refuse edits.
        if (hlib_failed(item.create(&fields, folder.constData())) || hlib_failed(item.open(name.constData(), false))) {
            return header;
        }
        header.loaded = true;
        header.title = zelfText(item, "Info/Title");
        header.comment = zelfText(item, "Info/Comment");
        header.category = zelfText(item, "Info/Category");
        header.icon = zelfText(item, "Info/Icon");
        header.color = zelfText(item, "Info/Color");
        HVariant value;
        bool isNumber = false;
        // Reduced to 0 or 1: a stored 2 gives 1, and a missing or non-numeric value gives 0.
        // isNumber is tested after toInt because that call sets it.
        header.protect =
            hlib_succeeded(item.getValue("Info/Protect", nullptr, 0, &value, 0)) && value.toInt(&isNumber) != 0 &&
                    isNumber
                ? 1
                : 0;
        // The item's first channel decides its type.
        const std::uint32_t firstSlot[2] = {0, 0};
        HVariant type;
        header.channelType = hlib_succeeded(item.getValue("Info/ChType", firstSlot, 2, &type, 0))
                                 ? LibraryItemCacheList::channelTypeKeyOfValue(type)
                                 : static_cast<std::int32_t>(LibraryItemCache::kChTypeNone);
        // Preset so that a file whose time stamp cannot be had still gets a well-formed date,
        // 2000-01-01 00:00:00, that can be shown and sorted.
        fsw_dateTime stamp{2000, 1, 1, 0, 0, 0};
        (void)item.getTimeStamp(&stamp, true);
        header.date = dateText(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
        return header;
    };
    try {
        return read();
    } catch (const std::exception&) {
        return ItemHeader();
    }
}

bool ZorvanEditorLibraryFileModel::writeLibraryHeaderValue(const QFileInfo& file, int column, const QVariant& value)
{
    // The file is read whole before it is written: memory running out ends
    // here, with the file as it was.
    const auto write = [&file, column, &value]() -> bool {
        if (!itemFileWithinReadBound(file) || file.suffix().toLower() != QLatin1String("qzp")) {
            return false;
        }
        const char* key = zelfKeyOfColumn(column);
        // Mark, file name and date have no key in the item, so a write to them ends here before
        // the file is opened.
        if (column != kColumnProtect && key == nullptr) {
            return false;
        }
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        // A file that does not open whole is never written.
        if (hlib_failed(item.create(&fields, folder.constData())) || item.open(name.constData(), true) != 0) {
            return false;
        }
        HResult r = 0;
        if (column == kColumnProtect) {
            r = item.setValue("Info/Protect", nullptr, 0,
                              HVariant(static_cast<std::uint32_t>(value.toBool() ? 1 : 0)), 0);
        } else {
            const QByteArray text = value.toString().toUtf8();
            // The size counts the closing zero byte: "Kick" is passed as 5 bytes, and an empty
            // text as 1.
            r = item.setValue(key, nullptr, 0, HVariant(text.constData(), text.size() + 1), 0);
        }
        // writeFile runs only after setValue returned 0, so a refused value leaves the file on
        // disk as it was.
        return r == 0 && item.writeFile() == 0;
    };
    try {
        return write();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ZORVAN
