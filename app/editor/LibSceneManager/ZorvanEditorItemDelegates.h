#pragma once

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace ZORVAN {

class ZorvanEditorComboBox;

// The item delegates of the library and scene manager's four tables: the
// mark, protect, rating, icon and colour columns drawn as pictures, and the
// in-place editors of the titles, comments, file names, categories, icons
// and colours. The pages make one delegate per column with the table view as
// parent. The delegates read only the item data roles: display, edit,
// background, check state, 256 (the combo entries' data), 257 (the PC file
// path) and 259 (the library channel type); they write the display role
// (combo and text editors), the edit role (rating) or the check-state role
// (mark).
//
// Pictures are loaded once per process and kept (Qt main thread only, as
// every class here).

// One entry of the icon table: shown text, picture word, stored value.
struct ZorvanEditorIconEntry {
    const char* text;
    const char* word;
    const char* value;
};

class ZorvanEditorItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorItemDelegate(QObject* parent = nullptr);
    ~ZorvanEditorItemDelegate() override;

    // The cell's background: the selection colours of the manager's tables
    // (white on rgb(9, 80, 208) while active, rgb(240, 240, 240) otherwise),
    // else the index's background-role colour; no text.
    void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The picture at a resource path, loaded once; null when there is none.
    static QPixmap picture(const QString& path);
    // Draws picture scaled down to fit the cell (aspect kept), centred.
    static void paintPicture(QPainter* painter, const QRect& cell, const QPixmap& picture);
};

// The base of the category, icon and colour editors: a combo box whose popup
// opens when it first gets focus and whose choice is committed as soon as
// the popup hides.
class ZorvanEditorComboBoxDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorComboBoxDelegate(QObject* parent = nullptr);
    ~ZorvanEditorComboBoxDelegate() override;

    bool eventFilter(QObject* object, QEvent* event) override;
    // The current entry's data (user role) in the display role.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

public Q_SLOTS:
    void onCurrentIndexChanged(int index);

protected:
    // A new ZorvanEditorComboBox under parent, its finishEditMode queued to
    // onCurrentIndexChanged.
    ZorvanEditorComboBox* makeComboBox(QWidget* parent) const;
    // The entry whose data equals the cell's display value becomes current
    // (none when none does).
    static void selectByData(QWidget* editor, const QModelIndex& index);
};

// The category of a library row, from the categories of its channel type's
// group; no editor for a type without one.
class ZorvanEditorCategoryComboBoxDelegate : public ZorvanEditorComboBoxDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorCategoryComboBoxDelegate(QObject* parent = nullptr);
    ~ZorvanEditorCategoryComboBoxDelegate() override;

    // The ids offered for a channel type, in order; empty for none.
    static QList<int> categoryIds(int channelType);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

// The channel icon of a library row: painted from its stored value (another
// spelling of a stored value is read as that icon), chosen from the 56
// icons.
class ZorvanEditorIconComboBoxDelegate : public ZorvanEditorComboBoxDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorIconComboBoxDelegate(QObject* parent = nullptr);
    ~ZorvanEditorIconComboBoxDelegate() override;

    static const ZorvanEditorIconEntry* iconTable(int* count);
    // The resource path of the small picture of a stored icon value (or of
    // another spelling of one); empty for any other text.
    static QString iconPicturePath(const QString& value);
    // The picture of a value drawn in colour (kept per value and colour).
    static QPixmap iconPixmap(const QString& value, const QColor& colour);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The picture with a margin on either side: the cell shows no text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

// The colour of a library row: a square of its colour, chosen from eight
// colours and "OFF" (the empty name).
class ZorvanEditorColorComboBoxDelegate : public ZorvanEditorComboBoxDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorColorComboBoxDelegate(QObject* parent = nullptr);
    ~ZorvanEditorColorComboBoxDelegate() override;

    // The colour of a stored name; "#4f4f4f" for the empty name and any name
    // not in the table.
    static QColor colorForName(const QString& name);
    // The names offered, in order (the last is the empty name).
    static QStringList colorNames();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A square as high as the row's, with its margins: the cell shows no
    // text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

// The entries of the colour popup: a swatch, or "OFF" for the empty name;
// 30 pixels tall.
class ZorvanEditorColorListItemDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorColorListItemDelegate(QObject* parent = nullptr);
    ~ZorvanEditorColorListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The mark column: a check box; a left click's release or Space toggles it,
// a double click does not.
class ZorvanEditorCheckBoxDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorCheckBoxDelegate(QObject* parent = nullptr);
    ~ZorvanEditorCheckBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The check box with a margin on either side.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The console library's rating (0 to 3): a press on an unprotected row
// advances it (3 back to 0).
class ZorvanEditorRatingDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorRatingDelegate(QObject* parent = nullptr);
    ~ZorvanEditorRatingDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The stars' picture with a margin on either side.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    QObject* owner = nullptr;  // the table view given as parent; clicks act only while set
};

// The protect column: the lock for values 1 and 2 (protectFlag 0, library
// tables) or 2 and 3 (scene tables).
class ZorvanEditorLockDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    ZorvanEditorLockDelegate(int protectFlag, QObject* parent = nullptr);
    ~ZorvanEditorLockDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The lock with a margin on either side, whether the row shows it or not
    // (the column's width does not follow its rows' states).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int protectFlag = 0;
};

// Titles (16 characters, never empty) and comments (32, may be empty).
class ZorvanEditorStringDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    ZorvanEditorStringDelegate(QObject* parent, int maxLength, int allowEmpty);
    ~ZorvanEditorStringDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Writes the text only when it differs from the cell's and, for titles,
    // is not empty.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    int maxLength = 16;
    int allowEmpty = 0;

public Q_SLOTS:
    void onEditingFinished();
};

// The PC panes' file names: a file's name is edited with its base selected.
class ZorvanEditorFileNameDelegate : public ZorvanEditorItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorFileNameDelegate(QObject* parent = nullptr);
    ~ZorvanEditorFileNameDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The combo box of the combo-box delegates; finishEditMode reports the row
// chosen when its popup hides.
class ZorvanEditorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZorvanEditorComboBox(QWidget* parent = nullptr);
    ~ZorvanEditorComboBox() override;

    void showPopup() override;

Q_SIGNALS:
    void finishEditMode(int index);
};

// The popup list of ZorvanEditorComboBox: isHidden with the selected row as
// it hides.
class ZorvanEditorListView : public QListView {
    Q_OBJECT
public:
    explicit ZorvanEditorListView(QWidget* parent = nullptr);
    ~ZorvanEditorListView() override;

Q_SIGNALS:
    void isHidden(int index);

protected:
    void hideEvent(QHideEvent* event) override;
};

// The file-name editor: on focus, a file's name is selected without its
// suffix, a folder's name whole.
class ZorvanEditorFileNameLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ZorvanEditorFileNameLineEdit(QWidget* parent = nullptr);
    ~ZorvanEditorFileNameLineEdit() override;

    bool selectBaseName = true;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace ZORVAN
