#pragma once

#include "ZorvanEditorFileClipboard.h"

#include "hlib_result.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVector>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZORVAN {

class ZorvanEditorAbstractFileModel;
class ZorvanEditorQZModelLibrary;
class ZorvanEditorQZModelScene;
class ZorvanEditorSceneImport;

// The sort and filter model between each table of the library and scene
// manager and its data: sorting on the sort role (260) without regard to
// case, never by the mark column (0), stable for equal values; filtering by
// a plain, case-insensitive substring (filterText: the search text, else
// the proxy filter's pattern text; no wildcards or expressions) over the
// display texts of filterColumns. Rows are re-sorted and re-filtered only
// on request (no dynamic sort filter).
// Qt main thread only.
class ZorvanEditorSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ZorvanEditorSortFilterModel(QObject* parent = nullptr);
    ~ZorvanEditorSortFilterModel() override;

    void setFilterColumns(const QList<int>& columns) { m_filterColumns = columns; }
    QList<int> filterColumns() const { return m_filterColumns; }

    // The text rows must contain (plain); re-filters (refilter).
    void setSearchText(const QString& text);
    QString searchText() const { return m_searchText; }
    // The text the filter looks for: the search text, else the pattern text
    // of Qt's filter however it was set (fixed string, wildcard, QRegExp or
    // regular expression), always matched as plain text.
    QString filterText() const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel* source) override;

    // Reloads the source's rows; nothing in the base (0).
    virtual int refresh();
    // The folder behind the source: a PC model's shown folder; empty
    // without one.
    virtual QString currentPath() const;
    // A PC source's setCurrentPath (repaired first with adjustPath when
    // adjust is set); false without one.
    virtual bool setCurrentPath(const QString& path, bool adjust);

    // The source of a completed move goes: a console library item through
    // its bank's list, a console scene through its scene list (its entry
    // cleared), any other file or folder with removePath. The lists refuse
    // while the folders are being synchronised; then it stays (false).
    static bool removeMovedSource(const QString& path);

Q_SIGNALS:
    void tableDataChanged();
    void changeMarking(const QModelIndex& index);
    void droppedFile(const QStringList& files);

public Q_SLOTS:
    void onTableDataChanged();
    void onChangeMarking(const QModelIndex& index);

protected:
    // Filters again, and sorts again by the column sorted by (the rows let
    // in again in their places).
    void refilter();
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Qt's comparison of the sort role's values; texts from the ones read
    // once per row (m_sortTexts).
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    ZorvanEditorAbstractFileModel* pcSource() const;
    // The sort texts (and what a subclass keeps of the rows for its
    // comparisons) go whenever the source is about to change.
    virtual void forgetSortTexts();

private:

    QList<int> m_filterColumns;
    QString m_searchText;
    // The sort role's text of each source row of m_sortTextsColumn, read
    // once for all the comparisons of a sort (a bank of a thousand titles:
    // some ten thousand), also of the sort the proxy makes after the
    // source's reset; forgotten whenever the source changes. Empty with the
    // column set when a row's value is no text: then every comparison asks
    // the source.
    mutable QVector<QString> m_sortTexts;
    mutable int m_sortTextsColumn = -1;
    // The same texts for the comparisons without regard to case: each text
    // of ASCII characters alone lowered into m_sortKeyChars (its offset and
    // length in m_sortKeys; length -1 for any other text, which compares as
    // Qt compares it). Two such keys compare byte by byte as Qt compares the
    // texts (folding case is lowering, for ASCII).
    mutable std::string m_sortKeyChars;
    mutable std::vector<std::pair<int, int>> m_sortKeys;
    QVector<QMetaObject::Connection> m_sourceConnections;  // to the source, for forgetSortTexts
};

// Over a PC folder model: folders come before files in the name column in
// either sort order (a row is a folder as the source's folder role, 261,
// says; from a source that gives no folder role, when its file-path role,
// 257, names a folder); drops run with the source's folder watch stopped.
// While the source's headers come in (ZorvanEditorAbstractFileModel), rows
// sorted by a column of the header are sorted again, and rows filtered by a
// search text filtered again, at most every kHeaderReorderMs and once when
// the last header is in: the order and the filter are right once the
// headers are. Rows the source appends (its folder watch) are sorted into
// their places at once.
class ZorvanEditorSortFilterModelPCFile : public ZorvanEditorSortFilterModel {
    Q_OBJECT
public:
    static constexpr int kHeaderReorderMs = 250;

