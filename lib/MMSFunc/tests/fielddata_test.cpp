/*
 * Exercises field snapshots, selection filters and the file blocks that carry both, against small
 * fields built from XML definitions. A snapshot is captured from a live field, edited, and applied
 * back, optionally through a filter whose marked elements stay as they are in the field. A filter
 * is a byte image addressed by the same paths and indices as the field, so several tests compare
 * filter images byte by byte. Addresses are bound to a field by path first and given their indices
 * afterwards. The later tests cover hash comparison, block validity, and a save and load of both
 * block kinds through a container.
 */
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldData.h"
#include "mmsf_Filter.h"
#include "mmsf_ImageAccess.h"
#include "mmsf_MMSAddress.h"

#include "mmsf_test_support.h"

#include "fcache_MBDF.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace {

using MmsfTest::getInt;
using MmsfTest::setInt;

// Gives each test a newly built "Mixing" field, so values set by one test cannot reach another.
class FieldDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes the test body be skipped, so the tests can use field without
        // checking it for null.
        HResult r = 0;
        field = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition(), &r);
        ASSERT_EQ(0u, r);
    }
    MMSFUNC::MMSAddress address(const char* path, std::vector<std::int32_t> indices)
    {
        MMSFUNC::MMSAddress a;
        // EXPECT is used because the function returns a value; an ASSERT expands to a bare return
        // and compiles in void functions alone.
        EXPECT_EQ(0u, a.setAddress(field.get(), nullptr, path));
        EXPECT_EQ(0u, a.setIndices(indices.data(), static_cast<std::uint32_t>(indices.size())));
        return a;
    }
    std::unique_ptr<MMS::Field> field;
};

TEST_F(FieldDataTest, WholeSnapshotRoundTripAndValueAccess)
{
    // One index per level of the path: channel 1 of InCh, then element 1 of Fader.
    const std::uint32_t idx[2] = {1, 1};
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "InCh/Fader", 250, idx, 2)));
    MMSFUNC::FieldData snapshot;
    ASSERT_EQ(0u, snapshot.captureWhole(field.get(), nullptr));
    ASSERT_TRUE(snapshot.hasData());

    // Starting at 1 makes the check for 0 below prove that getValue wrote the result.
    HResult r = 1;
    EXPECT_EQ(250, snapshot.getValue(nullptr, address("InCh/Fader", {1, 1}), &r).toInt());
    EXPECT_EQ(0u, r);
    ASSERT_EQ(0u, snapshot.setValue(address("InCh/Fader", {1, 1}), HVariant(std::int32_t(-20))));

    // The live value becomes 999, so reading -20 afterwards can come from the edited snapshot
    // alone, not from the captured 250 or from an apply that did nothing.
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "InCh/Fader", 999, idx, 2)));
    ASSERT_EQ(0u, snapshot.applyWhole(field.get(), nullptr, nullptr, 0, false, false, true));
    EXPECT_EQ(-20, getInt(field.get(), "InCh/Fader", idx, 2));

    // A copy is deep.
    MMSFUNC::FieldData copy(snapshot);
    ASSERT_EQ(0u, copy.setValue(address("InCh/Fader", {1, 1}), HVariant(std::int32_t(5))));
    EXPECT_EQ(-20, snapshot.getValue(nullptr, address("InCh/Fader", {1, 1}), nullptr).toInt());
}

