// The maintenance screen over real memory (QZ6, QZ4 and QZ2 where the
// model counts): its navigation and pages, the confirmations its pages open
// (recording views on "LayerDiagUpper"), the port trims and colour lights
// turned with the panel encoder, the fader calibration requests, the strip
// masks, and "Reset All" of the channel colours answered OK and Cancel with
// a stand-in "DeviceControl" receiving the backup request.
#include "Diag/tests/diag_screens_test_support.h"
#include "Diag/tests/diag_stand_in_thread.h"

#include "Diag/View_Maintenance.h"
#include "Diag/Widget_Calibration.h"
#include "Diag/Widget_MaintenancePages.h"

#include "gui_PAButton.h"

namespace {

using DiagTest::DiagScreensTest;
using DiagTest::StandInThread;
using ZORVAN::View_Maintenance;
using ZORVAN::Widget_ChColorCalibration;
using ZORVAN::Widget_FaderCalibration;
using ZORVAN::Widget_PortTrim;

// Opens the slots the tests drive directly.
class OpenPortTrim : public Widget_PortTrim {
public:
    using Widget_PortTrim::Widget_PortTrim;
    using Widget_PortTrim::encoderKnob;
    using Widget_PortTrim::releaseButton;
};

// Spells out a light's address without going through lightAddress, so the two can be checked
// against each other. For example, light(5, "Blue", "G") gives
// /Calibration/CHColorCalib:0/CHStrip:5/Blue:0/GLight:0.
QString light(std::uint32_t strip, const char* colour, const char* component)
{
    return QStringLiteral("/Calibration/CHColorCalib:0/CHStrip:%1/%2:0/%3Light:0")
        .arg(strip)
        .arg(QLatin1String(colour))
        .arg(QLatin1String(component));
}

// Puts the maintenance view on "LayerDiag" and recorders in place of its confirmations, then shows
// the window. Derived fixtures change only the model, which the base SetUp reads through the two
// virtual functions.
class MaintenanceScreen : public DiagScreensTest {
protected:
    void SetUp() override
    {
        DiagScreensTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the lines below could use a gui that was never created.
        if (HasFatalFailure()) {
            return;
        }
        add<View_Maintenance>("LayerDiag", "View_Maintenance");
        // The recorders let an open request succeed and keep its arguments, so a test can see
        // which confirmation was asked for without running the real one.
        for (const char* name :
             {"View_ConfirmInitializeMemory", "View_ConfirmFaderCalibration", "View_ConfirmResetAllPortTrim"}) {
            record("LayerDiagUpper", name);
        }
        show();
    }
    // The page number is written before the view is opened, so the view finds it in memory as it
    // starts. The second deliver and settle let the pages take up changes made while opening.
    View_Maintenance* openOn(std::int32_t page)
    {
        write(QLatin1String(View_Maintenance::kPageAddress), HVariant(page));
        View_Maintenance* v = open<View_Maintenance>("View_Maintenance");
        deliver();
        settle();
        return v;
    }
    // Null comes back for a missing view as well as for a page of another type, so callers check
    // the result before using it.
    template <class T>
    T* page(View_Maintenance* v, std::uint32_t index)
    {
        return v != nullptr ? dynamic_cast<T*>(v->pageWidget(index)) : nullptr;
    }
    // Looks a button up by tag on the two pages that offer widgetOf. Other pages give null, which
    // press reports as a failure.
    UIWidgets::PAButton* button(UIWidgets::PAWidget* page, std::uint32_t tag)
    {
        if (auto* c = dynamic_cast<Widget_ChColorCalibration*>(page)) {
            return qobject_cast<UIWidgets::PAButton*>(c->widgetOf(tag));
        }
        if (auto* f = dynamic_cast<Widget_FaderCalibration*>(page)) {
            return qobject_cast<UIWidgets::PAButton*>(f->widgetOf(tag));
        }
        return nullptr;
    }
};

// SetUp runs after construction, so these overrides are already in force when the base fixture
// creates the memory for the model.
class MaintenanceScreenQZ4 : public MaintenanceScreen {
protected:
    const char* modelName() const override { return "QZ4"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ4; }
};

class MaintenanceScreenQZ2 : public MaintenanceScreen {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

// Navigation tags count from 1 and pages from 0, so tag 7 writes page 6. Tag 8 is the exit: it
// leaves the layer with no current view.
TEST_F(MaintenanceScreen, NavigationShowsThePageItsButtonChoosesAndExitCloses)
{
    View_Maintenance* v = openOn(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->currentPage(), 0);
    EXPECT_TRUE(v->pageWidget(0)->isVisible());
    for (std::uint32_t tag = 1; tag <= View_Maintenance::kPageCount; ++tag) {
        SCOPED_TRACE(tag);
        press(v->navigationButton(tag));
        EXPECT_EQ(read(QLatin1String(View_Maintenance::kPageAddress)), static_cast<std::int32_t>(tag - 1));
        // Every page is checked after each press, since a page left visible under the chosen one
        // would otherwise go unnoticed.
        for (std::uint32_t p = 0; p < View_Maintenance::kPageCount; ++p) {
            EXPECT_EQ(v->pageWidget(p)->isVisible(), p == tag - 1) << p;
        }
    }
    // Pressed again, a page button keeps its page.
    press(v->navigationButton(7));
    EXPECT_EQ(read(QLatin1String(View_Maintenance::kPageAddress)), 6);
    EXPECT_EQ(layerView("LayerDiag"), QStringLiteral("View_Maintenance"));
    press(v->navigationButton(8));
    EXPECT_EQ(layerView("LayerDiag"), QString());
}

TEST_F(MaintenanceScreen, FocusMarkStandsBesideItsPage)
{
    struct Case {
        std::int32_t page;
        bool drawn;
        QPoint at;
    };
    // The marks of pages 0 and 6 lie 360 pixels apart, 60 a row. Page 7 stands at 421, one pixel
    // beyond that step, so its position can't be had by multiplying alone.
    const Case cases[] = {{0, true, QPoint(0, 0)},   {6, true, QPoint(0, 360)}, {7, true, QPoint(0, 421)},
                          {8, false, QPoint()},      {9, false, QPoint()},      {-1, false, QPoint()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QPoint at;
        // The point is compared only when a mark is drawn; for the other pages just the false
        // answer counts.
        EXPECT_EQ(View_Maintenance::focusMarkAt(c.page, &at), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(at, c.at);
        }
    }
    // A page value past the pages shows none of them.
    View_Maintenance* v = openOn(9);
    ASSERT_NE(v, nullptr);
    // The stored 9 is turned into -1, not held at the last page, which is why the loop below finds
    // nothing visible.
    EXPECT_EQ(v->currentPage(), -1);
    for (std::uint32_t p = 0; p < View_Maintenance::kPageCount; ++p) {
        EXPECT_FALSE(v->pageWidget(p)->isVisible()) << p;
    }
}

TEST_F(MaintenanceScreen, InitializePagesOpenTheConfirmationWithTheirKind)
{
    View_Maintenance* v = openOn(0);
    ASSERT_NE(v, nullptr);
    // Listed in page order: page 0 is reached with tag 1 and must send "AllMemory", page 2 with
    // tag 3 and "Slot".
    const char* kinds[] = {"AllMemory", "CurrentMemory", "Slot"};
    for (std::uint32_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        press(v->navigationButton(p + 1));
        auto* pageWidget = page<ZORVAN::Widget_InitializePage>(v, p);
        ASSERT_NE(pageWidget, nullptr);
        // Clearing the logs here makes the count of one below belong to this press alone and not
        // to an earlier round.
        ZgTest::viewLogs().clear();
        press(pageWidget->initializeButton());
        const ZgTest::ViewLog& opened = log("View_ConfirmInitializeMemory");
        ASSERT_EQ(opened.opened.size(), 1u);
        // The kind must be the only argument passed to the confirmation.
        EXPECT_EQ(opened.opened[0].size(), 1);
        EXPECT_EQ(opened.opened[0].value(QStringLiteral("_InitMemoryType")).toString(), QLatin1String(kinds[p]));
        (void)gui->closeView(QStringLiteral("LayerDiagUpper"), QString(), false);
    }
}

TEST_F(MaintenanceScreen, OutputResetAllOpensItsConfirmationAndWritesNothing)
{
    // A trim of 120 is stored first so that a reset made too early would show. The button may only
    // open the confirmation, and port 3 must still read 120 afterwards.
    write(Widget_PortTrim::trimAddress(QStringLiteral("Output"), 3), HVariant(std::int32_t(120)));
    View_Maintenance* v = openOn(View_Maintenance::kOutputPortTrim);
    auto* trim = page<Widget_PortTrim>(v, View_Maintenance::kOutputPortTrim);
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->portType(), QStringLiteral("Output"));
    EXPECT_EQ(trim->portCount(), 16u);
    press(trim->resetAllButton());
    const ZgTest::ViewLog& opened = log("View_ConfirmResetAllPortTrim");
    ASSERT_EQ(opened.opened.size(), 1u);
    EXPECT_EQ(opened.opened[0].value(QStringLiteral("_PortType")).toString(), QStringLiteral("Output"));
    EXPECT_EQ(opened.opened[0].value(QStringLiteral("_PortNum")).toUInt(), 16u);
    EXPECT_EQ(read(Widget_PortTrim::trimAddress(QStringLiteral("Output"), 3)), 120);
}

// Trims add the delta and ignore the speed: -3 at speed 5 gives -3, and then 2 at speed 4 gives
// -1. With the speed multiplied in, the first turn would have given -15.
TEST_F(MaintenanceScreen, TrimKnobsStepByTheDeltaAloneAndOnlyWhileShown)
{
    View_Maintenance* v = openOn(View_Maintenance::kInputPortTrim);
    auto* trim = page<Widget_PortTrim>(v, View_Maintenance::kInputPortTrim);
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->portCount(), 32u);
    // Knob tags count from 1 and port addresses from 0, so knob 8 turns port 7.
    const QString port7 = Widget_PortTrim::trimAddress(QStringLiteral("Input"), 7);
    // The screen passes the encoder to the knob with the focus.
    trim->knob(8)->setFocus(Qt::OtherFocusReason);
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    UIWidgets::HUIEncoderEvent ev(id, -3, 5, false);
    // This event enters through the view and reaches the knob by its focus, while turn sends its
    // event straight to the widget. Both paths must end in the same write.
    EXPECT_TRUE(v->panelEncoderEvent(&ev));
    deliver();
    EXPECT_EQ(read(port7), -3);
    turn(trim->knob(8), 2, 4);
    deliver();
    EXPECT_EQ(read(port7), -1);
    // Hidden, the page ignores the encoder.
    press(v->navigationButton(5));
    // The event still goes directly to the knob, so it is the hidden page that must refuse it; a
    // write would have moved the trim from -1 to 4.
    turn(trim->knob(8), 5);
    deliver();
    EXPECT_EQ(read(port7), -1);
}

// Builds a page of 8 ports by hand and calls its slots directly, because the knobs the page makes
// itself don't carry tags outside 1 to 8.
TEST_F(MaintenanceScreen, TrimKnobsOutsideThePortsAreIgnored)
{
    auto* host = new QWidget(&screen->window);
    auto* trim = new OpenPortTrim(host, QStringLiteral("Input"), 8);
    (void)trim->setModels(gui->modelCollection(), gui->expressionCollection());
    host->show();
    // The stray knob is bound to the trim of port 0, so any turn that gets past the tag check
    // would show at that address.
    auto& stray = *new UIWidgets::PAWidget(trim);  // the page owns it
    (void)stray.setModels(gui->modelCollection(), gui->expressionCollection());
    (void)stray.setParameterName(Widget_PortTrim::trimAddress(QStringLiteral("Input"), 0), 0, false);
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    UIWidgets::HUIEncoderEvent ev(id, 4, 1, false);
    bool consumed = true;
    // Tag 0 is the dangerous end: less one it wraps to 0xFFFFFFFF in unsigned arithmetic. Tag 9 is
    // the first past the 8 ports.
    for (std::uint32_t tag : {0u, 9u, 0xFFFFFFFFu}) {
        stray.setTag(tag);
        trim->encoderKnob(stray, ev, consumed);
    }
    deliver();
    EXPECT_EQ(read(Widget_PortTrim::trimAddress(QStringLiteral("Input"), 0)), 0);
    // With the last valid tag the same knob does write, which proves that the tag stopped the
    // earlier turns. The 4 lands on port 0 because the knob's own parameter decides the address,
    // not the tag.
    stray.setTag(8);
    trim->encoderKnob(stray, ev, consumed);
    deliver();
    EXPECT_EQ(read(Widget_PortTrim::trimAddress(QStringLiteral("Input"), 0)), 4);
    // A release without a button must be ignored. The settle that follows gives a posted open
    // request time to reach the recorder before the log is checked.
    trim->releaseButton(nullptr);
    settle();
    EXPECT_TRUE(log("View_ConfirmResetAllPortTrim").opened.empty());
    // The page and its stray knob go with the host through Qt's parent ownership.
    delete host;
}

// Here the speed counts: -2 at speed 3 is a step of -6, taking 100 to 94. From 4 the same step
// would reach -2, so it is dropped whole and the light stays at 4 instead of being held at 0.
TEST_F(MaintenanceScreen, ColourKnobStepsByDeltaTimesSpeedAndNeverBelowTheMinimum)
{
    const QString green = light(5, "Blue", "G");
    write(green, HVariant(std::int32_t(100)));
    // Colour index 5 is "Blue", and widget 12 turns its G light; widget 11 turns R.
    write(QLatin1String(Widget_ChColorCalibration::kSelectedColour), HVariant(std::int32_t(5)));
    write(QLatin1String(Widget_ChColorCalibration::kSelectedStrip), HVariant(std::int32_t(5)));
    View_Maintenance* v = openOn(View_Maintenance::kChColorCalibration);
    auto* colours = page<Widget_ChColorCalibration>(v, View_Maintenance::kChColorCalibration);
    ASSERT_NE(colours, nullptr);
    turn(colours->widgetOf(12), -2, 3);
    deliver();
    EXPECT_EQ(read(green), 94);
    write(green, HVariant(std::int32_t(4)));
    turn(colours->widgetOf(12), -2, 3);
    deliver();
    EXPECT_EQ(read(green), 4);
    // A colour button chooses the colour the knobs turn.
    press(colours->widgetOf(7));
    // Colour buttons are tagged one above the colour index, so button 7 selects index 6, "Cyan".
    EXPECT_EQ(read(QLatin1String(Widget_ChColorCalibration::kSelectedColour)), 6);
    turn(colours->widgetOf(11), 1, 1);
    deliver();
    // The untouched light starts at 128, so one step up gives 129.
    EXPECT_EQ(read(light(5, "Cyan", "R")), 129);
    // Strip 32 under the last names resolves and is written.
    ASSERT_EQ(colours->stepLight(32, 6, 2, -8), 0u);
    deliver();
    EXPECT_EQ(read(light(32, "Cyan", "B")), 120);
}

TEST_F(MaintenanceScreen, ColourPageIgnoresBadSelectionsAndArguments)
{
    View_Maintenance* v = openOn(View_Maintenance::kChColorCalibration);
    auto* colours = page<Widget_ChColorCalibration>(v, View_Maintenance::kChColorCalibration);
    ASSERT_NE(colours, nullptr);
    // Colour indices end at 7, so 8 is the first bad selection while strip 1 is valid. The turn by
    // 3 must leave the sampled lights at 128.
    write(QLatin1String(Widget_ChColorCalibration::kSelectedColour), HVariant(std::int32_t(8)));
    write(QLatin1String(Widget_ChColorCalibration::kSelectedStrip), HVariant(std::int32_t(1)));
    turn(colours->widgetOf(11), 3, 1);
    deliver();
    for (const char* name : {"Purple", "Green"}) {
        EXPECT_EQ(read(light(1, name, "R")), 128) << name;
    }
    // Each call has one argument just past its range: strips run from 0 to 32, colours from 0 to 7
    // and components from 0 to 2. An empty address is the refusal, and stepLight answers the same
    // arguments with a failure code.
    EXPECT_TRUE(Widget_ChColorCalibration::lightAddress(33, 0, 0).isEmpty());
    EXPECT_TRUE(Widget_ChColorCalibration::lightAddress(0, 8, 0).isEmpty());
    EXPECT_TRUE(Widget_ChColorCalibration::lightAddress(0, 0, 3).isEmpty());
    EXPECT_EQ(colours->stepLight(33, 0, 0, 1), 0x80000000u);
    EXPECT_EQ(colours->stepLight(0, 8, 0, 1), 0x80000000u);
    EXPECT_EQ(colours->stepLight(0, 0, 3, 1), 0x80000000u);
    // The 77 is a marker: a failed read must leave the caller's variable as it was.
    std::int32_t out = 77;
    EXPECT_EQ(colours->readDiagParameter(&out, QStringLiteral("/Calibration/NoSuch:0/Value:0")), 0x80000000u);
    EXPECT_EQ(colours->readDiagParameter(&out, QString()), 0x80000000u);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(colours->writeDiagParameter(1, QStringLiteral("/Calibration/NoSuch:0/Value:0")), 0x80000000u);
    // Calling the slot by name needs no access to it from here. The true result shows that the
    // slot was found and run, so the hidden popup below is the answer to a null button.
    EXPECT_TRUE(QMetaObject::invokeMethod(colours, "releaseButton", Q_ARG(UIWidgets::PAButton*, nullptr)));
    EXPECT_FALSE(colours->confirmPopup()->isVisible());
}

TEST_F(MaintenanceScreen, ResetAllAsksFirstThenResetsEveryLightAndBacksUpOnce)
{
    StandInThread deviceControl;
    ASSERT_TRUE(deviceControl.run("DeviceControl"));
    // The changed lights include the first and last strip and one between them, with all three
    // components, so a reset loop that stops short at an end is caught.
    const QString changed[] = {light(0, "Purple", "R"), light(32, "Cyan", "G"), light(17, "Magenta", "B"),
                               light(32, "Green", "B")};
    for (const QString& a : changed) {
        write(a, HVariant(std::int32_t(3)));
    }
    View_Maintenance* v = openOn(View_Maintenance::kChColorCalibration);
    auto* colours = page<Widget_ChColorCalibration>(v, View_Maintenance::kChColorCalibration);
    ASSERT_NE(colours, nullptr);
    // Cancel writes nothing.
    press(button(colours, 10));
    // Reset All may only bring up the popup. The four lights are read again after Cancel to show
    // that neither step wrote them.
    ASSERT_TRUE(colours->confirmPopup()->isVisible());
    press(colours->confirmPopup()->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel")));
    EXPECT_FALSE(colours->confirmPopup()->isVisible());
    for (const QString& a : changed) {
        EXPECT_EQ(read(a), 3) << a.toStdString();
    }
    // OK resets all 792 lights, then asks for one backup.
    press(button(colours, 10));
    press(colours->confirmPopup()->findChild<UIWidgets::PAButton*>(QStringLiteral("Ok")));
    // The request is received on another thread, so the test waits for it instead of reading the
    // list at once.
    ASSERT_TRUE(deviceControl.waitCount(1));
    for (std::uint32_t strip = 0; strip < Widget_ChColorCalibration::kStripCount; ++strip) {
        for (std::uint32_t c = 0; c < Widget_ChColorCalibration::kColourCount; ++c) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                // The loops cover 33 strips, 8 colours and 3 components, 792 lights in all. ASSERT
                // stops at the first wrong one instead of printing hundreds of failures.
                ASSERT_EQ(read(Widget_ChColorCalibration::lightAddress(strip, c, k)), 128) << strip << " " << c << k;
            }
        }
    }
    const std::vector<DiagTest::Received> sent = deviceControl.received();
    // waitCount is content with one or more messages, so the exact count is checked here; a
    // request for each strip or light would fail.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].commandName, "Backup");
    EXPECT_EQ(sent[0].target, "System");
    EXPECT_EQ(sent[0].reason, "ChColorCalib");
}

