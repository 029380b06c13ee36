/*
 * Runs one table view of channels by cell, row and column group: it turns mouse presses, keys,
 * title boxes and the context menu into selections, edits and clipboard work. An input is first
 * turned into a CellAction by deriveCellAction or by the caller, and actCell then selects, opens
 * an editor or toggles, remembers the action and signals the tool bar. Copy, paste and default
 * start from analyseSelection, whose shape number picks the row, column or cell variant.
 * Stereo-link icons lie over the CH column and are refreshed in passes that a parameter observer
 * asks for. The header has to exist before the title labels, and the context actions have to be
 * set before the menu can open. The range anchor and the menu owner are shared by all views.
 */
#include "InputList/ZorvanEditorInputListTableView.h"

#include "InputList/ZorvanEditorInputListChIdIndicator.h"
#include "InputList/ZorvanEditorInputListDelegates.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListTableParts.h"
#include "InputList/PeelParameterFacade.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace ZORVAN {

namespace {

constexpr HResult kIlvFail = 0x80000000u;
const char* const kIlvPlainText = "text/plain";
const char* const kIlvNameKey = "CH_NAME";
const char* const kIlvIconKey = "CH_ICON";

// The cell every view's range selection starts from (the frozen and the main
// view share it with their selection).
QPersistentModelIndex& ilvAnchor()
{
    // A persistent index follows its cell when rows or columns move and turns invalid when its
    // model goes, so applySelection tests it before use.
    static QPersistentModelIndex anchor;
    return anchor;
}

// The view whose context menu opened last: the stereo-link entries act for
// it alone (both views of a page share the window's entries).
QPointer<ZorvanEditorInputListTableView>& ilvMenuOwner()
{
    // The QPointer clears itself when the view is destroyed, so setStLink never compares against a
    // dead view.
    static QPointer<ZorvanEditorInputListTableView> owner;
    return owner;
}

// The kinds whose channels come as fixed pairs. pasteLinesDown combines this with an odd channel
// index to find the second of a pair.
bool ilvFixedPairKind(std::int32_t kind)
{
    return kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn || kind == ZorvanChInfo::kStMix ||
           kind == ZorvanChInfo::kStereo;
}

}  // namespace

// Sets only what does not depend on the other parts; delegates, scroll bars, header, labels and
// menu each have their own method. The scroll bars begin as children of the parent and pass to
// this view in installScrollBars.
ZorvanEditorInputListTableView::ZorvanEditorInputListTableView(ZorvanEditorInputListModel* model, QWidget* parent)
    : QTableView(parent), m_model(model)
{
    m_vBar = new QScrollBar(Qt::Vertical, parent);
    m_hBar = new QScrollBar(Qt::Horizontal, parent);
    setModel(model);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAutoScroll(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // NoSelection keeps Qt's own mouse and key handling from changing the selection. Selections
    // are made through the selection model in applySelection, which this mode does not block.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral("QTableView { border : 1px solid black; gridline-color: gray; selection-color: "
                                 "#3b99fc; selection-background-color: lightgray; }"));
}

// The view's observer of the relation parameters: asks for one pass.
class ZorvanEditorInputListTableView::LinkWatch : public PEEL::IParameterObserver {
public:
    // The pointer to the view is not owned. The view holds the watch in m_linkWatch and
    // unregisters it before either of them goes.
    explicit LinkWatch(ZorvanEditorInputListTableView* view) : m_view(view) {}
    // Runs inside the facade's delivery, so it only queues a pass and reads no link state here.
    void onParameterChanged(PEEL::ParameterAccessor) override { m_view->requestStLinkUpdate(); }

private:
    ZorvanEditorInputListTableView* m_view;
};

// The watch has to be unregistered while the view still exists, because it calls back through a
// bare pointer. Deleting the icons here also takes them out of the viewport's children, so Qt does
// not delete them again.
ZorvanEditorInputListTableView::~ZorvanEditorInputListTableView() { clearStLinkIcons(); }

// Gives -1 without a model, so loops up to the count do not run and the range tests in the label
// methods refuse any column.
int ZorvanEditorInputListTableView::columnCount() const { return m_model != nullptr ? m_model->columnCount() : -1; }

int ZorvanEditorInputListTableView::rowCount() const { return m_model != nullptr ? m_model->rowCount() : -1; }

// Without a model the kind is 0, which isSingleKindSelection and setDefaultColumns treat as no
// usable kind.
int ZorvanEditorInputListTableView::columnKind(int column) const
{
    return m_model != nullptr ? m_model->columnKind(column) : 0;
}

// Appends the matching columns in ascending order and does not clear the list first, so callers
// pass an empty one. The ascending order lets applySelection take first() and last() as the two
// ends of the group. Finding no column counts as failure, as do the three kinds refused at the
// start.
HResult ZorvanEditorInputListTableView::columnsOfKind(QVector<int>& columns, int kind) const
{
    if (kind == ZorvanEditorInputListModel::kKindNone || kind == ZorvanEditorInputListModel::kKindCh ||
        kind == ZorvanEditorInputListModel::kKindSlot) {
        return kIlvFail;
    }
    bool any = false;
    for (int c = 0; c < columnCount(); ++c) {
        if (columnKind(c) == kind) {
            columns << c;
            any = true;
        }
    }
    return any ? 0 : kIlvFail;
}

// Null until setContextActions has filled the list, which is why callers test the result before
// using it.
QAction* ZorvanEditorInputListTableView::action(ContextAction which) const
{
    return which < m_actions.size() ? m_actions[which].data() : nullptr;
}

// The index serves only as a test: when it is invalid, as for a click beside the cells, the
// visibility of both link entries stays as it was.
HResult ZorvanEditorInputListTableView::updateStLinkActions(const QModelIndex& index, bool show)
{
    if (!index.isValid()) {
        return kIlvFail;
    }
    for (ContextAction a : {kActLinkPrevious, kActLinkNext}) {
        if (action(a) != nullptr) {
            action(a)->setVisible(show);
        }
    }
    return 0;
}

// Tells the view how much of its left side lies under another view. The width limits painting and
// the column count hides labels. With setCovered(120, 3), pixels 0 to 119 are left out of paint
// requests and a label whose last column is 0, 1 or 2 is hidden, while one spanning 2 to 4 stays.
// Negative values count as 0.
void ZorvanEditorInputListTableView::setCovered(int width, int columns)
{
    m_coveredWidth = std::max(0, width);
    m_coveredColumns = std::max(0, columns);
    if (m_header != nullptr) {
        m_header->setProperty("coveredColumns", m_coveredColumns);
    }
    updateTitleLabels();
}

void ZorvanEditorInputListTableView::paintEvent(QPaintEvent* event)
{
    if (m_coveredWidth <= 0) {
        QTableView::paintEvent(event);
        return;
    }
    // Takes the covered strip out of the region over the full viewport height, so cells lying
    // wholly under it are not drawn for nothing.
    QPaintEvent uncovered(event->region().subtracted(QRect(0, 0, m_coveredWidth, viewport()->height())));
    QTableView::paintEvent(&uncovered);
}

