// The one recovery of the editor's start (MMSFUNC::recoverAtStart): bank
// swaps and archive unpacks killed at every file step end, after the start,
// with every old or every new file and nothing left over, also on a folder
// that comes back with new inodes or while another folder stood at its
// path; the sweep of the bank folders never deletes a file kept aside while
// a record that cannot be read stays; a record whose run still goes (its
// lock held) is never taken up.
#include "crash_sweep.h"

#include "fcache_ArchiveFile.h"
#include "fcache_AsideJournal.h"
#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fcache_UnsettledRecord.h"
#include "fsw.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecovery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using MMSFUNC::FileSwap;

bool srWrite(const std::string& path, const std::string& text)
{
    (void)QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

std::string srRead(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

bool srExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes a folder tree, read-only entries included.
void srRemoveTree(const std::string& path)
{
    const QString root = QString::fromStdString(path);
    if (!QFileInfo::exists(root)) {
        return;
    }
    (void)::chmod(path.c_str(), 0700);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!QFileInfo(entry).isSymLink()) {
            (void)::chmod(QFile::encodeName(entry).constData(), 0700);
        }
    }
    (void)QDir(root).removeRecursively();
}

// The copy a drive's folder comes back as: the same names and bytes, every
// inode new.
void srComeBackAfresh(const std::string& folder)
{
    const QString from = QString::fromStdString(folder);
    const QString old = from + ".old";
    ASSERT_TRUE(QDir().rename(from, old));
    ASSERT_TRUE(QDir().mkpath(from));
    QDirIterator it(old, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString to = from + "/" + QDir(old).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            ASSERT_TRUE(QDir().mkpath(to));
        } else {
            ASSERT_TRUE(srWrite(to.toStdString(), srRead(path.toStdString())));
        }
    }
    srRemoveTree(old.toStdString());
}

class StartRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        top = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        data = top + "/data";
        records = data + "/.extractions";
        sources = top + "/sources";
    }
    void TearDown() override
    {
        FILECACHE::setRunRecordFolder(std::string());
        srRemoveTree(top);
    }
    MMSFUNC::StartFolders startFolders() const
    {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = data;
        folders.recordFolder = records;
        for (const char* bank : {"/SceneList/BankA", "/SceneList/BankB", "/Library/BankA", "/Library/BankB"}) {
            folders.editorFolders.push_back(data + bank);
        }
        return folders;
    }
    std::string bank(const char* sub) const { return data + "/Library/BankA/" + sub; }
    // The start as the editor's: records it cannot settle are set aside.
    MMSFUNC::StartFolders editorStart() const
    {
        MMSFUNC::StartFolders folders = startFolders();
        folders.recoveryFolder = data + "/Recovery";
        return folders;
    }

    QTemporaryDir dir;
    std::string top;
    std::string data;
    std::string records;
    std::string sources;
};

// The data folders before a swap: a library item that a store replaces with
// other bytes, one a load removes, the memory's backup; the staged sources.
void srPrepareBanks(const std::string& data, const std::string& sources)
{
    srRemoveTree(data);
    srRemoveTree(sources);
    ASSERT_TRUE(srWrite(data + "/Library/BankA/Lib One.qzp", "the user's Lib One"));
    ASSERT_TRUE(srWrite(data + "/Library/BankA/Other.qzp", "the user's Other"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data + "/Library/BankB")));
    ASSERT_TRUE(srWrite(data + "/SceneList/BankA/A01.qzs", "scene before"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data + "/SceneList/BankB")));
    ASSERT_TRUE(srWrite(data + "/Current/CurrentBackupFile.bup", "memory before"));
    ASSERT_TRUE(srWrite(sources + "/Lib One.qzp", "the project's Lib One, other bytes"));
    ASSERT_TRUE(srWrite(sources + "/New.qzp", "a new item"));
    ASSERT_TRUE(srWrite(sources + "/A01.qzs", "scene after"));
    ASSERT_TRUE(srWrite(sources + "/CurrentBackupFile.bup", "memory after"));
}

// A bank swap (a library store carrying the memory over a live item with
// other bytes; a selective load that replaces, removes and adds files and
// the memory's backup) killed just before each of its file steps, then the
// editor's start: the banks and the memory's backup are all old or all new
// and nothing of the swap is left (no kept file, part, lock or record). The
// swap's own recovery must run before the sweep of the banks: a sweep first
// would take the kept item for a leftover and delete the user's only copy.
TEST_F(StartRecoveryTest, ABankSwapKilledAtEveryStepIsAllOldOrAllNewAfterTheStart)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const struct {
        const char* name;
        const char* record;
        bool load;
    } cases[] = {
        {"library store over a live item with other bytes", MMSFUNC::ProjectFolders::kLibraryStoreRecordName, false},
        {"selective load", MMSFUNC::ProjectFile::kSelectiveRecordName, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crashsweep::Operation op;
        op.name = c.name;
        op.roots = {data};
        op.prefix = data;
        op.prepare = [this] {
            srPrepareBanks(data, sources);
            // (the record folder the starts before made)
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
            ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        };
        op.run = [this, &c] {
            FileSwap swap(data + "/" + c.record);
            swap.put(bank("Lib One.qzp"), sources + "/Lib One.qzp");
            if (c.load) {
                swap.remove(bank("Other.qzp"));
                swap.put(bank("New.qzp"), sources + "/New.qzp");
                swap.put(data + "/SceneList/BankA/A01.qzs", sources + "/A01.qzs");
            }
            swap.put(data + "/Current/CurrentBackupFile.bup", sources + "/CurrentBackupFile.bup");
            return swap.commit();
        };
        op.restart = [this] { (void)MMSFUNC::recoverAtStart(startFolders()); };
        const crashsweep::Outcome out = crashsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report();
        EXPECT_GT(out.steps, 8u);
        EXPECT_GT(out.before, 0u);
        EXPECT_GT(out.after, 0u);
    }
}