// Apply sends the same backup reason as Reset All but leaves the lights alone: the 9 written
// beforehand must survive, where a reset would have made it 128.
TEST_F(MaintenanceScreen, ApplyAsksForTheBackupAndWritesNothing)
{
    StandInThread deviceControl;
    ASSERT_TRUE(deviceControl.run("DeviceControl"));
    write(light(2, "Red", "R"), HVariant(std::int32_t(9)));
    View_Maintenance* v = openOn(View_Maintenance::kChColorCalibration);
    auto* colours = page<Widget_ChColorCalibration>(v, View_Maintenance::kChColorCalibration);
    ASSERT_NE(colours, nullptr);
    press(button(colours, 9));
    ASSERT_TRUE(deviceControl.waitCount(1));
    EXPECT_EQ(deviceControl.received().at(0).reason, "ChColorCalib");
    EXPECT_EQ(read(light(2, "Red", "R")), 9);
}

// Each row stores a state, presses one button and gives the value expected afterwards. Button 1
// writes 1 from state 0, but from state 2 it opens the confirmation and writes nothing. From state
// 15, button 3 writes 201 and button 2 writes 2. State 1 ignores all three buttons.
TEST_F(MaintenanceScreen, FaderButtonsActByCalibrationState)
{
    View_Maintenance* v = openOn(View_Maintenance::kFaderCalibration);
    auto* faders = page<Widget_FaderCalibration>(v, View_Maintenance::kFaderCalibration);
    ASSERT_NE(faders, nullptr);
    EXPECT_EQ(faders->faderCount, 32u);
    struct Case {
        std::int32_t state;
        std::uint32_t tag;
        std::int32_t progress;  // after the release; the state itself when nothing is written
        bool confirms;
    };
    const Case cases[] = {{0, 1, 1, false},  {2, 1, 2, true},   {15, 3, 201, false}, {15, 2, 2, false},
                          {1, 1, 1, false},  {1, 2, 1, false},  {1, 3, 1, false},    {15, 1, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " tag " + std::to_string(c.tag));
        ZgTest::viewLogs().clear();
        write(QLatin1String(Widget_FaderCalibration::kProgress), HVariant(c.state));
        settle();
        // The page acts on its own copy of the state, so a press is meaningful only once that copy
        // has followed the write.
        ASSERT_EQ(faders->calibrationState, c.state);
        press(button(faders, c.tag));
        EXPECT_EQ(read(QLatin1String(Widget_FaderCalibration::kProgress)), c.progress);
        const ZgTest::ViewLog& opened = log("View_ConfirmFaderCalibration");
        ASSERT_EQ(opened.opened.size(), c.confirms ? 1u : 0u);
        if (c.confirms) {
            EXPECT_EQ(opened.opened[0].value(QStringLiteral("_ConfirmType")).toString(), QStringLiteral("CalibStart"));
            (void)gui->closeView(QStringLiteral("LayerDiagUpper"), QString(), false);
        }
    }
    // Without a "GUISystem" object no button does anything.
    write(QLatin1String(Widget_FaderCalibration::kProgress), HVariant(std::int32_t(0)));
    // From state 0 button 1 wrote 1 in the first case above, so a value still at 0 shows that the
    // missing object stopped it. The name is put back before the check so that later lookups find
    // the system again.
    gui->setObjectName(QStringLiteral("Elsewhere"));
    press(button(faders, 1));
    gui->setObjectName(QStringLiteral("GUISystem"));
    EXPECT_EQ(read(QLatin1String(Widget_FaderCalibration::kProgress)), 0);
}

