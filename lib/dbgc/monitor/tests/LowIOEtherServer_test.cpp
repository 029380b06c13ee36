#include "dbgc_LowIOEtherServer.h"

#include "ConsoleThreadWithTcpEvents.h"
#include "DoorAttacks.h"
#include "dbgc_DebugConsoleThread.h"
#include "dbgc_SockDiag.h"
#include "dbgc_console.h"
#include "ThreadRepository.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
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

// Every line the console hands to its module, whatever its words.
std::atomic<int> gLesModuleCalls{0};

HResult lesTop(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  ++gLesModuleCalls;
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

// The key of the tests that listen off loopback: long enough to be used.
const std::string kLesKey = "s3cret key of the owner";

// A TCP client of 127.0.0.1 with bounded reads; `from` names the loopback
// address its own end is bound to (any of 127.0.0.0/8), 127.0.0.1 when null.
class LesClient {
 public:
  explicit LesClient(int port, const char* from = nullptr) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && from != nullptr) {
      sockaddr_in at{};
      at.sin_family = AF_INET;
      m_bound = ::inet_pton(AF_INET, from, &at.sin_addr) == 1 &&
                ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
      if (!m_bound) {
        return;
      }
    }
    m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    // Parts sent one by one leave one by one.
    const int on = 1;
    (void)::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  }
  ~LesClient() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  LesClient(const LesClient&) = delete;
  LesClient& operator=(const LesClient&) = delete;

  bool connected() const { return m_connected; }
  // False when the address asked for could not be bound.
  bool bound() const { return m_bound; }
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
  bool m_bound = true;
  bool m_connected = false;
};

// The process-wide debug output while registered, with a bounded wait for
// a text.
class LesOutput : public DBGC::IOutputChannel {
 public:
  HResult write(const char* text, std::uint32_t length) override {
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_text.append(text, length);
    }
    m_changed.notify_all();
    return 0;
  }
  bool waitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(kLesWaitMs),
                              [&] { return m_text.find(text) != std::string::npos; });
  }
  std::string text() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_text;
  }
  // Waits until more text has come or the time is reached; false then.
  bool waitForChange(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::size_t before = m_text.size();
    return m_changed.wait_until(lock, until, [&] { return m_text.size() != before; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_text;
};

// An output registered for the life of the object, also when a test ends
// early.
class LesOutputRegistration {
 public:
  explicit LesOutputRegistration(LesOutput* output) : m_output(output) {
    m_registered = dbgc_addOutputChannel(output) == 0u;
  }
  ~LesOutputRegistration() {
    if (m_registered) {
      (void)dbgc_removeOutputChannel(m_output);
    }
  }
  LesOutputRegistration(const LesOutputRegistration&) = delete;
  LesOutputRegistration& operator=(const LesOutputRegistration&) = delete;
  bool registered() const { return m_registered; }

 private:
  LesOutput* m_output;
  bool m_registered = false;
};

std::size_t lesCount(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

class LowIOEtherServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)lesApp();
    ASSERT_EQ(m_os.result(), 0u);
  }
  void TearDown() override { m_thread.reset(); }

  // The console thread with the TCP channel for port (0: a free one), started.
  void startThread(int port = 0) {
    m_thread = std::make_unique<dbgctest::ConsoleThreadWithTcpEvents>(kLesModules, 1, port);
    ASSERT_EQ(m_thread->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                   TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()),
              0u);
    ASSERT_EQ(m_thread->start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
  }
  DBGC::LowIOEtherServer* channel() { return m_thread->getTcpChannel(); }

  // Starts the TCP console and answers its port (0 when it did not start).
  int startConsole() {
    if (m_thread->runInThread(true) != 0u) {
      return 0;
    }
    return channel()->getLocalPort();
  }
  // Stops the TCP console: stopEtherConsole's result.
  HResult stopConsole() { return m_thread->runInThread(false); }
  // Starts the TCP console on every interface with the key, every refusal
  // logged at once and clients waiting for their key as long as a test
  // runs; answers its port (0 when it did not start there).
  int startKeyedConsole() {
    channel()->setListenAddress("0.0.0.0");
    channel()->setAccessKey(kLesKey);
    channel()->setRefusalLogInterval(0);
    channel()->setKeyWaitLimit(600000);
    const int port = startConsole();
    return port != 0 && channel()->getBoundAddress() == "0.0.0.0" ? port : 0;
  }
  // True once the output told that client's refusal for why.
  static bool refusedAs(LesOutput& output, const LesClient& client, const std::string& why) {
    return output.waitFor(":" + std::to_string(client.localPort()) + " (" + why + ")!");
  }

  TMS::TMSInitializer m_os;
  std::unique_ptr<dbgctest::ConsoleThreadWithTcpEvents> m_thread;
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
    const char* logged;
  } cases[] = {
      {"another user", true, ownUid + 1, "(not this user's connection)"},
      {"root", true, 0, "(not this user's connection)"},
      {"owner not listed", false, ownUid, "(owner lookup failed)"},
  };
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setRefusalLogInterval(0);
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
      EXPECT_NE(log.find("refused a debug console client from [127.0.0.1]:" + std::to_string(intruder.localPort()) +
                         " " + c.logged),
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
    ASSERT_EQ(stopConsole(), 0u);
    channel()->setPeerOwnerLookup({});
  }
}

// Off loopback a client is told apart by its key alone: without a key, or
// with one short enough to be guessed, the console listens on loopback only
// (where a client's owner tells it apart), says why and never says the key.
TEST_F(LowIOEtherServerTest, OtherAddressWithoutAUsableKeyListensOnLoopbackOnlyAndSaysSo) {
  const struct {
    const char* name;
    std::string key;
    std::string reason;  // given by the owner of the channel
    const char* told;
  } cases[] = {
      {"no key", "", "", "(set DebugConsoleKey)"},
      {"no key, and why", "", "DebugConsoleKey not used: it is somewhere odd", "(DebugConsoleKey not used: it is somewhere odd)"},
      {"15 characters", "fifteen chars!!", "", "(DebugConsoleKey not used: it is shorter than 16 characters)"},
      {"15 characters of two bytes each", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "", "(DebugConsoleKey not used: it is shorter than 16 characters)"},
      // No client could send it: a longer key line is refused.
      {"257 bytes", std::string(DBGC::LowIOEtherServer::kMaxKeyLineLength + 1, 'k'), "",
       "(DebugConsoleKey not used: it is longer than 256 bytes)"},
  };
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    *uid = static_cast<std::uint32_t>(::getuid());
    return true;
  });
  channel()->setListenAddress("0.0.0.0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    channel()->setAccessKey(c.key);
    channel()->setMissingKeyReason(c.reason);
    ::testing::internal::CaptureStdout();
    const int port = startConsole();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(port, 0);
    EXPECT_EQ(channel()->getBoundAddress(), "127.0.0.1");
    EXPECT_NE(out.find("[W] LowIOEtherServer::initialize - no usable key for the debug console: listening on "
                       "[127.0.0.1] only, not on [0.0.0.0]! " +
                       std::string(c.told)),
              std::string::npos)
        << out;
    if (!c.key.empty()) {
      EXPECT_EQ(out.find(c.key), std::string::npos) << "the key is never told";
    }
    // The loopback rules: the user's own client is served at once, no key
    // asked.
    {
      LesClient client(port);
      ASSERT_TRUE(client.connected());
      ASSERT_TRUE(client.readUntil(kLesBanner));
      client.send("hello\r");
      EXPECT_TRUE(client.readUntil("hello back\nTop>"));
    }
    ASSERT_EQ(stopConsole(), 0u);
  }
  // Sixteen characters are enough, and 256 bytes are not too many: a client
  // that sends such a key is served.
  for (const std::string& key : {std::string("sixteen chars!!!"),
                                std::string(DBGC::LowIOEtherServer::kMaxKeyLineLength, 'k')}) {
    SCOPED_TRACE(std::to_string(key.size()) + " bytes");
    channel()->setAccessKey(key);
    channel()->setMissingKeyReason("");
    const int port = startConsole();
    ASSERT_NE(port, 0);
    EXPECT_EQ(channel()->getBoundAddress(), "0.0.0.0");
    {
      LesClient client(port);
      ASSERT_TRUE(client.connected());
      client.send(key + "\r");
      EXPECT_TRUE(client.readUntil(kLesBanner));
    }
    EXPECT_EQ(stopConsole(), 0u);
  }
}

