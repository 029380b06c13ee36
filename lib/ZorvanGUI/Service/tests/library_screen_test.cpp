// The library screen on real QZ6 memory with library items stored in a
// temporary folder: what the opening page, the channel and the remembered
// category choose, the list with its banks, sorting and selection, and the
// commands with their permissions, confirmations, messages and the drag.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/Widget_LibraryListCell.h"

#include "LibraryItemCacheList.h"
#include "ZorvanTable.h"

#include "TempModelData.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZORVAN::LibraryItemCache;
using ZORVAN::LibraryItemCacheList;
using ZORVAN::View_ServiceLibrary;
using ZORVAN::ZorvanChInfo;

// Set to 1 a recall opens View_ConfirmLibrary first, set to 0 it runs at once and reports by
// message. The fixture starts with 1, so a test of the direct path has to write 0 before it
// clicks.
constexpr const char* kLstRecallConfirm = "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0";
// The same switch for storing. It decides about asking and nothing else: a locked row refuses the
// store with either value.
constexpr const char* kLstStoreConfirm = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";
// Opening the library must bring this to 0. A test writes 5 beforehand, so that a 0 left from
// earlier cannot pass for the screen's own write.
constexpr const char* kLstServices = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";

// The console GUI system with the drag requests of the screen recorded.
class LstGUI : public MainTest::MainGUI {
public:
    // Takes the place of the real drag, so a test can read what the screen asked for without any
    // pointer being dragged. It answers 0, the value these tests take as success.
    HResult requestLibraryDrag(const QString& path, const QString& title) override
    {
        drags.emplace_back(path, title);
        return 0;
    }
    // Path first, title second, in the order of the requests. Nothing empties it during a test, so
    // a size of 1 means one request since the set-up.
    std::vector<std::pair<QString, QString>> drags;
};

