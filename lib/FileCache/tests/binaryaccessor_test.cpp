/*
 * Checks byte-level helpers, a file accessor and path and name filters against fixed expected
 * results. Calls that return a status give 0 for success, 1 for a read that finds no bytes left,
 * and values with the top bit set for refused calls, so tests compare exact codes. The accessor
 * tests work on real files in a temporary directory, and the larger one tracks the expected
 * position itself and compares the accessor with it after each read.
 */
#include "fcache_BinaryAccessor.h"
#include "fcache_FileAccessor.h"

#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace FILECACHE;

TEST(BinaryAccessor, AlignAndPadding) {
    // The last input needs 64-bit arithmetic: rounding 0xFFFFFFFF up to a multiple of 4 gives
    // 0x100000000, which would wrap to 0 in 32 bits.
    const std::uint64_t in[] = {0, 1, 4, 5, 0xFFFFFFFFu};
    const std::uint64_t aligned[] = {0, 4, 4, 8, 0x100000000ull};
    const std::uint64_t pad[] = {0, 3, 0, 3, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(alignSize(in[i]), aligned[i]);
        EXPECT_EQ(paddingSize(in[i]), pad[i]);
    }
}

TEST(BinaryAccessor, StringFieldsAndCopies) {
    char field[16];
    // Twenty characters are cut to the field's 16 and still count as success. No terminator fits,
    // hence memcmp rather than a string comparison.
    EXPECT_EQ(setStringField(field, 16, "0123456789abcdefXYZW"), 0u);
    EXPECT_EQ(std::memcmp(field, "0123456789abcdef", 16), 0);
    // The field still holds the digits from the first call, so zeros at 2 and 15 show that the
    // tail is overwritten.
    EXPECT_EQ(setStringField(field, 16, "ab"), 0u);
    EXPECT_EQ(field[2], 0);
    EXPECT_EQ(field[15], 0);
    EXPECT_EQ(setStringField(nullptr, 16, "ab"), 0x80000000u);

    char text[17];
    EXPECT_EQ(copyText(text, sizeof text, "0123456789abcdef", 16), 0u);
    EXPECT_STREQ(text, "0123456789abcdef");

    std::uint8_t dst[8];
    // The 0xAA fill makes the zero at dst[3] proof that the copy cleared the byte after the three
    // it copied.
    std::memset(dst, 0xAA, sizeof dst);
    EXPECT_EQ(copyBytes(dst, 8, "abc", 3), 0u);
    EXPECT_EQ(dst[3], 0);
    // Unlike setStringField, an oversized source is refused, not truncated.
    EXPECT_EQ(copyBytes(dst, 2, "abc", 3), 0x80000000u);
}

TEST(BinaryAccessor, ValuesBothEndiansAndXor) {
    std::uint8_t b[4];
    EXPECT_EQ(writeValue(b, 4, 0x01020304u, true), 0u);
    EXPECT_EQ(b[0], 1);
    // The flag selects big-endian order: bytes 01 02 03 04 read as 0x01020304 with true and
    // 0x04030201 with false.
    EXPECT_EQ(readValue(b, 4, true), 0x01020304u);
    EXPECT_EQ(readValue(b, 4, false), 0x04030201u);
    EXPECT_EQ(writeValue(b, 2, 0xABCD, false), 0u);
    EXPECT_EQ(b[0], 0xCD);
    EXPECT_EQ(readValue(nullptr, 4, true), 0u);

    // 70 is not a multiple of 4, 8, 16 or 64, so an implementation working in blocks must also
    // handle the leftover bytes.
    std::uint8_t data[70];
    for (int i = 0; i < 70; ++i) {
        data[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(xorBytes(data, sizeof data, 0x5A), 0u);
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(data[i], static_cast<std::uint8_t>(i ^ 0x5A));
    }
}

TEST(BinaryAccessor, NormalizeDateTime) {
    DateTime out;
    // Month 13 rolls into January of the next year, while second 62 becomes 0. Second 61 below is
    // kept, which fixes the limit between them.
    normalizeDateTime(DateTime{1999, 13, 0, 24, 60, 62}, &out);
    EXPECT_EQ(out.year, 2000);
    EXPECT_EQ(out.month, 1);
    EXPECT_EQ(out.day, 1);
    EXPECT_EQ(out.hour, 0);
    EXPECT_EQ(out.minute, 0);
    EXPECT_EQ(out.second, 0);
    normalizeDateTime(DateTime{2020, 5, 6, 7, 8, 61}, &out);
    EXPECT_EQ(out.second, 61);
}

TEST(FileAccessorTest, StatesAndSeeks) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    FileAccessor a;
    std::uint32_t n = 0;
    EXPECT_EQ(a.read(&n, 4, &n), 0x80000003u);
    EXPECT_EQ(a.close(), 0x80000003u);
    // An unknown mode has its own code and leaves the accessor closed, so the next open can
    // succeed.
    EXPECT_EQ(a.open(path.c_str(), 7), 0x8000f000u);
    ASSERT_EQ(a.open(path.c_str(), kModeCreateTruncate), 0u);
    EXPECT_EQ(a.open(path.c_str(), kModeCreateTruncate), 0x80000003u);
    EXPECT_TRUE(a.isOpen());
    std::uint32_t count = 0;
    ASSERT_EQ(a.write("abcdefgh", 8, &count), 0u);
    std::uint64_t size = 0;
    ASSERT_EQ(a.getSize(&size), 0u);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(a.tell(), 8u);
    // Three back from the end of 8 bytes is offset 5, where "fgh" starts.
    ASSERT_EQ(a.seek(kSeekEnd, -3), 0u);
    char buf[4] = {};
    ASSERT_EQ(a.read(buf, 3, &count), 0u);
    EXPECT_EQ(std::string(buf, 3), "fgh");
    // A refused seek leaves the position at 8, so the following read reports the end.
    EXPECT_EQ(a.seek(9, 0), 0x8000f000u);
    EXPECT_EQ(a.read(buf, 3, &count), 1u);  // end of file
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(a.close(), 0u);
    EXPECT_EQ(a.tell(), 0u);
}

