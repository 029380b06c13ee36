// The device-control thread's commands: every operation that changes the
// memory as a whole, one at a time in the order of its messages.
#include "ZorvanDeviceControlThread.h"

#include "ZorvanFileListFacade.h"
#include "ZorvanInitialValue.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"

#include "ZorvanProductInfo.h"
#include "ThreadRepository.h"
#include "comctrl_DiagCommands.h"
#include "fsw.h"
#include "hlib_variant.h"
#include "mmsf_FileSwap.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "wmsg_WarningManager.h"

#include <chrono>
#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

std::string zdmText(const TMS::AbstractMessage& message, const char* name)
{
    const char* text = message.getParameter(name).toString();
    return text != nullptr ? std::string(text) : std::string();
}

bool zdmHas(const TMS::AbstractMessage& message, const char* name) { return message.getParameter(name).isValid(); }

std::uint32_t zdmTickMs()
{
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

HResult zdmSendIfRunning(const char* name, const TMS::AbstractMessage& message)
{
    TMS::AbstractThread* thread = TMS::findThread(name);
    if (thread->isNull() || thread->getStatus() < TMS::STATUS_STOP) {
        return 0;
    }
    return message.sendWithWaitingTo(thread);
}

// How long an asked-for list backup waits for a change that puts the
// list's backup file in place.
constexpr std::chrono::milliseconds kZdmListBackupWait(3000);

HResult zdmSendCommand(const char* thread, const char* command)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", command);
    return hlib_failed(r) ? r : message.sendWithWaiting(thread);
}

}  // namespace

HResult ZorvanDeviceControlThread::onReceiveMessage(const TMS::AbstractMessage& message)
{
    switch (message.getCommandId()) {
    case 0:
        break;
    case DeviceControl::DIAG_MSG_COMMAND:
        (void)onDiagCommand(message);
        return 0;
    case DeviceControl::DIAG_MSG_REPLY:
        (void)onDiagReply(message);
        return 0;
    default:
        return 0;
    }
    if (!m_started) {
        return 0;
    }
    const std::string command = zdmText(message, "CommandName");
    if (command == "Initialize") {
        (void)commandInitialize(message);
    } else if (command == "Backup") {
        (void)commandBackup(message);
    } else if (command == "ChangeDir") {
        (void)commandChangeDir(message);
    } else if (command == "FlushStorage") {
        // The PC's storage needs no flush.
    } else if (command == "SaveProject") {
        (void)commandSaveProject(message);
    } else if (command == "LoadProject") {
        (void)commandLoadProject(message);
    } else if (command == "Scene") {
        (void)commandScene(message);
    } else if (command == "PrepareToSync") {
        (void)commandPrepareToSync(message);
    } else if (command == "Synchronize") {
        (void)commandSynchronize(message);
    }
    return 0;
}

