// The socket service over non-blocking BSD sockets.
//
// Locks: g.stateLock ("VSWSIF") guards start and stop; g.tableLock
// ("VSWSINT") guards the socket records and OS slots and is held by every
// socket operation and by the worker while it runs a handler. A completion
// that an operation of the calling thread makes (a close) is called inside
// that operation, under the lock; the worker's completions are called once
// it has let the lock go, after the handlers of a poll round, in their
// order: the owner a completion wakes finds the service free instead of
// blocking on the lock the worker still holds (on a shared core, a second
// wake-up of the owner and a preemption of the worker for each completion).
// A close waits for the worker's round under way, so no callback of a
// closed socket runs after vsock_close returns. A callback that calls a
// socket operation gets VSOCK_E_OBJ (see t_vsockInCallback).
//
// The worker asks for short time slices (os_requestShortSlices): it runs a
// few microseconds per wake-up, and is woken by the sends of threads that
// go on computing (a send wakes the reader on the sender's own core), so
// with the system's slice of a few milliseconds what it delivers would wait
// for the end of that computation.
//
// Worker: instead of polling every socket each millisecond, the worker
// blocks in poll() on the sockets that have something pending plus the read
// end of a wake-up pipe. Every operation that changes what the worker must
// watch writes one byte into the pipe, so a new operation is seen at once;
// nothing else is timed by the worker (the time limits of operations are
// checked by their callers), so while nothing is pending it sleeps. The poll
// is bounded (kVSockWorkerPollLimitMs) only as a safety net against a lost
// wake-up.
//
// A socket closed while the worker sits in poll() is never confused with a
// new socket that reuses its descriptor: every OS slot carries a generation
// number, and readiness is handed to a handler only when slot, descriptor and
// generation still match. Handlers treat EAGAIN as "not ready yet".

#include "vsock.h"
#include "vsock_posix.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kVSockWorkerPollLimitMs = 60000;
// The worker's time slice (the shortest the system grants).
constexpr std::uint32_t kVSockWorkerSliceUs = 100;
constexpr int kVSockStartStopLimitMs = 5000;
// How long a close waits for the worker to leave the poll that may still
// hold the closed descriptor (the wake-up pipe ends that poll at once).
constexpr int kVSockCloseReleaseLimitMs = 1000;

// Record states.
constexpr int kVSockRecordFree = 0;
constexpr int kVSockRecordOpening = 1;
constexpr int kVSockRecordOpen = 3;

// Record types.
constexpr int kVSockTypeUdp = 1;
constexpr int kVSockTypeClient = 2;
constexpr int kVSockTypeListener = 3;
constexpr int kVSockTypeAccepted = 4;

enum class VSockOp { Idle, Pending, Finished, Failed };

// UDP queue: one entry is the source socket address (7 words), the length
// (1 word) and the data rounded up to whole words.
constexpr std::uint32_t kVSockQueueHeaderWords = 8;

struct VSockTimeLimit {
  bool limited = false;
  os_timeout_t record{};

  void start(std::int32_t limitMs)
  {
    limited = limitMs >= 0;
    if (limited) {
      (void)os_startTimeout(&record, static_cast<std::uint32_t>(limitMs));
    }
  }
  bool expired()
  {
    return limited && os_checkTimeout(&record) == OS_W_TIMEOUT_EXPIRED;
  }
};

struct VSockRecord {
  int state = kVSockRecordFree;
  VSockCreateRequest request;
  VSockOptions options;
  int slot = -1;
  int type = 0;

  VSockOp acceptState = VSockOp::Idle;
  VSockSocketAddress* acceptPeer = nullptr;
  VSockTimeLimit acceptLimit;

  VSockOp connectState = VSockOp::Idle;
  bool connected = false;
  VSockResult connectResult = 0;
  VSockTimeLimit connectLimit;

  VSockOp sendState = VSockOp::Idle;
  const std::uint8_t* sendData = nullptr;
  std::uint32_t sendLength = 0;
  std::uint32_t sendDone = 0;
  VSockTimeLimit sendLimit;
  VSockSocketAddress sendDestination;

  VSockOp receiveState = VSockOp::Idle;
  std::uint8_t* receiveBuffer = nullptr;
  std::uint32_t receiveSize = 0;
  VSockTimeLimit receiveLimit;

  bool udpReceiveArmed = false;
  int acceptedCount = 0;  // listener: open accepted connections
  // The events the worker's current poll round watches on this socket
  // (written when the worker chooses the round's descriptors).
  short watchedEvents = 0;
  // A connected TCP socket stays watched for incoming bytes between
  // receives, so that a receive armed again needs no wake-up of the
  // worker; bytes that come while none is armed take it out of the watch
  // until the next receive.
  bool readableUnclaimed = false;
  // Held around every send on the descriptor: the sends of this thread
  // (vsock_sendNow, vsock_sendNowGather) run without the table lock, and a
  // close waits for them, so the descriptor they use is never closed (and
  // reused) under them and the sends of one socket never interleave. Taken
  // under the table lock, so sends leave in the order of their calls.
  std::mutex sendLock;
  int listener = -1;      // accepted connection: its listener

  std::uint32_t queueRead = 0;
  std::uint32_t queueWrite = 0;
  std::uint8_t udpBuffer[VSOCK_UDP_BUFFER_SIZE] = {};
  std::uint32_t queue[VSOCK_UDP_QUEUE_WORDS] = {};
};

struct VSockSlot {
  bool inUse = false;
  int fd = -1;
  int owner = -1;
  std::uint32_t generation = 0;
};

struct VSockService {
  std::mutex stateLock;  // "VSWSIF"
  std::atomic<std::int32_t> state{VSOCK_STATE_STOPPED};

  std::mutex tableLock;  // "VSWSINT"
  bool tableInitialised = false;
  VSockRecord records[VSOCK_MAX_SOCKETS];
  VSockSlot slots[VSOCK_MAX_OS_SOCKETS];

  std::thread worker;
  std::atomic<bool> stopRequested{false};
  std::mutex runLock;  // guards running / finished below
  std::condition_variable runChanged;
  bool running = false;
  bool finished = false;
  // Poll rounds: pollStarted is counted under the table lock when the worker
  // has chosen the descriptors of a round, pollFinished under runLock when
  // that poll returned and the completions of its handlers were called. A
  // descriptor closed while pollStarted is ahead of pollFinished is still
  // held by the kernel's poll (and its port bound), or a callback of its
  // socket may still run.
  std::uint64_t pollStarted = 0;
  std::uint64_t pollFinished = 0;
  bool delivering = false;  // under runLock: the worker calls completions

  int wakeRead = -1;
  int wakeWrite = -1;
};

// Never destroyed: the worker may still run while static objects go away.
VSockService& vsockService()
{
  static VSockService* service = new VSockService;
  return *service;
}

std::atomic<std::uint64_t> g_vsockWorkerWakes{0};

thread_local bool t_vsockInCallback = false;

// A completion the worker made, called once it let the table lock go.
struct VSockDeferredCompletion {
  VSockCallback callback;
  int id;
  int kind;
  VSockResult value;
  int connectOsError;
};
// The worker's list of completions to call (null in other threads).
thread_local std::vector<VSockDeferredCompletion>* t_vsockDeferred = nullptr;
// The system's error number of the calling thread's last failed connect:
// vsock_connect's own, or the one whose completion the worker delivers.
thread_local int t_vsockConnectOsError = 0;

void vsockWakeWorker()
{
  VSockService& g = vsockService();
  if (g.wakeWrite >= 0) {
    g_vsockWorkerWakes.fetch_add(1, std::memory_order_relaxed);
    const char byte = 1;
    (void)!::write(g.wakeWrite, &byte, 1);  // a full pipe already wakes it
  }
}