// Closes an open editor and drops what was typed: RevertModelCache keeps the text from reaching
// the model. The editor is looked up through the current index, since actCell makes a cell current
// before it opens an editor there.
void ZorvanEditorInputListTableView::cancelEditing()
{
    if (!isEditing()) {
        return;
    }
    QWidget* editor = indexWidget(currentIndex());
    if (editor != nullptr) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

// The control is given a bare pointer to the field collection, so the view owns the collection for
// as long as the control is in use. The order matters: the old control is replaced before the
// collection it was given is freed.
HResult ZorvanEditorInputListTableView::bindLinks()
{
    m_links = ZorvanMMSLinkControl();
    m_fields = std::make_unique<MMSFUNC::FieldCollectionForQZ>();
    return m_links.init(m_fields.get());
}

// ---- construction parts ----

HResult ZorvanEditorInputListTableView::createDelegates()
{
    // The delegates are children of this view because Qt's setItemDelegate functions do not take
    // ownership.
    m_chDelegate = new ZorvanEditorInputListChIdIndicator(this);
    m_iconDelegate = new ZorvanEditorInputListIconMenuDelegate(this);
    m_nameDelegate = new ZorvanEditorInputListNameEditorDelegate(this);
    m_cellDelegate = new ZorvanEditorInputListCellDelegate(this);
    // The general delegate serves the columns that have none of their own; a column delegate takes
    // precedence over it. Columns 0, 1 and 2 are fixed positions here, and deriveCellAction relies
    // on the same numbers for the editable columns.
    setItemDelegate(m_cellDelegate);
    setItemDelegateForColumn(0, m_chDelegate);
    setItemDelegateForColumn(1, m_iconDelegate);
    setItemDelegateForColumn(2, m_nameDelegate);
    (void)connect(m_nameDelegate, &ZorvanEditorInputListNameEditorDelegate::closeEditorBy, this,
                  &ZorvanEditorInputListTableView::actCellActionForTab);
    return 0;
}

// Handing over the bars deletes the view's former ones and makes the view their owner. The label
// update is connected after the horizontal bar is installed, so the view's own slot runs first and
// the header already has its new offset when the labels read their section positions.
void ZorvanEditorInputListTableView::installScrollBars()
{
    setVerticalScrollBar(m_vBar);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBar(m_hBar);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (void)connect(m_hBar, &QScrollBar::valueChanged, this, [this] { updateTitleLabels(); });
}

// Has to run before createTitleLabels, because the labels are children of this header's viewport.
// The view takes ownership of the header.
void ZorvanEditorInputListTableView::createHeader()
{
    m_header = new ZorvanEditorInputListTableHeader(Qt::Horizontal, this);
    m_header->setPalette(QPalette(Qt::lightGray));
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    // Room for a title box over the columns' own header texts.
    m_header->setFixedHeight(30);
}

// Needs at least 12 columns, since the last group spans 3 to 11. With fewer, that label is not
// created and the result is failure, though labels already made stay. A height hint of 30 means
// the full header height; 15 leaves the lower half free for the columns' own texts.
HResult ZorvanEditorInputListTableView::createTitleLabels()
{
    m_chLabel = createTitleLabel(0, 0, QStringLiteral("CH"), 30);
    m_nameLabel = createTitleLabel(2, 2, QStringLiteral("NAME"), 30);
    m_iconLabel = createTitleLabel(1, 1, QStringLiteral("ICON"), 30);
    m_colorLabel = createTitleLabel(3, 11, QStringLiteral("Color"), 15);
    return m_chLabel != nullptr && m_nameLabel != nullptr && m_iconLabel != nullptr && m_colorLabel != nullptr
               ? 0
               : kIlvFail;
}

// Makes a label over firstColumn to lastColumn, or gives null when there is no header or the span
// does not fit the table. The span is kept in the label's properties, from which updateTitleLabels
// and hideTitleLabel read it back. The header's viewport owns the label.
ZorvanEditorInputListTableLabel* ZorvanEditorInputListTableView::createTitleLabel(int firstColumn, int lastColumn,
                                                                                  const QString& text, int heightHint)
{
    if (m_header == nullptr || firstColumn < 0 || lastColumn < firstColumn || lastColumn >= columnCount()) {
        return nullptr;
    }
    auto* label = new ZorvanEditorInputListTableLabel(m_header->viewport());
    label->setText(text);
    label->setBoxHeight(heightHint);
    // Only a hint of exactly 30 gives a full-height label. Any other value makes placeTitleLabel
    // use half the header's height, whatever the hint was.
    label->setProperty("fullHeight", heightHint == 30);
    label->setProperty("firstColumn", firstColumn);
    label->setProperty("lastColumn", lastColumn);
    label->setLabelFont(ZorvanEditorInputListModel::titleFont(columnKind(firstColumn)));
    (void)placeTitleLabel(firstColumn, lastColumn, label);
    label->raise();
    (void)connect(label, &ZorvanEditorInputListTableLabel::columnsIsSelected, this,
                  &ZorvanEditorInputListTableView::onClickTitleLabel);
    (void)connect(label, &QWidget::customContextMenuRequested, this,
                  &ZorvanEditorInputListTableView::onCustomMenuRequested);
    return label;
}

// Fits a label over its columns at the current scroll offset and column widths, so it has to run
// again whenever either changes. Hiding the label counts as success; failure means only a missing
// label or header, or a span outside the table.
HResult ZorvanEditorInputListTableView::placeTitleLabel(int firstColumn, int lastColumn,
                                                       ZorvanEditorInputListTableLabel* label)
{
    if (label == nullptr || m_header == nullptr || firstColumn < 0 || lastColumn < firstColumn ||
        lastColumn >= columnCount()) {
        return kIlvFail;
    }
    // Only the two end columns are tested for being hidden. A label is dropped for the covered
    // strip only when its last column lies under it, so a partly covered group keeps its title.
    if (isColumnHidden(firstColumn) || isColumnHidden(lastColumn) || lastColumn < m_coveredColumns) {
        label->hide();
        return 0;
    }
    // Positions are relative to the header's viewport and go negative once scrolled out to the
    // left. For columns 3 to 11, each 40 wide with column 3 at 200, from is 200 and to is 520 + 40
    // = 560, so the label is 360 wide.
    const int from = m_header->sectionViewportPosition(firstColumn);
    const int to = m_header->sectionViewportPosition(lastColumn) + m_header->sectionSize(lastColumn);
    const int h = m_header->height();
    const bool full = label->property("fullHeight").toBool();
    label->setBoxHeight(full ? h : h / 2);
    label->setGeometry(from, 0, std::max(1, to - from), full ? h : h / 2);
    label->show();
    label->raise();
    return 0;
}

// Skipping labels not yet made lets setCovered and scrolling call this before createTitleLabels
// has run. The extra labels are added untested and used at once by the callers, so m_extraLabels
// must hold no null.
QVector<ZorvanEditorInputListTableLabel*> ZorvanEditorInputListTableView::titleLabels() const
{
    QVector<ZorvanEditorInputListTableLabel*> out;
    for (auto* l : {m_chLabel, m_iconLabel, m_nameLabel, m_colorLabel}) {
        if (l != nullptr) {
            out << l;
        }
    }
    for (const ExtraLabel& e : m_extraLabels) {
        out << e.label;
    }
    return out;
}

// Finds labels by the kind of their first column, so any column of a group hides the group's
// title. The next updateTitleLabels shows it again unless one of its end columns is hidden or it
// lies under the covered strip.
void ZorvanEditorInputListTableView::hideTitleLabel(int column)
{
    const int kind = columnKind(column);
    for (ZorvanEditorInputListTableLabel* l : titleLabels()) {
        if (columnKind(l->property("firstColumn").toInt()) == kind) {
            l->hide();
        }
    }
}

void ZorvanEditorInputListTableView::updateTitleLabels()
{
    for (ZorvanEditorInputListTableLabel* l : titleLabels()) {
        (void)placeTitleLabel(l->property("firstColumn").toInt(), l->property("lastColumn").toInt(), l);
    }
}

// The actions have to come in ContextAction order, since action() uses the enum value as the
// index. All are checked before the old list is cleared, so a refused call leaves the present menu
// working. Entries beyond kActionCount are ignored.
HResult ZorvanEditorInputListTableView::setContextActions(const QVector<QAction*>& actions)
{
    if (actions.size() < kActionCount) {
        return kIlvFail;
    }
    for (int i = 0; i < kActionCount; ++i) {
        if (actions[i] == nullptr) {
            return kIlvFail;
        }
    }
    m_actions.clear();
    for (int i = 0; i < kActionCount; ++i) {
        m_actions << actions[i];
    }
    return createContextMenu();
}

HResult ZorvanEditorInputListTableView::createContextMenu()
{
    if (m_actions.size() < kActionCount) {
        return kIlvFail;
    }
    // Deleting the menu does not delete the actions, which it only shows; they belong to whoever
    // passed them in. This lets the menu be built again for a new set.
    delete m_menu;
    m_menu = new QMenu(this);
    for (ContextAction a : {kActCopy, kActPaste, kActDefault, kActSelectChannel, kActLinkPrevious, kActLinkNext}) {
        m_menu->addAction(action(a));
    }
    // Qt emits customContextMenuRequested only under this policy. The connections that follow are
    // unique, so building the menu a second time does not make one request or one trigger run its
    // slot twice.
    setContextMenuPolicy(Qt::CustomContextMenu);
    (void)connect(this, &QWidget::customContextMenuRequested, this,
                  &ZorvanEditorInputListTableView::onCustomMenuRequested, Qt::UniqueConnection);
    if (m_header != nullptr) {
        (void)connect(m_header, &QWidget::customContextMenuRequested, this,
                      &ZorvanEditorInputListTableView::onCustomMenuRequested, Qt::UniqueConnection);
    }
    (void)connect(action(kActLinkPrevious), &QAction::triggered, this, &ZorvanEditorInputListTableView::setStLink,
                  Qt::UniqueConnection);
    (void)connect(action(kActLinkNext), &QAction::triggered, this, &ZorvanEditorInputListTableView::setStLink,
                  Qt::UniqueConnection);
    return 0;
}

// ---- cell actions ----

ZorvanEditorInputListTableView::CellAction ZorvanEditorInputListTableView::deriveCellAction(
    const QModelIndex& index, Qt::KeyboardModifiers modifiers, bool allowEdit) const
{
    // Works out what a press or key on index should do, without changing anything. It compares the
    // cell with the current one and with m_lastAction, so it has to be called before actCell,
    // which overwrites both. The mode numbers are those applySelection switches on.
    CellAction a;
    if (!index.isValid()) {
        return a;
    }
    const bool shift = (modifiers & Qt::ShiftModifier) != 0U;
    const bool control = (modifiers & Qt::ControlModifier) != 0U;
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0U;
    const QModelIndex current = currentIndex();
    // A range grows only within one column and not after a column group was chosen; otherwise a
    // new selection starts. With no current cell its column is -1, so the first click also starts
    // anew.
    if (m_lastAction.extentMode == 2 || current.column() != index.column()) {
        a.selectMode = 3;
    } else if (shift) {
        // Shift extends from the anchor. Shift with Control starts a new selection instead.
        a.selectMode = control ? 3 : 5;
    } else {
        // Control adds to the selection, but not together with the keypad modifier, which Qt also
        // sets for arrow keys on macOS.
        a.selectMode = control && !keypad ? 4 : 3;
    }
    // In the CH column a selection spans whole rows; elsewhere it spans just the rectangle of
    // cells.
    a.extentMode = columnKind(index.column()) == ZorvanEditorInputListModel::kKindCh ? 3 : 4;
    // Adding and extending do not mix: a change from one to the other starts over. After a Control
    // click (mode 4, extent 4), a Shift click yields mode 5, which differs from 4, so it becomes
    // 3. After a plain click, which is mode 3, either one is accepted.
    if (m_lastAction.selectMode != 0 && m_lastAction.selectMode != 3 &&
        (a.selectMode != m_lastAction.selectMode || a.extentMode != m_lastAction.extentMode)) {
        a.selectMode = 3;
    }
    // The editor opens only for a cell that is already current, so the first click selects and the
    // next one edits. Keys such as Return act on the current cell and therefore open it at once.
    a.openEditor = !shift && !control && allowEdit && (index.column() == 1 || index.column() == 2) &&
                           index == current
                       ? 1
                       : 0;
    // Checkable cells toggle on any plain press, also when they were not current before.
    a.toggleCheck =
        !shift && !control && allowEdit && (model()->flags(index) & Qt::ItemIsUserCheckable) != 0U ? 1 : 0;
    return a;
}

// Carries out the two halves of an action. selectMode decides what happens to the old selection
// and the anchor: 1 and 5 clear but keep the anchor, 2 and 3 clear and move it, 4 keeps the
// selection and moves it. extentMode decides what is added: 1 the whole table, 2 all columns of
// the cell's kind, 3 rows up to the last column, 4 a rectangle. Other values do nothing in their
// half.
HResult ZorvanEditorInputListTableView::applySelection(const QModelIndex& index, const CellAction& action)
{
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr || model() == nullptr) {
        return kIlvFail;
    }
    QPersistentModelIndex& anchor = ilvAnchor();
    switch (action.selectMode) {
    case 1:
        selection->clearSelection();
        break;
    case 2:
    case 3:
        selection->clearSelection();
        anchor = index;
        break;
    case 4:
        anchor = index;
        break;
    case 5:
        selection->clearSelection();
        break;
    default:
        break;
    }
    // The anchor may have been set in another view. It counts only if it belongs to this view's
    // model; otherwise the range begins and ends at the cell itself.
    const QModelIndex from = anchor.isValid() && anchor.model() == model() ? QModelIndex(anchor) : index;
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows <= 0 || columns <= 0) {
        return kIlvFail;
    }
    // Sorts the corners, because a selection range needs its top left first. With the anchor at
    // row 5, column 4 and a click at row 2, column 3, the range runs from (2, 3) to (5, 4).
    const auto range = [this](int r1, int c1, int r2, int c2) {
        return QItemSelection(model()->index(std::min(r1, r2), std::min(c1, c2)),
                              model()->index(std::max(r1, r2), std::max(c1, c2)));
    };
    HResult result = 0;
    QItemSelection chosen;
    switch (action.extentMode) {
    case 1:
        chosen = range(0, 0, rows - 1, columns - 1);
        break;
    case 2: {
        QVector<int> kindColumns;
        if (hlib_failed(columnsOfKind(kindColumns, columnKind(index.column()))) || kindColumns.isEmpty()) {
            result = kIlvFail;
            break;
        }
        // Takes everything between the first and the last column of the kind, so a column of
        // another kind between them would be selected too.
        chosen = range(0, kindColumns.first(), rows - 1, kindColumns.last());
        break;
    }
    case 3:
        // Runs from the anchor's column to the last one. With the anchor in column 0 this selects
        // whole rows, which analyseSelection then recognises as full.
        chosen = range(from.row(), from.column(), index.row(), columns - 1);
        break;
    case 4:
        chosen = range(from.row(), from.column(), index.row(), index.column());
        break;
    default:
        break;
    }
    if (!chosen.isEmpty()) {
        selection->select(chosen, QItemSelectionModel::Select);
    }
    // Moves the current cell without touching the selection just made. This also happens when the
    // column lookup failed, so the cursor still follows the input.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return result;
}

