// The extraction of a project file's scenes and library items into a chosen
// folder, through the real dialog (folder chooser and questions answered
// through the editor's seams) and the reader beneath it, over project files
// holding real QZ6 items: names made from titles, the destination checks,
// overwriting, refused and damaged project files, aborts, a destination
// folder that keeps everything of its own (links, modes, inodes, a mount),
// the file API's fault hook over every step, a crash at every step taken
// back or finished by the editor's start (its one recovery) from the run's
// record, on a drive that comes back otherwise or is away with another
// folder at its path, a run that goes never taken up, and damaged or forged
// records.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "console_bank_support.h"
#include "project_file_support.h"

#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "fcache_AsideJournal.h"
#include "fcache_ContentId.h"
#include "fsw_faultinject.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_StartRecovery.h"
#include "zv_operation_log.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using LibSceneTest::ProjectBlock;
using LibSceneTest::treeOf;
using ZORVAN::ZorvanEditorExtractProjectFileDlg;
using ZORVAN::ZorvanEditorSeams;

// The editor's start, its one recovery: here only the record folder is of
// interest.
MMSFUNC::StartRecovery pxtStart(const QString& records)
{
    MMSFUNC::StartFolders folders;
    folders.recordFolder = QFile::encodeName(records).toStdString();
    return MMSFUNC::recoverAtStart(folders);
}

class ProjectExtraction : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        source = QDir(folders.root()).filePath(QStringLiteral("source"));
        projects = QDir(folders.root()).filePath(QStringLiteral("projects"));
        ASSERT_TRUE(QDir().mkpath(source));
        ASSERT_TRUE(QDir().mkpath(projects));
        // The runs keep their records where the editor's start keeps them:
        // a private folder of the data root.
        records = QDir(folders.root()).filePath(QStringLiteral("data/.extractions"));
        ASSERT_TRUE(QDir().mkpath(records));
        ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
        MMSFUNC::ZorvanEditorProjectFile::setRecordFolder(records);
        ZorvanEditorSeams& seams = ZorvanEditorSeams::instance();
        seams.message = [this](QWidget*, const QString&, const QString& text) { messages << text; };
        seams.question = [this](QWidget*, const QString&, const QString& text, const QStringList&, int) {
            questions << text;
            return answer;
        };
        seams.chooseFolder = [this](QWidget*, const QString& caption, const QString& start) {
            questions << caption + QLatin1Char('|') + start;
            return chosenFolder;
        };
    }
    void TearDown() override
    {
        MMSFUNC::ZorvanEditorProjectFile::setRecordFolder(QString());
        ZorvanEditorSeams::reset();
        ConsoleBanks::TearDown();
    }

    // A library item file in the source folder.
    ProjectBlock library(const char* key, const QString& name, const QString& title, const char* kind = "CH")
    {
        EXPECT_TRUE(ItemFolders::writeLibraryFile(QDir(source).filePath(name), kind, title));
        return {key, name, source};
    }
    ProjectBlock scene(const char* key, const QString& name, const QString& title)
    {
        EXPECT_TRUE(ItemFolders::writeSceneFile(QDir(source).filePath(name), title));
        return {key, name, source};
    }
    QString project(const QString& name, const QList<ProjectBlock>& blocks)
    {
        const QString path = QDir(projects).filePath(name);
        EXPECT_TRUE(LibSceneTest::writeProjectFile(path, blocks));
        return path;
    }
    // Runs the dialog on the project with the destination typed; the dialog's
    // progress text and whether it closed.
    struct Run {
        QString progress;
        bool closed = false;
        HResult result = 0;
    };
    Run runDialog(const QString& projectPath, const QString& destination)
    {
        ZorvanEditorExtractProjectFileDlg dialog(nullptr, projectPath);
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditExportDirectory"));
        auto* extract = dialog.findChild<QPushButton*>(QStringLiteral("buttonExtract"));
        auto* progress = dialog.findChild<QLabel*>(QStringLiteral("labelProgress"));
        Run run;
        if (line == nullptr || extract == nullptr || progress == nullptr) {
            ADD_FAILURE() << "the dialog's widgets are missing";
            return run;
        }
        line->setText(destination);
        QTest::mouseClick(extract, Qt::LeftButton);
        run.progress = progress->text();
        run.closed = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        run.result = dialog.lastResult();
        return run;
    }
    QString dest(const QString& name) const { return QDir(folders.root()).filePath(name); }
    QString titleOf(const QString& path) const
    {
        const auto header = path.endsWith(QLatin1String(".qzs"))
                                ? ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(path))
                                : ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(path));
        return header.title.toString();
    }
    // Every private extraction folder left beside a destination or under
    // the system temporary folder.
    QStringList leftovers() const
    {
        QStringList left;
        for (const QString& place : {temp.path(), folders.root()}) {
            left += QDir(place).entryList({QStringLiteral(".*.extract-*")}, QDir::AllEntries | QDir::Hidden);
        }
        return left;
    }

    // The records in the record folder.
    QStringList recordNames() const
    {
        return QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString source;
    QString projects;
    QString records;
    QStringList messages;
    QStringList questions;
    int answer = 0;
    QString chosenFolder;
};

TEST_F(ProjectExtraction, TheDialogProposesAFolderNamedAfterTheProjectAndTakesAChosenOne)
{
    const QString path = project(QStringLiteral("Gig.Night.qzf"), {});
    ZorvanEditorExtractProjectFileDlg dialog(nullptr, path);
    auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditExportDirectory"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QDir::toNativeSeparators(QDir(projects).filePath(QStringLiteral("Gig"))));
    EXPECT_EQ(dialog.windowTitle(), QApplication::applicationName());
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Extract Scene and Library files to this folder."));
    auto* choose = dialog.findChild<QPushButton*>(QStringLiteral("buttonSelectExportDir"));
    ASSERT_NE(choose, nullptr);
    chosenFolder = dest(QStringLiteral("picked"));
    const QString proposed = line->text();
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), QStringLiteral("Choose Extract Directory|") + proposed);
    EXPECT_EQ(line->text(), QDir::toNativeSeparators(chosenFolder));
    chosenFolder.clear();
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(line->text(), QDir::toNativeSeparators(dest(QStringLiteral("picked"))));
}

