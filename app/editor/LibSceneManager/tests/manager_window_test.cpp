// The library and scene manager window through its real widgets, offscreen,
// on QZ6 memory with the console's library and scene banks in a temporary
// folder: the form, the PC pane's history and file operations, and the
// Library and Scene pages' copies, pastes and deletes, with every question
// answered through the editor's seams.

#include "LibSceneManager/ZorvanEditorFileClipboard.h"
#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorFileManagerScenePage.h"
#include "LibSceneManager/SceneListBackupRequest.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSearchLineEdit.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorWindowPlacement.h"
#include "ZorvanResources.h"
#include "console_bank_support.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace ZORVAN;
using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;

namespace {

// The drag started by a table: its payload is dropped, while the drag
// runs, onto the target table at a position (found once the drag has
// begun: the source may be the same table, scrolled elsewhere), with
// modifiers; the files named in vanish are removed before the payload
// arrives. Whether the entry, the move and the drop were accepted is noted,
// with the band the target drew under the move.
struct MwDrop {
    QWidget* target = nullptr;
    QPoint at;
    std::function<QPoint()> locate;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList vanish;
    int drags = 0;
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    QRect band;
};
MwDrop g_mwDrop;

Qt::DropAction mwRunDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction)
{
    ++g_mwDrop.drags;
    if (g_mwDrop.target == nullptr) {
        return Qt::IgnoreAction;
    }
    for (const QString& path : g_mwDrop.vanish) {
        (void)QFile::remove(path);
    }
    if (g_mwDrop.locate) {
        g_mwDrop.at = g_mwDrop.locate();
    }
    QDragEnterEvent enter(g_mwDrop.at, supported, drag->mimeData(), Qt::LeftButton, g_mwDrop.modifiers);
    QApplication::sendEvent(g_mwDrop.target, &enter);
    g_mwDrop.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(g_mwDrop.at, supported, drag->mimeData(), Qt::LeftButton, g_mwDrop.modifiers);
    QApplication::sendEvent(g_mwDrop.target, &move);
    g_mwDrop.moveAccepted = move.isAccepted();
    if (auto* table = qobject_cast<ZorvanEditorTableView*>(g_mwDrop.target->parentWidget())) {
        g_mwDrop.band = table->dropIndicatorRect;
    }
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

// The picture tree, registered for one test when nothing else did: the
// lock and the check box columns are as wide as their pictures.
struct MwPictures {
    bool own = !QFile::exists(QStringLiteral(":/Service/Scene/scn_title_lock"));
    HResult result = own ? ZORVAN::registerResources() : H_OK;
    ~MwPictures()
    {
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
};

class ManagerWindow : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        ASSERT_EQ(pictures.result, 0u);
        // A screen with room for the window's own size.
        ZorvanEditorWindowPlacement::setAreasOverride({QRect(0, 0, 1920, 1080)});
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
        // No device control runs here: the lists' backup that a scene moved
        // onto a bank waits for answers written (from the event loop).
        SceneListBackupRequest::setStandIn([](SceneListBackupRequest& request) { request.answer(true); });
    }
    void TearDown() override
    {
        window.reset();
        SceneListBackupRequest::setStandIn(nullptr);
        // A drag's own loop took the mouse button's release, which the
        // application then never saw: the button is let go where a release
        // changes nothing, so that no later test starts with it held down.
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            QWidget sink;
            sink.resize(8, 8);
            sink.show();
            QTest::mouseRelease(&sink, Qt::LeftButton);
        }
        ZorvanEditorWindowPlacement::setAreasOverride({});
        ZorvanEditorTableView::setDragRunner(nullptr);
        ZorvanEditorFileClipboard::instance().set({}, false, 0, 0);
        ZorvanEditorSetting::instance().managerLibraryFolder = savedLibrary;
        ZorvanEditorSetting::instance().managerSceneFolder = savedScene;
        ZorvanEditorSeams::reset();
        ConsoleBanks::TearDown();
    }

    // Opens the window; with readHeaders, until the PC folder of the tab
    // shown has its headers.
    void open(bool readHeaders = true)
    {
        window = std::make_unique<ZorvanEditorLibrarySceneManagerWnd>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (readHeaders) {
            ASSERT_TRUE(pcHeadersRead());
        }
    }
    // Whether a cell shows its text whole: on the lines its row holds,
    // broken between words, beside the cell's icon, within its margins.
    static bool shownWhole(const ZorvanEditorTableView* table, int row, int column)
    {
        const QModelIndex index = table->model()->index(row, column);
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        int room = table->columnWidth(column) - 2 * margin - 1;
        if (!qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).isNull()) {
            room -= table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table) + margin;
        }
        return LibSceneTest::wrappedTextFits(index.data().toString(), table->font(), room,
                                             static_cast<const QTableView*>(table)->rowHeight(row));
    }
    // The text a table's header shows over column: its header text, cut
    // to the section's width and ended in "..." as the header paints it.
    static QString headerLabel(const ZorvanEditorTableView* table, int column)
    {
        const QHeaderView* header = table->horizontalHeader();
        QStyleOptionHeader option;
        option.initFrom(header);
        option.orientation = Qt::Horizontal;
        option.section = column;
        option.text = table->model()->headerData(column, Qt::Horizontal).toString();
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column) {
            option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                      : QStyleOptionHeader::SortUp;
        }
        const int width = header->sectionSize(column);
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        if (needed <= width) {
            return option.text;
        }
        const int overhead = needed - option.fontMetrics.horizontalAdvance(option.text);
        return option.fontMetrics.elidedText(option.text, Qt::ElideRight, width - overhead);
    }
    // The columns' widths follow the fitting's order where the room is
    // short (ZorvanEditorTableView::fitColumnsWhereRoom): every column at
    // the least its cells need, then the names whole, then every header
    // readable, then (with room for every header) the headers whole before
    // the other cells, else the other cells before the headers; the table
    // does not scroll. A step is short only where no column holds room a
    // later step gave it. Answers whether the least, the names and every
    // readable header fit.
    static bool checkFitOrder(const ZorvanEditorTableView* table, const QVector<int>& names)
    {
        SCOPED_TRACE(table->objectName().toStdString());
        const QVector<int> need = table->columnContentWidths();
        const QVector<int> floors = table->columnFloorWidths();
        const QVector<int> cells = table->columnCellWidths();
        const QVector<int> least = table->columnLeastWidths();
        const QVector<int> readable = table->columnReadableWidths();
        const int columns = table->model()->columnCount();
        const int room = table->viewport()->width();
        int needSum = 0;
        for (int c = 0; c < columns; ++c) {
            needSum += need.value(c);
        }
        if (needSum <= room) {
            // Room for every column's contents: nothing is cut.
            for (int c = 0; c < columns; ++c) {
                EXPECT_GE(table->isColumnHidden(c) ? 0 : table->columnWidth(c), need.value(c)) << "column " << c;
            }
            return true;
        }
        int sum = 0;
        int leastSum = 0;
        int floorSum = 0;
        int firstSteps = 0;
        QVector<int> w(columns, 0);
        QVector<int> r(columns, 0);
        for (int c = 0; c < columns; ++c) {
            if (table->isColumnHidden(c)) {
                continue;
            }
            w[c] = table->columnWidth(c);
            r[c] = std::max(least[c], std::min(readable[c], floors[c]));
            sum += w[c];
            leastSum += least[c];
            floorSum += floors[c];
            firstSteps += std::max(r[c], names.contains(c) ? cells[c] : 0);
        }
        EXPECT_LE(leastSum, room) << "no room even for the least";
        EXPECT_LE(sum, room) << "the table scrolls";
        bool nameCut = false;
        bool readableShort = false;
        bool headerCut = false;
        bool otherCut = false;
        for (int c = 0; c < columns; ++c) {
            if (table->isColumnHidden(c)) {
                continue;
            }
            SCOPED_TRACE("column " + std::to_string(c));
            EXPECT_GE(w[c], least[c]) << "below the least its cells need";
            EXPECT_LE(w[c], std::max(need[c], table->horizontalHeader()->minimumSectionSize()) + 1)
                << "wider than its contents while not all fit";
            nameCut = nameCut || (names.contains(c) && w[c] < cells[c]);
            readableShort = readableShort || w[c] < r[c];
            headerCut = headerCut || w[c] < floors[c];
            otherCut = otherCut || (!names.contains(c) && w[c] < cells[c]);
        }
        for (int c = 0; c < columns; ++c) {
            if (table->isColumnHidden(c) || names.contains(c)) {
                continue;
            }
            SCOPED_TRACE("column " + std::to_string(c));
            if (nameCut) {
                EXPECT_LE(w[c], least[c] + 1) << "past its least while a name is cut";
            }
            if (readableShort) {
                EXPECT_LE(w[c], r[c] + 1) << "past readable while a header is not readable";
            }
            if (floorSum <= room && headerCut) {
                EXPECT_LE(w[c], std::max(r[c], floors[c]) + 1) << "a cell past its header while a header is cut";
            }
            if (floorSum > room && otherCut) {
                EXPECT_LE(w[c], std::max(r[c], cells[c]) + 1) << "a header past readable while a cell is cut";
            }
        }
        return firstSteps <= room;
    }
    // The PC folder of the tab shown has every header in (its reading
    // thread hands them over while the events run).
    bool pcHeadersRead() const
    {
        const ZorvanEditorFileManagerAbstractPage* page =
            form().tabLibraryScene->currentIndex() == 0 ? window->libraryPage() : window->scenePage();
        return LibSceneTest::waitForHeaders(page->pcModel());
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
        const int before = g_mwDrop.drags;
        QTest::mousePress(source->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Moves until the drag runs: after it the button is up.
        for (int step = 1; step <= 3 && g_mwDrop.drags == before; ++step) {
            QMouseEvent move(QEvent::MouseMove, from + QPoint(0, step * 3 * QApplication::startDragDistance()),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(source->viewport(), &move);
        }
        // The drag's own loop takes the release when a drag ran: the table
        // never sees it (a release here would select the row under it).
        if (g_mwDrop.drags == before) {
            QTest::mouseRelease(source->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        }
    }
    static QPoint below(ZorvanEditorTableView* table)
    {
        return QPoint(table->viewport()->width() / 2, table->viewport()->height() - 4);
    }

    // A click on a cell, scrolled into view first.
    static void clickCell(ZorvanEditorTableView* table, int row, int column,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QModelIndex cell = table->model()->index(row, column);
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, table->visualRect(cell).center());
    }
    static QPoint centreOf(ZorvanEditorTableView* table, int row, int column)
    {
        const QModelIndex cell = table->model()->index(row, column);
        table->scrollTo(cell);
        return table->visualRect(cell).center();
    }
    // The selected rows of a table, ascending.
    static QList<int> selectedRowsOf(const ZorvanEditorTableView* table)
    {
        QList<int> rows;
        for (const QModelIndex& i : table->selectionModel()->selectedRows(0)) {
            rows << i.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Whether a row is both selected and marked.
    static bool isMarked(const ZorvanEditorTableView* table, int row)
    {
        return row >= 0 && table->selectionModel()->isRowSelected(row, QModelIndex()) &&
               table->model()->index(row, 0).data(Qt::CheckStateRole).toBool();
    }
    // The search field of a pane of a tab.
    static ZorvanEditorSearchLineEdit* searchOf(QWidget* pane)
    {
        return pane->findChild<ZorvanEditorSearchLineEdit*>();
    }
    // The search text typed into field and entered.
    static void search(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QList<QAction*> sevenActions() const
    {
        return {form().actionNewFolder, form().actionCopy,   form().actionCut,          form().actionPaste,
                form().actionDelete,    form().actionSelect_All, form().actionExtract_qzf};
    }

    MwPictures pictures;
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

// At the size the window opens with, on both tabs, a table with room for
// its headers beside what its names need shows every header whole, and
// none scrolls; with less room the names come first, then every header's
// first letters (checkFitOrder). Where not every
// text fits, the names (a PC file's name, a title) take the room they need
// before any other text column gets more than its header, and the mark and
// lock columns are as wide as their pictures, not their default 45 and 60
// pixels; among the names, and then among the other columns, one is cut
// only where its contents do not fit in an even share. A table without
// room for every header (the Library tab's nine columns) puts its rows
// first: it does not scroll, its pictures show whole and its names before
// anything else. The names of this folder and these banks fit, and show
// whole; the scene bank's number column is as wide as "No." and "A00", not
// as a long title.
TEST_F(ManagerWindow, AtItsOpeningSizeTheTablesCutNothingThatFits)
{
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("show.qzs")), QStringLiteral("Soundcheck"),
                                            QStringLiteral("swap the wedges after the support act")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Encore.qzs")), QStringLiteral("Encore"),
                                            QStringLiteral("house lights up")));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Lead Vocal Wireless.qzp")), "CH",
                                              QStringLiteral("Lead Vocal"), QStringLiteral("Vocal"),
                                              QStringLiteral("handheld, channel 2")));
    ASSERT_NO_FATAL_FAILURE(addScene(0, 0, QStringLiteral("Opening"), true));
    ASSERT_NO_FATAL_FAILURE(addScene(0, 1, QStringLiteral("Soundcheck")));
    ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 1, "Kick In", "tight and dry", "Drums"), 0u);
    open();
    ASSERT_EQ(window->size(), QSize(945, 693));
    const QPixmap lock(QStringLiteral(":/Editor/LibSceneManager/scn_lock_editor"));
    ASSERT_FALSE(lock.isNull());
    const auto shownWhole = &ManagerWindow::shownWhole;
    // Checks a table; whether its names have room: every name column's
    // contents beside every other column's header, as the table measures
    // them. Then every name in view shows whole.
    const auto check = [&lock, &shownWhole](ZorvanEditorTableView* table, const QStringList& nameHeaders) {
        SCOPED_TRACE(table->objectName().toStdString());
        EXPECT_GT(table->model()->rowCount(), 0);
        const QHeaderView* header = table->horizontalHeader();
        const int columns = table->model()->columnCount();
        // What the header and the cells in view need, as the table measures.
        const QVector<int> needs = table->columnContentWidths();
        QVector<int> floors(columns, 0);
        QVector<int> content(columns, 0);
        QVector<int> pictures(columns, -1);
        QVector<bool> names(columns, false);
        int headersSum = 0;
        int sum = 0;
        bool cut = false;
        for (int c = 0; c < columns; ++c) {
            if (table->isColumnHidden(c)) {
                continue;
            }
            SCOPED_TRACE("column " + std::to_string(c));
            const int w = table->columnWidth(c);
            const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
            names[c] = nameHeaders.contains(text);
            int head = 0;
            if (text.isEmpty()) {
                // The check box or the lock, seen by the style and the
                // picture themselves.
                QStyleOptionButton box;
                pictures[c] = c == 0 ? table->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, table).width()
                                     : lock.width();
                head = pictures[c];
            } else {
                // What the style needs to show the header's text, with room
                // for the sort mark in the column sorted by.
                QStyleOptionHeader option;
                option.initFrom(header);
                option.section = c;
                option.text = text;
                option.sortIndicator = header->sortIndicatorSection() == c ? QStyleOptionHeader::SortDown
                                                                            : QStyleOptionHeader::None;
                head = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
                // A date column never so narrow that a date is cut, the
                // scene numbers' never so narrow that a number is.
                const int cellMargins =
                    2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
                const QString least = text == QLatin1String("Date")  ? QStringLiteral("00/00/0000")
                                      : text == QLatin1String("No.") ? QStringLiteral("A00")
                                                                     : QString();
                if (!least.isEmpty()) {
                    head = std::max(head, table->fontMetrics().horizontalAdvance(least) + cellMargins);
                }
            }
            floors[c] = head;
            content[c] = std::max(head, needs.value(c));
            headersSum += head;
            sum += w;
            cut = cut || w < content[c];
        }
        // Never a scroll bar at this size.
        EXPECT_LE(sum, table->viewport()->width()) << "the table scrolls";
        // Every header whole where the room holds the headers and the
        // names' cells beside them; else the names first (checkFitOrder).
        const QVector<int> cellNeeds = table->columnCellWidths();
        int namesBeyondHeaders = 0;
        QVector<int> nameColumns;
        for (int c = 0; c < columns; ++c) {
            if (!table->isColumnHidden(c) && names[c]) {
                namesBeyondHeaders += std::max(0, cellNeeds.value(c) - floors[c]);
                nameColumns << c;
            }
        }
        const bool headersBesideNames = headersSum + namesBeyondHeaders <= table->viewport()->width();
        for (int c = 0; c < columns; ++c) {
            if (!table->isColumnHidden(c)) {
                SCOPED_TRACE("column " + std::to_string(c));
                EXPECT_GE(table->columnWidth(c), headersBesideNames ? floors[c] : std::max(0, pictures[c]))
                    << "header or picture cut";
            }
        }
        EXPECT_NO_FATAL_FAILURE((void)checkFitOrder(table, nameColumns));
        if (headersSum > table->viewport()->width()) {
            // The rows first, the names before the other cells: while a
            // name is cut, every other text column is at its least (a
            // date's least text, else the header's least section).
            bool nameCut = false;
            for (int c = 0; c < columns; ++c) {
                for (int row = 0; names[c] && row < table->model()->rowCount(); ++row) {
                    nameCut = nameCut || !shownWhole(table, row, c);
                }
            }
            for (int c = 0; c < columns && nameCut; ++c) {
                const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
                const bool pictureCells = text.isEmpty() || text == QLatin1String("Icon") ||
                                          text == QLatin1String("Color") || text == QLatin1String("Rate");
                if (!table->isColumnHidden(c) && !names[c] && !pictureCells) {
                    SCOPED_TRACE("column " + std::to_string(c));
                    const int least = text == QLatin1String("Date") ? floors[c] : header->minimumSectionSize();
                    EXPECT_LE(table->columnWidth(c), least) << "wider than its least while a name is cut";
                }
            }
            return !nameCut;
        }
        const QVector<int> measuredFloors = table->columnFloorWidths();
        int namesRoom = 0;
        for (int c = 0; c < columns; ++c) {
            if (!table->isColumnHidden(c)) {
                namesRoom += names[c] ? needs.value(c) : std::min(measuredFloors.value(c), needs.value(c));
            }
        }
        const bool namesFit = namesRoom <= table->viewport()->width();
        for (int c = 0; c < columns && namesFit; ++c) {
            for (int row = 0; names[c] && row < table->model()->rowCount(); ++row) {
                EXPECT_TRUE(shownWhole(table, row, c))
                    << "\"" << table->model()->index(row, c).data().toString().toStdString() << "\" cut";
            }
        }
        if (!cut) {
            return namesFit;
        }
        // Something is cut: the mark and lock columns give up their default
        // widths, and the names are served first.
        int narrowestName = -1;
        int narrowestOther = -1;
        for (int c = 0; c < columns; ++c) {
            const int w = table->isColumnHidden(c) ? 0 : table->columnWidth(c);
            if (pictures[c] >= 0) {
                EXPECT_LE(w, pictures[c] + 16) << "column " << c << " wider than its picture while a text is cut";
            } else if (w < content[c]) {
                int& narrowest = names[c] ? narrowestName : narrowestOther;
                narrowest = narrowest < 0 ? w : std::min(narrowest, w);
            }
        }
        for (int c = 0; c < columns; ++c) {
            if (table->isColumnHidden(c) || pictures[c] >= 0) {
                continue;
            }
            SCOPED_TRACE("column " + std::to_string(c));
            const int w = table->columnWidth(c);
            if (narrowestName >= 0 && !names[c]) {
                EXPECT_LE(w, floors[c] + 1) << "wider than its header while a name is cut";
            }
            const int narrowest = names[c] ? narrowestName : narrowestOther;
            if (narrowest >= 0) {
                EXPECT_LE(w, content[c] + 1) << "wider than it needs while another is cut";
                if (content[c] < narrowest) {
                    EXPECT_GE(w, content[c]) << "cut though it fits";
                }
            }
        }
        return namesFit;
    };
    for (const int tab : {1, 0}) {
        SCOPED_TRACE(tab == 1 ? "Scene tab" : "Library tab");
        form().tabLibraryScene->setCurrentIndex(tab);
        QApplication::processEvents();
        ZorvanEditorTableView* pc = tab == 1 ? scenePage()->fileTable() : libraryPage()->fileTable();
        ZorvanEditorTableView* bank = tab == 1 ? static_cast<ZorvanEditorTableView*>(scenePage()->qzTable())
                                               : libraryPage()->qzTable();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pc->isVisible() && bank->isVisible(); }));
        ASSERT_TRUE(pcHeadersRead());
        QApplication::processEvents();
        // The Scene tab's PC pane has room for these names, not for every
        // comment and date as well.
        EXPECT_TRUE(check(pc, {QStringLiteral("FileName"), QStringLiteral("Title")}) || tab == 0);
        (void)check(bank, {QStringLiteral("Title")});
    }
    // The scene bank's number column holds "No." and numbers such as "A00".
    ZorvanEditorTableView* scenes = scenePage()->qzTable();
    const int number = ZorvanEditorQZModelScene::kColumnNumber;
    const int margin = 2 * scenes->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, scenes) + 4;
    EXPECT_LE(scenes->columnWidth(number), std::max(scenes->horizontalHeader()->sectionSizeHint(number),
                                                    scenes->fontMetrics().horizontalAdvance(QStringLiteral("A00")) +
                                                        margin));
}

