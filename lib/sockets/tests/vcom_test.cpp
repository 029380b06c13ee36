#include "vcom_ByteRing.h"
#include "vcom_TcpClientSocket.h"
#include "vcom_TcpServerSocket.h"

#include "socket_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using VCOM::IVCom;
using VCOM::VComSocketAddress;
using VCOM::VComTcpClientSocket;
using VCOM::VComTcpServerSocket;

namespace {

constexpr int kClientOwner = 1;
constexpr int kServerOwner = 2;

// Wake-up of the test thread; called from the service's worker too.
class TestWaker : public VCOM::IVComWakeupFunction {
public:
  void wakeup(int ownerTaskId, IVCom* socket) override
  {
    (void)ownerTaskId;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Woken = true;
      m_WokenFor.insert(socket);
    }
    m_Changed.notify_all();
  }
  // Forgets which sockets asked for a wake-up.
  void forgetWhoWoke()
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_WokenFor.clear();
  }
  // Waits (bounded) until each of the sockets has recorded an event since
  // forgetWhoWoke, without taking the events.
  bool waitUntilWokenFor(std::initializer_list<IVCom*> sockets)
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, sockettest::kWaitLimit, [&] {
      return std::all_of(sockets.begin(), sockets.end(), [&](IVCom* s) { return m_WokenFor.count(s) != 0; });
    });
  }
  // Waits a little for a wake-up (the pump loop below re-checks its goal
  // after every wait, so the length of this wait decides nothing).
  void waitBriefly()
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_Woken; });
    m_Woken = false;
  }
  // Waits (bounded) for a wake-up; true when one came.
  bool waitForWakeup()
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    const bool woken = m_Changed.wait_for(lock, sockettest::kWaitLimit, [this] { return m_Woken; });
    m_Woken = false;
    return woken;
  }

private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Woken = false;
  std::set<IVCom*> m_WokenFor;
};

// Records the callbacks (test thread only).
class Recorder : public VCOM::IVComCallback {
public:
  struct Call {
    std::string what;
    int owner;
    int child;
    int value;
  };

  void onConnected(int ownerId, int childIndex) override { add("connected", ownerId, childIndex, 0); }
  void onConnectionFailed(int ownerId, int childIndex, int error) override
  {
    add("connectionFailed", ownerId, childIndex, error);
  }
  void onDisconnected(int ownerId, int childIndex) override { add("disconnected", ownerId, childIndex, 0); }
  void onAccepted(int ownerId, int zero, int newChildIndex) override
  {
    add("accepted", ownerId, zero, newChildIndex);
  }
  void onReceived(int ownerId, int childIndex) override { add("received", ownerId, childIndex, 0); }
  void onSent(int ownerId, int childIndex) override { add("sent", ownerId, childIndex, 0); }
  void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) override
  {
    add("communicationFailed", ownerId, childIndex, timedOut ? 1 : 0);
  }

  int count(const std::string& what, int owner, int child) const
  {
    int n = 0;
    for (const Call& c : calls) {
      if (c.what == what && c.owner == owner && c.child == child) {
        ++n;
      }
    }
    return n;
  }

  std::vector<Call> calls;

private:
  void add(const char* what, int owner, int child, int value) { calls.push_back(Call{what, owner, child, value}); }
};

class VComTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    ASSERT_EQ(m_Loopback.setAddress(4, "127.0.0.1"), 0u);
  }
  // The socket service is process-wide: each test stops the worker it started.
  void TearDown() override { vsock_cleanup(); }

  // Connects client, owned by owner and woken through waker only, to the raw
  // peer on the loop-back address: *accepted is the peer's end.
  template <class Waker, class Owner, class Peer>
  void connectWokenClient(VComTcpClientSocket& client, Waker& waker, Owner& owner, Peer& peer, int* accepted)
  {
    ASSERT_EQ(client.initialize(kClientOwner, &waker), 0u);
    const HResult r = client.connect(VComSocketAddress(), m_Loopback, peer.port());
    ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
    *accepted = peer.acceptOne();
    ASSERT_GE(*accepted, 0);
    while (!client.isConnected()) {
      ASSERT_TRUE(waker.waitForWakeup());
      ASSERT_EQ(client.processEvents(&owner), 0u);
    }
  }

  // Lets the sockets process their events until done() holds (bounded).
  bool pump(std::initializer_list<IVCom*> sockets, const std::function<bool()>& done)
  {
    const auto deadline = std::chrono::steady_clock::now() + sockettest::kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      for (IVCom* socket : sockets) {
        (void)socket->processEvents(&m_Recorder);
      }
      if (done()) {
        return true;
      }
      m_Waker.waitBriefly();
    }
    return false;
  }

  // Reads everything the socket's receive queue holds.
  static void drain(IVCom* socket, std::string* out)
  {
    char buffer[4096];
    int n = 0;
    do {
      n = 0;
      (void)socket->receive(buffer, sizeof(buffer), &n);
      out->append(buffer, static_cast<std::size_t>(n));
    } while (n > 0);
  }

  // A listening server with room for `children`, on a free port.
  void listen(VComTcpServerSocket* server)
  {
    ASSERT_EQ(server->initialize(kServerOwner, &m_Waker), 0u);
    ASSERT_EQ(server->listen(m_Loopback, 0), VCOM::VCOM_STARTED);
    VComSocketAddress local;
    ASSERT_EQ(server->getLocalAddress(&local, &m_Port), 0u);
    ASSERT_NE(m_Port, 0);
  }

  // Connects client (owner id `owner`) and waits until the server has put it
  // into child `childIndex`.
  void connect(VComTcpClientSocket* client, int owner, VComTcpServerSocket* server, int childIndex)
  {
    ASSERT_EQ(client->initialize(owner, &m_Waker), 0u);
    const int acceptedBefore = countAccepted(childIndex);
    const HResult r = client->connect(VComSocketAddress(), m_Loopback, m_Port);
    ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
    ASSERT_TRUE(pump({client, server}, [&] {
      return client->isConnected() && countAccepted(childIndex) > acceptedBefore &&
             server->getSocket(childIndex) != nullptr && server->getSocket(childIndex)->isConnected();
    }));
  }

  int countAccepted(int childIndex) const
  {
    int n = 0;
    for (const auto& c : m_Recorder.calls) {
      if (c.what == "accepted" && c.owner == kServerOwner && c.value == childIndex) {
        ++n;
      }
    }
    return n;
  }

  TestWaker m_Waker;
  Recorder m_Recorder;
  VComSocketAddress m_Loopback;
  unsigned short m_Port = 0;
};