// One real library screen among recorded views: the confirmation, the keyboard, the meter and the
// main pages just log their openings and arguments. Tests store items into the temporary banks
// first, then open the screen, act by tag or row, and compare the model, the stored item, the
// messages and the logs.
class LibraryScreen : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base set-up leaves that function alone, so the failure has
        // to be asked for here. Going on without it would build the lists on memory that is not
        // ready. The second start below is checked for the same reason.
        MainScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The same set-up once more, with a GUI system that records drags.
        lstGui = restartWith<LstGUI>();
        if (HasFatalFailure()) {
            return;
        }

        // The memory must be there before the lists are opened, so this follows the restart.
        // Construction cannot report a failure itself, which is why ready is checked next.
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        // Handles and library enums travel inside QVariant arguments and properties, so their
        // types are registered before the screen is added or opened.
        ZORVAN::registerLibraryMetaTypes();
        screen->addHolder(new View_ServiceLibrary::ViewHolder_ServiceLibrary(gui.get(), "LayerLibrary",
                                                                             "View_ServiceLibrary", true));
        // With these pages recorded, a test can count how often a command opened them and read the
        // arguments it passed. The commands stop there: no recall, store or delete is carried out
        // by a recorded confirmation.
        screen->record("LayerConfirmation", "View_ConfirmLibrary", false);
        screen->record("LayerLibrarySub", "View_KeyboardLibrary");
        screen->record("LayerService", "View_ServiceMeter");
        for (const char* page : {"View_Overview", "View_SelChEQ", "View_SelChGate", "View_SelChComp", "View_SelChGEQ",
                                 "View_SelChFx"}) {
            screen->record("LayerMain", page);
        }
        show();
        // Both confirmations start switched on, so a test that says nothing about them gets the
        // asking path.
        write(kLstRecallConfirm, HVariant(std::uint32_t(1)));
        write(kLstStoreConfirm, HVariant(std::uint32_t(1)));
    }
    void TearDown() override
    {
        // The flag is set once the user level was initialized, so tests that never deny a right
        // skip this.
        if (userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
        }
        // The order matters: the views work on the lists and the lists on the memory, so the
        // screen goes first, then the lists, and the base with the memory last.
        screen.reset();
        lists.reset();
        MainScreenTest::TearDown();
    }
    // Stores an item of the channel (memory index for CH) into a bank.
    void store(std::int32_t bank, std::int32_t type, std::uint32_t channel, const char* title,
               const char* category = "Vocal", const char* comment = "")
    {
        // The call takes the comment before the category, the reverse of this helper's own order.
        // Type and channel say what the item was stored from: the tests use type 0 for input
        // channels and 4 for mixes. A failed assertion here ends the helper, not the calling test.
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(bank, type, channel, title, comment, category), 0u) << title;
    }
    // Compares the stored titles, not the rows on screen, so it also works before the screen is
    // open. With equal titles the first in slot order wins; with none the handle returned is
    // invalid, which callers check by isValid().
    MMSFUNC::ListItemHandle itemTitled(std::uint32_t bank, const QString& title)
    {
        for (const MMSFUNC::ListItemHandle& h : lists->items(bank)) {
            if (lists->text(bank, h, "Info/Title") == title) {
                return h;
            }
        }
        return MMSFUNC::ListItemHandle();
    }
    // The channel is selected before the opening, because the screen reads it to choose module,
    // filters and category. A _CurrentView already in args wins over page. The result may be null
    // when the screen did not open, so callers assert it before use.
    View_ServiceLibrary* openLibrary(const ZorvanChInfo& channel, const char* page = "View_Overview",
                                     QVariantMap args = QVariantMap())
    {
        select(channel);
        if (!args.contains(QStringLiteral("_CurrentView"))) {
            args.insert(QStringLiteral("_CurrentView"), QLatin1String(page));
        }
        // The result is kept and judged after settling, so the pending work of the opening is done
        // whether it succeeded or not.
        const HResult r = open("View_ServiceLibrary", args);
        settle();
        EXPECT_EQ(r, 0u);
        return library();
    }
    View_ServiceLibrary* library() { return screen->view<View_ServiceLibrary>("View_ServiceLibrary"); }
    // Gives null both when the screen is closed and when the tag belongs to another kind of
    // widget.
    UIWidgets::PAButton* button(std::uint32_t tag)
    {
        return library() != nullptr ? qobject_cast<UIWidgets::PAButton*>(library()->widgetByTag(tag)) : nullptr;
    }
    // A missing label answers with a text of its own rather than an empty one. Otherwise the test
    // that expects an empty information label would pass with no label at all.
    QString labelText(std::uint32_t tag)
    {
        auto* l = library() != nullptr ? qobject_cast<UIWidgets::PALabel*>(library()->widgetByTag(tag)) : nullptr;
        return l != nullptr ? l->text() : QStringLiteral("<none>");
    }
    // Sends a real mouse click, so the button's own state counts: a disabled button does not act
    // on it. Tests that need the command's own refusal call the method or emit the menu signal
    // instead.
    void click(std::uint32_t tag)
    {
        UIWidgets::PAButton* b = button(tag);
        ASSERT_NE(b, nullptr) << tag;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        settle();
    }
    // Lists the titles in the model's order, which is also the row order of the table, so an index
    // found here can be handed to tapRow. The library must be open; there is no null check.
    std::vector<QString> titles()
    {
        std::vector<QString> out;
        for (LibraryItemCache& r : library()->model().rows) {
            out.push_back(QString::fromUtf8(r.title.toString()));
        }
        return out;
    }
    // Gives -1 when no row has the title. Callers assert the result before they tap with it.
    int rowTitled(const QString& title)
    {
        const auto t = titles();
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == title) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Taps a row's cell at x (the row must be in view).
    void tapRow(int row, int x = 100)
    {
        // The place of the tap decides its meaning: x 100 selects the row, 280 toggles the lock
        // and 430 steps the rating. The height of 20 lies inside a row, which is 46 high.
        ZORVAN::ZorvanTable* table = library()->table();
        ASSERT_NE(table, nullptr);
        // The table has cells for rows in view, so a far row must be scrolled to first. The
        // assertion names the row instead of letting the events go to a null cell.
        auto* cell = qobject_cast<ZORVAN::Widget_LibraryListCell*>(table->cell(row));
        ASSERT_NE(cell, nullptr) << "row " << row << " is not in view";
        const QPoint at(x, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &press);
        // The release tells of the left button going up while the held buttons are already none,
        // as Qt reports it after a real click.
        QMouseEvent release(QEvent::MouseButtonRelease, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &release);
        settle();
    }
    // The model hands back a reference even when nothing is selected, so the index decides whether
    // it may be read. It starts at -1, and a negative value gives an empty title.
    QString selectedTitle()
    {
        std::int32_t index = -1;
        LibraryItemCache& r = library()->model().selected(&index);
        return index >= 0 ? QString::fromUtf8(r.title.toString()) : QString();
    }
    // A view that was never opened answers with a shared empty map, so values read from it are
    // invalid rather than a crash. Otherwise the reference points into the log itself: read it
    // before the same view is opened again.
    const QVariantMap& lastOpened(const char* view)
    {
        static const QVariantMap none;
        const ZgTest::ViewLog& log = ZgTest::viewLogs()[QLatin1String(view)];
        return log.opened.empty() ? none : log.opened.back();
    }
    // Counts since the log was last cleared, not the views standing now. Closing a view does not
    // lower it, which lets a test prove that a later click opened nothing.
    std::size_t openedCount(const char* view) { return ZgTest::viewLogs()[QLatin1String(view)].opened.size(); }
    // Takes the right away for one bank, which is the index in the path's fourth level. The value
    // is written before the user level is initialized, and the flag is set after that succeeded so
    // that TearDown undoes it. A menu already built needs updateMenu() to show the change.
    void denyLibraryEdit(std::uint32_t bank)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/Library/Edit", HVariant(std::int32_t(0)), {0, 0, 0, bank, 0}),
                  0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        userLevel = true;
    }

    // Points at the GUI system that restartWith started. This class never deletes it and uses it
    // to read the recorded drags.
    LstGUI* lstGui = nullptr;
    std::unique_ptr<LibraryTest::LibraryLists> lists;
    bool userLevel = false;
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(LibraryScreen, OpeningPageChoosesTheModuleAndTheChannelTheFilters)
{
    // The page and the channel work together: the FX page gives module 7 for an effect return or a
    // stereo mix, but falls back to 0, the whole channel, for an input. A null button stands for
    // module 0, where a recall of the channel leaves nothing for a module button to do.
    struct Row {
        const char* name;
        ZorvanChInfo channel;
        const char* page;
        int module;
        const char* button;  // null: hidden
        std::vector<const char*> filters;
    };
    // The filters depend on the channel and not on the page: both input rows list the same three
    // though their modules are 0 and 1. The line break in the second label is part of the text
    // compared.
    const Row rows[] = {
        {"COMP page, mono", ZorvanChInfo(ZorvanChInfo::kMono, 0), "View_SelChComp", 3, "Recall COMP", {"Name"}},
        {"FX page, input", ZorvanChInfo(ZorvanChInfo::kInput, 2), "View_SelChFx", 0, nullptr,
         {"HA", "Input\nSelect", "Name"}},
        {"GEQ page, mix", ZorvanChInfo(ZorvanChInfo::kMix, 0), "View_SelChGEQ", 6, "Recall GEQ", {"GEQ", "Name"}},
        {"EQ page, stereo input", ZorvanChInfo(ZorvanChInfo::kStIn, 0), "View_SelChEQ", 1, "Recall EQ",
         {"HA", "Input\nSelect", "Name"}},
        {"overview, effect return", ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), "View_Overview", 0, nullptr,
         {"FX", "Name"}},
        {"FX page, effect return", ZorvanChInfo(ZorvanChInfo::kFxRtn, 2), "View_SelChFx", 7, "Recall FX",
         {"FX", "Name"}},
        {"FX page, stereo mix", ZorvanChInfo(ZorvanChInfo::kStMix, 0), "View_SelChFx", 7, "Recall FX",
         {"FX", "Name"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from a closed layer, so that each row tests an opening and not a screen that was
        // already there.
        close("LayerLibrary");
        // A value other than the expected 0, so the check below shows that this opening cleared
        // it.
        write(kLstServices, HVariant(std::int32_t(5)));
        View_ServiceLibrary* lib = openLibrary(r.channel, r.page);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceLibrary"));
        EXPECT_EQ(read(kLstServices), 0) << "the library screen has no tab";
        EXPECT_EQ(lib->module(), r.module);
        EXPECT_EQ(lib->dataType(), r.module);
        UIWidgets::PAButton* recall = button(View_ServiceLibrary::kTagRecallModule);
        ASSERT_NE(recall, nullptr);
        EXPECT_EQ(recall->isVisible(), r.button != nullptr);
        if (r.button != nullptr) {
            EXPECT_EQ(recall->text(), QLatin1String(r.button));
        }
        // The tags of the three boxes and of their labels are consecutive, so the index is added
        // to the first. A mix has two filters: boxes 0 and 1 must show with their labels, and box
        // 2 must be hidden, its label left unread.
        for (std::size_t i = 0; i < 3; ++i) {
            auto* box = lib->widgetByTag(View_ServiceLibrary::kTagFilter1 + static_cast<std::uint32_t>(i));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isVisible(), i < r.filters.size()) << i;
            if (i < r.filters.size()) {
                EXPECT_EQ(labelText(View_ServiceLibrary::kTagFilterLabel1 + static_cast<std::uint32_t>(i)),
                          QLatin1String(r.filters[i]));
            }
        }
    }
}

