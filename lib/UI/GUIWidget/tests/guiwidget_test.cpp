/*
 * Drives the widgets with synthetic mouse, keyboard and panel events and checks what they write
 * to, and read from, a loaded parameter memory. Most tests follow one path: make a widget under a
 * root bound to that memory, tie a slot to an address with setParameterName(), show the root, send
 * events, then read the address back. The events are sent synchronously, so results can be checked
 * on the next line; where a change has to be delivered to widgets later, memory.process() does it.
 * One fixture offers a bare root for single widgets, the other opens a complete view through a GUI
 * system. Widgets belong to their Qt parent, and tests delete one by hand where it must go before
 * a local object it calls.
 */
#include "gui_gallery_table.h"
#include "gui_test_support.h"

#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_PADial.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "gui_PAList.h"
#include "gui_PAMeter.h"
#include "gui_PAScrollArea.h"
#include "gui_PASlider2.h"
#include "gui_PATable.h"
#include "gui_PAWidgetFactory.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its name, hence the C linkage. Leaks whose allocation stack
    // passes through the named library are left out of the report; all others still fail the run.
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace UIWidgets;

// Each test gets its own memory and root. Members are destroyed in reverse order, so the root and
// the widgets still parented to it go first, while the models they are bound to still exist.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        // A fatal failure in SetUp() makes googletest skip the test body, so no test works on a
        // memory that did not load.
        ASSERT_EQ(memory.loadResult, 0u);
        (void)root.setModels(&memory.models, &memory.expressions);
        // Set before a test adds children, because some of them take their size from the parent
        // when they are made.
        root.resize(800, 480);
    }
    void show() { root.show(); }
    std::int32_t mem(const char* address) { return memory.readInt(address); }

    // Here for its initializer: members are initialized in declaration order, so the application
    // exists before root, and a QWidget cannot be constructed without one. The comparison itself
    // is true for any reference; keep this member first.
    bool appReady = &GuiTest::app() != nullptr;
    GuiTest::Memory memory;
    PAWidget root;
};

// A pointer move with the left button held, delivered to the widget.
void dragTo(QWidget* widget, const QPoint& point)
{
    // In a move event no button changes state, so the button argument is NoButton and the held one
    // goes into the buttons mask. The point is local to the widget and may lie outside it, as it
    // does in Qt while a pressed widget holds the mouse.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Builds a panel id from its kind and type and leaves the other fields 0. Button and touch events
// use it too, so that they carry the same id as the encoder they belong to.
PanelId encoderId(int kind, std::uint32_t type)
{
    PanelId id;
    (void)id.set(kind, 0, type, 0, 0);
    return id;
}

// ---------------------------------------------------------------------------
// Buttons

TEST_F(WidgetTest, CycleButtonWalksItsStates)
{
    // A button of type 4 moves one state on with each click and writes that state's value to the
    // bound parameter.
    auto* b = new PAButton(&root, 4, QStringLiteral("TYPE"), 0);
    b->setGeometry(0, 0, 80, 40);
    // The values equal the state indices, so the numbers read from memory name the state directly.
    for (std::uint32_t v = 0; v < 3; ++v) {
        (void)b->addState(HVariant(v), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr);
    }
    ASSERT_EQ(b->setParameterName(QString::fromUtf8(GuiGallery::kTypeAddress), 0, true), 0u);
    show();
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        seen.push_back(mem(GuiGallery::kTypeAddress));
    }
    // The third click wraps from the last state to 0, and the fourth shows that the cycle goes on
    // from there.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 0, 1}));
}

// A press ends with either released or cancelled, not both. The button is 200 by 200 so that the
// pointer stays inside it and only the distance from the press can cancel.
TEST_F(WidgetTest, PushButtonDraggedAwayIsCancelled)
{
    auto* b = new PAButton(&root, 2, QStringLiteral("PUSH"), 0);
    b->setGeometry(0, 0, 200, 200);
    (void)b->addState(HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr);
    show();
    QSignalSpy pressed(b, &PAButton::pressed);
    QSignalSpy cancelled(b, &PAButton::cancelled);
    QSignalSpy released(b, &PAButton::released);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // 20 pixels from the press at x = 10 are still tolerated.
    dragTo(b, QPoint(30, 10));
    EXPECT_EQ(cancelled.count(), 0);
    // 35 pixels are too far. The cancel is sent during this move, and the mouse release that
    // follows must stay silent.
    dragTo(b, QPoint(45, 10));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(45, 10));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(released.count(), 0);
    // The next press and release pair up again.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(released.count(), 1);
}

