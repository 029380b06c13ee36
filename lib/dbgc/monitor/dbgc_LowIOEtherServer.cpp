#include "dbgc_LowIOEtherServer.h"

#include "dbgc_KeyLine.h"
#include "dbgc_console.h"
#include "hlib_debug.h"
#include "os_support.h"
#include "vcom_SocketAddress.h"
#include "vcom_TcpServerSocket.h"
#include "vsock.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace DBGC {

namespace {

// Overwrites a text that held (part of) a key before it is let go.
void dbgcWipe(std::string* text) {
  text->assign(text->size(), '\0');
  text->clear();
}

// The endpoint of a socket-layer address and port; false unless IPv4 or IPv6.
bool dbgcEndpointOf(const VCOM::VComSocketAddress& address, unsigned short port, TcpEndpoint* out) {
  std::uint8_t bytes[16] = {};
  if (address.family() == 4 && !hlib_failed(address.getBytes(bytes, 4))) {
    *out = TcpEndpoint::fromIPv4(bytes, port);
    return true;
  }
  if (address.family() == 6 && !hlib_failed(address.getBytes(bytes, 16))) {
    std::copy(bytes, bytes + 16, out->address.begin());
    out->port = port;
    return true;
  }
  return false;
}

std::uint32_t dbgcNowMs() {
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return now;
}

// True once the tick `now` has reached `due` (both may have wrapped).
bool dbgcReached(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

// The characters of a UTF-8 text: every byte but a sequence's continuation
// bytes.
std::size_t dbgcCharacterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

constexpr const char* kDbgcLoopbackAddress = "127.0.0.1";

}  // namespace

bool isLoopbackListenAddress(const std::string& address) {
  VCOM::VComSocketAddress parsed;
  std::uint8_t bytes[4] = {};
  return !hlib_failed(parsed.setAddress(4, address.c_str())) && !hlib_failed(parsed.getBytes(bytes, 4)) &&
         bytes[0] == 127;
}

LowIOEtherServer::LowIOEtherServer(int port) : m_port(port) {}

LowIOEtherServer::~LowIOEtherServer() { (void)finalize(); }

void LowIOEtherServer::setListenAddress(const char* address) {
  m_listenAddress = (address != nullptr && address[0] != '\0') ? address : kDbgcLoopbackAddress;
}

void LowIOEtherServer::setAccessKey(const std::string& key) { m_accessKey = key; }

void LowIOEtherServer::setMissingKeyReason(const std::string& why) { m_missingKeyReason = why; }

void LowIOEtherServer::setKeyWaitLimit(std::uint32_t ms) { m_keyWaitMs.store(ms == 0 ? kKeyWaitMs : ms); }

void LowIOEtherServer::setWrongKeyDelay(std::uint32_t ms) { m_wrongKeyDelayMs.store(ms); }

void LowIOEtherServer::setRefusalLogInterval(std::uint32_t ms) { m_refusalLogIntervalMs.store(ms); }

void LowIOEtherServer::setPeerOwnerLookup(PeerOwnerLookup lookup) {
  const std::lock_guard<std::mutex> guard(m_peerOwnerLookupMutex);
  m_peerOwnerLookup = std::move(lookup);
}

int LowIOEtherServer::getLocalPort() {
  TMS::TMSMutexLocker guard(&m_mutex);
  if (!m_socket) {
    return 0;
  }
  VCOM::VComSocketAddress local;
  unsigned short port = 0;
  if (hlib_failed(m_socket->getLocalAddress(&local, &port))) {
    return 0;
  }
  return port;
}

std::string LowIOEtherServer::getBoundAddress() {
  TMS::TMSMutexLocker guard(&m_mutex);
  VCOM::VComSocketAddress local;
  unsigned short port = 0;
  char text[64] = "";
  if (!m_socket || hlib_failed(m_socket->getLocalAddress(&local, &port)) ||
      hlib_failed(local.toText(nullptr, text, sizeof(text)))) {
    return std::string();
  }
  return text;
}

bool LowIOEtherServer::getProcessDeadline(std::uint32_t* dueMs) {
  TMS::TMSMutexLocker guard(&m_mutex);
  bool due = false;
  std::uint32_t first = 0;
  const auto consider = [&](std::uint32_t at) {
    if (!due || static_cast<std::int32_t>(at - first) < 0) {
      first = at;
    }
    due = true;
  };
  bool queued = false;
  for (const Client& client : m_clients) {
    if (client.state == ClientState::AwaitingKey || client.state == ClientState::Closing) {
      consider(client.deadline);
    }
    if (client.state == ClientState::AwaitingKey && m_servedIndex == 0 &&
        waitingFromLocked(client.peer) > kMaxWaitingPerAddress) {
      // Its address is beyond its share: its place goes to the newer ones
      // when its time to send a key line is over.
      consider(client.accepted + kWaitingGraceMs);
    }
    queued = queued || client.state == ClientState::KeyQueued;
  }
  if (queued) {
    // A queued key line is compared when a try's time ends.
    for (const KeyTry& keyTry : m_keyTries) {
      consider(keyTry.until);
    }
  }
  if (m_untoldRefusals > 0) {
    consider(m_lastRefusalLogMs + m_refusalLogIntervalMs.load());
  }
  if (due && dueMs != nullptr) {
    *dueMs = first;
  }
  return due;
}

LowIOEtherServer::AdmissionCounts LowIOEtherServer::getAdmissionCounts() {
  TMS::TMSMutexLocker guard(&m_mutex);
  AdmissionCounts counts = m_counts;
  counts.rememberedAddresses = static_cast<std::uint32_t>(m_addresses.size());
  for (const Client& client : m_clients) {
    switch (client.state) {
      case ClientState::CheckingOwner:
      case ClientState::AwaitingKey:
        ++counts.awaiting;
        break;
      case ClientState::KeyQueued:
        ++counts.queued;
        break;
      case ClientState::Closing:
        ++counts.held;
        break;
      case ClientState::Served:
        ++counts.served;
        break;
      case ClientState::None:
        break;
    }
  }
  return counts;
}

HResult LowIOEtherServer::initialize(IDebugConsoleLowIOCallback* console) {
  (void)finalize();
  if (vsock_startup() != VSOCK_OK) {
    return 0x80000000u;
  }
  // The console is known before the port opens: a client that connects at
  // once is accepted by the service's worker, whose wake-up reaches the
  // console only through this pointer. Set after the listen, that wake-up
  // was lost whenever the worker was first: the accepted connection then
  // waited unserved with no accept re-armed, and the listener's full queue
  // held every later client in its handshake.
  m_console.store(console);
  std::string address = m_listenAddress;
  bool requireKey = !isLoopbackListenAddress(address);
  if (requireKey) {
    // Anyone who reaches the port would run commands: without a key that
    // tells the user's own client apart, only loopback is listened on,
    // where a client's owner tells it apart.
    std::string why;
    if (m_accessKey.empty()) {
      why = m_missingKeyReason.empty() ? "set DebugConsoleKey" : m_missingKeyReason;
    } else if (dbgcCharacterCount(m_accessKey) < kMinKeyLength) {
      why = "DebugConsoleKey not used: it is shorter than " + std::to_string(kMinKeyLength) + " characters";
    } else if (m_accessKey.size() > kMaxKeyLineLength) {
      // A client's key line is refused beyond this length: no client could
      // ever send it.
      why = "DebugConsoleKey not used: it is longer than " + std::to_string(kMaxKeyLineLength) + " bytes";
    }
    if (!why.empty()) {
      (void)H_LOG("[W] LowIOEtherServer::initialize - no usable key for the debug console: listening on [%s] "
                  "only, not on [%s]! (%s)\n",
                  kDbgcLoopbackAddress, m_listenAddress.c_str(), why.c_str());
      address = kDbgcLoopbackAddress;
      requireKey = false;
    }
  }
  HResult r = 0;
  {
    TMS::TMSMutexLocker guard(&m_mutex);
    m_requireKey = requireKey;
    forgetClients();
    m_keyTries.clear();  // a new listener: no tries counting, no refusals remembered
    m_addresses.clear();
    m_counts = AdmissionCounts();
    m_clients.assign(kClientPlaces, Client());
    m_socket = std::make_unique<VCOM::VComTcpServerSocket>(kClientPlaces);
    r = m_socket->initialize(0, this);
    VCOM::VComSocketAddress local;
    r |= local.setAddress(4, address.c_str());
    if (!hlib_failed(r)) {
      const HResult listened = m_socket->listen(local, static_cast<unsigned short>(m_port));
      r |= hlib_failed(listened) ? listened : 0;
    }
  }
  if (hlib_failed(r)) {
    // Reported outside the mutex: the report prints, and printing threads
    // take "DBGC" before this mutex.
    (void)H_DBGBRK();
    return 0x80000000u;
  }
  return 0;
}

HResult LowIOEtherServer::finalize() {
  TMS::TMSMutexLocker guard(&m_mutex);
  if (m_socket) {
    (void)m_socket->terminate();
    m_socket.reset();
  }
  forgetClients();
  return 0;
}

LowIOEtherServer::Client* LowIOEtherServer::placeLocked(int childIndex) {
  if (childIndex < 1 || static_cast<std::size_t>(childIndex) > m_clients.size()) {
    return nullptr;
  }
  return &m_clients[static_cast<std::size_t>(childIndex) - 1];
}

void LowIOEtherServer::forgetClient(int childIndex) {
  Client* client = placeLocked(childIndex);
  if (client != nullptr) {
    dbgcWipe(&client->keyLine);
    client->afterKey.clear();
    client->state = ClientState::None;
    client->peer.clear();
  }
  if (childIndex == m_servedIndex) {
    m_servedIndex = 0;
    m_heldLine.clear();
    m_pendingInput.clear();
  }
}

void LowIOEtherServer::forgetClients() {
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    forgetClient(static_cast<int>(i) + 1);
  }
  m_servedIndex = 0;
  m_heldLine.clear();
  m_pendingInput.clear();
  m_ownerChecks.clear();
}

