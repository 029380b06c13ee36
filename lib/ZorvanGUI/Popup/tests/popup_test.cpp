/*
 * Tests the incoming pop-up frame and the delay, tempo and note controls of an effect page, each
 * test on a console of its own. The shared fixture builds the core memory first, then the console
 * on it, and activates the window so that widgets can take the keyboard focus. The pop-up tests
 * open their view through the GUI system and then drive its buttons and slide. The control tests
 * first build a page for an effect type and then look its widgets up by object name or text.
 * Keyboard opens gather in a shared list and warnings in a local counter, and results that arrive
 * through the event loop are waited for with a generous limit.
 */
#include "popup_test_support.h"
#include "zorvangui_app.h"

#include "Popup/Widget_FocusableLabel.h"
#include "zorvancore_test_support.h"

#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "wmsg_WarningManager.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace ZORVAN;
using Console = PopupTest::Console<zctest::CoreMemory>;

// Counts warnings by identifier. Reading an identifier that was never raised through operator[]
// gives 0, so a test can compare the count without looking the key up first.
class PopupWarnings : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        ++raised[identifier];
        return 0;
    }
    std::map<std::string, int> raised;
};

// Googletest makes a new fixture object for each test, so core memory and console start afresh
// every time. A fatal failure in SetUp skips the test body but still runs TearDown.
class PopupTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        // The core memory was already set up when the fixture was constructed; its result is
        // checked here, before a console is built on it.
        ASSERT_EQ(memory.result, 0u);
        console = std::make_unique<Console>(memory);
        ASSERT_EQ(console->result, 0u);
        QApplication::setActiveWindow(console->window.get());
        // Qt delivers focus events only in the active window. Without this wait the hasFocus() and
        // pulse checks of the readout tests could fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(console->window.get()));
    }
    // Destroys the console while the memory it was built on still exists. It does no harm when
    // SetUp failed before making one.
    void TearDown() override { console.reset(); }

    // Declared before the console, so it is constructed earlier and destroyed later.
    zctest::CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<Console> console;
};

// --- Incoming pop-up base -------------------------------------------------------

class IncomingTest : public PopupTestBase {
protected:
    // Opens the test view and returns it, usually with its slide still running. The result is null
    // when there is no holder or the view has another type. The check is EXPECT because ASSERT
    // cannot be used in a function that returns a value, so callers assert on the pointer.
    PopupTest::CountingIncoming* open()
    {
        EXPECT_EQ(console->gui->openView(QStringLiteral("View_TestIncoming"), QVariantMap(), false), 0u);
        UIWidgets::ViewHolder* h = console->gui->viewHolder(QStringLiteral("View_TestIncoming"));
        return h != nullptr ? dynamic_cast<PopupTest::CountingIncoming*>(h->view()) : nullptr;
    }
    // Runs the event loop, which the animation needs to advance, and returns as soon as it stops.
    // The 20 s are only a limit for slow machines; a slide takes 200 ms.
    static bool waitStopped(const QPropertyAnimation& a)
    {
        return QTest::qWaitFor([&] { return a.state() == QAbstractAnimation::Stopped; }, 20000);
    }
};

