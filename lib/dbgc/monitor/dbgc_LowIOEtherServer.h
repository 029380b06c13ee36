#pragma once

#include "dbgc_DebugConsoleIF.h"

#include "TMSMutex.h"
#include "vcom_Interfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace VCOM {
class VComTcpServerSocket;
}

// The TCP channel of the debug console: a server for one client at a time
// (a further client is accepted and closed at once by the socket service).
// It listens on the address given by setListenAddress, the loopback address
// "127.0.0.1" unless the owner says otherwise.
//
// Threads: initialize, finalize, read, write and process run in the console
// thread, write also in any thread that prints debug output; the socket is
// guarded by the re-entrant mutex "LowIOEtherServer" in each of them. Lock
// order: the debug-output lock ("DBGC") before this mutex; process takes the
// output lock first, since the console prints (and so takes "DBGC") from
// inside the callbacks that process delivers. The wake-up function runs in
// the socket service's thread and only forwards to the console's onWakeup.
namespace DBGC {

class LowIOEtherServer : public IDebugConsoleLowIO, public VCOM::IVComWakeupFunction, public VCOM::IVComCallback {
 public:
  static constexpr std::uint32_t kWriteAttempts = 10;

  // port 0 lets the system choose a free port (getLocalPort tells it).
  explicit LowIOEtherServer(int port);
  ~LowIOEtherServer() override;
  LowIOEtherServer(const LowIOEtherServer&) = delete;
  LowIOEtherServer& operator=(const LowIOEtherServer&) = delete;

  // The IPv4 address to listen on at the next initialize ("0.0.0.0" for
  // every interface). Null or empty keeps "127.0.0.1".
  void setListenAddress(const char* address);
  [[nodiscard]] std::string getListenAddress() const { return m_listenAddress; }
  // The bound port while listening, else 0.
  [[nodiscard]] int getLocalPort();

  // finalize; makes a one-client server socket (0x80000000, console not
  // stored, when it cannot be made), listens and stores the console. When
  // listening fails: a debug-break report and 0x80000000 (the console stays
  // stored). Else 0.
  [[nodiscard]] HResult initialize(IDebugConsoleLowIOCallback* console) override;
  // Deletes the socket (listener and client). 0.
  HResult finalize() override;
  HResult query() override { return 0; }
  [[nodiscard]] HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override;
  // Up to 10 attempts, yielding between them, to hand the bytes to the
  // client's send queue; takes as many as fit. 0x80000000 without socket or
  // client or after 10 attempts without room.
  [[nodiscard]] HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override;
  HResult flush() override { return 0; }
  HResult process() override;

  // VCOM::IVComWakeupFunction
  void wakeup(int ownerTaskId, VCOM::IVCom* socket) override;
  // VCOM::IVComCallback
  void onConnected(int ownerId, int childIndex) override;
  void onConnectionFailed(int ownerId, int childIndex, int error) override;
  void onDisconnected(int ownerId, int childIndex) override;
  void onAccepted(int ownerId, int zero, int newChildIndex) override;
  void onReceived(int ownerId, int childIndex) override;
  void onSent(int ownerId, int childIndex) override;
  void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) override;

 private:
  VCOM::IVCom* clientLocked();

  int m_port;
  std::string m_listenAddress = "127.0.0.1";
  std::atomic<IDebugConsoleLowIOCallback*> m_console{nullptr};
  std::unique_ptr<VCOM::VComTcpServerSocket> m_socket;
  TMS::TMSMutex m_mutex{"LowIOEtherServer"};
};

}  // namespace DBGC
