/*
 * Takes parameter values from remote units and files them in the units' caches. A device value
 * enters through set, where the low byte of x picks the cache; some adaptors then also update the
 * rack's status record and tell the attached observer. Per-input adaptors carry their unit number
 * and take the port from the memory target; the memory-side pair can also mark the console
 * channels fed by that port. The head-amp converters look up the unit port behind a console
 * channel and need attachTable first.
 */
#include "ZorvanRemoteSCPAdaptors.h"

#include <cstring>

namespace ZORVAN {

namespace {

// Leaves *out untouched for other types; ZorvanAdaptor_IO_InCh_48VOnMMS::set relies on this to
// keep its 0.
bool remoteInteger(const HVariant& v, std::int32_t* out)
{
  if (v.getType() != HVariant::Int32 && v.getType() != HVariant::UInt32) return false;
  *out = v.toInt();
  return true;
}

// x = 0x0105 gives unit 5; x = -1 gives 255, for which cacheOf returns null.
std::uint32_t remoteUnit(std::int32_t x) { return unitIndexOf(static_cast<std::uint32_t>(x)); }

ISlotSetupContInfo_QB48K& remoteSlotInfo() { return CSlotSetupUiInfo_QB48K::getControllerInfo(); }

// Marks the console channels fed from (port, unit) when the cache knows the
// control table.
void remoteMarkChannels(ZorvanLocalCacheScpParam* cache, std::uint32_t parameter, std::uint32_t port)
{
  if (cache == nullptr || cache->controlTable() == nullptr) return;
  std::uint32_t channels[REMOTE_CHANNEL_COUNT];
  // 64 marks the end of the list: findChannels fills it from the front and returns no count, so
  // the first slot still at 64 stops the loop below. If all 64 channels match, the end of the
  // array does.
  for (std::uint32_t& c : channels) c = REMOTE_CHANNEL_COUNT;
  // The rack number is compared with the entries' unitKind. The port comes from portOf and is at
  // most 255, so an unassigned entry with HA_NO_PORT cannot match.
  if (hlib_failed(findChannels(*cache->controlTable(), static_cast<std::uint16_t>(port),
                               static_cast<std::uint16_t>(cache->rackNumber()), cache->unitName(), 32, channels,
                               nullptr))) {
    return;
  }
  for (const std::uint32_t c : channels) {
    if (c >= REMOTE_CHANNEL_COUNT) break;
    (void)cache->setChannelMark(parameter, port, c, 2);
  }
}

}  // namespace

// ---- device adaptors --------------------------------------------------------------

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::getValue(HVariant* out, std::int32_t, std::int32_t)
{
  if (out != nullptr) (void)out->clear();
  return 0x80000002u;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::getNormalized(std::int32_t* out, std::int32_t, std::int32_t)
{
  if (out != nullptr) *out = 0;
  return 0x80000002u;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::getText(SCP::ScpUnicodeString*, std::int32_t, std::int32_t)
{
  return 0x80000002u;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::getInfo(SCP::ScpParameterInfo* info, const char*)
{
  if (info != nullptr) *info = SCP::ScpParameterInfo();
  return 0x80000002u;
}

void ZorvanRemoteSCP_AudioUnitInfoAdaptor::lastQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c)
{
  if (a != nullptr) *a = 0;
  if (b != nullptr) *b = 0;
  if (c != nullptr) *c = 0;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::attachObserver(IRemoteUnitObserver* observer)
{
  // One observer at a time. The pointer is not owned and notifyObserver calls through it directly,
  // so an observer must detach before it is destroyed.
  if (m_pObserver != nullptr) return 0x80000000u;
  m_pObserver = observer;
  return 0;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::detachObserver(IRemoteUnitObserver* observer)
{
  if (observer == nullptr || observer != m_pObserver) return 0x80000000u;
  m_pObserver = nullptr;
  return 0;
}

HResult ZorvanRemoteSCP_AudioUnitInfoAdaptor::notifyObserver(std::uint32_t unit, std::int32_t code)
{
  // Having no observer is not an error. The callback runs inside the adaptor's set, on the same
  // thread.
  if (m_pObserver != nullptr) m_pObserver->onUnitValueChanged(unitIndexOf(unit), code);
  return 0;
}

IPexStatusInfo* ZorvanRemoteSCP_AudioUnitInfoAdaptor::rackOf(const ZorvanLocalCacheScpParam* cache,
                                                             std::int32_t* rackIndex)
{
  // Rack numbers 1 to 3 become record indices 0 to 2. The default number 0 gives null, so a unit
  // whose number was not set changes only its cache. A null cache is accepted, which lets callers
  // skip that test.
  if (cache == nullptr || cache->rackNumber() < 1 || cache->rackNumber() > 3) return nullptr;
  *rackIndex = cache->rackNumber() - 1;
  return remoteSlotInfo().rackStatus(*rackIndex);
}

HResult ZorvanAdaptor_IO_Dev_48VMasterOn::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  const std::uint32_t unit = remoteUnit(x);
  ZorvanLocalCacheScpParam* cache = cacheOf(unit);
  // The cache keeps the integer as received, the rack record only 0 or 1: a 5 is cached as 5 and
  // handed on as 1.
  if (cache != nullptr) cache->setPhantomMaster(v);
  std::int32_t rack = 0;
  // updateRack runs only after the record has taken the value; a failure on this path does not
  // change the result of set.
  if (IPexStatusInfo* record = rackOf(cache, &rack);
      record != nullptr && !hlib_failed(record->setPhantomMaster(v != 0 ? 1 : 0))) {
    (void)remoteSlotInfo().updateRack(rack);
  }
  // Sent even for a unit without a cache, so the observer can receive indices from 24 to 255.
  return notifyObserver(unit, REMOTE_CHANGED_PHANTOM_MASTER);
}

HResult ZorvanAdaptor_IO_Dev_SystemStatus::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  const std::uint32_t unit = remoteUnit(x);
  ZorvanLocalCacheScpParam* cache = cacheOf(unit);
  // Unlike the phantom master and sync status, a unit without a cache ends here and the observer
  // hears nothing.
  if (cache == nullptr) return 0;
  // The observer is called before the rack record is set: during the callback the cache is already
  // new, the record not yet.
  cache->setSystemStatus(v);
  (void)notifyObserver(unit, REMOTE_CHANGED_SYSTEM_STATUS);
  std::int32_t rack = 0;
  if (IPexStatusInfo* record = rackOf(cache, &rack);
      record != nullptr && !hlib_failed(record->setSystemStatus(static_cast<std::uint32_t>(v)))) {
    (void)remoteSlotInfo().updateRack(rack);
  }
  return 0;
}

HResult ZorvanAdaptor_IO_Dev_SyncStatus::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  const std::uint32_t unit = remoteUnit(x);
  ZorvanLocalCacheScpParam* cache = cacheOf(unit);
  if (cache != nullptr) cache->setSyncStatus(v);
  std::int32_t rack = 0;
  if (IPexStatusInfo* record = rackOf(cache, &rack);
      record != nullptr && !hlib_failed(record->setSyncStatus(static_cast<std::uint32_t>(v)))) {
    (void)remoteSlotInfo().updateRack(rack);
  }
  return notifyObserver(unit, REMOTE_CHANGED_SYNC_STATUS);
}

HResult ZorvanAdaptor_IO_Dev_MuteOn::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  // setMute reduces v to 0 or 1. Neither the observer nor the rack record is told, so the cache's
  // muteChanged() is the only trace.
  if (ZorvanLocalCacheScpParam* cache = cacheOf(remoteUnit(x)); cache != nullptr) (void)cache->setMute(1, v);
  return 0;
}

// Refuses every value, while Identify below accepts every value and does nothing with it.
HResult ZorvanAdaptor_IO_Dev_ExecMode::set(std::int32_t, std::int32_t, const HVariant&) { return 0x80000000u; }

HResult ZorvanAdaptor_IO_Dev_Identify::set(std::int32_t, std::int32_t, const HVariant&) { return 0; }

HResult ZorvanAdaptor_PEX_QuickConfig_Status::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  ZorvanLocalCacheScpParam* cache = cacheOf(remoteUnit(x));
  if (cache == nullptr) return 0;
  cache->setQuickConfigStatus(v);
  std::int32_t rack = 0;
  // Only status 0 reaches the rack record; other values stay in the cache alone.
  if (IPexStatusInfo* record = rackOf(cache, &rack); v == 0 && record != nullptr && !hlib_failed(record->setQuickConfig(0))) {
    (void)remoteSlotInfo().updateRack(rack);
  }
  return 0;
}

