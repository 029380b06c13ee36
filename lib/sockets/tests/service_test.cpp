#include "vsock.h"

#include "os_support.h"

#include "socket_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using sockettest::Event;
using sockettest::EventLog;
using sockettest::loopback;
using sockettest::openSocket;
using sockettest::SocketCloser;

namespace {

class VSockServiceTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    ASSERT_EQ(vsock_getState(), VSOCK_STATE_RUNNING);
    EventLog::instance().clear();
  }
  // The service is process-wide: each test stops the worker it started.
  void TearDown() override { vsock_cleanup(); }
};

// A listener on 127.0.0.1 with a free port, a connected client and the
// accepted connection.
struct TcpPair {
  int listener = -1;
  int client = -1;
  int accepted = -1;
  std::uint16_t port = 0;
  VSockSocketAddress peer;
};

void openTcpPair(SocketCloser* closer, TcpPair* pair)
{
  pair->listener = closer->keep(openSocket(VSOCK_KIND_TCP_LISTENER, loopback(0)));
  ASSERT_GE(pair->listener, 0);
  VSockSocketAddress local;
  ASSERT_EQ(vsock_getLocalAddress(pair->listener, &local), VSOCK_OK);
  pair->port = local.port;
  ASSERT_NE(pair->port, 0);

  ASSERT_EQ(vsock_accept(pair->listener, &pair->peer, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  pair->client = closer->keep(openSocket(VSOCK_KIND_TCP_CLIENT, loopback(0)));
  ASSERT_GE(pair->client, 0);
  const VSockSocketAddress remote = loopback(pair->port);
  const VSockResult connected = vsock_connect(pair->client, &remote, VSOCK_WAIT_FOREVER);
  ASSERT_TRUE(connected == VSOCK_OK || connected == VSOCK_E_PENDING) << std::hex << connected;
  Event e{};
  if (connected == VSOCK_E_PENDING) {
    ASSERT_TRUE(EventLog::instance().waitFor(pair->client, VSOCK_EVENT_CONNECT, &e));
    ASSERT_EQ(e.value, VSOCK_OK);
  }
  ASSERT_TRUE(EventLog::instance().waitFor(pair->listener, VSOCK_EVENT_ACCEPT, &e));
  ASSERT_GE(e.value, 0);
  pair->accepted = closer->keep(e.value);
}

TEST_F(VSockServiceTest, OpenRefusesBadArguments)
{
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_UDP;
  request.local = loopback(0);
  VSockOptions options = sockettest::logOptions();

  struct Row {
    const char* name;
    VSockCreateRequest request;
    VSockOptions options;
  };
  std::vector<Row> rows;
  rows.push_back({"no callback flag", request, options});
  rows.back().options.flags = 0;
  rows.push_back({"no callback", request, options});
  rows.back().options.callback = nullptr;
  rows.push_back({"unknown kind", request, options});
  rows.back().request.kind = 3;
  rows.push_back({"unknown family", request, options});
  rows.back().request.local.ip.family = 5;
  rows.push_back({"UDP over IPv6", request, options});
  rows.back().request.local.ip.family = 6;
  rows.push_back({"listener over IPv6", request, options});
  rows.back().request.kind = VSOCK_KIND_TCP_LISTENER;
  rows.back().request.local.ip.family = 6;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(vsock_open(&row.request, &row.options), VSOCK_E_PARAM);
  }
  EXPECT_EQ(vsock_open(nullptr, &options), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_open(&request, nullptr), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_isOpen(64), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_isOpen(-1), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_close(70), VSOCK_E_PARAM);
}

TEST_F(VSockServiceTest, TcpExchangeThroughCallbacks)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  EXPECT_EQ(pair.peer.ip.family, 4);
  EXPECT_EQ(pair.peer.ip.address[0], 127);
  EXPECT_NE(pair.peer.port, 0);

  std::vector<unsigned char> out(100);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<unsigned char>(i * 7);
  }
  std::vector<unsigned char> in(200);
  ASSERT_EQ(vsock_receive(pair.accepted, in.data(), static_cast<std::uint32_t>(in.size()), VSOCK_WAIT_FOREVER),
            VSOCK_E_PENDING);
  ASSERT_EQ(vsock_send(pair.client, out.data(), 100, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);

  Event e{};
  ASSERT_TRUE(EventLog::instance().waitFor(pair.client, VSOCK_EVENT_SEND, &e));
  EXPECT_EQ(e.value, 100);
  ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  ASSERT_EQ(e.value, 100);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));

  // The peer closes: a pending receive completes with 0.
  ASSERT_EQ(vsock_receive(pair.accepted, in.data(), static_cast<std::uint32_t>(in.size()), VSOCK_WAIT_FOREVER),
            VSOCK_E_PENDING);
  ASSERT_EQ(vsock_close(pair.client), VSOCK_OK);
  ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  EXPECT_EQ(e.value, 0);
  EXPECT_EQ(vsock_isOpen(pair.client), VSOCK_E_CLOSED);
}

