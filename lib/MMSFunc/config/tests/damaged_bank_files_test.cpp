// A file of a scene or library bank that cannot be read (cut short by a
// crash or a full disk, or anything at its name that is no regular file):
// the list keeps it, its place counts as taken, it is told once (an "[E]"
// line and a Log screen row naming the place and the file), and a store or a
// copy onto the place sets it aside into Recovery, with its name in the
// line - never deletes it. When it cannot be set aside, nothing is stored
// there and the file stays. The lists judge a file whenever they read it
// (a change the folder watch reports, a store over it), and a file another
// program is still writing once it settles.
#include "scenes_test_support.h"
#include "../../tests/crash_sweep.h"
#include "../../tests/fault_sweep.h"

#include "mmsf_LibraryItemImplForQZ.h"
#include "project_config_test_support.h"

#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FileSwap.h"
#include "mmsf_LibraryList.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneList.h"
#include "mmsf_StartRecovery.h"
#include "mmsf_result.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"
#include "zv_operation_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using MMSFUNC::lookAtBankEntry;
using scenetest::SceneMemory;

// Writes bytes over the file at path in place (as another program writes
// it: same file, new content).
void dbfWriteInPlace(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// The debug breaks recorded so far (the debug log's records of their level).
std::size_t dbfDebugBreaks()
{
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    std::size_t breaks = 0;
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_DEBUG); ++i) {
        DBGC::LogRecord record;
        breaks += logger.getRecord(DBGC::DBGC_RING_DEBUG, i, record) == 0 &&
                          record.level == DBGC::DBGC_LEVEL_DEBUG_BREAK
                      ? 1
                      : 0;
    }
    return breaks;
}

// Looks at a list's folder (checkModification) until done() holds: the
// watch's changes come in as the kernel queues them; bounded.
bool dbfLookUntil(const std::function<void()>& look, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        look();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What another program leaves at a bank file's name, with the reason the
// list gives for it.
struct DbfDamage {
    const char* name;
    const char* reason;
    std::function<void(const std::string& path, const std::string& whole)> make;
};

void PrintTo(const DbfDamage& damage, std::ostream* out)
{
    *out << damage.name;
}

std::vector<DbfDamage> dbfDamages()
{
    return {
        {"CutShort", "it is cut short or damaged",
         [](const std::string& path, const std::string& whole) {
             dbfWriteInPlace(path, whole.substr(0, whole.size() / 2));
         }},
        {"SizesNoReaderTakes", "it is cut short or damaged",
         [](const std::string& path, const std::string& whole) {
             // (the block after the container's own declares 4 GiB of bytes)
             std::string garbled = whole;
             for (std::size_t i = 72 + 24; i < 72 + 32 && i < garbled.size(); ++i) {
                 garbled[i] = '\xff';
             }
             dbfWriteInPlace(path, garbled);
         }},
        {"APipe", "it is a pipe, not a file",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(::unlink(path.c_str()), 0);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         }},
        {"AFolder", "it is a folder, not a file",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(::unlink(path.c_str()), 0);
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
         }},
    };
}

std::string dbfRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// Cuts the file to a share of its bytes (as a power cut or a full disk can).
void dbfCut(const std::string& path, double share)
{
    const std::string whole = dbfRead(path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const auto keep = static_cast<qint64>(static_cast<double>(whole.size()) * share);
    ASSERT_EQ(file.write(whole.data(), keep), keep);
}


// The files below folder, by their path below it, with a digest of their
// bytes.
std::map<std::string, std::string> dbfFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(folder));
    while (it.hasNext()) {
        const QString path = it.next();
        files[base.relativeFilePath(path).toStdString()] =
            QCryptographicHash::hash(QByteArray::fromStdString(dbfRead(path.toStdString())), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
    }
    return files;
}

class DamagedSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, log.result);
        ASSERT_TRUE(dir.isValid());
        data = QDir(dir.path()).canonicalPath().toStdString();
        bankA = data + "/SceneList/BankA";
    }
    MMSFUNC::ListItemHandle find(MMSFUNC::SceneList& list, const char* name)
    {
        MMSFUNC::ListItemHandle handle;
        (void)list.findItem(&handle, name);
        return handle;
    }
    // A05 "Encore" and A01 "Other" stored, then A05's file cut to 120,000
    // of its bytes' share; the bank opened again as at the next start. The
    // file's name and its bytes as cut.
    void damageA05(std::unique_ptr<MMSFUNC::SceneList>* reopened, std::string* file, std::string* cut)
    {
        {
            MMSFUNC::SceneList list;
            ASSERT_EQ(0u, list.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
            ASSERT_EQ(0u, list.store("A05", "Encore", "", "", 0, 0, 0, 0));
            ASSERT_EQ(0u, list.store("A01", "Other", "", "", 0, 0, 0, 0));
            list.getFileName(*file, find(list, "A05"));
        }
        ASSERT_FALSE(file->empty());
        dbfCut(bankA + "/" + *file, 120000.0 / 202868.0);
        *cut = dbfRead(bankA + "/" + *file);
        reopened->reset(new MMSFUNC::SceneList());
        ASSERT_EQ(0u, (*reopened)->initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    }

    SceneMemory mem;
    ZvTest::OperationLog log;
    QTemporaryDir dir;
    std::string data;
    std::string bankA;
};

// After the restart the cut scene's place is taken, not empty: the list
// names it damaged with its reason, the file stays in the bank (also through
// the bank's sweep), and it is told once - one "[E]" line and one Log
// screen row naming the place and the file - however often the bank is
// read again.
TEST_F(DamagedSceneTest, ACutSceneIsKeptShownAsTakenAndToldOnce)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    const std::vector<MMSFUNC::DamagedScene> damaged = list->getDamagedScenes();
    ASSERT_EQ(damaged.size(), 1u) << "the damaged scene's place shows as empty";
    EXPECT_EQ(damaged[0].itemName, "A05");
    EXPECT_EQ(damaged[0].fileName, file);
    EXPECT_EQ(damaged[0].reason, "it is cut short or damaged");
    EXPECT_FALSE(find(*list, "A05").isValid());
    EXPECT_TRUE(find(*list, "A01").isValid());
    ASSERT_EQ(0u, list->rescan());
    (void)list->clearGarbageFiles();
    EXPECT_TRUE(dbfRead(bankA + "/" + file) == cut) << "the damaged file changed";
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"cannot read SCENE #A05", file});
    ASSERT_EQ(told.size(), 1u) << "the damaged scene is not told once";
    EXPECT_EQ(told[0].level, DBGC::DBGC_LEVEL_ERROR);
    EXPECT_EQ(told[0].text.compare(0, 4, "[E] "), 0) << told[0].text;
    EXPECT_NE(told[0].text.find(bankA + "/" + file), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Cannot read SCENE #A05 \"" + file + "\": it is cut short or damaged; it is kept");
}

struct DbfOnto {
    const char* name;
    const char* operation;  // the set-aside folder's
    std::function<HResult(MMSFUNC::SceneList&)> run;
};

void PrintTo(const DbfOnto& row, std::ostream* os) { *os << row.name; }

class DamagedScenePlace : public DamagedSceneTest, public ::testing::WithParamInterface<DbfOnto> {};

// A store or a copy onto the damaged place sets the damaged file aside
// into Recovery (its name and folder told), then the new scene takes the
// place; no bank sweep ever deletes the damaged file.
TEST_P(DamagedScenePlace, SetsTheDamagedFileAsideBeforeItTakesThePlace)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(GetParam().run(*list), 0u);
    const MMSFUNC::ListItemHandle placed = find(*list, "A05");
    ASSERT_TRUE(placed.isValid());
    EXPECT_NE(placed.getName(), file);
    EXPECT_TRUE(list->getDamagedScenes().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bankA + "/" + file)));
    // (the next start's sweep of the bank)
    MMSFUNC::SceneList again;
    ASSERT_EQ(0u, again.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    const QStringList aside = QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1) << "the damaged scene is nowhere";
    EXPECT_TRUE(aside.first().endsWith(QString::fromUtf8(GetParam().operation))) << aside.first().toStdString();
    const std::string folder = data + "/Recovery/" + aside.first().toStdString();
    EXPECT_TRUE(dbfRead(folder + "/kept/SceneList/BankA/" + file) == cut) << "the set-aside file is not the damaged one";
    EXPECT_NE(dbfRead(folder + "/Read me.txt").find("SCENE #A05"), std::string::npos);
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"set aside the damaged file of SCENE #A05", file});
    ASSERT_EQ(told.size(), 1u);
    // The whole line names the set-aside folder by its whole path; the Log
    // screen's row leads with it below the data folder, whole, before what
    // went (which alone gives way in a narrow row).
    const std::string leaf = aside.first().toStdString();
    EXPECT_NE(told[0].text.find("it is in \"" + data + "/Recovery/" + leaf + "\""), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText), "Set aside in Recovery/" + leaf + ": SCENE #A05 \"" + file + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DamagedScenePlace,
    ::testing::Values(
        DbfOnto{"Store", "scene store",
                [](MMSFUNC::SceneList& list) { return list.store("A05", "New", "", "", 0, 0, 0, 0); }},
        DbfOnto{"Copy", "scene copy", [](MMSFUNC::SceneList& list) { return list.copyFrom(&list, "A01", "A05", false); }},
        DbfOnto{"DropThroughTheList", "scene drop",
                [](MMSFUNC::SceneList& list) {
                    // (the manager's drop copies the scene into the bank under
                    // a fresh name, then the place takes it)
                    std::string bank;
                    list.getPath(bank);
                    MMSFUNC::ListItemHandle a01;
                    (void)list.findItem(&a01, "A01");
                    std::string from;
                    list.getFileName(from, a01);
                    const std::string name = MMSFUNC::sceneMakeFileName();
                    if (hlib_failed(fsw_copyFile((bank + "/" + from).c_str(), (bank + "/" + name).c_str()))) {
                        return HResult(0x80000000u);
                    }
                    std::string folder;
                    return list.setDamagedSceneAside("A05", "scene drop", name.c_str(), &folder);
                }}),
    [](const ::testing::TestParamInfo<DbfOnto>& row) { return std::string(row.param.name); });

