#pragma once

#include "hlib_result.h"
#include "mmsf_ListItemHandle.h"

#include <QMetaType>

#include <cstdint>

namespace ZORVAN {

// The enumerations a library row carries and the library views pass in
// their arguments ("_ChType", "_Category", "_Rating", "_LibType").
class LibraryItemCache {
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
// missing or the operation failed. Qt main thread (each list runs its
// operations under its own lock).
class LibraryItemCacheList {
public:
    enum Bank : int {
        BankA = 0,
        BankB = 1,
    };

    // Stores the channel as a new item (replacing `replace` when that is
    // valid) with title, comment and category compact text, then rates it.
    [[nodiscard]] static HResult storeItem(std::int32_t bank, const MMSFUNC::ListItemHandle& replace,
                                           std::int32_t typeKey, std::uint32_t channel, const char* title,
                                           const char* comment, const char* category, std::int32_t rating);
    [[nodiscard]] static HResult storeNewItem(std::int32_t bank, std::int32_t typeKey, std::uint32_t channel,
                                              const char* title, const char* comment, const char* category);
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

// Registers the library enumerations and "MMSFUNC::ListItemHandle" with Qt
// under their own names; once, any number of calls.
void registerLibraryMetaTypes();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::LibraryItemCacheList::Bank)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::ChTypeEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::CategoryEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::RatingEnum)
Q_DECLARE_METATYPE(ZORVAN::LibraryItemCache::LibTypeEnum)