// ---------------------------------------------------------------------------
// Error mapping
// ---------------------------------------------------------------------------
enum class VSockCall { Socket, Bind, Listen, Accept, Connect, Send, SendTo, Recv, RecvFrom, SockOpt };

bool vsockIn(int err, std::initializer_list<int> list)
{
  for (int e : list) {
    if (e == err) {
      return true;
    }
  }
  return false;
}

VSockResult vsockMapError(VSockCall call, int err)
{
  if (err == EAGAIN || err == EWOULDBLOCK) {
    return VSOCK_E_PENDING;
  }
  switch (call) {
  case VSockCall::Socket:
    if (vsockIn(err, {EINPROGRESS, ENETDOWN})) return VSOCK_E_OBJ;
    if (vsockIn(err, {EPROTOTYPE, EPROTONOSUPPORT, ESOCKTNOSUPPORT, EAFNOSUPPORT, EINVAL})) return VSOCK_E_PARAM;
    if (vsockIn(err, {EMFILE, ENFILE, ENOBUFS, ENOMEM})) return VSOCK_E_NORESOURCE;
    return VSOCK_E_FAIL;
  case VSockCall::Bind:
    if (vsockIn(err, {EACCES, EINVAL, EINPROGRESS, EADDRINUSE, ENETDOWN})) return VSOCK_E_OBJ;
    if (vsockIn(err, {EFAULT, ENOTSOCK, EADDRNOTAVAIL})) return VSOCK_E_PARAM;
    if (vsockIn(err, {ENOBUFS, ENOMEM})) return VSOCK_E_NORESOURCE;
    return VSOCK_E_FAIL;
  case VSockCall::Listen:
    if (vsockIn(err, {EINVAL, EINPROGRESS, EOPNOTSUPP, EADDRINUSE, ENETDOWN, EISCONN})) return VSOCK_E_OBJ;
    if (vsockIn(err, {ENOTSOCK})) return VSOCK_E_PARAM;
    if (vsockIn(err, {EMFILE, ENOBUFS})) return VSOCK_E_NORESOURCE;
    return VSOCK_E_FAIL;
  case VSockCall::Accept:
    if (vsockIn(err, {EINTR, EINVAL, EINPROGRESS, EOPNOTSUPP, ENETDOWN, ECONNRESET, ECONNABORTED})) {
      return VSOCK_E_OBJ;
    }
    if (vsockIn(err, {EFAULT, ENOTSOCK})) return VSOCK_E_PARAM;
    if (vsockIn(err, {EMFILE, ENFILE, ENOBUFS, ENOMEM})) return VSOCK_E_NORESOURCE;
    return VSOCK_E_FAIL;
  case VSockCall::Connect:
    if (err == EINPROGRESS) return VSOCK_E_PENDING;  // the non-blocking connect started
    if (vsockIn(err, {EINTR, EACCES, EINVAL, EALREADY, EADDRINUSE, ENETDOWN, EISCONN, ECONNREFUSED})) {
      return VSOCK_E_OBJ;
    }
    if (vsockIn(err, {ENOBUFS, ENOMEM})) return VSOCK_E_NORESOURCE;
    if (err == ETIMEDOUT) return VSOCK_E_TIMEOUT;
    return VSOCK_E_PARAM;
  case VSockCall::Send:
  case VSockCall::SendTo:
    if (vsockIn(err, {EINTR, EACCES, EINVAL, EINPROGRESS, EOPNOTSUPP, ENETDOWN, ENETRESET, ECONNABORTED, ECONNRESET,
                      ENOTCONN, ESHUTDOWN, EPIPE, EHOSTUNREACH})) {
      return VSOCK_E_OBJ;
    }
    if (call == VSockCall::SendTo && err == ENETUNREACH) return VSOCK_E_OBJ;
    if (vsockIn(err, {EFAULT, ENOTSOCK, EMSGSIZE})) return VSOCK_E_PARAM;
    if (call == VSockCall::SendTo && vsockIn(err, {EDESTADDRREQ, EAFNOSUPPORT, EADDRNOTAVAIL})) return VSOCK_E_PARAM;
    if (vsockIn(err, {ENOBUFS, ENOMEM})) return VSOCK_E_NORESOURCE;
    if (err == ETIMEDOUT) return VSOCK_E_TIMEOUT;
    return VSOCK_E_FAIL;
  case VSockCall::Recv:
    if (vsockIn(err, {EINTR, EINVAL, EINPROGRESS, EOPNOTSUPP, ENETDOWN, ENETRESET, ECONNABORTED, ECONNRESET, ENOTCONN,
                      ESHUTDOWN})) {
      return VSOCK_E_OBJ;
    }
    if (vsockIn(err, {EFAULT, ENOTSOCK, EMSGSIZE})) return VSOCK_E_PARAM;
    if (err == ETIMEDOUT) return VSOCK_E_TIMEOUT;
    return VSOCK_E_FAIL;
  case VSockCall::RecvFrom:
    if (vsockIn(err, {EINTR, EINVAL, EINPROGRESS, EOPNOTSUPP, ENETDOWN, ENETRESET, EISCONN, ESHUTDOWN})) {
      return VSOCK_E_OBJ;
    }
    if (vsockIn(err, {EFAULT, ENOTSOCK, EMSGSIZE})) return VSOCK_E_PARAM;
    if (err == ETIMEDOUT) return VSOCK_E_TIMEOUT;
    return VSOCK_E_FAIL;
  case VSockCall::SockOpt:
    if (vsockIn(err, {EINPROGRESS, ENETDOWN, ENETRESET, ENOTCONN})) return VSOCK_E_OBJ;
    if (vsockIn(err, {EFAULT, ENOTSOCK, EINVAL, ENOPROTOOPT})) return VSOCK_E_PARAM;
    return VSOCK_E_FAIL;
  }
  return VSOCK_E_FAIL;
}

// ---------------------------------------------------------------------------
// Table helpers (table lock held)
// ---------------------------------------------------------------------------
void vsockResetRecord(VSockRecord* rec)
{
  rec->state = kVSockRecordFree;
  rec->request = VSockCreateRequest();
  rec->options = VSockOptions();
  rec->slot = -1;
  rec->type = 0;
  rec->acceptState = VSockOp::Idle;
  rec->acceptPeer = nullptr;
  rec->acceptLimit = VSockTimeLimit();
  rec->connectState = VSockOp::Idle;
  rec->connected = false;
  rec->connectResult = 0;
  rec->connectLimit = VSockTimeLimit();
  rec->sendState = VSockOp::Idle;
  rec->sendData = nullptr;
  rec->sendLength = 0;
  rec->sendDone = 0;
  rec->sendLimit = VSockTimeLimit();
  rec->sendDestination = VSockSocketAddress();
  rec->receiveState = VSockOp::Idle;
  rec->receiveBuffer = nullptr;
  rec->receiveSize = 0;
  rec->receiveLimit = VSockTimeLimit();
  rec->udpReceiveArmed = false;
  rec->watchedEvents = 0;
  rec->readableUnclaimed = false;
  rec->acceptedCount = 0;
  rec->listener = -1;
  rec->queueRead = 0;
  rec->queueWrite = 0;
}

int vsockTakeSlot(int fd)
{
  VSockService& g = vsockService();
  for (int i = 0; i < VSOCK_MAX_OS_SOCKETS; ++i) {
    VSockSlot& s = g.slots[i];
    if (!s.inUse) {
      s.inUse = true;
      s.fd = fd;
      s.owner = -1;
      ++s.generation;
      return i;
    }
  }
  return -1;
}

