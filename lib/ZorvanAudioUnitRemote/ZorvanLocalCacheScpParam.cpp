/*
 * Keeps one parameter cache per remote unit and searches the head-amp control table. Setters store
 * a value together with its change mark, and those that can refuse check their arguments first, so
 * a refused call leaves the cache as it was. cacheOf hands out pointers into one array that lives
 * until the program ends. The two lookups do not use the caches: they read the table passed in,
 * under its lock when it has one.
 */
#include "ZorvanLocalCacheScpParam.h"

#include <cstring>
#include <memory>

namespace ZORVAN {

namespace {

// Holds the table's mutex for one scope, or does nothing for HA_NO_SEMAPHORE. The destructor tests
// semaphoreId again, so the field must not change meanwhile, or lock and unlock no longer pair up.
class HeadAmpTableLock {
public:
  explicit HeadAmpTableLock(HeadAmpControlTable& t) : m_T(t)
  {
    if (m_T.semaphoreId != HA_NO_SEMAPHORE) m_T.guard.lock();
  }
  ~HeadAmpTableLock()
  {
    if (m_T.semaphoreId != HA_NO_SEMAPHORE) m_T.guard.unlock();
  }
  HeadAmpTableLock(const HeadAmpTableLock&) = delete;
  HeadAmpTableLock& operator=(const HeadAmpTableLock&) = delete;

private:
  HeadAmpControlTable& m_T;
};

}  // namespace

HResult findChannels(HeadAmpControlTable& table, std::uint16_t port, std::uint16_t unitKind, const char* unitName,
                     std::uint32_t nameLength, std::uint32_t* channels, std::uint8_t* extra)
{
  if (unitName == nullptr || nameLength > 32 || channels == nullptr) return 0x80000000u;
  char name[33] = {};
  std::memcpy(name, unitName, std::strlen(unitName) < nameLength ? std::strlen(unitName) : nameLength);
  std::uint32_t found = 0;
  const HeadAmpTableLock lock(table);
  for (std::uint32_t ch = 0; ch < REMOTE_CHANNEL_COUNT; ++ch) {
    const HeadAmpControlEntry& e = table.channels[ch];
    if (e.port == port && e.unitKind == unitKind && std::strncmp(e.unitName, name, 32) == 0) {
      channels[found++] = ch;
      if (extra != nullptr) *extra = e.extra;
    }
  }
  return found > 0 ? 0 : 0x80000000u;
}

HResult readEntry(HeadAmpControlTable& table, std::uint32_t section, std::uint32_t index, std::uint32_t subIndex,
                  std::uint16_t* port, std::uint16_t* unitKind, char* name, std::uint32_t nameSize,
                  std::uint8_t* extra)
{
  if (nameSize < 32 || port == nullptr || unitKind == nullptr || name == nullptr) return 0x80000000u;
  const HeadAmpControlEntry* e = nullptr;
  if (section == 0 && index < REMOTE_CHANNEL_COUNT) {
    e = &table.channels[index];
  } else if (section == 1 && index < REMOTE_CHANNEL_COUNT && subIndex < HA_SECOND_SECTION) {
    // Index 2 with subIndex 5 is element 2 * 576 + 5 = 1157; the largest pair, 63 and 575, gives
    // 36863, the last element.
    e = &table.second[index * HA_SECOND_SECTION + subIndex];
  } else {
    return 0x80000000u;
  }
  const HeadAmpTableLock lock(table);
  *port = e->port;
  *unitKind = e->unitKind;
  std::uint32_t n = 0;
  // A stored name may fill its 32 bytes without a terminator, hence the size test. A nameSize of
  // 33 takes all 32 characters, 32 only 31.
  for (; n + 1 < nameSize && n < sizeof e->unitName && e->unitName[n] != '\0'; ++n) name[n] = e->unitName[n];
  name[n] = '\0';
  if (extra != nullptr) *extra = e->extra;
  return 0;
}

HResult ZorvanLocalCacheScpParam::setPhantomPower(std::int32_t changed, std::uint32_t port, std::int32_t value)
{
  // Port 0x0103 writes port 3; 0x0140 becomes 64 and is refused.
  const std::uint32_t p = port & 0xFF;
  if (p >= REMOTE_PORT_COUNT) return 0x80000000u;
  m_Phantom[p] = value;
  m_PhantomChanged[p] = changed;
  return 0;
}

HResult ZorvanLocalCacheScpParam::setGain(std::int32_t changed, std::uint32_t port, std::int32_t value)
{
  const std::uint32_t p = port & 0xFF;
  if (p >= REMOTE_PORT_COUNT) return 0x80000000u;
  m_Gain[p] = value;
  m_GainChanged[p] = changed;
  return 0;
}

HResult ZorvanLocalCacheScpParam::setChannelMark(std::uint32_t parameter, std::uint32_t port, std::uint32_t channel,
                                                 std::int32_t mark)
{
  const std::uint32_t p = port & 0xFF;
  const std::uint32_t c = channel & 0xFF;
  if (parameter > 1 || p >= REMOTE_PORT_COUNT || c >= REMOTE_CHANNEL_COUNT || mark < 1 || mark > 2) {
    return 0x80000000u;
  }
  m_Marks[parameter][p][c] = mark;
  return 0;
}

std::int32_t ZorvanLocalCacheScpParam::channelMark(std::uint32_t parameter, std::uint32_t port,
                                                   std::uint32_t channel) const
{
  // Port and channel count in full here, not by low byte as in setChannelMark. 0 also means never
  // marked, since stored marks are 1 or 2.
  if (parameter > 1 || port >= REMOTE_PORT_COUNT || channel >= REMOTE_CHANNEL_COUNT) return 0;
  return m_Marks[parameter][port][channel];
}

HResult ZorvanLocalCacheScpParam::setMute(std::int32_t changed, std::int32_t on)
{
  m_MuteOn = on != 0 ? 1 : 0;
  m_MuteChanged = changed;
  return 0;
}

HResult ZorvanLocalCacheScpParam::setQuickConfigTarget(std::int32_t changed, const char* text)
{
  if (text == nullptr) return 0x80000000u;
  bool ended = false;
  for (int i = 0; i < 6; ++i) {
    // Once the end is seen, text is not read again: for "ab", index 2 sets ended and 3 to 5 are
    // filled with zeros.
    if (!ended && text[i] == '\0') ended = true;
    m_QuickConfigTarget[i] = ended ? '\0' : text[i];
  }
  m_QuickConfigTarget[6] = '\0';
  m_QuickConfigTargetChanged = changed;
  return 0;
}

void ZorvanLocalCacheScpParam::setUnitName(const char* name)
{
  // Clearing all 33 bytes first leaves the terminator that strncpy omits after 32 characters. A
  // null name just clears the old one.
  std::memset(m_UnitName, 0, sizeof m_UnitName);
  if (name != nullptr) std::strncpy(m_UnitName, name, 32);
}

namespace {

std::unique_ptr<ZorvanLocalCacheScpParam[]>& remoteCacheTable()
{
  static std::unique_ptr<ZorvanLocalCacheScpParam[]> caches(new ZorvanLocalCacheScpParam[REMOTE_UNIT_COUNT]);
  return caches;
}

}  // namespace

ZorvanLocalCacheScpParam* cacheOf(std::uint32_t unit)
{
  const std::uint32_t i = unitIndexOf(unit);
  return i < REMOTE_UNIT_COUNT ? &remoteCacheTable()[i] : nullptr;
}

void resetCaches()
{
  // In place: the caches keep their addresses.
  for (std::uint32_t i = 0; i < REMOTE_UNIT_COUNT; ++i) {
    remoteCacheTable()[i] = ZorvanLocalCacheScpParam();
  }
}

}  // namespace ZORVAN
