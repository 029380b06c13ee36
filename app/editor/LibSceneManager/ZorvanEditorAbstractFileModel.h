#pragma once

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <memory>

class HVariant;
class QFileIconProvider;
class QFileSystemWatcher;
class QTimer;

namespace ZORVAN {

// The table model behind the PC pane of each tab of the library and scene
// manager: it lists one folder of the PC (or the list of drives, here the
// root "/" alone), keeps that folder under a folder watch, turns selected
// rows into a drag payload (ZorvanEditorFileManagerMimeData, kind 1) and
// carries out drops into the pane as copies and moves on disk. It fixes no
// columns: the library and scene file models derive from it, set the name
// filters, the columns, the item suffix and the reader of an item file's
// header (m_headerReader).
//
// Headers: a listing shows its rows at once, each item file's header still
// unread; a thread of the model's own reads the headers in the order of the
// file names (the order the pane shows first) and hands them over in
// batches, each batch filling its rows (dataChanged over them, then
// headersArrived). A file whose header was read for an earlier listing and
// that has not changed since (the same size and modification time) keeps
// its header without a read. Rows the folder watch adds (see below) are
// read after those still waiting. Until its header is in, a row shows only its
// name and icon, its header's cells cannot be edited and writes to them are
// refused (its protection is not known yet). A new listing, the end of the
// reading (stopReadingHeaders) and the model's end drop what was still to
// be read; the destructor waits for the one read under way.
//
// The Qt main thread takes of a new listing's files only what the listing
// gave (name, folder or file): nothing of a file is read or looked up there
// while the window opens over a folder of thousands. The icon is the
// provider's icon of the row's kind (drive, folder, file), and the reading
// thread also looks, for every row, whether it may be written (its file
// name is editable; until that look, a row counts as writable, and a rename
// the file system refuses fails as it would anyway).
//
// Rows and columns:
// - role 257 (kFilePathRole) gives, for any column, the row's absolute
//   path, role 261 (kFolderRole) whether the row is a folder, as the
//   listing found it (a sort asks it of every row many times: no look at
//   the disk); the subclasses add 259 (kChannelTypeRole) and 260
//   (kSortRole); the decoration role of the name column is the icon of the
//   row's kind;
// - the listing holds the folder's subfolders and the files matching the
//   name filters, without links, hidden entries ("." names), special files,
//   "." and "..", in the order the file system gives them (sorting is the
//   proxy's business);
// - every rebuild of the rows (refresh) resets the model, so that a bare
//   view and a proxy follow it.
//
// Navigation never enters the editor's data directory (isInDataDirectory),
// in which it keeps its own copy of the console's scene and library files.
//
// Folder watch: startWatching watches the shown folder (never the drive
// list). The model follows the folder's changes itself, row by row: a
// change notice has the reading thread list the folder again (at once when
// the folder was quiet, else kRelistGapMs after the last listing was taken
// in, however many notices came meanwhile) and compare it with the rows as
// they were when it was asked; the Qt main thread then takes the
// differences in: rows whose entry went are removed (rowsRemoved, one run
// of neighbouring rows at a time), entries that came are appended
// (rowsInserted) and read like a listing's, and an item file whose size or
// modification time changed is read again (dataChanged now, with its
// header still to come). The rows that stay keep their marks, headers and
// places; no reset, and nothing of the folder is listed or looked at on the
// Qt main thread. A listing whose rows changed meanwhile otherwise (a
// refresh, a rename) or that arrives while the watch is stopped is
// dropped; a notice heard meanwhile asks for another. tableDataChanged
// (the owner calls refresh: a whole new listing) comes only where a reload
// is asked for: startWatching with notify, a rename out of the listing.
// The watch is stopped around the model's own renames and header writes.
//
// Qt main thread only (the watch's notices and the headers arrive there
// too); the reading thread touches nothing of the model but what the
// reading shares under its lock.
class ZorvanEditorAbstractFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFilePathRole = Qt::UserRole + 1;     // 257: absolute path (QString)
    static constexpr int kChannelTypeRole = Qt::UserRole + 3;  // 259: library channel type (int)
    static constexpr int kSortRole = Qt::UserRole + 4;         // 260: the value rows sort by
    static constexpr int kFolderRole = Qt::UserRole + 5;       // 261: the row is a folder (bool)
    // The least time between the taking in of one listing that follows the
    // folder watch and the start of the next: a folder that changes all
    // the time costs the Qt main thread a few small updates a second.
    static constexpr int kRelistGapMs = 250;

    // How many nice steps the header-reading threads started from now on
    // take below the thread that starts them: 10 unless set (0 keeps them
    // level, for tests that wait for thousands of headers on a machine
    // whose every processor is taken). Qt main thread.
    static void setReadingPriorityDrop(int steps);

