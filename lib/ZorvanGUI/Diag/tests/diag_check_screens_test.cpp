// The developer test screens on "LayerHelp" and the LCD and touch check
// screens on "LayerDiagUpper", over real memory (QZ6, and QZ2 for the
// strips it lacks): the fader test's strips, pans and NOMINAL buttons, the
// dots the touch screens leave, the answers the check screens send a
// stand-in "Diag" thread, and the layers they close.
#include "Diag/tests/diag_screens_test_support.h"
#include "Diag/tests/diag_stand_in_thread.h"

#include "Diag/View_DiagCheckScreens.h"
#include "Diag/View_TestScreens.h"

#include "gui_PAButton.h"

#include <QImage>
#include <QTest>

namespace {

using DiagTest::DiagScreensTest;
using DiagTest::StandInThread;
using ZORVAN::View_DiagLcd;
using ZORVAN::View_DiagTouch;
using ZORVAN::View_TestFader;
using ZORVAN::View_TestImageViewer;
using ZORVAN::View_TestLcd;
using ZORVAN::View_TestTouchDraw;

// An empty string stands both for a missing widget and for a slot without model data, so a wrong
// binding shows up as a failed comparison and not as a crash.
QString modelAddress(const UIWidgets::PAWidget* w, std::uint32_t slot = 0)
{
    ModelFramework::IModelData* d = w != nullptr ? w->modelData(slot) : nullptr;
    return d != nullptr ? QString::fromUtf8(d->getAddress()) : QString();
}

// Fixture with the four developer screens registered under the names the tests open them by. Each
// test starts with none of them open and picks its own.
class TestScreens : public DiagScreensTest {
protected:
    void SetUp() override
    {
        DiagScreensTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the views would be added to a half-built console.
        if (HasFatalFailure()) {
            return;
        }
        add<View_TestFader>("LayerHelp", "View_TestFader");
        add<View_TestTouchDraw>("LayerHelp", "View_TestTouchDraw");
        add<View_TestLcd>("LayerHelp", "View_TestLcd");
        add<View_TestImageViewer>("LayerHelp", "View_TestImageViewer");
        show();
    }
};

// Runs the same screens on the smaller model. The name and the code describe one model and have to
// be changed together.
class TestScreensQZ2 : public TestScreens {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

// The cases take the first and last of the plain inputs and one or more strips from the kinds
// behind them, so a shift of the order by one strip shows as a wrong address.
TEST_F(TestScreens, FaderStripsBindTheirChannelsInOrder)
{
    auto* v = open<View_TestFader>("View_TestFader");
    ASSERT_NE(v, nullptr);
    struct Case {
        int strip;
        const char* channel;
    };
    // Strip 39 is the last plain input and 40 the first stereo input. Strip 47 is Mix:1, which the
    // NOMINAL test below relies on.
    const Case cases[] = {{0, "InputChannel:0"}, {39, "InputChannel:39"}, {40, "StInChannel:0"},
                          {44, "Stereo:0"},      {47, "Mix:1"},           {61, "StMix:7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        const QString channel = QStringLiteral("/Mixing/") + QLatin1String(c.channel);
        EXPECT_EQ(modelAddress(v->stripWidget(c.strip, View_TestFader::kOn)), channel + "/Fader:0/On:0");
        EXPECT_EQ(modelAddress(v->stripWidget(c.strip, View_TestFader::kFader)), channel + "/Fader:0/Level:0");
        // NOMINAL is bound to the same Level parameter as the fader, so its press can write the
        // level through its own slot.
        EXPECT_EQ(modelAddress(v->stripWidget(c.strip, View_TestFader::kNominal)), channel + "/Fader:0/Level:0");
        // Strips lie 74 pixels apart from x = 28: strip 47 is expected at 28 + 74 * 47 = 3506.
        EXPECT_EQ(v->stripWidget(c.strip, View_TestFader::kOn)->x(), 28 + 74 * c.strip);
    }
    // Inputs have a pan to stereo; a mix and the stereo bus have none.
    EXPECT_EQ(modelAddress(v->stripWidget(0, View_TestFader::kPan)),
              QStringLiteral("/Mixing/InputChannel:0/ToStereo:0/Pan:0"));
    // The pan widget exists on this strip as well and merely has no model data, so code that walks
    // the strips must test the data and not the widget.
    EXPECT_EQ(v->stripWidget(47, View_TestFader::kPan)->modelData(0), nullptr);
    // Strip 61 is the last one. An index past it gives null, which callers have to expect.
    EXPECT_EQ(v->stripWidget(62, View_TestFader::kOn), nullptr);
}

TEST_F(TestScreens, NominalSetsItsOwnStripsLevelToZero)
{
    // Both mixes start from the same level away from zero, so a press that reached the
    // neighbouring strip would be seen as well.
    write(QStringLiteral("/Mixing/Mix:1/Fader:0/Level:0"), HVariant(std::int32_t(-2000)));
    write(QStringLiteral("/Mixing/Mix:0/Fader:0/Level:0"), HVariant(std::int32_t(-2000)));
    // Proves that the write was taken. Otherwise a level that had stayed at zero would let the
    // check after the press pass.
    ASSERT_EQ(read(QStringLiteral("/Mixing/Mix:1/Fader:0/Level:0")), -2000);
    auto* v = open<View_TestFader>("View_TestFader");
    ASSERT_NE(v, nullptr);
    press(v->stripWidget(47, View_TestFader::kNominal));
    EXPECT_EQ(read(QStringLiteral("/Mixing/Mix:1/Fader:0/Level:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/Mixing/Mix:0/Fader:0/Level:0")), -2000);
    // A null button changes nothing.
    v->pressButton(nullptr);
}

TEST_F(TestScreens, PanLineIsRedAtZeroAndTheEncoderStepsIt)
{
    const QString pan = QStringLiteral("/Mixing/InputChannel:0/ToStereo:0/Pan:0");
    write(pan, HVariant(std::int32_t(0)));
    auto* v = open<View_TestFader>("View_TestFader");
    ASSERT_NE(v, nullptr);
    UIWidgets::PAWidget* w = v->stripWidget(0, View_TestFader::kPan);
    ASSERT_NE(w, nullptr);
    // Walks the middle row from the left and returns the first pixel that is not the dark grey
    // ground, which is the line's colour wherever the line stands. If no line is drawn it returns
    // an invalid colour, equal to neither red nor white.
    const auto lineColour = [w] {
        const QImage image = w->grab().toImage();
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, image.height() / 2);
            if (c != QColor(Qt::darkGray)) {
                return c;
            }
        }
        return QColor();
    };
    EXPECT_EQ(lineColour(), QColor(Qt::red));
    turn(w, 3, 1);
    deliver();
    // Only the direction is checked. The size of an encoder step is left open, so it may change
    // without breaking this test.
    EXPECT_GT(read(pan), 0);
    EXPECT_EQ(lineColour(), QColor(Qt::white));
    // An unbound pan ignores the encoder.
    turn(v->stripWidget(47, View_TestFader::kPan), 3, 1);
}

TEST_F(TestScreens, BackClosesTheHelpLayer)
{
    auto* v = open<View_TestFader>("View_TestFader");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(layerView("LayerHelp"), QStringLiteral("View_TestFader"));
    press(v->topWidget("BACK"));
    EXPECT_EQ(layerView("LayerHelp"), QString());
    // The count catches a second close request, which the empty layer alone would not show.
    EXPECT_EQ(countCalls(QStringLiteral("close LayerHelp")), 1u);
}

// On this model inputs 0 to 31 are bound. Strips 32 to 39 keep their widgets and their places but
// have no model data.
TEST_F(TestScreensQZ2, InputsTheConsoleLacksStayUnboundAndStillDraw)
{
    auto* v = open<View_TestFader>("View_TestFader");
    ASSERT_NE(v, nullptr);
    for (int strip = 32; strip < 40; ++strip) {
        SCOPED_TRACE(strip);
        for (auto part : {View_TestFader::kOn, View_TestFader::kPan, View_TestFader::kFader}) {
            ASSERT_NE(v->stripWidget(strip, part), nullptr);
            EXPECT_EQ(v->stripWidget(strip, part)->modelData(0), nullptr);
        }
        // Grabbing runs the paint code with a null model, which must draw the plain ground and not
        // follow the pointer.
        const QImage pan = v->stripWidget(strip, View_TestFader::kPan)->grab().toImage();
        EXPECT_EQ(pan.pixelColor(10, 8), QColor(Qt::darkGray));
    }
    // The strip just before the gap is still bound, which pins the edge between 31 and 32.
    EXPECT_NE(v->stripWidget(31, View_TestFader::kFader)->modelData(0), nullptr);
}

// The point's id chooses the colour: 1 is green, 2 magenta and 4 cyan. The screen keeps its dots
// in a pixmap, so they stay until Clear.
TEST_F(TestScreens, TouchDrawLeavesADotOfThePointsColourAndItsPosition)
{
    auto* v = open<View_TestTouchDraw>("View_TestTouchDraw");
    ASSERT_NE(v, nullptr);
    // The fractions are cut off and not rounded: 120.7 becomes 120 both in the dot's place and in
    // the text, where rounding would give 121.
    touch(v, {{4, QPointF(120.7, 33.2), Qt::TouchPointMoved}});
    EXPECT_EQ(v->pixmap().toImage().pixelColor(120, 33), QColor(Qt::cyan));
    EXPECT_EQ(v->coordinateText(), QStringLiteral("(120,33)"));
    // Two fingers: both dots, the box shows the last.
    touch(v, {{1, QPointF(200, 200), Qt::TouchPointPressed}, {2, QPointF(300, 250), Qt::TouchPointMoved}});
    EXPECT_EQ(v->pixmap().toImage().pixelColor(200, 200), QColor(Qt::green));
    EXPECT_EQ(v->pixmap().toImage().pixelColor(300, 250), QColor(Qt::magenta));
    EXPECT_EQ(v->coordinateText(), QStringLiteral("(300,250)"));
    // A finger that does not move draws nothing.
    touch(v, {{5, QPointF(500, 400), Qt::TouchPointStationary}});
    // A stationary point leaves the position text alone too, so the box still shows the second
    // finger of the touch before.
    EXPECT_EQ(v->pixmap().toImage().pixelColor(500, 400), QColor(Qt::white));
    EXPECT_EQ(v->coordinateText(), QStringLiteral("(300,250)"));
    // Clear wipes every dot; Back closes the screen.
    press(v->findChild<UIWidgets::PAButton*>(QStringLiteral("Clear")));
    EXPECT_EQ(v->pixmap().toImage().pixelColor(120, 33), QColor(Qt::white));
    // Clear and Back are separate buttons on one screen. This makes sure that wiping the dots did
    // not also close the layer.
    EXPECT_EQ(layerView("LayerHelp"), QStringLiteral("View_TestTouchDraw"));
    press(v->findChild<UIWidgets::PAButton*>(QStringLiteral("Back")));
    EXPECT_EQ(layerView("LayerHelp"), QString());
}

TEST_F(TestScreens, LcdTestCountsFramesWhileOpen)
{
    auto* v = open<View_TestLcd>("View_TestLcd");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->timerRunning());
    // The first frame comes one period after the opening.
    EXPECT_TRUE(QTest::qWaitFor([v] { return v->frameCounter() >= 1; }, 20000));
    press(v->findChild<UIWidgets::PAButton*>(QStringLiteral("Close")));
    EXPECT_EQ(layerView("LayerHelp"), QString());
    // The view is read after its layer has closed, so closing must stop the timer and must not
    // delete the view.
    EXPECT_FALSE(v->timerRunning());
}

