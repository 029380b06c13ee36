// The PEQ panel of the selected channel on the QZ6 memory, in a test view at
// the overview's PEQ rectangle: handles dragged with the mouse, pinched with
// synthetic touch events, the panel knob and Shift delivered as panel events,
// asserted on the EQ parameters, KnobAssign, the band selection and the
// Shift lamp in memory.
#include "selch_panel_test_support.h"

#include "SelChModule/Widget_SelChModuleEQ.h"
#include "SelChModule/ZorvanEQPageOps.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>
#include <QTouchEvent>

#include <memory>

namespace {

using namespace ZORVAN;

// In these tests 1 puts the panel knob on frequency, 2 on gain, 3 on Q while the knob is pushed
// and turned, and 4 goes with OneKnob. setKnobAssign() refuses values outside 0 to 4.
constexpr const char* kKnobAssign = "/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0";
// Reads 1 while the gain of the focused band is off its default, and 0 once a held Shift has reset
// it.
constexpr const char* kShiftLed = "/ConsoleStatus/PanelLEDState:0/Shift:0";
constexpr const char* kModule = "/ConsoleStatus/GUI:0/Module:0";

// Builds a press or release for one panel control. The tests send control type 7 for Shift and 8
// for the push of the panel knob; 9 serves as a type the panel takes but ignores.
UIWidgets::HUIButtonEvent panelButton(std::uint32_t controlType, bool press)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, controlType, 0, 0);
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    return UIWidgets::HUIButtonEvent(id, press ? t.buttonPress : t.buttonRelease);
}

// A mouse event sent straight to the graph (the handles let the mouse through).
void graphMouse(QWidget* graph, QEvent::Type type, const QPoint& pos)
{
    // Follows Qt's convention for mouse events: a release no longer lists its own button as held,
    // and a move has no causing button although the left one is still down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // sendEvent() does no hit testing, so pos must already be in the graph's coordinates. The
    // callers pass centres taken from the handles' geometry().
    QMouseEvent ev(type, pos, graph->mapToGlobal(pos), button, held, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(graph, &ev);
}

// Uses control type 8, the same as the knob push in panelButton(8), so a push and a turn reach the
// handle as one control.
UIWidgets::HUIEncoderEvent knobTurn(int delta, bool shift = false)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    return UIWidgets::HUIEncoderEvent(id, delta, 1, shift);
}

