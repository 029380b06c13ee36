#include "ZorvanClientSyncThread.h"

#include "ZorvanEventText.h"

#include "ZorvanMMSFieldDescriptor.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "comctrl_MmsFieldFacade.h"
#include "devctrl_Broker.h"
#include "hlib_debug.h"
#include "os_support.h"

#include <cstring>

// The thread itself: its life, the memory fields it synchronises, the
// messages of the other threads, the console's events and the user events.
// The other concerns of the class live beside it: the adapters
// (ZorvanClientSyncAdapters.cpp), the unit and the connection
// (ZorvanClientSyncConnection.cpp), the discovery (ZorvanClientSyncDiscovery.cpp),
// the stages of a synchronisation (ZorvanClientSyncStages.cpp), the scene and
// library folders (ZorvanClientSyncFolders.cpp), the meters
// (ZorvanClientSyncMeters.cpp) and the tick (ZorvanClientSyncTick.cpp).

namespace ZORVAN {

ZorvanClientSyncThread::ZorvanClientSyncThread() : TMS::AbstractThread(5) {}

ZorvanClientSyncThread::~ZorvanClientSyncThread()
{
    if (getTaskId() != -1) {
        (void)release();
    }
}

std::uint32_t ZorvanClientSyncThread::taskKey() const
{
    const std::int16_t id = getTaskId();
    return id < 0 ? 0u : kTaskKeyBit | static_cast<std::uint16_t>(id);
}

std::string ZorvanClientSyncThread::interfaceName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_adapter;
}

std::string ZorvanClientSyncThread::chosenInterface() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_chosenAdapter;
}

HResult ZorvanClientSyncThread::onInitialize(const TMS::MessageParameterMap& parameters)
{
    (void)m_facades.init("Sync", this);
    return TMS::AbstractThread::onInitialize(parameters);
}

HResult ZorvanClientSyncThread::onFinalize()
{
    const HResult r = TMS::AbstractThread::onFinalize();
    (void)stopClient();
    endDiscovery();
    releaseFieldFacades();
    return r;
}

// ---------------------------------------------------------------------------
// System information and the memory fields

HResult ZorvanClientSyncThread::onChangeSystemInfo()
{
    const HResult r = TMS::AbstractThread::onChangeSystemInfo();
    HVariant v;
    if (isSystemInfoChanged("MMSState", 0, true)) {
        (void)getSystemInfo(&v, "MMSState", 0);
        const std::int32_t state = v.toInt();
        if (state != m_mmsState) {
            m_mmsState = state;
            if (state == 1) {
                DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
                for (std::uint32_t i = 0; i < kFieldCount; ++i) {
                    const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
                    MMS::IField* field = nullptr;
                    if (row == nullptr || hlib_failed(broker.getField(&field, row->name)) || field == nullptr) {
                        continue;
                    }
                    m_fields[i] = field;
                    auto facade = std::make_unique<ComControl::MmsFieldFacade>(field, taskKey());
                    if (!hlib_failed(facade->attach())) {
                        m_fieldFacades[i] = std::move(facade);
                    }
                }
                (void)bindMemoryChannels();
            } else if (state == 2) {
                (void)stopClient();
                releaseFieldFacades();
            }
        }
    }
    const bool product = isSystemInfoChanged("ProductState", 0, true);
    const bool run = isSystemInfoChanged("RunMode", 0, true);
    if (product || run) {
        HVariant p;
        HVariant m;
        (void)getSystemInfo(&p, "ProductState", 0);
        (void)getSystemInfo(&m, "RunMode", 0);
        if (p.toInt() != m_productState || m.toInt() != m_runMode) {
            m_productState = p.toInt();
            m_runMode = m.toInt();
            if (m_productState == 1 && m_runMode != 0) {
                (void)stopClient();
            }
        }
    }
    return r;
}

void ZorvanClientSyncThread::releaseFieldFacades()
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        if (m_fieldFacades[i] != nullptr) {
            m_fieldFacades[i]->detach();
            m_fieldFacades[i].reset();
        }
        if (m_fields[i] != nullptr) {
            const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
            (void)broker.releaseField(m_fields[i], row != nullptr ? row->name : "");
            m_fields[i] = nullptr;
        }
    }
}

HResult ZorvanClientSyncThread::bindMemoryChannels()
{
    if (m_unit == nullptr || m_mmsState != 1) {
        return 0;
    }
    HResult r = 0;
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr || m_fieldFacades[i] == nullptr) {
            continue;
        }
        r |= m_unit->setupMmsSynchronizer(i, row->name, m_fieldFacades[i].get(), nullptr, 0, kSourceId);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Messages