// A remembered number counts if it lies in the table of the channel's group; otherwise the group's
// starting category is taken. For outputs 12 stays 12 but 5 becomes 10, and for effect returns 15
// stays but 1 becomes 14. An input offers nine categories, 0 to 8, so 9 is the first one refused.
TEST_F(LibraryScreen, RememberedCategoriesAreReadWithinTheirGroupsTable)
{
    struct Row {
        const char* key;
        QVariant stored;
        ZorvanChInfo channel;
        int category;
    };
    const Row rows[] = {
        {"_OutputCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(5)),
         ZorvanChInfo(ZorvanChInfo::kMix, 1), 10},
        {"_OutputCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(12)),
         ZorvanChInfo(ZorvanChInfo::kMix, 1), 12},
        {"_InputCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(9)),
         ZorvanChInfo(ZorvanChInfo::kInput, 1), 0},
        {"_InputCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(3)),
         ZorvanChInfo(ZorvanChInfo::kInput, 1), 3},
        {"_InputCh", QVariant(QStringLiteral("Drums")), ZorvanChInfo(ZorvanChInfo::kInput, 1), 0},
        {"_FXRtnCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(15)),
         ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), 15},
        {"_FXRtnCh", QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(1)),
         ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key << " " << r.stored.toString().toStdString());
        // The property is read while the screen opens, so the screen is closed before it is set.
        // It lives in the view's information, which outlasts the closing.
        close("LayerLibrary");
        UIWidgets::ViewInfo* info = infoOf("View_ServiceLibrary");
        ASSERT_NE(info, nullptr);
        (void)info->setProperty(QLatin1String(r.key), r.stored);
        View_ServiceLibrary* lib = openLibrary(r.channel);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(lib->category(), r.category);
        EXPECT_EQ(lib->model().categoryFilter, r.category);
        // The button must show the name of the category actually used, not of the one that was
        // stored and refused.
        EXPECT_EQ(button(View_ServiceLibrary::kTagCategory)->text(),
                  QLatin1String(LibraryItemCacheList::libraryCategoryName(r.category)));
    }
}

// The choice made on input 4 holds for input 9, as both belong to one group. A mix opened
// afterwards starts at 10, so the inputs' choice of 1 did not reach the outputs.
TEST_F(LibraryScreen, ChosenCategoryIsRememberedPerGroupAcrossOpenings)
{
    store(0, 0, 1, "Voice", "Vocal");
    store(0, 0, 2, "Kick", "Drums");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    ASSERT_NE(lib, nullptr);
    // Nothing is filtered at first: the items of both categories are listed.
    EXPECT_EQ(titles().size(), 2u);
    click(View_ServiceLibrary::kTagCategory);
    ASSERT_NE(lib->categoryPopup(), nullptr);
    EXPECT_EQ(lib->categoryPopup()->items().size(), 9);
    EXPECT_EQ(lib->categoryPopup()->items().at(1), QStringLiteral("Vocal"));
    // The signal is emitted directly in place of a tap on the entry. Its argument is the entry's
    // place in the popup, which for an input equals the category number.
    Q_EMIT lib->categoryPopup()->selected(1);
    settle();
    EXPECT_EQ(lib->category(), 1);
    // One item passes the category out of two in the bank, so the second number is not reduced by
    // the filter.
    EXPECT_EQ(labelText(View_ServiceLibrary::kTagNumber), QStringLiteral("1 / 2"));
    close("LayerLibrary");
    settle();
    lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 9));
    EXPECT_EQ(lib->category(), 1);
    close("LayerLibrary");
    settle();
    lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    EXPECT_EQ(lib->category(), 10) << "an output channel starts with its own group's category";
}

// The argument is taken when it is an integer, signed or not, below the parameter's maximum.
// Anything else, a text or a double of the very same number included, falls back to the value in
// memory, here input 5.
TEST_F(LibraryScreen, SelectedChannelArgumentIsUsedOnlyWhenItIsANumberInRange)
{
    write(View_ServiceLibrary::kSelectedChannelAddress, HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 5).encode()));
    ModelFramework::IModelData* parameter = nullptr;
    const char* address = View_ServiceLibrary::kSelectedChannelAddress;
    // The length is given without the closing zero. The parameter obtained here is released at the
    // end of the test, after its last use.
    ASSERT_EQ(gui->models().getModelDataByPath(&parameter, address, static_cast<unsigned>(std::strlen(address))), 0u);
    ASSERT_NE(parameter, nullptr);
    // Asked from the parameter instead of written out, so the boundary row keeps testing the real
    // limit. The maximum itself is already refused.
    const std::uint32_t maximum = static_cast<std::uint32_t>(parameter->getMaximum().toInt());
    const std::uint32_t fx = ZorvanChInfo(ZorvanChInfo::kFxRtn, 2).encode();
    struct Row {
        const char* name;
        QVariant given;
        ZorvanChInfo expected;
    };
    const Row rows[] = {
        {"effect return", QVariant(fx), ZorvanChInfo(ZorvanChInfo::kFxRtn, 2)},
        {"as a signed number", QVariant(static_cast<int>(fx)), ZorvanChInfo(ZorvanChInfo::kFxRtn, 2)},
        {"the maximum", QVariant(maximum), ZorvanChInfo(ZorvanChInfo::kInput, 5)},
        {"a text", QVariant(QString::number(fx)), ZorvanChInfo(ZorvanChInfo::kInput, 5)},
        {"a double", QVariant(static_cast<double>(fx)), ZorvanChInfo(ZorvanChInfo::kInput, 5)},
        {"absent", QVariant(), ZorvanChInfo(ZorvanChInfo::kInput, 5)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QVariantMap args;
        if (r.given.isValid()) {
            args.insert(QStringLiteral("_SelectedChannel"), r.given);
        }
        // The function needs the parameter and the arguments and no view, so the cases run without
        // opening the screen.
        const ZorvanChInfo got = View_ServiceLibrary::resolveSelectedChannel(parameter, args);
        EXPECT_EQ(got.getKind(), r.expected.getKind());
        EXPECT_EQ(got.getIndex(), r.expected.getIndex());
    }
    (void)parameter->release();
}

