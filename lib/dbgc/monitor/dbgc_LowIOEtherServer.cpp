#include "dbgc_LowIOEtherServer.h"

#include "dbgc_console.h"
#include "hlib_debug.h"
#include "vcom_SocketAddress.h"
#include "vcom_TcpServerSocket.h"
#include "vsock.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

namespace DBGC {

namespace {

int dbgcHexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Exactly `digits` hexadecimal digits at text[at..], as a number.
bool dbgcParseHex(const std::string& text, std::size_t at, std::size_t digits, std::uint32_t* value) {
  if (at + digits > text.size() || digits > 8) {
    return false;
  }
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int d = dbgcHexDigit(text[at + i]);
    if (d < 0) {
      return false;
    }
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  *value = v;
  return true;
}

// "ADDR:PORT" as the kernel prints it: ADDR is 8 (IPv4) or 32 (IPv6) digits,
// each group of 8 a 32-bit value whose bytes in the machine's order are the
// address bytes.
bool dbgcParseProcEndpoint(const std::string& field, TcpEndpoint* out) {
  const std::size_t colon = field.find(':');
  if (colon == std::string::npos || (colon != 8 && colon != 32) || field.size() != colon + 5) {
    return false;
  }
  std::uint8_t bytes[16] = {};
  for (std::size_t group = 0; group < colon / 8; ++group) {
    std::uint32_t word = 0;
    if (!dbgcParseHex(field, group * 8, 8, &word)) {
      return false;
    }
    std::memcpy(bytes + group * 4, &word, 4);
  }
  std::uint32_t port = 0;
  if (!dbgcParseHex(field, colon + 1, 4, &port)) {
    return false;
  }
  if (colon == 8) {
    *out = TcpEndpoint::fromIPv4(bytes, static_cast<std::uint16_t>(port));
  } else {
    std::copy(bytes, bytes + 16, out->address.begin());
    out->port = static_cast<std::uint16_t>(port);
  }
  return true;
}

// Equal texts in a time that does not depend on where they differ.
bool dbgcSameKey(const std::string& given, const std::string& key) {
  const std::size_t n = std::max(given.size(), key.size());
  unsigned difference = given.size() == key.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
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

}  // namespace

TcpEndpoint TcpEndpoint::fromIPv4(const std::uint8_t* bytes, std::uint16_t port) {
  TcpEndpoint e;
  e.address[10] = 0xFF;
  e.address[11] = 0xFF;
  std::copy(bytes, bytes + 4, e.address.begin() + 12);
  e.port = port;
  return e;
}

bool parseProcNetTcpLine(const std::string& line, ProcNetTcpEntry* entry) {
  // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (fields.size() < 8) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
      break;
    }
    const std::size_t end = std::min(line.find_first_of(" \t\n", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  if (fields.size() < 8 || fields[0].empty() || fields[0].back() != ':') {
    return false;
  }
  ProcNetTcpEntry parsed;
  if (!dbgcParseProcEndpoint(fields[1], &parsed.local) || !dbgcParseProcEndpoint(fields[2], &parsed.remote) ||
      fields[1].size() != fields[2].size()) {
    return false;
  }
  const std::string& uid = fields[7];
  if (uid.empty() || uid.size() > 10 || uid.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long long value = std::stoull(uid);
  if (value > 0xFFFFFFFFull) {
    return false;
  }
  parsed.uid = static_cast<std::uint32_t>(value);
  *entry = parsed;
  return true;
}

bool findTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote, std::uint32_t* uid) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
      ProcNetTcpEntry entry;
      if (parseProcNetTcpLine(line, &entry) && entry.local == local && entry.remote == remote) {
        if (uid != nullptr) {
          *uid = entry.uid;
        }
        return true;
      }
    }
  }
  return false;
}

bool isLoopbackListenAddress(const std::string& address) {
  VCOM::VComSocketAddress parsed;
  std::uint8_t bytes[4] = {};
  return !hlib_failed(parsed.setAddress(4, address.c_str())) && !hlib_failed(parsed.getBytes(bytes, 4)) &&
         bytes[0] == 127;
}

LowIOEtherServer::LowIOEtherServer(int port) : m_port(port) {}

LowIOEtherServer::~LowIOEtherServer() { (void)finalize(); }

void LowIOEtherServer::setListenAddress(const char* address) {
  m_listenAddress = (address != nullptr && address[0] != '\0') ? address : "127.0.0.1";
}

void LowIOEtherServer::setAccessKey(const std::string& key) { m_accessKey = key; }

