// The editor and the console writing the same parameter at once, end to end
// on 127.0.0.1 between the editor's unit and the stand-in console (both
// holding the QZ6 "Mixing" field), with a relay between them that holds
// either direction at the point where the two writes, and the console's
// acknowledgement of the editor's write (the value sent back with the mark
// of the editor's own change), cross. Whatever the interleaving, once both
// sides stop writing both hold one value: the last one the console took.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"

#include "comctrl_test_loop.h"
#include "comctrl_test_mms.h"
#include "comctrl_test_relay.h"
#include "os_support.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using ComControl::ConsolePeer;
using ComControl::ConsolePeerConfig;
using ComControl::ConsoleUnit;
using ComControl::MmsFieldFacade;

namespace {

const char* const kCrossingLevel = "InputChannel/Fader/Level";
const char* const kCrossingTag = "MMIX";
// Markers of a quiet link: after the inputs in the root's order.
const char* const kCrossingMarker = "StInChannel/Fader/Level";
// The writer ids of the two sides' own writes (the console's surface, the
// editor's screens); neither is a link's.
constexpr std::uint8_t kCrossingEditorWriter = 3;
constexpr std::uint8_t kCrossingConsoleWriter = 7;

// Threads that keep the processors busy while they live.
class CrossingLoad {
public:
  explicit CrossingLoad(int threads)
  {
    for (int i = 0; i < threads; ++i) {
      m_Threads.emplace_back([this] {
        std::uint64_t spin = 0;
        while (m_Busy.load(std::memory_order_relaxed)) ++spin;
        (void)spin;
      });
    }
  }
  ~CrossingLoad()
  {
    m_Busy = false;
    for (std::thread& t : m_Threads) t.join();
  }
  CrossingLoad(const CrossingLoad&) = delete;
  CrossingLoad& operator=(const CrossingLoad&) = delete;

private:
  std::atomic<bool> m_Busy{true};
  std::vector<std::thread> m_Threads;
};

class MmsWriteCrossing : public ::testing::Test {
protected:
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

  void SetUp() override
  {
    HResult r = 1;
    m_EditorField = comCoreModelField(&m_Trigger, &m_EditorLock, "QZ6", "Mixing", &r);
    ASSERT_EQ(r, 0u);
    m_ConsoleField = comCoreModelField(&m_Trigger, &m_ConsoleLock, "QZ6", "Mixing", &r);
    ASSERT_EQ(r, 0u);
    m_EditorFacade = std::make_unique<MmsFieldFacade>(m_EditorField.get(), 0x70);
    m_ConsoleFacade = std::make_unique<MmsFieldFacade>(m_ConsoleField.get(), 0x60);
    ASSERT_EQ(m_EditorFacade->attach(), 0u);
    ASSERT_EQ(m_ConsoleFacade->attach(), 0u);

    ConsolePeerConfig config;
    config.fields.push_back({"Mixing", "MIX", m_ConsoleFacade.get()});
    config.originId = 240;
    ASSERT_EQ(m_Peer.start(config), 0u);
    m_Relay = std::make_unique<ComCoreGatedRelay>(m_Peer.getPort());
    ASSERT_NE(m_Relay->port(), 0);

    m_Editor = std::make_unique<LoopEditor>();
    m_Editor->runner.start(m_Editor.get());
    ASSERT_EQ(m_Editor->call([&]() -> HResult {
      ComControl::ServerUnit& u = m_Editor->unit;
      VCOM::VComSocketAddress local;
      HResult x = u.initialize(0, 1, 1, 0, 0, local, &m_Editor->runner, m_Editor.get(), 0x100000);
      if (!x) x = u.setEventChannelName(0, "EVT");
      if (!x) x = u.setupEventMessenger(0, "EVT", &m_Editor->filter, 240);
      if (!x) x = u.setMmsChannelName(0, "MIX");
      if (!x) x = u.setupMmsSynchronizer(0, "Mixing", m_EditorFacade.get(), nullptr, 0, 240);
      VCOM::VComSocketAddress console;
      if (!x) x = console.setAddress(4, "127.0.0.1");
      if (!x) x = u.connect(console, m_Relay->port());
      return x;
    }),
              0u);
    ASSERT_TRUE(loopWaitFor([&] { return m_Editor->connected.load() && m_Peer.isConnected(); }));
    ASSERT_EQ(m_Editor->call([&]() { return m_Editor->unit.startMmsSync(0, 2); }), 0u);
    ASSERT_TRUE(loopWaitFor([&] {
      int state = -1;
      (void)m_Editor->call([&]() { return m_Editor->unit.getMmsState(0, &state); });
      int peerState = -1;
      (void)m_Peer.invoke([&](ConsoleUnit& u) { (void)u.getMmsState(0, &peerState); });
      return state == 2 && peerState == 2;
    }));
  }
  void TearDown() override
  {
    // The units go before the relay between them, the fields last.
    m_Editor.reset();
    m_Peer.stop();
    m_Relay.reset();
    m_EditorFacade.reset();
    m_ConsoleFacade.reset();
  }

