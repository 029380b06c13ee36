#include "ZorvanDebugConsoleThread.h"
#include "ZorvanSystemInfo.h"

#include "link_gui_standin.h"
#include "link_tcp_client.h"

#include "SystemThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "dbgc_console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

using linktest::LoopbackClient;

// The Qt application of one test (one lives at a time in a program whose
// other tests make their own).
struct ZdcApplication {
  int argc = 1;
  char name[24] = "ZorvanCore_tests";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

// Waits (bounded) for pred, letting queued Qt deliveries run meanwhile.
bool zdcWaitUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(LoopbackClient::kWaitMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The "System" thread as the shell sets it up: it defines the system
// information, starts the console thread as its child and publishes what the
// test sends it.
class ZdcSystem : public TMS::SystemThread {
 public:
  explicit ZdcSystem(TMS::AbstractThread* child) : SystemThread(8), m_child(child) {}
  ~ZdcSystem() override {
    if (getTaskId() != -1) {
      (void)release();
    }
  }

 protected:
  HResult onInitialize(const TMS::MessageParameterMap& p) override {
    (void)SystemThread::onInitialize(p);
    (void)ZORVAN::defineSystemInfo(this);
    (void)m_child->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
    (void)addChildThread(m_child);
    return 0;
  }
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    const HVariant value = message.getParameter("DebugState");
    (void)setSystemInfo("DebugState", 0, HVariant(static_cast<std::uint32_t>(value.toInt())));
    return commitSystemInfo();
  }

 private:
  TMS::AbstractThread* m_child;
};

HResult zdcPublishDebugState(std::uint32_t value) {
  TMS::AbstractMessage m;
  HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1);
  r |= m.setUInt32("DebugState", value);
  return r | m.send("System");
}

// Waits until a client can connect to port and gets the prompt (true), or
// until a connection is refused (false expected by the caller).
bool zdcPortAnswers(int port, std::unique_ptr<LoopbackClient>* kept) {
  return zdcWaitUntil([&] {
    auto client = std::make_unique<LoopbackClient>(port);
    if (!client->connected()) {
      return false;
    }
    *kept = std::move(client);
    return true;
  });
}
bool zdcPortClosed(int port) {
  return zdcWaitUntil([&] { return !LoopbackClient(port).connected(); });
}

class ZorvanDebugConsoleThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_os.result(), 0u); }
  void run(ZdcSystem* system) {
    ASSERT_EQ(system->initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                 TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()),
              0u);
    ASSERT_TRUE(zdcWaitUntil([&] { return system->getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
    ASSERT_EQ(system->start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
  }
  ZdcApplication m_app;  // made first, gone last
  TMS::TMSInitializer m_os;
};

// The console listens on a free port of its own (port 0), so that the test
// never meets another process on the console's fixed port.
TEST_F(ZorvanDebugConsoleThreadTest, WindowOfTheGuiSystemAndTcpConsoleFollowingDebugState) {
  linktest::StandInConsoleWindow window;
  linktest::StandInGUISystem gui(&m_app.app, &window);
  {
    ZORVAN::ZorvanDebugConsoleThread console(0);
    EXPECT_TRUE(console.isWindowConnected());
    EXPECT_EQ(console.getTcpChannel()->getListenAddress(), "127.0.0.1");
    ZdcSystem system(&console);
    ASSERT_NO_FATAL_FAILURE(run(&system));

    // The window shows the banner and the prompt; its key input is served.
    ASSERT_TRUE(zdcWaitUntil([&] { return window.shown.contains("== [?]  Help Display\n\nTop>"); }));
    window.shown.clear();
    Q_EMIT window.keyInput(QByteArray("?\r"));
    ASSERT_TRUE(zdcWaitUntil([&] { return window.shown.contains("\nTop         "); }));
    EXPECT_TRUE(window.shown.contains("?\r\nTop Command help"));

    // "DebugState" 0: no port is open.
    EXPECT_EQ(console.getTcpChannel()->getLocalPort(), 0);
    ASSERT_EQ(zdcPublishDebugState(1), 0u);
    // The console listens: its first client is served, a second is turned
    // away.
    ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
    const int port = console.getTcpChannel()->getLocalPort();
    std::unique_ptr<LoopbackClient> first;
    ASSERT_TRUE(zdcPortAnswers(port, &first));
    ASSERT_TRUE(first->readUntil("== [?]  Help Display\n\nTop>"));
    EXPECT_NE(first->received.find("\n== HALVEX "), std::string::npos);
    LoopbackClient second(port);
    EXPECT_TRUE(second.closedByPeer());

    // The same truth again (1, then 2) leaves the connection as it is.
    ASSERT_EQ(zdcPublishDebugState(1), 0u);
    ASSERT_EQ(zdcPublishDebugState(2), 0u);
    first->received.clear();
    ASSERT_TRUE(first->send("/Nope\r"));
    ASSERT_TRUE(first->readUntil("Error: command not found!\nTop>"));

    std::string words;
    for (int i = 0; i < 20; ++i) {
      words += "w ";
    }
    first->received.clear();
    ASSERT_TRUE(first->send(words + "\r"));
    ASSERT_TRUE(first->readUntil("Error: too many parameters\nTop>"));

    // Debug output of any thread reaches the client, the window and standard
    // output, cut at 399 characters.
    first->received.clear();
    window.shown.clear();
    // Standard output shows every text here, not only warnings and errors.
    dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
    ::testing::internal::CaptureStdout();
    (void)dbgc_printf("%s", std::string(500, 'p').c_str());
    // Other threads may log meanwhile: look for the text, not the whole output.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string(399, 'p')), std::string::npos);
    EXPECT_EQ(out.find(std::string(400, 'p')), std::string::npos);
    ASSERT_TRUE(first->readUntil(std::string(399, 'p')));
    EXPECT_EQ(first->received.find(std::string(400, 'p')), std::string::npos);
    ASSERT_TRUE(zdcWaitUntil([&] { return window.shown.contains(QByteArray(399, 'p')); }));
    EXPECT_FALSE(window.shown.contains(QByteArray(400, 'p')));

    ASSERT_EQ(zdcPublishDebugState(0), 0u);
    EXPECT_TRUE(first->closedByPeer());
    EXPECT_TRUE(zdcPortClosed(port));
    EXPECT_EQ(console.getTcpChannel()->getLocalPort(), 0);
    EXPECT_EQ(system.release(), 0u);
  }
}

TEST_F(ZorvanDebugConsoleThreadTest, WithoutConsoleWindowTheTcpConsoleStillFollowsDebugState) {
  ZORVAN::ZorvanDebugConsoleThread console(0);
  EXPECT_FALSE(console.isWindowConnected());
  ZdcSystem system(&console);
  ASSERT_NO_FATAL_FAILURE(run(&system));
  ASSERT_EQ(zdcPublishDebugState(1), 0u);
  ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
  LoopbackClient client(console.getTcpChannel()->getLocalPort());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.readUntil("Top>"));
  ASSERT_EQ(zdcPublishDebugState(0), 0u);
  EXPECT_TRUE(client.closedByPeer());
  ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() == 0; }));
  EXPECT_EQ(system.release(), 0u);
}

