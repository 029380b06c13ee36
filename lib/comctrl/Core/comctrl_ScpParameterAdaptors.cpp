/*
 * Moves parameter values between a client and the memory behind a target's facade, as raw
 * variants, normalized integers or text, and holds the table that ties parameter names to memory
 * paths. The base adaptor funnels its writes through writeValueResult() and its reads through
 * get(); an optional expression converts on the way in and out. The derived adaptors replace
 * single steps of this, for colours, icons, roles and mix counts, and otherwise fall back on the
 * base. Failures have the high bit set, and a result of 1 means that the value was stored but
 * changed. The adaptors in the table are shared statics, so they must not keep the state of one
 * parameter.
 */
#include "comctrl_ScpParameterAdaptors.h"

#include <cstring>
#include <string>

namespace SCPMMS {

// Flattens a successful write to 0, so the caller can't learn that the value was adjusted. Use
// writeValueResult() where that matters.
HResult ParameterAdaptor::writeValue(const ScpMemoryTarget& target, std::uint32_t clientId, const HVariant& value)
{
  // The two functions take value and client id in opposite order, hence the swap here.
  return hlib_failed(writeValueResult(target, clientId, value)) ? 0x80000000u : 0;
}

// The one place that writes to the facade. Success returns the facade's result unflattened,
// because set(), setNormalized(), setRelative() and setText() look for SCP_WRITE_ADJUSTED_BIT in
// it. A target without facade or root fails before anything is written.
HResult ParameterAdaptor::writeValueResult(const ScpMemoryTarget& target, std::uint32_t clientId,
                                           const HVariant& value)
{
  if (target.facade == nullptr || target.root == nullptr) return 0x80000000u;
  // The origin holds just the low 8 bits of the client id, so ids that differ by 256 look the same
  // to the facade: 257 is passed on as 1.
  const ComControl::MmsWriteOrigin origin{1, static_cast<std::uint8_t>(clientId), 0, 1};
  const HResult r = target.facade->setValue(target.root, target.address, value, origin);
  return hlib_failed(r) ? 0x80000000u : r;
}

// Accepts string variants alone. A number fails here, so callers that want digits must render them
// first, as getText() does.
HResult ParameterAdaptor::putText(SCP::ScpUnicodeString* out, const HVariant& value)
{
  if (out == nullptr || value.getType() != HVariant::String || value.toString() == nullptr) return 0x80000000u;
  // Cut at the string's capacity without a failure.
  (void)out->assign(value.toString());
  // A cut text still counts as success, so the caller can't tell it from a complete one.
  return 0;
}

namespace {

// Maps a successful write result to the adaptors' answer: 1 if the adjusted bit is set, 0 if not.
// Test for failure first, since a failed code without that bit would come out as 0.
HResult scpAdaptorModified(HResult write) { return (write & SCP_WRITE_ADJUSTED_BIT) != 0 ? 1 : 0; }

// Refuses a rendering longer than SCP_ADAPTOR_TEXT_MAX instead of cutting it; a text of exactly
// that length passes. Both refusals give 0x80000004, the code set() uses for a value that can't be
// converted.
HResult scpAdaptorTextValue(const std::string& text, HVariant* out)
{
  if (text.size() > SCP_ADAPTOR_TEXT_MAX) return 0x80000004u;
  return hlib_failed(out->setString(text.c_str(), static_cast<int>(SCP_ADAPTOR_TEXT_MAX))) ? 0x80000004u : 0;
}

}  // namespace

// Writes a variant after the expression has had its say. Without an expression the value goes out
// as it came. Conversion failures give 0x80000004, while a missing target or a failed write gives
// 0x80000000, so the caller can tell a bad value from a bad destination.
HResult ParameterAdaptor::set(const ScpMemoryTarget& target, std::uint32_t clientId, const IValueConverter* expression,
                              std::int32_t, const HVariant& value)
{
  if (target.facade == nullptr || target.root == nullptr) return 0x80000000u;
  HVariant written;
  if (expression == nullptr) {
    written = value;
  } else if (value.getType() == HVariant::String) {
    // A text value is written as the expression renders it.
    std::string text;
    if (hlib_failed(expression->toText(value, &text)) || hlib_failed(scpAdaptorTextValue(text, &written))) {
      return 0x80000004u;
    }
  } else if (hlib_failed(expression->adjustValue(value, &written))) {
    return 0x80000004u;
  }
  const HResult r = writeValueResult(target, clientId, written);
  if (hlib_failed(r)) return 0x80000000u;
  // There are two sources of a 1: the facade adjusted the value, or the expression did so before
  // the write. If a request for 37 is adjusted to 40 and 40 is stored unchanged, the answer is
  // still 1.
  return (scpAdaptorModified(r) != 0 || !written.isEqual(value)) ? 1 : 0;
}

// Takes the value in the normalized scale of the expression, or as a plain Int32 without one. A 1
// comes from the facade's adjusted bit alone; a change made by fromNormalized() isn't reported.
// The target needs no check here because writeValueResult() makes it.
HResult ParameterAdaptor::setNormalized(const ScpMemoryTarget& target, std::uint32_t clientId,
                                        const IValueConverter* expression, std::int32_t, std::int32_t value)
{
  HVariant v;
  if (expression != nullptr) {
    if (hlib_failed(expression->fromNormalized(value, &v))) return 0x80000000u;
  } else {
    (void)v.setInt32(value);
  }
  const HResult r = writeValueResult(target, clientId, v);
  return hlib_failed(r) ? 0x80000000u : scpAdaptorModified(r);
}

// Reads the current value, steps it and writes it back. Read and write are two separate facade
// calls, so a change made by someone else in between is overwritten.
HResult ParameterAdaptor::setRelative(const ScpMemoryTarget& target, std::uint32_t clientId,
                                      const IValueConverter* expression, std::int32_t extra, std::int32_t delta,
                                      std::int32_t mode, std::int32_t speed)
{
  // The unsigned cast catches negative modes with the same comparison: -1 becomes 4294967295 and
  // fails, which leaves 0, 1 and 2.
  if (static_cast<std::uint32_t>(mode) >= 3) return 0x80000000u;
  if (target.facade == nullptr || target.root == nullptr) return 0x80000000u;
  // With an expression the step is taken on the stored value itself, and delta, speed and mode are
  // all left to stepValue().
  if (expression != nullptr) {
    HVariant current;
    if (hlib_failed(get(&current, target))) return 0x80000000u;
    HVariant next;
    if (hlib_failed(expression->stepValue(current, delta, speed, mode, &next))) return 0x80000000u;
    const HResult r = writeValueResult(target, clientId, next);
    return hlib_failed(r) ? 0x80000000u : scpAdaptorModified(r);
  }
  // Without an expression the step is plain addition, and speed and mode have no effect. The
  // stored value must be an Int32 or UInt32, or getNormalized() fails.
  std::int32_t current = 0;
  if (hlib_failed(getNormalized(&current, target, expression))) return 0x80000000u;
  // The sum is formed in 64 bits because signed 32-bit overflow is undefined, then held at the
  // range ends: 2147483647 plus 1 stays 2147483647 instead of wrapping to a negative value.
  const std::int64_t next = std::int64_t{current} + delta;
  const std::int32_t bounded = next > INT32_MAX ? INT32_MAX : next < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(next);
  return setNormalized(target, clientId, expression, extra, bounded);
}

// Turns a client's text into the stored value. Without an expression the bytes are stored as a
// string. With one, a string result is stored as parsed, while any other type takes a second round
// through the expression's own rendering.
HResult ParameterAdaptor::setText(const ScpMemoryTarget& target, std::uint32_t clientId,
                                  const IValueConverter* expression, std::int32_t, const SCP::ScpUnicodeString& text)
{
  if (target.facade == nullptr || target.root == nullptr) return 0x80000000u;
  const std::string bytes = text.toBytes(' ');
  // The text must be shorter than SCP_ADAPTOR_TEXT_MAX; one of exactly that length is refused
  // here, before the expression sees it.
  if (bytes.size() >= SCP_ADAPTOR_TEXT_MAX) return 0x80000000u;
  HVariant v;
  if (expression != nullptr) {
    if (hlib_failed(expression->fromText(bytes, &v))) return 0x80000004u;
    // The second round makes the stored number agree with what a later getText() shows. With an
    // expression that renders one decimal, an input of 12.34 is shown as 12.3, and it is the value
    // parsed from 12.3 that gets stored.
    if (v.getType() != HVariant::String) {
      // A number is stored as its own rendering reads back: render it and
      // parse the rendering again.
      std::string shown;
      HVariant again;
      if (hlib_failed(expression->toText(v, &shown)) || shown.size() > SCP_ADAPTOR_TEXT_MAX ||
          hlib_failed(expression->fromText(shown, &again))) {
        return 0x80000004u;
      }
      v = again;
    }
  } else if (hlib_failed(v.setString(bytes.c_str(), static_cast<int>(bytes.size())))) {
    return 0x80000000u;
  }
  const HResult r = writeValueResult(target, clientId, v);
  return hlib_failed(r) ? 0x80000000u : scpAdaptorModified(r);
}

// Reads the stored variant without any conversion; the other base readers build on it. Details of
// a facade failure are reduced to 0x80000000.
HResult ParameterAdaptor::get(HVariant* out, const ScpMemoryTarget& target)
{
  if (out == nullptr || target.facade == nullptr || target.root == nullptr) return 0x80000000u;
  return hlib_failed(target.facade->getValue(target.root, target.address, out, nullptr)) ? 0x80000000u : 0;
}

// Without an expression there is no scale to apply, so integers are returned as they are and other
// types fail rather than being rounded or parsed.
HResult ParameterAdaptor::getNormalized(std::int32_t* out, const ScpMemoryTarget& target,
                                        const IValueConverter* expression)
{
  if (out == nullptr) return 0x80000000u;
  HVariant v;
  if (hlib_failed(get(&v, target))) return 0x80000000u;
  if (expression != nullptr) return hlib_failed(expression->toNormalized(v, out)) ? 0x80000000u : 0;
  if (v.getType() != HVariant::Int32 && v.getType() != HVariant::UInt32) return 0x80000000u;
  *out = v.toInt();
  return 0;
}

// Picks a rendering in a fixed order: empty string, expression, decimal digits for integers, then
// the string itself. Other types without an expression fail in putText(). The read comes first, so
// a null output is refused after the facade has been asked.
HResult ParameterAdaptor::getText(SCP::ScpUnicodeString* out, const ScpMemoryTarget& target,
                                  const IValueConverter* expression)
{
  HVariant v;
  if (hlib_failed(get(&v, target))) return 0x80000000u;
  if (v.getType() == HVariant::String && v.toString() != nullptr && v.toString()[0] == '\0') {
    // An empty text reads as an empty text; the expression is not asked.
    if (out == nullptr) return 0x80000000u;
    out->clear();
    return 0;
  }
  if (expression != nullptr) {
    std::string text;
    if (hlib_failed(expression->toText(v, &text)) || out == nullptr) return 0x80000000u;
    (void)out->assign(text.c_str());
    return 0;
  }
  if (v.getType() == HVariant::Int32 || v.getType() == HVariant::UInt32) {
    if (out == nullptr) return 0x80000000u;
    // The variant hands out both integer types through toInt(), so the unsigned one is cast back
    // before printing. A bit pattern that reads as -294967296 is then shown as 4000000000.
    const std::string text = v.getType() == HVariant::Int32 ? std::to_string(v.toInt())
                                                             : std::to_string(static_cast<std::uint32_t>(v.toInt()));
    (void)out->assign(text.c_str());
    return 0;
  }
  return putText(out, v);
}

// The base has nothing to correct and leaves the record as the caller filled it. Derived adaptors
// overwrite single members here.
HResult ParameterAdaptor::adjustInfo(SCP::ScpParameterInfo* info) { return info != nullptr ? 0 : 0x80000000u; }

}  // namespace SCPMMS

