// End to end on 127.0.0.1: the editor's unit against the stand-in console.
#include "comctrl_ConsolePeer.h"
#include "comctrl_ServerUnit.h"

#include "comctrl_test_field.h"
#include "comctrl_test_loop.h"
#include "comctrl_test_relay.h"
#include "comctrl_test_util.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace ComControl;

namespace {

const char* const kLoopDirChannels[4] = {"S_A", "S_B", "L_A", "L_B"};
const char* const kLoopDirNames[4] = {"SceneA", "SceneB", "LibraryA", "LibraryB"};
const std::uint32_t kLoopDirSizes[4] = {101, 101, 1000, 1000};

// A memory channel of both sides: its field's name, its channel's tag and
// each side's field.
struct LoopChannel {
  const char* field;
  const char* tag;
  IMmsFacade* editor;
  IMmsFacade* console;
};

// The stand-in console of the channels (in order) and of the four folders
// (console[i] for kLoopDirNames[i]).
ConsolePeerConfig loopConsoleConfig(const std::vector<LoopChannel>& channels, const ComCoreTempDir (&console)[4])
{
  ConsolePeerConfig config;
  for (const LoopChannel& c : channels) {
    config.fields.push_back({c.field, c.tag, c.console});
  }
  for (int i = 0; i < 4; ++i) {
    config.folders.push_back({kLoopDirChannels[i], kLoopDirNames[i], console[i].path(), kLoopDirSizes[i]});
  }
  config.originId = 240;
  return config;
}

// Starts the editor's unit with the same channels and folders (editor[i])
// and connects it to 127.0.0.1:port; the result of the set-up and connect.
HResult loopConnectEditor(LoopEditor& editor, const std::vector<LoopChannel>& channels,
                          const ComCoreTempDir (&folders)[4], unsigned short port)
{
  editor.runner.start(&editor);
  return editor.call([&]() -> HResult {
    ServerUnit& u = editor.unit;
    VCOM::VComSocketAddress local;
    const auto mms = static_cast<std::uint32_t>(channels.size());
    HResult x = u.initialize(0, 1, mms, 0, 4, local, &editor.runner, &editor, 0x100000);
    if (!x) x = u.setEventChannelName(0, "EVT");
    if (!x) x = u.setupEventMessenger(0, "EVT", &editor.filter, 240);
    for (std::uint32_t i = 0; i < mms && !x; ++i) {
      x = u.setMmsChannelName(i, channels[i].tag);
      if (!x) x = u.setupMmsSynchronizer(i, channels[i].field, channels[i].editor, nullptr, 0, 240);
    }
    for (std::uint32_t i = 0; i < 4 && !x; ++i) {
      auto accessor = std::make_unique<FileAccessor>();
      x = accessor->initialize(1, folders[i].path().c_str(), 4096, '/');
      if (!x) x = u.setDirSyncChannelName(i, kLoopDirChannels[i]);
      DirSyncOptions options;
      if (!x) x = u.setupDirSync(i, kLoopDirNames[i], folders[i].path().c_str(), kLoopDirSizes[i], accessor.get(),
                                 240, options);
      editor.accessors.push_back(std::move(accessor));
    }
    VCOM::VComSocketAddress console;
    if (!x) x = console.setAddress(4, "127.0.0.1");
    if (!x) x = u.connect(console, port);
    return x;
  });
}

// Once grown, exports the whole "MixingB" root padded to more than the
// peer's link buffer (1 MiB) can carry, so that its image cannot be sent: a
// synchronisation from this field stops after the first root's image, as
// with a peer that vanishes midway.
class LoopGrowingField : public ComCoreFakeField {
public:
  using ComCoreFakeField::ComCoreFakeField;
  static constexpr std::uint32_t kGrownSize = 0x180000;
  std::atomic<bool> grown{false};

