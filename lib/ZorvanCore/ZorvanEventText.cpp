/*
 * Builds the argument texts of outgoing console events and carries out received ones. The makers
 * reset both output strings through zetStart and then add items with zetAppend, so one that fails
 * midway leaves a partial text behind. The appliers walk the received text with zetForEachItem,
 * collect what they need in local variables, and act after the walk: on memory through zetAddress,
 * through the link services, by a message to another thread, or through the warning manager. A
 * malformed tail therefore ends the walk but does not discard the items read before it.
 */
#include "ZorvanEventText.h"

#include "ZorvanChInfo.h"

#include "ThreadMessage.h"
#include "comctrl_EventMessenger.h"
#include "hlib_string.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneList.h"
#include "wmsg_WarningManager.h"

#include <cstring>

namespace {

constexpr std::uint32_t kZetStaticSetup = 4;
constexpr std::uint32_t kZetConsoleSetup = 15;
// Work area of one item; an item may use at most 254 bytes of it. The
// formatters keep room for a terminator after what they write, so the whole
// area goes to them for a 254-byte item to fit.
constexpr std::uint32_t kZetItemArea = 256;
constexpr std::uint32_t kZetItemMax = 254;
constexpr std::uint32_t kZetMessageArea = 256;

// The order must match the slot numbers computed in applyNotifySyncStatusEvent: 4 for a library,
// plus 2 for bank 1, plus 1 for a request. LIB1INI, for example, is entry 4 + 2 + 0 = 6.
const char* const kZetCounterNames[8] = {"SCN0INI", "SCN0REQ", "SCN1INI", "SCN1REQ",
                                          "LIB0INI", "LIB0REQ", "LIB1INI", "LIB1REQ"};

// The warnings a peer may raise here; applySetWarningMessageEvent compares the received ID with
// these names and shows nothing for others.
const char* const kZetLinkWarnings[] = {
    "WMID_RECALLED_SCENE",        "WMID_WRONG_WC",
    "WMID_SYNC_ERROR",            "WMID_USB_MISMATCH_WC_44100",
    "WMID_USB_MISMATCH_WC_48000", "WMID_DANTE_SYNC_WORDCLOCK_SUM",
};

// Appends one item "NAME:escaped value" (or "NAME:" and the number unescaped
// when number is given), separated from the text before it by one blank.
HResult zetAppend(std::string* text, const char* name, const char* value, const std::int32_t* number = nullptr) {
  // The item is built here first and joined to text only when complete, so a failure leaves text
  // as it was, without a stray blank at its end.
  char area[kZetItemArea];
  std::uint32_t used = 0;
  HResult r = 0;
  if (number != nullptr) {
    r = ComControl::eventFormatName(area, kZetItemArea, name, &used);
    if (r == 0) {
      // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
      // enough.
      char digits[16];
      std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(*number));
      const std::size_t n = std::strlen(digits);
      // Checked before the copy, since the digits are added by hand behind the name. With 250
      // bytes used, the five digits of 12345 would make 255 and are refused.
      if (used + n > kZetItemMax) {
        return 0x80000000u;
      }
      std::memcpy(area + used, digits, n);
      used += static_cast<std::uint32_t>(n);
    }
  } else {
    r = ComControl::eventFormat(area, kZetItemArea, name, value != nullptr ? value : "", &used);
  }
  // The number branch has already checked its length; for a text value this also refuses an item
  // of 255 bytes, which the area could hold but the item limit forbids.
  if (r != 0 || used > kZetItemMax) {
    return 0x80000000u;
  }
  if (!text->empty()) {
    text->push_back(' ');
  }
  // Appended by length, because the digits were copied without a terminator.
  text->append(area, used);
  return 0;
}

// Both pointers must be non-null; the makers test them before calling. Clearing here is what lets
// a maker reuse strings that still hold an earlier event.
void zetStart(std::string* eventName, std::string* argumentText, const char* name) {
  argumentText->clear();
  *eventName = name;
}

// Treats null like an empty text, so callers of the makers can pass null for an item they want
// left out.
bool zetNonEmpty(const char* text) { return text != nullptr && text[0] != '\0'; }

// One received item: its name and raw value.
struct ZetItem {
  // Name and value are used with their lengths and not as terminated strings, so code that needs a
  // C string must make a copy.
  const char* name = nullptr;
  std::uint32_t nameLength = 0;
  const char* value = nullptr;
  std::uint32_t valueLength = 0;
  bool is(const char* expected) const {
    // The length is compared first, which keeps memcmp inside the name and stops a longer name
    // such as CHINFO2 from matching CHINFO.
    return std::strlen(expected) == nameLength && std::memcmp(name, expected, nameLength) == 0;
  }
};