TEST_F(FieldDataTest, RefusalsLeaveSnapshotAndFieldAlone)
{
    MMSFUNC::FieldData snapshot;
    ASSERT_EQ(0u, snapshot.captureWhole(field.get(), nullptr));
    // A byte copy of the image, because the snapshot itself is the object the next call might
    // change.
    const std::vector<std::uint8_t> before(snapshot.getData(), snapshot.getData() + snapshot.getSize());
    // Zero length keeps the image.
    const std::uint8_t byte = 1;
    EXPECT_EQ(0u, snapshot.setDataWhole(field.get(), nullptr, &byte, 0));
    EXPECT_EQ(before, std::vector<std::uint8_t>(snapshot.getData(), snapshot.getData() + snapshot.getSize()));
    // With a non-zero length the field is needed, and a null one is refused.
    EXPECT_EQ(0x80000000u, snapshot.setDataWhole(nullptr, nullptr, &byte, 1));
    // Depth 0 refused by the "At" forms.
    MMSFUNC::MMSAddress whole;
    EXPECT_EQ(0x80000000u, snapshot.captureAt(field.get(), nullptr, whole, true));
    EXPECT_EQ(0x80000000u, snapshot.applyAt(field.get(), nullptr, whole, nullptr, 0, false, false, true));
    EXPECT_TRUE(snapshot.hasData());
    // Outside the snapshot's subtree: failure and an empty value.
    HResult r = 0;
    // This snapshot is limited to the subtree InCh[2]. "Level" is a valid path of the field but
    // lies outside that subtree, so the read must fail. As r starts at 0, the error code checked
    // below has to come from getValue.
    MMSFUNC::FieldData level;
    ASSERT_EQ(0u, level.setDataAt(field.get(), nullptr, address("InCh", {2}), snapshot.getData(), snapshot.getSize()));
    HVariant v = level.getValue(nullptr, address("Level", {0}), &r);
    EXPECT_EQ(0x80000000u, r);
    EXPECT_FALSE(v.isValid());
    // A snapshot that was never filled has nothing to apply and reports failure instead of
    // succeeding silently.
    EXPECT_EQ(0x80000000u, MMSFUNC::FieldData().applyWhole(field.get(), nullptr, nullptr, 0, false, false, true));
}

// The memory's import takes a filter as a protection mask: marked elements
// keep their values (recall safe).
TEST_F(FieldDataTest, ApplyThroughFilterProtectsMarkedElements)
{
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}});
    MMS::Field* live = fields.field(0);
    MMSFUNC::AbstractFilter filter;
    // The last argument sets the starting state: false makes a filter with nothing marked, true
    // one with its elements marked. A second create on the same filter is refused.
    ASSERT_EQ(0u, filter.create(&fields, 0, false));
    EXPECT_EQ(0x80000000u, filter.create(&fields, 0, false));
    MMSFUNC::MMSAddress a;
    ASSERT_EQ(0u, a.setAddress(live, nullptr, "InCh/Fader"));
    const std::int32_t sel[2] = {-1, 1};  // element 1 of every channel
    ASSERT_EQ(0u, a.setIndices(sel, 2));
    ASSERT_EQ(0u, filter.select(a));
    EXPECT_TRUE(filter.hasSelection());

    MMSFUNC::FieldData snapshot;
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t idx[2] = {ch, k};
            ASSERT_FALSE(hlib_failed(setInt(live, "InCh/Fader", 100, idx, 2)));
        }
    }
    ASSERT_EQ(0u, snapshot.captureWhole(live, nullptr));
    // The snapshot now holds 100 for the eight faders. Zeroing the live ones lets the final loop
    // tell written elements (100) from protected ones (0).
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t idx[2] = {ch, k};
            ASSERT_FALSE(hlib_failed(setInt(live, "InCh/Fader", 0, idx, 2)));
        }
    }
    ASSERT_EQ(0u, snapshot.applyWhole(live, nullptr, &filter, 0, false, false, true));
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::uint32_t idx[2] = {ch, k};
            // For channel 2, element 0 is unmarked and takes 100 from the snapshot, while element
            // 1 is marked and keeps the live 0.
            EXPECT_EQ(k == 1 ? 0 : 100, getInt(live, "InCh/Fader", idx, 2)) << ch << "," << k;
        }
    }
}