HResult ZorvanDeviceControlThread::commandInitialize(const TMS::AbstractMessage& message)
{
    const std::string target = zdmText(message, "Target");
    HResult result = 0;
    if (target == "All") {
        result |= restoreAllFactoryPresets();
        result |= initializeMemory(true);
        result |= m_backups[kBackupCurrent].backupTwice();
        result |= m_backups[kBackupUnloadable].backupTwice();
        result |= m_backups[kBackupList].restoreMMS();
        noteBackupResult(kBackupCurrent);
        noteBackupResult(kBackupUnloadable);
        noteBackupResult(kBackupList);
        result |= raiseEvent(1);
        (void)raiseEvent(5);
        (void)raiseEvent(8);
        result |= checkSceneLists();
        result |= checkLibraryLists();
        for (auto& flags : m_sceneBankFlags) {
            flags.store(0);
        }
        for (auto& flags : m_libraryBankFlags) {
            flags.store(0);
        }
        m_fileListFlags.store(0);
        result |= raiseEvent(2);
        (void)raiseEvent(3);
        (void)raiseEvent(6);
    } else if (target == "Current") {
        result |= restoreFactoryPreset(ZorvanProductInfo::kDirCurrent, nullptr);
        result |= restoreFactoryPreset(ZorvanProductInfo::kDirCurrentUnloadable, nullptr);
        result |= initializeMemory(false);
        result |= m_backups[kBackupCurrent].backupTwice();
        result |= m_backups[kBackupUnloadable].backupTwice();
        noteBackupResult(kBackupCurrent);
        noteBackupResult(kBackupUnloadable);
        result |= raiseEvent(1);
        (void)raiseEvent(8);
        (void)raiseEvent(6);
    } else if (target == "System") {
        result |= restoreFactoryPreset(ZorvanProductInfo::kDirSystem, nullptr);
        result |= resetCalibrationMemory();
        result |= m_backups[kBackupSystem].backupTwice();
        noteBackupResult(kBackupSystem);
        result |= raiseEvent(1);
        (void)raiseEvent(6);
    } else {
        result = 0x80000000u;
    }
    if (hlib_failed(result)) {
        (void)log("[E] ZorvanDeviceControlThread::onReceiveMessage - initialize failed!\n");
    }
    TMS::AbstractMessage reply;
    HResult r = reply.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= reply.setString("CommandName", "Re:Initialize");
    r |= reply.setString("Target", target.c_str());
    r |= reply.setUInt32("Result", result);
    return hlib_failed(r) ? r : reply.sendWithWaiting("GUIBridge");
}

HResult ZorvanDeviceControlThread::commandBackup(const TMS::AbstractMessage& message)
{
    const std::string target = zdmText(message, "Target");
    const std::string reason = zdmText(message, "Reason");
    HResult result = 0x80000000u;
    if (target == "System") {
        result = writeBackup(kBackupSystem);
    } else if (target == "List") {
        // The lists' memory (their slots) as it stands now, whether or
        // not a change marked them: a caller waits for this answer before it
        // removes what only the older backup names. A write that a change
        // putting the file in place holds off (within a bound) fails here;
        // the periodic tick writes it later.
        m_backupChanged[kBackupList].store(false);
        result = writeBackup(kBackupList, kZdmListBackupWait);
        if (hlib_failed(result)) {
            m_backupChanged[kBackupList].store(true);
        }
    }
    if (hlib_failed(result)) {
        result = 0x80000000u;
        (void)log("[E] ZorvanDeviceControlThread::onReceiveMessage - backup failed!\n");
    }
    TMS::AbstractMessage reply;
    HResult r = reply.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= reply.setString("CommandName", "Re:Backup");
    r |= reply.setString("Target", target.c_str());
    r |= reply.setString("Reason", reason.c_str());
    r |= reply.setUInt32("Result", result);
    return hlib_failed(r) ? r : reply.sendWithWaiting("GUIBridge");
}

HResult ZorvanDeviceControlThread::commandChangeDir(const TMS::AbstractMessage& message)
{
    ZorvanFileListFacade files;
    MMSFUNC::ExclusiveFileList* list = files.getFileList();
    if (list == nullptr) {
        return 0;
    }
    const std::string path = zdmText(message, "Path");
    const HResult r = list->changeDir(path.c_str(), true);
    if (hlib_failed(r)) {
        (void)log("[E] ZorvanDeviceControlThread::onReceiveMessage - change directory failed!\n");
    }
    // The folder watch follows the list to its new folder.
    armHousekeeping();
    return r;
}

