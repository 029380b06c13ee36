// Child program of scripts/fault/crash-driver.sh: runs one file-changing
// operation of the editor through its start (the one recovery the editor's
// start runs first, MMSFUNC::recoverAtStartForQZ, then the device-control
// thread: the editor's core with its backups and lists, its commands, its
// shutdown) on the real QZ6 memory in a folder, and can die by SIGKILL at a
// chosen file step of the operation or a chosen time after it began.
//
//   devctrl_crash_child <operation> <folder> prepare        build the starting state
//   devctrl_crash_child <operation> <folder> run            start up, run, shut down
//   devctrl_crash_child <operation> <folder> run step <n>   ... killed at file step n
//   devctrl_crash_child <operation> <folder> run after <us> ... killed <us> after it began
//   devctrl_crash_child <operation> <folder> run record <store>
//                                                           ... its file steps below the folder
//                                                           recorded: what a power cut before
//                                                           each leaves (fsw_power_cut.h) kept
//                                                           in <store>
//   devctrl_crash_child <operation> <folder> recover-each <store>
//                                                           each tree of the recording through
//                                                           the start's recovery
//                                                           (fsw_power_cut_driver.h)
//   devctrl_crash_child <operation> <folder> count          run; print "steps <n>" and "micros <t>"
//   devctrl_crash_child <operation> <folder> trace          run; print each file step of the
//                                                           operation ("<n> <kind> <path>[ -> <other>]")
//   devctrl_crash_child <operation> <folder> state          start up as the editor does after a
//                                                           crash, print "state <digest>", shut down
//   devctrl_crash_child <operation> <folder> state detail [run]
//                                                           the same, each line of the state printed
//                                                           first; with "run", the operation then runs
//                                                           in that start (fsw_power_cut_driver.h)
// "run record" prints the state of its start, as "state detail" does,
// before the operation.
//
// Operations: project-save, project-load, project-load-memory,
// selective-load, selective-load-over-item (the project's library item over
// a live one of the same name with other bytes), project-store-as, backup,
// scene-store, library-store, library-move, archive-unpack (the debug
// console's "unpack" over files of the user's); project-save-strays and
// project-load-strays are project-save and project-load with entries in the
// banks that no project can hold (names that are not plain, a subfolder, a
// file of another kind); library-store-unsettled and archive-unpack-unsettled
// are library-store and archive-unpack over a record an earlier crash left
// that no start can settle (a library store's cut in its last line, with
// the user's item it kept; an unpack's that cannot be read): the start that
// sets it aside runs inside the operation, so its steps are kill points too.
// selective-load-second-editor and library-store-second-editor are
// selective-load and library-store where "recover-each" first starts a
// second editor whole on each state (its recovery, then its core with its
// backups and the banks' sweeps) while the operation still runs in the
// first (its record's lock held, as that editor holds it), then the first
// editor's power goes and the start's recovery runs as for the others:
// the second editor must leave everything of the live operation to it.
// selective-load-damaged, scene-store-damaged and library-store-damaged are
// selective-load, scene-store and library-store over bank files cut to 60 %
// of their bytes once their state is prepared (the live scenes A01 and A02,
// the scene A01, the library item): each damaged file the operation
// replaces goes into "Recovery/<time> <operation>" with its Read me, or
// stays in its place. selective-load-over-item-damaged is
// selective-load-over-item over the live library items cut so, loaded with
// the project's items overriding the live ones of their names.
//
// Only <folder>/work is the user's state: the data folder ("user") and the
// project folder ("storage"). The settings file and the system data are
// written beside it at every call, so a copied folder runs where it lies.
// The state digest covers the memory that the backups carry (every field of
// a backup kind, as restored at the start) and every file of the work folder
// but the backup files themselves (each start writes them again; what they
// hold is the memory), and for each scene place whose slot names a file,
// whether that file is there ("value place:A01 taken", or "empty": a place
// that lost its file). Unique ids and the clock are fixed during the
// operation, so two complete runs write the same bytes. Exit status 0 on
// success, 1 when the operation failed, 2 on bad use.

#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProgressReceiver.h"
#include "ZorvanSceneListFacade.h"

#include "devctrl_test_support.h"