// The holder is asked before anything opens, and it decides from the channel in memory since the
// arguments name none. Inputs of both blocks and a matrix are accepted; a group, a DCA, a monitor,
// an unknown kind and the invalid code are not.
TEST_F(LibraryScreen, HolderRefusesEveryChannelTheScreenCannotWorkOn)
{
    UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_ServiceLibrary"));
    ASSERT_NE(holder, nullptr);
    struct Row {
        const char* name;
        std::uint32_t code;
        bool opens;
    };
    const Row rows[] = {
        {"input", ZorvanChInfo(ZorvanChInfo::kInput, 0).encode(), true},
        {"second block", ZorvanChInfo(ZorvanChInfo::kInput2, 1).encode(), true},
        {"matrix", ZorvanChInfo(ZorvanChInfo::kMatrix, 1).encode(), true},
        {"group", ZorvanChInfo(ZorvanChInfo::kGroup, 0).encode(), false},
        {"DCA", ZorvanChInfo(ZorvanChInfo::kDCA, 0).encode(), false},
        {"monitor", ZorvanChInfo(ZorvanChInfo::kMonitor, 0).encode(), false},
        {"kind 15", 0x3C000000u, false},
        {"kind 15 with an index", 0x3C100001u, false},
        {"no channel", ZorvanChInfo::kInvalidCode, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The raw code is written past select(), because some rows hold codes that no real channel
        // produces.
        write(View_ServiceLibrary::kSelectedChannelAddress, HVariant(r.code));
        QVariantMap args{{QStringLiteral("_CurrentView"), QStringLiteral("View_Overview")}};
        EXPECT_EQ(holder->canOpen(args), r.opens);
    }
}

// The panel key counts as handled in both halves, so its result does not tell whether a screen
// opened; the layers do. On a group the refusal must come before the service layer is emptied, or
// the user would lose the meter and get nothing for it.
TEST_F(LibraryScreen, LibraryKeyOnAGroupLeavesTheServiceScreenStanding)
{
    ASSERT_EQ(open("View_Overview"), 0u);
    ASSERT_EQ(open("View_ServiceMeter"), 0u);
    select(ZorvanChInfo(ZorvanChInfo::kGroup, 2));
    EXPECT_TRUE(sendPanel(gui.get(), 5));
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_ServiceMeter"));
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());

    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    EXPECT_TRUE(sendPanel(gui.get(), 5));
    settle();
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceLibrary"));
    EXPECT_TRUE(layerView("LayerService").isEmpty());
}

// The open module decides what a change of channel does. Input 6 has a gate as input 1 had, so the
// same view goes on with the new channel; where the module does not exist the screen closes, and
// lib is not used after that.
TEST_F(LibraryScreen, SelectedChannelChangeFollowsOrClosesByTheOpenModule)
{
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1), "View_SelChGate");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->module(), 2);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 6));
    settle();
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceLibrary"));
    EXPECT_EQ(lib->channel().getIndex(), 6);
    // A mix has no gate.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    settle();
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(LibraryScreen, DirectModuleRecallReportsWhatWhereFromAndTo)
{
    // Titles hold at most 24 bytes: the widest letters come near the 410
    // pixels the message gives them.
    const char* title = "WWWWWWWWWWWWWWWWWWWWWWWW";
    // The title is exactly 24 letters long, the full length a title may have. Type 4 matches the
    // mix opened below, so the item is listed there.
    store(0, 4, 0, title, "Output");
    // Without this the click would open the confirmation and no report would be made.
    write(kLstRecallConfirm, HVariant(std::uint32_t(0)));
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kMix, 2), "View_SelChGEQ");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(titles().size(), 1u);
    tapRow(0);
    ASSERT_EQ(selectedTitle(), QLatin1String(title));
    EXPECT_EQ(labelText(View_ServiceLibrary::kTagInformation), QString());
    click(View_ServiceLibrary::kTagRecallModule);
    // The expected text is cut by the same function with the same limit, so the test does not
    // depend on the width of the letters in the font at hand. Mix index 2 is named AUX3 in the
    // message.
    const QString elided = UIWidgets::elideText(QLatin1String(title), 12, 410, QStringLiteral(".."));
    EXPECT_EQ(warnings->texts["WMID_RECALLED_LIBRARY"],
              QString(QStringLiteral("GEQ Parameters are Recalled from ") + elided + QStringLiteral(" to AUX3.")).toStdString());
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);
}

TEST_F(LibraryScreen, ConfirmedChannelRecallCarriesTheFilterBits)
{
    store(0, 0, 3, "Kick", "Drums");
    // Three separate switches reach the confirmation as one number: the values 0, 0 and 1 written
    // here arrive as 3 in _ChFilter. They are set before the opening.
    write("/Setup/Library:0/QZ:0/Filter:0/HA:0", HVariant(std::uint32_t(0)));
    write("/Setup/Library:0/QZ:0/Filter:0/Name:0", HVariant(std::uint32_t(0)));
    write("/Setup/Library:0/QZ:0/Filter:0/InputSelect:0", HVariant(std::uint32_t(1)));
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    ASSERT_NE(lib, nullptr);
    tapRow(0);
    click(View_ServiceLibrary::kTagRecallCH);
    ASSERT_EQ(openedCount("View_ConfirmLibrary"), 1u);
    // The confirmation gets all it needs to act alone later: the item's handle and bank, what to
    // recall and onto which channel. The target is given twice, as the index 3 and as the text
    // CH4, which counts from one.
    const QVariantMap& args = lastOpened("View_ConfirmLibrary");
    EXPECT_EQ(args.value(QStringLiteral("_Mode")).toString(), QStringLiteral("recall"));
    EXPECT_EQ(args.value(QStringLiteral("_ChFilter")).toUInt(), 3u);
    EXPECT_EQ(args.value(QStringLiteral("_Destination")).toString(), QStringLiteral("CH"));
    EXPECT_EQ(args.value(QStringLiteral("_TargetSelCh")).toString(), QStringLiteral("CH4"));
    EXPECT_EQ(args.value(QStringLiteral("_Title")).toString(), QStringLiteral("Kick"));
    EXPECT_EQ(args.value(QStringLiteral("_Channel")).toUInt(), 3u);
    EXPECT_EQ(args.value(QStringLiteral("_LibType")).value<LibraryItemCache::LibTypeEnum>(), 0);
    EXPECT_EQ(args.value(QStringLiteral("_Bank")).value<LibraryItemCacheList::Bank>(), LibraryItemCacheList::BankA);
    EXPECT_TRUE(args.value(QStringLiteral("_Handle")).value<MMSFUNC::ListItemHandle>().isValid());
}

// The text is for people and the number for the library. Index 3 of the second input block gives
// number 3 + 32 = 35 and the text CH36. Group 5 reads GRP3 and stereo input 3 reads STIN2, as 5 /
// 2 + 1 and 3 / 2 + 1, while their numbers stay 5 and 3.
TEST_F(LibraryScreen, TargetTextsAndLibraryChannelsByKind)
{
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
    ASSERT_EQ(link.init(&fields), 0u);
    // Inputs 6 and 7 are linked so that one row shows the double text CH7/8, while the unlinked
    // input 2 reads CH3. The link has to be delivered before it is read.
    ASSERT_FALSE(hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kInput, 6), ZorvanChInfo(ZorvanChInfo::kInput, 7))));
    deliver();
    struct Row {
        ZorvanChInfo channel;
        const char* text;
        int type;
        std::uint32_t number;
    };
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 6), "CH7/8", 0, 6},
        {ZorvanChInfo(ZorvanChInfo::kInput, 2), "CH3", 0, 2},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 3), "CH36", 0, 35},
        {ZorvanChInfo(ZorvanChInfo::kStMix, 5), "AUX13/14", 5, 5},
        {ZorvanChInfo(ZorvanChInfo::kGroup, 5), "GRP3", 3, 5},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 3), "STIN2 L/R", 1, 3},
        {ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), "FX1 L/R", 8, 0},
        {ZorvanChInfo(ZorvanChInfo::kMono, 0), "SUB", 7, 0},
        {ZorvanChInfo(ZorvanChInfo::kStereo, 0), "ST L/R", 6, 0},
        {ZorvanChInfo(ZorvanChInfo::kMatrix, 2), "MTRX3", 11, 2},
        {ZorvanChInfo(ZorvanChInfo::kDCA, 1), "", 2, 1},
        {ZorvanChInfo(), "", 13, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(View_ServiceLibrary::targetChannelTextOf(r.channel, link), QLatin1String(r.text));
        // Starts at a number that no row expects, so a function that leaves it unset is noticed.
        // Even the invalid channel must write 0.
        std::uint32_t number = 99;
        EXPECT_EQ(View_ServiceLibrary::libraryChannelOf(r.channel, &number), r.type);
        EXPECT_EQ(number, r.number);
    }
}

