// The editor's own start (runEditor) takes up what a crash cut short before
// anything else opens: a library store's bank swap is taken back before the
// start dialog shows (the lists, the device control and the manager come
// after it), the banks' kept files are not swept away under it, and a cut
// extraction whose folder is away is told once and waits. A change it
// cannot settle is set aside with every file it kept, told in a message,
// in one line on the terminal and on the Log screen, and the operation
// works again; an unpack record whose end a power loss zeroed is read; a
// project load of another editor that still runs is left to it. A change
// of the manager's whose copy has become a link to its source is left
// alone, and told.

#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"

#include "editor_scene_support.h"

#include "Setting/Widget_LogListCell.h"
#include "ZorvanLibraryListFacade.h"
#include "dbgc_DataLogger.h"
#include "fcache_AsideJournal.h"
#include "fcache_ContentId.h"
#include "fcache_UnpackRecord.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "zv_operation_log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A library store of "Lib One.qzp" into bank A of the data root that a crash
// cut after it put the project's item over the user's one (kept aside beside
// it): the item, the kept item and the store's record, written. The record
// is whole with the project's item's content id (ended), else cut in its
// last line (a power loss), as it then stands in record.
struct EsrCutStore {
    QString item;
    QString kept;
    QString record;
    QByteArray recordText;
};

bool esrWriteCutStore(const QString& data, bool ended, EsrCutStore* out)
{
    const QString bank = QDir(data).filePath(QStringLiteral("Library/BankA"));
    out->item = QDir(bank).filePath(QStringLiteral("Lib One.qzp"));
    out->kept = QDir(bank).filePath(
        QFile::decodeName(QByteArray::fromStdString(FILECACHE::makeAsideName("Lib One.qzp"))));
    out->record = QDir(data).filePath(QString::fromLatin1(MMSFUNC::ProjectFolders::kLibraryStoreRecordName));
    if (!esrWrite(out->item, "the project's Lib One") || !esrWrite(out->kept, "the user's Lib One")) {
        return false;
    }
    std::string tail = " -\nen";
    if (ended) {
        FILECACHE::ContentId content;
        if (!FILECACHE::contentIdOf(QFile::encodeName(out->item).toStdString(), &content)) {
            return false;
        }
        tail = " " + content.toText() + "\nend\n";
    }
    out->recordText = QByteArray::fromStdString("SWAP 2\nfile " + esrField(out->item + ".part") + " " +
                                                esrField(out->item) + " 0 0 1 0 0 - " + esrField(out->kept) + tail);
    return esrWrite(out->record, out->recordText);
}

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
    EsrCutStore store;
    ASSERT_TRUE(esrWriteCutStore(data, true, &store));
    const QString& item = store.item;
    const QString& kept = store.kept;
    const QString& record = store.record;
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

// A move of the library and scene manager's to another drive that a crash
// cut short, whose destination has since become a link to its source: the
// start never takes the source (the only copy) for its copy's twin. It
// leaves both alone with the record, and says in a message that a change
// could not be finished or taken back, as it says of the recovery's.
TEST(EditorStartRecovery, AManagersMoveWhoseCopyIsALinkToItsSourceIsLeftAloneAndTold)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString data = options.dataRoot;
    const QString records = QDir(data).filePath(QStringLiteral(".extractions"));
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
    const QString shows = QDir(QFileInfo(data).absolutePath()).filePath(QStringLiteral("shows"));
    const QString source = QDir(shows).filePath(QStringLiteral("Set"));
    const QString stick = QDir(shows).filePath(QStringLiteral("Stick"));
    const QString destination = QDir(stick).filePath(QStringLiteral("Set"));
    ASSERT_TRUE(esrWrite(QDir(source).filePath(QStringLiteral("Opener.qzs")), "the only Opener"));
    ASSERT_TRUE(QDir().mkpath(stick));
    ASSERT_EQ(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()), 0);
    const QString record = QDir(records).filePath(QStringLiteral("LinkLinkLink.manager"));
    ASSERT_TRUE(esrWrite(record, QByteArray::fromStdString(
                                     "zorvan-manager-change 1\nchange move-tree\nsource " + esrField(source) +
                                     "\ndestination " + esrField(destination) + "\nstaging " +
                                     esrField(QDir(stick).filePath(QStringLiteral(".Set.copy-0000abcd"))) + "\nend\n")));
    QStringList messages;
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) { return false; };
    (void)EditorScene::runAs("editor_start_recovery", options);
    EXPECT_EQ(esrRead(QDir(source).filePath(QStringLiteral("Opener.qzs"))), QByteArray("the only Opener"));
    EXPECT_TRUE(QFileInfo(destination).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(record));
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("could not be finished or taken back")))
        << messages.first().toStdString();
}