// Reads the items of a received text in order; stops at its end or at the
// first malformed item. visit answers false to stop early.
template <typename Visit>
void zetForEachItem(const char* text, Visit visit) {
  if (text == nullptr) {
    return;
  }
  const std::size_t total = std::strlen(text);
  std::size_t at = 0;
  while (at < total) {
    ZetItem item;
    std::uint32_t consumed = 0;
    const HResult r = ComControl::eventParse(&item.name, &item.nameLength, &item.value, &item.valueLength,
                                             text + at, static_cast<std::uint32_t>(total - at), &consumed);
    // An item that consumed nothing must end the walk too, or the loop would parse the same
    // position forever.
    if (r != 0 || consumed == 0) {
      return;
    }
    at += consumed;
    if (!visit(item)) {
      return;
    }
  }
}

// No failure is reported from here; callers learn of an unusable address from the result of
// getValue.
MMSFUNC::MMSAddress zetAddress(std::uint32_t field, const char* path) {
  MMSFUNC::FieldCollectionForQZ fields;
  MMSFUNC::MMSAddress address(&fields, field, nullptr, path);
  (void)address.setIndexList(nullptr, 0);
  return address;
}

}  // namespace

namespace ZORVAN {

HResult makeKeepAliveEvent(std::string* eventName, std::string* argumentText) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, "KeepAlive");
  // This event carries no items, so an empty argument text is the successful result.
  return 0;
}

HResult makeChangeSelectedChEvent(std::string* eventName, std::string* argumentText) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, "ChangeSelectedCH");
  const MMSFUNC::MMSAddress address = zetAddress(kZetConsoleSetup, "Common/SelectedCH");
  HVariant value;
  const HResult read = address.getValue(&value);
  // A failed read does not stop the event: it is sent with the code 0.
  const std::int32_t code = hlib_failed(read) ? 0 : value.toInt();
  return zetAppend(argumentText, "CHINFO", nullptr, &code);
}

HResult makeNotifySyncStatusEvent(std::string* eventName, std::string* argumentText,
                                  const ZorvanSyncCounters& status) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, "NotifySyncStatus");
  // The names table has eight entries, so status must not hold more. The first item that fails
  // ends the loop, leaving the earlier ones in the text.
  for (std::size_t i = 0; i < status.size(); ++i) {
    if (hlib_failed(zetAppend(argumentText, kZetCounterNames[i], nullptr, &status[i]))) {
      return 0x80000000u;
    }
  }
  return 0;
}

HResult makeSetClientTypeEvent(std::string* eventName, std::string* argumentText, std::int32_t clientType,
                               std::int32_t syncDirection) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, "SetClientType");
  // Tested after zetStart, so a refused type still leaves the event name set and the old arguments
  // removed.
  if (clientType != 0 && clientType != 1) {
    return 0x80000000u;
  }
  HResult r = zetAppend(argumentText, "TYPE", clientType == 0 ? "Editor" : "Dorvel");
  if (r == 0) {
    r = zetAppend(argumentText, "SYNCDIR", nullptr, &syncDirection);
  }
  return r;
}

HResult makeRecallSceneEvent(std::string* eventName, std::string* argumentText, const char* sceneNumber) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, "RecallScene");
  return zetAppend(argumentText, "NUMBER", sceneNumber != nullptr ? sceneNumber : "");
}

namespace {

// "OPERATE" always, then each named text that is not empty.
HResult zetOperate(std::string* eventName, std::string* argumentText, const char* event, const char* operate,
                   std::initializer_list<std::pair<const char*, const char*>> items) {
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000000u;
  }
  zetStart(eventName, argumentText, event);
  if (hlib_failed(zetAppend(argumentText, "OPERATE", operate != nullptr ? operate : ""))) {
    return 0x80000000u;
  }
  // Null and empty texts are skipped without an error. A null DIRNAME with NUMBER "3" gives
  // "OPERATE:ChangeDirectory NUMBER:3".
  for (const auto& item : items) {
    if (zetNonEmpty(item.second) && hlib_failed(zetAppend(argumentText, item.first, item.second))) {
      return 0x80000000u;
    }
  }
  return 0;
}

}  // namespace

HResult makePlayListChangeDirectoryEvent(std::string* eventName, std::string* argumentText,
                                         const char* directoryName, const char* number) {
  return zetOperate(eventName, argumentText, "PlayList", "ChangeDirectory",
                    {{"DIRNAME", directoryName}, {"NUMBER", number}});
}

HResult makePlayListMarkEvent(std::string* eventName, std::string* argumentText, const char* kind,
                              const char* fileName, const char* number) {
  return zetOperate(eventName, argumentText, "PlayList", "Mark",
                    {{"KIND", kind}, {"FILENAME", fileName}, {"NUMBER", number}});
}

