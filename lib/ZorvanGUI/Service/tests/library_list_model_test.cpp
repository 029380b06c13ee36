// The library list model: its vocabularies, the rows an update keeps for a
// channel-type filter, an input block and a category, the counts, the new
// item an update finds, the sort columns, and the lock and rating writes
// (a row changes only once its item was written). Filters and bad info
// values run over a stand-in list; the writes over the real banks in a
// temporary folder.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"
#include "Service/tests/library_stand_in_list.h"

#include "LibraryItemCacheList.h"

#include "ZorvanChInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using LibraryTest::StandInLibraryList;
using ZORVAN::LibraryItemCache;
using ZORVAN::LibraryItemCacheList;

// Rows of the kind table an item keeps as "Info/ChType".
const HVariant kLlmCH(std::uint8_t(0));
// Kept as an unsigned byte. The tests select these items with llmFilter({4}), the same number.
const HVariant kLlmMX(std::uint8_t(4));
const HVariant kLlmST(std::uint8_t(6));
const HVariant kLlmMONO(std::uint8_t(7));
// Type row 9 has no default icon, and its items get category 17.
const HVariant kLlmFX(std::uint8_t(9));

// Switches on the given type rows and leaves the others false. Keys must lie inside the table,
// because a negative one turns into a huge index in the cast.
LibraryItemCacheList::TypeFilter llmFilter(std::initializer_list<int> keys)
{
    LibraryItemCacheList::TypeFilter f{};
    for (int k : keys) {
        f[static_cast<std::size_t>(k)] = true;
    }
    return f;
}

std::string llmText(const HVariant& v) { return v.toString() != nullptr ? v.toString() : std::string("<none>"); }

// Titles come in row order, so comparing with a list checks the order as well as the choice of
// rows.
std::vector<std::string> llmTitles(const LibraryItemCacheList& model)
{
    std::vector<std::string> out;
    for (const LibraryItemCache& row : model.rows) {
        out.push_back(llmText(row.title));
    }
    return out;
}

// A category matches its own key, and the filters 0, 10 and 14 also take a group of categories.
TEST(LibraryListModel, CategoryMatchesByKeyAndByTheAllFilters)
{
    struct Row {
        int filter, category;
        bool matches;
    };
    // Filter 10 takes 13 and 15 but not 9, which belongs to filter 0. Category 15 passes both.
    // Filter 12 takes no other key, so 11 fails there.
    const Row rows[] = {{0, 8, true},   {0, 12, false}, {10, 13, true}, {14, 11, true}, {12, 11, false},
                        {0, 0, true},   {0, 9, true},   {0, 15, true},  {0, 10, false}, {10, 15, true},
                        {10, 9, false}, {14, 10, false}, {14, 16, false}, {17, 17, true}, {3, 3, true},
                        {3, 4, false}, {14, 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.filter << "," << r.category);
        EXPECT_EQ(LibraryItemCacheList::categoryMatches(r.filter, r.category), r.matches);
    }
}