// A state change is first put to the confirmStateChange handlers. A refusal must leave both the
// memory and the stateChanged signal untouched, and must not block the next click.
TEST_F(WidgetTest, VetoedStateChangeLeavesTheParameter)
{
    auto* b = new PAButton(&root, 0, QStringLiteral("ON"), 0);
    b->setGeometry(0, 0, 80, 40);
    (void)b->addState(HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr);
    (void)b->addState(HVariant(std::uint32_t{1}), 0, "#FFFFFF", nullptr, nullptr, 1, "#FFFF00", nullptr);
    ASSERT_EQ(b->setParameterName(QString::fromUtf8(GuiGallery::kOnAddress), 0, true), 0u);
    show();
    // The loaded value is the starting point: an accepted click toggles it from 1 to 0.
    ASSERT_EQ(mem(GuiGallery::kOnAddress), 1);
    bool accept = false;
    // A connection to a functor without a context object is direct, so ok is filled in before the
    // emit returns. The lambda captures accept by reference, which lets the second click get a
    // different answer.
    QObject::connect(b, &PAButton::confirmStateChange, [&accept](PAButton*, bool& ok) { ok = accept; });
    QSignalSpy changed(b, &PAButton::stateChanged);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(mem(GuiGallery::kOnAddress), 1);
    EXPECT_EQ(changed.count(), 0);
    accept = true;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(mem(GuiGallery::kOnAddress), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(WidgetTest, TwoSourcesPressOnceAndUnboundButtonsHaveNoState)
{
    auto* b = new PAButton(&root, 0, QString(), 0);
    (void)b->addState(HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr);
    (void)b->addState(HVariant(std::uint32_t{1}), 0, "#FFFFFF", nullptr, nullptr, 1, "#FFFF00", nullptr);
    // States alone do not give a state: until a parameter is bound the index is -1 and the button
    // counts as off.
    EXPECT_EQ(b->state(), -1);
    EXPECT_FALSE(b->isOn());
    ASSERT_EQ(b->setParameterName(QString::fromUtf8(GuiGallery::kMixOnAddress), 0, true), 0u);
    QSignalSpy pressed(b, &PAButton::pressed);
    (void)b->press(PAButton::kSourcePointer);
    (void)b->pressExternal();
    // The second source joins a press that is already under way, so no second signal is sent.
    EXPECT_EQ(pressed.count(), 1);
    (void)b->release(PAButton::kSourcePointer);
    // One source still holds the button, so the toggle waits. It happens when the last one lets
    // go: 0 here, 1 after releaseExternal().
    EXPECT_EQ(mem(GuiGallery::kMixOnAddress), 0);
    (void)b->releaseExternal();
    EXPECT_EQ(mem(GuiGallery::kMixOnAddress), 1);
    auto* empty = new PAButton(&root, 0, QString(), 0);
    // With no states added, even index 0 is out of range and gives the failure code. Type 5 is
    // refused in the same way.
    EXPECT_EQ(empty->setState(0, false), 0x80000000u);
    EXPECT_EQ(empty->setButtonType(5), 0x80000000u);
}

// With a hold time, a press first waits in phase 1 and sends nothing. The time of 5000 is long
// enough not to run out during the test, so each change seen here comes from the release or the
// move.
TEST_F(WidgetTest, HoldTimeButtonReleasedEarlyStillPressesAndReleases)
{
    auto* b = new PAButton(&root, 0, QString(), 5000);
    b->setGeometry(0, 0, 80, 40);
    (void)b->addState(HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr);
    (void)b->addState(HVariant(std::uint32_t{1}), 0, "#FFFFFF", nullptr, nullptr, 1, "#FFFF00", nullptr);
    ASSERT_EQ(b->setParameterName(QString::fromUtf8(GuiGallery::kMixOnAddress), 0, true), 0u);
    show();
    QSignalSpy pressed(b, &PAButton::pressed);
    QSignalSpy released(b, &PAButton::released);
    // Kept so that the checks test for a toggle and do not depend on the loaded value.
    const std::int32_t before = mem(GuiGallery::kMixOnAddress);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(b->pressPhase(), 1);
    EXPECT_EQ(pressed.count(), 0);
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The release ends the wait early and makes up for the withheld press: pressed and released
    // are both sent, so a short tap still toggles.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(mem(GuiGallery::kMixOnAddress), before == 0 ? 1 : 0);
    // A finger that moves away while waiting gives the press up.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // 35 pixels below the press, and also past the lower edge of the 40 pixel high button.
    dragTo(b, QPoint(10, 45));
    EXPECT_EQ(b->pressPhase(), 2);
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 45));
    // Still 1 from the tap before: in phase 2 the release sends no late press and does not toggle.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(mem(GuiGallery::kMixOnAddress), before == 0 ? 1 : 0);
}

TEST_F(WidgetTest, LocalPopupCancelsOnPressesOutsideItsContent)
{
    auto* popup = new LocalPopup(&root, true);
    // The popup covers its whole parent as soon as it is made, so presses beside its content land
    // on it.
    EXPECT_EQ(popup->geometry(), root.rect());
    auto* key = new PAButton(popup, 2, QString(), 0);
    key->setGeometry(10, 10, 50, 50);
    auto* inert = new PAWidget(popup);
    inert->setGeometry(100, 10, 50, 50);
    // A child that is not clickable does not keep the press. The popup then treats it as one
    // outside its content, although it falls inside the child's rectangle.
    inert->setClickable(false);
    show();
    QSignalSpy canceled(popup, &LocalPopup::canceled);
    // Points are local to the clicked widget: (5, 5) on the key is (15, 15) in the popup. The key
    // takes the press itself, so the popup stays open.
    QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(canceled.count(), 0);
    EXPECT_TRUE(popup->isVisible());
    QTest::mouseClick(inert, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(canceled.count(), 1);
    // Cancelling hides the popup as well as sending the signal.
    EXPECT_FALSE(popup->isVisible());
}

// ---------------------------------------------------------------------------
// Slider

TEST_F(WidgetTest, SliderTravelAndTheNominalDetent)
{
    auto* s = new PASlider2(&root, 0);
    s->setGeometry(0, 0, 40, 200);
    (void)s->setKnobSize(40, 40);
    // The knob must stay inside the groove, so the travel is the height less the knob: 200 - 40 =
    // 160, which gives positions 0 to 160.
    EXPECT_EQ(s->travelLength(), 160);
    ASSERT_EQ(s->setParameterName(QString::fromUtf8(GuiGallery::kLevelAddress), 0, true), 0u);
    show();
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{-32768}))));
    // The position is right straight after the write, with no memory.process() in between. -32768
    // is the low end of the parameter and 1000 the high end.
    EXPECT_EQ(s->position(), 0);
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{1000}))));
    EXPECT_EQ(s->position(), 160);
    // 161 positions: setting the last one gives the maximum.
    s->setPosition(0);
    EXPECT_EQ(mem(GuiGallery::kLevelAddress), -32768);
    s->setPosition(160);
    EXPECT_EQ(mem(GuiGallery::kLevelAddress), 1000);

    // Drag from below the nominal value (0 dB).
    s->setPosition(100);
    const int start = s->position();
    // Asks the slider's own mapper which of the 161 positions stands for the nominal value, so the
    // test does not rely on the shape of the level curve.
    const int nominal = s->valueMapper.nominalIndex(s->modelData(0), s->expression(0), 161);
    // Fatal, because a gap of 0 or less would turn the pixel arithmetic below around and make the
    // later checks meaningless.
    ASSERT_GT(nominal, start);
    const int gap = nominal - start;
    const int x = 20;
    // Positions grow upwards while y grows downwards. The knob's centre sits half a knob (20)
    // above the bottom at position 0, so position p is at y = 200 - 20 - p: 180 for 0 and 20 for
    // 160.
    const int y0 = 200 - 20 - start;
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(x, y0));
    // Three pixels short of the nominal position the value still follows the pointer and stays
    // negative.
    dragTo(s, QPoint(x, y0 - (gap - 3)));
    EXPECT_LT(mem(GuiGallery::kLevelAddress), 0);
    // Once the nominal value is reached, it holds while the pointer goes on for up to 19 more
    // pixels.
    for (int extra : {0, 5, 12, 19}) {
        SCOPED_TRACE(extra);
        dragTo(s, QPoint(x, y0 - gap - extra));
        EXPECT_EQ(mem(GuiGallery::kLevelAddress), 0);
    }
    // The band takes up 20 pixels of pointer travel, so of the 22 pixels past the nominal point 2
    // are left to move the knob.
    dragTo(s, QPoint(x, y0 - gap - 22));
    EXPECT_GT(mem(GuiGallery::kLevelAddress), 0);
    // Without a jump: two pixels past the band are two positions past the
    // nominal value.
    EXPECT_EQ(s->position(), nominal + 2);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(x, y0 - gap - 22));
    EXPECT_EQ(s->dragPhaseValue(), 0);
}

