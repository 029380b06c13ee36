#pragma once

// The editor's unit: connects as a TCP client to a console (port 50368) and
// receives the socket's events. The socket's own thread only calls the
// owner's wake-up function; the owner then calls processSocketEvents on its
// own thread, which runs every callback below on that thread.

#include "comctrl_AbstractUnit.h"

#include "vcom_TcpClientSocket.h"

#include <memory>

namespace ComControl {

constexpr unsigned short COMCTRL_CONSOLE_PORT = 50368;

class ServerUnit : public AbstractUnit, public VCOM::IVComCallback {
public:
  ServerUnit() = default;
  ~ServerUnit() override;

  // 0x80000003 when already initialised; 0x80000005 when the socket cannot
  // be made; else as the unit's component set-up.
  [[nodiscard]] HResult initialize(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                                   std::uint32_t nDirSync, const VCOM::VComSocketAddress& localAddress,
                                   VCOM::IVComWakeupFunction* wakeup, IUnitConnectObserver* observer,
                                   std::uint32_t bufferSize);
  // Starts the connection to the console: 0 when under way (or made), the
  // mapped failure of the socket otherwise; 0x80000008 while a connection
  // (or a connect) of this unit is still open.
  [[nodiscard]] HResult connect(const VCOM::VComSocketAddress& peerAddress, unsigned short port);
  // Why the last connect failed, as the system said it (ECONNREFUSED,
  // EHOSTUNREACH, ETIMEDOUT, ...); 0 when it has not failed or the system
  // gave no reason.
  [[nodiscard]] int getConnectOsError() const { return m_pSocket ? m_pSocket->connectOsError() : 0; }
  [[nodiscard]] bool isConnected() const;
  // A connect is under way: started, its outcome not yet dispatched.
  [[nodiscard]] bool isConnecting() const;
  // Ends the connection, or the connect under way, at once: the socket is
  // closed before the call returns, nothing of that connection is
  // dispatched afterwards, and the channels are released. The observer is
  // not told: the caller ends the link itself. Owner's thread; 0x80000003
  // before initialise.
  [[nodiscard]] HResult dropConnection();
  [[nodiscard]] HResult processSocketEvents();
  [[nodiscard]] std::uint32_t getLastReceiveTime() const;
  [[nodiscard]] std::uint32_t getLastSendTime() const;
  [[nodiscard]] bool isServerUnit() const override { return true; }
  [[nodiscard]] HResult disconnect() override;

  void onConnected(int ownerId, int childIndex) override;
  void onConnectionFailed(int ownerId, int childIndex, int error) override;
  void onDisconnected(int ownerId, int childIndex) override;
  void onAccepted(int ownerId, int zero, int newChildIndex) override;
  void onReceived(int ownerId, int childIndex) override;
  void onSent(int ownerId, int childIndex) override;
  void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) override;

private:
  std::unique_ptr<VCOM::VComTcpClientSocket> m_pSocket;
  std::unique_ptr<EspVComSocket> m_pStream;
  VCOM::VComSocketAddress m_LocalAddress;
  VCOM::IVComWakeupFunction* m_pWakeup = nullptr;  // not owned
  bool m_Connected = false;
};

}  // namespace ComControl
