// The journal of put-aside files: the one aside name, the record text, a
// change in one process held to "before or after" at every failing step,
// and a change cut short at every step taken back or finished from its
// record alone, also with its folder back on another drive (every inode
// new, other device numbers); the modes new files take; leftovers settled.
#include "fcache_AsideJournal.h"

#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_path.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    const std::string digest(64, 'a');
    const struct {
        std::string line;
        AsideJournal::Line read;
    } cases[] = {
        {"file %2Fs %2Ft 1 2 0 0 0 - - 12:" + digest, AsideJournal::Line::Taken},
        {"file %2Fs %2Ft 1 2 0 0 0 - - -", AsideJournal::Line::Taken},
        {"file - %2Ft 0 0 1 3 4 - %2Ft.0123456789abcdef.replaced 12:" + digest, AsideJournal::Line::Damaged},
        {"file %2Fs %2Ft 1 2 0 0 0 - - 12:" + digest.substr(1), AsideJournal::Line::Damaged},
        {"file %2Fs %2Ft 1 2 0 0 0 - - 12:" + std::string(64, 'A'), AsideJournal::Line::Damaged},
        {"file %2Fs %2Ft 1 2 0 0 0 - - 12", AsideJournal::Line::Damaged},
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

// The content a record knows a new file by: SHA-256 (the standard's test
// messages) and the size, as text and back.
TEST(AsideContentIds, DigestsAndTheirText)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.size());
        FILECACHE::Sha256 pieces;
        for (std::size_t at = 0; at < c.message.size(); at += 7) {
            pieces.add(c.message.data() + at, std::min<std::size_t>(7, c.message.size() - at));
        }
        FILECACHE::ContentId fromPieces;
        fromPieces.known = true;
        fromPieces.size = c.message.size();
        fromPieces.digest = pieces.finish();
        EXPECT_EQ(fromPieces.toText(), std::to_string(c.message.size()) + ":" + c.digest);
        const std::string path = dir.path().toStdString() + "/m";
        ajWrite(path, c.message);
        FILECACHE::ContentId ofFile;
        ASSERT_TRUE(FILECACHE::contentIdOf(path, &ofFile));
        EXPECT_EQ(ofFile, fromPieces);
        FILECACHE::ContentId read;
        ASSERT_TRUE(read.fromText(ofFile.toText()));
        EXPECT_EQ(read, ofFile);
    }
    FILECACHE::ContentId none;
    EXPECT_EQ(none.toText(), "-");
    EXPECT_FALSE(none.fromText("-"));
    EXPECT_FALSE(FILECACHE::contentIdOf(dir.path().toStdString() + "/missing", &none));
    EXPECT_FALSE(FILECACHE::contentIdOf(dir.path().toStdString(), &none));  // a folder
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