#include "dbgc_fileCommand.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_lock.h"
#include "fsw_power_cut.h"
#include "fsw_power_cut_driver.h"
#include "mms_Field.h"
#include "mmsf_Clock.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FileSwap.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "fcache_AsideJournal.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecoveryForQZ.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::time_t kCrashTime = 1767225600;  // 2026-01-01 00:00:00 UTC
constexpr std::uint64_t kCrashPrepareSeed = 0x5EED0001u;
constexpr std::uint64_t kCrashRunSeed = 0x5EED0002u;
constexpr std::uint64_t kCrashSecondEditorSeed = 0x5EED0003u;

// The product set-up of the folder: settings file and system data beside
// the work folder, the user data and the project folder inside it.
struct CrashSetup {
    std::string folder;
    std::string work;
    bool ok = false;

    explicit CrashSetup(const std::string& where)
        : folder(QDir(QString::fromStdString(where)).absolutePath().toStdString()), work(folder + "/work")
    {
        const std::string system = folder + "/sys";
        QDir(QString::fromStdString(system)).removeRecursively();
        (void)QDir().mkpath(QString::fromStdString(system));
        (void)QFile::link(QString::fromStdString(zvDescriptorDir("QZ6")), QString::fromStdString(system + "/Descriptor"));
        const std::string factory = system + "/FactoryPreset";
        for (const char* sub : {"/SceneList/BankA/.keep", "/SceneList/BankB/.keep", "/Library/BankA/.keep",
                                "/Library/BankB/.keep", "/UserAccount/.keep", "/Current/.keep", "/CurrentList/.keep",
                                "/CurrentUnloadable/.keep", "/System/.keep"}) {
            dctest::writeFile(factory + sub, "");
        }
        (void)QDir().mkpath(QString::fromStdString(work + "/storage"));
        dctest::writeFile(folder + "/SystemSetting.ini", "[ProductInfo]\nApplicationType=EDITOR\n[Setting]\nSystemDataPath=" +
                                                             system + "\nUserDataPath=" + work +
                                                             "/user\nStoragePath=" + work +
                                                             "/storage\nEtherPort=zvnoif0\n");
        dctest::writeFile(folder + "/QZ.model", "QZ6");
        // The selective loader stages below the temporary folder: kept here.
        (void)QDir().mkpath(QString::fromStdString(folder + "/tmp"));
        (void)setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
        ok = chdir(folder.c_str()) == 0;
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        ok = ok && !hlib_failed(product.load());
        (void)product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    std::string user(const std::string& sub) const { return work + "/user" + sub; }
    std::string storage(const std::string& sub) const { return work + "/storage" + sub; }
};

// The finishing reports of project saves and loads.
class CrashProgress : public ZORVAN::IProgressReceiver {
public:
    std::int32_t onSaveLoadProgress(ZORVAN::SaveLoadProgress progress) override
    {
        if (progress.stopped) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_results.push_back(progress.result);
            }
            m_changed.notify_all();
        }
        return 0;
    }
    std::int32_t onLoadPreCheck(MMSFUNC::LoadPreCheckResult) override { return 0; }
    // Waits (bounded) for the next finishing report; true when it is a success.
    bool waitForEnd(std::size_t seen)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_results.size() > seen; })) {
            return false;
        }
        return m_results[seen] == 0;
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_results.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::int32_t> m_results;
};

std::atomic<std::uint32_t> g_crashKillStep{0};

void crashKillAtStep(void*, std::uint32_t step, unsigned, const char*)
{
    if (step == g_crashKillStep.load()) {
        std::raise(SIGKILL);
    }
}

bool crashRoundTrip(dctest::CoreRun& core)
{
    static std::uint32_t serial = 0;
    const std::string reason = "crash" + std::to_string(++serial);
    if (hlib_failed(dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "None"}, {"Reason", reason}}))) {
        return false;
    }
    return core.system.gui.waitFor([&](const dctest::Received& r) { return r.get("Reason") == "s:" + reason; });
}

bool crashFader(std::int32_t level)
{
    return !hlib_failed(dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(level), {0, 0}));
}

