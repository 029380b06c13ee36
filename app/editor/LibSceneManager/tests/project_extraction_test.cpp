// The extraction of a project file's scenes and library items into a chosen
// folder, through the real dialog (folder chooser and questions answered
// through the editor's seams) and the reader beneath it, over project files
// holding real QZ6 items: names made from titles, the destination checks,
// overwriting, refused and damaged project files, aborts, and the file
// API's fault hook over the copies.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "console_bank_support.h"
#include "project_file_support.h"

#include "ZorvanEditorSeams.h"
#include "fsw_faultinject.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using LibSceneTest::ProjectBlock;
using LibSceneTest::treeOf;
using ZORVAN::ZorvanEditorExtractProjectFileDlg;
using ZORVAN::ZorvanEditorSeams;

class ProjectExtraction : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        source = QDir(folders.root()).filePath(QStringLiteral("source"));
        projects = QDir(folders.root()).filePath(QStringLiteral("projects"));
        ASSERT_TRUE(QDir().mkpath(source));
        ASSERT_TRUE(QDir().mkpath(projects));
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
    // Every private extraction folder left under the system temporary folder.
    QStringList leftovers() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("ProjectFile*")}, QDir::AllEntries | QDir::Hidden);
    }

    QString source;
    QString projects;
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

TEST_F(ProjectExtraction, AFailingCopyLeavesThePreviousDestinationOrTheNewOne)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const QString path = project(QStringLiteral("Show.qzf"),
                                 {scene("Scene:A", QStringLiteral("1.qzs"), QStringLiteral("One")),
                                  library("Library:A", QStringLiteral("2.qzp"), QStringLiteral("Two"))});
    const QString target = dest(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("Scene/BankA"))));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs")), "old"));
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(target).filePath(QStringLiteral("keep.txt")), "keep"));
    const QMap<QString, QByteArray> before = treeOf(target);
    answer = 0;
    // The steps of a whole run on the destination's side.
    fsw_faultPlan counting;
    counting.pathPrefix = QFile::encodeName(folders.root()).toStdString() + "/";
    {
        FswFaultScope scope(&counting);
        ASSERT_TRUE(scope.installed());
        ASSERT_TRUE(runDialog(path, target).closed);
    }
    const QMap<QString, QByteArray> afterRun = treeOf(target);
    ASSERT_NE(afterRun, before);
    const std::uint32_t steps = counting.steps.load();
    ASSERT_GT(steps, 0u);
    // Put the old state back and fail each step in turn.
    for (std::uint32_t failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE(failAt);
        ASSERT_TRUE(ZORVAN::ZorvanEditorFileUtility::removePath(target));
        ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("Scene/BankA"))));
        ASSERT_TRUE(LibSceneTest::writeBytes(QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs")), "old"));
        ASSERT_TRUE(LibSceneTest::writeBytes(QDir(target).filePath(QStringLiteral("keep.txt")), "keep"));
        fsw_faultPlan plan;
        plan.pathPrefix = counting.pathPrefix;
        plan.failAt = failAt;
        Run run;
        {
            FswFaultScope scope(&plan);
            run = runDialog(path, target);
        }
        const QMap<QString, QByteArray> now = treeOf(target);
        EXPECT_TRUE(now == before || now == afterRun);
        EXPECT_EQ(run.closed, now == afterRun && run.result == 0);
        // A staging folder never stays; a previous destination that could
        // not be removed after the swap may (the new one is in place).
        EXPECT_TRUE(QDir(folders.root())
                        .entryList({QStringLiteral(".out.extract-*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
        for (const QString& entry :
             QDir(folders.root()).entryList({QStringLiteral(".out.previous-*")}, QDir::AllEntries | QDir::Hidden)) {
            EXPECT_EQ(now, afterRun) << entry.toStdString();
            (void)ZORVAN::ZorvanEditorFileUtility::removePath(QDir(folders.root()).filePath(entry));
        }
    }
}

}  // namespace
