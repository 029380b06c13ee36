#include "mmsf_SelectedItemLoaderForQZ.h"
#include "../../tests/crash_sweep.h"
#include "../../tests/fault_sweep.h"
#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "dbgc_DataLogger.h"
#include "zv_operation_log.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldData.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_FileSwap.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "mmsf_StartRecovery.h"

#include "fsw_faultinject.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using MMSFUNC::SelectedItemLoaderForQZ;

constexpr std::uint32_t kSetup = 3;
constexpr std::uint32_t kSecurity = 5;
constexpr std::uint32_t kSceneList = 10;
constexpr std::uint32_t kSceneStatus = 11;
constexpr std::uint32_t kConsoleSetup = 15;

QByteArray slcRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool slcWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> slcTree(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDir base(root);
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString folder = pending.back();
        pending.pop_back();
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                pending.push_back(info.filePath());
            } else if (!info.isFile()) {
                // (a pipe: reading it would wait for a writer)
                out.insert(base.relativeFilePath(info.filePath()), QByteArray("<no file>"));
            } else {
                out.insert(base.relativeFilePath(info.filePath()), slcRead(info.filePath()));
            }
        }
    }
    return out;
}

class SelectiveCommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(live.ok);
        ASSERT_TRUE(saved.ok);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::ProjectFolders::setUserDataPath((dir.path() + "/live").toUtf8().constData());
        folders = MMSFUNC::ProjectFolders::makeFolderMap();
        for (const auto& folder : folders) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.second)));
        }
        stagingRoot = dir.path() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(stagingRoot));
        loader.setFolderMap(folders);
        loader.setFieldCollection(&live);
        loader.setTempRoot(stagingRoot.toStdString());
        selector.reset(new MMSFUNC::LoadItemSelectorForQZ());
        (void)selector->setOverrides(0);
        ASSERT_EQ(project.create("Project", "QZ", 0, id, sizeof(id)), 0u);
        (void)FILECACHE::MBDFFileBlock::registerFactory();
    }
    void TearDown() override
    {
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    QString liveFolder(const char* key) { return QString::fromStdString(folders[key]); }

    // A library file with only item information: protect flag and the kind
    // row of its first channel (-1: no channel).
    QByteArray library(bool isProtected, int kindRow)
    {
        MMS::Field* info = MMSFUNC::presetInfoFactory.createField("Root", nullptr, false);
        if (info == nullptr) {
            return QByteArray();
        }
        auto set = [&](const char* path, std::uint32_t slot, std::uint32_t value) {
            const std::uint32_t indices[5] = {0, slot, 0, 0, 0};
            (void)info->setValueByPath(HVariant(value), "Root", path, static_cast<std::uint32_t>(std::strlen(path)),
                                       indices, 5, 0, false, 0, 0, nullptr);
        };
        set("Info/Protect", 0, isProtected ? 1 : 0);
        set("Info/IncludedChNum", 0, kindRow >= 0 ? 1 : 0);
        set("Info/ChType", 0, kindRow >= 0 ? static_cast<std::uint32_t>(kindRow) : 0);
        FILECACHE::MBDF file;
        MMSFUNC::MBDFMMSFieldBlock block;
        const std::string target = dir.path().toStdString() + "/made.qzp";
        const bool ok = file.create("Preset", "QZ", 0, id, sizeof(id)) == 0 &&
                        block.initFromField("Preset", info, "Root") == 0 &&
                        file.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block) == 0 &&
                        file.save(target.c_str(), nullptr, nullptr) == 0;
        (void)MMSFUNC::presetInfoFactory.releaseField(&info);
        return ok ? slcRead(QString::fromStdString(target)) : QByteArray();
    }
    // A scene file of the live memory, as the scene list stores one.
    QByteArray scene(const char* title)
    {
        const std::string folder = dir.path().toStdString() + "/made-scenes";
        if (!QDir().mkpath(QString::fromStdString(folder))) {
            return QByteArray();
        }
        MMSFUNC::SceneItemImplForQZ item;
        if (hlib_failed(item.initialize(&live, folder.c_str())) ||
            hlib_failed(item.store("made.qzs", "A00", title, "", "", 0))) {
            return QByteArray();
        }
        return slcRead(QString::fromStdString(folder + "/made.qzs"));
    }
    // A backup container with the given fields of the saved memory.
    void writeBackup(const QString& path, std::initializer_list<std::uint32_t> rows, const char* type)
    {
        FILECACHE::MBDF file;
        ASSERT_EQ(file.create(type, "QZ", 0, id, sizeof(id)), 0u);
        for (std::uint32_t row : rows) {
            MMSFUNC::MBDFMMSFieldBlock block;
            ASSERT_EQ(block.initFromField(saved.getFieldInfo(row)->shortName, saved.getField(row), nullptr), 0u);
            ASSERT_EQ(file.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block), 0u);
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_EQ(file.save(path.toUtf8().constData(), nullptr, nullptr), 0u);
    }
    // Adds the project's copy of a file under the key's folder.
    void addProjectFile(const char* key, const QString& name, const QByteArray& bytes)
    {
        const QString source = dir.path() + "/source/" + QString(key).replace(':', '_');
        ASSERT_TRUE(slcWrite(source + "/" + name, bytes));
        FILECACHE::MBDFFileBlock block;
        ASSERT_EQ(block.setup(key, false, source.toUtf8().constData(), name.toUtf8().constData(), true, 6, 0x5a, 0),
                  0u);
        ASSERT_EQ(project.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block), 0u);
    }
    void addProjectBackup(const char* key, const char* fileName, std::initializer_list<std::uint32_t> rows,
                          const char* type)
    {
        const QString path = dir.path() + "/made/" + fileName;
        writeBackup(path, rows, type);
        addProjectFile(key, fileName, slcRead(path));
    }
    // Saves the project and loads it back (without bodies) for the loader.
    HResult runLoad(const FILECACHE::AbortFlag* abortFlag = nullptr)
    {
        projectPath = QString(dir.path() + "/project.qzf").toStdString();
        if (project.save(projectPath.c_str(), nullptr, nullptr) != 0 ||
            loaded.load(projectPath.c_str(), false, nullptr, nullptr) != 0) {
            return 0xdeadbeefu;
        }

        return loader.loadSelected(projectPath.c_str(), nullptr, &loaded, abortFlag, &errors, selector.get(), 0);
    }
    // A whole project for the fault and crash sweeps: libraries removed,
    // replaced by the project's of other bytes and added, scenes replaced
    // and added, the memory's backups; saved and loaded back for the
    // loader. *start: the live memory as it is now, for prepareLive.
    void saveWholeProject(std::vector<MMSFUNC::FieldData>* start)
    {
        setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
        setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "live1.qzs");
        setText(saved, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 2, 0}, "project");
        addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
        addProjectBackup("Current", "CurrentBackupFile.bup", {kSetup, kSecurity, kConsoleSetup}, "Backup");
        addProjectFile("Scene:A", "proj0.qzs", "p0");
        addProjectFile("Scene:A", "live1.qzs", "p1");
        // (the live A1 holds other bytes than the project's)
        addProjectFile("Library:A", "A1.qzp", library(false, 2));
        addProjectFile("Library:A", "A2.qzp", library(false, 1));
        ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1), 0u);
        projectPath = QString(dir.path() + "/project.qzf").toStdString();
        ASSERT_EQ(project.save(projectPath.c_str(), nullptr, nullptr), 0u);
        ASSERT_EQ(loaded.load(projectPath.c_str(), false, nullptr, nullptr), 0u);
        // (made before the memory is taken: the live scenes are of it)
        liveScenes[0] = scene("zero");
        liveScenes[1] = scene("one");
        ASSERT_FALSE(liveScenes[0].isEmpty());
        ASSERT_FALSE(liveScenes[1].isEmpty());
        start->clear();
        start->resize(live.getCount());
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            ASSERT_EQ(0u, (*start)[i].captureWhole(live.getField(i), nullptr));
        }
    }
    // The live side before a whole project's load: the memory as start
    // holds it, its scenes and libraries.
    void prepareLive(const std::vector<MMSFUNC::FieldData>& start)
    {
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            MMSFUNC::FieldData copy(start[i]);
            ASSERT_FALSE(hlib_failed(copy.applyWhole(live.getField(i), nullptr, nullptr, 0, false, false, true)));
        }
        for (const auto& folder : folders) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.second)));
        }
        const QString bank = liveFolder("Scene:A");
        ASSERT_TRUE(slcWrite(bank + "/live0.qzs", liveScenes[0]));
        ASSERT_TRUE(slcWrite(bank + "/live1.qzs", liveScenes[1]));
        setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
        setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "live1.qzs");
        const QByteArray plainLibrary = library(false, 0);
        ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", plainLibrary));
        ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A3.qzp", plainLibrary));
    }
    // A project of scene bank A over a live bank whose places A01 and A02
    // name scenes cut to 60 % of their bytes (a power cut or a full disk):
    // the project puts "proj0.qzs" at A00 and "proj1.qzs" at A01 and leaves
    // A02 empty, so the load replaces both damaged files. Saved and loaded
    // back for the loader; *start: the live memory as it is now.
    void saveProjectOverDamagedScenes(std::vector<MMSFUNC::FieldData>* start)
    {
        setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
        setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "proj1.qzs");
        addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
        addProjectFile("Scene:A", "proj0.qzs", "p0");
        addProjectFile("Scene:A", "proj1.qzs", "p1");
        ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
        projectPath = QString(dir.path() + "/project.qzf").toStdString();
        ASSERT_EQ(project.save(projectPath.c_str(), nullptr, nullptr), 0u);
        ASSERT_EQ(loaded.load(projectPath.c_str(), false, nullptr, nullptr), 0u);
        liveScenes[0] = scene("zero");
        liveScenes[1] = scene("one");
        ASSERT_FALSE(liveScenes[0].isEmpty());
        ASSERT_FALSE(liveScenes[1].isEmpty());
        start->clear();
        start->resize(live.getCount());
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            ASSERT_EQ(0u, (*start)[i].captureWhole(live.getField(i), nullptr));
        }
    }
    void prepareDamagedLive(const std::vector<MMSFUNC::FieldData>& start)
    {
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            MMSFUNC::FieldData copy(start[i]);
            ASSERT_FALSE(hlib_failed(copy.applyWhole(live.getField(i), nullptr, nullptr, 0, false, false, true)));
        }
        for (const auto& folder : folders) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.second)));
        }
        const QString bank = liveFolder("Scene:A");
        ASSERT_TRUE(slcWrite(bank + "/live0.qzs", liveScenes[0]));
        ASSERT_TRUE(slcWrite(bank + "/cut1.qzs", liveScenes[1].left(liveScenes[1].size() * 6 / 10)));
        ASSERT_TRUE(slcWrite(bank + "/cut2.qzs", liveScenes[0].left(liveScenes[0].size() * 6 / 10)));
        setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
        setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "cut1.qzs");
        setText(live, kSceneList, "Bank/Info/FileName", {0, 2, 0}, "cut2.qzs");
    }
    std::vector<MMS::Field*> liveFields()
    {
        std::vector<MMS::Field*> fields;
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            fields.push_back(live.getField(i));
        }
        return fields;
    }
    std::string text(ProjectConfigTest::RealMemory& memory, std::uint32_t row, const char* path,
                     std::initializer_list<std::int32_t> indices)
    {
        const HVariant v = memory.get(row, path, indices);
        return v.toString() != nullptr ? v.toString() : "";
    }
    void setText(ProjectConfigTest::RealMemory& memory, std::uint32_t row, const char* path,
                 std::initializer_list<std::int32_t> indices, const char* value)
    {
        ASSERT_FALSE(hlib_failed(memory.set(row, path, indices, HVariant(value, 41)))) << path;
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory live;
    ProjectConfigTest::RealMemory saved;
    MMSFUNC::ProjectFolderMap folders;
    QString stagingRoot;
    const std::uint8_t id[16] = {9};
    FILECACHE::MBDF project;
    FILECACHE::MBDF loaded;
    std::string projectPath;
    SelectedItemLoaderForQZ loader;
    std::unique_ptr<MMSFUNC::LoadItemSelectorForQZ> selector;
    // The live bank's scenes of the whole project's load.
    QByteArray liveScenes[2];
    struct Errors : FILECACHE::IMBDFObserver {
        void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char*, bool) override {}
        void onError(int, const char*, HResult result) override { codes.push_back(result); }
        std::vector<HResult> codes;
    } errors;
};

