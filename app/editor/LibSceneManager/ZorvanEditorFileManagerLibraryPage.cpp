/*
 * Runs the tab that shows PC files beside one bank of console library items, and carries out copy,
 * cut, paste, delete and protect on the console side. The constructor builds both tables, hands
 * the widgets to the base class and connects the models' signals, so later work arrives through
 * slots and overridden methods. Console rows are recognised by file path: refreshQZList saves the
 * selected paths, reloads the model and lets markQZItems find them again, and paste and drop show
 * their results through the same pair. Copied or cut items wait on a shared clipboard as source
 * path and target name until a paste.
 */
#include "ZorvanEditorFileManagerLibraryPage.h"

#include "ZorvanEditorAbstractQZModel.h"
#include "ZorvanEditorItemDelegates.h"
#include "ZorvanEditorLibrarySceneManagerDesign.h"
#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorQZModelLibrary.h"
#include "ZorvanEditorSearchLineEdit.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorSortFilterModel.h"
#include "ZorvanEditorTableView.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ZORVAN {

namespace {

// The failure value this page makes itself, for a missing table or model as well as for a No to
// the delete question or a full bank. Success is 0.
constexpr HResult kZflpFail = 0x80000000u;
using PcLib = ZorvanEditorLibraryFileModel;
using QzLib = ZorvanEditorQZModelLibrary;

// True when the path names an existing file with this suffix. Pass the suffix in lower case and
// without its dot: for "Bass.v2.QZP" QFileInfo takes what follows the last dot, it is lowered to
// "qzp", and that matches. An empty path, a folder or a file that is gone gives false.
bool zflpIsFileWithSuffix(const QString& path, const char* suffix)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.suffix().toLower() == QLatin1String(suffix);
}

// Empty when the model has no path for the row, as an invalid QVariant turns into an empty string;
// zflpIsFileWithSuffix then refuses it.
QString zflpRowPath(const QModelIndex& row) { return row.data(ZorvanEditorAbstractQZModel::kFilePathRole).toString(); }

}  // namespace

