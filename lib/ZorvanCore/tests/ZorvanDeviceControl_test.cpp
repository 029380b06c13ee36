#include "ZorvanDeviceControlSenders.h"
#include "ZorvanDeviceControlThread.h"
#include "ZorvanNetworkSettings.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLinkServices.h"
#include "ZorvanEventText.h"
#include "ZorvanDirSyncStrategy.h"
#include "ZorvanProgressReceiver.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanTimeZone.h"

#include "ZorvanChInfo.h"
#include "ZorvanKeyServices.h"
#include "mmsf_SelectiveLoader.h"

#include "devctrl_test_support.h"

#include "comctrl_DiagCommands.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "mmsf_ProjectFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using dctest::CoreRun;
using dctest::ProductSetup;
using dctest::Received;
using ZORVAN::ZorvanDeviceControlThread;

std::string dcReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the facade holder "HUI" saw of a whole shutdown, once the system is
// released: "MMSState" 1 with its 18 facades, 2 with all of them let go, and
// the last state 0 only when the flag of that change reached it before its
// own release message (a thread that is told to end serves that message
// first and ends without another pass).
bool dcHolderSawTheShutdown(const std::string& history)
{
    return history == "1/18 2/0 " || history == "1/18 2/0 0/0 ";
}

// A round trip through the core's queue: once the reply is in, every event
// raised before the request has been served.
bool dcRoundTrip(CoreRun& core)
{
    static std::uint32_t serial = 0;
    const std::string reason = "probe" + std::to_string(++serial);
    if (hlib_failed(dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "None"}, {"Reason", reason}}))) {
        return false;
    }
    return core.system.gui.waitFor([&](const Received& r) { return r.get("Reason") == "s:" + reason; });
}

HResult dcFader(std::int32_t level, std::int32_t channel = 0)
{
    return dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(level), {channel, 0});
}

TEST(ZorvanDeviceControl, StartsBuildsAndStopsWhileAnotherThreadHoldsAFacade)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    ASSERT_EQ(0u, setup.loadResult);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ(0u, core.system.defineResult);
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(nullptr, core.dc().getField(i));
            std::uint32_t state = 0;
            EXPECT_EQ(0u, DeviceControl::Broker::getInstance().getItemState(&state, ZORVAN::getMMSFieldDescriptor(i)->name));
            EXPECT_EQ(DeviceControl::ITEM_OPEN, state);
        }
        EXPECT_EQ(1, core.system.mmsState());
        ZORVAN::ZorvanSceneListFacade scenes;
        ZORVAN::ZorvanLibraryListFacade libraries;
        ZORVAN::ZorvanFileListFacade files;
        EXPECT_NE(nullptr, scenes.getSceneList(1));
        EXPECT_NE(nullptr, libraries.getLibraryList(1));
        EXPECT_NE(nullptr, files.getFileList());
        // First run: the presets were copied and the marker made.
        EXPECT_TRUE(dctest::fileExists(setup.user("/preset_copied")));
        EXPECT_TRUE(dctest::fileExists(setup.user("/Library/BankA/factory_lib.txt")));
        EXPECT_TRUE(dctest::fileExists(setup.user("/UserAccount/Template.txt")));
        for (const char* file : {"/Current/CurrentBackupFile.bup", "/CurrentList/CurrentListBackupFile.bup",
                                 "/CurrentUnloadable/CurrentUnloadableBackupFile.bup", "/System/SystemBackupFile.bup"}) {
            EXPECT_TRUE(dctest::fileExists(setup.user(file))) << file;
        }
        EXPECT_EQ("Tokyo", dctest::readText(4, "DateTime/CityName"));
        // The keys reach the scene banks through the services published at
        // the start.
        ZORVAN::IKeySceneBanks* keyScenes = ZORVAN::getKeyServices().scenes;
        ASSERT_NE(nullptr, keyScenes);
        EXPECT_NE(nullptr, keyScenes->getSceneList(1));
        EXPECT_EQ(nullptr, keyScenes->getSceneList(2));
        EXPECT_FALSE(keyScenes->getSceneList(0)->findItem("A99").isValid());
        EXPECT_NE(nullptr, ZORVAN::getKeyServices().recorder);
        EXPECT_NE(nullptr, MMSFUNC::getSelectedItemLoader());
        // The holder thread built its facades on "MMSState" 1.
        ASSERT_TRUE(dctest::waitUntil([&] { return core.system.holder.lastState.load() == 1; }));
        ASSERT_NE(nullptr, core.system.holder.getFacades().getFacade(0));

        // Values for the next start: a fader, an unknown city with summer
        // time, and a user file where the presets go.
        ASSERT_EQ(0u, dcFader(-1234, 3));
        ASSERT_EQ(0u, dctest::writeValue(4, "DateTime/CityName", HVariant("Atlantis", 32)));
        ASSERT_EQ(0u, dctest::writeValue(4, "DateTime/SummerTime", HVariant(std::int32_t{1})));
        ASSERT_TRUE(dcRoundTrip(core));

        // Stopping: "HUI" (released after the core) still holds its facades.
        ASSERT_EQ(0u, core.stop());
        // It was told "MMSState" 2 and let go; the shutdown ended with 0.
        EXPECT_TRUE(dcHolderSawTheShutdown(core.system.holder.history())) << core.system.holder.history();
        EXPECT_EQ(0, core.system.mmsState());
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            EXPECT_EQ(nullptr, core.dc().getField(i)) << i;
        }
    }
    // The next start copies nothing and restores the memory.
    ASSERT_EQ(0, std::remove(setup.user("/UserAccount/Template.txt").c_str()));
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_FALSE(dctest::fileExists(setup.user("/UserAccount/Template.txt")));
        EXPECT_EQ(-1234, dctest::readValue(0, "InputChannel/Fader/Level", {3, 0}).toInt());
        EXPECT_EQ("Tokyo", dctest::readText(4, "DateTime/CityName"));
        EXPECT_EQ(0, dctest::readValue(4, "DateTime/SummerTime").toInt());
        ASSERT_EQ(0u, dctest::writeValue(4, "DateTime/CityName", HVariant("Paris", 32)));
        ASSERT_EQ(0u, dctest::writeValue(4, "DateTime/SummerTime", HVariant(std::int32_t{1})));
        ASSERT_TRUE(dcRoundTrip(core));
    }
    // Without the marker, presets go only into empty folders: the user's
    // files stay.
    ASSERT_EQ(0, std::remove(setup.user("/preset_copied").c_str()));
    dctest::writeFile(setup.user("/Library/BankA/mine.qzp"), "user library");
    ASSERT_EQ(0, std::remove(setup.user("/Library/BankA/factory_lib.txt").c_str()));
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ("user library", dcReadFile(setup.user("/Library/BankA/mine.qzp")));
        EXPECT_FALSE(dctest::fileExists(setup.user("/Library/BankA/factory_lib.txt")));
        EXPECT_TRUE(dctest::fileExists(setup.user("/UserAccount/Template.txt")));  // was empty
        EXPECT_TRUE(dctest::fileExists(setup.user("/preset_copied")));
        EXPECT_EQ("Paris", dctest::readText(4, "DateTime/CityName"));
        EXPECT_EQ(1, dctest::readValue(4, "DateTime/SummerTime").toInt());
    }
}

