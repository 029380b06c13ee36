/*
 * Runs a manager page with a PC folder pane and a console bank pane. Navigation first asks the
 * file model to change folder and then goes through setCurrentPCFolder(), which updates history,
 * path line and buttons. Selected rows and check marks mirror each other through followSelection()
 * and followMark(). Menu commands ask actionPane() which table they are for, and cut, copy and
 * paste share the process-wide clipboard. Longer operations hold menu updates back with
 * m_menuUpdatesEnabled and call updateMenus() at their end. setupWidgets() has to succeed before
 * the panes can be used.
 */
#include "ZorvanEditorFileManagerAbstractPage.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorChangeRecords.h"
#include "DragDrop/ZorvanEditorDragDrop.h"
#include "ZorvanEditorExtractProjectFile.h"
#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorSearchLineEdit.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorSortFilterModel.h"
#include "ZorvanEditorTableView.h"

#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"
#include "hlib_debug.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneList.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>

#include <algorithm>

namespace ZORVAN {

namespace {

// The one failure code the methods here produce themselves; 0 is success, and paste() tells the
// two apart with hlib_failed().
constexpr HResult kZfmpFail = 0x80000000u;

// The wait cursor for the length of a scope.
class ZfmpWaitCursor {
public:
    ZfmpWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZfmpWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so these scopes may nest, but a copied object would
    // restore once more than was set.
    ZfmpWaitCursor(const ZfmpWaitCursor&) = delete;
    ZfmpWaitCursor& operator=(const ZfmpWaitCursor&) = delete;
};

// An existing path comes out with its links resolved, so two spellings of one folder compare
// equal, which onPressReturnLineEditPath() relies on. canonicalFilePath() is empty for a path that
// does not exist; then the text is only tidied, for example "/a/../b" to "/b".
QString zfmpNative(const QString& path)
{
    if (path.isEmpty()) {
        return path;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::toNativeSeparators(canonical.isEmpty() ? QDir::cleanPath(path) : canonical);
}

// Only the part after the last dot counts, in either case: "a.QZP" is known, "a.qzf.bak" and a
// name without a dot are not. deletePCFiles() asks a second question when a file fails this test.
bool zfmpIsKnownSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("qzf") || suffix == QLatin1String("qzp") || suffix == QLatin1String("qzs");
}

bool zfmpHasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

// ---------------------------------------------------------------------------
// History

HResult ZorvanEditorPathHistory::push(const QString& path)
{
    // Pushing the path already shown changes nothing. moveInHistory() depends on this: it steps
    // the index first and then calls setCurrentPCFolder(), whose push would otherwise cut off the
    // entries ahead.
    if (m_index != -1 && m_paths.at(m_index) == path) {
        return 0;
    }
    // A new folder drops the entries ahead of the current one: with A, B, C and index 0, pushing D
    // leaves A, D and index 1.
    while (m_paths.size() > m_index + 1) {
        m_paths.removeLast();
    }
    m_paths.append(path);
    m_index = m_paths.size() - 1;
    return 0;
}

void ZorvanEditorPathHistory::clear()
{
    m_paths.clear();
    m_index = -1;
}

// An index of -1 means an empty history, which gives an empty path.
QString ZorvanEditorPathHistory::current() const { return m_index < 0 ? QString() : m_paths.at(m_index); }

void ZorvanEditorPathHistory::back()
{
    if (m_index > 0) {
        --m_index;
    }
}

void ZorvanEditorPathHistory::forward()
{
    if (m_index < m_paths.size() - 1) {
        ++m_index;
    }
}

bool ZorvanEditorPathHistory::canBack() const { return m_index > 0; }

// With three paths and index 1 this is 3 - 1 - 1 = 1, so there is one entry to go forward to; at
// index 2 it is 0.
bool ZorvanEditorPathHistory::canForward() const { return !m_paths.isEmpty() && m_paths.size() - m_index - 1 > 0; }

// An index outside the list is ignored, so m_index cannot be made to point past the paths.
// moveInHistory() uses this to undo a step whose folder could not be opened.
void ZorvanEditorPathHistory::setIndex(int index)
{
    if (index >= 0 && index < m_paths.size()) {
        m_index = index;
    }
}

// ---------------------------------------------------------------------------
// Page

ZorvanEditorFileManagerAbstractPage::ZorvanEditorFileManagerAbstractPage(QObject* parent) : QObject(parent)
{
    // Installed on the application rather than on one widget, so that eventFilter() hears of focus
    // changes anywhere and can bring the actions up to date.
    qApp->installEventFilter(this);
    // While the manager runs, a console item whose move to the PC a crash
    // cut short leaves its bank through its list when its record settles.
    ZorvanEditorChangeRecords::setConsoleItemRemover(&ZorvanEditorSortFilterModel::removeMovedSource);
}

ZorvanEditorFileManagerAbstractPage::~ZorvanEditorFileManagerAbstractPage()
{
    ZorvanEditorChangeRecords::setConsoleItemRemover(nullptr);
    qApp->removeEventFilter(this);
}

// Call this once: a second call would connect every signal again, so each press would run its slot
// twice, and would build another button group and context menu.
HResult ZorvanEditorFileManagerAbstractPage::setupWidgets(const ZorvanEditorFileManagerPageWidgets& w)
{
    m_newFolderAction = w.newFolderAction;
    m_copyAction = w.copyAction;
    m_cutAction = w.cutAction;
    m_pasteAction = w.pasteAction;
    m_selectAllAction = w.selectAllAction;
    m_extractAction = w.extractAction;
    m_deleteAction = w.deleteAction;
    m_dirUpButton = w.dirUpButton;
    m_dirBackButton = w.dirBackButton;
    m_dirForwardButton = w.dirForwardButton;
    m_fileSearchEdit = w.fileSearchEdit;
    m_pathLineEdit = w.pathLineEdit;
    m_fileTableView = w.fileTableView;
    m_qzSearchEdit = w.qzSearchEdit;
    m_bankAButton = w.bankAButton;
    m_bankBButton = w.bankBButton;
    m_qzTableView = w.qzTableView;
    // The actions may be null, and are tested wherever they are used; the widgets listed here may
    // not. The test comes before the first connect, so a failed setup leaves no signal wired,
    // although the members keep the pointers they were given.
    if (m_dirUpButton == nullptr || m_dirBackButton == nullptr || m_dirForwardButton == nullptr ||
        m_fileSearchEdit == nullptr || m_pathLineEdit == nullptr || m_fileTableView == nullptr ||
        m_qzSearchEdit == nullptr || m_bankAButton == nullptr || m_bankBButton == nullptr ||
        m_qzTableView == nullptr) {
        return kZfmpFail;
    }
    connect(m_dirUpButton, &QPushButton::pressed, this, &ZorvanEditorFileManagerAbstractPage::onButtonDirUpPressed);
    connect(m_dirBackButton, &QPushButton::pressed, this, &ZorvanEditorFileManagerAbstractPage::onButtonDirBack);
    // No folder has been pushed through this setup, so there is nowhere to go yet;
    // setCurrentPCFolder() switches both history buttons on as the history grows.
    m_dirBackButton->setEnabled(false);
    connect(m_dirForwardButton, &QPushButton::pressed, this, &ZorvanEditorFileManagerAbstractPage::onButtonDirForward);
    m_dirForwardButton->setEnabled(false);
    connect(m_fileSearchEdit, &QLineEdit::returnPressed, this, &ZorvanEditorFileManagerAbstractPage::onFindFile);
    connect(m_qzSearchEdit, &QLineEdit::returnPressed, this, &ZorvanEditorFileManagerAbstractPage::onFindFileQZ);
    connect(m_pathLineEdit, &QLineEdit::returnPressed, this,
            &ZorvanEditorFileManagerAbstractPage::onPressReturnLineEditPath);
    connect(m_fileTableView, &ZorvanEditorTableView::doubleClickedItem, this,
            &ZorvanEditorFileManagerAbstractPage::onSelectItem);
    connect(m_fileTableView, &ZorvanEditorTableView::pressEnter, this,
            &ZorvanEditorFileManagerAbstractPage::onSelectItem);
    connect(m_fileTableView, &QWidget::customContextMenuRequested, this,
            &ZorvanEditorFileManagerAbstractPage::onCustomMenuRequestedEvent);
    connect(m_fileTableView, &QAbstractItemView::pressed, this,
            &ZorvanEditorFileManagerAbstractPage::onTableViewFilePressed);
    connect(m_qzTableView, &QAbstractItemView::pressed, this,
            &ZorvanEditorFileManagerAbstractPage::onTableViewQZPressed);
    connect(m_qzTableView, &QWidget::customContextMenuRequested, this,
            &ZorvanEditorFileManagerAbstractPage::onCustomMenuRequestedEventQZ);
    // Without this policy the tables would not emit customContextMenuRequested, and the two
    // handlers connected above would not run.
    m_fileTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_qzTableView->setContextMenuPolicy(Qt::CustomContextMenu);

    // The button ids double as bank numbers, 0 for A and 1 for B, and reach
    // onButtonBankGroupClicked() as they are. idClicked comes from clicks and not from
    // setChecked(), so the initial state starts no bank change.
    m_bankGroup = new QButtonGroup(this);
    m_bankGroup->addButton(m_bankAButton, 0);
    m_bankGroup->addButton(m_bankBButton, 1);
    m_bankAButton->setChecked(true);
    m_bankBButton->setChecked(false);
    connect(m_bankGroup, &QButtonGroup::idClicked, this,
            &ZorvanEditorFileManagerAbstractPage::onButtonBankGroupClicked);

    // The five calls form a ring: file search, bank search, path line, file table, bank table and
    // back to the file search.
    QWidget::setTabOrder(m_fileSearchEdit, m_qzSearchEdit);
    QWidget::setTabOrder(m_qzSearchEdit, m_pathLineEdit);
    QWidget::setTabOrder(m_pathLineEdit, m_fileTableView);
    QWidget::setTabOrder(m_fileTableView, m_qzTableView);
    QWidget::setTabOrder(m_qzTableView, m_fileSearchEdit);

    // One menu serves both tables, although the file table owns it. It holds the same action
    // objects that updateMenus() enables and disables, so it needs no state of its own. A null
    // action is left out; QMenu by default folds separators that then meet into one.
    m_contextMenu = new QMenu(m_fileTableView);
    m_contextMenu->setObjectName(QStringLiteral("FileManagerContextMenu"));
    const auto add = [this](QAction* action) {
        if (action != nullptr) {
            m_contextMenu->addAction(action);
        }
    };
    add(m_newFolderAction);
    m_contextMenu->addSeparator();
    add(m_extractAction);
    m_contextMenu->addSeparator();
    add(m_copyAction);
    add(m_cutAction);
    add(m_pasteAction);
    m_contextMenu->addSeparator();
    add(m_deleteAction);
    m_contextMenu->addSeparator();
    add(m_selectAllAction);
    return 0;
}

HResult ZorvanEditorFileManagerAbstractPage::resetSplitter()
{
    if (m_splitter == nullptr) {
        return kZfmpFail;
    }
    // Integer division may leave a pixel over, for example 801 gives 400 and 400; QSplitter shares
    // out what remains.
    const int half = m_splitter->width() / 2;
    m_splitter->setSizes({half, half});
    return 0;
}

// ---------------------------------------------------------------------------
// Navigation

void ZorvanEditorFileManagerAbstractPage::setCurrentPCFolder(const QString& path)
{
    (void)clearPCFilter();
    (void)m_history.push(path);
    // The buttons are set after the push above, because canBack() and canForward() have to see the
    // new index.
    if (m_dirBackButton != nullptr) {
        m_dirBackButton->setEnabled(m_history.canBack());
    }
    if (m_dirForwardButton != nullptr) {
        m_dirForwardButton->setEnabled(m_history.canForward());
    }
    // An empty path has no folder above it; updateMenus() likewise treats the rows listed under an
    // empty path as roots, which cannot be copied, cut or deleted.
    if (m_dirUpButton != nullptr) {
        m_dirUpButton->setEnabled(!path.isEmpty());
    }
    if (m_pathLineEdit != nullptr) {
        m_pathLineEdit->setText(zfmpNative(path));
    }
    (void)updateMenus();
}

// Steps the history first and asks the model to follow. Only when the model accepts the folder do
// the path line and the buttons change; otherwise the old index is put back.
void ZorvanEditorFileManagerAbstractPage::moveInHistory(bool backwards)
{
    if (m_fileModel == nullptr) {
        return;
    }
    const int before = m_history.index();
    if (backwards) {
        m_history.back();
    } else {
        m_history.forward();
    }
    // back() and forward() do nothing at the ends of the history, so an unchanged index means
    // there is no folder to open.
    if (m_history.index() == before) {
        return;
    }
    const QString target = m_history.current();
    // Read before the model moves on, because the folder just left is marked afterwards if the new
    // listing contains it.
    const QString old = m_fileModel->currentPath();
    if (m_fileTableView != nullptr) {
        m_fileTableView->setFocus(Qt::OtherFocusReason);
    }
    if (!m_fileModel->setCurrentPath(target, false)) {
        // The folder is gone: the history keeps pointing at the one shown.
        m_history.setIndex(before);
        return;
    }
    // The push inside is a no-op as long as the model reports the path just as the history holds
    // it. A different spelling would count as a new folder and drop the entries ahead.
    setCurrentPCFolder(m_fileModel->currentPath());
    (void)markPCFiles({old});
}

void ZorvanEditorFileManagerAbstractPage::onButtonDirBack() { moveInHistory(true); }

void ZorvanEditorFileManagerAbstractPage::onButtonDirForward() { moveInHistory(false); }

void ZorvanEditorFileManagerAbstractPage::onButtonDirUpPressed()
{
    if (m_fileModel == nullptr) {
        return;
    }
    // The old folder is a child of the one cdUp() opens, so it has a row there that can be marked:
    // going up from /a/b shows /a with b selected.
    const QString old = m_fileModel->currentPath();
    if (m_fileTableView != nullptr) {
        m_fileTableView->setFocus(Qt::OtherFocusReason);
    }
    if (m_fileModel->cdUp()) {
        setCurrentPCFolder(m_fileModel->currentPath());
        (void)markPCFiles({old});
    }
}

// Opens a folder or extracts a project, for a double click as well as for Enter. The entry is
// looked up on disk again, because a listed row may stand for something that has gone in the
// meantime; then nothing happens.
void ZorvanEditorFileManagerAbstractPage::onSelectItem(const QModelIndex& index)
{
    if (m_fileTableView == nullptr || m_fileModel == nullptr || !m_fileTableView->hasFocus()) {
        return;
    }
    const QString path = index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return;
    }
    if (info.isDir()) {
        if (m_fileModel->setCurrentPath(info.absoluteFilePath(), false)) {
            setCurrentPCFolder(m_fileModel->currentPath());
            (void)markPCFiles({});
        }
    } else if (info.suffix().toLower() == QLatin1String("qzf")) {
        // The extraction takes the table's current row and not the index passed in here, so both
        // must be the same row for the right file to be extracted.
        onMenuExtractQZF();
    }
}

void ZorvanEditorFileManagerAbstractPage::onMenuDirDown()
{
    if (m_fileTableView != nullptr && m_fileTableView->hasFocus()) {
        onSelectItem(m_fileTableView->currentIndex());
    }
}

void ZorvanEditorFileManagerAbstractPage::onPressReturnLineEditPath()
{
    if (m_pathLineEdit == nullptr || m_fileModel == nullptr) {
        return;
    }
    const QString typed = m_pathLineEdit->text();
    const QString old = m_fileModel->currentPath();
    // A typed path with control characters names no folder of ours.
    if (!zfmpHasControl(typed)) {
        (void)m_fileModel->setCurrentPath(typed, false);
    }
    // Runs even when the typed path was refused. The path line then shows the folder that is
    // really open instead of the typed text, and the search filter is cleared.
    setCurrentPCFolder(m_fileModel->currentPath());
    // Compared in canonical form, so typing the open folder in another spelling marks nothing.
    // Typing /a while /a/b is open marks b in the new listing.
    if (zfmpNative(old) != zfmpNative(typed)) {
        (void)markPCFiles({old});
    }
}

void ZorvanEditorFileManagerAbstractPage::onMenuExtractQZF()
{
    if (m_fileTableView == nullptr || m_fileTableView->selectionModel() == nullptr) {
        return;
    }
    const QModelIndex current = m_fileTableView->selectionModel()->currentIndex();
    const QString path = current.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
    // Tested here as well as in updateMenus(), since a row of another type can be current when
    // this is called. An invalid index gives an empty path, which has no suffix and also ends
    // here.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("qzf")) {
        return;
    }
    ZorvanEditorExtractProjectFileDlg dialog(qobject_cast<QWidget*>(parent()), QFileInfo(path).absoluteFilePath());
    (void)dialog.exec();
    // The dialog runs its own event loop, in which the listing may be read again, so the current
    // row is asked for anew; the index taken before the dialog may no longer be valid.
    const QModelIndex after = m_fileTableView->selectionModel()->currentIndex();
    if (after.isValid()) {
        m_fileTableView->selectRow(after.row());
    }
    (void)updateMenus();
}