// The order matters: the widgets go to setupWidgets first, then each table gets its model and
// after that its connections; the start folder and the sorting come last, when the slots are
// already listening.
ZorvanEditorFileManagerLibraryPage::ZorvanEditorFileManagerLibraryPage(QObject* parent,
                                                                       ZorvanEditorLibrarySceneManagerDesign& form)
    : ZorvanEditorFileManagerAbstractPage(parent)
{
    ZorvanEditorLibrarySceneManagerDesign::Tab& tab = form.library;
    auto* pcSearch = new ZorvanEditorSearchLineEdit(tab.pcPane);
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new QSizePolicy has height-for-width switched off, so the flag is carried over from the
    // widget before its policy is replaced.
    fixed.setHeightForWidth(pcSearch->sizePolicy().hasHeightForWidth());
    pcSearch->setSizePolicy(fixed);
    tab.pcGrid->addWidget(pcSearch, 0, 5, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto* pcTable = new ZorvanEditorTableView(tab.pcPane);
    pcTable->folderDropIndicator = true;
    pcTable->setObjectName(QStringLiteral("FileTableView"));
    // Row 2 across columns 0 to 5, so the search field in row 0, column 5 sits above the right end
    // of the table.
    tab.pcGrid->addWidget(pcTable, 2, 0, 1, 6);
    // Made on the widget whose grid holds them: a widget moved into a
    // styled parent once polished is styled all over again.
    QWidget* console = tab.consoleGrid->parentWidget();
    auto* qzSearch = new ZorvanEditorSearchLineEdit(console);
    qzSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab.consoleGrid->addWidget(qzSearch, 0, 3, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto* qzTable = new ZorvanEditorTableViewQZ(console);
    qzTable->setObjectName(QStringLiteral("QZTableView"));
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
    // On failure the page stays without models. m_qzModel is then still null, so the methods that
    // use it test for that or call one that does.
    if (hlib_failed(setupWidgets(w))) {
        return;
    }

    // The table does not see this model directly. pcModel filters and sorts it, so an index taken
    // from the table belongs to pcModel and its row need not be the row in files.
    auto* files = new PcLib(this);
    auto* pcModel = new ZorvanEditorSortFilterModelPCFile(PcLib::kColumnFileName, this);
    pcModel->setSourceModel(files);
    pcModel->setFilterColumns({PcLib::kColumnFileName, PcLib::kColumnTitle, PcLib::kColumnComment,
                               PcLib::kColumnCategory});
    pcTable->setModel(pcModel);
    pcTable->setItemDelegateForColumn(PcLib::kColumnMark, new ZorvanEditorCheckBoxDelegate(pcTable));
    pcTable->markColumn = PcLib::kColumnMark;
    pcTable->setItemDelegateForColumn(PcLib::kColumnFileName, new ZorvanEditorFileNameDelegate(pcTable));
    pcTable->setItemDelegateForColumn(PcLib::kColumnProtect, new ZorvanEditorLockDelegate(0, pcTable));
    pcTable->setItemDelegateForColumn(PcLib::kColumnCategory, new ZorvanEditorCategoryComboBoxDelegate(pcTable));
    pcTable->setItemDelegateForColumn(PcLib::kColumnIcon, new ZorvanEditorIconComboBoxDelegate(pcTable));
    pcTable->setItemDelegateForColumn(PcLib::kColumnColor, new ZorvanEditorColorComboBoxDelegate(pcTable));
    pcTable->setItemDelegateForColumn(PcLib::kColumnTitle, new ZorvanEditorStringDelegate(pcTable, 16, 0));
    pcTable->setItemDelegateForColumn(PcLib::kColumnComment, new ZorvanEditorStringDelegate(pcTable, 32, 1));
    pcTable->horizontalHeader()->setSectionResizeMode(PcLib::kColumnMark, QHeaderView::Fixed);
    pcTable->horizontalHeader()->setSectionResizeMode(PcLib::kColumnProtect, QHeaderView::Fixed);
    // The bound is inclusive and goes by number: a column numbered after kColumnDate would get no
    // start width here.
    for (int c = 0; c <= PcLib::kColumnDate; ++c) {
        pcTable->setColumnWidth(c, PcLib::defaultColumnWidth(c));
    }
    // Wider where the pane has room, as far as the names and texts need;
    // never so narrow that a date is cut.
    pcTable->setLeastContentText(PcLib::kColumnDate, QStringLiteral("00/00/0000"));
    // Where the pane is narrow the names show whole before the other texts
    // get more than their headers.
    pcTable->setNameColumns({PcLib::kColumnFileName, PcLib::kColumnTitle});
    pcTable->fitColumnsWhereRoom();
    m_fileModel = pcModel;
    connect(pcModel, &ZorvanEditorSortFilterModelPCFile::consoleItemsMoved, this,
            &ZorvanEditorFileManagerLibraryPage::onConsoleItemsMoved);
    connect(files, &ZorvanEditorAbstractFileModel::tableDataChanged, this,
            &ZorvanEditorFileManagerLibraryPage::onDataChangedFileModel);
    connect(files, &ZorvanEditorAbstractFileModel::changeMarking, this,
            &ZorvanEditorFileManagerLibraryPage::onCheckEvent);
    connect(files, &ZorvanEditorAbstractFileModel::droppedFile, this,
            &ZorvanEditorFileManagerLibraryPage::onDropPCFile);
    // setModel creates the selection model, so this connection has to follow it. Giving the table
    // another model later would leave the connection on the old selection model.
    connect(pcTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZorvanEditorFileManagerLibraryPage::onSelectionChanged);

    m_qzModel = new ZorvanEditorSortFilterModelQZLib(this);
    qzTable->setModel(m_qzModel);
    qzTable->setItemDelegateForColumn(QzLib::kColumnMark, new ZorvanEditorCheckBoxDelegate(qzTable));
    qzTable->markColumn = QzLib::kColumnMark;
    qzTable->setItemDelegateForColumn(QzLib::kColumnCategory, new ZorvanEditorCategoryComboBoxDelegate(qzTable));
    qzTable->setItemDelegateForColumn(QzLib::kColumnIcon, new ZorvanEditorIconComboBoxDelegate(qzTable));
    qzTable->setItemDelegateForColumn(QzLib::kColumnColor, new ZorvanEditorColorComboBoxDelegate(qzTable));
    qzTable->setItemDelegateForColumn(QzLib::kColumnTitle, new ZorvanEditorStringDelegate(qzTable, 16, 0));
    qzTable->setItemDelegateForColumn(QzLib::kColumnProtect, new ZorvanEditorLockDelegate(0, qzTable));
    qzTable->setItemDelegateForColumn(QzLib::kColumnRating, new ZorvanEditorRatingDelegate(qzTable));
    qzTable->setItemDelegateForColumn(QzLib::kColumnComment, new ZorvanEditorStringDelegate(qzTable, 32, 1));
    // The rating column is fitted like the texts: its start width is made
    // for a long header, not for the three marks it shows.
    for (int c : {QzLib::kColumnMark, QzLib::kColumnProtect}) {
        qzTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
    }
    // Title and comment are left out and get no start width here; the rating column takes its
    // width from the header hint below.
    for (int c : {QzLib::kColumnMark, QzLib::kColumnCategory, QzLib::kColumnIcon, QzLib::kColumnColor,
                  QzLib::kColumnProtect, QzLib::kColumnDate}) {
        qzTable->setColumnWidth(c, QzLib::defaultColumnWidth(c));
    }
    qzTable->setColumnWidth(QzLib::kColumnRating,
                            qzTable->horizontalHeader()->sectionSizeHint(QzLib::kColumnRating));
    qzTable->setLeastContentText(QzLib::kColumnDate, QStringLiteral("00/00/0000"));
    qzTable->setNameColumns({QzLib::kColumnTitle});
    // The rows in view are measured (never the whole bank).
    qzTable->fitColumnsWhereRoom();
    connect(m_qzModel, &ZorvanEditorSortFilterModel::changeMarking, this,
            &ZorvanEditorFileManagerLibraryPage::onCheckEventQZ);
    connect(m_qzModel, &ZorvanEditorSortFilterModel::tableDataChanged, this,
            &ZorvanEditorFileManagerLibraryPage::onDataChangedQZModel);
    connect(m_qzModel, &ZorvanEditorSortFilterModel::droppedFile, this,
            &ZorvanEditorFileManagerLibraryPage::onDropQZLibFile);
    connect(qzTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZorvanEditorFileManagerLibraryPage::onSelectionChangedQZ);

    m_splitter = tab.splitter;
    (void)resetSplitter();
    (void)pcModel->setCurrentPath(startFolder(ZorvanEditorSetting::instance().managerLibraryFolder), false);
    // Read back from the model instead of repeating the start folder: the result of setCurrentPath
    // is dropped, so the model's own path tells which folder is really open.
    setCurrentPCFolder(pcModel->currentPath());
    pcTable->sortRows(1, Qt::AscendingOrder);
    qzTable->sortRows(1, Qt::AscendingOrder);
}

ZorvanEditorFileManagerLibraryPage::~ZorvanEditorFileManagerLibraryPage() = default;

// Puts the open folder into the shared settings object, the same field from which the constructor
// takes its start folder. Without a file model the stored folder stays as it was.
HResult ZorvanEditorFileManagerLibraryPage::savePCFolder()
{
    if (m_fileModel == nullptr) {
        return kZflpFail;
    }
    ZorvanEditorSetting::instance().managerLibraryFolder = m_fileModel->currentPath();
    return 0;
}

// A press acts here in the protect column alone. The menus are worked out again afterwards, since
// protection may change what can be done with the selection.
void ZorvanEditorFileManagerLibraryPage::onTableViewFilePressed(const QModelIndex& index)
{
    if (m_fileModel != nullptr && index.column() == PcLib::kColumnProtect) {
        (void)m_fileModel->toggleProtect(index);
        (void)updateMenus();
    }
}

// The menus follow the toggle because canCutQZ refuses a selection that holds a protected item, so
// one press can decide whether Cut is possible.
void ZorvanEditorFileManagerLibraryPage::onTableViewQZPressed(const QModelIndex& index)
{
    if (m_qzModel != nullptr && index.column() == QzLib::kColumnProtect) {
        (void)m_qzModel->toggleProtect(index);
        (void)updateMenus();
    }
}

// Goes once over the rows in view and compares each row's check state with the wanted one. A
// differing row gets its mark through setData; a row that is already marked skips setData and so
// has to be selected here directly. Paths are compared as text with upper and lower case distinct,
// so they must be spelled as the model gives them. An empty list takes the marks off.
HResult ZorvanEditorFileManagerLibraryPage::markQZItems(const QStringList& paths)
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZflpFail;
    }
    // This drops the current index together with the selection, so a caller that wants it back has
    // to save it first, as refreshQZList does.
    m_qzTableView->selectionModel()->clear();
    // Painting is held back until the marks are done, so the table is not redrawn for each changed
    // row.
    m_qzTableView->setUpdatesEnabled(false);
    for (int row = 0; row < m_qzModel->rowCount(); ++row) {
        const QModelIndex index = m_qzModel->index(row, 0);
        // A row's path is made only when there are paths to find it in (a
        // reload with nothing selected marks no row).
        const bool mark = !paths.isEmpty() && paths.contains(zflpRowPath(index));
        if (index.data(Qt::CheckStateRole).toBool() != mark) {
            (void)m_qzModel->setData(index, mark, Qt::CheckStateRole);
        } else if (mark) {
            m_qzTableView->selectionModel()->select(index,
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Has to come after the loop: which selected row is the first is settled only when the old
    // selection is gone and the new one complete.
    showFirstSelected(m_qzTableView);
    m_qzTableView->setUpdatesEnabled(true);
    return 0;
}

// Reloads the console list and keeps the selection by path, since row numbers can shift when items
// come or go. If rows were selected and none of them is found again, a row near the old place is
// selected; otherwise the current cell is put back.
HResult ZorvanEditorFileManagerLibraryPage::refreshQZList()
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZflpFail;
    }
    QStringList paths;
    // Starts one past the last row, so std::min arrives at the topmost selected row whatever order
    // selectedRows delivers.
    int lowest = m_qzModel->rowCount();
    for (const QModelIndex& row : m_qzTableView->selectionModel()->selectedRows(0)) {
        paths << zflpRowPath(row);
        lowest = std::min(lowest, row.row());
    }
    // After the reload just the row and column numbers of this index are read; it must not be used
    // to reach into the model.
    const QModelIndex current = m_qzTableView->currentIndex();
    (void)m_qzModel->refresh();
    // The reset drops the view's selection and current cell, which is why both were saved above.
    m_qzTableView->reset();
    (void)markQZItems(paths);
    const int count = m_qzModel->rowCount();
    if (!paths.isEmpty() && !m_qzTableView->selectionModel()->hasSelection() && count > 0) {
        // Takes the place of the topmost vanished row, or the last row if the list has become too
        // short. With rows 2 and 4 of 6 gone, 4 rows remain and 2 < 4 selects row 2; with rows 4
        // and 5 gone, 4 < 4 fails and row 3 is selected.
        const int row = lowest < count ? lowest : count - 1;
        (void)markQZItems({zflpRowPath(m_qzModel->index(row, 0))});
    } else if (current.row() >= 0 && count > 0) {
        const QModelIndex at = m_qzModel->index(std::min(current.row(), count - 1), std::max(0, current.column()));
        // NoUpdate moves the current cell alone and leaves the selection that markQZItems has just
        // built.
        m_qzTableView->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        m_qzTableView->scrollTo(at);
    }
    (void)updateMenus();
    return 0;
}

HResult ZorvanEditorFileManagerLibraryPage::changeBank()
{
    (void)ZorvanEditorFileManagerAbstractPage::changeBank();
    if (m_qzModel == nullptr) {
        return kZflpFail;
    }
    (void)m_qzModel->selectBank(m_bank);
    // Makes the proxy filter and sort again, as its row mapping was built for the items shown
    // before the change.
    m_qzModel->invalidate();
    m_qzTableView->setFocus(Qt::OtherFocusReason);
    (void)updateMenus();
    return 0;
}

// Asks first, naming the selected titles; a No changes nothing and is returned as a failure. The
// list is reloaded after the removals, so it shows what is really left.
HResult ZorvanEditorFileManagerLibraryPage::deleteQZItems()
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZflpFail;
    }
    QStringList labels;
    for (const QModelIndex& row : m_qzTableView->selectionModel()->selectedRows(0)) {
        labels << rowLabel(row, {ZorvanEditorQZModelLibrary::kColumnTitle});
    }
    if (!askYes(m_qzTableView, deleteQuestion(labels))) {
        return kZflpFail;
    }
    m_qzTableView->setUpdatesEnabled(false);
    // Sorted and then walked backwards, because selectedRows promises no order and a removal moves
    // the rows below it up. With rows 2 and 5 selected, removing 5 first leaves 2 in place;
    // removing 2 first would turn the old row 5 into row 4.
    QModelIndexList rows = m_qzTableView->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        (void)m_qzModel->removeItem(*it);
    }
    (void)refreshQZList();
    m_qzTableView->setUpdatesEnabled(true);
    return 0;
}

