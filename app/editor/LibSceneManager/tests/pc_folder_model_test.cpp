// The PC folder model of the library and scene manager: navigation (the
// drive list, the root, stale paths, the editor's data directory), the
// folder watch, the item files' headers read on the model's own thread,
// drag payloads from selected rows of a bare table view, and drops into the
// pane on real library and scene files of the QZ6, with the file API's
// fault hook over the drops.

#include "DragDrop/ZorvanEditorDragDrop.h"
#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "libscene_test_support.h"

#include "fsw_faultinject.h"
#include "zv_operation_log.h"

#include <QColor>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QMimeData>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using LibSceneTest::ItemFolders;
using LibSceneTest::rowOf;
using LibSceneTest::treeOf;
using ZORVAN::FileManagerDragItem;
using ZORVAN::ZorvanEditorAbstractFileModel;
using ZORVAN::ZorvanEditorFileManagerMimeData;
using ZORVAN::ZorvanEditorLibraryFileModel;
using ZORVAN::ZorvanEditorSceneFileModel;

// The application, a temporary folder, and that folder's "data" as the
// product's user-data root while it lives; no memory (no item is read).
class PcFolderNavigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)EdTest::app();
        ASSERT_TRUE(dir.isValid());
        previousRoot =
            ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(ZORVAN::ZorvanProductInfo::kDirRoot, false);
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data/Library/BankA"))));
        const QByteArray root = QFile::encodeName(path(QStringLiteral("data")));
        ZORVAN::ZorvanProductInfo::getInstance().setUserDataRoot(root.toStdString());
    }
    void TearDown() override { ZORVAN::ZorvanProductInfo::getInstance().setUserDataRoot(previousRoot); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    std::string previousRoot;
};

TEST_F(PcFolderNavigation, TheRootIsListedAgainAndTheDriveListHasNoParent)
{
    ZorvanEditorLibraryFileModel model;
    QSignalSpy reloads(&model, &ZorvanEditorAbstractFileModel::tableDataChanged);
    ASSERT_TRUE(model.setCurrentPath(QStringLiteral("/")));
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_TRUE(model.isWatching());
    EXPECT_TRUE(model.cdUp());
    EXPECT_EQ(model.currentPath(), QStringLiteral("/"));
    EXPECT_GT(model.rowCount(), 0);  // the root's folders, listed again

    ASSERT_TRUE(model.setCurrentPath(QString()));
    EXPECT_FALSE(model.isWatching());
    EXPECT_FALSE(model.cdUp());
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex name = model.index(0, ZorvanEditorLibraryFileModel::kColumnFileName);
    EXPECT_EQ(name.data().toString(), QStringLiteral("/"));
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_EQ(model.mimeData({model.index(0, ZorvanEditorLibraryFileModel::kColumnTitle)}), nullptr);

    // From the drive list a folder that is gone is entered, not watched, and
    // lists nothing.
    ASSERT_TRUE(model.setCurrentPath(path(QStringLiteral("gone"))));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    EXPECT_EQ(model.rowCount(), 0);
    // From a folder it is refused.
    ASSERT_TRUE(model.setCurrentPath(dir.path()));
    EXPECT_FALSE(model.setCurrentPath(path(QStringLiteral("gone"))));
    EXPECT_EQ(model.currentPath(), dir.path());
    // Up from a folder.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a/b"))));
    ASSERT_TRUE(model.setCurrentPath(path(QStringLiteral("a/b/"))));
    EXPECT_EQ(model.currentPath(), path(QStringLiteral("a/b")));
    EXPECT_TRUE(model.cdUp());
    EXPECT_EQ(model.currentPath(), path(QStringLiteral("a")));
}

TEST_F(PcFolderNavigation, StalePathsClimbToTheNearestUsableFolder)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data2/x"))));
    ZorvanEditorLibraryFileModel model;
    const struct {
        QString in;
        QString out;
        bool changed;
    } rows[] = {
        {path(QStringLiteral("gone/a/b")), dir.path(), true},
        {dir.path(), dir.path(), false},
        {path(QStringLiteral("data2/x")), path(QStringLiteral("data2/x")), false},
        {path(QStringLiteral("data/Library/BankA")), dir.path(), true},
        {path(QStringLiteral("DATA/Library/BankA")), dir.path(), true},
        {QString(), QString(), false},
        {QStringLiteral("/nonexistent-zv-root/a/b"), QStringLiteral("/"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        QString p = row.in;
        EXPECT_EQ(model.adjustPath(p), row.changed);
        EXPECT_EQ(p, row.out);
    }
}

// The data-directory test compares whole path components: a sibling whose
// name begins with the data folder's name is an ordinary folder.
TEST_F(PcFolderNavigation, TheDataDirectoryIsNeverEnteredButItsSiblingsAre)
{
    for (const char* sibling : {"data2", "data-old", "dat"}) {
        ASSERT_TRUE(QDir().mkpath(path(QString::fromUtf8(sibling))));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("data/Library"))).constData(),
                        QFile::encodeName(path(QStringLiteral("shortcut"))).constData()),
              0);
    const struct {
        const char* name;
        bool entered;
    } rows[] = {
        {"data", false},     {"data/Library/BankA", false}, {"DATA/Library", false}, {"Data", false},
        {"shortcut", false}, {"data2", true},               {"data-old", true},      {"dat", true},
    };
    for (const bool fromDrives : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (fromDrives ? " from the drive list" : ""));
            ZorvanEditorLibraryFileModel model;
            ASSERT_TRUE(model.setCurrentPath(fromDrives ? QString() : dir.path()));
            const QString before = model.currentPath();
            EXPECT_EQ(model.setCurrentPath(path(QString::fromUtf8(row.name))), row.entered);
            EXPECT_EQ(model.currentPath(), row.entered ? path(QString::fromUtf8(row.name)) : before);
            EXPECT_EQ(ZorvanEditorAbstractFileModel::isInDataDirectory(path(QString::fromUtf8(row.name))),
                      !row.entered);
        }
    }
}