HResult ZorvanAdaptor_PEX_QuickConfig_Target::set(std::int32_t x, std::int32_t, const HVariant& value)
{
  // The one device value that must be text. It goes to the cache and the observer, not to the rack
  // record.
  if (value.getType() != HVariant::String || value.toString() == nullptr) return 0x80000000u;
  const std::uint32_t unit = remoteUnit(x);
  if (ZorvanLocalCacheScpParam* cache = cacheOf(unit); cache != nullptr) {
    (void)cache->setQuickConfigTarget(1, value.toString());
  }
  return notifyObserver(unit, REMOTE_CHANGED_QUICK_CONFIG_TARGET);
}

namespace {

// One object per parameter serves all units, so an observer attached to it hears that parameter
// for each of them, told apart by unitIndex.
ZorvanAdaptor_IO_Dev_ExecMode g_RemoteExecMode;
ZorvanAdaptor_IO_Dev_Identify g_RemoteIdentify;
ZorvanAdaptor_IO_Dev_MuteOn g_RemoteMuteOn;
ZorvanAdaptor_IO_Dev_SystemStatus g_RemoteSystemStatus;
ZorvanAdaptor_IO_Dev_SyncStatus g_RemoteSyncStatus;
ZorvanAdaptor_IO_Dev_48VMasterOn g_Remote48VMasterOn;
ZorvanAdaptor_PEX_QuickConfig_Status g_RemoteQuickConfigStatus;
ZorvanAdaptor_PEX_QuickConfig_Target g_RemoteQuickConfigTarget;

// Row order matters: remoteIoUnitTable hands out the first 6 rows of this same array, so the IO
// rows must stay ahead of the PEX rows. The counts 6 and 8 are literals in the functions below and
// must follow any change here.
const ScpFixedValueRow g_RemotePexTable[] = {
    {"IO:Current/Dev/ExecMode", &g_RemoteExecMode},
    {"IO:Event/Dev/Identify", &g_RemoteIdentify},
    {"IO:Current/Dev/MuteOn", &g_RemoteMuteOn},
    {"IO:Current/Dev/SystemStatus", &g_RemoteSystemStatus},
    {"IO:Current/Dev/SyncStatus", &g_RemoteSyncStatus},
    {"IO:Current/Dev/48VMasterOn", &g_Remote48VMasterOn},
    {"PEX:Current/QuickConfig/Status", &g_RemoteQuickConfigStatus},
    {"PEX:Current/QuickConfig/Target", &g_RemoteQuickConfigTarget},
};

// The same objects in another order: index 1 is MuteOn here but Identify in the table, so an index
// cannot be carried across.
ZorvanRemoteSCP_AudioUnitInfoAdaptor* const g_RemoteAdaptors[] = {
    &g_RemoteExecMode,    &g_RemoteMuteOn,     &g_RemoteSystemStatus,        &g_RemoteSyncStatus,
    &g_Remote48VMasterOn, &g_RemoteIdentify,   &g_RemoteQuickConfigStatus,   &g_RemoteQuickConfigTarget,
};

}  // namespace