// A store, a copy, a move or a drop onto the damaged place, in a data
// folder whose list backup the change carries (the user data path set), is
// one recorded change. Failing at any file step (the start's recovery run
// where a failure leaves its record), it leaves the bank, the list backup,
// Recovery and the slots as before - the damaged file in its place, its
// slot naming it, nothing in Recovery - or as after: the new scene named at
// the place, the damaged file in "Recovery/<time> <operation>/kept/..."
// beside its Read me. Killed at any file step, the start (its recovery, the
// slots from the list backup, the bank opened) leaves the same.
class DamagedPlaceChange : public DamagedSceneTest, public ::testing::WithParamInterface<DbfOnto> {
protected:
    void SetUp() override
    {
        DamagedSceneTest::SetUp();
        MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    }
    void TearDown() override
    {
        list.reset();
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
    // A05 damaged and A01 stored, the list backup of those slots written, the
    // bank opened as at a start.
    void prepare()
    {
        list.reset();
        std::string file;
        std::string cut;
        damageA05(&list, &file, &cut);
        MMSFUNC::BackupFile backup;
        ASSERT_EQ(0u, backup.initialize(2, &mem, (data + "/CurrentList").c_str()));
        ASSERT_EQ(0u, backup.writeFile(MMSFUNC::ProjectFolders::kListBackupFileName));
    }
    // The editor's start: its recovery, the slots from the list backup, the
    // bank opened (which sweeps what no slot names).
    void recover()
    {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = data;
        folders.editorFolders = {bankA};
        (void)MMSFUNC::recoverAtStart(folders);
    }
    void restart()
    {
        list.reset();
        recover();
        MMSFUNC::BackupFile backup;
        (void)backup.initialize(2, &mem, (data + "/CurrentList").c_str());
        (void)backup.readFile(MMSFUNC::ProjectFolders::kListBackupFileName);
        list.reset(new MMSFUNC::SceneList());
        (void)list->initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr);
    }

    std::unique_ptr<MMSFUNC::SceneList> list;
};

TEST_P(DamagedPlaceChange, FailingAtAnyStepLeavesTheDamagedFileInItsPlaceOrSetAside)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    faultsweep::Operation op;
    op.name = GetParam().name;
    op.root = data;
    op.prepare = [&] { prepare(); };
    op.run = [&] { return GetParam().run(*list); };
    op.memory = [&] { return faultsweep::fieldImages({mem.field(10), mem.field(11)}); };
    op.isTemporary = [](const std::string& name) {
        return name.find(".replaced") != std::string::npos || name.find(".part") != std::string::npos ||
               name.find(".tmp") != std::string::npos || name.find(".journal") != std::string::npos ||
               name.find(".staged") != std::string::npos;
    };
    // (the start's recovery of what a failure left, and the bank's sweep
    // of a file no slot names, as its next opening makes it; the memory is
    // the list's own)
    op.reopen = [&] {
        recover();
        (void)list->rescan();
        (void)list->clearGarbageFiles();
    };
    op.finish = [&] { list.reset(); };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

// (killed: the move, whose change carries its source's going, and the drop,
// which names a file it did not write; the store is cut at every step by
// the core's power-cut test)
class DamagedPlaceCrash : public DamagedPlaceChange {};

TEST_P(DamagedPlaceCrash, KilledAtAnyStepTheStartLeavesItAllOldOrAllNew)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    crashsweep::Operation op;
    op.name = GetParam().name;
    op.roots = {data};
    op.prefix = data;
    op.prepare = [&] {
        list.reset();
        QDir(QString::fromStdString(data)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data)));
        prepare();
    };
    op.run = [&] { return GetParam().run(*list); };
    op.restart = [&] { restart(); };
    const crashsweep::Outcome out = crashsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

// (the manager's drop copies the scene into the bank under a fresh name,
// then the place takes it; a copy the place does not take goes again)
HResult dbfDropA01OntoA05(MMSFUNC::SceneList& list)
{
    std::string bank;
    list.getPath(bank);
    MMSFUNC::ListItemHandle a01;
    (void)list.findItem(&a01, "A01");
    std::string from;
    list.getFileName(from, a01);
    const std::string name = MMSFUNC::sceneMakeFileName();
    const std::string to = bank + "/" + name;
    if (hlib_failed(fsw_copyFile((bank + "/" + from).c_str(), to.c_str()))) {
        return 0x80000000u;
    }
    std::string folder;
    const HResult r = list.setDamagedSceneAside("A05", "scene drop", name.c_str(), &folder);
    if (hlib_failed(r)) {
        (void)fsw_deleteFile(to.c_str());
    }
    return r;
}

const DbfOnto kDbfStoreOntoA05{"Store", "scene store",
                                [](MMSFUNC::SceneList& list) { return list.store("A05", "New", "", "", 0, 0, 0, 0); }};