// The button is compared as two pictures because its look depends on the list at paint time. The
// test asks that they differ, not what they show.
TEST_F(TestScreens, ImageViewerClosesAndNamesItsButtonOnlyWhenEmpty)
{
    auto* v = open<View_TestImageViewer>("View_TestImageViewer");
    ASSERT_NE(v, nullptr);
    auto* close = v->findChild<UIWidgets::PAButton*>(QStringLiteral("Close"));
    ASSERT_NE(close, nullptr);
    const QImage empty = close->grab().toImage();
    // The list is a plain public field and setting it requests no repaint. The next grab() renders
    // the button afresh and so sees the new value.
    v->items = QStringList{QStringLiteral("picture")};
    const QImage filled = close->grab().toImage();
    EXPECT_NE(empty, filled);
    press(close);
    EXPECT_EQ(layerView("LayerHelp"), QString());
}

// ---------------------------------------------------------------------------

class CheckScreens : public DiagScreensTest {
protected:
    void SetUp() override
    {
        DiagScreensTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add<View_DiagLcd>("LayerDiagUpper", "View_DiagLcd");
        add<View_DiagTouch>("LayerDiagUpper", "View_DiagTouch");
        // A recording view takes the place of the real diagnostic screen, so the focus
        // notification has a receiver whose log can be read.
        record("LayerDiag", "View_Diag");
        // The thread has to run under this name before a button is pressed, because the check
        // screens send their answers to "Diag".
        ASSERT_TRUE(diag.run("Diag"));
        show();
    }
    // GoogleTest builds a new fixture for each test, so the list of received messages starts empty
    // each time.
    StandInThread diag;
};