TEST_F(PcFolderNavigation, OneChangeNoticeGivesOneReloadRequest)
{
    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(dir.path()));
    QSignalSpy reloads(&model, &ZorvanEditorAbstractFileModel::tableDataChanged);
    model.onDirectoryUpdated(dir.path());
    EXPECT_EQ(reloads.count(), 1);
    // A change of the folder arrives through the watch.
    reloads.clear();
    ASSERT_TRUE(LibSceneTest::writeBytes(path(QStringLiteral("new.qzp")), "x"));
    EXPECT_TRUE(reloads.wait(10000));
    // Nothing is heard once the watch ended, not even a notice of the
    // folder that was on its way.
    ASSERT_TRUE(model.stopWatching());
    EXPECT_FALSE(model.stopWatching());
    EXPECT_FALSE(model.isWatching());
    reloads.clear();
    ASSERT_TRUE(LibSceneTest::writeBytes(path(QStringLiteral("other.qzp")), "x"));
    QCoreApplication::processEvents();
    model.onDirectoryUpdated(dir.path());
    EXPECT_EQ(reloads.count(), 0);
    // Watching again, the folder is heard again; a notice of another
    // folder is not the shown folder's.
    ASSERT_TRUE(model.startWatching(false));
    EXPECT_TRUE(model.isWatching());
    model.onDirectoryUpdated(path(QStringLiteral("elsewhere")));
    EXPECT_EQ(reloads.count(), 0);
    ASSERT_TRUE(LibSceneTest::writeBytes(path(QStringLiteral("third.qzp")), "x"));
    EXPECT_TRUE(reloads.wait(10000));
}

// Stopping the watch keeps the folder watcher (ending it would wait on the
// kernel, on the GUI thread, at every page switch): one watcher for the
// model's life, watching the shown folder or nothing.
TEST_F(PcFolderNavigation, StoppingTheWatchKeepsTheWatcherWatchingNothing)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(dir.path()));
    const QList<QFileSystemWatcher*> first = model.findChildren<QFileSystemWatcher*>();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first()->directories(), QStringList{dir.path()});
    ASSERT_TRUE(model.stopWatching());
    ASSERT_EQ(model.findChildren<QFileSystemWatcher*>(), first);
    EXPECT_TRUE(first.first()->directories().isEmpty());
    ASSERT_TRUE(model.setCurrentPath(path(QStringLiteral("a"))));
    ASSERT_EQ(model.findChildren<QFileSystemWatcher*>(), first);
    EXPECT_EQ(first.first()->directories(), QStringList{path(QStringLiteral("a"))});
    // The drive list is never watched.
    ASSERT_TRUE(model.setCurrentPath(QString()));
    ASSERT_EQ(model.findChildren<QFileSystemWatcher*>(), first);
    EXPECT_TRUE(first.first()->directories().isEmpty());
}

// --------------------------------------------------------------------------

// Real item files of the QZ6 in the PC folder: library files, a folder with
// a file in it, and a scene file.
class PcFolderDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(folders.result, 0u);
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Lead.qzp")), "CH", "Lead"));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Bass.qzp")), "CH", "Bass"));
        ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Takes"))));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Takes/Keys.qzp")), "CH", "Keys"));
        ASSERT_TRUE(model.setCurrentPath(folders.pc()));
        ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
        ASSERT_EQ(model.rowCount(), 3);
    }
    QModelIndex titleOf(const QString& name) const
    {
        return model.index(rowOf(model, name), ZorvanEditorLibraryFileModel::kColumnTitle);
    }
    // The model's own payload of the rows named.
    std::unique_ptr<QMimeData> payloadOf(const QStringList& names) const
    {
        QModelIndexList indexes;
        for (const QString& n : names) {
            indexes << titleOf(n);
        }
        return std::unique_ptr<QMimeData>(model.mimeData(indexes));
    }
    static std::unique_ptr<QMimeData> handMade(int kind, const QList<FileManagerDragItem>& items)
    {
        auto payload = std::make_unique<ZorvanEditorFileManagerMimeData>();
        (void)payload->setItems(kind, items);
        return payload;
    }
    static FileManagerDragItem item(const QString& path, const QString& name, bool locked = false)
    {
        FileManagerDragItem i;
        i.path = path;
        i.name = name;
        i.isProtected = locked;
        return i;
    }

    ItemFolders folders;
    ZorvanEditorLibraryFileModel model;
};

