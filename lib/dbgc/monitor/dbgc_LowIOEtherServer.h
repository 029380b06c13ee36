#pragma once

#include "dbgc_DebugConsoleIF.h"
#include "dbgc_HttpRequestLine.h"
#include "dbgc_KeyLine.h"
#include "dbgc_ProcNetTcp.h"

#include "TMSMutex.h"
#include "vcom_Interfaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace VCOM {
class VComTcpServerSocket;
}

// The TCP channel of the debug console: a server for one client at a time.
// It listens on the address given by setListenAddress, the loopback address
// "127.0.0.1" unless the owner says otherwise.
//
// Who is served: the console runs every command for its client, so a client
// is let in only when it can be told apart from anyone else on the machine
// or the network.
// - On a loopback address (127.0.0.0/8) only a client whose socket belongs
//   to this process's own user is served: the owner of the peer's socket is
//   asked of the kernel for that one socket (findTcpSocketOwner: socket
//   diagnostics, the tables /proc/net/tcp and tcp6 only where the kernel
//   has none; an established socket only) and compared with getuid(). Its
//   cost does not grow with the connections other users hold or make, and
//   the owner's connection waits its turn behind theirs in the listen queue
//   (the kernel's longest), not for a retransmission of its handshake.
//   Anyone else is closed at once and logged as "not this user's
//   connection"; a peer whose owner cannot be found as "owner lookup
//   failed".
// - On any other address the channel listens only with a usable key
//   (setAccessKey): one of kMinKeyLength characters or more and at most
//   kMaxKeyLineLength bytes (what a key line may carry). Without one,
//   initialize says why in a warning and listens on "127.0.0.1" alone, with
//   the loopback rules above. A client must send the key as its first line
//   (ended by CR or LF), compared in constant time, before anything else:
//   the banner, the prompt and the debug output reach it only afterwards. A
//   wrong line (or more than kMaxKeyLineLength bytes without a line end) is
//   logged and the client held until the wrong-key delay is over
//   (kWrongKeyDelayMs unless setWrongKeyDelay says otherwise), then closed
//   (sooner when its place is wanted); what it sends meanwhile is dropped. A client whose key line has not
//   come within the key wait (kKeyWaitMs unless setKeyWaitLimit says
//   otherwise) is closed, logged.
// - Keys cannot be tried quickly: a wrong key counts as a try of its peer
//   address until the wrong-key delay after it is over, whether its client
//   is still held by then or not, and a key line is compared only while its
//   address has fewer than kMaxKeyTriesPerAddress tries counting and all
//   addresses together fewer than kMaxKeyTriesInAll. A key line that comes
//   while either bound is reached waits, its client open, to be compared as
//   soon as a try's time is over: first the line of the address whose
//   clients were refused least lately (see below), then the line that came
//   first. So the owner's line, from an address whose clients are not
//   refused, is compared at the next try's end before the lines of
//   addresses that keep guessing, and after the lines that came before it
//   from its own address.
// - No address keeps the owner out, however many connections it makes or
//   however many addresses make them. The channel holds up to
//   kClientPlaces connections at once (one served, the others waiting for
//   their owner check, their key line or its comparison, or held after a
//   wrong key), of which kMaxWaitingPerAddress from one peer address may
//   wait for their key line: beyond that, the address's oldest client still
//   waiting for its key line gives its place up to the newer ones (closed,
//   logged) once it has had kWaitingGraceMs since its accept to send the
//   line, so that the owner, whose client may share an address with
//   others, gets in past clients that stay silent, and is not pushed out
//   by those that connect while its key line is on its way. One place is
//   always kept free for the next connection: when the last one fills, one
//   client gives its place up (closed, logged) by these rules, in turn:
//   1. a client held after a wrong key, whichever its address, the one
//      whose hold ends first: it is done with, and its try still counts;
//   2. else a client of the address that holds the most places (the served
//      one aside);
//   3. among addresses that hold as many, of the one whose clients were
//      refused most lately: the channel keeps, for up to
//      kRememberedAddresses addresses, a count of each one's refused
//      clients that halves every kRefusalMemoryHalfLifeMs (an address it
//      no longer remembers counts none);
//   4. of the clients so chosen (one address's, or those of addresses alike
//      in 2 and 3), one whose key line waits for its comparison, the last
//      come (the earlier ones are compared first); else the oldest waiting
//      for its check or key line.
//   So a client, waiting for its key line or with its line queued, never
//   loses its place to the clients (waiting, or with a line queued) of an
//   address that holds more places, or as many and was refused more lately:
//   the owner's client keeps its place whatever other addresses send.
//   Against its own address (a shared one: every account of this machine, a
//   NAT) nothing tells the owner apart: there its line takes its turn with
//   theirs, and can lose its place to their newer clients.
//   While a client is served, every new one is closed at once ("console in
//   use"), as is one that passes its check or sends its key line then (the
//   line is not compared).
// - A web page can make the user's browser send bytes to a loopback port
//   (a form post, a no-cors fetch), but only as an HTTP request: its first
//   line is the request line ("POST /x HTTP/1.1") and Host: and Origin:
//   header lines follow. So every line a client sends is looked at before
//   any of it reaches the console: bytes of a line are held until its end
//   (CR or LF), and a line that is an HTTP request line or a Host: or
//   Origin: header (isHttpRequestLine) closes the connection at once,
//   logged, with nothing of what it sent having run. That holds for the key
//   line as well and for every line after it. A line longer than
//   kMaxHeldLineLength without an end closes the connection too.
// Refusals are logged at most once per refusal-log interval
// (kRefusalLogIntervalMs unless setRefusalLogInterval says otherwise): the
// first at once, those within the interval after it as one line with their
// count when it ends. A client let in sees exactly what it saw before:
// banner, prompt, commands (the echo of a line comes when the line ends).
//
// Threads: initialize, finalize, read, write and process run in the console
// thread, write also in any thread that prints debug output; the socket is
// guarded by the re-entrant mutex "LowIOEtherServer" in each of them, and so
// is what the channel knows of its clients (their places, key lines and the
// served client's held input). Lock order: the debug-output lock ("DBGC")
// before this mutex; process takes the output lock first, since the console
// prints (and so takes "DBGC") from inside the callbacks that process
// delivers. The owner lookups run in the console thread, inside process,
// with neither lock held: however slow the kernel's tables are to read, no
// thread's debug output waits for them. The wake-up function runs in the
// socket service's thread and only forwards to the console's onWakeup.
// Time-outs (the key wait, the wrong-key delay, the end of a try that a
// queued key line waits for, the end of a waiting client's time to send its
// key line while its address is beyond its share, the end of a refusal-log
// interval) need no thread of their own: getProcessDeadline tells the owner
// when process must run next, and the console thread waits for that time.
namespace DBGC {

// True for an IPv4 address text in 127.0.0.0/8.
[[nodiscard]] bool isLoopbackListenAddress(const std::string& address);

class LowIOEtherServer : public IDebugConsoleLowIO, public VCOM::IVComWakeupFunction, public VCOM::IVComCallback {
 public:
  static constexpr std::uint32_t kWriteAttempts = 10;
  static constexpr std::size_t kMaxKeyLineLength = kMaxKeyLineBytes;
  // The shortest key (in characters; a UTF-8 sequence counts as one) the
  // channel listens off loopback with. The longest is kMaxKeyLineLength
  // bytes: a longer key line is refused.
  static constexpr std::size_t kMinKeyLength = 16;
  // Connections held at once: the served one and those waiting.
  static constexpr std::uint32_t kClientPlaces = 8;
  // Connections of one peer address that may wait for their key line at
  // once, and how long one of them keeps its place against newer ones of
  // its address (its time to send the key line).
  static constexpr std::uint32_t kMaxWaitingPerAddress = 2;
  static constexpr std::uint32_t kWaitingGraceMs = 1000;
  // Peer addresses whose refused clients the channel counts at once, and
  // the time in which such a count halves.
  static constexpr std::size_t kRememberedAddresses = 256;
  static constexpr std::uint32_t kRefusalMemoryHalfLifeMs = 2000;
  // Wrong keys that count as tries at once (each for the wrong-key delay
  // after it): of one peer address, and of all together.
  static constexpr std::uint32_t kMaxKeyTriesPerAddress = 2;
  static constexpr std::uint32_t kMaxKeyTriesInAll = kClientPlaces;
  // The longest line held while its end has not come.
  static constexpr std::size_t kMaxHeldLineLength = 4096;
  // How long a client may take to send its key line.
  static constexpr std::uint32_t kKeyWaitMs = 5000;
  // How long a client that sent a wrong key is held before it is closed.
  static constexpr std::uint32_t kWrongKeyDelayMs = 1000;
  // At most one refusal line per this time.
  static constexpr std::uint32_t kRefusalLogIntervalMs = 1000;

