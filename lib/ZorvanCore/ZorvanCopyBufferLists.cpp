/*
 * Fills the process-wide copy buffer with scenes, library items, files or a user account, and
 * hands that content on to the linked lists or the user level object when it is pasted. The copy
 * and cut calls write the record, the canPaste calls examine it without changing it, and the paste
 * calls read it. contentKind decides which part of the record counts, so it is tested before
 * stored content is used. The paste calls do not run the canPaste checks themselves; a caller that
 * wants the detailed result code asks there first. Pastes of several entries go on after a failed
 * one and then return 0x80000000.
 */
#include "ZorvanCopyBuffer.h"

#include "ZorvanLinkServices.h"
#include "ZorvanUserLevel.h"

#include "fcache_FileAccessor.h"
#include "mmsf_Exclusive.h"
#include "mmsf_FileList.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneList.h"

#include <cstdio>
#include <cstring>
#include <new>

// The copy buffer's scene, library-item, file and user-account parts.

namespace {

constexpr std::int32_t kZcblMaxUser = 4;
constexpr std::uint32_t kZcblLastSceneNumber = 99;
constexpr std::uint32_t kZcblSceneFunction = 0;
constexpr std::uint32_t kZcblLibraryFunction = 2;
constexpr const char* kZcblTemplateFile = "Template.qzu";

// Negative list numbers are refused before the cast, which would otherwise turn -1 into 4294967295
// and pass that to the permission query.
bool zcblPermitted(std::uint32_t function, std::int32_t list) {
  ZORVAN::ZorvanUserLevelFacade userLevel;
  return list >= 0 && userLevel.isFunctionPermitted(function, static_cast<std::uint32_t>(list));
}

bool zcblSceneExists(MMSFUNC::ISceneList* list, const std::string& name) {
  // The result code of findItem is dropped on purpose; the handle alone tells whether the name was
  // found.
  MMSFUNC::ListItemHandle handle;
  (void)list->findItem(&handle, name.c_str());
  return handle.isValid();
}

// The number after the bank letter of a start name ("A05" -> 5); false when
// there is none or it is no plain decimal number.
bool zcblStartNumber(const char* startName, std::uint32_t* number) {
  const char* digits = startName + 1;
  // The order of the tests matters: digits[0] may be read only once startName[0] is known not to
  // be the terminator. Nine digits at most keep the value at or below 999999999, so the 32-bit sum
  // below cannot overflow.
  if (startName[0] == '\0' || digits[0] == '\0' || std::strlen(digits) > 9) {
    return false;
  }
  // For "A05" n goes 0, 0, 5. Signs, spaces and letters after the first character make the name
  // invalid, and *number is then left unchanged.
  std::uint32_t n = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
    n = n * 10 + static_cast<std::uint32_t>(*p - '0');
  }
  *number = n;
  return true;
}

}  // namespace

namespace ZORVAN {

// Shared by copyScene and cutScene, which differ only in the cut flag. Bad arguments return before
// the clear, so the earlier content survives them. The name is not looked up here; canPasteScenes
// does that later.
HResult ZorvanCopyBuffer::addScene(std::int32_t list, const char* sceneName, bool append, std::int32_t cut) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || sceneName == nullptr || sceneName[0] == '\0') {
    return 0x80000000u;
  }
  // Appending works only onto scenes of the same list and the same cut flag, because the record
  // holds one of each for all names. Appending a cut to a stored copy therefore starts a new
  // selection.
  if (!(append && buffer->contentKind == kScenes && buffer->scenes.cut == cut && buffer->scenes.list == list)) {
    buffer->clear();
  }
  buffer->contentKind = kScenes;
  buffer->scenes.cut = cut;
  buffer->scenes.list = list;
  buffer->scenes.names.emplace_back(sceneName);
  return 0;
}

HResult ZorvanCopyBuffer::copyScene(std::int32_t list, const char* sceneName, bool append) {
  return addScene(list, sceneName, append, 0);
}

HResult ZorvanCopyBuffer::cutScene(std::int32_t list, const char* sceneName, bool append) {
  return addScene(list, sceneName, append, 1);
}

