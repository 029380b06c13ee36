#include "comctrl_ESP.h"

#include "comctrl_AbstractUnit.h"
#include "comctrl_test_util.h"
#include "vcom_TcpClientSocket.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace ComControl;

namespace {

// Byte arrays in and out instead of a connection.
class EspTestSocket : public IEspSocket {
public:
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override
  {
    const std::uint32_t n = std::min<std::uint32_t>({count, chunk, static_cast<std::uint32_t>(in.size() - pos)});
    std::memcpy(buffer, in.data() + pos, n);
    pos += n;
    *got = n;
    ++reads;
    return 0;
  }
  HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) override
  {
    const std::uint32_t n = std::min(count, space);
    out.insert(out.end(), data, data + n);
    *written = n;
    ++writes;
    return 0;
  }
  // Both runs in one call, as much of them as the room takes.
  HResult writeTwo(const std::uint8_t* first, std::uint32_t firstCount, const std::uint8_t* second,
                   std::uint32_t secondCount, std::uint32_t* written) override
  {
    const std::uint32_t a = std::min(firstCount, space);
    const std::uint32_t b = std::min(secondCount, space - a);
    out.insert(out.end(), first, first + a);
    out.insert(out.end(), second, second + b);
    *written = a + b;
    ++writes;
    runsPerWrite.push_back(secondCount > 0 ? 2 : 1);
    writeEnds.push_back(out.size());
    return 0;
  }
  std::uint32_t getSendSpace() override { return space; }
  void close() override { closed = true; }
  bool requestSendEvent() override
  {
    ++sendEventsAsked;
    return sendEvents;
  }

  ComCoreBytes in;
  std::size_t pos = 0;
  std::uint32_t chunk = 0xFFFFFFFF;
  ComCoreBytes out;
  std::uint32_t space = 100000;
  bool closed = false;
  int reads = 0;
  int writes = 0;
  std::vector<int> runsPerWrite;
  std::vector<std::size_t> writeEnds;  // bytes out after each writeTwo
  bool sendEvents = false;  // the socket offers a send event on request
  int sendEventsAsked = 0;
};

class EspTestHandler : public IPortObserver {
public:
  HResult onPort(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, const std::uint8_t* input,
                 std::uint32_t inputLength, std::uint8_t* flags) override
  {
    *length = 0;
    *flags = 0;
    if (input == nullptr) {
      ++polls;
      if (!pending.empty() && area != nullptr && capacity >= pending.size()) {
        std::memcpy(area, pending.data(), pending.size());
        *length = static_cast<std::uint32_t>(pending.size());
        pending.clear();
      }
      return 0;
    }
    if (hold) {
      *flags = ESP_FLAG_HOLD;
      return 0;
    }
    if (holdWhenNoRoom && !reply.empty() && (area == nullptr || capacity < reply.size())) {
      *flags = ESP_FLAG_HOLD;  // as a component does whose reply does not fit
      return 0;
    }
    received.emplace_back(input, input + inputLength);
    if (!reply.empty() && area != nullptr && capacity >= reply.size()) {
      std::memcpy(area, reply.data(), reply.size());
      *length = static_cast<std::uint32_t>(reply.size());
    }
    return 0;
  }
  std::vector<ComCoreBytes> received;
  ComCoreBytes reply;
  ComCoreBytes pending;
  bool hold = false;
  bool holdWhenNoRoom = false;
  int polls = 0;
};

ComCoreBytes espFrame(const char* tag, std::uint32_t n, std::uint8_t fill = 0x42)
{
  ComCoreBytes f(tag, tag + 4);
  f.push_back(static_cast<std::uint8_t>(n >> 24));
  f.push_back(static_cast<std::uint8_t>(n >> 16));
  f.push_back(static_cast<std::uint8_t>(n >> 8));
  f.push_back(static_cast<std::uint8_t>(n));
  f.insert(f.end(), n, fill);
  return f;
}

struct EspFixture : ::testing::Test {
  static constexpr std::uint32_t kSize = 64;
  EspFixture() : esp(2, kSize)
  {
    (void)esp.attach(&socket);
    EXPECT_EQ(esp.setChannel(0, "EEVT", &handler), 0u);
    EXPECT_EQ(esp.enableChannel(0), 0u);
  }
  EspTestSocket socket;
  EspTestHandler handler;
  ESP esp;
};

}  // namespace

TEST_F(EspFixture, FrameOfBufferSizeIsAcceptedAndOneMoreCloses)
{
  socket.in = espFrame("EEVT", kSize);
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 1u);
  EXPECT_EQ(handler.received[0].size(), kSize);
  EXPECT_FALSE(socket.closed);

  socket.in = espFrame("EEVT", kSize + 1);
  socket.pos = 0;
  EXPECT_EQ(esp.onReceived(), 0x80000000u);
  EXPECT_TRUE(socket.closed);
  EXPECT_EQ(handler.received.size(), 1u);
}