  HResult getExportSize(const char* root, const MmsAddress& a, std::uint32_t* size) override
  {
    const HResult r = ComCoreFakeField::getExportSize(root, a, size);
    if (!hlib_failed(r) && isGrown(root, a)) *size = kGrownSize;
    return r;
  }
  HResult exportImage(const char* root, const MmsAddress& a, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* written) override
  {
    const HResult r = ComCoreFakeField::exportImage(root, a, buffer, size, written);
    if (hlib_failed(r) || !isGrown(root, a)) return r;
    if (size < kGrownSize) return 0x80000000u;
    std::memset(buffer + *written, 0, kGrownSize - *written);
    *written = kGrownSize;
    return 0;
  }

private:
  bool isGrown(const char* root, const MmsAddress& a) const
  {
    return grown.load() && a.depth == 0 && root != nullptr && std::strcmp(root, "MixingB") == 0;
  }
};

struct LoopbackFixture : ::testing::Test {
  // The OS layer and the socket service for the suite's tests.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  static void TearDownTestSuite()
  {
    vsock_stopService();
    (void)os_exit();
  }

  LoopbackFixture()
      : editorProperty({"Property"}, 16, 1),
        consoleProperty({"Property"}, 16, 1),
        editorMixing({"Mixing", "MixingB"}, 200, 3),
        consoleMixing({"Mixing", "MixingB"}, 200, 3)
  {
    consoleProperty.fillAll(10);
    const std::vector<LoopChannel> channels = {{"Property", "PRP", &editorProperty, &consoleProperty},
                                               {"Mixing", "MIX", &editorMixing, &consoleMixing}};
    EXPECT_EQ(peer.start(loopConsoleConfig(channels, consoleDirs)), 0u);
    EXPECT_EQ(loopConnectEditor(editor, channels, editorDirs, peer.getPort()), 0u);
    EXPECT_TRUE(loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); }));
  }

  bool mmsState(std::uint32_t i, int wanted)
  {
    int state = -1;
    (void)editor.call([&]() { return editor.unit.getMmsState(i, &state); });
    int peerState = -1;
    (void)peer.invoke([&](ConsoleUnit& u) { (void)u.getMmsState(i, &peerState); });
    return state == wanted && peerState == wanted;
  }

  ComCoreFakeField editorProperty, consoleProperty, editorMixing;
  LoopGrowingField consoleMixing;
  ComCoreTempDir editorDirs[4];
  ComCoreTempDir consoleDirs[4];
  ConsolePeer peer;
  LoopEditor editor;
};

std::size_t loopCountFiles(const std::string& path)
{
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(path)) {
    if (e.is_regular_file()) ++n;
  }
  return n;
}

}  // namespace

TEST(ConsolePeerText, PasswordDigest)
{
  EXPECT_EQ(consolePasswordDigest(""), "");
  EXPECT_EQ(consolePasswordDigest("abc"), "kAFQmDzST7DWlj99KOF/cg==");
  // Non-Latin passwords: the digest of their UTF-8 bytes.
  EXPECT_EQ(consolePasswordDigest("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"), "4kLzb0+V8Slm2o+i79WZkg==");
  EXPECT_EQ(consolePasswordDigest("\xE5\xAF\x86\xE7\xA0\x81" "ab"), "q7vxDn44jwumFQz21b1qFA==");
}

TEST_F(LoopbackFixture, EventsAreAnsweredAndUnknownOnesIgnored)
{
  EXPECT_EQ(editor.call([&]() { return editor.unit.sendEvent(0, 0, "FormatDisk", "ALL:1"); }), 0u);
  EXPECT_TRUE(loopWaitFor([&] {
    return editor.call([&]() { return editor.unit.sendEvent(0, 0, "SetClientType", "TYPE:Editor"); }) == 0u;
  }));
  EXPECT_TRUE(loopWaitFor([&] { return editor.sawEvent("onSetClientType"); }));
  const std::vector<ConsolePeerEvent> got = peer.receivedEvents();
  bool setClient = false;
  for (const ConsolePeerEvent& e : got) {
    EXPECT_NE(e.name, "FormatDisk");
    if (e.name == "SetClientType") setClient = e.args == "TYPE:Editor";
  }
  EXPECT_TRUE(setClient);
}

