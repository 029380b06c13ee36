#pragma once

#include "hlib_result.h"

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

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

// Library files in and out of the editor by drag and drop. Dragging an item
// out of the console's library screen gives the desktop a ".qzp" file named
// after the item's title; ".qzp" files dropped onto the main window are
// stored into the library bank that the library screen shows. The main
// window forwards its drag events here and refuses its own drags itself.
// Qt main thread only.
class ZorvanEditorDragDrop {
public:
    static constexpr std::uint32_t kMaxItems = 1000;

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
    // their reasons. A move removes the dropped file after it was stored
    // and changes nothing else of it.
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

    // Runs a prepared drag with the actions it supports (the move action
    // only); the default is QDrag::exec. Tests replace it to act as the
    // drop target.
    using DragRunner = Qt::DropAction (*)(QDrag* drag, Qt::DropActions supported);
    static void setDragRunner(DragRunner runner);

private:
    ZorvanEditorDragDrop() = default;
    HResult storeFile(std::uint32_t bank, const QString& source, bool move, std::uint32_t* storedSoFar,
                      std::uint32_t countAtStart);

    QPointer<QObject> m_dragSource;
    // The dropped files the current drop refused, each with its reason, as
    // the user is told.
    QStringList m_refused;
    // Set while the editor's own drag runs: a drop arriving meanwhile can
    // only be that drag.
    bool m_dragRunning = false;
};

}  // namespace ZORVAN