// A read-only file is read through the accessor's buffer: every mix of
// small and large reads and seeks gives the file's own bytes, the position
// and the end of the file as an unbuffered read would.
TEST(FileAccessorTest, ReadOnlyReadsAndSeeksGiveTheFilesBytes) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.bin";
    std::string content(200 * 1024 + 77, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Without the i / 251 term the bytes would repeat every 256, and a read wrong by a whole
        // 64 KiB would still match.
        content[i] = static_cast<char>((i * 131u + i / 251u) & 0xFFu);
    }
    {
        FileAccessor w;
        ASSERT_EQ(w.open(path.c_str(), kModeCreateTruncate), 0u);
        std::uint32_t count = 0;
        ASSERT_EQ(w.write(content.data(), static_cast<std::uint32_t>(content.size()), &count), 0u);
        ASSERT_EQ(w.close(), 0u);
    }
    const auto size = static_cast<std::int64_t>(content.size());
    struct Step {
        int origin;  // -1: no seek before the read
        std::int64_t offset;
        std::uint32_t length;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"small reads in order", {{-1, 0, 36}, {-1, 0, 36}, {-1, 0, 1000}, {-1, 0, 4}}},
        {"a read across the buffer's end", {{kSeekBegin, 64 * 1024 - 10, 20}, {-1, 0, 70000}}},
        {"a read larger than the buffer", {{-1, 0, 3}, {-1, 0, 150000}, {-1, 0, 8}}},
        {"seeks back and forth", {{kSeekBegin, 1000, 16}, {kSeekCurrent, -500, 16}, {kSeekEnd, -40, 16},
                                  {kSeekBegin, 0, 16}, {kSeekCurrent, 100000, 64}}},
        {"a read past the end", {{kSeekEnd, -5, 100}, {-1, 0, 10}}},
        {"a seek past the end", {{kSeekBegin, size + 10, 4}, {kSeekBegin, 2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileAccessor a;
        ASSERT_EQ(a.open(path.c_str(), kModeReadOnly), 0u);
        // Expected position, computed without asking the accessor. A relative seek counts from the
        // bytes handed out, not from any read-ahead: after 16 bytes at 1000, a seek of -500 lands
        // on 516.
        std::int64_t at = 0;
        for (const Step& step : c.steps) {
            if (step.origin >= 0) {
                ASSERT_EQ(a.seek(step.origin, step.offset), 0u);
                at = (step.origin == kSeekBegin ? 0 : step.origin == kSeekEnd ? size : at) + step.offset;
            }
            EXPECT_EQ(a.tell(), static_cast<std::uint64_t>(at));
            std::string got(step.length, '\0');
            // A nonzero start value shows that the count is written even when nothing is read.
            std::uint32_t count = 12345;
            const HResult r = a.read(got.data(), step.length, &count);
            // Past the end the difference is negative, so it is clamped to 0.
            const std::int64_t left = std::max<std::int64_t>(0, size - at);
            const auto expected = static_cast<std::uint32_t>(std::min<std::int64_t>(left, step.length));
            // A short read is still a success: 100 bytes asked for 5 before the end gives 0 with a
            // count of 5, and only the next read gives 1.
            EXPECT_EQ(r, expected == 0 ? 1u : 0u);
            ASSERT_EQ(count, expected);
            // substr throws when its start exceeds the string's length, so a position past the end
            // is capped.
            EXPECT_EQ(got.substr(0, count), content.substr(static_cast<std::size_t>(std::min(at, size)), count));
            at += count;
            EXPECT_EQ(a.tell(), static_cast<std::uint64_t>(at));
        }
        std::uint64_t reported = 0;
        ASSERT_EQ(a.getSize(&reported), 0u);
        EXPECT_EQ(reported, content.size());
        EXPECT_EQ(a.tell(), static_cast<std::uint64_t>(at));
        // After the size query the next read still starts where the last ended.
        if (at < size) {
            char next = 0;
            std::uint32_t count = 0;
            ASSERT_EQ(a.read(&next, 1, &count), 0u);
            EXPECT_EQ(next, content[static_cast<std::size_t>(at)]);
        }
        EXPECT_EQ(a.close(), 0u);
    }
}

TEST(FileHelpers, SafeRelativePaths) {
    // Two dots matter only as a whole path component, so "a..b" and "..a/b" pass.
    const char* safe[] = {"a", "a/b.txt", "sub/./x", "a..b", "..a/b"};
    // "a/.." is refused although it never climbs above the base, and backslashes do not hide a
    // parent step.
    const char* unsafe[] = {"", "/etc/passwd", "..", "../x", "a/../../x", "a/..", "C:/x", "a\\..\\b"};
    for (const char* p : safe) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(isSafeRelativePath(p));
    }
    for (const char* p : unsafe) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(isSafeRelativePath(p));
    }
    EXPECT_FALSE(isSafeRelativePath(nullptr));
}

TEST(FileHelpers, ValidFileNames) {
    EXPECT_TRUE(isValidFileName("scene 01.qzs"));
    for (const char* bad : {"", "a*b", "a:b", "a?b", "a<b", "a|b", "a\"b", "a\tb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isValidFileName(bad));
    }
}