TEST(ZorvanDeviceControl, InitializeAndBackupCommandsReply)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ASSERT_EQ(0u, dcFader(-700));
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Initialize"}, {"Target", "Everything"}}));
    ASSERT_TRUE(core.system.gui.waitForCommand("Re:Initialize"));
    const Received init = core.system.gui.named("Re:Initialize").front();
    EXPECT_EQ("s:Everything", init.get("Target"));
    EXPECT_EQ("u:2147483648", init.get("Result"));
    EXPECT_EQ(1u, dctest::logLines(core.dc(), "[E] ZorvanDeviceControlThread::onReceiveMessage - initialize failed!"));
    EXPECT_EQ(-700, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());

    const std::string system = setup.user("/System/SystemBackupFile.bup");
    ASSERT_EQ(0, std::remove(system.c_str()));
    (void)std::remove((system + ".old").c_str());
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "System"}, {"Reason", "shutdown"}}));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) { return r.get("Reason") == "s:shutdown"; }));
    const Received backup = core.system.gui.named("Re:Backup").front();
    EXPECT_EQ("s:System", backup.get("Target"));
    EXPECT_EQ("u:0", backup.get("Result"));
    EXPECT_TRUE(dctest::fileExists(system));
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "System"}, {"Reason", "again"}}));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) { return r.get("Reason") == "s:again"; }));
    EXPECT_TRUE(dctest::fileExists(system + ".old"));
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "Current"}, {"Reason", "other"}}));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) { return r.get("Reason") == "s:other"; }));
    for (const Received& r : core.system.gui.named("Re:Backup")) {
        if (r.get("Reason") == "s:other") {
            EXPECT_EQ("u:2147483648", r.get("Result"));
        }
    }

    // The lists' backup is written when asked, changed or not: twice
    // asked, both generations stand.
    const std::string list = setup.user("/CurrentList/CurrentListBackupFile.bup");
    (void)std::remove(list.c_str());
    (void)std::remove((list + ".old").c_str());
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "List"}, {"Reason", "slots"}}));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) { return r.get("Reason") == "s:slots"; }));
    EXPECT_TRUE(dctest::fileExists(list));
    ASSERT_EQ(0u, ZORVAN::sendBackupList("slotsBySender"));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) {
        return r.get("Reason") == "s:slotsBySender" && r.get("Result") == "u:0" && r.get("Target") == "s:List";
    }));
    EXPECT_TRUE(dctest::fileExists(list + ".old"));
    for (const Received& r : core.system.gui.named("Re:Backup")) {
        if (r.get("Reason") == "s:slots") {
            EXPECT_EQ("s:List", r.get("Target"));
            EXPECT_EQ("u:0", r.get("Result"));
        }
    }

    // The senders post the same commands.
    ASSERT_EQ(0u, ZORVAN::sendBackupSystem("bySender"));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) {
        return r.get("Reason") == "s:bySender" && r.get("Result") == "u:0" && r.get("Target") == "s:System";
    }));
    ASSERT_EQ(0u, ZORVAN::sendInitializeSystem());
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) {
        return r.get("CommandName") == "s:Re:Initialize" && r.get("Target") == "s:System" && r.get("Result") == "u:0";
    }));
    EXPECT_EQ(0u, ZORVAN::sendInitializeSlotCard());  // no "SlotControl": nobody receives it

    // "Current" puts the current memory back to its initial values.
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Initialize"}, {"Target", "Current"}}));
    ASSERT_TRUE(core.system.gui.waitFor([](const Received& r) {
        return r.get("CommandName") == "s:Re:Initialize" && r.get("Target") == "s:Current";
    }));
    for (const Received& r : core.system.gui.named("Re:Initialize")) {
        if (r.get("Target") == "s:Current") {
            EXPECT_EQ("u:0", r.get("Result"));
        }
    }
    EXPECT_EQ(-32768, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
}

// Each Initialize Memory a user can ask for (the factory presets and both
// memories, the current memory, the system memory) that works is answered
// with success and reports no failure, with the factory presets each model
// ships (which hold no folder for some kinds: those are initialised empty);
// a target that names nothing fails and says so once.
TEST(ZorvanDeviceControl, AnInitializeThatWorksReportsNoFailure)
{
    const struct {
        const char* model;
        std::uint32_t code;
        const char* presets;  // the factory folder of the model's system data
    } models[] = {
        {"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, "FactoryPreset"},
        {"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4, "FactoryPreset"},
        {"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2, "FactoryPreset"},
        {"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack, "FactoryPresetForQZRack"},
    };
    const char* const kFailed = "[E] ZorvanDeviceControlThread::onReceiveMessage - initialize failed!";
    const struct {
        const char* target;
        const char* result;
        std::size_t failures;  // logged for this request
    } requests[] = {
        {"All", "u:0", 0},    {"Current", "u:0", 0}, {"System", "u:0", 0},
        {"All", "u:0", 0},    {"Nothing", "u:2147483648", 1},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        TMS::TMSInitializer os;
        ProductSetup setup(true, m.model, m.code);
        ASSERT_EQ(0, setup.result);
        // The factory presets the model ships, in place of the test's own.
        const QString factory = QString::fromStdString(setup.root + "/sys/" + m.presets);
        ASSERT_TRUE(QDir(factory).removeRecursively());
        const QString shipped = QString::fromStdString(zvDescriptorDir(m.model) + "/../" + m.presets);
        ASSERT_TRUE(QDir(shipped).exists()) << shipped.toStdString();
        ASSERT_TRUE(QFile::link(shipped, factory));
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        for (const auto& request : requests) {
            SCOPED_TRACE(request.target);
            const std::size_t replies = core.system.gui.named("Re:Initialize").size();
            const std::size_t before = dctest::logLines(core.dc(), kFailed);
            ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "Initialize"}, {"Target", request.target}}));
            ASSERT_TRUE(
                dctest::waitUntil([&] { return core.system.gui.named("Re:Initialize").size() > replies; }));
            const Received reply = core.system.gui.named("Re:Initialize").back();
            EXPECT_EQ(std::string("s:") + request.target, reply.get("Target"));
            EXPECT_EQ(request.result, reply.get("Result"));
            // Logged before the reply was sent.
            EXPECT_EQ(before + request.failures, dctest::logLines(core.dc(), kFailed));
        }
        // The memory of the factory presets is back: the user's folders of
        // the kinds the model ships hold what it ships.
        EXPECT_TRUE(dctest::fileExists(setup.user("/UserAccount/Template.qzu")));
    }
}

// The GUI system's progress receiver, as a stand-in that records.
class DcProgress : public ZORVAN::IProgressReceiver {
public:
    std::int32_t onSaveLoadProgress(ZORVAN::SaveLoadProgress progress) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        reports.push_back(progress);
        return 0;
    }
    std::int32_t onLoadPreCheck(MMSFUNC::LoadPreCheckResult) override { return 0; }
    std::vector<ZORVAN::SaveLoadProgress> taken()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<ZORVAN::SaveLoadProgress> out;
        out.swap(reports);
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<ZORVAN::SaveLoadProgress> reports;
};

