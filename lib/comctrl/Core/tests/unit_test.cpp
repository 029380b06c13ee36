#include "comctrl_ServerUnit.h"

#include "comctrl_test_link.h"
#include "comctrl_test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace ComControl;

namespace {

// Exposes the connection hooks of the unit to drive it with a memory socket.
class UnitTestServerUnit : public ServerUnit {
public:
  HResult connectWith(IEspSocket* socket) { return connectChannels(socket); }
};

const char* const kUnitTestShortNames[18] = {"MIX", "PRC", "FX",  "SET", "SST", "SEC", "VOL", "CST", "PRP",
                                             "SCI", "LIB", "USR", "MTR", "RCD", "DNT", "NET", "HUI", "EXT"};

}  // namespace

TEST(Unit, EditorUnitRegisters27ChannelsInOrder)
{
  ComCoreLogCapture log;
  UnitTestServerUnit unit;
  VCOM::VComSocketAddress local;
  ASSERT_EQ(unit.initialize(0, 1, 18, 0, 4, local, nullptr, nullptr, 0x100000), 0u);
  EXPECT_EQ(unit.initialize(0, 1, 18, 0, 4, local, nullptr, nullptr, 0x100000), 0x80000003u);
  EXPECT_EQ(unit.getChannelCount(), 27u);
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
  for (const char* t : {"DS_A", "d000", "DS_B", "d010", "DL_A", "d020", "DL_B", "d030"}) expected.push_back(t);
  ASSERT_EQ(expected.size(), 27u);
  for (std::uint32_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    std::uint32_t index = 99;
    ASSERT_EQ(unit.getMultiplexer()->findChannel(expected[i].c_str(), &index), 0u);
    EXPECT_EQ(index, i);
    EXPECT_TRUE(unit.getChannelComponent(i)->isAttached());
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
  ASSERT_EQ(unit.initialize(0, 1, 1, 1, 1, local, nullptr, nullptr, 4096), 0u);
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
  EXPECT_GE(unit.getLastReceiveTime(), now);
}
