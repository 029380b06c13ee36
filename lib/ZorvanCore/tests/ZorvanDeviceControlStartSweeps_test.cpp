// The core's start (the editor's start: its recovery, then the
// device-control thread with its backups and the banks' sweeps) never
// deletes or writes over what a change's record still keeps: the files of a
// selective load that the start could not set aside stay until they can be,
// and a second editor's start leaves a selective load or a library store
// that runs (its record's lock held) to itself, its kept files and the
// memory's backup it is putting in place included.
#include "ZorvanDeviceControlThread.h"
#include "ZorvanSceneListFacade.h"

#include "devctrl_test_support.h"

#include "fcache_AsideJournal.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecoveryForQZ.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace {

using dctest::CoreRun;
using dctest::ProductSetup;
using ZORVAN::ZorvanDeviceControlThread;

std::string dssRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

bool dssRoundTrip(CoreRun& core)
{
    static std::uint32_t serial = 0;
    const std::string reason = "sweeps" + std::to_string(++serial);
    if (hlib_failed(dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "None"}, {"Reason", reason}}))) {
        return false;
    }
    return core.system.gui.waitFor([&](const dctest::Received& r) { return r.get("Reason") == "s:" + reason; });
}

// Every file below folder whose path holds what (relative paths).
std::set<std::string> dssFilesBelow(const std::string& folder, const std::string& what)
{
    std::set<std::string> found;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        if (path.find(what) != std::string::npos) {
            found.insert(path.substr(folder.size() + 1));
        }
    }
    return found;
}

// The state a selective load leaves when it is cut before it put the
// project's scene of A01 in place: the user's scene kept aside under its
// aside name, the project's beside its place (".part"), and the load's
// record (as the crash left it, or as the load that runs writes it).
struct DssSelectiveLoad {
    std::string kept;   // the user's A01, under its aside name
    std::string part;   // the project's A01, not yet in place
    std::string users;  // the user's A01's bytes
    std::string record;
};

// Stores A01 through the core and cuts a selective load short over it.
DssSelectiveLoad dssCutSelectiveLoad(const ProductSetup& setup, const std::string& recordText)
{
    DssSelectiveLoad load;
    {
        (void)MMSFUNC::recoverAtStartForQZ();
        CoreRun core;
        EXPECT_EQ(0u, core.start());
        ZORVAN::ZorvanSceneListFacade scenes;
        EXPECT_EQ(0u, scenes.getSceneList(0)->store("A01", "Users", "", "", 0, 0, 0, 0));
        EXPECT_TRUE(dssRoundTrip(core));
        EXPECT_EQ(0u, core.stop());
    }
    const QStringList named =
        QDir(QString::fromStdString(setup.user("/SceneList/BankA"))).entryList({QStringLiteral("*.qzs")}, QDir::Files);
    EXPECT_EQ(named.size(), 1);
    if (named.size() != 1) {
        return load;
    }
    const std::string scene = setup.user("/SceneList/BankA/") + named.first().toStdString();
    load.users = dssRead(scene);
    load.kept = scene + ".0123456789abcdef.replaced";
    load.part = setup.user("/SceneList/BankA/FEDCBA9876543210FEDCBA9876543210.qzs.part");
    EXPECT_TRUE(QFile::rename(QString::fromStdString(scene), QString::fromStdString(load.kept)));
    dctest::writeFile(load.part, "the project's A01");
    load.record = setup.user("/") + MMSFUNC::ProjectFile::kSelectiveRecordName;
    if (!recordText.empty()) {
        dctest::writeFile(load.record, recordText);
    }
    return load;
}

struct DssBlock {
    const char* name;
    // Keeps the start from setting anything aside; the plan is installed
    // around the first start only.
    std::function<void(const ProductSetup&, fsw_faultPlan*)> block;
    std::function<void(const ProductSetup&)> unblock;
};

void PrintTo(const DssBlock& row, std::ostream* os) { *os << row.name; }

class StartUpWithAChangeThatCannotBeSetAside : public ::testing::TestWithParam<DssBlock> {};