TEST(ZorvanDeviceControl, ProjectsSaveReplaceAndLoadFullOrSelective)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    DcProgress progress;
    ZORVAN::setProgressReceiver(&progress);
    struct Detach {
        ~Detach() { ZORVAN::setProgressReceiver(nullptr); }
    } detach;
    ZORVAN::ZorvanFileListFacade files;
    const std::string storage = setup.root + "/storage";

    ASSERT_EQ(0u, dcFader(-100));
    ASSERT_EQ(0u, files.saveProject(nullptr, "First", "one", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
    ASSERT_TRUE(dcRoundTrip(core));
    ASSERT_TRUE(dctest::fileExists(storage + "/First.qzf"));
    {
        const std::vector<ZORVAN::SaveLoadProgress> saved = progress.taken();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(1u, saved.back().type);
        EXPECT_TRUE(saved.back().stopped);
        EXPECT_EQ(saved.back().current, saved.back().max);
        EXPECT_EQ(0, saved.back().result);
        for (const ZORVAN::SaveLoadProgress& p : saved) {
            EXPECT_EQ(1u, p.type);
        }
    }

    // Saved again under a new name, replacing the first.
    ASSERT_EQ(0u, dcFader(-200));
    ASSERT_EQ(0u, files.saveProject(nullptr, "Second", "two", "First.qzf"));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(dctest::fileExists(storage + "/Second.qzf"));
    EXPECT_FALSE(dctest::fileExists(storage + "/First.qzf"));
    ASSERT_TRUE(dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Second.qzf").isValid(); }));

    // A selective load that selects nothing leaves the memory as it is.
    ASSERT_EQ(0u, dcFader(-300));
    MMSFUNC::LoadItemSelectorForQZ nothing;
    ASSERT_EQ(0u, files.loadProject(nullptr, "Second.qzf", &nothing));
    ASSERT_TRUE(core.system.sync.waitForCommand("Connect"));
    EXPECT_EQ(1u, core.system.sync.named("Disconnect").size());
    EXPECT_EQ(-300, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());

    // A full load restores the project's memory.
    (void)progress.taken();
    ASSERT_EQ(0u, files.loadProject(nullptr, "Second.qzf", nullptr));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() == 2; }));
    EXPECT_EQ(-200, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    EXPECT_GE(core.warnings->count("WMID_FILE_LOAD_FINISH"), 1u);
    {
        // The load reports as a load, also while it extracts (which the
        // container reports as writing).
        const std::vector<ZORVAN::SaveLoadProgress> loaded = progress.taken();
        ASSERT_FALSE(loaded.empty());
        for (const ZORVAN::SaveLoadProgress& p : loaded) {
            if (p.fileName.contains(QStringLiteral("Second"))) {
                EXPECT_EQ(0u, p.type);
            }
        }
        EXPECT_EQ(0u, loaded.back().type);
    }

    // With a path: saved into and loaded from that folder.
    const std::string elsewhere = setup.root + "/elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    ASSERT_EQ(0u, files.saveProject(elsewhere.c_str(), "Away", "", nullptr));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(dctest::fileExists(elsewhere + "/Away.qzf"));
    ASSERT_EQ(0u, dcFader(-400));
    ASSERT_EQ(0u, files.loadProject(elsewhere.c_str(), "Away.qzf", nullptr));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() == 3; }));
    EXPECT_EQ(-200, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());

    // A damaged project changes nothing, reports the failure and still
    // reconnects.
    dctest::writeFile(storage + "/Bad.qzf", "#HALVEX not a project at all");
    ASSERT_TRUE(dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Bad.qzf").isValid(); }));
    ASSERT_EQ(0u, dcFader(-450));
    core.warnings->clear();
    ASSERT_EQ(0u, files.loadProject(nullptr, "Bad.qzf", nullptr));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() == 4; }));
    EXPECT_EQ(-450, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    EXPECT_EQ(0u, core.warnings->count("WMID_FILE_LOAD_FINISH"));
    EXPECT_GE(core.warnings->count("WMID_FILE_FORMAT_ERROR") + core.warnings->count("WMID_FILE_ACCESS_ERROR") +
                  core.warnings->count("WMID_FILE_OTHER_ERROR") + core.warnings->count("WMID_FILE_LOAD_ABORT"),
              1u)
        << core.warnings->all();
    EXPECT_TRUE(dctest::fileExists(storage + "/Second.qzf"));

    // The user level forbids loading: nothing is sent.
    ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/UserLevel/General/FileLoad", HVariant(0u), {0, 0, 0, 0}));
    ASSERT_EQ(0u, files.abort());
    EXPECT_EQ(0x80000000u, files.loadProject(nullptr, "Second.qzf", nullptr));
    EXPECT_TRUE(core.warnings->waitFor("WMID_PERMISSION_DENIED"));
    EXPECT_EQ(1, files.getAbortFlag()->load());
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_EQ(4u, core.system.sync.named("Disconnect").size());
}

// Sets the abort flag at the first step of an operation under a folder, as
// the user's Cancel arrives while it runs.
struct DcAbortAtFirstStep {
    fsw_faultPlan plan;
    FILECACHE::AbortFlag* flag = nullptr;
    static void onStep(void* context, std::uint32_t, unsigned, const char*)
    {
        static_cast<DcAbortAtFirstStep*>(context)->flag->store(1);
    }
};

// A save or load ends with exactly one finishing report that carries the
// real outcome: 0 only for a good end; "Aborted." answers 0x80000007; every
// failure answers a failure. The warning says the same.
TEST(ZorvanDeviceControl, ProjectSaveAndLoadEndWithTheirRealOutcome)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    DcProgress progress;
    ZORVAN::setProgressReceiver(&progress);
    struct Detach {
        ~Detach() { ZORVAN::setProgressReceiver(nullptr); }
    } detach;
    ZORVAN::ZorvanFileListFacade files;
    const std::string storage = setup.root + "/storage";
    // The one finishing report of the operation just done.
    const auto finished = [&]() {
        std::vector<ZORVAN::SaveLoadProgress> ends;
        for (const ZORVAN::SaveLoadProgress& p : progress.taken()) {
            if (p.stopped) {
                ends.push_back(p);
            }
        }
        EXPECT_EQ(1u, ends.size());
        return ends.empty() ? ZORVAN::SaveLoadProgress() : ends.back();
    };

    ASSERT_EQ(0u, dcFader(-100));
    ASSERT_EQ(0u, files.saveProject(nullptr, "Good", "", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH"));
    ASSERT_TRUE(dcRoundTrip(core));
    {
        const ZORVAN::SaveLoadProgress end = finished();
        EXPECT_EQ(0, end.result);
        EXPECT_EQ(1u, end.type);
        EXPECT_EQ(QString::fromStdString(storage + "/Good.qzf"), end.fileName);
        EXPECT_EQ(end.current, end.max);
    }
    const std::string good = dcReadFile(storage + "/Good.qzf");

    struct Case {
        const char* name;
        bool abort;        // the Cancel arrives (else the disk fails)
        bool save;
    };
    const Case cases[] = {{"aborted save", true, true},
                          {"failed save", false, true},
                          {"aborted load", true, false},
                          {"failed load", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0u, dcFader(-700));
        ASSERT_TRUE(dcRoundTrip(core));
        core.warnings->clear();
        (void)progress.taken();
        DcAbortAtFirstStep fault;
        fault.flag = files.getAbortFlag();
        // A save writes in the storage folder; a load stages in the data folder.
        fault.plan.pathPrefix = c.save ? storage : setup.user("");
        if (c.abort) {
            fault.plan.onStep = &DcAbortAtFirstStep::onStep;
            fault.plan.context = &fault;
        } else {
            fault.plan.failAt = 1;
            fault.plan.failAfter = true;
        }
        {
            FswFaultScope scope(&fault.plan);
            const std::size_t connects = core.system.sync.named("Connect").size();
            if (c.save) {
                ASSERT_EQ(0u, files.saveProject(nullptr, "Good", "", "Good.qzf"));
            } else {
                ASSERT_EQ(0u, files.loadProject(nullptr, "Good.qzf", nullptr));
                ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > connects; }));
            }
            ASSERT_TRUE(dcRoundTrip(core));
        }
        const ZORVAN::SaveLoadProgress end = finished();
        EXPECT_EQ(c.save ? 1u : 0u, end.type);
        EXPECT_TRUE(hlib_failed(static_cast<HResult>(end.result))) << end.result;
        if (c.abort) {
            EXPECT_EQ(0x80000007u, static_cast<HResult>(end.result));
            EXPECT_EQ(1u, core.warnings->count(c.save ? "WMID_FILE_SAVE_ABORT" : "WMID_FILE_LOAD_ABORT"))
                << core.warnings->all();
        } else {
            EXPECT_NE(0x80000007u, static_cast<HResult>(end.result));
        }
        EXPECT_EQ(0u, core.warnings->count("WMID_FILE_SAVE_FINISH") + core.warnings->count("WMID_FILE_LOAD_FINISH"))
            << core.warnings->all();
        // Nothing changed: the saved file, and the memory of the session.
        EXPECT_TRUE(good == dcReadFile(storage + "/Good.qzf"));
        EXPECT_EQ(-700, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    }

    // A project that is no project: the load answers a failure too.
    dctest::writeFile(storage + "/Bad.qzf", "#HALVEX not a project at all");
    ASSERT_TRUE(dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Bad.qzf").isValid(); }));
    (void)progress.taken();
    const std::size_t connects = core.system.sync.named("Connect").size();
    ASSERT_EQ(0u, files.loadProject(nullptr, "Bad.qzf", nullptr));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > connects; }));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(hlib_failed(static_cast<HResult>(finished().result)));
}