TEST_F(VSockServiceTest, CloseCompletesPendingOperationsInsideTheCall)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  unsigned char buffer[16];
  ASSERT_EQ(vsock_receive(pair.client, buffer, sizeof(buffer), VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_EQ(vsock_close(pair.client), VSOCK_OK);
  Event e{};
  ASSERT_TRUE(EventLog::instance().take(pair.client, VSOCK_EVENT_RECEIVE, &e));  // no waiting
  EXPECT_EQ(e.value, VSOCK_E_CLOSED);

  // A listener with an open accepted connection is not closed.
  EXPECT_EQ(vsock_close(pair.listener), VSOCK_E_OBJ);
  EXPECT_EQ(vsock_isOpen(pair.listener), VSOCK_OK);
  ASSERT_EQ(vsock_close(pair.accepted), VSOCK_OK);
  EXPECT_EQ(vsock_close(pair.listener), VSOCK_OK);
}

TEST_F(VSockServiceTest, SendThatWouldBlockCompletesWhenTheSocketDrains)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  // Far more than the socket buffers hold: the rest goes out from the worker.
  const std::uint32_t total = 16u * 1024u * 1024u;
  std::vector<unsigned char> out(total);
  for (std::uint32_t i = 0; i < total; ++i) {
    out[i] = static_cast<unsigned char>(i % 251);
  }
  ASSERT_EQ(vsock_send(pair.client, out.data(), total, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  // A second send while one is pending is not started.
  unsigned char other[4] = {};
  EXPECT_EQ(vsock_send(pair.client, other, sizeof(other), VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);

  std::vector<unsigned char> in(total);
  std::uint32_t received = 0;
  Event e{};
  while (received < total) {
    ASSERT_EQ(vsock_receive(pair.accepted, in.data() + received, total - received, VSOCK_WAIT_FOREVER),
              VSOCK_E_PENDING);
    ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
    ASSERT_GT(e.value, 0);
    received += static_cast<std::uint32_t>(e.value);
  }
  ASSERT_TRUE(EventLog::instance().waitFor(pair.client, VSOCK_EVENT_SEND, &e));
  EXPECT_EQ(e.value, static_cast<int>(total));
  EXPECT_TRUE(out == in);
}

TEST_F(VSockServiceTest, ConnectToAClosedPortFails)
{
  SocketCloser closer;
  const int client = closer.keep(openSocket(VSOCK_KIND_TCP_CLIENT, loopback(0)));
  ASSERT_GE(client, 0);
  const VSockSocketAddress remote = loopback(sockettest::freePort(SOCK_STREAM));  // no TCP listener there
  const VSockResult r = vsock_connect(client, &remote, VSOCK_WAIT_FOREVER);
  if (r == VSOCK_E_PENDING) {
    Event e{};
    ASSERT_TRUE(EventLog::instance().waitFor(client, VSOCK_EVENT_CONNECT, &e));
    EXPECT_EQ(e.value, VSOCK_E_OBJ);
  } else {
    EXPECT_EQ(r, VSOCK_E_OBJ);
  }
}

TEST_F(VSockServiceTest, AcceptTimeLimitIsLookedAtOnRepeat)
{
  SocketCloser closer;
  const int listener = closer.keep(openSocket(VSOCK_KIND_TCP_LISTENER, loopback(0)));
  ASSERT_GE(listener, 0);
  VSockSocketAddress peer;
  ASSERT_EQ(vsock_accept(listener, &peer, VSOCK_NO_WAIT), VSOCK_E_PENDING);
  VSockSocketAddress otherTag;
  EXPECT_EQ(vsock_accept(listener, &otherTag, VSOCK_NO_WAIT), VSOCK_E_PENDING);
  EXPECT_EQ(vsock_accept(listener, &peer, VSOCK_NO_WAIT), VSOCK_E_TIMEOUT);
  // Given up: a new accept starts.
  EXPECT_EQ(vsock_accept(listener, &peer, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  EXPECT_EQ(vsock_accept(listener, &peer, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
}

TEST_F(VSockServiceTest, ListenerBindsItsPortExclusively)
{
  SocketCloser closer;
  const int listener = closer.keep(openSocket(VSOCK_KIND_TCP_LISTENER, loopback(0)));
  ASSERT_GE(listener, 0);
  VSockSocketAddress local;
  ASSERT_EQ(vsock_getLocalAddress(listener, &local), VSOCK_OK);

  // Another socket that asks for every kind of sharing still cannot bind.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const int one = 1;
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)), 0);
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one)), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(local.port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ::close(fd);

  // Nor a second listener of the service.
  EXPECT_EQ(openSocket(VSOCK_KIND_TCP_LISTENER, local), VSOCK_E_OBJ);

  // And the service does not join a port that another process's socket
  // offers for sharing.
  const int foreign = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(foreign, 0);
  ASSERT_EQ(::setsockopt(foreign, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)), 0);
  ASSERT_EQ(::setsockopt(foreign, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one)), 0);
  a.sin_port = 0;
  ASSERT_EQ(::bind(foreign, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(::listen(foreign, 1), 0);
  socklen_t length = sizeof(a);
  ASSERT_EQ(::getsockname(foreign, reinterpret_cast<sockaddr*>(&a), &length), 0);
  EXPECT_EQ(openSocket(VSOCK_KIND_TCP_LISTENER, loopback(ntohs(a.sin_port))), VSOCK_E_OBJ);
  ::close(foreign);
}

// Connections wait in the listener's queue, handshake done, until the owner
// takes them: a burst of them is queued whole. With a queue of one the
// kernel drops the next client's handshake, and its connect waits for its
// retransmission (a second, then three, seven, ...) whatever the owner does.
TEST_F(VSockServiceTest, AListenersQueueHoldsABurstOfConnections)
{
  SocketCloser closer;
  const int listener = closer.keep(openSocket(VSOCK_KIND_TCP_LISTENER, loopback(0)));
  ASSERT_GE(listener, 0);
  VSockSocketAddress local;
  ASSERT_EQ(vsock_getLocalAddress(listener, &local), VSOCK_OK);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(local.port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  // No accept is armed: every client waits in the queue.
  constexpr int kBurst = 64;
  std::vector<int> clients;
  for (int i = 0; i < kBurst; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    clients.push_back(fd);
    const int r = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    ASSERT_TRUE(r == 0 || errno == EINPROGRESS) << std::strerror(errno);
  }
  // Each handshake ends at once on loopback; the bound is for a busy
  // machine (and shorter than the third retransmission of a dropped one).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int connected = 0;
  for (const int fd : clients) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLOUT, 0};
    int error = -1;
    socklen_t length = sizeof(error);
    if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      ++connected;
    }
  }
  for (const int fd : clients) {
    ::close(fd);
  }
  EXPECT_EQ(connected, kBurst);
}

TEST_F(VSockServiceTest, UdpDatagramsAreQueuedAndTakenInOrder)
{
  SocketCloser closer;
  const std::uint16_t receiverPort = sockettest::freeUdpPort();
  const std::uint16_t senderPort = sockettest::freeUdpPort();
  ASSERT_NE(receiverPort, 0);
  const int receiver = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(receiverPort)));
  const int sender = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(senderPort)));
  ASSERT_GE(receiver, 0);
  ASSERT_GE(sender, 0);

  unsigned char buffer[4096];
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), VSOCK_E_NODATA);

  const VSockSocketAddress to = loopback(receiverPort);
  const unsigned char three[3] = {1, 2, 3};
  ASSERT_EQ(vsock_sendTo(sender, three, 3, &to, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  Event e{};
  ASSERT_TRUE(EventLog::instance().waitFor(sender, VSOCK_EVENT_UDP_SEND, &e));
  EXPECT_EQ(e.value, 3);
  ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
  EXPECT_EQ(e.value, 3);

  // Larger than the caller's buffer: VSOCK_E_BUFFER, and it stays queued.
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, 2, nullptr), VSOCK_E_BUFFER);
  VSockSocketAddress source;
  ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), &source), 3);
  EXPECT_EQ(std::memcmp(buffer, three, 3), 0);
  EXPECT_EQ(source.port, senderPort);
  EXPECT_EQ(source.ip.family, 4);
  EXPECT_EQ(source.ip.address[0], 127);
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), VSOCK_E_NODATA);

  // A 1500-byte datagram into a 1000-byte buffer.
  std::vector<unsigned char> big(1500, 0x5A);
  ASSERT_EQ(vsock_sendTo(sender, big.data(), 1500, &to, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
  EXPECT_EQ(e.value, 1500);
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, 1000, nullptr), VSOCK_E_BUFFER);
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, 1500, nullptr), 1500);
  EXPECT_EQ(buffer[1499], 0x5A);

  // Sent at once from the calling thread: the count comes back, no
  // completion follows (the one of the send before is taken first), and the
  // datagram arrives as any other.
  ASSERT_TRUE(EventLog::instance().waitFor(sender, VSOCK_EVENT_UDP_SEND, &e));
  const unsigned char two[2] = {7, 8};
  EXPECT_EQ(vsock_sendToNow(sender, two, 2, nullptr), VSOCK_E_PARAM);
  ASSERT_EQ(vsock_sendToNow(sender, two, 2, &to), 2);
  ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
  EXPECT_EQ(e.value, 2);
  ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), 2);
  EXPECT_EQ(buffer[1], 8);
  EXPECT_FALSE(EventLog::instance().take(sender, VSOCK_EVENT_UDP_SEND, &e));

  // Operations of the wrong kind of socket.
  EXPECT_EQ(vsock_send(receiver, three, 3, VSOCK_WAIT_FOREVER), VSOCK_E_OBJ);
  EXPECT_EQ(vsock_accept(receiver, &source, VSOCK_WAIT_FOREVER), VSOCK_E_OBJ);
}

