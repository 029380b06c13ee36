#include "mmsf_ProjectFile.h"

#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_Clock.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_test_support.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ProjectTest::readFile;
using ProjectTest::snapshotTree;
using ProjectTest::writeFile;

// The console's eighteen fields built from the real definitions of a model.
class RealCollection : public MMSFUNC::FieldCollection {
public:
    explicit RealCollection(const char* model = "QZ6")
    {
        const std::string folder = ProjectTest::dataFolder() + "/" + model + "/Descriptor";
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            const MMSFUNC::FieldInfo* info = m_rows.getFieldInfo(i);
            std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
            const std::string file = std::string("mms_") + info->name + ".xml";
            const HResult r = MMS::loadDefinitionFile(
                field.get(), info->name, static_cast<std::uint32_t>(std::strlen(info->name) + 1), info->name,
                static_cast<std::uint32_t>(std::strlen(info->name) + 1), folder.c_str(),
                static_cast<std::uint32_t>(folder.size() + 1), file.c_str(),
                static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
            ok = ok && hlib_succeeded(r);
            m_fields.push_back(std::move(field));
        }
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        return index < m_fields.size() ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_rows.getFieldInfo(index); }
    std::uint32_t getCount() const override { return MMSFUNC::FieldCollectionForQZ::kFieldCount; }

    // Every field's whole image.
    std::vector<std::vector<std::uint8_t>> images() const
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& field : m_fields) {
            std::uint32_t size = 0;
            std::vector<std::uint8_t> bytes;
            if (hlib_succeeded(field->getFieldImageSize(&size)) && size > 0) {
                bytes.resize(size);
                std::uint32_t written = 0;
                if (hlib_failed(field->exportFieldImage(bytes.data(), size, &written, 0))) {
                    bytes.clear();
                }
            }
            out.push_back(bytes);
        }
        return out;
    }
    bool ok = true;

private:
    MMSFUNC::FieldCollectionForQZ m_rows;
    std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

// Writes one value of every backed-up field so that a restore is visible.
void changeMemory(RealCollection& fields, std::int32_t value)
{
    for (std::uint32_t i = 0; i < fields.getCount(); ++i) {
        if (fields.getFieldInfo(i)->backupKind != 1) {
            continue;
        }
        // The first parameter of the root: find it by ordinal.
        MMS::Field* field = fields.getField(i);
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t indices[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        for (std::uint32_t ordinal = 0; ordinal < 50; ++ordinal) {
            if (hlib_failed(field->findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, nullptr, ordinal))) {
                break;
            }
            std::uint32_t type = 0;
            (void)field->getType(&type, nullptr, ids, count);
            if (type == 0x101 || type == 0x102 || type == 0x104 || type == 0x001 || type == 0x002 || type == 0x004) {
                (void)field->setValue(HVariant(value), nullptr, ids, indices, count, 0, true, 0, 0, nullptr);
                break;
            }
        }
    }
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(log.result, 0u);
        ASSERT_TRUE(projects.isValid());
        ASSERT_TRUE(data.isValid());
        env.reset(new ProjectTest::ProjectEnvironment(data.path()));
        ASSERT_TRUE(fields.ok);
        folder = projects.path().toStdString();
        // Some files in the data folders.
        ASSERT_TRUE(writeFile(data.path() + "/Current/a.txt", "current"));
        ASSERT_TRUE(writeFile(data.path() + "/Library/BankA/L1.qzp", QByteArray(3000, 'L')));
        ASSERT_TRUE(writeFile(data.path() + "/SceneList/BankB/S1.qzs", "scene"));
        ASSERT_TRUE(writeFile(data.path() + "/CurrentList/list.bup", "list"));
        for (const char* sub : {"Library/BankB", "SceneList/BankA"}) {
            ASSERT_TRUE(QDir(data.path()).mkpath(sub));
        }
    }
    QString projectPath(const char* name) const { return projects.path() + "/" + name; }

    MmsfTest::LogCapture log;
    QTemporaryDir projects;
    QTemporaryDir data;
    std::unique_ptr<ProjectTest::ProjectEnvironment> env;
    RealCollection fields;
    std::string folder;
};