TEST_F(ProjectExtraction, ItemsLandInTheirBankFoldersUnderTheirTitles)
{
    const QString path = project(
        QStringLiteral("Show.qzf"),
        {library("Library:B", QStringLiteral("0001.qzp"), QStringLiteral("Bass DI")),
         library("Library:B", QStringLiteral("0002.qzp"), QStringLiteral("Bass DI")),
         library("Library:A", QStringLiteral("0003.qzp"), QStringLiteral("A/B:C")),
         scene("Scene:A", QStringLiteral("0004.qzs"), QStringLiteral("x*y?z")),
         scene("Scene:B", QStringLiteral("0005.qzs"), QStringLiteral("Encore")),
         scene("Current", QStringLiteral("0006.qzs"), QStringLiteral("Not a bank"))});
    const QString target = dest(QStringLiteral("out"));
    const Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0u);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.progress, QStringLiteral("Extract Finish!!"));
    const QMap<QString, QByteArray> tree = treeOf(target);
    const QStringList expected = {QStringLiteral("Library/BankA/A_B_C.qzp"), QStringLiteral("Library/BankB/Bass DI.qzp"),
                                  QStringLiteral("Library/BankB/Bass DI (2).qzp"), QStringLiteral("Scene/BankA/x_y_z.qzs"),
                                  QStringLiteral("Scene/BankB/Encore.qzs")};
    for (const QString& file : expected) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(tree.contains(file));
    }
    int files = 0;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        files += it.value() != "<dir>" ? 1 : 0;
    }
    EXPECT_EQ(files, expected.size());
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Scene/BankA/x_y_z.qzs"))), QStringLiteral("x*y?z"));
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Library/BankB/Bass DI (2).qzp"))), QStringLiteral("Bass DI"));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProjectExtraction, DestinationsThatNameNoCleanFolderAreRefused)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    ASSERT_TRUE(LibSceneTest::writeBytes(dest(QStringLiteral("afile")), "keep"));
    const QString refused[] = {QStringLiteral("rel/out"), dest(QStringLiteral("a/../b")), dest(QStringLiteral("./c")),
                               dest(QStringLiteral("afile"))};
    const QMap<QString, QByteArray> before = treeOf(folders.root());
    for (const QString& typed : refused) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        const Run run = runDialog(path, typed);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first(), QStringLiteral("Cannot find. Check the spelling and try again."));
        EXPECT_FALSE(run.closed);
        EXPECT_EQ(treeOf(folders.root()), before);
    }
    // Separators at the end name the same folder.
    messages.clear();
    const Run run = runDialog(path, dest(QStringLiteral("trail")) + QStringLiteral("//"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(run.closed);
    EXPECT_TRUE(QFileInfo::exists(dest(QStringLiteral("trail/Scene/BankA/One.qzs"))));
}

TEST_F(ProjectExtraction, AnExistingDestinationIsOverwrittenOnlyWhenTheUserSaysYes)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                  library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two"))});
    const QString target = dest(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("Scene/BankA"))));
    const QString old = QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"));
    const QString other = QDir(target).filePath(QStringLiteral("Scene/BankA/Other.qzs"));
    ASSERT_TRUE(LibSceneTest::writeBytes(old, "old scene"));
    ASSERT_TRUE(LibSceneTest::writeBytes(other, "keep me"));
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0444), 0);
    const QMap<QString, QByteArray> before = treeOf(target);

    answer = 1;  // No
    Run run = runDialog(path, target);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), QStringLiteral("Destination folder already exists. Do you want to overwrite it?"));
    EXPECT_FALSE(run.closed);
    EXPECT_EQ(treeOf(target), before);

    answer = 0;  // Yes
    run = runDialog(path, target);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(titleOf(old), QStringLiteral("One"));
    EXPECT_EQ(LibSceneTest::readBytes(other), QByteArray("keep me"));
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Library/BankA/Two.qzp"))), QStringLiteral("Two"));
    EXPECT_TRUE(QDir(folders.root()).entryList({QStringLiteral(".out*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ProjectExtraction, ForeignAndDamagedProjectFilesFailWithoutTouchingTheDestination)
{
    const QString good = project(QStringLiteral("Good.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                  library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two"))});
    const QByteArray bytes = LibSceneTest::readBytes(good);
    ASSERT_GT(bytes.size(), 200);
    // A library item file under a project's name.
    const QString renamed = QDir(projects).filePath(QStringLiteral("Item.qzf"));
    ASSERT_TRUE(QFile::copy(QDir(source).filePath(QStringLiteral("2.qzp")), renamed));
    const QString wrongFamily = QDir(projects).filePath(QStringLiteral("Other.qzf"));
    ASSERT_TRUE(LibSceneTest::writeProjectFile(wrongFamily, {scene("Scene:A", QStringLiteral("3.qzs"), QStringLiteral("x"))},
                                               "ProjectFile", "XY"));
    const QString truncated = QDir(projects).filePath(QStringLiteral("Cut.qzf"));
    ASSERT_TRUE(LibSceneTest::writeBytes(truncated, bytes.left(bytes.size() / 2)));
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    flipped[flipped.size() / 2 + 1] = static_cast<char>(flipped[flipped.size() / 2 + 1] ^ 0x5A);
    const QString damaged = QDir(projects).filePath(QStringLiteral("Flip.qzf"));
    ASSERT_TRUE(LibSceneTest::writeBytes(damaged, flipped));
    const QString garbage = QDir(projects).filePath(QStringLiteral("Garbage.qzf"));
    ASSERT_TRUE(LibSceneTest::writeBytes(garbage, QByteArray(5000, '\x7f')));

    const struct {
        QString path;
        HResult code;  // 0: any failure
    } cases[] = {{renamed, 0x80000009u}, {wrongFamily, 0x80000009u}, {truncated, 0x8000000bu}, {damaged, 0},
                 {garbage, 0x8000000bu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString target = dest(QStringLiteral("out"));
        const Run run = runDialog(c.path, target);
        if (c.code != 0) {
            EXPECT_EQ(run.result, c.code);
        }
        if (run.result == 0) {
            continue;  // a flipped byte inside a stored body may leave a readable project
        }
        EXPECT_TRUE(hlib_failed(run.result));
        EXPECT_FALSE(run.closed);
        EXPECT_EQ(run.progress, QStringLiteral("Error Occurred!!"));
        const QMap<QString, QByteArray> tree = treeOf(target);
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            EXPECT_EQ(it.value(), QByteArray("<dir>")) << it.key().toStdString();
        }
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(ProjectExtraction, StoredNamesThatAreNoPlainBankFileFailTheRunAndWriteNothing)
{
    ASSERT_TRUE(QDir().mkpath(QDir(source).filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("evil.qzs")), QStringLiteral("Evil")));
    ASSERT_TRUE(ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("sub/deep.qzs")), QStringLiteral("Deep")));
    // A library item stored under a name of another kind.
    ASSERT_TRUE(ItemFolders::writeLibraryFile(QDir(source).filePath(QStringLiteral("run.sh")), "CH", QStringLiteral("Run")));
    const QString sub = QDir(source).filePath(QStringLiteral("sub"));
    const QString path = project(QStringLiteral("Evil.qzf"),
                                 {scene("Scene:A", QStringLiteral("ok.qzs"), QStringLiteral("Fine")),
                                  ProjectBlock{"Scene:A", QStringLiteral("../evil.qzs"), sub},
                                  ProjectBlock{"Scene:B", QStringLiteral("sub/deep.qzs"), source},
                                  ProjectBlock{"Library:A", QStringLiteral("run.sh"), source}});
    const QString target = dest(QStringLiteral("out"));
    const QMap<QString, QByteArray> outside = treeOf(folders.root());
    const Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0x80000000u);
    EXPECT_EQ(run.progress, QStringLiteral("Error Occurred!!"));
    EXPECT_FALSE(run.closed);
    QMap<QString, QByteArray> after = treeOf(folders.root());
    after.remove(QStringLiteral("out"));
    EXPECT_EQ(after, outside);
    EXPECT_TRUE(treeOf(target).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ProjectExtraction, TheReaderAnswersItsCodesForAbortsEmptyProjectsAndBadCalls)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const QString empty = project(QStringLiteral("Empty.qzf"), {});
    MMSFUNC::FieldCollectionForQZ fields;
    const QByteArray folder = QFile::encodeName(projects);
    const QByteArray target = QFile::encodeName(dest(QStringLiteral("out")));
    {
        MMSFUNC::ZorvanEditorProjectFile reader;
        EXPECT_EQ(reader.extractFiles("Show.qzf", target.constData(), nullptr, nullptr), 0x80000001u);
        ASSERT_EQ(reader.setup(&fields, folder.constData()), 0u);
        EXPECT_EQ(reader.extractFiles("", target.constData(), nullptr, nullptr), 0x80000001u);
        EXPECT_EQ(reader.extractFiles("Show.qzf", nullptr, nullptr, nullptr), 0x80000001u);
        EXPECT_EQ(reader.extractFiles("Missing.qzf", target.constData(), nullptr, nullptr), 0x8000000bu);
        EXPECT_EQ(reader.addFolderMapping("", "x"), 0x80000000u);
        EXPECT_EQ(reader.addFolderMapping("Scene:A", "elsewhere"), 0u);
        EXPECT_EQ(reader.getFolderMapping().at("Scene:A"), "Scene/BankA");
        FILECACHE::AbortFlag abort{1};
        EXPECT_EQ(reader.extractFiles("Show.qzf", target.constData(), &abort, nullptr), 0u);
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(target)));
        EXPECT_EQ(reader.extractFiles("Empty.qzf", target.constData(), nullptr, nullptr), 0u);
        EXPECT_TRUE(treeOf(QString::fromUtf8(target)).isEmpty());
    }
    (void)empty;
    // Through the dialog an empty project closes it.
    const Run run = runDialog(empty, dest(QStringLiteral("fresh")));
    EXPECT_TRUE(run.closed);
    EXPECT_TRUE(treeOf(dest(QStringLiteral("fresh"))).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ProjectExtraction, TitlesOfAnyKindGivePlainNames)
{
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("A/B:C"), QStringLiteral("A_B_C.qzs")},
        {QString(), QStringLiteral(".qzs")},
        {QStringLiteral(".."), QStringLiteral("...qzs")},
        {QStringLiteral("a\x01\tb|\"<>"), QStringLiteral("a__b____.qzs")},
        {QString(300, QLatin1Char('x')), QString(200, QLatin1Char('x')) + QStringLiteral(".qzs")},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString::fromUtf8("\xc3\xa9t\xc3\xa9.qzs")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString name = ZORVAN::extractNameForTitle(c.title, QStringLiteral("qzs"));
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(ZORVAN::ZorvanEditorFileUtility::isPlainName(name));
    }
    // Clashes keep the part before the first dot.
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(source).filePath(QStringLiteral("Mix.1.qzs")), "x"));
    QString clash = QStringLiteral("Mix.1.qzs");
    ASSERT_TRUE(ZORVAN::makeUniqueExtractName(source, clash));
    EXPECT_EQ(clash, QStringLiteral("Mix (2).qzs"));
    EXPECT_EQ(ZORVAN::makeFilePath(QString(), QStringLiteral("n")), QStringLiteral("n"));
    EXPECT_EQ(ZORVAN::makeFilePath(QStringLiteral("f"), QStringLiteral("n")), QStringLiteral("f/n"));
    EXPECT_TRUE(ZORVAN::makeFilePath(QStringLiteral("f"), QString()).isNull());
}