const DbfOnto kDbfCopyOntoA05{"Copy", "scene copy",
                              [](MMSFUNC::SceneList& list) { return list.copyFrom(&list, "A01", "A05", false); }};
const DbfOnto kDbfMoveOntoA05{"Move", "scene move",
                              [](MMSFUNC::SceneList& list) { return list.copyFrom(&list, "A01", "A05", true); }};
const DbfOnto kDbfDropOntoA05{"Drop", "scene drop", [](MMSFUNC::SceneList& list) { return dbfDropA01OntoA05(list); }};

INSTANTIATE_TEST_SUITE_P(Operations, DamagedPlaceChange,
                         ::testing::Values(kDbfStoreOntoA05, kDbfCopyOntoA05, kDbfMoveOntoA05, kDbfDropOntoA05),
                         [](const ::testing::TestParamInfo<DbfOnto>& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Operations, DamagedPlaceCrash, ::testing::Values(kDbfMoveOntoA05, kDbfDropOntoA05),
                         [](const ::testing::TestParamInfo<DbfOnto>& row) { return std::string(row.param.name); });

// Where the damaged file cannot be set aside (a plain file named Recovery),
// a store onto its place is refused and changes nothing: the file stays, the
// place stays damaged, no new file is left in the bank, and the line says
// why.
TEST_F(DamagedSceneTest, AStoreThatCannotSetTheDamagedFileAsideIsRefused)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    {
        QFile blocker(QString::fromStdString(data + "/Recovery"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const std::map<std::string, std::string> before = dbfFiles(bankA);
    EXPECT_TRUE(hlib_failed(list->store("A05", "New", "", "", 0, 0, 0, 0)));
    EXPECT_EQ(dbfFiles(bankA), before);
    EXPECT_EQ(list->getDamagedScenes().size(), 1u);
    EXPECT_FALSE(find(*list, "A05").isValid());
    EXPECT_EQ(log.recordsWith({"cannot set aside the damaged file of SCENE #A05", file}).size(), 1u);
}

class DamagedSceneWhileRunning : public DamagedSceneTest, public ::testing::WithParamInterface<DbfDamage> {};

// While the editor runs, another program leaves at A05's file name what
// the row makes: once the list looks (the folder watch's change), the place
// shows damaged with its reason, told once however often the list looks or
// reads the bank again, with no debug break. A store onto the place sets a
// damaged file aside; where nothing can move it (no regular file) the store
// is refused and leaves it - it never writes beside it, and no sweep
// deletes it, nor one no slot names.
TEST_P(DamagedSceneWhileRunning, IsShownToldOnceAndNeverReplaced)
{
    MMSFUNC::SceneList list;
    ASSERT_EQ(0u, list.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    ASSERT_EQ(0u, list.store("A05", "Encore", "", "", 0, 0, 0, 0));
    std::string file;
    list.getFileName(file, find(list, "A05"));
    ASSERT_FALSE(file.empty());
    const std::string path = bankA + "/" + file;
    const std::string whole = dbfRead(path);
    const std::size_t breaks = dbfDebugBreaks();
    GetParam().make(path, whole);
    const bool regular = lookAtBankEntry(path).regular;
    const std::string cut = regular ? dbfRead(path) : std::string();
    ASSERT_TRUE(dbfLookUntil([&] { (void)list.checkModification(); }, [&] { return !list.getDamagedScenes().empty(); }))
        << "the place still shows its scene";
    const std::vector<MMSFUNC::DamagedScene> damaged = list.getDamagedScenes();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].itemName, "A05");
    EXPECT_EQ(damaged[0].fileName, file);
    EXPECT_EQ(damaged[0].reason, GetParam().reason);
    EXPECT_FALSE(find(list, "A05").isValid());
    for (int i = 0; i < 3; ++i) {
        (void)list.checkModification();
        ASSERT_EQ(0u, list.rescan());
    }
    EXPECT_EQ(list.getDamagedScenes().size(), 1u);
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"cannot read SCENE #A05", file});
    ASSERT_EQ(told.size(), 1u) << "the damaged scene is not told once";
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Cannot read SCENE #A05 \"" + file + "\": " + GetParam().reason + "; it is kept");
    EXPECT_EQ(dbfDebugBreaks(), breaks) << "a damaged file raised a debug break";

    const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(QString::fromStdString(bankA)).entryList(everything);
    const HResult stored = list.store("A05", "New", "", "", 0, 0, 0, 0);
    if (regular) {
        ASSERT_EQ(stored, 0u);
        EXPECT_TRUE(find(list, "A05").isValid());
        EXPECT_TRUE(list.getDamagedScenes().empty());
        const QStringList aside =
            QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(dbfRead(data + "/Recovery/" + aside.first().toStdString() + "/kept/SceneList/BankA/" + file) == cut)
            << "the set-aside file is not the damaged one";
        EXPECT_FALSE(lookAtBankEntry(path).stands);
        return;
    }
    EXPECT_TRUE(hlib_failed(stored)) << "a store went on over what cannot be set aside";
    EXPECT_FALSE(find(list, "A05").isValid());
    EXPECT_EQ(list.getDamagedScenes().size(), 1u);
    EXPECT_EQ(QDir(QString::fromStdString(bankA)).entryList(everything), before)
        << "the store wrote beside what stands at the place";
    // (one of its kind that no slot names either)
    dbfWriteInPlace(bankA + "/Stray.qzs", whole);
    GetParam().make(bankA + "/Stray.qzs", whole);
    (void)list.clearGarbageFiles();
    EXPECT_FALSE(lookAtBankEntry(path).regular);
    EXPECT_TRUE(lookAtBankEntry(path).stands) << "a sweep deleted what stands at the place";
    EXPECT_TRUE(lookAtBankEntry(bankA + "/Stray.qzs").stands) << "a sweep deleted what it did not make";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSceneWhileRunning, ::testing::ValuesIn(dbfDamages()),
                         [](const ::testing::TestParamInfo<DbfDamage>& row) { return std::string(row.param.name); });

