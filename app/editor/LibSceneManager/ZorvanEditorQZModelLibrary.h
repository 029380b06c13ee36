#pragma once

#include "ZorvanEditorAbstractQZModel.h"
#include "ZorvanEditorFileManagerMimeData.h"

#include "LibraryItemCacheList.h"

#include "hlib_result.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ZORVAN {

// The console pane of the manager's Library tab: the library items of one
// bank (0 A, any other value B) of the editor's copy of the console library,
// one row per stored item whose header reads, in slot order. The rows are a
// snapshot (reload); the owner rescans and reloads whenever the bank may
// have changed. Edits are written straight into the item files through the
// bank's list, looked up anew for every operation.
//
// Columns: 0 mark (check box), 1 "Title", 2 protect (0 or 1; its header
// shows the lock), 3 "Category" (display text, "----" outside the type's
// group; edited as a category id), 4 "Icon", 5 "Color", 6 "Rate" (0 to 3;
// its edit role gives the protect state), 7 "Comment", 8 "Date"
// ("MM/dd/yyyy HH:mm:ss", sorting as a date-time). A protected row is
// painted on "#CCCCCC" and its text cells are not editable. An item whose
// file cannot be read is a row of its own after the others ("DAMAGED FILE",
// the reason as comment, in red, a tool tip that says so): not editable,
// never dragged, not removed here (a store over it on the console sets it
// aside).
//
// An edit answers true (and emits dataChanged) only when the item took the
// new value; a refused or failed write (the list shows its own warning, for
// example "WMID_LIBRARYOPE_REFUSED" while the folders are being
// synchronised) answers false, emits nothing, and the row keeps showing the
// stored values (it is read again).
//
// Qt main thread only.
class ZorvanEditorQZModelLibrary : public ZorvanEditorAbstractQZModel {
    Q_OBJECT
public:
    enum Column : int {
        kColumnMark = 0,
        kColumnTitle = 1,
        kColumnProtect = 2,
        kColumnCategory = 3,
        kColumnIcon = 4,
        kColumnColor = 5,
        kColumnRating = 6,
        kColumnComment = 7,
        kColumnDate = 8,
    };

    // Whether the constructor reads the bank's rows, or leaves them empty
    // until the first reload (a bank pane that reloads a bank whenever it
    // shows it).
    enum class Rows { Read, UntilReload };

    ZorvanEditorQZModelLibrary(int bank, QObject* parent = nullptr, Rows rows = Rows::Read);
    ~ZorvanEditorQZModelLibrary() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A payload of kind 2: one item per row among the indexes of the title
    // column whose file exists (its path, its title as a file name with
    // ".qzp", its protection), in the indexes' order; null when none.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool isProtected(const QModelIndex& index) const override;

    // Removes the row's item from the bank's list (the list's removal, which
    // refuses while the folders are being synchronised); the rows stay
    // until the owner reloads. 0x80000000 for a row outside, an empty or
    // damaged row or no list; else the list's result.
    virtual int removeItem(int row);
    // The bank's list folder; empty without the list.
    virtual QString folderPath() const;

    int bank() const { return m_bank; }
    // Rebuilds the rows (LibraryItemCacheListForManager::reload) and resets
    // the model; 0x80000000 without the list (the rows stay).
    HResult reload();
    // The bank's list looks at its folder again; 0x80000000 without it.
    HResult rescan();
    // The list exists and its used slots plus count are at most
    // LibraryItemCacheList::kMaxItems.
    bool canAddItems(int count) const;
    // Stores every ".qzp" item (suffix in any case) into the bank
    // (ZorvanEditorDragDrop::storeLibraryFileInBank, moving when move is
    // set), appending each target (empty when the store failed) to
    // importedPaths; other items are skipped; the list rescans afterwards.
    // An item the console could not recall (one holding a channel this
    // model has not, MMSFUNC::LibraryItem::checkRecall) is not stored: the
    // user is told why, once for all the items of the drop (a message box
    // posted to the event loop); an item of another model is stored. 0.
    HResult importFiles(const QList<FileManagerDragItem>& items, bool move, QStringList& importedPaths);
    // A plain file copy through lib/fsw; 0 or 0x80000000.
    static HResult copyFile(const QString& source, const QString& target);
    // Protects or unprotects the row's item (the negation of its state);
    // the row changes once the item was written. 0x80000000 for a row
    // outside, else 0. No dataChanged: the owner refreshes.
    HResult toggleProtect(const QModelIndex& index);
    // The row's cached item (null outside the rows).
    const LibraryItemCache* rowAt(int row) const;

    // Default pixel widths: 45 for the mark, 60 for the protect column, the
    // width of a template text for the others, 0 for no column.
    static int defaultColumnWidth(int column);

private:
    // Reads the row's item again after a write (from its file when the
    // write failed).
    void rereadRow(int row, bool failed);
    // The row's title as text. Sorting asks for it many times per row: the
    // text made from the row's title is kept by row, with the bytes it was
    // made from, and made again when the row's title holds other bytes.
    QString titleText(int row, const LibraryItemCache& item) const;

    struct TitleText {
        QByteArray bytes;
        QString text;
    };

    int m_bank = 0;
    LibraryItemCacheListForManager m_rows;
    mutable std::vector<TitleText> m_titleTexts;
};

}  // namespace ZORVAN
