// Located access: an element found once and written or read through its
// handle behaves exactly as a write or read by ids, and a handle kept across a
// reload or a new definition reaches the element where it now is.
#include "mms_ElementHandle.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MmsTest::i32;
using MmsTest::u32;

// A collection array with parameters of several kinds; `inside` is added
// behind its parameters, so that a second definition keeps every id but
// moves the elements of every channel after the first.
std::string handleXml(const std::string& inside = "")
{
    // `inside` is spliced in after Name and before the Send array, so the three plain parameters
    // stay at the front of each channel. Level runs from -1000 to 100, which is why the tables
    // below can use 900 as a value over the maximum.
    return MmsTest::wrapFunction(
        "<collection name=\"Ch\" arraysize=\"4\">"
        "<parameter name=\"Level\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum>"
        "<default>0</default><step>1</step></parameter>"
        "<parameter name=\"On\" type=\"bit\"><minimum>0</minimum><maximum>1</maximum><default>1</default></parameter>"
        "<parameter name=\"Name\" type=\"string\"><maximum>8</maximum><default></default></parameter>" +
        inside +
        "<collection name=\"Send\" arraysize=\"3\">"
        "<parameter name=\"Gain\" type=\"uint8_t\"><minimum>0</minimum><maximum>200</maximum><default>5</default>"
        "</parameter></collection>"
        "</collection>");
}

// Twin fields built from one definition: the same writes go by ids to one and through a handle to
// the other, and the two are then compared. The triggers are declared before the fields, so they
// are destroyed after them and the pointers handed to makeField stay valid for the fields' whole
// life.
struct HandleFieldPair {
    HandleFieldPair()
    {
        // Starts at a value that is not success, so makeField has to store 0 for the check to
        // pass. Outcomes are gathered in `ok` because gtest's ASSERT macros cannot be used in a
        // constructor; the test asserts `ok` before it uses the pair.
        HResult r = 1;
        byIds = MmsTest::makeField(handleXml(), &idsTrigger, nullptr, "Mixing", &r);
        ok = r == 0;
        byHandle = MmsTest::makeField(handleXml(), &handleTrigger, nullptr, "Mixing", &r);
        ok = ok && r == 0;
        // Both fields need the same tasks, or their flags and notices could not be compared. In
        // the table test task 1 is the reader and task 2 is the origin of the writes.
        for (std::uint32_t key : {1u, 2u}) {
            ok = ok && byIds->addTask(0, key, 1, false) == 0 && byHandle->addTask(0, key, 1, false) == 0;
        }
    }
    bool ok = false;
    MmsTest::RecordingTrigger idsTrigger;
    MmsTest::RecordingTrigger handleTrigger;
    std::unique_ptr<MMS::Field> byIds;
    std::unique_ptr<MMS::Field> byHandle;
};

// Turns a path such as "Ch/Level" into the ids that the id-based calls take. The buffer has room
// for MAX_LEVELS and is then cut to the depth found, so the size of the result serves as the level
// count. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::uint32_t> handleIds(MMS::Field* field, const char* path)
{
    std::vector<std::uint32_t> ids(MMS::MAX_LEVELS, 0);
    std::uint32_t depth = 0;
    EXPECT_EQ(0u, field->resolvePath(ids.data(), &depth, MMS::MAX_LEVELS, "Mixing", path,
                                     static_cast<std::uint32_t>(std::strlen(path))))
        << path;
    ids.resize(depth);
    return ids;
}

// Refuses every write whose last writer was 7.
class HandleRefuseFrom7 : public MMS::ISetChecker {
public:
    // True means refused. The answer rests on the writer stored by the previous write, not on the
    // one writing now, so a row using this checker needs an earlier row that wrote the same
    // element as writer 7.
    bool check(std::uint8_t lastWriter, std::uint8_t) override { return lastWriter == 7; }
};

// One write of the table. `indices` has room for the deepest path, Ch/Send/Gain with three levels;
// for Ch/Level only the first two entries are passed on, because the count comes from the resolved
// ids.
struct HandleWrite {
    const char* name;
    const char* path;
    std::uint32_t indices[3];
    HVariant value;
    std::uint32_t adjustFlags;
    std::uint8_t writer;
    bool useChecker;
};

