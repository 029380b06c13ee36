// The intent records of multi-file operations (a load's folder swap, a
// library store, a save under another name): written through a new
// temporary file beside the record and renamed into place.
#include "mmsf_FileSwap.h"

#include "fsw.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList rfNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A link another account planted where a record's temporary file was made
// of old, pointing at a file of the user's: neither half of a record's
// write goes through it, and the record lands.
TEST(IntentRecord, ALinkAtTheOldTemporaryNameIsNeverWrittenThrough)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("the user's own file"), 19);
    }
    const std::string record = dir.filePath(QStringLiteral("ProjectLoad.journal")).toStdString();
    ASSERT_TRUE(QFile::link(victim, QString::fromStdString(record + ".tmp")));
    ASSERT_EQ(MMSFUNC::mmsfWriteRecord(record, "SWAP\na\tb\n"), 0u);
    EXPECT_EQ(MMSFUNC::mmsfReadRecord(record), "SWAP\na\tb\n");
    MMSFUNC::StagedRecord staged;
    ASSERT_EQ(MMSFUNC::mmsfStageRecord(record, "DONE\na\tb\n", &staged), 0u);
    EXPECT_NE(staged.path, record + ".tmp");
    ASSERT_EQ(MMSFUNC::mmsfPlaceRecord(&staged, record), 0u);
    EXPECT_EQ(MMSFUNC::mmsfReadRecord(record), "DONE\na\tb\n");
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(rfNames(dir.path()), (QStringList{"ProjectLoad.journal", "ProjectLoad.journal.tmp"}));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("ProjectLoad.journal.tmp"))).isSymLink());
}

// A record's temporary file that a process left when it died before the
// rename goes at the next start, and with the next write of the record;
// one whose writer still holds it (another editor writing its record, up
// to the moment it is renamed into place) is left by both, and lands.
TEST(IntentRecord, TemporaryFilesOfRecordsGoOnlyOnceTheirWriterIsGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string record = dir.filePath(QStringLiteral("LibraryStore.journal")).toStdString();
    for (const bool byRecovery : {true, false}) {
        SCOPED_TRACE(byRecovery ? "start" : "next write");
        // A writer that dies with its record staged.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MMSFUNC::StagedRecord staged;
            ::_exit(MMSFUNC::mmsfStageRecord(record, "SWAP\n", &staged) == 0u ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(rfNames(dir.path()).size(), 1);
        // A writer that still goes.
        MMSFUNC::StagedRecord live;
        ASSERT_EQ(MMSFUNC::mmsfStageRecord(record, "DONE\nlive\n", &live), 0u);
        const QString liveName = QFileInfo(QString::fromStdString(live.path)).fileName();
        if (byRecovery) {
            EXPECT_EQ(MMSFUNC::FileSwap::recover(record), MMSFUNC::FileSwap::kNothing);
        } else {
            ASSERT_EQ(MMSFUNC::mmsfWriteRecord(record, "DONE\n"), 0u);
            ASSERT_TRUE(QFile::remove(QString::fromStdString(record)));
        }
        EXPECT_EQ(rfNames(dir.path()), QStringList{liveName});
        ASSERT_EQ(MMSFUNC::mmsfPlaceRecord(&live, record), 0u);
        EXPECT_EQ(MMSFUNC::mmsfReadRecord(record), "DONE\nlive\n");
        EXPECT_EQ(rfNames(dir.path()), QStringList{"LibraryStore.journal"});
        ASSERT_TRUE(QFile::remove(QString::fromStdString(record)));
    }
}

}  // namespace
