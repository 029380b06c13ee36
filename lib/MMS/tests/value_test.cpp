/*
 * Writes and reads values of a field built from XML and checks what is stored, which code is
 * answered and which tasks see the change. The fixture adds tasks 7 and 8; its writes come from
 * task 7, so task 8 is the one that hears of them. A value passes the adjustment to range and step
 * first, then may be held back by a checker, and only a stored value that differs marks flags.
 * Flags stay set until a reader clears them, so many tests clear them before the write they are
 * about.
 */
#include "mms_path.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using MmsTest::i32;
using MmsTest::real;
using MmsTest::text;
using MmsTest::u32;

// The order of the entries fixes the ids used below: parameters count from 0 in each collection,
// so Fader is 0 and On is 1 within InCh. A step counts from the nominal value: Snap, with step 10
// and nominal 5, allows 5, 15 up to 195, so that neither of its limits, 0 and 200, lies on the
// grid.
const char* const kValueXml =
    "<function name=\"Mixing\" stringsize=\"256\" version=\"01.02.03\"><collections>"
    "<parameter name=\"Level\" type=\"uint8_t\"><minimum>0</minimum><maximum>100</maximum><default>10</default>"
    "</parameter>"
    "<parameter name=\"Pan\" type=\"int8_t\"><step>10</step><nominal>5</nominal><default>5</default></parameter>"
    "<parameter name=\"Snap\" type=\"uint8_t\"><minimum>0</minimum><maximum>200</maximum><step>10</step>"
    "<nominal>5</nominal><default>5</default></parameter>"
    "<parameter name=\"Label\" type=\"string\"><maximum>16</maximum><default>abc</default></parameter>"
    "<parameter name=\"Gain\" type=\"float\"><minimum>-10</minimum><maximum>10.5</maximum><default>0</default>"
    "<step>0.5</step></parameter>"
    "<parameter name=\"Odd\" type=\"int16_t\"><minimum>0</minimum><maximum>95</maximum><step>10</step>"
    "<default>0</default></parameter>"
    "<collection name=\"InCh\" arraysize=\"4\">"
    "<parameter name=\"Fader\" type=\"int16_t\" arraysize=\"2\"><minimum>-1000</minimum><maximum>100</maximum>"
    "<default>0</default></parameter>"
    "<parameter name=\"On\" type=\"bit\"><default>1</default></parameter>"
    "</collection>"
    "</collections></function>";

// Must follow the order in kValueXml. The collection comes after the six top-level parameters and
// so has id 6.
enum : std::uint32_t { kLevel = 0, kPan, kSnap, kLabel, kGain, kOdd, kInCh };

class MmsValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts as a value other than 0, so that a result left unwritten fails the next check.
        HResult r = 1;
        field = MmsTest::makeField(kValueXml, &trigger, nullptr, "Mixing", &r);
        ASSERT_EQ(0u, r);
        ASSERT_EQ(0u, field->addTask(0, 7, 1, false));
        ASSERT_EQ(0u, field->addTask(0, 8, 1, false));
    }
    // Writes element 0 of a top-level parameter in the name of task 7. The code answered is a set
    // of bits: 0x100 when the stored value changed, 0x200 when the value had to be adjusted, 0x300
    // for both, and 0 when neither happened.
    HResult set(std::uint32_t id, const HVariant& v, std::uint32_t adjust = 0, std::uint8_t writer = 1,
                MMS::ISetChecker* checker = nullptr)
    {
        const std::uint32_t ids[1] = {id};
        const std::uint32_t idx[1] = {0};
        return field->setValue(v, nullptr, ids, idx, 1, writer, false, adjust, 7, checker);
    }
    // Reads without clearing flags, so a test can look at a value between steps without changing
    // what the tasks see.
    HVariant get(std::uint32_t id, std::uint8_t* writer = nullptr)
    {
        const std::uint32_t ids[1] = {id};
        const std::uint32_t idx[1] = {0};
        HVariant v;
        EXPECT_FALSE(hlib_failed(field->getValue(&v, writer, nullptr, ids, idx, 1, false, 0)));
        return v;
    }
    // Declared before field, as members are destroyed in reverse order: the field, which was given
    // this object's address, goes first.
    MmsTest::RecordingTrigger trigger;
    std::unique_ptr<MMS::Field> field;
};