TEST_F(SelectiveCommitTest, LibraryBankBOnly)
{
    const QByteArray plain = library(false, 0);
    const QByteArray guarded = library(true, 0);
    const QByteArray group = library(false, 3);
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", plain));
    ASSERT_TRUE(slcWrite(liveFolder("Library:B") + "/U.qzp", plain));
    ASSERT_TRUE(slcWrite(liveFolder("Library:B") + "/P.qzp", guarded));
    ASSERT_TRUE(slcWrite(liveFolder("Library:B") + "/G.qzp", group));
    const QByteArray incoming = library(false, 5);
    addProjectFile("Library:B", "N.qzp", incoming);
    addProjectFile("Library:B", "P.qzp", incoming);
    addProjectFile("Library:A", "A2.qzp", incoming);
    setText(saved, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 2, 0}, "project");
    addProjectBackup("Current", "CurrentBackupFile.bup", {kSetup, kSecurity, kConsoleSetup}, "Backup");
    const auto libraryA = slcTree(liveFolder("Library:A"));
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankB, 1), 0u);

    ASSERT_EQ(runLoad(), 0u);
    EXPECT_EQ(slcTree(liveFolder("Library:A")), libraryA);
    const QString b = liveFolder("Library:B");
    EXPECT_FALSE(QFile::exists(b + "/U.qzp"));
    EXPECT_EQ(slcRead(b + "/P.qzp"), guarded);  // protected: neither removed nor replaced
    EXPECT_EQ(slcRead(b + "/G.qzp"), group);    // groups are never covered
    EXPECT_EQ(slcRead(b + "/N.qzp"), incoming);
    // The accounts were not selected: the Security import changed nothing.
    EXPECT_EQ(text(live, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 2, 0}), "");
    // The staging folder is gone.
    EXPECT_TRUE(QDir(stagingRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SelectiveCommitTest, AccountsButNeverTheFirst)
{
    for (std::int32_t k = 0; k < 5; ++k) {
        const std::string name = "saved" + std::to_string(k);
        setText(saved, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, k, 0}, name.c_str());
    }
    setText(live, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 0, 0}, "admin");
    addProjectBackup("Current", "CurrentBackupFile.bup", {kSetup, kSecurity, kConsoleSetup}, "Backup");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kUserAccounts, 1), 0u);
    ASSERT_EQ(runLoad(), 0u);
    EXPECT_EQ(text(live, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 0, 0}), "admin");
    for (std::int32_t k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(text(live, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, k, 0}),
                  "saved" + std::to_string(k));
    }
}