// The worker sleeps while nothing is pending: a datagram sent from outside
// the service (no operation of it writes the wake-up pipe) must still wake
// it through the socket itself, every time.
TEST_F(VSockServiceTest, DatagramFromOutsideWakesTheSleepingWorker)
{
  SocketCloser closer;
  const std::uint16_t receiverPort = sockettest::freeUdpPort();
  ASSERT_NE(receiverPort, 0);
  const int receiver = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(receiverPort)));
  ASSERT_GE(receiver, 0);
  const int plain = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(plain, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(receiverPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  unsigned char buffer[64];
  for (unsigned char round = 1; round <= 3; ++round) {
    SCOPED_TRACE(static_cast<int>(round));
    const unsigned char datagram[2] = {round, 0x42};
    ASSERT_EQ(::sendto(plain, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 2);
    Event e{};
    ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
    EXPECT_EQ(e.value, 2);
    ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof buffer, nullptr), 2);
    EXPECT_EQ(buffer[0], round);
  }
  ::close(plain);
}

// A receive armed again after every completion, while the worker sleeps,
// completes each time bytes come (sent here without the worker); bytes that
// come while none is armed wait for the next one; after a close the
// descriptor's next owner gets its own completions only.
TEST_F(VSockServiceTest, ReceivesArmedWhileTheWorkerSleepsCompleteEveryTime)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  unsigned char in[64];
  for (unsigned char round = 1; round <= 20; ++round) {
    SCOPED_TRACE(static_cast<int>(round));
    ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
    const unsigned char out[3] = {round, 0x5A, static_cast<unsigned char>(round * 3)};
    ASSERT_EQ(vsock_sendNow(pair.client, out, sizeof out), 3);
    Event e{};
    ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
    ASSERT_EQ(e.value, 3);
    EXPECT_EQ(in[0], round);
    EXPECT_EQ(in[2], static_cast<unsigned char>(round * 3));
  }

  // Bytes that come while no receive is armed wait for the next one.
  const unsigned char early[2] = {0xE1, 0xE2};
  ASSERT_EQ(vsock_sendNow(pair.client, early, sizeof early), 2);
  Event e{};
  ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  ASSERT_EQ(e.value, 2);
  EXPECT_EQ(in[0], 0xE1);

  // A connection closed with its receive armed; the next pair takes over
  // its records and descriptors. Only the new connection's receive
  // completes, once, with the new bytes.
  ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_EQ(vsock_close(pair.accepted), VSOCK_OK);
  ASSERT_TRUE(EventLog::instance().take(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  EXPECT_EQ(e.value, VSOCK_E_CLOSED);
  ASSERT_EQ(vsock_close(pair.client), VSOCK_OK);
  ASSERT_EQ(vsock_close(pair.listener), VSOCK_OK);
  EventLog::instance().clear();
  TcpPair next;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &next));
  unsigned char got[64] = {};
  ASSERT_EQ(vsock_receive(next.accepted, got, sizeof got, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  const unsigned char fresh[4] = {1, 2, 3, 4};
  ASSERT_EQ(vsock_sendNow(next.client, fresh, sizeof fresh), 4);
  ASSERT_TRUE(EventLog::instance().waitFor(next.accepted, VSOCK_EVENT_RECEIVE, &e));
  EXPECT_EQ(e.value, 4);
  EXPECT_EQ(got[3], 4);
  EXPECT_FALSE(EventLog::instance().take(next.accepted, VSOCK_EVENT_RECEIVE, &e));
}

// A connection stays watched for incoming bytes between receives: a receive
// armed again after a completion is taken up without waking the worker (a
// wake-up per received message is what an idle link would otherwise pay),
// and bytes that came while none was armed still reach the next one.
TEST_F(VSockServiceTest, AReceiveArmedAgainNeedsNoWakeUpOfTheWorker)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  unsigned char in[64];
  for (unsigned char round = 1; round <= 20; ++round) {
    SCOPED_TRACE(static_cast<int>(round));
    const std::uint64_t wakesBefore = vsock_workerWakeCount();
    ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
    if (round > 1) {
      EXPECT_EQ(vsock_workerWakeCount(), wakesBefore);
    }
    const unsigned char out[2] = {round, 0xA5};
    ASSERT_EQ(vsock_sendNow(pair.client, out, sizeof out), 2);
    Event e{};
    ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
    ASSERT_EQ(e.value, 2);
    EXPECT_EQ(in[0], round);
  }
  // Bytes with no receive armed, then a receive: it completes with them.
  const unsigned char early[3] = {7, 8, 9};
  ASSERT_EQ(vsock_sendNow(pair.client, early, sizeof early), 3);
  ASSERT_EQ(vsock_sendNow(pair.accepted, early, 1), 1);  // a round trip: the early bytes have arrived
  unsigned char echo[4];
  ASSERT_EQ(vsock_receive(pair.client, echo, sizeof echo, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  Event e{};
  ASSERT_TRUE(EventLog::instance().waitFor(pair.client, VSOCK_EVENT_RECEIVE, &e));
  ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  ASSERT_EQ(e.value, 3);
  EXPECT_EQ(in[2], 9);
}

// Sends of the calling thread run without the service's lock; a close made
// meanwhile by another thread waits for the send under way: the sender is
// then told the socket is closed, and a socket of the system that takes the
// freed descriptor number gets none of its bytes.
TEST_F(VSockServiceTest, ASocketClosedWhileAnotherThreadSendsPassesNoBytesOn)
{
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  const int client = pair.client;
  std::atomic<VSockResult> last{0};
  std::thread sender([client, &last] {
    unsigned char head[2] = {'O', 'L'};
    unsigned char tail[1] = {'D'};
    const VSockBuffer runs[2] = {{head, 2}, {tail, 1}};
    VSockResult n = 0;
    do {
      n = vsock_sendNowGather(client, runs, 2);
    } while (n >= 0);
    last.store(n);
  });
  unsigned char in[256];
  Event e{};
  ASSERT_EQ(vsock_receive(pair.accepted, in, sizeof in, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_TRUE(EventLog::instance().waitFor(pair.accepted, VSOCK_EVENT_RECEIVE, &e));
  ASSERT_GT(e.value, 0);  // sends are under way
  ASSERT_EQ(vsock_close(pair.client), VSOCK_OK);
  int successor[2] = {-1, -1};  // the lowest free numbers: the closed descriptor's among them
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, successor), 0);
  sender.join();
  EXPECT_EQ(last.load(), VSOCK_E_CLOSED);
  char stray[8];
  EXPECT_LT(::recv(successor[0], stray, sizeof stray, MSG_DONTWAIT), 0);
  EXPECT_LT(::recv(successor[1], stray, sizeof stray, MSG_DONTWAIT), 0);
  ::close(successor[0]);
  ::close(successor[1]);
}

TEST_F(VSockServiceTest, FullDatagramQueueLosesTheDatagram)
{
  SocketCloser closer;
  const std::uint16_t receiverPort = sockettest::freeUdpPort();
  const int receiver = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(receiverPort)));
  const int sender = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(sockettest::freeUdpPort())));
  ASSERT_GE(receiver, 0);
  ASSERT_GE(sender, 0);
  // 2048 bytes take 8 + 512 words: three fit in the 2047 usable words.
  std::vector<unsigned char> datagram(2048);
  const VSockSocketAddress to = loopback(receiverPort);
  Event e{};
  std::vector<int> values;
  for (int i = 0; i < 4; ++i) {
    datagram[0] = static_cast<unsigned char>(i);
    ASSERT_EQ(vsock_sendTo(sender, datagram.data(), 2048, &to, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
    ASSERT_TRUE(EventLog::instance().waitFor(sender, VSOCK_EVENT_UDP_SEND, &e));
    ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
    values.push_back(e.value);
  }
  EXPECT_EQ(values, (std::vector<int>{2048, 2048, 2048, VSOCK_E_NORESOURCE}));
  unsigned char buffer[2048];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), 2048);
    EXPECT_EQ(buffer[0], i);
  }
  EXPECT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), VSOCK_E_NODATA);
}