TEST_F(VComTest, ClientAndServerExchangeDataThroughTheCallbacks)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));

  EXPECT_EQ(m_Recorder.count("connected", kClientOwner, 0), 1);
  EXPECT_EQ(m_Recorder.count("connected", kServerOwner, 1), 1);
  EXPECT_EQ(client.connect(VComSocketAddress(), m_Loopback, m_Port), VCOM::VCOM_ALREADY_CONNECTED);
  EXPECT_EQ(server.getSocket(0), &server);
  EXPECT_EQ(server.getSocket(2), nullptr);
  EXPECT_EQ(server.getConnectionCount(), 1);
  EXPECT_EQ(server.getMaxConnections(), 1);

  VComSocketAddress peer;
  unsigned short peerPort = 0;
  ASSERT_EQ(server.getChildAddress(1, &peer, &peerPort), 0u);
  char text[64];
  ASSERT_EQ(peer.toText(nullptr, text, sizeof(text)), 0u);
  EXPECT_STREQ(text, "127.0.0.1");
  EXPECT_NE(peerPort, 0);
  EXPECT_EQ(server.getChildAddress(2, &peer, &peerPort), VCOM::VCOM_E_PARAM);

  IVCom* child = server.getSocket(1);
  ASSERT_NE(child, nullptr);
  int count = 0;
  EXPECT_EQ(client.send("hello", 5, &count), VCOM::VCOM_STARTED);
  EXPECT_EQ(count, 5);
  // The arrival is told to the server's owner, who reads then (a read
  // before it may take the bytes without one).
  ASSERT_TRUE(pump({&client, &server}, [&] {
    return m_Recorder.count("received", kServerOwner, 1) >= 1 && m_Recorder.count("sent", kClientOwner, 0) >= 1;
  }));
  std::string atServer;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    drain(child, &atServer);
    return atServer.size() >= 5;
  }));
  EXPECT_EQ(atServer, "hello");

  EXPECT_EQ(child->send("world!", 6, &count), VCOM::VCOM_STARTED);
  std::string atClient;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    drain(&client, &atClient);
    return atClient.size() >= 6;
  }));
  EXPECT_EQ(atClient, "world!");

  // Reading an empty queue answers 0 with nothing read.
  char buffer[8];
  EXPECT_EQ(client.receive(buffer, sizeof(buffer), &count), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(client.receive(nullptr, 8, &count), VCOM::VCOM_E_PARAM);
  EXPECT_EQ(client.send(nullptr, 8, &count), VCOM::VCOM_E_PARAM);
  EXPECT_EQ(server.send("x", 1, &count), VCOM::VCOM_E_NOT_SUPPORTED);
}

TEST_F(VComTest, ServerWithOneChildRejectsASecondConnection)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket first;
  ASSERT_NO_FATAL_FAILURE(connect(&first, kClientOwner, &server, 1));

  constexpr int kSecondOwner = 7;
  VComTcpClientSocket second;
  ASSERT_EQ(second.initialize(kSecondOwner, &m_Waker), 0u);
  const HResult r = second.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED);
  // Accepted by the system and closed at once by the server: the second
  // client sees its connection end.
  ASSERT_TRUE(pump({&first, &second, &server}, [&] {
    return m_Recorder.count("disconnected", kSecondOwner, 0) + m_Recorder.count("connectionFailed", kSecondOwner, 0) >
           0;
  }));
  EXPECT_FALSE(second.isConnected());
  EXPECT_EQ(countAccepted(1), 1);
  EXPECT_EQ(server.getConnectionCount(), 1);

  // The first connection still works.
  int count = 0;
  EXPECT_EQ(first.send("ping", 4, &count), VCOM::VCOM_STARTED);
  std::string atServer;
  ASSERT_TRUE(pump({&first, &server}, [&] {
    drain(server.getSocket(1), &atServer);
    return atServer.size() >= 4;
  }));
  EXPECT_EQ(atServer, "ping");

  // The server kept listening: after the first client leaves, a new client
  // gets the child.
  ASSERT_EQ(first.terminate(), 0u);
  ASSERT_TRUE(pump({&server}, [&] { return m_Recorder.count("disconnected", kServerOwner, 1) == 1; }));
  EXPECT_EQ(server.getSocket(1), nullptr);
  VComTcpClientSocket third;
  ASSERT_NO_FATAL_FAILURE(connect(&third, 9, &server, 1));
  EXPECT_EQ(countAccepted(1), 2);
}

