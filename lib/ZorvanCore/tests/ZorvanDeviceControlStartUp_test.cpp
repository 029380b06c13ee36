// The device-control thread's start-up as the editor meets it after a crash
// or with a damaged data folder: interrupted project loads are finished or
// undone before any backup is restored or list opened, scene files survive a
// lost list backup, and a data folder that takes no writes is reported.
#include "ZorvanDeviceControlThread.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"

#include "devctrl_test_support.h"

#include "fsw.h"
#include "fsw_faultinject.h"
#include "fcache_AsideJournal.h"
#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_StartRecoveryForQZ.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

namespace {

using dctest::CoreRun;
using dctest::ProductSetup;
using ZORVAN::ZorvanDeviceControlThread;

// A load's intent record is written under "ProjectLoad.journal." +
// unforeseeable characters + ".tmp" and renamed to its name.
bool suIsRecordTemporary(const std::string& path)
{
    const std::string stem = "/ProjectLoad.journal.";
    const std::size_t at = path.rfind(stem);
    return at != std::string::npos &&
           fsw_isTemporaryName(path.substr(at + 1).c_str(), stem.substr(1).c_str(), ".tmp");
}

// A round trip through the core's queue (see the device-control tests).
bool suRoundTrip(CoreRun& core)
{
    static std::uint32_t serial = 0;
    const std::string reason = "startup" + std::to_string(++serial);
    if (hlib_failed(dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "None"}, {"Reason", reason}}))) {
        return false;
    }
    return core.system.gui.waitFor([&](const dctest::Received& r) { return r.get("Reason") == "s:" + reason; });
}

std::string suReadText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::set<std::string> suFiles(const std::string& folder, const QStringList& patterns = {})
{
    std::set<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(patterns, QDir::Files | QDir::Hidden)) {
        names.insert(name.toStdString());
    }
    return names;
}

// What the user would find: the memory the project carries (a fader), the
// library banks and the scenes with the slots that name them.
struct SuState {
    std::int32_t fader = 0;
    std::set<std::string> libraryA;
    std::set<std::string> libraryB;
    std::set<std::string> scenes;
    std::set<std::string> slots;
    bool operator==(const SuState& o) const
    {
        return fader == o.fader && libraryA == o.libraryA && libraryB == o.libraryB && scenes == o.scenes &&
               slots == o.slots;
    }
    std::string describe() const
    {
        std::string text = "fader " + std::to_string(fader) + " libraries";
        for (const auto& n : libraryA) {
            text += " A:" + n;
        }
        for (const auto& n : libraryB) {
            text += " B:" + n;
        }
        text += " scenes";
        for (const auto& n : scenes) {
            text += " " + n;
        }
        text += " slots";
        for (const auto& n : slots) {
            text += " " + n;
        }
        return text;
    }
};

SuState suCapture(const ProductSetup& setup)
{
    SuState s;
    s.fader = dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt();
    s.libraryA = suFiles(setup.user("/Library/BankA"), {"*.qzp"});
    s.libraryB = suFiles(setup.user("/Library/BankB"), {"*.qzp"});
    s.scenes = suFiles(setup.user("/SceneList/BankA"), {"*.qzs"});
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        const std::string name = dctest::readText(10, "Bank/Info/FileName", {0, slot});
        if (!name.empty()) {
            s.slots.insert(std::to_string(slot) + "=" + name);
        }
    }
    return s;
}

void suMarkLibraries(const ProductSetup& setup, const std::string& tag)
{
    for (const char* bank : {"/Library/BankA/", "/Library/BankB/"}) {
        for (const std::string& old : suFiles(setup.user(bank), {"*.qzp"})) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(setup.user(bank) + old)));
        }
        dctest::writeFile(setup.user(bank) + tag + ".qzp", tag);
    }
}

