// The swap of several files as one (FileSwap): a failure or a crash at
// every step leaves every old file or every new one, through the journal
// of put-aside files; the new files take the modes of those they replace;
// records written by earlier versions are still taken up.
#include "mmsf_FileSwap.h"
#include "mmsf_result.h"
#include "mmsf_test_support.h"

#include "dbgc_DataLogger.h"
#include "fcache_AsideJournal.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using MMSFUNC::FileSwap;

bool fsWrite(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
           (f.close(), ::chmod(path.c_str(), mode) == 0);
}

// Every file below folder with its bytes and mode; aside names by their
// original's name (their digits are random).
std::map<std::string, std::string> fsState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(folder));
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        std::string name = base.relativeFilePath(path).toStdString();
        std::string original;
        if (FILECACHE::isAsideName(name, &original)) {
            name = original + " (kept)";
        }
        struct stat st {};
        (void)::lstat(QFile::encodeName(path).constData(), &st);
        state[name] = (f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("?")) + " " +
                      std::to_string(st.st_mode & 0777);
    }
    return state;
}

class FileSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bank = dir.path().toStdString() + "/bank";
        sources = dir.path().toStdString() + "/sources";
        journal = dir.path().toStdString() + "/swap.journal";
    }

    // The bank before: a file the swap replaces (0640), one it removes,
    // one it leaves; the sources: a copy and a staged file it moves.
    void prepare()
    {
        QDir(QString::fromStdString(bank)).removeRecursively();
        QDir(QString::fromStdString(sources)).removeRecursively();
        QFile::remove(QString::fromStdString(journal));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bank)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sources)));
        ASSERT_TRUE(fsWrite(bank + "/A1.qzp", "old A1", 0640));
        ASSERT_TRUE(fsWrite(bank + "/A2.qzp", "old A2"));
        ASSERT_TRUE(fsWrite(bank + "/A3.qzp", "old A3"));
        ASSERT_TRUE(fsWrite(sources + "/A1.copy", "new A1", 0600));
        ASSERT_TRUE(fsWrite(sources + "/A4.staged", "new A4", 0600));
    }
    HResult swap()
    {
        FileSwap s(journal);
        // (a bank's swap names a file it replaces among those it removes)
        s.remove(bank + "/A1.qzp");
        s.put(bank + "/A1.qzp", sources + "/A1.copy");
        s.put(bank + "/A4.qzp", sources + "/A4.staged", true);
        s.remove(bank + "/A2.qzp");
        return s.commit();
    }

    QTemporaryDir dir;
    std::string bank;
    std::string sources;
    std::string journal;
};

// A failure at each step in turn, alone or with every later step (a disk
// that fails, or a crash: the next start recovers from the record): the bank
// ends with every old file or every new one, and nothing of the swap stays.
TEST_F(FileSwapTest, EveryFailedStepEndsWithEveryOldOrEveryNewFile)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    prepare();
    const auto before = fsState(bank);
    fsw_faultPlan counting;
    counting.pathPrefix = dir.path().toStdString();
    {
        FswFaultScope scope(&counting);
        ASSERT_EQ(swap(), 0u);
    }
    const auto after = fsState(bank);
    // The replaced file's mode stays; a new file has a new file's.
    EXPECT_EQ(after.at("A1.qzp"), "new A1 " + std::to_string(0640));
    const mode_t mask = fsw_currentUmask();
    EXPECT_EQ(after.at("A4.qzp"), "new A4 " + std::to_string(0666 & ~mask));
    EXPECT_EQ(after.count("A2.qzp"), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 8u);
    for (const bool failAfter : {false, true}) {
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((failAfter ? "from step " : "step ") + std::to_string(n));
            prepare();
            HResult r = 0;
            {
                fsw_faultPlan plan;
                plan.pathPrefix = counting.pathPrefix;
                plan.failAt = n;
                plan.failAfter = failAfter;
                FswFaultScope scope(&plan);
                r = swap();
            }
            const std::uint32_t found = FileSwap::recover(journal);
            EXPECT_EQ(found & FileSwap::kIncomplete, 0u);
            const auto now = fsState(bank);
            EXPECT_TRUE(now == before || now == after) << "result " << std::hex << r;
            if (r == 0) {
                EXPECT_EQ(now, after);
            }
            EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
        }
    }
}

