// The editor's saves on a drive or share whose file system keeps no modes,
// no second names and no exclusive rename (FAT and exFAT through FUSE,
// shares, object stores: the fault plan's stand-in, refusing every mode
// change with each of their error numbers): the settings file, the exported
// operation log, the PC pane's copy of a file and of a folder, and a project
// extraction over an existing file all succeed, new and over what stands,
// and leave their files whole with nothing beside them.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "Setting/LogExportFile.h"
#include "ZorvanEditorSetting.h"

#include "../LibSceneManager/tests/libscene_test_support.h"
#include "../LibSceneManager/tests/project_file_support.h"

#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "mmsf_FieldCollection.h"
#include "zv_operation_log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace {

// Runs the editor's save paths (settings, exported log, file and folder copy, project extraction)
// against a folder that plays a drive without file modes, once for each error number in a table.
// The fixture makes that folder and fills a fault plan for it but does not install the plan. Each
// test prepares its files first, installs the plan with a scope around the saves alone, and checks
// contents and leftovers after the scope has ended. So preparation and checks work on an ordinary
// file system, and a failure points at the save itself.
struct EswmRefusal {
    const char* name;
    int error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes, pointer included.
void PrintTo(const EswmRefusal& refusal, std::ostream* os) { *os << refusal.name; }

const EswmRefusal kEswmRefusals[] = {
    {"FuseShareRefusingChmod", EPERM},
    {"ObjectStoreMount", EOPNOTSUPP},
    {"FatImageThroughFuse", ENOSYS},
};

// A file that cannot be opened gives the same empty array as an empty one, so the expected text
// must never be empty if a missing file is to fail the comparison.
QByteArray eswmRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool eswmWrite(const QString& path, const QByteArray& bytes)
{
    (void)QDir().mkpath(QFileInfo(path).absolutePath());
    // The result of mkpath is dropped because a missing folder makes this open fail, which the
    // caller sees as false.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The debug log's lines that hold text (where the file layer's warnings go).
int eswmDebugLinesWith(const std::string& text)
{
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    int found = 0;
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_DEBUG); ++i) {
        DBGC::LogRecord record;
        // A record that cannot be read is passed over, and a line that holds the text twice still
        // counts once.
        if (logger.getRecord(DBGC::DBGC_RING_DEBUG, i, record) == 0 && record.text.find(text) != std::string::npos) {
            ++found;
        }
    }
    return found;
}

// What a cut or failed save leaves below root: temporaries, kept-aside
// originals, a run's private folder.
QStringList eswmLeftovers(const QString& root)
{
    QStringList found;
    // Without Hidden the iterator would leave out dot names, which are the very ones looked for
    // here.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // "Alpha.qzs.replaced" and any name with a leading dot are reported, "Alpha.qzs" is not. A
        // folder that is meant to have a dot name is reported too, so root must be chosen to
        // exclude it.
        if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".replaced"))) {
            found << it.filePath();
        }
    }
    return found;
}

class EditorSavesWithoutModes : public ::testing::TestWithParam<EswmRefusal> {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in SetUp keeps the test body from running, but TearDown still
        // runs.
        ASSERT_EQ(folders.result, 0u);
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        stick = QDir(folders.root()).filePath(QStringLiteral("stick"));
        ASSERT_TRUE(QDir().mkpath(stick));
        // The prefix ties the plan to the stick, so sources kept elsewhere under the root are not
        // its concern.
        plan.pathPrefix = QFile::encodeName(stick).toStdString();
        fsw_setNoModesFileSystem(&plan, GetParam().error);
    }
    // Runs before the members are destroyed, so no installed plan can point at a plan object that
    // is gone.
    void TearDown() override { (void)fsw_installFaultPlan(nullptr); }
    QString onStick(const QString& name) const { return QDir(stick).filePath(name); }

    LibSceneTest::ItemFolders folders;
    QString stick;
    fsw_faultPlan plan;
};