// The common end of mouse, key, Tab, label and menu input. It refuses a cell of another model and
// a disabled view. A failed selection does not stop the later steps; its result is only passed
// back to the caller.
HResult ZorvanEditorInputListTableView::actCell(const QModelIndex& index, const CellAction& action)
{
    if (!index.isValid() || index.model() != model() || !isEnabled()) {
        return kIlvFail;
    }
    const HResult result = applySelection(index, action);
    // Comes after the selection, so the cell is already current when its editor opens, as
    // cancelEditing needs.
    if (action.openEditor == 1 && !isEditing() && isEnabled()) {
        edit(index);
    }
    if (action.toggleCheck == 1) {
        // The state is read through UserRole but written through EditRole. A value of 0 becomes
        // checked and any other unchecked; an invalid value means there is nothing to toggle.
        const QVariant value = model()->data(index, Qt::UserRole);
        if (value.isValid()) {
            (void)model()->setData(index, value.toInt() == 0 ? ZorvanEditorInputListModel::kChecked
                                                             : ZorvanEditorInputListModel::kUnchecked,
                                   Qt::EditRole);
        }
    }
    // Stored only now because deriveCellAction judges the next input against this one.
    m_lastAction = action;
    InputList::ToolBarActionState state;
    if (!hlib_failed(computeToolBarActionState(state))) {
        Q_EMIT toolBarActionStateChanged(state);
    }
    Q_EMIT finishedActionCell();
    viewport()->update();
    return result;
}

// The base class is not called, so Qt's own press handling does not run. A press with any button
// other than the left one alone leaves the selection as it is, which lets the context menu open on
// an existing selection.
void ZorvanEditorInputListTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || event->buttons() != Qt::LeftButton) {
        return;
    }
    (void)actCell(index, deriveCellAction(index, event->modifiers(), true));
}

