/*
 * Runs the tab that shows PC scene files beside one bank of console scenes. Console scenes are
 * handled by place, not by path: refreshQZList and markQZScenes work with row numbers, and
 * copyQZItems keeps rows without a file as empty pairs. A paste starts at the topmost selected row
 * and gives the clipboard to importScenes, which may answer that it waits. The end of such an
 * import arrives through importFinished, where one connection shows the stored rows and another,
 * made for a cut, refreshes the source side and clears the clipboard.
 */
#include "ZorvanEditorFileManagerScenePage.h"

#include "ZorvanEditorAbstractQZModel.h"
#include "ZorvanEditorItemDelegates.h"
#include "ZorvanEditorLibrarySceneManagerDesign.h"
#include "ZorvanEditorQZModelScene.h"
#include "ZorvanEditorSceneFileModel.h"
#include "ZorvanEditorSearchLineEdit.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorSortFilterModel.h"
#include "ZorvanEditorTableView.h"

#include "ZorvanSceneListFacade.h"
#include "mmsf_SceneList.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace ZORVAN {

namespace {

// Returned when a table, model or selection is missing or the user answers No. pasteQZItems also
// returns it for a cut whose import still waits, where nothing has failed.
constexpr HResult kZfspFail = 0x80000000u;
using PcScene = ZorvanEditorSceneFileModel;
using QzScene = ZorvanEditorQZModelScene;

// Asks the disk at each call, so a file removed after it was copied no longer passes. The suffix
// is given in lower case without a dot: "qzs" matches "Intro.QZS", while ".qzs" would match
// nothing.
bool zfspIsFileWithSuffix(const QString& path, const char* suffix)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.suffix().toLower() == QLatin1String(suffix);
}

// An empty result is an ordinary case, a row without a file: copyQZItems makes a gap of it and
// canCutQZ passes over it.
QString zfspRowPath(const QModelIndex& row) { return row.data(ZorvanEditorAbstractQZModel::kFilePathRole).toString(); }

// Works on its own copy of the list. selectedRows promises no order, but pasting needs the topmost
// row first and deleting needs to go from the bottom up.
QModelIndexList zfspSorted(QModelIndexList rows)
{
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return rows;
}

}  // namespace

