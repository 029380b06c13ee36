#pragma once

#include <cstdint>

// VSOCK: the socket service. Plain functions over non-blocking BSD sockets
// that give the rest of the system asynchronous TCP and UDP sockets named by
// small integer ids (0..63). One worker thread ("VSOCK") watches every socket
// and completes what callers started through the completion callback given at
// vsock_open.
//
// Results: socket ids and byte counts are non-negative; failures are the
// negative VSOCK_E_* codes below (0xface0000..0xface0008 as 32-bit values).
//
// Threads: every function may be called from any thread. Completion
// callbacks run in the worker thread with the table lock held (or, for
// completions caused by vsock_close, in the closing thread inside that call).
// A callback must not call any vsock_* socket operation: such a call answers
// VSOCK_E_OBJ at once instead of dead-locking. The address text functions
// and the adapter list need neither the service nor its lock.

// ---------------------------------------------------------------------------
// Result codes
// ---------------------------------------------------------------------------
using VSockResult = std::int32_t;

constexpr VSockResult vsock_code(std::uint32_t value) { return static_cast<VSockResult>(value); }

constexpr VSockResult VSOCK_OK = 0;
constexpr VSockResult VSOCK_E_FAIL = vsock_code(0xface0000u);        // other failure of the OS
constexpr VSockResult VSOCK_E_PARAM = vsock_code(0xface0001u);       // bad argument
constexpr VSockResult VSOCK_E_CLOSED = vsock_code(0xface0002u);      // socket not open / closed while pending
constexpr VSockResult VSOCK_E_OBJ = vsock_code(0xface0003u);         // service or socket in the wrong state
constexpr VSockResult VSOCK_E_NORESOURCE = vsock_code(0xface0004u);  // no record, OS slot or queue space
constexpr VSockResult VSOCK_E_PENDING = vsock_code(0xface0005u);     // started; completes later
constexpr VSockResult VSOCK_E_TIMEOUT = vsock_code(0xface0006u);     // the operation's time limit passed
constexpr VSockResult VSOCK_E_BUFFER = vsock_code(0xface0007u);      // caller's buffer smaller than the datagram
constexpr VSockResult VSOCK_E_NODATA = vsock_code(0xface0008u);      // no datagram is waiting

// Failure of the address text functions for a text that does not parse, or a
// text buffer that is too small (the plain failure code of the system).
constexpr VSockResult VSOCK_E_TEXT = vsock_code(0x80000000u);

// ---------------------------------------------------------------------------
// Limits and constants
// ---------------------------------------------------------------------------
constexpr int VSOCK_MAX_SOCKETS = 64;     // socket records, ids 0..63
constexpr int VSOCK_MAX_OS_SOCKETS = 32;  // OS sockets open at a time
constexpr int VSOCK_UDP_BUFFER_SIZE = 2048;
constexpr int VSOCK_UDP_QUEUE_WORDS = 2048;

// Service state (vsock_getState).
constexpr std::int32_t VSOCK_STATE_STOPPED = 0;
constexpr std::int32_t VSOCK_STATE_STARTING = 1;
constexpr std::int32_t VSOCK_STATE_RUNNING = 2;

// Socket kinds of a creation request.
constexpr std::int32_t VSOCK_KIND_UDP = 0;
constexpr std::int32_t VSOCK_KIND_TCP_LISTENER = 1;
constexpr std::int32_t VSOCK_KIND_TCP_CLIENT = 2;

// Option flags: completion callback mode (the only mode there is).
constexpr std::uint32_t VSOCK_FLAG_CALLBACK = 0x40;
// UDP: the socket receives multicast. It binds to the any-address and the
// request's port (a socket bound to a unicast address never sees datagrams
// sent to a group on Linux), sharing the port with other receivers of the
// stream (address and port reuse); the request's local address still names
// the interface on which vsock_joinMulticastOn joins.
constexpr std::uint32_t VSOCK_FLAG_MULTICAST_RECEIVER = 0x80;

// Time limits (ms) of the operations that can become pending.
constexpr std::int32_t VSOCK_WAIT_FOREVER = -1;  // no limit
constexpr std::int32_t VSOCK_NO_WAIT = 0;        // no waiting allowed