const ScpFixedValueRow* remoteIoUnitTable(std::uint32_t* count)
{
  if (count != nullptr) *count = 6;
  return g_RemotePexTable;
}

const ScpFixedValueRow* remotePexRackTable(std::uint32_t* count)
{
  if (count != nullptr) *count = 8;
  return g_RemotePexTable;
}

ZorvanRemoteSCP_AudioUnitInfoAdaptor* const* remoteDeviceAdaptors(std::uint32_t* count)
{
  if (count != nullptr) *count = 8;
  return g_RemoteAdaptors;
}

// ---- per-input adaptors -----------------------------------------------------------

bool ZorvanRemoteSCP_MMSAdaptor::portOf(const SCPMMS::ScpMemoryTarget& target, std::uint32_t* port)
{
  // On false *port is not written. A port can be as high as 255; the cache setters refuse 64 and
  // above.
  if (target.address.depth < 2) return false;
  *port = target.address.indices[1] & 0xFF;
  return true;
}

HResult ZorvanAdaptor_IO_InCh_48VOnCache::set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t,
                                              const SCPMMS::IValueConverter*, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  std::uint32_t port = 0;
  ZorvanLocalCacheScpParam* cache = cacheOf(m_Unit);
  // Exactly 1 means on: a 2 is stored as 0. Without a cache or a port the value is dropped, yet
  // the result is 0.
  if (cache != nullptr && portOf(target, &port)) (void)cache->setPhantomPower(1, port, v == 1 ? 1 : 0);
  return 0;
}