// A client that leaves and comes straight back to a server with room for
// one: its close and its new connection wait together for the server's
// owner, which closes the old child first and takes the new connection into
// its place.
TEST_F(VComTest, AClientComingStraightBackGetsThePlaceItLeft)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket first;
  ASSERT_NO_FATAL_FAILURE(connect(&first, kClientOwner, &server, 1));
  IVCom* oldChild = server.getSocket(1);
  ASSERT_NE(oldChild, nullptr);

  m_Waker.forgetWhoWoke();
  ASSERT_EQ(first.terminate(), 0u);
  constexpr int kAgainOwner = 7;
  VComTcpClientSocket again;
  ASSERT_EQ(again.initialize(kAgainOwner, &m_Waker), 0u);
  const HResult r = again.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  // Both the old child's close and the new connection are recorded before
  // the server's owner looks.
  ASSERT_TRUE(m_Waker.waitUntilWokenFor({oldChild, &server}));
  ASSERT_EQ(server.processEvents(&m_Recorder), 0u);
  EXPECT_EQ(m_Recorder.count("disconnected", kServerOwner, 1), 1);
  EXPECT_EQ(countAccepted(1), 2) << "the returning client was turned away";
  ASSERT_TRUE(pump({&again, &server}, [&] {
    return again.isConnected() && server.getSocket(1) != nullptr && server.getSocket(1)->isConnected();
  }));
  // The new connection carries data.
  int count = 0;
  EXPECT_EQ(again.send("back", 4, &count), VCOM::VCOM_STARTED);
  std::string atServer;
  ASSERT_TRUE(pump({&again, &server}, [&] {
    drain(server.getSocket(1), &atServer);
    return atServer.size() >= 4;
  }));
  EXPECT_EQ(atServer, "back");
  EXPECT_EQ(m_Recorder.count("disconnected", kAgainOwner, 0) + m_Recorder.count("connectionFailed", kAgainOwner, 0), 0);
}

// The same, with an owner that looks as soon as the new connection wakes it
// (as the debug console's thread does): the old child's close was delivered
// before the accept, so its place is free whatever the socket service saw
// in one round. Repeated, as the order within a round is what is checked.
TEST_F(VComTest, AClientComingStraightBackFindsItsPlaceWhenTheOwnerLooksAtTheAccept)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  std::unique_ptr<VComTcpClientSocket> client = std::make_unique<VComTcpClientSocket>();
  ASSERT_NO_FATAL_FAILURE(connect(client.get(), kClientOwner, &server, 1));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int acceptedBefore = countAccepted(1);
    m_Waker.forgetWhoWoke();
    ASSERT_EQ(client->terminate(), 0u);
    client = std::make_unique<VComTcpClientSocket>();
    ASSERT_EQ(client->initialize(kClientOwner, &m_Waker), 0u);
    const HResult r = client->connect(VComSocketAddress(), m_Loopback, m_Port);
    ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
    ASSERT_TRUE(m_Waker.waitUntilWokenFor({&server}));
    ASSERT_EQ(server.processEvents(&m_Recorder), 0u);
    ASSERT_EQ(countAccepted(1), acceptedBefore + 1) << "the returning client was turned away";
    ASSERT_TRUE(pump({client.get(), &server}, [&] {
      return client->isConnected() && server.getSocket(1) != nullptr && server.getSocket(1)->isConnected();
    }));
  }
}

TEST_F(VComTest, SendLargerThanTheQueueTakesWhatFits)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));

  constexpr int kQueue = static_cast<int>(VCOM::VComAbstractTcpSocket::kQueueSize);
  constexpr int kBuffer = static_cast<int>(VCOM::VComAbstractTcpSocket::kBufferSize);
  // More than the connection takes at once (nobody reads yet) and the queue
  // holds after it.
  std::string data(32u << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<char>('a' + i % 26 + i / 65521 % 3);
  }
  int count = 0;
  EXPECT_EQ(client.send(data.data(), static_cast<int>(data.size()), &count), VCOM::VCOM_E_SEND_INCOMPLETE);
  // What the connection took at once, then a full queue.
  EXPECT_GE(count, kQueue);
  EXPECT_LT(count, static_cast<int>(data.size()));
  // What the connection did not take at once waits in the queue.
  EXPECT_GE(client.getSendSpace(), kBuffer);

  std::string atServer;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    drain(server.getSocket(1), &atServer);
    return atServer.size() >= static_cast<std::size_t>(count);
  }));
  EXPECT_EQ(atServer.size(), static_cast<std::size_t>(count));
  EXPECT_TRUE(atServer == data.substr(0, static_cast<std::size_t>(count)));
  ASSERT_TRUE(pump({&client}, [&] { return client.getSendSpace() == kQueue; }));
}

TEST_F(VComTest, FullReceiveQueueKeepsTheDataUntilTheOwnerReads)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));
  IVCom* child = server.getSocket(1);
  ASSERT_NE(child, nullptr);

  // Far more than the client's queue and buffer hold while the client does
  // not read.
  constexpr std::size_t kQueue = VCOM::VComAbstractTcpSocket::kQueueSize;
  std::string data(4 * kQueue, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<char>(i * 31 % 251);
  }
  std::size_t handed = 0;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    while (handed < data.size()) {
      int taken = 0;
      (void)child->send(data.data() + handed, static_cast<int>(data.size() - handed), &taken);
      if (taken == 0) {
        break;
      }
      handed += static_cast<std::size_t>(taken);
    }
    return handed == data.size() && child->getSendSpace() == static_cast<int>(kQueue) && m_Recorder.count("received", kClientOwner, 0) > 0;
  }));

  std::string atClient;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    drain(&client, &atClient);
    return atClient.size() >= data.size();
  }));
  EXPECT_TRUE(atClient == data);
}

TEST_F(VComTest, PeerCloseMakesTheClientIdle)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));

  ASSERT_EQ(server.getSocket(1)->disconnect(), 0u);
  ASSERT_TRUE(pump({&client, &server}, [&] { return m_Recorder.count("disconnected", kClientOwner, 0) == 1; }));
  EXPECT_EQ(m_Recorder.count("disconnected", kServerOwner, 1), 1);
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_IDLE);
  int count = 0;
  EXPECT_EQ(client.send("x", 1, &count), VCOM::VCOM_E_STATE);
  EXPECT_EQ(client.processEvents(&m_Recorder), VCOM::VCOM_E_STATE);

  // Idle again: it can connect anew.
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));
}

