/*
 * Declares one class per protocol command, each derived from ScpServerCommand directly or through
 * a small shared base. The element members are both input and output: a request fills the
 * arguments, execute() works on them and leaves the reply in the same object, so one object serves
 * one exchange at a time. Commands that differ only in keyword or in an extra category share an
 * implementation through protected constructors. The three get commands share one execute() and
 * supply only the handling of their value lists.
 */
#pragma once

// The 28 server commands. Each holds its elements after "command" in the
// order of its request and reply lines; see the element lists in the
// constructors. Result codes as in scp_Session.h.

#include "scp_ElementArray.h"
#include "scp_ServerCommand.h"

namespace SCP {

// ---- device and mode ----------------------------------------------------------

class ScpServerCommandDEVINFO : public ScpServerCommand {
public:
  ScpServerCommandDEVINFO();
  // The peer number is not used by the device, mode, information and meter commands. Only commands
  // that read or write parameter values, or recall or store scenes, pass it on to the provider.
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  // Protected so that a derived command can reuse the elements under another keyword.
  explicit ScpServerCommandDEVINFO(const char* keyword);
  ScpElementAlNum m_Tag{"tag"};
  ScpElementString m_Data{"data"};
};

// Inherits tag and data, and their order, from the "devinfo" command. A change to the elements
// there changes the line format of both commands.
class ScpServerCommandDEVSTATUS : public ScpServerCommandDEVINFO {
public:
  ScpServerCommandDEVSTATUS() : ScpServerCommandDEVINFO("devstatus") {}
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;
};

class ScpServerCommandDEVMODE : public ScpServerCommand {
public:
  ScpServerCommandDEVMODE();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  // Lowered by execute() before use, so the reply carries the lower-case form.
  ScpElementAlNum m_Mode{"mode"};
};

class ScpServerCommandEVENT : public ScpServerCommand {
public:
  ScpServerCommandEVENT();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;
  // "data" never makes the command incomplete.
  [[nodiscard]] bool isComplete(std::uint32_t mask) const override;

private:
  ScpElementAlNum m_EventId{"eventid"};
  // Holds at most SCP_MAX_EVENT_WORDS words, the same limit execute() uses for the table it gives
  // to the device.
  ScpElementArray<ScpElementString> m_Data{"data", SCP_MAX_EVENT_WORDS};
};

// Changes settings of the session rather than of the device, so it is the only command in its
// group that needs the session pointer.
class ScpServerCommandSCPMODE : public ScpServerCommand {
public:
  ScpServerCommandSCPMODE();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Tag{"tag"};
  // Echoed in lower case, and for the two numeric settings rewritten as the accepted number.
  ScpElementAlNum m_Data{"data"};
};

// ---- parameter values -----------------------------------------------------------

// "get", "getn", "gett": one value, a row or a column of values.
class ScpServerCommandGETBase : public ScpServerCommand {
public:
  // Shared by the three get commands, which do not override it. It calls clearValues() once, then
  // valuesFull() before each readOne(), so a value is not read when there is no room for it.
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  // Adds address, x and y. The derived constructor adds its value list afterwards, which puts the
  // values last on the line.
  explicit ScpServerCommandGETBase(const char* keyword);
  // Reads the value at (x, y) and appends it to the value list.
  [[nodiscard]] virtual HResult readOne(std::int32_t peer, ScpServerContext& context, std::int32_t handle,
                                        std::int32_t x, std::int32_t y) = 0;
  // Must leave the list empty but marked as set, so that a reply without values still has its list
  // element.
  virtual void clearValues() = 0;
  // Checked in both loops of execute(). Once it is true the command stops reading and answers with
  // what it has; reaching the limit is not reported as an error.
  [[nodiscard]] virtual bool valuesFull() const = 0;
  ScpElementAlNum m_Address{"address"};
  // Unlike the plain integers of the set commands, these coordinates can also stand for "all"
  // positions, though not both in the same request.
  ScpElementSubAddress m_X{"x"};
  ScpElementSubAddress m_Y{"y"};
};

class ScpServerCommandGET : public ScpServerCommandGETBase {
public:
  ScpServerCommandGET();

protected:
  [[nodiscard]] HResult readOne(std::int32_t peer, ScpServerContext& context, std::int32_t handle, std::int32_t x,
                                std::int32_t y) override;
  void clearValues() override;
  [[nodiscard]] bool valuesFull() const override { return m_Param.size() >= m_Param.capacity(); }

private:
  // The list is bounded by SCP_MAX_ARRAY_VALUES: on a longer row or column the reply holds the
  // first values only.
  ScpElementArray<ScpElementParameter> m_Param{"param", SCP_MAX_ARRAY_VALUES};
};

// Answers integers scaled by the session's resolution, so the same parameter value can give
// different numbers after "scpmode resolution" has been changed.
class ScpServerCommandGETN : public ScpServerCommandGETBase {
public:
  ScpServerCommandGETN();

protected:
  [[nodiscard]] HResult readOne(std::int32_t peer, ScpServerContext& context, std::int32_t handle, std::int32_t x,
                                std::int32_t y) override;
  void clearValues() override;
  [[nodiscard]] bool valuesFull() const override { return m_NParam.size() >= m_NParam.capacity(); }

private:
  ScpElementArray<ScpElementInteger> m_NParam{"nparam", SCP_MAX_ARRAY_VALUES};
};

// Answers the provider's display text for each position instead of a number.
class ScpServerCommandGETT : public ScpServerCommandGETBase {
public:
  ScpServerCommandGETT();

protected:
  [[nodiscard]] HResult readOne(std::int32_t peer, ScpServerContext& context, std::int32_t handle, std::int32_t x,
                                std::int32_t y) override;
  void clearValues() override;
  [[nodiscard]] bool valuesFull() const override { return m_Text.size() >= m_Text.capacity(); }

private:
  ScpElementArray<ScpElementString> m_Text{"text", SCP_MAX_ARRAY_VALUES};
};

// Takes exactly one position, since x and y are plain integers here. The param element carries the
// requested value in and the stored value out.
class ScpServerCommandSET : public ScpServerCommand {
public:
  ScpServerCommandSET();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
  ScpElementInteger m_X{"x"};
  ScpElementInteger m_Y{"y"};
  // Overwritten after a successful write with the value read back from the provider.
  ScpElementParameter m_Param{"param"};
  ScpElementString m_Text{"text"};
};

// The only set command that needs a session as well as a parameter provider, because its number
// has a meaning only together with the session's resolution.
class ScpServerCommandSETN : public ScpServerCommand {
public:
  ScpServerCommandSETN();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
  ScpElementInteger m_X{"x"};
  ScpElementInteger m_Y{"y"};
  // Negative input is treated as 0. After a successful write it holds the number read back, which
  // can differ from the one sent.
  ScpElementInteger m_NParam{"nparam"};
  ScpElementString m_Text{"text"};
};

class ScpServerCommandSETR : public ScpServerCommand {
public:
  ScpServerCommandSETR();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
  ScpElementInteger m_X{"x"};
  ScpElementInteger m_Y{"y"};
  // Signed step added to the current value by the provider. It is not sent back.
  ScpElementInteger m_Relative{"relative"};
  ScpElementParameter m_Param{"param"};
  ScpElementString m_Text{"text"};
};

// Has the elements of "set" with text and param exchanged: here the text is the argument and comes
// before the value on the line.
class ScpServerCommandSETT : public ScpServerCommand {
public:
  ScpServerCommandSETT();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
  ScpElementInteger m_X{"x"};
  ScpElementInteger m_Y{"y"};
  ScpElementString m_Text{"text"};
  ScpElementParameter m_Param{"param"};
};

// ---- information and meters -----------------------------------------------------

class ScpServerCommandPRMNUM : public ScpServerCommand {
public:
  ScpServerCommandPRMNUM();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementInteger m_Number{"number"};
};

// Clients can walk the parameters by asking for the count and then for each index. The element
// order set in the constructor is the order of the reply, so a new field changes the line format.
class ScpServerCommandPRMINFO : public ScpServerCommand {
public:
  ScpServerCommandPRMINFO();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  // Must not be negative. An upper limit is not tested here; that is left to the provider, whose
  // code is returned.
  ScpElementInteger m_Index{"index"};
  ScpElementString m_Address{"address"};
  ScpElementInteger m_XNum{"xnum"};
  ScpElementInteger m_YNum{"ynum"};
  ScpElementInteger m_Min{"min"};
  ScpElementInteger m_Max{"max"};
  ScpElementInteger m_Default{"default"};
  // Stays unwritten when the provider reports no unit.
  ScpElementString m_Unit{"unit"};
  ScpElementAlNum m_Type{"type"};
  ScpElementAlNum m_Ui{"ui"};
  ScpElementAlNum m_Attrib{"attrib"};
  ScpElementInteger m_Scaling{"scaling"};
};

class ScpServerCommandMTRNUM : public ScpServerCommand {
public:
  ScpServerCommandMTRNUM();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementInteger m_Number{"number"};
};

class ScpServerCommandMTRINFO : public ScpServerCommand {
public:
  ScpServerCommandMTRINFO();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementInteger m_Index{"index"};
  // A string element here, while the start and stop commands take the address as an alphanumeric
  // argument.
  ScpElementString m_Address{"address"};
  ScpElementInteger m_Num{"num"};
  ScpElementAlNum m_Type{"type"};
};

// Subscribes the session to a meter. "mtrstop" undoes this by resolving the address to a handle
// and removing that handle from the same session.
class ScpServerCommandMTRSTART : public ScpServerCommand {
public:
  ScpServerCommandMTRSTART();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
  // Zero is passed on to the session, a negative interval is refused.
  ScpElementInteger m_Interval{"interval"};
};

class ScpServerCommandMTRSTOP : public ScpServerCommand {
public:
  ScpServerCommandMTRSTOP();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementAlNum m_Address{"address"};
};

// ---- scenes -----------------------------------------------------------------------

// Scene commands with an optional category (the "_ex" forms take it as
// their first argument; the plain forms use the empty category).
class ScpServerSceneCommand : public ScpServerCommand {
protected:
  ScpServerSceneCommand(const char* keyword, bool withCategory);
  // Derived commands must use this instead of m_Category, which is not in the element list of the
  // plain forms.
  [[nodiscard]] const ScpUnicodeString& category() const;
  // Fixed at construction. It decides both whether the category is on the line and what category()
  // returns, so the two cannot disagree.
  bool m_WithCategory;
  ScpElementAlNum m_Category{"category"};
};

class ScpServerCommandSSNUM : public ScpServerSceneCommand {
public:
  ScpServerCommandSSNUM() : ScpServerCommandSSNUM("ssnum", false) {}
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  // Takes keyword and category flag together; the public constructors here and in the "_ex" class
  // pass matching pairs.
  ScpServerCommandSSNUM(const char* keyword, bool withCategory);
  ScpElementInteger m_Number{"number"};
};
class ScpServerCommandSSNUM_EX : public ScpServerCommandSSNUM {
public:
  ScpServerCommandSSNUM_EX() : ScpServerCommandSSNUM("ssnum_ex", true) {}
};

// The index is the only argument after the optional category. The other elements are filled from
// the scene description.
class ScpServerCommandSSINFO : public ScpServerSceneCommand {
public:
  ScpServerCommandSSINFO() : ScpServerCommandSSINFO("ssinfo", false) {}
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  ScpServerCommandSSINFO(const char* keyword, bool withCategory);
  ScpElementInteger m_Index{"index"};
  ScpElementString m_NumText{"numtext"};
  ScpElementString m_Title{"title"};
  ScpElementString m_Comment{"comment"};
  ScpElementAlNum m_Attrib{"attrib"};
};
class ScpServerCommandSSINFO_EX : public ScpServerCommandSSINFO {
public:
  ScpServerCommandSSINFO_EX() : ScpServerCommandSSINFO("ssinfo_ex", true) {}
};

class ScpServerCommandSSCURRENT : public ScpServerSceneCommand {
public:
  ScpServerCommandSSCURRENT() : ScpServerCommandSSCURRENT("sscurrent", false) {}
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  ScpServerCommandSSCURRENT(const char* keyword, bool withCategory);
  // An answer here, unlike the index of "ssinfo" and "ssrecall", which comes from the client.
  ScpElementInteger m_Index{"index"};
  // Holds one of two words, "modified" or "unmodified".
  ScpElementAlNum m_Status{"status"};
};
class ScpServerCommandSSCURRENT_EX : public ScpServerCommandSSCURRENT {
public:
  ScpServerCommandSSCURRENT_EX() : ScpServerCommandSSCURRENT("sscurrent_ex", true) {}
};

// Echoes the index it was given and answers with the provider's result. No read-back follows a
// recall.
class ScpServerCommandSSRECALL : public ScpServerSceneCommand {
public:
  ScpServerCommandSSRECALL() : ScpServerCommandSSRECALL("ssrecall", false) {}
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

protected:
  ScpServerCommandSSRECALL(const char* keyword, bool withCategory);
  ScpElementInteger m_Index{"index"};
};
class ScpServerCommandSSRECALL_EX : public ScpServerCommandSSRECALL {
public:
  ScpServerCommandSSRECALL_EX() : ScpServerCommandSSRECALL("ssrecall_ex", true) {}
};

// "ssupdate": stores into the current scene and answers its index.
class ScpServerCommandSSUPDATE : public ScpServerSceneCommand {
public:
  ScpServerCommandSSUPDATE();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  // Only answered. A client that wants to choose the scene uses the "_ex" form, where the index is
  // an argument.
  ScpElementInteger m_Index{"index"};
};

// "ssupdate_ex": stores into the scene named by its index argument.
class ScpServerCommandSSUPDATE_EX : public ScpServerSceneCommand {
public:
  ScpServerCommandSSUPDATE_EX();
  [[nodiscard]] HResult execute(std::int32_t peer, ScpServerContext& context) override;

private:
  ScpElementInteger m_Index{"index"};
};

}  // namespace SCP