  // A write on the editor's side (its screens), sent at once.
  void editorSet(std::uint32_t channel, std::int32_t value)
  {
    ASSERT_FALSE(hlib_failed(comCoreSet(*m_EditorField, "Mixing", kCrossingLevel, {channel, 0, 0}, HVariant(value),
                                        kCrossingEditorWriter)));
    (void)m_Editor->call([&]() { return m_Editor->unit.sendMmsChanges(); });
  }
  // A write on the console's own surface, sent at once.
  void consoleSet(std::uint32_t channel, std::int32_t value)
  {
    HResult r = 0x80000000u;
    ASSERT_TRUE(m_Peer.invoke([&](ConsoleUnit& u) {
      r = comCoreSet(*m_ConsoleField, "Mixing", kCrossingLevel, {channel, 0, 0}, HVariant(value),
                     kCrossingConsoleWriter);
      (void)u.sendMmsChanges();
    }));
    ASSERT_FALSE(hlib_failed(r));
  }
  std::int32_t editorValue(std::uint32_t channel)
  {
    return comCoreGet(*m_EditorField, "Mixing", kCrossingLevel, {channel, 0, 0}).toInt();
  }
  std::int32_t consoleValue(std::uint32_t channel)
  {
    return comCoreGet(*m_ConsoleField, "Mixing", kCrossingLevel, {channel, 0, 0}).toInt();
  }
  // Waits until the link is quiet: a marker the editor writes has reached
  // the console (so has everything the editor sent before it), then a
  // marker the console writes has reached the editor (so has everything the
  // console sent before it, its acknowledgements of the editor's values
  // included: changes go out in the order of the root, where the markers
  // come after the inputs). Both directions must be let through.
  void settle()
  {
    const std::int32_t marker = -10 * (++m_Settled % 3000);
    ASSERT_FALSE(hlib_failed(comCoreSet(*m_EditorField, "Mixing", kCrossingMarker, {0, 0, 0}, HVariant(marker - 1),
                                        kCrossingEditorWriter)));
    (void)m_Editor->call([&]() { return m_Editor->unit.sendMmsChanges(); });
    ASSERT_TRUE(loopWaitFor([&] {
      return comCoreGet(*m_ConsoleField, "Mixing", kCrossingMarker, {0, 0, 0}).toInt() == marker - 1;
    }));
    HResult r = 0x80000000u;
    ASSERT_TRUE(m_Peer.invoke([&](ConsoleUnit& u) {
      r = comCoreSet(*m_ConsoleField, "Mixing", kCrossingMarker, {1, 0, 0}, HVariant(marker - 2),
                     kCrossingConsoleWriter);
      (void)u.sendMmsChanges();
    }));
    ASSERT_FALSE(hlib_failed(r));
    ASSERT_TRUE(loopWaitFor([&] {
      return comCoreGet(*m_EditorField, "Mixing", kCrossingMarker, {1, 0, 0}).toInt() == marker - 2;
    }));
  }
  // Rounds in which both sides write inputs 36-39 at once (each side its own
  // values, sent at once), with busyThreads spinning beside them. Once the
  // link is quiet after a round, both sides must hold one value at every
  // input.
  void writeRounds(int rounds, int busyThreads)
  {
    const std::vector<std::uint32_t> inputs = {36, 37, 38, 39};
    CrossingLoad load(busyThreads);
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
      // Editor values end in 1, the console's in 2, the input in the units.
      const auto value = [&](std::int32_t side, std::uint32_t input) {
        return -100 * (round % 300) - 10 * side - static_cast<std::int32_t>(input - 30);
      };
      std::atomic<bool> go{false};
      HResult consoleResult = 0;
      std::thread console([&] {
        while (!go.load()) std::this_thread::yield();
        (void)m_Peer.invoke([&](ConsoleUnit& u) {
          for (std::uint32_t c : inputs) {
            consoleResult |= comCoreSet(*m_ConsoleField, "Mixing", kCrossingLevel, {c, 0, 0}, HVariant(value(2, c)),
                                        kCrossingConsoleWriter) &
                             0x80000000u;
          }
          (void)u.sendMmsChanges();
        });
      });
      go = true;
      HResult editorResult = 0;
      for (std::uint32_t c : inputs) {
        editorResult |= comCoreSet(*m_EditorField, "Mixing", kCrossingLevel, {c, 0, 0}, HVariant(value(1, c)),
                                   kCrossingEditorWriter) &
                        0x80000000u;
      }
      (void)m_Editor->call([&]() { return m_Editor->unit.sendMmsChanges(); });
      console.join();
      ASSERT_EQ(editorResult, 0u);
      ASSERT_EQ(consoleResult, 0u);

      ASSERT_NO_FATAL_FAILURE(settle()) << "round " << round;
      for (std::uint32_t c : inputs) {
        EXPECT_EQ(editorValue(c), consoleValue(c)) << "round " << round << ", input " << c;
      }
    }
  }

