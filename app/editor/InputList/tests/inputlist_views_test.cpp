// The input-list window's table views through their real widgets: presses,
// keys, title labels, the frozen columns, the editors, the context menu with
// its stereo-link entries and link pictures, and Copy and Paste with the
// clipboard; every change checked in the memory.

#include "inputlist_window_fixture.h"

#include "InputList/ZorvanEditorInputListDelegates.h"
#include "InputList/ZorvanEditorInputListTableParts.h"
#include "InputList/ZorvanEditorInputListTables.h"
#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using InputListTest::kMixing;
using InputListTest::rowOf;
using InputListTest::WindowFixture;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanEditorInputListPage;
using ZORVAN::ZorvanEditorInputListTableView;
using ZORVAN::ZorvanEditorInputListWnd;

constexpr int kIcon = 1;
constexpr int kName = 2;
constexpr int kHpf = 16;

struct Opened {
    explicit Opened(const InputListTest::ConsoleModel& model = InputListTest::kQZ6) : f(model)
    {
        window = f.open();
        input = f.page(0);
    }
    WindowFixture f;
    ZorvanEditorInputListWnd* window = nullptr;
    ZorvanEditorInputListPage* input = nullptr;
};

QLineEdit* nameEditor(ZorvanEditorInputListPage& page)
{
    ZorvanEditorInputListTableView* view = page.frozenView();
    return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
}

TEST(InputListViews, NamesAreTypedInPlaceAndTabOpensTheNextRow)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListTableView* frozen = o.input->frozenView();
    // A first press selects, a second opens the editor.
    WindowFixture::press(*o.input, 0, kName);
    EXPECT_FALSE(frozen->isEditing());
    EXPECT_EQ(frozen->selectionModel()->selectedIndexes(), QModelIndexList{frozen->model()->index(0, kName)});
    WindowFixture::press(*o.input, 0, kName);
    ASSERT_TRUE(frozen->isEditing());
    QLineEdit* edit = nameEditor(*o.input);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Vox"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {0}), "Vox");
    EXPECT_EQ(frozen->currentIndex(), frozen->model()->index(1, kName));
    EXPECT_TRUE(frozen->isEditing());
    // Shift+Tab keeps the editor open where it is.
    QLineEdit* next = nameEditor(*o.input);
    ASSERT_NE(next, nullptr);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(frozen->currentIndex(), frozen->model()->index(1, kName));
    QTest::keyClick(next, Qt::Key_Escape);

    // Tab on the last row stays there and opens its name again.
    const int last = frozen->model()->rowCount() - 1;
    WindowFixture::press(*o.input, last, kName);
    WindowFixture::press(*o.input, last, kName);
    edit = nameEditor(*o.input);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(frozen->currentIndex(), frozen->model()->index(last, kName));
    EXPECT_TRUE(frozen->isEditing());
}

TEST(InputListViews, TitlesSelectTheirColumnsAndRightLeavesTheFrozenColumns)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListTableView* main = o.input->mainView();
    const int rows = main->model()->rowCount();
    const auto labelOf = [](ZorvanEditorInputListTableView* view, const QString& text) {
        for (ZORVAN::ZorvanEditorInputListTableLabel* l : view->titleLabels()) {
            if (l->text() == text) {
                return l;
            }
        }
        return static_cast<ZORVAN::ZorvanEditorInputListTableLabel*>(nullptr);
    };
    ZORVAN::ZorvanEditorInputListTableLabel* color = labelOf(main, QStringLiteral("Color"));
    ASSERT_NE(color, nullptr);
    QTest::mouseClick(color, Qt::LeftButton);
    QModelIndexList selected = main->selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), rows * 9);
    for (const QModelIndex& i : selected) {
        EXPECT_TRUE(i.column() >= 3 && i.column() <= 11) << i.column();
    }
    ZORVAN::ZorvanEditorInputListTableLabel* ch = labelOf(o.input->frozenView(), QStringLiteral("CH"));
    ASSERT_NE(ch, nullptr);
    QTest::mouseClick(ch, Qt::LeftButton);
    EXPECT_EQ(main->selectionModel()->selectedIndexes().size(), rows * main->model()->columnCount());

    // Right on the frozen NAME cell: the main view's first column right of
    // the frozen ones becomes the one selected cell, with the focus.
    WindowFixture::press(*o.input, 4, kName);
    QTest::keyClick(o.input->frozenView(), Qt::Key_Right);
    EXPECT_EQ(main->currentIndex(), main->model()->index(4, 3));
    EXPECT_EQ(main->selectionModel()->selectedIndexes(), QModelIndexList{main->model()->index(4, 3)});
    EXPECT_EQ(o.window->focusWidget(), main);
}