// Marks the address whose levels are at (MMSAddress::kAllElements for every
// element) once whole and once element by element (counts: elements per
// level), selecting or deselecting, and expects the same bytes, changed.
void fdtExpectEveryEqualsEach(const MMSFUNC::FieldCollection& fields, MMS::Field* live, const char* path,
                              const std::vector<std::int32_t>& at, const std::vector<std::int32_t>& counts)
{
    const auto depth = static_cast<std::uint32_t>(at.size());
    // Both directions are tried. An ASSERT that fails in this helper leaves the helper only, so
    // the caller still goes on to its next case.
    for (const bool set : {true, false}) {
        SCOPED_TRACE(std::string(path) + (set ? " select" : " deselect"));
        MMSFUNC::MMSAddress all;
        ASSERT_EQ(0u, all.setAddress(live, nullptr, path));
        ASSERT_EQ(0u, all.setIndices(at.data(), depth));
        MMSFUNC::AbstractFilter whole;
        MMSFUNC::AbstractFilter single;
        // Selecting starts from a cleared filter and deselecting from a marked one; otherwise the
        // operation would have nothing to change.
        ASSERT_EQ(0u, whole.create(&fields, 0, !set));
        ASSERT_EQ(0u, single.create(&fields, 0, !set));
        ASSERT_EQ(0u, set ? whole.select(all) : whole.deselect(all));
        // The first single element: fixed levels keep their index and stepped levels start at 0.
        std::vector<std::int32_t> one(at);
        for (std::uint32_t k = 0; k < depth; ++k) {
            if (at[k] == MMSFUNC::MMSAddress::kAllElements) {
                one[k] = 0;
            }
        }
        // Counts through the elements like an odometer, last level fastest. With at = {all, 1,
        // all} and counts = {3, 2, 3} the indices run {0,1,0}, {0,1,1}, {0,1,2}, {1,1,0} and so on
        // to {2,1,2}, nine elements. When the stepped levels have all wrapped, more stays false
        // and the loop ends.
        for (bool more = true; more;) {
            MMSFUNC::MMSAddress element;
            ASSERT_EQ(0u, element.setAddress(live, nullptr, path));
            ASSERT_EQ(0u, element.setIndices(one.data(), depth));
            ASSERT_EQ(0u, set ? single.select(element) : single.deselect(element));
            more = false;
            // Testing before decrementing visits depth - 1 down to 0 without an unsigned index
            // wrapping inside the body.
            for (std::uint32_t k = depth; k-- > 0;) {
                // A fixed level does not move; the carry passes on to the level above it.
                if (at[k] != MMSFUNC::MMSAddress::kAllElements) {
                    continue;
                }
                if (++one[k] < counts[k]) {
                    more = true;
                    break;
                }
                // This level has run out, so it restarts at 0 and the next outer level is stepped.
                one[k] = 0;
            }
        }
        // Equal sizes must be established first, since the comparison reads whole.getSize() bytes
        // from both images.
        ASSERT_EQ(whole.getSize(), single.getSize());
        EXPECT_EQ(0, std::memcmp(whole.getData(), single.getData(), whole.getSize()));
        // ...and marks something: the filter is not what it was made.
        MMSFUNC::AbstractFilter untouched;
        ASSERT_EQ(0u, untouched.create(&fields, 0, !set));
        // Without this check, two filters that had both ignored the calls would compare equal and
        // pass.
        EXPECT_NE(0, std::memcmp(whole.getData(), untouched.getData(), whole.getSize()));
    }
}

// An address of every element marks exactly what marking its elements one
// by one marks, whether its last level holds collections (written as one
// run) or parameters (bits and wider values).
TEST_F(FieldDataTest, MarkingEveryElementEqualsMarkingEachElement)
{
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}});
    // A path's depth includes the parameter's own level, so the non-array Label still has a second
    // level, with a count of 1. The counts must agree with the definition, because the helper
    // steps by them; a count that is too small would leave elements unmarked in the one-by-one
    // filter.
    const struct {
        const char* path;
        std::vector<std::int32_t> counts;  // elements per level
    } cases[] = {{"InCh", {4}}, {"InCh/Label", {4, 1}}, {"InCh/Fader", {4, 2}}, {"Level", {3}}, {"Flags", {3}}};
    for (const auto& c : cases) {
        const std::vector<std::int32_t> every(c.counts.size(), MMSFUNC::MMSAddress::kAllElements);
        fdtExpectEveryEqualsEach(fields, fields.field(0), c.path, every, c.counts);
    }
}

