/*
 * Executes the commands of a text protocol against the device, parameter, meter and session
 * objects in ScpServerContext. Constructors register elements with add() in line order and with
 * role flags that say whether an element is an argument, an answer or both. execute() then reads
 * the argument elements, calls one of those objects and writes the outcome back into the same
 * elements, which then hold the reply. Each execute() first checks the context pointers it uses
 * and returns SCP_E_BASE when one is null. Parameter and meter commands turn the address into a
 * handle before anything else, and later calls use only that handle.
 */
#include "scp_ServerCommands.h"

#include "scp_Text.h"

#include <cstring>

namespace SCP {

namespace {

// The role flags tell add() on which side of the exchange an element belongs. An argument-only
// element such as the interval of "mtrstart" is not part of the reply, while a kEcho element is
// received and then answered, possibly with a changed value.
constexpr std::uint32_t kArg = SCP_ROLE_ARGUMENT;
constexpr std::uint32_t kAns = SCP_ROLE_ANSWER;
constexpr std::uint32_t kEcho = SCP_ROLE_ARGUMENT | SCP_ROLE_ANSWER;

// Reads back the canonical address into an element (at most 64 characters).
template <class Element>
void scpServerAddress(Element* element, IScpServerParameterProvider* provider, std::int32_t handle)
{
  // The handle, not the received spelling, is the source of the text, so the reply carries the
  // provider's own form of the address whatever form find() accepted.
  ScpUnicodeString text(SCP_ADDRESS_CAPACITY);
  (void)provider->addressText(&text, handle);
  element->set(text);
}

void scpServerSetParam(ScpElementParameter* element, const HVariant& value)
{
  // Integer and text values are kept; any other leaves "param" without one.
  element->set(value);
}

// Shared tail of "set", "setr" and "sett". It runs only after a successful write and replaces
// address, param and text with what the provider now reports, so the client sees the value in
// effect rather than the one it sent. The results of the getters are dropped on purpose: the write
// has already happened, and its own code is the one the command returns.
void scpServerReadBack(ScpServerContext& c, std::int32_t peer, std::int32_t handle, std::int32_t x, std::int32_t y,
                       ScpElementAlNum* address, ScpElementParameter* param, ScpElementString* text)
{
  scpServerAddress(address, c.parameter, handle);
  HVariant value;
  (void)c.parameter->getValue(peer, &value, handle, x, y);
  // Value and text come from two separate calls, because the text is the provider's rendering and
  // is not derived here from the value.
  ScpUnicodeString shown(SCP_VALUE_TEXT_CAPACITY);
  (void)c.parameter->getText(peer, &shown, handle, x, y);
  scpServerSetParam(param, value);
  scpSetString(text, shown);
}

}  // namespace

// ---- device and mode ----------------------------------------------------------

ScpServerCommandDEVINFO::ScpServerCommandDEVINFO() : ScpServerCommandDEVINFO("devinfo") {}

// Also used by the "devstatus" command, which has the same two elements and differs only in its
// keyword and its execute().
ScpServerCommandDEVINFO::ScpServerCommandDEVINFO(const char* keyword) : ScpServerCommand(keyword)
{
  add(&m_Tag, kEcho);
  add(&m_Data, kAns);
}

// The tag is lowered first, so its letter case does not matter to the lookup, and the echoed tag
// is lower case too. The data element is filled before the result is tested, so it is set on
// failure as well. The device's own code is not passed on: a failure of any kind becomes
// SCP_E_RANGE and any success becomes SCP_OK.
HResult ScpServerCommandDEVINFO::execute(std::int32_t, ScpServerContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Tag.toLower();
  ScpUnicodeString data(65);
  const HResult r = c.device->getDevInfo(&data, m_Tag.text());
  scpSetString(&m_Data, data);
  return hlib_failed(r) ? SCP_E_RANGE : SCP_OK;
}

HResult ScpServerCommandDEVSTATUS::execute(std::int32_t, ScpServerContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Tag.toLower();
  // The same flow as "devinfo" with a larger buffer, 201 instead of 65, and getDevStatus() as the
  // source.
  ScpUnicodeString data(201);
  const HResult r = c.device->getDevStatus(&data, m_Tag.text());
  scpSetString(&m_Data, data);
  return hlib_failed(r) ? SCP_E_RANGE : SCP_OK;
}

ScpServerCommandDEVMODE::ScpServerCommandDEVMODE() : ScpServerCommand("devmode") { add(&m_Mode, kEcho); }

// The mode word goes to the device in lower case and is echoed that way. The words themselves are
// not checked here; the device decides, and a refusal is answered as SCP_E_RANGE.
HResult ScpServerCommandDEVMODE::execute(std::int32_t, ScpServerContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  m_Mode.toLower();
  return hlib_failed(c.device->setDevMode(m_Mode.text())) ? SCP_E_RANGE : SCP_OK;
}

ScpServerCommandEVENT::ScpServerCommandEVENT() : ScpServerCommand("event")
{
  // The event id must be added before the data, since the data element carries SCP_ROLE_REST and
  // takes what is left of the line.
  add(&m_EventId, kEcho);
  add(&m_Data, SCP_ROLE_REST | kAns);
}

// Looks for an element that is selected by mask and still unset. Such an element makes the command
// incomplete unless its name starts with "data", so an event may be sent with an id and no words.
// An unset element without a name counts as missing.
bool ScpServerCommandEVENT::isComplete(std::uint32_t mask) const
{
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    const ScpElement* e = m_List.at(i);
    if (!m_List.testFlags(i, mask) || e->isSet()) continue;
    const char* name = e->getName();
    // The length test comes first so that four characters can be indexed. OR with 0x20 folds ASCII
    // upper case to lower: 'D' is 0x44 and becomes 0x64, which is 'd'. Only the first four
    // characters count, so a longer name such as "data2" matches too.
    if (name != nullptr && std::strlen(name) >= 4 && (name[0] | 0x20) == 'd' && (name[1] | 0x20) == 'a' &&
        (name[2] | 0x20) == 't' && (name[3] | 0x20) == 'a') {
      continue;
    }
    return false;
  }
  return true;
}