// At the size the window opens with (its texts in the 10-point font the
// rows are made for, as on a desktop), a title shows whole where a column
// beside it has header room to give: bank A's "SoundcheckSecond" (16
// letters, the longest title a scene takes, no word break) beside a Comment
// column that no scene fills, the Comment header cut to its first letters
// for it; and no header shrinks to a bare "...": the Library tab's nine
// columns leave no room for every header whole beside the rows, yet every
// header of both tabs shows at least its first three letters (a short one
// whole), the empty Comment column of the library bank too. The widths
// follow the fitting's order (checkFitOrder).
TEST_F(ManagerWindow, AtItsOpeningSizeTitlesShowWholeAndNoHeaderShrinksToItsEllipsis)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("bass.qzp")), "CH",
                                              QStringLiteral("Bass DI"), QStringLiteral("Others"), QString(), false,
                                              QDateTime(), QStringLiteral("DirectBox"), QStringLiteral("Blue")));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("keys.qzp")), "STIN",
                                              QStringLiteral("Keys"), QStringLiteral("Keys"), QString(), true,
                                              QDateTime(), QStringLiteral("Piano"), QStringLiteral("Green")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Encore.qzs")), QStringLiteral("Encore"),
                                            QStringLiteral("house lights up")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Support Act.qzs")),
                                            QStringLiteral("Changeover"), QString()));
    ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick In"),
                                           QStringLiteral("Drums"), QString(), false, QStringLiteral("Kick"),
                                           QStringLiteral("Red")));
    ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Lead Vocal"),
                                           QStringLiteral("Vocal"), QString(), true, QStringLiteral("DynamicMic"),
                                           QStringLiteral("Yellow")));
    ASSERT_NO_FATAL_FAILURE(addScene(0, 0, QStringLiteral("Opening")));
    ASSERT_NO_FATAL_FAILURE(addScene(0, 1, QStringLiteral("SoundcheckSecond")));
    ASSERT_NO_FATAL_FAILURE(addScene(0, 3, QStringLiteral("Encore"), true));
    struct Font {
        QFont saved = QApplication::font();
        Font()
        {
            QFont font = saved;
            font.setPointSize(10);
            QApplication::setFont(font);
        }
        ~Font() { QApplication::setFont(saved); }
    } font;
    open();
    ASSERT_EQ(window->size(), QSize(945, 693));
    for (const int tab : {1, 0}) {
        SCOPED_TRACE(tab == 1 ? "Scene tab" : "Library tab");
        form().tabLibraryScene->setCurrentIndex(tab);
        ZorvanEditorFileManagerAbstractPage* page = tab == 1 ? static_cast<ZorvanEditorFileManagerAbstractPage*>(scenePage())
                                                             : libraryPage();
        ZorvanEditorTableView* pc = tab == 1 ? scenePage()->fileTable() : libraryPage()->fileTable();
        ZorvanEditorTableView* bank = tab == 1 ? static_cast<ZorvanEditorTableView*>(scenePage()->qzTable())
                                               : libraryPage()->qzTable();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pc->isVisible() && bank->isVisible(); }));
        ASSERT_TRUE(LibSceneTest::waitForHeaders(page->pcModel()));
        QApplication::processEvents();
        const QVector<int> pcNames = tab == 1 ? QVector<int>{ZorvanEditorSceneFileModel::kColumnFileName,
                                                             ZorvanEditorSceneFileModel::kColumnTitle}
                                              : QVector<int>{ZorvanEditorLibraryFileModel::kColumnFileName,
                                                             ZorvanEditorLibraryFileModel::kColumnTitle};
        const QVector<int> bankNames = {tab == 1 ? int(ZorvanEditorQZModelScene::kColumnTitle)
                                                 : int(ZorvanEditorQZModelLibrary::kColumnTitle)};
        for (ZorvanEditorTableView* table : {pc, bank}) {
            SCOPED_TRACE(table->objectName().toStdString());
            ASSERT_GE(table->model()->rowCount(), 2);
            bool readable = false;
            ASSERT_NO_FATAL_FAILURE(readable = checkFitOrder(table, table == pc ? pcNames : bankNames));
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
                if (table->isColumnHidden(c) || text.isEmpty()) {
                    continue;
                }
                const QString label = headerLabel(table, c);
                // Every header readable where the least, the names and every
                // readable header fit beside each other; elsewhere the order
                // above says which gave way.
                EXPECT_TRUE(!readable || label == text || (label.size() > 3 && label.startsWith(text.left(3))))
                    << "header \"" << text.toStdString() << "\" shows \"" << label.toStdString() << "\"";
            }
        }
    }
    // The whole title, beside a Comment column no scene fills.
    ZorvanEditorTableView* scenes = scenePage()->qzTable();
    const int row = rowNamed(*scenes->model(), QStringLiteral("A01"));
    ASSERT_GE(row, 0);
    ASSERT_EQ(scenes->model()->index(row, ZorvanEditorQZModelScene::kColumnTitle).data().toString(),
              QStringLiteral("SoundcheckSecond"));
    EXPECT_TRUE(shownWhole(scenes, row, ZorvanEditorQZModelScene::kColumnTitle))
        << "title " << scenes->columnWidth(ZorvanEditorQZModelScene::kColumnTitle) << " pixels wide";
}

