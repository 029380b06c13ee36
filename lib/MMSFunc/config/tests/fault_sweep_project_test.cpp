// Project saves, stores and loads over the real QZ6 memory under the fault
// sweep, and the start-up recovery of an interrupted load.

#include "../../tests/fault_sweep.h"
#include "project_config_test_support.h"

#include "mmsf_BackupFile.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_FileList.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <mutex>

namespace {

bool writeText(const std::string& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

class ProjectSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mem.ok);
        ASSERT_TRUE(dir.isValid());
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        op.root = dir.path().toStdString() + "/root";
        data = op.root + "/Data";
        projects = op.root + "/Projects";
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
        MMSFUNC::ProjectFolders::setProductModel("QZ6", 0x56040000u);
        // The memory as loaded, kept aside.
        ASSERT_TRUE(mem.capture(1, &loaded));
        op.isTemporary = [](const std::string& name) {
            return name.find(".tmp") != std::string::npos || name.find(".saving") != std::string::npos ||
                   name.find(".projectStaging-") != std::string::npos ||
                   name.find(MMSFUNC::ProjectFile::kLoadRecordName) != std::string::npos;
        };
        op.reopen = [this] { MMSFUNC::ProjectFile::recoverAtStart(projects); };
        op.finish = [this] {
            project.reset();
            list.reset();
        };
    }
    void TearDown() override
    {
        op.finish = nullptr;
        project.reset();
        list.reset();
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    // The data folders holding files marked with tag; the memory with input
    // 1's fader at level.
    void dataAndMemory(const std::string& tag, std::int32_t level)
    {
        for (const auto& folder : MMSFUNC::ProjectFolders::makeFolderMap()) {
            QDir(QString::fromStdString(folder.second)).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.second)));
            // A file of the folder's own kind: a bank's foreign files stay
            // out of projects.
            const char* kind = folder.first.rfind("Scene:", 0) == 0     ? ".qzs"
                               : folder.first.rfind("Library:", 0) == 0 ? ".qzp"
                                                                        : ".dat";
            if (folder.first != "Current") {
                ASSERT_TRUE(writeText(folder.second + "/" + tag + kind, tag + " in " + folder.first));
            }
        }
        ASSERT_TRUE(mem.restore(loaded));
        std::uint32_t idx[5] = {1, 0, 0, 0, 0};
        const char* path = "InputChannel/Fader/Level";
        ASSERT_FALSE(hlib_failed(mem.getField(0)->setValueByPath(HVariant(level), nullptr, path,
                                                                 static_cast<std::uint32_t>(std::strlen(path)), idx,
                                                                 5, 1, false, 0, 0, nullptr)));
    }
    void freshProject()
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects)));
        project = std::make_unique<MMSFUNC::ProjectFile>();
        ASSERT_EQ(0u, project->initialize(&mem, projects.c_str()));
    }
    std::vector<std::string> images()
    {
        std::vector<MMS::Field*> fields;
        for (std::uint32_t i = 0; i < mem.getCount(); ++i) {
            if (mem.getFieldInfo(i)->backupKind == 1) {
                fields.push_back(mem.getField(i));
            }
        }
        return faultsweep::fieldImages(fields);
    }
    // The project saved with the memory once (then put back as bytes), the
    // live folders and memory changed after it.
    void prepareLoadSweep()
    {
        op.memory = [this] { return images(); };
        op.prepare = [this] {
            const std::string file = projects + "/song.qzf";
            if (projectBytes.empty()) {
                dataAndMemory("saved", -500);
                savedImages = images();
                freshProject();
                ASSERT_EQ(0u, project->saveWithMemory("song.qzf"));
                projectBytes = faultsweep::readTree(projects).at("song.qzf");
            } else {
                ASSERT_TRUE(writeText(file, projectBytes));
            }
            dataAndMemory("live", -100);
            freshProject();
        };
        // Writes and folder creations are left out here, to keep the sweep
        // short: the extraction writes every stored file in many pieces and
        // walks every parent folder again for each, all inside the staging
        // folder before the intent record, where such a failure takes the
        // same path as a failing create (the file-cache sweeps cover
        // extraction).
        op.kinds = FSW_STEP_ALL & ~(FSW_STEP_WRITE | FSW_STEP_DIRECTORY);
    }
    void expectClean()
    {
        const faultsweep::Outcome out = faultsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
        EXPECT_GT(out.steps, 2u) << op.name;
    }

    ProjectConfigTest::RealMemory mem;
    QTemporaryDir dir;
    std::string data;
    std::string projects;
    ProjectConfigTest::RealMemory::Images loaded;
    faultsweep::Operation op;
    std::unique_ptr<MMSFUNC::ProjectFile> project;
    std::unique_ptr<MMSFUNC::FileList> list;
    std::string projectBytes;
    std::vector<std::string> savedImages;
};