// Tests in a fixed order and reports the first obstacle: content kind, permission, missing scenes,
// then a paste onto itself. Without a buffer it returns false and leaves *result untouched, so
// callers should initialise it. Both result and targetName may be null.
bool ZorvanCopyBuffer::canPasteScenes(std::int32_t targetList, const char* targetName, HResult* result) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return false;
  }
  HResult r = 0;
  bool can = false;
  MMSFUNC::ISceneList* source = linkSceneList(buffer->scenes.list);
  if (source == nullptr || buffer->contentKind != kScenes) {
    r = kNotCompatible;
  } else if (!zcblPermitted(kZcblSceneFunction, targetList)) {
    r = kNotPermitted;
  } else {
    bool allThere = true;
    bool ontoItself = false;
    for (const std::string& name : buffer->scenes.names) {
      allThere = allThere && zcblSceneExists(source, name);
      // A null targetName switches this test off. One stored name equal to the target is enough,
      // and it counts only when the list is the same too.
      ontoItself = ontoItself || (targetName != nullptr && name == targetName);
    }
    if (!allThere) {
      r = kNotCompatible;
    } else if (targetList == buffer->scenes.list && ontoItself) {
      r = buffer->scenes.cut != 0 ? 5u : 4u;
    } else {
      can = true;
    }
  }
  if (result != nullptr) {
    *result = r;
  }
  return can;
}

HResult ZorvanCopyBuffer::pasteScenes(std::int32_t targetList, const char* startName) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || startName == nullptr) {
    return 0x80000000u;
  }
  if (!zcblPermitted(kZcblSceneFunction, targetList)) {
    return kNotPermitted;
  }
  std::uint32_t first = 0;
  if (!zcblStartNumber(startName, &first)) {
    return 0x80000000u;
  }
  // Works on its own copy of the names, so the loop does not depend on the buffer. With other
  // content the copy is empty and nothing is pasted.
  const std::vector<std::string> names = buffer->contentKind == kScenes ? buffer->scenes.names
                                                                        : std::vector<std::string>();
  // Numbers have two digits: a run past the bank's last number is refused
  // before anything is written.
  if (!names.empty() && static_cast<std::uint64_t>(first) + names.size() - 1 > kZcblLastSceneNumber) {
    // Starting at A98, two names give 98 + 2 - 1 = 99 and pass, while three give 100 and end here.
    // The empty() test comes first because 0 + 0 - 1 would wrap to a huge unsigned number.
    return 0x80000000u;
  }
  MMSFUNC::ISceneList* source = linkSceneList(buffer->scenes.list);
  MMSFUNC::ISceneList* target = linkSceneList(targetList);
  const bool move = buffer->scenes.cut != 0;
  HResult result = 0;
  std::uint32_t n = first;
  for (const std::string& name : names) {
    // A letter, two digits and the terminator need 4 bytes; the range check above keeps n at 99 or
    // less.
    char targetName[16];
    std::snprintf(targetName, sizeof(targetName), "%c%02u", startName[0], n);
    // The lists are tested inside the loop, so a missing list is an error only if there is
    // something to paste.
    if (source == nullptr || target == nullptr ||
        hlib_failed(target->copyFrom(source, name.c_str(), targetName, move))) {
      result = 0x80000000u;
    }
    // Counts on after a failure too, so each scene keeps the number its position gives it: from
    // A05, the third goes to A07 even if the second failed.
    ++n;
  }
  // A cut can be pasted once, a copy as often as wanted. The kind test keeps a leftover cut flag
  // from wiping content of another kind.
  if (move && buffer->contentKind == kScenes) {
    buffer->clear();
  }
  return result;
}

HResult ZorvanCopyBuffer::addLibraryItem(std::int32_t list, const MMSFUNC::ListItemHandle& item, bool append,
                                         std::int32_t cut) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || !item.isValid()) {
    return 0x80000000u;
  }
  // Same rule as for scenes: one list and one cut flag hold for all stored items, so a mismatch
  // starts a new selection.
  if (!(append && buffer->contentKind == kLibraryItems && buffer->library.cut == cut &&
        buffer->library.list == list)) {
    buffer->clear();
  }
  buffer->contentKind = kLibraryItems;
  buffer->library.cut = cut;
  buffer->library.list = list;
  buffer->library.items.push_back(item);
  return 0;
}

