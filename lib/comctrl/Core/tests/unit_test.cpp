/*
 * Checks how the editor's and the console's units register their channels, report a connection
 * that fails, and hold back change notices. The connection tests use real TCP sockets on the
 * loopback address: the unit works on a runner's thread, the test reaches it through invoke, and
 * the outcome comes back through counters that the unit's observer raises. The remaining tests
 * call a unit directly on the test's thread, with neither runner nor observer, and replace the
 * network by memory sockets and links. A unit must be initialized before its channels are named or
 * a connection is made.
 */
#include "comctrl_ServerUnit.h"

#include "comctrl_ConsolePeer.h"
#include "comctrl_ConsoleUnit.h"
#include "comctrl_UnitRunner.h"
#include "comctrl_test_field.h"
#include "comctrl_test_link.h"
#include "comctrl_test_loop.h"
#include "comctrl_test_util.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace ComControl;

namespace {

// Exposes the connection hooks of the unit to drive it with a memory socket.
class UnitTestServerUnit : public ServerUnit {
public:
  HResult connectWith(IEspSocket* socket) { return connectChannels(socket); }
};

// The order matters: entry i becomes memory channel i, which the multiplexer lists at i + 1 behind
// the single event channel. "PRC" at 1 is thus found as "MPRC" at 2.
const char* const kUnitTestShortNames[18] = {"MIX", "PRC", "FX",  "SET", "SST", "SEC", "VOL", "CST", "PRP",
                                             "SCI", "LIB", "USR", "MTR", "RCD", "DNT", "NET", "HUI", "EXT"};

// Units whose channel registration fails when a connection comes up.
class UnitTestRefusingServerUnit : public ServerUnit {
protected:
  // Called once the socket is connected, so the unit has to take back a connection that already
  // exists.
  HResult connectChannels(IEspSocket*) override { return 0x80000006u; }
};
class UnitTestRefusingConsoleUnit : public ConsoleUnit {
protected:
  HResult connectChannels(IEspSocket*) override { return 0x80000006u; }
};

// A unit on its own thread, counting what its observer hears.
template <class UnitType>
class UnitTestDriver : public IUnitRunnerClient, public IUnitConnectObserver {
public:
  // The disconnect has to run on the unit's own thread, hence before the runner stops. Once it has
  // stopped, no callback can reach the unit while the members are destroyed, the unit before the
  // runner.
  ~UnitTestDriver() override
  {
    (void)runner.invoke([this] { (void)unit.disconnect(); });
    runner.stop();
  }
  void onSocketEvents() override
  {
    // The runner is started before the unit is initialized, so events may arrive while the unit is
    // not ready for them.
    if (unit.isInitialised()) (void)unit.processSocketEvents();
  }
  void onTick(std::uint32_t) override {}
  void onConnected(int) override { ++connected; }
  void onConnectFailed(int) override { ++connectFailed; }
  void onDisconnected(int) override { ++disconnected; }
  void onSyncFinished(int) override {}

  UnitRunner runner;
  UnitType unit;
  // Atomic, because the unit's thread raises them while the test's thread polls them.
  std::atomic<int> connected{0};
  std::atomic<int> connectFailed{0};
  std::atomic<int> disconnected{0};
};

// A plain TCP end on 127.0.0.1 for the far side of a unit.
class UnitTestRawEnd {
public:
  ~UnitTestRawEnd()
  {
    // A descriptor of -1 was never opened; the others are closed here, also after a step that
    // failed halfway.
    if (m_Fd >= 0) ::close(m_Fd);
    if (m_Listener >= 0) ::close(m_Listener);
  }
  // Listens on a free port; 0 when that fails.
  unsigned short listen()
  {
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port. getsockname then writes the chosen one back into
    // the same structure, from which it is returned in host byte order.
    sockaddr_in a = loopback(0);
    socklen_t n = sizeof a;
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_Listener, 1) != 0 || ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      return 0;
    }
    return ntohs(a.sin_port);
  }
  bool accept()
  {
    // Waits up to 20 seconds first, so a connection that never comes fails the test instead of
    // blocking it in accept.
    pollfd p{m_Listener, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) return false;
    m_Fd = ::accept(m_Listener, nullptr, nullptr);
    return m_Fd >= 0;
  }
  bool connect(unsigned short port)
  {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    return m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
  // True when the other side closes the connection within the wait (bytes
  // that arrive first are skipped).
  bool closedByPeer()
  {
    char buffer[256];
    for (;;) {
      // The 20 seconds start anew after each piece of data received.
      pollfd p{m_Fd, POLLIN, 0};
      if (::poll(&p, 1, 20000) != 1) return false;
      const ssize_t r = ::recv(m_Fd, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative result an error such as a reset; both count as
      // closed.
      if (r <= 0) return true;
    }
  }

private:
  static sockaddr_in loopback(unsigned short port)
  {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  int m_Listener = -1;
  int m_Fd = -1;
};

class UnitConnect : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The vsock service is started after os_init and stopped before os_exit.
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  void TearDown() override
  {
    vsock_stopService();
    (void)os_exit();
  }
};

}  // namespace