TEST(InputListViews, ADoubleClickOnACheckFlipsItTwice)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListTableView* main = o.input->mainView();
    const QModelIndex hpf = main->model()->index(0, kHpf);
    main->scrollTo(hpf);
    const QPoint at = main->visualRect(hpf).center();
    const char* path = "InputChannel/PEQ/Bank/HPF/On";
    const std::int64_t before = o.f.editor->number(kMixing, path, {0, 0, 0});
    QTest::mouseClick(main->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_NE(o.f.editor->number(kMixing, path, {0, 0, 0}), before);
    QTest::mouseClick(main->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(o.f.editor->number(kMixing, path, {0, 0, 0}), before);
    // A double click as the platform sends it: press, release, double
    // click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, main->viewport()->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        (void)QApplication::sendEvent(main->viewport(), &event);
    }
    EXPECT_EQ(o.f.editor->number(kMixing, path, {0, 0, 0}), before);
    // The right button neither selects nor flips.
    main->selectionModel()->clearSelection();
    QTest::mouseClick(main->viewport(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(o.f.editor->number(kMixing, path, {0, 0, 0}), before);
    EXPECT_FALSE(main->selectionModel()->hasSelection());
}

TEST(InputListViews, StereoLinkEntriesNameTheNeighbours)
{
    struct Case {
        const char* what;
        const InputListTest::ConsoleModel* model;
        int tab;
        std::int32_t kind;
        std::int32_t index;
        QStringList entries;  // the stereo-link entries shown
    };
    const Case cases[] = {
        {"CH 17", &InputListTest::kQZ6, 0, ZorvanChInfo::kInput, 16,
         {QStringLiteral("Stereo link CH 16 and CH 17"), QStringLiteral("Stereo link CH 17 and CH 18")}},
        {"CH 1", &InputListTest::kQZ6, 0, ZorvanChInfo::kInput, 0, {QStringLiteral("Stereo link CH 1 and CH 2")}},
        {"last of the second block", &InputListTest::kQZ6, 0, ZorvanChInfo::kInput2, 7, {QStringLiteral("Stereo link CH 39 and 40")}},
        {"stereo input", &InputListTest::kQZ6, 0, ZorvanChInfo::kStIn, 1, {}},
        {"matrix 3", &InputListTest::kQZ6, 1, ZorvanChInfo::kMatrix, 2,
         {QStringLiteral("Stereo link MATRIX3 and MATRIX4")}},
        {"DCA 1", &InputListTest::kQZ2, 2, ZorvanChInfo::kDCA, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(*c.model);
        ZorvanEditorInputListPage* page = o.f.page(c.tab);
        ASSERT_NE(page, nullptr);
        const int row = rowOf(*page->model(), c.kind, c.index);
        ASSERT_GE(row, 0);
        WindowFixture::press(*page, row, 0);
        QMenu* menu = WindowFixture::contextMenu(*page->frozenView(), row, 0);
        ASSERT_NE(menu, nullptr);
        QStringList links;
        for (const QString& text : WindowFixture::shown(*menu)) {
            if (text.startsWith(QStringLiteral("Stereo link"))) {
                links << text;
            }
        }
        menu->hide();
        EXPECT_EQ(links, c.entries);
        EXPECT_EQ(WindowFixture::shown(*menu).mid(0, 3),
                  (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Default")}));
    }
}

// The rows whose lower boundary shows the link picture in the frozen view.
QVector<int> linkedRows(ZorvanEditorInputListTableView& view)
{
    QVector<int> rows;
    for (ZORVAN::ZorvanEditorInputListStLinkIcon* icon : view.stLinkIcons()) {
        if (icon->showsLink()) {
            rows << icon->row();
        }
    }
    return rows;
}

// Delivers the memory's changes to the input list and waits until the
// page's views have run the link-picture pass the changes asked for.
bool settleLinks(Opened& o)
{
    o.f.editor->settle();
    ZorvanEditorInputListTableView* frozen = o.input->frozenView();
    ZorvanEditorInputListTableView* main = o.input->mainView();
    return QTest::qWaitFor([&] { return !frozen->stLinkPassPending() && !main->stLinkPassPending(); }, 5000);
}

TEST(InputListViews, LinkPicturesFollowTheConsolesPairs)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListTableView* frozen = o.input->frozenView();
    const ZorvanEditorInputListPage& page = *o.input;
    const int sti = rowOf(*page.model(), ZorvanChInfo::kStIn, 0);
    const int fx = rowOf(*page.model(), ZorvanChInfo::kFxRtn, 0);
    const QVector<int> fixed{sti, sti + 2, fx, fx + 2};
    EXPECT_EQ(linkedRows(*frozen), fixed);

    // Stereo link CH 7 and CH 8, chosen on CH 7's row.
    WindowFixture::press(*o.input, 6, 0);
    QMenu* menu = WindowFixture::contextMenu(*frozen, 6, 0);
    ASSERT_NE(menu, nullptr);
    QAction* next = o.window->windowAction(ZorvanEditorInputListWnd::kLinkNext);
    ASSERT_EQ(next->text(), QStringLiteral("Stereo link CH 7 and CH 8"));
    EXPECT_FALSE(next->isChecked());
    next->trigger();
    menu->hide();
    o.f.editor->settle();
    EXPECT_EQ(linkedRows(*frozen), (QVector<int>{6, sti, sti + 2, fx, fx + 2}));
    for (ZORVAN::ZorvanEditorInputListStLinkIcon* icon : frozen->stLinkIcons()) {
        if (icon->row() == 6) {
            EXPECT_TRUE(icon->isVisible());
        }
    }

    // The console links CH 6 with CH 7 instead: the picture moves up a row.
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl links;
    ASSERT_EQ(links.init(&fields), 0u);
    const ZorvanChInfo ch6(ZorvanChInfo::kInput, 5);
    const ZorvanChInfo ch7(ZorvanChInfo::kInput, 6);
    ASSERT_FALSE(hlib_failed(links.unpair(ch7)));
    ASSERT_FALSE(hlib_failed(links.pair(ch6, ch7)));
    ASSERT_FALSE(hlib_failed(links.pair(ch7, ch6)));
    ASSERT_TRUE(settleLinks(o));
    EXPECT_EQ(linkedRows(*frozen), (QVector<int>{5, sti, sti + 2, fx, fx + 2}));
}

// A recall that moves many links at once: one delivery, then every picture
// of both views shows whether its pair is linked in the memory, and the
// delivery's pass has set each picture exactly once (not once per changed
// relation and icon).
TEST(InputListViews, ARecallOfLinksSetsEveryPictureOnceFromItsPartner)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListTableView* views[] = {o.input->frozenView(), o.input->mainView()};
    ASSERT_TRUE(settleLinks(o));
    std::map<const ZORVAN::ZorvanEditorInputListStLinkIcon*, std::uint32_t> before;
    std::uint32_t passesBefore[2] = {};
    for (int v = 0; v < 2; ++v) {
        ASSERT_FALSE(views[v]->stLinkIcons().isEmpty());
        passesBefore[v] = views[v]->stLinkPassCount();
        for (ZORVAN::ZorvanEditorInputListStLinkIcon* icon : views[v]->stLinkIcons()) {
            before[icon] = icon->refreshCount();
        }
    }

    // CH 1-2, 3-4 ... 15-16 linked, then CH 2-3 and 6-7 instead of their
    // neighbours' pairs: sixteen channels' relations in one delivery.
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl links;
    ASSERT_EQ(links.init(&fields), 0u);
    const auto pairUp = [&](int a, int b) {
        const ZorvanChInfo first(ZorvanChInfo::kInput, a);
        const ZorvanChInfo second(ZorvanChInfo::kInput, b);
        (void)links.unpair(first);
        (void)links.unpair(second);
        return !hlib_failed(links.pair(first, second)) && !hlib_failed(links.pair(second, first));
    };
    for (int a = 0; a < 16; a += 2) {
        ASSERT_TRUE(pairUp(a, a + 1)) << a;
    }
    ASSERT_TRUE(pairUp(1, 2));
    ASSERT_TRUE(pairUp(5, 6));
    ASSERT_TRUE(settleLinks(o));

    const ZORVAN::ZorvanEditorInputListModel& model = *o.input->model();
    QVector<int> expectedInputRows;
    for (int a : {1, 5, 8, 10, 12, 14}) {
        expectedInputRows << rowOf(model, ZorvanChInfo::kInput, a);
    }
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v == 0 ? "frozen view" : "main view");
        EXPECT_EQ(views[v]->stLinkPassCount(), passesBefore[v] + 1);
        QVector<int> inputRows;
        for (ZORVAN::ZorvanEditorInputListStLinkIcon* icon : views[v]->stLinkIcons()) {
            SCOPED_TRACE(icon->row());
            EXPECT_EQ(icon->refreshCount(), before[icon] + 1);
            // Shown for the partner the memory names, or for a fixed pair.
            ZorvanChInfo partner;
            const bool linked = !hlib_failed(links.getPartnerChannel(icon->firstChannel(), &partner)) &&
                                partner.isSameChannel(icon->secondChannel()) && links.isPaired(icon->firstChannel());
            EXPECT_EQ(icon->showsLink(), icon->mode() == 0 || linked);
            if (v == 0) {
                EXPECT_TRUE(icon->isVisible());
            }
            if (icon->showsLink() && icon->firstChannel().getKind() == ZorvanChInfo::kInput) {
                inputRows << icon->row();
            }
        }
        EXPECT_EQ(inputRows, expectedInputRows);
    }
}

TEST(InputListViews, CopyAndPasteCarryNamesAndRowsInTheirOwnFormats)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ZorvanEditorInputListWnd* w = o.window;
    ASSERT_EQ(o.f.editor->setText(kMixing, "InputChannel/Label/Name", "Kick", {0}), 0u);
    ASSERT_EQ(o.f.editor->setText(kMixing, "InputChannel/Label/Name", "Snare", {2}), 0u);
    o.f.editor->settle();
    // Two NAME cells chosen with Control: two lines.
    WindowFixture::press(*o.input, 0, kName);
    WindowFixture::press(*o.input, 2, kName, Qt::ControlModifier);
    w->windowAction(ZorvanEditorInputListWnd::kCopy)->trigger();
    EXPECT_EQ(WindowFixture::clipboardData(QStringLiteral("text/plain")), QByteArray("Kick\nSnare"));
    EXPECT_EQ(WindowFixture::clipboardData(QStringLiteral("CH_NAME")), QByteArray("Kick\nSnare"));

    // Rows carry only the row format.
    WindowFixture::press(*o.input, 0, 0);
    w->windowAction(ZorvanEditorInputListWnd::kCopy)->trigger();
    EXPECT_EQ(WindowFixture::clipboardFormats(), QStringList{QStringLiteral("CH_INPUT_ID")});
    EXPECT_TRUE(WindowFixture::clipboardData(QStringLiteral("CH_INPUT_ID")).contains("name:Kick"));

    // Output rows are refused by the input table.
    ZorvanEditorInputListPage* output = o.f.page(1);
    ASSERT_NE(output, nullptr);
    WindowFixture::press(*output, 0, 0);
    w->windowAction(ZorvanEditorInputListWnd::kCopy)->trigger();
    ASSERT_EQ(WindowFixture::clipboardFormats(), QStringList{QStringLiteral("CH_OUTPUT_ID")});
    (void)o.f.page(0);
    const std::string ch6 = o.f.editor->text(kMixing, "InputChannel/Label/Name", {5});
    const std::string ch7 = o.f.editor->text(kMixing, "InputChannel/Label/Name", {6});
    WindowFixture::press(*o.input, 5, 0);
    EXPECT_FALSE(w->windowAction(ZorvanEditorInputListWnd::kPaste)->isEnabled());
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {5}), ch6);

    // Text from another program on a first-block NAME cell: one line a row.
    WindowFixture::setClipboard({{QStringLiteral("text/plain"), QByteArray("Vox\r\nGtr\r\n")}});
    WindowFixture::press(*o.input, 4, kName);
    EXPECT_TRUE(w->windowAction(ZorvanEditorInputListWnd::kPaste)->isEnabled());
    w->windowAction(ZorvanEditorInputListWnd::kPaste)->trigger();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {4}), "Vox");
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {5}), "Gtr");
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {6}), ch7);

    // Pasted down over the stereo inputs: the odd channels are skipped.
    const int sti = rowOf(*o.input->model(), ZorvanChInfo::kStIn, 0);
    const std::string sti2 = o.f.editor->text(kMixing, "StInChannel/Label/Name", {1});
    const std::string sti4 = o.f.editor->text(kMixing, "StInChannel/Label/Name", {3});
    WindowFixture::setClipboard({{QStringLiteral("text/plain"), QByteArray("A\nB\nC\nD")}});
    WindowFixture::press(*o.input, sti, kName);
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "StInChannel/Label/Name", {0}), "A");
    EXPECT_EQ(o.f.editor->text(kMixing, "StInChannel/Label/Name", {1}), sti2);
    EXPECT_EQ(o.f.editor->text(kMixing, "StInChannel/Label/Name", {2}), "C");
    EXPECT_EQ(o.f.editor->text(kMixing, "StInChannel/Label/Name", {3}), sti4);

    // Foreign text on an ICON cell does nothing.
    const std::string icon = o.f.editor->text(kMixing, "InputChannel/Label/Icon", {0});
    WindowFixture::setClipboard({{QStringLiteral("text/plain"), QByteArray("Kick")}});
    WindowFixture::press(*o.input, 0, kIcon);
    EXPECT_FALSE(w->windowAction(ZorvanEditorInputListWnd::kPaste)->isEnabled());
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Icon", {0}), icon);
}

