/*
 * Checks that dis_drawBmp turns BMP files built in memory into the right surface pixels, and that
 * a refused file leaves the surface untouched. makeBmp lays out the headers, colour table and rows
 * with the two byte writers, bmpOf wraps the bytes as a bitmap, and a TestSurface takes the
 * drawing and is read back. One 3 x 2 red and blue picture, stored bottom-up or top-down, serves
 * several tests, so both row orders are held to the same expectation. The error table starts from
 * that valid file and varies the file, the alpha or the surface depth.
 */
#include "dis_draw.h"

#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using minilcd_test::TestSurface;
using namespace MINILCD;

// BMP fields are little-endian, so the low byte goes first: 0x1234 is stored as 34 12. The two
// bytes must already exist in b.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFFu);
    put16(b, at + 2, v >> 16);
}

// A BMP file: headers, colour table (entries B, G, R, 0), then the rows as
// given (already in file order).
std::vector<std::uint8_t> makeBmp(std::int32_t width, std::int32_t height, std::uint32_t bpp,
                                  const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& rows)
{
    // The pixel rows start behind 14 + 40 header bytes and four bytes per table entry: two entries
    // give 54 + 8 = 62.
    const std::uint32_t offset = 54 + static_cast<std::uint32_t>(table.size()) * 4;
    // Fields not written below stay 0, among them the reserved field at 6 and the compression at
    // 30, which the error cases set to other values.
    std::vector<std::uint8_t> b(offset, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, offset + static_cast<std::uint32_t>(rows.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(width));
    // A negative height marks a top-down file. The cast keeps its two's complement bits, so -2 is
    // stored as 0xFFFFFFFE.
    put32(b, 22, static_cast<std::uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, bpp);
    put32(b, 46, static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        b[54 + i * 4] = static_cast<std::uint8_t>(table[i]);
        b[54 + i * 4 + 1] = static_cast<std::uint8_t>(table[i] >> 8);
        b[54 + i * 4 + 2] = static_cast<std::uint8_t>(table[i] >> 16);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// The bitmap points into the vector, so file must outlive it and must not be resized afterwards.
// Width and height of the DisBitmap are not set here; the picture's size stands in the file
// header.
DisBitmap bmpOf(const std::vector<std::uint8_t>& file)
{
    DisBitmap b;
    b.kind = DIS_BITMAP_BMP;
    b.data = file.data();
    b.dataSize = static_cast<std::uint32_t>(file.size());
    return b;
}

// 3 x 2, 8 bits, table red / blue. Picture row 0 is 0 1 0, row 1 is 1 1 0.
const std::vector<std::uint32_t> kRedBlue = {0xFF0000u, 0x0000FFu};
// Each row is padded to a multiple of four bytes, so three one-byte pixels are followed by one 0
// that is not a pixel.
const std::vector<std::uint8_t> kBottomUpRows = {1, 1, 0, 0, /* row 1 first */ 0, 1, 0, 0};
const std::vector<std::uint8_t> kTopDownRows = {0, 1, 0, 0, 1, 1, 0, 0};

void expectRedBluePicture(const TestSurface& s, std::int32_t x0, std::int32_t y0)
{
    // The table's 0xFF0000 becomes 0xF800 (red 31 << 11) and 0x0000FF becomes 0x001F in 5-6-5
    // form.
    const std::uint32_t expected[2][3] = {{0xF800, 0x001F, 0xF800}, {0x001F, 0x001F, 0xF800}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(s.at(x0 + c, y0 + r), expected[r][c]) << c << "," << r;
        }
    }
}

TEST(DisBmp, EightBitImageOnSixteenBits)
{
    const std::vector<std::uint8_t> file = makeBmp(3, 2, 8, kRedBlue, kBottomUpRows);
    const DisBitmap b = bmpOf(file);
    TestSurface s(5, 4, 16);
    EXPECT_EQ(dis_drawBmp(&s.surface, 1, 1, &b, 255), 0u);
    expectRedBluePicture(s, 1, 1);
    // Both table colours are non-zero on this surface, so a count of 3 x 2 = 6 shows that the
    // padding bytes were not drawn as a fourth column.
    EXPECT_EQ(s.setPixels().size(), 6u);
    // Through the bitmap operation too.
    TestSurface t(5, 4, 16);
    t.ops()->bitmap(&t.surface, 1, 1, &b, 255);
    EXPECT_EQ(t.copy(), s.copy());
}

TEST(DisBmp, TopDownImageDrawsTheSamePixels)
{
    // The height of -2 and the rows in picture order must cancel out; reading them as bottom-up
    // would swap the two rows.
    const std::vector<std::uint8_t> file = makeBmp(3, -2, 8, kRedBlue, kTopDownRows);
    const DisBitmap b = bmpOf(file);
    TestSurface s(5, 4, 16);
    EXPECT_EQ(dis_drawBmp(&s.surface, 1, 1, &b, 255), 0u);
    expectRedBluePicture(s, 1, 1);
    EXPECT_EQ(s.setPixels().size(), 6u);
}

TEST(DisBmp, OtherDepthsConvert)
{
    // 24 bits, width 3: rows of 12 bytes; pixel (0, 0) is the first of the last row.
    std::vector<std::uint8_t> rows24(24, 0);
    rows24[12] = 0xFF;  // blue of picture (0, 0)
    const std::vector<std::uint8_t> f24 = makeBmp(3, 2, 24, {}, rows24);
    // 16 bits: words copied unchanged.
    const std::vector<std::uint8_t> f16 = makeBmp(1, 1, 16, {}, {0x34, 0x12, 0, 0});
    // 32 bits: the fourth byte is ignored.
    const std::vector<std::uint8_t> f32 = makeBmp(1, 1, 32, {}, {0, 0xFF, 0, 0x77});
    {
        TestSurface s(3, 2, 16);
        const DisBitmap b = bmpOf(f24);
        ASSERT_EQ(dis_drawBmp(&s.surface, 0, 0, &b, 255), 0u);
        // The bytes of a 24-bit pixel are ordered blue, green, red, so a first byte of 0xFF gives
        // full blue, 0x001F.
        EXPECT_EQ(s.at(0, 0), 0x001Fu);
        EXPECT_EQ(s.setPixels().size(), 1u);
    }
    {
        TestSurface s(1, 1, 16);
        const DisBitmap b = bmpOf(f16);
        ASSERT_EQ(dis_drawBmp(&s.surface, 0, 0, &b, 255), 0u);
        EXPECT_EQ(s.at(0, 0), 0x1234u);
        TestSurface e(1, 1, 8);
        ASSERT_EQ(dis_drawBmp(&e.surface, 0, 0, &b, 255), 0u);
        // 0x1234: red 2 x 8 = 16 (level 0), green 17 x 4 = 68 (level 1), blue 20 x 8 = 160 (level 3).
        EXPECT_EQ(e.at(0, 0), 6u + 3u);
    }
    {
        TestSurface s(1, 1, 8);
        const DisBitmap b = bmpOf(f32);
        ASSERT_EQ(dis_drawBmp(&s.surface, 0, 0, &b, 255), 0u);
        // The bytes 0, FF, 0 are pure green: 36 x 0 + 6 x 5 + 0 = 30.
        EXPECT_EQ(s.at(0, 0), 30u);  // green level 5
    }
}

TEST(DisBmp, PartlyLeftOfTheClipShowsItsRightPart)
{
    const std::vector<std::uint8_t> file = makeBmp(3, 2, 8, kRedBlue, kBottomUpRows);
    const DisBitmap b = bmpOf(file);
    TestSurface s(4, 4, 16);
    // The copy has its own clip rectangle but shares the pixels with s, so the result can be read
    // through s.
    DisSurface clipped = s.surface;
    (void)dis_clipRect(&clipped, 1, 0, 3, 4);
    ASSERT_EQ(dis_drawBmp(&clipped, 0, 0, &b, 255), 0u);
    EXPECT_EQ(s.at(0, 0), 0u);
    // The clip starts at column 1, so picture column 0 is lost and column 1 must still land at x
    // 1. If the image were shifted instead of cut, red would appear here.
    EXPECT_EQ(s.at(1, 0), 0x001Fu);
    EXPECT_EQ(s.at(2, 1), 0xF800u);
}

TEST(DisBmp, BadFilesAnswerTheirCodeAndDrawNothing)
{
    struct Case {
        const char* label;
        void (*spoil)(std::vector<std::uint8_t>& file);
        std::uint32_t bpp;
        std::uint8_t alpha;
        HResult result;
    };
    // The unspoiled file has 62 + 8 = 70 bytes. Dropping only the last byte, which is mere row
    // padding, already makes it too short. A table of 200 entries would need 800 bytes, and
    // 0xFFFF8000 is a top-down height of -32768. Malformed or truncated files answer 0x80000005,
    // while well-formed but unsupported formats, alphas and surfaces answer 0x80000003.
    const Case cases[] = {
        {"signature", [](std::vector<std::uint8_t>& f) { f[0] = 'X'; }, 16, 255, 0x80000005u},
        {"reserved field", [](std::vector<std::uint8_t>& f) { f[6] = 1; }, 16, 255, 0x80000005u},
        {"information header size", [](std::vector<std::uint8_t>& f) { put32(f, 14, 108); }, 16, 255, 0x80000005u},
        {"planes 2", [](std::vector<std::uint8_t>& f) { put16(f, 26, 2); }, 16, 255, 0x80000005u},
        {"compression", [](std::vector<std::uint8_t>& f) { put32(f, 30, 1); }, 16, 255, 0x80000003u},
        {"depth 12", [](std::vector<std::uint8_t>& f) { put16(f, 28, 12); }, 16, 255, 0x80000003u},
        {"1 bit per pixel", [](std::vector<std::uint8_t>& f) { put16(f, 28, 1); }, 16, 255, 0x80000003u},
        {"4 bits per pixel", [](std::vector<std::uint8_t>& f) { put16(f, 28, 4); }, 16, 255, 0x80000003u},
        {"alpha 200", [](std::vector<std::uint8_t>&) {}, 16, 200, 0x80000003u},
        {"alpha 128", [](std::vector<std::uint8_t>&) {}, 8, 128, 0x80000003u},
        {"1-bit surface", [](std::vector<std::uint8_t>&) {}, 1, 255, 0x80000003u},
        {"pixel offset past the data", [](std::vector<std::uint8_t>& f) { put32(f, 10, 0x7FFFFFF0u); }, 16, 255, 0x80000005u},
        {"rows past the data", [](std::vector<std::uint8_t>& f) { f.pop_back(); }, 16, 255, 0x80000005u},
        {"height past the data", [](std::vector<std::uint8_t>& f) { put32(f, 22, 0x7FFF); }, 16, 255, 0x80000005u},
        {"top-down height past the data", [](std::vector<std::uint8_t>& f) { put32(f, 22, 0xFFFF8000u); }, 16, 255, 0x80000005u},
        {"colour table past the data", [](std::vector<std::uint8_t>& f) { put32(f, 46, 200); }, 16, 255, 0x80000005u},
        {"header cut short", [](std::vector<std::uint8_t>& f) { f.resize(40); }, 16, 255, 0x80000005u},
        {"negative width", [](std::vector<std::uint8_t>& f) { put32(f, 18, 0xFFFFFFFDu); }, 16, 255, 0x80000005u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The file is built anew for each case because spoil changes it in place.
        std::vector<std::uint8_t> file = makeBmp(3, 2, 8, kRedBlue, kBottomUpRows);
        c.spoil(file);
        // The bitmap is made after spoil, since it records the vector's address and size, which
        // resize and pop_back change.
        const DisBitmap b = bmpOf(file);
        TestSurface s(5, 4, c.bpp);
        EXPECT_EQ(dis_drawBmp(&s.surface, 0, 0, &b, c.alpha), c.result);
        EXPECT_TRUE(s.setPixels().empty());
    }
    TestSurface s(2, 2, 16);
    // A null bitmap is a bad argument, 0x80000001, with or without a surface.
    EXPECT_EQ(dis_drawBmp(&s.surface, 0, 0, nullptr, 255), 0x80000001u);
    EXPECT_EQ(dis_drawBmp(nullptr, 0, 0, nullptr, 255), 0x80000001u);
}

}  // namespace
