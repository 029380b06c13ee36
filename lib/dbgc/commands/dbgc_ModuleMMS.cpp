/*
 * Runs console commands that select a facade and read, write, list, reset, export or import its
 * values by address. The entry function looks the first word up in a command table and calls the
 * row's handler with the remaining words and one static state, whose lock is held for the whole
 * call. Handlers parse their words, then work on the selected facade or, except for the listing,
 * on one opened for that command alone. The selection and the export buffer outlive a command, so
 * an import needs a successful export before it.
 */
#include "dbgc_ModuleMMS.h"

#include "dbgc_console.h"
#include "devctrl_Broker.h"
#include "hlib_debug.h"
#include "hlib_string.h"
#include "hlib_variant.h"
#include "mms_types.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Counts the command name too, which leaves a handler at most 15 words.
constexpr int kMmsMaxWords = 16;
// Also the count handed to the facade for a usable address, however many indices were typed.
constexpr std::uint32_t kMmsMaxIndices = 5;
// Longest address text handed to a facade; also the path buffer of "prm"
// (its terminator included).
constexpr std::size_t kMmsAddressSize = 120;
constexpr std::size_t kMmsTextSize = 256;
constexpr int kMmsMaxOptionLetters = 8;
constexpr HResult kMmsFail = 0x80000000u;

// A name's position is the index that getMMSFacadeName takes. The list must fill kMMSFacadeCount:
// missing entries would be null pointers, which mmsFacadeRow would pass to strcmp.
const char* const kMmsFacadeNames[DBGC::kMMSFacadeCount] = {
    "Mixing",    "Processing",  "FX",          "Setup",       "StaticSetup", "Security",     "Volatile",
    "Status",    "Calibration", "Property",    "SceneList",   "SceneStatus", "SceneInfo",    "PresetInfo",
    "ProjectInfo", "ConsoleSetup", "Diagnostics", "ConsoleStatus", "Fading"};

// What survives from one command to the next. The handlers and resetMMSModule touch it with lock
// held; the helpers that take it by reference rely on their caller for that.
struct MmsState {
  std::mutex lock;
  // Held open until another table name is selected or the module is reset, and released with
  // selectedPath. Null means that nothing is selected.
  DeviceControl::IFacade* selected = nullptr;
  std::string selectedPath;  // the broker path it was opened with (for its release)
  std::string selectedName;  // its facade-table name; empty when opened by a typed path
  // Grows when an export needs more room and is not shrunk by a smaller one, so its size says
  // nothing about the valid bytes; exportSize does.
  std::vector<std::uint8_t> buffer;
  // Bytes of the last export; 0 before the first one and after a failed one.
  std::uint32_t exportSize = 0;
};

MmsState& mmsState() {
  // Built on the first call; the language makes that first construction safe when several threads
  // arrive together.
  static MmsState state;
  return state;
}

