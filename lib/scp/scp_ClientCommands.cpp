/*
 * Carries replies and notifications of each keyword into the device, session, parameter and meter
 * providers of the client context. Constructors register the elements in the order of the tokens
 * on a positional line, and the dispatcher fills them before a handler runs. A handler checks its
 * provider, brings words to lower case where needed, looks up a handle for an address, passes the
 * values on and ends in trace. SET and MTR bring their own dispatch because an optional text and a
 * variable run of meter values do not fit the common one. A missing provider answers SCP_E_BASE
 * without a trace.
 */
#include "scp_ClientCommands.h"

#include "scp_Text.h"

#include <cstring>

namespace SCP {

namespace {

// Used for what the request sends and the unit repeats: since the Reply role is included, a reply
// lacking the echo is incomplete.
constexpr std::uint32_t kReq = SCP_ROLE_REQUEST | SCP_ROLE_REPLY | SCP_ROLE_RESPONSE;  // 0x38
// Used for what only the unit supplies; such elements never enter a request line.
constexpr std::uint32_t kRep = SCP_ROLE_REPLY | SCP_ROLE_RESPONSE;                     // 0x30

// Changes A to Z only and leaves other characters as they are. The copy gets the capacity of the
// source, so the appends have room.
ScpUnicodeString scpClientLower(const ScpUnicodeString& text)
{
  ScpUnicodeString lower(text.capacity());
  for (std::uint32_t i = 0; i < text.size(); ++i) {
    ScpChar c = text.at(i);
    if (c >= 'A' && c <= 'Z') c += 32;
    (void)lower.append(c);
  }
  return lower;
}

// A word of a fixed list, compared exactly after conversion to 7-bit text
// of at most 32 characters; 0 when not listed.
int scpClientEnum(ScpEnum which, const ScpUnicodeString& word)
{
  // Room for 32 characters and the terminator.
  char bytes[33];
  scpToBytes(word, bytes, sizeof bytes);
  int index = 0;
  return hlib_failed(scpEnumIndex(which, bytes, &index)) ? 0 : index;
}

// A character that is no hex digit counts as 0 instead of failing the line. For example 'b' gives
// 11.
int scpClientHexDigit(ScpChar c)
{
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return 0;
}

// A setting number: at most 14 characters, one leading quote skipped.
HResult scpClientSetting(ScpSessionData& s, ScpElementAlNum* tagElement, ScpElementAlNum* dataElement)
{
  // Lower-cased in place, so the literals below match any letter case and the trace shows the
  // lowered words.
  tagElement->toLower();
  dataElement->toLower();
  // Both references look into the elements, so word has to be read before the set call further
  // down replaces its text.
  const ScpUnicodeString& tag = tagElement->text();
  const ScpUnicodeString& word = dataElement->text();
  if (tag.equals("format")) {
    if (word.equals("raw")) return s.setFormat(0);
    if (word.equals("json")) return s.setFormat(1);
    return SCP_E_RANGE;
  }
  if (tag.equals("encoding")) {
    if (word.equals("ascii")) return s.setEncoding(0);
    if (word.equals("utf8")) return s.setEncoding(1);
    return SCP_E_RANGE;
  }
  if (tag.equals("valuetype")) {
    if (word.equals("raw")) return s.setValueType(0);
    if (word.equals("normalized")) return s.setValueType(1);
    return SCP_E_RANGE;
  }
  const bool resolution = tag.equals("resolution");
  if (resolution || tag.equals("keepalive")) {
    const std::int32_t n = scpSettingNumber(word);
    // Tested while still signed, so a negative number cannot become a huge unsigned one. A
    // keep-alive is then handed on as half its value, rounded down: 5001 becomes 2500.
    if (n < (resolution ? 100 : 1000)) return SCP_E_RANGE;
    // The setter's refusal (a keep-alive below 2000 ms) is the answer.
    const HResult r = resolution ? s.setResolution(static_cast<std::uint32_t>(n))
                                 : s.setKeepAlive(static_cast<std::uint32_t>(n) / 2u);
    if (hlib_failed(r)) return r;
    // Puts the number back in plain decimal for the trace, with the keep-alive as received, not
    // halved. It happens only once the session has accepted the value.
    dataElement->set(scpDecimal(n));
    return SCP_OK;
  }
  return SCP_E_RANGE;
}

}  // namespace

// ---- device and mode ----------------------------------------------------------

ScpClientCommandDEVINFO::ScpClientCommandDEVINFO(const char* keyword) : ScpClientCommand(keyword)
{
  // The tag is sent and echoed as token 2; the data comes back as token 3.
  add(&m_Tag, kReq);
  add(&m_Data, kRep);
}

// The provider's own codes are not passed on: any failure becomes SCP_E_RANGE and any other code
// SCP_OK.
HResult ScpClientCommandDEVINFO::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Tag.toLower();
  const HResult rc = c.device->onDevInfo(unit, m_Data.text(), m_Tag.text());
  return trace(unit, false, hlib_failed(rc) ? SCP_E_RANGE : SCP_OK);
}