// Clients that wait for their key cannot keep the owner out: one address
// holds at most kMaxWaitingPerAddress places with clients that wait (a
// further one takes the place of the address's oldest client waiting for
// its key, once that one has had its time to send it), one place always
// stays free for the next client (the oldest waiting client of the address
// holding the most, and of those holding as many of the one refused most
// lately, gives its place up), and a client with the key is served while
// the others still wait. Once one is served, a further client is closed at
// once.
TEST_F(LowIOEtherServerTest, ClientsWaitingForTheirKeyCannotKeepTheOwnerOut) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  const int port = startKeyedConsole();  // the silent ones wait for the whole test
  ASSERT_NE(port, 0);
  const auto refused = [&](const LesClient& client, const std::string& why) { return refusedAs(output, client, why); };

  // One address: its first clients wait, the next takes the place of the
  // oldest when that one's time to send its key is over.
  std::vector<std::unique_ptr<LesClient>> silent;
  for (std::uint32_t i = 0; i <= DBGC::LowIOEtherServer::kMaxWaitingPerAddress; ++i) {
    silent.push_back(std::make_unique<LesClient>(port, "127.0.0.2"));
    ASSERT_TRUE(silent.back()->connected());
  }
  EXPECT_TRUE(silent.front()->closedByPeer());
  EXPECT_TRUE(refused(*silent.front(), "its place went to a newer client of its address")) << output.text();

  // Other addresses take every other place: the last one taken frees the
  // oldest still waiting (its address holds as many as any, and had a
  // client refused).
  const std::uint32_t others = DBGC::LowIOEtherServer::kClientPlaces - DBGC::LowIOEtherServer::kMaxWaitingPerAddress;
  for (std::uint32_t i = 0; i < others; ++i) {
    const std::string from = "127.0.0." + std::to_string(3 + i / DBGC::LowIOEtherServer::kMaxWaitingPerAddress);
    silent.push_back(std::make_unique<LesClient>(port, from.c_str()));
    ASSERT_TRUE(silent.back()->connected());
  }
  EXPECT_TRUE(silent[1]->closedByPeer());
  EXPECT_TRUE(refused(*silent[1], "its place went to a newer client")) << output.text();

  // The owner, from yet another address, is served beside them; taking the
  // free place, it makes the oldest of the next address give up its own.
  LesClient owner(port, "127.0.0.1");
  ASSERT_TRUE(owner.connected());
  owner.send(kLesKey + "\r");
  ASSERT_TRUE(owner.readUntil(kLesBanner));
  owner.send("hello\r");
  EXPECT_TRUE(owner.readUntil("hello back\nTop>"));
  LesClient& oldestOfTheNext = *silent[DBGC::LowIOEtherServer::kMaxWaitingPerAddress + 1];
  EXPECT_TRUE(oldestOfTheNext.closedByPeer());
  EXPECT_TRUE(refused(oldestOfTheNext, "its place went to a newer client")) << output.text();
  EXPECT_EQ(lesCount(output.text(), "refused a debug console client"), 3u) << output.text();

  // One client at a time.
  LesClient second(port, "127.0.0.9");
  ASSERT_TRUE(second.connected());
  EXPECT_TRUE(second.closedByPeer());
  EXPECT_TRUE(refused(second, "console in use")) << output.text();
}

// Clients held after a wrong key keep no newcomer of their address out: the
// address's share of the places counts only clients still waiting for their
// key line. The held ones stay open (what they send is dropped) until their
// places are wanted: when the places run out, a held client gives its place
// up before any other.
TEST_F(LowIOEtherServerTest, ClientsHeldAfterAWrongKeyKeepNoNewcomerOut) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  channel()->setWrongKeyDelay(600000);  // held, and counted, for the whole test
  const int port = startKeyedConsole();
  ASSERT_NE(port, 0);
  const auto refused = [&](const LesClient& client, const std::string& why) { return refusedAs(output, client, why); };

  std::vector<std::unique_ptr<LesClient>> guessers;
  for (std::uint32_t i = 0; i < DBGC::LowIOEtherServer::kMaxKeyTriesPerAddress; ++i) {
    guessers.push_back(std::make_unique<LesClient>(port, "127.0.0.2"));
    ASSERT_TRUE(guessers.back()->connected());
    guessers.back()->send("not the key\r");
    ASSERT_TRUE(refused(*guessers.back(), "wrong key")) << output.text();
  }
  // Held and deaf: the key it sends now is dropped.
  LesClient& held = *guessers.back();
  held.send(kLesKey + "\r");

  // Newcomers of that address wait beside the held ones; a further one
  // takes the place of the oldest still silent, never of a held one.
  std::vector<std::unique_ptr<LesClient>> silent;
  for (std::uint32_t i = 0; i <= DBGC::LowIOEtherServer::kMaxWaitingPerAddress; ++i) {
    silent.push_back(std::make_unique<LesClient>(port, "127.0.0.2"));
    ASSERT_TRUE(silent.back()->connected());
  }
  EXPECT_TRUE(silent.front()->closedByPeer());
  EXPECT_TRUE(refused(*silent.front(), "its place went to a newer client of its address")) << output.text();
  EXPECT_EQ(output.text().find("too many clients"), std::string::npos) << output.text();

  // The places run out (2 held, 2 silent, 2 of each of two other
  // addresses): the held client whose hold ends first gives its place up,
  // not one that waits for its key line.
  std::vector<std::unique_ptr<LesClient>> others;
  for (const char* from : {"127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4"}) {
    others.push_back(std::make_unique<LesClient>(port, from));
    ASSERT_TRUE(others.back()->connected());
  }
  EXPECT_TRUE(guessers.front()->closedByPeer());
  EXPECT_TRUE(refused(*guessers.front(), "its place went to a newer client")) << output.text();

  // The owner, from an address with no tries counting, is served; the
  // place it took makes the other held client give up its own, never let
  // in by the key it sent while held.
  LesClient owner(port, "127.0.0.1");
  ASSERT_TRUE(owner.connected());
  owner.send(kLesKey + "\r");
  ASSERT_TRUE(owner.readUntil(kLesBanner));
  EXPECT_TRUE(held.closedByPeer());
  EXPECT_EQ(held.received, "");
  // A key line that comes while one client is served is not compared.
  silent.back()->send(kLesKey + "\r");
  EXPECT_TRUE(silent.back()->closedByPeer());
  EXPECT_TRUE(refused(*silent.back(), "console in use")) << output.text();
  EXPECT_EQ(lesCount(output.text(), "(wrong key)"), DBGC::LowIOEtherServer::kMaxKeyTriesPerAddress) << output.text();
  EXPECT_EQ(lesCount(output.text(), "(its place went to a newer client)"), 2u) << output.text();
}