TEST_F(SelectiveCommitTest, AbortChangesNothing)
{
    ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", library(false, 0)));
    addProjectFile("Library:A", "A2.qzp", library(false, 1));
    setText(saved, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 1, 0}, "project");
    addProjectBackup("Current", "CurrentBackupFile.bup", {kSecurity}, "Backup");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1), 0u);
    const auto before = slcTree(dir.path() + "/live");
    FILECACHE::AbortFlag abort{1};
    EXPECT_EQ(runLoad(&abort), 0x80000000u);
    EXPECT_EQ(slcTree(dir.path() + "/live"), before);
    EXPECT_EQ(text(live, kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 1, 0}), "");
    EXPECT_TRUE(QDir(stagingRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SelectiveCommitTest, ProtectedScenesStay)
{
    const QString bank = liveFolder("Scene:A");
    const QByteArray one = scene("one");
    ASSERT_FALSE(one.isEmpty());
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", scene("zero")));
    ASSERT_TRUE(slcWrite(bank + "/live1.qzs", one));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "live1.qzs");
    ASSERT_FALSE(hlib_failed(live.set(kSceneStatus, "Bank/Info/Protect", {0, 1, 0}, HVariant(std::uint32_t{1}))));
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "proj1.qzs");
    // A stored name that would leave the bank folder is never used.
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 2, 0}, "../escape.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj0.qzs", "p0");
    addProjectFile("Scene:A", "proj1.qzs", "p1");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);

    ASSERT_EQ(runLoad(), 0u) << (errors.codes.empty() ? 0u : errors.codes[0]);
    EXPECT_FALSE(QFile::exists(bank + "/live0.qzs"));
    EXPECT_EQ(slcRead(bank + "/proj0.qzs"), QByteArray("p0"));
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}), "proj0.qzs");
    EXPECT_EQ(slcRead(bank + "/live1.qzs"), one);
    EXPECT_FALSE(QFile::exists(bank + "/proj1.qzs"));
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "live1.qzs");
    EXPECT_EQ(live.get(kSceneStatus, "Bank/Info/Protect", {0, 1, 0}).toInt(), 1);
    // Bank B was not selected.
    EXPECT_TRUE(QDir(liveFolder("Scene:B")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(errors.codes.empty());
    EXPECT_FALSE(QFile::exists(liveFolder("Scene:A") + "/../escape.qzs"));
}

// What an observer hears during a selective load of scene bank A and
// library bank A, with the pre-check before it: the phases in their order
// (pre-check, cleaning of the scenes and then of the libraries, extraction,
// scene loading), the cleaning naming each scene's file, and a progress
// value that never goes back.
TEST_F(SelectiveCommitTest, ProgressFollowsThePhasesInOrder)
{
    const QString bank = liveFolder("Scene:A");
    const QByteArray one = scene("one");
    ASSERT_FALSE(one.isEmpty());
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", scene("zero")));
    ASSERT_TRUE(slcWrite(bank + "/live1.qzs", one));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "live1.qzs");
    ASSERT_FALSE(hlib_failed(live.set(kSceneStatus, "Bank/Info/Protect", {0, 1, 0}, HVariant(std::uint32_t{1}))));
    ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", library(false, 0)));
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj0.qzs", "p0");
    addProjectFile("Library:A", "A2.qzp", library(false, 1));
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA, 1), 0u);
    projectPath = QString(dir.path() + "/project.qzf").toStdString();
    ASSERT_EQ(project.save(projectPath.c_str(), nullptr, nullptr), 0u);
    ASSERT_EQ(loaded.load(projectPath.c_str(), false, nullptr, nullptr), 0u);

    struct Step {
        std::uint32_t value;
        std::string text;
        std::string message;
        bool finished;
    };
    struct Recorder : FILECACHE::IMBDFObserver {
        void onProgress(int, std::uint32_t value, std::uint32_t maximum, const char* text, const char* message,
                        bool finished) override
        {
            EXPECT_EQ(maximum, SelectedItemLoaderForQZ::kProgressMaximum);
            steps.push_back({value, text != nullptr ? text : "", message != nullptr ? message : "", finished});
        }
        void onError(int, const char*, HResult result) override { codes.push_back(result); }
        std::vector<Step> steps;
        std::vector<HResult> codes;
    } observer;
    ASSERT_TRUE(loader.prepare(&loaded, &observer, selector.get(), nullptr));
    ASSERT_EQ(loader.loadSelected(projectPath.c_str(), nullptr, &loaded, nullptr, &observer, selector.get(), 0), 0u);
    EXPECT_TRUE(observer.codes.empty());

    // The messages as runs of equal ones.
    std::vector<std::pair<std::string, int>> runs;
    std::vector<std::string> cleanedScenes;
    for (const Step& step : observer.steps) {
        if (runs.empty() || runs.back().first != step.message) {
            runs.emplace_back(step.message, 0);
        }
        ++runs.back().second;
        if (step.message == "clean scenes ...") {
            cleanedScenes.push_back(step.text);
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"pre checking", 3},     {"clean scenes ...", 100}, {"clean libraries ...", 1},
        {"Extracting files...", 3}, {"scene loading...", 100}, {"Finshed.", 1}};
    EXPECT_EQ(runs, expected);
    ASSERT_EQ(cleanedScenes.size(), 100u);
    EXPECT_EQ(cleanedScenes[0], "live0.qzs");
    EXPECT_EQ(cleanedScenes[1], "live1.qzs");  // protected: named, and kept
    EXPECT_EQ(cleanedScenes[2], "");
    for (std::size_t i = 1; i < observer.steps.size(); ++i) {
        EXPECT_GE(observer.steps[i].value, observer.steps[i - 1].value) << i << " " << observer.steps[i].message;
    }
    ASSERT_FALSE(observer.steps.empty());
    EXPECT_EQ(observer.steps.back().value, SelectedItemLoaderForQZ::kProgressMaximum);
    EXPECT_TRUE(observer.steps.back().finished);
    // The load itself: the unprotected scene and library item replaced.
    EXPECT_FALSE(QFile::exists(bank + "/live0.qzs"));
    EXPECT_EQ(slcRead(bank + "/proj0.qzs"), QByteArray("p0"));
    EXPECT_EQ(slcRead(bank + "/live1.qzs"), one);
    EXPECT_FALSE(QFile::exists(liveFolder("Library:A") + "/A1.qzp"));
    EXPECT_TRUE(QFile::exists(liveFolder("Library:A") + "/A2.qzp"));
}