TEST_F(ProjectSweepTest, SaveNewAndReplacing)
{
    op.memory = [this] { return images(); };
    op.prepare = [this] {
        dataAndMemory("x", -300);
        freshProject();
    };
    op.run = [this] { return project->save("song.qzf", "comment", "owner", nullptr, nullptr, 0, 0); };
    op.name = "project save";
    expectClean();
    op.prepare = [this] {
        dataAndMemory("old", -700);
        freshProject();
        ASSERT_EQ(0u, project->save("song.qzf", "", "", nullptr, nullptr, 0, 0));
        dataAndMemory("x", -300);
    };
    op.name = "project save replacing";
    expectClean();
}

// Entries of the banks that no project can hold: names that are not plain,
// a subfolder with a file, a file of another kind. They take no part in a
// save or a load, under every failing step: each trial ends before or after
// with every one of them as it was.
void putStrayEntries(const std::string& data)
{
    ASSERT_TRUE(writeText(data + "/Library/BankA/back\\slash.qzp", "not plain"));
    ASSERT_TRUE(writeText(data + "/SceneList/BankB/odd\\name.qzs", "not plain either"));
    ASSERT_TRUE(writeText(data + "/Library/BankB/sub/inner.qzp", "in a subfolder"));
    ASSERT_TRUE(writeText(data + "/SceneList/BankA/notes.txt", "of another kind"));
}

void expectStrayEntries(const std::string& data)
{
    const faultsweep::Tree files = faultsweep::readTree(data);
    EXPECT_EQ("not plain", files.at("Library/BankA/back\\slash.qzp"));
    EXPECT_EQ("not plain either", files.at("SceneList/BankB/odd\\name.qzs"));
    EXPECT_EQ("in a subfolder", files.at("Library/BankB/sub/inner.qzp"));
    EXPECT_EQ("of another kind", files.at("SceneList/BankA/notes.txt"));
}

TEST_F(ProjectSweepTest, StrayBankEntriesStayThroughSavesAndLoads)
{
    op.memory = [this] { return images(); };
    op.prepare = [this] {
        dataAndMemory("old", -700);
        freshProject();
        ASSERT_EQ(0u, project->save("song.qzf", "", "", nullptr, nullptr, 0, 0));
        dataAndMemory("x", -300);
        putStrayEntries(data);
    };
    op.run = [this] { return project->save("song.qzf", "comment", "owner", nullptr, nullptr, 0, 0); };
    op.name = "project save beside stray entries";
    expectClean();
    op.prepare();
    ASSERT_EQ(0u, op.run());
    EXPECT_EQ(4u, project->getLeftOutEntries().size());
    expectStrayEntries(data);

    prepareLoadSweep();
    const auto prepareLoad = op.prepare;
    op.prepare = [this, prepareLoad] {
        prepareLoad();
        putStrayEntries(data);
    };
    op.run = [this] { return project->loadWithMemory("song.qzf"); };
    op.name = "project load beside stray entries";
    expectClean();
    op.prepare();
    ASSERT_EQ(0u, op.run());
    expectStrayEntries(data);
}

// The list's store writes the memory's backup into "Current" and the
// project under a temporary name; a replaced project of another name goes
// only after the new one is in place.
TEST_F(ProjectSweepTest, StoreReplacingUnderAnotherName)
{
    MMSFUNC::ListItemHandle old;
    op.memory = [this] { return images(); };
    op.prepare = [this, &old] {
        dataAndMemory("old", -700);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects)));
        list = std::make_unique<MMSFUNC::FileList>();
        ASSERT_EQ(0u, list->initialize("FileList", &mem, projects.c_str(), 100, false, nullptr));
        ASSERT_EQ(0u, list->storeProject(&old, nullptr, "first", 0));
        dataAndMemory("x", -300);
        // The backup "Current" receives is part of the state before.
        MMSFUNC::BackupFile current;
        ASSERT_EQ(0u, current.initialize(1, &mem, (data + "/Current").c_str()));
        ASSERT_EQ(0u, current.writeFile(MMSFUNC::ProjectFolders::kBackupFileName));
    };
    op.run = [this, &old] {
        MMSFUNC::ListItemHandle out;
        return list->storeProject(&out, &old, "second", 0);
    };
    // When the old project cannot be deleted and the new one cannot be taken
    // back either (two failures in a row), both complete projects stay:
    // nothing is lost, and the list is the state after plus the old file.
    op.alsoSound = [this](const faultsweep::State& s) {
        faultsweep::Tree files = s.files;
        return files.erase("Projects/first.qzf") == 1 && files.count("Projects/second.qzf") == 1;
    };
    // Writes are left out to keep the sweep short: the store writes the
    // memory's backup and the project in many pieces, each into a temporary
    // file whose failing write takes the path of a failing create.
    op.kinds = FSW_STEP_ALL & ~FSW_STEP_WRITE;
    op.name = "store replacing under another name";
    expectClean();
}