TEST_F(IncomingTest, FrameButtonsByModeAndTheirGeometry)
{
    PopupTest::CountingIncoming* view = open();
    ASSERT_NE(view, nullptr);
    // 434 is what remains of a 480 pixel high screen below the resting position at y = 46.
    EXPECT_EQ(view->size(), QSize(800, 434));
    EXPECT_FALSE(view->isBookmarkable());
    ASSERT_NE(view->cancelButton(), nullptr);
    ASSERT_NE(view->okButton(), nullptr);
    ASSERT_NE(view->closeButton(), nullptr);
    // All three buttons keep 11 pixels from the edge of the 800 wide view: Cancel on the left, OK
    // (709 + 80 = 789) and Close (739 + 50 = 789) on the right. OK and Close overlap, so no mode
    // shows both.
    EXPECT_EQ(view->cancelButton()->geometry(), QRect(11, 11, 80, 54));
    EXPECT_EQ(view->okButton()->geometry(), QRect(709, 11, 80, 54));
    EXPECT_EQ(view->closeButton()->geometry(), QRect(739, 11, 50, 54));
    ASSERT_NE(view->titleLabel(), nullptr);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Untitled"));

    struct Row {
        int mode;
        bool cancel, ok, close;
    };
    // Mode 0 is the default of the stored mode, and setting an equal mode does nothing. The first
    // row therefore checks the buttons as the open left them, the other two a real change.
    for (const Row& r : {Row{0, true, true, false}, Row{1, true, false, false}, Row{2, false, false, true}}) {
        SCOPED_TRACE(r.mode);
        ASSERT_EQ(view->setButtonMode(r.mode), 0u);
        // isVisibleTo() asks whether the button would show if the view did, so the result does not
        // depend on the state of the window.
        EXPECT_EQ(view->cancelButton()->isVisibleTo(view), r.cancel);
        EXPECT_EQ(view->okButton()->isVisibleTo(view), r.ok);
        EXPECT_EQ(view->closeButton()->isVisibleTo(view), r.close);
    }
    // The same mode again changes nothing; a refresh applies it regardless;
    // an unknown mode leaves the buttons as they are.
    view->closeButton()->hide();
    // The button was hidden directly, while the stored mode is still 2, so this call returns
    // without touching it.
    ASSERT_EQ(view->setButtonMode(2), 0u);
    EXPECT_FALSE(view->closeButton()->isVisibleTo(view));
    ASSERT_EQ(view->onRefresh(), 0u);
    EXPECT_TRUE(view->closeButton()->isVisibleTo(view));
    ASSERT_EQ(view->setButtonMode(7), 0u);
    EXPECT_TRUE(view->closeButton()->isVisibleTo(view));
    EXPECT_FALSE(view->okButton()->isVisibleTo(view));

    // Close does what Cancel does.
    ASSERT_EQ(view->setButtonMode(2), 0u);
    // QTest hands the click straight to the button, so it arrives although the slide has not been
    // waited for.
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(view->cancels, 1);
    EXPECT_EQ(view->dones, 0);

    // An empty title hides the title label; a picture path shows it.
    ASSERT_EQ(view->setTitle(QString()), 0u);
    EXPECT_FALSE(view->titleLabel()->isVisibleTo(view));
    ASSERT_EQ(view->setTitle(QStringLiteral(":/FX/FX_ttl_type")), 0u);
    EXPECT_TRUE(view->titleLabel()->isVisibleTo(view));
}

TEST_F(IncomingTest, OkLocksTheButtonsForOneSecond)
{
    PopupTest::CountingIncoming* view = open();
    ASSERT_NE(view, nullptr);
    // Lets the opening slide end first, so that only the button lock is at work during the clicks.
    ASSERT_TRUE(waitStopped(view->slideAnimation()));
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    // The first click reaches onDone and starts the lock; the second OK and the Cancel fall into
    // it and are dropped.
    EXPECT_EQ(view->dones, 1);
    EXPECT_EQ(view->cancels, 0);
    EXPECT_FALSE(view->okButton()->clickable());
    // The lock covers Close as well, although this mode does not show it.
    EXPECT_FALSE(view->closeButton()->clickable());
    // Clickable again once the second has passed, and after the next open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->okButton()->clickable(); }, 20000));
    EXPECT_TRUE(view->cancelButton()->clickable());
}

