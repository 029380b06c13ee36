// View navigation, keys, wheel and mouse through the application filter,
// the HOME, FX, LIBRARY and user-defined keys, and the screen capture.
#include "views_test_support.h"

#include "View_ContextMenu.h"
#include "Widget_PopupMenu.h"
#include "ZorvanChInfo.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanGUIResources.h"
#include "ZorvanKeyServices.h"

#include "gui_PAScrollArea.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;
using ZvTest::ConsoleTest;

// Paths of single values in the console memory, as the tests hand them to read() and write().
constexpr const char* kTargetBus = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";
constexpr const char* kHomeMode = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";
constexpr const char* kSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kModule = "/ConsoleStatus/GUI:0/Module:0";

// A widget that records the key, double-click and encoder events it gets.
class Recorder : public UIWidgets::PAWidget {
public:
    explicit Recorder(QWidget* parent) : UIWidgets::PAWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    // A test key click with a modifier also sends a press of Shift or Control itself. Those are
    // left out, so the list holds just the keys the tests name.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control) {
            keys.push_back(e->key());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { doubleClicks.push_back(e->button()); }
    // Returning true marks the step as handled, which is what the wheel helper reports back to the
    // test.
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* e) override
    {
        deltas.push_back(e->delta);
        return true;
    }
    std::vector<int> keys;
    std::vector<Qt::MouseButton> doubleClicks;
    std::vector<int> deltas;
};

// Records encoder steps like Recorder, but as a scroll area with orientation 2, over which the
// application filter turns the wheel direction round.
class VerticalArea : public UIWidgets::PAScrollArea {
public:
    explicit VerticalArea(QWidget* parent) : UIWidgets::PAScrollArea(parent)
    {
        (void)setOrientation(2);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* e) override
    {
        deltas.push_back(e->delta);
        return true;
    }
    std::vector<int> deltas;
};

class NavigationTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because screen is used right after it.
        ConsoleTest::SetUp();
        // Pairs each view with its layer. The tests open a view by its own name but close it by
        // the name of its layer.
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerMain", "View_SelChView");
        screen->add("LayerMain", "View_SelChEQ");
        screen->add("LayerChView", "View_SelChFx");
        screen->add("LayerIncoming", "View_FxSelectType");
        screen->add("LayerService", "View_SettingSaveLoad");
        screen->add("LayerService", "View_ServiceMeter");
        screen->add("LayerLibrary", "View_ServiceLibrary");
        screen->add("LayerHelp", "View_Help");
        screen->add("LayerConfirmation", "View_ConfirmWarning");
    }
};

// ---------------------------------------------------------------------------
// Navigation

TEST_F(NavigationTest, ConfirmationTakesTheFocusAndGivesItBackToTheOverviewWidgetThatHadIt)
{
    // The window must be shown, as a widget in a hidden window cannot hold the keyboard focus.
    show();
    open("View_Overview");
    ZvTest::ConsoleView* overview = screen->view("View_Overview");
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(gui->currentView(), overview);
    EXPECT_EQ(QApplication::focusWidget(), overview->first);  // left and highest slider
    // Moves the focus away from the widget the view picks by itself, so that the last check can
    // tell a restored focus from a fresh choice.
    overview->second->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), overview->second);

    open("View_ConfirmWarning");
    QString top;
    ASSERT_TRUE(gui->getTopmostViewName(top));
    EXPECT_EQ(top, QStringLiteral("View_ConfirmWarning"));
    ZvTest::ConsoleView* confirm = screen->view("View_ConfirmWarning");
    EXPECT_EQ(gui->currentView(), confirm);
    EXPECT_TRUE(confirm->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(confirm->isCurrentView());
    EXPECT_FALSE(overview->isCurrentView());
    // A view that is not the current one is refused the focus, so the overview cannot take it from
    // the confirmation.
    EXPECT_EQ(overview->setFocusTo(overview->first), 0x80000000u);

    close("LayerConfirmation");
    EXPECT_EQ(gui->currentView(), overview);
    // The second widget again, and not the first one, which had the focus when the view opened.
    EXPECT_EQ(QApplication::focusWidget(), overview->second);
}

