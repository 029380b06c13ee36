/*
 * Calls the path, index, flag, value and text-area helpers directly, without loading a field.
 * Result codes are compared exactly: 0x100 reports a change, and codes from 0x80000000 up report a
 * failure. The long flag tests compare the run helpers with a bit-by-bit reference made from
 * setFlagBit and testFlagBit, whose bit order an earlier test pins with fixed bytes. Each test has
 * its own buffers, so the tests do not depend on their order.
 */
#include "mms_memory.h"
#include "mms_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string piece(const char* p, std::uint32_t n)
{
    // Marks a null pointer with a text of its own, so that a part that is absent does not pass for
    // one that is empty.
    return p == nullptr ? std::string("<null>") : std::string(p, n);
}

TEST(MmsPath, SplitRootFromPath)
{
    // Only a leading separator announces a root: "Mixing/InCh" has none and comes back whole as
    // the rest. Runs of separators count as one, and those left at the end give no rest.
    struct Row {
        const char* path;
        const char* root;
        const char* rest;
    } rows[] = {
        {"/Mixing///InCh/Label", "Mixing", "InCh/Label"},
        {"Mixing/InCh", "<null>", "Mixing/InCh"},
        {"/Mixing", "Mixing", "<null>"},
        {"//Mixing//", "Mixing", "<null>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const char* root = nullptr;
        const char* rest = nullptr;
        std::uint32_t rootLen = 0;
        std::uint32_t restLen = 0;
        // The length 100 is larger than each path here, so the scan has to end at the terminating
        // zero.
        ASSERT_EQ(0u, MMS::splitRootFromPath(row.path, 100, &root, &rootLen, &rest, &restLen));
        EXPECT_EQ(row.root, piece(root, rootLen));
        EXPECT_EQ(row.rest, piece(rest, restLen));
    }
    const char* root = nullptr;
    const char* rest = nullptr;
    std::uint32_t rootLen = 0;
    std::uint32_t restLen = 0;
    // A null path is refused when a length comes with it, but with length 0 it counts as an empty
    // path.
    EXPECT_EQ(0x80000006u, MMS::splitRootFromPath(nullptr, 5, &root, &rootLen, &rest, &restLen));
    EXPECT_EQ(0u, MMS::splitRootFromPath(nullptr, 0, &root, &rootLen, &rest, &restLen));
}

TEST(MmsPath, SplitElementSkipsSeparatorRuns)
{
    std::uint32_t len = 0;
    std::uint32_t consumed = 0;
    ASSERT_EQ(0u, MMS::splitPathElement("InCh///Label", 12, &len, &consumed));
    EXPECT_EQ(4u, len);
    // The separators after the element are consumed with it: 4 characters and 3 slashes make 7,
    // which is where "Label" starts.
    EXPECT_EQ(7u, consumed);
    ASSERT_EQ(0u, MMS::splitPathElement("Label", 5, &len, &consumed));
    EXPECT_EQ(5u, len);
    EXPECT_EQ(5u, consumed);
    EXPECT_EQ(0x80000002u, MMS::splitPathElement("x", 0, &len, &consumed));
}

TEST(MmsPath, NextIndexInRangeWalksTheBoxAndReturnsToStart)
{
    const std::uint32_t lower[2] = {0, 0};
    const std::uint32_t upper[2] = {1, 2};
    std::uint32_t current[2] = {0, 0};
    // Both bounds belong to the box and the last index runs fastest. The box holds 2 * 3 = 6
    // positions, so five steps lead from {0, 0} to {1, 2}.
    const std::uint32_t expected[5][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (const auto& e : expected) {
        ASSERT_EQ(0u, MMS::nextIndexInRange(current, lower, upper, 2));
        EXPECT_EQ(e[0], current[0]);
        EXPECT_EQ(e[1], current[1]);
    }
    // The step past the last position answers 8 and puts the indices back to the lower bounds, so
    // a loop can end on that code and start over.
    EXPECT_EQ(8u, MMS::nextIndexInRange(current, lower, upper, 2));
    EXPECT_EQ(0u, current[0]);
    EXPECT_EQ(0u, current[1]);
    // A current index outside its bounds (3 above 2) and bounds that are the wrong way round (1
    // above 0) are refused with different codes.
    std::uint32_t outside[2] = {0, 3};
    EXPECT_EQ(0x80000006u, MMS::nextIndexInRange(outside, lower, upper, 2));
    const std::uint32_t badUpper[2] = {1, 0};
    const std::uint32_t badLower[2] = {0, 1};
    std::uint32_t cur[2] = {0, 1};
    EXPECT_EQ(0x80000002u, MMS::nextIndexInRange(cur, badLower, badUpper, 2));
}

TEST(MmsPath, FlagBitsAreMostSignificantFirst)
{
    std::uint8_t bitmap[3] = {};
    EXPECT_EQ(0x100u, MMS::setFlagBit(bitmap, 9, true));
    // Position 9 is byte 1, bit 1 counted from the top: 0x80 >> 1 = 0x40.
    EXPECT_EQ(0x40, bitmap[1]);
    EXPECT_EQ(0x100u, MMS::setFlagBit(bitmap, 9, true));  // already set still reports a change
    EXPECT_TRUE(MMS::testFlagBit(bitmap, 9));
    EXPECT_EQ(0x100u, MMS::setFlagBit(bitmap, 9, false));
    // Clearing tells whether the flag was set, while setting answers 0x100 in either case; callers
    // must not take the answer of a set as proof of a new flag.
    EXPECT_EQ(0u, MMS::setFlagBit(bitmap, 9, false));  // already clear
    EXPECT_EQ(0x100u, MMS::setFlagBit(bitmap, 0, true));
    EXPECT_EQ(0x80, bitmap[0]);
    EXPECT_EQ(0u, MMS::setFlagBit(nullptr, 0, true));
    std::uint8_t range[4] = {};
    // The run covers positions 3 to 22: the low five bits of byte 0 (0x1F), the whole of byte 1,
    // and positions 16 to 22 as the upper seven bits of byte 2 (0xFE).
    EXPECT_EQ(0x100u, MMS::setFlagBits(range, 3, 20, true));
    EXPECT_EQ(0x1F, range[0]);
    EXPECT_EQ(0xFF, range[1]);
    EXPECT_EQ(0xFE, range[2]);
    EXPECT_EQ(0x00, range[3]);
}

// A run of flags set or cleared at once ends as setting or clearing its
// positions one by one leaves it: runs from every place in a byte, of every
// length across up to five bytes, over a bitmap with flags already set and
// cleared around them.
TEST(MmsPath, ARunOfFlagsIsSetAsItsPositionsOneByOne)
{
    for (const bool value : {true, false}) {
        for (std::uint64_t first = 0; first < 17; ++first) {
            // The longest run ends at 16 + 40 = 56, inside the 64 bits of the buffers, which
            // leaves the last byte to show a write past the end.
            for (std::uint64_t count = 0; count <= 40; ++count) {
                SCOPED_TRACE(testing::Message() << (value ? "set " : "clear ") << first << "+" << count);
                std::uint8_t byRun[8];
                std::uint8_t oneByOne[8];
                for (std::uint32_t i = 0; i < 8; ++i) {
                    byRun[i] = oneByOne[i] = static_cast<std::uint8_t>(0x5A ^ (i * 0x33));
                }
                // The run answers 0x100 whatever it finds, even for a count of 0 or for flags that
                // already have the value.
                EXPECT_EQ(0x100u, MMS::setFlagBits(byRun, first, count, value));
                for (std::uint64_t p = first; p < first + count; ++p) {
                    (void)MMS::setFlagBit(oneByOne, p, value);
                }
                EXPECT_EQ(0, std::memcmp(byRun, oneByOne, sizeof byRun));
            }
        }
    }
}

// The next set flag is found as a walk over the bits one by one finds it:
// from every place in a byte, up to ends inside and at the edges of the
// eight-byte steps, over bitmaps with one flag, a few and none.
TEST(MmsPath, NextFlagIsTheFirstSetBitInItsRange)
{
    constexpr std::uint64_t kBits = 8 * 40;
    // The reference answers end when no flag is set in the range, which is also how findNextFlag
    // reports that it found nothing.
    const auto plain = [](const std::uint8_t* bitmap, std::uint64_t from, std::uint64_t end) {
        for (std::uint64_t p = from; p < end; ++p) {
            if (MMS::testFlagBit(bitmap, p)) {
                return p;
            }
        }
        return end;
    };
    const std::vector<std::vector<std::uint64_t>> layouts = {
        {}, {0}, {7}, {63}, {64}, {65}, {127}, {130}, {200}, {kBits - 1}, {5, 70, 71, 250}, {9, 10, 11, 300, 319}};
    for (const auto& set : layouts) {
        std::uint8_t bitmap[kBits / 8] = {};
        for (const std::uint64_t p : set) {
            (void)MMS::setFlagBit(bitmap, p, true);
        }
        // Each start up to 80 is tried, then each seventh; as 7 and 8 share no factor, the later
        // starts still fall on different places in a byte.
        for (std::uint64_t from = 0; from < kBits; from += (from < 80 ? 1 : 7)) {
            for (const std::uint64_t end : {from, from + 1, from + 8, from + 63, from + 64, from + 65, from + 130, kBits}) {
                // Ends past the bitmap are left out, since the search would read beyond the array.
                if (end > kBits || end < from) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "flags " << set.size() << " from " << from << " end " << end);
                EXPECT_EQ(plain(bitmap, from, end), MMS::findNextFlag(bitmap, from, end));
                // testFlagRange takes a count where findNextFlag takes an end, hence end - from.
                EXPECT_EQ(plain(bitmap, from, end) < end, MMS::testFlagRange(bitmap, from, end - from));
            }
        }
    }
    // A null bitmap counts as one without flags, so the end of the range comes back.
    EXPECT_EQ(12u, MMS::findNextFlag(nullptr, 3, 12));
}

TEST(MmsPath, CopyNameChecksLength)
{
    // A name has 24 bytes with its terminator, so 23 characters are the most that fit; an empty
    // name is refused as well.
    char name[24];
    EXPECT_EQ(0u, MMS::copyName(name, "Label"));
    EXPECT_TRUE(MMS::nameEquals(name, "Label", 5));
    EXPECT_FALSE(MMS::nameEquals(name, "Labels", 6));
    EXPECT_EQ(0x80000002u, MMS::copyName(name, ""));
    EXPECT_EQ(0x80000002u, MMS::copyName(name, "abcdefghijklmnopqrstuvwx"));  // 24 characters
    EXPECT_EQ(0u, MMS::copyName(name, "abcdefghijklmnopqrstuvw"));          // 23 characters
}

TEST(MmsPath, AppendPathElementNeedsRoom)
{
    char buffer[12] = {};
    EXPECT_EQ(0u, MMS::appendPathElement(buffer, sizeof(buffer), "Mix", true));
    EXPECT_EQ(0u, MMS::appendPathElement(buffer, sizeof(buffer), "InCh", false));
    EXPECT_STREQ("/Mix/InCh", buffer);
    // "/Mix/InCh" and its terminator fill 10 of the 12 bytes, and "/Label" would need 6 more.
    EXPECT_EQ(0x80000002u, MMS::appendPathElement(buffer, sizeof(buffer), "Label", false));
    // One separator is counted with either flag: 4 + 1 + 4 = 9 and 0 + 1 + 4 = 5.
    EXPECT_EQ(9u, MMS::addPathElementLength(4, "InCh", false));
    EXPECT_EQ(5u, MMS::addPathElementLength(0, "InCh", true));
}

TEST(MmsPath, ReadAndWriteValues)
{
    std::uint8_t bytes[8] = {0xFF};
    HVariant v;
    // The same byte 0xFF reads as -1 or 255 depending on the type, and small types are widened to
    // Int32 or UInt32.
    ASSERT_EQ(0u, MMS::readValue(&v, bytes, 0, MMS::TYPE_INT8, 1));
    EXPECT_EQ(HVariant::Int32, v.getType());
    EXPECT_EQ(-1, v.toInt());
    ASSERT_EQ(0u, MMS::readValue(&v, bytes, 0, MMS::TYPE_UINT8, 1));
    EXPECT_EQ(HVariant::UInt32, v.getType());
    EXPECT_EQ(255, v.toInt());
    const float f = 2.5f;
    std::memcpy(bytes, &f, 4);
    ASSERT_EQ(0u, MMS::readValue(&v, bytes, 0, MMS::TYPE_REAL, 4));  // "double" is a 4-byte float
    EXPECT_EQ(HVariant::Float, v.getType());
    EXPECT_FLOAT_EQ(2.5f, v.toFloat());
    std::uint8_t bit = 0;
    ASSERT_EQ(0u, MMS::writeValue(&bit, 3, HVariant(std::int32_t(1)), MMS::TYPE_BIT, 0, 0));
    // Bits of a value count from the least significant end, so bit 3 is 0x08; in the flag bitmaps
    // above, position 3 would be 0x10.
    EXPECT_EQ(0x08, bit);
    EXPECT_EQ(0x80000002u, MMS::writeValue(&bit, 3, HVariant(std::int32_t(1)), MMS::TYPE_BIT, 0, 1));
    EXPECT_EQ(0x80000002u, MMS::writeValue(&bit, 3, HVariant(std::int32_t(1)), MMS::TYPE_BIT, 0, 3));

    char slot[4] = {'x', 'x', 'x', 'x'};
    // "abc" and its terminator just fill the 4 bytes. One character more is refused before
    // anything is written, which the refilled slot shows by keeping its 'x'.
    EXPECT_EQ(0u, MMS::writeValue(reinterpret_cast<std::uint8_t*>(slot), 0, HVariant("abc", 100), MMS::TYPE_STRING,
                                  4, 0));
    EXPECT_STREQ("abc", slot);
    std::memset(slot, 'x', 4);
    EXPECT_EQ(0x80000001u, MMS::writeValue(reinterpret_cast<std::uint8_t*>(slot), 0, HVariant("abcd", 100),
                                           MMS::TYPE_STRING, 4, 0));
    EXPECT_EQ('x', slot[0]);
    std::uint8_t fill[2] = {};
    // With 2 as the last argument a value of 1 sets both bytes to 0xFF instead of storing the
    // number 1.
    ASSERT_EQ(0u, MMS::writeValue(fill, 0, HVariant(std::uint32_t(1)), MMS::TYPE_UINT16, 2, 2));
    EXPECT_EQ(0xFF, fill[0]);
    EXPECT_EQ(0xFF, fill[1]);
}

TEST(MmsPath, TypeFromClass)
{
    EXPECT_EQ(MMS::TYPE_STRING, MMS::typeFromClass(0, 7));
    EXPECT_EQ(MMS::TYPE_INT16, MMS::typeFromClass(1, 2));
    // A size without a type gives TYPE_NONE in class 1, whereas class 2 answers TYPE_UINT8 for 9
    // and keeps 0 for bits.
    EXPECT_EQ(MMS::TYPE_NONE, MMS::typeFromClass(1, 3));
    EXPECT_EQ(MMS::TYPE_BIT, MMS::typeFromClass(2, 0));
    EXPECT_EQ(MMS::TYPE_UINT8, MMS::typeFromClass(2, 9));
    EXPECT_EQ(MMS::TYPE_REAL, MMS::typeFromClass(3, 4));
    EXPECT_EQ(MMS::TYPE_NONE, MMS::typeFromClass(4, 4));
}

TEST(MmsMemory, StoreTextAndReallocate)
{
    MMS::SharedMemWrapper wrapper;
    MMS::StringMemoryFactory strings;
    // The 20 bytes are used up from the front: "abc" takes 4 with its terminator, and the ten
    // digits reach the limit and take 10. The 6 that remain are too few for "toolong".
    ASSERT_EQ(0u, strings.createArea(&wrapper, 20));
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    ASSERT_EQ(0u, strings.storeText(&offset, &length, "abc", 10, false));
    EXPECT_EQ(0u, offset);
    EXPECT_EQ(4u, length);
    ASSERT_EQ(0u, strings.storeText(&offset, &length, "0123456789", 10, false));
    EXPECT_EQ(4u, offset);
    EXPECT_EQ(10u, length);
    EXPECT_EQ(0x80000002u, strings.storeText(&offset, &length, "toolong", 10, false));
    ASSERT_EQ(0u, strings.storeText(&offset, &length, "", 10, true));
    EXPECT_EQ(0u, length);
    strings.releaseArea(&wrapper);

    void* block = wrapper.allocate(8);
    ASSERT_NE(nullptr, block);
    std::memset(block, 7, 8);
    void* bigger = wrapper.reallocate(block, 8, 16);
    ASSERT_NE(nullptr, bigger);
    // Index 7 is the last byte of the old block and must survive; index 8 is the first new one and
    // must be zero.
    EXPECT_EQ(7, static_cast<std::uint8_t*>(bigger)[7]);
    EXPECT_EQ(0, static_cast<std::uint8_t*>(bigger)[8]);
    EXPECT_EQ(nullptr, wrapper.reallocate(bigger, 16, 0));
}

}  // namespace