bool vsockHasFreeSlot()
{
  for (const VSockSlot& s : vsockService().slots) {
    if (!s.inUse) {
      return true;
    }
  }
  return false;
}

void vsockFreeSlot(int slot)
{
  if (slot < 0 || slot >= VSOCK_MAX_OS_SOCKETS) {
    return;
  }
  VSockSlot& s = vsockService().slots[slot];
  s.inUse = false;
  s.fd = -1;
  s.owner = -1;
  ++s.generation;
}

int vsockFd(const VSockRecord& rec)
{
  return rec.slot >= 0 ? vsockService().slots[rec.slot].fd : -1;
}

// Calls the record's callback; the table lock is held by the caller. In
// the worker the call is kept for the end of its round (see above).
void vsockComplete(const VSockRecord& rec, int id, int kind, VSockResult value)
{
  const VSockCallback callback = rec.options.callback;
  if (callback == nullptr) {
    return;
  }
  if (t_vsockDeferred != nullptr) {
    if (t_vsockDeferred->empty()) {
      // Known to a close from now on (it holds the table lock we hold).
      VSockService& g = vsockService();
      const std::lock_guard<std::mutex> lock(g.runLock);
      g.delivering = true;
    }
    t_vsockDeferred->push_back(VSockDeferredCompletion{callback, id, kind, value, t_vsockConnectOsError});
    return;
  }
  const int event[2] = {kind, value};
  const bool outer = t_vsockInCallback;
  t_vsockInCallback = true;
  callback(id, event);
  t_vsockInCallback = outer;
}

// UDP queue
std::uint32_t vsockQueueFree(const VSockRecord& rec)
{
  return (rec.queueRead + VSOCK_UDP_QUEUE_WORDS - rec.queueWrite - 1) % VSOCK_UDP_QUEUE_WORDS;
}

bool vsockQueueEmpty(const VSockRecord& rec) { return rec.queueRead == rec.queueWrite; }

void vsockQueuePut(VSockRecord* rec, std::uint32_t word)
{
  rec->queue[rec->queueWrite] = word;
  rec->queueWrite = (rec->queueWrite + 1) % VSOCK_UDP_QUEUE_WORDS;
}

std::uint32_t vsockQueuePeek(const VSockRecord& rec, std::uint32_t offset)
{
  return rec.queue[(rec.queueRead + offset) % VSOCK_UDP_QUEUE_WORDS];
}

bool vsockQueueAppend(VSockRecord* rec, const VSockSocketAddress& source, const std::uint8_t* data,
                      std::uint32_t length)
{
  const std::uint32_t dataWords = (length + 3) / 4;
  if (kVSockQueueHeaderWords + dataWords > vsockQueueFree(*rec)) {
    return false;
  }
  std::uint32_t words[5] = {};
  std::memcpy(words, source.ip.address, 16);
  vsockQueuePut(rec, source.port);
  vsockQueuePut(rec, static_cast<std::uint32_t>(source.ip.family));
  for (int i = 0; i < 4; ++i) {
    vsockQueuePut(rec, words[i]);
  }
  vsockQueuePut(rec, source.ip.scopeId);
  vsockQueuePut(rec, length);
  for (std::uint32_t w = 0; w < dataWords; ++w) {
    std::uint32_t word = 0;
    const std::uint32_t offset = w * 4;
    const std::uint32_t n = length - offset < 4 ? length - offset : 4;
    std::memcpy(&word, data + offset, n);
    vsockQueuePut(rec, word);
  }
  return true;
}

// The service runs and the calling thread is not inside a callback (where
// the table lock is held by this very thread).
bool vsockUsable()
{
  return !t_vsockInCallback && vsockService().state.load() == VSOCK_STATE_RUNNING;
}

// Looks up an open record for an operation. Answers 0 and locks, or a code.
VSockResult vsockEnter(int id, std::unique_lock<std::mutex>* lock, VSockRecord** rec)
{
  if (!vsockUsable()) {
    return VSOCK_E_OBJ;
  }
  VSockService& g = vsockService();
  if (id < 0 || id >= VSOCK_MAX_SOCKETS) {
    return VSOCK_E_PARAM;
  }
  *lock = std::unique_lock<std::mutex>(g.tableLock);
  VSockRecord& r = g.records[id];
  if (r.state != kVSockRecordOpen) {
    lock->unlock();
    return VSOCK_E_CLOSED;
  }
  *rec = &r;
  return VSOCK_OK;
}

// ---------------------------------------------------------------------------
// Worker handlers (table lock held)
// ---------------------------------------------------------------------------
short vsockInterest(const VSockRecord& rec)
{
  short events = 0;
  const bool sendActive = rec.sendState == VSockOp::Pending || rec.sendState == VSockOp::Finished;
  switch (rec.type) {
  case kVSockTypeUdp:
    if (rec.udpReceiveArmed) events |= POLLIN;
    if (sendActive) events |= POLLOUT;
    break;
  case kVSockTypeClient:
    if (rec.receiveState == VSockOp::Pending || (rec.connected && !rec.readableUnclaimed)) events |= POLLIN;
    if (rec.connectState == VSockOp::Pending || sendActive) events |= POLLOUT;
    break;
  case kVSockTypeListener:
    if (rec.acceptState == VSockOp::Pending) events |= POLLIN;
    break;
  case kVSockTypeAccepted:
    if (rec.receiveState == VSockOp::Pending || !rec.readableUnclaimed) events |= POLLIN;
    if (sendActive) events |= POLLOUT;
    break;
  default:
    break;
  }
  return events;
}

// A non-blocking call of the operation whose state is *state failed with
// err: not ready yet (EAGAIN) keeps it pending; any other error ends it and
// reports the mapped code.
void vsockFailOperation(VSockRecord* rec, VSockOp* state, int id, int event, VSockCall call, int err)
{
  if (err == EAGAIN || err == EWOULDBLOCK) {
    return;
  }
  *state = VSockOp::Idle;
  vsockComplete(*rec, id, event, vsockMapError(call, err));
}

void vsockHandleUdpReadable(VSockRecord* rec, int id, int fd)
{
  sockaddr_storage from{};
  socklen_t fromLength = sizeof(from);
  const ssize_t n = ::recvfrom(fd, rec->udpBuffer, sizeof(rec->udpBuffer), 0, reinterpret_cast<sockaddr*>(&from),
                               &fromLength);
  if (n < 0) {
    const int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK || err == ECONNREFUSED || err == ECONNRESET) {
      return;  // not ready, or an ICMP report of an earlier send: no datagram
    }
    vsockComplete(*rec, id, VSOCK_EVENT_UDP_RECEIVE, vsockMapError(VSockCall::RecvFrom, err));
    return;
  }
  if (n == 0) {
    return;
  }
  VSockSocketAddress source;
  (void)vsock_fromOsAddress(reinterpret_cast<const sockaddr*>(&from), fromLength, &source);
  const auto length = static_cast<std::uint32_t>(n);
  if (vsockQueueAppend(rec, source, rec->udpBuffer, length)) {
    vsockComplete(*rec, id, VSOCK_EVENT_UDP_RECEIVE, static_cast<VSockResult>(length));
  } else {
    vsockComplete(*rec, id, VSOCK_EVENT_UDP_RECEIVE, VSOCK_E_NORESOURCE);
  }
}

