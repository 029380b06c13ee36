/*
 * Checks the rectangle arithmetic, time lines and frame buffers that a display is composed from.
 * Buffers collect a dirty rectangle and pass it to their parent on flush; a MiniLcdFrameBuff
 * composes its shown layers into a root surface when flushed or updated. The composing tests draw
 * the same shapes directly on a separate surface and compare the bytes, so a misplaced or stale
 * pixel fails them. Time-based tests set a manual clock, which has to be moved before the value or
 * update() that depends on it. Other tests pin down result codes, linking and release.
 */
#include "minilcd_FrameBuff.h"

#include "minilcd_Region.h"
#include "minilcd_objects.h"
#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using minilcd_test::colour;
using minilcd_test::ManualClock;
using minilcd_test::TestSurface;
using namespace MINILCD;

// Records what a child reports.
class Recorder : public IFrameBuffCallback {
public:
    // Stores each report in the order it comes and answers 0 for success, so tests can check the
    // number and order of the reports as well as their areas.
    HResult onFrameBuffChanged(std::int32_t, FrameBuff*, const FrameRect& rect) override
    {
        rects.push_back(rect);
        return 0;
    }
    std::vector<FrameRect> rects;
};

// Prints both corners as stored. They are inclusive, so a 10 x 10 area at the origin reads
// "(0,0,9,9)".
std::string str(const FrameRect& r)
{
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2) + ")";
}

// Joins the rectangles without a separator; no reports at all give an empty string.
std::string str(const std::vector<FrameRect>& rs)
{
    std::string out;
    for (const FrameRect& r : rs) {
        out += str(r);
    }
    return out;
}

// Edges are inclusive: size 4 x 5 at (2, 3) ends at 2 + 4 - 1 = 5 and 3 + 5 - 1 = 7. Operations
// answer 0 when they were applied and 1 when there was nothing to work on, such as an empty
// receiver or an empty rectangle to add. Intersecting with an empty rectangle still counts as
// applied and empties the receiver.
TEST(FrameRect, Operations)
{
    EXPECT_TRUE(FrameRect().isEmpty());
    EXPECT_EQ(FrameRect::fromSize(2, 3, 4, 5), FrameRect(2, 3, 5, 7));
    EXPECT_TRUE(FrameRect::fromSize(2, 3, 0, 5).isEmpty());
    FrameRect a(0, 0, 9, 9);
    EXPECT_EQ(a.intersect(FrameRect(5, 5, 20, 20)), 0);
    EXPECT_EQ(a, FrameRect(5, 5, 9, 9));
    FrameRect empty;
    EXPECT_EQ(empty.intersect(a), 1);
    EXPECT_TRUE(empty.isEmpty());
    FrameRect b(0, 0, 3, 3);
    EXPECT_EQ(b.intersect(FrameRect()), 0);
    EXPECT_TRUE(b.isEmpty());
    FrameRect c;
    // Uniting into an empty rectangle takes over the other one, rather than stretching from some
    // default corner.
    EXPECT_EQ(c.unite(FrameRect(1, 1, 2, 2)), 0);
    EXPECT_EQ(c.unite(FrameRect(5, 0, 6, 1)), 0);
    EXPECT_EQ(c, FrameRect(1, 0, 6, 2));
    EXPECT_EQ(c.unite(FrameRect()), 1);
    EXPECT_EQ(c.offset(1, 1), 0);
    EXPECT_EQ(c, FrameRect(2, 1, 7, 3));
    EXPECT_EQ(empty.offset(1, 1), 1);
    // One shared corner pixel, (7, 3), is enough to intersect; starting one column further right,
    // at 8, is not.
    EXPECT_TRUE(c.intersects(FrameRect(7, 3, 9, 9)));
    EXPECT_FALSE(c.intersects(FrameRect(8, 3, 9, 9)));
    EXPECT_FALSE(c.intersects(FrameRect()));
    FrameRect d(0, 0, 9, 9);
    EXPECT_EQ(d.clipTo(5, 5, 0, 3), 0);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.clipTo(0, 0, 5, 5), 1);
    FrameRect e(0, 0, 1, 1);
    EXPECT_EQ(e.uniteWith(0, 0, -1, 5), 1);
    // The arguments are a position and a size, so this adds the area (4, 4) to (5, 5).
    EXPECT_EQ(e.uniteWith(4, 4, 2, 2), 0);
    EXPECT_EQ(e, FrameRect(0, 0, 5, 5));
}

