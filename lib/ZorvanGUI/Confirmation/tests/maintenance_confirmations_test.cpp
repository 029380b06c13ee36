// The maintenance confirmations and the start-up help: shut out of the
// editor's layers, working on a test layer named like the console's, and
// the help's check box written to ShowAtStartup.
#include "Main/tests/main_screens_test_support.h"
#include "zv_qt_wait.h"

#include "Confirmation/View_ConfirmMaintenance.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

namespace {

using ZORVAN::View_ConfirmFaderCalibration;
using ZORVAN::View_ConfirmInitializeMemory;
using ZORVAN::View_ConfirmResetAllPortTrim;
using ZORVAN::View_ConfirmStartupHelp;

// Fixture for dialogs on two layers. The three maintenance dialogs are registered on
// LayerDiagUpper, which does not exist until a test calls addDiagLayer, while the start-up help
// uses the ordinary confirmation layer.
class MaintenanceConfirmations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<View_ConfirmInitializeMemory>("LayerDiagUpper", "View_ConfirmInitializeMemory", false);
        screen->add<View_ConfirmResetAllPortTrim>("LayerDiagUpper", "View_ConfirmResetAllPortTrim", false);
        screen->add<View_ConfirmFaderCalibration>("LayerDiagUpper", "View_ConfirmFaderCalibration", false);
        // Views are found by this registered string and not by the class name, so the tests have
        // to repeat it letter by letter.
        screen->add<View_ConfirmStartupHelp>("LayerConfirmation", "View_ConfrimStartupHelp", false);
        show();
    }
    // The console's maintenance layer, which the editor does not have.
    void addDiagLayer()
    {
        // The course is given the plain pointer and the screen's list takes ownership afterwards.
        // Moving the unique_ptr leaves the layer at the same address, so the course's pointer
        // stays valid as long as the list holds it.
        auto layer = std::make_unique<UIWidgets::ViewLayer>();
        ASSERT_EQ(layer->init(QStringLiteral("LayerDiagUpper"), QString(), 0, 0, 800, 480), 0u);
        ASSERT_EQ(screen->course.addLayer(layer.get()), 0u);
        screen->layers.push_back(std::move(layer));
    }
    // The default empty arguments are for the start-up help, which is opened without any.
    template <class T>
    T* openDialog(const char* name, const QVariantMap& args = QVariantMap())
    {
        if (hlib_failed(open(name, args))) {
            return nullptr;
        }
        settle();
        return screen->view<T>(name);
    }
    // Takes the layer to watch, since the dialogs here live on two different ones. It returns
    // after the layer is empty and pending changes are delivered, so memory can be read straight
    // away.
    void pressAndWait(UIWidgets::PAButton* button, const char* layer)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([this, layer] { return layerView(layer).isEmpty(); }, 20000));
        deliver();
        settle();
    }
};

// Without addDiagLayer the open must fail although the views are registered. The holder is there,
// but it holds no view.
TEST_F(MaintenanceConfirmations, TheEditorsLayersHaveNoPlaceForThem)
{
    for (const char* name : {"View_ConfirmInitializeMemory", "View_ConfirmResetAllPortTrim", "View_ConfirmFaderCalibration"}) {
        SCOPED_TRACE(name);
        // All three get the same argument, although only the fader calibration is opened with it
        // elsewhere; here the absent layer decides.
        EXPECT_TRUE(hlib_failed(open(name, {{QStringLiteral("_ConfirmType"), QStringLiteral("CalibStart")}})));
        settle();
        UIWidgets::ViewHolder* holder = gui->viewHolder(QLatin1String(name));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->view(), nullptr);
    }
}

