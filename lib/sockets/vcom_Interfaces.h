#pragma once

#include "hlib_result.h"
#include "vsock.h"

#include <cstdint>

// The socket classes (namespace VCOM): TCP socket objects that an owner
// thread drives from its own loop. Completions of the socket service only
// record events in the socket and wake the owner (IVComWakeupFunction); the
// owner's thread then calls processEvents, which turns the events into
// IVComCallback calls in that thread.
namespace VCOM {

// Result codes of the socket classes.
constexpr HResult VCOM_OK = 0;
constexpr HResult VCOM_STARTED = 1;            // completes later
constexpr HResult VCOM_MORE_DATA = 2;          // receive: bytes were read; the owner is called again
constexpr HResult VCOM_ALREADY_CONNECTED = 6;  // connect on an open client
constexpr HResult VCOM_E_FAIL = 0x80000000u;             // plain failure (address helpers, mapper, server dispatch)
constexpr HResult VCOM_E_SEND_INCOMPLETE = 0x80000003u;  // send: not all bytes fitted into the queue
constexpr HResult VCOM_E_TIMEOUT = 0x80000005u;          // the service's VSOCK_E_TIMEOUT
constexpr HResult VCOM_E_PARAM = 0x80000080u;            // bad argument
constexpr HResult VCOM_E_STATE = 0x80000081u;            // not connected, busy, or the socket is not open
constexpr HResult VCOM_E_OBJ = 0x80000082u;              // the service refused the state
constexpr HResult VCOM_E_NORESOURCE = 0x80000083u;       // no resource, or the socket mapper is full
constexpr HResult VCOM_E_SERVICE = 0x80000084u;          // any other service failure; a buffer is missing
constexpr HResult VCOM_E_NOT_SUPPORTED = 0x80000085u;    // not supported by this kind of socket

// Maps an answer of the socket service: 0 and VSOCK_E_NODATA give 0,
// VSOCK_E_PENDING gives VCOM_STARTED, the failures their VCOM_E_* codes,
// other non-negative answers 0.
[[nodiscard]] HResult vcom_mapServiceResult(VSockResult result);

// Socket status.
constexpr std::int32_t VCOM_STATUS_IDLE = 0;
constexpr std::int32_t VCOM_STATUS_CONNECTING = 1;
constexpr std::int32_t VCOM_STATUS_ACCEPTING = 3;
constexpr std::int32_t VCOM_STATUS_OPEN = 4;

// Socket kind.
constexpr std::int32_t VCOM_KIND_CLIENT = 1;
constexpr std::int32_t VCOM_KIND_SERVER = 2;
constexpr std::int32_t VCOM_KIND_ACCEPTED = 3;

// Pending event bits.
constexpr std::uint32_t VCOM_EVENT_CONNECTED = 0x01;
constexpr std::uint32_t VCOM_EVENT_CONNECT_FAILED = 0x02;
constexpr std::uint32_t VCOM_EVENT_DISCONNECTED = 0x04;
constexpr std::uint32_t VCOM_EVENT_ACCEPTED = 0x08;
constexpr std::uint32_t VCOM_EVENT_RECEIVE_DONE = 0x10;
constexpr std::uint32_t VCOM_EVENT_SEND_DONE = 0x20;
constexpr std::uint32_t VCOM_EVENT_DATA_WAITING = 0x40;
// Asked for by the owner (requestSendReady): onSent on the next dispatch, so
// that what the owner queued meanwhile leaves in one go.
constexpr std::uint32_t VCOM_EVENT_SEND_READY = 0x80;

class IVCom;

// Implemented by the owner of a socket. Called only from processEvents, in
// the owner's thread. childIndex is 0 for a client or a server itself and
// 1..n for a server's child.
class IVComCallback {
public:
  virtual void onConnected(int ownerId, int childIndex) = 0;
  // error: 1 when the connect timed out, 2 when a receive failed, else 0.
  virtual void onConnectionFailed(int ownerId, int childIndex, int error) = 0;
  virtual void onDisconnected(int ownerId, int childIndex) = 0;
  virtual void onAccepted(int ownerId, int zero, int newChildIndex) = 0;
  virtual void onReceived(int ownerId, int childIndex) = 0;
  virtual void onSent(int ownerId, int childIndex) = 0;
  virtual void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) = 0;
  virtual ~IVComCallback() = default;
};

