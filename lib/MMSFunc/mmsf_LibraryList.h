#pragma once

#include "fcache_VDir.h"
#include "fsw.h"
#include "hlib_result.h"
#include "mmsf_ListItemHandle.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

class HVariant;

// A library bank: one item file (".qzp", case-sensitive) per slot of the
// list, mirrored from the bank folder through a virtual directory. The items
// are LibraryItem fronts (the console's channel presets once the
// configuration library installed its maker); recalls go through the
// library filter (the console's, made by the installed scene-filter maker;
// none without one). A removed
// item leaves its slot empty; the next stored item takes the first empty
// slot. Changes made by other programs arrive through checkModification.
//
// No lock of its own: lists shared between threads are used through
// ExclusiveLibraryList. Results: 0, 0x80000000 failure / no such item,
// 0x80000001 not allowed now or list full.
namespace MMSFUNC {

class FieldCollection;
class FileSwap;
class ISceneFilterImpl;
struct BankEntry;
class LibraryItem;
class RecallSafe;

// An entry of a library bank named as an item (".qzp") that the list cannot
// read as one: a file cut short, damaged or of another kind, or anything
// that is not a regular file (a folder, a pipe, a link). It stays in the
// list and in its folder, is told once (an "[E]" line and a Log screen row
// naming the bank and the file, nothing more at later rescans; told again
// only after it was whole or gone meanwhile), and a store that replaces it
// first sets it aside into the recovery folder (recoveryFolderFor), never
// deletes it.
//
// The list judges an item's file whenever it reads it: at a rescan, at a
// change the folder watch reports (checkModification), before a store
// replaces it and when a recall cannot read it. A file another program
// changed that does not open yet may still be being written: the list keeps
// what it showed until a later look finds the file as the look before found
// it (same size and times), and only then is it judged (a store that
// replaces it judges it at once).
struct DamagedLibraryItem {
    std::string fileName;  // its file in the bank folder
    std::string reason;    // why it cannot be read, in words for the user
};

class ILibraryList {
public:
    virtual ~ILibraryList() = default;
    // The items whose file cannot be read (see DamagedLibraryItem), in the
    // list's order; none in the base. Any thread.
    [[nodiscard]] virtual std::vector<DamagedLibraryItem> getDamagedItems() const { return {}; }
    // The short forms: storeItem is storeChannelItem of (kind, channel 0,
    // title) without comment, category or owner, recallItem is
    // recallChannelItem of the module without a channel (the console's item
    // refuses it; the whole-field item recalls whole fields). kind and title
    // must not be null; flag goes to the observer.
    [[nodiscard]] virtual HResult storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                            const char* title, int flag) = 0;
    [[nodiscard]] virtual HResult recallItem(const ListItemHandle& handle, const char* module, int flag) = 0;
    // Stores the channel (kind short name "CH", "STIN", ..., index) as a new
    // item under a fresh random name; replace (may be null) names an item
    // that goes once the new file is complete. kind and title must not be
    // null; source is the writer tag of the item's memory writes and the
    // flag told to the observer.
    [[nodiscard]] virtual HResult storeChannelItem(ListItemHandle* out, const ListItemHandle* replace,
                                                   const char* kind, std::uint32_t index, const char* title,
                                                   const char* comment, const char* category,
                                                   const char* ownerName, std::uint8_t source) = 0;
    // Recalls the item into the channel (kind, index): module "ALL" (the
    // whole channel, through the library filter when it is active) or one
    // processing module ("EQ", "GATE", "COMP", ...). An item that does not
    // fit the channel answers 0x80000000 and writes nothing.
    [[nodiscard]] virtual HResult recallChannelItem(const ListItemHandle& handle, const char* kind,
                                                    std::uint32_t index, const char* module,
                                                    std::uint8_t source) = 0;
    [[nodiscard]] virtual HResult resetFilter() = 0;
    [[nodiscard]] virtual HResult loadItem(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult saveItem(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult setItemValue(const ListItemHandle& handle, const char* path,
                                               const std::uint32_t* indices, std::uint32_t count,
                                               const HVariant* value, int flag) = 0;
    // Copies the item of another list into this one under a fresh name;
    // with move the item leaves the source instead: its file is renamed into
    // this list's folder in one step, so it is in exactly one bank whatever
    // happens. A move answers 0x80000000 and changes nothing when the source
    // file cannot leave its folder (read-only, gone, or the rename fails).
    [[nodiscard]] virtual HResult copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle,
                                               ListItemHandle* out, bool move) = 0;
    [[nodiscard]] virtual HResult removeItem(const ListItemHandle& handle) = 0;
    // Drops the item from the list without touching its file, which another
    // list has just taken over (a move between banks). 0, 0x80000000 when
    // the handle names no item. A list that keeps no items of its own reads
    // its folder again.
    [[nodiscard]] virtual HResult forgetItem(const ListItemHandle& /*handle*/) { return rescan(); }
    [[nodiscard]] virtual std::string getItemPath(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual HResult getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local) = 0;
    [[nodiscard]] virtual HResult getItemValue(const ListItemHandle& handle, const char* path,
                                               const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                                               int flag) = 0;
    [[nodiscard]] virtual bool isItemModified(const ListItemHandle& handle, bool clear) = 0;
    [[nodiscard]] virtual bool isItemOpen(const ListItemHandle& handle) = 0;
    [[nodiscard]] virtual std::string getFolder() = 0;
    [[nodiscard]] virtual ListItemHandle getHandleByIndex(std::int32_t index) = 0;
    [[nodiscard]] virtual std::uint32_t getSlotCount() = 0;
    [[nodiscard]] virtual std::uint32_t getCount() = 0;
    [[nodiscard]] virtual ListItemHandle getCurrentHandle() = 0;
    [[nodiscard]] virtual HResult rescan() = 0;
    [[nodiscard]] virtual HResult checkModification() = 0;
    [[nodiscard]] virtual HResult startWatching() = 0;
    [[nodiscard]] virtual HResult stopWatching() = 0;
    [[nodiscard]] virtual HResult removeAll() = 0;
    [[nodiscard]] virtual bool isReady() = 0;
};

class LibraryList : public ILibraryList,
                    public FILECACHE::IVDirTreeCallback,
                    public ILibraryActionObserver {
public:
    LibraryList();
    ~LibraryList() override;
    LibraryList(const LibraryList&) = delete;
    LibraryList& operator=(const LibraryList&) = delete;

    // 0x80000000 for a null folder or a maximum of 0; creates the folder.
    [[nodiscard]] HResult initialize(const char* name, const FieldCollection* fields, const char* folder,
                                     std::uint32_t maxCount, ILibraryListObserver* observer);

    [[nodiscard]] HResult storeItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                    const char* title, int flag) override;
    [[nodiscard]] HResult recallItem(const ListItemHandle& handle, const char* module, int flag) override;
    [[nodiscard]] HResult storeChannelItem(ListItemHandle* out, const ListItemHandle* replace, const char* kind,
                                           std::uint32_t index, const char* title, const char* comment,
                                           const char* category, const char* ownerName,
                                           std::uint8_t source) override;
    [[nodiscard]] HResult recallChannelItem(const ListItemHandle& handle, const char* kind, std::uint32_t index,
                                            const char* module, std::uint8_t source) override;
    [[nodiscard]] HResult resetFilter() override;
    [[nodiscard]] HResult loadItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult saveItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult setItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, const HVariant* value, int flag) override;
    [[nodiscard]] HResult copyItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out,
                                       bool move) override;
    [[nodiscard]] HResult removeItem(const ListItemHandle& handle) override;
    [[nodiscard]] HResult forgetItem(const ListItemHandle& handle) override;
    [[nodiscard]] std::string getItemPath(const ListItemHandle& handle) override;
    [[nodiscard]] HResult getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local) override;
    [[nodiscard]] HResult getItemValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                       std::uint32_t count, HVariant* out, int flag) override;
    [[nodiscard]] bool isItemModified(const ListItemHandle& handle, bool clear) override;
    [[nodiscard]] bool isItemOpen(const ListItemHandle& handle) override;
    [[nodiscard]] std::string getFolder() override;
    [[nodiscard]] ListItemHandle getHandleByIndex(std::int32_t index) override;
    [[nodiscard]] std::uint32_t getSlotCount() override;
    [[nodiscard]] std::uint32_t getCount() override;
    [[nodiscard]] ListItemHandle getCurrentHandle() override;
    [[nodiscard]] HResult rescan() override;
    // Takes the folder watch's changes (onTreeChanged), then judges each file
    // another program changed that waits to be judged (hasUnsettledFiles)
    // and that this look finds as the last one found it. 0.
    [[nodiscard]] HResult checkModification() override;
    // Whether a file another program changed waits to be judged (see
    // DamagedLibraryItem): the list's owner looks again
    // (checkModification) while this holds, its looks about a second apart;
    // nothing waits otherwise. Any thread.
    [[nodiscard]] bool hasUnsettledFiles() const { return m_unsettledCount.load() != 0; }
    [[nodiscard]] HResult startWatching() override;
    [[nodiscard]] HResult stopWatching() override;
    [[nodiscard]] HResult removeAll() override;
    [[nodiscard]] bool isReady() override { return true; }
    [[nodiscard]] std::vector<DamagedLibraryItem> getDamagedItems() const override;

    void onTreeChanged(int kind, const char* name) override;
    HResult onLibraryAction(const char* name, int action, int flag) override;