TEST_F(PcFolderDrops, SelectedRowsOfABareTableViewBecomeAPayload)
{
    QTableView view;
    view.setModel(&model);
    view.resize(900, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A click on a row's title, then a click with Ctrl on another's comment:
    // two rows whose cells make the drag column's indexes.
    const QModelIndex lead = titleOf(QStringLiteral("Lead.qzp"));
    const QModelIndex takes =
        model.index(rowOf(model, QStringLiteral("Takes")), ZorvanEditorLibraryFileModel::kColumnComment);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(lead).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, view.visualRect(takes).center());
    std::unique_ptr<QMimeData> data(model.mimeData(view.selectionModel()->selectedIndexes()));
    const auto* payload = qobject_cast<const ZorvanEditorFileManagerMimeData*>(data.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->kind, ZorvanEditorFileManagerMimeData::kKindPC);
    EXPECT_TRUE(payload->formats().isEmpty());
    QStringList seen;
    for (const FileManagerDragItem& i : payload->items()) {
        EXPECT_FALSE(i.isProtected);
        EXPECT_EQ(QFileInfo(i.path).fileName(), i.name);
        EXPECT_EQ(QFileInfo(i.path).absolutePath(), folders.pc());
        seen << i.name;
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Lead.qzp"), QStringLiteral("Takes")}));
    // No counted row, no payload.
    EXPECT_EQ(model.mimeData({model.index(0, ZorvanEditorLibraryFileModel::kColumnDate)}), nullptr);
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST_F(PcFolderDrops, CopiesIntoTheOwnFolderGetFreeNames)
{
    std::unique_ptr<QMimeData> data = payloadOf({QStringLiteral("Lead.qzp"), QStringLiteral("Takes")});
    ASSERT_NE(data, nullptr);
    QSignalSpy dropped(&model, &ZorvanEditorAbstractFileModel::droppedFile);
    ASSERT_TRUE(model.canDropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    ASSERT_EQ(dropped.count(), 1);
    const QStringList made = dropped.first().first().toStringList();
    EXPECT_EQ(made, (QStringList{folders.pcPath(QStringLiteral("Lead (2).qzp")),
                                 folders.pcPath(QStringLiteral("Takes (2)"))}));
    EXPECT_EQ(LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Lead (2).qzp"))),
              LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Lead.qzp"))));
    EXPECT_EQ(treeOf(folders.pcPath(QStringLiteral("Takes (2)"))), treeOf(folders.pcPath(QStringLiteral("Takes"))));

    // A scene whose name holds two dots keeps only its last suffix.
    ZorvanEditorSceneFileModel scenes;
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Live.take.qzs")), QStringLiteral("Live")));
    ASSERT_TRUE(scenes.setCurrentPath(folders.pc()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(scenes));
    std::unique_ptr<QMimeData> scene(
        scenes.mimeData({scenes.index(rowOf(scenes, QStringLiteral("Live.take.qzs")), 2)}));
    ASSERT_TRUE(scenes.dropMimeData(scene.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Live (2).qzs"))));
}

// The actions of a PC payload: a move (Shift, or no modifier: Link) only
// onto a folder row; a copy anywhere. Rows -1 and past the end are empty
// space.
TEST_F(PcFolderDrops, APcPayloadMovesOnlyOntoAFolderRow)
{
    const struct {
        const char* name;
        Qt::DropAction action;
        bool onFolder;
        int rowPastEnd;  // 0: the folder row or -1; 1: a row past the end
        bool accepted;
        bool moved;
    } rows[] = {
        {"Link over empty space", Qt::LinkAction, false, 0, false, false},
        {"Link past the end", Qt::LinkAction, false, 1, false, false},
        {"Move over empty space", Qt::MoveAction, false, 0, false, false},
        {"Link onto a folder", Qt::LinkAction, true, 0, true, true},
        {"Move onto a folder", Qt::MoveAction, true, 0, true, true},
        {"Copy onto a folder", Qt::CopyAction, true, 0, true, false},
        {"Ignore", Qt::IgnoreAction, true, 0, false, false},
        {"TargetMove", Qt::TargetMoveAction, true, 0, false, false},
    };
    int caseNumber = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder of its own for each case.
        const QString folder = folders.pcPath(QStringLiteral("case%1").arg(++caseNumber));
        const QString lead = QDir(folder).filePath(QStringLiteral("Lead.qzp"));
        const QString moved = QDir(folder).filePath(QStringLiteral("Takes/Lead.qzp"));
        ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("Takes"))));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(lead, "CH", "Lead"));
        ZorvanEditorLibraryFileModel pane;
        ASSERT_TRUE(pane.setCurrentPath(folder));
        ASSERT_TRUE(LibSceneTest::refreshAndRead(pane));
        std::unique_ptr<QMimeData> data(pane.mimeData({pane.index(rowOf(pane, QStringLiteral("Lead.qzp")), 2)}));
        ASSERT_NE(data, nullptr);
        const int target =
            row.onFolder ? rowOf(pane, QStringLiteral("Takes")) : (row.rowPastEnd != 0 ? pane.rowCount() : -1);
        const auto before = treeOf(folder);
        QSignalSpy dropped(&pane, &ZorvanEditorAbstractFileModel::droppedFile);
        EXPECT_EQ(pane.canDropMimeData(data.get(), row.action, target, 0, QModelIndex()), row.accepted);
        EXPECT_EQ(pane.dropMimeData(data.get(), row.action, target, 0, QModelIndex()), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(dropped.count(), 0);
            EXPECT_EQ(treeOf(folder), before);
            continue;
        }
        ASSERT_EQ(dropped.count(), 1);
        EXPECT_EQ(dropped.first().first().toStringList(), QStringList{moved});
        EXPECT_TRUE(QFileInfo::exists(moved));
        EXPECT_EQ(QFileInfo::exists(lead), !row.moved);
    }
}

// A bare view passes a drop onto a row as row -1 with the row's index as
// parent.
TEST_F(PcFolderDrops, ADropOntoARowOfABareViewNamesItsFolder)
{
    std::unique_ptr<QMimeData> data = payloadOf({QStringLiteral("Lead.qzp")});
    const QModelIndex takes = model.index(rowOf(model, QStringLiteral("Takes")), 1);
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::LinkAction, -1, -1, takes));
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Takes/Lead.qzp"))));
    EXPECT_FALSE(QFileInfo::exists(folders.pcPath(QStringLiteral("Lead.qzp"))));
}

