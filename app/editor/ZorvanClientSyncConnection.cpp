#include "ZorvanClientSyncThread.h"

#include "ZorvanMMSFieldDescriptor.h"

#include "ThreadMessage.h"
#include "comctrl_MmsSynchronizer.h"
#include "hlib_debug.h"
#include "vcom_SocketAddress.h"
#include "wmsg_WarningManager.h"

#include <cerrno>
#include <utility>

// The link's unit on the chosen adapter, and the connection to a console:
// its attempt, its refusal and its end.

namespace ZORVAN {

namespace {

unsigned short g_zstConsolePort = ComControl::COMCTRL_CONSOLE_PORT;

}  // namespace

void ZorvanClientSyncThread::setConsolePort(unsigned short port)
{
    g_zstConsolePort = port != 0 ? port : ComControl::COMCTRL_CONSOLE_PORT;
}

HResult ZorvanClientSyncThread::startClient(const char* adapterName)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_chosenAdapter = adapterName != nullptr ? adapterName : "";
        m_discovery = DiscoveryState();
    }
    if (adapterName == nullptr || adapterName[0] == '\0') {
        m_unitFailure.store(static_cast<std::int32_t>(ConnectFailure::NoInterface));
        return 0x80000000u;
    }
    const Adapter chosen = chooseAdapter(adapterName);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_adapter = chosen.name;
    }
    m_adapterAddress = chosen.address;
    if (chosen.name.empty()) {
        // Not up now, or without an IPv4 address: a "Connect" looks again.
        (void)log("[i] ZorvanClientSyncThread::startClient - network interface %s is not up or has no IPv4 "
                  "address\n",
                  adapterName);
        m_unitFailure.store(static_cast<std::int32_t>(ConnectFailure::InterfaceDown));
        return 0x80000000u;
    }
    VCOM::VComSocketAddress local;
    HResult r = local.setAddress(4, chosen.address.c_str());
    m_unit = std::make_unique<ComControl::ServerUnit>();
    r |= m_unit->initialize(0, 1, kFieldCount, 0, kDirCount, local, this, this, 0x100000);
    // The device control and the screens learn of a synchronisation's
    // changes once it is over (advanceSynchronization).
    m_unit->setOwnerRaisesNotices(true);
    r |= m_unit->setEventChannelName(0, "EVT");
    r |= m_unit->setupEventMessenger(0, "Event", this, kSourceId);
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row != nullptr && row->tag != nullptr) {
            r |= m_unit->setMmsChannelName(i, row->tag);
        }
    }
    r |= bindMemoryChannels();
    if (!hlib_failed(r)) {
        // Without its folders the link still works: the memories only.
        m_dirChannelsReady = !hlib_failed(setupDirectoryChannels());
    }
    if (hlib_failed(r)) {
        (void)log("[E] ZorvanClientSyncThread::startClient - cannot initialize ServerUnit!\n");
        (void)stopClient();
        m_unitFailure.store(static_cast<std::int32_t>(ConnectFailure::LinkSetup));
        return 0x80000000u;
    }
    watchFolders();
    startDiscovery(chosen);
    // Told last: a thread that sees the unit sees its discovery's state too.
    m_unitFailure.store(static_cast<std::int32_t>(ConnectFailure::None));
    m_unitReady.store(true);
    return 0;
}

HResult ZorvanClientSyncThread::stopClient()
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    stopDiscovery();
    m_folderWatch.stop();
    if (m_dirChannelsReady) {
        for (std::uint32_t i = 0; i < kDirCount; ++i) {
            (void)m_unit->endDirSync(i);
        }
    }
    (void)m_unit->disconnect();
    // The unit goes without its connection's end reaching its memory
    // channels: what they hold of a synchronisation (changes already
    // imported, whose notices wait for this thread to raise them) is raised
    // now, whether or not every channel has ended its phase, so that the
    // device control and the screens still learn of those changes.
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        ComControl::MmsSynchronizer* channel = m_unit->getMmsSynchronizer(i);
        if (channel != nullptr && channel->hasHeldNotices()) {
            channel->raiseHeldNotices();
        }
    }
    m_unitReady.store(false);
    m_unit.reset();
    m_unitFailure.store(static_cast<std::int32_t>(chosenInterface().empty() ? ConnectFailure::NoInterface
                                                                             : ConnectFailure::LinkSetup));
    m_dirChannelsReady = false;
    for (auto& accessor : m_dirAccessors) {
        accessor.reset();
    }
    if (m_editorState.load() != 0) {
        // Ended on this side's request, as a "Disconnect": not told as a
        // failed attempt.
        m_editorState.store(1);
        onDisconnected(0);
    }
    planTick();
    return 0;
}