// The terminal's lines (standard output and standard error) that hold needle.
std::vector<std::string> esrTerminalLines(const std::string& text, const std::string& needle)
{
    std::vector<std::string> lines;
    for (const std::string& line : EditorScene::textLines(text)) {
        if (line.find(needle) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A library store that a crash cut after it put the project's item over the
// user's one, its record then cut in its last line (a power loss): the
// start can neither finish it nor take it back. It sets the record and the
// user's item aside into "Recovery/<time> library store" of the data root,
// says so in a message, in one line on the terminal and, once the editor
// runs, on the Log screen; a library store in the running editor then
// works. The line must reach the terminal although the debug console (and
// with it the debug output) starts only later, and the record must leave
// its place, or every later library store is refused.
TEST(EditorStartRecovery, AChangeTheStartCannotSettleIsSetAsideToldAndTheStoreWorksAgain)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString data = options.dataRoot;
    EsrCutStore store;
    ASSERT_TRUE(esrWriteCutStore(data, false, &store));
    const QString& kept = store.kept;
    const QString& record = store.record;
    const QByteArray& cut = store.recordText;

    QStringList messages;
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    std::vector<std::string> logScreen;
    bool ran = false;
    HResult stored = 0x80000000u;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        logScreen = ZvTest::operationLogLinesWith("set aside");
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            ran = ready;
            if (ready) {
                ZORVAN::ZorvanLibraryList* list = ZORVAN::ZorvanLibraryListFacade().getLibraryList(0);
                MMSFUNC::ListItemHandle made;
                stored = list != nullptr ? list->storeChannelItem(&made, nullptr, "CH", 1, "Stored", nullptr,
                                                                  nullptr, nullptr, 0)
                                         : 0x80000000u;
            }
            EditorScene::closeAndQuit(gui);
        });
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    (void)EditorScene::runAs("editor_start_recovery", options);
    const std::string terminal =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << "the editor did not reach its working screens";

    // Set aside: the record and the user's item, by its own name.
    const QDir recovery(QDir(data).filePath(QStringLiteral("Recovery")));
    const QStringList folders = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1) << terminal;
    EXPECT_TRUE(folders.first().endsWith(QStringLiteral(" library store"))) << folders.first().toStdString();
    const QDir aside(recovery.filePath(folders.first()));
    EXPECT_EQ(esrRead(aside.filePath(QStringLiteral("LibraryStore.journal"))), cut);
    EXPECT_EQ(esrRead(aside.filePath(QStringLiteral("kept/Library/BankA/Lib One.qzp"))),
              QByteArray("the user's Lib One"));
    EXPECT_TRUE(QFileInfo::exists(aside.filePath(QStringLiteral("Read me.txt"))));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(QFileInfo::exists(kept));
    // Told: a message naming the folder, one line on the terminal, the same
    // line on the Log screen.
    const std::string where = aside.path().toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(aside.path()))) << messages.first().toStdString();
    const std::string line = "[E] MMSFUNC::recoverAtStart - the library store that a crash cut short could not be "
                             "finished or taken back: it is set aside, with every file it kept, in \"" +
                             where + "\"";
    EXPECT_EQ(esrTerminalLines(terminal, "set aside"), std::vector<std::string>{line}) << terminal;
    ASSERT_EQ(logScreen.size(), 1u);
    EXPECT_EQ(logScreen.front(), line + "\n");
    // The store works again.
    EXPECT_EQ(stored, 0u);
    EXPECT_FALSE(QFileInfo::exists(record));
}