// Each row is written to both fields and then the results, stored value, last writer, channel
// flags and notices are compared. The expected answers are not spelled out: the write by ids is
// the reference.
TEST(ElementHandle, WritesAndReadsExactlyAsByIds)
{
    HandleRefuseFrom7 refuse7;
    // The order of the rows matters, since they share one pair of fields. The second row repeats
    // the -300 of the first to get a write without change, and the checker row needs the switch
    // row before it to leave writer 7 on Ch/On of channel 1.
    const HandleWrite writes[] = {
        {"level", "Ch/Level", {2, 0, 0}, i32(-300), 0, 1, false},
        {"level again, no change", "Ch/Level", {2, 0, 0}, i32(-300), 0, 1, false},
        {"level clamped", "Ch/Level", {2, 0, 0}, i32(900), 0, 1, false},
        {"level refused above the maximum", "Ch/Level", {2, 0, 0}, i32(900), MMS::ADJUST_REFUSE_ABOVE_MAX, 1, false},
        {"switch", "Ch/On", {1, 0, 0}, u32(0), 0, 7, false},
        {"switch, checker refuses writer 7's element", "Ch/On", {1, 0, 0}, u32(1), 0, 2, true},
        {"text", "Ch/Name", {3, 0, 0}, MmsTest::text("Kick"), 0, 1, false},
        {"text too long", "Ch/Name", {3, 0, 0}, MmsTest::text("Kick drum in"), 0, 1, false},
        {"two indices", "Ch/Send/Gain", {0, 2, 0}, u32(150), 0, 3, false},
    };
    HandleFieldPair f;
    ASSERT_TRUE(f.ok);
    for (const HandleWrite& w : writes) {
        SCOPED_TRACE(w.name);
        // Ids resolved on one field are used on both, which holds because both were built from the
        // same XML.
        const std::vector<std::uint32_t> ids = handleIds(f.byIds.get(), w.path);
        const auto n = static_cast<std::uint32_t>(ids.size());
        // A new handle for each row, so no row profits from what an earlier handle remembered.
        MMS::ElementHandle handle;
        ASSERT_EQ(0u, f.byHandle->resolveElement(&handle, "Mixing", ids.data(), w.indices, n));
        MMS::ISetChecker* checker = w.useChecker ? &refuse7 : nullptr;
        // Value, writer, adjust flags, origin task 2 and checker are the same in both calls, so a
        // difference in the result can only come from the way the element was reached.
        const HResult expected =
            f.byIds->setValue(w.value, "Mixing", ids.data(), w.indices, n, w.writer, false, w.adjustFlags, 2, checker);
        EXPECT_EQ(expected, f.byHandle->setValueAt(&handle, w.value, w.writer, false, w.adjustFlags, 2, checker));

        HVariant a;
        HVariant b;
        std::uint8_t writerA = 0;
        std::uint8_t writerB = 0;
        // These reads also clear task 1's flags for the element, on both fields alike, so the next
        // row starts from equal states.
        EXPECT_EQ(f.byIds->getValue(&a, &writerA, "Mixing", ids.data(), w.indices, n, true, 1),
                  f.byHandle->getValueAt(&handle, &b, &writerB, true, 1));
        EXPECT_EQ(writerA, writerB);
        // toString gives null where there is no text; the number is compared then. One comparison
        // thus serves the text rows and the numeric rows.
        const char* ta = a.toString();
        const char* tb = b.toString();
        EXPECT_EQ(ta != nullptr ? std::string(ta) : std::to_string(a.toInt()),
                  tb != nullptr ? std::string(tb) : std::to_string(b.toInt()));
        // Task 2 (flags left as they are) and the notices match too.
        for (std::uint32_t c = 0; c < 4; ++c) {
            bool da = false;
            bool db = false;
            const std::uint32_t ch[1] = {c};
            const std::vector<std::uint32_t> top = handleIds(f.byIds.get(), "Ch");
            // One id and one index address a whole channel instead of a single parameter, so this
            // compares the flags one level above the element written.
            ASSERT_EQ(0u, f.byIds->testDirty(&da, "Mixing", top.data(), ch, 1, false, 2));
            ASSERT_EQ(0u, f.byHandle->testDirty(&db, "Mixing", top.data(), ch, 1, false, 2));
            EXPECT_EQ(da, db) << "channel " << c;
        }
        // The counts must agree first: the ASSERT leaves the test on a mismatch, so the check for
        // an empty list below covers both vectors before back() is called on them.
        ASSERT_EQ(f.idsTrigger.raises.size(), f.handleTrigger.raises.size());
        if (!f.idsTrigger.raises.empty()) {
            EXPECT_EQ(f.idsTrigger.raises.back().keys, f.handleTrigger.raises.back().keys);
            EXPECT_EQ(f.idsTrigger.raises.back().originKey, f.handleTrigger.raises.back().originKey);
        }
    }
}