// Same treatment of result codes as DEVINFO, but delivered to onDevStatus.
HResult ScpClientCommandDEVSTATUS::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Tag.toLower();
  const HResult rc = c.device->onDevStatus(unit, m_Data.text(), m_Tag.text());
  return trace(unit, false, hlib_failed(rc) ? SCP_E_RANGE : SCP_OK);
}

ScpClientCommandDEVMODE::ScpClientCommandDEVMODE() : ScpClientCommand("devmode") { add(&m_Mode, kReq); }

HResult ScpClientCommandDEVMODE::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Mode.toLower();
  const HResult rc = c.device->onDevMode(unit, m_Mode.text());
  // Unlike DEVINFO, the provider's failure code is kept; only non-failing codes are levelled to
  // SCP_OK.
  return trace(unit, false, hlib_failed(rc) ? rc : SCP_OK);
}

// A mode notification is refused without telling the device, and the refusal shows as NG in the
// trace.
HResult ScpClientCommandDEVMODE::onNotify(std::int32_t unit, ScpClientContext&)
{
  return trace(unit, true, SCP_E_LINE);
}

ScpClientCommandEVENT::ScpClientCommandEVENT() : ScpClientCommand("event")
{
  add(&m_EventId, kReq);
  add(&m_Data, kReq);
}

HResult ScpClientCommandEVENT::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_EventId.toLower();
  // The lowered text is stored back into the element, so the device and the trace see the same
  // words.
  scpSetString(&m_Data, scpClientLower(m_Data.text()));
  // The device's code is answered as it is, including a non-failing code other than SCP_OK.
  return trace(unit, false, c.device->onEvent(unit, m_EventId.text(), m_Data.text()));
}

ScpClientCommandSCPMODE::ScpClientCommandSCPMODE() : ScpClientCommand("scpmode")
{
  add(&m_Tag, kReq);
  add(&m_Data, kReq);
}

// The local session follows the unit only after the unit has confirmed: an OK line with format and
// json ends in setFormat(1).
HResult ScpClientCommandSCPMODE::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.session == nullptr) return SCP_E_BASE;
  return trace(unit, false, scpClientSetting(*c.session, &m_Tag, &m_Data));
}

// ---- parameters ----------------------------------------------------------------

template <class Index>
HResult ScpClientValueCommand<Index>::resolve(ScpClientContext& c, std::int32_t* handle) const
{
  // This test covers the callers as well: after a non-failing resolve they use c.parameter without
  // checking it.
  if (c.parameter == nullptr) return SCP_E_BASE;
  const HResult found = c.parameter->find(handle, m_Address.text());
  // Whatever the lookup's reason, callers see a single address error.
  if (hlib_failed(found)) return SCP_E_ADDRESS;
  // By now the handle has been looked up, so callers must go by the returned code and not by the
  // handle.
  if (m_X.value() < 0 || m_Y.value() < 0) return SCP_E_RANGE;
  // Keeps the lookup's non-failing code, which SET and SETN merge into their answer.
  return found;
}

// The template body exists only in this source file, so a further index type needs its own
// instantiation here or the link fails.
template class ScpClientValueCommand<ScpElementInteger>;
template class ScpClientValueCommand<ScpElementSubAddress>;

// The value is reply-only because the request merely asks for it.
ScpClientCommandGET::ScpClientCommandGET() : ScpClientValueCommand("get") { add(&m_Param, kRep); }

