#pragma once

#include "ZorvanTable.h"

#include "gui_PALabel.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>

namespace UIWidgets {
class PAButton;
class PABase;
}  // namespace UIWidgets

namespace ZORVAN {

class LibraryItemCache;
class Widget_Label;

// One row of the library screen's list: the item's category with its
// channel icon and colour, its title (a marquee while the row is selected;
// a damaged item's "DAMAGED FILE" red while unselected, with no category
// or rating beside it),
// a lock mark, its date and time and its rating, 770 x 46 pixels. A touch
// becomes a press of the row after holdTime ms (300) without moving 11
// pixels (Manhattan) away, or at once when it is released earlier (press
// and release are then emitted together); a touch that moves 11 pixels or
// more first is left to the table (the cell ignores its events). A release
// inside the lock or rating column also reports a tap there. In the editor
// a pressed row that moves once the start-drag time has passed asks for a
// drag. The row belongs to the list model; the cell only points at it. Qt
// main thread only.
class Widget_LibraryListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 770;
    static constexpr int kHeight = 46;
    static constexpr int kHoldMs = 300;
    static constexpr int kMoveLimit = 11;

    // The category and channel icon of a row, painted over "Category".
    class WidgetChID : public UIWidgets::PABase {
    public:
        WidgetChID(QWidget* parent, const QString& categoryText, const QString& iconName, const QString& colorName);
        ~WidgetChID() override;

        QString categoryText;
        QString iconName;
        QString colorName;
        std::unique_ptr<QPixmap> cache;
        bool dirty = true;
        bool selected = false;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        void drawIcon(QPainter& painter);
    };

    Widget_LibraryListCell(QWidget* parent, UIWidgets::hsize32_t row, LibraryItemCache* item);
    ~Widget_LibraryListCell() override;

    // Rebinds the cell to a row (null: a row without item); answers setItem.
    HResult setRowItem(std::int32_t row, LibraryItemCache* item);
    HResult setSelected(bool selected) override;
    bool isSelected() const override;
    double scrollProgress() const override;
    HResult setScrollProgress(double progress) override;

    // The library row the cell shows, or null.
    LibraryItemCache* libraryItem() const;
    int pressState() const { return m_pressState; }
    // Whether the editor's drag timer runs (between a press of the row and
    // its release or the start-drag time).
    bool dragTimerRunning() const { return m_dragTimerId != 0; }
    Widget_Label* titleLabel() const { return m_title; }
    UIWidgets::PAButton* lockButton() const { return m_lock; }
    UIWidgets::PAButton* ratingButton() const { return m_rating; }
    UIWidgets::PABase* conflictIndicator() const { return m_conflict; }
    WidgetChID* chId() const { return m_chId; }
    // The rating picture the cell shows for a rating.
    static QString ratingPicture(std::int32_t rating);

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void toggledRating(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void startDrag(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

protected Q_SLOTS:
    void paintLock(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintRating(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pressAction();
    void releaseAction(const QPoint& at);
    void applyTitleLook(bool selected);
    static bool isEditor();

    int m_holdTime = kHoldMs;
    int m_pressState = 0;
    int m_holdTimerId = 0;
    QPoint m_pressPos;
    UIWidgets::PABase* m_conflict = nullptr;
    WidgetChID* m_chId = nullptr;
    Widget_Label* m_title = nullptr;
    UIWidgets::PAButton* m_lock = nullptr;
    UIWidgets::PAButton* m_rating = nullptr;
    UIWidgets::PALabel* m_timestamp = nullptr;
    int m_dragTimerId = 0;
    bool m_dragArmed = false;
    // Whether the cell shows the selected look (title font and marquee).
    bool m_lookSelected = false;
};

}  // namespace ZORVAN
