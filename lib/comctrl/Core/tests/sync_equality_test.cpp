// Whole-memory synchronisations from the console over 127.0.0.1, round after
// round on the same memories: after each, every field of the editor is the
// console's byte for byte. The rounds reuse what the link keeps between
// synchronisations (staged buffers, the matching of an image layout, the
// received whole-root images held with the digest computed from them after
// the synchronisation), so they also show that a change made after
// such a round is never mistaken for the state the kept digest describes.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"

#include "comctrl_test_loop.h"
#include "comctrl_test_mms.h"
#include "os_support.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ComControl;

namespace {

const char* const kSeqFields[] = {"Property",    "Mixing",      "Processing",  "FX",           "Setup",
                                  "StaticSetup", "Security",    "Volatile",    "Status",       "Calibration",
                                  "SceneList",   "SceneStatus", "SceneInfo",   "PresetInfo",   "ProjectInfo",
                                  "ConsoleSetup", "Diagnostics", "ConsoleStatus"};
const char* const kSeqShort[] = {"PRP", "MIX", "PRC", "FX",  "SET", "SST", "SEC", "VOL", "STA",
                                 "CAL", "SCL", "SCS", "SCI", "PRI", "PJI", "CSU", "DIA", "CST"};

// One side's memory: its fields and their facades (task keys differ per
// side, as on a real link).
struct SeqSide {
  std::vector<std::unique_ptr<MMS::Field>> fields;
  std::vector<std::unique_ptr<MmsFieldFacade>> facades;
  std::vector<std::string> names;
  std::vector<std::string> shorts;
};

class SyncEquality : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  void TearDown() override
  {
    m_Editor.reset();
    for (SeqSide* side : {&m_EditorSide, &m_ConsoleSide}) {
      side->facades.clear();  // each detaches from its field
      side->fields.clear();
    }
    vsock_stopService();
    (void)os_exit();
  }

  // The editor's unit, made once for all rounds as the "Sync" thread makes
  // it: one memory channel per field of the side.
  bool startEditor(SeqSide& editorSide)
  {
    const auto channels = static_cast<std::uint32_t>(editorSide.fields.size());
    m_Editor = std::make_unique<LoopEditor>(channels);
    m_Editor->runner.start(m_Editor.get());
    const HResult r = m_Editor->call([&]() -> HResult {
      ServerUnit& u = m_Editor->unit;
      VCOM::VComSocketAddress local;
      HResult x = u.initialize(0, 1, channels, 0, 0, local, &m_Editor->runner, m_Editor.get(), 0x100000);
      if (!x) x = u.setEventChannelName(0, "EVT");
      if (!x) x = u.setupEventMessenger(0, "EVT", &m_Editor->filter, 240);
      for (std::uint32_t i = 0; i < channels && !x; ++i) {
        x = u.setMmsChannelName(i, editorSide.shorts[i].c_str());
        if (!x) {
          x = u.setupMmsSynchronizer(i, editorSide.names[i].c_str(), editorSide.facades[i].get(), nullptr, 0, 240);
        }
      }
      return x;
    });
    return r == 0;
  }