// A library file of the project that cannot be exported is logged, after
// the source location, and the load is refused without a change.
TEST_F(SelectiveCommitTest, AFailedLibraryExportIsLogged)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", library(false, 0)));
    addProjectFile("Library:A", "A2.qzp", library(false, 1));
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA, 1), 0u);
    const auto before = slcTree(dir.path() + "/live");
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    ASSERT_FALSE(hlib_failed(logger.initialize(0, 300, 1000)));
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_CREATE;
    plan.pathPrefix = stagingRoot.toStdString();
    plan.failAt = 1;
    HResult result = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        result = runLoad();
    }
    std::vector<DBGC::LogRecord> lines;
    for (std::uint32_t i = 0; i < logger.getCount(1); ++i) {
        DBGC::LogRecord record;
        if (!hlib_failed(logger.getRecord(1, i, record)) && record.text.find("[Load Selector]") != std::string::npos) {
            lines.push_back(record);
        }
    }
    (void)logger.finalize();
    EXPECT_EQ(plan.failures.load(), 1u);
    EXPECT_EQ(result, 0x80000000u);
    EXPECT_FALSE(errors.codes.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[Load Selector] failed to export library file\n");
    EXPECT_EQ(lines[0].file, "mmsf_SelectedItemLoaderForQZ.cpp");
    EXPECT_GT(lines[0].line, 0);
    EXPECT_EQ(slcTree(dir.path() + "/live"), before);
    EXPECT_TRUE(QDir(stagingRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A project whose list names a scene file it does not hold is refused, and
// nothing changes: no scene deleted, no slot written.
TEST_F(SelectiveCommitTest, MissingSceneSourceChangesNothing)
{
    const QString bank = liveFolder("Scene:A");
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", scene("zero")));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "ghost.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "proj1.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj1.qzs", "p1");
    ASSERT_TRUE(slcWrite(liveFolder("Library:A") + "/A1.qzp", library(false, 0)));
    addProjectFile("Library:A", "A2.qzp", library(false, 1));
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1), 0u);
    const auto before = slcTree(dir.path() + "/live");
    EXPECT_EQ(runLoad(), 0x80000000u);
    EXPECT_EQ(slcTree(dir.path() + "/live"), before);
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}), "live0.qzs");
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "");
}