TEST_F(VComTest, ConnectWhileConnectingAndToAClosedPort)
{
  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  const unsigned short closedPort = sockettest::freePort(SOCK_STREAM);
  const HResult r = client.connect(VComSocketAddress(), m_Loopback, closedPort);
  ASSERT_TRUE(r == VCOM::VCOM_STARTED || hlib_failed(r)) << std::hex << r;
  if (r == VCOM::VCOM_STARTED) {
    // Still connecting until the owner has processed the outcome.
    EXPECT_EQ(client.connect(VComSocketAddress(), m_Loopback, closedPort), VCOM::VCOM_STARTED);
    ASSERT_TRUE(pump({&client}, [&] { return m_Recorder.count("connectionFailed", kClientOwner, 0) == 1; }));
    EXPECT_EQ(m_Recorder.calls.back().value, 0);
  }
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_IDLE);
}

TEST_F(VComTest, ServerListensOnlyWhenIdleAndOnAFreePort)
{
  VComTcpServerSocket server(2);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  EXPECT_EQ(server.listen(m_Loopback, 0), VCOM::VCOM_E_STATE);
  EXPECT_EQ(server.getMaxConnections(), 2);

  VComTcpServerSocket other(1);
  ASSERT_EQ(other.initialize(3, &m_Waker), 0u);
  EXPECT_EQ(other.listen(m_Loopback, m_Port), VCOM::VCOM_E_OBJ);
  EXPECT_EQ(other.getSocket(1), nullptr);
}

TEST(VComSocketAddressTest, TextAndBytes)
{
  VComSocketAddress address;
  EXPECT_EQ(address.family(), 0);
  ASSERT_EQ(address.setAddress(6, "2001:db8::1"), 0u);
  std::int32_t family = 0;
  char text[64];
  ASSERT_EQ(address.toText(&family, text, sizeof(text)), 0u);
  EXPECT_EQ(family, 6);
  EXPECT_STREQ(text, "2001:DB8::1");
  std::uint8_t bytes[16];
  EXPECT_EQ(address.getBytes(bytes, 4), 0x80000000u);
  ASSERT_EQ(address.getBytes(bytes, 16), 0u);
  EXPECT_EQ(bytes[0], 0x20);
  EXPECT_EQ(bytes[15], 0x01);

  EXPECT_EQ(address.setAddress(4, "1x2.3.4.5"), 0x80000000u);
  EXPECT_EQ(address.family(), 6);  // unchanged
  ASSERT_EQ(address.setAddress(4, "192.168.0.128"), 0u);
  std::uint8_t v4[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(address.getBytes(v4, 6), 0u);
  EXPECT_EQ(v4[0], 192);
  EXPECT_EQ(v4[3], 128);
  EXPECT_EQ(v4[4], 0);
  address.clear();
  EXPECT_EQ(address.toText(&family, text, sizeof(text)), 0x80000000u);
}

}  // namespace

namespace {

// A connection the service accepted just before the server closes, whose
// event the owner never took: closing the server closes it too, and with it
// the listener, so the port is free again at once.
TEST_F(VComTest, ClosingTheServerClosesAConnectionAcceptedButNotYetTaken)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));

  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(m_Port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
  // The worker accepted (its completion wakes the owner); the server's
  // events stay untaken.
  ASSERT_TRUE(m_Waker.waitForWakeup());

  EXPECT_EQ(server.terminate(), 0u);

  pollfd p{client, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sockettest::kWaitLimit).count())), 1);
  char byte = 0;
  EXPECT_EQ(::recv(client, &byte, 1, 0), 0);  // closed by the server
  (void)::close(client);

  const int again = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(again, 0);
  const int one = 1;
  ASSERT_EQ(::setsockopt(again, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)), 0);
  EXPECT_EQ(::bind(again, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0) << "the port is still held";
  (void)::close(again);
}

}  // namespace