// A wrong key counts as a try of its address for the wrong-key delay after
// it, whether or not its client is still held: while its address has
// kMaxKeyTriesPerAddress tries counting, or all addresses together
// kMaxKeyTriesInAll, a key line waits, its client open, and is compared
// once a try's time is over, in the order the lines came. So keys are
// compared no faster than that, and the owner's own key line, which waits
// too, is served then.
TEST_F(LowIOEtherServerTest, KeysAreComparedNoFasterThanTheirTriesAllow) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  constexpr std::uint32_t kDelayMs = 2000;
  channel()->setWrongKeyDelay(kDelayMs);
  const auto refused = [&](const LesClient& client, const std::string& why) { return refusedAs(output, client, why); };

  const struct {
    const char* name;
    // The addresses (127.0.0.<first> on) whose wrong keys use the tries up.
    int first;
    std::uint32_t tries;
    std::uint32_t perAddress;
  } cases[] = {
      {"one address", 2, DBGC::LowIOEtherServer::kMaxKeyTriesPerAddress,
       DBGC::LowIOEtherServer::kMaxKeyTriesPerAddress},
      {"all addresses", 20, DBGC::LowIOEtherServer::kMaxKeyTriesInAll, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int port = startKeyedConsole();  // no tries counting yet
    ASSERT_NE(port, 0);
    const std::string newAddress = "127.0.0." + std::to_string(c.first + static_cast<int>(c.tries / c.perAddress));
    std::vector<std::unique_ptr<LesClient>> guessers;
    // Every try below is compared no sooner than this.
    const auto firstSent = std::chrono::steady_clock::now();
    for (std::uint32_t i = 0; i < c.tries; ++i) {
      const std::string from = "127.0.0." + std::to_string(c.first + static_cast<int>(i / c.perAddress));
      guessers.push_back(std::make_unique<LesClient>(port, from.c_str()));
      ASSERT_TRUE(guessers.back()->connected());
      guessers.back()->send("not the key\r");
      ASSERT_TRUE(refused(*guessers.back(), "wrong key")) << output.text();
    }
    // The tries are used up: a further wrong key (of the last address, or
    // of a new one) and then the owner's key (from the same address) wait.
    const std::string from = c.perAddress > 1 ? "127.0.0." + std::to_string(c.first) : newAddress;
    LesClient late(port, from.c_str());
    ASSERT_TRUE(late.connected());
    late.send("not the key either\r");
    LesClient owner(port, from.c_str());
    ASSERT_TRUE(owner.connected());
    owner.send(kLesKey + "\r");
    ASSERT_TRUE(owner.readUntil(kLesBanner)) << output.text();
    const auto served = std::chrono::steady_clock::now();
    EXPECT_TRUE(refused(late, "wrong key")) << output.text();
    // The tick counts whole milliseconds: the end comes at most one early.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(served - firstSent).count(), kDelayMs - 1);
    EXPECT_EQ(late.received, "");
    EXPECT_EQ(stopConsole(), 0u);
  }
}

// When the places run out, a newcomer keeps its place against key lines
// queued from other addresses: the address that holds the most places
// gives one up, and between addresses that hold as many, the one whose
// clients were refused most lately. Between key lines that wait for a try,
// the line of the address refused least lately is compared first. The
// owner's key line is compared, and it is let in, before any of theirs.
TEST_F(LowIOEtherServerTest, ANewcomerKeepsItsPlaceAgainstKeyLinesQueuedFromOtherAddresses) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  using Counts = DBGC::LowIOEtherServer::AdmissionCounts;
  constexpr std::uint32_t kPlaces = DBGC::LowIOEtherServer::kClientPlaces;
  const struct {
    const char* name;
    // The wrong keys that use the tries up: their addresses and how many
    // from each (their clients close then; the tries still count).
    int guessersFirst;
    int guessersAddresses;
    int guessersPerAddress;
    // The addresses (one each, from the first) whose key lines then wait
    // for a try in every place but one; refused once before when
    // `refusedBefore`.
    int queuedFirst;
    bool oneAddress;
    bool refusedBefore;
    std::uint32_t wrongKeyDelayMs;  // the owner's line waits as long
  } cases[] = {
      // 127.0.0.2 holds seven places (it has used its tries).
      {"one address holds the other places", 2, 1, 2, 2, true, false, 600000},
      // Seven addresses hold one place each, as the owner does; all tries
      // are used.
      {"seven addresses refused before hold one place each", 20, 8, 1, 30, false, true, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(startThread());
    LesOutput output;
    const LesOutputRegistration registration(&output);
    ASSERT_TRUE(registration.registered());
    channel()->setWrongKeyDelay(c.wrongKeyDelayMs);
    const int port = startKeyedConsole();
    ASSERT_NE(port, 0);
    const auto refused = [&](const LesClient& client, const std::string& why) { return refusedAs(output, client, why); };
    const auto waitForCounts = [&](const std::function<bool(const Counts&)>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
      while (!done(channel()->getAdmissionCounts()) && std::chrono::steady_clock::now() < end) {
        (void)output.waitForChange(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
      }
      return done(channel()->getAdmissionCounts());
    };
    const auto queuedAddress = [&](std::uint32_t i) {
      return "127.0.0." + std::to_string(c.queuedFirst + (c.oneAddress ? 0 : static_cast<int>(i)));
    };
    if (c.refusedBefore) {
      for (std::uint32_t i = 0; i + 1 < kPlaces; ++i) {
        LesClient page(port, queuedAddress(i).c_str());
        ASSERT_TRUE(page.connected());
        page.send("GET / HTTP/1.1\r\n");
        ASSERT_TRUE(refused(page, "HTTP request")) << output.text();
      }
    }
    for (int i = 0; i < c.guessersAddresses * c.guessersPerAddress; ++i) {
      const std::string from = "127.0.0." + std::to_string(c.guessersFirst + i / c.guessersPerAddress);
      LesClient guesser(port, from.c_str());
      ASSERT_TRUE(guesser.connected());
      guesser.send("not the key\r");
      ASSERT_TRUE(refused(guesser, "wrong key")) << output.text();
    }
    ASSERT_TRUE(waitForCounts([](const Counts& counts) { return counts.held == 0; }));
    std::vector<std::unique_ptr<LesClient>> queued;
    for (std::uint32_t i = 0; i + 1 < kPlaces; ++i) {
      queued.push_back(std::make_unique<LesClient>(port, queuedAddress(i).c_str()));
      ASSERT_TRUE(queued.back()->connected());
      queued.back()->send("not the key either\r");
    }
    ASSERT_TRUE(waitForCounts([&](const Counts& counts) { return counts.queued == kPlaces - 1; }))
        << output.text();

    // The owner takes the last place: one of theirs gives its own up.
    LesClient owner(port, "127.0.0.1");
    ASSERT_TRUE(owner.connected());
    owner.send(kLesKey + "\r");
    ASSERT_TRUE(owner.readUntil(kLesBanner)) << output.text();
    EXPECT_EQ(lesCount(output.text(), "(its place went to a newer client)"), 1u) << output.text();
    // Their lines were not compared: the owner's went first.
    EXPECT_EQ(lesCount(output.text(), "(wrong key)"),
              static_cast<std::size_t>(c.guessersAddresses * c.guessersPerAddress))
        << output.text();
    EXPECT_EQ(channel()->getAdmissionCounts().queued, 0u);
    EXPECT_EQ(stopConsole(), 0u);
    m_thread.reset();
  }
}

// The door counts refused clients for a bounded number of addresses: beyond
// kRememberedAddresses, a new address takes the record of the one refused
// least lately, and the owner is served as before.
TEST_F(LowIOEtherServerTest, RefusedAddressesAreRememberedWithinABound) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  const int port = startKeyedConsole();
  ASSERT_NE(port, 0);
  const std::size_t kAddresses = DBGC::LowIOEtherServer::kRememberedAddresses + 44;
  for (std::size_t i = 0; i < kAddresses; ++i) {
    const std::string from = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
    LesClient page(port, from.c_str());
    ASSERT_TRUE(page.connected()) << from;
    page.send("GET / HTTP/1.1\r\n");
    ASSERT_TRUE(page.closedByPeer()) << from;
  }
  const DBGC::LowIOEtherServer::AdmissionCounts counts = channel()->getAdmissionCounts();
  EXPECT_EQ(counts.refused, kAddresses);
  EXPECT_EQ(counts.rememberedAddresses, DBGC::LowIOEtherServer::kRememberedAddresses);
  LesClient owner(port, "127.0.0.1");
  ASSERT_TRUE(owner.connected());
  owner.send(kLesKey + "\r");
  EXPECT_TRUE(owner.readUntil(kLesBanner));
}