TEST_F(VSockServiceTest, MulticastJoinAndLeaveOnLoopback)
{
  VSockIpAddress group;
  ASSERT_EQ(vsock_textToAddress(4, "239.255.42.99", &group), VSOCK_OK);
  // Without any UDP socket: join answers 0, leave VSOCK_E_OBJ.
  EXPECT_EQ(vsock_joinMulticast(0, &group), VSOCK_OK);
  EXPECT_EQ(vsock_leaveMulticast(0, &group), VSOCK_E_OBJ);

  SocketCloser closer;
  const int udp = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(sockettest::freeUdpPort())));
  ASSERT_GE(udp, 0);
  const VSockResult joined = vsock_joinMulticast(0, &group);
  if (joined != VSOCK_OK) {
    GTEST_SKIP() << "no multicast membership possible on the loopback interface here (answer 0x" << std::hex
                 << static_cast<std::uint32_t>(joined) << ")";
  }
  // The membership exists: a second join is refused, one leave drops it.
  EXPECT_LT(vsock_joinMulticast(0, &group), 0);
  EXPECT_EQ(vsock_leaveMulticast(0, &group), VSOCK_OK);
  EXPECT_LT(vsock_leaveMulticast(0, &group), 0);

  VSockIpAddress v6;
  ASSERT_EQ(vsock_textToAddress(6, "ff02::1", &v6), VSOCK_OK);
  EXPECT_EQ(vsock_joinMulticast(0, &v6), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_joinMulticast(0, nullptr), VSOCK_E_PARAM);
}

