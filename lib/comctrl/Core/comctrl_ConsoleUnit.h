#pragma once

// The console side of the link, built from the same layers: listens on a
// TCP port (loopback in tests) and serves one editor connection at a time.
// Used by the stand-in console peer. Same threading as ServerUnit: the owner
// calls processSocketEvents on its own thread after the wake-up.

#include "comctrl_AbstractUnit.h"

#include "vcom_TcpServerSocket.h"

#include <memory>

namespace ComControl {

class ConsoleUnit : public AbstractUnit, public VCOM::IVComCallback {
public:
  ConsoleUnit() = default;
  ~ConsoleUnit() override;

  [[nodiscard]] HResult initialize(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                                   std::uint32_t nDirSync, VCOM::IVComWakeupFunction* wakeup,
                                   IUnitConnectObserver* observer, std::uint32_t bufferSize);
  // Listens on local:port (port 0: a free port, see getListenPort).
  [[nodiscard]] HResult listen(const VCOM::VComSocketAddress& local, unsigned short port);
  [[nodiscard]] unsigned short getListenPort();
  [[nodiscard]] bool isConnected() const { return m_Connected; }
  // The tick (ms) at which the socket last reported frames sent on this
  // connection, answers included; false while none has been.
  [[nodiscard]] bool getLastSendTime(std::uint32_t* tick) const
  {
    *tick = m_LastSend;
    return m_SendSeen;
  }
  [[nodiscard]] HResult processSocketEvents();
  [[nodiscard]] bool isServerUnit() const override { return false; }
  [[nodiscard]] HResult disconnect() override;
  // The socket of the connection being served (none between connections).
  [[nodiscard]] VCOM::VComAbstractSocket* getConnectionSocket() const;

  void onConnected(int ownerId, int childIndex) override;
  void onConnectionFailed(int ownerId, int childIndex, int error) override;
  void onDisconnected(int ownerId, int childIndex) override;
  void onAccepted(int ownerId, int zero, int newChildIndex) override;
  void onReceived(int ownerId, int childIndex) override;
  void onSent(int ownerId, int childIndex) override;
  void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) override;

private:
  void dropConnection();

  std::unique_ptr<VCOM::VComTcpServerSocket> m_pServer;
  std::unique_ptr<EspVComSocket> m_pStream;
  int m_Child = 0;
  bool m_Connected = false;
};

}  // namespace ComControl
