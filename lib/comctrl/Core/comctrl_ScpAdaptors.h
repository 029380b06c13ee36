#pragma once

// Console-specific pieces of the SCP parameter mapping: the sub-address
// converters for SCP arrays that span two memory arrays (mono and stereo
// mixes), the fixed-value adaptors for SCP parameters without a memory
// parameter, the role texts of the relation values, and the table of
// fixed-value parameters. No SCP connection is opened in this system; the
// SCP engine that would read these is not part of it.

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>
#include <string>

namespace SCPMMS {

class ISubAddressConverter {
public:
  virtual ~ISubAddressConverter() = default;
  // Row 0 the mono mixes (SCP mix numbers 0-7), row 1 the stereo mixes (8-19).
  [[nodiscard]] virtual bool accepts(std::int32_t x, std::int32_t y, int row) const = 0;
  [[nodiscard]] virtual HResult toMMS(std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y,
                                      int row) const = 0;
  [[nodiscard]] virtual HResult toSCP(std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y,
                                      int row) const = 0;
};

// Fixed-value parameters: writes refused (1) unless said otherwise; y must
// be 0 and x inside the adaptor's range (else 0x80000004).
class IParameterAdaptorException {
public:
  virtual ~IParameterAdaptorException() = default;
  [[nodiscard]] virtual HResult set(std::int32_t x, std::int32_t y, const HVariant& value) = 0;
  [[nodiscard]] virtual HResult setNormalized(std::int32_t x, std::int32_t y, std::int32_t value) = 0;
  [[nodiscard]] virtual HResult setRelative(std::int32_t x, std::int32_t y, std::int32_t delta) = 0;
  [[nodiscard]] virtual HResult setText(std::int32_t x, std::int32_t y, const SCP::ScpUnicodeString& text) = 0;
  [[nodiscard]] virtual HResult fifth() { return 0x80000002u; }
  [[nodiscard]] virtual HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) = 0;
  [[nodiscard]] virtual HResult getNormalized(std::int32_t* out, std::int32_t x, std::int32_t y);
  [[nodiscard]] virtual HResult getText(SCP::ScpUnicodeString* out, std::int32_t x, std::int32_t y) = 0;
  [[nodiscard]] virtual HResult getInfo(SCP::ScpParameterInfo* info, const char* name) = 0;
  virtual void lastQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c);
};

}  // namespace SCPMMS

