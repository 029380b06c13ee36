// Setting aside a record that cannot be settled (fcache_UnsettledRecord.h):
// the record, its kept files (by their own names, under their paths below
// the change's folder), its new files and its own folders move into one
// folder of the recovery folder, its marks go, and nothing is deleted - also
// for a kept file on another file system (copied, then its name there
// goes), and when the set-aside stops half-way (its plan completes it, in
// the same folder, never a second one).
#include "fcache_UnsettledRecord.h"

#include "fcache_AsideJournal.h"
#include "fsw.h"
#include "fsw_faultinject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

bool fcusTestWrite(const std::string& path, const std::string& text)
{
    (void)QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Every file below folder with its bytes.
std::map<std::string, std::string> fcusTestFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(folder));
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[base.relativeFilePath(path).toStdString()] =
            f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
    }
    return files;
}

class UnsettledRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        top = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        data = top + "/data";
        recovery = data + "/Recovery";
        drive = top + "/drive";
        // A change into drive/out: the user's file it kept, a new file not
        // yet in place, its private folder, its mark, its record.
        ASSERT_TRUE(fcusTestWrite(drive + "/out/sub/" + FILECACHE::makeAsideName("a.txt"), "the user's a"));
        ASSERT_TRUE(fcusTestWrite(drive + "/out/sub/a.txt", "edited since"));
        ASSERT_TRUE(fcusTestWrite(drive + "/out/b.txt.part", "the new b"));
        ASSERT_TRUE(fcusTestWrite(drive + "/.out.extract-AbCdEfGhIjKl/files/b.txt", "the new b"));
        ASSERT_TRUE(fcusTestWrite(drive + "/out/.here", ""));
        ASSERT_TRUE(fcusTestWrite(data + "/.extractions/AbCdEfGhIjKl.extract", "the record"));
        record.operation = "project extraction";
        record.record = data + "/.extractions/AbCdEfGhIjKl.extract";
        record.root = drive + "/out";
        record.kept = {drive + "/out/sub/" + QDir(QString::fromStdString(drive + "/out/sub"))
                                                  .entryList({QStringLiteral("*.replaced")}, QDir::Files)
                                                  .first()
                                                  .toStdString()};
        record.unplaced = {drive + "/out/b.txt.part"};
        record.folders = {drive + "/.out.extract-AbCdEfGhIjKl"};
        record.marks = {drive + "/out/.here"};
    }

    // What a whole set-aside leaves in its folder (but the note).
    static std::map<std::string, std::string> whole()
    {
        return {{"AbCdEfGhIjKl.extract", "the record"},
                {"kept/sub/a.txt", "the user's a"},
                {"new/b.txt.part", "the new b"},
                {".out.extract-AbCdEfGhIjKl/files/b.txt", "the new b"}};
    }
    // What stays in the user's folder.
    void expectDriveLeft() const
    {
        EXPECT_EQ(fcusTestFiles(drive), (std::map<std::string, std::string>{{"out/sub/a.txt", "edited since"}}));
    }

    QTemporaryDir dir;
    std::string top;
    std::string data;
    std::string recovery;
    std::string drive;
    FILECACHE::UnsettledRecord record;
};