// Sends one datagram to group:port out of the loopback interface with a
// plain socket; false when the platform has no way to send it.
bool sendToGroupOnLoopback(const char* group, std::uint16_t port, const char* text)
{
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    return false;
  }
  in_addr loop{};
  loop.s_addr = htonl(INADDR_LOOPBACK);
  const unsigned char on = 1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  const bool ok = ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loop, sizeof(loop)) == 0 &&
                  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof(on)) == 0 &&
                  ::inet_pton(AF_INET, group, &to.sin_addr) == 1 &&
                  ::sendto(fd, text, std::strlen(text), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) ==
                      static_cast<ssize_t>(std::strlen(text));
  ::close(fd);
  return ok;
}

// A socket opened as multicast receiver on 127.0.0.1 gets the datagrams sent
// to the group it joined; the join is its own: another UDP socket is no
// member until it joins itself.
TEST_F(VSockServiceTest, MulticastReceiverGetsTheGroupsDatagramsAndJoinsAlone)
{
  const char* const groupText = "239.255.42.97";
  VSockIpAddress group;
  ASSERT_EQ(vsock_textToAddress(4, groupText, &group), VSOCK_OK);
  SocketCloser closer;
  const std::uint16_t port = sockettest::freeUdpPort();
  ASSERT_NE(port, 0);
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_UDP;
  request.local = loopback(port);
  VSockOptions options = sockettest::logOptions();
  options.flags |= VSOCK_FLAG_MULTICAST_RECEIVER;
  const int receiver = closer.keep(vsock_open(&request, &options));
  ASSERT_GE(receiver, 0);
  const int other = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(sockettest::freeUdpPort())));
  ASSERT_GE(other, 0);

  const VSockResult joined = vsock_joinMulticastOn(receiver, &group);
  if (joined != VSOCK_OK) {
    GTEST_SKIP() << "no multicast membership possible on the loopback interface here (answer 0x" << std::hex
                 << static_cast<std::uint32_t>(joined) << ")";
  }
  // The receiver is a member (a second join is refused); the other socket
  // is not (its own join succeeds, and one leave drops it again).
  EXPECT_LT(vsock_joinMulticastOn(receiver, &group), 0);
  EXPECT_EQ(vsock_joinMulticastOn(other, &group), VSOCK_OK);
  EXPECT_EQ(vsock_leaveMulticastOn(other, &group), VSOCK_OK);
  EXPECT_LT(vsock_leaveMulticastOn(other, &group), 0);

  if (!sendToGroupOnLoopback(groupText, port, "meter")) {
    GTEST_SKIP() << "no multicast route on the loopback interface here: datagrams to " << groupText
                 << " cannot be sent";
  }
  Event e{};
  ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e))
      << "a datagram sent to the joined group did not arrive";
  EXPECT_EQ(e.value, 5);
  char buffer[16] = {};
  ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), 5);
  EXPECT_EQ(std::string(buffer, 5), "meter");
  EXPECT_EQ(vsock_leaveMulticastOn(receiver, &group), VSOCK_OK);

  // Only UDP sockets with an IPv4 group.
  VSockIpAddress v6;
  ASSERT_EQ(vsock_textToAddress(6, "ff02::1", &v6), VSOCK_OK);
  EXPECT_EQ(vsock_joinMulticastOn(receiver, &v6), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_joinMulticastOn(receiver, nullptr), VSOCK_E_PARAM);
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
  EXPECT_EQ(vsock_joinMulticastOn(pair.client, &group), VSOCK_E_OBJ);
}