// Fails the chosen step of a load's folder swap and every step after it: the
// folders stay as the swap left them, as after a crash at that step.
struct SuSwapFault {
    enum Point { kFirstMove, kThirdMove, kDoneRecord, kAfterDoneRecord };
    Point point = kFirstMove;
    fsw_faultPlan plan;
    std::uint32_t records = 0;  // intent records written so far
    std::uint32_t moves = 0;    // moves after the first record
    static void onStep(void* context, std::uint32_t step, unsigned kind, const char* path)
    {
        auto* self = static_cast<SuSwapFault*>(context);
        if (self->plan.failAt != 0) {
            return;
        }
        const std::string p = path != nullptr ? path : "";
        const bool record = kind == FSW_STEP_RENAME && suIsRecordTemporary(p);
        if (self->records == 2 && self->point == kAfterDoneRecord) {
            self->plan.failAt = step;
            return;
        }
        if (record) {
            ++self->records;
            if (self->records == 2 && self->point == kDoneRecord) {
                self->plan.failAt = step;
            }
            return;
        }
        if (self->records == 1 && kind == FSW_STEP_RENAME) {
            ++self->moves;
            if ((self->point == kFirstMove && self->moves == 1) || (self->point == kThirdMove && self->moves == 3)) {
                self->plan.failAt = step;
            }
        }
    }
};

struct SuSwapCase {
    const char* name;
    SuSwapFault::Point point;
    bool endsAfter;  // the state after the load (else the state before)
};

void PrintTo(const SuSwapCase& row, std::ostream* out) { *out << row.name; }

class StartUpAfterAHalfSwappedLoad : public ::testing::TestWithParam<SuSwapCase> {};

// The project holds the state "saved"; the live folders and memory the state
// "live". The load stops at a step of its swap as if the process died there;
// the next start gives exactly one of the two states, in memory and in files.
TEST_P(StartUpAfterAHalfSwappedLoad, GivesTheOldOrTheNewState)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    const SuSwapCase& c = GetParam();
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    SuState saved;
    SuState live;
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ZORVAN::ZorvanSceneListFacade scenes;
        ZORVAN::ZorvanFileListFacade files;
        ASSERT_EQ(0u, dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-100}), {0, 0}));
        suMarkLibraries(setup, "saved");
        ASSERT_EQ(0u, scenes.getSceneList(0)->store("A01", "Saved", "", "", 0, 0, 0, 0));
        ASSERT_EQ(0u, files.saveProject(nullptr, "Song", "", nullptr));
        ASSERT_TRUE(core.warnings->waitFor("WMID_FILE_SAVE_FINISH")) << core.warnings->all();
        ASSERT_TRUE(suRoundTrip(core));
        saved = suCapture(setup);

        ASSERT_EQ(0u, dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-300}), {0, 0}));
        suMarkLibraries(setup, "live");
        ASSERT_EQ(0u, scenes.getSceneList(0)->store("A02", "Live", "", "", 0, 0, 0, 0));
        ASSERT_TRUE(suRoundTrip(core));
        live = suCapture(setup);
        ASSERT_FALSE(saved == live);

        SuSwapFault fault;
        fault.point = c.point;
        fault.plan.pathPrefix = setup.user("");
        fault.plan.failAfter = true;
        fault.plan.onStep = &SuSwapFault::onStep;
        fault.plan.context = &fault;
        ASSERT_TRUE(dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Song.qzf").isValid(); }));
        {
            FswFaultScope scope(&fault.plan);
            const std::size_t connects = core.system.sync.named("Connect").size();
            ASSERT_EQ(0u, files.loadProject(nullptr, "Song.qzf", nullptr));
            ASSERT_TRUE(dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > connects; }));
            // The process "dies" here: the shutdown writes nothing either.
            ASSERT_EQ(0u, core.stop());
        }
        ASSERT_NE(0u, fault.plan.failAt) << "the swap point was never reached";
    }
    // The editor's start: its one recovery, then the core.
    (void)MMSFUNC::recoverAtStartForQZ();
    CoreRun restarted;
    ASSERT_EQ(0u, restarted.start());
    const SuState got = suCapture(setup);
    EXPECT_TRUE(got == saved || got == live) << "got " << got.describe() << "\nsaved " << saved.describe()
                                             << "\nlive " << live.describe();
    EXPECT_TRUE(got == (c.endsAfter ? saved : live)) << got.describe();
    EXPECT_NE(0u, restarted.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundRecovery);
    EXPECT_EQ(1u, restarted.warnings->count("WMID_INTERRUPTED_OP_RECOVERED")) << restarted.warnings->all();
    EXPECT_NE(std::string::npos,
              restarted.warnings->textOf("WMID_INTERRUPTED_OP_RECOVERED").find(c.endsAfter ? "Finished" : "Undone"));
    // No leftovers of the load stay in the data folder.
    EXPECT_FALSE(dctest::fileExists(setup.user("/") + MMSFUNC::ProjectFile::kLoadRecordName));
    EXPECT_TRUE(QDir(QString::fromStdString(setup.user("")))
                    .entryList(QStringList() << ".projectStaging-*", QDir::Dirs | QDir::Hidden)
                    .isEmpty());
    // A clean restart finds nothing more to recover and keeps the state.
    ASSERT_EQ(0u, restarted.stop());
    (void)MMSFUNC::recoverAtStartForQZ();
    CoreRun again;
    ASSERT_EQ(0u, again.start());
    EXPECT_TRUE(suCapture(setup) == got) << suCapture(setup).describe();
    EXPECT_EQ(0u, again.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundRecovery);
    EXPECT_EQ(0u, again.warnings->count("WMID_INTERRUPTED_OP_RECOVERED"));
}