// Entries of the banks that no project can hold - names that are not plain
// and a subfolder - stay out of a save through the device control: the save
// succeeds, names each of them once in its result and replaces the older
// project of that name only when complete (a failed save leaves it byte for
// byte). No load, full or selective, removes them, and the project opens.
TEST(ZorvanDeviceControl, StrayBankEntriesStayOutOfProjectsAndOnTheDisk)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    DcProgress progress;
    ZORVAN::setProgressReceiver(&progress);
    struct Detach {
        ~Detach() { ZORVAN::setProgressReceiver(nullptr); }
    } detach;
    ZORVAN::ZorvanFileListFacade files;
    const std::string storage = setup.root + "/storage";
    const auto end = [&]() {
        ZORVAN::SaveLoadProgress last;
        last.result = 1;
        for (const ZORVAN::SaveLoadProgress& p : progress.taken()) {
            if (p.stopped) {
                last = p;
            }
        }
        return last;
    };

    // The older project of that name, saved before the strays came.
    ASSERT_EQ(0u, dcFader(-100));
    ASSERT_EQ(0u, files.saveProject(nullptr, "Show", "", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH"));
    ASSERT_TRUE(dcRoundTrip(core));
    ASSERT_EQ(0, end().result);
    const std::string older = dcReadFile(storage + "/Show.qzf");
    ASSERT_FALSE(older.empty());

    const struct {
        std::string path;
        std::string text;
    } strays[] = {
        {setup.user("/Library/BankA/back\\slash.qzp"), "a library of a name no project holds"},
        {setup.user("/SceneList/BankA/odd\\name.qzs"), "a scene of a name no project holds"},
        {setup.user("/Library/BankB/Sub/inner.qzp"), "in a subfolder of the bank"},
    };
    for (const auto& stray : strays) {
        dctest::writeFile(stray.path, stray.text);
    }
    const auto strayEntriesStay = [&] {
        for (const auto& stray : strays) {
            EXPECT_EQ(stray.text, dcReadFile(stray.path)) << stray.path;
        }
    };

    // A save that fails leaves the older project as it was.
    {
        fsw_faultPlan plan;
        plan.pathPrefix = storage;
        plan.failAt = 3;
        plan.failAfter = true;
        FswFaultScope scope(&plan);
        ASSERT_EQ(0u, files.saveProject(nullptr, "Show", "", "Show.qzf"));
        ASSERT_TRUE(dcRoundTrip(core));
    }
    EXPECT_TRUE(hlib_failed(static_cast<HResult>(end().result)));
    EXPECT_TRUE(older == dcReadFile(storage + "/Show.qzf"));

    // The save that succeeds names what it left out, each once.
    ASSERT_EQ(0u, dcFader(-200));
    core.warnings->clear();
    ASSERT_EQ(0u, files.saveProject(nullptr, "Show", "", "Show.qzf"));
    ASSERT_TRUE(dcRoundTrip(core));
    const ZORVAN::SaveLoadProgress saved = end();
    EXPECT_EQ(0, saved.result);
    // The banks' hidden housekeeping files of the set-up (".keep") are left
    // out without a word: a user who never put them there is not told of
    // them after every save.
    for (const QString& entry : saved.leftOut) {
        EXPECT_FALSE(entry.contains(QStringLiteral("/.keep"))) << entry.toStdString();
    }
    for (const QString& entry : {QStringLiteral("Library:A/back\\slash.qzp (a name a project cannot hold)"),
                                 QStringLiteral("Library:B/Sub (a folder)"),
                                 QStringLiteral("Scene:A/odd\\name.qzs (a name a project cannot hold)")}) {
        EXPECT_EQ(1, saved.leftOut.count(entry)) << entry.toStdString() << " in "
                                                 << saved.leftOut.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(1u, core.warnings->count("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
    EXPECT_FALSE(older == dcReadFile(storage + "/Show.qzf"));
    strayEntriesStay();

    // The full load opens it and restores its memory; the strays stay.
    ASSERT_EQ(0u, dcFader(-300));
    core.warnings->clear();
    std::size_t connects = core.system.sync.named("Connect").size();
    ASSERT_EQ(0u, files.loadProject(nullptr, "Show.qzf", nullptr));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > connects; }));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_EQ(0, end().result);
    EXPECT_EQ(1u, core.warnings->count("WMID_FILE_LOAD_FINISH")) << core.warnings->all();
    EXPECT_EQ(-200, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    strayEntriesStay();

    // So does a selective load of the banks that hold them.
    MMSFUNC::LoadItemSelectorForQZ selector;
    for (const std::uint32_t item : {MMSFUNC::LoadItemSelectorForQZ::kSceneBankA,
                                     MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA,
                                     MMSFUNC::LoadItemSelectorForQZ::kLibraryBankB}) {
        ASSERT_EQ(0u, selector.setItem(item, 1));
    }
    connects = core.system.sync.named("Connect").size();
    ASSERT_EQ(0u, files.loadProject(nullptr, "Show.qzf", &selector));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > connects; }));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_EQ(0, end().result);
    strayEntriesStay();
}

