/*
 * Binds decoded lines to the elements of server commands, checks them for completeness, and finds
 * the factory for a keyword. bind clears old values before it fills in new ones, so isComplete
 * judges only the current line. The factories are constants reached through ScpServerCommandTable,
 * and a command made by create goes back through release.
 */
#include "scp_ServerCommand.h"

#include "scp_ServerCommands.h"
#include "scp_Text.h"

#include "hlib_heap.h"

#include <cstring>

namespace SCP {

ScpServerCommand::ScpServerCommand(const char* keyword)
{
  (void)m_Command.set(keyword);
  // Added first, so the keyword has index 0 in the list. bind relies on this when it starts at 1.
  add(&m_Command, SCP_ROLE_ARGUMENT | SCP_ROLE_ANSWER);
}

HResult ScpServerCommand::bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values)
{
  // Failures are collected here and not returned at once; an early return would leave later
  // elements with values from the previous line.
  HResult rc = SCP_OK;
  const bool keyed = keys.count() > 0;
  // A keyed line whose keys and values do not pair up (an array value was
  // dropped by the decoder) cannot be bound by key.
  if (keyed && keys.count() != values.count()) rc = SCP_E_LINE;
  for (std::uint32_t i = 1; i < m_List.count(); ++i) {
    ScpElement* e = m_List.at(i);
    // Runs before the role tests, so elements used only in the answer lose their old values too.
    e->clear();
    if (m_List.testFlags(i, SCP_ROLE_REST)) {
      if (keyed) {
        // After an earlier error the key is not looked up, because with unequal counts it could be
        // paired with the wrong value. The null token then keeps the error.
        const std::int32_t k = rc == SCP_OK ? scpIndexOf(keys, e->getName()) : -1;
        const ScpUnicodeString* token = k >= 0 ? values.at(static_cast<std::uint32_t>(k)) : nullptr;
        if (token == nullptr || e->parse(*token) != 0) rc = SCP_E_LINE;
        continue;
      }
      // By position, this element takes every value from its own index on: with i = 4 and seven
      // values, it parses those at 4, 5 and 6.
      for (std::uint32_t j = i; j < values.count(); ++j) {
        if (e->parse(*values.at(j)) != 0) {
          rc = SCP_E_LINE;
          break;
        }
      }
      continue;
    }
    if (!m_List.testFlags(i, SCP_ROLE_ARGUMENT)) continue;
    const ScpUnicodeString* token = nullptr;
    if (keyed) {
      const std::int32_t k = scpIndexOf(keys, e->getName());
      // Unequal counts do not stop this branch, so the index needs its own limit: a key at index 3
      // with only three values gives null.
      token = k >= 0 && static_cast<std::uint32_t>(k) < values.count() ? values.at(static_cast<std::uint32_t>(k))
                                                                      : nullptr;
    } else {
      // The list index is also the token position, so element 2 takes token 2. Elements without
      // the argument role use up a position as well, which makes the order of add calls part of
      // the line format.
      token = values.at(i);
    }
    if (token == nullptr || e->parse(*token) != 0) {
      // An element can count as set after a failed parse, as ScpElementArray does; clearing it
      // lets isComplete see it as missing.
      e->clear();
      rc = SCP_E_LINE;
    }
  }
  return rc;
}

HResult ScpServerCommand::execute(std::int32_t, ScpServerContext&) { return SCP_E_BASE; }

bool ScpServerCommand::isComplete(std::uint32_t mask) const
{
  for (std::uint32_t i = 0; i < m_List.count(); ++i) {
    // Elements outside the mask are ignored, so a mask that matches nothing yields true.
    if (m_List.testFlags(i, mask) && !m_List.at(i)->isSet()) return false;
  }
  return true;
}

HResult IScpServerCommandFactory::release(ScpServerCommand* command) const
{
  if (command == nullptr) return SCP_E_BASE;
  // Pairs with hlib_heapNewArray in create; plain delete would bypass that heap.
  return hlib_failed(hlib_heapDeleteArray(command)) ? SCP_E_BASE : SCP_OK;
}

namespace {

// Defines a factory class and its constant instance. For SETN these are
// ScpServerCommandFactorySETN and kServerFactorySETN, and the heap tag becomes
// "ScpServerCommandSETN".
#define SCP_SERVER_FACTORY(NAME, KEYWORD)                                                           \
  class ScpServerCommandFactory##NAME final : public IScpServerCommandFactory {                     \
  public:                                                                                           \
    const char* keyword() const override { return KEYWORD; }                                        \
    ScpServerCommand* create() const override                                                       \
    {                                                                                               \
      return hlib_heapNewArray<ScpServerCommand##NAME>(0, 1, "ScpServerCommand" #NAME);             \
    }                                                                                               \
  };                                                                                                \
  const ScpServerCommandFactory##NAME kServerFactory##NAME;

