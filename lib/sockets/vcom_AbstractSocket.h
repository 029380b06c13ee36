#pragma once

#include "hlib_result.h"
#include "vcom_ByteRing.h"
#include "vcom_Interfaces.h"
#include "vcom_SocketAddress.h"
#include "vsock.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace VCOM {

// Common part of the socket classes: ids, status, the pending events and the
// completion entry points.
//
// Threads: the completion entry points (onConnectResult .. onSendResult) run
// in the socket service's worker, through VComSocketMapper::dispatch; they
// only record events under the process-wide socket lock ("SEM_SOCK") and
// call the owner's wake-up. Everything else runs in the owner's thread.
// Lock order: service table lock, then "SEM_SMAP", then "SEM_SOCK"; the owner
// never calls the service while holding "SEM_SMAP" or "SEM_SOCK".
class VComAbstractSocket : public IVCom {
public:
  ~VComAbstractSocket() override;

  VComAbstractSocket(const VComAbstractSocket&) = delete;
  VComAbstractSocket& operator=(const VComAbstractSocket&) = delete;

  // IVCom
  [[nodiscard]] HResult initialize(int ownerId, IVComWakeupFunction* wakeup) override;
  [[nodiscard]] HResult terminate() override;
  [[nodiscard]] int getOwnerId() const override { return m_OwnerId; }
  [[nodiscard]] int getConnectionCount() override { return m_Status == VCOM_STATUS_OPEN ? 1 : 0; }
  [[nodiscard]] int getMaxConnections() override { return 1; }
  [[nodiscard]] IVCom* getSocket(int index) override;
  [[nodiscard]] int getSendSpace() override;
  [[nodiscard]] bool isConnected() override { return m_Status == VCOM_STATUS_OPEN; }
  [[nodiscard]] HResult disconnect() override;

  // Completion entry points (worker thread, mapper lock held). Each answers 0
  // or VCOM_E_NOT_SUPPORTED.
  [[nodiscard]] virtual HResult onConnectResult(int result);
  [[nodiscard]] virtual HResult onDisconnectRequest(int reason);
  // A negative result is ignored: nothing is recorded.
  [[nodiscard]] virtual HResult onAcceptResult(int result, int newSocketId);
  [[nodiscard]] virtual HResult onReceiveResult(int result);
  // A non-negative result also advances the unsent part of the current chunk.
  [[nodiscard]] virtual HResult onSendResult(int result);
  // Turns events into callback calls (owner thread).
  [[nodiscard]] virtual HResult dispatchEvents(IVComCallback* callback, int childIndex, std::uint32_t events) = 0;

  // The peer's address and port; VCOM_E_STATE unless open.
  [[nodiscard]] HResult getPeerAddress(VComSocketAddress* out, unsigned short* port);

  [[nodiscard]] int getServiceSocketId() const { return m_ServiceSocketId.load(); }
  [[nodiscard]] int getStatus() const { return m_Status; }
  [[nodiscard]] int getKind() const { return m_Kind; }

protected:
  explicit VComAbstractSocket(std::int32_t kind);

  // Records events (and their values) under the socket lock, then wakes the
  // owner.
  void recordEvents(std::uint32_t events);
  // Takes and clears the pending events and their values under the socket lock.
  struct TakenEvents {
    std::uint32_t events = 0;
    int errorWord = 0;
    int acceptedSocketId = -1;
    VSockSocketAddress acceptedPeer;
    int receiveResult = 0;
    int sendResult = 0;
  };
  TakenEvents takeEvents();

  // Registers in the mapper: 0 or VCOM_E_NORESOURCE.
  [[nodiscard]] HResult registerInMapper();
  // Unregisters, closes the service socket when it is open, resets ids,
  // status, queues and events.
  virtual void closeSocket();
  // Resets the owner-side state (status, queues, flags); not the ids.
  virtual void resetState();

  // The process-wide socket lock ("SEM_SOCK") that guards the pending events.
  static std::mutex& socketLock();

  // Debug trace hook: receives the trace texts; writes nothing.
  static void trace(const char* format, ...);