namespace ZORVAN {

namespace {

constexpr const char* kScpLabelColorOff = "Off";

// Compares the whole text with case, so "off" doesn't match "Off". Variants that aren't strings,
// or hold a null pointer, simply don't match.
bool scpIsText(const HVariant& v, const char* text)
{
  return v.getType() == HVariant::String && v.toString() != nullptr && std::strcmp(v.toString(), text) == 0;
}

HResult scpTextValue(HVariant* out, const char* text)
{
  return hlib_failed(out->setString(text, 64)) ? 0x80000000u : 0;
}

}  // namespace

// Clients name the absence of a colour "Off", but memory holds another text for it, which get()
// translates back. The check comes before the base method because that would pass "Off" to the
// expression or store it literally.
HResult ZorvanSCPParameterAdaptor_LabelColor::set(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                                                  const SCPMMS::IValueConverter* expression, std::int32_t extra,
                                                  const HVariant& value)
{
  if (scpIsText(value, kScpLabelColorOff)) {
    HVariant empty;
    if (hlib_failed(scpTextValue(&empty, ""))) return 0x80000000u;
    // writeValue() reports plain success, so switching the colour off never answers 1, even if the
    // facade flagged an adjustment.
    return writeValue(target, clientId, empty);
  }
  return SCPMMS::ParameterAdaptor::set(target, clientId, expression, extra, value);
}

// The text counterpart of set(), with the same substitution. Keep the two in step, or a colour
// would be stored differently depending on the form in which it arrived.
HResult ZorvanSCPParameterAdaptor_LabelColor::setText(const SCPMMS::ScpMemoryTarget& target, std::uint32_t clientId,
                                                      const SCPMMS::IValueConverter* expression, std::int32_t extra,
                                                      const SCP::ScpUnicodeString& text)
{
  if (text.equals(kScpLabelColorOff, 0)) {
    HVariant empty;
    if (hlib_failed(scpTextValue(&empty, ""))) return 0x80000000u;
    return writeValue(target, clientId, empty);
  }
  return SCPMMS::ParameterAdaptor::setText(target, clientId, expression, extra, text);
}

// Undoes the substitution made by set() and setText(). The base call must come first: it refuses a
// null output, which makes the dereference below valid.
HResult ZorvanSCPParameterAdaptor_LabelColor::get(HVariant* out, const SCPMMS::ScpMemoryTarget& target)
{
  const HResult r = SCPMMS::ParameterAdaptor::get(out, target);
  if (hlib_failed(r)) return r;
  if (scpIsText(*out, "")) return scpTextValue(out, kScpLabelColorOff);
  return 0;
}

// Goes through this class's get(), so the "Off" translation is already done, and the expression is
// ignored. The colour is shown exactly as get() returns it.
HResult ZorvanSCPParameterAdaptor_LabelColor::getText(SCP::ScpUnicodeString* out,
                                                      const SCPMMS::ScpMemoryTarget& target,
                                                      const SCPMMS::IValueConverter*)
{
  HVariant v;
  if (hlib_failed(get(&v, target))) return 0x80000000u;
  return putText(out, v);
}

// Two icon names bypass the expression and are shown as stored. Every other value goes to the base
// method, which reads the target a second time.
HResult ZorvanSCPParameterAdaptor_LabelIcon::getText(SCP::ScpUnicodeString* out, const SCPMMS::ScpMemoryTarget& target,
                                                     const SCPMMS::IValueConverter* expression)
{
  HVariant v;
  if (hlib_failed(get(&v, target))) return 0x80000000u;
  if (scpIsText(v, "Effect") || scpIsText(v, "SubWoofer")) return putText(out, v);
  return SCPMMS::ParameterAdaptor::getText(out, target, expression);
}

// Reads the numeric relation and returns its name as text. A limit of 0 turns the index check off;
// otherwise the address needs at least one index, and the first must be below the limit. With a
// limit of 8, index 7 is read and index 8 gives 0x80000004 without touching the facade.
HResult ZorvanSCPParameterAdaptor_RoleRelation::getLimited(HVariant* out, const SCPMMS::ScpMemoryTarget& target,
                                                           std::uint32_t limit)
{
  if (out == nullptr) return 0x80000000u;
  if (limit != 0 && (target.address.depth == 0 || target.address.indices[0] >= limit)) return 0x80000004u;
  HVariant relation;
  // The qualified call matters: this class's own get() calls getLimited(), so an unqualified one
  // would recurse without end.
  const HResult r = SCPMMS::ParameterAdaptor::get(&relation, target);
  if (hlib_failed(r)) return r;
  if (relation.getType() != HVariant::Int32 && relation.getType() != HVariant::UInt32) return 0x80000000u;
  return scpTextValue(out, scpRoleRelationText(relation.toInt()));
}

// The plain relation passes 0, so an address of any depth goes on to the facade.
HResult ZorvanSCPParameterAdaptor_RoleRelation::get(HVariant* out, const SCPMMS::ScpMemoryTarget& target)
{
  return getLimited(out, target, 0);
}

// A role has no normalized scale, so the answer is a constant 0. The target isn't read, and even a
// null output counts as success.
HResult ZorvanSCPParameterAdaptor_RoleRelation::getNormalized(std::int32_t* out, const SCPMMS::ScpMemoryTarget&,
                                                              const SCPMMS::IValueConverter*)
{
  if (out != nullptr) *out = 0;
  return 0;
}

// Shows the name that get() produced and ignores the expression, since the relation is already
// text at this point.
HResult ZorvanSCPParameterAdaptor_RoleRelation::getText(SCP::ScpUnicodeString* out,
                                                        const SCPMMS::ScpMemoryTarget& target,
                                                        const SCPMMS::IValueConverter*)
{
  HVariant v;
  const HResult r = get(&v, target);
  if (hlib_failed(r)) {
    // The channel adaptors answer with their own code (0x80000004 for a
    // number out of range); the plain relation with a failure.
    return passesGetFailure() ? r : 0x80000000u;
  }
  return putText(out, v);
}

// Describes a role as a binary value from 0 to 255 with the x given by the caller. The name, unit,
// control type, access and extra members keep what the caller put there.
HResult ZorvanSCPParameterAdaptor_RoleRelation::setInfo(SCP::ScpParameterInfo* info, std::int32_t x)
{
  if (info == nullptr) return 0x80000000u;
  info->x = x;
  info->y = 0;
  info->minimum = 0;
  info->maximum = 255;
  info->defaultValue = 0;
  // The lookup result is dropped, so the start value gives the record a defined type should the
  // name not be found.
  int index = 0;
  (void)SCP::scpEnumIndex(SCP::ScpEnum::ValueType, "binary", &index);
  info->valueType = index;
  return 0;
}

// Derives the role from the index alone and never reads the facade: even indices are left, odd
// ones right, so 4 gives StereoL and 5 gives StereoR. Indices 0 to 11 are valid, matching the
// twelve stereo mixes that the table lists as SCP mixes 8 to 19; 12 gives 0x80000004.
HResult ZorvanSCPParameterAdaptor_RoleStMixChannel::get(HVariant* out, const SCPMMS::ScpMemoryTarget& target)
{
  if (out == nullptr) return 0x80000000u;
  if (target.address.depth == 0 || target.address.indices[0] >= 12) return 0x80000004u;
  return scpTextValue(out, target.address.indices[0] % 2 == 0 ? "StereoL" : "StereoR");
}

// The value 20 spans both kinds of mix behind one SCP name: eight mono mixes (0-7) plus twelve
// stereo mixes (8-19). Without it the record would describe whatever the caller filled in. The two
// label adaptors below repeat this and must change with it.
HResult ZorvanSCPParameterAdaptor_MixChannelAttribute::adjustInfo(SCP::ScpParameterInfo* info)
{
  if (info == nullptr) return 0x80000000u;
  info->x = 20;
  return 0;
}

HResult ZorvanSCPParameterAdaptor_MixChannelAttributeLabelColor::adjustInfo(SCP::ScpParameterInfo* info)
{
  if (info == nullptr) return 0x80000000u;
  info->x = 20;
  return 0;
}

HResult ZorvanSCPParameterAdaptor_MixChannelAttributeLabelIcon::adjustInfo(SCP::ScpParameterInfo* info)
{
  if (info == nullptr) return 0x80000000u;
  info->x = 20;
  return 0;
}

// Here the mix is the second index, after the channel, so the 20 goes to y and x keeps the
// caller's value.
HResult ZorvanSCPParameterAdaptor_ToMixAttribute::adjustInfo(SCP::ScpParameterInfo* info)
{
  if (info == nullptr) return 0x80000000u;
  info->y = 20;
  return 0;
}

// Returns the static table, which the caller must not free; the pointer stays valid while the
// program runs. The adaptors, converters and rows are built on the first call, and C++ guarantees
// that this happens once even with concurrent callers. A null count is allowed.
const ScpParameterRow* scpParameterTable(std::uint32_t* count)
{
  // The rows store the addresses of these objects, so they must be static as well; automatic ones
  // would leave dangling pointers after the first call. One object serves many rows.
  static ZorvanSCPParameterAdaptor_LabelColor labelColor;
  static ZorvanSCPParameterAdaptor_LabelIcon labelIcon;
  static ZorvanSCPParameterAdaptor_RoleRelation roleRelation;
  static ZorvanSCPParameterAdaptor_RoleMixChannel roleMix;
  static ZorvanSCPParameterAdaptor_RoleStMixChannel roleStMix;
  static ZorvanSCPParameterAdaptor_RoleMatrixChannel roleMatrix;
  static ZorvanSCPParameterAdaptor_MixChannelAttribute mixAttr;
  static ZorvanSCPParameterAdaptor_MixChannelAttributeLabelColor mixColor;
  static ZorvanSCPParameterAdaptor_MixChannelAttributeLabelIcon mixIcon;
  static ZorvanSCPParameterAdaptor_ToMixAttribute toMix;
  // The argument follows the place of the mix in the address: 0 for rows about a mix itself, such
  // as Mix/Fader/Level, and 1 for sends such as InCh/ToMix/Level, where the channel comes first.
  static ZorvanSCPSubAddressConverter_MixChannel mixByX(0);
  static ZorvanSCPSubAddressConverter_MixChannel mixByY(1);
  static ZorvanSCPSubAddressConverter_MixToMatrix mixToMatrix;

// Joins adjacent literals at compile time, so ZV_SCP("InCh/Role") becomes
// "MIXER:Current/InCh/Role". The argument must therefore be a string literal, not a variable.
#define ZV_SCP(a) "MIXER:Current/" a
// This macro and the next stand for the braced third member of a row. The last two rows spell out
// triples of their own.
#define ZV_V5 {0, 5, 0}
#define ZV_V1 {0, 1, 0}
  // Neither column is a unique key. One memory path can have two SCP names, as with ToSt/Pan and
  // ToStereo/Pan or DCA and DcaCh, and StMix/Signal/PanLink occurs twice with different adaptors.
  // The rows for a mono mix and its stereo counterpart sit next to each other and use the same
  // converter. Mix labels take mixColor and mixIcon instead of labelColor and labelIcon because
  // their adjustInfo() sets the mix count.
  static const ScpParameterRow rows[] = {
      // Input channels.
      {ZV_SCP("InCh/Fader/Level"), "InputChannel/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("InCh/Fader/On"), "InputChannel/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("InCh/Label/Color"), "InputChannel/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("InCh/Label/Icon"), "InputChannel/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("InCh/Label/Category"), "InputChannel/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("InCh/Label/Name"), "InputChannel/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("InCh/Role"), "InputChannel/Signal/Relation", ZV_V5, &roleRelation, nullptr},
      {ZV_SCP("InCh/ToFx/Level"), "InputChannel/ToFX/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("InCh/ToFx/On"), "InputChannel/ToFX/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("InCh/ToFx/PrePost"), "InputChannel/ToFX/Pre", ZV_V1, nullptr, nullptr},
      {ZV_SCP("InCh/ToMix/Level"), "InputChannel/ToMix/Level", ZV_V1, &toMix, &mixByY},
      {"", "InputChannel/ToStMix/Level", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("InCh/ToMix/On"), "InputChannel/ToMix/On", ZV_V1, &toMix, &mixByY},
      {"", "InputChannel/ToStMix/On", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("InCh/ToMix/Pan"), "InputChannel/ToMix/Pan", ZV_V1, &toMix, &mixByY},
      {"", "InputChannel/ToStMix/Pan", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("InCh/ToMix/PrePost"), "InputChannel/ToMix/Pre", ZV_V1, &toMix, &mixByY},
      {"", "InputChannel/ToStMix/Pre", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("InCh/ToMono/Level"), "InputChannel/ToMono/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("InCh/ToMono/On"), "InputChannel/ToMono/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("InCh/ToSt/Pan"), "InputChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      {ZV_SCP("InCh/ToStereo/Pan"), "InputChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      // Stereo input channels.
      {ZV_SCP("StInCh/Fader/Level"), "StInChannel/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("StInCh/Fader/On"), "StInChannel/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("StInCh/Label/Color"), "StInChannel/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("StInCh/Label/Icon"), "StInChannel/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("StInCh/Label/Category"), "StInChannel/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("StInCh/Label/Name"), "StInChannel/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("StInCh/ToFx/Level"), "StInChannel/ToFX/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("StInCh/ToFx/On"), "StInChannel/ToFX/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("StInCh/ToFx/PrePost"), "StInChannel/ToFX/Pre", ZV_V1, nullptr, nullptr},
      {ZV_SCP("StInCh/ToMix/Level"), "StInChannel/ToMix/Level", ZV_V1, &toMix, &mixByY},
      {"", "StInChannel/ToStMix/Level", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("StInCh/ToMix/On"), "StInChannel/ToMix/On", ZV_V1, &toMix, &mixByY},
      {"", "StInChannel/ToStMix/On", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("StInCh/ToMix/Pan"), "StInChannel/ToMix/Pan", ZV_V1, &toMix, &mixByY},
      {"", "StInChannel/ToStMix/Pan", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("StInCh/ToMix/PrePost"), "StInChannel/ToMix/Pre", ZV_V1, &toMix, &mixByY},
      {"", "StInChannel/ToStMix/Pre", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("StInCh/ToMono/Level"), "StInChannel/ToMono/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("StInCh/ToMono/On"), "StInChannel/ToMono/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("StInCh/ToSt/Pan"), "StInChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      {ZV_SCP("StInCh/ToStereo/Pan"), "StInChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      // Effect return channels.
      {ZV_SCP("FxRtnCh/Fader/Level"), "FxRtnChannel/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/Fader/On"), "FxRtnChannel/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/Label/Color"), "FxRtnChannel/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("FxRtnCh/Label/Icon"), "FxRtnChannel/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("FxRtnCh/Label/Name"), "FxRtnChannel/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/ToMix/Level"), "FxRtnChannel/ToMix/Level", ZV_V1, &toMix, &mixByY},
      {"", "FxRtnChannel/ToStMix/Level", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("FxRtnCh/ToMix/On"), "FxRtnChannel/ToMix/On", ZV_V1, &toMix, &mixByY},
      {"", "FxRtnChannel/ToStMix/On", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("FxRtnCh/ToMix/Pan"), "FxRtnChannel/ToMix/Pan", ZV_V1, &toMix, &mixByY},
      {"", "FxRtnChannel/ToStMix/Pan", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("FxRtnCh/ToMix/PrePost"), "FxRtnChannel/ToMix/Pre", ZV_V1, &toMix, &mixByY},
      {"", "FxRtnChannel/ToStMix/Pre", ZV_V1, &toMix, &mixByY},
      {ZV_SCP("FxRtnCh/ToMono/Level"), "FxRtnChannel/ToMono/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/ToMono/On"), "FxRtnChannel/ToMono/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/ToSt/Pan"), "FxRtnChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      {ZV_SCP("FxRtnCh/ToStereo/Pan"), "FxRtnChannel/ToStereo/Pan", ZV_V5, nullptr, nullptr},
      // DCA groups, under both SCP names.
      {ZV_SCP("DCA/Fader/Level"), "DCA/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DCA/Fader/On"), "DCA/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DCA/Label/Color"), "DCA/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("DCA/Label/Icon"), "DCA/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("DCA/Label/Category"), "DCA/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DCA/Label/Name"), "DCA/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DcaCh/Fader/Level"), "DCA/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DcaCh/Fader/On"), "DCA/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DcaCh/Label/Color"), "DCA/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("DcaCh/Label/Icon"), "DCA/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("DcaCh/Label/Category"), "DCA/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("DcaCh/Label/Name"), "DCA/Label/Name", ZV_V5, nullptr, nullptr},
      // Mixes: SCP mixes 0-7 are the mono mixes, 8-19 the stereo mixes.
      {ZV_SCP("Mix/Fader/Level"), "Mix/Fader/Level", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Fader/Level", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/Fader/On"), "Mix/Fader/On", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Fader/On", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/Label/Color"), "Mix/Label/Color", ZV_V5, &mixColor, &mixByX},
      {"", "StMix/Label/Color", ZV_V5, &mixColor, &mixByX},
      {ZV_SCP("Mix/Label/Icon"), "Mix/Label/Icon", ZV_V5, &mixIcon, &mixByX},
      {"", "StMix/Label/Icon", ZV_V5, &mixIcon, &mixByX},
      {ZV_SCP("Mix/Label/Category"), "Mix/Label/Category", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Label/Category", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/Label/Name"), "Mix/Label/Name", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Label/Name", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/ToMtrx/Level"), "Mix/ToMatrix/Level", ZV_V1, &mixAttr, &mixToMatrix},
      {"", "StMix/ToMatrix/Level", ZV_V1, &mixAttr, &mixToMatrix},
      {ZV_SCP("Mix/ToMtrx/On"), "Mix/ToMatrix/On", ZV_V1, &mixAttr, &mixToMatrix},
      {"", "StMix/ToMatrix/On", ZV_V1, &mixAttr, &mixToMatrix},
      {ZV_SCP("Mix/Out/Balance"), "Mix/Output/Balance", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Output/Balance", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/PanLink"), "Mix/Signal/PanLink", ZV_V5, &mixAttr, &mixByX},
      {"", "StMix/Signal/PanLink", ZV_V5, &mixAttr, &mixByX},
      {ZV_SCP("Mix/Role"), "Mix/Signal/Relation", ZV_V5, &roleMix, &mixByX},
      {"", "StMix/Signal/PanLink", ZV_V5, &roleStMix, &mixByX},
      // Matrices.
      {ZV_SCP("Mtrx/Fader/Level"), "Matrix/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mtrx/Fader/On"), "Matrix/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mtrx/Label/Color"), "Matrix/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("Mtrx/Label/Icon"), "Matrix/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("Mtrx/Label/Category"), "Matrix/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mtrx/Label/Name"), "Matrix/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mtrx/Role"), "Matrix/Signal/Relation", ZV_V5, &roleMatrix, nullptr},
      // Stereo master.
      {ZV_SCP("St/Fader/Level"), "Stereo/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("St/Fader/On"), "Stereo/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("St/Label/Color"), "Stereo/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("St/Label/Icon"), "Stereo/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("St/Label/Category"), "Stereo/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("St/Label/Name"), "Stereo/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("St/ToMtrx/Level"), "Stereo/ToMatrix/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("St/ToMtrx/On"), "Stereo/ToMatrix/On", ZV_V1, nullptr, nullptr},
      {ZV_SCP("St/Out/Balance"), "Stereo/Output/Balance", ZV_V5, nullptr, nullptr},
      // Mono master.
      {ZV_SCP("Mono/Fader/Level"), "Mono/Fader/Level", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mono/Fader/On"), "Mono/Fader/On", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mono/Label/Color"), "Mono/Label/Color", ZV_V5, &labelColor, nullptr},
      {ZV_SCP("Mono/Label/Icon"), "Mono/Label/Icon", ZV_V5, &labelIcon, nullptr},
      {ZV_SCP("Mono/Label/Category"), "Mono/Label/Category", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mono/Label/Name"), "Mono/Label/Name", ZV_V5, nullptr, nullptr},
      {ZV_SCP("Mono/ToMtrx/Level"), "Mono/ToMatrix/Level", ZV_V1, nullptr, nullptr},
      {ZV_SCP("Mono/ToMtrx/On"), "Mono/ToMatrix/On", ZV_V1, nullptr, nullptr},
      // Set-up.
      {"MIXER:Setup/Pellin/Password", "CommSession/MobileMix/Password", {5, 5, 3}, nullptr, nullptr},
      {ZV_SCP("MuteMaster/On"), "MuteMaster/On", {0, 5, 3}, nullptr, nullptr},
  };
#undef ZV_V1
#undef ZV_V5
#undef ZV_SCP
  // Taken from the array itself, so added or removed rows need no change here.
  if (count != nullptr) *count = sizeof rows / sizeof rows[0];
  return rows;
}

}  // namespace ZORVAN