// A rename through the project list is one exclusive rename: before or
// after under every failing step; a name that exists is refused and no
// project is ever replaced.
TEST_F(ProjectSweepTest, RenameNeverReplacesAProject)
{
    op.prepare = [this] {
        dataAndMemory("x", -300);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects)));
        list = std::make_unique<MMSFUNC::FileList>();
        ASSERT_EQ(0u, list->initialize("FileList", &mem, projects.c_str(), 100, false, nullptr));
        MMSFUNC::ListItemHandle stored;
        ASSERT_EQ(0u, list->storeProject(&stored, nullptr, "first", 0));
        dataAndMemory("y", -200);
        ASSERT_EQ(0u, list->storeProject(&stored, nullptr, "second", 0));
    };
    op.run = [this] {
        MMSFUNC::ListItemHandle renamed;
        const HResult r = list->renameItem(list->getHandleByName("first.qzf"), "third.qzf", &renamed);
        EXPECT_EQ(hlib_failed(r), list->getHandleByName("first.qzf").isValid());
        EXPECT_EQ(hlib_failed(r), !renamed.isValid());
        return r;
    };
    op.name = "project rename";
    expectClean();

    op.prepare();
    const faultsweep::Tree before = faultsweep::readTree(projects);
    MMSFUNC::ListItemHandle renamed;
    EXPECT_EQ(0x80000000u, list->renameItem(list->getHandleByName("first.qzf"), "second.qzf", &renamed));
    EXPECT_FALSE(renamed.isValid());
    EXPECT_EQ(before, faultsweep::readTree(projects));
    EXPECT_TRUE(list->getHandleByName("first.qzf").isValid());
    EXPECT_TRUE(list->getHandleByName("second.qzf").isValid());
    // A file of that name that the list does not show is not replaced either.
    ASSERT_TRUE(writeText(projects + "/notes.txt", "keep"));
    EXPECT_EQ(0x80000000u, list->renameItem(list->getHandleByName("first.qzf"), "notes.txt", &renamed));
    EXPECT_EQ("keep", faultsweep::readTree(projects).at("notes.txt"));
    EXPECT_EQ(0x80000000u, list->renameItem(list->getHandleByName("first.qzf"), "../out.qzf", &renamed));
    // The same name is no change at all.
    EXPECT_EQ(0u, list->renameItem(list->getHandleByName("first.qzf"), "first.qzf", &renamed));
    EXPECT_EQ("first.qzf", renamed.getName());
    list.reset();
}

// Loads start from the project saved with the memory at -500 over live
// folders and a memory at -100.
TEST_F(ProjectSweepTest, Load)
{
    prepareLoadSweep();
    op.run = [this] { return project->load("song.qzf", nullptr, nullptr, nullptr, 0); };
    op.name = "project load";
    expectClean();
}

TEST_F(ProjectSweepTest, LoadWithMemory)
{
    prepareLoadSweep();
    op.run = [this] { return project->loadWithMemory("song.qzf"); };
    op.name = "project load with memory";
    expectClean();
    // The load with memory brought the saved memory back.
    op.prepare();
    ASSERT_EQ(0u, project->loadWithMemory("song.qzf"));
    EXPECT_EQ(savedImages, images());
}