HResult makePlayListSortEvent(std::string* eventName, std::string* argumentText, const char* mode,
                              const char* direction) {
  return zetOperate(eventName, argumentText, "PlayList", "Sort", {{"MODE", mode}, {"DIR", direction}});
}

HResult makeTransportEvent(std::string* eventName, std::string* argumentText, const char* operation,
                           const char* fileName, const char* number) {
  return zetOperate(eventName, argumentText, "Transport", operation, {{"FILENAME", fileName}, {"NUMBER", number}});
}

HResult applyChangeSelectedChEvent(std::uint32_t source, const char* argumentText, bool checkPreference) {
  ZetItem chinfo;
  bool found = false;
  zetForEachItem(argumentText, [&](const ZetItem& item) {
    // A CHINFO that is too short does not end the search: after "CHINFO:12" a later "CHINFO:123"
    // is still taken. The copy kept in chinfo holds pointers, not text, so argumentText must stay
    // unchanged until the value is converted below.
    if (item.is("CHINFO") && item.valueLength >= 3) {
      chinfo = item;
      found = true;
      return false;
    }
    return true;
  });
  if (!found) {
    return 0;
  }
  if (checkPreference) {
    const MMSFUNC::MMSAddress preference =
        zetAddress(kZetStaticSetup, "Editor/Synchronize/SyncSelectedCH/ConsoleToEditor");
    HVariant allowed;
    // A preference that cannot be read counts as switched off, so the selection stays as it is.
    if (hlib_failed(preference.getValue(&allowed)) || allowed.toInt() == 0) {
      return 0;
    }
  }
  HVariant received;
  int kind = 0;
  if (hlib_failed(hlib_textToVariant(&received, &kind, chinfo.value, chinfo.valueLength))) {
    return 0;
  }
  // Only the code of a channel of the current model is taken.
  if (kind == HLIB_LITERAL_REAL) {
    return 0;
  }
  // The code travels as a signed number, and the cast restores its 32 bits: -1 becomes 0xFFFFFFFF.
  const auto code = static_cast<std::uint32_t>(received.toInt());
  const ZorvanChInfo channel(code);
  if (!channel.isValid() || channel.getKind() < ZorvanChInfo::kInput || !channel.isAvailable()) {
    return 0;
  }
  MMSFUNC::MMSAddress selected = zetAddress(kZetConsoleSetup, "Common/SelectedCH");
  HVariant current;
  // An unchanged selection is not written again, so a repeated event causes no second write. If
  // the current value cannot be read, the write goes ahead.
  if (!hlib_failed(selected.getValue(&current)) && static_cast<std::uint32_t>(current.toInt()) == code) {
    return 0;
  }
  (void)selected.setValue(HVariant(code), static_cast<std::uint8_t>(source));
  return 0;
}

HResult applyNotifySyncStatusEvent(std::uint32_t source, const char* argumentText) {
  // Also keeps the subtraction below from wrapping: source 240 becomes unit 0 and 254 becomes unit
  // 14.
  if (source < 240 || source > 254) {
    return 0x80000000u;
  }
  ZorvanSyncCounters counters{};
  zetForEachItem(argumentText, [&](const ZetItem& item) {
    // With exactly seven characters, the fixed offsets below (kind at 0, bank at 3, phase at 4)
    // stay inside the name. Other names are skipped, not treated as errors.
    if (item.nameLength != 7) {
      return true;
    }
    const bool scene = std::memcmp(item.name, "SCN", 3) == 0;
    const bool library = std::memcmp(item.name, "LIB", 3) == 0;
    const char bank = item.name[3];
    const bool initial = std::memcmp(item.name + 4, "INI", 3) == 0;
    const bool requested = std::memcmp(item.name + 4, "REQ", 3) == 0;
    if (!(scene || library) || (bank != '0' && bank != '1') || !(initial || requested)) {
      return true;
    }
    // SCN1INI gives 0 + 2 + 0 = 2 and LIB1REQ gives 4 + 2 + 1 = 7, the same order that
    // makeNotifySyncStatusEvent sends. When a name is repeated, the last value stays.
    const std::size_t slot = (library ? 4u : 0u) + (bank == '1' ? 2u : 0u) + (requested ? 1u : 0u);
    std::int32_t value = 0;
    (void)hlib_strtol(&value, item.value, nullptr, 10, item.valueLength);
    counters[slot] = value;
    return true;
  });
  const ZorvanLinkServices services = getLinkServices();
  // The writer is optional; without one the event is accepted and its counters are dropped.
  if (services.writeSyncStatus) {
    (void)services.writeSyncStatus(source - 240, counters);
  }
  return 0;
}