// At the size the window opens with, the Library tab's nine columns leave
// no room in either pane for every header beside the others: the rows come
// first, after every header's readable width. With these files and items
// the names and titles, both lines of every date, and the icons, colours,
// marks and locks (as their delegates draw them) show whole, every header
// shows at least its first letters where the room holds them beside the
// names, a category or comment is cut only where the headers' letters took
// the room it lacks, and neither table scrolls sideways; a header that cannot be whole keeps
// its whole text as its tool tip. The texts are in the font the rows are
// made for.
TEST_F(ManagerWindow, AtItsOpeningSizeTheLibraryTabShowsNamesPicturesAndReadableHeaders)
{
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Festival"))));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("bass.qzp")), "CH",
                                              QStringLiteral("Bass DI"), QStringLiteral("Others"), QString(), false,
                                              QDateTime(), QStringLiteral("DirectBox"), QStringLiteral("Blue")));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("keys.qzp")), "STIN",
                                              QStringLiteral("Keys"), QStringLiteral("Keys"), QString(), true,
                                              QDateTime(), QStringLiteral("Piano"), QStringLiteral("Green")));
    ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick In"),
                                           QStringLiteral("Drums"), QStringLiteral("dry"), false,
                                           QStringLiteral("Kick"), QStringLiteral("Red")));
    ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Lead Vocal"),
                                           QStringLiteral("Vocal"), QStringLiteral("keep"), true,
                                           QStringLiteral("DynamicMic"), QStringLiteral("Yellow")));
    ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("3.qzp"), "FXRN", QStringLiteral("Hall Return"),
                                           QStringLiteral("FXRTN"), QString(), false, QStringLiteral("Effect"),
                                           QStringLiteral("SkyBlue")));
    // The texts in the font the manager's rows are made for (two lines of
    // the application's font at 10 points; the test platform's own is
    // larger), as on a desktop.
    struct Font {
        QFont saved = QApplication::font();
        Font()
        {
            QFont font = saved;
            font.setPointSize(10);
            QApplication::setFont(font);
        }
        ~Font() { QApplication::setFont(saved); }
    } font;
    open();
    ASSERT_EQ(window->size(), QSize(945, 693));
    ASSERT_EQ(form().tabLibraryScene->currentIndex(), 0);
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ASSERT_EQ(page->refreshQZList(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->fileTable()->isVisible() && page->qzTable()->isVisible(); }));
    ASSERT_TRUE(pcHeadersRead());
    QApplication::processEvents();
    for (ZorvanEditorTableView* table : {page->fileTable(), static_cast<ZorvanEditorTableView*>(page->qzTable())}) {
        SCOPED_TRACE(table->objectName().toStdString());
        const QAbstractItemModel* model = table->model();
        ASSERT_GE(model->rowCount(), 3);
        int sum = 0;
        int headers = 0;
        const QVector<int> floors = table->columnFloorWidths();
        for (int c = 0; c < model->columnCount(); ++c) {
            sum += table->isColumnHidden(c) ? 0 : table->columnWidth(c);
            headers += floors.value(c);
        }
        // Not every header fits beside the others: the rows come first.
        EXPECT_GT(headers, table->viewport()->width());
        EXPECT_LE(sum, table->viewport()->width()) << "the table scrolls";
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        const QVector<int> names =
            table == page->fileTable()
                ? QVector<int>{ZorvanEditorLibraryFileModel::kColumnFileName, ZorvanEditorLibraryFileModel::kColumnTitle}
                : QVector<int>{ZorvanEditorQZModelLibrary::kColumnTitle};
        bool readableFits = false;
        ASSERT_NO_FATAL_FAILURE(readableFits = checkFitOrder(table, names));
        // Every pixel of the room went to a column (within a pixel each).
        const bool roomGivenOut = sum >= table->viewport()->width() - model->columnCount();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table->isColumnHidden(c)) {
                continue;
            }
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE("column " + std::to_string(c) + " \"" + header.toStdString() + "\"");
            if (!header.isEmpty()) {
                EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), header);
                const QString label = headerLabel(table, c);
                EXPECT_TRUE(!readableFits || label == header || label.startsWith(header.left(3)))
                    << "the header shows \"" << label.toStdString() << "\"";
            }
            // A category or a comment gives way to the headers' first
            // letters; the names and dates do not.
            const bool givesWay = !names.contains(c) && header != QLatin1String("Date");
            QAbstractItemDelegate* delegate = table->itemDelegateForColumn(c);
            const bool pictures = header.isEmpty() || header == QLatin1String("Icon") ||
                                  header == QLatin1String("Color") || header == QLatin1String("Rate");
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, c);
                if (pictures) {
                    QStyleOptionViewItem option;
                    option.initFrom(table);
                    ASSERT_NE(delegate, nullptr);
                    EXPECT_GE(table->columnWidth(c), delegate->sizeHint(option, index).width())
                        << "row " << row << ": its picture cut";
                } else {
                    EXPECT_TRUE(shownWhole(table, row, c) || (givesWay && roomGivenOut))
                        << "row " << row << ": \"" << index.data().toString().toStdString() << "\" cut";
                }
            }
        }
    }
}

// The window closed while its PC folder's headers are read: the reading
// stops (the headers still to come are dropped, none fills a row later)
// and starts again, from where the listing stands, when the window shows
// again. Deleted while they are read, the window leaves nothing behind
// that could reach it.
TEST_F(ManagerWindow, AWindowClosedOrDeletedWhileItsFolderIsReadStopsTheReading)
{
    const QString first = folders.pcPath(QStringLiteral("Item0.qzp"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(first, "CH", QStringLiteral("Kick")));
    for (int i = 1; i < 1500; ++i) {
        ASSERT_TRUE(QFile::copy(first, folders.pcPath(QStringLiteral("Item%1.qzp").arg(i))));
    }
    ASSERT_NO_FATAL_FAILURE(open(false));
    const auto* pc = qobject_cast<const ZorvanEditorAbstractFileModel*>(libraryPage()->pcModel()->sourceModel());
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->rowCount(), 1500);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pc->isReadingHeaders(); }));
    const int pending = pc->headersPending();
    QCoreApplication::processEvents();
    EXPECT_EQ(pc->headersPending(), pending) << "a header came after the window closed";
    window->show();
    ASSERT_TRUE(pcHeadersRead());
    EXPECT_EQ(pc->index(pc->rowCount() - 1, 2).data().toString(), QStringLiteral("Kick"));

    // A window of its own, deleted while its reading goes on.
    window = std::make_unique<ZorvanEditorLibrarySceneManagerWnd>();
    window->show();
    const auto* fresh = qobject_cast<const ZorvanEditorAbstractFileModel*>(libraryPage()->pcModel()->sourceModel());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->rowCount(), 1500);
    window.reset();
    QCoreApplication::processEvents();
}

// The window opens centred over the editor's window, within the screen's
// available area: on a 1600 x 1000 screen with the editor's window low on
// it, the manager moves up just so far that its foot stays on the screen,
// at its own size; shown again after the screen became smaller, it fits
// that one.
TEST_F(ManagerWindow, OpensWithinTheScreenCentredOverTheEditor)
{
    const QRect screen(0, 0, 1600, 1000);
    ZorvanEditorWindowPlacement::setAreasOverride({screen});
    auto editor = std::make_unique<QWidget>();
    editor->setGeometry(600, 400, 1000, 600);
    editor->show();
    window = std::make_unique<ZorvanEditorLibrarySceneManagerWnd>(editor.get());
    window->show();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    EXPECT_EQ(window->size(), QSize(945, 693));
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - editor->frameGeometry().center().x()), 4);
    // Moved up no more than its frame needs.
    EXPECT_GE(window->frameGeometry().bottom(), screen.bottom() - 8);

    window->close();
    const QRect smaller(0, 24, 1280, 696);
    ZorvanEditorWindowPlacement::setAreasOverride({smaller});
    window->show();
    EXPECT_TRUE(smaller.contains(window->frameGeometry()));
    // The parent goes last.
    window.reset();
    editor.reset();
}