// Checks the fixed tables behind the model, mostly at their fallbacks: unknown texts, wrong case,
// null and numbers outside the table.
TEST(LibraryListModel, CategoryKeysChannelTypesAndIcons)
{
    struct Key {
        const char* text;
        int type, key;
    };
    // The same text has a different key for each kind of type: "Drums" is 2 for type 0 but 13 for
    // type 11. A null text gives 9 or 13 depending on the type, and types 9, 10, 13 and -1 give 17
    // for "Vocal".
    const Key keys[] = {{"Output", 4, 11}, {"Others", 1, 8},  {"Drums", 11, 13}, {"Drums", 0, 2},
                        {"FXRTN", 8, 15},  {"FX RTN", 8, 15}, {"All", 8, 14},    {"vocal", 0, 9},
                        {nullptr, 0, 9},   {nullptr, 6, 13},  {"Vocal", 9, 17},  {"Vocal", 10, 17},
                        {"Vocal", 13, 17}, {"Vocal", -1, 17}, {"Output", 7, 11}, {"", 4, 13}};
    for (const Key& k : keys) {
        SCOPED_TRACE(testing::Message() << (k.text != nullptr ? k.text : "(null)") << "," << k.type);
        EXPECT_EQ(LibraryItemCacheList::categoryKeyFor(k.text, k.type), k.key);
    }
    // The match is exact: "mono", "MXST" and "CH " with a trailing space all give 13, the key for
    // an unknown type, as null does.
    const std::pair<const char*, int> types[] = {{"MONO", 7},  {"mono", 13}, {"CH", 0},  {"MTX", 11},
                                                 {"MXst", 5},  {"MXST", 13}, {"InFX", 10}, {"", 13},
                                                 {"CH ", 13}, {nullptr, 13}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.first != nullptr ? t.first : "(null)");
        EXPECT_EQ(LibraryItemCacheList::channelTypeKey(t.first), t.second);
    }
    // The empty names are for types 9 and 10 and for numbers outside the table, 12 and -1. "Blank"
    // is a real name and not the same as empty.
    const std::pair<int, const char*> icons[] = {{8, "Effect"},  {10, ""},     {9, ""}, {7, "SubWoofer"}, {0, "DynamicMic"},
                                                 {11, "Speaker"}, {12, ""}, {-1, ""}, {3, "Blank"}};
    for (const auto& i : icons) {
        SCOPED_TRACE(i.first);
        EXPECT_EQ(llmText(LibraryItemCacheList::defaultIconName(i.first)), i.second);
    }
    // Kinds outside the table, here 15 and -1, land in group 4 together with 7, 8 and 11.
    const std::pair<int, int> groups[] = {{3, 0}, {4, 0}, {5, 0}, {6, 2}, {7, 4},  {8, 4},  {9, 1},
                                          {10, 1}, {11, 4}, {12, 1}, {13, 1}, {14, 1}, {15, 4}, {-1, 4}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.first);
        EXPECT_EQ(LibraryItemCacheList::libraryGroupOfChannelKind(g.first), g.second);
    }
    EXPECT_EQ(llmText(LibraryItemCacheList::libraryCategoryNameVariant(15)), "FXRTN");
    // Category 15 is the last with a name here; 16 gives the dashes.
    EXPECT_EQ(llmText(LibraryItemCacheList::libraryCategoryNameVariant(16)), "----");
}

// Three MX items (Output, Others, Vocal), one ST, one CH and one of an
// unknown type.
class LibraryListModelBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)list.add(StandInLibraryList::item("mx1", kLlmMX, 0, "Mon A", "Output"));
        (void)list.add(StandInLibraryList::item("mx2", kLlmMX, 1, "Mon B", "Others"));
        (void)list.add(StandInLibraryList::item("mx3", kLlmMX, 2, "Mon C", "Vocal"));
        (void)list.add(StandInLibraryList::item("st", kLlmST, 0, "Main", "Output"));
        (void)list.add(StandInLibraryList::item("ch", kLlmCH, 3, "Kick", "Drums"));
        (void)list.add(StandInLibraryList::item("xyz", StandInLibraryList::text("XYZ"), 0, "Odd", "Output"));
    }
    HResult update(const LibraryItemCacheList::TypeFilter& filter, bool second = false)
    {
        return model.update(newItem, &filter, second, list);
    }
    StandInLibraryList list;
    // Keeps its rows from one update to the next, which is what the search for a new item compares
    // against.
    LibraryItemCacheList model;
    MMSFUNC::ListItemHandle newItem;
};

// Both counts must stay the same for each category, since only the listed rows depend on that
// filter.
TEST_F(LibraryListModelBank, CategoryFilterChoosesRowsAndTheCountsIgnoreIt)
{
    struct Row {
        int category;
        std::vector<std::string> titles;
    };
    // Filter 10 lists all three MX items, with keys 11, 12 and 13. "Vocal" is no category of type
    // 4, so Mon C falls back to 13. Filters 17 and 0 take none of the three.
    const Row rows[] = {{11, {"Mon A"}}, {10, {"Mon A", "Mon B", "Mon C"}}, {12, {"Mon B"}}, {13, {"Mon C"}},
                        {17, {}},        {0, {}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.category);
        // Set before the update, which is where the filter takes effect.
        model.categoryFilter = r.category;
        ASSERT_EQ(update(llmFilter({4})), 0u);
        EXPECT_EQ(llmTitles(model), r.titles);
        // Counts the three MX items before the category is applied, so it is 3 even when no row is
        // listed.
        EXPECT_EQ(model.typeMatchCount, 3);
        EXPECT_EQ(model.itemCount, 5) << "the item of an unknown type counts nowhere";
    }
}

