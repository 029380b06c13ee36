// The selected-channel overview on the QZ6 memory with the editor's layers:
// its holder and the home-key modes, the panels and thumbnails each kind
// shows, the current module it chooses, thumbnail presses, the panel keys,
// the Shift lamp, its refresh timer and its channel menu.
#include "selch_pages_test_support.h"

#include "Main/View_SelChView.h"
#include "SelChModule/Widget_SelChModuleAbstract.h"
#include "SelChModule/Widget_SelChModuleEQ.h"
#include "Widget_AbstractModuleThumb.h"
#include "ZorvanGUIResources.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanProductInfo.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace ZORVAN;

// The tests write and read these three parameters directly in memory. This one holds the number of
// the current module, counted as panel() and thumbnail() count it: 0, 3, 4, 6 and 7 are panels,
// 18, 19 and 21 thumbnails.
constexpr const char* kScvModule = "/ConsoleStatus/GUI:0/Module:0";
constexpr const char* kScvHomeKey = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";
constexpr const char* kScvShift = "/ConsoleStatus/PanelLEDState:0/Shift:0";

// SetUp() only registers the view under test. A test has to call openOn() before it uses view,
// panelShown(), thumbShown() or refreshTimers().
class SelChOverview : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the screen and the GUI used below are ready only
        // after it.
        SelChPagesTest::PagesFixture::SetUp();
        // The real holder is kept in a raw pointer so that tests can ask canOpen() and view()
        // directly. The screen gets it on the next line, and the fixture never deletes it.
        holder = new View_SelChView::ViewHolder_SelChView(gui.get(), "LayerMain", "View_SelChView", true);
        screen->addHolder(holder);
        screen->record("LayerMain", "View_Overview");
        // With an empty list no page is left out, so each page name in that helper gets a
        // recording view and a thumbnail press can be checked in viewLogs().
        recordPagesBut({});
        show();
    }
    // The mode is written before opening because the holder reads it in canOpen() and refuses 0 to
    // 2; the default 3 gets through. The channel is selected first too, so the view builds its
    // panels for it straight away.
    View_SelChView* openOn(const ZorvanChInfo& channel, std::int32_t homeKeyMode = 3)
    {
        write(kScvHomeKey, HVariant(std::uint32_t(homeKeyMode)));
        select(channel);
        // EXPECT is used because the ASSERT macros need a function that returns void. Callers
        // therefore check the returned pointer themselves.
        EXPECT_FALSE(hlib_failed(open("View_SelChView")));
        settle();
        view = screen->view<View_SelChView>("View_SelChView");
        return view;
    }
    // A panel that was never made and one that is hidden both count as not shown.
    // isVisibleTo(view) looks only at the widgets up to the view, so the state of the windows
    // around it does not matter.
    bool panelShown(std::int32_t module)
    {
        Widget_SelChModuleAbstract* p = view->panel(module);
        return p != nullptr && p->isVisibleTo(view);
    }
    bool thumbShown(std::int32_t module)
    {
        Widget_AbstractModuleThumb* t = view->thumbnail(module);
        return t != nullptr && t->isVisibleTo(view);
    }
    // The running timers of the view with the refresh period.
    int refreshTimers()
    {
        // The count comes from Qt's event dispatcher and not from the view, so a second timer left
        // running shows up here even when isRefreshTimerActive() just says true. Timers are told
        // apart by interval alone.
        int n = 0;
        for (const QAbstractEventDispatcher::TimerInfo& t :
             QAbstractEventDispatcher::instance()->registeredTimers(view)) {
            n += t.interval == View_SelChView::kRefreshMs ? 1 : 0;
        }
        return n;
    }

    View_SelChView::ViewHolder_SelChView* holder = nullptr;
    // Null until openOn() sets it. Tests that reopen the page by bookmark go on using this
    // pointer, so they rely on the same view object being shown again.
    View_SelChView* view = nullptr;
};

// ---------------------------------------------------------------------------
// Holder and home key