// Each test calls make() first, since the other helpers work on the panel and address prefix that
// it sets. Changes go in as events or memory writes, and results are read back from memory or from
// the panel's accessors.
class PeqPanelTest : public PanelsTest::PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsTest::PanelsFixture::SetUp();
        show();
    }
    void TearDown() override
    {
        // The pointer is cleared before the base class tears down, so nothing here can reach the
        // panel after that.
        panel = nullptr;
        PanelsTest::PanelsFixture::TearDown();
    }
    // A panel at the overview's PEQ rectangle, showing channel (kind, index).
    void make(std::int32_t kind, std::int32_t index)
    {
        panel = panelOf<Widget_SelChModuleEQ>(Widget_SelChModuleAbstract::kModulePEQ);
        ASSERT_NE(panel, nullptr);
        // QRect built from two points includes both corners, so the panel is 550 - 108 + 1 = 443
        // wide and 425 - 91 + 1 = 335 high.
        ASSERT_EQ(panel->geometry(), QRect(QPoint(108, 91), QPoint(550, 425)));
        channel = ZorvanChInfo(kind, index);
        // address(), writeEq() and readEq() all start from this prefix, so it has to be set before
        // the first of them is used and again when the channel changes.
        prefix = QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)) + QLatin1String("/PEQ:0");
        setChannel(channel);
        ASSERT_TRUE(panel->isVisible());
        // The two middle bands apart (both start at 1 kHz).
        writeEq("/Bank:0/Band:0/Frequency:0", 4000);
        // Band:0 belongs to the handle LM and Band:1 to HM. At equal frequencies a press at the
        // centre of one could land on the other.
        writeEq("/Bank:0/Band:1/Frequency:0", 25000);
        write(kModule, HVariant(std::int32_t(3)));
        settle();
    }
    // Returns a temporary byte array; its constData() is valid only until the end of the full
    // expression, so callers use it inside the call and don't store the pointer.
    QByteArray address(const char* rest) const { return (prefix + QLatin1String(rest)).toLatin1(); }
    void writeEq(const char* rest, std::int32_t v) { write(address(rest).constData(), HVariant(v)); }
    std::int32_t readEq(const char* rest) { return read(address(rest).constData()); }
    UIWidgets::PAButton* handle(const char* name) { return panel->handleNamed(QLatin1String(name)); }
    // Searches all descendants by object name and gives null when there is none, unlike handle(),
    // which asks the panel itself.
    QWidget* child(const char* name) { return panel->findChild<QWidget*>(QLatin1String(name)); }
    // Tests the widget's own hidden flag, not isVisible(), which also depends on the parents. A
    // name that matches no child counts as not shown, so a false result alone doesn't prove that
    // the child exists.
    bool shown(const char* name)
    {
        QWidget* w = child(name);
        return w != nullptr && !w->isHidden();
    }
    // Focuses a handle as a tap would: press and release at its centre.
    void tap(const char* name)
    {
        // A tap on a handle that already has the focus also toggles the knob between frequency and
        // gain, so a second tap on the same handle is not neutral.
        const QPoint c = handle(name)->geometry().center();
        graphMouse(panel->graph(), QEvent::MouseButtonPress, c);
        graphMouse(panel->graph(), QEvent::MouseButtonRelease, c);
        (void)gui->onMemoryChangedEvent();
    }
    // Snapshot of every EQ parameter of the channel.
    std::vector<std::int32_t> eqValues()
    {
        // The order is fixed, so two snapshots compare element by element: 4 bands with 4 values
        // each, then 4 switches and filter values, 20 in all. The HPF frequency is not among them,
        // which lets the HP drag test expect an equal list while that one value changes.
        std::vector<std::int32_t> out;
        for (const char* band : {"/Bank:0/BandL:0", "/Bank:0/Band:0", "/Bank:0/Band:1", "/Bank:0/BandH:0"}) {
            for (const char* p : {"/Type:0", "/Frequency:0", "/Gain:0", "/Q:0"}) {
                out.push_back(read((prefix + QLatin1String(band) + QLatin1String(p)).toLatin1().constData()));
            }
        }
        for (const char* p : {"/On:0", "/Bank:0/HPF:0/On:0", "/Bank:0/LPF:0/On:0", "/Bank:0/LPF:0/Frequency:0"}) {
            out.push_back(readEq(p));
        }
        return out;
    }
    void touch(QEvent::Type type, std::initializer_list<QPointF> points, Qt::TouchPointState state)
    {
        // Static, so that one touch device is registered with Qt on the first call and shared by
        // later calls and tests.
        static QTouchDevice* device = QTest::createTouchDevice();
        QList<QTouchEvent::TouchPoint> list;
        // Ids follow the order of the points from 0, so a finger keeps its id between a begin and
        // an update only if the caller lists the fingers in the same order.
        int id = 0;
        for (const QPointF& p : points) {
            QTouchEvent::TouchPoint tp(id++);
            // Only the local position is filled in; scene and screen positions keep their
            // defaults, so the receiver has to work from pos().
            tp.setPos(p);
            tp.setState(state);
            list.append(tp);
        }
        QTouchEvent ev(type, device, Qt::NoModifier, state, list);
        (void)QCoreApplication::sendEvent(panel->graph(), &ev);
        (void)gui->onMemoryChangedEvent();
    }

    Widget_SelChModuleEQ* panel = nullptr;
    ZorvanChInfo channel;
    QString prefix;
};

TEST_F(PeqPanelTest, MonoShowsOnlyItsChildrenAndLpfFocusShowsOnlyF)
{
    make(12, 0);
    for (const char* name : {"LPFOn", "LP", "L", "H"}) {
        EXPECT_TRUE(shown(name)) << name;
    }
    for (const char* name : {"HPFOn", "OneKnobOn", "HP", "LM", "HM"}) {
        EXPECT_FALSE(shown(name)) << name;
    }
    writeEq("/Bank:0/LPF:0/On:0", 1);
    tap("LP");
    EXPECT_EQ(panel->focusedHandle(), handle("LP"));
    EXPECT_TRUE(shown("LabelF"));
    for (const char* name : {"LabelQ", "LabelG", "BandL_HPFOn", "BandH_LPFOn"}) {
        EXPECT_FALSE(shown(name)) << name;
    }
    // The number at the end of the address is the channel kind given to make(): 12 here, 3 for the
    // input channel in the tap test.
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:12"), 1);

    // An input channel shows its own set.
    make(3, 4);
    // The reverse of the mono case: the HPF and the middle bands appear, while LP and its switch,
    // shown for mono, are gone.
    for (const char* name : {"HPFOn", "OneKnobOn", "HP", "L", "LM", "HM", "H"}) {
        EXPECT_TRUE(shown(name)) << name;
    }
    EXPECT_FALSE(shown("LP"));
    EXPECT_FALSE(shown("LPFOn"));
}