HResult ZorvanClientSyncThread::sendTo(const char* thread, const char* command,
                                       const std::vector<std::pair<const char*, std::string>>& texts,
                                       const std::vector<std::pair<const char*, std::int32_t>>& numbers)
{
    TMS::AbstractMessage m;
    HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= m.setString("CommandName", command);
    for (const auto& t : texts) {
        r |= m.setString(t.first, t.second.c_str());
    }
    for (const auto& n : numbers) {
        r |= m.setInt32(n.first, n.second);
    }
    if (hlib_failed(r)) {
        return r;
    }
    return m.sendWithWaiting(thread);
}

HResult ZorvanClientSyncThread::onReceiveMessage(const TMS::AbstractMessage& message)
{
    (void)TMS::AbstractThread::onReceiveMessage(message);
    if (message.getCommandId() != 0 || m_runMode != 0) {
        return 0;
    }
    const char* command = message.getParameter("CommandName").toString();
    if (command == nullptr) {
        return 0;
    }
    if (std::strcmp(command, "SetInterface") == 0) {
        (void)stopClient();
        const char* name = message.getParameter("Interface").toString();
        return startClient(name);
    }
    if (std::strcmp(command, "Connect") == 0) {
        const char* direction = message.getParameter("Direction").toString();
        const char* target = message.getParameter("TargetIP").toString();
        const HResult r =
            connect(target, direction != nullptr && std::strcmp(direction, "ClientToServer") == 0 ? 1 : 2);
        // The password as given (none when the message had none); kept
        // only until the link ends, never logged.
        const HVariant& password = message.getParameter("Password");
        m_password.present = password.isValid() && password.toString() != nullptr;
        m_password.digest = m_password.present ? password.toString() : "";
        m_connectCommands.fetch_add(1);
        return r;
    }
    if (std::strcmp(command, "Disconnect") == 0) {
        return disconnect();
    }
    if (std::strcmp(command, "Re:PrepareToSync") == 0) {
        if (m_unit != nullptr && m_unit->isConnected() && m_editorState.load() == 3) {
            return setEditorState(4);
        }
        return 0;
    }
    if (std::strcmp(command, "Re:Scene") == 0) {
        const char* operation = message.getParameter("Operation").toString();
        if (operation == nullptr || std::strcmp(operation, "ClearGarbageFiles") != 0 || !m_cleanupPending ||
            message.getParameter("RequestId").toInt() != m_cleanupRequest) {
            return 0;
        }
        m_cleanupPending = false;
        m_waitingForCleanup.store(false);
        if (hlib_failed(static_cast<HResult>(message.getParameter("Result").toInt()))) {
            (void)log("[E] ZorvanClientSyncThread::onReceiveMessage - cannot clear the scene banks!\n");
        }
        return m_editorState.load() == 5 ? advanceSynchronization() : 0;
    }
    if (std::strcmp(command, "Scene") == 0 && m_unit != nullptr) {
        const char* operation = message.getParameter("Operation").toString();
        const char* status = message.getParameter("Status").toString();
        const char* number = message.getParameter("NumberString").toString();
        if (operation != nullptr && status != nullptr && std::strcmp(operation, "Recall") == 0 &&
            std::strcmp(status, "Start") == 0) {
            std::string name;
            std::string data;
            if (hlib_failed(makeRecallSceneEvent(&name, &data, number != nullptr ? number : ""))) {
                return 0x80000000u;
            }
            return sendEvent(name.c_str(), data.c_str());
        }
        return 0;
    }
    if (std::strcmp(command, "LibSync") == 0 && m_unit != nullptr) {
        const char* onOff = message.getParameter("Switch").toString();
        if (!m_dirChannelsReady) {
            return 0x80000000u;
        }
        const bool on = onOff != nullptr && std::strcmp(onOff, "On") == 0;
        HResult r = 0;
        for (std::uint32_t i = 2; i < kDirCount; ++i) {
            m_dirStartPending[i] = false;
            if (!on) {
                r |= m_unit->endDirSync(i);
                continue;
            }
            int dirState = 0;
            if (!hlib_failed(m_unit->getDirSyncState(&dirState, i)) && dirState == 3) {
                // Still ending: started once the console has answered.
                m_dirStartPending[i] = true;
            } else if (dirState == 0) {
                r |= m_unit->startDirSync(i, m_direction.load());
            }
        }
        return r;
    }
    if ((std::strcmp(command, "Transport") == 0 || std::strcmp(command, "PlayList") == 0) && m_unit != nullptr) {
        auto text = [&](const char* key) {
            const char* value = message.getParameter(key).toString();
            return value != nullptr ? value : "";
        };
        const std::string operation = text("Operation");
        std::string name;
        std::string data;
        HResult r = 0x80000000u;
        if (std::strcmp(command, "Transport") == 0) {
            r = makeTransportEvent(&name, &data, operation.c_str(), text("FileName"), text("NumberString"));
        } else if (operation == "Sort") {
            r = makePlayListSortEvent(&name, &data, text("ModeName"), text("Direction"));
        } else if (operation == "Mark") {
            r = makePlayListMarkEvent(&name, &data, text("Kind"), text("FileName"), text("NumberString"));
        } else if (operation == "ChangeDirectory") {
            r = makePlayListChangeDirectoryEvent(&name, &data, text("DirName"), text("NumberString"));
        } else {
            return 0;
        }
        // An event that cannot be built is not sent.
        return hlib_failed(r) ? r : sendEvent(name.c_str(), data.c_str());
    }
    return 0;
}