TEST_F(IncomingTest, SlidesInAndBackWhenClosedHalfWay)
{
    PopupTest::CountingIncoming* view = open();
    ASSERT_NE(view, nullptr);
    const QPropertyAnimation& slide = view->slideAnimation();
    EXPECT_EQ(slide.state(), QAbstractAnimation::Running);
    // The slide starts with the view's top at the lower screen edge and ends at its resting place,
    // 434 pixels higher.
    EXPECT_EQ(slide.startValue().toPoint(), QPoint(0, 480));
    EXPECT_EQ(slide.endValue().toPoint(), QPoint(0, 46));
    EXPECT_EQ(slide.duration(), 200);
    // Half way: the slide is set there and the event loop does not run
    // before the close, so it is still running there, however slow the
    // machine.
    const_cast<QPropertyAnimation&>(slide).setCurrentTime(100);
    ASSERT_EQ(slide.state(), QAbstractAnimation::Running);
    // The bounds are strict but wide, so the check holds for any easing that is under way at 100
    // of 200 ms. A linear one would stand at y = 263.
    const int reachedY = view->y();
    EXPECT_LT(reachedY, 480);
    EXPECT_GT(reachedY, 46);

    ASSERT_EQ(console->gui->closeView(QStringLiteral("LayerIncoming"), QString(), false), 0u);
    // The close turns the running slide round instead of starting a new one, so the view goes back
    // from the position it had reached.
    EXPECT_EQ(slide.direction(), QAbstractAnimation::Backward);
    ASSERT_TRUE(waitStopped(slide));
    EXPECT_EQ(view->pos(), QPoint(0, 480));
    // The layer is empty only once the slide has ended, because that is what completes the close.
    EXPECT_TRUE(console->incomingView().isEmpty());

    // Open fully; an open while the view stands in place completes at once.
    view = open();
    ASSERT_NE(view, nullptr);
    // Asks the reopened view for its animation; the reference "slide" was taken from the view of
    // the first open.
    ASSERT_TRUE(waitStopped(view->slideAnimation()));
    EXPECT_EQ(view->pos(), QPoint(0, 46));
    QVariantMap args;
    // Called directly with the rectangle the view already fills: 0 means completed, where a slide
    // that still had to run would give kLater.
    EXPECT_EQ(view->onOpen(QRect(0, 46, 800, 434), args), 0u);
    // Closing from there slides out again.
    EXPECT_EQ(view->onClose(), UIWidgets::View::kLater);
}

TEST_F(IncomingTest, OutsideAGuiSystemWindowTheApplicationsGuiSystemServes)
{
    // The editor's frame is no GUI-system window: the view still finds the
    // console GUI system by its name, and its layer.
    QWidget frame;
    UIWidgets::ViewInfo info(QStringLiteral("LayerIncoming"), QStringLiteral("View_TestIncoming"));
    // The view lives on the stack although it has a parent. Being declared after the frame, it is
    // destroyed first and leaves the frame's children, so the frame does not delete it. The info
    // whose address it gets also outlives it.
    PopupTest::CountingIncoming view(&info, &frame);
    EXPECT_EQ(view.incomingGUI(), static_cast<UIWidgets::IGUISystem*>(console->gui.get()));
    EXPECT_EQ(view.size(), QSize(800, 434));
    UIWidgets::ViewInfo lost(QStringLiteral("LayerNoSuchLayer"), QStringLiteral("View_TestIncoming"));
    PopupTest::CountingIncoming fallback(&lost, &frame);
    // A layer name that the GUI system does not know still gives the view the usual size.
    EXPECT_EQ(fallback.size(), QSize(800, 434));
}

// --- Focusable value label and the delay-time readouts ----------------------------

class TimeControlsTest : public PopupTestBase {
protected:
    // Finds a readout on the current page, or null. A page must have been built before, and after
    // another buildPage the readout has to be looked up again.
    Widget_FocusableLabel* readout(const char* suffix)
    {
        return console->page->findChild<Widget_FocusableLabel*>(QStringLiteral("FLabel") + QLatin1String(suffix));
    }
    // One press and release on the widget itself. On a readout the first tap only moves the focus;
    // a tap while it holds the focus emits releasedOnFocus.
    static void tap(QWidget* w)
    {
        QTest::mousePress(w, Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton);
    }
};

