// The extraction of a project file's scenes and library items into a chosen
// folder, through the real dialog (folder chooser and questions answered
// through the editor's seams) and the reader beneath it, over project files
// holding real QZ6 items: names made from titles, the destination checks,
// overwriting, refused and damaged project files, aborts, a destination
// folder that keeps everything of its own (links, modes, inodes, a mount),
// and the file API's fault hook over every step.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "console_bank_support.h"
#include "project_file_support.h"

#include "ZorvanEditorSeams.h"
#include "fsw_faultinject.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// Names a run leaves in a folder when its clean-up fails after the files
// were put in place: its private folder beside the destination, a replaced
// file beside its successor (another file system).
bool pxtIsRunLeftover(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) &&
           (name.contains(QLatin1String(".extract-")) || name.contains(QLatin1String(".previous-")));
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
            // Clean-up after success only.
            for (const QString& name : rootNames()) {
                if (!names.contains(name) && pxtIsRunLeftover(name)) {
                    (void)ZORVAN::ZorvanEditorFileUtility::removePath(dest(name));
                }
            }
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (pxtIsRunLeftover(it.fileName())) {
                    (void)ZORVAN::ZorvanEditorFileUtility::removePath(path);
                }
            }
        } else {
            EXPECT_EQ(result, 0x80000000u);
        }
        const LibSceneTest::FolderState now = LibSceneTest::folderStateOf(folder);
        if (result == 0) {
            EXPECT_TRUE(LibSceneTest::isBeforeWithChanges(now, before, changes))
                << LibSceneTest::describeState(now) << plan.logText();
        } else {
            EXPECT_EQ(now, before) << LibSceneTest::describeState(now) << "--- before\n"
                                   << LibSceneTest::describeState(before) << plan.logText();
        }
        EXPECT_EQ(LibSceneTest::entryStateOf(target), typed);
        EXPECT_EQ(LibSceneTest::folderStateOf(dest(QStringLiteral("elsewhere"))), outside);
        EXPECT_EQ(rootNames(), names);
    }
    // Most steps are the run's own; their failure fails the run.
    EXPECT_LT(successes, static_cast<int>(steps));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProjectExtractionInto,
    ::testing::Values(PxtCase{"KeptFolder", PxtLayout::KeptFolder},
                      PxtCase{"LinkToKeptFolder", PxtLayout::LinkToKeptFolder},
                      PxtCase{"KeptFolderOnAnotherFileSystem", PxtLayout::KeptFolderOnAnotherFileSystem}),
    [](const ::testing::TestParamInfo<PxtCase>& row) { return std::string(row.param.name); });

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

}  // namespace
