#pragma once

// SCP parameters mapped onto memory parameters: the adaptor interface, the
// generic adaptor (values through an optional value converter, reads and
// writes through the memory facade), the console's own adaptors and the SCP
// parameter table. No SCP connection is opened in this system; the SCP
// engine that would read the table is not part of it.
//
// Set operations answer 0 (written unchanged), 1 (written with an adjusted
// value, or refused and not written: the caller reports the current value
// back), 0x80000004 (the expression refused the value or text) or
// 0x80000000 (a missing argument, a failed read or write).

#include "comctrl_MmsFacade.h"
#include "comctrl_ScpAdaptors.h"
#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

namespace SCPMMS {

// How a parameter's values read as normalized numbers and as texts. Null in
// the adaptor calls: values pass unchanged, an integer is its own
// normalized value and its decimal text.
class IValueConverter {
public:
  virtual ~IValueConverter() = default;
  [[nodiscard]] virtual HResult toNormalized(const HVariant& value, std::int32_t* normalized) const = 0;
  [[nodiscard]] virtual HResult fromNormalized(std::int32_t normalized, HVariant* value) const = 0;
  [[nodiscard]] virtual HResult toText(const HVariant& value, std::string* text) const = 0;
  [[nodiscard]] virtual HResult fromText(const std::string& text, HVariant* value) const = 0;
  // The value a write of requested stores (clipped to the range, rounded
  // to a step). Default: unchanged.
  [[nodiscard]] virtual HResult adjustValue(const HVariant& requested, HVariant* written) const
  {
    if (written == nullptr) return 0x80000000u;
    *written = requested;
    return 0;
  }
  // The value amount steps away from current (mode 0..2 and speed as the
  // panel gives them). Default: amount steps of the normalized value.
  [[nodiscard]] virtual HResult stepValue(const HVariant& current, std::int32_t amount, std::int32_t speed,
                                          std::int32_t mode, HVariant* next) const
  {
    (void)speed;
    (void)mode;
    std::int32_t n = 0;
    if (next == nullptr || hlib_failed(toNormalized(current, &n))) return 0x80000000u;
    const std::int64_t stepped = std::int64_t{n} + amount;
    const std::int32_t bounded = stepped > INT32_MAX   ? INT32_MAX
                                 : stepped < INT32_MIN ? INT32_MIN
                                                       : static_cast<std::int32_t>(stepped);
    return fromNormalized(bounded, next);
  }
};

// Texts an adaptor converts hold at most 32 characters.
constexpr std::size_t SCP_ADAPTOR_TEXT_MAX = 32;
// Bit of a memory write's result that reports a stored value other than the
// one written.
constexpr HResult SCP_WRITE_ADJUSTED_BIT = 0x200;

// Where an adaptor reads and writes: the facade, the memory root and the
// address (node handles, element indices, level count).
struct ScpMemoryTarget {
  ComControl::IMmsFacade* facade = nullptr;
  const char* root = nullptr;
  ComControl::MmsAddress address;
};

class IParameterAdaptor {
public:
  virtual ~IParameterAdaptor() = default;
  [[nodiscard]] virtual HResult set(const ScpMemoryTarget& target, std::uint32_t clientId,
                                    const IValueConverter* expression, std::int32_t extra, const HVariant& value) = 0;
  [[nodiscard]] virtual HResult setNormalized(const ScpMemoryTarget& target, std::uint32_t clientId,
                                              const IValueConverter* expression, std::int32_t extra,
                                              std::int32_t value) = 0;
  // mode 0..2 and speed are handed to the expression's step; mode 3 or
  // more is refused before anything is read.
  [[nodiscard]] virtual HResult setRelative(const ScpMemoryTarget& target, std::uint32_t clientId,
                                            const IValueConverter* expression, std::int32_t extra,
                                            std::int32_t delta, std::int32_t mode = 0,
                                            std::int32_t speed = 0) = 0;
  [[nodiscard]] virtual HResult setText(const ScpMemoryTarget& target, std::uint32_t clientId,
                                        const IValueConverter* expression, std::int32_t extra,
                                        const SCP::ScpUnicodeString& text) = 0;
  [[nodiscard]] virtual HResult get(HVariant* out, const ScpMemoryTarget& target) = 0;
  [[nodiscard]] virtual HResult getNormalized(std::int32_t* out, const ScpMemoryTarget& target,
                                              const IValueConverter* expression) = 0;
  [[nodiscard]] virtual HResult getText(SCP::ScpUnicodeString* out, const ScpMemoryTarget& target,
                                        const IValueConverter* expression) = 0;
  [[nodiscard]] virtual HResult adjustInfo(SCP::ScpParameterInfo* info) = 0;
};

// The generic adaptor: writes carry the client id as writer and the origin
// flag set.
class ParameterAdaptor : public IParameterAdaptor {
public:
  [[nodiscard]] HResult set(const ScpMemoryTarget& target, std::uint32_t clientId, const IValueConverter* expression,
                            std::int32_t extra, const HVariant& value) override;
  [[nodiscard]] HResult setNormalized(const ScpMemoryTarget& target, std::uint32_t clientId,
                                      const IValueConverter* expression, std::int32_t extra,
                                      std::int32_t value) override;
  [[nodiscard]] HResult setRelative(const ScpMemoryTarget& target, std::uint32_t clientId,
                                    const IValueConverter* expression, std::int32_t extra, std::int32_t delta,
                                    std::int32_t mode = 0, std::int32_t speed = 0) override;
  [[nodiscard]] HResult setText(const ScpMemoryTarget& target, std::uint32_t clientId,
                                const IValueConverter* expression, std::int32_t extra,
                                const SCP::ScpUnicodeString& text) override;
  [[nodiscard]] HResult get(HVariant* out, const ScpMemoryTarget& target) override;
  [[nodiscard]] HResult getNormalized(std::int32_t* out, const ScpMemoryTarget& target,
                                      const IValueConverter* expression) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, const ScpMemoryTarget& target,
                                const IValueConverter* expression) override;
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override;

protected:
  // The value written by the client through the facade: 0, or 0x80000000.
  [[nodiscard]] static HResult writeValue(const ScpMemoryTarget& target, std::uint32_t clientId,
                                          const HVariant& value);
  // The same write answering the facade's own non-negative result (bit 9:
  // the memory stored another value), or 0x80000000.
  [[nodiscard]] static HResult writeValueResult(const ScpMemoryTarget& target, std::uint32_t clientId,
                                                const HVariant& value);
  // Puts a text value into out: 0 (also when cut at its capacity),
  // 0x80000000 for a value that is not a text.
  [[nodiscard]] static HResult putText(SCP::ScpUnicodeString* out, const HVariant& value);
};

}  // namespace SCPMMS