// A record that cannot be read (cut in its last line: a bank swap's, a
// project extraction's into a folder holding a bank, an unpack's) may hold
// any folder: the start's sweep of the banks then leaves every kept file
// where it is, and says that something stays. Once the record reads again,
// the next start takes it up: the user's item is back, nothing kept is left.
TEST_F(StartRecoveryTest, AnUnreadableRecordKeepsEveryKeptFileInTheBanks)
{
    const std::string item = bank("Lib One.qzp");
    const std::string kept = data + "/Library/BankA/" + FILECACHE::makeAsideName("Lib One.qzp");
    const struct {
        const char* name;
        std::string record;  // written cut short
    } cases[] = {
        {"a bank swap's record", data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName},
        {"an extraction's record", records + "/AbCdEfGhIjKl.extract"},
        {"an unpack's record", records + "/AbCdEfGhIjKm.unpack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srRemoveTree(data);
        ASSERT_TRUE(srWrite(item, "the project's Lib One"));
        ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        // The whole record of a swap that put the project's item over the
        // user's one.
        FILECACHE::AsideJournal journal;
        ASSERT_TRUE(journal.readLine("file " + FILECACHE::encodeRecordPath(item + FileSwap::kPartSuffix) + " " +
                                     FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " +
                                     FILECACHE::encodeRecordPath(kept) + " -") == FILECACHE::AsideJournal::Line::Taken);
        std::string lines;
        journal.appendText(&lines);
        const std::string whole = "SWAP 2\n" + lines + "end\n";
        const std::string text = c.record.find(".journal") != std::string::npos ? whole
                                 : c.record.find(".extract") != std::string::npos
                                     ? "zorvan-project-extraction 4\nstage installing\ndestination " +
                                           FILECACHE::encodeRecordPath(data) + "\n" + lines + "en"
                                     : "zorvan-archive-unpack 1\ndestination " + FILECACHE::encodeRecordPath(data) +
                                           "\nanchor " + FILECACHE::encodeRecordPath(data) + "\nma";
        ASSERT_TRUE(srWrite(c.record, text.substr(0, c.record.find(".journal") != std::string::npos
                                                         ? text.size() - 3
                                                         : text.size())));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(startFolders());
            EXPECT_FALSE(recovery.whole);
            EXPECT_TRUE(recovery.unreadable);
            EXPECT_FALSE(recovery.failed.isEmpty());
            // Nothing is said to be undone or finished (no "Interrupted ...
            // Undone at Start." while the change stays).
            EXPECT_EQ(recovery.found, std::uint32_t{MMSFUNC::ProjectFile::kRecoveryIncomplete});
            EXPECT_EQ(srRead(kept), "the user's Lib One");
            EXPECT_EQ(srRead(item), "the project's Lib One");
            EXPECT_TRUE(srExists(c.record));
        }
        if (c.record.find(".journal") == std::string::npos) {
            continue;
        }
        ASSERT_TRUE(srWrite(c.record, whole));
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(startFolders());
        EXPECT_TRUE(recovery.whole) << recovery.failed.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(srRead(item), "the user's Lib One");
        EXPECT_FALSE(srExists(kept));
        EXPECT_FALSE(srExists(c.record));
    }
}