// A change the start cannot settle is set aside while the disk is full: the
// kept item moves, but the set-aside folder's "Read me.txt" cannot be
// written with where each file is. The message names the folder and does
// not claim the note; the next start, the disk free again, writes the note,
// and its message says the note tells where each file came from.
TEST(EditorStartRecovery, ASetAsideWhoseNoteCannotBeWrittenIsNotClaimedUntilTheNextStartWritesIt)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString data = options.dataRoot;
    EsrCutStore store;
    ASSERT_TRUE(esrWriteCutStore(data, false, &store));
    // The disk fills once the set-aside has written its first note (what it
    // is to do): the note that says where each file is fails.
    struct FullDisk {
        std::uint32_t notes = 0;
        fsw_faultPlan* plan = nullptr;
        static void onStep(void* context, std::uint32_t step, unsigned kind, const char* path)
        {
            auto* self = static_cast<FullDisk*>(context);
            const std::string p = path != nullptr ? path : "";
            if (kind == FSW_STEP_CREATE && p.find("/Read me.txt.") != std::string::npos && ++self->notes > 1) {
                self->plan->failAt = step;
            }
        }
    };
    const QString promise = QStringLiteral("says where each file");
    const QString notYet = QStringLiteral("Its \"Read me.txt\" could not be written yet (the next start writes "
                                          "it); the log names where each file is.");
    // Each start, its messages (a run sets the editor's seams back).
    QStringList messages;
    const auto start = [&] {
        messages.clear();
        ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        (void)EditorScene::runAs("editor_start_recovery", options);
    };
    options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) { return false; };
    {
        fsw_faultPlan plan;
        FullDisk full;
        full.plan = &plan;
        plan.onStep = &FullDisk::onStep;
        plan.context = &full;
        plan.code = FSW_E_DISK_FULL;
        FswFaultScope scope(&plan);
        start();
        EXPECT_EQ(full.notes, 2u) << "the set-aside's note was not written twice";
    }
    const QDir recovery(QDir(data).filePath(QStringLiteral("Recovery")));
    const QStringList folders = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QDir aside(recovery.filePath(folders.first()));
    const QString note = aside.filePath(QStringLiteral("Read me.txt"));
    EXPECT_EQ(esrRead(aside.filePath(QStringLiteral("kept/Library/BankA/Lib One.qzp"))),
              QByteArray("the user's Lib One"));
    // (the note as the set-aside began it: what it is to do)
    EXPECT_TRUE(esrRead(note).contains("This note is written again once they are moved"))
        << esrRead(note).toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(aside.path()))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(notYet)) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(promise)) << messages.first().toStdString();

    start();
    EXPECT_FALSE(esrRead(note).contains("This note is written again once they are moved"))
        << esrRead(note).toStdString();
    EXPECT_TRUE(esrRead(note).contains("Nothing of it was deleted.")) << esrRead(note).toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(aside.path()))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Its \"Read me.txt\" says where each file came from.")))
        << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(notYet)) << messages.first().toStdString();

    // Told and written: a third start has nothing to tell.
    start();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The Log screen's rows of what the start set aside, on every model: two
