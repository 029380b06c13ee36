// The gate and compressor panels on real memory in the panels' test host:
// threshold drags on the graph, the panel knob on the handle, the one-knob
// switch with its confirmation and access right, and the meters.
#include "selch_panel_test_support.h"

#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/Widget_SelChModuleGate.h"

#include "Widget_AbstractCurve.h"
#include "ZorvanMeterPool.h"
#include "ZorvanUserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include "gui_PAButton.h"

#include <QTest>

namespace {

using namespace ZORVAN;
using PanelsTest::PanelsFixture;
using ZgTest::viewLogs;

// All of these point at input channel 0, the channel SetUp() selects. A test that moves to another
// channel has to build its own address, as the mix test does. The values behind them are raw,
// meaning already multiplied by the parameter's scaling.
const QString kPanelsGateThresh = QStringLiteral("/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0");
const QString kPanelsCompThresh = QStringLiteral("/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Threshold:0");
const QString kPanelsCompOneKnob = QStringLiteral("/Mixing/InputChannel:0/Comp:0/Bank:0/OneKnob:0/On:0");
const QString kPanelsCompDepth = QStringLiteral("/Mixing/InputChannel:0/Comp:0/Bank:0/OneKnob:0/Depth:0");

// Puts both panels on input channel 0 with known raw values. Tests then act through widgets or
// through put(), let deliver() run, and read the result back with get(), so each check covers the
// path from widget to model memory and back.
class DynamicsPanels : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so without this
        // check the code below would go on with a half-built host.
        if (HasFatalFailure()) {
            return;
        }
        show();
        gate = panelOf<Widget_SelChModuleGate>(Widget_SelChModuleAbstract::kModuleGate);
        comp = panelOf<Widget_SelChModuleComp>(Widget_SelChModuleAbstract::kModuleComp);
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(comp, nullptr);
        // The values are written before the channel is chosen, so the panels bind to known
        // numbers: -3000 and -2000 for the thresholds and the one-knob switch off. Several tests
        // compare against -3000 directly.
        put(kPanelsGateThresh, -3000);
        put(kPanelsCompThresh, -2000);
        put(kPanelsCompOneKnob, 0);
        setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
        ASSERT_TRUE(gate->isVisible());
        ASSERT_TRUE(comp->isVisible());
    }

    // Presses on the graph base, waits out the press timer (the grab), then
    // moves by each offset in turn and releases at the last one.
    void drag(Widget_SelChModuleGateComp* panel, QPoint at, std::initializer_list<QPoint> moves)
    {
        QWidget* base = panel->graphBase();
        QTest::mousePress(base, Qt::LeftButton, Qt::NoModifier, at);
        // Until the press timer has run out the handle is not grabbed and moves would not count as
        // a drag. The wait ends as soon as the timer stops; 20 seconds is just the upper limit for
        // a slow machine.
        ASSERT_TRUE(QTest::qWaitFor([panel] { return !panel->isPressTimerRunning(); }, 20000));
        ASSERT_TRUE(panel->thresholdHandle()->isHandled());
        QPoint last = at;
        for (const QPoint& d : moves) {
            // Each offset counts from the press point, not from the previous move, so {3,0}
            // followed by {5,0} ends 5 pixels away and not 8.
            last = at + d;
            // A move event has no button that changed, hence NoButton, while the held left button
            // has to appear in the buttons mask for the move to be part of a drag.
            QMouseEvent move(QEvent::MouseMove, last, base->mapToGlobal(last), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(base, &move);
            deliver();
            // One threshold is recorded per move, after delivery. The list is not cleared between
            // drags, so indices from 0 match the first drag of a test only. For the compressor it
            // holds the threshold even when one-knob mode sends the drag to the depth.
            moved.push_back(get(panel == gate ? kPanelsGateThresh : kPanelsCompThresh));
        }
        QTest::mouseRelease(base, Qt::LeftButton, Qt::NoModifier, last);
        deliver();
    }
    // The raw threshold the curve's x scale gives for a handle centre.
    std::int32_t expectedAt(Widget_SelChModuleGateComp* panel, QPoint centre, int scaling)
    {
        // The centre is in graph base coordinates and the curve starts 6 pixels lower, so 6 is
        // taken off y to get curve coordinates. The level found there times the scaling gives the
        // raw value as stored in memory.
        return panel->curve()->inputLevelAt(QPointF(centre.x(), centre.y() - 6)) * scaling;
    }

    Widget_SelChModuleGate* gate = nullptr;
    Widget_SelChModuleComp* comp = nullptr;
    std::vector<std::int32_t> moved;
};

