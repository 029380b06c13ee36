/*
 * Checks the drawing layer from surfaces and colours up to shapes, clipping, bitmaps and glyphs.
 * Each test draws through the operation table of a TestSurface of some depth and compares the
 * pixels that ended up set, or the raw bytes, with expected values. The depths 1, 8 and 16 draw;
 * 4, 24 and 32 can be created but their operations must leave the pixels alone. Colours are
 * carried in several forms at once, and many expected numbers come from the 8-bit cube index, 36 x
 * red + 6 x green + blue with levels 0 to 5.
 */
#include "dis_draw.h"

#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using minilcd_test::colour;
using minilcd_test::points;
using minilcd_test::TestSurface;
using namespace MINILCD;

TEST(DisSurface, StridesByDepth)
{
    struct Case {
        std::uint32_t width, bpp, stride;
    };
    // A row is rounded up to whole bytes: 13 pixels at 4 bits are 52 bits, so 7 bytes, and 13
    // pixels at 1 bit need 2.
    const Case cases[] = {{13, 1, 2}, {13, 4, 7}, {13, 8, 13}, {13, 16, 26}, {10, 1, 2}, {10, 4, 5}, {10, 16, 20}, {10, 24, 30}, {10, 32, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px at " + std::to_string(c.bpp) + " bits");
        TestSurface s(c.width, 3, c.bpp);
        ASSERT_EQ(s.result, 0u);
        EXPECT_EQ(s.stride(), c.stride);
        EXPECT_EQ(dis_bitsPerPixel(&s.surface), c.bpp);
        // The clip edges are inclusive, so a new surface ends at width - 1 and height - 1.
        EXPECT_EQ(s.surface.clipX2, static_cast<std::int16_t>(c.width - 1));
        EXPECT_EQ(s.surface.clipY2, 2);
    }
    // The error code comes back in place of the stride, so a caller must check for it before using
    // the value as a size.
    EXPECT_EQ(dis_stride(0, 10), 0x80000003u);
    EXPECT_EQ(dis_stride(7, 10), 0x80000003u);
}

TEST(DisSurface, CreationRejectsBadArguments)
{
    struct Case {
        const char* label;
        std::uint32_t width, height, bpp;
        HResult result;
    };
    // A bad depth has its own code, 0x80000003, while sizes that cannot be had answer 0x80000004.
    // The width must fit 16 bits, so 65535 works and 70000 does not.
    const Case cases[] = {
        {"depth 2", 8, 8, 2, 0x80000003u},
        {"width 0", 0, 8, 8, 0x80000004u},
        {"height 0", 8, 0, 8, 0x80000004u},
        {"above the heap's limit", 65535, 65535, 32, 0x80000004u},
        {"width above 16 bits", 70000, 1, 1, 0x80000004u},
        {"widest surface", 65535, 1, 16, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DisSurface s;
        EXPECT_EQ(dis_createSurface(&s, c.width, c.height, c.bpp, 0, 0), c.result);
        (void)dis_freeSurface(&s);
        // The surface is freed after failed creations too, and its pixel pointer must be null in
        // both situations.
        EXPECT_EQ(s.pixels, nullptr);
    }
    EXPECT_EQ(dis_createSurface(nullptr, 8, 8, 8, 0, 0), 0x80000001u);
    EXPECT_EQ(dis_freeSurface(nullptr), 0x80000001u);
    EXPECT_EQ(dis_bitsPerPixel(nullptr), 0u);
}

TEST(DisColour, MakeColourFillsAllForms)
{
    struct Case {
        std::uint8_t r, g, b;
        std::uint32_t rgb;
        std::uint16_t rgb565;
        std::uint8_t cube;
    };
    // A channel goes to the nearest of the six cube levels, which lie 51 apart: 25 gives level 0
    // but 26 gives level 1, and 128 gives level 3. So (200, 100, 50) has levels 4, 2, 1 and the
    // index 144 + 12 + 1 = 157. The 5-6-5 form cuts the low bits off instead: 25, 25 and 6 make
    // 0xCB26.
    const Case cases[] = {
        {255, 128, 0, 0x00FF8000u, 0xFC00, 198},
        {200, 100, 50, 0x00C86432u, 0xCB26, 157},
        {255, 255, 255, 0x00FFFFFFu, 0xFFFF, 215},
        {25, 26, 0, 0x00191A00u, 0x18C0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        DisColour col;
        ASSERT_EQ(dis_makeColour(&col, c.r, c.g, c.b), 0u);
        EXPECT_EQ(col.rgb, c.rgb);
        EXPECT_EQ(col.rgb565, c.rgb565);
        EXPECT_EQ(col.cube, c.cube);
    }
    EXPECT_EQ(dis_makeColour(nullptr, 1, 2, 3), 0x80000001u);
}

TEST(DisColour, OneBitPixelOfAColourWithoutBlueIsOffButSetPixelSetsTheBit)
{
    TestSurface s(8, 2, 1);
    // Both colours have blue level 0, which is enough for toPixel to answer an unlit pixel.
    for (const DisColour c : {colour(255, 128, 0), colour(255, 0, 0)}) {
        EXPECT_EQ(s.ops()->toPixel(&c), 0u);
    }
    const DisColour orange = colour(255, 128, 0);
    // Drawing the same orange with setPixel does light the pixel, so toPixel does not predict what
    // setPixel writes on a one-bit surface.
    s.ops()->setPixel(&s.surface, 3, 1, &orange, 255);
    EXPECT_EQ(s.at(3, 1), 1u);
    EXPECT_EQ(s.setPixels().size(), 1u);
    // 60 rounds to level 1 in all three channels, so this dark grey counts as lit.
    const DisColour grey = colour(60, 60, 60);
    EXPECT_EQ(s.ops()->toPixel(&grey), 1u);
}

TEST(DisColour, FromPixelAndMixByFormat)
{
    TestSurface s16(2, 2, 16);
    DisColour out;
    // The 5-bit channels are shifted up without filling the low bits: 31 becomes 0xF8, not 0xFF.
    s16.ops()->fromPixel(&out, 0xF81F);
    EXPECT_EQ(out.rgb, 0x00F800F8u);
    const DisColour white = colour(255, 255, 255);
    const DisColour black = colour(0, 0, 0);
    // Alpha 128 of white over black gives 127 per channel, not 128; the blended pixels in the
    // alpha test rest on the same value.
    s16.ops()->mixColours(&out, &white, &black, 128);
    EXPECT_EQ(out.rgb, 0x007F7F7Fu);
    TestSurface s8(2, 2, 8);
    s8.ops()->fromPixel(&out, 215);
    EXPECT_EQ(out.rgb, 0x00FFFFFFu);
    TestSurface s1(2, 2, 1);
    // With alphas as low as 0 and 1 the one-bit mix answers its second colour whole: black here,
    // white in the next call.
    s1.ops()->mixColours(&out, &white, &black, 0);
    EXPECT_EQ(out.cube, 0u);
    s1.ops()->mixColours(&out, &black, &white, 1);
    EXPECT_EQ(out.cube, 215u);
}

// One shape drawn at each drawing depth: the set pixels must be the expected ones.
struct ShapeCase {
    const char* label;
    void (*draw)(const DisDrawOps* ops, const DisSurface* s, const DisColour* c);
    // A set ignores drawing order and repeated pixels, so a shape may touch a pixel twice without
    // failing.
    std::set<std::pair<int, int>> expected;
};

void expectShapeAtEveryDepth(const ShapeCase& c)
{
    for (std::uint32_t bpp : {1u, 8u, 16u}) {
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(bpp) + " bits");
        TestSurface s(16, 16, bpp);
        ASSERT_EQ(s.result, 0u);
        // White is non-zero at all three depths (1, 215 and 0xFFFF), so one list of points serves
        // them all.
        const DisColour white = colour(255, 255, 255);
        c.draw(s.ops(), &s.surface, &white);
        EXPECT_EQ(s.setPixels(), c.expected);
    }
}

TEST(DisDrawOps, ShapesSetTheirPixels)
{
    // A negative length runs backwards and includes its start: -3 at x 10 covers 8 to 10. Lines
    // leave out their end point, so a line to itself is empty. Patterns are read from the highest
    // bit: 0xAA lights pixels 0, 2, 4 and 6. Each side of the 3 x 3 pattern rectangle is two
    // pixels long and starts the pattern again, so 0x80 lights just the four corners.
    const ShapeCase cases[] = {
        {"hLine length -3 at x 10", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->hLine(s, 10, 2, -3, c, 255); },
         points({{8, 2}, {9, 2}, {10, 2}})},
        {"vLine length -4 at y 10", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->vLine(s, 1, 10, -4, c, 255); },
         points({{1, 7}, {1, 8}, {1, 9}, {1, 10}})},
        {"hLine cut by the right edge", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->hLine(s, 14, 0, 5, c, 255); },
         points({{14, 0}, {15, 0}})},
        {"line (0,0)-(0,3) omits its end", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 0, 0, 0, 3, c, 1, 255); },
         points({{0, 0}, {0, 1}, {0, 2}})},
        {"line (0,0)-(3,0) omits its end", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 0, 0, 3, 0, c, 1, 255); },
         points({{0, 0}, {1, 0}, {2, 0}})},
        {"line to itself", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 4, 4, 4, 4, c, 1, 255); }, {}},
        {"diagonal line", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 5, 5, 2, 2, c, 1, 255); },
         points({{5, 5}, {4, 4}, {3, 3}})},
        {"thick flat line starts at the point", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 0, 4, 2, 4, c, 2, 255); },
         points({{0, 4}, {1, 4}, {0, 5}, {1, 5}})},
        {"thickness 4 is centred", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->line(s, 0, 4, 1, 4, c, 4, 255); },
         points({{0, 3}, {0, 4}, {0, 5}, {0, 6}})},
        {"rect 3x3 outline", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->rect(s, 1, 1, 3, 3, c, 255); },
         points({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}})},
        {"rect of width 1 draws nothing", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->rect(s, 1, 1, 1, 5, c, 255); }, {}},
        {"fillRect of width 1 draws one column", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->fillRect(s, 2, 1, 1, 3, c, 255); },
         points({{2, 1}, {2, 2}, {2, 3}})},
        {"fillRect of width 0", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->fillRect(s, 2, 1, 0, 3, c, 255); }, {}},
        {"circle octants 0x0C: the upper left quarter", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->circle(s, 8, 8, 3, c, 0x0C, 255); },
         points({{5, 8}, {5, 7}, {6, 6}, {7, 5}, {8, 5}})},
        {"circle octants 0x03: the upper right quarter", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->circle(s, 8, 8, 3, c, 0x03, 255); },
         points({{11, 8}, {11, 7}, {10, 6}, {9, 5}, {8, 5}})},
        {"filled quarter of radius 2", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->fillCircle(s, 8, 8, 2, c, 0x01, 255); },
         points({{8, 8}, {9, 8}, {8, 7}, {9, 7}})},
        {"pattern 0xAA on a line", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->hLinePattern(s, 0, 0, 8, c, 0xAA); },
         points({{0, 0}, {2, 0}, {4, 0}, {6, 0}})},
        {"pattern restarts on each side of a rect", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) { o->rectPattern(s, 0, 0, 3, 3, c, 0x80); },
         points({{0, 0}, {2, 0}, {2, 2}, {0, 2}})},
        {"fillRectOp XOR twice leaves nothing", [](const DisDrawOps* o, const DisSurface* s, const DisColour* c) {
             o->fillRectOp(s, 0, 0, 4, 4, c, DIS_ROP_XOR);
             // The second square turns 9 of the 16 pixels back to 0, leaving the top row and the
             // left column.
             o->fillRectOp(s, 1, 1, 3, 3, c, DIS_ROP_XOR);
         },
         points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}})},
    };
    for (const ShapeCase& c : cases) {
        expectShapeAtEveryDepth(c);
    }
}

