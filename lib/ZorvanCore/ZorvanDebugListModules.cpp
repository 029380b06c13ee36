// The "Scene" and "Library" modules of the debug console.

#include "ZorvanDebugModules.h"

#include "ZorvanDebugPrint.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanKeyServices.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanUserLevel.h"

#include "TMSDefs.h"
#include "ThreadMessage.h"
#include "dbgc_ModuleSupport.h"
#include "dbgc_fileCommand.h"
#include "fcache_FileAccessor.h"
#include "fsw.h"
#include "hlib_variant.h"
#include "mmsf_Exclusive.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

// The one failure code of both modules: the two entry points at the end replace any failed result
// with it, so a caller learns that a command failed but not why. Reasons reach the user only as
// printed error lines.
constexpr HResult kZdlFail = 0x80000000u;
constexpr const char* kZdlCreator = "Halvex Corporation";

// Text only: zdlScene compares the command words itself, so a command added or renamed there has
// to be changed here by hand as well.
const char* const kZdlSceneHelp[] = {
    "help | ?                      : This help\n",
    "recall [p/u] nnn              : Recall scene[nnn].\n",
    "store [p/u] nnn title comment : Store/Overwrite to scene[nnn].\n",
    "remove [p/u] nnn              : Delete scene[nnn].\n",
    "copy [p/u] nnn mmm            : Copy scene[nnn] to scene[mmm].\n",
    "list [p/u]                    : Display scene list.\n",
    "\n",
    "--- p = PresetSceneList, u = UserSceneList\n",
    "\n",
};

const char* const kZdlLibraryHelp[] = {
    "help | ?                                  : This help\n",
    "recall [p/u/f] nnn chtype ch libtype      : Recall library item[nnn].\n",
    "store [p/u/f] nnn chtype ch title comment : Store/Overwrite to library item[nnn].\n",
    "remove [p/u/f] nnn                        : Delete library item[nnn].\n",
    "duplicate [p/u/f] nnn                     : Duplicate library item[nnn].\n",
    "list [p/u/f]                              : Display library item list.\n",
    "\n",
    "save filenameWithoutExtention             : Save project file.\n",
    "load filename                             : Load project file.\n",
    "abort                                     : Abort to save/load.\n",
    "savediaglog                               : Save diagnostics log.\n",
    "\n",
    "pack outputDir outputFile inputDir versionString [scrambleKey] : Pack all files in [inputDir].\n",
    "unpack inputDir inputFile outputDir              : Unpack all packed files to [outputDir].\n",
    "\n",
    "saveuseraccount filename                  : Save UserAccount(security field) to file.\n",
    "loaduseraccount filename                  : Load UserAccount(security field) from file.\n",
    "loaduserlevel filename srcIndex destIndex : Load UserLevel from UserAccount(security field) file.\n",
    "copyuserlevel srcIndex destIndex          : Copy UserLevel.\n",
    "useraccount index                         : Display Account/UserLevel Information.\n",
    "\n",
    "--- p = PresetLibraryList, u = UserLibraryList, f = FXPresetList\n",
    "--- chtype = ch/stin/fxrtn/group/aux/st/mono/dca/fx/insfx\n",
    "--- libtype = all/eq/gate/comp/leveler/ducker/geq/fx\n",
    "\n",
};

// The bank of a list word: "p" the preset (first) list, "u" the user
// (second); any other word names no list, so that a mistyped word never
// reaches the user's items.
bool zdlListIndex(const DBGC::StringElement& word, std::uint32_t* index) {
  if (word.equals("p")) {
    *index = 0;
    return true;
  }
  if (word.equals("u")) {
    *index = 1;
    return true;
  }
  // index is left as the caller had it, so callers must go by the result and not by the value they
  // started with.
  return false;
}