// Arrays nested in collection arrays, each level taking every element or
// one: the elements of the last level (collections, values or bits) stepped
// through the levels above, whichever of them step, mark what marking each
// element marks.
TEST_F(FieldDataTest, NestedRunsOfEveryElementEqualMarkingEachElement)
{
    // Builds a definition mixing bits with one-byte and two-byte values at several depths. Gain
    // lies outside the addressed paths, so a run reaching too far could show up there as a
    // difference.
    const auto nested = [](const char* name) {
        return std::string("<function name=\"") + name +
               "\" collections=\"8\" parameters=\"16\" stringsize=\"64\"><collections>"
               "<parameter name=\"Gain\" type=\"uint8_t\"><default>7</default></parameter>"
               "<collection name=\"Bus\" arraysize=\"3\">"
               "<parameter name=\"Mute\" type=\"bit\"><default>0</default></parameter>"
               "<collection name=\"Send\" arraysize=\"2\">"
               "<parameter name=\"Level\" type=\"int16_t\" arraysize=\"2\"><default>-30</default></parameter>"
               "<parameter name=\"On\" type=\"bit\" arraysize=\"3\"><default>1</default></parameter>"
               "<collection name=\"Tap\" arraysize=\"3\">"
               "<parameter name=\"Point\" type=\"uint8_t\"><default>1</default></parameter>"
               "</collection>"
               "</collection>"
               "</collection>"
               "</collections></function>";
    };
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}}, nested);
    constexpr std::int32_t all = MMSFUNC::MMSAddress::kAllElements;
    // In these cases the last level takes every element, while the levels above are fixed or
    // stepped in different places. {"Bus/Send/Level", {all, 0, all}} marks 3 x 2 = 6 values and
    // has to skip Send[1] in each Bus. The count given for a fixed level is not used.
    const struct {
        const char* path;
        std::vector<std::int32_t> at;
        std::vector<std::int32_t> counts;
    } cases[] = {
        {"Bus/Send", {all, all}, {3, 2}},          {"Bus/Send", {1, all}, {3, 2}},
        {"Bus/Send/Tap", {all, all, all}, {3, 2, 3}}, {"Bus/Send/Tap", {all, 1, all}, {3, 2, 3}},
        {"Bus/Send/Tap", {2, all, all}, {3, 2, 3}},   {"Bus/Send/Tap", {0, 1, all}, {3, 2, 3}},
        {"Bus/Send/Level", {all, all, all}, {3, 2, 2}}, {"Bus/Send/Level", {all, 0, all}, {3, 2, 2}},
        {"Bus/Send/On", {all, all, all}, {3, 2, 3}},    {"Bus/Send/On", {2, all, all}, {3, 2, 3}},
        {"Bus/Mute", {all, all}, {3, 1}},
    };
    for (const auto& c : cases) {
        fdtExpectEveryEqualsEach(fields, fields.field(0), c.path, c.at, c.counts);
    }
}

