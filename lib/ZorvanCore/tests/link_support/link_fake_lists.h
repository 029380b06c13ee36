/*
 * Keeps scene, library and file lists in memory and logs the copies requested of them. A test
 * fills a scene or library list through add, hands it to the code under test, then reads the
 * public maps and the copies vector. The three copy methods log the request before they decide its
 * result, so a refused copy shows up there too. The lists share no state, but a scene or library
 * copy reaches straight into the source list's map, so source and target must be the same kind of
 * fake. Overrides outside this core give fixed answers: 0x80000000u for failure, 0 for success.
 */
#pragma once

#include "hlib_variant.h"
#include "mmsf_FileList.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneList.h"

#include <map>
#include <string>
#include <vector>

// Lists with just enough behaviour for the tests of the event appliers and
// the copy buffer: items by name, and a record of every copy asked of them.
namespace linktest {

// One logged request, whatever became of it. For a library copy sourceItem is the handle's name,
// and for a file copy it is the file name; targetItem stays empty in both, since those callers
// name no target.
struct CopyCall {
  // A file copy puts the source folder here instead, or an empty string when the folder was null.
  std::string from;  // source list's name
  std::string sourceItem;
  std::string targetItem;
  // What the caller asked for; a refused move still has true here although nothing was removed.
  bool move = false;
};

// A scene bank: item names ("A05") with their list index and file name.
class FakeSceneList : public MMSFUNC::ISceneList {
 public:
  explicit FakeSceneList(std::string name) : name(std::move(name)) {}
  // Adding a name again replaces its index.
  void add(const std::string& item, std::int32_t index) { items[item] = index; }

  // The result and the handle agree: a known name gives 0 and a handle with its index and file
  // name, an unknown one gives 0x80000000u and a default handle. Both pointers must be non-null,
  // as out is written on either path and itemName becomes a std::string.
  HResult findItem(MMSFUNC::ListItemHandle* out, const char* itemName) override {
    // Logged before the lookup, so names that are not found are in the record as well.
    asked.emplace_back(itemName);
    const auto it = items.find(itemName);
    *out = it == items.end() ? MMSFUNC::ListItemHandle() : MMSFUNC::ListItemHandle(it->second, fileOf(itemName));
    return it == items.end() ? 0x80000000u : 0u;
  }
  HResult copyFrom(MMSFUNC::ISceneList* sourceList, const char* sourceItemName, const char* targetItemName,
                   bool move) override {
    // The cast is unchecked: the caller has to pass another FakeSceneList, or this one.
    auto* source = static_cast<FakeSceneList*>(sourceList);
    copies.push_back(CopyCall{source->name, sourceItemName, targetItemName, move});
    // Two ways to refuse: the test named this target in failTarget, or the source has no such
    // item. Testing with count matters, because operator[] on a missing name would insert it with
    // index 0. After a refusal both maps are as they were.
    if (failTarget == targetItemName || source->items.count(sourceItemName) == 0) {
      return 0x80000000u;
    }
    // The target takes over the source's index and replaces any item already under that name. With
    // "A05" at index 4 in the source, a copy to "B01" leaves "B01" at index 4 here.
    items[targetItemName] = source->items[sourceItemName];
    if (move) {
      // Erased only after the index has been copied; the other way round the lookup above would
      // give 0.
      source->items.erase(sourceItemName);
    }
    return 0;
  }
  // Asks the handle alone and does not look in items, so a handle kept from before a move is
  // judged by its own state.
  bool isValid(const MMSFUNC::ListItemHandle& handle) override { return handle.isValid(); }
  // "A05" becomes "A05.qzs"; findItem puts this name, not the bare item name, into its handles.
  static std::string fileOf(const std::string& item) { return item + ".qzs"; }

  std::string name;
  std::map<std::string, std::int32_t> items;
  // The names given to findItem, in call order and with repeats.
  std::vector<std::string> asked;
  std::vector<CopyCall> copies;
  // Set by a test to make copyFrom fail for this one target name while other targets still work.
  std::string failTarget;