// A save while a scene file of a bank is cut short: the project carries it
// as it stands and the save succeeds, with one "Saving Finished"; its
// finishing report names the damaged file, for the user to be told beside
// it.
TEST(ZorvanDeviceControl, ASaveThatCarriesADamagedBankFileNamesItInItsEnd)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    DcProgress progress;
    ZORVAN::setProgressReceiver(&progress);
    struct Detach {
        ~Detach() { ZORVAN::setProgressReceiver(nullptr); }
    } detach;
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    ASSERT_EQ(0u, bankA->store("A05", "Encore", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle item;
    (void)bankA->findItem(&item, "A05");
    std::string folder;
    std::string file;
    bankA->getPath(folder);
    bankA->getFileName(file, item);
    ASSERT_FALSE(file.empty());
    const std::string whole = dcReadFile(folder + "/" + file);
    ASSERT_GT(whole.size(), 2u);
    dctest::writeFile(folder + "/" + file, whole.substr(0, whole.size() / 2));

    core.warnings->clear();
    ZORVAN::ZorvanFileListFacade files;
    ASSERT_EQ(0u, files.saveProject(nullptr, "Show", "", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH"));
    ASSERT_TRUE(dcRoundTrip(core));
    ZORVAN::SaveLoadProgress last;
    last.result = 1;
    for (const ZORVAN::SaveLoadProgress& p : progress.taken()) {
        if (p.stopped) {
            last = p;
        }
    }
    EXPECT_EQ(0, last.result);
    EXPECT_EQ(QStringList{QString::fromStdString("Scene:A/" + file + " (SCENE #A05: it is cut short or damaged)")},
              last.damaged);
    EXPECT_EQ(1u, core.warnings->count("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
    EXPECT_EQ(whole.substr(0, whole.size() / 2), dcReadFile(folder + "/" + file));
}

TEST(ZorvanDeviceControl, LinkServicesReachTheOpenListsUntilTheyClose)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ(ZORVAN::ZorvanSceneListFacade().getSceneList(1), ZORVAN::linkSceneList(1));
        EXPECT_NE(nullptr, ZORVAN::linkSceneList(0));
        EXPECT_NE(nullptr, ZORVAN::linkLibraryList(0));
        EXPECT_EQ(ZORVAN::ZorvanFileListFacade().getFileList(), ZORVAN::linkFileList());
        EXPECT_EQ(nullptr, ZORVAN::linkSceneList(-1));
        // A peer's counters arrive through the event applier and make the
        // scene synchronisation busy.
        EXPECT_TRUE(ZORVAN::isSceneSyncIdle(true));
        ASSERT_EQ(0u, ZORVAN::applyNotifySyncStatusEvent(241, "SCN0INI:5"));
        EXPECT_FALSE(ZORVAN::isSceneSyncIdle(true));
        ASSERT_EQ(0u, ZORVAN::applyNotifySyncStatusEvent(241, "SCN0INI:0"));
        EXPECT_TRUE(ZORVAN::isSceneSyncIdle(true));
    }
    EXPECT_EQ(nullptr, ZORVAN::linkSceneList(0));
    EXPECT_EQ(nullptr, ZORVAN::linkFileList());
}

// Writes other backups over the live ones at every file step once a load's
// folder swap has begun (its intent record is written after the project's
// backups were checked, before any live folder changes).
struct DcOverwriteLiveBackups {
    fsw_faultPlan plan;
    std::string current;
    std::string list;
    std::string otherCurrent;
    std::string otherList;
    bool armed = false;
    int written = 0;
    static void onStep(void* context, std::uint32_t, unsigned, const char* path)
    {
        auto* o = static_cast<DcOverwriteLiveBackups*>(context);
        if (path != nullptr && std::strstr(path, MMSFUNC::ProjectFile::kLoadRecordName) != nullptr) {
            o->armed = true;
        }
        if (!o->armed) {
            return;
        }
        const std::pair<const std::string*, const std::string*> files[] = {{&o->current, &o->otherCurrent},
                                                                           {&o->list, &o->otherList}};
        for (const auto& f : files) {
            if (!dctest::fileExists(*f.first) || dcReadFile(*f.first) == *f.second) {
                continue;
            }
            std::ofstream out(*f.first, std::ios::binary | std::ios::trunc);
            out << *f.second;
            ++o->written;
        }
    }
};

// A full load restores the memory from the backups it checked inside the
// project: files written over the ones it put in place are not read.
TEST(ZorvanDeviceControl, FullProjectLoadRestoresTheBackupsItChecked)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanFileListFacade files;
    DcOverwriteLiveBackups overwrite;
    overwrite.current = setup.user("/Current/CurrentBackupFile.bup");
    overwrite.list = setup.user("/CurrentList/CurrentListBackupFile.bup");

    // Valid backups of another memory: a save writes the live ones first.
    ASSERT_EQ(0u, dcFader(-900));
    ASSERT_EQ(0u, files.saveProject(nullptr, "Other", "", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
    ASSERT_TRUE(dcRoundTrip(core));
    overwrite.otherCurrent = dcReadFile(overwrite.current);
    overwrite.otherList = dcReadFile(overwrite.list);
    ASSERT_FALSE(overwrite.otherCurrent.empty());
    ASSERT_FALSE(overwrite.otherList.empty());

    // The project to load, saved with the fader at -200.
    ASSERT_EQ(0u, dcFader(-200));
    core.warnings->clear();
    ASSERT_EQ(0u, files.saveProject(nullptr, "Saved", "", nullptr));
    ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
    ASSERT_TRUE(dcRoundTrip(core));
    ASSERT_TRUE(dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Saved.qzf").isValid(); }));
    ASSERT_EQ(0u, dcFader(-300));
    ASSERT_TRUE(dcRoundTrip(core));

    overwrite.plan.onStep = &DcOverwriteLiveBackups::onStep;
    overwrite.plan.context = &overwrite;
    {
        FswFaultScope scope(&overwrite.plan);
        ASSERT_TRUE(scope.installed());
        core.warnings->clear();
        ASSERT_EQ(0u, files.loadProject(nullptr, "Saved.qzf", nullptr));
        ASSERT_TRUE(core.system.sync.waitForCommand("Connect"));
        ASSERT_TRUE(dcRoundTrip(core));
    }
    EXPECT_TRUE(overwrite.armed);
    EXPECT_GE(overwrite.written, 1);
    EXPECT_GE(core.warnings->count("WMID_FILE_LOAD_FINISH"), 1u) << core.warnings->all();
    EXPECT_EQ(-200, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt())
        << "the memory is not the one the project carries";
}

TEST(ZorvanDeviceControl, LoadWithoutAnOpenProjectListDoesNothing)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    // The storage path names a file: no project list can be opened there.
    ASSERT_EQ(0, rmdir((setup.root + "/storage").c_str()));
    dctest::writeFile(setup.root + "/storage", "not a folder");
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanFileListFacade files;
    ASSERT_EQ(nullptr, files.getFileList());
    ASSERT_EQ(0u, dcFader(-555));
    const std::string backup = setup.user("/Current/CurrentBackupFile.bup");
    const std::string before = dcReadFile(backup);
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "LoadProject"}, {"FileName", "Any.qzf"}}));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(core.system.sync.named("Disconnect").empty());
    EXPECT_TRUE(core.system.sync.named("Connect").empty());
    EXPECT_EQ(before, dcReadFile(backup));
    EXPECT_EQ(-555, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
}

TEST(ZorvanDeviceControl, PrepareToSyncInTheEditor)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "ForwardPrepareToSync"}, {"SyncDirection", "ClientToServer"}},
                                      {{"UnitId", 3}}, 0, "Sync"));
    ASSERT_TRUE(core.system.sync.waitForCommand("Re:PrepareToSync"));
    EXPECT_EQ("u:3", core.system.sync.named("Re:PrepareToSync").front().get("UnitId"));
    EXPECT_EQ(0u, core.dc().getConnectedClients());
    EXPECT_EQ(0u, dctest::logLines(core.dc(), "request to delete"));

    const std::uint32_t scenesBefore = core.system.sync.events(2);
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "ForwardPrepareToSync"}, {"SyncDirection", "ServerToClient"}},
                                      {{"UnitId", 3}}, 0, "Sync"));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Re:PrepareToSync").size() == 2; }));
    EXPECT_EQ(1u << 3, core.dc().getConnectedClients());
    EXPECT_EQ(1u, dctest::logLines(core.dc(), "[i] ------ request to delete ["));
    EXPECT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(2) > scenesBefore; }));

    // While the unit is being synchronised, a fader change does not mark the
    // scene as edited.
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/EditFlag", HVariant(std::int32_t{0})));
    ASSERT_TRUE(dcRoundTrip(core));
    ASSERT_EQ(0u, dcFader(-42));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(core.dc().isBackupChanged(ZorvanDeviceControlThread::kBackupCurrent));
    EXPECT_EQ(0, dctest::readValue(3, "Scene/EditFlag").toInt());
    // Disconnecting clears the mask.
    ASSERT_TRUE(core.system.setEditorState(0) || core.dc().getEditorState() == 0);
    ASSERT_TRUE(core.system.setEditorState(6));
    EXPECT_EQ(0u, core.dc().getConnectedClients());
}

// The editor's preparation for a console-to-editor sync answers once both
// banks' lists have read their folders again and the views have been told
// (events 2 and 3): when the answer is in, both have happened. A library
// file put in the folder while the list watches nothing is in the list.
TEST(ZorvanDeviceControl, PrepareToSyncAnswersOnceTheListsAreReadAgain)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ASSERT_TRUE(dcRoundTrip(core));
    ZORVAN::ZorvanLibraryListFacade libraries;
    ZORVAN::ZorvanLibraryList* bank = libraries.getLibraryList(0);
    ASSERT_NE(nullptr, bank);
    (void)bank->stopWatching();  // only the preparation reads the folder again
    const auto holds = [bank](const std::string& name) {
        for (std::uint32_t i = 0; i < bank->getSlotCount(); ++i) {
            if (bank->getHandleByIndex(static_cast<std::int32_t>(i)).getName() == name) {
                return true;
            }
        }
        return false;
    };
    dctest::writeFile(setup.user("/Library/BankA/fresh.qzp"), "fresh library");
    ASSERT_FALSE(holds("fresh.qzp"));
    const std::uint32_t scenesTold = core.system.sync.events(2);
    const std::uint32_t librariesTold = core.system.sync.events(3);
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "ForwardPrepareToSync"}, {"SyncDirection", "ServerToClient"}},
                                      {{"UnitId", 0}}, 0, "Sync"));
    ASSERT_TRUE(core.system.sync.waitForCommand("Re:PrepareToSync"));
    EXPECT_GT(core.system.sync.events(2), scenesTold);
    EXPECT_GT(core.system.sync.events(3), librariesTold);
    EXPECT_TRUE(holds("fresh.qzp"));
    EXPECT_EQ(1u, core.dc().getConnectedClients());
}


