#pragma once

// The client side of the SCP text protocol: the command base class that a
// controller uses towards a remote unit, binding of reply and notification
// lines, reply classification and dispatch to the handlers, and the keyword
// table. An engine (not part of this system) creates a command by keyword,
// writes its request line from the Request elements, decodes each line that
// comes back and hands it to dispatch.

#include "scp_Providers.h"
#include "scp_Session.h"

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>

namespace SCP {

// Reply classes.
constexpr int SCP_CLASS_NONE = 0;
constexpr int SCP_CLASS_RESPONSE = 32;
constexpr int SCP_CLASS_NOTIFY = 64;

// Reply words: 1 "OK", 2 "OKm", 3 "ERROR", 4 "NOTIFY", 0 anything else
// (compared exactly, letter case included).
[[nodiscard]] int scpReplyWord(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values);

// The trace of the client handlers: one line per handled line
// ("\t[unit][KEYWORD] elements", " -- NG" for a failure). No hook is set in
// the product; a hook receives every line.
using ScpTraceHook = void (*)(const std::string& line);
void scpSetTraceHook(ScpTraceHook hook);

class ScpClientCommand {
public:
  explicit ScpClientCommand(const char* keyword);
  virtual ~ScpClientCommand() = default;
  ScpClientCommand(const ScpClientCommand&) = delete;
  ScpClientCommand& operator=(const ScpClientCommand&) = delete;

  // Binds, checks the Reply elements, classifies and hands the line to
  // onResponse ("OK", "OKm") or onNotify ("NOTIFY"). An "ERROR" reply hands
  // nothing on and answers 0x80000004; a line of no class answers the
  // binding result.
  [[nodiscard]] virtual HResult dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                         const ScpUnicodeStringTable& values, ScpClientContext& context);
  // Resets every element and binds the Reply elements by key (keyed line)
  // or position. 0 or 0x80000003.
  [[nodiscard]] virtual HResult bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values);
  [[nodiscard]] virtual HResult onResponse(std::int32_t unit, ScpClientContext& context);
  [[nodiscard]] virtual HResult onNotify(std::int32_t unit, ScpClientContext& context);
  [[nodiscard]] virtual bool isComplete(std::uint32_t mask) const;

  // Parses a word into the named Request element, for building a request.
  [[nodiscard]] HResult setArgument(const char* name, const ScpUnicodeString& word);
  // The request line: the Request elements that hold a value.
  [[nodiscard]] HResult writeRequest(bool json, bool utf8, ScpOutputStream* out) const
  {
    return scpWriteLine(m_List, SCP_ROLE_REQUEST, json, utf8, out);
  }
  [[nodiscard]] const ScpElementList& elements() const { return m_List; }

protected:
  void add(ScpElement* element, std::uint32_t roles) { (void)m_List.add(element, roles); }
  // Binds one element from its token; false when missing or unparsable.
  [[nodiscard]] bool bindOne(std::uint32_t i, const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values);
  // Classification and the handler call shared by the dispatchers.
  [[nodiscard]] HResult handle(std::int32_t unit, const ScpUnicodeStringTable& keys,
                               const ScpUnicodeStringTable& values, ScpClientContext& context, HResult rc);
  // Writes the trace line (only with a hook) and answers result.
  HResult trace(std::int32_t unit, bool notify, HResult result) const;

  const char* m_pKeyword;
  ScpElementAlNum m_Result{"result"};
  ScpElementAlNum m_Command{"command"};
  ScpElementList m_List;
};

class IScpClientCommandFactory {
public:
  virtual ~IScpClientCommandFactory() = default;
  [[nodiscard]] virtual const char* keyword() const = 0;
  [[nodiscard]] virtual ScpClientCommand* create() const = 0;
  [[nodiscard]] virtual HResult release(ScpClientCommand* command) const;
};

// The 24 factories in lookup order, then null.
extern const IScpClientCommandFactory* const ScpClientCommandTable[25];
[[nodiscard]] const IScpClientCommandFactory* scpFindClientFactory(const ScpUnicodeString& keyword);

}  // namespace SCP