// Tab has to be caught here: QWidget::event would use it to move the focus before keyPressEvent
// saw it. Returning true for Backtab swallows it, so it neither moves the focus nor the cell.
bool ZorvanEditorInputListTableView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab) {
            actCellActionForTab(Qt::Key_Tab, key->modifiers());
            return true;
        }
        if (key->key() == Qt::Key_Backtab) {
            return true;
        }
    }
    // The base class has to run first, since its polish is what clears the fill flag that is set
    // again below.
    const bool handled = QTableView::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        // The style sheet's polish leaves the viewport unfilled (it paints
        // the viewport's background itself, as a styled background): a
        // viewport that is not opaque has every change of a cell paint the
        // page and the window under the cell too. Filled with the same
        // base colour again, it is opaque, and a cell's change paints the
        // cell.
        viewport()->setAutoFillBackground(true);
    }
    return handled;
}

// Home, End, PageUp and PageDown act as the matching arrow keys and go one step. Movement passes
// allowEdit as false, so arriving at a cell neither opens an editor nor toggles it. Space, Return
// and Enter stay on the current cell and may do both.
void ZorvanEditorInputListTableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QModelIndex current = currentIndex();
    QModelIndex target = current;
    bool moves = true;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_Left:
        target = moveCursor(QAbstractItemView::MoveLeft, event->modifiers());
        break;
    case Qt::Key_End:
    case Qt::Key_Right:
        target = moveCursor(QAbstractItemView::MoveRight, event->modifiers());
        // Applies when the step right from column 2 gets no further and column 3 is hidden. This
        // view then keeps its cursor and only reports the hidden cell, so that a receiver can
        // continue there.
        if (current.isValid() && (!target.isValid() || target.column() <= current.column()) &&
            current.column() + 1 == 3 && isColumnHidden(3)) {
            Q_EMIT cursorWillMoveToHiddenIndex(model()->index(current.row(), 3));
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        target = moveCursor(QAbstractItemView::MoveUp, event->modifiers());
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        target = moveCursor(QAbstractItemView::MoveDown, event->modifiers());
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moves = false;
        break;
    default:
        return;  // letters, Shift and Control alone do nothing
    }
    if (!target.isValid()) {
        return;
    }
    (void)actCell(target, deriveCellAction(target, event->modifiers(), !moves));
}

// Serves both the Tab key in the view and the name editor's closeEditorBy signal. It builds its
// action directly, so the start-over rules of deriveCellAction do not apply.
void ZorvanEditorInputListTableView::actCellActionForTab(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Tab) {
        return;
    }
    // Tab goes down the column, not to the right, so names can be entered one below the other.
    const QModelIndex target = moveCursor(QAbstractItemView::MoveDown, modifiers);
    if (!target.isValid()) {
        return;
    }
    const bool shift = (modifiers & Qt::ShiftModifier) != 0U;
    CellAction a;
    // Shift extends from the anchor, otherwise the new cell is selected alone. Only the name
    // column opens its editor at once, and not while a range is being extended.
    a.selectMode = shift ? 5 : 3;
    a.extentMode = target.column() != 0 ? 4 : 3;
    a.openEditor = target.column() == 2 && !shift ? 1 : 0;
    (void)actCell(target, a);
    // Lays the new editor out where its cell is.
    const QSize size = this->size();
    resize(0, 0);
    resize(size);
}

// The base class runs first so that the scroll geometry is settled before the icons read their row
// positions. Without icons, placing them fails and the result is ignored.
void ZorvanEditorInputListTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    (void)placeStLinkIcons();
}

// Repaints just the rectangle of a changed range, so a change of a few cells does not cost a
// repaint of the whole viewport.
void ZorvanEditorInputListTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                                  const QVector<int>& roles)
{
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    // These cases go to the base class: a single cell, an open editor that may need the new value,
    // accessibility clients that have to be told, and an invisible view. Moved sections and
    // right-to-left layout go there as well, because the arithmetic below takes positions to grow
    // with the index.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid() || topLeft.model() != model() ||
        bottomRight.model() != model() || state() == QAbstractItemView::EditingState || QAccessible::isActive() ||
        rows->sectionsMoved() || columns->sectionsMoved() || !isLeftToRight() || !isVisible()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The first and last shown row and column of the range.
    int top = topLeft.row();
    int bottom = bottomRight.row();
    int left = topLeft.column();
    int right = bottomRight.column();
    // Hidden rows and columns are trimmed from both ends so that the edges come from sections on
    // screen. A range with nothing shown needs no repaint.
    while (top <= bottom && isRowHidden(top)) {
        ++top;
    }
    while (bottom >= top && isRowHidden(bottom)) {
        --bottom;
    }
    while (left <= right && isColumnHidden(left)) {
        ++left;
    }
    while (right >= left && isColumnHidden(right)) {
        --right;
    }
    if (top > bottom || left > right) {
        return;
    }
    // As a cell's own rectangle: without the grid line right and below it.
    const int grid = showGrid() ? 1 : 0;
    // The corners are inclusive, hence the - 1. With columns 40 wide, a grid and no scrolling,
    // columns 1 to 3 give x1 = 40 and x2 = 120 + 40 - 1 - 1 = 158; pixel 159 is the grid line.
    // Cutting to the viewport drops ranges that are scrolled out of view.
    const int x1 = columnViewportPosition(left);
    const int x2 = columnViewportPosition(right) + columnWidth(right) - 1 - grid;
    const int y1 = rowViewportPosition(top);
    const int y2 = rowViewportPosition(bottom) + rowHeight(bottom) - 1 - grid;
    const QRect shown = QRect(QPoint(x1, y1), QPoint(x2, y2)).intersected(viewport()->rect());
    if (!shown.isEmpty()) {
        viewport()->update(shown);
    }
}

void ZorvanEditorInputListTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    viewport()->update();
    update();
    QTableView::selectionChanged(selected, deselected);
}

// Widens a single selected cell to its whole row by acting on column 0. With no or several cells
// selected it does nothing, which matches when updateMenuEntries enables the entry.
void ZorvanEditorInputListTableView::selectCh()
{
    if (selectionModel() == nullptr || selectionModel()->selectedIndexes().size() != 1) {
        return;
    }
    (void)actCell(model()->index(currentIndex().row(), 0), CellAction{3, 3, 0, 0});
}

// ---- title labels ----

HResult ZorvanEditorInputListTableView::selectColumnsOfLabel(ZorvanEditorInputListTableLabel* label)
{
    // Finds the label's column from its position: header and cells share their x origin, so one
    // pixel inside the label at the top of the viewport hits its first column. The CH title
    // selects the whole table, another title all columns of its first column's kind. Without a row
    // there the lookup fails, and the old selection is already gone.
    if (label == nullptr || selectionModel() == nullptr) {
        return kIlvFail;
    }
    selectionModel()->clearSelection();
    const QModelIndex index = indexAt(QPoint(label->x() + 1, 0));
    if (!index.isValid()) {
        return kIlvFail;
    }
    return actCell(index, index.column() == 0 ? CellAction{2, 1, 0, 0} : CellAction{3, 2, 0, 0});
}

// sender() names the pressed label only while the signal is being delivered. If this is called in
// another way the cast gives null, and the selection ends up empty.
void ZorvanEditorInputListTableView::onClickTitleLabel(bool selected)
{
    if (!selected || model() == nullptr || selectionModel() == nullptr) {
        return;
    }
    selectionModel()->clearSelection();
    (void)selectColumnsOfLabel(qobject_cast<ZorvanEditorInputListTableLabel*>(sender()));
    Q_EMIT toolBarActionStateChanged(toolBarState());
    viewport()->update();
    update();
}

// ---- context menu and stereo links ----