TEST_F(WidgetTest, SliderStepsWithTheEncoderAndResetsWithCtrl)
{
    auto* s = new PASlider2(&root, 0);
    s->setGeometry(0, 0, 40, 200);
    (void)s->setKnobSize(40, 20);
    ASSERT_EQ(s->setParameterName(QString::fromUtf8(GuiGallery::kGainAddress), 0, true), 0u);
    show();
    const std::int32_t before = mem(GuiGallery::kGainAddress);
    // Two detents at speed 1 without the fine flag: each is worth 100 here, so the gain rises by
    // 200.
    HUIEncoderEvent up(encoderId(2, 8), 2, 1, false);
    QSignalSpy moved(s, &PASlider2::positionChanged);
    EXPECT_TRUE(QCoreApplication::sendEvent(s, &up));
    EXPECT_EQ(mem(GuiGallery::kGainAddress), before + 200);
    // The two detents arrive as one event and make one change, not two.
    EXPECT_EQ(moved.count(), 1);
    // With Ctrl held, the click writes the reset value 0 and so undoes the two steps.
    QTest::mouseClick(s, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 100));
    EXPECT_EQ(mem(GuiGallery::kGainAddress), 0);
    // A slider smaller than its knob still has travel 2.
    auto* tiny = new PASlider2(&root, 0);
    tiny->setGeometry(0, 0, 10, 10);
    (void)tiny->setKnobSize(10, 40);
    // 10 - 40 would be negative. The travel is held at 2, so that there are still distinct
    // positions to map values onto.
    EXPECT_EQ(tiny->travelLength(), 2);
}

// With a hold time, the first clear direction of the pointer decides the gesture: phase 1 waits, 2
// drags and 3 has given the gesture up. The hold time of 5000 does not run out here, so only the
// moves cause phase changes.
TEST_F(WidgetTest, HoldTimeFaderGivesSidewaysMovesToItsParent)
{
    auto* s = new PASlider2(&root, 5000);
    s->setGeometry(0, 0, 40, 200);
    (void)s->setKnobSize(40, 20);
    ASSERT_EQ(s->setParameterName(QString::fromUtf8(GuiGallery::kLevelAddress), 0, true), 0u);
    show();
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{-2000}))));
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
    EXPECT_EQ(s->dragPhaseValue(), 1);
    // 18 pixels sideways against 5 along the groove: the sideways part wins.
    dragTo(s, QPoint(38, 95));
    EXPECT_EQ(s->dragPhaseValue(), 3);
    // 85 pixels along the groove would be a large drag, but phase 3 lasts until the release, so
    // the level must keep its value.
    dragTo(s, QPoint(38, 10));
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(38, 10));
    EXPECT_EQ(mem(GuiGallery::kLevelAddress), -2000);
    EXPECT_EQ(s->dragPhaseValue(), 0);
    // Along the groove the drag starts without waiting for the hold time.
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
    // 40 pixels straight up with no sideways part, so the wait ends in a drag.
    dragTo(s, QPoint(20, 60));
    EXPECT_EQ(s->dragPhaseValue(), 2);
    EXPECT_GT(mem(GuiGallery::kLevelAddress), -2000);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
}

// ---------------------------------------------------------------------------
// Dial

TEST_F(WidgetTest, DialStepsWithEncoderKeysAndAngularClicks)
{
    auto* d = new PADial(&root);
    // An odd size gives the dial a centre pixel, (50, 50), from which the angles below come out
    // exact.
    d->setGeometry(0, 0, 101, 101);
    ASSERT_EQ(d->setParameterName(QString::fromUtf8(GuiGallery::kPanAddress), 0, true), 0u);
    show();
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kPanAddress, HVariant(std::int32_t{0}))));
    // Fine steps: the shift flag, or a panel button held on the dial.
    HUIEncoderEvent turn(encoderId(1, 3), 3, 1, true);
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &turn));
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 3);
    // The button event has the same id as the encoder. Until its release arrives, the dial takes
    // turns as fine ones.
    HUIButtonEvent hold(encoderId(1, 3), PanelEventTypes::get().buttonPress);
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &hold));
    // The flag is off here, yet the held button still makes the three detents worth 3, taking the
    // value from 3 to 6.
    HUIEncoderEvent coarse(encoderId(1, 3), 3, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &coarse));
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 6);
    // Ends the hold; without it panelButtonHeld() would stay true and later turns would remain
    // fine.
    HUIButtonEvent let(encoderId(1, 3), PanelEventTypes::get().buttonRelease);
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &let));
    EXPECT_FALSE(d->panelButtonHeld());
    // Page Down goes one step down and Shift makes that step fine: 6 becomes 5.
    QTest::keyClick(d, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 5);
    QSignalSpy operated(d, &PADial::dialOperated);
    HUITouchSenseEvent on(encoderId(1, 3), true);
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &on));
    // A repeated touch with no release in between is not a new operation, so the signal count
    // stays at 1.
    EXPECT_TRUE(QCoreApplication::sendEvent(d, &on));
    EXPECT_EQ(operated.count(), 1);
    d->setOperationMode(PADial::Angular);
    // 9 is not a known mode. It is ignored and the dial stays in Angular mode.
    d->setOperationMode(9);
    EXPECT_EQ(d->operationMode(), PADial::Angular);
    QTest::mousePress(d, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Angles start at the bottom and run clockwise: straight up is 180 and straight right is 270.
    // Up is the middle of the pan range, so the value there is 0.
    dragTo(d, QPoint(50, 5));
    EXPECT_EQ(d->angle(0), 180);
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 0);
    dragTo(d, QPoint(95, 50));
    EXPECT_EQ(d->angle(0), 270);
    QTest::mouseRelease(d, Qt::LeftButton, Qt::NoModifier, QPoint(95, 50));
    EXPECT_GT(mem(GuiGallery::kPanAddress), 0);
}