// A link at rest carries one keep-alive a second and its answer: the
// console's answers to the editor's events count as its sends, so while the
// editor keeps the link alive (an event every 200 ms for 4 s here) the
// console sends no keep-alive of its own (one at most, should the machine
// stall the editor for a second).
TEST_F(LoopbackFixture, TheConsolesAnswersCountAsSendsSoItSendsNoKeepAliveOfItsOwn)
{
  const auto keepAlives = [&](const std::vector<std::string>& names) {
    return static_cast<int>(std::count(names.begin(), names.end(), std::string("KeepAlive")));
  };
  const auto consoleGot = [&] {
    std::vector<std::string> names;
    for (const ConsolePeerEvent& e : peer.receivedEvents()) names.push_back(e.name);
    return keepAlives(names);
  };
  for (int round = 1; round <= 20; ++round) {
    ASSERT_TRUE(loopWaitFor(
        [&] { return editor.call([&]() { return editor.unit.sendEvent(0, 0, "KeepAlive", ""); }) == 0u; }));
    ASSERT_TRUE(loopWaitFor([&] { return consoleGot() >= round; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pace, not a verdict
  }
  std::vector<std::string> editorGot;
  {
    std::lock_guard<std::mutex> lock(editor.mutex);
    editorGot = editor.events;
  }
  EXPECT_LE(keepAlives(editorGot), 1);
}

TEST_F(LoopbackFixture, MemorySyncBothDirectionsThenOnline)
{
  // The Property field first, from the console.
  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(0, 2); }), 0u);
  ASSERT_TRUE(loopWaitFor([&] { return mmsState(0, 2); }));
  EXPECT_EQ(editorProperty.wholeImage(0), consoleProperty.wholeImage(0));

  // Mixing from the editor.
  editorMixing.fillAll(5);
  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(1, 1); }), 0u);
  ASSERT_TRUE(loopWaitFor([&] { return mmsState(1, 2); }));
  EXPECT_EQ(editorMixing.wholeImage(0), consoleMixing.wholeImage(0));
  EXPECT_EQ(editorMixing.wholeImage(1), consoleMixing.wholeImage(1));

  editorMixing.localSet(1, 17, 4242);
  EXPECT_TRUE(loopWaitFor([&] { return consoleMixing.get(1, 17) == 4242u; }));
  consoleMixing.localSet(0, 3, 99);
  EXPECT_TRUE(loopWaitFor([&] { return editorMixing.get(0, 3) == 99u; }));
  float f = -1.25f;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  editorMixing.localSet(0, 1, bits);
  EXPECT_TRUE(loopWaitFor([&] { return consoleMixing.get(0, 1) == bits; }));
}

TEST_F(LoopbackFixture, DirectorySyncMirrorsBanksBothWays)
{
  for (int i = 0; i < 101; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Scene%03d.qzs", i);
    editorDirs[0].write(name, std::string(100 + i * 37, static_cast<char>('a' + i % 26)));
  }
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Lib%04d.qzp", i);
    consoleDirs[2].write(name, std::string(50 + (i % 300) * 11, static_cast<char>('A' + i % 26)));
  }
  // Scenes from the editor, libraries from the console.
  ASSERT_EQ(editor.call([&]() { return editor.unit.startDirSync(0, 1); }), 0u);
  ASSERT_EQ(editor.call([&]() { return editor.unit.startDirSync(2, 2); }), 0u);
  ASSERT_TRUE(loopWaitFor([&] { return loopCountFiles(consoleDirs[0].path()) == 101; }, 60000));
  ASSERT_TRUE(loopWaitFor([&] { return loopCountFiles(editorDirs[2].path()) == 1000; }, 100000));
  ASSERT_TRUE(loopWaitFor([&] {
    int a = -1;
    int b = -1;
    (void)editor.call([&]() { return editor.unit.getDirSyncState(&a, 0); });
    (void)editor.call([&]() { return editor.unit.getDirSyncState(&b, 2); });
    return a == 2 && b == 2;
  }));
  EXPECT_EQ(consoleDirs[0].read("Scene050.qzs"), editorDirs[0].read("Scene050.qzs"));
  EXPECT_EQ(editorDirs[2].read("Lib0999.qzp"), consoleDirs[2].read("Lib0999.qzp"));

  // Later changes on either side arrive on the other.
  editorDirs[0].write("Scene007.qzs", "changed on the editor");
  EXPECT_TRUE(loopWaitFor([&] { return consoleDirs[0].read("Scene007.qzs") == "changed on the editor"; }));
  consoleDirs[2].write("New.qzp", "made on the console");
  EXPECT_TRUE(loopWaitFor([&] { return editorDirs[2].read("New.qzp") == "made on the console"; }));
  std::filesystem::remove(editorDirs[0].file("Scene010.qzs"));
  EXPECT_TRUE(loopWaitFor([&] { return !consoleDirs[0].exists("Scene010.qzs"); }));
}

