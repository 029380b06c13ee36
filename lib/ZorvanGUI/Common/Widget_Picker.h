#pragma once

#include "gui_PATable.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;
class QTimerEvent;

namespace UIWidgets {
class PALabel;
}

namespace ZORVAN {

// One row of the picker drum: a transparent label over the cell. A press
// held 300 ms reports pressed; a press released before that or before a
// drag of 10 pixels reports pressed and released (a tap). Every mouse event
// is passed on to the drum (the table), which scrolls. The tag holds
// 0x7F00 plus the row.
class Widget_PickerCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTagBase = 0x7F00;
    static constexpr int kHoldMs = 300;
    static constexpr int kDragThreshold = 10;

    Widget_PickerCell(const QSize& size, QWidget* parent);
    ~Widget_PickerCell() override;

    UIWidgets::PALabel* label() const { return m_label; }
    // The table row of the tag.
    std::int16_t tableRow() const;
    // 0 idle, 1 pressed, 2 dragging, 3 held.
    int pressState() const { return m_pressState; }

Q_SIGNALS:
    void pressed(uint32_t index);
    void released(uint32_t index);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    UIWidgets::PALabel* m_label;
    QPoint m_pressPoint;
    int m_pressTimer = 0;
    int m_pressState = 0;
};

// The drum-style chooser: a dark column of text rows (the items, with
// blank rows above the first and below the last so that every item can
// reach the highlighted middle band) that the user flicks, taps or steps
// with the panel encoder. Every user action ends in an animated move to a
// row and, when the drum rests, one selected(item index). Programmatic
// changes emit nothing. Qt GUI thread only.
class Widget_Picker : public UIWidgets::PAWidget, public UIWidgets::PATable::ICallBack {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    explicit Widget_Picker(QWidget* parent = nullptr);
    ~Widget_Picker() override;

    // Lays the picker out at rect (parent coordinates) with rows of cellSize
    // showing items, the item currentIndex in the band. May be repeated, also
    // from a slot of the picker's own signals (the old drum is cut off at
    // once and deleted from the event loop). 0x80000000 for a negative
    // current index (nothing changes).
    HResult setup(const QRect& rect, const QSize& cellSize, const QStringList& items, std::int32_t currentIndex);
    HResult setup(const QRect& rect, const QSize& cellSize, const char* const* items, std::uint32_t count,
                  std::int32_t currentIndex);
    // Replaces the items and shows index without animation; 0x80000000
    // before setup.
    HResult setItems(const QStringList& items, std::int32_t index);
    // Brings an item to the band, animated or at once.
    HResult setCurrentIndex(std::int32_t index, bool animate);
    // The item at the band (while animating: where the drum is now).
    std::int32_t currentIndex() const;
    HResult installTableEventFilter(QObject* filter);
    HResult removeTableEventFilter(QObject* filter);

    UIWidgets::PATable* table() const { return m_table; }
    const QStringList& items() const { return m_items; }
    int rowHeight() const { return m_rowHeight; }
    int blankRows() const { return m_blankRows; }
    bool isScrolling() const { return m_scrolling; }
    // The table row at the middle band for the drum's present offset.
    int middleRow() const;

    // Table callback.
    bool isListTable() override;
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

Q_SIGNALS:
    void selected(int32_t selectedIndex);

private Q_SLOTS:
    void paintBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void cellReleased(uint32_t index);
    void tableMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void tablePressed();
    void tableReleased();
    void tableAnimationStarted();
    void tableAnimationFinished();

private:
    // Brings a table row (limited to the item rows) to the band.
    HResult changeRow(std::uint32_t row, bool animate);
    void setCellLook(int row, bool current);
    int tableRowCount() const;

    UIWidgets::PATable* m_table = nullptr;
    QStringList m_items;
    int m_cellWidth = -1;
    int m_rowHeight = -1;
    int m_blankRows = 0;
    bool m_scrolling = false;
    bool m_tapped = false;
};

}  // namespace ZORVAN