// A shown layer must report the place it leaves as well as the one it enters, or its old image
// would stay on the parent. Moving by 4 joins (0,0,9,9) and (4,0,13,9) into one report; moving by
// 20 keeps two, with the old place first.
TEST(FrameBuff, MovesReportOldAndNewPlaces)
{
    struct Case {
        const char* label;
        bool shown;
        std::int32_t x, y;
        std::string reports;
    };
    const Case cases[] = {
        {"a few pixels: one union", true, 4, 0, "(0,0,13,9)"},
        {"far: old then new", true, 20, 0, "(0,0,9,9)(20,0,29,9)"},
        {"hidden: nothing", false, 4, 0, ""},
        {"same place: nothing", true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recorder parent;
        VirtualFrameBuff layer;
        ASSERT_EQ(layer.create(1, 10, 10, 1, &parent), 0u);
        if (c.shown) {
            ASSERT_EQ(layer.show(), 0u);
        }
        // Drops whatever creating and showing reported, so only the move is compared.
        parent.rects.clear();
        ASSERT_EQ(layer.moveTo(c.x, c.y), 0u);
        EXPECT_EQ(str(parent.rects), c.reports);
        // The position is stored even for a hidden layer that reports nothing.
        EXPECT_EQ(layer.x(), c.x);
    }
}

// Follows one buffer from before its creation to a clipped invalidate. Calls before create()
// answer 0x80000005 and a second create() answers 0x80000006.
TEST(FrameBuff, InvalidateAndFlush)
{
    Recorder parent;
    FrameBuff b;
    EXPECT_EQ(b.invalidateAll(), 0x80000005u);
    EXPECT_EQ(b.flush(), 0x80000005u);
    EXPECT_EQ(b.show(), 0x80000005u);
    DisSurface s;
    EXPECT_EQ(b.getSurface(&s), 0x80000005u);
    ASSERT_EQ(b.create(3, 8, 6, 8, &parent), 0u);
    EXPECT_EQ(b.create(3, 8, 6, 8, &parent), 0x80000006u);
    EXPECT_FALSE(b.isShown());
    EXPECT_EQ(b.invalidate(FrameRect(1, 1, 2, 2)), 0u);
    EXPECT_TRUE(b.dirty().isEmpty());  // hidden: ignored
    EXPECT_EQ(b.invalidateAll(), 0u);
    EXPECT_EQ(b.dirty(), FrameRect(0, 0, 7, 5));  // hidden or not
    ASSERT_EQ(b.moveTo(10, 20), 0u);
    // The dirty area is kept in the buffer's own coordinates and shifted by its position on the
    // way out: (0,0,7,5) at (10, 20) is reported as (10,20,17,25). A successful flush then empties
    // it.
    EXPECT_EQ(b.flush(), 0u);
    EXPECT_EQ(str(parent.rects), "(10,20,17,25)");
    EXPECT_TRUE(b.dirty().isEmpty());
    ASSERT_EQ(b.show(), 0u);
    // Flushes what showing may have marked, so the next check sees only its own rectangle.
    EXPECT_EQ(b.flush(), 0u);
    EXPECT_EQ(b.invalidate(FrameRect(-5, 4, 3, 100)), 0u);
    EXPECT_EQ(b.dirty(), FrameRect(0, 4, 3, 5));  // clipped to the buffer
}

// Builds the chain b, a, c through setNext alone and takes out the middle. The neighbours must
// then point at each other and the removed buffer at nothing, since stale links would outlive the
// buffers on this stack.
TEST(FrameBuff, LinkingOneSideLinksBoth)
{
    FrameBuff a;
    FrameBuff b;
    FrameBuff c;
    for (FrameBuff* f : {&a, &b, &c}) {
        ASSERT_EQ(f->create(1, 2, 2, 1, nullptr), 0u);
    }
    ASSERT_EQ(b.setNext(&a), 0u);
    EXPECT_EQ(a.prev(), &b);
    ASSERT_EQ(a.setNext(&c), 0u);
    EXPECT_EQ(c.prev(), &a);
    ASSERT_EQ(a.unlink(), 0u);
    EXPECT_EQ(b.next(), &c);
    EXPECT_EQ(c.prev(), &b);
    EXPECT_EQ(a.prev(), nullptr);
    EXPECT_EQ(a.next(), nullptr);
    // Each unlinks itself when destroyed (c, then b: reverse order of the stack).
    ASSERT_EQ(c.unlink(), 0u);
}

// Checks value(from, to), which maps the time since start() onto a range. A repeat of 0 runs
// without end and other counts hold the final value. Reverse mirrors the result: linear at 500 of
// 2000 is 25, reversed 75.
TEST(TimeLine, ValuesAlongTheCurves)
{
    ManualClock clock;
    struct Case {
        const char* label;
        std::uint32_t curve, duration, repeat, reverse;
        std::uint32_t after;
        std::int32_t from, to, value;
    };
    // Curve 2 rises and falls within one duration: at 100 of 400 it gives 50, at 200 the full 100,
    // and at 390 only 5 is left. Run once, it nevertheless rests at 100. In the rounding case 5 of
    // 1000 is 0.5 on a range of 100, which becomes 1.
    const Case cases[] = {
        {"curve 2 at a quarter", 2, 400, 0, 0, 100, 0, 100, 50},
        {"curve 2 at half time", 2, 400, 0, 0, 200, 0, 100, 100},
        {"curve 2 near the end", 2, 400, 0, 0, 390, 0, 100, 5},
        {"curve 2 endless starts again", 2, 400, 0, 0, 400, 0, 100, 0},
        {"curve 2 once stays at the end", 2, 400, 1, 0, 900, 0, 100, 100},
        {"linear, repeat 2, after the end", 1, 2000, 2, 0, 5000, 0, 100, 100},
        {"linear, repeat 2, reversed", 1, 2000, 2, 1, 5000, 0, 100, 0},
        {"linear, half way, reversed", 1, 2000, 0, 1, 500, 0, 100, 75},
        {"curve 3 at a fifth", 3, 1000, 1, 0, 200, 0, 100, 50},
        {"curve 6 starts half way", 6, 1200, 0, 0, 0, 0, 200, 100},
        {"rounding half away from zero", 1, 1000, 0, 0, 5, 0, 100, 1},
        {"backwards range", 1, 1000, 0, 0, 250, 100, 0, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts each case at the same start time. start() has to come after this and before the
        // advance, because the time that passes between them is what is measured.
        clock.set(5000000);
        TimeLine t;
        ASSERT_EQ(t.start(c.curve, c.duration, c.repeat, c.reverse), 0u);
        clock.advance(c.after);
        EXPECT_EQ(t.value(c.from, c.to), c.value);
    }
    // A time line that was not started answers the from value, while stop() and reverse() report
    // 0x80000003. Curves 0 and 10 and a duration of 0 are refused.
    TimeLine idle;
    EXPECT_EQ(idle.value(7, 100), 7);
    EXPECT_EQ(idle.stop(), 0x80000003u);
    EXPECT_EQ(idle.reverse(), 0x80000003u);
    EXPECT_EQ(idle.start(0, 100, 0, 0), 0x80000001u);
    EXPECT_EQ(idle.start(10, 100, 0, 0), 0x80000001u);
    EXPECT_EQ(idle.start(1, 0, 0, 0), 0x80000001u);
    // Reversing turns the motion round where it is.
    TimeLine t;
    ASSERT_EQ(t.start(1, 1000, 0, 0), 0u);
    clock.advance(300);
    EXPECT_EQ(t.value(0, 100), 30);
    // The value must not jump at the turn: it stays 30, then falls to 20 after another 100 of
    // 1000.
    ASSERT_EQ(t.reverse(), 0u);
    EXPECT_EQ(t.value(0, 100), 30);
    clock.advance(100);
    EXPECT_EQ(t.value(0, 100), 20);
    ASSERT_EQ(t.stop(), 0u);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.value(0, 100), 20);  // a stopped time line keeps answering
}

// A display of w x h at a depth with its layers.
struct Display {
    // Keeps the result in a field because the fatal ASSERT macros cannot be used in a constructor;
    // tests check it themselves.
    Display(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) { created = root.createRoot(w, h, bpp, nullptr); }
    MiniLcdFrameBuff root;
    HResult created;
};

// Walks the child list, so the base layer that createRoot makes is counted too: a fresh display
// gives 1.
int layerCount(const MiniLcdFrameBuff& root)
{
    int n = 0;
    for (FrameBuff* c = root.firstChild(); c != nullptr; c = c->next()) {
        ++n;
    }
    return n;
}

// Draws on two layers, composes them and expects the bytes of the same picture drawn on one
// surface. The layer at (13, 9) covers the base, so its inner rectangle at (1, 1) lands at (14,
// 10). Running it at 1, 8 and 16 bits covers the composing for each depth.
TEST(MiniLcdFrameBuff, ComposedRootEqualsDirectDrawing)
{
    for (std::uint32_t bpp : {1u, 8u, 16u}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits");
        Display d(40, 20, bpp);
        ASSERT_EQ(d.created, 0u);
        ASSERT_EQ(d.root.addLayer(1, 12, 8), 0u);
        FrameBuff* base = d.root.findLayer(0);
        FrameBuff* top = d.root.findLayer(1);
        ASSERT_FALSE(top->isNull());
        const DisColour white = colour(255, 255, 255);
        const DisColour grey = colour(102, 102, 102);
        DisSurface s;
        ASSERT_EQ(base->getSurface(&s), 0u);
        dis_drawOps(&s)->fillRect(&s, 3, 2, 30, 15, &grey, 255);
        dis_drawOps(&s)->line(&s, 0, 0, 39, 19, &white, 1, 255);
        // The shapes were drawn straight into the layer's surface, so the layer is told here that
        // its content changed.
        ASSERT_EQ(base->invalidateAll(), 0u);
        ASSERT_EQ(top->getSurface(&s), 0u);
        dis_drawOps(&s)->fillRect(&s, 0, 0, 12, 8, &white, 255);
        dis_drawOps(&s)->fillRect(&s, 1, 1, 10, 6, &grey, 255);
        ASSERT_EQ(d.root.showLayer(1), 0u);
        ASSERT_EQ(d.root.moveLayer(1, 13, 9), 0u);
        ASSERT_EQ(d.root.update(), 0u);
        EXPECT_TRUE(d.root.dirty().isEmpty());

        TestSurface expected(40, 20, bpp);
        const DisDrawOps* o = expected.ops();
        o->fillRect(&expected.surface, 3, 2, 30, 15, &grey, 255);
        o->line(&expected.surface, 0, 0, 39, 19, &white, 1, 255);
        o->fillRect(&expected.surface, 13, 9, 12, 8, &white, 255);
        o->fillRect(&expected.surface, 14, 10, 10, 6, &grey, 255);
        // A reference to the root's surface, read again below after the layer is hidden and the
        // root updated.
        const DisSurface& composed = d.root.surface();
        EXPECT_EQ(std::vector<std::uint8_t>(composed.pixels, composed.pixels + expected.bytes()), expected.copy());

        // Hiding the layer shows the base again where it was.
        ASSERT_EQ(d.root.hideLayer(1), 0u);
        ASSERT_EQ(d.root.update(), 0u);
        TestSurface baseOnly(40, 20, bpp);
        baseOnly.ops()->fillRect(&baseOnly.surface, 3, 2, 30, 15, &grey, 255);
        baseOnly.ops()->line(&baseOnly.surface, 0, 0, 39, 19, &white, 1, 255);
        EXPECT_EQ(std::vector<std::uint8_t>(composed.pixels, composed.pixels + baseOnly.bytes()), baseOnly.copy());
    }
}

// A layer five pixels wide at x 6 covers columns 6 to 10 and so straddles two bytes of the root.
// Its corner pixels (0, 0) and (4, 1) must land at (6, 1) and (10, 2).
TEST(MiniLcdFrameBuff, OneBitLayersAtAnyAlignment)
{
    Display d(24, 4, 1);
    ASSERT_EQ(d.root.addLayer(5, 5, 2), 0u);
    DisSurface s;
    ASSERT_EQ(d.root.findLayer(5)->getSurface(&s), 0u);
    const DisColour white = colour(255, 255, 255);
    dis_drawOps(&s)->setPixel(&s, 0, 0, &white, 255);
    dis_drawOps(&s)->setPixel(&s, 4, 1, &white, 255);
    ASSERT_EQ(d.root.showLayer(5), 0u);
    ASSERT_EQ(d.root.moveLayer(5, 6, 1), 0u);
    ASSERT_EQ(d.root.update(), 0u);
    TestSurface expected(24, 4, 1);
    expected.ops()->setPixel(&expected.surface, 6, 1, &white, 255);
    expected.ops()->setPixel(&expected.surface, 10, 2, &white, 255);
    EXPECT_EQ(std::vector<std::uint8_t>(d.root.surface().pixels, d.root.surface().pixels + expected.bytes()), expected.copy());
}

TEST(MiniLcdFrameBuff, OneBitLayersOnByteBoundaries)
{
    // A layer at x 8 copies whole bytes between its odd bits; the dirty part
    // may start inside a byte.
    for (std::int32_t from : {0, 11}) {
        SCOPED_TRACE(from);
        Display d(40, 3, 1);
        // At x 8 this width covers columns 8 to 28: two whole bytes, then five bits of a third.
        ASSERT_EQ(d.root.addLayer(1, 21, 3), 0u);
        DisSurface s;
        ASSERT_EQ(d.root.findLayer(1)->getSurface(&s), 0u);
        const DisColour white = colour(255, 255, 255);
        TestSurface expected(40, 3, 1);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 21; ++x) {
                // An irregular pattern that differs from row to row, so a shifted bit or a swapped
                // row shows up in the comparison.
                if ((x * 7 + y * 3) % 5 < 2) {
                    dis_drawOps(&s)->setPixel(&s, x, y, &white, 255);
                    // Only columns from the dirty edge on are expected. With from at 11, layer
                    // columns 0 to 2 must stay black even though they share a byte with column 11.
                    if (8 + x >= from) {
                        expected.ops()->setPixel(&expected.surface, 8 + x, y, &white, 255);
                    }
                }
            }
        }
        ASSERT_EQ(d.root.moveLayer(1, 8, 0), 0u);
        ASSERT_EQ(d.root.update(), 0u);  // hidden: nothing of it composed yet
        // Show it, then compose only from column "from" on.
        ASSERT_EQ(d.root.showLayer(1), 0u);
        ASSERT_EQ(d.root.flush(), 0u);  // composes everything once
        // Blanks the root's three rows of five bytes directly, without marking anything dirty, so
        // whatever appears afterwards comes from the partial flush below.
        std::memset(const_cast<std::uint8_t*>(d.root.surface().pixels), 0, 15);
        ASSERT_EQ(d.root.invalidate(FrameRect(from, 0, 39, 2)), 0u);
        ASSERT_EQ(d.root.flush(), 0u);
        EXPECT_EQ(std::vector<std::uint8_t>(d.root.surface().pixels, d.root.surface().pixels + expected.bytes()), expected.copy());
    }
}

