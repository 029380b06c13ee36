#pragma once

#include "gui_PATable.h"

#include <QList>

#include <utility>

namespace ZORVAN {

class ItemCache;

// The base of every cell of a console list: a framework table cell that
// knows its row and the list row (ItemCache) it shows. The item belongs to
// the list model, never to the cell.
class ZorvanTableCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    explicit ZorvanTableCell(QWidget* parent = nullptr);
    ~ZorvanTableCell() override;

    virtual HResult setItem(ItemCache* item);
    virtual ItemCache* item() const { return m_item; }
    virtual HResult setRow(int row);
    virtual int row() const { return m_row; }
    // Cells whose caption scrolls like a marquee report and restore its
    // position here; 0.0 and no effect in the base.
    virtual double scrollProgress() const { return 0.0; }
    virtual HResult setScrollProgress(double progress);

private:
    int m_row = -1;
    ItemCache* m_item = nullptr;
};

// The console's long list: a vertical column of rows of equal height where
// only the rows in view (and one row of margin below) have a live cell. The
// owner makes and rebinds the cells through the table callback and keeps
// every row's selection; live cells mirror it. Cells that scroll out of view
// are re-used for the rows that come in; those left over are deleted from
// the event queue after the offset change (the queued offsetChanged() slot).
// Qt main thread only.
class ZorvanTable : public UIWidgets::PATable {
    Q_OBJECT
public:
    // The framework table first makes a cell for every row; the first
    // setCellCount, createCells or scroll reduces them to the rows in view.
    // The row pitch is the callback's extent of row 0, read once here.
    ZorvanTable(QWidget* parent, int orientation, int rowCount, ICallBack* callback);
    ~ZorvanTable() override;

    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult onOffsetChanged(int newOffset) override;
    HResult setCellCount(int count) override;
    HResult deselect(int row) override;
    HResult deselectAll() override;
    HResult setSelected(int row, bool additive) override;
    HResult selectedIndexes(QList<int>& out) const override;
    int selectedIndex() const override;
    // The live cell of the row, or null.
    UIWidgets::PATableCell* cell(int row) const override;
    // The row count (not the number of live cells).
    int cellCount() const override { return m_rowCount; }
    HResult relayout() override;
    HResult createCells() override;
    int cellOffset(int row) const override;
    // The row under an offset along the table; 0 without a row pitch.
    int indexAt(int offset) const override;

    // The whole rows from first to last (inclusive) that an offset brings
    // into view, last limited to the row count; empty (last < first) when
    // the row pitch is not positive.
    std::pair<int, int> visibleRange(int offset) const;
    int rowPitch() const { return m_rowPitch; }
    int firstVisibleRow() const { return m_firstVisibleRow; }
    // The live cells, in the order they were made.
    const QList<ZorvanTableCell*>& liveCells() const { return m_live; }

public Q_SLOTS:
    // Queued after every offset change: deletes the cells that left the view.
    void offsetChanged();

protected:
    // Once the cells were reduced to the rows in view, a resize brings them in
    // step with the new view.
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    void delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume);

private:
    ZorvanTableCell* liveCell(int row) const;
    void adoptOrRefuse(UIWidgets::PATableCell* made, int row);
    HResult setRowSelected(int row, bool selected);
    void rebuildCells();
    void dropStale(int first, int last);
    void placeCells();

    ICallBack* m_callback;
    int m_tableOrientation;
    int m_rowCount;
    int m_rowPitch = 0;
    int m_firstVisibleRow = 0;
    bool m_reduced = false;
    QList<ZorvanTableCell*> m_live;
};

}  // namespace ZORVAN
