// The user-defined controls screen over real QZ6, QZ4, QZ2 and QZ-RACK
// memory: the page chosen by "_TabPage", by the tabs and by the stored page
// (an argument that is no number keeps it, a page outside 0 to 2 shows
// none), the title of each page, the assignment texts of each control (No
// Assign over two empty lines for texts the tables do not know), touches
// anywhere on a control opening its picker with its index, the permission,
// what repaints the key page (a bank change and a key assignment written by
// another thread do, a knob assignment does not) and the state it saves.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingUserDefined.h"

#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanSceneFacade.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <thread>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingUserDefined;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

struct UdcModel {
    const char* name;
    std::uint32_t code;
};
// Every test below runs once for each entry. The name also ends up in the test's own name, where
// the hyphen of "QZ-RACK" has to be taken out first (see the instantiation at the end).
const UdcModel kUdcModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6},
                               {"QZ4", ZorvanProductInfo::kModelQZ4},
                               {"QZ2", ZorvanProductInfo::kModelQZ2},
                               {"QZ-RACK", ZorvanProductInfo::kModelQZRack}};

// The node that holds the stored page. The tests write it before opening the screen, to choose
// where it starts, and read it back to see what the tabs or the argument left there.
constexpr const char* kUdcPage = "/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0";

// Counts the paint events of a widget.
class UdcPaints : public QObject {
public:
    // The widget does not own this filter. The object has no parent, so it lives in the scope that
    // made it, and Qt stops calling it once it is destroyed.
    explicit UdcPaints(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // False passes the event on, so the widget still paints; true would swallow the paint and
        // the lines would stay empty.
        return false;
    }
    int count = 0;
};

// Looks the field up by name, so that a test can write to memory directly by field index. Without
// a match it returns kMMSFieldCount, one past the last valid index, which the caller must rule out
// before using it.
std::uint32_t udcConsoleSetupField()
{
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        if (std::strcmp(ZORVAN::getMMSFieldDescriptor(i)->name, "ConsoleSetup") == 0) {
            return i;
        }
    }
    return ZORVAN::kMMSFieldCount;
}

class UserDefinedControlsScreen : public ModelPages, public ::testing::WithParamInterface<UdcModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }

    // The base class sets up first because it provides the screen used here. The controls screen
    // is the real one, while the three pickers are only recorded: a test reads from log() how
    // often each was opened and with which arguments.
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingUserDefined>("LayerService", "View_SettingUserDefined");
        for (const char* picker :
             {"View_SettingUserDefinedKey", "View_SettingUserDefinedKnob", "View_SettingUserDefinedFootSwitch"}) {
            screen->record("LayerIncoming", picker);
        }
        show();
    }
    View_SettingUserDefined* open(const QVariantMap& args = QVariantMap())
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingUserDefined"), args, false)));
        settle();
        return screen->view<View_SettingUserDefined>("View_SettingUserDefined");
    }
    // Fills bank and index into the node pattern and writes three of the control's texts. With
    // bank 0 and index 4 the key pattern gives
    // "/ConsoleSetup/UserDefinedKeys:0/Bank:0/Key:4/Function:0" and its two parameter nodes.
    void store(const char* node, int bank, int index, const char* function, const char* parameter1,
               const char* parameter2)
    {
        const QString base = QString::fromLatin1(node).arg(bank).arg(index);
        writeText(base + QStringLiteral("/Function:0"), function);
        writeText(base + QStringLiteral("/Parameter1:0"), parameter1);
        writeText(base + QStringLiteral("/Parameter2:0"), parameter2);
    }
    static QStringList lines(View_SettingUserDefined* view, std::uint32_t function, std::uint32_t parameter1,
                             std::uint32_t parameter2)
    {
        QStringList out;
        for (std::uint32_t tag : {function, parameter1, parameter2}) {
            UIWidgets::PALabel* line = view->lineByTag(tag);
            out << (line != nullptr ? line->text() : QStringLiteral("<none>"));
        }
        return out;
    }
    // Waits until the three lines show the texts (they are filled as their
    // panel paints).
    static QStringList waitLines(View_SettingUserDefined* view, std::uint32_t f, std::uint32_t p1, std::uint32_t p2,
                                 const QStringList& expected)
    {
        (void)QTest::qWaitFor([&] { return lines(view, f, p1, p2) == expected; }, 5000);
        // The lines are read again whether or not the wait succeeded, so after a timeout the
        // caller's failure message shows what was really on the screen.
        return lines(view, f, p1, p2);
    }
    // Sets the right to 0 in memory first and only then restarts the user level, so the restarted
    // one begins with the right already withdrawn. A failed assertion in here ends this helper
    // only; the calling test carries on.
    void deny(const char* function)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/General/") + function;
        ASSERT_EQ(memory->set(5, path.c_str(), HVariant(std::uint32_t(0)), {0, 0, 0, 0, 0}), 0u);
        (void)ZORVAN::ZorvanUserLevel::finalize();
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    }
    static bool visiblePage(View_SettingUserDefined* view, std::uint32_t tag)
    {
        // isVisible() is true only when the parents are shown as well, so this needs the screen to
        // be open. A missing page counts as not visible.
        return view->pageWidget(tag) != nullptr && view->pageWidget(tag)->isVisible();
    }
};