TEST_F(SelChOverview, TheHolderRefusesHomeKeyModesZeroToTwoWithoutABookmark)
{
    for (std::uint32_t mode = 0; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        write(kScvHomeKey, HVariant(mode));
        QVariantMap plain;
        QVariantMap bookmark{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
        // Without a bookmark mode 2 gives false and mode 3 true; with one, each of the eight modes
        // is accepted.
        EXPECT_EQ(holder->canOpen(plain), mode > 2);
        EXPECT_TRUE(holder->canOpen(bookmark));
    }
    // Refused: nothing opens, nothing else happens.
    write(kScvHomeKey, HVariant(std::uint32_t(2)));
    (void)open("View_SelChView");
    settle();
    EXPECT_TRUE(layerView("LayerMain").isEmpty());
    // No view object exists after the refusal, so the holder turns the request down before it
    // makes one.
    EXPECT_EQ(holder->view(), nullptr);
}

TEST_F(SelChOverview, ARefreshInAModeThatLeadsBackOpensTheOverview)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 2)), nullptr);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    EXPECT_TRUE(view->isActive());
    // Mode 0 (or 1, 2, 7) while it stands: the overview with the channel.
    write(kScvHomeKey, HVariant(std::uint32_t(0)));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
    const auto& opened = ZgTest::viewLogs()[QStringLiteral("View_Overview")].opened;
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(opened.empty());
    // The overview must receive the channel that was selected here, input index 2, in its opening
    // arguments.
    EXPECT_TRUE(opened.back().value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>().isSameChannel(
        ZorvanChInfo(ZorvanChInfo::kInput, 2)));

    // Opened by bookmark in mode 2: it stays while the mode stays.
    const QVariantMap bookmark{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    // The home-key mode is still 0 from the write above, so a plain open would be refused. The
    // _Reason entry gets the request past the holder and also keeps the view from leading back at
    // once.
    ASSERT_FALSE(hlib_failed(open("View_SelChView", bookmark)));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    EXPECT_TRUE(view->isOpenedByBookmark());
}

TEST_F(SelChOverview, TheHomeKeyLeadsToTheOverviewInTheModesThatHaveBoth)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0), 3), nullptr);
    auto press = SelChPagesTest::panelButton(4, true);
    // sendEvent() hands back the view's own answer: false means it left the key alone, as in mode
    // 3, and true that it took it, as in mode 4. The same event object serves both presses.
    EXPECT_FALSE(QCoreApplication::sendEvent(view, &press));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    write(kScvHomeKey, HVariant(std::uint32_t(4)));
    EXPECT_TRUE(QCoreApplication::sendEvent(view, &press));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
}

// Runs with the editor's application type, read from a settings file in a
// scratch working directory; the console type comes back after.
class EditorSelChOverview : public SelChOverview {
protected:
    void SetUp() override
    {
        // The application type has to be in place before the base set-up, so that the screen and
        // the view are made under it. TearDown() goes the opposite way and drops it last.
        editor = std::make_unique<ZgTest::EditorApplication>(ZORVAN::ZorvanProductInfo::kModelQZ6);
        // A failure here returns before the base set-up, and the test body is then not run.
        ASSERT_TRUE(editor->ok);
        SelChOverview::SetUp();
    }
    void TearDown() override
    {
        SelChOverview::TearDown();
        editor.reset();
    }
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

TEST_F(EditorSelChOverview, ModeOneCountsAsZeroAtTheRefresh)
{
    // Mode 5 passes the holder, as 5 is above 2, but the view counts it as 0 here and hands over
    // to the overview. The view object still exists afterwards, so the pointer is not null and its
    // mode can be read.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0), 5), nullptr);
    EXPECT_EQ(view->effectiveHomeKeyMode(), 0);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
    // Opened by a bookmark in mode 1 it stays while the mode stays, also
    // through a refresh; once the mode changes, mode 1 sends it back.
    write(kScvHomeKey, HVariant(std::uint32_t(1)));
    ASSERT_FALSE(hlib_failed(open("View_SelChView", {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}})));
    settle();
    EXPECT_EQ(view->effectiveHomeKeyMode(), 0);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    // A refresh called by hand with the mode unchanged must not end the bookmark's hold.
    ASSERT_EQ(view->onRefresh(), 0u);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    // The step to 3 and back makes the mode change while the view stands. After that the bookmark
    // no longer holds it, and 1, counted as 0, leads to the overview.
    write(kScvHomeKey, HVariant(std::uint32_t(3)));
    write(kScvHomeKey, HVariant(std::uint32_t(1)));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
}

// ---------------------------------------------------------------------------
// Panels, thumbnails and the current module

struct ScvKindCase {
    const char* name;
    ZorvanChInfo channel;
    // Both lists name just what is shown. A checked module missing from its list must be hidden,
    // so the empty lists of the DCA mean that nothing shows.
    std::vector<std::int32_t> panels;  // of 0, 3, 4, 6, 7
    std::vector<std::int32_t> thumbs;  // of 18, 19, 21
};