VCOM::IVCom* LowIOEtherServer::clientLocked(int childIndex) {
  if (!m_socket || childIndex == 0) {
    return nullptr;
  }
  VCOM::IVCom* child = m_socket->getSocket(childIndex);
  return (child != nullptr && child->isConnected()) ? child : nullptr;
}

VCOM::IVCom* LowIOEtherServer::servedClientLocked() {
  const Client* client = placeLocked(m_servedIndex);
  return (client != nullptr && client->state == ClientState::Served) ? clientLocked(m_servedIndex) : nullptr;
}

HResult LowIOEtherServer::read(char* buffer, std::uint32_t size, std::uint32_t* received) {
  if (received != nullptr) {
    *received = 0;
  }
  if (buffer == nullptr || size == 0) {
    return 0x80000000u;
  }
  TMS::TMSMutexLocker guard(&m_mutex);
  if (servedClientLocked() == nullptr) {
    return 0x80000000u;
  }
  // Only what was looked at: the socket is read by serveInputLocked alone.
  const std::size_t n = std::min<std::size_t>(size, m_pendingInput.size());
  std::memcpy(buffer, m_pendingInput.data(), n);
  m_pendingInput.erase(0, n);
  if (received != nullptr) {
    *received = static_cast<std::uint32_t>(n);
  }
  return 0;
}

