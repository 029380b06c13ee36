#pragma once

// Channel multiplexer of the console link: carries the packets of many
// protocol components over one TCP connection. Each frame on the wire is
//   4-character channel tag | u32 payload length (big-endian) | payload.
// Frames produced within one call (the replies to every frame received in
// one go, a sender polled until it has nothing more) are queued and written
// to the socket together when the call returns: one burst, one write of
// the queue's bytes (the two runs of its ring in one call, as much as the
// socket has room for). A reply that finds no room beside the queued frames
// has them written first. A send request made outside a receive or send
// event (several channels starting one after another) waits for a send event
// that the socket is asked for, so that the frames of all of them go out in
// one write too; where the socket has no such event it is written at once.
// A long call does not hold its frames to the end: once kBurstFlushBytes
// are queued they go to the socket between two frames, so that the peer
// works on them while the rest is prepared (the bytes and their order on
// the wire stay the same), except behind a reply that opens an exchange
// (ESP_FLAG_OPENS_EXCHANGE), which waits for the replies that close it.
//
// Threads: no lock of its own. onReceived, onSent, writeRequest, attach and
// the channel registration all run on the one thread that processes the
// connection's socket events and drives the unit; handlers are called
// synchronously from these operations and may call writeRequest for their
// own channel.

#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ComControl {

// The byte stream under the multiplexer (a connected TCP socket, or a test
// double). All calls come from the multiplexer's thread.
class IEspSocket {
public:
  virtual ~IEspSocket() = default;
  // Up to count bytes of what has been received; got = bytes taken (0 when
  // nothing is waiting). A negative result is a connection failure.
  [[nodiscard]] virtual HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) = 0;
  // Appends to the send queue; written = bytes taken.
  [[nodiscard]] virtual HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) = 0;
  // Appends first then second (secondCount may be 0) so that they leave
  // together; written = bytes of both taken. By default two writes.
  [[nodiscard]] virtual HResult writeTwo(const std::uint8_t* first, std::uint32_t firstCount,
                                         const std::uint8_t* second, std::uint32_t secondCount,
                                         std::uint32_t* written)
  {
    std::uint32_t taken = 0;
    HResult r = write(first, firstCount, &taken);
    std::uint32_t more = 0;
    if (!hlib_failed(r) && taken == firstCount && secondCount > 0) {
      r = write(second, secondCount, &more);
    }
    *written = taken + more;
    return r;
  }
  // Free bytes of the send queue.
  [[nodiscard]] virtual std::uint32_t getSendSpace() = 0;
  // Closes the connection; its close event reaches the unit later.
  virtual void close() = 0;
  // Asks for a send event (onSent) on the multiplexer's thread soon, so
  // that frames queued until then leave in one write: true when one will
  // come; false (the default) and the caller writes at once.
  [[nodiscard]] virtual bool requestSendEvent() { return false; }
};

// The multiplexer as a component sees it.
class IPort {
public:
  [[nodiscard]] virtual HResult setBufferSize(std::uint32_t size) = 0;
  [[nodiscard]] virtual HResult writeRequest(const char* tag) = 0;
  virtual ~IPort() = default;
};

// Handler flags written by onPort.
constexpr std::uint8_t ESP_FLAG_MORE = 0x01;  // further output: poll again
constexpr std::uint8_t ESP_FLAG_HOLD = 0x02;  // frame not consumed: deliver again later
// The reply opens an exchange that the peer's next frames close (an image
// answered now, its acknowledgement with the next frame): in a long burst it
// waits in the queue for their replies rather than going to the socket
// alone, so that the peer gets the whole exchange at once.
constexpr std::uint8_t ESP_FLAG_OPENS_EXCHANGE = 0x04;

// A channel's handler. input is null for a send poll. A negative result
// whose low 16 bits are 1 means busy (the frame is held); any other negative
// result is a connection failure.
class IPortObserver {
public:
  [[nodiscard]] virtual HResult onPort(std::uint8_t* replyArea, std::uint32_t replyCapacity,
                                       std::uint32_t* replyLength, const std::uint8_t* input,
                                       std::uint32_t inputLength, std::uint8_t* flags) = 0;
  virtual ~IPortObserver() = default;
};

constexpr HResult ESP_HELD = 1;
constexpr HResult ESP_BUSY = 2;
constexpr HResult ESP_E_CONNECTION = 0x80000000u;
constexpr HResult ESP_E_ALLOC = 0x80000001u;
constexpr HResult ESP_E_ARGUMENT = 0x80000002u;
constexpr HResult ESP_E_NO_SOCKET = 0x80000003u;
constexpr HResult ESP_E_NOT_FOUND = 0x80000004u;
constexpr HResult ESP_E_QUEUE_FULL = 0x80000006u;
constexpr HResult ESP_E_SEND = 0x80000008u;

constexpr std::uint32_t ESP_FRAME_HEADER = 8;

class ESP : public IPort {
public:
  // Queued bytes that go to the socket without waiting for the end of the
  // call that queues them.
  static constexpr std::uint32_t kBurstFlushBytes = 16384;

  ESP(std::uint32_t channelCount, std::uint32_t bufferSize);
  ~ESP() override;
  ESP(const ESP&) = delete;
  ESP& operator=(const ESP&) = delete;

