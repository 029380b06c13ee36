/*
 * Gives each client command a class that owns its protocol elements as members and handles a
 * received line through the ScpClientContext passed to its handlers. A reply goes to onResponse
 * and a notification to onNotify; many commands forward the second to the first, others answer
 * SCP_E_LINE because the line is valid only as a reply. Commands that work on a value share
 * ScpClientValueCommand, and scene commands share ScpClientSceneCommand, so the common elements
 * are declared once. SET and MTR also step in earlier, at dispatch, because their lines do not fit
 * the standard checks.
 */
#pragma once

// The 24 client commands: their elements after "result" and "command" and
// their reply and notification handlers.

#include "scp_ClientCommand.h"
#include "scp_ElementArray.h"

namespace SCP {

// ---- device and mode ----------------------------------------------------------

class ScpClientCommandDEVINFO : public ScpClientCommand {
public:
  // Delegates to the protected constructor, so one constructor body serves both this keyword and
  // the derived one.
  ScpClientCommandDEVINFO() : ScpClientCommandDEVINFO("devinfo") {}
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  // Replies and notifications take the same path. The call is virtual, so a DEVSTATUS notification
  // ends in the DEVSTATUS override of onResponse although this function is inherited.
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

protected:
  // Protected, so a derived command can pass its own keyword while outside code can build this
  // class only as "devinfo".
  explicit ScpClientCommandDEVINFO(const char* keyword);
  ScpElementAlNum m_Tag{"tag"};
  ScpElementString m_Data{"data"};
};

// Inherits the tag and data elements and onNotify from DEVINFO; only the keyword and the reply
// handler differ. A change to those elements therefore alters both commands.
class ScpClientCommandDEVSTATUS : public ScpClientCommandDEVINFO {
public:
  ScpClientCommandDEVSTATUS() : ScpClientCommandDEVINFO("devstatus") {}
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
};

class ScpClientCommandDEVMODE : public ScpClientCommand {
public:
  ScpClientCommandDEVMODE();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  // Has its own definition instead of the inline forward used by the neighbouring commands, so do
  // not assume that a change to onResponse also covers notifications.
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementAlNum m_Mode{"mode"};
};

class ScpClientCommandEVENT : public ScpClientCommand {
public:
  ScpClientCommandEVENT();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementAlNum m_EventId{"eventid"};
  // The event data is one string here, as in IScpClientDeviceReceiver::onEvent, while the server's
  // raiseEvent takes a table of separate words.
  ScpElementString m_Data{"data"};
};

class ScpClientCommandSCPMODE : public ScpClientCommand {
public:
  ScpClientCommandSCPMODE();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementAlNum m_Tag{"tag"};
  // An alphanumeric element, whereas DEVINFO and EVENT keep their data in a string element.
  ScpElementAlNum m_Data{"data"};
};

// ---- parameters ----------------------------------------------------------------

// Address and two indices, shared by the value commands.
template <class Index>
class ScpClientValueCommand : public ScpClientCommand {
protected:
  // Base constructors run first, so address, x and y are registered ahead of whatever a derived
  // constructor adds. A derived class must not add them again. Registration passes member
  // addresses, which ties the entries to this one object.
  explicit ScpClientValueCommand(const char* keyword) : ScpClientCommand(keyword)
  {
    add(&m_Address, SCP_ROLE_REQUEST | SCP_ROLE_REPLY | SCP_ROLE_RESPONSE);
    add(&m_X, SCP_ROLE_REQUEST | SCP_ROLE_REPLY | SCP_ROLE_RESPONSE);
    add(&m_Y, SCP_ROLE_REQUEST | SCP_ROLE_REPLY | SCP_ROLE_RESPONSE);
  }
  // find, then negative indices: 0x80000005 / 0x80000004; else the lookup's
  // result with the handle.
  [[nodiscard]] HResult resolve(ScpClientContext& context, std::int32_t* handle) const;
  ScpElementAlNum m_Address{"address"};
  // Index sets the kind of both x and y, so one command cannot mix kinds. The get commands and
  // SETR use ScpElementInteger; SET, SETN and SETT use ScpElementSubAddress.
  Index m_X{"x"};
  Index m_Y{"y"};
};

class ScpClientCommandGET : public ScpClientValueCommand<ScpElementInteger> {
public:
  ScpClientCommandGET();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  // A notification for this keyword is refused without reading an element or calling a receiver.
  [[nodiscard]] HResult onNotify(std::int32_t, ScpClientContext&) override { return SCP_E_LINE; }

private:
  ScpElementParameter m_Param{"param"};
};

class ScpClientCommandGETN : public ScpClientValueCommand<ScpElementInteger> {
public:
  ScpClientCommandGETN();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t, ScpClientContext&) override { return SCP_E_LINE; }

private:
  // The element name is "nparam" here but "param" in SETN, although both hold an integer; the
  // names are not interchangeable.
  ScpElementInteger m_NParam{"nparam"};
};

