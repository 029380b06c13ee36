#include "dbgc_DebugConsoleThread.h"

#include "ConsoleThreadWithTcpEvents.h"
#include "dbgc_console.h"
#include "ThreadRepository.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTextCodec>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kDctWaitMs = 10000;

QCoreApplication& dctApp() {
  static int argc = 1;
  static char name[] = "dbgc_monitor_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                     ? QCoreApplication::instance()
                                     : new QCoreApplication(argc, argv);
  return *app;
}

HResult dctTop(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc == 0) {
    return 0x80000000u;
  }
  if (argv[0].equals("hello")) {
    return console->print("hello back\n");
  }
  return 0;
}
const DBGC::CommandModule kDctModules[] = {{"Top", dctTop, "basic"}};

// A TCP client on the loopback address with bounded reads.
class DctClient {
 public:
  explicit DctClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
  }
  ~DctClient() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  bool connected() const { return m_connected; }
  void send(const std::string& text) { ASSERT_EQ(::send(m_fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size())); }
  // Reads until the received text holds `tail` (true) or the peer closes
  // or the time runs out (false).
  bool readUntil(const std::string& tail) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDctWaitMs);
    while (received.find(tail) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) {
        return false;
      }
    }
    return true;
  }
  // True when the server closed the connection in time.
  bool closedByPeer() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDctWaitMs);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char b[256];
        const ssize_t n = ::recv(m_fd, b, sizeof(b), 0);
        if (n <= 0) {
          return true;
        }
      }
    }
    return false;
  }
  std::string received;

 private:
  bool readSome(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) {
      return false;
    }
    char b[1024];
    const ssize_t n = ::recv(m_fd, b, sizeof(b), 0);
    if (n <= 0) {
      return false;
    }
    received.append(b, static_cast<std::size_t>(n));
    return true;
  }
  int m_fd = -1;
  bool m_connected = false;
};

// Collects what the window would show (Qt main thread, queued delivery).
struct DctWindow {
  std::string shown;
  bool waitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDctWaitMs);
    while (shown.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) {
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
};

class DebugConsoleThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)dctApp();
    ASSERT_EQ(m_os.result(), 0u);
  }
  TMS::TMSInitializer m_os;
};

