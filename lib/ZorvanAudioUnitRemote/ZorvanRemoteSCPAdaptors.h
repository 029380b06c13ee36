#pragma once

// SCP adaptors for values that arrive from remote I/O units: the device
// values of a unit (phantom-power master, mute, system and sync status,
// execution mode, identify, quick configuration of a Pex rack) and two
// values per input port (phantom power, head-amp gain). They store each
// value in the unit's local cache and, for a rack behind the expansion
// card, in the rack's status record, whose changes then reach the slot
// set-up listener. Plus the head-amp sub-address converter.
//
// Fixed-value interface: these adaptors implement the one interface of the
// console's fixed-value parameters (x, y and the value). A device value
// names its unit by its first sub-address: the unit index is the low byte
// of x; y is not looked at.

#include "CSlotSetupUiInfo_QB48K.h"
#include "ZorvanLocalCacheScpParam.h"

#include "comctrl_ScpAdaptors.h"
#include "comctrl_ScpParameterAdaptors.h"

#include <cstdint>

namespace ZORVAN {

// Codes of onUnitValueChanged.
constexpr std::int32_t REMOTE_CHANGED_PHANTOM_MASTER = 0;
constexpr std::int32_t REMOTE_CHANGED_SYSTEM_STATUS = 1;
constexpr std::int32_t REMOTE_CHANGED_SYNC_STATUS = 2;
constexpr std::int32_t REMOTE_CHANGED_QUICK_CONFIG_TARGET = 3;

class IRemoteUnitObserver {
public:
  virtual ~IRemoteUnitObserver() = default;
  virtual void onUnitValueChanged(std::uint32_t unitIndex, std::int32_t code) = 0;
};

// Base of the device adaptors: everything but set has a fixed answer.
class ZorvanRemoteSCP_AudioUnitInfoAdaptor : public SCPMMS::IParameterAdaptorException {
public:
  [[nodiscard]] HResult setNormalized(std::int32_t, std::int32_t, std::int32_t) override { return 1; }
  [[nodiscard]] HResult setRelative(std::int32_t, std::int32_t, std::int32_t) override { return 1; }
  [[nodiscard]] HResult setText(std::int32_t, std::int32_t, const SCP::ScpUnicodeString&) override { return 1; }
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getNormalized(std::int32_t* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getInfo(SCP::ScpParameterInfo* info, const char* name) override;
  void lastQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c) override;

  // 0x80000000 when an observer is attached already / when observer is
  // not the attached one.
  [[nodiscard]] HResult attachObserver(IRemoteUnitObserver* observer);
  [[nodiscard]] HResult detachObserver(IRemoteUnitObserver* observer);
  HResult notifyObserver(std::uint32_t unit, std::int32_t code);

protected:
  // The rack record of a unit whose cache names rack 1 to 3, else null.
  static IPexStatusInfo* rackOf(const ZorvanLocalCacheScpParam* cache, std::int32_t* rackIndex);

private:
  IRemoteUnitObserver* m_pObserver = nullptr;
};

#define ZORVAN_REMOTE_DEVICE_ADAPTOR(NAME)                                                           \
  class NAME : public ZorvanRemoteSCP_AudioUnitInfoAdaptor {                                          \
  public:                                                                                             \
    [[nodiscard]] HResult set(std::int32_t x, std::int32_t y, const HVariant& value) override;       \
  };
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_48VMasterOn)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_SystemStatus)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_SyncStatus)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_MuteOn)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_ExecMode)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_IO_Dev_Identify)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_PEX_QuickConfig_Status)
ZORVAN_REMOTE_DEVICE_ADAPTOR(ZorvanAdaptor_PEX_QuickConfig_Target)
#undef ZORVAN_REMOTE_DEVICE_ADAPTOR

// The name tables: the generic I/O unit (6 rows), the Pex rack (8 rows),
// and the eight adaptors alone.
[[nodiscard]] const ScpFixedValueRow* remoteIoUnitTable(std::uint32_t* count);
[[nodiscard]] const ScpFixedValueRow* remotePexRackTable(std::uint32_t* count);
[[nodiscard]] ZorvanRemoteSCP_AudioUnitInfoAdaptor* const* remoteDeviceAdaptors(std::uint32_t* count);