// The folder of a change that a crash cut short comes back on another
// drive: the same content, every inode new (a copy), and other device
// numbers in the record (rewritten, as a stick plugged into another port
// or a share mounted again gives). At every step, taken back or finished
// from the record alone: the folder ends exactly as before or as after,
// with nothing kept aside left.
TEST_F(AsideJournalTest, ACutChangeIsTakenUpOnItsFolderBackWithNewInodesAndDevices)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    prepare();
    const AjState before = ajStateOf(folder);
    fsw_faultPlan counting;
    counting.pathPrefix = folder;
    {
        AsideJournal journal;
        plan(journal);
        FswFaultScope scope(&counting);
        ASSERT_TRUE(journal.run(options()));
        ASSERT_TRUE(journal.finish());
    }
    const AjState after = ajStateOf(folder);
    const std::uint32_t steps = counting.steps.load();
    // The copy a drive's folder comes back as: the same names, bytes and
    // modes, every inode new.
    const auto comeBackAfresh = [this] {
        const QString from = QString::fromStdString(folder);
        const QString moved = from + ".old";
        ASSERT_TRUE(QDir().rename(from, moved));
        QDirIterator it(moved, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        std::vector<std::pair<std::string, mode_t>> modes;
        while (it.hasNext()) {
            const QString path = it.next();
            const std::string to = folder + "/" + QDir(moved).relativeFilePath(path).toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            if (S_ISDIR(st.st_mode)) {
                ASSERT_EQ(::mkdir(to.c_str(), 0700), 0);
            } else {
                ajWrite(to, ajRead(QFile::encodeName(path).toStdString()), 0600);
            }
            modes.emplace_back(to, st.st_mode & 07777);
        }
        for (const auto& m : modes) {
            ASSERT_EQ(::chmod(m.first.c_str(), m.second), 0);
        }
        (void)::chmod(QFile::encodeName(moved).constData(), 0755);
        QDirIterator all(moved, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            (void)::chmod(QFile::encodeName(all.next()).constData(), 0755);
        }
        ASSERT_TRUE(QDir(moved).removeRecursively());
    };
    // Other device numbers (and inodes nobody has) in every id of a line.
    const auto otherDevice = [](const std::string& line) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; split >> f;) {
            fields.push_back(f);
        }
        if (fields.size() >= 10 && fields[0] == "file") {
            for (const std::size_t i : {3u, 4u, 6u, 7u}) {
                fields[i] = fields[i] == "0" ? "0" : "77" + fields[i];
            }
        }
        std::string joined;
        for (const std::string& f : fields) {
            joined += (joined.empty() ? "" : " ") + f;
        }
        return joined;
    };
    int asBefore = 0;
    int asAfter = 0;
    for (std::uint32_t n = 1; n <= steps + 1; ++n) {
        SCOPED_TRACE("every step from " + std::to_string(n) + " on fails");
        prepare();
        AsideJournal journal;
        plan(journal);
        std::string record;
        journal.appendText(&record);
        bool ran = false;
        {
            fsw_faultPlan cut;
            cut.pathPrefix = folder;
            cut.failAt = n;
            cut.failAfter = true;
            FswFaultScope scope(&cut);
            ran = journal.run(options());  // (step steps + 1 never comes: the run is whole)
        }
        journal.forget();
        comeBackAfresh();
        AsideJournal read;
        std::istringstream lines(record);
        for (std::string line; std::getline(lines, line);) {
            ASSERT_EQ(read.readLine(otherDevice(line)), AsideJournal::Line::Taken) << line;
        }
        const AsideJournal::Recovery how;
        EXPECT_TRUE(ran ? read.rollForward(how) : read.rollBack(how));
        const AjState now = ajStateOf(folder);
        if (now == before) {
            ++asBefore;
        } else if (now == after) {
            ++asAfter;
        } else {
            ADD_FAILURE() << "neither before nor after:\n" << ajDescribe(now);
        }
    }
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asAfter, 0);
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