TEST_P(UserDefinedControlsScreen, TheTabPageArgumentAndTheStoredPageChooseThePage)
{
    struct Row {
        const char* name;
        QVariant tab;  // invalid: no argument
        std::int32_t storedBefore;
        HResult applied;
        std::int32_t page;
        // Null means that title() leaves the caller's string as it was.
        const char* title;
    };
    // The argument wins over the stored page when it converts to a number: the text "1" over
    // stored page 0 opens page 1. "x" and a string list report 0x80000000 and leave the stored
    // page standing, 2 and 0 here.
    const Row rows[] = {
        {"foot switch", QVariant(2), 0, 0, 2, "FOOT SWITCH"},
        {"knobs as text", QVariant(QStringLiteral("1")), 0, 0, 1, "USER DEFINED KNOBS"},
        {"no argument keeps the stored page", QVariant(), 1, 0, 1, "USER DEFINED KNOBS"},
        {"not a number", QVariant(QStringLiteral("x")), 2, 0x80000000u, 2, "FOOT SWITCH"},
        {"wrong variant type", QVariant(QStringList{QStringLiteral("1")}), 0, 0x80000000u, 0, "USER DEFINED KEYS"},
        {"a stored page outside the three", QVariant(), 3, 0, 3, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written before opening, since the stored page is the starting point when the argument is
        // absent or refused.
        writeInt(QLatin1String(kUdcPage), row.storedBefore);
        QVariantMap args;
        if (row.tab.isValid()) {
            args.insert(QStringLiteral("_TabPage"), row.tab);
        }
        View_SettingUserDefined* view = open(args);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingUserDefined"));
        // Applies the same arguments a second time to get at the result code. This must not move
        // the page, which the next checks rely on.
        EXPECT_EQ(view->applyTabPageArgument(args), row.applied);
        EXPECT_EQ(view->page(), row.page);
        EXPECT_EQ(read(QLatin1String(kUdcPage)), row.page);
        for (std::uint32_t tag = View_SettingUserDefined::kKeyPageTag; tag <= View_SettingUserDefined::kFootPageTag;
             ++tag) {
            // Page widgets carry the page number plus 2, so tags 2, 3 and 4 stand for pages 0, 1
            // and 2. With stored page 3 no tag matches and all three must be hidden.
            EXPECT_EQ(visiblePage(view, tag), static_cast<std::int32_t>(tag - 2) == row.page) << tag;
        }
        // A marker text that is no page title, so an untouched string can be told from one that
        // was filled in.
        QString title = QStringLiteral("unchanged");
        EXPECT_EQ(view->title(title), 0u);
        EXPECT_EQ(title, row.title != nullptr ? QLatin1String(row.title) : QLatin1String("unchanged"));
        QVariantMap state;
        EXPECT_EQ(view->saveState(state), 0u);
        // The page is saved under the same name as the opening argument, and page 3 is saved as it
        // is, not clamped.
        EXPECT_EQ(state.value(QStringLiteral("_TabPage")).toInt(), row.page);
        (void)gui->closeView(QStringLiteral("LayerService"), QString(), false);
    }
}

TEST_P(UserDefinedControlsScreen, TheTabsSwitchThePage)
{
    writeInt(QLatin1String(kUdcPage), 0);
    View_SettingUserDefined* view = open();
    ASSERT_NE(view, nullptr);
    auto* tabs = view->findChild<UIWidgets::PAWidget*>(QStringLiteral("Tab"));
    ASSERT_NE(tabs, nullptr);
    // The order makes each click a real change: page 0 goes to 2, then 1, then 0. Starting with
    // tag 5 would prove nothing, as its page is already stored.
    for (std::uint32_t tag : {7u, 6u, 5u}) {
        SCOPED_TRACE(tag);
        click(tabs->findChildByTag(tag, 0xFFFFFFFFu), QPoint(70, 20));
        deliver();
        // Tabs are tagged page plus 5 and page widgets page plus 2. Tab 7 therefore stores page 2
        // and shows widget 4.
        EXPECT_EQ(read(QLatin1String(kUdcPage)), static_cast<std::int32_t>(tag - 5));
        EXPECT_EQ(view->page(), static_cast<std::int32_t>(tag - 5));
        EXPECT_TRUE(visiblePage(view, tag - 3));
    }
}

TEST_P(UserDefinedControlsScreen, EachControlShowsItsAssignmentOrNoAssign)
{
    // A specific channel is stored as the decimal text of its encoded number, not as its name; the
    // screen has to turn it back into "CH 1".
    const std::string ch1 = std::to_string(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode());
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 0, 0, "SCENE", "D RECALL STORE", "B07");
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 0, 4, "MUTE MASTER", "GROUP 5", "");
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 0, 5, "NEW FUNCTION", "", "");
    store("/ConsoleSetup/UserDefinedKnobs:0/Bank:%1/Knob:%2", 0, 2, "CH LEVEL", "SPECIFIC CH", ch1.c_str());
    // Function and first parameter are known here and only the second is not. That is enough for
    // the whole control to show No Assign, as with "FX 9" on the foot switch below.
    store("/ConsoleSetup/UserDefinedKnobs:0/Bank:%1/Knob:%2", 0, 3, "SELECTED CH", "PAN", "\xff\xfe\x01");
    store("/ConsoleSetup/FootSwitch:0/Bank:%1/Port:%2", 0, 0, "EFFECT", "BYPASS", "FX 9");
    struct Row {
        std::int32_t page;
        std::uint32_t f, p1, p2;
        QStringList expected;
    };
    // The line tags follow from the control's index. Key n uses 26 + n, 32 + n and 38 + n, so key
    // 4 has 30, 36 and 42; knob n uses 52 + n, 56 + n and 60 + n, so knob 2 has 54, 58 and 62. Tag
    // 27 belongs to key 1, which nothing was stored for.
    const Row rows[] = {
        {0, 26, 32, 38, {"Scene", "Direct Recall/Store", "B07"}},
        {0, 30, 36, 42, {"Mute Master", "MUTE GROUP 5", ""}},
        {0, 31, 37, 43, {"No Assign", "", ""}},
        {0, 27, 33, 39, {"No Assign", "", ""}},
        {1, 54, 58, 62, {"CH Level", "Specific CH", "CH 1"}},
        {1, 55, 59, 63, {"No Assign", "", ""}},
        {2, 70, 71, 72, {"No Assign", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.f);
        writeInt(QLatin1String(kUdcPage), row.page);
        View_SettingUserDefined* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(waitLines(view, row.f, row.p1, row.p2, row.expected), row.expected);
    }
}

