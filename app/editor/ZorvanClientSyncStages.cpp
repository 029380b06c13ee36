/*
 * Drives a connection through its stages: setEditorState enters a state and starts its work, and
 * advanceSynchronization looks whether that work is done and moves on. In state 3 the console's
 * properties come in and are checked, then DeviceControl is asked to prepare; state 5 synchronises
 * the memories and state 6 the folders and meters. The step from 5 to 6 also waits for
 * m_cleanupPending to clear. A refused console is noted, disconnected and then told to the user,
 * in that order.
 */
#include "ZorvanClientSyncThread.h"

#include "ZorvanMMSFieldDescriptor.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "hlib_debug.h"
#include "os_support.h"
#include "wmsg_WarningManager.h"

#include <chrono>

// The stages of a synchronisation ("EditorState" 2-6): the console checked,
// the memories synchronised in the chosen direction, the scene banks
// cleared, and what the link starts once synchronised.

namespace ZORVAN {

namespace {

const char* zstDirectionText(std::int32_t direction)
{
    return direction == 1 ? "ClientToServer" : "ServerToClient";
}

}  // namespace

void ZorvanClientSyncThread::noteStateEntered(std::int32_t state)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The state is the index, so callers pass only known ones: setEditorState lets through 0 to 6,
    // and onDisconnected passes 0.
    m_stateEnteredUs[static_cast<std::size_t>(state)].store(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

HResult ZorvanClientSyncThread::setEditorState(std::int32_t state)
{
    // Fails once the unit is gone, which is why onDisconnected publishes state 0 by itself.
    if (m_unit == nullptr || state < 0 || state > 6) {
        return 0x80000000u;
    }
    // Entering the current state again does nothing, so a stage's work is not started twice.
    if (state == m_editorState.load()) {
        return 0;
    }
    // The entry time is stored before the state, so a thread that sees the new state finds its
    // time already there.
    noteStateEntered(state);
    (void)os_getTickCount(&m_stateSince);
    HResult r = 0;
    m_editorState.store(state);
    if (state == 6) {
        // Remembered until the link ends: onDisconnected shows the disconnected warning only for a
        // link that got this far.
        m_linked = true;
    }
    const std::int32_t d = m_direction.load();
    if (state == 5) {
        // The memories' synchronisation starts before the new state is
        // published: the console works on the first field's summaries while
        // this side summarises the next, and the threads that the published
        // state and its log line wake run beside the synchronisation
        // instead of ahead of its start.
        r |= startMemorySync(d);
    }
    r |= setSystemInfo("EditorState", 0, HVariant(static_cast<std::uint32_t>(state)));
    r |= commitSystemInfo();
    switch (state) {
    case 3:
        (void)log("[i] Synchronizing Temporarily\n");
        for (std::uint32_t i = 0; i < kFieldCount; ++i) {
            const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
            // Fields of kind 1 run in direction 2, server to client, whatever the user chose,
            // because the console has to be checked before the chosen direction is used.
            if (row != nullptr && row->syncKind == 1) {
                r |= m_unit->startMmsSync(i, 2);
            }
        }
        break;
    case 4: {
        (void)log("[i] Preparing to Synchronize Memories\n");
        // The console learns the chosen direction as a number: client to server gives "TYPE:Editor
        // SYNCDIR:1".
        const std::string data = "TYPE:Editor SYNCDIR:" + std::to_string(d);
        r |= sendEvent("SetClientType", data.c_str());
        break;
    }
    case 5:
        (void)log("[i] Synchronizing Memories\n");
        // Only when this side's data goes to the console are stray scene files cleared first. A
        // request that fails is ignored here, and the synchronisation goes on without it.
        if (d == 1) {
            (void)requestSceneCleanup();
        }
        break;
    case 6:
        (void)log("[i] Synchronized\n");
        (void)log("[i] Started to Synchronize Scenes and Libraries\n");
        (void)WMSG::showWarning("WMID_EDITOR_CONNECTED");
        // Folders start only now, after the memories, and only if their channels were set up; the
        // meters open either way.
        if (m_dirChannelsReady) {
            for (std::uint32_t i = 0; i < kDirCount; ++i) {
                r |= m_unit->startDirSync(i, d);
            }
        }
        openMeters();
        break;
    default: break;
    }
    return r;
}

HResult ZorvanClientSyncThread::startMemorySync(std::int32_t direction)
{
    HResult r = 0;
    bool sentFirst = false;
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr || m_fieldFacades[i] == nullptr) {
            continue;
        }
        // Kind 2 follows the chosen direction, while kind 3 comes from the console even when the
        // user sends client to server. Other kinds are not started here.
        if (row->syncKind == 2) {
            r |= m_unit->startMmsSync(i, direction);
        } else if (row->syncKind == 3) {
            r |= m_unit->startMmsSync(i, 2);
        } else {
            continue;
        }
        // The first field (the mixing memory, by far the largest) leaves at
        // once: the console works on its image while this side summarises
        // the others, which then leave together.
        if (!sentFirst) {
            r |= m_unit->sendQueued();
            sentFirst = true;
        }
    }
    // Before the state is published: its waking of other threads does not
    // hold these frames back.
    r |= m_unit->sendQueued();
    return r;
}