// A page that goes inactive (its tab left) stops watching its PC folder
// but keeps its folder watcher (ending it would keep the switch waiting on
// the kernel); nothing reloads it meanwhile, and what changed in the folder
// while it was inactive shows once its tab is current again.
TEST_F(ManagerWindow, APageLeftKeepsItsWatcherAndShowsWhatChangedMeanwhile)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Kick.qzp")), "CH", QStringLiteral("Kick"),
                                              QStringLiteral("Drums"), QString()));
    open();
    QAbstractItemModel* libraryFiles =
        static_cast<QSortFilterProxyModel*>(libraryPage()->fileTable()->model())->sourceModel();
    QAbstractItemModel* sceneFiles =
        static_cast<QSortFilterProxyModel*>(scenePage()->fileTable()->model())->sourceModel();
    ASSERT_NE(libraryFiles, nullptr);
    ASSERT_NE(sceneFiles, nullptr);
    const QString pc = QDir::toNativeSeparators(QFileInfo(folders.pc()).absoluteFilePath());
    const QList<QFileSystemWatcher*> watcher = libraryFiles->findChildren<QFileSystemWatcher*>();
    ASSERT_EQ(watcher.size(), 1);
    EXPECT_EQ(watcher.first()->directories(), QStringList{pc});

    form().tabLibraryScene->setCurrentIndex(1);
    ASSERT_FALSE(libraryPage()->isActive());
    ASSERT_EQ(libraryFiles->findChildren<QFileSystemWatcher*>(), watcher);
    EXPECT_TRUE(watcher.first()->directories().isEmpty());

    // The Scene page watches the same folder and follows it row by row:
    // once it shows a scene file written after the library file, the
    // kernel has passed on every notice the library file gave.
    QSignalSpy libraryReloads(libraryFiles, SIGNAL(tableDataChanged()));
    QSignalSpy libraryInserts(libraryFiles, SIGNAL(rowsInserted(QModelIndex, int, int)));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Added While Away.qzp")), "CH",
                                              QStringLiteral("Snare"), QStringLiteral("Drums"), QString()));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Written After.qzs")),
                                            QStringLiteral("After")));
    ZorvanEditorTableView* sceneTable = scenePage()->fileTable();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowNamed(*sceneTable->model(), QStringLiteral("Written After.qzs")) >= 0; }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(libraryReloads.count(), 0);
    EXPECT_EQ(libraryInserts.count(), 0);
    ZorvanEditorTableView* files = libraryPage()->fileTable();
    EXPECT_LT(rowNamed(*files->model(), QStringLiteral("Added While Away.qzp")), 0);

    form().tabLibraryScene->setCurrentIndex(0);
    ASSERT_TRUE(libraryPage()->isActive());
    EXPECT_GE(rowNamed(*files->model(), QStringLiteral("Added While Away.qzp")), 0);
    ASSERT_EQ(libraryFiles->findChildren<QFileSystemWatcher*>(), watcher);
    EXPECT_EQ(watcher.first()->directories(), QStringList{pc});
    // And it hears the folder again: the row goes.
    ASSERT_TRUE(QFile::remove(folders.pcPath(QStringLiteral("Kick.qzp"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNamed(*files->model(), QStringLiteral("Kick.qzp")) < 0; }, 10000));
}

// The headers the bank's operations read when they stored the items (as
// the library screen reads a bank in the editor's idle time) are kept in
// the header store: the window shows the bank right after it opens without
// reading a header from the bank's list again.
TEST_F(ManagerWindow, TheBankShowsItsItemsRightAfterOpenWithHeadersFromTheStore)
{
    for (const char* title : {"Kick", "Snare", "Vox"}) {
        ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 1, title, "", "Drums"), 0u);
    }
    EXPECT_EQ(ZORVAN::LibraryItemCacheList::storeBankHeaders(0), 0);
    const std::uint64_t reads = ZORVAN::LibraryItemCacheList::headerReadsFromLists();
    open();
    const QAbstractItemModel* bank = libraryPage()->qzTable()->model();
    ASSERT_EQ(bank->rowCount(), 3);
    QStringList titles;
    for (int row = 0; row < bank->rowCount(); ++row) {
        titles << bank->index(row, ZorvanEditorQZModelLibrary::kColumnTitle).data().toString();
    }
    titles.sort();
    EXPECT_EQ(titles.join(QLatin1Char(' ')), QStringLiteral("Kick Snare Vox"));
    EXPECT_EQ(ZORVAN::LibraryItemCacheList::headerReadsFromLists(), reads);
}

// The editor keeps the window between openings: items stored into the bank
// while it was closed show when it opens again, on either tab, and the
// selected item stays selected.
TEST_F(ManagerWindow, ItemsStoredWhileTheWindowWasClosedShowWhenItOpensAgain)
{
    ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 1, "Kick", "", "Drums"), 0u);
    open();
    ZorvanEditorTableView* table = libraryPage()->qzTable();
    ASSERT_EQ(table->model()->rowCount(), 1);
    table->selectRow(0);
    const auto titles = [&] {
        QStringList shown;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            shown << table->model()->index(row, ZorvanEditorQZModelLibrary::kColumnTitle).data().toString();
        }
        return shown.join(QLatin1Char(' '));
    };
    window->close();
    ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 2, "Snare", "", "Drums"), 0u);
    window->show();
    EXPECT_EQ(titles(), QStringLiteral("Kick Snare"));
    EXPECT_EQ(selectedRowsOf(table), QList<int>{0});

    // Closed on the Scene tab: it opens there, and its bank is read again.
    form().tabLibraryScene->setCurrentIndex(1);
    window->close();
    ASSERT_NO_FATAL_FAILURE(addScene(0, 4, QStringLiteral("Verse")));
    window->show();
    const QAbstractItemModel* scenes = scenePage()->qzTable()->model();
    bool found = false;
    for (int row = 0; row < scenes->rowCount(); ++row) {
        found = found || scenes->index(row, ZorvanEditorQZModelScene::kColumnTitle).data().toString() ==
                             QStringLiteral("Verse");
    }
    EXPECT_TRUE(found);
}