// Gives the table row of a name, or -1 for null or an unknown one. strcmp is case sensitive: "FX"
// gives 2, "fx" gives -1.
int mmsFacadeRow(const char* name) {
  for (std::uint32_t i = 0; i < DBGC::kMMSFacadeCount; ++i) {
    if (name != nullptr && std::strcmp(kMmsFacadeNames[i], name) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Gives the facade back under the path it was opened with, so the path may be cleared only after
// the release. The three fields are reset together to keep them describing the same facade.
void mmsReleaseSelected(MmsState& state) {
  if (state.selected != nullptr) {
    (void)DeviceControl::Broker::getInstance().releaseFacade(state.selected, state.selectedPath.c_str());
  }
  state.selected = nullptr;
  state.selectedPath.clear();
  state.selectedName.clear();
}

// 0 selected; 1 nothing done (a name outside the table while a facade is
// selected); 0x80000000 the open failed.
HResult mmsSelectFacade(MmsState& state, const char* name) {
  if (name == nullptr) {
    return kMmsFail;
  }
  const int row = mmsFacadeRow(name);
  if (row < 0 && state.selected != nullptr) {
    return 1;
  }
  // A table name gives up the old selection before the open, so a failed open leaves nothing
  // selected. A typed path gets this far only when nothing is selected, so it has nothing to
  // release.
  if (row >= 0) {
    mmsReleaseSelected(state);
  }
  const char* path = row >= 0 ? kMmsFacadeNames[row] : name;
  DeviceControl::IFacade* facade = nullptr;
  // A success code with a null facade counts as a failed open too, which keeps a null pointer from
  // being recorded as a selection.
  if (hlib_failed(DeviceControl::Broker::getInstance().openFacade(&facade, path, nullptr, 0, false, 0)) ||
      facade == nullptr) {
    return kMmsFail;
  }
  state.selected = facade;
  // The string keeps its own copy, because path may point into the console's word, while the
  // release can come many commands later.
  state.selectedPath = path;
  state.selectedName = row >= 0 ? kMmsFacadeNames[row] : "";
  (void)dbgc_printf("Facade: %s\n", path);
  return 0;
}

// The facade a command works with: the selected one, else one opened on
// "Mixing" (or "Engine00/Mixing") for the command's duration.
class MmsWorkingFacade {
 public:
  // A selected facade is only borrowed: m_temporaryPath stays null, and the destructor then leaves
  // the facade open.
  explicit MmsWorkingFacade(MmsState& state) {
    if (state.selected != nullptr) {
      m_facade = state.selected;
      return;
    }
    // The first path that opens wins. If both fail, get() returns null, and each command has to
    // test for that before using the facade.
    for (const char* path : {"Mixing", "Engine00/Mixing"}) {
      DeviceControl::IFacade* facade = nullptr;
      if (!hlib_failed(DeviceControl::Broker::getInstance().openFacade(&facade, path, nullptr, 0, false, 0)) &&
          facade != nullptr) {
        m_facade = facade;
        m_temporaryPath = path;
        return;
      }
    }
  }
  // The path doubles as the ownership mark: it is set only for a facade this object opened, and
  // the release needs it anyway. It points to a string literal, so it is still valid here.
  ~MmsWorkingFacade() {
    if (m_temporaryPath != nullptr) {
      (void)DeviceControl::Broker::getInstance().releaseFacade(m_facade, m_temporaryPath);
    }
  }
  // A copy would carry the same temporary path and release the facade a second time.
  MmsWorkingFacade(const MmsWorkingFacade&) = delete;
  MmsWorkingFacade& operator=(const MmsWorkingFacade&) = delete;
  DeviceControl::IFacade* get() const { return m_facade; }

 private:
  DeviceControl::IFacade* m_facade = nullptr;
  const char* m_temporaryPath = nullptr;
};

// An address as the commands take it.
struct MmsAddress {
  std::string path;  // the text before the first ':'
  std::uint32_t indices[kMmsMaxIndices] = {};
  // False: the address names no element (a text past 120 characters, a
  // sixth index, an index past 32 bits). The commands refuse it before the
  // field sees it: an image import without indices would go to element 0.
  bool usable = true;

  // A usable address passes the full array, with zeros for indices that were not typed:
  // "Gain:40,0,1" goes out as 40,0,1,0,0 with a count of 5. An unusable one gives null and 0.
  const std::uint32_t* indexList() const { return usable ? indices : nullptr; }
  std::uint32_t indexCount() const { return usable ? kMmsMaxIndices : 0; }
  std::uint32_t length() const { return static_cast<std::uint32_t>(path.size()); }
};

// Splits "path:index,index,..." at the first colon. "Gain:120,0,1,3,0" gives the path "Gain" and
// those five indices; a null text gives an empty path that still counts as usable. Callers must
// look at usable before they hand the address on.
MmsAddress mmsParseAddress(const char* text) {
  MmsAddress out;
  if (text == nullptr) {
    return out;
  }
  const char* colon = std::strchr(text, ':');
  out.path.assign(text, colon != nullptr ? static_cast<std::size_t>(colon - text) : std::strlen(text));
  // A path of exactly 120 characters still passes here; the colon and the indices are not counted.
  if (out.path.size() > kMmsAddressSize) {
    out.path.clear();  // never cut to a shorter address that names something else
    out.usable = false;
    return out;
  }
  if (colon == nullptr) {
    return out;
  }
  std::uint32_t count = 0;
  for (const char* p = colon + 1; *p != '\0';) {
    // Anything that is not a digit only separates numbers. An empty place between commas is
    // therefore not read as 0: "4,,7" gives the two indices 4 and 7.
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    std::uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10u + static_cast<std::uint64_t>(*p - '0');
      // Pinning the value just above the 32-bit range keeps the 64-bit sum from wrapping on a very
      // long run of digits. Without it, a huge number could come round to a small, valid-looking
      // index.
      if (value > 0xFFFFFFFFull) {
        value = 0x100000000ull;  // stays past 32 bits
      }
    }
    // Tested before the store, so a sixth number cannot be written past the array. One bad index
    // refuses the whole address, and those already read are wiped.
    if (count == kMmsMaxIndices || value > 0xFFFFFFFFull) {
      out.usable = false;
      std::memset(out.indices, 0, sizeof(out.indices));
      return out;
    }
    out.indices[count++] = static_cast<std::uint32_t>(value);
  }
  return out;
}

// Option words: "-" and letters (at most 8; other characters skipped); the
// letters that take an argument consume the following words in order.
struct MmsOptions {
  // Indexed by the letter's character code. The pointers refer to the argument words and are not
  // copies, so the options must not outlive the words.
  const char* value[128] = {};
  // A letter can be seen and still have a null value, when it takes no argument or when the words
  // ran out.
  bool seen[128] = {};
  bool any = false;

  // The mask keeps the index inside the 128 entries for any char value.
  bool has(char letter) const { return seen[static_cast<unsigned char>(letter) & 0x7F]; }
  const char* get(char letter) const { return value[static_cast<unsigned char>(letter) & 0x7F]; }
};

// Reads option words from the front of args, where takesArgument tells which letters need a word.
// With "-ad Gain:0 1000" and both letters taking one, 'a' gets "Gain:0" and 'd' gets "1000". A
// letter given twice keeps its last word.
template <class TakesArgument>
MmsOptions mmsParseOptions(int argc, const DBGC::StringElement* args, TakesArgument takesArgument) {
  MmsOptions out;
  int at = 0;
  while (at < argc) {
    const char* word = args[at].c_str();
    // The first word that does not begin with "-" ends the options; it and the words after it are
    // ignored.
    if (word == nullptr || word[0] != '-') {
      return out;
    }
    char letters[kMmsMaxOptionLetters];
    int count = 0;
    for (const char* p = word + 1; *p != '\0' && count < kMmsMaxOptionLetters; ++p) {
      if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
        letters[count++] = *p;
      }
    }
    // A word such as "-" or "-5" holds no letters and ends the options as well.
    if (count == 0) {
      return out;
    }
    ++at;
    // Words are handed out in the order of the letters, whatever the words look like: "-d -5"
    // gives 'd' the value "-5".
    for (int i = 0; i < count; ++i) {
      const auto slot = static_cast<unsigned char>(letters[i]);
      out.seen[slot] = true;
      out.any = true;
      if (takesArgument(letters[i])) {
        // Out of words: this letter stays seen without a value, and the letters after it are not
        // marked at all.
        if (at >= argc) {
          return out;
        }
        out.value[slot] = args[at++].c_str();
      }
    }
  }
  return out;
}

// A text of at most 256 characters (longer ones are cut).
std::string mmsText(const char* text) {
  if (text == nullptr) {
    return std::string();
  }
  return std::string(text, ::strnlen(text, kMmsTextSize));
}

// A facade option "F": selects it; false (with the line) when the open
// failed, so that the command does not fall back on another field.
bool mmsApplyFacadeOption(MmsState& state, const MmsOptions& options) {
  // An F without a word counts as not given, so the command goes on with the facade it would have
  // used anyway.
  if (!options.has('F') || options.get('F') == nullptr) {
    return true;
  }
  // The selection made here is not undone when the command ends; later commands keep working on
  // it.
  if (hlib_failed(mmsSelectFacade(state, options.get('F')))) {
    (void)dbgc_printf("No facade available.\n");
    return false;
  }
  return true;
}

// --- Commands ---------------------------------------------------------------

HResult mmsInit(MmsState&, int, const DBGC::StringElement*) { return 0; }

// Takes the address as a plain first word, without options. The facade is looked for before the
// address is judged, so with neither available both messages appear.
HResult mmsGet(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsAddress address = mmsParseAddress(argc > 0 ? args[0].c_str() : "");
  MmsWorkingFacade facade(state);
  if (facade.get() == nullptr) {
    (void)dbgc_printf("No facade available.\n");
    (void)dbgc_printf("failed to get parameter.\n");
    return kMmsFail;
  }
  if (!address.usable) {
    (void)dbgc_printf("failed to get parameter.\n");
    return kMmsFail;
  }
  HVariant value;
  const HResult r = facade.get()->getValueByPath(&value, nullptr, nullptr, address.path.c_str(), address.length(),
                                                 address.indexList(), address.indexCount(), false, 0);
  if (hlib_failed(r)) {
    (void)dbgc_printf("failed to get parameter.\n");
    return r;
  }
  // Only the printing depends on the type. A type without a case of its own prints a note, and the
  // command still returns the read's success code.
  switch (value.getType()) {
    case HVariant::Int32:
    case HVariant::UInt32:
      (void)dbgc_printf("%d\n", value.toInt());
      break;
    case HVariant::String:
      (void)dbgc_printf("%s\n", value.toString() != nullptr ? value.toString() : "");
      break;
    case HVariant::Float: {
      // The debug output's formatter has no %f: the number is made here.
      char number[64];
      (void)std::snprintf(number, sizeof(number), "%f", static_cast<double>(value.toFloat()));
      (void)dbgc_printf("%s\n", number);
      break;
    }
    default:
      (void)dbgc_printf("unknown parameter type.\n");
      break;
  }
  return r;
}

// Each letter takes a word here: "-Fad Mixing Gain:0 1000" selects Mixing, then writes 1000 to
// element 0 of Gain. The number is checked before a facade is opened, so a bad one touches nothing
// but the selection.
HResult mmsSet(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsOptions options = mmsParseOptions(argc, args, [](char) { return true; });
  if (!mmsApplyFacadeOption(state, options)) {
    (void)dbgc_printf("failed to set parameter.\n");
    return kMmsFail;
  }
  const std::string root = mmsText(options.get('R'));
  const MmsAddress address = mmsParseAddress(options.get('a') != nullptr ? options.get('a') : "");
  HVariant value;
  // 'd' wins over 'u', and a number from either wins over the text of 'p'.
  const char* number = options.get('d') != nullptr ? options.get('d') : options.get('u');
  if (number != nullptr) {
    std::int32_t parsed = 0;
    const char* end = nullptr;
    const HResult r = hlib_strtol(&parsed, number, &end, 10, std::strlen(number));
    // The whole word must be a number: for "12x" the parse stops at 'x', not at the terminator,
    // and the write is refused.
    if (hlib_failed(r) || end == number || end == nullptr || *end != '\0') {
      (void)dbgc_printf("failed to set parameter.\n");  // no number, or one past 32 bits
      return kMmsFail;
    }
    value = parsed;
  } else if (options.get('p') != nullptr) {
    value = HVariant(mmsText(options.get('p')).c_str(), static_cast<int>(kMmsTextSize));
  }
  MmsWorkingFacade facade(state);
  if (facade.get() == nullptr) {
    (void)dbgc_printf("No facade available.\n");
    (void)dbgc_printf("failed to set parameter.\n");
    return kMmsFail;
  }
  if (!address.usable) {
    (void)dbgc_printf("failed to set parameter.\n");
    return kMmsFail;
  }
  // An absent or empty root option is passed as a null root, not as an empty name.
  const HResult r = facade.get()->setValueByPath(value, root.empty() ? nullptr : root.c_str(), address.path.c_str(),
                                                 address.length(), address.indexList(), address.indexCount(), 0, true,
                                                 0, 0, nullptr);
  if (hlib_failed(r)) {
    (void)dbgc_printf("failed to set parameter.\n");
  }
  return r;
}

// Lists below path (a text of at most 119 characters): the children's names,
// or with recursive every end node as its path after the first startLength
// characters.
void mmsListNode(DeviceControl::IFacade* facade, std::string& path, std::size_t startLength, bool recursive) {
  std::uint32_t children = 0;
  // A node whose child count cannot be read is left out without a message, and the rest of the
  // listing goes on.
  if (hlib_failed(facade->getChildCountByPath(&children, nullptr, path.c_str(),
                                              static_cast<std::uint32_t>(path.size())))) {
    return;
  }
  // An end node. The text printed starts after the starting path: from "InputChannel/PEQ", the
  // node "InputChannel/PEQ/Bank" shows as "/Bank". From an empty start there is no leading slash.
  if (children == 0) {
    (void)dbgc_printf("%s\n", path.c_str() + startLength);
    return;
  }
  for (std::uint32_t i = 0; i < children; ++i) {
    // One byte more than NAME_SIZE and zeroed, so a name that fills NAME_SIZE is still terminated.
    char name[MMS::NAME_SIZE + 1] = {};
    if (hlib_failed(facade->getChildNameByPath(name, nullptr, path.c_str(), static_cast<std::uint32_t>(path.size()),
                                               i))) {
      continue;
    }
    if (!recursive) {
      (void)dbgc_printf("%s\n", name);
      continue;
    }
    const std::size_t before = path.size();
    // Length after the step down, with a slash only below a non-empty path: 16 characters plus
    // "Bank" make 16 + 1 + 4 = 21. At 120 or more the child is skipped with all that lies below
    // it, which keeps path within its 119 characters.
    const std::size_t grown = before + (before != 0 ? 1 : 0) + std::strlen(name);
    if (grown >= kMmsAddressSize) {
      (void)dbgc_printf("address too long, skipped: %s/%s\n", path.c_str(), name);
      continue;
    }
    if (before != 0) {
      path.push_back('/');
    }
    path.append(name);
    mmsListNode(facade, path, startLength, recursive);
    // One string serves the whole recursion. Cutting it back to the parent's length is what lets
    // the next sibling start from the right place.
    path.resize(before);
  }
}

// Only F and a take a word, so in "-ar InputChannel/PEQ" the r is a plain switch and the path
// belongs to a.
HResult mmsPrm(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsOptions options =
      mmsParseOptions(argc, args, [](char letter) { return letter == 'F' || letter == 'a'; });
  if (options.has('F') && options.get('F') != nullptr) {
    (void)mmsSelectFacade(state, options.get('F'));
  }
  // No temporary facade is opened for a listing: with nothing selected the command prints nothing
  // and reports success.
  if (state.selected == nullptr) {
    return 0;
  }
  std::string path;
  if (options.get('a') != nullptr) {
    const char* start = options.get('a');
    // Indices after the colon are dropped, because the walk goes by names alone.
    const char* colon = std::strchr(start, ':');
    path.assign(start, colon != nullptr ? static_cast<std::size_t>(colon - start) : std::strlen(start));
    if (path.size() >= kMmsAddressSize) {
      // Its first 119 characters (the debug output's formatter has no
      // precision).
      (void)dbgc_printf("address too long, skipped: %s...\n", path.substr(0, kMmsAddressSize - 1).c_str());
      return 0;
    }
  }
  // The starting length is read before the walk begins to extend path, so nodes are printed
  // relative to the start.
  mmsListNode(state.selected, path, path.size(), options.has('r'));
  return 0;
}

// Without options it shows the current selection. The options can be combined: "-as FX" prints the
// table of names first and then selects FX.
HResult mmsFacade(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsOptions options = mmsParseOptions(argc, args, [](char letter) { return letter == 's'; });
  if (!options.any) {
    if (state.selected != nullptr && !state.selectedName.empty()) {
      (void)dbgc_printf("%s\n", state.selectedName.c_str());
    } else {
      (void)dbgc_printf("current facade is not selected.\n");
    }
    return 0;
  }
  if (options.has('a')) {
    for (const char* name : kMmsFacadeNames) {
      (void)dbgc_printf("%s\n", name);
    }
  }
  if (options.has('s') && options.get('s') != nullptr) {
    (void)mmsSelectFacade(state, options.get('s'));
  }
  return 0;
}

// Takes no address and ignores its words. With nothing selected, the reset goes to the temporarily
// opened Mixing facade.
HResult mmsSetDefault(MmsState& state, int, const DBGC::StringElement*) {
  MmsWorkingFacade facade(state);
  if (facade.get() == nullptr) {
    (void)dbgc_printf("No facade available.\n");
    return kMmsFail;
  }
  const HResult r = facade.get()->resetToDefaults(nullptr, 0, true, 0);
  if (hlib_failed(r)) {
    (void)dbgc_printf("failed to setDefaultPrms.\n");
  }
  return r;
}

// Asks for the image size, makes room for it, then exports and records how many bytes arrived. The
// bytes stay in the state for a later import.
HResult mmsExport(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsOptions options = mmsParseOptions(argc, args, [](char) { return true; });
  const char* text = options.get('a') != nullptr ? options.get('a') : "";
  if (!mmsApplyFacadeOption(state, options)) {
    (void)dbgc_printf("%s export failure.\n", text);
    return kMmsFail;
  }
  const std::string root = mmsText(options.get('R'));
  const char* rootName = root.empty() ? nullptr : root.c_str();
  const MmsAddress address = mmsParseAddress(text);
  MmsWorkingFacade facade(state);
  if (facade.get() == nullptr) {
    (void)dbgc_printf("No facade available.\n");
    return kMmsFail;
  }
  // Whatever happens below, the earlier export is no longer what the
  // buffer holds.
  state.exportSize = 0;
  if (!address.usable) {
    (void)dbgc_printf("%s export failure.\n", text);
    return kMmsFail;
  }
  std::uint32_t size = 0;
  HResult r = facade.get()->getImageSizeByPath(&size, rootName, address.path.c_str(), address.length(), false);
  // Only ever enlarges the buffer; a smaller image reuses the room, and the export call is told
  // the full size.
  if (!hlib_failed(r) && size > state.buffer.size()) {
    state.buffer.assign(size, 0);
  }
  std::uint32_t written = 0;
  if (!hlib_failed(r)) {
    r = facade.get()->exportImageByPath(state.buffer.data(), &written, static_cast<std::uint32_t>(state.buffer.size()),
                                        rootName, address.path.c_str(), address.length(), address.indexList(),
                                        address.indexCount(), false, false, MMS::BYTE_ORDER_NATIVE, 0, false, nullptr);
  }
  // The reported count is tested as well as the result. This keeps exportSize at 0 or within the
  // buffer, which the import relies on when it reads that many bytes.
  if (hlib_failed(r) || written == 0 || written > state.buffer.size()) {
    (void)dbgc_printf("%s export failure.\n", text);
    return hlib_failed(r) ? r : kMmsFail;
  }
  state.exportSize = written;
  (void)dbgc_printf("%s export success.\n", text);
  return r;
}

// Writes the bytes of the last export to the given address. Address and facade may differ from
// those of the export, so the pair can carry values from one element to another.
HResult mmsImport(MmsState& state, int argc, const DBGC::StringElement* args) {
  const MmsOptions options = mmsParseOptions(argc, args, [](char) { return true; });
  const char* text = options.get('a') != nullptr ? options.get('a') : "";
  if (!mmsApplyFacadeOption(state, options)) {
    (void)dbgc_printf("%s import failure.\n", text);
    return kMmsFail;
  }
  const std::string root = mmsText(options.get('R'));
  const MmsAddress address = mmsParseAddress(text);
  std::uint32_t number = 0;
  const char* numberText = options.get('d') != nullptr ? options.get('d') : options.get('u');
  // Without 'd' or 'u' the number stays 0. Only its low byte is passed on below, so 300 would
  // arrive as 44.
  if (numberText != nullptr) {
    std::int32_t parsed = 0;
    (void)hlib_strtol(&parsed, numberText, nullptr, 10, std::strlen(numberText));
    number = static_cast<std::uint32_t>(parsed);
  }
  MmsWorkingFacade facade(state);
  if (facade.get() == nullptr) {
    (void)dbgc_printf("No facade available.\n");
    return kMmsFail;
  }
  if (state.exportSize == 0 || !address.usable) {
    (void)dbgc_printf("%s import failure.\n", text);  // nothing exported yet, or no element named
    return kMmsFail;
  }
  const HResult r = facade.get()->importImageByPath(
      state.buffer.data(), state.exportSize, nullptr, 0, root.empty() ? nullptr : root.c_str(), address.path.c_str(),
      address.length(), address.indexList(), address.indexCount(), static_cast<std::uint8_t>(number & 0xFFu), true,
      0, 0);
  (void)dbgc_printf(hlib_failed(r) ? "%s import failure.\n" : "%s import success.\n", text);
  return r;
}

const char* const kMmsQuickUsage[] = {
    "[簡単な使い方]\n\n",
    "まず\"init\"を実行します。現在使用可能なファサードのリストを更新します。\n",
    "パラメータにアクセスするには対象のファサードを指定する必要があります。\n",
    "使用するファサードを設定するのは\"facade -s <ファサード名>\"です。\n",
    "\"facade -a\"で現在使用できるファサード名の一覧を表示できます。\n\n",
    "パラメータの取得には\"get\"コマンドを使用します。\n",
    "get InputChannel/PEQ/Bank/Band/Gain:120,0,1,3,0\n\n",
    "パラメータアドレスのフォーマットは次の通りです。\n",
    "<アドレス文字列>:<ch>,<ch>, ... ,<ch>\n\n",
    "パラメータの設定には\"set\"コマンドを使用します。\n",
    "set -ad InputChannel/PEQ/Bank/Band/Gain:85,0,1,2,0 1000\n\n",
    "set/get コマンドでは直接ファサードを指定することもできます。\n",
    "set -Fad mixing InputChannel/PEQ/Bank/Band/Gain:18,0,1,0,0 256\n\n",
    "パラメータの一覧を取得するには\"prm -r\"を使います。\n",
    "特定の位置以下のパラメータの一覧を取得する場合は\"prm -ar <パラメータアドレス>\"が使えます。\n\n",
    "詳細は各コマンドのヘルプを参照してください。\n\n",
};

// The module's own help text, as it stands: through "%s" the debug output
// would escape a line feed that does not end its line ("\n<使用例>\n").
void mmsPrintLines(const char* const* lines, std::size_t count) {
  // One lock around the loop keeps other output from landing between the lines, and the unlocked
  // put is used because the lock is already held. If locking fails, the lines are still printed
  // and nothing is unlocked.
  const bool locked = !hlib_failed(dbgc_lockOutput());
  for (std::size_t i = 0; i < count; ++i) {
    (void)dbgc_putsUnlocked(lines[i]);
  }
  if (locked) {
    (void)dbgc_unlockOutput();
  }
}

// The size comes from the array's type, so a line added to a table needs no count changed
// elsewhere.
template <std::size_t N>
HResult mmsPrintAll(const char* const (&lines)[N]) {
  mmsPrintLines(lines, N);
  return 0;
}

HResult mmsQuickUsage(MmsState&, int, const DBGC::StringElement*) { return mmsPrintAll(kMmsQuickUsage); }

const char* const kMmsInitHelp[] = {"何もしません。過去との互換性のために残してあります。\n"};
const char* const kMmsPrmHelp[] = {
    "パラメータアドレスの一覧を表示します。\n",
    "-r           : 再帰して末端のアドレスまでたどります。\n",
    "-a <address> : 開始パラメータアドレスを指定します\n",
    "-F <name>    : 対象のFacadeを指定します。\n",
    "\n<使用例>\n",
    "直下のパラメータアドレス(ノード名)一覧を表示する。\n",
    "prm\n\n",
    "InputChannel/PEQ/Bank以下のパラメータアドレス(ノード名)の一覧を表示する。\n",
    "prm -ar InputChannel/PEQ/Bank\n\n",
    "ファサードを指定して全てのパラメータアドレスを表示する。\n",
    "prm -Fr mixing\n\n",
};
const char* const kMmsGetHelp[] = {
    "パラメータを取得します\n",
    "\n<使用例>\n",
    "パラメータを取得する。\n",
    "get InputChannel/PEQ/Bank/Band/Gain:40,0,1,3,0\n\n",
};
const char* const kMmsSetHelp[] = {
    "パラメータのセットを行います。\n",
    "-F <name>    : 対象のファサードを指定します。\n",
    "-R <rootid>  : 対象のファサードのルート識別子を指定します。\n",
    "-a <address> : アドレスを指定します。\n",
    "-d <data>    : 設定する数値パラメータを指定します。\n",
    "-p <string>  : 設定する文字列パラメータを指定します。\n",
    "\n<使用例>\n",
    "パラメータ値(数値）を設定する。\n",
    "set -ad InputChannel/PEQ/Bank/Band/Gain:0,0,0,0,0 1000\n\n",
    "パラメータ値(文字列）を設定する。\n",
    "set -ap Configuration/Slot/Bramble/CardName:0,0,0,0 QB48-K\n\n",
    "ファサードとパラメータ値を設定する。\n",
    "set -Fad mixing InputChannel/PEQ/Bank/Band/Gain:0,0,0,0,0 1000\n\n",
    "ファサードとルート識別子とパラメータ値を設定する。\n",
    "set -FRad SlotCard slot2 PlugIn/LR/Parameter/Value:0,0,0,0 1\n\n",
};
const char* const kMmsFacadeHelp[] = {
    "ファサードの設定に関するコマンドです。\n",
    "-s <name> : name に該当するファサードを操作対象に設定します。\n",
    "-a        : 操作可能なファサード名の一覧を表示します。\n",
    "\n<使用例>\n",
    "操作対象となっているファサードを表示。\n",
    "facade\n\n",
    "操作対象となっているファサードを設定。\n",
    "facade -s mixing\n\n",
    "操作可能なファサード一覧を表示.\n",
    "facade -a\n\n",
};

HResult mmsInitHelp() { return mmsPrintAll(kMmsInitHelp); }
HResult mmsPrmHelp() { return mmsPrintAll(kMmsPrmHelp); }
HResult mmsGetHelp() { return mmsPrintAll(kMmsGetHelp); }
HResult mmsSetHelp() { return mmsPrintAll(kMmsSetHelp); }
HResult mmsFacadeHelp() { return mmsPrintAll(kMmsFacadeHelp); }

// Declared ahead because the table below names it, while its body walks that same table.
HResult mmsCommandList(MmsState&, int, const DBGC::StringElement*);

// One row of the command table. A null handler makes a row that is listed but cannot be run; a
// null help leaves only the frame lines when help is asked for.
struct MmsCommand {
  const char* name;  // null ends the table
  HResult (*handler)(MmsState&, int, const DBGC::StringElement*);
  HResult (*help)();
  const char* description;
};

// Row order is the order of the printed list, and the row with empty texts makes a gap in it. The
// all-null row must stay last, since both loops over the table stop only at a null name.
const MmsCommand kMmsCommands[] = {
    {"init", mmsInit, mmsInitHelp, "現在使用可能なFacadeを更新します。"},
    {"prm", mmsPrm, mmsPrmHelp, "パラメータアドレス一覧を表示する"},
    {"get", mmsGet, mmsGetHelp, "パラメータを取得する"},
    {"set", mmsSet, mmsSetHelp, "パラメータを設定する"},
    {"facade", mmsFacade, mmsFacadeHelp, "Facadeに関数する設定"},
    {"setDefault", mmsSetDefault, nullptr, "Defaultに戻す操作"},
    {"export", mmsExport, nullptr, "エクスポート操作"},
    {"import", mmsImport, nullptr, "インポート操作"},
    {"", nullptr, nullptr, ""},
    {"t", mmsQuickUsage, nullptr, "簡単な使い方"},
    {"?", mmsCommandList, nullptr, "ヘルプ"},
    {nullptr, nullptr, nullptr, nullptr},
};

HResult mmsCommandList(MmsState&, int, const DBGC::StringElement*) {
  (void)dbgc_printf("\n<mms help>------\n\n");
  (void)dbgc_printf("使用可能なコマンド一覧です。\n詳細は<command> ? で参照してください。\n\n");
  for (const MmsCommand* row = kMmsCommands; row->name != nullptr; ++row) {
    (void)dbgc_printf("%s\t%s\n", row->name, row->description);
  }
  (void)dbgc_printf("\n----------------\n");
  return 0;
}

}  // namespace