void crashMarkLibraries(const CrashSetup& setup, const std::string& tag)
{
    for (const char* bank : {"/Library/BankA/", "/Library/BankB/"}) {
        for (const QString& old : QDir(QString::fromStdString(setup.user(bank))).entryList({"*.qzp"}, QDir::Files)) {
            (void)QFile::remove(QString::fromStdString(setup.user(bank)) + old);
        }
        dctest::writeFile(setup.user(bank) + tag + ".qzp", tag);
    }
}

bool crashWaitForConnect(dctest::CoreRun& core, std::size_t before)
{
    return dctest::waitUntil([&] { return core.system.sync.named("Connect").size() > before; },
                             std::chrono::milliseconds(60000));
}

bool crashSave(dctest::CoreRun& core, CrashProgress& progress, const char* name, const char* replaced)
{
    ZORVAN::ZorvanFileListFacade files;
    const std::size_t seen = progress.count();
    return !hlib_failed(files.saveProject(nullptr, name, "", replaced)) && progress.waitForEnd(seen) &&
           crashRoundTrip(core);
}

bool crashLoad(dctest::CoreRun& core, CrashProgress& progress, const MMSFUNC::LoadItemSelector* selector)
{
    ZORVAN::ZorvanFileListFacade files;
    if (!dctest::waitUntil([&] { return files.getFileList()->getHandleByName("Song.qzf").isValid(); })) {
        return false;
    }
    const std::size_t connects = core.system.sync.named("Connect").size();
    const std::size_t seen = progress.count();
    return !hlib_failed(files.loadProject(nullptr, "Song.qzf", selector)) && progress.waitForEnd(seen) &&
           crashWaitForConnect(core, connects) && crashRoundTrip(core);
}

// The state a load starts from: the project "Song" holds fader -500, the
// libraries marked "saved" and scene A01; the live state fader -100, the
// libraries marked "live" and scenes A01 and A02.
bool crashPrepareLoad(const CrashSetup& setup, dctest::CoreRun& core, CrashProgress& progress)
{
    ZORVAN::ZorvanSceneListFacade scenes;
    if (!crashFader(-500)) {
        return false;
    }
    crashMarkLibraries(setup, "saved");
    if (hlib_failed(scenes.getSceneList(0)->store("A01", "Saved", "", "", 0, 0, 0, 0)) ||
        !crashSave(core, progress, "Song", nullptr) || !crashFader(-100)) {
        return false;
    }
    crashMarkLibraries(setup, "live");
    return !hlib_failed(scenes.getSceneList(0)->store("A02", "Live", "", "", 0, 0, 0, 0)) && crashRoundTrip(core);
}

// Entries of the banks that no project can hold: they take no part in a
// save or a load.
void crashPutStrayEntries(const CrashSetup& setup)
{
    dctest::writeFile(setup.user("/Library/BankA/back\\slash.qzp"), "not plain");
    dctest::writeFile(setup.user("/SceneList/BankB/odd\\name.qzs"), "not plain either");
    dctest::writeFile(setup.user("/Library/BankB/Sub/inner.qzp"), "in a subfolder");
    dctest::writeFile(setup.user("/SceneList/BankA/notes.txt"), "of another kind");
}