// Pins down the codes for wrong use: 0x80000005 before creation, 0x80000004 for an unknown layer
// when moving or hiding, and 0x80000001 for adding, moving or showing layer 0, which belongs to
// the root.
TEST(MiniLcdFrameBuff, LayerOperationsAnswerTheirCodes)
{
    MiniLcdFrameBuff notCreated;
    EXPECT_EQ(notCreated.addLayer(1, 2, 2), 0x80000005u);
    EXPECT_EQ(notCreated.moveLayer(1, 0, 0), 0x80000005u);
    EXPECT_EQ(notCreated.update(), 0x80000005u);
    EXPECT_EQ(notCreated.reset(), 0x80000005u);
    EXPECT_TRUE(notCreated.findRegion(1)->isNull());
    Display d(16, 8, 8);
    ASSERT_EQ(d.created, 0u);
    EXPECT_EQ(d.root.createRoot(16, 8, 8, nullptr), 0x80000006u);
    EXPECT_EQ(d.root.addLayer(0, 4, 4), 0x80000001u);
    EXPECT_EQ(d.root.addLayer(2, 0, 4), 0x80000008u);  // no pixel memory for a width of 0
    // The refused layers left nothing in the list; only the base is there.
    EXPECT_EQ(layerCount(d.root), 1);
    EXPECT_EQ(d.root.moveLayer(0, 1, 1), 0x80000001u);
    EXPECT_EQ(d.root.showLayer(0), 0x80000001u);
    EXPECT_EQ(d.root.moveLayer(9, 1, 1), 0x80000004u);
    EXPECT_EQ(d.root.hideLayer(9), 0x80000004u);
    // Unlike moveLayer and hideLayer, animating an unknown layer answers 0x80000005.
    EXPECT_EQ(d.root.animateLayer(9, 1, 1, 1, 100, 1, 0), 0x80000005u);
    // A failed lookup gives the shared null buffer rather than a null pointer, so the result can
    // be used without a check.
    EXPECT_EQ(d.root.findLayer(9), &NullFrameBuff::instance());
    EXPECT_EQ(d.root.findLayer(300), &NullFrameBuff::instance());
    ASSERT_EQ(d.root.addLayer(3, 4, 4), 0u);
    EXPECT_EQ(d.root.animateLayer(3, 1, 1, 0, 100, 1, 0), 0x80000001u);
    EXPECT_FALSE(d.root.findLayer(3)->isShown());
    MiniLcdFrameBuff badDepth;
    EXPECT_EQ(badDepth.createRoot(4, 4, 3, nullptr), 0x80000005u);
}