// A load with memory reads each backup the project carries once: the
// memory and the scene list's slots it restores are the ones it checked in
// the project before any folder changed. Backups rewritten on the disk as
// soon as the load has put them in place (by this test, from the file steps
// that follow the swap) do not reach the memory.
TEST_F(ProjectSweepTest, LoadWithMemoryRestoresTheBackupsItChecked)
{
    // The live backups: the memory's in "Current", the list's in the scene
    // list's folder.
    const std::string listFolder = MMSFUNC::ProjectFolders::getDataDirectory(2);
    const std::string currentBackup =
        MMSFUNC::ProjectFolders::getDataDirectory(1) + "/" + MMSFUNC::ProjectFolders::kBackupFileName;
    const std::string listBackup = listFolder + "/" + MMSFUNC::ProjectFolders::kListBackupFileName;
    MMS::Field* sceneList = mem.getField(10);
    ASSERT_NE(sceneList, nullptr);
    ASSERT_EQ(mem.getFieldInfo(10)->backupKind, 2);
    // The file name in the list's first slot.
    auto setSlot = [&](const char* name) {
        const char* path = "Bank/Info/FileName";
        const std::uint32_t idx[MMS::MAX_LEVELS] = {0, 0};
        return sceneList->setValueByPath(HVariant(name, static_cast<std::uint32_t>(std::strlen(name) + 1)), nullptr,
                                         path, static_cast<std::uint32_t>(std::strlen(path)), idx, MMS::MAX_LEVELS, 1,
                                         false, 0, 0, nullptr);
    };
    auto slot = [&] {
        const char* path = "Bank/Info/FileName";
        const std::uint32_t idx[MMS::MAX_LEVELS] = {0, 0};
        HVariant value;
        if (hlib_failed(sceneList->getValueByPath(&value, nullptr, nullptr, path,
                                                  static_cast<std::uint32_t>(std::strlen(path)), idx, MMS::MAX_LEVELS,
                                                  false, 0)) ||
            value.toString() == nullptr) {
            return std::string("<unreadable>");
        }
        return std::string(value.toString());
    };
    auto writeBackup = [&](std::int32_t kind, const std::string& folder, const char* file) {
        MMSFUNC::BackupFile backup;
        return backup.initialize(kind, &mem, folder.c_str()) | backup.writeFile(file);
    };

    // Other backups, valid but of another memory, to write over the ones put
    // in place.
    dataAndMemory("other", -900);
    ASSERT_FALSE(hlib_failed(setSlot("other.qzs")));
    const std::string others = dir.path().toStdString() + "/others";
    ASSERT_EQ(0u, writeBackup(1, others + "/memory", MMSFUNC::ProjectFolders::kBackupFileName));
    ASSERT_EQ(0u, writeBackup(2, others + "/slots", MMSFUNC::ProjectFolders::kListBackupFileName));
    const faultsweep::Tree otherFiles = faultsweep::readTree(others);
    const std::string otherCurrent = otherFiles.at(std::string("memory/") + MMSFUNC::ProjectFolders::kBackupFileName);
    const std::string otherList = otherFiles.at(std::string("slots/") + MMSFUNC::ProjectFolders::kListBackupFileName);

    // The project: the memory at -500 and, in the scene list's folder, the
    // list backup naming "saved.qzs" in the first slot.
    dataAndMemory("saved", -500);
    ASSERT_FALSE(hlib_failed(setSlot("saved.qzs")));
    ASSERT_EQ(0u, writeBackup(2, listFolder, MMSFUNC::ProjectFolders::kListBackupFileName));
    const std::vector<std::string> saved = images();
    ASSERT_EQ(slot(), "saved.qzs");
    freshProject();
    ASSERT_EQ(0u, project->saveWithMemory("song.qzf"));

    dataAndMemory("live", -100);
    ASSERT_FALSE(hlib_failed(setSlot("live.qzs")));
    freshProject();
    struct Overwrite {
        std::string current;
        std::string list;
        std::string otherCurrent;
        std::string otherList;
        int written = 0;
    } overwrite{currentBackup, listBackup, otherCurrent, otherList};
    fsw_faultPlan plan;  // counts only: no step fails
    plan.context = &overwrite;
    plan.onStep = [](void* context, std::uint32_t, unsigned, const char*) {
        auto* o = static_cast<Overwrite*>(context);
        const std::pair<const std::string*, const std::string*> files[] = {{&o->current, &o->otherCurrent},
                                                                           {&o->list, &o->otherList}};
        for (const auto& f : files) {
            QFile file(QString::fromStdString(*f.first));
            if (!file.exists() || !file.open(QIODevice::ReadWrite)) {
                continue;
            }
            if (file.readAll().toStdString() != *f.second) {
                (void)file.resize(0);
                (void)file.seek(0);
                (void)file.write(f.second->data(), static_cast<qint64>(f.second->size()));
                ++o->written;
            }
        }
    };
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        ASSERT_EQ(0u, project->loadWithMemory("song.qzf"));
    }
    // Both backups were written over after the swap put them in place.
    EXPECT_EQ(overwrite.written, 2);
    EXPECT_TRUE(faultsweep::readTree(listFolder).at(MMSFUNC::ProjectFolders::kListBackupFileName) == otherList);
    EXPECT_TRUE(saved == images()) << "the memory is not the one the project carries";
    EXPECT_EQ(slot(), "saved.qzs");
}

