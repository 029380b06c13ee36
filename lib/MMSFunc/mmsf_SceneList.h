#pragma once

#include "fcache_FileAccessor.h"
#include "fcache_VDir.h"
#include "hlib_result.h"
#include "mmsf_Filter.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

class HVariant;

// The scenes of one bank: a folder of scene files and the bank's slots in the
// "SceneList" and "SceneStatus" memory fields. SceneList takes no lock; the
// lock-taking subclass (ExclusiveSceneList) runs each operation under the
// list service's recursive lock. Folder changes arrive on the thread that
// calls checkModification.
namespace MMSFUNC {

class FieldCollection;

// The console's slot rules of a scene list (SceneListImplForQZ).
class ISceneListImpl {
public:
    virtual ~ISceneListImpl() = default;
    // *out = 0 for "BankA", else 1. 0x80000000 for a null out.
    [[nodiscard]] virtual HResult getBankIndex(std::int32_t* out, const char* folderName) = 0;
    virtual HResult bindFileNameAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindDataTypeAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindProtectAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindTitleAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindCommentAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindYearAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindMonthAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindDayAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindHourAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindMinuteAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindSecondAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) = 0;
    virtual HResult bindFadingAddresses(std::int32_t bank, const FieldCollection* list) = 0;
    // The scene number of an item name; 0x80000000 for an empty name.
    [[nodiscard]] virtual std::uint32_t getItemNumber(const std::string& itemName) = 0;
    virtual std::string* makeItemName(std::string* out, std::int32_t number, std::int32_t bank) = 0;
    virtual HResult updateFading(std::uint32_t count, const std::vector<SceneItem*>& items) = 0;
};

using SceneListImplMaker = ISceneListImpl* (*)();
// Installed once at start-up by the configuration library.
void setSceneListImplMaker(SceneListImplMaker maker);

// Element writes and reads through an address, used by the slot summary.
// Every element of level 1 of address gets values[i] (fewer values: the rest
// is not written and the result is 0x80000000).
[[nodiscard]] HResult sceneWriteLevel1(const MMSAddress& address, const std::vector<HVariant>& values);
[[nodiscard]] HResult sceneReadLevel1(const MMSAddress& address, std::vector<HVariant>* values);
// One element, the address's own indices.
[[nodiscard]] HResult sceneWriteElement(const MMSAddress& address, const HVariant& value);

// Makes name unique against taken(): the part before the last "." gets
// " (2)", or its trailing " (n)" becomes " (n+1)". 0x80000000 (name
// unchanged) for an empty base part or when no free name is found.
[[nodiscard]] HResult sceneMakeUniqueName(std::string& name, const std::function<bool(const std::string&)>& taken);
// "<32 upper-case hex digits>.qzs" from a fresh random id.
[[nodiscard]] std::string sceneMakeFileName();
// Why a scene file that stands does not open, in words for the user, from
// the open's answer (0x80000009: a file of another kind).
[[nodiscard]] std::string sceneFileDamageReason(HResult opened);

// What stands at a file name of a bank folder, looked at without following
// a link. Any thread.
struct BankEntry {
    bool stands = false;   // anything stands there
    bool regular = false;  // a regular file: whether it opens as its kind tells the rest
    // Else, when something stands: why it is no file of a bank, in words
    // for the user ("it is a folder, not a file", "it is a pipe, not a
    // file", ...).
    std::string notAFile;
    std::int64_t size = -1;
    std::int64_t changedNs = 0;  // its last change (modification time)
    std::int64_t statusNs = 0;   // its inode's last change (which no writer sets back)
};
[[nodiscard]] BankEntry lookAtBankEntry(const std::string& path);