// A connection the multiplexer closes is closed with a line that says why
// and names the channel: a link that drops can be told from one the peer
// ended.
TEST(Esp, AConnectionClosedForAFaultSaysWhyAndNamesTheChannel)
{
  class Refusing : public IPortObserver {
  public:
    HResult onPort(std::uint8_t*, std::uint32_t, std::uint32_t* length, const std::uint8_t*, std::uint32_t,
                   std::uint8_t* flags) override
    {
      *length = 0;
      *flags = 0;
      return 0x80000003u;
    }
  };
  struct Case {
    const char* name;
    bool tooLong;
    bool poll;
    const char* expected;
  };
  const Case cases[] = {
      {"a frame longer than the buffer", true, false, "a frame is longer than the buffer (channel MMIX"},
      {"a frame the channel refuses", false, false, "the channel refused a frame (channel MMIX, 0x80000003)"},
      {"a poll the channel refuses", false, true,
       "the channel refused to be polled for its output (channel MMIX, 0x80000003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComCoreLogCapture log;
    EspTestSocket socket;
    Refusing handler;
    ESP esp(1, 64);
    (void)esp.attach(&socket);
    ASSERT_EQ(esp.setChannel(0, "MMIX", &handler), 0u);
    ASSERT_EQ(esp.enableChannel(0), 0u);
    if (c.poll) {
      EXPECT_EQ(esp.writeRequest("MMIX"), 0x80000000u);
    } else {
      socket.in = espFrame("MMIX", c.tooLong ? 65 : 4);
      EXPECT_EQ(esp.onReceived(), 0x80000000u);
    }
    EXPECT_TRUE(socket.closed);
    EXPECT_TRUE(log.contains(std::string("[W] ESP - connection closed: ") + c.expected)) << c.expected;
  }
}

TEST_F(EspFixture, ByteAtATimeIsDeliveredOnce)
{
  const ComCoreBytes frame = espFrame("EEVT", 20, 7);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    socket.in.push_back(frame[i]);  // the connection has one more byte
    ASSERT_EQ(esp.onReceived(), 0u);
    EXPECT_EQ(handler.received.size(), i + 1 == frame.size() ? 1u : 0u);
  }
  ASSERT_EQ(handler.received.size(), 1u);
  EXPECT_EQ(handler.received[0], ComCoreBytes(20, 7));
}

TEST_F(EspFixture, TwoFramesInOneReadAndUnregisteredTagDropped)
{
  socket.in = espFrame("EEVT", 3, 1);
  const ComCoreBytes stray = espFrame("XXXX", 5, 9);
  const ComCoreBytes second = espFrame("EEVT", 4, 2);
  socket.in.insert(socket.in.end(), stray.begin(), stray.end());
  socket.in.insert(socket.in.end(), second.begin(), second.end());
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 2u);
  EXPECT_EQ(handler.received[0], ComCoreBytes(3, 1));
  EXPECT_EQ(handler.received[1], ComCoreBytes(4, 2));
  EXPECT_FALSE(socket.closed);
}

// A read takes what the receive block has room for: the frames it brings are
// each delivered in order where they lie, a frame begun at its end is
// completed by a later read, and frames behind a held one wait with it.
TEST_F(EspFixture, FramesReadTogetherAreDeliveredInOrderAndTheBegunOneLater)
{
  const ComCoreBytes frames[] = {espFrame("EEVT", 5, 1), espFrame("EEVT", 0), espFrame("EEVT", 40, 3),
                                 espFrame("EEVT", 64, 4), espFrame("EEVT", 2, 5)};
  for (const ComCoreBytes& f : frames) socket.in.insert(socket.in.end(), f.begin(), f.end());
  // The first read ends inside the third frame's payload.
  socket.chunk = static_cast<std::uint32_t>(frames[0].size() + frames[1].size() + 20);
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 2u);
  EXPECT_EQ(handler.received[0], ComCoreBytes(5, 1));
  EXPECT_TRUE(handler.received[1].empty());
  // The rest arrives in reads of 50 bytes; the first frame of the block's
  // size is held until a send event.
  socket.chunk = 50;
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 3u);
  EXPECT_EQ(handler.received[2], ComCoreBytes(40, 3));
  handler.hold = true;
  while (socket.pos < socket.in.size() && esp.onReceived() == 0u) {
  }
  EXPECT_EQ(esp.onReceived(), 1u);
  handler.hold = false;
  EXPECT_EQ(esp.onSent(), 0u);
  while (socket.pos < socket.in.size()) ASSERT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 5u);
  EXPECT_EQ(handler.received[3], ComCoreBytes(64, 4));
  EXPECT_EQ(handler.received[4], ComCoreBytes(2, 5));
  EXPECT_FALSE(socket.closed);
}

TEST_F(EspFixture, DisabledChannelClosesConnection)
{
  EspTestHandler other;
  ASSERT_EQ(esp.setChannel(1, "MMIX", &other), 0u);  // registered, not enabled
  socket.in = espFrame("MMIX", 2);
  EXPECT_EQ(esp.onReceived(), 0x80000000u);
  EXPECT_TRUE(socket.closed);
}