HResult ZorvanClientSyncThread::requestSceneCleanup()
{
    // Cleared first, so that a request that cannot be made does not leave state 5 waiting for an
    // answer. The number goes up on each call and travels with the request as RequestId.
    m_cleanupPending = false;
    ++m_cleanupRequest;
    TMS::AbstractThread* control = TMS::findThread("DeviceControl");
    // DeviceControl must exist and have a status from STATUS_STOP to STATUS_PAUSE; otherwise
    // nothing is sent and nothing is waited for.
    if (control == nullptr || control->isNull() || control->getStatus() < TMS::STATUS_STOP ||
        control->getStatus() > TMS::STATUS_PAUSE) {
        return 0x80000000u;
    }
    const HResult r = sendTo("DeviceControl", "Scene", {{"Operation", "ClearGarbageFiles"}},
                             {{"RequestId", m_cleanupRequest}});
    // Waiting begins only if the message was sent, and m_cleanupSince holds the time of the
    // request.
    m_cleanupPending = !hlib_failed(r);
    (void)os_getTickCount(&m_cleanupSince);
    return r;
}

bool ZorvanClientSyncThread::isGroupSynchronized(bool temporaryGroup)
{
    if (m_unit == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr) {
            continue;
        }
        const bool member = temporaryGroup ? row->syncKind == 1 : (row->syncKind == 2 || row->syncKind == 3);
        // Fields without a facade are passed over, as startMemorySync does not start them either;
        // waiting for one would hold the stage for good.
        if (!member || m_fieldFacades[i] == nullptr) {
            continue;
        }
        int state = -1;
        // One member that is not in state 2, or whose state cannot be read, makes the answer
        // false. A group without members counts as synchronised.
        if (hlib_failed(m_unit->getMmsState(i, &state)) || state != 2) {
            return false;
        }
    }
    return true;
}

void ZorvanClientSyncThread::noteRefusal(LinkRules::ConsoleCheck check)
{
    // Wrong password and another connected editor have causes of their own; other refusals become
    // Failed. The cause replaces one noted earlier, unlike in tellConnectFailed, which keeps the
    // first.
    m_connectFailure.store(static_cast<std::int32_t>(check == LinkRules::ConsoleCheck::WrongPassword
                                                         ? ConnectFailure::WrongPassword
                                                     : check == LinkRules::ConsoleCheck::OtherEditorConnected
                                                         ? ConnectFailure::ConsoleFull
                                                         : ConnectFailure::Failed));
    // Marks the attempt as told, so the end of the connection does not report the same refusal
    // again as a loss.
    m_failureTold = true;
    (void)log("[W] ZorvanClientSyncThread::advanceSynchronization - the console refused the link (%s)\n",
              check == LinkRules::ConsoleCheck::WrongPassword          ? "wrong password"
              : check == LinkRules::ConsoleCheck::OtherEditorConnected ? "another editor is connected"
                                                                       : "protocol");
}