// A run that still goes holds the lock on its record (here: this process,
// as a run in another thread would; another process's run the same): the
// start leaves it and everything it names alone and holds its folder from
// the sweep. Once the run is gone (its lock with it), the next start takes
// it up.
TEST_F(StartRecoveryTest, ARecordWhoseRunStillGoesIsNeverTakenUp)
{
    const std::string item = bank("Lib One.qzp");
    const std::string kept = data + "/Library/BankA/" + FILECACHE::makeAsideName("Lib One.qzp");
    const auto lay = [&] {
        srRemoveTree(data);
        ASSERT_TRUE(srWrite(item, "the project's Lib One"));
        ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
    };
    const auto lineOf = [&] {
        return "file " + FILECACHE::encodeRecordPath(item + FileSwap::kPartSuffix) + " " +
               FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " + FILECACHE::encodeRecordPath(kept) + " -";
    };
    // A bank swap of another process's: its lock file held.
    {
        lay();
        const std::string record = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
        ASSERT_TRUE(srWrite(record, "SWAP 2\n" + lineOf() + "\nend\n"));
        fsw_lock* lock = nullptr;
        ASSERT_EQ(fsw_lockFile(&lock, FileSwap::lockPathOf(record).c_str(), true), FSW_OK);
        const MMSFUNC::StartRecovery live = MMSFUNC::recoverAtStart(startFolders());
        EXPECT_TRUE(live.held.contains(QString::fromStdString(data)));
        EXPECT_EQ(srRead(kept), "the user's Lib One");
        EXPECT_EQ(srRead(item), "the project's Lib One");
        EXPECT_TRUE(srExists(record));
        fsw_unlockFile(lock, false);
        EXPECT_TRUE(MMSFUNC::recoverAtStart(startFolders()).whole);
        EXPECT_EQ(srRead(item), "the user's Lib One");
        EXPECT_FALSE(srExists(kept));
        EXPECT_FALSE(srExists(record));
        EXPECT_FALSE(srExists(FileSwap::lockPathOf(record)));
    }
    // An unpack into the bank that goes on.
    {
        lay();
        FILECACHE::setRunRecordFolder(records);
        auto running = std::make_unique<FILECACHE::UnpackRecord>();
        ASSERT_TRUE(running->begin(records, data + "/Library/BankA"));
        ASSERT_TRUE(running->append("entry " + FILECACHE::encodeRecordPath(item)));
        ASSERT_TRUE(running->append(lineOf()));
        const MMSFUNC::StartRecovery live = MMSFUNC::recoverAtStart(startFolders());
        EXPECT_TRUE(live.held.contains(QString::fromStdString(data + "/Library/BankA")));
        EXPECT_EQ(srRead(kept), "the user's Lib One");
        EXPECT_EQ(srRead(item), "the project's Lib One");
        running.reset();  // (the process died: its record stays, its lock goes)
        EXPECT_TRUE(MMSFUNC::recoverAtStart(startFolders()).whole);
        EXPECT_EQ(srRead(item), "the user's Lib One");
        EXPECT_FALSE(srExists(kept));
        EXPECT_TRUE(QDir(QString::fromStdString(records))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    // An extraction into the bank's folder that goes on.
    {
        lay();
        MMSFUNC::Extraction::setRecordFolder(QString::fromStdString(records));
        auto running = std::make_unique<MMSFUNC::Extraction::RecordFile>();
        ASSERT_TRUE(running->open());
        MMSFUNC::Extraction::Record record;
        record.destination = QString::fromStdString(data + "/Library");
        record.anchor = record.destination;
        record.staging = QString::fromStdString(data + "/.Library.extract-AbCdEfGhIjKl");
        record.mark = MMSFUNC::Extraction::markPathOf(record.anchor, record.staging);
        record.installing = true;
        ASSERT_TRUE(srWrite(record.mark.toStdString(), ""));
        ASSERT_TRUE(record.journal.readLine("file " +
                                           FILECACHE::encodeRecordPath(record.staging.toStdString() +
                                                                       "/files/BankA/Lib One.qzp") +
                                           " " + FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " +
                                           FILECACHE::encodeRecordPath(kept) + " -") ==
                    FILECACHE::AsideJournal::Line::Taken);
        ASSERT_TRUE(running->write(record));
        const MMSFUNC::StartRecovery live = MMSFUNC::recoverAtStart(startFolders());
        EXPECT_TRUE(live.held.contains(record.destination));
        EXPECT_EQ(srRead(kept), "the user's Lib One");
        EXPECT_EQ(srRead(item), "the project's Lib One");
        EXPECT_TRUE(srExists(record.mark.toStdString()));
        running.reset();
        EXPECT_TRUE(MMSFUNC::recoverAtStart(startFolders()).whole);
        EXPECT_EQ(srRead(item), "the user's Lib One");
        EXPECT_FALSE(srExists(kept));
        EXPECT_FALSE(srExists(record.mark.toStdString()));
        EXPECT_TRUE(QDir(QString::fromStdString(records))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// An archive unpack (the debug console's "unpack") into a folder of the
// user's, killed just before each of its file steps, then the start: the
// folder is as before or as a whole unpack leaves it, nothing of the unpack
// is left (no kept file, temporary file, mark or record) - also when the
// folder comes back as a fresh copy (every inode new), and when it was
// away at a first start while an empty folder stood at its path (the unpack
// waits for its own folder, and the empty one is no such). One thing only
// may stay then, its empty mark on the drive: killed after it put its mark
// into the folder and before its first change (it changed nothing), or once
// it had settled everything but the mark, an unpack whose next start finds
// another folder at that path lets its record go.
TEST_F(StartRecoveryTest, AnUnpackKilledAtEveryStepIsAllOldOrAllNewAfterTheStart)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string packed = top + "/packed";
    const std::string destination = top + "/drive/out";
    // The archive: files over the user's ones, new files in a new folder.
    ASSERT_TRUE(srWrite(packed + "/in/top.txt", "the archive's top"));
    ASSERT_TRUE(srWrite(packed + "/in/sub/a.txt", "the archive's a"));
    ASSERT_TRUE(srWrite(packed + "/in/new/b.txt", "the archive's b"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(packed + "/in/empty")));
    {
        FILECACHE::ArchiveFile archive;
        ASSERT_EQ(archive.reset((packed + "/in").c_str()), 0u);
        ASSERT_EQ(archive.addAll(), 0u);
        ASSERT_EQ(archive.save(packed.c_str(), "Show.arc", "QZ", 0x56010000u, 6, 0, nullptr, nullptr), 0u);
    }
    const struct {
        const char* name;
        int how;  // 0 same folder, 1 back afresh, 2 away with an empty folder at its path
    } cases[] = {{"the same folder", 0}, {"back with new inodes", 1}, {"away with an empty folder there", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crashsweep::Operation op;
        op.roots = {top + "/drive", records};
        op.prefix = top + "/";
        op.prepare = [&] {
            srRemoveTree(top + "/drive");
            srRemoveTree(data);
            ASSERT_TRUE(srWrite(destination + "/top.txt", "the user's top"));
            ASSERT_TRUE(srWrite(destination + "/sub/a.txt", "the user's a"));
            ASSERT_TRUE(srWrite(destination + "/kept.txt", "the user's own"));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
            ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        };
        op.run = [&] {
            FILECACHE::setRunRecordFolder(records);
            FILECACHE::ArchiveFile archive;
            HResult r = archive.reset(nullptr);
            if (!hlib_failed(r)) {
                r = archive.load(packed.c_str(), "Show.arc", "QZ", 0);
            }
            return hlib_failed(r) ? r : archive.extract(destination.c_str(), nullptr, nullptr);
        };
        op.meanwhile = [&](std::uint32_t) {
            if (c.how == 1) {
                srComeBackAfresh(top + "/drive");
            } else if (c.how == 2) {
                const faultsweep::Tree gone = faultsweep::readTree(top + "/drive");
                ASSERT_TRUE(QDir().rename(QString::fromStdString(top + "/drive"),
                                          QString::fromStdString(top + "/drive-away")));
                ASSERT_TRUE(QDir().mkpath(QString::fromStdString(destination)));
                (void)MMSFUNC::recoverAtStart(startFolders());
                EXPECT_EQ(faultsweep::readTree(top + "/drive-away"), gone);
                srRemoveTree(top + "/drive");
                ASSERT_TRUE(QDir().rename(QString::fromStdString(top + "/drive-away"),
                                          QString::fromStdString(top + "/drive")));
            }
        };
        op.restart = [this] { (void)MMSFUNC::recoverAtStart(startFolders()); };
        if (c.how == 2) {
            op.alsoSound = [](const std::vector<faultsweep::Tree>& now, const std::vector<faultsweep::Tree>& before,
                              const std::vector<faultsweep::Tree>& after) {
                faultsweep::Tree drive = now[0];
                for (auto it = drive.begin(); it != drive.end();) {
                    it = it->first.rfind("out/.unpack-", 0) == 0 && it->second.empty() ? drive.erase(it) : std::next(it);
                }
                return drive.size() + 1 == now[0].size() && now[1] == before[1] &&
                       (drive == before[0] || drive == after[0]);
            };
        }
        const crashsweep::Outcome out = crashsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report();
        EXPECT_GT(out.steps, 10u);
        EXPECT_GT(out.before, 0u);
        EXPECT_GT(out.after, 0u);
    }
}

// The record line of a swap that put a new file at item, keeping the one
// it replaced as kept (content: what the new file holds, "-" unknown).
std::string srSwapLine(const std::string& item, const std::string& kept, const std::string& content = "-")
{
    return "file " + FILECACHE::encodeRecordPath(item + FileSwap::kPartSuffix) + " " +
           FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " + FILECACHE::encodeRecordPath(kept) + " " + content;
}

// Gives a record the time it had when its change began (the set-aside
// folder is named after it).
void srStampRecord(const std::string& path)
{
    const struct timeval times[2] = {{1767225600, 0}, {1767225600, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// Every file below folder, by its path below it.
faultsweep::Tree srFiles(const std::string& folder)
{
    faultsweep::Tree files = faultsweep::readTree(folder);
    for (auto it = files.begin(); it != files.end();) {
        it = it->second == "<dir>" ? files.erase(it) : std::next(it);
    }
    return files;
}

// A change the start can neither finish nor take back - a library store
// whose record a crash cut in its last line or a power loss filled with
// zero bytes, one whose kept item went with banks emptied since, one whose
// new item the user edited since, an unpack whose record cannot be read,
// a project load whose undo fails every time, a store marked done whose new
// item a power cut emptied (nothing proves the kept item replaced), one
// whose record cannot be read with its copy and its staging folder in the
// bank - is set aside into a folder of the recovery folder named after its
// time and operation: its record and every file it kept (under its path
// below the data folder, by its own name; each named in the note), told in
// one line; the operation works again at once. A record left in place
// would refuse every later library store, since a commit never writes over
// a record whose kept files it does not know.
TEST_F(StartRecoveryTest, AChangeTheStartCannotSettleIsSetAsideWithEveryFileItKept)
{
    const std::string item = bank("Lib One.qzp");
    const std::string kept = bank(FILECACHE::makeAsideName("Lib One.qzp").c_str());
    const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    const std::string load = data + "/" + MMSFUNC::ProjectFile::kLoadRecordName;
    const std::string staging = data + "/.projectStaging-0123";
    // What the store put in place: the record knows it by its content.
    FILECACHE::ContentId content;
    ASSERT_TRUE(srWrite(top + "/put.qzp", "the project's Lib One"));
    ASSERT_TRUE(FILECACHE::contentIdOf(top + "/put.qzp", &content));
    const std::string edited = "SWAP 2\n" + srSwapLine(item, kept, content.toText()) + "\nend\n";
    const struct Case {
        const char* name;
        const char* operation;
        std::string record;
        std::function<void()> lay;
        faultsweep::Tree setAside;  // the files set aside, but the note
        faultsweep::Tree stays;     // files of the user's folders that stay as they are
    } cases[] = {
        {"a library store whose record's last line was cut", "library store", store,
         [&] {
             ASSERT_TRUE(srWrite(item, "the project's Lib One"));
             ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
             ASSERT_TRUE(srWrite(store, "SWAP 2\n" + srSwapLine(item, kept) + "\nen"));
         },
         {{"LibraryStore.journal", "SWAP 2\n" + srSwapLine(item, kept) + "\nen"},
          {"kept/Library/BankA/Lib One.qzp", "the user's Lib One"}},
         {{"Library/BankA/Lib One.qzp", "the project's Lib One"}}},
        {"a library store whose record a power loss filled with zero bytes", "library store", store,
         [&] {
             ASSERT_TRUE(srWrite(item, "the project's Lib One"));
             ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
             ASSERT_TRUE(srWrite(store, std::string(96, '\0')));
         },
         {{"LibraryStore.journal", std::string(96, '\0')}, {"kept/Library/BankA/Lib One.qzp", "the user's Lib One"}},
         {{"Library/BankA/Lib One.qzp", "the project's Lib One"}}},
        {"a library store whose kept item went with the banks emptied", "library store", store,
         [&] { ASSERT_TRUE(srWrite(store, "SWAP 2\n" + srSwapLine(item, kept) + "\nend\n")); },
         {{"LibraryStore.journal", "SWAP 2\n" + srSwapLine(item, kept) + "\nend\n"}},
         {}},
        {"a library store whose new item the user edited since", "library store", store,
         [&] {
             ASSERT_TRUE(srWrite(item, "edited since"));
             ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
             ASSERT_TRUE(srWrite(store, edited));
         },
         {{"LibraryStore.journal", edited}, {"kept/Library/BankA/Lib One.qzp", "the user's Lib One"}},
         {{"Library/BankA/Lib One.qzp", "edited since"}}},
        {"a library store marked done whose new item a power cut emptied", "library store", store,
         [&] {
             ASSERT_TRUE(srWrite(item, ""));
             ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
             ASSERT_TRUE(srWrite(store, "DONE 2\n" + srSwapLine(item, kept, content.toText()) + "\nend\n"));
         },
         {{"LibraryStore.journal", "DONE 2\n" + srSwapLine(item, kept, content.toText()) + "\nend\n"},
          {"kept/Library/BankA/Lib One.qzp", "the user's Lib One"}},
         {{"Library/BankA/Lib One.qzp", ""}}},
        {"a library store whose record's last line was cut, its copy and its staging in the bank", "library store",
         store,
         [&] {
             ASSERT_TRUE(srWrite(item, "the user's Lib One"));
             ASSERT_TRUE(srWrite(item + ".part", "the project's Lib One"));
             ASSERT_TRUE(srWrite(bank(".memory.staged/Lib One.qzp"), "the project's Lib One"));
             ASSERT_TRUE(srWrite(bank(".memory.staged/CurrentBackupFile.bup"), "memory of the project"));
             ASSERT_TRUE(srWrite(store, "SWAP 2\n" + srSwapLine(item, kept) + "\nen"));
         },
         {{"LibraryStore.journal", "SWAP 2\n" + srSwapLine(item, kept) + "\nen"},
          {"new/Library/BankA/Lib One.qzp.part", "the project's Lib One"},
          {".memory.staged/Lib One.qzp", "the project's Lib One"},
          {".memory.staged/CurrentBackupFile.bup", "memory of the project"}},
         {{"Library/BankA/Lib One.qzp", "the user's Lib One"}}},
        {"an unpack whose record cannot be read", "archive unpack", records + "/AbCdEfGhIjKl.unpack",
         [&] {
             ASSERT_TRUE(srWrite(item, "the project's Lib One"));
             ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
             ASSERT_TRUE(srWrite(records + "/AbCdEfGhIjKl.unpack", "zorvan-archive-unpack 1\nnonsense\n"));
         },
         {{"AbCdEfGhIjKl.unpack", "zorvan-archive-unpack 1\nnonsense\n"}, {"kept/Library/BankA/Lib One.qzp", "the user's Lib One"}},
         {{"Library/BankA/Lib One.qzp", "the project's Lib One"}}},
        {"a project load whose undo fails every time", "project load", load,
         [&] {
             ASSERT_TRUE(srWrite(staging + "/old0/A02.qzs", "the user's A02"));
             ASSERT_TRUE(srWrite(load, "SWAP\n" + data + "/Gone/A02.qzs\t" + staging + "/old0/A02.qzs\n"));
         },
         {{"ProjectLoad.journal", "SWAP\n" + data + "/Gone/A02.qzs\t" + staging + "/old0/A02.qzs\n"},
          {".projectStaging-0123/old0/A02.qzs", "the user's A02"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        srPrepareBanks(data, sources);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        ASSERT_TRUE(QFile::remove(QString::fromStdString(item)));
        c.lay();
        srStampRecord(c.record);
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(recovery.whole) << recovery.failed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(recovery.failed.isEmpty());
        EXPECT_FALSE(srExists(c.record));
        ASSERT_EQ(recovery.setAside.size(), 1);
        const std::string folder = recovery.setAside.first().toStdString();
        EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).fileName().toStdString(),
                  QDateTime::fromSecsSinceEpoch(1767225600).toString(QStringLiteral("yyyy-MM-dd hh.mm.ss ")).toStdString() +
                      c.operation);
        EXPECT_EQ(fsw_folderOf(folder), data + "/Recovery");
        ASSERT_EQ(recovery.told.size(), 1);
        EXPECT_EQ(recovery.told.first().toStdString(),
                  std::string("[E] MMSFUNC::recoverAtStart - the ") + c.operation +
                      " that a crash cut short could not be finished or taken back: it is set aside, with every "
                      "file it kept, in \"" + folder + "\"");
        faultsweep::Tree setAside = srFiles(folder);
        const std::string note = setAside["Read me.txt"];
        EXPECT_EQ(setAside.erase("Read me.txt"), 1u);
        EXPECT_EQ(setAside, c.setAside);
        // The note names where each of them came from.
        for (const auto& file : c.setAside) {
            // (a file of a folder the change made: by that folder)
            const bool own = file.first.rfind("kept/", 0) != 0 && file.first.rfind("new/", 0) != 0;
            const std::string named = own ? file.first.substr(0, file.first.find('/')) : file.first;
            EXPECT_NE(note.find(named + "   from "), std::string::npos) << named << "\n" << note;
        }
        EXPECT_EQ(QDir(QString::fromStdString(bank(""))).entryList({"*.part", ".memory.staged"},
                                                                     QDir::AllEntries | QDir::Hidden),
                  QStringList());
        for (const auto& file : c.stays) {
            EXPECT_EQ(srRead(data + "/" + file.first), file.second) << file.first;
        }
        for (const std::string& folderOfBank : startFolders().editorFolders) {
            EXPECT_TRUE(FILECACHE::asideNamesIn(folderOfBank).empty()) << folderOfBank;
        }
        // Nothing stays for a later start, and the operation works again.
        const faultsweep::Tree now = faultsweep::readTree(data);
        const MMSFUNC::StartRecovery again = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(again.whole);
        EXPECT_TRUE(again.setAside.isEmpty());
        EXPECT_EQ(faultsweep::readTree(data), now);
        FileSwap swap(store);
        swap.put(item, sources + "/Lib One.qzp");
        EXPECT_EQ(swap.commit(), 0u);
        EXPECT_EQ(srRead(item), "the project's Lib One, other bytes");
    }
}

// A record of a run into a user's folder (a project extraction, an archive
// unpack into a drive) that cannot be read: where its "destination" line
// still reads, the start brings every kept file below that folder along
// into the set-aside (none stays on the drive), and the note says that what
// it kept is known only by name; that folder away, or no such line, the
// note says so and where a kept file then stays - never that everything it
// kept is here.
TEST_F(StartRecoveryTest, AnUnreadableRecordOfARunIntoAUsersFolderBringsWhatItKeptThereOrSaysWhere)
{
    const std::string out = top + "/stick/out";
    const std::string kept = out + "/sub/" + FILECACHE::makeAsideName("a.txt");
    const std::string keptTop = out + "/" + FILECACHE::makeAsideName("top.txt");
    const std::string extraction = records + "/AbCdEfGhIjKl.extract";
    const std::string unpack = records + "/AbCdEfGhIjKm.unpack";
    const std::string at = FILECACHE::encodeRecordPath(out);
    const struct {
        const char* name;
        std::string record;
        std::string text;
        bool there;         // the folder stands
        const char* says;   // in the note
    } cases[] = {
        {"an extraction whose destination reads", extraction,
         "zorvan-project-extraction 4\nstage installing\ndestination " + at + "\nfile -", true,
         "every such file the start found in the editor's folders and below " },
        {"an unpack whose destination reads", unpack,
         "zorvan-archive-unpack 1\ndestination " + at + "\nanchor " + at + "\nma", true,
         "every such file the start found in the editor's folders and below "},
        {"an extraction whose folder is away", extraction,
         "zorvan-project-extraction 4\nstage installing\ndestination " + at + "\nfile -", false,
         "which is not there now: a file it kept there stays there, under such a name."},
        {"an extraction whose destination does not read", extraction, "zorvan-project-extraction 4\nstage ins",
         true, "Where it worked could not be read either: a file it kept anywhere else stays where it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srRemoveTree(data);
        srRemoveTree(top + "/stick");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        ASSERT_TRUE(srWrite(out + "/sub/a.txt", "the project's a"));
        ASSERT_TRUE(srWrite(kept, "the user's a"));
        ASSERT_TRUE(srWrite(keptTop, "the user's top"));
        if (!c.there) {
            ASSERT_TRUE(QDir().rename(QString::fromStdString(top + "/stick"), QString::fromStdString(top + "/away")));
        }
        ASSERT_TRUE(srWrite(c.record, c.text));
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(editorStart());
        ASSERT_EQ(recovery.setAside.size(), 1) << recovery.failed.join(QLatin1Char(' ')).toStdString();
        const std::string folder = recovery.setAside.first().toStdString();
        const std::string note = srRead(folder + "/Read me.txt");
        EXPECT_EQ(note.find("Everything it kept is here"), std::string::npos) << note;
        EXPECT_NE(note.find(c.says), std::string::npos) << note;
        const bool brought = c.there && c.text.find("destination") != std::string::npos;
        if (brought) {
            EXPECT_EQ(srRead(folder + "/kept/sub/a.txt"), "the user's a");
            EXPECT_EQ(srRead(folder + "/kept/top.txt"), "the user's top");
            EXPECT_NE(note.find("kept/sub/a.txt   from " + kept), std::string::npos) << note;
        }
        if (!c.there) {
            ASSERT_TRUE(QDir().rename(QString::fromStdString(top + "/away"), QString::fromStdString(top + "/stick")));
            EXPECT_NE(note.find("It worked in " + out), std::string::npos) << note;
        }
        EXPECT_EQ(srExists(kept), !brought);
        EXPECT_EQ(srExists(keptTop), !brought);
        EXPECT_EQ(srRead(out + "/sub/a.txt"), "the project's a");
    }
}

// What a copy cut short leaves beside its destination (".fsw-copy-*", its
// writer gone: a process killed while it copied a file into a bank, a data
// folder or the project folder) goes at the start; a copy that another
// editor still writes there (its writer holds it) stays, so that its rename
// into place finds it.
TEST_F(StartRecoveryTest, ACopyCutShortGoesAtTheStartAndOneStillWrittenStays)
{
    const std::string project = top + "/storage";
    MMSFUNC::StartFolders folders = editorStart();
    folders.projectFolder = project;
    srPrepareBanks(data, sources);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project)));
    const std::vector<std::string> places = {data + "/Library/BankA", data + "/Current", project};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool made = true;
        for (const std::string& place : places) {
            fsw_handle h = FSW_NO_FILE;
            std::string path;
            made = made && fsw_createTemporary(&h, &path, (place + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), "") == FSW_OK;
        }
        ::_exit(made ? 0 : 1);  // (killed while it copied: nothing cleaned up)
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<fsw_handle> live(places.size(), FSW_NO_FILE);
    std::vector<std::string> liveNames(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        std::string path;
        ASSERT_EQ(fsw_createTemporary(&live[i], &path, (places[i] + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), ""),
                  FSW_OK);
        liveNames[i] = fsw_leafOf(path);
    }
    (void)MMSFUNC::recoverAtStart(folders);
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places[i]);
        const QStringList left = QDir(QString::fromStdString(places[i]))
                                     .entryList({QString::fromLatin1(FSW_COPY_TEMPORARY_STEM) + "*"},
                                                QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left, QStringList{QString::fromStdString(liveNames[i])});
        (void)fsw_close(&live[i]);
        EXPECT_EQ(fsw_deleteFile((places[i] + "/" + liveNames[i]).c_str()), FSW_OK);
    }
}

// A kept file the set-aside cannot move - the banks on another file system
// with the copy into Recovery failing (a full disk there), every rename
// under the bank refused, Recovery on another file system with room for
// the record alone - stays in the bank as it was: the start's own sweep
// never takes it (its original name holds another file), the record still
// leaves (the store works again), and the lines and the note say where it
// stays. Every start tries again; the first that can moves it, and then
// nothing stays.
TEST_F(StartRecoveryTest, AKeptFileTheSetAsideCannotMoveStaysWhereItWasAndIsNeverSwept)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string item = bank("Lib One.qzp");
    const std::string kept = bank(FILECACHE::makeAsideName("Lib One.qzp").c_str());
    const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    const std::string users = "the user's Lib One" + std::string(6000, '.');
    FILECACHE::ContentId content;
    ASSERT_TRUE(srWrite(top + "/put.qzp", "the project's Lib One"));
    ASSERT_TRUE(FILECACHE::contentIdOf(top + "/put.qzp", &content));
    // A copy of a file larger than a block fails: the disk has one free.
    struct OneFreeBlock {
        static void onStep(void* context, std::uint32_t step, unsigned kind, const char* path)
        {
            auto* plan = static_cast<fsw_faultPlan*>(context);
            struct stat st {};
            if (kind == FSW_STEP_COPY && ::stat(path, &st) == 0 && st.st_size > 4096) {
                plan->failAt = step;
            }
        }
    };
    const struct {
        const char* name;
        std::function<void(fsw_faultPlan*)> fault;
    } cases[] = {
        {"the banks on another file system, Recovery's disk full",
         [&](fsw_faultPlan* plan) {
             plan->mountPoint = data + "/Library";
             fsw_failEveryStepUnder(plan, data + "/Recovery", FSW_STEP_COPY, FSW_E_DISK_FULL);
         }},
        {"every rename under the bank refused",
         [&](fsw_faultPlan* plan) {
             fsw_failEveryStepUnder(plan, data + "/Library/BankA", FSW_STEP_RENAME, FSW_E_ACCESS_DENIED);
         }},
        {"Recovery on another file system with one free block",
         [&](fsw_faultPlan* plan) {
             plan->mountPoint = data + "/Recovery";
             plan->onStep = &OneFreeBlock::onStep;
             plan->context = plan;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srPrepareBanks(data, sources);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        // A store whose new item the user edited since: neither finished
        // nor taken back, its kept item set aside.
        ASSERT_TRUE(srWrite(item, "edited since"));
        ASSERT_TRUE(srWrite(kept, users));
        ASSERT_TRUE(srWrite(store, "SWAP 2\n" + srSwapLine(item, kept, content.toText()) + "\nend\n"));
        srStampRecord(store);
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "the first start" : "the next start, the fault still there");
            fsw_faultPlan plan;
            c.fault(&plan);
            MMSFUNC::StartRecovery recovery;
            {
                FswFaultScope scope(&plan);
                recovery = MMSFUNC::recoverAtStart(editorStart());
            }
            EXPECT_EQ(srRead(kept), users);
            EXPECT_EQ(srRead(item), "edited since");
            EXPECT_FALSE(srExists(store));
            EXPECT_EQ(recovery.keptInPlace, QStringList{QString::fromStdString(kept)});
            ASSERT_EQ(recovery.setAside.size(), 1);
            const std::string folder = recovery.setAside.first().toStdString();
            ASSERT_EQ(recovery.told.size(), 2) << recovery.told.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(recovery.told[0].toStdString(),
                      "[E] MMSFUNC::recoverAtStart - the library store that a crash cut short could not be finished "
                      "or taken back: it is set aside in \"" + folder +
                          "\", but 1 file stays where it was");
            EXPECT_EQ(recovery.told[1].toStdString(),
                      "[E] MMSFUNC::recoverAtStart - a file the library store kept could not be moved to its "
                      "set-aside folder: it stays as \"" + kept + "\"");
            const std::string note = srRead(folder + "/Read me.txt");
            EXPECT_NE(note.find("kept/Library/BankA/Lib One.qzp   is not here: it could not be moved, and stays as "
                                "Library/BankA/" + fsw_leafOf(kept)),
                      std::string::npos)
                << note;
            EXPECT_FALSE(srExists(folder + "/kept/Library/BankA/Lib One.qzp"));
        }
        // The store works again meanwhile. A record that cannot be read (a
        // later store's, cut by a crash) takes any aside name it finds, but
        // not the one the set-aside holds.
        {
            FileSwap swap(store);
            swap.put(bank("Other.qzp"), sources + "/New.qzp");
            EXPECT_EQ(swap.commit(), 0u);
            ASSERT_TRUE(srWrite(store, "SWAP 2\nfile cut"));
            fsw_faultPlan plan;
            c.fault(&plan);
            MMSFUNC::StartRecovery recovery;
            {
                FswFaultScope scope(&plan);
                recovery = MMSFUNC::recoverAtStart(editorStart());
            }
            EXPECT_EQ(recovery.setAside.size(), 2);
            EXPECT_EQ(recovery.keptInPlace, QStringList{QString::fromStdString(kept)});
            EXPECT_EQ(srRead(kept), users);
            EXPECT_FALSE(srExists(store));
        }
        // The first start without the fault moves it; then nothing stays.
        const MMSFUNC::StartRecovery moved = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(moved.keptInPlace.isEmpty());
        ASSERT_EQ(moved.setAside.size(), 1);
        EXPECT_EQ(moved.told.size(), 1);
        EXPECT_EQ(srRead(moved.setAside.first().toStdString() + "/kept/Library/BankA/Lib One.qzp"), users);
        EXPECT_FALSE(srExists(kept));
        const faultsweep::Tree now = faultsweep::readTree(data);
        const MMSFUNC::StartRecovery again = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(again.told.isEmpty());
        EXPECT_EQ(faultsweep::readTree(data), now);
    }
}

// The start killed at every step of setting a change aside (and of the
// recovery before it), then started again: the change is set aside whole,
// once, with every file it kept - never half in place, never twice, no copy
// cut short left in Recovery - and the start after the kill tells of it
// (the killed one died before it told), also with the banks on a file
// system of their own (their files are copied into Recovery).
TEST_F(StartRecoveryTest, ASetAsideKilledAtEveryStepIsCompletedAndToldByTheNextStart)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string item = bank("Lib One.qzp");
    const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    for (const bool banksApart : {false, true}) {
        SCOPED_TRACE(banksApart ? "the banks on a file system of their own" : "one file system");
        crashsweep::Operation op;
        op.name = "set-aside";
        op.roots = {data};
        op.prefix = data;
        op.mountPoint = banksApart ? data + "/Library" : std::string();
        op.prepare = [&] {
            srPrepareBanks(data, sources);
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
            ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
            const std::string kept = bank("Lib One.qzp.0123456789abcdef.replaced");
            const std::string other = data + "/Current/CurrentBackupFile.bup.fedcba9876543210.replaced";
            ASSERT_TRUE(srWrite(item, "the project's Lib One"));
            ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
            ASSERT_TRUE(srWrite(other, "memory before"));
            ASSERT_TRUE(srWrite(store, "SWAP 2\n" + srSwapLine(item, kept) + "\n" +
                                           srSwapLine(data + "/Current/CurrentBackupFile.bup", other) + "\nen"));
            srStampRecord(store);
        };
        op.run = [&] { return MMSFUNC::recoverAtStart(editorStart()).setAside.size() == 1 ? 0u : 0x80000000u; };
        std::uint32_t killedAt = 0;
        std::vector<std::uint32_t> untold;
        op.meanwhile = [&](std::uint32_t step) { killedAt = step; };
        op.restart = [&] {
            fsw_faultPlan apart;
            apart.kinds = 0;
            apart.mountPoint = op.mountPoint;
            FswFaultScope scope(banksApart ? &apart : nullptr);
            const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(editorStart());
            if (killedAt != 0 && recovery.told.size() != 1) {
                untold.push_back(killedAt);
            }
        };
        const crashsweep::Outcome out = crashsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report();
        EXPECT_GT(out.steps, 8u);
        EXPECT_EQ(out.after, out.steps);
        EXPECT_TRUE(untold.empty()) << "killed at these steps, the next start told nothing: "
                                    << ::testing::PrintToString(untold);
    }
}

// An unpack record whose end a power loss filled with zero bytes (the
// file's size reached the disk before its last data): the unfinished tail
// is left out and the rest read, so the start takes the unpack back: a
// whole record refused for its tail would keep the user's files aside at
// every start.
TEST_F(StartRecoveryTest, AnUnpackRecordWhoseEndIsZeroBytesIsRead)
{
    const std::string destination = top + "/drive/out";
    const std::string user = destination + "/top.txt";
    const std::string kept = destination + "/" + FILECACHE::makeAsideName("top.txt");
    const struct {
        const char* name;
        std::string tail;  // after the record's last whole line
    } cases[] = {
        {"zero bytes after a whole line", std::string(512, '\0')},
        {"zero bytes over half a line", "entry %2Ftm" + std::string(300, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srRemoveTree(top + "/drive");
        srRemoveTree(data);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        ASSERT_TRUE(srWrite(user, "the user's top"));
        std::string path;
        {
            FILECACHE::UnpackRecord record;
            ASSERT_TRUE(record.begin(records, destination));
            ASSERT_TRUE(record.append("entry " + FILECACHE::encodeRecordPath(user)));
            ASSERT_EQ(::rename(user.c_str(), kept.c_str()), 0);
            ASSERT_TRUE(record.append(srSwapLine(user, kept)));
            ASSERT_TRUE(srWrite(user, "the archive's top"));
            const QStringList names = QDir(QString::fromStdString(records)).entryList({"*.unpack"}, QDir::Files);
            ASSERT_EQ(names.size(), 1);
            path = records + "/" + names.first().toStdString();
        }  // (the process dies: the record stays)
        {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_EQ(f.write(c.tail.data(), static_cast<qint64>(c.tail.size())), static_cast<qint64>(c.tail.size()));
        }
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(recovery.whole) << recovery.failed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(recovery.setAside.isEmpty());
        EXPECT_EQ(srRead(user), "the user's top");
        EXPECT_FALSE(srExists(kept));
        EXPECT_FALSE(srExists(path));
    }
}

// A file system without locks (flock answering ENOLCK, a share without a
// lock service): a library store, an unpack and an extraction's record each
// run without their lock, and no lock file is left; the start after them
// finds nothing to do. Such a file system answers every lock with ENOLCK,
// which must read as "no locks here", not as a lock that cannot be taken.
TEST_F(StartRecoveryTest, RunsOnAFileSystemWithoutLocksGoOnAndLeaveNoLockFile)
{
    if (!fsw_setLockRefusal(top.c_str(), ENOLCK)) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    struct End {
        ~End() { (void)fsw_setLockRefusal(nullptr, 0); }
    } end;
    srPrepareBanks(data, sources);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
    ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
    const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    FileSwap swap(store);
    swap.put(bank("Lib One.qzp"), sources + "/Lib One.qzp");
    EXPECT_EQ(swap.commit(), 0u);
    EXPECT_EQ(srRead(bank("Lib One.qzp")), "the project's Lib One, other bytes");
    {
        FILECACHE::UnpackRecord unpack;
        ASSERT_TRUE(unpack.begin(records, top + "/drive/out"));
        EXPECT_TRUE(unpack.close());
    }
    {
        MMSFUNC::Extraction::setRecordFolder(QString::fromStdString(records));
        MMSFUNC::Extraction::RecordFile extraction;
        ASSERT_TRUE(extraction.open());
        MMSFUNC::Extraction::Record record;
        record.destination = QString::fromStdString(top + "/out");
        record.anchor = QString::fromStdString(top);
        record.staging = QString::fromStdString(top + "/.out.extract-AbCdEfGhIjKl");
        record.mark = MMSFUNC::Extraction::markPathOf(record.anchor, record.staging);
        ASSERT_TRUE(extraction.write(record));
        EXPECT_TRUE(extraction.remove());
    }
    const QStringList locks = QDir(QString::fromStdString(data))
                                  .entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden) +
                              QDir(QString::fromStdString(records))
                                  .entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(locks.isEmpty()) << locks.join(QLatin1Char(' ')).toStdString();
    const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(editorStart());
    EXPECT_TRUE(recovery.whole);
    EXPECT_TRUE(QDir(QString::fromStdString(records))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// A project load that still runs holds its lock (here: this process, as a
// second editor's start meets the first editor's load): the start leaves
// its record, its staging folder and the data folders alone - also before
// the load has written its record. Once the load is gone, the next start
// takes the record up and the stale staging folder goes. The lock is what
// tells a live load from a dead one: taking up the live one would undo it
// under its feet and delete the files it staged.
TEST_F(StartRecoveryTest, AProjectLoadThatStillRunsIsLeftToItself)
{
    const std::string record = data + "/" + MMSFUNC::ProjectFile::kLoadRecordName;
    const std::string staging = data + "/.projectStaging-0123";
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "its record written" : "before its record");
        srPrepareBanks(data, sources);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        ASSERT_TRUE(srWrite(staging + "/new0/A01.qzs", "scene of the project"));
        if (recorded) {
            // The swap half done: the live scene stepped aside into staging.
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(staging + "/old0")));
            ASSERT_EQ(::rename((data + "/SceneList/BankA/A01.qzs").c_str(), (staging + "/old0/A01.qzs").c_str()), 0);
            ASSERT_TRUE(srWrite(record, "SWAP\n" + data + "/SceneList/BankA/A01.qzs\t" + staging + "/old0/A01.qzs\n"));
        }
        fsw_lock* running = nullptr;
        ASSERT_EQ(fsw_lockFile(&running, MMSFUNC::ProjectFile::loadLockPath(data).c_str(), true), FSW_OK);
        const faultsweep::Tree before = faultsweep::readTree(data);
        const MMSFUNC::StartRecovery live = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_EQ(faultsweep::readTree(data), before);
        EXPECT_TRUE(live.setAside.isEmpty());
        EXPECT_TRUE(live.held.contains(QString::fromStdString(data)));
        fsw_unlockFile(running, false);  // (the load's process ends)
        const MMSFUNC::StartRecovery after = MMSFUNC::recoverAtStart(editorStart());
        EXPECT_TRUE(after.whole);
        EXPECT_FALSE(srExists(staging));
        EXPECT_FALSE(srExists(record));
        EXPECT_FALSE(srExists(MMSFUNC::ProjectFile::loadLockPath(data)));
        EXPECT_EQ(srRead(data + "/SceneList/BankA/A01.qzs"), "scene before");
    }
}

// A change of the data folders that begins while another editor's start
// runs (here a library store, at each file step of a start that sets an
// unreadable record aside and sweeps the banks): the start holds the
// records' locks from its first step to its last, so the store cannot
// begin (it is refused with nothing changed) - or, had it begun, the start
// would have to leave what it keeps. Never does the start take, put back or
// delete the store's kept version of the user's item.
TEST_F(StartRecoveryTest, AChangeThatBeginsWhileTheStartRunsKeepsItsKeptFile)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string item = bank("Lib One.qzp");
    const std::string kept = bank(FILECACHE::makeAsideName("Lib One.qzp").c_str());
    const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
    const std::string save = data + "/" + MMSFUNC::ProjectFile::kSaveRecordName;
    const auto lay = [&] {
        srRemoveTree(data);
        ASSERT_TRUE(srWrite(item, "the user's Lib One"));
        ASSERT_TRUE(srWrite(bank("Other.qzp"), "the user's Other"));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
        // A save's record a crash cut: the start sets it aside (its steps).
        ASSERT_TRUE(srWrite(save, "SWAP 2\nfile cut"));
        srStampRecord(save);
    };
    lay();
    fsw_faultPlan counting;
    {
        FswFaultScope scope(&counting);
        (void)MMSFUNC::recoverAtStart(editorStart());
    }
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 4u);
    struct Store {
        std::uint32_t at = 0;
        std::string item, kept, record;
        fsw_lock* lock = nullptr;
        bool began = false;
        static void onStep(void* context, std::uint32_t step, unsigned, const char*)
        {
            auto* self = static_cast<Store*>(context);
            if (step != self->at || self->began || self->lock != nullptr) {
                return;
            }
            // The store takes its record's lock before anything else (as
            // FileSwap::reserve does); refused, it changes nothing.
            if (fsw_lockFile(&self->lock, FileSwap::lockPathOf(self->record).c_str(), true) != FSW_OK) {
                self->lock = nullptr;
                return;
            }
            self->began = true;
            const FswFaultExemptScope itsOwnSteps;
            // Half way: the user's item stepped aside, the new one beside
            // its place, the record whole.
            (void)::rename(self->item.c_str(), self->kept.c_str());
            (void)srWrite(self->item + FileSwap::kPartSuffix, "the store's Lib One");
            (void)srWrite(self->record, "SWAP 2\n" + srSwapLine(self->item, self->kept) + "\nend\n");
        }
    };
    std::vector<std::uint32_t> lost;
    for (std::uint32_t n = 1; n <= steps; ++n) {
        SCOPED_TRACE("a store begins at step " + std::to_string(n));
        lay();
        Store begins;
        begins.at = n;
        begins.item = item;
        begins.kept = kept;
        begins.record = store;
        fsw_faultPlan plan;
        plan.onStep = &Store::onStep;
        plan.context = &begins;
        {
            FswFaultScope scope(&plan);
            (void)MMSFUNC::recoverAtStart(editorStart());
        }
        if (begins.began) {
            if (srRead(kept) != "the user's Lib One" || srRead(item + FileSwap::kPartSuffix) != "the store's Lib One" ||
                srExists(item)) {
                lost.push_back(n);
            }
        } else {
            EXPECT_EQ(srRead(item), "the user's Lib One");
            EXPECT_FALSE(srExists(store));
        }
        fsw_unlockFile(begins.lock, true);
    }
    EXPECT_TRUE(lost.empty()) << "the store's kept or new item was taken, put back or deleted when it began at "
                                 "these steps of the start: "
                              << ::testing::PrintToString(lost);
}