TEST_F(EspFixture, ReplyIsFramedWithTheSameTag)
{
  handler.reply = {1, 2, 3};
  socket.in = espFrame("EEVT", 1);
  EXPECT_EQ(esp.onReceived(), 0u);
  EXPECT_EQ(socket.out, espFrame("EEVT", 3, 0).size() == 11 ? (ComCoreBytes{'E', 'E', 'V', 'T', 0, 0, 0, 3, 1, 2, 3})
                                                            : ComCoreBytes{});
}

TEST_F(EspFixture, HeldFrameIsDeliveredAgainBySent)
{
  handler.hold = true;
  socket.in = espFrame("EEVT", 2);
  EXPECT_EQ(esp.onReceived(), 1u);
  const int reads = socket.reads;
  EXPECT_EQ(esp.onReceived(), 1u);
  EXPECT_EQ(socket.reads, reads);  // nothing read while held
  handler.hold = false;
  EXPECT_EQ(esp.onSent(), 0u);
  EXPECT_EQ(handler.received.size(), 1u);
}

TEST_F(EspFixture, WriteRequestQueuesAndFlushes)
{
  EXPECT_EQ(esp.writeRequest("NONE"), 0u);
  EXPECT_EQ(handler.polls, 0);
  handler.pending = {9, 8};
  socket.space = 5;  // the socket takes a part now, the rest on onSent
  EXPECT_EQ(esp.writeRequest("EEVT"), 0u);
  EXPECT_EQ(socket.out.size(), 5u);
  socket.space = 100;
  EXPECT_EQ(esp.onSent(), 0u);
  EXPECT_EQ(socket.out, (ComCoreBytes{'E', 'E', 'V', 'T', 0, 0, 0, 2, 9, 8}));
}

TEST(Esp, SetBufferSizeGrowsForAnyLargerRequest)
{
  ESP esp(1, 100);
  EXPECT_EQ(esp.getBufferSize(), 100u);
  EXPECT_EQ(esp.setBufferSize(50), 0u);
  EXPECT_EQ(esp.getBufferSize(), 100u);
  EXPECT_EQ(esp.setBufferSize(0), 0u);
  // A request between S + 1 and S + 7 grows too (it used to be ignored).
  EXPECT_EQ(esp.setBufferSize(103), 0u);
  EXPECT_EQ(esp.getBufferSize(), 103u);
}

TEST(Esp, ResizeKeepsQueuedBytesAndPartialFrame)
{
  EspTestSocket socket;
  EspTestHandler handler;
  ESP esp(1, 16);
  (void)esp.attach(&socket);
  ASSERT_EQ(esp.setChannel(0, "DS_A", &handler), 0u);
  ASSERT_EQ(esp.enableChannel(0), 0u);
  socket.in = espFrame("DS_A", 10, 3);
  socket.chunk = 6;
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(esp.setBufferSize(4096), 0u);
  socket.chunk = 100;
  EXPECT_EQ(esp.onReceived(), 0u);
  ASSERT_EQ(handler.received.size(), 1u);
  EXPECT_EQ(handler.received[0], ComCoreBytes(10, 3));
}

TEST(Esp, ChannelTableArguments)
{
  ESP esp(1, 16);
  std::uint32_t index = 99;
  EXPECT_EQ(esp.setChannel(1, "EEVT", nullptr), 0x80000002u);
  EXPECT_EQ(esp.setChannel(0, nullptr, nullptr), 0x80000002u);
  EXPECT_EQ(esp.enableChannel(1), 0x80000002u);
  EXPECT_EQ(esp.findChannel("EEVT", &index), 0x80000004u);
  ASSERT_EQ(esp.setChannel(0, "EEVTxyz", nullptr), 0u);
  EXPECT_EQ(esp.findChannel("EEVT", &index), 0u);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(esp.findChannel("EEVT", nullptr), 0x80000002u);
  EXPECT_EQ(esp.onReceived(), 0x80000003u);
}

// The send queue is a ring: frames that wrap around its end, and a queue
// grown while it holds wrapped bytes, go out whole and in order.
TEST(Esp, SendQueueWrapsAndGrowsInOrder)
{
  EspTestSocket socket;
  EspTestHandler handler;
  ESP esp(1, 24);
  (void)esp.attach(&socket);
  ASSERT_EQ(esp.setChannel(0, "EEVT", &handler), 0u);
  ASSERT_EQ(esp.enableChannel(0), 0u);
  ComCoreBytes expected;
  std::uint8_t fill = 1;
  auto send = [&](std::uint32_t n) {
    handler.pending.assign(n, fill);
    ComCoreBytes frame = espFrame("EEVT", n, fill);
    expected.insert(expected.end(), frame.begin(), frame.end());
    ++fill;
    return esp.writeRequest("EEVT");
  };
  // 8 + 10 bytes queued, 7 leave: the next frame wraps around the end.
  socket.space = 7;
  ASSERT_EQ(send(10), 0u);
  socket.space = 0;
  ASSERT_EQ(send(5), 0u);  // 13 bytes: 11 + 13 = 24, up to the end of the ring and round it
  EXPECT_EQ(esp.getQueuedBytes(), 24u);
  ASSERT_EQ(esp.setBufferSize(64), 0u);  // grown while wrapped
  EXPECT_EQ(esp.getQueuedBytes(), 24u);
  ASSERT_EQ(send(20), 0u);
  socket.space = 5;
  for (int i = 0; i < 100 && esp.getQueuedBytes() > 0; ++i) {
    ASSERT_EQ(esp.onSent(), 0u);
  }
  EXPECT_EQ(esp.getQueuedBytes(), 0u);
  EXPECT_EQ(socket.out, expected);
}

