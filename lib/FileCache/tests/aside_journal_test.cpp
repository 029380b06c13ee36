// The journal of put-aside files: the one aside name, the record text, a
// change in one process held to "before or after" at every failing step,
// and a change cut short at every step taken back or finished from its
// record alone; the modes new files take; leftovers settled.
#include "fcache_AsideJournal.h"

#include "fsw.h"
#include "fsw_faultinject.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using FILECACHE::AsideJournal;

void ajWrite(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string ajRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry below folder: its bytes (or "<dir>") and mode. Aside names
// are listed by their original's name with " (kept)", so that two runs
// compare whatever random digits they drew.
using AjState = std::map<std::string, std::string>;

AjState ajStateOf(const std::string& folder)
{
    AjState state;
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(folder));
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        std::string name = base.relativeFilePath(QString::fromStdString(path)).toStdString();
        const std::size_t slash = name.rfind('/');
        std::string original;
        if (FILECACHE::isAsideName(name.substr(slash == std::string::npos ? 0 : slash + 1), &original)) {
            name = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + original + " (kept)";
        }
        state[name] = (S_ISDIR(st.st_mode) ? std::string("<dir>") : ajRead(path)) + " " +
                      std::to_string(st.st_mode & 07777);
    }
    return state;
}

std::string ajDescribe(const AjState& state)
{
    std::string text;
    for (const auto& entry : state) {
        text += entry.first + " = " + entry.second + "\n";
    }
    return text;
}

