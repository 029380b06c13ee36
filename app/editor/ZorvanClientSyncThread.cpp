#include "ZorvanClientSyncThread.h"

#include "ZorvanEventText.h"

#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanMeterPool.h"
#include "ZorvanHSDPListener.h"
#include "ZorvanProductInfo.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "comctrl_FileAccessor.h"
#include "comctrl_MmsFieldFacade.h"
#include "devctrl_Broker.h"
#include "hlib_debug.h"
#include "os_network.h"
#include "os_support.h"
#include "vcom_SocketAddress.h"
#include "wmsg_WarningManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace ZORVAN {

namespace {

ZorvanClientSyncThread::AdapterLister g_zstLister = &ZorvanClientSyncThread::systemAdapters;
unsigned short g_zstPort = ComControl::COMCTRL_CONSOLE_PORT;
std::atomic<std::uint32_t> g_zstCleanupWaitMs{ZorvanClientSyncThread::kSceneCleanupWaitMs};
std::atomic<bool> g_zstTickSendsChanges{true};

// The scene and library folders mirrored with the console, under the user
// data folder.
struct ZstDirRow {
    const char* tag;
    const char* name;
    const char* folder;
    const char* extension;
    std::uint32_t entries;
};
const ZstDirRow kZstDirRows[ZorvanClientSyncThread::kDirCount] = {
    {"S_A", "SceneA", "SceneList/BankA", "qzs", 101},
    {"S_B", "SceneB", "SceneList/BankB", "qzs", 101},
    {"L_A", "LibraryA", "Library/BankA", "qzp", 1000},
    {"L_B", "LibraryB", "Library/BankB", "qzp", 1000},
};

const char* zstDirectionText(std::int32_t direction)
{
    return direction == 1 ? "ClientToServer" : "ServerToClient";
}

// Whether another socket holds UDP port on the IPv4 address, so that a bind
// as the discovery makes its own (no sharing of the address) is refused.
bool zstUdpPortHeld(const std::string& address, unsigned short port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool held = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 && errno == EADDRINUSE;
    (void)::close(fd);
    return held;
}

}  // namespace

std::vector<ZorvanClientSyncThread::Adapter> ZorvanClientSyncThread::systemAdapters()
{
    std::vector<Adapter> out;
    std::vector<OSSUPPORT::NetworkInterface> list;
    if (hlib_failed(os_getNetworkInterfaces(&list))) {
        return out;
    }
    for (const OSSUPPORT::NetworkInterface& i : list) {
        // An interface gone since it was listed answers no address.
        bool automatic = false;
        OSSUPPORT::IPAddress address;
        OSSUPPORT::IPAddress netmask;
        OSSUPPORT::IPAddress gateway;
        if (!hlib_failed(
                os_getInterfaceAddress(i.name.c_str(), &automatic, &address, &netmask, &gateway, nullptr)) &&
            address.isValid()) {
            Adapter adapter{i.name, address.toString()};
            if (netmask.isValid()) {
                adapter.netmask = netmask.toString();
            }
            out.push_back(adapter);
        }
    }
    return out;
}

void ZorvanClientSyncThread::setAdapterLister(AdapterLister lister)
{
    g_zstLister = lister != nullptr ? lister : &ZorvanClientSyncThread::systemAdapters;
}

void ZorvanClientSyncThread::setConsolePort(unsigned short port)
{
    g_zstPort = port != 0 ? port : ComControl::COMCTRL_CONSOLE_PORT;
}

void ZorvanClientSyncThread::setTickSendsChanges(bool on) { g_zstTickSendsChanges.store(on); }

void ZorvanClientSyncThread::setSceneCleanupWait(std::uint32_t ms)
{
    g_zstCleanupWaitMs.store(ms != 0 ? ms : kSceneCleanupWaitMs);
}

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