// A connection whose channels cannot be registered is not left looking
// alive: it closes, and the observer hears a failed connect, never a
// connect.
TEST_F(UnitConnect, AnEditorConnectionWhoseChannelsCannotBeSetUpClosesAndIsToldAsFailed)
{
  UnitTestRawEnd console;
  const unsigned short port = console.listen();
  ASSERT_NE(port, 0);
  {
    // The inner scope ends the editor while the console's end is still open.
    UnitTestDriver<UnitTestRefusingServerUnit> editor;
    editor.runner.start(&editor);
    // Starts as a failure. In the task each step runs only if the one before answered 0, so r
    // keeps the first error.
    HResult r = 0x80000000u;
    ASSERT_TRUE(editor.runner.invoke([&] {
      VCOM::VComSocketAddress local;
      VCOM::VComSocketAddress peer;
      r = editor.unit.initialize(0, 1, 1, 0, 0, local, &editor.runner, &editor, 4096);
      if (!r) r = peer.setAddress(4, "127.0.0.1");
      if (!r) r = editor.unit.connect(peer, port);
    }));
    // A 0 from connect means only that the attempt has begun; its failure is told later through
    // the observer.
    ASSERT_EQ(r, 0u);
    // The TCP connection itself comes up, so the failure counted next is due to the channels and
    // not to an unreachable peer.
    ASSERT_TRUE(console.accept());
    EXPECT_TRUE(loopWaitFor([&] { return editor.connectFailed.load() == 1; }));
    EXPECT_TRUE(console.closedByPeer());
    // Starts as the wrong answer, so that a task which did not write it would be noticed.
    bool connected = true;
    ASSERT_TRUE(editor.runner.invoke([&] { connected = editor.unit.isConnected(); }));
    EXPECT_FALSE(connected);
    EXPECT_EQ(editor.connected.load(), 0);
    EXPECT_EQ(editor.disconnected.load(), 0);
  }
}

TEST_F(UnitConnect, AConsoleConnectionWhoseChannelsCannotBeSetUpClosesAndIsToldAsFailed)
{
  UnitTestDriver<UnitTestRefusingConsoleUnit> console;
  console.runner.start(&console);
  HResult r = 0x80000000u;
  unsigned short port = 0;
  ASSERT_TRUE(console.runner.invoke([&] {
    VCOM::VComSocketAddress local;
    r = console.unit.initialize(1, 1, 1, 0, 0, &console.runner, &console, 4096);
    if (!r) r = local.setAddress(4, "127.0.0.1");
    // Listens on port 0, a free port chosen by the system, which is read back in the same task for
    // the raw end to connect to.
    if (!r) r = console.unit.listen(local, 0);
    if (!r) port = console.unit.getListenPort();
  }));
  ASSERT_EQ(r, 0u);
  ASSERT_NE(port, 0);
  UnitTestRawEnd editor;
  // Connecting is enough: no data is sent, since the registration fails as soon as the connection
  // is up.
  ASSERT_TRUE(editor.connect(port));
  EXPECT_TRUE(loopWaitFor([&] { return console.connectFailed.load() == 1; }));
  EXPECT_TRUE(editor.closedByPeer());
  bool connected = true;
  ASSERT_TRUE(console.runner.invoke([&] { connected = console.unit.isConnected(); }));
  EXPECT_FALSE(connected);
  EXPECT_EQ(console.connected.load(), 0);
  EXPECT_EQ(console.disconnected.load(), 0);
}