// Asks the owner thread to call processEvents soon. Called from the socket
// service's worker thread (with the service's locks held) and from the
// owner's own thread: it must not block and must not call into the socket.
class IVComWakeupFunction {
public:
  virtual void wakeup(int ownerTaskId, IVCom* socket) = 0;
  virtual ~IVComWakeupFunction() = default;
};

// A socket as its owner sees it. Every operation except the completion
// entry points of VComAbstractSocket runs in the owner's thread; the owner
// serialises its own calls.
class IVCom {
public:
  // Forgets ids, status, queues and events; stores owner id and wake-up. 0.
  [[nodiscard]] virtual HResult initialize(int ownerId, IVComWakeupFunction* wakeup) = 0;
  // Unregisters, closes the service socket, resets; forgets owner and wake-up. 0.
  [[nodiscard]] virtual HResult terminate() = 0;
  [[nodiscard]] virtual int getOwnerId() const = 0;
  // 1 when open, else 0; a server: its open children.
  [[nodiscard]] virtual int getConnectionCount() = 0;
  // 1; a server: its number of children.
  [[nodiscard]] virtual int getMaxConnections() = 0;
  // The socket itself; a server: itself for 0, child 1..n when in use, else null.
  [[nodiscard]] virtual IVCom* getSocket(int index) = 0;
  // Free bytes in the send queue.
  [[nodiscard]] virtual int getSendSpace() = 0;
  [[nodiscard]] virtual bool isConnected() = 0;
  // Reads up to size bytes of the receive queue: VCOM_MORE_DATA after reading
  // at least one byte, 0 when nothing was there.
  [[nodiscard]] virtual HResult receive(char* buffer, int size, int* count) = 0;
  // Sends data after what is queued: with nothing queued, what the
  // connection takes at once leaves straight from data and only the rest is
  // queued. VCOM_E_SEND_INCOMPLETE with count = the bytes taken when not all
  // fitted.
  [[nodiscard]] virtual HResult send(const char* data, int size, int* count) = 0;
  // As send for first then second (either size may be 0), sent or queued
  // together so that they leave in one go; count = the bytes of both taken.
  [[nodiscard]] virtual HResult sendTwo(const char* first, int firstSize, const char* second, int secondSize,
                                        int* count)
  {
    int taken = 0;
    HResult r = firstSize > 0 ? send(first, firstSize, &taken) : 0;
    int more = 0;
    if (!hlib_failed(r) && taken == firstSize && secondSize > 0) {
      r = send(second, secondSize, &more);
    }
    if (count != nullptr) {
      *count = taken + more;
    }
    return r;
  }
  // Records the send-ready event and wakes the owner: its next dispatch
  // calls onSent (before a disconnect recorded meanwhile is handled). 0, or
  // VCOM_E_NOT_SUPPORTED when the socket has no such event (the owner then
  // sends at once).
  [[nodiscard]] virtual HResult requestSendReady() { return VCOM_E_NOT_SUPPORTED; }
  // Records the disconnected event and wakes the owner. 0. A client whose
  // connect is still under way gives the attempt up at once instead: its
  // socket is closed before the call returns and nothing of the attempt is
  // dispatched (VComTcpClientSocket::abortConnect).
  [[nodiscard]] virtual HResult disconnect() = 0;
  // Takes the pending events and dispatches them to callback.
  [[nodiscard]] virtual HResult processEvents(IVComCallback* callback) = 0;
  virtual ~IVCom() = default;
};

}  // namespace VCOM
