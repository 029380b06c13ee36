#include "mmsf_BackupFile.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecovery.h"
#include "zorvan_BackupFunc.h"

#include "mmsf_test_support.h"

#include "fcache_MBDF.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"
#include "hlib_debug.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using MmsfTest::getInt;
using MmsfTest::setInt;

const std::uint32_t kFaderIdx[2] = {2, 1};

QByteArray readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(log.result, 0u);
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("Current").toStdString();
    }
    std::string path(const char* name) const { return folder + "/" + name; }

    MmsfTest::LogCapture log;
    QTemporaryDir dir;
    std::string folder;
    MmsfTest::TestCollection fields{MmsfTest::backupRows()};
};

TEST_F(BackupTest, KindOneFileHoldsFieldBlocksInIndexOrder)
{
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
    ASSERT_EQ(0u, backup.writeFile("CurrentBackupFile.bup"));

    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(path("CurrentBackupFile.bup").c_str(), true, nullptr, nullptr));
    EXPECT_TRUE(container.isType("Backup"));
    EXPECT_EQ("QZ", container.getFamily());
    EXPECT_EQ(0u, container.getVersion());
    // The field blocks in index order, then the layout of each, behind them.
    std::vector<std::string> names;
    for (auto it = container.begin(); it != container.end(); ++it) {
        names.push_back(container.getBlock(it)->getKind() + ":" + container.getBlock(it)->getSubName());
    }
    EXPECT_EQ((std::vector<std::string>{"#MMS FIELD:Mixing", "#MMS FIELD:Process", "#MMS LAYOUT:Mixing",
                                        "#MMS LAYOUT:Process"}),
              names);

    // Writing twice without changes differs only in the 16 id bytes.
    const QByteArray first = readAll(path("CurrentBackupFile.bup"));
    ASSERT_EQ(0u, backup.writeFile("CurrentBackupFile.bup"));
    const QByteArray second = readAll(path("CurrentBackupFile.bup"));
    ASSERT_EQ(first.size(), second.size());
    int differing = 0;
    for (int i = 0; i < first.size(); ++i) {
        differing += first[i] != second[i] ? 1 : 0;
    }
    EXPECT_LE(differing, 16);
    EXPECT_GT(differing, 0);
}

TEST_F(BackupTest, ReadRestoresOnlyFieldsOfItsKind)
{
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 111, kFaderIdx, 2, "Mixing")));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(1), "InCh/Fader", 222, kFaderIdx, 2, "Calibration")));
    ASSERT_EQ(0u, backup.writeFile("b.bup"));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 1, kFaderIdx, 2, "Mixing")));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(1), "InCh/Fader", 2, kFaderIdx, 2, "Calibration")));
    ASSERT_EQ(0u, backup.readFile("b.bup"));
    EXPECT_EQ(111, getInt(fields.field(0), "InCh/Fader", kFaderIdx, 2, "Mixing"));
    EXPECT_EQ(2, getInt(fields.field(1), "InCh/Fader", kFaderIdx, 2, "Calibration"));

    // A kind-4 reader of the kind-1 file finds no block of its field: a
    // failed read that restores nothing.
    MMSFUNC::BackupFile calib;
    ASSERT_EQ(0u, calib.initialize(4, &fields, folder.c_str()));
    EXPECT_EQ(0x80000000u, calib.readFile("b.bup"));
    EXPECT_EQ(2, getInt(fields.field(1), "InCh/Fader", kFaderIdx, 2, "Calibration"));
}