TEST_F(LoopbackFixture, PeerVanishingMidSyncLeavesEditorMemory)
{
  consoleMixing.fillAll(8);
  const std::vector<std::uint8_t> before0 = editorMixing.wholeImage(0);
  const std::vector<std::uint8_t> before1 = editorMixing.wholeImage(1);
  // The console's second root cannot be sent: the synchronisation stops
  // after the first image.
  consoleMixing.grown = true;
  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(1, 2); }), 0u);
  // The first root's image has arrived and is held back by the editor.
  EXPECT_TRUE(loopWaitFor([&] {
    std::size_t staged = 0;
    MmsSynchronizer::State s = MmsSynchronizer::State::Idle;
    (void)editor.call([&]() {
      MmsSynchronizer* m = editor.unit.getMmsSynchronizer(1);
      staged = m->getStagedImageCount();
      s = m->getInternalState();
      return 0u;
    });
    return staged == 1 && s == MmsSynchronizer::State::SyncReceiving;
  }));
  EXPECT_EQ(editorMixing.wholeImage(0), before0);
  EXPECT_EQ(editorMixing.wholeImage(1), before1);

  // Then the console goes.
  ASSERT_TRUE(peer.invoke([](ConsoleUnit& u) { (void)u.disconnect(); }));
  EXPECT_TRUE(loopWaitFor([&] { return !editor.connected.load(); }));
  int state = -1;
  (void)editor.call([&]() { return editor.unit.getMmsState(1, &state); });
  EXPECT_EQ(state, 0);
  EXPECT_EQ(editorMixing.wholeImage(0), before0);
  EXPECT_EQ(editorMixing.wholeImage(1), before1);
  EXPECT_EQ(editorMixing.imports, 0);
}

// A send the console's socket reports as failed ends the connection on both
// sides (the stream lost bytes), as it does on the editor's side; the
// console then serves the editor's next connection. (The failure is handed
// in through the socket's completion entry point: a real one races with the
// peer's close reaching the receive.)
TEST_F(LoopbackFixture, AFailedSendOnTheConsoleSideEndsTheConnectionAndTheNextOneIsServed)
{
  bool injected = false;
  ASSERT_TRUE(peer.invoke([&](ConsoleUnit& u) {
    VCOM::VComAbstractSocket* s = u.getConnectionSocket();
    injected = s != nullptr && s->onSendResult(VSOCK_E_OBJ) == 0;
  }));
  ASSERT_TRUE(injected);
  EXPECT_TRUE(loopWaitFor([&] { return !editor.connected.load() && !peer.isConnected(); }));
  bool socketGone = false;
  ASSERT_TRUE(peer.invoke([&](ConsoleUnit& u) { socketGone = u.getConnectionSocket() == nullptr; }));
  EXPECT_TRUE(socketGone);

  const HResult r = editor.call([&]() -> HResult {
    VCOM::VComSocketAddress console;
    HResult x = console.setAddress(4, "127.0.0.1");
    if (!x) x = editor.unit.connect(console, peer.getPort());
    return x;
  });
  ASSERT_EQ(r, 0u);
  EXPECT_TRUE(loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); }));
}

namespace {

// A relay on 127.0.0.1 between the editor's unit and the stand-in console
// that reads slowly both ways, as a console on a slow or busy link does:
// each of its sockets has a small receive buffer (so a small window), and it
// reads at most kLoopSlowRead bytes at a time with a pause of up to 2 ms
// after each read. It counts the reads that found more waiting than one read
// takes: the sender was held back by the window then. One connection; the
// relay's thread moves the bytes, the counters may be read from any thread.
constexpr std::size_t kLoopSlowRead = 2048;

class LoopSlowReadingRelay {
public:
  explicit LoopSlowReadingRelay(unsigned short consolePort) : m_ConsolePort(consolePort)
  {
    unsigned short port = 0;
    m_Listener = comCoreLoopbackListener(1, &port, kReceiveBuffer);
    if (m_Listener < 0) {
      return;
    }
    m_Port = port;
    m_Thread = std::thread([this] { run(); });
  }
  ~LoopSlowReadingRelay()
  {
    m_Stop.store(true);
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Listener >= 0) ::close(m_Listener);
  }
  LoopSlowReadingRelay(const LoopSlowReadingRelay&) = delete;
  LoopSlowReadingRelay& operator=(const LoopSlowReadingRelay&) = delete;