// Completion events: event[0] is the kind, event[1] the value.
constexpr int VSOCK_EVENT_ACCEPT = 0;       // id of the accepted socket, or a code
constexpr int VSOCK_EVENT_CONNECT = 1;      // 0, or a code
constexpr int VSOCK_EVENT_SEND = 2;         // TCP bytes sent, or a code
constexpr int VSOCK_EVENT_RECEIVE = 3;      // TCP bytes received (0: the peer closed), or a code
constexpr int VSOCK_EVENT_UDP_SEND = 4;     // UDP bytes sent, or a code
constexpr int VSOCK_EVENT_UDP_RECEIVE = 5;  // length of the datagram just queued, or a code

// ---------------------------------------------------------------------------
// Address records
// ---------------------------------------------------------------------------

// IP address record. IPv4 uses the first 4 address bytes; the rest is 0. The
// scope id is kept most significant byte first; 0 for IPv4 and for addresses
// made from text.
struct VSockIpAddress {
  std::int32_t family = 0;  // 4 or 6
  std::uint8_t address[16] = {};
  std::uint32_t scopeId = 0;
};

// Socket address record: port in host order and an IP address record.
struct VSockSocketAddress {
  std::uint16_t port = 0;
  VSockIpAddress ip;
};

// One address of a host adapter (vsock_getAdapterAddresses).
struct VSockAdapterAddress {
  std::int32_t family = 0;  // 4 or 6
  std::uint8_t address[16] = {};
  std::uint32_t scopeId = 0;        // host order, link-local IPv6 (fe80::/10) only
  std::uint8_t netmask[4] = {};     // IPv4: the net mask, network order
  std::uint32_t prefixLength = 0;   // IPv6: the prefix length
};

// ---------------------------------------------------------------------------
// Creation request and options of vsock_open
// ---------------------------------------------------------------------------

// Completion callback: socketId and event {kind, value}.
using VSockCallback = void (*)(int socketId, const int event[2]);

struct VSockCreateRequest {
  std::int32_t kind = VSOCK_KIND_UDP;  // VSOCK_KIND_*
  VSockSocketAddress local;            // UDP and listener: bound address and port
  std::uint32_t reserved = 0;
};

struct VSockOptions {
  std::uint32_t flags = 0;  // VSOCK_FLAG_CALLBACK required
  std::uint32_t reserved[3] = {};
  VSockCallback callback = nullptr;
};

// ---------------------------------------------------------------------------
// Service
// ---------------------------------------------------------------------------

// Starts the worker and answers 0 once it runs (0 at once when the service
// is not stopped). A stopped service can be started again; sockets left open
// by the stop are watched again.
[[nodiscard]] VSockResult vsock_startup();
// Stops the worker when the service runs; open sockets stay open. Waits at
// most a few seconds for the worker to end (a worker that does not end is
// reported and left behind).
void vsock_cleanup();
// VSOCK_STATE_*.
[[nodiscard]] std::int32_t vsock_getState();

// Other names of the start and stop used by the callers of the service.
[[nodiscard]] inline VSockResult vsock_startService() { return vsock_startup(); }
inline void vsock_stopService() { vsock_cleanup(); }

// ---------------------------------------------------------------------------
// Sockets (the service must run, else VSOCK_E_OBJ)
// ---------------------------------------------------------------------------

// Opens a socket: UDP (IPv4, bound when the port is not 0, broadcast allowed,
// receiving at once), TCP listener (IPv4, bound exclusively, listening) or TCP
// client (IPv4, Nagle off). Answers the socket id or a code.
[[nodiscard]] VSockResult vsock_open(const VSockCreateRequest* request, const VSockOptions* options);
// Closes a socket. Pending operations complete with VSOCK_E_CLOSED inside the
// call, in the calling thread. A listener with open accepted connections is
// refused with VSOCK_E_OBJ. The call returns once the worker no longer holds
// the socket (bounded wait), so its port is free and may be bound again at
// once.
[[nodiscard]] VSockResult vsock_close(int id);
// 0 when open, VSOCK_E_PARAM for an id outside 0..63, VSOCK_E_CLOSED otherwise.
[[nodiscard]] VSockResult vsock_isOpen(int id);