// Stores the value reported by the unit in the local parameter provider, so the local copy follows
// the remote one.
HResult ScpClientCommandGET::onResponse(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, false, found);
  const HVariant copy = m_Param.value();
  const HResult rc = c.parameter->setValue(unit, handle, m_X.value(), m_Y.value(), copy);
  if (!hlib_failed(rc)) {
    HVariant stored;
    (void)c.parameter->getValue(unit, &stored, handle, m_X.value(), m_Y.value());
  }
  return trace(unit, false, rc);
}

ScpClientCommandGETN::ScpClientCommandGETN() : ScpClientValueCommand("getn") { add(&m_NParam, kRep); }

HResult ScpClientCommandGETN::onResponse(std::int32_t unit, ScpClientContext& c)
{
  // Checked before the lookup because a normalized value has no meaning without the session's
  // resolution.
  if (c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, false, found);
  // Read once, so the write and the read that follows it use the same scale.
  const std::int32_t resolution = c.session->resolution();
  const HResult rc =
      c.parameter->setNormalized(unit, handle, m_X.value(), m_Y.value(), m_NParam.value(), resolution);
  if (!hlib_failed(rc)) {
    std::int32_t stored = 0;
    (void)c.parameter->getNormalized(unit, &stored, resolution, handle, m_X.value(), m_Y.value());
  }
  return trace(unit, false, rc);
}

ScpClientCommandGETT::ScpClientCommandGETT() : ScpClientValueCommand("gett") { add(&m_Text, kRep); }

HResult ScpClientCommandGETT::onResponse(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, false, found);
  // The provider is given a string with the full value capacity, whatever the capacity of the
  // element's own text.
  ScpUnicodeString copy(SCP_VALUE_TEXT_CAPACITY);
  copy.assignFrom(m_Text.text());
  const HResult rc = c.parameter->setText(unit, handle, m_X.value(), m_Y.value(), copy);
  if (!hlib_failed(rc)) {
    ScpUnicodeString stored(SCP_VALUE_TEXT_CAPACITY);
    (void)c.parameter->getText(unit, &stored, handle, m_X.value(), m_Y.value());
  }
  return trace(unit, false, rc);
}

// The optional text comes last, so leaving it out does not shift the position of any other token.
ScpClientCommandSET::ScpClientCommandSET() : ScpClientValueCommand("set")
{
  add(&m_Param, kReq);
  add(&m_Text, kRep);
}

// Follows the base bind step by step except for m_Text; a change to the common rules has to be
// made in both.
HResult ScpClientCommandSET::bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values)
{
  HResult rc = SCP_OK;
  if (keys.count() > 0 && keys.count() != values.count()) rc = SCP_E_LINE;
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    ScpElement* e = m_List.at(i);
    // Done before the role test, so elements that are not bound from a reply are reset too.
    e->clear();
    if (!m_List.testFlags(i, SCP_ROLE_REPLY)) continue;
    if (e == &m_Text) {
      // Optional: a missing token is no error, a present one must parse.
      const bool present = keys.count() > 0 ? scpIndexOf(keys, "text") >= 0 : values.at(i) != nullptr;
      if (present && !bindOne(i, keys, values)) rc = SCP_E_LINE;
      continue;
    }
    if (!bindOne(i, keys, values)) rc = SCP_E_LINE;
  }
  return rc;
}

// Leaves out the same element that bind treats as optional. Without this, dispatch would refuse
// every line that comes without a text.
bool ScpClientCommandSET::isComplete(std::uint32_t mask) const
{
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    if (m_List.at(i) == &m_Text) continue;
    if (m_List.testFlags(i, mask) && !m_List.at(i)->isSet()) return false;
  }
  return true;
}

// Exists because "OK" and "OKm" differ for a set: "OKm" runs onResponse and stores the returned
// value, while "OK" stores nothing and writes no trace.
HResult ScpClientCommandSET::dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                      const ScpUnicodeStringTable& values, ScpClientContext& context)
{
  const HResult rc = bind(keys, values);
  if (hlib_failed(rc) || !isComplete(SCP_ROLE_REPLY)) return SCP_E_LINE;
  switch (scpReplyWord(keys, values)) {
    case 2:
      return onResponse(unit, context);
    case 3:
      return trace(unit, false, SCP_E_RANGE);
    case 4:
      return onNotify(unit, context);
    default:
      // "OK": the unit took the value as sent; the copy already holds it.
      return rc;
  }
}