// The folder a user keeps and extracts into: a shared group's folder (set
// group id, mode 2770) holding a link to a file in it, a second hard link of
// that file, a link to a folder elsewhere, a hidden file, a bank folder of
// its own mode with a file the project does not bring, and a read-only scene
// of a title the project brings (which the extraction replaces).
void pxtMakeKeptFolder(const QString& folder, const QString& elsewhere)
{
    const QDir d(folder);
    ASSERT_TRUE(QDir().mkpath(d.filePath(QStringLiteral("Scene/BankA"))));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(elsewhere).filePath(QStringLiteral("inner.txt")), "elsewhere"));
    ASSERT_TRUE(LibSceneTest::writeBytes(d.filePath(QStringLiteral("keep.txt")), "keep"));
    ASSERT_EQ(::symlink("keep.txt", QFile::encodeName(d.filePath(QStringLiteral("shortcut.txt"))).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(d.filePath(QStringLiteral("keep.txt"))).constData(),
                     QFile::encodeName(d.filePath(QStringLiteral("hard.txt"))).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(d.filePath(QStringLiteral("elsewhere"))).constData()),
              0);
    ASSERT_TRUE(LibSceneTest::writeBytes(d.filePath(QStringLiteral(".hidden")), "hidden"));
    const QString one = d.filePath(QStringLiteral("Scene/BankA/One.qzs"));
    ASSERT_TRUE(LibSceneTest::writeBytes(one, "the user's One"));
    ASSERT_EQ(::chmod(QFile::encodeName(one).constData(), 0444), 0);
    ASSERT_TRUE(LibSceneTest::writeBytes(d.filePath(QStringLiteral("Scene/BankA/Other.qzs")), "other"));
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath(QStringLiteral("Scene/BankA"))).constData(), 0750), 0);
    // A group of the shared folder's own (any group for the super-user,
    // unless a namespace maps no other).
    const QByteArray name = QFile::encodeName(folder);
    if (::getuid() != 0 || ::chown(name.constData(), static_cast<uid_t>(-1), 4242) != 0) {
        ASSERT_EQ(::chown(name.constData(), static_cast<uid_t>(-1), ::getegid()), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
}

// The entries an extraction of pxtProject() brings into a kept folder.
const QStringList& pxtBrought()
{
    static const QStringList brought = {QStringLiteral("Library"), QStringLiteral("Library/BankA"),
                                        QStringLiteral("Library/BankA/Two.qzp"), QStringLiteral("Scene/BankB"),
                                        QStringLiteral("Scene/BankB/Three.qzs")};
    return brought;
}

enum class PxtLayout { KeptFolder, LinkToKeptFolder, KeptFolderOnAnotherFileSystem };

struct PxtCase {
    const char* name;
    PxtLayout layout;
};

void PrintTo(const PxtCase& row, std::ostream* os) { *os << row.name; }

class ProjectExtractionInto : public ProjectExtraction, public ::testing::WithParamInterface<PxtCase> {
protected:
    void SetUp() override
    {
        ProjectExtraction::SetUp();
        projectPath = project(QStringLiteral("Show.qzf"),
                              {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                               library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                               scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
    }

    // Builds the layout afresh: the path typed as the destination, and the
    // folder that receives the files (the same one, or the one it links to).
    void prepare()
    {
        for (const char* name : {"out", "real", "elsewhere"}) {
            if (QFileInfo::exists(dest(QString::fromLatin1(name))) || QFileInfo(dest(QString::fromLatin1(name))).isSymLink()) {
                ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(dest(QString::fromLatin1(name))));
            }
        }
        target = dest(QStringLiteral("out"));
        folder = target;
        mountPoint.clear();
        switch (GetParam().layout) {
        case PxtLayout::KeptFolder:
            pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
            break;
        case PxtLayout::LinkToKeptFolder:
            folder = dest(QStringLiteral("real"));
            pxtMakeKeptFolder(folder, dest(QStringLiteral("elsewhere")));
            ASSERT_EQ(::symlink("real", QFile::encodeName(target).constData()), 0);
            break;
        case PxtLayout::KeptFolderOnAnotherFileSystem:
            pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
            mountPoint = target.toStdString();
            break;
        }
    }

    HResult extract(fsw_faultPlan& plan)
    {
        plan.mountPoint = mountPoint;
        FswFaultScope scope(&plan);
        if (!scope.installed()) {
            ADD_FAILURE() << "no fault injection";
            return 0x80000000u;
        }
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        if (reader.setup(&fields, QFile::encodeName(projects).constData()) != 0) {
            ADD_FAILURE() << "no setup";
            return 0x80000000u;
        }
        return reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
    }

    QStringList rootNames() const
    {
        return QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString projectPath;
    QString target;
    QString folder;
    std::string mountPoint;
};

// The destination folder is never moved, copied or replaced: its inode,
// mode, group and every entry the project does not bring stay as they were
// (links, hard links, a link to a folder, hidden files, a bank folder's
// mode), a destination that is a link stays that link, and the files the
// project brings get the shared folder's group.
TEST_P(ProjectExtractionInto, TheFolderKeepsItsLinksModesInodesAndGroup)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(folder);
    const LibSceneTest::FolderState outside = LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere")));
    const LibSceneTest::EntryState typed = LibSceneTest::entryStateOf(target);
    const QStringList names = rootNames();
    fsw_faultPlan plan;
    ASSERT_EQ(extract(plan), 0u);

    const LibSceneTest::FolderState after = LibSceneTest::folderStateOf(folder);
    EXPECT_EQ(LibSceneTest::entryStateOf(target), typed);
    EXPECT_EQ(LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere"))), outside);
    EXPECT_EQ(rootNames(), names);
    const QString one = QStringLiteral("Scene/BankA/One.qzs");
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(after.contains(it.key()));
        if (it.key() != one) {
            EXPECT_EQ(after.value(it.key()), it.value());
        }
    }
    EXPECT_EQ(titleOf(QDir(folder).filePath(one)), QStringLiteral("One"));
    QStringList brought = after.keys();
    for (const QString& key : before.keys()) {
        brought.removeOne(key);
    }
    EXPECT_EQ(brought, pxtBrought()) << LibSceneTest::describeState(after);
    const gid_t shared = before.value(QStringLiteral(".")).group;
    for (const QString& path : {QStringLiteral("Library"), QStringLiteral("Library/BankA"),
                                QStringLiteral("Library/BankA/Two.qzp")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(after.value(path).group, shared);
    }
    EXPECT_EQ(titleOf(QDir(folder).filePath(QStringLiteral("Library/BankA/Two.qzp"))), QStringLiteral("Two"));
    EXPECT_EQ(titleOf(QDir(folder).filePath(QStringLiteral("Scene/BankB/Three.qzs"))), QStringLiteral("Three"));
    EXPECT_TRUE(leftovers().isEmpty());
}

// A failure injected at every step of a run in turn: the folder ends as it
// was before the run (and the run fails) or as a run without failure
// leaves it (and the run succeeds), down to modes and inodes; never
// anything in between. After a success only the run's own clean-up may
// have failed, which leaves its private folder or a replaced file (logged).
TEST_P(ProjectExtractionInto, EveryFailedStepLeavesTheFolderAsBeforeOrAsAfter)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const LibSceneTest::FolderState first = LibSceneTest::folderStateOf(folder);
    fsw_faultPlan counting;
    counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    ASSERT_EQ(extract(counting), 0u);
    const LibSceneTest::FolderState changes =
        LibSceneTest::changesFrom(first, LibSceneTest::folderStateOf(folder));
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 10u);
    int successes = 0;
    for (std::uint32_t failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE(failAt);
        prepare();
        const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(folder);
        const LibSceneTest::FolderState outside = LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere")));
        const LibSceneTest::EntryState typed = LibSceneTest::entryStateOf(target);
        const QStringList names = rootNames();
        fsw_faultPlan plan;
        plan.pathPrefix = counting.pathPrefix;
        plan.failAt = failAt;
        plan.record = true;
        const HResult result = extract(plan);
        EXPECT_EQ(plan.failures.load(), 1u);
        if (result == 0) {
            ++successes;
        } else {
            // (0x80000004: the run's record or private folder could not be
            // made)
            EXPECT_TRUE(result == 0x80000000u || result == 0x80000004u) << std::hex << result;
            EXPECT_EQ(LibSceneTest::folderStateOf(folder), before)
                << LibSceneTest::describeState(LibSceneTest::folderStateOf(folder)) << "--- before\n"
                << LibSceneTest::describeState(before) << plan.logText();
        }
        // A run whose clean-up failed leaves its private folder (and a
        // replaced file beside its successor, across file systems) and its
        // record to the next start, which finishes it.
        EXPECT_TRUE(MMSFUNC::ZorvanEditorProjectFile::recoverExtractionsInto(target));
        const LibSceneTest::FolderState now = LibSceneTest::folderStateOf(folder);
        if (result == 0) {
            EXPECT_TRUE(LibSceneTest::isBeforeWithChanges(now, before, changes))
                << LibSceneTest::describeState(now) << plan.logText();
        } else {
            EXPECT_EQ(now, before) << LibSceneTest::describeState(now) << plan.logText();
        }
        EXPECT_EQ(LibSceneTest::entryStateOf(target), typed);
        EXPECT_EQ(LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere"))), outside);
        EXPECT_EQ(rootNames(), names);
        EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
    // Most steps are the run's own; their failure fails the run.
    EXPECT_LT(successes, static_cast<int>(steps));
}

// One line of a fault plan's log: "<n> <kind> <path>[ -> <second path>]".
struct PxtStep {
    std::uint32_t number = 0;
    QString kind;
    QString path;
};

PxtStep pxtStepOf(const std::string& line)
{
    const QString text = QString::fromStdString(line);
    const int kindAt = text.indexOf(QLatin1Char(' ')) + 1;
    const int pathAt = text.indexOf(QLatin1Char(' '), kindAt) + 1;
    PxtStep step;
    if (kindAt > 0 && pathAt > kindAt) {
        step.number = text.left(kindAt - 1).toUInt();
        step.kind = text.mid(kindAt, pathAt - kindAt - 1);
        step.path = text.mid(pathAt).section(QStringLiteral(" -> "), 0, 0);
    }
    return step;
}

// How a crash is made to stop a run just before one of its steps.
enum class PxtCrash {
    // Every step from that one on fails without touching the disk, so
    // neither the run's taking back nor its clean-up reaches it.
    LaterStepsFail,
    // The run goes on in a child process, which is killed there.
    ProcessKilled,
};

// Runs the extraction in a child process killed (SIGKILL) just before the
// step-th step under prefix; true when it was killed there, false (with a
// test failure) when it ended otherwise or did not end in time.
bool pxtExtractKilledAt(const std::function<HResult(fsw_faultPlan&)>& extract, const std::string& prefix,
                        std::uint32_t step)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return false;
    }
    if (child == 0) {
        static std::uint32_t killAt = 0;
        killAt = step;
        fsw_faultPlan plan;
        plan.pathPrefix = prefix;
        plan.onStep = [](void*, std::uint32_t n, unsigned, const char*) {
            if (n == killAt) {
                (void)::kill(::getpid(), SIGKILL);
            }
        };
        (void)extract(plan);
        ::_exit(0);
    }
    // The child's run takes well under a second; the bound only keeps a
    // child that hangs from holding the test.
    QDeadlineTimer bound(120 * 1000);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !bound.hasExpired()) {
        QThread::msleep(5);
    }
    if (ended == 0) {
        (void)::kill(child, SIGKILL);
        (void)::waitpid(child, &status, 0);
        ADD_FAILURE() << "the child of step " << step << " did not end";
        return false;
    }
    const bool killed = ended == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed) << "the child of step " << step << " ended with status " << status;
    return killed;
}

// What a counted run's log tells of its steps: the one that writes the
// run's plan (its second record file under records) and the flushes.
struct PxtRunSteps {
    std::uint32_t planned = 0;
    QSet<std::uint32_t> flushes;
};

PxtRunSteps pxtRunStepsOf(const fsw_faultPlan& counting, const QString& records)
{
    PxtRunSteps run;
    int recordsWritten = 0;
    for (const std::string& line : counting.log) {
        const PxtStep step = pxtStepOf(line);
        if (step.kind == QLatin1String("flush")) {
            run.flushes.insert(step.number);
        }
        if (run.planned == 0 && step.kind == QLatin1String("create") &&
            step.path.startsWith(records + QLatin1Char('/')) && ++recordsWritten == 2) {
            run.planned = step.number;
        }
    }
    return run;
}

// Stops a run of extract just before the crashAt-th step under prefix, the
// way crash says; false when the process kill did not happen (the case is
// left out). *log receives the failing run's step log.
bool pxtCrashAt(PxtCrash crash, const std::function<HResult(fsw_faultPlan&)>& extract, const std::string& prefix,
                std::uint32_t crashAt, std::string* log)
{
    if (crash == PxtCrash::LaterStepsFail) {
        fsw_faultPlan plan;
        plan.pathPrefix = prefix;
        plan.failAt = crashAt;
        plan.failAfter = true;
        plan.record = true;
        (void)extract(plan);
        *log = plan.logText();
        return true;
    }
    return pxtExtractKilledAt(extract, prefix, crashAt);
}

// Counts a folder after a crash and the next start: as before the run
// (*asBefore), as a whole run leaves it (*asAfter), or a test failure for
// anything in between.
void pxtCountOutcome(const LibSceneTest::FolderState& now, const LibSceneTest::FolderState& before,
                     const LibSceneTest::FolderState& changes, const std::string& log, int* asBefore, int* asAfter)
{
    if (now == before) {
        ++*asBefore;
    } else if (LibSceneTest::isBeforeWithChanges(now, before, changes)) {
        ++*asAfter;
    } else {
        ADD_FAILURE() << "half done:\n"
                      << LibSceneTest::describeState(now) << "--- before\n"
                      << LibSceneTest::describeState(before) << log;
    }
}