namespace ZORVAN {

// Every write refused; reads as the generic adaptor.
class ZorvanSCPParameterAdaptor : public SCPMMS::ParameterAdaptor {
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
};

// "Off" (exactly) stores an empty colour text; an empty colour reads "Off".
class ZorvanSCPParameterAdaptor_LabelColor : public ZorvanSCPParameterAdaptor {
public:
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                            const SCPMMS::IValueConverter* expression, std::int32_t extra,
                            const HVariant& value) override;
  [[nodiscard]] HResult setText(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                                const SCPMMS::IValueConverter* expression, std::int32_t extra,
                                const SCP::ScpUnicodeString& text) override;
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, const SCPMMS::ScpMemoryTarget& target,
                                const SCPMMS::IValueConverter* expression) override;
};

// Writes as the generic adaptor (but not normalized or relative); the icon
// texts "Effect" and "SubWoofer" read unchanged.
class ZorvanSCPParameterAdaptor_LabelIcon : public ZorvanSCPParameterAdaptor {
public:
  [[nodiscard]] HResult set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                            const SCPMMS::IValueConverter* expression, std::int32_t extra,
                            const HVariant& value) override
  {
    return SCPMMS::ParameterAdaptor::set(target, clientId, expression, extra, value);
  }
  [[nodiscard]] HResult setText(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                                const SCPMMS::IValueConverter* expression, std::int32_t extra,
                                const SCP::ScpUnicodeString& text) override
  {
    return SCPMMS::ParameterAdaptor::setText(target, clientId, expression, extra, text);
  }
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, const SCPMMS::ScpMemoryTarget& target,
                                const SCPMMS::IValueConverter* expression) override;
};

