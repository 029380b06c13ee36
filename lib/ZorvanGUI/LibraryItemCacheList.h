#pragma once

#include "ZorvanItemCache.h"

#include "hlib_result.h"
#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <QMetaType>

#include <array>
#include <cstddef>
#include <cstdint>

namespace MMSFUNC {
class ILibraryList;
}  // namespace MMSFUNC

namespace ZORVAN {

// One library item as a row of the library lists, with the enumerations a
// row carries and the library views pass in their arguments ("_ChType",
// "_Category", "_Rating", "_LibType"). The display value is the item's name
// (its file name in the bank folder).
class LibraryItemCache : public ItemCache {
public:
    // Channel-type keys ("Info/ChType" as "CH", "STIN", ...); 13 none.
    enum ChTypeEnum : std::int32_t {
        kChTypeCH = 0,
        kChTypeSTIN = 1,
        kChTypeDCA = 2,
        kChTypeGRP = 3,
        kChTypeMX = 4,
        kChTypeMXst = 5,
        kChTypeST = 6,
        kChTypeMONO = 7,
        kChTypeFXRN = 8,
        kChTypeFX = 9,
        kChTypeInFX = 10,
        kChTypeMTX = 11,
        kChTypeNone = 13,
    };
    // Category keys: 0 to 9 the input table (9 unknown), 10 to 13 the output
    // table (13 unknown), 14 and 15 the effect-return table, 17 no table.
    enum CategoryEnum : std::int32_t { kCategoryAllInputs = 0, kCategoryFxReturn = 15, kCategoryNone = 17 };
    enum RatingEnum : std::int32_t { kRating0 = 0, kRating1 = 1, kRating2 = 2, kRating3 = 3 };
    // The part of a channel a recall applies: 0 "ALL", 1 "EQ", 2 "GATE",
    // 3 "COMP", 4 "LEVELER", 5 "DUCKER", 6 "GEQ", 7 "FX", 8 "DELAY".
    enum LibTypeEnum : std::int32_t { kLibTypeAll = 0 };

    LibraryItemCache();
    LibraryItemCache(const LibraryItemCache&) = default;
    LibraryItemCache& operator=(const LibraryItemCache&) = default;
    ~LibraryItemCache() override;

    // True when the row names an item (its handle is valid).
    bool isValid() const override;

    HVariant title;     // "Info/Title", UTF-8
    HVariant comment;   // "Info/Comment", UTF-8
    HVariant dateText;  // the item date as the list formats it (date, line feed, time)
    HVariant icon;      // "Info/Icon", or the channel type's default icon
    HVariant color;     // "Info/Color"
    std::int32_t rating = 0;            // 0 to 3
    bool locked = false;                // "Info/Protect" non-zero
    std::int32_t category = 1;          // category key
    std::int32_t channelType = kChTypeNone;
    std::int32_t channel = 0;           // "Info/Ch"
    MMSFUNC::ListItemHandle handle;
    // The item's file cannot be read (MMSFUNC::DamagedLibraryItem): the row
    // (its display value the file's name, as any row's) shows kDamagedTitle
    // and the reason as its comment, and nothing of the item (no type,
    // category, date, rating or lock); it is kept, and a store over it sets
    // it aside first. Nothing that needs the item's contents (recall, edit,
    // copy, cut, delete, lock, rating, drag) works on it.
    bool damaged = false;
    static constexpr const char* kDamagedTitle = "DAMAGED FILE";
};

// The item caches behind the console's library lists, and the operations on
// one bank that the library keyboard, the library confirmation and the
// library screen call (each reaches its bank's list through
// ZorvanLibraryListFacade; they are defined with the library screen's list
// models in Service/). The library screen keeps the bank it shows in its
// view property "_Bank" as a Bank value; the editor's drop of library files
// reads it from there.
//
// Results: 0, 0x80000001 a missing or unusable argument (null text, text
// that is not UTF-8, an invalid handle where one is needed), 0x80000002 a
// text the item refused (read-only library), 0x80000003 the bank's list
// missing or the operation failed; a store also MMSF_E_SWAP_BUSY
// (0x80000020) when another editor's start holds the library's store
// record. A store, delete or new text that succeeded is told to the screens
// showing the bank before it answers (tellServiceBankChanged of
// Service/ServiceBankChanges.h). Qt main thread (each list runs its
// operations under its own lock).
//
// As a list model it holds the rows of one bank that pass a channel-type
// filter and a category filter (update), sorted by title, comment, date,
// rating or lock (columns 1 to 5), and runs the item operations on rows by
// position. It keeps no link to the bank's list between calls and never
// observes it: its owner calls update after every operation and change.
class LibraryItemCacheList : public ItemCacheListT<LibraryItemCache> {
public:
    enum Bank : int {
        BankA = 0,
        BankB = 1,
    };
    // The most items a bank holds; store-as and paste refuse beyond it.
    static constexpr std::int32_t kMaxItems = 1000;
    // Sort columns.
    enum Column : std::int32_t { kColumnTitle = 1, kColumnComment = 2, kColumnDate = 3, kColumnRating = 4, kColumnLock = 5 };
    // Which stored channel types update lists, by channel-type key 0 to 11.
    using TypeFilter = std::array<bool, 12>;