TEST(InputListViews, ToolBarStateFollowsSelectionAndClipboard)
{
    struct Case {
        const char* what;
        QVector<QPair<int, int>> cells;  // (row, column) selected
        QMap<QString, QByteArray> clipboard;
        bool copy;
        bool paste;
        bool reset;
    };
    const QMap<QString, QByteArray> none;
    const Case cases[] = {
        {"ICON with icons", {{0, kIcon}}, {{QStringLiteral("CH_ICON"), "Kick"}}, true, true, true},
        {"ICON with names", {{0, kIcon}}, {{QStringLiteral("CH_NAME"), "Kick"}}, true, false, true},
        {"HPF", {{0, kHpf}}, {{QStringLiteral("CH_ICON"), "Kick"}}, false, false, true},
        {"NAME and ICON", {{0, kName}, {1, kIcon}}, {{QStringLiteral("CH_NAME"), "A"}}, false, false, false},
        {"two NAMEs", {{0, kName}, {3, kName}}, {{QStringLiteral("CH_NAME"), "A"}}, true, true, true},
        {"NAME, empty clipboard", {{0, kName}}, none, true, false, true},
        {"NAME with icons", {{0, kName}}, {{QStringLiteral("CH_ICON"), "Kick"}}, true, false, true},
        {"NAME with text", {{0, kName}}, {{QStringLiteral("text/plain"), "Vox"}}, true, true, true},
    };
    Opened o;
    ASSERT_NE(o.input, nullptr);
    QItemSelectionModel* selection = o.input->mainView()->selectionModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clipboard.isEmpty()) {
            QApplication::clipboard()->clear();
        } else {
            WindowFixture::setClipboard(c.clipboard);
        }
        selection->clearSelection();
        for (const auto& cell : c.cells) {
            selection->select(o.input->model()->index(cell.first, cell.second), QItemSelectionModel::Select);
        }
        const InputList::ToolBarActionState state = o.input->toolBarActionState();
        EXPECT_EQ(state.copy, c.copy);
        EXPECT_EQ(state.paste, c.paste);
        EXPECT_EQ(state.reset, c.reset);
    }
    // A press tells the window: one NAME cell with nothing on the clipboard
    // can be copied and reset, not pasted.
    QApplication::clipboard()->clear();
    WindowFixture::press(*o.input, 2, kName);
    EXPECT_TRUE(o.window->windowAction(ZorvanEditorInputListWnd::kCopy)->isEnabled());
    EXPECT_FALSE(o.window->windowAction(ZorvanEditorInputListWnd::kPaste)->isEnabled());
    EXPECT_TRUE(o.window->windowAction(ZorvanEditorInputListWnd::kDefault)->isEnabled());
    // Monitor rows only: nothing.
    ZorvanEditorInputListPage* output = o.f.page(1);
    ASSERT_NE(output, nullptr);
    const int monitor = rowOf(*output->model(), ZorvanChInfo::kMonitor, 0);
    ASSERT_GE(monitor, 0);
    WindowFixture::press(*output, monitor, 0);
    const InputList::ToolBarActionState state = output->toolBarActionState();
    EXPECT_FALSE(state.copy || state.paste || state.reset);
}