TEST_F(LibraryListModelBank, DefaultFilterListsOnlyEffectItemsAndNullFilterKeepsTheRows)
{
    (void)list.add(StandInLibraryList::item("fx", kLlmFX, 0, "Hall", ""));
    // All twelve types are switched on, so it is the model's initial category filter that leaves
    // just the effect item.
    ASSERT_EQ(update(llmFilter({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})), 0u);
    EXPECT_EQ(llmTitles(model), (std::vector<std::string>{"Hall"}));
    EXPECT_EQ(model.itemCount, 6);
    // The item was stored with an empty category text; its type alone gives it 17.
    EXPECT_EQ(model.rows[0].category, 17);
    EXPECT_EQ(llmText(model.rows[0].icon), "") << "FX items have no default icon";

    // With this filter a real update would choose other rows, so "Hall" still standing shows that
    // the rows were not rebuilt.
    model.categoryFilter = 10;
    // A null type filter is refused with an error code, before rows or counts are touched.
    EXPECT_EQ(model.update(newItem, nullptr, false, list), 0x80000001u);
    EXPECT_EQ(llmTitles(model), (std::vector<std::string>{"Hall"}));
    EXPECT_EQ(model.itemCount, 6);
}

// CH items are split by channel number at the input channel count. With a count of 24, for
// example, channels 0 and 23 would be in the first block and 24 and 39 in the second.
TEST_F(LibraryListModelBank, InputBlockDecidesWhichChItemsBelong)
{
    const int first = ZORVAN::ZorvanChInfo::getInputChannelCount();
    // Above 1, so that channel 0 and the last channel of the block are two different ones.
    ASSERT_GT(first, 1);
    // Below 40, so that channel 39 is sure to lie in the second block.
    ASSERT_LT(first, 40);
    list.items.clear();
    (void)list.add(StandInLibraryList::item("a", kLlmCH, 0, "First", "Vocal"));
    (void)list.add(StandInLibraryList::item("b", kLlmCH, static_cast<std::uint8_t>(first - 1), "Last", "Vocal"));
    (void)list.add(StandInLibraryList::item("c", kLlmCH, static_cast<std::uint8_t>(first), "Second", "Vocal"));
    (void)list.add(StandInLibraryList::item("d", kLlmCH, 39, "High", "Vocal"));
    // Filter 0 takes the "Vocal" category of CH items, so only the block decides which rows are
    // listed.
    model.categoryFilter = 0;
    ASSERT_EQ(update(llmFilter({0}), false), 0u);
    EXPECT_EQ(llmTitles(model), (std::vector<std::string>{"First", "Last"}));
    // The type count covers the chosen block alone, while the item count below covers both.
    EXPECT_EQ(model.typeMatchCount, 2);
    EXPECT_EQ(model.itemCount, 4);
    ASSERT_EQ(update(llmFilter({0}), true), 0u);
    EXPECT_EQ(llmTitles(model), (std::vector<std::string>{"Second", "High"}));
    // The row keeps the stored channel number, not one counted from the start of its block.
    EXPECT_EQ(model.rows[1].channel, 39);
}