TEST(DisDrawOps, NothingIsWrittenOutsideTheClipRectangle)
{
    for (std::uint32_t bpp : {1u, 8u, 16u}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        TestSurface s(16, 16, bpp);
        // The copy shares its pixels with s but has a smaller clip, so stray writes would show up
        // when s is read.
        DisSurface clipped = s.surface;
        // The clip shrinks from 0..15 to 4..7 in both directions, so all four edges report a cut.
        EXPECT_EQ(dis_clipRect(&clipped, 4, 4, 4, 4), DIS_CLIP_LEFT | DIS_CLIP_TOP | DIS_CLIP_RIGHT | DIS_CLIP_BOTTOM);
        const DisColour white = colour(255, 255, 255);
        const DisDrawOps* o = s.ops();
        o->fillRect(&clipped, -100, -100, 1000, 1000, &white, 255);
        o->line(&clipped, -50, -40, 60, 70, &white, 7, 255);
        o->circle(&clipped, 6, 6, 9, &white, 0xFF, 128);
        o->fillCircleOp(&clipped, 6, 6, 30, &white, 0xFF, DIS_ROP_OR);
        // Start plus length exceeds a signed 32-bit value here and, with negative numbers, in the
        // next call. A wrapped end must not let the span write outside the clip.
        o->hLine(&clipped, 0x7FFFFFF0, 5, 0x7FFFFFF0, &white, 255);
        o->vLine(&clipped, 5, -0x7FFFFFF0, -0x7FFFFFF0, &white, 255);
        for (const auto& p : s.setPixels()) {
            EXPECT_TRUE(p.first >= 4 && p.first <= 7 && p.second >= 4 && p.second <= 7) << p.first << "," << p.second;
        }
        // The first fill covers the whole 4 x 4 clip, and none of the later shapes may unset a
        // pixel of it.
        EXPECT_EQ(s.setPixels().size(), 16u);
    }
}