// The limit is tested on both sides: with 999 items there is room for one more and the keyboard
// opens, with 1000 the command answers by message alone.
TEST_F(LibraryScreen, StoreAsOpensTheKeyboardUntilTheBankIsFull)
{
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_NE(lib, nullptr);
    // The count is set in the model directly, which spares storing a thousand files. The command
    // must therefore take it from there at the time of the click.
    lib->model().itemCount = 999;
    click(View_ServiceLibrary::kTagStoreAs);
    ASSERT_EQ(openedCount("View_KeyboardLibrary"), 1u);
    const QVariantMap& args = lastOpened("View_KeyboardLibrary");
    EXPECT_EQ(args.value(QStringLiteral("_Mode")).toString(), QStringLiteral("storeAs"));
    EXPECT_EQ(args.value(QStringLiteral("_Rating")).value<LibraryItemCache::RatingEnum>(), 0);
    EXPECT_EQ(args.value(QStringLiteral("_ChType")).value<LibraryItemCache::ChTypeEnum>(), 0);
    // Takes the first keyboard away, so a second opening would be a fresh one and would raise the
    // count from 1 to 2.
    close("LayerLibrarySub");
    lib->model().itemCount = 1000;
    click(View_ServiceLibrary::kTagStoreAs);
    EXPECT_EQ(openedCount("View_KeyboardLibrary"), 1u);
    EXPECT_EQ(warnings->texts["WMID_OVERED_MAX"], "Operation Failed. Library A Memory Full.");
}

TEST_F(LibraryScreen, RatingTapsCycleAndLockTapsProtectTheItemFile)
{
    // An invalid handle asks for a new item. The last argument is the rating, which starts at 2 so
    // that the first tap reaches the top and the second wraps round.
    ASSERT_EQ(LibraryItemCacheList::storeItem(0, MMSFUNC::ListItemHandle(), 0, 1, "Snare", "", "Drums", 2), 0u);
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    const MMSFUNC::ListItemHandle h = itemTitled(0, QStringLiteral("Snare"));
    ASSERT_TRUE(h.isValid());
    // Starting from 2 the taps give 3, then 0, then 1: the rating runs from 0 to 3 and starts
    // over.
    const int steps[] = {3, 0, 1};
    for (int expected : steps) {
        tapRow(0, 430);
        // Both sides are compared, the stored item and the row in the model, since a tap must
        // write the first and then update the second.
        EXPECT_EQ(lists->value(0, h, "Info/Rating"), expected);
        EXPECT_EQ(lib->model().rows[0].rating, expected);
    }
    // The lock works as a toggle. It is written as the item's own Protect value, so it belongs to
    // the item and not to the screen.
    tapRow(0, 280);
    EXPECT_EQ(lists->value(0, h, "Info/Protect"), 1);
    EXPECT_TRUE(lib->model().rows[0].locked);
    // A locked row keeps its rating.
    tapRow(0, 430);
    // Still the 1 from the last step. The refusal is silent: the check at the end finds no failure
    // message.
    EXPECT_EQ(lists->value(0, h, "Info/Rating"), 1);
    tapRow(0, 280);
    EXPECT_EQ(lists->value(0, h, "Info/Protect"), 0);
    // Neither the writes nor the tap refused by the lock may be reported as a failed operation.
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);
}

// Recalling a whole channel asks that the selected item fits the channel's block, whereas a single
// module can be recalled across blocks. The item comes from index 12 and the second channel has
// the library number 35.
TEST_F(LibraryScreen, RowOfTheOtherInputBlockDisablesTheChannelRecallButNotTheModuleRecall)
{
    store(0, 0, 12, "Twelve", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 12));
    ASSERT_NE(lib, nullptr);
    // This selection is kept when the screen closes, and the second half relies on it: there the
    // row is found selected without another tap.
    tapRow(0);
    EXPECT_TRUE(button(View_ServiceLibrary::kTagRecallCH)->isEnabled());
    close("LayerLibrary");
    settle();
    // The compressor of a second-block channel lists nothing new: the rows
    // of the last update stay, and the selected one no longer matches.
    lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput2, 3), "View_SelChComp");
    ASSERT_EQ(selectedTitle(), QStringLiteral("Twelve"));
    EXPECT_FALSE(button(View_ServiceLibrary::kTagRecallCH)->isEnabled());
    // The filters and the base recall belong to the channel recall, so they go grey together with
    // it.
    for (std::uint32_t tag : {View_ServiceLibrary::kTagFilter1, View_ServiceLibrary::kTagFilter2,
                              View_ServiceLibrary::kTagFilter3, View_ServiceLibrary::kTagRecallBase}) {
        EXPECT_FALSE(lib->widgetByTag(tag)->isEnabled()) << tag;
    }
    EXPECT_TRUE(button(View_ServiceLibrary::kTagRecallModule)->isEnabled());
    std::uint32_t number = 0;
    EXPECT_EQ(lib->libraryChannel(&number), 0);
    EXPECT_EQ(number, 35u);
}

// Both keys report false, so the panel key is passed on even when the screen acted on it. The
// difference lies in the log: key 3 opens nothing, key 8 opens the confirmation.
TEST_F(LibraryScreen, RecallKeyOfThePanelRecallsAndOtherKeysPassOn)
{
    store(0, 4, 1, "Wedge", "Output");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kMix, 1), "View_SelChEQ");
    ASSERT_NE(lib, nullptr);
    tapRow(0);
    EXPECT_FALSE(sendPanel(lib->table(), 3));
    settle();
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);
    EXPECT_FALSE(sendPanel(lib->table(), 8));
    settle();
    ASSERT_EQ(openedCount("View_ConfirmLibrary"), 1u);
    // The key recalls the module of the page the library was opened from, here EQ with type 1, and
    // not the whole channel.
    EXPECT_EQ(lastOpened("View_ConfirmLibrary").value(QStringLiteral("_Destination")).toString(), QStringLiteral("EQ"));
    EXPECT_EQ(lastOpened("View_ConfirmLibrary").value(QStringLiteral("_LibType")).value<LibraryItemCache::LibTypeEnum>(), 1);
}