// The meter stream's port is shared with other receivers of the stream: a
// receiver of another program (a plain socket with address reuse, bound
// first) and two receivers of the service all bind it, and each receiver of
// the service gets the group's datagrams. A plain UDP socket of the service
// still takes no port that is in use.
TEST_F(VSockServiceTest, MulticastReceiversShareTheirPortWithOtherReceivers)
{
  const char* const groupText = "239.255.42.98";
  VSockIpAddress group;
  ASSERT_EQ(vsock_textToAddress(4, groupText, &group), VSOCK_OK);
  SocketCloser closer;
  const std::uint16_t port = sockettest::freeUdpPort();
  ASSERT_NE(port, 0);

  const int otherProgram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(otherProgram, 0);
  const int one = 1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(port);
  ASSERT_EQ(::setsockopt(otherProgram, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)), 0);
  ASSERT_EQ(::bind(otherProgram, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);

  VSockCreateRequest request;
  request.kind = VSOCK_KIND_UDP;
  request.local = loopback(port);
  VSockOptions options = sockettest::logOptions();
  options.flags |= VSOCK_FLAG_MULTICAST_RECEIVER;
  const int first = closer.keep(vsock_open(&request, &options));
  const int second = closer.keep(vsock_open(&request, &options));
  EXPECT_GE(first, 0) << "a receiver cannot bind the port another program receives on";
  EXPECT_GE(second, 0) << "two receivers cannot share one port";
  EXPECT_LT(closer.keep(openSocket(VSOCK_KIND_UDP, loopback(port))), 0);
  if (first < 0 || second < 0) {
    ::close(otherProgram);
    return;
  }

  const VSockResult joined = vsock_joinMulticastOn(first, &group);
  if (joined != VSOCK_OK || vsock_joinMulticastOn(second, &group) != VSOCK_OK) {
    ::close(otherProgram);
    GTEST_SKIP() << "no multicast membership possible on the loopback interface here";
  }
  if (!sendToGroupOnLoopback(groupText, port, "meter")) {
    ::close(otherProgram);
    GTEST_SKIP() << "no multicast route on the loopback interface here: datagrams to " << groupText
                 << " cannot be sent";
  }
  for (const int receiver : {first, second}) {
    SCOPED_TRACE(receiver);
    Event e{};
    ASSERT_TRUE(EventLog::instance().waitFor(receiver, VSOCK_EVENT_UDP_RECEIVE, &e));
    char buffer[16] = {};
    ASSERT_EQ(vsock_receiveFrom(receiver, buffer, sizeof(buffer), nullptr), 5);
    EXPECT_EQ(std::string(buffer, 5), "meter");
    EXPECT_EQ(vsock_leaveMulticastOn(receiver, &group), VSOCK_OK);
  }
  ::close(otherProgram);
}

