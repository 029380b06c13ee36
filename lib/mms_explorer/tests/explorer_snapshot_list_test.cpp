// The snapshot list through its real widgets over a stand-in store: the
// rows it shows, presses on rows and buttons, names edited in place, and
// stores that answer badly; and the explorer opening it only with a store.

#include "explorer_snapshot_store.h"
#include "explorer_test_support.h"

#include "mmsx_SnapshotList.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MmsxTest::SnapshotStore;

// Six slots, 1 and 4 used.
SnapshotStore sixSlots()
{
    SnapshotStore store(6);
    store.use(1, "Intro");
    store.use(4, "Chorus");
    return store;
}

QModelIndex cell(UI::SnapshotList& list, int row, int column) { return list.model()->index(row, column); }

void clickRow(UI::SnapshotList& list, int row, int column = 0)
{
    QTreeView* view = list.view();
    const QRect rect = view->visualRect(cell(list, row, column));
    ASSERT_TRUE(rect.isValid()) << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

struct Shown {
    explicit Shown(SnapshotStore& store) : list(((void)MmsxTest::app(), &store), nullptr)
    {
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    UI::SnapshotList list;
};

TEST(SnapshotList, ShowsEverySlotAndOnlyUsedNamesAreEditable)
{
    SnapshotStore store = sixSlots();
    Shown s(store);
    UI::SnapshotList& list = s.list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Select Snapshot"));
    EXPECT_EQ(list.size(), QSize(500, 485));
    EXPECT_EQ(list.view()->objectName(), QStringLiteral("mp_snapshotList"));
    EXPECT_FALSE(list.view()->rootIsDecorated());
    EXPECT_EQ(list.storeButton()->text(), QStringLiteral("store"));
    EXPECT_EQ(list.recallButton()->text(), QStringLiteral("recall"));
    EXPECT_EQ(list.closeButton()->text(), QStringLiteral("close"));
    ASSERT_EQ(list.model()->rowCount(), 6);
    ASSERT_EQ(list.model()->columnCount(), 3);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Number"));
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(list.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ID"));
    const struct {
        int row;
        const char* number;
        const char* name;
        const char* id;
        bool editable;
    } rows[] = {{0, "000", "", "", false}, {1, "001", "Intro", "snap1", true}, {4, "004", "Chorus", "snap4", true},
                {5, "005", "", "", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(cell(list, r.row, 0).data().toString(), QLatin1String(r.number));
        EXPECT_EQ(cell(list, r.row, 1).data().toString(), QLatin1String(r.name));
        EXPECT_EQ(cell(list, r.row, 2).data().toString(), QLatin1String(r.id));
        EXPECT_EQ((cell(list, r.row, 1).flags() & Qt::ItemIsEditable) != 0, r.editable);
        EXPECT_EQ(cell(list, r.row, 0).flags() & Qt::ItemIsEditable, 0);
        EXPECT_EQ(cell(list, r.row, 2).flags() & Qt::ItemIsEditable, 0);
    }
    EXPECT_FALSE(list.storeButton()->isEnabled());
    EXPECT_FALSE(list.recallButton()->isEnabled());
    EXPECT_TRUE(store.log.empty());  // showing the list changes nothing
}

TEST(SnapshotList, ButtonsActOnThePressedSlotAndAFreeSlotIsMadeFirst)
{
    SnapshotStore store = sixSlots();
    Shown s(store);
    UI::SnapshotList& list = s.list;

    clickRow(list, 4);
    EXPECT_EQ(list.currentRow(), 4);
    EXPECT_TRUE(list.storeButton()->isEnabled());
    EXPECT_TRUE(list.recallButton()->isEnabled());
    QTest::mouseClick(list.recallButton(), Qt::LeftButton);
    QTest::mouseClick(list.storeButton(), Qt::LeftButton);
    EXPECT_EQ(store.log, (std::vector<std::string>{"recall snap4", "store snap4"}));

    // A free slot: store makes it, stores into it and gives it an empty
    // name; recall follows once it is used.
    store.log.clear();
    clickRow(list, 2);
    EXPECT_TRUE(list.storeButton()->isEnabled());
    EXPECT_FALSE(list.recallButton()->isEnabled());
    QTest::mouseClick(list.recallButton(), Qt::LeftButton);  // disabled: nothing
    QTest::mouseClick(list.storeButton(), Qt::LeftButton);
    EXPECT_EQ(store.log, (std::vector<std::string>{"create 2", "store snap2", "setName snap2="}));
    EXPECT_TRUE(store.slots[2].used);
    EXPECT_EQ(cell(list, 2, 0).data().toString(), QStringLiteral("002"));
    EXPECT_EQ(cell(list, 2, 2).data().toString(), QStringLiteral("snap2"));
    EXPECT_NE(cell(list, 2, 1).flags() & Qt::ItemIsEditable, 0);
    EXPECT_TRUE(list.recallButton()->isEnabled());

    // Close rejects the dialog.
    QTest::mouseClick(list.closeButton(), Qt::LeftButton);
    EXPECT_EQ(list.result(), static_cast<int>(QDialog::Rejected));
    EXPECT_FALSE(list.isVisible());
}

TEST(SnapshotList, NamesEditedInPlaceRenameTheSnapshot)
{
    SnapshotStore store = sixSlots();
    Shown s(store);
    UI::SnapshotList& list = s.list;
    QTreeView* view = list.view();
    const QPoint name = view->visualRect(cell(list, 1, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(cell(list, 1, 1)));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Verse "));
    edit->insert(QStringLiteral("\u00e9"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits queued
    EXPECT_EQ(store.slots[1].name, "Verse \xc3\xa9");
    EXPECT_EQ(store.log, (std::vector<std::string>{"setName snap1=Verse \xc3\xa9"}));

    // A free slot's name opens no editor.
    store.log.clear();
    const QPoint freeName = view->visualRect(cell(list, 3, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, freeName);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, freeName);
    EXPECT_EQ(view->indexWidget(cell(list, 3, 1)), nullptr);
    EXPECT_TRUE(store.log.empty());
}

// The buttons act on the row the engineer sees marked, also after moving
// it with the keys: store on a row reached by Down never overwrites the
// slot pressed before.
TEST(SnapshotList, KeysMoveTheSlotTheButtonsActOn)
{
    SnapshotStore store = sixSlots();
    Shown s(store);
    UI::SnapshotList& list = s.list;
    clickRow(list, 1);
    ASSERT_EQ(list.currentRow(), 1);
    QTest::keyClick(list.view(), Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_FALSE(list.recallButton()->isEnabled());
    store.refuseCreate = true;  // the store has no room: nothing else happens
    QTest::mouseClick(list.storeButton(), Qt::LeftButton);
    EXPECT_EQ(store.log, (std::vector<std::string>{"create 2"}));
    EXPECT_FALSE(store.slots[2].used);
    EXPECT_EQ(cell(list, 2, 2).data().toString(), QString());
    EXPECT_EQ(cell(list, 2, 1).flags() & Qt::ItemIsEditable, 0);
}

// Stores answering no identifier length, a negative or huge slot count or
// too long a name length give an empty or bounded list, never a read past
// a buffer.
TEST(SnapshotList, BadStoreAnswersAreBounded)
{
    (void)MmsxTest::app();
    {
        SnapshotStore store = sixSlots();
        store.idLength = 0;
        UI::SnapshotList list(&store, nullptr);
        EXPECT_EQ(list.model()->rowCount(), 0);
        list.storeButtonPressed();
        EXPECT_TRUE(store.log.empty());
    }
    {
        struct Huge : SnapshotStore {
            Huge() : SnapshotStore(2) {}
            int getCount(int) override { return count; }
            int count = 0;
        } store;
        store.count = -5;
        EXPECT_EQ(UI::SnapshotList(&store, nullptr).model()->rowCount(), 0);
        store.count = 1 << 30;
        EXPECT_EQ(UI::SnapshotList(&store, nullptr).model()->rowCount(), UI::SnapshotList::kMaxSlots);
    }
    {
        SnapshotStore store = sixSlots();
        store.nameLengthExtra = 1 << 30;
        UI::SnapshotList list(&store, nullptr);
        EXPECT_EQ(cell(list, 4, 1).data().toString(), QStringLiteral("Chorus"));
    }
    {
        UI::SnapshotList list(nullptr, nullptr);
        EXPECT_EQ(list.model()->rowCount(), 0);
        list.storeButtonPressed();
        list.recallButtonPressed();
        EXPECT_FALSE(list.storeButton()->isEnabled());
    }
}

using MmsxTest::ExplorerFixture;

// Without a store the list action is disabled and opens nothing; with one
// it opens the list over that store, parented to the window.
TEST_F(ExplorerFixture, SnapshotListOpensOnlyOverAStore)
{
    int runs = 0;
    int rows = -1;
    QWidget* parent = nullptr;
    UI::explorerPrompts().run = [&](QDialog* dialog) {
        ++runs;
        auto* list = qobject_cast<UI::SnapshotList*>(dialog);
        rows = list != nullptr ? list->model()->rowCount() : -1;
        parent = dialog->parentWidget();
        return static_cast<int>(QDialog::Rejected);
    };
    QAction* open = explorer->action("action_snapshot");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    explorer->openSnapshotlist();
    EXPECT_EQ(runs, 0);

    SnapshotStore store = sixSlots();
    explorer->setSnapshotStore(&store);
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(parent, explorer.get());

    // Stepping makes a snapshot current; taking the store away forgets it.
    explorer->incbuttonPressed();
    EXPECT_EQ(explorer->snapshotLabel()->text(), QStringLiteral("001: Intro"));
    explorer->setSnapshotStore(nullptr);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(explorer->action("action_snapshot_store")->isEnabled());
    EXPECT_FALSE(explorer->action("action_snapshot_recall")->isEnabled());
    EXPECT_EQ(explorer->currentSnapshot(), QString());
    EXPECT_EQ(explorer->snapshotLabel()->text(), QStringLiteral("------------------"));
    explorer->openSnapshotlist();
    EXPECT_EQ(runs, 1);
}

}  // namespace