// Copies the words into a string table and hands it to the device together with the event id. With
// no words the loop does not run and the event is raised with an empty table.
HResult ScpServerCommandEVENT::execute(std::int32_t, ScpServerContext& c)
{
  if (c.device == nullptr) return SCP_E_BASE;
  ScpStringTable table;
  HResult r = table.init(SCP_MAX_EVENT_WORDS, SCP_EVENT_WORD_CAPACITY);
  if (hlib_failed(r)) return r;
  for (std::uint32_t i = 0; i < m_Data.size(); ++i) {
    // A word the table refuses ends the copying, but the event is still raised with the words
    // stored before it.
    if (hlib_failed(table.add(m_Data.at(i).text()))) break;
  }
  return c.device->raiseEvent(m_EventId.text(), table);
}

ScpServerCommandSCPMODE::ScpServerCommandSCPMODE() : ScpServerCommand("scpmode")
{
  add(&m_Tag, kEcho);
  add(&m_Data, kEcho);
}

// Changes one session setting chosen by the tag. Tag and word are both lowered before they are
// compared, because the comparisons are against lower-case literals. An unknown tag, or a word
// that does not fit its tag, gives SCP_E_RANGE and leaves the session as it was.
HResult ScpServerCommandSCPMODE::execute(std::int32_t, ScpServerContext& c)
{
  if (c.session == nullptr) return SCP_E_BASE;
  m_Tag.toLower();
  m_Data.toLower();
  // These are references into the elements, not copies, so they follow any later change. The word
  // is not read again once m_Data has been rewritten below.
  const ScpUnicodeString& tag = m_Tag.text();
  const ScpUnicodeString& word = m_Data.text();
  ScpSessionData& s = *c.session;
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
    // The lower limit is 100 for the resolution and 1000 for keepalive. It also turns away
    // negative numbers, which makes the casts to unsigned below value-preserving.
    if (n < (resolution ? 100 : 1000)) return SCP_E_RANGE;
    // The setter's refusal is the answer; the data word stays as received.
    const HResult r = resolution ? s.setResolution(static_cast<std::uint32_t>(n))
                                 : s.setKeepAlive(static_cast<std::uint32_t>(n) * 2u);
    if (hlib_failed(r)) return r;
    // The reply shows the number as it was parsed, written in plain decimal, rather than the
    // received spelling.
    m_Data.set(scpDecimal(n));
    return SCP_OK;
  }
  return SCP_E_RANGE;
}