protected:
    // The list handed to the observer (the wrapper hands itself).
    virtual ILibraryList* observedList() { return this; }
    [[nodiscard]] ILibraryListObserver* observer() const { return m_observer; }

private:
    struct StoreValues {
        const char* kind;
        std::uint32_t index;
        const char* title;
        const char* comment;
        const char* category;
        const char* ownerName;
        std::uint8_t source;
    };
    [[nodiscard]] HResult store(ListItemHandle* out, const ListItemHandle* replace, const StoreValues& values,
                                int flag);
    [[nodiscard]] HResult recall(const ListItemHandle& handle, const char* kind, std::uint32_t index,
                                 const char* module, std::uint8_t source, int flag);
    [[nodiscard]] LibraryItem* findItem(const ListItemHandle& handle) const;
    [[nodiscard]] bool hasItemNamed(const std::string& name) const;
    [[nodiscard]] HResult moveItemFrom(ILibraryList* source, const ListItemHandle& sourceHandle, ListItemHandle* out);
    // The store through a swap with an intent record ("LibraryStore.journal"
    // of the data root): when the data folders are known, the item's file
    // and the memory's backup in "Current" (the store writes the channel's
    // preset title into the memory) are put in place as one, so a crash
    // leaves both as before or both as after; a failure puts the memory
    // back. With damaged, the file the item replaces cannot be read: the
    // swap sets it aside into the recovery folder inside its record, never
    // deletes it (told on the operation log). 0 (*out: the new item);
    // MMSF_E_SWAP_BUSY another holds the record (at once: the caller holds
    // the list's lock), else a failure (nothing changed).
    [[nodiscard]] HResult storeThroughSwap(const std::string& name, const StoreValues& values, bool damaged,
                                           std::unique_ptr<LibraryItem>* out);
    [[nodiscard]] std::int32_t addItem(std::unique_ptr<LibraryItem> item);
    // The item of the bank's entry fileName (kept when it cannot be read as
    // one: it is then noted damaged, and told once). *unsettled (may be
    // null) asks that a regular file that does not open be not judged: it
    // is then set true and the item is null (see judgeFile).
    [[nodiscard]] std::unique_ptr<LibraryItem> makeItem(const std::string& fileName, bool* unsettled = nullptr);
    void clearItems();
    static void removeStaleSaves(const char* folder);
    // Notes fileName damaged (or no more, when reason is empty: a later
    // damage is told again).
    void noteDamaged(const std::string& fileName, const std::string& reason);
    // Whether the item of fileName is damaged, judged from what stands at it
    // now (noted, and told once, as a rescan notes it): the store that
    // replaces it asks.
    [[nodiscard]] bool isDamaged(const std::string& fileName);
    [[nodiscard]] bool isNotedDamaged(const std::string& fileName) const;
    [[nodiscard]] std::int32_t indexOfItem(const std::string& fileName) const;
    // Judges the entry fileName (a change the folder watch reported, or a
    // recall that could not read it) and puts it in the list as that: its
    // item (a fresh one in place of the one it had), a damaged item, or
    // none when nothing stands. A regular file that does not open is noted
    // unsettled instead (the list stays as it was) until a look finds it
    // settled (checkModification). True when what the list shows changed.
    bool judgeFile(const std::string& fileName);
    void noteUnsettled(const std::string& fileName, const BankEntry& entry);
    void forgetUnsettled(const std::string& fileName);
    // Whether the item file fileName is a regular file as the list last read
    // it (its size and times then; a file the list has no note of is noted
    // now, as it stands): nothing to judge again before a store or after a
    // failed recall. (A change the folder watch reports is always judged.)
    [[nodiscard]] bool isAsRead(const std::string& fileName);
    void noteRead(const std::string& fileName);
    // Why fileName cannot be read ("" when it is not damaged).
    [[nodiscard]] std::string damagedReason(const std::string& fileName) const;
    // The data root: where the store's record stands and its recovery
    // folder lies.
    [[nodiscard]] std::string dataRoot() const;
    // Tells how the damaged fileName went in the store's swap that answered
    // committed (set aside, or staying), and forgets it once replaced.
    void tellDamagedAside(const std::string& fileName, const FileSwap& swap, HResult committed);

    const FieldCollection* m_fields = nullptr;
    FILECACHE::VDir m_mirror;
    std::vector<std::unique_ptr<LibraryItem>> m_items;
    ILibraryListObserver* m_observer = nullptr;
    ListItemHandle m_current;
    // The library filter: the front borrows the implementation the list owns.
    std::unique_ptr<ISceneFilterImpl> m_filterImpl;
    std::unique_ptr<RecallSafe> m_filter;
    std::uint32_t m_maxCount = 0;
    // The damaged items (read by any thread) and the files told of.
    mutable std::mutex m_damagedLock;
    std::vector<DamagedLibraryItem> m_damaged;
    std::vector<std::string> m_toldDamaged;
    // The files another program changed that do not open yet, as the last
    // look found them; seen: a change of it came in the current look.
    struct UnsettledFile {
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