// Creating a root of 24 bits works and only composing it fails. The dirty area must survive the
// failed flush, so the pending change is not lost.
TEST(MiniLcdFrameBuff, AnUnsupportedDepthCannotCompose)
{
    Display d(4, 4, 24);
    ASSERT_EQ(d.created, 0u);
    EXPECT_EQ(d.root.flush(), 0x80000002u);
    EXPECT_FALSE(d.root.dirty().isEmpty());
}

TEST(MiniLcdFrameBuff, ResetKeepsTheBaseLayerAndItsPixels)
{
    Display d(8, 8, 8);
    DisSurface s;
    ASSERT_EQ(d.root.findLayer(0)->getSurface(&s), 0u);
    // Byte 9 is pixel (1, 1) of an 8 pixel wide surface with one byte per pixel; it serves as a
    // mark that has to survive reset().
    s.pixels[9] = 77;
    ASSERT_EQ(d.root.addLayer(1, 4, 4), 0u);
    ASSERT_EQ(d.root.addLayer(2, 4, 4), 0u);
    ASSERT_EQ(d.root.addRegion(1, 2, 2, 0, 0, 0, 4, 4), 0u);
    ASSERT_EQ(d.root.addRegion(2, 0, 0, 5, 0, 0, 4, 4), 0u);
    EXPECT_EQ(layerCount(d.root), 3);
    ASSERT_EQ(d.root.reset(), 0u);
    EXPECT_EQ(layerCount(d.root), 1);
    EXPECT_EQ(d.root.firstRegion(), nullptr);
    EXPECT_TRUE(d.root.findRegion(1)->isNull());
    ASSERT_EQ(d.root.findLayer(0)->getSurface(&s), 0u);
    EXPECT_EQ(s.pixels[9], 77);
    // The removed layers must also be gone from the base layer's links, or a later walk would
    // reach released memory.
    EXPECT_EQ(d.root.findLayer(0)->next(), nullptr);
}

