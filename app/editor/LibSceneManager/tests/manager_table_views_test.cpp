// The library and scene manager's table views, header and splitter through
// real widgets over the PC and console models (real QZ6 items in a
// temporary folder): keys, double clicks, the mark header, the drop band
// under a drag, the drag's picture and the splitter's grip.

#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorItemDelegates.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanResources.h"
#include "console_bank_support.h"

#include <QApplication>
#include <QFile>
#include <QDrag>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using ZORVAN::FileManagerDragItem;
using ZORVAN::ZorvanEditorFileManagerMimeData;
using ZORVAN::ZorvanEditorTableView;
using SceneFiles = ZORVAN::ZorvanEditorSceneFileModel;

// The drag the view started, caught instead of run.
struct MtvCaught {
    // Counts the drags started since the fixture last reset the record, so a test can tell one
    // drag from none or several.
    int count = 0;
    QImage pixmap;
    QPoint hotSpot;
    // In the payload's own order. Stays empty when the drag carries some other kind of mime data.
    QStringList paths;
    Qt::DropActions supported;
    Qt::DropAction defaultAction = Qt::IgnoreAction;
};
// Global because the drag runner is a plain function and cannot capture the fixture. SetUp resets
// it for each test.
MtvCaught g_mtvCaught;

// Stands in for running the drag, which would otherwise wait for real mouse input. It copies what
// the tests look at, since the drag and its mime data need not outlive the call, and answers
// IgnoreAction so the view sees a drag that nobody accepted.
Qt::DropAction mtvCatchDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    ++g_mtvCaught.count;
    g_mtvCaught.pixmap = drag->pixmap().toImage();
    g_mtvCaught.hotSpot = drag->hotSpot();
    g_mtvCaught.supported = supported;
    g_mtvCaught.defaultAction = defaultAction;
    g_mtvCaught.paths.clear();
    if (const auto* payload = qobject_cast<const ZorvanEditorFileManagerMimeData*>(drag->mimeData())) {
        for (const FileManagerDragItem& item : payload->items()) {
            g_mtvCaught.paths << item.path;
        }
    }
    return Qt::IgnoreAction;
}

// Adds the caught drag to the console banks fixture and gives the tests a ready PC pane. The drag
// runner is static state of the view class, so TearDown has to take it out again or it would stay
// in force for views of later tests.
class ManagerTableViews : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        // Counts and paths from an earlier test would otherwise carry over into this one.
        g_mtvCaught = MtvCaught();
        ZorvanEditorTableView::setDragRunner(&mtvCatchDrag);
    }
    void TearDown() override
    {
        ZorvanEditorTableView::setDragRunner(nullptr);
        ConsoleBanks::TearDown();
    }

    // The PC scene pane over the PC folder, shown and active.
    void showScenePane(ZorvanEditorTableView& view, SceneFiles& model, ZORVAN::ZorvanEditorSortFilterModelPCFile& sort)
    {
        // The helper returns void because an ASSERT macro returns from the function it stands in.
        // Files must be written before the call: the folder is read here.
        ASSERT_TRUE(model.setCurrentPath(folders.pc()));
        ASSERT_TRUE(model.refresh());
        sort.setSourceModel(&model);
        // The view sits on the sorting proxy, not on the file model. Rows and indexes in the tests
        // are therefore the proxy's, and they change when the sort order does.
        view.setModel(&sort);
        view.markColumn = 0;
        view.folderDropIndicator = true;
        // setItemDelegateForColumn does not take ownership, so the view is made the parent and
        // frees both delegates.
        view.setItemDelegateForColumn(SceneFiles::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(&view));
        view.setItemDelegateForColumn(SceneFiles::kColumnTitle,
                                      new ZORVAN::ZorvanEditorStringDelegate(&view, 16, 0));
        view.resize(700, 300);
        for (int c = 0; c < model.columnCount(); ++c) {
            view.setColumnWidth(c, SceneFiles::defaultColumnWidth(c));
        }
        // Ascending by file name is the starting order that the row and sort mark checks of the
        // tests build on.
        view.sortByColumn(SceneFiles::kColumnFileName, Qt::AscendingOrder);
        view.show();
        view.activateWindow();
        // Key presses and cell editors depend on focus, which a window has only once it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    QPoint cellCentre(const ZorvanEditorTableView& view, int row, int column) const
    {
        // The point is in viewport coordinates, so mouse and drag events built from it go to
        // view.viewport() and not to the view.
        return view.visualRect(view.model()->index(row, column)).center();
    }
    int rowNamed(const ZorvanEditorTableView& view, const QString& name) const
    {
        return LibSceneTest::rowOf(*view.model(), name);
    }
};