TEST(DisDrawOps, ClipSpansTurnAndCut)
{
    TestSurface s(10, 10, 8);
    std::int32_t x = 2;
    std::int32_t n = -5;
    // The span of -5 from x 2 covers -2 to 2. It is turned to start at -2 with length 5, then
    // loses two pixels at the left edge.
    EXPECT_EQ(dis_clipSpanX(&s.surface, &x, &n), DIS_CLIP_TURNED | DIS_CLIP_LEFT);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(n, 3);
    x = 20;
    n = 3;
    // The result is masked because other edge flags may accompany the one for an empty span; only
    // the latter is required.
    EXPECT_EQ(dis_clipSpanX(&s.surface, &x, &n) & DIS_CLIP_NOTHING, DIS_CLIP_NOTHING);
    std::int32_t y = 8;
    n = 5;
    // Rows 8 to 12 are asked for and row 9 is the last, so two remain.
    EXPECT_EQ(dis_clipSpanY(&s.surface, &y, &n), DIS_CLIP_BOTTOM);
    EXPECT_EQ(n, 2);
    DisSurface copy = s.surface;
    EXPECT_EQ(dis_clipRect(&copy, 0, 0, -1, 5), DIS_CLIP_NOTHING);
    // A null surface answers 0, the same as a rectangle that was not cut, so the result does not
    // reveal it.
    EXPECT_EQ(dis_clipRect(nullptr, 0, 0, 1, 1), 0u);
}