// A client whose key line reaches the door only after newer clients of its
// address have come (its line on its way, its sender held up) keeps its
// place for its time to send the line: newcomers beyond the address's share
// get places beside it.
TEST_F(LowIOEtherServerTest, AClientKeepsItsPlaceWhileItsKeyLineIsOnItsWay) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  const int port = startKeyedConsole();
  ASSERT_NE(port, 0);
  const auto accepted = [&](std::uint64_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
    while (channel()->getAdmissionCounts().accepted < n && std::chrono::steady_clock::now() < end) {
      (void)output.waitForChange(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    }
    return channel()->getAdmissionCounts().accepted >= n;
  };
  LesClient owner(port, "127.0.0.2");
  ASSERT_TRUE(owner.connected());
  ASSERT_TRUE(accepted(1));
  std::vector<std::unique_ptr<LesClient>> newer;
  for (std::uint32_t i = 0; i < DBGC::LowIOEtherServer::kMaxWaitingPerAddress; ++i) {
    newer.push_back(std::make_unique<LesClient>(port, "127.0.0.2"));
    ASSERT_TRUE(newer.back()->connected());
  }
  ASSERT_TRUE(accepted(1 + DBGC::LowIOEtherServer::kMaxWaitingPerAddress));
  owner.send(kLesKey + "\r");
  ASSERT_TRUE(owner.readUntil(kLesBanner)) << output.text();
  EXPECT_EQ(output.text().find("refused"), std::string::npos) << output.text();
}

// Connections from the owner's own address (another local account shares
// it, and every client of the machine when the door listens beyond
// loopback) that send a wrong key as they connect and come back as soon as
// the door closes them: the owner, sending its key as it connects, is
// served each time, its key line compared once their tries allow.
TEST_F(LowIOEtherServerTest, WrongKeysFromTheOwnersAddressCannotKeepTheOwnerOut) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  for (const int guessers : {2, 4}) {
    SCOPED_TRACE(std::to_string(guessers) + " connections sending wrong keys");
    const int port = startKeyedConsole();
    ASSERT_NE(port, 0);
    // One line a second: the guessers' refusals while the owner is served
    // come back thousands of times.
    channel()->setRefusalLogInterval(DBGC::LowIOEtherServer::kRefusalLogIntervalMs);
    {
      dbgctest::DoorSquatters attack(port, 1, 1, guessers, dbgctest::DoorClientAct::SendWrongKey);
      ASSERT_TRUE(attack.running());
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
      while (attack.up() < guessers && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
      }
      ASSERT_EQ(attack.up(), guessers);
      ASSERT_TRUE(output.waitFor("(wrong key)")) << output.text();
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("session " + std::to_string(i + 1));
        // One connection: a refusal is not hidden by connecting again.
        const dbgctest::DoorTry owner = dbgctest::doorOwnerTry(port, kLesKey + "\r", kLesBanner, kLesWaitMs);
        EXPECT_TRUE(owner.served) << (owner.closedByDoor ? "closed by the door" : "without a prompt in time") << "\n"
                                  << output.text();
      }
    }
    EXPECT_EQ(stopConsole(), 0u);
  }
}

// Silent connections from the owner's own address that come back at once
// whenever the door closes one: the owner, sending the key as it connects,
// is served.
TEST_F(LowIOEtherServerTest, SilentClientsOfTheOwnersAddressCannotKeepTheOwnerOut) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  const int port = startKeyedConsole();  // they never give up their places of themselves
  ASSERT_NE(port, 0);
  dbgctest::DoorSquatters squatters(port, 1, 1, static_cast<int>(DBGC::LowIOEtherServer::kMaxWaitingPerAddress),
                                    dbgctest::DoorClientAct::StaySilent);
  ASSERT_TRUE(squatters.running());
  // Both are up before the owner comes (the door takes connections in the
  // order their handshakes ended).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
  while (squatters.up() < static_cast<int>(DBGC::LowIOEtherServer::kMaxWaitingPerAddress) &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
  }
  ASSERT_EQ(squatters.up(), static_cast<int>(DBGC::LowIOEtherServer::kMaxWaitingPerAddress));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("session " + std::to_string(i + 1));
    // One connection: its key line, sent as it connects, may reach the door
    // only after the others have come back twice (they come back within a
    // fraction of a millisecond), but its place is its own until it has had
    // its time to send the line.
    const dbgctest::DoorTry owner = dbgctest::doorOwnerTry(port, kLesKey + "\r", kLesBanner, kLesWaitMs);
    EXPECT_TRUE(owner.served) << (owner.closedByDoor ? "closed by the door" : "no prompt in time");
  }
}

// Others flood the keyed door: a number of connections from one address or
// many (127.0.0.x stand for other hosts), each sends a wrong key line as it
// connects, or stays silent, and connects again as soon as the door closes
// it. The owner makes single tries (one connection each, the key sent as it
// connects, no second connection when one is refused) once the flood is at
// full strength by the door's own counts: every address of the flood has
// been refused and its keys compared as fast as the door allows. Against
// other addresses the owner is served nearly every time; against its own
// address it takes its turn with the flood's key lines, and with more of
// them than the places hold it is pushed out (the rows' counts as
// measured). Whatever the flood, keys are compared no faster than the
// door's bounds.
struct LesFloodRow {
  const char* name;
  dbgctest::DoorCrowd crowd;  // 127.0.0.<first>, 1: the owner's own address
  dbgctest::DoorClientAct act;
  int ownerHost;  // the owner connects from 127.0.0.<ownerHost>
  int servedAtLeast;
};
void PrintTo(const LesFloodRow& row, std::ostream* out) { *out << row.name; }