void ZorvanEditorInputListTableView::onCustomMenuRequested(const QPoint& point)
{
    if (m_menu == nullptr) {
        return;
    }
    QPoint at = point;
    QObject* from = sender();
    auto* label = qobject_cast<ZorvanEditorInputListTableLabel*>(from);
    QModelIndex index;
    // A label asks on behalf of its columns, so these are selected first. The menu then opens at
    // the label's left edge on the top row of cells.
    if (label != nullptr) {
        (void)selectColumnsOfLabel(label);
        at = QPoint(label->x() + 1, 0);
        index = indexAt(at);
    } else {
        if (from == m_header && m_header != nullptr) {
            // The point is in header coordinates. Its x fits the cells too, but its y does not, so
            // the top edge of the viewport stands in for it.
            at = QPoint(point.x(), 0);
        }
        index = indexAt(at);
        // A click inside the selection keeps it, so the menu acts on all of it. Outside, the cell
        // under the mouse is selected alone, or its row in the CH column.
        if (index.isValid() && selectionModel() != nullptr && !selectionModel()->isSelected(index) &&
            !selectionModel()->isRowSelected(index.row(), QModelIndex())) {
            (void)actCell(index, CellAction{3, index.column() == 0 ? 3 : 4, 0, 0});
        }
    }
    // Has to be set before the menu opens: the link actions are shared between views, and
    // setStLink acts only in the view noted here. popup() returns at once, so the choice arrives
    // later.
    ilvMenuOwner() = this;
    SelectionShape shape;
    if (!hlib_failed(analyseSelection(shape))) {
        updateMenuEntries(shape, index);
    }
    m_menu->popup(viewport()->mapToGlobal(at));
}

// The entry for selecting a channel shows only for loose cells, which is shape 4. In that shape a
// count of 2 stands for exactly one cell, the case selectCh accepts.
void ZorvanEditorInputListTableView::updateMenuEntries(const SelectionShape& shape, const QModelIndex& index)
{
    QAction* select = action(kActSelectChannel);
    if (select == nullptr) {
        return;
    }
    if (shape.shape == 4) {
        select->setVisible(true);
        select->setEnabled(true);
        (void)updateStLinkActions(index, false);
    } else {
        select->setVisible(false);
        (void)updateStLinkActions(index, false);
    }
    select->setEnabled(shape.count == 2);
}

// Ticks the entry on whose side the partner lies. For channel index 5 with partner 4 the previous
// entry is checked; with partner 6 it is the next one. A channel that cannot be paired gives
// failure and leaves both ticks alone.
HResult ZorvanEditorInputListTableView::updateStLinkChecks(const ZorvanChInfo& channel)
{
    QAction* previous = action(kActLinkPrevious);
    QAction* next = action(kActLinkNext);
    if (previous == nullptr || next == nullptr || !m_links.canPair(channel)) {
        return kIlvFail;
    }
    ZorvanChInfo partner;
    if (m_links.isPaired(channel) && !hlib_failed(m_links.getPartnerChannel(channel, &partner))) {
        previous->setChecked(channel.getIndex() > partner.getIndex());
        next->setChecked(channel.getIndex() < partner.getIndex());
    } else {
        previous->setChecked(false);
        next->setChecked(false);
    }
    return 0;
}

// Receives both link entries in each view that was given them. The visibility and owner tests let
// just the view whose menu opened last act, so one click is not carried out twice.
void ZorvanEditorInputListTableView::setStLink(bool checked)
{
    if (!isVisible() || ilvMenuOwner() != this || m_model == nullptr || selectionModel() == nullptr) {
        return;
    }
    QModelIndexList rows;
    // Only cells of column 0 count as chosen rows. With several selected it would not be clear
    // which channel to link, so nothing happens.
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (i.column() == 0) {
            rows << i;
        }
    }
    if (rows.size() != 1) {
        return;
    }
    const int row = rows.first().row();
    const ZorvanChInfo channel = m_model->channelOf(m_model->index(row, 0));
    const ZorvanChInfo above = m_model->channelOf(m_model->index(row - 1, 0));
    const ZorvanChInfo below = m_model->channelOf(m_model->index(row + 1, 0));
    // A newly ticked entry links towards its own side. Unticking either entry dissolves the pair,
    // so there the sender does not matter.
    if (checked) {
        auto* chosen = qobject_cast<QAction*>(sender());
        if (chosen == nullptr) {
            return;
        }
        if (chosen == action(kActLinkPrevious)) {
            (void)m_links.pair(channel, above);
        } else if (chosen == action(kActLinkNext)) {
            (void)m_links.pair(channel, below);
        }
    } else {
        (void)m_links.unpair(channel);
    }
    // The icons are refreshed at once instead of waiting for the observer. The ticks are then set
    // from the actual link state, because a checkable action has already flipped its own tick even
    // if the pairing was refused.
    updateStLinkIcon();
    (void)updateStLinkChecks(channel);
}

// The icon is a child of the viewport, so it lies over the cells. A linkable pair starts in mode
// 2, not linked, until the first pass reads its real state. The first icon starts the watch; while
// the facade is not started no watch exists, and the next icon added tries again.
HResult ZorvanEditorInputListTableView::addStLinkIcon(int row, const ZorvanChInfo& first, const ZorvanChInfo& second,
                                                     bool fixed)
{
    auto* icon = new ZorvanEditorInputListStLinkIcon(viewport());
    (void)icon->setRow(row);
    (void)icon->setChannels(first, second);
    (void)icon->setMode(fixed ? 0 : 2);
    m_icons << icon;
    (void)connect(icon, &ZorvanEditorInputListStLinkIcon::linkStatusChanged, this,
                  &ZorvanEditorInputListTableView::requestStLinkUpdate);
    if (m_linkWatch == nullptr) {
        watchLinks();
    }
    return 0;
}

// Stops the watch first, so no change can ask for a pass while the icons are being deleted.
void ZorvanEditorInputListTableView::clearStLinkIcons()
{
    unwatchLinks();
    for (ZorvanEditorInputListStLinkIcon* icon : m_icons) {
        delete icon;
    }
    m_icons.clear();
}

// Registers a single observer for all icons. It does nothing while the facade is not started and
// leaves m_linkWatch null, which addStLinkIcon takes as the sign to try again.
void ZorvanEditorInputListTableView::watchLinks()
{
    // Key ids of the channel kinds whose relation parameter (value id 67)
    // tells a stereo link: input channels, mixes, matrices.
    constexpr std::int32_t kInputKey = 1;
    constexpr std::int32_t kMixKey = 4;
    constexpr std::int32_t kMatrixKey = 6;
    constexpr std::int32_t kRelation = 67;
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    if (!facade.isStarted()) {
        return;
    }
    PEEL::ParameterKeyList keys;
    (void)keys.add(kInputKey, kRelation);
    (void)keys.add(kMixKey, kRelation);
    (void)keys.add(kMatrixKey, kRelation);
    m_linkWatch = std::make_unique<LinkWatch>(this);
    (void)facade.registerObserver(m_linkWatch.get(), keys);
}

// Unregisters before freeing, because the facade was given a bare pointer to the watch.
void ZorvanEditorInputListTableView::unwatchLinks()
{
    if (m_linkWatch != nullptr) {
        (void)PEEL::PeelParameterFacade::instance().unregisterObserver(m_linkWatch.get());
        m_linkWatch.reset();
    }
}

void ZorvanEditorInputListTableView::requestStLinkUpdate()
{
    // Called from inside the facade's delivery (its lock held): only note
    // the change; the pass runs once the delivery has returned.
    if (m_stLinkPending) {
        return;
    }
    // Further changes are merged until the pass has run: 40 relation changes in one delivery queue
    // one timer and cause one pass.
    m_stLinkPending = true;
    QTimer::singleShot(0, this, [this] {
        // updateStLinkIcon may have run directly in the meantime, as after setStLink. It clears
        // the flag, and the timer then has nothing left to do. With this view as its context, the
        // timer does not fire after the view is gone.
        if (m_stLinkPending) {
            updateStLinkIcon();
        }
    });
}