// Reached through dispatch only for "OKm", so the value in the reply replaces the local one.
HResult ScpClientCommandSET::onResponse(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, false, found);
  const HVariant copy = m_Param.value();
  const HResult rc = c.parameter->setValue(unit, handle, m_X.value(), m_Y.value(), copy);
  if (hlib_failed(rc)) return trace(unit, false, rc);
  HVariant stored;
  (void)c.parameter->getValue(unit, &stored, handle, m_X.value(), m_Y.value());
  // Both codes are non-failing here; merging lets the lookup's code count in the answer as well as
  // the write's.
  return trace(unit, false, mergeResults(rc, found));
}

// Stores a value announced by the unit. The answer is the write's code alone, without the
// lookup's.
HResult ScpClientCommandSET::onNotify(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, true, found);
  const HVariant copy = m_Param.value();
  return trace(unit, true, c.parameter->setValue(unit, handle, m_X.value(), m_Y.value(), copy));
}

ScpClientCommandSETN::ScpClientCommandSETN() : ScpClientValueCommand("setn")
{
  add(&m_Param, kReq);
  add(&m_Text, kRep);
}

HResult ScpClientCommandSETN::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, false, found);
  // At most one axis may be open, so the loops below run over a single row or a single column.
  if (m_X.isAll() && m_Y.isAll()) return trace(unit, false, SCP_E_RANGE);
  ScpParameterInfo info;
  info.unit = nullptr;
  (void)c.parameter->getInfo(&info, handle);
  // Ranges are half open. With x open, info.x = 32 and y = 3 the loops cover x 0 to 31 and y 3 to
  // 3, which is 32 writes; a fixed x of 5 gives 5 to 6, one column.
  const std::int32_t x0 = m_X.isAll() ? 0 : m_X.value();
  const std::int32_t x1 = m_X.isAll() ? info.x : m_X.value() + 1;
  const std::int32_t y0 = m_Y.isAll() ? 0 : m_Y.value();
  const std::int32_t y1 = m_Y.isAll() ? info.y : m_Y.value() + 1;
  // A negative value is written as 0, not refused.
  const std::int32_t value = m_Param.value() < 0 ? 0 : m_Param.value();
  const std::int32_t resolution = c.session->resolution();
  // Remains the answer if the open axis has a size of 0 and no cell is written.
  HResult result = SCP_OK;
  bool anyFailed = false;
  for (std::int32_t y = y0; y < y1; ++y) {
    for (std::int32_t x = x0; x < x1; ++x) {
      const HResult rc = c.parameter->setNormalized(unit, handle, x, y, value, resolution);
      if (hlib_failed(rc)) {
        // A refused write is the answer, whatever the other cells did.
        anyFailed = true;
        result = rc;
        // Leaves the x loop only. With x open that ends the run; with y open each row is one cell,
        // so the remaining rows are still tried and a later refusal replaces the earlier one.
        break;
      }
      // Once a cell has been refused, later successes no longer change the answer.
      if (!anyFailed) result = mergeResults(rc, found);
    }
  }
  return trace(unit, false, result);
}

HResult ScpClientCommandSETN::onNotify(std::int32_t unit, ScpClientContext& c)
{
  if (c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, true, found);
  // Raised to 0 as in onResponse, so both paths store the same value for the same line.
  const std::int32_t value = m_Param.value() < 0 ? 0 : m_Param.value();
  return trace(unit, true,
               c.parameter->setNormalized(unit, handle, m_X.value(), m_Y.value(), value, c.session->resolution()));
}

ScpClientCommandSETR::ScpClientCommandSETR() : ScpClientValueCommand("setr") { add(&m_Param, kReq); }

HResult ScpClientCommandSETR::onNotify(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, true, found);
  // The element holds a plain integer, but setValue takes a variant, so the number is wrapped as a
  // 32-bit integer first.
  HVariant value;
  (void)value.setInt32(m_Param.value());
  return trace(unit, true, c.parameter->setValue(unit, handle, m_X.value(), m_Y.value(), value));
}