// ---- parameter values -----------------------------------------------------------

ScpServerCommandGETBase::ScpServerCommandGETBase(const char* keyword) : ScpServerCommand(keyword)
{
  add(&m_Address, kEcho);
  add(&m_X, kEcho);
  add(&m_Y, kEcho);
}

// Reads one value, a row or a column, depending on whether x or y is "all". The range is worked
// out first, then the old values are cleared, then readOne() of the derived class appends value by
// value. After any failed read the last failure is returned, even if other values were read;
// otherwise the successful codes are folded together by mergeResults().
HResult ScpServerCommandGETBase::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.parameter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  // At most one coordinate may be "all", so a reply is never a whole table. This test comes before
  // clearValues(), so a refused request leaves the value list alone.
  if (m_X.value() < 0 || m_Y.value() < 0 || (m_X.isAll() && m_Y.isAll())) return SCP_E_RANGE;
  ScpParameterInfo info;
  info.unit = nullptr;
  (void)c.parameter->getInfo(&info, handle);
  // Both ranges are half open. With x = 2 and y = "all" on a parameter whose info.y is 4, x runs
  // over [2, 3) and y over [0, 4), which reads (2,0), (2,1), (2,2) and (2,3). A dimension of 0
  // gives an empty range and thus an empty list.
  const std::int32_t x0 = m_X.isAll() ? 0 : m_X.value();
  const std::int32_t x1 = m_X.isAll() ? info.x : m_X.value() + 1;
  const std::int32_t y0 = m_Y.isAll() ? 0 : m_Y.value();
  const std::int32_t y1 = m_Y.isAll() ? info.y : m_Y.value() + 1;
  scpServerAddress(&m_Address, c.parameter, handle);
  clearValues();
  bool anyFailed = false;
  HResult lastFailure = SCP_OK;
  HResult best = SCP_OK;
  // Reading stops once the reply's list is full: values beyond it could not
  // be answered.
  for (std::int32_t y = y0; y < y1 && !valuesFull(); ++y) {
    for (std::int32_t x = x0; x < x1 && !valuesFull(); ++x) {
      const HResult r = readOne(peer, c, handle, x, y);
      if (hlib_failed(r)) {
        anyFailed = true;
        lastFailure = r;
        // Leaves the x loop only. A row, with y fixed, therefore ends at its first failure, while
        // a column goes on with the next y. Nothing is stored for a failed position, so the values
        // after it move up in the list.
        break;
      }
      best = mergeResults(r, best);
    }
  }
  return anyFailed ? lastFailure : best;
}

ScpServerCommandGET::ScpServerCommandGET() : ScpServerCommandGETBase("get") { add(&m_Param, kAns); }

void ScpServerCommandGET::clearValues()
{
  // The list is marked as set straight after it is emptied, so it counts as set even when no value
  // is pushed afterwards.
  m_Param.clear();
  m_Param.markSet();
}

// A value is pushed only after a successful read. The provider's code is returned unchanged so
// that execute() can merge success codes that differ from SCP_OK.
HResult ScpServerCommandGET::readOne(std::int32_t peer, ScpServerContext& c, std::int32_t handle, std::int32_t x,
                                     std::int32_t y)
{
  HVariant value;
  const HResult r = c.parameter->getValue(peer, &value, handle, x, y);
  if (hlib_failed(r)) return r;
  ScpElementParameter item("param");
  item.set(value);
  (void)m_Param.push(item);
  return r;
}

ScpServerCommandGETN::ScpServerCommandGETN() : ScpServerCommandGETBase("getn") { add(&m_NParam, kAns); }