void vsockHandleUdpWritable(VSockRecord* rec, int id, int fd)
{
  if (rec->sendState == VSockOp::Pending) {
    sockaddr_storage to{};
    socklen_t toLength = 0;
    if (vsock_toOsAddress(&rec->sendDestination, &to, &toLength) != VSOCK_OK) {
      rec->sendState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_UDP_SEND, VSOCK_E_PARAM);
      return;
    }
    const ssize_t n = ::sendto(fd, rec->sendData, rec->sendLength, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                               toLength);
    if (n < 0) {
      vsockFailOperation(rec, &rec->sendState, id, VSOCK_EVENT_UDP_SEND, VSockCall::SendTo, errno);
      return;
    }
    rec->sendDone = static_cast<std::uint32_t>(n);
    rec->sendState = VSockOp::Finished;
  }
  if (rec->sendState == VSockOp::Finished) {
    rec->sendState = VSockOp::Idle;
    vsockComplete(*rec, id, VSOCK_EVENT_UDP_SEND, static_cast<VSockResult>(rec->sendDone));
  }
}

void vsockHandleAccept(VSockRecord* rec, int id, int fd)
{
  VSockService& g = vsockService();
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof(peer);
  const int newFd = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (newFd < 0) {
    vsockFailOperation(rec, &rec->acceptState, id, VSOCK_EVENT_ACCEPT, VSockCall::Accept, errno);
    return;
  }
  const int one = 1;
  (void)::setsockopt(newFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

  int newId = -1;
  for (int i = VSOCK_MAX_SOCKETS - 1; i >= 0; --i) {
    if (g.records[i].state == kVSockRecordFree) {
      newId = i;
      break;
    }
  }
  const int slot = newId >= 0 ? vsockTakeSlot(newFd) : -1;
  rec->acceptState = VSockOp::Idle;
  if (slot < 0) {
    ::close(newFd);
    vsockComplete(*rec, id, VSOCK_EVENT_ACCEPT, VSOCK_E_NORESOURCE);
    return;
  }
  VSockRecord& child = g.records[newId];
  vsockResetRecord(&child);
  child.state = kVSockRecordOpen;
  child.type = kVSockTypeAccepted;
  child.request.kind = VSOCK_KIND_TCP_CLIENT;
  child.options = rec->options;
  child.slot = slot;
  child.connected = true;
  child.listener = id;
  g.slots[slot].owner = newId;
  ++rec->acceptedCount;
  VSockSocketAddress peerAddress;
  (void)vsock_fromOsAddress(reinterpret_cast<const sockaddr*>(&peer), peerLength, &peerAddress);
  child.request.local = peerAddress;
  if (rec->acceptPeer != nullptr) {
    *rec->acceptPeer = peerAddress;
  }
  vsockComplete(*rec, id, VSOCK_EVENT_ACCEPT, newId);
}

void vsockHandleConnectDone(VSockRecord* rec, int id, int fd)
{
  int err = 0;
  socklen_t length = sizeof(err);
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) {
    err = errno;
  }
  if (err == EINPROGRESS || err == EALREADY) {
    return;
  }
  rec->connectState = VSockOp::Idle;
  if (err == 0) {
    rec->connected = true;
    rec->connectResult = VSOCK_OK;
  } else {
    rec->connected = false;
    rec->connectResult = vsockMapError(VSockCall::Connect, err);
  }
  t_vsockConnectOsError = err;
  vsockComplete(*rec, id, VSOCK_EVENT_CONNECT, rec->connectResult);
}

void vsockHandleTcpWritable(VSockRecord* rec, int id, int fd)
{
  if (rec->sendState == VSockOp::Pending) {
    std::unique_lock<std::mutex> sending(rec->sendLock);
    const ssize_t n = ::send(fd, rec->sendData + rec->sendDone, rec->sendLength - rec->sendDone, MSG_NOSIGNAL);
    const int sendError = errno;
    sending.unlock();
    if (n < 0) {
      vsockFailOperation(rec, &rec->sendState, id, VSOCK_EVENT_SEND, VSockCall::Send, sendError);
      return;
    }
    rec->sendDone += static_cast<std::uint32_t>(n);
    if (rec->sendDone >= rec->sendLength) {
      rec->sendState = VSockOp::Finished;
    }
  }
  if (rec->sendState == VSockOp::Finished) {
    rec->sendState = VSockOp::Idle;
    vsockComplete(*rec, id, VSOCK_EVENT_SEND, static_cast<VSockResult>(rec->sendDone));
  }
}

void vsockHandleTcpReadable(VSockRecord* rec, int id, int fd)
{
  if (rec->receiveState != VSockOp::Pending) {
    rec->readableUnclaimed = true;  // watched again once a receive is armed
    return;
  }
  rec->readableUnclaimed = false;
  const ssize_t n = ::recv(fd, rec->receiveBuffer, rec->receiveSize, 0);
  if (n < 0) {
    vsockFailOperation(rec, &rec->receiveState, id, VSOCK_EVENT_RECEIVE, VSockCall::Recv, errno);
    return;
  }
  rec->receiveState = VSockOp::Idle;
  vsockComplete(*rec, id, VSOCK_EVENT_RECEIVE, static_cast<VSockResult>(n));
}

void vsockHandle(int id, short revents)
{
  VSockRecord* rec = &vsockService().records[id];
  const int fd = vsockFd(*rec);
  const bool readable = (revents & (POLLIN | POLLERR | POLLHUP)) != 0;
  const bool writable = (revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
  switch (rec->type) {
  case kVSockTypeUdp:
    if (readable && rec->udpReceiveArmed) vsockHandleUdpReadable(rec, id, fd);
    if (writable && rec->state == kVSockRecordOpen) vsockHandleUdpWritable(rec, id, fd);
    break;
  case kVSockTypeListener:
    if (readable && rec->acceptState == VSockOp::Pending) vsockHandleAccept(rec, id, fd);
    break;
  case kVSockTypeClient:
    if (rec->connectState == VSockOp::Pending) {
      if (writable) vsockHandleConnectDone(rec, id, fd);
      break;
    }
    [[fallthrough]];
  case kVSockTypeAccepted:
    if (writable) vsockHandleTcpWritable(rec, id, fd);
    if (readable) vsockHandleTcpReadable(rec, id, fd);
    break;
  default:
    break;
  }
}

void vsockWorkerMain()
{
  VSockService& g = vsockService();
  pthread_setname_np(pthread_self(), "VSOCK");
  (void)os_requestShortSlices(kVSockWorkerSliceUs);  // where the system has none, it keeps its own
  {
    std::lock_guard<std::mutex> lock(g.runLock);
    g.running = true;
  }
  g.runChanged.notify_all();

  struct Watched {
    int slot;
    std::uint32_t generation;
  };
  std::vector<pollfd> fds;
  std::vector<Watched> watched;
  std::vector<VSockDeferredCompletion> completions;
  fds.reserve(VSOCK_MAX_OS_SOCKETS + 1);
  watched.reserve(VSOCK_MAX_OS_SOCKETS);
  completions.reserve(VSOCK_MAX_OS_SOCKETS * 2);
  t_vsockDeferred = &completions;

  while (!g.stopRequested.load()) {
    fds.clear();
    watched.clear();
    fds.push_back(pollfd{g.wakeRead, POLLIN, 0});
    {
      std::lock_guard<std::mutex> lock(g.tableLock);
      for (int i = 0; i < VSOCK_MAX_OS_SOCKETS; ++i) {
        const VSockSlot& s = g.slots[i];
        if (!s.inUse || s.owner < 0) {
          continue;
        }
        VSockRecord& rec = g.records[s.owner];
        const short events = vsockInterest(rec);
        rec.watchedEvents = events;
        if (events != 0) {
          fds.push_back(pollfd{s.fd, events, 0});
          watched.push_back(Watched{i, s.generation});
        }
      }
      ++g.pollStarted;
    }
    const int n = ::poll(fds.data(), fds.size(), kVSockWorkerPollLimitMs);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(g.wakeRead, drain, sizeof(drain)) > 0) {
      }
    }
    for (std::size_t k = 1; n > 0 && k < fds.size(); ++k) {
      if (fds[k].revents == 0) {
        continue;
      }
      std::lock_guard<std::mutex> lock(g.tableLock);
      const VSockSlot& s = g.slots[watched[k - 1].slot];
      if (!s.inUse || s.generation != watched[k - 1].generation || s.owner < 0 ||
          g.records[s.owner].state != kVSockRecordOpen) {
        continue;  // closed (and maybe reused) while we were waiting
      }
      vsockHandle(s.owner, fds[k].revents);
    }
    // The round's completions, without the table lock; a close waits for
    // them (the round ends below).
    if (!completions.empty()) {
      // Accepts last: a connection that ended and one that came in the same
      // round reach the owner in that order, so a server with room for one
      // sees its old place free before the newcomer looks for room.
      (void)std::stable_partition(completions.begin(), completions.end(),
                                  [](const VSockDeferredCompletion& c) { return c.kind != VSOCK_EVENT_ACCEPT; });
      t_vsockInCallback = true;
      for (const VSockDeferredCompletion& c : completions) {
        const int event[2] = {c.kind, c.value};
        t_vsockConnectOsError = c.connectOsError;
        c.callback(c.id, event);
      }
      t_vsockInCallback = false;
      completions.clear();
    }
    {
      std::lock_guard<std::mutex> lock(g.runLock);
      g.delivering = false;
      ++g.pollFinished;
    }
    g.runChanged.notify_all();
  }
  t_vsockDeferred = nullptr;

  {
    std::lock_guard<std::mutex> lock(g.runLock);
    g.finished = true;
  }
  g.runChanged.notify_all();
}