// A socket the worker watches (a UDP socket always, a listener with an
// accept pending) frees its port by the time its close returns: opening the
// same address and port at once succeeds, again and again.
TEST_F(VSockServiceTest, ClosedSocketsPortCanBeBoundAgainAtOnce)
{
  struct Row {
    const char* name;
    std::int32_t kind;
  };
  const Row rows[] = {{"udp", VSOCK_KIND_UDP}, {"listener with accept pending", VSOCK_KIND_TCP_LISTENER}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint16_t port = sockettest::freePort(row.kind == VSOCK_KIND_UDP ? SOCK_DGRAM : SOCK_STREAM);
    ASSERT_NE(port, 0);
    for (int round = 0; round < 50; ++round) {
      const int id = openSocket(row.kind, loopback(port));
      ASSERT_GE(id, 0) << "round " << round << ": the port of the socket closed before is still bound";
      VSockSocketAddress peer;
      if (row.kind == VSOCK_KIND_TCP_LISTENER) {
        ASSERT_EQ(vsock_accept(id, &peer, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
      }
      // Let the worker enter a poll that watches the socket.
      std::this_thread::yield();
      ASSERT_EQ(vsock_close(id), VSOCK_OK);
    }
  }
}

TEST_F(VSockServiceTest, OsSocketsAreLimitedTo32)
{
  SocketCloser closer;
  std::vector<int> ids;
  for (int i = 0; i < VSOCK_MAX_OS_SOCKETS; ++i) {
    const int id = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(0)));
    ASSERT_GE(id, 0) << i;
    ids.push_back(id);
  }
  EXPECT_EQ(openSocket(VSOCK_KIND_UDP, loopback(0)), VSOCK_E_NORESOURCE);
  EXPECT_EQ(openSocket(VSOCK_KIND_TCP_CLIENT, loopback(0)), VSOCK_E_NORESOURCE);
  ASSERT_EQ(vsock_close(ids.back()), VSOCK_OK);
  EXPECT_GE(closer.keep(openSocket(VSOCK_KIND_UDP, loopback(0))), 0);
}

