#pragma once

#include "ZorvanLinkServices.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>

namespace MMSFUNC {
class ListItemHandle;
}

// The argument texts of the console events that the editor sends, and the
// operations that carry out the events it receives. An argument text is a
// list of items "NAME:value" separated by one blank; values are escaped as
// the event channel defines (":", " " and "\" preceded by "\", TAB, LF, CR as
// "\t", "\n", "\r"). Each item is at most 254 bytes.
//
// Threads: called by the editor's synchronisation thread. Memory values go
// through addresses (the field's own lock); a recall is posted to the thread
// "DeviceControl" and carried out there.
namespace ZORVAN {

// Makers: empty the argument text, set the event name and append the items.
// 0, or 0x80000000 when an item could not be formatted (the text then holds
// the items made so far and must not be sent).
HResult makeKeepAliveEvent(std::string* eventName, std::string* argumentText);
// CHINFO = "Common/SelectedCH" of the field "ConsoleSetup" as a signed number.
HResult makeChangeSelectedChEvent(std::string* eventName, std::string* argumentText);
// SCN0INI SCN0REQ SCN1INI SCN1REQ LIB0INI LIB0REQ LIB1INI LIB1REQ.
HResult makeNotifySyncStatusEvent(std::string* eventName, std::string* argumentText,
                                  const ZorvanSyncCounters& status);
// TYPE "Editor" (client type 0) or "Dorvel" (1), SYNCDIR; another client type
// gives 0x80000000 and an empty text.
HResult makeSetClientTypeEvent(std::string* eventName, std::string* argumentText, std::int32_t clientType,
                               std::int32_t syncDirection);
// NUMBER, written even when empty.
HResult makeRecallSceneEvent(std::string* eventName, std::string* argumentText, const char* sceneNumber);
// OPERATE and then each further item only when its text is not empty.
HResult makePlayListChangeDirectoryEvent(std::string* eventName, std::string* argumentText,
                                         const char* directoryName, const char* number);
HResult makePlayListMarkEvent(std::string* eventName, std::string* argumentText, const char* kind,
                              const char* fileName, const char* number);
HResult makePlayListSortEvent(std::string* eventName, std::string* argumentText, const char* mode,
                              const char* direction);
HResult makeTransportEvent(std::string* eventName, std::string* argumentText, const char* operation,
                           const char* fileName, const char* number);

// Appliers of received events (source: the sending unit's id).
//
// "ChangeSelectedCH": the first CHINFO of at least 3 characters, when the
// preference "Editor/Synchronize/SyncSelectedCH/ConsoleToEditor" allows it
// (checkPreference), becomes "Common/SelectedCH" -- only when it is the code
// of a channel available on the current model. Always 0.
HResult applyChangeSelectedChEvent(std::uint32_t source, const char* argumentText, bool checkPreference);
// "NotifySyncStatus": 0x80000000 unless the source is 240..254; the named
// counters (the others 0) are written for unit source - 240. 0.
HResult applyNotifySyncStatusEvent(std::uint32_t source, const char* argumentText);
// "onRecalledScene": posts the recall notification of the scene named by
// NUMBER to "DeviceControl" with the status of STATUS. Only the statuses
// "Start" and "End" (the notifications) are posted: a peer cannot make the
// editor recall. 0 when posted, else 0x80000000.
HResult applyRecalledSceneEvent(std::uint32_t source, const char* argumentText);
// "onSetWarningMessage": ID and MESSAGE; the six link warnings are raised
// with the received text, other identifiers ignored (0). 0x80000000 when ID
// or MESSAGE is missing or empty.
HResult applySetWarningMessageEvent(std::uint32_t source, const char* argumentText);

// The scene of number text "A05"/"b12" (bank letter A or B, either case):
// bank 0 or 1 and the item's handle. 0, or 0x80000000 (notFound, when given,
// set only when the bank's list has no such item).
HResult findSceneByNumber(std::int32_t* bank, MMSFUNC::ListItemHandle* handle, const char* number,
                          std::uint32_t length, bool* notFound = nullptr);

}  // namespace ZORVAN