namespace {

// The connection's byte queue: what goes in comes out in order, and the runs
// it lends (held bytes, free room) cover exactly what it holds and what it
// has room for, wrapped round the end or not.
TEST(VComByteRingTest, RunsCoverTheHeldBytesAndTheRoomInOrder)
{
  struct Case {
    const char* name;
    std::uint32_t before;  // bytes written and read first: where the ring starts
    std::uint32_t held;    // bytes then written
    std::uint32_t heldRuns;
    std::uint32_t freeRuns;
  };
  constexpr std::uint32_t kCapacity = 16;
  const Case cases[] = {
      {"empty", 0, 0, 0, 1},         {"from the start", 0, 5, 1, 1}, {"full from the start", 0, 16, 1, 0},
      {"up to the end", 6, 10, 1, 1}, {"wrapped", 10, 9, 2, 1},       {"full and wrapped", 10, 16, 2, 0},
      {"room wraps", 4, 3, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VCOM::VComByteRing ring;
    ASSERT_TRUE(ring.allocate(kCapacity));
    std::vector<std::uint8_t> scratch(kCapacity, 0xEE);
    ASSERT_EQ(ring.write(scratch.data(), c.before), c.before);
    ASSERT_EQ(ring.read(scratch.data(), c.before), c.before);
    std::vector<std::uint8_t> bytes(c.held);
    for (std::uint32_t i = 0; i < c.held; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_EQ(ring.write(bytes.data(), c.held), c.held);

    VSockBuffer runs[2];
    const std::uint32_t heldRuns = ring.heldRuns(runs);
    EXPECT_EQ(heldRuns, c.heldRuns);
    std::vector<std::uint8_t> lent;
    for (std::uint32_t i = 0; i < heldRuns; ++i) lent.insert(lent.end(), runs[i].data, runs[i].data + runs[i].length);
    EXPECT_EQ(lent, bytes);

    const std::uint32_t freeRuns = ring.freeRuns(runs);
    EXPECT_EQ(freeRuns, c.freeRuns);
    std::uint32_t room = 0;
    for (std::uint32_t i = 0; i < freeRuns; ++i) {
      std::memset(runs[i].data, 0x70 + static_cast<int>(i), runs[i].length);  // written in place ...
      room += runs[i].length;
    }
    EXPECT_EQ(room, kCapacity - c.held);
    ring.commit(room);  // ... and counted as held after the older bytes
    std::vector<std::uint8_t> out(kCapacity + 4);
    ASSERT_EQ(ring.read(out.data(), static_cast<std::uint32_t>(out.size())), kCapacity);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin()));
    EXPECT_EQ(ring.getCount(), 0u);
    EXPECT_EQ(ring.getFreeCount(), kCapacity);
  }
}

// A peer that takes a few bytes at a time: the queue's gathering send is cut
// short again and again, the rest leaves in the background, and every byte
// of bursts handed over in two parts arrives once and in order.
TEST_F(VComTest, BurstsInTwoPartsArriveWholeAtAPeerReadingAFewBytesAtATime)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  const int small = 4096;  // the accepted connection's receive room
  ASSERT_EQ(::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  m_Port = ntohs(at.sin_port);

  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  const HResult r = client.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  ASSERT_TRUE(pump({&client}, [&] { return client.isConnected(); }));
  const int peer = ::accept(listener, nullptr, nullptr);
  (void)::close(listener);
  ASSERT_GE(peer, 0);

  // Bursts of 3001 + 7919 bytes. The peer first reads nothing until the
  // connection and the queue are full, so later sends are cut short; then it
  // reads a few bytes at a time until every byte handed over has arrived.
  const auto byteAt = [](std::uint64_t i) { return static_cast<char>((i * 7 + i / 251) % 253); };
  std::string burst;
  std::uint64_t handed = 0;
  bool full = false;
  bool failed = false;
  const auto hand = [&] {
    while (!failed) {
      burst.resize(3001 + 7919);
      for (std::size_t k = 0; k < burst.size(); ++k) burst[k] = byteAt(handed + k);
      int taken = 0;
      const HResult sent = client.sendTwo(burst.data(), 3001, burst.data() + 3001, 7919, &taken);
      failed = hlib_failed(sent) && sent != VCOM::VCOM_E_SEND_INCOMPLETE;
      handed += static_cast<std::uint64_t>(taken);
      if (taken < 3001 + 7919) {
        full = true;
        return;
      }
    }
  };
  ASSERT_TRUE(pump({&client}, [&] {
    hand();
    return failed || full || handed > (64u << 20);
  }));
  ASSERT_FALSE(failed);
  ASSERT_TRUE(full);
  const std::uint64_t target = handed + 2 * VCOM::VComAbstractTcpSocket::kQueueSize;
  std::uint64_t arrived = 0;
  std::uint64_t misplaced = 0;
  const bool done = pump({&client}, [&] {
    if (handed < target) hand();
    char few[61];
    for (int k = 0; k < 2000; ++k) {
      const ssize_t n = ::recv(peer, few, sizeof(few), MSG_DONTWAIT);
      if (n <= 0) break;
      for (ssize_t j = 0; j < n; ++j) misplaced += few[j] == byteAt(arrived + static_cast<std::uint64_t>(j)) ? 0 : 1;
      arrived += static_cast<std::uint64_t>(n);
    }
    return failed || (handed >= target && arrived >= handed);
  });
  (void)::close(peer);
  ASSERT_TRUE(done);
  EXPECT_FALSE(failed);
  EXPECT_EQ(arrived, handed);
  EXPECT_EQ(misplaced, 0u);
  EXPECT_EQ(m_Recorder.count("communicationFailed", kClientOwner, 0), 0);
}


// With nothing queued, a send leaves straight from the caller's buffers (the
// queue stays empty). Once the connection is full, a send is cut short and
// exactly its rest is queued; a send made meanwhile goes behind it, and the
// peer receives every byte once, in the order handed over.
TEST_F(VComTest, ADirectSendCutShortQueuesExactlyItsRestAndLaterSendsGoBehindIt)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  const int small = 4096;  // the accepted connection's receive room
  ASSERT_EQ(::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  m_Port = ntohs(at.sin_port);

  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  const HResult r = client.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  ASSERT_TRUE(pump({&client}, [&] { return client.isConnected(); }));
  const int peer = ::accept(listener, nullptr, nullptr);
  (void)::close(listener);
  ASSERT_GE(peer, 0);

  constexpr int kQueue = static_cast<int>(VCOM::VComAbstractTcpSocket::kQueueSize);
  const auto byteAt = [](std::uint64_t i) { return static_cast<char>((i * 11 + i / 4093) % 239); };
  std::uint64_t handed = 0;
  std::vector<char> piece;
  // Hands over first + second bytes of the stream; the count taken.
  const auto sendTwo = [&](int first, int second, HResult* result) {
    piece.resize(static_cast<std::size_t>(first + second));
    for (std::size_t k = 0; k < piece.size(); ++k) piece[k] = byteAt(handed + k);
    int taken = -1;
    *result = client.sendTwo(piece.data(), first, piece.data() + first, second, &taken);
    handed += static_cast<std::uint64_t>(taken > 0 ? taken : 0);
    return taken;
  };

  // An empty connection takes a small send whole: nothing is queued.
  HResult sent = 0;
  ASSERT_EQ(sendTwo(100, 200, &sent), 300);
  EXPECT_FALSE(hlib_failed(sent)) << std::hex << sent;
  EXPECT_EQ(client.getSendSpace(), kQueue);

  // The peer reads nothing: sends larger than the send buffer go on until
  // one is cut short with its rest (beyond the send buffer) in the queue.
  bool queued = false;
  for (int k = 0; k < 2000 && !queued; ++k) {
    const int taken = sendTwo(50000, 70001, &sent);
    ASSERT_FALSE(hlib_failed(sent) && sent != VCOM::VCOM_E_SEND_INCOMPLETE) << std::hex << sent;
    ASSERT_EQ(taken, 120001);
    queued = client.getSendSpace() < kQueue;
  }
  ASSERT_TRUE(queued);
  // A send made meanwhile is queued whole behind that rest.
  const int before = client.getSendSpace();
  ASSERT_EQ(sendTwo(17, 29, &sent), 46);
  EXPECT_EQ(client.getSendSpace(), before - 46);

  // The peer now reads; every byte arrives once and in order.
  std::uint64_t arrived = 0;
  std::uint64_t misplaced = 0;
  const bool done = pump({&client}, [&] {
    char buffer[8192];
    for (int k = 0; k < 500; ++k) {
      const ssize_t n = ::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (n <= 0) break;
      for (ssize_t j = 0; j < n; ++j) {
        misplaced += buffer[j] == byteAt(arrived + static_cast<std::uint64_t>(j)) ? 0 : 1;
      }
      arrived += static_cast<std::uint64_t>(n);
    }
    return arrived >= handed && client.getSendSpace() == kQueue;
  });
  (void)::close(peer);
  ASSERT_TRUE(done);
  EXPECT_EQ(arrived, handed);
  EXPECT_EQ(misplaced, 0u);
  EXPECT_EQ(m_Recorder.count("communicationFailed", kClientOwner, 0), 0);
}

// Counts the wake-ups of an owner that runs only when woken.
struct VcomCountingWaker : VCOM::IVComWakeupFunction {
  void wakeup(int, IVCom*) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++wakeups;
      woken = true;
    }
    changed.notify_all();
  }
  bool waitForWakeup()
  {
    std::unique_lock<std::mutex> lock(mutex);
    const bool came = changed.wait_for(lock, sockettest::kWaitLimit, [this] { return woken; });
    woken = false;
    return came;
  }
  int count()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return wakeups;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool woken = false;
  int wakeups = 0;
};