// Both tables get their models before their selection models are connected, and the start folder
// is opened at the end, when the slots are in place to react.
ZorvanEditorFileManagerScenePage::ZorvanEditorFileManagerScenePage(QObject* parent,
                                                                   ZorvanEditorLibrarySceneManagerDesign& form)
    : ZorvanEditorFileManagerAbstractPage(parent)
{
    ZorvanEditorLibrarySceneManagerDesign::Tab& tab = form.scene;
    auto* pcSearch = new ZorvanEditorSearchLineEdit(tab.pcPane);
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the widget's own height-for-width setting, which the fresh policy would otherwise
    // switch off.
    fixed.setHeightForWidth(pcSearch->sizePolicy().hasHeightForWidth());
    pcSearch->setSizePolicy(fixed);
    tab.pcGrid->addWidget(pcSearch, 0, 5, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto* pcTable = new ZorvanEditorTableView(tab.pcPane);
    pcTable->folderDropIndicator = true;
    pcTable->setObjectName(QStringLiteral("FileTableView"));
    tab.pcGrid->addWidget(pcTable, 2, 0, 1, 6);
    // Made on the widget whose grid holds them: a widget moved into a
    // styled parent once polished is styled all over again.
    QWidget* console = tab.consoleGrid->parentWidget();
    auto* qzSearch = new ZorvanEditorSearchLineEdit(console);
    qzSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab.consoleGrid->addWidget(qzSearch, 0, 3, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto* qzTable = new ZorvanEditorTableViewQZ(console);
    qzTable->setObjectName(QStringLiteral("QZTableView"));
    qzTable->folderDropIndicator = true;
    tab.consoleGrid->addWidget(qzTable, 1, 0, 1, 4);

    ZorvanEditorFileManagerPageWidgets w;
    w.newFolderAction = form.actionNewFolder;
    w.copyAction = form.actionCopy;
    w.cutAction = form.actionCut;
    w.pasteAction = form.actionPaste;
    w.selectAllAction = form.actionSelect_All;
    w.extractAction = form.actionExtract_qzf;
    w.deleteAction = form.actionDelete;
    w.dirUpButton = tab.dirUp;
    w.dirBackButton = tab.dirBack;
    w.dirForwardButton = tab.dirForward;
    w.fileSearchEdit = pcSearch;
    w.pathLineEdit = tab.path;
    w.fileTableView = pcTable;
    w.qzSearchEdit = qzSearch;
    w.bankAButton = tab.bankA;
    w.bankBButton = tab.bankB;
    w.qzTableView = qzTable;
    // Returning here leaves m_qzModel null. The methods below treat that as nothing to work on,
    // isDamagedQZRow for example by answering false.
    if (hlib_failed(setupWidgets(w))) {
        return;
    }

    auto* files = new PcScene(this);
    auto* pcModel = new ZorvanEditorSortFilterModelPCFile(PcScene::kColumnFileName, this);
    pcModel->setSourceModel(files);
    pcModel->setFilterColumns({PcScene::kColumnFileName, PcScene::kColumnTitle, PcScene::kColumnComment});
    pcTable->setModel(pcModel);
    pcTable->setItemDelegateForColumn(PcScene::kColumnMark, new ZorvanEditorCheckBoxDelegate(pcTable));
    pcTable->markColumn = PcScene::kColumnMark;
    pcTable->setItemDelegateForColumn(PcScene::kColumnFileName, new ZorvanEditorFileNameDelegate(pcTable));
    pcTable->setItemDelegateForColumn(PcScene::kColumnProtect, new ZorvanEditorLockDelegate(1, pcTable));
    pcTable->setItemDelegateForColumn(PcScene::kColumnTitle, new ZorvanEditorStringDelegate(pcTable, 16, 0));
    pcTable->setItemDelegateForColumn(PcScene::kColumnComment, new ZorvanEditorStringDelegate(pcTable, 32, 1));
    pcTable->horizontalHeader()->setSectionResizeMode(PcScene::kColumnMark, QHeaderView::Fixed);
    pcTable->horizontalHeader()->setSectionResizeMode(PcScene::kColumnProtect, QHeaderView::Fixed);
    // Relies on the column numbers running from 0 to kColumnDate without a gap, since
    // defaultColumnWidth is asked for each number in between.
    for (int c = 0; c <= PcScene::kColumnDate; ++c) {
        pcTable->setColumnWidth(c, PcScene::defaultColumnWidth(c));
    }
    // Wider where the pane has room, as far as the names and texts need;
    // never so narrow that a date is cut.
    pcTable->setLeastContentText(PcScene::kColumnDate, QStringLiteral("00/00/0000"));
    // Where the pane is narrow the names show whole before the other texts
    // get more than their headers.
    pcTable->setNameColumns({PcScene::kColumnFileName, PcScene::kColumnTitle});
    pcTable->fitColumnsWhereRoom();
    // Set once the table shows the model; a press in the protect column does nothing as long as
    // this is null.
    m_fileModel = pcModel;
    connect(pcModel, &ZorvanEditorSortFilterModelPCFile::consoleItemsMoved, this,
            &ZorvanEditorFileManagerScenePage::onConsoleItemsMoved);
    connect(files, &ZorvanEditorAbstractFileModel::tableDataChanged, this,
            &ZorvanEditorFileManagerScenePage::onDataChangedFileModel);
    connect(files, &ZorvanEditorAbstractFileModel::changeMarking, this,
            &ZorvanEditorFileManagerScenePage::onCheckEvent);
    connect(files, &ZorvanEditorAbstractFileModel::droppedFile, this,
            &ZorvanEditorFileManagerScenePage::onDropPCFile);
    // Must stay below setModel, which gives the table a new selection model; connected earlier,
    // the slot would listen to one no longer in use.
    connect(pcTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZorvanEditorFileManagerScenePage::onSelectionChanged);

    m_qzModel = new ZorvanEditorSortFilterModelQZScene(this);
    qzTable->setModel(m_qzModel);
    qzTable->setItemDelegateForColumn(QzScene::kColumnMark, new ZorvanEditorCheckBoxDelegate(qzTable));
    qzTable->markColumn = QzScene::kColumnMark;
    qzTable->setItemDelegateForColumn(QzScene::kColumnTitle, new ZorvanEditorStringDelegate(qzTable, 16, 0));
    qzTable->setItemDelegateForColumn(QzScene::kColumnComment, new ZorvanEditorStringDelegate(qzTable, 32, 1));
    // The state column serves as the lock column too: a press there reaches toggleProtect through
    // onTableViewQZPressed.
    qzTable->setItemDelegateForColumn(QzScene::kColumnState, new ZorvanEditorLockDelegate(1, qzTable));
    for (int c : {QzScene::kColumnMark, QzScene::kColumnState}) {
        qzTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
    }
    // Number and title are missing on purpose: the number column is sized from its header just
    // below, and the title gets no start width here.
    for (int c : {QzScene::kColumnMark, QzScene::kColumnState, QzScene::kColumnComment, QzScene::kColumnDate}) {
        qzTable->setColumnWidth(c, QzScene::defaultColumnWidth(c));
    }
    // The number column is fitted to its header and its numbers ("A00"),
    // never wider: room it does not need goes to the texts.
    qzTable->setColumnWidth(QzScene::kColumnNumber,
                            qzTable->horizontalHeader()->sectionSizeHint(QzScene::kColumnNumber));
    qzTable->setLeastContentText(QzScene::kColumnNumber, QStringLiteral("A00"));
    qzTable->setLeastContentText(QzScene::kColumnDate, QStringLiteral("00/00/0000"));
    qzTable->setNameColumns({QzScene::kColumnTitle});
    // The rows in view are measured (never the whole bank).
    qzTable->fitColumnsWhereRoom();
    connect(m_qzModel, &ZorvanEditorSortFilterModel::changeMarking, this,
            &ZorvanEditorFileManagerScenePage::onCheckEventQZ);
    connect(m_qzModel, &ZorvanEditorSortFilterModel::tableDataChanged, this,
            &ZorvanEditorFileManagerScenePage::onDataChangedQZModel);
    connect(m_qzModel, &ZorvanEditorSortFilterModelQZScene::droppedScene, this,
            &ZorvanEditorFileManagerScenePage::onDropQZSceneFile);
    // While moved scenes wait for the console memory's backup the window
    // goes on; the console pane says what it waits for, and no other drop
    // or paste onto the banks is taken meanwhile.
    auto* waiting = new QLabel(
        tr("Waiting for the console memory's backup: the moved scenes leave their places once it is written."),
        console);
    waiting->setObjectName(QStringLiteral("ListBackupWaiting"));
    waiting->setWordWrap(true);
    waiting->hide();
    // Row 2 lies under the table and spans the same four columns. While the label is hidden the
    // grid gives it no room.
    tab.consoleGrid->addWidget(waiting, 2, 0, 1, 4);
    // The label follows the wait, and the menus are worked out again because canPasteQZ answers
    // false while isImportWaiting holds. With this page as context object the connection ends when
    // the page is destroyed.
    connect(m_qzModel, &ZorvanEditorSortFilterModelQZScene::importWaiting, this, [this, waiting](bool on) {
        waiting->setVisible(on);
        (void)updateMenus();
    });
    // The late end of an import is shown like a drop that has just finished. The result code is
    // ignored here; for a cut the connection made in pasteQZItems looks at it. This connection is
    // the older one, and Qt calls direct connections in the order they were made, so the list is
    // refreshed before that handler runs.
    connect(m_qzModel, &ZorvanEditorSortFilterModelQZScene::importFinished, this,
            [this](int, const QList<std::uint32_t>& rows) { onDropQZSceneFile(rows); });
    connect(qzTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZorvanEditorFileManagerScenePage::onSelectionChangedQZ);

    m_splitter = tab.splitter;
    (void)resetSplitter();
    (void)pcModel->setCurrentPath(startFolder(ZorvanEditorSetting::instance().managerSceneFolder), false);
    // The model is asked for its folder because the outcome of setCurrentPath is not looked at;
    // the page then shows the folder that is really open.
    setCurrentPCFolder(pcModel->currentPath());
    pcTable->sortRows(1, Qt::AscendingOrder);
    qzTable->sortRows(1, Qt::AscendingOrder);
}

ZorvanEditorFileManagerScenePage::~ZorvanEditorFileManagerScenePage() = default;

void ZorvanEditorFileManagerScenePage::onTableViewFilePressed(const QModelIndex& index)
{
    if (m_fileModel != nullptr && index.column() == PcScene::kColumnProtect) {
        (void)m_fileModel->toggleProtect(index);
        (void)updateMenus();
    }
}

// Protection is part of the state here, and canCutQZ reads that state, so the menus have to be
// worked out again after the toggle.
void ZorvanEditorFileManagerScenePage::onTableViewQZPressed(const QModelIndex& index)
{
    if (m_qzModel != nullptr && index.column() == QzScene::kColumnState) {
        (void)m_qzModel->toggleProtect(index);
        (void)updateMenus();
    }
}

// Marks and selects exactly the listed view rows and takes the mark off the others. The loop goes
// over the rows and looks each one up in the list, so duplicates do no harm and numbers at or past
// rowCount are ignored. A listed row that already has its mark skips setData and is selected
// directly.
HResult ZorvanEditorFileManagerScenePage::markQZScenes(const QList<std::uint32_t>& rows)
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZfspFail;
    }
    // The current cell is lost here along with the selection; refreshQZList therefore saves it
    // before it calls this method.
    m_qzTableView->selectionModel()->clear();
    for (int row = 0; row < m_qzModel->rowCount(); ++row) {
        const QModelIndex index = m_qzModel->index(row, 0);
        const bool mark = rows.contains(static_cast<std::uint32_t>(row));
        if (index.data(Qt::CheckStateRole).toBool() != mark) {
            (void)m_qzModel->setData(index, mark, Qt::CheckStateRole);
        } else if (mark) {
            m_qzTableView->selectionModel()->select(index,
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    showFirstSelected(m_qzTableView);
    return 0;
}

// Restores the selection by row number, because a row without a file has no path to be found by.
// The selection thus stays at its places even if other scenes stand there after the reload, and
// there is no search for a neighbouring row as on a list kept by path.
HResult ZorvanEditorFileManagerScenePage::refreshQZList()
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZfspFail;
    }
    QList<std::uint32_t> rows;
    for (const QModelIndex& row : m_qzTableView->selectionModel()->selectedRows(0)) {
        rows << static_cast<std::uint32_t>(row.row());
    }
    // Saved for its row and column numbers, which can still be read after the refresh although the
    // index itself no longer counts.
    const QModelIndex current = m_qzTableView->currentIndex();
    (void)m_qzModel->refresh();
    // Empties the view's selection and current cell, so the rows to be marked again had to be
    // collected before.
    m_qzTableView->reset();
    (void)markQZScenes(rows);
    const int count = m_qzModel->rowCount();
    if (current.row() >= 0 && count > 0) {
        // Keeps the current cell inside the list: if it was in row 9 and 8 rows are left, min(9,
        // 7) gives row 7.
        const QModelIndex at = m_qzModel->index(std::min(current.row(), count - 1), std::max(0, current.column()));
        // Sets the current cell without touching the selection; a selecting flag would add to or
        // replace the rows marked just before.
        m_qzTableView->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        m_qzTableView->scrollTo(at);
    }
    (void)updateMenus();
    return 0;
}

// The base version has to run first, as m_bank is read after it to tell the model which bank to
// show. Without a model the call fails, but the base part has been done by then.
HResult ZorvanEditorFileManagerScenePage::changeBank()
{
    (void)ZorvanEditorFileManagerAbstractPage::changeBank();
    if (m_qzModel == nullptr) {
        return kZfspFail;
    }
    (void)m_qzModel->selectBank(m_bank);
    // The filter and sort order were worked out for the rows shown before, so the proxy has to
    // build them anew.
    m_qzModel->invalidate();
    m_qzTableView->setFocus(Qt::OtherFocusReason);
    (void)updateMenus();
    return 0;
}

// The question names each scene by number and title. Answering No returns a failure before
// anything is removed.
HResult ZorvanEditorFileManagerScenePage::deleteQZItems()
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZfspFail;
    }
    QStringList labels;
    for (const QModelIndex& row : m_qzTableView->selectionModel()->selectedRows(0)) {
        labels << rowLabel(row, {ZorvanEditorQZModelScene::kColumnNumber, ZorvanEditorQZModelScene::kColumnTitle});
    }
    if (!askYes(m_qzTableView, deleteQuestion(labels))) {
        return kZfspFail;
    }
    m_qzTableView->setUpdatesEnabled(false);
    const QModelIndexList rows = zfspSorted(m_qzTableView->selectionModel()->selectedRows(0));
    // Goes from the bottom up, so that a removal cannot shift a row that is still to be removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        (void)m_qzModel->removeItem(*it);
    }
    (void)refreshQZList();
    m_qzTableView->setUpdatesEnabled(true);
    return 0;
}