HResult LowIOEtherServer::write(const char* data, std::uint32_t size, std::uint32_t* written) {
  if (written != nullptr) {
    *written = 0;
  }
  if (data == nullptr || size == 0) {
    return 0x80000000u;
  }
  TMS::TMSMutexLocker guard(&m_mutex);
  for (std::uint32_t attempt = 0; attempt < kWriteAttempts; ++attempt) {
    VCOM::IVCom* client = servedClientLocked();
    if (client == nullptr) {
      return 0x80000000u;
    }
    const int space = client->getSendSpace();
    if (space > 0) {
      const int chunk = static_cast<int>(std::min<std::uint32_t>(size, static_cast<std::uint32_t>(space)));
      int count = 0;
      const HResult r = client->send(data, chunk, &count);
      if (count > 0 && written != nullptr) {
        *written = static_cast<std::uint32_t>(count);
      }
      if (!hlib_failed(r) || (r == VCOM::VCOM_E_SEND_INCOMPLETE && count > 0)) {
        return 0;  // the caller sends what is left
      }
      if (r != VCOM::VCOM_E_SEND_INCOMPLETE) {
        return r;
      }
    }
    std::this_thread::yield();
  }
  return 0x80000000u;
}

HResult LowIOEtherServer::process() {
  std::vector<OwnerCheck> checks;
  {
    // "DBGC" first: the callbacks below print.
    const bool locked = !hlib_failed(dbgc_lockOutput());
    {
      TMS::TMSMutexLocker guard(&m_mutex);
      if (m_socket) {
        (void)m_socket->processEvents(this);
      }
      endDueLocked(dbgcNowMs());
      checks.swap(m_ownerChecks);
    }
    if (locked) {
      (void)dbgc_unlockOutput();
    }
  }
  if (checks.empty()) {
    return 0;
  }
  // New loopback clients: their owners are looked up with no lock held. The
  // kernel's tables take as long to read as they are big (thousands of
  // rows on a busy machine); every thread's debug output would wait that
  // long for each connection, and another account could make them wait
  // for ever by connecting in a loop.
  PeerOwnerLookup lookup;
  {
    const std::lock_guard<std::mutex> guard(m_peerOwnerLookupMutex);
    lookup = m_peerOwnerLookup;
  }
  for (const OwnerCheck& check : checks) {
    std::uint32_t uid = 0;
    const bool found =
        lookup ? lookup(check.client, check.server, &uid) : findTcpSocketOwner(check.client, check.server, &uid);
    const bool locked = !hlib_failed(dbgc_lockOutput());
    {
      TMS::TMSMutexLocker guard(&m_mutex);
      finishOwnerCheckLocked(check, found, uid);
    }
    if (locked) {
      (void)dbgc_unlockOutput();
    }
  }
  return 0;
}