TEST(AsideNames, OneFormIsMadeAndRecognised)
{
    const struct {
        const char* name;
        bool aside;
        const char* original;
    } cases[] = {
        {"Alpha.qzs.0123456789abcdef.replaced", true, "Alpha.qzs"},
        {"a.0123456789abcdef.replaced", true, "a"},
        {".0123456789abcdef.replaced", false, ""},            // no original name
        {"Alpha.qzs.0123456789ABCDEF.replaced", false, ""},   // upper case
        {"Alpha.qzs.0123456789abcde.replaced", false, ""},    // a digit short
        {"Alpha.qzs0123456789abcdef.replaced", false, ""},    // no dot before the digits
        {"Alpha.qzs.0123456789abcdef.replace", false, ""},
        {"Alpha.qzs.replaced", false, ""},
        {"Alpha.qzs.swap", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string original;
        const bool aside = FILECACHE::isAsideName(c.name, &original);
        EXPECT_EQ(aside, c.aside);
        if (c.aside) {
            EXPECT_EQ(original, c.original);
        }
    }
    const std::string made = FILECACHE::makeAsideName("Show.qzs");
    std::string original;
    EXPECT_TRUE(FILECACHE::isAsideName(made, &original)) << made;
    EXPECT_EQ(original, "Show.qzs");
    EXPECT_NE(made, FILECACHE::makeAsideName("Show.qzs"));
    EXPECT_TRUE(FILECACHE::makeAsideName("").empty());
}

TEST(AsideRecordPaths, EncodeAndDecodeEveryByte)
{
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    for (const std::string& path : {std::string("/a b/c%d\n"), std::string("-"), all, std::string("x")}) {
        const std::string field = FILECACHE::encodeRecordPath(path);
        EXPECT_EQ(field.find_first_of(" \n\t"), std::string::npos);
        std::string back;
        ASSERT_TRUE(FILECACHE::decodeRecordPath(field, &back));
        EXPECT_EQ(back, path);
    }
    EXPECT_EQ(FILECACHE::encodeRecordPath(""), "-");
    std::string back = "x";
    EXPECT_TRUE(FILECACHE::decodeRecordPath("-", &back));
    EXPECT_TRUE(back.empty());
    for (const char* bad : {"", "%", "%4", "%G0", "a b", "%00", "a\tb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FILECACHE::decodeRecordPath(bad, &back));
    }
}

TEST(AsideRecordLines, EntriesReadBackAndDamageIsTold)
{
    const struct {
        const char* line;
        AsideJournal::Line read;
    } cases[] = {
        {"folder %2Fa%2Fb", AsideJournal::Line::Taken},
        {"file %2Fs %2Ft 1 2 0 0 0 - -", AsideJournal::Line::Taken},
        {"file %2Fs %2Ft 1 2 1 3 4 - %2Ft.0123456789abcdef.replaced", AsideJournal::Line::Taken},
        {"file - %2Ft 0 0 1 3 4 - %2Ft.0123456789abcdef.replaced", AsideJournal::Line::Taken},  // a removal
        {"file - %2Ft 0 0 0 0 0 - -", AsideJournal::Line::Damaged},   // removes nothing
        {"file %2Fs %2Ft 1 2 1 3 4 - -", AsideJournal::Line::Damaged},  // replaces, kept nowhere
        {"file %2Fs %2Ft 1 2 0 3 4 - %2Fk", AsideJournal::Line::Damaged},  // kept, replaces nothing
        {"file %2Fs %2Ft x 2 0 0 0 - -", AsideJournal::Line::Damaged},
        {"file %2Fs %2Ft 1 2 2 0 0 - -", AsideJournal::Line::Damaged},
        {"file %2Fs - 1 2 0 0 0 - -", AsideJournal::Line::Damaged},
        {"file %2Fs %2Ft 1 2 0 0 0 -", AsideJournal::Line::Damaged},
        {"folder", AsideJournal::Line::Damaged},
        {"folder -", AsideJournal::Line::Damaged},
        {"stage installing", AsideJournal::Line::Foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AsideJournal journal;
        EXPECT_EQ(journal.readLine(c.line), c.read);
    }
}

class AsideJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path().toStdString();
        folder = root + "/folder";
        staging = root + "/staging";
    }
    void TearDown() override
    {
        // Read-only files a test left go with the folder.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            (void)::chmod(QFile::encodeName(it.next()).constData(), 0755);
        }
    }

    // The folder before a change: a read-only file it replaces, a file it
    // removes, one it leaves; the staged new files.
    void prepare()
    {
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir(QString::fromStdString(staging)).removeRecursively();
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(staging.c_str(), 0700), 0);
        ajWrite(folder + "/replaced.qzs", "old", 0444);
        ajWrite(folder + "/removed.qzs", "gone", 0640);
        ajWrite(folder + "/other.qzs", "other");
        ajWrite(staging + "/replaced.qzs", "new replaced", 0600);
        ajWrite(staging + "/made.qzs", "new made", 0600);
    }

    // The change: a new folder with a new file, a file over the read-only
    // one, a removal.
    void plan(AsideJournal& journal)
    {
        journal.addFolder(folder + "/made");
        ASSERT_EQ(journal.addFile(folder + "/made/made.qzs", staging + "/made.qzs"), 0u);
        ASSERT_EQ(journal.addFile(folder + "/replaced.qzs", staging + "/replaced.qzs"), 0u);
        ASSERT_EQ(journal.addRemoval(folder + "/removed.qzs"), 0u);
    }

    static AsideJournal::RunOptions options()
    {
        AsideJournal::RunOptions o;
        o.takeTargetMode = true;
        return o;
    }

    std::string root;
    std::string folder;
    std::string staging;

private:
    QTemporaryDir m_dir;
};

