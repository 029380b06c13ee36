#include "dbgc_LowIOEtherServer.h"

#include "dbgc_DebugConsoleThread.h"
#include "ThreadRepository.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLesWaitMs = 10000;

QCoreApplication& lesApp() {
  static int argc = 1;
  static char name[] = "dbgc_monitor_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                     ? QCoreApplication::instance()
                                     : new QCoreApplication(argc, argv);
  return *app;
}

HResult lesTop(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc == 0) {
    return 0x80000000u;
  }
  if (argv[0].equals("hello")) {
    return console->print("hello back\n");
  }
  return 0;
}
const DBGC::CommandModule kLesModules[] = {{"Top", lesTop, "basic"}};

const char kLesBanner[] = "== [?]  Help Display\n\nTop>";

// A TCP client of 127.0.0.1 with bounded reads.
class LesClient {
 public:
  explicit LesClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
  }
  ~LesClient() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  LesClient(const LesClient&) = delete;
  LesClient& operator=(const LesClient&) = delete;

  bool connected() const { return m_connected; }
  // This end's port.
  int localPort() const {
    sockaddr_in at{};
    socklen_t length = sizeof(at);
    return ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &length) == 0 ? ntohs(at.sin_port) : 0;
  }
  void send(const std::string& text) {
    ASSERT_EQ(::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  // Reads until the text holds `tail` (true), or the peer closes or the time
  // runs out (false).
  bool readUntil(const std::string& tail) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
    while (received.find(tail) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || readSome(static_cast<int>(left.count())) <= 0) {
        return false;
      }
    }
    return true;
  }
  // True when the server closed the connection in time; what came before
  // the close is kept in `received`.
  bool closedByPeer() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      const int r = readSome(static_cast<int>(left.count()));
      if (r == 0) {
        return true;
      }
      if (r < 0) {
        return false;
      }
    }
  }
  std::string received;

 private:
  // 1 bytes read, 0 closed (or reset), -1 time out.
  int readSome(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) {
      return -1;
    }
    char b[1024];
    const ssize_t n = ::recv(m_fd, b, sizeof(b), 0);
    if (n <= 0) {
      return 0;
    }
    received.append(b, static_cast<std::size_t>(n));
    return 1;
  }
  int m_fd = -1;
  bool m_connected = false;
};

class LowIOEtherServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)lesApp();
    ASSERT_EQ(m_os.result(), 0u);
  }
  void TearDown() override { m_thread.reset(); }

  // The console thread with the TCP channel for port (0: a free one), started.
  void startThread(int port = 0) {
    m_thread = std::make_unique<DBGC::DebugConsoleThread>(kLesModules, 1, port);
    ASSERT_EQ(m_thread->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                   TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()),
              0u);
    ASSERT_EQ(m_thread->start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
  }
  DBGC::LowIOEtherServer* channel() { return m_thread->getTcpChannel(); }

  // Starts the TCP console and answers its port (0 when it did not start).
  int startConsole() {
    if (m_thread->startEtherConsole() != 0u) {
      return 0;
    }
    return channel()->getLocalPort();
  }

  TMS::TMSInitializer m_os;
  std::unique_ptr<DBGC::DebugConsoleThread> m_thread;
};

TEST_F(LowIOEtherServerTest, ClientOfTheOwnUserIsServedAsBefore) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  const int port = startConsole();
  ASSERT_NE(port, 0);
  LesClient client(port);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.readUntil(kLesBanner));
  client.send("hello\r");
  ASSERT_TRUE(client.readUntil("hello\r\nhello back\nTop>"));
}

