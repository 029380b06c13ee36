/*
 * Answers parameters whose values are fixed by rule instead of being read from a memory field, and
 * converts mix numbers between one continuous numbering and two separate rows. scpFixedValueTable
 * ties each parameter path to one shared adaptor object, on which reads, writes and info requests
 * are then made. The value and write calls run checkXY first and pass its result on, so a bad
 * coordinate takes precedence over any other answer. Mute master names are the exception to the
 * fixed values: from x = 2 on they are read from and written to a store. The converters expect
 * accepts to have picked the row before toMMS is called with it.
 */
#include "comctrl_ScpAdaptors.h"

#include <cstring>

namespace SCPMMS {

// Reports success with 0 whatever the coordinates are; a null out is allowed and still gives
// success.
HResult IParameterAdaptorException::getNormalized(std::int32_t* out, std::int32_t, std::int32_t)
{
  if (out != nullptr) *out = 0;
  return 0;
}

void IParameterAdaptorException::lastQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c)
{
  if (a != nullptr) *a = 0;
  if (b != nullptr) *b = 0;
  if (c != nullptr) *c = 0;
}

}  // namespace SCPMMS

namespace ZORVAN {

// An unlisted relation gives an empty string, so the result is never null.
const char* scpRoleRelationText(std::int32_t relation)
{
  switch (relation) {
    case 0: return "Mono";
    case 128: return "StereoL";
    case 1: return "StereoR";
    default: return "";
  }
}

// The selector decides which coordinate holds the mix number: x when it is 0, otherwise y. Row 0
// takes mixes 0 to 7 and row 1 takes 8 to 19, so no mix fits both rows.
bool ZorvanSCPSubAddressConverter_MixChannel::accepts(std::int32_t x, std::int32_t y, int row) const
{
  const std::int32_t mix = m_Selector == 0 ? x : y;
  if (row == 0) return mix >= 0 && mix <= 7;
  if (row == 1) return mix >= 8 && mix <= 19;
  return false;
}

// Only the selected coordinate is written; the other output keeps what the caller had in it. The
// range is not checked here, only the row. Mix 10 with row 1 becomes 2, while mix 5 with row 0
// stays 5.
HResult ZorvanSCPSubAddressConverter_MixChannel::toMMS(std::int32_t* outX, std::int32_t* outY, std::int32_t x,
                                                       std::int32_t y, int row) const
{
  if (row != 0 && row != 1) return 0x80000000u;
  std::int32_t* out = m_Selector == 0 ? outX : outY;
  const std::int32_t mix = m_Selector == 0 ? x : y;
  if (out != nullptr) *out = row == 0 ? mix : mix - 8;
  return 0;
}

// The reverse of toMMS, except that both coordinates are written: the unselected one is copied
// through. Index 2 in row 1 becomes mix 10 again.
HResult ZorvanSCPSubAddressConverter_MixChannel::toSCP(std::int32_t* outX, std::int32_t* outY, std::int32_t x,
                                                       std::int32_t y, int row) const
{
  if (row != 0 && row != 1) return 0x80000000u;
  if (m_Selector == 0) {
    if (outY != nullptr) *outY = y;
    if (outX != nullptr) *outX = row == 0 ? x : x + 8;
  } else {
    if (outX != nullptr) *outX = x;
    if (outY != nullptr) *outY = row == 0 ? y : y + 8;
  }
  return 0;
}

// The base class test must be called by its qualified name; a plain accepts would call this method
// again without end.
bool ZorvanSCPSubAddressConverter_MixToMatrix::accepts(std::int32_t x, std::int32_t y, int row) const
{
  return y >= 0 && y < 4 && ZorvanSCPSubAddressConverter_MixChannel::accepts(x, y, row);
}

// ---- fixed-value adaptors --------------------------------------------------------

HResult ZorvanSCPFixedAdaptor::set(std::int32_t x, std::int32_t y, const HVariant&)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : 1;
}

HResult ZorvanSCPFixedAdaptor::setNormalized(std::int32_t x, std::int32_t y, std::int32_t)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : 1;
}

HResult ZorvanSCPFixedAdaptor::setRelative(std::int32_t x, std::int32_t y, std::int32_t)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : 1;
}

HResult ZorvanSCPFixedAdaptor::setText(std::int32_t x, std::int32_t y, const SCP::ScpUnicodeString&)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : 1;
}