TEST_F(DynamicsPanels, LayoutNamesAndBindings)
{
    EXPECT_EQ(gate->geometry(), QRect(553, 0, 244, 212));
    // The compressor sits right below the gate with a gap of 2 pixels: 0 + 212 + 2 = 214.
    EXPECT_EQ(comp->geometry(), QRect(553, 214, 244, 212));
    EXPECT_EQ(gate->viewName(), QStringLiteral("View_SelChGate"));
    EXPECT_EQ(comp->viewName(), QStringLiteral("View_SelChComp"));
    const char* gateTexts[] = {"THRESH", "RANGE", "ATTACK", "HOLD", "DECAY"};
    ASSERT_EQ(gate->labels().size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(gateTexts[i]);
        Widget_ParameterLabel* label = gate->labels().at(i);
        EXPECT_EQ(label->objectName(), QStringLiteral("Widget_SelChModuleGate_") + QLatin1String(gateTexts[i]));
        EXPECT_EQ(label->text(), QLatin1String(gateTexts[i]));
        // With a pitch of 41 and a height of 39 the labels start at 8, 49, 90, 131 and 172. The
        // last one ends at 211, just inside the panel height of 212.
        EXPECT_EQ(label->geometry(), QRect(190, 8 + 41 * i, 54, 39));
        EXPECT_NE(label->modelData(0), nullptr);
    }
    EXPECT_EQ(gate->labels().at(0)->intValue(0), -3000);
    EXPECT_EQ(comp->labels().at(4)->objectName(), QStringLiteral("Widget_SelChModuleComp_O.GAIN"));
    ASSERT_NE(gate->thresholdHandle(), nullptr);
    EXPECT_EQ(gate->thresholdHandle()->objectName(), QStringLiteral("Thresh_Widget_SelChModuleGate"));
    EXPECT_EQ(gate->thresholdHandle()->size(), QSize(72, 45));
    EXPECT_EQ(gate->graphBase()->geometry(), QRect(5, 52, 150, 160));
    EXPECT_EQ(gate->meterRect(), QRect(164, 63, 6, 145));
    // This QRect constructor takes two inclusive corners, so the curve is 150 wide and 149 high,
    // not 149 by 154.
    EXPECT_EQ(gate->curve()->geometry(), QRect(QPoint(0, 6), QPoint(149, 154)));
    EXPECT_NE(comp->oneKnobButton(), nullptr);

    // The handle's centre sits on the curve's threshold point.
    const QPointF t = gate->curve()->thresholdPoint();
    // Half of the 72 by 45 handle, with 22.5 cut to 22. The 6 added to y below is the curve's
    // offset inside the graph base, and the tolerance of 1 absorbs the rounding to whole pixels.
    const QPoint c = gate->thresholdHandle()->pos() + QPoint(36, 22);
    EXPECT_NEAR(c.x(), t.x(), 1.0);
    EXPECT_NEAR(c.y(), t.y() + 6, 1.0);
    EXPECT_FALSE(gate->grab().isNull());
    EXPECT_FALSE(comp->grab().isNull());
}

// Focus and the selected-module value drive each other: focusing a label writes its panel's
// number, 6 for the gate and 7 for the compressor, and writing the number gives focus back to the
// label that panel remembered.
TEST_F(DynamicsPanels, CompressorLabelTakesTheFocusAndSixGivesItBackToTheGateLabel)
{
    Widget_ParameterLabel* range = gate->labels().at(1);
    range->setFocus(Qt::OtherFocusReason);
    deliver();
    EXPECT_EQ(selectedModule(), 6);
    comp->labels().at(1)->setFocus(Qt::OtherFocusReason);
    deliver();
    EXPECT_EQ(selectedModule(), 7);
    EXPECT_FALSE(range->hasFocus());
    // The value is written straight to the model, with no widget touched, so the returning focus
    // can come only from the panel reacting to the change.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    EXPECT_TRUE(range->hasFocus());
    EXPECT_EQ(comp->lastFocusName(), QStringLiteral("Widget_SelChModuleComp_RATIO"));

    // Nothing remembered: the threshold handle takes the focus instead.
    // (a second gate panel on the view, which the view does not manage)
    auto* fresh = new Widget_SelChModuleGate(host);
    // As the view does not manage this panel, the test has to place it, show it and give it a
    // channel itself. It must be visible, since a hidden widget cannot hold the focus checked
    // below.
    fresh->setGeometry(Widget_SelChModuleAbstract::panelRect(Widget_SelChModuleAbstract::kModuleGate));
    fresh->show();
    (void)fresh->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    EXPECT_EQ(fresh->restoreChildFocus(), 0u);
    EXPECT_TRUE(fresh->thresholdHandle()->hasFocus());
}