INSTANTIATE_TEST_SUITE_P(SwapPoints, StartUpAfterAHalfSwappedLoad,
                         ::testing::Values(SuSwapCase{"FirstMove", SuSwapFault::kFirstMove, false},
                                           SuSwapCase{"ThirdMove", SuSwapFault::kThirdMove, false},
                                           SuSwapCase{"DoneRecord", SuSwapFault::kDoneRecord, false},
                                           SuSwapCase{"AfterDoneRecord", SuSwapFault::kAfterDoneRecord, true}),
                         [](const ::testing::TestParamInfo<SuSwapCase>& row) { return row.param.name; });

// The scene-list backup "CurrentList" is lost: both generations damaged, or
// its folder gone. The next start deletes no scene file and lists them all;
// the user is told once.
struct SuLostListCase {
    const char* name;
    void (*lose)(const ProductSetup& setup);
};

void PrintTo(const SuLostListCase& row, std::ostream* out) { *out << row.name; }

class StartUpWithALostSceneListBackup : public ::testing::TestWithParam<SuLostListCase> {};

TEST_P(StartUpWithALostSceneListBackup, KeepsEverySceneFileAndListsIt)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    std::set<std::string> bankA;
    std::set<std::string> bankB;
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ZORVAN::ZorvanSceneListFacade scenes;
        ASSERT_EQ(0u, scenes.getSceneList(0)->store("A01", "One", "", "", 0, 0, 0, 0));
        ASSERT_EQ(0u, scenes.getSceneList(0)->store("A05", "Five", "", "", 0, 0, 0, 0));
        ASSERT_EQ(0u, scenes.getSceneList(1)->store("B02", "Two", "", "", 0, 0, 0, 0));
        ASSERT_TRUE(suRoundTrip(core));
        ASSERT_EQ(0u, core.stop());
        bankA = suFiles(setup.user("/SceneList/BankA"), {"*.qzs"});
        bankB = suFiles(setup.user("/SceneList/BankB"), {"*.qzs"});
        ASSERT_EQ(2u, bankA.size());
        ASSERT_EQ(1u, bankB.size());
    }
    GetParam().lose(setup);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ(bankA, suFiles(setup.user("/SceneList/BankA"), {"*.qzs"}));
        EXPECT_EQ(bankB, suFiles(setup.user("/SceneList/BankB"), {"*.qzs"}));
        ZORVAN::ZorvanSceneListFacade scenes;
        EXPECT_EQ(2u, scenes.getSceneList(0)->getItemCount());
        EXPECT_EQ(1u, scenes.getSceneList(1)->getItemCount());
        // Every file is named by a slot again.
        std::set<std::string> namedA;
        std::set<std::string> namedB;
        for (std::int32_t slot = 0; slot < 100; ++slot) {
            const std::string a = dctest::readText(10, "Bank/Info/FileName", {0, slot});
            const std::string b = dctest::readText(10, "Bank/Info/FileName", {1, slot});
            if (!a.empty()) {
                namedA.insert(a);
            }
            if (!b.empty()) {
                namedB.insert(b);
            }
        }
        EXPECT_EQ(bankA, namedA);
        EXPECT_EQ(bankB, namedB);
        EXPECT_NE(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundFilesTakenBack);
        EXPECT_EQ(1u, core.warnings->count("WMID_LIST_FILES_TAKEN_BACK")) << core.warnings->all();
        EXPECT_NE(std::string::npos, core.warnings->textOf("WMID_LIST_FILES_TAKEN_BACK").find("3 Files"))
            << core.warnings->textOf("WMID_LIST_FILES_TAKEN_BACK");
        ASSERT_EQ(0u, core.stop());
    }
    // Told once: the next start has its slots again.
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_EQ(0u, core.warnings->count("WMID_LIST_FILES_TAKEN_BACK"));
    ZORVAN::ZorvanSceneListFacade scenes;
    EXPECT_EQ(2u, scenes.getSceneList(0)->getItemCount());
    EXPECT_EQ(1u, scenes.getSceneList(1)->getItemCount());
    EXPECT_EQ(bankA, suFiles(setup.user("/SceneList/BankA"), {"*.qzs"}));
}