  // Answers the user owning the client's socket (client: the peer's end;
  // server: this channel's end of the connection); false when unknown.
  // Called in the console thread with no lock of the debug output or of
  // this channel held.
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
  // other than loopback; empty: none. Without a key of kMinKeyLength
  // characters or more the channel listens on loopback alone. Takes effect
  // at the next initialize. Never logged.
  void setAccessKey(const std::string& key);
  // Why there is no key although one was configured (its file can be read
  // by other accounts, say): told when initialize listens on loopback alone
  // for want of a key. Empty: the usual hint.
  void setMissingKeyReason(const std::string& why);
  // How long a client may take to send its key line, from its accept (0:
  // kKeyWaitMs). Any thread; a client accepted later waits this long.
  void setKeyWaitLimit(std::uint32_t ms);
  // How long a client that sent a wrong key is held before it is closed
  // (kWrongKeyDelayMs until set). Any thread.
  void setWrongKeyDelay(std::uint32_t ms);
  // At most one refusal line per this time (kRefusalLogIntervalMs until set;
  // 0: every refusal at once). Any thread.
  void setRefusalLogInterval(std::uint32_t ms);
  // How the owner of a loopback client is found (findTcpSocketOwner unless
  // replaced; an empty function restores it). Any thread, at any time: a
  // client being checked uses the lookup that was set when its check began.
  void setPeerOwnerLookup(PeerOwnerLookup lookup);
  // The bound port while listening, else 0.
  [[nodiscard]] int getLocalPort();
  // The address the listener is bound to ("127.0.0.1" when it fell back to
  // loopback for want of a key), empty while not listening.
  [[nodiscard]] std::string getBoundAddress();
  // What the door has done since initialize, and what its places hold now.
  struct AdmissionCounts {
    std::uint64_t accepted = 0;       // connections given a place
    std::uint64_t refused = 0;        // connections refused, for any reason
    std::uint64_t placesGivenUp = 0;  // of those: closed for a newer client
    std::uint64_t keysCompared = 0;   // key lines compared with the key
    std::uint64_t wrongKeys = 0;      // of those: not the key
    // The most wrong keys that counted as tries at once: of all addresses,
    // and of one address (never above kMaxKeyTriesInAll and
    // kMaxKeyTriesPerAddress).
    std::uint32_t mostTriesInAll = 0;
    std::uint32_t mostTriesOfAnAddress = 0;
    // The places now: waiting for their owner check or key line, key line
    // waiting for its comparison, held after a wrong key, served.
    std::uint32_t awaiting = 0;
    std::uint32_t queued = 0;
    std::uint32_t held = 0;
    std::uint32_t served = 0;
    // Peer addresses whose refused clients are counted now.
    std::uint32_t rememberedAddresses = 0;
  };
  // Any thread.
  [[nodiscard]] AdmissionCounts getAdmissionCounts();
  // The OS tick (ms, os_getTickCount) by which process must run again: the
  // end of a key wait or of a wrong key's delay (also of a try's count
  // while a key line waits for it), or of a refusal-log interval with
  // refusals still untold. False when nothing is due.
  [[nodiscard]] bool getProcessDeadline(std::uint32_t* dueMs);

