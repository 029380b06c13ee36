/*
 * Shows one input-list model in two stacked table views: a main view, and a frozen view on top
 * that keeps columns 0 to 2 in place while the main one scrolls sideways. The views share one
 * selection model, and their vertical scroll bars drive each other; this settles because a bar set
 * to its present value emits nothing. setupViews makes the connections once the model and both
 * views exist, fitToContents sets the cell sizes, and updateTableGeometry then sizes the views.
 * When the memory stops the views are disabled, and when it starts they are bound and fitted
 * again.
 */
#include "InputList/ZorvanEditorInputListPage.h"

#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListTableParts.h"
#include "InputList/ZorvanEditorInputListTableView.h"

#include <QFontMetrics>

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace ZORVAN {

ZorvanEditorInputListPage::ZorvanEditorInputListPage(QWidget* parent) : QWidget(parent) {}

HResult ZorvanEditorInputListPage::setupViews()
{
    if (m_model == nullptr || m_mainView == nullptr || m_frozenView == nullptr) {
        return 0x80000000u;
    }
    m_mainView->setGeometry(rect());
    const int frame = m_mainView->frameWidth();
    m_frozenView->setGeometry(frame, frame, columnsWidth(0, 2), std::max(0, height() - 17));
    // Qt accepts a shared selection model only when both views already show the same model, and a
    // later setModel on a view would replace it.
    m_frozenView->setSelectionModel(m_mainView->selectionModel());
    for (int c = 3; c < m_model->columnCount(); ++c) {
        m_frozenView->setColumnHidden(c, true);
    }
    m_frozenView->setStyleSheet(QStringLiteral(
        "QTableView { border : 0px solid black; gridline-color: gray; selection-color: #3b99fc; "
        "selection-background-color: lightgray; font-size:12pt}"));
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mainView->setStLinkIconsHidden(true);
    m_mainView->show();
    m_frozenView->show();
    // The frozen view must lie on top, since the main view has columns 0 to 2 as well, at the same
    // place.
    m_mainView->stackUnder(m_frozenView);

    (void)connect(m_frozenView, &ZorvanEditorInputListTableView::finishedActionCell, this,
                  &ZorvanEditorInputListPage::scrollTableView);
    (void)connect(m_mainView, &ZorvanEditorInputListTableView::finishedActionCell, this,
                  &ZorvanEditorInputListPage::scrollTableView);
    (void)connect(m_mainView->verticalScrollBar(), &QScrollBar::valueChanged, m_frozenView->verticalScrollBar(),
                  &QScrollBar::setValue);
    (void)connect(m_frozenView->verticalScrollBar(), &QScrollBar::valueChanged, m_mainView->verticalScrollBar(),
                  &QScrollBar::setValue);
    (void)connect(m_frozenView, &ZorvanEditorInputListTableView::cursorWillMoveToHiddenIndex, this,
                  &ZorvanEditorInputListPage::moveCursorToHiddenIndex);
    (void)connect(m_mainView, &ZorvanEditorInputListTableView::finishedActionCell, this,
                  &ZorvanEditorInputListPage::changeCurrentTable);
    (void)connect(m_model, &ZorvanEditorInputListModel::dataWillBeChanged, this,
                  &ZorvanEditorInputListPage::dataWillBeChanged);
    (void)connect(m_mainView, &ZorvanEditorInputListTableView::dataWillBeChanged, this,
                  &ZorvanEditorInputListPage::dataWillBeChanged);
    (void)connect(m_mainView, &ZorvanEditorInputListTableView::toolBarActionStateChanged, this,
                  &ZorvanEditorInputListPage::toolBarActionStateChanged);
    (void)connect(m_frozenView, &ZorvanEditorInputListTableView::toolBarActionStateChanged, this,
                  &ZorvanEditorInputListPage::toolBarActionStateChanged);
    // A model rebuilt over new memory: the frozen columns stay frozen.
    (void)connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 3; c < m_model->columnCount(); ++c) {
            m_frozenView->setColumnHidden(c, true);
        }
    });
    return 0;
}

// Adds the size hints, not the widths now set in the view, plus one line width per column: hints
// of 40, 40 and 80 with a line width of 1 give 163. An empty range such as (0, -1) gives 0.
int ZorvanEditorInputListPage::columnsWidth(int first, int last) const
{
    if (first > last || m_model == nullptr || m_mainView == nullptr) {
        return 0;
    }
    int width = 0;
    for (int c = first; c <= last; ++c) {
        width += ZorvanEditorInputListModel::sizeHintForKind(m_model->columnKind(c)).width() +
                 m_mainView->lineWidth();
    }
    return width;
}

