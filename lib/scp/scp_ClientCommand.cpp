/*
 * Turns one decoded line from a remote unit into a handler call on the command object that fits
 * its keyword. The keyword selects a factory from a static table, and the factory makes the
 * command, whose element list describes both the request and the reply. dispatch fills that list
 * from the line, refuses it when a Reply element is unset, and then picks a handler by the reply
 * word. Handlers read the elements, which hold one line at a time, and end in trace, which reports
 * to a process-wide hook.
 */
#include "scp_ClientCommand.h"

#include "scp_ClientCommands.h"
#include "scp_Text.h"

#include "hlib_heap.h"

#include <cstdio>
#include <vector>

namespace SCP {

namespace {
// Shared by all commands and read without a lock, so set it before other threads dispatch lines.
// Null means no trace text is built at all.
ScpTraceHook g_ScpTraceHook = nullptr;
}  // namespace

void scpSetTraceHook(ScpTraceHook hook) { g_ScpTraceHook = hook; }

// Reads the raw tables instead of m_Result, so the answer does not depend on a bind. For keys
// command, result and values set, OKm the index k is 1 and the answer 2. A keyed line without
// "result" falls back to its first value.
int scpReplyWord(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values)
{
  const ScpUnicodeString* token = nullptr;
  if (keys.count() > 0) {
    const std::int32_t k = scpIndexOf(keys, "result");
    token = values.at(k >= 0 ? static_cast<std::uint32_t>(k) : 0);
  } else {
    token = values.at(0);
  }
  // An empty line has no first token and ends here as class 0.
  if (token == nullptr) return 0;
  const ScpUnicodeString word = scpUnquote(*token);
  if (word.equals("OK")) return 1;
  if (word.equals("OKm")) return 2;
  if (word.equals("ERROR")) return 3;
  if (word.equals("NOTIFY")) return 4;
  return 0;
}

// The keyword pointer is kept, not copied, so the text must outlive the command; a string literal
// does.
ScpClientCommand::ScpClientCommand(const char* keyword) : m_pKeyword(keyword)
{
  (void)m_Command.set(keyword);
  // The order of add calls is the order of tokens in a positional line: result is 0, command is 1,
  // and derived constructors continue at 2. The list holds pointers to the members. Without the
  // Request role, "result" stays out of request lines.
  add(&m_Result, SCP_ROLE_REPLY | SCP_ROLE_RESPONSE);
  add(&m_Command, SCP_ROLE_REQUEST | SCP_ROLE_REPLY | SCP_ROLE_RESPONSE);
}

// The list index i doubles as the token position when the line has no keys. In a positional
// mtrstart reply the address, added first by the derived class, is i = 2 and takes the third
// token.
bool ScpClientCommand::bindOne(std::uint32_t i, const ScpUnicodeStringTable& keys,
                               const ScpUnicodeStringTable& values)
{
  ScpElement* e = m_List.at(i);
  const ScpUnicodeString* token = nullptr;
  if (keys.count() > 0) {
    const std::int32_t k = scpIndexOf(keys, e->getName());
    token = k >= 0 ? values.at(static_cast<std::uint32_t>(k)) : nullptr;
  } else {
    token = values.at(i);
  }
  // A number that does not fit 32 bits (parse result 1) does not bind.
  if (token == nullptr || e->parse(*token) != 0) {
    // Clearing after a failed parse keeps a half-read value from passing as set in isComplete.
    e->clear();
    return false;
  }
  return true;
}

// Goes on after an error, so a refused line still leaves no value of the line before it in any
// element.
HResult ScpClientCommand::bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values)
{
  HResult rc = SCP_OK;
  // Keys and values must pair up (the decoder drops array values).
  if (keys.count() > 0 && keys.count() != values.count()) rc = SCP_E_LINE;
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    m_List.at(i)->clear();
    if (m_List.testFlags(i, SCP_ROLE_REPLY) && !bindOne(i, keys, values)) rc = SCP_E_LINE;
  }
  return rc;
}