TEST_F(MmsValueTest, DefaultsAreWritten)
{
    EXPECT_EQ(10, get(kLevel).toInt());
    EXPECT_STREQ("abc", get(kLabel).toString());
    const std::uint32_t ids[2] = {kInCh, 1};
    // One index per level: the last of the four InCh elements, then the single element of On.
    const std::uint32_t idx[2] = {3, 0};
    HVariant on;
    ASSERT_EQ(0u, field->getValue(&on, nullptr, nullptr, ids, idx, 2, false, 0));
    EXPECT_EQ(1, on.toInt());
}

TEST_F(MmsValueTest, ClampAndSnapTable)
{
    // The rows run in order on one field, and each starts from what the earlier ones stored. That
    // decides between 0x200 and 0x300: the 300 for Odd is clamped to 95, which the row before
    // already stored, so only the adjustment is reported. Snapping goes towards lower values, not
    // towards zero: for Pan, with base 5 and step 10, 27 becomes 25 and 3 becomes -5.
    struct Row {
        const char* name;
        std::uint32_t id;
        HVariant value;
        std::uint32_t adjust;
        HResult result;
        std::int32_t stored;
    } rows[] = {
        {"above max clamps", kLevel, u32(150), 0, 0x300, 100},
        {"refuse above max", kLevel, u32(150), MMS::ADJUST_REFUSE_ABOVE_MAX, 0x80000008, 100},
        {"negative to unsigned", kLevel, i32(-3), 0, 0x300, 0},
        {"refuse below min", kLevel, i32(-3), MMS::ADJUST_REFUSE_BELOW_MIN, 0x80000008, 0},
        {"snap down above base", kPan, i32(27), 0, 0x300, 25},
        {"snap down below base", kPan, i32(3), 0, 0x300, -5},
        {"on the grid", kPan, i32(25), 0, 0x100, 25},
        {"refuse off grid", kPan, i32(27), MMS::ADJUST_REFUSE_OFF_STEP, 0x80000008, 25},
        // Snapping below the minimum is clamped back: never 251 in a uint8.
        {"snap then clamp", kSnap, u32(3), 0, 0x300, 0},
        {"snap inside range", kSnap, u32(199), 0, 0x300, 195},
        {"maximum off the grid is kept", kOdd, i32(95), 0, 0x100, 95},
        {"above max not snapped", kOdd, i32(300), 0, 0x200, 95},
        {"wrong kind", kLevel, text("5"), 0, 0x80000002, 95},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, set(row.id, row.value, row.adjust));
        // A refused write is judged by its code alone; the stored column counts for the other
        // rows.
        if (!hlib_failed(row.result)) {
            EXPECT_EQ(row.stored, get(row.id).toInt());
        }
    }
}

TEST_F(MmsValueTest, StoredValueNeverLeavesRange)
{
    // The step of 7 shares no factor with the grid of 10, so the inputs fall on all sides of the
    // grid points. The value 1, for instance, snaps to -5 and has to come back to 0.
    for (std::int32_t v = -300; v <= 300; v += 7) {
        SCOPED_TRACE(v);
        ASSERT_FALSE(hlib_failed(set(kSnap, i32(v))));
        const std::int32_t stored = get(kSnap).toInt();
        EXPECT_GE(stored, 0);
        EXPECT_LE(stored, 200);
    }
}

TEST_F(MmsValueTest, RealParameter)
{
    // 20 is clamped to the maximum 10.5, and 1.3 snaps down to 1.0 with the step of 0.5. The whole
    // number -2 is accepted for a float parameter and, being on the grid, is stored as it is.
    EXPECT_EQ(0x300u, set(kGain, real(20.0f)));
    EXPECT_FLOAT_EQ(10.5f, get(kGain).toFloat());
    EXPECT_EQ(0x300u, set(kGain, real(1.3f)));
    EXPECT_FLOAT_EQ(1.0f, get(kGain).toFloat());
    EXPECT_EQ(0x100u, set(kGain, i32(-2)));
    EXPECT_FLOAT_EQ(-2.0f, get(kGain).toFloat());
}

TEST_F(MmsValueTest, UnchangedRewriteMarksNothing)
{
    ASSERT_EQ(0x100u, set(kLevel, u32(42)));
    const std::size_t raises = trigger.raises.size();
    // Cleared between the two writes; otherwise the mark of the first 42 would hide whether the
    // second one marks anything. The number of raises is taken before for the same reason.
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    EXPECT_EQ(0u, set(kLevel, u32(42)));
    EXPECT_EQ(raises, trigger.raises.size());
    std::uint32_t ids[5];
    std::uint32_t idx[5];
    std::uint32_t count = 0;
    EXPECT_EQ(0x80000007u, field->findNextDirty(ids, idx, &count, 5, nullptr, nullptr, nullptr, 0, false, 8));
}