// Clearing the scene banks of stray files is answered to the sender once
// they are gone, with the id of its request.
TEST(ZorvanDeviceControl, ClearingStraySceneFilesAnswersTheSender)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanSceneListFacade scenes;
    const std::vector<std::string> strays = {setup.user("/SceneList/BankA/stray.bin"),
                                             setup.user("/SceneList/BankB/stray.bin")};
    for (std::uint32_t b = 0; b < 2; ++b) {
        dctest::writeFile(strays[b], "left over");
        ASSERT_NE(nullptr, scenes.getSceneList(b));
        ASSERT_EQ(0u, scenes.getSceneList(b)->rescan());
    }
    ASSERT_EQ(0u, dctest::sendCommand({{"CommandName", "ForwardToDeviceControl"},
                                       {"Command", "Scene"},
                                       {"Operation", "ClearGarbageFiles"}},
                                      {{"RequestId", 7}}, 0, "Sync"));
    ASSERT_TRUE(core.system.sync.waitForCommand("Re:Scene"));
    const std::vector<Received> replies = core.system.sync.named("Re:Scene");
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ("DeviceControl", replies.front().sender);
    EXPECT_EQ("s:ClearGarbageFiles", replies.front().get("Operation"));
    EXPECT_EQ("i:7", replies.front().get("RequestId"));
    EXPECT_EQ("u:0", replies.front().get("Result"));
    for (const std::string& stray : strays) {
        EXPECT_FALSE(dctest::fileExists(stray)) << stray;
    }
}
TEST(ZorvanDeviceControl, ChangeTrackingMarksBackupsAndTheSceneEdit)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ASSERT_TRUE(dcRoundTrip(core));
    const std::string current = setup.user("/Current/CurrentBackupFile.bup");
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/EditFlag", HVariant(std::int32_t{0})));
    ASSERT_TRUE(dcRoundTrip(core));

    // A fader write: marked, edit flag set, the file not written yet.
    const std::string before = dcReadFile(current);
    ASSERT_EQ(0u, dcFader(-1500, 7));
    ASSERT_TRUE(dcRoundTrip(core));
    // The change reaches the core through the memory's change feed, which
    // may trail the round trip on a loaded machine.
    ASSERT_TRUE(dctest::waitUntil([&] { return core.dc().isBackupChanged(ZorvanDeviceControlThread::kBackupCurrent); }));
    EXPECT_TRUE(dctest::waitUntil([] { return dctest::readValue(3, "Scene/EditFlag").toInt() == 1; }));
    EXPECT_TRUE(before == dcReadFile(current));
    // ... it follows with the ten-second timer.
    EXPECT_TRUE(dctest::waitUntil([&] { return before != dcReadFile(current); }, std::chrono::milliseconds(25000)));

    // A password change writes the current backup at once.
    const std::string beforePassword = dcReadFile(current);
    ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant("secret", 32), {0, 0, 0, 0}));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_TRUE(beforePassword != dcReadFile(current));
}

TEST(ZorvanDeviceControl, SceneListRebuildsOnceForTwoFolderChanges)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    const std::uint32_t rebuilds = core.dc().getStartupRebuilds(0);
    const std::uint32_t events = core.system.sync.events(2);
    EXPECT_EQ(0u, core.dc().onSceneAction(bankA, MMSFUNC::ListItemHandle(), 6, 0));
    EXPECT_EQ(0u, core.dc().onSceneAction(bankA, MMSFUNC::ListItemHandle(), 6, 0));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(2) > events; }));
    const std::uint32_t afterFirst = core.system.sync.events(2);
    // A later plain change: one more event 2 at a later tick, no rebuild.
    EXPECT_EQ(0u, core.dc().onSceneAction(bankA, MMSFUNC::ListItemHandle(), 0, 0));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(2) > afterFirst; }));
    EXPECT_EQ(rebuilds + 1, core.dc().getStartupRebuilds(0));
    EXPECT_EQ(0x80000000u, core.dc().onSceneAction(nullptr, MMSFUNC::ListItemHandle(), 6, 0));
}

// The one-second housekeeping ticks only while something is due: it stops
// once its first look after the start-up is over; a list flag set from
// another thread, or a file another program makes in the project folder,
// has it tick again until that is handled, then it stops again.
TEST(ZorvanDeviceControl, TheHousekeepingSleepsUntilAListFlagOrAFolderChangeIsDue)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    const auto asleep = [&core] {
        return dctest::waitUntil([&core] { return !core.dc().isHousekeepingArmed(); },
                                 std::chrono::milliseconds(10000));
    };
    ASSERT_TRUE(asleep());

    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    const std::uint32_t sceneEvents = core.system.sync.events(2);
    EXPECT_EQ(0u, core.dc().onSceneAction(bankA, MMSFUNC::ListItemHandle(), 0, 0));
    EXPECT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(2) > sceneEvents; }));
    EXPECT_TRUE(asleep());

    ZORVAN::ZorvanFileListFacade files;
    MMSFUNC::ExclusiveFileList* list = files.getFileList();
    ASSERT_NE(nullptr, list);
    const std::uint32_t fileEvents = core.system.sync.events(4);
    {
        std::ofstream made(list->getFolder() + "/Notes.txt");
        made << "made by another program";
    }
    EXPECT_TRUE(dctest::waitUntil([&] { return list->getHandleByName("Notes.txt").isValid(); }));
    EXPECT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(4) > fileEvents; }));
    EXPECT_TRUE(asleep());
}

// A scene file another program cuts short in place while the editor runs:
// the housekeeping tick after the folder change finds it changed and waits
// for it to settle; with nothing else due it still looks again a tick
// later, finds it as before and judges it (the place shows damaged), and
// only then sleeps.
TEST(ZorvanDeviceControl, TheHousekeepingJudgesABankFileOnceItsWriterStops)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    const auto asleep = [&core] {
        return dctest::waitUntil([&core] { return !core.dc().isHousekeepingArmed(); },
                                 std::chrono::milliseconds(10000));
    };
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    ASSERT_EQ(0u, bankA->store("A05", "Encore", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle item;
    (void)bankA->findItem(&item, "A05");
    ASSERT_TRUE(item.isValid());
    std::string folder;
    std::string file;
    bankA->getPath(folder);
    bankA->getFileName(file, item);
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(asleep());

    const std::string path = folder + "/" + file;
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 2u);
    {
        // (in place: the same file, as a program that rewrites it does)
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        ASSERT_TRUE(out.is_open());
        out.write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
    }
    EXPECT_TRUE(dctest::waitUntil(
        [&] {
            MMSFUNC::ListItemHandle now;
            (void)bankA->findItem(&now, "A05");
            return !now.isValid();
        },
        std::chrono::milliseconds(10000)))
        << "the file cut short was never judged";
    EXPECT_TRUE(asleep());
    EXPECT_FALSE(bankA->hasUnsettledFiles());
}

