/*
 * Stands between the manager's tables and their source models as sort and filter proxies: a shared
 * base, and one proxy each for PC folders, the console library and the console scenes. Sorting
 * runs on texts and keys cached by source row, which changes of the source drop; as dynamic
 * sorting is off, code that lets rows in sorts again itself. Each console proxy switches its
 * source between two bank models. Drops and pastes are checked first and then handed to the source
 * model, a copy batch or a scene import, and a scene import may end later, through a signal.
 */
#include "ZorvanEditorSortFilterModel.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorFileManagerMimeData.h"
#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorQZModelLibrary.h"
#include "ZorvanEditorQZModelScene.h"
#include "ZorvanEditorSceneImport.h"
#include "ZorvanEditorSeams.h"

#include "DragDrop/ZorvanEditorDragDrop.h"

#include "LibraryItemCacheList.h"
#include "Service/SceneItemCacheList.h"

#include "fcache_FileAccessor.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_LibraryList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace ZORVAN {

namespace {

// The role under which lessThan reads the source's values; texts go through its cache, other types
// are left to Qt.
constexpr int kZsfmSortRole = Qt::UserRole + 4;
// Returned as an int by the methods below, where the top bit makes it negative; 0 stands for
// success.
constexpr HResult kZsfmFail = 0x80000000u;

const ZorvanEditorFileManagerMimeData* zsfmPayload(const QMimeData* data)
{
    // Null for mime data of any other class, such as a drag from another program, so callers test
    // the result before they use it.
    return qobject_cast<const ZorvanEditorFileManagerMimeData*>(data);
}

bool zsfmIsFileWithSuffix(const QString& path, const char* suffix)
{
    const QFileInfo info(path);
    // The suffix must be passed in lower case, since only the path's own is lowered. With "qzp",
    // the file "a.QZP" passes and "a.qzp.bak" does not, because suffix() takes what follows the
    // last dot. A missing file or a folder fails too.
    return !path.isEmpty() && info.isFile() && info.suffix().toLower() == QLatin1String(suffix);
}

// Gives two spellings of a path one form for comparing as text: made absolute, with "." and ".."
// taken out. Symbolic links are not resolved.
QString zsfmCleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Whether a PC row is a folder: as the source's listing found it (the
// folder role of the manager's PC models: nothing looked at on the disk),
// else, from a source that gives only the file-path role, whether that
// path names a folder now.
bool zsfmIsFolderRow(const QModelIndex& index)
{
    const QVariant listed = index.data(ZorvanEditorAbstractFileModel::kFolderRole);
    if (listed.isValid()) {
        return listed.toBool();
    }
    const QString path = index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The console library bank whose folder holds path, and the item's handle;
// -1 when the file is no item of either bank.
int zsfmLibraryItemOf(const QString& path, MMSFUNC::ListItemHandle* handle)
{
    const QString file = zsfmCleanAbsolute(path);
    for (int bank = 0; bank < 2; ++bank) {
        MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(bank);
        if (list == nullptr) {
            continue;
        }
        const QString folder = QDir::cleanPath(QString::fromStdString(list->getFolder()));
        // The folders are compared as text, so both sides have been cleaned in the same way. Only
        // files directly in the bank's folder match, not those in folders below it.
        if (QFileInfo(file).absolutePath() != folder) {
            continue;
        }
        for (std::uint32_t i = 0; i < list->getSlotCount(); ++i) {
            const MMSFUNC::ListItemHandle h = list->getHandleByIndex(static_cast<std::int32_t>(i));
            // The folder has already matched, so the file name alone decides.
            if (h.isValid() && QFileInfo(QString::fromStdString(list->getItemPath(h))).fileName() ==
                                   QFileInfo(file).fileName()) {
                *handle = h;
                return bank;
            }
        }
        // The file lies in this bank's folder, but no valid entry of the list names it. The bank
        // is still returned and the handle is left as the caller made it, which is why callers
        // test handle.isValid() besides the bank.
        return bank;
    }
    return -1;
}

// The lowered keys of texts (see m_sortKeys): an ASCII text's characters
// lowered into chars, its offset and length in keys; -1 as the length of
// any other text.
void zsfmMakeSortKeys(const QVector<QString>& texts, std::string& chars, std::vector<std::pair<int, int>>& keys)
{
    // The texts "Ab", "é" and "C" give the characters "abc" and the keys (0, 2), (2, -1) and (2,
    // 1). An empty text is a valid key of length 0, distinct from the -1 of a text that is not
    // ASCII.
    chars.clear();
    keys.clear();
    keys.reserve(static_cast<std::size_t>(texts.size()));
    std::size_t total = 0;
    for (const QString& text : texts) {
        total += static_cast<std::size_t>(text.size());
    }
    // An upper bound, as each ASCII character becomes one char and other texts leave none behind.
    chars.reserve(total);
    for (const QString& text : texts) {
        const int offset = static_cast<int>(chars.size());
        bool ascii = true;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            chars.push_back(static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u));
        }
        if (ascii) {
            keys.emplace_back(offset, text.size());
        } else {
            // Takes back the characters stored before the first one outside ASCII was met, so that
            // the next key starts at the same offset.
            chars.resize(static_cast<std::size_t>(offset));
            keys.emplace_back(offset, -1);
        }
    }
}