// A file without the block of every field of its kind restores nothing, not
// even the fields whose blocks it has.
TEST_F(BackupTest, FileMissingABlockIsAFailedReadThatChangesNothing)
{
    std::vector<MMSFUNC::FieldInfo> rows = MmsfTest::backupRows();
    rows[2].backupKind = 7;  // "Processing" belongs to another kind here
    MmsfTest::TestCollection other{rows};
    MMSFUNC::BackupFile writer;
    ASSERT_EQ(0u, writer.initialize(1, &other, folder.c_str()));
    ASSERT_FALSE(hlib_failed(setInt(other.field(0), "InCh/Fader", 77, kFaderIdx, 2, "Mixing")));
    ASSERT_EQ(0u, writer.writeFile("mixing-only.bup"));
    MMSFUNC::BackupFile reader;
    ASSERT_EQ(0u, reader.initialize(1, &fields, folder.c_str()));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 5, kFaderIdx, 2, "Mixing")));
    EXPECT_EQ(0x80000000u, reader.readFile("mixing-only.bup"));
    EXPECT_EQ(5, getInt(fields.field(0), "InCh/Fader", kFaderIdx, 2, "Mixing"));
}

TEST_F(BackupTest, SceneContainerRenamedToBupIsRefusedAndChangesNothing)
{
    MMSFUNC::MBDFMMSFieldBlock block;
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 500, kFaderIdx, 2, "Mixing")));
    ASSERT_EQ(0u, block.initFromField("Mixing", fields.field(0), nullptr));
    {
        FILECACHE::MBDF scene;
        const std::uint8_t id[16] = {7};
        ASSERT_EQ(0u, scene.create("Scene", "QZ", 0, id, 16));
        ASSERT_EQ(0u, scene.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        ASSERT_EQ(0u, scene.save(path("scene.bup").c_str(), nullptr, nullptr));
    }
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 3, kFaderIdx, 2, "Mixing")));
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    EXPECT_EQ(0x80000009u, backup.readFile("scene.bup"));
    EXPECT_EQ(3, getInt(fields.field(0), "InCh/Fader", kFaderIdx, 2, "Mixing"));
    EXPECT_EQ(0x80000000u, backup.readFile("missing.bup"));
    EXPECT_EQ(0x80000000u, backup.readFile(nullptr));
}

TEST_F(BackupTest, KindZeroIsRefusedAndLeavesNoCollection)
{
    MMSFUNC::BackupFile backup;
    EXPECT_EQ(0x80000000u, backup.initialize(0, &fields, folder.c_str()));
    EXPECT_EQ(0x80000000u, backup.writeFile("x.bup"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.bup"))));
}

TEST_F(BackupTest, NoFieldOfTheKindGivesTopAndEndOnly)
{
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(2, &fields, folder.c_str()));
    ASSERT_EQ(0u, backup.writeFile("list.bup"));
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(path("list.bup").c_str(), true, nullptr, nullptr));
    EXPECT_EQ(0u, container.getBlockCount());
    EXPECT_EQ(0u, backup.readFile("list.bup"));
}

// A field whose image cannot be exported makes the whole write fail: no file
// appears (a backup holds every field of its kind or does not exist).
TEST_F(BackupTest, FailedExportWritesNothing)
{
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    fields.setPresent(0, false);
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(0x80000000u, backup.writeFile("partial.bup"));
    EXPECT_FALSE(backup.lastWriteSaved());
    EXPECT_TRUE(contains(MmsfTest::logTextsSince(since), "[E] BackupFile::writeFile - cannot add [Mixing] block!\n"));
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

class BackupFuncTest : public BackupTest {
protected:
    ZORVAN::ZorvanBackupFunc func;
};

TEST_F(BackupFuncTest, FirstStartWritesBothGenerations)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(0u, func.restoreMMS());
    const auto texts = MmsfTest::logTextsSince(since);
    // Nothing to restore is no failure: an information line, no error.
    EXPECT_FALSE(contains(texts, "[E] ZorvanBackupFunc::restoreMMS - Cannot restore memories from backup file.\n"));
    EXPECT_TRUE(contains(texts,
                         "[i] ZorvanBackupFunc::restoreMMS - No backup file yet: memories start from their initial "
                         "values.\n"));
    EXPECT_TRUE(contains(texts, "[i] ZorvanBackupFunc::backupMMS - memory backuped.\n"));
    EXPECT_FALSE(readAll(func.getCurrentPath()).isEmpty());
    EXPECT_FALSE(readAll(func.getOldPath()).isEmpty());
    EXPECT_EQ((QStringList{"CurrentBackupFile.bup", "CurrentBackupFile.bup.old"}),
              QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name));
    MMSFUNC::BackupFile check;
    ASSERT_EQ(0u, check.initialize(1, &fields, folder.c_str()));
    EXPECT_EQ(0u, check.readFile("CurrentBackupFile.bup.old"));
}