// The drive on a file system of its own (the fault plan's stand-in mount
// point): its files are copied, then their names there go; its private
// folder, which no rename can move there, is copied whole by no one and
// stays where it is - named in the note.
TEST_F(UnsettledRecordTest, EverythingMovesIntoOneFolderAlsoFromAnotherFileSystem)
{
    for (const bool otherFileSystem : {false, true}) {
        SCOPED_TRACE(otherFileSystem ? "the drive on a file system of its own" : "one file system");
        if (otherFileSystem) {
            if (!fsw_faultInjectionAvailable()) {
                GTEST_SKIP() << "fault injection is compiled out";
            }
            QDir(QString::fromStdString(drive)).removeRecursively();
            QDir(QString::fromStdString(data)).removeRecursively();
            SetUp();
        }
        fsw_faultPlan plan;
        plan.mountPoint = drive;
        FswFaultScope scope(otherFileSystem ? &plan : nullptr);
        FILECACHE::SetAsideOutcome outcome;
        ASSERT_TRUE(FILECACHE::setRecordAside(recovery, record, &outcome));
        const std::string where = outcome.folder;
        EXPECT_TRUE(outcome.stays.empty());
        EXPECT_EQ(outcome.leftAcross,
                  otherFileSystem ? std::vector<std::string>{drive + "/.out.extract-AbCdEfGhIjKl"}
                                  : std::vector<std::string>{});
        EXPECT_EQ(QFileInfo(QString::fromStdString(where)).path().toStdString(), recovery);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(where)).fileName().endsWith(QStringLiteral(" project extraction")));
        std::map<std::string, std::string> files = fcusTestFiles(where);
        const std::string note = files["Read me.txt"];
        files.erase("Read me.txt");
        // (the plan stays until the start has told the set-aside)
        EXPECT_EQ(files.erase(".pending"), 1u);
        std::map<std::string, std::string> expected = whole();
        if (otherFileSystem) {
            expected.erase(".out.extract-AbCdEfGhIjKl/files/b.txt");
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(drive + "/.out.extract-AbCdEfGhIjKl/files/b.txt")));
        } else {
            expectDriveLeft();
        }
        EXPECT_EQ(files, expected);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(record.record)));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(drive + "/out/.here")));
        EXPECT_NE(note.find("kept/sub/a.txt   from " + drive + "/out/sub/a.txt."), std::string::npos) << note;
        EXPECT_NE(note.find("AbCdEfGhIjKl.extract   from .extractions/AbCdEfGhIjKl.extract"), std::string::npos)
            << note;
        EXPECT_NE(note.find("Everything it kept is here: nothing of it was deleted."), std::string::npos) << note;
        if (otherFileSystem) {
            EXPECT_NE(note.find(".out.extract-AbCdEfGhIjKl   is not here: it lies on another file system, and stays "
                                "as " + drive + "/.out.extract-AbCdEfGhIjKl"),
                      std::string::npos)
                << note;
        }
        // The set-aside is told: its plan goes.
        FILECACHE::closeSetAside(outcome);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(where + "/.pending")));
    }
}

// The record's move fails (every step from it on): the files moved so far
// are in the folder, the record stays, and the plan stays beside them. The
// next start completes that plan in the same folder; a second set-aside of
// the same record goes on in it, never in a second one.
TEST_F(UnsettledRecordTest, ASetAsideCutShortIsCompletedInItsOwnFolder)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    for (const bool byStart : {true, false}) {
        SCOPED_TRACE(byStart ? "the next start" : "a second set-aside");
        QDir(QString::fromStdString(drive)).removeRecursively();
        QDir(QString::fromStdString(data)).removeRecursively();
        SetUp();
        std::string where;
        {
            fsw_faultPlan plan;
            fsw_failEveryStepUnder(&plan, data + "/.extractions", FSW_STEP_ALL, 0x80000005u);
            FswFaultScope scope(&plan);
            FILECACHE::SetAsideOutcome cut;
            EXPECT_FALSE(FILECACHE::setRecordAside(recovery, record, &cut));
            where = cut.folder;
        }
        ASSERT_FALSE(where.empty());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(record.record)));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(where + "/.pending")));
        if (byStart) {
            std::vector<FILECACHE::SetAsideOutcome> done;
            FILECACHE::finishPendingSetAsides(recovery, &done);
            ASSERT_EQ(done.size(), 1u);
            EXPECT_EQ(done.front().folder, where);
            EXPECT_EQ(done.front().operation, "project extraction");
        } else {
            FILECACHE::SetAsideOutcome again;
            EXPECT_TRUE(FILECACHE::setRecordAside(recovery, record, &again));
            EXPECT_EQ(again.folder, where);
        }
        std::map<std::string, std::string> files = fcusTestFiles(where);
        EXPECT_EQ(files.erase("Read me.txt"), 1u);
        EXPECT_EQ(files.erase(".pending"), 1u);
        EXPECT_EQ(files, whole());
        expectDriveLeft();
        EXPECT_EQ(QDir(QString::fromStdString(recovery)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }
}