TEST_F(DynamicsPanels, GateDragOfThreePixelsDoesNothingFivePixelsWritesTheThreshold)
{
    const int scaling = gate->modelData(Widget_SelChModuleGate::kSlotThreshold)->getScaling();
    ASSERT_GT(scaling, 0);
    // Taken before the drag, because the handle moves with the value and the expected position is
    // start plus offset.
    const QPoint start = gate->thresholdHandle()->pos();
    const QPoint at(20, 120);  // anywhere on the graph grabs the handle
    drag(gate, at, {QPoint(3, 0), QPoint(0, -3), QPoint(5, 0)});
    // A failed grab ends drag() early but not this test, so the size is checked before the list is
    // indexed.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0], -3000);
    EXPECT_EQ(moved[1], -3000);
    // QRect::center() halves the sum of the inclusive edges, so a handle at x 10 has its centre at
    // (10 + 81) / 2 = 45, which is 35 pixels in and not 36. The comparison is exact, so a
    // different rounding here could shift the expected level.
    const std::int32_t expected = expectedAt(gate, QRect(start + QPoint(5, 0), QSize(72, 45)).center(), scaling);
    EXPECT_EQ(moved[2], expected);
    EXPECT_NE(moved[2], -3000);
    EXPECT_EQ(get(kPanelsGateThresh), expected);
    // Once moving, small steps count too, and the handle follows the value.
    EXPECT_FALSE(gate->thresholdHandle()->isHandled());
    // Release ends the grab, yet the handle keeps the focus and goes on blinking, ready for the
    // panel knob.
    const QPointF t = gate->curve()->thresholdPoint();
    EXPECT_NEAR(gate->thresholdHandle()->x() + 36, t.x(), 1.0);
    EXPECT_TRUE(gate->thresholdHandle()->hasFocus());
    EXPECT_TRUE(gate->isBlinking());

    // A drag far off the graph is clamped by the parameter, never a crash.
    drag(gate, at, {QPoint(-400, 0)});
    ModelFramework::IModelData* data = gate->modelData(Widget_SelChModuleGate::kSlotThreshold);
    // The limits are read from the model data, so the check holds whatever range the parameter
    // has.
    EXPECT_EQ(get(kPanelsGateThresh), data->getMinimum().toInt());
    drag(gate, at, {QPoint(4000, 0)});
    EXPECT_EQ(get(kPanelsGateThresh), data->getMaximum().toInt());
}

TEST_F(DynamicsPanels, KnobOnTheFocusedHandleStepsTheThreshold)
{
    gate->thresholdHandle()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(gate->thresholdHandle()->hasFocus());
    EXPECT_EQ(gate->blinkHandle(), gate->thresholdHandle());
    EXPECT_TRUE(gate->isBlinking());

    UIWidgets::HUIEncoderEvent up = PanelsTest::encoderTurn(2);
    QCoreApplication::sendEvent(gate->thresholdHandle(), &up);
    deliver();
    const std::int32_t afterTurn = get(kPanelsGateThresh);
    // Only the direction is checked, since the step size belongs to the parameter.
    EXPECT_GT(afterTurn, -3000);

    // Pushed, the first turn marks pushed-and-turned; the threshold steps anyway.
    UIWidgets::HUIButtonEvent push = PanelsTest::buttonEvent(PanelsTest::panelKey(8), true);
    QCoreApplication::sendEvent(gate->thresholdHandle(), &push);
    // The push state goes from 0 to 1 on the push, to 2 on the first turn while pushed, and back
    // to 0 on release.
    EXPECT_EQ(gate->knobPushState(), 1);
    UIWidgets::HUIEncoderEvent down = PanelsTest::encoderTurn(-1);
    QCoreApplication::sendEvent(gate->thresholdHandle(), &down);
    EXPECT_EQ(gate->knobPushState(), 2);
    deliver();
    EXPECT_LT(get(kPanelsGateThresh), afterTurn);
    UIWidgets::HUIButtonEvent release = PanelsTest::buttonEvent(PanelsTest::panelKey(8), false);
    QCoreApplication::sendEvent(gate->thresholdHandle(), &release);
    EXPECT_EQ(gate->knobPushState(), 0);

    // Another control turning does not step it.
    const std::int32_t before = get(kPanelsGateThresh);
    // The extra arguments make the turn come from a different control than the default one used
    // above, so the focused handle must ignore it although the event reaches it.
    UIWidgets::HUIEncoderEvent other = PanelsTest::encoderTurn(3, 1, 5);
    QCoreApplication::sendEvent(gate->thresholdHandle(), &other);
    deliver();
    EXPECT_EQ(get(kPanelsGateThresh), before);

    // Focus leaving stops the blink.
    comp->labels().at(0)->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(gate->blinkHandle(), nullptr);
    EXPECT_FALSE(gate->isBlinking());
}

