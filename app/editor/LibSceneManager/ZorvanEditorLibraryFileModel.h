#pragma once

#include "ZorvanEditorAbstractFileModel.h"

namespace ZORVAN {

// The PC pane of the Library tab: library files (".qzp"), project files
// (".qzf") and folders. Each library file's header is read through the
// library item reader (MMSFUNC::LibraryItem), by the base's reading thread
// after the listing shows (ZorvanEditorAbstractFileModel), and its values
// shown; edits are written back into the file (load, set, save:
// the file is replaced only once the new one is complete). A file that does
// not open as a library item of this console (damaged, of another family or
// container type) shows its name and icon only and is never written.
//
// Columns: 0 mark (check state), 1 file name (icon; editing renames),
// 2 title, 3 protect (0 or 1; a protected row is painted on "#CCCCCC" and
// its title, category, icon, colour and comment are locked), 4 category
// (the display text of "Info/Category" in the channel type's group,
// "----" outside; edited as a category id), 5 icon, 6 colour, 7 comment,
// 8 date ("MM/dd/yyyy HH:mm:ss", local time; sorts as a date-time). Role
// 259 gives the channel type, role 260 the sort value. Qt main thread only.
class ZorvanEditorLibraryFileModel : public ZorvanEditorAbstractFileModel {
    Q_OBJECT
public:
    enum Column : int {
        kColumnMark = 0,
        kColumnFileName = 1,
        kColumnTitle = 2,
        kColumnProtect = 3,
        kColumnCategory = 4,
        kColumnIcon = 5,
        kColumnColor = 6,
        kColumnComment = 7,
        kColumnDate = 8,
    };

    explicit ZorvanEditorLibraryFileModel(QObject* parent = nullptr);
    ~ZorvanEditorLibraryFileModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Mark: changes marked and emits changeMarking (false when unchanged).
    // File name: renameFile with ("qzp", "qzf"). Category: the value is a
    // category id whose compact text is written (an id that would not show
    // as itself in the row's group is refused). Title, protect (as a bool),
    // icon, colour and comment: the value is written, once the row's header
    // is in (before, such a write is refused: false). Writes stop the folder
    // watch meanwhile and read the row's header again afterwards; a true
    // result emits dataChanged (the whole row for the protect column, whose
    // change greys or ungreys it).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // setData of the negated protection; 0.
    int toggleProtect(const QModelIndex& index) override;
    bool loadEntries(bool drives) override;
    // Any protect value other than 0.
    bool isProtected(const QModelIndex& index) const override;

    // The default width of a column in pixels: 45 for the mark, 60 for the
    // protect column, else the width of a template text in
    // columnFontMetrics; 0 for a column the model does not have.
    static int defaultColumnWidth(int column);

    // The header of a library file (suffix ".qzp" in any letter case); an
    // empty header for anything else or a file that does not open. Any
    // thread: it touches nothing but the file.
    static ItemHeader readLibraryHeader(const QFileInfo& file);
    // Writes one column's value into a library file: true only when it
    // opened, took the value and was saved.
    static bool writeLibraryHeaderValue(const QFileInfo& file, int column, const QVariant& value);

};

}  // namespace ZORVAN
