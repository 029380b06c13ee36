#pragma once

#include "fsw.h"
#include "hlib_result.h"

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QDrag;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDropEvent;

namespace ZORVAN {

// The data of a library item dragged out of the editor. It owns the
// temporary copy that the drag carries: the copy lives alone in a private
// folder made for this drag, and the destructor removes that copy (when a
// target that moved it left nothing, nothing) and the folder, and never any
// other file the URL list may name.
class ZorvanEditorMimeData : public QMimeData {
    Q_OBJECT
public:
    ZorvanEditorMimeData() = default;
    ~ZorvanEditorMimeData() override;
    ZorvanEditorMimeData(const ZorvanEditorMimeData&) = delete;
    ZorvanEditorMimeData& operator=(const ZorvanEditorMimeData&) = delete;

    // Makes a private folder under the system's temporary folder and copies
    // source there as name; the copy is checked (a regular file of the
    // source's size) and becomes the one URL of the data. 0x80000000 when
    // the folder, the copy or the check fails (nothing is left behind).
    [[nodiscard]] HResult makeCopy(const QString& source, const QString& name);
    QString copyPath() const { return m_copy; }
    QString folderPath() const { return m_folder; }

private:
    QString m_folder;
    QString m_copy;
};

// Files copied into one folder (a console bank) as one batch, on the disk
// together before the batch is told done: what the user repeats in bulk
// waits for the disk once, not twice a file. add() copies a file beside its
// place under a hidden temporary name (one that fsw_copyToTemporary makes
// from FSW_COPY_TEMPORARY_STEM, which the start's sweep of the bank folders
// removes after a crash), unflushed, and holds it open: while the batch
// holds a copy its writer's lock stands, so no sweep (another editor's
// start on the same data folder among them) takes it for a leftover, until
// commit has placed it or the batch removed it; a copy that goes all the
// same (another program) is not placed, and notPlaced() names it.
// commit() flushes the data of every
// copy added (each file, or, for more than kFlushOneByOne files, their file
// system's one flush), then gives each its name (a rename that never
// replaces an entry standing there) and flushes the folder once. So no name
// ever holds a copy whose data is not on the disk, and once commit has
// answered 0, a power cut finds every name it placed with its whole copy.
// A flush that fails (of the data or of the folder) is the failure of the
// whole batch: no copy keeps its name, no "placed" callback runs (so no
// move removes its source) and notPlaced() names every copy. What is not
// placed (no commit, a failed flush or rename) is removed when the batch
// goes. One thread.
class ZorvanEditorBankCopyBatch {
public:
    // Beyond this many copies one flush of their file system waits for the
    // disk less than a flush of each file.
    static constexpr int kFlushOneByOne = 32;

    explicit ZorvanEditorBankCopyBatch(const QString& folder);
    ~ZorvanEditorBankCopyBatch();
    ZorvanEditorBankCopyBatch(const ZorvanEditorBankCopyBatch&) = delete;
    ZorvanEditorBankCopyBatch& operator=(const ZorvanEditorBankCopyBatch&) = delete;

    // Copies the regular file source beside the folder's name (a plain
    // name) and checks the copy's size; placed, when given, runs once the
    // copy stands at its name and the folder's flush has answered
    // (commit). 0; 0x80000000 when name is no plain name, or the copy or
    // its check failed (nothing of it stays; reason() says why in the
    // system's words where the system refused).
    [[nodiscard]] HResult add(const QString& source, const QString& name, std::function<void()> placed = {});
    // Places every copy added since the last commit as described above: 0
    // when each stands at its name, its name flushed; else 0x80000000: the
    // copies not placed are removed (after a failed rename, those placed
    // stand, flushed, and their callbacks ran; after a failed flush none
    // stands and none ran), notPlaced() names them and reason() says why.
    // placedPaths (when given) receives the paths placed, in the order
    // added.
    [[nodiscard]] HResult commit(QStringList* placedPaths = nullptr);
    QString folder() const { return m_folder; }
    // The names (as given to add) the last commit did not place.
    QStringList notPlaced() const { return m_notPlaced; }
    // The system's reason of the last failure of add or commit ("No space
    // left on device", "Input/output error"); empty without one.
    QString reason() const { return m_reason; }

private:
    struct Copy {
        QString temporary;
        fsw_handle held = FSW_NO_FILE;  // open until the copy is placed or removed
        QString name;
        std::function<void()> placed;
        QString target;  // once renamed into place
    };
    void removeUnplaced();
    // Every copy of the batch fails for reason: none keeps a name.
    void failAll(const QString& reason);