// Each row spoils one value of an otherwise good MX item. Bad ratings, categories and icons fall
// back to a default; a bad type or a failed read drops the item.
TEST_F(LibraryListModelBank, BadInfoValuesGetTheFallbacksOrSkipTheItem)
{
    struct Row {
        const char* name;
        const char* path;  // the value changed (null: a read that fails)
        HVariant value;
        const char* failing;  // a path whose read fails
        bool listed;
        int rating;
        bool locked;
        int category;
        const char* icon;
    };
    // The good item gives rating 0, unlocked, category 11 and the icon "Monitor", so a row differs
    // just where its value matters. Ratings over 3 become 0, any protect value but 0 should lock
    // as 7 does, and an unknown category becomes 13.
    const Row rows[] = {
        {"rating -1", "Info/Rating", HVariant(std::int32_t(-1)), nullptr, true, 0, false, 11, "Monitor"},
        {"rating 4", "Info/Rating", HVariant(std::uint8_t(4)), nullptr, true, 0, false, 11, "Monitor"},
        {"rating 3", "Info/Rating", HVariant(std::uint8_t(3)), nullptr, true, 3, false, 11, "Monitor"},
        {"rating as text", "Info/Rating", StandInLibraryList::text("2"), nullptr, true, 0, false, 11, "Monitor"},
        {"protect 7", "Info/Protect", HVariant(std::uint32_t(7)), nullptr, true, 0, true, 11, "Monitor"},
        {"unknown category", "Info/Category", StandInLibraryList::text("Bass"), nullptr, true, 0, false, 13,
         "Monitor"},
        {"category not a text", "Info/Category", HVariant(std::uint32_t(11)), nullptr, true, 0, false, 13,
         "Monitor"},
        {"own icon", "Info/Icon", StandInLibraryList::text("Guitar"), nullptr, true, 0, false, 11, "Guitar"},
        {"icon not a text", "Info/Icon", HVariant(std::uint32_t(3)), nullptr, true, 0, false, 11, "Monitor"},
        {"type row 12", "Info/ChType", HVariant(std::uint8_t(12)), nullptr, false, 0, false, 0, ""},
        {"type row 255", "Info/ChType", HVariant(std::uint8_t(255)), nullptr, false, 0, false, 0, ""},
        {"type negative", "Info/ChType", HVariant(std::int32_t(-3)), nullptr, false, 0, false, 0, ""},
        {"type binary", "Info/ChType", HVariant(reinterpret_cast<const std::uint8_t*>("\x04"), 1), nullptr, false,
         0, false, 0, ""},
        {"type as text", "Info/ChType", StandInLibraryList::text("MX"), nullptr, true, 0, false, 11, "Monitor"},
        {"title unreadable", nullptr, HVariant(), "Info/Title", false, 0, false, 0, ""},
        {"protect unreadable", nullptr, HVariant(), "Info/Protect", false, 0, false, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StandInLibraryList one;
        StandInLibraryList::Item item = StandInLibraryList::item("n", kLlmMX, 0, "T", "Output");
        // A row without a path leaves the values alone and tests a failing read instead.
        if (r.path != nullptr) {
            item.info[r.path] = r.value;
        }
        if (r.failing != nullptr) {
            (void)item.failing.insert(r.failing);
        }
        (void)one.add(item);
        // A new model for each row, so that neither rows nor settings carry over.
        LibraryItemCacheList m;
        // This filter takes both 11 and the fallback 13, so a missing row means a skipped item and
        // not a category that was filtered out.
        m.categoryFilter = 10;
        MMSFUNC::ListItemHandle fresh;
        const auto filter = llmFilter({4});
        ASSERT_EQ(m.update(fresh, &filter, false, one), 0u);
        ASSERT_EQ(m.rows.size(), r.listed ? 1u : 0u);
        // The remaining fields of a skipped item are placeholders and must not be compared.
        if (!r.listed) {
            continue;
        }
        EXPECT_EQ(m.rows[0].rating, r.rating);
        EXPECT_EQ(m.rows[0].locked, r.locked);
        EXPECT_EQ(m.rows[0].category, r.category);
        EXPECT_EQ(llmText(m.rows[0].icon), r.icon);
        EXPECT_TRUE(m.rows[0].isValid());
        // A row points back to the model that holds it, so the model must not go away before its
        // rows.
        EXPECT_EQ(m.rows[0].owner, &m);
    }
}

TEST_F(LibraryListModelBank, TitlesThatAreNotUtf8StayAsStoredAndDatesFormat)
{
    list.items.clear();
    // The last byte opens a two-byte UTF-8 character that never follows. The title must come
    // through unchanged, neither cut nor replaced.
    StandInLibraryList::Item item = StandInLibraryList::item("n", kLlmMX, 0, "Caf\xC3", "Output");
    item.date = fsw_dateTime{2024, 12, 31, 13, 5, 9};
    (void)list.add(item);
    model.categoryFilter = 10;
    // Set ahead of the update that builds the date text. With format 1 the hour 13 is written as
    // "1" with "PM", and a line break parts date and time.
    ASSERT_EQ(model.setTimeFormat(1), 0u);
    ASSERT_EQ(update(llmFilter({4})), 0u);
    ASSERT_EQ(model.rows.size(), 1u);
    EXPECT_EQ(llmText(model.rows[0].title), "Caf\xC3");
    EXPECT_EQ(llmText(model.rows[0].dateText), "12/31/2024\n1:05:09 PM");
    // The display value is the item's name in the list, not its title "T".
    EXPECT_EQ(llmText(model.rows[0].displayValue()), "n");
}

// An update compares the passing items with the rows held before it and hands out the first one
// that is not among them.
TEST_F(LibraryListModelBank, UpdateNamesTheFirstItemThatNoRowHeldAndThatPasses)
{
    model.categoryFilter = 10;
    ASSERT_EQ(update(llmFilter({4})), 0u);
    // The rows were empty before: the first passing item is new.
    ASSERT_TRUE(newItem.isValid());
    EXPECT_EQ(newItem.getName(), "mx1");
    (void)list.add(StandInLibraryList::item("ch2", kLlmCH, 1, "Snare", "Drums"));
    (void)list.add(StandInLibraryList::item("mx4", kLlmMX, 3, "Mon D", "Output"));
    ASSERT_EQ(update(llmFilter({4})), 0u);
    ASSERT_TRUE(newItem.isValid());
    // The new CH item stands earlier in the list, but the type filter drops it, so the MX item is
    // named.
    EXPECT_EQ(newItem.getName(), "mx4");
    ASSERT_EQ(update(llmFilter({4})), 0u);
    // Nothing was added since the last update, so the handle must come back invalid and not keep
    // "mx4".
    EXPECT_FALSE(newItem.isValid());
}

TEST_F(LibraryListModelBank, SortColumnsAndTheirTieBreaks)
{
    list.items.clear();
    struct Item {
        const char* name;
        const char* title;
        const char* comment;
        std::uint8_t rating;
        std::uint32_t lock;
        std::uint8_t day;
    };
    // The values hold ties on purpose: items 1 and 3 share a title, 1 and 2 a date, 2 and 4 a
    // rating, and the lock splits them in pairs.
    const Item items[] = {{"1", "b", "x", 2, 0, 3}, {"2", "a", "y", 1, 1, 3}, {"3", "b", "a", 3, 1, 1},
                          {"4", "B", "b", 1, 0, 2}};
    for (const Item& i : items) {
        StandInLibraryList::Item it = StandInLibraryList::item(i.name, kLlmMX, 0, i.title, "Output");
        it.info["Info/Comment"] = StandInLibraryList::text(i.comment);
        it.info["Info/Rating"] = HVariant(i.rating);
        it.info["Info/Protect"] = HVariant(i.lock);
        it.date.day = i.day;
        (void)list.add(it);
    }
    model.categoryFilter = 10;
    ASSERT_EQ(update(llmFilter({4})), 0u);
    // Joins the item names in row order, so an order reads as one text such as "4213".
    auto names = [this] {
        std::string s;
        for (LibraryItemCache& r : model.rows) {
            s += llmText(r.displayValue());
        }
        return s;
    };
    // Column 1 is the default as long as no key was pushed.
    EXPECT_EQ(model.sortColumnOrDefault(), 1);
    struct Step {
        int column;
        bool descending;
        const char* order;
    };
    // The steps build on each other. For rating, items 4 and 2 tie at 1 and the comments "b" and
    // "y" put 4 first. For lock, 4 and 1 are unlocked and 3 and 2 locked, and the comment again
    // orders both pairs, giving "4132".
    const Step steps[] = {
        {0, false, "1234"},  // column 0 keeps the list's order
        {1, false, "4213"},  // title, byte order: "B" before "a" before "b"; equal titles keep their order
        {1, true, "1324"},
        {3, false, "3412"},  // date, older first; equal dates by the title, descending
        {2, false, "3412"},  // comment
        {4, false, "4213"},  // rating, lower first; ties by the comment
        {5, false, "4132"},  // lock, unlocked first; the rating is no tie-break
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.column << (s.descending ? " desc" : " asc"));
        // Keys from earlier steps stay as tie-breaks, so moving a step in the table can change the
        // orders that follow.
        ASSERT_EQ(model.pushSortKey(s.column, s.descending), 0u);
        ASSERT_EQ(model.sort(), 0u);
        EXPECT_EQ(names(), s.order);
    }
    EXPECT_EQ(model.sortColumnOrDefault(), 5);
    // An unknown column is accepted without an error, but the model then reports the default
    // column 1.
    ASSERT_EQ(model.pushSortKey(7, false), 0u);
    EXPECT_EQ(model.sortColumnOrDefault(), 1);
}