// Two ASCII keys of zsfmMakeSortKeys compared as QString::compare compares
// their texts without regard to case: the first differing character, else
// the shorter first.
int zsfmCompareKeys(const std::string& chars, const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    // Both lengths must be 0 or more, which lessThan checks first. "lamp" and "lamp 2" agree in
    // their 4 common characters, so 4 - 6 = -2 puts the shorter first. Digits compare as
    // characters: "10" comes before "2".
    const int common = std::min(a.second, b.second);
    const int order = common > 0 ? std::memcmp(chars.data() + a.first, chars.data() + b.first,
                                               static_cast<std::size_t>(common))
                                 : 0;
    return order != 0 ? order : a.second - b.second;
}

// A library item the paste could not store, as the manager tells it.
QString zsfmNotStoredLine(const QString& path, const QString& reason)
{
    return QStringLiteral("The library item \"%1\" was not stored: %2.").arg(QFileInfo(path).fileName(), reason);
}

// Lines for the user, in one message once the event that made them is over
// (never a dialog inside a drag or a paste's call).
void zsfmTellLater(QObject* context, const QStringList& lines)
{
    if (lines.isEmpty()) {
        return;
    }
    // A timer of 0 fires once control is back in the event loop. The lines are captured by value
    // because the caller's list is gone by then, and if context is destroyed first, nothing is
    // shown.
    QTimer::singleShot(0, context, [lines] {
        ZorvanEditorSeams::instance().message(nullptr, QCoreApplication::applicationName(),
                                              lines.join(QLatin1Char('\n')));
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Base

ZorvanEditorSortFilterModel::ZorvanEditorSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Rows are not moved when the source changes, so refilter and the PC proxy's slots call sort
    // themselves wherever new rows can appear.
    setDynamicSortFilter(false);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(false);
    setSortRole(kZsfmSortRole);
}

ZorvanEditorSortFilterModel::~ZorvanEditorSortFilterModel() = default;

void ZorvanEditorSortFilterModel::sort(int column, Qt::SortOrder order)
{
    // A request for column 0 is dropped and the current order stays. A column of -1 still passes,
    // which in Qt restores the source's order. The checks for sortColumn() > 0 further down rest
    // on this.
    if (column == 0) {
        return;
    }
    QSortFilterProxyModel::sort(column, order);
}

void ZorvanEditorSortFilterModel::setSourceModel(QAbstractItemModel* source)
{
    // The old source's connections are cut first; otherwise its later changes would go on dropping
    // the caches built for the new one.
    for (const QMetaObject::Connection& c : m_sourceConnections) {
        disconnect(c);
    }
    m_sourceConnections.clear();
    // Done before the base class takes the new source, since the cached texts are indexed by the
    // old source's rows.
    forgetSortTexts();
    QSortFilterProxyModel::setSourceModel(source);
    if (source == nullptr) {
        return;
    }
    // Before the proxy itself handles each change (it connected first).
    const auto forget = [this] { forgetSortTexts(); };
    // The caches are indexed by source row, so anything that shifts rows makes them wrong and they
    // are dropped before the shift. dataChanged keeps the rows in place but may change a text.
    // After either, the next comparison reads the texts again.
    m_sourceConnections = {connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget),
                           connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
                           connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget),
                           connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
                           connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget),
                           connect(source, &QAbstractItemModel::dataChanged, this, forget)};
}

void ZorvanEditorSortFilterModel::forgetSortTexts()
{
    m_sortTexts.clear();
    // -1 matches no real column, so the next lessThan fills the cache anew.
    m_sortTextsColumn = -1;
    m_sortKeyChars.clear();
    m_sortKeys.clear();
}