// The start's removal of a stale load staging folder runs under the load's
// lock: at each of its file steps a load that begins (takes that lock) is
// refused, so that no load's fresh staging folder is emptied under it.
TEST_F(StartRecoveryTest, AStaleStagingFolderGoesUnderTheLoadsLock)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string staging = data + "/.projectStaging-0123";
    const auto lay = [&] {
        srRemoveTree(data);
        ASSERT_TRUE(srWrite(staging + "/new0/A01.qzs", "scene of a load that died"));
        ASSERT_TRUE(srWrite(staging + "/new1/Lib.qzp", "item of a load that died"));
    };
    lay();
    struct Load {
        std::string lock;
        std::vector<std::uint32_t> began;
        static void onStep(void* context, std::uint32_t step, unsigned, const char*)
        {
            auto* self = static_cast<Load*>(context);
            fsw_lock* lock = nullptr;
            if (fsw_lockFile(&lock, self->lock.c_str(), true) == FSW_OK) {
                self->began.push_back(step);
                fsw_unlockFile(lock, false);
            }
        }
    } load;
    load.lock = MMSFUNC::ProjectFile::loadLockPath(data);
    fsw_faultPlan plan;
    plan.onStep = &Load::onStep;
    plan.context = &load;
    {
        FswFaultScope scope(&plan);
        (void)MMSFUNC::ProjectFile::removeStaleFiles(data, std::string());
    }
    EXPECT_GT(plan.steps.load(), 2u);
    EXPECT_FALSE(srExists(staging));
    EXPECT_TRUE(load.began.empty()) << "a load could begin at these steps of the removal: "
                                    << ::testing::PrintToString(load.began);
}