TEST_F(NavigationTest, ServiceViewHidesTheOverviewUntilItClosesAndChannelLayerHidesNoPopupMenus)
{
    open("View_Overview");
    ZvTest::ConsoleView* overview = screen->view("View_Overview");
    auto* menu = new Widget_PopupMenu(overview, QRect(100, 50, 200, 300), QStringList{"a", "b"}, 0);
    ASSERT_EQ(menu->popup(false), 0u);
    // Looks only as far up as the overview, so the answer does not depend on whether the window
    // itself is shown.
    EXPECT_TRUE(menu->isVisibleTo(overview));
    open("View_SelChFx");  // "LayerChView" hides no pop-up menus
    EXPECT_FALSE(menu->isHidden());
    close("LayerChView");
    ASSERT_FALSE(overview->isHidden());
    // Remembered so that a refresh caused by closing the service view can be told from the earlier
    // ones.
    const int refreshed = viewLogs()[QStringLiteral("View_Overview")].refreshed;

    open("View_SettingSaveLoad");
    QString cover;
    // The service view lies on another layer, so the overview stays the main view although it gets
    // hidden.
    EXPECT_EQ(gui->currentMainViewName(), QStringLiteral("View_Overview"));
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingSaveLoad"));
    EXPECT_EQ(gui->updateMainViewVisibility(), 0u);
    EXPECT_TRUE(overview->isHidden());
    close("LayerService");
    EXPECT_FALSE(overview->isHidden());
    // The refresh comes later through the event loop, so the test waits for the count to rise.
    ASSERT_TRUE(ZgTest::waitFor([&] { return viewLogs()[QStringLiteral("View_Overview")].refreshed > refreshed; }));
}

TEST_F(NavigationTest, ThreeClosesWithinHalfASecondUpdateTheViewStatesOnce)
{
    open("View_Overview");
    open("View_SettingSaveLoad");
    open("View_ServiceLibrary");
    open("View_Help");
    // The count before the closes; the three of them together may raise it by one.
    const int before = gui->viewStateUpdateCount();
    close("LayerHelp");
    const int timer = gui->viewStateTimerId();
    ASSERT_NE(timer, 0);
    close("LayerLibrary");
    close("LayerService");
    // The later closes join the running timer instead of starting another, and no update happens
    // until it fires.
    EXPECT_EQ(gui->viewStateTimerId(), timer);
    EXPECT_EQ(gui->viewStateUpdateCount(), before);
    ASSERT_TRUE(ZgTest::waitFor([&] { return gui->viewStateUpdateCount() != before; }, 20000));
    // The wait above ends at the first change, so this catches an update that ran more than once
    // in the same go.
    EXPECT_EQ(gui->viewStateUpdateCount(), before + 1);
    EXPECT_EQ(gui->viewStateTimerId(), 0);  // nothing left to fire
}

TEST_F(NavigationTest, LastModuleStoresOnlyModuleIdsAndTheNoneValue)
{
    struct Case {
        std::int32_t kind, module;
        HResult result;
        std::int32_t stored;
    };
    // For kind 3 the value 21 and the none value are kept, while 25, 22 and -1 are stored as 0 and
    // still succeed. Kinds 15 and -1 lie outside the table: storing fails, and reading answers the
    // none value.
    const Case cases[] = {
        {3, 25, 0, 0}, {3, -1, 0, 0}, {3, 22, 0, 0}, {3, 21, 0, 21}, {3, kNoModuleId, 0, kNoModuleId},
        {15, 2, 0x80000000u, kNoModuleId}, {-1, 2, 0x80000000u, kNoModuleId},
    };
    for (const Case& c : cases) {
        // A new GUI system for each case, so that no stored module carries over to the next.
        ZgTest::TestConsoleGUI fresh;
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.module);
        EXPECT_EQ(fresh.setLastModule(c.kind, c.module), c.result);
        EXPECT_EQ(fresh.getLastModule(c.kind), c.stored);
    }
    EXPECT_EQ(gui->getLastModule(20), kNoModuleId);
    // Nothing in this test has stored a module for kind 6, so 8 is the value it starts with.
    EXPECT_EQ(gui->getLastModule(6), 8);
}