// Without the right the menu greys its editing entries, while the buttons can still be pressed and
// answer with a message. Copying changes no item and stays allowed.
TEST_F(LibraryScreen, WithoutTheEditRightEditsAreDeniedAndCopyStillWorks)
{
    store(0, 0, 1, "Voice", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    // The row is selected while everything is still permitted, so the later refusals are due to
    // the right and not to a missing selection.
    tapRow(0);
    denyLibraryEdit(0);
    // The entries get their state when the menu is updated, so the change of the right would not
    // show without this call.
    ASSERT_EQ(lib->updateMenu(), 0u);
    ZORVAN::ZorvanContextMenu* menu = lib->contextMenu();
    EXPECT_TRUE(menu->item(0)->enabled);
    EXPECT_FALSE(menu->item(1)->enabled);
    EXPECT_FALSE(menu->item(4)->enabled);

    // Delete reached anyway asks the right and opens nothing.
    Q_EMIT menu->item(4)->invoke();
    settle();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);
    // These three clicks and the two taps after them add five denials to the one from the menu,
    // which makes the six counted below.
    for (std::uint32_t tag : {View_ServiceLibrary::kTagEdit, View_ServiceLibrary::kTagStore,
                              View_ServiceLibrary::kTagStoreAs}) {
        click(tag);
    }
    tapRow(0, 280);
    tapRow(0, 430);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 6);
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);
    EXPECT_EQ(openedCount("View_KeyboardLibrary"), 0u);
    const MMSFUNC::ListItemHandle h = itemTitled(0, QStringLiteral("Voice"));
    // The denied tap on the lock must not have reached the stored item either.
    EXPECT_EQ(lists->value(0, h, "Info/Protect"), 0);
    Q_EMIT menu->item(0)->invoke();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY"), 1);
}

// The counterpart to the denied case: the same menu entry now opens the confirmation, with no item
// removed by the screen beforehand.
TEST_F(LibraryScreen, DeleteWithTheRightAsksTheConfirmation)
{
    store(0, 0, 1, "Voice", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    tapRow(0);
    Q_EMIT lib->contextMenu()->item(4)->invoke();
    settle();
    ASSERT_EQ(openedCount("View_ConfirmLibrary"), 1u);
    EXPECT_EQ(lastOpened("View_ConfirmLibrary").value(QStringLiteral("_Mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(lastOpened("View_ConfirmLibrary").value(QStringLiteral("_Title")).toString(), QStringLiteral("Voice"));
}

// A drag hands over a file path and a title. The title is five bytes of UTF-8 for four letters, so
// reading it in another encoding would show as a wrong text.
TEST_F(LibraryScreen, DraggedRowNamesItsFileInTheBankFolderWithItsUtf8Title)
{
    store(1, 0, 1, "Caf\xC3\xA9", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    // The screen opens on bank A, so bank B has to be chosen first. The choice is also remembered
    // in the view's information for the next opening.
    click(View_ServiceLibrary::kTagBankB);
    ASSERT_EQ(lib->bank(), 1);
    EXPECT_EQ(infoOf("View_ServiceLibrary")->property(QStringLiteral("_Bank")).value<LibraryItemCacheList::Bank>(),
              LibraryItemCacheList::BankB);
    ASSERT_EQ(titles().size(), 1u);
    auto* cell = qobject_cast<ZORVAN::Widget_LibraryListCell*>(lib->table()->cell(0));
    ASSERT_NE(cell, nullptr);
    // Emitted by hand in place of a real drag gesture; the second argument is the row.
    Q_EMIT cell->startDrag(cell, 0);
    ASSERT_EQ(lstGui->drags.size(), 1u);
    EXPECT_EQ(lstGui->drags[0].second, QString::fromUtf8("Caf\xC3\xA9"));
    const QString folder = QFileInfo(lists->folder()).absoluteFilePath();
    const QFileInfo file(lstGui->drags[0].first);
    EXPECT_TRUE(file.exists());
    // The slash after the folder matters: without it a neighbouring folder whose name merely
    // begins the same way would pass.
    EXPECT_TRUE(file.absoluteFilePath().startsWith(folder + QLatin1Char('/'))) << file.absoluteFilePath().toStdString();
}

// The row may change after the write succeeded and not before. The stored rating was 2, so a row
// that ran ahead of the write would show 3.
TEST_F(LibraryScreen, FailedRatingWriteKeepsTheRowAndSaysSo)
{
    ASSERT_EQ(LibraryItemCacheList::storeItem(0, MMSFUNC::ListItemHandle(), 0, 1, "Snare", "", "Drums", 2), 0u);
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    // Makes sure the row was listed before its item is removed; the screen goes on showing it
    // afterwards.
    ASSERT_EQ(titles().size(), 1u);
    // The item goes behind the screen's back (through the bank's list, not
    // the model's operation, which the screen follows): the next write
    // fails.
    ASSERT_EQ(lists->list(0)->removeItem(itemTitled(0, QStringLiteral("Snare"))), 0u);
    tapRow(0, 430);
    EXPECT_EQ(lib->model().rows[0].rating, 2);
    EXPECT_EQ(warnings->texts["WMID_OPERATION_FAILED"], "Operation Failed!");
    // The lock takes the same path: the write fails, the row stays unlocked and the message comes
    // a second time.
    tapRow(0, 280);
    EXPECT_FALSE(lib->model().rows[0].locked);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 2);
}

TEST_F(LibraryScreen, FilesWhoseNamesHoldASeparatorAreNeverListedNorDragged)
{
    store(0, 0, 1, "Voice", "Vocal");
    MMSFUNC::ILibraryList* list = lists->list(0);
    ASSERT_NE(list, nullptr);
    const MMSFUNC::ListItemHandle h = itemTitled(0, QStringLiteral("Voice"));
    // The path of the stored file is the bank folder joined with the handle's name, the same rule
    // by which the copy below is placed.
    const std::string source = list->getFolder() + "/" + h.getName();
    const QDir folder(QString::fromStdString(list->getFolder()));
    // A name with separators, which the bank folder's mirror refuses.
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(source, list->getFolder() + "/up\\..\\evil.qzp", error));
    (void)list->checkModification();
    (void)list->rescan();
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    // The names are checked for both kinds of separator, as a backslash can be an ordinary letter
    // of a file name on some systems.
    for (LibraryItemCache& row : lib->model().rows) {
        const std::string name = row.handle.getName();
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find('\\'), std::string::npos);
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
    // Starts a drag from every row listed, so the paths the screen builds are checked as well as
    // the names in the model.
    for (int r = 0; r < static_cast<int>(lib->model().rows.size()); ++r) {
        auto* cell = qobject_cast<ZORVAN::Widget_LibraryListCell*>(lib->table()->cell(r));
        ASSERT_NE(cell, nullptr);
        Q_EMIT cell->startDrag(cell, static_cast<UIWidgets::hsize32_t>(r));
    }
    // The closing slash ties the comparison to this folder and excludes others with a longer name.
    const QString inside = QFileInfo(folder.path()).absoluteFilePath() + QLatin1Char('/');
    for (const auto& drag : lstGui->drags) {
        SCOPED_TRACE(drag.first.toStdString());
        EXPECT_TRUE(QFileInfo(drag.first).absoluteFilePath().startsWith(inside));
        EXPECT_FALSE(QFileInfo(drag.first).fileName().contains(QLatin1Char('\\')));
    }
}

// Storing over an item renews it from the channel but keeps title, comment and rating. The
// category alone follows the channel's label, so Vocal becomes Drums.
TEST_F(LibraryScreen, DirectStoreKeepsTheItemsWordsAndTakesTheChannelsCategory)
{
    ASSERT_EQ(LibraryItemCacheList::storeItem(0, MMSFUNC::ListItemHandle(), 0, 1, "Keep", "its words", "Vocal", 3), 0u);
    const ZorvanChInfo channel(ZorvanChInfo::kInput, 1);
    // The label's address is made from the channel's own address text. It is written before the
    // opening, and the screen then reports category 2 for it.
    const std::string label = channel.getText(ZorvanChInfo::kStyleAddress) + "/Label:0/Category:0";
    writeText(label.c_str(), "Drums");
    write(kLstStoreConfirm, HVariant(std::uint32_t(0)));
    View_ServiceLibrary* lib = openLibrary(channel);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->channelCategory(), 2);
    tapRow(0);
    click(View_ServiceLibrary::kTagStore);
    EXPECT_EQ(warnings->count("WMID_STORED_LIBRARY"), 1);
    // The items are read again after the store. One item means that the old one was written over
    // and no second one added.
    const auto items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title"), QStringLiteral("Keep"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Comment"), QStringLiteral("its words"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Category"), QStringLiteral("Drums"));
    EXPECT_EQ(lists->value(0, items[0], "Info/Rating"), 3);
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);

    // A locked row is stored over by nothing, with or without confirmation.
    ASSERT_EQ(gui->refreshView(QStringLiteral("View_ServiceLibrary"), false), 0u);
    settle();
    // The row is selected anew after the refresh and then locked, so both the selection and the
    // lock hold when the store is tried.
    tapRow(0);
    tapRow(0, 280);
    ASSERT_EQ(lists->value(0, lists->items(0)[0], "Info/Protect"), 1);
    // The button is disabled by now, so the click proves little alone. store() and edit() are
    // therefore called directly as well and must refuse by themselves, without asking and without
    // a message of success.
    for (std::uint32_t confirm : {0u, 1u}) {
        write(kLstStoreConfirm, HVariant(confirm));
        click(View_ServiceLibrary::kTagStore);
        EXPECT_EQ(lib->store(), 0x80000000u);
        EXPECT_EQ(lib->edit(), 0x80000000u);
    }
    EXPECT_EQ(warnings->count("WMID_STORED_LIBRARY"), 1);
    EXPECT_EQ(openedCount("View_ConfirmLibrary"), 0u);
    EXPECT_FALSE(button(View_ServiceLibrary::kTagStore)->isEnabled());
}

// ---------------------------------------------------------------------------
// Banks, sorting and the place on screen

TEST_F(LibraryScreen, EachBankKeepsItsSelectionAndItsDistanceFromTheTop)
{
    // The numbers are padded with a zero, so the order by title is the order of storing and row 6
    // is Item 06. The second bank gets a single item to make the switch visible.
    for (int i = 0; i < 12; ++i) {
        const QByteArray t = QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        store(0, 0, 1, t.constData(), "Vocal");
    }
    store(1, 0, 1, "Other", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(titles().size(), 12u);
    // Rows are 46 high, so row 6 begins at 276. The offset of 276 - 46 = 230 puts it one row below
    // the top, a place a plain reset to 0 would not give back.
    lib->table()->setOffsetValue(6 * 46 - 46);
    settle();
    ASSERT_EQ(lib->table()->offsetValue(), 230);
    tapRow(6);
    ASSERT_EQ(selectedTitle(), QStringLiteral("Item 06"));
    click(View_ServiceLibrary::kTagBankB);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("Other")}));
    click(View_ServiceLibrary::kTagBankA);
    EXPECT_EQ(selectedTitle(), QStringLiteral("Item 06"));
    // What is kept is the distance of the selected row from the top, 276 - 230 = 46.
    EXPECT_EQ(6 * 46 - lib->table()->offsetValue(), 46);
    // The selection is remembered per bank, by a key and not by a row number.
    EXPECT_EQ(lib->bankMemory().value(0).selectedKey.isEmpty(), false);
}