  ComCoreFieldLock m_EditorLock;
  ComCoreFieldLock m_ConsoleLock;
  ComCoreFieldTrigger m_Trigger;
  std::unique_ptr<MMS::Field> m_EditorField;
  std::unique_ptr<MMS::Field> m_ConsoleField;
  std::unique_ptr<MmsFieldFacade> m_EditorFacade;
  std::unique_ptr<MmsFieldFacade> m_ConsoleFacade;
  ConsolePeer m_Peer;
  std::unique_ptr<ComCoreGatedRelay> m_Relay;
  std::unique_ptr<LoopEditor> m_Editor;
  std::int32_t m_Settled = 0;
};

// Where the two writes cross: the side whose packets are held writes first,
// the other side's write reaches it, then the held packets go on. The
// console takes its own value first and the editor's after it, so the
// editor's value is the one both sides end with.
struct CrossingCase {
  const char* name;
  ComCoreGatedRelay::Direction held;
};

class MmsWriteCrossingHeld : public MmsWriteCrossing, public ::testing::WithParamInterface<CrossingCase> {};

}  // namespace

TEST_P(MmsWriteCrossingHeld, BothSidesEndWithTheValueTheConsoleTookLast)
{
  constexpr std::uint32_t kChannel = 37;
  constexpr std::int32_t kEditorValue = -1500;
  constexpr std::int32_t kConsoleValue = -2600;
  const ComCoreGatedRelay::Direction held = GetParam().held;
  const std::uint32_t sent = m_Relay->frames(held, kCrossingTag);
  m_Relay->hold(held);
  if (held == ComCoreGatedRelay::kToConsole) {
    // The editor's write waits in the relay while the console's own write
    // reaches the editor.
    ASSERT_NO_FATAL_FAILURE(editorSet(kChannel, kEditorValue));
    ASSERT_TRUE(m_Relay->waitFrames(held, kCrossingTag, sent + 1));
    ASSERT_NO_FATAL_FAILURE(consoleSet(kChannel, kConsoleValue));
    ASSERT_TRUE(loopWaitFor([&] { return editorValue(kChannel) == kConsoleValue; }));
  } else {
    // The console's write waits in the relay while the editor's write
    // reaches the console, and the console's acknowledgement of it queues
    // behind its own write.
    ASSERT_NO_FATAL_FAILURE(consoleSet(kChannel, kConsoleValue));
    ASSERT_TRUE(m_Relay->waitFrames(held, kCrossingTag, sent + 1));
    ASSERT_NO_FATAL_FAILURE(editorSet(kChannel, kEditorValue));
    ASSERT_TRUE(loopWaitFor([&] { return consoleValue(kChannel) == kEditorValue; }));
    ASSERT_TRUE(m_Relay->waitFrames(held, kCrossingTag, sent + 2));
  }
  m_Relay->release(held);
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_EQ(consoleValue(kChannel), kEditorValue);
  EXPECT_EQ(editorValue(kChannel), kEditorValue);
}