// Walks the table from top to bottom instead of using selectedRows, so the pairs come in row
// order. That order matters, because a paste lays them out one after another from its start row.
HResult ZorvanEditorFileManagerScenePage::copyQZItems(bool cut)
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZfspFail;
    }
    QList<ZorvanEditorFileClipboard::Item> pairs;
    for (int row = 0; row < m_qzModel->rowCount(); ++row) {
        const QModelIndex index = m_qzModel->index(row, 0);
        if (!m_qzTableView->selectionModel()->isSelected(index)) {
            continue;
        }
        const QFileInfo file(zfspRowPath(index));
        if (!file.filePath().isEmpty() && file.isFile()) {
            const QString title = index.sibling(row, QzScene::kColumnTitle).data(Qt::DisplayRole).toString();
            pairs.append({file.absoluteFilePath(), titleFileName(title, QStringLiteral(".qzs"))});
        } else {
            // A selected row without a file becomes an empty pair, which keeps the distances
            // between the scenes. With rows 4, 5 and 6 selected and 5 empty, the clipboard gets
            // three pairs, and the scene from row 6 stays two places after the one from row 4.
            pairs.append({QString(), QString()});
        }
    }
    if (!pairs.isEmpty()) {
        // Gaps count as items, so a selection made up of nothing but empty rows replaces the
        // clipboard content too.
        ZorvanEditorFileClipboard::instance().set(pairs, cut, ZorvanEditorFileClipboard::kSourceConsoleScene, m_bank);
        (void)updateMenus();
    }
    return 0;
}