// The replies to every frame taken in one go leave in one write, in order.
TEST_F(EspFixture, RepliesOfOneBurstLeaveInOneWrite)
{
  handler.reply = {7};
  for (std::uint8_t k = 1; k <= 3; ++k) {
    const ComCoreBytes f = espFrame("EEVT", 2, k);
    socket.in.insert(socket.in.end(), f.begin(), f.end());
  }
  EXPECT_EQ(esp.onReceived(), 0u);
  EXPECT_EQ(handler.received.size(), 3u);
  EXPECT_EQ(socket.writes, 1);
  ComCoreBytes expected;
  for (int k = 0; k < 3; ++k) {
    const ComCoreBytes one{'E', 'E', 'V', 'T', 0, 0, 0, 1, 7};
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(socket.out, expected);
  EXPECT_EQ(esp.getQueuedBytes(), 0u);
}

// A reply that finds no room beside the replies queued before it has them
// written first, then goes out itself: nothing is held back or lost.
TEST_F(EspFixture, ReplyWithoutRoomBesideQueuedFramesFlushesThemFirst)
{
  handler.reply = ComCoreBytes(kSize - 20, 5);  // two such frames do not fit in the queue
  handler.holdWhenNoRoom = true;
  const ComCoreBytes f = espFrame("EEVT", 1, 1);
  socket.in = f;
  socket.in.insert(socket.in.end(), f.begin(), f.end());
  EXPECT_EQ(esp.onReceived(), 0u);
  EXPECT_EQ(handler.received.size(), 2u);
  EXPECT_GE(socket.writes, 2);  // the queued frame first (the ring may split a write)
  EXPECT_EQ(socket.out.size(), 2u * (ESP_FRAME_HEADER + kSize - 20));
  EXPECT_FALSE(socket.closed);
}

// A burst whose bytes wrap round the end of the queue reaches the socket in
// one write of both runs; a socket that takes a few bytes at a time still
// gets every byte in order, the rest leaving on the send events.
TEST(Esp, WrappedBurstLeavesInOneWriteAndInOrderAFewBytesAtATime)
{
  struct Case {
    const char* name;
    std::uint32_t room;  // bytes the socket takes per write after the first burst
  };
  const Case cases[] = {{"all at once", 100000}, {"three bytes at a time", 3}, {"one byte at a time", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EspTestSocket socket;
    EspTestHandler handler;
    ESP esp(1, 40);
    (void)esp.attach(&socket);
    ASSERT_EQ(esp.setChannel(0, "EEVT", &handler), 0u);
    ASSERT_EQ(esp.enableChannel(0), 0u);
    ComCoreBytes expected;
    auto send = [&](std::uint32_t n, std::uint8_t fill) {
      handler.pending.assign(n, fill);
      const ComCoreBytes frame = espFrame("EEVT", n, fill);
      expected.insert(expected.end(), frame.begin(), frame.end());
      return esp.writeRequest("EEVT");
    };
    // 30 bytes leave, the queue's head moves to 30 of 40: the next burst of
    // 8 + 12 bytes wraps round the end.
    socket.space = 30;
    ASSERT_EQ(send(22, 1), 0u);
    ASSERT_EQ(esp.getQueuedBytes(), 0u);
    socket.writes = 0;
    socket.runsPerWrite.clear();
    socket.space = c.room;
    ASSERT_EQ(send(12, 2), 0u);
    ASSERT_GE(socket.writes, 1);
    if (c.room >= 20) {
      EXPECT_EQ(socket.writes, 1);
      EXPECT_EQ(socket.runsPerWrite[0], 2);  // both runs handed over together
    }
    for (int i = 0; i < 100 && esp.getQueuedBytes() > 0; ++i) {
      ASSERT_EQ(esp.onSent(), 0u);
    }
    EXPECT_EQ(esp.getQueuedBytes(), 0u);
    EXPECT_EQ(socket.out, expected);
    EXPECT_FALSE(socket.closed);
  }
}

// Send requests of several channels made one after another outside a
// receive or send event wait for the one send event asked for, and their
// frames then leave in one write and in the order requested. A reply burst
// in between takes them along; a socket without such an event gets each
// frame at once.
TEST(Esp, RequestsOutsideAnEventLeaveTogetherOnTheSendEvent)
{
  struct Case {
    const char* name;
    bool sendEvents;
    bool receiveFirst;  // a frame arrives before the send event
  };
  const Case cases[] = {{"send event", true, false}, {"reply burst first", true, true}, {"no send event", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EspTestSocket socket;
    socket.sendEvents = c.sendEvents;
    EspTestHandler handlers[3];
    const char* tags[3] = {"MMIX", "MSYS", "EEVT"};
    ESP esp(3, 64);
    (void)esp.attach(&socket);
    for (std::uint32_t i = 0; i < 3; ++i) {
      ASSERT_EQ(esp.setChannel(i, tags[i], &handlers[i]), 0u);
      ASSERT_EQ(esp.enableChannel(i), 0u);
    }
    ComCoreBytes expected;
    for (std::uint32_t i = 0; i < 3; ++i) {
      handlers[i].pending.assign(i + 2, static_cast<std::uint8_t>(i + 1));
      const ComCoreBytes frame = espFrame(tags[i], i + 2, static_cast<std::uint8_t>(i + 1));
      expected.insert(expected.end(), frame.begin(), frame.end());
      ASSERT_EQ(esp.writeRequest(tags[i]), 0u);
    }
    if (!c.sendEvents) {
      EXPECT_EQ(socket.writes, 3);
      EXPECT_EQ(socket.out, expected);
      continue;
    }
    EXPECT_EQ(socket.sendEventsAsked, 1);  // asked once for all three
    EXPECT_EQ(socket.writes, 0);
    EXPECT_EQ(esp.getQueuedBytes(), static_cast<std::uint32_t>(expected.size()));
    if (c.receiveFirst) {
      handlers[2].reply = {9};
      socket.in = espFrame("EEVT", 1, 5);
      ASSERT_EQ(esp.onReceived(), 0u);
      const ComCoreBytes reply{'E', 'E', 'V', 'T', 0, 0, 0, 1, 9};
      expected.insert(expected.end(), reply.begin(), reply.end());
    } else {
      ASSERT_EQ(esp.onSent(), 0u);
    }
    EXPECT_EQ(socket.writes, 1);
    EXPECT_EQ(socket.out, expected);
    EXPECT_EQ(esp.getQueuedBytes(), 0u);
    // The next request outside an event asks again.
    handlers[0].pending = {7};
    ASSERT_EQ(esp.writeRequest("MMIX"), 0u);
    EXPECT_EQ(socket.sendEventsAsked, 2);
  }
}

namespace {

// One end of a local stream socket pair under the multiplexer; the other end
// is read by a thread of the test, which counts what has arrived.
class EspPairSocket : public IEspSocket {
public:
  explicit EspPairSocket(int fd) : m_Fd(fd) {}
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override
  {
    const ssize_t n = ::recv(m_Fd, buffer, count, MSG_DONTWAIT);
    *got = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? 0x80000000u : 0;
  }
  HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) override
  {
    std::uint32_t done = 0;
    while (done < count) {
      const ssize_t n = ::send(m_Fd, data + done, count - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<std::uint32_t>(n);
    }
    *written = done;
    return done == count ? 0 : 0x80000000u;
  }
  std::uint32_t getSendSpace() override { return 1u << 20; }
  void close() override { ::shutdown(m_Fd, SHUT_RDWR); }

private:
  int m_Fd;
};

// Answers every frame with a reply of replySize bytes. At the frame numbered
// waitAt it waits (bounded) until the peer has read the replies to the
// frames before it, all but less than ESP::kBurstFlushBytes of them, and
// notes whether they came.
class EspWaitingHandler : public IPortObserver {
public:
  HResult onPort(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, const std::uint8_t* input,
                 std::uint32_t, std::uint8_t* flags) override
  {
    *length = 0;
    *flags = 0;
    if (input == nullptr) return 0;
    if (++frames == waitAt) {
      const std::uint64_t earlier = std::uint64_t{waitAt - 1} * (ESP_FRAME_HEADER + replySize) - ESP::kBurstFlushBytes;
      std::unique_lock<std::mutex> lock(*mutex);
      earlierArrived = arrived->wait_for(lock, std::chrono::seconds(30), [&] { return *peerBytes >= earlier; });
    }
    if (area == nullptr || capacity < replySize) return 0x80000001u;
    std::memset(area, frames & 0xFF, replySize);
    *length = replySize;
    return 0;
  }
  std::uint32_t replySize = 0;
  std::uint32_t waitAt = 0;
  std::uint32_t frames = 0;
  bool earlierArrived = false;
  std::mutex* mutex = nullptr;
  std::condition_variable* arrived = nullptr;
  const std::uint64_t* peerBytes = nullptr;
};

}  // namespace

// Requests bracketed by openBurst and closeBurst (a pass over every memory
// channel) leave in one write as the bracket closes, in the order
// requested, with no send event asked for or awaited; a bracket inside
// another leaves it to the outer one.
TEST(Esp, BracketedRequestsLeaveTogetherAsTheBracketCloses)
{
  EspTestSocket socket;
  socket.sendEvents = true;
  EspTestHandler handlers[3];
  const char* tags[3] = {"MMIX", "MSYS", "EEVT"};
  ESP esp(3, 64);
  (void)esp.attach(&socket);
  for (std::uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(esp.setChannel(i, tags[i], &handlers[i]), 0u);
    ASSERT_EQ(esp.enableChannel(i), 0u);
  }
  ComCoreBytes expected;
  esp.openBurst();
  for (std::uint32_t i = 0; i < 3; ++i) {
    handlers[i].pending.assign(i + 2, static_cast<std::uint8_t>(i + 1));
    const ComCoreBytes frame = espFrame(tags[i], i + 2, static_cast<std::uint8_t>(i + 1));
    expected.insert(expected.end(), frame.begin(), frame.end());
    esp.openBurst();
    ASSERT_EQ(esp.writeRequest(tags[i]), 0u);
    ASSERT_EQ(esp.closeBurst(), 0u);
  }
  EXPECT_EQ(socket.writes, 0);
  ASSERT_EQ(esp.closeBurst(), 0u);
  EXPECT_EQ(socket.sendEventsAsked, 0);
  EXPECT_EQ(socket.writes, 1);
  EXPECT_EQ(socket.out, expected);
  EXPECT_EQ(esp.getQueuedBytes(), 0u);
  // A bracket with nothing requested writes nothing; one closed too often
  // does nothing.
  esp.openBurst();
  ASSERT_EQ(esp.closeBurst(), 0u);
  ASSERT_EQ(esp.closeBurst(), 0u);
  EXPECT_EQ(socket.writes, 1);
}

// Inside a bracket, sendQueued hands what is queued to the socket at once,
// in one write; what is requested after it leaves as the bracket closes.
// With nothing queued it writes nothing.
TEST(Esp, SendQueuedInsideABracketWritesWhatIsQueuedAtOnce)
{
  EspTestSocket socket;
  socket.sendEvents = true;
  EspTestHandler handlers[2];
  const char* tags[2] = {"MMIX", "MSYS"};
  ESP esp(2, 64);
  (void)esp.attach(&socket);
  for (std::uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(esp.setChannel(i, tags[i], &handlers[i]), 0u);
    ASSERT_EQ(esp.enableChannel(i), 0u);
  }
  esp.openBurst();
  ASSERT_EQ(esp.sendQueued(), 0u);
  EXPECT_EQ(socket.writes, 0);
  handlers[0].pending.assign(3, 1);
  ASSERT_EQ(esp.writeRequest(tags[0]), 0u);
  EXPECT_EQ(socket.writes, 0);
  ASSERT_EQ(esp.sendQueued(), 0u);
  EXPECT_EQ(socket.writes, 1);
  EXPECT_EQ(socket.out, espFrame(tags[0], 3, 1));
  EXPECT_EQ(esp.getQueuedBytes(), 0u);
  handlers[1].pending.assign(2, 2);
  ASSERT_EQ(esp.writeRequest(tags[1]), 0u);
  EXPECT_EQ(socket.writes, 1);
  ASSERT_EQ(esp.closeBurst(), 0u);
  EXPECT_EQ(socket.writes, 2);
  ComCoreBytes expected = espFrame(tags[0], 3, 1);
  const ComCoreBytes second = espFrame(tags[1], 2, 2);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(socket.out, expected);
  EXPECT_EQ(socket.sendEventsAsked, 0);
}

// The replies of a long receive burst do not wait for its end: once enough
// are queued they reach the peer while the burst is still being answered.
// The handler of the last frame of the burst waits for the peer to have read
// the replies before it (all but what is queued since the last write); the
// bytes then arrive whole and in order.
TEST(Esp, RepliesOfALongBurstReachThePeerBeforeTheBurstEnds)
{
  int fds[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::mutex mutex;
  std::condition_variable arrived;
  std::uint64_t peerBytes = 0;
  ComCoreBytes peerReceived;
  const std::uint32_t replySize = 6000;
  const std::uint32_t frames = 12;  // the replies are several times ESP::kBurstFlushBytes
  ASSERT_GT(std::uint64_t{frames - 1} * replySize, 3ull * ESP::kBurstFlushBytes);
  std::thread peer([&] {
    std::uint8_t chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(fds[1], chunk, sizeof chunk, 0);
      if (n <= 0) return;
      std::lock_guard<std::mutex> lock(mutex);
      peerReceived.insert(peerReceived.end(), chunk, chunk + n);
      peerBytes += static_cast<std::uint64_t>(n);
      arrived.notify_all();
    }
  });
  {
    EspPairSocket socket(fds[0]);
    EspWaitingHandler handler;
    handler.replySize = replySize;
    handler.waitAt = frames;
    handler.mutex = &mutex;
    handler.arrived = &arrived;
    handler.peerBytes = &peerBytes;
    ESP esp(1, 256 * 1024);
    (void)esp.attach(&socket);
    ASSERT_EQ(esp.setChannel(0, "MMIX", &handler), 0u);
    ASSERT_EQ(esp.enableChannel(0), 0u);
    // The whole burst waits at the multiplexer's end before it reads.
    ComCoreBytes burst;
    for (std::uint32_t k = 0; k < frames; ++k) {
      const ComCoreBytes f = espFrame("MMIX", 3, static_cast<std::uint8_t>(k));
      burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_EQ(::send(fds[1], burst.data(), burst.size(), MSG_NOSIGNAL), static_cast<ssize_t>(burst.size()));
    EXPECT_EQ(esp.onReceived(), 0u);
    EXPECT_EQ(handler.frames, frames);  // one burst took them all
    EXPECT_TRUE(handler.earlierArrived);
    EXPECT_EQ(esp.getQueuedBytes(), 0u);
    ::shutdown(fds[0], SHUT_WR);
  }
  peer.join();
  ::close(fds[0]);
  ::close(fds[1]);
  ComCoreBytes expected;
  for (std::uint32_t k = 1; k <= frames; ++k) {
    const ComCoreBytes f = espFrame("MMIX", replySize, static_cast<std::uint8_t>(k));
    expected.insert(expected.end(), f.begin(), f.end());
  }
  EXPECT_EQ(peerReceived, expected);
}

namespace {

// Answers frames whose first byte is 'O' with a long reply that opens an
// exchange (flagged as such when flagOpening), and any other with a short one.
class EspExchangeHandler : public IPortObserver {
public:
  static constexpr std::uint32_t kLong = ESP::kBurstFlushBytes + 4000;
  static constexpr std::uint32_t kShort = 12;
  HResult onPort(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, const std::uint8_t* input,
                 std::uint32_t inputLength, std::uint8_t* flags) override
  {
    *length = 0;
    *flags = 0;
    if (input == nullptr || inputLength == 0) return 0;
    const bool opening = input[0] == 'O';
    const std::uint32_t n = opening ? kLong : kShort;
    if (area == nullptr || capacity < n) return 0x80000001u;
    std::memset(area, input[0], n);
    *length = n;
    if (opening && flagOpening) *flags |= ESP_FLAG_OPENS_EXCHANGE;
    return 0;
  }
  bool flagOpening = true;
};

}  // namespace

// In a long burst, a reply that opens an exchange waits in the queue for the
// reply to the next frame, which closes it: no write to the socket ends
// between the two, and the bytes go out in order. Unflagged, the long reply
// goes to the socket on its own.
TEST(Esp, AReplyOpeningAnExchangeLeavesWithTheReplyThatClosesIt)
{
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged ? "flagged" : "not flagged");
    EspTestSocket socket;
    socket.space = 1u << 20;
    EspExchangeHandler handler;
    handler.flagOpening = flagged;
    ESP esp(1, 256 * 1024);
    (void)esp.attach(&socket);
    ASSERT_EQ(esp.setChannel(0, "MMIX", &handler), 0u);
    ASSERT_EQ(esp.enableChannel(0), 0u);
    const char kinds[] = {'S', 'O', 'C', 'S', 'S', 'O', 'C', 'O', 'C', 'S'};
    ComCoreBytes expected;
    std::vector<std::size_t> openingEnds;  // where a long reply ends in the bytes out
    for (const char kind : kinds) {
      const ComCoreBytes f = espFrame("MMIX", 3, static_cast<std::uint8_t>(kind));
      socket.in.insert(socket.in.end(), f.begin(), f.end());
      const ComCoreBytes reply = espFrame("MMIX", kind == 'O' ? EspExchangeHandler::kLong : EspExchangeHandler::kShort,
                                         static_cast<std::uint8_t>(kind));
      expected.insert(expected.end(), reply.begin(), reply.end());
      if (kind == 'O') openingEnds.push_back(expected.size());
    }
    EXPECT_EQ(esp.onReceived(), 0u);
    EXPECT_EQ(socket.out, expected);
    EXPECT_GE(socket.writes, 3);  // the burst did not wait for its end
    for (const std::size_t end : openingEnds) {
      const bool alone = std::find(socket.writeEnds.begin(), socket.writeEnds.end(), end) != socket.writeEnds.end();
      EXPECT_EQ(!flagged, alone) << "long reply ending at " << end;
    }
  }
}

namespace {

// The multiplexer over a real connection, counting the bytes it took.
class EspCountingSocket : public IEspSocket {
public:
  explicit EspCountingSocket(VCOM::IVCom* socket) : m_Inner(socket) {}
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override
  {
    const HResult r = m_Inner.read(buffer, count, got);
    if (*got > 0) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        taken += *got;
      }
      changed.notify_all();
    }
    return r;
  }
  HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) override
  {
    return m_Inner.write(data, count, written);
  }
  std::uint32_t getSendSpace() override { return m_Inner.getSendSpace(); }
  void close() override { m_Inner.close(); }

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t taken = 0;  // guarded by mutex

private:
  EspVComSocket m_Inner;
};