// A fill of every element refuses what it cannot place unwritten, so the
// caller marks one by one, and writes its elements and nothing else.
TEST_F(FieldDataTest, AFillOfEveryElementWritesOnlyItsElements)
{
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}});
    MMSFUNC::AbstractFilter filter;
    ASSERT_EQ(0u, filter.create(&fields, 0, false));
    // The fills below work on a plain copy of the filter's bytes, so the filter itself stays
    // cleared.
    std::vector<std::uint8_t> image(filter.getData(), filter.getData() + filter.getSize());
    const auto len = static_cast<std::uint32_t>(image.size());
    const std::vector<std::uint8_t> cleared = image;
    const std::vector<std::uint32_t> inCh = MmsfTest::resolveIds(fields.field(0), "InCh");
    // The index arrays hold the first and the last element per level, the last one included: 0 and
    // 1 mean elements 0 and 1. The index 4 is therefore one past InCh's last element, 3.
    const std::uint32_t zero[1] = {0};
    const std::int32_t none[1] = {-1};
    const std::int32_t two[1] = {1};
    const std::int32_t pastTheEnd[1] = {4};  // InCh holds four
    // A last index below the first and, in the next call, a depth of 0 are both refused with the
    // same code.
    EXPECT_EQ(0x80000002u, MMS::imageFillEveryAtHandle(image.data(), len, inCh.data(), zero, none, 1, true, nullptr));
    EXPECT_EQ(0x80000002u, MMS::imageFillEveryAtHandle(image.data(), len, inCh.data(), zero, two, 0, true, nullptr));
    EXPECT_TRUE(hlib_failed(
        MMS::imageFillEveryAtHandle(image.data(), len, inCh.data(), zero, pastTheEnd, 1, true, nullptr)));
    // One comparison after the three refusals is enough, as a byte written by one of them would
    // still show here.
    EXPECT_EQ(cleared, image);
    ASSERT_EQ(0u, MMS::imageFillEveryAtHandle(image.data(), len, inCh.data(), zero, two, 1, true, nullptr));
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        // Marks channel ch alone in a cleared image, which shows the bytes that belong to it.
        std::vector<std::uint8_t> one = cleared;
        const std::uint32_t at[1] = {ch};
        ASSERT_EQ(0u, MMS::imageSetAtHandle(one.data(), len, inCh.data(), at, 1, nullptr));
        // Elements 0 and 1 are set, 2 and 3 untouched.
        bool covered = true;
        for (std::uint32_t i = 0; i < len; ++i) {
            // Looks just at bytes that the single mark changes. Channels 0 and 1 must agree with
            // the filled image, and 2 and 3 must differ. If a single mark changed no byte, covered
            // would stay true and the check would fail for channels 2 and 3.
            if (one[i] != cleared[i] && image[i] != one[i]) {
                covered = false;
            }
        }
        EXPECT_EQ(ch < 2, covered) << ch;
    }
}

TEST_F(FieldDataTest, DeselectAfterSelectAllKeepsSelectionAndNullFilterStaysEmpty)
{
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}});
    MMSFUNC::AbstractFilter filter;
    ASSERT_EQ(0u, filter.create(&fields, 0, false));
    ASSERT_EQ(0u, filter.selectAll());
    MMSFUNC::MMSAddress a;
    ASSERT_EQ(0u, a.setAddress(fields.field(0), nullptr, "Level"));
    // Level 0 of the address, element 2.
    ASSERT_EQ(0u, a.setIndex(0, 2));
    ASSERT_EQ(0u, filter.deselect(a));
    EXPECT_TRUE(filter.hasSelection());
    std::vector<std::uint8_t> bitmap(filter.getData(), filter.getData() + filter.getSize());
    for (std::uint32_t i = 0; i < 3; ++i) {
        HVariant v;
        // Level sits directly under the root, so a single id reaches it.
        const std::uint32_t ids[1] = {a.getIds()[0]};
        const std::uint32_t at[1] = {i};
        ASSERT_EQ(0u, MMS::imageGetValue(&v, bitmap.data(), static_cast<std::uint32_t>(bitmap.size()), nullptr, ids,
                                         at, 1));
        // A marked value has its bits set and reads back as -1; the deselected element 2 reads 0.
        EXPECT_EQ(i == 2 ? 0 : -1, v.toInt()) << i;
    }
    MMSFUNC::MMSAddress none;
    // An address that was never bound to a field cannot be marked.
    EXPECT_EQ(0x80000000u, filter.select(none));

    // Selecting on the null filter reports success but has no effect, so callers need no special
    // case, though they must accept a null data pointer.
    MMSFUNC::NullFilter& null = MMSFUNC::NullFilter::instance();
    EXPECT_EQ(0u, null.selectAll());
    EXPECT_FALSE(null.hasSelection());
    EXPECT_EQ(nullptr, null.getData());

    // Before initialize, an isolate hands out the default filter and refuses a reset. Once
    // initialized but inactive, it hands out the shared null filter instead. The returned pointer
    // is non-null in both states.
    MMSFUNC::Isolate isolate;
    EXPECT_EQ(&MMSFUNC::defaultIsolateFilter(), isolate.getFilter(0));
    EXPECT_EQ(nullptr, isolate.getFilter(0)->getData());
    EXPECT_EQ(0x80000000u, isolate.reset(0));
    ASSERT_EQ(0u, isolate.initialize(0, &fields, 0, nullptr));
    EXPECT_FALSE(isolate.isActive());
    EXPECT_EQ(&MMSFUNC::NullFilter::instance(), isolate.getFilter(0));
}