TEST_F(ManagerTableViews, ReturnReportsTheCurrentRowOnlyWhileNoCellIsEdited)
{
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("live.qzs")), QStringLiteral("Live")));
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    QSignalSpy enter(&view, &ZorvanEditorTableView::pressEnter);
    const int row = rowNamed(view, QStringLiteral("live.qzs"));
    ASSERT_GE(row, 0);
    const QModelIndex title = sort.index(row, SceneFiles::kColumnTitle);
    // The title cell is made current first, because the signal is expected to carry exactly this
    // proxy index.
    view.setCurrentIndex(title);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<QModelIndex>(), title);

    view.edit(title);
    // indexWidget returns the open editor, so this makes sure that the next key press really
    // happens during an edit.
    ASSERT_NE(view.indexWidget(title), nullptr);
    // The key goes to the view itself and not to the editor, so it is the view that has to hold
    // the signal back. The count stays at the 1 from the first press.
    QTest::keyClick(&view, Qt::Key_Enter);
    EXPECT_EQ(enter.count(), 1);
}

TEST_F(ManagerTableViews, ADoubleClickOpensFoldersAndProjectsAndEditsSceneFiles)
{
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("Tour")));
    ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("Gig.qzf")), "project"));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("live.qzs")), QStringLiteral("Live")));
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    QSignalSpy opened(&view, &ZorvanEditorTableView::doubleClickedItem);
    for (const char* name : {"Tour", "Gig.qzf"}) {
        SCOPED_TRACE(name);
        opened.clear();
        const int row = rowNamed(view, QLatin1String(name));
        ASSERT_GE(row, 0);
        // The title column is the one with a text delegate. A double click there could open an
        // editor, which makes the missing QLineEdit below a real check that opening took
        // precedence.
        const QPoint at = cellCentre(view, row, SceneFiles::kColumnTitle);
        // A real double click: press, release, press and double click, release.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(opened.count(), 1);
        EXPECT_EQ(opened.at(0).at(0).value<QModelIndex>().row(), row);
        // Opening an item also drops the selection and the current cell that the first click of
        // the pair had set.
        EXPECT_TRUE(view.selectionModel()->selectedIndexes().isEmpty());
        EXPECT_FALSE(view.currentIndex().isValid());
        EXPECT_EQ(view.findChild<QLineEdit*>(), nullptr);
    }
    opened.clear();
    const int scene = rowNamed(view, QStringLiteral("live.qzs"));
    const QPoint at = cellCentre(view, scene, SceneFiles::kColumnTitle);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(opened.count(), 0);
    // The same gesture on a scene file raises no signal and leaves an editor in the title cell
    // instead.
    EXPECT_NE(view.indexWidget(sort.index(scene, SceneFiles::kColumnTitle)), nullptr);
    // The button goes up again: a test after this one starts with none held.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(ManagerTableViews, TheMarkHeaderSelectsAllOrNoneAndNeverSorts)
{
    for (const char* name : {"a.qzs", "b.qzs", "c.qzs"}) {
        ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QLatin1String(name)), QLatin1String(name)));
    }
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    QHeaderView* header = view.horizontalHeader();
    // The middle of the mark column's header section, in the header viewport's coordinates, which
    // is where the clicks are sent.
    const QPoint markHeader(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
    const QString firstBefore = sort.index(0, SceneFiles::kColumnFileName).data().toString();
    ASSERT_EQ(header->sortIndicatorSection(), SceneFiles::kColumnFileName);

    // The clicks run through the states in turn: nothing selected becomes all 3 rows, all becomes
    // none, and a single selected row becomes all again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, markHeader);
    EXPECT_TRUE(view.isAllSelected());
    EXPECT_EQ(view.selectionModel()->selectedRows().count(), 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, markHeader);
    EXPECT_FALSE(view.isAllSelected());
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());
    // One row unselected: the next click selects all again.
    view.selectRow(0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, markHeader);
    EXPECT_TRUE(view.isAllSelected());
    // After three clicks on the mark header the sort mark and the first row are as they were
    // before, so none of them sorted.
    EXPECT_EQ(header->sortIndicatorSection(), SceneFiles::kColumnFileName);
    EXPECT_EQ(sort.index(0, SceneFiles::kColumnFileName).data().toString(), firstBefore);

    // Another column sorts.
    const QPoint nameHeader(header->sectionViewportPosition(SceneFiles::kColumnFileName) + 10, header->height() / 2);
    // The rows already stand ascending by this column, so a click on it turns the order round and
    // c.qzs moves to the top.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, nameHeader);
    EXPECT_EQ(sort.index(0, SceneFiles::kColumnFileName).data().toString(), QStringLiteral("c.qzs"));
    // The header draws as tall as a row.
    EXPECT_EQ(header->sizeHint().height(), ZorvanEditorTableView::rowHeight());
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), ZorvanEditorTableView::rowHeight());
}

