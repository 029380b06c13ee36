/*
 * Builds small parameter trees through MMS::Base and checks how their nodes are numbered, packed,
 * limited and named. Each test stops the object, defines a root and adds nodes below it. Where
 * layout, lookups or values matter it then starts the object, after which adding a node is
 * refused. One helper shortens the adding of parameters, the other reads the packed bytes back
 * through an exported image. The codes are compared exactly, so a refusal for another reason fails
 * a test as well.
 */
#include "mms_Base.h"
#include "mms_image.h"
#include "mms_path.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using MmsTest::u32;

// Adds to root "R" without a minimum or maximum; a test that needs either calls addParameter
// itself. The pair ids and count names the parent collection, null and 0 meaning the top level.
HResult addParam(MMS::IField& f, const std::uint32_t* ids, std::uint32_t count, const char* name,
                 std::uint32_t array, std::uint32_t type, const HVariant* def = nullptr, std::uint32_t* id = nullptr)
{
    std::uint32_t out = 0;
    const HResult r = f.addParameter(&out, "R", ids, count, name, array, type, nullptr, nullptr, def, nullptr, nullptr,
                                     nullptr, 0, 1, 0);
    // The id is handed out whatever the call answered, so a caller has to check the code before
    // using it.
    if (id != nullptr) {
        *id = out;
    }
    return r;
}

// Returns the packed values alone: the image starts with a header and tags, and the header's
// tagSize tells how many bytes to skip after the fixed part. Index 0 of the result is thus the
// first data byte of the root.
std::vector<std::uint8_t> rootData(MMS::IField& f)
{
    std::uint32_t size = 0;
    // EXPECT is used here because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(0u, f.getImageSize(&size, "R", nullptr, 0, true));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    EXPECT_EQ(0u, f.exportImage(image.data(), &written, size, "R", nullptr, nullptr, 0, true, false, 0, 0, false,
                                nullptr));
    const auto* h = reinterpret_cast<const MMS::ImageHeader*>(image.data());
    return std::vector<std::uint8_t>(image.begin() + MMS::IMAGE_HEADER_SIZE + h->tagSize, image.end());
}

// The ids follow the order of definition, A = 0 to W = 4. A fills byte 0. The ten bits of B1, B2
// and B3 run on without gaps: B1 takes bits 0 to 2 of byte 1, B2 bits 3 to 5, and B3 bits 6 and 7
// and then bits 0 and 1 of byte 2. The rest of byte 2 stays unused, as W begins on a fresh byte.
TEST(MmsTree, BitsPackLeastSignificantFirstAndCloseBeforeBytes)
{
    MMS::Base f(nullptr);
    ASSERT_EQ(0u, f.stop());
    ASSERT_EQ(0u, f.defineRoot("R", "Top", 0, 0, 0));
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "A", 1, MMS::TYPE_UINT8));
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "B1", 3, MMS::TYPE_BIT));
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "B2", 3, MMS::TYPE_BIT));
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "B3", 4, MMS::TYPE_BIT));
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "W", 1, MMS::TYPE_UINT16));
    // The code reports the missing defaults, yet the root is usable afterwards: sizes, writes and
    // the export below all work.
    ASSERT_EQ(0x80000005u, f.start(true));  // no defaults given
    std::uint32_t size = 0;
    ASSERT_EQ(0u, f.getDataSize(&size, "R"));
    EXPECT_EQ(5u, size);  // uint8, two bytes of bits, uint16 at byte 3
    const std::uint32_t idx[1] = {0};
    // The last element of B3 is bit 1 of byte 2; the first of B2 is bit 3 of byte 1.
    std::uint32_t id = 3;
    std::uint32_t last[1] = {3};
    ASSERT_EQ(0x100u, f.setValue(u32(1), "R", &id, last, 1, 0, false, 0, 0, nullptr));
    id = 2;
    ASSERT_EQ(0x100u, f.setValue(u32(1), "R", &id, idx, 1, 0, false, 0, 0, nullptr));
    id = 4;
    ASSERT_EQ(0x100u, f.setValue(u32(0xBEEF), "R", &id, idx, 1, 0, false, 0, 0, nullptr));
    const std::vector<std::uint8_t> data = rootData(f);
    ASSERT_EQ(5u, data.size());
    EXPECT_EQ(0x08, data[1]);
    EXPECT_EQ(0x02, data[2]);
    std::uint16_t w = 0;
    // W begins at the odd byte 3, so it is copied out; reading it through a 16-bit pointer could
    // be a misaligned access.
    std::memcpy(&w, &data[3], 2);
    EXPECT_EQ(0xBEEF, w);
}