HResult ZorvanDeviceControlThread::commandSaveProject(const TMS::AbstractMessage& message)
{
    ZorvanFileListFacade files;
    MMSFUNC::ExclusiveFileList* list = files.getFileList();
    if (list == nullptr) {
        return 0;
    }
    const std::string name = zdmText(message, "FileNameWithoutExtention") + ".qzf";
    const std::string comment = zdmText(message, "Comment");
    const bool withPath = zdmHas(message, "Path");
    const std::string folder = withPath ? zdmText(message, "Path") : list->getFolder();
    const std::string path = folder + "/" + name;
    beginProjectOperation(1);
    // The project carries the memory through its backups in the data
    // folders: when they cannot be written, the project would hold an older
    // memory, so it is not written at all.
    const HResult memory = writeBackup(kBackupCurrent) | writeBackup(kBackupList);
    if (hlib_failed(memory)) {
        return finishProjectOperation(path, 0x80000004u);
    }
    MMSFUNC::ListItemHandle replaced;
    if (!withPath) {
        if (zdmHas(message, "OldFileName")) {
            replaced = list->getHandleByName(zdmText(message, "OldFileName").c_str());
        }
        std::uint32_t used = 0;
        const std::uint32_t slots = list->getSlotCount();
        for (std::uint32_t i = 0; i < slots; ++i) {
            used += list->getHandleByIndex(static_cast<std::int32_t>(i)).isValid() ? 1u : 0u;
        }
        const bool replacesAnother = list->getHandleByName(name.c_str()).isValid();
        if (!replaced.isValid() && !replacesAnother && used >= 500) {
            return finishProjectOperation(path, 0x80000001u);
        }
    }
    MMSFUNC::ProjectFile project;
    HResult r = project.initialize(&m_fieldCollection, folder.c_str());
    if (!replaced.isValid() || replaced.getName() == name) {
        if (!hlib_failed(r)) {
            r = project.save(name.c_str(), comment.c_str(), "", files.getAbortFlag(), this, 0, 0);
        }
    } else {
        // Stored under another name: the new project is written completely
        // under a hidden temporary name, then it takes its name and the
        // replaced project goes, as one (an intent record lets the next start
        // finish or undo it): never both files, never neither.
        std::string temp;
        if (!hlib_failed(r)) {
            r = MMSFUNC::ProjectFile::makeTemporaryName(folder, name, &temp);
        }
        if (!hlib_failed(r)) {
            r = project.save(temp.c_str(), comment.c_str(), "", files.getAbortFlag(), this, 0, 0);
        }
        if (!hlib_failed(r)) {
            MMSFUNC::FileSwap swap(ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false) + "/" +
                                   MMSFUNC::ProjectFile::kSaveRecordName);
            swap.put(path, folder + "/" + temp, true);
            swap.remove(folder + "/" + replaced.getName());
            r = swap.commit();
        }
        int attributes = 0;
        if (!temp.empty() && hlib_succeeded(fsw_getAttributes(&attributes, (folder + "/" + temp).c_str()))) {
            (void)fsw_deleteFile((folder + "/" + temp).c_str());
        }
    }
    r = finishProjectOperation(path, r, project.getLeftOutEntries(), project.getDamagedEntries());
    if (!withPath) {
        (void)list->rescan();
    }
    return r;
}

void ZorvanDeviceControlThread::setAllListWatching(bool on)
{
    ZorvanSceneListFacade scenes;
    ZorvanLibraryListFacade libraries;
    for (std::uint32_t b = 0; b < 2; ++b) {
        if (ZorvanSceneList* list = scenes.getSceneList(b)) {
            (void)(on ? list->startWatching() : list->stopWatching());
        }
        if (ZorvanLibraryList* list = libraries.getLibraryList(b)) {
            (void)(on ? list->startWatching() : list->stopWatching());
        }
    }
}