// The rc passed in is the binding result and comes back untouched when the reply word has no
// class. From dispatch it is a non-failing code, so such a line ends without a handler or a trace.
HResult ScpClientCommand::handle(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                 const ScpUnicodeStringTable& values, ScpClientContext& context, HResult rc)
{
  switch (scpReplyWord(keys, values)) {
    case 1:
    case 2:
      return onResponse(unit, context);
    case 3:
      // The unit refused the request: nothing is written.
      return trace(unit, false, SCP_E_RANGE);
    case 4:
      return onNotify(unit, context);
    default:
      return rc;
  }
}

HResult ScpClientCommand::dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                   const ScpUnicodeStringTable& values, ScpClientContext& context)
{
  const HResult rc = bind(keys, values);
  // Handlers may read their Reply elements without testing isSet because incomplete lines stop
  // here.
  if (hlib_failed(rc) || !isComplete(SCP_ROLE_REPLY)) return SCP_E_LINE;
  return handle(unit, keys, values, context, rc);
}

// A command that does not override a handler refuses that kind of line, and no trace is written
// for it.
HResult ScpClientCommand::onResponse(std::int32_t, ScpClientContext&) { return SCP_E_BASE; }
HResult ScpClientCommand::onNotify(std::int32_t, ScpClientContext&) { return SCP_E_BASE; }

bool ScpClientCommand::isComplete(std::uint32_t mask) const
{
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    if (m_List.testFlags(i, mask) && !m_List.at(i)->isSet()) return false;
  }
  return true;
}

// Only Request elements can be filled, so "result" is refused like an unknown name. The first
// element with the name decides, and a number that does not fit is a failure too.
HResult ScpClientCommand::setArgument(const char* name, const ScpUnicodeString& word)
{
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    ScpElement* e = m_List.at(i);
    if (m_List.testFlags(i, SCP_ROLE_REQUEST) && e->getName() != nullptr && name != nullptr &&
        std::string(e->getName()) == name) {
      return e->parse(word) == 0 ? SCP_OK : SCP_E_LINE;
    }
  }
  return SCP_E_LINE;
}

// Hands result back unchanged, so a handler can end in a return of this call. The text is built
// from the elements as they stand now, which makes earlier lower-casing or rewriting by the
// handler visible.
HResult ScpClientCommand::trace(std::int32_t unit, bool notify, HResult result) const
{
  if (g_ScpTraceHook == nullptr) return result;
  // Only the low byte of unit counts, shown from 1: unit 0x102 prints as 3.
  std::string line = "\t[" + std::to_string((unit & 0xFF) + 1) + "][" + (notify ? "NOTIFY " : "");
  for (const char* k = m_pKeyword; *k != '\0'; ++k) {
    line.push_back(*k >= 'a' && *k <= 'z' ? static_cast<char>(*k - 32) : *k);
  }
  line += "] ";
  constexpr std::uint32_t kTraceBytes = 16384;
  ScpOutputStream out;
  // If the elements cannot be written, the hook still gets the line with its unit, keyword and
  // result.
  if (out.allocate(0, kTraceBytes) == 0 && scpWriteLine(m_List, SCP_ROLE_RESPONSE, false, true, &out) == 0) {
    std::vector<unsigned char> bytes(kTraceBytes);
    std::int32_t n = 0;
    if (out.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &n) == 0 && n > 0) {
      line.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(n));
    }
  }
  line += hlib_failed(result) ? " -- NG\n" : "\n";
  g_ScpTraceHook(line);
  return result;
}

// Counterpart of create, which allocates an array of one on the hlib heap; release with plain
// delete would not match that. Null is refused with SCP_E_BASE.
HResult IScpClientCommandFactory::release(ScpClientCommand* command) const
{
  if (command == nullptr) return SCP_E_BASE;
  return hlib_failed(hlib_heapDeleteArray(command)) ? SCP_E_BASE : SCP_OK;
}