TEST_F(PeqPanelTest, AMixLowBandInHpfModeShowsFAndItsSwitchAndSitsAtMidHeight)
{
    make(9, 1);
    // A gain well off zero, so that a handle still placed by its gain would miss the middle height
    // expected below.
    writeEq("/Bank:0/BandL:0/Gain:0", 900);
    writeEq("/Bank:0/BandL:0/Type:0", 2);
    tap("L");
    EXPECT_TRUE(shown("LabelF"));
    EXPECT_TRUE(shown("BandL_HPFOn"));
    EXPECT_FALSE(shown("LabelG"));
    EXPECT_FALSE(shown("LabelQ"));
    // The value is 129. With a height of 88 the bottom row is top + 87, so QRect::center() gives
    // top + 43, one less than 88 / 2 = 44; that is the -1.
    EXPECT_EQ(handle("L")->geometry().center().y(), 23 + 107 - 1);  // (88 / 2) rounds the centre up
}

TEST_F(PeqPanelTest, DraggingHpChangesOnlyTheHpfFrequency)
{
    make(3, 2);
    writeEq("/Bank:0/HPF:0/On:0", 1);
    writeEq("/Bank:0/HPF:0/Frequency:0", 800);
    // Precondition of the drag: if the count were zero, the test would stop here and not fail
    // later with a less clear message.
    ASSERT_GT(panel->hpfPixelCount(), 0);
    const std::vector<std::int32_t> before = eqValues();
    // Read back from memory and not taken as 800, so the comparison after the drag starts from the
    // value the memory really keeps.
    const std::int32_t hpfBefore = readEq("/Bank:0/HPF:0/Frequency:0");
    UIWidgets::PAButton* hp = handle("HP");
    const QPoint start = hp->geometry().center();
    const QPoint topLeft = hp->pos();
    graphMouse(panel->graph(), QEvent::MouseButtonPress, start);
    // The dragged handle is not expected right after the press, so the test waits for it.
    // qWaitFor() runs the event loop meanwhile, and moves sent earlier might not count as a drag.
    // The 20 seconds are an upper limit and cost time only on failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->draggedHandle() != nullptr; }, 20000));
    ASSERT_EQ(panel->draggedHandle(), hp) << qPrintable(panel->draggedHandle()->objectName()) << " "
                                          << start.x() << "," << start.y() << " "
                                          << panel->draggedHandle()->geometry().center().x();
    // The eighth step ends at start + (120, 80), the same point as the release below, so the
    // release adds no movement of its own.
    for (int step = 1; step <= 8; ++step) {
        graphMouse(panel->graph(), QEvent::MouseMove, start + QPoint(15 * step, 10 * step));
    }
    graphMouse(panel->graph(), QEvent::MouseButtonRelease, start + QPoint(120, 80));
    (void)gui->onMemoryChangedEvent();
    EXPECT_GT(readEq("/Bank:0/HPF:0/Frequency:0"), hpfBefore);
    EXPECT_EQ(eqValues(), before);
    EXPECT_EQ(hp->pos().y(), topLeft.y());  // vertical movement ignored
    EXPECT_GT(hp->pos().x(), topLeft.x());
    EXPECT_EQ(panel->draggedHandle(), nullptr);

    // A band moves on both axes: frequency and gain.
    const std::int32_t gain = readEq("/Bank:0/Band:0/Gain:0");
    UIWidgets::PAButton* lm = handle("LM");
    const QPoint c = lm->geometry().center();
    graphMouse(panel->graph(), QEvent::MouseButtonPress, c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->draggedHandle() == lm; }, 20000));
    // Widget y grows downwards, so 40 pixels up is -40 and must raise the gain.
    graphMouse(panel->graph(), QEvent::MouseMove, c + QPoint(0, -40));
    graphMouse(panel->graph(), QEvent::MouseButtonRelease, c + QPoint(0, -40));
    (void)gui->onMemoryChangedEvent();
    EXPECT_GT(readEq("/Bank:0/Band:0/Gain:0"), gain);
}