// A failure injected at each step of a change in turn (that step alone, or
// every step from it on, as a disk that fails): the folder ends as before
// (the change failed) or as after (it succeeded), never in between; with
// every later step failing, the taking back fails too and the change's
// record takes it back at the next start.
TEST_F(AsideJournalTest, EveryFailedStepLeavesTheFolderBeforeOrAfter)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    prepare();
    const AjState before = ajStateOf(folder);
    fsw_faultPlan counting;
    counting.pathPrefix = folder;
    AjState after;
    {
        AsideJournal journal;
        plan(journal);
        FswFaultScope scope(&counting);
        ASSERT_TRUE(journal.run(options()));
        ASSERT_TRUE(journal.finish());
    }
    after = ajStateOf(folder);
    ASSERT_NE(after, before);
    EXPECT_EQ(after.count("replaced.qzs"), 1u);
    EXPECT_EQ(after.at("replaced.qzs"), "new replaced " + std::to_string(0444));
    EXPECT_EQ(after.count("removed.qzs"), 0u);
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 5u);
    for (const bool failAfter : {false, true}) {
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((failAfter ? "from step " : "step ") + std::to_string(n));
            prepare();
            AsideJournal journal;
            plan(journal);
            std::string record;
            journal.appendText(&record);
            bool ran = false;
            bool finished = false;
            {
                fsw_faultPlan plan;
                plan.pathPrefix = folder;
                plan.failAt = n;
                plan.failAfter = failAfter;
                FswFaultScope scope(&plan);
                ran = journal.run(options());
                finished = ran && journal.finish();
            }
            const AjState now = ajStateOf(folder);
            if (!failAfter) {
                if (!ran) {
                    EXPECT_EQ(now, before) << ajDescribe(now);
                } else if (finished) {
                    EXPECT_EQ(now, after) << ajDescribe(now);
                }
            }
            // The next start, from the record: taken back when the run
            // failed, finished when it ran.
            AsideJournal read;
            std::istringstream lines(record);
            for (std::string line; std::getline(lines, line);) {
                ASSERT_EQ(read.readLine(line), AsideJournal::Line::Taken) << line;
            }
            const AsideJournal::Recovery how;
            ASSERT_TRUE(ran ? read.rollForward(how) : read.rollBack(how));
            EXPECT_EQ(ajStateOf(folder), ran ? after : before) << ajDescribe(ajStateOf(folder));
            journal.forget();
        }
    }
}

// A new file takes the mode of the file it replaces, or a new file's (0666
// less the umask); a read-only new file stays read-only.
TEST_F(AsideJournalTest, NewFilesTakeTheModeOfWhatTheyReplace)
{
    const mode_t mask = ::umask(002);
    prepare();
    ajWrite(folder + "/shared.qzs", "old shared", 0640);
    ajWrite(staging + "/shared.qzs", "new shared", 0600);
    ajWrite(staging + "/locked.qzs", "locked", 0400);
    {
        AsideJournal journal;
        ASSERT_EQ(journal.addFile(folder + "/shared.qzs", staging + "/shared.qzs"), 0u);
        ASSERT_EQ(journal.addFile(folder + "/fresh.qzs", staging + "/made.qzs"), 0u);
        ASSERT_EQ(journal.addFile(folder + "/locked.qzs", staging + "/locked.qzs"), 0u);
        ASSERT_TRUE(journal.run(options()));
        ASSERT_TRUE(journal.finish());
    }
    (void)::umask(mask);
    const AjState now = ajStateOf(folder);
    EXPECT_EQ(now.at("shared.qzs"), "new shared " + std::to_string(0640));
    EXPECT_EQ(now.at("fresh.qzs"), "new made " + std::to_string(0664));
    EXPECT_EQ(now.at("locked.qzs"), "locked " + std::to_string(0444));
}