// A project saved while a place's file was damaged carries the file as it
// stood: loading it back puts the same bytes at the same place. That file
// stays where it is and nothing goes to the recovery folder (else every
// save and load would add a copy there); a damaged file the load replaces
// with other bytes is still set aside.
TEST_F(SelectiveCommitTest, ADamagedSceneTheProjectPutsBackAsItStoodIsNotSetAsideAgain)
{
    const QString bank = liveFolder("Scene:A");
    const QByteArray cut = scene("carried").left(5000);
    const QByteArray replaced = scene("replaced").left(6000);
    ASSERT_EQ(cut.size(), 5000);
    ASSERT_EQ(replaced.size(), 6000);
    ASSERT_TRUE(slcWrite(bank + "/cut.qzs", cut));
    ASSERT_TRUE(slcWrite(bank + "/gone.qzs", replaced));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "cut.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "gone.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "cut.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "proj1.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "cut.qzs", cut);
    addProjectFile("Scene:A", "proj1.qzs", "p1");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
    const ZvTest::OperationLog log;
    ASSERT_FALSE(hlib_failed(log.result));

    ASSERT_EQ(runLoad(), 0u) << (errors.codes.empty() ? 0u : errors.codes[0]);
    EXPECT_EQ(slcRead(bank + "/cut.qzs"), cut);
    EXPECT_EQ(slcRead(bank + "/proj1.qzs"), QByteArray("p1"));
    EXPECT_FALSE(QFile::exists(bank + "/gone.qzs"));
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}), "cut.qzs");
    const std::string root = dir.path().toStdString() + "/live";
    const QDir recovery(QString::fromStdString(MMSFUNC::recoveryFolderFor(root)));
    const QStringList asides = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(asides.size(), 1) << "the damaged file put back as it stood went to the recovery folder again";
    const QDir aside(recovery.filePath(asides.first()));
    const QString below = QDir(QString::fromStdString(root)).relativeFilePath(bank);
    EXPECT_EQ(slcRead(aside.filePath("kept/" + below + "/gone.qzs")), replaced);
    EXPECT_FALSE(QFile::exists(aside.filePath("kept/" + below + "/cut.qzs")));
    EXPECT_TRUE(log.recordsWith({"set aside the damaged file of SCENE #A00"}).empty());
    EXPECT_EQ(log.recordsWith({"set aside the damaged file of SCENE #A01", "gone.qzs"}).size(), 1u);
}

// A scene bank whose places name files that cannot be read: one cut short
// (a crash or a full disk) and one of another kind. A selective load of the
// bank replaces their places, and sets the two files aside into the
// recovery folder, never deleting them: one folder "<time> selective load",
// the files under their path below the data folder, a note that says why,
// and a line for each naming its place, its file and where it is. The
// readable scene it replaces goes as before.
TEST_F(SelectiveCommitTest, DamagedScenesTheLoadReplacesAreSetAsideNotDeleted)
{
    const QString bank = liveFolder("Scene:A");
    const QByteArray whole = scene("whole");
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray cut = whole.left(whole.size() / 2);
    const QByteArray other = library(false, 0);
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", whole));
    ASSERT_TRUE(slcWrite(bank + "/cut.qzs", cut));
    ASSERT_TRUE(slcWrite(bank + "/other.qzs", other));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "cut.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 2, 0}, "other.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "proj1.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj0.qzs", "p0");
    addProjectFile("Scene:A", "proj1.qzs", "p1");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
    const ZvTest::OperationLog log;
    ASSERT_FALSE(hlib_failed(log.result));

    ASSERT_EQ(runLoad(), 0u) << (errors.codes.empty() ? 0u : errors.codes[0]);
    EXPECT_FALSE(QFile::exists(bank + "/live0.qzs"));
    EXPECT_FALSE(QFile::exists(bank + "/cut.qzs"));
    EXPECT_FALSE(QFile::exists(bank + "/other.qzs"));
    EXPECT_EQ(slcRead(bank + "/proj1.qzs"), QByteArray("p1"));
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "proj1.qzs");
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 2, 0}), "");

    const std::string root = dir.path().toStdString() + "/live";
    const QDir recovery(QString::fromStdString(MMSFUNC::recoveryFolderFor(root)));
    const QStringList asides = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(asides.size(), 1) << recovery.path().toStdString();
    EXPECT_TRUE(asides.first().endsWith(QStringLiteral(" selective load"))) << asides.first().toStdString();
    const QDir aside(recovery.filePath(asides.first()));
    const QString below = QDir(QString::fromStdString(root)).relativeFilePath(bank);
    EXPECT_EQ(slcRead(aside.filePath("kept/" + below + "/cut.qzs")), cut);
    EXPECT_EQ(slcRead(aside.filePath("kept/" + below + "/other.qzs")), other);
    const QByteArray note = slcRead(aside.filePath(QStringLiteral("Read me.txt")));
    EXPECT_TRUE(note.contains("SCENE #A01, cut.qzs: it is cut short or damaged")) << note.toStdString();
    EXPECT_TRUE(note.contains("SCENE #A02, other.qzs: it is no scene of these consoles")) << note.toStdString();
    EXPECT_EQ(slcTree(aside.path()).size(), 3);
    for (const char* place : {"A01", "A02"}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(log.recordsWith({"[W] ", "set aside the damaged file of SCENE #" + std::string(place),
                                   "it is in \"" + aside.path().toStdString() + "\""})
                      .size(),
                  1u);
    }
    EXPECT_TRUE(log.recordsWith({"cannot set aside"}).empty());
}