TEST_F(PeqPanelTest, TappingTheFocusedHandleTogglesFrequencyAndGain)
{
    make(3, 0);
    tap("LM");
    ASSERT_EQ(panel->focusedHandle(), handle("LM"));
    // Sets a known starting value, so that the two taps below must give 2 and then 1 again.
    write(kKnobAssign, HVariant(std::int32_t(1)));
    tap("LM");
    EXPECT_EQ(read(kKnobAssign), 2);
    tap("LM");
    EXPECT_EQ(read(kKnobAssign), 1);
    // Tapping another handle only focuses it.
    tap("HM");
    EXPECT_EQ(panel->focusedHandle(), handle("HM"));
    EXPECT_EQ(read(kKnobAssign), 1);
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3"), 4);
}

TEST_F(PeqPanelTest, TwoFingersTenPixelsApartStepABellQByMinusTwo)
{
    make(3, 1);
    tap("LM");
    ASSERT_TRUE(shown("LabelQ"));
    // The value is read back on the next line because the memory may keep something other than
    // what was written; all later comparisons use q0.
    writeEq("/Bank:0/Band:0/Q:0", 2000);
    const std::int32_t q0 = readEq("/Bank:0/Band:0/Q:0");

    // The first two-finger event sets the reference width, 200 - 100 = 100, and the update below
    // is measured against it.
    touch(QEvent::TouchBegin, {{100, 100}, {200, 100}}, Qt::TouchPointPressed);
    EXPECT_EQ(panel->pinchWidth(), 100);
    // The fingers are now 205 - 95 = 110 apart, ten more than before, which has to step Q by -2.
    touch(QEvent::TouchUpdate, {{95, 100}, {205, 100}}, Qt::TouchPointMoved);
    const std::int32_t q1 = readEq("/Bank:0/Band:0/Q:0");
    EXPECT_NE(q1, q0);
    EXPECT_EQ(panel->pinchWidth(), 110);

    // The same two steps through the value mapper give the same value.
    writeEq("/Bank:0/Band:0/Q:0", q0);
    // A bare widget bound to the same parameter supplies the model data and expression that the
    // mapper needs. Q was put back to q0 just before, so both ways start from the same value.
    UIWidgets::PAWidget probe(host);
    ASSERT_EQ(probe.setParameterName(QString::fromLatin1(address("/Bank:0/Band:0/Q:0")), 0, false), 0u);
    UIWidgets::ValueMapper mapper;
    ASSERT_FALSE(hlib_failed(mapper.step(probe.modelData(0), probe.expression(0), -2, 0, 2, 0)));
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(readEq("/Bank:0/Band:0/Q:0"), q1);

    // One or three fingers are not a pinch: nothing changes.
    writeEq("/Bank:0/Band:0/Q:0", q0);
    for (auto pts : {std::initializer_list<QPointF>{{100, 100}},
                     std::initializer_list<QPointF>{{100, 100}, {150, 100}, {300, 100}}}) {
        touch(QEvent::TouchUpdate, pts, Qt::TouchPointMoved);
        // -1 means that no pinch is in progress; the earlier width of 110 must be dropped and not
        // kept for a later event.
        EXPECT_EQ(panel->pinchWidth(), -1);
        touch(QEvent::TouchUpdate, pts, Qt::TouchPointMoved);
        EXPECT_EQ(readEq("/Bank:0/Band:0/Q:0"), q0);
    }
    // The end event still carries two points, yet it must leave no width behind.
    touch(QEvent::TouchEnd, {{100, 100}, {200, 100}}, Qt::TouchPointReleased);
    EXPECT_EQ(panel->pinchWidth(), -1);
}