    QString m_folder;
    std::vector<Copy> m_copies;
    QStringList m_notPlaced;
    QString m_reason;
};

// Library files in and out of the editor by drag and drop. Dragging an item
// out of the console's library screen gives the desktop a ".qzp" file named
// after the item's title; ".qzp" files dropped onto the main window are
// stored into the library bank that the library screen shows. The main
// window forwards its drag events here and refuses its own drags itself.
// Qt main thread only.
class ZorvanEditorDragDrop {
public:
    static ZorvanEditorDragDrop& instance();

    // Starts a drag of the library file at path (relative paths against the
    // current folder) under the title's name. 0 once the drag ran;
    // 0x80000000 when no data or no checked copy could be made (no drag).
    [[nodiscard]] HResult startLibraryDrag(QObject* source, const QString& path, const QString& title);
    HResult dragEnter(QDragEnterEvent* event);
    HResult dragLeave(QDragLeaveEvent* event);
    // 0 when every ".qzp" file was stored (or the drop was ignored);
    // 0x80000000 when any store failed or there is no GUI system. A dropped
    // file goes into the bank only as ZorvanDroppedFile accepts it (a
    // regular file, not a link, of at most 10 MiB, that opens as a library
    // file); the files refused are named to the user in one message with
    // their reasons. The files stored are one batch
    // (ZorvanEditorBankCopyBatch): on the disk before the user is told. A
    // move removes the dropped file after it was stored and changes nothing
    // else of it.
    HResult drop(QDropEvent* event);

    QObject* dragSource() const { return m_dragSource; }
    bool isDragRunning() const { return m_dragRunning; }
    // The file name an item gets from its title, for every title-to-name
    // need of the editor (a library item dragged to the desktop, items
    // dragged or extracted by the library and scene manager): each of
    // \ / : * ? " < > | and each control character (codes 0 to 31 and 127)
    // becomes "_", a name that would begin with "." (hidden here, and left
    // out of the manager's PC listings) gets "_" in front, then extension
    // (".qzp", ".qzs", with its dot) follows. So "" gives "_.qzp" and ".."
    // gives "_...qzp".
    static QString fileNameForTitle(const QString& title, const QString& extension);

    // Counts the items of one drop or paste into a bank: the bank's list
    // learns of new files only when it looks at its folder again, so the
    // files stored so far count beside what it held at the start.
    // With batch set, the stores copy into that batch (over the bank's
    // folder), and what they store stands at its path once the batch is
    // committed, a move's source removed only then.
    struct BankStoreCount {
        bool started = false;
        std::uint32_t atStart = 0;
        std::uint32_t stored = 0;
        ZorvanEditorBankCopyBatch* batch = nullptr;
    };
    // The one store of a library file into a bank (0 A, any other value B)
    // of the console library, for the main window's drop and the library
    // manager's drops. source (relative paths against the current folder)
    // is checked and staged in a private folder by ZorvanDroppedFile (a
    // regular file, not a link, of at most 10 MiB, that opens as a library
    // file), and only that copy goes on into the bank folder, under a fresh
    // name of 32 upper-case hexadecimal digits and ".qzp", through a
    // ZorvanEditorBankCopyBatch (count's batch, which must be over the
    // bank's folder; else one of its own, committed here) and checked for
    // its size. mode 1 copies; mode 2 moves: the source is removed once the
    // copy stands in the bank, only while it is still the file copied, its
    // permissions untouched. target receives the new file's path (empty on
    // failure; with count's batch, the file stands there once the batch is
    // committed). 0 once stored; 0x80000000 for another mode, no list, a
    // refused file (its name and reason appended to refused, when given),
    // or a failed copy (nothing is left in the bank); when the bank holds
    // LibraryItemCacheList::kMaxItems items already (with count, those the
    // same drop stored counted as well) "WMID_OVERED_MAX" is raised with
    // the bank letter and nothing is stored.
    [[nodiscard]] static HResult storeLibraryFileInBank(std::uint32_t bank, const QString& source, int mode,
                                                        QString& target, BankStoreCount* count = nullptr,
                                                        QStringList* refused = nullptr);

    // Runs a prepared drag with the actions it supports (the move action
    // only); the default is QDrag::exec. Tests replace it to act as the
    // drop target.
    using DragRunner = Qt::DropAction (*)(QDrag* drag, Qt::DropActions supported);
    static void setDragRunner(DragRunner runner);

private:
    ZorvanEditorDragDrop() = default;

    QPointer<QObject> m_dragSource;
    // The dropped files the current drop refused, each with its reason, as
    // the user is told.
    QStringList m_refused;
    // Set while the editor's own drag runs: a drop arriving meanwhile can
    // only be that drag.
    bool m_dragRunning = false;
};

}  // namespace ZORVAN