// Clears the pending flag first, so a change arriving during the pass queues another one instead
// of being lost.
void ZorvanEditorInputListTableView::updateStLinkIcon()
{
    m_stLinkPending = false;
    ++m_stLinkPasses;
    const bool reveal = !m_stLinkIconsHidden;
    for (ZorvanEditorInputListStLinkIcon* icon : m_icons) {
        bool linked = false;
        // Mode 0 marks a fixed pair, whose picture does not depend on the link state, so the link
        // control is not asked.
        if (icon->mode() != 0) {
            ZorvanChInfo partner;
            // Being paired is not enough: the partner has to be the icon's second channel. A pair
            // with the channel on the other side would otherwise light the wrong icon.
            linked = !hlib_failed(m_links.getPartnerChannel(icon->firstChannel(), &partner)) &&
                     partner.isSameChannel(icon->secondChannel()) && m_links.isPaired(icon->firstChannel());
        }
        icon->refreshLink(linked, reveal);
    }
}

// Centres each icon on the lower edge of its row. For a row at y 60, 30 high, an icon 31 high goes
// to 60 + 30 - 15 = 75, around the boundary at 90. The height of row 0 is used for all rows, so
// they need equal heights. Without icons the result is failure.
HResult ZorvanEditorInputListTableView::placeStLinkIcons()
{
    if (m_icons.isEmpty()) {
        return kIlvFail;
    }
    const int x = columnViewportPosition(0) + 1;
    const int rowHeight0 = rowHeight(0);
    for (ZorvanEditorInputListStLinkIcon* icon : m_icons) {
        icon->move(x, rowViewportPosition(icon->row()) + rowHeight0 - icon->height() / 2);
    }
    return 0;
}

// Reports all cells as changed so that they are read again. The icons are not cells and need their
// own pass.
void ZorvanEditorInputListTableView::updateParams()
{
    if (m_model != nullptr && rowCount() > 0 && columnCount() > 0) {
        m_model->notifyCellsChanged(m_model->index(0, 0), m_model->index(rowCount() - 1, columnCount() - 1));
    }
    updateStLinkIcon();
    viewport()->update();
}

// ---- selection analysis and the tool bar ----

HResult ZorvanEditorInputListTableView::collectSelectedKinds(QVector<int>& kinds) const
{
    // Lists each kind once, in the order the selection first meets it. Columns of kinds 5, 6, 5
    // give 5, 6. The callers mostly ask whether exactly one kind is there.
    if (selectionModel() == nullptr) {
        return kIlvFail;
    }
    kinds.clear();
    QSet<int> seen;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        const int kind = columnKind(i.column());
        if (!seen.contains(kind)) {
            seen.insert(kind);
            kinds << kind;
        }
    }
    return 0;
}

// Sums up the selection for the menu, the tool bar and the clipboard. Shape 1 is the whole table,
// 2 full columns, 3 full rows, 4 loose cells and 0 nothing usable. Count 2 means one and 3
// several; shape 1 has count 1. An empty selection succeeds with shape 0, so callers have to look
// at the shape as well as the result.
HResult ZorvanEditorInputListTableView::analyseSelection(SelectionShape& shape) const
{
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr) {
        return kIlvFail;
    }
    shape = SelectionShape();
    const QModelIndexList indexes = selection->selectedIndexes();
    const int count = indexes.size();
    if (count == 0) {
        return 0;
    }
    QSet<int> fullRows;
    QSet<int> fullColumns;
    QSet<int> rowsSeen;
    QSet<int> columnsSeen;
    for (const QModelIndex& i : indexes) {
        // Each row and column is tested once, not once per selected cell, because asking whether a
        // whole row is selected is itself a walk over the selection.
        if (!rowsSeen.contains(i.row())) {
            rowsSeen.insert(i.row());
            if (selection->isRowSelected(i.row(), QModelIndex())) {
                fullRows.insert(i.row());
            }
        }
        if (!columnsSeen.contains(i.column())) {
            columnsSeen.insert(i.column());
            if (selection->isColumnSelected(i.column(), QModelIndex())) {
                fullColumns.insert(i.column());
            }
        }
    }
    const int r = fullRows.size();
    const int c = fullColumns.size();
    // Tested first: a single cell is shape 4 even in a table where it would fill its row or
    // column.
    if (count == 1) {
        shape.shape = 4;
        // Two full rows of a wider, longer table give r = 2 and c = 0, which ends in the last
        // branch as shape 3, count 3. Two cells in different rows give r = 0 and c = 0, so shape
        // 4, count 3.
        shape.count = 2;
    } else if (r >= 2 && c >= 2) {
        shape.shape = 1;
        shape.count = 1;
    } else if (r == 0 && c == 0) {
        shape.shape = 4;
        shape.count = 3;
    } else if (r == 0) {
        // Full columns count only if no cell lies outside them. One column plus a stray cell keeps
        // shape 0, and copy, paste and default then do nothing.
        const bool inside = std::all_of(indexes.begin(), indexes.end(),
                                        [&](const QModelIndex& i) { return fullColumns.contains(i.column()); });
        if (inside) {
            shape.shape = 2;
            shape.count = c == 1 ? 2 : 3;
        }
    } else if (c == 0) {
        const bool inside = std::all_of(indexes.begin(), indexes.end(),
                                        [&](const QModelIndex& i) { return fullRows.contains(i.row()); });
        if (inside) {
            shape.shape = 3;
            shape.count = r == 1 ? 2 : 3;
        }
    }
    if (shape.shape != 0) {
        (void)collectSelectedKinds(shape.kinds);
    }
    return 0;
}

// An empty list gives false, although all_of alone would call it true. Without this, no selection
// would look like a selection of that kind.
bool ZorvanEditorInputListTableView::allChannelsOfKind(const QModelIndexList& indexes, std::int32_t kind) const
{
    if (m_model == nullptr || indexes.isEmpty()) {
        return false;
    }
    return std::all_of(indexes.begin(), indexes.end(),
                       [&](const QModelIndex& i) { return m_model->channelOf(i).getKind() == kind; });
}

// One cell of any real kind passes, but several pass only for icons or names. Copying and pasting
// cells narrow a single cell further to those two kinds.
bool ZorvanEditorInputListTableView::isSingleKindSelection(const QModelIndexList& indexes,
                                                           const ZorvanEditorInputListTableView& view)
{
    if (indexes.isEmpty()) {
        return false;
    }
    const int kind = view.columnKind(indexes.first().column());
    if (indexes.size() == 1) {
        return kind != 0;
    }
    if (kind != ZorvanEditorInputListModel::kKindIcon && kind != ZorvanEditorInputListModel::kKindName) {
        return false;
    }
    return std::all_of(indexes.begin(), indexes.end(),
                       [&](const QModelIndex& i) { return view.columnKind(i.column()) == kind; });
}

// Writes copy, paste and default, in this order, into state. The state is left untouched when
// there is no selection model.
HResult ZorvanEditorInputListTableView::computeToolBarActionState(InputList::ToolBarActionState& state) const
{
    // Copy and Default follow the selection alone; only Paste asks the
    // clipboard (which may hold nothing at all, as after the window has
    // emptied it).
    SelectionShape shape;
    if (hlib_failed(analyseSelection(shape))) {
        return kIlvFail;
    }
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const auto has = [mime](const QString& format) { return mime != nullptr && mime->hasFormat(format); };
    state = InputList::ToolBarActionState();
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    const bool allMonitor = allChannelsOfKind(indexes, ZorvanChInfo::kMonitor);
    switch (shape.shape) {
    case 1:
        state = {true, has(rowMimeKey()), true};
        break;
    case 3:
        if (!allMonitor) {
            state = {true, has(rowMimeKey()), true};
        }
        break;
    case 2:
    case 4:
        // Loose cells and columns need exactly one kind, because the clipboard formats hold either
        // icons or names.
        if (shape.kinds.size() != 1 || allMonitor) {
            break;
        }
        switch (shape.kinds.first()) {
        case ZorvanEditorInputListModel::kKindIcon:
            state = {true, has(QLatin1String(kIlvIconKey)), true};
            break;
        case ZorvanEditorInputListModel::kKindName: {
            bool paste = false;
            // An icon copied here also carries plain text, so it has to be ruled out before plain
            // text is accepted, or the icon's text could be offered as a name. Plain text alone,
            // as from another program, is welcome.
            if (has(QLatin1String(kIlvIconKey))) {
                paste = false;
            } else if (has(QLatin1String(kIlvNameKey))) {
                paste = true;
            } else {
                paste = has(QLatin1String(kIlvPlainText));
            }
            state = {true, paste, true};
            break;
        }
        case ZorvanEditorInputListModel::kKindOmniOut:
            break;
        // Other kinds can only be set to default; copyCells and copyColumns refuse them as well.
        default:
            state = {false, false, true};
            break;
        }
        break;
    default:
        break;
    }
    return 0;
}