TEST_F(TimeControlsTest, OutputDelayReadoutsReplaceThePlaceholders)
{
    ASSERT_EQ(console->buildPage(EffectType::kSingleDelay), 0u);
    const char* const suffixes[] = {"DelayLFrame", "DelayLMeter", "DelayLFeet", "DelayLMS",
                                    "DelayRFrame", "DelayRMeter", "DelayRFeet", "DelayRMS"};
    // The left and right columns are 500 pixels apart, and the rows follow every 51 pixels: 48 of
    // height and a gap of 3.
    const std::map<std::string, QRect> places = {
        {"DelayLFrame", QRect(166, 17, 110, 48)}, {"DelayLMeter", QRect(166, 68, 110, 48)},
        {"DelayLFeet", QRect(166, 119, 110, 48)}, {"DelayLMS", QRect(166, 170, 110, 48)},
        {"DelayRFrame", QRect(666, 17, 110, 48)}, {"DelayRMeter", QRect(666, 68, 110, 48)},
        {"DelayRFeet", QRect(666, 119, 110, 48)}, {"DelayRMS", QRect(666, 170, 110, 48)},
    };
    for (const char* suffix : suffixes) {
        SCOPED_TRACE(suffix);
        Widget_FocusableLabel* label = readout(suffix);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), places.at(suffix));
        EXPECT_EQ(label->parentWidget()->objectName(), QStringLiteral("BaseScrollAreaContents"));
        EXPECT_EQ(label->fontId(), 11);
        // The four readouts of a side share one parameter in slot 0 and differ only in the unit
        // they show.
        EXPECT_EQ(label->parameterName(0), QLatin1String(suffix).startsWith(QLatin1String("DelayL"))
                                               ? QStringLiteral("$DelayL")
                                               : QStringLiteral("$DelayR"));
        ASSERT_NE(label->modelData(0), nullptr);
        ASSERT_NE(label->expression(0), nullptr);
        EXPECT_FALSE(label->text().isEmpty());
        const bool frame = QLatin1String(suffix).contains(QLatin1String("Frame"));
        // Only the frame readouts have a second slot, bound to the frame preference. The slot
        // count is checked first, so a label without that slot compares as an empty name.
        EXPECT_EQ(label->slotCount() > 1 ? label->parameterName(1) : QString(),
                  frame ? QStringLiteral("/ConsoleSetup/Preference:0/Delay:0/Frame:0") : QString());
        // The placeholder named "Base..." must be gone from the page, not merely covered by the
        // label.
        EXPECT_EQ(console->page->findChild<UIWidgets::PABase*>(QStringLiteral("Base") + QLatin1String(suffix)),
                  nullptr);
    }
    // One delay in four units: the texts differ from each other.
    EXPECT_NE(readout("DelayLMS")->text(), readout("DelayLFeet")->text());
    EXPECT_NE(readout("DelayLFeet")->text(), readout("DelayLMeter")->text());
}

TEST_F(TimeControlsTest, FocusFirstThenReleaseOpensTheDelayKeyboard)
{
    ASSERT_EQ(console->buildPage(EffectType::kSingleDelay), 0u);
    Widget_FocusableLabel* feet = readout("DelayRFeet");
    ASSERT_NE(feet, nullptr);
    QSignalSpy released(feet, &Widget_FocusableLabel::releasedOnFocus);
    // The page of the rack effect has no valid channel: always permitted.
    console->page->setPage(1);
    tap(feet);
    EXPECT_TRUE(feet->hasFocus());
    // The press found no focus, so its release stays silent; the second tap emits the signal.
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(feet->pulse().state(), QTimeLine::Running);
    tap(feet);
    EXPECT_EQ(released.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !PopupTest::keyboardOpens().empty(); }, 20000));
    // A copy, so it stays valid when the list is cleared further down.
    const QVariantMap args = PopupTest::keyboardOpens().front();
    EXPECT_EQ(args.value(QStringLiteral("_Title")).toString(), QStringLiteral("DelayTime"));
    EXPECT_EQ(args.value(QStringLiteral("_Unit")).toString(), QStringLiteral("feet"));
    EXPECT_EQ(args.value(QStringLiteral("_MMSAddress")).toString(), QStringLiteral("$DelayR"));
    // The stored type is checked as well as the value, because QVariant converts between types on
    // reading and would hide a wrong one.
    EXPECT_EQ(args.value(QStringLiteral("_FX_KIND")).userType(), qMetaTypeId<EffectType::KindEnum>());
    EXPECT_EQ(args.value(QStringLiteral("_FX_KIND")).value<EffectType::KindEnum>(), EffectType::kRackFx1);
    EXPECT_EQ(args.value(QStringLiteral("_FX_ID")).userType(), static_cast<int>(QMetaType::UInt));
    EXPECT_EQ(console->incomingView(), QStringLiteral("View_KeyboardDelayTime"));

    // The milliseconds readout gives "ms"; another readout takes the focus
    // first, then opens.
    PopupTest::keyboardOpens().clear();
    console->page->setPage(0);
    Widget_FocusableLabel* ms = readout("DelayLMS");
    tap(ms);
    EXPECT_FALSE(feet->hasFocus());
    // Losing the focus to the other readout stops the pulse through focusOutEvent.
    EXPECT_EQ(feet->pulse().state(), QTimeLine::NotRunning);
    EXPECT_TRUE(PopupTest::keyboardOpens().empty());
    tap(ms);
    ASSERT_TRUE(QTest::qWaitFor([] { return !PopupTest::keyboardOpens().empty(); }, 20000));
    EXPECT_EQ(PopupTest::keyboardOpens().front().value(QStringLiteral("_Unit")).toString(), QStringLiteral("ms"));
    EXPECT_EQ(PopupTest::keyboardOpens().front().value(QStringLiteral("_MMSAddress")).toString(),
              QStringLiteral("$DelayL"));
}