// Without a call to setOperationMode() the dial turns by distance. The distance is taken from the
// press point and not from the previous move, so repeating a move at the same place adds the full
// distance again.
TEST_F(WidgetTest, LinearDialStepsTheWholeDistanceOnEveryMove)
{
    auto* d = new PADial(&root);
    d->setGeometry(0, 0, 100, 100);
    ASSERT_EQ(d->setParameterName(QString::fromUtf8(GuiGallery::kPanAddress), 0, true), 0u);
    show();
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kPanAddress, HVariant(std::int32_t{0}))));
    QTest::mousePress(d, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    for (int i = 0; i < 3; ++i) {
        // Built by hand because dragTo() sends no modifiers and this move needs Shift. Each of the
        // three moves is 10 pixels above the press and adds 10 fine steps: 3 * 10 = 30.
        QMouseEvent move(QEvent::MouseMove, QPoint(50, 40), d->mapToGlobal(QPoint(50, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(d, &move);
    }
    QTest::mouseRelease(d, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 30);
    // After the release further moves change nothing.
    dragTo(d, QPoint(50, 0));
    // The late move still claims a held left button, so it is the dial's own state, ended by the
    // release, that makes it ignore the move.
    EXPECT_EQ(mem(GuiGallery::kPanAddress), 30);
}

// ---------------------------------------------------------------------------
// Meter

TEST_F(WidgetTest, MeterLengthsSegmentsAndTimer)
{
    auto* m = new PAMeter(&root);
    m->setGeometry(0, 0, 10, 127);
    // Full scale is 126, so 63 is half of it. Half of 127 pixels is 63.5, and the bar takes 64.
    EXPECT_EQ(m->levelLength(127, 63), 64);
    // The bar stands on the lower edge, so its top is at 127 - 64 = 63.
    EXPECT_EQ(m->levelRect(QRect(0, 0, 10, 127), 63), QRect(0, 63, 10, 64));
    m->setSegments(10);
    // Ten segments on 126 pixels are 12.6 each. Level 63 ends exactly on the fifth segment. Level
    // 70 reaches into the sixth, which is drawn whole: 6 * 12.6 = 75.6, cut to 75.
    EXPECT_EQ(m->levelLength(126, 63), 63);
    EXPECT_EQ(m->levelLength(126, 70), 75);
    GuiGallery::FixedMeterAccessor over(0x80u | 20u, 200);
    // The accessor is a local object and the meter keeps using it through the pointer, so it is
    // detached again with setAccessor(nullptr) before it goes out of scope.
    m->setAccessor(&over);
    bool isOver = false;
    // The level 0x80 | 20 reads back as full scale with the over flag set, not as 20. The peak of
    // 200 is held to the same 126.
    EXPECT_EQ(m->currentLevel(&isOver), 126);
    EXPECT_TRUE(isOver);
    EXPECT_EQ(m->currentPeak(), 126);
    m->setReverse(true);
    m->setAccessor(nullptr);
    // With no accessor to supply a level the bar is empty in reverse mode too, and not full.
    EXPECT_EQ(m->levelLength(127, m->currentLevel()), 0);
    static const std::uint16_t table[] = {0, 10, 500};
    m->setReverse(false);
    // A level table gives the length for each level by index, 10 for level 1. Level 90 is past the
    // three entries, so the last one, 500, is used and held to the 127 pixels there are.
    m->setLevelTable(table, 3);
    EXPECT_EQ(m->levelLength(127, 1), 10);
    EXPECT_EQ(m->levelLength(127, 90), 127);
    show();
    // The timer runs only while the meter is visible and its interval is not 0; the checks below
    // switch each condition in turn.
    EXPECT_TRUE(m->isTimerRunning());
    m->hide();
    EXPECT_FALSE(m->isTimerRunning());
    (void)m->setInterval(0);
    m->show();
    // The interval became 0 while the meter was hidden, so showing it again must not start the
    // timer.
    EXPECT_FALSE(m->isTimerRunning());
    (void)m->setInterval(30);
    m->setSharedTimer(true);
    EXPECT_TRUE(m->isTimerRunning());
}

// ---------------------------------------------------------------------------
// Scroll area and table

TEST_F(WidgetTest, ScrollAreaTurnsAPageOnAQuickLongDrag)
{
    auto* area = new PAScrollArea(&root);
    area->setGeometry(0, 0, 200, 100);
    // Made without a parent; the area moves it afterwards, as the check of content->x() shows.
    auto* content = new PAWidget();
    content->resize(1000, 100);
    (void)area->setContent(content);
    (void)area->setStepSize(200);
    (void)area->setAnimationDuration(0);
    // With an animation duration of 0 a release settles the offset at once, so the checks need no
    // event loop.
    show();
    // This drag covers 60 pixels, too few to turn the page of 200, and the area goes back to 0.
    // The next one covers 90 and does turn it, so the limit lies between the two.
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    dragTo(area, QPoint(120, 50));
    dragTo(area, QPoint(90, 50));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(90, 50));
    EXPECT_EQ(area->offsetValue(), 0);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    dragTo(area, QPoint(110, 50));
    dragTo(area, QPoint(60, 50));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
    EXPECT_EQ(area->offsetValue(), 200);
    // The content moves against the offset: showing what starts at 200 means placing it at -200.
    EXPECT_EQ(content->x(), -200);
    // Offsets are held to the content.
    area->setOffsetValue(5000);
    // The largest offset is the content less the view: 1000 - 200 = 800.
    EXPECT_EQ(area->offsetValue(), 800);
    // The encoder at speed 1 turns one page per detent.
    HUIEncoderEvent back(encoderId(2, 8), -7, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(area, &back));
    EXPECT_EQ(area->offsetValue(), 600);
    QSignalSpy finished(area, &PAScrollArea::animationFinished);
    // The target equals the present offset, so nothing moves, yet the end is still reported. Code
    // that waits for the signal would otherwise hang.
    area->setOffsetValueWithAnimated(600, 300, true);
    EXPECT_EQ(finished.count(), 1);
    area->stopScrolling(false);
}

// Table callbacks with rows of a fixed 40 pixels, which record the rows updated and destroyed in
// the order it happens. The object must outlive the cells made through it.
class FixedCells : public PATable::ICallBack {
public:
    bool isListTable() override { return false; }
    PATableCell* createCell(PATable*, int index, QWidget* parent) override
    {
        auto* c = new PATableCell(parent);
        c->resize(100, 40);
        c->setObjectName(QString::number(index));
        // The handler captures this and runs when the cell dies. A table left to the fixture's
        // root would be destroyed after a callback object local to the test, and would write into
        // a dead vector.
        QObject::connect(c, &QObject::destroyed, [this, index] { destroyed.push_back(index); });
        return c;
    }
    HResult updateCell(PATable*, int index, PATableCell*) override
    {
        updated.push_back(index);
        return 0;
    }
    int cellExtent(PATable*, int) override { return 40; }
    std::vector<int> destroyed;
    std::vector<int> updated;
};

TEST_F(WidgetTest, TableLaysOutCellsAndShrinksFromTheEnd)
{
    FixedCells cells;
    auto* t = new PATable(&root, 2, 5, &cells);
    t->setGeometry(0, 0, 100, 200);
    // Five rows of 40 pixels.
    EXPECT_EQ(t->contentBase()->height(), 200);
    EXPECT_EQ(t->indexAt(0), 0);
    // indexAt() gives the first row that starts at or after the offset. Row 0 starts before 1, so
    // 1 already gives row 1, as 40 does. Past the last row the result is the cell count, which is
    // not a valid row.
    EXPECT_EQ(t->indexAt(1), 1);
    EXPECT_EQ(t->indexAt(40), 1);
    EXPECT_EQ(t->indexAt(1000), 5);
    EXPECT_EQ(t->cellOffset(3), 120);
    QSignalSpy changed(t, &PATable::changeSelected);
    ASSERT_EQ(t->setSelected(2, false), 0u);
    // Selecting the selected row again succeeds but sends no second signal.
    ASSERT_EQ(t->setSelected(2, false), 0u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(t->setSelected(9, false), 0x80000000u);
    ASSERT_EQ(t->setCellCount(3), 0u);
    // Surplus cells go from the end backwards, and at once rather than in a later event loop pass.
    EXPECT_EQ(cells.destroyed, (std::vector<int>{4, 3}));
    // The rows that stay are refreshed after the count changes. The exact list also shows that
    // making the table called updateCell() for no row.
    EXPECT_EQ(cells.updated, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t->cellCount(), 3);
    EXPECT_EQ(t->contentBase()->height(), 120);
    // The table must go while cells is still alive, because the destroyed handlers write to it.
    delete t;
}

// A table that makes its cells near the view: opening makes the rows within
// one view of the visible part, scrolling makes those it comes near, a row
// asked for is made where it stands, and the layout, selection and count
// changes read as in a table that makes every cell at once.
TEST_F(WidgetTest, TableMakesItsCellsAsTheyComeNearTheView)
{
    // Adds a record of which rows are made and in what order, and leaves the making to the base.
    struct CountingCells : FixedCells {
        PATableCell* createCell(PATable* table, int index, QWidget* parent) override
        {
            created.push_back(index);
            return FixedCells::createCell(table, index, parent);
        }
        std::vector<int> created;
    } cells;
    // The table takes its parent's size when made, as a list fills its area.
    auto* area = new QWidget(&root);
    area->resize(100, 200);
    auto* t = new PATable(area, 2, 100, &cells, PATable::CellCreation::kNearView);
    show();
    // Rows 0-4 show; one view (five rows) ahead is made too.
    EXPECT_EQ(cells.created, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Count and height cover all 100 rows, 100 * 40 = 4000, although only ten cells exist so far.
    EXPECT_EQ(t->cellCount(), 100);
    EXPECT_EQ(t->contentBase()->height(), 4000);
    // builtCell() only looks and gives null for a row not made yet; cell() makes it.
    EXPECT_EQ(t->builtCell(50), nullptr);
    EXPECT_EQ(t->cellOffset(50), 2000);
    // Works on rows without cells too: row 50 starts at 2000, before 2001, so the answer is 51.
    EXPECT_EQ(t->indexAt(2001), 51);

    // Cleared before each step, so that the next check sees only the rows made by that step.
    cells.created.clear();
    t->setOffsetValue(2000);
    // One view either side of rows 50-54.
    EXPECT_EQ(cells.created, (std::vector<int>{45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
    PATableCell* shown = t->builtCell(52);
    ASSERT_NE(shown, nullptr);
    // Qt leaves a child hidden when it is added to a parent already on screen, so cells made while
    // scrolling have to be shown explicitly.
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(0, 2080));
    EXPECT_EQ(shown->cellOffset, 2080);

    // Asked for: made at once where it stands, and selectable.
    cells.created.clear();
    PATableCell* last = t->cell(99);
    ASSERT_NE(last, nullptr);
    // Only the row asked for is made, not those between it and the view.
    EXPECT_EQ(cells.created, (std::vector<int>{99}));
    EXPECT_EQ(last->pos(), QPoint(0, 3960));
    ASSERT_EQ(t->setSelected(80, false), 0u);
    EXPECT_EQ(t->selectedIndex(), 80);
    // Selecting a row far from the view makes its cell as well, since the selected mark is kept on
    // the cell.
    ASSERT_NE(t->builtCell(80), nullptr);
    EXPECT_TRUE(t->builtCell(80)->isSelected());

    // Fewer rows: the made cells past the end go, the others are refreshed.
    ASSERT_EQ(t->setCellCount(60), 0u);
    // Of the rows from 60 up only 80 and 99 had cells, and they go from the end. The list also
    // shows that rows 0 to 9 kept their cells after the view had moved away.
    EXPECT_EQ(cells.destroyed, (std::vector<int>{99, 80}));
    EXPECT_EQ(t->cellCount(), 60);
    EXPECT_EQ(t->contentBase()->height(), 2400);
    // The selected row 80 no longer exists, so the selection is cleared.
    EXPECT_EQ(t->selectedIndex(), -1);
    // More rows: made only as they come near the view.
    cells.created.clear();
    ASSERT_EQ(t->setCellCount(70), 0u);
    // The view still shows rows 50 to 54, and the neighbours up to 59 are already made, so the new
    // rows from 60 on are out of reach.
    EXPECT_TRUE(cells.created.empty());
    // The lowest position, 2800 - 200 = 2600, shows rows 65 to 69.
    t->setOffsetValue(t->contentBase()->height() - t->height());
    EXPECT_EQ(cells.created.back(), 69);
    // Takes the table with it as a child, while cells is still there for the destroyed handlers.
    delete area;
}

TEST_F(WidgetTest, TableMovesTheSelectionWithTheScreenEncoder)
{
    FixedCells cells;
    auto* t = new PATable(&root, 2, 10, &cells);
    t->setGeometry(0, 0, 100, 200);
    show();
    // Nothing is selected and rows 0 to 4 fill the view, so one detent down picks the first row
    // below it, 5. Bringing that row fully into view takes 6 * 40 - 200 = 40.
    HUIEncoderEvent down(encoderId(2, 8), 1, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(t, &down));
    EXPECT_EQ(t->selectedIndex(), 5);
    EXPECT_EQ(t->offsetValue(), 40);
    (void)t->deselectAll();
    t->setOffsetValue(0);
    // With nothing selected at the top there is no row above the view, so the turn picks row 0 and
    // the offset stays at 0.
    HUIEncoderEvent up(encoderId(2, 8), -1, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(t, &up));
    EXPECT_EQ(t->selectedIndex(), 0);
    EXPECT_EQ(t->offsetValue(), 0);
    // The same kind with another type: the table leaves the event unhandled and sendEvent()
    // returns false.
    HUIEncoderEvent other(encoderId(2, 3), 1, 1, false);
    EXPECT_FALSE(QCoreApplication::sendEvent(t, &other));
    EXPECT_EQ(t->selectedIndex(), 0);
    delete t;
}

// ---------------------------------------------------------------------------
// Line edit and lists

TEST_F(WidgetTest, LineEditWritesOnReturnAndKeepsTypedText)
{
    auto* e = new PALineEdit(&root);
    e->linked = true;
    e->setGeometry(0, 0, 200, 40);
    ASSERT_EQ(e->setParameterName(QString::fromUtf8(GuiGallery::kNameAddress), 0, true), 0u);
    show();
    EXPECT_FALSE(e->editor()->testAttribute(Qt::WA_InputMethodEnabled));
    // A widget gets the keyboard focus only in an active window. The focus is checked before
    // typing, because the rest of the test depends on it.
    QApplication::setActiveWindow(&root);
    ASSERT_EQ(e->focusEditor(), 0u);
    ASSERT_TRUE(e->editor()->hasFocus());
    e->editor()->clear();
    QTest::keyClicks(e->editor(), QStringLiteral("Kick"));
    // A change while the editor has the focus does not replace the typing.
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kNameAddress, HVariant("Snare", 16))));
    // Delivers the change to the widgets, which gives the field its chance to overwrite the typed
    // text; it must not.
    memory.process();
    EXPECT_EQ(e->text(), QStringLiteral("Kick"));
    QTest::keyClick(e->editor(), Qt::Key_Return);
    EXPECT_EQ(memory.readText(GuiGallery::kNameAddress), "Kick");
    EXPECT_EQ(e->text(), QStringLiteral("Kick"));
    // Encoder turns move the cursor one step each.
    e->editor()->setCursorPosition(2);
    // The count of -3 still moves one step, from 2 to 1; three steps would have ended at 0.
    HUIEncoderEvent left(encoderId(2, 8), -3, 1, false);
    QCoreApplication::sendEvent(e->editor(), &left);
    EXPECT_EQ(e->editor()->cursorPosition(), 1);
    // In selection mode the turn extends the selection instead of just moving the cursor: from 1
    // to 2 in "Kick" marks the "i".
    e->selectionMode = true;
    HUIEncoderEvent right(encoderId(2, 8), 1, 1, false);
    QCoreApplication::sendEvent(e->editor(), &right);
    EXPECT_EQ(e->editor()->selectedText(), QStringLiteral("i"));
    // Unfocused, the field follows the parameter.
    root.setFocus();
    // Fatal, because a field that still had the focus would rightly ignore the change written
    // next.
    ASSERT_FALSE(e->editor()->hasFocus());
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kNameAddress, HVariant("Bass", 16))));
    memory.process();
    EXPECT_EQ(e->text(), QStringLiteral("Bass"));
}