TEST(DisDrawOps, AlphaAndRasterOperationsPerFormat)
{
    const DisColour white = colour(255, 255, 255);
    const DisColour red = colour(255, 0, 0);
    const DisColour black = colour(0, 0, 0);
    {
        TestSurface s(4, 1, 16);
        s.ops()->setPixel(&s.surface, 0, 0, &white, 128);  // over black
        // Each channel blends to 127, which leaves 15 in five bits and 31 in six.
        EXPECT_EQ(s.at(0, 0), (15u << 11) | (31u << 5) | 15u);
        // The operation inverts the source colour, not the pixel below: red 0xF800 becomes 0x07FF,
        // while inverting the black pixel would give 0xFFFF.
        s.ops()->setPixelOp(&s.surface, 1, 0, &red, DIS_ROP_NOT);
        EXPECT_EQ(s.at(1, 0), 0x07FFu);
        s.ops()->setPixelOp(&s.surface, 2, 0, &red, 9);
        EXPECT_EQ(s.at(2, 0), 0u);
    }
    {
        TestSurface s(4, 1, 8);
        DisColour invalid;
        // Cube indexes end at 215, so 250 names no colour and the blend must leave the pixel at 0.
        invalid.cube = 250;
        s.ops()->setPixel(&s.surface, 0, 0, &invalid, 100);
        EXPECT_EQ(s.at(0, 0), 0u);
        s.ops()->setPixel(&s.surface, 1, 0, &white, 128);
        EXPECT_EQ(s.at(1, 0), 36u * 2 + 6u * 2 + 2u);  // 127 of each channel: level 2
    }
    {
        TestSurface s(8, 1, 1);
        // One bit cannot hold a blend: alpha 0 draws nothing and alpha 1 already sets the pixel
        // fully.
        s.ops()->setPixel(&s.surface, 0, 0, &white, 0);
        s.ops()->setPixel(&s.surface, 1, 0, &white, 1);
        s.ops()->setPixel(&s.surface, 2, 0, &black, 255);
        s.ops()->setPixelOp(&s.surface, 3, 0, &black, DIS_ROP_NOT);
        EXPECT_EQ(s.at(0, 0), 0u);
        EXPECT_EQ(s.at(1, 0), 1u);
        EXPECT_EQ(s.at(2, 0), 0u);
        EXPECT_EQ(s.at(3, 0), 1u);
    }
}

