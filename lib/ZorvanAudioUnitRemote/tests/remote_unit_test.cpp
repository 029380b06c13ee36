// Remote units: the card, rack and loudspeaker records with their change
// reports, the local parameter caches, and the SCP adaptors that fill them.

#include "CSlotSetupUiInfo_QB48K.h"
#include "ZorvanLocalCacheScpParam.h"
#include "ZorvanRemoteSCPAdaptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ZORVAN;

namespace {

// Keeps item changes and list changes in two separate vectors. A test can therefore compare the
// exact order within each kind, but not how the two kinds were interleaved.
struct RecordingListener : ISlotSetupListener {
  std::vector<std::pair<int, int>> items;
  std::vector<int> lists;
  void onItemChanged(std::int32_t position, std::int32_t item) override { items.emplace_back(position, item); }
  void onListChanged(std::int32_t position) override { lists.push_back(position); }
};

struct RecordingObserver : IRemoteUnitObserver {
  std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
  void onUnitValueChanged(std::uint32_t unit, std::int32_t code) override { calls.emplace_back(unit, code); }
};

// The card, rack and loudspeaker records and the units' caches are
// process-wide: every test starts and ends with them as built.
class RemoteUnitState : public ::testing::Test {
protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll()
  {
    CSlotSetupUiInfo_QB48K::getInstance().reset();
    resetCaches();
  }
};
using SlotSetupInfo = RemoteUnitState;
using RemoteCache = RemoteUnitState;
using RemoteAdaptors = RemoteUnitState;

// Reads one item and fails the test if the read is refused. It uses EXPECT because ASSERT needs a
// function returning void, so after a failure the caller still gets a number. The unsigned result
// compares directly with literals such as 70u.
std::uint32_t itemOf(CSlotSetupUiInfo_QB48K& info, int position, int item)
{
  HVariant v;
  EXPECT_EQ(info.getItem(position, item, &v), 0u) << position << "/" << item;
  return static_cast<std::uint32_t>(v.toInt());
}

// ---- status records ---------------------------------------------------------

TEST_F(SlotSetupInfo, FreshCardShowsNoCardInserted)
{
  CSlotSetupUiInfo_QB48K info;
  // 3 is the start value of the card type. It lies above the setter's limit of 2, so it can only
  // mean that no type has been reported yet, and the about text depends on it.
  EXPECT_EQ(itemOf(info, 3, 0), 3u);
  EXPECT_EQ(slotCardAboutText(info), "No Card Inserted");
  EXPECT_EQ(slotCardAboutText(CSlotSetupUiInfo_QB48K::getInstance()), "No Card Inserted");
  ASSERT_EQ(info.consoleStatus()->setCardType(1), 0u);
  (void)info.consoleStatus()->setVersion1(0x04030201u);
  (void)info.consoleStatus()->setVersion2(0x0000000Au);
  (void)info.consoleStatus()->setVersion3(0x00090807u);
  EXPECT_EQ(slotCardAboutText(info), "1.2.3.4   10.0.0.0   7.8.9");
}

TEST_F(SlotSetupInfo, LimitedSettersCompareUnsigned)
{
  CQzStatusInfo card;
  // Member pointers let one loop run the same checks on each setter. In the first four rows the
  // initial value is one above the limit, so once a field has been set, its setter cannot put the
  // start value back.
  struct Row {
    const char* name;
    HResult (CQzStatusInfo::*set)(std::int32_t);
    std::int32_t (CQzStatusInfo::*get)() const;
    std::int32_t limit;
    std::int32_t initial;
  } rows[] = {
      {"card type", &CQzStatusInfo::setCardType, &CQzStatusInfo::cardType, 2, 3},
      {"field 2", &CQzStatusInfo::setCardField2, &CQzStatusInfo::cardField2, 2, 3},
      {"field 3", &CQzStatusInfo::setCardField3, &CQzStatusInfo::cardField3, 3, 4},
      {"speaker mode", &CQzStatusInfo::setSpeakerMode, &CQzStatusInfo::speakerMode, 3, 4},
      {"field 5", &CQzStatusInfo::setCardField5, &CQzStatusInfo::cardField5, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ((card.*r.get)(), r.initial);
    // Taken as unsigned, -1 becomes 0xFFFFFFFF, so a single upper-limit comparison refuses
    // negative values as well.
    EXPECT_EQ((card.*r.set)(-1), 0x80000000u);
    EXPECT_EQ((card.*r.set)(r.limit + 1), 0x80000000u);
    // Both refused calls must leave the field as it was. This is read before the accepted write
    // below changes it.
    EXPECT_EQ((card.*r.get)(), r.initial);
    EXPECT_EQ((card.*r.set)(r.limit), 0u);
    EXPECT_EQ((card.*r.get)(), r.limit);
  }
  CPexStatusInfo rack;
  EXPECT_EQ(rack.setSystemStatus(12), 0x80000000u);
  EXPECT_EQ(rack.setSystemStatus(11), 0u);
  EXPECT_EQ(rack.systemStatus(), 11);
  // 259 has the low byte 3, which would be in range. The refusal shows that the whole value is
  // checked before any narrowing to a byte.
  EXPECT_EQ(rack.setSystemStatus(256 + 3), 0x80000000u);
  EXPECT_EQ(rack.setSyncStatus(13), 0x80000000u);
  EXPECT_EQ(rack.setPhantomMaster(2), 0x80000000u);
  // This field has no limit: 0x1FF is accepted and only its low byte, 0xFF, is kept.
  EXPECT_EQ(rack.setRackByte17(0x1FF), 0u);
  EXPECT_EQ(rack.rackByte17(), 0xFF);
}

TEST_F(SlotSetupInfo, ItemCodesByPosition)
{
  CSlotSetupUiInfo_QB48K info;
  HVariant v;
  // The codes tell the causes apart. 0x80000003 is a position outside 0 to 28. 0x80000005 and
  // 0x80000004 are items the position does not offer, here below and above its own. 0x80000001 is
  // a loudspeaker position with nothing listed in it, as at 5 and 28 on a fresh record.
  struct Row {
    int position, item;
    HResult expected;
  } rows[] = {
      {29, 0, 0x80000003u}, {-1, 0, 0x80000003u}, {0, 3, 0x80000005u}, {2, 19, 0x80000004u}, {1, 8, 0},
      {3, 7, 0x80000005u},  {3, 22, 0x80000004u}, {3, 1, 0},           {4, 22, 0},           {4, 23, 0x80000004u},
      {5, 23, 0x80000001u}, {28, 14, 0x80000001u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.position) + "/" + std::to_string(r.item));
    EXPECT_EQ(info.getItem(r.position, r.item, &v), r.expected);
  }
  EXPECT_EQ(itemOf(info, 3, 1), 1u);
  EXPECT_EQ(itemOf(info, 3, 2), 0u);
}

TEST_F(SlotSetupInfo, ListenerAndControllerRegistration)
{
  CSlotSetupUiInfo_QB48K info;
  RecordingListener a, b;
  EXPECT_EQ(info.setListener(&a), 0u);
  // There is room for one listener. A second is refused while the first is registered, and only
  // the registered pointer can clear the slot, after which another listener may take it.
  EXPECT_EQ(info.setListener(&b), 0x80000002u);
  EXPECT_EQ(info.clearListener(&b), 0x80000002u);
  EXPECT_EQ(info.clearListener(&a), 0u);
  EXPECT_EQ(info.setListener(&b), 0u);
  // This test registers no controller, so there is nothing to pass the request to and it is
  // refused.
  EXPECT_EQ(info.requestUnit(0, HVariant(std::int32_t{1})), 0x80000000u);
}

TEST_F(SlotSetupInfo, SpeakerListAndVersions)
{
  CSlotSetupUiInfo_QB48K info;
  // Records 7 and 9 are chosen with a gap between them, so that the record number and the position
  // in the list differ in the checks below.
  IKLMStatusInfo* s7 = info.speakerStatus(7);
  IKLMStatusInfo* s9 = info.speakerStatus(9);
  ASSERT_NE(s7, nullptr);
  EXPECT_EQ(s7->unitId(), 0xFFFF);
  (void)s7->setUnitId(70);
  (void)s7->setListed(1);
  (void)s9->setUnitId(90);
  (void)s9->setListed(1);
  ASSERT_EQ(s9->copyVersionIn("V1.2.0", 6), 0u);
  // Eighteen characters are too many. The refused copy must not disturb the stored text, which is
  // read back as V1.2.0 further down.
  EXPECT_EQ(s9->copyVersionIn("V1.2.0.12345678901", 18), 0x80000000u);
  char tiny[8];
  // "V1.2.0" with its terminator would fit in 8 bytes, yet the copy is refused: the capacity asked
  // for does not depend on the length of the stored text.
  EXPECT_EQ(s9->copyVersionOut(tiny, sizeof tiny), 0x80000000u);
  EXPECT_TRUE(s9->versionAbove111());
  ASSERT_EQ(s7->copyVersionIn("V1.1.1", 6), 0u);
  // The comparison is strict: V1.1.1 itself is not above 1.1.1, while V1.2.0 is.
  EXPECT_FALSE(s7->versionAbove111());
  ASSERT_EQ(s7->setFlag(1, true), 0u);
  EXPECT_EQ(s7->setFlag(4, true), 0x80000000u);
  // Loudspeakers are listed only in loudspeaker mode 2.
  (void)info.rebuildSpeakerList();
  // Item 22 at position 4 is the number of listed loudspeakers. It stays 0 here although two
  // records are marked as listed, because the mode is not 2 yet.
  EXPECT_EQ(itemOf(info, 4, 22), 0u);
  ASSERT_EQ(info.consoleStatus()->setSpeakerMode(2), 0u);
  (void)info.rebuildSpeakerList();
  EXPECT_EQ(itemOf(info, 4, 22), 2u);
  // Listed records fill the positions from 5 upwards in record order, without gaps: record 7 lands
  // at 5 and record 9 at 6. Item 23 is the unit id.
  EXPECT_EQ(itemOf(info, 5, 23), 70u);
  EXPECT_EQ(itemOf(info, 6, 23), 90u);
  EXPECT_EQ(itemOf(info, 5, 38), 1u);
  HVariant v;
  ASSERT_EQ(info.getItem(6, 29, &v), 0u);
  EXPECT_STREQ(v.toString(), "V1.2.0");
  ASSERT_EQ(info.getItem(6, 35, &v), 0u);
  EXPECT_EQ(v.getType(), HVariant::Int32);
  EXPECT_EQ(v.toInt(), 1);
  std::int32_t position = 0;
  // The search goes by unit id, and the number it hands back is the record number 9, not the list
  // position 6.
  EXPECT_EQ(info.findSpeaker(90, &position), s9);
  EXPECT_EQ(position, 9);
  RecordingListener l;
  ASSERT_EQ(info.setListener(&l), 0u);
  EXPECT_EQ(info.notifySpeaker(9, 28, false), 0u);
  // The call names record 9, but the listener is told list position 6. A caller must not mix up
  // the two numberings.
  EXPECT_EQ(l.items, (std::vector<std::pair<int, int>>{{6, 28}}));
  // With true as the last argument the first one is a list position and is reported unchanged
  // through onListChanged. Position 4 is accepted, while 3, the card's own position, is refused.
  EXPECT_EQ(info.notifySpeaker(4, 0, true), 0u);
  EXPECT_EQ(l.lists, std::vector<int>{4});
  EXPECT_EQ(info.notifySpeaker(3, 0, true), 0x80000000u);
}

TEST_F(SlotSetupInfo, UpdateReportsChangedItems)
{
  CSlotSetupUiInfo_QB48K info;
  RecordingListener l;
  EXPECT_EQ(info.updateRack(1), 0u);  // no listener
  ASSERT_EQ(info.setListener(&l), 0u);
  (void)info.rackStatus(1)->setSystemStatus(5);
  (void)info.rackStatus(1)->setVersion2(7);
  EXPECT_EQ(info.updateRack(1), 0u);
  // Two fields were set, the system status (item 12) and version 2 (item 15), yet three items are
  // reported, item 8 first.
  EXPECT_EQ(l.items, (std::vector<std::pair<int, int>>{{1, 8}, {1, 12}, {1, 15}}));
  l.items.clear();
  EXPECT_EQ(info.updateRack(1), 0u);
  // With nothing changed since the last update, items 12 and 15 are silent because the earlier
  // report used up their change. Item 8 is reported again all the same.
  EXPECT_EQ(l.items, (std::vector<std::pair<int, int>>{{1, 8}}));
  EXPECT_EQ(info.updateRack(3), 0x80000000u);
  l.items.clear();
  (void)info.consoleStatus()->setCardType(1);
  (void)info.consoleStatus()->setCardByte(20, 4);
  (void)info.consoleStatus()->setCardByte(21, 4);
  EXPECT_EQ(info.updateConsole(), 0u);
  // The order comes from the update and not from the setters: byte 20 was set before byte 21 but
  // is reported after it.
  EXPECT_EQ(l.items, (std::vector<std::pair<int, int>>{{3, 0}, {3, 21}, {3, 20}}));
}

// ---- caches -------------------------------------------------------------------

TEST_F(RemoteCache, FreshCacheAndLookups)
{
  ZorvanLocalCacheScpParam* c = cacheOf(1);
  ASSERT_NE(c, nullptr);
  // The unit is taken by its low byte: 257 is 256 + 1 and finds the cache of unit 1. Unit 24 has
  // none, so callers must be ready for a null pointer.
  EXPECT_EQ(cacheOf(257), c);
  EXPECT_EQ(cacheOf(24), nullptr);
  EXPECT_EQ(c->muteOn(), 1);
  EXPECT_EQ(c->phantomMaster(), -1);
  EXPECT_EQ(c->quickConfigStatus(), -1);
  EXPECT_STREQ(c->quickConfigTarget(), "ffffff");
  EXPECT_EQ(c->state(), 1);
  // Ports run from 0 to 63. 64 is refused, but 256 + 5 is accepted below, because only the low
  // byte, 5, is compared with the range.
  EXPECT_EQ(c->setGain(1, 64, 3), 0x80000000u);
  EXPECT_EQ(c->setGain(1, 63, 3), 0u);
  EXPECT_EQ(c->gain(63), 3);
  EXPECT_EQ(c->setGain(2, 256 + 5, 9), 0u);  // port by its low byte
  EXPECT_EQ(c->gain(5), 9);
  EXPECT_EQ(c->gainChanged(5), 2);
  // 0 is what an unmarked channel reads as, so it cannot be written as a mark; 3 and -1 are
  // refused as well.
  for (std::int32_t mark : {0, 3, -1}) EXPECT_EQ(c->setChannelMark(0, 1, 1, mark), 0x80000000u) << mark;
  // The first argument picks the kind of value, 0 for gain and 1 for phantom power, so 2 is
  // refused. The next line tries channel 64, one past the last.
  EXPECT_EQ(c->setChannelMark(2, 1, 1, 1), 0x80000000u);
  EXPECT_EQ(c->setChannelMark(1, 1, 64, 1), 0x80000000u);
  EXPECT_EQ(c->setChannelMark(1, 1, 2, 2), 0u);
  EXPECT_EQ(c->channelMark(1, 1, 2), 2);
  EXPECT_EQ(c->setQuickConfigTarget(1, nullptr), 0x80000000u);
  EXPECT_EQ(c->setMute(1, 5), 0u);
  EXPECT_EQ(c->muteOn(), 1);
}

TEST_F(RemoteCache, ControlTableLookups)
{
  // The table goes on the heap because it is large: its second part alone is indexed up to 63 and
  // 575, which is 36,864 entries.
  auto table = std::make_unique<HeadAmpControlTable>();
  table->semaphoreId = 3;
  table->channels[10].port = 7;
  table->channels[10].unitKind = 2;
  std::strcpy(table->channels[10].unitName, "Rio A");
  table->channels[10].extra = 5;
  // Channel 12 becomes an exact copy of channel 10, so that one port feeds two channels and the
  // search has to return both.
  table->channels[12] = table->channels[10];
  std::uint32_t channels[64];
  // 64 is one past the last channel and so marks the end of the result. After the successful
  // search the array reads 10, 12, 64.
  for (auto& ch : channels) ch = 64;
  std::uint8_t extra = 0;
  EXPECT_EQ(findChannels(*table, 8, 2, "Rio A", 5, channels, &extra), 0x80000000u);
  EXPECT_EQ(channels[0], 64u);
  // Port, kind and name all match here; the extra value 33 alone is enough for a refusal, since
  // the entry holds 5.
  EXPECT_EQ(findChannels(*table, 7, 2, "Rio A", 33, channels, &extra), 0x80000000u);
  EXPECT_EQ(findChannels(*table, 7, 2, "Rio A", 5, channels, &extra), 0u);
  EXPECT_EQ(channels[0], 10u);
  EXPECT_EQ(channels[1], 12u);
  EXPECT_EQ(channels[2], 64u);
  EXPECT_EQ(extra, 5);
  std::uint16_t port = 0, kind = 0;
  char name[32];
  // The name buffer must offer the full 32 bytes. 31 is refused, even though "Rio A" needs only 6.
  EXPECT_EQ(readEntry(*table, 0, 10, 0, &port, &kind, name, 31, nullptr), 0x80000000u);
  EXPECT_EQ(readEntry(*table, 2, 10, 0, &port, &kind, name, 32, nullptr), 0x80000000u);
  EXPECT_EQ(readEntry(*table, 1, 3, 576, &port, &kind, name, 32, nullptr), 0x80000000u);
  EXPECT_EQ(readEntry(*table, 0, 10, 0, &port, &kind, name, 32, nullptr), 0u);
  EXPECT_EQ(port, 7);
  EXPECT_STREQ(name, "Rio A");
  EXPECT_EQ(readEntry(*table, 1, 63, 575, &port, &kind, name, 32, nullptr), 0u);
  // The last entry of the second part was never filled in. Reading it succeeds and answers
  // HA_NO_PORT, so callers must check the port and not just the result.
  EXPECT_EQ(port, HA_NO_PORT);
}

// ---- adaptors ------------------------------------------------------------------

// A facade that refuses everything: the memory-side writes go to the cache.
struct RefusingFacade : ComControl::IMmsFacade {
  HResult getRootCount(std::uint32_t*) override { return 0x80000000u; }
  HResult getRootName(std::uint32_t, char*) override { return 0x80000000u; }
  HResult getDefaultRootName(char*) override { return 0x80000000u; }
  HResult getExportSize(const char*, const ComControl::MmsAddress&, std::uint32_t*) override { return 0x80000000u; }
  HResult exportImage(const char*, const ComControl::MmsAddress&, std::uint8_t*, std::uint32_t,
                      std::uint32_t*) override
  {
    return 0x80000000u;
  }
  HResult importImage(const char*, const ComControl::MmsAddress&, const std::uint8_t*, std::uint32_t,
                      const std::uint8_t*, std::uint32_t, const ComControl::MmsWriteOrigin&) override
  {
    return 0x80000000u;
  }
  HResult isRangeChange(const char*, bool*) override { return 0x80000000u; }
  HResult getNextChange(const char*, ComControl::MmsAddress*) override { return 0x80000000u; }
  HResult getNextChangedRange(const char*, ComControl::MmsAddress*) override { return 0x80000000u; }
  HResult getValue(const char*, const ComControl::MmsAddress&, HVariant*, std::uint8_t*) override
  {
    return 0x80000000u;
  }
  HResult setValue(const char*, const ComControl::MmsAddress&, const HVariant&,
                   const ComControl::MmsWriteOrigin&) override
  {
    return 0x80000000u;
  }
  HResult getAddressText(const char*, const ComControl::MmsAddress&, std::string*) override { return 0x80000000u; }
  HResult resolveAddressText(const char*, const char*, ComControl::MmsAddress*) override { return 0x80000000u; }
  HResult getImageValue(const std::uint8_t*, std::uint32_t, const char*, const ComControl::MmsAddress&,
                        HVariant*) override
  {
    return 0x80000000u;
  }
};

// Builds a target that differs only in its port, which the adaptors take from indices[1]. The
// facade may be null for the cache-side adaptors.
SCPMMS::ScpMemoryTarget portTarget(ComControl::IMmsFacade* facade, std::uint32_t port)
{
  SCPMMS::ScpMemoryTarget t;
  t.facade = facade;
  t.root = "Slot";
  t.address.depth = 4;
  t.address.indices[1] = port;
  return t;
}

TEST_F(RemoteAdaptors, PerInputValuesAreLimited)
{
  // Gain is clamped to the range -6 to 66, so 80 becomes 66 and -20 becomes -6. Phantom power is
  // not clamped: 1 is stored as 1, while 2 and -1 both become 0.
  struct Row {
    const char* name;
    bool gain;
    std::int32_t value;
    std::int32_t stored;
  } rows[] = {
      {"gain 80", true, 80, 66}, {"gain -20", true, -20, -6}, {"gain 30", true, 30, 30},
      {"phantom 2", false, 2, 0}, {"phantom 1", false, 1, 1}, {"phantom -1", false, -1, 0},
  };
  ZorvanLocalCacheScpParam* c = cacheOf(4);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const SCPMMS::ScpMemoryTarget t = portTarget(nullptr, 12);
    if (r.gain) {
      EXPECT_EQ(remoteHAGainCache(4).set(t, 0, nullptr, 0, HVariant(r.value)), 0u);
      EXPECT_EQ(c->gain(12), r.stored);
    } else {
      EXPECT_EQ(remote48VOnCache(4).set(t, 0, nullptr, 0, HVariant(r.value)), 0u);
      EXPECT_EQ(c->phantomPower(12), r.stored);
    }
  }
  // A text value is refused for the gain, and the cache keeps the 30 left by the last gain row of
  // the loop.
  EXPECT_EQ(remoteHAGainCache(4).set(portTarget(nullptr, 12), 0, nullptr, 0, HVariant("x", 4)), 0x80000000u);
  EXPECT_EQ(c->gain(12), 30);
  // Memory side: the head-amp gain needs a facade and a cache.
  ZorvanAdaptor_IO_InCh_HAGainMMS memory(4);
  EXPECT_EQ(memory.set(portTarget(nullptr, 3), 0, nullptr, 0, HVariant(std::int32_t{9})), 0x80000000u);
  ZorvanAdaptor_IO_InCh_HAGainMMS noUnit;  // unit 255: no cache
  EXPECT_EQ(noUnit.get(nullptr, portTarget(nullptr, 3)), 0x80000000u);
}