HResult ZorvanCopyBuffer::copyItemFromLibrary(std::int32_t list, const MMSFUNC::ListItemHandle& item, bool append) {
  return addLibraryItem(list, item, append, 0);
}

HResult ZorvanCopyBuffer::cutItemFromLibrary(std::int32_t list, const MMSFUNC::ListItemHandle& item, bool append) {
  return addLibraryItem(list, item, append, 1);
}

// Leaves *result untouched when there is no buffer. Otherwise the first obstacle found is
// reported.
bool ZorvanCopyBuffer::canPasteLibraryItems(std::int32_t targetList, HResult* result) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return false;
  }
  HResult r = 0;
  bool can = false;
  MMSFUNC::ILibraryList* source = linkLibraryList(buffer->library.list);
  if (source == nullptr || buffer->contentKind != kLibraryItems) {
    r = kNotCompatible;
  } else if (!zcblPermitted(kZcblLibraryFunction, targetList)) {
    r = kNotPermitted;
  } else {
    bool allThere = true;
    for (const MMSFUNC::ListItemHandle& item : buffer->library.items) {
      // The list must still return an equal handle at the stored index; if another item now sits
      // there, the stored one counts as gone.
      allThere = allThere && source->getHandleByIndex(item.getIndex()) == item;
    }
    if (!allThere) {
      // Only a cut is refused in its own list; a copy may be pasted back into it.
      r = kNotCompatible;
    } else if (buffer->library.cut != 0 && targetList == buffer->library.list) {
      r = 5;
    } else {
      can = true;
    }
  }
  if (result != nullptr) {
    *result = r;
  }
  return can;
}

HResult ZorvanCopyBuffer::pasteLibraryItems(std::int32_t targetList) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return 0x80000000u;
  }
  if (!zcblPermitted(kZcblLibraryFunction, targetList)) {
    return kNotPermitted;
  }
  // Empty for any other content kind, in which case the loop does nothing and the result is 0.
  const std::vector<MMSFUNC::ListItemHandle> items =
      buffer->contentKind == kLibraryItems ? buffer->library.items : std::vector<MMSFUNC::ListItemHandle>();
  MMSFUNC::ILibraryList* source = linkLibraryList(buffer->library.list);
  MMSFUNC::ILibraryList* target = linkLibraryList(targetList);
  const bool move = buffer->library.cut != 0;
  HResult result = 0;
  for (const MMSFUNC::ListItemHandle& item : items) {
    MMSFUNC::ListItemHandle pasted;
    if (source == nullptr || target == nullptr || hlib_failed(target->copyItemFrom(source, item, &pasted, move))) {
      result = 0x80000000u;
    }
  }
  // Moved items leave the buffer after the paste; copied ones stay for the next paste.
  if (move && buffer->contentKind == kLibraryItems) {
    buffer->clear();
  }
  return result;
}

HResult ZorvanCopyBuffer::copyFile(const char* directory, const char* fileName, bool append) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || fileName == nullptr || fileName[0] == '\0') {
    return 0x80000000u;
  }
  // A null directory and "" are stored alike, so they match each other when appending.
  const std::string folder = directory != nullptr ? directory : "";
  if (!(append && buffer->contentKind == kFiles && buffer->files.directory == folder)) {
    buffer->clear();
  }
  buffer->contentKind = kFiles;
  buffer->files.cut = 0;
  buffer->files.directory = folder;
  buffer->files.names.emplace_back(fileName);
  return 0;
}

bool ZorvanCopyBuffer::canPasteFiles(HResult* result) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return false;
  }
  HResult r = 0;
  if (buffer->contentKind != kFiles) {
    r = kNotCompatible;
  } else {
    for (const std::string& name : buffer->files.names) {
      // An empty directory must not add a slash: "x" stays "x", while folder "d" gives "d/x".
      const std::string path =
          buffer->files.directory.empty() ? name : buffer->files.directory + "/" + name;
      if (!FILECACHE::exists(path.c_str())) {
        r = kNotCompatible;
        break;
      }
    }
  }
  if (result != nullptr) {
    *result = r;
  }
  return r == 0;
}