// Per-input adaptors: the input port is the element index of the location's
// second level (the x index); a location of fewer than two levels is a
// missing reference.
class ZorvanRemoteSCP_MMSAdaptor : public SCPMMS::ParameterAdaptor {
public:
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget&, std::uint32_t, const SCPMMS::IValueConverter*,
                            std::int32_t, const HVariant&) override
  {
    return 1;
  }
  [[nodiscard]] HResult setNormalized(const SCPMMS::ScpMemoryTarget&, std::uint32_t, const SCPMMS::IValueConverter*,
                                      std::int32_t, std::int32_t) override
  {
    return 1;
  }
  [[nodiscard]] HResult setRelative(const SCPMMS::ScpMemoryTarget&, std::uint32_t, const SCPMMS::IValueConverter*,
                                    std::int32_t, std::int32_t, std::int32_t = 0, std::int32_t = 0) override
  {
    return 1;
  }
  [[nodiscard]] HResult setText(const SCPMMS::ScpMemoryTarget&, std::uint32_t, const SCPMMS::IValueConverter*,
                                std::int32_t, const SCP::ScpUnicodeString&) override
  {
    return 1;
  }
  [[nodiscard]] HResult get(HVariant*, const SCPMMS::ScpMemoryTarget&) override { return 0x80000002u; }
  [[nodiscard]] HResult getNormalized(std::int32_t*, const SCPMMS::ScpMemoryTarget&,
                                      const SCPMMS::IValueConverter*) override
  {
    return 0x80000002u;
  }
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString*, const SCPMMS::ScpMemoryTarget&,
                                const SCPMMS::IValueConverter*) override
  {
    return 0x80000002u;
  }
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo*) override { return 0x80000002u; }

  // The input port of a location, or false when it has no x index.
  [[nodiscard]] static bool portOf(const SCPMMS::ScpMemoryTarget& target, std::uint32_t* port);
};

constexpr std::int32_t HEADAMP_GAIN_MIN = -6;
constexpr std::int32_t HEADAMP_GAIN_MAX = 66;

class ZorvanAdaptor_IO_InCh_48VOnCache : public ZorvanRemoteSCP_MMSAdaptor {
public:
  explicit ZorvanAdaptor_IO_InCh_48VOnCache(std::uint8_t unit = 0) : m_Unit(unit) {}
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t, const SCPMMS::IValueConverter*,
                            std::int32_t, const HVariant& value) override;

private:
  std::uint8_t m_Unit;
};

class ZorvanAdaptor_IO_InCh_HAGainCache : public ZorvanRemoteSCP_MMSAdaptor {
public:
  explicit ZorvanAdaptor_IO_InCh_HAGainCache(std::uint8_t unit = 0) : m_Unit(unit) {}
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t, const SCPMMS::IValueConverter*,
                            std::int32_t, const HVariant& value) override;

private:
  std::uint8_t m_Unit;
};

// Memory side: writes the cache and, with the marking switch on, marks the
// console channels that the port feeds.
class ZorvanAdaptor_IO_InCh_48VOnMMS : public ZorvanRemoteSCP_MMSAdaptor {
public:
  ZorvanAdaptor_IO_InCh_48VOnMMS(std::uint8_t unit = 255, bool marking = false) : m_Unit(unit), m_Marking(marking) {}
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t, const SCPMMS::IValueConverter*,
                            std::int32_t, const HVariant& value) override;
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override;

private:
  std::uint8_t m_Unit;
  bool m_Marking;
};

class ZorvanAdaptor_IO_InCh_HAGainMMS : public ZorvanRemoteSCP_MMSAdaptor {
public:
  ZorvanAdaptor_IO_InCh_HAGainMMS(std::uint8_t unit = 255, bool marking = false) : m_Unit(unit), m_Marking(marking) {}
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t, const SCPMMS::IValueConverter*,
                            std::int32_t, const HVariant& value) override;
  // The value divided by the parameter's scaling (when not 0).
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override;

protected:
  // The scaling of the parameter; the memory facade offers no attribute
  // query yet, so 0 (no division).
  [[nodiscard]] virtual std::int32_t parameterScaling(const SCPMMS::ScpMemoryTarget&) const { return 0; }

private:
  std::uint8_t m_Unit;
  bool m_Marking;
};

// The per-unit adaptor objects (24 each).
[[nodiscard]] ZorvanAdaptor_IO_InCh_48VOnCache& remote48VOnCache(std::uint32_t unit);
[[nodiscard]] ZorvanAdaptor_IO_InCh_HAGainCache& remoteHAGainCache(std::uint32_t unit);

// Maps a console input channel to the input port of the unit feeding it.
// The kind argument of the converter operations is the unit index.
class ZorvanHACtrl_SCPSubAddressConverter : public SCPMMS::ISubAddressConverter {
public:
  void attachTable(HeadAmpControlTable* table) { m_pTable = table; }
  [[nodiscard]] bool accepts(std::int32_t x, std::int32_t y, int unit) const override;
  [[nodiscard]] HResult toMMS(std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y,
                              int unit) const override;
  // 0x80000000 (outputs untouched) for a channel of 64 or more or in 40 to
  // 61, no table or no cache; 0x80000000 (x 64, y 0) when the entry names
  // another unit or no port.
  [[nodiscard]] HResult toSCP(std::int32_t* outX, std::int32_t* outY, std::int32_t channel, std::int32_t y,
                              int unit) const override;

private:
  HeadAmpControlTable* m_pTable = nullptr;
};

[[nodiscard]] ZorvanHACtrl_SCPSubAddressConverter& remoteHeadAmpConverter(std::uint32_t unit);

}  // namespace ZORVAN