// A scene file cut short while the editor runs, then written whole again
// (by another program, in place): the place shows damaged, then the scene
// it is again; cut once more, it is told once more.
TEST_F(DamagedSceneTest, ASceneWrittenWholeAgainShowsAsTheSceneItIs)
{
    MMSFUNC::SceneList list;
    ASSERT_EQ(0u, list.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    ASSERT_EQ(0u, list.store("A05", "Encore", "", "", 0, 0, 0, 0));
    std::string file;
    list.getFileName(file, find(list, "A05"));
    const std::string path = bankA + "/" + file;
    const std::string whole = dbfRead(path);
    const auto look = [&] { (void)list.checkModification(); };
    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        dbfWriteInPlace(path, whole.substr(0, whole.size() / 3));
        ASSERT_TRUE(dbfLookUntil(look, [&] { return list.getDamagedScenes().size() == 1; }));
        EXPECT_FALSE(find(list, "A05").isValid());
        dbfWriteInPlace(path, whole);
        ASSERT_TRUE(dbfLookUntil(look, [&] { return find(list, "A05").isValid(); })) << "the whole scene stays damaged";
        EXPECT_TRUE(list.getDamagedScenes().empty());
        HVariant title;
        ASSERT_EQ(0u, list.getValue(find(list, "A05"), "Info/Title", nullptr, 0, title, 0));
        EXPECT_STREQ(title.toString(), "Encore");
        EXPECT_EQ(log.recordsWith({"cannot read SCENE #A05", file}).size(), round);
    }
}

// A scene file another program writes in place, a part at a time: while it
// changes, the place shows what it showed and nothing is told; written
// whole, the place shows the new scene, never told damaged. Left cut short,
// it is judged damaged at the first look that finds it as the look before
// did, and told then, once.
TEST_F(DamagedSceneTest, AFileStillBeingWrittenIsJudgedOnceItSettles)
{
    MMSFUNC::SceneList list;
    ASSERT_EQ(0u, list.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    ASSERT_EQ(0u, list.store("A05", "Encore", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, list.store("A06", "Other", "", "", 0, 0, 0, 0));
    std::string file;
    std::string other;
    list.getFileName(file, find(list, "A05"));
    list.getFileName(other, find(list, "A06"));
    const std::string path = bankA + "/" + file;
    const std::string next = dbfRead(bankA + "/" + other);
    const auto look = [&] { (void)list.checkModification(); };
    const auto title = [&] {
        HVariant text;
        const bool read = !hlib_failed(list.getValue(find(list, "A05"), "Info/Title", nullptr, 0, text, 0));
        return read && text.toString() != nullptr ? std::string(text.toString()) : std::string();
    };
    ASSERT_TRUE(dbfLookUntil(look, [&] { return !list.hasUnsettledFiles(); }));

    dbfWriteInPlace(path, next.substr(0, next.size() / 2));
    ASSERT_TRUE(dbfLookUntil(look, [&] { return list.hasUnsettledFiles(); })) << "the change never came in";
    EXPECT_TRUE(list.getDamagedScenes().empty()) << "a file still being written was judged";
    EXPECT_EQ(title(), "Encore");
    dbfWriteInPlace(path, next);
    ASSERT_TRUE(dbfLookUntil(look, [&] { return title() == "Other"; }));
    EXPECT_FALSE(list.hasUnsettledFiles());
    EXPECT_TRUE(list.getDamagedScenes().empty());
    EXPECT_TRUE(log.recordsWith({"cannot read SCENE #A05"}).empty());

    dbfWriteInPlace(path, next.substr(0, next.size() / 2));
    ASSERT_TRUE(dbfLookUntil(look, [&] { return list.hasUnsettledFiles(); }));
    EXPECT_TRUE(list.getDamagedScenes().empty());
    look();  // (nothing changed since the last look)
    ASSERT_EQ(list.getDamagedScenes().size(), 1u);
    EXPECT_FALSE(list.hasUnsettledFiles());
    EXPECT_FALSE(find(list, "A05").isValid());
    EXPECT_EQ(log.recordsWith({"cannot read SCENE #A05", file}).size(), 1u);
}

class DamagedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        ASSERT_EQ(0u, log.result);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
        data = QDir(dir.path()).canonicalPath().toStdString();
        bankA = data + "/Library/BankA";
    }
    void TearDown() override
    {
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory memory;
    ZvTest::OperationLog log;
    std::string data;
    std::string bankA;
};

// A library item cut short stays in the bank and in the list, is told once,
// and a store that replaces it sets it aside into Recovery first.
TEST_F(DamagedLibraryTest, ACutItemIsKeptToldOnceAndSetAsideByAStoreOverIt)
{
    std::string name;
    {
        MMSFUNC::LibraryList list;
        ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
        MMSFUNC::ListItemHandle stored;
        ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
        name = stored.getName();
    }
    dbfCut(bankA + "/" + name, 0.5);
    const std::string cut = dbfRead(bankA + "/" + name);
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
    ASSERT_EQ(0u, list.rescan());
    ASSERT_EQ(list.getCount(), 1u);
    const std::vector<MMSFUNC::DamagedLibraryItem> damaged = list.getDamagedItems();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].fileName, name);
    EXPECT_EQ(log.recordsWith({"cannot read LIBRARY BankA", name}).size(), 1u);

    const MMSFUNC::ListItemHandle old = list.getHandleByIndex(0);
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(list.getDamagedItems().empty());
    const QStringList aside = QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1) << "the damaged item is nowhere";
    EXPECT_TRUE(dbfRead(data + "/Recovery/" + aside.first().toStdString() + "/kept/Library/BankA/" + name) == cut)
        << "the set-aside file is not the damaged one";
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"set aside the damaged file of LIBRARY BankA", name});
    ASSERT_EQ(told.size(), 1u);
    const std::string leaf = aside.first().toStdString();
    EXPECT_NE(told[0].text.find("it is in \"" + data + "/Recovery/" + leaf + "\""), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Set aside in Recovery/" + leaf + ": LIBRARY BankA \"" + name + "\"");
}