bool ZorvanEditorFileManagerScenePage::canPaste(bool toQZ)
{
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    if (!clipboard.hasItems()) {
        return false;
    }
    for (const ZorvanEditorFileClipboard::Item& item : clipboard.items()) {
        if (item.first.isEmpty()) {
            continue;
        }
        if (toQZ) {
            if (!zfspIsFileWithSuffix(item.first, "qzs")) {
                return false;
            }
        } else if (QFileInfo(item.first).isFile() && !zfspIsFileWithSuffix(item.first, "qzs") &&
                   !zfspIsFileWithSuffix(item.first, "qzf")) {
            return false;
        }
    }
    return true;
}

// Needs a selected row as the starting place and at least one row in reach whose state allows
// storing. No paste is offered while an earlier import waits.
bool ZorvanEditorFileManagerScenePage::canPasteQZ(const QModelIndexList& selectedRows)
{
    if (m_qzModel == nullptr || m_qzModel->isImportWaiting() || !canPaste(true) || selectedRows.isEmpty()) {
        return false;
    }
    const int start = zfspSorted(selectedRows).first().row();
    if (start < 0) {
        return false;
    }
    // One row is counted per clipboard item, gaps included, and the range is cut at the end of the
    // bank. With start 5, three items and enough rows, rows 5, 6 and 7 are looked at, and a state
    // of 0 or 1 in one of them is enough.
    const int end = std::min(m_qzModel->rowCount(), start + ZorvanEditorFileClipboard::instance().items().size());
    for (int row = start; row < end; ++row) {
        if (m_qzModel->index(row, QzScene::kColumnState).data(Qt::DisplayRole).toUInt() <= 1) {
            return true;
        }
    }
    return false;
}