// The owner's side of the connection: its wake-up and its callbacks, which
// hand received bytes to the multiplexer.
class EspConnectionOwner : public VCOM::IVComWakeupFunction, public VCOM::IVComCallback {
public:
  void wakeup(int, VCOM::IVCom*) override
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Woken = true;
    }
    m_Changed.notify_all();
  }
  void waitBriefly()
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_Woken; });
    m_Woken = false;
  }
  void onConnected(int, int) override { connected = true; }
  void onConnectionFailed(int, int, int) override { failed = true; }
  void onDisconnected(int, int) override { failed = true; }
  void onAccepted(int, int, int) override {}
  void onReceived(int, int) override
  {
    if (esp != nullptr && hlib_failed(esp->onReceived())) failed = true;
  }
  void onSent(int, int) override {}
  void onCommunicationFailed(int, int, bool) override { failed = true; }

  ESP* esp = nullptr;
  bool connected = false;
  bool failed = false;

private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_Woken = false;
};

}  // namespace

// Frames sent in pieces of every size through a real connection: headers
// and payloads split over several reads, several frames in one read, frames
// larger than a read. The unit reads the connection straight into its frame
// buffer and the queue behind it; every frame is delivered whole, once and
// in order.
TEST(Esp, FramesSentInPiecesOfEverySizeArriveWholeThroughAConnection)
{
  ASSERT_EQ(vsock_startup(), VSOCK_OK);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);

  const std::uint32_t sizes[] = {1, 7, 8, 9, 100, 4095, 4096, 70000, 200000, 3, 65536, 1, 12};
  std::vector<ComCoreBytes> payloads;
  ComCoreBytes stream;
  for (std::size_t k = 0; k < sizeof sizes / sizeof sizes[0]; ++k) {
    ComCoreBytes frame = espFrame("MMIX", sizes[k]);
    for (std::uint32_t i = 0; i < sizes[k]; ++i) {
      frame[ESP_FRAME_HEADER + i] = static_cast<std::uint8_t>((k * 31 + i * 7 + i / 251) & 0xFF);
    }
    payloads.emplace_back(frame.begin() + ESP_FRAME_HEADER, frame.end());
    stream.insert(stream.end(), frame.begin(), frame.end());
  }

  {
    EspConnectionOwner owner;
    VCOM::VComTcpClientSocket client;
    ASSERT_EQ(client.initialize(1, &owner), 0u);
    VCOM::VComSocketAddress loopback;
    ASSERT_EQ(loopback.setAddress(4, "127.0.0.1"), 0u);
    const HResult c = client.connect(VCOM::VComSocketAddress(), loopback, ntohs(at.sin_port));
    ASSERT_TRUE(c == 0 || c == VCOM::VCOM_STARTED) << std::hex << c;
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EspCountingSocket counting(&client);
    EspTestHandler handler;
    ESP esp(1, 256 * 1024);
    (void)esp.attach(&counting);
    ASSERT_EQ(esp.setChannel(0, "MMIX", &handler), 0u);
    ASSERT_EQ(esp.enableChannel(0), 0u);
    owner.esp = &esp;

    // The peer writes small pieces one at a time (each read before the
    // next is written), then large ones back to back, then the last bytes
    // one at a time.
    std::atomic<bool> peerFailed{false};
    std::thread writer([&] {
      const std::size_t smallPieces[] = {1, 3, 5, 8, 2, 13, 4, 9, 1, 1, 6};
      const std::size_t largePieces[] = {4103, 65541, 100003, 7, 131072};
      std::size_t sent = 0;
      std::size_t turn = 0;
      const auto writeWaiting = [&](std::size_t n, bool waitTaken) {
        n = std::min(n, stream.size() - sent);
        if (::send(peer, stream.data() + sent, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) {
          peerFailed = true;
          return false;
        }
        sent += n;
        if (waitTaken) {
          std::unique_lock<std::mutex> lock(counting.mutex);
          if (!counting.changed.wait_for(lock, std::chrono::seconds(20), [&] { return counting.taken >= sent; })) {
            peerFailed = true;
            return false;
          }
        }
        return true;
      };
      while (sent < 400 && writeWaiting(smallPieces[turn++ % 11], true)) {
      }
      turn = 0;
      while (sent + 60 < stream.size() && writeWaiting(largePieces[turn++ % 5], false)) {
      }
      while (sent < stream.size() && writeWaiting(1, true)) {
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !owner.failed && !peerFailed &&
           handler.received.size() < payloads.size()) {
      (void)client.processEvents(&owner);
      owner.waitBriefly();
    }
    writer.join();
    EXPECT_FALSE(owner.failed);
    EXPECT_FALSE(peerFailed.load());
    ASSERT_EQ(handler.received.size(), payloads.size());
    for (std::size_t k = 0; k < payloads.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(handler.received[k] == payloads[k]);
    }
    (void)client.terminate();
    ::close(peer);
  }
  ::close(listener);
  vsock_cleanup();
}