InputList::ToolBarActionState ZorvanEditorInputListTableView::toolBarState() const
{
    InputList::ToolBarActionState state;
    (void)computeToolBarActionState(state);
    return state;
}

// ---- copy, paste, default ----

bool ZorvanEditorInputListTableView::askConsent(const QString& message)
{
    // Starts as true, so the change goes ahead when nobody is connected to ask. An answer has to
    // be in checked by the time the emission returns.
    bool checked = true;
    Q_EMIT dataWillBeChanged(checked, message);
    return checked;
}

// Stores the texts as UTF-8 with a line break between them and none at the end: Kick and Snare
// become "Kick\nSnare". The clipboard takes ownership of the mime data, which is why it is created
// only after the clipboard is known to exist.
HResult ZorvanEditorInputListTableView::putOnClipboard(const QString& key, const QStringList& texts, bool plainText)
{
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    if (clipboard == nullptr) {
        return kIlvFail;
    }
    const QByteArray bytes = texts.join(QLatin1Char('\n')).toUtf8();
    auto* mime = new QMimeData();
    if (plainText) {
        mime->setData(QLatin1String(kIlvPlainText), bytes);
    }
    mime->setData(key, bytes);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    return 0;
}

// The whole table is copied as rows. The tool bar is told afterwards, because whether paste is
// possible depends on what now lies on the clipboard.
void ZorvanEditorInputListTableView::copyData()
{
    SelectionShape shape;
    if (hlib_failed(analyseSelection(shape))) {
        return;
    }
    switch (shape.shape) {
    case 1:
    case 3:
        (void)copyRows();
        break;
    case 2:
        (void)copyColumns(shape.kinds);
        break;
    case 4:
        (void)copyCells();
        break;
    default:
        break;
    }
    Q_EMIT toolBarActionStateChanged(toolBarState());
}

void ZorvanEditorInputListTableView::pasteData()
{
    SelectionShape shape;
    if (hlib_failed(analyseSelection(shape))) {
        return;
    }
    // Another program may offer any amount: memory can run out while Qt
    // hands the clipboard over or its text is made, before the bound a paste
    // reads to applies. The paste then stops as one of bad text does, and
    // nothing is thrown out of this slot into the event loop.
    try {
        switch (shape.shape) {
        case 1:
        case 3:
            (void)pasteRows();
            break;
        case 2:
            (void)pasteColumns(shape.kinds);
            break;
        case 4:
            (void)pasteCells();
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        std::fputs("[W] Input List: not enough memory for the clipboard; nothing more is pasted\n", stderr);
    }
    viewport()->update();
}

// Unlike copy and paste, this handles the whole table apart from full rows, as the question asked
// differs. Loose cells are reset without asking.
void ZorvanEditorInputListTableView::setDefaultData()
{
    SelectionShape shape;
    if (hlib_failed(analyseSelection(shape))) {
        return;
    }
    switch (shape.shape) {
    case 1:
        (void)setDefaultAll();
        break;
    case 2:
        (void)setDefaultColumns(shape.kinds);
        break;
    case 3:
        (void)setDefaultRows();
        break;
    case 4:
        (void)setDefaultCells();
        break;
    default:
        break;
    }
}

// Takes the displayed texts in the order the selection lists them. Icons and names get their own
// format, so pasteCells can tell them apart, and plain text for other programs.
HResult ZorvanEditorInputListTableView::copyCells()
{
    const QModelIndexList indexes = selectionModel() != nullptr ? selectionModel()->selectedIndexes()
                                                                : QModelIndexList();
    if (!isSingleKindSelection(indexes, *this)) {
        return kIlvFail;
    }
    const int kind = columnKind(indexes.first().column());
    if (kind != ZorvanEditorInputListModel::kKindIcon && kind != ZorvanEditorInputListModel::kKindName) {
        return kIlvFail;
    }
    QStringList texts;
    for (const QModelIndex& i : indexes) {
        texts << i.data(Qt::DisplayRole).toString();
    }
    return putOnClipboard(QLatin1String(kind == ZorvanEditorInputListModel::kKindIcon ? kIlvIconKey : kIlvNameKey),
                          texts, true);
}

HResult ZorvanEditorInputListTableView::pasteCells()
{
    const QModelIndexList indexes = selectionModel() != nullptr ? selectionModel()->selectedIndexes()
                                                                : QModelIndexList();
    if (!isSingleKindSelection(indexes, *this)) {
        return kIlvFail;
    }
    const int kind = columnKind(indexes.first().column());
    if (kind != ZorvanEditorInputListModel::kKindIcon && kind != ZorvanEditorInputListModel::kKindName) {
        return kIlvFail;
    }
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (mime == nullptr) {
        return kIlvFail;
    }
    const QString key = QLatin1String(kind == ZorvanEditorInputListModel::kKindIcon ? kIlvIconKey : kIlvNameKey);
    // Plain text is used only if neither of the view's own formats is present. Names pasted on
    // icons, or icons on names, therefore fail instead of falling back to the plain text that was
    // copied along with them.
    if (!mime->hasFormat(QLatin1String(kIlvNameKey)) && !mime->hasFormat(QLatin1String(kIlvIconKey))) {
        return pastePlainText(indexes, InputList::clipboardText(mime->data(QLatin1String(kIlvPlainText))));
    }
    if (mime->hasFormat(key)) {
        return pasteSameKindText(indexes, InputList::clipboardText(mime->data(key)));
    }
    return kIlvFail;
}

// Writes lines into one column from the first cell downwards, regardless of how many cells are
// selected. pasteTargets matches lines to rows and is told which rows share their value with a
// partner: of a fixed pair with indexes 0 and 1, it is the one with 1. m_model has to be set,
// which both callers check.
void ZorvanEditorInputListTableView::pasteLinesDown(const QModelIndex& first, const QStringList& lines)
{
    const int column = first.column();
    const auto sharesPartner = [this, column](int row) {
        // The second of a fixed pair shares its partner's value.
        const ZorvanChInfo& channel = m_model->channelOf(model()->index(row, column));
        return ilvFixedPairKind(channel.getKind()) && channel.getIndex() % 2 == 1;
    };
    const QVector<InputList::PasteTarget> targets =
        InputList::pasteTargets(first.row(), lines.size(), rowCount(), sharesPartner);
    for (const InputList::PasteTarget& t : targets) {
        (void)model()->setData(model()->index(t.row, column), lines[t.line], Qt::EditRole);
    }
}

// Text from elsewhere. One line goes into every given cell, while several lines run down from the
// first cell. Icons are refused, as free text does not name one.
HResult ZorvanEditorInputListTableView::pastePlainText(const QModelIndexList& indexes, const QString& text)
{
    if (indexes.isEmpty() || m_model == nullptr ||
        columnKind(indexes.first().column()) == ZorvanEditorInputListModel::kKindIcon) {
        return kIlvFail;
    }
    QStringList lines = InputList::splitPlainTextLines(text);
    if (lines.size() == 1) {
        for (const QModelIndex& i : indexes) {
            (void)model()->setData(i, lines.first(), Qt::EditRole);
        }
    } else {
        // Text from other programs often closes with a line break, which leaves an empty line at
        // the end. Dropping it keeps it from erasing the name in the row below.
        if (lines.last().isEmpty()) {
            lines.removeLast();
        }
        pasteLinesDown(indexes.first(), lines);
    }
    viewport()->update();
    return 0;
}

// Text copied from a table of this kind. It follows pastePlainText, but an empty last line is
// kept: putOnClipboard adds no closing line break, so that line is a copied empty cell.
HResult ZorvanEditorInputListTableView::pasteSameKindText(const QModelIndexList& indexes, const QString& text)
{
    if (indexes.isEmpty() || m_model == nullptr) {
        return kIlvFail;
    }
    const QStringList lines = InputList::splitCopiedLines(text);
    if (lines.size() == 1) {
        for (const QModelIndex& i : indexes) {
            (void)model()->setData(i, lines.first(), Qt::EditRole);
        }
    } else {
        pasteLinesDown(indexes.first(), lines);
    }
    viewport()->update();
    return 0;
}

// Resets the selected cells without asking for consent. Cells of kind kKindOmniOut are passed over
// here and in the other default methods.
HResult ZorvanEditorInputListTableView::setDefaultCells()
{
    if (m_model == nullptr || selectionModel() == nullptr || !selectionModel()->hasSelection()) {
        return kIlvFail;
    }
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (columnKind(i.column()) != ZorvanEditorInputListModel::kKindOmniOut) {
            (void)m_model->resetCellToDefault(i);
        }
    }
    return 0;
}