TEST(MiniLcdFrameBuff, DisplaysAndCompositesAreReleasedCleanly)
{
    // A display with three layers and regions, released as an object array.
    MiniLcdFrameBuff* display = minilcd_newObjects<MiniLcdFrameBuff>(1, "MiniLcdFrameBuff");
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->createRoot(16, 8, 16, nullptr), 0u);
    ASSERT_EQ(display->addLayer(1, 8, 8), 0u);
    ASSERT_EQ(display->addLayer(2, 8, 8), 0u);
    ASSERT_EQ(display->addRegion(1, 1, 2, 0, 0, 0, 8, 8), 0u);
    EXPECT_EQ(minilcd_releaseObjects(display), 0u);
    // A composite releases its children in list order: none may reach a
    // neighbour released before it.
    CompositeFrameBuff* composite = minilcd_newObjects<CompositeFrameBuff>(1, "CompositeFrameBuff");
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->createRoot(8, 8, 8, nullptr), 0u);
    for (int id = 0; id < 3; ++id) {
        VirtualFrameBuff* layer = minilcd_newObjects<VirtualFrameBuff>(1, "VirtualFrameBuff");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->createIn(composite, id, 4, 4), 0u);
        // From here the composite releases the layer; the test must not release it again.
        ASSERT_EQ(composite->addChild(layer), 0u);
    }
    EXPECT_EQ(minilcd_releaseObjects(composite), 0u);
    EXPECT_EQ(minilcd_releaseObjects<MiniLcdFrameBuff>(nullptr), 0x80000000u);
}