// Records of the earlier version (targets only; the old file waiting as
// "<target>.swap", the copy as "<target>.part") are still taken up: an
// unmarked one undone, a marked one finished.
TEST_F(FileSwapTest, RecordsOfTheEarlierVersionAreStillTakenUp)
{
    const struct {
        const char* name;
        const char* record;
        bool swapFile;   // "<A1>.swap" holds the old file
        bool newInPlace; // the new file stands at A1
        const char* a1;  // A1 afterwards
        std::uint32_t found;
    } cases[] = {
        {"unmarked, old file aside", "SWAP\nP1 %s\n", true, true, "old A1", FileSwap::kUndone},
        {"unmarked, nothing moved yet", "SWAP\nP1 %s\n", false, false, "old A1", FileSwap::kUndone},
        {"marked, old file still aside", "DONE\nP1 %s\n", true, true, "new A1", FileSwap::kFinished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const std::string a1 = bank + "/A1.qzp";
        if (c.swapFile) {
            ASSERT_EQ(::rename(a1.c_str(), (a1 + ".swap").c_str()), 0);
        }
        if (c.newInPlace) {
            ASSERT_TRUE(fsWrite(a1, "new A1"));
        }
        ASSERT_TRUE(fsWrite(a1 + ".part", "half a copy"));
        char text[512];
        std::snprintf(text, sizeof text, c.record, a1.c_str());
        ASSERT_TRUE(fsWrite(journal, text));
        EXPECT_EQ(FileSwap::recover(journal), c.found);
        QFile f(QString::fromStdString(a1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.a1);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(a1 + ".swap")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(a1 + ".part")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    }
}

}  // namespace

namespace {

// The debug log's lines of FileSwap::commit since the logger began.
std::vector<std::string> fsCommitLines()
{
    std::vector<std::string> lines;
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_DEBUG); ++i) {
        DBGC::LogRecord record;
        if (logger.getRecord(DBGC::DBGC_RING_DEBUG, i, record) == 0 &&
            record.text.find("FileSwap::commit") != std::string::npos) {
            lines.push_back(record.text);
        }
    }
    return lines;
}

// Each refusal of a commit before any change answers its own code and
// writes its own line naming what refused it, and the bank stays as it
// was: another commit of the record runs, a record of an earlier commit
// stands, a source cannot be read whole, the record's lock cannot be taken,
// a folder stands at a target. A caller tells the user why from the code
// alone, so no two refusals may share one.
TEST_F(FileSwapTest, EachRefusalHasItsOwnCodeAndLine)
{
    const struct {
        const char* name;
        HResult code;
        const char* says;
    } cases[] = {
        {"another commit runs", MMSFUNC::MMSF_E_SWAP_BUSY, "runs (its lock is held)"},
        {"an earlier record stands", MMSFUNC::MMSF_E_SWAP_UNSETTLED, "that the start did not settle stands"},
        {"a source that is no file", MMSFUNC::MMSF_E_SWAP_SOURCE, "cannot be read whole"},
        {"a lock that cannot be made", MMSFUNC::MMSF_E_SWAP_LOCK, "cannot be taken"},
        {"a folder at a target", MMSFUNC::MMSF_E_SWAP_TARGET, "cannot be replaced"},
    };
    std::vector<HResult> codes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const MmsfTest::LogCapture log;
        ASSERT_EQ(log.result, 0u);
        fsw_lock* other = nullptr;
        const std::string code(c.name);
        if (code == "another commit runs") {
            ASSERT_EQ(fsw_lockFile(&other, FileSwap::lockPathOf(journal).c_str(), true), FSW_OK);
        } else if (code == "an earlier record stands") {
            ASSERT_TRUE(fsWrite(journal, "SWAP 2\nfile garbage\n"));
        } else if (code == "a source that is no file") {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(sources + "/A1.copy")));
            ASSERT_EQ(::mkfifo((sources + "/A1.copy").c_str(), 0600), 0);
        } else if (code == "a lock that cannot be made") {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(FileSwap::lockPathOf(journal))));
        } else {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(bank + "/A1.qzp")));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bank + "/A1.qzp")));
        }
        const auto before = fsState(bank);
        const auto began = std::chrono::steady_clock::now();
        const HResult r = swap();
        const auto waited = std::chrono::steady_clock::now() - began;
        fsw_unlockFile(other, true);
        EXPECT_EQ(r, c.code);
        if (other != nullptr) {
            // (a lock held throughout is waited for, within its bound, first)
            EXPECT_GE(waited, std::chrono::seconds(5));
        }
        codes.push_back(r);
        EXPECT_EQ(fsState(bank), before);
        const std::vector<std::string> lines = fsCommitLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("[E] FileSwap::commit - ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        QDir(QString::fromStdString(FileSwap::lockPathOf(journal))).removeRecursively();
        QFile::remove(QString::fromStdString(FileSwap::lockPathOf(journal)));
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::unique(codes.begin(), codes.end()), codes.end());
}