void ZorvanClientSyncThread::tellRefusal(LinkRules::ConsoleCheck check)
{
    const char* reason = LinkRules::refusalReason(check);
    // A check without a reason text gets a general warning; otherwise the reason goes to the GUI.
    if (reason == nullptr) {
        (void)WMSG::showWarning("WMID_EDITOR_REFUSED");
    } else {
        (void)sendTo("GUIBridge", "Disconnected", {{"Reason", reason}});
    }
}

LinkRules::ConsoleProperties ZorvanClientSyncThread::readConsoleProperties()
{
    LinkRules::ConsoleProperties console;
    // Lives on after the return, so the c_str() given to the result stays valid until the next
    // call on the same thread.
    static thread_local std::string version;
    bool isText = false;
    if (!hlib_failed(readPropertyText("Specification/Unit/ProtocolVersion", 0, &isText, &version)) && isText) {
        console.protocolVersion = version.c_str();
    }
    // Reads client types from index 0 up to the first that fails, at most 64: if 0 and 1 can be
    // read and 2 cannot, the list has two entries.
    for (std::uint32_t e = 0; e < 64; ++e) {
        std::string type;
        if (hlib_failed(readPropertyText("Status/CommSession/ClientType", e, &isText, &type))) {
            break;
        }
        console.clientTypes.push_back(type);
    }
    std::string password;
    // A password that cannot be read as text leaves hasConsolePassword at its default, so
    // checkConsole can tell it from one that was read.
    if (!hlib_failed(readPropertyText("UserAccount/Unit/Password", 0, &isText, &password)) && isText) {
        console.hasConsolePassword = true;
        console.consolePassword = password;
    }
    return console;
}

HResult ZorvanClientSyncThread::advanceSynchronization()
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t state = m_editorState.load();
    if (state == 3 && isGroupSynchronized(true)) {
        const LinkRules::ConsoleCheck check = LinkRules::checkConsole(readConsoleProperties(), m_password);
        if (check == LinkRules::ConsoleCheck::Accept) {
            // The state stays 3 here; this only asks DeviceControl to prepare and does not itself
            // enter the next stage.
            return sendTo("DeviceControl", "PrepareToSync", {{"SyncDirection", zstDirectionText(m_direction.load())}},
                          {{"UnitId", 0}});
        }
        // The check is made and its cause stored before disconnect, since ending the link clears
        // m_password and returns the state to 0. The user is told last, when the link has been
        // asked to end.
        noteRefusal(check);
        (void)TMS::AbstractThread::sleep(500);
        (void)disconnect();
        tellRefusal(check);
        return 0;
    }
    if (state == 5 && isGroupSynchronized(false)) {
        if (m_cleanupPending) {
            // Stray scene files would be taken for real ones by the folder
            // synchronisation: state 6 follows the answer.
            m_waitingForCleanup.store(true);
            return 0;
        }
        // With the editor's selection linked to the console, the console
        // learns the selected channel once.
        std::int32_t linked = 0;
        std::int32_t channel = 0;
        std::uint8_t origin = 0;
        const bool known = !hlib_failed(readSelectedChannel(&channel, &origin));
        // Kept even when nothing is sent, as the channel that later selections can be compared
        // with; kNoChannel stands for a selection that could not be read.
        m_lastSelectedChannel = known ? channel : kNoChannel;
        if (known && !hlib_failed(readFieldInt(4, "Editor/Synchronize/SyncSelectedCH/EditorToConsole", &linked)) &&
            linked != 0) {
            (void)sendSelectedChannel();
        }
        // State 6 starts the folder channels and meters; from then on each call here only updates
        // the folder status.
        return setEditorState(6);
    }
    if (state == 6) {
        return updateDirSyncStatus();
    }
    return 0;
}


}  // namespace ZORVAN