TEST_F(RemoteAdaptors, DeviceValuesReachCacheRackAndObserver)
{
  CSlotSetupUiInfo_QB48K& slot = CSlotSetupUiInfo_QB48K::getInstance();
  RecordingListener listener;
  ASSERT_EQ(slot.setListener(&listener), 0u);
  ZorvanLocalCacheScpParam* c = cacheOf(2);
  // Rack numbers in the cache start at 1 and rack records at 0, so the changes made through unit 2
  // appear in rackStatus(1).
  c->setRackNumber(2);
  ZorvanAdaptor_IO_Dev_48VMasterOn master;
  ZorvanAdaptor_IO_Dev_SyncStatus sync;
  ZorvanAdaptor_IO_Dev_SystemStatus system;
  ZorvanAdaptor_PEX_QuickConfig_Status qcStatus;
  ZorvanAdaptor_PEX_QuickConfig_Target qcTarget;
  RecordingObserver o1, o2, o3, o4;
  ASSERT_EQ(master.attachObserver(&o1), 0u);
  // Each adaptor holds one observer, and only the one attached can be detached, so o2 remains free
  // for the next adaptor.
  EXPECT_EQ(master.attachObserver(&o2), 0x80000000u);
  EXPECT_EQ(master.detachObserver(&o2), 0x80000000u);
  ASSERT_EQ(sync.attachObserver(&o2), 0u);
  ASSERT_EQ(system.attachObserver(&o3), 0u);
  ASSERT_EQ(qcTarget.attachObserver(&o4), 0u);

  // The same 2 ends up in three forms: the cache keeps it raw, the rack record, whose setter
  // refuses 2, reads 1, and the observer is given code 0.
  EXPECT_EQ(master.set(2, 0, HVariant(std::int32_t{2})), 0u);
  EXPECT_EQ(c->phantomMaster(), 2);
  EXPECT_EQ(slot.rackStatus(1)->phantomMaster(), 1);
  EXPECT_EQ(o1.calls, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{2, 0}}));

  (void)slot.rackStatus(1)->setSyncStatus(4);
  // 13 is beyond the rack record's range, so the record keeps the 4 put there just before, while
  // the cache takes 13 and the observer hears code 2.
  EXPECT_EQ(sync.set(2, 0, HVariant(std::int32_t{13})), 0u);
  EXPECT_EQ(c->syncStatus(), 13);
  EXPECT_EQ(slot.rackStatus(1)->syncStatus(), 4);
  EXPECT_EQ(o2.calls, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{2, 2}}));
  EXPECT_EQ(sync.set(30, 0, HVariant(std::int32_t{1})), 0u);  // no cache: still told
  EXPECT_EQ(o2.calls.size(), 2u);

  EXPECT_EQ(system.set(30, 0, HVariant(std::int32_t{3})), 0u);
  // Unlike the sync status, the system status does not tell its observer when the unit has no
  // cache.
  EXPECT_TRUE(o3.calls.empty());
  EXPECT_EQ(system.set(2, 0, HVariant(std::int32_t{11})), 0u);
  EXPECT_EQ(slot.rackStatus(1)->systemStatus(), 11);
  EXPECT_EQ(system.set(2, 0, HVariant(std::int32_t{12})), 0u);
  EXPECT_EQ(c->systemStatus(), 12);
  EXPECT_EQ(slot.rackStatus(1)->systemStatus(), 11);

  (void)slot.rackStatus(1)->setQuickConfig(9);
  // The 9 set beforehand shows which values get through: 5 reaches only the cache and leaves the
  // rack at 9, whereas 0 is written to both.
  EXPECT_EQ(qcStatus.set(2, 0, HVariant(std::int32_t{5})), 0u);
  EXPECT_EQ(c->quickConfigStatus(), 5);
  EXPECT_EQ(slot.rackStatus(1)->quickConfig(), 9u);
  EXPECT_EQ(qcStatus.set(2, 0, HVariant(std::int32_t{0})), 0u);
  EXPECT_EQ(slot.rackStatus(1)->quickConfig(), 0u);

  EXPECT_EQ(qcTarget.set(2, 0, HVariant("abc", 16)), 0u);
  // All seven bytes are compared because a string comparison would stop after "abc" and miss any
  // "f" left over from the initial "ffffff".
  EXPECT_EQ(std::memcmp(c->quickConfigTarget(), "abc\0\0\0", 7), 0);
  EXPECT_EQ(c->quickConfigTargetChanged(), 1);
  EXPECT_EQ(qcTarget.set(2, 0, HVariant(std::int32_t{1})), 0x80000000u);
  // One call in total: the refused integer above did not reach the observer.
  EXPECT_EQ(o4.calls.size(), 1u);

  // The rack changes reached the listener.
  bool sawSystem = false;
  for (const auto& item : listener.items) sawSystem |= item == std::make_pair(1, 12);
  EXPECT_TRUE(sawSystem);
  // The listener lives on this test's stack and the slot record is process-wide, so it has to be
  // unregistered before the test returns.
  EXPECT_EQ(slot.clearListener(&listener), 0u);

  ZorvanAdaptor_IO_Dev_ExecMode exec;
  ZorvanAdaptor_IO_Dev_Identify identify;
  EXPECT_EQ(exec.set(0, 0, HVariant(std::int32_t{1})), 0x80000000u);
  EXPECT_EQ(identify.set(0, 0, HVariant(std::int32_t{1})), 0u);
  // Starts as a valid 3, so that the check below can show the failed read cleared it.
  HVariant v(std::int32_t{3});
  EXPECT_EQ(exec.getValue(&v, 0, 0), 0x80000002u);
  EXPECT_FALSE(v.isValid());
  // Starting from 1 makes the zero sum show that lastQuery wrote to the outputs.
  std::int32_t a = 1, b = 1, cc = 1;
  exec.lastQuery(&a, &b, &cc);
  EXPECT_EQ(a + b + cc, 0);
}