TEST(MmsTree, ArrayCollectionElementSize)
{
    MMS::Base f(nullptr);
    ASSERT_EQ(0u, f.stop());
    ASSERT_EQ(0u, f.defineRoot("R", "Top", 0, 0, 64));
    std::uint32_t coll = 0;
    ASSERT_EQ(0u, f.addCollection(&coll, "R", nullptr, 0, "Ch", 4));
    const std::uint32_t path[1] = {coll};
    ASSERT_EQ(0u, addParam(f, path, 1, "Level", 1, MMS::TYPE_UINT8));
    HVariant max16(std::uint32_t(16));
    std::uint32_t id = 0;
    ASSERT_EQ(0u, f.addParameter(&id, "R", path, 1, "Name", 1, MMS::TYPE_STRING, nullptr, &max16, nullptr, nullptr,
                                 nullptr, nullptr, 0, 1, 0));
    ASSERT_EQ(0u, f.finishDefinition(false));
    ASSERT_EQ(0u, f.start(false));
    std::uint32_t element = 0;
    ASSERT_EQ(0u, f.getElementSize(&element, "R", path, 1));
    // Level takes 1 byte and Name 16, its maximum, with no extra byte for a terminator. Four such
    // elements follow one another without padding: 4 * 17 = 68.
    EXPECT_EQ(17u, element);
    std::uint32_t size = 0;
    ASSERT_EQ(0u, f.getDataSize(&size, "R"));
    EXPECT_EQ(68u, size);
}

