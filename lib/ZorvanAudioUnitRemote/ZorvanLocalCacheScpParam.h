#pragma once

// The console's local copy of each remote unit's control parameters (head-amp
// gain and phantom power per input port, the unit's phantom-power master,
// mute, system and sync status, quick-configuration status and target),
// with change marks, for unit indices 0 to 23; and the two lookups in the
// head-amp control table that tells which unit port feeds each console
// input channel. No lock: the SCP thread alone writes the caches; the
// control table is guarded by its own lock during the lookups.

#include "hlib_result.h"

#include <cstdint>
#include <mutex>

namespace ZORVAN {

constexpr std::uint32_t REMOTE_UNIT_COUNT = 24;
constexpr std::uint32_t REMOTE_PORT_COUNT = 64;
constexpr std::uint32_t REMOTE_CHANNEL_COUNT = 64;
constexpr std::uint32_t HA_SECOND_SECTION = 576;
constexpr std::uint16_t HA_NO_PORT = 0xFFFF;
constexpr std::uint16_t HA_NO_SEMAPHORE = 0xFFFF;

#pragma pack(push, 1)
struct HeadAmpControlEntry {
  std::uint16_t port = HA_NO_PORT;
  std::uint16_t unitKind = 0;
  char unitName[32] = {};
  std::uint8_t extra = 0;
  std::uint8_t spare = 0;
};
#pragma pack(pop)
static_assert(sizeof(HeadAmpControlEntry) == 38, "a control table entry has 38 bytes");

// Provided from outside; the caches only refer to it.
struct HeadAmpControlTable {
  std::uint32_t header = 0;
  HeadAmpControlEntry channels[REMOTE_CHANNEL_COUNT];
  HeadAmpControlEntry second[REMOTE_CHANNEL_COUNT * HA_SECOND_SECTION];
  std::uint16_t semaphoreId = HA_NO_SEMAPHORE;  // HA_NO_SEMAPHORE: the lookups take no lock
  std::mutex guard;
};

// Appends to channels every console channel whose entry names (port, kind,
// name); extra receives the last match's extra value (may be null).
// 0x80000000 for a null name or list, a name length above 32, or no match
// (the list then stays untouched). channels needs room for 64.
[[nodiscard]] HResult findChannels(HeadAmpControlTable& table, std::uint16_t port, std::uint16_t unitKind,
                                   const char* unitName, std::uint32_t nameLength, std::uint32_t* channels,
                                   std::uint8_t* extra);
// Section 0: channel entry index (< 64); section 1: entry index * 576 +
// subIndex of the second section. 0x80000000 for a name size below 32, a
// null output, or an index out of range.
[[nodiscard]] HResult readEntry(HeadAmpControlTable& table, std::uint32_t section, std::uint32_t index,
                                std::uint32_t subIndex, std::uint16_t* port, std::uint16_t* unitKind, char* name,
                                std::uint32_t nameSize, std::uint8_t* extra);

class ZorvanLocalCacheScpParam {
public:
  ZorvanLocalCacheScpParam() = default;
  virtual ~ZorvanLocalCacheScpParam() = default;

  // Port and channel: low byte; 64 or above: 0x80000000.
  [[nodiscard]] HResult setPhantomPower(std::int32_t changed, std::uint32_t port, std::int32_t value);
  [[nodiscard]] HResult setGain(std::int32_t changed, std::uint32_t port, std::int32_t value);
  // parameter 0 head-amp gain, 1 phantom power; mark 1 or 2.
  [[nodiscard]] HResult setChannelMark(std::uint32_t parameter, std::uint32_t port, std::uint32_t channel,
                                       std::int32_t mark);
  HResult setMute(std::int32_t changed, std::int32_t on);
  // Exactly 6 bytes: zero bytes stand in for those a shorter text lacks.
  [[nodiscard]] HResult setQuickConfigTarget(std::int32_t changed, const char* text);
  void setPhantomMaster(std::int32_t v) { m_PhantomMaster = v; m_PhantomMasterChanged = 1; }
  void setQuickConfigStatus(std::int32_t v) { m_QuickConfigStatus = v; m_QuickConfigStatusChanged = 1; }
  void setSystemStatus(std::int32_t v) { m_SystemStatus = v; m_SystemStatusChanged = 1; }
  void setSyncStatus(std::int32_t v) { m_SyncStatus = v; m_SyncStatusChanged = 1; }
  void setRackNumber(std::int32_t v) { m_RackNumber = v; }
  // At most 32 characters are kept.
  void setUnitName(const char* name);
  void setControlTable(HeadAmpControlTable* table) { m_pControlTable = table; }