TEST(DisDrawOps, FormatsWithoutDrawingLeaveEveryPixel)
{
    for (std::uint32_t bpp : {4u, 24u, 32u}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        TestSurface s(8, 8, bpp);
        ASSERT_EQ(s.result, 0u);
        // The pattern has both set and clear bits, so a write of zeros would be noticed as well as
        // a write of ones.
        std::memset(s.surface.pixels, 0x5A, s.bytes());
        const std::vector<std::uint8_t> before = s.copy();
        const DisDrawOps* o = s.ops();
        const DisColour c = colour(255, 255, 255);
        // Eight bytes are enough for the 2 x 2 bitmap and for the glyph's eight one-byte rows, so
        // short data cannot be the reason that nothing is drawn.
        const std::uint8_t bits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        DisBitmap b;
        b.width = 2;
        b.height = 2;
        b.kind = DIS_BITMAP_CUBE;
        b.data = bits;
        b.dataSize = sizeof bits;
        DisGlyph g;
        g.width = 8;
        g.height = 8;
        // With the pen on row 7 the glyph's top is 7 + 1 - 0 - 8 = row 0, so it fits the surface's
        // height exactly.
        g.yOffset = 0;
        g.bits = bits;
        // The table must hold a callable function for these operations even where the depth has no
        // drawing, because callers do not test the entries. The shapes lie inside the surface, so
        // it is not the clip that stops them.
        o->setPixel(&s.surface, 1, 1, &c, 255);
        o->setPixelOp(&s.surface, 1, 1, &c, 0);
        o->hLine(&s.surface, 0, 0, 8, &c, 255);
        o->hLineOp(&s.surface, 0, 0, 8, &c, 3);
        o->hLinePattern(&s.surface, 0, 0, 8, &c, 255);
        o->vLine(&s.surface, 0, 0, 8, &c, 255);
        o->vLineOp(&s.surface, 0, 0, 8, &c, 3);
        o->vLinePattern(&s.surface, 0, 0, 8, &c, 255);
        o->line(&s.surface, 0, 0, 7, 7, &c, 2, 255);
        o->lineOp(&s.surface, 0, 0, 7, 7, &c, 0);
        o->linePattern(&s.surface, 0, 0, 7, 7, &c, 255);
        o->rect(&s.surface, 0, 0, 8, 8, &c, 255);
        o->rectOp(&s.surface, 0, 0, 8, 8, &c, 1);
        o->rectPattern(&s.surface, 0, 0, 8, 8, &c, 255);
        o->fillRect(&s.surface, 0, 0, 8, 8, &c, 255);
        o->fillRectOp(&s.surface, 0, 0, 8, 8, &c, 0);
        o->circle(&s.surface, 4, 4, 3, &c, 255, 255);
        o->circleOp(&s.surface, 4, 4, 3, &c, 255, 0);
        o->circlePattern(&s.surface, 4, 4, 3, &c, 255, 255);
        o->fillCircle(&s.surface, 4, 4, 3, &c, 255, 255);
        o->fillCircleOp(&s.surface, 4, 4, 3, &c, 255, 0);
        o->bitmap(&s.surface, 0, 0, &b, 255);
        o->bitmapOp(&s.surface, 0, 0, &b, 0);
        o->stencil(&s.surface, 0, 0, &b, &c, 255);
        o->stencilOp(&s.surface, 0, 0, &b, &c, 0);
        (void)o->glyphFast(&s.surface, 0, 7, &g, &c, 255);
        (void)o->glyph(&s.surface, 0, 7, &g, &c, 255);
        EXPECT_EQ(s.copy(), before);
    }
}