    explicit ZorvanEditorSortFilterModelPCFile(int nameColumn, QObject* parent = nullptr);
    ~ZorvanEditorSortFilterModelPCFile() override;

    // A ZorvanEditorAbstractFileModel (any other model is taken as it is).
    void setSourceModel(QAbstractItemModel* source) override;

    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    int refresh() override;

    bool cdUp();
    bool startWatching(bool notify);
    bool stopWatching();
    // Whether the source watches path, an existing folder outside the data
    // directory, and has watched it since its listing was made (its rows
    // are the folder's).
    bool isWatching(const QString& path) const;
    // The source's stopReadingHeaders.
    void stopReadingHeaders();
    int toggleProtect(const QModelIndex& index);

Q_SIGNALS:
    // A drop moved items of a console pane into the PC folder: their bank
    // has changed.
    void consoleItemsMoved();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void onHeadersArrived(bool allRead);
    void onSourceRowsInserted();
    // The rows sorted and filtered again where the headers decide them.
    void reorderForHeaders();
    void forgetSortTexts() override;

    int m_nameColumn;
    // Whether each source row is a folder, read once for all the
    // comparisons of a sort by the name column; forgotten with the sort
    // texts.
    mutable QVector<bool> m_folders;
    QTimer* m_headerReorder = nullptr;  // child; single shot
};

// Over the console library model of the bank shown; owns the models of both
// banks (children of the owning page). Drops and pastes store ".qzp" files
// into the bank; a bank never grows past LibraryItemCacheList::kMaxItems
// through a drop.
class ZorvanEditorSortFilterModelQZLib : public ZorvanEditorSortFilterModel {
    Q_OBJECT
public:
    explicit ZorvanEditorSortFilterModelQZLib(QObject* page);
    ~ZorvanEditorSortFilterModelQZLib() override;

    // Only a ZorvanEditorFileManagerMimeData with items: a PC payload copies
    // (Copy, Link) or moves (Move); a console library payload only copies
    // (Copy); a scene payload never goes. Every item must be an existing
    // ".qzp" file, none protected when moved, and the bank must take them
    // all (canAddItems).
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // When canDropMimeData accepts: the source's importFiles, then
    // droppedFile with the paths made; true.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    int refresh() override;
    QString currentPath() const override;

    // The bank's model becomes the source (rescanned and reloaded);
    // 0x80000000 for a bank other than 0 or 1.
    int selectBank(int bank);
    int removeItem(const QModelIndex& index);
    int toggleProtect(const QModelIndex& index);
    bool canAddItems(int count) const;
    // Stores each pair's ".qzp" file into the bank under a fresh name, the
    // pairs as one batch (ZorvanEditorBankCopyBatch: on the disk together
    // before this answers); the first pair that is no existing ".qzp" file
    // stops the paste (0x80000000; what came before it is stored). With cut
    // a file already in the bank folder stays, and each source is removed
    // once its copy stands in the bank: an item of a console
    // library bank through its list (which refuses while the folders are
    // being synchronised: then the item stays, the paste became a copy for
    // it, and the result is 0x80000000), any other file with removePath.
    // The bank's list rescans at the end.
    int pasteFiles(const QList<ZorvanEditorFileClipboard::Item>& pairs, bool cut, QStringList& created);
    // 32 upper-case hexadecimal digits of a fresh unique id, ".", suffix.
    static int makeRandomFileName(QString& name, const QString& suffix);

    ZorvanEditorQZModelLibrary* bankModel(int bank) const { return bank == 0 ? m_bankA : m_bankB; }

private:
    ZorvanEditorQZModelLibrary* source() const;

    ZorvanEditorQZModelLibrary* m_bankA = nullptr;
    ZorvanEditorQZModelLibrary* m_bankB = nullptr;
};

// Over the console scene model of the bank shown; owns the models of both
// banks (children of the owning page). Drops and pastes store ".qzs" files
// as the scenes of consecutive rows from the drop row on.
class ZorvanEditorSortFilterModelQZScene : public ZorvanEditorSortFilterModel {
    Q_OBJECT
public:
    explicit ZorvanEditorSortFilterModelQZScene(QObject* page);
    ~ZorvanEditorSortFilterModelQZScene() override;