// A set-aside that can move none of the kept files (their folders cannot be
// made in Recovery: a full disk) and cannot write its note again: the note
// never says that the files are there (it says what the set-aside was to
// do), the start says that the note could not be written, and it is not
// whole. The next start, the disk free again, moves them, writes the note
// and is whole.
TEST_F(StartRecoveryTest, ASetAsideWhoseNoteCannotBeWrittenNeverClaimsItsFilesAndSaysSo)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    FILECACHE::ContentId content;
    ASSERT_TRUE(srWrite(top + "/put.qzp", "the project's Lib One"));
    ASSERT_TRUE(FILECACHE::contentIdOf(top + "/put.qzp", &content));
    // The lines name the set-aside folder whole, in the temporary folder as
    // it comes and in a data folder whose path is long (about 130
    // characters, as deep as a set-aside's kept files may lie below it).
    const std::string filler(top.size() + 6 < 130 ? 130 - top.size() - 6 : 1, 'f');
    for (const std::string& root : {top + "/data", top + "/" + filler + "/data"}) {
        SCOPED_TRACE(root);
        data = root;
        const std::string item = bank("Lib One.qzp");
        const std::string kept = bank(FILECACHE::makeAsideName("Lib One.qzp").c_str());
        const std::string store = data + "/" + MMSFUNC::ProjectFolders::kLibraryStoreRecordName;
        const struct {
            const char* name;
            std::string record;
        } cases[] = {
            {"a record that reads (its item edited since)",
             "SWAP 2\n" + srSwapLine(item, kept, content.toText()) + "\nend\n"},
            {"a record that cannot be read", "SWAP 2\nfile cut"},
        };
        struct FullDisk {
            std::uint32_t notes = 0;
            fsw_faultPlan* plan = nullptr;
            static void onStep(void* context, std::uint32_t step, unsigned kind, const char* path)
            {
                auto* self = static_cast<FullDisk*>(context);
                const std::string p = path != nullptr ? path : "";
                const bool kept = kind == FSW_STEP_DIRECTORY && p.find("/kept") != std::string::npos;
                const bool note = kind == FSW_STEP_CREATE && p.find("/Read me.txt.") != std::string::npos &&
                                  ++self->notes > 1;
                if (kept || note) {
                    self->plan->failAt = step;
                }
            }
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            srRemoveTree(data);
            ASSERT_TRUE(srWrite(item, "edited since"));
            ASSERT_TRUE(srWrite(kept, "the user's Lib One"));
            ASSERT_TRUE(srWrite(store, c.record));
            srStampRecord(store);
            fsw_faultPlan plan;
            FullDisk full;
            full.plan = &plan;
            plan.onStep = &FullDisk::onStep;
            plan.context = &full;
            plan.code = FSW_E_DISK_FULL;
            MMSFUNC::StartRecovery recovery;
            {
                FswFaultScope scope(&plan);
                recovery = MMSFUNC::recoverAtStart(editorStart());
            }
            ASSERT_EQ(recovery.setAside.size(), 1);
            const std::string folder = recovery.setAside.first().toStdString();
            EXPECT_EQ(srRead(kept), "the user's Lib One");
            EXPECT_EQ(recovery.keptInPlace, QStringList{QString::fromStdString(kept)});
            EXPECT_FALSE(recovery.whole) << "the start said whole while a kept file stays in the bank";
            EXPECT_NE(recovery.found & MMSFUNC::ProjectFile::kRecoveryIncomplete, 0u);
            const std::string note = srRead(folder + "/Read me.txt");
            EXPECT_EQ(note.find("came along"), std::string::npos) << note;
            EXPECT_EQ(note.find("Everything it kept is here"), std::string::npos) << note;
            const QString told = recovery.told.join(QLatin1Char('\n'));
            EXPECT_TRUE(told.contains(QStringLiteral("\"Read me.txt\" of \"") + QString::fromStdString(folder) +
                                      QStringLiteral("\" could not be written")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("it is set aside in \"") + QString::fromStdString(folder) +
                                      QStringLiteral("\", but 1 file stays where it was")))
                << told.toStdString();
            // The Log screen's row names the folder whole below the data folder.
            const QString leaf = QString::fromStdString(folder.substr(folder.rfind('/') + 1));
            EXPECT_TRUE(recovery.toldRows.contains(QStringLiteral("Set aside in Recovery/") + leaf))
                << recovery.toldRows.join(QLatin1Char('\n')).toStdString();

            const MMSFUNC::StartRecovery freed = MMSFUNC::recoverAtStart(editorStart());
            EXPECT_TRUE(freed.whole) << freed.told.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(freed.keptInPlace.isEmpty());
            EXPECT_EQ(srRead(folder + "/kept/Library/BankA/Lib One.qzp"), "the user's Lib One");
            EXPECT_FALSE(srExists(kept));
            const std::string written = srRead(folder + "/Read me.txt");
            EXPECT_NE(written.find("kept/Library/BankA/Lib One.qzp   from Library/BankA/"), std::string::npos)
                << written;
            EXPECT_EQ(written.find("is not here"), std::string::npos) << written;
        }
    }
}

}  // namespace