TEST_F(PeqPanelTest, ShiftHeldResetsTheGainAndAShortShiftToggles)
{
    make(3, 3);
    // The default gain is 0, as the reset below shows, so 600 gives the lamp a reason to light and
    // the reset something to change.
    writeEq("/Bank:0/Band:1/Gain:0", 600);
    tap("HM");
    ASSERT_EQ(panel->focusedHandle(), handle("HM"));
    write(kKnobAssign, HVariant(std::int32_t(1)));
    (void)panel->modelValueChangedEvent(29, *panel->modelData(29));
    EXPECT_EQ(read(kShiftLed), 1);  // the gain is off its default

    // sendEvent() takes a pointer and leaves ownership with the caller, so the same press and
    // release objects can be sent a second time for the long press.
    auto press = panelButton(7, true);
    auto release = panelButton(7, false);
    (void)QCoreApplication::sendEvent(panel, &press);
    (void)QCoreApplication::sendEvent(panel, &release);
    // The release follows the press at once, which counts as short: the knob goes from 1 to 2 and
    // the gain is left alone.
    EXPECT_EQ(read(kKnobAssign), 2);
    EXPECT_EQ(readEq("/Bank:0/Band:1/Gain:0"), 600);

    (void)QCoreApplication::sendEvent(panel, &press);
    // State 2 is reached when Shift has been held long enough. The wait runs the event loop,
    // without which the hold timer could not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->shiftState() == 2; }, 20000));
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(readEq("/Bank:0/Band:1/Gain:0"), 0);
    (void)QCoreApplication::sendEvent(panel, &release);
    EXPECT_EQ(read(kKnobAssign), 2);  // held: no toggle
    EXPECT_EQ(read(kShiftLed), 0);
    EXPECT_FALSE(panel->isShiftTimerActive());

    // Other control types are taken and ignored.
    auto other = panelButton(9, true);
    // sendEvent() returns the receiver's result, so true shows that the panel took the event, and
    // state 0 that it did not start a Shift press.
    EXPECT_TRUE(QCoreApplication::sendEvent(panel, &other));
    EXPECT_EQ(panel->shiftState(), 0);
}

TEST_F(PeqPanelTest, PanelKnobStepsTheAssignedValueAndAPushTogglesIt)
{
    make(3, 5);
    tap("LM");
    UIWidgets::PAButton* lm = handle("LM");
    // Written after the tap, so the knob is known to be on frequency whatever focusing the handle
    // did to it.
    write(kKnobAssign, HVariant(std::int32_t(1)));
    const std::int32_t f0 = readEq("/Bank:0/Band:0/Frequency:0");
    // Knob events go to the focused handle, whereas Shift in the test above goes to the panel. The
    // one event object is reused for all three turns.
    auto turn = knobTurn(3);
    (void)QCoreApplication::sendEvent(lm, &turn);
    (void)gui->onMemoryChangedEvent();
    EXPECT_GT(readEq("/Bank:0/Band:0/Frequency:0"), f0);

    // Push and turn edits Q until release, then the knob is back on F.
    const std::int32_t q0 = readEq("/Bank:0/Band:0/Q:0");
    auto push = panelButton(8, true);
    auto up = panelButton(8, false);
    (void)QCoreApplication::sendEvent(lm, &push);
    (void)QCoreApplication::sendEvent(lm, &turn);
    (void)gui->onMemoryChangedEvent();
    EXPECT_NE(readEq("/Bank:0/Band:0/Q:0"), q0);
    // 3 holds only while the knob is pushed; the release must bring back the 1 from before the
    // push, and must not toggle, because the knob was turned.
    EXPECT_EQ(read(kKnobAssign), 3);
    (void)QCoreApplication::sendEvent(lm, &up);
    EXPECT_EQ(read(kKnobAssign), 1);

    // A push without turning toggles F and G.
    (void)QCoreApplication::sendEvent(lm, &push);
    (void)QCoreApplication::sendEvent(lm, &up);
    EXPECT_EQ(read(kKnobAssign), 2);
    const std::int32_t g0 = readEq("/Bank:0/Band:0/Gain:0");
    (void)QCoreApplication::sendEvent(lm, &turn);
    (void)gui->onMemoryChangedEvent();
    EXPECT_GT(readEq("/Bank:0/Band:0/Gain:0"), g0);

    // A knob assignment outside 0-4 is refused.
    EXPECT_EQ(panel->setKnobAssign(5), 0x80000000u);
    EXPECT_EQ(panel->setKnobAssign(-1), 0x80000000u);
    EXPECT_EQ(read(kKnobAssign), 2);
}