TEST_F(WidgetTest, ListsFollowTheirSizeAndMenusShowTheCurrentRow)
{
    auto* list = new PAList(&root);
    list->resize(300, 200);
    // Qt holds back the resize event of a widget that has not been shown, so it is sent by hand.
    QResizeEvent resized(QSize(300, 200), QSize());
    QCoreApplication::sendEvent(list, &resized);
    EXPECT_EQ(list->core()->geometry(), QRect(0, 0, 300, 200));
    auto* menu = new PAMenu(&root);
    menu->resize(150, 60);
    // Ten rows of at least 30 pixels in a menu 60 high, so the later rows can be seen only after
    // scrolling.
    for (int i = 0; i < 10; ++i) {
        auto* row = new QWidget();
        row->setMinimumHeight(30);
        menu->addItemWidget(row);
    }
    EXPECT_EQ(menu->core()->count(), 10);
    show();
    menu->core()->setCurrentRow(7);
    EXPECT_EQ(menu->currentRow(), 7);
    // The bar is disabled for the user but still scrolls from code: row 7 starts at 210 or lower,
    // so the menu has to move to show it.
    EXPECT_FALSE(menu->core()->verticalScrollBar()->isEnabled());
    EXPECT_GT(menu->core()->verticalScrollBar()->value(), 0);
}

