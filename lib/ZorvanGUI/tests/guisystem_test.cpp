/*
 * Runs the console GUI system with a real core memory, a bridge thread object and a test screen,
 * and checks what reaches the views. Messages, event bits, progress reports and warnings come in
 * from other threads, wait there, and are handled in the Qt thread, so most tests act, then run
 * the event loop with waitFor or a signal spy, and then read the view logs. System information
 * takes a shorter way: the fixture writes it into the bridge and tells the GUI system at once. The
 * order of set-up matters: GUI system first, then bridge, then model. View logs, warning manager
 * and DCA lists are shared by the whole process and are reset between tests.
 */
#include "zorvangui_test_support.h"
#include "zorvangui_app.h"

#include "ZorvanGUIBridgeThread.h"
#include "comctrl_DiagCommands.h"
#include "ZorvanSceneFacade.h"
#include "ZorvanKeyServices.h"

#include "SystemInfo.h"
#include "faderbank_DCAChList.h"
#include "faderbank_AbstractFaderBank.h"
#include "wmsg_WarningManager.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

// System information of the bridge with room for the values the tests use.
const TMS::SystemInfoDefinition kTestInfo[] = {
    {"ProductState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
    {"RunMode", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
    {"DebugState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
    {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
};

// Keeps the diagnostic replies instead of sending them. The replies are appended in whichever
// thread calls onReceiveMessage and there is no lock, so a test must join its task thread before
// it reads them.
class RecordingBridge : public ZorvanGUIBridgeThread {
public:
    struct Reply {
        std::int32_t number;
        std::uint32_t sequence;
        std::int32_t result;
    };
    std::vector<Reply> replies;

protected:
    HResult sendDiagReply(std::int32_t number, std::uint32_t sequenceNo, std::int32_t result) override
    {
        replies.push_back({number, sequenceNo, result});
        return 0;
    }
};

// Counts the raises of each warning.
class WarningCounter : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        ++raised[identifier];
        return 0;
    }
    std::map<std::string, int> raised;
};

// GUI system, screen and memory for each test; a test adds the bridge (makeBridge) and the model
// (modelReady) when it needs them. An ASSERT inside a helper leaves just that helper, so the test
// body goes on after such a failure.
class GuiSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a memory
        // that failed to load.
        ASSERT_EQ(memory.result, 0u);
        // The logs outlive a test; they are emptied before the new GUI system can write its first
        // entries.
        ZgTest::resetLogs();
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        screen = std::make_unique<ZgTest::Screen>(
            gui.get(), QStringList{"View_ServiceLibrary", "View_ServiceScene", "View_Overview", "View_SelChView",
                                   "View_DiagLcd", "View_DiagTouch", "View_ConfirmWarning",
                                   "View_ConfirmProgressBarSaveLoad", "View_SettingSaveLoad",
                                   "View_ConfirmInitializeMemory", "View_Diag"});
        screen->addStrip(gui.get());
    }
    void TearDown() override
    {
        // The screen was built from the GUI system's pointer and goes before it. The memory is no
        // part of this: as a fixture member it is destroyed after TearDown.
        screen.reset();
        gui.reset();
        bridge.reset();
        // The DCA lists and the warning manager are single objects of the process. Without these
        // two calls members and standing warnings would carry over into the next test.
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
    }
    // Needs the GUI system to exist: a bridge finds it when it is constructed and stays
    // unconnected otherwise, as the GuiBridge test below shows. A test that replaces gui must do
    // so before calling this.
    void makeBridge()
    {
        bridge = std::make_unique<RecordingBridge>();
        ASSERT_EQ(bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap()),
                  0u);
        // The mutex is declared before the information attached to it, so it is destroyed after
        // it. The four values of kTestInfo are the ones setInfo can change.
        TMS::TMSMutex mutex("TestInfo");
        TMS::SystemInfo info;
        ASSERT_EQ(info.attach(&mutex), 0u);
        ASSERT_EQ(info.define(kTestInfo, 4), 0u);
        ASSERT_EQ(bridge->copySystemInfo(info), 0u);
        (void)bridge->isSystemInfoChanged("MMSState", 0, true);
    }
    // Writes the values as one update and then calls the GUI system directly, in the Qt thread.
    // What the system does synchronously can be checked right after this returns; what it posts to
    // views still needs the event loop. The bridge must have been made.
    void setInfo(std::initializer_list<std::pair<const char*, std::uint32_t>> values)
    {
        std::vector<TMS::SystemInfoChange> changes;
        for (const auto& v : values) {
            changes.push_back({v.first, 0, HVariant(v.second)});
        }
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
    }
    void openSent(const char* view) { ASSERT_EQ(gui->openView(QLatin1String(view), QVariantMap(), false), 0u); }
    // Attaches the model to the bridge and then reports MMSState 1, the state in which the fields
    // are built. It works once per GUI system, since a second attachModel is refused.
    void modelReady()
    {
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        setInfo({{"MMSState", 1}});
    }
    // Runs the event loop until a delivery pass handled the events.
    bool waitDelivery(quint32 mask)
    {
        // The spy starts here and passes run in this thread's event loop, so a pass cannot slip by
        // between the mark and the wait. The first pass alone is judged: for event 3 the mask is
        // 1u << 3, or 8, and a first pass without that bit answers false even if a later one has
        // it.
        QSignalSpy spy(gui.get(), &ZorvanGUISystem::eventsDelivered);
        return spy.wait(20000) && (spy.first().first().toUInt() & mask) == mask;
    }

    // Declared first, so it is built before the GUI system, screen and bridge and destroyed after
    // them.
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<ZgTest::Screen> screen;
    std::unique_ptr<RecordingBridge> bridge;
};

// Builds a command of class 2 with the diagnostic id. A null name leaves the CommandName field out
// altogether, which is a different case from an unknown name.
TMS::AbstractMessage diagCommand(const char* name, std::int32_t sequence)
{
    TMS::AbstractMessage m;
    EXPECT_EQ(m.setCommand(2, ZorvanGUIBridgeThread::kDiagCommandId), 0u);
    if (name != nullptr) {
        (void)m.setString("CommandName", name);
    }
    (void)m.setInt32("SequenceNo", sequence);
    return m;
}

// ---------------------------------------------------------------------------
// The bridge