  // A synchronisation of every channel from the console over a new
  // connection of the same editor unit, which is disconnected afterwards;
  // false when it did not complete.
  bool syncFromConsole(SeqSide& consoleSide)
  {
    ConsolePeerConfig config;
    for (std::size_t i = 0; i < consoleSide.fields.size(); ++i) {
      config.fields.push_back({consoleSide.names[i], consoleSide.shorts[i], consoleSide.facades[i].get()});
    }
    config.originId = 240;
    ConsolePeer peer;
    if (m_Editor == nullptr || peer.start(config) != 0) return false;
    LoopEditor& editor = *m_Editor;
    editor.resetOnline();
    const auto channels = static_cast<std::uint32_t>(config.fields.size());
    HResult r = editor.call([&]() -> HResult {
      VCOM::VComSocketAddress console;
      HResult x = console.setAddress(4, "127.0.0.1");
      if (!x) x = editor.unit.connect(console, peer.getPort());
      return x;
    });
    if (r != 0 || !loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); })) return false;
    editor.startSyncs(channels);
    const bool done = editor.waitOnline(300000);
    (void)editor.call([&]() { return editor.unit.disconnect(); });
    const bool closed = loopWaitFor([&] { return !editor.connected.load(); });
    // The digests of the roots received are computed on the unit's thread
    // at the latest on disconnection, before the next summary needs them.
    (void)editor.call([&]() -> HResult {
      for (std::uint32_t i = 0; i < channels; ++i) {
        const MmsSynchronizer* s = editor.unit.getMmsSynchronizer(i);
        EXPECT_TRUE(s != nullptr && !s->hasUnknownDigests()) << consoleSide.names[i];
      }
      return 0;
    });
    peer.stop();
    return done && closed;
  }

  // In this order: the editor's unit goes before the memories it reaches,
  // the memories before their locks.
  ComCoreFieldTrigger m_Trigger;
  ComCoreFieldLock m_EditorLock;
  ComCoreFieldLock m_ConsoleLock;
  SeqSide m_EditorSide;
  SeqSide m_ConsoleSide;
  std::unique_ptr<LoopEditor> m_Editor;

  static void expectSame(SeqSide& editorSide, SeqSide& consoleSide)
  {
    for (std::size_t i = 0; i < editorSide.fields.size(); ++i) {
      const std::vector<std::uint8_t> mine = comCoreFieldImage(*editorSide.fields[i]);
      EXPECT_FALSE(mine.empty()) << editorSide.names[i];
      EXPECT_TRUE(mine == comCoreFieldImage(*consoleSide.fields[i]))
          << editorSide.names[i] << ": the editor's memory differs from the console's";
    }
  }
};

class SyncEqualityModels : public SyncEquality, public ::testing::WithParamInterface<const char*> {
protected:
  // Every synchronised field of the model on both sides, each side under its
  // own lock.
  void build(SeqSide* side, std::uint32_t key, ComCoreFieldLock* lock)
  {
    for (std::size_t i = 0; i < sizeof kSeqFields / sizeof kSeqFields[0]; ++i) {
      HResult r = 0;
      auto field = comCoreModelField(&m_Trigger, lock, GetParam(), kSeqFields[i], &r);
      ASSERT_EQ(r, 0u) << GetParam() << " " << kSeqFields[i];
      auto facade = std::make_unique<MmsFieldFacade>(field.get(), key);
      ASSERT_EQ(facade->attach(), 0u);
      side->fields.push_back(std::move(field));
      side->facades.push_back(std::move(facade));
      side->names.push_back(kSeqFields[i]);
      side->shorts.push_back(kSeqShort[i]);
    }
  }
};

TEST_P(SyncEqualityModels, EveryRoundLeavesTheEditorTheConsolesMemory)
{
  SeqSide& editorSide = m_EditorSide;
  SeqSide& consoleSide = m_ConsoleSide;
  ASSERT_NO_FATAL_FAILURE(build(&editorSide, 0x70, &m_EditorLock));
  ASSERT_NO_FATAL_FAILURE(build(&consoleSide, 0x60, &m_ConsoleLock));
  ASSERT_TRUE(startEditor(editorSide));
  const std::size_t mixing = 1;
  for (std::uint32_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Rounds 1 and 2: the console's memory changes everywhere; round 3:
    // only the editor's, after the digests of round 2 were kept.
    if (round < 3) {
      for (std::size_t i = 1; i < consoleSide.fields.size(); ++i) {
        (void)comCoreScramble(*consoleSide.fields[i], kSeqFields[i], round, 3, 7);
      }
    } else {
      ASSERT_GT(comCoreScramble(*editorSide.fields[mixing], "Mixing", 2, 5, 3), 0u);
      ASSERT_NE(comCoreFieldImage(*editorSide.fields[mixing]), comCoreFieldImage(*consoleSide.fields[mixing]));
    }
    ASSERT_TRUE(syncFromConsole(consoleSide));
    expectSame(editorSide, consoleSide);
  }
}