// What a load relies on is on the disk first: every file it puts in place
// is flushed, and so is every folder holding it, before the intent record
// that the swap relies on (each on its own, or all at once by a flush of
// their file system); every live folder that received files is flushed
// after the swap and before the swap is marked done.
TEST_F(ProjectSweepTest, LoadFlushesFilesAndFoldersBeforeItReliesOnThem)
{
    dataAndMemory("saved", -500);
    freshProject();
    ASSERT_EQ(0u, project->save("song.qzf", "", "", nullptr, nullptr, 0, 0));
    dataAndMemory("live", -100);
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_FLUSH | FSW_STEP_RENAME;
    plan.pathPrefix = data;
    plan.record = true;
    {
        FswFaultScope scope(&plan);
        freshProject();
        ASSERT_EQ(0u, project->load("song.qzf", nullptr, nullptr, nullptr, 0));
    }
    struct Step {
        std::string kind;
        std::string from;
        std::string to;
    };
    std::vector<Step> steps;
    {
        std::lock_guard<std::mutex> guard(plan.logLock);
        for (const std::string& line : plan.log) {
            const std::size_t kindAt = line.find(' ') + 1;
            const std::size_t pathAt = line.find(' ', kindAt) + 1;
            const std::size_t arrow = line.find(" -> ", pathAt);
            steps.push_back({line.substr(kindAt, pathAt - kindAt - 1),
                             line.substr(pathAt, arrow == std::string::npos ? std::string::npos : arrow - pathAt),
                             arrow == std::string::npos ? std::string() : line.substr(arrow + 4)});
        }
    }
    const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    const auto isRecord = [](const Step& st) {
        return st.kind == "rename" && st.to.size() >= std::strlen(MMSFUNC::ProjectFile::kLoadRecordName) &&
               st.to.compare(st.to.size() - std::strlen(MMSFUNC::ProjectFile::kLoadRecordName), std::string::npos,
                             MMSFUNC::ProjectFile::kLoadRecordName) == 0;
    };
    std::vector<std::size_t> records;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (isRecord(steps[i])) {
            records.push_back(i);
        }
    }
    ASSERT_EQ(records.size(), 2u) << plan.logText();  // the swap, then its end
    const auto flushedBetween = [&](const std::string& path, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (steps[i].kind == "flush" && steps[i].from == path) {
                return true;
            }
            // The file system of a folder holding it (the staging folder).
            if (steps[i].kind == "flushfs" && path.compare(0, steps[i].from.size() + 1, steps[i].from + "/") == 0) {
                return true;
            }
        }
        return false;
    };
    std::size_t placed = 0;
    for (std::size_t i = records[0] + 1; i < records[1]; ++i) {
        const Step& st = steps[i];
        if (st.kind != "rename" || st.from.find("/.projectStaging-") == std::string::npos ||
            st.to.find("/.projectStaging-") != std::string::npos) {
            continue;  // a live file stepping aside
        }
        ++placed;
        SCOPED_TRACE(st.from);
        // The staged file reached its name (a rename inside the staging
        // folder) before its folder was flushed; the file itself was flushed
        // before the record.
        std::size_t named = records[0];
        for (std::size_t k = 0; k < records[0]; ++k) {
            if (steps[k].kind == "rename" && steps[k].to == st.from) {
                named = k;
            }
        }
        ASSERT_LT(named, records[0]);
        EXPECT_TRUE(flushedBetween(st.from, 0, records[0]));
        EXPECT_TRUE(flushedBetween(folderOf(st.from), named + 1, records[0]));
        // Its live folder after the last move, before the end is marked.
        std::size_t lastMove = i;
        for (std::size_t k = i; k < records[1]; ++k) {
            if (steps[k].kind == "rename") {
                lastMove = k;
            }
        }
        EXPECT_TRUE(flushedBetween(folderOf(st.to), lastMove + 1, records[1]));
    }
    EXPECT_GE(placed, MMSFUNC::ProjectFolders::makeFolderMap().size() - 1) << plan.logText();
}