// A new command needs a line here and an entry in the table below; without the entry no lookup
// finds it.
SCP_SERVER_FACTORY(SET, "set")
SCP_SERVER_FACTORY(SETN, "setn")
SCP_SERVER_FACTORY(SETR, "setr")
SCP_SERVER_FACTORY(SETT, "sett")
SCP_SERVER_FACTORY(GET, "get")
SCP_SERVER_FACTORY(GETN, "getn")
SCP_SERVER_FACTORY(GETT, "gett")
SCP_SERVER_FACTORY(PRMINFO, "prminfo")
SCP_SERVER_FACTORY(PRMNUM, "prmnum")
SCP_SERVER_FACTORY(MTRSTART, "mtrstart")
SCP_SERVER_FACTORY(MTRSTOP, "mtrstop")
SCP_SERVER_FACTORY(MTRINFO, "mtrinfo")
SCP_SERVER_FACTORY(MTRNUM, "mtrnum")
SCP_SERVER_FACTORY(SSCURRENT, "sscurrent")
SCP_SERVER_FACTORY(SSRECALL, "ssrecall")
SCP_SERVER_FACTORY(SSUPDATE, "ssupdate")
SCP_SERVER_FACTORY(SSINFO, "ssinfo")
SCP_SERVER_FACTORY(SSNUM, "ssnum")
SCP_SERVER_FACTORY(SSCURRENT_EX, "sscurrent_ex")
SCP_SERVER_FACTORY(SSRECALL_EX, "ssrecall_ex")
SCP_SERVER_FACTORY(SSUPDATE_EX, "ssupdate_ex")
SCP_SERVER_FACTORY(SSINFO_EX, "ssinfo_ex")
SCP_SERVER_FACTORY(SSNUM_EX, "ssnum_ex")
SCP_SERVER_FACTORY(EVENT, "event")
SCP_SERVER_FACTORY(DEVSTATUS, "devstatus")
SCP_SERVER_FACTORY(DEVINFO, "devinfo")
SCP_SERVER_FACTORY(DEVMODE, "devmode")
SCP_SERVER_FACTORY(SCPMODE, "scpmode")

#undef SCP_SERVER_FACTORY

}  // namespace

// The loop in scpFindServerFactory stops only at the null, so it must stay last. Adding a factory
// means raising the size here and in the header.
const IScpServerCommandFactory* const ScpServerCommandTable[29] = {
    &kServerFactorySET,       &kServerFactorySETN,         &kServerFactorySETR,        &kServerFactorySETT,
    &kServerFactoryGET,       &kServerFactoryGETN,         &kServerFactoryGETT,        &kServerFactoryPRMINFO,
    &kServerFactoryPRMNUM,    &kServerFactoryMTRSTART,     &kServerFactoryMTRSTOP,     &kServerFactoryMTRINFO,
    &kServerFactoryMTRNUM,    &kServerFactorySSCURRENT,    &kServerFactorySSRECALL,    &kServerFactorySSUPDATE,
    &kServerFactorySSINFO,    &kServerFactorySSNUM,        &kServerFactorySSCURRENT_EX, &kServerFactorySSRECALL_EX,
    &kServerFactorySSUPDATE_EX, &kServerFactorySSINFO_EX,  &kServerFactorySSNUM_EX,    &kServerFactoryEVENT,
    &kServerFactoryDEVSTATUS, &kServerFactoryDEVINFO,      &kServerFactoryDEVMODE,     &kServerFactorySCPMODE,
    nullptr,
};

const IScpServerCommandFactory* scpFindServerFactory(const ScpUnicodeString& keyword)
{
  // Removes quotes first, so a quoted and a bare keyword find the same factory.
  const ScpUnicodeString word = scpUnquote(keyword);
  for (const IScpServerCommandFactory* const* f = ScpServerCommandTable; *f != nullptr; ++f) {
    // Compares whole words, so "sscurrent" does not match "sscurrent_ex" and the table order does
    // not change the outcome.
    if (word.equals((*f)->keyword())) return *f;
  }
  return nullptr;
}

}  // namespace SCP