// A folder or a pipe at the name a scene's slot gives is neither moved nor
// removed by a selective load that replaces the bank: the load is refused
// and everything stays as it was, the folder's own files included.
TEST_F(SelectiveCommitTest, ASceneNameThatIsNoFileRefusesTheLoadAndStays)
{
    const QString bank = liveFolder("Scene:A");
    const QByteArray whole = scene("whole");
    ASSERT_FALSE(whole.isEmpty());
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", whole));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "odd.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj0.qzs", "p0");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
    const QString odd = bank + "/odd.qzs";
    for (const char* kind : {"a folder", "a pipe"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "a folder") {
            ASSERT_TRUE(QDir().mkpath(odd));
            ASSERT_TRUE(slcWrite(odd + "/notes.txt", "mine"));
        } else {
            ASSERT_TRUE(QDir(odd).removeRecursively());
            ASSERT_EQ(::mkfifo(odd.toLocal8Bit().constData(), 0600), 0);
        }
        const QString liveRoot = dir.path() + "/live";
        const auto before = slcTree(liveRoot);
        EXPECT_EQ(runLoad(), 0x80000000u);
        EXPECT_EQ(slcTree(liveRoot), before);
        EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}), "live0.qzs");
        EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "odd.qzs");
        const QFileInfo still(odd);
        EXPECT_TRUE(still.exists());
        if (std::string(kind) == "a folder") {
            EXPECT_EQ(slcRead(odd + "/notes.txt"), QByteArray("mine"));
        }
    }
}

