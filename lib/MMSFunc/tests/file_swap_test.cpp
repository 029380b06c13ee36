// The swap of several files as one (FileSwap): a failure or a crash at
// every step leaves every old file or every new one, through the journal
// of put-aside files; the new files take the modes of those they replace;
// records written by earlier versions are still taken up.
#include "mmsf_FileSwap.h"

#include "fcache_AsideJournal.h"
#include "fsw.h"
#include "fsw_faultinject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <map>
#include <string>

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