TEST_F(BackupFuncTest, DamagedCurrentFileFallsBackToOld)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 42, kFaderIdx, 2, "Mixing")));
    ASSERT_EQ(0u, func.backupTwice());
    // A crash cut the current file short.
    {
        QFile f(QString::fromStdString(func.getCurrentPath()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 0, kFaderIdx, 2, "Mixing")));
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(0u, func.restoreMMS());
    EXPECT_TRUE(contains(MmsfTest::logTextsSince(since),
                         "[i] ZorvanBackupFunc::restoreMMS - Backup file was corruped when previous power-off. "
                         "Memories were restored from old backup file.\n"));
    EXPECT_EQ(42, getInt(fields.field(0), "InCh/Fader", kFaderIdx, 2, "Mixing"));
    // Both generations rewritten and readable.
    MMSFUNC::BackupFile check;
    ASSERT_EQ(0u, check.initialize(1, &fields, folder.c_str()));
    EXPECT_EQ(0u, check.readFile("CurrentBackupFile.bup"));
    EXPECT_EQ(0u, check.readFile("CurrentBackupFile.bup.old"));
}

TEST_F(BackupFuncTest, SuccessfulRestoreMakesThePreviousFileTheOldOne)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_EQ(0u, func.backupMMS());
    const QByteArray previous = readAll(func.getCurrentPath());
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(0u, func.restoreMMS());
    EXPECT_TRUE(contains(MmsfTest::logTextsSince(since),
                         "[i] ZorvanBackupFunc::restoreMMS - Memories were restored from backup file.\n"));
    EXPECT_EQ(previous, readAll(func.getOldPath()));
}

// Mended: the rotation happens only after a complete write. Two failing
// cycles leave both generations as they were.
TEST_F(BackupFuncTest, FailedWritesNeverRotateAwayTheBackups)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_EQ(0u, func.backupTwice());
    const QByteArray current = readAll(func.getCurrentPath());
    const QByteArray old = readAll(func.getOldPath());
    ASSERT_FALSE(current.isEmpty());
    // Every step on the new generation's temporary file fails: no new file
    // can be written.
    fsw_faultPlan plan;
    plan.pathPrefix = func.getCurrentPath() + ".";
    plan.failAt = 1;
    plan.failAfter = true;
    FswFaultScope scope(&plan);
    if (!scope.installed()) {
        GTEST_SKIP() << "built without fault injection";
    }
    func.setChanged(true);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::uint32_t since = MmsfTest::logTotal();
        EXPECT_EQ(0x80000000u, func.backupMMS());
        EXPECT_TRUE(contains(MmsfTest::logTextsSince(since),
                             "[E] ZorvanBackupFunc::backupMMS - Cannot backup memories!\n"));
        EXPECT_TRUE(func.isChanged());
        EXPECT_EQ(current, readAll(func.getCurrentPath()));
        EXPECT_EQ(old, readAll(func.getOldPath()));
    }
}

// A start at which a field of the kind cannot be exported leaves both
// generations alone; the next sound start restores from them.
TEST_F(BackupFuncTest, MissingFieldAtStartKeepsBothGenerations)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 42, kFaderIdx, 2, "Mixing")));
    ASSERT_EQ(0u, func.backupTwice());
    const QByteArray current = readAll(func.getCurrentPath());
    const QByteArray old = readAll(func.getOldPath());
    fields.setPresent(2, false);
    EXPECT_EQ(0u, func.restoreMMS());
    EXPECT_EQ(0x80000000u, func.backupMMS());
    EXPECT_EQ(current, readAll(func.getCurrentPath()));
    EXPECT_EQ(old, readAll(func.getOldPath()));
    fields.setPresent(2, true);
    ASSERT_FALSE(hlib_failed(setInt(fields.field(0), "InCh/Fader", 0, kFaderIdx, 2, "Mixing")));
    EXPECT_EQ(0u, func.restoreMMS());
    EXPECT_EQ(42, getInt(fields.field(0), "InCh/Fader", kFaderIdx, 2, "Mixing"));
    EXPECT_EQ(current, readAll(func.getOldPath()));
}

