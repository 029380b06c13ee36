#pragma once

#include "ZorvanUserDefined.h"

#include <QString>

// The stored texts of a user-defined control (Function, Parameter1,
// Parameter2, Option) read back into table positions and into the three
// texts the setting screens show. All comparisons are exact and
// case-sensitive; a null string equals the empty one. Stored texts come from
// the memory and from files: any text is accepted and one that matches
// nothing gives -1, false or the empty string.
//
// Threads: the Qt main thread only (the parameter-2 lookups fill the shared
// static lists of the providers).
namespace ZORVAN {

// ---- generic forms over one kind's tables ----

// The first function whose key equals key; -1 when none (the empty key is
// No Assign, 0).
int udFunctionIndex(const Util_userDefinedCore& kind, const QString& key);
QString udFunctionName(const Util_userDefinedCore& kind, int function);
int udParameter1Index(const Util_userDefinedCore& kind, int function, const QString& key);
QString udParameter1Name(const Util_userDefinedCore& kind, int function, int parameter1);
// Channel lists compare the stored value with the entries' keys (channel
// codes), the other lists with their option texts, up to the description's
// count and the list's length.
int udParameter2Index(const Util_userDefinedCore& kind, int function, int parameter1, const QString& value);
QString udParameter2Text(const Util_userDefinedCore& kind, int function, int parameter1, const QString& value);
// The three texts of a stored assignment. False when the function or the
// parameter-1 key matches nothing, or the parameter-2 value is not an
// option; the texts found up to there are set, the rest left untouched.
bool udAssignmentTexts(const Util_userDefinedCore& kind, const QString& functionKey, const QString& parameter1Key,
                       const QString& parameter2Value, const QString& optionValue, QString& functionText,
                       QString& parameter1Text, QString& parameter2Text);

// ---- one set per control kind ----

int footSwitchFunctionIndex(const QString& key);
int keyFunctionIndex(const QString& key);
int knobFunctionIndex(const QString& key);
QString footSwitchFunctionName(int function);
QString keyFunctionName(int function);
QString knobFunctionName(int function);
int footSwitchParameter1Index(int function, const QString& key);
int keyParameter1Index(int function, const QString& key);
int knobParameter1Index(int function, const QString& key);
QString footSwitchParameter1Name(int function, int parameter1);
QString keyParameter1Name(int function, int parameter1);
QString knobParameter1Name(int function, int parameter1);
int footSwitchParameter2Index(int function, int parameter1, const QString& value);
int keyParameter2Index(int function, int parameter1, const QString& value);
int knobParameter2Index(int function, int parameter1, const QString& value);
QString footSwitchParameter2Text(int function, int parameter1, const QString& value);
QString keyParameter2Text(int function, int parameter1, const QString& value);
QString knobParameter2Text(int function, int parameter1, const QString& value);
bool footSwitchAssignmentTexts(const QString& functionKey, const QString& parameter1Key,
                               const QString& parameter2Value, const QString& optionValue, QString& functionText,
                               QString& parameter1Text, QString& parameter2Text);
bool keyAssignmentTexts(const QString& functionKey, const QString& parameter1Key, const QString& parameter2Value,
                        const QString& optionValue, QString& functionText, QString& parameter1Text,
                        QString& parameter2Text);
// The knobs have no Page Change: no bookmark handling.
bool knobAssignmentTexts(const QString& functionKey, const QString& parameter1Key, const QString& parameter2Value,
                         const QString& optionValue, QString& functionText, QString& parameter1Text,
                         QString& parameter2Text);

// ---- special assignments ----

// "PAGE CHANGE" / "BOOKMARK".
bool isBookmarkAssignment(const QString& functionKey, const QString& parameter1Key);
// "PAGE CHANGE" / "BOOKMARK SEL": Parameter2 holds a channel code.
bool isBookmarkWithSelAssignment(const QString& functionKey, const QString& parameter1Key);
// "MONITOR" / "SOURCE SELECT".
bool isMonitorSourceSelectAssignment(const QString& functionKey, const QString& parameter1Key);
// A monitor source stored on another model read on this one: on the QZ-RACK
// "ST IN 1" gives "ST IN", elsewhere "ST IN" gives "ST IN 1"; anything else
// unchanged.
QString normalizeMonitorSource(const QString& functionKey, const QString& parameter1Key, const QString& value);
// Page Change texts: with withSel the parameter-1 text is "Bookmark w/" and
// the short text of the channel whose decimal code is parameter2Value ("-"
// for an empty, non-decimal, too large or invalid code); the parameter-2
// text is the bookmark's title, empty when optionValue is no bookmark.
// Always true.
bool bookmarkAssignmentTexts(bool withSel, const QString& parameter2Value, const QString& optionValue,
                             QString& parameter1Text, QString& parameter2Text);

// Reads a channel code written as unsigned decimal digits only (no sign,
// space or other character; at most 4294967295). False otherwise.
bool udParseChannelCode(const QString& text, std::uint32_t* code);

}  // namespace ZORVAN