// Follows one FAIL press through its steps: the layer is closed, the main view is told to take the
// focus, and the answer reaches the thread.
TEST_F(CheckScreens, TouchFailClosesThenRepliesThenHandsTheFocusBack)
{
    auto* v = open<View_DiagTouch>(
        "View_DiagTouch", QVariantMap{{QStringLiteral("_Diag_CommandId"), 50}, {QStringLiteral("_Diag_SequenceNo"), 7}});
    ASSERT_NE(v, nullptr);
    // The main view must be open before the press, and its own opening must not count. The call
    // list is therefore cleared afterwards, and index 0 is the first call the press makes.
    ASSERT_EQ(gui->openView(QStringLiteral("View_Diag"), QVariantMap(), false), 0u);
    gui->calls.clear();
    touch(v, {{4, QPointF(120, 33), Qt::TouchPointMoved}});
    EXPECT_EQ(v->pixmap().toImage().pixelColor(120, 33), QColor(Qt::cyan));
    EXPECT_EQ(v->coordinateText(), QStringLiteral("(120,33)"));

    press(v->button(3));
    // The answer arrives on another thread, so it is waited for. The ASSERT also protects the
    // at(0) that follows.
    ASSERT_TRUE(diag.waitCount(1));
    const DiagTest::Received r = diag.received().at(0);
    EXPECT_EQ(r.commandName, "TOUCH");
    // The answer carries sequence number 0, although the screen was opened with 7.
    EXPECT_EQ(r.sequenceNo, 0);
    ASSERT_TRUE(r.hasResult);
    EXPECT_EQ(r.result, 0);
    ASSERT_GE(gui->calls.size(), 2u);
    // The order matters here: the upper layer goes first, and then the view below is asked to take
    // the focus.
    EXPECT_EQ(gui->calls[0], QStringLiteral("close LayerDiagUpper"));
    EXPECT_EQ(gui->calls[1], QStringLiteral("notify View_Diag"));
    EXPECT_EQ(layerView("LayerDiagUpper"), QString());
    ASSERT_EQ(log("View_Diag").notified.size(), 1u);
    EXPECT_EQ(log("View_Diag").notified[0].value(QStringLiteral("_Diag_Event")).toString(),
              QStringLiteral("SET_FOCUS_DIAG_VIEW"));
}