    // A PC or console scene payload with items; Link copies. row is the
    // row under the drop (a bare view's drop onto a row passes -1 and that
    // row as parent); the range from it must hold a row that is not
    // protected; every item with a path must be an existing ".qzs" file,
    // none protected when moved.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // When canDropMimeData accepts: importScenes from the row (a gap for
    // each empty item, so the dragged numbers keep their distances), then
    // droppedScene with the rows stored; true.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    int refresh() override;
    QString currentPath() const override;

    int selectBank(int bank);
    int removeItem(const QModelIndex& index);
    int toggleProtect(const QModelIndex& index);
    // The rows from row on (count of them, cut at the last row) hold one
    // that is not protected.
    bool canPlaceScenes(int row, int count) const;
    // Stores pair i as the scene of proxy row start + i (pairs past the
    // last row are ignored): a protected row is skipped, an empty pair
    // clears the row's scene, a pair with a path stores that file, in the
    // steps of ZorvanEditorSceneImport (check, stage, place, wait for the
    // lists' backup, remove the sources). Every file is first staged in a
    // fresh owner-only folder of this run, so scenes moved inside one bank
    // cannot overwrite each other; a pair whose staging failed is not
    // stored and the user is told why (the scene, its number and the
    // system's reason, as for every copy the batch could not place). The
    // copies into the bank are one batch (ZorvanEditorBankCopyBatch): every
    // copy's data on the disk, then their names and one flush of the bank
    // folder, before any number's "Bank/Info/FileName" entry names its file
    // (SceneItemCacheListForManager::importScene, ImportPlacement::Placed);
    // so nothing is told stored before it is on the disk, and a power cut
    // leaves each number with its old scene or its whole new one. A batch
    // that fails stores nothing of it and removes no source. With
    // deleteSources each source stored is removed afterwards: a scene of a
    // console bank through its list (except a row that has just received
    // one of these scenes), so its entry goes with it; any other file with
    // removePath, its move kept in a record from before its copy takes its
    // name until the source is gone (ZorvanEditorFileUtility::MoveRecord),
    // so that a crash or a power cut leaves the scene in one place. A move
    // whose record cannot be written is not made. The sources go only once
    // the lists' backup written after the stores (SceneListBackupRequest,
    // within its 10 s) names the new files, and only while each new file
    // still stands at its number: without it (no device control, a failed
    // backup, no answer in time) every source stays, the moves became
    // copies and the user is told which scenes were copied, not moved. That
    // wait blocks nothing: importScenes returns kImportWaits with storedRows
    // filled, importWaiting(true) comes, the window goes on, and once the
    // backup answered and the sources went importWaiting(false) and
    // importFinished come. While an import waits, every other drop or paste
    // onto either bank is refused (canDropMimeData and canPlaceScenes
    // answer false, importScenes 0x80000000, nothing changed). A removal
    // the list refuses keeps the source (the move became a copy for it)
    // and makes the result 0x80000000. The lists rescan at the end. Else 0,
    // or 0x80000000 when anything was not stored or a source stays, or
    // without a source or staging folder.
    static constexpr int kImportWaits = 1;
    int importScenes(int start, const QList<ZorvanEditorFileClipboard::Item>& pairs, bool deleteSources,
                     QList<std::uint32_t>& storedRows);

    ZorvanEditorQZModelScene* bankModel(int bank) const { return bank == 0 ? m_bankA : m_bankB; }
    // An import waits for the lists' backup.
    bool isImportWaiting() const { return m_import != nullptr; }

Q_SIGNALS:
    void droppedScene(const QList<std::uint32_t>& rows);
    // An import began or ended its wait for the lists' backup.
    void importWaiting(bool waiting);
    // An import that waited has ended: its result (as importScenes
    // answers it) and the rows it stored.
    void importFinished(int result, const QList<std::uint32_t>& rows);

private:
    ZorvanEditorQZModelScene* source() const;

    ZorvanEditorSceneImport* m_import = nullptr;  // child, while it waits

    ZorvanEditorQZModelScene* m_bankA = nullptr;
    ZorvanEditorQZModelScene* m_bankB = nullptr;
};

}  // namespace ZORVAN