HResult ZorvanCopyBuffer::pasteFiles() {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return 0x80000000u;
  }
  if (buffer->contentKind != kFiles) {
    return kNotCompatible;
  }
  // The final false in the call below asks for a copy, not a move, and the buffer keeps its
  // content, so the files can be pasted again.
  MMSFUNC::IFileList* list = linkFileList();
  HResult result = 0;
  for (const std::string& name : buffer->files.names) {
    MMSFUNC::ListItemHandle pasted;
    if (list == nullptr ||
        hlib_failed(list->copyFileFrom(buffer->files.directory.c_str(), name.c_str(), &pasted, false))) {
      result = 0x80000000u;
    }
  }
  return result;
}

HResult ZorvanCopyBuffer::copyUserAccount(std::int32_t user) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || user < 0 || user > kZcblMaxUser) {
    return 0x80000000u;
  }
  // Content of another kind is dropped before the export is tried. An account already stored stays
  // until a new export succeeds.
  if (buffer->contentKind != kUserAccount) {
    buffer->clear();
  }
  MMSFUNC::IUserLevel* userLevel = ZorvanUserLevel::getUserLevel();
  if (userLevel == nullptr) {
    return 0x80000000u;
  }
  std::int32_t size = 0;
  if (hlib_failed(userLevel->getUserLevelDataSize(&size)) || size <= 0) {
    return 0x80000000u;
  }
  // Exported into a local block first, so a failure cannot leave half-written data in the buffer.
  // The kind is set last, once data and user are in place.
  std::vector<std::uint8_t> block;
  try {
    block.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return 0x80000000u;
  }
  if (hlib_failed(userLevel->exportUserLevel(block.data(), static_cast<std::uint32_t>(size), user))) {
    return 0x80000000u;
  }
  buffer->account.data = std::move(block);
  buffer->account.user = user;
  buffer->contentKind = kUserAccount;
  return 0;
}

bool ZorvanCopyBuffer::canPasteUserAccount(std::int32_t user, HResult* result) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr) {
    return false;
  }
  const bool can = user >= 0 && user <= kZcblMaxUser && buffer->contentKind == kUserAccount;
  if (result != nullptr) {
    *result = can ? 0u : kNotCompatible;
  }
  return can;
}

// Needs stored, non-empty account data and leaves it in the buffer, so one account can be pasted
// to several users in turn.
HResult ZorvanCopyBuffer::pasteUserAccount(std::int32_t user) {
  ZorvanCopyBufferRecord* buffer = record();
  if (buffer == nullptr || user < 0 || user > kZcblMaxUser || buffer->contentKind != kUserAccount ||
      buffer->account.data.empty()) {
    return 0x80000000u;
  }
  MMSFUNC::IUserLevel* userLevel = ZorvanUserLevel::getUserLevel();
  if (userLevel == nullptr ||
      hlib_failed(userLevel->importUserLevel(buffer->account.data.data(),
                                             static_cast<std::uint32_t>(buffer->account.data.size()), user))) {
    return 0x80000000u;
  }
  return 0;
}

HResult applyUserLevelTemplate(std::int32_t templateIndex, std::int32_t user) {
  // Indexed by templateIndex: 0 loads number 4, 1 loads 3 and 2 loads 2. The range check below
  // must come before the lookup.
  static const std::int32_t kTemplateNumbers[3] = {4, 3, 2};
  if (templateIndex < 0 || templateIndex > 2 || user < 0 || user > kZcblMaxUser) {
    return 0x80000000u;
  }
  MMSFUNC::IUserLevel* userLevel = ZorvanUserLevel::getUserLevel();
  if (userLevel == nullptr ||
      hlib_failed(userLevel->loadUserLevelFile(kZcblTemplateFile, 1, kTemplateNumbers[templateIndex], user))) {
    return 0x80000000u;
  }
  return 0;
}

}  // namespace ZORVAN