    explicit LibraryItemCacheList(std::int32_t rowCount = 0, std::int32_t dateFormat = 0, std::int32_t timeFormat = 0);
    ~LibraryItemCacheList() override;

    // Rebuilds the rows from the bank's list: items whose type passes the
    // filter (CH items only of the input block asked for) count in
    // typeMatchCount, every item of a known type in itemCount, and those
    // whose category passes categoryFilter become rows, in the list's
    // order. newItem names the first item that no row held before and that
    // passes the filters (invalid when none). The headers come from the
    // header store (readStoredItemHeader). Each item whose file cannot be
    // read (ILibraryList::getDamagedItems) follows as a damaged row, under
    // every filter, counted in itemCount and typeMatchCount (the screen's
    // counter shows it among the items that fit). 0x80000001 without a filter,
    // 0x80000003 without the bank's list (rows and counts stay).
    HResult update(MMSFUNC::ListItemHandle& newItem, const TypeFilter* typeFilter, bool secondInputBlock);
    // The same over a given list instead of the bank's (a stand-in list).
    HResult update(MMSFUNC::ListItemHandle& newItem, const TypeFilter* typeFilter, bool secondInputBlock,
                   MMSFUNC::ILibraryList& list);
    // Locks or unlocks the row's item; the row changes only once the item
    // was written. 0x80000001 for a position outside the rows or a row
    // without item, 0x80000003 when the list is missing, not ready or the
    // write failed.
    HResult setProtect(std::int32_t position, bool on);
    // Rates the row's item (setRating); the row takes the rating (0 for one
    // outside 0 to 3) only once the item was written. 0x80000001 for a
    // position outside the rows.
    HResult setRatingAt(std::int32_t position, std::int32_t rating);
    // Recalls the row's item into the channel; 0x80000001 for a position
    // outside the rows.
    HResult recallAt(std::int32_t position, std::int32_t typeKey, std::uint32_t channel, std::int32_t dataTypeKey);
    // The sort column when it is 1 to 5, else the title column.
    std::int32_t sortColumnOrDefault();

    std::int32_t sortableColumnCount() override { return 5; }
    // 1 title, 2 comment (byte order), 3 date (older first), 4 rating and
    // 5 lock (lower first, only as the primary key); other columns 0.
    std::int32_t compare(std::int32_t column, bool descending, const LibraryItemCache& a, const LibraryItemCache& b,
                         bool primary) override;

    std::int32_t bank = BankA;
    // The category key rows must match; 17 (FX and InFX items) until the
    // owner sets one.
    std::int32_t categoryFilter = LibraryItemCache::kCategoryNone;
    std::int32_t typeMatchCount = 0;
    std::int32_t itemCount = 0;