TEST_F(TimeControlsTest, EncoderStepsTheFocusedReadoutSpeedZeroAsOne)
{
    ASSERT_EQ(console->buildPage(EffectType::kSingleDelay), 0u);
    Widget_FocusableLabel* ms = readout("DelayLMS");
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->setValue(HVariant(std::int32_t(100000)), 0), 0u);
    // Reads the value back from the slot, so the comparisons start from what was really stored.
    const std::int32_t start = ms->intValue(0);
    const UIWidgets::PanelId encoder(ZorvanGUISystem::kEncoderId);
    UIWidgets::HUIEncoderEvent slow(encoder, 3, 0, false);
    EXPECT_TRUE(ms->panelEncoderEvent(&slow));
    const std::int32_t withZero = ms->intValue(0);
    EXPECT_GT(withZero, start);
    // Goes back to the same start, so equal results after a step at speed 0 and one at speed 1
    // show that both move alike.
    ASSERT_EQ(ms->setValue(HVariant(start), 0), 0u);
    UIWidgets::HUIEncoderEvent one(encoder, 3, 1, false);
    EXPECT_TRUE(ms->panelEncoderEvent(&one));
    EXPECT_EQ(ms->intValue(0), withZero);

    // The frame pulses between 0.3 and 1.0 of the painter's opacity.
    EXPECT_DOUBLE_EQ(Widget_FocusableLabel::focusOpacity(0.0), 1.0);
    // (1 - 1) * 0.7 + 0.3 = 0.3, the faintest the frame becomes; at pulse value 0 the factor is
    // 1.0.
    EXPECT_DOUBLE_EQ(Widget_FocusableLabel::focusOpacity(1.0), 0.3);
    EXPECT_EQ(ms->pulse().duration(), 2000);
    // For QTimeLine a loop count of 0 means running until stopped.
    EXPECT_EQ(ms->pulse().loopCount(), 0);
}