HResult ZorvanDeviceControlThread::commandLoadProject(const TMS::AbstractMessage& message)
{
    ZorvanFileListFacade files;
    MMSFUNC::ExclusiveFileList* list = files.getFileList();
    if (list == nullptr) {
        // Nothing is disconnected, written or restored without a list.
        return 0;
    }
    (void)zdmSendCommand("Sync", "Disconnect");
    HResult result = writeBackup(kBackupCurrent);
    result |= writeBackup(kBackupList);
    setAllListWatching(false);

    MMSFUNC::LoadItemSelectorForQZ selector;
    const bool selective = zdmHas(message, "selectors") && !hlib_failed(selector.readFromMessage(message));
    const std::string fileName = zdmText(message, "FileName");
    std::string folder;
    HResult loaded = 0x80000000u;
    if (zdmHas(message, "Path")) {
        folder = zdmText(message, "Path");
        loaded = 0;
    } else if (list->getHandleByName(fileName.c_str()).isValid()) {
        folder = list->getFolder();
        loaded = 0;
    }
    const std::string path = (folder.empty() ? list->getFolder() : folder) + "/" + fileName;
    beginProjectOperation(2);
    // The backups a full load checked in the project, with their images.
    std::unique_ptr<MMSFUNC::BackupFile> checkedMemory;
    std::unique_ptr<MMSFUNC::BackupFile> checkedSlots;
    if (!hlib_failed(loaded)) {
        MMSFUNC::ProjectFile project;
        loaded = project.initialize(&m_fieldCollection, folder.c_str());
        if (!hlib_failed(loaded)) {
            // A full load checks the project's memory before any folder
            // changes: the restore below cannot fail on it.
            loaded = selective ? project.load(fileName.c_str(), files.getAbortFlag(), this, &selector, 0)
                               : project.loadCheckingMemory(fileName.c_str(), files.getAbortFlag(), this, 0);
        }
        if (!selective && !hlib_failed(loaded)) {
            checkedMemory = project.takeCheckedBackup(1);
            checkedSlots = project.takeCheckedBackup(2);
        }
    } else {
        loaded = 0x80000004u;
    }
    (void)updateSceneListFilters();
    if (!selective && !hlib_failed(loaded)) {
        const MMSFUNC::BackupFile::LayoutReport layout = restoreCheckedProjectMemory(checkedMemory.get(),
                                                                                     checkedSlots.get(), &loaded);
        if (layout.converted && layout.valuesChanged > 0) {
            // The project was saved with another memory layout, and some of
            // its values were brought into the ranges of this one.
            const HVariant file("Project", 32);
            const HVariant count(layout.valuesChanged);
            (void)WMSG::showWarningWithArgs("WMID_LAYOUT_CONVERTED", &file, &count, nullptr);
        }
        // The restore's own changes are tracked after this: the scene edit
        // flag the project brought is put back behind them, as after a
        // recall, so that the memory is the project's.
        HVariant flag;
        (void)m_watched[kWatchEditFlag].getValue(&flag);
        m_editFlagAfterLoad.store(flag.toInt() != 0 ? 1 : 0);
        (void)setUserEvent(6);
    }
    // One end, with the real outcome: an aborted or failed load answers a
    // failure, and then neither the folders nor the memory changed.
    loaded = finishProjectOperation(path, loaded);
    result |= loaded;
    result |= raiseEvent(1);
    (void)raiseEvent(5);
    (void)raiseEvent(8);
    setAllListWatching(true);
    ZorvanSceneListFacade scenes;
    ZorvanLibraryListFacade libraries;
    for (std::uint32_t b = 0; b < 2; ++b) {
        if (ZorvanSceneList* scene = scenes.getSceneList(b)) {
            (void)scene->rescan();
        }
        if (ZorvanLibraryList* library = libraries.getLibraryList(b)) {
            (void)library->rescan();
        }
    }
    (void)raiseEvent(2);
    (void)raiseEvent(3);
    if (hlib_failed(result)) {
        (void)log("[E] ZorvanDeviceControlThread::onReceiveMessage - load project file failed!\n");
    }
    (void)sendSceneRecallEndReport("SCPServer");
    (void)zdmSendCommand("Sync", "Connect");
    return result;
}

