#pragma once

#include "ZorvanChInfo.h"
#include "ZorvanItemCache.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

// The powered loudspeakers and subwoofers that the network card in the
// console's slot reports, one row per unit, for the slot set-up screen.
// Every value comes from the slot set-up status record, asked by unit
// position and item number: the card's list as a whole is unit 4, the
// units are 5 to 28 (list positions 0 to 23), 29 stands for no unit.
//
// Values that are missing, of another type than expected, or longer than
// their field fall back as the member table below says (empty texts, 0,
// cut texts). Qt main thread only.
namespace ZORVAN {

class ISlotSetupUiInfo_QB48K;

class SlotKLMItemCache : public ItemCache {
public:
    static constexpr std::int32_t kListUnit = 4;
    static constexpr std::int32_t kFirstUnit = 5;
    static constexpr std::int32_t kNoUnit = 29;
    static constexpr std::int32_t kMaxUnits = 24;
    enum SpeakerType : std::int32_t { kLoudspeaker = 0, kSubwoofer = 1, kUnknown = 2 };

    // record null: the process-wide slot set-up record.
    explicit SlotKLMItemCache(ISlotSetupUiInfo_QB48K* record = nullptr);
    SlotKLMItemCache(const SlotKLMItemCache&) = default;
    SlotKLMItemCache& operator=(const SlotKLMItemCache&) = default;
    ~SlotKLMItemCache() override;

    bool isValid() const override { return unitSlot != kNoUnit; }
    // The row's key text, by which the slot set-up screen finds a row again
    // after a sort: the unit's name.
    HVariant& displayValue() override { return unitName; }

    // The record's value; empty without a record, for unit 29, or when the
    // record's answer has any of its low 31 bits set.
    HVariant getValue(std::int32_t slot, std::int32_t item) const;
    bool getFlag(std::int32_t slot, std::int32_t item) const;
    // The value when it is a text, else the empty text.
    HVariant getText(std::int32_t slot, std::int32_t item) const;
    // Re-reads the row; 0x80000000 for unit 29.
    HResult refresh(bool clearSelection);

    // The type of a model name (upper-cased first, exact match).
    static std::int32_t speakerTypeOf(const char* modelName);

    ISlotSetupUiInfo_QB48K* statusRecord = nullptr;
    std::int32_t unitId = -1;
    std::int32_t unitSlot = kNoUnit;
    bool connected = false;
    bool statusFlag17 = false;
    bool statusFlag37 = false;
    std::int32_t speakerType = kUnknown;
    HVariant modelName;
    std::int32_t statusValue31 = 0xFFFF;
    HVariant statusText32;
    HVariant unitName;
    std::int32_t statusValue14 = 0;
    HVariant statusValue15;
    std::int32_t statusValue26 = 0;
    std::int32_t statusValue27 = 0;
    ZorvanChInfo sourceChannel;
    ZorvanChInfo secondChannel;
    bool listMode = false;
};

class SlotKLMItemCacheList : public ItemCacheListT<SlotKLMItemCache> {
public:
    // record null: the process-wide slot set-up record.
    SlotKLMItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat,
                         ISlotSetupUiInfo_QB48K* record = nullptr);
    ~SlotKLMItemCacheList() override;

    // As the row's, without the unit-29 check.
    HVariant getValue(std::int32_t slot, std::int32_t item) const;
    // Resets out (may be null) to a default row and rebuilds the rows: one
    // per unit the card counts (item 22 of unit 4), at most 24. 0.
    HResult update(SlotKLMItemCache* out);
    HResult setMode(bool on);
    std::int32_t sortColumnOrDefault();
    // Columns: 0 the card's order (unit slot), 1 the unit's name (byte
    // order), 2 the unit's source channel (kind, then index; units without
    // one last in either direction).
    std::int32_t sortableColumnCount() override { return 3; }
    std::int32_t compare(std::int32_t column, bool descending, const SlotKLMItemCache& a, const SlotKLMItemCache& b,
                         bool primary) override;

    ISlotSetupUiInfo_QB48K* statusRecord = nullptr;
    bool mode = false;
};

}  // namespace ZORVAN