void LowIOEtherServer::finishOwnerCheckLocked(const OwnerCheck& check, bool found, std::uint32_t uid) {
  const Client* client = placeLocked(check.childIndex);
  if (client == nullptr || client->state != ClientState::CheckingOwner || client->generation != check.generation ||
      clientLocked(check.childIndex) == nullptr) {
    return;  // gone meanwhile (its close event ends it), or the channel was closed
  }
  if (!found) {
    refuseClient(check.childIndex, "owner lookup failed", 0);
  } else if (uid != static_cast<std::uint32_t>(::getuid())) {
    refuseClient(check.childIndex, "not this user's connection", 0);
  } else if (m_servedIndex != 0) {
    refuseClient(check.childIndex, "console in use", 0);
  } else {
    m_servedIndex = check.childIndex;
    admitClient(check.childIndex);
    serveInputLocked();  // what it sent while it was checked
  }
}

void LowIOEtherServer::endDueLocked(std::uint32_t nowMs) {
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    const int childIndex = static_cast<int>(i) + 1;
    Client& client = m_clients[i];
    if (client.state == ClientState::AwaitingKey && dbgcReached(nowMs, client.deadline)) {
      refuseClient(childIndex, "no key in time", 0);
    } else if (client.state == ClientState::Closing && dbgcReached(nowMs, client.deadline)) {
      // Refused and logged already; its delay is over.
      forgetClient(childIndex);
      VCOM::IVCom* child = m_socket ? m_socket->getSocket(childIndex) : nullptr;
      if (child != nullptr) {
        (void)child->disconnect();
      }
    }
  }
  // Addresses beyond their share of waiting clients, whose oldest have had
  // their time to send a key line: what they sent is read first.
  std::vector<std::string> crowded;
  for (const Client& client : m_clients) {
    if (client.state == ClientState::AwaitingKey && waitingFromLocked(client.peer) > kMaxWaitingPerAddress &&
        std::find(crowded.begin(), crowded.end(), client.peer) == crowded.end()) {
      crowded.push_back(client.peer);
    }
  }
  for (const std::string& peer : crowded) {
    if (m_servedIndex == 0 && oldestAwaitingKeyFromLocked(peer, nowMs) != 0) {
      takeKeyLinesFromLocked(peer);
      if (m_servedIndex == 0) {
        keepAddressShareLocked(peer, nowMs);
      }
    }
  }
  // Tries whose time is over make room for the key lines that wait.
  compareQueuedKeysLocked(nowMs);
  if (m_untoldRefusals > 0 && dbgcReached(nowMs, m_lastRefusalLogMs + m_refusalLogIntervalMs.load())) {
    (void)H_LOG("[W] LowIOEtherServer::refuseClient - refused %u more debug console %s, the last %s!\n",
                static_cast<unsigned>(m_untoldRefusals), m_untoldRefusals == 1 ? "client" : "clients",
                m_lastUntoldRefusal.c_str());
    m_untoldRefusals = 0;
    m_lastUntoldRefusal.clear();
    m_lastRefusalLogMs = nowMs;
  }
}

void LowIOEtherServer::wakeup(int ownerTaskId, VCOM::IVCom* socket) {
  (void)ownerTaskId;
  (void)socket;
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onWakeup(this);
  }
}

void LowIOEtherServer::onConnected(int, int) {}
void LowIOEtherServer::onConnectionFailed(int, int childIndex, int) {
  if (childIndex != 0) {
    forgetClient(childIndex);
  }
}
void LowIOEtherServer::onDisconnected(int, int childIndex) {
  if (childIndex != 0) {
    forgetClient(childIndex);
  }
}
void LowIOEtherServer::onSent(int, int) {}
void LowIOEtherServer::onCommunicationFailed(int, int, bool) {}

bool LowIOEtherServer::clientEndpointsLocked(int childIndex, OwnerCheck* check) {
  VCOM::VComSocketAddress peerAddress;
  VCOM::VComSocketAddress localAddress;
  unsigned short peerPort = 0;
  unsigned short localPort = 0;
  // The listener is bound to one loopback address, so the accepted
  // connection's own end is that address and port.
  return m_socket && !hlib_failed(m_socket->getChildAddress(childIndex, &peerAddress, &peerPort)) &&
         !hlib_failed(m_socket->getLocalAddress(&localAddress, &localPort)) &&
         dbgcEndpointOf(peerAddress, peerPort, &check->client) &&
         dbgcEndpointOf(localAddress, localPort, &check->server);
}

void LowIOEtherServer::noteRefusalLocked(const char* address, unsigned port, const char* why) {
  const std::uint32_t now = dbgcNowMs();
  const std::uint32_t interval = m_refusalLogIntervalMs.load();
  if (interval != 0 && m_refusalLogged && !dbgcReached(now, m_lastRefusalLogMs + interval)) {
    // Told with its count when the interval ends (process, at
    // getProcessDeadline): a client refused in a loop costs one line a
    // second, not one a connection.
    ++m_untoldRefusals;
    char text[160];
    std::snprintf(text, sizeof(text), "from [%s]:%u (%s)", address, port, why);
    m_lastUntoldRefusal = text;
    return;
  }
  if (m_untoldRefusals > 0) {
    // The interval ended without a pass to tell the others: with this one.
    (void)H_LOG("[W] LowIOEtherServer::refuseClient - refused %u more debug console clients, the last from "
                "[%s]:%u (%s)!\n",
                static_cast<unsigned>(m_untoldRefusals + 1), address, port, why);
  } else {
    (void)H_LOG("[W] LowIOEtherServer::refuseClient - refused a debug console client from [%s]:%u (%s)!\n", address,
                port, why);
  }
  m_untoldRefusals = 0;
  m_lastUntoldRefusal.clear();
  m_refusalLogged = true;
  m_lastRefusalLogMs = now;
}