ZorvanClientSyncThread::DiscoveryState ZorvanClientSyncThread::discoveryState() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_discovery;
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
    if (m_discoveryStarted) {
        (void)ZorvanHSDPListener::getInstance().stop();
        m_discoveryStarted = false;
    }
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

// ---------------------------------------------------------------------------
// Adapter, unit and connection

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
    const std::vector<Adapter> adapters = g_zstLister();
    Adapter chosen;
    if (adapters.size() == 1) {
        chosen = adapters.front();
    }
    for (const Adapter& a : adapters) {
        if (a.name == adapterName) {
            chosen = a;
        }
    }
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
    m_unitReady.store(true);
    m_unitFailure.store(static_cast<std::int32_t>(ConnectFailure::None));
    if (m_dirChannelsReady && !m_folderWatch.isRunning() &&
        !hlib_failed(m_folderWatch.start([this] { (void)setUserEvent(kUserFolders); }))) {
        const std::string user =
            ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
        std::vector<std::string> folders;
        for (const ZstDirRow& row : kZstDirRows) {
            folders.push_back(user + "/" + row.folder);
        }
        // A folder that cannot be watched is still looked at on each tick.
        (void)m_folderWatch.watch(folders);
    }

    // Announce the editor and look for consoles on the adapter.
    ZorvanHSDPListener& discovery = ZorvanHSDPListener::getInstance();
    HResult d = 0;
    if (!m_discoveryStarted) {
        d = discovery.start("Halvex Corporation", ZorvanProductInfo::getInstance().getModelName(0), this);
        m_discoveryStarted = !hlib_failed(d);
    }
    unsigned char mac[6] = {};
    if (hlib_failed(os_getMacAddress(chosen.name.c_str(), mac, 6))) {
        std::memset(mac, 0, sizeof mac);
    }
    discovery.setMacAddress(mac, 6);
    discovery.setAddresses(chosen.address.c_str(), chosen.netmask.c_str());
    bool isText = false;
    std::string deviceName;
    (void)readFieldText(4, "Network/DeviceName", &isText, &deviceName);
    discovery.setDeviceName(deviceName.c_str());
    if (!hlib_failed(d)) {
        d = discovery.addService(ZorvanHSDPListener::kServiceName, chosen.name.c_str());
    }
    // Looked at before the discovery takes the port (the last client's
    // socket on it was closed as that client stopped): the discovery's own
    // bind, refused the same way, would only be tried again unseen.
    const bool portHeld = !hlib_failed(d) && zstUdpPortHeld(chosen.address, HSDP::HSDP_PORT);
    if (!hlib_failed(d)) {
        d = discovery.registerServices();
    }
    if (hlib_failed(d)) {
        // The unit stays: a console is still reached by its address.
        (void)log("[E] ZorvanClientSyncThread::startClient - cannot start HSDP listener!\n");
        (void)log("[W] Consoles cannot be looked for on network interface %s: connect to one by its IP address\n",
                  chosen.name.c_str());
        std::lock_guard<std::mutex> guard(m_lock);
        m_discovery.state = Discovery::NotStarted;
    } else if (portHeld) {
        (void)log("[W] Consoles cannot be found on network interface %s: UDP port %u of %s is in use by another "
                  "program; connect to a console by its IP address\n",
                  chosen.name.c_str(), static_cast<unsigned>(HSDP::HSDP_PORT), chosen.address.c_str());
        std::lock_guard<std::mutex> guard(m_lock);
        m_discovery.state = Discovery::PortHeld;
        m_discovery.port = HSDP::HSDP_PORT;
    }
    return 0;
}