// The library item of a store, found by its file's name.
MMSFUNC::ListItemHandle dbfItem(MMSFUNC::LibraryList& list, const std::string& name)
{
    for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
        const MMSFUNC::ListItemHandle handle = list.getHandleByIndex(static_cast<std::int32_t>(i));
        if (handle.isValid() && handle.getName() == name) {
            return handle;
        }
    }
    return MMSFUNC::ListItemHandle();
}

bool dbfListsDamaged(const MMSFUNC::LibraryList& list, const std::string& name, std::string* reason = nullptr)
{
    for (const MMSFUNC::DamagedLibraryItem& d : list.getDamagedItems()) {
        if (d.fileName == name) {
            if (reason != nullptr) {
                *reason = d.reason;
            }
            return true;
        }
    }
    return false;
}

class DamagedLibraryWhileRunning : public DamagedLibraryTest, public ::testing::WithParamInterface<DbfDamage> {};

// While the editor runs, another program leaves at an item's file name what
// the row makes: once the list looks, the item shows damaged with its
// reason (never as an ordinary item), told once however often the list
// looks or reads the bank again, with no debug break. A store that replaces
// it sets a damaged file aside; where nothing can move it (no regular file)
// the store is refused and leaves it.
TEST_P(DamagedLibraryWhileRunning, IsShownToldOnceAndNeverReplaced)
{
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
    const std::string name = stored.getName();
    const std::string path = bankA + "/" + name;
    const std::string whole = dbfRead(path);
    const std::size_t breaks = dbfDebugBreaks();
    GetParam().make(path, whole);
    const bool regular = lookAtBankEntry(path).regular;
    const std::string cut = regular ? dbfRead(path) : std::string();
    ASSERT_TRUE(dbfLookUntil([&] { (void)list.checkModification(); }, [&] { return dbfListsDamaged(list, name); }))
        << "the item still shows as one that reads";
    std::string reason;
    ASSERT_TRUE(dbfListsDamaged(list, name, &reason));
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_TRUE(dbfItem(list, name).isValid()) << "the damaged item left the list";
    for (int i = 0; i < 3; ++i) {
        (void)list.checkModification();
        ASSERT_EQ(0u, list.rescan());
    }
    EXPECT_EQ(list.getDamagedItems().size(), 1u);
    EXPECT_EQ(list.getCount(), 1u);
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"cannot read LIBRARY BankA", name});
    ASSERT_EQ(told.size(), 1u) << "the damaged item is not told once";
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Cannot read LIBRARY BankA \"" + name + "\": " + GetParam().reason + "; it is kept");
    EXPECT_EQ(dbfDebugBreaks(), breaks) << "a damaged file raised a debug break";

    const MMSFUNC::ListItemHandle old = dbfItem(list, name);
    MMSFUNC::ListItemHandle replaced;
    const HResult r = list.storeChannelItem(&replaced, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0);
    if (regular) {
        ASSERT_EQ(r, 0u);
        EXPECT_FALSE(dbfListsDamaged(list, name));
        const QStringList aside =
            QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(dbfRead(data + "/Recovery/" + aside.first().toStdString() + "/kept/Library/BankA/" + name) == cut)
            << "the set-aside file is not the damaged one";
        return;
    }
    EXPECT_TRUE(hlib_failed(r)) << "a store went on over what cannot be set aside";
    EXPECT_TRUE(dbfListsDamaged(list, name));
    EXPECT_TRUE(lookAtBankEntry(path).stands);
    EXPECT_FALSE(lookAtBankEntry(path).regular);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLibraryWhileRunning, ::testing::ValuesIn(dbfDamages()),
                         [](const ::testing::TestParamInfo<DbfDamage>& row) { return std::string(row.param.name); });