  [[nodiscard]] std::int32_t rackNumber() const { return m_RackNumber; }
  [[nodiscard]] const char* unitName() const { return m_UnitName; }
  // 6 characters and a terminator.
  [[nodiscard]] const char* quickConfigTarget() const { return m_QuickConfigTarget; }
  [[nodiscard]] std::int32_t quickConfigStatus() const { return m_QuickConfigStatus; }
  [[nodiscard]] std::int32_t phantomMaster() const { return m_PhantomMaster; }
  [[nodiscard]] std::int32_t muteOn() const { return m_MuteOn; }
  [[nodiscard]] std::int32_t systemStatus() const { return m_SystemStatus; }
  [[nodiscard]] std::int32_t syncStatus() const { return m_SyncStatus; }
  [[nodiscard]] std::int32_t phantomPower(std::uint32_t port) const { return port < 64 ? m_Phantom[port] : 0; }
  [[nodiscard]] std::int32_t gain(std::uint32_t port) const { return port < 64 ? m_Gain[port] : 0; }
  [[nodiscard]] std::int32_t phantomPowerChanged(std::uint32_t port) const
  {
    return port < 64 ? m_PhantomChanged[port] : 0;
  }
  [[nodiscard]] std::int32_t gainChanged(std::uint32_t port) const { return port < 64 ? m_GainChanged[port] : 0; }
  [[nodiscard]] std::int32_t channelMark(std::uint32_t parameter, std::uint32_t port, std::uint32_t channel) const;
  [[nodiscard]] std::int32_t quickConfigTargetChanged() const { return m_QuickConfigTargetChanged; }
  [[nodiscard]] std::int32_t quickConfigStatusChanged() const { return m_QuickConfigStatusChanged; }
  [[nodiscard]] std::int32_t phantomMasterChanged() const { return m_PhantomMasterChanged; }
  [[nodiscard]] std::int32_t muteChanged() const { return m_MuteChanged; }
  [[nodiscard]] std::int32_t systemStatusChanged() const { return m_SystemStatusChanged; }
  [[nodiscard]] std::int32_t syncStatusChanged() const { return m_SyncStatusChanged; }
  [[nodiscard]] std::uint8_t state() const { return m_State; }
  [[nodiscard]] HeadAmpControlTable* controlTable() const { return m_pControlTable; }

private:
  std::int32_t m_RackNumber = 0;
  char m_UnitName[33] = {};
  char m_QuickConfigTarget[7] = {'f', 'f', 'f', 'f', 'f', 'f', '\0'};
  std::int32_t m_QuickConfigStatus = -1;
  std::int32_t m_PhantomMaster = -1;
  std::int32_t m_MuteOn = 1;
  std::int32_t m_SystemStatus = 0;
  std::int32_t m_SyncStatus = 0;
  std::int32_t m_Phantom[REMOTE_PORT_COUNT] = {};
  std::int32_t m_Gain[REMOTE_PORT_COUNT] = {};
  std::int32_t m_QuickConfigTargetChanged = 0;
  std::int32_t m_QuickConfigStatusChanged = 0;
  std::int32_t m_PhantomMasterChanged = 0;
  std::int32_t m_MuteChanged = 0;
  std::int32_t m_SystemStatusChanged = 0;
  std::int32_t m_SyncStatusChanged = 0;
  std::int32_t m_PhantomChanged[REMOTE_PORT_COUNT] = {};
  std::int32_t m_GainChanged[REMOTE_PORT_COUNT] = {};
  std::int32_t m_Marks[2][REMOTE_PORT_COUNT][REMOTE_CHANNEL_COUNT] = {};
  std::uint8_t m_State = 1;
  HeadAmpControlTable* m_pControlTable = nullptr;
};

// The cache of the unit index's low byte when it is below 24, else null.
[[nodiscard]] ZorvanLocalCacheScpParam* cacheOf(std::uint32_t unit);
// Puts every unit's cache back to its state at start (no values, no marks,
// no control table). For the end of a program and for tests; nothing may use
// the caches meanwhile.
void resetCaches();
[[nodiscard]] inline std::uint32_t unitIndexOf(std::uint32_t value) { return value & 0xFF; }

}  // namespace ZORVAN
