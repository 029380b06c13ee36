#include "dbgc_LowIOEtherServer.h"

#include "dbgc_console.h"
#include "hlib_debug.h"
#include "vcom_SocketAddress.h"
#include "vcom_TcpServerSocket.h"
#include "vsock.h"

#include <thread>

namespace DBGC {

LowIOEtherServer::LowIOEtherServer(int port) : m_port(port) {}

LowIOEtherServer::~LowIOEtherServer() { (void)finalize(); }

void LowIOEtherServer::setListenAddress(const char* address) {
  m_listenAddress = (address != nullptr && address[0] != '\0') ? address : "127.0.0.1";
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
  HResult r = 0;
  {
    TMS::TMSMutexLocker guard(&m_mutex);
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
  return 0;
}

VCOM::IVCom* LowIOEtherServer::clientLocked() {
  if (!m_socket) {
    return nullptr;
  }
  VCOM::IVCom* child = m_socket->getSocket(1);
  return (child != nullptr && child->isConnected()) ? child : nullptr;
}

HResult LowIOEtherServer::read(char* buffer, std::uint32_t size, std::uint32_t* received) {
  if (received != nullptr) {
    *received = 0;
  }
  if (buffer == nullptr || size == 0) {
    return 0x80000000u;
  }
  TMS::TMSMutexLocker guard(&m_mutex);
  VCOM::IVCom* client = clientLocked();
  if (client == nullptr) {
    return 0x80000000u;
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
    VCOM::IVCom* client = clientLocked();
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
void LowIOEtherServer::onConnectionFailed(int, int, int) {}
void LowIOEtherServer::onDisconnected(int, int) {}
void LowIOEtherServer::onSent(int, int) {}
void LowIOEtherServer::onCommunicationFailed(int, int, bool) {}

void LowIOEtherServer::onAccepted(int ownerId, int zero, int newChildIndex) {
  (void)ownerId;
  (void)zero;
  (void)newChildIndex;
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onConnected(this);
  }
}

void LowIOEtherServer::onReceived(int ownerId, int childIndex) {
  (void)ownerId;
  (void)childIndex;
  IDebugConsoleLowIOCallback* console = m_console.load();
  if (console != nullptr) {
    (void)console->onInputAvailable(this);
  }
}

}  // namespace DBGC