TEST_F(PcFolderDrops, AFolderMovedOntoItsOwnPlaceAnswersFalseAndEmitsNothing)
{
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Takes/Sub"))));
    std::unique_ptr<QMimeData> data =
        handMade(ZorvanEditorFileManagerMimeData::kKindPC,
                 {item(folders.pcPath(QStringLiteral("Takes/Sub")), QStringLiteral("Sub"))});
    const int takes = rowOf(model, QStringLiteral("Takes"));
    const auto before = treeOf(folders.root());
    QSignalSpy dropped(&model, &ZorvanEditorAbstractFileModel::droppedFile);
    ASSERT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, takes, 0, QModelIndex()));
    EXPECT_FALSE(model.dropMimeData(data.get(), Qt::MoveAction, takes, 0, QModelIndex()));
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(treeOf(folders.root()), before);
    // A PC item that is the target folder itself refuses the whole drop.
    std::unique_ptr<QMimeData> self =
        handMade(ZorvanEditorFileManagerMimeData::kKindPC,
                 {item(folders.pcPath(QStringLiteral("Takes")), QStringLiteral("Takes"))});
    EXPECT_FALSE(model.canDropMimeData(self.get(), Qt::CopyAction, takes, 0, QModelIndex()));
}

// Console payloads (built here by hand as the console tables make them):
// a protected item is never moved but may be copied; without modifier
// (Link) they are copied; gaps travel along and are skipped.
TEST_F(PcFolderDrops, ProtectedConsoleItemsAreCopiedButNeverMoved)
{
    const QString bank = QDir(folders.dataRoot()).filePath(QStringLiteral("Library/BankA"));
    ASSERT_TRUE(QDir().mkpath(bank));
    const QString stored = QDir(bank).filePath(QStringLiteral("0123456789ABCDEF0123456789ABCDEF.qzp"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(stored, "CH", "Vocal: Main", QString(), QString(), true));
    const QString name =
        ZORVAN::ZorvanEditorDragDrop::fileNameForTitle(QStringLiteral("Vocal: Main"), QStringLiteral(".qzp"));
    std::unique_ptr<QMimeData> data = handMade(ZorvanEditorFileManagerMimeData::kKindConsoleLibrary,
                                               {item(QString(), QString()), item(stored, name, true)});
    const auto before = treeOf(folders.root());
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_FALSE(model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(treeOf(folders.root()), before);
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        ASSERT_TRUE(model.canDropMimeData(data.get(), action, -1, -1, QModelIndex()));
        ASSERT_TRUE(model.dropMimeData(data.get(), action, -1, -1, QModelIndex()));
    }
    EXPECT_EQ(LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Vocal_ Main.qzp"))),
              LibSceneTest::readBytes(stored));
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Vocal_ Main (2).qzp"))));
    EXPECT_TRUE(QFileInfo::exists(stored));
}

TEST_F(PcFolderDrops, ForeignPayloadsAndNamesThatLeaveTheFolderAreRefused)
{
    const auto before = treeOf(folders.root());
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(folders.pcPath(QStringLiteral("Lead.qzp")))});
    const int takes = rowOf(model, QStringLiteral("Takes"));
    for (const QMimeData* data : {static_cast<const QMimeData*>(&urls), static_cast<const QMimeData*>(nullptr)}) {
        for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
            for (const int row : {-1, 0, takes, model.rowCount()}) {
                EXPECT_FALSE(model.canDropMimeData(data, action, row, 0, QModelIndex()));
                EXPECT_FALSE(model.dropMimeData(data, action, row, 0, QModelIndex()));
            }
        }
    }
    EXPECT_EQ(treeOf(folders.root()), before);
    // A hand-made payload naming a place outside the target: the item
    // fails, nothing is written outside.
    for (const char* name : {"../escape.qzp", "sub/escape.qzp", "..", ""}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QMimeData> data =
            handMade(ZorvanEditorFileManagerMimeData::kKindConsoleLibrary,
                     {item(folders.pcPath(QStringLiteral("Takes/Keys.qzp")), QString::fromUtf8(name))});
        EXPECT_FALSE(model.dropMimeData(data.get(), Qt::CopyAction, takes, 0, QModelIndex()));
        EXPECT_EQ(treeOf(folders.root()), before);
    }
    // At the drive list there is no target folder.
    ASSERT_TRUE(model.setCurrentPath(QString()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    std::unique_ptr<QMimeData> lead =
        handMade(ZorvanEditorFileManagerMimeData::kKindConsoleLibrary,
                 {item(folders.pcPath(QStringLiteral("Lead.qzp")), QStringLiteral("Lead.qzp"))});
    EXPECT_FALSE(model.canDropMimeData(lead.get(), Qt::CopyAction, -1, 0, QModelIndex()));
}

// The fault hook over drops: each run ends with the files as before (and
// false) or as after (and true).
// A copy the disk refuses tells which file and why, on the Log screen's
// operation log.
TEST_F(PcFolderDrops, ACopyTheDiskRefusesNamesTheFileAndTheReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    std::unique_ptr<QMimeData> data = payloadOf({QStringLiteral("Lead.qzp")});
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, folders.pcPath(QStringLiteral("Takes")).toStdString(), FSW_STEP_ALL,
                           FSW_E_DISK_FULL);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        EXPECT_FALSE(model.dropMimeData(data.get(), Qt::CopyAction, rowOf(model, QStringLiteral("Takes")), 0,
                                        QModelIndex()));
    }
    EXPECT_GT(plan.failures.load(), 0u);
    const std::vector<std::string> lines = log.linesWith("cannot copy to");
    ASSERT_EQ(lines.size(), 1u);
    const std::string head = "[E] ZorvanEditorAbstractFileModel::dropMimeData - cannot copy to \"" +
                             folders.pcPath(QStringLiteral("Takes/Lead.qzp")).toStdString() + "\": ";
    EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(std::strerror(ENOSPC)), std::string::npos) << lines[0];
}

