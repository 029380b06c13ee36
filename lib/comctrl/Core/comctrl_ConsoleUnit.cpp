/*
 * Serves one TCP connection at a time through a listening server socket and feeds the channels of
 * the base unit. initialize must succeed before listen; then the owner calls processSocketEvents,
 * which passes this object to the server as the receiver of its socket callbacks. m_Child and
 * m_Connected say which child socket is being served, and events from other children are passed
 * over. Both the set-up and the loss of a connection are reported to the observer, if there is
 * one.
 */
#include "comctrl_ConsoleUnit.h"

#include "dbgc_console.h"

#include <new>

namespace ComControl {

ConsoleUnit::~ConsoleUnit()
{
  if (m_pServer) {
    (void)m_pServer->terminate();
    m_pServer.reset();
  }
}

HResult ConsoleUnit::initialize(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                                std::uint32_t nDirSync, VCOM::IVComWakeupFunction* wakeup,
                                IUnitConnectObserver* observer, std::uint32_t bufferSize)
{
  if (m_Initialised) return 0x80000003u;
  m_pServer.reset(new (std::nothrow) VCOM::VComTcpServerSocket(1));
  if (!m_pServer || hlib_failed(m_pServer->initialize(unitId, wakeup))) return 0x80000005u;
  return initializeUnit(unitId, nEvent, nMms, nFile, nDirSync, observer, bufferSize);
}

HResult ConsoleUnit::listen(const VCOM::VComSocketAddress& local, unsigned short port)
{
  if (!m_Initialised) return 0x80000003u;
  const HResult r = m_pServer->listen(local, port);
  // A listen that has begun is reported as VCOM_STARTED, which counts as success here; other
  // results go through the common mapping.
  return r == VCOM::VCOM_STARTED ? 0 : mapSocketResult(r);
}

unsigned short ConsoleUnit::getListenPort()
{
  VCOM::VComSocketAddress address;
  unsigned short port = 0;
  if (!m_pServer || hlib_failed(m_pServer->getLocalAddress(&address, &port))) return 0;
  return port;
}

HResult ConsoleUnit::processSocketEvents()
{
  if (!m_Initialised) return 0x80000003u;
  return mapSocketResult(m_pServer->processEvents(this));
}

HResult ConsoleUnit::disconnect()
{
  if (!m_Initialised) return 0x80000003u;
  VCOM::IVCom* child = m_Child > 0 ? m_pServer->getSocket(m_Child) : nullptr;
  if (child == nullptr) return 0;
  return mapSocketResult(child->disconnect());
}

VCOM::VComAbstractSocket* ConsoleUnit::getConnectionSocket() const
{
  if (!m_pServer || !m_Connected || m_Child <= 0) return nullptr;
  // Indices above 0 name the server's children, which are TCP connections.
  return static_cast<VCOM::VComAbstractSocket*>(
      static_cast<VCOM::VComTcpServerChildSocket*>(m_pServer->getSocket(m_Child)));
}

void ConsoleUnit::onAccepted(int, int, int) {}

void ConsoleUnit::onConnected(int, int childIndex)
{
  VCOM::IVCom* child = childIndex > 0 ? m_pServer->getSocket(childIndex) : nullptr;
  // While a connection is served, a further one gets no channels and leaves m_Child as it is.
  if (child == nullptr || m_Connected) return;
  m_Child = childIndex;
  m_pStream = std::make_unique<EspVComSocket>(child);
  if (hlib_failed(connectChannels(m_pStream.get()))) {
    // Not left half set up: the connection closes and the observer hears a
    // failed connect.
    (void)dbgc_printf("[E] ConsoleUnit::onConnected - channel set-up failed, unitId = %d\n", m_UnitId);
    (void)disconnectChannels();
    m_Child = 0;
    (void)child->disconnect();
    if (m_pObserver != nullptr) m_pObserver->onConnectFailed(m_UnitId);
    return;
  }
  m_Connected = true;
  if (m_pObserver != nullptr) m_pObserver->onConnected(m_UnitId);
}

void ConsoleUnit::dropConnection()
{
  if (!m_Connected) return;
  // Cleared before the channels and the observer are called, so a second loss event for the same
  // child finds nothing to do and the observer hears onDisconnected once.
  m_Connected = false;
  (void)disconnectChannels();
  m_Child = 0;
  if (m_pObserver != nullptr) m_pObserver->onDisconnected(m_UnitId);
}

void ConsoleUnit::onDisconnected(int, int childIndex)
{
  if (childIndex == m_Child) dropConnection();
}

void ConsoleUnit::onConnectionFailed(int, int childIndex, int)
{
  if (childIndex == m_Child) dropConnection();
}

void ConsoleUnit::onCommunicationFailed(int, int childIndex, bool)
{
  // A stream that lost bytes cannot go on: the connection closes (its close
  // event finds the unit no longer bound to it), as the editor's side does.
  if (childIndex != m_Child || !m_Connected) return;
  // The socket is fetched first and closed last through this local pointer, because dropConnection
  // sets m_Child back to 0 and disconnect() would then find no child.
  VCOM::IVCom* child = m_pServer->getSocket(childIndex);
  dropConnection();
  if (child != nullptr) (void)child->disconnect();
}

void ConsoleUnit::onReceived(int, int childIndex)
{
  if (m_Connected && childIndex == m_Child) onDataReceived();
}

void ConsoleUnit::onSent(int, int childIndex)
{
  if (m_Connected && childIndex == m_Child) onDataSent();
}

}  // namespace ComControl