// ---------------------------------------------------------------------------
// Opening (table lock held; the record is being opened)
// ---------------------------------------------------------------------------
VSockResult vsockCreateOsSocket(const VSockCreateRequest& request, const VSockOptions& options, int* fdOut)
{
  const int type = request.kind == VSOCK_KIND_UDP ? SOCK_DGRAM : SOCK_STREAM;
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return vsockMapError(VSockCall::Socket, errno);
  }
  const int one = 1;
  VSockResult result = VSOCK_OK;
  if (request.kind == VSOCK_KIND_UDP) {
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) != 0) {
      result = vsockMapError(VSockCall::SockOpt, errno);
    }
    const bool multicastReceiver = (options.flags & VSOCK_FLAG_MULTICAST_RECEIVER) != 0;
    if (result == VSOCK_OK && multicastReceiver) {
      // Other programs may receive the same stream on the same port: every
      // socket bound to a group's port gets each datagram sent to the group.
      // Linux lets sockets share a UDP port when all of them set
      // SO_REUSEADDR, or all set SO_REUSEPORT (and run as one user), so both
      // are set for either kind of neighbour.
      if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0 ||
          ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one)) != 0) {
        result = vsockMapError(VSockCall::SockOpt, errno);
      }
    }
    if (result == VSOCK_OK && request.local.port != 0) {
      sockaddr_storage local{};
      socklen_t length = 0;
      VSockSocketAddress bound = request.local;
      if (multicastReceiver) {
        std::memset(bound.ip.address, 0, sizeof(bound.ip.address));  // any-address, same port
      }
      result = vsock_toOsAddress(&bound, &local, &length);
      if (result == VSOCK_OK && ::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0) {
        result = vsockMapError(VSockCall::Bind, errno);
      }
    }
  } else if (request.kind == VSOCK_KIND_TCP_LISTENER) {
    // Exclusive bind: no SO_REUSEPORT, so no other socket can share the port.
    // SO_REUSEADDR on Linux only lets a new listener bind while connections
    // of an earlier one sit in TIME_WAIT; it refuses a port that another
    // socket is listening on.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0) {
      result = vsockMapError(VSockCall::SockOpt, errno);
    }
    sockaddr_storage local{};
    socklen_t length = 0;
    if (result == VSOCK_OK) {
      result = vsock_toOsAddress(&request.local, &local, &length);
    }
    if (result == VSOCK_OK && ::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0) {
      result = vsockMapError(VSockCall::Bind, errno);
    }
    // The kernel's longest listen queue: connections wait there, handshake
    // done, until the owner takes them. With a short queue a burst of
    // connections from anyone fills it, and the kernel drops the next
    // client's handshake until its retransmission (1 s, then 3 s, 7 s, ...),
    // however fast the owner takes connections afterwards.
    if (result == VSOCK_OK && ::listen(fd, SOMAXCONN) != 0) {
      result = vsockMapError(VSockCall::Listen, errno);
    }
  } else {
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
      result = vsockMapError(VSockCall::SockOpt, errno);
    }
  }
  if (result != VSOCK_OK) {
    ::close(fd);
    return result;
  }
  *fdOut = fd;
  return VSOCK_OK;
}

VSockResult vsockMembership(int option, const VSockIpAddress* group, VSockResult noSocketAnswer)
{
  if (!vsockUsable()) {
    return VSOCK_E_OBJ;
  }
  VSockService& g = vsockService();
  if (group == nullptr || group->family != 4) {
    return VSOCK_E_PARAM;
  }
  std::lock_guard<std::mutex> lock(g.tableLock);
  VSockResult result = noSocketAnswer;
  for (const VSockRecord& rec : g.records) {
    if (rec.state != kVSockRecordOpen || rec.type != kVSockTypeUdp || rec.request.local.ip.family != 4) {
      continue;
    }
    ip_mreq request{};
    std::memcpy(&request.imr_multiaddr, group->address, 4);
    // Join and leave on the socket's own local address: Linux finds the
    // membership to drop by its interface, and "any interface" has no device
    // where no multicast route exists.
    std::memcpy(&request.imr_interface, rec.request.local.ip.address, 4);
    if (::setsockopt(vsockFd(rec), IPPROTO_IP, option, &request, sizeof(request)) == 0) {
      result = VSOCK_OK;
    } else {
      result = vsockMapError(VSockCall::SockOpt, errno);
    }
  }
  return result;
}

VSockResult vsockSocketMembership(int id, int option, const VSockIpAddress* group)
{
  if (group == nullptr || group->family != 4) {
    return vsockUsable() ? VSOCK_E_PARAM : VSOCK_E_OBJ;
  }
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeUdp || rec->request.local.ip.family != 4) {
    return VSOCK_E_OBJ;
  }
  ip_mreq request{};
  std::memcpy(&request.imr_multiaddr, group->address, 4);
  // The interface of the address the socket was opened with, also when it is
  // bound to the any-address to receive the group.
  std::memcpy(&request.imr_interface, rec->request.local.ip.address, 4);
  if (::setsockopt(vsockFd(*rec), IPPROTO_IP, option, &request, sizeof(request)) != 0) {
    return vsockMapError(VSockCall::SockOpt, errno);
  }
  return VSOCK_OK;
}