TEST_F(LowIOEtherServerTest, LoopbackClientOfAnotherUserOrOfNoKnownUserIsRefused) {
  const auto ownUid = static_cast<std::uint32_t>(::getuid());
  const struct {
    const char* name;
    bool found;
    std::uint32_t uid;
  } cases[] = {
      {"another user", true, ownUid + 1},
      {"root", true, 0},
      {"owner not listed", false, ownUid},
  };
  ASSERT_NO_FATAL_FAILURE(startThread());
  for (const auto& c : cases) {
    if (c.uid == ownUid && c.found) {
      continue;  // running as root: that row shows nothing
    }
    SCOPED_TRACE(c.name);
    std::atomic<int> asked{0};
    std::atomic<int> askedClientPort{-1};
    std::atomic<int> askedServerPort{-1};
    channel()->setPeerOwnerLookup([&, c](const DBGC::TcpEndpoint& client, const DBGC::TcpEndpoint& server,
                                         std::uint32_t* uid) {
      ++asked;
      askedClientPort = client.port;
      askedServerPort = server.port;
      *uid = c.uid;
      return c.found;
    });
    const int port = startConsole();
    ASSERT_NE(port, 0);
    {
      ::testing::internal::CaptureStdout();
      LesClient intruder(port);
      const bool connected = intruder.connected();
      intruder.send("hello\r");
      const bool closed = intruder.closedByPeer();
      const std::string log = ::testing::internal::GetCapturedStdout();
      ASSERT_TRUE(connected);
      EXPECT_TRUE(closed);
      EXPECT_NE(log.find("refused a debug console client from [127.0.0.1]:" + std::to_string(intruder.localPort())),
                std::string::npos)
          << log;
      EXPECT_EQ(intruder.received, "");  // not even the banner
      EXPECT_EQ(asked.load(), 1);
      EXPECT_EQ(askedClientPort.load(), intruder.localPort());
      EXPECT_EQ(askedServerPort.load(), port);
    }
    // The place is free again: the user's own client comes in.
    channel()->setPeerOwnerLookup([ownUid](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
      *uid = ownUid;
      return true;
    });
    {
      LesClient own(port);
      ASSERT_TRUE(own.connected());
      EXPECT_TRUE(own.readUntil(kLesBanner));
    }
    ASSERT_EQ(m_thread->stopEtherConsole(), 0u);
    channel()->setPeerOwnerLookup({});
  }
}

TEST_F(LowIOEtherServerTest, OtherAddressWithoutKeyDoesNotListenAndSaysSo) {
  // A port free a moment ago.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const int port = ntohs(at.sin_port);
  ::close(probe);

  ASSERT_NO_FATAL_FAILURE(startThread(port));
  channel()->setListenAddress("0.0.0.0");
  ::testing::internal::CaptureStdout();
  const HResult started = m_thread->startEtherConsole();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(started, 0x80000000u);
  EXPECT_EQ(channel()->getLocalPort(), 0);
  EXPECT_NE(out.find("no key for the debug console: not listening on [0.0.0.0]!"), std::string::npos) << out;
  LesClient client(port);
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(m_thread->stopEtherConsole(), 0u);
}

