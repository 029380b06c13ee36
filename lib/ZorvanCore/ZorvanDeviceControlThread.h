#pragma once

#include "ZorvanAppThread.h"
#include "ZorvanFolderWatch.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanNetworkSettings.h"
#include "ZorvanStorageOperator.h"

#include "ZorvanMMSLinkPlugin.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "fcache_MBDF.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"
#include "zorvan_BackupFunc.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MMS {
class Field;
}
namespace TMS {
class AbstractMessage;
}

// The "DeviceControl" thread: the console core inside the editor. At its
// first change from STOP to RUN it builds the nineteen memory fields from the
// definitions of the running model, registers them with the memory broker,
// tells what the start's one recovery (MMSFUNC::recoverAtStart, run by the
// editor's start before this thread exists) finished or undid of an
// operation a crash interrupted, checks that the data folder takes writes,
// restores the backups, opens the scene, library and project-file lists
// (scene lists whose backup was not restored take their files back instead
// of deleting them), tells the user once what it found (warnings, and
// getStartupFindings) and publishes "MMSState" 1. It then runs the memory-wide commands one at a time
// (initialise, backup, project load and save, scene store and recall,
// synchronisation preparation), follows memory and list changes, writes
// changed backups every ten seconds, and tells the other threads what changed
// through numbered user events. Its one-second housekeeping (the lists'
// folders, the list flags, the scene-edit-end report) ticks only while
// something is due: a list flag or a report stage set, or a change in one of
// the lists' folders, which a folder watch rings for; while a folder cannot
// be watched it ticks on. At the end it writes the backups and waits,
// bounded, until the other threads have let go of the memory.
//
// Threads: start-up, timers, commands, events and shutdown run on the
// thread's own task. The list notifications and the project progress may
// arrive from the thread that runs a list operation (a store started in the
// GUI thread of the editor); they only touch atomic flags, write memory under
// the field locks and set event bits. onBrokerEvent runs in the thread that
// released a facade and only wakes the shutdown wait.
namespace ZORVAN {

class ZorvanDeviceControlThread : public ZorvanAppThread,
                                  public DeviceControl::IBrokerNotifier,
                                  public MMSFUNC::ILibraryListObserver,
                                  public IZorvanStorageMountCallback,
                                  public FILECACHE::IMBDFObserver,
                                  public IZorvanNetworkSettingsObserver {
public:
    static constexpr std::uint32_t kQueueCapacity = 5;
    // How long the shutdown waits for other threads to release the memory by
    // default; setCloseWait changes it (before the shutdown).
    static constexpr std::uint32_t kCloseWaitMs = 10000;
    void setCloseWait(std::uint32_t ms) { m_closeWaitMs.store(ms); }

    // Backups by index.
    enum BackupIndex : std::uint32_t { kBackupCurrent = 0, kBackupList = 1, kBackupUnloadable = 2, kBackupSystem = 3 };
    // Watched addresses (bound at the start-up).
    enum Watched : std::uint32_t {
        kWatchEditFlag,
        kWatchUsbStatus,
        kWatchRecallSafe,
        kWatchHAControl,
        kWatchLibrary,
        kWatchSceneListInfo,
        kWatchSceneTitle,
        kWatchSceneComment,
        kWatchLastScene,
        kWatchStaticUserAccount,
        kWatchUserLevel,
        kWatchPassword,
        kWatchInputPatch,
        kWatchStInPatch,
        kWatchClientType,
        kWatchRecallStatus,
        kWatchRecallCount,
        kWatchCount
    };

    ZorvanDeviceControlThread();
    ~ZorvanDeviceControlThread() override;

    HResult onTimer(std::int32_t timerId, std::uint32_t count) override;

    // IBrokerNotifier: 1 publishes "MMSState" 2; 2 wakes the shutdown wait.
    void onBrokerEvent(std::uint16_t ownerTask, std::uint32_t event) override;
    // ILibraryListObserver.
    HResult onSceneAction(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle& handle, int action,
                          int factor) override;
    HResult onLibraryAction(MMSFUNC::ILibraryList* list, const MMSFUNC::ListItemHandle& handle, int action,
                            int flag) override;
    HResult onFileAction(MMSFUNC::IFileList* list, const MMSFUNC::ListItemHandle& handle, int action,
                         int flag) override;
    // IZorvanStorageMountCallback.
    HResult onStorageMountChanged(std::int32_t state) override;
    // IMBDFObserver: project load and save progress.
    void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* path, const char* text,
                    bool finished) override;
    void onError(int direction, const char* path, HResult result) override;
    // IZorvanNetworkSettingsObserver: event 7 here and on the six threads.
    HResult onNetworkSettingsChanged(const char* interfaceName) override;
    // Asked by the scene lists while they open at the start-up: false when
    // the list backup ("CurrentList") could not be restored, so that the
    // lists delete none of their files and take them back instead.
    bool areListSlotsRestored(MMSFUNC::ISceneList* list) override;