// Each console table reads its bank when its tab shows, so that what the
// user drops onto is what the bank holds: a scene or a library item stored
// on the console's screen while the window showed the other tab, or while
// it was closed on the other tab, shows once its tab does (an A06 shown
// empty would take a dropped scene over the stored one unseen), with the
// bank's notice, as the editor sends it, or without one (a console in step
// stores unannounced); the rows selected before stay selected. A notice
// while the left button is held (a press on the table, a drag) is served
// once the button is up.
TEST_F(ManagerWindow, EachConsoleTableReadsItsBankWhenItsTabShows)
{
    ASSERT_NO_FATAL_FAILURE(addScene(0, 2, QStringLiteral("Opening")));
    ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 1, "Kick", "", "Drums"), 0u);
    // The title the table of a tab shows in the row of number (a scene) or
    // title (an item); empty when it shows none.
    const auto sceneTitleShown = [this](const QString& number) {
        const QAbstractItemModel& model = *scenePage()->qzTable()->model();
        const int row = rowNamed(model, number);
        return row < 0 ? QString() : model.index(row, ZorvanEditorQZModelScene::kColumnTitle).data().toString();
    };
    const auto itemShown = [this](const QString& title) {
        return rowNamed(*libraryPage()->qzTable()->model(), title) >= 0;
    };
    const auto selectedTitles = [](const ZorvanEditorTableView* table, int column) {
        QStringList titles;
        for (const QModelIndex& row : table->selectionModel()->selectedRows(column)) {
            titles << row.data().toString();
        }
        titles.sort();
        return titles.join(QLatin1Char(' '));
    };
    struct Case {
        const char* name;
        int storeOn;       // the tab whose bank is stored into: 0 Library, 1 Scene
        bool closed;       // the window is closed (on the other tab) meanwhile
        bool notice;       // the bank's list notice comes meanwhile
    };
    const Case cases[] = {
        {"a scene stored while the Library tab shows, told", 1, false, true},
        {"a scene stored while the Library tab shows, untold", 1, false, false},
        {"a scene stored while the window was closed on the Library tab", 1, true, true},
        {"an item stored while the Scene tab shows, told", 0, false, true},
        {"an item stored while the Scene tab shows, untold", 0, false, false},
        {"an item stored while the window was closed on the Scene tab", 0, true, false},
    };
    open();
    // Selected beforehand in each table: A02 and Kick.
    form().tabLibraryScene->setCurrentIndex(1);
    selectNamed(scenePage()->qzTable(), {QStringLiteral("A02")}, 0);
    form().tabLibraryScene->setCurrentIndex(0);
    selectNamed(libraryPage()->qzTable(), {QStringLiteral("Kick")}, 0);
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++stored;
        const QString number = QStringLiteral("A%1").arg(10 + stored);
        const QString title = QStringLiteral("Stored %1").arg(stored);
        const int other = c.storeOn == 0 ? 1 : 0;
        form().tabLibraryScene->setCurrentIndex(other);
        if (c.closed) {
            window->close();
        }
        if (c.storeOn == 1) {
            ASSERT_NO_FATAL_FAILURE(addScene(0, 10 + stored, title));
            if (c.notice) {
                window->onSceneListChanged();
            }
        } else {
            ASSERT_EQ(ZORVAN::LibraryItemCacheList::storeNewItem(0, 0, 2, title.toUtf8().constData(), "", "Drums"),
                      0u);
            if (c.notice) {
                window->onLibraryListChanged();
            }
        }
        if (c.closed) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            ASSERT_EQ(form().tabLibraryScene->currentIndex(), other);
        }
        form().tabLibraryScene->setCurrentIndex(c.storeOn);
        QApplication::processEvents();
        if (c.storeOn == 1) {
            EXPECT_EQ(sceneTitleShown(number), title);
        } else {
            EXPECT_TRUE(itemShown(title));
        }
        EXPECT_EQ(selectedTitles(scenePage()->qzTable(), ZorvanEditorQZModelScene::kColumnNumber),
                  QStringLiteral("A02"));
        EXPECT_EQ(selectedTitles(libraryPage()->qzTable(), ZorvanEditorQZModelLibrary::kColumnTitle),
                  QStringLiteral("Kick"));
    }

    // The Scene tab shown, the button held on its table: the notice waits
    // for the button, then the table shows the scene.
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorTableView* scenes = scenePage()->qzTable();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint at = scenes->viewport()->mapTo(window.get(), centreOf(scenes, 2, 1));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(QApplication::mouseButtons() & Qt::LeftButton, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(addScene(0, 30, QStringLiteral("While Held")));
    window->onSceneListChanged();
    QApplication::processEvents();
    EXPECT_EQ(sceneTitleShown(QStringLiteral("A30")), QString()) << "read under the held button";
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
    const auto heldSceneShown = [&] { return sceneTitleShown(QStringLiteral("A30")) == QStringLiteral("While Held"); };
    EXPECT_TRUE(QTest::qWaitFor(heldSceneShown, 10000)) << "not read once the button was up";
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
    // An item whose file is cut short shows as "DAMAGED FILE".
    addLibraryItem(0, QStringLiteral("d.qzp"), "CH", QStringLiteral("Cut Short"));
    const QString cutFile = QDir(libraryBank(0)).filePath(QStringLiteral("d.qzp"));
    const QByteArray whole = LibSceneTest::readBytes(cutFile);
    {
        QFile cut(cutFile);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(cut.write(whole.left(whole.size() / 2)), whole.size() / 2);
    }
    ASSERT_EQ(libraryList(0)->rescan(), 0u);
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
    // A damaged item holds nothing to copy: Copy, Cut and Delete are off
    // while it is selected, alone or with a readable item, and the clipboard keeps
    // what it held.
    for (const QStringList& names : {QStringList{QStringLiteral("DAMAGED FILE")},
                                     QStringList{QStringLiteral("DAMAGED FILE"), QStringLiteral("Kick|Snare?")}}) {
        SCOPED_TRACE(names.join(QStringLiteral(", ")).toStdString());
        selectNamed(table, names, 1);
        EXPECT_FALSE(form().actionCopy->isEnabled());
        EXPECT_FALSE(form().actionCut->isEnabled());
        EXPECT_FALSE(form().actionDelete->isEnabled());
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(ZorvanEditorFileClipboard::instance().items().size(), 1);
        EXPECT_EQ(ZorvanEditorFileClipboard::instance().items().first().second, QStringLiteral("Kick_Snare_.qzp"));
    }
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
    selectRows(table, {21, 23, 24});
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

// A cut PC scene pasted onto a number waits for the console memory's
// backup without stopping the window: the paste answers at once, the scene
// stands at its number, the scene tab says what it waits for, the window
// takes input, and no other paste onto the banks is offered meanwhile. The
// backup's answer removes the original, ends the wait and lets the
// clipboard go.
TEST_F(ManagerWindow, AScenePastedFromACutWaitsForTheBackupWhileTheWindowGoesOn)
{
    const QString source = folders.pcPath(QStringLiteral("Moving.qzs"));
    ASSERT_TRUE(ItemFolders::writeSceneFile(source, QStringLiteral("Moving")));
    QPointer<SceneListBackupRequest> held;
    SceneListBackupRequest::setStandIn([&held](SceneListBackupRequest& request) { held = &request; });
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    auto* waiting = window->findChild<QWidget*>(QStringLiteral("ListBackupWaiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->isVisible());
    focus(page->fileTable());
    selectNamed(page->fileTable(), {QStringLiteral("Moving.qzs")}, 1);
    QTest::keyClick(page->fileTable(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(ZorvanEditorFileClipboard::instance().isCut());
    focus(bank);
    selectRows(bank, {12});
    ASSERT_TRUE(form().actionPaste->isEnabled());
    QTest::keyClick(bank, Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(held.isNull()) << "the backup was not asked for";
    EXPECT_TRUE(held->isWaiting());
    EXPECT_FALSE(sceneEntry(0, 12).empty());
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(waiting->isVisible());
    selectRows(bank, {13});
    EXPECT_FALSE(form().actionPaste->isEnabled()) << "a second paste is offered while the first waits";
    // The window takes input meanwhile.
    auto* searchField = window->findChildren<ZorvanEditorSearchLineEdit*>().value(0);
    ASSERT_NE(searchField, nullptr);
    searchField->clear();
    QTest::keyClicks(searchField, QStringLiteral("abc"));
    EXPECT_EQ(searchField->text(), QStringLiteral("abc"));
    searchField->clear();
    EXPECT_TRUE(ZorvanEditorFileClipboard::instance().hasItems());
    // The answer.
    QSignalSpy finished(page->qzModel(), &ZorvanEditorSortFilterModelQZScene::importFinished);
    held->answer(true);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_FALSE(sceneEntry(0, 12).empty());
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_FALSE(ZorvanEditorFileClipboard::instance().hasItems());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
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

// A damaged scene holds nothing to copy or move: Copy, Cut and Delete are
// off while it is selected, alone or with a readable scene.
TEST_F(ManagerWindow, ADamagedSceneIsNeitherCopiedCutNorDeleted)
{
    addScene(0, 10, QStringLiteral("One"));
    addScene(0, 12, QStringLiteral("Cut Short"));
    const QString cutFile = QDir(sceneBank(0)).filePath(QString::fromStdString(sceneEntry(0, 12)));
    const QByteArray whole = LibSceneTest::readBytes(cutFile);
    {
        QFile cut(cutFile);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(cut.write(whole.left(whole.size() / 2)), whole.size() / 2);
    }
    {
        ZorvanEditorQZModelScene model(0);
        ASSERT_EQ(model.rescan(), 0u);
    }
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    focus(table);
    selectRows(table, {10});
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_TRUE(form().actionCut->isEnabled());
    for (const QList<int>& rows : {QList<int>{12}, QList<int>{10, 12}}) {
        SCOPED_TRACE(rows.size() == 1 ? "the damaged scene" : "with a readable one");
        selectRows(table, rows);
        EXPECT_FALSE(form().actionCopy->isEnabled());
        EXPECT_FALSE(form().actionCut->isEnabled());
        EXPECT_FALSE(form().actionDelete->isEnabled());
    }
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
    for (QAction* a : sevenActions()) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    focus(page->fileTable());
    QTest::keyClick(page->fileTable(), Qt::Key_Backspace);
    EXPECT_EQ(page->currentPCFolder(), QFileInfo(folders.pc()).absoluteFilePath());
    // Ctrl+F moves to the focused pane's search field.
    QTest::keyClick(page->fileTable(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), std::string("ZORVAN::ZorvanEditorSearchLineEdit"));
}

// Every kind of drag between the tables of both tabs, for real: the source
// row picked with a click, the drag started by the source table itself,
// its payload entered, moved and dropped onto the target table's viewport
// over a folder row, a row, a protected number or below the last row, with
// Shift, Ctrl or no key; then the files on disk, the bank folders,
// SceneList's file names and the marks of the reloaded target table. Each
// case drags an item of its own (title "T<case>") and shows a PC folder of
// its own ("case<n>", holding the folder "F"); the other banks never change.
// A bank item moved out while the banks synchronise stays, and so does the
// PC folder.
TEST_F(ManagerWindow, DragsBetweenThePcFolderAndTheBank)
{
    enum Pane { kPc, kBank };
    enum Spot { kFolderRow, kOwnRow, kBelow, kRow, kProtectedNumber };
    struct Case {
        const char* what;
        int tab;
        Pane from;
        Pane to;
        Spot spot;
        Qt::KeyboardModifiers modifiers;
        bool protectedItem;  // the dragged item is protected
        bool vanish;         // its file goes once the drag has begun
        bool accepted;
        bool sourceStays;
        bool synchronising = false;  // the banks refuse changes meanwhile
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {"library: PC to bank with Ctrl copies", 0, kPc, kBank, kBelow, ctrl, false, false, true, true},
        {"library: PC to bank with Shift moves", 0, kPc, kBank, kRow, shift, false, false, true, false},
        {"library: PC to bank with no key copies", 0, kPc, kBank, kBelow, none, false, false, true, true},
        {"library: a protected PC file moves with its protection", 0, kPc, kBank, kBelow, shift, true, false, true,
         false},
        {"library: bank to a PC folder row with Ctrl copies", 0, kBank, kPc, kFolderRow, ctrl, false, false, true, true},
        {"library: bank to a PC folder row with Shift moves", 0, kBank, kPc, kFolderRow, shift, false, false, true,
         false},
        {"library: bank below the PC rows with no key copies", 0, kBank, kPc, kBelow, none, false, false, true, true},
        {"library: a protected bank item is not moved", 0, kBank, kPc, kFolderRow, shift, true, false, false, true},
        {"library: inside the bank with Ctrl copies", 0, kBank, kBank, kBelow, ctrl, false, false, true, true},
        {"library: inside the bank with Shift is refused", 0, kBank, kBank, kBelow, shift, false, false, false, true},
        {"library: inside the bank with no key is refused", 0, kBank, kBank, kRow, none, false, false, false, true},
        {"library: onto a PC folder row with no key moves", 0, kPc, kPc, kFolderRow, none, false, false, true, false},
        {"library: onto its own PC folder with Shift is refused", 0, kPc, kPc, kOwnRow, shift, false, false, false,
         true},
        {"library: below the PC rows with Ctrl copies", 0, kPc, kPc, kBelow, ctrl, false, false, true, true},
        {"library: a PC file gone during the drag", 0, kPc, kBank, kBelow, ctrl, false, true, false, false},
        {"library: a bank file gone during the drag", 0, kBank, kPc, kFolderRow, ctrl, false, true, false, false},
        {"scene: PC to a number with Ctrl copies", 1, kPc, kBank, kRow, ctrl, false, false, true, true},
        {"scene: PC to a number with Shift moves", 1, kPc, kBank, kRow, shift, false, false, true, false},
        {"scene: PC below the last number is refused", 1, kPc, kBank, kBelow, none, false, false, false, true},
        {"scene: PC onto a protected number is refused", 1, kPc, kBank, kProtectedNumber, ctrl, false, false, false,
         true},
        {"scene: bank to a PC folder row with no key copies", 1, kBank, kPc, kFolderRow, none, false, false, true,
         true},
        {"scene: bank below the PC rows with Shift moves", 1, kBank, kPc, kBelow, shift, false, false, true, false},
        {"scene: to another number with Shift moves", 1, kBank, kBank, kRow, shift, false, false, true, false},
        {"scene: to another number with Ctrl copies", 1, kBank, kBank, kRow, ctrl, false, false, true, true},
        {"scene: a protected scene is not moved", 1, kBank, kBank, kRow, shift, true, false, false, true},
        {"scene: onto a PC folder row with Shift moves", 1, kPc, kPc, kFolderRow, shift, false, false, true, false},
        {"scene: a PC file gone during the drag", 1, kPc, kBank, kRow, ctrl, false, true, false, false},
        {"library: a bank item moved while the banks synchronise stays", 0, kBank, kPc, kFolderRow, shift, false,
         false, true, true, true},
        {"scene: a scene moved while the banks synchronise stays", 1, kBank, kPc, kBelow, shift, false, false, true,
         true, true},
    };
    open();
    const QMap<QString, QByteArray> otherLibrary = LibSceneTest::treeOf(libraryBank(1));
    const QMap<QString, QByteArray> otherScenes = LibSceneTest::treeOf(sceneBank(1));
    const std::vector<std::string> otherEntries = sceneEntries(1);
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE(c.what);
        const bool library = c.tab == 0;
        const QString title = QStringLiteral("T%1").arg(n);
        const QString suffix = library ? QStringLiteral(".qzp") : QStringLiteral(".qzs");
        const QString folder = folders.pcPath(QStringLiteral("case%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/F")));
        // The scene number dragged from, and the one dragged onto.
        const int number = n;
        const int targetNumber = 40 + n;
        QString sourceFile;
        const QString pcName = QStringLiteral("s%1").arg(n) + suffix;
        if (c.from == kPc) {
            sourceFile = QDir(folder).filePath(pcName);
            ASSERT_TRUE(library ? ItemFolders::writeLibraryFile(sourceFile, "CH", title, QString(), QString(),
                                                                c.protectedItem)
                                : ItemFolders::writeSceneFile(sourceFile, title, QString(), c.protectedItem));
        } else if (library) {
            addLibraryItem(0, QStringLiteral("b%1.qzp").arg(n), "CH", title, QString(), QString(), c.protectedItem);
            sourceFile = QDir(libraryBank(0)).filePath(QStringLiteral("b%1.qzp").arg(n));
        } else {
            addScene(0, number, title, c.protectedItem);
            sourceFile = QDir(sceneBank(0)).filePath(QString::fromStdString(sceneEntry(0, number)));
        }
        if (c.spot == kProtectedNumber) {
            addScene(0, targetNumber, QStringLiteral("Locked"), true);
        }
        ZorvanEditorFileManagerAbstractPage* page = library ? static_cast<ZorvanEditorFileManagerAbstractPage*>(libraryPage())
                                                            : scenePage();
        ZorvanEditorTableView* pc = library ? libraryPage()->fileTable() : scenePage()->fileTable();
        ZorvanEditorTableViewQZ* bank = library ? libraryPage()->qzTable() : scenePage()->qzTable();
        const ZorvanEditorLibrarySceneManagerDesign::Tab& widgets = library ? form().library : form().scene;
        form().tabLibraryScene->setCurrentIndex(c.tab);
        enterFolder(page, widgets.path, folder);
        (void)page->refreshQZList();
        const QMap<QString, QByteArray> pcBefore = LibSceneTest::treeOf(folder);
        const QStringList bankBefore = filesIn(library ? libraryBank(0) : sceneBank(0), "*");
        const std::vector<std::string> entriesBefore = sceneEntries(0);

        ZorvanEditorTableView* source = c.from == kPc ? pc : bank;
        ZorvanEditorTableView* target = c.to == kPc ? pc : bank;
        const int column = source == bank && library ? 1 : 2;
        const int sourceRow = c.from == kPc ? rowNamed(*pc->model(), pcName)
                                            : (library ? rowNamed(*bank->model(), title) : number);
        ASSERT_GE(sourceRow, 0);
        focus(source);
        clickCell(source, sourceRow, column);
        ASSERT_EQ(selectedRowsOf(source), QList<int>{sourceRow});
        ZorvanEditorSearchLineEdit* bankSearch = searchOf(widgets.consolePane);
        if (!library && c.to == kBank && c.spot == kBelow) {
            // Only the numbers holding this title: room below the last row.
            search(bankSearch, title);
        }
        g_mwDrop = MwDrop();
        if (c.vanish) {
            g_mwDrop.vanish = QStringList{sourceFile};
        }
        g_mwDrop.locate = [&]() -> QPoint {
            switch (c.spot) {
            case kFolderRow: return centreOf(target, rowNamed(*target->model(), QStringLiteral("F")), 2);
            case kOwnRow: return centreOf(target, sourceRow, 2);
            case kBelow: return below(target);
            case kRow: return library ? centreOf(target, 0, 1) : centreOf(target, targetNumber, 2);
            case kProtectedNumber: return centreOf(target, targetNumber, 2);
            }
            return QPoint();
        };
        setSyncPending(library ? "LibraryList" : "SceneList", c.synchronising);
        dragRows(source, sourceRow, column, target, QPoint(), c.modifiers);
        // (a scene moved onto the bank leaves its place once the lists'
        // backup answered)
        ZorvanEditorSortFilterModelQZScene* scenes = scenePage()->qzModel();
        if (scenes->isImportWaiting()) {
            QSignalSpy finished(scenes, &ZorvanEditorSortFilterModelQZScene::importFinished);
            ASSERT_TRUE(finished.wait(60000));
        }
        setSyncPending(library ? "LibraryList" : "SceneList", false);
        ASSERT_EQ(g_mwDrop.drags, 1);
        EXPECT_EQ(g_mwDrop.moveAccepted, c.accepted);
        EXPECT_EQ(g_mwDrop.dropAccepted, c.accepted);
        if (c.spot == kFolderRow || (!library && c.to == kBank && c.spot != kBelow)) {
            // The band lies over the row under the pointer.
            EXPECT_TRUE(g_mwDrop.band.contains(g_mwDrop.at));
        }
        if (!bankSearch->text().isEmpty()) {
            search(bankSearch, QString());
        }

        // The source.
        if (!c.vanish) {
            EXPECT_EQ(QFileInfo::exists(sourceFile), c.sourceStays);
            if (c.from == kBank && library) {
                EXPECT_EQ(libraryHandle(0, QFileInfo(sourceFile).fileName()).isValid(), c.sourceStays);
                EXPECT_EQ(rowNamed(*bank->model(), title) >= 0, c.sourceStays || c.to == kBank);
            } else if (c.from == kBank) {
                EXPECT_EQ(sceneEntry(0, static_cast<std::uint32_t>(number)).empty(), !c.sourceStays);
                EXPECT_EQ(bank->model()->index(number, 2).data().toString().isEmpty(), !c.sourceStays);
            }
        }
        // What landed, where, and its mark (a move the bank refused takes
        // its copy back).
        const bool lands = c.accepted && !c.synchronising;
        if (c.to == kPc) {
            const QString name = c.from == kBank ? title + suffix
                                                 : (c.spot == kFolderRow ? pcName : QStringLiteral("s%1 (2)").arg(n) + suffix);
            const QString landed = QDir(folder).filePath(c.spot == kFolderRow ? QStringLiteral("F/") + name : name);
            if (lands) {
                EXPECT_TRUE(QFileInfo(landed).isFile()) << landed.toStdString();
                if (c.spot != kFolderRow) {
                    const int row = rowNamed(*pc->model(), name);
                    EXPECT_TRUE(isMarked(pc, row));
                    EXPECT_EQ(selectedRowsOf(pc), QList<int>{row});
                }
            } else {
                QMap<QString, QByteArray> expected = pcBefore;
                if (c.vanish && c.from == kPc) {
                    expected.remove(pcName);
                }
                EXPECT_EQ(LibSceneTest::treeOf(folder), expected);
            }
        } else if (library) {
            if (lands) {
                EXPECT_EQ(libraryItemsTitled(0, title), c.from == kBank ? 2 : 1);
                QList<int> marked;
                for (int row = 0; row < bank->model()->rowCount(); ++row) {
                    if (bank->model()->index(row, 1).data().toString() == title && isMarked(bank, row)) {
                        marked << row;
                    }
                }
                EXPECT_EQ(marked.size(), 1);
                EXPECT_EQ(selectedRowsOf(bank), marked);
            } else {
                EXPECT_EQ(filesIn(libraryBank(0), "*"), bankBefore);
            }
        } else {
            if (lands) {
                EXPECT_EQ(sceneTitle(0, static_cast<std::uint32_t>(targetNumber)), title);
                EXPECT_TRUE(isMarked(bank, targetNumber));
                EXPECT_EQ(selectedRowsOf(bank), QList<int>{targetNumber});
            } else {
                EXPECT_EQ(sceneEntries(0), entriesBefore);
                EXPECT_EQ(filesIn(sceneBank(0), "*"), bankBefore);
            }
        }
        EXPECT_EQ(LibSceneTest::treeOf(libraryBank(1)), otherLibrary);
        EXPECT_EQ(LibSceneTest::treeOf(sceneBank(1)), otherScenes);
        EXPECT_EQ(sceneEntries(1), otherEntries);
    }
}

// Bank A holding 998 items refuses a paste of three as a whole, with the
// warning, and takes a paste of two, both marked.
TEST_F(ManagerWindow, ALibraryBankHoldsAtMostAThousandItems)
{
    // One item written, the others copies of its file.
    addLibraryItem(0, QStringLiteral("0.qzp"), "CH", QStringLiteral("Item"));
    const QString first = QDir(libraryBank(0)).filePath(QStringLiteral("0.qzp"));
    for (int i = 1; i < 998; ++i) {
        ASSERT_TRUE(QFile::copy(first, QDir(libraryBank(0)).filePath(QStringLiteral("%1.qzp").arg(i))));
    }
    ASSERT_EQ(libraryList(0)->rescan(), 0u);
    ASSERT_EQ(libraryList(0)->getCount(), 998u);
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QLatin1String(name) + QStringLiteral(".qzp")), "CH",
                                                  QStringLiteral("New ") + QLatin1String(name)));
    }
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableView* pc = page->fileTable();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    (void)page->refreshQZList();
    struct Case {
        QStringList files;
        bool taken;
    };
    const Case cases[] = {
        {{QStringLiteral("a.qzp"), QStringLiteral("b.qzp"), QStringLiteral("c.qzp")}, false},
        {{QStringLiteral("a.qzp"), QStringLiteral("b.qzp")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(' ')).toStdString());
        messages.clear();
        focus(pc);
        selectNamed(pc, c.files, 1);
        QTest::keyClick(pc, Qt::Key_C, Qt::ControlModifier);
        focus(bank);
        ASSERT_TRUE(form().actionPaste->isEnabled());
        QTest::keyClick(bank, Qt::Key_V, Qt::ControlModifier);
        if (!c.taken) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("Operation Failed. Library A Memory Full.")});
            EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 998);
            EXPECT_EQ(libraryItemsTitled(0, QStringLiteral("New a")), 0);
            continue;
        }
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 1000);
        const int rowA = rowNamed(*bank->model(), QStringLiteral("New a"));
        const int rowB = rowNamed(*bank->model(), QStringLiteral("New b"));
        EXPECT_TRUE(isMarked(bank, rowA));
        EXPECT_TRUE(isMarked(bank, rowB));
        EXPECT_EQ(selectedRowsOf(bank).size(), 2);
    }
}