// A crash just before each step of a run in turn (for both ways of making
// it), then the next start: the folder ends as before the run or as a whole
// run leaves it, down to modes, inodes and bytes, never in between, and
// nothing of the run is left beside it (its private folder) or in the
// record folder.
TEST_P(ProjectExtractionInto, ACrashAtAnyStepIsTakenBackOrFinishedAtTheNextStart)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const LibSceneTest::FolderState first = LibSceneTest::folderStateOf(folder);
    fsw_faultPlan counting;
    counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    counting.record = true;
    ASSERT_EQ(extract(counting), 0u);
    const LibSceneTest::FolderState changes = LibSceneTest::changesFrom(first, LibSceneTest::folderStateOf(folder));
    ASSERT_TRUE(recordNames().isEmpty());
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 10u);
    // The run's plan is written from its second record on; the killed
    // process (a fork each time, the dearer way) is tried from the step
    // before it, where the run may change the folder, and not before a
    // flush (which leaves the files as a kill just after it does).
    const PxtRunSteps run = pxtRunStepsOf(counting, records);
    ASSERT_GT(run.planned, 1u) << counting.logText();
    for (const PxtCrash crash : {PxtCrash::LaterStepsFail, PxtCrash::ProcessKilled}) {
        SCOPED_TRACE(crash == PxtCrash::LaterStepsFail ? "later steps fail" : "process killed");
        int asBefore = 0;
        int asAfter = 0;
        const std::uint32_t from = crash == PxtCrash::LaterStepsFail ? 1 : run.planned - 1;
        for (std::uint32_t crashAt = from; crashAt <= steps; ++crashAt) {
            SCOPED_TRACE(crashAt);
            prepare();
            const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(folder);
            const LibSceneTest::FolderState outside = LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere")));
            const LibSceneTest::EntryState typed = LibSceneTest::entryStateOf(target);
            const QStringList names = rootNames();
            if (crash == PxtCrash::ProcessKilled && run.flushes.contains(crashAt)) {
                continue;
            }
            std::string log;
            if (!pxtCrashAt(crash, [this](fsw_faultPlan& plan) { return extract(plan); }, counting.pathPrefix,
                            crashAt, &log)) {
                continue;
            }
            // The next start.
            EXPECT_TRUE(pxtStart(records).whole);
            pxtCountOutcome(LibSceneTest::folderStateOf(folder), before, changes, log, &asBefore, &asAfter);
            EXPECT_EQ(LibSceneTest::entryStateOf(target), typed);
            EXPECT_EQ(LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere"))), outside);
            EXPECT_EQ(rootNames(), names);
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
        }
        // Crashes before the run's plan is on the disk leave the folder as
        // before; those once its files are all in place, as after.
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
}

// A crash after the plan is on the disk, then another run into the same
// folder before any start: the run first takes the cut one back (so the
// entries it keeps aside are not lost under the new run), then runs.
TEST_P(ProjectExtractionInto, TheNextRunIntoTheFolderTakesACutRunBackFirst)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const LibSceneTest::FolderState first = LibSceneTest::folderStateOf(folder);
    fsw_faultPlan counting;
    counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    counting.record = true;
    ASSERT_EQ(extract(counting), 0u);
    const LibSceneTest::FolderState changes = LibSceneTest::changesFrom(first, LibSceneTest::folderStateOf(folder));
    // The first change below the destination: the user's scene that the
    // project replaces goes aside ("<n> rename <from> -> <to>").
    std::uint32_t aside = 0;
    const QString scene = QDir(folder).filePath(QStringLiteral("Scene/BankA/One.qzs"));
    for (const std::string& line : counting.log) {
        const PxtStep step = pxtStepOf(line);
        if (step.kind == QLatin1String("rename") && step.path == QFileInfo(scene).canonicalFilePath()) {
            aside = step.number;
            break;
        }
    }
    ASSERT_NE(aside, 0u) << counting.logText();
    prepare();
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(folder);
    fsw_faultPlan plan;
    plan.pathPrefix = counting.pathPrefix;
    plan.failAt = aside + 1;
    plan.failAfter = true;
    (void)extract(plan);
    EXPECT_FALSE(recordNames().isEmpty());
    fsw_faultPlan none;
    ASSERT_EQ(extract(none), 0u);
    EXPECT_TRUE(LibSceneTest::isBeforeWithChanges(LibSceneTest::folderStateOf(folder), before, changes))
        << LibSceneTest::describeState(LibSceneTest::folderStateOf(folder));
    EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// Kept copies and copy temporaries in a user's folder that no record
// names are nobody's to decide on: neither the next start nor the next run
// into that folder touches them, however exactly their names have the form
// a run gives its own.
TEST_P(ProjectExtractionInto, LeftoversInAUsersFolderWithoutARecordStay)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const QDir bank(QDir(folder).filePath(QStringLiteral("Scene/BankA")));
    for (const char* name : {"Other.qzs.0123456789abcdef.replaced", "Gone.qzs.00112233445566ff.replaced",
                             ".fsw-copy-AbCdEfGhIjKl", "Other.qzs.replaced"}) {
        ASSERT_TRUE(LibSceneTest::writeBytes(bank.filePath(QString::fromLatin1(name)), name));
    }
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(folder).filePath(QStringLiteral(".fsw-copy-0123456789ab")), "copy"));
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(folder);
    EXPECT_TRUE(pxtStart(records).whole);
    EXPECT_EQ(LibSceneTest::folderStateOf(folder), before);
    fsw_faultPlan plan;
    ASSERT_EQ(extract(plan), 0u);
    const LibSceneTest::FolderState after = LibSceneTest::folderStateOf(folder);
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (it.key() != QLatin1String("Scene/BankA/One.qzs")) {
            EXPECT_EQ(after.value(it.key()), it.value());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProjectExtractionInto,
    ::testing::Values(PxtCase{"KeptFolder", PxtLayout::KeptFolder},
                      PxtCase{"LinkToKeptFolder", PxtLayout::LinkToKeptFolder},
                      PxtCase{"KeptFolderOnAnotherFileSystem", PxtLayout::KeptFolderOnAnotherFileSystem}),
    [](const ::testing::TestParamInfo<PxtCase>& row) { return std::string(row.param.name); });

// The paths and ids a hand-made extraction record names.
struct PxtRecordPaths {
    QString destination;
    QString staging;
    QString target;
    QString staged;
    ino_t stagedInode = 0;
    dev_t stagedDevice = 0;
    bool replaces = false;
    ino_t originalInode = 0;
    QString aside;
    QString beside;
    QStringList folders;
    const char* stage = "installing";
};

QByteArray pxtField(const QString& path)
{
    return path.isEmpty() ? QByteArray("-") : QFile::encodeName(path).toPercentEncoding();
}

QByteArray pxtRecordText(const PxtRecordPaths& r)
{
    QByteArray text = "zorvan-project-extraction 2\nstage " + QByteArray(r.stage) + "\ndestination " +
                      pxtField(r.destination) + "\nstaging " + pxtField(r.staging) + '\n';
    for (const QString& folder : r.folders) {
        text += "folder " + pxtField(folder) + '\n';
    }
    if (!r.target.isEmpty()) {
        const QByteArray device = QByteArray::number(quint64(r.stagedDevice));
        text += "file " + pxtField(r.staged) + ' ' + pxtField(r.target) + ' ' + device + ' ' +
                QByteArray::number(quint64(r.stagedInode)) + (r.replaces ? " 1 " : " 0 ") + device + ' ' +
                QByteArray::number(quint64(r.originalInode)) + ' ' + pxtField(r.aside) + ' ' + pxtField(r.beside) +
                '\n';
    }
    return text + "end\n";
}

// Records that a crash did not leave as a run wrote them, or that were
// made to look like one: each names files of a folder it must not touch
// (with their real inodes, so that only the record's checks keep them) by
// a path outside its destination, through "..", through a link, or with a
// private folder that is not the run's own; or it is no whole record. Each
// is refused (logged) and stays, and nothing anywhere changes. A sound
// record of the same kind takes back the file it names, which shows the
// others would have been acted on without the checks.
TEST_F(ProjectExtraction, DamagedOrForeignRecordsAreRefusedAndActOnNothing)
{
    struct Row {
        const char* name;
        std::function<void(PxtRecordPaths&, const QString& base)> change;  // on the sound record
        const char* text;    // see below
        const char* suffix;  // of the record's name
        bool refused;
    };
    const QString victimFile = QStringLiteral("victim/passwd");
    const auto inodeOf = [](const QString& path) { return LibSceneTest::entryStateOf(path).inode; };
    const Row rows[] = {
        {"sound", nullptr, nullptr, ".extract", false},
        {"not a record", nullptr, "hello\n", ".extract", true},
        {"cut short", nullptr, "", ".extract", true},
        {"a target outside the destination",
         [&](PxtRecordPaths& r, const QString& base) {
             r.target = QDir(base).filePath(victimFile);
             r.stagedInode = inodeOf(r.target);
         },
         nullptr, ".extract", true},
        {"a target through ..",
         [&](PxtRecordPaths& r, const QString& base) {
             r.target = QDir(base).filePath(QStringLiteral("out/Scene/../../") + victimFile);
             r.stagedInode = inodeOf(r.target);
         },
         nullptr, ".extract", true},
        {"a target in /etc", [](PxtRecordPaths& r, const QString&) { r.target = QStringLiteral("/etc/passwd"); },
         nullptr, ".extract", true},
        {"a destination through a link",
         [&](PxtRecordPaths& r, const QString& base) {
             r.destination = QDir(base).filePath(QStringLiteral("link"));
             r.staging = QDir(base).filePath(QStringLiteral(".link.extract-AbCdEfGhIjKl"));
             r.staged = QDir(r.staging).filePath(QStringLiteral("files/passwd"));
             r.target = QDir(r.destination).filePath(QStringLiteral("passwd"));
             r.stagedInode = inodeOf(r.target);
         },
         nullptr, ".extract", true},
        {"a bank folder that is a link",
         [&](PxtRecordPaths& r, const QString& base) {
             r.target = QDir(base).filePath(QStringLiteral("out/Scene/BankL/passwd"));
             r.staged = QDir(r.staging).filePath(QStringLiteral("files/Scene/BankL/passwd"));
             r.stagedInode = inodeOf(r.target);
         },
         nullptr, ".extract", true},
        {"a private folder elsewhere",
         [](PxtRecordPaths& r, const QString& base) {
             r.staging = QDir(base).filePath(QStringLiteral("victim/.out.extract-AbCdEfGhIjKl"));
             r.staged = QDir(r.staging).filePath(QStringLiteral("files/Scene/BankA/New.qzs"));
         },
         nullptr, ".extract", true},
        {"a private folder that is a link",
         [](PxtRecordPaths& r, const QString& base) {
             r.staging = QDir(base).filePath(QStringLiteral(".out.extract-LinkLinkLink"));
             r.staged = QDir(r.staging).filePath(QStringLiteral("files/Scene/BankA/New.qzs"));
         },
         nullptr, ".extract", true},
        {"a kept entry outside its places",
         [&](PxtRecordPaths& r, const QString& base) {
             r.replaces = true;
             r.originalInode = inodeOf(QDir(base).filePath(victimFile));
             r.aside = QDir(r.staging).filePath(QStringLiteral("previous/0"));
             r.beside = QDir(base).filePath(QStringLiteral("victim/New.qzs.0123456789abcdef.replaced"));
         },
         nullptr, ".complete", true},
        {"a complete record of no plan",
         [](PxtRecordPaths& r, const QString&) {
             r.stage = "extracting";
             r.target.clear();
         },
         nullptr, ".complete", true},
        {"a folder outside the destination",
         [](PxtRecordPaths& r, const QString& base) {
             r.folders << QDir(base).filePath(QStringLiteral("victim/empty"));
         },
         nullptr, ".extract", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString base = dest(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        ASSERT_TRUE(QDir().mkpath(base));
        base = QFileInfo(base).canonicalFilePath();  // a record names paths without links
        const QDir b(base);
        // The destination with the file a run put in place, the folder
        // nobody may touch, a link to it from beside the destination and
        // from a bank folder, the run's private folders (one beside the
        // destination, one elsewhere, one through a link).
        ASSERT_TRUE(QDir().mkpath(b.filePath(QStringLiteral("out/Scene/BankA"))));
        ASSERT_TRUE(QDir().mkpath(b.filePath(QStringLiteral("victim/empty"))));
        ASSERT_TRUE(LibSceneTest::writeBytes(b.filePath(QStringLiteral("out/Scene/BankA/New.qzs")), "put in place"));
        ASSERT_TRUE(LibSceneTest::writeBytes(b.filePath(victimFile), "nobody's to touch"));
        ASSERT_TRUE(LibSceneTest::writeBytes(b.filePath(QStringLiteral("victim/New.qzs.0123456789abcdef.replaced")),
                                             "nobody's either"));
        ASSERT_EQ(::symlink("victim", QFile::encodeName(b.filePath(QStringLiteral("link"))).constData()), 0);
        ASSERT_EQ(::symlink("../../victim", QFile::encodeName(b.filePath(QStringLiteral("out/Scene/BankL"))).constData()),
                  0);
        for (const char* own : {".out.extract-AbCdEfGhIjKl", ".link.extract-AbCdEfGhIjKl",
                                "victim/.out.extract-AbCdEfGhIjKl", "private"}) {
            ASSERT_TRUE(QDir().mkpath(b.filePath(QString::fromLatin1(own))));
            ASSERT_EQ(::chmod(QFile::encodeName(b.filePath(QString::fromLatin1(own))).constData(), 0700), 0);
        }
        ASSERT_EQ(::symlink("private", QFile::encodeName(b.filePath(QStringLiteral(".out.extract-LinkLinkLink")))
                                           .constData()),
                  0);

        PxtRecordPaths paths;
        paths.destination = b.filePath(QStringLiteral("out"));
        paths.staging = b.filePath(QStringLiteral(".out.extract-AbCdEfGhIjKl"));
        paths.target = b.filePath(QStringLiteral("out/Scene/BankA/New.qzs"));
        paths.staged = b.filePath(QStringLiteral(".out.extract-AbCdEfGhIjKl/files/Scene/BankA/New.qzs"));
        paths.stagedInode = inodeOf(paths.target);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(paths.target).constData(), &st), 0);
        paths.stagedDevice = st.st_dev;
        if (row.change) {
            row.change(paths, base);
        }
        // (a text given: that instead of the record; empty: the record
        // without its end)
        QByteArray text = row.text != nullptr ? QByteArray(row.text) : pxtRecordText(paths);
        if (row.text != nullptr && text.isEmpty()) {
            text = pxtRecordText(paths);
            text.chop(int(sizeof "end\n") - 1);
        }
        const QString record = QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl") + QLatin1String(row.suffix));
        ASSERT_TRUE(LibSceneTest::writeBytes(record, text));
        const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(base);

        const bool whole = pxtStart(records).whole;

        LibSceneTest::FolderState expected = before;
        if (row.refused) {
            EXPECT_FALSE(whole);
            EXPECT_EQ(recordNames(), QStringList{QFileInfo(record).fileName()});
        } else {
            EXPECT_TRUE(whole);
            EXPECT_TRUE(recordNames().isEmpty());
            // The file the run put in place and its private folder go.
            expected.remove(QStringLiteral("out/Scene/BankA/New.qzs"));
            expected.remove(QStringLiteral(".out.extract-AbCdEfGhIjKl"));
        }
        const LibSceneTest::FolderState now = LibSceneTest::folderStateOf(base);
        EXPECT_EQ(now, expected) << LibSceneTest::describeState(now);
        (void)QFile::remove(record);
        ASSERT_TRUE(recordNames().isEmpty());
    }
}