void LowIOEtherServer::refuseClient(int childIndex, const char* why, std::uint32_t closeAfterMs) {
  char text[64] = "?";
  VCOM::VComSocketAddress peerAddress;
  unsigned short peerPort = 0;
  if (m_socket && !hlib_failed(m_socket->getChildAddress(childIndex, &peerAddress, &peerPort))) {
    (void)peerAddress.toText(nullptr, text, sizeof(text));
  }
  noteRefusalLocked(text, static_cast<unsigned>(peerPort), why);
  ++m_counts.refused;
  Client* client = placeLocked(childIndex);
  if (client != nullptr && !client->peer.empty()) {
    noteAddressRefusalLocked(client->peer, dbgcNowMs());
  }
  if (closeAfterMs != 0 && client != nullptr) {
    // Held, deaf, until its delay is over (endDueLocked closes it), unless
    // its place is wanted sooner (keepAPlaceFreeLocked). Its address's tries
    // are counted apart (m_keyTries): the hold keeps no newcomer out.
    const std::string peer = client->peer;
    forgetClient(childIndex);
    client->peer = peer;
    client->state = ClientState::Closing;
    client->deadline = dbgcNowMs() + closeAfterMs;
    return;
  }
  forgetClient(childIndex);
  VCOM::IVCom* child = m_socket ? m_socket->getSocket(childIndex) : nullptr;
  if (child != nullptr) {
    (void)child->disconnect();
  }
}

void LowIOEtherServer::admitClient(int childIndex) {
  Client* client = placeLocked(childIndex);
  if (client == nullptr) {
    return;
  }
  client->state = ClientState::Served;
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onConnected(this);
  }
}

std::uint32_t LowIOEtherServer::waitingFromLocked(const std::string& peer) const {
  std::uint32_t count = 0;
  for (const Client& client : m_clients) {
    if (client.state == ClientState::AwaitingKey && client.peer == peer) {
      ++count;
    }
  }
  return count;
}

double LowIOEtherServer::recentRefusalsLocked(const std::string& peer, std::uint32_t nowMs) const {
  const auto found = m_addresses.find(peer);
  if (found == m_addresses.end()) {
    return 0;
  }
  const std::int32_t elapsed = static_cast<std::int32_t>(nowMs - found->second.at);
  return elapsed <= 0 ? found->second.refusals
                      : found->second.refusals *
                            std::exp2(-static_cast<double>(elapsed) / static_cast<double>(kRefusalMemoryHalfLifeMs));
}

void LowIOEtherServer::noteAddressRefusalLocked(const std::string& peer, std::uint32_t nowMs) {
  auto found = m_addresses.find(peer);
  if (found == m_addresses.end()) {
    if (m_addresses.size() >= kRememberedAddresses) {
      // Full: the address refused least lately is forgotten, as if it had
      // never been refused (it then counts as little as any new one).
      auto least = m_addresses.end();
      double leastRefusals = 0;
      for (auto at = m_addresses.begin(); at != m_addresses.end(); ++at) {
        const double refusals = recentRefusalsLocked(at->first, nowMs);
        if (least == m_addresses.end() || refusals < leastRefusals) {
          least = at;
          leastRefusals = refusals;
        }
      }
      m_addresses.erase(least);
    }
    found = m_addresses.emplace(peer, AddressRecord()).first;
  }
  found->second.refusals = recentRefusalsLocked(peer, nowMs) + 1;
  found->second.at = nowMs;
}

void LowIOEtherServer::takeKeyLinesFromLocked(const std::string& peer) {
  for (std::size_t i = 0; i < m_clients.size() && m_servedIndex == 0; ++i) {
    if (m_clients[i].state == ClientState::AwaitingKey && m_clients[i].peer == peer) {
      takeKeyLine(static_cast<int>(i) + 1);
    }
  }
}

int LowIOEtherServer::oldestAwaitingKeyFromLocked(const std::string& peer, std::uint32_t nowMs) const {
  int oldest = 0;
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    const Client& client = m_clients[i];
    if (client.state == ClientState::AwaitingKey && client.peer == peer &&
        dbgcReached(nowMs, client.accepted + kWaitingGraceMs) &&
        (oldest == 0 || client.generation < m_clients[static_cast<std::size_t>(oldest) - 1].generation)) {
      oldest = static_cast<int>(i) + 1;
    }
  }
  return oldest;
}