  // 0 when the relay could not be set up.
  unsigned short port() const { return m_Port; }
  // Direction 0: what the editor sends; 1: what the console sends.
  std::uint64_t bytes(int d) const { return m_Bytes[d].load(); }
  std::uint64_t heldBackReads(int d) const { return m_HeldBack[d].load(); }
  // Either side closed the connection (or the relay could not reach the
  // console).
  bool ended() const { return m_Ended.load(); }

private:
  static constexpr int kReceiveBuffer = 4096;

  void run()
  {
    pollfd listening{m_Listener, POLLIN, 0};
    while (!m_Stop.load() && ::poll(&listening, 1, 50) <= 0) {
    }
    const int editor = m_Stop.load() ? -1 : ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int console = editor >= 0 ? comCoreConnectLoopback(m_ConsolePort, kReceiveBuffer) : -1;
    if (console >= 0) {
      pass(editor, console);
    }
    m_Ended.store(true);
    for (int fd : {editor, console}) {
      if (fd >= 0) ::close(fd);
    }
  }
  void pass(int editor, int console)
  {
    std::minstd_rand pause(29);
    std::uint8_t buffer[kLoopSlowRead];
    const int from[2] = {editor, console};
    const int to[2] = {console, editor};
    while (!m_Stop.load()) {
      pollfd p[2] = {{editor, POLLIN, 0}, {console, POLLIN, 0}};
      if (::poll(p, 2, 50) < 0) return;
      for (int d = 0; d < 2; ++d) {
        if ((p[d].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        int waiting = 0;
        if (::ioctl(from[d], FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) > sizeof buffer) {
          ++m_HeldBack[d];
        }
        const ssize_t n = ::recv(from[d], buffer, sizeof buffer, 0);
        if (n <= 0) return;
        for (ssize_t done = 0; done < n;) {
          const ssize_t w = ::send(to[d], buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
          if (w <= 0) return;
          done += w;
        }
        m_Bytes[d] += static_cast<std::uint64_t>(n);
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % 2000));  // the console's pace
      }
    }
  }

  unsigned short m_ConsolePort;
  unsigned short m_Port = 0;
  int m_Listener = -1;
  std::atomic<bool> m_Stop{false};
  std::atomic<bool> m_Ended{false};
  std::atomic<std::uint64_t> m_Bytes[2] = {{0}, {0}};
  std::atomic<std::uint64_t> m_HeldBack[2] = {{0}, {0}};
  std::thread m_Thread;
};

}  // namespace