TEST(InputListViews, TheIconChooserShowsTheCellsIconAndEscapeKeepsIt)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ASSERT_EQ(o.f.editor->setText(kMixing, "InputChannel/Label/Icon", "WirelessMic", {0}), 0u);
    o.f.editor->settle();
    WindowFixture::press(*o.input, 0, kIcon);
    WindowFixture::press(*o.input, 0, kIcon);
    ZorvanEditorInputListTableView* frozen = o.input->frozenView();
    auto* chooser = qobject_cast<ZORVAN::ZorvanEditorInputListComboBox*>(frozen->indexWidget(frozen->currentIndex()));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("Wireless"));
    EXPECT_EQ(chooser->count(), 56);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->view()->isVisible(); }, 10000));
    EXPECT_GE(chooser->view()->width(), ZORVAN::ZorvanEditorInputListComboBox::popupMinimumWidth());
    QTest::keyClick(chooser->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !o.input->frozenView()->isEditing(); },
                                10000));
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Icon", {0}), "WirelessMic");
}

TEST(InputListViews, IconValuesOfOtherSpellingsFindTheirRowAndUnknownOnesDrawNothing)
{
    (void)EdTest::app();  // pictures need the application
    struct Case {
        const char* value;
        int row;
    };
    const Case cases[] = {{"Blank", 0}, {"InstMic", 2}, {"WirelessMic", 3}, {"Star2", 55},
                          {"DrumKit", 7}, {"Effector", 33}, {"Nope", -1}, {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZORVAN::inputListIconRow(QString::fromLatin1(c.value)), c.row) << c.value;
    }
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("Nope"));
    ZORVAN::ZorvanEditorInputListIconMenuDelegate delegate;
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, model.index(0, 1));
    painter.end();
    QImage empty(40, 30, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_EQ(image, empty);
}