    // The compact text as a variant (what "Info/Category" holds).
    [[nodiscard]] static HVariant libraryCategoryNameVariant(std::int32_t key);
    // The category key of a compact text for a channel type: the text is
    // compared byte for byte with the compact texts of the type's table;
    // null or not found gives the table's unknown key (9, 13 or 15); a type
    // without a table (FX, InFX, unknown) gives 17.
    [[nodiscard]] static std::int32_t categoryKeyFor(const char* text, std::int32_t typeKey);
    // Whether a row of category passes the filter: equal keys, or the "All"
    // filters 0 (1 to 9 and 15), 10 (11 to 13 and 15) and 14 (1 to 15 but
    // 10).
    [[nodiscard]] static bool categoryMatches(std::int32_t filter, std::int32_t category);
    // The channel-type key of "CH", "STIN", ... (exact); 13 for any other
    // text or null.
    [[nodiscard]] static std::int32_t channelTypeKey(const char* text);
    // The channel-type key of an "Info/ChType" value as an item holds it
    // (the row of its kind in the library's kind table; a text is taken as
    // the short name); 13 for anything else.
    [[nodiscard]] static std::int32_t channelTypeKeyOfValue(const HVariant& value);
    // The icon of a channel type's items without one of their own; empty
    // for FX, InFX and unknown keys.
    [[nodiscard]] static HVariant defaultIconName(std::int32_t typeKey);
    // The library group of a ZorvanChInfo kind: 0 inputs (3, 4, 5), 1
    // outputs (9, 10, 12, 13, 14), 2 effect returns (6), 4 any other.
    [[nodiscard]] static std::int32_t libraryGroupOfChannelKind(std::int32_t kind);
    // The row's name when it names an item, else the empty variant.
    [[nodiscard]] static HVariant rowDisplayValue(LibraryItemCache& row);
    // Reads the ten header values of the item row.handle names ("Info/
    // ChType", "Info/Ch", "Info/Title", "Info/Comment", "Info/Category",
    // "Info/Icon", "Info/Color", "Info/Rating", "Info/Protect" and the time
    // stamp in local time) into the row: the channel-type key (13 for an
    // unknown or missing kind), the channel, the texts (empty for values that
    // are no text), the category key of the type, the icon (the type's
    // default when empty), the rating (0 outside 0 to 3), the lock and the
    // time stamp. dateText is left to the caller. 0x80000000 when any read
    // fails (then the row is not to be shown).
    [[nodiscard]] static HResult readItemHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row);
    // readItemHeader through the header store that every library list of
    // the GUI shares: an item's values are read from its list once and kept
    // while its file is unchanged. The store watches each folder whose
    // headers it keeps (polled at the start of each walk over a list): a
    // file the watch reports as added, changed, removed or renamed (all of
    // them when changes were lost) is read from its list again. Before the
    // first read of a walk whose header is to be kept, the list's own folder
    // watch is drained (checkModification), so that the list holds every
    // change made before; a later one is reported by the store's watch.
    // Where the folder cannot be watched, a header is kept with the
    // identity of its file (device, inode, size, modification and change
    // times) and used while the file keeps it, and only when the file's
    // last change lay two seconds or more before that drain: the list had
    // read that change, and a later change within the same tick of the
    // coarse file times cannot leave the file looking unchanged (a file
    // changed in the last two seconds is then read from the list every
    // time). An item without a file (a stand-in list) is always read from
    // the list. The item operations below read the header of the item they
    // write again (into the store) and drop that of an item they remove or
    // replace. Qt main thread only.
    [[nodiscard]] static HResult readStoredItemHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row);
    // Reads every item header of the bank's list that the header store
    // lacks (or holds for another file), as the library views' update does,
    // so that a later opening finds them kept. The number of items whose
    // header was read from the list; 0 without the list.
    static std::int32_t storeBankHeaders(std::int32_t bank);
    // Empties the header store (a test fixture's tear-down, a closed list).
    static void clearHeaderStore();
    // Items whose header the store holds (all folders).
    [[nodiscard]] static std::size_t storedHeaderCount();
    // Whether the store watches the folders whose headers it keeps (by
    // default); without, it compares the files' identities (tests). Turning
    // it off drops every kept header.
    static void setHeaderStoreWatching(bool on);
    // How many item headers readStoredItemHeader, storeBankHeaders and the
    // updates and reloads have read from their lists since the program
    // started.
    [[nodiscard]] static std::uint64_t headerReadsFromLists();

    // Stores the channel as a new item (replacing `replace` when that is
    // valid; a damaged item's file is set aside into Recovery by the list's
    // change) with title, comment and category compact text, then rates it.
    // Both stores answer MMSFUNC::MMSF_E_SWAP_BUSY (at once, nothing
    // changed) while another editor holds the library's store record.
    [[nodiscard]] static HResult storeItem(std::int32_t bank, const MMSFUNC::ListItemHandle& replace,
                                           std::int32_t typeKey, std::uint32_t channel, const char* title,
                                           const char* comment, const char* category, std::int32_t rating);
    [[nodiscard]] static HResult storeNewItem(std::int32_t bank, std::int32_t typeKey, std::uint32_t channel,
                                              const char* title, const char* comment, const char* category);
    // Tells the user how a store of storeItem or storeNewItem went, in the
    // console's message box: "LIBRARY Stored" ("WMID_STORED_LIBRARY"),
    // kStoreBusyText for MMSF_E_SWAP_BUSY, else "Cannot Store!" (both
    // "WMID_CANNOT_STORE"). For the library screen, keyboard and
    // confirmation alike.
    static void tellStoreResult(HResult result);
    static constexpr const char* kStoreBusyText = "Cannot Store! Library Busy (Another Editor)";
    // Recalls the item (or the part dataTypeKey names) into the channel.
    [[nodiscard]] static HResult recall(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                        std::int32_t typeKey, std::uint32_t channel, std::int32_t dataTypeKey);
    [[nodiscard]] static HResult remove(std::int32_t bank, const MMSFUNC::ListItemHandle& handle);
    // A rating outside 0 to 3 is written as 0.
    [[nodiscard]] static HResult setRating(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                           std::int32_t rating);
    // Writes title, then comment, then category, each only after the one
    // before succeeded.
    [[nodiscard]] static HResult setLibraryItemInfo(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                    const char* title, const char* comment, const char* category);

    // Category display text ("----" for an unknown key) and the compact
    // text "Info/Category" holds ("FXRTN" for 15).
    [[nodiscard]] static const char* libraryCategoryName(std::int32_t key);
    [[nodiscard]] static const char* libraryCategoryCompactName(std::int32_t key);
    // "CH", "STIN", ... for 0 to 11; "" for any other key.
    [[nodiscard]] static const char* channelTypeName(std::int32_t key);
    // "ALL", "EQ", ... for 0 to 8; "" for any other key.
    [[nodiscard]] static const char* dataTypeName(std::int32_t key);
};