TEST_F(GuiSystemTest, BridgeOpensDiagnosticViewsAndAnswersOtherCommands)
{
    makeBridge();
    ASSERT_EQ(bridge->guiSystem(), gui.get());
    // The names are taken from the diagnostic table by number, so the test follows the table if a
    // name is changed there.
    const char* lcd = DeviceControl::diagGetCommandName(48);
    const char* five = DeviceControl::diagGetCommandName(5);
    ASSERT_NE(lcd, nullptr);
    ASSERT_NE(five, nullptr);
    // Played from another thread, as the bridge's task does.
    std::thread task([&] {
        (void)bridge->onReceiveMessage(diagCommand(lcd, 77));
        (void)bridge->onReceiveMessage(diagCommand(five, 78));
        (void)bridge->onReceiveMessage(diagCommand("NoSuchDiagnostic", 79));
        (void)bridge->onReceiveMessage(diagCommand(nullptr, 80));
    });
    // The join orders the replies, written in the task thread, before the reads below.
    task.join();
    // The view is opened in the Qt thread, so the loop has to run before its log has an entry.
    ASSERT_TRUE(ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_DiagLcd")].opened.empty(); }));
    const QVariantMap args = viewLogs()[QStringLiteral("View_DiagLcd")].opened.front();
    EXPECT_EQ(args.value(QStringLiteral("_Diag_CommandId")), QVariant(48));
    EXPECT_EQ(args.value(QStringLiteral("_Diag_SequenceNo")), QVariant(77u));
    ASSERT_EQ(bridge->replies.size(), 2u);  // number 48 and 5 get none
    // An unknown name is answered with number -1 and the sequence number of its command, by which
    // the sender can match the reply.
    EXPECT_EQ(bridge->replies[0].number, -1);
    EXPECT_EQ(bridge->replies[0].sequence, 79u);
    EXPECT_EQ(bridge->replies[0].result, 0);
    EXPECT_EQ(bridge->replies[1].number, -1);  // no name at all
    // Diagnostic commands end in the bridge: none of the four is passed on to the GUI system as a
    // message.
    EXPECT_TRUE(gui->received.empty());
}

TEST_F(GuiSystemTest, BridgeCarriesOtherMessagesIntoTheQtThreadUnchanged)
{
    makeBridge();
    std::thread task([&] {
        // Classes 1 and 2 with other ids give the commands 1235 and 1236. The second has the class
        // of a diagnostic command and both have a CommandName, yet the id decides: they are passed
        // on and get no reply.
        for (std::int32_t cls : {1, 2}) {
            TMS::AbstractMessage m;
            ASSERT_EQ(m.setCommand(cls, 1234 + cls), 0u);
            (void)m.setString("CommandName", "Whatever");
            (void)bridge->onReceiveMessage(m);
        }
    });
    task.join();
    ASSERT_TRUE(ZgTest::waitFor([&] { return gui->received.size() == 2; }));
    EXPECT_EQ(gui->received, (std::vector<std::int32_t>{1235, 1236}));
    EXPECT_TRUE(bridge->replies.empty());
}

TEST_F(GuiSystemTest, BridgeEmitsMessagesInTheQtThreadAfterThoseStillQueued)
{
    // Three messages, two from a task thread and one from the Qt thread, must come out in the
    // order they were handed over.
    makeBridge();
    std::vector<std::int32_t> inQtThread;
    std::atomic<int> elsewhere{0};
    QObject receiver;
    (void)QObject::connect(
        bridge.get(), &ZorvanGUIBridgeThread::notifyMessageReceived, &receiver,
        [&](TMS::AbstractMessage m) {
            // The direct connection runs this in the emitting thread, so the current thread tells
            // where the bridge emitted. A queued connection would hide it by always arriving in
            // the receiver's thread.
            if (QThread::currentThread() == receiver.thread()) {
                inQtThread.push_back(m.getCommandId());
            } else {
                ++elsewhere;
            }
        },
        Qt::DirectConnection);
    auto message = [](std::int32_t id) {
        TMS::AbstractMessage m;
        EXPECT_EQ(m.setCommand(1, id), 0u);
        return m;
    };
    std::thread task([&] {
        (void)bridge->onReceiveMessage(message(1));
        (void)bridge->onReceiveMessage(message(2));
    });
    task.join();
    // The event loop has not run since the task started, so both messages are still queued.
    EXPECT_TRUE(inQtThread.empty());
    // Handed over in the Qt thread itself: delivered before the call
    // returns, behind the two the task queued.
    (void)bridge->onReceiveMessage(message(3));
    // Message 3 cannot overtake 1 and 2: the call made in the Qt thread first delivers what is
    // queued and then its own message.
    EXPECT_EQ(inQtThread, (std::vector<std::int32_t>{1, 2, 3}));
    // The deliveries the task posted find nothing more to deliver.
    QCoreApplication::sendPostedEvents(bridge.get());
    // The posted deliveries of messages 1 and 2 are still in the Qt queue although their messages
    // are gone. Running them must emit nothing twice.
    EXPECT_EQ(inQtThread, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(gui->received, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(GuiSystemTest, BridgeEventBitsBecomePendingEventsOnlyForIdsZeroToSeven)
{
    makeBridge();
    std::thread task([&] {
        (void)bridge->onUserEvent(9);
        (void)bridge->onUserEvent(3);
    });
    task.join();
    // Read before the event loop runs again, so no delivery pass can have cleared the bit yet.
    EXPECT_TRUE(gui->isEventPending(3));
    // Ids 0 to 7 are the valid ones. The bridge's 9 must not turn into another bit, so all the
    // other ids are looked at as well as 9 itself.
    for (std::uint32_t id : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u}) {
        EXPECT_FALSE(gui->isEventPending(id)) << id;
    }
    // Marking directly refuses the first id past the range as well as 9.
    EXPECT_EQ(gui->markEventPending(9), 0x80000000u);
    EXPECT_EQ(gui->markEventPending(8), 0x80000000u);
}

// Uses no fixture, so no GUI system exists when the bridge is made. An event is then accepted and
// dropped instead of failing.
TEST(GuiBridge, BuiltBeforeTheGuiSystemStaysUnconnected)
{
    (void)ZgTest::consoleApp();
    ZorvanGUIBridgeThread lonely;
    EXPECT_EQ(lonely.guiSystem(), nullptr);
    EXPECT_EQ(lonely.onUserEvent(0), 0u);
}

// ---------------------------------------------------------------------------
// Delivery

TEST_F(GuiSystemTest, EventMarkedThreeTimesInOnePeriodRefreshesOnce)
{
    openSent("View_ServiceLibrary");
    // Taken after the view opened, so refreshes belonging to the opening are not counted.
    const int before = viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed;
    // The event loop does not run between the marks, so all three fall before the next pass. A
    // mark is a bit and not a counter: three marks of event 3 leave one thing to do.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(gui->markEventPending(3), 0u);
    }
    ASSERT_TRUE(waitDelivery(1u << 3));
    EXPECT_EQ(viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed, before + 1);
}

// The event timer runs only while something is pending: once a pass leaves
// nothing behind it stops, and a mark from another thread after that idle
// time starts it again and is handled by the next pass.
TEST_F(GuiSystemTest, EventTimerSleepsWhileNothingIsPendingAndWakesOnAMark)
{
    openSent("View_ServiceLibrary");
    ASSERT_EQ(gui->markEventPending(3), 0u);
    ASSERT_TRUE(waitDelivery(1u << 3));
    // An id of 0 means that no timer runs.
    ASSERT_TRUE(ZgTest::waitFor([this] { return gui->eventTimerId() == 0; }));
    // The second round shows that a timer that was woken goes back to sleep and can be woken
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int before = viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed;
        std::thread bridgeSide([this] { (void)gui->markEventPending(3); });
        bridgeSide.join();
        // The thread has ended and the loop has not run, so the mark itself must be kept until the
        // Qt thread restarts the timer.
        EXPECT_TRUE(gui->isEventPending(3));
        ASSERT_TRUE(waitDelivery(1u << 3)) << "the first pass after the mark handles it";
        EXPECT_EQ(viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed, before + 1);
        ASSERT_TRUE(ZgTest::waitFor([this] { return gui->eventTimerId() == 0; }));
    }
}

// Records each change of one parameter into the shared order.
class OrderObserver : public ModelFramework::IModelDataObserver {
public:
    HResult onChangeModelData(ModelFramework::IModelData* data, unsigned) override
    {
        ZgTest::eventOrder().push_back("value " + std::to_string(data->getValue().toInt()));
        return 0;
    }
};

// Event 0 carries changed memory values to the model and event 5 announces a changed project. If
// the home view opened first, it would show values of the old project.
TEST_F(GuiSystemTest, ChangedValuesReachTheViewsBeforeTheHomeViewOpens)
{
    makeBridge();
    modelReady();
    ASSERT_NE(gui->core(0), nullptr);
    const char* address = "/Mixing/InputChannel:0/Fader:0/Level:0";
    ModelFramework::IModelData* data = nullptr;
    // The path lookup hands out a reference that the test gives back with release at its end,
    // after removing the observer, which is a local object.
    ASSERT_EQ(gui->models().getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address))), 0u);
    OrderObserver observer;
    ASSERT_EQ(data->addObserver(&observer), 0u);
    // Home key mode 4 makes View_Overview the home view; the next test uses mode 3 for
    // View_SelChView.
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(std::int32_t(4)))));
    (void)gui->onMemoryChangedEvent();  // delivers the write above now
    // Drops entries made during the preparation, so that the two expected ones are all there is.
    ZgTest::eventOrder().clear();
    ASSERT_EQ(memory.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t(-1200)), {0, 0, 0}), 0u);
    // Event 5 is marked before event 0 on purpose. The values still have to come first, so the
    // order is that of the delivery pass and not that of the marks.
    ASSERT_EQ(gui->markEventPending(5), 0u);
    ASSERT_EQ(gui->markEventPending(0), 0u);
    ASSERT_TRUE(ZgTest::waitFor([] { return ZgTest::eventOrder().size() >= 2; }));
    EXPECT_EQ(ZgTest::eventOrder(), (std::vector<std::string>{"value -1200", "open View_Overview"}));
    (void)data->removeObserver(&observer);
    (void)data->release();
}