// Switching on goes through a confirmation view and leaves the value alone, while switching off
// writes 0 directly. With one-knob on, the same handle drag writes the depth instead of the
// threshold.
TEST_F(DynamicsPanels, OneKnobOnAsksFirstOffActsAtOnceAndTheHandleWritesTheDepth)
{
    UIWidgets::PAButton* button = comp->oneKnobButton();
    ASSERT_NE(button, nullptr);
    // The gate is selected first so that the click can be seen to move the selection to the
    // compressor.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    QTest::mouseClick(button, Qt::LeftButton);
    deliver();
    settle();
    EXPECT_EQ(get(kPanelsCompOneKnob), 0);
    EXPECT_EQ(button->state(), 0);
    EXPECT_EQ(selectedModule(), 7);
    // This must stop the test on failure, because the next statement calls back() on the list.
    ASSERT_EQ(viewLogs()[QStringLiteral("View_ConfirmCompOneKnob")].opened.size(), 1u);
    const QString target =
        viewLogs()[QStringLiteral("View_ConfirmCompOneKnob")].opened.back().value(QStringLiteral("_ModelAdrs")).toString();
    EXPECT_TRUE(target.endsWith(QStringLiteral("Comp:0/Bank:0/OneKnob:0/On:0"))) << target.toStdString();

    // The confirmation writes 1: the labels go dim and a drag writes the depth.
    put(kPanelsCompOneKnob, 1);
    EXPECT_TRUE(comp->isOneKnob());
    for (Widget_ParameterLabel* label : comp->labels()) {
        EXPECT_FALSE(label->isEnabled());
    }
    // Depth starts at 0 so that the drag to the left, towards a lower threshold, has to raise it
    // to pass.
    put(kPanelsCompDepth, 0);
    const std::int32_t threshold = get(kPanelsCompThresh);
    drag(comp, QPoint(60, 60), {QPoint(-30, 0)});
    EXPECT_EQ(get(kPanelsCompThresh), threshold);
    EXPECT_GT(get(kPanelsCompDepth), 0);
    std::int32_t expectedDepth = -1;
    const int scaling = comp->modelData(Widget_SelChModuleComp::kSlotThreshold)->getScaling();
    // An x of -1000 lies far left of the graph and stands for its low end. The depth for that
    // level is compared with the depth for a threshold of 0, which proves the direction of the
    // mapping without fixing its numbers.
    ASSERT_EQ(comp->depthForThreshold(comp->curve()->inputLevelAt(QPointF(-1000, 0)) * scaling, expectedDepth), 0u);
    std::int32_t shallow = -1;
    ASSERT_EQ(comp->depthForThreshold(0, shallow), 0u);
    EXPECT_GT(expectedDepth, shallow);  // a lower threshold is a deeper setting

    // Off acts at once, without asking.
    QTest::mouseClick(button, Qt::LeftButton);
    deliver();
    settle();
    EXPECT_EQ(get(kPanelsCompOneKnob), 0);
    // Still one entry, the one from switching on, so the second click opened no further view.
    EXPECT_EQ(viewLogs()[QStringLiteral("View_ConfirmCompOneKnob")].opened.size(), 1u);
    for (Widget_ParameterLabel* label : comp->labels()) {
        EXPECT_TRUE(label->isEnabled());
    }
}