TEST_P(UserDefinedControlsScreen, ATouchOnAControlOpensItsPicker)
{
    struct Row {
        std::int32_t page;
        std::uint32_t tag;  // the widget touched
        const char* picker;
        QVariant index;  // invalid: no "_Index"
    };
    const Row rows[] = {
        {1, 58, "View_SettingUserDefinedKnob", QVariant(2)},        // knob C's parameter-1 line
        {0, 42, "View_SettingUserDefinedKey", QVariant(4)},         // key E's parameter-2 line
        {0, 14, "View_SettingUserDefinedKey", QVariant(0)},         // key A's letter
        {0, 13, "View_SettingUserDefinedKey", QVariant(5)},         // key F's setup button
        {1, 51, "View_SettingUserDefinedKnob", QVariant(3)},        // knob D's panel
        {2, 68, "View_SettingUserDefinedFootSwitch", QVariant()},   // the foot switch's picture
        {2, 69, "View_SettingUserDefinedFootSwitch", QVariant()},   // its panel
        {2, 71, "View_SettingUserDefinedFootSwitch", QVariant()},   // its parameter-1 line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        // Cleared for each row, so that the single opening expected below can only come from this
        // row's touch.
        ZgTest::resetLogs();
        writeInt(QLatin1String(kUdcPage), row.page);
        View_SettingUserDefined* view = open();
        ASSERT_NE(view, nullptr);
        click(view->widgetByTag(row.tag), QPoint(5, 5));
        settle();
        ASSERT_EQ(log(row.picker).opened.size(), 1u);
        const QVariantMap& args = log(row.picker).opened.front();
        // The foot switch page has a single control, so its picker is opened without an index; the
        // argument must be absent, not 0.
        EXPECT_EQ(args.contains(QStringLiteral("_Index")), row.index.isValid());
        if (row.index.isValid()) {
            EXPECT_EQ(args.value(QStringLiteral("_Index")).toInt(), row.index.toInt());
        }
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
    }
    // Without the right to change the user-defined controls only the warning.
    ZgTest::resetLogs();
    // Comes after the rows above, because from here on a touch no longer opens a picker.
    deny("UserDefinedControls");
    writeInt(QLatin1String(kUdcPage), 1);
    View_SettingUserDefined* view = open();
    ASSERT_NE(view, nullptr);
    // Tag 56 is knob A's first parameter line, a touch that would open the knob picker if the
    // right were there.
    click(view->widgetByTag(56), QPoint(5, 5));
    settle();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_TRUE(log("View_SettingUserDefinedKnob").opened.empty());
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
}