// The lines a label shows of its text, laid out as the painter lays out
// a text with the label's flags over the label's width: broken anywhere or
// between words as the flags say, and at every line break of the text.
QStringList lstShownLines(const UIWidgets::PALabel& label)
{
    // QTextLayout does not break at a newline but does at the line separator. One character
    // replaces one, so the positions of the lines still fit the text.
    QString text = label.text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, UIWidgets::GUIResourceCache::instance().font(label.fontId()));
    QTextOption option;
    // The flag for breaking anywhere is asked first and wins if both are set. With neither, lines
    // end at explicit breaks alone.
    option.setWrapMode((label.alignment() & Qt::TextWrapAnywhere) != 0 ? QTextOption::WrapAnywhere
                       : (label.alignment() & Qt::TextWordWrap) != 0 ? QTextOption::WordWrap
                                                                      : QTextOption::ManualWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // An invalid line marks the end of the text. The width has to be set on a line before its
    // length is read, because that decides how much text it takes and where the next line starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.width());
        // The separator and the spaces at the ends are dropped, so the lines can be joined and
        // compared as words.
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The selected item's comment shows in the information label on lines
// broken between words, as the scene screen shows its comments: read line
// by line it gives back the comment's words; a word wider than a line alone
// is broken inside, and every line fits the label.
TEST_F(LibraryScreen, TheInformationShowsTheCommentInWholeWords)
{
    // The last comment is one long word without a space, for the case where a break inside a word
    // cannot be avoided.
    const char* const comments[] = {
        "Lead vocal: more gain for verses", "Backing vocals, two on one mic", "Kick in: gate at the console",
        "Piano lid on the short stick", "Wireless pack gain turned down", "Supercalifragilisticexpialidoc",
    };
    for (std::size_t i = 0; i < sizeof comments / sizeof comments[0]; ++i) {
        const QByteArray title = QStringLiteral("Item %1").arg(i).toUtf8();
        store(0, 0, 1, title.constData(), "Vocal", comments[i]);
    }
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    auto* info = qobject_cast<UIWidgets::PALabel*>(lib->widgetByTag(View_ServiceLibrary::kTagInformation));
    ASSERT_NE(info, nullptr);
    // Measured with the label's own font, so the widths agree with the lines laid out by the
    // helper.
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(info->fontId()));
    for (std::size_t i = 0; i < sizeof comments / sizeof comments[0]; ++i) {
        const QString comment = QString::fromUtf8(comments[i]);
        SCOPED_TRACE(comment.toStdString());
        // The row is looked up by title, so the test does not rely on the order in which the list
        // shows the items.
        const int row = rowTitled(QStringLiteral("Item %1").arg(i));
        ASSERT_GE(row, 0);
        tapRow(row);
        const QStringList lines = lstShownLines(*info);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), info->width()) << line.toStdString();
        }
        // Whether a word must be broken depends on the font and the label's width, so it is
        // measured here and not fixed per comment.
        bool wordWiderThanALine = false;
        for (const QString& word : comment.split(QLatin1Char(' '))) {
            wordWiderThanALine = wordWiderThanALine || metrics.horizontalAdvance(word) > info->width();
        }
        if (wordWiderThanALine) {
            // With a break inside a word there is no telling where a space belongs, so the letters
            // alone are compared, without any spaces.
            EXPECT_EQ(lines.join(QString()).toStdString(), QString(comment).remove(QLatin1Char(' ')).toStdString());
        } else {
            // Joined by single spaces the lines must give the comment exactly. A word split in two
            // would come back with a space in its middle.
            EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(), comment.toStdString()) << "a word broken across lines";
        }
    }
}

