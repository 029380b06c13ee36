#pragma once

#include "gui_PAScrollArea.h"

#include <QList>
#include <QVector>

#include <cstdint>

// The list of the touch GUI: a kinetic scroll area whose content is a row or
// column of cells that the owner creates, refreshes and measures through a
// callback; keeps a selection and moves it with the screen encoder.
//
// A table made with CellCreation::kNearView creates a cell only when it
// comes within one view of the visible part (as the list scrolls or
// resizes) or when cell() asks for it, so that a long list opens as fast as
// the rows it shows; cells once created stay. builtCell() reads a cell
// without creating it.
namespace UIWidgets {

class PATableCell : public PAWidget {
    Q_OBJECT
public:
    explicit PATableCell(QWidget* parent = nullptr) : PAWidget(parent) {}
    virtual HResult setSelected(bool selected);
    virtual bool isSelected() const { return m_selected; }
    int cellOffset = 0;

private:
    bool m_selected = false;
};

class PATable : public PAScrollArea {
    Q_OBJECT
public:
    class ICallBack {
    public:
        virtual ~ICallBack() = default;
        virtual bool isListTable() = 0;
        virtual PATableCell* createCell(PATable* table, int index, QWidget* parent) = 0;
        virtual HResult updateCell(PATable* table, int index, PATableCell* cell) = 0;
        virtual HResult destroyCell(PATable* table, int index, PATableCell* cell);
        virtual int cellExtent(PATable* table, int index) = 0;
        virtual HResult setRowSelected(PATable* table, int row, bool selected);
        virtual bool isRowSelected(PATable* table, int row);
    };

    enum class CellCreation { kEveryCell, kNearView };

    PATable(QWidget* parent, int orientation, int cellCount, ICallBack* callback,
            CellCreation creation = CellCreation::kEveryCell);
    ~PATable() override;

    virtual HResult setCellCount(int count);
    virtual HResult deselect(int index);
    virtual HResult deselectAll();
    virtual HResult setSelected(int index, bool multiple);
    virtual HResult selectedIndexes(QList<int>& out) const;
    virtual int selectedIndex() const;
    // The cell of index, created first if the table creates its cells near
    // the view and this one was not yet.
    virtual PATableCell* cell(int index) const;
    // The cell of index if it was created, else null.
    PATableCell* builtCell(int index) const;
    virtual int cellCount() const { return m_cells.size(); }
    virtual HResult setCell(int index, PATableCell* cell, bool relayout);
    virtual HResult clearCells();
    virtual HResult updateVisibleCells();
    virtual HResult relayout();
    virtual HResult createCells();
    virtual int cellOffset(int index) const;
    virtual int indexAt(int position) const;

    PAWidget* contentBase() const { return m_contentBase; }
    // Moves the selection by one encoder step (direction +1 or -1).
    void moveSelection(int direction, int speed);

public Q_SLOTS:
    void slotSetSelected(hsize32_t index, bool multiple);
    void slotSetSelected(hsize32_t index);

Q_SIGNALS:
    void changeSelected();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool panelEncoderEvent(HUIEncoderEvent* event) override;

private:
    bool createsNearView() const { return m_creation == CellCreation::kNearView; }
    // Creates the cell of index where it stands (kNearView only); null when
    // the owner gives none.
    PATableCell* createCellAt(int index);
    // Creates the cells within one view of the visible part (kNearView).
    void createCellsNearView();

    int m_requestedCount;
    int m_tableOrientation;
    ICallBack* m_callback;
    PAWidget* m_contentBase;
    CellCreation m_creation;
    // Created cells; with kNearView one entry per row, null until created.
    QList<PATableCell*> m_cells;
    // With kNearView: where each row starts along the table.
    QVector<int> m_offsets;
};

}  // namespace UIWidgets