// Waits until the worker has left the poll round that was under way when a
// descriptor was closed (round: pollStarted at the close). Never called by
// the worker itself (callbacks cannot close).
void vsockAwaitPollRelease(std::uint64_t round)
{
  VSockService& g = vsockService();
  vsockWakeWorker();
  std::unique_lock<std::mutex> lock(g.runLock);
  const auto released = [&g, round] { return g.pollFinished >= round || g.finished || !g.running; };
  if (!g.runChanged.wait_for(lock, std::chrono::milliseconds(kVSockCloseReleaseLimitMs), released)) {
    if (g.delivering) {
      // Callbacks of the round are under way (they may be of this socket,
      // whose owner may go once the close returns): they end, however busy
      // the machine.
      g.runChanged.wait(lock, released);
    } else {
      H_LOG("[W] vsock_close - the worker did not leave its poll in time\n");
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Service
// ---------------------------------------------------------------------------
VSockResult vsock_startup()
{
  VSockService& g = vsockService();
  std::lock_guard<std::mutex> stateLock(g.stateLock);
  if (g.state.load() != VSOCK_STATE_STOPPED) {
    return VSOCK_OK;
  }
  if (g.wakeRead < 0) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      H_LOG("[E] vsock_startup - cannot create the wake-up pipe\n");
      return VSOCK_E_FAIL;
    }
    g.wakeRead = fds[0];
    g.wakeWrite = fds[1];
  }
  {
    std::lock_guard<std::mutex> lock(g.tableLock);
    if (!g.tableInitialised) {
      for (VSockRecord& rec : g.records) {
        vsockResetRecord(&rec);
      }
      for (int i = 0; i < VSOCK_MAX_OS_SOCKETS; ++i) {
        vsockFreeSlot(i);
      }
      g.tableInitialised = true;
    }
  }
  g.stopRequested.store(false);
  {
    std::lock_guard<std::mutex> lock(g.runLock);
    g.running = false;
    g.finished = false;
  }
  g.state.store(VSOCK_STATE_STARTING);
  g.worker = std::thread(vsockWorkerMain);
  {
    std::unique_lock<std::mutex> lock(g.runLock);
    if (!g.runChanged.wait_for(lock, std::chrono::milliseconds(kVSockStartStopLimitMs), [&g] { return g.running; })) {
      H_LOG("[E] vsock_startup - the worker did not report that it runs\n");
    }
  }
  g.state.store(VSOCK_STATE_RUNNING);
  return VSOCK_OK;
}

void vsock_cleanup()
{
  VSockService& g = vsockService();
  std::lock_guard<std::mutex> stateLock(g.stateLock);
  if (g.state.load() != VSOCK_STATE_RUNNING) {
    return;
  }
  g.stopRequested.store(true);
  vsockWakeWorker();
  bool finished = false;
  {
    std::unique_lock<std::mutex> lock(g.runLock);
    finished = g.runChanged.wait_for(lock, std::chrono::milliseconds(kVSockStartStopLimitMs),
                                     [&g] { return g.finished; });
  }
  if (finished) {
    g.worker.join();
  } else {
    H_LOG("[E] vsock_cleanup - the worker did not stop; left behind\n");
    g.worker.detach();
  }
  g.state.store(VSOCK_STATE_STOPPED);
}

std::int32_t vsock_getState() { return vsockService().state.load(); }

// ---------------------------------------------------------------------------
// Sockets
// ---------------------------------------------------------------------------
VSockResult vsock_open(const VSockCreateRequest* request, const VSockOptions* options)
{
  if (!vsockUsable()) {
    return VSOCK_E_OBJ;
  }
  VSockService& g = vsockService();
  if (request == nullptr || options == nullptr || request->kind < VSOCK_KIND_UDP ||
      request->kind > VSOCK_KIND_TCP_CLIENT || (request->local.ip.family != 4 && request->local.ip.family != 6) ||
      (options->flags & VSOCK_FLAG_CALLBACK) == 0 || options->callback == nullptr) {
    return VSOCK_E_PARAM;
  }
  // IPv6 is used only in address text and adapter lists.
  if (request->kind != VSOCK_KIND_TCP_CLIENT && request->local.ip.family != 4) {
    return VSOCK_E_PARAM;
  }

  // The free record is claimed under the table lock, so two callers never
  // take the same one.
  std::lock_guard<std::mutex> lock(g.tableLock);
  if (!g.tableInitialised) {
    return VSOCK_E_OBJ;
  }
  int id = -1;
  for (int i = 0; i < VSOCK_MAX_SOCKETS; ++i) {
    if (g.records[i].state == kVSockRecordFree) {
      id = i;
      break;
    }
  }
  if (id < 0) {
    return VSOCK_E_NORESOURCE;
  }
  VSockRecord& rec = g.records[id];
  vsockResetRecord(&rec);
  rec.state = kVSockRecordOpening;
  rec.request = *request;
  rec.options = *options;
  if (!vsockHasFreeSlot()) {
    vsockResetRecord(&rec);
    return VSOCK_E_NORESOURCE;
  }
  int fd = -1;
  const VSockResult created = vsockCreateOsSocket(*request, *options, &fd);
  if (created != VSOCK_OK) {
    vsockResetRecord(&rec);
    return created;
  }
  rec.slot = vsockTakeSlot(fd);
  switch (request->kind) {
  case VSOCK_KIND_UDP:
    rec.type = kVSockTypeUdp;
    rec.udpReceiveArmed = true;
    break;
  case VSOCK_KIND_TCP_LISTENER:
    rec.type = kVSockTypeListener;
    break;
  default:
    rec.type = kVSockTypeClient;
    break;
  }
  rec.state = kVSockRecordOpen;
  g.slots[rec.slot].owner = id;
  vsockWakeWorker();
  return id;
}

VSockResult vsock_close(int id)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  VSockService& g = vsockService();
  if (rec->type == kVSockTypeListener && rec->acceptedCount > 0) {
    // A connection accepted in the worker's round under way reaches the
    // listener's owner only as that round ends: the refusal is answered
    // once it has, so that the owner knows every connection that keeps the
    // listener open and can close it before it tries again.
    const std::uint64_t round = g.pollStarted;
    lock.unlock();
    vsockAwaitPollRelease(round);
    return VSOCK_E_OBJ;
  }
  const int fd = vsockFd(*rec);
  if (fd >= 0) {
    const std::lock_guard<std::mutex> sending(rec->sendLock);  // a send of another thread ends first
    ::close(fd);
  }
  vsockFreeSlot(rec->slot);
  rec->slot = -1;
  // The worker's poll may hold the descriptor: the port stays bound until
  // that poll returns. Waited for below, without the table lock.
  const std::uint64_t round = g.pollStarted;

  // Pending operations end here, in the closing thread.
  switch (rec->type) {
  case kVSockTypeUdp:
    if (rec->sendState != VSockOp::Idle) {
      rec->sendState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_UDP_SEND, VSOCK_E_CLOSED);
    }
    if (rec->udpReceiveArmed) {
      rec->udpReceiveArmed = false;
      vsockComplete(*rec, id, VSOCK_EVENT_UDP_RECEIVE, VSOCK_E_CLOSED);
    }
    break;
  case kVSockTypeListener:
    if (rec->acceptState == VSockOp::Pending) {
      rec->acceptState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_ACCEPT, VSOCK_E_CLOSED);
    }
    break;
  case kVSockTypeClient:
  case kVSockTypeAccepted:
    if (rec->connectState == VSockOp::Pending) {
      rec->connectState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_CONNECT, VSOCK_E_CLOSED);
    }
    if (rec->sendState == VSockOp::Pending || rec->sendState == VSockOp::Finished) {
      rec->sendState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_SEND, VSOCK_E_CLOSED);
    }
    if (rec->receiveState == VSockOp::Pending) {
      rec->receiveState = VSockOp::Idle;
      vsockComplete(*rec, id, VSOCK_EVENT_RECEIVE, VSOCK_E_CLOSED);
    }
    if (rec->type == kVSockTypeAccepted && rec->listener >= 0) {
      VSockRecord& listener = g.records[rec->listener];
      if (listener.acceptedCount > 0) {
        --listener.acceptedCount;
      }
    }
    break;
  default:
    break;
  }
  vsockResetRecord(rec);
  lock.unlock();
  vsockAwaitPollRelease(round);
  return VSOCK_OK;
}

int vsock_connectOsError() { return t_vsockConnectOsError; }