// The views' text cells (check marks, sources, names, port numbers) are
// painted from texts laid out once; they must look exactly as the style
// paints them, selected or not, on every page.
TEST(InputListViews, TextCellsPaintAsTheStylePaintsThem)
{
    Opened o;
    ASSERT_NE(o.window, nullptr);
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        ZorvanEditorInputListPage* page = o.f.page(tab);
        ASSERT_NE(page, nullptr);
        ZORVAN::ZorvanEditorInputListModel& model = *page->model();
        // Marks on and off, in their colours, and a selected block.
        for (int row = 0; row < 4 && row < model.rowCount(); ++row) {
            for (int column = 3; column < model.columnCount(); column += 2) {
                (void)model.setData(model.index(row, (column + row) % model.columnCount()), 2, Qt::EditRole);
            }
        }
        (void)model.setData(model.index(1, kName), QStringLiteral("Wide W"), Qt::EditRole);
        page->mainView()->selectionModel()->select(
            QItemSelection(model.index(1, 0), model.index(2, model.columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        for (ZorvanEditorInputListTableView* view : {page->frozenView(), page->mainView()}) {
            SCOPED_TRACE(view == page->frozenView() ? "frozen view" : "main view");
            auto* cells = qobject_cast<ZORVAN::ZorvanEditorInputListCellDelegate*>(view->itemDelegate());
            ASSERT_NE(cells, nullptr);
            QAbstractItemDelegate* name = view->itemDelegateForColumn(kName);
            const QImage laidOnce = view->viewport()->grab().toImage();
            EXPECT_EQ(cells->stylePaintCount(), 0u);
            QStyledItemDelegate plain;
            view->setItemDelegate(&plain);
            view->setItemDelegateForColumn(kName, &plain);
            const QImage byStyle = view->viewport()->grab().toImage();
            view->setItemDelegate(cells);
            view->setItemDelegateForColumn(kName, name);
            ASSERT_FALSE(laidOnce.isNull());
            EXPECT_TRUE(laidOnce == byStyle);
        }
    }
}

// Links the input channels of indexes a and b as a stereo pair in the
// memory (each names the other its partner).
bool linkInputs(int a, int b)
{
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl links;
    const ZorvanChInfo first(ZorvanChInfo::kInput, a);
    const ZorvanChInfo second(ZorvanChInfo::kInput, b);
    return links.init(&fields) == 0 && !hlib_failed(links.pair(first, second)) &&
           !hlib_failed(links.pair(second, first));
}

// What the window shows on the screen: the page's part of its backing store.
QImage shownOnScreen(ZorvanEditorInputListWnd& window, const QWidget& page)
{
    const QPoint at = page.mapTo(&window, QPoint(0, 0));
    QScreen* screen = window.windowHandle() != nullptr ? window.windowHandle()->screen() : nullptr;
    return screen != nullptr
               ? screen->grabWindow(window.winId(), at.x(), at.y(), page.width(), page.height()).toImage()
               : QImage();
}

// The box around the pixels in which two pictures differ (null when they
// are the same; the whole picture when their sizes differ).
QRect differingBox(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            if ((p[column] & 0xffffffu) != (q[column] & 0xffffffu)) {
                box |= QRect(column, row, 1, 1);
            }
        }
    }
    return box;
}