ScpClientCommandSETT::ScpClientCommandSETT() : ScpClientValueCommand("sett") { add(&m_Text, kReq); }

HResult ScpClientCommandSETT::onNotify(std::int32_t unit, ScpClientContext& c)
{
  std::int32_t handle = -1;
  const HResult found = resolve(c, &handle);
  if (hlib_failed(found)) return trace(unit, true, found);
  // The text has to be stored before it is read back below, and a refusal returns with the
  // elements as received.
  const HResult rc = c.parameter->setText(unit, handle, m_X.value(), m_Y.value(), m_Text.text());
  if (hlib_failed(rc)) return trace(unit, true, rc);
  ScpUnicodeString address(SCP_ADDRESS_CAPACITY);
  (void)c.parameter->addressText(&address, handle);
  // Address and text are replaced by the provider's own forms, so the trace shows what is now
  // stored and not what was sent.
  m_Address.set(address);
  ScpUnicodeString stored(SCP_VALUE_TEXT_CAPACITY);
  (void)c.parameter->getText(unit, &stored, handle, m_X.value(), m_Y.value());
  scpSetString(&m_Text, stored);
  return trace(unit, true, rc);
}

// The order is the wire order of a positional reply: index is token 2, address token 3, and so on
// to scaling at token 13. Moving one line shifts every token after it.
ScpClientCommandPRMINFO::ScpClientCommandPRMINFO() : ScpClientCommand("prminfo")
{
  add(&m_Index, kReq);
  add(&m_Address, kRep);
  add(&m_XNum, kRep);
  add(&m_YNum, kRep);
  add(&m_Min, kRep);
  add(&m_Max, kRep);
  add(&m_Default, kRep);
  add(&m_Unit, kRep);
  add(&m_Type, kRep);
  add(&m_Ui, kRep);
  add(&m_Attrib, kRep);
  add(&m_Scaling, kRep);
}

// Gathers the description of one parameter into a structure and hands it over under the index that
// was asked for.
HResult ScpClientCommandPRMINFO::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return trace(unit, false, SCP_E_RANGE);
  ScpParameterInfo info;
  char unitText[33];
  scpToBytes(m_Address.text(), info.name, sizeof info.name);
  info.x = m_XNum.value();
  info.y = m_YNum.value();
  info.minimum = m_Min.value();
  info.maximum = m_Max.value();
  info.defaultValue = m_Default.value();
  scpToBytes(m_Unit.text(), unitText, sizeof unitText);
  // Points into the local buffer, so the pointer is valid only until this handler returns.
  info.unit = unitText;
  // A word that is not in the list becomes 0 and does not refuse the line; the same holds for the
  // next two fields.
  info.valueType = scpClientEnum(ScpEnum::ValueType, m_Type.text());
  info.controlType = scpClientEnum(ScpEnum::ControlType, m_Ui.text());
  info.access = scpClientEnum(ScpEnum::Access, m_Attrib.text());
  info.extra = m_Scaling.value();
  return trace(unit, false, c.parameter->onParameterInfo(info, m_Index.value()));
}

ScpClientCommandPRMNUM::ScpClientCommandPRMNUM() : ScpClientCommand("prmnum") { add(&m_Number, kRep); }

HResult ScpClientCommandPRMNUM::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  return trace(unit, false, c.parameter->onParameterCount(m_Number.value()));
}

// ---- meters -------------------------------------------------------------------------

ScpClientCommandMTR::ScpClientCommandMTR() : ScpClientCommand("mtr")
{
  // The data element must stay last and without the Reply role: bind then skips it, and dispatch
  // takes the last list index as the position of the first meter value.
  add(&m_Address, kRep);
  add(&m_Type, kRep);
  add(&m_Data, SCP_ROLE_RESPONSE);
}

HResult ScpClientCommandMTR::dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                      const ScpUnicodeStringTable& values, ScpClientContext& context)
{
  HResult rc = bind(keys, values);
  // Meter values are positional: a keyed line carries none that can be
  // paired with a key, so any token past the type refuses the line.
  const std::uint32_t first = m_List.count() - 1;
  // With result, command, address, type and data registered, first is 4. A positional line of six
  // tokens therefore gives tokens 4 and 5 to m_Data, which bind has just cleared; a line of four
  // has no values and is still accepted.
  for (std::uint32_t j = first; j < values.count(); ++j) {
    if (keys.count() > 0 || m_Data.parse(*values.at(j)) != 0) {
      rc = SCP_E_LINE;
      break;
    }
  }
  m_Data.markSet();
  if (hlib_failed(rc) || !isComplete(SCP_ROLE_REPLY)) return SCP_E_LINE;
  return handle(unit, keys, values, context, rc);
}