// Resolving has to report a wrong address just as a write to it would, and a write through a
// handle has to check the handle's field and the field's state first.
TEST(ElementHandle, ResolvingAnswersAsAWriteWould)
{
    HResult r = 1;
    auto field = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint32_t> level = handleIds(field.get(), "Ch/Level");
    const std::vector<std::uint32_t> ch = handleIds(field.get(), "Ch");
    MMS::ElementHandle h;
    // Ch has four elements, so index 9 is out of range. The test does not fix the error code; it
    // only requires that resolving and writing give the same one.
    const std::uint32_t bad[2] = {9, 0};
    const std::uint32_t good[2] = {1, 0};
    EXPECT_EQ(field->setValue(i32(1), "Mixing", level.data(), bad, 2, 1, false, 0, 0, nullptr),
              field->resolveElement(&h, "Mixing", level.data(), bad, 2));
    // The ids stop at the collection Ch itself. A handle stands for a parameter's element, so a
    // collection cannot be resolved to one.
    EXPECT_EQ(MMS::MMS_E_NOTFOUND, field->resolveElement(&h, "Mixing", ch.data(), good, 1));
    EXPECT_EQ(MMS::MMS_E_NOTFOUND, field->resolveElement(&h, "Other", level.data(), good, 2));
    // None of the failed attempts above may leave the handle half filled.
    EXPECT_FALSE(h.isResolved());
    ASSERT_EQ(0u, field->resolveElement(&h, nullptr, level.data(), good, 2));  // the first root
    // 0x100 is the success answer of a write that changed the stored value; -5 differs from the
    // default 0.
    EXPECT_EQ(0x100u, field->setValueAt(&h, i32(-5), 1, false, 0, 0, nullptr));

    // A handle of another field is refused.
    auto other = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    // The other field has the same definition and the same root name, so only the handle's tie to
    // its own field can cause this refusal.
    EXPECT_EQ(MMS::MMS_E_ARGUMENT, other->setValueAt(&h, i32(-6), 1, false, 0, 0, nullptr));
    MMS::ElementHandle empty;
    EXPECT_EQ(MMS::MMS_E_ARGUMENT, field->setValueAt(&empty, i32(-6), 1, false, 0, 0, nullptr));

    // A stopped field answers as for any write.
    ASSERT_EQ(0u, field->stop());
    EXPECT_EQ(MMS::MMS_E_STATE, field->setValueAt(&h, i32(-7), 1, false, 0, 0, nullptr));
    // The handle survives stop and start: the write below succeeds without resolving it again.
    ASSERT_EQ(0u, field->start(false));
    EXPECT_EQ(0x100u, field->setValueAt(&h, i32(-7), 1, false, 0, 0, nullptr));
}

// Reloads the root "Mixing" of the field from xml, as a memory reload does:
// the old root and all its nodes go.
HResult handleReload(MMS::Field* field, const std::string& xml)
{
    // The answers are combined with OR, so the result is 0 only if all three steps returned 0.
    // With several failures it is a mix of codes, good for a compare with 0 but not for telling
    // which step failed. LOAD_START leaves the field running, so callers can write at once.
    HResult r = field->stop();
    r |= field->deleteRoot("Mixing");
    r |= MMS::loadDefinitionText(field, "MixingField", 24, "Mixing", 24, xml.c_str(),
                                 static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START);
    return r;
}

// Reads the level by ids resolved afresh on each call and never through a handle, so it shows
// independently where a write through a handle has landed. It clears no task's flags.
std::int32_t handleLevel(MMS::Field* field, std::uint32_t channel)
{
    const std::vector<std::uint32_t> ids = handleIds(field, "Ch/Level");
    const std::uint32_t idx[2] = {channel, 0};
    HVariant v;
    EXPECT_EQ(0u, field->getValue(&v, nullptr, "Mixing", ids.data(), idx, 2, false, 0));
    return v.toInt();
}

