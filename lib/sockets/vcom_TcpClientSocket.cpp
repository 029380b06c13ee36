#include "vcom_TcpClientSocket.h"

#include "vcom_SocketMapper.h"

#include <mutex>

namespace VCOM {

VComTcpClientSocket::VComTcpClientSocket() : VComAbstractTcpSocket(VCOM_KIND_CLIENT) {}

// The service socket is closed here, in the class the object is made as:
// the service's worker may call into the socket until the close takes it out
// of the mapper, and a base destructor would first rewrite the object's
// virtual table pointer under that call.
VComTcpClientSocket::~VComTcpClientSocket() { closeSocket(); }

HResult VComTcpClientSocket::connect(const VComSocketAddress& local, const VComSocketAddress& remote,
                                     unsigned short port)
{
  if (m_Status == VCOM_STATUS_CONNECTING) {
    return VCOM_STARTED;
  }
  if (m_Status == VCOM_STATUS_OPEN) {
    return VCOM_ALREADY_CONNECTED;
  }
  if (m_Status != VCOM_STATUS_IDLE) {
    return VCOM_E_STATE;
  }
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_TCP_CLIENT;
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
  VSockSocketAddress remoteAddress;
  remoteAddress.port = port;
  remoteAddress.ip = remote.record();
  {
    std::lock_guard<std::mutex> lock(socketLock());
    m_PeerAddress = remote;
    m_PeerPort = port;
  }
  m_ConnectOsError.store(0);
  const VSockResult r = vsock_connect(id, &remoteAddress, VSOCK_WAIT_FOREVER);
  if (r < 0 && r != VSOCK_E_PENDING) {
    m_ConnectOsError.store(vsock_connectOsError());
  }
  if (r == VSOCK_OK) {
    m_Status = VCOM_STATUS_CONNECTING;
    recordEvents(VCOM_EVENT_CONNECTED);
    return VCOM_OK;
  }
  if (r == VSOCK_E_PENDING) {
    m_Status = VCOM_STATUS_CONNECTING;
    return VCOM_STARTED;
  }
  // A refused start leaves nothing open behind.
  closeSocket();
  return vcom_mapServiceResult(r);
}

HResult VComTcpClientSocket::abortConnect()
{
  if (m_Status != VCOM_STATUS_CONNECTING) {
    return VCOM_E_STATE;
  }
  // closeSocket takes the socket out of the mapper first: once that returns,
  // no completion of this attempt is running or can reach the socket; the
  // service socket is closed next (a completion that close reports goes to
  // nobody) and the events recorded so far are cleared last.
  closeSocket();
  trace("[%d][0]ConnectAborted\n", m_OwnerId);
  return VCOM_OK;
}

HResult VComTcpClientSocket::disconnect()
{
  if (m_Status == VCOM_STATUS_CONNECTING) {
    return abortConnect();
  }
  if (m_Status == VCOM_STATUS_IDLE) {
    // Nothing to end. A disconnected event recorded now would outlive the
    // idle socket and end the next connection as soon as it was dispatched.
    return VCOM_OK;
  }
  return VComAbstractTcpSocket::disconnect();
}

HResult VComTcpClientSocket::onConnectResult(int result)
{
  {
    std::lock_guard<std::mutex> lock(socketLock());
    if (result == VSOCK_OK) {
      m_PendingEvents |= VCOM_EVENT_CONNECTED;
    } else {
      m_ErrorWord = result == VSOCK_E_TIMEOUT ? 1 : 0;
      m_ConnectOsError.store(vsock_connectOsError());
      m_PendingEvents |= VCOM_EVENT_CONNECT_FAILED;
    }
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_OK;
}

}  // namespace VCOM