// ---------------------------------------------------------------------------
// Listing, marks and selection

HResult ZorvanEditorFileManagerAbstractPage::refreshPCFolder()
{
    // Reads the folder again and restores the selection by path, because row numbers shift when
    // entries come or go. Callers hold menu updates back around this where many rows may change.
    if (m_fileTableView == nullptr || m_fileModel == nullptr || m_fileTableView->selectionModel() == nullptr) {
        return kZfmpFail;
    }
    QStringList paths;
    // Starts one past the last row, so that any selected row lowers it; it stays unused when
    // nothing was selected.
    int lowest = m_fileModel->rowCount();
    for (const QModelIndex& i : m_fileTableView->selectionModel()->selectedRows(0)) {
        paths << i.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
        lowest = std::min(lowest, i.row());
    }
    const int currentRow = m_fileTableView->currentIndex().row();
    (void)m_fileModel->refresh();
    m_fileTableView->reset();
    (void)markPCFiles(paths);
    const int last = m_fileModel->rowCount() - 1;
    // All selected entries are gone, so the row that moved into the place of the topmost one is
    // selected. Of five rows, deleting row 1 selects the new row 1; deleting rows 3 and 4 leaves
    // last at 2, so row 2 is selected.
    if (!paths.isEmpty() && !m_fileTableView->selectionModel()->hasSelection() && last >= 0) {
        const QModelIndex replacement = m_fileModel->index(std::min(lowest, last), 0);
        (void)markPCFiles({replacement.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString()});
    } else if (currentRow >= 0 && last >= 0) {
        // Also reached when marked rows survived the reload: the current row goes back to its
        // former number, or to the last row if the list got shorter. NoUpdate moves it without
        // changing what is selected.
        const QModelIndex row = m_fileModel->index(std::min(currentRow, last), 0);
        m_fileTableView->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        m_fileTableView->scrollTo(row);
    }
    (void)updateMenus();
    return 0;
}