HResult ZorvanClientSyncThread::stopClient()
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    ZorvanHSDPListener& discovery = ZorvanHSDPListener::getInstance();
    (void)discovery.unregisterServices();
    (void)discovery.removeService(ZorvanHSDPListener::kServiceName, nullptr);
    m_folderWatch.stop();
    if (m_dirChannelsReady) {
        for (std::uint32_t i = 0; i < kDirCount; ++i) {
            (void)m_unit->endDirSync(i);
        }
    }
    (void)m_unit->disconnect();
    m_unitReady.store(false);
    m_unit.reset();
    m_unitFailure.store(static_cast<std::int32_t>(chosenInterface().empty() ? ConnectFailure::NoInterface
                                                                             : ConnectFailure::LinkSetup));
    m_dirChannelsReady = false;
    for (auto& accessor : m_dirAccessors) {
        accessor.reset();
    }
    if (m_editorState.load() != 0) {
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
        m_connectFailure.store(static_cast<std::int32_t>(failure));
        (void)sendTo("GUIBridge", "ConnectFailed", {{"Cause", connectFailureName(failure)}});
        return 0x80000000u;
    }
    m_connectFailure.store(static_cast<std::int32_t>(ConnectFailure::None));
    VCOM::VComSocketAddress console;
    HResult r = console.setAddress(4, targetAddress);
    if (!hlib_failed(r)) {
        r = m_unit->connect(console, g_zstPort);
    }
    if (hlib_failed(r)) {
        (void)log("[E] ZorvanClientSyncThread::connect - cannot connect to %s\n", targetAddress);
        // Refused at once (no route, a refusing address): the state never
        // left 0, so the pop-up that waits is told in a message of its own.
        const int osError = m_unit->getConnectOsError();
        const ConnectFailure failure = osError != 0 ? connectFailureOf(osError) : ConnectFailure::Failed;
        m_connectFailure.store(static_cast<std::int32_t>(failure));
        (void)sendTo("GUIBridge", "ConnectFailed", {{"Cause", connectFailureName(failure)}});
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
    // Noted before the state returns to 0, so that the pop-up reads it there.
    if (m_unit != nullptr && lastConnectFailure() == ConnectFailure::None) {
        const int osError = m_unit->getConnectOsError();
        m_connectFailure.store(static_cast<std::int32_t>(osError != 0 ? connectFailureOf(osError)
                                                                      : ConnectFailure::Failed));
    }
    // A refusal can end the attempt before the GUI has seen the state leave
    // 0: the waiting pop-up is told in a message of its own as well (it
    // tells one failure per attempt).
    (void)sendTo("GUIBridge", "ConnectFailed", {{"Cause", connectFailureName(lastConnectFailure())}});
    onDisconnected(unitId);
}

void ZorvanClientSyncThread::onDisconnected(int unitId)
{
    (void)log("[i] disconnected - UnitId = %d\n", unitId);
    const std::int32_t was = m_direction.exchange(0);
    if (m_metersOpen) {
        (void)m_meters.close();
        m_metersOpen = false;
        (void)ZorvanMeterPool::getInstance().reset();
    }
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
    (void)WMSG::showWarning("WMID_EDITOR_DISCONNECTED");
}

void ZorvanClientSyncThread::onSyncFinished(int) { (void)setUserEvent(kUserSyncFinished); }

void ZorvanClientSyncThread::wakeup(int, VCOM::IVCom*) { (void)setUserEvent(kUserSocket); }

void ZorvanClientSyncThread::onDataReady(HMDP::HMDPClient*) { (void)setUserEvent(kUserMeters); }

void ZorvanClientSyncThread::onHsdpChanged() { (void)setUserEvent(kUserDiscovery); }

HResult ZorvanClientSyncThread::applyPeakHold()
{
    // The meters of the whole program hold their peaks while the console's
    // setup says so; without the memory the flag stays as it is.
    std::int32_t on = 0;
    const HResult r = readFieldInt(kSetupField, "Meter/PeakHold/On", &on);
    if (hlib_failed(r)) {
        return r;
    }
    ZorvanMeterPool::setPeakHold(on != 0);
    return 0;
}