// Puts a pair of absolute source path and target file name on the clipboard for each selected item
// that has a file. A cut touches no file here; it just sets the flag for the later paste. If no
// selected row has a file, the clipboard keeps what it held and the call still returns 0.
HResult ZorvanEditorFileManagerLibraryPage::copyQZItems(bool cut)
{
    if (m_qzTableView == nullptr || m_qzModel == nullptr || m_qzTableView->selectionModel() == nullptr) {
        return kZflpFail;
    }
    QList<ZorvanEditorFileClipboard::Item> pairs;
    for (const QModelIndex& row : m_qzTableView->selectionModel()->selectedRows(0)) {
        const QFileInfo file(zflpRowPath(row));
        if (file.filePath().isEmpty() || !file.isFile()) {
            continue;
        }
        // selectedRows(0) gives indexes of column 0, so the title is read from the sibling in the
        // same row.
        const QString title = row.sibling(row.row(), QzLib::kColumnTitle).data(Qt::DisplayRole).toString();
        pairs.append({file.absoluteFilePath(), titleFileName(title, QStringLiteral(".qzp"))});
    }
    if (!pairs.isEmpty()) {
        // The bank is stored with the items because the user may switch m_bank before pasting.
        ZorvanEditorFileClipboard::instance().set(pairs, cut, ZorvanEditorFileClipboard::kSourceConsoleLibrary,
                                                  m_bank);
        (void)updateMenus();
    }
    return 0;
}