HResult ScpClientCommandMTR::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.meter == nullptr) return SCP_E_BASE;
  std::uint8_t bytes[SCP_MAX_METER_BYTES] = {};
  const std::uint32_t n = m_Data.size();
  for (std::uint32_t i = 0; i < n && i < SCP_MAX_METER_BYTES; ++i) {
    const ScpUnicodeString& t = m_Data.at(i).text();
    // The first character is the high half of the byte: "7f" gives 7 * 16 + 15 = 127, and a lone
    // "7" gives 112. An empty token gives 0.
    const int hi = t.size() > 0 ? scpClientHexDigit(t.at(0)) : 0;
    const int lo = t.size() > 1 ? scpClientHexDigit(t.at(1)) : 0;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  ScpUnicodeString address(SCP_VALUE_TEXT_CAPACITY);
  address.assignFrom(m_Address.text());
  // Meter data for an address the provider does not know is dropped, and the line still answers
  // SCP_OK, where MTRSTART and MTRSTOP answer SCP_E_ADDRESS.
  std::int32_t handle = -1;
  // Any failed lookup ends here: no handle is valid after it.
  if (hlib_failed(c.meter->find(&handle, address))) return trace(unit, false, SCP_OK);
  return trace(unit, false, c.meter->onMeterData(unit, bytes, static_cast<std::int32_t>(n), handle));
}

ScpClientCommandMTRINFO::ScpClientCommandMTRINFO() : ScpClientCommand("mtrinfo")
{
  add(&m_Index, kReq);
  add(&m_Address, kRep);
  add(&m_Num, kRep);
  add(&m_Type, kRep);
}

HResult ScpClientCommandMTRINFO::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.meter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return trace(unit, false, SCP_E_RANGE);
  ScpMeterDescription info;
  std::uint32_t n = 0;
  const ScpUnicodeString& a = m_Address.text();
  for (std::uint32_t i = 0; i < a.size(); ++i) {
    const ScpChar ch = a.at(i);
    // Characters above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (ch >= 0x10000) {
      // At most 65 units are stored, so index 65 is left for the terminator. At n = 64 a pair no
      // longer fits, and the text ends there instead of being cut through the pair.
      if (n + 2 > 65) break;
      info.address[n++] = static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      info.address[n++] = static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      if (n + 1 > 65) break;
      info.address[n++] = static_cast<char16_t>(ch);
    }
  }
  info.address[n] = 0;
  info.count = m_Num.value();
  info.type = scpClientEnum(ScpEnum::MeterType, m_Type.text());
  return trace(unit, false, c.meter->onMeterInfo(unit, info, m_Index.value()));
}

ScpClientCommandMTRNUM::ScpClientCommandMTRNUM() : ScpClientCommand("mtrnum") { add(&m_Num, kRep); }

HResult ScpClientCommandMTRNUM::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.meter == nullptr) return SCP_E_BASE;
  return trace(unit, false, c.meter->onMeterCount(unit, m_Num.value()));
}

ScpClientCommandMTRSTART::ScpClientCommandMTRSTART() : ScpClientCommand("mtrstart")
{
  add(&m_Address, kReq);
  add(&m_Interval, kReq);
}

// Needs two partners: the meter provider turns the address into a handle, and the session records
// the handle. Nothing is recorded unless the unit has confirmed the start.
HResult ScpClientCommandMTRSTART::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.meter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.meter->find(&handle, m_Address.text()))) return trace(unit, false, SCP_E_ADDRESS);
  return trace(unit, false, c.session->addMeter(handle, 0));
}

ScpClientCommandMTRSTOP::ScpClientCommandMTRSTOP() : ScpClientCommand("mtrstop") { add(&m_Address, kReq); }