// A selective load that overrides the library bank's items puts the
// project's items in place of live ones of the same name. A live item that
// is cut short is set aside by the load's commit (never deleted): one
// folder "<time> selective load" with its note and a line naming it; one
// the project carried as it stood (the same bytes) stays where it is.
// Refused (its recovery folder cannot be made), the load changes nothing
// and the damaged item stays in its place.
class SelectiveCommitDamagedLibrary : public SelectiveCommitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectiveCommitDamagedLibrary, ItemsTheLoadReplacesAreSetAsideNotDeleted)
{
    const bool refused = GetParam();
    const QString bank = liveFolder("Library:A");
    const QByteArray whole = library(false, 0);
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray cut = whole.left(whole.size() / 2);
    const QByteArray kept = whole.left(whole.size() / 3);
    const QByteArray incoming = library(false, 5);
    ASSERT_TRUE(slcWrite(bank + "/cut.qzp", cut));
    ASSERT_TRUE(slcWrite(bank + "/kept.qzp", kept));
    addProjectFile("Library:A", "cut.qzp", incoming);
    addProjectFile("Library:A", "kept.qzp", kept);
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA, 1), 0u);
    (void)selector->setOverrides(1);
    const std::string root = dir.path().toStdString() + "/live";
    const QString recoveryPath = QString::fromStdString(MMSFUNC::recoveryFolderFor(root));
    if (refused) {
        QFile blocker(recoveryPath);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const ZvTest::OperationLog log;
    ASSERT_FALSE(hlib_failed(log.result));

    const HResult r = runLoad();
    EXPECT_EQ(slcRead(bank + "/kept.qzp"), kept);
    if (refused) {
        EXPECT_NE(r, 0u);
        EXPECT_EQ(slcRead(bank + "/cut.qzp"), cut) << "the refused load did not leave the damaged item";
        EXPECT_TRUE(QFileInfo(recoveryPath).isFile());
        EXPECT_EQ(log.recordsWith({"set aside the damaged file of LIBRARY BankA", "cut.qzp",
                                   "it stays, and the load changes nothing"})
                      .size(),
                  1u);
        return;
    }
    ASSERT_EQ(r, 0u) << (errors.codes.empty() ? 0u : errors.codes[0]);
    EXPECT_EQ(slcRead(bank + "/cut.qzp"), incoming);
    const QDir recovery(recoveryPath);
    const QStringList asides = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(asides.size(), 1) << recovery.path().toStdString();
    EXPECT_TRUE(asides.first().endsWith(QStringLiteral(" selective load"))) << asides.first().toStdString();
    const QDir aside(recovery.filePath(asides.first()));
    const QString below = QDir(QString::fromStdString(root)).relativeFilePath(bank);
    EXPECT_EQ(slcRead(aside.filePath("kept/" + below + "/cut.qzp")), cut);
    EXPECT_FALSE(QFile::exists(aside.filePath("kept/" + below + "/kept.qzp")));
    const QByteArray note = slcRead(aside.filePath(QStringLiteral("Read me.txt")));
    EXPECT_TRUE(note.contains("LIBRARY BankA, cut.qzp: it is cut short or damaged")) << note.toStdString();
    EXPECT_EQ(log.recordsWith({"[W] ", "set aside the damaged file of LIBRARY BankA", "cut.qzp",
                               "it is in \"" + aside.path().toStdString() + "\""})
                  .size(),
              1u);
    EXPECT_TRUE(log.recordsWith({"set aside the damaged file of LIBRARY BankA", "kept.qzp"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SelectiveCommitDamagedLibrary, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Refused" : "Goes"; });

// A damaged scene file is set aside only when the load's commit goes, and
// never deleted: a commit refused before its first change (the project
// lacks a scene its list names) leaves the file in the bank; a set-aside
// that cannot move the file (its rename refused) refuses the load, and the
// live folders and the memory stay as they were, the file named in a line.
TEST_F(SelectiveCommitTest, ADamagedSceneThatCannotBeSetAsideRefusesTheLoad)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    const QString bank = liveFolder("Scene:A");
    const QByteArray whole = scene("whole");
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray cut = whole.left(whole.size() / 3);
    ASSERT_TRUE(slcWrite(bank + "/live0.qzs", whole));
    ASSERT_TRUE(slcWrite(bank + "/cut.qzs", cut));
    setText(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "live0.qzs");
    setText(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "cut.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 0, 0}, "proj0.qzs");
    setText(saved, kSceneList, "Bank/Info/FileName", {0, 1, 0}, "ghost.qzs");
    addProjectBackup("SceneList", "CurrentListBackupFile.bup", {kSceneList}, "Backup");
    addProjectFile("Scene:A", "proj0.qzs", "p0");
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1), 0u);
    const ZvTest::OperationLog log;
    ASSERT_FALSE(hlib_failed(log.result));
    const QString liveRoot = dir.path() + "/live";
    const auto before = slcTree(liveRoot);

    {
        SCOPED_TRACE("a project that lacks a scene its list names");
        EXPECT_EQ(runLoad(), 0x80000000u);
        EXPECT_EQ(slcTree(liveRoot), before);
        EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "cut.qzs");
        EXPECT_TRUE(log.recordsWith({"damaged file of SCENE #A01"}).empty());
    }
    addProjectFile("Scene:A", "ghost.qzs", "p1");
    {
        SCOPED_TRACE("a set-aside whose move is refused");
        fsw_faultPlan plan;
        fsw_failEveryStepUnder(&plan, QString(bank + "/cut.qzs").toStdString(), FSW_STEP_RENAME | FSW_STEP_COPY,
                               FSW_E_ACCESS_DENIED);
        HResult result = 0;
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            result = runLoad();
        }
        EXPECT_EQ(result, 0x80000000u);
        EXPECT_GT(plan.failures.load(), 0u);
        EXPECT_EQ(slcTree(liveRoot), before);
        EXPECT_EQ(slcRead(bank + "/cut.qzs"), cut);
        EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 0, 0}), "live0.qzs");
        EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "cut.qzs");
        EXPECT_EQ(log.recordsWith({"[E] ", "cannot set aside the damaged file of SCENE #A01", "cut.qzs",
                                     "the load changes nothing"})
                      .size(),
                  1u);
    }
    EXPECT_TRUE(QDir(stagingRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A selective load over two damaged scenes refused by a full disk (every
// file it would write fails): the damaged files stay in their places, the
// slots name them, nothing is made in Recovery and no note claims a
// replacement; each is told as staying. (Once, the damaged files were moved
// into Recovery before the load's record and copies, and stayed there.)
TEST_F(SelectiveCommitTest, ALoadRefusedForAFullDiskLeavesTheDamagedScenesInTheirPlaces)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    std::vector<MMSFUNC::FieldData> start;
    ASSERT_NO_FATAL_FAILURE(saveProjectOverDamagedScenes(&start));
    ASSERT_NO_FATAL_FAILURE(prepareDamagedLive(start));
    const QString liveRoot = dir.path() + "/live";
    const auto before = slcTree(liveRoot);
    const ZvTest::OperationLog log;
    ASSERT_FALSE(hlib_failed(log.result));
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, liveRoot.toStdString(), FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_COPY,
                           FSW_E_DISK_FULL);
    HResult result = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        result = runLoad();
    }
    EXPECT_TRUE(hlib_failed(result));
    EXPECT_GT(plan.failures.load(), 0u);
    EXPECT_EQ(slcTree(liveRoot), before);
    EXPECT_FALSE(QFileInfo::exists(liveRoot + "/Recovery")) << "the refused load set the damaged scenes aside";
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 1, 0}), "cut1.qzs");
    EXPECT_EQ(text(live, kSceneList, "Bank/Info/FileName", {0, 2, 0}), "cut2.qzs");
    for (const char* place : {"A01", "A02"}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(log.recordsWith({"[E] ", "cannot set aside the damaged file of SCENE #" + std::string(place),
                                   "the load changes nothing"})
                      .size(),
                  1u);
    }
    EXPECT_TRUE(log.recordsWith({"set aside the damaged file of", "it is in Recovery"}).empty());
}