TEST(DisRunLength, DecodesEachCode)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> pixels;
    };
    // Bytes up to 0xEF stand for themselves. F2 and F5 repeat the next byte 2 + 3 = 5 and 5 + 3 =
    // 8 times. After FE, a byte of 10 or 20 repeats the following value 17 or 33 times, one more
    // than the byte says, while 0A gives the single pixel FA. FF splits the next byte into two
    // pixels: 3A becomes F3 and FA.
    const Case cases[] = {
        {"F5 02", {0xF5, 0x02}, std::vector<std::uint8_t>(8, 2)},
        {"FE 0A", {0xFE, 0x0A}, {0xFA}},
        {"FE 10 03", {0xFE, 0x10, 0x03}, std::vector<std::uint8_t>(17, 3)},
        {"FF 01", {0xFF, 0x01}, {0xF0, 0xF1}},
        {"F2 07", {0xF2, 0x07}, std::vector<std::uint8_t>(5, 7)},
        {"FE 20 09", {0xFE, 0x20, 0x09}, std::vector<std::uint8_t>(33, 9)},
        {"FF 3A", {0xFF, 0x3A}, {0xF3, 0xFA}},
        {"plain bytes", {0x01, 0xEF}, {0x01, 0xEF}},
        {"a run without its value ends the stream", {0x05, 0xF5}, {0x05}},
        {"FE n without its value", {0xFE, 0x20}, {}},
        {"FF without its pair", {0xFF}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> got;
        // The limit of 1000 lies far above every expected length, so these streams end with their
        // data and the returned count shows what was decoded.
        const std::uint32_t n = dis_decodeRunLength(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), 1000,
                                                    [&](std::uint32_t, std::uint8_t v) { got.push_back(v); });
        EXPECT_EQ(got, c.pixels);
        EXPECT_EQ(n, c.pixels.size());
    }
    std::uint32_t calls = 0;
    // The limit of 3 cuts the run of 8 in its middle, which keeps a long run from writing past the
    // bitmap. The temporary vector lives until the call has returned.
    EXPECT_EQ(dis_decodeRunLength(std::vector<std::uint8_t>{0xF5, 0x02}.data(), 2, 3, [&](std::uint32_t, std::uint8_t) { ++calls; }), 3u);
    EXPECT_EQ(calls, 3u);
}

