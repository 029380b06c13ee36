// The editor's own start (runEditor) takes up what a crash cut short before
// anything else opens: a library store's bank swap is taken back before the
// start dialog shows (the lists, the device control and the manager come
// after it), the banks' kept files are not swept away under it, and a cut
// extraction whose folder is away is told once and waits.

#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"

#include "editor_scene_support.h"

#include "fcache_AsideJournal.h"
#include "fcache_ContentId.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_ProjectFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

bool esrWrite(const QString& path, const QByteArray& bytes)
{
    (void)QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray esrRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

std::string esrField(const QString& path) { return FILECACHE::encodeRecordPath(QFile::encodeName(path).toStdString()); }

// A library store that a crash cut after it put the project's item over the
// user's one (kept aside beside it) and before its record was marked done;
// a project extraction cut while it put its files into a folder on a drive
// that is away now. The start dialog looks at the banks before anything
// else of the editor opens, and is closed: the editor ends there.
TEST(EditorStartRecovery, RunEditorTakesUpWhatACrashCutBeforeTheStartDialog)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString data = options.dataRoot;
    const QString bank = QDir(data).filePath(QStringLiteral("Library/BankA"));
    const QString item = QDir(bank).filePath(QStringLiteral("Lib One.qzp"));
    const QString kept = QDir(bank).filePath(
        QFile::decodeName(QByteArray::fromStdString(FILECACHE::makeAsideName("Lib One.qzp"))));
    const QString record = QDir(data).filePath(QString::fromLatin1(MMSFUNC::ProjectFolders::kLibraryStoreRecordName));
    ASSERT_TRUE(esrWrite(item, "the project's Lib One"));
    ASSERT_TRUE(esrWrite(kept, "the user's Lib One"));
    FILECACHE::ContentId content;
    ASSERT_TRUE(FILECACHE::contentIdOf(QFile::encodeName(item).toStdString(), &content));
    ASSERT_TRUE(esrWrite(record, QByteArray::fromStdString("SWAP 2\nfile " + esrField(item + ".part") + " " +
                                                          esrField(item) + " 0 0 1 0 0 - " + esrField(kept) + " " +
                                                          content.toText() + "\nend\n")));
    // The extraction: its record names a folder of a drive that is away.
    const QString records = QDir(data).filePath(QStringLiteral(".extractions"));
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
    const QString stick = QDir(QFileInfo(data).absolutePath()).filePath(QStringLiteral("stick"));
    MMSFUNC::Extraction::Record cut;
    cut.installing = true;
    cut.destination = stick;
    cut.anchor = stick;
    cut.staging = QDir(QFileInfo(stick).absolutePath()).filePath(QStringLiteral(".stick.extract-AbCdEfGhIjKl"));
    cut.mark = MMSFUNC::Extraction::markPathOf(cut.anchor, cut.staging);
    ASSERT_EQ(cut.journal.readLine("file " + esrField(cut.staging + "/files/Scene/BankA/One.qzs") + " " +
                                   esrField(stick + "/Scene/BankA/One.qzs") + " 0 0 0 0 0 - - -"),
              FILECACHE::AsideJournal::Line::Taken);
    const QString cutRecord = QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract"));
    ASSERT_TRUE(esrWrite(cutRecord, cut.toText()));

    QStringList messages;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        messages.clear();
        bool looked = false;
        options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
            looked = true;
            // The store is taken back: the user's item in its place, nothing
            // kept, no record (and the sweep of the banks deleted nothing).
            EXPECT_EQ(esrRead(item), QByteArray("the user's Lib One"));
            EXPECT_FALSE(QFileInfo::exists(kept));
            EXPECT_FALSE(QFileInfo::exists(record));
            // The extraction waits for its folder.
            EXPECT_TRUE(QFileInfo::exists(cutRecord));
            return false;
        };
        ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        (void)EditorScene::runAs("editor_start_recovery", options);
        EXPECT_TRUE(looked);
        // Told once, at the first start that finds the folder away.
        EXPECT_EQ(messages.size(), start == 0 ? 1 : 0) << messages.join(QLatin1Char('\n')).toStdString();
        if (!messages.isEmpty()) {
            EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(stick))) << messages.first().toStdString();
        }
    }
}

}  // namespace
