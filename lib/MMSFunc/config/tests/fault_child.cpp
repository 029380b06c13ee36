// Child program of scripts/fault/crash-driver.sh: runs one file-changing
// operation on the real QZ6 memory in a folder, and can kill itself with
// SIGKILL at a chosen file step.
//
//   fault_child <operation> <folder> prepare      build the starting state
//   fault_child <operation> <folder> run [step]   start up, run the operation
//                                                 (killed at file step `step`)
//   fault_child <operation> <folder> recover      start up only
//   fault_child <operation> <folder> count        run, print "steps <n>"
//
// Operations: project-save, project-load, backup, scene-store, library-store.
// "Start up" is what the editor does when it opens these objects: it
// finishes or undoes interrupted operations and removes stale files. Unique
// ids and the clock are fixed, so two complete runs write the same bytes.
// Exit status 0 on success, 1 when the operation failed, 2 on bad use.

#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "mmsf_BackupFile.h"
#include "mmsf_Clock.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneList.h"
#include "os_support.h"
#include "zorvan_BackupFunc.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Base of the fixed clock in seconds. main sets it for every mode and run() moves on to
// 1767225660, so what a run stamps differs from what prepare stamped while two runs still agree.
constexpr std::time_t kPrepareTime = 1767225600;
constexpr const char* kSlotsName = "SceneSlots.bup";

// Holds the paths and the memory that every mode shares. work is declared before the paths built
// from it, and that order must stay: members are initialised in declaration order, so a path
// placed above work would read an unconstructed string.
struct Child {
    std::string work;
    std::string data;
    std::string projects;
    std::string backups;
    std::string scenes;
    std::string library;
    // Constructed before the constructor's body runs, so the model, descriptor folder and rules
    // set there come after it. main tests its ok flag before it uses any operation.
    ProjectConfigTest::RealMemory memory;
    std::uint32_t killAt = 0;