// The handle is resolved once, before the reload, and never again; it must notice by itself that
// the memory it pointed into is gone.
TEST(ElementHandle, AfterAReloadWritesReachTheNewMemory)
{
    HResult r = 1;
    auto field = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint32_t> level = handleIds(field.get(), "Ch/Level");
    const std::uint32_t idx[2] = {2, 0};
    MMS::ElementHandle h;
    ASSERT_EQ(0u, field->resolveElement(&h, "Mixing", level.data(), idx, 2));
    // Puts a value other than the default into the old memory, so that reading 0 after the reload
    // proves the memory is new.
    ASSERT_EQ(0x100u, field->setValueAt(&h, i32(-40), 1, false, 0, 0, nullptr));

    ASSERT_EQ(0u, handleReload(field.get(), handleXml()));
    EXPECT_EQ(0, handleLevel(field.get(), 2));  // the default of the new memory
    EXPECT_EQ(0x100u, field->setValueAt(&h, i32(-41), 1, false, 0, 0, nullptr));
    EXPECT_EQ(-41, handleLevel(field.get(), 2));
    HVariant v;
    // Reading through the handle must reach the same new element as the write did; the line above
    // has already confirmed the value by ids.
    EXPECT_EQ(0u, field->getValueAt(&h, &v, nullptr, false, 0));
    EXPECT_EQ(-41, v.toInt());
}

// The same element written again and again marks the other tasks once; a
// reload gives a new memory whose first write marks them again.
TEST(ElementHandle, AfterAReloadTheFirstWriteMarksTheOtherTasks)
{
    HResult r = 1;
    auto field = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    // Task 2 is the origin of the writes below and task 3 is the other task, the one that has to
    // be marked.
    ASSERT_EQ(0u, field->addTask(0, 2, 1, false));
    ASSERT_EQ(0u, field->addTask(0, 3, 1, false));
    const std::vector<std::uint32_t> level = handleIds(field.get(), "Ch/Level");
    const std::uint32_t idx[2] = {1, 0};
    MMS::ElementHandle h;
    ASSERT_EQ(0u, field->resolveElement(&h, "Mixing", level.data(), idx, 2));
    ASSERT_EQ(0x100u, field->setValueAt(&h, i32(-40), 1, false, 0, 2, nullptr));
    // A different value, so this is a real change even though task 3 is already marked from the
    // write before.
    ASSERT_EQ(0x100u, field->setValueAt(&h, i32(-41), 1, false, 0, 2, nullptr));
    bool dirty = false;
    ASSERT_EQ(0u, field->testDirty(&dirty, "Mixing", level.data(), idx, 2, false, 3));
    EXPECT_TRUE(dirty);

    ASSERT_EQ(0u, handleReload(field.get(), handleXml()));
    // Clears whatever task 3 had pending after the reload, so the flag tested below can come only
    // from the next write.
    ASSERT_EQ(0u, field->clearAllDirty("Mixing", 3));
    // A handle that still relied on its marking from before the reload would skip it here, and
    // task 3 would never learn of the change.
    ASSERT_EQ(0x100u, field->setValueAt(&h, i32(-41), 1, false, 0, 2, nullptr));
    ASSERT_EQ(0u, field->testDirty(&dirty, "Mixing", level.data(), idx, 2, false, 3));
    EXPECT_TRUE(dirty);
    // The origin of a write is not marked by it, so task 2 stays clean.
    ASSERT_EQ(0u, field->testDirty(&dirty, "Mixing", level.data(), idx, 2, false, 2));
    EXPECT_FALSE(dirty);
}