// The operation an operation with stray entries, an unsettled record or a
// second editor runs.
std::string crashPlainOperation(const std::string& operation)
{
    for (const std::string suffix : {"-strays", "-unsettled", "-second-editor", "-damaged"}) {
        if (operation.size() > suffix.size() &&
            operation.compare(operation.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return operation.substr(0, operation.size() - suffix.size());
        }
    }
    return operation;
}

bool crashIsUnsettled(const std::string& operation)
{
    return operation.size() > 10 && operation.compare(operation.size() - 10, 10, "-unsettled") == 0;
}

bool crashIsDamaged(const std::string& operation)
{
    const std::string suffix = "-damaged";
    return operation.size() > suffix.size() &&
           operation.compare(operation.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts the bank files the damaged operations replace to 60 % of their bytes
// (as a power cut or a full disk leaves a file), once the prepared state is
// written and the core is down.
void crashDamageBankFiles(const std::string& operation, const CrashSetup& setup)
{
    const std::string plain = crashPlainOperation(operation);
    const bool library = plain == "library-store" || plain == "selective-load-over-item";
    const QDir bank(QString::fromStdString(setup.user(library ? "/Library/BankA" : "/SceneList/BankA")));
    for (const QString& name : bank.entryList({library ? QStringLiteral("*.qzp") : QStringLiteral("*.qzs")},
                                              QDir::Files)) {
        QFile file(bank.filePath(name));
        if (!file.open(QIODevice::ReadWrite)) {
            continue;
        }
        const qint64 size = file.size();
        (void)file.resize(size * 6 / 10);
        (void)file.flush();
        (void)::fsync(file.handle());
    }
}

bool crashIsSecondEditor(const std::string& operation)
{
    const std::string suffix = "-second-editor";
    return operation.size() > suffix.size() &&
           operation.compare(operation.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The record whose lock the operation holds while it runs.
std::string crashLiveRecord(const std::string& operation, const CrashSetup& setup)
{
    return MMSFUNC::dataRecordPath(setup.user(""), crashPlainOperation(operation) == "library-store"
                                                       ? MMSFUNC::kRecordLibraryStore
                                                       : MMSFUNC::kRecordSelectiveLoad);
}

// Whether the operation is half done in the folder: its record stands, or a
// file it keeps or stages (an aside name, a copy not yet in place, a
// store's staging folder) lies in a data folder. (After the start's
// recovery nothing is: a second run of the recovery starts no second
// editor.)
bool crashOperationInFlight(const std::string& operation, const CrashSetup& setup)
{
    if (QFileInfo::exists(QString::fromStdString(crashLiveRecord(operation, setup)))) {
        return true;
    }
    for (const char* sub : {"/SceneList/BankA", "/SceneList/BankB", "/Library/BankA", "/Library/BankB", "/Current",
                            "/CurrentList"}) {
        const QDir folder(QString::fromStdString(setup.user(sub)));
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const std::string entry = name.toStdString();
            if (FILECACHE::isAsideName(entry) || name.endsWith(QLatin1String(".part")) ||
                name == QLatin1String(".memory.staged")) {
                return true;
            }
        }
    }
    return false;
}

// A second editor started whole on the folder while the operation runs on
// in the first (its record's lock held through a file of its own, as
// another process holds it), then the first editor's power goes (the lock
// with it; its file stays).
void crashSecondEditorStart(const std::string& operation, const CrashSetup& setup)
{
    // (its backups get the same ids each time: a recovery run twice over
    // one state leaves the same bytes)
    (void)fsw_setUniqueIdSeed(kCrashSecondEditorSeed);
    fsw_lock* live = nullptr;
    (void)fsw_lockFile(&live, MMSFUNC::FileSwap::lockPathOf(crashLiveRecord(operation, setup)).c_str(), true);
    (void)MMSFUNC::recoverAtStartForQZ();
    {
        dctest::CoreRun second;
        if (!hlib_failed(second.start())) {
            (void)second.stop();
        }
    }
    fsw_unlockFile(live, false);
    (void)fsw_setUniqueIdSeed(0);
}

// A record an earlier crash left that no start can settle, with the user's
// file it kept (its time fixed: the set-aside folder is named after it).
void crashPutUnsettledRecord(const std::string& operation, const CrashSetup& setup)
{
    std::string record;
    if (operation == "library-store") {
        // (in the bank the store does not write to: the store is the plain one)
        const std::string item = setup.user("/Library/BankB/Lost.qzp");
        const std::string kept = setup.user("/Library/BankB/Lost.qzp.0123456789abcdef.replaced");
        dctest::writeFile(item, "the project's Lost");
        dctest::writeFile(kept, "the user's Lost");
        record = setup.user(std::string("/") + MMSFUNC::ProjectFolders::kLibraryStoreRecordName);
        dctest::writeFile(record, "SWAP 2\nfile " + FILECACHE::encodeRecordPath(item + ".part") + " " +
                                      FILECACHE::encodeRecordPath(item) + " 0 0 1 0 0 - " +
                                      FILECACHE::encodeRecordPath(kept) + " -\nen");
    } else {
        const std::string records = setup.user("/.extractions");
        (void)QDir().mkpath(QString::fromStdString(records));
        (void)::chmod(records.c_str(), 0700);
        dctest::writeFile(setup.user("/Library/BankB/Lost.qzp.fedcba9876543210.replaced"), "the user's Lost");
        record = records + "/AbCdEfGhIjKl.unpack";
        dctest::writeFile(record, "zorvan-archive-unpack 1\nnot a record\n");
    }
    const struct timeval times[2] = {{kCrashTime, 0}, {kCrashTime, 0}};
    (void)::utimes(record.c_str(), times);
}

bool crashPrepareOperation(const std::string& operation, const CrashSetup& setup, dctest::CoreRun& core,
                           CrashProgress& progress)
{
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanLibraryListFacade libraries;
    MMSFUNC::ListItemHandle stored;
    if (operation == "project-save" || operation == "project-store-as") {
        return crashFader(-500) && crashSave(core, progress, "Song", nullptr) && crashFader(-100) &&
               crashRoundTrip(core);
    }
    if (operation == "project-load" || operation == "project-load-memory" || operation == "selective-load") {
        return crashPrepareLoad(setup, core, progress);
    }
    if (operation == "selective-load-over-item") {
        // The live bank holds an item of the project's name, other bytes.
        if (!crashPrepareLoad(setup, core, progress)) {
            return false;
        }
        dctest::writeFile(setup.user("/Library/BankA/saved.qzp"), "the user's own saved.qzp");
        return crashRoundTrip(core);
    }
    if (operation == "archive-unpack") {
        // A packed folder, and the user's folder it is unpacked over.
        dctest::writeFile(setup.storage("/Packed/top.txt"), "the archive's top");
        dctest::writeFile(setup.storage("/Packed/sub/a.txt"), "the archive's a");
        dctest::writeFile(setup.storage("/Packed/new/b.txt"), "the archive's b");
        const std::string packed = setup.storage("/Packed");
        const std::string storage = setup.storage("");
        const char* pack[] = {"pack", storage.c_str(), "Show.arc", packed.c_str(), "V100"};
        if (hlib_failed(dbgc_fileCommand(5, pack))) {
            return false;
        }
        dctest::writeFile(setup.storage("/Unpacked/top.txt"), "the user's top");
        dctest::writeFile(setup.storage("/Unpacked/sub/a.txt"), "the user's a");
        dctest::writeFile(setup.storage("/Unpacked/kept.txt"), "the user's own");
        return true;
    }
    if (operation == "backup") {
        return crashFader(-500) && crashRoundTrip(core);
    }
    if (operation == "scene-store") {
        return crashFader(-500) && !hlib_failed(scenes.getSceneList(0)->store("A01", "Old", "", "", 0, 0, 0, 0)) &&
               crashRoundTrip(core);
    }
    if (operation == "library-store" || operation == "library-move") {
        return crashFader(-500) &&
               !hlib_failed(libraries.getLibraryList(0)->storeChannelItem(&stored, nullptr, "CH", 1, "Old", nullptr,
                                                                         nullptr, nullptr, 0)) &&
               crashRoundTrip(core);
    }
    return false;
}

bool crashPrepare(const std::string& named, const CrashSetup& setup, dctest::CoreRun& core, CrashProgress& progress)
{
    const std::string operation = crashPlainOperation(named);
    if (crashIsUnsettled(named)     ? operation != "library-store" && operation != "archive-unpack"
        : crashIsSecondEditor(named) ? operation != "library-store" && operation != "selective-load"
        : crashIsDamaged(named)      ? operation != "library-store" && operation != "selective-load" &&
                                      operation != "scene-store" && operation != "selective-load-over-item"
                                     : operation != named && operation != "project-save" && operation != "project-load") {
        return false;
    }
    if (!crashPrepareOperation(operation, setup, core, progress)) {
        return false;
    }
    if (crashIsUnsettled(named)) {
        if (!crashRoundTrip(core)) {
            return false;
        }
        crashPutUnsettledRecord(operation, setup);
        return true;
    }
    if (operation != named && !crashIsSecondEditor(named) && !crashIsDamaged(named)) {
        crashPutStrayEntries(setup);
    }
    return crashRoundTrip(core);
}

// Anything the operation needs before it begins (not part of it).
bool crashBefore(const std::string& operation, dctest::CoreRun& core)
{
    if (operation == "backup") {
        return crashFader(-100) && crashRoundTrip(core);
    }
    return true;
}

// The operation itself; the kill points lie in here.
bool crashOperation(const std::string& named, const CrashSetup& setup, dctest::CoreRun& core,
                    CrashProgress& progress)
{
    const std::string operation = crashPlainOperation(named);
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanLibraryListFacade libraries;
    ZORVAN::ZorvanFileListFacade files;
    if (operation == "project-save") {
        return crashSave(core, progress, "Song", "Song.qzf");
    }
    if (operation == "project-store-as") {
        return crashSave(core, progress, "Other", "Song.qzf");
    }
    if (operation == "project-load") {
        return crashLoad(core, progress, nullptr);
    }
    if (operation == "selective-load" || operation == "selective-load-over-item") {
        MMSFUNC::LoadItemSelectorForQZ selector;
        // Over damaged items the project's item takes the place of the live
        // one of its name.
        const bool overrides = operation == "selective-load-over-item" && crashIsDamaged(named);
        return !hlib_failed(selector.setItem(MMSFUNC::LoadItemSelectorForQZ::kSceneBankA, 1)) &&
               !hlib_failed(selector.setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA, 1)) &&
               (!overrides || !hlib_failed(selector.setOverrides(1))) && crashLoad(core, progress, &selector);
    }
    if (operation == "project-load-memory") {
        // The project list's own load (the list's thread, here this one).
        MMSFUNC::ExclusiveFileList* list = files.getFileList();
        if (!dctest::waitUntil([&] { return list->getHandleByName("Song.qzf").isValid(); })) {
            return false;
        }
        return !hlib_failed(list->loadProject(list->getHandleByName("Song.qzf"), 0)) && crashRoundTrip(core);
    }
    if (operation == "backup") {
        return !hlib_failed(core.stop());
    }
    if (operation == "scene-store") {
        // The slots reach the disk with the list backup, at the latest when
        // the core shuts down: that belongs to the store.
        return !hlib_failed(scenes.getSceneList(0)->store("A01", "New", "", "", 0, 0, 0, 0)) && crashRoundTrip(core) &&
               !hlib_failed(core.stop());
    }
    if (operation == "library-store") {
        ZORVAN::ZorvanLibraryList* list = libraries.getLibraryList(0);
        const MMSFUNC::ListItemHandle old = list->getHandleByIndex(0);
        MMSFUNC::ListItemHandle stored;
        return old.isValid() &&
               !hlib_failed(list->storeChannelItem(&stored, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0)) &&
               crashRoundTrip(core);
    }
    if (operation == "archive-unpack") {
        const std::string storage = setup.storage("");
        const std::string into = setup.storage("/Unpacked");
        const char* unpack[] = {"unpack", storage.c_str(), "Show.arc", into.c_str()};
        return !hlib_failed(dbgc_fileCommand(4, unpack));
    }
    if (operation == "library-move") {
        ZORVAN::ZorvanLibraryList* from = libraries.getLibraryList(0);
        const MMSFUNC::ListItemHandle item = from->getHandleByIndex(0);
        MMSFUNC::ListItemHandle moved;
        return item.isValid() &&
               !hlib_failed(libraries.getLibraryList(1)->copyItemFrom(from, item, &moved, true)) &&
               crashRoundTrip(core);
    }
    return false;
}

std::string crashHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The memory the backups carry and every file of the work folder but the
// backup files; one line each (printed with "detail").
std::vector<std::string> crashState(const CrashSetup& setup)
{
    std::vector<std::string> lines;
    MMSFUNC::FieldCollectionForQZ fields;
    for (std::uint32_t i = 0; i < fields.getCount(); ++i) {
        const MMSFUNC::FieldInfo* info = fields.getFieldInfo(i);
        MMS::Field* field = fields.getField(i);
        if (info == nullptr || info->backupKind < 1 || info->backupKind > 4 || field == nullptr) {
            continue;
        }
        std::uint32_t size = 0;
        QByteArray image;
        if (!hlib_failed(field->getImageSizeByPath(&size, nullptr, nullptr, 0, true)) && size != 0) {
            image.resize(static_cast<int>(size));
            std::uint32_t written = 0;
            if (hlib_failed(field->exportImageByPath(image.data(), &written, size, nullptr, nullptr, 0, nullptr, 0,
                                                     true, false, 0, 0, false, nullptr))) {
                image = "<export failed>";
            } else {
                image.resize(static_cast<int>(written));
            }
        }
        lines.push_back(std::string("memory ") + (info->name != nullptr ? info->name : "?") + " " + crashHash(image));
    }
    // Single values named for a closer look ("field:path,..." in ZV_CRASH_VALUES).
    const QString named = QString::fromUtf8(std::getenv("ZV_CRASH_VALUES") != nullptr ? std::getenv("ZV_CRASH_VALUES")
                                                                                       : "");
    for (const QString& entry : named.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(':');
        if (parts.size() == 2) {
            const HVariant v = dctest::readValue(parts[0].toUInt(), parts[1].toUtf8().constData());
            lines.push_back("value " + entry.toStdString() + " " +
                            (v.toString() != nullptr ? std::string(v.toString()) : std::to_string(v.toInt())));
        }
    }
    // Each scene place whose slot names a file: is its file there?
    for (std::int32_t bank = 0; bank < 2; ++bank) {
        const std::string folder = setup.user(bank == 0 ? "/SceneList/BankA/" : "/SceneList/BankB/");
        for (std::int32_t number = 0; number < 100; ++number) {
            const HVariant name = dctest::readValue(10, "Bank/Info/FileName", {bank, number});
            if (name.toString() == nullptr || name.toString()[0] == '\0') {
                continue;
            }
            char place[16];
            (void)std::snprintf(place, sizeof place, "%c%02d", bank == 0 ? 'A' : 'B', static_cast<int>(number));
            lines.push_back(std::string("value place:") + place + " " +
                            (QFileInfo::exists(QString::fromStdString(folder + name.toString())) ? "taken" : "empty"));
        }
    }
    const QDir base(QString::fromStdString(setup.work));
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    std::vector<std::string> files;
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string relative = base.relativeFilePath(path).toStdString();
        if (relative.find(".bup") != std::string::npos) {
            continue;
        }
        if (it.fileInfo().isDir()) {
            files.push_back("folder " + relative);
            continue;
        }
        QFile file(path);
        files.push_back("file " + relative + " " +
                        (file.open(QIODevice::ReadOnly) ? crashHash(file.readAll()) : std::string("<unreadable>")));
    }
    std::sort(files.begin(), files.end());
    lines.insert(lines.end(), files.begin(), files.end());
    return lines;
}

// Prints the state (each line with detail), then "state <digest>".
void crashPrintState(const CrashSetup& setup, bool detail)
{
    std::string all;
    for (const std::string& line : crashState(setup)) {
        all += line + "\n";
        if (detail) {
            std::printf("%s\n", line.c_str());
        }
    }
    std::printf("state %s\n", crashHash(QByteArray::fromStdString(all)).c_str());
}

void crashWatchdog(std::uint64_t micros)
{
    std::thread([micros] {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        std::raise(SIGKILL);
    }).detach();
}

int crashMain(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s <operation> <folder> prepare|run [step <n>|after <us>|record <store>]|"
                     "recover-each <store>|count|trace|state [detail]\n",
                     argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    const std::string mode = argv[3];
    const std::string how = argc > 5 ? argv[4] : "";
    const std::uint64_t number = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 0;
    if (mode == "prepare") {
        QDir(QString::fromStdString(std::string(argv[2]) + "/work")).removeRecursively();
    }
    TMS::TMSInitializer os;
    CrashSetup setup(argv[2]);
    if (!setup.ok || hlib_failed(os.result())) {
        std::fprintf(stderr, "set-up failed\n");
        return 2;
    }
    MMSFUNC::mmsfSetFixedNow(kCrashTime);
    if (mode == "recover-each" && argc > 4) {
        // (the folder is made anew for each tree, the working folder with it)
        // (a second editor's core waits for no change to end at its close)
        ZORVAN::ZorvanDeviceControlThread::setLastBackupWait(std::chrono::milliseconds(0));
        return recoverEachPowerCutTree(argv[4], setup.folder,
                                       [&setup, &operation] {
                                           (void)chdir(setup.folder.c_str());
                                           if (crashIsSecondEditor(operation) &&
                                               crashOperationInFlight(operation, setup)) {
                                               crashSecondEditorStart(operation, setup);
                                           }
                                           (void)MMSFUNC::recoverAtStartForQZ();
                                       })
                   ? 0
                   : 1;
    }
    CrashProgress progress;
    ZORVAN::setProgressReceiver(&progress);
    (void)fsw_setUniqueIdSeed(kCrashPrepareSeed);
    // An operation over an unsettled record counts the start's set-aside
    // as its own: the kill points begin before the start.
    fsw_faultPlan plan;
    plan.pathPrefix = setup.work;
    plan.record = mode == "trace";
    const bool running = mode == "run" || mode == "count" || mode == "trace";
    const bool startInPlan = crashIsUnsettled(operation) && running;
    const auto begin = std::chrono::steady_clock::now();
    if (startInPlan) {
        if (how == "step") {
            g_crashKillStep.store(static_cast<std::uint32_t>(number));
            plan.onStep = &crashKillAtStep;
        }
        (void)fsw_installFaultPlan(&plan);
        if (how == "after") {
            crashWatchdog(number);
        }
    }
    // The editor's start: its one recovery before anything opens (the
    // state a crash left is taken up here, not by the core), then the core.
    (void)MMSFUNC::recoverAtStartForQZ();
    (void)fsw_installFaultPlan(nullptr);
    dctest::CoreRun core;
    if (hlib_failed(core.start())) {
        std::fprintf(stderr, "the core did not start\n");
        return 2;
    }
    bool ok = true;
    if (mode == "prepare") {
        ok = crashPrepare(operation, setup, core, progress);
    } else if (mode == "state") {
        crashPrintState(setup, how == "detail" || (argc > 4 && std::strcmp(argv[4], "detail") == 0));
        if (argc > 5 && std::strcmp(argv[5], "run") == 0) {
            // (the power-cut driver's later run, in the start it judged)
            ok = crashBefore(operation, core);
            (void)fsw_setUniqueIdSeed(kCrashRunSeed);
            MMSFUNC::mmsfSetFixedNow(kCrashTime + 60);
            ok = ok && crashOperation(operation, setup, core, progress);
        }
    } else if (running) {
        if (how == "record") {
            crashPrintState(setup, true);
            std::fflush(stdout);
        }
        ok = crashBefore(operation, core);
        if (how == "step") {
            g_crashKillStep.store(static_cast<std::uint32_t>(number));
            plan.onStep = &crashKillAtStep;
        }
        const auto started = startInPlan ? begin : std::chrono::steady_clock::now();
        if (ok) {
            (void)fsw_setUniqueIdSeed(kCrashRunSeed);
            MMSFUNC::mmsfSetFixedNow(kCrashTime + 60);
            // (the whole folder: the selective loader stages in its "tmp")
            PowerCutRecorder recorder(setup.folder);
            if (how == "record") {
                plan.pathPrefix = setup.folder;
                recorder.attach(&plan);
                ok = recorder.begin();
            }
            (void)fsw_installFaultPlan(&plan);
            if (how == "after" && !startInPlan) {
                crashWatchdog(number);
            }
            ok = ok && crashOperation(operation, setup, core, progress);
            (void)fsw_installFaultPlan(nullptr);
            if (how == "record") {
                ok = recorder.end() && savePowerCutRecording(recorder, argv[5]) && ok;
            }
        }
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        if (mode == "count") {
            std::printf("steps %u\nmicros %lld\n", plan.steps.load(), static_cast<long long>(micros));
        } else if (mode == "trace") {
            std::printf("%s", plan.logText().c_str());
        }
    } else {
        return 2;
    }
    (void)core.stop();
    ZORVAN::setProgressReceiver(nullptr);
    if (mode == "prepare" && ok && crashIsDamaged(operation)) {
        crashDamageBankFiles(operation, setup);
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return crashMain(argc, argv);
}