  // finalize; makes a server socket of kClientPlaces places (0x80000000,
  // console not stored, when it cannot be made), listens and stores the
  // console. When listening fails: a debug-break report and 0x80000000 (the
  // console stays stored). An address other than loopback without a usable
  // key: a warning, and the listener is bound to "127.0.0.1" instead. Else
  // 0.
  [[nodiscard]] HResult initialize(IDebugConsoleLowIOCallback* console) override;
  // Deletes the socket (listener and client). 0.
  HResult finalize() override;
  HResult query() override { return 0; }
  // Only the lines of a client let in that have been looked at; 0x80000000
  // (nothing read) unless a client was let in.
  [[nodiscard]] HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override;
  // Only to a client let in; up to 10 attempts, yielding between them, to hand the bytes to the
  // client's send queue; takes as many as fit. 0x80000000 without socket or
  // client or after 10 attempts without room.
  [[nodiscard]] HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override;
  HResult flush() override { return 0; }
  // Delivers the socket's events, checks a new loopback client's owner and
  // ends what is due (getProcessDeadline). Console thread. 0.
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
  // What a connected client may do: nothing (none), wait while its owner is
  // looked up, send its key line, wait until its key line may be compared,
  // everything (served), or nothing until it is closed (refused, closed at
  // its deadline).
  enum class ClientState { None, CheckingOwner, AwaitingKey, KeyQueued, Served, Closing };

