#pragma once

#include "ZorvanEditorAbstractQZModel.h"

#include "Service/SceneItemCacheList.h"

#include "hlib_result.h"

namespace ZORVAN {

// The console pane of the manager's Scene tab: the 100 scene numbers of one
// bank (0 A, any other value B) of the editor's copy of the console scenes,
// stored or not, in number order. The rows are a snapshot (reload); the
// owner rescans and reloads after every change.
//
// Columns: 0 mark (check box), 1 "No." (A00..B99, centred), 2 "Title",
// 3 state (0 no scene, 1 stored, 2 stored and protected; its header shows the
// lock), 4 "Comment", 5 "Date" ("MM/dd/yyyy HH:mm:ss", none for an empty
// number; sorting as a date-time). A protected scene's row is painted on
// "#CCCCCC"; only the title and comment of a stored, unprotected scene are
// editable. A number whose file cannot be read (SceneItemCache::kDamaged) is
// taken, not empty: state 1, the title "DAMAGED FILE" and the reason as
// comment, in red, no date, a tool tip that says so; nothing of it is
// dragged.
//
// An edit answers true (and emits dataChanged) only when the scene took the
// new value; a refused or failed write (the list shows its own warning, for
// example "WMID_SCENEOPE_REFUSED" while the folders are being synchronised)
// answers false, emits nothing, and the row keeps showing the stored values
// (it is read again).
//
// Qt main thread only.
class ZorvanEditorQZModelScene : public ZorvanEditorAbstractQZModel {
    Q_OBJECT
public:
    enum Column : int {
        kColumnMark = 0,
        kColumnNumber = 1,
        kColumnTitle = 2,
        kColumnState = 3,
        kColumnComment = 4,
        kColumnDate = 5,
    };

    // Whether the constructor reads the bank's rows, or leaves them empty
    // until the first reload (a bank pane that reloads a bank whenever it
    // shows it).
    enum class Rows { Read, UntilReload };

    ZorvanEditorQZModelScene(int bank, QObject* parent = nullptr, Rows rows = Rows::Read);
    ~ZorvanEditorQZModelScene() override;

    // Always 100.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A payload of kind 3: one item per row among the indexes of the title
    // column, in the indexes' order: a stored scene gives its file, its
    // title as a file name with ".qzs" and its protection, an empty number an
    // empty item (so the gaps between dragged numbers stay); null when no
    // index counts.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // State 2.
    bool isProtected(const QModelIndex& index) const override;

    // Clears the row's scene through the bank's list (which refuses while
    // the folders are being synchronised): 0 for an empty number,
    // 0x80000000 for a row outside or no list, else the list's result. The
    // rows stay until the owner reloads.
    virtual int removeItem(int row);
    // The bank's list folder; empty without the list.
    virtual QString folderPath() const;

    int bank() const { return m_bank; }
    // Rebuilds the 100 rows from the bank's list and resets the model; 0.
    HResult reload();
    // The bank's list looks at its folder again (when there is one); 0.
    HResult rescan();
    // Stores the file as the scene of the row's number
    // (SceneItemCacheListForManager::importScene); 0x80000000 for a row
    // outside or whose number text is not a bank letter and two digits. A
    // file the bank's recall could not take (no scene of these consoles, a
    // damaged one; MMSFUNC::SceneList::checkSceneFile) is refused with
    // 0x80000000 and the user is told why, once for all the scenes refused
    // by one drop or paste (a message box posted to the event loop). A scene
    // stored on another model is taken: its recall fits it by parameter name.
    // A damaged file at the number is set aside into Recovery first (never
    // deleted), and the user is told its name and where it went (or, when
    // it cannot be, that nothing was stored), once the drop is over.
    // origin, when sourcePath is a copy, is the user's file the log names.
    HResult importSceneFile(int row, const QString& sourcePath, const QString& origin = QString());
    // Protects a stored scene, unprotects a protected one, leaves an empty
    // number alone; 0x80000000 for a row outside, else 0.
    HResult toggleProtect(const QModelIndex& index);
    // The row's cached scene (null outside the rows).
    const SceneItemCache* rowAt(int row) const;

    // Default pixel widths: 45 for the mark, 60 for the state column, the
    // width of a template text for the others, 0 for no column.
    static int defaultColumnWidth(int column);

private:
    // Reads the row's title and comment from its scene again.
    void rereadTexts(int row, bool failed);

    int m_bank = 0;
    SceneItemCacheListForManager m_rows;
};

}  // namespace ZORVAN
