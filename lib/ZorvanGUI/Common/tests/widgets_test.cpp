/*
 * Tests the console widgets against a loaded parameter memory. The factory turns the constant
 * record table kScreen into child widgets, which the tests look up by object name; other tests
 * build single sliders, bars, meters and labels by hand. In WidgetTest the root gets the memory's
 * models before a widget is made on it, so that parameter addresses can be bound. DeliveryTest
 * instead sets up a console GUI with a bridge thread and follows a write from another thread until
 * the slider shows it. The meter pool is a singleton, so levels written to it outlast the test
 * that wrote them.
 */
#include "zorvangui_test_support.h"
#include "zorvangui_app.h"

#include "Widget_Label.h"
#include "Widget_Meter.h"
#include "Widget_ScrollBar.h"
#include "Widget_Slider.h"
#include "ZorvanGUIBridgeThread.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_PAScrollArea.h"

#include <QFontMetrics>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace ZORVAN;

// The fader, the meter and the scroll bar of kScreen all name this address. That lets the factory
// test tell the kinds of widget that bind it from the scroll bar, which does not.
constexpr const char* kLevel = "/Mixing/InputChannel:0/Fader:0/Level:0";
constexpr const char* kGain = "/Mixing/InputChannel:0/Input:0/Gain:0";

// One screen of every kind of record the console tables use.
const UIWidgets::SliderStateProperty kFader = {
    2,    {HVariant(std::int32_t(0)), 1, "#202020"}, {HVariant(std::int32_t(0)), 1, "#101010"}, 40, 30, 0, true, 1.0f,
    {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 1, "#c0c0c0", "#ffffff"},
    true, "", 132, true, 1, 1, true};
const MeterProperty kMeter = {2,  false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                              ":/Common/Meter/meter_selch_standard_bg", 10};
const UIWidgets::LabelProperty kTitle = {false, 3, "#ffffff", 129, "A title", HVariant(std::int32_t(0)), 1, "#000000"};
// Gives 3 as its number of states beside two face records. The factory is expected to report this
// button and skip it.
const UIWidgets::ButtonStateProperty kThreeStates = {
    0, false, "x", 132, 3,
    {{HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 1, "#000000", "#000000"},
     {HVariant(std::int32_t(1)), 0, "#ffffff", nullptr, nullptr, 1, "#000000", "#000000"}},
    0};
// The knob size of -1 asks for the bar's own width. The buddy is null, so the bar made from this
// record follows no scroll area.
const ScrollBarProperty kBar = {nullptr, 2, {HVariant(std::int32_t(0)), 1, "#303030"},
                                {HVariant(std::int32_t(0)), 1, "#101010"}, -1, 0, false, 1.0f,
                                {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 0, nullptr, nullptr}, 1};