void ScpServerCommandGETN::clearValues()
{
  m_NParam.clear();
  m_NParam.markSet();
}

HResult ScpServerCommandGETN::readOne(std::int32_t peer, ScpServerContext& c, std::int32_t handle, std::int32_t x,
                                      std::int32_t y)
{
  std::int32_t value = 0;
  // The session's resolution is the scale of the integer, which is why the base execute() insists
  // on a session for all three get commands.
  const HResult r = c.parameter->getNormalized(peer, &value, c.session->resolution(), handle, x, y);
  if (hlib_failed(r)) return r;
  (void)m_NParam.push(ScpElementInteger("nparam", value));
  return r;
}

ScpServerCommandGETT::ScpServerCommandGETT() : ScpServerCommandGETBase("gett") { add(&m_Text, kAns); }

void ScpServerCommandGETT::clearValues()
{
  m_Text.clear();
  m_Text.markSet();
}

HResult ScpServerCommandGETT::readOne(std::int32_t peer, ScpServerContext& c, std::int32_t handle, std::int32_t x,
                                      std::int32_t y)
{
  ScpUnicodeString text(SCP_VALUE_TEXT_CAPACITY);
  const HResult r = c.parameter->getText(peer, &text, handle, x, y);
  if (hlib_failed(r)) return r;
  ScpElementString item("text");
  scpSetString(&item, text);
  (void)m_Text.push(item);
  return r;
}

ScpServerCommandSET::ScpServerCommandSET() : ScpServerCommand("set")
{
  add(&m_Address, kEcho);
  add(&m_X, kEcho);
  add(&m_Y, kEcho);
  add(&m_Param, kEcho);
  add(&m_Text, kAns);
}

// Writes one value and answers with what the parameter holds afterwards. Negative coordinates are
// refused before the provider is asked to write. If the write fails, the function returns before
// the read-back and the elements keep the received values.
HResult ScpServerCommandSET::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.parameter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  const std::int32_t x = m_X.value();
  const std::int32_t y = m_Y.value();
  if (x < 0 || y < 0) return SCP_E_RANGE;
  // Taken as a separate variant because the read-back later overwrites m_Param.
  const HVariant value = m_Param.value();
  const HResult rc = c.parameter->setValue(peer, handle, x, y, value);
  if (hlib_failed(rc)) return rc;
  scpServerReadBack(c, peer, handle, x, y, &m_Address, &m_Param, &m_Text);
  return rc;
}

ScpServerCommandSETN::ScpServerCommandSETN() : ScpServerCommand("setn")
{
  add(&m_Address, kEcho);
  add(&m_X, kEcho);
  add(&m_Y, kEcho);
  add(&m_NParam, kEcho);
  add(&m_Text, kAns);
}

// Normalized counterpart of "set". The resolution is fetched once so that the write and the
// read-back use the same scale. It does not use scpServerReadBack(), since its number comes from
// getNormalized() and goes into an integer element.
HResult ScpServerCommandSETN::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.parameter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  const std::int32_t x = m_X.value();
  const std::int32_t y = m_Y.value();
  if (x < 0 || y < 0) return SCP_E_RANGE;
  // A negative number is raised to 0 instead of being refused, and the client is told through the
  // result code: "nparam" -5 writes 0 and, if the write succeeds, returns SCP_MODIFIED in place of
  // the provider's code.
  const bool negative = m_NParam.value() < 0;
  std::int32_t number = negative ? 0 : m_NParam.value();
  const std::int32_t resolution = c.session->resolution();
  const HResult rc = c.parameter->setNormalized(peer, handle, x, y, number, resolution);
  if (hlib_failed(rc)) return rc;
  scpServerAddress(&m_Address, c.parameter, handle);
  (void)c.parameter->getNormalized(peer, &number, resolution, handle, x, y);
  m_NParam = ScpElementInteger("nparam", number);
  ScpUnicodeString shown(SCP_VALUE_TEXT_CAPACITY);
  (void)c.parameter->getText(peer, &shown, handle, x, y);
  scpSetString(&m_Text, shown);
  return negative ? SCP_MODIFIED : rc;
}