// A project file in the clipboard goes into a PC folder, never into a
// bank.
TEST_F(ManagerWindow, AProjectFileInTheClipboardPastesIntoAPcFolderOnly)
{
    ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("GIG.qzf")), "project"));
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("sub")));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableView* pc = page->fileTable();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    focus(pc);
    selectNamed(pc, {QStringLiteral("GIG.qzf")}, 1);
    QTest::keyClick(pc, Qt::Key_C, Qt::ControlModifier);
    focus(bank);
    EXPECT_FALSE(form().actionPaste->isEnabled());
    QTest::keyClick(bank, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(filesIn(libraryBank(0), "*").isEmpty());
    enterFolder(page, form().library.path, folders.pcPath(QStringLiteral("sub")));
    focus(pc);
    EXPECT_TRUE(form().actionPaste->isEnabled());
    QTest::keyClick(pc, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(LibSceneTest::readBytes(folders.pcPath(QStringLiteral("sub/GIG.qzf"))), QByteArray("project"));
}

// Deleting the last two items of a bank selects the item now last.
TEST_F(ManagerWindow, DeletingTheLastItemsOfABankSelectsTheNewLastOne)
{
    for (const char* title : {"Alpha", "Bravo", "Charlie", "Delta"}) {
        addLibraryItem(0, QLatin1String(title) + QStringLiteral(".qzp"), "CH", QLatin1String(title));
    }
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    (void)page->refreshQZList();
    clickCell(bank, rowNamed(*bank->model(), QStringLiteral("Charlie")), 1);
    clickCell(bank, rowNamed(*bank->model(), QStringLiteral("Delta")), 1, Qt::ControlModifier);
    ASSERT_EQ(selectedRowsOf(bank), (QList<int>{2, 3}));
    answers = {0};
    QTest::keyClick(bank, Qt::Key_Delete);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Delete 2 Items?")});
    EXPECT_EQ(filesIn(libraryBank(0), "*.qzp"), (QStringList{QStringLiteral("Alpha.qzp"), QStringLiteral("Bravo.qzp")}));
    ASSERT_EQ(bank->model()->rowCount(), 2);
    EXPECT_EQ(selectedRowsOf(bank), QList<int>{1});
    EXPECT_TRUE(isMarked(bank, 1));
    EXPECT_EQ(bank->currentIndex().row(), 1);
}

// A click on the protect cell switches the item's "Info/Protect"; a click
// on the column before it changes nothing.
TEST_F(ManagerWindow, TheProtectCellIsColumnThreeOnThePcTableAndTwoOnTheBank)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("pc.qzp")), "CH", QStringLiteral("Pc")));
    addLibraryItem(0, QStringLiteral("b.qzp"), "CH", QStringLiteral("Bank"));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    (void)page->refreshQZList();
    struct Case {
        ZorvanEditorTableView* table;
        QString file;
        QString title;
        int protectColumn;
    };
    const Case cases[] = {
        {page->fileTable(), folders.pcPath(QStringLiteral("pc.qzp")), QStringLiteral("pc.qzp"), 3},
        {page->qzTable(), QDir(libraryBank(0)).filePath(QStringLiteral("b.qzp")), QStringLiteral("Bank"), 2},
    };
    const auto protect = [](const QString& file) {
        return ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(file)).protect;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const int row = rowNamed(*c.table->model(), c.title);
        ASSERT_GE(row, 0);
        clickCell(c.table, row, c.protectColumn - 1);
        EXPECT_EQ(protect(c.file), 0);
        clickCell(c.table, rowNamed(*c.table->model(), c.title), c.protectColumn);
        EXPECT_EQ(protect(c.file), 1);
        clickCell(c.table, rowNamed(*c.table->model(), c.title), c.protectColumn);
        EXPECT_EQ(protect(c.file), 0);
    }
}

