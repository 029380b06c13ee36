#include "vcom_TcpServerSocket.h"

#include "vcom_SocketMapper.h"

#include "hlib_heap.h"

#include <mutex>

namespace VCOM {

// ---------------------------------------------------------------------------
// VComTcpServerChildSocket
// ---------------------------------------------------------------------------
VComTcpServerChildSocket::VComTcpServerChildSocket() : VComAbstractTcpSocket(VCOM_KIND_ACCEPTED) {}

// Closed here, before a base destructor rewrites the object's virtual table
// pointer while the service's worker may still call into it (see
// ~VComTcpClientSocket).
VComTcpServerChildSocket::~VComTcpServerChildSocket() { closeSocket(); }

HResult VComTcpServerChildSocket::attach(int serviceSocketId, int ownerId, IVComWakeupFunction* wakeup,
                                         const VSockSocketAddress& peer)
{
  closeSocket();
  m_OwnerId = ownerId;
  m_Wakeup = wakeup;
  m_ServiceSocketId.store(serviceSocketId);
  if (registerInMapper() != VCOM_OK) {
    m_ServiceSocketId.store(-1);
    return VCOM_E_NORESOURCE;
  }
  m_Status = VCOM_STATUS_OPEN;
  {
    std::lock_guard<std::mutex> lock(socketLock());
    m_PeerAddress.setRecord(peer.ip);
    m_PeerPort = peer.port;
  }
  recordEvents(VCOM_EVENT_CONNECTED);
  return VCOM_OK;
}

// ---------------------------------------------------------------------------
// VComTcpServerSocket
// ---------------------------------------------------------------------------
VComTcpServerSocket::VComTcpServerSocket(std::uint32_t children) : VComAbstractSocket(VCOM_KIND_SERVER)
{
  if (children >= 1 && children <= kMaxChildren) {
    m_pChildren = hlib_heapNewArray<VComTcpServerChildSocket>(0, children, "VComTcpServerSocket::m_pChildren");
    if (m_pChildren != nullptr) {
      m_ChildCount = children;
    }
  }
}

VComTcpServerSocket::~VComTcpServerSocket()
{
  closeChildren();
  closeListener();
  closeSocket();
  if (m_pChildren != nullptr) {
    (void)hlib_heapDeleteArray(m_pChildren);
    m_pChildren = nullptr;
  }
}

void VComTcpServerSocket::closeChildren()
{
  for (std::uint32_t i = 0; i < m_ChildCount; ++i) {
    (void)m_pChildren[i].terminate();
  }
}

// The service refuses to close a listener while a connection it accepted is
// open. A connection accepted just before the close, whose event this socket
// has not taken yet, belongs to no child: it is closed here, or the listener
// (and its port) would stay open for the life of the process. While the
// listener is still mapped, the service records every accept here before it
// answers the close (both run under its table lock), so one more round closes
// the last one.
void VComTcpServerSocket::closeListener()
{
  const int id = m_ServiceSocketId.load();
  if (id < 0) {
    return;
  }
  for (int round = 0; round < 3; ++round) {
    int accepted = -1;
    {
      std::lock_guard<std::mutex> lock(socketLock());
      accepted = m_AcceptedSocketId;
      m_AcceptedSocketId = -1;
      m_PendingEvents &= ~VCOM_EVENT_ACCEPTED;
    }
    if (accepted >= 0) {
      trace("[%d][%d]OnRejected - [%d]\n", m_OwnerId, 0, accepted);
      (void)vsock_close(accepted);
    }
    if (vsock_close(id) != VSOCK_E_OBJ) {
      break;
    }
  }
}

HResult VComTcpServerSocket::initialize(int ownerId, IVComWakeupFunction* wakeup)
{
  closeChildren();
  closeListener();
  return VComAbstractSocket::initialize(ownerId, wakeup);
}

HResult VComTcpServerSocket::terminate()
{
  // Children first: the service refuses to close a listener with open
  // accepted connections.
  closeChildren();
  closeListener();
  return VComAbstractSocket::terminate();
}

HResult VComTcpServerSocket::listen(const VComSocketAddress& local, unsigned short port)
{
  if (m_Status != VCOM_STATUS_IDLE) {
    return VCOM_E_STATE;
  }
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_TCP_LISTENER;
  request.local.port = port;
  request.local.ip = local.record();
  if (request.local.ip.family == 0) {
    request.local.ip.family = 4;
  }
  VSockOptions options;
  options.flags = VSOCK_FLAG_CALLBACK;
  options.callback = &VComSocketMapper::serviceCallback;
  const VSockResult id = vsock_open(&request, &options);
  if (id < 0) {
    return vcom_mapServiceResult(id);
  }
  m_ServiceSocketId.store(id);
  if (registerInMapper() != VCOM_OK) {
    closeSocket();
    return VCOM_E_NORESOURCE;
  }
  m_Status = VCOM_STATUS_OPEN;
  return startAccept();
}

HResult VComTcpServerSocket::startAccept()
{
  const VSockResult r = vsock_accept(m_ServiceSocketId.load(), &m_AcceptPeer, VSOCK_WAIT_FOREVER);
  if (r == VSOCK_E_PENDING) {
    m_Status = VCOM_STATUS_ACCEPTING;
    return VCOM_STARTED;
  }
  if (r >= 0) {
    std::lock_guard<std::mutex> lock(socketLock());
    m_AcceptedSocketId = r;
    m_AcceptedPeer = m_AcceptPeer;
    m_PendingEvents |= VCOM_EVENT_ACCEPTED;
    return VCOM_OK;
  }
  return vcom_mapServiceResult(r);
}

HResult VComTcpServerSocket::getLocalAddress(VComSocketAddress* out, unsigned short* port)
{
  if (m_Status != VCOM_STATUS_OPEN && m_Status != VCOM_STATUS_ACCEPTING) {
    return VCOM_E_STATE;
  }
  VSockSocketAddress local;
  const VSockResult r = vsock_getLocalAddress(m_ServiceSocketId.load(), &local);
  if (r != VSOCK_OK) {
    return vcom_mapServiceResult(r);
  }
  if (out != nullptr) {
    out->setRecord(local.ip);
  }
  if (port != nullptr) {
    *port = local.port;
  }
  return VCOM_OK;
}

HResult VComTcpServerSocket::getChildAddress(int childIndex, VComSocketAddress* out, unsigned short* port)
{
  if (m_ChildCount == 0) {
    return VCOM_E_SERVICE;
  }
  if (childIndex < 1 || static_cast<std::uint32_t>(childIndex) > m_ChildCount ||
      !m_pChildren[childIndex - 1].isInUse()) {
    return VCOM_E_PARAM;
  }
  return m_pChildren[childIndex - 1].getPeerAddress(out, port);
}

int VComTcpServerSocket::getConnectionCount()
{
  int open = 0;
  for (std::uint32_t i = 0; i < m_ChildCount; ++i) {
    if (m_pChildren[i].isConnected()) {
      ++open;
    }
  }
  return open;
}

IVCom* VComTcpServerSocket::getSocket(int index)
{
  if (index == 0) {
    return this;
  }
  if (index < 1 || static_cast<std::uint32_t>(index) > m_ChildCount || !m_pChildren[index - 1].isInUse()) {
    return nullptr;
  }
  return &m_pChildren[index - 1];
}

HResult VComTcpServerSocket::receive(char* buffer, int size, int* count)
{
  (void)buffer;
  (void)size;
  if (count != nullptr) {
    *count = 0;
  }
  return VCOM_E_NOT_SUPPORTED;
}

HResult VComTcpServerSocket::send(const char* data, int size, int* count)
{
  (void)data;
  (void)size;
  if (count != nullptr) {
    *count = 0;
  }
  return VCOM_E_NOT_SUPPORTED;
}

HResult VComTcpServerSocket::disconnect()
{
  for (std::uint32_t i = 0; i < m_ChildCount; ++i) {
    if (m_pChildren[i].isInUse()) {
      (void)m_pChildren[i].disconnect();
    }
  }
  return VComAbstractSocket::disconnect();
}

HResult VComTcpServerSocket::onAcceptResult(int result, int newSocketId)
{
  if (result < 0) {
    return VCOM_OK;  // a failed accept is dropped
  }
  {
    std::lock_guard<std::mutex> lock(socketLock());
    m_AcceptedSocketId = newSocketId;
    m_AcceptedPeer = m_AcceptPeer;
    m_PendingEvents |= VCOM_EVENT_ACCEPTED;
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_OK;
}

HResult VComTcpServerSocket::processEvents(IVComCallback* callback)
{
  if (m_MapperIndex < 0) {
    return VCOM_E_STATE;
  }
  m_Dispatch = takeEvents();
  HResult result = VCOM_OK;

  // The children first: one whose peer has gone is closed before a new
  // connection looks for room. A client that leaves and comes straight back
  // (an editor reconnecting to a console with room for one) finds its old
  // place free, whichever of its close and its new connection the service
  // saw first, instead of being turned away.
  for (std::uint32_t i = 0; i < m_ChildCount; ++i) {
    if (m_pChildren[i].isInUse() && hlib_failed(m_pChildren[i].processEventsAs(callback, static_cast<int>(i) + 1))) {
      result = VCOM_E_FAIL;
    }
  }

  if ((m_Dispatch.events & VCOM_EVENT_ACCEPTED) != 0) {
    m_Status = VCOM_STATUS_OPEN;
    const int newId = m_Dispatch.acceptedSocketId;
    const VSockSocketAddress peer = m_Dispatch.acceptedPeer;
    VComTcpServerChildSocket* child = nullptr;
    int childIndex = 0;
    for (std::uint32_t i = 0; i < m_ChildCount; ++i) {
      if (!m_pChildren[i].isInUse()) {
        child = &m_pChildren[i];
        childIndex = static_cast<int>(i) + 1;
        break;
      }
    }
    if (child != nullptr && child->attach(newId, m_OwnerId, m_Wakeup, peer) == VCOM_OK) {
      char text[64] = "?";
      (void)vsock_addressToText(&peer.ip, text, sizeof(text));
      trace("[%d][%d]OnAccepted - [%d]\tIP = %s\tPort = %d\n", m_OwnerId, 0, childIndex, text, peer.port);
      if (callback != nullptr) {
        callback->onAccepted(m_OwnerId, 0, childIndex);
      }
      // Its connected event in this same pass, as for every child above.
      if (hlib_failed(child->processEventsAs(callback, childIndex))) {
        result = VCOM_E_FAIL;
      }
    } else if (newId >= 0) {
      trace("[%d][%d]OnRejected - [%d]\n", m_OwnerId, 0, newId);
      (void)vsock_close(newId);
    }
    (void)startAccept();
  }

  const std::uint32_t own = m_Dispatch.events & ~VCOM_EVENT_ACCEPTED;
  if (own != 0 && hlib_failed(dispatchEvents(callback, 0, own))) {
    result = VCOM_E_FAIL;
  }
  return result;
}

HResult VComTcpServerSocket::dispatchEvents(IVComCallback* callback, int childIndex, std::uint32_t events)
{
  if ((events & VCOM_EVENT_DISCONNECTED) != 0) {
    closeChildren();
    closeListener();
    closeSocket();
    trace("[%d][%d]OnDisconnected\n", m_OwnerId, childIndex);
    if (callback != nullptr) {
      callback->onDisconnected(m_OwnerId, childIndex);
    }
  }
  return VCOM_OK;
}

}  // namespace VCOM