HResult ZorvanClientSyncThread::onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size)
{
    LinkRules::MeterBlock block;
    if (hlib_failed(LinkRules::parseMeterBlock(header, HMDP::HMDP_BLOCK_HEADER_SIZE, &block))) {
        return 0x80000000u;
    }
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    const std::uint32_t poolKind = pool.isKind3Block(block.number) ? 3u : pool.isLevelBlock(block.number) ? 1u : 0u;
    if (!LinkRules::meterBlockFits(block.kind, poolKind, pool.hasSecondBuffer(block.number))) {
        return 0x80000000u;
    }
    return pool.writeMeterBlock(header, values, size);
}

// ---------------------------------------------------------------------------
// Scene and library folders

HResult ZorvanClientSyncThread::setupDirectoryChannels()
{
    const std::string user = ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
    if (m_unit == nullptr || user.empty()) {
        return 0x80000000u;
    }
    HResult r = 0;
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        const ZstDirRow& row = kZstDirRows[i];
        const std::string path = user + "/" + row.folder;
        m_dirAccessors[i] = std::make_unique<ComControl::FileAccessor>();
        HResult x = m_dirAccessors[i]->initialize(1, path.c_str(), 256, '/');
        if (hlib_failed(x)) {
            (void)log("[E] ZorvanClientSyncThread::startClient - cannot initialize m_pDirSyncObjects!\n");
        }
        x |= m_dirStrategies[i].init(nullptr, row.extension);
        x |= m_unit->setDirSyncChannelName(i, row.tag);
        m_dirIntakes[i].setFolder(i < 2 ? MMSFUNC::BankFileKind::Scene : MMSFUNC::BankFileKind::Library, path);
        ComControl::DirSyncOptions options;
        options.exclusion = &m_dirStrategies[i];
        options.intake = &m_dirIntakes[i];
        if (!hlib_failed(x)) {
            x = m_unit->setupDirSync(i, row.name, path.c_str(), row.entries, m_dirAccessors[i].get(), kSourceId,
                                     options);
        }
        r |= x;
    }
    return hlib_failed(r) ? 0x80000000u : 0;
}

void ZorvanClientSyncThread::resetDirSyncCounters()
{
    m_lastDirCounters = ZorvanSyncCounters{};
    const ZorvanSyncStatus zero;
    (void)writeSyncStatus(zero, 0, true);
    (void)writeSyncStatus(zero, 0, false);
}

HResult ZorvanClientSyncThread::updateDirSyncStatus()
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    if (!m_dirChannelsReady) {
        return 0;
    }
    tellRefusedFiles(false);
    ZorvanSyncCounters counters{};
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        std::uint32_t initial = 0;
        std::uint32_t requested = 0;
        if (hlib_failed(m_unit->getDirSyncCounts(&initial, &requested, i))) {
            initial = 0;
            requested = 0;
        }
        counters[2 * i] = static_cast<std::int32_t>(initial);
        counters[2 * i + 1] = static_cast<std::int32_t>(requested);
    }
    if (counters == m_lastDirCounters) {
        return 0;
    }
    m_lastDirCounters = counters;
    ZorvanSyncStatus status;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        status.counters[i] = counters[i];
    }
    HResult r = writeSyncStatus(status, 0, false);
    std::string name;
    std::string data;
    if (!hlib_failed(makeNotifySyncStatusEvent(&name, &data, counters)) && m_unit->isConnected()) {
        r |= sendEvent(name.c_str(), data.c_str());
    }
    return r;
}