bool ZorvanEditorSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* source = sourceModel();
    const int column = left.column();
    // The cache knows a row by its number alone, so it serves only top-level rows of the current
    // source, compared within one column. Locale-aware sorting needs Qt's own comparison, as the
    // keys hold plain character values.
    if (source == nullptr || right.column() != column || left.parent().isValid() || right.parent().isValid() ||
        left.model() != source || right.model() != source || isSortLocaleAware()) {
        return QSortFilterProxyModel::lessThan(left, right);
    }
    if (m_sortTextsColumn != column) {
        // Each row's text read once for the comparisons to come.
        m_sortTexts.clear();
        // Recorded before the texts are read, so that a column that turns out to hold other types
        // is not read again at each comparison.
        m_sortTextsColumn = column;
        const int rows = source->rowCount();
        m_sortTexts.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const QVariant value = source->index(r, column).data(sortRole());
            // One value that is not a text, such as a number, gives up the cache for the whole
            // column: the texts stay empty and the comparisons fall through to Qt, which compares
            // by type.
            if (value.userType() != QMetaType::QString) {
                m_sortTexts.clear();
                break;
            }
            m_sortTexts << value.toString();
        }
        // Keys are made only for a complete set of texts, so the two lists share their row
        // numbers. Keys left from another column are not reached, because the texts are tested
        // first below.
        if (m_sortTexts.size() == rows) {
            zsfmMakeSortKeys(m_sortTexts, m_sortKeyChars, m_sortKeys);
        }
    }
    const int l = left.row();
    const int r = right.row();
    if (l < m_sortTexts.size() && r < m_sortTexts.size()) {
        // The quick path needs both texts in ASCII. A pair with any other text is compared by
        // QString instead; both ways give the same order for ASCII texts, so mixing them within
        // one sort stays consistent.
        if (sortCaseSensitivity() == Qt::CaseInsensitive && m_sortKeys[static_cast<std::size_t>(l)].second >= 0 &&
            m_sortKeys[static_cast<std::size_t>(r)].second >= 0) {
            return zsfmCompareKeys(m_sortKeyChars, m_sortKeys[static_cast<std::size_t>(l)],
                                   m_sortKeys[static_cast<std::size_t>(r)]) < 0;
        }
        // As Qt compares two texts (not by locale).
        return m_sortTexts.at(l).compare(m_sortTexts.at(r), sortCaseSensitivity()) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

QString ZorvanEditorSortFilterModel::filterText() const
{
    // The text given to setSearchText wins over a pattern set through Qt's own filter methods.
    if (!m_searchText.isEmpty()) {
        return m_searchText;
    }
    // Qt keeps the text of setFilterFixedString, setFilterWildcard and
    // setFilterRegExp in filterRegExp() and leaves filterRegularExpression()
    // empty; setFilterRegularExpression does the opposite. Only one of them
    // holds a pattern at a time.
    const QString expression = filterRegularExpression().pattern();
    return expression.isEmpty() ? filterRegExp().pattern() : expression;
}

bool ZorvanEditorSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The pattern is looked for as plain text, not as an expression: "li" accepts "Light", while
    // "*" accepts only texts that contain a star. A row passes when one of m_filterColumns
    // matches, and with no columns set any pattern rejects every row.
    const QString pattern = filterText();
    if (pattern.isEmpty()) {
        return true;
    }
    const QAbstractItemModel* model = sourceModel();
    if (model == nullptr) {
        return false;
    }
    for (int column : m_filterColumns) {
        const QString text = model->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        if (text.contains(pattern, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The base has nothing to read again and reports success; the derived proxies reload their source
// here.
int ZorvanEditorSortFilterModel::refresh() { return 0; }

ZorvanEditorAbstractFileModel* ZorvanEditorSortFilterModel::pcSource() const
{
    // Null without a source or when the source is no PC model, so each caller tests it.
    return qobject_cast<ZorvanEditorAbstractFileModel*>(sourceModel());
}

QString ZorvanEditorSortFilterModel::currentPath() const
{
    const ZorvanEditorAbstractFileModel* pc = pcSource();
    return pc != nullptr ? pc->currentPath() : QString();
}

bool ZorvanEditorSortFilterModel::setCurrentPath(const QString& path, bool adjust)
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    if (pc == nullptr) {
        return false;
    }
    // adjustPath works on a copy, so the caller's path is unchanged. Its result is not looked at:
    // setCurrentPath decides whether the path, adjusted or not, is taken.
    QString target = path;
    if (adjust) {
        (void)pc->adjustPath(target);
    }
    return pc->setCurrentPath(target);
}

void ZorvanEditorSortFilterModel::setSearchText(const QString& text)
{
    m_searchText = text;
    refilter();
}

void ZorvanEditorSortFilterModel::refilter()
{
    invalidateFilter();
    // Without the dynamic sort filter, the rows the filter lets in again
    // come at the end: they are sorted into their places.
    if (sortColumn() > 0) {
        sort(sortColumn(), sortOrder());
    }
}

void ZorvanEditorSortFilterModel::onTableDataChanged() { Q_EMIT tableDataChanged(); }

void ZorvanEditorSortFilterModel::onChangeMarking(const QModelIndex& index) { Q_EMIT changeMarking(index); }

// ---------------------------------------------------------------------------
// PC folders

ZorvanEditorSortFilterModelPCFile::ZorvanEditorSortFilterModelPCFile(int nameColumn, QObject* parent)
    : ZorvanEditorSortFilterModel(parent), m_nameColumn(nameColumn), m_headerReorder(new QTimer(this))
{
    // Gathers the headers that arrive in quick succession into one reorder, since sorting and
    // filtering the whole table for each batch would be costly.
    m_headerReorder->setSingleShot(true);
    m_headerReorder->setInterval(kHeaderReorderMs);
    connect(m_headerReorder, &QTimer::timeout, this, &ZorvanEditorSortFilterModelPCFile::reorderForHeaders);
}

void ZorvanEditorSortFilterModelPCFile::setSourceModel(QAbstractItemModel* source)
{
    // Only the two connections made below are cut here; the base class looks after its own.
    if (ZorvanEditorAbstractFileModel* old = pcSource()) {
        disconnect(old, &ZorvanEditorAbstractFileModel::headersArrived, this,
                   &ZorvanEditorSortFilterModelPCFile::onHeadersArrived);
        disconnect(old, &QAbstractItemModel::rowsInserted, this,
                   &ZorvanEditorSortFilterModelPCFile::onSourceRowsInserted);
    }
    // A waiting reorder was asked for by the old source's headers.
    m_headerReorder->stop();
    ZorvanEditorSortFilterModel::setSourceModel(source);
    // Connected after the base class has set the source. Slots run in the order of their
    // connection, so the proxy has already taken in new rows when onSourceRowsInserted sorts them.
    if (ZorvanEditorAbstractFileModel* pc = pcSource()) {
        connect(pc, &ZorvanEditorAbstractFileModel::headersArrived, this,
                &ZorvanEditorSortFilterModelPCFile::onHeadersArrived);
        connect(pc, &QAbstractItemModel::rowsInserted, this, &ZorvanEditorSortFilterModelPCFile::onSourceRowsInserted);
    }
}

void ZorvanEditorSortFilterModelPCFile::onSourceRowsInserted()
{
    // Rows the folder watch appends come at the end (no dynamic sort): they
    // are sorted into their places.
    if (sortColumn() > 0) {
        sort(sortColumn(), sortOrder());
    }
}

void ZorvanEditorSortFilterModelPCFile::onHeadersArrived(bool allRead)
{
    const int column = sortColumn();
    // Headers fill columns other than the name. With a sort by name, or none at all, and without a
    // filter, they can change neither the order nor the choice of rows, and the arrival is
    // ignored.
    const bool sortedByHeader = column > 0 && column != m_nameColumn;
    if (!sortedByHeader && filterText().isEmpty()) {
        return;
    }
    if (allRead) {
        // With the last headers in, the reorder is done at once, and the waiting one is stopped so
        // that it does not repeat the work.
        m_headerReorder->stop();
        // A running timer is left alone rather than restarted. Under a steady stream of headers it
        // still fires at each interval, where a restart would keep putting it off.
        reorderForHeaders();
    } else if (!m_headerReorder->isActive()) {
        m_headerReorder->start();
    }
}

void ZorvanEditorSortFilterModelPCFile::reorderForHeaders()
{
    // refilter also sorts, so a sort of its own is needed only when there is no filter. The
    // conditions are tested again because the user may have changed the sort or the filter while
    // the timer ran.
    if (!filterText().isEmpty()) {
        refilter();
        return;
    }
    const int column = sortColumn();
    if (column > 0 && column != m_nameColumn) {
        sort(column, sortOrder());
    }
}

void ZorvanEditorSortFilterModelPCFile::stopReadingHeaders()
{
    // A reorder for headers that have already arrived is dropped as well.
    m_headerReorder->stop();
    if (ZorvanEditorAbstractFileModel* pc = pcSource()) {
        pc->stopReadingHeaders();
    }
}

ZorvanEditorSortFilterModelPCFile::~ZorvanEditorSortFilterModelPCFile() = default;

void ZorvanEditorSortFilterModelPCFile::forgetSortTexts()
{
    // The folder flags are indexed by source row like the texts, so they become wrong at the same
    // moment.
    m_folders.clear();
    ZorvanEditorSortFilterModel::forgetSortTexts();
}

bool ZorvanEditorSortFilterModelPCFile::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* source = sourceModel();
    // Folders are grouped only in the name column. The other columns, and pairs of the same kind,
    // are ordered by the base class alone.
    if (left.column() == m_nameColumn && source != nullptr && left.model() == source && right.model() == source &&
        !left.parent().isValid() && !right.parent().isValid()) {
        // Read once a sort: a sort asks this of every row many times.
        if (m_folders.isEmpty()) {
            const int rows = source->rowCount();
            m_folders.reserve(rows);
            for (int r = 0; r < rows; ++r) {
                m_folders << zsfmIsFolderRow(source->index(r, m_nameColumn));
            }
        }
        // A row beyond the flags counts as a file.
        const bool a = left.row() < m_folders.size() && m_folders.at(left.row());
        const bool b = right.row() < m_folders.size() && m_folders.at(right.row());
        if (a != b) {
            // The folder first in either order.
            const bool descending = sortOrder() == Qt::DescendingOrder;
            // For a descending sort Qt calls lessThan with the two rows swapped, so the answer
            // must be turned round to keep folders on top. Ascending, a folder on the left gives
            // true; descending, it gives false and a file on the left gives true.
            return a != descending;
        }
    }
    return ZorvanEditorSortFilterModel::lessThan(left, right);
}

bool ZorvanEditorSortFilterModelPCFile::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                     int column, const QModelIndex& parent)
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    if (pc == nullptr) {
        return false;
    }
    (void)pc->stopWatching();
    QModelIndex target = parent;
    // With a row and a column the drop falls on that cell; without them it falls on parent, which
    // is invalid over the empty part of the table.
    if (row >= 0 && column >= 0) {
        target = index(row, column, parent);
    }
    const QModelIndex sourceIndex = mapToSource(target);
    // The source counts rows in its own order, so the target is mapped from the sorted and
    // filtered view. An invalid target is passed on as row and column -1 without a parent. The
    // folder watch is stopped before this call and started again after it.
    const bool result = pc->dropMimeData(data, action, sourceIndex.isValid() ? sourceIndex.row() : -1,
                                         sourceIndex.isValid() ? sourceIndex.column() : -1,
                                         sourceIndex.isValid() ? sourceIndex.parent() : QModelIndex());
    (void)pc->startWatching(false);
    const ZorvanEditorFileManagerMimeData* payload = zsfmPayload(data);
    // A move from a console bank concerns that bank's table as well as this folder. The signal
    // goes out whatever result says, so its receivers should read the bank anew rather than assume
    // that items left it.
    if (action == Qt::MoveAction && payload != nullptr && payload->kind != ZorvanEditorFileManagerMimeData::kKindPC) {
        Q_EMIT consoleItemsMoved();
    }
    return result;
}