// ---------------------------------------------------------------------------
// Slots sharing one address

class SlotRecorder : public PAWidget {
public:
    using PAWidget::PAWidget;
    HResult modelValueChangedEvent(std::uint32_t slotIndex, ModelFramework::IModelData& data) override
    {
        heard.push_back(slotIndex);
        // Passing the call on keeps the normal handling of the slot, which a test relies on when
        // it reads intValue() afterwards.
        return PAWidget::modelValueChangedEvent(slotIndex, data);
    }
    std::vector<std::uint32_t> heard;
};

TEST_F(WidgetTest, SlotsBoundToOneAddressKeepTheSharedBindingUntilTheLastLetsGo)
{
    const QString level = QString::fromUtf8(GuiGallery::kLevelAddress);
    const QString pan = QString::fromUtf8(GuiGallery::kPanAddress);
    // Without element numbers the name stands for a node, not a single parameter. A write to one
    // numbered instance, as in the last block, is then reported to the slot.
    const QString node = QStringLiteral("/Mixing/InputChannel/Fader/Level");
    show();
    {
        // Destroyed while both slots hold the one handle.
        auto* w = new SlotRecorder(&root);
        ASSERT_EQ(w->setParameterName(level, 0, true), 0u);
        ASSERT_EQ(w->setParameterName(level, 1, true), 0u);
        ASSERT_NE(w->modelData(0), nullptr);
        // Both slots share one handle for the address, which is why letting go of one must not end
        // the binding of the other.
        EXPECT_EQ(w->modelData(0), w->modelData(1));
        // The deletion is itself the check: letting go of the shared handle twice would show up as
        // a crash or a sanitizer report.
        delete w;
    }
    {
        // The first slot moves on: the second still hears its parameter.
        auto* w = new SlotRecorder(&root);
        ASSERT_EQ(w->setParameterName(level, 0, true), 0u);
        ASSERT_EQ(w->setParameterName(level, 1, true), 0u);
        ASSERT_EQ(w->setParameterName(pan, 0, true), 0u);
        // The root is already on screen, so a child added now stays hidden until it is shown
        // itself.
        w->show();
        ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{-900}))));
        memory.process();
        // One entry, for slot 1 only: slot 0 now follows another address, and neither binding nor
        // showing had been recorded as a change.
        EXPECT_EQ(w->heard, std::vector<std::uint32_t>{1u});
        EXPECT_EQ(w->intValue(1), -900);
        delete w;
    }
    {
        // The same for two slots observing one node.
        auto* w = new SlotRecorder(&root);
        ASSERT_EQ(w->setParameterName(node, 0, true), 0u);
        ASSERT_EQ(w->setParameterName(node, 1, true), 0u);
        ASSERT_TRUE(w->slot(1)->isNodeBinding());
        ASSERT_EQ(w->setParameterName(pan, 0, true), 0u);
        w->show();
        ASSERT_TRUE(
            hlib_succeeded(memory.write("/Mixing/InputChannel:2/Fader:0/Level:0", HVariant(std::int32_t{-700}))));
        memory.process();
        EXPECT_EQ(w->heard, std::vector<std::uint32_t>{1u});
        delete w;
    }
}