TEST_P(EditorSavesWithoutModes, TheSettingsFile)
{
    const QString path = onStick(QString::fromLatin1(ZORVAN::ZorvanEditorSetting::kFileName));
    {
        FswFaultScope scope(&plan);
        // The first round creates the file and the second saves over it, so both cases are met
        // under the same plan.
        for (const std::uint32_t scale : {1u, 2u}) {
            SCOPED_TRACE(scale);
            ZORVAN::ZorvanEditorSetting settings(path, stick);
            settings.scaleIndex = scale;
            EXPECT_EQ(settings.save(), 0u);
        }
    }
    // A new object reads the file back, and 2 shows that the second save replaced the first.
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting(path, stick).scaleIndex, 2u);
    EXPECT_EQ(eswmLeftovers(stick), QStringList());
}

TEST_P(EditorSavesWithoutModes, TheExportedOperationLog)
{
    const QString path = onStick(QStringLiteral("QZ_20240101_120000.log"));
    {
        FswFaultScope scope(&plan);
        EXPECT_EQ(ZORVAN::writeLogExportFile(path, "2024/01/01 12:00:00,first\r\n"), 0u);
        EXPECT_EQ(ZORVAN::writeLogExportFile(path, "2024/01/01 12:00:01,second\r\n"), 0u);
    }
    // Only the second line is expected: an export replaces the file and does not append to it.
    EXPECT_EQ(eswmRead(path), QByteArray("2024/01/01 12:00:01,second\r\n"));
    EXPECT_EQ(eswmLeftovers(stick), QStringList());
}

TEST_P(EditorSavesWithoutModes, ThePcPanesCopyOfAFileAndAFolder)
{
    using ZORVAN::ZorvanEditorFileUtility;
    const QString source = folders.pcPath(QStringLiteral("Set"));
    ASSERT_TRUE(eswmWrite(QDir(source).filePath(QStringLiteral("Alpha.qzs")), "alpha"));
    ASSERT_TRUE(eswmWrite(QDir(source).filePath(QStringLiteral("Inner/Beta.qzp")), "beta"));
    // The old text is longer than the new one (13 bytes against 5), so a copy written over it
    // without truncation would read "alphald alpha" and fail below.
    ASSERT_TRUE(eswmWrite(onStick(QStringLiteral("Alpha.qzs")), "the old alpha"));
    {
        FswFaultScope scope(&plan);
        EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(QDir(source).filePath(QStringLiteral("Alpha.qzs")),
                                                                 onStick(QStringLiteral("Alpha.qzs"))));
        EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(QDir(source).filePath(QStringLiteral("Alpha.qzs")),
                                                                 onStick(QStringLiteral("New.qzs"))));
        // The target path names the copy itself, not its parent, so the files land directly in
        // "Set" on the stick.
        EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(source, onStick(QStringLiteral("Set"))));
    }
    EXPECT_EQ(eswmRead(onStick(QStringLiteral("Alpha.qzs"))), QByteArray("alpha"));
    EXPECT_EQ(eswmRead(onStick(QStringLiteral("New.qzs"))), QByteArray("alpha"));
    EXPECT_EQ(eswmRead(onStick(QStringLiteral("Set/Alpha.qzs"))), QByteArray("alpha"));
    EXPECT_EQ(eswmRead(onStick(QStringLiteral("Set/Inner/Beta.qzp"))), QByteArray("beta"));
    EXPECT_EQ(eswmLeftovers(stick), QStringList());
}