// changes it could not settle (a library store whose new item the user
// edited since, with its kept item that the set-aside cannot move; a
// project extraction whose record cannot be read) give three lines - each
// set-aside, and where the kept item stays. Each row, as the Log screen's
// own cell shows it at its real width, is whole (not cut with ".."), says
// what was set aside and where; the record keeps the whole line for the
// terminal and the export, and the message names where the item stays.
TEST(EditorStartRecovery, TheSetAsideRowsAreWholeOnTheLogScreenOfEveryModel)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without file fault injection";
    }
    for (const std::int32_t model : {1, 2, 3, 4}) {
        SCOPED_TRACE(model);
        EditorScene::SceneHome home;
        ZORVAN::EditorRunOptions options = home.modelOptions(model);
        const QString data = options.dataRoot;
        const QString bank = QDir(data).filePath(QStringLiteral("Library/BankA"));
        const QString item = QDir(bank).filePath(QStringLiteral("A Library Item At Length.qzp"));
        const QString kept = QDir(bank).filePath(QFile::decodeName(
            QByteArray::fromStdString(FILECACHE::makeAsideName("A Library Item At Length.qzp"))));
        const QString record =
            QDir(data).filePath(QString::fromLatin1(MMSFUNC::ProjectFolders::kLibraryStoreRecordName));
        ASSERT_TRUE(esrWrite(item, "the project's item"));
        FILECACHE::ContentId content;
        ASSERT_TRUE(FILECACHE::contentIdOf(QFile::encodeName(item).toStdString(), &content));
        ASSERT_TRUE(esrWrite(item, "edited since"));
        ASSERT_TRUE(esrWrite(kept, "the user's item"));
        ASSERT_TRUE(esrWrite(record, QByteArray::fromStdString("SWAP 2\nfile " + esrField(item + ".part") + " " +
                                                              esrField(item) + " 0 0 1 0 0 - " + esrField(kept) +
                                                              " " + content.toText() + "\nend\n")));
        const QString records = QDir(data).filePath(QStringLiteral(".extractions"));
        ASSERT_TRUE(QDir().mkpath(records));
        ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
        ASSERT_TRUE(esrWrite(QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract")),
                             "zorvan-project-extraction 4\nnonsense\n"));
        QStringList messages;
        ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        struct Row {
            std::string line;
            std::string row;
            std::string shown;
        };
        std::vector<Row> rows;
        options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                              ZORVAN::ZorvanClientSystemThread& system) {
            EditorScene::offline(0);
            DBGC::DataLogger& logger = DBGC::DataLogger::instance();
            for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_OPERATION); ++i) {
                DBGC::LogRecord logged;
                // (this start's: they name its data folder)
                if (logger.getRecord(DBGC::DBGC_RING_OPERATION, i, logged) == 0 &&
                    logged.text.find("MMSFUNC::recoverAtStart") != std::string::npos &&
                    logged.text.find(QFile::encodeName(data).toStdString()) != std::string::npos) {
                    const ZORVAN::LogItemCache item = ZORVAN::logRowFromRecord(logged, static_cast<std::int32_t>(i));
                    const ZORVAN::Widget_LogListCell cell(nullptr, 0, &item);
                    rows.push_back({logged.text, cell.messageText().toStdString(),
                                    cell.shownMessage().toStdString()});
                }
            }
            EditorScene::whenStarted(gui, system, [&](bool) { EditorScene::closeAndQuit(gui); });
        };
        {
            // The kept item cannot be moved: its rename is refused.
            fsw_faultPlan plan;
            fsw_failEveryStepUnder(&plan, QFile::encodeName(kept).toStdString(), FSW_STEP_RENAME, FSW_E_ACCESS_DENIED);
            FswFaultScope scope(&plan);
            (void)EditorScene::runAs("editor_start_recovery", options);
        }
        const QStringList folders =
            QDir(QDir(data).filePath(QStringLiteral("Recovery"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(folders.size(), 2);
        ASSERT_EQ(rows.size(), 3u);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.line);
            EXPECT_EQ(r.line.rfind("[E] MMSFUNC::recoverAtStart - ", 0), 0u);
            EXPECT_EQ(r.shown, r.row) << "cut on the Log screen";
            EXPECT_NE(r.row, r.line);
        }
        std::vector<std::string> shown;
        for (const Row& r : rows) {
            shown.push_back(r.shown);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{
                             "Kept \"A Library Item At Length.qzp\" stays in Library/BankA",
                             "Set aside in Recovery/" + folders[0].toStdString(),
                             "Set aside in Recovery/" + folders[1].toStdString()}));
        EXPECT_EQ(esrRead(kept), QByteArray("the user's item"));
        // The message names where the kept item stays.
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(kept))) << messages.first().toStdString();
    }
}