int ZorvanEditorSortFilterModelPCFile::refresh()
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    if (pc == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    const int before = pc->rowCount();
    (void)pc->refresh();
    // invalidate() filters and sorts every row anew, so it is kept for a changed number of rows.
    if (pc->rowCount() != before) {
        invalidate();
    }
    // 0 says only that there was a PC source; what the model's refresh returned is dropped.
    return 0;
}

bool ZorvanEditorSortFilterModelPCFile::cdUp()
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    return pc != nullptr && pc->cdUp();
}

bool ZorvanEditorSortFilterModelPCFile::startWatching(bool notify)
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    return pc != nullptr && pc->startWatching(notify);
}

bool ZorvanEditorSortFilterModelPCFile::isWatching(const QString& path) const
{
    const ZorvanEditorAbstractFileModel* pc = pcSource();
    // The path is compared as text, so it must be spelt as currentPath() gives it. The folder is
    // also looked up on the disk, so one deleted in the meantime counts as not watched.
    return pc != nullptr && !path.isEmpty() && pc->isWatching() && pc->currentPath() == path &&
           QFileInfo(path).isDir() && !ZorvanEditorAbstractFileModel::isInDataDirectory(path);
}

bool ZorvanEditorSortFilterModelPCFile::stopWatching()
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    return pc != nullptr && pc->stopWatching();
}