class ScpClientCommandGETT : public ScpClientValueCommand<ScpElementInteger> {
public:
  ScpClientCommandGETT();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t, ScpClientContext&) override { return SCP_E_LINE; }

private:
  // Text has a string element of its own, in line with the separate setText call of the parameter
  // receiver.
  ScpElementString m_Text{"text"};
};

class ScpClientCommandSET : public ScpClientValueCommand<ScpElementSubAddress> {
public:
  ScpClientCommandSET();
  // Only "OKm" reaches the reply handler; "OK" writes nothing.
  [[nodiscard]] HResult dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                 const ScpUnicodeStringTable& values, ScpClientContext& context) override;
  // "text" is optional.
  [[nodiscard]] HResult bind(const ScpUnicodeStringTable& keys, const ScpUnicodeStringTable& values) override;
  // Has to agree with bind: a line that bind accepts without "text" would still be rejected by a
  // check that asks for a value in that element.
  [[nodiscard]] bool isComplete(std::uint32_t mask) const override;
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  // Separate from the reply handler, so the "OKm" condition applied in dispatch for replies says
  // nothing about which notifications arrive here.
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementParameter m_Param{"param"};
  ScpElementString m_Text{"text"};
};

// Inherits dispatch, bind and isComplete, so the special treatment SET gives to "OK" replies and
// to a missing "text" is not declared for this command.
class ScpClientCommandSETN : public ScpClientValueCommand<ScpElementSubAddress> {
public:
  ScpClientCommandSETN();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Param{"param"};
  ScpElementString m_Text{"text"};
};

class ScpClientCommandSETR : public ScpClientValueCommand<ScpElementInteger> {
public:
  ScpClientCommandSETR();
  // Accepts the reply without touching the bound elements or the context, so no receiver is called
  // from here. Only onNotify can pass a value on.
  [[nodiscard]] HResult onResponse(std::int32_t, ScpClientContext&) override { return SCP_OK; }
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Param{"param"};
};

class ScpClientCommandSETT : public ScpClientValueCommand<ScpElementSubAddress> {
public:
  ScpClientCommandSETT();
  // Works as in SETR: a reply reports success and leaves the receivers alone, and the text can
  // reach them only through onNotify.
  [[nodiscard]] HResult onResponse(std::int32_t, ScpClientContext&) override { return SCP_OK; }
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementString m_Text{"text"};
};

// The index and the eleven descriptive elements correspond to the two arguments of
// IScpClientParameterReceiver::onParameterInfo, an info record and an index.
class ScpClientCommandPRMINFO : public ScpClientCommand {
public:
  ScpClientCommandPRMINFO();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementInteger m_Index{"index"};
  // A string element here, while the value commands hold the address as an alphanumeric one. Check
  // how both kinds parse and encode before moving the member to a shared base.
  ScpElementString m_Address{"address"};
  ScpElementInteger m_XNum{"xnum"};
  ScpElementInteger m_YNum{"ynum"};
  ScpElementInteger m_Min{"min"};
  ScpElementInteger m_Max{"max"};
  ScpElementInteger m_Default{"default"};
  ScpElementString m_Unit{"unit"};
  ScpElementAlNum m_Type{"type"};
  ScpElementAlNum m_Ui{"ui"};
  ScpElementAlNum m_Attrib{"attrib"};
  ScpElementInteger m_Scaling{"scaling"};
};

class ScpClientCommandPRMNUM : public ScpClientCommand {
public:
  ScpClientCommandPRMNUM();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementInteger m_Number{"number"};
};

// ---- meters -------------------------------------------------------------------------