// Listener: starts accepting one connection. peer receives the peer's socket
// address when it completes (the pointer is the caller's tag and must stay
// valid until then). Repeating the call with the same tag answers
// VSOCK_E_TIMEOUT once the limit passed (the accept is given up).
[[nodiscard]] VSockResult vsock_accept(int id, VSockSocketAddress* peer, std::int32_t timeLimitMs);
// TCP client: 0 when connected at once, else VSOCK_E_PENDING; once connected,
// the stored result.
[[nodiscard]] VSockResult vsock_connect(int id, const VSockSocketAddress* remote, std::int32_t timeLimitMs);
// The system's error number (ECONNREFUSED, EHOSTUNREACH, ETIMEDOUT, ...)
// behind the calling thread's last failed connect: a failure vsock_connect
// answered at once, or, inside a callback, the failed connect whose
// completion is being delivered. 0 when the connect succeeded. What the
// result codes do not tell: why a console cannot be reached.
[[nodiscard]] int vsock_connectOsError();
// TCP client or accepted connection: sends length bytes; always VSOCK_E_PENDING
// when started; the byte count comes with the completion. data is the tag and
// must stay valid until the completion.
[[nodiscard]] VSockResult vsock_send(int id, const void* data, std::uint32_t length, std::int32_t timeLimitMs);
// TCP client or accepted connection: one receive into buffer (the tag).
[[nodiscard]] VSockResult vsock_receive(int id, void* buffer, std::uint32_t size, std::int32_t timeLimitMs);
// TCP client or accepted connection, in the calling thread and without a
// completion: sends what the connection takes now. The count sent (0 when
// nothing fits), VSOCK_E_PENDING while a vsock_send is in flight (its bytes
// go first), or the mapped failure.
[[nodiscard]] VSockResult vsock_sendNow(int id, const void* data, std::uint32_t length);
// One run of bytes of a gathering send or a scattering receive.
struct VSockBuffer {
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};
// As vsock_sendNow for the bytes of count runs (1..4) in their order, with
// one call to the system: the count sent from the start of the first run.
[[nodiscard]] VSockResult vsock_sendNowGather(int id, const VSockBuffer* runs, std::uint32_t count);
// TCP client or accepted connection, in the calling thread and without a
// completion: takes bytes that already wait, at most size. The count taken,
// or VSOCK_E_PENDING when none wait or a vsock_receive is in flight (the end
// of the stream and failures are left to the background receive).
[[nodiscard]] VSockResult vsock_receiveNow(int id, void* buffer, std::uint32_t size);
// As vsock_receiveNow into count runs (1..4), filled in their order with
// one call to the system: the count taken.
[[nodiscard]] VSockResult vsock_receiveNowScatter(int id, const VSockBuffer* runs, std::uint32_t count);
// As vsock_receiveNowScatter, but only while a vsock_receive is armed and
// has taken nothing yet: no byte that arrived earlier waits in its buffer,
// so what this takes comes next in the stream. The receive stays armed for
// the bytes after. The count taken, or VSOCK_E_PENDING when none wait or no
// receive is armed.
[[nodiscard]] VSockResult vsock_receiveAhead(int id, const VSockBuffer* runs, std::uint32_t count);
// UDP: hands one datagram to the worker (data stays the caller's until the
// completion). A UDP send already pending answers VSOCK_E_OBJ.
[[nodiscard]] VSockResult vsock_sendTo(int id, const void* data, std::uint32_t length,
                                       const VSockSocketAddress* destination, std::int32_t timeLimitMs);
// UDP, in the calling thread and without a completion: sends one datagram
// now when the socket takes it at once (no wake-up of the worker). The count
// sent; VSOCK_E_PENDING when it is not sent now (it would have to wait, the
// system refused it, or a vsock_sendTo is in flight): hand it to
// vsock_sendTo, whose completion reports a failure as ever.
[[nodiscard]] VSockResult vsock_sendToNow(int id, const void* data, std::uint32_t length,
                                          const VSockSocketAddress* destination);
// UDP: takes the oldest queued datagram without waiting: its length, or
// VSOCK_E_NODATA, or VSOCK_E_BUFFER when it is longer than size (it stays
// queued). source (may be null) receives the sender.
[[nodiscard]] VSockResult vsock_receiveFrom(int id, void* buffer, std::uint32_t size, VSockSocketAddress* source);

