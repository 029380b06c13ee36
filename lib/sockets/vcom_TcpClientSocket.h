#pragma once

#include "vcom_AbstractSocket.h"

#include <atomic>

namespace VCOM {

// TCP client: the console link's connection to a console.
// Status: idle -> (connect) connecting -> (connected event) open ->
// (disconnect, peer close, failure) idle; connecting -> (abortConnect or
// disconnect) idle at once. A failed send ends the connection too: the owner
// hears onCommunicationFailed with the socket already idle. Final: its
// destructor closes the service socket before any base destructor runs.
class VComTcpClientSocket final : public VComAbstractTcpSocket {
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

  // Gives up a connect that is under way (status connecting, whether or not
  // the service has completed it yet). Before the call returns the service
  // socket is closed, so no completion of that attempt runs afterwards, and
  // the events the attempt recorded are dropped unseen: the owner hears
  // nothing more of it (a wake-up it already raised finds nothing to
  // dispatch). The socket is then idle and may connect again at once, as a
  // fresh attempt. 0; VCOM_E_STATE when no connect is under way (idle, or
  // open: an open connection ends through disconnect).
  [[nodiscard]] HResult abortConnect();
  // On a connecting client: abortConnect, nothing is dispatched. On an idle
  // one: 0, nothing recorded. On an open one, as every socket: records the
  // disconnected event and wakes the owner.
  [[nodiscard]] HResult disconnect() override;

  [[nodiscard]] HResult onConnectResult(int result) override;

  // The system's error number behind the last connect that failed
  // (ECONNREFUSED, EHOSTUNREACH, ...; vsock_connectOsError), 0 when the last
  // connect has not failed. Any thread.
  int connectOsError() const { return m_ConnectOsError.load(); }

private:
  std::atomic<int> m_ConnectOsError{0};
};

}  // namespace VCOM