TEST_P(EditorSavesWithoutModes, AProjectExtractionOverAnExistingFile)
{
    const QString projects = QDir(folders.root()).filePath(QStringLiteral("projects"));
    const QString source = QDir(folders.root()).filePath(QStringLiteral("source"));
    // The record folder lies on the stick as well, so the extraction's own records are kept under
    // the same refusals.
    const QString records = QDir(stick).filePath(QStringLiteral("data/.extractions"));
    ASSERT_TRUE(QDir().mkpath(projects));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(records));
    // mkpath leaves the mode to the umask, so the owner-only mode is set explicitly, before the
    // plan is installed.
    ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0700), 0);
    ASSERT_TRUE(LibSceneTest::ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("1.qzs")),
                                                          QStringLiteral("One")));
    ASSERT_TRUE(LibSceneTest::writeProjectFile(QDir(projects).filePath(QStringLiteral("Show.qzf")),
                                               {{"Scene:A", QStringLiteral("1.qzs"), source}}));
    const QString target = onStick(QStringLiteral("Show"));
    // The expected name comes from the scene's title "One" and its bank A, not from the source
    // name "1.qzs".
    const QString replaced = QDir(target).filePath(QStringLiteral("Scene/BankA/One.qzs"));
    const QString other = QDir(target).filePath(QStringLiteral("Scene/BankA/Other.qzs"));
    ASSERT_TRUE(eswmWrite(replaced, "the user's old scene"));
    // A neighbour the project does not contain, to show that extraction replaces single files and
    // not the folder.
    ASSERT_TRUE(eswmWrite(other, "keep me"));

    // The record folder is a static setting that outlives the reader, so it is set before the run
    // and set again after it.
    MMSFUNC::ZorvanEditorProjectFile::setRecordFolder(records);
    HResult r = 0x80000000u;
    {
        FswFaultScope scope(&plan);
        // Declared before the reader that gets its address, so it is destroyed after it.
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ZorvanEditorProjectFile reader;
        ASSERT_EQ(reader.setup(&fields, QFile::encodeName(projects).constData()), 0u);
        r = reader.extractFiles("Show.qzf", QFile::encodeName(target).constData(), nullptr, nullptr);
    }
    MMSFUNC::ZorvanEditorProjectFile::setRecordFolder(QString());
    EXPECT_EQ(r, 0u);
    // The old text was no scene, so reading the title "One" proves the new file is in place and
    // readable.
    const auto header = ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(replaced));
    EXPECT_EQ(header.title.toString(), QStringLiteral("One"));
    EXPECT_EQ(eswmRead(other), QByteArray("keep me"));
    // Searched from the target and not from the stick, where the record folder ".extractions"
    // would itself count as a leftover.
    EXPECT_EQ(eswmLeftovers(target), QStringList());
    EXPECT_TRUE(QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The log line that says the stick keeps no modes comes once for all the
// saves on it, in whatever folders: the settings file, the exported log and
// a copied tree of bank folders.
TEST_P(EditorSavesWithoutModes, TheStickIsToldOnceForEverySaveOnIt)
{
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    // What the file layer remembers is shared by the whole process: a stick noted by an earlier
    // test could otherwise keep the line from being logged here. It is cleared again at the end
    // for the tests that follow.
    fsw_forgetNoModesFileSystems();
    const QString source = folders.pcPath(QStringLiteral("Banks"));
    // Twelve folders, Bank0 to Bank11, make a line logged per folder stand out clearly from one
    // logged per stick.
    for (int bank = 0; bank < 12; ++bank) {
        ASSERT_TRUE(eswmWrite(QDir(source).filePath(QStringLiteral("Bank%1/Scene.qzs").arg(bank)), "scene"));
    }
    {
        FswFaultScope scope(&plan);
        for (const std::uint32_t scale : {1u, 2u}) {
            ZORVAN::ZorvanEditorSetting settings(onStick(QString::fromLatin1(ZORVAN::ZorvanEditorSetting::kFileName)),
                                                 stick);
            settings.scaleIndex = scale;
            EXPECT_EQ(settings.save(), 0u);
        }
        ASSERT_TRUE(QDir().mkpath(onStick(QStringLiteral("Logs"))));
        EXPECT_EQ(ZORVAN::writeLogExportFile(onStick(QStringLiteral("Logs/QZ.log")), "line\r\n"), 0u);
        EXPECT_TRUE(ZORVAN::ZorvanEditorFileUtility::copyPathRecursively(source, onStick(QStringLiteral("Banks"))));
    }
    EXPECT_EQ(eswmRead(onStick(QStringLiteral("Banks/Bank11/Scene.qzs"))), QByteArray("scene"));
    // The count covers the whole debug ring, so one more telling by any of these saves would make
    // it 2.
    EXPECT_EQ(eswmDebugLinesWith("keeps no file modes"), 1);
    fsw_forgetNoModesFileSystems();
}

// The row's name ends the test's name, as in
// FileSystems/EditorSavesWithoutModes.TheSettingsFile/ObjectStoreMount, so names in the table must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FileSystems, EditorSavesWithoutModes, ::testing::ValuesIn(kEswmRefusals),
                         [](const ::testing::TestParamInfo<EswmRefusal>& row) { return std::string(row.param.name); });

}  // namespace