// Two unreadable files are moved aside before new generations are written,
// and a first start leaves two equal generations.
TEST_F(BackupFuncTest, UnreadableFilesGoAsideAndBothGenerationsAreEqual)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (const std::string& p : {func.getCurrentPath(), func.getOldPath()}) {
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
    }
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(0u, func.restoreMMS());
    EXPECT_TRUE(contains(MmsfTest::logTextsSince(since),
                         "[E] ZorvanBackupFunc::restoreMMS - Cannot restore memories from backup file.\n"));
    EXPECT_EQ(QByteArray("not a backup"), readAll(func.getCurrentPath() + ".bad"));
    EXPECT_EQ(QByteArray("not a backup"), readAll(func.getOldPath() + ".bad"));
    // Both generations hold the same memory: equal but for the file id.
    const QByteArray current = readAll(func.getCurrentPath());
    const QByteArray old = readAll(func.getOldPath());
    ASSERT_EQ(current.size(), old.size());
    ASSERT_FALSE(current.isEmpty());
    int differing = 0;
    for (int i = 0; i < current.size(); ++i) {
        differing += current[i] != old[i] ? 1 : 0;
    }
    EXPECT_LE(differing, 16);
}

// Another account with write access to the folder planted links where a
// backup's temporary files were made of old, pointing at a file of the
// user's: the backup neither writes through them nor puts them in place.
TEST_F(BackupFuncTest, LinksAtTheOldTemporaryNamesAreNeverWrittenThrough)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("the user's own file"), 19);
    }
    const QString c = QString::fromStdString(func.getCurrentPath());
    for (const QString& planted : QStringList{c + ".tmp", c + ".tmp.saving", c + ".saving"}) {
        ASSERT_TRUE(QFile::link(victim, planted)) << planted.toStdString();
    }
    ASSERT_EQ(0u, func.backupTwice());
    EXPECT_EQ(QByteArray("the user's own file"), readAll(victim.toStdString()));
    EXPECT_FALSE(QFileInfo(c).isSymLink());
    MMSFUNC::BackupFile check;
    ASSERT_EQ(0u, check.initialize(1, &fields, folder.c_str()));
    EXPECT_EQ(0u, check.readFile("CurrentBackupFile.bup"));
    EXPECT_EQ(0u, check.readFile("CurrentBackupFile.bup.old"));
}

// A rotation that stopped half-way is finished or undone at the next start,
// and stale temporary files go.
TEST_F(BackupFuncTest, InterruptedRotationIsRepairedAtInit)
{
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    ASSERT_EQ(0u, func.backupTwice());
    const QByteArray current = readAll(func.getCurrentPath());
    const QByteArray old = readAll(func.getOldPath());
    const QString c = QString::fromStdString(func.getCurrentPath());
    const QString o = QString::fromStdString(func.getOldPath());
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"old moved aside", [&] { ASSERT_TRUE(QFile::rename(o, o + ".prev")); }},
        {"current became old",
         [&] {
             ASSERT_TRUE(QFile::rename(o, o + ".prev"));
             ASSERT_TRUE(QFile::rename(c, o));
         }},
        {"stale temporaries",
         [&] {
             // A new generation's temporary file, its container save's own
             // and one of a save of the current file, as a process that died
             // in each left them.
             for (const QString& name : QStringList{c + ".Ab3dEf9hIj0K.tmp",
                                                    c + ".Ab3dEf9hIj0K.tmp.Zz9yXx8wVv7u.saving",
                                                    c + ".Qq1wEe2rTt3y.saving"}) {
                 QFile t(name);
                 ASSERT_TRUE(t.open(QIODevice::WriteOnly));
             }
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.breakIt();
        ZORVAN::ZorvanBackupFunc again;
        ASSERT_EQ(0u, again.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
        EXPECT_EQ(current, readAll(func.getCurrentPath()));
        EXPECT_EQ(old, readAll(func.getOldPath()));
        EXPECT_EQ((QStringList{"CurrentBackupFile.bup", "CurrentBackupFile.bup.old"}),
                  QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name));
    }
}