MMSFUNC::BackupFile::LayoutReport ZorvanDeviceControlThread::restoreCheckedProjectMemory(
    MMSFUNC::BackupFile* memory, MMSFUNC::BackupFile* slots, HResult* loaded)
{
    // The backup files the swap put in place hold what the load checked:
    // the memory takes the images checked, and neither file is read again
    // (a file changed on disk since cannot slip in).
    const std::lock_guard<std::recursive_mutex> guard(MMSFUNC::ProjectFolders::backupFileLock());
    MMSFUNC::BackupFile::LayoutReport layout;
    HResult applied = memory != nullptr ? memory->applyChecked() : 0x80000000u;
    if (!hlib_failed(applied)) {
        layout = memory->lastLayoutReport();
        if (slots != nullptr) {
            applied = slots->applyChecked();
        }
    }
    if (hlib_failed(applied)) {
        (void)log("[E] ZorvanDeviceControlThread::onReceiveMessage - the project's memory was not restored!\n");
        *loaded = 0x80000000u;  // the files are the project's, the memory could not follow
        return layout;
    }
    // As after a restore from the current file, the memory is backed up
    // once (the project's file becomes the older generation); a project
    // without the scene list's slots leaves its folder without a list
    // backup, and both generations are written from the memory.
    (void)m_backups[kBackupCurrent].backupMMS();
    (void)m_backups[kBackupList].backupMMS();
    if (slots == nullptr) {
        (void)m_backups[kBackupList].backupMMS();
    }
    noteBackupResult(kBackupCurrent);
    noteBackupResult(kBackupList);
    return layout;
}

HResult ZorvanDeviceControlThread::commandScene(const TMS::AbstractMessage& message)
{
    if (zdmText(message, "Operation") == "ClearGarbageFiles") {
        return commandClearGarbageFiles(message);
    }
    ZorvanSceneListFacade scenes;
    ZorvanSceneList* list = scenes.getSceneList(static_cast<std::uint32_t>(message.getParameter("Category").toInt()));
    if (list == nullptr) {
        return 0;
    }
    const std::string operation = zdmText(message, "Operation");
    const std::string status = zdmText(message, "Status");
    const std::int32_t factor = message.getParameter("Factor").toInt();
    const MMSFUNC::ListItemHandle handle(message.getParameter("ListIndex").toInt(), zdmText(message, "FileName"));
    if (operation == "Store") {
        if (status == "Do") {
            const HResult r = list->store(zdmText(message, "Number").c_str(), zdmText(message, "Title").c_str(),
                                          zdmText(message, "Comment").c_str(), zdmText(message, "Owner").c_str(),
                                          message.getParameter("SubscribedID").toInt(), factor, 0, 0);
            if (hlib_failed(r)) {
                (void)WMSG::showWarning("WMID_CANNOT_STORE");
            }
        }
    } else if (operation == "Recall") {
        if (status == "Do") {
            (void)setRecallStatus(1);
            if (hlib_failed(list->recall(handle, factor, 0, 0))) {
                // The scene in force stays (the header keeps it: only a
                // recall that happened names its scene); the list's recall
                // logged why.
                (void)WMSG::showWarning("WMID_CANNOT_RECALL");
            }
            (void)setRecallStatus(0);
        } else if (status == "Start") {
            (void)onSceneAction(list, handle, 1, factor);
        } else if (status == "End") {
            (void)onSceneAction(list, handle, 2, factor);
        }
    } else if (operation == "RecallUndo") {
        if (status == "Do") {
            (void)setRecallStatus(1);
            const HResult r = list->recallUndo(false, factor, message.getParameter("SubscribeId").toInt());
            (void)setRecallStatus(0);
            (void)WMSG::showWarning(hlib_failed(r) ? "WMID_CANNOT_RECALLUNDO" : "WMID_UNDORECALLED_SCENE");
        }
    } else if (operation == "ListCompensation") {
        for (std::uint32_t b = 0; b < 2; ++b) {
            if (ZorvanSceneList* scene = scenes.getSceneList(b)) {
                (void)scene->compensateList();
            }
        }
    }
    return 0;
}