// Makes the working folder a temporary one for the life of the object.
class ZdcWorkingFolder {
 public:
  ZdcWorkingFolder() : m_previous(QDir::currentPath()) {
    m_entered = m_folder.isValid() && QDir::setCurrent(m_folder.path());
  }
  ~ZdcWorkingFolder() { (void)QDir::setCurrent(m_previous); }
  ZdcWorkingFolder(const ZdcWorkingFolder&) = delete;
  ZdcWorkingFolder& operator=(const ZdcWorkingFolder&) = delete;
  bool entered() const { return m_entered; }
  // "SystemSetting.ini" with text and mode (null text: no file).
  static bool writeSettings(const char* text, mode_t mode) {
    return text == nullptr ? QFile::remove(QStringLiteral("SystemSetting.ini")) || true
                           : writeSettings(std::string(text), mode);
  }
  // The same with a text that may hold NUL bytes.
  static bool writeSettings(const std::string& text, mode_t mode) {
    QFile::remove(QStringLiteral("SystemSetting.ini"));
    QFile file(QStringLiteral("SystemSetting.ini"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
      return false;
    }
    file.close();
    return ::chmod("SystemSetting.ini", mode) == 0;
  }

 private:
  QTemporaryDir m_folder;
  QString m_previous;
  bool m_entered = false;
};

// The address and the key come from "SystemSetting.ini" in the working
// folder; without the file, or without the key, there is no key. A key in
// a file that another account can read or change is not used, nor one
// behind a symbolic link (whatever file it names) or in anything but a
// regular file, nor one whose line the settings reader cuts short (at '#',
// ';' or a NUL byte), and the answer says why. The key is read as the
// settings reader reads the file: all of it, and none of a file it refuses.
TEST(ZorvanDebugConsoleSettings, AddressAndKeyAreReadFromTheSettingsFile) {
  ZdcWorkingFolder folder;
  ASSERT_TRUE(folder.entered());
  const std::string kKey = "open sesame, said the owner";
  const std::string kKeyed = "[Setting]\nDebugConsoleAddress=0.0.0.0\nDebugConsoleKey=" + kKey + "\n";
  const std::string kCut = "its value holds '#', ';' or a NUL byte, where a value of SystemSetting.ini ends";
  const std::string kNul = std::string("[Setting]\nDebugConsoleKey=open sesame") + '\0' + ", said the owner\n";
  // A key beyond the first MiB of the file: comment lines before it.
  std::string kLate = "[Setting]\n";
  while (kLate.size() <= (1u << 20)) {
    kLate += "# a line of notes the owner keeps beside the settings\n";
  }
  kLate += "DebugConsoleKey=" + kKey + "\n";
  enum class Place { None, File, LinkToFile, Folder };
  const struct {
    const char* name;
    std::string text;
    mode_t mode;
    Place place;
    const char* address;
    std::string key;
    std::string refused;  // the reason told, empty when none
  } cases[] = {
      {"no settings file", "", 0600, Place::None, "127.0.0.1", "", ""},
      {"address without key", "[Setting]\nDebugConsoleAddress=0.0.0.0\n", 0644, Place::File, "0.0.0.0", "", ""},
      {"address and key, the user's alone", kKeyed, 0600, Place::File, "0.0.0.0", kKey, ""},
      {"key, read-only for the user", kKeyed, 0400, Place::File, "0.0.0.0", kKey, ""},
      {"key among other sections, comments and a colon",
       "[Other]\nDebugConsoleKey=not this\n# DebugConsoleKey=nor this\n[Setting]\nDebugConsoleKey : " + kKey +
           "\n; said once\nDebugConsoleKey=\n",
       0600, Place::File, "127.0.0.1", kKey, ""},
      {"key after the first MiB of the file", kLate, 0600, Place::File, "127.0.0.1", kKey, ""},
      {"key cut at '#'", "[Setting]\nDebugConsoleKey=abc#defghijklmnopqrstuvw\n", 0600, Place::File, "127.0.0.1", "",
       kCut},
      {"key cut at ';' after blanks", "[Setting]\nDebugConsoleKey=" + kKey + " ; the old one\n", 0600, Place::File,
       "127.0.0.1", "", kCut},
      {"key cut at a NUL byte", kNul, 0600, Place::File, "127.0.0.1", "", kCut},
      {"key cut to nothing", "[Setting]\nDebugConsoleKey=#" + kKey + "\n", 0600, Place::File, "127.0.0.1", "", kCut},
      {"a later line of the key cut", kKeyed + "DebugConsoleKey=" + kKey + "#2\n", 0600, Place::File, "0.0.0.0", "",
       kCut},
      {"settings the reader refuses", kKeyed + "[Other] stray words\n", 0600, Place::File, "127.0.0.1", "", ""},
      {"key others can read", kKeyed, 0644, Place::File, "0.0.0.0", "",
       "other accounts can read or change SystemSetting.ini"},
      {"key the group can read", kKeyed, 0640, Place::File, "0.0.0.0", "",
       "other accounts can read or change SystemSetting.ini"},
      {"key the group can change", kKeyed, 0620, Place::File, "0.0.0.0", "",
       "other accounts can read or change SystemSetting.ini"},
      {"key others can change", kKeyed, 0602, Place::File, "0.0.0.0", "",
       "other accounts can read or change SystemSetting.ini"},
      {"key behind a symbolic link to a file of the user alone", kKeyed, 0600, Place::LinkToFile, "0.0.0.0", "",
       "SystemSetting.ini is a symbolic link"},
      {"a symbolic link to a file without key", "[Setting]\nDebugConsoleAddress=0.0.0.0\n", 0600,
       Place::LinkToFile, "0.0.0.0", "", ""},
      {"a folder", "", 0700, Place::Folder, "127.0.0.1", "", "SystemSetting.ini is not a regular file"},
      {"empty values", "[Setting]\nDebugConsoleAddress=\nDebugConsoleKey=\n", 0644, Place::File, "127.0.0.1", "",
       ""},
  };
  // Whatever a row left in the settings file's place goes.
  const auto clear = [] {
    (void)QFile::remove(QStringLiteral("SystemSetting.ini"));
    (void)QDir().rmdir(QStringLiteral("SystemSetting.ini"));
    (void)QFile::remove(QStringLiteral("Elsewhere.ini"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    if (c.place == Place::File) {
      ASSERT_TRUE(ZdcWorkingFolder::writeSettings(c.text, c.mode));
    } else if (c.place == Place::LinkToFile) {
      ASSERT_TRUE(ZdcWorkingFolder::writeSettings(c.text, c.mode));
      ASSERT_TRUE(QFile::rename(QStringLiteral("SystemSetting.ini"), QStringLiteral("Elsewhere.ini")));
      ASSERT_TRUE(QFile::link(QStringLiteral("Elsewhere.ini"), QStringLiteral("SystemSetting.ini")));
    } else if (c.place == Place::Folder) {
      ASSERT_TRUE(QDir().mkdir(QStringLiteral("SystemSetting.ini")));
    }
    EXPECT_EQ(ZORVAN::readDebugConsoleListenAddress(), c.address);
    std::string why = "stale";
    EXPECT_EQ(ZORVAN::readDebugConsoleAccessKey(&why), c.key);
    if (!c.refused.empty()) {
      EXPECT_EQ(why.rfind("DebugConsoleKey not used: " + c.refused, 0), 0u) << why;
      EXPECT_EQ(why.find("sesame"), std::string::npos) << "the key is never told";
    } else {
      EXPECT_EQ(why, "");
    }
  }
  clear();
}

// A settings file larger than the settings reader reads (beyond 32 bits of
// size) gives no setting, and so no key either, wherever the key stands in
// it. The file is sparse: its tail takes no room on the disk.
TEST(ZorvanDebugConsoleSettings, AFileTooLargeForTheSettingsReaderGivesNoKey) {
  ZdcWorkingFolder folder;
  ASSERT_TRUE(folder.entered());
  ASSERT_TRUE(ZdcWorkingFolder::writeSettings(
      "[Setting]\nDebugConsoleAddress=0.0.0.0\nDebugConsoleKey=open sesame, said the owner\n", 0600));
  if (::truncate("SystemSetting.ini", static_cast<off_t>(0x100000000LL) + 16) != 0) {
    GTEST_SKIP() << "no sparse file of 4 GiB can be made here";
  }
  EXPECT_EQ(ZORVAN::readDebugConsoleListenAddress(), "127.0.0.1");
  std::string why = "stale";
  EXPECT_EQ(ZORVAN::readDebugConsoleAccessKey(&why), "");
  EXPECT_EQ(why, "");
  (void)QFile::remove(QStringLiteral("SystemSetting.ini"));
}

// DebugState=1 in the settings file beside the program turns the system
// information "DebugState" on for every thread once the console thread runs
// under the "System" thread: the TCP console listens, and turning
// "DebugState" off closes it as ever.
TEST_F(ZorvanDebugConsoleThreadTest, DebugStateOfTheSettingsFileTurnsTheTcpConsoleOn) {
  ZdcWorkingFolder folder;
  ASSERT_TRUE(folder.entered());
  const struct {
    const char* text;
    bool on;
  } values[] = {{"[Setting]\nDebugState=1\n", true},  {"[Setting]\nDebugState=0\n", false},
                {"[Setting]\nDebugState=yes\n", false}, {"[Setting]\n", false},
                {nullptr, false}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.text != nullptr ? v.text : "no settings file");
    ASSERT_TRUE(ZdcWorkingFolder::writeSettings(v.text, 0644));
    EXPECT_EQ(ZORVAN::readDebugStateSetting(), v.on);
  }

  ASSERT_TRUE(ZdcWorkingFolder::writeSettings("[Setting]\nDebugState=1\n", 0644));
  ZORVAN::ZorvanDebugConsoleThread console(0);
  ZdcSystem system(&console);
  ASSERT_NO_FATAL_FAILURE(run(&system));
  ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
  HVariant state;
  ASSERT_TRUE(zdcWaitUntil(
      [&] { return !hlib_failed(system.getSystemInfo(&state, "DebugState", 0)) && state.toInt() == 1; }));
  const int port = console.getTcpChannel()->getLocalPort();
  LoopbackClient client(port);
  ASSERT_TRUE(client.connected());
  EXPECT_TRUE(client.readUntil("== [?]  Help Display\n\nTop>"));
  ASSERT_EQ(zdcPublishDebugState(0), 0u);
  EXPECT_TRUE(client.closedByPeer());
  EXPECT_TRUE(zdcPortClosed(port));
  EXPECT_EQ(system.release(), 0u);
}

// What the debug output prints, with a bounded wait for a text (the console
// thread logs from its own thread).
class ZdcLog : public DBGC::IOutputChannel {
 public:
  ZdcLog() { m_registered = dbgc_addOutputChannel(this) == 0u; }
  ~ZdcLog() override {
    if (m_registered) {
      (void)dbgc_removeOutputChannel(this);
    }
  }
  ZdcLog(const ZdcLog&) = delete;
  ZdcLog& operator=(const ZdcLog&) = delete;
  HResult write(const char* text, std::uint32_t length) override {
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_text.append(text, length);
    }
    m_changed.notify_all();
    return 0;
  }
  bool registered() const { return m_registered; }
  bool waitFor(const std::string& part) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(LoopbackClient::kWaitMs),
                              [&] { return m_text.find(part) != std::string::npos; });
  }
  std::string text() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_text;
  }

 private:
  bool m_registered = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_text;
};