TEST_F(MaintenanceScreen, ProgressUncoversTwoPixelsAPercent)
{
    // Opened in the middle of a calibration, the page takes its state.
    write(QLatin1String(Widget_FaderCalibration::kProgress), HVariant(std::int32_t(15)));
    View_Maintenance* v = openOn(View_Maintenance::kFaderCalibration);
    auto* faders = page<Widget_FaderCalibration>(v, View_Maintenance::kFaderCalibration);
    ASSERT_NE(faders, nullptr);
    EXPECT_EQ(faders->calibrationState, 15);
    // State 15 stands for 75 percent, taken over on opening without a change of state being seen.
    EXPECT_EQ(faders->progressPercent, 75);
    for (auto c : {std::pair<int, int>{60, 120}, {37, 74}, {100, 200}, {0, 0}}) {
        // Setting the percent directly checks the width apart from the calibration state: 37
        // percent uncovers 74 pixels and 100 percent uncovers 200.
        faders->progressPercent = static_cast<std::uint8_t>(c.first);
        EXPECT_EQ(faders->progressWidth(faders->widgetOf(7)->width()), c.second) << c.first;
    }
}

// Pure position arithmetic, so no fixture is needed. Going from 16 to 24 channel faders moves
// fader zero from 291 to 428, which is 137 pixels and not a whole multiple of 8.
TEST(FaderMask, FaderZeroStandsAfterTheChannelFaders)
{
    EXPECT_EQ(Widget_FaderCalibration::faderZeroX(16), 291);
    EXPECT_EQ(Widget_FaderCalibration::faderZeroX(24), 428);
    EXPECT_EQ(Widget_FaderCalibration::faderColumnX(8), 155);
}