// A library item cut short while the editor runs, then written whole again
// in place: it shows damaged, then as the item it is; a file another
// program is still writing is judged only once it settles.
TEST_F(DamagedLibraryTest, AnItemWrittenWholeAgainShowsAsTheItemAndOneBeingWrittenWaits)
{
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
    const std::string name = stored.getName();
    const std::string path = bankA + "/" + name;
    const std::string whole = dbfRead(path);
    const auto look = [&] { (void)list.checkModification(); };

    dbfWriteInPlace(path, whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(dbfLookUntil(look, [&] { return list.hasUnsettledFiles(); })) << "the change never came in";
    EXPECT_FALSE(dbfListsDamaged(list, name)) << "a file still being written was judged";
    look();  // (nothing changed since the last look)
    EXPECT_TRUE(dbfListsDamaged(list, name));
    EXPECT_EQ(log.recordsWith({"cannot read LIBRARY BankA", name}).size(), 1u);

    dbfWriteInPlace(path, whole);
    ASSERT_TRUE(dbfLookUntil(look, [&] { return !dbfListsDamaged(list, name); })) << "the whole item stays damaged";
    EXPECT_FALSE(list.hasUnsettledFiles());
    ASSERT_TRUE(dbfItem(list, name).isValid());
    HVariant title;
    ASSERT_EQ(0u, list.getItemValue(dbfItem(list, name), "Info/Title", nullptr, 0, &title, 0));
    EXPECT_STREQ(title.toString(), "Vocal");
    EXPECT_EQ(log.recordsWith({"cannot read LIBRARY BankA", name}).size(), 1u);
}

// A project saved while a scene and a library item are damaged carries
// them as they stand and says so once, beside a save that succeeds: how
// many and which, in one warning line (the Log screen's row names the
// project and the places). Whole again, a save says nothing.
TEST_F(DamagedLibraryTest, AProjectSavedWithDamagedBankFilesSaysHowManyAndWhich)
{
    const std::string bankScenes = data + "/SceneList/BankA";
    std::string scene;
    std::string item;
    {
        MMSFUNC::SceneList scenes;
        ASSERT_EQ(0u, scenes.initialize("BankA", &memory, 0, nullptr, bankScenes.c_str(), 100, nullptr));
        ASSERT_EQ(0u, scenes.store("A05", "Encore", "", "", 0, 0, 0, 0));
        ASSERT_EQ(0u, scenes.store("A06", "Whole", "", "", 0, 0, 0, 0));
        MMSFUNC::ListItemHandle placed;
        ASSERT_EQ(0u, scenes.findItem(&placed, "A05"));
        scenes.getFileName(scene, placed);
        MMSFUNC::LibraryList library;
        ASSERT_EQ(0u, library.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
        MMSFUNC::ListItemHandle stored;
        ASSERT_EQ(0u, library.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
        item = stored.getName();
    }
    const std::string wholeScene = dbfRead(bankScenes + "/" + scene);
    const std::string wholeItem = dbfRead(bankA + "/" + item);
    dbfCut(bankScenes + "/" + scene, 0.5);
    dbfCut(bankA + "/" + item, 0.5);
    MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    const std::string projects = QDir(QString::fromStdString(data + "/../projects")).absolutePath().toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects)));
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&memory, projects.c_str()));
    ASSERT_EQ(0u, project.save("show.qzf", "", "", nullptr, nullptr, 0, 0));
    EXPECT_EQ(project.getDamagedEntries(),
              (std::vector<std::string>{"Library:A/" + item + " (LIBRARY BankA: it is cut short or damaged)",
                                        "Scene:A/" + scene + " (SCENE #A05: it is cut short or damaged)"}));
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"ProjectFile::save", "carries 2 damaged bank files"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].level, DBGC::DBGC_LEVEL_WARNING);
    EXPECT_EQ(told[0].text, "[W] ProjectFile::save - \"" + projects +
                                "/show.qzf\" carries 2 damaged bank files as they stand, which their lists cannot "
                                "read: LIBRARY BankA \"" + item + "\", SCENE #A05 \"" + scene + "\"\n");
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "\"show.qzf\" saved with 2 damaged files: LIBRARY BankA, SCENE #A05");

    dbfWriteInPlace(bankScenes + "/" + scene, wholeScene);
    dbfWriteInPlace(bankA + "/" + item, wholeItem);
    ASSERT_EQ(0u, project.save("show.qzf", "", "", nullptr, nullptr, 0, 0));
    EXPECT_TRUE(project.getDamagedEntries().empty());
    EXPECT_EQ(log.recordsWith({"ProjectFile::save", "damaged bank file"}).size(), 1u);
}