// The state sits in the bank's own model, so the view row is mapped through the proxy first. Each
// null on the way, from a missing model to a row without an entry, leads to false; mapToSource is
// not reached when m_qzModel is null.
bool ZorvanEditorFileManagerScenePage::isDamagedQZRow(const QModelIndex& row) const
{
    const auto* bank = m_qzModel != nullptr ? qobject_cast<const QzScene*>(m_qzModel->sourceModel()) : nullptr;
    const SceneItemCache* scene = bank != nullptr ? bank->rowAt(m_qzModel->mapToSource(row).row()) : nullptr;
    return scene != nullptr && scene->state == SceneItemCache::kDamaged;
}

// Rows without a file may be copied, as they become gaps; one damaged scene refuses the whole
// selection.
bool ZorvanEditorFileManagerScenePage::canCopyQZ(const QModelIndexList& selectedRows)
{
    // (a damaged scene's file holds nothing to copy: it stays where it is
    // until a store over it sets it aside)
    return !selectedRows.isEmpty() &&
           std::none_of(selectedRows.begin(), selectedRows.end(),
                        [this](const QModelIndex& row) { return isDamagedQZRow(row); });
}

// Needs at least one .qzs file, and each selected file must have exactly state 1. Two such files
// with an empty row between them give true; if one of the files has another state, the answer is
// false. Empty rows alone give false, since there would be nothing to move.
bool ZorvanEditorFileManagerScenePage::canCutQZ(const QModelIndexList& selectedRows)
{
    if (selectedRows.isEmpty()) {
        return false;
    }
    bool some = false;
    for (const QModelIndex& row : selectedRows) {
        if (isDamagedQZRow(row)) {
            return false;
        }
        if (!zfspIsFileWithSuffix(zfspRowPath(row), "qzs")) {
            continue;
        }
        if (row.sibling(row.row(), QzScene::kColumnState).data(Qt::DisplayRole).toUInt() != 1) {
            return false;
        }
        some = true;
    }
    return some;
}