// A console that reads slowly (a small receive window, reads with pauses)
// only slows a synchronisation: with the senders on both sides held back by
// the window, a large memory field each way and a bank of libraries each way
// arrive whole, the connection stays up throughout, and neither side's
// multiplexer closes it.
TEST(LoopbackSlowConsole, AConsoleThatReadsSlowlyOnlySlowsTheSynchronisation)
{
  ASSERT_EQ(os_init(), OS_OK);
  ASSERT_EQ(vsock_startService(), VSOCK_OK);
  {
    ComCoreLogCapture log;
    // Four roots of 20,000 values: an image of some 80 KB a root, each
    // field several times what the relay's window and buffers hold.
    const std::vector<std::string> roots = {"Mixing", "MixingB", "MixingC", "MixingD"};
    ComCoreFakeField editorProperty({"Property"}, 16, 1), consoleProperty({"Property"}, 16, 1);
    ComCoreFakeField editorMixing(roots, 20000, 3), consoleMixing(roots, 20000, 3);
    ComCoreFakeField editorSetup(roots, 20000, 5), consoleSetup(roots, 20000, 5);
    consoleProperty.fillAll(10);
    editorMixing.fillAll(21);
    consoleSetup.fillAll(33);
    ComCoreTempDir editorDirs[4];
    ComCoreTempDir consoleDirs[4];
    // Library bank A comes from the console, bank B goes to it.
    for (int i = 0; i < 20; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Lib%04d.qzp", i);
      consoleDirs[2].write(name, std::string(20000 + static_cast<std::size_t>(i) * 997, static_cast<char>('A' + i)));
      editorDirs[3].write(name, std::string(20000 + static_cast<std::size_t>(i) * 991, static_cast<char>('a' + i)));
    }
    const std::vector<LoopChannel> channels = {{"Property", "PRP", &editorProperty, &consoleProperty},
                                               {"Mixing", "MIX", &editorMixing, &consoleMixing},
                                               {"Setup", "SET", &editorSetup, &consoleSetup}};
    ConsolePeer peer;
    ASSERT_EQ(peer.start(loopConsoleConfig(channels, consoleDirs)), 0u);
    LoopSlowReadingRelay relay(peer.getPort());
    ASSERT_NE(relay.port(), 0);
    LoopEditor editor;
    ASSERT_EQ(loopConnectEditor(editor, channels, editorDirs, relay.port()), 0u);
    ASSERT_TRUE(loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); }));

    // Property and Setup from the console, Mixing from the editor, the
    // libraries both ways, all at once.
    for (const auto& start : {std::make_pair(0u, 2), std::make_pair(1u, 1), std::make_pair(2u, 2)}) {
      ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(start.first, start.second); }), 0u);
    }
    ASSERT_EQ(editor.call([&]() { return editor.unit.startDirSync(2, 2); }), 0u);
    ASSERT_EQ(editor.call([&]() { return editor.unit.startDirSync(3, 1); }), 0u);
    // Everything is in once each memory channel and folder is in step and
    // each library lies whole on the other side.
    const auto librariesIn = [&] {
      for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Lib%04d.qzp", i);
        if (editorDirs[2].read(name) != consoleDirs[2].read(name) ||
            consoleDirs[3].read(name) != editorDirs[3].read(name)) {
          return false;
        }
      }
      return true;
    };
    const auto inStep = [&] {
      int mms[3] = {-1, -1, -1};
      int dirs[2] = {-1, -1};
      (void)editor.call([&]() {
        for (std::uint32_t i = 0; i < 3; ++i) (void)editor.unit.getMmsState(i, &mms[i]);
        (void)editor.unit.getDirSyncState(&dirs[0], 2);
        return editor.unit.getDirSyncState(&dirs[1], 3);
      });
      return mms[0] == 2 && mms[1] == 2 && mms[2] == 2 && dirs[0] == 2 && dirs[1] == 2;
    };
    EXPECT_TRUE(loopWaitFor([&] { return (inStep() && librariesIn()) || !editor.connected.load() || relay.ended(); },
                            300000));
    EXPECT_TRUE(inStep()) << "the synchronisation did not end";
    EXPECT_TRUE(librariesIn()) << "a library did not arrive whole";
    EXPECT_TRUE(editor.connected.load() && !relay.ended()) << "the connection ended";
    EXPECT_FALSE(log.contains("connection closed")) << "a multiplexer closed the connection";
    for (std::uint32_t r = 0; r < roots.size(); ++r) {
      SCOPED_TRACE(roots[r]);
      EXPECT_TRUE(consoleMixing.wholeImage(r) == editorMixing.wholeImage(r)) << "the editor's memory did not arrive";
      EXPECT_TRUE(editorSetup.wholeImage(r) == consoleSetup.wholeImage(r)) << "the console's memory did not arrive";
    }
    // The case itself: both senders were held back by the window.
    EXPECT_GT(relay.heldBackReads(0), 0u) << relay.bytes(0) << " bytes from the editor";
    EXPECT_GT(relay.heldBackReads(1), 0u) << relay.bytes(1) << " bytes from the console";
    std::printf("through the slow console: %llu bytes from the editor (%llu reads held back), %llu from the console "
                "(%llu)\n",
                static_cast<unsigned long long>(relay.bytes(0)), static_cast<unsigned long long>(relay.heldBackReads(0)),
                static_cast<unsigned long long>(relay.bytes(1)), static_cast<unsigned long long>(relay.heldBackReads(1)));
    (void)editor.call([&]() { return editor.unit.disconnect(); });
  }
  vsock_stopService();
  (void)os_exit();
}