TEST_F(NavigationTest, FxPageStateFollowsTheSelectedFxReturn)
{
    open("View_Overview");
    open("View_FxSelectType");
    struct Case {
        std::uint32_t code;
        int state;
    };
    // FX return index 3 gives state 2 and index 1 gives state 1. An input channel and codes that
    // name no valid channel give 0.
    const Case cases[] = {
        {ZorvanChInfo(ZorvanChInfo::kFxRtn, 3).encode(), 2}, {ZorvanChInfo(ZorvanChInfo::kFxRtn, 1).encode(), 1},
        {ZorvanChInfo(ZorvanChInfo::kInput, 0).encode(), 0}, {0x40000000u, 0}, {0xffffffffu, 0}};
    for (const Case& c : cases) {
        write(kSelected, HVariant(c.code));
        EXPECT_EQ(gui->getFxViewState(), c.state) << std::hex << c.code;
    }
    close("LayerIncoming");
    // The same channel gave state 2 above; now that the page is closed it must give 0.
    write(kSelected, HVariant(ZorvanChInfo(ZorvanChInfo::kFxRtn, 3).encode()));
    EXPECT_EQ(gui->getFxViewState(), 0);  // no FX page on top
    // An invalid selected channel leaves the library without FX return.
    write(kSelected, HVariant(0x40000000u));
    QVariantMap args;
    // With no valid channel selected the call fails instead of filling in a default FX return.
    EXPECT_EQ(gui->fillFxReturnChannel(args), 0x80000000u);
}

TEST_F(NavigationTest, TopmostPopupClosesTierByTierAndBookmarksNeedAConsoleView)
{
    open("View_Overview");
    open("View_SettingSaveLoad");
    open("View_ConfirmWarning");
    // Each call closes one popup, the confirmation before the service view. settle() lets the
    // close take effect before the layers are read.
    EXPECT_EQ(gui->closeTopmostPopup(), 0u);
    settle();
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingSaveLoad"));
    EXPECT_EQ(gui->closeTopmostPopup(), 0u);
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(gui->closeTopmostPopup(), 0u);  // only the main view is left
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));

    // The key services reach the same operations.
    IConsoleGUISystem* keys = getKeyServices().gui;
    ASSERT_NE(keys, nullptr);
    QString bookmark;
    // The empty view name makes the bookmark use the view on top. Its form is the main view, a
    // colon, the view, and then &name=value for each argument.
    ASSERT_EQ(keys->makeBookmark(bookmark, QString(), QVariantMap{{QStringLiteral("x"), 12}}), 0u);
    EXPECT_EQ(bookmark, QStringLiteral("View_Overview:View_Overview&x=12"));
    QString view;
    QVariantMap args;
    // The part after the colon is the view. "x=12" and "y=ab" become arguments, and "z" is dropped
    // because it has no value.
    ASSERT_EQ(gui->parseBookmark(QStringLiteral("A:B&x=12&y=ab&z"), view, args), 0u);
    EXPECT_EQ(view, QStringLiteral("B"));
    EXPECT_EQ(args, (QVariantMap{{QStringLiteral("x"), 12}, {QStringLiteral("y"), QStringLiteral("ab")}}));
    // A bookmark needs exactly one colon: two are refused here and none in the next check.
    EXPECT_NE(gui->parseBookmark(QStringLiteral("A:B:C"), view, args), 0u);
    EXPECT_NE(gui->parseBookmark(QStringLiteral("AB"), view, args), 0u);
    open("View_Help");
    // Reached through the key services, the same operation closes the help view just opened.
    EXPECT_EQ(keys->closeTopPopup(), 0);
    settle();
    EXPECT_TRUE(layerView("LayerHelp").isEmpty());
}

