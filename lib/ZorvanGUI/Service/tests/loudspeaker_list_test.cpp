// The loudspeaker list: one row per unit the card counts, each read from the
// slot set-up status record, with the record's bad answers falling back.
#include "Service/SlotKLMItemCacheList.h"

#include "CSlotSetupUiInfo_QB48K.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZORVAN::SlotKLMItemCache;
using ZORVAN::SlotKLMItemCacheList;

// A status record answering from a table of (unit, item) values.
class TableRecord : public ZORVAN::ISlotSetupUiInfo_QB48K {
public:
    HResult getItem(std::int32_t position, std::int32_t item, HVariant* value) override
    {
        // The key is the pair (position, item); a pair without an entry answers 0x80000004 and
        // leaves the caller's value alone.
        const auto it = values.find({position, item});
        if (it == values.end()) {
            return 0x80000004u;
        }
        *value = it->second;
        // The value has been written by now even if an error code follows, which lets a test check
        // that a reader heeds the code and not just the value. Asking count first keeps the lookup
        // from inserting an entry.
        return results.count({position, item}) != 0 ? results[{position, item}] : 0u;
    }
    HResult requestUnit(std::int32_t, const HVariant&) override { return 0x80000000u; }
    HResult requestSpeaker(std::int32_t, const HVariant&) override { return 0x80000000u; }
    HResult rebuildSpeakerList() override { return 0; }
    HResult setListener(ZORVAN::ISlotSetupListener*) override { return 0; }
    HResult clearListener(ZORVAN::ISlotSetupListener*) override { return 0; }

    // Replaces an earlier value but leaves any result code set for the same pair in force.
    void set(std::int32_t unit, std::int32_t item, const HVariant& v) { values[{unit, item}] = v; }
    void text(std::int32_t unit, std::int32_t item, const std::string& t)
    {
        set(unit, item, HVariant(t.c_str(), static_cast<int>(t.size()) + 1));
    }
    // A connected unit of that model.
    void unit(std::int32_t slot, const std::string& model)
    {
        set(slot, 24, HVariant(std::uint32_t(2)));
        set(slot, 23, HVariant(std::uint32_t(100 + slot)));
        // The fixed items make the fields easy to check: item 23 is the unit id, 100 plus the
        // slot, so slot 5 gives 105, and item 24 with the value 2 marks the unit as connected.
        // Tests overwrite single items afterwards to spoil them.
        text(slot, 30, model);
        text(slot, 29, "Stage Left");
        set(slot, 17, HVariant(std::uint32_t(1)));
        set(slot, 33, HVariant(ZORVAN::ZorvanChInfo(9, 2).encode()));
    }

    std::map<std::pair<std::int32_t, std::int32_t>, HVariant> values;
    // Codes for pairs that also have a value; for a pair without one, getItem returns before
    // looking here.
    std::map<std::pair<std::int32_t, std::int32_t>, HResult> results;
};

std::string klmText(const HVariant& v) { return v.toString() != nullptr ? v.toString() : "<none>"; }