    // Events 1 to 8 as the other core threads expect them: the own handler (on
    // this thread; from another thread, and for 6, through the own event
    // bit), then the same event on "DSP", "SlotControl", "HUI", "GUIBridge",
    // "Sync" and "SCPServer". 0.
    HResult raiseEvent(std::uint32_t event);

    // What the last start-up found (any thread, once "MMSState" is 1). Each
    // finding but kFoundMemoryRestored was also raised once as a warning for
    // the user.
    enum StartupFinding : std::uint32_t {
        kFoundRecovery = 0x01,          // an interrupted project load or save was finished or undone
        kFoundDataFolderUnwritable = 0x02,  // the data folder refused a write (getStartupResult says why)
        kFoundFilesTakenBack = 0x04,    // the scene-list backup was lost: scene files were listed again
        kFoundLayoutConverted = 0x08,   // a backup of another memory layout was read by parameter name
        kFoundLayoutRefused = 0x10,     // a backup whose layout was unreadable was not applied
        kFoundMemoryRestored = 0x20,    // the memory is the last session's, read from its backup
        kFoundRecoveryIncomplete = 0x40,  // the start's recovery left something of a change (it told it, not
                                          // raised again here): a record, or a kept file where it was
    };
    [[nodiscard]] std::uint32_t getStartupFindings() const { return m_startupFindings.load(); }
    // 0, or the failure of the start-up's write check of the data folder (an
    // fsw code: FSW_E_ACCESS_DENIED, FSW_E_DISK_FULL, ...).
    [[nodiscard]] HResult getStartupResult() const { return m_startupResult.load(); }
    // The result of the last write of a backup (BackupIndex): 0, or its
    // failure (0x80000000). A failure raises "WMID_BACKUP_WRITE_ERROR" once,
    // until a write of that backup succeeds again.
    [[nodiscard]] HResult getBackupResult(std::uint32_t backup) const;

    // How long the backups written at the thread's end wait for a change
    // that puts one in place (another editor's library store or selective
    // load) to end: 10 s unless set (tools that start a second core beside
    // a change on purpose set 0). Process-wide, any thread.
    static void setLastBackupWait(std::chrono::milliseconds wait);