// Every open UDP socket joins (leaves) the IPv4 group on its own local address.
// The adapter index is not used. Answer of the last socket; join answers 0
// and leave VSOCK_E_OBJ when there is no UDP socket.
[[nodiscard]] VSockResult vsock_joinMulticast(int adapterIndex, const VSockIpAddress* group);
[[nodiscard]] VSockResult vsock_leaveMulticast(int adapterIndex, const VSockIpAddress* group);
// Only the UDP socket id joins (leaves) the IPv4 group, on the interface of
// the local address it was opened with (any interface when that is the
// any-address). 0, VSOCK_E_PARAM (no IPv4 group), VSOCK_E_OBJ (not a UDP
// socket), VSOCK_E_CLOSED or the mapped failure of the membership call.
[[nodiscard]] VSockResult vsock_joinMulticastOn(int id, const VSockIpAddress* group);
[[nodiscard]] VSockResult vsock_leaveMulticastOn(int id, const VSockIpAddress* group);
// The socket id joins (leaves) the group; the interface number is not used:
// the socket's own local address chooses the interface.
[[nodiscard]] inline VSockResult vsock_joinMulticastGroup(int id, int adapterIndex, const VSockIpAddress* group)
{
  (void)adapterIndex;
  return vsock_joinMulticastOn(id, group);
}
[[nodiscard]] inline VSockResult vsock_leaveMulticastGroup(int id, int adapterIndex, const VSockIpAddress* group)
{
  (void)adapterIndex;
  return vsock_leaveMulticastOn(id, group);
}

// The address and port the socket is bound to (for sockets bound to port 0).
[[nodiscard]] VSockResult vsock_getLocalAddress(int id, VSockSocketAddress* out);

// Diagnostics: how many times, since the process started, an operation has
// woken the service's worker to watch its sockets anew.
[[nodiscard]] std::uint64_t vsock_workerWakeCount();
// Diagnostics: how many times, since the process started, vsock_close has
// refused to close a listener that holds accepted connections, counted as
// the refusal begins (before it waits for the worker's round under way).
[[nodiscard]] std::uint64_t vsock_listenerClosesRefused();

// ---------------------------------------------------------------------------
// Addresses (no service needed)
// ---------------------------------------------------------------------------

// Text of an address: IPv4 dotted decimal; IPv6 in upper-case hexadecimal
// groups with the longest run of two or more zero groups (the first of equal
// runs) written "::", and IPv4-mapped addresses as "::FFFF:a.b.c.d".
// VSOCK_E_PARAM for a missing argument, size 0 or another family;
// VSOCK_E_TEXT when the text and its NUL do not fit.
[[nodiscard]] VSockResult vsock_addressToText(const VSockIpAddress* address, char* buffer, std::uint32_t size);
// Parses dotted IPv4 (family 4) or RFC 4291 IPv6 text (family 6) into out
// {family, bytes, scope 0}. VSOCK_E_PARAM for a missing argument or another
// family; VSOCK_E_TEXT for a text that does not parse (VSOCK_E_FAIL for
// characters after a last octet "0"); out is untouched on failure.
[[nodiscard]] VSockResult vsock_textToAddress(std::int32_t family, const char* text, VSockIpAddress* out);

// Addresses of one host adapter: index 0 is the loopback adapter that is up,
// index k >= 1 the k-th Ethernet or wireless adapter in the system's order.
// family 0 (both), 4 or 6. Answers the number of records written;
// VSOCK_E_PARAM for bad arguments, VSOCK_E_CLOSED when no adapter has that
// index, VSOCK_E_TEXT when the system query fails or no loopback is up.
[[nodiscard]] VSockResult vsock_getAdapterAddresses(int adapterIndex, std::int32_t family, VSockAdapterAddress* out,
                                                    std::uint32_t capacity);
[[nodiscard]] inline VSockResult vsock_getInterfaceAddresses(int adapterIndex, std::int32_t family,
                                                             VSockAdapterAddress* out, std::uint32_t capacity)
{
  return vsock_getAdapterAddresses(adapterIndex, family, out, capacity);
}