TEST_F(MmsValueTest, Strings)
{
    EXPECT_EQ(0x100u, set(kLabel, text("0123456789abcdef")));
    EXPECT_STREQ("0123456789abcdef", get(kLabel).toString());
    // One character more than the maximum of 16 is refused, not cut off, and the old text stays.
    // The single "x" afterwards must read back without any rest of the longer text.
    EXPECT_EQ(0x80000002u, set(kLabel, text("0123456789abcdefg")));
    EXPECT_STREQ("0123456789abcdef", get(kLabel).toString());
    EXPECT_EQ(0x100u, set(kLabel, text("x")));
    EXPECT_STREQ("x", get(kLabel).toString());
}

TEST_F(MmsValueTest, LastWriterAndSetChecker)
{
    ASSERT_EQ(0x100u, set(kLevel, u32(20), 0, 5));
    std::uint8_t writer = 0;
    EXPECT_EQ(20, get(kLevel, &writer).toInt());
    EXPECT_EQ(5, writer);
    // Answering true holds the write back. Here that happens when the last writer of the element
    // writes again, while another writer gets through and becomes the last one.
    struct SameWriter : MMS::ISetChecker {
        bool check(std::uint8_t last, std::uint8_t id) override { return last == id; }
    } checker;
    EXPECT_EQ(0u, set(kLevel, u32(30), 0, 5, &checker));  // same writer: left unchanged
    EXPECT_EQ(20, get(kLevel).toInt());
    // The adjustment comes before the checker: 130 is clamped to 100 and reported with 0x200, but
    // 0x100 is absent because the checker kept 20 in place.
    EXPECT_EQ(0x200u, set(kLevel, u32(130), 0, 5, &checker));
    EXPECT_EQ(20, get(kLevel).toInt());
    EXPECT_EQ(0x100u, set(kLevel, u32(30), 0, 6, &checker));
    EXPECT_EQ(30, get(kLevel, &writer).toInt());
    EXPECT_EQ(6, writer);
}

TEST_F(MmsValueTest, DirtyFlagsOfWriterAndOthers)
{
    // Both tasks start without marks, so whatever is found below comes from the one write to Fader
    // 1 of InCh 2.
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 7));
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    const std::uint32_t ids[2] = {kInCh, 0};
    const std::uint32_t idx[2] = {2, 1};
    ASSERT_EQ(0x100u, field->setValue(i32(-7), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
    // Set to the opposite of the expected answer, so a call that leaves it alone is noticed.
    bool dirty = true;
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 7));
    EXPECT_FALSE(dirty);
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
    EXPECT_TRUE(dirty);
    // The collection element above is marked as well.
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 1, false, 8));
    EXPECT_TRUE(dirty);
    std::uint32_t foundIds[5];
    std::uint32_t foundIdx[5];
    std::uint32_t count = 0;
    // A hit answers 0x8000, which is not a failure, and gives the full path from the top: InCh 2,
    // then Fader 1. With nothing marked the answer is 0x80000007, as at the end of this test.
    ASSERT_EQ(0x8000u, field->findNextDirty(foundIds, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, false, 8));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(kInCh, foundIds[0]);
    EXPECT_EQ(2u, foundIdx[0]);
    EXPECT_EQ(0u, foundIds[1]);
    EXPECT_EQ(1u, foundIdx[1]);
    // Reading with clear: the element flag and then the emptied ancestors go.
    HVariant v;
    // A clearing read of a marked element answers 0x100 here, although the value itself is not
    // changed by it.
    EXPECT_EQ(0x100u, field->getValue(&v, nullptr, nullptr, ids, idx, 2, true, 8));
    EXPECT_EQ(-7, v.toInt());
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 1, false, 8));
    EXPECT_FALSE(dirty);
    EXPECT_EQ(0x80000007u, field->findNextDirty(foundIds, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, false, 8));
}