// The index is one of this proxy's and is mapped before the source sees it. The return value tells
// only whether there was a PC source, not whether the protection changed.
int ZorvanEditorSortFilterModelPCFile::toggleProtect(const QModelIndex& index)
{
    ZorvanEditorAbstractFileModel* pc = pcSource();
    if (pc == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    (void)pc->toggleProtect(mapToSource(index));
    return 0;
}

// ---------------------------------------------------------------------------
// Console library

ZorvanEditorSortFilterModelQZLib::ZorvanEditorSortFilterModelQZLib(QObject* page)
    : ZorvanEditorSortFilterModel(page)
{
    // Bank B is read when it is selected (selectBank reloads it).
    m_bankA = new ZorvanEditorQZModelLibrary(0, page);
    m_bankB = new ZorvanEditorQZModelLibrary(1, page, ZorvanEditorQZModelLibrary::Rows::UntilReload);
    // Both banks stay connected whichever of them is the source, so marks and changes of the bank
    // not shown are passed on too.
    for (ZorvanEditorQZModelLibrary* model : {m_bankA, m_bankB}) {
        connect(model, &ZorvanEditorAbstractQZModel::changeMarking, this,
                &ZorvanEditorSortFilterModel::onChangeMarking);
        connect(model, &ZorvanEditorAbstractQZModel::tableDataChanged, this,
                &ZorvanEditorSortFilterModel::onTableDataChanged);
    }
    setFilterColumns({ZorvanEditorQZModelLibrary::kColumnTitle, ZorvanEditorQZModelLibrary::kColumnComment,
                      ZorvanEditorQZModelLibrary::kColumnCategory});
    setSourceModel(m_bankA);
}

ZorvanEditorSortFilterModelQZLib::~ZorvanEditorSortFilterModelQZLib() = default;

ZorvanEditorQZModelLibrary* ZorvanEditorSortFilterModelQZLib::source() const
{
    // Null when the current source is no library model, which the methods below test before each
    // use.
    return qobject_cast<ZorvanEditorQZModelLibrary*>(sourceModel());
}

bool ZorvanEditorSortFilterModelQZLib::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                                       const QModelIndex&) const
{
    // The position is ignored, as an item is added to the bank and not to a particular row. Files
    // of the PC may be copied, moved or linked, those of a console library bank only copied, and
    // any other kind is refused.
    const ZorvanEditorFileManagerMimeData* payload = zsfmPayload(data);
    const ZorvanEditorQZModelLibrary* model = source();
    if (payload == nullptr || model == nullptr) {
        return false;
    }
    const QList<FileManagerDragItem> items = payload->items();
    if (items.isEmpty()) {
        return false;
    }
    bool move = false;
    if (payload->kind == ZorvanEditorFileManagerMimeData::kKindPC) {
        if (action != Qt::CopyAction && action != Qt::MoveAction && action != Qt::LinkAction) {
            return false;
        }
        // Set for PC files alone; a move between console banks has been refused by then.
        move = action == Qt::MoveAction;
    } else if (payload->kind == ZorvanEditorFileManagerMimeData::kKindConsoleLibrary) {
        if (action != Qt::CopyAction) {
            return false;
        }
    } else {
        return false;
    }
    // One unfit item refuses the whole drop. Protected files may be copied but not moved, because
    // a move would take them away from their place.
    for (const FileManagerDragItem& item : items) {
        if (!zsfmIsFileWithSuffix(item.path, "qzp") || (move && item.isProtected)) {
            return false;
        }
    }
    // The room is asked for all items together, so a drop that fits only in part is refused.
    return model->canAddItems(items.size());
}