// Harder than a plain reload: the ids stay the same while the position of the element changes, so
// a handle that only swapped in the new memory and kept its old position would write into the
// wrong place.
TEST(ElementHandle, AfterANewDefinitionWritesFollowTheElement)
{
    HResult r = 1;
    auto field = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint32_t> level = handleIds(field.get(), "Ch/Level");
    const std::uint32_t idx[2] = {1, 0};
    MMS::ElementHandle h;
    ASSERT_EQ(0u, field->resolveElement(&h, "Mixing", level.data(), idx, 2));

    ASSERT_EQ(0x100u, field->setValueAt(&h, i32(-30), 1, false, 0, 0, nullptr));

    // The same ids, but every channel grows by an array behind its
    // parameters, so that channel 1's level lies elsewhere.
    const std::string moved = handleXml(
        "<parameter name=\"Pad\" type=\"int32_t\" arraysize=\"16\"><minimum>-5</minimum><maximum>5</maximum>"
        "<default>3</default></parameter>");
    ASSERT_EQ(0u, handleReload(field.get(), moved));
    // First premise of the test: the path still resolves to the ids the handle was made with.
    ASSERT_EQ(level, handleIds(field.get(), "Ch/Level"));
    std::uint32_t sizeBefore = 0;
    // The reloaded field no longer knows the old layout, so a fresh field with the first
    // definition supplies the old channel size.
    auto plain = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint32_t> ch = handleIds(field.get(), "Ch");
    ASSERT_EQ(0u, plain->getElementSize(&sizeBefore, "Mixing", ch.data(), 1));
    std::uint32_t sizeAfter = 0;
    ASSERT_EQ(0u, field->getElementSize(&sizeAfter, "Mixing", ch.data(), 1));
    // Second premise: the channel size really changed. With equal sizes channel 1 would not have
    // moved, and a stale position would go unnoticed.
    ASSERT_NE(sizeBefore, sizeAfter);

    EXPECT_EQ(0x100u, field->setValueAt(&h, i32(-77), 1, false, 0, 0, nullptr));
    EXPECT_EQ(-77, handleLevel(field.get(), 1));
    // The reload has also dropped the earlier -30, so the channels not written must all read the
    // default 0.
    for (std::uint32_t c : {0u, 2u, 3u}) {
        EXPECT_EQ(0, handleLevel(field.get(), c)) << "channel " << c;
    }
    // Every pad element keeps its default.
    const std::vector<std::uint32_t> pad = handleIds(field.get(), "Ch/Pad");
    // A write at the old position could end up in a pad instead of in a level. The pads default to
    // 3, so stray bytes would show as another value; all 4 x 16 elements are read.
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::uint32_t at[2] = {c, i};
            HVariant v;
            ASSERT_EQ(0u, field->getValue(&v, nullptr, "Mixing", pad.data(), at, 2, false, 0));
            EXPECT_EQ(3, v.toInt()) << "pad " << c << "/" << i;
        }
    }
}

// A handle may outlive its element: it fails while the element is missing and works again once a
// definition brings it back.
TEST(ElementHandle, AfterAReloadWithoutTheElementWritesFailUntilItReturns)
{
    HResult r = 1;
    auto field = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint32_t> gain = handleIds(field.get(), "Ch/Send/Gain");
    // Channel 3, send 1, and 0 for Gain, which is not an array.
    const std::uint32_t idx[3] = {3, 1, 0};
    MMS::ElementHandle h;
    ASSERT_EQ(0u, field->resolveElement(&h, "Mixing", gain.data(), idx, 3));

    // This definition has the same root name but no Ch, so the handle has nothing to refer to.
    ASSERT_EQ(0u, handleReload(field.get(), MmsTest::wrapFunction("<parameter name=\"Only\" type=\"uint8_t\"/>")));
    EXPECT_EQ(MMS::MMS_E_NOTFOUND, field->setValueAt(&h, u32(9), 1, false, 0, 0, nullptr));

    ASSERT_EQ(0u, handleReload(field.get(), handleXml()));
    // The failed write must not have spoiled the handle, which still knows what to look for. 9
    // differs from Gain's default 5, so the write counts as a change.
    EXPECT_EQ(0x100u, field->setValueAt(&h, u32(9), 1, false, 0, 0, nullptr));
    HVariant v;
    ASSERT_EQ(0u, field->getValue(&v, nullptr, "Mixing", gain.data(), idx, 3, false, 0));
    EXPECT_EQ(9, v.toInt());
}