void suDamageBothGenerations(const ProductSetup& setup)
{
    const std::string backup = setup.user("/CurrentList/CurrentListBackupFile.bup");
    ASSERT_TRUE(dctest::fileExists(backup));
    ASSERT_TRUE(dctest::fileExists(backup + ".old"));
    dctest::writeFile(backup, "#HALVEX damaged");
    dctest::writeFile(backup + ".old", "");
}

void suRemoveTheFolder(const ProductSetup& setup)
{
    ASSERT_TRUE(QDir(QString::fromStdString(setup.user("/CurrentList"))).removeRecursively());
}

INSTANTIATE_TEST_SUITE_P(Losses, StartUpWithALostSceneListBackup,
                         ::testing::Values(SuLostListCase{"BothGenerationsDamaged", &suDamageBothGenerations},
                                           SuLostListCase{"FolderMissing", &suRemoveTheFolder}),
                         [](const ::testing::TestParamInfo<SuLostListCase>& row) { return row.param.name; });

// With the list backup restored, a scene file no slot names is garbage of an
// operation that never finished and goes, as before.
TEST(StartUpWithTheSceneListBackup, StillRemovesAFileNoSlotNames)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ZORVAN::ZorvanSceneListFacade scenes;
        ASSERT_EQ(0u, scenes.getSceneList(0)->store("A01", "One", "", "", 0, 0, 0, 0));
        ASSERT_TRUE(suRoundTrip(core));
        ASSERT_EQ(0u, core.stop());
    }
    const std::set<std::string> named = suFiles(setup.user("/SceneList/BankA"), {"*.qzs"});
    ASSERT_EQ(1u, named.size());
    const std::string stray = setup.user("/SceneList/BankA/") + "0123456789ABCDEF0123456789ABCDEF.qzs";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(setup.user("/SceneList/BankA/") + *named.begin()),
                            QString::fromStdString(stray)));
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_FALSE(dctest::fileExists(stray));
    EXPECT_EQ(named, suFiles(setup.user("/SceneList/BankA"), {"*.qzs"}));
    EXPECT_EQ(0u, core.warnings->count("WMID_LIST_FILES_TAKEN_BACK"));
}