    // The header values of one item file, read when it was listed; each
    // QVariant is invalid when the file gave none.
    struct ItemHeader {
        bool loaded = false;   // the file opened as an item of the model's kind
        QVariant title;        // QString, "Info/Title"
        QVariant comment;      // QString, "Info/Comment"
        QVariant category;     // QString, "Info/Category" (library: its compact text)
        QVariant icon;         // QString, "Info/Icon" (library)
        QVariant color;        // QString, "Info/Color" (library)
        QVariant date;         // QString "MM/dd/yyyy HH:mm:ss", local time
        QVariant channelType;  // int, library channel type 0 to 11, 13 for any other
        int protect = 0;       // library 0 or 1; scene 1, or 2 when protected; 0 when none
    };

    // The header of one item file, read on any thread: a plain function of
    // the file alone, touching no model.
    using HeaderReader = ItemHeader (*)(const QFileInfo& file);

    // The file as its header was read: its size and modification time (ms
    // since the epoch); a file that shows other values has changed.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedMs = -1;
        bool operator==(const FileStamp& other) const
        {
            return size == other.size && modifiedMs == other.modifiedMs;
        }
    };

    // One row. Kept small (a folder may hold tens of thousands): the row's
    // path is the listing's folder and its name (pathOf), its QFileInfo is
    // made when first asked (infoOf; only rows that show or are acted on
    // ask), its header is shared and made only when one is in (headerOf).
    struct FileEntry {
        bool marked = false;      // the row's mark check box
        bool folder = false;      // a folder (or a drive), as the listing found it
        // The header is in (always for what is no item file). While it is
        // not, header and protect are empty.
        bool headerRead = true;
        // The reading thread has looked at the row (or the row was read
        // again here): writable is what the file system said.
        bool looked = false;
        bool writable = true;     // the file may be written (access for writing)
        int protect = 0;          // the protect value read from the file's header; 0 when none
        // Names the row for the reading thread's answers, which may come
        // after rows before it went (the folder watch): unique among the
        // rows the model made.
        std::uint32_t serial = 0;
        QString name;             // the file or folder name; a drive's path
        std::shared_ptr<const ItemHeader> header;  // null: none (yet)
        FileStamp stamp;          // of the file as its header was read
        mutable std::shared_ptr<QFileInfo> info;   // null until infoOf makes it
    };
    explicit ZorvanEditorAbstractFileModel(QObject* parent = nullptr);
    ~ZorvanEditorAbstractFileModel() override;
    ZorvanEditorAbstractFileModel(const ZorvanEditorAbstractFileModel&) = delete;
    ZorvanEditorAbstractFileModel& operator=(const ZorvanEditorAbstractFileModel&) = delete;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Invalid in the base; the subclasses give the cells.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal sections only: the display role gives the header text (the
    // tool tip role too, where there is one), the background role of the
    // protect column the lock picture ":/Service/Scene/scn_title_lock" (a
    // QPixmap).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The root (empty space below the rows) takes drops; cells as the
    // subclasses say.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // No MIME type: the payload is recognised by its type alone.
    QStringList mimeTypes() const override;
    // A payload of kind 1 with one item per row among the indexes of the
    // drag column (path, file name, not protected), in the indexes' order;
    // null when no row gives one (a drive root gives none).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    // The drop test (see dropMimeData). Only a ZorvanEditorFileManagerMimeData
    // payload is taken; row names the target row (-1 none; with -1 a valid
    // parent's row, as a bare view passes a drop onto a row). The target
    // folder is the target row's folder, else the shown folder (none at the
    // drive list: refused). The action becomes a copy or a move:
    //   Copy: copy;  Move: a PC payload moves only onto a folder row, a
    //   console payload moves;  Link (no modifier key): a PC payload moves
    //   only onto a folder row, a console payload copies;  anything else is
    //   refused.
    // Refused as a whole when a protected item would be moved or a PC item
    // is the target folder itself; items without path are skipped; true
    // when at least one item exists and nothing refused.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Runs the drop when canDropMimeData accepts it (else false, nothing
    // touched). Each item with a path: its name (a plain name, else the item
    // fails) is made free in the target folder (makeUniqueFileName), then
    // the file or folder is copied there or moved there
    // (ZorvanEditorFileUtility); a folder moved onto its own place ends the
    // drop at once with false and no signal. droppedFile gives the paths
    // made; the result is true when no item failed (a failed item leaves its
    // source and target as they were).
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Toggles the protect flag of index's row; 0. The base does nothing.
    virtual int toggleProtect(const QModelIndex& index);
    // loadEntries, with the drive list exactly when currentPath is empty.
    virtual bool refresh();
    // Rebuilds the rows; the base changes nothing and answers true.
    virtual bool loadEntries(bool drives);
    // Whether index's row is protected; false in the base.
    virtual bool isProtected(const QModelIndex& index) const;

    // The folder shown; empty for the drive list.
    QString currentPath() const { return m_currentPath; }
    // Shows path: refused (false, nothing changes) when the model shows a
    // folder and path names no existing folder (the empty path, the drive
    // list, passes; from the drive list nothing is tested), or when path
    // lies in the data directory. Otherwise the path (made absolute and
    // clean) is shown and watched and tableDataChanged asks for the listing.
    // Nothing is taken up here: what a crash cut short is the start's (a
    // run that still goes must never be taken up by a look at its folder).
    bool setCurrentPath(const QString& path);
    // Repairs a path before it is entered: drops its last components until
    // it names an existing folder outside the data directory ("/" at the
    // end); true when it changed, false when it was good already (or empty).
    // When not even the root is usable, the documents folder.
    bool adjustPath(QString& path) const;
    // The parent folder. False at the drive list; at the root the root is
    // listed again (refresh's result); otherwise setCurrentPath's result for
    // the parent.
    bool cdUp();

    // Watches the shown folder (any earlier watch ends first; the drive list
    // is never watched); with notify, tableDataChanged follows. False only
    // when no watch could be made.
    bool startWatching(bool notify);
    // Ends the watch; whether there was one. The folder watcher itself is
    // kept for the next startWatching (see stopWatching's body): notices
    // that reach it while no folder is watched are dropped.
    bool stopWatching();
    bool isWatching() const { return !m_watchedPath.isEmpty(); }

    // Rows of the listing whose header is not in yet.
    int headersPending() const { return m_headersPending; }
    // Drops the headers still to be read (the page is left, the window
    // closed): their rows stay unread until the next listing. The read
    // under way ends by itself; its header is dropped.
    void stopReadingHeaders();
    // Whether the model's reading thread has a header to read or reads one
    // (any thread may ask).
    bool isReadingHeaders() const;

    // Renames the row's file or folder inside its own folder to newName,
    // never over an existing entry. A name that is empty, "." or "..",
    // holds "/" or "\" or fails FILECACHE::isValidFileName is refused: the
    // entry stays. The watch is stopped meanwhile; when the renamed entry is
    // a file whose lower-case suffix is not in suffixes (it leaves the
    // listing), tableDataChanged asks for a reload.
    bool renameFile(int row, const QString& newName, const QStringList& suffixes);

    // ZorvanEditorFileUtility::removePath.
    static bool removePath(const QString& path);
    // Whether path (links resolved; a path that does not exist is taken as
    // written, below its longest existing folder) is the editor's data root
    // (ZorvanProductInfo, user data) or lies inside it, compared by whole
    // path components without regard to letter case. False when the
    // product names no data root.
    static bool isInDataDirectory(const QString& path);
    // The metrics of the application's default font at 10 points, built on
    // first use (kept until the application ends); the subclasses measure
    // their default column widths with it.
    static QFontMetrics columnFontMetrics();
    // The default width of a column of a manager table: 45 for the mark
    // column, 60 for the protection column, otherwise the width of the
    // column's template text (templates[column], lastColumn + 1 of them) in
    // columnFontMetrics; 0 for a column without a template.
    static int templateColumnWidth(int column, int markColumn, int protectColumn, const char* const* templates,
                                   int lastColumn);
    // The user's documents folder; the home folder when there is none.
    static QString documentsFolder();
    // The date-column cell of a header's date text: the text (display and
    // edit roles, "" when none) or the date-time it names (sort role,
    // invalid when none).
    static QVariant dateData(const QVariant& date, int role);
    // A text value read from an item: its UTF-8 text (bytes that are not
    // UTF-8 become U+FFFD), invalid for a value that is no text.
    static QVariant itemText(const HVariant& value);
    // "MM/dd/yyyy HH:mm:ss" of the fields as they are.
    static QString dateText(int year, int month, int day, int hour, int minute, int second);

Q_SIGNALS:
    // The listing of the shown folder must be reloaded (refresh).
    void tableDataChanged();
    // A batch of headers filled its rows (after their dataChanged); allRead
    // when no row of the listing waits for its header any more.
    void headersArrived(bool allRead);
    // A row's mark was changed through setData (the index of the change).
    void changeMarking(const QModelIndex& index);
    // The paths a drop made.
    void droppedFile(const QStringList& fileList);

public Q_SLOTS:
    // A change notice of the folder watch: when path is the folder watched
    // now, a listing that the rows follow (see the class comment); nothing
    // while the watch is stopped.
    void onDirectoryUpdated(const QString& path);

protected:
    // The reading thread's batches.
    void customEvent(QEvent* event) override;

    // True for a regular file no larger than any item file the console sends
    // (the container's block bound), looked at when asked through the file
    // itself (fsw_openRegular: never a link, a pipe or a device, nor the
    // size a listing read earlier): only such a file's header is read or
    // written, so a huge file named like an item is listed unread.
    static bool itemFileWithinReadBound(const QFileInfo& file);
    // Lists the drives or the shown folder into the rows and resets the
    // model around it; the headers of the item files come later (see the
    // class comment), but for those of unchanged files read before.
    void rebuildEntries(bool drives);
    // Reads the row's header again, here and now (after a write or a
    // rename): the row's header is in.
    void rereadHeader(int row);
    const FileEntry* entryAt(int row) const;
    FileEntry* entryAt(int row);
    // The row's absolute, clean path.
    QString pathOf(const FileEntry& entry) const { return m_listedPrefix + entry.name; }
    // The row's file, folder or drive, made from its path on the first
    // call (what it tells beyond the path is read from the disk when asked
    // and kept, as QFileInfo keeps it).
    const QFileInfo& infoOf(const FileEntry& entry) const;
    // The row's header; an empty one (nothing loaded) while none is in.
    static const ItemHeader& headerOf(const FileEntry& entry);
    // Whether the row is a file whose lower-case suffix is the item suffix,
    // as the listing found it (no look at the disk).
    bool isItemRow(const FileEntry& entry) const;
    // Whether the row's name may be edited: a file or folder of a folder
    // (no drive) that may be written, as the reading thread found it.
    bool mayRename(const FileEntry& entry) const;
    // The provider's icon of the row's kind, made once per kind.
    QIcon iconOf(const FileEntry& entry) const;
    // Cells the subclasses share: role 257, the mark (check state as
    // Qt::CheckState, readable as a bool) and the file name with its icon;
    // handled tells whether the role and column were one of them.
    QVariant commonData(const QModelIndex& index, int role, bool* handled) const;
    QFileIconProvider& iconProvider() const { return *m_iconProvider; }

    QStringList m_nameFilters;   // wildcard patterns of the listed files
    QStringList m_headerTexts;   // one per column
    QString m_itemSuffix;        // lower-case suffix of the model's item files
    QVector<FileEntry> m_entries;
    int m_dragColumn = -1;       // the column whose selected cells make a drag
    int m_protectColumn = -1;    // the column whose header shows the lock
    HeaderReader m_headerReader = nullptr;  // null: no item file's header is read

private:
    class HeaderReading;
    // The row's header taken in: header, protect, headerRead and stamp.
    void takeHeader(FileEntry& entry, std::shared_ptr<const ItemHeader> header, const FileStamp& stamp);
    // The batches the reading thread has handed over, into their rows.
    void takeReadHeaders();
    // The folder watch's listing: asked of the reading thread now, or once
    // the gap after the last one has passed (m_relistTimer).
    void scheduleRelist();
    void startRelist();
    // The reading thread's listing, compared with the rows it was asked
    // for, taken into the rows.
    void takeRelist();
    // One dataChanged a run of neighbouring rows of rows (sorted): a range
    // over everything between scattered rows would cost the views and
    // proxies the whole listing.
    void emitChangedRuns(const std::vector<int>& rows);
    // Nothing the folder watch asked for is still to come.
    void cancelRelist();

    std::unique_ptr<HeaderReading> m_reading;  // made at the first listing that reads a header
    int m_headersPending = 0;
    QString m_currentPath;
    // The rows' folder with its "/" (empty for the drive list): a row's
    // path is it and the row's name.
    QString m_listedPrefix;
    std::unique_ptr<QFileIconProvider> m_iconProvider;
    mutable QIcon m_driveIcon;
    mutable QIcon m_folderIcon;
    mutable QIcon m_fileIcon;
    QFileSystemWatcher* m_watcher = nullptr;  // child, made at the first watch and kept
    QString m_watchedPath;                    // the folder watched; empty while the watch is stopped
    // Counts the changes of the rows that a listing of the watch did not
    // make (a new listing, a rename): a listing asked before one is stale.
    std::uint64_t m_rowsGeneration = 0;
    std::uint32_t m_lastSerial = 0;  // the serial of the row made last
    bool m_relistWanted = false;   // a notice came that no listing asked since has seen
    bool m_relistRunning = false;  // the reading thread lists the folder for the watch
    QTimer* m_relistTimer = nullptr;  // child, single shot: the gap before the next listing
};

}  // namespace ZORVAN