TEST_F(TimeControlsTest, WithoutFxPermissionOnlyTheWarning)
{
    MMSFUNC::installUserLevelImplsForQZ();
    // Mix 4 without the FX/GEQ group (bit 3); mix 5 with it (without the
    // fader, bit 6).
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(~(std::uint32_t{1} << 3)),
                         {0, 0, 0, 3, 0}),
              0u);
    // The channel index counts from 0, so 4 is mix 5. The mask clears bit 6 alone and leaves bit 3
    // set, which is the one the delay readouts depend on.
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(~(std::uint32_t{1} << 6)),
                         {0, 0, 0, 4, 0}),
              0u);
    ASSERT_EQ(ZorvanUserLevel::initialize(), 0u);
    ZorvanUserLevelFacade facade;
    // Checks the preparation itself: mix index 3 must be refused and index 4 allowed for group 3,
    // or the page checks below would prove nothing.
    ASSERT_FALSE(facade.isChannelOperationPermitted(ZorvanChInfo(ZorvanChInfo::kMix, 3), 3));
    ASSERT_TRUE(facade.isChannelOperationPermitted(ZorvanChInfo(ZorvanChInfo::kMix, 4), 3));
    PopupWarnings warnings;
    ASSERT_EQ(WMSG::WarningManager::getInstance().addCallback(&warnings), 0u);

    ASSERT_EQ(console->buildPage(EffectType::kSingleDelay, ZorvanChInfo(ZorvanChInfo::kMix, 3)), 0u);
    Widget_FocusableLabel* ms = readout("DelayLMS");
    ASSERT_NE(ms, nullptr);
    tap(ms);
    tap(ms);
    // That no keyboard opens cannot be waited for as a condition. Posted events are run twice
    // instead before the list is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Two taps raise one warning, not one each.
    EXPECT_EQ(warnings.raised["WMID_PERMISSION_DENIED"], 1);
    EXPECT_TRUE(PopupTest::keyboardOpens().empty());

    ASSERT_EQ(console->buildPage(EffectType::kSingleDelay, ZorvanChInfo(ZorvanChInfo::kMix, 4)), 0u);
    // The page was built anew for the permitted mix, so the earlier pointer is not used again.
    ms = readout("DelayLMS");
    ASSERT_NE(ms, nullptr);
    QSignalSpy released(ms, &Widget_FocusableLabel::releasedOnFocus);
    tap(ms);
    EXPECT_TRUE(ms->hasFocus());
    tap(ms);
    EXPECT_EQ(released.count(), 1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([] { return !PopupTest::keyboardOpens().empty(); }, 20000));
    // Still 1 from the refused mix: the permitted path adds no warning.
    EXPECT_EQ(warnings.raised["WMID_PERMISSION_DENIED"], 1);

    (void)WMSG::WarningManager::getInstance().removeCallback(&warnings);
    (void)ZorvanUserLevel::finalize();
    // Takes back the user level implementations installed at the start, so that tests running
    // later in this process do not meet them.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

TEST_F(TimeControlsTest, TempoGroupOnlyOnTheTempoTypes)
{
    for (int type = 0; type < 20; ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(console->buildPage(type), 0u);
        Widget_Fx& page = *console->page;
        // hasTempo() gives the expectation for each type, so the test proves that the built page
        // agrees with it.
        const bool tempo = Widget_Fx::hasTempo(type);
        auto* caption = page.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPM"));
        auto* value = page.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPMValue"));
        EXPECT_EQ(caption != nullptr, tempo);
        EXPECT_EQ(value != nullptr, tempo);
        UIWidgets::PAButton* sync = nullptr;
        // The Sync button is recognised by its text; the pointer stays null when no button carries
        // it.
        for (auto* b : page.findChildren<UIWidgets::PAButton*>()) {
            if (b->text() == QLatin1String("Sync")) {
                sync = b;
            }
        }
        EXPECT_EQ(sync != nullptr, tempo);
        // A page without tempo controls reports 0x80000000 instead of 0.
        EXPECT_EQ(page.updateTempoEnabled(), tempo ? 0u : 0x80000000u);
        if (!tempo) {
            // Slots count from 0, so a count of at most kSyncSlot means that the Sync slot does
            // not exist on this page.
            EXPECT_LE(page.slotCount(), Widget_Fx::kSyncSlot);
            continue;
        }
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(sync->geometry(), QRect(447, 5, 66, 42));
        EXPECT_EQ(sync->parameterName(0), QStringLiteral("$SyncOn"));
        EXPECT_NE(sync->modelData(0), nullptr);
        EXPECT_EQ(caption->geometry(), QRect(447, 67, 30, 16));
        EXPECT_EQ(value->geometry(), QRect(477, 61, 36, 24));
        EXPECT_EQ(page.parameterName(Widget_Fx::kTapSlot), QStringLiteral("/ConsoleSetup/Tap:0/Interval:0"));
        EXPECT_NE(page.modelData(Widget_Fx::kTapSlot), nullptr);
        // Not the editor: the labels show.
        EXPECT_TRUE(caption->isVisibleTo(&page));
    }
}

