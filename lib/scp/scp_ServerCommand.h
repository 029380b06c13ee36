#pragma once

// The server side of the SCP text protocol: the command base class with its
// element list, binding of a decoded line, the completeness check, and the
// factory interface with the keyword table. An engine (not part of this
// system) decodes a line, finds the factory by keyword, creates a command,
// binds, checks completeness (Argument | Rest), executes with its context,
// writes the reply from the Answer elements and releases the command.

#include "scp_Providers.h"
#include "scp_Session.h"

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"

#include <cstdint>

namespace SCP {

class ScpServerCommand {
public:
  explicit ScpServerCommand(const char* keyword);
  virtual ~ScpServerCommand() = default;
  ScpServerCommand(const ScpServerCommand&) = delete;
  ScpServerCommand& operator=(const ScpServerCommand&) = delete;

  // Resets every element but the keyword and binds the Argument and Rest
  // elements: by key for a keyed line (keys not empty; every key needs its
  // value), else by position. 0 or 0x80000003; binding goes on after a
  // failure. A number that does not fit 32 bits does not bind.
  [[nodiscard]] virtual HResult bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values);
  // The base answers 0x80000000.
  [[nodiscard]] virtual HResult execute(std::int32_t peer, ScpServerContext& context);
  // True when every element whose role shares a bit with mask has a value.
  [[nodiscard]] virtual bool isComplete(std::uint32_t mask) const;

  [[nodiscard]] const ScpElementList& elements() const { return m_List; }
  // The reply line: the keyword and the Answer elements that hold a value.
  [[nodiscard]] HResult writeReply(bool json, bool utf8, ScpOutputStream* out) const
  {
    return scpWriteLine(m_List, SCP_ROLE_ANSWER, json, utf8, out);
  }

protected:
  void add(ScpElement* element, std::uint32_t roles) { (void)m_List.add(element, roles); }

  ScpElementAlNum m_Command{"command"};
  ScpElementList m_List;
};

class IScpServerCommandFactory {
public:
  virtual ~IScpServerCommandFactory() = default;
  [[nodiscard]] virtual const char* keyword() const = 0;
  // A new command on heap 0 tagged with its class name; null when the heap
  // refuses.
  [[nodiscard]] virtual ScpServerCommand* create() const = 0;
  // 0, or 0x80000000 for a null command or a block the heap does not know.
  [[nodiscard]] virtual HResult release(ScpServerCommand* command) const;
};

// The 28 factories in lookup order, then null.
extern const IScpServerCommandFactory* const ScpServerCommandTable[29];
// The factory whose keyword equals the text exactly; null when none.
[[nodiscard]] const IScpServerCommandFactory* scpFindServerFactory(const ScpUnicodeString& keyword);

}  // namespace SCP