namespace ZORVAN {

// The text of a relation value: 0 "Mono", 128 "StereoL", 1 "StereoR", any
// other an empty text.
[[nodiscard]] const char* scpRoleRelationText(std::int32_t relation);

class ZorvanSCPSubAddressConverter_MixChannel : public SCPMMS::ISubAddressConverter {
public:
  // selector 0: the mix number is x; 1: it is y.
  explicit ZorvanSCPSubAddressConverter_MixChannel(int selector) : m_Selector(selector) {}
  [[nodiscard]] bool accepts(std::int32_t x, std::int32_t y, int row) const override;
  [[nodiscard]] HResult toMMS(std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y,
                              int row) const override;
  [[nodiscard]] HResult toSCP(std::int32_t* outX, std::int32_t* outY, std::int32_t x, std::int32_t y,
                              int row) const override;

private:
  int m_Selector;
};

class ZorvanSCPSubAddressConverter_MixToMatrix : public ZorvanSCPSubAddressConverter_MixChannel {
public:
  ZorvanSCPSubAddressConverter_MixToMatrix() : ZorvanSCPSubAddressConverter_MixChannel(0) {}
  [[nodiscard]] bool accepts(std::int32_t x, std::int32_t y, int row) const override;
};

// Base of the fixed-value adaptors: x range 0..count-1, writes refused.
class ZorvanSCPFixedAdaptor : public SCPMMS::IParameterAdaptorException {
public:
  ZorvanSCPFixedAdaptor(std::int32_t count, std::int32_t maximum, const char* valueType)
      : m_Count(count), m_Maximum(maximum), m_ValueType(valueType) {}
  [[nodiscard]] HResult set(std::int32_t x, std::int32_t y, const HVariant& value) override;
  [[nodiscard]] HResult setNormalized(std::int32_t x, std::int32_t y, std::int32_t value) override;
  [[nodiscard]] HResult setRelative(std::int32_t x, std::int32_t y, std::int32_t delta) override;
  [[nodiscard]] HResult setText(std::int32_t x, std::int32_t y, const SCP::ScpUnicodeString& text) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getInfo(SCP::ScpParameterInfo* info, const char* name) override;

protected:
  [[nodiscard]] HResult checkXY(std::int32_t x, std::int32_t y) const
  {
    return (y != 0 || x < 0 || x >= m_Count) ? 0x80000004u : 0;
  }
  // The text of element x (called with a checked x).
  [[nodiscard]] virtual std::string textAt(std::int32_t x) = 0;
  std::int32_t m_Count;
  std::int32_t m_Maximum;
  const char* m_ValueType;
};

class ZorvanSCPParameterAdaptorException_BusTypeVari : public ZorvanSCPFixedAdaptor {
public:
  ZorvanSCPParameterAdaptorException_BusTypeVari() : ZorvanSCPFixedAdaptor(20, 4, "binary") {}
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;

protected:
  std::string textAt(std::int32_t) override { return "VARI"; }
};

class ZorvanSCPParameterAdaptorException_CagegoryFxRtnChannel : public ZorvanSCPFixedAdaptor {
public:
  ZorvanSCPParameterAdaptorException_CagegoryFxRtnChannel() : ZorvanSCPFixedAdaptor(4, 6, "binary") {}
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;

protected:
  std::string textAt(std::int32_t) override { return "FX RTN"; }
};

class ZorvanSCPParameterAdaptorException_PanModeBalance : public ZorvanSCPFixedAdaptor {
public:
  explicit ZorvanSCPParameterAdaptorException_PanModeBalance(std::int32_t count)
      : ZorvanSCPFixedAdaptor(count, 1, "integer") {}
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;

protected:
  std::string textAt(std::int32_t) override { return "Balance"; }
};

class ZorvanSCPParameterAdaptorException_PanModeInputChannel : public ZorvanSCPFixedAdaptor {
public:
  // smallModel: the current model is QZ2 or QZ-RACK (32 input channels).
  explicit ZorvanSCPParameterAdaptorException_PanModeInputChannel(bool smallModel = false)
      : ZorvanSCPFixedAdaptor(40, 1, "integer"), m_SmallModel(smallModel) {}
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getInfo(SCP::ScpParameterInfo* info, const char* name) override;

protected:
  std::string textAt(std::int32_t) override { return "Pan"; }

private:
  bool m_SmallModel;
};

class ZorvanSCPParameterAdaptorException_RoleStereoChannel : public ZorvanSCPFixedAdaptor {
public:
  explicit ZorvanSCPParameterAdaptorException_RoleStereoChannel(std::int32_t count)
      : ZorvanSCPFixedAdaptor(count, 7, "binary") {}
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;

protected:
  std::string textAt(std::int32_t x) override { return x % 2 == 0 ? "StereoL" : "StereoR"; }
};

// The mute-master names: x 0 "INPUT", x 1 "FX" (fixed), x 2-5 the memory
// parameter "MuteMaster/Name" of the Setup field at element x, reached
// through the store.
class IScpTextStore {
public:
  virtual ~IScpTextStore() = default;
  [[nodiscard]] virtual HResult getText(std::int32_t element, std::string* text) = 0;
  [[nodiscard]] virtual HResult setText(std::int32_t element, const std::string& text) = 0;
};

class ZorvanSCPParameterAdaptorException_MuteMasterName : public ZorvanSCPFixedAdaptor {
public:
  explicit ZorvanSCPParameterAdaptorException_MuteMasterName(IScpTextStore* store = nullptr)
      : ZorvanSCPFixedAdaptor(6, 8, "binary"), m_pStore(store) {}
  [[nodiscard]] HResult set(std::int32_t x, std::int32_t y, const HVariant& value) override;
  [[nodiscard]] HResult setNormalized(std::int32_t x, std::int32_t y, std::int32_t value) override;
  [[nodiscard]] HResult setRelative(std::int32_t x, std::int32_t y, std::int32_t delta) override;
  [[nodiscard]] HResult setText(std::int32_t x, std::int32_t y, const SCP::ScpUnicodeString& text) override;
  [[nodiscard]] HResult getValue(HVariant* out, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] HResult getText(SCP::ScpUnicodeString* out, std::int32_t x, std::int32_t y) override;

protected:
  std::string textAt(std::int32_t x) override;

private:
  IScpTextStore* m_pStore;
};

struct ScpFixedValueRow {
  const char* scpAddress;
  SCPMMS::IParameterAdaptorException* adaptor;
};
// The eleven fixed-value parameters; count receives 11.
[[nodiscard]] const ScpFixedValueRow* scpFixedValueTable(std::uint32_t* count);

}  // namespace ZORVAN