// Onto a real mount point, writable and then read-only: the extraction
// puts its files in place (the mount point is neither emptied nor
// replaced), and on the read-only one fails, leaving the folder as it was
// and nothing beside it, however often it is tried.
TEST_F(ProjectExtraction, OntoARealMountPointWritableAndReadOnly)
{
    QString output;
    switch (LibSceneTest::runInMountNamespace(
        QStringLiteral("ProjectExtraction.DISABLED_InsideAMountNamespaceOntoAMountedFileSystem"), &output)) {
    case LibSceneTest::NamespaceRun::Unavailable:
        GTEST_SKIP() << "this system allows no user and mount namespace (unshare -rm)";
    case LibSceneTest::NamespaceRun::Failed:
        ADD_FAILURE() << output.toStdString();
        break;
    case LibSceneTest::NamespaceRun::Passed:
        break;
    }
}

// Run by the test above inside the namespace only.
TEST_F(ProjectExtraction, DISABLED_InsideAMountNamespaceOntoAMountedFileSystem)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                  library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                                  scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
    const QString target = dest(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QByteArray mountPoint = QFile::encodeName(target);
    ASSERT_EQ(::mount("zv-extract", mountPoint.constData(), "tmpfs", 0, "size=16m"), 0) << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { (void)::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(target);
    const QStringList names = QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    answer = 0;  // Yes, overwrite
    Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0u);
    EXPECT_TRUE(run.closed);
    const LibSceneTest::FolderState after = LibSceneTest::folderStateOf(target);
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (it.key() != QLatin1String("Scene/BankA/One.qzs")) {
            EXPECT_EQ(after.value(it.key()), it.value());
        }
    }
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"))), QStringLiteral("One"));
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Library/BankA/Two.qzp"))), QStringLiteral("Two"));
    QStringList brought = after.keys();
    for (const QString& key : before.keys()) {
        brought.removeOne(key);
    }
    EXPECT_EQ(brought, pxtBrought()) << LibSceneTest::describeState(after);
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);

    // Read-only now: every try fails and leaves no trace.
    ASSERT_EQ(::mount("zv-extract", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m"), 0)
        << std::strerror(errno);
    const QString other = project(QStringLiteral("Other.qzf"),
                                  {scene("Scene:A", QStringLiteral("4.qzs"), QStringLiteral("Four")),
                                   scene("Scene:A", QStringLiteral("5.qzs"), QStringLiteral("One"))});
    const LibSceneTest::FolderState readOnly = LibSceneTest::folderStateOf(target);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        run = runDialog(other, target);
        EXPECT_EQ(run.result, 0x80000000u);
        EXPECT_EQ(run.progress, QStringLiteral("Error Occurred!!"));
        EXPECT_EQ(LibSceneTest::folderStateOf(target), readOnly);
        EXPECT_EQ(QDir(folders.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

// --- Modes, new folders, stuck private folders ----------------------------------

// The files a run brings take what a file saved in their folder gets: the
// mode (and group) of the file they replace, or a new file's, 0666 less the
// umask and the group of a set-group folder (2770: the group can read them),
// whatever the umask; they were private only in the run's private folder.
TEST_F(ProjectExtraction, BroughtFilesTakeTheModeAndGroupASavedFileGets)
{
    const gid_t shared = ::geteuid() == 0 ? 4242 : ::getegid();
    const struct {
        const char* name;
        mode_t umask;
        bool setGroupFolder;
        mode_t replaced;  // the mode of the scene it replaces
        mode_t scene;     // the scene brought
        mode_t library;   // the new library item
    } cases[] = {
        {"umask 022", 022, false, 0640, 0640, 0644},
        {"umask 002", 002, false, 0600, 0600, 0664},
        {"umask 022, set-group folder", 022, true, 0640, 0640, 0644},
        {"umask 002, set-group folder", 002, true, 0660, 0660, 0664},
    };
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                  library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two"))});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dest(QStringLiteral("modes%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("Scene/BankA"))));
        const QString one = QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"));
        ASSERT_TRUE(LibSceneTest::writeBytes(one, "the user's One"));
        ASSERT_EQ(::chmod(QFile::encodeName(one).constData(), c.replaced), 0);
        if (c.setGroupFolder) {
            // (the group's folder and the scene a member saved in it)
            for (const QString& entry : {target, one}) {
                ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), static_cast<uid_t>(-1), shared), 0);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 02770), 0);
        }
        const mode_t old = ::umask(c.umask);
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        HResult result = reader.setup(&fields, QFile::encodeName(projects).constData());
        if (result == 0) {
            result = reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
        }
        (void)::umask(old);
        ASSERT_EQ(result, 0u);
        const LibSceneTest::EntryState brought = LibSceneTest::entryStateOf(one);
        const LibSceneTest::EntryState item =
            LibSceneTest::entryStateOf(QDir(target).filePath(QStringLiteral("Library/BankA/Two.qzp")));
        EXPECT_EQ(titleOf(one), QStringLiteral("One"));
        EXPECT_EQ(brought.mode, c.scene) << std::oct << brought.mode;
        EXPECT_EQ(item.mode, c.library) << std::oct << item.mode;
        if (c.setGroupFolder) {
            EXPECT_EQ(brought.group, shared);
            EXPECT_EQ(item.group, shared);
        }
    }
    (void)path;
}

// A destination the dialog made for a run that then failed goes again,
// with the folders it made on the way (an existing folder stays).
TEST_F(ProjectExtraction, AFailedRunLeavesNoFolderItWasGivenBehind)
{
    const QString garbage = QDir(projects).filePath(QStringLiteral("Garbage.qzf"));
    ASSERT_TRUE(LibSceneTest::writeBytes(garbage, QByteArray(5000, '\x7f')));
    const QString good = project(QStringLiteral("Good.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    ASSERT_TRUE(QDir().mkpath(dest(QStringLiteral("kept"))));
    const struct {
        const char* name;
        QString project;
        QString typed;
        QString gone;  // what must not be there afterwards (empty: the run succeeds)
    } cases[] = {
        {"a new folder", garbage, dest(QStringLiteral("new")), dest(QStringLiteral("new"))},
        {"new folders on the way", garbage, dest(QStringLiteral("a/b/c")), dest(QStringLiteral("a"))},
        {"new folders below a kept one", garbage, dest(QStringLiteral("kept/x/y")), dest(QStringLiteral("kept/x"))},
        {"a run that succeeds keeps it", good, dest(QStringLiteral("fresh/out")), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = runDialog(c.project, c.typed);
        if (c.gone.isEmpty()) {
            EXPECT_EQ(run.result, 0u);
            EXPECT_TRUE(QFileInfo::exists(QDir(c.typed).filePath(QStringLiteral("Scene/BankA/One.qzs"))));
            continue;
        }
        EXPECT_TRUE(hlib_failed(run.result));
        EXPECT_FALSE(QFileInfo::exists(c.gone));
        EXPECT_TRUE(QFileInfo(dest(QStringLiteral("kept"))).isDir());
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

// A run the disk refuses tells which folder and why, in the system's words,
// on the Log screen's operation log, beside the dialog's "Error Occurred!!".
TEST_F(ProjectExtraction, ARunTheDiskRefusesNamesTheFolderAndTheReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const QString destination = dest(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(destination));

    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, folders.root().toStdString(), FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_COPY,
                           FSW_E_DISK_FULL);
    Run run;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        run = runDialog(path, destination);
    }
    EXPECT_GT(plan.failures.load(), 0u);
    EXPECT_EQ(run.progress, QStringLiteral("Error Occurred!!"));

    const std::vector<std::string> lines = log.linesWith("cannot extract into");
    ASSERT_EQ(lines.size(), 1u);
    const std::string head = "[E] ZorvanEditorExtractProjectFileDlg::onExecExtract - cannot extract into \"" +
                             destination.toStdString() + "\": ";
    EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(std::strerror(ENOSPC)), std::string::npos) << lines[0];
}

// What an earlier version left when it stopped between making a run's
// private folder and narrowing it: an empty folder of the umask's mode and a
// record of a run that had not begun. The start takes both away, and the
// folder is no longer refused to the next run.
TEST_F(ProjectExtraction, AnUnnarrowedPrivateFolderOfAnEarlierVersionNoLongerBlocksItsDestination)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const QString target = QFileInfo(dest(QStringLiteral("out"))).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(target));
    const QString base = QFileInfo(folders.root()).canonicalFilePath();
    const QString canonical = QDir(base).filePath(QStringLiteral("out"));
    const QString staging = QDir(base).filePath(QStringLiteral(".out.extract-AbCdEfGhIjKl"));
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), 0755), 0);
    PxtRecordPaths paths;
    paths.destination = canonical;
    paths.staging = staging;
    paths.stage = "extracting";
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract")),
                                         pxtRecordText(paths)));
    EXPECT_TRUE(pxtStart(records).whole);
    EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
    const Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0u);
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"))), QStringLiteral("One"));

    // One that holds something is no folder of an unstarted run: refused.
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_EQ(::chmod(QFile::encodeName(staging).constData(), 0755), 0);
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(staging).filePath(QStringLiteral("planted")), "x"));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract")),
                                         pxtRecordText(paths)));
    EXPECT_FALSE(pxtStart(records).whole);
    EXPECT_TRUE(QFileInfo::exists(QDir(staging).filePath(QStringLiteral("planted"))));
}