TEST_F(SelChOverview, EachKindShowsThePanelsAndThumbnailsOfItsModules)
{
    const ScvKindCase cases[] = {
        {"input 1", ZorvanChInfo(ZorvanChInfo::kInput, 0), {0, 3, 6, 7}, {19, 21}},
        {"input 9", ZorvanChInfo(ZorvanChInfo::kInput, 8), {0, 3, 6, 7}, {21}},
        {"second-block input", ZorvanChInfo(ZorvanChInfo::kInput2, 0), {0, 3}, {21}},
        {"stereo input", ZorvanChInfo(ZorvanChInfo::kStIn, 0), {0, 3}, {18, 21}},
        {"mix", ZorvanChInfo(ZorvanChInfo::kMix, 1), {3, 4, 7}, {21}},
        {"group", ZorvanChInfo(ZorvanChInfo::kGroup, 0), {3, 7}, {}},
        {"DCA", ZorvanChInfo(ZorvanChInfo::kDCA, 0), {}, {}},
        {"matrix", ZorvanChInfo(ZorvanChInfo::kMatrix, 0), {3}, {18, 21}},
    };
    // The view is opened once and then only the selection changes, so each case also proves that
    // what the previous channel showed is gone: from input 1 to input 9, thumbnail 19 has to
    // disappear.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    for (const ScvKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.channel);
        for (std::int32_t m : {0, 3, 4, 6, 7}) {
            // For the mix, 3, 4 and 7 are found in the list and expected, while 0 and 6 must be
            // hidden.
            const bool expected = std::find(c.panels.begin(), c.panels.end(), m) != c.panels.end();
            EXPECT_EQ(panelShown(m), expected) << m;
            if (expected) {
                // Being visible is not enough, as a panel could still be working on the channel
                // selected before.
                EXPECT_TRUE(view->panel(m)->chInfo().isSameChannel(c.channel)) << m;
            }
        }
        for (std::int32_t m : {18, 19, 21}) {
            EXPECT_EQ(thumbShown(m), std::find(c.thumbs.begin(), c.thumbs.end(), m) != c.thumbs.end()) << m;
        }
    }
}

TEST_F(SelChOverview, AChannelWithoutTheCurrentModuleGetsTheFirstItHas)
{
    // Written before opening, so that the view meets a module already chosen and has to decide
    // whether to keep it.
    write(kScvModule, HVariant(std::int32_t(6)));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    EXPECT_EQ(read(kScvModule), 6);  // an input has the gate: kept
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    // A mix has no module 6, so the parameter moves to 3, the first it has.
    EXPECT_EQ(read(kScvModule), 3);
    select(ZorvanChInfo(ZorvanChInfo::kDCA, 1));
    // A DCA shows none of the checked panels or thumbnails but still has a first module, 1. The
    // input selected next lacks that one and falls to 0.
    EXPECT_EQ(read(kScvModule), 1);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    EXPECT_EQ(read(kScvModule), 0);
    // An invalid channel hides everything and leaves the module alone.
    write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(std::uint32_t(0x40000000u)));
    EXPECT_EQ(read(kScvModule), 0);
    EXPECT_TRUE(view->shownPanels().isEmpty());
    EXPECT_TRUE(view->shownThumbnails().isEmpty());
    // A default-made channel has no first module, which fits the module parameter staying
    // untouched above.
    EXPECT_EQ(View_SelChView::firstModuleOf(ZorvanChInfo()), kNoModuleId);
}

TEST_F(SelChOverview, ThumbnailsMarkOnTheFirstPressAndOpenTheirPageOnTheSecond)
{
    // A stereo input is used because it shows both thumbnails needed here, 18 and 21.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), nullptr);
    Widget_AbstractModuleThumb* delay = view->thumbnail(View_SelChView::kModuleDelay);
    Widget_AbstractModuleThumb* library = view->thumbnail(View_SelChView::kModuleLibrary);
    ASSERT_TRUE(delay != nullptr && library != nullptr);
    // The first click only makes 18 the current module. The second finds it current already and
    // opens the page, so the log must be empty in between and hold one entry at the end.
    QTest::mouseClick(delay, Qt::LeftButton);
    deliver();
    EXPECT_EQ(read(kScvModule), 18);
    EXPECT_TRUE(delay->isBlinking());
    EXPECT_FALSE(library->isBlinking());
    EXPECT_TRUE(ZgTest::viewLogs()[QStringLiteral("View_SelChDelay")].opened.empty());
    QTest::mouseClick(delay, Qt::LeftButton);
    deliver();
    settle();
    EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_SelChDelay")].opened.size(), 1u);

    // The module written elsewhere moves the mark.
    ASSERT_FALSE(hlib_failed(open("View_SelChView", {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}})));
    settle();
    write(kScvModule, HVariant(std::int32_t(21)));
    EXPECT_TRUE(library->isBlinking());
    EXPECT_FALSE(delay->isBlinking());
}

