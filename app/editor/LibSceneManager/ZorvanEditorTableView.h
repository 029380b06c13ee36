#pragma once

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QRect>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableView>
#include <QVector>

class QAbstractItemDelegate;
class QDrag;
class QFont;

namespace ZORVAN {

class ZorvanEditorFileManagerMimeData;

// The table of a pane of the library and scene manager: the PC pane's view
// (this class) and the console panes' view (ZorvanEditorTableViewQZ). It
// carries its own header (ZorvanEditorTableHeaderView: a select-all check
// box over the mark column, the model's lock picture over the protect
// column), starts drags with the model's payload (the file icon of the last
// dragged path), paints a band over the folder row under a drag when
// folderDropIndicator is set, and passes drops to the model with the action
// the keyboard asks for (shift alone: move, control alone: copy, anything
// else: link, which the models read as their default).
//
// Owners (the manager's pages) set the object name, markColumn,
// folderDropIndicator, the delegates, the model, column widths and the
// first sort. Qt main thread only.
class ZorvanEditorTableView : public QTableView {
    Q_OBJECT
public:
    // A cell's editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    explicit ZorvanEditorTableView(QWidget* parent = nullptr);
    ~ZorvanEditorTableView() override;

    // Whether the selection holds whole rows, at least one and as many as
    // the model has.
    bool isAllSelected() const;
    // The system icon of the last item of the payload that names a path; an
    // empty icon when none does.
    static QIcon dragIcon(const ZorvanEditorFileManagerMimeData* payload);
    // The action a drag asks for under the modifiers: Move for shift alone,
    // Copy for control alone, else Link.
    static Qt::DropAction requestedAction(Qt::KeyboardModifiers modifiers);

    // Runs a drag that startDrag built (tests catch it here); the default
    // runs QDrag::exec. A null runner restores the default.
    using DragRunner = Qt::DropAction (*)(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction);
    static void setDragRunner(DragRunner runner);

    // The row height of the manager's tables (and of their headers): the
    // width of "Ws" plus the line height, in the application's default font
    // at 10 points.
    static int rowHeight();

    // Columns sized to their contents: every column that is not hidden
    // starts at its present width (the page's defaults, taken when this is
    // called). Whenever the viewport's width or the rows change (or the
    // viewport grows taller, showing rows not measured yet):
    // - with room for every column at its start width or its contents'
    //   width, whichever is more, they take that;
    // - with room for the contents, each column is as wide as its contents
    //   (header text or picture, sort mark and the cells shown) and the rest
    //   of the room goes towards the start widths;
    // - with room for less, each column starts at the least its cells need
    //   (its pictures whole, a date's least text); the name columns
    //   (setNameColumns) take what their cells need (a name shows whole
    //   where a column beside it has header room to give, its cells empty,
    //   say), then each header the room to stay readable
    //   (columnReadableWidths: its first letters before its "...", a short
    //   header whole), before any header grows whole or any other cell past
    //   its least: no header shrinks to a bare "..." while a cell other
    //   than a name holds more than its least;
    // - then, with room for every header, the headers grow whole (as far as
    //   the names left room), and only then the other cells take what they
    //   need; with no room for every header (many columns in a narrow
    //   pane) the rows come first: the other cells take what they need,
    //   and only then the headers grow whole; a header narrower than its
    //   text ends in "..."; each of these steps gives as many columns as the
    //   room allows their whole width (those that need the fewest pixels
    //   more first) and the rest share what is left evenly: nothing is cut
    //   that would fit;
    // - with no room even for that least, the table scrolls whatever the
    //   widths, and each column is as wide as its contents, cut nowhere.
    // A fixed column (the mark, the lock) is fitted like the others (the
    // user cannot resize it): its contents are its picture. A column the
    // user resizes keeps the user's width from then on.
    // withCells false: the contents are the header's texts alone.
    void fitColumnsWhereRoom(bool withCells = true);
    // The columns that hold the rows' names (a file name, a title): where
    // the room is short they take the room their cells need before any
    // header grows past its least or any other cell past its least.
    void setNameColumns(const QVector<int>& columns);
    // What the columns' contents need (header text or picture, sort mark
    // and the cells shown), by column; 0 for hidden columns.
    QVector<int> columnContentWidths() const;
    // What the columns' headers need whole (with the least contents set
    // below).
    QVector<int> columnFloorWidths() const;
    // What the columns' cells alone need to show whole (pictures, the
    // least contents set below, the texts of the cells shown), their
    // headers aside; 0 for hidden columns.
    QVector<int> columnCellWidths() const;
    // The least a column's header shows readably at: a header text of more
    // than kReadableHeaderLetters + 1 letters as its first
    // kReadableHeaderLetters before the "...", a shorter one whole (with
    // the sort mark where it is drawn); a picture header its picture; never
    // below the least its cells need nor above the whole header. 0 for
    // hidden columns.
    QVector<int> columnReadableWidths() const;
    // The least a column's cells need (their pictures whole, the least
    // contents set below; a text may be cut), its header aside; 0 for
    // hidden columns.
    QVector<int> columnLeastWidths() const;
    static constexpr int kReadableHeaderLetters = 3;
    // Sorts the rows by column in order and puts the header's sort mark
    // there, with one sort of the model (QTableView::sortByColumn sorts a
    // second time when the mark moves). The mark column is never sorted by.
    void sortRows(int column, Qt::SortOrder order);
    // The column's cells hold texts of sample's form (a date, say): its
    // contents need at least sample's width in a cell, whether or not the
    // cells are measured.
    void setLeastContentText(int column, const QString& sample);