TEST(ZorvanDeviceControl, SceneRoutingInTheEditor)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);

    // Unconnected: the store runs at once in the calling thread.
    ASSERT_EQ(0u, dcFader(-900));
    ASSERT_EQ(0u, bankA->store("A01", "Opening", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle item;
    (void)bankA->findItem(&item, "A01");
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ("A01", dctest::readText(3, "Scene/LastScene"));

    // The recall from this (non-core) thread becomes a "Do" message; in the
    // editor no scene message goes out.
    ASSERT_EQ(0u, dcFader(-50));
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/LastScene", HVariant("A02", 8)));
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/EditFlag", HVariant(std::int32_t{1})));
    ASSERT_TRUE(dcRoundTrip(core));
    const std::int32_t recalls = dctest::readValue(17, "Scene/RecallCount").toInt();
    core.warnings->clear();
    ASSERT_EQ(0u, bankA->recall(item, 0, 0, 0));
    ASSERT_TRUE(core.warnings->waitFor("WMID_RECALLED_SCENE"));
    ASSERT_TRUE(dcRoundTrip(core));
    EXPECT_EQ(-900, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    EXPECT_EQ("A01", dctest::readText(3, "Scene/LastScene"));
    EXPECT_TRUE(dctest::waitUntil([] { return dctest::readValue(3, "Scene/EditFlag").toInt() == 0; }));
    EXPECT_TRUE(core.system.sync.named("Scene").empty());
    EXPECT_NE(std::string::npos, core.warnings->textOf("WMID_RECALLED_SCENE").find("A01"))
        << core.warnings->textOf("WMID_RECALLED_SCENE");
    EXPECT_EQ(recalls + 1, dctest::readValue(17, "Scene/RecallCount").toInt());
    EXPECT_EQ(0, dctest::readValue(17, "Scene/RecallStatus").toInt());

    // Synchronised: the recall goes to "Sync" with the number text.
    ASSERT_TRUE(core.system.setEditorState(6));
    ASSERT_EQ(0u, dcFader(-60));
    ASSERT_EQ(0u, bankA->recall(item, 0, 0, 0));
    ASSERT_TRUE(core.system.sync.waitForCommand("Scene"));
    const Received start = core.system.sync.named("Scene").front();
    EXPECT_EQ("s:Recall", start.get("Operation"));
    EXPECT_EQ("s:Start", start.get("Status"));
    EXPECT_EQ("s:A01", start.get("NumberString"));
    EXPECT_EQ(-60, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());

    // Connecting: busy.
    ASSERT_TRUE(core.system.setEditorState(3));
    core.warnings->clear();
    EXPECT_EQ(0x80000000u, bankA->recall(item, 0, 0, 0));
    EXPECT_EQ(1u, core.warnings->count("WMID_OPERATION_BUSY"));
    ASSERT_TRUE(core.system.setEditorState(0));

    // A library store while a library synchronisation is pending.
    ZORVAN::ZorvanLibraryListFacade libraries;
    ASSERT_EQ(0u, dctest::writeValue(17, "CommSession/DirSyncTo/LibraryList/InitSyncNum", HVariant(2u), {0, 0, 1, 0}));
    core.warnings->clear();
    MMSFUNC::ListItemHandle stored;
    EXPECT_TRUE(hlib_failed(libraries.getLibraryList(0)->storeChannelItem(&stored, nullptr, "CH", 0, "Vocal", "", "",
                                                                          "", 0)));
    EXPECT_EQ(1u, core.warnings->count("WMID_LIBRARYOPE_REFUSED"));
    ASSERT_EQ(0u, dctest::writeValue(17, "CommSession/DirSyncTo/LibraryList/InitSyncNum", HVariant(0u), {0, 0, 1, 0}));
}

TEST(ZorvanDeviceControl, DiagnosticCommands)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    dctest::RecordingThread& diag = core.system.diag;
    const auto diagCommand = [](const char* name, std::int32_t sequence) {
        return dctest::sendCommand({{"CommandName", name}}, {{"SequenceNo", sequence}}, DeviceControl::DIAG_MSG_COMMAND);
    };
    const auto replyFor = [&](const char* name, const char* sequence) {
        return [=](const Received& r) {
            return r.command == DeviceControl::DIAG_MSG_REPLY && r.get("CommandName") == std::string("s:") + name &&
                   r.get("SequenceNo") == std::string("u:") + sequence;
        };
    };
    ASSERT_EQ(0u, diagCommand("VER_MAIN", 7));
    ASSERT_TRUE(diag.waitFor(replyFor("VER_MAIN", "7")));
    ASSERT_TRUE(diag.waitFor([](const Received& r) { return r.command == DeviceControl::DIAG_MSG_LOG; }));
    for (const Received& r : diag.messages()) {
        if (r.command == DeviceControl::DIAG_MSG_REPLY) {
            EXPECT_EQ("i:1", r.get("Result"));
            EXPECT_EQ("s:V4.50", r.get("Message"));
        } else if (r.command == DeviceControl::DIAG_MSG_LOG) {
            EXPECT_EQ("s:VER_MAIN V4.50", r.get("Message"));
        }
    }
    ASSERT_EQ(0u, diagCommand("VER_SUB_PIC", 8));
    ASSERT_TRUE(diag.waitFor(replyFor("VER_SUB_PIC", "8")));
    ASSERT_EQ(0u, diagCommand("MAC_ADDRESS", 9));
    ASSERT_TRUE(diag.waitFor(replyFor("MAC_ADDRESS", "9")));
    ASSERT_EQ(0u, diagCommand("PNC_CONNECT", 10));
    ASSERT_TRUE(diag.waitFor(replyFor("PNC_CONNECT", "10")));
    ASSERT_EQ(0u, diagCommand("USB_VBUS_ON", 11));
    ASSERT_TRUE(diag.waitFor(replyFor("USB_VBUS_ON", "11")));
    ASSERT_EQ(0u, diagCommand("CPU_UVLO", 3));
    ASSERT_TRUE(dctest::waitUntil([&] { return core.dc().getPendingDiagCommand() == 15; }));
    ASSERT_EQ(0u, diagCommand("ABORT", 4));
    ASSERT_TRUE(diag.waitFor(replyFor("CPU_UVLO", "3")));
    ASSERT_EQ(0u, diagCommand("ABORT", 5));
    ASSERT_EQ(0u, diagCommand("DIAG_INIT", 6));
    ASSERT_TRUE(diag.waitFor(replyFor("DIAG_INIT", "6")));
    ASSERT_EQ(0u, diagCommand("RTC", 12));
    ASSERT_TRUE(diag.waitFor(replyFor("RTC", "12")));
    ASSERT_EQ(0u, diagCommand("BATT", 13));
    ASSERT_TRUE(diag.waitFor(replyFor("BATT", "13")));
    ASSERT_EQ(0u, diagCommand("DIAG_START", 14));
    ASSERT_TRUE(diag.waitFor(replyFor("DIAG_START", "14")));
    ASSERT_EQ(0u, diagCommand("DIAG_END", 15));
    ASSERT_TRUE(diag.waitFor(replyFor("DIAG_END", "15")));
    for (const Received& r : diag.messages()) {
        if (r.command != DeviceControl::DIAG_MSG_REPLY) {
            continue;
        }
        const std::string name = r.get("CommandName");
        SCOPED_TRACE(name);
        if (name == "s:VER_SUB_PIC") {
            EXPECT_EQ("i:1", r.get("Result"));
            EXPECT_EQ("s:------", r.get("Message"));
        } else if (name == "s:MAC_ADDRESS") {
            EXPECT_EQ("i:0", r.get("Result"));
            EXPECT_EQ("s:??:??:??:??:??:??", r.get("Message"));
        } else if (name == "s:PNC_CONNECT" || name == "s:USB_VBUS_ON" || name == "s:CPU_UVLO" ||
                   name == "s:RTC") {
            EXPECT_EQ("i:0", r.get("Result"));  // the clock of this program cannot be set
        } else if (name == "s:BATT" || name == "s:DIAG_START" || name == "s:DIAG_END") {
            EXPECT_EQ("i:1", r.get("Result"));
        }
        EXPECT_NE("s:ABORT", name);  // an abort with nothing pending answers nothing
    }
    EXPECT_EQ(-1, core.dc().getPendingDiagCommand());
}

}  // namespace

namespace {

bool dcSceneMessage(const Received& r, const char* operation, const char* status, const char* number)
{
    return r.get("CommandName") == "s:Scene" && r.get("Operation") == std::string("s:") + operation &&
           r.get("Status") == std::string("s:") + status && r.get("NumberString") == std::string("s:") + number;
}

TEST(ZorvanDeviceControl, SceneReportsAndFadeOnTheConsole)
{
    TMS::TMSInitializer os;
    ProductSetup setup(false);
    ASSERT_EQ(0, setup.result);
    ASSERT_NE(ZORVAN::ZorvanProductInfo::kAppEditor, ZORVAN::ZorvanProductInfo::getInstance().getApplicationType());
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);