// One unfit item refuses the whole paste. The bank takes .qzp files, the PC folder takes folders,
// .qzp and .qzf files. A cut is also refused if an item already lies in the target folder: cutting
// /lib/a/x.qzp and pasting into /lib/a gives false, while after a copy the same paste is allowed.
bool ZorvanEditorFileManagerLibraryPage::canPaste(bool toQZ)
{
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    if (m_qzModel == nullptr || !clipboard.hasItems()) {
        return false;
    }
    // cleanPath is applied to both sides of the comparison below, so a trailing or doubled
    // separator cannot make one folder look like two.
    const QString target =
        QDir::cleanPath(toQZ ? m_qzModel->currentPath() : (m_fileModel != nullptr ? m_fileModel->currentPath() : QString()));
    for (const ZorvanEditorFileClipboard::Item& item : clipboard.items()) {
        const QFileInfo info(item.first);
        if (toQZ) {
            if (!zflpIsFileWithSuffix(item.first, "qzp")) {
                return false;
            }
        } else if (!info.isDir() && !zflpIsFileWithSuffix(item.first, "qzp") &&
                   !zflpIsFileWithSuffix(item.first, "qzf")) {
            return false;
        }
        if (clipboard.isCut() && QDir::cleanPath(info.absolutePath()) == target) {
            return false;
        }
    }
    return true;
}