// The same list in a bank pane of the editor's library manager, which
// fills its rows itself (every readable item of the bank, no filters) with
// the lookups, sorting, selection and item operations above.
class LibraryItemCacheListForManager : public LibraryItemCacheList {
public:
    explicit LibraryItemCacheListForManager(std::int32_t rowCount = 0, std::int32_t dateFormat = 0,
                                            std::int32_t timeFormat = 0)
        : LibraryItemCacheList(rowCount, dateFormat, timeFormat)
    {
    }
    ~LibraryItemCacheListForManager() override;

    // Rebuilds the rows from the list of `bank`: one row per used slot
    // whose header reads (readItem), in slot order, none marked, then one
    // damaged row for each item whose file cannot be read.
    // 0x80000000 without the bank's list (the rows stay as they were).
    HResult reload();
    // The same over a given list (a stand-in list).
    HResult reload(MMSFUNC::ILibraryList& list);
    // readStoredItemHeader, then dateText "MM/dd/yyyy HH:mm:ss" of the time
    // stamp.
    [[nodiscard]] static HResult readItem(MMSFUNC::ILibraryList& list, LibraryItemCache& row);
    // Write "Info/Color" or "Info/Icon" of the item (open, write, save).
    // 0x80000001 for an invalid handle or a text that is not UTF-8,
    // 0x80000003 without the bank's list or when a step fails, else 0.
    [[nodiscard]] static HResult setItemColor(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                              const char* text);
    [[nodiscard]] static HResult setItemIcon(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                             const char* text);
    // The console library list of a bank: 0 A, 1 B, any other value 2
    // (none while two banks are open).
    [[nodiscard]] static MMSFUNC::ILibraryList* libraryListOf(std::int32_t bank);
};

// Registers the library enumerations and "MMSFUNC::ListItemHandle" with Qt
// under their own names; once, any number of calls.
void registerLibraryMetaTypes();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::LibraryItemCacheList::Bank)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::ChTypeEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::CategoryEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::RatingEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::LibTypeEnum)
