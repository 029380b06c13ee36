#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace ZORVAN {

// The library and scene manager's own clipboard of files: pairs of the
// absolute path of a source file or folder and the file name its copy gets
// at the target. It is not the system clipboard: it lives only inside the
// editor, is shared by the Library and Scene tabs (each page's paste decides
// by the items' file types whether they suit it) and survives closing and
// reopening the manager window. Qt main thread only.
class ZorvanEditorFileClipboard {
public:
    // Where the items came from.
    enum SourceKind : int {
        kSourcePC = 0,              // files of a PC pane
        kSourceConsoleLibrary = 1,  // console library items
        kSourceConsoleScene = 2,    // console scenes
    };
    using Item = QPair<QString, QString>;  // (path, name)

    // The process-wide clipboard, made empty on first use, gone at exit.
    static ZorvanEditorFileClipboard& instance();

    // Replaces all four fields. bank: the console bank the items came from
    // (0 A, 1 B; 0 for PC files).
    void set(const QList<Item>& items, bool cut, int sourceKind, int bank);
    // Empties the item list; the other fields stay.
    void clear();

    // True when the item list is not empty.
    bool hasItems() const { return !m_items.isEmpty(); }
    QList<Item> items() const { return m_items; }
    // The items are to be moved: each source goes once it was pasted.
    bool isCut() const { return m_cut; }
    int sourceKind() const { return m_sourceKind; }
    int bank() const { return m_bank; }

private:
    ZorvanEditorFileClipboard() = default;

    QList<Item> m_items;
    bool m_cut = false;
    int m_sourceKind = kSourcePC;
    int m_bank = 0;
};

}  // namespace ZORVAN