TEST_F(LowIOEtherServerTest, OtherAddressServesOnlyAClientWhoseFirstLineIsTheKey) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setListenAddress("0.0.0.0");
  channel()->setAccessKey("s3cret key");
  // The owner of a socket does not count here: the key does.
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t*) {
    return false;
  });
  const int port = startConsole();
  ASSERT_NE(port, 0);

  const struct {
    const char* name;
    std::string firstLine;
  } refused[] = {
      {"wrong key", "s3cret kez\r"},
      {"key prefix", "s3cret\r"},
      {"key and more", "s3cret key!\n"},
      {"empty line", "\r"},
      {"a command", "hello\r"},
      {"overlong line", std::string(DBGC::LowIOEtherServer::kMaxKeyLineLength + 1, 'k')},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    LesClient client(port);
    const bool connected = client.connected();
    client.send(c.firstLine);
    const bool closed = client.closedByPeer();
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(closed);
    EXPECT_EQ(client.received, "");
    EXPECT_NE(log.find("refused a debug console client from [127.0.0.1]"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << "the key is never logged";
  }

  const struct {
    const char* name;
    std::vector<std::string> parts;
  } served[] = {
      {"key with CR, command after the banner", {"s3cret key\r"}},
      {"key with LF", {"s3cret key\n"}},
      {"key in pieces", {"s3c", "ret ", "key\r\n"}},
      {"key and command at once", {"s3cret key\r\nhello\r"}},
  };
  for (const auto& c : served) {
    SCOPED_TRACE(c.name);
    LesClient client(port);
    ASSERT_TRUE(client.connected());
    for (const std::string& part : c.parts) {
      client.send(part);
    }
    ASSERT_TRUE(client.readUntil(kLesBanner));
    if (c.parts.back().find("hello") == std::string::npos) {
      client.send("hello\r");
    }
    EXPECT_TRUE(client.readUntil("hello\r\nhello back\nTop>"));
    EXPECT_EQ(client.received.find("s3cret"), std::string::npos);  // the key is never echoed
  }
}

// A client that connects and never sends its key (or only part of it)
// holds the one client place only for the key wait: then it is closed and
// logged, and the owner's client that comes next is served.
TEST_F(LowIOEtherServerTest, AClientSilentPastTheKeyWaitIsDroppedAndTheNextOneServed)
{
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setListenAddress("0.0.0.0");
  channel()->setAccessKey("s3cret key");
  channel()->setKeyWaitLimit(150);
  const int port = startConsole();
  ASSERT_NE(port, 0);

  const struct {
    const char* name;
    std::string sent;
  } silent[] = {
      {"sends nothing", ""},
      {"sends part of the key", "s3cr"},
  };
  for (const auto& c : silent) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    LesClient idle(port);
    const bool connected = idle.connected();
    if (!c.sent.empty()) {
      idle.send(c.sent);
    }
    const bool closed = idle.closedByPeer();
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(closed) << "the silent client still holds the place";
    EXPECT_EQ(idle.received, "");
    EXPECT_NE(log.find("refused a debug console client from [127.0.0.1]:" + std::to_string(idle.localPort()) +
                       " (no key in time)"),
              std::string::npos)
        << log;

    LesClient owner(port);
    ASSERT_TRUE(owner.connected());
    owner.send("s3cret key\r");
    ASSERT_TRUE(owner.readUntil(kLesBanner));
    owner.send("hello\r");
    EXPECT_TRUE(owner.readUntil("hello\r\nhello back\nTop>"));
  }
}