void ZorvanClientSyncThread::tellRefusedFiles(bool now)
{
    std::uint32_t tick = 0;
    (void)os_getTickCount(&tick);
    bool active = false;
    for (std::uint32_t i = 0; m_unit != nullptr && i < kDirCount; ++i) {
        ComControl::DirectorySynchronizer* folder = m_unit->getDirSync(i);
        if (folder == nullptr) {
            continue;
        }
        std::string name;
        bool receiving = false;
        active = active || (!hlib_failed(folder->getProgress(&name, &receiving, nullptr, nullptr)) && !name.empty());
        const bool scenes = i < 2;
        const char* bank = i % 2 == 0 ? "A" : "B";
        for (const ComControl::ReceivedFileRefusal& refusal : folder->takeRefusals()) {
            active = true;
            if (!m_refusedTold.insert(std::string(kZstDirRows[i].tag) + "/" + refusal.fileName).second) {
                continue;
            }
            const char* why = refusal.reason == ComControl::ReceiveRefusal::TooLarge ? "is larger than 10 MiB"
                              : refusal.reason == ComControl::ReceiveRefusal::Overrun
                                  ? "was longer than the console announced"
                              : scenes ? "is not a scene file of this console"
                                       : "is not a library file of this console";
            m_refusedLines.push_back(std::string(scenes ? "Scene " : "Library ") + bank + ": " + refusal.fileName +
                                     " " + why);
        }
    }
    if (active) {
        m_refusedQuietSince = tick;
    }
    if (m_refusedLines.empty() || (!now && (active || tick - m_refusedQuietSince < kRefusalQuietMs))) {
        return;
    }
    // One message for what came together; a long list names the first files
    // and counts the rest.
    constexpr std::size_t kNamed = 20;
    std::string text;
    for (std::size_t i = 0; i < m_refusedLines.size() && i < kNamed; ++i) {
        text += (i == 0 ? "" : "\n") + m_refusedLines[i];
    }
    if (m_refusedLines.size() > kNamed) {
        text += "\n... and " + std::to_string(m_refusedLines.size() - kNamed) + " more files";
    }
    (void)log("[W] ZorvanClientSyncThread - %u files from the console refused\n",
              static_cast<unsigned>(m_refusedLines.size()));
    m_refusedLines.clear();
    (void)sendTo("GUIBridge", "ReceivedFilesRefused", {{"Files", text}});
}

// ---------------------------------------------------------------------------
// Stages

void ZorvanClientSyncThread::noteStateEntered(std::int32_t state)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    m_stateEnteredUs[static_cast<std::size_t>(state)].store(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

HResult ZorvanClientSyncThread::setEditorState(std::int32_t state)
{
    if (m_unit == nullptr || state < 0 || state > 6) {
        return 0x80000000u;
    }
    if (state == m_editorState.load()) {
        return 0;
    }
    noteStateEntered(state);
    HResult r = 0;
    m_editorState.store(state);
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
            if (row != nullptr && row->syncKind == 1) {
                r |= m_unit->startMmsSync(i, 2);
            }
        }
        break;
    case 4: {
        (void)log("[i] Preparing to Synchronize Memories\n");
        const std::string data = "TYPE:Editor SYNCDIR:" + std::to_string(d);
        r |= sendEvent("SetClientType", data.c_str());
        break;
    }
    case 5:
        (void)log("[i] Synchronizing Memories\n");
        if (d == 1) {
            (void)requestSceneCleanup();
        }
        break;
    case 6:
        (void)log("[i] Synchronized\n");
        (void)log("[i] Started to Synchronize Scenes and Libraries\n");
        (void)WMSG::showWarning("WMID_EDITOR_CONNECTED");
        if (m_dirChannelsReady) {
            for (std::uint32_t i = 0; i < kDirCount; ++i) {
                r |= m_unit->startDirSync(i, d);
            }
        }
        if (!m_metersOpen) {
            // The console's meter datagrams carry its IPv4 address as key.
            std::uint8_t key[8] = {};
            unsigned a[4] = {};
            if (std::sscanf(m_consoleAddress.c_str(), "%3u.%3u.%3u.%3u", &a[0], &a[1], &a[2], &a[3]) == 4) {
                for (int i = 0; i < 4; ++i) {
                    key[i] = static_cast<std::uint8_t>(a[i] & 0xFFu);
                }
            }
            m_metersOpen = !hlib_failed(m_meters.open(this, this, m_adapterAddress.c_str(), key, "QZ"));
        }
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
    m_cleanupPending = false;
    ++m_cleanupRequest;
    TMS::AbstractThread* control = TMS::findThread("DeviceControl");
    if (control == nullptr || control->isNull() || control->getStatus() < TMS::STATUS_STOP ||
        control->getStatus() > TMS::STATUS_PAUSE) {
        return 0x80000000u;
    }
    const HResult r = sendTo("DeviceControl", "Scene", {{"Operation", "ClearGarbageFiles"}},
                             {{"RequestId", m_cleanupRequest}});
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
        if (!member || m_fieldFacades[i] == nullptr) {
            continue;
        }
        int state = -1;
        if (hlib_failed(m_unit->getMmsState(i, &state)) || state != 2) {
            return false;
        }
    }
    return true;
}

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

