#pragma once

#include "ZorvanView.h"

#include "gui_PATable.h"
#include "gui_View.h"

#include <QStringList>

#include <cstdint>

namespace UIWidgets {
class PALabel;
}

// The pull-down list of the console screens: a framed panel with a pointer
// nozzle over the dimmed screen, one row per choice; a tap chooses a row,
// reports it and hides the list 200 ms later. A long list gets a scroll
// bar. Qt main thread only.
namespace ZORVAN {

class Widget_PopupMenuCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 300;
    static constexpr int kDragPixels = 10;

    Widget_PopupMenuCell(QWidget* parent, int width, int height);
    ~Widget_PopupMenuCell() override;

    UIWidgets::PALabel* label() const { return m_label; }
    int pressState() const { return m_pressState; }

Q_SIGNALS:
    void pressed(uint32_t index);
    void released(uint32_t index);

public Q_SLOTS:
    void paintTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void killPressTimer();
    void forwardToTable(QMouseEvent* event);

    UIWidgets::PALabel* m_label;
    QPoint m_pressPoint;
    int m_pressTimer = 0;
    int m_pressState = 0;  // 0 idle, 1 pressed, 2 dragging, 3 held
};

class Widget_PopupMenu : public UIWidgets::LocalPopup,
                         public UIWidgets::PATable::ICallBack,
                         public IZorvanPopupMenu {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kHideDelayMs = 200;

    Widget_PopupMenu(QWidget* parent, const QRect& panel, const QStringList& items, int currentIndex);
    Widget_PopupMenu(QWidget* parent, const QRect& panel, const char* const* items, int count, int currentIndex);
    ~Widget_PopupMenu() override;

    // The panel height that shows n rows without a scroll bar.
    static int heightForItems(int n) { return kRowHeight * n + 52; }
    // Side 0 none, 1 top, 2 left, 3 bottom, 4 right; a negative position
    // centres the nozzle. 0x80000000 for a side above 4.
    HResult setNozzle(int side, int position);
    HResult setCurrentIndex(int index);
    // Shows the list (centring the selected row when asked); 0x80000000
    // without a table.
    HResult popup(bool centre);

    UIWidgets::PATable* table() const { return m_table; }
    const QStringList& items() const { return m_items; }
    int nozzleSide() const { return m_nozzleSide; }
    int nozzlePosition() const { return m_nozzlePosition; }
    // The nozzle picture's top-left in the pop-up for the current panel;
    // (-1, -1) without nozzle or table.
    QPoint nozzlePoint() const;
    QRect panelRect() const;

    // PATable::ICallBack
    bool isListTable() override { return false; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

Q_SIGNALS:
    void selected(int32_t selectedIndex);

public Q_SLOTS:
    void cellPressed(uint32_t index);
    void cellReleased(uint32_t index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp(const QRect& panel, int currentIndex);

    UIWidgets::PATable* m_table = nullptr;
    QStringList m_items;
    int m_cellWidth = -1;
    int m_rowHeight = -1;
    int m_nozzleSide = 0;
    int m_nozzlePosition = -1;
};

}  // namespace ZORVAN