TEST(MmsTree, IdsNamesAndAttributeRules)
{
    MMS::Base f(nullptr);
    ASSERT_EQ(0u, f.stop());
    ASSERT_EQ(0u, f.defineRoot("R", "Top", 0, 0, 0));
    std::uint32_t coll = 0;
    ASSERT_EQ(0u, f.addCollection(&coll, "R", nullptr, 0, "Sub", 1));
    EXPECT_EQ(0u, coll);
    std::uint32_t pid = 0;
    HVariant big(std::int32_t(200));
    // P gets id 0 although Sub was given 0 before it. An id handed out for a collection therefore
    // holds only until another parameter joins the same parent.
    ASSERT_EQ(0u, addParam(f, nullptr, 0, "P", 1, MMS::TYPE_INT8, &big, &pid));
    EXPECT_EQ(0u, pid);
    // Parameters and collections share one set of names below a parent. Neither this refusal nor
    // the next uses up an id, which is why Q becomes 1 and Sub ends at 2.
    EXPECT_EQ(0x80000009u, addParam(f, nullptr, 0, "Sub", 1, MMS::TYPE_INT8));
    EXPECT_EQ(0x80000002u, addParam(f, nullptr, 0, "Bad", 1, 0x103));
    HVariant mn(std::int32_t(10));
    HVariant mx(std::int32_t(5));
    std::uint32_t id = 0;
    // The maximum of 5 lies below the minimum of 10. Defining it is accepted; the start reports
    // the problem, keeps the minimum and drops the maximum.
    ASSERT_EQ(0u, f.addParameter(&id, "R", nullptr, 0, "Q", 1, MMS::TYPE_INT16, &mn, &mx, nullptr, nullptr, nullptr,
                                 nullptr, 0, 0, 0));
    ASSERT_EQ(0x80000005u, f.start(true));
    // Parameters come first: the sub-collection moved from id 0 to id 2.
    const std::uint32_t subPath[1] = {2};
    // Starts at 9 so that the expected 0 can only come from the call.
    std::uint32_t kind = 9;
    ASSERT_EQ(0u, f.getNodeKind(&kind, "R", subPath, 1));
    EXPECT_EQ(0u, kind);
    HVariant v;
    const std::uint32_t p[1] = {0};
    EXPECT_EQ(0x80000005u, f.getDefault(&v, "R", p, 1));  // 200 does not fit int8
    const std::uint32_t q[1] = {1};
    ASSERT_EQ(0u, f.getMinimum(&v, "R", q, 1));
    EXPECT_EQ(10, v.toInt());
    EXPECT_EQ(0x80000005u, f.getMaximum(&v, "R", q, 1));  // below the minimum: left unset
    std::uint32_t scaling = 0;
    ASSERT_EQ(0u, f.getScaling(&scaling, "R", q, 1));
    EXPECT_EQ(1u, scaling);
    std::uint32_t ids[5];
    std::uint32_t count = 0;
    // A leading slash means the first name must be that of the root, which adds no id to the
    // result; doubled slashes count as one. Without a leading slash the path starts below the
    // root, as "Q" does further down. The last argument is the text's length.
    ASSERT_EQ(0u, f.resolvePath(ids, &count, 5, "R", "/Top//Sub", 9));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(2u, ids[0]);
    EXPECT_EQ(0x80000006u, f.resolvePath(ids, &count, 5, "R", "/Other/Sub", 10));
    ASSERT_EQ(0u, f.resolvePath(ids, &count, 5, "R", "Q", 1));
    EXPECT_EQ(1u, ids[0]);
    char text[64];
    ASSERT_EQ(0u, f.buildPathText(text, sizeof(text), "R", subPath, 1, true));
    EXPECT_STREQ("/Top/Sub", text);
    EXPECT_EQ(0x80000004u, f.addCollection(&coll, "R", nullptr, 0, "Late", 1));
}

TEST(MmsTree, PoolLimitsAndHeapNodes)
{
    MMS::Base f(nullptr);
    ASSERT_EQ(0u, f.stop());
    // Room for three collections, the root's own included, and ten parameters. The two limits are
    // counted apart, so ten parameters still fit once the collections are used up.
    ASSERT_EQ(0u, f.defineRoot("R", "Top", 3, 10, 0));
    std::uint32_t id = 0;
    EXPECT_EQ(0u, f.addCollection(&id, "R", nullptr, 0, "C1", 1));
    EXPECT_EQ(0u, f.addCollection(&id, "R", nullptr, 0, "C2", 1));
    EXPECT_EQ(0x80000003u, f.addCollection(&id, "R", nullptr, 0, "C3", 1));  // the root took the first place
    for (int i = 0; i < 10; ++i) {
        const std::string name = "P" + std::to_string(i);
        EXPECT_EQ(0u, addParam(f, nullptr, 0, name.c_str(), 1, MMS::TYPE_UINT8));
    }
    EXPECT_EQ(0x80000003u, addParam(f, nullptr, 0, "P10", 1, MMS::TYPE_UINT8));
    // A zero means no places at all as soon as the other limit is set; only with both at zero, as
    // for the heap object below, are nodes added without such a limit.
    EXPECT_EQ(0x80000003u, f.defineRoot("Z", "Top", 0, 1, 0));  // no place for the root collection

    MMS::Base heap(nullptr);
    ASSERT_EQ(0u, heap.stop());
    ASSERT_EQ(0u, heap.defineRoot("R", "Top", 0, 0, 0));
    for (int i = 0; i < 50; ++i) {
        const std::string name = "C" + std::to_string(i);
        EXPECT_EQ(0u, heap.addCollection(&id, "R", nullptr, 0, name.c_str(), 2));
    }
    EXPECT_EQ(0u, heap.start(true));
}