// A kept file the set-aside cannot move - its rename refused, or the drive
// on a file system of its own with the copy into the recovery folder
// failing (a full disk there) - stays where it was, whole: the record still
// moves (the operation works again), the outcome and the note name the
// file and where it stays, and the plan stays so that a later run tries
// again (telling the set-aside does not end it). The next run without the
// fault moves it, and the note says everything is there.
TEST_F(UnsettledRecordTest, AFileThatCannotBeMovedStaysWhereItWasNamedUntilALaterRunMovesIt)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const struct {
        const char* name;
        std::function<void(fsw_faultPlan*)> fault;
    } cases[] = {
        {"its rename refused",
         [this](fsw_faultPlan* plan) { fsw_failEveryStepUnder(plan, drive + "/out/sub", FSW_STEP_RENAME, 0x80000005u); }},
        {"the drive on another file system, the recovery folder's disk full",
         [this](fsw_faultPlan* plan) {
             plan->mountPoint = drive;
             fsw_failEveryStepUnder(plan, recovery, FSW_STEP_COPY, 0x80000014u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(drive)).removeRecursively();
        QDir(QString::fromStdString(data)).removeRecursively();
        SetUp();
        record.unplaced.clear();  // (its kept file alone, then the record)
        record.folders.clear();
        const std::string kept = record.kept.front();
        FILECACHE::SetAsideOutcome outcome;
        {
            fsw_faultPlan plan;
            c.fault(&plan);
            FswFaultScope scope(&plan);
            EXPECT_TRUE(FILECACHE::setRecordAside(recovery, record, &outcome));
        }
        EXPECT_TRUE(outcome.recordMoved);
        EXPECT_EQ(outcome.stays, std::vector<std::string>{kept});
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(record.record)));
        QFile still(QString::fromStdString(kept));
        ASSERT_TRUE(still.open(QIODevice::ReadOnly));
        EXPECT_EQ(still.readAll(), QByteArray("the user's a"));
        std::map<std::string, std::string> files = fcusTestFiles(outcome.folder);
        const std::string note = files["Read me.txt"];
        EXPECT_EQ(note.find("Everything it kept is here"), std::string::npos) << note;
        EXPECT_NE(note.find("1 of its files could not be moved here"), std::string::npos) << note;
        EXPECT_NE(note.find("kept/sub/a.txt   is not here: it could not be moved, and stays as " + kept),
                  std::string::npos)
            << note;
        EXPECT_EQ(files.count("kept/sub/a.txt"), 0u);
        // Told, the plan stays: the next run tries again.
        FILECACHE::closeSetAside(outcome);
        std::vector<FILECACHE::SetAsideOutcome> done;
        FILECACHE::finishPendingSetAsides(recovery, &done);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_TRUE(done.front().stays.empty());
        files = fcusTestFiles(outcome.folder);
        EXPECT_EQ(files["kept/sub/a.txt"], "the user's a");
        EXPECT_NE(files["Read me.txt"].find("Everything it kept is here"), std::string::npos) << files["Read me.txt"];
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(kept)));
        FILECACHE::closeSetAside(done.front());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(outcome.folder + "/.pending")));
    }
}