// A cut run whose new scene the user edited before the restart: the start
// can neither take it back (the edited file is no longer the run's) nor
// finish it. The editor's start sets its record aside, with the user's old
// scene (by its own name, under its path below the destination) and the
// run's private folder, into the data root's recovery folder; its mark
// goes; the edited scene stays. The next extraction into that folder then
// works. It failed with "Error Occurred!!" after every start.
TEST_F(ProjectExtraction, ACutRunTheStartCannotSettleIsSetAsideAndTheNextRunWorks)
{
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const QString base = QFileInfo(folders.root()).canonicalFilePath();
    const QString target = QDir(base).filePath(QStringLiteral("out"));
    const QString one = QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"));
    const QString kept = QDir(target).filePath(
        QStringLiteral("Scene/BankA/") +
        QFile::decodeName(QByteArray::fromStdString(FILECACHE::makeAsideName("One.qzs"))));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(one).path()));
    ASSERT_TRUE(LibSceneTest::writeBytes(one, "what the run put in place"));
    FILECACHE::ContentId content;
    ASSERT_TRUE(FILECACHE::contentIdOf(QFile::encodeName(one).toStdString(), &content));
    ASSERT_TRUE(LibSceneTest::writeBytes(one, "edited by the user since"));
    ASSERT_TRUE(LibSceneTest::writeBytes(kept, "the user's One"));
    MMSFUNC::Extraction::Record cut;
    cut.installing = true;
    cut.destination = target;
    cut.anchor = target;
    cut.staging = QDir(base).filePath(QStringLiteral(".out.extract-AbCdEfGhIjKl"));
    cut.mark = MMSFUNC::Extraction::markPathOf(cut.anchor, cut.staging);
    const QString staged = QDir(cut.staging).filePath(QStringLiteral("files/Scene/BankA/One.qzs"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(staged).path()));
    ASSERT_TRUE(LibSceneTest::writeBytes(staged, "what the run put in place"));
    ASSERT_EQ(::chmod(QFile::encodeName(cut.staging).constData(), 0700), 0);
    ASSERT_TRUE(LibSceneTest::writeBytes(cut.mark, ""));
    ASSERT_EQ(cut.journal.readLine("file " + FILECACHE::encodeRecordPath(QFile::encodeName(staged).toStdString()) +
                                   " " + FILECACHE::encodeRecordPath(QFile::encodeName(one).toStdString()) +
                                   " 0 0 1 0 0 - " +
                                   FILECACHE::encodeRecordPath(QFile::encodeName(kept).toStdString()) + " " +
                                   content.toText()),
              FILECACHE::AsideJournal::Line::Taken);
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract")), cut.toText()));

    // As before, a start that keeps no recovery folder leaves it, and a run
    // into the folder is refused.
    EXPECT_FALSE(pxtStart(records).whole);
    answer = 0;  // Yes, overwrite
    EXPECT_EQ(runDialog(path, target).progress, QStringLiteral("Error Occurred!!"));

    MMSFUNC::StartFolders start;
    start.recordFolder = QFile::encodeName(records).toStdString();
    start.recoveryFolder = QFile::encodeName(dest(QStringLiteral("data/Recovery"))).toStdString();
    const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(start);
    EXPECT_TRUE(recovery.whole) << recovery.failed.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(recovery.setAside.size(), 1);
    const QDir aside(recovery.setAside.first());
    EXPECT_TRUE(aside.dirName().endsWith(QStringLiteral(" project extraction"))) << aside.dirName().toStdString();
    EXPECT_EQ(LibSceneTest::readBytes(aside.filePath(QStringLiteral("kept/Scene/BankA/One.qzs"))),
              QByteArray("the user's One"));
    EXPECT_EQ(LibSceneTest::readBytes(aside.filePath(QStringLiteral(".out.extract-AbCdEfGhIjKl/files/Scene/BankA/One.qzs"))),
              QByteArray("what the run put in place"));
    EXPECT_TRUE(QFileInfo::exists(aside.filePath(QStringLiteral("AbCdEfGhIjKl.extract"))));
    EXPECT_EQ(LibSceneTest::readBytes(one), QByteArray("edited by the user since"));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(cut.mark));
    EXPECT_FALSE(QFileInfo::exists(cut.staging));
    EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();

    const Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0u) << run.progress.toStdString();
    EXPECT_EQ(titleOf(one), QStringLiteral("One"));
}

// --- A folder away at the restart -------------------------------------------------