    // A store from another thread runs in the core and is reported.
    ASSERT_EQ(0u, dcFader(250));
    ASSERT_EQ(0u, bankA->store("A01", "Opening", "", "", 0, 5, 0, 0));
    ASSERT_TRUE(core.system.sync.waitFor([](const Received& r) { return dcSceneMessage(r, "Store", "End", "A01"); }));
    EXPECT_TRUE(core.system.sync.waitFor([](const Received& r) {
        return r.get("Operation") == "s:Store" && r.get("Status") == "s:Start" && r.get("Factor") == "u:5";
    }));
    // The report goes out just before the last scene is written.
    EXPECT_TRUE(dctest::waitUntil([] { return dctest::readText(3, "Scene/LastScene") == "A01"; }));
    MMSFUNC::ListItemHandle item;
    (void)bankA->findItem(&item, "A01");
    ASSERT_TRUE(item.isValid());

    // Recalling the last scene again: both "Sync" and "SCPServer" hear the
    // end; the fade captured the level before the recall.
    ASSERT_EQ(0u, dcFader(-100));
    ASSERT_TRUE(dcRoundTrip(core));
    ASSERT_EQ(0u, bankA->recall(item, 9, 0, 0));
    ASSERT_TRUE(core.system.scp.waitFor([](const Received& r) { return dcSceneMessage(r, "Recall", "End", "A01"); }));
    ASSERT_TRUE(core.system.sync.waitFor([](const Received& r) { return dcSceneMessage(r, "Recall", "End", "A01"); }));
    EXPECT_TRUE(core.system.sync.waitFor([](const Received& r) {
        return dcSceneMessage(r, "Recall", "Start", "A01") && r.get("Factor") == "u:9";
    }));
    EXPECT_EQ(250, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    EXPECT_EQ(-100, dctest::readValue(17, "Fading/InputChannel/Level", {0, 0, 0}).toInt());

    // Editing the title of the last recalled scene: the edit-end report
    // follows at a later housekeeping tick.
    ASSERT_EQ(0u, dctest::writeValue(11, "Bank/Info/Title", HVariant("Changed", 32), {0, 1, 0}));
    EXPECT_TRUE(core.system.scp.waitFor([](const Received& r) { return dcSceneMessage(r, "Edit", "End", "A01"); }));
}

}  // namespace

namespace {

TEST(ZorvanDeviceControl, NetworkSettingsReachTheThreadsAndNeedThePermission)
{
    TMS::TMSInitializer os;
    const dctest::NetworkSettingsScope fresh;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    // The core registered itself at its start and passed the report on.
    EXPECT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(7) >= 1; }));
    ZORVAN::ZorvanNetworkSettings& settings = ZORVAN::ZorvanNetworkSettings::getInstance();
    ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/UserLevel/General/Network", HVariant(0u), {0, 0, 0, 0}));
    const bool applied = settings.isApplied();
    EXPECT_EQ(0x80000000u, settings.configNetwork("eth0"));
    EXPECT_TRUE(core.warnings->waitFor("WMID_PERMISSION_DENIED"));
    EXPECT_EQ(applied, settings.isApplied());
    EXPECT_TRUE(core.system.sync.named("ConfigNetwork").empty());
    ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/UserLevel/General/Network", HVariant(1u), {0, 0, 0, 0}));
    const std::uint32_t events = core.system.sync.events(7);
    ASSERT_EQ(0u, settings.configNetwork("eth0"));
    ASSERT_TRUE(core.system.sync.waitForCommand("ConfigNetwork"));
    const Received request = core.system.sync.named("ConfigNetwork").front();
    EXPECT_EQ("s:eth0", request.get("Interface"));
    EXPECT_EQ("i:1", request.get("isDHCP"));
    EXPECT_TRUE(settings.isApplied());
    EXPECT_TRUE(dctest::waitUntil([&] { return core.system.sync.events(7) > events; }));
    // A second observer is refused while the core's is registered.
    class Other : public ZORVAN::IZorvanNetworkSettingsObserver {
    public:
        HResult onNetworkSettingsChanged(const char*) override { return 0; }
    } other;
    EXPECT_EQ(0x80000000u, settings.addObserver(&other));
}

}  // namespace

namespace {

TEST(ZorvanDeviceControl, ShutdownWaitIsBoundedWhenAFacadeIsNeverReleased)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    core.dc().setCloseWait(300);
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    DeviceControl::IFacade* facade = nullptr;
    ASSERT_EQ(0u, broker.openFacade(&facade, "Mixing", nullptr, 0, false, 0));
    // The shutdown ends although "Mixing" stays in use; that field is left
    // to its user, the others are gone.
    EXPECT_EQ(0u, core.system.release());
    EXPECT_NE(nullptr, core.dc().getField(0));
    EXPECT_EQ(nullptr, core.dc().getField(1));
    EXPECT_TRUE(dcHolderSawTheShutdown(core.system.holder.history())) << core.system.holder.history();
    ASSERT_EQ(0u, broker.releaseFacade(facade, "Mixing"));
}

}  // namespace

namespace {

TEST(ZorvanDeviceControl, AStartUpWithoutTheBrokerPublishesNothing)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    DeviceControl::MMSMutex otherLock;
    ASSERT_EQ(0u, DeviceControl::Broker::getInstance().init(&otherLock, nullptr));
    CoreRun core;
    ASSERT_EQ(0u, core.installWarnings());
    ASSERT_EQ(0u, core.system.bootChildren());
    EXPECT_EQ(1u, dctest::logLines(core.dc(),
                                   "[E] ZorvanDeviceControlThread::onInitialize - Cannot initialize 'MMS Broker'!"));
    EXPECT_EQ(0, core.system.mmsState());
    EXPECT_EQ(nullptr, core.dc().getField(0));
    ZORVAN::ZorvanSceneListFacade scenes;
    EXPECT_EQ(nullptr, scenes.getSceneList(0));
    EXPECT_EQ(0u, core.stop());
}

// Fader-bank selections on a model without the second input block.
TEST(ZorvanDeviceControl, FaderBankSelectionsAreRepairedOnTheSmallModels)
{
    using ZORVAN::ZorvanChInfo;
    struct Model {
        const char* name;
        std::uint32_t code;
        bool repaired;
    };
    const Model models[] = {{"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2, true},
                            {"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, false}};
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        TMS::TMSInitializer os;
        ProductSetup setup(false, model.name, model.code);
        ASSERT_EQ(0, setup.result);
        const std::uint32_t second = ZorvanChInfo(ZorvanChInfo::kInput2, 0).encode();
        const std::uint32_t first = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
        const std::uint32_t mix = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
        {
            CoreRun core;
            ASSERT_EQ(0u, core.start());
            ASSERT_EQ(0u, dctest::writeValue(15, "FaderBank/Bank/SelectedCH", HVariant(second), {0, 0}));
            ASSERT_EQ(0u, dctest::writeValue(15, "FaderBank/Bank/SelectedCH", HVariant(mix), {0, 2}));
            ASSERT_EQ(0u, dctest::writeValue(15, "Common/SelectedCH", HVariant(second)));
            ASSERT_TRUE(dcRoundTrip(core));
        }
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        const auto code = [](std::initializer_list<std::int32_t> indices, const char* path) {
            return static_cast<std::uint32_t>(dctest::readValue(15, path, indices).toInt());
        };
        EXPECT_EQ(model.repaired ? first : second, code({0, 0}, "FaderBank/Bank/SelectedCH"));
        EXPECT_EQ(mix, code({0, 2}, "FaderBank/Bank/SelectedCH"));  // available: kept
        EXPECT_EQ(model.repaired ? first : second, code({}, "Common/SelectedCH"));
    }
}

}  // namespace