// The drive, on a file system of its own, taken away while the set-aside
// copies from it: after the copy of the kept file, before its name there
// went. The copy in the recovery folder is whole; the original stays on
// the drive (named: the drive is away), as do the files not yet copied;
// nothing is kept twice for good: once the drive is back, the next run
// deletes the original the copy holds, copies the rest, and what a copy
// that a crash cut short left in the recovery folder goes.
TEST_F(UnsettledRecordTest, ADriveTakenAwayMidwayIsCompletedOnceItIsBack)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    struct Unplug {
        std::string kept;
        std::string drive;
        bool done = false;
        static void onStep(void* context, std::uint32_t, unsigned kind, const char* path)
        {
            auto* self = static_cast<Unplug*>(context);
            if (kind == FSW_STEP_DELETE && path == self->kept && !self->done) {
                self->done = true;
                ASSERT_EQ(::rename(self->drive.c_str(), (self->drive + "-away").c_str()), 0);
            }
        }
    } unplug;
    unplug.kept = record.kept.front();
    unplug.drive = drive;
    FILECACHE::SetAsideOutcome outcome;
    {
        fsw_faultPlan plan;
        plan.mountPoint = drive;
        plan.onStep = &Unplug::onStep;
        plan.context = &unplug;
        FswFaultScope scope(&plan);
        EXPECT_TRUE(FILECACHE::setRecordAside(recovery, record, &outcome));
    }
    ASSERT_TRUE(unplug.done);
    EXPECT_TRUE(outcome.recordMoved);
    EXPECT_EQ(outcome.stays, (std::vector<std::string>{unplug.kept, drive + "/out/b.txt.part",
                                                       drive + "/.out.extract-AbCdEfGhIjKl"}));
    std::map<std::string, std::string> files = fcusTestFiles(outcome.folder);
    EXPECT_EQ(files["kept/sub/a.txt"], "the user's a");
    const std::string note = files["Read me.txt"];
    EXPECT_NE(note.find("kept/sub/a.txt   from " + unplug.kept +
                        " (on a drive that is away now: its name there goes once it is back)"),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("new/b.txt.part   is not here: it stays as " + drive +
                        "/out/b.txt.part, on a drive that is away now"),
              std::string::npos)
        << note;
    FILECACHE::closeSetAside(outcome);
    // A copy that a crash cut short in the recovery folder, its writer gone.
    ASSERT_TRUE(fcusTestWrite(outcome.folder + "/kept/sub/" + FSW_COPY_TEMPORARY_STEM + "AbCdEfGhIjKl", "the us"));
    ASSERT_EQ(::rename((drive + "-away").c_str(), drive.c_str()), 0);
    std::vector<FILECACHE::SetAsideOutcome> done;
    {
        fsw_faultPlan plan;
        plan.mountPoint = drive;
        FswFaultScope scope(&plan);
        FILECACHE::finishPendingSetAsides(recovery, &done);
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done.front().stays.empty());
    files = fcusTestFiles(outcome.folder);
    EXPECT_EQ(files.erase("Read me.txt"), 1u);
    EXPECT_EQ(files.erase(".pending"), 1u);
    std::map<std::string, std::string> expected = whole();
    expected.erase(".out.extract-AbCdEfGhIjKl/files/b.txt");  // (a folder on another file system stays)
    EXPECT_EQ(files, expected);
    EXPECT_EQ(fcusTestFiles(drive), (std::map<std::string, std::string>{
                                        {"out/sub/a.txt", "edited since"},
                                        {".out.extract-AbCdEfGhIjKl/files/b.txt", "the new b"}}));
}