constexpr int kLesFloodTries = 30;
// Shorter than the product's wrong-key delay: the owner's key line waits
// for the end of a try less long, the bounds hold the same.
constexpr std::uint32_t kLesFloodWrongKeyDelayMs = 200;

class LowIOEtherServerFloodTest : public LowIOEtherServerTest, public ::testing::WithParamInterface<LesFloodRow> {};

TEST_P(LowIOEtherServerFloodTest, TheOwnerGetsInWhateverOtherAddressesSend) {
  const LesFloodRow& row = GetParam();
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  channel()->setWrongKeyDelay(kLesFloodWrongKeyDelayMs);
  const int port = startKeyedConsole();
  ASSERT_NE(port, 0);
  using Server = DBGC::LowIOEtherServer;
  using Counts = Server::AdmissionCounts;
  // One line a second: the flood's refusals come back thousands of times.
  channel()->setRefusalLogInterval(Server::kRefusalLogIntervalMs);
  const bool guessing = row.act == dbgctest::DoorClientAct::SendWrongKey;
  {
    dbgctest::DoorSquatters flood(port, row.crowd, row.act);
    ASSERT_TRUE(flood.running());
    // At full strength: every connection of the flood came in; guessers'
    // keys use the tries up (all the door allows of their addresses at
    // once), and every address of theirs has been refused; silent ones are
    // all up.
    const auto connections = static_cast<std::uint32_t>(row.crowd.connections);
    const auto addresses = static_cast<std::uint32_t>(row.crowd.addresses);
    const std::uint32_t triesAllowed =
        std::min({connections, addresses * Server::kMaxKeyTriesPerAddress, Server::kMaxKeyTriesInAll});
    const auto remembered = static_cast<std::uint32_t>(std::min<std::size_t>(addresses, Server::kRememberedAddresses));
    const auto atFullStrength = [&] {
      const Counts counts = channel()->getAdmissionCounts();
      if (counts.accepted < connections) {
        return false;
      }
      return guessing ? counts.mostTriesInAll >= triesAllowed && counts.rememberedAddresses >= remembered
                      : flood.up() >= row.crowd.connections;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
    while (!atFullStrength() && std::chrono::steady_clock::now() < end) {
      (void)output.waitForChange(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    }
    ASSERT_TRUE(atFullStrength()) << "the flood did not come up: " << flood.made() << " connections made";
    const Counts before = channel()->getAdmissionCounts();
    const auto start = std::chrono::steady_clock::now();
    int served = 0;
    std::string refusals;
    for (int i = 0; i < kLesFloodTries; ++i) {
      const dbgctest::DoorTry owner =
          dbgctest::doorOwnerTry(port, kLesKey + "\r", kLesBanner, kLesWaitMs, row.ownerHost);
      if (owner.served) {
        ++served;
      } else {
        refusals += "  try " + std::to_string(i + 1) + ": " +
                    (owner.closedByDoor ? "closed by the door" : "no prompt in time") + "\n";
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Counts after = channel()->getAdmissionCounts();
    RecordProperty("served", served);
    EXPECT_GE(served, row.servedAtLeast) << "of " << kLesFloodTries << "\n" << refusals << output.text();
    // The door's bounds: at most this many wrong keys counted at once (a
    // wrong-key delay each), of all addresses and of one; so no more were
    // compared in the time the tries took.
    EXPECT_LE(after.mostTriesInAll, Server::kMaxKeyTriesInAll);
    EXPECT_LE(after.mostTriesOfAnAddress, Server::kMaxKeyTriesPerAddress);
    const double windows = seconds * 1000.0 / kLesFloodWrongKeyDelayMs + 1;
    EXPECT_LE(static_cast<double>(after.wrongKeys - before.wrongKeys), windows * Server::kMaxKeyTriesInAll)
        << seconds << " s";
    EXPECT_LE(after.rememberedAddresses, Server::kRememberedAddresses);
    EXPECT_LE(after.awaiting + after.queued + after.held + after.served, Server::kClientPlaces);
  }
  EXPECT_EQ(stopConsole(), 0u);
}

using LesAct = dbgctest::DoorClientAct;
const LesFloodRow kLesFloodRows[] = {
    {"TwoWrongKeysFromTheOwnersAddress", {2, 1, 1}, LesAct::SendWrongKey, 1, 28},
    {"FourWrongKeysFromTheOwnersAddress", {4, 1, 1}, LesAct::SendWrongKey, 1, 28},
    {"SevenWrongKeysFromOneOtherAddress", {7, 2, 1}, LesAct::SendWrongKey, 1, 28},
    {"EightWrongKeysFromOneOtherAddress", {8, 2, 1}, LesAct::SendWrongKey, 1, 28},
    {"TwelveWrongKeysFromOneOtherAddress", {12, 2, 1}, LesAct::SendWrongKey, 1, 28},
    {"SixteenWrongKeysFromOneOtherAddress", {16, 2, 1}, LesAct::SendWrongKey, 1, 28},
    {"TwoWrongKeysFromEachOfFourOtherAddresses", {8, 2, 4}, LesAct::SendWrongKey, 1, 28},
    {"SixteenWrongKeysOver199OtherAddresses", {16, 2, 199}, LesAct::SendWrongKey, 1, 28},
    {"WrongKeysFromEachOf199OtherAddresses", {199, 2, 199}, LesAct::SendWrongKey, 1, 28},
    // The owner on an address of its own beside them (the machine's network
    // address, say).
    {"WrongKeysFromEachOf199OtherAddressesOwnerOnAnotherAddress", {199, 2, 199}, LesAct::SendWrongKey, 201, 28},
    // As measured: none or one of 30. Their lines, more than the places
    // hold, push the owner's out before its address's next try (nothing
    // tells them apart).
    {"EightWrongKeysFromTheOwnersOwnAddress", {8, 1, 1}, LesAct::SendWrongKey, 1, 0},
    {"SixteenWrongKeysFromTheOwnersOwnAddress", {16, 1, 1}, LesAct::SendWrongKey, 1, 0},
    {"TwoSilentFromTheOwnersAddress", {2, 1, 1}, LesAct::StaySilent, 1, 28},
    {"FourSilentFromTheOwnersAddress", {4, 1, 1}, LesAct::StaySilent, 1, 28},
};
INSTANTIATE_TEST_SUITE_P(Floods, LowIOEtherServerFloodTest, ::testing::ValuesIn(kLesFloodRows),
                         [](const ::testing::TestParamInfo<LesFloodRow>& info) {
                           return std::string(info.param.name);
                         });

// Another local account holds half-closed connections from 199 loopback
// addresses, each opened again as soon as the door closes it: the owner's
// own connections still find room in the listen queue (their handshake is
// never dropped, which would hold their connect for a second or more) and
// each is served, its owner found however long the kernel's tables have
// grown.
TEST_F(LowIOEtherServerTest, AnotherAccountsFloodOfConnectionsCannotKeepTheOwnerOut) {
  if (!dbgctest::doorLoopbackBlockUsable()) {
    GTEST_SKIP() << "no address of 127.0.0.0/8 but 127.0.0.1 can be bound here";
  }
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  const LesOutputRegistration registration(&output);
  ASSERT_TRUE(registration.registered());
  const int port = startConsole();
  ASSERT_NE(port, 0);
  dbgctest::DoorFlood flood;
  std::string why;
  if (!flood.start(port, 2, 199, 1, dbgctest::DoorClientAct::HalfClose, 65534u, &why)) {
    GTEST_SKIP() << "no other account to connect as: " << why;
  }
  // Under way: the door refuses the other account's connections.
  ASSERT_TRUE(output.waitFor("refused a debug console client from [127.0.0.")) << output.text();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("try " + std::to_string(i + 1));
    const dbgctest::DoorTry owner = dbgctest::doorOwnerTry(port, "", kLesBanner, kLesWaitMs);
    EXPECT_TRUE(owner.connected) << "the connect did not end in time";
    EXPECT_EQ(owner.retransmissions, 0u) << "the listen queue had no room for the owner's handshake";
    EXPECT_TRUE(owner.served) << (owner.closedByDoor ? "closed by the door" : "no prompt in time");
  }
  flood.stop();
  EXPECT_EQ(output.text().find("[127.0.0.1]"), std::string::npos) << "the owner was refused: " << output.text();
}

TEST_F(LowIOEtherServerTest, OtherAddressServesOnlyAClientWhoseFirstLineIsTheKey) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setListenAddress("0.0.0.0");
  channel()->setAccessKey(kLesKey);
  channel()->setRefusalLogInterval(0);
  channel()->setWrongKeyDelay(20);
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
      {"wrong key", "s3cret key of the ownex\r"},
      {"key prefix", "s3cret\r"},
      {"key and more", kLesKey + "!\n"},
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
      {"key with CR, command after the banner", {kLesKey + "\r"}},
      {"key with LF", {kLesKey + "\n"}},
      {"key in pieces", {"s3c", "ret key of ", "the owner\r\n"}},
      {"key and command at once", {kLesKey + "\r\nhello\r"}},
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
// holds its place only for the key wait: then it is closed and logged, and
// the owner's client that comes next is served.
TEST_F(LowIOEtherServerTest, AClientSilentPastTheKeyWaitIsDroppedAndTheNextOneServed)
{
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setListenAddress("0.0.0.0");
  channel()->setAccessKey(kLesKey);
  channel()->setKeyWaitLimit(150);
  channel()->setRefusalLogInterval(0);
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
    owner.send(kLesKey + "\r");
    ASSERT_TRUE(owner.readUntil(kLesBanner));
    owner.send("hello\r");
    EXPECT_TRUE(owner.readUntil("hello\r\nhello back\nTop>"));
  }
}

// A web page can make the browser send an HTTP request to the console's
// port: its lines are looked at before any reaches the console, and the
// first that is a request line or a Host: or Origin: header closes the
// connection, nothing of it run, logged once.
TEST_F(LowIOEtherServerTest, HttpRequestsAreClosedWithNothingOfThemRun) {
  const std::string key = kLesKey;
  struct Step {
    std::string send;
    std::string waitFor;  // then waits until this has come back
  };
  const struct {
    const char* name;
    bool keyed;  // listens on 0.0.0.0 and wants the key line first
    std::vector<Step> steps;
    int modulesRun;
  } cases[] = {
      {"GET request", false, {{"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", ""}}, 0},
      {"form post with commands in its body",
       false,
       {{"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 12\r\n\r\nx=\r\nhello\r\n",
         ""}},
       0},
      {"preflight", false, {{"OPTIONS /x HTTP/1.1\r\nOrigin: http://page.example\r\n\r\n", ""}}, 0},
      {"HTTP/2 preface", false, {{"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", ""}}, 0},
      {"Host line first", false, {{"Host: 127.0.0.1\r\nhello\r\n", ""}}, 0},
      {"Origin line first, in lower case", false, {{"origin: null\nhello\n", ""}}, 0},
      {"request line split across reads",
       false,
       {{"", kLesBanner}, {"PO", ""}, {"ST /x H", ""}, {"TTP/1.1", ""}, {"\r", ""}, {"\nhello\r\n", ""}},
       0},
      {"a command, then a request",
       false,
       {{"hello\r", "hello back\nTop>"}, {"POST / HTTP/1.1\r\nHost: x\r\n\r\nhello\r\n", ""}},
       1},
      {"key line and request at once", true, {{key + "\r\nPOST / HTTP/1.1\r\nHost: x\r\n\r\nhello\r\n", ""}}, 0},
      {"request after the key line", true, {{key + "\r\n", kLesBanner}, {"GET / HTTP/1.1\r\nhello\r\n", ""}}, 0},
      {"request line in place of the key", true, {{"POST / HTTP/1.1\r\nHost: x\r\n\r\n" + key + "\r\nhello\r\n", ""}},
       0},
  };
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setRefusalLogInterval(0);
  // A request taken for a wrong key would be held this long: the close
  // would not come within the client's wait.
  channel()->setWrongKeyDelay(600000);
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    *uid = static_cast<std::uint32_t>(::getuid());
    return true;
  });
  channel()->setAccessKey(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    channel()->setListenAddress(c.keyed ? "0.0.0.0" : "127.0.0.1");
    const int port = startConsole();
    ASSERT_NE(port, 0);
    gLesModuleCalls = 0;
    ::testing::internal::CaptureStdout();
    LesClient client(port);
    const bool connected = client.connected();
    bool answered = true;
    for (const Step& step : c.steps) {
      if (!step.send.empty()) {
        client.send(step.send);
      }
      answered = answered && (step.waitFor.empty() || client.readUntil(step.waitFor));
    }
    const bool closed = client.closedByPeer();
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(answered) << client.received;
    EXPECT_TRUE(closed);
    EXPECT_EQ(gLesModuleCalls.load(), c.modulesRun) << client.received;
    EXPECT_EQ(lesCount(client.received, "hello back"), static_cast<std::size_t>(c.modulesRun));
    EXPECT_EQ(lesCount(log, "refused a debug console client from [127.0.0.1]:" + std::to_string(client.localPort()) +
                                " (HTTP request)!"),
              1u)
        << log;
    ASSERT_EQ(stopConsole(), 0u);
  }
}