TEST_F(ProjectFileTest, SaveThenLoadRestoresFoldersAndEveryFieldByteForByte)
{
    changeMemory(fields, 3);
    const auto savedImages = fields.images();
    const auto savedTree = [&] {
        MMSFUNC::ProjectFile project;
        EXPECT_EQ(0u, project.initialize(&fields, folder.c_str()));
        EXPECT_EQ(0x80000001u, project.initialize(&fields, folder.c_str()));
        const auto before = snapshotTree(data.path());
        EXPECT_EQ(0u, project.saveWithMemory("p.qzf"));
        // The save carries the memory without touching the live folders.
        EXPECT_EQ(before, snapshotTree(data.path()));
        return before;
    }();
    ASSERT_FALSE(savedTree.contains("Current/CurrentBackupFile.bup"));

    // Change the memory and the folders in between.
    changeMemory(fields, 1);
    ASSERT_NE(savedImages, fields.images());
    ASSERT_TRUE(writeFile(data.path() + "/Library/BankA/extra.qzp", "x"));
    ASSERT_TRUE(QFile::remove(data.path() + "/SceneList/BankB/S1.qzs"));

    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ProjectTest::RecordingMBDFObserver observer;
    EXPECT_EQ(0u, project.load("p.qzf", nullptr, &observer, nullptr, 0));
    // The folders as saved, with the memory's backup in "Current".
    auto loadedTree = snapshotTree(data.path());
    EXPECT_TRUE(loadedTree.remove("Current/CurrentBackupFile.bup") == 1);
    EXPECT_EQ(savedTree, loadedTree);
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_EQ("Finshed.", observer.progress.back().text);
    EXPECT_TRUE(observer.errors.empty());

    changeMemory(fields, 2);
    ASSERT_EQ(0u, project.loadWithMemory("p.qzf"));
    EXPECT_EQ(savedImages, fields.images());

    // Project information: product, model and a sane time stamp.
    HVariant value;
    ASSERT_EQ(0u, project.getValue("Info/ProductName", nullptr, 0, &value, 0));
    EXPECT_STREQ("QZ", value.toString());
    ASSERT_EQ(0u, project.getValue("Info/ProductSubName", nullptr, 0, &value, 0));
    EXPECT_STREQ("QZ6", value.toString());
    fsw_dateTime t{};
    ASSERT_EQ(0u, project.getTimeStamp(&t, false));
    EXPECT_GE(t.year, 2024);
}

// A project loaded with its memory and saved again is the same file byte for
// byte (clock and container ids repeated), and the load leaves nothing of its
// staging behind. Enough files stand in the folders that the files the load
// sets aside are deleted by several removers at once.
TEST_F(ProjectFileTest, AProjectLoadedAndSavedAgainIsTheSameFile)
{
    struct RepeatableSaves {
        RepeatableSaves() { MMSFUNC::mmsfSetFixedNow(1767225600); }
        ~RepeatableSaves()
        {
            MMSFUNC::mmsfSetFixedNow(0);
            (void)fsw_setUniqueIdSeed(0);
        }
    } repeatable;
    if (!fsw_setUniqueIdSeed(36)) {
        GTEST_SKIP() << "container ids cannot be repeated in this build";
    }
    for (int i = 0; i < 70; ++i) {
        const QByteArray body = QByteArray::number(i).repeated(40 + 97 * i);
        ASSERT_TRUE(writeFile(data.path() + QStringLiteral("/Library/BankB/L%1.qzp").arg(i), body));
        ASSERT_TRUE(writeFile(data.path() + QStringLiteral("/SceneList/BankA/S%1.qzs").arg(i), body + "scene"));
    }
    changeMemory(fields, 3);
    {
        MMSFUNC::ProjectFile project;
        ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
        ASSERT_EQ(0u, project.saveWithMemory("song.qzf"));
    }
    const QByteArray saved = readFile(projectPath("song.qzf"));
    ASSERT_FALSE(saved.isEmpty());
    const auto savedTree = snapshotTree(data.path());
    // Other memory and other files in the folders, so that the load changes
    // every one of them.
    changeMemory(fields, 1);
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(writeFile(data.path() + QStringLiteral("/Library/BankB/L%1.qzp").arg(i), "other"));
    }
    ASSERT_TRUE(writeFile(data.path() + "/SceneList/BankA/extra.qzs", "extra"));

    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.loadWithMemory("song.qzf"));
    auto loadedTree = snapshotTree(data.path());
    EXPECT_EQ(1, loadedTree.remove("Current/CurrentBackupFile.bup"));
    EXPECT_EQ(savedTree, loadedTree);  // no staging folder, no record left
    ASSERT_TRUE(fsw_setUniqueIdSeed(36));
    ASSERT_EQ(0u, project.saveWithMemory("song.qzf"));
    EXPECT_TRUE(saved == readFile(projectPath("song.qzf")));
}