LinkRules::ConsoleProperties ZorvanClientSyncThread::readConsoleProperties()
{
    LinkRules::ConsoleProperties console;
    static thread_local std::string version;
    bool isText = false;
    if (!hlib_failed(readPropertyText("Specification/Unit/ProtocolVersion", 0, &isText, &version)) && isText) {
        console.protocolVersion = version.c_str();
    }
    for (std::uint32_t e = 0; e < 64; ++e) {
        std::string type;
        if (hlib_failed(readPropertyText("Status/CommSession/ClientType", e, &isText, &type))) {
            break;
        }
        console.clientTypes.push_back(type);
    }
    std::string password;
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
            return sendTo("DeviceControl", "PrepareToSync", {{"SyncDirection", zstDirectionText(m_direction.load())}},
                          {{"UnitId", 0}});
        }
        m_connectFailure.store(static_cast<std::int32_t>(check == LinkRules::ConsoleCheck::WrongPassword
                                                             ? ConnectFailure::WrongPassword
                                                         : check == LinkRules::ConsoleCheck::OtherEditorConnected
                                                             ? ConnectFailure::ConsoleFull
                                                             : ConnectFailure::Failed));
        (void)log("[W] ZorvanClientSyncThread::advanceSynchronization - the console refused the link (%s)\n",
                  check == LinkRules::ConsoleCheck::WrongPassword          ? "wrong password"
                  : check == LinkRules::ConsoleCheck::OtherEditorConnected ? "another editor is connected"
                                                                           : "protocol");
        (void)TMS::AbstractThread::sleep(500);
        (void)disconnect();
        const char* reason = LinkRules::refusalReason(check);
        if (reason == nullptr) {
            (void)WMSG::showWarning("WMID_EDITOR_REFUSED");
        } else {
            (void)sendTo("GUIBridge", "Disconnected", {{"Reason", reason}});
        }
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
        m_lastSelectedChannel = known ? channel : kNoChannel;
        if (known && !hlib_failed(readFieldInt(4, "Editor/Synchronize/SyncSelectedCH/EditorToConsole", &linked)) &&
            linked != 0) {
            (void)sendSelectedChannel();
        }
        return setEditorState(6);
    }
    if (state == 6) {
        return updateDirSyncStatus();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Events, timer, user events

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

HResult ZorvanClientSyncThread::onTimer(std::int32_t timerId, std::uint32_t count)
{
    const HResult base = TMS::AbstractThread::onTimer(timerId, count);
    if (timerId != kTimerId || m_unit == nullptr) {
        return base;
    }
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    // The time since the last tick, whatever its period was.
    (void)m_unit->process(std::max<std::uint32_t>(1u, now - m_lastProcess));
    m_lastProcess = now;
    m_changesFlowing = false;
    // What the tick sends (changes, a keep-alive, counters) leaves in one
    // write as it ends.
    ComControl::ServerUnit* unit = m_unit.get();
    unit->openBurst();
    if (m_unit != nullptr && m_unit->isConnected()) {
        // Changes made on this side since the last tick go out, the
        // selected channel as its own event.
        if (m_editorState.load() == 6) {
            checkSelectedChannel();
        }
        if (g_zstTickSendsChanges.load()) {
            (void)m_unit->sendMmsChanges();
        }
        (void)os_getTickCount(&now);
        LinkRules::Supervision verdict =
            LinkRules::supervise(now, true, m_unit->getLastReceiveTime(), true, m_unit->getLastSendTime());
        if (verdict == LinkRules::Supervision::Disconnect) {
            // This thread may have been busy while the console spoke: what
            // waits at the socket is read before the console is judged silent.
            (void)m_unit->processSocketEvents();
            (void)os_getTickCount(&now);
            verdict = m_unit != nullptr && m_unit->isConnected()
                          ? LinkRules::supervise(now, true, m_unit->getLastReceiveTime(), true,
                                                 m_unit->getLastSendTime())
                          : LinkRules::Supervision::None;
        }
        switch (verdict) {
        case LinkRules::Supervision::Disconnect:
            (void)log("[E] ZorvanClientSyncThread::onTimer - the console is silent for %u ms: disconnected!\n",
                      static_cast<unsigned>(now - m_unit->getLastReceiveTime()));
            (void)disconnect();
            break;
        case LinkRules::Supervision::KeepAlive: (void)sendEvent("KeepAlive", ""); break;
        default: break;
        }
        // The scene banks' clearing is awaited within a bound: without an
        // answer the attempt ends rather than mirror stray files.
        if (m_unit != nullptr && m_cleanupPending && m_editorState.load() == 5 &&
            now - m_cleanupSince >= g_zstCleanupWaitMs.load()) {
            (void)log("[E] ZorvanClientSyncThread::onTimer - the scene banks were not cleared in time!\n");
            (void)disconnect();
        }
    }
    if (m_unit != nullptr && m_unit->isConnected()) {
        for (std::uint32_t i = 0; i < kDirCount; ++i) {
            int dirState = 0;
            if (m_dirStartPending[i] && !hlib_failed(m_unit->getDirSyncState(&dirState, i)) && dirState == 0) {
                m_dirStartPending[i] = false;
                (void)m_unit->startDirSync(i, m_direction.load());
            }
        }
    }
    if (m_unit != nullptr) {
        (void)updateDirSyncStatus();
    }
    (void)unit->closeBurst();
    return base;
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
    case kUserMeters:
        (void)applyPeakHold();
        if (m_metersOpen) {
            (void)m_meters.receive();
        }
        break;
    default: break;
    }
    return 0;
}