// The selected rows play no part: library items are added to the bank, and pasteFiles is given no
// row to store them at.
bool ZorvanEditorFileManagerLibraryPage::canPasteQZ(const QModelIndexList&) { return canPaste(true); }

// Stricter than canCutQZ about files: a single row without a .qzp file is enough to refuse the
// copy. An empty selection is refused as well.
bool ZorvanEditorFileManagerLibraryPage::canCopyQZ(const QModelIndexList& selectedRows)
{
    if (m_qzModel == nullptr) {
        return false;
    }
    // The damaged flag is held by the bank's own model, so each view row is mapped through the
    // proxy before rowAt. If the source is of another type the cast gives null and the damage test
    // is skipped.
    const auto* bank = qobject_cast<const QzLib*>(m_qzModel->sourceModel());
    for (const QModelIndex& row : selectedRows) {
        if (!zflpIsFileWithSuffix(zflpRowPath(row), "qzp")) {
            return false;
        }
        // (a damaged item's file holds nothing to copy: it stays where it
        // is until a store over it sets it aside)
        const LibraryItemCache* item = bank != nullptr ? bank->rowAt(m_qzModel->mapToSource(row).row()) : nullptr;
        if (item != nullptr && item->damaged) {
            return false;
        }
    }
    return !selectedRows.isEmpty();
}