TEST(MmsTree, FiveLevelsAtMost)
{
    MMS::Base f(nullptr);
    ASSERT_EQ(0u, f.stop());
    ASSERT_EQ(0u, f.defineRoot("R", "Top", 0, 0, 0));
    std::uint32_t path[5] = {};
    for (std::uint32_t level = 0; level < 4; ++level) {
        // The call reads the first level entries of path and writes the new id into the entry
        // after them, so each round extends the path by one. The name "C" may repeat because each
        // has another parent.
        ASSERT_EQ(0u, f.addCollection(&path[level], "R", path, level, "C", 1));
    }
    // Four collections plus the leaf make five levels, the deepest path allowed. A fifth
    // collection is still accepted, but whatever is put below it would be on level six.
    EXPECT_EQ(0u, addParam(f, path, 4, "Leaf", 1, MMS::TYPE_UINT8));
    ASSERT_EQ(0u, f.addCollection(&path[4], "R", path, 4, "C", 1));
    EXPECT_EQ(0x80000008u, addParam(f, path, 5, "TooDeep", 1, MMS::TYPE_UINT8));
}

}  // namespace

// A name already taken below the same collection is refused whether the
// collection holds a few children (compared one by one) or many (kept in an
// index while the root is defined), for parameters and sub-collections alike;
// a refused name adds nothing, and the same name below another collection is
// free.
TEST(MmsTree, DuplicateNamesRefusedInSmallAndLargeCollections)
{
    for (const std::uint32_t children : {3u, 15u, 16u, 40u}) {
        SCOPED_TRACE(children);
        MMS::Base f(nullptr);
        ASSERT_EQ(0u, f.stop());
        ASSERT_EQ(0u, f.defineRoot("R", "Top", 0, 0, 0));
        std::uint32_t coll = 0;
        ASSERT_EQ(0u, f.addCollection(&coll, "R", nullptr, 0, "Sub", 2));
        const std::uint32_t path[1] = {coll};
        for (std::uint32_t i = 0; i < children; ++i) {
            ASSERT_EQ(0u, addParam(f, path, 1, ("P" + std::to_string(i)).c_str(), 1, MMS::TYPE_INT8));
        }
        std::uint32_t inner = 0;
        ASSERT_EQ(0u, f.addCollection(&inner, "R", path, 1, "Inner", 1));
        EXPECT_EQ(0x80000009u, addParam(f, path, 1, "P0", 1, MMS::TYPE_INT8));
        // The first and the last name are both tried, so a lookup that misses either end of the
        // children is noticed.
        EXPECT_EQ(0x80000009u, addParam(f, path, 1, ("P" + std::to_string(children - 1)).c_str(), 1, MMS::TYPE_INT8));
        EXPECT_EQ(0x80000009u, addParam(f, path, 1, "Inner", 1, MMS::TYPE_INT8));
        std::uint32_t again = 0;
        EXPECT_EQ(0x80000009u, f.addCollection(&again, "R", path, 1, "P1", 1));
        EXPECT_EQ(0x80000009u, f.addCollection(&again, "R", path, 1, "Inner", 1));
        // A new name below, and the same names one level up, are accepted
        // (the latter last: a top-level parameter moves the ids of the
        // sub-collections).
        EXPECT_EQ(0u, addParam(f, path, 1, "Fresh", 1, MMS::TYPE_INT8));
        EXPECT_EQ(0x80000009u, addParam(f, path, 1, "Fresh", 1, MMS::TYPE_INT8));
        // From here on path no longer names Sub, since the new top-level parameter takes id 0;
        // nothing below uses it.
        EXPECT_EQ(0u, addParam(f, nullptr, 0, "P0", 1, MMS::TYPE_INT8));
        ASSERT_EQ(0u, f.finishDefinition(false));
        ASSERT_EQ(0u, f.start(false));
        std::uint32_t parameters = 0;
        ASSERT_EQ(0u, f.getParameterTagCount(&parameters, "R"));
        // The count is of definitions, not elements: Sub has two elements, yet its parameters
        // count once, and the collections Sub and Inner do not count.
        EXPECT_EQ(children + 2, parameters);  // P0..Pn-1, Fresh and the top-level P0
    }
}