void LowIOEtherServer::setKeyWaitLimit(std::uint32_t ms) { m_keyWaitMs.store(ms == 0 ? kKeyWaitMs : ms); }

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
  const bool loopback = isLoopbackListenAddress(m_listenAddress);
  if (!loopback && m_accessKey.empty()) {
    // Anyone who reaches the port would run commands: without a key to
    // tell the user's own client apart, nothing listens there.
    (void)H_LOG("[E] LowIOEtherServer::initialize - no key for the debug console: not listening on [%s]! "
                "(set DebugConsoleKey, or listen on 127.0.0.1)\n",
                m_listenAddress.c_str());
    return 0x80000000u;
  }
  HResult r = 0;
  {
    TMS::TMSMutexLocker guard(&m_mutex);
    m_requireKey = !loopback;
    forgetClient();
    m_socket = std::make_unique<VCOM::VComTcpServerSocket>(1);
    r = m_socket->initialize(0, this);
    VCOM::VComSocketAddress local;
    r |= local.setAddress(4, m_listenAddress.c_str());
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
  forgetClient();
  return 0;
}

void LowIOEtherServer::forgetClient() {
  endKeyWaitWatch();
  m_clientState = ClientState::None;
  m_clientIndex = 0;
  m_keyLine.clear();
  m_pendingInput.clear();
}

void LowIOEtherServer::startKeyWaitWatch(std::chrono::steady_clock::time_point deadline) {
  endKeyWaitWatch();
  {
    const std::lock_guard<std::mutex> guard(m_keyWaitMutex);
    m_keyWaitEnded = false;
  }
  try {
    m_keyWaitWatch = std::thread(&LowIOEtherServer::watchKeyWait, this, deadline);
  } catch (const std::system_error&) {
    // No thread: the client still goes at the first event after its time.
    (void)H_LOG("[E] LowIOEtherServer::startKeyWaitWatch - cannot watch the key wait!\n");
  }
}

void LowIOEtherServer::endKeyWaitWatch() {
  {
    const std::lock_guard<std::mutex> guard(m_keyWaitMutex);
    m_keyWaitEnded = true;
  }
  m_keyWaitCondition.notify_all();
  if (m_keyWaitWatch.joinable()) {
    m_keyWaitWatch.join();
  }
}

void LowIOEtherServer::watchKeyWait(std::chrono::steady_clock::time_point deadline) {
  {
    std::unique_lock<std::mutex> lock(m_keyWaitMutex);
    if (m_keyWaitCondition.wait_until(lock, deadline, [this] { return m_keyWaitEnded; })) {
      return;  // the client was let in, refused or went
    }
  }
  // The console's thread drops the client in its next process.
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onWakeup(this);
  }
}

VCOM::IVCom* LowIOEtherServer::clientLocked() {
  if (!m_socket) {
    return nullptr;
  }
  VCOM::IVCom* child = m_socket->getSocket(1);
  return (child != nullptr && child->isConnected()) ? child : nullptr;
}

VCOM::IVCom* LowIOEtherServer::servedClientLocked() {
  return m_clientState == ClientState::Served ? clientLocked() : nullptr;
}

HResult LowIOEtherServer::read(char* buffer, std::uint32_t size, std::uint32_t* received) {
  if (received != nullptr) {
    *received = 0;
  }
  if (buffer == nullptr || size == 0) {
    return 0x80000000u;
  }
  TMS::TMSMutexLocker guard(&m_mutex);
  VCOM::IVCom* client = servedClientLocked();
  if (client == nullptr) {
    return 0x80000000u;
  }
  if (!m_pendingInput.empty()) {
    const std::size_t n = std::min<std::size_t>(size, m_pendingInput.size());
    std::memcpy(buffer, m_pendingInput.data(), n);
    m_pendingInput.erase(0, n);
    if (received != nullptr) {
      *received = static_cast<std::uint32_t>(n);
    }
    return 0;
  }
  int count = 0;
  const HResult r = client->receive(buffer, static_cast<int>(std::min<std::uint32_t>(size, 0x7FFFFFFF)), &count);
  if (received != nullptr && count > 0) {
    *received = static_cast<std::uint32_t>(count);
  }
  return hlib_failed(r) ? r : 0;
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
  // "DBGC" first: the callbacks below print.
  const bool locked = !hlib_failed(dbgc_lockOutput());
  {
    TMS::TMSMutexLocker guard(&m_mutex);
    if (m_socket) {
      (void)m_socket->processEvents(this);
    }
    if (m_clientState == ClientState::AwaitingKey && std::chrono::steady_clock::now() >= m_keyDeadline) {
      refuseClient(m_clientIndex, "no key in time");
    }
  }
  if (locked) {
    (void)dbgc_unlockOutput();
  }
  return 0;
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
    forgetClient();
  }
}
void LowIOEtherServer::onDisconnected(int, int childIndex) {
  if (childIndex != 0) {
    forgetClient();
  }
}
void LowIOEtherServer::onSent(int, int) {}
void LowIOEtherServer::onCommunicationFailed(int, int, bool) {}

