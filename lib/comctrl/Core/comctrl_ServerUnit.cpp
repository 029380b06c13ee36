#include "comctrl_ServerUnit.h"

#include "dbgc_console.h"
#include "hlib_debug.h"

#include <new>

namespace ComControl {

ServerUnit::~ServerUnit()
{
  // The socket goes first, then the multiplexer and the components.
  if (m_pSocket) {
    (void)m_pSocket->terminate();
    m_pSocket.reset();
  }
}

HResult ServerUnit::initialize(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                               std::uint32_t nDirSync, const VCOM::VComSocketAddress& localAddress,
                               VCOM::IVComWakeupFunction* wakeup, IUnitConnectObserver* observer,
                               std::uint32_t bufferSize)
{
  if (m_Initialised) return 0x80000003u;
  m_pSocket.reset(new (std::nothrow) VCOM::VComTcpClientSocket());
  if (!m_pSocket || hlib_failed(m_pSocket->initialize(unitId, wakeup))) return 0x80000005u;
  m_pStream = std::make_unique<EspVComSocket>(m_pSocket.get());
  m_LocalAddress = localAddress;
  m_pWakeup = wakeup;
  return initializeUnit(unitId, nEvent, nMms, nFile, nDirSync, observer, bufferSize);
}

HResult ServerUnit::connect(const VCOM::VComSocketAddress& peerAddress, unsigned short port)
{
  if (!m_Initialised) return 0x80000003u;
  // The socket answers a connect on an open connection (or one under way)
  // as if it had started: the observer would then wait for a connection
  // that never comes.
  if (m_pSocket->getStatus() != VCOM::VCOM_STATUS_IDLE) return 0x80000008u;
  m_PeerAddress = peerAddress;
  return mapSocketResult(m_pSocket->connect(m_LocalAddress, peerAddress, port));
}

bool ServerUnit::isConnected() const
{
  return m_Initialised && m_pSocket && m_pSocket->isConnected();
}

bool ServerUnit::isConnecting() const
{
  return m_Initialised && m_pSocket && m_pSocket->getStatus() == VCOM::VCOM_STATUS_CONNECTING;
}

HResult ServerUnit::dropConnection()
{
  if (!m_Initialised) return 0x80000003u;
  const bool wasConnected = m_Connected;
  m_Connected = false;
  m_PeerAddress.clear();
  // Closed here, with every event it recorded; the socket is idle and owned
  // as before, ready for the next connect.
  const HResult r = mapSocketResult(m_pSocket->initialize(m_UnitId, m_pWakeup));
  if (wasConnected) (void)disconnectChannels();
  return r;
}

HResult ServerUnit::processSocketEvents()
{
  if (!m_Initialised) return 0x80000003u;
  return mapSocketResult(m_pSocket->processEvents(this));
}

std::uint32_t ServerUnit::getLastReceiveTime() const { return m_ReceiveSeen ? m_LastReceive : currentTick(); }

std::uint32_t ServerUnit::getLastSendTime() const { return m_SendSeen ? m_LastSend : currentTick(); }

HResult ServerUnit::disconnect()
{
  if (!m_Initialised) return 0x80000003u;
  m_PeerAddress.clear();
  return mapSocketResult(m_pSocket->disconnect());
}

void ServerUnit::onConnected(int, int)
{
  (void)dbgc_printf("ServerUnit::onConnected unitId = %d\n", m_UnitId);
  if (hlib_failed(connectChannels(m_pStream.get()))) {
    // A connection whose channels are not all registered would look alive
    // and carry nothing: it is closed, and the observer hears a failed
    // connect (the close that follows is not told as a disconnection).
    (void)dbgc_printf("[E] ServerUnit::onConnected - channel set-up failed, unitId = %d\n", m_UnitId);
    (void)disconnectChannels();
    (void)m_pSocket->disconnect();
    if (m_pObserver != nullptr) m_pObserver->onConnectFailed(m_UnitId);
    return;
  }
  m_Connected = true;
  if (m_pObserver != nullptr) m_pObserver->onConnected(m_UnitId);
}

void ServerUnit::onDisconnected(int, int)
{
  (void)dbgc_printf("ServerUnit::onDisconnected unitId = %d\n", m_UnitId);
  const bool wasConnected = m_Connected;
  m_Connected = false;
  // The observer hears the end whether or not every channel let go: a link
  // that is not told waits for a connection that is gone.
  if (hlib_failed(disconnectChannels())) {
    H_LOG("[W] ServerUnit - a channel did not let go of the connection, unitId = %d\n", m_UnitId);
  }
  if (wasConnected && m_pObserver != nullptr) m_pObserver->onDisconnected(m_UnitId);
}

void ServerUnit::onConnectionFailed(int, int, int error)
{
  (void)dbgc_printf("ServerUnit::onConnectionFailed unitId = %d, err = 0x%x\n", m_UnitId, error);
  if (m_Connected) H_LOG("[W] ServerUnit - the connection failed (0x%x), unitId = %d\n", static_cast<unsigned>(error), m_UnitId);
  if (m_pObserver != nullptr) m_pObserver->onConnectFailed(m_UnitId);
  onDisconnected(m_UnitId, 0);
}

void ServerUnit::onCommunicationFailed(int, int, bool timedOut)
{
  (void)dbgc_printf("ServerUnit::onCommunicationFailed unitId = %d, err = 0x%x\n", m_UnitId, timedOut ? 1 : 0);
  H_LOG("[W] ServerUnit - a send %s: the connection ends, unitId = %d\n", timedOut ? "timed out" : "failed", m_UnitId);
  if (m_pObserver != nullptr) m_pObserver->onConnectFailed(m_UnitId);
  onDisconnected(m_UnitId, 0);
}

void ServerUnit::onAccepted(int, int, int) {}

void ServerUnit::onReceived(int, int)
{
  if (m_Connected) onDataReceived();
}

void ServerUnit::onSent(int, int)
{
  if (m_Connected) onDataSent();
}

}  // namespace ComControl
