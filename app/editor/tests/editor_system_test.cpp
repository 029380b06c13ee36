// The whole editor started as the program starts it (QZ6 system data in a
// temporary product folder, no console): the "System" thread's product
// state rule, the run-mode views and the menus' bound parameters.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "faderbank_AbstractFaderBank.h"
#include "editor_offline_fixture.h"
#include "editor_test_support.h"

#include <QAction>
#include <QFile>
#include <QActionGroup>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class EditorSystem : public EdTest::OfflineEditorFixture {
protected:
    void TearDown() override
    {
        EdTest::OfflineEditorFixture::TearDown();
        // A test's input-list sink dies with the test, an early return included.
        ZORVAN::ZorvanClientGUI::setInputListSink(nullptr);
    }
    HResult start()
    {
        return EdTest::startClient(*gui, *system);
    }
};

TEST_F(EditorSystem, ProductStateWaitsForMemoryAndGUI)
{
    // Without the splash nothing reports the GUI ready.
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerLogin"), QString(), false), 0u);
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 60000));
    EXPECT_EQ(system->info("ProductState"), 0);
    HResult r = system->guiBridge().setSystemInfo("GUIState", 0, HVariant(static_cast<std::uint32_t>(1)));
    r |= system->guiBridge().commitSystemInfo();
    ASSERT_EQ(r, 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("ProductState") == 1; }, 20000));
    // The working screens replace the (closed) splash; the menus are bound.
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->mainWindow()->isBound(8); }, 20000));
}

TEST_F(EditorSystem, WorkersStartByStageAndEndInReverse)
{
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 60000));
    // Stage order: "DebugConsole" 1, "DeviceControl" 2, "GUIBridge" 3,
    // "Sync" 4; the system thread releases the highest stage first.
    struct Row {
        TMS::AbstractThread* thread;
        const char* name;
        unsigned stage;
    };
    const Row rows[] = {{&system->debugConsole(), "DebugConsole", 1},
                        {&system->deviceControl(), "DeviceControl", 2},
                        {&system->guiBridge(), "GUIBridge", 3},
                        {&system->sync(), "Sync", 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(r.thread->getName(), r.name);
        EXPECT_EQ(static_cast<unsigned>(r.thread->getStartStage()), r.stage);
    }
    EXPECT_EQ(system->getChildren().size(), 4u);
    // Released: every worker has ended.
    gui->onCloseLastWindow();
    EXPECT_EQ(system->getReleaseState(), TMS::SystemThread::RELEASE_ALL_RELEASED);
}

TEST_F(EditorSystem, MenusWriteTheirParameters)
{
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000));
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_TRUE(EdTest::waitFor([&] { return w->isBound(8); }, 20000));
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerLogin")), nullptr);
    struct Row {
        const char* action;
        const char* address;
        std::int32_t value;
    };
    const Row rows[] = {
        {"actionHome3", "/StaticSetup/Preference:0/HomeKey:0/Mode:0", 3},
        {"actionHome4", "/StaticSetup/Preference:0/HomeKey:0/Mode:0", 4},
        {"actionDelay3", "/ConsoleSetup/Preference:0/Delay:0/Scale:0", 3},
        {"actionFrame5", "/ConsoleSetup/Preference:0/Delay:0/Frame:0", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        QAction* a = w->action(QLatin1String(r.action));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(gui->readParameter(r.address).toInt(), r.value);
    }
    QAction* store = w->action(QStringLiteral("actionConfirmStore"));
    ASSERT_NE(store, nullptr);
    store->setChecked(true);
    EXPECT_EQ(gui->readParameter("/ConsoleSetup/Preference:0/Confirmation:0/Store:0").toInt(), 1);
    store->setChecked(false);
    EXPECT_EQ(gui->readParameter("/ConsoleSetup/Preference:0/Confirmation:0/Store:0").toInt(), 0);
    // The check marks follow the memory when the menu opens.
    EXPECT_FALSE(hlib_failed(
        gui->writeParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(static_cast<std::int32_t>(0)))));
    w->onMenuShowHomeKeyMode();
    EXPECT_TRUE(w->action(QStringLiteral("actionHome0"))->isChecked());
    // Menus off while a modal dialog runs, the Window menu untouched.
    EXPECT_EQ(gui->setInputEnabled(false, false), 0u);
    EXPECT_FALSE(w->action(QStringLiteral("actionFileSave"))->isEnabled());
    EXPECT_EQ(gui->setInputEnabled(true, false), 0u);
    EXPECT_TRUE(w->action(QStringLiteral("actionFileSave"))->isEnabled());
}