TEST_P(UserDefinedControlsScreen, WhatRepaintsTheKeyPage)
{
    // The same key gets different texts in banks 0 and 1, so the bank change below shows up in its
    // lines.
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 0, 1, "HELP", "", "");
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 1, 1, "METER", "PEAK HOLD ON", "");
    writeInt(QLatin1String(kUdcPage), 0);
    View_SettingUserDefined* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(waitLines(view, 27, 33, 39, {"Help", "", ""}), (QStringList{"Help", "", ""}));
    // The key bank select.
    writeInt(QStringLiteral("/ConsoleSetup/UserDefinedKeys:0/BankSelect:0"), 1);
    EXPECT_EQ(waitLines(view, 27, 33, 39, {"Meter", "Peak Hold ON", ""}), (QStringList{"Meter", "Peak Hold ON", ""}));
    // A knob's assignment while the key page shows: no repaint.
    UdcPaints paints(view->widgetByTag(21));
    // The counter sits on key B's panel, whose lines have settled by now, so any paint counted
    // would come from these three writes.
    store("/ConsoleSetup/UserDefinedKnobs:0/Bank:%1/Knob:%2", 0, 0, "RTA OFFSET", "", "");
    settle();
    EXPECT_EQ(paints.count, 0);
    // Key B of bank 1 written by another thread (as a console sync does):
    // one delivery pass repaints its lines.
    const std::uint32_t field = udcConsoleSetupField();
    ASSERT_LT(field, ZORVAN::kMMSFieldCount);
    // Starts as a failure code, so the assertion after the join cannot pass unless the thread
    // really wrote.
    HResult written = 0x80000000u;
    std::thread sync([&] {
        // The indices name bank 1 and key 1, the key on show since the bank change. The length
        // counts the closing zero byte: 3 for "EQ", 12 for "BAND SELECT", 8 for "Low-Mid". The
        // results are combined with |=, so one failed write is enough to leave a nonzero value.
        written = memory->set(field, "UserDefinedKeys/Bank/Key/Function", HVariant("EQ", 3), {0, 1, 1, 0, 0});
        written |= memory->set(field, "UserDefinedKeys/Bank/Key/Parameter1", HVariant("BAND SELECT", 12),
                               {0, 1, 1, 0, 0});
        written |= memory->set(field, "UserDefinedKeys/Bank/Key/Parameter2", HVariant("Low-Mid", 8), {0, 1, 1, 0, 0});
    });
    // The join has to come before the result is read and before the delivery; otherwise both would
    // race with the writes.
    sync.join();
    ASSERT_EQ(written, 0u);
    deliver();
    EXPECT_EQ(waitLines(view, 27, 33, 39, {"EQ", "Band Select", "Low-Mid"}), (QStringList{"EQ", "Band Select", "Low-Mid"}));
    // The count was still 0 after the knob's writes, so what it holds now was caused by the other
    // thread's key assignment.
    EXPECT_GT(paints.count, 0);
}

// A direct-recall scene key listens to the process-wide scene facade while
// the GUI system lives, and stops when the GUI system ends: a scene change
// after that must not reach a key that is gone.
TEST_P(UserDefinedControlsScreen, ASceneKeyStopsListeningWhenTheGUISystemEnds)
{
    ZORVAN::ZorvanSceneFacade& facade = ZORVAN::ZorvanSceneFacade::instance();
    // The facade outlives a single test and may hold other listeners, so only the difference to
    // this count is checked.
    const std::size_t before = facade.callbackCount();
    store("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2", 0, 0, "SCENE", "D RECALL STORE", "B07");
    // The screen is never opened in this test: storing the assignment alone makes the key listen.
    EXPECT_EQ(facade.callbackCount(), before + 1);
    screen.reset();
    gui.reset();
    EXPECT_EQ(facade.callbackCount(), before);
    // Calls whoever is still registered. A key left behind by the GUI system would be called here
    // after its destruction.
    EXPECT_EQ(facade.notifyCallbacks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, UserDefinedControlsScreen, ::testing::ValuesIn(kUdcModels),
                         [](const ::testing::TestParamInfo<UdcModel>& model) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "QZ-RACK" becomes "QZRACK".
                             std::string name = model.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