INSTANTIATE_TEST_SUITE_P(AllModels, SyncEqualityModels, ::testing::Values("QZ2", "QZ4", "QZ6", "QZ-RACK"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           std::string name = row.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// One root of mebibytes MiB of uint32 values (4 KiB per channel).
std::string seqGeneratedDefinition(std::uint32_t mebibytes)
{
  return "<function name=\"Big\" collections=\"2\" parameters=\"1\"><collections>"
         "<collection name=\"Ch\" arraysize=\"" +
         std::to_string(std::min(256u * mebibytes, 4095u)) +
         "\"><parameter name=\"V\" type=\"uint32_t\" arraysize=\"1024\">"
         "<default>0</default></parameter></collection></collections></function>";
}

// Writes a pattern of seed into every value of the root through one import
// (every third value only when sparse).
bool seqFill(MMS::Field& field, std::uint32_t seed, bool sparse)
{
  std::uint32_t size = 0;
  if (hlib_failed(field.getImageSize(&size, "Big", nullptr, 0, true))) return false;
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  std::uint32_t dataBytes = 0;
  if (hlib_failed(field.exportImage(image.data(), &written, size, "Big", nullptr, nullptr, 0, true, false,
                                    MMS::BYTE_ORDER_LITTLE, 0, false, nullptr)) ||
      hlib_failed(field.getDataSize(&dataBytes, "Big")) || dataBytes > written) {
    return false;
  }
  for (std::uint32_t i = written - dataBytes; i + 4 <= written; i += sparse ? 12 : 4) {
    const std::uint32_t v = seed * 2654435761u + i;
    std::memcpy(&image[i], &v, 4);
  }
  return !hlib_failed(field.importImage(image.data(), written, nullptr, 0, "Big", nullptr, nullptr, 0, 7, false,
                                        MMS::IMPORT_NO_NOTICE, 0));
}

class SyncEqualityGenerated : public SyncEquality, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SyncEqualityGenerated, EveryRoundLeavesTheEditorTheConsolesRoot)
{
  const std::string xml = seqGeneratedDefinition(GetParam());
  SeqSide& editorSide = m_EditorSide;
  SeqSide& consoleSide = m_ConsoleSide;
  for (SeqSide* side : {&editorSide, &consoleSide}) {
    HResult r = 0;
    side->fields.push_back(
        comCoreTextField(&m_Trigger, side == &editorSide ? &m_EditorLock : &m_ConsoleLock, "Big", xml, &r));
    ASSERT_EQ(r, 0u);
    side->facades.push_back(std::make_unique<MmsFieldFacade>(side->fields.back().get(), side == &editorSide ? 0x70 : 0x60));
    ASSERT_EQ(side->facades.back()->attach(), 0u);
    side->names.push_back("Big");
    side->shorts.push_back("BIG");
  }
  ASSERT_TRUE(startEditor(editorSide));
  // Every value, then a third of them, then the editor's own change alone.
  for (std::uint32_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(round == 3 ? seqFill(*editorSide.fields[0], 99, true) : seqFill(*consoleSide.fields[0], round, round == 2));
    ASSERT_TRUE(syncFromConsole(consoleSide));
    expectSame(editorSide, consoleSide);
  }
}

INSTANTIATE_TEST_SUITE_P(Mebibytes, SyncEqualityGenerated, ::testing::Values(1u, 4u, 16u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& row) {
                           return std::to_string(row.param) + "MiB";
                         });

// Writes seed's pattern into every value of one root through an import.
bool seqFillRoot(MMS::Field& field, const char* root, std::uint32_t seed)
{
  std::uint32_t size = 0;
  std::uint32_t dataBytes = 0;
  if (hlib_failed(field.getImageSize(&size, root, nullptr, 0, true)) ||
      hlib_failed(field.getDataSize(&dataBytes, root))) {
    return false;
  }
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  if (hlib_failed(field.exportImage(image.data(), &written, size, root, nullptr, nullptr, 0, true, false,
                                    MMS::BYTE_ORDER_LITTLE, 0, false, nullptr)) ||
      dataBytes > written) {
    return false;
  }
  for (std::uint32_t i = written - dataBytes; i + 4 <= written; i += 4) {
    const std::uint32_t v = seed * 2654435761u + i;
    std::memcpy(&image[i], &v, 4);
  }
  return !hlib_failed(field.importImage(image.data(), written, nullptr, 0, root, nullptr, nullptr, 0, 7, false,
                                        MMS::IMPORT_NO_NOTICE, 0));
}

// One field of two roots of very different sizes. The images a
// synchronisation holds, and the copies kept after it, move between
// buffers that served the other root before: rounds that change either
// root, both, or the editor's own copy leave the editor the console's
// memory every time.
TEST_F(SyncEquality, TwoRootsOfOtherSizesTakeTurnsInTheKeptBuffers)
{
  const auto definition = [](std::uint32_t channels) {
    return "<function name=\"Pair\"><collections><collection name=\"Ch\" arraysize=\"" + std::to_string(channels) +
           "\"><parameter name=\"V\" type=\"uint32_t\" arraysize=\"256\"><default>0</default></parameter>"
           "</collection></collections></function>";
  };
  const std::string big = definition(96);
  const std::string small = definition(2);
  for (SeqSide* side : {&m_EditorSide, &m_ConsoleSide}) {
    HResult r = 0;
    side->fields.push_back(comCoreMakeField(
        &m_Trigger, side == &m_EditorSide ? &m_EditorLock : &m_ConsoleLock,
        [&](MMS::Field& f) {
          HResult x = MMS::loadDefinitionText(&f, "Pair", comCoreTextSize("Pair"), "Big", comCoreTextSize("Big"),
                                              big.c_str(), static_cast<std::uint32_t>(big.size()),
                                              MMS::LOAD_CALLER_MANAGES);
          if (!hlib_failed(x)) {
            x = MMS::loadDefinitionText(&f, "Pair", comCoreTextSize("Pair"), "Small", comCoreTextSize("Small"),
                                        small.c_str(), static_cast<std::uint32_t>(small.size()),
                                        MMS::LOAD_CALLER_MANAGES);
          }
          return x;
        },
        &r));
    ASSERT_EQ(r, 0u);
    side->facades.push_back(
        std::make_unique<MmsFieldFacade>(side->fields.back().get(), side == &m_EditorSide ? 0x70 : 0x60));
    ASSERT_EQ(side->facades.back()->attach(), 0u);
    side->names.push_back("Pair");
    side->shorts.push_back("PAI");
  }
  ASSERT_TRUE(startEditor(m_EditorSide));
  MMS::Field& console = *m_ConsoleSide.fields[0];
  MMS::Field& editor = *m_EditorSide.fields[0];
  const struct {
    const char* name;
    MMS::Field* field;
    bool big;
    bool small;
  } rounds[] = {
      {"both roots", &console, true, true},      {"the small root", &console, false, true},
      {"the big root", &console, true, false},   {"both again", &console, true, true},
      {"the editor's big root", &editor, true, false}, {"the editor's small root", &editor, false, true},
      {"nothing", &console, false, false},
  };
  std::uint32_t seed = 1;
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    ASSERT_TRUE(!round.big || seqFillRoot(*round.field, "Big", ++seed));
    ASSERT_TRUE(!round.small || seqFillRoot(*round.field, "Small", ++seed));
    ASSERT_TRUE(syncFromConsole(m_ConsoleSide));
    expectSame(m_EditorSide, m_ConsoleSide);
  }
}

}  // namespace