// Walks each type through question, request and done notice. OK does not close this dialog; only
// the notice that matches its mode does, after a delay.
TEST_F(MaintenanceConfirmations, MemoryInitialisationMessagesAndTheDoneNotice)
{
    addDiagLayer();
    struct Row {
        const char* type;
        int mode;
        const char* message;
    };
    // The last type is unknown to the dialog. It still opens, but in mode 0 with only a Close
    // button and no request to make.
    const Row rows[] = {{"AllMemory", 1, "Initialize All Memories?"},
                        {"CurrentMemory", 2, "Initialize Current Memories?"},
                        {"Slot", 3, "Initialize QB48-K?\nIt may take up to 1 minute."},
                        {"Everything", 0, nullptr}};
    // Indexed by mode. Entry 0 is null and is never read, because the mode 0 row leaves the loop
    // body before the events are used.
    const char* const events[4] = {nullptr, "InitializeAllMemories", "InitializeCurrentMemories", "InitializeSlot"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        auto* d = openDialog<View_ConfirmInitializeMemory>(
            "View_ConfirmInitializeMemory", {{QStringLiteral("_InitMemoryType"), QLatin1String(r.type)}});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mode(), r.mode);
        EXPECT_EQ(d->buttonMode(), r.mode != 0 ? 1 : 0);
        if (r.mode == 0) {
            pressAndWait(d->closeButton(), "LayerDiagUpper");
            continue;
        }
        EXPECT_EQ(d->message(), QLatin1String(r.message));
        // The request goes out: the dialog stays with its buttons disabled
        // for good; another notice does nothing, the matching one closes the
        // dialog 1.5 s later.
        QTest::mouseClick(d->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(d->message(), QStringLiteral("Initializing..."));
        // Picks a notice that belongs to another mode: mode 1 is sent the event of mode 2, and
        // modes 2 and 3 are sent that of mode 1.
        QVariantMap other{{QStringLiteral("_View_Event"), QLatin1String(events[r.mode == 1 ? 2 : 1])}};
        // A notice that is not for this mode returns 8 and the matching one returns 0.
        EXPECT_EQ(d->onNotify(other), 8u);
        if (r.mode == 1) {
            // The wait runs past the dialog's own button block time, so buttons still disabled
            // afterwards are held by the running request and not by that short block.
            ASSERT_TRUE(zvWaitPastTimers(ZORVAN::View_AbstractConfirmation::kButtonBlockMs + 200));
            EXPECT_FALSE(d->okButton()->isEnabled());
            EXPECT_FALSE(d->cancelButton()->isEnabled());
        }
        QVariantMap done{{QStringLiteral("_View_Event"), QLatin1String(events[r.mode])}};
        EXPECT_EQ(d->onNotify(done), 0u);
        EXPECT_EQ(d->message(), QStringLiteral("Initializing... Done."));
        // The layer is still occupied right after the notice; the closing comes later from a
        // timer, which leaves the finished message on show.
        EXPECT_EQ(layerView("LayerDiagUpper"), QStringLiteral("View_ConfirmInitializeMemory"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return layerView("LayerDiagUpper").isEmpty(); }, 20000));
        settle();
    }
}