// A stored file flagged read-only is extracted read-only; the live copy it
// replaces at the next load is read-only too. Loads leave no staging folder
// behind all the same: the program's own staging tree goes whole.
TEST_F(ProjectFileTest, ReadOnlyStoredFilesLeaveNoStagingBehind)
{
    const QString locked = data.path() + "/Library/BankA/L1.qzp";
    ASSERT_EQ(0u, fsw_setAttributes(FSW_ATTR_READONLY, locked.toUtf8().constData()));
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.save("locked.qzf", "", "", nullptr, nullptr, 0, 0));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_EQ(0u, project.load("locked.qzf", nullptr, nullptr, nullptr, 0));
        int attributes = 0;
        ASSERT_EQ(0u, fsw_getAttributes(&attributes, locked.toUtf8().constData()));
        EXPECT_NE(0, attributes & FSW_ATTR_READONLY);
        EXPECT_EQ(QByteArray(3000, 'L'), readFile(locked));
        const QStringList staging =
            QDir(data.path()).entryList(QStringList() << ".projectStaging-*", QDir::Dirs | QDir::Hidden);
        EXPECT_TRUE(staging.isEmpty()) << staging.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ProjectFileTest, SceneFileLoadedAsProjectIsRefusedAndChangesNothing)
{
    FILECACHE::MBDF scene;
    const std::uint8_t id[16] = {1};
    ASSERT_EQ(0u, scene.create("Scene", "QZ", 0, id, sizeof(id)));
    ASSERT_EQ(0u, scene.save(projectPath("s.qzf").toUtf8().constData(), nullptr, nullptr));
    const auto before = snapshotTree(data.path());

    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ProjectTest::RecordingMBDFObserver observer;
    EXPECT_EQ(0x80000000u, project.load("s.qzf", nullptr, &observer, nullptr, 0));
    ASSERT_EQ(1u, observer.errors.size());
    EXPECT_EQ(0x80000003u, observer.errors[0]);
    EXPECT_EQ(before, snapshotTree(data.path()));
    EXPECT_EQ(0x80000001u, project.load(nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(ProjectFileTest, DamagedOrAbortedProjectChangesNothing)
{
    MMSFUNC::ProjectFile saver;
    ASSERT_EQ(0u, saver.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, saver.saveWithMemory("p.qzf"));
    const QByteArray good = readFile(projectPath("p.qzf"));
    ASSERT_TRUE(writeFile(data.path() + "/Library/BankB/new.qzp", "changed since"));
    const auto before = snapshotTree(data.path());
    const auto memory = fields.images();

    // Truncated at several places (inside the last file block, the end block).
    for (int cut : {good.size() - 4, good.size() - 40, good.size() / 2, 200}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(writeFile(projectPath("bad.qzf"), good.left(cut)));
        MMSFUNC::ProjectFile project;
        ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
        EXPECT_EQ(0x80000000u, project.loadWithMemory("bad.qzf"));
        EXPECT_EQ(before, snapshotTree(data.path()));
        EXPECT_EQ(memory, fields.images());
    }

    // An abort before the first stored file answers a failure and changes nothing.
    FILECACHE::AbortFlag abort{1};
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ProjectTest::RecordingMBDFObserver observer;
    EXPECT_EQ(0x80000000u, project.load("p.qzf", &abort, &observer, nullptr, 0));
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_EQ("Aborted.", observer.progress.back().text);
    EXPECT_EQ(before, snapshotTree(data.path()));
    // No staging folder is left behind.
    EXPECT_TRUE(QDir(data.path()).entryList(QStringList() << ".projectStaging*", QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(ProjectFileTest, AbortedOrFailedSaveKeepsThePreviousProjectFile)
{
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.save("p.qzf", "first", "me", nullptr, nullptr, 0, 0));
    const QByteArray previous = readFile(projectPath("p.qzf"));
    ASSERT_FALSE(previous.isEmpty());

    FILECACHE::AbortFlag abort{1};
    EXPECT_EQ(0x80000000u, project.save("p.qzf", "second", "me", &abort, nullptr, 0, 0));
    EXPECT_EQ(previous, readFile(projectPath("p.qzf")));
    // The object still describes the previous project.
    HVariant comment;
    ASSERT_EQ(0u, project.getValue("Info/Comment", nullptr, 0, &comment, 0));
    EXPECT_STREQ("first", comment.toString());

    // A subfolder in a data folder: no project holds it, so the save leaves
    // it where it is, names it and succeeds.
    ASSERT_TRUE(QDir().mkpath(data.path() + "/Current/sub"));
    EXPECT_EQ(0u, project.save("q.qzf", "", "", nullptr, nullptr, 0, 0));
    EXPECT_TRUE(QFile::exists(projectPath("q.qzf")));
    EXPECT_EQ(project.getLeftOutEntries(), std::vector<std::string>{"Current/sub (a folder)"});
    EXPECT_TRUE(QDir(data.path() + "/Current/sub").exists());
}

TEST_F(ProjectFileTest, FlushKeepsFilesAndAttributesAndRewritesInformation)
{
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.save("p.qzf", "c1", "o", nullptr, nullptr, 0, 0));
    EXPECT_EQ(0x80000000u, MMSFUNC::ProjectFile().flush(nullptr));

    ASSERT_EQ(0u, project.setValue("Info/Comment", nullptr, 0, HVariant("c2", 64), 0));
    EXPECT_TRUE(project.isModified(false));
    ASSERT_EQ(0u, project.flush(nullptr));
    EXPECT_FALSE(project.isModified(false));
    int attributes = 0;
    ASSERT_EQ(0u, fsw_getAttributes(&attributes, projectPath("p.qzf").toUtf8().constData()));
    EXPECT_EQ(0, attributes & FSW_ATTR_HIDDEN);

    MMSFUNC::ProjectFile reader;
    ASSERT_EQ(0u, reader.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, reader.open("p.qzf"));
    HVariant comment;
    ASSERT_EQ(0u, reader.getValue("Info/Comment", nullptr, 0, &comment, 0));
    EXPECT_STREQ("c2", comment.toString());
    // The stored files were carried over: a full extract gives the folders back.
    QDir(data.path() + "/Library").removeRecursively();
    ASSERT_EQ(0u, reader.load("p.qzf", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(QByteArray(3000, 'L'), readFile(data.path() + "/Library/BankA/L1.qzp"));

    // A flush under a new name leaves the project under that name only.
    ASSERT_EQ(0u, project.flush("moved.qzf"));
    EXPECT_FALSE(QFile::exists(projectPath("p.qzf")));
    EXPECT_TRUE(QFile::exists(projectPath("moved.qzf")));
    EXPECT_EQ("p.qzf", project.getPath());
}

TEST_F(ProjectFileTest, StoredPathsThatLeaveTheirFolderAreRefused)
{
    // A hand-made project whose "#FILE" block names "../escape.txt".
    MMSFUNC::ProjectFile saver;
    ASSERT_EQ(0u, saver.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, saver.save("p.qzf", "", "", nullptr, nullptr, 0, 0));
    QByteArray bytes = readFile(projectPath("p.qzf"));
    // Rewrite the stored path "a.txt" of the Current folder into "/a.txt"
    // is impossible in place (length); build a container instead.
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(projectPath("p.qzf").toUtf8().constData(), true, nullptr, nullptr));
    FILECACHE::MBDFFileBlock evil;
    ASSERT_TRUE(writeFile(projects.path() + "/src/x/../escape.txt", "bad"));
    ASSERT_EQ(0u, evil.setup("Current", false, (projects.path() + "/src/x").toUtf8().constData(), "../escape.txt",
                             true, 6, 0, 0));
    ASSERT_EQ(0u, container.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, evil));
    ASSERT_EQ(0u, container.save(projectPath("evil.qzf").toUtf8().constData(), nullptr, nullptr));
    (void)bytes;

    const auto before = snapshotTree(data.path());
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    EXPECT_EQ(0x80000000u, project.load("evil.qzf", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(before, snapshotTree(data.path()));
    EXPECT_FALSE(QFile::exists(data.path() + "/escape.txt"));
}

// Whether a load must set a damaged bank file aside before it puts the
// project's copy in its place: only what a copy of the same bytes would not
// leave as it was - never a file holding exactly the replacement's bytes.
TEST(ProjectDamagedFile, IsSetAsideUnlessTheLoadPutsBackItsOwnBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string top = dir.path().toStdString();
    const std::string staged = top + "/staged.qzs";
    const QByteArray bytes = QByteArray(70000, 'c') + "cut";
    ASSERT_TRUE(writeFile(QString::fromStdString(staged), bytes));
    const auto write = [](const QByteArray& content) {
        return [content](const std::string& target) {
            ASSERT_TRUE(writeFile(QString::fromStdString(target), content));
        };
    };
    const struct {
        const char* name;
        std::function<void(const std::string& target)> make;
        bool setAside;
    } rows[] = {
        {"nothing at the place", [](const std::string&) {}, false},
        {"the same bytes", write(bytes), false},
        {"other bytes of the same size", write(QByteArray(70000, 'c') + "cux"), true},
        {"fewer bytes", write(QByteArray(70000, 'c')), true},
        {"a pipe", [](const std::string& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, true},
        {"a link to the same bytes",
         [&staged](const std::string& target) { ASSERT_EQ(::symlink(staged.c_str(), target.c_str()), 0); }, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = top + "/place" + std::to_string(n++) + ".qzs";
        row.make(target);
        EXPECT_EQ(MMSFUNC::ProjectFile::needsSettingAside(target, staged), row.setAside);
    }
    // (a replacement that cannot be read is no copy of anything)
    EXPECT_TRUE(MMSFUNC::ProjectFile::needsSettingAside(staged, top + "/missing.qzs"));
}

TEST_F(ProjectFileTest, TimeStampClampsAndInformationModeWritesNothing)
{
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.setValue("Info/TimeStamp/Year", nullptr, 0, HVariant(std::int32_t(1999)), 0));
    fsw_dateTime t{};
    ASSERT_EQ(0u, project.getTimeStamp(&t, false));
    EXPECT_EQ(2000, t.year);

    ASSERT_EQ(0u, project.save("p.qzf", "", "", nullptr, nullptr, 0, 0));
    const auto before = snapshotTree(data.path());
    MMSFUNC::ProjectFile reader;
    ASSERT_EQ(0u, reader.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, reader.open("p.qzf"));
    EXPECT_EQ(before, snapshotTree(data.path()));
    EXPECT_EQ(0u, reader.remove());
    EXPECT_FALSE(QFile::exists(projectPath("p.qzf")));
}

// A project made on one model and loaded in a session of another: loaded,
// every value read by its parameter's name, and the model it was made for
// known to the caller (before the load, too, from the file alone).
struct ModelCrossing {
    const char* made;
    const char* session;
};

class ProjectOfAnotherModel : public ::testing::TestWithParam<ModelCrossing> {
protected:
    // Writes or reads the two values the test follows, through addresses of
    // the Mixing field: a channel name and a gain.
    static HResult setFollowed(RealCollection& fields, const char* name, std::int32_t gain)
    {
        MMSFUNC::MMSAddress label;
        MMSFUNC::MMSAddress input;
        HResult r = label.setAddress(&fields, 0, nullptr, "InputChannel/Label/Name");
        r |= label.setIndex(0, 5);
        r |= label.setValue(HVariant(name, 16));
        r |= input.setAddress(&fields, 0, nullptr, "InputChannel/Input/Gain");
        r |= input.setIndex(0, 3);
        r |= input.setValue(HVariant(gain));
        return r;
    }
    static std::pair<std::string, std::int32_t> followed(RealCollection& fields)
    {
        MMSFUNC::MMSAddress label;
        MMSFUNC::MMSAddress input;
        HVariant name;
        HVariant gain;
        if (hlib_failed(label.setAddress(&fields, 0, nullptr, "InputChannel/Label/Name")) ||
            hlib_failed(label.setIndex(0, 5)) || hlib_failed(label.getValue(&name)) ||
            hlib_failed(input.setAddress(&fields, 0, nullptr, "InputChannel/Input/Gain")) ||
            hlib_failed(input.setIndex(0, 3)) || hlib_failed(input.getValue(&gain))) {
            return {"<unreadable>", 0};
        }
        return {name.toString() != nullptr ? name.toString() : "", gain.toInt()};
    }

    MmsfTest::LogCapture log;
    QTemporaryDir projects;
    QTemporaryDir data;
};

TEST_P(ProjectOfAnotherModel, LoadsByParameterNameAndSaysWhichModelItWasMadeFor)
{
    const ModelCrossing crossing = GetParam();
    ASSERT_TRUE(projects.isValid() && data.isValid());
    const std::string folder = projects.path().toStdString();
    {
        ProjectTest::ProjectEnvironment env(data.path(), crossing.made);
        RealCollection made(crossing.made);
        ASSERT_TRUE(made.ok);
        ASSERT_EQ(0u, setFollowed(made, "Kick", -1200));
        MMSFUNC::ProjectFile saver;
        ASSERT_EQ(0u, saver.initialize(&made, folder.c_str()));
        ASSERT_EQ(0u, saver.saveWithMemory("show.qzf"));
    }
    ProjectTest::ProjectEnvironment env(data.path(), crossing.session);
    RealCollection session(crossing.session);
    ASSERT_TRUE(session.ok);
    ASSERT_EQ(0u, setFollowed(session, "Snare", 600));

    std::string stored;
    ASSERT_EQ(0u, MMSFUNC::ProjectFile::readStoredModel((folder + "/show.qzf").c_str(), &stored));
    EXPECT_EQ(crossing.made, stored);
    EXPECT_EQ(MMSFUNC::ProjectFile::ModelFit::kOtherModel,
              MMSFUNC::ProjectFile::fitOfModel(stored, crossing.session));

    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&session, folder.c_str()));
    ASSERT_EQ(0u, project.loadWithMemory("show.qzf"));
    EXPECT_EQ(crossing.made, project.getStoredModel());
    EXPECT_EQ(std::make_pair(std::string("Kick"), std::int32_t(-1200)), followed(session));
}

INSTANTIATE_TEST_SUITE_P(Models, ProjectOfAnotherModel,
                         ::testing::Values(ModelCrossing{"QZ2", "QZ-RACK"}, ModelCrossing{"QZ-RACK", "QZ2"},
                                           ModelCrossing{"QZ6", "QZ2"}, ModelCrossing{"QZ2", "QZ6"}),
                         [](const ::testing::TestParamInfo<ModelCrossing>& row) {
                             std::string name = std::string(row.param.made) + "Into" + row.param.session;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// A project whose information names no model this program knows (none, or a
// damaged name) is refused by the load: the folders and the memory stay as
// they were. The list can still open it to show its information.
TEST_F(ProjectFileTest, AProjectThatNamesNoKnownModelIsRefusedAndChangesNothing)
{
    const struct {
        const char* label;
        const char* model;
    } rows[] = {{"no name", ""}, {"unknown model", "QZ9"}, {"damaged bytes", "Q\x01\xfe"}, {"cut", "QZ-RA"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        {
            MMSFUNC::ProjectFile writer;
            ASSERT_EQ(0u, writer.initialize(&fields, folder.c_str()));
            ASSERT_EQ(0u, writer.saveWithMemory("odd.qzf"));
            ASSERT_EQ(0u, writer.setValue("Info/ProductSubName", nullptr, 0, HVariant(row.model, 16), 0));
            ASSERT_EQ(0u, writer.flush(nullptr));
        }
        std::string stored = "unset";
        ASSERT_EQ(0u, MMSFUNC::ProjectFile::readStoredModel(projectPath("odd.qzf").toUtf8().constData(), &stored));
        EXPECT_EQ(row.model, stored);
        EXPECT_EQ(MMSFUNC::ProjectFile::ModelFit::kNoModel, MMSFUNC::ProjectFile::fitOfModel(stored, "QZ6"));

        changeMemory(fields, 2);
        const auto before = snapshotTree(data.path());
        const auto memory = fields.images();
        MMSFUNC::ProjectFile project;
        ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
        ProjectTest::RecordingMBDFObserver observer;
        EXPECT_EQ(0x80000000u, project.load("odd.qzf", nullptr, &observer, nullptr, 0));
        ASSERT_EQ(1u, observer.errors.size());
        EXPECT_EQ(0x80000003u, observer.errors[0]);
        EXPECT_EQ(0x80000000u, project.loadWithMemory("odd.qzf"));
        EXPECT_EQ(before, snapshotTree(data.path()));
        EXPECT_EQ(memory, fields.images());
        // Information mode still reads it.
        EXPECT_EQ(0u, project.open("odd.qzf"));
        EXPECT_EQ(row.model, project.getStoredModel());
    }
    // Before a model runs, nothing is compared.
    EXPECT_EQ(MMSFUNC::ProjectFile::ModelFit::kSameModel, MMSFUNC::ProjectFile::fitOfModel("", ""));
    // A file that is no project has no model to read.
    std::string stored;
    ASSERT_TRUE(writeFile(projectPath("junk.qzf"), QByteArray(600, 'j')));
    EXPECT_NE(0u, MMSFUNC::ProjectFile::readStoredModel(projectPath("junk.qzf").toUtf8().constData(), &stored) &
                      0x80000000u);
}

}  // namespace