std::uint64_t vsock_workerWakeCount() { return g_vsockWorkerWakes.load(std::memory_order_relaxed); }

VSockResult vsock_isOpen(int id)
{
  if (id < 0 || id >= VSOCK_MAX_SOCKETS) {
    return VSOCK_E_PARAM;
  }
  if (!vsockUsable()) {
    return VSOCK_E_OBJ;
  }
  VSockService& g = vsockService();
  std::lock_guard<std::mutex> lock(g.tableLock);
  return g.records[id].state == kVSockRecordOpen ? VSOCK_OK : VSOCK_E_CLOSED;
}

VSockResult vsock_accept(int id, VSockSocketAddress* peer, std::int32_t timeLimitMs)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeListener) {
    return VSOCK_E_OBJ;
  }
  if (rec->acceptState == VSockOp::Idle) {
    rec->acceptPeer = peer;
    rec->acceptLimit.start(timeLimitMs);
    rec->acceptState = VSockOp::Pending;
    vsockWakeWorker();
    return VSOCK_E_PENDING;
  }
  if (rec->acceptPeer == peer && rec->acceptLimit.expired()) {
    rec->acceptState = VSockOp::Idle;  // given up
    return VSOCK_E_TIMEOUT;
  }
  return VSOCK_E_PENDING;
}

VSockResult vsock_connect(int id, const VSockSocketAddress* remote, std::int32_t timeLimitMs)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeClient) {
    return VSOCK_E_OBJ;
  }
  if (rec->connected) {
    return rec->connectResult;
  }
  if (rec->connectState == VSockOp::Pending) {
    return rec->connectLimit.expired() ? VSOCK_E_TIMEOUT : VSOCK_E_PENDING;
  }
  if (remote == nullptr || remote->ip.family != 4) {
    return VSOCK_E_PARAM;
  }
  sockaddr_storage to{};
  socklen_t length = 0;
  const VSockResult converted = vsock_toOsAddress(remote, &to, &length);
  if (converted != VSOCK_OK) {
    return converted;
  }
  if (::connect(vsockFd(*rec), reinterpret_cast<sockaddr*>(&to), length) == 0) {
    rec->connected = true;
    rec->connectResult = VSOCK_OK;
    return VSOCK_OK;
  }
  const int err = errno;
  const VSockResult mapped = vsockMapError(VSockCall::Connect, err);
  if (mapped != VSOCK_E_PENDING) {
    t_vsockConnectOsError = err;
    return mapped;
  }
  rec->connectLimit.start(timeLimitMs);
  rec->connectState = VSockOp::Pending;
  vsockWakeWorker();
  return VSOCK_E_PENDING;
}

VSockResult vsock_send(int id, const void* data, std::uint32_t length, std::int32_t timeLimitMs)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) {
    return VSOCK_E_OBJ;
  }
  if (data == nullptr || length == 0) {
    return VSOCK_E_PARAM;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  switch (rec->sendState) {
  case VSockOp::Failed:
    if (rec->sendData == bytes) {
      rec->sendState = VSockOp::Idle;
      return VSOCK_OK;
    }
    return VSOCK_E_PENDING;
  case VSockOp::Pending:
  case VSockOp::Finished:
    if (rec->sendData == bytes && rec->sendLimit.expired()) {
      return VSOCK_E_TIMEOUT;
    }
    return VSOCK_E_PENDING;
  case VSockOp::Idle:
    break;
  }
  std::unique_lock<std::mutex> sending(rec->sendLock);
  const ssize_t n = ::send(vsockFd(*rec), bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  const int sendError = errno;
  sending.unlock();
  std::uint32_t done = 0;
  if (n < 0) {
    const VSockResult mapped = vsockMapError(VSockCall::Send, sendError);
    if (mapped != VSOCK_E_PENDING) {
      rec->sendData = bytes;
      rec->sendState = VSockOp::Failed;
      return mapped;
    }
  } else {
    done = static_cast<std::uint32_t>(n);
  }
  rec->sendData = bytes;
  rec->sendLength = length;
  rec->sendDone = done;
  rec->sendLimit.start(timeLimitMs);
  rec->sendState = done >= length ? VSockOp::Finished : VSockOp::Pending;
  vsockWakeWorker();
  return VSOCK_E_PENDING;
}

VSockResult vsock_receive(int id, void* buffer, std::uint32_t size, std::int32_t timeLimitMs)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) {
    return VSOCK_E_OBJ;
  }
  if (buffer == nullptr || size == 0) {
    return VSOCK_E_PARAM;
  }
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  if (rec->receiveState == VSockOp::Pending) {
    if (rec->receiveBuffer == bytes && rec->receiveLimit.expired()) {
      return VSOCK_E_TIMEOUT;
    }
    return VSOCK_E_PENDING;
  }
  rec->receiveBuffer = bytes;
  rec->receiveSize = size;
  rec->receiveLimit.start(timeLimitMs);
  rec->receiveState = VSockOp::Pending;
  // A worker whose poll watches the socket for incoming bytes already (the
  // watch kept between receives) takes the receive up when they come; one
  // between rounds chooses its next round under this lock and sees it.
  if ((rec->watchedEvents & POLLIN) == 0 || rec->readableUnclaimed) {
    vsockWakeWorker();
  }
  return VSOCK_E_PENDING;
}

VSockResult vsock_sendNow(int id, const void* data, std::uint32_t length)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if ((rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) || !rec->connected) {
    return VSOCK_E_OBJ;
  }
  if (data == nullptr || length == 0 || length > 0x7FFFFFFFu) {
    return VSOCK_E_PARAM;
  }
  if (rec->sendState != VSockOp::Idle) {
    return VSOCK_E_PENDING;
  }
  // Sent without the table lock (see sendLock): the peer's thread, woken
  // inside the send, finds the service free.
  const int fd = vsockFd(*rec);
  const std::unique_lock<std::mutex> sending(rec->sendLock);
  lock.unlock();
  const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) {
    const VSockResult mapped = vsockMapError(VSockCall::Send, errno);
    return mapped == VSOCK_E_PENDING ? 0 : mapped;
  }
  return static_cast<VSockResult>(n);
}

VSockResult vsock_receiveNow(int id, void* buffer, std::uint32_t size)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if ((rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) || !rec->connected) {
    return VSOCK_E_OBJ;
  }
  if (buffer == nullptr || size == 0 || size > 0x7FFFFFFFu) {
    return VSOCK_E_PARAM;
  }
  if (rec->receiveState != VSockOp::Idle) {
    return VSOCK_E_PENDING;
  }
  // Only bytes that wait: the end of the stream (a recv of 0) and failures
  // stay for the background receive, which reports them as completions.
  int waiting = 0;
  const int fd = vsockFd(*rec);
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) {
    return VSOCK_E_PENDING;
  }
  const std::uint32_t want = static_cast<std::uint32_t>(waiting) < size ? static_cast<std::uint32_t>(waiting) : size;
  const ssize_t n = ::recv(fd, buffer, want, MSG_DONTWAIT);
  return n > 0 ? static_cast<VSockResult>(n) : VSOCK_E_PENDING;
}

namespace {

// The runs of a gathering or scattering call as the system's vector: false
// for no run, more than four, an empty or null run, or more than 2 GiB in all.
bool vsockRunVector(const VSockBuffer* runs, std::uint32_t count, iovec* out, std::uint32_t* total)
{
  if (runs == nullptr || count == 0 || count > 4) {
    return false;
  }
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (runs[i].data == nullptr || runs[i].length == 0) {
      return false;
    }
    out[i].iov_base = runs[i].data;
    out[i].iov_len = runs[i].length;
    sum += runs[i].length;
  }
  if (sum > 0x7FFFFFFFu) {
    return false;
  }
  *total = static_cast<std::uint32_t>(sum);
  return true;
}

}  // namespace