// ---------------------------------------------------------------------------
// Keys, wheel and mouse through the application filter

TEST_F(NavigationTest, EscapeIsTheHomeKeyAndOtherKeysPassOrAct)
{
    show();
    // Sits on the root widget with the focus, so it sees the keys that the application filter lets
    // through.
    auto* recorder = new Recorder(screen->window.rootWidget());
    recorder->setGeometry(0, 0, 50, 50);
    recorder->show();
    recorder->setFocus();
    ASSERT_TRUE(ZgTest::waitFor([&] { return recorder->hasFocus(); }));

    QTest::keyClick(recorder, Qt::Key_Escape);
    // One click of Escape becomes one press and one release of the panel's HOME key, 0x40000.
    EXPECT_EQ(gui->presses, (std::vector<std::uint32_t>{0x40000u}));
    EXPECT_EQ(gui->releases, (std::vector<std::uint32_t>{0x40000u}));
    QTest::keyClick(recorder, Qt::Key_Escape, Qt::ShiftModifier);
    // Shift does not matter for Escape, so this makes a second press. With Control, in the next
    // step, the count stays at 2.
    EXPECT_EQ(gui->presses.size(), 2u);
    QTest::keyClick(recorder, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(gui->presses.size(), 2u);
    QTest::keyClick(recorder, Qt::Key_L, Qt::ControlModifier);
    // Ctrl+L stands for the LIBRARY key, 0x50000. With Shift added it does not, as the unchanged
    // count below shows.
    EXPECT_EQ(gui->presses.back(), 0x50000u);
    EXPECT_EQ(gui->releases.back(), 0x50000u);
    const std::size_t presses = gui->presses.size();
    QTest::keyClick(recorder, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(gui->presses.size(), presses);
    QTest::keyClick(recorder, Qt::Key_Q);
    // Escape is here from Ctrl+Escape, L from Ctrl+Shift+L, and Q from the plain key. The clicks
    // that became panel keys never reached the widget.
    EXPECT_EQ(recorder->keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_L, Qt::Key_Q}));

    QTest::keyClick(recorder, Qt::Key_6, Qt::ControlModifier);
    // Ctrl+6 opens the meter page of the service layer; the test waits until the view is there.
    ASSERT_TRUE(ZgTest::waitFor([&] { return layerView("LayerService") == QLatin1String("View_ServiceMeter"); }));

    // Ctrl+Right steps the selected channel.
    write(kSelected, HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode()));
    QTest::keyClick(recorder, Qt::Key_Right, Qt::ControlModifier);
    // Right goes from input index 0 to 1, and Left then goes back to 0.
    EXPECT_EQ(static_cast<std::uint32_t>(read(kSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 1).encode());
    QTest::keyClick(recorder, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(static_cast<std::uint32_t>(read(kSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 0).encode());
}

TEST_F(NavigationTest, RightDoubleClickIsSwallowedAndTheWheelTurnsTheOtherWayOverAVerticalArea)
{
    show();
    auto* recorder = new Recorder(screen->window.rootWidget());
    recorder->setGeometry(0, 0, 50, 50);
    recorder->show();
    QTest::mouseDClick(recorder, Qt::RightButton);
    // The filter eats the right double click before the widget sees it; the left one below gets
    // through.
    EXPECT_TRUE(recorder->doubleClicks.empty());
    QTest::mouseDClick(recorder, Qt::LeftButton);
    EXPECT_EQ(recorder->doubleClicks, (std::vector<Qt::MouseButton>{Qt::LeftButton}));

    // Builds a wheel event with an angle but no pixel distance and returns whether it was handled.
    // Qt counts in eighths of a degree, so 120 is one usual notch of 15 degrees.
    auto wheel = [](QWidget* w, int dy) {
        QWheelEvent ev(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        return QApplication::sendEvent(w, &ev);
    };
    recorder->setFocus();
    ASSERT_TRUE(ZgTest::waitFor([&] { return recorder->hasFocus(); }));
    EXPECT_TRUE(wheel(recorder, 120));
    EXPECT_TRUE(wheel(recorder, -120));
    // Over an ordinary widget one notch up is the encoder step 1, and one notch down is -1.
    EXPECT_EQ(recorder->deltas, (std::vector<int>{1, -1}));

    auto* area = new VerticalArea(screen->window.rootWidget());
    area->setGeometry(60, 0, 50, 50);
    area->show();
    area->setFocus();
    ASSERT_TRUE(ZgTest::waitFor([&] { return area->hasFocus(); }));
    EXPECT_TRUE(wheel(area, 120));
    // The same notch that gave 1 over the recorder gives -1 here, because the area is vertical.
    EXPECT_EQ(area->deltas, (std::vector<int>{-1}));
    QTest::keyClick(area, Qt::Key_Down);
    // The Down key also arrives as an encoder step, in the same direction as turning the wheel
    // down over this area.
    EXPECT_EQ(area->deltas, (std::vector<int>{-1, 1}));
}

// ---------------------------------------------------------------------------
// HOME, FX, LIBRARY and the run modes

TEST(HomeKeyTable, TargetsByMainViewClosedPopupModeAndOverviewMode)
{
    const QString O = QStringLiteral("View_Overview");
    const QString S = QStringLiteral("View_SelChView");
    const QString L = QStringLiteral("View_Last");
    const QString N;
    // One line of the table: the main view, whether the key has just closed a popup, and the
    // overview mode. The nine targets run in the order of the modes array below, so the two must
    // be changed together.
    struct Row {
        QString main;
        bool closed;
        int ovm;
        QString targets[9];  // modes 0-6, 7, -1
    };
    // L is returned in modes 4 to 6 when the main view is neither the overview nor the channel
    // page. After a closed popup over the overview, mode 1 gives O with overview mode 0 but N with
    // overview mode 1.
    const Row rows[] = {
        {O, false, 0, {O, O, O, S, S, S, O, N, N}},
        {O, true, 0, {N, O, N, S, N, N, N, N, N}},
        {O, true, 1, {O, N, N, S, N, N, N, O, O}},
        {S, false, 0, {O, O, O, N, O, O, O, N, N}},
        {S, true, 0, {O, O, O, N, N, N, N, N, N}},
        {QStringLiteral("View_SelChEQ"), false, 0, {O, O, O, S, L, L, L, O, O}},
        {QString(), true, 0, {O, O, O, S, L, L, L, O, O}},
    };
    // 7 and -1 lie outside the modes 0 to 6 and give the same target as each other in each row.
    const int modes[9] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (const Row& r : rows) {
        for (int i = 0; i < 9; ++i) {
            // homeTarget() is static and works from its arguments alone, so the table needs no
            // console behind it.
            EXPECT_EQ(ZorvanGUISystem::homeTarget(r.main, r.closed, modes[i], r.ovm, L), r.targets[i])
                << r.main.toStdString() << " closed " << r.closed << " mode " << modes[i] << " ovm " << r.ovm;
        }
    }
}

TEST_F(NavigationTest, HomeFromTheChannelPageInModeThreeOpensNothingAndClearsSendsOnFader)
{
    open("View_SelChView");
    write(kHomeMode, HVariant(std::int32_t(3)));
    // A value other than 0, so that clearing it can be seen.
    write(kTargetBus, HVariant(std::int32_t(5)));
    EXPECT_TRUE(sendPanel(0x40000u));
    settle();
    EXPECT_EQ(read(kTargetBus), 0);
    // The single opening is the one made by open() at the start of this test; the key added none.
    EXPECT_EQ(viewLogs()[QStringLiteral("View_SelChView")].opened.size(), 1u);
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_Overview")].opened.empty());
}

TEST_F(NavigationTest, HomeFromTheOverviewInModeFourClosesTheServiceViewAndOpensNothing)
{
    open("View_Overview");
    open("View_SettingSaveLoad");
    // In the table above, mode 4 with the overview and a closed popup has no target, so the key's
    // work ends with closing the service view.
    write(kHomeMode, HVariant(std::int32_t(4)));
    EXPECT_TRUE(sendPanel(0x40000u));
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
    EXPECT_EQ(viewLogs()[QStringLiteral("View_Overview")].opened.size(), 1u);
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_SelChView")].opened.empty());
    // The same key in mode 0 with the overview on top goes to the view.
    write(kHomeMode, HVariant(std::int32_t(0)));
    EXPECT_TRUE(sendPanel(0x40000u));
    // No popup was open this time, so the press is handed on to the overview, which records it.
    EXPECT_EQ(screen->view("View_Overview")->panelPresses, (std::vector<std::uint32_t>{0x40000u}));
}

TEST_F(NavigationTest, FirstFxKeyTwiceGoesToFxReturnOneAndBackToTheBookmarkedPage)
{
    // The channel selected before the key; the way back must bring this one and not the FX return.
    const std::uint32_t input3 = ZorvanChInfo(ZorvanChInfo::kInput, 2).encode();
    write(kSelected, HVariant(input3));
    open("View_SelChEQ");
    constexpr std::uint32_t kFx1 = 0x00000200u;  // control type 0, group 2, index 0
    EXPECT_TRUE(sendPanel(kFx1));
    settle();
    ASSERT_EQ(layerView("LayerChView"), QStringLiteral("View_SelChFx"));
    // The arguments the page was opened with: the key with index 0 leads to FX return index 0.
    const QVariantMap& fx = viewLogs()[QStringLiteral("View_SelChFx")].opened.back();
    EXPECT_EQ(fx.value(QStringLiteral("_SelectedChannel")).toUInt(), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode());
    EXPECT_EQ(fx.value(QStringLiteral("_Factor")), QVariant(35));
    EXPECT_EQ(fx.value(QStringLiteral("_FxKind")), QVariant(3u));
    EXPECT_EQ(read(kModule), 8);
    // The page left behind is kept as a bookmark with its arguments, which the second press uses.
    EXPECT_TRUE(gui->bookmark().startsWith(QStringLiteral("View_SelChEQ:View_SelChEQ&")));

    // The FX page selects its FX return; the same key goes back.
    write(kSelected, HVariant(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode()));
    // State 1 means that the FX page is on top with an FX return of this key selected, and so the
    // next press goes back.
    ASSERT_EQ(gui->getFxViewState(), 1);
    // Emptied so that the one opening counted below is the return and not the first open().
    viewLogs()[QStringLiteral("View_SelChEQ")].opened.clear();
    EXPECT_TRUE(sendPanel(kFx1));
    settle();
    ASSERT_EQ(viewLogs()[QStringLiteral("View_SelChEQ")].opened.size(), 1u);
    const QVariantMap& back = viewLogs()[QStringLiteral("View_SelChEQ")].opened.back();
    EXPECT_EQ(back.value(QStringLiteral("_Reason")), QVariant(QStringLiteral("Bookmark")));
    // The channel has travelled through the bookmark's text, so it is read as a wide integer and
    // then cut back to the 32-bit code.
    EXPECT_EQ(static_cast<std::uint32_t>(back.value(QStringLiteral("_SelectedChannel")).toLongLong()), input3);
    EXPECT_EQ(read(kModule), 3);
    // A release or another group does nothing.
    EXPECT_TRUE(sendPanel(kFx1, false));
    // In the layout of kFx1 above this is group 1 instead of 2, with the same index.
    EXPECT_TRUE(sendPanel(0x00000100u));
    settle();
    EXPECT_EQ(viewLogs()[QStringLiteral("View_SelChEQ")].opened.size(), 1u);
}

TEST_F(NavigationTest, RunModeTwoWithoutDiagnosticLayersSwallowsEveryPanelEvent)
{
    open("View_SelChView");
    open("View_SettingSaveLoad");
    write(kTargetBus, HVariant(std::int32_t(5)));
    setInfo({{"ProductState", 1}, {"RunMode", 2}});
    // Makes sure the mode has reached the GUI system; otherwise the checks below would test
    // ordinary key handling.
    ASSERT_EQ(gui->runMode(), 2);
    // HOME, LIBRARY, the context menu key, the first FX key and the first user-defined key. Each
    // has an effect in other tests here, but in this mode it is taken and does nothing.
    for (std::uint32_t id : {0x40000u, 0x50000u, 0x60000u, 0x00000200u, 0xB0000u}) {
        EXPECT_TRUE(sendPanel(id)) << std::hex << id;
        EXPECT_TRUE(sendPanel(id, false)) << std::hex << id;
    }
    // An encoder turn is swallowed like the keys; it is sent straight to the GUI system.
    UIWidgets::HUIEncoderEvent turn(UIWidgets::PanelId(0x000C0000u), 1, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(gui.get(), &turn));
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingSaveLoad"));
    // HOME would have set the bus to 0 and closed the service view, so both values show that it
    // did not act.
    EXPECT_EQ(read(kTargetBus), 5);
}

TEST_F(NavigationTest, LibraryKeyOpensTheLibraryOverTheMainViewAndTogglesItOff)
{
    open("View_Overview");
    open("View_SettingSaveLoad");
    EXPECT_TRUE(sendPanel(0x50000u));
    // Read before settle(): the library opens within the key press itself, while the service view
    // is gone only after the posted work is done.
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceLibrary"));
    // The library is told the main view and not the service view that was on top of it.
    EXPECT_EQ(viewLogs()[QStringLiteral("View_ServiceLibrary")].opened.back().value(QStringLiteral("_CurrentView")),
              QVariant(QStringLiteral("View_Overview")));
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_TRUE(sendPanel(0x50000u));
    settle();
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
    // Under a confirmation the library stays shut.
    open("View_ConfirmWarning");
    EXPECT_TRUE(sendPanel(0x50000u));
    // The key is still taken, as the true above shows, but the confirmation stays in front.
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
}

TEST_F(NavigationTest, WithCaptureOnTheFirstUserKeyCapturesTheScreenInANewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sends the pictures to a scratch folder, which is removed with everything in it at the end.
    gui->setCaptureFolder(dir.path());
    open("View_Overview");
    // The debug state switches the capture on; without it the first user-defined key is not a
    // capture key.
    setInfo({{"DebugState", 1}});
    ASSERT_TRUE(gui->captureEnabled());

    // Without storage nothing is written.
    write("/Status/USBStorage:0/ConnectStatus:0", HVariant(std::int32_t(1)));
    EXPECT_TRUE(sendPanel(0xB0000u));
    EXPECT_TRUE(gui->lastCaptureFile().isEmpty());

    write("/Status/USBStorage:0/ConnectStatus:0", HVariant(std::int32_t(2)));
    EXPECT_TRUE(sendPanel(0xB0000u, false));  // a release captures nothing
    // The other user-defined keys and the foot switch stay with the key
    // manager.
    for (std::uint32_t id : {0xB0001u, 0xB0005u, 0xF0000u}) {
        EXPECT_TRUE(sendPanel(id)) << std::hex << id;
        EXPECT_TRUE(sendPanel(id, false)) << std::hex << id;
    }
    EXPECT_TRUE(gui->lastCaptureFile().isEmpty());
    EXPECT_TRUE(sendPanel(0xB0000u));
    // Kept as a copy, because the next capture may give a new name.
    const QString first = gui->lastCaptureFile();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(dir.path() + QStringLiteral("/screen_")));
    // A second capture in the same second replaces the file whole.
    EXPECT_TRUE(sendPanel(0xB0000u));
    // Reading the picture back shows that the file is complete, also when the second capture wrote
    // over the first.
    QImage image(gui->lastCaptureFile());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 480));
    // There may be one file or two, depending on whether the second changed between the captures,
    // so the names are checked and not the number. A leftover working file with another name would
    // fail here.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    for (const QString& f : files) {
        EXPECT_TRUE(f.startsWith(QStringLiteral("screen_")) && f.endsWith(QStringLiteral(".png"))) << f.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Menus

TEST_F(NavigationTest, OpeningAConsoleViewPostsTheCloseOfTheContextMenu)
{
    (void)gui->addViewHolder(new ViewHolder_ContextMenu(gui.get(), true));
    open("View_Overview");
    // The menu key opens the menu over the overview; settle() completes it before the layer is
    // read.
    EXPECT_TRUE(sendPanel(0x60000u));
    settle();
    ASSERT_EQ(layerView("LayerContextMenu"), QStringLiteral("View_ContextMenu"));
    open("View_SettingSaveLoad");
    EXPECT_EQ(layerView("LayerContextMenu"), QStringLiteral("View_ContextMenu"));  // posted, not yet done
    settle();
    EXPECT_TRUE(layerView("LayerContextMenu").isEmpty());
    // The key toggles the menu.
    EXPECT_TRUE(sendPanel(0x60000u));
    // The menu was closed by now, so this press opens it, and the next one closes it again.
    settle();
    EXPECT_EQ(layerView("LayerContextMenu"), QStringLiteral("View_ContextMenu"));
    EXPECT_TRUE(sendPanel(0x60000u));
    settle();
    EXPECT_TRUE(layerView("LayerContextMenu").isEmpty());
}

TEST_F(NavigationTest, RecallAndProjectChangeHideAViewsPopupMenusNestedOnesToo)
{
    open("View_Overview");
    ZvTest::ConsoleView* overview = screen->view("View_Overview");
    // A plain widget between the view and the menu, so that a search among the view's direct
    // children would miss the nested one.
    auto* holder = new QWidget(overview);
    auto* nested = new Widget_PopupMenu(holder, QRect(0, 0, 200, 200), QStringList{"x"}, 0);
    auto* direct = new Widget_PopupMenu(overview, QRect(0, 0, 200, 200), QStringList{"y"}, 0);
    // Both menus are popped up again at the start of each round, since the round before may have
    // hidden them. The page change comes first as the notification that must leave them open.
    for (const char* type : {"_PageChanged", "_Recalled", "_ProjectChanged"}) {
        (void)nested->popup(false);
        (void)direct->popup(false);
        QVariantMap args{{QStringLiteral("_NotificationType"), QLatin1String(type)}};
        (void)overview->onNotify(args);
        // False for the page change and true for the recall and the project change.
        const bool hides = std::string(type) != "_PageChanged";
        EXPECT_EQ(nested->isHidden(), hides) << type;
        EXPECT_EQ(direct->isHidden(), hides) << type;
    }
}

}  // namespace

namespace {

TEST_F(NavigationTest, TheGuiSystemKeepsTheCopyBufferItMadeAndNoOtherOne)
{
    // The fixture's own GUI system has made the buffer by this point.
    EXPECT_TRUE(ZORVAN::ZorvanCopyBuffer::exists());
    {
        // Destroyed at the end of this block. It must leave the buffer alone, because it did not
        // make it and the first GUI system still uses it.
        ZgTest::TestConsoleGUI second;  // finds the buffer made already
    }
    EXPECT_TRUE(ZORVAN::ZorvanCopyBuffer::exists());
}

}  // namespace