// A backup of the data folders' memory that waits for a change putting its
// file in place (a library store runs: another holds its record's lock)
// holds no lock while it waits: a store that takes the backup files' lock
// meanwhile (as a library or scene store on the window's thread does first)
// gets it while the change still holds its record, instead of waiting out
// the backup's bound. The wait ends when the change lets go, and the backup
// is written (not deferred); a change that never lets go defers it at the
// bound.
TEST_F(BackupFuncTest, AWaitForAChangeOfTheFileHoldsNoLockAndEndsWhenTheChangeLetsGo)
{
    const std::string root = dir.path().toStdString();
    MMSFUNC::ProjectFolders::setUserDataPath(root.c_str());
    struct Reset {
        ~Reset() { MMSFUNC::ProjectFolders::setUserDataPath(nullptr); }
    } reset;
    ASSERT_EQ(0u, func.init(1, &fields, folder.c_str(), "CurrentBackupFile.bup"));
    const std::string lockPath =
        MMSFUNC::FileSwap::lockPathOf(MMSFUNC::dataRecordPath(root, MMSFUNC::kRecordLibraryStore));
    fsw_lock* change = nullptr;
    ASSERT_EQ(fsw_lockFile(&change, lockPath.c_str(), true), FSW_OK);

    // Held to the end: deferred at the bound, nothing written.
    const std::uint32_t since = MmsfTest::logTotal();
    EXPECT_EQ(ZORVAN::ZorvanBackupFunc::kDeferred, func.backupMMS(std::chrono::milliseconds(50)));
    EXPECT_TRUE(contains(MmsfTest::logTextsSince(since),
                         "[W] ZorvanBackupFunc::backupMMS - [" + func.getCurrentPath() +
                             "] is put in place by a change that runs: written later\n"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(func.getCurrentPath())));

    // Until the backup has looked at the record (it opens its lock file).
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, lockPath.c_str(), IN_OPEN), 0);
    HResult written = 1;
    std::thread backup([&] { written = func.backupMMS(std::chrono::minutes(10)); });
    pollfd one{watch, POLLIN, 0};
    const bool looked = ::poll(&one, 1, 60000) == 1;
    (void)::close(watch);
    EXPECT_TRUE(looked) << "the backup never looked at the record";

    std::mutex lock;
    std::condition_variable changed;
    bool stored = false;
    std::thread store([&] {
        const std::lock_guard<std::recursive_mutex> guard(MMSFUNC::ProjectFolders::backupFileLock());
        const std::lock_guard<std::mutex> note(lock);
        stored = true;
        changed.notify_all();
    });
    bool storedWhileHeld = false;
    {
        // (bounded, should the store wait for the backup: then it comes
        // only once the change below lets go)
        std::unique_lock<std::mutex> wait(lock);
        storedWhileHeld = changed.wait_for(wait, std::chrono::minutes(1), [&] { return stored; });
    }
    EXPECT_TRUE(storedWhileHeld) << "the store waited for the backup's wait";
    fsw_unlockFile(change, true);
    store.join();
    backup.join();
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(func.getCurrentPath())));
}

TEST_F(BackupFuncTest, UnusableBeforeInit)
{
    EXPECT_EQ(0x80000000u, func.backupMMS());
    EXPECT_EQ(0x80000000u, func.restoreMMS());
    EXPECT_EQ(0x80000000u, func.backupTwice());
    EXPECT_EQ(0x80000000u, func.init(1, &fields, folder.c_str(), nullptr));
}

}  // namespace