HResult ZorvanClientSyncThread::onEventsDone()
{
    const HResult r = TMS::AbstractThread::onEventsDone();
    // At rest the tick's work (the supervision, the folders' step and
    // counters, the refused files told, the changes' safety net) rides on
    // the pass a frame of the console woke once a keep-alive period has gone
    // by since the last tick: a console whose keep-alives come before this
    // side's falls due is answered, and the rest tick's own deadline then
    // never comes.
    if (m_unit != nullptr && m_tickPeriod.load() > LinkRules::kTickMs && m_unit->isConnected()) {
        std::uint32_t now = 0;
        (void)os_getTickCount(&now);
        if (now - m_lastProcess >= LinkRules::kKeepAliveMs) {
            (void)onTimer(kTimerId, 0);
        }
    }
    planTick();
    return r;
}

bool ZorvanClientSyncThread::linkWorking()
{
    if (m_unit == nullptr || m_editorState.load() != 6 || !m_unit->isConnected() || m_changesFlowing ||
        m_cleanupPending) {
        return true;
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const ComControl::MmsSynchronizer* channel = m_unit->getMmsSynchronizer(i);
        if (channel != nullptr && (channel->isInPhase() || channel->hasPendingOutput())) {
            return true;
        }
    }
    return foldersWorking();
}

