#pragma once

#include "fcache_VDir.h"
#include "fsw.h"
#include "hlib_result.h"
#include "mmsf_ListItemHandle.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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
class LibraryItem;
class RecallSafe;

// A file of a library bank that does not open as an item (cut short,
// damaged, of another kind): it stays in the list and in its folder, is
// told once (an "[E]" line and a Log screen row naming the bank and the
// file), and a store that replaces it first sets it aside into the
// recovery folder (recoveryFolderFor), never deletes it.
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
    [[nodiscard]] HResult checkModification() override;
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
    // The item of the bank's file fileName (kept when it does not open: it
    // is then noted damaged, and told once).
    [[nodiscard]] std::unique_ptr<LibraryItem> makeItem(const std::string& fileName);
    void clearItems();
    static void removeStaleSaves(const char* folder);
    // Notes fileName damaged (or no more, when reason is empty).
    void noteDamaged(const std::string& fileName, const std::string& reason);
    [[nodiscard]] bool isDamaged(const std::string& fileName) const;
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
};

}  // namespace MMSFUNC