namespace {

// The KEYWORD given here serves the lookup, while the command passes its own literal to the base,
// as "devmode" does. The two have to agree, or the trace names another command than the one looked
// up.
#define SCP_CLIENT_FACTORY(NAME, KEYWORD)                                                           \
  class ScpClientCommandFactory##NAME final : public IScpClientCommandFactory {                     \
  public:                                                                                           \
    const char* keyword() const override { return KEYWORD; }                                        \
    ScpClientCommand* create() const override                                                       \
    {                                                                                               \
      return hlib_heapNewArray<ScpClientCommand##NAME>(0, 1, "ScpClientCommand" #NAME);             \
    }                                                                                               \
  };                                                                                                \
  const ScpClientCommandFactory##NAME kClientFactory##NAME;

SCP_CLIENT_FACTORY(MTR, "mtr")
SCP_CLIENT_FACTORY(SET, "set")
SCP_CLIENT_FACTORY(GET, "get")
SCP_CLIENT_FACTORY(EVENT, "event")
SCP_CLIENT_FACTORY(MTRSTART, "mtrstart")
SCP_CLIENT_FACTORY(MTRSTOP, "mtrstop")
SCP_CLIENT_FACTORY(SCPMODE, "scpmode")
SCP_CLIENT_FACTORY(DEVINFO, "devinfo")
SCP_CLIENT_FACTORY(DEVMODE, "devmode")
SCP_CLIENT_FACTORY(DEVSTATUS, "devstatus")
SCP_CLIENT_FACTORY(SETN, "setn")
SCP_CLIENT_FACTORY(SETR, "setr")
SCP_CLIENT_FACTORY(SETT, "sett")
SCP_CLIENT_FACTORY(GETN, "getn")
SCP_CLIENT_FACTORY(GETT, "gett")
SCP_CLIENT_FACTORY(PRMINFO, "prminfo")
SCP_CLIENT_FACTORY(PRMNUM, "prmnum")
SCP_CLIENT_FACTORY(MTRINFO, "mtrinfo")
SCP_CLIENT_FACTORY(MTRNUM, "mtrnum")
SCP_CLIENT_FACTORY(SSCURRENT_EX, "sscurrent_ex")
SCP_CLIENT_FACTORY(SSINFO_EX, "ssinfo_ex")
SCP_CLIENT_FACTORY(SSNUM_EX, "ssnum_ex")
SCP_CLIENT_FACTORY(SSRECALL_EX, "ssrecall_ex")
SCP_CLIENT_FACTORY(SSUPDATE_EX, "ssupdate_ex")

#undef SCP_CLIENT_FACTORY

}  // namespace

// A factory defined above is found only if its address stands here. New entries go before the
// null, which ends the search loop, and the array bound grows with them.
const IScpClientCommandFactory* const ScpClientCommandTable[25] = {
    &kClientFactoryMTR,          &kClientFactorySET,       &kClientFactoryGET,         &kClientFactoryEVENT,
    &kClientFactoryMTRSTART,     &kClientFactoryMTRSTOP,   &kClientFactorySCPMODE,     &kClientFactoryDEVINFO,
    &kClientFactoryDEVMODE,      &kClientFactoryDEVSTATUS, &kClientFactorySETN,        &kClientFactorySETR,
    &kClientFactorySETT,         &kClientFactoryGETN,      &kClientFactoryGETT,        &kClientFactoryPRMINFO,
    &kClientFactoryPRMNUM,       &kClientFactoryMTRINFO,   &kClientFactoryMTRNUM,      &kClientFactorySSCURRENT_EX,
    &kClientFactorySSINFO_EX,    &kClientFactorySSNUM_EX,  &kClientFactorySSRECALL_EX, &kClientFactorySSUPDATE_EX,
    nullptr,
};

// Answers a pointer to a static object that the caller must not free, or null for an unknown
// keyword.
const IScpClientCommandFactory* scpFindClientFactory(const ScpUnicodeString& keyword)
{
  const ScpUnicodeString word = scpUnquote(keyword);
  for (const IScpClientCommandFactory* const* f = ScpClientCommandTable; *f != nullptr; ++f) {
    if (word.equals((*f)->keyword())) return *f;
  }
  return nullptr;
}

}  // namespace SCP