    // The settings below are process-wide, not part of this object, which suits a program that
    // builds one Child per process.
    explicit Child(const std::string& folder)
        : work(folder + "/work"), data(work + "/Data"), projects(work + "/Projects"), backups(work + "/Backup"),
          scenes(work + "/SceneList/BankA"), library(work + "/Library/BankA")
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
        MMSFUNC::ProjectFolders::setProductModel("QZ6", 0x56040000u);
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
    }

    // The level marks which state a file came from: prepare writes -1000 or -500, run writes -100.
    bool fader(std::int32_t level)
    {
        return hlib_succeeded(memory.set(0, "InputChannel/Fader/Level", {1, 0, 0, 0}, HVariant(level)));
    }
    // Empties and recreates each mapped folder, then leaves a file named after the tag in each but
    // "Current". With "saved" a folder holds saved.dat, with "live" it holds live.dat, so the two
    // states differ by file name as well as content. A false return can leave some folders already
    // replaced.
    bool dataFolders(const char* tag)
    {
        for (const auto& folder : MMSFUNC::ProjectFolders::makeFolderMap()) {
            QDir(QString::fromStdString(folder.second)).removeRecursively();
            if (!QDir().mkpath(QString::fromStdString(folder.second))) {
                return false;
            }
            if (folder.first == "Current") {
                continue;
            }
            QFile f(QString::fromStdString(folder.second + "/" + tag + ".dat"));
            if (!f.open(QIODevice::WriteOnly) || f.write(tag) < 0) {
                return false;
            }
        }
        return true;
    }

    // --- start-up of each operation's objects ---
    std::unique_ptr<ZORVAN::ZorvanBackupFunc> openBackup(std::int32_t kind, const char* name)
    {
        std::unique_ptr<ZORVAN::ZorvanBackupFunc> backup(new ZORVAN::ZorvanBackupFunc());
        if (hlib_failed(backup->init(kind, &memory, backups.c_str(), name))) {
            return nullptr;
        }
        return backup;
    }
    // The scene slots come back from their backup (read only: the current
    // file, else the ".old" one), then the bank opens.
    std::unique_ptr<MMSFUNC::SceneList> openScenes()
    {
        // The returned object is dropped at once: it is opened for what init does to the folder,
        // and that has to happen before the slots are read below.
        if (openBackup(2, kSlotsName) == nullptr) {
            return nullptr;
        }
        MMSFUNC::BackupFile slots;
        // The outcome of these reads is not checked, so a fresh folder without any slots file, as
        // in prepare, still goes on to open its bank.
        if (hlib_succeeded(slots.initialize(2, &memory, backups.c_str())) &&
            hlib_failed(slots.readFile(kSlotsName))) {
            (void)slots.readFile((std::string(kSlotsName) + ".old").c_str());
        }
        std::unique_ptr<MMSFUNC::SceneList> list(new MMSFUNC::SceneList());
        if (hlib_failed(list->initialize("BankA", &memory, 0, nullptr, scenes.c_str(), 100, nullptr))) {
            return nullptr;
        }
        return list;
    }
    std::unique_ptr<MMSFUNC::LibraryList> openLibrary()
    {
        std::unique_ptr<MMSFUNC::LibraryList> list(new MMSFUNC::LibraryList());
        if (hlib_failed(list->initialize("BankA", &memory, library.c_str(), 1000, nullptr))) {
            return nullptr;
        }
        return list;
    }

    // The objects opened here are destroyed again straight away, since recover mode needs just the
    // effect of opening them. An unknown operation gives false, so exit status 1 and not 2. For
    // the project operations the status does not tell what the recovery found.
    bool startUp(const std::string& operation)
    {
        if (operation == "project-save" || operation == "project-load") {
            MMSFUNC::ProjectFile::recoverAtStart(projects);
            return true;
        }
        if (operation == "backup") {
            return openBackup(1, "CurrentBackupFile.bup") != nullptr;
        }
        if (operation == "scene-store") {
            return openScenes() != nullptr;
        }
        if (operation == "library-store") {
            return openLibrary() != nullptr;
        }
        return false;
    }

    // Runs without a fault plan, so none of its file steps are counted or can kill the process.
    // The memory's contents end with this process; a later run gets from here just what is on
    // disk.
    bool prepare(const std::string& operation)
    {
        QDir(QString::fromStdString(work)).removeRecursively();
        if (!QDir().mkpath(QString::fromStdString(projects)) || !QDir().mkpath(QString::fromStdString(backups))) {
            return false;
        }
        // The project is saved with the "saved" folders, which are then swapped for "live" ones. A
        // later save therefore replaces a project of different content, and a later load has to
        // bring back folders that differ from those on disk.
        if (operation == "project-save" || operation == "project-load") {
            MMSFUNC::ProjectFile project;
            if (!dataFolders("saved") || !fader(-500) || hlib_failed(project.initialize(&memory, projects.c_str())) ||
                hlib_failed(project.saveWithMemory("song.qzf"))) {
                return false;
            }
            return dataFolders("live");
        }
        if (operation == "backup") {
            std::unique_ptr<ZORVAN::ZorvanBackupFunc> backup = openBackup(1, "CurrentBackupFile.bup");
            // Two backups make two generations: -1000 ends up in ".old" and -500 in the current
            // file. A complete run at -100 then moves -500 to ".old", so each stage of the
            // rotation can be told by its level.
            return backup != nullptr && fader(-1000) && hlib_succeeded(backup->backupMMS()) && fader(-500) &&
                   hlib_succeeded(backup->backupMMS());
        }
        if (operation == "scene-store") {
            std::unique_ptr<MMSFUNC::SceneList> list = openScenes();
            std::unique_ptr<ZORVAN::ZorvanBackupFunc> slots = openBackup(2, kSlotsName);
            // The slots are backed up twice so that the current file and ".old" both name the old
            // scene. The fallback in openScenes() then finds it even if a killed run leaves no
            // readable current file.
            return list != nullptr && slots != nullptr && fader(-500) &&
                   hlib_succeeded(list->store("A01", "Old", "", "", 0, 0, 0, 0)) &&
                   hlib_succeeded(slots->backupMMS()) && hlib_succeeded(slots->backupMMS());
        }
        if (operation == "library-store") {
            std::unique_ptr<MMSFUNC::LibraryList> list = openLibrary();
            MMSFUNC::ListItemHandle stored;
            // The null second argument stores a new item; run() passes a handle there to replace
            // this one.
            return list != nullptr && fader(-500) &&
                   hlib_succeeded(list->storeChannelItem(&stored, nullptr, "CH", 1, "Old", nullptr, nullptr, nullptr, 0));
        }
        return false;
    }

    // Starts up, then runs the operation (the process may die in it).
    bool run(const std::string& operation, fsw_faultPlan* plan)
    {
        MMSFUNC::mmsfSetFixedNow(kPrepareTime + 60);
        if (operation == "project-save") {
            MMSFUNC::ProjectFile::recoverAtStart(projects);
            MMSFUNC::ProjectFile project;
            if (!fader(-100) || hlib_failed(project.initialize(&memory, projects.c_str()))) {
                return false;
            }
            (void)fsw_setUniqueIdSeed(0x5EED0002u);
            // Start-up and the new id seed come before the scope, so step 1 belongs to the save
            // itself and the ids do not depend on how many start-up used. The scope is declared
            // after the project and so is destroyed first, which keeps the project's own clean-up
            // out of the count. The other operations follow the same order.
            FswFaultScope scope(plan);
            return hlib_succeeded(project.saveWithMemory("song.qzf"));
        }
        if (operation == "project-load") {
            MMSFUNC::ProjectFile::recoverAtStart(projects);
            MMSFUNC::ProjectFile project;
            if (hlib_failed(project.initialize(&memory, projects.c_str()))) {
                return false;
            }
            (void)fsw_setUniqueIdSeed(0x5EED0002u);
            FswFaultScope scope(plan);
            return hlib_succeeded(project.loadWithMemory("song.qzf"));
        }
        if (operation == "backup") {
            std::unique_ptr<ZORVAN::ZorvanBackupFunc> backup = openBackup(1, "CurrentBackupFile.bup");
            if (backup == nullptr || !fader(-100)) {
                return false;
            }
            (void)fsw_setUniqueIdSeed(0x5EED0002u);
            FswFaultScope scope(plan);
            return hlib_succeeded(backup->backupMMS());
        }
        if (operation == "scene-store") {
            std::unique_ptr<MMSFUNC::SceneList> list = openScenes();
            std::unique_ptr<ZORVAN::ZorvanBackupFunc> slots = openBackup(2, kSlotsName);
            if (list == nullptr || slots == nullptr || !fader(-100)) {
                return false;
            }
            (void)fsw_setUniqueIdSeed(0x5EED0002u);
            // One scope spans both calls, so step numbers run on from the store into the slots
            // backup and a kill can fall between the two. If the store fails, the backup is
            // skipped.
            FswFaultScope scope(plan);
            // The store, then the backup of the slots that names the new file.
            return hlib_succeeded(list->store("A01", "New", "", "", 0, 0, 0, 0)) &&
                   hlib_succeeded(slots->backupMMS());
        }
        if (operation == "library-store") {
            std::unique_ptr<MMSFUNC::LibraryList> list = openLibrary();
            // Needs exactly the one item that prepare stored: index 0 is taken as the item to
            // replace. An empty or fuller bank fails here, before any step is counted.
            if (list == nullptr || list->getCount() != 1 || !fader(-100)) {
                return false;
            }
            const MMSFUNC::ListItemHandle old = list->getHandleByIndex(0);
            MMSFUNC::ListItemHandle stored;
            (void)fsw_setUniqueIdSeed(0x5EED0002u);
            FswFaultScope scope(plan);
            return hlib_succeeded(list->storeChannelItem(&stored, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0));
        }
        return false;
    }
};