    int markColumn = 0;                    // header click selects all or none; never sorted by
    bool dragOver = false;                 // a drag is over the view
    QRect dropIndicatorRect;               // the band under the drag, in viewport coordinates
    bool folderDropIndicator = false;      // paint the band
    bool doubleClickHandled = true;        // the last double click became doubleClickedItem

Q_SIGNALS:
    // Return or Enter with no cell editor open, with the current index.
    void pressEnter(const QModelIndex& index);
    // A double click on a folder or a project file (PC view).
    void doubleClickedItem(const QModelIndex& index);

public Q_SLOTS:
    virtual void onSectionClicked(int logicalIndex);
    virtual void onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // F2 edits the current row's name, as a double click on it does
    // (editName); Enter opens the current entry (pressEnter).
    void keyPressEvent(QKeyEvent* event) override;
    // Starts editing current's cell when it can be edited, else the row's
    // first cell that can: whether an editor opened.
    bool editName(const QModelIndex& current, QEvent* event);
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // The drag-move handling of both views: band (the row under the pointer
    // when everyRow, else only a folder row), the model's drop test, then
    // auto-scroll.
    void handleDragMove(QDragMoveEvent* event, bool everyRow);
    // Repaints the band's area of the viewport.
    void updateBand();
    // The band over the row of index (full view width); null when invalid.
    QRect bandOf(const QModelIndex& index) const;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One pass of fitColumnsWhereRoom's sizing, after the events of the
    // change that asked for it.
    void requestColumnFit();
    void onCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void fitColumnsNow();
    // By column: what the contents need (columnContentWidths), what the
    // headers need (floors: columnFloorWidths), what the cells alone need
    // (columnCellWidths), the least the cells need (their pictures, a
    // least content text; texts may be cut) and what the headers need to
    // stay readable (columnReadableWidths); 0 for hidden columns.
    struct ColumnMeasures {
        QVector<int> content;
        QVector<int> floors;
        QVector<int> cells;
        QVector<int> least;
        QVector<int> readable;
    };
    // Measures every column in one pass; the cells and least widths only
    // withCells.
    void measureColumns(ColumnMeasures* measures, bool withCells) const;
    // What a column's header needs: its text, and the sort mark where the
    // table is sorted by the column. readable: its text cut to its first
    // kReadableHeaderLetters letters and "..." where that is narrower.
    int headerWidthNeeded(int column, bool readable = false) const;
    // What the cells in view of a column need: each its delegate's width,
    // a text that wraps between words as wide as its widest line on the
    // lines its row holds.
    int cellsWidthNeeded(int column) const;
    // column -> (lines of the row, text) -> the width its cell needs, as
    // measured once; emptied when the font or the style changes.
    mutable QHash<int, QHash<QString, int>> m_cellWidths;
    // (sort mark shown, header text) -> the width the header needs.
    mutable QHash<QString, int> m_headerWidths;
    static constexpr int kUnshownRowsMeasured = 60;
    static bool wrapsText(const QAbstractItemDelegate* delegate);
    // The least width at which text, broken between words, takes at most
    // lines lines (never less than its widest word).
    static int wrappedTextWidth(const QString& text, const QFont& font, int lines);

    int m_sortSection = -1;                      // the column last sorted by
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<int, int> m_startWidths;               // column -> start width of the columns fitted
    bool m_fitPending = false;
    bool m_fitCells = true;
    bool m_fitting = false;
    QHash<int, QString> m_leastContentTexts;     // column -> sample text of its cells
    QVector<int> m_nameColumns;                  // columns served first where the room is short
    bool m_fitDirty = true;                      // rows changed since the last pass
    ColumnMeasures m_measured;                   // at the last measure
    int m_fitWidth = -1;                         // the viewport's width at the last pass
};

// The console panes' table: the plain item-view mouse handling (a double
// click edits), the band over whatever row lies under a drag.
class ZorvanEditorTableViewQZ : public ZorvanEditorTableView {
    Q_OBJECT
public:
    explicit ZorvanEditorTableViewQZ(QWidget* parent = nullptr);
    ~ZorvanEditorTableViewQZ() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
};

// The horizontal header of the manager's tables: rows' height, a check box
// over section 0 that shows whether every row is selected, and the model's
// header picture (background role, a QPixmap) centred in its section.
class ZorvanEditorTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    ZorvanEditorTableHeaderView(Qt::Orientation orientation, ZorvanEditorTableView* parent);
    ~ZorvanEditorTableHeaderView() override;

    // Qt's hint's height replaced by the rows' (rowHeight); its width is
    // the sections' length.
    QSize sizeHint() const override;
    // What a section that shows a picture instead of a text needs: the
    // check box over section 0, the drawn part of the model's picture over
    // a picture section (at the scale that fits the whole picture into the
    // header's height), each with the header's margin on either side; -1
    // for a section of text.
    int pictureWidthNeeded(int logicalIndex) const;
    // The part of picture that holds visible pixels (the whole picture when
    // it has none); measured once per picture.
    static QRect drawnPart(const QPixmap& picture);

protected:
    // A picture is drawn at the scale that fits it into the section's
    // height; in a section narrower than that, its drawn part is kept whole
    // (scaled down only where even that part does not fit) and its
    // transparent margins are left out.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The splitter between the two panes of a manager tab; its handle draws
// three short grip lines (horizontal splitters only).
class ZorvanEditorSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    ZorvanEditorSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
    ~ZorvanEditorSplitterHandle() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZorvanEditorSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit ZorvanEditorSplitter(QWidget* parent = nullptr);
    ~ZorvanEditorSplitter() override;

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace ZORVAN