std::string suRead(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

// A selective load's change (its record of an earlier version) that cannot
// be taken back: where the user's kept item belongs, a folder stands now.
// The start sets the record aside with the user's kept item (the folder
// stays where it is), and the core does not say that an interrupted load
// was undone - neither at this start nor at the next.
TEST(StartUpWithAChangeThatStays, TellsNothingUndone)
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
    const std::string item = setup.user("/Library/BankA/Lib One.qzp");
    const std::string kept = setup.user("/Library/BankA/Lib One.qzp.0123456789abcdef.replaced");
    const std::string record = setup.user("/") + MMSFUNC::ProjectFile::kSelectiveRecordName;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(item)));
    dctest::writeFile(kept, "the user's Lib One");
    dctest::writeFile(record, "SWAP 2\nfile " + FILECACHE::encodeRecordPath(item + ".part") + " " +
                                  FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " +
                                  FILECACHE::encodeRecordPath(kept) + "\nend\n");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStartForQZ();
        EXPECT_TRUE(recovery.failed.isEmpty());
        EXPECT_EQ(recovery.setAside.size(), start == 0 ? 1 : 0);
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundRecovery);
        EXPECT_EQ(0u, core.warnings->count("WMID_INTERRUPTED_OP_RECOVERED")) << core.warnings->all();
        ASSERT_EQ(0u, core.stop());
        EXPECT_FALSE(dctest::fileExists(record));
        EXPECT_FALSE(dctest::fileExists(kept));
        EXPECT_TRUE(QFileInfo(QString::fromStdString(item)).isDir());
    }
    const QStringList aside =
        QDir(QString::fromStdString(setup.user("/Recovery"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    const std::string folder = setup.user("/Recovery/") + aside.first().toStdString();
    EXPECT_EQ(suRead(folder + "/kept/Library/BankA/Lib One.qzp"), "the user's Lib One");
    EXPECT_TRUE(dctest::fileExists(folder + "/" + MMSFUNC::ProjectFile::kSelectiveRecordName));
}

// A data folder that takes no writes (no permission, a full disk): the start
// says so once, as a result and as a warning that names the failure. The
// failures come through the file functions' fault seam, which also works
// where permissions do not bind (as root).
struct SuUnwritableCase {
    const char* name;
    HResult code;
    const char* reason;
};

void PrintTo(const SuUnwritableCase& row, std::ostream* out) { *out << row.name; }

class StartUpWithAnUnwritableDataFolder : public ::testing::TestWithParam<SuUnwritableCase> {};

TEST_P(StartUpWithAnUnwritableDataFolder, ReportsTheFailure)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    const SuUnwritableCase& c = GetParam();
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    {
        // A session before, so that the backups exist.
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    fsw_faultPlan plan;
    plan.pathPrefix = setup.user("");
    plan.kinds = FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME | FSW_STEP_COPY | FSW_STEP_DIRECTORY;
    plan.failAt = 1;
    plan.failAfter = true;
    plan.code = c.code;
    FswFaultScope scope(&plan);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_EQ(c.code, core.dc().getStartupResult());
    EXPECT_NE(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundDataFolderUnwritable);
    EXPECT_EQ(1u, core.warnings->count("WMID_DATA_FOLDER_UNWRITABLE")) << core.warnings->all();
    EXPECT_NE(std::string::npos, core.warnings->textOf("WMID_DATA_FOLDER_UNWRITABLE").find(c.reason))
        << core.warnings->textOf("WMID_DATA_FOLDER_UNWRITABLE");
    // The folder's warning stands for the backups the start-up could not
    // write: no second alert for each of them.
    EXPECT_EQ(0u, core.warnings->count("WMID_BACKUP_WRITE_ERROR")) << core.warnings->all();
    EXPECT_TRUE(hlib_failed(core.dc().getBackupResult(ZorvanDeviceControlThread::kBackupCurrent)));
}

INSTANTIATE_TEST_SUITE_P(Failures, StartUpWithAnUnwritableDataFolder,
                         ::testing::Values(SuUnwritableCase{"AccessDenied", FSW_E_ACCESS_DENIED, "Access Denied"},
                                           SuUnwritableCase{"DiskFull", FSW_E_DISK_FULL, "Storage Full"}),
                         [](const ::testing::TestParamInfo<SuUnwritableCase>& row) { return row.param.name; });

// The same with the folder's permissions taken away, where they bind.
TEST(StartUpWithAReadOnlyDataFolder, ReportsAccessDenied)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind for root; the fault-seam cases above cover the failure";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    const QString root = QString::fromStdString(setup.user(""));
    QStringList folders{root};
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        folders << it.next();
    }
    for (const QString& folder : folders) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    struct Restore {
        QStringList folders;
        ~Restore()
        {
            for (const QString& f : folders) {
                (void)QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
    } restore{folders};
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_EQ(FSW_E_ACCESS_DENIED, core.dc().getStartupResult());
    EXPECT_EQ(1u, core.warnings->count("WMID_DATA_FOLDER_UNWRITABLE")) << core.warnings->all();
    ASSERT_EQ(0u, core.stop());
}

// Edits of a session whose backup fails are not dropped silently: the
// warning names the backup and the failure, once, until a write succeeds.
TEST(BackupWrites, AFailureIsToldOnceWithItsReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    EXPECT_EQ(0u, core.dc().getStartupResult());
    EXPECT_EQ(0u, core.warnings->count("WMID_DATA_FOLDER_UNWRITABLE"));
    const std::string current = setup.user("/Current/CurrentBackupFile.bup");
    const std::string kept = suReadText(current);
    {
        fsw_faultPlan plan;
        plan.pathPrefix = setup.user("");
        plan.failAt = 1;
        plan.failAfter = true;
        plan.code = FSW_E_DISK_FULL;
        FswFaultScope scope(&plan);
        // A password change writes the current backup at once; a second one
        // fails again without a second warning.
        ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant("one", 32), {0, 0, 0, 0}));
        ASSERT_TRUE(suRoundTrip(core));
        ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant("two", 32), {0, 0, 0, 0}));
        ASSERT_TRUE(suRoundTrip(core));
    }
    EXPECT_TRUE(hlib_failed(core.dc().getBackupResult(ZorvanDeviceControlThread::kBackupCurrent)));
    EXPECT_EQ(1u, core.warnings->count("WMID_BACKUP_WRITE_ERROR")) << core.warnings->all();
    const std::string text = core.warnings->textOf("WMID_BACKUP_WRITE_ERROR");
    EXPECT_NE(std::string::npos, text.find("Current")) << text;
    EXPECT_NE(std::string::npos, text.find("Storage Full")) << text;
    EXPECT_TRUE(suReadText(current) == kept);  // the last good backup stays
    // Writable again: the next write succeeds, and a later failure is told anew.
    ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant("three", 32), {0, 0, 0, 0}));
    ASSERT_TRUE(suRoundTrip(core));
    EXPECT_EQ(0u, core.dc().getBackupResult(ZorvanDeviceControlThread::kBackupCurrent));
    {
        fsw_faultPlan plan;
        plan.pathPrefix = setup.user("");
        plan.failAt = 1;
        plan.failAfter = true;
        plan.code = FSW_E_ACCESS_DENIED;
        FswFaultScope scope(&plan);
        ASSERT_EQ(0u, dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant("four", 32), {0, 0, 0, 0}));
        ASSERT_TRUE(suRoundTrip(core));
    }
    EXPECT_EQ(2u, core.warnings->count("WMID_BACKUP_WRITE_ERROR")) << core.warnings->all();
}