ZorvanClientSyncThread::ConnectFailure ZorvanClientSyncThread::connectFailureOf(int osError)
{
    switch (osError) {
    case ECONNREFUSED:
    case ECONNRESET: return ConnectFailure::Refused;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EADDRNOTAVAIL: return ConnectFailure::NoRoute;
    case ETIMEDOUT: return ConnectFailure::NoAnswer;
    default: return ConnectFailure::Failed;
    }
}

const char* ZorvanClientSyncThread::connectFailureName(ConnectFailure failure)
{
    switch (failure) {
    case ConnectFailure::Refused: return "Refused";
    case ConnectFailure::NoRoute: return "NoRoute";
    case ConnectFailure::NoAnswer: return "NoAnswer";
    case ConnectFailure::WrongPassword: return "WrongPassword";
    case ConnectFailure::ConsoleFull: return "ConsoleFull";
    case ConnectFailure::Failed: return "Failed";
    case ConnectFailure::NoInterface: return "NoInterface";
    case ConnectFailure::InterfaceDown: return "InterfaceDown";
    case ConnectFailure::LinkSetup: return "LinkSetup";
    case ConnectFailure::Lost: return "Lost";
    default: return "";
    }
}

HResult ZorvanClientSyncThread::connect(const char* targetAddress, std::int32_t direction)
{
    // A "Connect" that names no console asks nothing of the link (the
    // device control sends one after a project load): nothing is said.
    if (targetAddress == nullptr || (direction != 1 && direction != 2) || m_editorState.load() != 0) {
        return 0x80000000u;
    }
    const std::string chosen = chosenInterface();
    if (m_unit == nullptr && !chosen.empty() && m_mmsState != 2) {
        // The chosen interface may have come up since it was chosen.
        (void)startClient(chosen.c_str());
    }
    if (m_unit == nullptr) {
        // Nothing would ever answer: the waiting pop-up is told why at once,
        // and the terminal says what the user asked for. A warning: it is
        // the set-up's state, not a fault.
        ConnectFailure failure = unitFailure();
        if (chosen.empty() || failure == ConnectFailure::None) {
            failure = ConnectFailure::NoInterface;
        }
        if (failure == ConnectFailure::NoInterface) {
            (void)log("[W] Connect to %s: no network interface is chosen for consoles (Setup > Network "
                      "Interface)\n",
                      targetAddress);
        } else if (failure == ConnectFailure::InterfaceDown) {
            (void)log("[W] Connect to %s: network interface %s is not up or has no IPv4 address\n", targetAddress,
                      chosen.c_str());
        } else {
            (void)log("[W] Connect to %s: the link could not be set up on network interface %s\n", targetAddress,
                      chosen.c_str());
        }
        m_connectFailure.store(static_cast<std::int32_t>(ConnectFailure::None));
        m_failureTold = false;
        tellConnectFailed(failure);
        return 0x80000000u;
    }
    m_connectFailure.store(static_cast<std::int32_t>(ConnectFailure::None));
    m_failureTold = false;
    m_propertiesIn = false;
    VCOM::VComSocketAddress console;
    HResult r = console.setAddress(4, targetAddress);
    if (!hlib_failed(r)) {
        r = m_unit->connect(console, g_zstConsolePort);
    }
    if (hlib_failed(r)) {
        (void)log("[E] ZorvanClientSyncThread::connect - cannot connect to %s\n", targetAddress);
        // Refused at once (no route, a refusing address): the state never
        // left 0, so the pop-up that waits is told in a message of its own.
        const int osError = m_unit->getConnectOsError();
        tellConnectFailed(osError != 0 ? connectFailureOf(osError) : ConnectFailure::Failed);
        return 0x80000000u;
    }
    (void)setEditorState(2);
    m_direction.store(direction);
    m_consoleAddress = targetAddress;
    return 0;
}