ScpServerCommandSETR::ScpServerCommandSETR() : ScpServerCommand("setr")
{
  add(&m_Address, kEcho);
  add(&m_X, kEcho);
  add(&m_Y, kEcho);
  // The step is an argument only. The reply carries the resulting absolute value and its text
  // instead.
  add(&m_Relative, kArg);
  add(&m_Param, kAns);
  add(&m_Text, kAns);
}

HResult ScpServerCommandSETR::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.parameter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  const std::int32_t x = m_X.value();
  const std::int32_t y = m_Y.value();
  if (x < 0 || y < 0) return SCP_E_RANGE;
  const HResult rc = c.parameter->setRelative(peer, handle, x, y, m_Relative.value(), 0, 0);
  if (hlib_failed(rc)) return rc;
  scpServerReadBack(c, peer, handle, x, y, &m_Address, &m_Param, &m_Text);
  return rc;
}

ScpServerCommandSETT::ScpServerCommandSETT() : ScpServerCommand("sett")
{
  add(&m_Address, kEcho);
  add(&m_X, kEcho);
  add(&m_Y, kEcho);
  add(&m_Text, kEcho);
  add(&m_Param, kAns);
}

// Lets the provider parse the text. The read-back then replaces m_Text with the provider's own
// rendering, so the echoed text can differ from the one received.
HResult ScpServerCommandSETT::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.parameter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  const std::int32_t x = m_X.value();
  const std::int32_t y = m_Y.value();
  if (x < 0 || y < 0) return SCP_E_RANGE;
  const HResult rc = c.parameter->setText(peer, handle, x, y, m_Text.text());
  if (hlib_failed(rc)) return rc;
  scpServerReadBack(c, peer, handle, x, y, &m_Address, &m_Param, &m_Text);
  return rc;
}

// ---- information and meters -----------------------------------------------------

ScpServerCommandPRMNUM::ScpServerCommandPRMNUM() : ScpServerCommand("prmnum") { add(&m_Number, kAns); }

HResult ScpServerCommandPRMNUM::execute(std::int32_t, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Number = ScpElementInteger("number", c.parameter->getParameterCount());
  return SCP_OK;
}

ScpServerCommandPRMINFO::ScpServerCommandPRMINFO() : ScpServerCommand("prminfo")
{
  add(&m_Index, kEcho);
  add(&m_Address, kAns);
  add(&m_XNum, kAns);
  add(&m_YNum, kAns);
  add(&m_Min, kAns);
  add(&m_Max, kAns);
  add(&m_Default, kAns);
  add(&m_Unit, kAns);
  add(&m_Type, kAns);
  add(&m_Ui, kAns);
  add(&m_Attrib, kAns);
  add(&m_Scaling, kAns);
}

// Describes the parameter at an index, which is passed to getInfo() in the place where other
// commands pass a handle. The numeric codes for value type, control type and access are turned
// into words by scpEnumText().
HResult ScpServerCommandPRMINFO::execute(std::int32_t, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return SCP_E_RANGE;
  ScpParameterInfo info;
  // Preset to null so that the test further down can tell whether a unit was supplied. Without one
  // the unit element is not written.
  info.unit = nullptr;
  const HResult r = c.parameter->getInfo(&info, m_Index.value());
  // Forces an end inside the array before the name is treated as a string.
  info.name[sizeof info.name - 1] = '\0';
  scpSetString(&m_Address, info.name, sizeof info.name);
  m_XNum = ScpElementInteger("xnum", info.x);
  m_YNum = ScpElementInteger("ynum", info.y);
  m_Min = ScpElementInteger("min", info.minimum);
  m_Max = ScpElementInteger("max", info.maximum);
  m_Default = ScpElementInteger("default", info.defaultValue);
  if (info.unit != nullptr) scpSetString(&m_Unit, info.unit, 32);
  scpSetAlNum(&m_Type, scpEnumText(ScpEnum::ValueType, info.valueType));
  scpSetAlNum(&m_Ui, scpEnumText(ScpEnum::ControlType, info.controlType));
  scpSetAlNum(&m_Attrib, scpEnumText(ScpEnum::Access, info.access));
  m_Scaling = ScpElementInteger("scaling", info.extra);
  return r;
}