HResult ZorvanSCPFixedAdaptor::getText(SCP::ScpUnicodeString* out, std::int32_t x, std::int32_t y)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  if (out == nullptr) return 0x80000000u;
  // The temporary string from textAt lives until the end of the whole expression, so its c_str
  // pointer stays valid while assign reads it.
  return out->assign(textAt(x).c_str()) == 0 ? 0 : 0x80000000u;
}

HResult ZorvanSCPFixedAdaptor::getInfo(SCP::ScpParameterInfo* info, const char* name)
{
  if (info == nullptr || name == nullptr) return 0x80000000u;
  // The name is cut at the record's capacity without a failure.
  std::strncpy(info->name, name, sizeof info->name - 1);
  // strncpy writes no terminator when the name fills all the bytes it may copy, so the last byte
  // is set by hand.
  info->name[sizeof info->name - 1] = '\0';
  info->x = m_Count;
  info->y = 0;
  info->minimum = 0;
  info->maximum = m_Maximum;
  info->defaultValue = 0;
  info->unit = "";
  // Preset because the result of the lookup is ignored and index is stored in the record either
  // way.
  int index = 0;
  (void)SCP::scpEnumIndex(SCP::ScpEnum::ValueType, m_ValueType, &index);
  info->valueType = index;
  info->controlType = 0;  // "any"
  info->access = 1;       // "r"
  info->extra = 1;
  return 0;
}

// Shared by the text adaptors: a null out and a failed setString both end in the same failure
// code.
static HResult scpFixedText(HVariant* out, const char* text)
{
  if (out == nullptr) return 0x80000000u;
  return hlib_failed(out->setString(text, 64)) ? 0x80000000u : 0;
}

HResult ZorvanSCPParameterAdaptorException_BusTypeVari::getValue(HVariant* out, std::int32_t x, std::int32_t y)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : scpFixedText(out, "VARI");
}

HResult ZorvanSCPParameterAdaptorException_CagegoryFxRtnChannel::getValue(HVariant* out, std::int32_t x,
                                                                         std::int32_t y)
{
  const HResult r = checkXY(x, y);
  return r != 0 ? r : scpFixedText(out, "FX RTN");
}

HResult ZorvanSCPParameterAdaptorException_PanModeBalance::getValue(HVariant* out, std::int32_t x, std::int32_t y)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  if (out == nullptr) return 0x80000000u;
  (void)out->setInt32(1);
  return 0;
}

HResult ZorvanSCPParameterAdaptorException_PanModeInputChannel::getValue(HVariant* out, std::int32_t x,
                                                                        std::int32_t y)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  if (out == nullptr) return 0x80000000u;
  (void)out->setInt32(0);
  return 0;
}

HResult ZorvanSCPParameterAdaptorException_PanModeInputChannel::getInfo(SCP::ScpParameterInfo* info,
                                                                       const char* name)
{
  const HResult r = ZorvanSCPFixedAdaptor::getInfo(info, name);
  // Replaces the count set by the base class. This happens only after success, which also proves
  // that info is not null.
  if (r == 0) info->x = m_SmallModel ? 32 : 40;
  return r;
}

HResult ZorvanSCPParameterAdaptorException_RoleStereoChannel::getValue(HVariant* out, std::int32_t x, std::int32_t y)
{
  const HResult r = checkXY(x, y);
  // Even x is the left side and odd x the right: 2 gives StereoL, 3 gives StereoR.
  return r != 0 ? r : scpFixedText(out, x % 2 == 0 ? "StereoL" : "StereoR");
}

// The first two names are constants. The others are asked from the store under the same x, with no
// offset; a missing store or a failed read gives an empty string.
std::string ZorvanSCPParameterAdaptorException_MuteMasterName::textAt(std::int32_t x)
{
  if (x == 0) return "INPUT";
  if (x == 1) return "FX";
  std::string text;
  if (m_pStore == nullptr || hlib_failed(m_pStore->getText(x, &text))) return std::string();
  return text;
}

HResult ZorvanSCPParameterAdaptorException_MuteMasterName::getValue(HVariant* out, std::int32_t x, std::int32_t y)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  // The store is read here directly because textAt returns an empty string on failure, which could
  // not be told from a name that is really empty.
  if (x >= 2) {
    std::string text;
    if (m_pStore == nullptr || hlib_failed(m_pStore->getText(x, &text))) return 0x80000000u;
    return scpFixedText(out, text.c_str());
  }
  return scpFixedText(out, textAt(x).c_str());
}