// Stores the clipboard from the topmost selected row on. The return value is about the clipboard
// as much as about the import: a failure after a cut keeps it, and a copy that reaches
// importScenes returns 0.
HResult ZorvanEditorFileManagerScenePage::pasteQZItems()
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || !canPaste(true) ||
        m_qzTableView->selectionModel() == nullptr) {
        return kZfspFail;
    }
    const QModelIndexList rows = m_qzTableView->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        return kZfspFail;
    }
    const int start = zfspSorted(rows).first().row();
    if (start < 0) {
        return kZfspFail;
    }
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    QList<std::uint32_t> stored;
    // The answer is either kImportWaits or a result code, so it has to be compared with
    // kImportWaits before it is cast to HResult. The rows stored so far come back in stored.
    const int imported = m_qzModel->importScenes(start, clipboard.items(), clipboard.isCut(), stored);
    // The flag stays down over reload and marking, so the menus are settled by the one updateMenus
    // after it. refreshQZList first selects the old rows again; markQZScenes then replaces them
    // with the stored ones.
    m_menuUpdatesEnabled = false;
    (void)refreshQZList();
    (void)markQZScenes(stored);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
    if (imported == ZorvanEditorSortFilterModelQZScene::kImportWaits && clipboard.isCut()) {
        // The cut's sources go once the backup answers: the clipboard goes
        // with them then, as paste() lets it go after a paste that ended;
        // a move that became a copy keeps it. (Until then paste() keeps
        // it.)
        const int kind = clipboard.sourceKind();
        // Kind and bank are copied now, because the clipboard may hold something else by the time
        // the import ends.
        const int bank = clipboard.bank();
        // The handler needs its own connection to end it, but that is known only after connect
        // returns. The shared pointer is captured first and filled afterwards, and it outlives
        // this method.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_qzModel, &ZorvanEditorSortFilterModelQZScene::importFinished, this,
                        [this, once, kind, bank](int result, const QList<std::uint32_t>&) {
                            // Done before anything else, so that each way out of the handler
                            // leaves it disconnected. Otherwise the end of a later import would
                            // run it again with the old kind and bank and clear a newer clipboard.
                            disconnect(*once);
                            // After a failure the clipboard is kept, and with it the chance to
                            // paste the same items again.
                            if (hlib_failed(static_cast<HResult>(result))) {
                                return;
                            }
                            // The side the scenes came from has lost them and must be read again.
                            // For a console source that is the list of the bank noted at the
                            // paste, which need not be the bank now shown; for another source it
                            // is the PC folder.
                            if (kind == ZorvanEditorFileClipboard::kSourceConsoleScene) {
                                // The facade stays alive until the end of this block, so the list
                                // obtained from it is used within its lifetime.
                                ZorvanSceneListFacade facade;
                                if (MMSFUNC::ISceneList* list = facade.getSceneList(bank == 1 ? 1 : 0)) {
                                    (void)list->rescan();
                                }
                                (void)refreshQZList();
                            } else {
                                (void)refreshPCFolder();
                            }
                            ZorvanEditorFileClipboard::instance().clear();
                        });
        // Tells the caller that the cut is not finished yet, although the import itself goes on.
        return kZfspFail;
    }
    // A waiting cut has returned above, so kImportWaits can only belong to a copy here. Its
    // sources stay where they are, and it counts as done.
    const HResult result = imported == ZorvanEditorSortFilterModelQZScene::kImportWaits
                               ? 0
                               : static_cast<HResult>(imported);
    // A moved scene whose list refused its removal keeps the clipboard.
    return clipboard.isCut() ? result : 0;
}

// Serves two signals, a finished drop and the end of a waiting import, and gets the stored rows
// from both. Nothing is stored here; the list is reloaded, those rows are marked, and the menus
// follow once at the end.
void ZorvanEditorFileManagerScenePage::onDropQZSceneFile(const QList<std::uint32_t>& rows)
{
    // Each override cursor needs its own restore, so a return added before the last line would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_menuUpdatesEnabled = false;
    (void)refreshQZList();
    (void)markQZScenes(rows);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
    QApplication::restoreOverrideCursor();
}

}  // namespace ZORVAN
