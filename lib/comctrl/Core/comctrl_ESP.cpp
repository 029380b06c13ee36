#include "comctrl_ESP.h"

#include "comctrl_ConsoleNetworkProtocol.h"

#include "dbgc_console.h"
#include "hlib_debug.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ComControl {

ESP::ESP(std::uint32_t channelCount, std::uint32_t bufferSize) : m_Channels(channelCount)
{
  (void)setBufferSize(bufferSize);
}

ESP::~ESP() = default;

HResult ESP::setBufferSize(std::uint32_t size)
{
  // Any larger request grows the blocks (requests up to the current size
  // change nothing).
  if (size == 0 || size <= m_Size) {
    return 0;
  }
  // A frame's length travels as 32 bits; the blocks hold a header more.
  if (size > 0xFFFFFFFFu - ESP_FRAME_HEADER) {
    return ESP_E_ALLOC;
  }
  std::unique_ptr<std::uint8_t[]> queue(new (std::nothrow) std::uint8_t[size]);
  std::unique_ptr<std::uint8_t[]> reply(new (std::nothrow) std::uint8_t[std::size_t{size} + ESP_FRAME_HEADER]);
  std::unique_ptr<std::uint8_t[]> receive(new (std::nothrow) std::uint8_t[std::size_t{size} + ESP_FRAME_HEADER]);
  if (!queue || !reply || !receive) {
    return ESP_E_ALLOC;
  }
  // Queued bytes move over in order, to the start of the new queue.
  const std::uint32_t held = m_QueueCount;
  const std::uint32_t first = std::min(held, m_Size - m_QueueHead);
  if (held > 0) {
    std::memcpy(queue.get(), m_pQueueStorage.get() + m_QueueHead, first);
    std::memcpy(queue.get() + first, m_pQueueStorage.get(), held - first);
  }
  // Bytes received and not yet delivered move to the start of the new block.
  if (m_pReceive && m_ReceiveHave > m_ReceiveStart) {
    std::memcpy(receive.get(), m_pReceive.get() + m_ReceiveStart, m_ReceiveHave - m_ReceiveStart);
  }
  m_ReceiveHave -= m_ReceiveStart;
  m_ReceiveStart = 0;
  m_pQueueStorage = std::move(queue);
  m_QueueHead = 0;
  m_pReply = std::move(reply);
  m_pReceive = std::move(receive);
  m_Size = size;
  return 0;
}

HResult ESP::attach(IEspSocket* socket)
{
  m_pSocket = socket;
  m_Closed = false;
  m_SendEventAsked = false;
  m_QueueHead = 0;
  m_QueueCount = 0;
  resetReceive();
  for (Channel& c : m_Channels) {
    c.enabled = false;
  }
  return 0;
}

HResult ESP::setChannel(std::uint32_t index, const char* tag, IPortObserver* handler)
{
  if (index >= m_Channels.size() || tag == nullptr) {
    return ESP_E_ARGUMENT;
  }
  Channel& c = m_Channels[index];
  std::memset(c.tag, 0, sizeof c.tag);
  std::strncpy(c.tag, tag, 4);
  c.handler = handler;
  return 0;
}

HResult ESP::enableChannel(std::uint32_t index)
{
  if (index >= m_Channels.size()) {
    return ESP_E_ARGUMENT;
  }
  m_Channels[index].enabled = true;
  return 0;
}

HResult ESP::disableChannel(std::uint32_t index)
{
  if (index >= m_Channels.size()) {
    return ESP_E_ARGUMENT;
  }
  m_Channels[index].enabled = false;
  return 0;
}