INSTANTIATE_TEST_SUITE_P(Crossings, MmsWriteCrossingHeld,
                         ::testing::Values(CrossingCase{"EditorWriteHeldOnItsWayToTheConsole",
                                                        ComCoreGatedRelay::kToConsole},
                                           CrossingCase{"ConsoleWriteHeldOnItsWayToTheEditor",
                                                        ComCoreGatedRelay::kToEditor}),
                         [](const ::testing::TestParamInfo<CrossingCase>& row) { return row.param.name; });

// The console's acknowledgement of an editor write arrives after the editor
// wrote again: it does not take the editor back to the older value, even
// for a moment.
TEST_F(MmsWriteCrossing, AnAcknowledgementOfAnOlderEditorWriteLeavesTheNewerOne)
{
  constexpr std::uint32_t kChannel = 38;
  constexpr std::uint32_t kMarker = 39;
  const std::uint32_t toEditor = m_Relay->frames(ComCoreGatedRelay::kToEditor, kCrossingTag);
  m_Relay->hold(ComCoreGatedRelay::kToEditor);
  ASSERT_NO_FATAL_FAILURE(editorSet(kChannel, -700));
  ASSERT_TRUE(loopWaitFor([&] { return consoleValue(kChannel) == -700; }));
  ASSERT_TRUE(m_Relay->waitFrames(ComCoreGatedRelay::kToEditor, kCrossingTag, toEditor + 1));
  // The newer write waits on its way to the console; a value of the
  // console's own, on another channel, follows the acknowledgement.
  const std::uint32_t toConsole = m_Relay->frames(ComCoreGatedRelay::kToConsole, kCrossingTag);
  m_Relay->hold(ComCoreGatedRelay::kToConsole);
  ASSERT_NO_FATAL_FAILURE(editorSet(kChannel, -800));
  ASSERT_TRUE(m_Relay->waitFrames(ComCoreGatedRelay::kToConsole, kCrossingTag, toConsole + 1));
  ASSERT_NO_FATAL_FAILURE(consoleSet(kMarker, -3300));
  ASSERT_TRUE(m_Relay->waitFrames(ComCoreGatedRelay::kToEditor, kCrossingTag, toEditor + 2));
  m_Relay->release(ComCoreGatedRelay::kToEditor);
  ASSERT_TRUE(loopWaitFor([&] { return editorValue(kMarker) == -3300; }));
  EXPECT_EQ(editorValue(kChannel), -800);
  m_Relay->release(ComCoreGatedRelay::kToConsole);
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_EQ(consoleValue(kChannel), -800);
  EXPECT_EQ(editorValue(kChannel), -800);
}

// Both sides write the same four inputs at once, round after round, each
// side sending at once: every round ends with both sides holding one value
// at every input.
TEST_F(MmsWriteCrossing, BothSidesWritingTheSameInputsEndEqualEveryRound)
{
  ASSERT_NO_FATAL_FAILURE(writeRounds(100, 0));
}

// The same under load: busy threads beside the two sides, a thousand rounds.
// Run by hand (--gtest_also_run_disabled_tests).
TEST_F(MmsWriteCrossing, DISABLED_BothSidesWritingTheSameInputsUnderLoadEndEqualEveryRound)
{
  ASSERT_NO_FATAL_FAILURE(writeRounds(1000, 16));
}