HResult ZorvanDeviceControlThread::commandClearGarbageFiles(const TMS::AbstractMessage& message)
{
    ZorvanSceneListFacade scenes;
    HResult result = 0;
    for (std::uint32_t b = 0; b < 2; ++b) {
        if (ZorvanSceneList* scene = scenes.getSceneList(b)) {
            result |= scene->clearGarbageFiles();
        }
    }
    // The sender learns when the banks hold no stray file any more (the
    // link starts mirroring the folders only then), with its request's id.
    TMS::AbstractMessage reply;
    HResult r = reply.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= reply.setString("CommandName", "Re:Scene");
    r |= reply.setString("Operation", "ClearGarbageFiles");
    r |= reply.setInt32("RequestId", message.getParameter("RequestId").toInt());
    r |= reply.setUInt32("Result", hlib_failed(result) ? 0x80000000u : 0u);
    return hlib_failed(r) ? r : zdmSendIfRunning(message.getSenderName(), reply);
}

HResult ZorvanDeviceControlThread::commandPrepareToSync(const TMS::AbstractMessage& message)
{
    const std::string direction = zdmText(message, "SyncDirection");
    const std::uint32_t unit = static_cast<std::uint32_t>(message.getParameter("UnitId").toInt());
    const bool applies = isEditor() ? direction == "ServerToClient" : direction == "ClientToServer";
    if (applies) {
        ZorvanSceneListFacade scenes;
        ZorvanLibraryListFacade libraries;
        for (std::uint32_t b = 0; b < 2; ++b) {
            if (ZorvanSceneList* scene = scenes.getSceneList(b)) {
                (void)scene->reset(true);
            }
            if (ZorvanLibraryList* library = libraries.getLibraryList(b)) {
                (void)library->rescan();
            }
        }
        m_connectedClients.fetch_or(1u << (unit & 31u));
        // The views are told and the sender answered a second after the
        // lists were read again.
        (void)sleep(1000);
        (void)raiseEvent(2);
        (void)raiseEvent(3);
        (void)log("[i] ------ request to delete [%d]ms\n", static_cast<int>(zdmTickMs()));
    }
    TMS::AbstractMessage reply;
    HResult r = reply.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= reply.setString("CommandName", "Re:PrepareToSync");
    r |= reply.setUInt32("UnitId", unit);
    return hlib_failed(r) ? r : zdmSendIfRunning(message.getSenderName(), reply);
}

HResult ZorvanDeviceControlThread::commandSynchronize(const TMS::AbstractMessage& message)
{
    const std::string status = zdmText(message, "Status");
    TMS::AbstractMessage state;
    HResult r = state.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= state.setString("CommandName", "SyncState");
    if (hlib_failed(r)) {
        return r;
    }
    if (status == "Synchronizing") {
        (void)state.setString("Status", "Synchronizing");
        return zdmSendIfRunning("SlotControl", state);
    }
    if (status != "Synchronized") {
        return 0;
    }
    (void)state.setString("Status", "Synchronized");
    if (isEditor()) {
        return 0;
    }
    const std::uint32_t unit = static_cast<std::uint32_t>(message.getParameter("UnitId").toInt());
    MMSFUNC::MMSAddress direction(&m_fieldCollection, 9, nullptr, "Status/CommSession/SyncDirection");
    (void)direction.setIndex(1, static_cast<std::int32_t>(unit));
    HVariant value;
    (void)direction.getValue(&value);
    const bool toServer = value.toInt() == 1;
    (void)state.setString("Direction", toServer ? "ClientToServer" : "ServerToClient");
    (void)zdmSendIfRunning("SlotControl", state);
    m_connectedClients.fetch_and(~(1u << (unit & 31u)));
    const HResult links = m_linkManager->resynchronizeLinks();
    if (toServer) {
        (void)sendSceneRecallEndReport("SCPServer");
    }
    return links;
}

}  // namespace ZORVAN