TEST_F(GuiSystemTest, ProjectChangeOpensTheHomeViewOnlyInRunModeZero)
{
    makeBridge();
    modelReady();
    // A view that is open gives the change somebody to notify; the second half relies on such a
    // view to see that the pass has run.
    openSent("View_ServiceLibrary");
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(std::int32_t(3)))));
    ASSERT_EQ(gui->markEventPending(5), 0u);
    ASSERT_TRUE(ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_SelChView")].opened.empty(); }));

    // With RunMode 2 the same event must leave the current view where it is.
    setInfo({{"ProductState", 1}, {"RunMode", 2}});
    ZgTest::resetLogs();
    openSent("View_ServiceLibrary");
    ASSERT_EQ(gui->markEventPending(5), 0u);
    // That no view opened can be judged only after the event was handled. The notice to the open
    // view proves that, so it is awaited before the logs are checked for openings.
    ASSERT_TRUE(
        ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_ServiceLibrary")].notified.empty(); }));
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_Overview")].opened.empty());
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_SelChView")].opened.empty());
    // Without a home view the open view stays and has to take up the new project itself: it is
    // refreshed and also told the kind of change.
    EXPECT_GE(viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed, 1);
    EXPECT_EQ(viewLogs()[QStringLiteral("View_ServiceLibrary")].notified.front().value(
                  QStringLiteral("_NotificationType")),
              QVariant(QStringLiteral("_ProjectChanged")));
}

TEST_F(GuiSystemTest, InitializeReplyNotifiesOnlyTheNamedViews)
{
    // Both views are open, so a view without a notice was passed over and not merely absent.
    openSent("View_ConfirmInitializeMemory");
    openSent("View_Diag");
    TMS::AbstractMessage m;
    // The answer to an initialise command is recognised by its CommandName; the Target "Current"
    // becomes the view event "InitializeCurrentMemories".
    ASSERT_EQ(m.setCommand(2, 0), 0u);
    (void)m.setString("CommandName", "Re:Initialize");
    (void)m.setString("Target", "Current");
    gui->onReceiveMessage(m);
    ASSERT_TRUE(ZgTest::waitFor(
        [] { return !viewLogs()[QStringLiteral("View_ConfirmInitializeMemory")].notified.empty(); }));
    EXPECT_EQ(viewLogs()[QStringLiteral("View_ConfirmInitializeMemory")].notified.front().value(
                  QStringLiteral("_View_Event")),
              QVariant(QStringLiteral("InitializeCurrentMemories")));
    // Gives a wrongly posted notice the chance to arrive before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_Diag")].notified.empty());
}

// ---------------------------------------------------------------------------
// System information

TEST_F(GuiSystemTest, SystemInformationDrivesRunModeStateAndCapture)
{
    // The bridge alone is enough here: system information is handled without an attached model.
    makeBridge();
    WarningCounter counter;
    ASSERT_EQ(WMSG::WarningManager::getInstance().addCallback(&counter), 0u);

    setInfo({{"ProductState", 1}, {"RunMode", 2}});
    // The hook is given 3 for RunMode 2 with ProductState 1, so it does not get the raw value.
    EXPECT_EQ(gui->runModes, std::vector<std::int32_t>{3});
    setInfo({{"RunMode", 7}});
    // RunMode 7 is stored, as runMode() shows, but does not call the hook again.
    EXPECT_EQ(gui->runModes, std::vector<std::int32_t>{3});
    EXPECT_EQ(gui->runMode(), 7);

    setInfo({{"MMSState", 7}});
    // The same state told twice is reported once. A test that wants to repeat a state has to call
    // onMMSStateChanged itself.
    setInfo({{"MMSState", 7}});
    EXPECT_EQ(gui->mmsStates, std::vector<std::int32_t>{7});

    openSent("View_ServiceLibrary");
    setInfo({{"DebugState", 5}});
    EXPECT_TRUE(gui->captureEnabled());
    EXPECT_EQ(counter.raised["WMID_CAPTURE_ENABLED"], 1);
    const int refreshed = viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed;
    // From 5 to 3 neither capture warning is raised: the first count stays at 1 and the second at
    // 0. The open views are refreshed all the same, which comes through the event loop and is
    // awaited.
    setInfo({{"DebugState", 3}});
    EXPECT_EQ(counter.raised["WMID_CAPTURE_ENABLED"], 1);
    EXPECT_EQ(counter.raised["WMID_CAPTURE_DISABLED"], 0);
    ASSERT_TRUE(ZgTest::waitFor(
        [&] { return viewLogs()[QStringLiteral("View_ServiceLibrary")].refreshed > refreshed; }));
    (void)WMSG::WarningManager::getInstance().removeCallback(&counter);
}

TEST_F(GuiSystemTest, ModelIsEmptyBeforeTheMemoryIsReadyAndBuiltOnce)
{
    ModelFramework::IModelData* data = nullptr;
    const char* address = "/ConsoleSetup/Common:0/SelectedCH:0";
    // Before the memory is ready a lookup may fail or give no data; both count as an empty model.
    EXPECT_TRUE(hlib_failed(
                    gui->models().getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) ||
                data == nullptr);
    makeBridge();
    modelReady();
    for (std::uint32_t i = 0; i < ZorvanGUISystem::kFieldCount; ++i) {
        EXPECT_NE(gui->core(i), nullptr) << i;
    }
    EXPECT_NE(gui->warningTimerId(), 0);
    EXPECT_NE(gui->udKeyManager(), nullptr);
    EXPECT_TRUE(ZorvanSceneFacade::instance().selectedSceneCache()->isBound());
    // MMSState 2 takes the fields away again. A read of an address that was valid a moment ago
    // then answers an empty variant instead of an old value.
    setInfo({{"MMSState", 2}});
    for (std::uint32_t i = 0; i < ZorvanGUISystem::kFieldCount; ++i) {
        EXPECT_EQ(gui->core(i), nullptr) << i;
    }
    EXPECT_EQ(gui->readParameter(address).getType(), HVariant::Empty);
}

// The channel-strip collection is made when the memory becomes ready, once
// while it stands: the same state told again makes no second one (a second
// would leak the first), and a new one comes only after the memory went.
TEST_F(GuiSystemTest, TheStripCollectionIsMadeOnceWhileTheMemoryStands)
{
    // Counts its living objects through a pointer to the owner's counter, so a second collection
    // and a missing deletion both show in one number.
    struct CountedStrips : FaderBank::AbstractChStripCollection {
        explicit CountedStrips(int* alive) : m_alive(alive) { ++*m_alive; }
        ~CountedStrips() override { --*m_alive; }
        HResult reloadChannels() override { return 0; }
        int* m_alive;
    };
    // made counts the calls of the factory method, alive the collections not yet deleted. Both are
    // needed: replacing a collection correctly would leave alive at 1 but raise made.
    struct StripsGUI : ZgTest::TestConsoleGUI {
        FaderBank::IChStripCollection* createChStripCollection() override
        {
            ++made;
            return new CountedStrips(&alive);
        }
        int made = 0;
        int alive = 0;
    };
    // The GUI system made by SetUp is exchanged for the counting one. Its screen goes first, and
    // the bridge is made afterwards so that it connects to the new system.
    screen.reset();
    // The plain pointer stays for reading the counters, as gui has the base type; gui owns the
    // object.
    auto* strips = new StripsGUI;
    gui.reset(strips);
    screen = std::make_unique<ZgTest::Screen>(gui.get(), QStringList{"View_ConfirmWarning"});
    makeBridge();
    modelReady();
    ASSERT_EQ(strips->made, 1);
    FaderBank::IChStripCollection* first = gui->getChStripCollection();
    ASSERT_NE(first, nullptr);
    // Called directly because an unchanged MMSState in the system information is not passed on,
    // and setInfo would therefore test nothing.
    ASSERT_EQ(gui->onMMSStateChanged(1), 0u);
    EXPECT_EQ(strips->made, 1);
    EXPECT_EQ(gui->getChStripCollection(), first);
    EXPECT_EQ(strips->alive, 1);
    setInfo({{"MMSState", 2}});
    // The test deletes no collection, so 0 shows that the GUI system does so when the memory goes.
    EXPECT_EQ(strips->alive, 0);
    EXPECT_EQ(gui->getChStripCollection(), nullptr);
    setInfo({{"MMSState", 1}});
    EXPECT_EQ(strips->made, 2);
    EXPECT_EQ(strips->alive, 1);
}

TEST_F(GuiSystemTest, ExpressionIdsShareTheirObjects)
{
    ASSERT_EQ(gui->attachModel(nullptr, nullptr), 0u);
    // The model is attached once; a second attempt is refused and leaves the expressions as they
    // are for the checks below.
    EXPECT_EQ(gui->attachModel(nullptr, nullptr), 0x80000000u);
    Expression::ExpressionCollection& e = gui->expressions();
    // Ids 0 to 45 must all have an expression, with no gap, whether it is shared or not.
    for (std::uint32_t id = 0; id < 46; ++id) {
        EXPECT_NE(e.findExpression(id), nullptr) << id;
    }
    // Ids 11, 24, 28 and 35 are one object, 17 and 38 another, 25 and 29 a third. The last check
    // keeps the first two groups apart, so one object for all ids would not pass.
    EXPECT_EQ(e.findExpression(11), e.findExpression(24));
    EXPECT_EQ(e.findExpression(11), e.findExpression(28));
    EXPECT_EQ(e.findExpression(11), e.findExpression(35));
    EXPECT_EQ(e.findExpression(17), e.findExpression(38));
    EXPECT_EQ(e.findExpression(25), e.findExpression(29));
    EXPECT_NE(e.findExpression(11), e.findExpression(17));
}

// ---------------------------------------------------------------------------
// Warnings and progress

TEST_F(GuiSystemTest, ConfirmationWarningsOpenTheDialogStripWarningsTheStrip)
{
    QSignalSpy strip(gui.get(), &ZorvanGUISystem::notifyWarningMessage);
    QSignalSpy emptied(gui.get(), &ZorvanGUISystem::emptiedWarningMessage);
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    std::uint32_t now = 1000;
    // The warning manager takes its time from this local variable, so a warning expires when the
    // test says so. The function refers to a local and the manager outlives the test, hence the
    // empty function set at the end.
    manager.setTickFunction([&now] { return now; });

    ASSERT_EQ(WMSG::showWarning("WMID_OPERATION_FAILED"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_EQ(strip.count(), 1);
    // Lets a wrongly posted opening arrive: a strip warning must not open the dialog.
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_ConfirmWarning")].opened.empty());

    ASSERT_EQ(WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    // The poll finds the alert but the dialog opens through the event loop, so its log is awaited.
    ASSERT_TRUE(ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_ConfirmWarning")].opened.empty(); }));
    const QVariantMap args = viewLogs()[QStringLiteral("View_ConfirmWarning")].opened.front();
    EXPECT_EQ(args.value(QStringLiteral("_Level")), QVariant(1));
    EXPECT_EQ(args.value(QStringLiteral("_Message")), QVariant(QStringLiteral("Storage Not Found!")));
    // The strip's message still stands: the strip is told again, never
    // told to close.
    EXPECT_EQ(strip.count(), 2);
    EXPECT_EQ(emptied.count(), 0);

    // An unknown identifier and a null one are refused with an error.
    EXPECT_NE(WMSG::showWarning("WMID_NO_SUCH_WARNING"), 0u);
    EXPECT_NE(WMSG::showWarning(nullptr), 0u);

    // Everything gone: the strip is told to close.
    (void)manager.removeCurrentAlert();
    // Removing the alert leaves the strip message, which ends by time: 4000 ticks later it has
    // expired, and the next poll tells the strip to close.
    now += 4000;
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_EQ(emptied.count(), 1);
    manager.setTickFunction({});
}

// An alert stands until it is acknowledged: strip messages raised and
// expiring meanwhile still come and go on the strip.
TEST_F(GuiSystemTest, StripMessagesComeAndGoWhileAnAlertStands)
{
    QSignalSpy strip(gui.get(), &ZorvanGUISystem::notifyWarningMessage);
    QSignalSpy emptied(gui.get(), &ZorvanGUISystem::emptiedWarningMessage);
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    std::uint32_t now = 1000;
    manager.setTickFunction([&now] { return now; });

    ASSERT_EQ(WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    ASSERT_TRUE(ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_ConfirmWarning")].opened.empty(); }));
    // Raised while the alert stands: the poll must still tell the strip, so an unacknowledged
    // alert does not hold back later messages.
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_SAVE_ABORT"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_EQ(strip.count(), 1);
    now += 4000;  // the strip message expires, the alert stays
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_EQ(emptied.count(), 2);
    char id[40] = {};
    // Time ends strip messages but not alerts: after the same 4000 ticks the alert is still the
    // current one.
    ASSERT_EQ(manager.getCurrentAlertId(id, sizeof id), 0u);
    EXPECT_STREQ(id, "WMID_FILE_NO_STORAGE_ERROR");
    (void)manager.removeCurrentAlert();
    manager.setTickFunction({});
}

// A poll while the alert stands (a strip message came) does not open it
// again; once acknowledged, it stays closed whatever polls came before.
TEST_F(GuiSystemTest, AnAcknowledgedAlertDoesNotComeBack)
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    auto& opened = viewLogs()[QStringLiteral("View_ConfirmWarning")].opened;
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    ASSERT_TRUE(ZgTest::waitFor([&] { return !opened.empty(); }));
    // Openings are counted from here, so the test depends on none being added and not on how many
    // there were.
    const std::size_t shown = opened.size();
    // The new strip message gives the next poll something to report while the alert stands, which
    // is the moment an alert could be opened a second time by mistake.
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_SAVE_ABORT"), 0u);
    ASSERT_EQ(gui->pollWarnings(), 0u);
    // The user acknowledges it before anything else runs.
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmWarning"), false), 0u);
    ASSERT_EQ(manager.removeCurrentAlert(), 0u);
    // Several turns of the loop, so that an opening posted by the earlier poll, or one posted in
    // turn by it, would show before the count is compared.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(opened.size(), shown);
    EXPECT_NE(gui->layer(QStringLiteral("LayerConfirmation"))->currentView().toStdString(), "View_ConfirmWarning");
    // The same alert raised anew shows again.
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR"), 0u);
    // Remembering an acknowledged alert by its identifier alone would swallow this one: the same
    // identifier raised again is a new alert and must open the dialog.
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_TRUE(ZgTest::waitFor([&] { return opened.size() > shown; }));
    (void)manager.removeCurrentAlert();
}

// Two backups that failed are two alerts of one type: the newest shows
// first, the other once that one is acknowledged.
TEST_F(GuiSystemTest, AlertsOfOneTypeAboutDifferentThingsAreShownOneAfterTheOther)
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    const HVariant reason("Disk Full", 32);
    for (const char* backup : {"Current", "CurrentList"}) {
        // Both alerts have one identifier and one reason and differ in the backup's name. That
        // argument has to keep them apart, or the second would replace the first.
        const HVariant which(backup, 32);
        ASSERT_EQ(WMSG::showWarningWithArgs("WMID_BACKUP_WRITE_ERROR", &which, &reason, nullptr), 0u);
    }
    auto& opened = viewLogs()[QStringLiteral("View_ConfirmWarning")].opened;
    // Polls once and tells whether a further opening came with the text for this backup. The size
    // is tested again in the result because EXPECT does not leave the function, and back() needs
    // an entry.
    const auto shownNext = [&](const char* backup) {
        const std::size_t before = opened.size();
        EXPECT_EQ(gui->pollWarnings(), 0u);
        EXPECT_TRUE(ZgTest::waitFor([&] { return opened.size() > before; }));
        return opened.size() > before &&
               opened.back().value(QStringLiteral("_Message")).toString() ==
                   QStringLiteral("Backup %1 Not Saved (Disk Full)! Recent Edits May Be Lost.")
                       .arg(QLatin1String(backup));
    };
    EXPECT_TRUE(shownNext("CurrentList"));
    ASSERT_EQ(manager.removeCurrentAlert(), 0u);  // acknowledged, as the alert's button does
    EXPECT_TRUE(shownNext("Current"));
    ASSERT_EQ(manager.removeCurrentAlert(), 0u);
    char id[40] = {};
    // With both acknowledged no alert is left, and asking for the current one fails.
    EXPECT_EQ(manager.getCurrentAlertId(id, sizeof id), 0x80000000u);
}

TEST_F(GuiSystemTest, FailedSaveNotifiesEveryViewWithoutProgressFields)
{
    // One view has nothing to do with saving and the other is the progress view. The pair shows
    // who hears a failure and who hears plain progress.
    openSent("View_ServiceLibrary");
    openSent("View_ConfirmProgressBarSaveLoad");
    SaveLoadProgress failed;
    failed.type = 2;
    failed.current = 5;
    failed.max = 9;
    failed.fileName = QStringLiteral("a.qzf");
    failed.result = static_cast<std::int32_t>(0x80000000u);
    // Reports come in through progressReceiver() from a worker thread. The call returns 0 at once,
    // before any view has been told.
    std::thread reporter([&] { EXPECT_EQ(progressReceiver()->onSaveLoadProgress(failed), 0); });
    reporter.join();
    ASSERT_TRUE(
        ZgTest::waitFor([] { return !viewLogs()[QStringLiteral("View_ServiceLibrary")].notified.empty(); }));
    for (const char* v : {"View_ServiceLibrary", "View_ConfirmProgressBarSaveLoad"}) {
        SCOPED_TRACE(v);
        ASSERT_FALSE(viewLogs()[QLatin1String(v)].notified.empty());
        const QVariantMap args = viewLogs()[QLatin1String(v)].notified.front();
        // The result is stored unsigned: the negative number of the report appears in the
        // arguments as 0x80000000u.
        EXPECT_EQ(args.value(QStringLiteral("_Result")), QVariant(0x80000000u));
        EXPECT_EQ(args.value(QStringLiteral("_FileName")), QVariant(QStringLiteral("a.qzf")));
        // The report did have current 5 and max 9. They are left out because the result is a
        // failure, so a view can tell a failure from a step by the missing fields.
        EXPECT_FALSE(args.contains(QStringLiteral("_Current")));
        EXPECT_FALSE(args.contains(QStringLiteral("_Max")));
        EXPECT_FALSE(args.contains(QStringLiteral("_Message")));
    }

    // The logs are emptied so that the two running reports are counted from zero.
    ZgTest::resetLogs();
    SaveLoadProgress running = failed;
    running.result = 0;
    running.message = QStringLiteral("Saving");
    // Called in the Qt thread this time, while the check result below comes from another thread.
    // Both ways must end in the same view, in this order.
    EXPECT_EQ(gui->onSaveLoadProgress(running), 0);
    MMSFUNC::LoadPreCheckResult estimate;
    estimate.result = 7;
    estimate.detail = 9;
    std::thread checker([&] { EXPECT_EQ(progressReceiver()->onLoadPreCheck(estimate), 0); });
    checker.join();
    ASSERT_TRUE(ZgTest::waitFor(
        [] { return viewLogs()[QStringLiteral("View_ConfirmProgressBarSaveLoad")].notified.size() == 2; }));
    const auto& got = viewLogs()[QStringLiteral("View_ConfirmProgressBarSaveLoad")].notified;
    EXPECT_EQ(got[0].value(QStringLiteral("_Max")), QVariant(9u));
    EXPECT_EQ(got[0].value(QStringLiteral("_Message")), QVariant(QStringLiteral("Saving")));
    // The structure travels inside a QVariant and must come back with both fields intact. The type
    // name checked below needs its namespace, as views look it up by that name.
    const auto back = got[1].value(QStringLiteral("_EstimatedLoadResult")).value<MMSFUNC::LoadPreCheckResult>();
    EXPECT_EQ(back.result, 7u);
    EXPECT_EQ(back.detail, 9u);
    EXPECT_EQ(QMetaType::type("MMSFUNC::LoadPreCheckResult"),
              got[1].value(QStringLiteral("_EstimatedLoadResult")).userType());
    // Reports without a failure go to the progress view alone; the library view, still open, hears
    // nothing.
    EXPECT_TRUE(viewLogs()[QStringLiteral("View_ServiceLibrary")].notified.empty());
}

// Notes where the progress receiver's calls reach the GUI system: the calls
// in the Qt thread as "<message>" or "precheck <result>", the others counted.
class ProgressRecordingGUI : public ZgTest::TestConsoleGUI {
public:
    std::int32_t onSaveLoadProgress(SaveLoadProgress progress) override
    {
        // The message is noted before the report is moved into the base method, after which its
        // text may be gone.
        note(progress.message);
        return TestConsoleGUI::onSaveLoadProgress(std::move(progress));
    }
    std::int32_t onLoadPreCheck(MMSFUNC::LoadPreCheckResult result) override
    {
        note(QStringLiteral("precheck %1").arg(result.result));
        return TestConsoleGUI::onLoadPreCheck(result);
    }
    QStringList inQtThread;
    std::atomic<int> elsewhere{0};

private:
    // A report from a worker passes an override twice: in the worker's thread, where the base
    // method hands it over, and again in the Qt thread. The list is touched in the Qt thread only
    // and needs no lock, while the counter is raised in other threads and is atomic.
    void note(const QString& what)
    {
        if (QThread::currentThread() == thread()) {
            inQtThread.append(what);
        } else {
            ++elsewhere;
        }
    }
};

TEST_F(GuiSystemTest, ReportsOfAnotherThreadReachTheOverridesOnceEachInTheQtThreadInOrder)
{
    // The fixture's GUI system must be gone before the recorder is made, since there is one
    // progress receiver for the process; the check below confirms that the recorder took the
    // place.
    screen.reset();
    gui.reset();
    auto recorder = std::make_unique<ProgressRecordingGUI>();
    // Declared after the recorder, so the screen is destroyed before the GUI system it was built
    // from.
    ZgTest::Screen shown(recorder.get(), QStringList{"View_ConfirmProgressBarSaveLoad"});
    ASSERT_EQ(recorder->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"), QVariantMap(), false), 0u);
    ASSERT_EQ(progressReceiver(), recorder.get());
    std::thread reporter([] {
        IProgressReceiver* receiver = progressReceiver();
        for (int i = 0; i < 3; ++i) {
            SaveLoadProgress progress;
            progress.type = 2;
            progress.current = static_cast<std::uint32_t>(i);
            progress.max = 3;
            progress.fileName = QStringLiteral("a.qzf");
            progress.message = QStringLiteral("step %1").arg(i);
            EXPECT_EQ(receiver->onSaveLoadProgress(progress), 0);
            MMSFUNC::LoadPreCheckResult estimate;
            estimate.result = static_cast<std::uint32_t>(i);
            EXPECT_EQ(receiver->onLoadPreCheck(estimate), 0);
        }
    });
    reporter.join();
    // Three rounds of two reports make six calls in the reporter's thread. After the join the
    // number is final.
    EXPECT_EQ(recorder->elsewhere.load(), 6);
    ASSERT_TRUE(ZgTest::waitFor([&] { return recorder->inQtThread.size() >= 6; }));
    // Both kinds of report share one order. Separate queues for progress and checks could give all
    // the steps first and then all the checks.
    EXPECT_EQ(recorder->inQtThread, (QStringList{"step 0", "precheck 0", "step 1", "precheck 1", "step 2",
                                                 "precheck 2"}));
    // The views hear each report in turn (their notices are posted again).
    const auto& views = viewLogs()[QStringLiteral("View_ConfirmProgressBarSaveLoad")].notified;
    ASSERT_TRUE(ZgTest::waitFor([&] { return views.size() >= 6; }));
    // waitFor ends at six or more, so the exact number is checked again to catch a report
    // delivered twice.
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(views[4].value(QStringLiteral("_Message")), QVariant(QStringLiteral("step 2")));
    EXPECT_EQ(views[5].value(QStringLiteral("_EstimatedLoadResult")).value<MMSFUNC::LoadPreCheckResult>().result, 2u);
}

TEST_F(GuiSystemTest, StripSlidesAndReversesAndShowsTheCategoryIcon)
{
    // Levels 4 and 5 have icons of their own; 1 and 12 share the information icon.
    EXPECT_STREQ(View_SystemMessage::iconForLevel(4), ":/Common/Warning/wrg_icon_warn");
    EXPECT_STREQ(View_SystemMessage::iconForLevel(5), ":/Common/Warning/wrg_icon_error");
    EXPECT_STREQ(View_SystemMessage::iconForLevel(12), ":/Common/Warning/wrg_icon_info");
    EXPECT_STREQ(View_SystemMessage::iconForLevel(1), ":/Common/Warning/wrg_icon_info");

    screen->window.show();
    openSent("View_SystemMessage");
    auto* strip = screen->window.findChild<View_SystemMessage*>(QStringLiteral("View_SystemMessage"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->size(), QSize(800, 63));
    // The screen is 480 high, so a strip at y = 480 lies just below its edge. Fully in it stands
    // at 480 - 63 = 417.
    EXPECT_EQ(strip->pos(), QPoint(0, 480));
    // Told to close before it ever came: it stays out, unmoved.
    Q_EMIT gui->emptiedWarningMessage();
    EXPECT_EQ(strip->animation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(strip->pos(), QPoint(0, 480));
    QSignalSpy finished(&strip->animation(), &QAbstractAnimation::finished);
    Q_EMIT gui->notifyWarningMessage();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(strip->pos(), QPoint(0, 417));
    // Fully in: another report only repaints.
    Q_EMIT gui->notifyWarningMessage();
    EXPECT_EQ(strip->animation().state(), QAbstractAnimation::Stopped);

    Q_EMIT gui->emptiedWarningMessage();
    EXPECT_EQ(strip->animation().direction(), QAbstractAnimation::Backward);
    // Lets the strip run back part of its way, so that the new raise meets it between its two
    // ends.
    ASSERT_TRUE(ZgTest::waitFor([&] { return strip->animation().currentTime() < 250; }));
    Q_EMIT gui->notifyWarningMessage();  // a raise while sliding out
    EXPECT_EQ(strip->animation().direction(), QAbstractAnimation::Forward);
    EXPECT_EQ(strip->animation().state(), QAbstractAnimation::Running);
    // A time above 0 shows that the strip turns round where it is; starting the slide anew would
    // make it jump out first.
    EXPECT_GT(strip->animation().currentTime(), 0);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(strip->pos(), QPoint(0, 417));

    // The text of the current strip warning, cut to 127 bytes; a click
    // removes it from the service.
    ASSERT_EQ(WMSG::showWarning("WMID_OPERATION_FAILED"), 0u);
    // The strip fetches its text when it paints, so it is painted now instead of waiting for the
    // loop.
    strip->repaint();
    EXPECT_STREQ(strip->messageText(), "Operation Failed!");
    EXPECT_EQ(strip->messageLevel(), 3);
    QTest::mouseClick(strip, Qt::LeftButton);
    char id[40] = {};
    // A non-zero answer means that no strip message is current: the click removed the warning
    // itself and did not merely hide the strip.
    EXPECT_NE(WMSG::WarningManager::getInstance().getCurrentMessageId(id, sizeof id), 0u);
}

// The strip lies over the foot of the screen on an opaque ground, from its
// top row to its last: a key that stands in its band is hidden whole, and
// a control that reaches above the band (a name plate) is covered up to
// its top rather than cut through its words; a panel is no control. The
// message stands in the middle of the strip, with no empty band above it.
TEST_F(GuiSystemTest, TheStripCoversWhatItLiesOverWhole)
{
    screen->window.show();
    openSent("View_SystemMessage");
    auto* strip = screen->window.findChild<View_SystemMessage*>(QStringLiteral("View_SystemMessage"));
    ASSERT_NE(strip, nullptr);
    QSignalSpy finished(&strip->animation(), &QAbstractAnimation::finished);
    // The message is 40 high and centred in a strip that reaches from top to 480. Top 417 gives
    // height 63 and (63 - 40) / 2 = 11, rounded down; top 380 gives 100 and 30; top 400 gives 80
    // and 20. The panel starts at 200 but does not raise the strip, which keeps its plain 417.
    const struct {
        const char* name;
        bool key;  // a key with a word, else a plain panel
        QRect at;
        int top;
        int messageTop;  // in the strip
    } rows[] = {
        {"a key inside the band", true, QRect(31, 417, 142, 42), 417, 11},
        {"a plate reaching above the band", true, QRect(100, 380, 78, 60), 380, 30},
        {"a plate reaching a little above", true, QRect(100, 400, 78, 60), 400, 20},
        {"a panel over the screen's foot", false, QRect(0, 200, 800, 260), 417, 11},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // On the screen the strip lies over (its parent).
        QWidget* screenArea = strip->parentWidget();
        ASSERT_NE(screenArea, nullptr);
        // Owned by the loop body, so the widget leaves the screen before the next row and cannot
        // affect that row's top.
        std::unique_ptr<QWidget> under;
        if (r.key) {
            under = std::make_unique<UIWidgets::PAButton>(screenArea, 2, QStringLiteral("Store"), 0);
        } else {
            under = std::make_unique<UIWidgets::PABase>(screenArea);
        }
        under->setGeometry(r.at);
        under->show();
        // A child made later lies above its older siblings, so the strip has to be raised over the
        // new widget.
        strip->raise();
        finished.clear();
        Q_EMIT gui->notifyWarningMessage();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(strip->geometry(), QRect(0, r.top, 800, 480 - r.top));
        QImage shot(strip->size(), QImage::Format_ARGB32);
        // Starts from alpha 0, so a pixel that the strip leaves unpainted is found by the checks
        // below.
        shot.fill(Qt::transparent);
        strip->render(&shot);
        for (int y = 0; y < shot.height(); ++y) {
            // One column in the middle stands for each row; the corners are checked apart because
            // rounding would leave gaps there and not in the middle.
            ASSERT_EQ(qAlpha(shot.pixel(400, y)), 255) << "row " << y;
        }
        // Its rounded corners show no corner of what lies under them.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                                     QPoint(shot.width() - 1, shot.height() - 1)}) {
            EXPECT_EQ(qAlpha(shot.pixel(corner)), 255) << corner.x() << "," << corner.y();
        }
        const QRect message = strip->messageArea();
        EXPECT_EQ(message, QRect(75, r.messageTop, 685, 40));
        // QRect::bottom() is the last row inside. With height 63 the message covers rows 11 to 50,
        // leaving 11 rows above and 62 - 50 = 12 below, so a difference of 1 is allowed.
        EXPECT_LE(std::abs(message.top() - (strip->height() - 1 - message.bottom())), 1)
            << "the message is not in the middle of the strip";
        finished.clear();
        // The strip slides out completely before the next row, so every row starts from the same
        // position.
        Q_EMIT gui->emptiedWarningMessage();
        ASSERT_TRUE(finished.wait(20000));
    }
}

// ---------------------------------------------------------------------------
// What the user-defined keys and the debug console reach

TEST_F(GuiSystemTest, KeyServicesAndTheDebugConsoleFindTheGuiSystem)
{
    IConsoleGUISystem* keys = getKeyServices().gui;
    ASSERT_NE(keys, nullptr);
    QString bookmark;
    const QVariantMap reason{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    // Only a console view that exists can be bookmarked.
    EXPECT_EQ(keys->makeBookmark(bookmark, QStringLiteral("View_ServiceLibrary"), reason), 0x80000000u);
    ASSERT_EQ(keys->openView(QStringLiteral("View_ServiceLibrary"), QVariantMap(), false), 0u);
    ASSERT_EQ(keys->makeBookmark(bookmark, QStringLiteral("View_ServiceLibrary"), reason), 0u);
    // The text is the title, a colon, the view name and then each argument as &name=value. With no
    // other title the view name serves for both.
    EXPECT_EQ(bookmark, QStringLiteral("View_ServiceLibrary:View_ServiceLibrary&_Reason=Bookmark"));
    EXPECT_EQ(keys->makeBookmark(bookmark, QStringLiteral("View_Unknown"), reason), 0x80000000u);
    QString title;
    QString view;
    QVariantMap args;
    ASSERT_EQ(keys->parseBookmark(title, view, args, bookmark), 0u);
    EXPECT_EQ(view, QStringLiteral("View_ServiceLibrary"));
    EXPECT_EQ(args, reason);
    EXPECT_EQ(keys->moduleIdFromViewName(QStringLiteral("View_SelChEQ"), QVariantMap()), 3);
    ASSERT_NE(keys->viewHolder(QStringLiteral("View_ServiceLibrary")), nullptr);
    EXPECT_EQ(keys->viewHolder(QStringLiteral("View_ServiceLibrary"))->layerName(), QStringLiteral("LayerLibrary"));
    EXPECT_EQ(keys->viewHolder(QStringLiteral("View_Unknown")), nullptr);
    QString top;
    ASSERT_TRUE(keys->getTopmostViewName(top));
    EXPECT_EQ(top, QStringLiteral("View_ServiceLibrary"));
    // An empty layer name is accepted and the view's own layer is used. It was the last open view,
    // so no topmost name is left.
    EXPECT_EQ(keys->closeView(QStringLiteral("View_ServiceLibrary"), QString(), false), 0u);
    EXPECT_FALSE(keys->getTopmostViewName(top));

    // The debug console finds the GUI system by this object name below the application object, so
    // both the name and the parent have to stay as they are.
    QObject* found = qApp->findChild<QObject*>(QStringLiteral("GUISystem"));
    ASSERT_EQ(found, gui.get());
    // Starts as a pointer that is not null, so that null afterwards proves the call wrote its
    // answer.
    QObject* window = reinterpret_cast<QObject*>(1);
    // The method is called by its name at run time. Renaming it or making it no longer invokable
    // would compile and fail here.
    ASSERT_TRUE(QMetaObject::invokeMethod(found, "getDebugConsoleWindow", Qt::DirectConnection,
                                          Q_RETURN_ARG(QObject*, window)));
    EXPECT_EQ(window, nullptr);  // the developer-console setting is off
}

// ---------------------------------------------------------------------------
// Nothing polls while nothing stands: the warning poll sleeps once no
// warning is active, and a warning raised in another thread while it sleeps
// still reaches the strip (and the poll sleeps again once it expired).
TEST_F(GuiSystemTest, AWarningRaisedWhileIdleStillShows)
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    // Atomic because warnings are also raised in another thread while the test moves the time on.
    std::atomic<std::uint32_t> now{1000};
    manager.setTickFunction([&now] { return now.load(); });
    makeBridge();
    modelReady();
    ASSERT_TRUE(ZgTest::waitFor([this] { return gui->warningTimerId() == 0; })) << "the poll never sleeps";
    QSignalSpy strip(gui.get(), &ZorvanGUISystem::notifyWarningMessage);
    QSignalSpy emptied(gui.get(), &ZorvanGUISystem::emptiedWarningMessage);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        strip.clear();
        std::thread raiser([] { (void)WMSG::showWarning("WMID_OPERATION_FAILED"); });
        raiser.join();
        // The raising thread has ended, but the strip is told in this thread's event loop, so the
        // signal cannot have come before the wait.
        ASSERT_TRUE(strip.wait(20000)) << "a warning raised while idle never showed";
        EXPECT_NE(gui->warningTimerId(), 0);
        emptied.clear();
        now += 10000;  // its display time is over
        ASSERT_TRUE(emptied.wait(20000));
        // The poll has to stop again after the message expired, or the second round would not
        // start from an idle system.
        ASSERT_TRUE(ZgTest::waitFor([this] { return gui->warningTimerId() == 0; }));
    }
    manager.setTickFunction({});
}

// The DCA member lists follow the memory with no poll: an assignment written
// (as the console link writes it) while the editor is idle is in the lists
// after the delivery pass that carries it.
TEST_F(GuiSystemTest, ADcaChangeWhileIdleStillShows)
{
    makeBridge();
    modelReady();
    ASSERT_NE(gui->core(0), nullptr);
    FaderBank::DCAChList& dca = FaderBank::DCAChList::getInstance();
    // Looks for an input channel in the first DCA's list. Kind and index are both compared, since
    // an index alone could belong to another kind of channel.
    auto memberOfFirstDca = [&dca](std::int32_t input) {
        std::vector<ZORVAN::ZorvanChInfo> members;
        dca.getMembers(&members, 0);
        for (const ZORVAN::ZorvanChInfo& c : members) {
            if (c.getKind() == ZORVAN::ZorvanChInfo::kInput && c.getIndex() == input) {
                return true;
            }
        }
        return false;
    };
    // Waits until no event is pending, so that the change below has to wake the system by itself.
    ASSERT_TRUE(ZgTest::waitFor([this] { return gui->eventTimerId() == 0; }));
    ASSERT_FALSE(memberOfFirstDca(12));
    // Assigns input 12 and then takes it out again: the lists must lose a member as well as gain
    // one.
    for (std::uint32_t assign : {1u, 0u}) {
        SCOPED_TRACE(assign);
        // The value is written before event 0 is marked. In the other order a pass could handle
        // the mark before the new value is there, and nothing would mark it again.
        std::thread linkSide([&] {
            (void)memory.set(0, "InputChannel/DCAGroup/Assign", HVariant(assign), {12, 0, 0});
            (void)gui->markEventPending(0);
        });
        linkSide.join();
        ASSERT_TRUE(ZgTest::waitFor([&] { return memberOfFirstDca(12) == (assign != 0); }))
            << "the DCA lists never followed the change";
    }
}

// Shutdown

TEST_F(GuiSystemTest, ClosingTheLastWindowStopsEveryTimerAndDetachesTheWarnings)
{
    makeBridge();
    modelReady();
    openSent("View_ServiceLibrary");
    ASSERT_NE(gui->warningTable(), nullptr);
    // A standing warning gives the poll a reason to go on, so its timer has to be stopped by the
    // shutdown and not by idleness.
    ASSERT_EQ(WMSG::showWarning("WMID_OPERATION_FAILED"), 0u);
    gui->onCloseLastWindow();
    EXPECT_TRUE(gui->isShutDown());
    EXPECT_EQ(gui->eventTimerId(), 0);
    EXPECT_EQ(gui->warningTimerId(), 0);
    EXPECT_EQ(gui->viewStateTimerId(), 0);
    EXPECT_EQ(gui->warningTable(), nullptr);
    // A worker that reports progress after this finds no receiver, so callers have to test the
    // pointer for null.
    EXPECT_EQ(progressReceiver(), nullptr);
    // A warning raised afterwards reaches neither the deleted table nor the
    // GUI system: refused, no crash.
    EXPECT_EQ(WMSG::showWarning("WMID_OPERATION_FAILED"), 0x80000000u);
    // The fields go with the shutdown itself, while the GUI system object is still alive.
    for (std::uint32_t i = 0; i < ZorvanGUISystem::kFieldCount; ++i) {
        EXPECT_EQ(gui->core(i), nullptr);
    }
}

}  // namespace