std::string boxText(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// A recall changes the page's cells one delivery at a time; the views paint
// again only the cells it announces. Afterwards the screen shows exactly
// what a paint of the whole page shows: no cell (a CH cell's colour strip,
// a source, a phantom power, a DCA mark, a name) is left as it was, and a
// stereo link the recall makes is drawn.
TEST(InputListViews, ARecallLeavesNoCellAsItWasOnTheScreen)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(o.window));
    ZorvanEditorInputListPage& page = *o.input;
    ASSERT_TRUE(settleLinks(o));
    QApplication::processEvents();
    const QImage before = shownOnScreen(*o.window, page);
    ASSERT_FALSE(before.isNull());
    const QRect unpainted = differingBox(before, page.grab().toImage());
    ASSERT_TRUE(unpainted.isNull()) << boxText(unpainted);

    InputListTest::Editor& editor = *o.f.editor;
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", ch % 2 == 0 ? "Red" : "Blue", {ch}), 0u);
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", ch % 2 == 0 ? "Kick" : "Snare", {ch}), 0u);
        ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", ch % 3, {ch}), 0u);
        ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", 1, {ch, ch}), 0u);
        ASSERT_EQ(editor.setNumber(InputListTest::kProcessing, "BuiltIn/InputPort/HeadAmp/48V", 1, {0, ch}), 0u);
    }
    ASSERT_TRUE(linkInputs(2, 3));
    ASSERT_TRUE(settleLinks(o));
    QApplication::processEvents();

    const QImage after = shownOnScreen(*o.window, page);
    ASSERT_FALSE(after.isNull());
    EXPECT_FALSE(differingBox(after, before).isNull());
    const QRect stale = differingBox(after, page.grab().toImage());
    EXPECT_TRUE(stale.isNull()) << boxText(stale);
    EXPECT_EQ(linkedRows(*page.frozenView()).value(0), 2);
}

// Counts the paint events of the page (the widget that holds the two
// views) and of the views' viewports (the cells).
class PagePaints : public QObject {
public:
    explicit PagePaints(ZorvanEditorInputListPage& page) : m_page(page)
    {
        page.installEventFilter(this);
        for (ZorvanEditorInputListTableView* view : {page.frozenView(), page.mainView()}) {
            view->viewport()->installEventFilter(this);
            m_cells << view->viewport();
        }
    }
    ~PagePaints() override
    {
        m_page.removeEventFilter(this);
        for (QObject* viewport : m_cells) {
            viewport->removeEventFilter(this);
        }
    }
    PagePaints(const PagePaints&) = delete;
    PagePaints& operator=(const PagePaints&) = delete;

