/*
 * Checks the text, bitmap and bar regions that draw into a display's layers, together with
 * blinking and the LED modes. Most tests add one region to the base layer of a small 1-bit
 * display, set its style and kind, give it content and then compare the layer's pixels with a
 * drawn picture or a set of points. Setting content paints at once, so those tests need no
 * update(); blinking depends on the clock and does. The rest check result codes, limits and what
 * null or unattached regions answer.
 */
#include "minilcd_Region.h"

#include "minilcd_FrameBuff.h"
#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using minilcd_test::colour;
using minilcd_test::ManualClock;
using minilcd_test::points;
using namespace MINILCD;

using minilcd_test::u8;

// A 1-bit display with one region on its base layer; pixels read from the
// base layer (1 = white).
class RegionFixture : public ::testing::Test {
protected:
    // One bit per pixel keeps expected pictures to two characters; tests must stay within these 40
    // x 24 pixels.
    void SetUp() override { ASSERT_EQ(root.createRoot(40, 24, 1, nullptr), 0u); }

    // Adds region 7 to layer 0. It uses EXPECT because the fatal ASSERT macros cannot be used in a
    // function that returns a value; after a failed add, findRegion gives a null region object,
    // not a null pointer.
    Region* add(std::uint32_t type, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t capacity = 0)
    {
        EXPECT_EQ(root.addRegion(7, 0, type, capacity, x, y, w, h), 0u);
        return root.findRegion(7);
    }

    // Reads the base layer and not the composed root, so no update is needed first. For (10, 1) it
    // takes byte 1 * 5 + 1 = 6 and shifts it by 5. There is no range check, so x and y must lie on
    // the layer.
    bool pixel(int x, int y) const
    {
        DisSurface s;
        (void)root.findLayer(0)->getSurface(&s);
        return (s.pixels[y * ((s.width + 7) / 8) + x / 8] >> (7 - (x & 7)) & 1) != 0;
    }