TEST_F(PeqPanelTest, OneKnobOnDisablesHandlesButHpInIntensity)
{
    make(3, 6);
    // The second argument is the length of the text, 9 for "Intensity" and 5 for "Vocal" and
    // "Bogus", so it has to change with the text.
    write(address("/Bank:0/OneKnob:0/Mode:0").constData(), HVariant("Intensity", 9));
    auto* oneKnob = qobject_cast<UIWidgets::PAButton*>(child("OneKnobOn"));
    ASSERT_NE(oneKnob, nullptr);
    // Works the switch itself, not the On parameter, so the path from button to memory is covered
    // as well.
    ASSERT_EQ(oneKnob->pressExternal(), 0u);
    ASSERT_EQ(oneKnob->releaseExternal(), 0u);
    (void)gui->onMemoryChangedEvent();
    ASSERT_EQ(readEq("/Bank:0/OneKnob:0/On:0"), 1);
    for (const char* name : {"LP", "L", "LM", "HM", "H"}) {
        EXPECT_FALSE(handle(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(handle("HP")->isEnabled());
    EXPECT_TRUE(shown("OneKnobBase"));
    EXPECT_FALSE(shown("ManualBase"));
    // OneKnob takes over the knob: the assignment becomes 4, the handles lose the focus and the
    // slider gets it.
    EXPECT_EQ(read(kKnobAssign), 4);
    EXPECT_EQ(panel->focusedHandle(), nullptr);
    EXPECT_TRUE(child("OneKnobSlider")->hasFocus());

    // Touching a disabled handle shakes the switch and changes nothing.
    const std::vector<std::int32_t> before = eqValues();
    // The centre is still valid for a disabled handle because the press goes to the graph, which
    // has to find the handle itself.
    const QPoint c = handle("LM")->geometry().center();
    graphMouse(panel->graph(), QEvent::MouseButtonPress, c);
    graphMouse(panel->graph(), QEvent::MouseButtonRelease, c);
    EXPECT_EQ(panel->shakeAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(eqValues(), before);

    // "Vocal" disables every handle and the HPF switch; an unknown mode
    // text disables the handles and leaves the switch alone.
    write(address("/Bank:0/OneKnob:0/Mode:0").constData(), HVariant("Vocal", 5));
    EXPECT_FALSE(handle("HP")->isEnabled());
    EXPECT_FALSE(child("HPFOn")->isEnabled());
    write(address("/Bank:0/OneKnob:0/Mode:0").constData(), HVariant("Bogus", 5));
    EXPECT_FALSE(handle("HP")->isEnabled());
    EXPECT_TRUE(child("HPFOn")->isEnabled());

    // Off again: the manual tools return and the handles are usable.
    writeEq("/Bank:0/OneKnob:0/On:0", 0);
    EXPECT_TRUE(shown("ManualBase"));
    for (UIWidgets::PAButton* h : {handle("L"), handle("HP"), handle("H")}) {
        EXPECT_TRUE(h->isEnabled());
    }
    // Only leaving 4 is required here; which value replaces it is left open.
    EXPECT_NE(read(kKnobAssign), 4);
}

TEST_F(PeqPanelTest, GraphFollowsTheParametersAndTheFootAlternatesInTheEditor)
{
    make(3, 7);
    writeEq("/On:0", 0);
    writeEq("/Bank:0/HPF:0/On:0", 1);
    // Parameter writes only mark the graph as out of date. renderGraphCache() does the drawing and
    // clears the mark, so it has to run before the curves are read.
    ASSERT_TRUE(panel->isGraphDirty());
    ASSERT_EQ(panel->renderGraphCache(), 0u);
    using Drawn = std::vector<ZorvanPEQGraph::DrawnCurve>;
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments. With the EQ off two curves are drawn, with it on just one.
    EXPECT_EQ(panel->responseGraph().drawnCurves(), (Drawn{{1, 2}, {0, 0}}));
    writeEq("/On:0", 1);
    ASSERT_EQ(panel->renderGraphCache(), 0u);
    EXPECT_EQ(panel->responseGraph().drawnCurves(), (Drawn{{0, 2}}));
    EXPECT_FALSE(panel->isGraphDirty());

    // A press in the empty foot area advances the foot mode.
    const int before = panel->footMode();
    graphMouse(panel->graph(), QEvent::MouseButtonPress, QPoint(420, 260));
    graphMouse(panel->graph(), QEvent::MouseButtonRelease, QPoint(420, 260));
    // There are three foot modes, so the last wraps round: from 2 the press leads to (2 + 1) % 3 =
    // 0. Press and release together advance it once.
    EXPECT_EQ(panel->footMode(), (before + 1) % 3);
}

}  // namespace