TEST_F(EditorSystem, AdapterChoiceAndCommandLineProject)
{
    static QVector<ZORVAN::EditorNetworkInterface> adapters;
    adapters = {{QStringLiteral("eth-a"), QStringLiteral("Wired A")}, {QStringLiteral("eth-b"), QStringLiteral("Wired B")}};
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] { return adapters; };
    const QString project = QString::fromStdString(setup->root) + QStringLiteral("/Show.qzf");
    QFile file(project);  // a missing file is refused before it is sent
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EdTest::app().setFilePath(project);
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_EQ(start(), 0u);
    // Not before the memory is ready.
    EXPECT_TRUE(w->pendingProject().filePath().isEmpty());
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 60000));
    ASSERT_TRUE(EdTest::waitFor([&] { return w->pendingProject().absoluteFilePath() == project; }));
    EdTest::app().setFilePath(QString());
    // None saved, two present: the first is taken and saved.
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->networkInterfaceName() == QStringLiteral("eth-a"); }, 10000));
    const HVariant saved = gui->readParameter("/StaticSetup/Editor:0/Synchronize:0/EthernetAdapter:0");
    ASSERT_NE(saved.toString(), nullptr);
    EXPECT_STREQ(saved.toString(), "eth-a");
    EXPECT_EQ(gui->pollTimerId(), 0);
    // The adapter in use asked for again changes nothing.
    EXPECT_EQ(gui->changeNetworkInterface(QStringLiteral("eth-a")), 0u);
    EXPECT_EQ(gui->networkInterfaceName(), QStringLiteral("eth-a"));
}

TEST_F(EditorSystem, SavedAdapterUnpluggedIsWaitedFor)
{
    static QVector<ZORVAN::EditorNetworkInterface> adapters;
    adapters.clear();
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] { return adapters; };
    ASSERT_EQ(start(), 0u);
    // The GUI has built its model of the memory.
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000));
    const HResult w = gui->writeParameter("/StaticSetup/Editor:0/Synchronize:0/EthernetAdapter:0", HVariant("eth-z", 6));
    ASSERT_FALSE(hlib_failed(w)) << std::hex << w;
    // The saved adapter is not plugged in: nothing is chosen.
    adapters = {{QStringLiteral("eth-a"), QStringLiteral("Wired A")}};
    gui->onChangedNetworkInterfaces();
    EXPECT_TRUE(gui->networkInterfaceName().isEmpty());
    // Until it returns.
    adapters.push_back({QStringLiteral("eth-z"), QStringLiteral("Dock")});
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->networkInterfaceName() == QStringLiteral("eth-z"); }, 10000));
}

// The input list's side of the hand-over, as the input list will see it.
class RecordingSink : public ZORVAN::IInputListChangeSink {
public:
    struct Change {
        std::uint32_t field;
        std::string root;
        std::vector<std::uint32_t> ids;
        std::vector<std::uint32_t> indices;
    };
    HResult start() override
    {
        ++starts;
        return 0;
    }
    void stop() override { ++stops; }
    HResult notifyChange(std::uint32_t fieldIndex, const char* root, const std::uint32_t* nodeIds,
                         const std::uint32_t* indices, std::uint32_t depth) override
    {
        changes.push_back({fieldIndex, root != nullptr ? root : "", std::vector<std::uint32_t>(nodeIds, nodeIds + depth),
                           std::vector<std::uint32_t>(indices, indices + depth)});
        return 0x80000000u;  // as for a parameter the input list does not show
    }
    int starts = 0;
    int stops = 0;
    std::vector<Change> changes;
};