TEST(DisBitmapOps, KindsPerFormat)
{
    // 3 x 2 cube bitmap: white, red, black / black, white, transparent-index 7.
    const std::uint8_t cube[6] = {215, 180, 0, 0, 215, 7};
    DisBitmap b;
    b.width = 3;
    b.height = 2;
    b.kind = DIS_BITMAP_CUBE;
    b.data = cube;
    b.dataSize = sizeof cube;
    {
        TestSurface s(4, 4, 8);
        s.ops()->bitmap(&s.surface, 1, 1, &b, 255);
        EXPECT_EQ(s.at(1, 1), 215u);
        EXPECT_EQ(s.at(2, 1), 180u);
        EXPECT_EQ(s.at(3, 2), 7u);
        DisBitmap t = b;
        t.transparent = true;
        // Leaving out the white pixels leaves red at (1, 0) and index 7 at (2, 1); the black ones
        // are drawn but are zero and do not count as set.
        t.transparentIndex = 215;
        TestSurface s2(4, 4, 8);
        s2.ops()->bitmap(&s2.surface, 0, 0, &t, 255);
        EXPECT_EQ(s2.setPixels(), points({{1, 0}, {2, 1}}));
    }
    {
        TestSurface s(4, 4, 1);
        s.ops()->bitmap(&s.surface, 0, 0, &b, 255);
        // Index 7 has levels 0, 1, 1 and stays off for the same reason as red.
        EXPECT_EQ(s.setPixels(), points({{0, 0}, {1, 1}}));  // red has a zero level: off
    }
    {
        TestSurface s(4, 4, 16);
        s.ops()->bitmap(&s.surface, -1, 0, &b, 255);  // partly left of the clip: shows its right part in place
        EXPECT_EQ(s.at(0, 0), 0xF800u);
        EXPECT_EQ(s.at(0, 1), 0xFFFFu);
        // Level 1 is 51 of 255, so green is 51 >> 2 = 12 and blue 51 >> 3 = 6: 12 x 32 + 6 =
        // 0x186.
        EXPECT_EQ(s.at(1, 1), 0x0186u);  // cube 7: green and blue level 1
    }
    {
        // Kind 0 at 8 and 16 bits; not at 1 bit; never when transparent.
        const std::uint8_t bits[2] = {0xA0, 0x40};
        DisBitmap k0;
        k0.width = 3;
        k0.height = 2;
        k0.kind = DIS_BITMAP_1BPP;
        k0.data = bits;
        k0.dataSize = 2;
        TestSurface s8(4, 4, 8);
        // A background of 9 tells a clear bit, which is drawn as 0, from a pixel outside the
        // bitmap, which keeps its 9.
        std::memset(s8.surface.pixels, 9, s8.bytes());
        s8.ops()->bitmap(&s8.surface, 0, 0, &k0, 255);
        EXPECT_EQ(s8.at(0, 0), 215u);
        EXPECT_EQ(s8.at(1, 0), 0u);
        EXPECT_EQ(s8.at(1, 1), 215u);
        EXPECT_EQ(s8.at(3, 0), 9u);
        TestSurface s1(4, 4, 1);
        s1.ops()->bitmap(&s1.surface, 0, 0, &k0, 255);
        EXPECT_TRUE(s1.setPixels().empty());
        k0.transparent = true;
        TestSurface s16(4, 4, 16);
        s16.ops()->bitmap(&s16.surface, 0, 0, &k0, 255);
        EXPECT_TRUE(s16.setPixels().empty());
    }
}