// ---------------------------------------------------------------------------
// Factory

TEST_F(WidgetTest, FactoryReportsUnknownTypesAndGoesOn)
{
    // Type 1, two states and a hold time of 250; the checks below look for these values in the
    // finished button.
    static const ButtonRecord twoStates{1, true, "B", 0, 2,
                                        {{HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#000000", nullptr},
                                         {HVariant(std::uint32_t{1}), 0, "#FFFFFF", nullptr, nullptr, 1, "#FFFFFF", nullptr}},
                                        250};
    // An entry of type 0 ends a list. The factory is given no count, so a list without that entry
    // would be read past its end.
    static const WidgetDescriptor children[] = {
        {1, "First", 0, 0, 10, 10, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, nullptr, nullptr},
        {1, "Second", 0, 0, 400, 10, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, nullptr, nullptr},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    // The unknown type comes first, so the widgets found later prove that building went on after
    // it. Its children are the same list that the area uses.
    static const WidgetDescriptor table[] = {
        {12, "Unknown", 0, 0, 10, 10, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, nullptr, children},
        {3, "Button", 5, 6, 70, 30, GuiGallery::kMixOnAddress, nullptr, nullptr, false, "tip", 0, "help", 0x42,
         &twoStates, nullptr},
        {2, "NoRecord", 0, 0, 10, 10, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, nullptr, nullptr},
        {11, "Area", 0, 40, 100, 10, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, nullptr, children},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    static const WidgetDescriptor empty[] = {
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    PAWidgetFactory factory;
    // A missing parent or table is a failure, whereas a table holding only its end entry succeeds
    // and makes nothing.
    EXPECT_EQ(factory.build(nullptr, table), 0x80000000u);
    EXPECT_EQ(factory.build(&root, nullptr), 0x80000000u);
    EXPECT_EQ(factory.build(&root, empty), 0u);
    EXPECT_TRUE(root.children().isEmpty());
    // Taken just before the build, so that reports from earlier tests do not count. The difference
    // of 1 also shows that the entry without a record is not reported.
    const std::uint32_t before = debugBreakCount();
    EXPECT_EQ(factory.build(&root, table), 0u);
    EXPECT_EQ(debugBreakCount(), before + 1);
    EXPECT_STREQ(lastDebugBreak().file, "lib/UI/GUIWidget/gui_PAWidgetFactory");
    EXPECT_EQ(lastDebugBreak().line, 89);
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("Unknown")), nullptr);
    auto* button = root.findChild<PAButton*>(QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(5, 6, 70, 30));
    EXPECT_EQ(button->stateCount(), 2);
    EXPECT_EQ(button->holdTime(), 250);
    EXPECT_EQ(button->buttonType(), 1u);
    EXPECT_EQ(button->tag(), 0x42u);
    EXPECT_FALSE(button->clickable());
    EXPECT_EQ(button->helpId(), QStringLiteral("help"));
    EXPECT_NE(button->modelData(0), nullptr);
    EXPECT_EQ(button->slotCount(), 1u);
    // An entry whose type expects a record but has none still gives a widget, here a PALabel.
    EXPECT_NE(root.findChild<PALabel*>(QStringLiteral("NoRecord")), nullptr);
    auto* area = root.findChild<PAScrollArea*>(QStringLiteral("Area"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->content(), nullptr);
    // Both children are offered to the area in table order, and the last one ends up as its
    // content.
    EXPECT_EQ(area->content()->objectName(), QStringLiteral("Second"));
}

// ---------------------------------------------------------------------------
// The gallery screen: one descriptor table edits real memory with the mouse,
// the keyboard and panel encoder events.

class GalleryTest : public ::testing::Test {
protected:
    // The order matters: the holder has to be registered before the view can be opened by name,
    // and the view exists only after that. Each failed step is fatal, so the tests can use view
    // without checking it.
    void SetUp() override
    {
        (void)GuiTest::app();
        ASSERT_EQ(memory.loadResult, 0u);
        GuiGallery::registerFonts();
        ASSERT_EQ(system.addViewHolder(&holder), 0u);
        system.window.show();
        ASSERT_EQ(system.openView(QStringLiteral("View_Gallery"), {}, false), 0u);
        // The cast relies on this holder making a GalleryView, and on openView() having succeeded.
        view = static_cast<GuiGallery::GalleryView*>(holder.view());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->buildResult, 0u);
    }
    // Finds a widget by its object name and type and gives null when either does not match, so a
    // wrong type in a test shows up like a missing widget.
    template <class T>
    T* widget(const char* name)
    {
        return view->findChild<T*>(QString::fromUtf8(name));
    }

    // Declared before system, which is initialized with the addresses of its members, and
    // therefore destroyed after it.
    GuiTest::Memory memory;
    QTemporaryDir pictures;
    GuiTest::TestGUISystem system{&memory.models, &memory.expressions};
    GuiGallery::GalleryHolder holder{nullptr, pictures.path()};
    GuiGallery::GalleryView* view = nullptr;
};

TEST_F(GalleryTest, EveryWidgetTypeIsBuiltAndBound)
{
    EXPECT_EQ(system.main.currentView(), QStringLiteral("View_Gallery"));
    EXPECT_NE(widget<PABase>("FaderPanel"), nullptr);
    EXPECT_NE(widget<PALabel>("LevelValue"), nullptr);
    EXPECT_NE(widget<PAButton>("OnButton"), nullptr);
    EXPECT_NE(widget<PAContainer>("ButtonFrame"), nullptr);
    EXPECT_NE(widget<PALineEdit>("NameEdit"), nullptr);
    EXPECT_NE(widget<PADial>("PanDial"), nullptr);
    EXPECT_NE(widget<PASlider2>("Fader"), nullptr);
    EXPECT_NE(widget<PAMeter>("Meter"), nullptr);
    EXPECT_NE(widget<PAMenu>("ChannelMenu"), nullptr);
    EXPECT_NE(widget<PAList>("ChannelList"), nullptr);
    auto* strip = widget<PAScrollArea>("StripArea");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->content(), nullptr);
    EXPECT_EQ(strip->content()->objectName(), QStringLiteral("StripContent"));
    // These widgets have an address in the table, so their first slot must hold a model; being
    // built is not enough.
    for (const char* name : {"OnButton", "TypeButton", "NameEdit", "PanDial", "Fader", "GainSlider", "StripCh1"}) {
        SCOPED_TRACE(name);
        auto* w = widget<PAWidget>(name);
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->modelData(0), nullptr);
    }
}