  // One place of the listening socket (child index = position + 1).
  struct Client {
    ClientState state = ClientState::None;
    // Its accept's number: an owner check answered after its client went
    // does not apply to the next one, and the oldest is closed first.
    std::uint64_t generation = 0;
    // End of the key wait (AwaitingKey) or time of the close (Closing).
    std::uint32_t deadline = 0;
    // The tick of its accept (AwaitingKey).
    std::uint32_t accepted = 0;
    // The peer's address as text, for the bound per address.
    std::string peer;
    // The key line as it came (wiped once compared).
    std::string keyLine;
    // KeyQueued: the order in which its key line came, and what came after
    // the line in the same read (its next input).
    std::uint64_t keyOrder = 0;
    std::string afterKey;
  };

  // A wrong key of an address, counted until its time is over.
  struct KeyTry {
    std::string peer;
    std::uint32_t until = 0;
  };

  // A peer address's clients refused lately: a count that halves every
  // kRefusalMemoryHalfLifeMs, as of the tick `at`.
  struct AddressRecord {
    double refusals = 0;
    std::uint32_t at = 0;
  };

  // A loopback client whose owner is to be looked up outside the locks.
  struct OwnerCheck {
    int childIndex = 0;
    std::uint64_t generation = 0;
    TcpEndpoint client;
    TcpEndpoint server;
  };

