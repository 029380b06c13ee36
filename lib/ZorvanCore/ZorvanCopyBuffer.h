#pragma once

#include "ZorvanChInfo.h"

#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MMSFUNC {
class ChLibraryContentsImplForQZ;
}

// The copy buffer: what the user last copied, to be pasted elsewhere. One
// buffer per process, created and destroyed by the console GUI system.
//
// Content kinds: 0 empty, 1 channel, 2 channel with the sends into it (a bus
// and everything sent to it), 3..17 one module of a channel (3 name, 4 input,
// 5 EQ, 6 gate, 7 compressor, 8 leveler, 9 ducker, 10 effect, 11 graphic EQ,
// 12 sends of the channel, 13 sends into the bus, 14 assignments, 15 output,
// 16 DCA assignments, 17 delay), 18 scenes, 19 library items, 20 files,
// 21 user account. A copy of any kind replaces the content of every kind.
//
// Result codes: 0x80000000 no buffer, a bad kind or argument, a parameter
// that cannot be read or written, a list or user data not available;
// 0x80000001 the source cannot be copied for that kind; 0x80000002 the target
// does not take the stored content, the store is empty, or an item no longer
// exists; 0x80000006 the current user may not change the target. 4 and 5
// (not failures) answer a scene paste onto its own source (4 copy, 5 cut) and
// a cut of library items into their own list (5).
//
// Threads: the Qt GUI thread only; the buffer has no lock. Memory reads and
// writes take the field's lock, the lists their own.
namespace ZORVAN {

struct ZorvanCopyBufferChannelPart {
  ZorvanChInfo source{-1, -1};
  // Every parameter of the channel (and of the channels that go with it).
  std::unique_ptr<MMSFUNC::ChLibraryContentsImplForQZ> store;
};

struct ZorvanCopyBufferModulePart {
  ZorvanChInfo source{-1, -1};
  // Parameter path (with its placeholders) -> the values read there (one
  // value, or one per element where the path has a "*").
  std::map<std::string, std::vector<HVariant>> store;
};

struct ZorvanCopyBufferRecord {
  ZorvanCopyBufferRecord();
  ~ZorvanCopyBufferRecord();
  ZorvanCopyBufferRecord(const ZorvanCopyBufferRecord&) = delete;
  ZorvanCopyBufferRecord& operator=(const ZorvanCopyBufferRecord&) = delete;
  void clear();

  std::int32_t contentKind = 0;
  ZorvanCopyBufferChannelPart channel;
  ZorvanCopyBufferModulePart module;
  struct {
    std::int32_t cut = 0;
    std::int32_t list = 0;
    std::vector<std::string> names;
  } scenes;
  struct {
    std::int32_t cut = 0;
    std::int32_t list = 0;
    std::vector<MMSFUNC::ListItemHandle> items;
  } library;
  struct {
    std::int32_t cut = 0;
    std::string directory;
    std::vector<std::string> names;
  } files;
  struct {
    std::vector<std::uint8_t> data;
    std::int32_t user = 0xFFFF;
  } account;
};

class ZorvanCopyBuffer {
 public:
  static constexpr std::int32_t kEmpty = 0;
  static constexpr std::int32_t kChannel = 1;
  static constexpr std::int32_t kChannelWithSends = 2;
  static constexpr std::int32_t kFirstModule = 3;
  static constexpr std::int32_t kGraphicEQ = 11;
  static constexpr std::int32_t kSendsIntoBus = 13;
  static constexpr std::int32_t kDelay = 17;
  static constexpr std::int32_t kLastModule = 17;
  static constexpr std::int32_t kScenes = 18;
  static constexpr std::int32_t kLibraryItems = 19;
  static constexpr std::int32_t kFiles = 20;
  static constexpr std::int32_t kUserAccount = 21;

  static constexpr HResult kCannotCopy = 0x80000001u;
  static constexpr HResult kNotCompatible = 0x80000002u;
  static constexpr HResult kNotPermitted = 0x80000006u;

  // 0x80000000 when the buffer exists already or cannot be made.
  [[nodiscard]] static HResult create();
  // Clears and deletes it; 0x80000000 when there is none.
  static HResult destroy();
  [[nodiscard]] static bool exists();