TEST_F(PcFolderDrops, EveryFailedStepOfADropLeavesTheStateBeforeOrAfter)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    struct Case {
        const char* name;
        QStringList rows;
        Qt::DropAction action;
        const char* target;  // a folder row, or null for empty space
    };
    const Case cases[] = {
        {"copy a file and a folder", {QStringLiteral("Lead.qzp"), QStringLiteral("Takes")}, Qt::CopyAction, nullptr},
        {"move a file into a folder", {QStringLiteral("Bass.qzp")}, Qt::LinkAction, "Takes"},
        {"copy a folder into a folder", {QStringLiteral("Sets")}, Qt::CopyAction, "Takes"},
    };
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Sets/Inner"))));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Sets/Inner/Pad.qzp")), "CH", "Pad"));
    const auto original = treeOf(folders.pc());
    // Puts the PC folder back as it was at the start.
    auto restore = [&] {
        ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(folders.pc()));
        ASSERT_TRUE(QDir().mkpath(folders.pc()));
        for (auto it = original.begin(); it != original.end(); ++it) {
            const QString p = folders.pcPath(it.key());
            if (it.value() == "<dir>") {
                ASSERT_TRUE(QDir().mkpath(p));
            } else {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(p).absolutePath()));
                ASSERT_TRUE(LibSceneTest::writeBytes(p, it.value()));
            }
        }
        ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    };
    auto drop = [&](const Case& c) {
        QModelIndexList indexes;
        for (const QString& n : c.rows) {
            indexes << titleOf(n);
        }
        std::unique_ptr<QMimeData> data(model.mimeData(indexes));
        const int row = c.target != nullptr ? rowOf(model, QString::fromUtf8(c.target)) : -1;
        return model.dropMimeData(data.get(), c.action, row, 0, QModelIndex());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        fsw_faultPlan counter;
        {
            FswFaultScope scope(&counter);
            ASSERT_TRUE(scope.installed());
            ASSERT_TRUE(drop(c));
        }
        const auto after = treeOf(folders.pc());
        ASSERT_NE(after, original);
        const std::uint32_t steps = counter.steps.load();
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(n);
            restore();
            fsw_faultPlan plan;
            plan.failAt = n;
            bool result = false;
            {
                FswFaultScope scope(&plan);
                result = drop(c);
            }
            const auto state = treeOf(folders.pc());
            if (result) {
                EXPECT_EQ(state, after);
            } else if (c.rows.size() == 1) {
                EXPECT_EQ(state, original);
            } else {
                // Of several items each is done whole or not at all: the
                // state holds the original and the whole of one copy.
                auto withOne = [&](const QString& made) {
                    QMap<QString, QByteArray> expected = original;
                    for (auto it = after.begin(); it != after.end(); ++it) {
                        if (it.key() == made || it.key().startsWith(made + QLatin1Char('/'))) {
                            expected.insert(it.key(), it.value());
                        }
                    }
                    return expected;
                };
                EXPECT_TRUE(state == withOne(QStringLiteral("Lead (2).qzp")) ||
                            state == withOne(QStringLiteral("Takes (2)")));
            }
        }
    }
}

// A PC folder of library files whose headers the model reads on a thread
// of its own: copies of one file make folders of hundreds of files quickly.
class PcFolderHeaders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(folders.result, 0u); }
    // count copies of one library file titled title, named stem0.qzp,
    // stem1.qzp, ... in folder.
    static void copies(const QString& folder, const QString& stem, int count, const QString& title)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString first = QDir(folder).filePath(stem + QStringLiteral("0.qzp"));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(first, "CH", title));
        for (int i = 1; i < count; ++i) {
            ASSERT_TRUE(QFile::copy(first, QDir(folder).filePath(stem + QString::number(i) + QStringLiteral(".qzp"))));
        }
    }
    // The rows dataChanged named since the spy began.
    static QSet<int> changedRows(const QSignalSpy& spy)
    {
        QSet<int> rows;
        for (const QList<QVariant>& call : spy) {
            const QModelIndex top = call.at(0).toModelIndex();
            const QModelIndex bottom = call.at(1).toModelIndex();
            EXPECT_EQ(top.column(), 0);
            for (int r = top.row(); r <= bottom.row(); ++r) {
                rows.insert(r);
            }
        }
        return rows;
    }

    ItemFolders folders;
};