void ZorvanClientSyncThread::onSyncFinished(int)
{
    // Called by the unit on this task, in the pass that took the console's
    // frames: the end of the property pull is noted at once, so that a
    // connection lost in the same pass, before the user event is served,
    // is still told what the check would have said.
    if (m_editorState.load() == 3 && isGroupSynchronized(true)) {
        m_propertiesIn = true;
    }
    (void)setUserEvent(kUserSyncFinished);
}

void ZorvanClientSyncThread::wakeup(int, VCOM::IVCom*) { (void)setUserEvent(kUserSocket); }

// ---------------------------------------------------------------------------
// Reading the synchronised fields

HResult ZorvanClientSyncThread::readPropertyText(const char* path, std::uint32_t element, bool* isText,
                                                 std::string* text)
{
    return readFieldText(9, path, isText, text, element);
}

HResult ZorvanClientSyncThread::readFieldValue(std::uint32_t fieldIndex, const char* path,
                                               const std::uint32_t* element, HVariant* value, std::uint8_t* origin)
{
    ComControl::MmsFieldFacade* facade = fieldIndex < kFieldCount ? m_fieldFacades[fieldIndex].get() : nullptr;
    if (facade == nullptr) {
        return 0x80000000u;
    }
    char root[64] = {};
    HResult r = facade->getDefaultRootName(root);
    ComControl::MmsAddress address;
    if (!hlib_failed(r)) {
        r = facade->resolveAddressText(root, path, &address);
    }
    if (hlib_failed(r) || (element != nullptr && address.depth == 0)) {
        return 0x80000000u;
    }
    if (element != nullptr) {
        address.indices[address.depth - 1] = *element;
    }
    return facade->getValue(root, address, value, origin);
}

HResult ZorvanClientSyncThread::readFieldText(std::uint32_t fieldIndex, const char* path, bool* isText,
                                              std::string* text, std::uint32_t element)
{
    *isText = false;
    text->clear();
    HVariant value;
    std::uint8_t origin = 0;
    const HResult r = readFieldValue(fieldIndex, path, &element, &value, &origin);
    if (hlib_failed(r)) {
        return r;
    }
    if (value.toString() != nullptr) {
        *isText = true;
        *text = value.toString();
    }
    return 0;
}

HResult ZorvanClientSyncThread::readFieldInt(std::uint32_t fieldIndex, const char* path, std::int32_t* value)
{
    *value = 0;
    HVariant v;
    std::uint8_t origin = 0;
    const HResult r = readFieldValue(fieldIndex, path, nullptr, &v, &origin);
    if (!hlib_failed(r)) {
        *value = v.toInt();
    }
    return r;
}

// ---------------------------------------------------------------------------
// Events and user events

HResult ZorvanClientSyncThread::sendEvent(const char* name, const char* data)
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    const HResult r = m_unit->sendEvent(0, 0, name, data);
    if (!hlib_failed(r)) {
        // The unit learns of the send once the socket reports it, in a
        // later pass; the tick planned at the end of this one counts it now.
        (void)os_getTickCount(&m_lastOwnSend);
        m_ownSendSeen = true;
    }
    return r;
}