bool ZorvanEditorSortFilterModelQZLib::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                    int column, const QModelIndex& parent)
{
    ZorvanEditorQZModelLibrary* model = source();
    // Checked again here, as the files or the room in the bank may have changed since the drag was
    // last tested. This also makes sure that the payload below is not null.
    if (model == nullptr || !canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    const ZorvanEditorFileManagerMimeData* payload = zsfmPayload(data);
    // A link is carried out as a copy.
    const bool move = payload->kind == ZorvanEditorFileManagerMimeData::kKindPC && action == Qt::MoveAction;
    QStringList created;
    if (hlib_failed(model->importFiles(payload->items(), move, created))) {
        return false;
    }
    // Empty entries name no file and are taken out before the receivers of droppedFile see the
    // list.
    created.removeAll(QString());
    Q_EMIT droppedFile(created);
    return true;
}

int ZorvanEditorSortFilterModelQZLib::refresh()
{
    ZorvanEditorQZModelLibrary* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    const int before = model->rowCount();
    (void)model->reload();
    if (model->rowCount() != before) {
        // As for the PC folders, the whole table is filtered and sorted anew only when the number
        // of rows has changed.
        invalidate();
    }
    return 0;
}

QString ZorvanEditorSortFilterModelQZLib::currentPath() const
{
    const ZorvanEditorQZModelLibrary* model = source();
    return model != nullptr ? model->folderPath() : QString();
}

int ZorvanEditorSortFilterModelQZLib::selectBank(int bank)
{
    // Any number but 0 and 1 is an error and leaves the current bank in place.
    ZorvanEditorQZModelLibrary* model = bank == 0 ? m_bankA : (bank == 1 ? m_bankB : nullptr);
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    // The model becomes the source before it is read, so the proxy follows the changes that the
    // reading makes.
    setSourceModel(model);
    (void)model->rescan();
    (void)model->reload();
    return 0;
}

// Returns 0 once there is a model, even if that model does not remove the item; the scene proxy's
// removeItem passes such a failure on.
int ZorvanEditorSortFilterModelQZLib::removeItem(const QModelIndex& index)
{
    ZorvanEditorQZModelLibrary* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    (void)model->removeItem(mapToSource(index).row());
    return 0;
}

int ZorvanEditorSortFilterModelQZLib::toggleProtect(const QModelIndex& index)
{
    ZorvanEditorQZModelLibrary* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    (void)model->toggleProtect(mapToSource(index));
    return 0;
}

bool ZorvanEditorSortFilterModelQZLib::canAddItems(int count) const
{
    const ZorvanEditorQZModelLibrary* model = source();
    return model != nullptr && model->canAddItems(count);
}

int ZorvanEditorSortFilterModelQZLib::makeRandomFileName(QString& name, const QString& suffix)
{
    // The 16 bytes of the identifier become 32 hexadecimal digits in capitals, so with the suffix
    // "qzp" a name has 36 characters.
    name = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper()) + QLatin1Char('.') + suffix;
    if (!FILECACHE::isValidFileName(QFile::encodeName(name).constData())) {
        // On failure the name comes back empty, so a caller cannot go on with a refused one by
        // mistake.
        name.clear();
        return static_cast<int>(kZsfmFail);
    }
    return 0;
}

// Files are first gathered in a batch under new random names and then committed together. The
// result is a failure as soon as one item fails, even if others were stored, so a caller must not
// read it as "nothing was pasted".
int ZorvanEditorSortFilterModelQZLib::pasteFiles(const QList<ZorvanEditorFileClipboard::Item>& pairs, bool cut,
                                                 QStringList& created)
{
    ZorvanEditorQZModelLibrary* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    // Cleaned so that it can be compared as text with the folder of a cut item below.
    const QString folder = QDir::cleanPath(model->folderPath());
    HResult result = 0;
    // The paste is one batch: on the disk together before it is told done,
    // each cut source removed only once its copy stands in the bank.
    ZorvanEditorBankCopyBatch batch(folder);
    int added = 0;
    // Each pasted file by the name of its copy in the bank, and the lines
    // that tell the user what the paste could not store.
    QHash<QString, QString> pasted;
    QStringList notStored;
    for (const ZorvanEditorFileClipboard::Item& pair : pairs) {
        // A file of another kind ends the gathering, and so does a full bank. What has been added
        // up to then is still committed.
        if (!zsfmIsFileWithSuffix(pair.first, "qzp")) {
            result = kZsfmFail;
            break;
        }
        // A cut item that already lies in this bank has nowhere to go and is passed over without
        // an error. A copied one goes on and becomes a second file.
        if (cut && QFileInfo(zsfmCleanAbsolute(pair.first)).absolutePath() == folder) {
            continue;
        }
        // The items waiting in the batch are counted in: with two added, the third asks for room
        // for 3.
        if (!model->canAddItems(1 + added)) {
            result = kZsfmFail;
            break;
        }
        QString name;
        if (makeRandomFileName(name, QStringLiteral("qzp")) != 0 ||
            !ZorvanEditorFileUtility::makeUniqueFileName(folder, name)) {
            result = kZsfmFail;
            // A name that cannot be made costs this item alone; the next one is still tried.
            continue;
        }
        std::function<void()> removeSource;
        if (cut) {
            const QString source = pair.first;
            // The path is copied into the callback, but result is taken by reference. That holds
            // because result is declared before batch and so outlives it together with the
            // callbacks it keeps.
            removeSource = [source, &result] {
                // A cut item of a console bank leaves through its list, which
                // refuses while the folders are being synchronised.
                MMSFUNC::ListItemHandle handle;
                const int bank = zsfmLibraryItemOf(source, &handle);
                if (bank >= 0) {
                    // A file in the bank's folder without a valid handle is not deleted behind the
                    // list's back; it stays, and the paste reports a failure.
                    if (!handle.isValid() || hlib_failed(LibraryItemCacheList::remove(bank, handle))) {
                        H_LOG("[W] ZorvanEditorSortFilterModelQZLib::pasteFiles - the cut item stays in its bank\n");
                        result = kZsfmFail;
                    }
                } else if (!ZorvanEditorFileUtility::removePath(source)) {
                    result = kZsfmFail;
                }
            };
        }
        // The batch's reason is read at once, before a later item can replace it, and the loop
        // goes on with the next item.
        if (hlib_failed(batch.add(pair.first, name, std::move(removeSource)))) {
            notStored << zsfmNotStoredLine(pair.first, batch.reason());
            result = kZsfmFail;
            continue;
        }
        // The batch knows files by their new random names, which would tell the user nothing; this
        // leads back from such a name to the file that was pasted.
        pasted.insert(name, pair.first);
        ++added;
    }
    if (hlib_failed(batch.commit(&created))) {
        // Not in the bank: a cut item stays where it was.
        for (const QString& name : batch.notPlaced()) {
            // Falls back to the bank's name should it not be in the table.
            notStored << zsfmNotStoredLine(pasted.value(name, name), batch.reason());
        }
        result = kZsfmFail;
    }
    // Nothing is shown when the list is empty. The bank is scanned again after the message is
    // queued, also when the commit failed, because some files may have been stored.
    zsfmTellLater(this, notStored);
    (void)model->rescan();
    return static_cast<int>(result);
}