TEST_F(ManagerTableViews, TheDropBandCoversAFolderRowAndLeavesFileRows)
{
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("Tour")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("live.qzs")), QStringLiteral("Live")));
    // The dragged file lies outside the pane's folder, so a copy that turns up under Tour can only
    // come from the drop.
    const QString elsewhere = QDir(folders.root()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString dragged = QDir(elsewhere).filePath(QStringLiteral("x.qzs"));
    ASSERT_TRUE(ItemFolders::writeSceneFile(dragged, QStringLiteral("X")));
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);

    ZorvanEditorFileManagerMimeData payload;
    FileManagerDragItem item;
    item.path = dragged;
    item.name = QStringLiteral("x.qzs");
    ASSERT_TRUE(payload.setItems(ZorvanEditorFileManagerMimeData::kKindPC, {item}));
    // A link is offered as well, so the view has to choose an action by its own rules and not take
    // whatever is on offer.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint folderAt = cellCentre(view, rowNamed(view, QStringLiteral("Tour")), SceneFiles::kColumnTitle);
    const QPoint fileAt = cellCentre(view, rowNamed(view, QStringLiteral("live.qzs")), SceneFiles::kColumnTitle);

    // The drag is played by sending its events straight to the viewport, in the order a real one
    // has: enter, move, then leave or drop. No system drag is running, so the test decides
    // position and modifier.
    QDragEnterEvent enter(folderAt, offered, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(view.dragOver);
    QDragMoveEvent overFolder(folderAt, offered, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &overFolder);
    const QRect folderRow = view.visualRect(sort.index(rowNamed(view, QStringLiteral("Tour")), 1));
    // The band has the height of the row but the width of the whole view, beyond the last column.
    // QRect built from two points includes both, so a right edge of width() - 1 gives a rectangle
    // exactly width() wide.
    EXPECT_EQ(view.dropIndicatorRect, QRect(QPoint(0, folderRow.top()), QPoint(view.width() - 1, folderRow.bottom())));
    EXPECT_TRUE(overFolder.isAccepted());

    QDragMoveEvent overFile(fileAt, offered, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &overFile);
    // Coming from the folder row, the band has to be taken away again and not merely left undrawn
    // for a new row.
    EXPECT_FALSE(view.dropIndicatorRect.isValid());
    // Without a modifier a PC file moves only into a folder row.
    EXPECT_FALSE(overFile.isAccepted());

    // A drag of something else is never taken.
    QMimeData foreign;
    foreign.setText(QStringLiteral("x"));
    QDragMoveEvent other(folderAt, offered, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &other);
    EXPECT_FALSE(other.isAccepted());

    // Leaving ends the drag without a drop: the drag state is cleared and the source file is
    // untouched.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(view.dragOver);
    EXPECT_TRUE(QFileInfo::exists(dragged));

    // Dropped onto the folder with control held: a copy lands inside it.
    QDragEnterEvent again(folderAt, offered, &payload, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &again);
    QDropEvent drop(folderAt, offered, &payload, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // Control turns the drop into a copy, so the file must exist in both places afterwards. A move
    // would have removed the source.
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Tour/x.qzs"))));
    EXPECT_TRUE(QFileInfo::exists(dragged));
    EXPECT_FALSE(view.dragOver);
}

TEST_F(ManagerTableViews, ADragShowsTheIconOfItsLastFile)
{
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("a-folder")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("b.qzs")), QStringLiteral("B")));
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    // Rows sorted by name with folders first: the folder, then the file.
    ASSERT_EQ(rowNamed(view, QStringLiteral("a-folder")), 0);
    ASSERT_EQ(rowNamed(view, QStringLiteral("b.qzs")), 1);
    // Both rows are selected before the press, so pressing on a selected row starts a drag of the
    // two together.
    view.selectAll();
    const QPoint from = cellCentre(view, 1, SceneFiles::kColumnTitle);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // With a start distance of 10 the moves end 30, 60 and 90 pixels below the press. One move is
    // not enough for a stock item view, which enters its dragging state on one and starts the drag
    // on a later one.
    for (int step = 1; step <= 3; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, step * 3 * QApplication::startDragDistance()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    // The further moves must not start a second drag. The folder comes first in the payload, so
    // the last file is at position 1.
    ASSERT_EQ(g_mtvCaught.count, 1);
    ASSERT_EQ(g_mtvCaught.paths.size(), 2);
    EXPECT_EQ(QFileInfo(g_mtvCaught.paths.at(1)).fileName(), QStringLiteral("b.qzs"));
    EXPECT_EQ(g_mtvCaught.hotSpot, QPoint(8, 8));
    EXPECT_EQ(g_mtvCaught.defaultAction, Qt::CopyAction);
    EXPECT_EQ(g_mtvCaught.supported, Qt::CopyAction | Qt::MoveAction);
    QFileIconProvider provider;
    // The expected picture is asked for with the same size, mode and state as the view is expected
    // to use, so the images can be compared pixel by pixel.
    const QImage fileIcon =
        provider.icon(QFileInfo(folders.pcPath(QStringLiteral("b.qzs")))).pixmap(QSize(32, 32), QIcon::Normal, QIcon::On).toImage();
    const QImage folderIcon =
        provider.icon(QFileInfo(folders.pcPath(QStringLiteral("a-folder")))).pixmap(QSize(32, 32), QIcon::Normal, QIcon::On).toImage();
    EXPECT_EQ(g_mtvCaught.pixmap, fileIcon);
    // Where the platform gives files and folders the same picture, the comparison cannot tell them
    // apart and is left out.
    if (fileIcon != folderIcon) {
        EXPECT_NE(g_mtvCaught.pixmap, folderIcon);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
}

TEST_F(ManagerTableViews, TheConsoleViewBandsEveryRowUnderADrag)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick"));
    ZORVAN::ZorvanEditorTableViewQZ view;
    // sort is declared after page, its parent, so it is destroyed first and leaves the parent's
    // child list. The other way round, page would delete an object that lives on the stack.
    QObject page;
    ZORVAN::ZorvanEditorSortFilterModelQZLib sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    view.setModel(&sort);
    // The same switch as in the PC pane, where the band appears on folder rows and not on file
    // rows. Here the row under the drag is an ordinary library item and still gets the band.
    view.folderDropIndicator = true;
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString source = folders.pcPath(QStringLiteral("in.qzp"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(source, "CH", QStringLiteral("In")));
    ZorvanEditorFileManagerMimeData payload;
    FileManagerDragItem item;
    item.path = source;
    item.name = QStringLiteral("in.qzp");
    ASSERT_TRUE(payload.setItems(ZorvanEditorFileManagerMimeData::kKindPC, {item}));
    // Row 0 is the one item the bank holds, so the whole drag takes place over an existing item.
    const QPoint at = view.visualRect(sort.index(0, 1)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_TRUE(view.dropIndicatorRect.isValid());
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // The item from the start and the dropped one make two. The existing item was not replaced,
    // and the source stays although no modifier asked for a copy.
    EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 2);
    EXPECT_TRUE(QFileInfo::exists(source));
}

// The columns take their contents' widths first and share what is left:
// with room for all, a long file name and comment show whole and no header
// word is cut; with room for the contents but not for every default width
// as well, the columns wider by default than their contents give way; with
// room for less than the contents, the columns whose contents fit in an even
// share show them whole and the wider ones share the rest evenly, none
// narrower than its header; with no room even for the headers, the table
// scrolls and each column shows its contents whole. A column the user sized
// keeps the user's width.
TEST_F(ManagerTableViews, ColumnsTakeTheirContentsWidthsFirstAndShareWhatIsLeft)
{
    const QString name = QStringLiteral("Soundcheck Friday Evening With The Full Band");
    const QString comment = QStringLiteral("monitors for the drummer, in-ears for the singers");
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(name + QStringLiteral(".qzs")), QStringLiteral("Chk"),
                                            comment));
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    view.fitColumnsWhereRoom();
    const int row = rowNamed(view, name + QStringLiteral(".qzs"));
    ASSERT_GE(row, 0);
    const int columns = model.columnCount();
    // Sizes the view so that its viewport gets the width asked for, adding what frame and scroll
    // bars take. If a view of 700 has a viewport of 680, settle(1500) resizes it to 1520. The
    // events are processed so that a fit triggered by the resize is done before widths are read.
    const auto settle = [&](int viewportWidth) {
        view.resize(viewportWidth + view.width() - view.viewport()->width(), 300);
        QApplication::processEvents();
    };
    // Whether the row's text shows whole in its cell: on the lines the row
    // holds, broken between words, no line wider than the cell's text room.
    const auto shownWhole = [&](int column) {
        const QModelIndex index = view.model()->index(row, column);
        // The text has less room than the column is wide. With a focus margin of 2, a column of
        // 100 leaves 100 - 2 * 3 - 1 = 93 pixels.
        const int room =
            view.columnWidth(column) - 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) - 1;
        // The cast reaches QTableView::rowHeight(int), which the view's own static rowHeight()
        // without arguments hides.
        return LibSceneTest::wrappedTextFits(index.data().toString(), view.font(), room,
                                             static_cast<const QTableView&>(view).rowHeight(row));
    };
    settle(1500);
    const QVector<int> content = view.columnContentWidths();
    const QVector<int> floors = view.columnFloorWidths();
    int contentSum = 0;
    int wantSum = 0;
    int floorSum = 0;
    for (int c = 0; c < columns; ++c) {
        // Three sums mark the borders between the ways of sharing: what the contents need, what
        // they need when no column falls below its default width, and the least width that cuts no
        // header.
        contentSum += content[c];
        wantSum += std::max(content[c], SceneFiles::defaultColumnWidth(c));
        floorSum += std::min(floors[c], content[c]);
        // A header is never wider than what the column's contents need.
        EXPECT_LE(floors[c], content[c]) << "column " << c;
    }
    // The two assertions keep the borders apart. If two sums were equal, no width would lie
    // between them and a case below would test the wrong rule.
    ASSERT_LT(contentSum, wantSum) << "a default width above its column's contents";
    ASSERT_LT(floorSum, contentSum);
    enum Regime { kAll, kContents, kShare, kHeaders };
    // Each width lies inside its range. With sums of 400 for the headers, 800 for the contents and
    // 1000 with the defaults, the cases are 1500, 900, 600, 200 and 1500 again. The last one shows
    // that columns squeezed before grow back.
    const struct {
        const char* what;
        int width;
        Regime regime;
    } cases[] = {{"room for all", 1500, kAll},
                 {"room for the contents only", (contentSum + wantSum) / 2, kContents},
                 {"room for less than the contents", (floorSum + contentSum) / 2, kShare},
                 {"no room even for the headers", floorSum / 2, kHeaders},
                 {"room for all again", 1500, kAll}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settle(c.width);
        // The widths below are judged against the viewport, so the resize must have hit it
        // exactly.
        ASSERT_EQ(view.viewport()->width(), c.width);
        int sum = 0;
        bool belowDefault = false;
        // The widest width given to a column that is cut.
        int share = -1;
        for (int col = 0; col < columns; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            const int w = view.columnWidth(col);
            sum += w;
            belowDefault = belowDefault || w < SceneFiles::defaultColumnWidth(col);
            // The floor is capped by the contents' width, since a column need not be wider than
            // its own contents. It holds in all four ranges.
            EXPECT_GE(w, std::min(floors[col], content[col])) << "a header cut";
            if (c.regime == kHeaders) {
                EXPECT_EQ(w, content[col]);
            } else if (c.regime != kShare) {
                EXPECT_GE(w, content[col]);
            }
            if (c.regime == kAll) {
                EXPECT_GE(w, SceneFiles::defaultColumnWidth(col));
            }
            // A column narrower than its contents is a cut one, and the widest of these shows how
            // large the even share is. With 300 pixels for contents of 50, 200 and 300, the first
            // is whole and the others get 125 each, so share is 125.
            if (w < content[col]) {
                share = std::max(share, w);
            }
        }
        // Needs a second pass over the columns, because share is known only when the first pass
        // has seen them all.
        if (c.regime == kShare) {
            ASSERT_GE(share, 0) << "nothing cut";
            for (int col = 0; col < columns; ++col) {
                SCOPED_TRACE("column " + std::to_string(col));
                const int w = view.columnWidth(col);
                // The one pixel of slack covers uneven division: 251 pixels for two columns become
                // 125 and 126, share is 126, and the narrower column still passes.
                if (content[col] <= share - 1) {
                    EXPECT_GE(w, content[col]) << "cut though it fits in the share";
                } else {
                    // The cut columns share evenly (their headers aside).
                    EXPECT_GE(w, std::max(std::min(floors[col], content[col]), share - 1));
                }
            }
            // Whole-number division may leave a little over, so up to one pixel per column may
            // stay unused.
            EXPECT_GE(sum, c.width - columns) << "room left unused";
        }
        // Both long texts are cut only while the room is shared. In the narrowest case they are
        // whole again, because the columns then take their contents' widths and the table scrolls.
        EXPECT_EQ(shownWhole(SceneFiles::kColumnFileName), c.regime != kShare);
        EXPECT_EQ(shownWhole(SceneFiles::kColumnComment), c.regime != kShare);
        if (c.regime != kHeaders) {
            EXPECT_LE(sum, c.width);
        } else {
            EXPECT_GT(sum, c.width) << "the table scrolls";
        }
        if (c.regime == kAll || c.regime == kContents) {
            // Tells the two wide cases apart: with room for everything no column is below its
            // default, with room for the contents only at least one has to be.
            EXPECT_EQ(belowDefault, c.regime == kContents);
        }
    }
    // The user's width stays through later fits.
    view.horizontalHeader()->resizeSection(SceneFiles::kColumnComment, 60);
    // A width different from the last one, so that the columns are fitted anew after the user's
    // change.
    settle(1400);
    EXPECT_EQ(view.columnWidth(SceneFiles::kColumnComment), 60);
    EXPECT_TRUE(shownWhole(SceneFiles::kColumnFileName));
}