TEST_F(VSockServiceTest, ConcurrentOpensClaimDistinctRecords)
{
  constexpr int kThreads = 8;
  constexpr int kPerThread = 4;  // 32 sockets: every OS slot
  std::vector<std::vector<int>> opened(kThreads);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) {
        std::this_thread::yield();
      }
      for (int i = 0; i < kPerThread; ++i) {
        opened[static_cast<std::size_t>(t)].push_back(openSocket(VSOCK_KIND_UDP, loopback(0)));
      }
    });
  }
  go.store(true);
  for (auto& thread : threads) {
    thread.join();
  }
  SocketCloser closer;
  std::set<int> distinct;
  for (const auto& list : opened) {
    for (int id : list) {
      EXPECT_GE(id, 0);
      closer.keep(id);
      distinct.insert(id);
    }
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

// A callback that tries a socket operation of the service.
std::atomic<int> g_vsockReentrantAnswer{0};
void vsockTestReentrantCallback(int id, const int event[2])
{
  g_vsockReentrantAnswer.store(vsock_isOpen(id));
  EventLog::callback(id, event);
}

TEST_F(VSockServiceTest, SocketOperationInsideACallbackIsRefused)
{
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_TCP_LISTENER;
  request.local = loopback(0);
  VSockOptions options = sockettest::logOptions();
  options.callback = &vsockTestReentrantCallback;
  SocketCloser closer;
  const int listener = closer.keep(vsock_open(&request, &options));
  ASSERT_GE(listener, 0);
  VSockSocketAddress peer;
  ASSERT_EQ(vsock_accept(listener, &peer, VSOCK_WAIT_FOREVER), VSOCK_E_PENDING);
  ASSERT_EQ(vsock_close(listener), VSOCK_OK);  // completes the accept inside the call
  Event e{};
  ASSERT_TRUE(EventLog::instance().take(listener, VSOCK_EVENT_ACCEPT, &e));
  EXPECT_EQ(e.value, VSOCK_E_CLOSED);
  EXPECT_EQ(g_vsockReentrantAnswer.load(), VSOCK_E_OBJ);
}

// A completion of the worker is called without the service's lock: the
// thread it wakes gets on with its socket operations while the callback is
// still running (under the lock it would block until the callback returned
// and need a second wake-up).
struct CallbackOverlap {
  std::mutex lock;
  std::condition_variable changed;
  bool inCallback = false;
  bool operationDone = false;
  bool operationSeenInCallback = false;
};
CallbackOverlap g_callbackOverlap;

void vsockTestWaitingCallback(int id, const int event[2])
{
  CallbackOverlap& o = g_callbackOverlap;
  std::unique_lock<std::mutex> lock(o.lock);
  o.inCallback = true;
  o.changed.notify_all();
  o.operationSeenInCallback = o.changed.wait_for(lock, sockettest::kWaitLimit / 3, [&o] { return o.operationDone; });
  lock.unlock();
  EventLog::callback(id, event);
}

TEST_F(VSockServiceTest, AWorkersCompletionIsCalledWithoutTheServicesLock)
{
  VSockCreateRequest request;
  request.kind = VSOCK_KIND_UDP;
  request.local = loopback(sockettest::freeUdpPort());
  ASSERT_NE(request.local.port, 0);
  VSockOptions options = sockettest::logOptions();
  options.callback = &vsockTestWaitingCallback;
  SocketCloser closer;
  const int udp = closer.keep(vsock_open(&request, &options));
  ASSERT_GE(udp, 0);
  const int other = closer.keep(openSocket(VSOCK_KIND_UDP, loopback(0)));
  ASSERT_GE(other, 0);

  const int plain = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(plain, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(request.local.port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const char datagram[] = "wake";
  ASSERT_EQ(::sendto(plain, datagram, 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 4);
  ::close(plain);

  CallbackOverlap& o = g_callbackOverlap;
  {
    std::unique_lock<std::mutex> lock(o.lock);
    ASSERT_TRUE(o.changed.wait_for(lock, sockettest::kWaitLimit, [&o] { return o.inCallback; }));
  }
  EXPECT_EQ(vsock_isOpen(other), VSOCK_OK);  // an operation while the callback runs
  {
    std::lock_guard<std::mutex> lock(o.lock);
    o.operationDone = true;
  }
  o.changed.notify_all();
  Event e{};
  ASSERT_TRUE(EventLog::instance().waitFor(udp, VSOCK_EVENT_UDP_RECEIVE, &e));
  EXPECT_EQ(e.value, 4);
  std::lock_guard<std::mutex> lock(o.lock);
  EXPECT_TRUE(o.operationSeenInCallback) << "the operation waited for the callback to return";
}

// The scheduler's slice of the service's worker in nanoseconds, from
// /proc (0 when the worker or the line is not found).
std::uint64_t vsockTestWorkerSliceNs()
{
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  std::uint64_t slice = 0;
  while (const dirent* e = ::readdir(tasks)) {
    const std::string dir = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(dir + "/comm");
    std::string name;
    if (e->d_name[0] == '.' || !std::getline(comm, name) || name != "VSOCK") continue;
    std::ifstream sched(dir + "/sched");
    for (std::string line; std::getline(sched, line);) {
      if (line.compare(0, 8, "se.slice") == 0) {
        slice = std::strtoull(line.substr(line.find(':') + 1).c_str(), nullptr, 10);
      }
    }
  }
  ::closedir(tasks);
  return slice;
}

// A send wakes the reader's worker on the sender's core; with the system's
// slice of milliseconds, a sender that goes on computing would keep it
// waiting that long.
TEST_F(VSockServiceTest, TheWorkerAsksForTheShortestSlice)
{
  std::uint32_t granted = 0;
  std::thread probe([&granted] {
    if (os_requestShortSlices(100) == OS_OK) (void)os_getTimeSlice(&granted);
  });
  probe.join();
  if (granted != 100) GTEST_SKIP() << "this system gives threads no slices of their own";
  const std::uint64_t slice = vsockTestWorkerSliceNs();
  if (slice == 0) GTEST_SKIP() << "the scheduler does not show a thread's slice";
  EXPECT_EQ(slice, 100000u);
}

TEST_F(VSockServiceTest, StoppedServiceRefusesOperationsAndStartsAgain)
{
  vsock_cleanup();
  EXPECT_EQ(vsock_getState(), VSOCK_STATE_STOPPED);
  EXPECT_EQ(openSocket(VSOCK_KIND_UDP, loopback(0)), VSOCK_E_OBJ);
  EXPECT_EQ(vsock_isOpen(0), VSOCK_E_OBJ);
  ASSERT_EQ(vsock_startup(), VSOCK_OK);
  EXPECT_EQ(vsock_getState(), VSOCK_STATE_RUNNING);
  EXPECT_EQ(vsock_startup(), VSOCK_OK);

  // The restarted worker serves sockets as before.
  SocketCloser closer;
  TcpPair pair;
  ASSERT_NO_FATAL_FAILURE(openTcpPair(&closer, &pair));
}

}  // namespace
