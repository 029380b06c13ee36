// The scene list model: the 100 rows of a bank from a stand-in list (labels,
// texts, fade, state, dates, what is not shown, failed reads, fade times out
// of range), sorting by its columns, the protection toggle that changes the
// row only after its write, the new-item report; and the same over the real
// scene lists of a temporary folder with the QZ6 memory, with the fade
// setting copied both ways.

#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/scene_list_stand_in.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Service/SceneItemCacheList.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SceneTest::StandInSceneList;
using SceneTest::StandInSceneModel;
using ZORVAN::SceneItemCache;
using ZORVAN::SceneItemCacheList;

// Checks how a bank's scene list becomes 100 rows, first over StandInSceneList, whose reads,
// writes and readiness a test can make fail, then over real scene lists with files. In both parts
// update() has to run first: it fills the rows from the list, and the handles it puts there are
// what setProtect and clearItem need. Sorting reorders the rows themselves, so a row's index
// equals its scene number only until sort() runs. Row states are 0 for an empty number, 1 for a
// stored scene and 2 for a protected one.
HVariant slmText(const char* text)
{
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

std::string slmStr(const HVariant& v)
{
    return v.toString() != nullptr ? std::string(v.toString()) : std::string("<none>");
}

// The number labels in display order.
std::vector<std::string> slmOrder(const SceneItemCacheList& model)
{
    std::vector<std::string> out;
    // The rows are walked as they lie in the vector, which is also how the order after sort() is
    // seen.
    for (const SceneItemCache& r : model.rows) {
        out.push_back(slmStr(r.numberLabel));
    }
    return out;
}

// Bank A with "A42" {Bridge, slow, 12.5 s, fade off, open} and "A07"
// {no title, 0 s, fade on, protected}.
struct SlmBankA {
    SlmBankA()
    {
        // The order of adding matters: A42 becomes slots[0] and A07 slots[1], and the tests reach
        // them by these indices. The time is in tenths of a second, so 125 stands for 12.5 s.
        list.add("A42", "Bridge", 125, 0, 0, "slow");
        list.add("A07", "", 0, 1, 1);
    }
    // Declared before the model because the model is built with its address; members are built in
    // this order and destroyed in reverse.
    StandInSceneList list;
    StandInSceneModel model{&list};
};

TEST(SceneListModel, RowsShowTheBanksScenesAndItsEmptyNumbers)
{
    SlmBankA a;
    // Both arguments may be null: the first receives the handle of a newly stored scene, the
    // second is the label of the current scene.
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    ASSERT_EQ(a.model.rows.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(slmStr(a.model.rows[static_cast<std::size_t>(i)].numberLabel),
                  slmStr(SceneItemCacheList::sceneLabel(0, i)));
        EXPECT_EQ(a.model.rows[static_cast<std::size_t>(i)].owner, &a.model);
    }
    const SceneItemCache& r42 = a.model.rows[42];
    EXPECT_EQ(slmStr(r42.title), "Bridge");
    EXPECT_EQ(slmStr(r42.comment), "slow");
    EXPECT_EQ(slmStr(r42.fadeTimeText), "12.5s");
    // The stored 125 times 100 gives 12500 ms, the same value the text shows as "12.5s".
    EXPECT_EQ(r42.fadeTimeMs, 12500u);
    EXPECT_FALSE(r42.fadeOn);
    EXPECT_EQ(r42.state, 1);
    EXPECT_TRUE(r42.handle.isValid());
    EXPECT_EQ(slmStr(r42.dateText), "12/31/2024\n23:59:58");
    EXPECT_STREQ(r42.numberLabel.toString(), const_cast<SceneItemCache&>(r42).displayValue().toString());

    const SceneItemCache& r07 = a.model.rows[7];
    // A time of zero on a stored scene still gets a text.
    EXPECT_EQ(slmStr(r07.fadeTimeText), "0.0s");
    EXPECT_EQ(r07.fadeTimeMs, 0u);
    EXPECT_TRUE(r07.fadeOn);
    EXPECT_EQ(r07.state, 2);

    const SceneItemCache& r08 = a.model.rows[8];
    EXPECT_EQ(r08.state, 0);
    EXPECT_FALSE(r08.handle.isValid());
    EXPECT_FALSE(r08.isCurrent);

    // Bank B's labels; bank A's scenes are none of its numbers.
    a.model.bank = SceneItemCacheList::BankB;
    // The bank is read on each update, so changing it and updating again is enough to relabel all
    // rows, while the list behind the model stays the same.
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    EXPECT_EQ(slmStr(a.model.rows[0].numberLabel), "B00");
    EXPECT_EQ(slmStr(a.model.rows[99].numberLabel), "B99");
    EXPECT_TRUE(std::none_of(a.model.rows.begin(), a.model.rows.end(),
                             [](const SceneItemCache& r) { return r.state != 0; }));
}

TEST(SceneListModel, ScenesWhoseNumberNamesNoRowAreNotShown)
{
    StandInSceneList list;
    // A label must match a row's exactly. The failing ones are too short, too long, of the other
    // bank, empty, in small letters or followed by an extra character. Each scene's title repeats
    // its number, so the titles found show which scenes got through.
    for (const char* number : {"A1", "A100", "B05", "", "a05", "A07x", "A05"}) {
        list.add(number, number, 10, 0, 0);
    }
    StandInSceneModel model(&list);
    ASSERT_EQ(model.update(nullptr, nullptr), 0u);
    std::vector<std::string> shown;
    for (const SceneItemCache& r : model.rows) {
        if (r.state != 0) {
            shown.push_back(slmStr(r.title));
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{"A05"});
    // "A1" must not be taken for "A01": row 1 stays without a title.
    EXPECT_FALSE(model.rows[1].title.isValid());

    // The shared empty row answers labels no row has, and stays empty even
    // when a caller wrote into it.
    SceneItemCache& none = model.rowByLabel(slmText("A100"));
    EXPECT_FALSE(none.numberLabel.isValid());
    EXPECT_EQ(none.state, 0);
    none.state = 2;
    none.handle = MMSFUNC::ListItemHandle(3, "x");
    // A label that is a number instead of a text is a miss too, and clears what was just written
    // into the shared row.
    SceneItemCache& again = model.rowByLabel(HVariant(std::int32_t(5)));
    EXPECT_EQ(&again, &none);
    EXPECT_EQ(again.state, 0);
    EXPECT_FALSE(again.handle.isValid());
    // A hit returns the row itself and not a copy, so changes made through the reference reach the
    // model.
    EXPECT_EQ(&model.rowByLabel(slmText("A05")), &model.rows[5]);
}

TEST(SceneListModel, FadeTimesAreHeldToTheWorkingRange)
{
    struct Row {
        const char* what;
        HVariant stored;
        std::uint32_t ms;
        const char* text;
    };
    // Stored times are tenths of a second, held between 0 and 600, that is 0 to 60000 ms. For the
    // wrapping row, 42949673 times 100 is 4294967300, which leaves 4 in 32 bits; without a wider
    // product or an earlier limit the row would show almost no fade. A text counts as 0.
    const Row rows[] = {
        {"12.5 s", HVariant(std::uint32_t(125)), 12500, "12.5s"},
        {"the longest", HVariant(std::uint32_t(600)), 60000, "60.0s"},
        {"just past the longest", HVariant(std::uint32_t(601)), 60000, "60.0s"},
        {"all bits set, unsigned", HVariant(std::uint32_t(0xFFFFFFFFu)), 60000, "60.0s"},
        {"a product that wraps in 32 bits", HVariant(std::uint32_t(42949673u)), 60000, "60.0s"},
        {"negative", HVariant(std::int32_t(-5)), 0, "0.0s"},
        {"most negative", HVariant(std::int32_t(INT32_MIN)), 0, "0.0s"},
        {"largest signed", HVariant(std::int32_t(INT32_MAX)), 60000, "60.0s"},
        {"a text", slmText("25"), 0, "0.0s"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StandInSceneList list;
        // add() returns the new slot, so the stored value can be replaced by one of another type
        // or sign.
        list.add("A03", "t").values["Fading/FadeTime"] = r.stored;
        StandInSceneModel model(&list);
        ASSERT_EQ(model.update(nullptr, nullptr), 0u);
        EXPECT_EQ(model.rows[3].fadeTimeMs, r.ms);
        EXPECT_EQ(slmStr(model.rows[3].fadeTimeText), r.text);
        // The static conversion must agree with what update() puts into the row.
        EXPECT_EQ(SceneItemCacheList::fadeTimeMsOf(r.stored), r.ms);
    }
}

TEST(SceneListModel, ScenesWhoseReadsFailStayInState0)
{
    const char* keys[] = {"Info/Title", "Info/Comment", "Info/Protect", "Fading/FadeTime", "Fading/On", "date"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        StandInSceneList list;
        // The scene is protected, so with all reads working its row would be in state 2; state 0
        // can only come from the failed read.
        StandInSceneList::Slot& s = list.add("A10", "Title", 50, 1, 1, "Comment");
        if (std::string(key) == "date") {
            s.dateFails = true;
        } else {
            // The other keys are paths, and the read of the listed path fails while the rest still
            // work.
            s.failing.emplace_back(key);
        }
        StandInSceneModel model(&list);
        ASSERT_EQ(model.update(nullptr, nullptr), 0u);
        const SceneItemCache& r = model.rows[10];
        EXPECT_EQ(r.state, 0);
        // The date text stays unset whichever read failed, not just when the date itself did.
        EXPECT_EQ(slmStr(r.dateText), "<none>");
        // A failed read leaves its own value empty, whatever it left behind.
        if (std::string(key) == "Info/Comment") {
            // The failure stays with its own value: the title read from the same scene is kept.
            EXPECT_FALSE(r.comment.isValid());
            EXPECT_EQ(slmStr(r.title), "Title");
        }
        if (std::string(key) == "Fading/FadeTime") {
            EXPECT_EQ(r.fadeTimeMs, 0u);
        }
    }
    // No list: a failure, the rows as they were.
    SlmBankA a;
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    a.model.list = nullptr;
    // The handle starts out filled, so the check below shows that a failing update clears it and a
    // caller cannot mistake an old handle for a new scene.
    MMSFUNC::ListItemHandle fresh(1, "stale");
    EXPECT_EQ(a.model.update(&fresh, nullptr), 0x80000000u);
    EXPECT_FALSE(fresh.isValid());
    // The earlier rows survive, so A42 is still shown as stored.
    EXPECT_EQ(a.model.rows[42].state, 1);
}

TEST(SceneListModel, UpdateReportsTheSceneStoredSinceTheLastUpdateAndMarksTheCurrentOne)
{
    SlmBankA a;
    MMSFUNC::ListItemHandle fresh;
    ASSERT_EQ(a.model.update(&fresh, "A07"), 0u);
    // Both scenes are new here, and the one reported is A42, the first in the list, although A07
    // has the lower number.
    EXPECT_EQ(fresh.getName(), a.list.slots[0].fileName);  // every scene is new to empty rows
    EXPECT_TRUE(a.model.rows[7].isCurrent);
    EXPECT_FALSE(a.model.rows[42].isCurrent);
    // Nothing was added since the last update, so the handle is cleared; the null label also takes
    // the mark off A07.
    ASSERT_EQ(a.model.update(&fresh, nullptr), 0u);
    EXPECT_FALSE(fresh.isValid());
    EXPECT_FALSE(a.model.rows[7].isCurrent);
    a.list.add("A50", "new");
    // A99 has a row but no scene, so no row gets the mark.
    ASSERT_EQ(a.model.update(&fresh, "A99"), 0u);
    EXPECT_EQ(fresh.getName(), a.list.slots[2].fileName);
    EXPECT_TRUE(std::none_of(a.model.rows.begin(), a.model.rows.end(),
                             [](const SceneItemCache& r) { return r.isCurrent; }));
    // A scene whose number names no row is never new, nor one that a later
    // scene of the same number hides.
    a.list.add("A1", "foreign");
    ASSERT_EQ(a.model.update(&fresh, nullptr), 0u);
    EXPECT_FALSE(fresh.isValid());
    a.list.add("A61", "hidden");
    a.list.add("A61", "shown");
    ASSERT_EQ(a.model.update(&fresh, nullptr), 0u);
    // Slots 4 and 5 both bear A61. The later one fills the row, so its handle is the one reported.
    EXPECT_EQ(fresh.getName(), a.list.slots[5].fileName);
    EXPECT_EQ(slmStr(a.model.rows[61].title), "shown");
    ASSERT_EQ(a.model.update(&fresh, nullptr), 0u);
    EXPECT_FALSE(fresh.isValid());
    ASSERT_EQ(a.model.setCurrent(42), 0u);
    EXPECT_TRUE(a.model.rows[42].isCurrent);
    // A negative row takes the mark away without setting another.
    ASSERT_EQ(a.model.setCurrent(-1), 0u);
    EXPECT_FALSE(a.model.rows[42].isCurrent);

    // A rebuild clears the selection.
    ASSERT_EQ(a.model.select(42), 0u);
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    // Starts at 0, a real row, so the -1 below must have been written by selected().
    std::int32_t at = 0;
    (void)a.model.selected(&at);
    EXPECT_EQ(at, -1);
}

TEST(SceneListModel, SortingByColumns)
{
    SlmBankA a;
    // The dates put A05 before and A90 after the two scenes of SlmBankA, whose date is in 2024.
    // A05 and A90 share time and fade flag, which makes them tie in the fade column.
    a.list.add("A05", "Alpha", 30, 1, 0, "b").date = FILECACHE::DateTime{2023, 1, 1, 0, 0, 0};
    a.list.add("A90", "Zulu", 30, 1, 2, "a").date = FILECACHE::DateTime{2025, 1, 1, 0, 0, 0};
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    ASSERT_EQ(a.model.pushSortKey(0, false), 0u);

    // The 96 numbers without a scene, in number order, as they stand when a column cannot tell
    // them apart.
    std::vector<std::string> empties;
    for (int i = 0; i < 100; ++i) {
        if (i != 5 && i != 7 && i != 42 && i != 90) {
            empties.push_back(slmStr(SceneItemCacheList::sceneLabel(0, i)));
        }
    }
    // Joins the four stored scenes and the empty numbers into a full expected order of 100 labels,
    // with the empty ones at either end.
    auto with = [&empties](std::vector<std::string> head, bool emptiesFirst) {
        std::vector<std::string> out = emptiesFirst ? empties : head;
        const std::vector<std::string>& tail = emptiesFirst ? head : empties;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    struct Row {
        const char* what;
        std::int32_t column;
        bool descending;
        std::vector<std::string> order;
    };
    // Each key is pushed after the number key, which breaks its ties.
    const Row rows[] = {
        {"fade: on before off, shorter first, stored before empty", 2, false,
         with({"A07", "A05", "A90", "A42"}, false)},
        {"fade descending reverses all three", 2, true, with({"A42", "A05", "A90", "A07"}, true)},
        {"protection, empty first", 4, false, with({"A05", "A42", "A07", "A90"}, true)},
        {"date, older first (empty numbers bear 2000-01-01)", 5, false, with({"A05", "A07", "A42", "A90"}, true)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(a.model.pushSortKey(0, false), 0u);
        ASSERT_EQ(a.model.sort(), 0u);
        // The key pushed last leads and the number key decides ties. For fade descending, A05 and
        // A90 tie at 3 s with fading on and stay in rising number order, because only the fade key
        // is reversed.
        ASSERT_EQ(a.model.pushSortKey(r.column, r.descending), 0u);
        ASSERT_EQ(a.model.sort(), 0u);
        EXPECT_EQ(slmOrder(a.model), r.order);
        EXPECT_EQ(a.model.sortColumnOrDefault(), r.column);
        EXPECT_EQ(a.model.sortDirection(), r.descending);
    }

    // Title: the empty titles first (byte order), ties by number.
    ASSERT_EQ(a.model.pushSortKey(1, false), 0u);
    ASSERT_EQ(a.model.sort(), 0u);
    const std::vector<std::string> order = slmOrder(a.model);
    // A07 has an empty title and falls among the empty numbers, so only the last three places,
    // Alpha, Bridge and Zulu, are compared.
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"A05", "A42", "A90"}));

    // Protection only counts as the primary key; an unknown column is "not
    // before" and consults no older key.
    const SceneItemCache& open = a.model.rowByLabel(slmText("A42"));
    const SceneItemCache& locked = a.model.rowByLabel(slmText("A07"));
    // A positive result means that the first row goes before the second: open comes before
    // protected when ascending.
    EXPECT_GT(a.model.compare(4, false, open, locked, true), 0);
    // As a secondary key, protection reports a tie, which leaves the decision to the other keys.
    EXPECT_EQ(a.model.compare(4, false, open, locked, false), 0);
    // With six columns the valid ones are 0 to 5, so 6 is the first unknown one.
    EXPECT_LT(a.model.compare(6, false, open, locked, true), 0);
    EXPECT_LT(a.model.compare(-1, false, open, locked, true), 0);
    ASSERT_EQ(a.model.pushSortKey(9, false), 0u);
    // Pushing an unknown column succeeds, yet the column reported falls back to 0.
    EXPECT_EQ(a.model.sortColumnOrDefault(), 0);
    EXPECT_EQ(a.model.sortableColumnCount(), 6);
}

TEST(SceneListModel, ProtectionChangesTheRowOnlyAfterItsWriteSucceeded)
{
    struct Row {
        const char* what;
        HResult write;
        HResult endEdit;
        bool ready;
        HResult result;
        std::int32_t stateAfter;
    };
    // Any failing step comes back as 0x80000000, even when the write itself failed with
    // 0x80000007. A list that is not ready gives 0 but still leaves the row at 1, so callers must
    // look at the row's state, not just the result, to know whether protection took hold.
    const Row rows[] = {
        {"written", 0, 0, true, 0, 2},
        {"the write fails", 0x80000007u, 0, true, 0x80000000u, 1},
        {"closing the edit fails", 0, 0x80000000u, true, 0x80000000u, 1},
        {"the list is not ready", 0, 0, false, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SlmBankA a;
        ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
        // The outcomes are set after update(), so they affect the protection write and not the
        // building of the rows.
        a.list.writeResult = r.write;
        a.list.endEditResult = r.endEdit;
        a.list.ready = r.ready;
        EXPECT_EQ(a.model.setProtect(42, true), r.result);
        EXPECT_EQ(a.model.rows[42].state, r.stateAfter);
        // The write is tried exactly once in each case, also when the list is not ready.
        EXPECT_EQ(a.list.written, std::vector<std::string>{"Info/Protect"});
    }
    // Unprotecting.
    SlmBankA a;
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    EXPECT_EQ(a.model.setProtect(7, false), 0u);
    EXPECT_EQ(a.model.rows[7].state, 1);
    // The scene itself holds 0 now, so the row and the list agree.
    EXPECT_EQ(a.list.slots[1].values["Info/Protect"].toInt(), 0);
    // Refused without touching anything: an empty number, outside the rows,
    // no list.
    EXPECT_EQ(a.model.setProtect(8, true), 0x80000000u);
    EXPECT_EQ(a.model.rows[8].state, 0);
    EXPECT_EQ(a.model.setProtect(100, true), 0x80000000u);
    EXPECT_EQ(a.model.setProtect(-1, true), 0x80000000u);
    // The one edit belongs to the unprotecting of row 7; the three refused calls opened none.
    EXPECT_EQ(a.list.edits, 1);
    a.model.list = nullptr;
    EXPECT_EQ(a.model.setProtect(42, true), 0x80000000u);
    EXPECT_EQ(a.model.rows[42].state, 1);
}

TEST(SceneListModel, ClearItemRemovesTheRowsScene)
{
    SlmBankA a;
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    // Row 8 has no scene and 100 lies past the last row; both are refused before the real removal.
    EXPECT_EQ(a.model.clearItem(8), 0x80000000u);
    EXPECT_EQ(a.model.clearItem(100), 0x80000000u);
    EXPECT_EQ(a.model.clearItem(42), 0u);
    EXPECT_FALSE(a.list.slots[0].present);
    // The row is read again from the list, which no longer holds the scene.
    ASSERT_EQ(a.model.update(nullptr, nullptr), 0u);
    EXPECT_EQ(a.model.rows[42].state, 0);
}

// ---- over the real scene lists ----------------------------------------------

constexpr const char* kSlmWorkingTime = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0";
constexpr const char* kSlmWorkingOn = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/On:0";
constexpr const char* kSlmWorkingInput39 = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/InputChannel:39/On:0";
constexpr const char* kSlmWorkingDCA7 = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/DCA:7/On:0";
// The current scene information holds tenths of a second like a stored scene, not milliseconds
// like the working time.
constexpr const char* kSlmSceneInfoTime = "/SceneInfo/Fading:0/FadeTime:0";

class SceneListModelOnLists : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // Made once the base fixture is up and released before it goes down, so the lists never
        // outlive what MainScreenTest sets up.
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
    }
    void TearDown() override
    {
        lists.reset();
        MainScreenTest::TearDown();
    }
    // Reads from bank A only. The first index is fixed at 0 and the second picks the element, such
    // as input channel 39.
    std::int32_t itemValue(const MMSFUNC::ListItemHandle& h, const char* path, std::uint32_t index = 0)
    {
        const std::uint32_t indices[2] = {0, index};
        HVariant v;
        EXPECT_FALSE(hlib_failed(lists->list(0)->getValue(h, path, indices, 2, v, 0))) << path;
        return v.toInt();
    }
    // Time and fade switch are written first because store takes them from the working parameters:
    // 12500 ms ends up as 125 in the scene. The channel and DCA flags are stored as the test left
    // them. A failed assertion leaves just this helper, and the calling test goes on.
    void storeA(const char* number, const char* title, const char* comment, std::uint32_t ms, std::uint32_t on)
    {
        write(kSlmWorkingTime, HVariant(ms));
        write(kSlmWorkingOn, HVariant(on));
        ASSERT_EQ(SceneItemCacheList::store(0, number, title, comment), 0u) << number;
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

TEST_F(SceneListModelOnLists, RowsProtectionAndNewItemsOverStoredScenes)
{
    storeA("A42", "Bridge", "slow", 12500, 0);
    storeA("A07", "", "", 0, 1);
    // No bank is set here; a new model shows bank A.
    SceneItemCacheList model;
    ASSERT_EQ(model.update(nullptr, nullptr), 0u);
    ASSERT_EQ(model.setProtect(7, true), 0u);
    EXPECT_EQ(model.rows[7].state, 2);

    MMSFUNC::ListItemHandle fresh;
    ASSERT_EQ(model.update(&fresh, "A42"), 0u);
    // Both scenes were already seen by the first update, and protecting one does not make it new.
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(slmStr(model.rows[42].fadeTimeText), "12.5s");
    EXPECT_EQ(model.rows[42].fadeTimeMs, 12500u);
    EXPECT_FALSE(model.rows[42].fadeOn);
    EXPECT_EQ(model.rows[42].state, 1);
    EXPECT_TRUE(model.rows[42].isCurrent);
    EXPECT_EQ(slmStr(model.rows[42].title), "Bridge");
    EXPECT_EQ(slmStr(model.rows[7].fadeTimeText), "0.0s");
    EXPECT_EQ(model.rows[7].state, 2);
    EXPECT_TRUE(model.rows[7].fadeOn);
    // The row's date is the scene's, on two lines.
    EXPECT_NE(slmStr(model.rows[42].dateText).find('\n'), std::string::npos);
    // Empty numbers bear the year 2000, so another year shows that the date came from the stored
    // scene.
    EXPECT_NE(model.rows[42].timestamp.year, 2000);

    ASSERT_EQ(model.pushSortKey(2, false), 0u);
    ASSERT_EQ(model.sort(), 0u);
    const std::vector<std::string> order = slmOrder(model);
    // A07 leads because its fade is on, A42 follows with fade off, and the empty numbers come
    // last.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"A07", "A42", "A00", "A01"}));

    storeA("A50", "Fifty", "", 0, 0);
    ASSERT_EQ(model.update(&fresh, nullptr), 0u);
    ASSERT_TRUE(fresh.isValid());
    // The reported handle equals the one found by label, so either can be used to reach the scene.
    EXPECT_EQ(fresh, SceneItemCacheList::findHandleByLabel(slmText("A50")));

    // Unprotected again, then removed through its row.
    ASSERT_EQ(model.setProtect(7, false), 0u);
    ASSERT_EQ(model.update(nullptr, nullptr), 0u);
    EXPECT_EQ(model.rows[7].state, 1);
    EXPECT_EQ(model.clearItem(7), 0u);
    ASSERT_EQ(model.update(nullptr, nullptr), 0u);
    EXPECT_EQ(model.rows[7].state, 0);
    // Three scenes were stored and A07 was removed, which leaves the files of A42 and A50.
    EXPECT_EQ(lists->files("BankA").size(), 2);

    // The manager's model is the same list over its bank.
    ZORVAN::SceneItemCacheListForManager manager;
    // The bank has to be set before the update, which builds the labels from it.
    manager.bank = SceneItemCacheList::BankB;
    ASSERT_EQ(manager.update(nullptr, nullptr), 0u);
    EXPECT_EQ(slmStr(manager.rows[0].numberLabel), "B00");
    EXPECT_TRUE(manager.fileNameAddress().isBound());
}

TEST_F(SceneListModelOnLists, FadeSettingTravelsBetweenASceneAndTheWorkingParameters)
{
    // Both flags are set before storeA, since the store copies whatever the working parameters
    // hold at that moment.
    write(kSlmWorkingInput39, HVariant(std::uint32_t(1)));
    write(kSlmWorkingDCA7, HVariant(std::uint32_t(1)));
    storeA("A11", "Fade", "", 3700, 1);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(slmText("A11"));
    ASSERT_TRUE(h.isValid());
    EXPECT_EQ(itemValue(h, "Fading/FadeTime"), 37);
    EXPECT_EQ(itemValue(h, "Fading/InputChannel/On", 39), 1);

    // Loading writes each element times its scale.
    write(kSlmWorkingTime, HVariant(std::uint32_t(0)));
    // Time and flag are cleared so that the values read after loading must come from the scene.
    write(kSlmWorkingInput39, HVariant(std::uint32_t(0)));
    ASSERT_EQ(SceneItemCacheList::loadFadeSettings(lists->list(0), h), 0u);
    deliver();
    EXPECT_EQ(read(kSlmWorkingTime), 3700);
    EXPECT_EQ(read(kSlmWorkingInput39), 1);

    // Saving divides into the current scene information.
    write(kSlmWorkingTime, HVariant(std::uint32_t(3700)));
    // This takes no handle: the working setting goes into the current scene information, where
    // 3700 arrives as 37, and not into a stored scene.
    ASSERT_EQ(SceneItemCacheList::saveFadeSettings(), 0u);
    EXPECT_EQ(read(kSlmSceneInfoTime), 37);

    // Title, an empty comment and every fade row go into the scene.
    write(kSlmWorkingTime, HVariant(std::uint32_t(60000)));
    write(kSlmWorkingOn, HVariant(std::uint32_t(0)));
    write(kSlmWorkingInput39, HVariant(std::uint32_t(0)));
    write(kSlmWorkingDCA7, HVariant(std::uint32_t(0)));
    // Changing a scene's value directly is done between beginEdit and endEdit. The "old" comment
    // gives the empty one written next something to replace, which shows that an empty comment is
    // written and not skipped.
    ASSERT_EQ(lists->list(0)->beginEdit(h), 0u);
    ASSERT_EQ(lists->list(0)->setValueText(h, "Info/Comment", nullptr, 0, "old", 0), 0u);
    ASSERT_EQ(lists->list(0)->endEdit(h), 0u);
    ASSERT_EQ(SceneItemCacheList::setTitleCommentAndFade(0, h, "Renamed", ""), 0u);
    HVariant title;
    HVariant comment;
    ASSERT_EQ(SceneItemCacheList::getTitleAndComment(slmText("A11"), title, comment), 0u);
    EXPECT_EQ(slmStr(title), "Renamed");
    EXPECT_EQ(slmStr(comment), "");
    // 60000 ms becomes 600, the longest time a row will show.
    EXPECT_EQ(itemValue(h, "Fading/FadeTime"), 600);
    EXPECT_EQ(itemValue(h, "Fading/On"), 0);
    // Flags that were 1 in the scene go back to 0, so switched-off channels are copied as well as
    // switched-on ones.
    EXPECT_EQ(itemValue(h, "Fading/InputChannel/On", 39), 0);
    EXPECT_EQ(itemValue(h, "Fading/DCA/On", 7), 0);
}

}  // namespace