HResult ZorvanAdaptor_IO_InCh_HAGainCache::set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t,
                                               const SCPMMS::IValueConverter*, std::int32_t, const HVariant& value)
{
  std::int32_t v = 0;
  if (!remoteInteger(value, &v)) return 0x80000000u;
  std::uint32_t port = 0;
  ZorvanLocalCacheScpParam* cache = cacheOf(m_Unit);
  // 80 becomes 66 and -10 becomes -6. setGain does no limiting of its own, so it has to happen
  // before the call.
  const std::int32_t limited = v < HEADAMP_GAIN_MIN ? HEADAMP_GAIN_MIN : v > HEADAMP_GAIN_MAX ? HEADAMP_GAIN_MAX : v;
  if (cache != nullptr && portOf(target, &port)) (void)cache->setGain(1, port, limited);
  return 0;
}

HResult ZorvanAdaptor_IO_InCh_48VOnMMS::set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t,
                                            const SCPMMS::IValueConverter*, std::int32_t, const HVariant& value)
{
  std::uint32_t port = 0;
  if (target.facade == nullptr || !portOf(target, &port)) return 0x80000000u;
  std::int32_t v = 0;
  (void)remoteInteger(value, &v);  // another kind counts as 0
  ZorvanLocalCacheScpParam* cache = cacheOf(m_Unit);
  // With the default unit 255 there is no cache, so nothing is stored or marked and the result is
  // still 0. The gain adaptor below fails in that case, and also for a value that is not an
  // integer.
  if (cache != nullptr) (void)cache->setPhantomPower(1, port, v == 1 ? 1 : 0);
  if (m_Marking) remoteMarkChannels(cache, 1, port);
  return 0;
}

HResult ZorvanAdaptor_IO_InCh_48VOnMMS::get(HVariant* out, const SCPMMS::ScpMemoryTarget& target)
{
  std::uint32_t port = 0;
  if (target.facade == nullptr || !portOf(target, &port)) return 0x80000000u;
  // The call names SCPMMS::ParameterAdaptor because get of the direct base answers 0x80000002 for
  // every target. Any failure code becomes 0x80000000.
  return hlib_failed(SCPMMS::ParameterAdaptor::get(out, target)) ? 0x80000000u : 0;
}

HResult ZorvanAdaptor_IO_InCh_HAGainMMS::set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t,
                                             const SCPMMS::IValueConverter*, std::int32_t, const HVariant& value)
{
  std::uint32_t port = 0;
  if (target.facade == nullptr || !portOf(target, &port)) return 0x80000000u;
  std::int32_t v = 0;
  ZorvanLocalCacheScpParam* cache = cacheOf(m_Unit);
  if (!remoteInteger(value, &v) || cache == nullptr) return 0x80000000u;
  const std::int32_t limited = v < HEADAMP_GAIN_MIN ? HEADAMP_GAIN_MIN : v > HEADAMP_GAIN_MAX ? HEADAMP_GAIN_MAX : v;
  (void)cache->setGain(1, port, limited);
  if (m_Marking) remoteMarkChannels(cache, 0, port);
  return 0;
}