// Uses the same address lookup as MTRSTART, so the session is asked to remove the handle under
// which the meter was added.
HResult ScpClientCommandMTRSTOP::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.meter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.meter->find(&handle, m_Address.text()))) return trace(unit, false, SCP_E_ADDRESS);
  return trace(unit, false, c.session->removeMeter(handle));
}

// ---- scenes -------------------------------------------------------------------------

ScpClientSceneCommand::ScpClientSceneCommand(const char* keyword) : ScpClientCommand(keyword)
{
  add(&m_Category, kReq);
}

ScpClientCommandSSCURRENT_EX::ScpClientCommandSSCURRENT_EX() : ScpClientSceneCommand("sscurrent_ex")
{
  add(&m_Index, kRep);
  add(&m_Status, kRep);
}

// Only the category is lower-cased. The status must be exactly "modified" or "unmodified"; any
// other word refuses the line before the provider hears of it.
HResult ScpClientCommandSSCURRENT_EX::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Category.toLower();
  bool modified = false;
  if (m_Status.text().equals("modified")) {
    modified = true;
  } else if (!m_Status.text().equals("unmodified")) {
    return trace(unit, false, SCP_E_LINE);
  }
  // Passed by address because the provider may replace it with another index.
  std::int32_t index = m_Index.value();
  const HResult rc = c.parameter->onCurrentScene(&index, modified, unit, m_Category.text());
  // Assigns into the existing member, so the pointer held by the element list stays valid and the
  // trace shows the provider's index.
  m_Index = ScpElementInteger("index", index);
  return trace(unit, false, rc);
}

ScpClientCommandSSINFO_EX::ScpClientCommandSSINFO_EX() : ScpClientSceneCommand("ssinfo_ex")
{
  add(&m_Index, kReq);
  add(&m_NumText, kRep);
  add(&m_Title, kRep);
  add(&m_Comment, kRep);
  add(&m_Attrib, kRep);
}

HResult ScpClientCommandSSINFO_EX::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Category.toLower();
  // Comes before the texts are converted, so the provider is never given a negative scene index.
  if (m_Index.value() < 0) return trace(unit, false, SCP_E_RANGE);
  ScpSceneInfo info;
  // Each conversion is bounded by the size of its own target field, so resizing a field needs no
  // change here.
  scpToBytes(m_NumText.text(), info.text1, sizeof info.text1);
  scpToBytes(m_Title.text(), info.text2, sizeof info.text2);
  scpToBytes(m_Comment.text(), info.text3, sizeof info.text3);
  info.kind = scpClientEnum(ScpEnum::SceneKind, m_Attrib.text());
  return trace(unit, false, c.parameter->onSceneInfo(info, m_Category.text(), m_Index.value()));
}

ScpClientCommandSSNUM_EX::ScpClientCommandSSNUM_EX() : ScpClientSceneCommand("ssnum_ex") { add(&m_Number, kRep); }

HResult ScpClientCommandSSNUM_EX::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Category.toLower();
  return trace(unit, false, c.parameter->onSceneCount(m_Category.text(), m_Number.value()));
}

ScpClientCommandSSRECALL_EX::ScpClientCommandSSRECALL_EX() : ScpClientSceneCommand("ssrecall_ex")
{
  add(&m_Index, kReq);
}

// Reports that the unit has recalled a scene; category and index are taken from the echo in the
// reply, not from the request.
HResult ScpClientCommandSSRECALL_EX::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Category.toLower();
  if (m_Index.value() < 0) return trace(unit, false, SCP_E_RANGE);
  return trace(unit, false, c.parameter->onSceneRecalled(unit, m_Category.text(), m_Index.value()));
}

// The index is reply-only: the request names just the category, and the unit says which scene it
// updated.
ScpClientCommandSSUPDATE_EX::ScpClientCommandSSUPDATE_EX() : ScpClientSceneCommand("ssupdate_ex")
{
  add(&m_Index, kRep);
}

// The provider is informed, but its answer does not alter the result of the line.
HResult ScpClientCommandSSUPDATE_EX::onResponse(std::int32_t unit, ScpClientContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Category.toLower();
  (void)c.parameter->onSceneUpdated(unit, m_Category.text(), m_Index.value());
  return trace(unit, false, SCP_OK);
}

}  // namespace SCP