HResult ZorvanClientSyncThread::execute(std::uint32_t source, const char* eventName, const char* argumentText)
{
    if (!LinkRules::isAcceptedConsoleEvent(eventName)) {
        return 0x80000000u;
    }
    const char* data = argumentText != nullptr ? argumentText : "";
    // What the console tells goes to the application services; a failure
    // leaves the event unanswered.
    HResult applied = 0;
    if (std::strcmp(eventName, "ChangeSelectedCH") == 0) {
        applied = applyChangeSelectedChEvent(source, data, true);
        // The console knows its own selection: it is not sent back (unless
        // this side has chosen another one since).
        std::int32_t channel = 0;
        std::uint8_t origin = 0;
        if (!hlib_failed(readSelectedChannel(&channel, &origin)) && origin >= kLinkOrigins) {
            m_lastSelectedChannel = channel;
        }
    } else if (std::strcmp(eventName, "NotifySyncStatus") == 0) {
        applied = applyNotifySyncStatusEvent(source, data);
    } else if (std::strcmp(eventName, "onRecalledScene") == 0) {
        applied = applyRecalledSceneEvent(source, data);
    } else if (std::strcmp(eventName, "onSetWarningMessage") == 0) {
        applied = applySetWarningMessageEvent(source, data);
    }
    const std::int32_t state = m_editorState.load();
    const std::int32_t next = LinkRules::stateAfterConsoleEvent(state, eventName);
    if (next != state) {
        (void)setEditorState(next);
        (void)advanceSynchronization();
    }
    return applied;
}

HResult ZorvanClientSyncThread::readSelectedChannel(std::int32_t* channel, std::uint8_t* origin)
{
    *channel = 0;
    *origin = 0;
    HVariant v;
    if (hlib_failed(readFieldValue(kConsoleSetupField, "Common/SelectedCH", nullptr, &v, origin))) {
        return 0x80000000u;
    }
    *channel = v.toInt();
    return 0;
}

HResult ZorvanClientSyncThread::sendSelectedChannel()
{
    std::string name;
    std::string data;
    // An event that cannot be built is not sent.
    if (hlib_failed(makeChangeSelectedChEvent(&name, &data))) {
        return 0x80000000u;
    }
    return sendEvent(name.c_str(), data.c_str());
}

void ZorvanClientSyncThread::checkSelectedChannel()
{
    std::int32_t channel = 0;
    std::uint8_t origin = 0;
    if (hlib_failed(readSelectedChannel(&channel, &origin)) || channel == m_lastSelectedChannel) {
        return;
    }
    m_lastSelectedChannel = channel;
    // Values written by a link (origins 224 and up, the console's among
    // them) are not sent back.
    std::int32_t linked = 0;
    if (origin < kLinkOrigins &&
        !hlib_failed(readFieldInt(4, "Editor/Synchronize/SyncSelectedCH/EditorToConsole", &linked)) && linked != 0) {
        (void)sendSelectedChannel();
    }
}

HResult ZorvanClientSyncThread::onUserEvent(std::uint32_t bit)
{
    if (m_unit == nullptr) {
        return 0;
    }
    switch (bit) {
    case 0:
        if (!m_unit->isConnected()) {
            break;
        }
        if (m_editorState.load() == 6) {
            checkSelectedChannel();
        }
        (void)m_unit->sendMmsChanges();
        m_changesFlowing = true;
        break;
    case kUserFolders: (void)m_unit->process(0); break;
    case kUserSocket: {
        // A step after the socket's events lets the folders move on at once
        // when a file ended or began; a resting link (a keep-alive came)
        // leaves its folders to their watch and to the next tick, which
        // reads their notices without a read of each folder per frame.
        const bool folders = foldersStepping();
        (void)m_unit->processSocketEvents();
        if (m_unit != nullptr && (folders || foldersStepping())) {
            (void)m_unit->process(0);
        }
        break;
    }
    case kUserSyncFinished: {
        // The changes the memories' synchronisation brought wake the device
        // control and the screens once "EditorState" 6 is published: they
        // do not hold that step up. Those of an earlier stage (the console's
        // properties) reach them before the link acts on that stage's end,
        // as the threads it then asks expect.
        const bool memories = m_editorState.load() == 5;
        if (!memories && m_unit != nullptr) {
            m_unit->raiseHeldNotices();
        }
        (void)advanceSynchronization();
        if (memories && m_unit != nullptr) {
            m_unit->raiseHeldNotices();
        }
        break;
    }
    case kUserMeters: receiveMeters(); break;
    default: break;
    }
    return 0;
}


}  // namespace ZORVAN