// An owner that reads a few bytes per call and otherwise only runs when it
// is woken: the events its reads record ("data waiting") wake it once per
// dispatch, not once per read, and no wake-up it needs is lost: it receives
// the whole stream in order.
TEST_F(VComTest, AnOwnerReadingAFewBytesPerCallIsWokenOncePerDispatchAndMissesNothing)
{
  sockettest::RawListener peer(1);
  ASSERT_NE(peer.port(), 0);
  VcomCountingWaker waker;
  struct Reader : Recorder {
    IVCom* socket = nullptr;
    std::string got;
    int reads = 0;
    void onReceived(int ownerId, int childIndex) override
    {
      Recorder::onReceived(ownerId, childIndex);
      for (int k = 0; k < 3; ++k) {
        char piece[8];
        int n = 0;
        (void)socket->receive(piece, sizeof piece, &n);
        ++reads;
        got.append(piece, static_cast<std::size_t>(n));
        if (n < static_cast<int>(sizeof piece)) return;
      }
    }
  } reader;
  VComTcpClientSocket client;
  reader.socket = &client;
  int accepted = -1;
  ASSERT_NO_FATAL_FAILURE(connectWokenClient(client, waker, reader, peer, &accepted));
  std::string stream(3000, '\0');
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>('A' + i % 23 + i / 997);
  ASSERT_EQ(::send(accepted, stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));
  {
    std::lock_guard<std::mutex> lock(waker.mutex);
    waker.wakeups = 0;
  }
  while (reader.got.size() < stream.size()) {
    ASSERT_TRUE(waker.waitForWakeup()) << "a wake-up was lost after " << reader.got.size() << " bytes";
    ASSERT_EQ(client.processEvents(&reader), 0u);
  }
  EXPECT_TRUE(reader.got == stream);
  // Three reads per dispatch, each recording "data waiting": one wake-up
  // per dispatch at most.
  EXPECT_LE(waker.wakeups * 2, reader.reads);
  EXPECT_EQ(m_Recorder.count("connectionFailed", kClientOwner, 0), 0);
}