    // "#" white, "." black, over a rectangle of the layer.
    std::vector<std::string> picture(int x0, int y0, int w, int h) const
    {
        std::vector<std::string> rows;
        for (int y = y0; y < y0 + h; ++y) {
            std::string row;
            for (int x = x0; x < x0 + w; ++x) {
                row += pixel(x, y) ? '#' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    MiniLcdFrameBuff root;
};

// At full value the bar is a one pixel frame without its corners, then a one pixel gap, then a
// fill of 16 x 4 that lacks its corners as well.
TEST_F(RegionFixture, RoundedBarGrowingRight)
{
    Region* bar = add(2, 0, 0, 20, 8);
    // Regions start out inverted, so the tests that compare pictures set a plain style before they
    // draw.
    ASSERT_EQ(bar->setStyle(false, false, false, 0), 0u);
    ASSERT_EQ(bar->setBarKind(2, 2), 0u);
    ASSERT_EQ(bar->setValue(0, 255), 0u);
    const std::vector<std::string> expected = {
        ".##################.",
        "#..................#",
        "#..##############..#",
        "#.################.#",
        "#.################.#",
        "#..##############..#",
        "#..................#",
        ".##################.",
    };
    EXPECT_EQ(picture(0, 0, 20, 8), expected);
    // The first column to the right of the region must stay untouched.
    EXPECT_FALSE(pixel(20, 0));
}

// Start and end lie on a scale of 0 to 255 along the direction of growth. Upwards to 128 in six
// rows fills the lower three. Leftwards from 128 to 255 in six columns leaves the two on the right
// black. A plain bar with end 0 shows no fill at all.
TEST_F(RegionFixture, BarStylesAndDirections)
{
    struct Case {
        const char* label;
        std::uint32_t style, direction, start, end;
        std::int32_t w, h;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {"framed, down, full", 1, 0, 0, 255, 4, 10,
         {"####", "####", "####", "####", "####", "####", "####", "####", "####", "####"}},
        {"framed, up, half", 1, 1, 0, 128, 4, 6, {"####", "#..#", "#..#", "####", "####", "####"}},
        {"plain, end 0: background only", 0, 2, 0, 0, 6, 2, {"......", "......"}},
        {"plain, right, full", 0, 2, 0, 255, 6, 2, {"######", "######"}},
        {"plain, left, from 128", 0, 3, 128, 255, 6, 2, {"####..", "####.."}},
        {"slider of width 3: a knob of 1", 3, 2, 0, 255, 3, 3, {"..#", "###", "..#"}},
        {"slider, down, start", 3, 0, 0, 0, 3, 8, {"###", "###", "###", "###", ".#.", ".#.", "...", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the previous region 7, since findRegion would return the older duplicate. The
        // base layer keeps its pixels, so the new bar also has to paint its background over the
        // last picture.
        ASSERT_EQ(root.reset(), 0u);
        Region* bar = add(2, 2, 1, static_cast<std::uint32_t>(c.w), static_cast<std::uint32_t>(c.h));
        ASSERT_EQ(bar->setStyle(false, false, false, 0), 0u);
        ASSERT_EQ(bar->setBarKind(c.style, c.direction), 0u);
        ASSERT_EQ(bar->setValue(c.start, c.end), 0u);
        EXPECT_EQ(picture(2, 1, c.w, c.h), c.picture);
    }
}

TEST_F(RegionFixture, BarValueChecks)
{
    Region* bar = add(2, 0, 0, 10, 4);
    const std::vector<std::string> before = picture(0, 0, 10, 4);
    // A start beyond the end is refused before anything is drawn, which the unchanged picture
    // confirms.
    EXPECT_EQ(bar->setValue(200, 100), 0x80000001u);
    EXPECT_EQ(picture(0, 0, 10, 4), before);
    // An unknown style is accepted here and only refused by setValue, again without drawing.
    ASSERT_EQ(bar->setBarKind(9, 0), 0u);
    EXPECT_EQ(bar->setValue(0, 10), 0x80000001u);
    EXPECT_EQ(picture(0, 0, 10, 4), before);
    // Calls meant for another type of region answer 0x80000002 on a bar.
    EXPECT_EQ(bar->setText(u8("x"), 0, true), 0x80000002u);
    EXPECT_EQ(bar->setBitmap(0, nullptr, 0), 0x80000002u);
    EXPECT_EQ(bar->setFont(dis_fontSet(0), 0, false, false, false), 0x80000002u);
    EXPECT_EQ(bar->setAlignment(0, 0, 0, 0), 0x80000002u);
}

TEST_F(RegionFixture, TextBufferKeepsItsCapacity)
{
    // The cast holds because type 0 makes a TextRegion; text() and makeTextBuffer() are called
    // through that type. The capacity is 6 characters.
    TextRegion* text = static_cast<TextRegion*>(add(0, 0, 0, 40, 12, 6));
    ASSERT_EQ(text->setFont(dis_fontSet(2), 0, false, false, false), 0u);
    // A length of 0 takes the whole string, and true replaces the old text. Of twelve characters
    // the first six fit, so "Hello," remains.
    ASSERT_EQ(text->setText(u8("Hello, world"), 0, true), 0u);
    EXPECT_STREQ(text->text(), "Hello,");
    ASSERT_EQ(text->setText(u8("!"), 0, false), 0u);  // full: appending changes nothing
    EXPECT_STREQ(text->text(), "Hello,");
    // A length of 2 takes just "ab"; the append that follows fits and gives "abcd".
    ASSERT_EQ(text->setText(u8("abcdef"), 2, true), 0u);
    EXPECT_STREQ(text->text(), "ab");
    ASSERT_EQ(text->setText(u8("cd"), 0, false), 0u);
    EXPECT_STREQ(text->text(), "abcd");
    EXPECT_EQ(text->setText(nullptr, 0, true), 0x80000001u);
    EXPECT_EQ(text->setFont(dis_fontSet(2), 5, false, false, false), 0x80000001u);
    // The region got its buffer when it was added, and a second one is refused.
    EXPECT_EQ(text->makeTextBuffer(4), 0x80000006u);
    TextRegion loose;
    EXPECT_EQ(loose.makeTextBuffer(0), 0x80000001u);
    EXPECT_EQ(loose.setText(u8("x"), 0, true), 0x80000005u);
}

// Synthetic font with the metrics of "Mixer6x7": every glyph one pixel at its
// top-left.
const std::uint8_t kDot[7] = {0x80, 0, 0, 0, 0, 0, 0};
// Twelve rows of eight entries give the 96 glyphs for the codes 0x20 to 0x7F.
const std::uint8_t* const kDotTable[96] = {
#define D8 kDot, kDot, kDot, kDot, kDot, kDot, kDot, kDot
    D8, D8, D8, D8, D8, D8, D8, D8, D8, D8, D8, D8,
#undef D8
};
// An entry of zeros ends the list of ranges, and the list of set ranges below ends in the same
// way.
const DisFontRange kDotRanges[] = {{0x20, 0x7F, kDotTable, nullptr}, {0, 0, nullptr, nullptr}};
const DisFont kDotFont = {"Dot", 0, 6, 0, 5, 7, 0, 0, 127, kDotRanges};
const DisFontSetRange kDotSetRanges[] = {{0x0000, 0xFFFF, {&kDotFont, nullptr, nullptr, nullptr, nullptr, nullptr}},
                                         {0, 0, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}};
const DisFontSet kDotSet = {3, kDotSetRanges};

TEST_F(RegionFixture, TextLayout)
{
    struct Case {
        const char* label;
        const char* text;
        std::uint32_t hAlign, vAlign;
        std::int32_t xOffset, yOffset;
        std::set<std::pair<int, int>> dots;
    };
    // Region at (2, 1), 30 x 22; dots are the glyphs' top-left pixels.
    const Case cases[] = {
        {"one line, top left", "ab", 0, 0, 0, 0, points({{2, 1}, {8, 1}})},
        {"offsets", "a", 0, 0, 3, 2, points({{5, 3}})},
        {"two lines, spacing 1", "a\nb", 0, 0, 0, 0, points({{2, 1}, {2, 9}})},
        {"ESC [ N 3 m: three rows between lines", "a\x1b[N3m\nb", 0, 0, 0, 0, points({{2, 1}, {2, 11}})},
        {"right", "ab", 2, 0, 0, 0, points({{21, 1}, {27, 1}})},
        {"centred", "ab", 1, 0, 0, 0, points({{11, 1}, {17, 1}})},
        {"bottom", "a", 0, 2, 0, 0, points({{2, 16}})},
        {"middle", "a", 0, 1, 0, 0, points({{2, 8}})},
        {"at most five lines", "a\nb\nc\nd\ne\nf", 0, 0, 0, 0,
         points({{2, 1}, {2, 9}, {2, 17}, {2, 25}, {2, 33}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(root.reset(), 0u);
        ASSERT_EQ(root.addRegion(7, 0, 0, 40, 2, 1, 30, 22), 0u);
        Region* text = root.findRegion(7);
        ASSERT_EQ(text->setStyle(false, false, false, 0), 0u);
        ASSERT_EQ(text->setFont(&kDotSet, 0, false, false, false), 0u);
        // Font and alignment are set before the text, because setText draws with what is set at
        // that moment.
        ASSERT_EQ(text->setAlignment(c.hAlign, c.vAlign, c.xOffset, c.yOffset), 0u);
        ASSERT_EQ(text->setText(u8(c.text), 0, true), 0u);
        std::set<std::pair<int, int>> dots;
        // Scans the whole display, so a dot drawn outside the region also fails the case.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (pixel(x, y)) {
                    dots.insert({x, y});
                }
            }
        }
        // Dots below the region are clipped away.
        std::set<std::pair<int, int>> visible;
        for (const auto& d : c.dots) {
            // The region covers rows 1 to 22, so 22 is the last row where a dot can show.
            if (d.second <= 22) {
                visible.insert(d);
            }
        }
        EXPECT_EQ(dots, visible);
    }
}

// Moving a region must wipe the place it leaves and the place it takes, but draw nothing until
// redraw().
TEST_F(RegionFixture, SetRectClearsOldAndNewAreas)
{
    Region* bar = add(2, 0, 0, 6, 4);
    ASSERT_EQ(bar->setStyle(false, false, false, 0), 0u);
    ASSERT_EQ(bar->setBarKind(0, 2), 0u);
    ASSERT_EQ(bar->setValue(0, 255), 0u);
    // Something white where the new rectangle goes.
    DisSurface s;
    ASSERT_EQ(root.findLayer(0)->getSurface(&s), 0u);
    const DisColour white = colour(255, 255, 255);
    dis_drawOps(&s)->fillRect(&s, 10, 10, 6, 4, &white, 255);
    // Two white columns just right of the new rectangle; they must survive, which shows that the
    // clearing stops at its edge.
    dis_drawOps(&s)->fillRect(&s, 16, 10, 2, 4, &white, 255);
    ASSERT_EQ(bar->setRect(10, 10, 6, 4), 0u);
    EXPECT_EQ(picture(0, 0, 6, 4), std::vector<std::string>(4, "......"));
    EXPECT_EQ(picture(10, 10, 8, 4), std::vector<std::string>(4, "......##"));
    ASSERT_EQ(bar->redraw(), 0u);
    EXPECT_EQ(picture(10, 10, 6, 4), std::vector<std::string>(4, "######"));
}

// The on phase comes in the later part of each period. Interval 1 is off up to 437, on from 438 to
// 999 and off again at 1000. With interval 2 the pattern repeats after 500, so 719 matches 219 and
// is on.
TEST_F(RegionFixture, BlinkingPhase)
{
    ManualClock clock;
    struct Case {
        std::uint32_t interval;
        std::uint32_t at;
        bool on;
    };
    const Case cases[] = {
        {1, 0, false}, {1, 437, false}, {1, 438, true}, {1, 999, true}, {1, 1000, false}, {1, 1438, true},
        {2, 218, false}, {2, 219, true}, {2, 500, false}, {2, 719, true},
        {0, 1749, false}, {0, 1750, true}, {3, 438, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " at " + std::to_string(c.at));
        ASSERT_EQ(root.reset(), 0u);
        Region* bar = add(2, 0, 0, 4, 4);
        // The clock is set before the style, as setStyle starts the time line that the offset
        // below is measured from.
        clock.set(1000000);
        ASSERT_EQ(bar->setStyle(false, false, true, c.interval), 0u);
        ASSERT_EQ(bar->setBarKind(0, 2), 0u);
        // A plain bar with end 0 shows only its background, so one pixel is enough to tell the
        // phase.
        ASSERT_EQ(bar->setValue(0, 0), 0u);
        clock.advance(c.at);
        // The region notices the passed time only when the display is updated; this sets the style
        // bit and redraws it.
        ASSERT_EQ(root.update(), 0u);
        EXPECT_EQ((bar->style() & 8) != 0, c.on);
        // blinkB swaps the background in the on phase.
        EXPECT_EQ(pixel(0, 0), c.on);
    }
    ASSERT_EQ(root.reset(), 0u);
    Region* steady = add(2, 0, 0, 4, 4);
    // Without a blink flag no time line runs, even though an interval is given.
    ASSERT_EQ(steady->setStyle(true, false, false, 1), 0u);
    EXPECT_FALSE(steady->timeLine().isRunning());
}

// A 4 x 4 white bitmap in a 3 x 2 region must lose its fourth column and its lower two rows. The
// compared picture starts one pixel outside the region, so spilling over an edge would show.
TEST_F(RegionFixture, BitmapRegionDrawsClippedToItself)
{
    Region* r = add(1, 4, 4, 3, 2);
    const std::uint8_t cube[16] = {215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215, 215};
    DisBitmap b;
    b.width = 4;
    b.height = 4;
    b.kind = DIS_BITMAP_CUBE;
    b.data = cube;
    b.dataSize = sizeof cube;
    ASSERT_EQ(r->setBitmap(0, &b, 0), 0u);
    EXPECT_EQ(picture(3, 3, 6, 4), (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
    // A bitmap region accepts a null bitmap, where a bar refuses the call altogether.
    EXPECT_EQ(r->setBitmap(0, nullptr, 0), 0u);
    EXPECT_EQ(r->setValue(0, 1), 0x80000002u);
}

TEST_F(RegionFixture, AddRegionChecks)
{
    EXPECT_EQ(root.addRegion(1, 9, 2, 0, 0, 0, 4, 4), 0x80000004u);  // no layer 9
    EXPECT_EQ(root.addRegion(1, 0, 3, 0, 0, 0, 4, 4), 0x80000001u);  // no type 3
    EXPECT_EQ(root.addRegion(1, 0, 2, 0, 0, 0, 0, 4), 0x80000001u);  // width 0
    // None of the refused calls may leave a region behind in the list.
    EXPECT_EQ(root.firstRegion(), nullptr);
    ASSERT_EQ(root.addRegion(1, 0, 2, 0, 0, 0, 4, 4), 0u);
    ASSERT_EQ(root.addRegion(1, 0, 1, 0, 0, 0, 4, 4), 0u);  // duplicates: the first is found
    EXPECT_EQ(root.findRegion(1), root.firstRegion());
    EXPECT_TRUE(root.findRegion(2)->isNull());
}

TEST(Region, UnattachedAndNullRegions)
{
    BarRegion bar;
    EXPECT_FALSE(bar.isAttached());
    EXPECT_EQ(bar.style(), 4);  // inverted until a style is set
    EXPECT_EQ(bar.setValue(0, 1), 0x80000005u);
    EXPECT_EQ(bar.clear(), 0x80000005u);
    EXPECT_EQ(bar.setRect(0, 0, 1, 1), 0x80000005u);
    EXPECT_EQ(bar.setBarKind(3, 1), 0u);  // whether or not attached
    // The style is stored above the two direction bits: style 3 with direction 1 gives 3 * 4 + 1 =
    // 13.
    EXPECT_EQ(bar.barFlags(), 3 * 4 + 1);
    NullRegion& n = NullRegion::instance();
    EXPECT_TRUE(n.isNull());
    // The null region answers success to attach() but does not become attached: clear() below
    // still reports 0x80000005, and its layer is the null buffer.
    EXPECT_EQ(n.attach(&NullFrameBuff::instance(), 1, 0, 0, 1, 1), 0u);
    EXPECT_EQ(n.setStyle(true, true, true, 1), 0u);
    EXPECT_EQ(n.tick(), 0u);
    EXPECT_EQ(n.setText(u8("x"), 0, true), 0x80000002u);
    EXPECT_EQ(n.clear(), 0x80000005u);
    EXPECT_EQ(n.layer(), &NullFrameBuff::instance());
}

// Setting modes 1 to 6 starts a time line with the listed curve, duration and repeat, while 0 and
// 7 leave none running. The four values passed with a mode go into colourB; colourA keeps its
// zeros.
TEST(MiniLcdLed, ModesRunTheirTimeLines)
{
    ManualClock clock;
    struct Case {
        std::uint32_t mode;
        bool running;
        std::uint32_t curve, duration, repeat;
    };
    const Case cases[] = {
        {1, true, 1, 1000, 0}, {2, true, 1, 1000, 0}, {3, true, 1, 200, 0}, {4, true, 1, 1000, 0},
        {5, true, 2, 1000, 0}, {6, true, 1, 1000, 1}, {7, false, 0, 0, 0},  {0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MiniLcdLed led;
        ASSERT_EQ(led.setMode(c.mode, 1, 2, 3, 4), 0u);
        EXPECT_EQ(led.mode, c.mode);
        EXPECT_EQ(led.colourB[3], 4);
        EXPECT_EQ(led.colourA[3], 0);
        EXPECT_EQ(led.timeLine.isRunning(), c.running);
        if (c.running) {
            EXPECT_EQ(led.timeLine.curve(), c.curve);
            EXPECT_EQ(led.timeLine.duration(), c.duration);
            EXPECT_EQ(led.timeLine.repeat(), c.repeat);
        }
    }
    MiniLcdLed led;
    ASSERT_EQ(led.setMode(1, 0, 0, 0, 0), 0u);
    // Changing to mode 7 has to stop the time line that mode 1 started, and still takes the new
    // colour.
    ASSERT_EQ(led.setMode(7, 9, 8, 7, 6), 0u);
    EXPECT_FALSE(led.timeLine.isRunning());
    EXPECT_EQ(led.colourB[0], 9);
    // setColour writes the same values to both colours, unlike setMode.
    ASSERT_EQ(led.setColour(5, 6, 7, 8), 0u);
    EXPECT_EQ(led.colourA[1], 6);
    EXPECT_EQ(led.colourB[1], 6);
}

}  // namespace