// A library store over the damaged item, in a data folder whose memory
// backup it carries (the user data path set), is one recorded change:
// failing at any file step it leaves the bank, the backup, Recovery and the
// memory as before (the damaged item in its place, nothing in Recovery) or
// as after (the new item there, the damaged one in "Recovery/<time> library
// store/kept/..." beside its Read me); killed at any file step, the start
// leaves the same.
class DamagedLibraryChange : public DamagedLibraryTest {
protected:
    void SetUp() override
    {
        DamagedLibraryTest::SetUp();
        MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    }
    void TearDown() override
    {
        list.reset();
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        DamagedLibraryTest::TearDown();
    }
    // An item stored, its file cut to half its bytes, the bank opened again.
    void prepare()
    {
        list.reset();
        {
            MMSFUNC::LibraryList first;
            ASSERT_EQ(0u, first.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
            MMSFUNC::ListItemHandle stored;
            ASSERT_EQ(0u, first.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
            dbfCut(bankA + "/" + stored.getName(), 0.5);
        }
        list.reset(new MMSFUNC::LibraryList());
        ASSERT_EQ(0u, list->initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
        ASSERT_EQ(list->getDamagedItems().size(), 1u);
    }
    HResult storeOverTheDamagedItem()
    {
        const MMSFUNC::ListItemHandle old = list->getHandleByIndex(0);
        MMSFUNC::ListItemHandle stored;
        return list->storeChannelItem(&stored, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0);
    }
    // The start's recovery, then the bank's opening (which sweeps what a
    // store staged).
    void restart()
    {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = data;
        folders.editorFolders = {bankA};
        (void)MMSFUNC::recoverAtStart(folders);
        MMSFUNC::LibraryList again;
        (void)again.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr);
    }

    std::unique_ptr<MMSFUNC::LibraryList> list;
};

TEST_F(DamagedLibraryChange, FailingAtAnyStepLeavesTheDamagedItemInItsPlaceOrSetAside)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    faultsweep::Operation op;
    op.name = "library store over a damaged item";
    op.root = data;
    op.prepare = [&] { prepare(); };
    op.run = [&] { return storeOverTheDamagedItem(); };
    op.memory = [&] {
        std::vector<MMS::Field*> fields;
        for (std::uint32_t i = 0; i < memory.getCount(); ++i) {
            if (memory.getFieldInfo(i)->backupKind == 1) {
                fields.push_back(memory.getField(i));
            }
        }
        return faultsweep::fieldImages(fields);
    };
    op.isTemporary = [](const std::string& name) {
        return name.find(".replaced") != std::string::npos || name.find(".part") != std::string::npos ||
               name.find(".tmp") != std::string::npos || name.find(".journal") != std::string::npos ||
               name.find(".staged") != std::string::npos;
    };
    op.reopen = [&] { restart(); };
    op.finish = [&] { list.reset(); };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

TEST_F(DamagedLibraryChange, KilledAtAnyStepTheStartLeavesItAllOldOrAllNew)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    crashsweep::Operation op;
    op.name = "library store over a damaged item";
    op.roots = {data};
    op.prefix = data;
    op.prepare = [&] {
        list.reset();
        QDir(QString::fromStdString(data)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data)));
        prepare();
    };
    op.run = [&] { return storeOverTheDamagedItem(); };
    op.restart = [&] { restart(); };
    const crashsweep::Outcome out = crashsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

// While another editor's start (or store) holds the library store's record,
// a store is refused at once as busy (MMSF_E_SWAP_BUSY, so the screen can
// say another editor holds the library), holding neither the list's nor the
// backup files' lock through a wait: the damaged item stays, Recovery is not
// made, the memory's backup is not written. (Once, it waited 5 s under both
// locks and answered only a failure.)
TEST_F(DamagedLibraryChange, AStoreWhileAnotherHoldsTheRecordIsRefusedAtOnceAsBusy)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const std::map<std::string, std::string> before = dbfFiles(data);
    fsw_lock* start = nullptr;
    ASSERT_EQ(FSW_OK, fsw_lockFile(&start, MMSFUNC::FileSwap::lockPathOf(data + "/" +
                                                                        MMSFUNC::ProjectFolders::kLibraryStoreRecordName)
                                               .c_str(),
                                   true));
    const auto began = std::chrono::steady_clock::now();
    const HResult r = storeOverTheDamagedItem();
    const auto waited = std::chrono::steady_clock::now() - began;
    fsw_unlockFile(start, true);
    EXPECT_EQ(r, MMSFUNC::MMSF_E_SWAP_BUSY);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(dbfFiles(data), before);
    EXPECT_EQ(list->getDamagedItems().size(), 1u);
    EXPECT_TRUE(log.recordsWith({"set aside the damaged file of"}).empty());
    // (no one else holds it now: the same store goes)
    EXPECT_EQ(storeOverTheDamagedItem(), 0u);
    EXPECT_TRUE(list->getDamagedItems().empty());
}

}  // namespace