HResult ZorvanAdaptor_IO_InCh_HAGainMMS::get(HVariant* out, const SCPMMS::ScpMemoryTarget& target)
{
  std::uint32_t port = 0;
  if (out == nullptr || target.facade == nullptr || !portOf(target, &port)) return 0x80000000u;
  if (hlib_failed(SCPMMS::ParameterAdaptor::get(out, target))) return 0x80000000u;
  const std::int32_t scaling = parameterScaling(target);
  if (scaling != 0 && (out->getType() == HVariant::Int32 || out->getType() == HVariant::UInt32)) {
    // The division truncates toward zero: with a scaling of 100, 1250 gives 12 and -650 gives -6.
    // The 64-bit dividend keeps INT32_MIN / -1 from overflowing in the division.
    const std::int64_t q = std::int64_t{out->toInt()} / scaling;
    (void)out->setInt32(static_cast<std::int32_t>(q));
  }
  return 0;
}

ZorvanAdaptor_IO_InCh_48VOnCache& remote48VOnCache(std::uint32_t unit)
{
  // Built on the first call and kept until exit, so returned references stay valid. Each
  // constructor number must equal its position, since it becomes m_Unit and picks the cache.
  static ZorvanAdaptor_IO_InCh_48VOnCache adaptors[REMOTE_UNIT_COUNT] = {
      ZorvanAdaptor_IO_InCh_48VOnCache(0),  ZorvanAdaptor_IO_InCh_48VOnCache(1),  ZorvanAdaptor_IO_InCh_48VOnCache(2),
      ZorvanAdaptor_IO_InCh_48VOnCache(3),  ZorvanAdaptor_IO_InCh_48VOnCache(4),  ZorvanAdaptor_IO_InCh_48VOnCache(5),
      ZorvanAdaptor_IO_InCh_48VOnCache(6),  ZorvanAdaptor_IO_InCh_48VOnCache(7),  ZorvanAdaptor_IO_InCh_48VOnCache(8),
      ZorvanAdaptor_IO_InCh_48VOnCache(9),  ZorvanAdaptor_IO_InCh_48VOnCache(10), ZorvanAdaptor_IO_InCh_48VOnCache(11),
      ZorvanAdaptor_IO_InCh_48VOnCache(12), ZorvanAdaptor_IO_InCh_48VOnCache(13), ZorvanAdaptor_IO_InCh_48VOnCache(14),
      ZorvanAdaptor_IO_InCh_48VOnCache(15), ZorvanAdaptor_IO_InCh_48VOnCache(16), ZorvanAdaptor_IO_InCh_48VOnCache(17),
      ZorvanAdaptor_IO_InCh_48VOnCache(18), ZorvanAdaptor_IO_InCh_48VOnCache(19), ZorvanAdaptor_IO_InCh_48VOnCache(20),
      ZorvanAdaptor_IO_InCh_48VOnCache(21), ZorvanAdaptor_IO_InCh_48VOnCache(22), ZorvanAdaptor_IO_InCh_48VOnCache(23),
  };
  // Wraps instead of failing: 24 returns the adaptor of unit 0, whereas cacheOf gives null for 24.
  return adaptors[unit % REMOTE_UNIT_COUNT];
}