int ESP::findIndex(const char* tag) const
{
  for (std::size_t i = 0; i < m_Channels.size(); ++i) {
    if (m_Channels[i].tag[0] != 0 && std::strncmp(m_Channels[i].tag, tag, 4) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

HResult ESP::findChannel(const char* tag, std::uint32_t* index) const
{
  if (index == nullptr || tag == nullptr) {
    return ESP_E_ARGUMENT;
  }
  const int i = findIndex(tag);
  if (i < 0) {
    return ESP_E_NOT_FOUND;
  }
  *index = static_cast<std::uint32_t>(i);
  return 0;
}

std::uint32_t ESP::getQueuedBytes() const
{
  return m_QueueCount;
}

void ESP::queueBytes(const std::uint8_t* data, std::uint32_t n)
{
  // The caller has checked the room.
  const std::uint32_t tail = static_cast<std::uint32_t>((std::uint64_t{m_QueueHead} + m_QueueCount) % m_Size);
  const std::uint32_t first = std::min(n, m_Size - tail);
  std::memcpy(m_pQueueStorage.get() + tail, data, first);
  std::memcpy(m_pQueueStorage.get(), data + first, n - first);
  m_QueueCount += n;
}

HResult ESP::queueFrame(const char* tag, const std::uint8_t* payload, std::uint32_t n)
{
  if (n == 0) {
    return 1;
  }
  if (std::uint64_t{queueFree()} < std::uint64_t{n} + ESP_FRAME_HEADER) {
    return ESP_E_QUEUE_FULL;
  }
  std::uint8_t header[ESP_FRAME_HEADER];
  std::memcpy(header, tag, 4);
  (void)cnpPutBE(header + 4, 4, n);
  queueBytes(header, ESP_FRAME_HEADER);
  queueBytes(payload, n);
  return 0;
}

HResult ESP::flush()
{
  if (m_pSocket == nullptr || !m_pQueueStorage) {
    return ESP_E_SEND;
  }
  m_SendEventAsked = false;
  // As much as the socket has room for, straight from the queue, in one
  // write: the ring's two runs are handed over together.
  const std::uint32_t n = std::min(m_QueueCount, m_pSocket->getSendSpace());
  if (n == 0) {
    return 0;
  }
  const std::uint32_t first = std::min(n, m_Size - m_QueueHead);
  std::uint32_t written = 0;
  const HResult r = m_pSocket->writeTwo(m_pQueueStorage.get() + m_QueueHead, first, m_pQueueStorage.get(),
                                        n - first, &written);
  if (hlib_failed(r) || written < n) {
    return ESP_E_SEND;
  }
  m_QueueHead = static_cast<std::uint32_t>((std::uint64_t{m_QueueHead} + n) % m_Size);
  m_QueueCount -= n;
  m_BytesWritten += n;
  return 0;
}

bool ESP::flushLongBurst()
{
  if (m_QueueCount < kBurstFlushBytes || m_pSocket == nullptr) {
    return true;
  }
  return !hlib_failed(flush());
}

bool ESP::frameComplete() const { return m_HeaderDone && m_ReceiveHave - m_ReceiveStart >= m_ReceiveNeed; }

void ESP::resetReceive()
{
  m_ReceiveStart = 0;
  m_ReceiveHave = 0;
  m_ReceiveNeed = ESP_FRAME_HEADER;
  m_HeaderDone = false;
}

void ESP::consumeFrame()
{
  m_ReceiveStart += m_ReceiveNeed;
  if (m_ReceiveStart >= m_ReceiveHave) {
    m_ReceiveStart = 0;
    m_ReceiveHave = 0;
  }
  m_ReceiveNeed = ESP_FRAME_HEADER;
  m_HeaderDone = false;
}

void ESP::failConnection(const char* why, const char* tag, HResult code)
{
  // The socket is closed once; its close event reaches the unit, which
  // detaches the multiplexer. Until then every operation answers failure.
  // Why it closes is said once, as it is closed.
  if (m_pSocket != nullptr) {
    H_LOG("[W] ESP - connection closed: %s (channel %s, 0x%08X)\n", why != nullptr ? why : "",
          tag != nullptr && tag[0] != '\0' ? tag : "-", static_cast<unsigned>(code));
    m_pSocket->close();
  }
  m_pSocket = nullptr;
  m_Closed = true;
  resetReceive();
}

ESP::Delivery ESP::deliver()
{
  const std::uint8_t* frame = m_pReceive.get() + m_ReceiveStart;
  char tag[5] = {};
  std::memcpy(tag, frame, 4);
  const int index = findIndex(tag);
  if (index < 0) {
    // Unregistered channel: dropped, counts as delivered.
    consumeFrame();
    return Delivery::Done;
  }
  Channel& c = m_Channels[static_cast<std::size_t>(index)];
  std::memcpy(m_Failure.tag, tag, sizeof m_Failure.tag);
  m_Failure.code = 0;
  if (!c.enabled) {
    m_Failure.why = "a frame came for a disabled channel";
    return Delivery::ConnectionFailure;
  }
  if (c.handler == nullptr) {
    m_Failure.why = "a frame came for a channel without handler";
    return Delivery::InternalError;
  }
  std::uint32_t capacity = 0;
  std::uint32_t replyLength = 0;
  std::uint8_t flags = 0;
  for (;;) {
    const std::uint32_t free = queueFree();
    std::uint8_t* area = free > ESP_FRAME_HEADER ? m_pReply.get() : nullptr;
    capacity = free > ESP_FRAME_HEADER ? free - ESP_FRAME_HEADER : 0;
    replyLength = 0;
    flags = 0;
    const HResult r = c.handler->onPort(area, capacity, &replyLength, frame + ESP_FRAME_HEADER,
                                        m_ReceiveNeed - ESP_FRAME_HEADER, &flags);
    if (hlib_failed(r) && (r & 0xFFFFu) != 1) {
      m_Failure.why = "the channel refused a frame";
      m_Failure.code = r;
      return Delivery::ConnectionFailure;
    }
    if (!hlib_failed(r) && (flags & ESP_FLAG_HOLD) == 0) {
      break;
    }
    // The reply did not fit beside the frames of this burst: they go out
    // now and the frame is offered again once the queue is empty.
    if (m_QueueCount == 0) {
      return Delivery::Held;
    }
    if (hlib_failed(flush())) {
      m_Failure.why = "the socket did not take the queued frames";
      return Delivery::ConnectionFailure;
    }
    if (m_QueueCount > 0) {
      return Delivery::Held;
    }
  }
  if (replyLength > 0) {
    if (replyLength > capacity || hlib_failed(queueFrame(c.tag, m_pReply.get(), replyLength)) ||
        ((flags & ESP_FLAG_OPENS_EXCHANGE) == 0 && !flushLongBurst())) {
      m_Failure.why = "a reply could not be queued or sent";
      m_Failure.code = replyLength;
      return Delivery::ConnectionFailure;
    }
  }
  consumeFrame();
  if ((flags & ESP_FLAG_MORE) != 0) {
    (void)writeRequest(tag);
    if (m_Closed) {
      return Delivery::ConnectionFailure;
    }
  }
  return Delivery::Done;
}

HResult ESP::receiveLoop()
{
  // Reads take as much as the receive block has room for, so that a frame's
  // bytes come from the socket straight into the block, with the frames
  // behind it; each complete frame is delivered where it lies. Only the
  // begun frame at the end of what was read moves to the block's start
  // before the next read.
  bool drained = false;
  for (;;) {
    if (m_pSocket == nullptr) {
      return m_Closed ? ESP_E_CONNECTION : ESP_E_NO_SOCKET;
    }
    const std::uint32_t held = m_ReceiveHave - m_ReceiveStart;
    if (!m_HeaderDone && held >= ESP_FRAME_HEADER) {
      const std::uint8_t* frame = m_pReceive.get() + m_ReceiveStart;
      const std::uint32_t length = cnpGetBE(frame + 4, 4);
      if (length > m_Size) {
        char tag[5] = {};
        std::memcpy(tag, frame, 4);
        failConnection("a frame is longer than the buffer", tag, length);
        return ESP_E_CONNECTION;
      }
      m_HeaderDone = true;
      m_ReceiveNeed = ESP_FRAME_HEADER + length;
      continue;
    }
    if (!m_HeaderDone || held < m_ReceiveNeed) {
      // A read that took less than it had room for found nothing more.
      if (drained) {
        return 0;
      }
      if (m_ReceiveStart > 0) {
        std::memmove(m_pReceive.get(), m_pReceive.get() + m_ReceiveStart, held);
        m_ReceiveStart = 0;
        m_ReceiveHave = held;
      }
      const std::uint32_t room = m_Size + ESP_FRAME_HEADER - m_ReceiveHave;
      std::uint32_t got = 0;
      const HResult r = m_pSocket->read(m_pReceive.get() + m_ReceiveHave, room, &got);
      if (hlib_failed(r)) {
        failConnection("the socket could not be read", nullptr, r);
        return ESP_E_CONNECTION;
      }
      m_ReceiveHave += got;
      drained = got < room;
      if (got == 0) {
        return 0;
      }
      continue;
    }
    switch (deliver()) {
      case Delivery::Held:
        return ESP_HELD;
      case Delivery::ConnectionFailure:
        failConnection(m_Failure.why, m_Failure.tag, m_Failure.code);
        return ESP_E_CONNECTION;
      case Delivery::InternalError:
        (void)dbgc_printf("ESP::onReceived recvEvent Internal error\n");
        failConnection(m_Failure.why, m_Failure.tag, m_Failure.code);
        return ESP_E_CONNECTION;
      case Delivery::Done:
        break;
    }
  }
}

HResult ESP::endBurst(HResult result)
{
  // The frames queued during the outermost call go to the socket in one
  // write (as much as it takes now; the rest on the next send event).
  --m_BurstDepth;
  if (m_BurstDepth > 0) {
    return result;
  }
  const HResult sent = sendQueued();
  return hlib_failed(sent) ? sent : result;
}

HResult ESP::sendQueued()
{
  if (m_Closed || m_pSocket == nullptr || m_QueueCount == 0) {
    return 0;
  }
  if (hlib_failed(flush())) {
    failConnection("the socket did not take the queued frames");
    return ESP_E_CONNECTION;
  }
  return 0;
}

HResult ESP::closeBurst()
{
  if (m_BurstDepth == 0) {
    return 0;
  }
  return endBurst(0);
}

HResult ESP::onReceived()
{
  ++m_BurstDepth;
  return endBurst(receiveFrames());
}

HResult ESP::receiveFrames()
{
  if (m_Closed) {
    return ESP_E_CONNECTION;
  }
  if (m_pSocket == nullptr || !m_pReceive) {
    return ESP_E_NO_SOCKET;
  }
  if (frameComplete()) {
    return ESP_HELD;
  }
  return receiveLoop();
}

HResult ESP::onSent()
{
  ++m_BurstDepth;
  return endBurst(sendAndReceive());
}

HResult ESP::sendAndReceive()
{
  if (m_Closed) {
    return ESP_E_CONNECTION;
  }
  if (m_pSocket == nullptr || !m_pReceive) {
    return ESP_E_NO_SOCKET;
  }
  const HResult f = flush();
  if (hlib_failed(f)) {
    failConnection("the socket did not take the queued frames", nullptr, f);
    return ESP_E_CONNECTION;
  }
  if (!frameComplete()) {
    return f;
  }
  switch (deliver()) {
    case Delivery::Held:
      return ESP_HELD;
    case Delivery::ConnectionFailure:
      failConnection(m_Failure.why, m_Failure.tag, m_Failure.code);
      return ESP_E_CONNECTION;
    case Delivery::InternalError:
      (void)dbgc_printf("ESP::onSent recvEvent Internal error\n");
      failConnection(m_Failure.why, m_Failure.tag, m_Failure.code);
      return ESP_E_CONNECTION;
    case Delivery::Done:
      break;
  }
  return receiveFrames();
}

HResult ESP::writeRequest(const char* tag)
{
  ++m_BurstDepth;
  const HResult result = pollSender(tag);
  if (m_BurstDepth == 1 && !m_Closed && m_pSocket != nullptr && m_QueueCount > 0 &&
      (m_SendEventAsked || m_pSocket->requestSendEvent())) {
    // Outside a receive or send event: the frames wait for the send event
    // asked for, with those of the requests that follow it.
    m_SendEventAsked = true;
    --m_BurstDepth;
    return result;
  }
  return endBurst(result);
}

HResult ESP::pollSender(const char* tag)
{
  if (tag == nullptr) {
    return 0;
  }
  if (m_Closed) {
    return ESP_E_CONNECTION;
  }
  bool internal = false;
  bool busy = false;
  bool failure = false;
  const char* failureWhy = "";
  HResult result = 0;
  for (;;) {
    if (m_pSocket == nullptr || !m_pReceive) {
      internal = true;
      break;
    }
    const int index = findIndex(tag);
    if (index < 0) {
      return 0;
    }
    Channel& c = m_Channels[static_cast<std::size_t>(index)];
    if (!c.enabled) {
      failureWhy = "a send was asked for on a disabled channel";
      failure = true;
      break;
    }
    if (c.handler == nullptr) {
      internal = true;
      break;
    }
    const std::uint32_t free = queueFree();
    std::uint8_t* area = free > ESP_FRAME_HEADER ? m_pReply.get() : nullptr;
    const std::uint32_t capacity = free > ESP_FRAME_HEADER ? free - ESP_FRAME_HEADER : 0;
    std::uint32_t length = 0;
    std::uint8_t flags = 0;
    result = c.handler->onPort(area, capacity, &length, nullptr, 0, &flags);
    if (hlib_failed(result)) {
      if ((result & 0xFFFFu) != 1) {
        failureWhy = "the channel refused to be polled for its output";
        failure = true;
        break;
      }
      // No room beside the frames of this burst: they go out now, and the
      // sender is polled again once the queue is empty.
      if (m_QueueCount > 0) {
        if (hlib_failed(flush())) {
          failureWhy = "the socket did not take the queued frames";
          failure = true;
          break;
        }
        if (m_QueueCount == 0) {
          continue;
        }
      }
      busy = true;
      break;
    }
    if (length > 0) {
      if (length > capacity || hlib_failed(queueFrame(c.tag, m_pReply.get(), length)) || !flushLongBurst()) {
        failureWhy = "a frame could not be queued or sent";
        result = length;
        failure = true;
        break;
      }
    }
    if ((flags & ESP_FLAG_MORE) == 0) {
      break;
    }
  }
  if (internal) {
    (void)dbgc_printf("ESP::writeRequest sendEvent Internal error\n");
    failConnection("a send was asked for on a channel without handler", tag, result);
    return ESP_E_CONNECTION;
  }
  if (failure) {
    failConnection(failureWhy, tag, result);
    return ESP_E_CONNECTION;
  }
  if (busy) {
    return ESP_BUSY;
  }
  return result;
}

}  // namespace ComControl