// A drive that goes away: "drive" holds the destination "out" (a kept
// folder, see pxtMakeKeptFolder) and, beside it, the run's private folder;
// away, the drive's folder is renamed, as an unmounted stick or share takes
// its folders with it.
class ProjectExtractionAway : public ProjectExtraction {
protected:
    void SetUp() override
    {
        ProjectExtraction::SetUp();
        projectPath = project(QStringLiteral("Show.qzf"),
                              {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                               library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                               scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
        // (records name paths without links)
        const QDir base(QFileInfo(folders.root()).canonicalFilePath());
        drive = base.filePath(QStringLiteral("drive"));
        away = base.filePath(QStringLiteral("drive-away"));
        target = QDir(drive).filePath(QStringLiteral("out"));
    }
    void prepare()
    {
        for (const QString& folder : {drive, away, dest(QStringLiteral("elsewhere"))}) {
            if (QFileInfo::exists(folder)) {
                ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(folder));
            }
        }
        ASSERT_TRUE(QDir().mkpath(drive));
        pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
    }
    HResult extract(fsw_faultPlan& plan)
    {
        FswFaultScope scope(&plan);
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        if (!scope.installed() || reader.setup(&fields, QFile::encodeName(projects).constData()) != 0) {
            ADD_FAILURE() << "no fault injection or no setup";
            return 0x80000000u;
        }
        return reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
    }
    void goAway() { ASSERT_EQ(::rename(QFile::encodeName(drive).constData(), QFile::encodeName(away).constData()), 0); }
    void comeBack() { ASSERT_EQ(::rename(QFile::encodeName(away).constData(), QFile::encodeName(drive).constData()), 0); }
    // The records (not the marks that the start told of them).
    QStringList runRecords() const
    {
        QStringList names = recordNames();
        names = names.filter(QRegularExpression(QStringLiteral("\\.(extract|complete)$")));
        return names;
    }
    QStringList driveLeftovers() const
    {
        return QDir(drive).entryList({QStringLiteral(".*.extract-*")}, QDir::AllEntries | QDir::Hidden);
    }

    QString projectPath;
    QString drive;
    QString away;
    QString target;
};

// A crash just before each step of a run in turn (both ways of making it),
// then starts while the destination's drive is away: the run's record stays
// and nothing on the drive or elsewhere changes, and the first of those
// starts tells of it, the next ones do not. With the drive back, the
// manager opening the folder leaves the run alone, and the next start takes
// it back or finishes it: the folder ends as before the run or as a whole
// run leaves it, and nothing of the run is left.
TEST_F(ProjectExtractionAway, ACrashWaitsForItsFolderWhileItIsAwayAndIsPutRightWhenItIsBack)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    prepare();
    const LibSceneTest::FolderState first = LibSceneTest::folderStateOf(target);
    fsw_faultPlan counting;
    counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    counting.record = true;
    ASSERT_EQ(extract(counting), 0u);
    const LibSceneTest::FolderState changes = LibSceneTest::changesFrom(first, LibSceneTest::folderStateOf(target));
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 10u);
    const PxtRunSteps run = pxtRunStepsOf(counting, records);
    ASSERT_GT(run.planned, 1u) << counting.logText();
    for (const PxtCrash crash : {PxtCrash::LaterStepsFail, PxtCrash::ProcessKilled}) {
        SCOPED_TRACE(crash == PxtCrash::LaterStepsFail ? "later steps fail" : "process killed");
        int waited = 0;
        int asBefore = 0;
        int asAfter = 0;
        const std::uint32_t from = crash == PxtCrash::LaterStepsFail ? 1 : run.planned - 1;
        for (std::uint32_t crashAt = from; crashAt <= steps; ++crashAt) {
            SCOPED_TRACE(crashAt);
            if (crash == PxtCrash::ProcessKilled && run.flushes.contains(crashAt)) {
                continue;
            }
            prepare();
            const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(target);
            const LibSceneTest::FolderState outside = LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere")));
            std::string log;
            if (!pxtCrashAt(crash, [this](fsw_faultPlan& plan) { return extract(plan); }, counting.pathPrefix,
                            crashAt, &log)) {
                continue;
            }
            const QStringList cut = runRecords();
            goAway();
            const LibSceneTest::FolderState gone = LibSceneTest::folderStateOf(away);
            // Starts while the drive is away.
            for (int start = 0; start < 2 && !cut.isEmpty(); ++start) {
                SCOPED_TRACE(start == 0 ? "first start while away" : "next start while away");
                const MMSFUNC::StartRecovery recovery = pxtStart(records);
                EXPECT_FALSE(recovery.whole);
                EXPECT_TRUE(recovery.failed.isEmpty()) << recovery.failed.join(QLatin1Char(' ')).toStdString();
                EXPECT_EQ(recovery.away, QStringList{target});
                EXPECT_EQ(recovery.newlyAway, start == 0 ? QStringList{target} : QStringList());
                EXPECT_EQ(recovery.held, QStringList{target});
                EXPECT_EQ(runRecords(), cut);
                EXPECT_EQ(LibSceneTest::folderStateOf(away), gone) << LibSceneTest::describeState(gone);
            }
            waited += cut.isEmpty() ? 0 : 1;
            comeBack();
            // Back: the next start. (The manager opening the folder takes
            // nothing up: the run stays where it is.)
            {
                ZORVAN::ZorvanEditorSceneFileModel model;
                EXPECT_TRUE(model.setCurrentPath(target));
                EXPECT_EQ(runRecords(), cut);
            }
            EXPECT_TRUE(pxtStart(records).whole);
            pxtCountOutcome(LibSceneTest::folderStateOf(target), before, changes, log, &asBefore, &asAfter);
            EXPECT_EQ(LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere"))), outside);
            EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(driveLeftovers().isEmpty()) << driveLeftovers().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_GT(waited, 0);
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
}

// A run into a drive's mount point: with the drive unmounted, the mount
// point is a bare folder of the file system around it. The record says the
// folder was a mount point, so the run waits for its drive there too.
TEST_F(ProjectExtraction, ARunIntoAMountPointWaitsWhileNothingIsMountedThere)
{
    const QString base = QFileInfo(folders.root()).canonicalFilePath();
    const QString target = QDir(base).filePath(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QString record = QDir(records).filePath(QStringLiteral("AbCdEfGhIjKl.extract"));
    const QString staging = QDir(base).filePath(QStringLiteral(".stick.extract-AbCdEfGhIjKl"));
    QByteArray text = "zorvan-project-extraction 3\nstage installing\ndestination " +
                      QFile::encodeName(target).toPercentEncoding() + "\nanchor " +
                      QFile::encodeName(target).toPercentEncoding() + " 1\nstaging " +
                      QFile::encodeName(staging).toPercentEncoding() + "\nfile " +
                      QFile::encodeName(QDir(staging).filePath(QStringLiteral("files/Scene/BankA/One.qzs")))
                          .toPercentEncoding() +
                      ' ' + QFile::encodeName(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"))).toPercentEncoding() +
                      " 1 2 0 0 0 - -\nend\n";
    ASSERT_TRUE(LibSceneTest::writeBytes(record, text));
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(target);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const MMSFUNC::StartRecovery recovery = pxtStart(records);
        EXPECT_EQ(recovery.away, QStringList{target});
        EXPECT_EQ(recovery.newlyAway, start == 0 ? QStringList{target} : QStringList());
        EXPECT_TRUE(QFileInfo::exists(record));
    }
    EXPECT_EQ(LibSceneTest::folderStateOf(target), before);
    EXPECT_FALSE(QFileInfo::exists(staging));
    // A run into the bare folder meanwhile is not held up by it.
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const Run run = runDialog(path, target);
    EXPECT_EQ(run.result, 0u);
}

// --- The start's sweep of the editor's own folders ----------------------------------

// A run into a folder that holds one of the editor's bank folders, cut short
// once it had put the user's scene aside and its own in place, and whose
// taking back then fails (its private folder is no longer private): the
// start leaves that folder to the run, so the user's scene stays under its
// kept name for the run to put back; a bank folder no run holds is swept.
TEST_F(ProjectExtraction, TheStartLeavesAFolderThatARunStillHoldsToThatRun)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One"))});
    const QString target = QDir(QFileInfo(folders.root()).canonicalFilePath()).filePath(QStringLiteral("banks"));
    const QString bank = QDir(target).filePath(QStringLiteral("Scene/BankA"));
    const QString other = dest(QStringLiteral("own/Scene/BankB"));
    ASSERT_TRUE(QDir().mkpath(bank));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(bank).filePath(QStringLiteral("One.qzs")), "the user's One"));
    // A kept copy a crash left in a bank folder no run holds goes.
    const QString stray = QDir(other).filePath(ZORVAN::ZorvanEditorFileUtility::makeReplacedLeftoverName(
        QStringLiteral("Two.qzs")));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(other).filePath(QStringLiteral("Two.qzs")), "Two"));
    ASSERT_TRUE(LibSceneTest::writeBytes(stray, "old Two"));
    // The folder lies on another file system than the run's private folder
    // (a drive of its own): the new scene is copied into place. The step
    // after that copy, and every one after it, fails: the user's scene waits
    // under its kept name beside it.
    fsw_faultPlan counting;
    counting.record = true;
    counting.pathPrefix = QFile::encodeName(target).toStdString() + "/";
    counting.mountPoint = QFile::encodeName(target).toStdString();
    {
        FswFaultScope scope(&counting);
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        ASSERT_EQ(reader.setup(&fields, QFile::encodeName(projects).constData()), 0u);
        ASSERT_EQ(reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr), 0u);
    }
    // The staged scene's copy into the bank with the copy's own two flushes
    // (its data, then its name in the bank): the first step to fail is the
    // run's next one, before its record says the files are in place.
    std::uint32_t placing = 0;
    int copyFlushes = 0;
    for (const std::string& line : counting.log) {
        const PxtStep step = pxtStepOf(line);
        if (step.kind == QLatin1String("copy") && step.path.contains(QStringLiteral(".extract-"))) {
            placing = step.number;
            copyFlushes = 2;
        } else if (copyFlushes > 0 && step.kind == QLatin1String("flush") && step.number == placing + 1) {
            placing = step.number;
            --copyFlushes;
        } else {
            copyFlushes = 0;
        }
    }
    ASSERT_NE(placing, 0u) << counting.logText();
    ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(QDir(bank).filePath(QStringLiteral("One.qzs"))));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(bank).filePath(QStringLiteral("One.qzs")), "the user's One"));
    {
        fsw_faultPlan plan;
        plan.pathPrefix = counting.pathPrefix;
        plan.failAt = placing + 1;
        plan.failAfter = true;
        plan.mountPoint = counting.mountPoint;
        FswFaultScope scope(&plan);
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        ASSERT_EQ(reader.setup(&fields, QFile::encodeName(projects).constData()), 0u);
        (void)reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
    }
    const QStringList kept =
        QDir(bank).entryList({QStringLiteral("One.qzs.*.replaced")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1) << LibSceneTest::describeState(LibSceneTest::folderStateOf(target));
    ASSERT_EQ(titleOf(QDir(bank).filePath(QStringLiteral("One.qzs"))), QStringLiteral("One"));
    const QStringList privateFolders =
        QDir(folders.root()).entryList({QStringLiteral(".banks.extract-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(privateFolders.size(), 1);
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(folders.root()).filePath(privateFolders.first())).constData(), 0755), 0);

    MMSFUNC::StartFolders start;
    start.recordFolder = QFile::encodeName(records).toStdString();
    start.editorFolders = {QFile::encodeName(bank).toStdString(), QFile::encodeName(other).toStdString()};
    const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStart(start);
    EXPECT_FALSE(recovery.failed.isEmpty());
    EXPECT_EQ(recovery.held, QStringList{target});
    EXPECT_EQ(LibSceneTest::readBytes(QDir(bank).filePath(kept.first())), QByteArray("the user's One"));
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_EQ(LibSceneTest::readBytes(QDir(other).filePath(QStringLiteral("Two.qzs"))), QByteArray("Two"));

    // Once the run can be taken back, it is, and the user's scene is back.
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(folders.root()).filePath(privateFolders.first())).constData(), 0700), 0);
    EXPECT_TRUE(MMSFUNC::recoverAtStart(start).whole);
    EXPECT_EQ(LibSceneTest::readBytes(QDir(bank).filePath(QStringLiteral("One.qzs"))), QByteArray("the user's One"));
    EXPECT_TRUE(QDir(bank).entryList({QStringLiteral("*.replaced")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace

namespace {

// --- A drive that comes back otherwise, or is away with another folder at its path -----

// Copies the tree at from to to (which must not exist) with every inode
// new: files with their bytes, modes and group, folders with theirs, links
// as links, and two names of one file as two names of one new file.
void pxtCopyAfresh(const QString& from, const QString& to)
{
    QMap<QPair<dev_t, ino_t>, QString> made;
    const std::function<void(const QString&, const QString&)> copy = [&](const QString& source, const QString& target) {
        struct stat st {};
        const QByteArray s = QFile::encodeName(source);
        const QByteArray t = QFile::encodeName(target);
        ASSERT_EQ(::lstat(s.constData(), &st), 0) << s.constData();
        if (S_ISLNK(st.st_mode)) {
            char text[4096];
            const ssize_t n = ::readlink(s.constData(), text, sizeof text - 1);
            ASSERT_GT(n, 0);
            text[n] = '\0';
            ASSERT_EQ(::symlink(text, t.constData()), 0);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            ASSERT_EQ(::mkdir(t.constData(), 0700), 0);
            for (const QString& name :
                 QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                copy(QDir(source).filePath(name), QDir(target).filePath(name));
            }
        } else {
            const auto key = qMakePair(st.st_dev, st.st_ino);
            if (made.contains(key)) {
                ASSERT_EQ(::link(QFile::encodeName(made.value(key)).constData(), t.constData()), 0);
                return;
            }
            made.insert(key, target);
            ASSERT_TRUE(LibSceneTest::writeBytes(target, LibSceneTest::readBytes(source)));
        }
        ASSERT_EQ(::chown(t.constData(), static_cast<uid_t>(-1), st.st_gid), 0);
        ASSERT_EQ(::chmod(t.constData(), st.st_mode & 07777), 0);
    };
    copy(from, to);
}

// Gives every file line of every record in folder other device and inode
// numbers (a drive that comes back as another device).
void pxtRewriteDevices(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = QDir(folder).filePath(name);
        QList<QByteArray> lines = LibSceneTest::readBytes(path).split('\n');
        for (QByteArray& line : lines) {
            QList<QByteArray> f = line.split(' ');
            if (f.size() >= 10 && f.at(0) == "file") {
                for (const int i : {3, 4, 6, 7}) {
                    f[i] = f.at(i) == "0" ? f.at(i) : "9" + f.at(i);
                }
                line = f.join(' ');
            }
        }
        ASSERT_TRUE(LibSceneTest::writeBytes(path, lines.join('\n')));
    }
}

// now as before, or as before with the changes, each entry as it was but
// for its inode (a copy of the folder gives every entry a new one).
enum class PxtEnd { Before, After, Neither };

PxtEnd pxtEndButInodes(const LibSceneTest::FolderState& now, const LibSceneTest::FolderState& before,
                       const LibSceneTest::FolderState& changes)
{
    const auto same = [&now](const LibSceneTest::FolderState& expected) {
        if (now.keys() != expected.keys()) {
            return false;
        }
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (!it.value().sameButInode(expected.value(it.key()))) {
                return false;
            }
        }
        return true;
    };
    LibSceneTest::FolderState after = before;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().kind == 'x') {
            after.remove(it.key());
        } else {
            after.insert(it.key(), it.value());
        }
    }
    return same(before) ? PxtEnd::Before : same(after) ? PxtEnd::After : PxtEnd::Neither;
}