// ---------------------------------------------------------------------------
// Console scenes

ZorvanEditorSortFilterModelQZScene::ZorvanEditorSortFilterModelQZScene(QObject* page)
    : ZorvanEditorSortFilterModel(page)
{
    // droppedScene's argument, by the name its signature gives.
    (void)qRegisterMetaType<QList<std::uint32_t>>("QList<std::uint32_t>");
    // Bank B is read when it is selected (selectBank reloads it).
    m_bankA = new ZorvanEditorQZModelScene(0, page);
    m_bankB = new ZorvanEditorQZModelScene(1, page, ZorvanEditorQZModelScene::Rows::UntilReload);
    // The bank that is not shown keeps its connections as well, so its marks and changes still
    // reach the page.
    for (ZorvanEditorQZModelScene* model : {m_bankA, m_bankB}) {
        connect(model, &ZorvanEditorAbstractQZModel::changeMarking, this,
                &ZorvanEditorSortFilterModel::onChangeMarking);
        connect(model, &ZorvanEditorAbstractQZModel::tableDataChanged, this,
                &ZorvanEditorSortFilterModel::onTableDataChanged);
    }
    setFilterColumns({ZorvanEditorQZModelScene::kColumnTitle, ZorvanEditorQZModelScene::kColumnComment});
    setSourceModel(m_bankA);
}

ZorvanEditorSortFilterModelQZScene::~ZorvanEditorSortFilterModelQZScene() = default;

ZorvanEditorQZModelScene* ZorvanEditorSortFilterModelQZScene::source() const
{
    return qobject_cast<ZorvanEditorQZModelScene*>(sourceModel());
}

// Tells whether at least one scene could be placed from this row of the view on. A protected row
// does not refuse the whole placement as long as another row in the range is free of protection.
bool ZorvanEditorSortFilterModelQZScene::canPlaceScenes(int row, int count) const
{
    const ZorvanEditorQZModelScene* model = source();
    // While an import waits, no other may start, so drops are refused as well.
    if (model == nullptr || count <= 0 || row < 0 || m_import != nullptr) {
        return false;
    }
    // Scenes that would run past the end of the table are not counted: 5 scenes from row 98 of 100
    // test the rows 98 and 99. A start at or past the end tests none and gives false.
    const int end = std::min(row + count, rowCount());
    for (int r = row; r < end; ++r) {
        if (!model->isProtected(mapToSource(index(r, ZorvanEditorQZModelScene::kColumnState)))) {
            return true;
        }
    }
    return false;
}

bool ZorvanEditorSortFilterModelQZScene::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                                         const QModelIndex& parent) const
{
    const ZorvanEditorFileManagerMimeData* payload = zsfmPayload(data);
    if (payload == nullptr || (payload->kind != ZorvanEditorFileManagerMimeData::kKindPC &&
                               payload->kind != ZorvanEditorFileManagerMimeData::kKindConsoleScene)) {
        return false;
    }
    if (action != Qt::CopyAction && action != Qt::MoveAction && action != Qt::LinkAction) {
        return false;
    }
    const bool move = action == Qt::MoveAction;
    const QList<FileManagerDragItem> items = payload->items();
    if (items.isEmpty()) {
        return false;
    }
    // A drop on a row comes with row -1 and that row as parent; a drop between rows names the row
    // itself. Over empty space both are missing, and canPlaceScenes refuses the negative target.
    const int target = row < 0 && parent.isValid() ? parent.row() : row;
    if (!canPlaceScenes(target, items.size())) {
        return false;
    }
    for (const FileManagerDragItem& item : items) {
        // An empty path stands for an empty place in the dragged selection. It is let through, and
        // dropMimeData keeps it as an empty pair.
        if (item.path.isEmpty()) {
            continue;
        }
        if (!zsfmIsFileWithSuffix(item.path, "qzs") || (move && item.isProtected)) {
            return false;
        }
    }
    return true;
}