// What a person types still runs, also lines that come close to a request.
TEST_F(LowIOEtherServerTest, LinesThatAreNoRequestStillRun) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    *uid = static_cast<std::uint32_t>(::getuid());
    return true;
  });
  const int port = startConsole();
  ASSERT_NE(port, 0);
  LesClient client(port);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.readUntil(kLesBanner));
  const struct {
    const char* typed;
    const char* answer;  // echo and answer up to the next prompt
    int modulesRun;
  } lines[] = {
      {"hello\r", "hello\r\nhello back\nTop>", 1},
      {"GET\r", "GET\r\nTop>", 1},
      {"get index\r", "get index\r\nTop>", 1},
      {"hosts: 3\r", "hosts: 3\r\nTop>", 1},
      {"Hostname x\r", "Hostname x\r\nTop>", 1},
      {"hello HTTP/1.1\r", "hello HTTP/1.1\r\nhello back\nTop>", 1},
      {"/Top copy http/a b\r", "/Top copy http/a b\r\nTop>", 1},
      {"\r", "\r\nTop>", 0},
      {"hellp\bo\n", "hellp\b \bo\nhello back\nTop>", 1},
      {"hello\r\nhello\r\n", "hello\r\nhello back\nTop>\nTop>hello\r\nhello back\nTop>\nTop>", 2},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.typed);
    gLesModuleCalls = 0;
    client.received.clear();
    client.send(line.typed);
    ASSERT_TRUE(client.readUntil(line.answer)) << client.received;
    EXPECT_EQ(gLesModuleCalls.load(), line.modulesRun);
  }
}