HResult findSceneByNumber(std::int32_t* bank, MMSFUNC::ListItemHandle* handle, const char* number,
                          std::uint32_t length, bool* notFound) {
  // The outputs are reset before any check, so a failing call cannot leave the scene of an earlier
  // one in them.
  if (bank != nullptr) {
    *bank = 0;
  }
  if (handle != nullptr) {
    handle->clear();
  }
  // This return comes before notFound is touched, so the caller must initialise that flag itself.
  if (number == nullptr || length == 0) {
    return 0x80000000u;
  }
  if (notFound != nullptr) {
    *notFound = false;
  }
  std::int32_t which = 0;
  if (number[0] == 'A' || number[0] == 'a') {
    which = 0;
  } else if (number[0] == 'B' || number[0] == 'b') {
    which = 1;
  } else {
    return 0x80000000u;
  }
  // Set as soon as the letter is known, so bank can be 1 although no scene was found. Success must
  // be judged by the result or the handle.
  if (bank != nullptr) {
    *bank = which;
  }
  MMSFUNC::ISceneList* list = linkSceneList(which);
  // A missing list is a failure without notFound, which tells it apart from a list that lacks the
  // item.
  if (list == nullptr) {
    return 0x80000000u;
  }
  // The number is bounded by its length while findItem takes a C string, hence the copy. The bank
  // letter stays part of the searched text, and the handle, not the result of findItem, decides
  // whether the scene exists.
  MMSFUNC::ListItemHandle found;
  (void)list->findItem(&found, std::string(number, length).c_str());
  if (!found.isValid()) {
    if (notFound != nullptr) {
      *notFound = true;
    }
    return 0x80000000u;
  }
  if (handle != nullptr) {
    *handle = found;
  }
  return 0;
}

HResult applyRecalledSceneEvent(std::uint32_t source, const char* argumentText) {
  std::string status;
  std::int32_t bank = 0;
  MMSFUNC::ListItemHandle handle;
  // The last NUMBER counts, even a bad one, because findSceneByNumber clears the handle first. An
  // empty STATUS leaves an earlier one in place.
  zetForEachItem(argumentText, [&](const ZetItem& item) {
    if (item.is("STATUS")) {
      if (item.valueLength != 0) {
        status.assign(item.value, item.valueLength);
      }
    } else if (item.is("NUMBER")) {
      (void)findSceneByNumber(&bank, &handle, item.value, item.valueLength);
    }
    return true;
  });
  // The peer only tells of a recall it made; "Do" or any other status would
  // make the editor recall on the peer's word.
  if (!handle.isValid() || (status != "Start" && status != "End")) {
    return 0x80000000u;
  }
  TMS::AbstractMessage message;
  // The results are combined so that one test before sending covers every field; a message with a
  // field that failed is not sent.
  HResult r = message.setCommand(2, 0);
  r |= message.setString("CommandName", "Scene");
  r |= message.setString("Operation", "Recall");
  r |= message.setString("Status", status.c_str());
  r |= message.setUInt32("Factor", source);
  r |= message.setInt32("Category", bank);
  r |= message.setUInt32("ListIndex", static_cast<std::uint32_t>(handle.getIndex()));
  // The name comes from the editor's own list item, not from the received text.
  r |= message.setString("FileName", handle.getName().c_str());
  if (hlib_failed(r) || hlib_failed(message.send("DeviceControl"))) {
    return 0x80000000u;
  }
  return 0;
}

HResult applySetWarningMessageEvent(std::uint32_t source, const char* argumentText) {
  (void)source;
  std::string identifier;
  char message[kZetMessageArea] = {};
  zetForEachItem(argumentText, [&](const ZetItem& item) {
    if (item.is("ID")) {
      // The ID is compared as received, without unescaping; the known names hold no character that
      // would need it.
      identifier.assign(item.value, item.valueLength);
    } else if (item.is("MESSAGE")) {
      if (item.valueLength == 0) {
        // An empty MESSAGE erases an earlier one, so the event fails below unless another text
        // follows.
        message[0] = '\0';
        return true;
      }
      char text[kZetMessageArea];
      std::uint32_t written = 0;
      // Unescaped into a separate buffer so that a failure cannot damage a message already
      // accepted. Returning false also ends the walk, so an ID placed after such an item is not
      // read.
      if (ComControl::eventUnescape(text, sizeof(text), item.value, item.valueLength, &written) != 0) {
        return false;  // does not fit: the message stays as it was
      }
      text[written] = '\0';
      std::memcpy(message, text, written + 1);
    }
    return true;
  });
  // Tested before the list of known warnings, so an unknown ID without a message is a failure,
  // while an unknown ID with one returns 0.
  if (identifier.empty() || message[0] == '\0') {
    return 0x80000000u;
  }
  for (const char* known : kZetLinkWarnings) {
    if (identifier == known) {
      (void)WMSG::showWarningWithText(identifier.c_str(), message);
      break;
    }
  }
  return 0;
}

}  // namespace ZORVAN