// Reads the relation value as "Mono" (0), "StereoL" (128), "StereoR" (1) or
// an empty text; writes refused; normalized 0.
class ZorvanSCPParameterAdaptor_RoleRelation : public ZorvanSCPParameterAdaptor {
public:
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override;
  [[nodiscard]] HResult getNormalized(std::int32_t* out, const SCPMMS::ScpMemoryTarget& target,
                                      const SCPMMS::IValueConverter* expression) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, const SCPMMS::ScpMemoryTarget& target,
                                const SCPMMS::IValueConverter* expression) override;

protected:
  // True where the get text answers with the get's own failure code.
  [[nodiscard]] virtual bool passesGetFailure() const { return false; }
  // The channel number (element index of the first level) must be below
  // limit (0: no limit), else 0x80000004.
  [[nodiscard]] HResult getLimited(HVariant* out, const SCPMMS::ScpMemoryTarget& target, std::uint32_t limit);
  [[nodiscard]] static HResult setInfo(SCP::ScpParameterInfo* info, std::int32_t x);
};

class ZorvanSCPParameterAdaptor_RoleMixChannel : public ZorvanSCPParameterAdaptor_RoleRelation {
protected:
  [[nodiscard]] bool passesGetFailure() const override { return true; }

public:
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override
  {
    return getLimited(out, target, 8);
  }
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override { return setInfo(info, 20); }
};

// Stereo mixes 0-11: "StereoL" for an even number, "StereoR" for an odd one.
class ZorvanSCPParameterAdaptor_RoleStMixChannel : public ZorvanSCPParameterAdaptor_RoleRelation {
protected:
  [[nodiscard]] bool passesGetFailure() const override { return true; }

public:
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override;
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override { return setInfo(info, 20); }
};

class ZorvanSCPParameterAdaptor_RoleMatrixChannel : public ZorvanSCPParameterAdaptor_RoleRelation {
protected:
  [[nodiscard]] bool passesGetFailure() const override { return true; }

public:
  [[nodiscard]] HResult get(HVariant* out, const SCPMMS::ScpMemoryTarget& target) override
  {
    return getLimited(out, target, 4);
  }
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override { return setInfo(info, 4); }
};

class ZorvanSCPParameterAdaptor_MixChannelAttribute : public SCPMMS::ParameterAdaptor {
public:
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override;
};

class ZorvanSCPParameterAdaptor_MixChannelAttributeLabelColor : public ZorvanSCPParameterAdaptor_LabelColor {
public:
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override;
};

class ZorvanSCPParameterAdaptor_MixChannelAttributeLabelIcon : public ZorvanSCPParameterAdaptor_LabelIcon {
public:
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override;
};

class ZorvanSCPParameterAdaptor_ToMixAttribute : public SCPMMS::ParameterAdaptor {
public:
  [[nodiscard]] HResult adjustInfo(SCP::ScpParameterInfo* info) override;
};

// One row of the SCP parameter table. A row with an empty SCP address
// continues the parameter of the row before (the second memory array of a
// parameter that spans two).
struct ScpParameterRow {
  const char* scpAddress;
  const char* memoryPath;  // relative to the channel's field
  std::uint32_t values[3];
  SCPMMS::IParameterAdaptor* adaptor;          // null: the generic adaptor
  SCPMMS::ISubAddressConverter* converter;     // null: none
};
// The 120 rows; count receives their number.
[[nodiscard]] const ScpParameterRow* scpParameterTable(std::uint32_t* count);

}  // namespace ZORVAN