TEST_F(DynamicsPanels, WithoutTheProcessingRightTheOneKnobSwitchStays)
{
    MMSFUNC::installUserLevelImplsForQZ();
    // Mix 3 without the processing group (bit 4).
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(~(std::uint32_t{1} << 4)),
                         {0, 0, 0, 3, 0}),
              0u);
    ASSERT_EQ(ZorvanUserLevel::initialize(), 0u);
    PanelsTest::RaisedWarnings warnings;
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 3);
    // Confirms that clearing bit 4 really took the right away for this mix; otherwise the clicks
    // below would test the permitted path.
    ASSERT_FALSE(ZorvanUserLevelFacade().isChannelOperationPermitted(mix, 4));
    setChannel(mix);
    ASSERT_TRUE(comp->isVisible());
    const QString oneKnob = QStringLiteral("/Mixing/Mix:3/Comp:0/Bank:0/OneKnob:0/On:0");

    // Both states matter because they take different paths when permitted: from 0 the click asks
    // first, from 1 it writes at once. Denied, neither may change the value or the button.
    for (std::int32_t state : {0, 1}) {
        SCOPED_TRACE(state);
        put(oneKnob, state);
        QTest::mouseClick(comp->oneKnobButton(), Qt::LeftButton);
        deliver();
        settle();
        EXPECT_EQ(get(oneKnob), state);
        EXPECT_EQ(comp->oneKnobButton()->state(), state);
    }
    // One warning for each of the two clicks. No confirmation was opened either, so a denied click
    // from state 0 stops before it asks.
    EXPECT_EQ(warnings.raised["WMID_PERMISSION_DENIED"], 2);
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_ConfirmCompOneKnob")].opened.empty());

    (void)ZorvanUserLevel::finalize();
    // Takes out the makers installed at the start, so that tests run later in the same process do
    // not inherit them.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

TEST_F(DynamicsPanels, MetersReadTheChannelAndAStereoMarksTheLargerLevel)
{
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // The second input block reads after the first, as strips and thumbnails
    // do (its channels have no dynamics on this model, so the host would
    // hide the panel; the mapping is the panel's own).
    ASSERT_EQ(comp->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput2, 1)), 0u);
    // The second block continues the numbering of the first, so index 1 lands on the input count
    // plus 1; with 32 inputs that would be element 33.
    const auto second = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 1);
    EXPECT_EQ(comp->meter()->accessor().element, second);
    EXPECT_EQ(comp->meter()->accessor().meterPoint, 20);
    ASSERT_NE(comp->levelSource(), nullptr);
    EXPECT_EQ(comp->levelSource()->element, second);
    EXPECT_EQ(comp->levelSource()->meterPoint, 19);
    // A mono channel has a single level source. The second one exists for stereo, where the two
    // sides are elements 0 and 1 of the same bank.
    EXPECT_EQ(comp->levelSource2(), nullptr);

    const ZorvanChInfo stereo(ZorvanChInfo::kStereo, 0);
    ASSERT_TRUE(stereo.isValid());
    setChannel(stereo);
    ASSERT_TRUE(comp->isVisible());
    ASSERT_NE(comp->levelSource(), nullptr);
    ASSERT_NE(comp->levelSource2(), nullptr);
    EXPECT_EQ(comp->levelSource()->element, 0u);
    EXPECT_EQ(comp->levelSource2()->element, 1u);
    const std::uint32_t bank = comp->levelSource()->bank;
    ASSERT_NE(bank, static_cast<std::uint32_t>(METER_ID_NONE));
    // The pool holds levels shifted up by 126, so 86 reads as -40 and 114 as -12. The larger of
    // the two, -12, becomes the mark.
    ASSERT_EQ(pool.setLevelValue(bank, 0, 126 - 40, false), 0u);
    ASSERT_EQ(pool.setLevelValue(bank, 1, 126 - 12, false), 0u);
    ASSERT_EQ(comp->updateMeters(), 0u);
    EXPECT_EQ(comp->levelMark(), -12);
    EXPECT_EQ(comp->curve()->level(), -12);
    // Now the first side is the louder one, -3 against -12, which shows that the panel compares
    // both sides and does not simply take the second.
    ASSERT_EQ(pool.setLevelValue(bank, 0, 126 - 3, false), 0u);
    ASSERT_EQ(comp->updateMeters(), 0u);
    EXPECT_EQ(comp->curve()->level(), -3);

    // A kind without a gain-reduction meter keeps the previous source.
    const std::int32_t grType = comp->meter()->accessor().meterType;
    EXPECT_EQ(grType, 7);
    EXPECT_EQ(Widget_SelChModuleGateComp::grMeterTypeForKind(ZorvanChInfo::kStIn),
              Widget_SelChModuleGateComp::kNoMeterType);
    // A number that is no known kind gets the same answer as a kind without a meter, so callers
    // have one value to test for.
    EXPECT_EQ(Widget_SelChModuleGateComp::levelMeterTypeForKind(99), Widget_SelChModuleGateComp::kNoMeterType);
    (void)comp->setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    EXPECT_EQ(comp->meter()->accessor().meterType, 7);
    EXPECT_FALSE(comp->grab().isNull());
}

}  // namespace