  // Channels and modules.
  // The content kind (0 also without buffer); channel or module (each may
  // be null) receives the stored part for kinds 1-2 or 3-17, else null.
  static std::int32_t getContent(const ZorvanCopyBufferChannelPart** channel = nullptr,
                                 const ZorvanCopyBufferModulePart** module = nullptr);
  [[nodiscard]] static HResult copy(std::int32_t contentKind, const ZorvanChInfo& source);
  [[nodiscard]] static HResult paste(const ZorvanChInfo& target);
  // Swaps the buffer with the target's settings.
  [[nodiscard]] static HResult exchange(const ZorvanChInfo& target);
  // Resets the target's parameters of that kind to their initial values; the
  // buffer is not changed.
  [[nodiscard]] static HResult setDefault(std::int32_t contentKind, const ZorvanChInfo& target);
  [[nodiscard]] static bool canPasteTo(const ZorvanChInfo& target);
  [[nodiscard]] static bool canCopyFrom(std::int32_t contentKind, const ZorvanChInfo& channel);
  [[nodiscard]] static bool isCompatible(std::int32_t contentKind, const ZorvanChInfo& source,
                                         const ZorvanChInfo& target);
  // Whether the current user may operate the target for that kind: channel
  // group 10 (whole channel) for 1, 10 and 9 for 2, 9 for 13, 4 (PROC) for
  // 5, 6, 7, 8, 9 and 17, 3 (FX/GEQ) for 10 and 11, 0 (NAME) for 3, 1 (HA)
  // for 4, and group 10 for 12, 14, 15 and 16.
  [[nodiscard]] static bool isPermitted(std::int32_t contentKind, const ZorvanChInfo& target);
  static HResult clear();

  // Scenes (list 0 bank A, 1 bank B).
  [[nodiscard]] static HResult copyScene(std::int32_t list, const char* sceneName, bool append);
  [[nodiscard]] static HResult cutScene(std::int32_t list, const char* sceneName, bool append);
  [[nodiscard]] static bool canPasteScenes(std::int32_t targetList, const char* targetName, HResult* result);
  // Pastes the stored scenes as the start name's bank letter and number,
  // counting up ("%c%02d"). A run that would pass the bank's last number
  // (99) is refused with 0x80000000 before anything is written.
  [[nodiscard]] static HResult pasteScenes(std::int32_t targetList, const char* startName);

  // Library items.
  [[nodiscard]] static HResult copyItemFromLibrary(std::int32_t list, const MMSFUNC::ListItemHandle& item,
                                                   bool append);
  [[nodiscard]] static HResult cutItemFromLibrary(std::int32_t list, const MMSFUNC::ListItemHandle& item,
                                                  bool append);
  [[nodiscard]] static bool canPasteLibraryItems(std::int32_t targetList, HResult* result);
  [[nodiscard]] static HResult pasteLibraryItems(std::int32_t targetList);

  // Files (directory may be null: the project folder itself).
  [[nodiscard]] static HResult copyFile(const char* directory, const char* fileName, bool append);
  [[nodiscard]] static bool canPasteFiles(HResult* result);
  [[nodiscard]] static HResult pasteFiles();

  // User accounts (users 0..4).
  [[nodiscard]] static HResult copyUserAccount(std::int32_t user);
  [[nodiscard]] static bool canPasteUserAccount(std::int32_t user, HResult* result);
  [[nodiscard]] static HResult pasteUserAccount(std::int32_t user);

 private:
  // The process-wide record, or null.
  static ZorvanCopyBufferRecord* record();
  static HResult addScene(std::int32_t list, const char* sceneName, bool append, std::int32_t cut);
  static HResult addLibraryItem(std::int32_t list, const MMSFUNC::ListItemHandle& item, bool append,
                                std::int32_t cut);
};

// Loads permission template 0, 1 or 2 (template numbers 4, 3, 2 of
// "Template.qzu") into user 0..4. 0x80000000 for bad arguments, without user
// data or on failure.
[[nodiscard]] HResult applyUserLevelTemplate(std::int32_t templateIndex, std::int32_t user);

}  // namespace ZORVAN