// A change that keeps no record keeps the replaced file by a second name:
// the target's name holds a file at every moment, and taking it back puts
// the old file under it again in one rename.
TEST_F(AsideJournalTest, ASecondNameKeepsTheTargetInPlace)
{
    prepare();
    const AjState before = ajStateOf(folder);
    struct stat original {};
    ASSERT_EQ(::lstat((folder + "/replaced.qzs").c_str(), &original), 0);
    {
        AsideJournal journal;
        ASSERT_EQ(journal.keepBeforeReplacing(folder + "/replaced.qzs"), 0u);
        struct stat kept {};
        ASSERT_EQ(::lstat((folder + "/replaced.qzs").c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, original.st_ino);
        EXPECT_EQ(kept.st_nlink, 2u);
        ASSERT_EQ(fsw_moveOver((staging + "/replaced.qzs").c_str(), (folder + "/replaced.qzs").c_str()), FSW_OK);
        journal.newFilePlaced(folder + "/replaced.qzs", true);
        journal.undo();
        EXPECT_TRUE(journal.undoWasWhole());
    }
    EXPECT_EQ(ajStateOf(folder), before) << ajDescribe(ajStateOf(folder));
    struct stat back {};
    ASSERT_EQ(::lstat((folder + "/replaced.qzs").c_str(), &back), 0);
    EXPECT_EQ(back.st_ino, original.st_ino);
    EXPECT_EQ(back.st_nlink, 1u);
}

// Taken back from a record, a file counts as the change's by its inode
// (or, where its id was not known when the record was written, any file
// but the one it replaced); a file someone else put there since, and its
// kept predecessor, stay.
TEST_F(AsideJournalTest, ARollBackTouchesOnlyWhatTheChangePutThere)
{
    prepare();
    const struct {
        const char* name;
        bool knownId;
        bool someoneElse;  // a file of someone else's stands at the target
        bool whole;
        const char* left;  // the target's content after the roll back
    } cases[] = {
        {"the change's file, known", true, false, true, "old"},
        {"the change's file, not known", false, false, true, "old"},
        {"someone else's file, known", true, true, false, "theirs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        (void)::unlink((root + "/elsewhere.qzs").c_str());
        std::string record;
        {
            AsideJournal journal;
            const HResult added = c.knownId ? journal.addFile(folder + "/replaced.qzs", staging + "/replaced.qzs")
                                            : journal.addFileStagedLater(folder + "/replaced.qzs",
                                                                         staging + "/replaced.qzs");
            ASSERT_EQ(added, 0u);
            journal.appendText(&record);
            ASSERT_TRUE(journal.run(options()));
            journal.forget();  // (a crash: no finish)
        }
        if (c.someoneElse) {
            // (the change's file lives on elsewhere: its inode is not given
            // to the new one)
            ASSERT_EQ(fsw_moveNoReplace((folder + "/replaced.qzs").c_str(), (root + "/elsewhere.qzs").c_str()),
                      FSW_OK);
            ajWrite(folder + "/replaced.qzs", "theirs");
        }
        AsideJournal read;
        ASSERT_FALSE(record.empty());
        ASSERT_EQ(record.back(), '\n') << "one line";
        record.pop_back();
        ASSERT_EQ(record.find('\n'), std::string::npos) << "one line";
        ASSERT_EQ(read.readLine(record), AsideJournal::Line::Taken);
        EXPECT_EQ(read.rollBack(AsideJournal::Recovery()), c.whole);
        EXPECT_EQ(ajRead(folder + "/replaced.qzs"), c.left);
        const AjState now = ajStateOf(folder);
        EXPECT_EQ(now.count("replaced.qzs (kept)"), c.whole ? 0u : 1u) << ajDescribe(now);
    }
}

// An aside name no record names: it goes beside a regular file under its
// original name, comes back where that name is free, and stays otherwise;
// names of another form, links and folders are none.
TEST_F(AsideJournalTest, LeftoverAsideNamesAreSettled)
{
    prepare();
    const std::string kept = folder + "/" + FILECACHE::makeAsideName("other.qzs");
    const std::string alone = folder + "/" + FILECACHE::makeAsideName("alone.qzs");
    const std::string toFolder = folder + "/" + FILECACHE::makeAsideName("made");
    const std::string link = folder + "/" + FILECACHE::makeAsideName("linked.qzs");
    ajWrite(kept, "old other");
    ajWrite(alone, "alone");
    ajWrite(toFolder, "folder's");
    ASSERT_EQ(::mkdir((folder + "/made").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("other.qzs", link.c_str()), 0);
    const struct {
        std::string path;
        FILECACHE::AsideLeftover outcome;
    } cases[] = {
        {kept, FILECACHE::AsideLeftover::Removed},
        {alone, FILECACHE::AsideLeftover::PutBack},
        {toFolder, FILECACHE::AsideLeftover::Stays},
        {link, FILECACHE::AsideLeftover::NotOne},
        {folder + "/other.qzs", FILECACHE::AsideLeftover::NotOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FILECACHE::resolveAsideLeftover(c.path), c.outcome);
    }
    EXPECT_EQ(ajRead(folder + "/other.qzs"), "other");
    EXPECT_EQ(ajRead(folder + "/alone.qzs"), "alone");
    EXPECT_EQ(ajRead(toFolder), "folder's");
    EXPECT_EQ(::access(kept.c_str(), F_OK), -1);
}

}  // namespace