// Asks first and changes nothing if refused; a refusal is returned as failure.
HResult ZorvanEditorInputListTableView::setDefaultAll()
{
    if (m_model == nullptr || selectionModel() == nullptr) {
        return kIlvFail;
    }
    if (!askConsent(tr("Set All Parameters to Default ?"))) {
        return kIlvFail;
    }
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (columnKind(i.column()) != ZorvanEditorInputListModel::kKindOmniOut) {
            (void)m_model->resetCellToDefault(i);
        }
    }
    return 0;
}

// Writes one line per selected row, using the row's cell in column 0 so that each row counts once.
// Only the row format is offered, no plain text.
HResult ZorvanEditorInputListTableView::copyRows()
{
    if (m_model == nullptr || selectionModel() == nullptr || !selectionModel()->hasSelection()) {
        return kIlvFail;
    }
    QByteArray bytes;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (i.column() != 0) {
            continue;
        }
        QByteArray line;
        if (hlib_failed(m_model->copyRowText(i.row(), line))) {
            // A row that cannot be copied still gives an empty line, so the rows after it keep
            // their place when pasted.
            line.clear();
        }
        bytes += line;
        bytes += '\n';
    }
    // Removes the line break after the last row, so pasting does not see an extra empty row.
    bytes.chop(1);
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    if (clipboard == nullptr) {
        return kIlvFail;
    }
    auto* mime = new QMimeData();
    mime->setData(rowMimeKey(), bytes);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    return 0;
}

// One copied row goes to every selected row. Several rows run down from the first selected one,
// and the model also gets the link control for this.
HResult ZorvanEditorInputListTableView::pasteRows()
{
    if (m_model == nullptr || selectionModel() == nullptr || !selectionModel()->hasSelection()) {
        return kIlvFail;
    }
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (mime == nullptr || !mime->hasFormat(rowMimeKey())) {
        return kIlvFail;
    }
    const QStringList lines = InputList::splitCopiedLines(InputList::clipboardText(mime->data(rowMimeKey())));
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    const QModelIndex first = indexes.first();
    if (lines.size() == 1) {
        for (const QModelIndex& i : indexes) {
            if (i.column() == 0) {
                (void)m_model->pasteRowText(i.row(), lines.first());
            }
        }
        return 0;
    }
    // Several rows need a starting row, so the selection has to begin in the CH column.
    if (first.column() != 0) {
        return kIlvFail;
    }
    return m_model->pasteRowLines(first.row(), lines, m_links);
}

// Names the rows in its question and resets them after consent. selectedRows(0) gives only rows
// selected in full, so a few loose cells end in failure here.
HResult ZorvanEditorInputListTableView::setDefaultRows()
{
    if (m_model == nullptr || selectionModel() == nullptr) {
        return kIlvFail;
    }
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        return kIlvFail;
    }
    QStringList names;
    for (const QModelIndex& r : rows) {
        names << QString::fromStdString(m_model->channelOf(r).getText(ZorvanChInfo::kStyleNumber));
    }
    // Joins the names as a sentence would: 1, 2 and 3 become "1, 2 and 3", while a single row
    // keeps just its name.
    QString joined = names.last();
    if (names.size() > 1) {
        joined = QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
                 names.last();
    }
    if (!askConsent(tr("Reset %1 to Default ?").arg(joined))) {
        return kIlvFail;
    }
    const int columns = columnCount();
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (i.column() != 0) {
            continue;
        }
        // Starts at 1, leaving out the CH column, and covers the whole row.
        for (int c = 1; c < columns; ++c) {
            if (columnKind(c) != ZorvanEditorInputListModel::kKindOmniOut) {
                (void)m_model->resetCellToDefault(m_model->index(i.row(), c));
            }
        }
    }
    return 0;
}

// Reads the column from the model row by row, so the lines are in row order whatever order the
// selection has. Only the first column of the kind is read.
HResult ZorvanEditorInputListTableView::copyColumns(const QVector<int>& kinds)
{
    if (kinds.size() != 1 ||
        (kinds.first() != ZorvanEditorInputListModel::kKindIcon && kinds.first() != ZorvanEditorInputListModel::kKindName)) {
        return kIlvFail;
    }
    QVector<int> columns;
    if (hlib_failed(columnsOfKind(columns, kinds.first()))) {
        return kIlvFail;
    }
    QStringList texts;
    for (int r = 0; r < rowCount(); ++r) {
        texts << model()->index(r, columns.first()).data(Qt::DisplayRole).toString();
    }
    return putOnClipboard(
        QLatin1String(kinds.first() == ZorvanEditorInputListModel::kKindIcon ? kIlvIconKey : kIlvNameKey), texts,
        true);
}

HResult ZorvanEditorInputListTableView::pasteColumns(const QVector<int>& kinds)
{
    if (kinds.size() != 1 ||
        (kinds.first() != ZorvanEditorInputListModel::kKindIcon && kinds.first() != ZorvanEditorInputListModel::kKindName)) {
        return kIlvFail;
    }
    QVector<int> columns;
    if (hlib_failed(columnsOfKind(columns, kinds.first())) || columns.size() != 1) {
        return kIlvFail;
    }
    // All rows of the column are listed as targets, so a single copied line fills the whole column
    // and several lines start at row 0.
    QModelIndexList indexes;
    for (int r = 0; r < rowCount(); ++r) {
        indexes << model()->index(r, columns.first());
    }
    QClipboard* clipboard = InputList::Seams::instance().clipboard ? InputList::Seams::instance().clipboard()
                                                                  : nullptr;
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (mime == nullptr) {
        return kIlvFail;
    }
    const QString key =
        QLatin1String(kinds.first() == ZorvanEditorInputListModel::kKindIcon ? kIlvIconKey : kIlvNameKey);
    if (!mime->hasFormat(QLatin1String(kIlvNameKey)) && !mime->hasFormat(QLatin1String(kIlvIconKey))) {
        return pastePlainText(indexes, InputList::clipboardText(mime->data(QLatin1String(kIlvPlainText))));
    }
    if (mime->hasFormat(key)) {
        return pasteSameKindText(indexes, InputList::clipboardText(mime->data(key)));
    }
    return kIlvFail;
}

// Resets every column of the kind, also when just one of them was selected. The question is asked
// once, after the checks and before the first change.
HResult ZorvanEditorInputListTableView::setDefaultColumns(const QVector<int>& kinds)
{
    if (m_model == nullptr || kinds.size() != 1 || kinds.first() == 0) {
        return kIlvFail;
    }
    QVector<int> columns;
    if (hlib_failed(columnsOfKind(columns, kinds.first()))) {
        return kIlvFail;
    }
    if (!askConsent(tr("Set Parameters to Default ?"))) {
        return kIlvFail;
    }
    for (int c : columns) {
        if (columnKind(c) == ZorvanEditorInputListModel::kKindOmniOut) {
            continue;
        }
        for (int r = 0; r < rowCount(); ++r) {
            (void)m_model->resetCellToDefault(m_model->index(r, c));
        }
    }
    return 0;
}

}  // namespace ZORVAN