TEST(Unit, EditorUnitRegisters27ChannelsInOrder)
{
  ComCoreLogCapture log;
  UnitTestServerUnit unit;
  VCOM::VComSocketAddress local;
  ASSERT_EQ(unit.initialize(0, 1, 18, 0, 4, local, nullptr, nullptr, 0x100000), 0u);
  // A second initialize is refused and leaves the first in force, as the channel count shows.
  EXPECT_EQ(unit.initialize(0, 1, 18, 0, 4, local, nullptr, nullptr, 0x100000), 0x80000003u);
  // 1 event channel + 18 memory channels + 4 directory synchronisers with 2 channels each = 27.
  EXPECT_EQ(unit.getChannelCount(), 27u);
  // The unit puts a letter before the name, so "EVT" becomes the four-letter tag "EEVT"; a name of
  // four letters is refused.
  EXPECT_EQ(unit.setEventChannelName(0, "EVTX"), 0x80000002u);
  ASSERT_EQ(unit.setEventChannelName(0, "EVT"), 0u);
  for (std::uint32_t i = 0; i < 18; ++i) ASSERT_EQ(unit.setMmsChannelName(i, kUnitTestShortNames[i]), 0u);
  const char* dirs[4] = {"S_A", "S_B", "L_A", "L_B"};
  for (std::uint32_t i = 0; i < 4; ++i) ASSERT_EQ(unit.setDirSyncChannelName(i, dirs[i]), 0u);
  EXPECT_EQ(unit.setDirSyncChannelName(4, "X"), 0x80000002u);
  EXPECT_EQ(unit.setMmsChannelName(18, "X"), 0x80000002u);

  ComCoreMemorySocket socket;
  ASSERT_EQ(unit.connectWith(&socket), 0u);
  std::vector<std::string> expected = {"EEVT"};
  for (const char* n : kUnitTestShortNames) expected.push_back(std::string("M") + n);
  // Each directory synchroniser registers its D channel directly followed by its data channel,
  // whose second digit is the synchroniser's index. The second one, S_B, therefore takes positions
  // 21 and 22.
  for (const char* t : {"DS_A", "d000", "DS_B", "d010", "DL_A", "d020", "DL_B", "d030"}) expected.push_back(t);
  ASSERT_EQ(expected.size(), 27u);
  for (std::uint32_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    // Outside the valid 0 to 26, so an index left unset cannot match.
    std::uint32_t index = 99;
    ASSERT_EQ(unit.getMultiplexer()->findChannel(expected[i].c_str(), &index), 0u);
    EXPECT_EQ(index, i);
    EXPECT_TRUE(unit.getChannelComponent(i)->isAttached());
  }
}