ScpServerCommandMTRNUM::ScpServerCommandMTRNUM() : ScpServerCommand("mtrnum") { add(&m_Number, kAns); }

HResult ScpServerCommandMTRNUM::execute(std::int32_t, ScpServerContext& c)
{
  if (c.meter == nullptr) return SCP_E_BASE;
  m_Number = ScpElementInteger("number", c.meter->getMeterCount());
  return SCP_OK;
}

ScpServerCommandMTRINFO::ScpServerCommandMTRINFO() : ScpServerCommand("mtrinfo")
{
  add(&m_Index, kEcho);
  add(&m_Address, kAns);
  add(&m_Num, kAns);
  add(&m_Type, kAns);
}

HResult ScpServerCommandMTRINFO::execute(std::int32_t, ScpServerContext& c)
{
  if (c.meter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return SCP_E_RANGE;
  ScpMeterDescription info;
  const HResult r = c.meter->getMeterInfo(&info, m_Index.value());
  // Forces a terminator at index 65, so the scan below also ends for a name that fills the array.
  info.address[65] = 0;
  if (info.address[0] != 0) {
    // The buffer starts as zeros and has one unit more than the loop can fill, so the copy is
    // terminated even when the address is cut at SCP_TEXT_CAPACITY. An empty address skips the
    // block and leaves the element unwritten.
    char16_t cut[SCP_TEXT_CAPACITY + 1] = {};
    for (std::uint32_t i = 0; i < SCP_TEXT_CAPACITY && info.address[i] != 0; ++i) cut[i] = info.address[i];
    (void)m_Address.setUtf16(cut);
  }
  m_Num = ScpElementInteger("num", info.count);
  scpSetAlNum(&m_Type, scpEnumText(ScpEnum::MeterType, info.type));
  return r;
}

ScpServerCommandMTRSTART::ScpServerCommandMTRSTART() : ScpServerCommand("mtrstart")
{
  add(&m_Address, kEcho);
  add(&m_Interval, kArg);
}

// The meter provider resolves the address, but the subscription is kept by the session, so both
// are needed. The address is replaced by the provider's form whether or not addMeter() succeeds,
// and the code of addMeter() is the answer.
HResult ScpServerCommandMTRSTART::execute(std::int32_t, ScpServerContext& c)
{
  if (c.meter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.meter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  if (m_Interval.value() < 0) return SCP_E_RANGE;
  const HResult rc = c.session->addMeter(handle, m_Interval.value());
  ScpUnicodeString text(SCP_ADDRESS_CAPACITY);
  (void)c.meter->addressText(&text, handle);
  m_Address.set(text);
  return rc;
}

ScpServerCommandMTRSTOP::ScpServerCommandMTRSTOP() : ScpServerCommand("mtrstop") { add(&m_Address, kEcho); }

HResult ScpServerCommandMTRSTOP::execute(std::int32_t, ScpServerContext& c)
{
  if (c.meter == nullptr || c.session == nullptr) return SCP_E_BASE;
  std::int32_t handle = -1;
  if (hlib_failed(c.meter->find(&handle, m_Address.text()))) return SCP_E_ADDRESS;
  const HResult rc = c.session->removeMeter(handle);
  ScpUnicodeString text(SCP_ADDRESS_CAPACITY);
  (void)c.meter->addressText(&text, handle);
  m_Address.set(text);
  return rc;
}

// ---- scenes -----------------------------------------------------------------------

ScpServerSceneCommand::ScpServerSceneCommand(const char* keyword, bool withCategory)
    : ScpServerCommand(keyword), m_WithCategory(withCategory)
{
  // Runs before the constructors of the derived commands add their own elements, which makes the
  // category the first argument of the "_ex" forms.
  if (withCategory) add(&m_Category, kEcho);
}

const ScpUnicodeString& ScpServerSceneCommand::category() const
{
  // A static object, because the function returns a reference that must outlive the call. The
  // plain scene commands share it.
  static const ScpUnicodeString kEmpty(SCP_TEXT_CAPACITY);
  return m_WithCategory ? m_Category.text() : kEmpty;
}

ScpServerCommandSSNUM::ScpServerCommandSSNUM(const char* keyword, bool withCategory)
    : ScpServerSceneCommand(keyword, withCategory)
{
  add(&m_Number, kAns);
}

HResult ScpServerCommandSSNUM::execute(std::int32_t, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  m_Number = ScpElementInteger("number", c.parameter->getSceneCount(category()));
  return SCP_OK;
}

ScpServerCommandSSINFO::ScpServerCommandSSINFO(const char* keyword, bool withCategory)
    : ScpServerSceneCommand(keyword, withCategory)
{
  add(&m_Index, kEcho);
  add(&m_NumText, kAns);
  add(&m_Title, kAns);
  add(&m_Comment, kAns);
  add(&m_Attrib, kAns);
}

// Each text is copied with the size of its source array as the limit. The scene kind is answered
// as a word from scpEnumText().
HResult ScpServerCommandSSINFO::execute(std::int32_t, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return SCP_E_RANGE;
  ScpSceneInfo info;
  const HResult r = c.parameter->getSceneInfo(&info, category(), m_Index.value());
  scpSetString(&m_NumText, info.text1, sizeof info.text1);
  scpSetString(&m_Title, info.text2, sizeof info.text2);
  scpSetString(&m_Comment, info.text3, sizeof info.text3);
  scpSetAlNum(&m_Attrib, scpEnumText(ScpEnum::SceneKind, info.kind));
  return r;
}

ScpServerCommandSSCURRENT::ScpServerCommandSSCURRENT(const char* keyword, bool withCategory)
    : ScpServerSceneCommand(keyword, withCategory)
{
  add(&m_Index, kAns);
  add(&m_Status, kAns);
}

HResult ScpServerCommandSSCURRENT::execute(std::int32_t, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  std::int32_t index = 0;
  std::uint8_t modified = 0;
  const HResult r = c.parameter->getCurrentScene(&index, &modified, category());
  m_Index = ScpElementInteger("index", index);
  // Any nonzero flag counts as modified.
  scpSetAlNum(&m_Status, modified != 0 ? "modified" : "unmodified");
  return r;
}

ScpServerCommandSSRECALL::ScpServerCommandSSRECALL(const char* keyword, bool withCategory)
    : ScpServerSceneCommand(keyword, withCategory)
{
  add(&m_Index, kEcho);
}

HResult ScpServerCommandSSRECALL::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  if (m_Index.value() < 0) return SCP_E_RANGE;
  return c.parameter->recallScene(peer, category(), m_Index.value());
}

ScpServerCommandSSUPDATE::ScpServerCommandSSUPDATE() : ScpServerSceneCommand("ssupdate", false)
{
  add(&m_Index, kAns);
}

// Asks for the current scene first and stores into that index, then answers the index so the
// client learns where the data went. The modified flag is fetched only because getCurrentScene()
// delivers it.
HResult ScpServerCommandSSUPDATE::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  std::int32_t index = 0;
  std::uint8_t modified = 0;
  (void)c.parameter->getCurrentScene(&index, &modified, category());
  const HResult r = c.parameter->storeScene(peer, category(), index);
  m_Index = ScpElementInteger("index", index);
  return r;
}

ScpServerCommandSSUPDATE_EX::ScpServerCommandSSUPDATE_EX() : ScpServerSceneCommand("ssupdate_ex", true)
{
  add(&m_Index, kEcho);
}

HResult ScpServerCommandSSUPDATE_EX::execute(std::int32_t peer, ScpServerContext& c)
{
  if (c.parameter == nullptr) return SCP_E_BASE;
  return c.parameter->storeScene(peer, category(), m_Index.value());
}

}  // namespace SCP