// A place of a bank whose slot names a file that stands in the bank folder
// but is no scene the list can read: a file cut short, damaged or of
// another kind, or anything that is not a regular file (a folder, a pipe,
// a link). It is kept and the place counts as taken. Its reason is told
// once (an "[E]" line and a Log screen row naming the place and the file,
// nothing more at later rescans; told again only after the place was whole
// or empty meanwhile); a store, a copy, a move or a drop onto the place
// sets the file aside into the recovery folder (recoveryFolderFor), never
// deletes it, as one recorded change with the slot that names the new scene
// ("SceneStore.journal" of the data root, which carries the list backup
// once the data folders are known): refused or failed, the file is in its
// place and the slot names it; cut short, the start takes the change back
// or finishes it whole.
//
// The list judges a place's file whenever it reads it: at a rescan, at a
// change the folder watch reports (checkModification), before a store or a
// copy onto the place and when a recall cannot read it. A file another
// program changed that does not open yet may still be being written: the
// place keeps what it showed until a later look finds the file as the look
// before found it (same size and times), and only then is it judged (a
// store onto the place judges it at once).
struct DamagedScene {
    std::string itemName;  // the place ("A05")
    std::string fileName;  // the file its slot names
    std::string reason;    // why it cannot be read, in words for the user
};