TEST_F(DebugConsoleThreadTest, WindowAndTcpConsolesAndProcessWideOutput) {
  DctWindow window;
  {
    dbgctest::ConsoleThreadWithTcpEvents thread(kDctModules, 1, 0);
    // Queued to the channel itself: a delivery still queued when the channel
    // goes with its thread is dropped with it, not run in a later test.
    QObject::connect(thread.getGuiChannel(), &DBGC::LowIOQtGUI::sendString, thread.getGuiChannel(),
                     [&window](const QByteArray& bytes) { window.shown.append(bytes.constData(), bytes.size()); },
                     Qt::QueuedConnection);
    ASSERT_EQ(thread.initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()),
              0u);
    ASSERT_EQ(thread.start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
    ASSERT_TRUE(window.waitFor("Help Display\n\nTop>"));

    // Key input from the window reaches the console in its thread.
    window.shown.clear();
    thread.getGuiChannel()->onKeyInput(QByteArray("hello\r"));
    ASSERT_TRUE(window.waitFor("hello\r\nhello back\nTop>"));

    // The TCP console: closed until started; stopping it then is refused
    // and logged.
    EXPECT_EQ(thread.runInThread(false), 0x80000000u);
    bool logged = false;
    for (std::uint32_t i = 0; i < thread.getLogger().getCount(); ++i) {
      char line[256];
      logged = logged || (thread.getLogger().getLine(i, line, sizeof(line)) == 0 &&
                          std::strstr(line, "[E] DebugConsoleThread::stopEtherConsole - Cannot finalize "
                                            "'DebugConsole for TCP Server'!") != nullptr);
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(thread.getTcpChannel()->getLocalPort(), 0);
    ASSERT_EQ(thread.runInThread(true), 0u);
    const int port = thread.getTcpChannel()->getLocalPort();
    ASSERT_NE(port, 0);
    DctClient first(port);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(first.readUntil("== [?]  Help Display\n\nTop>"));
    DctClient second(port);
    EXPECT_TRUE(second.closedByPeer());
    first.send("/Nope\r");
    ASSERT_TRUE(first.readUntil("/Nope\r\nError: command not found!\nTop>"));

    // Debug output reaches the client, the window and standard output, cut
    // at 399 characters.
    window.shown.clear();
    first.received.clear();
    const std::string longText(450, 'q');
    // Standard output shows every text here, not only warnings and errors.
    dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
    ::testing::internal::CaptureStdout();
    (void)dbgc_printf("%s", longText.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string(399, 'q')), std::string::npos);
    EXPECT_EQ(out.find(std::string(400, 'q')), std::string::npos);
    ASSERT_TRUE(first.readUntil(std::string(399, 'q')));
    EXPECT_EQ(first.received.find(std::string(400, 'q')), std::string::npos);
    ASSERT_TRUE(window.waitFor(std::string(399, 'q')));

    ASSERT_EQ(thread.runInThread(false), 0u);
    EXPECT_EQ(thread.getTcpChannel()->getLocalPort(), 0);
    EXPECT_TRUE(first.closedByPeer());
    EXPECT_EQ(thread.runInThread(false), 0x80000000u);
  }
  // Gone with the thread: no more debug output.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(dbgc_printf("after\n"), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A port taken by someone else: the start fails and is logged, the console
// stays bound until the stop, after which a new start can succeed.
TEST_F(DebugConsoleThreadTest, PortInUseFailsTheStartUntilStopped) {
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t length = sizeof(at);
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const int port = ntohs(at.sin_port);

  DBGC::DebugConsoleThread thread(kDctModules, 1, port);
  EXPECT_EQ(thread.startEtherConsole(), 0x80000000u);
  EXPECT_EQ(thread.startEtherConsole(), 0x80000000u);  // still bound
  EXPECT_EQ(thread.stopEtherConsole(), 0u);
  ::close(holder);
  EXPECT_EQ(thread.startEtherConsole(), 0u);
  EXPECT_EQ(thread.getTcpChannel()->getLocalPort(), port);
  EXPECT_EQ(thread.stopEtherConsole(), 0u);
}

TEST_F(DebugConsoleThreadTest, WindowChannelDropsInputWithoutConsoleAndAnswersTheInterfaceCast) {
  DBGC::LowIOQtGUI channel;
  channel.onKeyInput(QByteArray("x"));
  char b[4];
  std::uint32_t n = 9;
  EXPECT_EQ(channel.read(b, sizeof(b), &n), 0x80000000u);
  EXPECT_EQ(n, 0u);
  std::uint32_t written = 9;
  EXPECT_EQ(channel.write("x", 1, &written), 0x80000000u);
  EXPECT_STREQ(channel.metaObject()->className(), "DBGC::LowIOQtGUI");
  EXPECT_EQ(channel.qt_metacast("IDebugConsoleLowIO"), static_cast<DBGC::IDebugConsoleLowIO*>(&channel));
}

// A console owner that only takes what the channel tells it.
class DctQuietConsole : public DBGC::IDebugConsoleLowIOCallback {
 public:
  HResult onWakeup(DBGC::IDebugConsoleLowIO*) override { return 0; }
  HResult onConnected(DBGC::IDebugConsoleLowIO*) override { return 0; }
  HResult onInputAvailable(DBGC::IDebugConsoleLowIO*) override { return 0; }
};

TEST_F(DebugConsoleThreadTest, WindowChannelHandsTheWindowShiftJisOfTheUtf8Text) {
  QTextCodec* sjis = QTextCodec::codecForName("Shift-JIS");
  if (sjis == nullptr) {
    GTEST_SKIP() << "no Shift-JIS codec on this platform";
  }
  DBGC::LowIOQtGUI channel;
  DctQuietConsole console;
  ASSERT_EQ(channel.initialize(&console), 0u);
  QByteArray shown;
  QObject::connect(&channel, &DBGC::LowIOQtGUI::sendString, [&shown](const QByteArray& b) { shown.append(b); });

  const struct {
    const char* name;
    std::string text;
    QByteArray expected;
  } cases[] = {
      {"ASCII", "Top>", QByteArray("Top>")},
      {"Japanese", "Top         基本コマンド\n", sjis->fromUnicode(QStringLiteral("Top         基本コマンド\n"))},
      {"half-width katakana", "ｶﾅ", QByteArray("\xb6\xc5")},
      {"no code page 932 character", "a\xf0\x9f\x98\x80" "b", QByteArray("a?b")},
      {"no UTF-8", "\xff\x80x", QByteArray("\xff\x80x")},
      {"a broken sequence", "\xe5\x9fx", QByteArray("\xe5\x9fx")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written whole, and written in two parts split after every byte.
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      shown.clear();
      std::uint32_t written = 0;
      const std::string head = c.text.substr(0, split);
      const std::string tail = c.text.substr(split);
      if (!head.empty()) {
        ASSERT_EQ(channel.write(head.data(), static_cast<std::uint32_t>(head.size()), &written), 0u);
        EXPECT_EQ(head.size(), written);
      }
      if (!tail.empty()) {
        ASSERT_EQ(channel.write(tail.data(), static_cast<std::uint32_t>(tail.size()), &written), 0u);
        EXPECT_EQ(tail.size(), written);
      }
      EXPECT_EQ(c.expected.toHex().toStdString(), shown.toHex().toStdString()) << "split at " << split;
    }
  }
  EXPECT_EQ(channel.finalize(), 0u);
}

// Output written in other threads reaches the window in the channel's own
// thread, all of it and in the order written; the window's slot is connected
// directly, so it runs wherever the signal is emitted.
TEST_F(DebugConsoleThreadTest, WindowChannelEmitsOtherThreadsOutputInItsOwnThreadInOrder) {
  DBGC::LowIOQtGUI channel;
  DctQuietConsole console;
  ASSERT_EQ(channel.initialize(&console), 0u);
  std::string shown;
  bool elsewhere = false;
  QObject::connect(
      &channel, &DBGC::LowIOQtGUI::sendString, &channel,
      [&](const QByteArray& b) {
        elsewhere = elsewhere || QThread::currentThread() != channel.thread();
        shown.append(b.constData(), static_cast<std::size_t>(b.size()));
      },
      Qt::DirectConnection);

  std::string expected;
  for (int i = 0; i < 200; ++i) {
    expected += "line " + std::to_string(i) + "\n";
  }
  std::thread writer([&channel] {
    for (int i = 0; i < 200; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      std::uint32_t written = 0;
      (void)channel.write(line.data(), static_cast<std::uint32_t>(line.size()), &written);
    }
  });
  writer.join();
  // Written here too, after the other thread's lines: it comes behind them.
  std::uint32_t written = 0;
  ASSERT_EQ(channel.write("Top>", 4, &written), 0u);
  expected += "Top>";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDctWaitMs);
  while (shown.size() < expected.size() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(expected, shown);
  EXPECT_EQ(channel.finalize(), 0u);
}

// Lines other threads write one by one while the channel's thread keeps
// delivering: each delivery is followed by a pause whose writes leave
// together at its end, so the channel's thread is woken about once per pause,
// not once per line; nothing is lost or reordered.
TEST_F(DebugConsoleThreadTest, WindowChannelGathersABurstOfOtherThreadsLinesIntoFewDeliveries) {
  DBGC::LowIOQtGUI channel;
  DctQuietConsole console;
  ASSERT_EQ(channel.initialize(&console), 0u);
  std::string shown;
  int deliveries = 0;
  QObject::connect(
      &channel, &DBGC::LowIOQtGUI::sendString, &channel,
      [&](const QByteArray& b) {
        ++deliveries;
        shown.append(b.constData(), static_cast<std::size_t>(b.size()));
      },
      Qt::DirectConnection);

  constexpr int kLines = 40;
  std::string expected;
  for (int i = 0; i < kLines; ++i) {
    expected += "field " + std::to_string(i) + "\n";
  }
  // The writer waits, after each line, for two passes of this thread's event
  // loop: a channel that delivered every line at once would have done so.
  std::atomic<int> passes{0};
  std::atomic<bool> written{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] {
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "field " + std::to_string(i) + "\n";
      std::uint32_t n = 0;
      (void)channel.write(line.data(), static_cast<std::uint32_t>(line.size()), &n);
      const int seen = passes.load();
      while (passes.load() < seen + 2) {
        std::this_thread::yield();
      }
    }
    written = true;
  });
  const auto end = start + std::chrono::milliseconds(kDctWaitMs);
  while ((!written || shown.size() < expected.size()) && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ++passes;
  }
  writer.join();
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(expected, shown);
  // The first line at once, then at most one delivery per pause begun.
  EXPECT_LE(deliveries, 2 + static_cast<int>(elapsedMs / 50)) << "over " << elapsedMs << " ms";
  EXPECT_EQ(channel.finalize(), 0u);
}

}  // namespace