// The current backup's layout block rewritten by change (both generations).
void suRewriteLayouts(const std::string& folder, std::string (*change)(const std::string&))
{
    (void)MMSFUNC::registerFieldBlockFactory();
    (void)MMSFUNC::registerLayoutBlockFactory();
    for (const char* name : {"/CurrentBackupFile.bup", "/CurrentBackupFile.bup.old"}) {
        const std::string path = folder + name;
        FILECACHE::MBDF file;
        ASSERT_EQ(0u, file.load(path.c_str(), true, nullptr, nullptr)) << path;
        FILECACHE::MBDF rewritten;
        std::uint8_t id[16] = {7};
        ASSERT_EQ(0u, rewritten.create("Backup", "QZ", 0, id, sizeof(id)));
        for (auto it = file.begin(); it != file.end(); ++it) {
            const FILECACHE::MBDFAbstractBlock* block = file.getBlock(it);
            const std::string body(reinterpret_cast<const char*>(block->getBody()),
                                   static_cast<std::size_t>(block->getBodySize(false)));
            if (MMSFUNC::isLayoutBlock(*block)) {
                const std::string text = change(body);
                MMSFUNC::MBDFMMSLayoutBlock copy;
                copy.setKind(MMSFUNC::kLayoutBlockKind);
                copy.setSubName(block->getSubName().c_str());
                ASSERT_EQ(0u, copy.setBody(text.data(), static_cast<std::uint32_t>(text.size())));
                ASSERT_EQ(0u, rewritten.addBlock<MMSFUNC::MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, copy));
            } else {
                MMSFUNC::MBDFMMSFieldBlock copy;
                ASSERT_EQ(0u, copy.initFromData(block->getSubName().c_str(), body.data(),
                                                static_cast<std::uint32_t>(body.size())));
                ASSERT_EQ(0u, rewritten.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy));
            }
        }
        ASSERT_EQ(0u, rewritten.save(path.c_str(), nullptr, nullptr));
    }
}