  // Grows the send queue, reply and receive blocks to size bytes of payload
  // whenever size is larger than the current size (never shrinks). 0, or
  // 0x80000001 when the blocks cannot be allocated (the old ones stay).
  [[nodiscard]] HResult setBufferSize(std::uint32_t size) override;
  // 0 done or nothing to send (the frame is queued or written), 2 no room
  // now, 0x80000000 the connection failed and the socket was closed.
  [[nodiscard]] HResult writeRequest(const char* tag) override;

  // Sets the socket (or none), empties the send queue, resets the receive
  // state and disables every channel. 0.
  HResult attach(IEspSocket* socket);
  [[nodiscard]] HResult setChannel(std::uint32_t index, const char* tag, IPortObserver* handler);
  [[nodiscard]] HResult enableChannel(std::uint32_t index);
  [[nodiscard]] HResult disableChannel(std::uint32_t index);
  [[nodiscard]] HResult findChannel(const char* tag, std::uint32_t* index) const;

  // 0 all available data taken, 1 a frame is held, 0x80000000 protocol or
  // connection failure (socket closed), 0x80000003 no socket or buffers.
  [[nodiscard]] HResult onReceived();
  // As onReceived; flushes the send queue first and redelivers a held frame.
  [[nodiscard]] HResult onSent();

  // Brackets requests made one after another outside a receive or send
  // event (a pass over every memory channel): their frames are queued and
  // leave in one write when the bracket closes, at once, without waiting
  // for a send event. Brackets nest. closeBurst answers as endBurst does:
  // 0, or 0x80000000 when the write failed and the socket was closed.
  void openBurst() { ++m_BurstDepth; }
  [[nodiscard]] HResult closeBurst();
  // Inside a bracket: what is queued leaves now, in one write, instead of
  // when the outermost bracket closes (the peer can start on it while this
  // side goes on). 0, or 0x80000000 when the write failed and the socket
  // was closed.
  [[nodiscard]] HResult sendQueued();

  [[nodiscard]] std::uint32_t getBufferSize() const { return m_Size; }
  // Bytes handed to the socket since the multiplexer was made.
  [[nodiscard]] std::uint64_t getBytesWritten() const { return m_BytesWritten; }
  [[nodiscard]] std::uint32_t getQueuedBytes() const;

private:
  struct Channel {
    char tag[5] = {};
    IPortObserver* handler = nullptr;
    bool enabled = false;
  };
  enum class Delivery { Done, Held, ConnectionFailure, InternalError };

  [[nodiscard]] HResult queueFrame(const char* tag, const std::uint8_t* payload, std::uint32_t n);
  // The bodies of onReceived, onSent and writeRequest; endBurst sends what
  // they queued once the outermost of them returns.
  [[nodiscard]] HResult receiveFrames();
  [[nodiscard]] HResult sendAndReceive();
  [[nodiscard]] HResult pollSender(const char* tag);
  [[nodiscard]] HResult endBurst(HResult result);
  [[nodiscard]] HResult flush();
  // flush once kBurstFlushBytes are queued; false when the write failed.
  [[nodiscard]] bool flushLongBurst();
  [[nodiscard]] Delivery deliver();
  [[nodiscard]] bool frameComplete() const;
  void resetReceive();
  // The frame just delivered (or dropped) leaves the receive block; the
  // bytes read behind it stay.
  void consumeFrame();
  // Closes the socket after a failure, saying why (the channel's tag and a
  // code where there is one).
  void failConnection(const char* why, const char* tag = nullptr, HResult code = 0);
  [[nodiscard]] HResult receiveLoop();
  [[nodiscard]] int findIndex(const char* tag) const;

  std::vector<Channel> m_Channels;
  IEspSocket* m_pSocket = nullptr;
  std::uint32_t m_Size = 0;
  std::unique_ptr<std::uint8_t[]> m_pQueueStorage;
  // The send queue: a ring of m_Size bytes.
  std::uint32_t m_QueueHead = 0;   // first queued byte
  std::uint32_t m_QueueCount = 0;  // bytes queued
  std::uint64_t m_BytesWritten = 0;
  [[nodiscard]] std::uint32_t queueFree() const { return m_Size - m_QueueCount; }
  void queueBytes(const std::uint8_t* data, std::uint32_t n);
  std::unique_ptr<std::uint8_t[]> m_pReply;    // m_Size + 8
  std::unique_ptr<std::uint8_t[]> m_pReceive;  // m_Size + 8
  std::uint32_t m_ReceiveStart = 0;  // where the frame being taken in begins
  std::uint32_t m_ReceiveHave = 0;   // bytes in m_pReceive (frames behind it too)
  std::uint32_t m_ReceiveNeed = ESP_FRAME_HEADER;
  bool m_HeaderDone = false;
  bool m_Closed = false;  // closed after a failure, until the next attach
  // Nesting of onReceived, onSent and writeRequest (a handler may request a
  // send from inside a delivery): frames are queued while it is above 0.
  std::uint32_t m_BurstDepth = 0;
  // A send event was asked for and has not come yet: queued frames wait for
  // it.
  bool m_SendEventAsked = false;
  // Why the last delivery failed, for the line that closes the connection.
  struct Failure {
    const char* why = "";
    char tag[5] = {};
    HResult code = 0;
  } m_Failure;
};

}  // namespace ComControl