TEST_F(SelChOverview, PanelKeysGoToTheCurrentPanelAndAFocusedThumbnail)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    // The keys go to the panel of the current module, so module 3 must be chosen before the EQ can
    // receive Shift.
    write(kScvModule, HVariant(std::int32_t(3)));
    ASSERT_EQ(view->currentPanel(), view->panel(3));
    // Shift on the EQ panel: held, it resets the focused band's gain.
    const ZorvanChInfo in(ZorvanChInfo::kInput, 0);
    auto* eq = dynamic_cast<Widget_SelChModuleEQ*>(view->panel(3));
    ASSERT_NE(eq, nullptr);
    // The gain starts away from 0, otherwise the reset could not be seen.
    writeAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0", 600);
    // restoreChildFocus() takes the band to focus from this stored value. The check after it makes
    // sure that handle L has the focus before the key goes down.
    write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", HVariant(std::uint32_t(2)));
    (void)eq->restoreChildFocus();
    ASSERT_EQ(eq->focusedHandle(), eq->handleNamed(QStringLiteral("L")));
    auto press = SelChPagesTest::panelButton(7, true);
    auto release = SelChPagesTest::panelButton(7, false);
    (void)QCoreApplication::sendEvent(view, &press);
    // The reset comes only after the key has been held for a while. qWaitFor() keeps the event
    // loop running meanwhile, and the release is sent only once the gain reads 0, at most 20
    // seconds later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            deliver();
            return readAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0") == 0;
        },
        20000));
    (void)QCoreApplication::sendEvent(view, &release);
    // Letting go of the key must not bring the old gain back.
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0"), 0);
}

// ---------------------------------------------------------------------------
// Shift lamp, timer and closing

TEST_F(SelChOverview, AViewOpeningOverItPutsTheShiftLampOut)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 1)), nullptr);
    write(kScvShift, HVariant(std::int32_t(1)));
    // A confirmation does not count; a keyboard in "LayerIncoming" does.
    (void)open("View_ConfirmReturnDefaultChSetting");
    settle();
    EXPECT_EQ(read(kScvShift), 1);
    (void)close("LayerConfirmation");
    // The confirmation is closed first, so that only the keyboard can account for the lamp going
    // out.
    ASSERT_FALSE(hlib_failed(open("View_KeyboardScene")));
    settle();
    EXPECT_EQ(read(kScvShift), 0);
}

TEST_F(SelChOverview, TheRefreshTimerRunsFromEachRebuildUntilClosingAndIsNeverDoubled)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 1)), nullptr);
    EXPECT_TRUE(view->isRefreshTimerActive());
    EXPECT_EQ(refreshTimers(), 1);
    for (std::int32_t i : {2, 3, 4}) {
        select(ZorvanChInfo(ZorvanChInfo::kInput, i));
        // A further rebuild on top of the new selection would leave a second timer if the running
        // one were not replaced, and the count would rise above 1.
        ASSERT_EQ(view->rebuild(), 0u);
        EXPECT_EQ(refreshTimers(), 1);
    }
    // The lamp is lit so that closing has something to put out.
    write(kScvShift, HVariant(std::int32_t(1)));
    ASSERT_EQ(close("LayerMain"), 0u);
    EXPECT_FALSE(view->isRefreshTimerActive());
    EXPECT_EQ(refreshTimers(), 0);
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(read(kScvShift), 0);
    // The refresh itself works on whatever is shown.
    EXPECT_EQ(view->refreshPanels(), 0u);
}

// ---------------------------------------------------------------------------
// Menu

TEST_F(SelChOverview, TheChannelMenuCopiesPastesAndAsksForTheDefault)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 2)), nullptr);
    EXPECT_TRUE(view->isMenuWithSends());  // a Mix takes sends
    view->menuCopyWithSend();
    // The buffer tells the two copies apart: 2 after a copy with sends, 1 after the plain copy
    // below.
    EXPECT_EQ(ZorvanCopyBuffer::getContent(), 2);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    EXPECT_FALSE(view->isMenuWithSends());
    view->menuCopy();
    EXPECT_EQ(ZorvanCopyBuffer::getContent(), 1);
    writeAt(ZorvanChInfo(ZorvanChInfo::kInput, 0), "/Fader:0/Level:0", -1000);
    // Copied again so that the buffer holds the level of -1000 just written. The menu works on the
    // selected channel, so selecting input index 5 next makes that the target of the paste.
    view->menuCopy();
    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    view->menuPaste();
    deliver();
    EXPECT_EQ(readAt(ZorvanChInfo(ZorvanChInfo::kInput, 5), "/Fader:0/Level:0"), -1000);
    // This only opens the confirmation, and the test checks what it is given: the name of the
    // asking view and the kind of copy, 1 as for the plain copy.
    view->menuDefault();
    settle();
    const auto& asked = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")].opened;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChView"));
    EXPECT_EQ(asked[0].value(QStringLiteral("_CopyType")).toInt(), 1);
    QString title;
    ASSERT_EQ(view->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("SELCHVIEW"));
}

}  // namespace