// A table fitted by its headers alone (a console bank's) keeps room for a
// date in its date column where the room is shared out.
TEST_F(ManagerTableViews, ADateColumnFittedByItsHeaderKeepsRoomForADate)
{
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    // The sample text gives the column a least width in place of measured cells, which the fit by
    // headers leaves out.
    view.setLeastContentText(SceneFiles::kColumnDate, QStringLiteral("00/00/0000"));
    view.fitColumnsWhereRoom(false);
    // The width of the sample text in the view's font plus the focus margin on both sides, the
    // least that shows it whole.
    const int date = view.fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                     2 * view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    const QVector<int> content = view.columnContentWidths();
    // Guards the index below: the vector has to reach as far as the date column.
    ASSERT_GT(content.size(), SceneFiles::kColumnDate);
    EXPECT_GE(content[SceneFiles::kColumnDate], date);
    int contentSum = 0;
    int wantSum = 0;
    for (int c = 0; c < content.size(); ++c) {
        contentSum += content[c];
        wantSum += std::max(content[c], SceneFiles::defaultColumnWidth(c));
    }
    // The second width lies halfway between the contents and the defaults, so columns have to give
    // way there. That is where the date column could lose its room.
    for (const int width : {1500, (contentSum + wantSum) / 2}) {
        SCOPED_TRACE(width);
        view.resize(width + view.width() - view.viewport()->width(), 300);
        QApplication::processEvents();
        EXPECT_GE(view.columnWidth(SceneFiles::kColumnDate), date);
    }
}