void LowIOEtherServer::keepAddressShareLocked(const std::string& peer, std::uint32_t nowMs) {
  // Beyond its share, the address's oldest client still waiting for its key
  // line gives its place up to the newer ones: however often an address
  // connects, the others find room, and the owner, who may share that
  // address (a tunnel, the same machine), gets in past clients that stay
  // silent. But only once it has had kWaitingGraceMs to send its key line:
  // a client that sent it as it connected is never pushed out by the
  // connections its address makes meanwhile, although its line may reach
  // this channel only after theirs (the socket service hands a line over
  // on a later pass than its own receive). Clients whose key line came
  // (held after a wrong one, or waiting for their turn to be compared) are
  // not counted: however many tries an address makes, its newcomers get
  // in, and its keys are still compared no faster than m_keyTries allows.
  while (waitingFromLocked(peer) > kMaxWaitingPerAddress) {
    const int oldest = oldestAwaitingKeyFromLocked(peer, nowMs);
    if (oldest == 0) {
      return;  // the others still have their time: getProcessDeadline
    }
    ++m_counts.placesGivenUp;
    refuseClient(oldest, "its place went to a newer client of its address", 0);
  }
}

void LowIOEtherServer::keepAPlaceFreeLocked() {
  // The places each address holds (the served client aside), and its
  // refused clients lately.
  struct Holder {
    std::uint32_t places = 0;
    double refusals = 0;
  };
  std::map<std::string, Holder> holders;
  for (const Client& client : m_clients) {
    if (client.state == ClientState::None) {
      return;  // a place is free
    }
    if (client.state != ClientState::Served) {
      ++holders[client.peer].places;
    }
  }
  const std::uint32_t now = dbgcNowMs();
  for (auto& holder : holders) {
    holder.second.refusals = recentRefusalsLocked(holder.first, now);
  }
  // Every place is taken: the socket service would turn the next client
  // away unseen, so one client gives its place up (whoever connects next
  // still gets one). First a client held after a wrong key, whichever its
  // address: it is done with, and its try still counts until its time is
  // over; the one whose hold ends first. Else one of the address that holds
  // the most places; of those that hold as many, of the one whose clients
  // were refused most lately; of its clients (or theirs, when the addresses
  // are alike in both), one whose key line waits for its turn, the last
  // come (the earlier ones are compared first), else the oldest waiting for
  // its check or its key line. An address that keeps connecting is refused
  // each time it fills the places, and its count grows: however many
  // addresses make the connections, a client of an address that is not
  // refused keeps its place.
  const auto rank = [](ClientState state) {
    switch (state) {
      case ClientState::Closing:
        return 0;
      case ClientState::KeyQueued:
        return 1;
      case ClientState::CheckingOwner:
      case ClientState::AwaitingKey:
        return 2;
      case ClientState::None:
      case ClientState::Served:
        break;
    }
    return 3;
  };
  const auto before = [&](const Client& a, const Client& b) {
    if ((a.state == ClientState::Closing) != (b.state == ClientState::Closing)) {
      return a.state == ClientState::Closing;
    }
    if (a.state == ClientState::Closing) {
      return static_cast<std::int32_t>(a.deadline - b.deadline) < 0;
    }
    const Holder& ofA = holders[a.peer];
    const Holder& ofB = holders[b.peer];
    if (ofA.places != ofB.places) {
      return ofA.places > ofB.places;
    }
    if (ofA.refusals > ofB.refusals || ofA.refusals < ofB.refusals) {
      return ofA.refusals > ofB.refusals;
    }
    if (rank(a.state) != rank(b.state)) {
      return rank(a.state) < rank(b.state);
    }
    if (a.state == ClientState::KeyQueued) {
      return a.keyOrder > b.keyOrder;
    }
    return a.generation < b.generation;
  };
  int chosen = 0;
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    const Client& client = m_clients[i];
    if (rank(client.state) > 2) {
      continue;
    }
    const Client* best = placeLocked(chosen);
    if (best == nullptr || before(client, *best)) {
      chosen = static_cast<int>(i) + 1;
    }
  }
  if (chosen != 0) {
    ++m_counts.placesGivenUp;
    refuseClient(chosen, "its place went to a newer client", 0);
  }
}