int ZorvanEditorInputListPage::scrollBarAllowance() const
{
    if (m_mainView == nullptr) {
        return 0;
    }
    // The horizontal bar's height (the frozen view ends above it).
    const int bar = m_mainView->horizontalScrollBar()->sizeHint().height();
    return std::max(0, bar + m_mainView->frameWidth());
}

void ZorvanEditorInputListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTableGeometry();
}

void ZorvanEditorInputListPage::updateTableGeometry()
{
    if (m_mainView == nullptr || m_frozenView == nullptr) {
        return;
    }
    m_mainView->resize(size());
    // With a page 400 high, a bar of 15 and a frame of 1, the frozen view gets 384 and leaves the
    // horizontal bar uncovered.
    m_frozenView->resize(columnsWidth(0, 2), std::max(0, height() - scrollBarAllowance()));
    m_mainView->setCovered(m_frozenView->width() - m_mainView->frameWidth(), 3);
    const int last = m_frozenView->rowCount() - 1;
    if (last >= 0) {
        QScrollBar* bar = m_mainView->verticalScrollBar();
        // The views differ in height, so their scroll ranges can end at different values and the
        // last rows can stand apart at the bottom. Both are then run to the top and back to the
        // bottom, each by its own range.
        if (m_frozenView->rowViewportPosition(last) != m_mainView->rowViewportPosition(last) &&
            bar->value() == bar->maximum()) {
            m_frozenView->scrollToTop();
            m_mainView->scrollToTop();
            m_frozenView->scrollToBottom();
            m_mainView->scrollToBottom();
        }
    }
}

HResult ZorvanEditorInputListPage::fitToContents()
{
    if (m_mainView == nullptr || m_frozenView == nullptr) {
        return 0x80000000u;
    }
    for (ZorvanEditorInputListTableView* view : {m_frozenView, m_mainView}) {
        view->resizeRowsToContents();
        view->resizeColumnsToContents();
    }
    // The hint widths replace those just measured, so only the row heights stay fitted to the
    // contents.
    for (ZorvanEditorInputListTableView* view : {m_frozenView, m_mainView}) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            view->setColumnWidth(c, ZorvanEditorInputListModel::sizeHintForKind(m_model->columnKind(c)).width());
        }
    }
    // A single column right of the frozen ones is at least as wide as its
    // title ("+48V", "HPF").
    for (ZorvanEditorInputListTableLabel* label : m_mainView->titleLabels()) {
        const int first = label->property("firstColumn").toInt();
        if (first >= 3 && first == label->property("lastColumn").toInt()) {
            // A title 38 wide needs 46 with its margin and widens a column of 40 to 46. The test
            // above skips titles over several columns and those of the frozen columns.
            const int text = QFontMetrics(label->labelFont()).horizontalAdvance(label->text()) + 8;
            m_mainView->setColumnWidth(first, std::max(m_mainView->columnWidth(first), text));
        }
    }
    m_frozenView->updateTitleLabels();
    m_mainView->updateTitleLabels();
    (void)m_frozenView->placeStLinkIcons();
    (void)m_mainView->placeStLinkIcons();
    updateTableGeometry();
    return 0;
}

HResult ZorvanEditorInputListPage::setContextActions(const QVector<QAction*>& actions)
{
    if (m_mainView == nullptr || m_frozenView == nullptr) {
        return 0x80000000u;
    }
    const HResult a = m_mainView->setContextActions(actions);
    const HResult b = m_frozenView->setContextActions(actions);
    // Both views are tried even if the first fails. Failure codes are merged bit by bit, so
    // 0x80000000 and 0x8000000e give 0x8000000e; 0 means that both succeeded.
    return a | b;
}

void ZorvanEditorInputListPage::setDefault()
{
    // The main view acts for the page here and in the commands below; its current index and
    // selection are also the frozen view's.
    if (m_mainView != nullptr) {
        m_mainView->setDefaultData();
    }
}

void ZorvanEditorInputListPage::copy()
{
    if (m_mainView != nullptr) {
        m_mainView->copyData();
    }
}

void ZorvanEditorInputListPage::paste()
{
    if (m_mainView != nullptr) {
        m_mainView->pasteData();
    }
}

void ZorvanEditorInputListPage::selectChannel()
{
    if (m_mainView != nullptr) {
        m_mainView->selectCh();
    }
}

InputList::ToolBarActionState ZorvanEditorInputListPage::toolBarActionState() const
{
    return m_mainView != nullptr ? m_mainView->toolBarState() : InputList::ToolBarActionState();
}