// A wrong key holds its place (and its address's share of the places) for
// the wrong-key delay before the close: keys cannot be tried one after
// another at the speed of the network. What it sends meanwhile is dropped.
TEST_F(LowIOEtherServerTest, AWrongKeyIsClosedOnlyAfterTheDelay) {
  constexpr std::uint32_t kDelayMs = 300;
  ASSERT_NO_FATAL_FAILURE(startThread());
  channel()->setListenAddress("0.0.0.0");
  channel()->setAccessKey(kLesKey);
  channel()->setWrongKeyDelay(kDelayMs);
  channel()->setRefusalLogInterval(0);
  const int port = startConsole();
  ASSERT_NE(port, 0);
  const struct {
    const char* name;
    std::string sent;
  } cases[] = {
      {"wrong key", "s3cret key of the ownex\rhello\r"},
      {"no line end within the longest key", std::string(DBGC::LowIOEtherServer::kMaxKeyLineLength + 1, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gLesModuleCalls = 0;
    LesClient guesser(port);
    ASSERT_TRUE(guesser.connected());
    const auto sent = std::chrono::steady_clock::now();
    guesser.send(c.sent);
    ASSERT_TRUE(guesser.closedByPeer());
    const auto held = std::chrono::steady_clock::now() - sent;
    // The tick counts whole milliseconds: the close comes at most one early.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(held).count(), kDelayMs - 1);
    EXPECT_EQ(guesser.received, "");
    EXPECT_EQ(gLesModuleCalls.load(), 0);
  }
  // The right key is served.
  LesClient owner(port);
  ASSERT_TRUE(owner.connected());
  owner.send(kLesKey + "\rhello\r");
  EXPECT_TRUE(owner.readUntil("hello back\nTop>"));
}

// The owner of a new loopback client is looked up with neither the debug
// output's lock nor the channel's held: another thread's debug output goes
// on while the lookup has not answered.
TEST_F(LowIOEtherServerTest, DebugOutputGoesOnWhileAnOwnerLookupIsUnderWay) {
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  ASSERT_EQ(dbgc_addOutputChannel(&output), 0u);
  std::atomic<int> lookups{0};
  std::atomic<bool> printedDuringLookup{false};
  channel()->setPeerOwnerLookup([&](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    ++lookups;
    std::thread printer([] { (void)dbgc_printf("a line printed during the owner lookup\n"); });
    printedDuringLookup = output.waitFor("a line printed during the owner lookup");
    printer.join();
    *uid = static_cast<std::uint32_t>(::getuid());
    return true;
  });
  const int port = startConsole();
  ASSERT_NE(port, 0);
  {
    LesClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_TRUE(client.readUntil(kLesBanner));
    client.send("hello\r");
    EXPECT_TRUE(client.readUntil("hello back\nTop>"));
  }
  EXPECT_EQ(lookups.load(), 1);
  EXPECT_TRUE(printedDuringLookup.load());
  EXPECT_EQ(dbgc_removeOutputChannel(&output), 0u);
}

// Another account connecting in a loop costs one log line per interval:
// the first refusal at once, the others with their count when it ends.
TEST_F(LowIOEtherServerTest, RefusalsAreLoggedOncePerIntervalWithTheirCount) {
  constexpr int kRefused = 5;
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  ASSERT_EQ(dbgc_addOutputChannel(&output), 0u);
  channel()->setRefusalLogInterval(600000);
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    *uid = static_cast<std::uint32_t>(::getuid()) + 1;
    return true;
  });
  const int port = startConsole();
  ASSERT_NE(port, 0);
  int lastPort = 0;
  for (int i = 0; i < kRefused; ++i) {
    LesClient intruder(port);
    ASSERT_TRUE(intruder.connected());
    EXPECT_TRUE(intruder.closedByPeer());
    lastPort = intruder.localPort();
  }
  EXPECT_EQ(lesCount(output.text(), "refused a debug console client from"), 1u) << output.text();
  EXPECT_EQ(lesCount(output.text(), "more debug console clients"), 0u) << output.text();

  // The interval ends: one line tells the rest.
  channel()->setRefusalLogInterval(1);
  ASSERT_EQ(m_thread->setUserEvent(DBGC::DebugConsoleThread::kTcpEvent), 0u);
  EXPECT_TRUE(output.waitFor("refused " + std::to_string(kRefused - 1) +
                             " more debug console clients, the last from [127.0.0.1]:" + std::to_string(lastPort) +
                             " (not this user's connection)!"))
      << output.text();
  EXPECT_EQ(lesCount(output.text(), "refused a debug console client from"), 1u);
  EXPECT_EQ(dbgc_removeOutputChannel(&output), 0u);
}