void LowIOEtherServer::onAccepted(int ownerId, int zero, int newChildIndex) {
  (void)ownerId;
  (void)zero;
  Client* client = placeLocked(newChildIndex);
  if (client == nullptr) {
    return;
  }
  forgetClient(newChildIndex);
  ++m_counts.accepted;
  client->generation = ++m_clientGeneration;
  VCOM::VComSocketAddress peerAddress;
  unsigned short peerPort = 0;
  char text[64] = "?";
  if (m_socket && !hlib_failed(m_socket->getChildAddress(newChildIndex, &peerAddress, &peerPort))) {
    (void)peerAddress.toText(nullptr, text, sizeof(text));
  }
  client->peer = text;
  if (m_servedIndex != 0) {
    // One client at a time.
    refuseClient(newChildIndex, "console in use", 0);
    return;
  }
  if (m_requireKey) {
    if (waitingFromLocked(client->peer) >= kMaxWaitingPerAddress) {
      // What the address's waiting clients have sent is read first: one
      // whose key line is there already is let in or refused by it, not
      // pushed out unread by a newer client.
      takeKeyLinesFromLocked(client->peer);
      if (m_servedIndex != 0) {
        refuseClient(newChildIndex, "console in use", 0);
        return;
      }
    }
    // Nothing, not even the banner, until the key line has come, and that
    // within the key wait: a client that stays silent would hold its place
    // for ever.
    const std::uint32_t now = dbgcNowMs();
    client->state = ClientState::AwaitingKey;
    client->accepted = now;
    client->deadline = now + m_keyWaitMs.load();
    keepAddressShareLocked(client->peer, now);
    keepAPlaceFreeLocked();
    return;
  }
  OwnerCheck check;
  if (!clientEndpointsLocked(newChildIndex, &check)) {
    refuseClient(newChildIndex, "owner lookup failed", 0);
    return;
  }
  // Looked up by process once both locks are let go; until then the client
  // gets nothing and what it sends waits in its socket.
  check.childIndex = newChildIndex;
  check.generation = client->generation;
  m_ownerChecks.push_back(check);
  client->state = ClientState::CheckingOwner;
  keepAPlaceFreeLocked();
}

void LowIOEtherServer::takeKeyLine(int childIndex) {
  Client* place = placeLocked(childIndex);
  VCOM::IVCom* client = clientLocked(childIndex);
  if (place == nullptr || client == nullptr || place->state != ClientState::AwaitingKey) {
    return;
  }
  char buffer[256];
  for (;;) {
    int count = 0;
    if (hlib_failed(client->receive(buffer, static_cast<int>(sizeof(buffer)), &count)) || count <= 0) {
      return;  // the rest of the line comes later
    }
    const KeyLineRead read =
        readKeyLine(&place->keyLine, buffer, static_cast<std::size_t>(count), kMaxKeyLineLength);
    switch (read.step) {
      case KeyLineStep::More:
        continue;
      case KeyLineStep::TooLong:
        // No key can be that long: nothing is compared, the client is held
        // as after a wrong key.
        std::fill(buffer, buffer + sizeof(buffer), '\0');
        refuseClient(childIndex, "no key line", m_wrongKeyDelayMs.load());
        return;
      case KeyLineStep::HttpRequest:
        // A web page's request, not a person at the console: closed at once.
        std::fill(buffer, buffer + sizeof(buffer), '\0');
        refuseClient(childIndex, "HTTP request", 0);
        return;
      case KeyLineStep::Complete:
        break;
    }
    if (m_servedIndex != 0) {
      // Not compared: no client but the one served gets in now.
      std::fill(buffer, buffer + sizeof(buffer), '\0');
      refuseClient(childIndex, "console in use", 0);
      return;
    }
    // What came after the key line in this read is looked at like every
    // later line once the client is let in; the rest waits in its socket.
    place->afterKey.assign(buffer + read.used, static_cast<std::size_t>(count) - read.used);
    std::fill(buffer, buffer + sizeof(buffer), '\0');
    place->state = ClientState::KeyQueued;
    place->keyOrder = ++m_keyLineCount;
    compareQueuedKeysLocked(dbgcNowMs());
    return;
  }
}

bool LowIOEtherServer::mayTryKeyLocked(const std::string& peer) const {
  if (m_keyTries.size() >= kMaxKeyTriesInAll) {
    return false;
  }
  const auto ofPeer = std::count_if(m_keyTries.begin(), m_keyTries.end(),
                                    [&](const KeyTry& keyTry) { return keyTry.peer == peer; });
  return static_cast<std::uint32_t>(ofPeer) < kMaxKeyTriesPerAddress;
}

void LowIOEtherServer::compareQueuedKeysLocked(std::uint32_t nowMs) {
  m_keyTries.erase(std::remove_if(m_keyTries.begin(), m_keyTries.end(),
                                  [&](const KeyTry& keyTry) { return dbgcReached(nowMs, keyTry.until); }),
                   m_keyTries.end());
  while (m_servedIndex == 0) {
    // Among the key lines whose address may try now: the line of the
    // address whose clients were refused least lately (a wrong key refuses
    // its client, so its address's next line goes after the lines of
    // addresses that have not guessed), then the line that came first.
    int next = 0;
    double nextRefusals = 0;
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
      const Client& client = m_clients[i];
      if (client.state != ClientState::KeyQueued || !mayTryKeyLocked(client.peer)) {
        continue;
      }
      const double refusals = recentRefusalsLocked(client.peer, nowMs);
      if (next == 0 || refusals < nextRefusals ||
          (!(refusals > nextRefusals) && client.keyOrder < m_clients[static_cast<std::size_t>(next) - 1].keyOrder)) {
        next = static_cast<int>(i) + 1;
        nextRefusals = refusals;
      }
    }
    if (next == 0) {
      return;
    }
    compareKeyLocked(next, nowMs);
  }
  // One client is served: the key lines still waiting are not compared.
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    if (m_clients[i].state == ClientState::KeyQueued) {
      refuseClient(static_cast<int>(i) + 1, "console in use", 0);
    }
  }
}