// The order of a change's steps as a power cut sees them (only what was
// flushed stays: a file's data through a flush of that file, a name through
// a flush of its folder): each new file's data is flushed before it takes
// its target's name, by a rename or, across file systems, by a copy whose
// own temporary is flushed before its rename; every folder whose entries
// changed is flushed before run answers (the caller marks the record done
// only then). Else a power cut after the record says done finds an empty
// or torn file where the change put its new one.
TEST_F(AsideJournalTest, EveryNewFileIsOnTheDiskBeforeItTakesItsNameAndBeforeRunAnswers)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "the folder on another file system" : "one file system");
        prepare();
        fsw_faultPlan trace;
        trace.record = true;
        if (across) {
            trace.mountPoint = folder;
        }
        AsideJournal journal;
        plan(journal);
        {
            FswFaultScope scope(&trace);
            ASSERT_TRUE(journal.run(options()));
        }
        ASSERT_TRUE(journal.finish());
        // Each step of the run as "<kind> <path>[ -> <other>]".
        std::vector<std::string> steps;
        for (const std::string& line : trace.log) {
            steps.push_back(line.substr(line.find(' ') + 1));
        }
        const auto at = [&steps](const std::string& step) {
            return static_cast<std::size_t>(std::find(steps.begin(), steps.end(), step) - steps.begin());
        };
        const std::string text = trace.logText();
        for (const char* name : {"made/made.qzs", "replaced.qzs"}) {
            const std::string staged = staging + "/" + std::string(name).substr(std::string(name).rfind('/') + 1);
            const std::string target = folder + "/" + name;
            if (!across) {
                const std::size_t rename = at("rename " + staged + " -> " + target);
                ASSERT_LT(rename, steps.size()) << text;
                EXPECT_LT(at("flush " + staged), rename) << name << " renamed before its data was flushed\n" << text;
                continue;
            }
            const std::size_t copy = at("copy " + staged + " -> " + target);
            ASSERT_LT(copy, steps.size()) << text;
            // The copy's temporary, flushed within the copy (the next step).
            ASSERT_LT(copy + 1, steps.size()) << text;
            EXPECT_EQ(steps[copy + 1].rfind("flush " + fsw_folderOf(target) + "/" + FSW_COPY_TEMPORARY_STEM, 0), 0u)
                << name << " copied into place before its data was flushed\n"
                << text;
        }
        // The folders whose entries changed, flushed after the last change
        // of their entries and before run answered.
        std::size_t lastChange = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].rfind("rename ", 0) == 0 || steps[i].rfind("copy ", 0) == 0 ||
                steps[i].rfind("delete ", 0) == 0) {
                lastChange = i;
            }
        }
        for (const std::string& changed : {folder, folder + "/made"}) {
            const auto flushed = std::find(steps.rbegin(), steps.rend(), "flush " + changed);
            ASSERT_NE(flushed, steps.rend()) << changed << " never flushed\n" << text;
            EXPECT_GT(static_cast<std::size_t>(steps.rend() - flushed - 1), lastChange) << changed << "\n" << text;
        }
        EXPECT_EQ(ajRead(folder + "/replaced.qzs"), "new replaced");
        EXPECT_EQ(ajRead(folder + "/made/made.qzs"), "new made");
    }
}

// A complete change finished from its record: its kept version goes only
// where what stands at the target is proven the new file the change put
// there (its recorded content), or holds the kept bytes themselves. A file
// a power cut emptied or tore, or one edited since, proves nothing: the
// kept version stays (the record's caller sets both aside), and the finish
// answers that it is not whole.
TEST_F(AsideJournalTest, AFinishDeletesAKeptVersionOnlyWhenItsSuccessorIsProven)
{
    const struct {
        const char* name;
        std::function<void(const std::string& target)> since;  // what happens to the new file
        bool kept;  // the kept version stays
    } cases[] = {
        {"the change's new file", [](const std::string&) {}, false},
        {"emptied by a power cut", [](const std::string& target) { ajWrite(target, ""); }, true},
        {"torn by a power cut", [](const std::string& target) { ajWrite(target, std::string(12, '\0')); }, true},
        {"edited since", [](const std::string& target) { ajWrite(target, "edited since"); }, true},
        {"the kept bytes again", [](const std::string& target) { ajWrite(target, "old"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const std::string target = folder + "/replaced.qzs";
        std::string record;
        std::string kept;
        {
            AsideJournal journal;
            ASSERT_EQ(journal.addFile(target, staging + "/replaced.qzs"), 0u);
            journal.appendText(&record);
            kept = journal.files().front().kept;
            ASSERT_TRUE(journal.run(options()));
            journal.forget();  // (a crash once the record was marked complete)
        }
        ASSERT_EQ(ajRead(kept), "old");
        (void)::chmod(target.c_str(), 0644);
        c.since(target);
        const std::string stands = ajRead(target);
        AsideJournal read;
        record.pop_back();
        ASSERT_EQ(read.readLine(record), AsideJournal::Line::Taken);
        EXPECT_EQ(read.rollForward(AsideJournal::Recovery()), !c.kept);
        EXPECT_EQ(::access(kept.c_str(), F_OK) == 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(ajRead(kept), "old");
        }
        EXPECT_EQ(ajRead(target), stands);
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