// The listing shows every row at once, before any header is read: the item
// files' cells stay empty, their header cells cannot be edited and writes
// to them are refused (a protected file is not known as such yet). Then the
// headers come, each batch's rows filled (dataChanged over them) before
// headersArrived, the last one telling that all are in: titles, the
// protection (greyed, locked), a damaged file's row empty but read. A
// listing of the unchanged folder keeps the headers read; a file changed
// since is read again.
TEST_F(PcFolderHeaders, TheRowsShowAtOnceAndTheHeadersFillThemInBatches)
{
    ASSERT_NO_FATAL_FAILURE(copies(folders.pc(), QStringLiteral("Item"), 300, QStringLiteral("Kick")));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Locked.qzp")), "CH",
                                              QStringLiteral("Locked"), QString(), QString(), true));
    const QByteArray whole = LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Item0.qzp")));
    ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("Damaged.qzp")), whole.left(whole.size() / 2)));
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Takes"))));
    ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("Show.qzf")), "project"));
    const QByteArray locked = LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Locked.qzp")));

    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(folders.pc()));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy arrived(&model, &ZorvanEditorAbstractFileModel::headersArrived);
    // The order of the two signals, as they come.
    QStringList order;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&order] { order << QStringLiteral("rows"); });
    QObject::connect(&model, &ZorvanEditorAbstractFileModel::headersArrived,
                     [&order] { order << QStringLiteral("arrived"); });
    ASSERT_TRUE(model.refresh());
    // No event has run yet: the rows are there, no header is.
    ASSERT_EQ(model.rowCount(), 304);
    EXPECT_EQ(model.headersPending(), 302);
    const QModelIndex lockedTitle = model.index(rowOf(model, QStringLiteral("Locked.qzp")), 2);
    const QModelIndex lockedProtect = model.index(lockedTitle.row(), ZorvanEditorLibraryFileModel::kColumnProtect);
    EXPECT_FALSE(lockedTitle.data().isValid());
    EXPECT_FALSE(model.flags(lockedTitle) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.isProtected(lockedTitle));
    EXPECT_FALSE(model.setData(lockedTitle, QStringLiteral("Changed")));
    EXPECT_FALSE(model.setData(lockedProtect, 0u));
    EXPECT_EQ(model.toggleProtect(lockedProtect), 0);
    EXPECT_EQ(LibSceneTest::readBytes(folders.pcPath(QStringLiteral("Locked.qzp"))), locked);
    // The folder and the project file have nothing to read.
    EXPECT_EQ(model.index(rowOf(model, QStringLiteral("Takes")), 1).data().toString(), QStringLiteral("Takes"));
    EXPECT_TRUE(model.flags(model.index(rowOf(model, QStringLiteral("Show.qzf")), 1)) & Qt::ItemIsEditable);

    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));
    EXPECT_EQ(model.headersPending(), 0);
    ASSERT_GE(arrived.count(), 1);
    EXPECT_TRUE(arrived.last().at(0).toBool());
    for (int i = 0; i + 1 < arrived.count(); ++i) {
        EXPECT_FALSE(arrived.at(i).at(0).toBool()) << "batch " << i;
    }
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), QStringLiteral("rows"));
    EXPECT_EQ(order.last(), QStringLiteral("arrived"));
    // Every item file's row was named by a dataChanged, nothing else.
    QSet<int> items;
    for (int r = 0; r < model.rowCount(); ++r) {
        if (QFileInfo(model.index(r, 0).data(ZorvanEditorAbstractFileModel::kFilePathRole).toString()).suffix() ==
            QLatin1String("qzp")) {
            items.insert(r);
        }
    }
    EXPECT_TRUE(changedRows(changed).contains(items));
    for (int i = 0; i < 300; i += 37) {
        SCOPED_TRACE(i);
        const QModelIndex title = model.index(rowOf(model, QStringLiteral("Item%1.qzp").arg(i)), 2);
        EXPECT_EQ(title.data().toString(), QStringLiteral("Kick"));
        EXPECT_TRUE(model.flags(title) & Qt::ItemIsEditable);
    }
    EXPECT_EQ(lockedTitle.data().toString(), QStringLiteral("Locked"));
    EXPECT_TRUE(model.isProtected(lockedTitle));
    EXPECT_EQ(lockedTitle.data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#CCCCCC")));
    EXPECT_FALSE(model.flags(lockedTitle) & Qt::ItemIsEditable);
    const QModelIndex damaged = model.index(rowOf(model, QStringLiteral("Damaged.qzp")), 2);
    EXPECT_FALSE(damaged.data().isValid());
    EXPECT_EQ(model.index(damaged.row(), ZorvanEditorLibraryFileModel::kColumnProtect).data().toInt(), 0);
    EXPECT_FALSE(model.setData(damaged, QStringLiteral("Mended")));
    // Now the protection is known: it is switched.
    EXPECT_TRUE(model.setData(lockedProtect, 0u));
    EXPECT_FALSE(model.isProtected(lockedTitle));

    // The same folder again: what was read stays, nothing is read again,
    // but for a file changed since.
    const QString changedFile = folders.pcPath(QStringLiteral("Item7.qzp"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(changedFile, "CH", QStringLiteral("Snare")));
    {
        QFile file(changedFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(model.refresh());
    EXPECT_EQ(model.headersPending(), 1);
    EXPECT_EQ(model.index(rowOf(model, QStringLiteral("Item8.qzp")), 2).data().toString(), QStringLiteral("Kick"));
    EXPECT_FALSE(model.index(rowOf(model, QStringLiteral("Item7.qzp")), 2).data().isValid());
    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));
    EXPECT_EQ(model.index(rowOf(model, QStringLiteral("Item7.qzp")), 2).data().toString(), QStringLiteral("Snare"));
}

// The Qt main thread takes of a listing only what the listing gave: with
// the reading stopped and the folder gone, every row still answers its
// name, the icon of its kind, whether it is a folder and its flags (a name
// not looked at yet counts as writable), and a sort still puts its folders
// first.
TEST_F(PcFolderHeaders, TheRowsAnswerFromTheListingAloneWithoutLookingAtTheirFiles)
{
    const QString shown = folders.pcPath(QStringLiteral("shown"));
    ASSERT_NO_FATAL_FAILURE(copies(shown, QStringLiteral("Item"), 3, QStringLiteral("Kick")));
    ASSERT_TRUE(QDir().mkpath(QDir(shown).filePath(QStringLiteral("Takes"))));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(shown).filePath(QStringLiteral("Show.qzf")), "project"));
    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(shown));
    ASSERT_TRUE(model.refresh());
    model.stopReadingHeaders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReadingHeaders(); }));
    (void)model.stopWatching();
    ASSERT_TRUE(QDir(shown).removeRecursively());
    ASSERT_EQ(model.rowCount(), 5);
    QFileIconProvider provider;
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex name = model.index(r, ZorvanEditorLibraryFileModel::kColumnFileName);
        SCOPED_TRACE(name.data().toString().toStdString());
        const bool folder = name.data().toString() == QLatin1String("Takes");
        EXPECT_EQ(name.data(ZorvanEditorAbstractFileModel::kFolderRole).toBool(), folder);
        const QIcon icon = name.data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(image(icon), image(provider.icon(folder ? QFileIconProvider::Folder : QFileIconProvider::File)));
        EXPECT_TRUE(model.flags(name) & Qt::ItemIsEditable);
    }
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(ZorvanEditorLibraryFileModel::kColumnFileName);
    sort.setSourceModel(&model);
    sort.sort(ZorvanEditorLibraryFileModel::kColumnFileName, Qt::DescendingOrder);
    EXPECT_EQ(sort.index(0, ZorvanEditorLibraryFileModel::kColumnFileName).data().toString(), QStringLiteral("Takes"));
}