TEST_F(MmsValueTest, AncestorStaysDirtyWhileSiblingIsDirty)
{
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    const std::uint32_t fader[2] = {kInCh, 0};
    const std::uint32_t on[2] = {kInCh, 1};
    // Both parameters use these indices, so they share the collection element InCh 1. Writing 0 to
    // On is a real change because its default is 1.
    const std::uint32_t idx[2] = {1, 0};
    ASSERT_EQ(0x100u, field->setValue(i32(9), nullptr, fader, idx, 2, 1, false, 0, 7, nullptr));
    ASSERT_EQ(0x100u, field->setValue(u32(0), nullptr, on, idx, 2, 1, false, 0, 7, nullptr));
    HVariant v;
    EXPECT_EQ(0x100u, field->getValue(&v, nullptr, nullptr, fader, idx, 2, true, 8));
    bool dirty = false;
    // With a count of 1 only the collection element is tested. It keeps its flag until the last
    // marked element below it is read, here On, even though Fader is already clear.
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, fader, idx, 1, false, 8));
    EXPECT_TRUE(dirty);
    EXPECT_EQ(0x100u, field->getValue(&v, nullptr, nullptr, on, idx, 2, true, 8));
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, fader, idx, 1, false, 8));
    EXPECT_FALSE(dirty);
}

TEST_F(MmsValueTest, RangeReadsAndWrites)
{
    const std::uint32_t ids[2] = {kInCh, 0};
    const std::uint32_t lower[2] = {1, 0};
    // Both bounds are included: InCh 1 to 2 and Fader 0 to 1 make 2 * 2 = 4 values, here -5, 5, 15
    // and 25.
    const std::uint32_t upper[2] = {2, 1};
    HVariantArray values(HVariant::Int32, 2, 4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        ASSERT_FALSE(hlib_failed(values.setAt(i, i32(static_cast<std::int32_t>(i) * 10 - 5))));
    }
    ASSERT_EQ(0x100u, field->setValues(values, nullptr, ids, lower, upper, 2, 1, false, false, 0, 7, nullptr));
    HVariantArray back(HVariant::Int32, 2, 4);
    ASSERT_FALSE(hlib_failed(field->getValues(&back, nullptr, 4, nullptr, ids, lower, upper, 2, false, 0)));
    for (std::uint32_t i = 0; i < 4; ++i) {
        HVariant v;
        ASSERT_FALSE(hlib_failed(back.getAt(&v, i)));
        EXPECT_EQ(static_cast<std::int32_t>(i) * 10 - 5, v.toInt());
    }
    // The array has to match exactly: an int16 parameter is read as Int32, so UInt32 is refused,
    // and so is an array of three for four values.
    HVariantArray wrongType(HVariant::UInt32, 2, 4);
    EXPECT_EQ(0x80000002u, field->getValues(&wrongType, nullptr, 0, nullptr, ids, lower, upper, 2, false, 0));
    HVariantArray wrongCount(HVariant::Int32, 2, 3);
    EXPECT_EQ(0x80000002u, field->getValues(&wrongCount, nullptr, 0, nullptr, ids, lower, upper, 2, false, 0));
}

TEST_F(MmsValueTest, PathFormsAndIndexChecks)
{
    // The absolute form names the root and the relative one starts below it; both reach the same
    // element, so the 50 written by one is read by the other.
    const std::uint32_t idx[2] = {3, 1};
    EXPECT_EQ(0x100u, field->setValueByPath(i32(50), nullptr, "/Mixing/InCh/Fader", 18, idx, 2, 1, false, 0, 7,
                                            nullptr));
    HVariant v;
    ASSERT_EQ(0u, field->getValueByPath(&v, nullptr, nullptr, "InCh/Fader", 10, idx, 2, false, 0));
    EXPECT_EQ(50, v.toInt());
    // Index 4 is one past the last of InCh's four elements and answers 0x80000002. Paths that do
    // not fit the tree or the number of indices answer 0x80000006 instead, so a caller can tell
    // the two apart.
    const std::uint32_t bad[2] = {4, 0};
    EXPECT_EQ(0x80000002u, field->getValueByPath(&v, nullptr, nullptr, "InCh/Fader", 10, bad, 2, false, 0));
    EXPECT_EQ(0x80000006u, field->getValueByPath(&v, nullptr, nullptr, "InCh/Fader", 10, idx, 1, false, 0));
    EXPECT_EQ(0x80000006u, field->getValueByPath(&v, nullptr, nullptr, "InCh/Nope", 9, idx, 2, false, 0));
    EXPECT_EQ(0x80000006u, field->getValueByPath(&v, nullptr, nullptr, "InCh", 4, idx, 2, false, 0));
}