TEST(DisBitmapOps, DataShorterThanTheBitmapDrawsNothing)
{
    const std::uint8_t cube[6] = {215, 215, 215, 215, 215, 215};
    for (std::uint32_t bpp : {1u, 8u, 16u}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        DisBitmap b;
        b.width = 3;
        b.height = 2;
        b.kind = DIS_BITMAP_CUBE;
        b.data = cube;
        // Six pixels need six bytes. The array does hold them, so only the stated size can make
        // the drawing refuse; it must not draw the five it has.
        b.dataSize = 5;
        TestSurface s(4, 4, bpp);
        s.ops()->bitmap(&s.surface, 0, 0, &b, 255);
        const DisColour white = colour(255, 255, 255);
        s.ops()->stencil(&s.surface, 0, 0, &b, &white, 255);
        EXPECT_TRUE(s.setPixels().empty());
        b.kind = DIS_BITMAP_1BPP;
        // Each row of three one-bit pixels takes a whole byte, so two rows need 2.
        b.dataSize = 1;
        s.ops()->bitmap(&s.surface, 0, 0, &b, 255);
        EXPECT_TRUE(s.setPixels().empty());
    }
}

TEST(DisBitmapOps, RunLengthBitmapStopsWhereItsDataEnds)
{
    // 4 x 2 pixels: a run of five 7s, then the data ends.
    const std::uint8_t rle[] = {0xF2, 0x07, 0xF5};
    DisBitmap b;
    b.width = 4;
    b.height = 2;
    b.kind = DIS_BITMAP_RLE;
    b.data = rle;
    b.dataSize = sizeof rle;
    TestSurface s(6, 3, 8);
    s.ops()->bitmap(&s.surface, 1, 0, &b, 255);
    EXPECT_EQ(s.setPixels(), points({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}}));
    TestSurface s16(6, 3, 16);
    s16.ops()->bitmap(&s16.surface, 1, 0, &b, 255);
    // Run-length bitmaps are drawn at 8 bits but not at 16.
    EXPECT_TRUE(s16.setPixels().empty());
}

TEST(DisBitmapOps, StencilAndGlyphs)
{
    const std::uint8_t cube[4] = {1, 0, 0, 1};
    DisBitmap b;
    b.width = 2;
    b.height = 2;
    b.kind = DIS_BITMAP_CUBE;
    b.transparent = true;
    b.transparentIndex = 0;
    b.data = cube;
    b.dataSize = 4;
    TestSurface s(8, 8, 8);
    const DisColour white = colour(255, 255, 255);
    // A stencil uses the bitmap only as a mask: pixels other than the transparent index 0 are
    // painted in the given colour, and their own value 1 is not used.
    s.ops()->stencil(&s.surface, 0, 0, &b, &white, 255);
    EXPECT_EQ(s.setPixels(), points({{0, 0}, {1, 1}}));

    // A 3 x 2 glyph: top row X.X, bottom row .X.; pen on the baseline.
    const std::uint8_t bits[2] = {0xA0, 0x40};
    DisGlyph g;
    g.width = 3;
    g.height = 2;
    g.xOffset = 1;
    g.yOffset = 1;
    g.bits = bits;
    TestSurface t(8, 8, 1);
    EXPECT_EQ(t.ops()->glyph(&t.surface, 2, 5, &g, &white, 255), 0u);
    // Top-left at (2 + 1, 5 + 1 - 1 - 2) = (3, 3).
    EXPECT_EQ(t.setPixels(), points({{3, 3}, {5, 3}, {4, 4}}));
    TestSurface u(8, 8, 1);
    // The glyph would cover columns 6 + 1 = 7 to 9, but the last column is 7. glyphFast then draws
    // none of it, not even the column that fits, and reports the edge it crosses.
    EXPECT_EQ(u.ops()->glyphFast(&u.surface, 6, 5, &g, &white, 255), DIS_CLIP_RIGHT);
    EXPECT_TRUE(u.setPixels().empty());
    EXPECT_EQ(dis_glyphClip(&u.surface, 6, 5, &g), DIS_CLIP_RIGHT);
    // From pen x 2 the glyph covers columns 3 to 5 and rows 3 to 4, so no edge is crossed and the
    // answer is 0.
    EXPECT_EQ(dis_glyphClip(&u.surface, 2, 5, &g), 0u);
}

}  // namespace
