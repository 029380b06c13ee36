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
        std::string where;
        ASSERT_TRUE(FILECACHE::setRecordAside(recovery, record, &where));
        EXPECT_EQ(QFileInfo(QString::fromStdString(where)).path().toStdString(), recovery);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(where)).fileName().endsWith(QStringLiteral(" project extraction")));
        std::map<std::string, std::string> files = fcusTestFiles(where);
        const std::string note = files["Read me.txt"];
        files.erase("Read me.txt");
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
            EXPECT_FALSE(FILECACHE::setRecordAside(recovery, record, &where));
        }
        ASSERT_FALSE(where.empty());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(record.record)));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(where + "/.pending")));
        std::vector<std::string> done;
        if (byStart) {
            FILECACHE::finishPendingSetAsides(recovery, &done);
            EXPECT_EQ(done, std::vector<std::string>{where});
        } else {
            std::string again;
            EXPECT_TRUE(FILECACHE::setRecordAside(recovery, record, &again));
            EXPECT_EQ(again, where);
        }
        std::map<std::string, std::string> files = fcusTestFiles(where);
        EXPECT_EQ(files.erase("Read me.txt"), 1u);
        EXPECT_EQ(files, whole());
        expectDriveLeft();
        EXPECT_EQ(QDir(QString::fromStdString(recovery)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }
}

}  // namespace