TEST_F(RemoteAdaptors, NameTables)
{
  std::uint32_t n = 0;
  const ScpFixedValueRow* io = remoteIoUnitTable(&n);
  ASSERT_EQ(n, 6u);
  EXPECT_STREQ(io[0].scpAddress, "IO:Current/Dev/ExecMode");
  EXPECT_STREQ(io[5].scpAddress, "IO:Current/Dev/48VMasterOn");
  const ScpFixedValueRow* pex = remotePexRackTable(&n);
  ASSERT_EQ(n, 8u);
  EXPECT_STREQ(pex[7].scpAddress, "PEX:Current/QuickConfig/Target");
  ZorvanRemoteSCP_AudioUnitInfoAdaptor* const* all = remoteDeviceAdaptors(&n);
  ASSERT_EQ(n, 8u);
  // The two tables hold the adaptor through different pointer types. Casting to the common base
  // first compares addresses of the same subobject. The tables also order their rows differently:
  // index 1 here is index 2 there.
  EXPECT_EQ(static_cast<SCPMMS::IParameterAdaptorException*>(all[1]), pex[2].adaptor);
}

TEST_F(RemoteAdaptors, HeadAmpConverter)
{
  auto table = std::make_unique<HeadAmpControlTable>();
  ZorvanLocalCacheScpParam* c = cacheOf(6);
  c->setRackNumber(1);
  c->setUnitName("Stage Rack");
  table->channels[62].port = 7;
  // An entry belongs to the unit when its kind equals the rack number, here 1, and its name equals
  // the cached unit name. Channel 3 copies all but the name, so only the name can rule it out.
  table->channels[62].unitKind = 1;
  std::strcpy(table->channels[62].unitName, "Stage Rack");
  table->channels[3] = table->channels[62];
  std::strcpy(table->channels[3].unitName, "Other Rack");
  ZorvanHACtrl_SCPSubAddressConverter& conv = remoteHeadAmpConverter(6);
  std::int32_t x = -1, y = -1;
  EXPECT_FALSE(conv.accepts(0, 0, 6));
  EXPECT_EQ(conv.toSCP(&x, &y, 62, 0, 6), 0x80000000u);
  conv.attachTable(table.get());
  EXPECT_TRUE(conv.accepts(0, 0, 6));
  // Channel 45 has no entry. This refusal leaves x at -1, as does the one for unit 30, which has
  // no cache.
  EXPECT_EQ(conv.toSCP(&x, &y, 45, 0, 6), 0x80000000u);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(conv.toSCP(&x, &y, 64, 0, 6), 0x80000000u);
  EXPECT_EQ(conv.toSCP(&x, &y, 62, 0, 30), 0x80000000u);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(conv.toSCP(&x, &y, 62, 0, 6), 0u);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(conv.toSCP(&x, &y, 3, 0, 6), 0x80000000u);
  // Here the refusal does write an output: an entry that belongs to another rack sets x to 64,
  // which is no valid port. Callers must check the result before using x.
  EXPECT_EQ(x, 64);
  EXPECT_EQ(conv.toMMS(&x, &y, 4, 5, 6), 0u);
  EXPECT_EQ(x, 4);
  // The converter outlives this test but the table does not, so the pointer is taken back before
  // the table is freed.
  conv.attachTable(nullptr);
}