ZorvanAdaptor_IO_InCh_HAGainCache& remoteHAGainCache(std::uint32_t unit)
{
  static ZorvanAdaptor_IO_InCh_HAGainCache adaptors[REMOTE_UNIT_COUNT] = {
      ZorvanAdaptor_IO_InCh_HAGainCache(0),  ZorvanAdaptor_IO_InCh_HAGainCache(1),  ZorvanAdaptor_IO_InCh_HAGainCache(2),
      ZorvanAdaptor_IO_InCh_HAGainCache(3),  ZorvanAdaptor_IO_InCh_HAGainCache(4),  ZorvanAdaptor_IO_InCh_HAGainCache(5),
      ZorvanAdaptor_IO_InCh_HAGainCache(6),  ZorvanAdaptor_IO_InCh_HAGainCache(7),  ZorvanAdaptor_IO_InCh_HAGainCache(8),
      ZorvanAdaptor_IO_InCh_HAGainCache(9),  ZorvanAdaptor_IO_InCh_HAGainCache(10), ZorvanAdaptor_IO_InCh_HAGainCache(11),
      ZorvanAdaptor_IO_InCh_HAGainCache(12), ZorvanAdaptor_IO_InCh_HAGainCache(13), ZorvanAdaptor_IO_InCh_HAGainCache(14),
      ZorvanAdaptor_IO_InCh_HAGainCache(15), ZorvanAdaptor_IO_InCh_HAGainCache(16), ZorvanAdaptor_IO_InCh_HAGainCache(17),
      ZorvanAdaptor_IO_InCh_HAGainCache(18), ZorvanAdaptor_IO_InCh_HAGainCache(19), ZorvanAdaptor_IO_InCh_HAGainCache(20),
      ZorvanAdaptor_IO_InCh_HAGainCache(21), ZorvanAdaptor_IO_InCh_HAGainCache(22), ZorvanAdaptor_IO_InCh_HAGainCache(23),
  };
  return adaptors[unit % REMOTE_UNIT_COUNT];
}

// ---- head-amp converter -------------------------------------------------------------

bool ZorvanHACtrl_SCPSubAddressConverter::accepts(std::int32_t, std::int32_t, int) const { return m_pTable != nullptr; }

HResult ZorvanHACtrl_SCPSubAddressConverter::toMMS(std::int32_t* outX, std::int32_t* outY, std::int32_t x,
                                                   std::int32_t y, int) const
{
  if (m_pTable == nullptr || outX == nullptr || outY == nullptr) return 0x80000000u;
  *outX = x;
  *outY = y;
  return 0;
}

HResult ZorvanHACtrl_SCPSubAddressConverter::toSCP(std::int32_t* outX, std::int32_t* outY, std::int32_t channel,
                                                   std::int32_t, int unit) const
{
  const bool allowed = (channel >= 0 && channel <= 39) || channel == 62 || channel == 63;
  const ZorvanLocalCacheScpParam* cache = cacheOf(static_cast<std::uint32_t>(unit));
  if (!allowed || m_pTable == nullptr || cache == nullptr || outX == nullptr || outY == nullptr) return 0x80000000u;
  *outX = 64;
  *outY = 0;
  // The outputs now hold 64 and 0. Ports run from 0 to 63, so x names no port if one of the tests
  // below refuses.
  std::uint16_t port = 0;
  std::uint16_t kind = 0;
  char name[33] = {};
  if (hlib_failed(readEntry(*m_pTable, 0, static_cast<std::uint32_t>(channel), 0, &port, &kind, name, sizeof name,
                            nullptr))) {
    return 0x80000000u;
  }
  // The reverse of findChannels: there port, kind and name give the channels, here the channel
  // gives the port once kind and name agree with the unit's cache.
  if (kind != static_cast<std::uint16_t>(cache->rackNumber()) || std::strncmp(name, cache->unitName(), 32) != 0) {
    return 0x80000000u;
  }
  // An entry and a cache that both still have their initial values agree in kind and name, so this
  // test is what refuses an unassigned channel.
  if (port == HA_NO_PORT) return 0x80000000u;
  *outX = port;
  return 0;
}

ZorvanHACtrl_SCPSubAddressConverter& remoteHeadAmpConverter(std::uint32_t unit)
{
  // unit only selects the object and is not stored in it; toSCP finds the cache by its own unit
  // argument. Each converter needs its own attachTable before accepts returns true.
  static ZorvanHACtrl_SCPSubAddressConverter converters[REMOTE_UNIT_COUNT];
  return converters[unit % REMOTE_UNIT_COUNT];
}

}  // namespace ZORVAN
