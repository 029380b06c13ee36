#pragma once

#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QStyle;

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

protected:
    // Closed, in a column too narrow for the chosen icon's word: the icon
    // alone, as the cell shows it (the word is in the list and the tool
    // tip).
    void paintEvent(QPaintEvent* event) override;

Q_SIGNALS:
    void finishEditMode(int row);
};

// The texts of the cells laid out as the style lays out an item view's text
// (one line of the cell's width, in the cell's font, alignment, direction
// and wrapping), kept so that a text is laid out once and drawn from then on
// without a layout. At most 256 texts per font and layout and 32 fonts and
// layouts; the oldest ones are dropped. Qt main thread only.
class ZorvanEditorInputListTextCache {
public:
    struct Laid {
        QTextLayout layout;
        // The laid-out size, rounded as the style rounds it.
        QSize size;
        // One line, no wider than the line width: drawn as laid out.
        bool fits = false;
    };
    // The text laid out in the view's font resolved with the cell's font
    // (Qt::FontRole's value; null for none); made on first use.
    const Laid& text(const QString& text, const QFont& baseFont, const QFont* cellFont, int lineWidth,
                     const QTextOption& option);
    // Drops every text (the styles or fonts changed).
    void clear() { m_groups.clear(); }

private:
    struct Group {
        QFont base;
        bool hasCellFont = false;
        QFont cellFont;
        int lineWidth = 0;
        int alignment = 0;
        int wrap = 0;
        int direction = 0;
        QFont font;
        std::unordered_map<QString, std::unique_ptr<Laid>> texts;
    };
    std::vector<std::unique_ptr<Group>> m_groups;
};

// The cells that show a text (check marks, sources, names, port numbers):
// painted as the style paints an item view's text cell (its background or
// the selection's highlight, the text in the cell's font, colour and
// alignment inside the style's text margins), with the text laid out once
// per font and text instead of several times on every paint. A cell that
// has the focus, is edited, or whose text takes more than one line or is
// wider or taller than the cell is painted by the style.
class ZorvanEditorInputListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // How many cells were painted by the style instead (for tests).
    [[nodiscard]] std::uint32_t stylePaintCount() const { return m_stylePaints; }

private:
    int textMargin(const QWidget* widget) const;

    mutable ZorvanEditorInputListTextCache m_texts;
    mutable const QStyle* m_marginStyle = nullptr;
    mutable int m_margin = 0;
    mutable std::uint32_t m_stylePaints = 0;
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

private:
    // The icon's picture in the colour, fitted into the box: made once per
    // icon, colour and box.
    const QPixmap* picture(int row, const QColor& colour, const QSize& box) const;

    struct PictureKey {
        int row;
        QRgb colour;
        int width;
        int height;
        bool operator==(const PictureKey& other) const
        {
            return row == other.row && colour == other.colour && width == other.width && height == other.height;
        }
    };
    friend uint qHash(const PictureKey& key, uint seed) noexcept
    {
        return qHash(key.row, seed) ^ qHash(key.colour, seed + 1) ^ qHash((key.width << 16) ^ key.height, seed + 2);
    }
    mutable QHash<PictureKey, QPixmap> m_pictures;
};

// Column 2 (NAME): painted as the other text cells; edited in a plain line
// edit without input-method composition. Tab commits, closes and asks the
// view (closeEditorBy) to open the next row's name; Shift+Tab does nothing.
class ZorvanEditorInputListNameEditorDelegate : public ZorvanEditorInputListCellDelegate {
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
