// The library and scene manager window through its real widgets, offscreen,
// on QZ6 memory with the console's library and scene banks in a temporary
// folder: the form, the PC pane's history and file operations, and the
// Library and Scene pages' copies, pastes and deletes, with every question
// answered through the editor's seams.

#include "LibSceneManager/ZorvanEditorFileClipboard.h"
#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorFileManagerScenePage.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "console_bank_support.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace ZORVAN;
using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;

namespace {

// The drag started by a table: its payload is dropped, while the drag
// runs, onto the target table at a position, with modifiers; whether each
// move was accepted is noted.
struct MwDrop {
    QWidget* target = nullptr;
    QPoint at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int drags = 0;
    bool moveAccepted = false;
    bool dropAccepted = false;
};
MwDrop g_mwDrop;

Qt::DropAction mwRunDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction)
{
    ++g_mwDrop.drags;
    if (g_mwDrop.target == nullptr) {
        return Qt::IgnoreAction;
    }
    QDragEnterEvent enter(g_mwDrop.at, supported, drag->mimeData(), Qt::LeftButton, g_mwDrop.modifiers);
    QApplication::sendEvent(g_mwDrop.target, &enter);
    QDragMoveEvent move(g_mwDrop.at, supported, drag->mimeData(), Qt::LeftButton, g_mwDrop.modifiers);
    QApplication::sendEvent(g_mwDrop.target, &move);
    g_mwDrop.moveAccepted = move.isAccepted();
    if (!g_mwDrop.moveAccepted) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(g_mwDrop.target, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(g_mwDrop.at, supported, drag->mimeData(), Qt::LeftButton, g_mwDrop.modifiers);
    QApplication::sendEvent(g_mwDrop.target, &drop);
    g_mwDrop.dropAccepted = drop.isAccepted();
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

class ManagerWindow : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        g_mwDrop = MwDrop();
        ZorvanEditorTableView::setDragRunner(&mwRunDrag);
        ZorvanEditorFileClipboard::instance().set({}, false, 0, 0);
        ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
        savedLibrary = settings.managerLibraryFolder;
        savedScene = settings.managerSceneFolder;
        settings.managerLibraryFolder = folders.pc();
        settings.managerSceneFolder = folders.pc();
        ZorvanEditorSeams::instance().question = [this](QWidget*, const QString&, const QString& text,
                                                        const QStringList&, int) {
            questions << text;
            return answers.isEmpty() ? 1 : answers.takeFirst();
        };
        ZorvanEditorSeams::instance().message = [this](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
    }
    void TearDown() override
    {
        window.reset();
        ZorvanEditorTableView::setDragRunner(nullptr);
        ZorvanEditorFileClipboard::instance().set({}, false, 0, 0);
        ZorvanEditorSetting::instance().managerLibraryFolder = savedLibrary;
        ZorvanEditorSetting::instance().managerSceneFolder = savedScene;
        ZorvanEditorSeams::reset();
        ConsoleBanks::TearDown();
    }

    void open()
    {
        window = std::make_unique<ZorvanEditorLibrarySceneManagerWnd>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ZorvanEditorFileManagerLibraryPage* libraryPage() const
    {
        return static_cast<ZorvanEditorFileManagerLibraryPage*>(window->libraryPage());
    }
    ZorvanEditorFileManagerScenePage* scenePage() const
    {
        return static_cast<ZorvanEditorFileManagerScenePage*>(window->scenePage());
    }
    const ZorvanEditorLibrarySceneManagerDesign& form() const { return window->form(); }
    // Focus on a table, as a click would give it.
    static void focus(QWidget* table)
    {
        table->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // The row of a PC entry by its file name, or of a console item by the
    // text of column 1 (its title); -1 when none.
    static int rowNamed(const QAbstractItemModel& model, const QString& name)
    {
        const int row = LibSceneTest::rowOf(model, name);
        for (int r = 0; row < 0 && r < model.rowCount(); ++r) {
            if (model.index(r, 1).data().toString() == name) {
                return r;
            }
        }
        return row;
    }
    // Selects the named rows (rowNamed) of a table.
    static void selectNamed(ZorvanEditorTableView* table, const QStringList& names, int column)
    {
        table->clearSelection();
        for (const QString& name : names) {
            const int row = rowNamed(*table->model(), name);
            ASSERT_GE(row, 0) << name.toStdString();
            table->selectionModel()->select(table->model()->index(row, column),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static void selectRows(ZorvanEditorTableView* table, const QList<int>& rows)
    {
        table->clearSelection();
        for (int row : rows) {
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        table->selectionModel()->setCurrentIndex(table->model()->index(rows.first(), 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    void enterFolder(ZorvanEditorFileManagerAbstractPage* page, QLineEdit* path, const QString& folder)
    {
        path->setText(folder);
        QTest::keyClick(path, Qt::Key_Return);
        ASSERT_EQ(page->currentPCFolder(), QFileInfo(folder).absoluteFilePath());
    }
    // A scene stored under number of bank, as the console's list keeps it.
    void addScene(int bank, int number, const QString& title, bool locked = false)
    {
        const QString staged = QDir(temp.path()).filePath(QStringLiteral("staged.qzs"));
        ASSERT_TRUE(ItemFolders::writeSceneFile(staged, title, QString(), locked));
        ZorvanEditorQZModelScene model(bank);
        ASSERT_EQ(model.importSceneFile(number, staged), 0u);
        ASSERT_EQ(model.rescan(), 0u);
        ASSERT_FALSE(sceneEntry(static_cast<std::uint32_t>(bank), static_cast<std::uint32_t>(number)).empty());
    }

    // Drags the selected rows of source, from row's title cell, onto
    // target's viewport at targetAt.
    static void dragRows(ZorvanEditorTableView* source, int row, int column, ZorvanEditorTableView* target,
                         const QPoint& targetAt, Qt::KeyboardModifiers modifiers)
    {
        g_mwDrop.target = target->viewport();
        g_mwDrop.at = targetAt;
        g_mwDrop.modifiers = modifiers;
        const QPoint from = source->visualRect(source->model()->index(row, column)).center();
        QTest::mousePress(source->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 3; ++step) {
            QMouseEvent move(QEvent::MouseMove, from + QPoint(0, step * 3 * QApplication::startDragDistance()),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(source->viewport(), &move);
        }
        QTest::mouseRelease(source->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    }
    static QPoint below(ZorvanEditorTableView* table)
    {
        return QPoint(table->viewport()->width() / 2, table->viewport()->height() - 4);
    }

    std::unique_ptr<ZorvanEditorLibrarySceneManagerWnd> window;
    QStringList questions;
    QList<int> answers;
    QStringList messages;
    QString savedLibrary;
    QString savedScene;
};

TEST_F(ManagerWindow, TheFormOpensOnTheLibraryTabAndKeepsTheLastTab)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Manage Library/Scene"));
    EXPECT_EQ(window->size(), QSize(945, 693));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(form().tabLibraryScene->currentIndex(), 0);
    EXPECT_TRUE(libraryPage()->isActive());
    EXPECT_FALSE(scenePage()->isActive());
    QStringList entries;
    for (QAction* a : form().toolBar->actions()) {
        entries << (a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    EXPECT_EQ(entries.join(QLatin1Char(' ')),
              QStringLiteral("New Folder | Extract .qzf | Copy Cut Paste | Delete | SelectAll"));
    EXPECT_EQ(form().toolBar->iconSize(), QSize(24, 24));
    EXPECT_EQ(form().actionDelete->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form().actionDirUp->shortcut(), QKeySequence(Qt::Key_Backspace));

    QSignalSpy closed(window.get(), &ZorvanEditorLibrarySceneManagerWnd::windowClosed);
    form().tabLibraryScene->setCurrentIndex(1);
    EXPECT_TRUE(scenePage()->isActive());
    EXPECT_FALSE(libraryPage()->isActive());
    window->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(scenePage()->isActive());
    window->show();
    EXPECT_EQ(form().tabLibraryScene->currentIndex(), 1);
    EXPECT_TRUE(scenePage()->isActive());
}

TEST_F(ManagerWindow, TheHistoryMarksTheFolderLeftAndDropsTheForwardEntries)
{
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(QDir(folders.pc()).mkdir(QLatin1String(name)));
    }
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    QLineEdit* path = form().library.path;
    EXPECT_FALSE(form().library.dirBack->isEnabled());
    EXPECT_FALSE(form().library.dirForward->isEnabled());
    enterFolder(page, path, folders.pcPath(QStringLiteral("a")));
    EXPECT_TRUE(form().library.dirBack->isEnabled());
    QTest::mousePress(form().library.dirBack, Qt::LeftButton);
    QTest::mouseRelease(form().library.dirBack, Qt::LeftButton);
    EXPECT_EQ(page->currentPCFolder(), QFileInfo(folders.pc()).absoluteFilePath());
    EXPECT_TRUE(form().library.dirForward->isEnabled());
    // The folder just left is marked, selected and current.
    ZorvanEditorTableView* table = page->fileTable();
    const int rowA = LibSceneTest::rowOf(*table->model(), QStringLiteral("a"));
    ASSERT_GE(rowA, 0);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(rowA, QModelIndex()));
    EXPECT_EQ(table->currentIndex().row(), rowA);
    EXPECT_TRUE(table->model()->index(rowA, 0).data(Qt::CheckStateRole).toBool());
    enterFolder(page, path, folders.pcPath(QStringLiteral("b")));
    EXPECT_FALSE(form().library.dirForward->isEnabled());
    // A typed path that does not exist puts the line back; so does one
    // with a control character.
    for (const QString& typed : {folders.pcPath(QStringLiteral("none")), folders.pcPath(QStringLiteral("c\n"))}) {
        path->setText(typed);
        QTest::keyClick(path, Qt::Key_Return);
        EXPECT_EQ(path->text(), QDir::toNativeSeparators(QFileInfo(folders.pcPath(QStringLiteral("b"))).canonicalFilePath()));
    }
}

// A back whose folder vanished leaves the history where the shown folder
// is, so New Folder lands in the folder shown.
TEST_F(ManagerWindow, AFailedBackKeepsTheHistoryOnTheFolderShown)
{
    ASSERT_TRUE(QDir(folders.pc()).mkpath(QStringLiteral("gone")));
    ASSERT_TRUE(QDir(folders.pc()).mkpath(QStringLiteral("here")));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    enterFolder(page, form().library.path, folders.pcPath(QStringLiteral("gone")));
    enterFolder(page, form().library.path, folders.pcPath(QStringLiteral("here")));
    ASSERT_TRUE(QDir(folders.pcPath(QStringLiteral("gone"))).removeRecursively());
    QTest::mousePress(form().library.dirBack, Qt::LeftButton);
    EXPECT_EQ(page->currentPCFolder(), QFileInfo(folders.pcPath(QStringLiteral("here"))).absoluteFilePath());
    EXPECT_EQ(page->history().index(), 2);
    focus(page->fileTable());
    form().actionNewFolder->trigger();
    EXPECT_TRUE(QFileInfo(folders.pcPath(QStringLiteral("here/New Folder"))).isDir());
}

TEST_F(ManagerWindow, PcCopyPasteNewFolderAndTheCutRule)
{
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Band.qzs")), QStringLiteral("Band")));
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("New Folder")));
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableView* table = page->fileTable();
    focus(table);
    selectNamed(table, {QStringLiteral("Band.qzs")}, 1);
    EXPECT_TRUE(form().actionCopy->isEnabled());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(form().actionPaste->isEnabled());
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Band (2).qzs"))));
    EXPECT_TRUE(ZorvanEditorFileClipboard::instance().hasItems());
    const int pasted = LibSceneTest::rowOf(*table->model(), QStringLiteral("Band (2).qzs"));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(pasted, QModelIndex()));

    selectNamed(table, {QStringLiteral("Band.qzs")}, 1);
    QTest::keyClick(table, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(ZorvanEditorFileClipboard::instance().isCut());
    EXPECT_FALSE(form().actionPaste->isEnabled());

    form().actionNewFolder->trigger();
    EXPECT_TRUE(QFileInfo(folders.pcPath(QStringLiteral("New Folder (2)"))).isDir());
    const int made = LibSceneTest::rowOf(*table->model(), QStringLiteral("New Folder (2)"));
    EXPECT_EQ(table->selectionModel()->selectedRows(0).size(), 1);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(made, QModelIndex()));
}

// The second question counts hidden files too: they go with the folder.
TEST_F(ManagerWindow, DeletingAFolderWithOtherFilesAsksTwice)
{
    struct Case {
        const char* file;
        QList<int> answers;
        int questions;
        bool deleted;
    };
    const Case cases[] = {
        {"mix.wav", {0, 1}, 2, false}, {".notes", {0, 1}, 2, false}, {".notes", {1}, 1, false},
        {".notes", {0, 0}, 2, true},   {"take.qzs", {0}, 1, true},
    };
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " answers " + std::to_string(c.answers.size()));
        const QString folder = folders.pcPath(QStringLiteral("Set"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/deep")));
        ASSERT_TRUE(LibSceneTest::writeBytes(folder + QStringLiteral("/deep/") + QLatin1String(c.file), "x"));
        (void)page->refreshPCFolder();
        questions.clear();
        answers = c.answers;
        focus(page->fileTable());
        selectNamed(page->fileTable(), {QStringLiteral("Set")}, 1);
        QTest::keyClick(page->fileTable(), Qt::Key_Delete);
        EXPECT_EQ(questions.size(), c.questions);
        EXPECT_EQ(QFileInfo::exists(folder), !c.deleted);
        (void)ZorvanEditorFileUtility::removePath(folder);
    }
}

TEST_F(ManagerWindow, LibraryCopyNamesFilesAfterTitlesAndProtectionBlocksCut)
{
    addLibraryItem(0, QStringLiteral("k.qzp"), "CH", QStringLiteral("Kick|Snare?"));
    addLibraryItem(0, QStringLiteral("p.qzp"), "CH", QStringLiteral("Locked"), QString(), QString(), true);
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    focus(table);
    selectNamed(table, {QStringLiteral("Kick|Snare?")}, 1);
    EXPECT_TRUE(form().actionCut->isEnabled());
    EXPECT_TRUE(form().actionDelete->isEnabled());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ZorvanEditorFileClipboard::instance().items().size(), 1);
    EXPECT_EQ(ZorvanEditorFileClipboard::instance().items().first().second, QStringLiteral("Kick_Snare_.qzp"));
    selectNamed(table, {QStringLiteral("Kick|Snare?"), QStringLiteral("Locked")}, 1);
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_FALSE(form().actionCut->isEnabled());
    EXPECT_FALSE(form().actionDelete->isEnabled());
    // Pasted into the PC folder under its title's name.
    focus(page->fileTable());
    QTest::keyClick(page->fileTable(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Kick_Snare_.qzp"))));
}

// A cut of console items completes through the bank's list: refused while
// the folders are synchronised, the item, its list entry and the clipboard
// stay and no copy is left in the PC folder.
TEST_F(ManagerWindow, ACutFromTheConsoleMovesThroughTheListOrStays)
{
    addLibraryItem(0, QStringLiteral("k.qzp"), "CH", QStringLiteral("Kick"));
    addLibraryItem(0, QStringLiteral("s.qzp"), "CH", QStringLiteral("Snare"));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "during a synchronisation" : "free");
        focus(table);
        selectNamed(table, {QStringLiteral("Kick")}, 1);
        QTest::keyClick(table, Qt::Key_X, Qt::ControlModifier);
        ASSERT_TRUE(ZorvanEditorFileClipboard::instance().isCut());
        setSyncPending("LibraryList", pending);
        focus(page->fileTable());
        QTest::keyClick(page->fileTable(), Qt::Key_V, Qt::ControlModifier);
        setSyncPending("LibraryList", false);
        EXPECT_EQ(QFileInfo::exists(folders.pcPath(QStringLiteral("Kick.qzp"))), !pending);
        EXPECT_EQ(QFileInfo::exists(QDir(libraryBank(0)).filePath(QStringLiteral("k.qzp"))), pending);
        EXPECT_EQ(libraryHandle(0, QStringLiteral("k.qzp")).isValid(), pending);
        EXPECT_EQ(ZorvanEditorFileClipboard::instance().hasItems(), pending);
        (void)page->refreshQZList();
    }
}

TEST_F(ManagerWindow, ScenesPasteAtTheSelectedNumberKeepingGaps)
{
    addScene(0, 20, QStringLiteral("Twenty"));
    addScene(0, 22, QStringLiteral("TwentyTwo"));
    addScene(0, 41, QStringLiteral("Old"));
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    focus(table);
    selectRows(table, {20, 21, 22});
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ZorvanEditorFileClipboard::instance().items().size(), 3);
    // Empty numbers only: Copy stays on, Cut and Delete go off.
    selectRows(table, {21});
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_FALSE(form().actionCut->isEnabled());
    EXPECT_FALSE(form().actionDelete->isEnabled());
    selectRows(table, {40});
    ASSERT_TRUE(form().actionPaste->isEnabled());
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(sceneEntry(0, 40).empty());
    EXPECT_TRUE(sceneEntry(0, 41).empty());
    EXPECT_FALSE(sceneEntry(0, 42).empty());
    EXPECT_TRUE(table->selectionModel()->isRowSelected(40, QModelIndex()));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(42, QModelIndex()));
    // A reload keeps the row numbers selected.
    (void)page->refreshQZList();
    EXPECT_TRUE(table->selectionModel()->isRowSelected(40, QModelIndex()));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(42, QModelIndex()));
}

TEST_F(ManagerWindow, PasteIsOffOverARangeOfProtectedScenes)
{
    addScene(0, 10, QStringLiteral("One"));
    addScene(0, 11, QStringLiteral("Two"));
    addScene(0, 50, QStringLiteral("Fifty"), true);
    addScene(0, 51, QStringLiteral("FiftyOne"), true);
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    focus(table);
    selectRows(table, {10, 11});
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    selectRows(table, {50});
    EXPECT_FALSE(form().actionPaste->isEnabled());
    // A protected scene may be copied, not cut or deleted.
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_FALSE(form().actionCut->isEnabled());
    EXPECT_FALSE(form().actionDelete->isEnabled());
    // The Library page, not shown, leaves the shared actions alone.
    (void)libraryPage()->updateMenus();
    EXPECT_FALSE(form().actionCut->isEnabled());
    EXPECT_TRUE(form().actionCopy->isEnabled());
    selectRows(table, {51});
    EXPECT_TRUE(form().actionPaste->isEnabled());
}

TEST_F(ManagerWindow, ShortcutsFollowTheFocus)
{
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("sub")));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    enterFolder(page, form().library.path, folders.pcPath(QStringLiteral("sub")));
    // Backspace in the path line edits it; in the PC table it goes up.
    form().library.path->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form().library.path, Qt::Key_Backspace);
    EXPECT_EQ(page->currentPCFolder(), QFileInfo(folders.pcPath(QStringLiteral("sub"))).absoluteFilePath());
    // With the focus in the path line every action is off.
    for (QAction* a : {form().actionNewFolder, form().actionCopy, form().actionCut, form().actionPaste,
                       form().actionDelete, form().actionSelect_All, form().actionExtract_qzf}) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    focus(page->fileTable());
    QTest::keyClick(page->fileTable(), Qt::Key_Backspace);
    EXPECT_EQ(page->currentPCFolder(), QFileInfo(folders.pc()).absoluteFilePath());
    // Ctrl+F moves to the focused pane's search field.
    QTest::keyClick(page->fileTable(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), std::string("ZORVAN::ZorvanEditorSearchLineEdit"));
}

// A PC library file dragged below the console table's rows is stored in
// the bank and marked there; a console item dragged onto a PC folder row
// lands in that folder under its title; a protected item dragged with
// Shift (a move) onto the PC pane stays in its bank.
TEST_F(ManagerWindow, DragsBetweenThePcFolderAndTheBank)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("bass.qzp")), "CH", QStringLiteral("Bass")));
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("Tour")));
    addLibraryItem(0, QStringLiteral("k.qzp"), "CH", QStringLiteral("Kick"));
    addLibraryItem(0, QStringLiteral("p.qzp"), "CH", QStringLiteral("Locked"), QString(), QString(), true);
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableView* pc = page->fileTable();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    (void)page->refreshQZList();

    focus(pc);
    selectNamed(pc, {QStringLiteral("bass.qzp")}, 1);
    dragRows(pc, rowNamed(*pc->model(), QStringLiteral("bass.qzp")), 2, bank, below(bank), Qt::ControlModifier);
    ASSERT_EQ(g_mwDrop.drags, 1);
    EXPECT_TRUE(g_mwDrop.moveAccepted);
    EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 3);
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("bass.qzp"))));
    const int bassRow = rowNamed(*bank->model(), QStringLiteral("Bass"));
    ASSERT_GE(bassRow, 0);
    EXPECT_TRUE(bank->selectionModel()->isRowSelected(bassRow, QModelIndex()));
    EXPECT_TRUE(bank->model()->index(bassRow, 0).data(Qt::CheckStateRole).toBool());

    focus(bank);
    selectNamed(bank, {QStringLiteral("Kick")}, 1);
    const int tour = rowNamed(*pc->model(), QStringLiteral("Tour"));
    const QPoint onTour = pc->visualRect(pc->model()->index(tour, 2)).center();
    dragRows(bank, rowNamed(*bank->model(), QStringLiteral("Kick")), 1, pc, onTour, Qt::ControlModifier);
    EXPECT_TRUE(g_mwDrop.dropAccepted);
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Tour/Kick.qzp"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(libraryBank(0)).filePath(QStringLiteral("k.qzp"))));

    selectNamed(bank, {QStringLiteral("Locked")}, 1);
    dragRows(bank, rowNamed(*bank->model(), QStringLiteral("Locked")), 1, pc, onTour, Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(QDir(libraryBank(0)).filePath(QStringLiteral("p.qzp"))));
}

}  // namespace