TEST_F(EditorSystem, InputListGetsEveryChangedParameterWhileTheMemoryIsReady)
{
    RecordingSink sink;
    ZORVAN::ZorvanClientGUI::setInputListSink(&sink);
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000));
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(sink.stops, 0);
    // Settled: then one write, reported with its place in the memory.
    (void)EdTest::waitFor([&] { return gui->deliverInputListChanges() == 0; }, 20000);
    sink.changes.clear();
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/ConsoleSetup/Preference:0/Delay:0/Frame:0",
                                                 HVariant(static_cast<std::int32_t>(4)))));
    ASSERT_TRUE(EdTest::waitFor([&] { return !sink.changes.empty(); }, 20000));
    // Other threads write too: the change is found among the reports.
    bool found = false;
    for (const RecordingSink::Change& c : sink.changes) {
        found = found || (c.field == 15u && !c.root.empty() && c.ids.size() == 3u &&
                          c.indices == std::vector<std::uint32_t>(3, 0u));
    }
    EXPECT_TRUE(found);
    // The views still take the change (the sink's refusal stops nothing).
    EXPECT_EQ(gui->readParameter("/ConsoleSetup/Preference:0/Delay:0/Frame:0").toInt(), 4);
    // Stopped once at shutdown; later events reach it no more.
    gui->onCloseLastWindow();
    EXPECT_EQ(sink.stops, 1);
    sink.changes.clear();
    EXPECT_EQ(gui->deliverInputListChanges(), 0u);
    EXPECT_TRUE(sink.changes.empty());
    ZORVAN::ZorvanClientGUI::setInputListSink(nullptr);
}

TEST_F(EditorSystem, RecallProjectAndListEventsAreSignalled)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    QSignalSpy recalled(gui.get(), &ZORVAN::ZorvanClientGUI::sceneRecalled);
    QSignalSpy project(gui.get(), &ZORVAN::ZorvanClientGUI::projectChanged);
    QSignalSpy scenes(w, &ZORVAN::ZorvanClientWindow::sceneListChanged);
    QSignalSpy libraries(w, &ZORVAN::ZorvanClientWindow::libraryListChanged);
    ASSERT_EQ(gui->onRecalledEvent(), 0u);
    ASSERT_EQ(gui->onSceneListEvent(), 0u);
    ASSERT_EQ(gui->onLibraryEvent(), 0u);
    ASSERT_EQ(gui->onProjectChangedEvent(), 0u);
    ASSERT_EQ(gui->onSaveLoadEvent(), 0u);
    EXPECT_EQ(recalled.count(), 1);
    EXPECT_EQ(project.count(), 1);
    EXPECT_EQ(scenes.count(), 1);
    EXPECT_EQ(libraries.count(), 1);
}

// The fader banks as the keys choose them.
class RecordingStrips : public FaderBank::AbstractChStripCollection {
public:
    HResult selectBank(std::int32_t bankId) override
    {
        selected.push_back(bankId);
        return 0;
    }
    std::int32_t getSelectedBank() override { return selected.empty() ? -1 : selected.back(); }
    HResult reloadChannels() override { return 0; }
    std::vector<std::int32_t> selected;
};

class BankGUI : public ZORVAN::ZorvanClientGUI {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        strips = new RecordingStrips;
        return strips;
    }
    RecordingStrips* strips = nullptr;
};

TEST_F(EditorSystem, ControlDigitsSelectFaderBanks)
{
    // The system thread takes the GUI system made before it.
    system.reset();
    gui.reset();
    auto* banks = new BankGUI;
    gui.reset(banks);
    system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000));
    ASSERT_NE(banks->strips, nullptr);
    ASSERT_EQ(gui->getChStripCollection(), banks->strips);
    const int keys[] = {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_1};
    for (const int key : keys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        EXPECT_TRUE(gui->handleKeyCommand(&press));
    }
    // With Shift, or another digit, it is no bank command.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    (void)gui->handleKeyCommand(&shifted);
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::ControlModifier);
    (void)gui->handleKeyCommand(&five);
    EXPECT_EQ(banks->strips->selected, (std::vector<std::int32_t>{3, 2, 4, 0}));
}

TEST_F(EditorSystem, CancelledCloseLeavesTheLinkThreadRunning)
{
    ASSERT_EQ(start(), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000));
    const std::int32_t running = system->sync().getStatus();
    ASSERT_EQ(running, static_cast<std::int32_t>(TMS::STATUS_RUN));
    int asked = 0;
    ZORVAN::ZorvanEditorSeams::instance().question = [&](QWidget*, const QString&, const QString&,
                                                        const QStringList&, int escape) {
        ++asked;
        return escape;  // "Cancel"
    };
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(system->sync().getStatus(), running);
    EXPECT_EQ(system->getReleaseState(), TMS::SystemThread::RELEASE_ALL_STARTED);
}

}  // namespace