bool LowIOEtherServer::peerIsOwnUser(int childIndex) {
  VCOM::VComSocketAddress peerAddress;
  VCOM::VComSocketAddress localAddress;
  unsigned short peerPort = 0;
  unsigned short localPort = 0;
  TcpEndpoint client;
  TcpEndpoint server;
  if (!m_socket || hlib_failed(m_socket->getChildAddress(childIndex, &peerAddress, &peerPort)) ||
      hlib_failed(m_socket->getLocalAddress(&localAddress, &localPort)) ||
      !dbgcEndpointOf(peerAddress, peerPort, &client) || !dbgcEndpointOf(localAddress, localPort, &server)) {
    return false;
  }
  // The listener is bound to one loopback address, so the accepted
  // connection's own end is that address and port.
  PeerOwnerLookup lookup;
  {
    const std::lock_guard<std::mutex> guard(m_peerOwnerLookupMutex);
    lookup = m_peerOwnerLookup;
  }
  std::uint32_t uid = 0;
  const bool found = lookup ? lookup(client, server, &uid) : findTcpSocketOwner(client, server, &uid);
  return found && uid == static_cast<std::uint32_t>(::getuid());
}

void LowIOEtherServer::refuseClient(int childIndex, const char* why) {
  forgetClient();
  char text[64] = "?";
  VCOM::VComSocketAddress peerAddress;
  unsigned short peerPort = 0;
  if (m_socket && !hlib_failed(m_socket->getChildAddress(childIndex, &peerAddress, &peerPort))) {
    (void)peerAddress.toText(nullptr, text, sizeof(text));
  }
  (void)H_LOG("[W] LowIOEtherServer::refuseClient - refused a debug console client from [%s]:%u (%s)!\n", text,
              static_cast<unsigned>(peerPort), why);
  VCOM::IVCom* child = m_socket ? m_socket->getSocket(childIndex) : nullptr;
  if (child != nullptr) {
    (void)child->disconnect();
  }
}

void LowIOEtherServer::admitClient() {
  endKeyWaitWatch();
  m_clientState = ClientState::Served;
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onConnected(this);
  }
}

void LowIOEtherServer::onAccepted(int ownerId, int zero, int newChildIndex) {
  (void)ownerId;
  (void)zero;
  forgetClient();
  m_clientIndex = newChildIndex;
  if (m_requireKey) {
    // Nothing, not even the banner, until the key line has come, and that
    // within the key wait: a client that stays silent would hold the one
    // client place for ever.
    m_clientState = ClientState::AwaitingKey;
    m_keyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_keyWaitMs.load());
    startKeyWaitWatch(m_keyDeadline);
    return;
  }
  if (!peerIsOwnUser(newChildIndex)) {
    refuseClient(newChildIndex, "not this user's connection");
    return;
  }
  admitClient();
}

void LowIOEtherServer::takeKeyLine(int childIndex) {
  VCOM::IVCom* client = clientLocked();
  if (client == nullptr) {
    return;
  }
  char buffer[256];
  for (;;) {
    int count = 0;
    if (hlib_failed(client->receive(buffer, static_cast<int>(sizeof(buffer)), &count)) || count <= 0) {
      return;  // the rest of the line comes later
    }
    const char* begin = buffer;
    const char* end = buffer + count;
    const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    m_keyLine.append(buffer, static_cast<std::size_t>(lineEnd - buffer));
    if (m_keyLine.size() > kMaxKeyLineLength) {
      refuseClient(childIndex, "no key line");
      return;
    }
    if (lineEnd == end) {
      continue;
    }
    const char* rest = lineEnd + 1;
    if (*lineEnd == '\r' && rest < end && *rest == '\n') {
      ++rest;  // CR LF ends the line as one
    }
    const bool accepted = dbgcSameKey(m_keyLine, m_accessKey);
    m_keyLine.assign(m_keyLine.size(), '\0');
    m_keyLine.clear();
    if (!accepted) {
      refuseClient(childIndex, "wrong key");
      return;
    }
    m_pendingInput.assign(rest, end);
    std::fill(buffer, buffer + sizeof(buffer), '\0');
    admitClient();
    // What came after the key line, in this read or still queued.
    IDebugConsoleLowIOCallback* console = m_console.load();
    if (console != nullptr) {
      (void)console->onInputAvailable(this);
    }
    return;
  }
}

void LowIOEtherServer::onReceived(int ownerId, int childIndex) {
  (void)ownerId;
  if (m_clientState == ClientState::AwaitingKey) {
    takeKeyLine(childIndex);
    return;
  }
  if (m_clientState != ClientState::Served) {
    return;  // a refused client: its bytes are dropped with its socket
  }
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onInputAvailable(this);
  }
}

}  // namespace DBGC