bool ZorvanClientSyncThread::foldersWorking()
{
    if (m_unit == nullptr || !m_dirChannelsReady) {
        return false;
    }
    // A folder channel waiting for the console's answer needs no tick; one
    // with files still to send or under way, or a start held back, does.
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        std::uint32_t initial = 0;
        std::uint32_t requested = 0;
        ComControl::FileProgress progress;
        if (m_dirStartPending[i] || hlib_failed(m_unit->getDirSyncCounts(&initial, &requested, i)) || initial != 0 ||
            requested != 0 || (!hlib_failed(m_unit->getDirSyncProgress(&progress, i)) && !progress.fileName.empty())) {
            return true;
        }
    }
    return false;
}

bool ZorvanClientSyncThread::foldersStepping()
{
    if (m_editorState.load() != 6) {
        return true;
    }
    if (foldersWorking()) {
        return true;
    }
    for (std::uint32_t i = 0; m_unit != nullptr && m_dirChannelsReady && i < kDirCount; ++i) {
        int state = 0;
        // Scanning shows in the counts above; one preparing waits for the
        // console's answer, which a step does not bring.
        if (hlib_failed(m_unit->getDirSyncState(&state, i)) || state == 3) {
            return true;
        }
    }
    return false;
}

void ZorvanClientSyncThread::planTick()
{
    std::uint32_t period = 0;
    if (m_unit != nullptr && (m_unit->isConnected() || m_editorState.load() != 0)) {
        LinkRules::TickNeeds needs;
        (void)os_getTickCount(&needs.now);
        needs.working = linkWorking();
        needs.received = true;
        needs.lastReceived = m_unit->getLastReceiveTime();
        needs.sent = true;
        needs.lastSent = m_unit->getLastSendTime();
        // An event sent in this pass (the keep-alive of the tick) is not yet
        // known to the unit: without it the link would plan a short tick
        // right after every keep-alive.
        if (m_ownSendSeen && needs.now - m_lastOwnSend < LinkRules::kKeepAliveMs &&
            static_cast<std::int32_t>(m_lastOwnSend - needs.lastSent) > 0) {
            needs.lastSent = m_lastOwnSend;
        }
        period = LinkRules::tickPeriod(needs);
    }
    const std::uint32_t running = m_tickPeriod.load();
    if (period == running && (period == 0 || period == LinkRules::kTickMs)) {
        return;  // a running 50 ms tick keeps its phase
    }
    if (period == LinkRules::kTickMs && running != LinkRules::kTickMs) {
        m_shortTickPlans.fetch_add(1);
    }
    if (running == 0 && period != 0) {
        (void)os_getTickCount(&m_lastProcess);
    }
    if (period == LinkRules::kTickMs) {
        clearWaitDeadline();
        (void)getTimers().createTimer(kTimerId, period, 0, this);
        (void)getTimers().getTimer(kTimerId).start();
    } else {
        // At rest (or without a link) the object timer stops: the rest tick
        // is this thread's own wait deadline, planned anew after every pass
        // (each send moves the keep-alive), which wakes no other thread. It
        // falls where the last 50 ms tick that could find the keep-alive or
        // the silence limit due would fall: a console whose own keep-alive
        // comes within that time is answered, and the answer counts as this
        // side's send, so a resting link carries one keep-alive a second and
        // this thread wakes once for it, not for a keep-alive of its own
        // crossing the console's as well.
        (void)getTimers().getTimer(kTimerId).stop();
        if (period == 0) {
            clearWaitDeadline();
        } else {
            std::uint32_t now = 0;
            (void)os_getTickCount(&now);
            setWaitDeadline(now + period + (LinkRules::kTickMs - 1));
        }
    }
    m_tickPeriod.store(period);
}

HResult ZorvanClientSyncThread::onWaitDeadline()
{
    // The rest tick: the same pass as the short tick's.
    return onTimer(kTimerId, 0);
}

}  // namespace ZORVAN
