#pragma once

#include "vcom_AbstractSocket.h"

#include <cstdint>

namespace VCOM {

// One accepted connection of a VComTcpServerSocket (child index 1..n).
// Status: idle -> (attached by the server) open -> idle. Final: its
// destructor closes the service socket before any base destructor runs.
class VComTcpServerChildSocket final : public VComAbstractTcpSocket {
public:
  VComTcpServerChildSocket();
  ~VComTcpServerChildSocket() override;

  // Takes over an accepted service socket: registers in the mapper, stores
  // owner id, wake-up, service id and peer, becomes open and records the
  // connected event. 0, or VCOM_E_NORESOURCE when the mapper is full (the
  // child stays idle and the service socket is the caller's).
  [[nodiscard]] HResult attach(int serviceSocketId, int ownerId, IVComWakeupFunction* wakeup,
                               const VSockSocketAddress& peer);
  [[nodiscard]] bool isInUse() const { return m_Status != VCOM_STATUS_IDLE; }
};

// TCP server with a fixed number of children (the debug console's listener).
// A connection beyond the number of children is accepted and closed at once;
// the server goes on listening.
class VComTcpServerSocket final : public VComAbstractSocket {
public:
  static constexpr std::uint32_t kMaxChildren = 0xFFFFFF;

  // children: 1..0xFFFFFF (0 gives a server without children, which rejects
  // every connection).
  explicit VComTcpServerSocket(std::uint32_t children);
  ~VComTcpServerSocket() override;

  // Listens on local:port (port 0: a free port, see getLocalAddress) and
  // starts accepting. VCOM_STARTED, VCOM_E_STATE unless idle,
  // VCOM_E_NORESOURCE when the mapper is full, or the mapped failure of the
  // service (the port in use by another socket gives VCOM_E_OBJ).
  [[nodiscard]] HResult listen(const VComSocketAddress& local, unsigned short port);
  // The bound address and port of the listener; VCOM_E_STATE unless open.
  [[nodiscard]] HResult getLocalAddress(VComSocketAddress* out, unsigned short* port);
  // The peer of child 1..n in use: VCOM_E_PARAM for another index,
  // VCOM_E_SERVICE without children.
  [[nodiscard]] HResult getChildAddress(int childIndex, VComSocketAddress* out, unsigned short* port);

  // IVCom
  [[nodiscard]] HResult initialize(int ownerId, IVComWakeupFunction* wakeup) override;
  [[nodiscard]] HResult terminate() override;
  [[nodiscard]] int getConnectionCount() override;
  [[nodiscard]] int getMaxConnections() override { return static_cast<int>(m_ChildCount); }
  [[nodiscard]] IVCom* getSocket(int index) override;
  [[nodiscard]] HResult receive(char* buffer, int size, int* count) override;
  [[nodiscard]] HResult send(const char* data, int size, int* count) override;
  [[nodiscard]] HResult disconnect() override;
  [[nodiscard]] HResult processEvents(IVComCallback* callback) override;

  [[nodiscard]] HResult onAcceptResult(int result, int newSocketId) override;
  [[nodiscard]] HResult dispatchEvents(IVComCallback* callback, int childIndex, std::uint32_t events) override;

private:
  [[nodiscard]] HResult startAccept();
  void closeChildren();
  void closeListener();

  VComTcpServerChildSocket* m_pChildren = nullptr;  // heap array of m_ChildCount
  std::uint32_t m_ChildCount = 0;
  VSockSocketAddress m_AcceptPeer;  // written by the service when an accept completes
};

}  // namespace VCOM
