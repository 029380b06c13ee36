// The memory explorer hosted by the console GUI system: made when the
// developer setting asks for it, filled with every field's model when the
// memory is ready, emptied before the models go, refreshed with the views.

#include "zorvangui_test_support.h"
#include "zorvangui_app.h"

#include "ZorvanGUIBridgeThread.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"

#include "SystemInfo.h"
#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"

#include <QDialog>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace ZORVAN;

// The one item that start() defines. setState() writes it by the same name, so the two must stay
// alike.
const TMS::SystemInfoDefinition kExplorerInfo[] = {
    {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
};

// The settings file of a scratch working folder with the explorer's
// setting; going, the setting is read again without it.
class ExplorerSetting {
public:
    // Each step runs only if the one before it worked. The scratch folder becomes the current one
    // before load(), so that the file just written is the one read. The model is set after load()
    // and so holds whatever load() left behind.
    explicit ExplorerSetting(const char* value)
    {
        // Must be read before the folder changes, as the destructor goes back to it.
        m_previous = QDir::currentPath();
        ok = m_dir.isValid() && QDir::setCurrent(m_dir.path()) &&
             write(QStringLiteral("[Setting]\nUseMMSExplorer=%1\n").arg(QLatin1String(value))) &&
             ZorvanProductInfo::getInstance().load() == 0;
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    // The emptied file is loaded while the scratch folder is still current, and only then is the
    // old folder restored. The folder itself goes after this body, with m_dir, when it is no
    // longer the current one.
    ~ExplorerSetting()
    {
        (void)write(QString());
        (void)ZorvanProductInfo::getInstance().load();
        (void)QDir::setCurrent(m_previous);
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    // A copy would undo the setting a second time when it went.
    ExplorerSetting(const ExplorerSetting&) = delete;
    ExplorerSetting& operator=(const ExplorerSetting&) = delete;
    // False if a step of the constructor failed; each test asserts it before going on.
    bool ok = false;
    QString folder() const { return m_dir.path(); }

private:
    // Truncating replaces the whole file, so an empty text leaves no setting. Writing nothing
    // returns 0, which counts as success; only -1 is a failure. The file is closed on return,
    // before load() reads it.
    bool write(const QString& text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
    }
    QTemporaryDir m_dir;
    QString m_previous;
};

class ExplorerHostingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        ZgTest::resetLogs();
        // The explorer's prompts are replaced so that no dialog waits for a user: dialogs count as
        // accepted and messages are dropped.
        UI::ExplorerPrompts& p = UI::explorerPrompts();
        p.run = [](QDialog*) { return static_cast<int>(QDialog::Accepted); };
        p.message = [](QWidget*, const QString&, const QString&) {};
        // The replacement drag owns the data it is given, so it keeps the bytes the tests look at
        // and deletes the object. It captures the fixture, which is why TearDown() resets the
        // prompts.
        p.drag = [this](QWidget*, QMimeData* data) {
            dragged = data->data(QStringLiteral("tamrik/modelnode"));
            delete data;
        };
    }
    void TearDown() override
    {
        // The GUI system goes before the bridge, because attachModel() gave it a plain pointer to
        // the bridge.
        gui.reset();
        bridge.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        UI::resetExplorerPrompts();
    }
    // Builds the GUI system and the bridge and joins them. The bridge needs its copy of the system
    // info before the GUI system is attached. ASSERT in here leaves this function only, not the
    // calling test.
    void start()
    {
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        bridge = std::make_unique<ZorvanGUIBridgeThread>();
        ASSERT_EQ(bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap()),
                  0u);
        // Declared before the info that is attached to it, so it is destroyed after it.
        TMS::TMSMutex mutex("ExplorerInfo");
        TMS::SystemInfo info;
        ASSERT_EQ(info.attach(&mutex), 0u);
        ASSERT_EQ(info.define(kExplorerInfo, 1), 0u);
        ASSERT_EQ(bridge->copySystemInfo(info), 0u);
        (void)bridge->isSystemInfoChanged("MMSState", 0, true);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
    }
    // Writes the state and runs the handler on the same thread, so the explorer can be checked as
    // soon as this returns. In these tests 1 fills the window and 2 empties it.
    void setState(std::uint32_t state)
    {
        ASSERT_EQ(bridge->updateSystemInfo({{"MMSState", 0, HVariant(state)}}), 0u);
        (void)gui->onChangeSystemInfo();
    }
    // Finds the window among the application's top-level widgets and returns null when there is
    // none, so it needs no access to the GUI system.
    static UI::MMSExplorer* explorer()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* e = qobject_cast<UI::MMSExplorer*>(w)) {
                return e;
            }
        }
        return nullptr;
    }
    // Presses the first parameter item of the tree (a drag starts at once).
    void pressAParameter()
    {
        UI::MMSExplorer* e = explorer();
        ASSERT_NE(e, nullptr);
        // Cleared first, so that bytes from an earlier press cannot satisfy the check at the end.
        dragged.clear();
        QTreeWidgetItem* item = e->modelTree()->topLevelItemCount() > 0 ? e->modelTree()->topLevelItem(0) : nullptr;
        // Goes down through the first children to a leaf, since the groups above it are not
        // parameters.
        while (item != nullptr && item->childCount() > 0) {
            item = item->child(0);
        }
        if (item == nullptr) {
            return;  // nothing to press while the memory is gone
        }
        // The item must be scrolled into view before its rectangle is taken, or the press could
        // land outside the viewport.
        e->modelTree()->scrollToItem(item);
        const QRect r = e->modelTree()->visualItemRect(item);
        QTest::mousePress(e->modelTree()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseRelease(e->modelTree()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        EXPECT_FALSE(dragged.isEmpty());
    }

    // Declared before the GUI system and the bridge, so the memory is destroyed after both.
    // SetUp() checks whether it was built.
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<ZorvanGUIBridgeThread> bridge;
    QByteArray dragged;
};

TEST_F(ExplorerHostingTest, TheSettingDecidesWhetherTheWindowExists)
{
    struct Case {
        const char* value;
        bool exists;
    };
    const Case cases[] = {{"ON", true}, {"on", true}, {"1", true}, {"TRUE", true}, {"0", false}, {"off", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Made before start() and destroyed at the end of the round, so the setting outlives the
        // GUI system that works under it.
        ExplorerSetting setting(c.value);
        ASSERT_TRUE(setting.ok);
        start();
        setState(1);
        UI::MMSExplorer* e = explorer();
        EXPECT_EQ(e != nullptr, c.exists);
        if (e != nullptr) {
            // One top-level item for each model, so the tree and the model count must agree.
            EXPECT_EQ(e->modelTree()->topLevelItemCount(), 18);
            EXPECT_EQ(e->modelCount(), 18u);
            EXPECT_EQ(e->windowTitle(), QStringLiteral("MMS Explorer"));
        }
        gui.reset();
        bridge.reset();
        // The window goes with the GUI system. This also makes sure that the next round cannot
        // find the window of this one.
        EXPECT_EQ(explorer(), nullptr);
    }
}

// The memory released and built again: nothing of the old models stays in
// the window (pressing an item, Store, Load and refresh reach only live
// models), and the models come back once each.
TEST_F(ExplorerHostingTest, SurvivesTheMemoryReleasedAndRebuilt)
{
    ExplorerSetting setting("ON");
    ASSERT_TRUE(setting.ok);
    start();
    setState(1);
    UI::MMSExplorer* e = explorer();
    ASSERT_NE(e, nullptr);
    pressAParameter();
    ASSERT_EQ(e->monitoringList()->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:0/Input:0/Gain:0")),
              0);
    // The slider must be bound now, or the null check after setState(2) would prove nothing.
    ASSERT_NE(e->slider()->bound(), nullptr);
    setState(2);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->modelTree()->topLevelItemCount(), 0);
    EXPECT_EQ(e->monitoringList()->topLevelItemCount(), 0);
    EXPECT_EQ(e->slider()->bound(), nullptr);
    // The tree is empty here, so the helper returns before it presses anything.
    pressAParameter();
    e->saveData();
    e->loadData();
    EXPECT_EQ(e->refresh(), 0);
    setState(1);
    // The same window is filled again; no second one is made.
    EXPECT_EQ(explorer(), e);
    EXPECT_EQ(e->modelTree()->topLevelItemCount(), 18);
    // The models return but the monitored rows do not; a row has to be added again.
    EXPECT_EQ(e->monitoringList()->topLevelItemCount(), 0);
    pressAParameter();
}

// A change written by another thread reaches the row in the delivery pass
// that handles it.
TEST_F(ExplorerHostingTest, AChangeFromAnotherThreadReachesTheRow)
{
    ExplorerSetting setting("ON");
    ASSERT_TRUE(setting.ok);
    start();
    setState(1);
    UI::MMSExplorer* e = explorer();
    ASSERT_NE(e, nullptr);
    // Channel 2 in this path is the element the writer thread sets below with the indices {2, 0,
    // 0}.
    ASSERT_EQ(e->monitoringList()->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:2/Input:0/Gain:0")),
              0);
    UI::MonitoringParameterListItem* row = e->monitoringList()->row(0);
    ASSERT_NE(row, nullptr);
    // Connected before the writer starts, so that no delivery pass can be missed.
    QSignalSpy spy(gui.get(), &ZorvanGUISystem::eventsDelivered);
    std::thread writer([this] {
        EXPECT_EQ(memory.set(0, "InputChannel/Input/Gain", HVariant(static_cast<std::int32_t>(-1500)), {2, 0, 0}),
                  0u);
        (void)gui->markEventPending(0);
    });
    // The write and the pending mark are both done before the test starts to wait.
    writer.join();
    // True once a pass has carried bit 0, the bit of event 0 that the writer marked. Passes for
    // other events do not count.
    const auto delivered = [&spy] {
        for (const QList<QVariant>& pass : spy) {
            if ((pass.first().toUInt() & 1u) != 0) {
                return true;
            }
        }
        return false;
    };
    // The passes already recorded are looked at before waiting, because the one wanted may have
    // come earlier. A wait that runs out after 20 seconds ends the loop, and the assertion below
    // then fails.
    while (!delivered() && spy.wait(20000)) {
    }
    ASSERT_TRUE(delivered());
    EXPECT_EQ(row->text(UI::kColCurrent), QStringLiteral("-1500"));
    EXPECT_EQ(row->foreground(UI::kColCurrent).color(), QColor(Qt::red));
    // A refresh of every view re-reads the rows.
    row->setText(UI::kColCurrent, QString());
    // The cell was blanked just before, so the value can come back only by being read again.
    ASSERT_EQ(gui->refreshViews(), 0u);
    EXPECT_EQ(row->text(UI::kColCurrent), QStringLiteral("-1500"));
}

}  // namespace