// Every failing file step of a selective load over two damaged scenes
// leaves the live folders and the memory as before (the damaged files in
// their places, no Recovery folder) or as after (the project's scenes in
// place, the damaged files in "Recovery/<time> selective load/kept/..."
// beside their Read me), the start's recovery finishing what a failure
// after the record's mark left.
TEST_F(SelectiveCommitTest, FaultSweepOverALoadOverDamagedScenes)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    std::vector<MMSFUNC::FieldData> start;
    ASSERT_NO_FATAL_FAILURE(saveProjectOverDamagedScenes(&start));
    faultsweep::Operation op;
    op.name = "selective load over damaged scenes";
    op.root = QString(dir.path() + "/live").toStdString();
    op.prepare = [&] { prepareDamagedLive(start); };
    op.run = [&] { return loader.loadSelected(projectPath.c_str(), nullptr, &loaded, nullptr, &errors, selector.get(), 0); };
    op.memory = [&] { return faultsweep::fieldImages(liveFields()); };
    op.isTemporary = [](const std::string& name) {
        return name.find(MMSFUNC::FileSwap::kPartSuffix) != std::string::npos ||
               name.find(".replaced") != std::string::npos || name.find(".fsw-copy-") != std::string::npos ||
               name.find(".tmp") != std::string::npos ||
               name.find(SelectedItemLoaderForQZ::kJournalName) != std::string::npos;
    };
    op.reopen = [&] {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = op.root;
        for (const char* key : {"Scene:A", "Scene:B", "Library:A", "Library:B"}) {
            folders.editorFolders.push_back(this->folders[key]);
        }
        (void)MMSFUNC::recoverAtStart(folders);
    };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

// The same load killed just before each of its file steps, then the
// editor's start: all old or all new, never a damaged file gone from its
// place while its slot names it, a set-aside folder without its Read me, or
// an empty one.
TEST_F(SelectiveCommitTest, KilledAtEveryStepOverDamagedScenesTheStartLeavesItAllOldOrAllNew)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    std::vector<MMSFUNC::FieldData> start;
    ASSERT_NO_FATAL_FAILURE(saveProjectOverDamagedScenes(&start));
    const std::string root = QString(dir.path() + "/live").toStdString();
    crashsweep::Operation op;
    op.roots = {root};
    op.prefix = root;
    op.prepare = [&] {
        QDir(QString::fromStdString(root)).removeRecursively();
        prepareDamagedLive(start);
        ASSERT_TRUE(slcWrite(liveFolder("SceneList") + "/CurrentListBackupFile.bup", "the slots before"));
    };
    op.run = [&] {
        return loader.loadSelected(projectPath.c_str(), nullptr, &loaded, nullptr, &errors, selector.get(), 0);
    };
    op.restart = [&] {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = root;
        for (const char* key : {"Scene:A", "Scene:B", "Library:A", "Library:B"}) {
            folders.editorFolders.push_back(this->folders[key]);
        }
        (void)MMSFUNC::recoverAtStart(folders);
    };
    const crashsweep::Outcome out = crashsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

// Every failing file step of a whole selective load (libraries removed,
// replaced and added, scenes replaced and added, fields imported) leaves the
// live folders and the memory as before or as after.
TEST_F(SelectiveCommitTest, FaultSweepOverTheCommit)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    std::vector<MMSFUNC::FieldData> start;
    ASSERT_NO_FATAL_FAILURE(saveWholeProject(&start));
    faultsweep::Operation op;
    op.name = "selective load";
    op.root = QString(dir.path() + "/live").toStdString();
    op.prepare = [&] { prepareLive(start); };
    op.run = [&] { return loader.loadSelected(projectPath.c_str(), nullptr, &loaded, nullptr, &errors, selector.get(), 0); };
    op.memory = [&] {
        std::vector<MMS::Field*> fields;
        for (std::uint32_t i = 0; i < live.getCount(); ++i) {
            fields.push_back(live.getField(i));
        }
        return faultsweep::fieldImages(fields);
    };
    op.isTemporary = [](const std::string& name) {
        return name.find(MMSFUNC::FileSwap::kPartSuffix) != std::string::npos ||
               name.find(MMSFUNC::FileSwap::kAsideSuffix) != std::string::npos ||
               name.find(".fsw-copy-") != std::string::npos ||
               name.find(SelectedItemLoaderForQZ::kJournalName) != std::string::npos;
    };
    op.reopen = [&] {
        // The start's one recovery takes up a commit that could not be put
        // back whole.
        MMSFUNC::StartFolders folders;
        folders.dataRoot = op.root;
        for (const char* key : {"Scene:A", "Scene:B", "Library:A", "Library:B"}) {
            folders.editorFolders.push_back(this->folders[key]);
        }
        (void)MMSFUNC::recoverAtStart(folders);
    };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_GT(out.steps, 8u);
}

// A whole selective load (libraries removed, replaced by the project's of
// other bytes and added, scenes replaced and added, the memory's backups)
// killed just before each of its file steps; then the editor's start, its
// one recovery. The live folders and the backups the memory is restored
// from are all old or all new, and nothing of the load is left. The start
// of old swept the banks before the load's own recovery ran: a live item
// kept aside for the project's was deleted, and the start said "Interrupted
// Project Load Undone at Start." each time.
TEST_F(SelectiveCommitTest, KilledAtEveryStepTheStartLeavesItAllOldOrAllNew)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    std::vector<MMSFUNC::FieldData> start;
    ASSERT_NO_FATAL_FAILURE(saveWholeProject(&start));
    const std::string root = QString(dir.path() + "/live").toStdString();
    crashsweep::Operation op;
    op.roots = {root};
    op.prefix = root;
    op.prepare = [&] {
        QDir(QString::fromStdString(root)).removeRecursively();
        prepareLive(start);
        ASSERT_TRUE(slcWrite(liveFolder("Current") + "/CurrentBackupFile.bup", "the memory before"));
    };
    op.run = [&] {
        return loader.loadSelected(projectPath.c_str(), nullptr, &loaded, nullptr, &errors, selector.get(), 0);
    };
    op.restart = [&] {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = root;
        for (const char* key : {"Scene:A", "Scene:B", "Library:A", "Library:B"}) {
            folders.editorFolders.push_back(this->folders[key]);
        }
        (void)MMSFUNC::recoverAtStart(folders);
    };
    const crashsweep::Outcome out = crashsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_GT(out.steps, 8u);
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

}  // namespace