TEST_F(GalleryTest, MouseKeyboardAndEncoderEditTheMemory)
{
    // Mouse: the on key toggles the channel.
    ASSERT_EQ(memory.readInt(GuiGallery::kOnAddress), 1);
    QTest::mouseClick(widget<PAButton>("OnButton"), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(memory.readInt(GuiGallery::kOnAddress), 0);
    // The strip inside the scroll area is bound to the same parameter.
    QTest::mouseClick(widget<PAButton>("StripCh1"), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Back to 1: this button had followed the 0 written by the other one, otherwise its click
    // would not have toggled the shared value.
    EXPECT_EQ(memory.readInt(GuiGallery::kOnAddress), 1);
    // Mouse: the fader drags to the maximum.
    auto* fader = widget<PASlider2>("Fader");
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(25, 295));
    dragTo(fader, QPoint(25, 150));
    // Far above the widget, so that the detent on the way makes no difference and the position
    // stops at its upper end.
    dragTo(fader, QPoint(25, -400));
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(25, -400));
    EXPECT_EQ(memory.readInt(GuiGallery::kLevelAddress), 1000);
    // Panel encoder through the GUI system: kind 2 reaches the focus widget.
    auto* dial = widget<PADial>("PanDial");
    dial->setFocus();
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kPanAddress, HVariant(std::int32_t{0}))));
    // Events of kind 2 go to the widget with the focus, so the steps inside make sense only if the
    // dial has it. Otherwise the failure is recorded and the rest of the test still runs.
    if (system.course.containerWidget()->focusWidget() == dial) {
        HUIEncoderEvent turn(encoderId(2, 8), 4, 1, true);
        // Sent to the system and not to the dial, so the routing is tested as well. The fine flag
        // makes a detent one unit: 0 + 4 = 4, then 4 - 2 = 2.
        EXPECT_TRUE(QCoreApplication::sendEvent(&system, &turn));
        EXPECT_EQ(memory.readInt(GuiGallery::kPanAddress), 4);
        HUIEncoderEvent direct(encoderId(2, 8), -2, 1, true);
        EXPECT_TRUE(QCoreApplication::sendEvent(&system, &direct));
        EXPECT_EQ(memory.readInt(GuiGallery::kPanAddress), 2);
    } else {
        ADD_FAILURE() << "the dial did not take the focus";
    }
    // Keyboard: the name field writes on Return.
    auto* name = widget<PALineEdit>("NameEdit");
    name->editor()->setText(QString());
    QTest::keyClicks(name->editor(), QStringLiteral("Lead Vox"));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    EXPECT_EQ(memory.readText(GuiGallery::kNameAddress), "Lead Vox");
    // A change from elsewhere reaches the value label at the next delivery.
    auto* label = widget<PALabel>("LevelValue");
    ASSERT_TRUE(hlib_succeeded(memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{-1000}))));
    memory.process();
    // Looks only for the digits, so sign, decimals and unit may take any form.
    EXPECT_TRUE(label->displayText().contains(QStringLiteral("10"))) << label->displayText().toStdString();
}

TEST_F(GalleryTest, PanelEventsRouteByKindAndCourse)
{
    // Replaces the GUI system's own encoder handler with a counter, which shows whether an event
    // ended there or was routed elsewhere.
    struct Catcher : GuiTest::TestGUISystem {
        using GuiTest::TestGUISystem::TestGUISystem;
        bool panelEncoderEvent(HUIEncoderEvent*) override
        {
            ++own;
            return true;
        }
        int own = 0;
    };
    Catcher catcher(&memory.models, &memory.expressions);
    // Kind 0 is meant for the GUI system itself and reaches its handler.
    HUIEncoderEvent toSystem(encoderId(0, 8), 1, 1, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(&catcher, &toSystem));
    EXPECT_EQ(catcher.own, 1);
    // Kinds 1 and 2 for a course beyond the registered ones reach neither a
    // view nor the GUI system's own handler.
    for (int kind : {1, 2}) {
        PanelId far;
        // The second argument is the course; 5 is beyond those registered.
        ASSERT_EQ(far.set(kind, 5, 8, 0, 0), 0u);
        HUIEncoderEvent nowhere(far, 1, 1, false);
        (void)QCoreApplication::sendEvent(&catcher, &nowhere);
    }
    EXPECT_EQ(catcher.own, 1);
    // The accepted-and-dropped type is taken.
    HUIButtonEvent dropped(encoderId(1, 1), PanelEventTypes::get().unhandled);
    // sendEvent() reports true although no widget acts on the event.
    EXPECT_TRUE(QCoreApplication::sendEvent(&system, &dropped));
}

}  // namespace
