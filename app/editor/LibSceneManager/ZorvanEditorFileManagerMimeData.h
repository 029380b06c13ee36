#pragma once

#include <QList>
#include <QMimeData>
#include <QString>

namespace ZORVAN {

// One dragged file of the library and scene manager.
struct FileManagerDragItem {
    QString path;               // absolute path of the source file or folder; empty for a gap
    QString name;               // the file name it gets at the target
    bool isProtected = false;   // the source item is protected (never moved)
};

// The payload of every drag between the four tables of the library and
// scene manager window. It travels only inside one running editor: it
// offers no data under any MIME type (the QMimeData part stays empty), so
// no other program and no other table understands it, and the drop tests
// recognise it by its type alone.
//
// Producers: a PC pane gives each row's path, its file name and false
// (kind 1); the console library table each item's file, its title as a file
// name (ZorvanEditorDragDrop::fileNameForTitle, ".qzp") and its protection
// (kind 2); the console scene table the same with ".qzs", an empty item
// standing for each dragged scene number without a scene (kind 3).
class ZorvanEditorFileManagerMimeData : public QMimeData {
    Q_OBJECT
public:
    enum Kind : int {
        kKindNone = 0,
        kKindPC = 1,
        kKindConsoleLibrary = 2,
        kKindConsoleScene = 3,
    };

    ZorvanEditorFileManagerMimeData() = default;
    ~ZorvanEditorFileManagerMimeData() override;
    ZorvanEditorFileManagerMimeData(const ZorvanEditorFileManagerMimeData&) = delete;
    ZorvanEditorFileManagerMimeData& operator=(const ZorvanEditorFileManagerMimeData&) = delete;

    // Stores a copy of the list and the kind; true.
    bool setItems(int newKind, const QList<FileManagerDragItem>& list);
    // A copy of the list, in the producer's order.
    QList<FileManagerDragItem> items() const { return m_items; }

    // The pane that produced it (Kind); 0 until setItems.
    int kind = kKindNone;

private:
    QList<FileManagerDragItem> m_items;
};

}  // namespace ZORVAN
