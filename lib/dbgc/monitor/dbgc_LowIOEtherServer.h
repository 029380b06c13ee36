#pragma once

#include "dbgc_DebugConsoleIF.h"

#include "TMSMutex.h"
#include "vcom_Interfaces.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace VCOM {
class VComTcpServerSocket;
}

// The TCP channel of the debug console: a server for one client at a time
// (a further client is accepted and closed at once by the socket service).
// It listens on the address given by setListenAddress, the loopback address
// "127.0.0.1" unless the owner says otherwise.
//
// Who is served: the console runs every command for its client, so a client
// is let in only when it can be told apart from anyone else on the machine
// or the network.
// - On a loopback address (127.0.0.0/8) only a client whose socket belongs
//   to this process's own user is served: the owner of the peer's socket is
//   looked up in /proc/net/tcp and /proc/net/tcp6 (findTcpSocketOwner) and
//   compared with getuid(). Anyone else, and a peer whose owner cannot be
//   found, is closed at once and logged.
// - On any other address the channel listens only when a key is set
//   (setAccessKey); initialize refuses, and logs why, without one. A client
//   must then send the key as its first line (ended by CR or LF), compared
//   in constant time, before anything else: the banner, the prompt and the
//   debug output reach it only afterwards, and a wrong line (or more than
//   kMaxKeyLineLength bytes without a line end) closes it, logged. So does
//   a client whose key line has not come within the key wait (kKeyWaitMs
//   unless setKeyWaitLimit says otherwise): the single client place is
//   free again for the owner, however long a connection stays silent.
// A client let in sees exactly what it saw before: banner, prompt, commands.
//
// Threads: initialize, finalize, read, write and process run in the console
// thread, write also in any thread that prints debug output; the socket is
// guarded by the re-entrant mutex "LowIOEtherServer" in each of them, and so
// is what the channel knows of its client (let in or not, the key line so
// far). The owner lookup runs in the console thread, inside process. Lock
// order: the debug-output lock ("DBGC") before this mutex; process takes the
// output lock first, since the console prints (and so takes "DBGC") from
// inside the callbacks that process delivers. The wake-up function runs in
// the socket service's thread and only forwards to the console's onWakeup.
// While a client waits for its key, a watch thread of the channel sleeps
// until the wait's end and then wakes the console the same way (it takes
// none of the locks above); process, in the console thread, drops the client
// when its time is up. No such thread runs while no key is awaited.
namespace DBGC {

// One end of a TCP connection: the address in its IPv6 form (an IPv4
// address as ::ffff:a.b.c.d) and the port.
struct TcpEndpoint {
  std::array<std::uint8_t, 16> address{};
  std::uint16_t port = 0;

  // a.b.c.d (bytes in network order) as ::ffff:a.b.c.d.
  [[nodiscard]] static TcpEndpoint fromIPv4(const std::uint8_t* bytes, std::uint16_t port);
  [[nodiscard]] bool operator==(const TcpEndpoint& other) const {
    return port == other.port && address == other.address;
  }
};

// One socket line of /proc/net/tcp or /proc/net/tcp6.
struct ProcNetTcpEntry {
  TcpEndpoint local;
  TcpEndpoint remote;
  std::uint32_t uid = 0;
};

// Reads one line of /proc/net/tcp ("sl local_address rem_address st ...
// uid ...", addresses as 8 hexadecimal digits, the 32-bit value in the
// machine's byte order, then ":" and the port in 4) or of /proc/net/tcp6
// (32 digits: four such values). False for the heading and for any line
// that does not have this form; *entry is then unchanged.
[[nodiscard]] bool parseProcNetTcpLine(const std::string& line, ProcNetTcpEntry* entry);

// The user owning the TCP socket whose own end is `local` and whose peer is
// `remote`, from /proc/net/tcp and /proc/net/tcp6. False when no such socket
// is listed (gone already, or another network namespace).
[[nodiscard]] bool findTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote, std::uint32_t* uid);

// True for an IPv4 address text in 127.0.0.0/8.
[[nodiscard]] bool isLoopbackListenAddress(const std::string& address);

class LowIOEtherServer : public IDebugConsoleLowIO, public VCOM::IVComWakeupFunction, public VCOM::IVComCallback {
 public:
  static constexpr std::uint32_t kWriteAttempts = 10;
  static constexpr std::size_t kMaxKeyLineLength = 256;
  // How long a client may take to send its key line.
  static constexpr std::uint32_t kKeyWaitMs = 5000;