TEST(ProcNetTcp, LinesAreReadWithTheirEndpointsAndOwner) {
  // The kernel prints each 32-bit group of the address as a number in the
  // machine's byte order: 127.0.0.1 is 0100007F on a little-endian machine.
  const auto group = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", value);
    return std::string(text);
  };
  const std::string v4Loopback = group(127, 0, 0, 1);
  const std::string v4Other = group(10, 1, 2, 3);
  const std::string v6Mapped = group(0, 0, 0, 0) + group(0, 0, 0, 0) + group(0, 0, 0xFF, 0xFF) + group(127, 0, 0, 1);
  const std::string v6One = group(0, 0, 0, 0) + group(0, 0, 0, 0) + group(0, 0, 0, 0) + group(0, 0, 0, 1);
  const std::string tail = " 01 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0000000000000000 20 4 30 10 -1";

  const std::uint8_t loopback[4] = {127, 0, 0, 1};
  const std::uint8_t other[4] = {10, 1, 2, 3};
  DBGC::TcpEndpoint v6Loopback;
  v6Loopback.address[15] = 1;
  v6Loopback.port = 0xC350;

  const struct {
    const char* name;
    std::string line;
    bool parsed;
    DBGC::TcpEndpoint local;
    DBGC::TcpEndpoint remote;
    std::uint32_t uid;
  } cases[] = {
      {"IPv4", "   0: " + v4Loopback + ":C352 " + v4Other + ":0016" + tail, true,
       DBGC::TcpEndpoint::fromIPv4(loopback, 0xC352), DBGC::TcpEndpoint::fromIPv4(other, 0x16), 1000},
      {"IPv4, lower-case digits, root",
       "  12: 0100007f:c352 0100007f:ea60 01 00000000:00000000 00:00000000 00000000     0        0 1 1", true,
       DBGC::TcpEndpoint::fromIPv4(loopback, 0xC352), DBGC::TcpEndpoint::fromIPv4(loopback, 0xEA60), 0},
      {"IPv6 mapped IPv4 equals the IPv4 form", "   1: " + v6Mapped + ":C352 " + v6One + ":C350" + tail, true,
       DBGC::TcpEndpoint::fromIPv4(loopback, 0xC352), v6Loopback, 1000},
      {"largest uid", "   0: " + v4Loopback + ":0001 " + v4Loopback + ":0002 01 0:0 0:0 0 4294967295 0 1", true,
       DBGC::TcpEndpoint::fromIPv4(loopback, 1), DBGC::TcpEndpoint::fromIPv4(loopback, 2), 0xFFFFFFFFu},
      {"heading", "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode",
       false, {}, {}, 0},
      {"empty", "", false, {}, {}, 0},
      {"uid beyond 32 bits", "   0: " + v4Loopback + ":0001 " + v4Loopback + ":0002 01 0:0 0:0 0 4294967296 0 1",
       false, {}, {}, 0},
      {"uid not a number", "   0: " + v4Loopback + ":0001 " + v4Loopback + ":0002 01 0:0 0:0 0 -1 0 1", false, {}, {}, 0},
      {"no uid", "   0: " + v4Loopback + ":0001 " + v4Loopback + ":0002 01 0:0 0:0 0", false, {}, {}, 0},
      {"short address", "   0: 100007F:0001 " + v4Loopback + ":0002" + tail, false, {}, {}, 0},
      {"address not hexadecimal", "   0: 0100007G:0001 " + v4Loopback + ":0002" + tail, false, {}, {}, 0},
      {"port of 5 digits", "   0: " + v4Loopback + ":00001 " + v4Loopback + ":0002" + tail, false, {}, {}, 0},
      {"no port", "   0: " + v4Loopback + " " + v4Loopback + ":0002" + tail, false, {}, {}, 0},
      {"IPv4 beside IPv6", "   0: " + v4Loopback + ":0001 " + v6One + ":0002" + tail, false, {}, {}, 0},
      {"no slot number", v4Loopback + ":0001 " + v4Loopback + ":0002" + tail, false, {}, {}, 0},
      {"cut short", "   0: " + v4Loopback + ":0001", false, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBGC::ProcNetTcpEntry entry;
    entry.uid = 77;
    EXPECT_EQ(DBGC::parseProcNetTcpLine(c.line, &entry), c.parsed);
    if (c.parsed) {
      EXPECT_TRUE(entry.local == c.local);
      EXPECT_TRUE(entry.remote == c.remote);
      EXPECT_EQ(entry.uid, c.uid);
    } else {
      EXPECT_EQ(entry.uid, 77u);  // untouched
    }
  }
}

TEST(ProcNetTcp, OwnerOfARealLoopbackConnectionIsThisUser) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const auto serverPort = ntohs(at.sin_port);

  LesClient client(serverPort);
  ASSERT_TRUE(client.connected());
  const std::uint8_t loopback[4] = {127, 0, 0, 1};
  const auto clientEnd = DBGC::TcpEndpoint::fromIPv4(loopback, static_cast<std::uint16_t>(client.localPort()));
  const auto serverEnd = DBGC::TcpEndpoint::fromIPv4(loopback, serverPort);

  std::uint32_t uid = 0xDEAD;
  ASSERT_TRUE(DBGC::findTcpSocketOwner(clientEnd, serverEnd, &uid));
  EXPECT_EQ(uid, static_cast<std::uint32_t>(::getuid()));
  // No socket has these ends.
  const auto nobody = DBGC::TcpEndpoint::fromIPv4(loopback, static_cast<std::uint16_t>(serverPort ^ 0x8000));
  EXPECT_FALSE(DBGC::findTcpSocketOwner(nobody, serverEnd, &uid));
  ::close(listener);
}

TEST(ListenAddress, LoopbackIsTheWhole127Block) {
  EXPECT_TRUE(DBGC::isLoopbackListenAddress("127.0.0.1"));
  EXPECT_TRUE(DBGC::isLoopbackListenAddress("127.1.2.3"));
  EXPECT_FALSE(DBGC::isLoopbackListenAddress("0.0.0.0"));
  EXPECT_FALSE(DBGC::isLoopbackListenAddress("192.168.1.10"));
  EXPECT_FALSE(DBGC::isLoopbackListenAddress("128.0.0.1"));
  EXPECT_FALSE(DBGC::isLoopbackListenAddress("not an address"));
  EXPECT_FALSE(DBGC::isLoopbackListenAddress(""));
}

}  // namespace