  // Not used by the code under test.
  HResult store(const char*, const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t) override { return 0x80000000u; }
  HResult recall(const MMSFUNC::ListItemHandle&, std::int32_t, std::int32_t, std::int32_t) override {
    return 0x80000000u;
  }
  // Returns success, unlike the store and recall calls around it, but changes nothing.
  HResult resetFilters(std::int32_t) override { return 0; }
  HResult rename(const MMSFUNC::ListItemHandle&, const char*) override { return 0x80000000u; }
  HResult beginEdit(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult endEdit(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult setValue(const MMSFUNC::ListItemHandle&, const char*, const std::uint32_t*, std::uint32_t, const HVariant&,
                   std::int32_t) override { return 0x80000000u; }
  HResult setValueText(const MMSFUNC::ListItemHandle&, const char*, const std::uint32_t*, std::uint32_t, const char*,
                       std::int32_t) override { return 0x80000000u; }
  // Fails without touching items; within this class an item leaves the map only as the source of a
  // move.
  HResult remove(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult undoRecall(bool, std::int32_t) override { return 0x80000000u; }
  HResult undoStore(bool, std::int32_t) override { return 0x80000000u; }
  std::int32_t getLastRecallOrStore() const override { return 0; }
  HResult undoRemove(bool, std::int32_t) override { return 0x80000000u; }
  HResult undoCopy(bool, std::int32_t) override { return 0x80000000u; }
  std::int32_t getLastEdit() const override { return 0; }
  HResult getFieldData(const MMSFUNC::ListItemHandle&, std::uint32_t, MMSFUNC::FieldData&) override {
    return 0x80000000u;
  }
  HResult getInfoData(const MMSFUNC::ListItemHandle&, MMSFUNC::FieldData&) override { return 0x80000000u; }
  HResult setInfoData(const MMSFUNC::ListItemHandle&, const MMSFUNC::FieldData&) override { return 0x80000000u; }
  HResult resetGlobalPaste(std::int32_t) override { return 0; }
  HResult globalPaste(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  // Handles from findItem carry the file name as their name, so this yields for example "A05.qzs".
  void getFileName(std::string& out, const MMSFUNC::ListItemHandle& handle) override { out = handle.getName(); }
  HResult getTimeStamp(const MMSFUNC::ListItemHandle&, FILECACHE::DateTime&, bool) override { return 0x80000000u; }
  HResult getValue(const MMSFUNC::ListItemHandle&, const char*, const std::uint32_t*, std::uint32_t, HVariant&,
                   std::uint32_t) override { return 0x80000000u; }
  bool isModified(const MMSFUNC::ListItemHandle&, std::int32_t, bool) override { return false; }
  // The list's own name serves as its path, which lets a test tell from a path which list was
  // asked.
  void getPath(std::string& out) override { out = name; }
  void getItemName(std::string& out, const MMSFUNC::ListItemHandle&) override { out.clear(); }
  MMSFUNC::SceneItem* getItem(const MMSFUNC::ListItemHandle&) override { return nullptr; }
  HResult getHandleByIndex(MMSFUNC::ListItemHandle* out, std::int32_t) override {
    // Cleared before the failure is returned, so that the caller is not left with a handle from an
    // earlier call.
    out->clear();
    return 0x80000000u;
  }
  // A fixed size that does not follow the number of entries in items.
  std::uint32_t getSlotCount() override { return 100; }
  HResult getCurrentHandle(MMSFUNC::ListItemHandle* out) override {
    out->clear();
    return 0x80000000u;
  }
  bool hasData(const MMSFUNC::ListItemHandle&) override { return false; }
  HResult reload(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult releaseData(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult syncItemName(std::uint32_t) override { return 0x80000000u; }
  // From here on the upkeep calls do nothing and report success, and the list is ready from the
  // start.
  HResult compensateList() override { return 0; }
  HResult rescan() override { return 0; }
  HResult checkModification() override { return 0; }
  HResult startWatching() override { return 0; }
  HResult stopWatching() override { return 0; }
  HResult reset(bool) override { return 0; }
  bool isReady() override { return true; }
  HResult clearGarbageFiles() override { return 0; }
};

// A library list: handles by index.
class FakeLibraryList : public MMSFUNC::ILibraryList {
 public:
  explicit FakeLibraryList(std::string name) : name(std::move(name)) {}
  MMSFUNC::ListItemHandle add(std::int32_t index, const std::string& item) {
    items[index] = item;
    // The returned handle equals one built by getHandleByIndex for the same index, so a test can
    // pass it on to copyItemFrom as the source.
    return MMSFUNC::ListItemHandle(index, item);
  }

  MMSFUNC::ListItemHandle getHandleByIndex(std::int32_t index) override {
    const auto it = items.find(index);
    // An index without an entry gives a default handle; there is no separate error code.
    return it == items.end() ? MMSFUNC::ListItemHandle() : MMSFUNC::ListItemHandle(index, it->second);
  }
  // Copies to a slot this list picks itself and reports it through out. The source must be a
  // FakeLibraryList, as the cast is unchecked.
  HResult copyItemFrom(MMSFUNC::ILibraryList* source, const MMSFUNC::ListItemHandle& sourceHandle,
                       MMSFUNC::ListItemHandle* out, bool move) override {
    auto* from = static_cast<FakeLibraryList*>(source);
    copies.push_back(CopyCall{from->name, sourceHandle.getName(), std::string(), move});
    // Looks the handle up afresh in the source: if it no longer matches what stands at that index,
    // the copy is refused and neither map changes.
    if (from->getHandleByIndex(sourceHandle.getIndex()) != sourceHandle) {
      return 0x80000000u;
    }
    // The map is sorted by index, so its last key is the highest. Indices 0, 1 and 7 give 8; gaps
    // are not filled again, and an empty list starts at 0.
    const std::int32_t index = items.empty() ? 0 : items.rbegin()->first + 1;
    items[index] = sourceHandle.getName();
    if (move) {
      // The new slot was chosen while the old entry still existed, so a move within one list gets
      // a new index: a lone item at 3 ends up at 4.
      from->items.erase(sourceHandle.getIndex());
    }
    // A caller with no use for the new handle may pass null.
    if (out != nullptr) {
      *out = MMSFUNC::ListItemHandle(index, sourceHandle.getName());
    }
    return 0;
  }

  std::string name;
  std::map<std::int32_t, std::string> items;
  std::vector<CopyCall> copies;

  HResult storeItem(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, const char*, int) override {
    return 0x80000000u;
  }
  HResult recallItem(const MMSFUNC::ListItemHandle&, const char*, int) override { return 0x80000000u; }
  HResult storeChannelItem(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, std::uint32_t,
                           const char*, const char*, const char*, const char*, std::uint8_t) override {
    return 0x80000000u;
  }
  HResult recallChannelItem(const MMSFUNC::ListItemHandle&, const char*, std::uint32_t, const char*,
                            std::uint8_t) override { return 0x80000000u; }
  HResult resetFilter() override { return 0; }
  HResult loadItem(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult saveItem(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult setItemValue(const MMSFUNC::ListItemHandle&, const char*, const std::uint32_t*, std::uint32_t,
                       const HVariant*, int) override { return 0x80000000u; }
  HResult removeItem(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  std::string getItemPath(const MMSFUNC::ListItemHandle&) override { return std::string(); }
  HResult getItemTimeStamp(const MMSFUNC::ListItemHandle&, fsw_dateTime*, bool) override { return 0x80000000u; }
  HResult getItemValue(const MMSFUNC::ListItemHandle&, const char*, const std::uint32_t*, std::uint32_t, HVariant*,
                       int) override { return 0x80000000u; }
  bool isItemModified(const MMSFUNC::ListItemHandle&, bool) override { return false; }
  bool isItemOpen(const MMSFUNC::ListItemHandle&) override { return false; }
  std::string getFolder() override { return name; }
  std::uint32_t getSlotCount() override { return 300; }
  // The real number of entries, in contrast to the fixed slot count above.
  std::uint32_t getCount() override { return static_cast<std::uint32_t>(items.size()); }
  MMSFUNC::ListItemHandle getCurrentHandle() override { return MMSFUNC::ListItemHandle(); }
  HResult rescan() override { return 0; }
  HResult checkModification() override { return 0; }
  HResult startWatching() override { return 0; }
  HResult stopWatching() override { return 0; }
  HResult removeAll() override { return 0x80000000u; }
  bool isReady() override { return true; }
};

// The project file list: records the files copied into its folder.
class FakeFileList : public MMSFUNC::IFileList {
 public:
  // Logs the request and hands out a numbered handle; no file is touched. fileName must not be
  // null.
  HResult copyFileFrom(const char* sourceFolder, const char* fileName, MMSFUNC::ListItemHandle* out,
                       bool move) override {
    // A std::string cannot be built from a null pointer, so a null folder is logged as empty text.
    copies.push_back(CopyCall{sourceFolder != nullptr ? sourceFolder : "", fileName, std::string(), move});
    // The handle's index is the length of the record after this call: 1 for the first copy, 2 for
    // the second. It is filled in even when failAll makes the call fail, so callers have to go by
    // the result.
    if (out != nullptr) {
      *out = MMSFUNC::ListItemHandle(static_cast<std::int32_t>(copies.size()), fileName);
    }
    return failAll ? 0x80000000u : 0u;
  }
  std::vector<CopyCall> copies;
  // Makes copyFileFrom report failure until it is set back; the other methods ignore it.
  bool failAll = false;

  std::string getFolder() override { return "project"; }
  HResult changeDir(const char*, bool) override { return 0x80000000u; }
  HResult makeDir(const char*) override { return 0x80000000u; }
  HResult removeByName(const char*, bool) override { return 0x80000000u; }
  HResult saveProjectTo(const char*, const char*, int) override { return 0x80000000u; }
  HResult storeProject(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, int) override {
    return 0x80000000u;
  }
  HResult loadProjectFrom(const char*, const char*, int) override { return 0x80000000u; }
  HResult loadProject(const MMSFUNC::ListItemHandle&, int) override { return 0x80000000u; }
  HResult lockProject(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  HResult flushProject(const MMSFUNC::ListItemHandle&, const char*) override { return 0x80000000u; }
  HResult setItemAttributes(const MMSFUNC::ListItemHandle&, bool, bool) override { return 0x80000000u; }
  HResult getItemAttributes(const MMSFUNC::ListItemHandle&, bool*, bool*) override { return 0x80000000u; }
  HResult renameItem(const MMSFUNC::ListItemHandle&, const char*, MMSFUNC::ListItemHandle*) override {
    return 0x80000000u;
  }
  HResult removeItem(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
  int getItemKind(const MMSFUNC::ListItemHandle&) override { return 0; }
  std::string getItemPath(const MMSFUNC::ListItemHandle&) override { return std::string(); }
  HResult getItemTimeStamp(const MMSFUNC::ListItemHandle&, fsw_dateTime*, bool) override { return 0x80000000u; }
  bool isProjectModified(const MMSFUNC::ListItemHandle&, bool) override { return false; }
  bool isItemOpenable(const MMSFUNC::ListItemHandle&) override { return false; }
  // Copied files cannot be looked up again: both lookups give a default handle, and the copies
  // vector is the only trace.
  MMSFUNC::ListItemHandle getHandleByName(const char*) override { return MMSFUNC::ListItemHandle(); }
  MMSFUNC::ListItemHandle getHandleByIndex(std::int32_t) override { return MMSFUNC::ListItemHandle(); }
  std::uint32_t getSlotCount() override { return 0; }
  MMSFUNC::ListItemHandle getCurrentHandle() override { return MMSFUNC::ListItemHandle(); }
  HResult rescan() override { return 0; }
  HResult checkModification() override { return 0; }
};

}  // namespace linktest
