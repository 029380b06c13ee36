/*
 * Builds one row per unit from the slot set-up status record and orders the rows for display. The
 * list's update reads the unit count, then makes a row for each slot and lets the row's refresh
 * pull its own values. Reads by row and list go through one helper that turns a missing record or
 * a refused answer into an empty variant, and small converters then replace empty or wrongly typed
 * values with defaults. Rows are snapshots: they change only when refresh or update runs again.
 */
#include "Service/SlotKLMItemCacheList.h"

#include "CSlotSetupUiInfo_QB48K.h"

#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kSkmModelNameLength = 32;
constexpr std::uint32_t kSkmStatusTextLength = 32;
constexpr std::uint32_t kSkmUnitNameLength = 16;

// Names must be stored in upper case, because speakerTypeOf compares them with an upper-cased
// input.
struct SkmModel {
    const char* name;
    std::int32_t type;
};
constexpr SkmModel kSkmModelTypes[] = {{"KLM325-K", 0},   {"KLM25-K", 0},    {"KLM22-K", 0},
                                       {"KLM20-K", 0},    {"KLS28ZQF-K", 1}, {"KLS25ZQF-K", 1}};

ISlotSetupUiInfo_QB48K* skmRecord(ISlotSetupUiInfo_QB48K* record)
{
    return record != nullptr ? record : &CSlotSetupUiInfo_QB48K::getInstance();
}

HVariant skmAsk(ISlotSetupUiInfo_QB48K* record, std::int32_t slot, std::int32_t item)
{
    HVariant v;
    if (record == nullptr) {
        return HVariant();
    }
    const HResult r = record->getItem(slot, item, &v);
    if ((r & 0x7FFFFFFFu) != 0) {
        return HVariant();
    }
    return v;
}

bool skmIsNumber(const HVariant& v) { return v.getType() == HVariant::Int32 || v.getType() == HVariant::UInt32; }

// A missing value and a real 0 look the same here; callers that must tell them apart test
// skmIsNumber themselves, as refresh does for the unit id.
std::int32_t skmNumber(const HVariant& v) { return skmIsNumber(v) ? v.toInt() : 0; }

// A text of at most length characters, cut on a UTF-8 character boundary.
HVariant skmText(const HVariant& v, std::uint32_t length)
{
    if (v.getType() != HVariant::String || v.toString() == nullptr) {
        return HVariant("", 1);
    }
    const std::string text(v.toString());
    std::size_t bytes = 0;
    std::uint32_t characters = 0;
    // Each pass takes one lead byte and then its continuation bytes (10xxxxxx). With length 2,
    // "éab" gives 2 bytes for the first character and 1 for the second, so 3 bytes are kept and no
    // character is split.
    while (bytes < text.size() && characters < length) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0u) == 0x80u) {
            ++bytes;
        }
        ++characters;
    }
    const std::string kept = text.substr(0, bytes);
    // The size passed on counts the terminating null, as in the empty text HVariant("", 1).
    return HVariant(kept.c_str(), static_cast<int>(kept.size()) + 1);
}

// No channel: a kind beyond the channel kinds leaves the identity invalid.
ZorvanChInfo skmNoChannel() { return ZorvanChInfo(16, 0); }

ZorvanChInfo skmChannel(const HVariant& v)
{
    // Without this test a missing value would turn into the number 0 and be taken for a channel
    // identity.
    if (!skmIsNumber(v)) {
        return skmNoChannel();
    }
    return ZorvanChInfo(static_cast<std::uint32_t>(v.toInt()));
}

}  // namespace

SlotKLMItemCache::SlotKLMItemCache(ISlotSetupUiInfo_QB48K* record)
    : statusRecord(skmRecord(record)),
      modelName("", 1),
      statusText32("", 1),
      unitName("", 1),
      sourceChannel(skmNoChannel()),
      secondChannel(skmNoChannel())
{
}

SlotKLMItemCache::~SlotKLMItemCache() = default;

HVariant SlotKLMItemCache::getValue(std::int32_t slot, std::int32_t item) const
{
    // A default row has no unit, so the record is not asked for it.
    if (slot == kNoUnit) {
        return HVariant();
    }
    return skmAsk(statusRecord, slot, item);
}

// Any number other than 0 is true; a missing value or a text, even "1", is false.
bool SlotKLMItemCache::getFlag(std::int32_t slot, std::int32_t item) const
{
    return skmNumber(getValue(slot, item)) != 0;
}

HVariant SlotKLMItemCache::getText(std::int32_t slot, std::int32_t item) const
{
    const HVariant v = getValue(slot, item);
    return v.getType() == HVariant::String && v.toString() != nullptr ? v : HVariant("", 1);
}

std::int32_t SlotKLMItemCache::speakerTypeOf(const char* modelName)
{
    if (modelName == nullptr) {
        return kUnknown;
    }
    // Only a to z are changed, whatever the locale. "kls25zqf-k" becomes "KLS25ZQF-K" and gives 1,
    // while "KLM25" gives kUnknown because the whole name must match.
    std::string upper(modelName);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    for (const SkmModel& m : kSkmModelTypes) {
        if (upper == m.name) {
            return m.type;
        }
    }
    return kUnknown;
}