// A proxy that counts the sorts asked of it.
class MtvCountingSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // sort is virtual, so a call made by the view through the model interface is counted too.
    // Repeated calls with the same column and order count as well, and the rows are still sorted.
    void sort(int column, Qt::SortOrder order) override
    {
        ++sorts;
        QSortFilterProxyModel::sort(column, order);
    }
    int sorts = 0;
};

// sortRows sorts the model once whether or not the header's sort mark moves
// (QTableView::sortByColumn sorts a second time when it does: a bank of a
// thousand items sorted twice as the window opens) and leaves the mark
// where the rows are sorted; the mark column is never sorted by.
TEST_F(ManagerTableViews, SortingByAColumnSortsTheModelOnceAndMovesTheMark)
{
    // Column 0 gets no items and serves as the mark column. The rows are Snare/b, Kick/c and
    // Vox/a, so ascending titles and descending comments both put Kick first, and descending
    // titles put Vox first.
    QStandardItemModel rows(3, 3);
    const char* const titles[3] = {"Snare", "Kick", "Vox"};
    const char* const comments[3] = {"b", "c", "a"};
    for (int r = 0; r < 3; ++r) {
        rows.setItem(r, 1, new QStandardItem(QLatin1String(titles[r])));
        rows.setItem(r, 2, new QStandardItem(QLatin1String(comments[r])));
    }
    MtvCountingSort sort;
    sort.setSourceModel(&rows);
    ZorvanEditorTableView view;
    view.setModel(&sort);
    view.markColumn = 0;
    QHeaderView* header = view.horizontalHeader();
    const auto first = [&](int column) { return sort.index(0, column).data().toString(); };
    const struct {
        int column;
        Qt::SortOrder order;
        int sorts;          // sorts asked of the model so far
        int markedSection;  // the header's mark afterwards
        const char* first;  // the first title afterwards
    } steps[] = {
        {1, Qt::AscendingOrder, 1, 1, "Kick"},
        {1, Qt::AscendingOrder, 2, 1, "Kick"},  // the mark stays: sorted again all the same
        {2, Qt::DescendingOrder, 3, 2, "Kick"},
        {1, Qt::DescendingOrder, 4, 1, "Vox"},
        {0, Qt::AscendingOrder, 4, 1, "Vox"},   // the mark column: nothing sorts, the mark goes back
    };
    // The steps build on each other: sorts is a running total, and the last step expects the order
    // and mark that the step before it left.
    for (const auto& step : steps) {
        SCOPED_TRACE("column " + std::to_string(step.column));
        view.sortRows(step.column, step.order);
        EXPECT_EQ(sort.sorts, step.sorts);
        EXPECT_EQ(header->sortIndicatorSection(), step.markedSection);
        // Reads the title even after sorting by comment, so a step shows which row came first and
        // not just its sorted value.
        EXPECT_EQ(first(1), QLatin1String(step.first));
    }
}