// A key that is not used (others can read its file, the settings reader
// cuts its line short, it is too short) keeps the console on the loopback
// address, where the user's own client is served without one, and its start
// says why without telling the key; a key of the user alone opens the
// address, and a client that sends it first is served. The TCP console is
// started and stopped as the product does it: by "DebugState", in the
// console's own thread.
TEST_F(ZorvanDebugConsoleThreadTest, AKeyThatIsNotUsedKeepsTheConsoleOnLoopback) {
  ZdcWorkingFolder folder;
  ASSERT_TRUE(folder.entered());
  const std::string kKey = "open sesame, said the owner";
  const std::string kAddress = "[Setting]\nDebugConsoleAddress=0.0.0.0\n";
  const struct {
    const char* name;
    std::string text;
    mode_t mode;
    const char* boundTo;
    const char* told;  // after "not on [0.0.0.0]! ", null: no warning
  } cases[] = {
      {"a key others can read", kAddress + "DebugConsoleKey=" + kKey + "\n", 0644, "127.0.0.1",
       "(DebugConsoleKey not used: other accounts can read or change SystemSetting.ini (chmod 600 it))"},
      {"a key cut at '#'", kAddress + "DebugConsoleKey=" + kKey + "#2\n", 0600, "127.0.0.1",
       "(DebugConsoleKey not used: its value holds '#', ';' or a NUL byte, where a value of SystemSetting.ini "
       "ends)"},
      {"a key of 15 characters", kAddress + "DebugConsoleKey=open sesame!!!!\n", 0600, "127.0.0.1",
       "(DebugConsoleKey not used: it is shorter than 16 characters)"},
      {"a key of the user alone", kAddress + "DebugConsoleKey=" + kKey + "\n", 0600, "0.0.0.0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ZdcWorkingFolder::writeSettings(c.text, c.mode));
    ZdcLog log;
    ASSERT_TRUE(log.registered());
    ZORVAN::ZorvanDebugConsoleThread console(0);
    ZdcSystem system(&console);
    ASSERT_NO_FATAL_FAILURE(run(&system));
    ASSERT_EQ(zdcPublishDebugState(1), 0u);
    ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
    EXPECT_EQ(console.getTcpChannel()->getBoundAddress(), c.boundTo);
    const int port = console.getTcpChannel()->getLocalPort();
    LoopbackClient client(port);
    ASSERT_TRUE(client.connected());
    if (c.told != nullptr) {
      EXPECT_TRUE(log.waitFor("no usable key for the debug console: listening on [127.0.0.1] only, not on "
                              "[0.0.0.0]! " +
                              std::string(c.told)))
          << log.text();
      EXPECT_TRUE(client.readUntil("== [?]  Help Display\n\nTop>"));
    } else {
      ASSERT_TRUE(client.send(kKey + "\r"));
      EXPECT_TRUE(client.readUntil("== [?]  Help Display\n\nTop>"));
      EXPECT_EQ(log.text().find("no usable key"), std::string::npos) << log.text();
    }
    EXPECT_EQ(log.text().find("sesame"), std::string::npos) << "the key is never logged";
    ASSERT_EQ(zdcPublishDebugState(0), 0u);
    EXPECT_TRUE(client.closedByPeer());
    ASSERT_TRUE(zdcWaitUntil([&] { return console.getTcpChannel()->getLocalPort() == 0; }));
    EXPECT_EQ(system.release(), 0u);
  }
}

}  // namespace
