/*
 * Keeps a fixed table of registered sockets and passes a service completion to the first entry
 * whose service id matches. The ids are read from the sockets at lookup, not stored in the table,
 * so a socket must carry its id before a completion can reach it and still carry it when it is
 * removed. One lock covers table changes and the dispatched call alike.
 */
#include "vcom_SocketMapper.h"

#include "vcom_AbstractSocket.h"
#include "vsock.h"

namespace VCOM {

VComSocketMapper& VComSocketMapper::getInstance()
{
  // Never destroyed: the service's worker may dispatch during exit.
  static VComSocketMapper* instance = new VComSocketMapper;
  return *instance;
}

HResult VComSocketMapper::add(VComAbstractSocket* socket)
{
  if (socket == nullptr) {
    return VCOM_E_FAIL;
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < kEntries; ++i) {
    if (m_Entries[i] == nullptr) {
      m_Entries[i] = socket;
      if (i > m_HighestUsed) {
        m_HighestUsed = i;
      }
      return static_cast<HResult>(i);
    }
  }
  return VCOM_E_FAIL;
}

HResult VComSocketMapper::remove(int serviceSocketId)
{
  if (serviceSocketId < 0) {
    return VCOM_E_FAIL;
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i <= m_HighestUsed; ++i) {
    if (m_Entries[i] != nullptr && m_Entries[i]->getServiceSocketId() == serviceSocketId) {
      m_Entries[i] = nullptr;
      // Steps down past empty slots at the end: with 0 and 2 in use, removing 2 takes the mark
      // from 2 to 0; removing the last socket takes it to -1, and the scans then run no rounds.
      while (m_HighestUsed >= 0 && m_Entries[m_HighestUsed] == nullptr) {
        --m_HighestUsed;
      }
      return 0;
    }
  }
  return VCOM_E_FAIL;
}

HResult VComSocketMapper::dispatch(int serviceSocketId, const int event[2])
{
  if (event == nullptr || serviceSocketId < 0) {
    return VCOM_E_FAIL;
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i <= m_HighestUsed; ++i) {
    VComAbstractSocket* socket = m_Entries[i];
    if (socket == nullptr || socket->getServiceSocketId() != serviceSocketId) {
      continue;
    }
    const int value = event[1];
    switch (event[0]) {
    // For an accept the one value is both the result and the new socket's id; a negative one means
    // failure.
    case VSOCK_EVENT_ACCEPT:
      (void)socket->onAcceptResult(value, value);
      break;
    case VSOCK_EVENT_CONNECT:
      (void)socket->onConnectResult(value);
      break;
    case VSOCK_EVENT_SEND:
    case VSOCK_EVENT_UDP_SEND:
      (void)socket->onSendResult(value);
      break;
    case VSOCK_EVENT_RECEIVE:
    case VSOCK_EVENT_UDP_RECEIVE:
      (void)socket->onReceiveResult(value);
      break;
    default:
      break;
    }
    return 0;
  }
  return VCOM_E_FAIL;
}

void VComSocketMapper::serviceCallback(int serviceSocketId, const int event[2])
{
  (void)getInstance().dispatch(serviceSocketId, event);
}

}  // namespace VCOM