// The layout the file claims: the input channels' fader reached +20 dB then.
std::string suWiderFaderRange(const std::string& body)
{
    std::string out = body;
    const std::string level = "P\t3\tLevel\t1\t2\t-32768\t1000\t";
    const std::size_t at = out.find(level);
    if (at != std::string::npos) {
        out.replace(at, level.size(), "P\t3\tLevel\t1\t2\t-32768\t2000\t");
    }
    return out;
}

std::string suUnreadableLayout(const std::string&) { return "QZLAYOUT 1\nnot a node\n"; }

// Backups of another memory layout at the start: read by name (told only
// when a value had to be brought into its range, so a reading that changed
// nothing raises no "0 Values Changed" notice), or refused when their layout
// cannot be read (and told, nothing applied).
TEST(StartUpWithBackupsOfAnotherLayout, ReadsByNameOrRefusesAndTells)
{
    TMS::TMSInitializer os;
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    const auto session = [&](std::int32_t fader) {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(fader), {0, 0}));
        ASSERT_TRUE(suRoundTrip(core));
        ASSERT_EQ(0u, core.stop());  // both generations hold the fader
    };
    session(-700);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    suRewriteLayouts(setup.user("/Current"), &suWiderFaderRange);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        EXPECT_EQ(-700, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
        EXPECT_NE(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundLayoutConverted);
        // The wider range held every value: none changed, nothing is told.
        EXPECT_EQ(0u, core.warnings->count("WMID_LAYOUT_CONVERTED")) << core.warnings->all();
        ASSERT_EQ(0u, core.stop());
    }
    session(-700);
    {
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, core.stop());
    }
    suRewriteLayouts(setup.user("/Current"), &suUnreadableLayout);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    // Nothing of the refused files: the memory starts from its defaults.
    EXPECT_NE(-700, dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt());
    EXPECT_NE(0u, core.dc().getStartupFindings() & ZorvanDeviceControlThread::kFoundLayoutRefused);
    EXPECT_EQ(1u, core.warnings->count("WMID_LAYOUT_REFUSED")) << core.warnings->all();
    // The refused files are kept aside, not deleted.
    EXPECT_TRUE(dctest::fileExists(setup.user("/Current/CurrentBackupFile.bup.bad")));
}

}  // namespace