// Rows without a .qzp file are passed over as long as another row has one, but a damaged or
// protected item refuses the whole cut. Two unprotected files and a row without a file give true;
// protect either file and the answer is false.
bool ZorvanEditorFileManagerLibraryPage::canCutQZ(const QModelIndexList& selectedRows)
{
    if (m_qzModel == nullptr || selectedRows.isEmpty()) {
        return false;
    }
    const auto* bank = qobject_cast<const QzLib*>(m_qzModel->sourceModel());
    bool some = false;
    for (const QModelIndex& row : selectedRows) {
        // (as for Copy: a damaged item stays in its place until a store over
        // it sets it aside)
        const LibraryItemCache* item = bank != nullptr ? bank->rowAt(m_qzModel->mapToSource(row).row()) : nullptr;
        if (item != nullptr && item->damaged) {
            return false;
        }
        if (!zflpIsFileWithSuffix(zflpRowPath(row), "qzp")) {
            continue;
        }
        if (row.sibling(row.row(), QzLib::kColumnProtect).data(Qt::DisplayRole).toUInt() != 0) {
            return false;
        }
        some = true;
    }
    return some;
}

// canPaste(true) is also the null test for m_qzModel, which is why the model is used below without
// another one.
HResult ZorvanEditorFileManagerLibraryPage::pasteQZItems()
{
    if (!canPaste(true)) {
        return kZflpFail;
    }
    const ZorvanEditorFileClipboard& clipboard = ZorvanEditorFileClipboard::instance();
    // Held as a list of its own, so the pairs stay the same whatever happens to the clipboard
    // during the paste.
    const QList<ZorvanEditorFileClipboard::Item> pairs = clipboard.items();
    // Room is tested for the full number of items before the first is stored, so a bank that is
    // too full gets none of them instead of a part.
    if (!m_qzModel->canAddItems(pairs.size())) {
        ZorvanEditorSeams::instance().message(
            nullptr, QApplication::applicationName(),
            QStringLiteral("Operation Failed. Library %0 Memory Full.").arg(m_bank == 1 ? QLatin1Char('B') : QLatin1Char('A')));
        return kZflpFail;
    }
    QStringList created;
    const HResult pasted = static_cast<HResult>(m_qzModel->pasteFiles(pairs, clipboard.isCut(), created));
    // The flag is lowered while the list is rebuilt, because selection and marks pass through
    // states that are not final; one updateMenus follows when it is up again. The reload must
    // precede the marking, as markQZItems can find just those files that already have a row.
    m_menuUpdatesEnabled = false;
    (void)refreshQZList();
    (void)markQZItems(created);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
    // The items were moved already (through their lists); a refused removal
    // keeps the clipboard as it was.
    return clipboard.isCut() ? pasted : 0;
}

// Shows the outcome of a drop in the same way as pasteQZItems does; nothing is stored here. Paths
// that have no row after the reload are ignored.
void ZorvanEditorFileManagerLibraryPage::onDropQZLibFile(const QStringList& paths)
{
    // Override cursors are stacked, so this call and the restore at the end must stay paired, even
    // if an early return is added between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_menuUpdatesEnabled = false;
    (void)refreshQZList();
    (void)markQZItems(paths);
    m_menuUpdatesEnabled = true;
    (void)updateMenus();
    QApplication::restoreOverrideCursor();
}

}  // namespace ZORVAN