// An owner that reads each frame whole when called (its header, which fills
// the buffer it reads into, then the rest, then on until a read gets
// nothing) is woken and called once per frame that arrives, not a second
// time for the bytes of the frame it has already taken.
TEST_F(VComTest, AnOwnerReadingEachFrameWholeIsCalledOncePerFrame)
{
  sockettest::RawListener peer(1);
  ASSERT_NE(peer.port(), 0);
  VcomCountingWaker waker;
  constexpr int kHeader = 8;
  constexpr int kFrame = 56;
  struct FrameReader : Recorder {
    IVCom* socket = nullptr;
    int calls = 0;
    int frames = 0;
    int have = 0;
    void onReceived(int ownerId, int childIndex) override
    {
      Recorder::onReceived(ownerId, childIndex);
      ++calls;
      for (;;) {
        char piece[kFrame];
        int n = 0;
        (void)socket->receive(piece, have < kHeader ? kHeader - have : kFrame - have, &n);
        if (n <= 0) return;
        have += n;
        if (have == kFrame) {
          ++frames;
          have = 0;
        }
      }
    }
  } reader;
  VComTcpClientSocket client;
  reader.socket = &client;
  int accepted = -1;
  ASSERT_NO_FATAL_FAILURE(connectWokenClient(client, waker, reader, peer, &accepted));
  const std::string frame(kFrame, 'f');
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const int wakeupsBefore = waker.count();
    const int callsBefore = reader.calls;
    ASSERT_EQ(::send(accepted, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    while (reader.frames < k) {
      ASSERT_TRUE(waker.waitForWakeup()) << "the frame did not come";
      ASSERT_EQ(client.processEvents(&reader), 0u);
    }
    // Nothing is left for a further call: one more pass calls nobody.
    ASSERT_EQ(client.processEvents(&reader), 0u);
    EXPECT_EQ(reader.calls - callsBefore, 1);
    EXPECT_EQ(waker.count() - wakeupsBefore, 1);
  }
  EXPECT_EQ(m_Recorder.count("connectionFailed", kClientOwner, 0), 0);
}

// The owner reads with buffers of many sizes while the peer keeps writing:
// bytes taken straight from the connection into the owner's buffer, bytes
// the service's worker received into the queue and bytes put into the queue
// behind the owner's buffer all come out once and in the order sent.
TEST_F(VComTest, ReadsOfEverySizeTakeTheStreamInOrder)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  m_Port = ntohs(at.sin_port);

  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  const HResult r = client.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  ASSERT_TRUE(pump({&client}, [&] { return client.isConnected(); }));
  const int peer = ::accept(listener, nullptr, nullptr);
  (void)::close(listener);
  ASSERT_GE(peer, 0);

  const auto byteAt = [](std::uint64_t i) { return static_cast<char>((i * 13 + i / 509) % 241); };
  // Read sizes in turn: a frame header, small and large payloads, more than
  // the queue holds.
  const int sizes[] = {8, 1, 1500, 8, 70000, 3, 300000, 8, 65536, 17};
  constexpr std::uint64_t kTotal = 4 * VCOM::VComAbstractTcpSocket::kQueueSize;
  std::uint64_t written = 0;
  std::uint64_t arrived = 0;
  std::uint64_t misplaced = 0;
  std::size_t turn = 0;
  std::vector<char> buffer(300000);
  std::vector<char> piece(9000);
  const bool done = pump({&client}, [&] {
    // The peer writes pieces of changing size as long as the connection
    // takes them.
    while (written < kTotal) {
      const std::size_t n = std::min<std::uint64_t>(kTotal - written, 1000 + (written % 7919));
      for (std::size_t k = 0; k < n; ++k) piece[k] = byteAt(written + k);
      const ssize_t sent = ::send(peer, piece.data(), n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent <= 0) break;
      written += static_cast<std::uint64_t>(sent);
    }
    for (int k = 0; k < 50; ++k) {
      const int size = sizes[turn++ % (sizeof(sizes) / sizeof(sizes[0]))];
      int got = 0;
      (void)client.receive(buffer.data(), size, &got);
      if (got <= 0) break;
      for (int j = 0; j < got; ++j) misplaced += buffer[static_cast<std::size_t>(j)] == byteAt(arrived + static_cast<std::uint64_t>(j)) ? 0 : 1;
      arrived += static_cast<std::uint64_t>(got);
    }
    return arrived >= kTotal;
  });
  (void)::close(peer);
  ASSERT_TRUE(done);
  EXPECT_EQ(arrived, kTotal);
  EXPECT_EQ(misplaced, 0u);
}


// A send-ready event asked for by the owner calls onSent on the next
// dispatch, also when a disconnect was recorded after it (what the owner
// queued meanwhile leaves before the close), and not on a closed socket.
TEST_F(VComTest, SendReadyCallsOnSentBeforeADisconnectIsHandled)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));
  ASSERT_TRUE(pump({&client, &server}, [&] { return true; }));

  const std::size_t before = m_Recorder.calls.size();
  ASSERT_EQ(client.requestSendReady(), 0u);
  ASSERT_TRUE(pump({&client}, [&] { return m_Recorder.count("sent", kClientOwner, 0) >= 1; }));

  ASSERT_EQ(client.requestSendReady(), 0u);
  ASSERT_EQ(client.disconnect(), 0u);
  ASSERT_TRUE(pump({&client}, [&] { return m_Recorder.count("disconnected", kClientOwner, 0) >= 1; }));
  std::vector<std::string> order;
  for (std::size_t i = before; i < m_Recorder.calls.size(); ++i) {
    if (m_Recorder.calls[i].owner == kClientOwner) order.push_back(m_Recorder.calls[i].what);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"sent", "sent", "disconnected"}));
  EXPECT_EQ(client.requestSendReady(), VCOM::VCOM_E_STATE);
  EXPECT_EQ(server.requestSendReady(), VCOM::VCOM_E_NOT_SUPPORTED);
}

// A client whose connect hangs (a listener with a full accept queue) is
// disconnected: the attempt is given up at once and its socket closed, and
// the next connect, made at once, is a fresh attempt that reaches the
// server; the owner hears nothing of the first.
TEST_F(VComTest, DisconnectWhileConnectingClosesTheAttemptAndTheNextConnectIsFresh)
{
  sockettest::RawListener full(0);
  ASSERT_NE(full.port(), 0);
  ASSERT_TRUE(full.fill());
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));

  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  const std::set<std::string> before = sockettest::openSocketNames();
  ASSERT_EQ(client.connect(VComSocketAddress(), m_Loopback, full.port()), VCOM::VCOM_STARTED);
  const std::set<std::string> attempt = sockettest::addedNames(before, sockettest::openSocketNames());
  ASSERT_EQ(attempt.size(), 1u);
  EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_CONNECTING);

  ASSERT_EQ(client.disconnect(), 0u);
  EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_IDLE);
  EXPECT_EQ(sockettest::openSocketNames().count(*attempt.begin()), 0u) << "the attempt's socket is still open";

  const HResult r = client.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    return client.isConnected() && server.getSocket(1) != nullptr && server.getSocket(1)->isConnected();
  }));
  int count = 0;
  EXPECT_EQ(client.send("fresh", 5, &count), VCOM::VCOM_STARTED);
  std::string atServer;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    drain(server.getSocket(1), &atServer);
    return atServer.size() >= 5;
  }));
  EXPECT_EQ(atServer, "fresh");

  std::vector<std::string> heard;
  for (const Recorder::Call& c : m_Recorder.calls) {
    if (c.owner == kClientOwner && c.what != "sent") heard.push_back(c.what);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"connected"}));
}