// Writes and reads check the level count of a path alike: indices that do
// not cover every level, or no index array at all, answer 0x80000006 and
// change nothing.
TEST_F(MmsValueTest, PathWriteChecksLevelCountLikeRead)
{
    const std::uint32_t idx[2] = {0, 0};
    struct Row {
        const char* name;
        const char* path;
        const std::uint32_t* indices;
        std::uint32_t count;
    };
    // The rows with a count but no array matter most: the count looks right, yet there is nothing
    // to read the indices from.
    const Row rows[] = {
        {"no index array, one level", "Level", nullptr, 0},
        {"no index array, count given", "Level", nullptr, 1},
        {"no index array, two levels", "InCh/Fader", nullptr, 0},
        {"no index array, two levels, count given", "InCh/Fader", nullptr, 2},
        {"too few indices", "InCh/Fader", idx, 1},
        {"no indices counted", "Level", idx, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto len = static_cast<std::uint32_t>(std::strlen(row.path));
        EXPECT_EQ(0x80000006u, field->setValueByPath(i32(60), nullptr, row.path, len, row.indices, row.count, 1,
                                                     false, 0, 7, nullptr));
        HVariant v;
        EXPECT_EQ(0x80000006u,
                  field->getValueByPath(&v, nullptr, nullptr, row.path, len, row.indices, row.count, false, 0));
    }
    EXPECT_EQ(10, get(kLevel).toInt());
    HVariant fader;
    ASSERT_EQ(0u, field->getValueByPath(&fader, nullptr, nullptr, "InCh/Fader", 10, idx, 2, false, 0));
    EXPECT_EQ(0, fader.toInt());
    // The full index array still writes.
    EXPECT_EQ(0x100u, field->setValueByPath(i32(60), nullptr, "Level", 5, idx, 1, 1, false, 0, 7, nullptr));
    // Same path and value as in the refused rows, so it was the indices alone that stopped those.
    EXPECT_EQ(60, get(kLevel).toInt());
}

TEST_F(MmsValueTest, ResetToDefaultsMarksChanges)
{
    ASSERT_EQ(0x100u, set(kLevel, u32(77)));
    // The write of 77 marked Level for task 8, so this has to go first for the later mark to come
    // from the reset. The reset counts as a write by writer 3 from task 7.
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    EXPECT_EQ(0x100u, field->resetToDefaults(nullptr, 3, false, 7));
    std::uint8_t writer = 0;
    EXPECT_EQ(10, get(kLevel, &writer).toInt());
    EXPECT_EQ(3, writer);
    bool dirty = false;
    const std::uint32_t ids[1] = {kLevel};
    const std::uint32_t idx[1] = {0};
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 1, false, 8));
    EXPECT_TRUE(dirty);
}

}  // namespace