    int page = 0;
    int cells = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            page += watched == &m_page ? 1 : 0;
            cells += m_cells.contains(watched) ? 1 : 0;
        }
        return false;
    }

private:
    ZorvanEditorInputListPage& m_page;
    QList<QObject*> m_cells;
};

// Runs the event loop until a round finds nothing to do (every event that
// was posted or became due handled), 200 rounds at the most.
void runUntilIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 200 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// A scene recall reaches the open input list as the editor's delivery
// brings it: the changed parameters through the change feed, then the
// recall's refresh of the window, in the same pass or in the next. The
// changes paint the changed cells and not the page under them; the page is
// painted once, by the window's refresh.
// Afterwards the screen shows every cell as a paint of the whole page
// does.
TEST(InputListViews, ARecallPaintsThePageOnce)
{
    for (const bool refreshInTheNextPass : {false, true}) {
        SCOPED_TRACE(refreshInTheNextPass ? "the refresh in the next pass" : "the refresh in the same pass");
        Opened o;
        ASSERT_NE(o.input, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(o.window));
        ZorvanEditorInputListPage& page = *o.input;
        ASSERT_TRUE(settleLinks(o));
        runUntilIdle();

        InputListTest::Editor& editor = *o.f.editor;
        for (std::uint32_t ch = 0; ch < 16; ++ch) {
            ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", ch % 2 == 0 ? "Green" : "Pink", {ch}), 0u);
            ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", ch % 2 == 0 ? "Vox" : "Gtr", {ch}), 0u);
            ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", 1, {ch, ch % 8}), 0u);
            ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/PEQ/Bank/HPF/On", 1, {ch}), 0u);
        }
        ASSERT_TRUE(linkInputs(4, 5));

        PagePaints paints(page);
        ZORVAN::ZorvanClientGUI& gui = *editor.gui;
        ASSERT_EQ(gui.onMemoryChangedEvent(), 0u);
        if (refreshInTheNextPass) {
            runUntilIdle();
            EXPECT_EQ(paints.page, 0);
            EXPECT_GT(paints.cells, 0);
        }
        ASSERT_EQ(gui.onRecalledEvent(), 0u);
        runUntilIdle();
        EXPECT_EQ(paints.page, 1);

        const QImage shown = shownOnScreen(*o.window, page);
        ASSERT_FALSE(shown.isNull());
        const QRect stale = differingBox(shown, page.grab().toImage());
        EXPECT_TRUE(stale.isNull()) << boxText(stale);
        const ZORVAN::ZorvanEditorInputListModel& model = *page.model();
        EXPECT_EQ(model.data(model.index(rowOf(model, ZorvanChInfo::kInput, 1), kName)),
                  QVariant(QStringLiteral("Gtr")));
        EXPECT_TRUE(linkedRows(*page.frozenView()).contains(rowOf(model, ZorvanChInfo::kInput, 4)));
    }
}

// Records the cells a view paints.
class PaintedCells : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        cells.emplace(index.row(), index.column());
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::set<std::pair<int, int>> cells;
};

// A change announced for a range of cells paints those of its cells that
// are in view again and no other: not the rest of the viewport, and nothing
// in a view whose columns of the range are hidden (the frozen view for the
// DCA columns).
TEST(InputListViews, AChangedRangeRepaintsOnlyItsCells)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(o.window));
    ZorvanEditorInputListPage& page = *o.input;
    ZorvanEditorInputListTableView* main = page.mainView();
    ZorvanEditorInputListTableView* frozen = page.frozenView();
    ZORVAN::ZorvanEditorInputListModel& model = *page.model();
    PaintedCells mainCells;
    PaintedCells frozenCells;
    // The views take their own delegates back however the test ends.
    struct Restore {
        ZorvanEditorInputListTableView* main;
        ZorvanEditorInputListTableView* frozen;
        QAbstractItemDelegate* mainKept;
        QAbstractItemDelegate* frozenKept;
        ~Restore()
        {
            main->setItemDelegate(mainKept);
            frozen->setItemDelegateForColumn(kName, frozenKept);
        }
    } restore{main, frozen, main->itemDelegate(), frozen->itemDelegateForColumn(kName)};
    main->setItemDelegate(&mainCells);
    frozen->setItemDelegateForColumn(kName, &frozenCells);
    ASSERT_TRUE(settleLinks(o));
    // Until a round of events paints nothing more (the new delegates' own
    // repaint and layout are done).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool quiet = mainCells.cells.empty() && frozenCells.cells.empty();
            mainCells.cells.clear();
            frozenCells.cells.clear();
            QTest::qWait(20);
            return quiet && mainCells.cells.empty() && frozenCells.cells.empty();
        },
        10000));
    struct Range {
        const char* what;
        int row;
        int first;
        int last;
    };
    const Range ranges[] = {
        {"DCA marks", 3, 17, 24},
        {"colours", 5, 3, 11},
        {"sources and phantom power", 1, 12, 15},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        mainCells.cells.clear();
        frozenCells.cells.clear();
        model.notifyCellsChanged(model.index(r.row, r.first), model.index(r.row, r.last));
        // The window paints its views together: the main view's cells come
        // with whatever the frozen view paints.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mainCells.cells.empty(); }, 5000));
        // The range's cells within the viewport.
        std::set<std::pair<int, int>> expected;
        for (int c = r.first; c <= r.last; ++c) {
            if (main->visualRect(model.index(r.row, c)).intersects(main->viewport()->rect())) {
                expected.emplace(r.row, c);
            }
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(mainCells.cells, expected);
        EXPECT_TRUE(frozenCells.cells.empty());
    }
    // The frozen view's part of a whole row: its NAME cell, not the main
    // view's covered copy of it beyond that row.
    mainCells.cells.clear();
    frozenCells.cells.clear();
    model.notifyCellsChanged(model.index(2, 0), model.index(2, model.columnCount() - 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mainCells.cells.empty() && !frozenCells.cells.empty(); }, 5000));
    EXPECT_EQ(frozenCells.cells, (std::set<std::pair<int, int>>{{2, kName}}));
    for (const auto& cell : mainCells.cells) {
        EXPECT_EQ(cell.first, 2) << cell.second;
    }
}