VSockResult vsock_sendNowGather(int id, const VSockBuffer* runs, std::uint32_t count)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if ((rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) || !rec->connected) {
    return VSOCK_E_OBJ;
  }
  iovec vector[4];
  std::uint32_t total = 0;
  if (!vsockRunVector(runs, count, vector, &total)) {
    return VSOCK_E_PARAM;
  }
  if (rec->sendState != VSockOp::Idle) {
    return VSOCK_E_PENDING;
  }
  msghdr message{};
  message.msg_iov = vector;
  message.msg_iovlen = count;
  // Sent without the table lock (see sendLock): the peer's thread, woken
  // inside the send, finds the service free.
  const int fd = vsockFd(*rec);
  const std::unique_lock<std::mutex> sending(rec->sendLock);
  lock.unlock();
  const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) {
    const VSockResult mapped = vsockMapError(VSockCall::Send, errno);
    return mapped == VSOCK_E_PENDING ? 0 : mapped;
  }
  return static_cast<VSockResult>(n);
}

namespace {

// The scattering receive of vsock_receiveNowScatter and vsock_receiveAhead,
// for a receive in the state `wanted`.
VSockResult vsockScatterWaiting(int id, const VSockBuffer* runs, std::uint32_t count, VSockOp wanted)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if ((rec->type != kVSockTypeClient && rec->type != kVSockTypeAccepted) || !rec->connected) {
    return VSOCK_E_OBJ;
  }
  iovec vector[4];
  std::uint32_t total = 0;
  if (!vsockRunVector(runs, count, vector, &total)) {
    return VSOCK_E_PARAM;
  }
  if (rec->receiveState != wanted) {
    return VSOCK_E_PENDING;
  }
  // Only bytes that wait: the end of the stream (a recv of 0) and failures
  // stay for the background receive, which reports them as completions.
  int waiting = 0;
  const int fd = vsockFd(*rec);
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) {
    return VSOCK_E_PENDING;
  }
  msghdr message{};
  message.msg_iov = vector;
  message.msg_iovlen = count;
  const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
  return n > 0 ? static_cast<VSockResult>(n) : VSOCK_E_PENDING;
}

}  // namespace

VSockResult vsock_receiveNowScatter(int id, const VSockBuffer* runs, std::uint32_t count)
{
  return vsockScatterWaiting(id, runs, count, VSockOp::Idle);
}

VSockResult vsock_receiveAhead(int id, const VSockBuffer* runs, std::uint32_t count)
{
  return vsockScatterWaiting(id, runs, count, VSockOp::Pending);
}

VSockResult vsock_sendTo(int id, const void* data, std::uint32_t length, const VSockSocketAddress* destination,
                         std::int32_t timeLimitMs)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeUdp || rec->sendState != VSockOp::Idle) {
    return VSOCK_E_OBJ;
  }
  if (data == nullptr || length == 0 || destination == nullptr || destination->ip.family != 4) {
    return VSOCK_E_PARAM;
  }
  rec->sendData = static_cast<const std::uint8_t*>(data);
  rec->sendLength = length;
  rec->sendDone = 0;
  rec->sendDestination = *destination;
  rec->sendLimit.start(timeLimitMs);
  rec->sendState = VSockOp::Pending;
  vsockWakeWorker();
  return VSOCK_E_PENDING;
}

VSockResult vsock_sendToNow(int id, const void* data, std::uint32_t length, const VSockSocketAddress* destination)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeUdp) {
    return VSOCK_E_OBJ;
  }
  if (data == nullptr || length == 0 || destination == nullptr || destination->ip.family != 4) {
    return VSOCK_E_PARAM;
  }
  if (rec->sendState != VSockOp::Idle) {
    return VSOCK_E_PENDING;
  }
  sockaddr_storage to{};
  socklen_t toLength = 0;
  if (vsock_toOsAddress(destination, &to, &toLength) != VSOCK_OK) {
    return VSOCK_E_PARAM;
  }
  // Sent without the table lock, as the TCP sends of the caller's thread.
  const int fd = vsockFd(*rec);
  const std::unique_lock<std::mutex> sending(rec->sendLock);
  lock.unlock();
  const ssize_t n =
      ::sendto(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), toLength);
  // A failure is left to vsock_sendTo, whose completion reports it as ever.
  return n < 0 ? VSOCK_E_PENDING : static_cast<VSockResult>(n);
}

VSockResult vsock_receiveFrom(int id, void* buffer, std::uint32_t size, VSockSocketAddress* source)
{
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  if (rec->type != kVSockTypeUdp) {
    return VSOCK_E_OBJ;
  }
  if (buffer == nullptr) {
    return VSOCK_E_PARAM;
  }
  if (vsockQueueEmpty(*rec)) {
    return VSOCK_E_NODATA;
  }
  const std::uint32_t length = vsockQueuePeek(*rec, 7);
  if (length > size) {
    return VSOCK_E_BUFFER;  // stays queued
  }
  VSockSocketAddress from;
  from.port = static_cast<std::uint16_t>(vsockQueuePeek(*rec, 0));
  from.ip.family = static_cast<std::int32_t>(vsockQueuePeek(*rec, 1));
  std::uint32_t words[4];
  for (std::uint32_t i = 0; i < 4; ++i) {
    words[i] = vsockQueuePeek(*rec, 2 + i);
  }
  std::memcpy(from.ip.address, words, 16);
  from.ip.scopeId = vsockQueuePeek(*rec, 6);
  auto* out = static_cast<std::uint8_t*>(buffer);
  const std::uint32_t dataWords = (length + 3) / 4;
  for (std::uint32_t w = 0; w < dataWords; ++w) {
    const std::uint32_t word = vsockQueuePeek(*rec, kVSockQueueHeaderWords + w);
    const std::uint32_t offset = w * 4;
    const std::uint32_t n = length - offset < 4 ? length - offset : 4;
    std::memcpy(out + offset, &word, n);
  }
  rec->queueRead = (rec->queueRead + kVSockQueueHeaderWords + dataWords) % VSOCK_UDP_QUEUE_WORDS;
  if (source != nullptr) {
    *source = from;
  }
  return static_cast<VSockResult>(length);
}

VSockResult vsock_joinMulticast(int adapterIndex, const VSockIpAddress* group)
{
  (void)adapterIndex;
  return vsockMembership(IP_ADD_MEMBERSHIP, group, VSOCK_OK);
}

VSockResult vsock_leaveMulticast(int adapterIndex, const VSockIpAddress* group)
{
  (void)adapterIndex;
  return vsockMembership(IP_DROP_MEMBERSHIP, group, VSOCK_E_OBJ);
}

VSockResult vsock_joinMulticastOn(int id, const VSockIpAddress* group)
{
  return vsockSocketMembership(id, IP_ADD_MEMBERSHIP, group);
}

VSockResult vsock_leaveMulticastOn(int id, const VSockIpAddress* group)
{
  return vsockSocketMembership(id, IP_DROP_MEMBERSHIP, group);
}

VSockResult vsock_getLocalAddress(int id, VSockSocketAddress* out)
{
  if (out == nullptr) {
    return VSOCK_E_PARAM;
  }
  std::unique_lock<std::mutex> lock;
  VSockRecord* rec = nullptr;
  const VSockResult entered = vsockEnter(id, &lock, &rec);
  if (entered != VSOCK_OK) {
    return entered;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof(local);
  if (::getsockname(vsockFd(*rec), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return vsockMapError(VSockCall::SockOpt, errno);
  }
  return vsock_fromOsAddress(reinterpret_cast<const sockaddr*>(&local), length, out);
}