TEST(DataHashTest, MatchingRules)
{
    const std::uint8_t a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Differs from a in the first byte alone, while shortA is a prefix of a, so a difference in
    // content and one in length are tested apart.
    const std::uint8_t b[16] = {2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::uint8_t zero[16] = {};
    MMSFUNC::DataHash unset;
    MMSFUNC::DataHash ha;
    MMSFUNC::DataHash hb;
    MMSFUNC::DataHash shortA;
    MMSFUNC::DataHash zeros;
    ASSERT_EQ(0u, ha.set(a, 16));
    ASSERT_EQ(0u, hb.set(b, 16));
    ASSERT_EQ(0u, shortA.set(a, 8));
    ASSERT_EQ(0u, zeros.set(zero, 16));
    EXPECT_TRUE(unset.matches(ha));
    EXPECT_TRUE(ha.matches(zeros));
    EXPECT_FALSE(ha.matches(hb));
    EXPECT_FALSE(ha.matches(shortA));
    EXPECT_TRUE(ha.matches(ha));
    // A hash longer than 16 bytes or a null source is refused.
    EXPECT_EQ(0x80000000u, ha.set(a, 17));
    EXPECT_EQ(0x80000000u, ha.set(nullptr, 4));
    EXPECT_FALSE(ha.matches(hb));  // old value kept

    const int payload = 5;
    // The container gives back the caller's own pointer, not a copy, so the payload must outlive
    // it. An id other than the one it was made with yields null and size 0.
    MMSFUNC::DataContainer container(18, &payload, 4);
    EXPECT_EQ(&payload, container.getData(18));
    EXPECT_EQ(4, container.getSize(18));
    EXPECT_EQ(nullptr, container.getData(3));
    EXPECT_EQ(0, container.getSize(3));
}

TEST(FieldBlockTest, ValidityAndSubNameCut)
{
    MMSFUNC::MBDFMMSFieldBlock block;
    const std::uint8_t body[4] = {1, 2, 3, 4};
    ASSERT_EQ(0u, block.initFromData("ABCDEFGHIJKLMNOP", body, 4));
    EXPECT_TRUE(block.isValid());
    EXPECT_EQ("#MMS FIELD", block.getKind());
    // The sub name starts at byte 12 of the raw header, and a 16-character name is cut to its
    // first 12 characters.
    EXPECT_EQ(0, std::memcmp(block.getRawHeader() + 12, "ABCDEFGHIJKL", 12));

    MMSFUNC::FieldData empty;
    // Success from an init call does not imply a valid block; isValid has to be asked separately.
    ASSERT_EQ(0u, block.initFromSnapshot("Mixing", empty));
    EXPECT_FALSE(block.isValid());  // body size 0

    // "#MMS FIELD" followed by more characters in the kind area is not valid.
    std::uint8_t raw[40] = {};
    std::memcpy(raw, "#MMS FIELDX", 11);
    raw[31] = 4;  // body size 4, big-endian
    std::memcpy(raw + 36, body, 4);
    MMSFUNC::MBDFMMSFieldBlock parsed;
    std::size_t used = 0;
    // Parsing accepts the bytes either way; the wrong kind shows up in isValid alone.
    ASSERT_EQ(0u, parsed.readFromBuffer(raw, sizeof(raw), &used));
    EXPECT_FALSE(parsed.isValid());
    // "#MMS FIELD" is ten characters long, so clearing index 10 removes the X and ends the kind
    // there.
    raw[10] = 0;
    ASSERT_EQ(0u, parsed.readFromBuffer(raw, sizeof(raw), &used));
    EXPECT_TRUE(parsed.isValid());

    auto field = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition());
    EXPECT_EQ(0u, block.initFromField("Mixing", field.get(), nullptr));
    EXPECT_TRUE(block.isValid());
    // The failed call still stores the sub name but drops the earlier body, so a block that was
    // valid before does not keep stale data.
    EXPECT_EQ(0x80000001u, block.initFromField("Mixing", nullptr, nullptr));
    EXPECT_EQ("Mixing", block.getSubName());
    EXPECT_FALSE(block.isValid());

    MMSFUNC::MBDFMMSFilterBlock filterBlock;
    // The null filter has no data, so no block can be made from it.
    EXPECT_EQ(0x80000001u, filterBlock.initFromFilter("Mixing", MMSFUNC::NullFilter::instance()));
    EXPECT_FALSE(filterBlock.isValid());
}