// Makes the given paths the whole selection; an empty list clears all marks. Paths must match the
// model's kFilePathRole text exactly, and one that is not listed is passed over without an error.
HResult ZorvanEditorFileManagerAbstractPage::markPCFiles(const QStringList& paths)
{
    if (m_fileTableView == nullptr || m_fileModel == nullptr || m_fileTableView->selectionModel() == nullptr) {
        return kZfmpFail;
    }
    m_fileTableView->setUpdatesEnabled(false);
    m_fileTableView->selectionModel()->clear();
    // A set: a reload keeps a selection of a whole folder.
    const QSet<QString> marked(paths.cbegin(), paths.cend());
    for (int row = 0; row < m_fileModel->rowCount(); ++row) {
        const QModelIndex index = m_fileModel->index(row, 0);
        const bool mark =
            !marked.isEmpty() && marked.contains(index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString());
        // A mark that differs is changed through the model, and followMark() is what turns a mark
        // into a selected row. A mark that is already right brings no such change, so its row has
        // to be selected directly below, the selection having just been cleared.
        if (index.data(Qt::CheckStateRole).toBool() != mark) {
            (void)m_fileModel->setData(index, mark, Qt::CheckStateRole);
        } else if (mark) {
            m_fileTableView->selectionModel()->select(
                index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    showFirstSelected(m_fileTableView);
    m_fileTableView->setUpdatesEnabled(true);
    return 0;
}

// The table must exist and have a selection model; markPCFiles() has checked both before it calls
// this.
void ZorvanEditorFileManagerAbstractPage::showFirstSelected(ZorvanEditorTableView* table)
{
    QItemSelectionModel* selection = table->selectionModel();
    QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty()) {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // selectedRows() promises no order, so the rows are sorted to find the topmost one. It becomes
    // the current row with NoUpdate, which keeps a selection of several rows whole.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    selection->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    table->scrollTo(rows.first());
}

// Carries a check mark over to the selection, the opposite way to followSelection(). The index
// belongs to the model behind the table's proxy and has to be mapped before the table can use it.
void ZorvanEditorFileManagerAbstractPage::followMark(ZorvanEditorTableView* table, const QModelIndex& sourceIndex)
{
    auto* proxy = table != nullptr ? qobject_cast<QSortFilterProxyModel*>(table->model()) : nullptr;
    if (proxy == nullptr || table->selectionModel() == nullptr || !sourceIndex.isValid()) {
        return;
    }
    // The mark sits in column 0, whichever column of the row was reported as changed.
    const bool mark = sourceIndex.sibling(sourceIndex.row(), 0).data(Qt::CheckStateRole).toBool();
    const QModelIndex row = proxy->mapFromSource(sourceIndex.sibling(sourceIndex.row(), 0));
    // A row hidden by the filter has no place in the table and is skipped. Stopping when selection
    // and mark already agree also ends the round trip between this method and followSelection(),
    // which would otherwise keep answering each other.
    if (!row.isValid() || table->selectionModel()->isRowSelected(row.row(), QModelIndex()) == mark) {
        return;
    }
    const int lastColumn = sourceIndex.model()->columnCount() - 1;
    // The range spans all columns, because isRowSelected() above is true only for a row selected
    // across its full width.
    const QItemSelection whole(proxy->index(row.row(), 0), proxy->index(row.row(), lastColumn));
    table->selectionModel()->select(whole, mark ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onCheckEvent(const QModelIndex& index)
{
    if (m_fileModel != nullptr) {
        followMark(m_fileTableView, index);
    }
}

void ZorvanEditorFileManagerAbstractPage::onCheckEventQZ(const QModelIndex& index) { followMark(m_qzTableView, index); }

bool ZorvanEditorFileManagerAbstractPage::followSelection(const QItemSelection& selected,
                                                          const QItemSelection& deselected, QAbstractItemModel* model)
{
    if (model == nullptr) {
        return false;
    }
    bool changed = false;
    const auto apply = [&](const QItemSelection& ranges, bool mark) {
        for (const QModelIndex& i : ranges.indexes()) {
            // indexes() lists every cell, so a selected row with five columns appears five times;
            // only column 0 carries the mark. Marks that are already right are not written again.
            if (i.column() == 0 && i.data(Qt::CheckStateRole).toBool() != mark) {
                // setData() stands before the || on purpose: the other way round, the first
                // success would make the remaining rows be skipped.
                changed = model->setData(i, mark, Qt::CheckStateRole) || changed;
            }
        }
    };
    apply(selected, true);
    apply(deselected, false);
    return changed;
}

void ZorvanEditorFileManagerAbstractPage::onSelectionChanged(const QItemSelection& selected,
                                                             const QItemSelection& deselected)
{
    // The actions follow every change of the selection, also one whose
    // marks were already set.
    (void)followSelection(selected, deselected, m_fileModel);
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onSelectionChangedQZ(const QItemSelection& selected,
                                                               const QItemSelection& deselected)
{
    // The indexes in a selection belong to the table's own model, so the marks are written through
    // that model and not through the one behind it.
    if (m_qzTableView != nullptr) {
        (void)followSelection(selected, deselected, m_qzTableView->model());
    }
    (void)updateMenus();
}

// A missing table gives the same empty list as a table without a selection, so callers need only
// one test.
QModelIndexList ZorvanEditorFileManagerAbstractPage::selectedQZRows() const
{
    if (m_qzTableView == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return {};
    }
    return m_qzTableView->selectionModel()->selectedRows(0);
}

// ---------------------------------------------------------------------------
// Activation, settings, menus

HResult ZorvanEditorFileManagerAbstractPage::setActive(bool active)
{
    if (m_fileModel == nullptr) {
        return kZfmpFail;
    }
    // Set before anything below runs, because updateMenus() returns at once for an inactive page.
    // This is how a hidden page keeps its hands off the actions it shares with the other one.
    m_active = active;
    if (!active) {
        // The listing is read again when the page is shown again.
        (void)m_fileModel->stopWatching();
        m_fileModel->stopReadingHeaders();
        return 0;
    }
    // Kept for the comparison below, as the model may end up in another folder when it reads the
    // listing again.
    const QString before = m_fileModel->currentPath();
    // A folder watched all along (the page was just built, and listed it)
    // is listed as it stands: it is not read again.
    if (m_fileModel->isWatching(before)) {
        (void)updateMenus();
        return 0;
    }
    (void)m_fileModel->setCurrentPath(before, true);
    (void)m_fileModel->startWatching(false);
    // The model could not stay where it was. The old history no longer leads to the folder shown,
    // so it starts over with the new one as its only entry.
    if (m_fileModel->currentPath() != before) {
        m_history.clear();
        setCurrentPCFolder(m_fileModel->currentPath());
    }
    (void)updateMenus();
    return 0;
}

// Does nothing at this level and reports success; the notification handlers and paste() call it
// whenever the bank's listing may have changed.
HResult ZorvanEditorFileManagerAbstractPage::refreshQZList() { return 0; }

HResult ZorvanEditorFileManagerAbstractPage::savePCFolder()
{
    if (m_fileModel == nullptr) {
        return kZfmpFail;
    }
    // Only the settings object is changed here; this method does not write it out.
    ZorvanEditorSetting::instance().managerSceneFolder = m_fileModel->currentPath();
    return 0;
}

void ZorvanEditorFileManagerAbstractPage::closePage()
{
    (void)savePCFolder();
    (void)setActive(false);
    // An open context menu waits in the nested event loop of exec(); closing it lets that loop end
    // before the page goes.
    if (m_contextMenu != nullptr) {
        m_contextMenu->close();
    }
}

// A remembered folder may have been deleted or its drive removed since, so it counts only if it is
// a folder now; otherwise the documents folder is used.
QString ZorvanEditorFileManagerAbstractPage::startFolder(const QString& stored)
{
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    return ZorvanEditorAbstractFileModel::documentsFolder();
}

// Tells what the permissions say at this moment. An operation that follows can still fail, so its
// own result has to be checked too.
bool ZorvanEditorFileManagerAbstractPage::isWritableFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

HResult ZorvanEditorFileManagerAbstractPage::updateMenus()
{
    // Both pages share the window's actions: only the page of the current
    // tab sets them.
    if (!m_menuUpdatesEnabled || !m_active) {
        return 0;
    }
    // Everything starts disabled below, so ActionPane::None, for instance while a text field has
    // the focus, switches all seven actions off.
    const ActionPane pane = actionPane();
    const bool pcFocus = pane == ActionPane::PC;
    const bool qzFocus = pane == ActionPane::Console;
    bool newFolder = false;
    bool copy = false;
    bool cut = false;
    bool pasteOn = false;
    bool selectAll = false;
    bool extract = false;
    bool del = false;
    if (pcFocus && m_fileTableView->selectionModel() != nullptr) {
        const QString folder = currentPCFolder();
        const bool writable = isWritableFolder(folder);
        const QModelIndexList rows = m_fileTableView->selectionModel()->selectedRows(0);
        bool someRoot = false;
        for (const QModelIndex& row : rows) {
            const QString path = row.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
            // One root among the selected rows is enough to block copy, cut and delete for the
            // whole selection.
            someRoot = someRoot || QFileInfo(path).isRoot() || folder.isEmpty();
        }
        // Copying needs only a usable selection; cutting and deleting also need a writable folder,
        // because they remove entries from it.
        const bool s = !rows.isEmpty() && !someRoot;
        newFolder = writable;
        copy = s;
        cut = s && writable;
        // Ordered by cost: canPasteHere() looks up each clipboard item on disk, so it is asked
        // only when there are items. canPaste() then has the page's own say about them.
        pasteOn = ZorvanEditorFileClipboard::instance().hasItems() && canPasteHere() && canPaste(false);
        selectAll = m_fileModel != nullptr && m_fileModel->rowCount() > 0;
        // The size test comes first because first() must not be called on an empty list.
        extract = rows.size() == 1 &&
                  QFileInfo(rows.first().data(ZorvanEditorAbstractFileModel::kFilePathRole).toString())
                          .suffix()
                          .toLower() == QLatin1String("qzf");
        del = s && writable;
    } else if (qzFocus) {
        const QModelIndexList rows = selectedQZRows();
        copy = canCopyQZ(rows);
        cut = canCutQZ(rows);
        pasteOn = canPasteQZ(rows);
        selectAll = m_qzTableView->model() != nullptr && m_qzTableView->model()->rowCount() > 0;
        // Deleting from a bank is allowed exactly when cutting is, since both take the items out
        // of it.
        del = cut;
    }
    const auto set = [](QAction* action, bool on) {
        if (action != nullptr) {
            action->setEnabled(on);
        }
    };
    set(m_newFolderAction, newFolder);
    set(m_copyAction, copy);
    set(m_cutAction, cut);
    set(m_pasteAction, pasteOn);
    set(m_selectAllAction, selectAll);
    set(m_extractAction, extract);
    set(m_deleteAction, del);
    return 0;
}

bool ZorvanEditorFileManagerAbstractPage::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes are ignored while the context menu is open: the popup causes some itself, and
    // its actions should keep the state of the pane it was opened for. The event is only watched
    // and goes on to its receiver.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_active &&
        (m_contextMenu == nullptr || (m_contextMenu->isHidden() && watched != m_contextMenu))) {
        (void)updateMenus();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Search and banks

void ZorvanEditorFileManagerAbstractPage::onFindFile()
{
    if (m_fileSearchEdit != nullptr && m_fileModel != nullptr) {
        m_fileModel->setSearchText(m_fileSearchEdit->text());
    }
}

void ZorvanEditorFileManagerAbstractPage::onFindFileQZ()
{
    // The cast gives null for a missing table as well as for a model of another type, and the
    // search then does nothing.
    auto* model = m_qzTableView != nullptr ? qobject_cast<ZorvanEditorSortFilterModel*>(m_qzTableView->model()) : nullptr;
    if (m_qzSearchEdit != nullptr && model != nullptr) {
        model->setSearchText(m_qzSearchEdit->text());
    }
}

HResult ZorvanEditorFileManagerAbstractPage::clearPCFilter()
{
    if (m_fileSearchEdit == nullptr || m_fileModel == nullptr) {
        return kZfmpFail;
    }
    // Clearing the field does not emit returnPressed, the signal that starts a search, so the
    // model's filter has to be reset separately.
    m_fileSearchEdit->clear();
    m_fileModel->setSearchText(QString());
    return 0;
}

void ZorvanEditorFileManagerAbstractPage::onMenuFind()
{
    if (m_fileSearchEdit == nullptr || m_fileTableView == nullptr || m_qzSearchEdit == nullptr ||
        m_qzTableView == nullptr || m_pathLineEdit == nullptr) {
        return;
    }
    // The path line counts as part of the PC pane. With the focus anywhere else, such as in a
    // search field, the command leaves it where it is.
    if (m_fileTableView->hasFocus() || m_pathLineEdit->hasFocus()) {
        m_fileSearchEdit->setFocus(Qt::ShortcutFocusReason);
    } else if (m_qzTableView->hasFocus()) {
        m_qzSearchEdit->setFocus(Qt::ShortcutFocusReason);
    }
}

void ZorvanEditorFileManagerAbstractPage::onButtonBankGroupClicked(int id)
{
    // A click on the bank that is already shown arrives here too and is dropped, so that it does
    // not clear the selection and the search.
    if (id == m_bank) {
        return;
    }
    // Set before changeBank() runs, so that code called from there already sees the new bank
    // number.
    m_bank = id;
    ZfmpWaitCursor wait;
    (void)changeBank();
}

// Resets the bank pane's selection and search, which belonged to the bank just left; it does not
// load a list itself.
HResult ZorvanEditorFileManagerAbstractPage::changeBank()
{
    auto* model = m_qzTableView != nullptr ? qobject_cast<ZorvanEditorSortFilterModel*>(m_qzTableView->model()) : nullptr;
    if (model == nullptr || m_qzSearchEdit == nullptr) {
        return kZfmpFail;
    }
    if (m_qzTableView->selectionModel() != nullptr) {
        m_qzTableView->selectionModel()->clear();
    }
    m_qzSearchEdit->clear();
    model->setSearchText(QString());
    return 0;
}

// ---------------------------------------------------------------------------
// Notifications and action routing

void ZorvanEditorFileManagerAbstractPage::onDataChangedFileModel()
{
    if (m_fileTableView == nullptr) {
        return;
    }
    // Marking rows one at a time reports a selection change for each, and each would make
    // updateMenus() look at the disk. With the flag off they return early and one update follows
    // at the end. The flag does not count, so whichever method sets it back to true ends the pause
    // for its callers too.
    m_menuUpdatesEnabled = false;
    m_fileTableView->setUpdatesEnabled(false);
    (void)refreshPCFolder();
    m_menuUpdatesEnabled = true;
    m_fileTableView->setUpdatesEnabled(true);
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onDataChangedQZModel()
{
    if (m_qzTableView == nullptr) {
        return;
    }
    // The same pause as in onDataChangedFileModel(), here around the reload of the bank's list.
    m_menuUpdatesEnabled = false;
    m_qzTableView->setUpdatesEnabled(false);
    (void)refreshQZList();
    m_menuUpdatesEnabled = true;
    m_qzTableView->setUpdatesEnabled(true);
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onDropPCFile(const QStringList& droppedFileList)
{
    // The listing is read before the dropped files are marked, because markPCFiles() finds only
    // rows that exist.
    ZfmpWaitCursor wait;
    m_menuUpdatesEnabled = false;
    (void)refreshPCFolder();
    (void)markPCFiles(droppedFileList);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onConsoleItemsMoved()
{
    ZfmpWaitCursor wait;
    m_menuUpdatesEnabled = false;
    (void)refreshQZList();
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
}

void ZorvanEditorFileManagerAbstractPage::onCustomMenuRequestedEvent(QPoint pos)
{
    if (m_contextMenu != nullptr && m_fileTableView != nullptr) {
        (void)m_contextMenu->exec(m_fileTableView->viewport()->mapToGlobal(pos));
    }
}

void ZorvanEditorFileManagerAbstractPage::onCustomMenuRequestedEventQZ(QPoint pos)
{
    if (m_contextMenu != nullptr && m_qzTableView != nullptr) {
        (void)m_contextMenu->exec(m_qzTableView->viewport()->mapToGlobal(pos));
    }
}

// Connected in setupWidgets() but without effect here; the selection handlers do the work after a
// press. The same goes for the console table's slot below.
void ZorvanEditorFileManagerAbstractPage::onTableViewFilePressed(const QModelIndex&) {}

void ZorvanEditorFileManagerAbstractPage::onTableViewQZPressed(const QModelIndex&) {}

void ZorvanEditorFileManagerAbstractPage::onMenuCopy()
{
    if (m_fileTableView == nullptr || m_qzTableView == nullptr) {
        return;
    }
    // actionPane() is asked once and its answer kept, since it depends on the focus.
    // ActionPane::None matches neither branch, so the command does nothing.
    const ActionPane pane = actionPane();
    if (pane == ActionPane::PC) {
        (void)copyPCFiles(false);
    } else if (pane == ActionPane::Console) {
        (void)copyQZItems(false);
    }
}

void ZorvanEditorFileManagerAbstractPage::onMenuCut()
{
    if (m_fileTableView == nullptr || m_qzTableView == nullptr) {
        return;
    }
    const ActionPane pane = actionPane();
    if (pane == ActionPane::PC) {
        (void)copyPCFiles(true);
    } else if (pane == ActionPane::Console) {
        (void)copyQZItems(true);
    }
}

void ZorvanEditorFileManagerAbstractPage::onMenuDelete()
{
    if (m_fileTableView == nullptr || m_qzTableView == nullptr) {
        return;
    }
    const ActionPane pane = actionPane();
    if (pane == ActionPane::PC) {
        // Watching stops so that the page's own deletions do not set off reloads; deletePCFiles()
        // refreshes the listing itself. Watching starts again even when the user answers No.
        if (m_fileModel != nullptr) {
            (void)m_fileModel->stopWatching();
            (void)deletePCFiles();
            (void)m_fileModel->startWatching(false);
        }
    } else if (pane == ActionPane::Console) {
        (void)deleteQZItems();
    }
}

void ZorvanEditorFileManagerAbstractPage::onMenuPaste()
{
    if (m_fileModel == nullptr) {
        return;
    }
    (void)m_fileModel->stopWatching();
    {
        // The inner block ends the wait cursor and updates the menus before watching starts again.
        // As in onMenuDelete(), the page's own changes are not to be reported back to it.
        ZfmpWaitCursor wait;
        m_menuUpdatesEnabled = false;
        (void)paste();
        m_menuUpdatesEnabled = true;
        (void)updateMenus();
    }
    (void)m_fileModel->startWatching(false);
}

void ZorvanEditorFileManagerAbstractPage::onMenuSelectAll()
{
    ZorvanEditorTableView* table = nullptr;
    const ActionPane pane = actionPane();
    if (pane == ActionPane::PC) {
        table = m_fileTableView;
    } else if (pane == ActionPane::Console) {
        table = m_qzTableView;
    }
    if (table == nullptr) {
        return;
    }
    ZfmpWaitCursor wait;
    // Selecting all rows also marks each of them, so menu updates wait until the whole table is
    // done.
    m_menuUpdatesEnabled = false;
    table->selectAll();
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
}

// These three report success without touching the bank, so paste() takes a paste into the console
// pane as done.
HResult ZorvanEditorFileManagerAbstractPage::deleteQZItems() { return 0; }
HResult ZorvanEditorFileManagerAbstractPage::copyQZItems(bool) { return 0; }
HResult ZorvanEditorFileManagerAbstractPage::pasteQZItems() { return 0; }
// The four answers below are all false, so at this level updateMenus() keeps copy, cut, delete and
// paste off in the console pane, and through canPaste() also paste in the PC pane.
bool ZorvanEditorFileManagerAbstractPage::canPasteQZ(const QModelIndexList&) { return false; }
bool ZorvanEditorFileManagerAbstractPage::canCopyQZ(const QModelIndexList&) { return false; }
bool ZorvanEditorFileManagerAbstractPage::canCutQZ(const QModelIndexList&) { return false; }
bool ZorvanEditorFileManagerAbstractPage::canPaste(bool) { return false; }

// ---------------------------------------------------------------------------
// PC file operations

bool ZorvanEditorFileManagerAbstractPage::askYes(QWidget* parent, const QString& text)
{
    // Only answer 0, the position of Yes in the list, counts as consent; any other result is taken
    // as No.
    return ZorvanEditorSeams::instance().question(parent, QApplication::applicationName(), text,
                                                  {QStringLiteral("Yes"), QStringLiteral("No")}, 1) == 0;
}

// One label is named, as in Delete "a.qzf"?, while three give Delete 3 Items? without their names.
QString ZorvanEditorFileManagerAbstractPage::deleteQuestion(const QStringList& labels)
{
    if (labels.isEmpty()) {
        return QStringLiteral("Delete?");
    }
    if (labels.size() == 1) {
        return QStringLiteral("Delete \"%1\"?").arg(labels.first());
    }
    return QStringLiteral("Delete %1 Items?").arg(labels.size());
}

// Empty cells are left out so that no double spaces appear: cells reading " Lead ", "" and "12"
// give "Lead 12".
QString ZorvanEditorFileManagerAbstractPage::rowLabel(const QModelIndex& row, std::initializer_list<int> columns)
{
    QStringList parts;
    for (int column : columns) {
        const QString text = row.sibling(row.row(), column).data(Qt::DisplayRole).toString().trimmed();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Decides which table a command is for. The table with the focus wins and is remembered, because
// opening a menu or pressing a button may take the focus away before the command runs.
ZorvanEditorFileManagerAbstractPage::ActionPane ZorvanEditorFileManagerAbstractPage::actionPane()
{
    if (m_fileTableView == nullptr || m_qzTableView == nullptr) {
        return ActionPane::None;
    }
    if (m_fileTableView->hasFocus()) {
        m_lastPane = ActionPane::PC;
        return m_lastPane;
    }
    if (m_qzTableView->hasFocus()) {
        m_lastPane = ActionPane::Console;
        return m_lastPane;
    }
    // A text field of this window takes the keys (Ctrl+C and the others
    // belong to it then); focus anywhere else leaves the tables as they were.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == m_fileTableView->window() && qobject_cast<const QLineEdit*>(focus)) {
        return ActionPane::None;
    }
    if (m_lastPane != ActionPane::None) {
        return m_lastPane;
    }
    // No table had the focus yet (the window opened with a selection, or
    // never was active): the table that shows a selection, the bank first.
    const auto selects = [](const ZorvanEditorTableView* table) {
        return table->selectionModel() != nullptr && table->selectionModel()->hasSelection();
    };
    // This choice is not stored in m_lastPane, so it is made afresh on each call until one of the
    // tables really gets the focus.
    if (selects(m_qzTableView)) {
        return ActionPane::Console;
    }
    return selects(m_fileTableView) ? ActionPane::PC : ActionPane::None;
}

HResult ZorvanEditorFileManagerAbstractPage::copyPCFiles(bool cut)
{
    if (m_fileTableView == nullptr || m_fileModel == nullptr || m_fileTableView->selectionModel() == nullptr) {
        return kZfmpFail;
    }
    QList<ZorvanEditorFileClipboard::Item> pairs;
    // Walks the listing and not the selection, so the items reach the clipboard in the order
    // shown, whatever order they were selected in.
    for (int row = 0; row < m_fileModel->rowCount(); ++row) {
        const QModelIndex index = m_fileModel->index(row, 0);
        if (!m_fileTableView->selectionModel()->isSelected(index)) {
            continue;
        }
        const QFileInfo info(index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString());
        // A root has no file name that its copy could take at the target.
        if (info.filePath().isEmpty() || info.isRoot()) {
            continue;
        }
        // The absolute path is stored because the clipboard outlives the folder shown here, and is
        // still used after the user has moved elsewhere.
        pairs.append({info.absoluteFilePath(), info.fileName()});
    }
    // With nothing usable selected, the clipboard keeps what it held before.
    if (!pairs.isEmpty()) {
        ZorvanEditorFileClipboard::instance().set(pairs, cut, ZorvanEditorFileClipboard::kSourcePC, 0);
        (void)updateMenus();
    }
    return 0;
}

// A single unsuitable item refuses the whole paste. Sources that no longer exist do not count
// against it; pastePCFiles() skips them.
bool ZorvanEditorFileManagerAbstractPage::canPasteHere() const
{
    const QString folder = currentPCFolder();
    if (!isWritableFolder(folder)) {
        return false;
    }
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool some = false;
    for (const ZorvanEditorFileClipboard::Item& item : clipboard.items()) {
        if (item.first.isEmpty()) {
            continue;
        }
        some = true;
        const QFileInfo info(item.first);
        // A folder cannot go into itself: pasting /a/b into /a/b/c would copy into the tree being
        // read.
        if (info.isDir() && ZorvanEditorFileUtility::isSameOrInside(target, info.absoluteFilePath())) {
            return false;
        }
        // Moving a file into the folder it is already in would change nothing. Copying it there is
        // allowed, and the copy gets a free name.
        if (info.isFile() && clipboard.isCut() && QDir::cleanPath(info.absolutePath()) == target) {
            return false;
        }
    }
    return some;
}

HResult ZorvanEditorFileManagerAbstractPage::pastePCFiles()
{
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    // The items and the cut flag are taken out before the loop, because processEvents() below lets
    // other code run while the paste is under way.
    const QList<ZorvanEditorFileClipboard::Item> items = clipboard.items();
    const bool cut = clipboard.isCut();
    const bool fromConsole = clipboard.sourceKind() != ZorvanEditorFileClipboard::kSourcePC;
    const QString target = QDir::cleanPath(QFileInfo(currentPCFolder()).absoluteFilePath());
    if (!isWritableFolder(currentPCFolder())) {
        return kZfmpFail;
    }
    // Only a move that fails sets this, and paste() then keeps the clipboard, so the items can be
    // pasted again. A failed copy is just missing from created and from the marks.
    HResult result = 0;
    QStringList created;
    for (const ZorvanEditorFileClipboard::Item& item : items) {
        const QFileInfo source(item.first);
        // The name comes with the clipboard (a console title made a name, a
        // file name): it must stay a plain name inside the target folder.
        if (item.first.isEmpty() || !source.exists() || !ZorvanEditorFileUtility::isPlainName(item.second)) {
            continue;
        }
        const QString sourcePath = QDir::cleanPath(source.absoluteFilePath());
        // canPasteHere() refuses this too, but the folder or the clipboard may have changed since
        // the menus were last updated.
        if (source.isDir() && ZorvanEditorFileUtility::isSameOrInside(target, sourcePath)) {
            return kZfmpFail;
        }
        // Without this, a cut item pasted where it already lies would find its own name taken and
        // be renamed.
        if (cut && sourcePath == QDir(target).filePath(item.second)) {
            continue;
        }
        QString name = item.second;
        // May change name to one not yet used in the target folder, so the destination is built
        // only after this call and an existing entry is not the goal of the paste.
        if (!ZorvanEditorFileUtility::makeUniqueFileName(target, name)) {
            continue;
        }
        const QString destination = QDir(target).filePath(name);
        if (cut && !fromConsole) {
            // A PC file or folder cut here moves as one change: on one drive
            // a rename, to another a copy that removes its source only once
            // it is on the disk.
            if (ZorvanEditorFileUtility::movePath(sourcePath, destination)) {
                created << destination;
            } else {
                result = kZfmpFail;
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            continue;
        }
        if (cut) {
            // A console item cut here moves as one change kept in a record:
            // it leaves through its list (which refuses while the folders
            // are being synchronised: then it stays, and so does the
            // clipboard; its copy goes again).
            if (ZorvanEditorFileUtility::moveOutOfConsoleBank(sourcePath, destination,
                                                              &ZorvanEditorSortFilterModel::removeMovedSource)) {
                created << destination;
            } else {
                result = kZfmpFail;
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            continue;
        }
        if (ZorvanEditorFileUtility::copyPathRecursively(sourcePath, destination)) {
            created << destination;
        }
        // Lets the window repaint between items while clicks and keys wait, so the user cannot
        // start another operation in the middle of this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_menuUpdatesEnabled = false;
    (void)refreshPCFolder();
    (void)markPCFiles(created);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
    return result;
}

HResult ZorvanEditorFileManagerAbstractPage::paste()
{
    if (m_fileTableView == nullptr || m_qzTableView == nullptr) {
        return kZfmpFail;
    }
    ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    // Read before the paste runs, so that the clean-up below goes by the clipboard as it was at
    // the start.
    const int kind = clipboard.sourceKind();
    const bool cut = clipboard.isCut();
    HResult result = 0;
    const ActionPane pane = actionPane();
    if (pane == ActionPane::PC) {
        result = pastePCFiles();
    } else if (pane == ActionPane::Console) {
        result = pasteQZItems();
    } else {
        return 0;
    }
    // A failed paste leaves the clipboard as it is. After a copy it stays as well, so the same
    // items can be pasted again elsewhere.
    if (hlib_failed(result)) {
        return result;
    }
    if (!cut) {
        return 0;
    }
    if (kind == ZorvanEditorFileClipboard::kSourceConsoleLibrary) {
        ZorvanLibraryListFacade facade;
        // The bank comes from the clipboard and not from m_bank, because the user may have
        // switched banks between cut and paste. It is the list the items left that has to be
        // scanned again.
        if (MMSFUNC::ILibraryList* list = facade.getLibraryList(clipboard.bank() == 1 ? 1 : 0)) {
            (void)list->rescan();
        }
        (void)refreshQZList();
    } else if (kind == ZorvanEditorFileClipboard::kSourceConsoleScene) {
        ZorvanSceneListFacade facade;
        if (MMSFUNC::ISceneList* list = facade.getSceneList(clipboard.bank() == 1 ? 1 : 0)) {
            (void)list->rescan();
        }
        (void)refreshQZList();
    } else {
        (void)refreshPCFolder();
    }
    // The cut items have left their old places, so their paths must not be offered for another
    // paste.
    clipboard.clear();
    return 0;
}

// Asks once for the deletion itself and a second time when files of types the listing does not
// show would go too. Answering No to either returns a failure before anything is removed.
HResult ZorvanEditorFileManagerAbstractPage::deletePCFiles()
{
    if (m_fileTableView == nullptr || m_fileModel == nullptr || m_fileTableView->selectionModel() == nullptr) {
        return kZfmpFail;
    }
    const QModelIndexList rows = m_fileTableView->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        return kZfmpFail;
    }
    QStringList labels;
    for (const QModelIndex& row : rows) {
        labels << QFileInfo(row.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString()).fileName();
    }
    if (!askYes(m_fileTableView, deleteQuestion(labels))) {
        return kZfmpFail;
    }
    QStringList paths;
    bool others = false;
    for (const QModelIndex& row : rows) {
        const QString path = row.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString();
        // The paths are collected before the first removal, as the loop that deletes must not
        // depend on rows that change meanwhile.
        paths << path;
        const QFileInfo info(path);
        if (info.isDir()) {
            // Hidden and system entries go with the folder too: they count.
            QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            // Searches all levels below the folder but stops at the first file of another type,
            // since one is enough to ask. A folder holding only empty subfolders raises no
            // question.
            while (!others && it.hasNext()) {
                others = !zfmpIsKnownSuffix(it.next());
            }
        } else if (!zfmpIsKnownSuffix(path)) {
            others = true;
        }
    }
    if (others &&
        !askYes(m_fileTableView,
                QStringLiteral("Selected folder includes other types of files that aren't shown.\nAre you sure you "
                               "want to delete it?"))) {
        return kZfmpFail;
    }
    m_fileTableView->setUpdatesEnabled(false);
    for (const QString& path : paths) {
        (void)ZorvanEditorAbstractFileModel::removePath(path);
    }
    (void)refreshPCFolder();
    m_fileTableView->setUpdatesEnabled(true);
    return 0;
}

void ZorvanEditorFileManagerAbstractPage::onMenuNewFolder()
{
    if (m_fileTableView == nullptr || m_fileModel == nullptr) {
        return;
    }
    const QString folder = currentPCFolder();
    QString name = QStringLiteral("New Folder");
    // makeUniqueFolderName() reports through an HResult, unlike makeUniqueFileName() with its
    // bool, hence hlib_failed() here. It may change name, which is used for both the new folder
    // and the search below.
    if (!isWritableFolder(folder) || hlib_failed(ZorvanEditorFileUtility::makeUniqueFolderName(folder, name))) {
        (void)updateMenus();
        return;
    }
    if (ZorvanEditorFileUtility::makeFolder(QDir(folder).filePath(name))) {
        m_fileTableView->clearSelection();
        (void)m_fileModel->refresh();
        for (int row = 0; row < m_fileModel->rowCount(); ++row) {
            // The name is compared in column 1, and the path is then taken from the same row, so
            // it has the spelling markPCFiles() compares with. If the new folder is not listed,
            // nothing is marked.
            const QModelIndex cell = m_fileModel->index(row, 1);
            if (cell.data(Qt::DisplayRole).toString() == name) {
                (void)markPCFiles({cell.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString()});
                break;
            }
        }
    }
    (void)updateMenus();
}

// ---------------------------------------------------------------------------
// Utilities

HResult ZorvanEditorFileManagerAbstractPage::makeUniqueFolderName(const QString& folder, QString& name)
{
    return ZorvanEditorFileUtility::makeUniqueFolderName(folder, name);
}

bool ZorvanEditorFileManagerAbstractPage::makeUniqueFileName(const QString& folder, QString& name)
{
    return ZorvanEditorFileUtility::makeUniqueFileName(folder, name);
}

bool ZorvanEditorFileManagerAbstractPage::copyPathRecursively(const QString& source, const QString& destination)
{
    return ZorvanEditorFileUtility::copyPathRecursively(source, destination);
}

QString ZorvanEditorFileManagerAbstractPage::titleFileName(const QString& title, const QString& suffix)
{
    return ZorvanEditorDragDrop::fileNameForTitle(title, suffix);
}

}  // namespace ZORVAN