// The item name of a scene number word in a bank: the bank's letter and two
// digits ("B05"), as the console's scene lists name their items; false for a
// word that is no decimal number or a number past the bank's 100 scenes
// (never another scene instead).
bool zdlSceneName(const DBGC::StringElement& word, std::uint32_t bank, std::string* name) {
  std::uint32_t number = 0;
  // The parse is tested first, so number is compared only when it was really read. 99 passes and
  // 100 is refused; on refusal name keeps what it held.
  if (hlib_failed(DBGC::parseDecimal(word, &number)) || number > 99) {
    return false;
  }
  *name = composeSceneText(static_cast<std::int32_t>(bank), static_cast<std::int32_t>(number));
  return true;
}

// A word as it may be shown: characters outside printable ASCII as '?'.
std::string zdlShown(const char* text) {
  // A std::string must not be built from a null pointer, so a missing word is shown as empty text.
  std::string out = text != nullptr ? text : "";
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      c = '?';
    }
  }
  return out;
}

// folder + "/" + name for a plain name that is not a symbolic link; false
// (with the error line) otherwise.
bool zdlResolve(DBGC::DebugConsole* console, const std::string& folder, const DBGC::StringElement& word,
                std::string* path) {
  // An empty folder is refused too, since joining it with "x" would give "/x", a path at the root
  // of the file system.
  if (folder.empty() || !DBGC::isPlainName(word.c_str())) {
    (void)console->print("Error: \"%s\" is not a plain name inside its folder.\n", zdlShown(word.c_str()).c_str());
    return false;
  }
  *path = folder + "/" + word.c_str();
  struct stat info {};
  // lstat examines the name itself, where stat would follow the link and never report one. A name
  // that does not exist makes lstat fail and is let through, leaving that case to the command that
  // uses the path.
  if (::lstat(path->c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    (void)console->print("Error: \"%s\" is a link; it is not followed.\n", zdlShown(word.c_str()).c_str());
    return false;
  }
  return true;
}

// A plain name (no folder to join it to: the service resolves it in its own).
bool zdlPlainName(DBGC::DebugConsole* console, const DBGC::StringElement& word) {
  if (DBGC::isPlainName(word.c_str())) {
    return true;
  }
  (void)console->print("Error: \"%s\" is not a plain name inside its folder.\n", zdlShown(word.c_str()).c_str());
  return false;
}

// --- Scene -------------------------------------------------------------------

struct ZdlSceneRow {
  // The slot number in the list, not the position among the printed rows: empty slots are skipped,
  // so the numbers shown can have gaps.
  int index;
  std::string itemName;
  std::string title;
  std::string comment;
  std::string fileName;
  FILECACHE::DateTime time;
};

// Reads one text field of an item by its path. A failed read or a null text gives an empty string,
// so one unreadable field does not cost the item its row. The result is a copy, because value and
// its text end with this function.
std::string zdlSceneText(ZorvanSceneList* list, const MMSFUNC::ListItemHandle& handle, const char* path) {
  HVariant value;
  if (hlib_failed(list->getValue(handle, path, nullptr, 0, value, 0)) || value.toString() == nullptr) {
    return std::string();
  }
  return value.toString();
}

// Works in two passes, one over the slots and one over the collected rows. An empty list prints
// nothing and still counts as success.
HResult zdlSceneList(DBGC::DebugConsole* console, ZorvanSceneList* list) {
  // Read first, print afterwards: the list's lock is never held while this
  // thread waits for the output lock.
  std::vector<ZdlSceneRow> rows;
  const std::uint32_t slots = list->getSlotCount();
  for (std::uint32_t i = 0; i < slots; ++i) {
    MMSFUNC::ListItemHandle handle;
    // Either sign marks a slot without an item: a failing call or a handle that is not valid. Both
    // only skip the slot, and the loop goes on to the next.
    if (hlib_failed(list->getHandleByIndex(&handle, static_cast<std::int32_t>(i))) || !handle.isValid()) {
      continue;
    }
    ZdlSceneRow row;
    row.index = static_cast<int>(i);
    list->getItemName(row.itemName, handle);
    list->getFileName(row.fileName, handle);
    row.title = zdlSceneText(list, handle, "Info/Title");
    row.comment = zdlSceneText(list, handle, "Info/Comment");
    // Year 0 is treated like a failed read. Such a row gets a fixed date and prints as "2000/01/01
    // - 00:00:00", which keeps the line in its usual form.
    if (hlib_failed(list->getTimeStamp(handle, row.time, true)) || row.time.year == 0) {
      row.time = FILECACHE::DateTime{2000, 1, 1, 0, 0, 0};
    }
    rows.push_back(row);
  }
  // The lock keeps the rows of one listing together. If it cannot be had the rows are printed all
  // the same, and locked remembers this so that a lock not taken is not released.
  const bool locked = !hlib_failed(console->lockOutput());
  for (const ZdlSceneRow& r : rows) {
    (void)console->print("%3d : [%s]%s (%s)\t\t - %s (%04d/%02d/%02d - %02d:%02d:%02d)\n", r.index,
                         r.itemName.c_str(), r.title.c_str(), r.comment.c_str(), r.fileName.c_str(), r.time.year,
                         r.time.month, r.time.day, r.time.hour, r.time.minute, r.time.second);
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

// Checks run from the general to the particular: list word, list, command, scene number. The bank
// from argv[1] serves twice, to pick the list and to build the item names in zdlSceneName, so both
// always refer to the same bank.
HResult zdlScene(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 2) {
    return kZdlFail;
  }
  std::uint32_t bank = 0;
  if (!zdlListIndex(argv[1], &bank)) {
    (void)console->print("Error: the list is \"p\" or \"u\".\n");
    return kZdlFail;
  }
  // The facade is a temporary that is gone after this statement, while list is used until the
  // function returns; the list must therefore not belong to the facade object.
  ZorvanSceneList* list = ZorvanSceneListFacade().getSceneList(bank);
  if (list == nullptr) {
    return kZdlFail;
  }
  const DBGC::StringElement& command = argv[0];
  // Handled before the number is parsed, because it is the one command here that takes no scene
  // number.
  if (command.equals("list")) {
    return zdlSceneList(console, list);
  }
  std::string name;
  // The count is tested first, so argv[2] is not touched for a line such as "recall u", which has
  // only two words.
  if (argc < 3 || !zdlSceneName(argv[2], bank, &name)) {
    return kZdlFail;
  }
  // Comes before the lookup below because the scene need not exist yet. With "store u 5 Intro
  // Quiet" argc is 5, argv[3] is the title "Intro" and argv[4] the comment "Quiet"; both are
  // required.
  if (command.equals("store")) {
    if (argc < 5) {
      return kZdlFail;
    }
    return list->store(name.c_str(), argv[3].c_str(), argv[4].c_str(), kZdlCreator, 0, 0, 0, 0);
  }
  // The result of the lookup is dropped on purpose: the commands below test handle.isValid()
  // instead, and each of them fails for a scene that was not found.
  MMSFUNC::ListItemHandle handle;
  (void)list->findItem(&handle, name.c_str());
  if (command.equals("recall")) {
    return handle.isValid() ? list->recall(handle, 0, 0, 0) : kZdlFail;
  }
  if (command.equals("remove")) {
    return handle.isValid() ? list->remove(handle) : kZdlFail;
  }
  if (command.equals("copy")) {
    std::string target;
    // The target name is built with the same bank as the source, so a copy stays inside one list.
    // The source must exist; whether the target is already occupied is not asked here.
    if (argc < 4 || !zdlSceneName(argv[3], bank, &target) || !handle.isValid()) {
      return kZdlFail;
    }
    return list->copyFrom(list, name.c_str(), target.c_str(), false);
  }
  return kZdlFail;
}

// --- Library: list items -------------------------------------------------------

// The channel prefix and index of chtype and the 1-based channel number;
// false for an unknown type or channel 0.
bool zdlChannel(const DBGC::StringElement& type, std::uint32_t channel, std::string* prefix, std::uint32_t* index) {
  // Channel numbers are typed from 1 and used from 0. Without this test the unsigned channel - 1
  // would wrap to 4294967295 for channel 0.
  if (channel == 0) {
    return false;
  }
  // Maps the typed word to the prefix that the library list's channel calls are given. "aux" is
  // not in the table because its prefix depends on the channel number as well.
  const struct {
    const char* word;
    const char* prefix;
  } kinds[] = {{"ch", "CH"},   {"stin", "STIN"}, {"fxrtn", "FXRN"}, {"group", "GRP"}, {"st", "ST"},
               {"mono", "MONO"}, {"dca", "DCA"},   {"fx", "FX"},      {"insfx", "InFX"}};
  *index = channel - 1;
  // Aux numbers run on across two prefixes: 1 to 8 become "MX" with index 0 to 7, and counting
  // starts again after that, so 9 becomes "MXst" index 0 and 10 becomes "MXst" index 1.
  if (type.equals("aux")) {
    *prefix = channel <= 8 ? "MX" : "MXst";
    *index = channel <= 8 ? channel - 1 : channel - 9;
    return true;
  }
  for (const auto& kind : kinds) {
    if (type.equals(kind.word)) {
      *prefix = kind.prefix;
      return true;
    }
  }
  // index has already been written at this point, while prefix has not, so after false neither may
  // be used.
  return false;
}

// Gives null for an unknown word, which the caller must test. The pointer returned refers to a
// string literal, so it stays valid after the local table is gone.
const char* zdlLibraryKind(const DBGC::StringElement& word) {
  const struct {
    const char* word;
    const char* kind;
  } kinds[] = {{"all", "ALL"},         {"eq", "EQ"},         {"gate", "GATE"}, {"comp", "COMP"},
               {"leveler", "LEVELER"}, {"ducker", "DUCKER"}, {"geq", "GEQ"},   {"fx", "FX"}};
  for (const auto& kind : kinds) {
    if (word.equals(kind.word)) {
      return kind.kind;
    }
  }
  return nullptr;
}

// The library counterpart of zdlSceneText, with the same rule: a failed read or a null text
// becomes an empty string.
std::string zdlItemText(ZorvanLibraryList* list, const MMSFUNC::ListItemHandle& handle, const char* path) {
  HVariant value;
  if (hlib_failed(list->getItemValue(handle, path, nullptr, 0, &value, 0)) || value.toString() == nullptr) {
    return std::string();
  }
  return value.toString();
}

// Keeps the order of zdlSceneList: all calls on the list are finished before the output lock is
// taken. Moving a list call into the print loop would bring both locks together.
HResult zdlLibraryList(DBGC::DebugConsole* console, ZorvanLibraryList* list) {
  struct Row {
    int index;
    std::string title;
    std::string comment;
    std::string text;
    fsw_dateTime time;
  };
  std::vector<Row> rows;
  const std::uint32_t slots = list->getSlotCount();
  for (std::uint32_t i = 0; i < slots; ++i) {
    // This list returns the handle itself and no result code, so an invalid handle is the only
    // sign of an empty slot.
    const MMSFUNC::ListItemHandle handle = list->getHandleByIndex(static_cast<std::int32_t>(i));
    if (!handle.isValid()) {
      continue;
    }
    // The row starts with the fallback date, which stays unless a usable time stamp is found
    // below.
    Row row{static_cast<int>(i), zdlItemText(list, handle, "Info/Title"), zdlItemText(list, handle, "Info/Comment"),
            handle.getName(), fsw_dateTime{2000, 1, 1, 0, 0, 0}};
    // Read into a separate variable, so that a failing call or a stamp with year 0 cannot disturb
    // the date already in the row.
    fsw_dateTime stamp{};
    if (!hlib_failed(list->getItemTimeStamp(handle, &stamp, true)) && stamp.year != 0) {
      row.time = stamp;
    }
    rows.push_back(row);
  }
  const bool locked = !hlib_failed(console->lockOutput());
  for (const Row& r : rows) {
    (void)console->print("%3d : %s (%s)\t\t - %s (%04d/%02d/%02d - %02d:%02d:%02d)\n", r.index, r.title.c_str(),
                         r.comment.c_str(), r.text.c_str(), r.time.year, r.time.month, r.time.day, r.time.hour,
                         r.time.minute, r.time.second);
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

// Items are addressed by slot number here, not by a composed name as scenes are. For "recall u 5
// ch 3 eq" the bank is 1, the slot 5, the prefix "CH" with index 2 and the kind "EQ".
HResult zdlLibraryItems(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 2) {
    return kZdlFail;
  }
  std::uint32_t bank = 0;
  if (!zdlListIndex(argv[1], &bank)) {
    (void)console->print("Error: the list is \"p\" or \"u\".\n");
    return kZdlFail;
  }
  ZorvanLibraryList* list = ZorvanLibraryListFacade().getLibraryList(bank);
  if (list == nullptr) {
    return kZdlFail;
  }
  const DBGC::StringElement& command = argv[0];
  if (command.equals("list")) {
    return zdlLibraryList(console, list);
  }
  std::uint32_t number = 0;
  // getHandleByIndex is called with a signed 32-bit number, so the largest accepted value is
  // 2147483647; one more would turn negative in the cast.
  if (argc < 3 || hlib_failed(DBGC::parseDecimal(argv[2], &number)) || number > 0x7FFFFFFFu) {
    return kZdlFail;
  }
  // May be invalid when the slot is empty. Only store accepts that; the other commands test it and
  // fail.
  const MMSFUNC::ListItemHandle handle = list->getHandleByIndex(static_cast<std::int32_t>(number));
  if (command.equals("recall") || command.equals("store")) {
    const bool store = command.equals("store");
    std::uint32_t channel = 0;
    std::string prefix;
    std::uint32_t index = 0;
    // store reads up to argv[6] (title and comment) and recall up to argv[5] (libtype), hence 7
    // and 6 words. The count is tested before any of these words is read.
    if (argc < (store ? 7 : 6) || hlib_failed(DBGC::parseDecimal(argv[4], &channel)) ||
        !zdlChannel(argv[3], channel, &prefix, &index)) {
      return kZdlFail;
    }
    if (store) {
      MMSFUNC::ListItemHandle stored;
      // An occupied slot hands over its handle as the item to overwrite. For an empty slot null is
      // passed, and the number typed is not handed on.
      return list->storeChannelItem(&stored, handle.isValid() ? &handle : nullptr, prefix.c_str(), index,
                                    argv[5].c_str(), argv[6].c_str(), "", kZdlCreator, 0);
    }
    const char* kind = zdlLibraryKind(argv[5]);
    if (kind == nullptr || !handle.isValid()) {
      return kZdlFail;
    }
    return list->recallChannelItem(handle, prefix.c_str(), index, kind, 0);
  }
  if (command.equals("remove")) {
    return handle.isValid() ? list->removeItem(handle) : kZdlFail;
  }
  // "copy" is taken as a second word for "duplicate". The list is both source and target, so the
  // new item stays in the same bank; its handle is received but not needed here.
  if (command.equals("copy") || command.equals("duplicate")) {
    MMSFUNC::ListItemHandle copy;
    return handle.isValid() ? list->copyItemFrom(list, handle, &copy, false) : kZdlFail;
  }
  return kZdlFail;
}

// --- Library: files and accounts -------------------------------------------------

std::string zdlStorageFolder() { return ZorvanProductInfo::getInstance().getStoragePath(); }

// Both folders are placed below the storage folder, while the file name is only checked, as it
// travels as its own word. "pack out a.bin in 1.0" becomes "pack", "<storage>/out", "a.bin",
// "<storage>/in", "1.0".
HResult zdlPack(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 5) {
    return kZdlFail;
  }
  const std::string storage = zdlStorageFolder();
  std::string output;
  std::string input;
  // The first word refused ends the chain, so the user sees one error line, and nothing has been
  // started by then.
  if (!zdlResolve(console, storage, argv[1], &output) || !zdlPlainName(console, argv[2]) ||
      !zdlResolve(console, storage, argv[3], &input)) {
    return kZdlFail;
  }
  // Holds bare pointers into output, input and argv. None of these strings may be changed or
  // destroyed before dbgc_fileCommand returns.
  std::vector<const char*> words = {"pack", output.c_str(), argv[2].c_str(), input.c_str(), argv[4].c_str()};
  // Without a sixth word the list stays at five entries; no empty word is put in its place, so the
  // count tells whether the optional word was given.
  if (argc > 5 && argv[5].c_str() != nullptr) {
    words.push_back(argv[5].c_str());
  }
  return dbgc_fileCommand(static_cast<int>(words.size()), words.data());
}

// The folders come in the opposite order to pack: argv[1] is the one read from and argv[3] the one
// written to. Both get the same checks as there.
HResult zdlUnpack(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 4) {
    return kZdlFail;
  }
  const std::string storage = zdlStorageFolder();
  std::string input;
  std::string output;
  if (!zdlResolve(console, storage, argv[1], &input) || !zdlPlainName(console, argv[2]) ||
      !zdlResolve(console, storage, argv[3], &output)) {
    return kZdlFail;
  }
  const char* words[] = {"unpack", input.c_str(), argv[2].c_str(), output.c_str()};
  return dbgc_fileCommand(4, words);
}

// Does not write the log itself: it sends the command name and the target path in a message to
// "Diag" and returns the result of that send.
HResult zdlSaveDiagLog() {
  // The name is fixed, so every call asks for the same path in the storage folder.
  const std::string path = zdlStorageFolder() + "/DiagLog.txt";
  TMS::AbstractMessage message;
  HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
  // The results are gathered with OR and tested once at the end. This relies on failure being
  // marked by a bit that OR preserves, such as the top bit in kZdlFail.
  r |= message.setString("CommandName", "SaveDiagLog");
  r |= message.setString("Path", path.c_str());
  return hlib_failed(r) ? kZdlFail : message.sendWithWaiting("Diag");
}

// The console as the account print routine takes it.
class ZdlConsolePrint : public IDebugPrint {
 public:
  explicit ZdlConsolePrint(DBGC::DebugConsole* console) : m_console(console) {}
  HResult vprint(const char* format, va_list args) override { return m_console->vprint(format, args); }

 private:
  // Borrowed, not owned: the console must outlive this object, which holds here because it exists
  // only for the length of one dump call.
  DBGC::DebugConsole* m_console;
};

// Expects one of the five words that zdlLibrary lists. The last, "copyuserlevel", is reached by
// elimination, so a word added to that list without its own branch here would run as a copy of
// user levels.
HResult zdlAccounts(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  const DBGC::StringElement& command = argv[0];
  if (command.equals("useraccount")) {
    std::uint32_t index = 0;
    // The upper bound keeps the cast to a signed index from going negative.
    if (argc < 2 || hlib_failed(DBGC::parseDecimal(argv[1], &index)) || index > 0x7FFFFFFFu) {
      return kZdlFail;
    }
    ZdlConsolePrint print(console);
    // The print routine masks the password.
    return ZorvanUserLevel::dump(&print, static_cast<std::int32_t>(index));
  }
  // Can be null, so each command below tests it before use, after its arguments have been checked.
  MMSFUNC::ExclusiveUserLevel* level = ZorvanUserLevel::getUserLevel();
  if (command.equals("saveuseraccount")) {
    if (argc < 2 || !zdlPlainName(console, argv[1])) {
      return kZdlFail;
    }
    return level != nullptr ? level->saveUserLevelFile(argv[1].c_str(), 3, 0) : kZdlFail;
  }
  if (command.equals("loaduseraccount")) {
    if (argc < 2 || !zdlPlainName(console, argv[1])) {
      return kZdlFail;
    }
    return level != nullptr ? level->loadUserLevelFile(argv[1].c_str(), 3, 0, 0) : kZdlFail;
  }
  if (command.equals("loaduserlevel")) {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    // The file name is checked before the two indexes, so a refused name prints its error line,
    // while a bad index fails without one.
    if (argc < 4 || !zdlPlainName(console, argv[1]) || hlib_failed(DBGC::parseDecimal(argv[2], &from)) ||
        hlib_failed(DBGC::parseDecimal(argv[3], &to)) || from > 0x7FFFFFFFu || to > 0x7FFFFFFFu) {
      return kZdlFail;
    }
    return level != nullptr ? level->loadUserLevelFile(argv[1].c_str(), 1, static_cast<std::int32_t>(from),
                                                       static_cast<std::int32_t>(to))
                            : kZdlFail;
  }
  // "copyuserlevel"
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  // There is no file word in this command, so the indexes start at argv[1]: "copyuserlevel 2 5"
  // copies from 2 to 5.
  if (argc < 3 || hlib_failed(DBGC::parseDecimal(argv[1], &from)) || hlib_failed(DBGC::parseDecimal(argv[2], &to)) ||
      from > 0x7FFFFFFFu || to > 0x7FFFFFFFu) {
    return kZdlFail;
  }
  return level != nullptr ? level->copyUserLevel(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to))
                          : kZdlFail;
}