// The reading thread also looks whether each row may be written: a name, or
// an item file's header, that the user may not write cannot be edited once
// it has looked.
TEST_F(PcFolderHeaders, TheReadingThreadTellsWhichRowsMayBeWritten)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write every file";
    }
    ASSERT_NO_FATAL_FAILURE(copies(folders.pc(), QStringLiteral("Item"), 2, QStringLiteral("Kick")));
    const QString locked = folders.pcPath(QStringLiteral("Item1.qzp"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(folders.pc()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReadingHeaders(); }));
    QCoreApplication::processEvents();
    const int open = rowOf(model, QStringLiteral("Item0.qzp"));
    const int closed = rowOf(model, QStringLiteral("Item1.qzp"));
    using Lib = ZorvanEditorLibraryFileModel;
    for (const int column : {Lib::kColumnFileName, Lib::kColumnTitle}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(model.flags(model.index(open, column)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model.flags(model.index(closed, column)) & Qt::ItemIsEditable);
    }
    (void)QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The folder changes while its headers are read: the rows are the new
// folder's and only its headers fill them; nothing of the old folder's
// reading reaches the model, also once the reading thread is idle.
TEST_F(PcFolderHeaders, AFolderChangedWhileItsHeadersAreReadShowsOnlyTheNewOne)
{
    const QString old = folders.pcPath(QStringLiteral("old"));
    const QString fresh = folders.pcPath(QStringLiteral("new"));
    ASSERT_NO_FATAL_FAILURE(copies(old, QStringLiteral("Old"), 400, QStringLiteral("Old")));
    ASSERT_NO_FATAL_FAILURE(copies(fresh, QStringLiteral("New"), 3, QStringLiteral("New")));
    ZorvanEditorLibraryFileModel model;
    ASSERT_TRUE(model.setCurrentPath(old));
    ASSERT_TRUE(model.refresh());
    ASSERT_EQ(model.rowCount(), 400);
    ASSERT_TRUE(model.setCurrentPath(fresh));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.refresh());
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReadingHeaders(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headersPending(), 0);
    for (int r = 0; r < model.rowCount(); ++r) {
        EXPECT_EQ(model.index(r, 2).data().toString(), QStringLiteral("New")) << r;
        EXPECT_TRUE(model.index(r, 0).data(ZorvanEditorAbstractFileModel::kFilePathRole).toString().startsWith(fresh));
    }
    for (const int r : changedRows(changed)) {
        EXPECT_LT(r, 3);
    }
}