class ScpClientCommandMTR : public ScpClientCommand {
public:
  ScpClientCommandMTR();
  // Appends the value tokens from position 4 before the standard checks.
  [[nodiscard]] HResult dispatch(std::int32_t unit, const ScpUnicodeStringTable& keys,
                                 const ScpUnicodeStringTable& values, ScpClientContext& context) override;
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  // With "result" and "command" ahead, address and type take positions 2 and 3, so the values
  // start at 4: a line of ten tokens carries six values.
  ScpElementAlNum m_Address{"address"};
  ScpElementString m_Type{"type"};
  // Once the array holds SCP_MAX_METER_BYTES elements, a further parse returns SCP_E_ADDRESS and
  // appends nothing. A word whose parse fails still takes a place, so size() counts appended words
  // and not valid ones. Because parse appends, values of an earlier line must be cleared first.
  ScpElementArray<ScpElementString> m_Data{"data", SCP_MAX_METER_BYTES};
};

class ScpClientCommandMTRINFO : public ScpClientCommand {
public:
  ScpClientCommandMTRINFO();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementInteger m_Index{"index"};
  ScpElementString m_Address{"address"};
  // Belongs to the single meter described by index and address; MTRNUM uses the same element name
  // for its only value.
  ScpElementInteger m_Num{"num"};
  ScpElementAlNum m_Type{"type"};
};

class ScpClientCommandMTRNUM : public ScpClientCommand {
public:
  ScpClientCommandMTRNUM();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

private:
  ScpElementInteger m_Num{"num"};
};

class ScpClientCommandMTRSTART : public ScpClientCommand {
public:
  ScpClientCommandMTRSTART();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  // Valid only as a reply; the meter values themselves are handled by MTR, which does accept
  // notifications.
  [[nodiscard]] HResult onNotify(std::int32_t, ScpClientContext&) override { return SCP_E_LINE; }

private:
  ScpElementAlNum m_Address{"address"};
  ScpElementInteger m_Interval{"interval"};
};

class ScpClientCommandMTRSTOP : public ScpClientCommand {
public:
  ScpClientCommandMTRSTOP();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;
  [[nodiscard]] HResult onNotify(std::int32_t, ScpClientContext&) override { return SCP_E_LINE; }

private:
  ScpElementAlNum m_Address{"address"};
};

// ---- scenes -------------------------------------------------------------------------

class ScpClientSceneCommand : public ScpClientCommand {
public:
  // Serves all five scene commands: each supplies its own onResponse, and the virtual call takes a
  // notification there.
  [[nodiscard]] HResult onNotify(std::int32_t unit, ScpClientContext& context) override
  {
    return onResponse(unit, context);
  }

protected:
  explicit ScpClientSceneCommand(const char* keyword);
  // Kept in the base because every scene call of IScpClientParameterReceiver takes the category
  // along with an index or a number.
  ScpElementAlNum m_Category{"category"};
};

class ScpClientCommandSSCURRENT_EX : public ScpClientSceneCommand {
public:
  ScpClientCommandSSCURRENT_EX();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Index{"index"};
  // A word on the line, while IScpClientParameterReceiver::onCurrentScene takes a bool, so the
  // handler's mapping between the two matters when status words change.
  ScpElementAlNum m_Status{"status"};
};

class ScpClientCommandSSINFO_EX : public ScpClientSceneCommand {
public:
  ScpClientCommandSSINFO_EX();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Index{"index"};
  // Text kept apart from the integer index, so the two can differ.
  ScpElementString m_NumText{"numtext"};
  ScpElementString m_Title{"title"};
  ScpElementString m_Comment{"comment"};
  ScpElementAlNum m_Attrib{"attrib"};
};

class ScpClientCommandSSNUM_EX : public ScpClientSceneCommand {
public:
  ScpClientCommandSSNUM_EX();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Number{"number"};
};

class ScpClientCommandSSRECALL_EX : public ScpClientSceneCommand {
public:
  ScpClientCommandSSRECALL_EX();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;

private:
  // Category and index alone identify the scene; there is no status element as in SSCURRENT_EX.
  ScpElementInteger m_Index{"index"};
};

class ScpClientCommandSSUPDATE_EX : public ScpClientSceneCommand {
public:
  ScpClientCommandSSUPDATE_EX();
  [[nodiscard]] HResult onResponse(std::int32_t unit, ScpClientContext& context) override;

private:
  ScpElementInteger m_Index{"index"};
};

}  // namespace SCP