TEST_F(TimeControlsTest, BpmFromTheTapIntervalAndGreyedWithoutSync)
{
    EXPECT_EQ(Widget_Fx::bpmText(500), QStringLiteral("120"));
    EXPECT_EQ(Widget_Fx::bpmText(750), QStringLiteral("80"));
    // 60000 ms per minute divided by 700 is 85.7; the fraction is cut off, not rounded.
    EXPECT_EQ(Widget_Fx::bpmText(700), QStringLiteral("85"));
    EXPECT_EQ(Widget_Fx::bpmText(0), QString());  // no division by a zero interval

    ASSERT_EQ(console->buildPage(EffectType::kStereoDelay), 0u);
    Widget_Fx& page = *console->page;
    auto* value = page.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPMValue"));
    auto* caption = page.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPM"));
    ASSERT_NE(value, nullptr);
    for (const auto& row : {std::make_pair(500u, "120"), std::make_pair(700u, "85"), std::make_pair(3000u, "20")}) {
        ASSERT_EQ(console->write("/ConsoleSetup/Tap:0/Interval:0", HVariant(row.first)), 0u);
        (void)value->grab();
        // The grab before this paints the label at once, so the text is read after a paint that
        // follows the new interval.
        EXPECT_EQ(value->text(), QLatin1String(row.second)) << row.first;
    }
    EXPECT_EQ(caption->text(), QStringLiteral("BPM"));

    // Sync follows "$SyncOn" of the effect.
    for (std::int32_t on : {0, 1, 0}) {
        // The values 0, 1, 0 cover switching on and switching off again.
        ASSERT_EQ(page.setValue(HVariant(on), Widget_Fx::kSyncSlot), 0u);
        ASSERT_EQ(page.updateTempoEnabled(), 0u);
        EXPECT_EQ(value->isEnabled(), on != 0);
        EXPECT_EQ(caption->isEnabled(), on != 0);
    }
}

TEST_F(TimeControlsTest, NoteBasesShowTheNoteOfTheirValue)
{
    // Values 0 to 14 have a picture; one step outside at either end, -1 and 15, gives null.
    EXPECT_STREQ(Widget_Fx::noteImage(9), ":/FX/FX_icon_note_quarter");
    EXPECT_STREQ(Widget_Fx::noteImage(0), ":/FX/FX_icon_note_dashedline");
    EXPECT_STREQ(Widget_Fx::noteImage(14), ":/FX/FX_icon_note_tie");
    EXPECT_EQ(Widget_Fx::noteImage(15), nullptr);
    EXPECT_EQ(Widget_Fx::noteImage(-1), nullptr);

    ASSERT_EQ(console->buildPage(EffectType::kStereoDelay), 0u);
    auto* base = console->page->findChild<UIWidgets::PABase*>(QStringLiteral("StereoDelay_NoteL"));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->modelData(0), nullptr);
    // Painted pixels of the base alone, over a transparent image.
    auto painted = [&] {
        // The format keeps an alpha channel and the image starts fully transparent, so a pixel
        // with alpha above 0 was painted by the base.
        QImage image(base->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty flags leave out the window background and child widgets, which render() would
        // otherwise draw and which would be counted too.
        base->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_EQ(base->setValue(HVariant(std::int32_t(9)), 0), 0u);
    EXPECT_EQ(base->intValue(0), 9);
    const int quarter = painted();
    EXPECT_GT(quarter, 0);
    // The largest value of the parameter is inside the list; a base without
    // a note (value 15 and above) shows nothing, not even its own face.
    ASSERT_EQ(base->setValue(HVariant(std::int32_t(14)), 0), 0u);
    EXPECT_GT(painted(), 0);
    // A disabled base must still show its note.
    base->setEnabled(false);
    EXPECT_GT(painted(), 0);
    base->setEnabled(true);
    // Unbound: nothing.
    (void)base->setParameterName(QStringLiteral("$NoSuchParameter"), 0, true);
    // With a parameter name that leads nowhere there is no value to choose a note by, so not one
    // pixel may be painted.
    EXPECT_EQ(painted(), 0);
}

}  // namespace
