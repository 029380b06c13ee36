#pragma once

#include "vcom_AbstractSocket.h"

namespace VCOM {

// TCP client: the console link's connection to a console.
// Status: idle -> (connect) connecting -> (connected event) open ->
// (disconnect, peer close, failure) idle.
class VComTcpClientSocket : public VComAbstractTcpSocket {
public:
  VComTcpClientSocket();
  ~VComTcpClientSocket() override;

  // Starts the connection to remote:port from local (the local address is
  // not used by the service). 0 when connected at once (the connected event
  // is recorded), VCOM_STARTED while under way, VCOM_ALREADY_CONNECTED when
  // open, VCOM_STARTED on a connecting client (nothing touched),
  // VCOM_E_STATE in another state, VCOM_E_NORESOURCE when the mapper is full,
  // or the mapped failure of the service (the service socket is closed again).
  [[nodiscard]] HResult connect(const VComSocketAddress& local, const VComSocketAddress& remote, unsigned short port);

  [[nodiscard]] HResult onConnectResult(int result) override;
};

}  // namespace VCOM
