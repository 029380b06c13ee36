#include "vcom_AbstractSocket.h"

#include "vcom_SocketMapper.h"

#include "hlib_heap.h"
#include "os_support.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace VCOM {

namespace {

// "SEM_SOCK": guards the pending-event fields of every socket.
std::mutex& vcomSocketLock()
{
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Marks a receive result that was kept back because the receive queue had no
// room; the real length is the socket's saved receive length.
constexpr int kVComReceivePendingMarker = VSOCK_E_PENDING;

}  // namespace

HResult vcom_mapServiceResult(VSockResult result)
{
  if (result >= 0 || result == VSOCK_E_NODATA) {
    return VCOM_OK;
  }
  switch (result) {
  case VSOCK_E_PENDING:
    return VCOM_STARTED;
  case VSOCK_E_TIMEOUT:
    return VCOM_E_TIMEOUT;
  case VSOCK_E_PARAM:
    return VCOM_E_PARAM;
  case VSOCK_E_CLOSED:
    return VCOM_E_STATE;
  case VSOCK_E_OBJ:
    return VCOM_E_OBJ;
  case VSOCK_E_NORESOURCE:
    return VCOM_E_NORESOURCE;
  default:
    return VCOM_E_SERVICE;
  }
}

// ---------------------------------------------------------------------------
// VComAbstractSocket
// ---------------------------------------------------------------------------
VComAbstractSocket::VComAbstractSocket(std::int32_t kind) : m_Kind(kind)
{
  (void)vcomSocketLock();
  std::uint16_t taskId = 0;
  if (os_getCurrentTaskId(&taskId) == OS_OK) {
    m_OwnerTaskId = taskId;
  }
}

VComAbstractSocket::~VComAbstractSocket() = default;

HResult VComAbstractSocket::initialize(int ownerId, IVComWakeupFunction* wakeup)
{
  closeSocket();
  m_OwnerId = ownerId;
  m_Wakeup = wakeup;
  return VCOM_OK;
}

HResult VComAbstractSocket::terminate()
{
  closeSocket();
  m_OwnerId = 0;
  m_Wakeup = nullptr;
  return VCOM_OK;
}

IVCom* VComAbstractSocket::getSocket(int index)
{
  (void)index;
  return this;
}

int VComAbstractSocket::getSendSpace() { return 0; }

HResult VComAbstractSocket::disconnect()
{
  recordEvents(VCOM_EVENT_DISCONNECTED);
  return VCOM_OK;
}

HResult VComAbstractSocket::onConnectResult(int result)
{
  (void)result;
  return VCOM_E_NOT_SUPPORTED;
}

HResult VComAbstractSocket::onDisconnectRequest(int reason)
{
  (void)reason;
  recordEvents(VCOM_EVENT_DISCONNECTED);
  return VCOM_OK;
}

HResult VComAbstractSocket::onAcceptResult(int result, int newSocketId)
{
  (void)result;
  (void)newSocketId;
  return VCOM_E_NOT_SUPPORTED;
}

HResult VComAbstractSocket::onReceiveResult(int result)
{
  {
    std::lock_guard<std::mutex> lock(vcomSocketLock());
    m_ReceiveResult = result;
    m_PendingEvents |= VCOM_EVENT_RECEIVE_DONE;
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_OK;
}

HResult VComAbstractSocket::onSendResult(int result)
{
  {
    std::lock_guard<std::mutex> lock(vcomSocketLock());
    m_SendResult = result;
    m_PendingEvents |= VCOM_EVENT_SEND_DONE;
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_OK;
}

HResult VComAbstractSocket::getPeerAddress(VComSocketAddress* out, unsigned short* port)
{
  if (m_Status != VCOM_STATUS_OPEN) {
    return VCOM_E_STATE;
  }
  std::lock_guard<std::mutex> lock(vcomSocketLock());
  if (out != nullptr) {
    *out = m_PeerAddress;
  }
  if (port != nullptr) {
    *port = m_PeerPort;
  }
  return VCOM_OK;
}

void VComAbstractSocket::recordEvents(std::uint32_t events)
{
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(vcomSocketLock());
    // The events recorded here and by the completions come with a wake-up
    // of the owner, which then takes all events pending: events that are
    // pending already have their wake-up on the way (an owner reading in a
    // loop records "data waiting" once per dispatch, not once per read).
    known = (m_PendingEvents & events) == events;
    m_PendingEvents |= events;
  }
  if (!known && m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
}

VComAbstractSocket::TakenEvents VComAbstractSocket::takeEvents()
{
  TakenEvents taken;
  std::lock_guard<std::mutex> lock(vcomSocketLock());
  taken.events = m_PendingEvents;
  taken.errorWord = m_ErrorWord;
  taken.acceptedSocketId = m_AcceptedSocketId;
  taken.acceptedPeer = m_AcceptedPeer;
  taken.receiveResult = m_ReceiveResult;
  taken.sendResult = m_SendResult;
  m_PendingEvents = 0;
  m_ErrorWord = 0;
  m_AcceptedSocketId = -1;
  m_ReceiveResult = 0;
  m_SendResult = 0;
  return taken;
}

HResult VComAbstractSocket::registerInMapper()
{
  if (m_MapperIndex >= 0) {
    return VCOM_OK;
  }
  const HResult index = VComSocketMapper::getInstance().add(this);
  if (hlib_failed(index)) {
    return VCOM_E_NORESOURCE;
  }
  m_MapperIndex = static_cast<int>(index);
  return VCOM_OK;
}

void VComAbstractSocket::closeSocket()
{
  const int id = m_ServiceSocketId.load();
  VComSocketMapper& mapper = VComSocketMapper::getInstance();
  if (id >= 0) {
    (void)mapper.remove(id);
    if (vsock_isOpen(id) == VSOCK_OK) {
      (void)vsock_close(id);
    }
    (void)mapper.remove(id);
  }
  m_ServiceSocketId.store(-1);
  m_MapperIndex = -1;
  resetState();
  std::lock_guard<std::mutex> lock(vcomSocketLock());
  m_PendingEvents = 0;
  m_ErrorWord = 0;
  m_AcceptedSocketId = -1;
  m_AcceptedPeer = VSockSocketAddress();
  m_ReceiveResult = 0;
  m_SendResult = 0;
  m_PeerAddress.clear();
  m_PeerPort = 0;
}

void VComAbstractSocket::resetState() { m_Status = VCOM_STATUS_IDLE; }

std::mutex& VComAbstractSocket::socketLock() { return vcomSocketLock(); }

void VComAbstractSocket::trace(const char* format, ...)
{
  // The trace hook of the socket classes writes nothing.
  (void)format;
}

// ---------------------------------------------------------------------------
// VComAbstractTcpSocket
// ---------------------------------------------------------------------------
VComAbstractTcpSocket::VComAbstractTcpSocket(std::int32_t kind) : VComAbstractSocket(kind)
{
  m_pReceiveBuff = static_cast<std::uint8_t*>(hlib_malloc(0, "VComAbstractSocket::m_pReceiveBuff", kBufferSize));
  m_pSendBuff = static_cast<std::uint8_t*>(hlib_malloc(0, "VComAbstractSocket::m_pSendBuff", kBufferSize));
  (void)m_ReceiveQueue.allocate(kQueueSize);
  (void)m_SendQueue.allocate(kQueueSize);
}

VComAbstractTcpSocket::~VComAbstractTcpSocket()
{
  // The service socket is closed here, while the buffers the service may
  // still write into are alive.
  closeSocket();
  if (m_pReceiveBuff != nullptr) {
    (void)hlib_free(m_pReceiveBuff);
  }
  if (m_pSendBuff != nullptr) {
    (void)hlib_free(m_pSendBuff);
  }
}

void VComAbstractTcpSocket::resetState()
{
  VComAbstractSocket::resetState();
  m_ReceiveQueue.reset();
  m_SendQueue.reset();
  m_SavedReceiveLength = 0;
  m_Sending = false;
  std::lock_guard<std::mutex> lock(vcomSocketLock());
  m_pUnsent = nullptr;
  m_UnsentCount = 0;
  m_BackgroundSendDone = false;
}

HResult VComAbstractTcpSocket::receive(char* buffer, int size, int* count)
{
  if (count != nullptr) {
    *count = 0;
  }
  if (buffer == nullptr || size <= 0) {
    return VCOM_E_PARAM;
  }
  if (m_Status != VCOM_STATUS_OPEN) {
    return VCOM_E_STATE;
  }
  auto read = static_cast<int>(m_ReceiveQueue.read(reinterpret_cast<std::uint8_t*>(buffer),
                                                    static_cast<std::uint32_t>(size)));
  if (read == 0 && m_SavedReceiveLength == 0 && m_ServiceSocketId.load() >= 0) {
    // Nothing queued and no received bytes held back: bytes that already
    // wait at the connection come next, so they go straight into the
    // caller's buffer (what does not fit into the queue behind it), without
    // waiting for the service's worker and without a copy.
    VSockBuffer runs[3];
    runs[0] = VSockBuffer{reinterpret_cast<std::uint8_t*>(buffer), static_cast<std::uint32_t>(size)};
    const std::uint32_t runCount = 1 + m_ReceiveQueue.freeRuns(runs + 1);
    const VSockResult n = vsock_receiveAhead(m_ServiceSocketId.load(), runs, runCount);
    if (n > 0) {
      const auto taken = static_cast<std::uint32_t>(n);
      const std::uint32_t mine = taken < static_cast<std::uint32_t>(size) ? taken : static_cast<std::uint32_t>(size);
      m_ReceiveQueue.commit(taken - mine);
      read = static_cast<int>(mine);
    }
  }
  if (count != nullptr) {
    *count = read;
  }
  if (read > 0 && m_ReceiveQueue.getFreeCount() > 0) {
    // The owner is called again while bytes wait in the queue (or a receive
    // is held back for want of room, taken up on this call). Bytes not yet
    // taken from the connection come with the worker's receive, whose
    // completion calls the owner: a read that emptied the queue records
    // nothing, and an owner that reads on until a read gets nothing (a
    // header filling its buffer exactly, then the rest of the frame) is not
    // called a second time for bytes it has already taken.
    if ((read == size && m_ReceiveQueue.getCount() > 0) || m_SavedReceiveLength > 0) {
      noteDataWaiting();
    }
    return VCOM_MORE_DATA;
  }
  return VCOM_OK;
}

HResult VComAbstractTcpSocket::send(const char* data, int size, int* count)
{
  if (count != nullptr) {
    *count = 0;
  }
  if (data == nullptr || size <= 0) {
    return VCOM_E_PARAM;
  }
  return sendTwo(data, size, nullptr, 0, count);
}

HResult VComAbstractTcpSocket::sendTwo(const char* first, int firstSize, const char* second, int secondSize,
                                       int* count)
{
  if (count != nullptr) {
    *count = 0;
  }
  if (firstSize < 0 || secondSize < 0 || firstSize + std::int64_t{secondSize} == 0 ||
      (firstSize > 0 && first == nullptr) || (secondSize > 0 && second == nullptr)) {
    return VCOM_E_PARAM;
  }
  if (m_Status != VCOM_STATUS_OPEN) {
    return VCOM_E_STATE;
  }
  const auto firstCount = static_cast<std::uint32_t>(firstSize);
  const auto secondCount = static_cast<std::uint32_t>(secondSize);
  // With nothing queued and no send out, what the connection takes now
  // leaves straight from the caller's buffers with one gathering send: no
  // copy into the queue. A failure here sends nothing: the bytes then take
  // the queued path, whose send reports it as before.
  std::uint32_t direct = 0;
  if (!m_Sending && m_SendQueue.getCount() == 0 && m_pSendBuff != nullptr) {
    VSockBuffer runs[2];
    std::uint32_t runCount = 0;
    if (firstCount > 0) {
      runs[runCount++] = VSockBuffer{reinterpret_cast<std::uint8_t*>(const_cast<char*>(first)), firstCount};
    }
    if (secondCount > 0) {
      runs[runCount++] = VSockBuffer{reinterpret_cast<std::uint8_t*>(const_cast<char*>(second)), secondCount};
    }
    const VSockResult now = vsock_sendNowGather(m_ServiceSocketId.load(), runs, runCount);
    if (now > 0) {
      direct = std::min(static_cast<std::uint32_t>(now), firstCount + secondCount);
    }
  }
  // The rest is queued, in order, as far as there is room.
  std::uint32_t taken = direct;
  if (taken < firstCount) {
    taken += m_SendQueue.write(reinterpret_cast<const std::uint8_t*>(first) + taken, firstCount - taken);
  }
  if (taken >= firstCount && taken < firstCount + secondCount) {
    const std::uint32_t from = taken - firstCount;
    taken += m_SendQueue.write(reinterpret_cast<const std::uint8_t*>(second) + from, secondCount - from);
  }
  if (count != nullptr) {
    *count = static_cast<int>(taken);
  }
  HResult flushed = VCOM_OK;
  if (m_SendQueue.getCount() > 0) {
    flushed = flushSendQueue();
  } else if (direct > 0) {
    flushed = reportSentNow(direct);
  }
  return taken < firstCount + secondCount ? VCOM_E_SEND_INCOMPLETE : flushed;
}

HResult VComAbstractTcpSocket::reportSentNow(std::uint32_t sentNow)
{
  // Told like a completed background send: the owner hears onSent (its own
  // queues may now move on).
  {
    std::lock_guard<std::mutex> lock(vcomSocketLock());
    m_pUnsent = nullptr;
    m_UnsentCount = 0;
    m_SendResult = static_cast<int>(sentNow > 0x7FFFFFFFu ? 0x7FFFFFFFu : sentNow);
    m_PendingEvents |= VCOM_EVENT_SEND_DONE;
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_STARTED;  // as a background send: onSent follows
}

int VComAbstractTcpSocket::getSendSpace() { return static_cast<int>(m_SendQueue.getFreeCount()); }

HResult VComAbstractTcpSocket::requestSendReady()
{
  if (m_Status != VCOM_STATUS_OPEN) {
    return VCOM_E_STATE;
  }
  recordEvents(VCOM_EVENT_SEND_READY);
  return VCOM_OK;
}

HResult VComAbstractTcpSocket::flushSendQueue()
{
  if (m_Sending) {
    return VCOM_OK;
  }
  if (m_pSendBuff == nullptr) {
    return VCOM_E_SERVICE;
  }
  // Bytes the connection takes at once leave in this thread, straight from
  // the queue with one gathering send: no round trip through the service
  // worker. Only a rest that does not fit becomes a background send (of at
  // most a send buffer), whose completion continues the queue.
  std::uint32_t sentNow = 0;
  if (m_SendQueue.getCount() > 0) {
    VSockBuffer held[2];
    const std::uint32_t runs = m_SendQueue.heldRuns(held);
    const VSockResult now = vsock_sendNowGather(m_ServiceSocketId.load(), held, runs);
    if (now > 0) {
      sentNow = static_cast<std::uint32_t>(now) < m_SendQueue.getCount() ? static_cast<std::uint32_t>(now)
                                                                          : m_SendQueue.getCount();
      m_SendQueue.consume(sentNow);
    }
  }
  if (m_SendQueue.getCount() > 0) {
    const std::uint32_t chunk = m_SendQueue.read(m_pSendBuff, kBufferSize);
    {
      std::lock_guard<std::mutex> lock(vcomSocketLock());
      m_pUnsent = m_pSendBuff;
      m_UnsentCount = chunk;
    }
    VSockResult r = vsock_send(m_ServiceSocketId.load(), m_pSendBuff, chunk, VSOCK_WAIT_FOREVER);
    if (r == VSOCK_OK) {
      // An earlier failure of this buffer was cleared; send it now.
      r = vsock_send(m_ServiceSocketId.load(), m_pSendBuff, chunk, VSOCK_WAIT_FOREVER);
    }
    if (r == VSOCK_E_PENDING) {
      m_Sending = true;
      return VCOM_STARTED;
    }
    {
      std::lock_guard<std::mutex> lock(vcomSocketLock());
      m_SendResult = r;
      m_PendingEvents |= VCOM_EVENT_SEND_DONE;
    }
    if (m_Wakeup != nullptr) {
      m_Wakeup->wakeup(m_OwnerTaskId, this);
    }
    return vcom_mapServiceResult(r);
  }
  if (sentNow > 0) {
    return reportSentNow(sentNow);
  }
  return VCOM_OK;
}

HResult VComAbstractTcpSocket::onSendResult(int result)
{
  {
    std::lock_guard<std::mutex> lock(vcomSocketLock());
    if (result >= 0) {
      const auto done = static_cast<std::uint32_t>(result) < m_UnsentCount ? static_cast<std::uint32_t>(result)
                                                                            : m_UnsentCount;
      if (m_pUnsent != nullptr) {
        m_pUnsent += done;
      }
      m_UnsentCount -= done;
    }
    m_BackgroundSendDone = true;
    m_SendResult = result;
    m_PendingEvents |= VCOM_EVENT_SEND_DONE;
  }
  if (m_Wakeup != nullptr) {
    m_Wakeup->wakeup(m_OwnerTaskId, this);
  }
  return VCOM_OK;
}

void VComAbstractTcpSocket::startBackgroundReceive()
{
  if (m_pReceiveBuff == nullptr || m_ServiceSocketId.load() < 0) {
    return;
  }
  // Bytes that already wait go straight into the queue's free room while it
  // has a receive buffer's worth; the background receive then waits for the
  // next ones.
  while (m_ReceiveQueue.getFreeCount() >= kBufferSize) {
    VSockBuffer room[2];
    const std::uint32_t runs = m_ReceiveQueue.freeRuns(room);
    const VSockResult n = vsock_receiveNowScatter(m_ServiceSocketId.load(), room, runs);
    if (n <= 0) {
      break;
    }
    m_ReceiveQueue.commit(static_cast<std::uint32_t>(n));
    noteDataWaiting();
  }
  (void)vsock_receive(m_ServiceSocketId.load(), m_pReceiveBuff, kBufferSize, VSOCK_WAIT_FOREVER);
}

void VComAbstractTcpSocket::noteDataWaiting()
{
  if (m_Dispatching) {
    m_DataWaitingHeld = true;
    return;
  }
  recordEvents(VCOM_EVENT_DATA_WAITING);
}

HResult VComAbstractTcpSocket::processEvents(IVComCallback* callback) { return processEventsAs(callback, 0); }

HResult VComAbstractTcpSocket::processEventsAs(IVComCallback* callback, int childIndex)
{
  if (m_MapperIndex < 0) {
    return VCOM_E_STATE;
  }
  m_Dispatch = takeEvents();
  if (m_Dispatch.events == 0) {
    return VCOM_OK;
  }
  // What the owner leaves in the queue when its calls end brings it back;
  // bytes it took meanwhile need no further call.
  const bool outer = !m_Dispatching;
  m_Dispatching = true;
  const HResult result = dispatchEvents(callback, childIndex, m_Dispatch.events);
  if (outer) {
    m_Dispatching = false;
    if (m_DataWaitingHeld) {
      m_DataWaitingHeld = false;
      if (m_ReceiveQueue.getCount() > 0 || m_SavedReceiveLength > 0) {
        recordEvents(VCOM_EVENT_DATA_WAITING);
      }
    }
  }
  return result;
}

HResult VComAbstractTcpSocket::dispatchEvents(IVComCallback* callback, int childIndex, std::uint32_t events)
{
  const int errorWord = m_Dispatch.errorWord;
  const int receiveResult = m_Dispatch.receiveResult;
  const int sendResult = m_Dispatch.sendResult;
  const int owner = m_OwnerId;

  if ((events & VCOM_EVENT_CONNECTED) != 0) {
    m_Status = VCOM_STATUS_OPEN;
    trace("[%d][%d]OnConnected\n", owner, childIndex);
    if (callback != nullptr) {
      callback->onConnected(owner, childIndex);
    }
    startBackgroundReceive();
  }
  if ((events & VCOM_EVENT_SEND_READY) != 0 && m_Status == VCOM_STATUS_OPEN && callback != nullptr) {
    // Before a disconnect is handled: what the owner queued and asked to
    // send still leaves ahead of the close.
    callback->onSent(owner, childIndex);
  }
  if ((events & VCOM_EVENT_CONNECT_FAILED) != 0) {
    closeSocket();
    trace("[%d][%d]OnConnectionFailed - [errCode = %d]\n", owner, childIndex, errorWord);
    if (callback != nullptr) {
      callback->onConnectionFailed(owner, childIndex, errorWord);
    }
    return VCOM_OK;  // closed: later events of this connection mean nothing
  }
  if ((events & VCOM_EVENT_DISCONNECTED) != 0) {
    closeSocket();
    trace("[%d][%d]OnDisconnected\n", owner, childIndex);
    if (callback != nullptr) {
      callback->onDisconnected(owner, childIndex);
    }
    return VCOM_OK;
  }
  if ((events & VCOM_EVENT_RECEIVE_DONE) != 0) {
    int r = receiveResult;
    if (r == kVComReceivePendingMarker) {
      r = static_cast<int>(m_SavedReceiveLength);
    }
    if (r == 0) {
      trace("[%d][%d]OnDisconnected\n", owner, childIndex);
      if (callback != nullptr) {
        callback->onDisconnected(owner, childIndex);
      }
      closeSocket();
      return VCOM_OK;
    }
    if (r < 0) {
      if (r == VSOCK_E_OBJ) {
        trace("[%d][%d]OnConnectionFailed - [errCode = VSOCK_E_OBJ]\n", owner, childIndex);
      } else {
        trace("[%d][%d]OnConnectionFailed - [errCode = 0x%08X]\n", owner, childIndex, r);
      }
      if (callback != nullptr) {
        callback->onConnectionFailed(owner, childIndex, 2);
      }
      closeSocket();
      return VCOM_OK;
    }
    const auto length = static_cast<std::uint32_t>(r);
    if (m_ReceiveQueue.getFreeCount() < length) {
      // No room: the bytes wait in the receive buffer until the owner has read.
      m_SavedReceiveLength = length;
      if (callback != nullptr) {
        callback->onReceived(owner, childIndex);
      }
      if (m_Status == VCOM_STATUS_OPEN && m_ReceiveQueue.getFreeCount() >= length) {
        // The owner read enough just now: the waiting bytes move at once
        // rather than on some later wake-up.
        (void)m_ReceiveQueue.write(m_pReceiveBuff, length);
        m_SavedReceiveLength = 0;
        startBackgroundReceive();
        if (callback != nullptr) {
          callback->onReceived(owner, childIndex);
        }
      } else if (m_Status == VCOM_STATUS_OPEN) {
        // Taken up again when the owner next reads (receive records an
        // event then).
        std::lock_guard<std::mutex> lock(vcomSocketLock());
        m_ReceiveResult = kVComReceivePendingMarker;
        m_PendingEvents |= VCOM_EVENT_RECEIVE_DONE;
      }
    } else {
      (void)m_ReceiveQueue.write(m_pReceiveBuff, length);
      m_SavedReceiveLength = 0;
      startBackgroundReceive();  // first takes what else waits, so the owner reads it all at once
      if (callback != nullptr) {
        callback->onReceived(owner, childIndex);
      }
    }
  }
  if ((events & VCOM_EVENT_DATA_WAITING) != 0 && callback != nullptr) {
    callback->onReceived(owner, childIndex);
  }
  if ((events & VCOM_EVENT_SEND_DONE) != 0) {
    const int s = sendResult;
    if (s <= 0) {
      if (s == VSOCK_E_TIMEOUT) {
        trace("[%d][%d]OnCommunicationFailed - [errCode = VSOCK_E_TIMEOUT]\n", owner, childIndex);
      } else {
        trace("[%d][%d]OnCommunicationFailed - [errCode = 0x%08X]\n", owner, childIndex, s);
      }
      m_Sending = false;
      if (m_Kind == VCOM_KIND_CLIENT) {
        // A client's stream that lost bytes cannot go on: it ends here, so
        // that the owner hearing of the failure finds the socket idle (a
        // connect made then is a fresh one, not refused as already open)
        // and what the service still reports of it goes nowhere.
        closeSocket();
        if (callback != nullptr) {
          callback->onCommunicationFailed(owner, childIndex, s == VSOCK_E_TIMEOUT);
        }
        return VCOM_OK;
      }
      if (callback != nullptr) {
        callback->onCommunicationFailed(owner, childIndex, s == VSOCK_E_TIMEOUT);
      }
    } else {
      const std::uint8_t* unsent = nullptr;
      std::uint32_t unsentCount = 0;
      bool backgroundDone = false;
      {
        std::lock_guard<std::mutex> lock(vcomSocketLock());
        unsent = m_pUnsent;
        unsentCount = m_UnsentCount;
        backgroundDone = m_BackgroundSendDone;
        m_BackgroundSendDone = false;
      }
      if (unsentCount > 0 && m_Sending && !backgroundDone) {
        // The event told of bytes sent in this thread before a background
        // send of the rest was started; that send is still out and its own
        // completion follows. Sending its bytes again here would put them on
        // the wire twice.
      } else if (unsentCount == 0) {
        m_Sending = false;
        if (callback != nullptr) {
          callback->onSent(owner, childIndex);
        }
        (void)flushSendQueue();
      } else {
        const VSockResult r = vsock_send(m_ServiceSocketId.load(), unsent, unsentCount, VSOCK_WAIT_FOREVER);
        m_Sending = true;
        if (r != VSOCK_E_PENDING) {
          {
            std::lock_guard<std::mutex> lock(vcomSocketLock());
            m_SendResult = r;
            m_PendingEvents |= VCOM_EVENT_SEND_DONE;
          }
          if (m_Wakeup != nullptr) {
            m_Wakeup->wakeup(m_OwnerTaskId, this);
          }
        }
      }
    }
  }
  return VCOM_OK;
}

}  // namespace VCOM