// Positions change in update(), not when the clock moves. Linear from (0, 0) to (20, 4), half of
// the duration gives (10, 2), and with a repeat of 1 the layer then rests at its target.
TEST(MiniLcdFrameBuff, AnimatedLayerMovesAlongItsTimeLine)
{
    ManualClock clock;
    Display d(40, 10, 8);
    ASSERT_EQ(d.root.addLayer(1, 4, 4), 0u);
    ASSERT_EQ(d.root.showLayer(1), 0u);
    ASSERT_EQ(d.root.animateLayer(1, 20, 4, 1, 1000, 1, 0), 0u);
    clock.advance(500);
    ASSERT_EQ(d.root.update(), 0u);
    EXPECT_EQ(d.root.findLayer(1)->x(), 10);
    EXPECT_EQ(d.root.findLayer(1)->y(), 2);
    clock.advance(2000);
    ASSERT_EQ(d.root.update(), 0u);
    EXPECT_EQ(d.root.findLayer(1)->x(), 20);
    // moveLayer stops the animation.
    ASSERT_EQ(d.root.animateLayer(1, 0, 0, 1, 1000, 0, 0), 0u);
    // Moves the layer while an endless animation runs; x must still be 30 after more time and
    // another update.
    ASSERT_EQ(d.root.moveLayer(1, 30, 0), 0u);
    clock.advance(300);
    ASSERT_EQ(d.root.update(), 0u);
    EXPECT_EQ(d.root.findLayer(1)->x(), 30);
}

// The null buffer accepts calls without effect: moveTo() succeeds but x stays 0. Its surface has
// an empty clip, with the left edge beyond the right, so drawing changes nothing, yet its first
// byte can be read.
TEST(NullFrameBuff, StandsForAMissingBuffer)
{
    NullFrameBuff& n = NullFrameBuff::instance();
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.id(), -100);
    EXPECT_FALSE(n.isCreated());
    EXPECT_EQ(n.show(), 0u);
    EXPECT_EQ(n.moveTo(3, 3), 0u);
    EXPECT_EQ(n.x(), 0);
    DisSurface s;
    ASSERT_EQ(n.getSurface(&s), 0u);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.format, DIS_FORMAT_1BPP);
    EXPECT_GT(s.clipX1, s.clipX2);
    const DisColour white = colour(255, 255, 255);
    dis_drawOps(&s)->fillRect(&s, -5, -5, 100, 100, &white, 255);  // draws nothing
    EXPECT_EQ(s.pixels[0], 0);
}

}  // namespace