// The lock and rating writes over the real banks.
class LibraryListModelWrites : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        // The base comes first, then the library lists, and only then can items be stored.
        MainScreenTest::SetUp();
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        // Bank 1, type 4 and channel 2, followed by title, comment and category. The model reads
        // the same bank as BankB.
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(1, 4, 2, "Wedge", "left", "Output"), 0u);
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(1, 4, 3, "Side", "right", "Others"), 0u);
        model.bank = LibraryItemCacheList::BankB;
        model.categoryFilter = 10;
        // Without a list argument the update reads the real bank.
        ASSERT_EQ(model.update(newItem, &filter, false), 0u);
        ASSERT_EQ(model.rows.size(), 2u);
        // Sorting by title puts "Side" at row 0 and "Wedge" at row 1. The tests address rows by
        // these positions.
        ASSERT_EQ(model.pushSortKey(1, false), 0u);
        ASSERT_EQ(model.sort(), 0u);
    }
    void TearDown() override
    {
        // The lists go before the base is taken down, the reverse of the order in SetUp.
        lists.reset();
        MainScreenTest::TearDown();
    }
    std::unique_ptr<LibraryTest::LibraryLists> lists;
    LibraryItemCacheList model;
    LibraryItemCacheList::TypeFilter filter = llmFilter({4});
    MMSFUNC::ListItemHandle newItem;
};