HResult ZorvanClientSyncThread::disconnect()
{
    if (m_unit == nullptr || m_editorState.load() == 0) {
        return 0x80000000u;
    }
    (void)setEditorState(1);
    if (m_unit->isConnected()) {
        return m_unit->disconnect();
    }
    // A connect still under way is given up: its socket closes here and
    // nothing of that attempt reaches this thread afterwards, so the next
    // "Connect" is a fresh attempt rather than a ride on this one.
    (void)m_unit->disconnect();
    onDisconnected(0);
    return 0;
}

void ZorvanClientSyncThread::onConnected(int)
{
    // A new link starts from whole images: earlier changes are not sent.
    for (auto& facade : m_fieldFacades) {
        if (facade != nullptr) {
            (void)facade->clearChanges();
        }
    }
    const std::int32_t d = m_direction.load();
    if ((d == 1 || d == 2) && m_unit != nullptr) {
        (void)setEditorState(3);
    }
}

void ZorvanClientSyncThread::onConnectFailed(int unitId)
{
    (void)log("[i] connectFailed - UnitId = %d\n", unitId);
    // A connect the system refused has its reason, noted before the state
    // returns to 0 so that the pop-up reads it there; a refusal can end the
    // attempt before the GUI has seen the state leave 0, so the waiting
    // pop-up is told in a message of its own as well (it tells one failure
    // per attempt). A connection that came up and failed later (a reset, a
    // send that failed) is told as its end (onDisconnected).
    if (m_editorState.load() == 2 && m_unit != nullptr) {
        const int osError = m_unit->getConnectOsError();
        tellConnectFailed(osError != 0 ? connectFailureOf(osError) : ConnectFailure::Failed);
    }
    onDisconnected(unitId);
}

void ZorvanClientSyncThread::tellConnectFailed(ConnectFailure cause)
{
    if (lastConnectFailure() == ConnectFailure::None) {
        m_connectFailure.store(static_cast<std::int32_t>(cause));
    }
    if (std::exchange(m_failureTold, true)) {
        return;
    }
    (void)sendTo("GUIBridge", "ConnectFailed", {{"Cause", connectFailureName(lastConnectFailure())}});
}

void ZorvanClientSyncThread::onDisconnected(int unitId)
{
    (void)log("[i] disconnected - UnitId = %d\n", unitId);
    // An attempt that ends before the link is up, without this side asking
    // (state 1: "Disconnect", a refusal, the client stopped), is told why:
    // the console's check when its property memory was in and the check
    // refuses it, else the loss (or the cause noted already). Told before
    // the state returns to 0, so that the pop-up reads the cause there.
    const std::int32_t ending = m_editorState.load();
    if (ending >= 2 && ending <= 5 && !m_failureTold) {
        LinkRules::ConsoleCheck check = LinkRules::ConsoleCheck::Accept;
        if (ending == 3 && m_propertiesIn) {
            check = LinkRules::checkConsole(readConsoleProperties(), m_password);
        }
        if (check != LinkRules::ConsoleCheck::Accept) {
            noteRefusal(check);
            tellRefusal(check);
        } else {
            tellConnectFailed(ConnectFailure::Lost);
        }
    }
    m_propertiesIn = false;
    const std::int32_t was = m_direction.exchange(0);
    closeMeters();
    // Published directly: the unit may be gone already.
    noteStateEntered(0);
    m_editorState.store(0);
    (void)setSystemInfo("EditorState", 0, HVariant(static_cast<std::uint32_t>(0)));
    (void)commitSystemInfo();
    m_password = LinkRules::ConnectPassword();
    tellRefusedFiles(true);
    m_refusedTold.clear();
    resetDirSyncCounters();
    m_dirStartPending.fill(false);
    m_cleanupPending = false;
    m_waitingForCleanup.store(false);
    if (was == 2) {
        (void)sendTo("DeviceControl", "Scene", {{"Operation", "ListCompensation"}});
    }
    if (std::exchange(m_linked, false)) {
        (void)WMSG::showWarning("WMID_EDITOR_DISCONNECTED");
    }
}


}  // namespace ZORVAN