  [[nodiscard]] Client* placeLocked(int childIndex);
  // The connected socket of a place, else null.
  VCOM::IVCom* clientLocked(int childIndex);
  // The served client's socket, else null.
  VCOM::IVCom* servedClientLocked();
  // The endpoints of a client just accepted, for its owner check.
  [[nodiscard]] bool clientEndpointsLocked(int childIndex, OwnerCheck* check);
  // With the output lock and the mutex held: lets the checked client in or
  // refuses it, unless it went (or another came into its place) meanwhile.
  void finishOwnerCheckLocked(const OwnerCheck& check, bool found, std::uint32_t uid);
  // Reads the key line as it arrives; refuses the client, or queues the
  // line for its comparison (compareQueuedKeysLocked).
  void takeKeyLine(int childIndex);
  // True while a key line of this peer address may be compared now.
  [[nodiscard]] bool mayTryKeyLocked(const std::string& peer) const;
  // Forgets the tries whose time is over and compares the queued key lines
  // that may be compared now, first come first, until one is let in; then
  // refuses the others still queued.
  void compareQueuedKeysLocked(std::uint32_t nowMs);
  // Compares the queued key line of that client: lets it in, or refuses it
  // and counts the try.
  void compareKeyLocked(int childIndex, std::uint32_t nowMs);
  // Reads what the served client sent, looks at each ended line and hands
  // the lines that pass to the console until nothing is left.
  void serveInputLocked();
  // Moves received bytes into the held line and the ended lines into the
  // console's input; false when a line refused the client.
  [[nodiscard]] bool screenInputLocked(int childIndex, const char* data, std::size_t size);
  // Logs the refusal (within the log interval's limit) and closes the
  // client now (closeAfterMs 0) or after that many ms.
  void refuseClient(int childIndex, const char* why, std::uint32_t closeAfterMs);
  void noteRefusalLocked(const char* address, unsigned port, const char* why);
  void endDueLocked(std::uint32_t nowMs);
  // The count of this peer address's refused clients at nowMs (0 for one
  // not remembered).
  [[nodiscard]] double recentRefusalsLocked(const std::string& peer, std::uint32_t nowMs) const;
  // Counts a refusal of this peer address's client. A new address, when
  // kRememberedAddresses are remembered, takes the record of the one with
  // the lowest count.
  void noteAddressRefusalLocked(const std::string& peer, std::uint32_t nowMs);
  // How many clients of this peer address wait for their key line.
  [[nodiscard]] std::uint32_t waitingFromLocked(const std::string& peer) const;
  // Reads the key lines that this peer address's waiting clients have sent
  // (takeKeyLine), until one is let in.
  void takeKeyLinesFromLocked(const std::string& peer);
  // The place of this peer address's oldest client waiting for its key
  // line that has had kWaitingGraceMs since its accept, 0 when none.
  [[nodiscard]] int oldestAwaitingKeyFromLocked(const std::string& peer, std::uint32_t nowMs) const;
  // While more than kMaxWaitingPerAddress clients of this peer address wait
  // for their key line, closes the oldest of them that has had its grace.
  void keepAddressShareLocked(const std::string& peer, std::uint32_t nowMs);
  // Closes a client when no place is left free for the next one (the rules
  // of the class comment).
  void keepAPlaceFreeLocked();
  // Lets the client at childIndex (m_servedIndex already) in: the console
  // shows it the banner and the prompt.
  void admitClient(int childIndex);
  void forgetClient(int childIndex);
  void forgetClients();

  int m_port;
  std::string m_listenAddress = "127.0.0.1";
  std::string m_accessKey;
  std::string m_missingKeyReason;
  PeerOwnerLookup m_peerOwnerLookup;
  std::mutex m_peerOwnerLookupMutex;  // guards m_peerOwnerLookup only
  // The rules of the listening socket, fixed at initialize.
  bool m_requireKey = false;
  std::vector<Client> m_clients;
  // The place whose lines the console reads (the served client, or one
  // being let in), 0 when none.
  int m_servedIndex = 0;
  std::uint64_t m_clientGeneration = 0;
  // The wrong keys that count as tries now (at most kMaxKeyTriesInAll).
  std::vector<KeyTry> m_keyTries;
  // Key lines that came so far (their order).
  std::uint64_t m_keyLineCount = 0;
  // Since initialize (the place counts are taken when asked).
  AdmissionCounts m_counts;
  // The refused clients of each peer address, since initialize (at most
  // kRememberedAddresses).
  std::unordered_map<std::string, AddressRecord> m_addresses;
  // Loopback clients whose owner process looks up next.
  std::vector<OwnerCheck> m_ownerChecks;
  std::atomic<std::uint32_t> m_keyWaitMs{kKeyWaitMs};
  std::atomic<std::uint32_t> m_wrongKeyDelayMs{kWrongKeyDelayMs};
  std::atomic<std::uint32_t> m_refusalLogIntervalMs{kRefusalLogIntervalMs};
  // The served client's line whose end has not come yet, as received.
  std::string m_heldLine;
  // Its ended lines that passed, not yet read by the console.
  std::string m_pendingInput;
  // The refusal log: when its last line went, and what was refused since.
  bool m_refusalLogged = false;
  std::uint32_t m_lastRefusalLogMs = 0;
  std::uint32_t m_untoldRefusals = 0;
  std::string m_lastUntoldRefusal;
  std::atomic<IDebugConsoleLowIOCallback*> m_console{nullptr};
  std::unique_ptr<VCOM::VComTcpServerSocket> m_socket;
  TMS::TMSMutex m_mutex{"LowIOEtherServer"};
};

}  // namespace DBGC