// The widths a table keeps of its measured texts follow the texts and the
// font: a longer text and a larger font are measured anew, and the columns
// fitted to them.
TEST_F(ManagerTableViews, TheColumnsAreMeasuredAgainWhenATextOrTheFontChanges)
{
    QStandardItemModel rows(2, 3);
    rows.setHorizontalHeaderLabels({QString(), QStringLiteral("Title"), QStringLiteral("Comment")});
    rows.setItem(0, 1, new QStandardItem(QStringLiteral("Kick")));
    rows.setItem(1, 1, new QStandardItem(QStringLiteral("Snare")));
    rows.setItem(0, 2, new QStandardItem(QStringLiteral("dry")));
    ZorvanEditorTableView view;
    view.setModel(&rows);
    // Without wrapping, a longer text needs a wider column and cannot go to a further line
    // instead.
    view.setWordWrap(false);
    view.resize(900, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.fitColumnsWhereRoom();
    QApplication::processEvents();
    // value() gives 0 for a missing entry, so the assertion below also catches a vector that is
    // too short.
    const int before = view.columnContentWidths().value(1);
    ASSERT_GT(before, 0);

    rows.item(1, 1)->setText(QStringLiteral("Snare Top And Bottom"));
    // Lets work queued by the text change run before the widths are read, so the column is already
    // fitted to the new text.
    QApplication::processEvents();
    const int longer = view.columnContentWidths().value(1);
    EXPECT_GT(longer, before);
    EXPECT_GE(view.columnWidth(1), longer);

    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view.setFont(larger);
    QApplication::processEvents();
    const int wider = view.columnContentWidths().value(1);
    // Twice the font size should nearly double the text's width, while margins need not grow with
    // it. The check asks for half as much again: 120 before means more than 180 now.
    EXPECT_GT(wider, longer + longer / 2);
    EXPECT_GE(view.columnWidth(1), wider);
}

// The lock picture over the protect column keeps its size in a section as
// narrow as the lock needs (its transparent margins are left out), where it
// would otherwise shrink to fit the whole picture; the check box and the
// lock columns need their pictures and the header's margins, no more.
TEST_F(ManagerTableViews, TheLockInANarrowHeaderKeepsItsSize)
{
    // Registers the pictures only if nobody has yet, and takes back only its own registration.
    // Declared first in the test, it is destroyed last, after the view that draws with them.
    struct Pictures {
        bool own = !QFile::exists(QStringLiteral(":/Service/Scene/scn_title_lock"));
        // Members are initialised in the order they are declared, so own must stay above result,
        // which reads it.
        HResult result = own ? ZORVAN::registerResources() : H_OK;
        ~Pictures()
        {
            if (own) {
                ZORVAN::unregisterResources();
            }
        }
    } pictures;
    ASSERT_EQ(pictures.result, 0u);
    ZorvanEditorTableView view;
    SceneFiles model;
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(SceneFiles::kColumnFileName);
    showScenePane(view, model, sort);
    auto* header = static_cast<ZORVAN::ZorvanEditorTableHeaderView*>(view.horizontalHeader());
    const QPixmap lock(QStringLiteral(":/Service/Scene/scn_title_lock"));
    ASSERT_FALSE(lock.isNull());
    const QRect part = ZORVAN::ZorvanEditorTableHeaderView::drawnPart(lock);
    // The rest of the test has a point only if the picture really has margins to leave out.
    EXPECT_LT(part.width(), lock.width());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int need = header->pictureWidthNeeded(SceneFiles::kColumnProtect);
    // The drawn part is scaled to the header's height. With a part 20 wide, a picture 32 high, a
    // header of 24 and a margin of 4, the limit is 20 * 24 / 32 + 8 + 1 = 24. The last 1 allows
    // for rounding.
    EXPECT_LE(need, part.width() * header->height() / lock.height() + 2 * margin + 1);
    EXPECT_LT(need, lock.width());
    QStyleOptionButton box;
    EXPECT_EQ(header->pictureWidthNeeded(0),
              header->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, header).width() + 2 * margin);
    // A column headed by text answers -1, which cannot be mistaken for a width.
    EXPECT_EQ(header->pictureWidthNeeded(SceneFiles::kColumnFileName), -1);
    // The pixels of the section that differ from its ground (each line's
    // own, beside the section's left edge).
    const auto lockPixels = [&](int width) {
        view.setColumnWidth(SceneFiles::kColumnProtect, width);
        QApplication::processEvents();
        const QRect section(header->sectionViewportPosition(SceneFiles::kColumnProtect), 0,
                            header->sectionSize(SceneFiles::kColumnProtect), header->height());
        const QImage image = header->grab(section).toImage();
        int count = 0;
        for (int y = 2; y < image.height() - 2; ++y) {
            // Taking the ground afresh on each line keeps a vertical colour gradient of the header
            // from being counted as picture. The outermost lines and columns are skipped because
            // borders are drawn there.
            const QRgb ground = image.pixel(2, y);
            for (int x = 3; x < image.width() - 3; ++x) {
                // Grey values run from 0 to 255. A difference of 24 or less passes as shading and
                // is not counted.
                count += qAbs(qGray(image.pixel(x, y)) - qGray(ground)) > 24 ? 1 : 0;
            }
        }
        return count;
    };
    // In a section twice as wide as the whole picture nothing forces the lock to shrink, so this
    // count is the measure for the narrow one.
    const int wide = lockPixels(lock.width() * 2);
    ASSERT_GT(wide, 0);
    // Of 100 pixels at least 80 must remain. A lock drawn at half size would keep only about 25,
    // so this tells shrinking from small differences in drawing.
    EXPECT_GE(lockPixels(need), wide * 4 / 5);
}