    // State for tests and tools (read from any thread).
    [[nodiscard]] bool isBackupChanged(std::uint32_t backup) const;
    [[nodiscard]] std::uint32_t getConnectedClients() const { return m_connectedClients.load(); }
    [[nodiscard]] std::int32_t getEditorState() const { return m_editorState.load(); }
    [[nodiscard]] std::int32_t getPendingDiagCommand() const { return m_diagCommand.load(); }
    [[nodiscard]] std::uint32_t getStartupRebuilds(std::uint32_t bank) const;
    // Whether the one-second housekeeping ticks (it stops while nothing is
    // due).
    [[nodiscard]] bool isHousekeepingArmed() const { return m_housekeepingArmed.load(); }
    [[nodiscard]] MMS::Field* getField(std::uint32_t index) const;

protected:
    HResult onInitialize(const TMS::MessageParameterMap& parameters) override;
    HResult onChangeStatus(std::int32_t status, const TMS::MessageParameterMap& parameters) override;
    HResult onChangeSystemInfo() override;
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override;
    HResult onFinalize() override;
    void installLinkServices();
    HResult onEvent0() override;
    HResult onEvent1() override;
    HResult onEvent2() override;
    HResult onEvent6() override;
    HResult onEvent8() override;
    HResult onOtherEvent(std::uint32_t eventId) override;

private:
    // Start-up and shutdown.
    HResult startUp();
    HResult buildFields();
    void installConsoleRules();
    HResult restoreFactoryPreset(std::uint32_t kind, const char* bank);
    HResult copyPresetsWhereEmpty();
    HResult repairFaderBankSelection();
    void applyTimeZone();
    HResult closeFields();
    // Writes one backup (BackupIndex) and notes the result (a write that a
    // change that puts the file in place defers, after wait, is noted as
    // nothing: it is tried again).
    HResult writeBackup(std::uint32_t backup, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Notes the result of the backup's last write: a new failure raises
    // "WMID_BACKUP_WRITE_ERROR" naming the backup and the reason.
    void noteBackupResult(std::uint32_t backup);
    // Raises the start-up's findings, each once.
    void reportStartupFindings(std::uint32_t recovered, std::uint32_t takenBack, bool firstRun);
    [[nodiscard]] bool anyFieldLeft() const;
    // Deletes every field the broker no longer lists; true when a field is
    // still registered (in use by another thread) and was left.
    bool deleteUnregisteredFields();
    void publishMMSState(std::uint32_t state);

    // Change tracking and notifications.
    void checkChangedParameter(std::uint32_t field, const std::uint32_t* ids, const std::uint32_t* indices,
                               std::uint32_t count);
    // Whether acting on a change in field needs each changed element's
    // indices; the changes of any other field are taken in one pass per root.
    // A case of checkChangedParameter that reads the indices is listed here.
    [[nodiscard]] bool walksEachChange(std::uint32_t field) const;
    // Takes the changes of one root of field: true when a parameter changed.
    bool takeRootChanges(std::uint32_t field, DeviceControl::IFacade& facade, const char* root, std::uint32_t key);
    // The field a watched address lies in.
    [[nodiscard]] static std::uint32_t watchedField(Watched which);
    void markFieldChanged(std::uint32_t field);
    void onRecallStarted();
    void onRecallFinished(std::int32_t factor);
    HResult incrementRecallCount(std::int32_t factor);
    HResult setRecallStatus(std::int32_t status);
    HResult updateSceneListFilters();
    void housekeeping();
    // Has the housekeeping tick from now on, unless it does already (any
    // thread): called after setting what it is to do.
    void armHousekeeping();
    // On the own task: starts the housekeeping's timer.
    void startHousekeeping();
    // Whether anything waits for the housekeeping.
    [[nodiscard]] bool isHousekeepingDue() const;
    // Points the folder watch at the lists' folders as they are now; true
    // when each one is watched.
    bool watchListFolders();
    [[nodiscard]] bool isEditor() const;
    [[nodiscard]] bool isEditorSynchronized() const;
    [[nodiscard]] bool onOwnTask() const;
    HResult sendSceneReport(const char* thread, const char* operation, const char* status, std::int32_t factor,
                            const std::string& number, bool unsignedFactor);
    HResult sendSceneRecallEndReport(const char* thread);
    HResult writeWatched(Watched which, const HVariant& value, std::uint8_t writer = 0);
    [[nodiscard]] std::string readLastScene(std::uint8_t* writer) const;

    // Commands.
    HResult commandInitialize(const TMS::AbstractMessage& message);
    HResult commandBackup(const TMS::AbstractMessage& message);
    HResult commandChangeDir(const TMS::AbstractMessage& message);
    HResult commandSaveProject(const TMS::AbstractMessage& message);
    HResult commandLoadProject(const TMS::AbstractMessage& message);
    HResult commandScene(const TMS::AbstractMessage& message);
    HResult commandPrepareToSync(const TMS::AbstractMessage& message);
    // After a full project load: the memory and the scene list's slots from
    // the backups the load checked in the project (slots may be null),
    // then backed up. On failure *loaded becomes 0x80000000. Answers what
    // the memory backup's layout needed.
    MMSFUNC::BackupFile::LayoutReport restoreCheckedProjectMemory(MMSFUNC::BackupFile* memory,
                                                                  MMSFUNC::BackupFile* slots, HResult* loaded);
    // "Scene" "ClearGarbageFiles": both scene banks lose the files no scene
    // names, then the sender gets "Re:Scene" with the same "Operation", its
    // "RequestId" and the "Result".
    HResult commandClearGarbageFiles(const TMS::AbstractMessage& message);
    HResult commandSynchronize(const TMS::AbstractMessage& message);
    HResult restoreAllFactoryPresets();
    // Starts noting the progress of a project save (1) or load (2).
    void beginProjectOperation(int operation);
    // Ends it: one finishing progress report with the real outcome (0, the
    // failure, or 0x80000007 when it was aborted) and one warning
    // ("WMID_FILE_SAVE_FINISH" / "..._LOAD_FINISH", "..._SAVE_ABORT" /
    // "..._LOAD_ABORT", or the file error). Answers the outcome. leftOut:
    // what a save left out of the project (ProjectFile::getLeftOutEntries),
    // damaged: the damaged bank files it carried
    // (ProjectFile::getDamagedEntries), both carried by the finishing report.
    HResult finishProjectOperation(const std::string& path, HResult result,
                                   const std::vector<std::string>& leftOut = {},
                                   const std::vector<std::string>& damaged = {});
    void setAllListWatching(bool on);

    // Diagnostics.
    HResult onDiagCommand(const TMS::AbstractMessage& message);
    HResult onDiagReply(const TMS::AbstractMessage& message);
    HResult onDiagTimer();
    HResult diagReplyVersion(std::int32_t id, std::uint32_t sequence, const char* name, std::uint32_t item);

    DeviceControl::MMSMutex m_memoryLock;
    mutable std::mutex m_fieldLock;  // guards the field pointers
    MMS::Field* m_fields[kMMSFieldCount] = {};
    MMSFUNC::FieldCollectionForQZ m_fieldCollection;
    ZorvanBackupFunc m_backups[4];
    std::atomic<bool> m_backupChanged[4] = {};
    // The link plug-ins of the fields; the fields go first, the manager after
    // them (see the destructor).
    std::unique_ptr<ZorvanMMSLinkPluginManager> m_linkManager = std::make_unique<ZorvanMMSLinkPluginManager>();
    MMSFUNC::MMSAddress m_watched[kWatchCount];
    bool m_fieldsRegistered = false;
    bool m_brokerInitialised = false;

    // List flags: bit 0 changed, bit 1 to be rebuilt. Set by list
    // notifications in any thread, consumed by the housekeeping.
    std::atomic<std::uint8_t> m_sceneBankFlags[2] = {};
    std::atomic<std::uint8_t> m_libraryBankFlags[2] = {};
    std::atomic<std::uint8_t> m_fileListFlags{0};
    std::atomic<std::uint32_t> m_sceneRebuilds[2] = {};

    // Change marks of one onEvent0 pass.
    bool m_markRecallSafe = false;
    bool m_markLibrary = false;
    bool m_markLastScene = false;
    bool m_markUserAccount = false;
    bool m_markPermission = false;
    bool m_markPassword = false;
    // The scene-edit-end report, two stages one second apart.
    std::atomic<bool> m_editEndStage1{false};
    std::atomic<bool> m_editEndStage2{false};
    // The housekeeping: whether its timer ticks (armed), whether a folder
    // changed since it last looked, whether every list folder is watched.
    std::atomic<bool> m_housekeepingArmed{false};
    std::atomic<bool> m_foldersChanged{false};
    bool m_foldersWatched = false;
    ZorvanFolderWatch m_folderWatch;

    // The start-up's findings and the backups' write results.
    std::atomic<std::uint32_t> m_startupFindings{0};
    std::atomic<HResult> m_startupResult{0};
    std::atomic<HResult> m_backupResult[4] = {};
    std::atomic<bool> m_backupWarned[4] = {};
    bool m_listSlotsRestored = true;

    bool m_batteryLow = false;
    std::atomic<std::uint32_t> m_connectedClients{0};
    // The diagnosis command waiting for its end: written by this thread,
    // read by any (getPendingDiagCommand).
    std::atomic<std::int32_t> m_diagCommand{-1};
    std::uint32_t m_diagSequence = 0;
    std::uint8_t m_diagLevels = 0;
    std::atomic<std::int32_t> m_editorState{0};
    bool m_started = false;
    // The project operation running in this thread: 0 none, 1 save, 2 load
    // (the progress of an extraction is reported as writing). While one runs,
    // its finishing progress and its errors are only noted here; the command
    // reports its one real end (finishProjectOperation).
    std::atomic<int> m_projectOperation{0};
    std::atomic<HResult> m_projectError{0};      // the first error reported
    std::atomic<bool> m_projectAborted{false};   // "Aborted." was reported
    std::atomic<std::uint32_t> m_projectTotal{0};  // the last progress total
    // The scene edit flag a full load brought with the project (-1: none):
    // event 6 writes it back behind the load's own memory changes, which are
    // no edits.
    std::atomic<std::int32_t> m_editFlagAfterLoad{-1};

    // The shutdown wait: woken by broker event 2.
    std::mutex m_closeLock;
    std::condition_variable m_closeChanged;
    std::uint32_t m_closeEvents = 0;
    std::atomic<std::uint32_t> m_closeWaitMs{kCloseWaitMs};
};

}  // namespace ZORVAN