// SIGKILL cannot be caught, so no destructor or exit handler runs and the files stay as they are
// at that moment. The parent sees death by signal, which a shell reports as 137 (128 + 9),
// distinct from statuses 0, 1 and 2.
void killAtStep(void* context, std::uint32_t step, unsigned, const char*)
{
    if (step == *static_cast<std::uint32_t*>(context)) {
        std::raise(SIGKILL);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <operation> <folder> prepare|run [step]|recover|count\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    const std::string folder = argv[2];
    const std::string mode = argv[3];
    (void)os_init();
    Child child(folder);
    if (!child.memory.ok) {
        std::fprintf(stderr, "definitions not loaded\n");
        return 2;
    }
    (void)fsw_setUniqueIdSeed(0x5EED0001u);
    MMSFUNC::mmsfSetFixedNow(kPrepareTime);
    bool ok = false;
    if (mode == "prepare") {
        ok = child.prepare(operation);
    } else if (mode == "recover") {
        ok = child.startUp(operation);
    } else if (mode == "run" || mode == "count") {
        fsw_faultPlan plan;
        plan.pathPrefix = child.work;
        // A missing, zero or non-numeric step becomes 0, which installs no callback and lets the
        // operation finish. So does a step beyond the last one, since the callback then never
        // matches.
        std::uint32_t step = argc > 4 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 0;
        if (step != 0) {
            plan.onStep = killAtStep;
            // The plan keeps a pointer to this local, which has to outlive child.run(); both are
            // in the same block.
            plan.context = &step;
        }
        ok = child.run(operation, &plan);
        // Printed even when the operation failed, so the count stands for a complete run only if
        // the exit status is 0. A step given along with count still kills the process, and then
        // nothing is printed.
        if (mode == "count") {
            std::printf("steps %u\n", plan.steps.load());
        }
    } else {
        return 2;
    }
    (void)os_exit();
    return ok ? 0 : 1;
}
