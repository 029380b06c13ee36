#pragma once

#include "ZorvanEditorAbstractFileModel.h"

namespace ZORVAN {

// The PC pane of the Scene tab: scene files (".qzs"), project files
// (".qzf") and folders. Each scene file's header is read through the scene
// item reader (MMSFUNC::SceneItem), by the base's reading thread after the
// listing shows (ZorvanEditorAbstractFileModel), and its values shown;
// edits are written back into the file (load, set, save: the file is
// replaced only once the new one is complete). A file that does not open as
// a scene of this console shows its name and icon only and is never
// written.
//
// Columns: 0 mark (check state), 1 file name (icon; editing renames),
// 2 title, 3 protect (1, or 2 for a protected scene, painted on "#CCCCCC"
// with its title and comment locked; 0 for anything that is no scene),
// 4 comment, 5 date ("MM/dd/yyyy HH:mm:ss", local time; sorts as a
// date-time). Title and comment are "" where a file gives none. Role 260
// gives the sort value. Qt main thread only.
class ZorvanEditorSceneFileModel : public ZorvanEditorAbstractFileModel {
    Q_OBJECT
public:
    enum Column : int {
        kColumnMark = 0,
        kColumnFileName = 1,
        kColumnTitle = 2,
        kColumnProtect = 3,
        kColumnComment = 4,
        kColumnDate = 5,
    };

    explicit ZorvanEditorSceneFileModel(QObject* parent = nullptr);
    ~ZorvanEditorSceneFileModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Mark: changes marked and emits changeMarking (false when unchanged).
    // File name: renameFile with ("qzs", "qzf"). Title, protect (as a bool)
    // and comment: the value is written, once the row's header is in
    // (before, such a write is refused: false), with the folder watch stopped
    // meanwhile and the row's header read again afterwards. A true result
    // emits dataChanged (the whole row for the protect column).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // setData of the negated protection; 0.
    int toggleProtect(const QModelIndex& index) override;
    bool loadEntries(bool drives) override;
    // A protect value other than 0 and 1 (a scene shows 2 when protected).
    bool isProtected(const QModelIndex& index) const override;

    // 45 for the mark, 60 for the protect column, else the width of a
    // template text in columnFontMetrics; 0 for a column the model does not
    // have.
    static int defaultColumnWidth(int column);

    // The header of a scene file (suffix ".qzs" in any letter case); an
    // empty header for anything else or a file that does not open. Any
    // thread: it touches nothing but the file.
    static ItemHeader readSceneHeader(const QFileInfo& file);
    // Writes one column's value (title, protect, comment) into a scene
    // file: true only when it opened, took the value and was saved.
    static bool writeSceneHeaderValue(const QFileInfo& file, int column, const QVariant& value);

};

}  // namespace ZORVAN