  // Events and values taken by the running processEvents (owner thread only).
  TakenEvents m_Dispatch;

  std::int32_t m_OwnerId = 0;
  IVComWakeupFunction* m_Wakeup = nullptr;  // not owned
  std::int32_t m_OwnerTaskId = -1;
  int m_MapperIndex = -1;
  std::atomic<int> m_ServiceSocketId{-1};
  std::int32_t m_Kind;
  std::int32_t m_Status = VCOM_STATUS_IDLE;

  // Guarded by the socket lock: written by the completion side.
  std::uint32_t m_PendingEvents = 0;
  int m_ErrorWord = 0;
  int m_AcceptedSocketId = -1;
  VSockSocketAddress m_AcceptedPeer;
  int m_ReceiveResult = 0;
  int m_SendResult = 0;
  VComSocketAddress m_PeerAddress;
  unsigned short m_PeerPort = 0;
};

// A TCP connection (client or a server's child): the service buffers, the
// byte queues and the data paths of send and receive. The sizes let a whole
// memory image of several hundred KiB pass with few wake-ups of the service
// worker and of the owner: each costs a thread switch on both sides.
class VComAbstractTcpSocket : public VComAbstractSocket {
public:
  static constexpr std::uint32_t kBufferSize = 64 * 1024;
  static constexpr std::uint32_t kQueueSize = 256 * 1024;

  ~VComAbstractTcpSocket() override;

  [[nodiscard]] HResult receive(char* buffer, int size, int* count) override;
  [[nodiscard]] HResult send(const char* data, int size, int* count) override;
  [[nodiscard]] HResult sendTwo(const char* first, int firstSize, const char* second, int secondSize,
                                int* count) override;
  [[nodiscard]] int getSendSpace() override;
  [[nodiscard]] HResult requestSendReady() override;
  [[nodiscard]] HResult processEvents(IVComCallback* callback) override;
  [[nodiscard]] HResult onSendResult(int result) override;
  [[nodiscard]] HResult dispatchEvents(IVComCallback* callback, int childIndex, std::uint32_t events) override;

  // processEvents with the child index used in callbacks (a server calls it
  // for its children).
  [[nodiscard]] HResult processEventsAs(IVComCallback* callback, int childIndex);

protected:
  explicit VComAbstractTcpSocket(std::int32_t kind);

  // Starts the next background receive into the receive buffer.
  void startBackgroundReceive();
  // Bytes wait in the receive queue for the owner: the event is recorded
  // (and the owner woken) at once, or, while the owner is being called from
  // processEvents, when that call ends and only if bytes still wait then.
  void noteDataWaiting();
  // Sends the queued bytes (unless a send is in flight): what the connection
  // takes now leaves straight from the queue with one gathering send; a rest
  // moves into the send buffer and goes out in the background. 0,
  // VCOM_STARTED or a mapped failure.
  [[nodiscard]] HResult flushSendQueue();
  // Records the send-done event for bytes sent in this thread with nothing
  // left to send: VCOM_STARTED (onSent follows).
  [[nodiscard]] HResult reportSentNow(std::uint32_t sentNow);
  void resetState() override;

  std::uint8_t* m_pReceiveBuff = nullptr;
  std::uint8_t* m_pSendBuff = nullptr;
  VComByteRing m_ReceiveQueue;
  VComByteRing m_SendQueue;
  std::uint32_t m_SavedReceiveLength = 0;
  bool m_Sending = false;
  // Owner's thread only: processEvents is calling the owner, and bytes were
  // noted as waiting meanwhile (noteDataWaiting).
  bool m_Dispatching = false;
  bool m_DataWaitingHeld = false;

  // Unsent part of the current chunk; guarded by the socket lock (advanced by
  // onSendResult).
  const std::uint8_t* m_pUnsent = nullptr;
  std::uint32_t m_UnsentCount = 0;
  // Set by the service when a background send completes: a send-done event
  // without it was told by a send made in the owner's thread, and says
  // nothing about a background send started since.
  bool m_BackgroundSendDone = false;
};

}  // namespace VCOM