QString ZorvanEditorInputListPage::rowMimeKey() const
{
    return m_mainView != nullptr ? m_mainView->rowMimeKey() : QString();
}

void ZorvanEditorInputListPage::updateParams()
{
    if (m_mainView != nullptr) {
        m_mainView->updateParams();
    }
}

void ZorvanEditorInputListPage::moveCursorToHiddenIndex(const QModelIndex& hideIndex)
{
    // A direct call has no sender and is let through; a signal from an object other than the
    // frozen view is ignored.
    if (!hideIndex.isValid() || m_mainView == nullptr || (sender() != nullptr && sender() != m_frozenView)) {
        return;
    }
    m_mainView->setFocus(Qt::OtherFocusReason);
    const int x = columnsWidth(0, hideIndex.column() - 1);
    if (x < 1) {
        return;
    }
    // For column 3 the point lies at the right edge of the frozen columns. It is in viewport
    // coordinates, so the column found is the one scrolled to that place, which can differ from
    // hideIndex's own; the row stays that of hideIndex.
    const int column = m_mainView->indexAt(QPoint(x, 0)).column();
    if (column < 0) {
        return;
    }
    (void)m_mainView->actCell(m_model->index(hideIndex.row(), column),
                              ZorvanEditorInputListTableView::CellAction{3, 4, 0, 0});
}

// Connected after scrollTableView, which has therefore run before the focus moves to the frozen
// view.
void ZorvanEditorInputListPage::changeCurrentTable()
{
    if (sender() == m_mainView && m_mainView->currentIndex().isValid() && m_mainView->currentIndex().column() <= 2) {
        m_frozenView->setFocus(Qt::OtherFocusReason);
    }
}

void ZorvanEditorInputListPage::scrollTableView()
{
    if (sender() == m_mainView) {
        const QModelIndex current = m_mainView->currentIndex();
        if (!current.isValid()) {
            return;
        }
        const QRect cell = m_mainView->visualRect(current);
        const QModelIndex under = m_frozenView->indexAt(cell.topLeft());
        // The current cell starts underneath the frozen columns, so the bar, its value taken as
        // pixels, is set to bring it out. With the bar at 300, the cell's left at 150 and the
        // three columns 200 wide together, the new value is 250 and the cell starts at 200.
        if (under.isValid() && under.column() <= 2 && current.column() >= 3) {
            QScrollBar* bar = m_mainView->horizontalScrollBar();
            bar->setValue(bar->value() + cell.left() -
                          (m_mainView->columnWidth(0) + m_mainView->columnWidth(2) + m_mainView->columnWidth(1)));
        } else {
            m_mainView->scrollTo(current, QAbstractItemView::EnsureVisible);
        }
    } else if (sender() == m_frozenView) {
        m_frozenView->scrollTo(m_frozenView->currentIndex(), QAbstractItemView::EnsureVisible);
    }
}

void ZorvanEditorInputListPage::updateTitleHeaderPosition()
{
    if (m_frozenView != nullptr && m_mainView != nullptr) {
        m_frozenView->updateTitleLabels();
        m_mainView->updateTitleLabels();
    }
}

void ZorvanEditorInputListPage::updateStIconPosition()
{
    if (m_frozenView != nullptr && m_mainView != nullptr) {
        (void)m_mainView->placeStLinkIcons();
        (void)m_frozenView->placeStLinkIcons();
    }
}

void ZorvanEditorInputListPage::onMemoryStopped()
{
    if (m_mainView == nullptr || m_frozenView == nullptr) {
        return;
    }
    // Editing is cancelled first, so that no open editor is left to commit once the memory is
    // gone. The link control stays a default one until bindLinks runs again.
    for (ZorvanEditorInputListTableView* view : {m_mainView, m_frozenView}) {
        view->cancelEditing();
        view->linkControl() = ZorvanMMSLinkControl();
        view->setEnabled(false);
    }
}

void ZorvanEditorInputListPage::onMemoryStarted()
{
    if (m_mainView == nullptr || m_frozenView == nullptr) {
        return;
    }
    // Each view has its own link control, so both are bound. The icons are created before
    // fitToContents, which places them.
    for (ZorvanEditorInputListTableView* view : {m_mainView, m_frozenView}) {
        view->setEnabled(true);
        (void)view->bindLinks();
        (void)view->createStLinkIcons();
    }
    (void)fitToContents();
    m_mainView->updateParams();
    // Only the frozen view's link icons are refreshed, as setupViews hides those of the main view.
    m_frozenView->updateStLinkIcon();
}

}  // namespace ZORVAN