// Reads the values in two groups: id, texts and model for any unit, the rest only for a connected
// one. The model name has to be read before the speaker type, and the type before the final word
// on connected.
HResult SlotKLMItemCache::refresh(bool clearSelection)
{
    if (unitSlot == kNoUnit) {
        return 0x80000000u;
    }
    connected = skmNumber(getValue(unitSlot, 24)) == 2;
    const HVariant id = getValue(unitSlot, 23);
    // -1 marks a missing id, since 0 could be a number the record gave.
    unitId = skmIsNumber(id) ? id.toInt() : -1;
    statusText32 = skmText(getValue(unitSlot, 32), kSkmStatusTextLength);
    modelName = skmText(getValue(unitSlot, 30), kSkmModelNameLength);
    speakerType = speakerTypeOf(modelName.toString());
    // A unit whose model is not in the table counts as not connected, even if item 24 reads 2.
    if (speakerType == kUnknown) {
        connected = false;
    }
    const HVariant v31 = getValue(unitSlot, 31);
    statusValue31 = skmIsNumber(v31) ? v31.toInt() : 0xFFFF;
    if (connected) {
        statusFlag17 = getFlag(unitSlot, 17);
        statusFlag37 = getFlag(unitSlot, 37);
        unitName = skmText(getValue(unitSlot, 29), kSkmUnitNameLength);
        statusValue14 = skmNumber(getValue(unitSlot, 14));
        statusValue15 = getValue(unitSlot, 15);
        statusValue26 = skmNumber(getValue(unitSlot, 26));
        statusValue27 = skmNumber(getValue(unitSlot, 27));
        sourceChannel = skmChannel(getValue(unitSlot, 33));
        secondChannel = skmChannel(getValue(unitSlot, 34));
    } else {
        // A row can be refreshed many times, so the values of an earlier connection are cleared
        // here. The name goes too, which leaves displayValue empty for such a unit.
        statusFlag17 = false;
        statusFlag37 = false;
        unitName = HVariant("", 1);
        statusValue14 = 0;
        statusValue15 = HVariant();
        statusValue26 = 0;
        statusValue27 = 0;
        sourceChannel = skmNoChannel();
        secondChannel = skmNoChannel();
    }
    if (clearSelection) {
        isSelected = false;
    }
    return 0;
}

SlotKLMItemCacheList::SlotKLMItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat,
                                           ISlotSetupUiInfo_QB48K* record)
    : ItemCacheListT<SlotKLMItemCache>(0, dateFormat, timeFormat), statusRecord(skmRecord(record))
{
    (void)rowCount;  // rows come from the record only
}

SlotKLMItemCacheList::~SlotKLMItemCacheList() = default;

HVariant SlotKLMItemCacheList::getValue(std::int32_t slot, std::int32_t item) const
{
    return skmAsk(statusRecord, slot, item);
}

// Rows are thrown away and built anew, so pointers into the old rows and their selection do not
// survive. If the count is missing or not a number, the list stays empty and the answer is still
// 0.
HResult SlotKLMItemCacheList::update(SlotKLMItemCache* out)
{
    if (out != nullptr) {
        *out = SlotKLMItemCache(statusRecord);
    }
    rows.clear();
    const HVariant count = getValue(SlotKLMItemCache::kListUnit, 22);
    if (!skmIsNumber(count)) {
        return 0;
    }
    // A count above 24 is the most the list can hold; a negative one is none.
    const std::int64_t units = count.getType() == HVariant::UInt32
                                   ? static_cast<std::int64_t>(static_cast<std::uint32_t>(count.toInt()))
                                   : static_cast<std::int64_t>(count.toInt());
    // The 64-bit count keeps the two types apart: a UInt32 0xFFFFFFFF is 4294967295 and is cut to
    // 24, while an Int32 -1 gives no rows.
    if (units <= 0) {
        return 0;
    }
    const std::int64_t n = units > SlotKLMItemCache::kMaxUnits ? SlotKLMItemCache::kMaxUnits : units;
    for (std::int64_t i = 0; i < n; ++i) {
        SlotKLMItemCache row(statusRecord);
        // Position 0 is unit 5 and position 23 is unit 28, so a row never gets 29 and its refresh
        // cannot be refused.
        row.unitSlot = static_cast<std::int32_t>(i) + SlotKLMItemCache::kFirstUnit;
        (void)row.refresh(false);
        row.owner = this;
        row.listMode = mode;
        rows.push_back(row);
    }
    return 0;
}

HResult SlotKLMItemCacheList::setMode(bool on)
{
    if (on == mode) {
        return 0;
    }
    // Each row carries a copy of the mode, so the rows are rebuilt for the new value to reach
    // them.
    mode = on;
    return update(nullptr);
}

std::int32_t SlotKLMItemCacheList::compare(std::int32_t column, bool descending, const SlotKLMItemCache& a,
                                          const SlotKLMItemCache& b, bool /*primary*/)
{
    // A result of 1 puts a first and -1 puts b first. Descending order comes from swapping the
    // two: units 5 and 7 give 1 ascending and -1 descending.
    const SlotKLMItemCache& x = descending ? b : a;
    const SlotKLMItemCache& y = descending ? a : b;
    switch (column) {
    case 0:
        return x.unitSlot < y.unitSlot ? 1 : (x.unitSlot > y.unitSlot ? -1 : 0);
    case 1:
        return compareItemTexts(x.unitName, y.unitName);
    case 2: {
        // Units without a source go last in either direction.
        const bool va = a.sourceChannel.isValid();
        const bool vb = b.sourceChannel.isValid();
        // This test uses a and b, not the swapped x and y, which is what keeps units without a
        // source last when descending.
        if (va != vb) {
            return va ? 1 : -1;
        }
        if (!va) {
            return 0;
        }
        return x.sourceChannel < y.sourceChannel ? 1 : (y.sourceChannel < x.sourceChannel ? -1 : 0);
    }
    default:
        return 0;
    }
}

std::int32_t SlotKLMItemCacheList::sortColumnOrDefault()
{
    const std::int32_t c = sortColumn();
    // A column outside 0 to 2 falls back to the card's order; the bound has to agree with
    // sortableColumnCount.
    return c >= 0 && c < 3 ? c : 0;
}

}  // namespace ZORVAN