// The same element written again without a read in between is not marked
// again, as its flags are all still set; every way a reader clears flags
// makes the next write mark them anew.
TEST_F(MmsValueTest, AWriteAfterAReaderClearedFlagsMarksThemAgain)
{
    const std::uint32_t ids[2] = {kInCh, 0};
    const std::uint32_t idx[2] = {2, 1};
    std::uint32_t found[5];
    std::uint32_t foundIdx[5];
    std::uint32_t count = 0;
    std::vector<std::uint8_t> image(4096);
    std::uint32_t written = 0;
    HVariant read;
    bool dirty = false;
    // Each entry clears the flags of task 8 in its own way and must leave the Fader element clear
    // for that task. They run one after another on the same field, so a way that fails to announce
    // its clearing shows up in the write that follows it.
    const struct {
        const char* name;
        std::function<void()> clear;
    } readers[] = {
        {"a read that clears", [&] { (void)field->getValue(&read, nullptr, nullptr, ids, idx, 2, true, 8); }},
        {"a test that clears", [&] { (void)field->testDirty(&dirty, nullptr, ids, idx, 2, true, 8); }},
        {"a search that clears",
         [&] {
             // Each call clears what it found, so the loop ends when nothing is left and the
             // search fails.
             while (!hlib_failed(
                 field->findNextDirty(found, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, true, 8))) {
             }
         }},
        {"clearing everything", [&] { (void)field->clearAllDirty(nullptr, 8); }},
        {"a drain",
         [&] {
             MMS::DirtyDrain drain;
             (void)field->drainDirty(&drain, nullptr, 8);
         }},
        {"an export that clears",
         [&] {
             (void)field->exportImage(image.data(), &written, static_cast<std::uint32_t>(image.size()), nullptr,
                                      ids, idx, 1, false, true, 0, 8, false, nullptr);
         }},
    };
    // Counted down before each write, so that no write repeats the stored value; an equal value
    // would mark nothing and answer 0. It stays far above the minimum of -1000.
    std::int32_t value = -10;
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
        // This second write meets flags that are still set, the case where marking can be skipped.
        // The write after the clearing must not be skipped in the same way.
        ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
        reader.clear();
        ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
        ASSERT_FALSE(dirty);
        ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
        EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
        EXPECT_TRUE(dirty);
        EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 1, false, 8));
        EXPECT_TRUE(dirty) << "the collection element above";
        EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 7));
        EXPECT_FALSE(dirty) << "the writer's own task";
    }
    // A ring of two: the write after an advance marks the next bitmap.
    ASSERT_EQ(0u, field->addTask(0, 9, 2, false));
    // Marks the first of the two bitmaps of task 9. Once both the write and the read side have
    // moved on, the task looks at the second one, which is still empty, while the first keeps its
    // mark. The next write must therefore not take the element as already marked.
    ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
    ASSERT_EQ(0u, field->advanceDirtyWrite(9));
    ASSERT_EQ(0u, field->advanceDirtyRead(9));
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 9));
    ASSERT_FALSE(dirty);
    ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
    EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 9));
    EXPECT_TRUE(dirty);
    // A task added later with nothing marked sees the next write, and so
    // does a task removed and added again.
    ASSERT_EQ(0u, field->addTask(0, 10, 1, false));
    ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
    EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 10));
    EXPECT_TRUE(dirty);
    ASSERT_EQ(0u, field->removeTask(8));
    ASSERT_EQ(0u, field->addTask(0, 8, 1, false));
    // Ensures that the flag found below comes from the next write and not from adding the task
    // again.
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    ASSERT_EQ(0x100u, field->setValue(i32(--value), nullptr, ids, idx, 2, 1, false, 0, 7, nullptr));
    EXPECT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
    EXPECT_TRUE(dirty);
}

// One pass over a task's flags tells what a walk over every changed element
// would: whether a parameter changed, and which node paths (any array
// element) had one below them; and it leaves nothing marked.
TEST_F(MmsValueTest, ADrainTellsWhatAnElementWalkWouldAndClearsEverything)
{
    ASSERT_EQ(0u, field->addTask(0, 9, 1, false));
    const std::uint32_t inCh[1] = {kInCh};
    const std::uint32_t fader[2] = {kInCh, 0};
    const std::uint32_t on[2] = {kInCh, 1};
    const std::uint32_t level[1] = {kLevel};
    const std::uint32_t pan[1] = {kPan};
    // The five paths and their depths go together by position, and results are kept in the same
    // order. InCh is included as a whole next to its two parameters, so one change below it has to
    // show in two places.
    const std::uint32_t* const paths[] = {inCh, fader, on, level, pan};
    const std::uint32_t depths[] = {1, 2, 2, 1, 1};
    constexpr std::uint32_t kPaths = 5;
    struct Write {
        const std::uint32_t* ids;
        std::uint32_t depth;
        std::uint32_t index0;
        std::uint32_t index1;
        std::int32_t value;
    };
    // The rounds build on each other: Level is left at 7 by the fifth one, which is what makes the
    // last write an unchanged one that marks nothing. The 20 for Pan is stored as 15, its grid
    // being 5, 15, 25, and still counts as a change from 5.
    const struct {
        const char* name;
        std::vector<Write> writes;
    } rounds[] = {
        {"nothing written", {}},
        {"one fader element", {{fader, 2, 3, 1, -5}}},
        {"a bit of another element", {{on, 2, 0, 0, 0}}},
        {"top-level values", {{level, 1, 0, 0, 42}, {pan, 1, 0, 0, 20}}},
        {"everything at once", {{fader, 2, 0, 0, -9}, {on, 2, 3, 0, 0}, {level, 1, 0, 0, 7}}},
        {"a value written as it was", {{level, 1, 0, 0, 7}}},
    };
    // Tasks 8 and 9 must start equal, since one is walked and the other drained and the two
    // results are compared.
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 8));
    ASSERT_EQ(0u, field->clearAllDirty(nullptr, 9));
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        for (const Write& w : round.writes) {
            const std::uint32_t idx[2] = {w.index0, w.index1};
            ASSERT_FALSE(hlib_failed(field->setValue(i32(w.value), nullptr, w.ids, idx, w.depth, 1, false, 0, 7,
                                                     nullptr)));
        }
        // Task 8 walks every changed element; task 9 drains.
        bool walked[kPaths] = {};
        // Kept apart from the paths, as a change to an element outside them would have to count
        // here as well.
        bool walkedAny = false;
        std::uint32_t found[5];
        std::uint32_t foundIdx[5];
        std::uint32_t count = 0;
        while (!hlib_failed(field->findNextDirty(found, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, true, 8)) &&
               count > 0) {
            walkedAny = true;
            for (std::uint32_t p = 0; p < kPaths; ++p) {
                // A path is hit when it is the beginning of the path found; array indices play no
                // part. Fader 1 of InCh 3 is found as ids 6, 0 and hits InCh and Fader, but not
                // On. The depth is compared first, so ids beyond count, left from an earlier call,
                // are not looked at.
                walked[p] = walked[p] ||
                            (depths[p] <= count && std::equal(paths[p], paths[p] + depths[p], found));
            }
        }
        bool hits[kPaths] = {};
        MMS::DirtyDrain drain;
        drain.paths = paths;
        drain.depths = depths;
        drain.pathCount = kPaths;
        // The drain writes into this array of the caller, one entry per path, so it needs room for
        // pathCount entries.
        drain.hits = hits;
        ASSERT_EQ(0u, field->drainDirty(&drain, nullptr, 9));
        EXPECT_EQ(walkedAny, drain.any);
        for (std::uint32_t p = 0; p < kPaths; ++p) {
            EXPECT_EQ(walked[p], hits[p]) << "path " << p;
        }
        EXPECT_EQ(0x80000007u, field->findNextDirty(found, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, false, 9))
            << "the drain leaves nothing marked";
    }
    // An empty drain (no paths) only tells and clears.
    const std::uint32_t idx[2] = {1, 0};
    ASSERT_EQ(0x100u, field->setValue(i32(-3), nullptr, fader, idx, 2, 1, false, 0, 7, nullptr));
    // Without paths only any is filled in, and the flags are cleared all the same: the second
    // drain finds nothing.
    MMS::DirtyDrain bare;
    ASSERT_EQ(0u, field->drainDirty(&bare, nullptr, 9));
    EXPECT_TRUE(bare.any);
    MMS::DirtyDrain again;
    ASSERT_EQ(0u, field->drainDirty(&again, nullptr, 9));
    EXPECT_FALSE(again.any);
    MMS::DirtyDrain broken;
    broken.pathCount = 1;
    EXPECT_TRUE(hlib_failed(field->drainDirty(&broken, nullptr, 9))) << "paths promised but not given";
}