// The dialog trusts the port count only as an upper limit. Given ten more ports than the memory
// has, it must reset all those that exist and still close normally.
TEST_F(MaintenanceConfirmations, PortTrimResetStopsAtTheFirstMissingPort)
{
    addDiagLayer();
    int ports = 0;
    // Finds the number of ports by trying addresses from 0 until one does not resolve. The limit
    // of 200 only keeps the loop finite.
    while (ports < 200) {
        const QByteArray a = QStringLiteral("/Calibration/PortTrim:0/InputPort:%1/Trim:0").arg(ports).toLatin1();
        ModelFramework::IModelData* data = nullptr;
        if (hlib_failed(gui->models().getModelDataByPath(&data, a.constData(), static_cast<unsigned>(a.size()))) ||
            data == nullptr) {
            break;
        }
        (void)data->release();
        // A value other than 0 makes the reset visible on every port.
        write(a.constData(), HVariant(std::int32_t(50)));
        ++ports;
    }
    ASSERT_GT(ports, 4);
    // With 16 ports, for example, the dialog would be told 26 and meet the first missing one at
    // index 16.
    auto* d = openDialog<View_ConfirmResetAllPortTrim>(
        "View_ConfirmResetAllPortTrim",
        {{QStringLiteral("_PortType"), QStringLiteral("Input")}, {QStringLiteral("_PortNum"), ports + 10}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Rest All Input Port Trim?"));
    pressAndWait(d->okButton(), "LayerDiagUpper");
    for (int i = 0; i < ports; ++i) {
        const QByteArray a = QStringLiteral("/Calibration/PortTrim:0/InputPort:%1/Trim:0").arg(i).toLatin1();
        EXPECT_EQ(read(a.constData()), 0) << i;
    }
    // Without a port count the dialog only reports and resets nothing.
    write("/Calibration/PortTrim:0/InputPort:0/Trim:0", HVariant(std::int32_t(50)));
    d = openDialog<View_ConfirmResetAllPortTrim>("View_ConfirmResetAllPortTrim",
                                                 {{QStringLiteral("_PortType"), QStringLiteral("Input")}});
    ASSERT_NE(d, nullptr);
    // Mode 0 again means a dialog with nothing to carry out, so only Close is used and the 50 must
    // survive.
    EXPECT_EQ(d->mode(), 0);
    pressAndWait(d->closeButton(), "LayerDiagUpper");
    EXPECT_EQ(read("/Calibration/PortTrim:0/InputPort:0/Trim:0"), 50);
}

// Progress is set to 0 first, so any start shows as a change. The error report only informs and
// leaves it at 0; the start question changes it to 91, and only after OK.
TEST_F(MaintenanceConfirmations, FaderCalibrationStartsOnOkOnly)
{
    addDiagLayer();
    write("/Volatile/FaderCalib:0/Progress:0", HVariant(std::int32_t(0)));
    auto* d = openDialog<View_ConfirmFaderCalibration>("View_ConfirmFaderCalibration",
                                                       {{QStringLiteral("_ConfirmType"), QStringLiteral("CalibError")}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->buttonMode(), 0);
    EXPECT_EQ(d->message(), QStringLiteral("Found faders requiring adjustment.\nPlease calibrate the faders again."));
    pressAndWait(d->closeButton(), "LayerDiagUpper");
    EXPECT_EQ(read("/Volatile/FaderCalib:0/Progress:0"), 0);
    d = openDialog<View_ConfirmFaderCalibration>("View_ConfirmFaderCalibration",
                                                 {{QStringLiteral("_ConfirmType"), QStringLiteral("CalibStart")}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Are you sure?"));
    pressAndWait(d->okButton(), "LayerDiagUpper");
    EXPECT_EQ(read("/Volatile/FaderCalib:0/Progress:0"), 91);
}

// The stored value is the opposite of the box: closing unticked writes 1 and closing ticked writes
// 0. Closing is the moment of writing, so there is no Cancel to keep the old value.
TEST_F(MaintenanceConfirmations, StartupHelpWritesTheCheckBoxOnClose)
{
    // This local name hides the fixture's show() for the rest of the test; the screen is already
    // shown by SetUp.
    const char* show = View_ConfirmStartupHelp::kShowAtStartupAddress;
    // Unticked: the help keeps showing.
    write(show, HVariant(std::int32_t(0)));
    auto* d = openDialog<View_ConfirmStartupHelp>("View_ConfrimStartupHelp");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Don't Show the Help at Startup."));
    EXPECT_EQ(d->buttonMode(), 0);
    ASSERT_NE(d->checkBox(), nullptr);
    // The box starts unticked even though 0 is stored, so it is not loaded from the memory.
    EXPECT_EQ(d->checkBox()->state(), 0);
    pressAndWait(d->closeButton(), "LayerConfirmation");
    EXPECT_EQ(read(show), 1);

    // Ticked by a click on the box, and by a click on its text.
    for (bool onText : {false, true}) {
        SCOPED_TRACE(onText);
        // Set to 1 for each pass, so the 0 read after closing must come from this pass.
        write(show, HVariant(std::int32_t(1)));
        d = openDialog<View_ConfirmStartupHelp>("View_ConfrimStartupHelp");
        ASSERT_NE(d, nullptr);
        // The label and the box are different widget types, so one side is cast to give the
        // conditional a common type.
        QWidget* target = onText ? static_cast<QWidget*>(d->messageLabel()) : d->checkBox();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(d->checkBox()->state(), 1);
        pressAndWait(d->closeButton(), "LayerConfirmation");
        EXPECT_EQ(read(show), 0);
    }
}

}  // namespace