// Buttons go by number: 1 clears, 2 answers PASS with 1, and 3, used above, answers FAIL with 0.
TEST_F(CheckScreens, TouchPassRepliesOneAndClearKeepsTheScreen)
{
    auto* v = open<View_DiagTouch>("View_DiagTouch");
    ASSERT_NE(v, nullptr);
    touch(v, {{1, QPointF(400, 300), Qt::TouchPointPressed}});
    EXPECT_EQ(v->pixmap().toImage().pixelColor(400, 300), QColor(Qt::green));
    press(v->button(1));
    EXPECT_EQ(v->pixmap().toImage().pixelColor(400, 300), QColor(Qt::white));
    EXPECT_EQ(layerView("LayerDiagUpper"), QStringLiteral("View_DiagTouch"));
    EXPECT_TRUE(diag.received().empty());
    press(v->button(2));
    ASSERT_TRUE(diag.waitCount(1));
    EXPECT_EQ(diag.received().at(0).commandName, "TOUCH");
    EXPECT_EQ(diag.received().at(0).result, 1);
    EXPECT_EQ(layerView("LayerDiagUpper"), QString());
}

TEST_F(CheckScreens, LcdJudgmentRepliesOnlyForItsOwnCommandAndAlwaysCloses)
{
    auto* v = open<View_DiagLcd>("View_DiagLcd", QVariantMap{{QStringLiteral("_Diag_CommandId"), 47}});
    ASSERT_NE(v, nullptr);
    // The screen opens on pattern 0 and each click moves one on, so kPatternCount - 1 clicks reach
    // the last pattern. One further click brings up the judgment pop-up.
    for (int i = 1; i < View_DiagLcd::kPatternCount; ++i) {
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(400, 240));
        EXPECT_EQ(v->pattern(), i);
    }
    EXPECT_TRUE(v->judgmentPopup()->isHidden());
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(400, 240));
    ASSERT_TRUE(v->judgmentPopup()->isVisible());
    // The command id travels from the opening arguments into the pop-up, and it decides below
    // whether an answer is sent.
    EXPECT_EQ(v->judgmentPopup()->commandId, 47u);
    // Command 47: no answer, the layer closes all the same.
    press(v->judgmentPopup()->findChild<UIWidgets::PAButton*>(QStringLiteral("Pass")));
    EXPECT_EQ(layerView("LayerDiagUpper"), QString());
    EXPECT_EQ(countCalls(QStringLiteral("close LayerDiagUpper")), 1u);

    // Command 48: PASS answers "LCD" with 1.
    v = open<View_DiagLcd>("View_DiagLcd", QVariantMap{{QStringLiteral("_Diag_CommandId"), 48}});
    ASSERT_NE(v, nullptr);
    // Opening again starts from the first pattern, whatever the previous run ended on.
    EXPECT_EQ(v->pattern(), 0);
    while (v->judgmentPopup()->isHidden()) {
        // nextPattern() does the step of a click. The ASSERT also ends the loop if a step is
        // refused, which would otherwise never show the pop-up.
        ASSERT_EQ(v->nextPattern(), 0u);
    }
    press(v->judgmentPopup()->findChild<UIWidgets::PAButton*>(QStringLiteral("Pass")));
    ASSERT_TRUE(diag.waitCount(1));
    // Both runs share one thread, so exactly one message here also proves that the PASS for
    // command 47 sent nothing.
    ASSERT_EQ(diag.received().size(), 1u);
    EXPECT_EQ(diag.received().at(0).commandName, "LCD");
    EXPECT_EQ(diag.received().at(0).sequenceNo, 0);
    EXPECT_EQ(diag.received().at(0).result, 1);
    EXPECT_EQ(layerView("LayerDiagUpper"), QString());
}

}  // namespace