// A click on the other bank's button empties the console search, shows
// that bank and gives its table the focus, on both tabs.
TEST_F(ManagerWindow, SwitchingBanksEmptiesTheSearchAndFocusesTheBankTable)
{
    addLibraryItem(0, QStringLiteral("a.qzp"), "CH", QStringLiteral("Ant"));
    addLibraryItem(1, QStringLiteral("b.qzp"), "CH", QStringLiteral("Bee"));
    addScene(0, 3, QStringLiteral("Ant"));
    addScene(1, 3, QStringLiteral("Bee"));
    open();
    struct Case {
        int tab;
        ZorvanEditorFileManagerAbstractPage* page;
        ZorvanEditorTableViewQZ* table;
        const ZorvanEditorLibrarySceneManagerDesign::Tab* widgets;
        int titleColumn;
        int titleRow;  // the row that holds the bank's item
    };
    const Case cases[] = {
        {0, libraryPage(), libraryPage()->qzTable(), &form().library, 1, 0},
        {1, scenePage(), scenePage()->qzTable(), &form().scene, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        form().tabLibraryScene->setCurrentIndex(c.tab);
        (void)c.page->refreshQZList();
        ZorvanEditorSearchLineEdit* field = searchOf(c.widgets->consolePane);
        ASSERT_NE(field, nullptr);
        search(field, QStringLiteral("nt"));
        QTest::mouseClick(c.widgets->bankB, Qt::LeftButton);
        EXPECT_EQ(c.page->bank(), 1);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(c.table->hasFocus());
        EXPECT_EQ(c.table->model()->index(c.titleRow, c.titleColumn).data().toString(), QStringLiteral("Bee"));
        search(field, QStringLiteral("ee"));
        QTest::mouseClick(c.widgets->bankA, Qt::LeftButton);
        EXPECT_EQ(c.page->bank(), 0);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(c.table->hasFocus());
        EXPECT_EQ(c.table->model()->index(c.titleRow, c.titleColumn).data().toString(), QStringLiteral("Ant"));
    }
}

// Each bank key shows the picture of its state over the keys' dark ground:
// the bank shown "_on", the other "_off", a key held down its "_handled"
// picture; the scene keys name their banks, light on the key that is off,
// dark on the one that is on.
TEST_F(ManagerWindow, EachBankKeyShowsThePictureOfItsState)
{
    open();
    const auto expected = [](const QString& picture) {
        QImage image(122, 45, QImage::Format_ARGB32);
        image.fill(QColor(36, 36, 36));
        QPainter painter(&image);
        painter.drawImage(0, 0, QImage(picture));
        return image;
    };
    // Whether two images hold the same pixels (a channel may be 2 off, as
    // blending into the window's premultiplied pixels rounds); else where
    // the first difference lies and how many pixels differ.
    const auto same = [](const QImage& a, const QImage& b) -> ::testing::AssertionResult {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << "sizes " << a.width() << "x" << a.height() << " and "
                                                 << b.width() << "x" << b.height();
        }
        int differing = 0;
        QString first;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb pa = a.pixel(x, y);
                const QRgb pb = b.pixel(x, y);
                if (std::abs(qRed(pa) - qRed(pb)) > 2 || std::abs(qGreen(pa) - qGreen(pb)) > 2 ||
                    std::abs(qBlue(pa) - qBlue(pb)) > 2 || std::abs(qAlpha(pa) - qAlpha(pb)) > 2) {
                    if (differing++ == 0) {
                        first = QStringLiteral("(%1,%2): %3 and %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
                    }
                }
            }
        }
        if (differing == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << differing << " pixels differ, first at " << first.toStdString();
    };
    const auto shown = [](QPushButton* key) {
        QWidget* banks = key->parentWidget();
        return banks->grab(key->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // How many pixels of image lie within 24 of colour in each channel.
    const auto near = [](const QImage& image, const QColor& colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                    std::abs(c.blue() - colour.blue()) < 24) {
                    ++count;
                }
            }
        }
        return count;
    };
    struct Case {
        int tab;
        const ZorvanEditorLibrarySceneManagerDesign::Tab* widgets;
        QString pictures;
        bool named;
    };
    const Case cases[] = {
        {0, &form().library, QStringLiteral(":/Service/Library/lib_bt_bank"), false},
        {1, &form().scene, QStringLiteral(":/Service/Scene/scn_bt_bank"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        form().tabLibraryScene->setCurrentIndex(c.tab);
        QApplication::processEvents();
        ASSERT_TRUE(c.widgets->bankA->isChecked());
        const QImage on = shown(c.widgets->bankA);
        const QImage off = shown(c.widgets->bankB);
        if (!c.named) {
            EXPECT_TRUE(same(on, expected(c.pictures + QStringLiteral("A_on"))));
            EXPECT_TRUE(same(off, expected(c.pictures + QStringLiteral("B_off"))));
        } else {
            EXPECT_EQ(c.widgets->bankA->text(), QStringLiteral("BANK A"));
            EXPECT_EQ(c.widgets->bankB->text(), QStringLiteral("BANK B"));
            // The picture with the name written over it.
            EXPECT_NE(on, expected(c.pictures + QStringLiteral("A_on")));
            EXPECT_GT(near(on, QColor(0x18, 0x18, 0x18)), near(expected(c.pictures + QStringLiteral("A_on")),
                                                                 QColor(0x18, 0x18, 0x18)) + 20);
            EXPECT_GT(near(off, QColor(0xda, 0xda, 0xda)), near(expected(c.pictures + QStringLiteral("B_off")),
                                                                  QColor(0xda, 0xda, 0xda)) + 20);
        }
        // Held down, the key shows its "_handled" picture; let go, the bank
        // it names is on.
        QTest::mousePress(c.widgets->bankB, Qt::LeftButton);
        const QImage held = shown(c.widgets->bankB);
        QTest::mouseRelease(c.widgets->bankB, Qt::LeftButton);
        if (!c.named) {
            EXPECT_TRUE(same(held, expected(c.pictures + QStringLiteral("B_off_handled"))));
            EXPECT_TRUE(same(shown(c.widgets->bankB), expected(c.pictures + QStringLiteral("B_on"))));
            EXPECT_TRUE(same(shown(c.widgets->bankA), expected(c.pictures + QStringLiteral("A_off"))));
        } else {
            EXPECT_NE(held, off);
        }
        EXPECT_TRUE(c.widgets->bankB->isChecked());
        QTest::mouseClick(c.widgets->bankA, Qt::LeftButton);
        EXPECT_TRUE(c.widgets->bankA->isChecked());
    }
}

// A reload keeps the same files selected and marked though new ones sorted
// in before them, in both panes.
TEST_F(ManagerWindow, AReloadKeepsTheSameFilesSelectedThoughTheirRowsMoved)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("m.qzp")), "CH", QStringLiteral("Mid")));
    addLibraryItem(0, QStringLiteral("m.qzp"), "CH", QStringLiteral("Mid"));
    addLibraryItem(0, QStringLiteral("z.qzp"), "CH", QStringLiteral("Zulu"));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    (void)page->refreshQZList();
    struct Case {
        ZorvanEditorTableView* table;
        QString kept;
        std::function<void()> addBefore;
        std::function<void()> reload;
    };
    const Case cases[] = {
        {page->fileTable(), QStringLiteral("m.qzp"),
         [&] {
             ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("a.qzp")), "CH",
                                                       QStringLiteral("A")));
         },
         [&] { (void)page->refreshPCFolder(); }},
        {page->qzTable(), QStringLiteral("Mid"),
         [&] { addLibraryItem(0, QStringLiteral("a.qzp"), "CH", QStringLiteral("Alpha")); },
         [&] { (void)page->refreshQZList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept.toStdString());
        focus(c.table);
        const int before = rowNamed(*c.table->model(), c.kept);
        clickCell(c.table, before, 1);
        ASSERT_TRUE(isMarked(c.table, before));
        c.addBefore();
        c.reload();
        const int after = rowNamed(*c.table->model(), c.kept);
        EXPECT_EQ(after, before + 1);
        EXPECT_TRUE(isMarked(c.table, after));
        EXPECT_EQ(selectedRowsOf(c.table), QList<int>{after});
    }
}

// Four scenes pasted at row 97 fill rows 97 to 99; the fourth has no row
// and is not pasted anywhere.
TEST_F(ManagerWindow, FourScenesPastedAtRow97FillTheLastThreeNumbers)
{
    for (int n = 1; n <= 4; ++n) {
        addScene(0, n, QStringLiteral("Scene %1").arg(n));
    }
    open();
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* page = scenePage();
    ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    clickCell(table, 1, 2);
    clickCell(table, 4, 2, Qt::ShiftModifier);
    ASSERT_EQ(selectedRowsOf(table), (QList<int>{1, 2, 3, 4}));
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    clickCell(table, 97, 2);
    ASSERT_TRUE(form().actionPaste->isEnabled());
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    for (int n = 97; n <= 99; ++n) {
        EXPECT_EQ(sceneTitle(0, static_cast<std::uint32_t>(n)), QStringLiteral("Scene %1").arg(n - 96));
    }
    EXPECT_EQ(selectedRowsOf(table), (QList<int>{97, 98, 99}));
    int taken = 0;
    for (const std::string& entry : sceneEntries(0)) {
        taken += entry.empty() ? 0 : 1;
    }
    EXPECT_EQ(taken, 7);
}

// Extract is on for exactly one selected project file; in a search field
// every action is off; at the list of roots (an empty path line) up, New
// Folder, Copy, Cut, Paste and Delete are off.
TEST_F(ManagerWindow, TheActionsFollowTheSelectionTheFocusAndTheFolder)
{
    ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("GIG.QZF")), "project"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("a.qzp")), "CH", QStringLiteral("A")));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableView* pc = page->fileTable();
    focus(pc);
    struct Selection {
        QStringList files;
        bool extract;
    };
    const Selection selections[] = {
        {{QStringLiteral("GIG.QZF")}, true},
        {{QStringLiteral("GIG.QZF"), QStringLiteral("a.qzp")}, false},
        {{QStringLiteral("a.qzp")}, false},
    };
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.files.join(QLatin1Char(' ')).toStdString());
        clickCell(pc, rowNamed(*pc->model(), s.files.first()), 1);
        for (int i = 1; i < s.files.size(); ++i) {
            clickCell(pc, rowNamed(*pc->model(), s.files.at(i)), 1, Qt::ControlModifier);
        }
        EXPECT_EQ(form().actionExtract_qzf->isEnabled(), s.extract);
    }
    // The clipboard holds a file, so Paste would be on elsewhere.
    QTest::keyClick(pc, Qt::Key_C, Qt::ControlModifier);
    for (QWidget* pane : {form().library.pcPane, form().library.consolePane}) {
        ZorvanEditorSearchLineEdit* field = searchOf(pane);
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        for (QAction* a : sevenActions()) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    // An empty path line shows the list of roots.
    form().library.path->clear();
    QTest::keyClick(form().library.path, Qt::Key_Return);
    ASSERT_TRUE(page->currentPCFolder().isEmpty());
    ASSERT_GT(pc->model()->rowCount(), 0);
    clickCell(pc, 0, 1);
    EXPECT_FALSE(form().library.dirUp->isEnabled());
    for (QAction* a : {form().actionNewFolder, form().actionCopy, form().actionCut, form().actionPaste,
                       form().actionDelete}) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
}

// With no stored folder and no documents folder the PC panes open in the
// home folder, the path line naming it: never the bare list of roots.
TEST_F(ManagerWindow, WithoutADocumentsFolderThePcPanesOpenInTheHomeFolder)
{
    const QString home = QDir(temp.path()).filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home).filePath(QStringLiteral(".config"))));
    ASSERT_FALSE(QFileInfo::exists(QDir(home).filePath(QStringLiteral("Documents"))));
    ZorvanEditorSetting::instance().managerLibraryFolder.clear();
    ZorvanEditorSetting::instance().managerSceneFolder.clear();
    open();
    const struct {
        const char* tab;
        ZorvanEditorFileManagerAbstractPage* page;
        QLineEdit* path;
    } panes[] = {
        {"library", libraryPage(), form().library.path},
        {"scene", scenePage(), form().scene.path},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.tab);
        EXPECT_EQ(pane.page->currentPCFolder(), QFileInfo(home).absoluteFilePath());
        EXPECT_EQ(pane.path->text(), QDir::toNativeSeparators(QFileInfo(home).canonicalFilePath()));
    }
    window.reset();
    qputenv("HOME", savedHome);
    if (savedConfig.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
}