// Another process's start holds the record's lock a short while: a commit
// that begins meanwhile waits and then goes, rather than being refused. The
// holder lets go once the commit has met its lock (the commit opened the
// lock file), and the commit puts every new file in place with no refusal
// logged.
TEST_F(FileSwapTest, ACommitWaitsForALockHeldAShortWhile)
{
    prepare();
    const MmsfTest::LogCapture log;
    ASSERT_EQ(log.result, 0u);
    const std::string lockPath = FileSwap::lockPathOf(journal);
    fsw_lock* start = nullptr;
    ASSERT_EQ(fsw_lockFile(&start, lockPath.c_str(), true), FSW_OK);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, lockPath.c_str(), IN_OPEN), 0);
    bool met = false;
    std::thread holder([&] {
        // Until the commit opens the lock file (at most a minute, should it
        // never come), then the lock goes.
        pollfd one{watch, POLLIN, 0};
        met = ::poll(&one, 1, 60000) == 1;
        fsw_unlockFile(start, true);
    });
    const HResult r = swap();
    holder.join();
    (void)::close(watch);
    EXPECT_TRUE(met) << "the commit never looked at the lock";
    EXPECT_EQ(r, 0u);
    auto after = fsState(bank);
    EXPECT_EQ(after["A1.qzp"], "new A1 " + std::to_string(0640));
    EXPECT_EQ(after["A4.qzp"].rfind("new A4 ", 0), 0u);
    EXPECT_EQ(after.count("A2.qzp"), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    EXPECT_TRUE(fsCommitLines().empty());
}

// On a file system without locks (flock answering ENOLCK: a share without
// a lock service) a commit goes on without its lock and leaves no lock
// file: ENOLCK means the file system keeps no locks, not that the record is
// held.
TEST_F(FileSwapTest, AFileSystemWithoutLocksCommitsAndLeavesNoLockFile)
{
    if (!fsw_setLockRefusal(dir.path().toStdString().c_str(), ENOLCK)) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    struct End {
        ~End() { (void)fsw_setLockRefusal(nullptr, 0); }
    } end;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        prepare();
        EXPECT_EQ(swap(), 0u);
        EXPECT_EQ(fsState(bank).at("A1.qzp"), "new A1 " + std::to_string(0640));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(FileSwap::lockPathOf(journal))));
    }
}

}  // namespace