class ISceneList {
public:
    virtual ~ISceneList() = default;
    // The places whose file cannot be read, in number order; none in the
    // base. Any thread.
    [[nodiscard]] virtual std::vector<DamagedScene> getDamagedScenes() const { return {}; }
    // The damaged place itemName takes fileName (a scene file of the bank
    // folder already, a drop's copy) in its slot, and its damaged file is
    // set aside into the recovery folder, as one recorded change (see
    // DamagedScene; operation names the set-aside folder: "scene drop");
    // *folder (may be null) receives the set-aside folder. 0;
    // MMSF_E_SWAP_BUSY another editor holds the change's record (at once);
    // else a failure (logged): the place is not damaged, fileName does not
    // open, or the change failed - the damaged file and the slot are as they
    // were, and fileName stays (the caller's). The base has none.
    [[nodiscard]] virtual HResult setDamagedSceneAside(const char* itemName, const char* operation,
                                                       const char* fileName, std::string* folder)
    {
        (void)itemName;
        (void)operation;
        (void)fileName;
        (void)folder;
        return 0x80000000u;
    }
    [[nodiscard]] virtual HResult store(const char* itemName, const char* title, const char* comment,
                                        const char* owner, std::int32_t storeSource, std::int32_t source,
                                        std::int32_t option1, std::int32_t option2) = 0;
    [[nodiscard]] virtual HResult recall(const ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                         std::int32_t option2) = 0;
    [[nodiscard]] virtual HResult resetFilters(std::int32_t source) = 0;
    virtual HResult findItem(ListItemHandle* out, const char* itemName) = 0;
    [[nodiscard]] virtual HResult rename(const ListItemHandle& handle, const char* newItemName) = 0;
    [[nodiscard]] virtual HResult beginEdit(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult endEdit(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult setValue(const ListItemHandle& handle, const char* path,
                                           const std::uint32_t* indices, std::uint32_t count, const HVariant& value,
                                           std::int32_t source) = 0;
    [[nodiscard]] virtual HResult setValueText(const ListItemHandle& handle, const char* path,
                                               const std::uint32_t* indices, std::uint32_t count, const char* text,
                                               std::int32_t source) = 0;
    [[nodiscard]] virtual HResult copyFrom(ISceneList* sourceList, const char* sourceItemName,
                                           const char* targetItemName, bool move) = 0;
    [[nodiscard]] virtual HResult remove(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult undoRecall(bool queryOnly, std::int32_t source) = 0;
    [[nodiscard]] virtual HResult undoStore(bool queryOnly, std::int32_t source) = 0;
    [[nodiscard]] virtual std::int32_t getLastRecallOrStore() const = 0;
    [[nodiscard]] virtual HResult undoRemove(bool queryOnly, std::int32_t source) = 0;
    [[nodiscard]] virtual HResult undoCopy(bool queryOnly, std::int32_t source) = 0;
    [[nodiscard]] virtual std::int32_t getLastEdit() const = 0;
    [[nodiscard]] virtual HResult getFieldData(const ListItemHandle& handle, std::uint32_t index,
                                               FieldData& out) = 0;
    [[nodiscard]] virtual HResult getInfoData(const ListItemHandle& handle, FieldData& out) = 0;
    [[nodiscard]] virtual HResult setInfoData(const ListItemHandle& handle, const FieldData& data) = 0;
    virtual HResult resetGlobalPaste(std::int32_t source) = 0;
    [[nodiscard]] virtual HResult globalPaste(const ListItemHandle& handle) = 0;
    virtual void getFileName(std::string& out, const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult getTimeStamp(const ListItemHandle& handle, FILECACHE::DateTime& out,
                                               bool toLocal) = 0;
    [[nodiscard]] virtual HResult getValue(const ListItemHandle& handle, const char* path,
                                           const std::uint32_t* indices, std::uint32_t count, HVariant& out,
                                           std::uint32_t task) = 0;
    [[nodiscard]] virtual bool isModified(const ListItemHandle& handle, std::int32_t option, bool reset) = 0;
    [[nodiscard]] virtual bool isValid(const ListItemHandle& handle) = 0;
    virtual void getPath(std::string& out) = 0;
    virtual void getItemName(std::string& out, const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual SceneItem* getItem(const ListItemHandle& handle) = 0;
    virtual HResult getHandleByIndex(ListItemHandle* out, std::int32_t index) = 0;
    [[nodiscard]] virtual std::uint32_t getSlotCount() = 0;
    virtual HResult getCurrentHandle(ListItemHandle* out) = 0;
    [[nodiscard]] virtual bool hasData(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult reload(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult releaseData(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult syncItemName(std::uint32_t slot) = 0;
    [[nodiscard]] virtual HResult compensateList() = 0;
    [[nodiscard]] virtual HResult rescan() = 0;
    virtual HResult checkModification() = 0;
    [[nodiscard]] virtual HResult startWatching() = 0;
    virtual HResult stopWatching() = 0;
    [[nodiscard]] virtual HResult reset(bool keepMemory) = 0;
    [[nodiscard]] virtual bool isReady() = 0;
    virtual HResult clearGarbageFiles() = 0;
};

class SceneList : public ISceneList, public FILECACHE::IVDirTreeCallback, public ILibraryActionObserver {
public:
    SceneList();
    ~SceneList() override;
    SceneList(const SceneList&) = delete;
    SceneList& operator=(const SceneList&) = delete;

    // 0x80000000 for a null folder or list name, capacity 0, or when the
    // slot rules cannot be made. Opening recovers the undo files of an
    // interrupted operation and deletes the files its slots do not name
    // (garbage of operations that never finished) - unless the observer says
    // the slots were not restored from their backup (areListSlotsRestored):
    // then nothing is deleted, the undo files become scenes again and every
    // scene file the slots do not name is taken back into a free slot
    // (oldest first), as a file copied in by another program is;
    // getTakenBackCount tells how many.
    [[nodiscard]] HResult initialize(const char* listName, const FieldCollection* fields, std::int32_t optionA,
                                     MMS::Field* optionB, const char* folder, std::uint32_t capacity,
                                     ILibraryListObserver* observer);

    [[nodiscard]] HResult store(const char* itemName, const char* title, const char* comment, const char* owner,
                                std::int32_t storeSource, std::int32_t source, std::int32_t option1,
                                std::int32_t option2) override;
    [[nodiscard]] HResult recall(const ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                 std::int32_t option2) override;
    [[nodiscard]] HResult resetFilters(std::int32_t source) override;
    HResult findItem(ListItemHandle* out, const char* itemName) override;
    [[nodiscard]] HResult rename(const ListItemHandle& handle, const char* newItemName) override;
    [[nodiscard]] HResult beginEdit(const ListItemHandle& handle) override;
    [[nodiscard]] HResult endEdit(const ListItemHandle& handle) override;
    [[nodiscard]] HResult setValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                   std::uint32_t count, const HVariant& value, std::int32_t source) override;
    [[nodiscard]] HResult setValueText(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, const char* text, std::int32_t source) override;
    [[nodiscard]] HResult copyFrom(ISceneList* sourceList, const char* sourceItemName, const char* targetItemName,
                                   bool move) override;
    [[nodiscard]] HResult remove(const ListItemHandle& handle) override;
    [[nodiscard]] HResult undoRecall(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] HResult undoStore(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] std::int32_t getLastRecallOrStore() const override { return m_lastRecallOrStore; }
    [[nodiscard]] HResult undoRemove(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] HResult undoCopy(bool queryOnly, std::int32_t source) override;
    [[nodiscard]] std::int32_t getLastEdit() const override { return m_lastEdit; }
    [[nodiscard]] HResult getFieldData(const ListItemHandle& handle, std::uint32_t index, FieldData& out) override;
    [[nodiscard]] HResult getInfoData(const ListItemHandle& handle, FieldData& out) override;
    [[nodiscard]] HResult setInfoData(const ListItemHandle& handle, const FieldData& data) override;
    HResult resetGlobalPaste(std::int32_t source) override;
    [[nodiscard]] HResult globalPaste(const ListItemHandle& handle) override;
    void getFileName(std::string& out, const ListItemHandle& handle) override;
    [[nodiscard]] HResult getTimeStamp(const ListItemHandle& handle, FILECACHE::DateTime& out, bool toLocal) override;
    [[nodiscard]] HResult getValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                   std::uint32_t count, HVariant& out, std::uint32_t task) override;
    [[nodiscard]] bool isModified(const ListItemHandle& handle, std::int32_t option, bool reset) override;
    [[nodiscard]] bool isValid(const ListItemHandle& handle) override;
    void getPath(std::string& out) override;
    void getItemName(std::string& out, const ListItemHandle& handle) override;
    [[nodiscard]] SceneItem* getItem(const ListItemHandle& handle) override;
    HResult getHandleByIndex(ListItemHandle* out, std::int32_t index) override;
    [[nodiscard]] std::uint32_t getSlotCount() override { return static_cast<std::uint32_t>(m_items.size()); }
    HResult getCurrentHandle(ListItemHandle* out) override;
    [[nodiscard]] bool hasData(const ListItemHandle& handle) override;
    [[nodiscard]] HResult reload(const ListItemHandle& handle) override;
    [[nodiscard]] HResult releaseData(const ListItemHandle& handle) override;
    [[nodiscard]] HResult syncItemName(std::uint32_t slot) override;
    [[nodiscard]] HResult compensateList() override;
    [[nodiscard]] HResult rescan() override;
    // Takes the folder watch's changes (onTreeChanged), then judges each file
    // another program changed that waits to be judged (hasUnsettledFiles)
    // and that this look finds as the last one found it. 0.
    HResult checkModification() override;
    // Whether a file another program changed waits to be judged (see
    // DamagedScene): the list's owner looks again (checkModification) while
    // this holds, its looks about a second apart; nothing waits otherwise.
    // Any thread.
    [[nodiscard]] bool hasUnsettledFiles() const { return m_unsettledCount.load() != 0; }
    // Judges what stands at place itemName now (see DamagedScene): its scene,
    // damaged, or empty. A store, a copy and a set-aside onto the place call
    // it first, so that a file cut short since it was last read is set
    // aside, never replaced as a scene.
    void judgePlace(const std::string& itemName);
    [[nodiscard]] HResult startWatching() override;
    HResult stopWatching() override;
    [[nodiscard]] HResult reset(bool keepMemory) override;
    [[nodiscard]] bool isReady() override { return true; }
    // Deletes the files of the folder that no slot names: garbage of stores
    // and copies that never finished (a save's or a copy's temporary only
    // once its writer is gone). Never another kept-file name
    // (isKeptFileName), nor anything while a change of the data folders
    // runs or a record stands that cannot be read, nor a file such a
    // record names, nor one the start's set-aside holds (RecordHold).
    HResult clearGarbageFiles() override;
    [[nodiscard]] std::vector<DamagedScene> getDamagedScenes() const override;
    [[nodiscard]] HResult setDamagedSceneAside(const char* itemName, const char* operation, const char* fileName,
                                               std::string* folder) override;

    void onTreeChanged(int kind, const char* name) override;
    HResult onLibraryAction(const char* name, int action, int flag) override;

    // The number of items (non-empty entries).
    [[nodiscard]] std::uint32_t getItemCount() const;

    // Readies the recall of handle's scene (SceneItem::checkRecall) without
    // any notification: 0, 0x8000000a for no item, or the item's failure.
    // recall runs it first; the lock-taking subclass runs it before it
    // announces a recall, so that a scene the recall cannot take is refused
    // before anything says a recall began.
    [[nodiscard]] HResult prepareRecall(const ListItemHandle& handle);
    // The result of the last recall or prepareRecall (0 when it went
    // through) and, for a refused or failed one, why, in words for the user
    // ("its file ... cannot be read"). A recall that failed part-way puts the
    // memory back as it was before it.
    [[nodiscard]] HResult getLastRecallResult() const { return m_lastRecallResult; }
    [[nodiscard]] const std::string& getLastRecallFailure() const { return m_lastRecallFailure; }
    // Whether the scene file at path (anywhere) opens as a scene and could be
    // recalled into this list's memory (by parameter name when it was
    // written on another model); 0, or 0x80000000 with the reason. Touches
    // neither the list nor the memory; any thread. origin, when path is a
    // copy of the user's file, is the file the log names.
    [[nodiscard]] HResult checkSceneFile(const std::string& path, std::string* reason,
                                         const std::string& origin = std::string()) const;
    // The file name the last store wrote (or tried to write); empty when it
    // failed before it chose one.
    [[nodiscard]] const std::string& getLastStoreFileName() const { return m_lastStoreFile; }
    // Scene files taken back into the slots when the list opened with slots
    // that were not restored (0 otherwise).
    [[nodiscard]] std::uint32_t getTakenBackCount() const { return m_takenBack; }
    [[nodiscard]] std::int32_t getBank() const { return m_bank; }

private:
    enum SlotAddress : std::uint32_t {
        kSlotFileName,
        kSlotDataType,
        kSlotProtect,
        kSlotTitle,
        kSlotComment,
        kSlotYear,
        kSlotMonth,
        kSlotDay,
        kSlotHour,
        kSlotMinute,
        kSlotSecond,
        kSlotCount
    };

    [[nodiscard]] HResult makeNewFileName(std::string* out) const;
    [[nodiscard]] bool isNameTaken(const std::string& name) const;
    [[nodiscard]] std::unique_ptr<SceneItem> makeItem() const;
    // Mode 0 and 2 tell the item; 0 and 1 write the file-name slot.
    std::int32_t addItem(std::unique_ptr<SceneItem> item, int mode);
    // Moves the scene of handle to the undo file of undoKind and empties its
    // slot; kept (optional) receives the item for unretire.
    [[nodiscard]] HResult retire(const ListItemHandle& handle, std::int32_t undoKind,
                                 std::unique_ptr<SceneItem>* kept = nullptr);
    // Puts a retired item back at index: its file returns from the undo file
    // and its slot names it again.
    void recoverUndoFiles();
    // Slots not restored: the undo and temporary files become scene files of
    // the folder, and every scene file no slot names goes into a free slot.
    void keepUndoFiles();
    [[nodiscard]] std::uint32_t takeBackUnlistedFiles();
    [[nodiscard]] HResult unretire(std::int32_t index, std::unique_ptr<SceneItem> item, std::int32_t undoKind);
    [[nodiscard]] HResult writeFileNameSlot(const std::string& itemName, const std::string& fileName);
    [[nodiscard]] bool undoFileExists(std::int32_t kind) const;
    void discardUndo(std::int32_t kind);
    [[nodiscard]] HResult restoreFromUndo(const ListItemHandle& handle, std::int32_t kind, bool queryOnly,
                                          std::string* restoredFile);
    void publishSlots();
    [[nodiscard]] ListItemHandle handleOfName(const std::string& itemName) const;
    [[nodiscard]] std::int32_t indexOfFile(const std::string& fileName) const;
    [[nodiscard]] std::vector<std::string> readFileNameSlots() const;
    // The data root the bank's folder lies in (where the records of the
    // changes of several files stand): the user data path once set, else
    // the folder that holds the bank's list folder.
    [[nodiscard]] std::string dataRoot() const;
    // The damaged place of itemName (false when it is none).
    [[nodiscard]] bool findDamaged(const std::string& itemName, DamagedScene* out) const;
    // Keeps the damaged places found by a rescan, and tells each not told
    // before.
    void takeDamaged(std::vector<DamagedScene> found);
    // Keeps one damaged place (in place of what its place or file was), and
    // tells it unless it was told.
    void noteDamaged(const DamagedScene& damaged);
    void tellDamaged(const DamagedScene& damaged) const;
    // The file is no damaged place's (any more): a later damage is told
    // again.
    void forgetDamaged(const std::string& fileName);
    [[nodiscard]] bool isDamagedFile(const std::string& fileName) const;
    // The place whose slot names fileName ("" for none), the file whose
    // slot is itemName's ("" for none).
    [[nodiscard]] std::string placeOfFile(const std::string& fileName) const;
    [[nodiscard]] std::string fileOfPlace(const std::string& itemName) const;
    enum class Verdict { kEmpty, kScene, kDamaged, kUnsettled, kNotJudged };
    // Judges what stands at fileName, the file of place itemName, and puts
    // the place in the list as that: its scene (a fresh item in place of the
    // one it had), damaged, or empty. Without settled, a regular file that
    // does not open is noted unsettled instead, and the place stays as it
    // was.
    Verdict judgeFile(const std::string& itemName, const std::string& fileName, bool settled);
    void noteUnsettled(const std::string& itemName, const std::string& fileName, const BankEntry& entry);
    void forgetUnsettled(const std::string& fileName);
    // Whether the item file fileName is a regular file as the list last read
    // it (its size and times then; a file the list has no note of is noted
    // now, as it stands): nothing to judge again before a store or after a
    // refused recall. (A change the folder watch reports is always judged.)
    [[nodiscard]] bool isAsRead(const std::string& fileName);
    void noteRead(const std::string& fileName, const BankEntry& entry);
    // The change that puts a new scene at the damaged place (see
    // DamagedScene): name() names the new scene in the place's slot (in the
    // memory), before the list backup the change carries is written;
    // unname() takes it back when the change is refused or fails (the slot
    // then names the damaged file again). Tells how the damaged file went.
    // 0 (*folder, may be null: the set-aside folder); MMSF_E_SWAP_BUSY
    // another holds the record (at once: the list's lock is held); else a
    // failure, nothing changed.
    [[nodiscard]] HResult replaceDamaged(const DamagedScene& damaged, const char* operation,
                                         const std::function<void()>& name, const std::function<void()>& unname,
                                         std::string* folder);

    const FieldCollection* m_fields = nullptr;
    FILECACHE::VDir m_dir;
    std::string m_folder;
    std::vector<std::unique_ptr<SceneItem>> m_items;
    ILibraryListObserver* m_observer = nullptr;
    ListItemHandle m_lastStored;
    ListItemHandle m_lastRecalled;
    std::string m_removedName;
    ListItemHandle m_lastCopied;
    std::int32_t m_bank = 0;
    MMSAddress m_slots[kSlotCount];
    RecallSafe m_recallSafe;
    Isolate m_isolate;
    GlobalPaste m_globalPaste;
    std::uint32_t m_capacity = 0;
    std::unique_ptr<ISceneListImpl> m_rules;
    std::int32_t m_lastRecallOrStore = 0;
    std::int32_t m_lastEdit = 0;
    bool m_editing = false;
    std::uint32_t m_takenBack = 0;
    RecallUndoCacheForQZ m_undoCache;
    HResult m_lastRecallResult = 0;
    std::string m_lastRecallFailure;
    std::string m_lastStoreFile;
    // The damaged places (read by any thread) and the files told of.
    mutable std::mutex m_damagedLock;
    std::vector<DamagedScene> m_damaged;
    std::vector<std::string> m_toldDamaged;
    // The files another program changed that do not open yet, as the last
    // look found them; seen: a change of it came in the current look.
    struct UnsettledFile {
        std::string itemName;
        std::string fileName;
        std::int64_t size = -1;
        std::int64_t changedNs = 0;
        std::int64_t statusNs = 0;
        bool seen = false;
    };
    std::vector<UnsettledFile> m_unsettled;
    std::atomic<std::size_t> m_unsettledCount{0};
    // The size and times of each item file as the list last read it.
    std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t>> m_readStamps;
};

}  // namespace MMSFUNC
