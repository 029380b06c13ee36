#pragma once

#include "ServiceListCellDrawing.h"
#include "ZorvanTable.h"

#include "gui_PAWidget.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;
class QTimerEvent;

namespace UIWidgets {
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

class SceneItemCache;
class Widget_Label;

// One row of the scene screen's list (770 x 46, of which the list shows the
// first 576 pixels): the current-scene pointer, the number, the title
// (scrolling while the row is selected and wider than its 260 pixels; a
// damaged number's "DAMAGED FILE" red while unselected), the
// fade time and fade mark, the lock of a protected scene and the date. It
// reads its row (a SceneItemCache of the screen's model, not owned) at
// paint time and writes only the row's selection flag.
//
// Touches: a press is reported (pressed) when held for 300 ms or at an
// earlier release, and given up to the list when the finger moves 11
// pixels or more (Manhattan length) before that; a release that ends on the
// lock column emits toggledLock, then every reported touch ends in
// released. The cell lets presses and abandoned moves through to the list
// (they are ignored), so the list scrolls. Qt main thread.
class Widget_SceneListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 770;
    static constexpr int kHeight = 46;
    static constexpr int kHoldTimeMs = 300;
    static constexpr int kMoveLimit = 11;

    // Press states.
    enum PressState : int { kIdle = 0, kPending = 1, kGivenUp = 2, kReported = 3 };

    Widget_SceneListCell(QWidget* parent, UIWidgets::hsize32_t row, SceneItemCache* item);
    ~Widget_SceneListCell() override;

    // The list's rebinding of a recycled cell: row index, row, title, and
    // the title's scroll as the row's selection wants it. 0.
    HResult setRowItem(UIWidgets::hsize32_t row, SceneItemCache* item);
    // The row's selection when the cell has a scene row, else the cell's.
    bool isSelected() const override;
    // Stores the selection in the cell and its row and gives the title its
    // look: selected scrolls (when wider than the label), deselected shows
    // its start again.
    HResult setSelected(bool on) override;
    // The title's scroll progress (0 to 1); 0 without title.
    double scrollProgress() const override;
    HResult setScrollProgress(double progress) override;

    // The date column's font for the row's date and time: the column's own
    // (10, bold 11 when selected), or the next smaller size of that weight
    // whose lines all fit room pixels, so that no line runs to the list's
    // edge.
    static std::int32_t timestampFont(const QString& text, int room, bool selected);
    // Pixels kept free after the date, before the list's edge.
    static constexpr int kTimestampMargin = 4;

    // The row, or null when the cell has none (or not a scene row).
    SceneItemCache* sceneRow() const;
    Widget_Label* titleLabel() const { return m_titleLabel; }
    UIWidgets::PAButton* lockButton() const { return m_lockButton; }
    int pressState() const { return m_pressState; }

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);

protected Q_SLOTS:
    void paintLastScene(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintNo(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintLock(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFadeTime(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFadeOn(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    // Diagnostic, connected nowhere: logs the event type and the flag.
    void monitorMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& isConsumed);
    // Emits toggledLock for a non-null button; connected nowhere.
    void releasedLock(UIWidgets::PAButton* pButton);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Damaged for a number whose file cannot be read.
    ListCellTitleKind titleKind() const;
    void reportPress();
    void finishRelease(const QPoint& at);
    void stopHoldTimer();

    int m_holdTime = kHoldTimeMs;
    int m_pressState = kIdle;
    int m_holdTimerId = 0;
    QPoint m_pressPos;
    Widget_Label* m_titleLabel = nullptr;
    UIWidgets::PAButton* m_lockButton = nullptr;
};

}  // namespace ZORVAN