namespace {

// A swap whose targets hold a damaged file: A2 (cut short) is removed and
// A1 replaced, A2 marked damaged. The state is the bank and the recovery
// folder beside it.
class FileSwapDamagedTest : public FileSwapTest {
protected:
    void prepareDamaged()
    {
        prepare();
        QDir(QString::fromStdString(recovery())).removeRecursively();
        ASSERT_TRUE(fsWrite(bank + "/A2.qzp", "A2 cut sh"));
    }
    std::string recovery() const { return dir.path().toStdString() + "/Recovery"; }
    HResult swapDamaged(FILECACHE::SetAsideOutcome* outcome = nullptr)
    {
        FileSwap s(journal);
        s.put(bank + "/A1.qzp", sources + "/A1.copy");
        s.remove(bank + "/A2.qzp");
        s.markDamaged(bank + "/A2.qzp");
        MMSFUNC::DamagedSetAside aside;
        aside.recoveryFolder = recovery();
        aside.operation = "library store";
        aside.why = "the library item A2.qzp: it is cut short or damaged.";
        aside.when = 1767225660;
        s.setDamagedSetAside(aside);
        const HResult r = s.commit();
        if (outcome != nullptr) {
            *outcome = s.damagedOutcome();
        }
        return r;
    }
    std::map<std::string, std::string> state() const
    {
        std::map<std::string, std::string> both;
        for (const auto& file : fsState(bank)) {
            both["bank/" + file.first] = file.second;
        }
        for (const auto& file : fsState(recovery())) {
            both["Recovery/" + file.first] = file.second;
        }
        // (an empty set-aside folder is a state of its own)
        QDirIterator it(QString::fromStdString(recovery()), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            both["Recovery/" + QDir(QString::fromStdString(recovery())).relativeFilePath(it.next()).toStdString() +
                 "/"] = "";
        }
        return both;
    }
};

// The damaged file goes into "Recovery/<time> <operation>/kept/<path>"
// beside its Read me only once the record is marked done. A failure at
// each step in turn, alone or with every later one (the next start then
// recovers from the record), ends with the damaged file in its place and
// nothing in Recovery, or with the change whole and the damaged file in its
// set-aside folder with its note - never a place emptied, a set-aside
// folder without its note, or an empty one. A failure before the mark
// answers a failure; after it, the change answered 0.
TEST_F(FileSwapDamagedTest, EveryFailedStepLeavesTheDamagedFileInItsPlaceOrSetAsideWithItsNote)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    prepareDamaged();
    const auto before = state();
    fsw_faultPlan counting;
    counting.pathPrefix = dir.path().toStdString();
    FILECACHE::SetAsideOutcome outcome;
    {
        FswFaultScope scope(&counting);
        ASSERT_EQ(swapDamaged(&outcome), 0u);
    }
    const auto after = state();
    EXPECT_TRUE(outcome.stays.empty());
    EXPECT_TRUE(outcome.noteWritten);
    const std::string folder = "Recovery/" + QFileInfo(QString::fromStdString(outcome.folder)).fileName().toStdString();
    EXPECT_EQ(folder.substr(folder.size() - 14), " library store");
    EXPECT_EQ(after.count("bank/A2.qzp"), 0u);
    EXPECT_EQ(after.at(folder + "/kept/bank/A2.qzp"), "A2 cut sh " + std::to_string(0644));
    EXPECT_NE(after.at(folder + "/Read me.txt").find("the library item A2.qzp: it is cut short or damaged."),
              std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    const std::uint32_t steps = counting.steps.load();
    std::uint32_t asBefore = 0;
    std::uint32_t asAfter = 0;
    for (const bool failAfter : {false, true}) {
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((failAfter ? "from step " : "step ") + std::to_string(n));
            prepareDamaged();
            HResult r = 0;
            {
                fsw_faultPlan plan;
                plan.pathPrefix = counting.pathPrefix;
                plan.failAt = n;
                plan.failAfter = failAfter;
                FswFaultScope scope(&plan);
                r = swapDamaged();
            }
            const std::uint32_t found = FileSwap::recover(journal);
            EXPECT_EQ(found & FileSwap::kIncomplete, 0u);
            const auto now = state();
            EXPECT_TRUE(now == before || now == after) << "result " << std::hex << r;
            EXPECT_EQ(now == after, r == 0) << "result " << std::hex << r;
            asBefore += now == before ? 1 : 0;
            asAfter += now == after ? 1 : 0;
            EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
        }
    }
    EXPECT_GT(asBefore, 0u);
    EXPECT_GT(asAfter, 0u);
}

// A record marked done whose set-aside a crash cut at any point (the
// folder made, the file moved, the note half written) is finished by the
// start: the file in its set-aside folder, its note written once, the
// record gone. A record not marked done puts the damaged file back.
TEST_F(FileSwapDamagedTest, TheStartFinishesACutSetAsideOrPutsTheDamagedFileBack)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    // The record and the kept file as a run leaves them just after the
    // mark: failing every step from the first of the set-aside on keeps them.
    prepareDamaged();
    const auto before = state();
    ASSERT_EQ(swapDamaged(), 0u);
    const auto after = state();
    fsw_faultPlan counting;
    counting.pathPrefix = recovery();
    counting.record = true;
    prepareDamaged();
    {
        FswFaultScope scope(&counting);
        ASSERT_EQ(swapDamaged(), 0u);
    }
    const std::uint32_t asideSteps = counting.steps.load();
    ASSERT_GT(asideSteps, 2u) << counting.logText();
    for (std::uint32_t n = 1; n <= asideSteps + 1; ++n) {
        SCOPED_TRACE("the set-aside stopped before its step " + std::to_string(n));
        prepareDamaged();
        {
            fsw_faultPlan plan;
            plan.pathPrefix = recovery();
            plan.failAt = n;
            plan.failAfter = true;
            FswFaultScope scope(&plan);
            EXPECT_EQ(swapDamaged(), 0u);
        }
        // (a failing flush of the note's folder is no failure of the note)
        EXPECT_EQ(FileSwap::recover(journal) & FileSwap::kIncomplete, 0u);
        EXPECT_EQ(state(), after);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    }
    // Not marked done: the record of a run that stopped at its last file
    // step is taken back whole.
    prepareDamaged();
    {
        fsw_faultPlan plan;
        plan.pathPrefix = journal;
        plan.kinds = FSW_STEP_RENAME;
        plan.failAt = 2;  // (the renaming of the marked record)
        FswFaultScope scope(&plan);
        EXPECT_TRUE(hlib_failed(swapDamaged()));
    }
    (void)FileSwap::recover(journal);
    EXPECT_EQ(state(), before);
}