// Strip 0 takes the position after the channel strips, 24 on QZ4 and 16 on QZ2. Other strips take
// their number less one, held at the last channel position: 1 gives 0, while 30 on QZ4 would give
// 29 and is held at 23.
TEST(ColourMask, TheSelectedStripsColumnStaysUncovered)
{
    struct Case {
        std::uint32_t model;
        std::int32_t value;
        std::uint32_t position;
    };
    using ZORVAN::ZorvanProductInfo;
    const Case cases[] = {{ZorvanProductInfo::kModelQZ4, 30, 23}, {ZorvanProductInfo::kModelQZ4, 0, 24},
                          {ZorvanProductInfo::kModelQZ2, 0, 16},  {ZorvanProductInfo::kModelQZ2, 1, 0},
                          {ZorvanProductInfo::kModelQZ2, 20, 15}, {ZorvanProductInfo::kModelQZ6, 32, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.value));
        EXPECT_EQ(Widget_ChColorCalibration::maskPosition(static_cast<std::int32_t>(c.model), c.value), c.position);
    }
    EXPECT_EQ(Widget_ChColorCalibration::columnX(23), 404);
}

TEST_F(MaintenanceScreenQZ4, MaskLeavesTheChosenColumnUncovered)
{
    // QZ4 has no column for strip 30, so the mask opens the last channel position, 23, whose
    // column begins at 404.
    write(QLatin1String(Widget_ChColorCalibration::kSelectedStrip), HVariant(std::int32_t(30)));
    View_Maintenance* v = openOn(View_Maintenance::kChColorCalibration);
    auto* colours = page<Widget_ChColorCalibration>(v, View_Maintenance::kChColorCalibration);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->modelCode, static_cast<std::int32_t>(ZORVAN::ZorvanProductInfo::kModelQZ4));
    // Each call renders the page anew, so the two images show the mask as it stood at each
    // selection.
    const auto shot = [colours] { return colours->grab().toImage(); };
    const QImage at30 = shot();
    // The images use the page's coordinates, hence the mask's own y is added. The click further
    // down is given in the mask's coordinates and uses 40 alone.
    const int y = colours->grayOut()->y() + 40;
    // Column 404 is open at 30; closed again at 0, which opens position 24.
    write(QLatin1String(Widget_ChColorCalibration::kSelectedStrip), HVariant(std::int32_t(0)));
    settle();
    const QImage at0 = shot();
    // The samples lie 7 pixels inside their columns. Positions 23 and 24 must both change between
    // the images, while x 300 is covered in both and must not, which rules out a change of the
    // whole page.
    EXPECT_NE(at30.pixelColor(404 + 7, y), at0.pixelColor(404 + 7, y));
    EXPECT_NE(at30.pixelColor(429 + 7, y), at0.pixelColor(429 + 7, y));
    EXPECT_EQ(at30.pixelColor(300, y), at0.pixelColor(300, y));
    // A press on a column chooses its strip.
    QTest::mouseClick(colours->grayOut(), Qt::LeftButton, Qt::NoModifier, QPoint(404 + 5, 40));
    deliver();
    // Position 23 is written back as strip 24, the reverse of the number less one. The earlier 30
    // does not return, since several strip numbers share the last column.
    EXPECT_EQ(read(QLatin1String(Widget_ChColorCalibration::kSelectedStrip)), 24);
}

// The pages exist while page 0 is shown, so their counts can be read without visiting them. QZ2
// has 16 input ports and 16 faders, against 32 of each on QZ6.
TEST_F(MaintenanceScreenQZ2, PagesCountTheModelsPortsAndFaders)
{
    View_Maintenance* v = openOn(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(page<Widget_PortTrim>(v, View_Maintenance::kInputPortTrim)->portCount(), 16u);
    EXPECT_EQ(page<Widget_FaderCalibration>(v, View_Maintenance::kFaderCalibration)->faderCount, 16u);
    // Knobs are numbered from 1, so 17 is the first past the 16 ports and must give null.
    EXPECT_EQ(page<Widget_PortTrim>(v, View_Maintenance::kInputPortTrim)->knob(17), nullptr);
}

}  // namespace