TEST_F(LibraryScreen, ReSortingKeepsTheSelectedRowsDistanceFromTheTop)
{
    for (int i = 0; i < 20; ++i) {
        const QByteArray t = QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        store(0, 0, 1, t.constData(), "Vocal");
    }
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    // In view: the row stays where it is on screen.
    lib->table()->setOffsetValue(4 * 46);
    settle();
    // At an offset of 184 the row, which begins at 276, stands 92 below the top. The same offset
    // after sorting means it did not move on screen.
    tapRow(6);
    ASSERT_EQ(selectedTitle(), QStringLiteral("Item 06"));
    // The date ties: the title stays the tie-break and the order is kept.
    click(View_ServiceLibrary::kTagHeaderDate);
    ASSERT_EQ(rowTitled(QStringLiteral("Item 06")), 6);
    EXPECT_EQ(lib->table()->offsetValue(), 4 * 46);
    EXPECT_EQ(selectedTitle(), QStringLiteral("Item 06"));
    // Above the view: its distance counts two rows down from its place, so
    // the list moves on by those two rows.
    lib->table()->setOffsetValue(300);
    settle();
    // The row at 276 lies 24 above an offset of 300. Counting two rows of 46 down from there gives
    // a distance of -24 - 92 = -116, and 276 + 116 is the 392 expected.
    click(View_ServiceLibrary::kTagHeaderRating);
    ASSERT_EQ(rowTitled(QStringLiteral("Item 06")), 6);
    EXPECT_EQ(lib->table()->offsetValue(), 392);
}

// The items are stored as b, c, a, so the first check also shows that the list opens sorted by
// title. The first press on that header therefore already reverses it.
TEST_F(LibraryScreen, HeadersSortAndASecondPressReverses)
{
    store(0, 0, 1, "b", "Vocal");
    store(0, 0, 1, "c", "Vocal");
    store(0, 0, 1, "a", "Vocal");
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    using V = std::vector<QString>;
    EXPECT_EQ(titles(), (V{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    click(View_ServiceLibrary::kTagHeaderTitle);
    EXPECT_EQ(titles(), (V{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    click(View_ServiceLibrary::kTagHeaderTitle);
    EXPECT_EQ(titles(), (V{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Leaves the titles descending on purpose. An ascending tie-break would not show whether the
    // earlier direction was kept.
    click(View_ServiceLibrary::kTagHeaderTitle);
    // The date header sorts ascending; items of one second keep the title
    // order (descending now) as tie-break.
    click(View_ServiceLibrary::kTagHeaderDate);
    EXPECT_EQ(lib->model().sortColumn(), 3);
    EXPECT_FALSE(lib->model().sortDirection());
    const auto& rows = lib->model().rows;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& a = rows[i - 1].timestamp;
        const auto& b = rows[i].timestamp;
        // Tuples compare from the left, so the year counts most and the second least. That is the
        // order expected of the date column.
        const auto ka = std::make_tuple(a.year, a.month, a.day, a.hour, a.minute, a.second);
        const auto kb = std::make_tuple(b.year, b.month, b.day, b.hour, b.minute, b.second);
        EXPECT_LE(ka, kb);
        if (ka == kb) {
            // For equal times the title before must be the greater one, which is the descending
            // order chosen before.
            EXPECT_GT(QString::fromUtf8(rows[i - 1].title.toString()), QString::fromUtf8(rows[i].title.toString()));
        }
    }
}

TEST_F(LibraryScreen, NewlyStoredItemIsSelectedAndBroughtIntoViewAsTheThirdRow)
{
    for (int i = 0; i < 20; ++i) {
        const QByteArray t = QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        store(0, 0, 1, t.constData(), "Vocal");
    }
    View_ServiceLibrary* lib = openLibrary(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(lib, nullptr);
    tapRow(1);
    // A tap on a row already in view selects it and does not scroll, so the offset still starts
    // from 0.
    EXPECT_EQ(lib->table()->offsetValue(), 0);
    // Out of view: it becomes the third visible row.
    store(0, 0, 1, "Item 15a", "Vocal");
    ASSERT_EQ(gui->refreshView(QStringLiteral("View_ServiceLibrary"), false), 0u);
    settle();
    EXPECT_EQ(selectedTitle(), QStringLiteral("Item 15a"));
    // Item 15a sorts in behind Item 15 as row 16 and begins at 736. Two rows above it stay
    // visible, 92 pixels, so the offset becomes 644.
    EXPECT_EQ(rowTitled(QStringLiteral("Item 15a")) * 46 - lib->table()->offsetValue(), 92);
    EXPECT_EQ(labelText(View_ServiceLibrary::kTagNumber), QStringLiteral("21 / 21"));
    // In view: it becomes the top row.
    const int offset = lib->table()->offsetValue();
    // Item 14a becomes row 15 and begins at 690. With the offset at 644 that is already in view,
    // so it goes to the top and not to the third place.
    store(0, 0, 1, "Item 14a", "Vocal");
    ASSERT_EQ(gui->refreshView(QStringLiteral("View_ServiceLibrary"), false), 0u);
    settle();
    EXPECT_EQ(selectedTitle(), QStringLiteral("Item 14a"));
    EXPECT_EQ(rowTitled(QStringLiteral("Item 14a")) * 46, lib->table()->offsetValue());
    // The list must really have moved, here from 644 to 690; a new row left where it appeared
    // would not do.
    EXPECT_GT(lib->table()->offsetValue(), offset);
}

}  // namespace