  // Answers the user owning the client's socket (client: the peer's end;
  // server: this channel's end of the connection); false when unknown.
  using PeerOwnerLookup =
      std::function<bool(const TcpEndpoint& client, const TcpEndpoint& server, std::uint32_t* uid)>;

  // port 0 lets the system choose a free port (getLocalPort tells it).
  explicit LowIOEtherServer(int port);
  ~LowIOEtherServer() override;
  LowIOEtherServer(const LowIOEtherServer&) = delete;
  LowIOEtherServer& operator=(const LowIOEtherServer&) = delete;

  // The IPv4 address to listen on at the next initialize ("0.0.0.0" for
  // every interface). Null or empty keeps "127.0.0.1".
  void setListenAddress(const char* address);
  [[nodiscard]] std::string getListenAddress() const { return m_listenAddress; }
  // The key a client must send first when the channel listens on an address
  // other than loopback; empty: none (the channel then refuses to listen
  // there). Takes effect at the next initialize. Never logged.
  void setAccessKey(const std::string& key);
  // How long a client may take to send its key line, from its accept (0:
  // kKeyWaitMs). Any thread; a client accepted later waits this long.
  void setKeyWaitLimit(std::uint32_t ms);
  // How the owner of a loopback client is found (findTcpSocketOwner unless
  // replaced; an empty function restores it). Any thread, at any time: a
  // client being checked uses the lookup that was set when its check began.
  void setPeerOwnerLookup(PeerOwnerLookup lookup);
  // The bound port while listening, else 0.
  [[nodiscard]] int getLocalPort();

  // finalize; makes a one-client server socket (0x80000000, console not
  // stored, when it cannot be made), listens and stores the console. When
  // listening fails: a debug-break report and 0x80000000 (the console stays
  // stored). An address other than loopback without a key: logged, nothing
  // listens, 0x80000000 (the console stays stored). Else 0.
  [[nodiscard]] HResult initialize(IDebugConsoleLowIOCallback* console) override;
  // Deletes the socket (listener and client). 0.
  HResult finalize() override;
  HResult query() override { return 0; }
  // 0x80000000 (nothing read) unless a client was let in.
  [[nodiscard]] HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override;
  // Only to a client let in; up to 10 attempts, yielding between them, to hand the bytes to the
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
  // What the connected client may do: nothing (none, or refused), send its
  // key line, or everything.
  enum class ClientState { None, AwaitingKey, Served };

  VCOM::IVCom* clientLocked();
  // The client's socket when it was let in, else null.
  VCOM::IVCom* servedClientLocked();
  [[nodiscard]] bool peerIsOwnUser(int childIndex);
  // Reads the key line as it arrives; lets the client in or refuses it.
  void takeKeyLine(int childIndex);
  void refuseClient(int childIndex, const char* why);
  void admitClient();
  void forgetClient();
  // The key wait's watch: armed for the client just accepted, ended when
  // the client is let in, refused or gone.
  void startKeyWaitWatch(std::chrono::steady_clock::time_point deadline);
  void endKeyWaitWatch();
  void watchKeyWait(std::chrono::steady_clock::time_point deadline);

  int m_port;
  std::string m_listenAddress = "127.0.0.1";
  std::string m_accessKey;
  PeerOwnerLookup m_peerOwnerLookup;
  std::mutex m_peerOwnerLookupMutex;  // guards m_peerOwnerLookup only
  // The rules of the listening socket, fixed at initialize.
  bool m_requireKey = false;
  ClientState m_clientState = ClientState::None;
  int m_clientIndex = 0;
  std::atomic<std::uint32_t> m_keyWaitMs{kKeyWaitMs};
  std::chrono::steady_clock::time_point m_keyDeadline;
  std::thread m_keyWaitWatch;
  std::mutex m_keyWaitMutex;  // guards m_keyWaitEnded only
  std::condition_variable m_keyWaitCondition;
  bool m_keyWaitEnded = false;
  std::string m_keyLine;
  // Bytes the client sent after its key line, read before the socket's.
  std::string m_pendingInput;
  std::atomic<IDebugConsoleLowIOCallback*> m_console{nullptr};
  std::unique_ptr<VCOM::VComTcpServerSocket> m_socket;
  TMS::TMSMutex m_mutex{"LowIOEtherServer"};
};

}  // namespace DBGC