TEST_F(LibraryListModelWrites, RowsReadFromStoredItems)
{
    EXPECT_EQ(llmText(model.rows[0].title), "Side");
    EXPECT_EQ(llmText(model.rows[0].comment), "right");
    // "Others" is key 12 for type 4; for type 1 the same text would be 8.
    EXPECT_EQ(model.rows[0].category, 12);
    EXPECT_EQ(model.rows[0].channelType, 4);
    EXPECT_EQ(model.rows[0].channel, 3);
    EXPECT_EQ(llmText(model.rows[0].icon).empty(), false);
    EXPECT_EQ(model.itemCount, 2);
}

// The row must mirror what is stored, so each successful write is also read back from the bank,
// and each failed one must leave the row as it was.
TEST_F(LibraryListModelWrites, LockAndRatingChangeTheRowOnlyAfterTheItemWasWritten)
{
    // A copy, because the handle is needed again for removing the item after the row has been
    // worked on.
    const MMSFUNC::ListItemHandle h = model.rows[1].handle;
    ASSERT_EQ(model.setProtect(1, true), 0u);
    EXPECT_TRUE(model.rows[1].locked);
    EXPECT_EQ(lists->value(1, h, "Info/Protect"), 1);
    ASSERT_EQ(model.setRatingAt(0, 2), 0u);
    EXPECT_EQ(model.rows[0].rating, 2);
    EXPECT_EQ(lists->value(1, model.rows[0].handle, "Info/Rating"), 2);
    // A rating out of range is no error: the call succeeds and the row goes from 2 to 0.
    ASSERT_EQ(model.setRatingAt(0, 9), 0u);
    EXPECT_EQ(model.rows[0].rating, 0);

    // The items go behind the model's back: every write now fails.
    ASSERT_EQ(LibraryItemCacheList::remove(1, model.rows[0].handle), 0u);
    ASSERT_EQ(LibraryItemCacheList::remove(1, h), 0u);
    // The row is still there but its item is gone, so the write fails and the lock stays true
    // although false was asked for.
    EXPECT_EQ(model.setProtect(1, false), 0x80000003u);
    EXPECT_TRUE(model.rows[1].locked);
    EXPECT_EQ(model.setRatingAt(0, 3), 0x80000003u);
    // The rating keeps the 0 from before and does not take the 3 of the failed write.
    EXPECT_EQ(model.rows[0].rating, 0);

    // The model holds two rows, so -1 and 2 are the nearest positions outside. The code differs
    // from that of a failed write: the position is refused even though the items are gone as well.
    const struct {
        int position;
        HResult result;
    } outside[] = {{-1, 0x80000001u}, {2, 0x80000001u}};
    for (const auto& o : outside) {
        SCOPED_TRACE(o.position);
        EXPECT_EQ(model.setProtect(o.position, true), o.result);
        EXPECT_EQ(model.setRatingAt(o.position, 1), o.result);
        // Recall follows the same rule for its position as the two writes.
        EXPECT_EQ(model.recallAt(o.position, 4, 0, 0), o.result);
    }
}

}  // namespace