// The shown folder changes while the pane shows it: files go and come while
// the first headers are still being read, a folder comes, then an item
// file is written anew in place and another goes. The model follows the
// folder row by row, never reset and never asking for a reload: its rows
// end as the folder's entries, sorted by the proxy into their places
// (the folder first), every header read (the rewritten file's anew), and
// the mark of a row that stays is kept.
TEST_F(PcFolderHeaders, TheWatchedFolderIsFollowedRowByRow)
{
    using Lib = ZorvanEditorLibraryFileModel;
    ASSERT_NO_FATAL_FAILURE(copies(folders.pc(), QStringLiteral("Item"), 300, QStringLiteral("Kick")));
    ZorvanEditorLibraryFileModel model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(Lib::kColumnFileName);
    sort.setSourceModel(&model);
    ASSERT_TRUE(model.setCurrentPath(folders.pc()));
    ASSERT_TRUE(model.refresh());
    sort.sort(Lib::kColumnFileName);
    const int marked = rowOf(model, QStringLiteral("Item5.qzp"));
    ASSERT_TRUE(model.setData(model.index(marked, 0), Qt::Checked, Qt::CheckStateRole));
    QSignalSpy reloads(&model, &ZorvanEditorAbstractFileModel::tableDataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    // The folder's entries as the proxy sorts them: folders first, then
    // the names without regard to case.
    const auto expected = [&] {
        const QDir pc(folders.pc());
        QStringList names = pc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        names += pc.entryList({QStringLiteral("*.qzp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        return names;
    };
    const auto shown = [&] {
        QStringList names;
        for (int row = 0; row < sort.rowCount(); ++row) {
            names << sort.index(row, Lib::kColumnFileName).data().toString();
        }
        return names;
    };

    for (int i = 100; i < 200; ++i) {
        ASSERT_TRUE(QFile::remove(folders.pcPath(QStringLiteral("Item%1.qzp").arg(i))));
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(QFile::copy(folders.pcPath(QStringLiteral("Item0.qzp")),
                                folders.pcPath(QStringLiteral("New%1.qzp").arg(i))));
    }
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Takes"))));
    ASSERT_EQ(expected().size(), 251);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected(); }, 10000))
        << shown().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));

    const QString rewritten = folders.pcPath(QStringLiteral("Item7.qzp"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(rewritten, "CH", QStringLiteral("Snare")));
    {
        QFile file(rewritten);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(folders.pcPath(QStringLiteral("Item8.qzp"))));
    const auto titleOf = [&](const QString& name) {
        return model.index(rowOf(model, name), Lib::kColumnTitle).data().toString();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return titleOf(QStringLiteral("Item7.qzp")) == QStringLiteral("Snare") && shown() == expected(); },
        10000));
    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));
    EXPECT_EQ(shown(), expected());
    EXPECT_EQ(model.headersPending(), 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = model.index(row, Lib::kColumnFileName).data().toString();
        SCOPED_TRACE(name.toStdString());
        if (name.endsWith(QLatin1String(".qzp"))) {
            EXPECT_EQ(model.index(row, Lib::kColumnTitle).data().toString(),
                      name == QLatin1String("Item7.qzp") ? QStringLiteral("Snare") : QStringLiteral("Kick"));
        }
    }
    EXPECT_EQ(model.index(rowOf(model, QStringLiteral("Item5.qzp")), 0).data(Qt::CheckStateRole).toInt(),
              static_cast<int>(Qt::Checked));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(resets.count(), 0);
}

// Rows sorted by a header's column and filtered by a search text over the
// titles: before the headers come, no title matches; as they come, the
// proxy filters and sorts again, so that once they are in, the filter and
// the order are the headers'.
TEST_F(PcFolderHeaders, TheOrderAndTheFilterFollowTheHeadersAsTheyCome)
{
    ASSERT_NO_FATAL_FAILURE(copies(folders.pc(), QStringLiteral("k"), 150, QStringLiteral("Kilo")));
    const struct {
        const char* file;
        const char* title;
    } named[] = {{"a.qzp", "Zulu"}, {"b.qzp", "Alpha"}, {"c.qzp", "Mike"}};
    for (const auto& n : named) {
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QLatin1String(n.file)), "CH", QLatin1String(n.title)));
    }
    ZorvanEditorLibraryFileModel model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(ZorvanEditorLibraryFileModel::kColumnFileName);
    sort.setSourceModel(&model);
    sort.setFilterColumns({ZorvanEditorLibraryFileModel::kColumnFileName, ZorvanEditorLibraryFileModel::kColumnTitle});
    sort.setSearchText(QStringLiteral("ulu"));
    ASSERT_TRUE(model.setCurrentPath(folders.pc()));
    ASSERT_EQ(sort.refresh(), 0);
    sort.sort(ZorvanEditorLibraryFileModel::kColumnTitle);
    EXPECT_EQ(sort.rowCount(), 0);
    ASSERT_TRUE(LibSceneTest::waitForHeaders(model));
    ASSERT_EQ(sort.rowCount(), 1);
    EXPECT_EQ(sort.index(0, 2).data().toString(), QStringLiteral("Zulu"));
    sort.setSearchText(QString());
    ASSERT_EQ(sort.rowCount(), 153);
    EXPECT_EQ(sort.index(0, 2).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(sort.index(1, 2).data().toString(), QStringLiteral("Kilo"));
    EXPECT_EQ(sort.index(151, 2).data().toString(), QStringLiteral("Mike"));
    EXPECT_EQ(sort.index(152, 2).data().toString(), QStringLiteral("Zulu"));
}

}  // namespace