namespace DBGC {

// An index past the table gives null. The names are literals, so a returned pointer stays valid
// for the program's life.
const char* getMMSFacadeName(std::uint32_t index) {
  return index < kMMSFacadeCount ? kMmsFacadeNames[index] : nullptr;
}

// Drops all that commands leave behind. It takes the lock itself, so calling it from a handler
// would lock the same non-recursive mutex twice.
void resetMMSModule() {
  MmsState& state = mmsState();
  std::lock_guard<std::mutex> guard(state.lock);
  mmsReleaseSelected(state);
  // The swap with an empty vector frees the memory, which clear() would not have to do. With
  // exportSize at 0, an import is refused until a new export.
  std::vector<std::uint8_t>().swap(state.buffer);
  state.exportSize = 0;
}

// Finds the command and runs its help or its handler. A missing, empty or unknown command word is
// not an error: it returns 0 without printing.
HResult dbgc_ModuleMMS(DebugConsole* console, int argc, const StringElement* argv) {
  (void)console;
  if (argc <= 0 || argv == nullptr) {
    return 0;
  }
  if (argc > kMmsMaxWords) {
    (void)hlib_dbgbrk("dbgc_ModuleMMS", 1483);
    // Words past the sixteenth are dropped, and the command still runs with the rest.
    argc = kMmsMaxWords;
  }
  // The words are kept as given; the empty name of the separator row never
  // matches a word.
  const char* word = argv[0].c_str();
  if (word == nullptr || word[0] == '\0') {
    return 0;
  }
  const MmsCommand* command = nullptr;
  for (const MmsCommand* row = kMmsCommands; row->name != nullptr; ++row) {
    if (row->handler != nullptr && hlib_strncmp(row->name, word, 256) == 0) {
      command = row;
      break;
    }
  }
  if (command == nullptr) {
    return 0;
  }
  // Only the first character of the second word is looked at. Help is printed before the state is
  // locked, so it does not wait for a command running on another thread.
  if (argc > 1 && argv[1].c_str() != nullptr && argv[1].c_str()[0] == '?') {
    (void)dbgc_printf("<%s help>---------\n\n", command->name);
    const HResult r = command->help != nullptr ? command->help() : 0;
    (void)dbgc_printf("\n-----------------\n");
    return hlib_failed(r) ? r : 0;
  }
  MmsState& state = mmsState();
  std::lock_guard<std::mutex> guard(state.lock);
  // The handler sees the words without the command name, so its args[0] is the first word after
  // it.
  const HResult r = command->handler(state, argc - 1, argv + 1);
  // Failure codes pass through, and success codes are flattened to 0.
  return hlib_failed(r) ? r : 0;
}

}  // namespace DBGC