// The record of a swap of the version before damaged files were set aside
// through it ("DONE 2", the journal's lines alone) is still finished.
TEST_F(FileSwapTest, ARecordOfThePreviousVersionIsStillFinished)
{
    prepare();
    const std::string a1 = bank + "/A1.qzp";
    const std::string kept = a1 + ".0123456789abcdef.replaced";
    ASSERT_EQ(::rename(a1.c_str(), kept.c_str()), 0);
    ASSERT_TRUE(fsWrite(a1, "new A1"));
    FILECACHE::ContentId content;
    ASSERT_TRUE(FILECACHE::contentIdOf(a1, &content));
    ASSERT_TRUE(fsWrite(journal, "DONE 2\nfile " + FILECACHE::encodeRecordPath(a1 + ".part") + " " +
                                     FILECACHE::encodeRecordPath(a1) + " 0 0 1 0 0 - " +
                                     FILECACHE::encodeRecordPath(kept) + " " + content.toText() + "\nend\n"));
    EXPECT_EQ(FileSwap::recover(journal), FileSwap::kFinished);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
    EXPECT_EQ(fsState(bank).at("A1.qzp").rfind("new A1 ", 0), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
}

// A commit that meets the record's lock held sleeps until its holder lets
// go, without looking at the lock file again and again meanwhile (each
// look opens it): the holder sees the lock file opened at most three times
// while it holds it, however long that is.
TEST_F(FileSwapTest, AWaitForTheLockSleepsUntilItsHolderLetsGo)
{
    prepare();
    const std::string lockPath = FileSwap::lockPathOf(journal);
    fsw_lock* other = nullptr;
    ASSERT_EQ(fsw_lockFile(&other, lockPath.c_str(), true), FSW_OK);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, lockPath.c_str(), IN_OPEN), 0);
    int opens = 0;
    std::thread holder([&] {
        // From the commit's first look, some 300 ms of holding (a while
        // that a look every 20 ms would fill with opens), then the lock goes.
        pollfd one{watch, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool first = true;
        auto end = until;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&one, 1, static_cast<int>(std::max<long long>(left.count(), 1))) != 1) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            if (first && opens > 0) {
                first = false;
                end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            }
        }
        fsw_unlockFile(other, true);
    });
    const HResult r = swap();
    holder.join();
    (void)::close(watch);
    EXPECT_EQ(r, 0u);
    EXPECT_GE(opens, 1);
    EXPECT_LE(opens, 3) << "the wait looked at the lock file again and again";
}

// A caller that holds locks of its own waits for no other holder of the
// record: with no wait, a held lock refuses the commit at once, as busy,
// and nothing changes.
TEST_F(FileSwapTest, WithoutAWaitAHeldLockRefusesTheCommitAtOnce)
{
    prepare();
    const auto before = fsState(bank);
    fsw_lock* other = nullptr;
    ASSERT_EQ(fsw_lockFile(&other, FileSwap::lockPathOf(journal).c_str(), true), FSW_OK);
    FileSwap s(journal);
    s.setLockWait(std::chrono::milliseconds(0));
    s.put(bank + "/A1.qzp", sources + "/A1.copy");
    const auto began = std::chrono::steady_clock::now();
    const HResult r = s.commit();
    const auto waited = std::chrono::steady_clock::now() - began;
    fsw_unlockFile(other, true);
    EXPECT_EQ(r, MMSFUNC::MMSF_E_SWAP_BUSY);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(fsState(bank), before);
}

}  // namespace