// Whole numbers of every width and signedness, and bits sharing bytes, are
// stored as the adjustment answers for them, in their own bytes only: a
// write answers the adjustment's code (and "changed" when the stored value
// differs), reads back the adjusted value and leaves every other element as
// it was.
TEST(MmsWholeNumberWrites, StoreWhatTheAdjustmentAnswersInTheirOwnBytes)
{
    // Widths are mixed on purpose. Packed in order of definition, I8 takes byte 0, the three bits
    // share byte 1, I16 takes bytes 2 and 3, U8 byte 4, and I32 begins at byte 5. A write that is
    // one byte too wide, or that replaces a whole byte of bits, therefore hits a neighbour.
    const char* const xml =
        "<function name=\"Mixing\" stringsize=\"64\"><collections>"
        "<parameter name=\"I8\" type=\"int8_t\"/>"
        "<parameter name=\"B0\" type=\"bit\"/>"
        "<parameter name=\"B1\" type=\"bit\"><default>1</default></parameter>"
        "<parameter name=\"B2\" type=\"bit\"/>"
        "<parameter name=\"I16\" type=\"int16_t\"><minimum>-300</minimum><maximum>300</maximum><step>7</step>"
        "<nominal>0</nominal></parameter>"
        "<parameter name=\"U8\" type=\"uint8_t\"/>"
        "<parameter name=\"I32\" type=\"int32_t\"/>"
        "<parameter name=\"U16\" type=\"uint16_t\"><minimum>10</minimum><maximum>60000</maximum>"
        "<default>10</default></parameter>"
        "<parameter name=\"U32\" type=\"uint32_t\"/>"
        "<parameter name=\"B3\" type=\"bit\"><default>1</default></parameter>"
        "<collection name=\"Ch\" arraysize=\"3\">"
        "<parameter name=\"U16\" type=\"uint16_t\" arraysize=\"2\"/>"
        "<parameter name=\"On\" type=\"bit\"/>"
        "<parameter name=\"I8\" type=\"int8_t\"><minimum>-100</minimum><maximum>100</maximum></parameter>"
        "</collection>"
        "</collections></function>";
    HResult made = 1;
    const auto field = MmsTest::makeField(xml, nullptr, nullptr, "Mixing", &made);
    ASSERT_EQ(0u, made);
    struct Element {
        std::uint32_t ids[2];
        std::uint32_t indices[2];
        std::uint32_t count;
    };
    std::vector<Element> elements;
    // Lists every element once: ten top-level ones, then for each of the three Ch elements two of
    // U16, one On and one I8, 22 in all. Ch itself has id 10.
    for (std::uint32_t id = 0; id < 10; ++id) {
        elements.push_back({{id, 0}, {0, 0}, 1});
    }
    for (std::uint32_t ch = 0; ch < 3; ++ch) {
        elements.push_back({{10, 0}, {ch, 0}, 2});
        elements.push_back({{10, 0}, {ch, 1}, 2});
        elements.push_back({{10, 1}, {ch, 0}, 2});
        elements.push_back({{10, 2}, {ch, 0}, 2});
    }
    const auto read = [&field](const Element& e) {
        HVariant v;
        EXPECT_FALSE(hlib_failed(field->getValue(&v, nullptr, nullptr, e.ids, e.indices, e.count, false, 0)));
        return v;
    };
    // Lies on and around the limits of each width and of the range of I16. The values from
    // 0x80000000 up fit only an unsigned 32-bit number, so a conversion through a signed one would
    // show.
    const HVariant inputs[] = {i32(-70000), i32(-301), i32(-129), i32(-128), i32(-1), i32(0), i32(1), i32(2),
                               i32(13),     i32(127),  i32(128),  i32(255),  i32(256), i32(65535), i32(65536),
                               u32(0x7FFFFFFFu), u32(0x80000000u), u32(0xFFFFFFFFu), u32(300), u32(9)};
    // The plain adjustment runs first. With the refusing ones the same input is then either
    // refused or already stored, so writes that change nothing are covered too. For I16, 13 is
    // first stored as 7, from step 7 and base 0, and then refused as off the grid.
    const std::uint32_t adjusts[] = {0, MMS::ADJUST_REFUSE_ABOVE_MAX | MMS::ADJUST_REFUSE_BELOW_MIN,
                                     MMS::ADJUST_REFUSE_OFF_STEP};
    for (std::size_t target = 0; target < elements.size(); ++target) {
        const Element& e = elements[target];
        for (const HVariant& input : inputs) {
            for (const std::uint32_t adjust : adjusts) {
                SCOPED_TRACE(testing::Message() << "element " << target << ", input " << input.toInt() << " ("
                                                << (input.getType() == HVariant::Int32 ? "Int32" : "UInt32")
                                                << "), adjust " << adjust);
                // All elements are read before the write, the target too, to tell afterwards both
                // what was disturbed and whether the target changed.
                std::vector<HVariant> before;
                for (const Element& other : elements) {
                    before.push_back(read(other));
                }
                HVariant expected(input);
                // Adjusts the copy in place without storing it, so input stays as it was for the
                // write below. No indices are needed, as all elements of an array share the same
                // limits and step.
                const HResult adjusted = field->adjustValue(&expected, nullptr, e.ids, e.count, adjust);
                const HResult r = field->setValue(input, nullptr, e.ids, e.indices, e.count, 1, false, adjust, 0,
                                                  nullptr);
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    const HVariant now = read(elements[i]);
                    // After a refusal the target is compared as well, since it must then keep its
                    // old value like the others.
                    if (i != target || hlib_failed(adjusted)) {
                        EXPECT_EQ(before[i].getType(), now.getType()) << "element " << i;
                        EXPECT_EQ(before[i].toInt(), now.toInt()) << "element " << i;
                    }
                }
                if (hlib_failed(adjusted)) {
                    EXPECT_EQ(adjusted, r);
                    continue;
                }
                const HVariant now = read(e);
                EXPECT_EQ(expected.getType(), now.getType());
                EXPECT_EQ(expected.toInt(), now.toInt());
                // The write must answer the adjustment's code with 0x100 added only for a real
                // change. An I8 holding 127 that is given 128 is clamped to 127 again and answers
                // 0x200 alone.
                const bool changed = before[target].toInt() != now.toInt();
                EXPECT_EQ(adjusted | (changed ? 0x100u : 0u), r);
            }
        }
    }
}