bool ZorvanEditorSortFilterModelQZScene::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                      int column, const QModelIndex& parent)
{
    if (source() == nullptr || !canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    QList<ZorvanEditorFileClipboard::Item> pairs;
    // canDropMimeData has just found the payload valid, so it is used here without a test.
    for (const FileManagerDragItem& item : zsfmPayload(data)->items()) {
        if (item.path.isEmpty()) {
            // Keeps the distances between the scenes: "a.qzs", an empty path and "b.qzs" dropped
            // on row 10 pair b.qzs with row 12, not 11.
            pairs << ZorvanEditorFileClipboard::Item();
        } else if (zsfmIsFileWithSuffix(item.path, "qzs")) {
            pairs << ZorvanEditorFileClipboard::Item(item.path, QString());
        }
    }
    const int target = row < 0 && parent.isValid() ? parent.row() : row;
    QList<std::uint32_t> stored;
    (void)importScenes(target, pairs, action == Qt::MoveAction, stored);
    // Holds the rows stored by the time importScenes returned. When the import waits, its final
    // rows come later with importFinished. The drop counts as taken even if the import fails.
    Q_EMIT droppedScene(stored);
    return true;
}

int ZorvanEditorSortFilterModelQZScene::importScenes(int start, const QList<ZorvanEditorFileClipboard::Item>& pairs,
                                                     bool deleteSources, QList<std::uint32_t>& storedRows)
{
    ZorvanEditorQZModelScene* model = source();
    // m_import is set from the moment an import has to wait until it has finished, so there is one
    // at a time.
    if (model == nullptr || start < 0 || m_import != nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    // Pairs past the last row are cut off: 4 pairs from row 98 of 100 leave two rows, and only the
    // first two pairs are passed on.
    const int end = std::min(start + pairs.size(), rowCount());
    QVector<int> proxyRows;
    QVector<int> modelRows;
    for (int r = start; r < end; ++r) {
        // Each row is noted both as the view counts it and as the model does. The two lists run in
        // step with the pairs; -1 marks a row the model does not have.
        const QModelIndex sourceIndex = mapToSource(index(r, ZorvanEditorQZModelScene::kColumnState));
        proxyRows << r;
        modelRows << (sourceIndex.isValid() ? sourceIndex.row() : -1);
    }
    auto* import = new ZorvanEditorSceneImport(model, pairs.mid(0, proxyRows.size()), proxyRows, modelRows,
                                               deleteSources, this);
    const bool waits = import->run();
    // Read before the branch, so that the caller gets what is stored so far even when the import
    // goes on waiting.
    storedRows << import->storedRows();
    if (!waits) {
        const int result = static_cast<int>(import->result());
        // Nothing is connected to an import that is done at once, so it can be deleted directly.
        delete import;
        return result;
    }
    m_import = import;
    connect(import, &ZorvanEditorSceneImport::finished, this, [this, import] {
        // Result and rows are copied out before the signals are emitted. The import is released
        // with deleteLater because this runs inside its own signal, and m_import is null by then,
        // so a receiver may start the next import.
        const int result = static_cast<int>(import->result());
        const QList<std::uint32_t> rows = import->storedRows();
        m_import = nullptr;
        import->deleteLater();
        Q_EMIT importWaiting(false);
        Q_EMIT importFinished(result, rows);
    });
    Q_EMIT importWaiting(true);
    // Not a final result: the caller has to wait for importFinished, which carries the real one.
    return kImportWaits;
}

int ZorvanEditorSortFilterModelQZScene::refresh()
{
    ZorvanEditorQZModelScene* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    (void)model->reload();
    return 0;
}

QString ZorvanEditorSortFilterModelQZScene::currentPath() const
{
    const ZorvanEditorQZModelScene* model = source();
    return model != nullptr ? model->folderPath() : QString();
}

int ZorvanEditorSortFilterModelQZScene::selectBank(int bank)
{
    // As in the library, any number but 0 and 1 leaves the current bank in place.
    ZorvanEditorQZModelScene* model = bank == 0 ? m_bankA : (bank == 1 ? m_bankB : nullptr);
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    setSourceModel(model);
    (void)model->reload();
    return 0;
}

int ZorvanEditorSortFilterModelQZScene::removeItem(const QModelIndex& index)
{
    ZorvanEditorQZModelScene* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    // Whatever nonzero value the model returns becomes the one failure code; an index that maps to
    // no source row is passed on as row -1.
    return model->removeItem(mapToSource(index).row()) == 0 ? 0 : static_cast<int>(kZsfmFail);
}

int ZorvanEditorSortFilterModelQZScene::toggleProtect(const QModelIndex& index)
{
    ZorvanEditorQZModelScene* model = source();
    if (model == nullptr) {
        return static_cast<int>(kZsfmFail);
    }
    (void)model->toggleProtect(mapToSource(index));
    return 0;
}

// ---------------------------------------------------------------------------

bool ZorvanEditorSortFilterModel::removeMovedSource(const QString& path)
{
    // Takes away the source of a finished move by the way its place demands: library banks are
    // asked first, then scene banks, and only a path in neither is deleted as a plain file. The
    // order matters, because deleting a bank's file directly would leave its list with an entry
    // for a missing file.
    MMSFUNC::ListItemHandle handle;
    const int libraryBank = zsfmLibraryItemOf(path, &handle);
    if (libraryBank >= 0) {
        // A file in a library bank's folder that the list does not know gives false and stays on
        // the disk; it does not go on to the plain deletion below.
        return handle.isValid() && !hlib_failed(LibraryItemCacheList::remove(libraryBank, handle));
    }
    const ZorvanEditorConsoleScene scene = ZorvanEditorConsoleScene::of(path);
    if (scene.bank >= 0) {
        // A scene is cleared through its bank's list rather than removed as a file. As above, an
        // invalid handle means failure, not a deletion.
        return scene.handle.isValid() && !hlib_failed(SceneItemCacheList::clear(scene.bank, scene.handle));
    }
    return ZorvanEditorFileUtility::removePath(path);
}

}  // namespace ZORVAN