// Goes through getValue rather than textAt, so that a failed store read reaches the caller as an
// error and not as an empty name.
HResult ZorvanSCPParameterAdaptorException_MuteMasterName::getText(SCP::ScpUnicodeString* out, std::int32_t x,
                                                                  std::int32_t y)
{
  HVariant value;
  const HResult r = getValue(&value, x, y);
  if (hlib_failed(r)) return r;
  if (out == nullptr) return 0x80000000u;
  return out->assign(value.toString() != nullptr ? value.toString() : "") == 0 ? 0 : 0x80000000u;
}

HResult ZorvanSCPParameterAdaptorException_MuteMasterName::set(std::int32_t x, std::int32_t y, const HVariant& value)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  // The two constant names refuse writes with an error, unlike the fixed adaptors, which answer 1.
  if (x < 2) return 0x80000002u;
  if (m_pStore == nullptr || value.toString() == nullptr) return 0x80000000u;
  std::string text(value.toString());
  // Longer names are cut without an error: "VOCALS 12" is stored as "VOCALS 1".
  if (text.size() > 8) text.resize(8);
  return hlib_failed(m_pStore->setText(x, text)) ? 0x80000000u : 0;
}

HResult ZorvanSCPParameterAdaptorException_MuteMasterName::setText(std::int32_t x, std::int32_t y,
                                                                  const SCP::ScpUnicodeString& text)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  if (x < 2) return 0x80000002u;
  if (m_pStore == nullptr) return 0x80000000u;
  std::string bytes = text.toBytes(' ');
  // The limit is applied after the conversion, so it counts bytes and not characters of the
  // incoming text.
  if (bytes.size() > 8) bytes.resize(8);
  return hlib_failed(m_pStore->setText(x, bytes)) ? 0x80000000u : 0;
}

// A name has no numeric form, so this never succeeds; the code returned tells a constant name (x
// below 2) from a writable one.
HResult ZorvanSCPParameterAdaptorException_MuteMasterName::setNormalized(std::int32_t x, std::int32_t y, std::int32_t)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  return x < 2 ? 0x80000002u : 0x80000004u;
}

HResult ZorvanSCPParameterAdaptorException_MuteMasterName::setRelative(std::int32_t x, std::int32_t y, std::int32_t)
{
  const HResult r = checkXY(x, y);
  if (r != 0) return r;
  return x < 2 ? 0x80000002u : 0x80000004u;
}

// The adaptors are function statics, built on the first call and kept until the program ends.
// Callers share them and must not delete them, and state changed in one is seen by every caller.
const ScpFixedValueRow* scpFixedValueTable(std::uint32_t* count)
{
  static ZorvanSCPParameterAdaptorException_BusTypeVari busType;
  static ZorvanSCPParameterAdaptorException_PanModeInputChannel panInput;
  static ZorvanSCPParameterAdaptorException_PanModeBalance panStIn(4), panFxRtn(4), panMix(20), panSt(2);
  static ZorvanSCPParameterAdaptorException_RoleStereoChannel roleStIn(4), roleFxRtn(4), roleSt(2);
  static ZorvanSCPParameterAdaptorException_CagegoryFxRtnChannel category;
  static ZorvanSCPParameterAdaptorException_MuteMasterName muteName;
  static const ScpFixedValueRow rows[] = {
      {"MIXER:Current/Mix/BusType", &busType},
      {"MIXER:Current/InCh/PanMode", &panInput},
      {"MIXER:Current/StInCh/PanMode", &panStIn},
      {"MIXER:Current/FxRtnCh/PanMode", &panFxRtn},
      {"MIXER:Current/Mix/PanMode", &panMix},
      {"MIXER:Current/St/PanMode", &panSt},
      {"MIXER:Current/StInCh/Role", &roleStIn},
      {"MIXER:Current/FxRtnCh/Role", &roleFxRtn},
      {"MIXER:Current/St/Role", &roleSt},
      {"MIXER:Current/FxRtnCh/Label/Category", &category},
      {"MIXER:Current/MuteMaster/Label/Name", &muteName},
  };
  // The table has no end marker, so a caller needs this count, 11 for the rows above, to know
  // where to stop.
  if (count != nullptr) *count = sizeof rows / sizeof rows[0];
  return rows;
}

}  // namespace ZORVAN