// Sorts commands by the kind of arguments they take. Those without a list word are picked out
// first, since zdlLibraryItems at the end reads argv[1] as the list. An unknown command ends up
// there too and fails.
HResult zdlLibrary(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  const DBGC::StringElement& command = argv[0];
  if (command.equals("pack")) {
    return zdlPack(console, argc, argv);
  }
  if (command.equals("unpack")) {
    return zdlUnpack(console, argc, argv);
  }
  if (command.equals("save") || command.equals("load")) {
    if (argc < 2 || !zdlPlainName(console, argv[1])) {
      return kZdlFail;
    }
    ZorvanFileListFacade files;
    return command.equals("save") ? files.saveProject(nullptr, argv[1].c_str(), "", nullptr)
                                  : files.loadProject(nullptr, argv[1].c_str(), nullptr);
  }
  if (command.equals("abort")) {
    // Goes through a new facade object, not the one that began the save or load, so it depends on
    // state kept outside the facade.
    return ZorvanFileListFacade().abort();
  }
  if (command.equals("savediaglog")) {
    return zdlSaveDiagLog();
  }
  for (const char* word : {"saveuseraccount", "loaduseraccount", "loaduserlevel", "copyuserlevel", "useraccount"}) {
    if (command.equals(word)) {
      return zdlAccounts(console, argc, argv);
    }
  }
  return zdlLibraryItems(console, argc, argv);
}

}  // namespace

// The entry point of the module. Its first check is what allows the functions above to use console
// and argv[0] without testing them again.
HResult debugModuleScene(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return kZdlFail;
  }
  // Answered before any list is looked up, so help works without a list word and even when no
  // scene list is available.
  if (argv[0].equals("help") || argv[0].equals("?")) {
    return DBGC::printHelpLines(console, kZdlSceneHelp, true);
  }
  const HResult r = zdlScene(console, argc, argv);
  // A success value is passed on unchanged; only failures are made uniform.
  return hlib_failed(r) ? kZdlFail : r;
}

// Same frame as debugModuleScene, with the same guarantee for zdlLibrary and the functions it
// calls: a console, and at least one word in argv.
HResult debugModuleLibrary(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return kZdlFail;
  }
  if (argv[0].equals("help") || argv[0].equals("?")) {
    return DBGC::printHelpLines(console, kZdlLibraryHelp, true);
  }
  const HResult r = zdlLibrary(console, argc, argv);
  return hlib_failed(r) ? kZdlFail : r;
}

}  // namespace ZORVAN