// F2 edits the name of the current row as a double click on it does: a
// bank item's title (from whichever cell of the row is current) and a PC
// file's name.
TEST_F(ManagerWindow, F2EditsTheNameOfTheCurrentRowInEveryTable)
{
    addLibraryItem(0, QStringLiteral("a.qzp"), "CH", QStringLiteral("Alpha"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("pc.qzp")), "CH", QStringLiteral("PC")));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    (void)page->refreshQZList();
    (void)page->refreshPCFolder();
    const struct {
        const char* table;
        ZorvanEditorTableView* view;
        const char* row;
        int edited;  // the column F2 edits
    } cases[] = {
        {"bank", page->qzTable(), "Alpha", ZorvanEditorQZModelLibrary::kColumnTitle},
        {"pc", page->fileTable(), "pc.qzp", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ZorvanEditorTableView* table = c.view;
        focus(table);
        const int row = rowNamed(*table->model(), QLatin1String(c.row));
        ASSERT_GE(row, 0);
        selectRows(table, {row});  // the mark cell is current
        QTest::keyClick(table, Qt::Key_F2);
        ASSERT_TRUE(table->isEditing());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(table->viewport()->isAncestorOf(editor));
        EXPECT_TRUE(table->visualRect(table->model()->index(row, c.edited)).contains(editor->geometry().center()));
        if (table == page->qzTable()) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(line, nullptr);
            line->selectAll();
            QTest::keyClicks(line, QStringLiteral("Bravo"));
            QTest::keyClick(line, Qt::Key_Return);
            (void)page->refreshQZList();
            EXPECT_GE(rowNamed(*table->model(), QStringLiteral("Bravo")), 0);
            EXPECT_LT(rowNamed(*table->model(), QStringLiteral("Alpha")), 0);
        } else {
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        EXPECT_FALSE(table->isEditing());
    }
}

// Copy and Delete follow the selection of the table last used: they stay on
// while the focus is elsewhere than in the window's text fields (another
// window, the tool bar) and go off with the selection.
TEST_F(ManagerWindow, CopyAndDeleteFollowTheSelectionWhenTheFocusLeavesTheTables)
{
    addLibraryItem(0, QStringLiteral("a.qzp"), "CH", QStringLiteral("Alpha"));
    open();
    ZorvanEditorFileManagerLibraryPage* page = libraryPage();
    ZorvanEditorTableViewQZ* bank = page->qzTable();
    (void)page->refreshQZList();
    focus(bank);
    clickCell(bank, rowNamed(*bank->model(), QStringLiteral("Alpha")), 1);
    ASSERT_EQ(selectedRowsOf(bank).size(), 1);
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_TRUE(form().actionDelete->isEnabled());
    // Another window takes the focus: the selection still decides.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(bank->hasFocus());
    EXPECT_TRUE(form().actionCopy->isEnabled());
    EXPECT_TRUE(form().actionDelete->isEnabled());
    // A change of the selection while the focus is away is followed too.
    bank->clearSelection();
    EXPECT_FALSE(form().actionCopy->isEnabled());
    EXPECT_FALSE(form().actionDelete->isEnabled());
    selectRows(bank, {rowNamed(*bank->model(), QStringLiteral("Alpha"))});
    EXPECT_TRUE(form().actionCopy->isEnabled());
    // The tool bar's Delete acts on that selection.
    answers = {0};
    form().actionDelete->trigger();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Delete \"Alpha\"?")});
    EXPECT_TRUE(filesIn(libraryBank(0), "*.qzp").isEmpty());
}

// A working tool stands out from the tool bar more than one that is off:
// the glyphs, drawn for the console's dark screens, take the window's text
// colours, so that Copy and Delete look on exactly while they are.
TEST_F(ManagerWindow, AWorkingToolStandsOutFromTheToolBarMoreThanOneThatIsOff)
{
    // The fixture registers the pictures.
    open();
    QToolBar* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    const QColor ground = bar->palette().color(QPalette::Window);
    // How far the glyph's drawn pixels lie from the ground, on average.
    const auto contrast = [&](const QIcon& icon, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128) {
                    sum += std::abs(qGray(c.rgb()) - qGray(ground.rgb()));
                    ++count;
                }
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    for (QAction* a : sevenActions()) {
        SCOPED_TRACE(a->text().toStdString());
        ASSERT_FALSE(a->icon().isNull());
        EXPECT_GT(contrast(a->icon(), QIcon::Normal), contrast(a->icon(), QIcon::Disabled) + 40.0);
    }
}

// The question before a delete names the one item, or counts them: PC
// entries by file name, bank items by title, scenes by number and title.
TEST_F(ManagerWindow, DeleteNamesWhatItDeletes)
{
    addLibraryItem(0, QStringLiteral("a.qzp"), "CH", QStringLiteral("Alpha"));
    addScene(0, 3, QStringLiteral("Intro"));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("x.qzp")), "CH", QStringLiteral("X")));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("y.qzp")), "CH", QStringLiteral("Y")));
    open();
    ZorvanEditorFileManagerLibraryPage* library = libraryPage();
    (void)library->refreshQZList();
    (void)library->refreshPCFolder();
    // Every question answered No: nothing goes.
    const auto ask = [&](ZorvanEditorTableView* table, const QStringList& names, int column) {
        focus(table);
        selectNamed(table, names, column);
        questions.clear();
        answers = {1};
        QTest::keyClick(table, Qt::Key_Delete);
        return questions;
    };
    EXPECT_EQ(ask(library->qzTable(), {QStringLiteral("Alpha")}, 1), QStringList{QStringLiteral("Delete \"Alpha\"?")});
    EXPECT_EQ(ask(library->fileTable(), {QStringLiteral("x.qzp")}, 1), QStringList{QStringLiteral("Delete \"x.qzp\"?")});
    EXPECT_EQ(ask(library->fileTable(), {QStringLiteral("x.qzp"), QStringLiteral("y.qzp")}, 1),
              QStringList{QStringLiteral("Delete 2 Items?")});
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("x.qzp"))));
    form().tabLibraryScene->setCurrentIndex(1);
    ZorvanEditorFileManagerScenePage* scenes = scenePage();
    (void)scenes->refreshQZList();
    ZorvanEditorTableViewQZ* table = scenes->qzTable();
    focus(table);
    const QString number = table->model()->index(3, ZorvanEditorQZModelScene::kColumnNumber).data().toString();
    ASSERT_FALSE(number.isEmpty());
    selectRows(table, {3});
    questions.clear();
    answers = {1};
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Delete \"%1 Intro\"?").arg(number)});
    EXPECT_FALSE(sceneEntry(0, 3).empty());
}

// Input from elsewhere: URLs dragged from other programs onto every table,
// and clipboard items whose files are gone; nothing changes on disk or in
// the lists.
TEST_F(ManagerWindow, ForeignDropsAndVanishedClipboardItemsChangeNothing)
{
    ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("x.qzp")), "CH", QStringLiteral("X")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("x.qzs")), QStringLiteral("X")));
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("sub")));
    addLibraryItem(0, QStringLiteral("k.qzp"), "CH", QStringLiteral("Kick"));
    addScene(0, 5, QStringLiteral("Five"));
    open();
    const QMap<QString, QByteArray> tree = LibSceneTest::treeOf(folders.root());
    const std::vector<std::string> scenes = sceneEntries(0);
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(folders.pcPath(QStringLiteral("x.qzp"))),
                  QUrl::fromLocalFile(folders.pcPath(QStringLiteral("x.qzs")))});
    urls.setText(folders.pcPath(QStringLiteral("x.qzp")));
    struct Target {
        int tab;
        ZorvanEditorTableView* table;
    };
    const Target targets[] = {
        {0, libraryPage()->fileTable()},
        {0, libraryPage()->qzTable()},
        {1, scenePage()->fileTable()},
        {1, scenePage()->qzTable()},
    };
    for (const Target& t : targets) {
        form().tabLibraryScene->setCurrentIndex(t.tab);
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                      Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                      Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            SCOPED_TRACE(t.table->objectName().toStdString() + " tab " + std::to_string(t.tab) +
                         " modifiers " + std::to_string(static_cast<int>(modifiers)));
            const QPoint at = t.table->model()->rowCount() > 0 ? centreOf(t.table, 0, 1) : below(t.table);
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &urls, Qt::LeftButton, modifiers);
            QApplication::sendEvent(t.table->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &urls, Qt::LeftButton, modifiers);
            QApplication::sendEvent(t.table->viewport(), &move);
            EXPECT_FALSE(move.isAccepted());
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &urls, Qt::LeftButton, modifiers);
            QApplication::sendEvent(t.table->viewport(), &drop);
            EXPECT_FALSE(drop.isAccepted());
        }
    }
    EXPECT_EQ(LibSceneTest::treeOf(folders.root()), tree);
    EXPECT_EQ(sceneEntries(0), scenes);

    // Clipboard items whose files went after the copy: the bank's Paste is
    // off, a paste into a PC folder makes nothing.
    struct Copied {
        int tab;
        ZorvanEditorFileManagerAbstractPage* page;
        ZorvanEditorTableView* from;
        int row;         // -1: the PC file named
        QString name;
        QString file;    // removed after the copy
    };
    const Copied copies[] = {
        {0, libraryPage(), libraryPage()->fileTable(), -1, QStringLiteral("x.qzp"), folders.pcPath(QStringLiteral("x.qzp"))},
        {0, libraryPage(), libraryPage()->qzTable(), 0, QStringLiteral("Kick"), QDir(libraryBank(0)).filePath(QStringLiteral("k.qzp"))},
        {1, scenePage(), scenePage()->fileTable(), -1, QStringLiteral("x.qzs"), folders.pcPath(QStringLiteral("x.qzs"))},
        {1, scenePage(), scenePage()->qzTable(), 5, QStringLiteral("Five"),
         QDir(sceneBank(0)).filePath(QString::fromStdString(sceneEntry(0, 5)))},
    };
    for (const Copied& c : copies) {
        SCOPED_TRACE(c.name.toStdString());
        form().tabLibraryScene->setCurrentIndex(c.tab);
        (void)c.page->refreshQZList();
        (void)c.page->refreshPCFolder();
        focus(c.from);
        // The title cell (column 1 of the library bank, 2 elsewhere).
        const int titleColumn = c.from == libraryPage()->qzTable() ? 1 : 2;
        clickCell(c.from, c.row >= 0 ? c.row : rowNamed(*c.from->model(), c.name), titleColumn);
        QTest::keyClick(c.from, Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(ZorvanEditorFileClipboard::instance().hasItems());
        ASSERT_TRUE(QFile::remove(c.file));
        const QMap<QString, QByteArray> before = LibSceneTest::treeOf(folders.root());
        const std::vector<std::string> entries = sceneEntries(0);
        ZorvanEditorTableView* bank = c.tab == 0 ? static_cast<ZorvanEditorTableView*>(libraryPage()->qzTable())
                                                 : static_cast<ZorvanEditorTableView*>(scenePage()->qzTable());
        ZorvanEditorTableView* pc = c.tab == 0 ? libraryPage()->fileTable() : scenePage()->fileTable();
        // The focus comes to the bank table from elsewhere, as a user
        // moves it.
        focus(pc);
        focus(bank);
        if (c.tab == 1) {
            clickCell(bank, 60, 2);
        }
        EXPECT_FALSE(form().actionPaste->isEnabled());
        QTest::keyClick(bank, Qt::Key_V, Qt::ControlModifier);
        enterFolder(c.page, c.tab == 0 ? form().library.path : form().scene.path, folders.pcPath(QStringLiteral("sub")));
        focus(pc);
        QTest::keyClick(pc, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(LibSceneTest::treeOf(folders.root()), before);
        EXPECT_EQ(sceneEntries(0), entries);
        enterFolder(c.page, c.tab == 0 ? form().library.path : form().scene.path, folders.pc());
    }
}

}  // namespace