// abortConnect on a client in each state: idle, twice in a row, after the
// service completed the connect but before the owner dispatched it, and
// after the owner heard onConnected. A disconnect of the idle client in
// between leaves nothing behind for the next connection.
TEST_F(VComTest, AbortConnectGivesUpOnlyAnAttemptTheOwnerHasNotSeenConnect)
{
  sockettest::RawListener peer(4);
  ASSERT_NE(peer.port(), 0);
  VComTcpClientSocket client;
  ASSERT_EQ(client.initialize(kClientOwner, &m_Waker), 0u);
  EXPECT_EQ(client.abortConnect(), VCOM::VCOM_E_STATE) << "idle";

  {
    SCOPED_TRACE("completed, not yet dispatched");
    const HResult r = client.connect(VComSocketAddress(), m_Loopback, peer.port());
    ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
    if (r == VCOM::VCOM_STARTED) {
      ASSERT_TRUE(m_Waker.waitForWakeup());  // the service told the connect's outcome
    }
    EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_CONNECTING);
    EXPECT_EQ(client.abortConnect(), 0u);
    EXPECT_EQ(client.getStatus(), VCOM::VCOM_STATUS_IDLE);
    EXPECT_EQ(client.abortConnect(), VCOM::VCOM_E_STATE) << "twice";
    EXPECT_EQ(client.processEvents(&m_Recorder), VCOM::VCOM_E_STATE);
    EXPECT_TRUE(m_Recorder.calls.empty());
    // The peer sees the connection it accepted end.
    const int accepted = peer.acceptOne();
    ASSERT_GE(accepted, 0);
    char byte = 0;
    EXPECT_EQ(sockettest::RawListener::readSome(accepted, &byte, 1), 0);
  }
  // A disconnect of the idle client leaves nothing behind that could end
  // the next connection.
  EXPECT_EQ(client.disconnect(), 0u);
  {
    SCOPED_TRACE("heard connected");
    const HResult r = client.connect(VComSocketAddress(), m_Loopback, peer.port());
    ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
    ASSERT_TRUE(pump({&client}, [&] { return client.isConnected(); }));
    EXPECT_EQ(m_Recorder.count("connected", kClientOwner, 0), 1);
    EXPECT_EQ(m_Recorder.count("disconnected", kClientOwner, 0), 0);
    EXPECT_EQ(client.abortConnect(), VCOM::VCOM_E_STATE);
    EXPECT_TRUE(client.isConnected());
    const int accepted = peer.acceptOne();
    ASSERT_GE(accepted, 0);
    int count = 0;
    EXPECT_EQ(client.send("on", 2, &count), VCOM::VCOM_STARTED);
    char text[2] = {};
    ASSERT_EQ(sockettest::RawListener::readSome(accepted, text, 2), 2);
    EXPECT_EQ(std::string(text, 2), "on");
  }
}

// A send the service reports as failed ends a client's connection: the
// owner hears onCommunicationFailed with the socket idle already, nothing
// more of that connection afterwards, and a connect made at once is a fresh
// one. (The failure is handed in through the service's completion entry
// point: a real one races with the peer's close reaching the receive.)
TEST_F(VComTest, FailedSendEndsTheClientConnectionBeforeTheOwnerHearsIt)
{
  VComTcpServerSocket server(1);
  ASSERT_NO_FATAL_FAILURE(listen(&server));
  VComTcpClientSocket client;
  ASSERT_NO_FATAL_FAILURE(connect(&client, kClientOwner, &server, 1));

  struct StatusAtFailure : Recorder {
    VComTcpClientSocket* socket = nullptr;
    int status = -1;
    void onCommunicationFailed(int ownerId, int childIndex, bool timedOut) override
    {
      status = socket->getStatus();
      Recorder::onCommunicationFailed(ownerId, childIndex, timedOut);
    }
  } owner;
  owner.socket = &client;
  ASSERT_EQ(client.onSendResult(VSOCK_E_OBJ), 0u);
  EXPECT_EQ(client.processEvents(&owner), 0u);
  ASSERT_EQ(owner.count("communicationFailed", kClientOwner, 0), 1);
  EXPECT_EQ(owner.status, VCOM::VCOM_STATUS_IDLE);
  EXPECT_EQ(client.processEvents(&owner), VCOM::VCOM_E_STATE);
  ASSERT_TRUE(pump({&server}, [&] { return m_Recorder.count("disconnected", kServerOwner, 1) == 1; }));

  const HResult r = client.connect(VComSocketAddress(), m_Loopback, m_Port);
  ASSERT_TRUE(r == 0 || r == VCOM::VCOM_STARTED) << std::hex << r;
  ASSERT_TRUE(pump({&client, &server}, [&] {
    return client.isConnected() && server.getSocket(1) != nullptr && server.getSocket(1)->isConnected();
  }));
  EXPECT_EQ(owner.calls.size(), 1u);
  EXPECT_EQ(m_Recorder.count("connected", kClientOwner, 0), 2);
  EXPECT_EQ(m_Recorder.count("disconnected", kClientOwner, 0), 0);
  EXPECT_EQ(m_Recorder.count("connectionFailed", kClientOwner, 0), 0);
}

}  // namespace