void LowIOEtherServer::compareKeyLocked(int childIndex, std::uint32_t nowMs) {
  Client* place = placeLocked(childIndex);
  if (place == nullptr) {
    return;
  }
  const bool accepted = isSameKey(place->keyLine, m_accessKey);
  dbgcWipe(&place->keyLine);
  ++m_counts.keysCompared;
  if (!accepted) {
    ++m_counts.wrongKeys;
    const std::uint32_t delay = m_wrongKeyDelayMs.load();
    if (delay != 0) {
      // The try counts against its address and against all for the delay,
      // whether or not its client is still held by then.
      m_keyTries.push_back(KeyTry{place->peer, nowMs + delay});
      const auto ofPeer = std::count_if(m_keyTries.begin(), m_keyTries.end(),
                                        [&](const KeyTry& keyTry) { return keyTry.peer == place->peer; });
      m_counts.mostTriesInAll = std::max(m_counts.mostTriesInAll, static_cast<std::uint32_t>(m_keyTries.size()));
      m_counts.mostTriesOfAnAddress = std::max(m_counts.mostTriesOfAnAddress, static_cast<std::uint32_t>(ofPeer));
    }
    refuseClient(childIndex, "wrong key", delay);
    return;
  }
  m_servedIndex = childIndex;
  const std::string after = std::move(place->afterKey);
  place->afterKey.clear();
  if (!screenInputLocked(childIndex, after.data(), after.size())) {
    return;
  }
  admitClient(childIndex);
  serveInputLocked();
}

bool LowIOEtherServer::screenInputLocked(int childIndex, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c != '\r' && c != '\n') {
      if (m_heldLine.size() >= kMaxHeldLineLength) {
        refuseClient(childIndex, "line too long", 0);
        return false;
      }
      m_heldLine.push_back(c);
      continue;
    }
    if (isHttpRequestLine(m_heldLine)) {
      // Nothing of what this client sent since its last read has reached
      // the console: the request's lines before this one go with it.
      refuseClient(childIndex, "HTTP request", 0);
      return false;
    }
    m_pendingInput += m_heldLine;
    m_pendingInput.push_back(c);
    m_heldLine.clear();
  }
  return true;
}

void LowIOEtherServer::serveInputLocked() {
  for (;;) {
    VCOM::IVCom* client = servedClientLocked();
    if (client == nullptr) {
      return;
    }
    // Everything the socket holds, a bounded amount at a time, is looked at
    // before any of it reaches the console.
    while (m_pendingInput.size() < kMaxHeldLineLength) {
      char buffer[1024];
      int count = 0;
      if (hlib_failed(client->receive(buffer, static_cast<int>(sizeof(buffer)), &count)) || count <= 0) {
        break;
      }
      if (!screenInputLocked(m_servedIndex, buffer, static_cast<std::size_t>(count))) {
        return;
      }
    }
    IDebugConsoleLowIOCallback* console = m_console.load();
    if (m_pendingInput.empty() || console == nullptr) {
      return;
    }
    // The console ends its reading after an empty line; the rest follows.
    const std::size_t before = m_pendingInput.size();
    (void)console->onInputAvailable(this);
    if (m_pendingInput.size() == before) {
      return;
    }
  }
}

void LowIOEtherServer::onReceived(int ownerId, int childIndex) {
  (void)ownerId;
  const Client* place = placeLocked(childIndex);
  const ClientState state = place != nullptr ? place->state : ClientState::None;
  switch (state) {
    case ClientState::AwaitingKey:
      takeKeyLine(childIndex);
      return;
    case ClientState::Served:
      if (childIndex == m_servedIndex) {
        serveInputLocked();
        return;
      }
      break;
    case ClientState::CheckingOwner:
      return;  // waits in the socket until the owner is known
    case ClientState::KeyQueued:
      return;  // waits in the socket until the key line is compared
    case ClientState::None:
    case ClientState::Closing:
      break;
  }
  // A refused client: what it sends is dropped.
  VCOM::IVCom* client = clientLocked(childIndex);
  char buffer[1024];
  int count = 0;
  while (client != nullptr && !hlib_failed(client->receive(buffer, static_cast<int>(sizeof(buffer)), &count)) &&
         count > 0) {
    count = 0;
  }
}

}  // namespace DBGC