// A selective load cut before it put the project's scene in place, its
// record unreadable (a crash cut it), and nowhere to set it aside: the
// start says its kept files stay, and they stay - the core's start, its
// scene banks' sweep included, deletes neither the user's kept scene nor
// the project's. Once the way is free, the next start sets both aside: the
// user's scene is in Recovery, never gone.
TEST_P(StartUpWithAChangeThatCannotBeSetAside, KeepsItsFilesUntilTheyAreSetAside)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    const DssSelectiveLoad load = dssCutSelectiveLoad(setup, "SWAP 2\nfile cut");
    ASSERT_FALSE(load.kept.empty());
    fsw_faultPlan plan;
    GetParam().block(setup, &plan);
    MMSFUNC::StartRecovery recovery;
    {
        FswFaultScope scope(&plan);
        recovery = MMSFUNC::recoverAtStartForQZ();
    }
    EXPECT_FALSE(recovery.whole);
    EXPECT_TRUE(recovery.setAside.isEmpty());
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_NE(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundRecoveryIncomplete);
        ASSERT_EQ(0u, core.stop());
    }
    EXPECT_TRUE(dssRead(load.kept) == load.users) << "the core's start deleted the user's kept scene";
    EXPECT_TRUE(dssRead(load.part) == "the project's A01") << "the core's start deleted the project's scene";
    EXPECT_TRUE(dctest::fileExists(load.record));

    GetParam().unblock(setup);
    const MMSFUNC::StartRecovery freed = MMSFUNC::recoverAtStartForQZ();
    ASSERT_EQ(freed.setAside.size(), 1) << freed.told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(freed.keptInPlace.isEmpty());
    const std::string folder = freed.setAside.first().toStdString();
    const std::set<std::string> kept = dssFilesBelow(folder, "/kept/SceneList/BankA/");
    const std::string users = fsw_leafOf(load.kept.substr(0, load.kept.size() - 26));
    EXPECT_TRUE(dssRead(folder + "/kept/SceneList/BankA/" + users) == load.users)
        << "the user's scene is nowhere; kept: " << kept.size();
    EXPECT_EQ(dssRead(folder + "/new/SceneList/BankA/FEDCBA9876543210FEDCBA9876543210.qzs.part"),
              "the project's A01");
    EXPECT_FALSE(dctest::fileExists(load.kept));
    EXPECT_FALSE(dctest::fileExists(load.record));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, StartUpWithAChangeThatCannotBeSetAside,
    ::testing::Values(
        DssBlock{"APlainFileNamedRecovery",
                 [](const ProductSetup& setup, fsw_faultPlan*) {
                     dctest::writeFile(setup.user("/Recovery"), "a file of the user's");
                 },
                 [](const ProductSetup& setup) {
                     ASSERT_TRUE(QFile::remove(QString::fromStdString(setup.user("/Recovery"))));
                 }},
        DssBlock{"TheDataDiskFull",
                 [](const ProductSetup& setup, fsw_faultPlan* plan) {
                     fsw_failEveryStepUnder(plan, setup.user("/Recovery"),
                                            FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_DIRECTORY | FSW_STEP_COPY,
                                            FSW_E_DISK_FULL);
                 },
                 [](const ProductSetup& setup) {
                     QDir(QString::fromStdString(setup.user("/Recovery"))).removeRecursively();
                 }}),
    [](const ::testing::TestParamInfo<DssBlock>& row) { return std::string(row.param.name); });

// Holds the lock of a record as the change that writes it does (through an
// open file of its own: another process's hold, as flock sees it).
class DssLiveChange {
public:
    explicit DssLiveChange(const std::string& record)
    {
        EXPECT_EQ(0u, fsw_lockFile(&m_lock, MMSFUNC::FileSwap::lockPathOf(record).c_str(), true));
    }
    ~DssLiveChange() { end(); }
    DssLiveChange(const DssLiveChange&) = delete;
    DssLiveChange& operator=(const DssLiveChange&) = delete;
    void end()
    {
        fsw_unlockFile(m_lock, true);
        m_lock = nullptr;
    }

private:
    fsw_lock* m_lock = nullptr;
};

// A second editor started on the same data folder while a selective load
// runs in the first (where the one-instance guard cannot see it): its whole
// start - the recovery, the backups, the scene banks' sweep - leaves the
// load's kept scene and its new one where they are.
TEST(SecondEditorStart, LeavesALiveSelectiveLoadsFilesToIt)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    const DssSelectiveLoad load = dssCutSelectiveLoad(setup, std::string());
    ASSERT_FALSE(load.kept.empty());
    DssLiveChange live(load.record);
    const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStartForQZ();
    EXPECT_TRUE(recovery.setAside.isEmpty());
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    EXPECT_TRUE(dssRead(load.kept) == load.users) << "the second start deleted the load's kept scene";
    EXPECT_TRUE(dssRead(load.part) == "the project's A01") << "the second start deleted the load's new scene";
    EXPECT_FALSE(dctest::fileExists(setup.user("/Recovery")));
}

// A second editor started while a library store carrying the memory runs in
// the first, between the step that put the memory's backup aside and the one
// that puts the store's in its place: the second editor's core writes no
// backup there (the store's own would then no longer go in, and the store
// would undo itself); the store's file goes in, and the second core writes
// its backups once the store is through.
TEST(SecondEditorStart, WritesNoBackupUnderALiveLibraryStore)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    {
        (void)MMSFUNC::recoverAtStartForQZ();
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    const std::string backup = setup.user("/Current/") + MMSFUNC::ProjectFolders::kBackupFileName;
    const std::string kept = backup + ".0123456789abcdef.replaced";
    const std::string part = backup + MMSFUNC::FileSwap::kPartSuffix;
    ASSERT_TRUE(dctest::fileExists(backup));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(backup), QString::fromStdString(kept)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kept), QString::fromStdString(part)));
    const std::string record = setup.user("/") + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    DssLiveChange live(record);
    (void)MMSFUNC::recoverAtStartForQZ();
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_FALSE(dctest::fileExists(backup)) << "the second core wrote the backup the store is putting in place";
    EXPECT_TRUE(dctest::fileExists(kept));
    // The store goes on: its backup takes its place (a rename that replaces
    // nothing, as the store's is), and it is through.
    EXPECT_EQ(0u, fsw_moveNoReplace(part.c_str(), backup.c_str()));
    live.end();
    ASSERT_EQ(0u, core.stop());
    EXPECT_TRUE(dctest::fileExists(backup));
    EXPECT_EQ(0u, core.dc().getBackupResult(ZorvanDeviceControlThread::kBackupCurrent));
}

}  // namespace