// Writes through one handle skip marking what the last one marked only while
// nothing may have cleared it: each row does something between two writes of
// the same element (through a handle on one field, by ids on its twin) and
// every task's flags of the element and its channel must match after the
// second write.
TEST(ElementHandle, ASecondWriteMarksWhatHappenedSinceTheFirstAsByIds)
{
    // `between` is a plain function pointer, filled by lambdas without captures, so the very same
    // step can run on either field. The first row does nothing and is the case where marking may
    // be skipped.
    const struct {
        const char* name;
        std::uint32_t secondOrigin;  // the task the second write comes from (not marked)
        HResult (*between)(MMS::Field* field, const std::uint32_t* ids, const std::uint32_t* at);
    } rows[] = {
        {"nothing", 2, [](MMS::Field*, const std::uint32_t*, const std::uint32_t*) { return HResult{0}; }},
        {"task 1 read the element and cleared it", 2,
         [](MMS::Field* field, const std::uint32_t* ids, const std::uint32_t* at) {
             HVariant v;
             return field->getValue(&v, nullptr, "Mixing", ids, at, 2, true, 1);
         }},
        {"task 1 cleared all its flags", 2,
         [](MMS::Field* field, const std::uint32_t*, const std::uint32_t*) {
             return field->clearAllDirty("Mixing", 1);
         }},
        {"a task was added", 2,
         [](MMS::Field* field, const std::uint32_t*, const std::uint32_t*) {
             // Task 3 did not exist at the first write, so only a full marking by the second one
             // can reach it.
             return field->addTask(0, 3, 1, false);
         }},
        {"task 1 moved on to its next write bitmap", 2,
         [](MMS::Field* field, const std::uint32_t*, const std::uint32_t*) {
             // Marks made by the first write lie in the bitmap used before this step; the second
             // write has to mark again in the one now in use.
             return field->advanceDirtyWrite(1);
         }},
        {"the second write comes from task 1", 1,
         [](MMS::Field*, const std::uint32_t*, const std::uint32_t*) { return HResult{0}; }},
    };
    // Fresh fields for each row, so flags and tasks of one row cannot hide a missing mark in the
    // next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HResult r = 1;
        auto byIds = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
        ASSERT_EQ(0u, r);
        auto byHandle = MmsTest::makeField(handleXml(), nullptr, nullptr, "Mixing", &r);
        ASSERT_EQ(0u, r);
        for (std::uint32_t key : {1u, 2u}) {
            ASSERT_EQ(0u, byIds->addTask(0, key, 2, false));
            ASSERT_EQ(0u, byHandle->addTask(0, key, 2, false));
        }
        const std::vector<std::uint32_t> level = handleIds(byIds.get(), "Ch/Level");
        const std::vector<std::uint32_t> ch = handleIds(byIds.get(), "Ch");
        const std::uint32_t at[2] = {2, 0};
        MMS::ElementHandle h;
        ASSERT_EQ(0u, byHandle->resolveElement(&h, "Mixing", level.data(), at, 2));
        // The first write marks task 1 on both fields and gives the handle something to remember;
        // its origin is task 2 in all rows.
        ASSERT_EQ(0x100u, byIds->setValue(i32(-10), "Mixing", level.data(), at, 2, 1, false, 0, 2, nullptr));
        ASSERT_EQ(0x100u, byHandle->setValueAt(&h, i32(-10), 1, false, 0, 2, nullptr));
        // hlib_failed is used because a step need not answer exactly 0 to have succeeded.
        ASSERT_FALSE(hlib_failed(row.between(byIds.get(), level.data(), at)));
        ASSERT_FALSE(hlib_failed(row.between(byHandle.get(), level.data(), at)));
        ASSERT_EQ(0x100u,
                  byIds->setValue(i32(-20), "Mixing", level.data(), at, 2, 1, false, 0, row.secondOrigin, nullptr));
        // When this write comes from task 1, task 2 must be marked, although the first write left
        // it out as its own origin.
        ASSERT_EQ(0x100u, byHandle->setValueAt(&h, i32(-20), 1, false, 0, row.secondOrigin, nullptr));
        for (std::uint32_t key : {1u, 2u, 3u}) {
            bool elementA = false;
            bool elementB = false;
            bool channelA = false;
            bool channelB = false;
            // Task 3 exists only in the row that adds it. The answer is therefore not fixed but
            // kept in `known`, and the other three queries must give the same one.
            const HResult known = byIds->testDirty(&elementA, "Mixing", level.data(), at, 2, false, key);
            EXPECT_EQ(known, byHandle->testDirty(&elementB, "Mixing", level.data(), at, 2, false, key));
            EXPECT_EQ(elementA, elementB) << "task " << key;
            EXPECT_EQ(known, byIds->testDirty(&channelA, "Mixing", ch.data(), at, 1, false, key));
            EXPECT_EQ(known, byHandle->testDirty(&channelB, "Mixing", ch.data(), at, 1, false, key));
            EXPECT_EQ(channelA, channelB) << "task " << key;
            // Comparing the twins would also pass if both had missed the mark, so task 1's flag is
            // checked outright. The row where task 1 itself is the origin is left out.
            if (key == 1 && row.secondOrigin != 1) {
                EXPECT_TRUE(elementB) << "task 1 hears of the second write";
            }
        }
    }
}

}  // namespace