// A damaged file of a bank that a change replaced (kept aside under its
// aside name until the change's record says done) is set aside, never
// deleted: into the folder the record names in Recovery, under its
// original's path below the data folder, beside a note that says why and
// where it came from (also from another file system: copied, then its name
// there goes). When it cannot be moved (the rename refused, Recovery no
// folder), it stays under its aside name and nothing is left in Recovery.
// Run again (a start after a power cut), it repeats what is missing and
// changes nothing else.
TEST_F(UnsettledRecordTest, ADamagedFileIsSetAsideWithItsNoteOrStaysUnderItsAsideName)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    const std::string scene = data + "/SceneList/BankA/0123456789ABCDEF0123456789ABCDEF.qzs";
    const std::string kept = scene + ".0123456789abcdef.replaced";
    const std::time_t when = 1767225660;  // (local time names the folder)
    const struct {
        const char* name;
        std::function<void(fsw_faultPlan*)> fault;
        bool moved;
    } cases[] = {
        {"on one file system", [](fsw_faultPlan*) {}, true},
        {"Recovery on another file system", [&](fsw_faultPlan* plan) { plan->mountPoint = recovery; }, true},
        {"the rename refused",
         [&](fsw_faultPlan* plan) {
             fsw_failEveryStepUnder(plan, data + "/SceneList", FSW_STEP_RENAME, FSW_E_ACCESS_DENIED);
         },
         false},
        {"a file named Recovery", [&](fsw_faultPlan*) { ASSERT_TRUE(fcusTestWrite(recovery, "the user's")); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(recovery)).removeRecursively();
        (void)QFile::remove(QString::fromStdString(recovery));
        ASSERT_TRUE(fcusTestWrite(kept, std::string(1000, 'x') + " cut"));
        const std::string folder = FILECACHE::damagedSetAsideFolder(recovery, "scene store", when);
        EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).fileName().toStdString().substr(19), " scene store");
        fsw_faultPlan plan;
        c.fault(&plan);
        FILECACHE::SetAsideOutcome outcome;
        bool moved = false;
        {
            FswFaultScope scope(&plan);
            moved = FILECACHE::finishDamagedSetAside(folder, "scene store", data, {{kept, scene}},
                                                     "the file of SCENE #A05 is cut short or damaged.", &outcome);
        }
        EXPECT_EQ(moved, c.moved);
        if (!c.moved) {
            EXPECT_EQ(fcusTestFiles(data + "/SceneList").size(), 1u);
            EXPECT_TRUE(QFile::exists(QString::fromStdString(kept)));
            EXPECT_EQ(outcome.stays, std::vector<std::string>{scene});
            EXPECT_TRUE(outcome.folder.empty());
            const QFileInfo left(QString::fromStdString(recovery));
            EXPECT_TRUE(!left.isDir() || QDir(left.filePath()).isEmpty());
            continue;
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
        EXPECT_TRUE(outcome.stays.empty());
        EXPECT_TRUE(outcome.noteWritten);
        EXPECT_EQ(outcome.folder, folder);
        const std::map<std::string, std::string> files = fcusTestFiles(folder);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files.at("kept/SceneList/BankA/0123456789ABCDEF0123456789ABCDEF.qzs"),
                  std::string(1000, 'x') + " cut");
        const std::string note = files.at("Read me.txt");
        EXPECT_NE(note.find("the file of SCENE #A05 is cut short or damaged."), std::string::npos) << note;
        EXPECT_NE(note.find("kept/SceneList/BankA/0123456789ABCDEF0123456789ABCDEF.qzs   from "
                            "SceneList/BankA/0123456789ABCDEF0123456789ABCDEF.qzs"),
                  std::string::npos)
            << note;
        // Cut before its note: the next run writes it, and moves nothing else.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(folder + "/Read me.txt")));
        ASSERT_TRUE(fcusTestWrite(folder + "/Read me.txt.AbCdEfGhIjKl.tmp", "half a note"));
        EXPECT_TRUE(FILECACHE::finishDamagedSetAside(folder, "scene store", data, {{kept, scene}},
                                                     "the file of SCENE #A05 is cut short or damaged.", &outcome));
        EXPECT_EQ(fcusTestFiles(folder), files);
        EXPECT_EQ(outcome.folder, folder);
    }
}

// A damaged file that is in neither place (the change's recovery put it
// back) is left out: no folder is made for it, nor left in Recovery.
TEST_F(UnsettledRecordTest, ADamagedFileBackInItsPlaceLeavesNoFolder)
{
    const std::string scene = data + "/SceneList/BankA/0123456789ABCDEF0123456789ABCDEF.qzs";
    ASSERT_TRUE(fcusTestWrite(scene, "cut"));
    const std::string folder = FILECACHE::damagedSetAsideFolder(recovery, "selective load", 1767225660);
    FILECACHE::SetAsideOutcome outcome;
    EXPECT_TRUE(FILECACHE::finishDamagedSetAside(folder, "selective load", data,
                                                 {{scene + ".0123456789abcdef.replaced", scene}}, "why.", &outcome));
    EXPECT_TRUE(outcome.folder.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    EXPECT_EQ(fcusTestFiles(data + "/SceneList").size(), 1u);
}

}  // namespace