TEST(ManagerSplitter, TheHandleDrawsThreeGripLinesOnlyWhenHorizontal)
{
    (void)EdTest::app();
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
        ZORVAN::ZorvanEditorSplitter splitter;
        splitter.setOrientation(orientation);
        splitter.setHandleWidth(20);
        // The splitter takes ownership of the widgets added to it, so the labels need no deleting.
        splitter.addWidget(new QLabel(QStringLiteral("left")));
        splitter.addWidget(new QLabel(QStringLiteral("right")));
        splitter.resize(300, 120);
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        // handle(1) lies between the two labels. Qt keeps handle(0), before the first widget,
        // hidden.
        QSplitterHandle* handle = splitter.handle(1);
        ASSERT_NE(qobject_cast<ZORVAN::ZorvanEditorSplitterHandle*>(handle), nullptr);
        const QImage image = handle->grab().toImage();
        const QColor grip(QStringLiteral("#AAAAAA"));
        int gripPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Counts exact matches of the grip colour over the whole handle, so a line too
                // many or too long shows up in the total.
                gripPixels += QColor(image.pixel(x, y)) == grip ? 1 : 0;
            }
        }
        // A vertical splitter's handle must not show a single pixel in that colour, and the
        // positions checked below do not apply to it.
        if (orientation == Qt::Vertical) {
            EXPECT_EQ(gripPixels, 0);
            continue;
        }
        // The middle pixel, rounded down: a handle 20 wide and 120 high gives cx = 9 and cy = 59.
        const int cx = (0 + handle->width() - 1) / 2;
        const int cy = (0 + handle->height() - 1) / 2;
        // Three lines, each from cy - 9 to cy + 9, which is 19 pixels: 57 in all.
        EXPECT_EQ(gripPixels, 3 * 19);
        // The lines stand 4 pixels apart, at x = 5, 9 and 13 when cx is 9. Both ends are in the
        // grip colour and the pixel above the upper end is not.
        for (int dx : {-4, 0, 4}) {
            EXPECT_EQ(QColor(image.pixel(cx + dx, cy - 9)), grip);
            EXPECT_EQ(QColor(image.pixel(cx + dx, cy + 9)), grip);
            EXPECT_NE(QColor(image.pixel(cx + dx, cy - 10)), grip);
        }
        // A point between the middle and the right line shows that the grip is separate lines and
        // not a filled block.
        EXPECT_NE(QColor(image.pixel(cx + 2, cy)), grip);
    }
}

}  // namespace