TEST_F(RemoteAdaptors, MemorySideMarksTheChannelsAPortFeeds)
{
  auto table = std::make_unique<HeadAmpControlTable>();
  ZorvanLocalCacheScpParam* c = cacheOf(8);
  c->setRackNumber(3);
  c->setUnitName("R3");
  c->setControlTable(table.get());
  for (int ch : {5, 9}) {
    table->channels[ch].port = 2;
    table->channels[ch].unitKind = 3;
    std::strcpy(table->channels[ch].unitName, "R3");
  }
  RefusingFacade refusing;
  ComControl::IMmsFacade* facade = &refusing;
  ZorvanAdaptor_IO_InCh_48VOnMMS marking(8, true);
  // The facade refuses the write, yet the call answers 0, since the value goes to the cache and
  // the channels fed by port 2 are marked.
  EXPECT_EQ(marking.set(portTarget(facade, 2), 0, nullptr, 0, HVariant(std::int32_t{1})), 0u);
  EXPECT_EQ(c->phantomPower(2), 1);
  EXPECT_EQ(c->channelMark(1, 2, 5), 2);
  EXPECT_EQ(c->channelMark(1, 2, 9), 2);
  EXPECT_EQ(c->channelMark(1, 2, 6), 0);
  ZorvanAdaptor_IO_InCh_HAGainMMS gain(8, true);
  EXPECT_EQ(gain.set(portTarget(facade, 2), 0, nullptr, 0, HVariant(std::int32_t{70})), 0u);
  // The memory side applies the same upper limit as the cache side: 70 is stored as 66.
  EXPECT_EQ(c->gain(2), 66);
  EXPECT_EQ(c->channelMark(0, 2, 9), 2);
  HVariant out;
  EXPECT_EQ(gain.get(&out, portTarget(facade, 2)), 0x80000000u);  // the memory refused the read
  // The table is freed when the test body ends, before TearDown resets the caches, so the shared
  // cache must let go of it here.
  c->setControlTable(nullptr);
}

}  // namespace