// Refusals not told yet are told when their interval ends, with nothing
// else happening: the console thread wakes for it by itself. However the
// refusals fall into intervals, every one of them is counted once.
TEST_F(LowIOEtherServerTest, UntoldRefusalsAreToldWhenTheirIntervalEnds) {
  constexpr int kRefused = 5;
  ASSERT_NO_FATAL_FAILURE(startThread());
  LesOutput output;
  ASSERT_EQ(dbgc_addOutputChannel(&output), 0u);
  channel()->setRefusalLogInterval(300);
  channel()->setPeerOwnerLookup([](const DBGC::TcpEndpoint&, const DBGC::TcpEndpoint&, std::uint32_t* uid) {
    *uid = static_cast<std::uint32_t>(::getuid()) + 1;
    return true;
  });
  const int port = startConsole();
  ASSERT_NE(port, 0);
  for (int i = 0; i < kRefused; ++i) {
    LesClient intruder(port);
    ASSERT_TRUE(intruder.connected());
    EXPECT_TRUE(intruder.closedByPeer());
  }
  // Refusals told so far: one per single line, the count of each summary.
  const auto told = [](const std::string& text) {
    int count = static_cast<int>(lesCount(text, "refused a debug console client from"));
    const std::string more = "more debug console client";
    for (std::size_t at = text.find(more); at != std::string::npos; at = text.find(more, at + 1)) {
      const std::size_t number = text.rfind("refused ", at);
      if (number != std::string::npos) {
        count += std::atoi(text.c_str() + number + 8);
      }
    }
    return count;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
  while (told(output.text()) < kRefused && std::chrono::steady_clock::now() < end) {
    (void)output.waitForChange(end);
  }
  EXPECT_EQ(told(output.text()), kRefused) << output.text();
  EXPECT_EQ(dbgc_removeOutputChannel(&output), 0u);
}

// The key line as the channel reads it, in the pieces the network cuts it
// into: where it ends, what follows it, and when it is no key line.
TEST(KeyLine, IsReadUpToItsEndInWhateverPiecesItComes) {
  using DBGC::KeyLineStep;
  const std::string longest(DBGC::kMaxKeyLineBytes, 'k');
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    KeyLineStep step;
    std::string line;
    // Bytes of the last piece taken.
    std::size_t used;
  } cases[] = {
      {"CR", {"s3cret\rhello\r"}, KeyLineStep::Complete, "s3cret", 7},
      {"CR LF as one", {"s3cret\r\nhello"}, KeyLineStep::Complete, "s3cret", 8},
      {"LF", {"s3", "cret\n\n"}, KeyLineStep::Complete, "s3cret", 5},
      {"CR ending its piece", {"s3", "cret\r"}, KeyLineStep::Complete, "s3cret", 5},
      {"an empty line", {"\n"}, KeyLineStep::Complete, "", 1},
      {"no end yet", {"s3c", "ret"}, KeyLineStep::More, "s3cret", 3},
      {"the longest key", {longest.substr(0, 100), longest.substr(100) + "\r"}, KeyLineStep::Complete, longest,
       longest.size() - 100 + 1},
      {"one byte more", {longest, "k\r"}, KeyLineStep::TooLong, longest + "k", 1},
      {"far more in one piece", {std::string(5000, 'k') + "\r"}, KeyLineStep::TooLong, longest + "k",
       longest.size() + 1},
      {"a request line", {"POST /x HTTP/1.1\r\nHost: a\r\n"}, KeyLineStep::HttpRequest, "POST /x HTTP/1.1", 18},
      {"a header line", {"Origin: x\n"}, KeyLineStep::HttpRequest, "Origin: x", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    DBGC::KeyLineRead read;
    for (const std::string& piece : c.pieces) {
      ASSERT_EQ(read.step, KeyLineStep::More);
      read = DBGC::readKeyLine(&line, piece.data(), piece.size(), DBGC::kMaxKeyLineBytes);
    }
    EXPECT_EQ(read.step, c.step);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(read.used, c.used);
  }
  EXPECT_TRUE(DBGC::isSameKey(kLesKey, kLesKey));
  EXPECT_FALSE(DBGC::isSameKey(kLesKey + "x", kLesKey));
  EXPECT_FALSE(DBGC::isSameKey(kLesKey.substr(1), kLesKey));
  EXPECT_FALSE(DBGC::isSameKey("", kLesKey));
}

TEST(HttpRequestLine, RequestLinesAndBrowserHeadersAreKnown) {
  const struct {
    const char* line;
    bool http;
  } cases[] = {
      {"GET / HTTP/1.1", true},
      {"POST /library?x=1 HTTP/1.0", true},
      {"OPTIONS * HTTP/1.1", true},
      {"PRI * HTTP/2.0", true},
      {"PATCH  /x\tHTTP/1.1  ", true},
      {"M-SEARCH * HTTP/1.1", true},
      {"GET / HTTX\b\bTP/1.1", true},  // as the console would take it
      {"Host: 127.0.0.1:50002", true},
      {"HOST:x", true},
      {"Origin: null", true},
      {"origin : http://page.example", true},
      {"  Host: x", true},
      {"", false},
      {"hello", false},
      {"GET", false},
      {"GET /", false},
      {"GET / HTTP", false},
      {"GET / HTTP/", false},
      {"GET / http/1.1", false},
      {"GET / HTTP/1.1 more", false},
      {"/thread tlist", false},
      {"hello HTTP/1.1", false},
      {"Hostname: x", false},
      {"Host", false},
      {"Hosts: x", false},
      {"Originally: x", false},
      {"X-Host: x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DBGC::isHttpRequestLine(c.line), c.http);
  }
}

TEST(ProcNetTcp, OnlyAnEstablishedSocketsRowTellsTheOwner) {
  const std::string local = "0100007F:C352";
  const std::string remote = "0100007F:C350";
  const auto row = [&](const char* state, const char* uid) {
    return std::string("   0: ") + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000 " + uid + "        0 4242 1\n";
  };
  const std::string heading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n";
  const struct {
    const char* name;
    std::string table;
    bool found;
    std::uint32_t uid;
  } cases[] = {
      {"established", heading + row("01", "1000"), true, 1000},
      {"TIME_WAIT row of an earlier connection first", heading + row("06", "0") + row("01", "1000"), true, 1000},
      {"only a TIME_WAIT row", heading + row("06", "0"), false, 0},
      {"closing states", row("04", "0") + row("05", "0") + row("07", "0") + row("08", "1000") + row("09", "1000"),
       false, 0},
      {"listening", row("0A", "1000"), false, 0},
      {"state not two digits", row("1", "1000"), false, 0},
  };
  std::uint8_t loopback[4] = {0, 0, 0, 0};
  std::uint32_t word = 0x0100007F;
  std::memcpy(loopback, &word, 4);
  const auto localEnd = DBGC::TcpEndpoint::fromIPv4(loopback, 0xC352);
  const auto remoteEnd = DBGC::TcpEndpoint::fromIPv4(loopback, 0xC350);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream table(c.table);
    std::uint32_t uid = 0xDEAD;
    EXPECT_EQ(DBGC::findEstablishedTcpSocketOwner(table, localEnd, remoteEnd, &uid), c.found);
    EXPECT_EQ(uid, c.found ? c.uid : 0xDEADu);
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

// A connection its client closed first leaves the client's end in
// TIME_WAIT: a row with the same ends, uid 0 and no process behind it. No
// owner is found for it.
TEST(ProcNetTcp, AConnectionClosedByItsClientLeavesNoOwner) {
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

  auto client = std::make_unique<LesClient>(serverPort);
  ASSERT_TRUE(client->connected());
  const int server = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(server, 0);
  const std::uint8_t loopback[4] = {127, 0, 0, 1};
  const auto clientEnd = DBGC::TcpEndpoint::fromIPv4(loopback, static_cast<std::uint16_t>(client->localPort()));
  const auto serverEnd = DBGC::TcpEndpoint::fromIPv4(loopback, serverPort);
  std::uint32_t uid = 0xDEAD;
  ASSERT_TRUE(DBGC::findTcpSocketOwner(clientEnd, serverEnd, &uid));

  client.reset();
  ::close(server);
  ::close(listener);
  // Until the kernel holds the client's end in TIME_WAIT (at once on
  // loopback, but in the kernel's own time). The socket is asked of the
  // kernel by its two ends, which no other program's connections coming and
  // going can hide, as they can hide a row of /proc/net/tcp between two
  // reads of the table; the table is read only where the kernel has no
  // socket diagnostics.
  const auto timeWaitListed = [&] {
    DBGC::SockDiagSocket socket;
    switch (DBGC::querySockDiagTcpSocket(clientEnd, serverEnd, &socket)) {
      case DBGC::SockDiagAnswer::kFound:
        return socket.state == DBGC::kTcpStateTimeWait;
      case DBGC::SockDiagAnswer::kNoSuchSocket:
      case DBGC::SockDiagAnswer::kUnavailable:
        break;
    }
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
      DBGC::ProcNetTcpEntry entry;
      if (DBGC::parseProcNetTcpLine(line, &entry) && entry.local == clientEnd && entry.remote == serverEnd &&
          entry.state == DBGC::kTcpStateTimeWait) {
        return true;
      }
    }
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLesWaitMs);
  bool listed = timeWaitListed();
  while (!listed && std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
    listed = timeWaitListed();
  }
  ASSERT_TRUE(listed);
  uid = 0xDEAD;
  EXPECT_FALSE(DBGC::findTcpSocketOwner(clientEnd, serverEnd, &uid));
  EXPECT_EQ(uid, 0xDEADu);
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