// A project whose backup is damaged is refused by a load with memory before
// any folder changes; an abort raised while the last stored file is
// extracted stops the load before the swap.
TEST_F(ProjectSweepTest, DamagedBackupAndLateAbortChangeNothing)
{
    dataAndMemory("saved", -500);
    ASSERT_TRUE(writeText(data + "/Current/" + MMSFUNC::ProjectFolders::kBackupFileName, "damaged"));
    freshProject();
    ASSERT_EQ(0u, project->save("song.qzf", "", "", nullptr, nullptr, 0, 0));
    dataAndMemory("live", -100);
    const faultsweep::Tree before = faultsweep::readTree(op.root);
    const std::vector<std::string> memory = images();
    freshProject();
    EXPECT_EQ(0x80000000u, project->loadWithMemory("song.qzf"));
    EXPECT_EQ(before, faultsweep::readTree(op.root));
    EXPECT_EQ(memory, images());

    struct LateAbort : FILECACHE::IMBDFObserver {
        FILECACHE::AbortFlag* flag = nullptr;
        void onProgress(int, std::uint32_t current, std::uint32_t total, const char*, const char*, bool) override
        {
            if (total > 0 && current + 1 == total) {
                flag->store(1);
            }
        }
        void onError(int, const char*, HResult) override {}
    } late;
    FILECACHE::AbortFlag abort{0};
    late.flag = &abort;
    freshProject();
    EXPECT_EQ(0x80000000u, project->load("song.qzf", &abort, &late, nullptr, 0));
    EXPECT_EQ(1, abort.load());
    EXPECT_EQ(before, faultsweep::readTree(op.root));
}

// A load killed half-way through its folder swap is undone at the next
// start from its intent record; stale staging folders and temporary save
// files go.
TEST_F(ProjectSweepTest, StartUpUndoesAnInterruptedSwap)
{
    dataAndMemory("saved", -500);
    freshProject();
    ASSERT_EQ(0u, project->save("song.qzf", "", "", nullptr, nullptr, 0, 0));
    dataAndMemory("live", -100);
    const faultsweep::Tree before = faultsweep::readTree(op.root);
    // Every swap length: the k-th folder move is the last that happens.
    fsw_faultPlan counting;
    counting.kinds = FSW_STEP_RENAME;
    counting.pathPrefix = data;
    {
        FswFaultScope scope(&counting);
        freshProject();
        ASSERT_EQ(0u, project->load("song.qzf", nullptr, nullptr, nullptr, 0));
    }
    const faultsweep::Tree after = faultsweep::readTree(op.root);
    const std::uint32_t renames = counting.steps.load();
    ASSERT_GT(renames, 4u);
    for (std::uint32_t k = 1; k <= renames; ++k) {
        SCOPED_TRACE(k);
        dataAndMemory("live", -100);
        (void)QFile::remove(QString::fromStdString(data + "/" + MMSFUNC::ProjectFile::kLoadRecordName));
        ASSERT_EQ(before, faultsweep::readTree(op.root));
        // Every rename from the k-th on fails, as if the process had died
        // there: no roll-back can run either.
        fsw_faultPlan dying;
        dying.kinds = FSW_STEP_RENAME | FSW_STEP_DELETE | FSW_STEP_DIRECTORY;
        dying.pathPrefix = data;
        dying.failAt = k;
        dying.failAfter = true;
        {
            FswFaultScope scope(&dying);
            freshProject();
            (void)project->load("song.qzf", nullptr, nullptr, nullptr, 0);
        }
        ASSERT_TRUE(writeText(projects + "/.other.qzf.tmp", "half a save"));
        // A file copy that a crash stopped half-way leaves its temporary.
        ASSERT_TRUE(writeText(data + "/CurrentList/.fsw-copy-AbCdEf", "half a copy"));
        const std::uint32_t found = MMSFUNC::ProjectFile::recoverAtStart(projects);
        EXPECT_NE(0u, found & MMSFUNC::ProjectFile::kSaveDiscarded);
        const faultsweep::Tree now = faultsweep::readTree(op.root);
        EXPECT_TRUE(now == before || now == after);
    }
}

}  // namespace