// An archive unpack cut after it put the archive's file over the user's,
// its record's end then filled with zero bytes by a power loss: the
// editor's start reads the record and takes the unpack back before the
// start dialog, without a message: the zero bytes are the unfinished tail
// of the last write, not damage, so the lines before it are the record.
TEST(EditorStartRecovery, AnUnpackRecordWhoseEndAPowerLossZeroedIsTakenBack)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString records = QDir(options.dataRoot).filePath(QStringLiteral(".extractions"));
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
    const QString destination = QDir(options.homeFolder).filePath(QStringLiteral("Unpacked"));
    const QString user = QDir(destination).filePath(QStringLiteral("top.txt"));
    const QString kept = QDir(destination).filePath(
        QFile::decodeName(QByteArray::fromStdString(FILECACHE::makeAsideName("top.txt"))));
    ASSERT_TRUE(esrWrite(user, "the user's top"));
    {
        FILECACHE::UnpackRecord cut;
        ASSERT_TRUE(cut.begin(QFile::encodeName(records).toStdString(), QFile::encodeName(destination).toStdString()));
        ASSERT_TRUE(cut.append("entry " + esrField(user)));
        ASSERT_TRUE(QFile::rename(user, kept));
        ASSERT_TRUE(cut.append("file " + esrField(user + ".part") + " " + esrField(user) + " 0 0 1 0 0 - " +
                               esrField(kept) + " -"));
        ASSERT_TRUE(esrWrite(user, "the archive's top"));
    }
    const QStringList names = QDir(records).entryList({QStringLiteral("*.unpack")}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    {
        QFile f(QDir(records).filePath(names.first()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(QByteArray(700, '\0')), 700);
    }
    QStringList messages;
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    bool looked = false;
    options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
        looked = true;
        EXPECT_EQ(esrRead(user), QByteArray("the user's top"));
        EXPECT_FALSE(QFileInfo::exists(kept));
        EXPECT_TRUE(QDir(records).entryList({QStringLiteral("*.unpack")}, QDir::Files).isEmpty());
        return false;
    };
    (void)EditorScene::runAs("editor_start_recovery", options);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A project load of another editor that still runs (its lock held; that
// editor ran without the instance lock) has put its record down and moved
// a live scene into its staging folder: this editor's start leaves the
// record, the staging folder and the banks as they are. Once the other
// editor is gone, the next start undoes the load. Its lock is what tells
// the two apart: undoing a live load would pull its staged files from
// under it.
TEST(EditorStartRecovery, AProjectLoadOfAnotherEditorThatStillRunsIsLeftToIt)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString data = options.dataRoot;
    const QString scene = QDir(data).filePath(QStringLiteral("SceneList/BankA/A01.qzs"));
    const QString staging = QDir(data).filePath(QStringLiteral(".projectStaging-0123"));
    const QString stepped = QDir(staging).filePath(QStringLiteral("old0/A01.qzs"));
    const QString record = QDir(data).filePath(QString::fromLatin1(MMSFUNC::ProjectFile::kLoadRecordName));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(scene).path()));
    ASSERT_TRUE(esrWrite(QDir(staging).filePath(QStringLiteral("new0/A01.qzs")), "the project's A01"));
    ASSERT_TRUE(esrWrite(stepped, "the user's A01"));
    ASSERT_TRUE(esrWrite(record, ("SWAP\n" + scene + "\t" + stepped + "\n").toUtf8()));
    fsw_lock* running = nullptr;
    ASSERT_EQ(fsw_lockFile(&running, MMSFUNC::ProjectFile::loadLockPath(QFile::encodeName(data).toStdString()).c_str(),
                           true),
              FSW_OK);
    const auto tree = [&] {
        QStringList entries;
        QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // (what the load acts on; the start may make folders of its own)
            const QString path = it.next();
            const QString relative = QDir(data).relativeFilePath(path);
            if (relative.startsWith(QStringLiteral(".projectStaging")) || relative.startsWith(QStringLiteral("ProjectLoad")) ||
                relative.startsWith(QStringLiteral("SceneList"))) {
                entries << relative + " " + QString::fromLatin1(esrRead(path).toHex());
            }
        }
        entries.sort();
        return entries;
    };
    QStringList before;
    QStringList during;
    QStringList messages;
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
        during = tree();
        return false;
    };
    before = tree();
    (void)EditorScene::runAs("editor_start_recovery", options);
    EXPECT_EQ(during, before);
    EXPECT_EQ(esrRead(stepped), QByteArray("the user's A01"));
    EXPECT_TRUE(QFileInfo::exists(record));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    fsw_unlockFile(running, false);  // (the other editor ends)
    ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
        messages << text;
    };
    bool looked = false;
    options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
        looked = true;
        EXPECT_EQ(esrRead(scene), QByteArray("the user's A01"));
        EXPECT_FALSE(QFileInfo::exists(record));
        EXPECT_FALSE(QFileInfo::exists(staging));
        return false;
    };
    (void)EditorScene::runAs("editor_start_recovery", options);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