// The count is item 22 at position 4, and the units themselves start at position 5. Counts above
// 24 are cut to 24, while a negative number or a text gives no rows.
TEST(LoudspeakerList, TheUnitCountGivesOneRowPerUnitAndAtMost24)
{
    struct Case {
        const char* name;
        HVariant count;
        std::size_t rows;
    };
    const Case cases[] = {{"none", HVariant(), 0},
                          {"zero", HVariant(std::uint32_t(0)), 0},
                          {"three", HVariant(std::uint32_t(3)), 3},
                          {"thirty", HVariant(std::uint32_t(30)), 24},
                          {"negative", HVariant(std::int32_t(-3)), 0},
                          {"huge", HVariant(std::uint32_t(0xFFFFFFFFu)), 24},
                          {"a text", HVariant("12", 3), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableRecord record;
        // For the first case the pair is left out altogether, so the record answers with an error
        // instead of an empty value.
        if (c.count.getType() != HVariant::Empty) {
            record.set(4, 22, c.count);
        }
        SlotKLMItemCacheList list(0, 0, 0, &record);
        SlotKLMItemCache out(&record);
        // Any slot other than kNoUnit would do here: it shows that update itself writes kNoUnit to
        // the row it is handed, rather than leaving it alone.
        out.unitSlot = 7;
        ASSERT_EQ(list.update(&out), 0u);
        EXPECT_EQ(out.unitSlot, SlotKLMItemCache::kNoUnit);
        ASSERT_EQ(list.rows.size(), c.rows);
        for (std::size_t i = 0; i < list.rows.size(); ++i) {
            // Row 0 is unit 5, so a full list of 24 rows ends at unit 28.
            EXPECT_EQ(list.rows[i].unitSlot, static_cast<std::int32_t>(i) + 5);
            EXPECT_EQ(list.rows[i].owner, &list);
            EXPECT_TRUE(list.rows[i].isValid());
        }
    }
}

// The model must match as a whole but in either case: "klm20-k" is known, while a missing "-K" or
// a trailing space makes the model unknown. Unknown models get type 2.
TEST(LoudspeakerList, TheModelNameGivesTheSpeakerTypeAndAnUnknownModelIsNotConnected)
{
    struct Case {
        const char* model;
        std::int32_t type;
        bool connected;
    };
    const Case cases[] = {{"KLM325-K", 0, true},   {"klm20-k", 0, true},   {"kls25zqf-k", 1, true},
                          {"KLS28ZQF-K", 1, true}, {"KLM325", 2, false},   {"KLM325-K ", 2, false},
                          {"", 2, false},          {"KLM25-K and a name far longer than the field", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TableRecord record;
        record.set(4, 22, HVariant(std::uint32_t(1)));
        record.unit(5, c.model);
        SlotKLMItemCacheList list(0, 0, 0, &record);
        ASSERT_EQ(list.update(nullptr), 0u);
        ASSERT_EQ(list.rows.size(), 1u);
        const SlotKLMItemCache& row = list.rows[0];
        EXPECT_EQ(row.speakerType, c.type);
        EXPECT_EQ(row.connected, c.connected);
        // The model text is kept for an unknown model too, cut to 32 characters; the last case
        // ends in "longer th".
        EXPECT_EQ(klmText(row.modelName), std::string(c.model).substr(0, 32));
        // The id also survives an unknown model. The name, the flag and the source below do not,
        // although the record still answers all three.
        EXPECT_EQ(row.unitId, 105);
        EXPECT_EQ(klmText(row.unitName), c.connected ? "Stage Left" : "");
        EXPECT_EQ(row.statusFlag17, c.connected);
        EXPECT_EQ(row.sourceChannel.isValid(), c.connected);
        if (c.connected) {
            EXPECT_EQ(row.sourceChannel.getKind(), 9);
            EXPECT_EQ(row.sourceChannel.getIndex(), 2);
        }
    }
}

TEST(LoudspeakerList, BadAnswersOfTheRecordFallBack)
{
    TableRecord record;
    record.set(4, 22, HVariant(std::uint32_t(1)));
    record.unit(5, "KLM25-K");
    // Texts longer than their fields are cut on a character boundary; values
    // of the wrong type read as missing.
    record.text(5, 29, "Front of House Left Stack");
    // The text has 31 letters, then one character of two bytes, so the 32nd character ends at byte
    // 33. A cut that counted bytes would split it.
    record.text(5, 32, std::string(31, 's') + "\xc3\xa9" + "tail");
    // A text where a number is expected is not parsed, not even the "1" given for item 17; each
    // field takes its own fallback, checked below.
    record.text(5, 23, "not a number");
    record.text(5, 31, "nor this");
    record.text(5, 17, "1");
    record.text(5, 33, "ch");
    // An answer flagged with an error code reads as missing.
    record.set(5, 26, HVariant(std::uint32_t(9)));
    // The table still holds 9 for this pair, so a reader that ignored the code would show 9
    // instead of 0. Item 27 has a value and no code, and must come through as 8.
    record.results[{5, 26}] = 0x80000001u;
    record.set(5, 27, HVariant(std::uint32_t(8)));
    SlotKLMItemCacheList list(0, 0, 0, &record);
    ASSERT_EQ(list.update(nullptr), 0u);
    ASSERT_EQ(list.rows.size(), 1u);
    const SlotKLMItemCache& row = list.rows[0];
    // Bad fields do not cost the unit its connection, which rests on the model and item 24, both
    // good here.
    EXPECT_TRUE(row.connected);
    // The unit name holds 16 characters, and the cut falls inside "Left".
    EXPECT_EQ(klmText(row.unitName), "Front of House L");
    EXPECT_EQ(klmText(row.statusText32), std::string(31, 's') + "\xc3\xa9");
    EXPECT_EQ(row.unitId, -1);
    EXPECT_EQ(row.statusValue31, 0xFFFF);
    EXPECT_FALSE(row.statusFlag17);
    EXPECT_FALSE(row.sourceChannel.isValid());
    EXPECT_EQ(row.statusValue26, 0);
    EXPECT_EQ(row.statusValue27, 8);
}

TEST(LoudspeakerList, RowsRefreshOnlyForAUnitAndModeChangesRebuild)
{
    TableRecord record;
    record.set(4, 22, HVariant(std::uint32_t(2)));
    record.unit(5, "KLM25-K");
    record.unit(6, "KLS25ZQF-K");
    SlotKLMItemCache none(&record);
    // A row made without a unit refuses to refresh, and it stays invalid afterwards.
    EXPECT_EQ(none.refresh(true), 0x80000000u);
    EXPECT_FALSE(none.isValid());
    // Unit 29 stands for none: the row asks nothing.
    EXPECT_EQ(none.getValue(29, 22).getType(), HVariant::Empty);

    SlotKLMItemCacheList list(0, 0, 0, &record);
    // No update is called before this: setting the mode alone reads the record and builds the
    // rows, which take the mode over.
    ASSERT_EQ(list.setMode(true), 0u);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_TRUE(list.rows[1].listMode);
    list.rows[1].isSelected = true;
    // Just item 24 changes. The record still answers the name and model of unit 6, so the cleared
    // fields below come from the row and not from missing data.
    record.set(6, 24, HVariant(std::uint32_t(1)));
    // A unit that is no longer connected is a successful refresh, not an error; the row drops its
    // selection and name.
    ASSERT_EQ(list.rows[1].refresh(true), 0u);
    EXPECT_FALSE(list.rows[1].connected);
    EXPECT_FALSE(list.rows[1].isSelected);
    EXPECT_EQ(klmText(list.rows[1].unitName), "");
}

TEST(LoudspeakerList, RowsAreKnownByTheirNameAndSortByNameOrSourceWithUnitsWithoutOneLast)
{
    TableRecord record;
    record.set(4, 22, HVariant(std::uint32_t(4)));
    // The second number is the source index, with -1 for a unit without a source. The units are
    // listed in neither name nor source order, so each sort has something to move.
    const std::pair<const char*, std::int32_t> units[] = {{"Main L", 3}, {"Delay", -1}, {"Fill", 1}, {"Sub", 2}};
    for (int i = 0; i < 4; ++i) {
        record.unit(5 + i, "KLM25-K");
        record.text(5 + i, 29, units[i].first);
        if (units[i].second < 0) {
            // The unit helper has already stored a source, so it must be taken out again for the
            // row to have none.
            record.values.erase({5 + i, 33});
        } else {
            record.set(5 + i, 33, HVariant(ZORVAN::ZorvanChInfo(9, units[i].second).encode()));
        }
    }
    SlotKLMItemCacheList list(0, 0, 0, &record);
    ASSERT_EQ(list.update(nullptr), 0u);
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(klmText(list.rows[0].displayValue()), "Main L");
    const auto order = [&list] {
        std::vector<std::string> names;
        for (SlotKLMItemCache& r : list.rows) {
            names.push_back(klmText(r.displayValue()));
        }
        return names;
    };
    struct Step {
        std::int32_t column;
        bool descending;
        std::vector<std::string> names;
    };
    // Column 1 sorts by name and column 2 by source index: Fill 1, Sub 2, Main L 3. Delay has no
    // source and stays last in both directions, so descending is not simply ascending reversed.
    // Column 0 gives the order of the units.
    const Step steps[] = {{1, false, {"Delay", "Fill", "Main L", "Sub"}},
                          {1, true, {"Sub", "Main L", "Fill", "Delay"}},
                          {2, false, {"Fill", "Sub", "Main L", "Delay"}},
                          {2, true, {"Main L", "Sub", "Fill", "Delay"}},
                          {0, false, {"Main L", "Delay", "Fill", "Sub"}}};
    // The steps share one list, so each starts from the order the one before left. The last must
    // therefore restore the unit order, not merely leave the rows alone.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.column << (s.descending ? " descending" : " ascending"));
        ASSERT_EQ(list.pushSortKey(s.column, s.descending), 0u);
        ASSERT_EQ(list.sort(), 0u);
        EXPECT_EQ(order(), s.names);
    }
}

TEST(LoudspeakerList, TheProcessWideRecordWithoutACardListsNothing)
{
    // The record is shared by the whole process, so whatever another test left in it is dropped
    // first.
    ZORVAN::CSlotSetupUiInfo_QB48K::getInstance().reset();
    SlotKLMItemCacheList list(0, 0, 0);
    ASSERT_EQ(list.update(nullptr), 0u);
    EXPECT_TRUE(list.rows.empty());
    // With no sort key pushed, the list answers column 0.
    EXPECT_EQ(list.sortColumnOrDefault(), 0);
}

}  // namespace