TEST(FieldBlockTest, RegisteredKindsRoundTripThroughAContainer)
{
    ASSERT_EQ(0u, MMSFUNC::registerFieldBlockFactory());
    ASSERT_EQ(0u, MMSFUNC::registerFilterBlockFactory());
    // Registering the same kind again succeeds, so callers need not track whether it was done.
    ASSERT_EQ(0u, MMSFUNC::registerFieldBlockFactory());
    MmsfTest::TestCollection fields({{0, "Mixing", "Mixing", 1, 1}});
    MMSFUNC::AbstractFilter filter;
    ASSERT_EQ(0u, filter.create(&fields, 0, true));

    QTemporaryDir dir;
    const std::string path = dir.filePath("scene.qzs").toStdString();
    {
        // The inner scope destroys the written container, so the load below depends on the file
        // alone.
        FILECACHE::MBDF container;
        const std::uint8_t id[16] = {1};
        ASSERT_EQ(0u, container.create("Scene", "QZ", 0, id, 16));
        MMSFUNC::MBDFMMSFieldBlock block;
        ASSERT_EQ(0u, block.initFromField("Mixing", fields.field(0), nullptr));
        // Both blocks are added at npos, and the loaded container must give them back in that
        // order, field first.
        ASSERT_EQ(0u, container.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block));
        MMSFUNC::MBDFMMSFilterBlock fblock;
        ASSERT_EQ(0u, fblock.initFromFilter("Mixing", filter));
        ASSERT_EQ(0u, container.addBlock<MMSFUNC::MBDFMMSFilterBlock>(FILECACHE::MBDF::npos, fblock));
        ASSERT_EQ(0u, container.save(path.c_str(), nullptr, nullptr));
    }
    FILECACHE::MBDF loaded;
    ASSERT_EQ(0u, loaded.load(path.c_str(), true, nullptr, nullptr));
    ASSERT_TRUE(loaded.isValid());
    ASSERT_EQ(2u, loaded.getBlockCount());
    auto it = loaded.begin();
    // The cast gives null if the loaded block is not an object of the field block's class, so this
    // checks the type as well as the presence.
    EXPECT_NE(nullptr, dynamic_cast<MMSFUNC::MBDFMMSFieldBlock*>(loaded.getBlock(it)));
    ++it;
    auto* f = dynamic_cast<MMSFUNC::MBDFMMSFilterBlock*>(loaded.getBlock(it));
    ASSERT_NE(nullptr, f);
    // Checked before the comparison so that memcmp does not read past a shorter body.
    ASSERT_EQ(filter.getSize(), f->getBodySize(false));
    EXPECT_EQ(0, std::memcmp(filter.getData(), f->getBody(), filter.getSize()));
}

}  // namespace