// Two children for one scroll area, of which the last becomes the content. The differing heights
// and names make it clear which one was taken.
const ZorvanWidgetDescriptor kAreaChildren[] = {
    {kZwBase, "First", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
    {kZwBase, "Second", 0, 0, 0, 100, 2000, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
// Only the end record: a valid table without widgets. It serves as the children of an area that
// stays without content and as an argument to create, which accepts it.
const ZorvanWidgetDescriptor kEmpty[] = {
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
// Nine records before the end record, two of which the factory must skip: type 15 and the button
// with three states. The skipped ones stand between good ones, so the test also shows that
// building goes on after them. The four numbers after the tag are x, y, width and height.
const ZorvanWidgetDescriptor kScreen[] = {
    {kZwSlider, "Fader", 7, 20, 20, 44, 230, kLevel, nullptr, nullptr, true, true, false, "tip", "help.fader", &kFader, nullptr},
    {kZwMeter, "Meter", 0, 658, 147, 8, 215, kLevel, nullptr, nullptr, false, false, false, nullptr, nullptr, &kMeter, nullptr},
    {15, "Nothing", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
    {kZwConsoleLabel, "Title", 0, 100, 10, 200, 20, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, &kTitle, nullptr},
    {kZwButton, "ThreeStates", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, &kThreeStates, nullptr},
    {kZwScrollArea, "Area", 0, 300, 50, 100, 200, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, nullptr, kAreaChildren},
    {kZwScrollArea, "EmptyArea", 0, 300, 260, 100, 100, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, nullptr, kEmpty},
    {kZwScrollBar, "Bar", 0, 410, 50, 8, 200, kLevel, nullptr, nullptr, true, false, false, nullptr, nullptr, &kBar, nullptr},
    {kZwLabel, "Value", 0, 100, 40, 80, 20, kGain, nullptr, nullptr, false, false, true, nullptr, nullptr, nullptr, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

class WidgetTest : public ::testing::Test {
protected:
    // The models are set on the root before any test creates a widget on it. A failed load stops
    // here, and the test body is then not run.
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.loadResult, 0u);
        (void)root.setModels(&memory.models, &memory.expressions);
        root.resize(800, 480);
    }
    // Must stay the first member. Qt needs the application object before the first widget, and
    // root is constructed before SetUp runs, so the call in SetUp would come too late for it.
    bool appReady = &ZgTest::consoleApp() != nullptr;
    GuiTest::Memory memory;
    // Declared after memory and so destroyed before it: the widgets are gone before the models
    // they are bound to.
    UIWidgets::PAWidget root;
};

TEST_F(WidgetTest, FactoryBuildsTheTableSkipsBadRecordsAndTakesTheLastChildAsContent)
{
    ZorvanWidgetFactory factory;
    ASSERT_EQ(factory.create(&root, kScreen), 0u);
    // The type-15 record and the three-state button: reported and skipped.
    EXPECT_EQ(factory.skippedCount(), 2);
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("ThreeStates")), nullptr);

    auto* fader = root.findChild<Widget_Slider*>(QStringLiteral("Fader"));
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->geometry(), QRect(20, 20, 44, 230));
    EXPECT_EQ(fader->tag(), 7u);
    EXPECT_EQ(fader->toolTip(), QStringLiteral("tip"));
    EXPECT_EQ(fader->helpId(), QStringLiteral("help.fader"));
    EXPECT_EQ(fader->focusPolicy(), Qt::ClickFocus);
    EXPECT_NE(fader->modelData(0), nullptr);
    EXPECT_TRUE(fader->nominalMark);

    auto* meter = root.findChild<Widget_Meter*>(QStringLiteral("Meter"));
    ASSERT_NE(meter, nullptr);
    // The record says y 147 and height 215. The meter adds 13 pixels at the top for its over part,
    // which gives y 134 and height 228; the lower edge stays at 362, and barOffset tells where the
    // bar itself begins.
    EXPECT_EQ(meter->geometry(), QRect(658, 134, 8, 228));
    EXPECT_EQ(meter->barOffset(), QPoint(0, 13));
    // The record names no over pictures. Their names come from the two level pictures, with
    // "over_" put in before the final "fg" or "bg".
    EXPECT_EQ(meter->overOnImage(), QStringLiteral(":/Common/Meter/meter_selch_standard_over_fg"));
    EXPECT_EQ(meter->overOffImage(), QStringLiteral(":/Common/Meter/meter_selch_standard_over_bg"));
    EXPECT_NE(meter->modelData(0), nullptr);  // meters bind their addresses

    auto* bar = root.findChild<Widget_ScrollBar*>(QStringLiteral("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pos(), QPoint(410, 50));
    EXPECT_EQ(bar->knobWidth, 8);  // knob size -1: the bar's width 8
    EXPECT_EQ(bar->modelData(0), nullptr);  // scroll bars bind nothing

    auto* area = root.findChild<UIWidgets::PAScrollArea*>(QStringLiteral("Area"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->content(), nullptr);
    EXPECT_EQ(area->content()->objectName(), QStringLiteral("Second"));
    auto* empty = root.findChild<UIWidgets::PAScrollArea*>(QStringLiteral("EmptyArea"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->content(), nullptr);

    auto* title = root.findChild<Widget_Label*>(QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("A title"));
    auto* value = root.findChild<UIWidgets::PALabel*>(QStringLiteral("Value"));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->testAttribute(Qt::WA_OpaquePaintEvent));

    // findChildren also goes down into nested widgets, so the children of the scroll area are
    // checked along with those of the root.
    for (UIWidgets::PAWidget* w : root.findChildren<UIWidgets::PAWidget*>()) {
        EXPECT_FALSE(w->debuggable()) << w->objectName().toStdString();
    }
    // A null parent or a null table is an error, whereas a table with nothing but its end record
    // succeeds.
    EXPECT_EQ(factory.create(nullptr, kScreen), 0x80000000u);
    EXPECT_EQ(factory.create(&root, nullptr), 0x80000000u);
    EXPECT_EQ(factory.create(&root, kEmpty), 0u);
}

TEST_F(WidgetTest, DragAndEncoderMoveTheSliderAndWriteTheParameter)
{
    ZorvanWidgetFactory factory;
    ASSERT_EQ(factory.create(&root, kScreen), 0u);
    root.show();
    auto* fader = root.findChild<Widget_Slider*>(QStringLiteral("Fader"));
    ASSERT_NE(fader, nullptr);
    const std::int32_t before = memory.readInt(kLevel);
    const QPoint knob = fader->consoleKnobRect().center();
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, knob);
    // Twelve moves of 10 pixels each take the pointer upwards, where y gets smaller and the
    // fader's value larger. The events are built by hand so that they carry the held left button,
    // without which a move is no drag.
    for (int dy = 10; dy <= 120; dy += 10) {
        QMouseEvent move(QEvent::MouseMove, knob - QPoint(0, dy), fader->mapToGlobal(knob - QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fader, &move);
    }
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, knob - QPoint(0, 120));
    const std::int32_t dragged = memory.readInt(kLevel);
    EXPECT_GT(dragged, before);
    // Starts at a value neither kind of write leaves behind, so the check below cannot pass when
    // getValue does not fill it in. A drag leaves 0 there and the encoder leaves its own flags,
    // which tells the two sources apart.
    unsigned char writer = 0xff;
    ModelFramework::IModelData* data = fader->modelData(0);
    ASSERT_NE(data, nullptr);
    (void)data->getValue(false, &writer);
    EXPECT_EQ(writer, 0);

    QSignalSpy moved(fader, &UIWidgets::PASlider2::positionChanged);
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    UIWidgets::HUIEncoderEvent turn(id, -3, 0, false);  // speed 0 counts as 1
    EXPECT_TRUE(fader->panelEncoderEvent(&turn));
    // The turn of -3 arrives as one change of position, not as three, and lowers the value the
    // drag had reached.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_LT(memory.readInt(kLevel), dragged);
    (void)data->getValue(false, &writer);
    EXPECT_EQ(writer, Widget_Slider::kEncoderWriteFlags);
}

TEST_F(WidgetTest, SliderFocusDecorationByStyle)
{
    for (int style : {0, 1, 3}) {
        SCOPED_TRACE(style);
        // Lives on the stack as a child of root and takes itself off the root at the end of each
        // round, so the styles do not influence each other.
        Widget_Slider s(&root, 0, style);
        s.setGeometry(0, 0, 44, 200);
        s.setFocusPolicy(Qt::StrongFocus);
        QSignalSpy focus(&s, &Widget_Slider::focuced);
        root.show();
        // The focus events are sent straight to the slider, so the test does not depend on the
        // window being active.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&s, &in);
        // Style 0 has no focus decoration: no signal and no running pulse. Styles 1 and 3 send the
        // signal once and start the pulse.
        EXPECT_EQ(focus.count(), style == 0 ? 0 : 1);
        EXPECT_EQ(s.pulse().state() == QTimeLine::Running, style != 0);
        // The tolerance leaves room for a pulse that already runs when the alpha is read.
        EXPECT_NEAR(s.knobAlpha(), 0.3, 0.05);
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&s, &out);
        EXPECT_EQ(s.pulse().state(), QTimeLine::NotRunning);
    }
}

// The focus frame of a knob rings the knob's face, whatever the face's size:
// on the wide face of an effect's horizontal slider (drawn at its own size
// from the knob's corner, wider and lower than the knob's place) and on a
// fader's knob, the focused knob differs from the unfocused one just above
// the face's middle, and nowhere further than the frame's width below it.
TEST_F(WidgetTest, TheFocusFrameRingsAKnobOfAnySize)
{
    const struct {
        const char* name;
        int orientation;
        QSize knob;
        const char* face;
        QRect geometry;
    } rows[] = {
        {"wide face, horizontal", 1, QSize(44, 46), ":/Common/Slider/sld_knob_dot", QRect(0, 0, 300, 60)},
        {"knob of a fader, vertical", 2, QSize(44, 36), ":/Common/Slider/sld_knob_v", QRect(0, 0, 60, 200)},
    };
    // The face pictures come from the registered resources; without them pixmapSize would have no
    // picture to measure.
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    root.show();
    root.activateWindow();
    // A widget gets real keyboard focus only in an active window, and setFocus is used below in
    // place of a hand-made event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Widget_Slider s(&root, 0, 1);
        s.setGeometry(row.geometry);
        ASSERT_EQ(s.setOrientation(row.orientation), 0u);
        ASSERT_EQ(s.setKnobSize(row.knob.width(), row.knob.height()), 0u);
        // Type 2 takes the background text as the name of a picture; type 1, used elsewhere in
        // these tests, takes it as a colour.
        s.knobFace.backgroundType = 2;
        s.knobFace.background = row.face;
        s.setFocusPolicy(Qt::StrongFocus);
        s.show();
        // The face as drawn; room above it for the frame (the knob at the
        // start of its way: no parameter moves it).
        const QSize faceSize = UIWidgets::pixmapSize(QString::fromLatin1(row.face));
        ASSERT_FALSE(faceSize.isEmpty());
        // Takes the corner of the knob's place but the size of the picture, because the picture is
        // drawn at its own size and may reach beyond that place.
        const QRect face(s.consoleKnobRect().topLeft(), faceSize);
        // The face needs more room above it than the frame is wide; otherwise the frame would be
        // cut off at the slider's edge and the check above the face would prove nothing.
        ASSERT_GT(face.top(), Widget_Slider::kFocusFrame) << face.y();
        // Taken before the focus arrives. Both pictures show the same slider at the same size, so
        // a pixel that differs can only come from the focus decoration.
        const QImage plain = s.grab().toImage();
        s.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(s.hasFocus());
        const QImage focused = s.grab().toImage();
        s.clearFocus();
        const auto differs = [&](int x, int y) { return plain.pixel(x, y) != focused.pixel(x, y); };
        // The frame above the face's middle.
        EXPECT_TRUE(differs(face.center().x(), face.top() - 1));
        // Nothing of it further below the face than the frame's width.
        int below = 0;
        // QRect::bottom() is the last row inside the face, so bottom plus the frame's width is the
        // last row the frame may touch, and the search starts one below it.
        for (int y = face.bottom() + Widget_Slider::kFocusFrame + 1; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                below += differs(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(below, 0);
    }
}

TEST_F(WidgetTest, NominalMarkSitsOnTheKnobCentreOfTheNominalValue)
{
    Widget_Slider s(&root, 0, 1);
    s.setGeometry(0, 0, 44, 230);
    (void)s.setKnobSize(40, 30);
    // Binds the slider to the parameter, which is where the nominal value comes from. The unbound
    // slider at the end has none and answers -1.
    ASSERT_EQ(s.setParameterName(QString::fromLatin1(kLevel), 0, true), 0u);
    const int n = s.nominalPosition();
    ASSERT_GE(n, 0);
    // Writing the nominal value puts the knob where the mark is.
    HResult err = 0;
    const HVariant nominal = s.modelData(0)->getNominal(&err);
    ASSERT_EQ(err, 0u);
    ASSERT_FALSE(hlib_failed(memory.write(kLevel, nominal)));
    // Brings the written value to the slider; the knob's place is read only after this.
    memory.process();
    // nominalPosition counts upwards from the lowest place of the knob's centre. The knob is 30
    // high in a slider of 230, so the centre is at y = 215 for n = 0, and each step of n moves it
    // one pixel up.
    EXPECT_EQ(s.consoleKnobRect().top() + 30 / 2, 230 - (30 / 2 + n));
    Widget_Slider unbound(&root, 0, 1);
    EXPECT_EQ(unbound.nominalPosition(), -1);
}

// A horizontal bar's knob has a size across the bar (the given size, else
// the bar's height) and along it the share shown, also when a bar made
// vertical is turned.
TEST_F(WidgetTest, HorizontalScrollBarKnobHasAThickness)
{
    UIWidgets::PAScrollArea area(&root);
    area.setGeometry(0, 0, 200, 100);
    (void)area.setOrientation(1);
    auto* content = new UIWidgets::PAWidget(&area);
    content->resize(800, 100);
    // The content must be set before the bar gets its buddy, since the share shown, 200 of 800,
    // decides the length of the knob.
    ASSERT_EQ(area.setContent(content), 0u);
    const struct {
        const char* name;
        int orientation;
        int knobSize;
        int thickness;
    } cases[] = {
        {"made horizontal with a size", 1, 6, 6},
        {"made horizontal without a size", 1, 0, 10},
        {"made vertical and turned", 2, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made without a buddy, so that the third case can be turned first and gets its knob
        // measured only in setBuddy. A knob size of 0 falls back to the bar's height of 10.
        Widget_ScrollBar bar(&root, 0, QRect(0, 100, 200, 10), c.orientation, c.knobSize, nullptr);
        if (c.orientation != 1) {
            (void)bar.setOrientation(1);
        }
        ASSERT_EQ(bar.setBuddy(&area), 0u);
        EXPECT_TRUE(bar.knobVisible);
        EXPECT_EQ(bar.knobHeight, c.thickness);
        EXPECT_EQ(bar.knobWidth, 50);  // 200 * 200 / 800
    }
}

// A scroll bar made from a table wears the knob face the table gives (a
// colour here) over its whole knob; without one it keeps the plain knob
// picture, the same as a bar made without a table.
TEST_F(WidgetTest, ScrollBarKnobWearsTheFaceOfItsTable)
{
    ASSERT_EQ(registerResources(), 0u);  // the plain knob pictures
    const QColor groove(0x10, 0x10, 0x10);
    struct Case {
        const char* name;
        int orientation;
        std::int32_t knobType;
        const char* knobFace;
        QColor expected;  // invalid: the plain knob picture
    };
    // An invalid colour stands for the plain picture and selects the second half of the loop. A
    // picture type without a name counts as no face, just like type 0.
    const Case cases[] = {
        {"vertical, a colour", 2, 1, "#ff0000", QColor(0xff, 0, 0)},
        {"horizontal, a colour", 1, 1, "#00ff00", QColor(0, 0xff, 0)},
        {"vertical, no face", 2, 0, nullptr, QColor()},
        {"vertical, a picture without a name", 2, 2, nullptr, QColor()},
        {"horizontal, no face", 1, 0, nullptr, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.orientation == 2;
        // A host of its own for each round, so that findChild by the name "Bar" cannot meet the
        // bar of an earlier round.
        UIWidgets::PAWidget host(&root);
        host.resize(800, 480);
        UIWidgets::PAScrollArea area(&host);
        area.setGeometry(0, 0, 200, 200);
        (void)area.setOrientation(c.orientation);
        auto* content = new UIWidgets::PAWidget(&area);
        content->resize(vertical ? 200 : 800, vertical ? 800 : 200);
        ASSERT_EQ(area.setContent(content), 0u);

        // The buddy is part of the record, so the bar knows its share when it is made: 200 of 800
        // leaves a knob 50 long on a bar of 200, with free groove beyond it.
        const ScrollBarProperty look = {&area, c.orientation, {HVariant(std::int32_t(0)), 0, nullptr},
                                        {HVariant(std::int32_t(0)), 1, "#101010"}, -1, 0, false, 1.0f,
                                        {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, c.knobType,
                                         c.knobFace, nullptr}, 0};
        const ZorvanWidgetDescriptor table[] = {
            {kZwScrollBar, "Bar", 0, 210, 210, vertical ? 8 : 200, vertical ? 200 : 8, nullptr, nullptr, nullptr,
             true, false, true, nullptr, nullptr, &look, nullptr},
            {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
             nullptr},
        };
        ZorvanWidgetFactory factory;
        ASSERT_EQ(factory.create(&host, table), 0u);
        auto* bar = host.findChild<Widget_ScrollBar*>(QStringLiteral("Bar"));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->knobVisible);
        EXPECT_EQ(bar->hasKnobFace(), c.expected.isValid());
        const QImage image = bar->grab().toImage();
        const QRect knob = bar->knobArea().intersected(bar->rect());
        ASSERT_FALSE(knob.isEmpty());
        // The groove beyond the knob keeps the groove's colour.
        const QPoint far = vertical ? QPoint(4, 195) : QPoint(195, 4);
        // Guards the colour check that follows: if the knob covered this point, the groove's
        // colour could not be expected there.
        ASSERT_FALSE(knob.contains(far));
        EXPECT_EQ(image.pixelColor(far), groove);
        if (c.expected.isValid()) {
            // The centre and two opposite corners together show that the colour fills the whole
            // knob; QRect::bottomRight() is still a pixel inside it.
            for (const QPoint& p : {knob.center(), knob.topLeft(), knob.bottomRight()}) {
                EXPECT_EQ(image.pixelColor(p), c.expected) << p.x() << "," << p.y();
            }
            continue;
        }
        // No face given: what a bar made without a table shows.
        Widget_ScrollBar plain(&host, 0, QRect(0, 210, bar->width(), bar->height()), c.orientation, -1, &area);
        (void)plain.setBackgroundFace(1, "#101010");
        (void)plain.setBarFace(0, nullptr);
        // Both knobs must stand at the same place, or the pictures would differ for a reason that
        // has nothing to do with the face.
        plain.setPosition(bar->position());
        ASSERT_EQ(plain.knobArea(), bar->knobArea());
        // Without this check, two bars that both fail to draw a knob would compare as equal.
        EXPECT_NE(image.pixelColor(knob.center()), groove);
        // QImage treats pictures of different formats as unequal, so one is converted to the
        // other's format before comparing.
        EXPECT_EQ(plain.grab().toImage().convertToFormat(image.format()), image);
    }
}

TEST_F(WidgetTest, ScrollBarFollowsItsBuddy)
{
    UIWidgets::PAScrollArea area(&root);
    area.setGeometry(0, 0, 100, 200);
    (void)area.setOrientation(2);
    auto* content = new UIWidgets::PAWidget(&area);
    content->resize(100, 4000);  // twenty times the visible length
    ASSERT_EQ(area.setContent(content), 0u);
    Widget_ScrollBar bar(&root, 0, QRect(110, 0, 8, 200), 2, 8, &area);
    EXPECT_EQ(bar.knobHeight, 30);  // 200 * 200 / 4000 = 10, at least 30
    EXPECT_EQ(bar.knobWidth, 8);  // knob size 8: the bar's width
    const int T = bar.travel;
    area.setOffsetValue(0);
    // The slot is called directly, so the check does not depend on whether setting the offset to 0
    // sends a signal.
    bar.offsetChangedFromBuddy();
    // Position and offset run in opposite directions: offset 0 is the full travel T, and the
    // largest offset, 4000 - 200 = 3800, is position 0.
    EXPECT_EQ(bar.position(), T);
    area.setOffsetValue(3800);
    EXPECT_EQ(bar.position(), 0);
    // The user moves the knob to the bottom: the buddy goes to the end.
    area.setOffsetValue(0);
    bar.setPosition(0);
    // Carries the bar's own position over to the buddy, the opposite way to
    // offsetChangedFromBuddy.
    bar.offsetChangedOwn();
    EXPECT_EQ(area.offsetValue(), 3800);

    // Another receiver of the old buddy keeps its connection.
    int otherCalls = 0;
    (void)QObject::connect(&area, &UIWidgets::PAScrollArea::offsetChanged, &root, [&otherCalls] { ++otherCalls; });
    UIWidgets::PAScrollArea fits(&root);
    fits.setGeometry(0, 0, 100, 200);
    auto* small = new UIWidgets::PAWidget(&fits);
    small->resize(100, 150);
    ASSERT_EQ(fits.setContent(small), 0u);
    // Changing the buddy must cut only the bar's own connection to the old area. The counter on
    // root has to go on hearing that area, while the bar's position must stay where it is.
    ASSERT_EQ(bar.setBuddy(&fits), 0u);
    EXPECT_FALSE(bar.knobVisible);  // the content fits
    const int p = bar.position();
    area.setOffsetValue(100);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(bar.position(), p);  // no longer follows the old buddy

    // A buddy that goes away leaves the bar idle.
    {
        auto* gone = new UIWidgets::PAScrollArea(&root);
        ASSERT_EQ(bar.setBuddy(gone), 0u);
        delete gone;
    }
    EXPECT_EQ(bar.buddy(), nullptr);
    // With the buddy gone, both slots must simply return. There is no value to compare here: the
    // test passes when neither call crashes.
    bar.offsetChangedOwn();
    bar.contentResizedBuddy();
}

// Checks the lit length in pixels for each level step from 0 to 126. Nothing is lit below a
// table's first step; from there on the length never shrinks, and step 126 lights the full length.
// The tables need neither widgets nor a memory, hence no fixture.
TEST(MeterTables, EveryTableKeepsTheBoundsAndTheSegmentGrid)
{
    struct Row {
        MeterTable table;
        int length;
        int firstStep;
    };
    const Row rows[] = {{MeterTable::A, 32, 66},  {MeterTable::B, 44, 66},  {MeterTable::C, 68, 66},
                        {MeterTable::D, 69, 111}, {MeterTable::E, 58, 66},  {MeterTable::F, 198, 66},
                        {MeterTable::G, 215, 66}, {MeterTable::H, 228, 66}, {MeterTable::I, 206, 66},
                        {MeterTable::J, 155, 66}, {MeterTable::K, 46, 66},  {MeterTable::L, 132, 66},
                        {MeterTable::M, 111, 111}, {MeterTable::N, 145, 66}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.table));
        const std::uint16_t* t = meterLitLengths(r.table);
        for (int step = 0; step < r.firstStep; ++step) {
            ASSERT_EQ(t[step], 0) << step;
        }
        EXPECT_GE(t[r.firstStep], 1);
        // At most one segment of 3 pixels is lit at step 66. Together with the grid rule below
        // this fixes the value: a length of 32 allows only 2, a length of 198 only 3.
        if (r.firstStep == 66) {
            EXPECT_LE(t[r.firstStep], 3);
        }
        for (int step = r.firstStep; step <= 126; ++step) {
            ASSERT_GE(t[step], t[step - 1]) << step;
            // Lit parts start at a segment's top: full length less 3k.
            ASSERT_EQ((r.length - t[step]) % 3, 0) << step;
        }
        EXPECT_EQ(t[126], r.length);
    }
    // Close to the console's scale at its marks (within one segment).
    const std::uint16_t* f = meterLitLengths(MeterTable::F);
    EXPECT_NEAR(f[96], 58, 3);
    EXPECT_NEAR(f[111], 114, 3);
    EXPECT_NEAR(f[121], 174, 3);
}

TEST_F(WidgetTest, MeterReadsThePoolAndShowsOver)
{
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    int type = -1;
    int point = -1;
    // Looks for the first level bank with more than one channel, as the test writes to channel 1.
    // The break leaves only the inner loop; the outer one ends because type is no longer negative.
    for (int t = 0; t < 25 && type < 0; ++t) {
        for (int p = 0; p < 26; ++p) {
            const int id = ZorvanMeterPool::getMeterId(t, p);
            // The "none" id is sorted out before the cast to unsigned, so it is never used as a
            // bank number.
            const METERPOOL::MeterBank* b = id == METER_ID_NONE ? nullptr : pool.getBank(static_cast<std::uint32_t>(id));
            if (b != nullptr && b->count() > 1 && b->type() == METERPOOL::BANK_LEVEL) {
                type = t;
                point = p;
                break;
            }
        }
    }
    ASSERT_GE(type, 0);
    Widget_Meter meter(&root, type, point, 1);
    const auto bank = static_cast<std::uint32_t>(ZorvanMeterPool::getMeterId(type, point));
    struct Row {
        std::uint8_t value;
        std::int32_t level;
    };
    // Rising values: a falling meter would decay toward a lower one.
    for (const Row& r : {Row{0, -126}, Row{60, -66}, Row{126, 0}, Row{127, 0}}) {
        SCOPED_TRACE(int(r.value));
        ASSERT_EQ(pool.setLevelValue(bank, 1, r.value, false), 0u);
        EXPECT_EQ(meter.accessor().getRawLevel(), r.value);
        // The level is the raw value less 126 and stops at 0: 60 gives -66, and both 126 and 127
        // give 0.
        EXPECT_EQ(meter.accessor().level(), r.level);
    }
    // This pair lies outside the types searched above. A meter without a bank reads as silence,
    // raw 0 and level -126, instead of failing; the one with a channel far out of range also reads
    // 0.
    Widget_Meter nowhere(&root, 25, 25, 0);
    EXPECT_EQ(nowhere.accessor().getRawLevel(), 0u);
    EXPECT_EQ(nowhere.accessor().level(), -126);
    Widget_Meter outOfRange(&root, type, point, 100000);
    EXPECT_EQ(outOfRange.accessor().getPeakLevel(), 0u);

    (void)meter.setLevelFace(2, ":/Common/Meter/meter_standard_fg");
    ASSERT_EQ(meter.setStyle(9, 10, 40, 8, 198), 0u);
    // This style adds 14 pixels at the top: y goes from 40 to 26 and the height from 198 to 212,
    // so the lower edge stays at 238.
    EXPECT_EQ(meter.geometry(), QRect(10, 26, 8, 212));
    ASSERT_EQ(pool.setLevelValue(bank, 1, 127, false), 0u);
    bool over = false;
    // The raw value 127 is shown as step 126, and what it has above 126 comes back through the
    // over flag.
    EXPECT_EQ(meter.currentLevel(&over), 126);
    EXPECT_TRUE(over);
    EXPECT_EQ(meter.levelLength(198, 126), 198);
    // Step 66 is the first one that lights anything in the table for this length, so 65 still
    // gives 0.
    EXPECT_EQ(meter.levelLength(198, 65), 0);
    EXPECT_EQ(meter.setStyle(24, 0, 0, 5, 5), 0x80000000u);
    // The refused style must leave the geometry of the last accepted one untouched.
    EXPECT_EQ(meter.geometry(), QRect(10, 26, 8, 212));
    meter.setReverse(true);
    EXPECT_EQ(meter.levelLength(198, 126), 0);  // gain reduction at rest lights nothing
}

TEST_F(WidgetTest, LabelShortensLongTextsAndScrollsThem)
{
    Widget_Label label(&root);
    label.setGeometry(0, 0, 200, 20);
    (void)label.setFontId(2);
    const QString fits = QStringLiteral("Short");
    (void)label.setText(fits);
    EXPECT_TRUE(label.elidedText().isEmpty());
    // Starting succeeds even though a text that fits has nothing to scroll, so callers need not
    // ask first; the scroll just does not run.
    EXPECT_EQ(label.startScroll(1), 0u);
    EXPECT_FALSE(label.isScrolling());

    QString longText;
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(2));
    // Grown by measured width, not by a number of letters, so the text is wider than the label's
    // 200 pixels whatever font is in use. The metrics must use the same font id as the label.
    while (metrics.horizontalAdvance(longText) < 300) {
        longText += QStringLiteral("Scene title ");
    }
    const int w = metrics.horizontalAdvance(longText);
    (void)label.setText(longText);
    EXPECT_TRUE(label.elidedText().endsWith(QStringLiteral("..")));
    EXPECT_EQ(label.scrollWidth(), w + 50);
    // A pixel takes 50 milliseconds. A text 300 wide scrolls over 350 pixels, with the gap of 50
    // included, and so needs 17500 milliseconds.
    EXPECT_EQ(label.timeLine().duration(), (w + 50) * 50);  // 20 pixels per second

    // Stopping fails while nothing runs, and a second start fails while the first is still
    // running.
    EXPECT_EQ(label.stopScroll(), 0x80000000u);
    EXPECT_EQ(label.startScroll(1), 0u);
    EXPECT_TRUE(label.isScrolling());
    EXPECT_EQ(label.startScroll(1), 0x80000000u);
    ASSERT_EQ(label.setScrollProgress(0.5), 0u);
    EXPECT_EQ(label.timeLine().currentTime(), label.timeLine().duration() / 2);
    ASSERT_EQ(label.setScrollProgress(1.0), 0u);
    const int atOne = label.timeLine().currentTime();
    ASSERT_EQ(label.setScrollProgress(1.5), 0u);
    // Progress is held between 0 and 1: 1.5 ends where 1.0 does, and -2 ends at the start.
    EXPECT_EQ(label.timeLine().currentTime(), atOne);
    ASSERT_EQ(label.setScrollProgress(-2), 0u);
    EXPECT_EQ(label.timeLine().currentTime(), 0);
    EXPECT_EQ(label.stopScroll(), 0u);
    EXPECT_FALSE(label.isScrolling());
    EXPECT_EQ(label.resetScroll(), 0u);
    EXPECT_EQ(label.scrollProgress(), 0.0);
}

// ---------------------------------------------------------------------------
// The road from a worker thread's write to a widget in one delivery pass.

class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        screen = std::make_unique<ZgTest::Screen>(gui.get(), QStringList{});
        bridge = std::make_unique<ZorvanGUIBridgeThread>();
        ASSERT_EQ(bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap()),
                  0u);
        // The bridge is initialised and started before it is attached to the GUI, and the state
        // change comes last, once everything is connected.
        ASSERT_EQ(bridge->start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        ASSERT_EQ(gui->onMMSStateChanged(1), 0u);
    }
    // The order is given explicitly because the members would otherwise go in reverse of their
    // declaration, with the bridge first, while the GUI still has it attached. The two singletons
    // outlive the fixture and are reset so that the next test starts afresh.
    void TearDown() override
    {
        screen.reset();
        gui.reset();
        bridge.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
    }
    // Declared first and so destroyed last, after the GUI and the bridge that work on it.
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<ZgTest::Screen> screen;
    std::unique_ptr<ZorvanGUIBridgeThread> bridge;
};