TEST(InputListViews, BadClipboardTextIsCutOrStopped)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    // Text with a zero byte: read up to it.
    WindowFixture::setClipboard({{QStringLiteral("text/plain"), QByteArray("Ab\0cd", 5)}});
    WindowFixture::press(*o.input, 0, kName);
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {0}), "Ab");
    // Thousands of lines: stopped at the last row.
    QByteArray many;
    for (int i = 0; i < 5000; ++i) {
        many += "n" + QByteArray::number(i % 100) + "\n";
    }
    WindowFixture::setClipboard({{QStringLiteral("CH_NAME"), many}, {QStringLiteral("text/plain"), many}});
    const int fx = rowOf(*o.input->model(), ZorvanChInfo::kFxRtn, 2);
    WindowFixture::press(*o.input, fx, kName);
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "FxRtnChannel/Label/Name", {2}), "n0");
    // Foreign bytes under the row and icon formats change nothing.
    const std::string icon = o.f.editor->text(kMixing, "InputChannel/Label/Icon", {1});
    WindowFixture::setClipboard({{QStringLiteral("CH_ICON"), QByteArray("\xff\xfe\0Kick", 7)}});
    WindowFixture::press(*o.input, 1, kIcon);
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Icon", {1}), icon);
    WindowFixture::setClipboard({{QStringLiteral("CH_INPUT_ID"), QByteArray("\x01,/:\n\n\0icon:Kick", 16)}});
    WindowFixture::press(*o.input, 1, 0);
    o.input->paste();
    EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Icon", {1}), icon);
}

// A clipboard that offers formats but runs the memory out when their data is
// asked for, as one far larger than the memory left does.
class HugeClipboard : public QMimeData {
public:
    explicit HugeClipboard(QStringList offered) : m_offered(std::move(offered)) {}
    QStringList formats() const override { return m_offered; }

protected:
    QVariant retrieveData(const QString&, QVariant::Type) const override { throw std::bad_alloc(); }

private:
    QStringList m_offered;
};

// Pasting such a clipboard into name cells (as the input list's names and as
// another program's text) and into rows throws nothing out of the paste and
// changes nothing in the memory.
TEST(InputListViews, AClipboardTooLargeToReadChangesNothing)
{
    Opened o;
    ASSERT_NE(o.input, nullptr);
    const struct {
        const char* name;
        const char* format;
        int column;
    } rows[] = {
        {"names", "CH_NAME", kName},
        {"another program's text", "text/plain", kName},
        {"rows", "CH_INPUT_ID", 0},
    };
    const std::string name = o.f.editor->text(kMixing, "InputChannel/Label/Name", {3});
    const std::string icon = o.f.editor->text(kMixing, "InputChannel/Label/Icon", {3});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QApplication::clipboard()->setMimeData(new HugeClipboard({QLatin1String(row.format)}));
        WindowFixture::press(*o.input, 3, row.column);
        EXPECT_NO_THROW(o.window->windowAction(ZorvanEditorInputListWnd::kPaste)->trigger());
        EXPECT_NO_THROW(o.input->paste());
        o.f.editor->settle();
        EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Name", {3}), name);
        EXPECT_EQ(o.f.editor->text(kMixing, "InputChannel/Label/Icon", {3}), icon);
    }
    QApplication::clipboard()->clear();
}

}  // namespace