// The changes a synchronisation's phases apply reach the fields' tasks only
// once no memory channel of the unit is in a phase: a channel that finishes
// while another still receives raises nothing. The unit raises them as the
// last phase ends, or, for an owner that raises them itself, when it asks.
TEST(Unit, ASynchronisationsNoticesWaitUntilNoChannelIsInAPhase)
{
  const std::vector<std::string> roots{"Mixing"};
  for (const bool ownerRaises : {false, true}) {
    SCOPED_TRACE(ownerRaises ? "the owner raises them" : "the unit raises them");
    ServerUnit unit;
    VCOM::VComSocketAddress local;
    ASSERT_EQ(unit.initialize(0, 1, 2, 0, 0, local, nullptr, nullptr, 4096), 0u);
    unit.setOwnerRaisesNotices(ownerRaises);
    ComCoreNoticeField editorFields[2] = {ComCoreNoticeField({"Mixing"}, 16, 1), ComCoreNoticeField({"Mixing"}, 16, 1)};
    ComCoreFakeField consoleFields[2] = {ComCoreFakeField({"Mixing"}, 16, 1), ComCoreFakeField({"Mixing"}, 16, 1)};
    MmsSynchronizer consoles[2];
    std::vector<std::unique_ptr<ComCoreMemoryLink>> links;
    const char* names[2] = {"Mixing", "Setup"};
    const char* tags[2] = {"MIX", "SET"};
    for (std::uint32_t i = 0; i < 2; ++i) {
      ASSERT_EQ(unit.setMmsChannelName(i, tags[i]), 0u);
      ASSERT_EQ(unit.setupMmsSynchronizer(i, names[i], &editorFields[i], nullptr, 0, 240), 0u);
      consoles[i].setOwner(true, nullptr);
      // Both ends need the same tag. The unit adds the M itself, while a synchroniser used alone
      // gets it spelled out.
      ASSERT_EQ(consoles[i].setTag((std::string("M") + tags[i]).c_str()), 0u);
      ASSERT_EQ(consoles[i].setup(names[i], &consoleFields[i], nullptr, 0, 240), 0u);
      consoleFields[i].fillAll(7 + i);
      // One link per channel, so that pumping one carries its synchronisation to the end while the
      // other stands still.
      links.push_back(std::make_unique<ComCoreMemoryLink>(1, 4096));
      links.back()->add(0, *unit.getMmsSynchronizer(i), consoles[i]);
    }
    // The second channel's phase begins and stays open while the first's
    // runs to its end.
    ASSERT_EQ(unit.getMmsSynchronizer(1)->startSync(true), 0u);
    // The phase begins with startSync itself, before any data has moved.
    ASSERT_TRUE(unit.getMmsSynchronizer(1)->isInPhase());
    ASSERT_EQ(unit.getMmsSynchronizer(0)->startSync(true), 0u);
    links[0]->pump();
    ASSERT_EQ(unit.getMmsSynchronizer(0)->getState(), 2);
    // The first channel is done and its change is noted as held, but the second is still in its
    // phase, so nothing may be raised yet.
    EXPECT_EQ(editorFields[0].held, roots);
    EXPECT_TRUE(editorFields[0].raised.empty());
    unit.raiseHeldNotices();  // an owner asking too early
    EXPECT_TRUE(editorFields[0].raised.empty());

    links[1]->pump();
    ASSERT_EQ(unit.getMmsSynchronizer(1)->getState(), 2);
    // The second console field was filled with 7 + 1 = 8, which reads as 8004 here: the data has
    // arrived before any notice is raised.
    EXPECT_EQ(editorFields[1].get(0, 4), 8004u);
    // With an owner that raises the notices, the end of the last phase alone must raise nothing.
    if (ownerRaises) {
      EXPECT_TRUE(editorFields[0].raised.empty());
      EXPECT_TRUE(editorFields[1].raised.empty());
      unit.raiseHeldNotices();
    }
    // Comparing whole lists also shows that the root is raised once and not repeated, despite the
    // early request above.
    EXPECT_EQ(editorFields[0].raised, roots);
    EXPECT_EQ(editorFields[1].raised, roots);
    EXPECT_TRUE(editorFields[0].told.empty());
    EXPECT_TRUE(editorFields[1].told.empty());
  }
}

TEST(Unit, OperationsBeforeInitialiseAndRanges)
{
  ServerUnit unit;
  EXPECT_EQ(unit.setEventChannelName(0, "EVT"), 0x80000003u);
  EXPECT_EQ(unit.connect(VCOM::VComSocketAddress(), 50368), 0x80000003u);
  EXPECT_FALSE(unit.isConnected());
  EXPECT_EQ(unit.getEventExecutor(0), nullptr);
  VCOM::VComSocketAddress local;
  // One event, one memory, one file and one directory synchroniser: the file channel follows the
  // first two and so has index 2 below.
  ASSERT_EQ(unit.initialize(0, 1, 1, 1, 1, local, nullptr, nullptr, 4096), 0u);
  // Here the index is valid and the second argument 3 is refused; in the next call the index 1 is
  // past the single memory channel.
  EXPECT_EQ(unit.startMmsSync(0, 3), 0x80000002u);
  EXPECT_EQ(unit.startMmsSync(1, 1), 0x80000002u);
  int state = -1;
  EXPECT_EQ(unit.getMmsState(0, nullptr), 0x80000002u);
  EXPECT_EQ(unit.getMmsState(0, &state), 0u);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(unit.setFileChannelName(0, "AB"), 0u);
  EXPECT_STREQ(unit.getChannelComponent(2)->getTag(), "FAB");
  // Before any data, the receive time is the current tick, not 0.
  std::uint32_t now = 0;
  ASSERT_EQ(os_getTickCount(&now), 0u);
  // The tick is taken after initialize, so a receive time fixed back then could be smaller than
  // now.
  EXPECT_GE(unit.getLastReceiveTime(), now);
}
