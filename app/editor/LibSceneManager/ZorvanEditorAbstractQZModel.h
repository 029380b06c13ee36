#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace ZORVAN {

// The base of the console panes' table models of the library and scene
// manager (one bank of the console library or of the console scenes, as the
// editor keeps them): the header texts and the lock picture of the protect
// column, the roles both models answer, and the signals their owners hear.
//
// Roles: 258 (kFilePathRole) the full path of the row's item file,
// 259 (kChannelTypeRole) the library item's channel type, 260 (kSortRole)
// the value the sort and filter model sorts by.
//
// Qt main thread only.
class ZorvanEditorAbstractQZModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFilePathRole = Qt::UserRole + 2;     // 258
    static constexpr int kChannelTypeRole = Qt::UserRole + 3;  // 259
    static constexpr int kSortRole = Qt::UserRole + 4;         // 260

    explicit ZorvanEditorAbstractQZModel(QObject* parent = nullptr);
    ~ZorvanEditorAbstractQZModel() override;
    ZorvanEditorAbstractQZModel(const ZorvanEditorAbstractQZModel&) = delete;
    ZorvanEditorAbstractQZModel& operator=(const ZorvanEditorAbstractQZModel&) = delete;

    // The number of header texts.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Horizontal sections below the column count only: the display role
    // gives the header text (the tool tip role too, where there is one), the
    // background role of the protect column the lock picture
    // ":/Service/Scene/scn_title_lock" (a QPixmap).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // No MIME type: the payload is recognised by its type alone.
    QStringList mimeTypes() const override;
    // No payload in the base.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // The text of the index's file-path role.
    virtual QString filePath(const QModelIndex& index) const;
    // False in the base.
    virtual bool isProtected(const QModelIndex& index) const;

Q_SIGNALS:
    // A row's mark was changed through setData.
    void changeMarking(const QModelIndex& index);
    // For the owners (the sort model forwards it); never emitted here.
    void tableDataChanged();

protected:
    // The name a dragged row's file gets from its title (the editor's one
    // title-to-name rule) with suffix (".qzp", ".qzs").
    static QString dragFileName(const QString& title, const QString& suffix);
    // Notes line (why a dropped or pasted file was not stored) for one
    // message that tells every such line once the drop is over: never a
    // dialog inside a drag.
    void tellAfterDrop(const QString& line);

    QStringList m_headerTexts;
    int m_protectColumn = 0;
    int m_dragColumn = 0;

private:
    void showToldAfterDrop();

    QStringList m_toldAfterDrop;
};

}  // namespace ZORVAN