TEST_F(DeliveryTest, WorkerThreadWriteReachesTheSliderWithinOnePass)
{
    UIWidgets::PAWidget* root = screen->window.rootWidget();
    ZorvanWidgetFactory factory;
    ASSERT_EQ(factory.create(root, kScreen), 0u);
    auto* fader = root->findChild<Widget_Slider*>(QStringLiteral("Fader"));
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(fader->modelData(0), nullptr);
    screen->window.show();
    const int before = fader->position();
    int told = 0;
    (void)QObject::connect(fader, &UIWidgets::PAWidget::delegateModelValueChanged, fader,
                           [&told](UIWidgets::PAWidget&, uint32_t slot, const ModelFramework::IModelData&,
                                   bool& consumed) {
                               told += slot == 0 ? 1 : 0;
                               consumed = false;  // the slider still handles it
                           });
    // Set up before the worker starts, so that no delivery can pass unrecorded.
    QSignalSpy delivered(gui.get(), &ZorvanGUISystem::eventsDelivered);
    // The worker only writes to the memory and raises the event; it does not touch a widget. An
    // ASSERT that fails in here ends just this function, and the test then fails as well.
    std::thread worker([this] {
        ASSERT_EQ(memory.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t(1000)), {0, 0, 0}), 0u);
        // What the memory's wake-up does for the GUI's subscriber.
        ASSERT_EQ(bridge->setUserEvent(0), 0u);
    });
    // Joined before the wait below, so the write is complete when this thread's event loop begins
    // to run and delivers it.
    worker.join();
    ASSERT_TRUE(delivered.wait(20000));
    // Only bit 0 is looked at, so other events that arrive in the same pass do not disturb the
    // check.
    EXPECT_NE(delivered.first().first().toUInt() & 1u, 0u);
    EXPECT_EQ(told, 1);  // told in that pass, once
    EXPECT_EQ(fader->intValue(0), 1000);
    // The exact pixel depends on the slider's size and scale, so only the direction is checked
    // here; the value itself is compared exactly above.
    EXPECT_GT(fader->position(), before);
}

}  // namespace
