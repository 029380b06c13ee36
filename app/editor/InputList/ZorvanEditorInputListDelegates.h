#pragma once

#include <QComboBox>
#include <QListView>
#include <QStyledItemDelegate>

namespace ZORVAN {

// The chooser's row of an icon value: the row whose value is the text
// (case-sensitive), else the row of the icon another spelling of it names
// ("DrumKit", "Effector", "Subwoofer": channelIconStoredName); -1 for any
// other text.
int inputListIconRow(const QString& value);

// The icon chooser's popup list: tells the row selected when it closes.
class ZorvanEditorInputListListView : public QListView {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void isHidden(int row);

protected:
    void hideEvent(QHideEvent* event) override;
};

// The icon chooser: the 56 channel icons with their menu texts, the value
// under Qt::UserRole. Its popup list is at least as wide as "Exclamation" at
// 15 points plus 60 pixels; closing the popup, by a choice or by a dismissal,
// finishes the edit with the row then selected.
class ZorvanEditorInputListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListComboBox(QWidget* parent = nullptr);
    void showPopup() override;
    // The popup list's least width.
    static int popupMinimumWidth();

Q_SIGNALS:
    void finishEditMode(int row);
};

// Column 1 (ICON): paints the cell's icon picture centred (nothing for a
// value that names no icon) and edits it with the icon chooser, whose popup
// opens as soon as the editor shows.
class ZorvanEditorInputListIconMenuDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListIconMenuDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

public Q_SLOTS:
    void onFinishEditMode(int row);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// Column 2 (NAME): a plain line edit without input-method composition. Tab
// commits, closes and asks the view (closeEditorBy) to open the next row's
// name; Shift+Tab does nothing.
class ZorvanEditorInputListNameEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListNameEditorDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

Q_SIGNALS:
    void closeEditorBy(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

}  // namespace ZORVAN