// The destination is a drive of its own ("stick", where it is mounted: a
// kept folder, see pxtMakeKeptFolder); the run's private folder lies beside
// it, on the disk around it. Away, the drive's folder is renamed; it comes
// back as it was, as a fresh copy (every inode new), or as another device
// (the record's device numbers rewritten).
class ProjectExtractionOnAStick : public ProjectExtraction {
protected:
    void SetUp() override
    {
        ProjectExtraction::SetUp();
        projectPath = project(QStringLiteral("Show.qzf"),
                              {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                               library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                               scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
        const QDir base(QFileInfo(folders.root()).canonicalFilePath());
        target = base.filePath(QStringLiteral("stick"));
        away = base.filePath(QStringLiteral("stick-away"));
    }
    void prepare()
    {
        for (const QString& folder : {target, away, dest(QStringLiteral("elsewhere"))}) {
            if (QFileInfo::exists(folder)) {
                ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(folder));
            }
        }
        pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
    }
    HResult extract(fsw_faultPlan& plan)
    {
        FswFaultScope scope(&plan);
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        if (!scope.installed() || reader.setup(&fields, QFile::encodeName(projects).constData()) != 0) {
            ADD_FAILURE() << "no fault injection or no setup";
            return 0x80000000u;
        }
        return reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
    }
    void goAway() { ASSERT_EQ(::rename(QFile::encodeName(target).constData(), QFile::encodeName(away).constData()), 0); }
    void comeBack() { ASSERT_EQ(::rename(QFile::encodeName(away).constData(), QFile::encodeName(target).constData()), 0); }
    void comeBackAfresh()
    {
        pxtCopyAfresh(away, target);
        ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(away));
    }
    // The records (not the marks that the start told of them, nor locks).
    QStringList runRecords() const
    {
        return recordNames().filter(QRegularExpression(QStringLiteral("\\.(extract|complete|closing)$")));
    }
    // The run's mark, where one stayed on the drive.
    QStringList marks() const
    {
        return QDir(target).entryList({QStringLiteral(".*.extract-*.here")}, QDir::Files | QDir::Hidden);
    }
    // Counts a state after the drive is back: as before or as after (but
    // for inodes where it came back as a copy), nothing of the run left
    // but, where allowed, its mark on the drive.
    void count(const LibSceneTest::FolderState& before, const LibSceneTest::FolderState& changes, bool markAllowed,
               int* asBefore, int* asAfter, int* markStayed)
    {
        LibSceneTest::FolderState now = LibSceneTest::folderStateOf(target);
        const QStringList left = marks();
        if (markAllowed && left.size() == 1) {
            now.remove(left.first());
            now.insert(QStringLiteral("."), before.value(QStringLiteral(".")));  // (its folder's time and count)
            ++*markStayed;
        }
        switch (pxtEndButInodes(now, before, changes)) {
        case PxtEnd::Before:
            ++*asBefore;
            break;
        case PxtEnd::After:
            ++*asAfter;
            break;
        case PxtEnd::Neither:
            ADD_FAILURE() << "neither before nor after:\n"
                          << LibSceneTest::describeState(now) << "--- before\n"
                          << LibSceneTest::describeState(before);
            break;
        }
        EXPECT_TRUE(runRecords().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }

    // A whole run, counted: its file steps (the plan with its path
    // prefix), what it changes in the folder, which steps are flushes.
    struct CountedRun {
        fsw_faultPlan counting;
        LibSceneTest::FolderState changes;
        std::uint32_t steps = 0;
        PxtRunSteps run;
    };
    void countRun(CountedRun* c)
    {
        prepare();
        const LibSceneTest::FolderState first = LibSceneTest::folderStateOf(target);
        c->counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
        c->counting.record = true;
        ASSERT_EQ(extract(c->counting), 0u);
        c->changes = LibSceneTest::changesFrom(first, LibSceneTest::folderStateOf(target));
        c->steps = c->counting.steps.load();
        c->run = pxtRunStepsOf(c->counting, records);
    }
    // A fresh folder, and a run into it killed just before step crashAt;
    // *before: the folder as it stood. False where no kill happened there
    // (or the step is a flush, which a kill before it shows no other way).
    bool crashAt(const CountedRun& c, std::uint32_t step, LibSceneTest::FolderState* before)
    {
        if (c.run.flushes.contains(step)) {
            return false;
        }
        prepare();
        *before = LibSceneTest::folderStateOf(target);
        std::string log;
        return pxtCrashAt(PxtCrash::ProcessKilled, [this](fsw_faultPlan& plan) { return extract(plan); },
                          c.counting.pathPrefix, step, &log);
    }

    QString projectPath;
    QString target;
    QString away;
};

// A crash just before each step of a run in turn, then the drive comes
// back with every inode new (a FAT stick at every mount, a share mounted
// again), or as another device (a stick in another port): the next start
// takes the run back or finishes it all the same - the folder as before or
// as a whole run leaves it, no kept file, no private folder, no mark, no
// record. (A record that knows its files by device and inode numbers could
// not tell its own files there any more.)
TEST_F(ProjectExtractionOnAStick, ACrashIsPutRightOnItsFolderBackWithNewInodesOrAsAnotherDevice)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    CountedRun counted;
    ASSERT_NO_FATAL_FAILURE(countRun(&counted));
    for (const bool afresh : {true, false}) {
        SCOPED_TRACE(afresh ? "back with new inodes" : "back as another device");
        int asBefore = 0;
        int asAfter = 0;
        int unused = 0;
        for (std::uint32_t step = 1; step <= counted.steps; ++step) {
            SCOPED_TRACE(step);
            LibSceneTest::FolderState before;
            if (!crashAt(counted, step, &before)) {
                continue;
            }
            goAway();
            if (afresh) {
                comeBackAfresh();
            } else {
                pxtRewriteDevices(records);
                comeBack();
            }
            (void)pxtStart(records);
            count(before, counted.changes, false, &asBefore, &asAfter, &unused);
        }
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
}

// A crash just before each step of a run in turn; the drive is away at the
// next starts, while an empty folder stands at its path (a mount point
// without its drive, a folder made there), or while a new extraction runs
// into that path (and makes the folder there). The cut run waits for its
// own folder, which the one at its path is not: nothing there is taken
// back, its record stays, the first start tells once, and the new run is not
// held up by it. With the drive back, the next start takes the cut run back
// or finishes it: the drive's folder as before or as a whole run leaves it,
// no kept file deleted, nothing of the run left. One thing only may stay: a
// run cut after it put its mark in its folder and before its first change
// there (or once it had settled everything but the mark) changed nothing
// else, and the start lets its record go: its empty mark stays on the drive.
TEST_F(ProjectExtractionOnAStick, ACutRunWaitsForItsOwnFolderWhileAnotherStandsAtItsPath)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    CountedRun counted;
    ASSERT_NO_FATAL_FAILURE(countRun(&counted));
    for (const bool newRun : {false, true}) {
        SCOPED_TRACE(newRun ? "a new extraction into its path" : "an empty folder at its path");
        int asBefore = 0;
        int asAfter = 0;
        int markStayed = 0;
        int waited = 0;
        for (std::uint32_t step = 1; step <= counted.steps; ++step) {
            SCOPED_TRACE(step);
            LibSceneTest::FolderState before;
            if (!crashAt(counted, step, &before)) {
                continue;
            }
            goAway();
            const LibSceneTest::FolderState gone = LibSceneTest::folderStateOf(away);
            ASSERT_TRUE(QDir().mkpath(target));
            const QStringList cut = runRecords();
            const bool installing = !cut.isEmpty() && !cut.first().endsWith(QLatin1String(".closing")) &&
                                    LibSceneTest::readBytes(QDir(records).filePath(cut.first()))
                                        .contains("stage installing");
            const MMSFUNC::StartRecovery first = pxtStart(records);
            if (installing) {
                // It waits for its own folder, and says so once.
                ++waited;
                EXPECT_EQ(first.newlyAway, QStringList{target});
                EXPECT_FALSE(runRecords().isEmpty());
                EXPECT_TRUE(pxtStart(records).newlyAway.isEmpty());
            }
            if (newRun) {
                fsw_faultPlan none;
                EXPECT_EQ(extract(none), 0u);
                EXPECT_EQ(installing, !runRecords().isEmpty());
            }
            EXPECT_EQ(LibSceneTest::folderStateOf(away), gone) << LibSceneTest::describeState(gone);
            // The folder made at the path goes with the drive's coming back.
            ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(target));
            comeBack();
            (void)pxtStart(records);
            count(before, counted.changes, true, &asBefore, &asAfter, &markStayed);
        }
        EXPECT_GT(waited, 0);
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
}

// A run that still goes is never taken up, whatever looks at it meanwhile:
// at every step of a run (its file steps, its progress), the start's
// recovery, the check before a run into the same folder and the manager's
// PC pane opening the folder all run; the run ends whole as a run without
// them does, its private folder stays private (0700) all along, and nothing
// of it is left.
TEST_F(ProjectExtraction, ARunThatGoesIsNeverTakenUpWhateverLooksAtItsFolderMeanwhile)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const QString projectPath = project(QStringLiteral("Show.qzf"),
                                        {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                         library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                                         scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
    const QString target = dest(QStringLiteral("out"));
    pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(target);
    struct Looks {
        QString records;
        QString target;
        QString root;
        int looked = 0;
        int stagingSeen = 0;
        bool inside = false;
        QStringList broken;
        void look()
        {
            if (inside) {
                return;
            }
            inside = true;
            {
                const FswFaultExemptScope quiet;
                (void)pxtStart(records);
                if (!MMSFUNC::ZorvanEditorProjectFile::recoverExtractionsInto(target)) {
                    // (refused while the run goes: the other run waits)
                }
                ZORVAN::ZorvanEditorSceneFileModel model;
                (void)model.setCurrentPath(target);
                for (const QString& name :
                     QDir(root).entryList({QStringLiteral(".out.extract-*")}, QDir::Dirs | QDir::Hidden)) {
                    ++stagingSeen;
                    if ((LibSceneTest::modeOf(QDir(root).filePath(name)) & 077) != 0) {
                        broken << name;
                    }
                }
            }
            ++looked;
            inside = false;
        }
    } looks{records, target, folders.root(), 0, 0, false, QStringList()};
    class LookingObserver : public FILECACHE::IMBDFObserver {
    public:
        explicit LookingObserver(Looks& looks) : m_looks(looks) {}
        void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char*, bool) override { m_looks.look(); }
        void onError(int, const char*, HResult) override {}

    private:
        Looks& m_looks;
    } observer(looks);
    fsw_faultPlan plan;
    plan.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    plan.context = &looks;
    plan.onStep = [](void* context, std::uint32_t, unsigned, const char*) { static_cast<Looks*>(context)->look(); };
    HResult result = 0x80000000u;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        ASSERT_EQ(reader.setup(&fields, QFile::encodeName(projects).constData()), 0u);
        result = reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, &observer);
    }
    EXPECT_EQ(result, 0u);
    EXPECT_GT(looks.looked, 20);
    EXPECT_GT(looks.stagingSeen, 10);
    EXPECT_TRUE(looks.broken.isEmpty()) << looks.broken.join(QLatin1Char(' ')).toStdString();
    const LibSceneTest::FolderState after = LibSceneTest::folderStateOf(target);
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"))), QStringLiteral("One"));
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Scene/BankB/Three.qzs"))), QStringLiteral("Three"));
    EXPECT_EQ(titleOf(QDir(target).filePath(QStringLiteral("Library/BankA/Two.qzp"))), QStringLiteral("Two"));
    EXPECT_TRUE(LibSceneTest::isBeforeWithChanges(after, before, LibSceneTest::changesFrom(before, after)));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(target).entryList({QStringLiteral("*.replaced")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace

namespace {

// The run's private folder goes while the run writes into it (removed by
// hand, say): the run fails, the folder is never made again (not even with
// a wider mode), the destination is as before and nothing of the run stays.
TEST_F(ProjectExtraction, APrivateFolderThatGoesDuringTheRunFailsItAndIsNotMadeAgain)
{
    const QString projectPath = project(QStringLiteral("Show.qzf"),
                                        {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                         library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two")),
                                         scene("Scene:B", QStringLiteral("3.qzs"), QStringLiteral("Three"))});
    const QString target = dest(QStringLiteral("out"));
    pxtMakeKeptFolder(target, dest(QStringLiteral("elsewhere")));
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(target);
    class Remover : public FILECACHE::IMBDFObserver {
    public:
        explicit Remover(QString root) : m_root(std::move(root)) {}
        void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char* text, bool) override
        {
            if (m_removed || QString::fromUtf8(text) != QLatin1String("Extracting files...")) {
                return;
            }
            for (const QString& name :
                 QDir(m_root).entryList({QStringLiteral(".out.extract-*")}, QDir::Dirs | QDir::Hidden)) {
                m_removed = QDir(QDir(m_root).filePath(name)).removeRecursively();
            }
        }
        void onError(int, const char*, HResult) override {}
        bool removed() const { return m_removed; }

    private:
        QString m_root;
        bool m_removed = false;
    } remover(folders.root());
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    ASSERT_EQ(reader.setup(&fields, QFile::encodeName(projects).constData()), 0u);
    EXPECT_NE(reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, &remover), 0u);
    EXPECT_TRUE(remover.removed());
    EXPECT_EQ(LibSceneTest::folderStateOf(target), before) << LibSceneTest::describeState(LibSceneTest::folderStateOf(target));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(recordNames().isEmpty()) << recordNames().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
