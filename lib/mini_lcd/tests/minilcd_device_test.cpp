/*
 * These tests drive a device through its command interface: an opcode and a byte payload go in, a
 * result code comes out, and the device's displays, layers, regions and LEDs are then inspected
 * directly. Command 0x00 must come first to set the numbers of displays and LEDs, and 0x01 then
 * creates a display's root before layers and regions can be added. The first payload byte usually
 * names the display or LED, with 255 addressing all of them, and 16-bit values travel high byte
 * first. Further tests cover animation timing, the device's pixel memory limit and payloads that
 * are too short.
 */
#include "minilcd_Device.h"

#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using minilcd_test::ManualClock;
using namespace MINILCD;

// A device released at the end; payloads are copied into buffers of exactly
// their length, so a read past them is seen by AddressSanitizer.
class DeviceFixture : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so what the commands created is released in each
    // case.
    ~DeviceFixture() override { (void)minilcd_deviceRelease(&device); }

    HResult run(std::uint32_t opcode, const std::vector<std::uint8_t>& payload)
    {
        // An empty payload still gets a one-byte buffer, so the command sees a valid pointer with
        // length 0. That is a different error (0x80000003) from a null pointer (0x80000001).
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[payload.empty() ? 1 : payload.size()]);
        std::copy(payload.begin(), payload.end(), buf.get());
        return minilcd_runCommand(&device, opcode, buf.get(), static_cast<std::uint32_t>(payload.size()));
    }

    // Two displays of 32 x 16 at 8 bits and three LEDs.
    void setUpDisplays()
    {
        // A failed ASSERT here leaves just this helper; the calling test carries on with whatever
        // has been set up.
        ASSERT_EQ(run(0x00, {2, 3}), 0u);
        ASSERT_EQ(run(0x01, {255, 0, 32, 0, 16, 8}), 0u);
    }

    MiniLcdDevice device;
};

// The rows run in order on one device and build on each other: layer 1 and regions 1 and 2 must be
// added before the rows that move, style or fill them. Inserting or reordering rows can change
// later results and the state checked at the end.
TEST_F(DeviceFixture, CommandsAnswerTheirCodes)
{
    setUpDisplays();
    struct Case {
        const char* label;
        std::uint32_t opcode;
        std::vector<std::uint8_t> payload;
        HResult result;
    };
    // 0x80000003 answers a payload of the wrong length and also font set 15, while 0x80000004
    // answers a command that cannot be carried out, such as an unknown layer or text sent to a
    // bar. Layer 0 can be neither added nor moved by command.
    const Case cases[] = {
        {"second init", 0x00, {1, 0}, 0x80000004u},
        {"counter up", 0x02, {0, 1}, 0},
        {"counter mode 7", 0x02, {0, 7}, 0x80000004u},
        {"add layer 0", 0x11, {0, 0, 0, 8, 0, 8}, 0x80000004u},
        {"add layer 1", 0x11, {255, 1, 0, 8, 0, 8}, 0},
        {"move layer 0", 0x12, {0, 0, 0, 1, 0, 1}, 0x80000004u},
        {"move layer 1", 0x12, {0, 1, 0xFF, 0xFE, 0, 1}, 0},
        {"move an unknown layer", 0x12, {0, 9, 0, 1, 0, 1}, 0x80000004u},
        {"show mode 2", 0x13, {0, 1, 2}, 0x80000004u},
        {"show", 0x13, {0, 1, 1}, 0},
        {"timing 0xF0: curve 0", 0x14, {0, 1, 0, 4, 0, 0, 0xF0}, 0x80000004u},
        {"a 5-byte add region", 0x20, {0, 1, 1, 2, 0}, 0x80000003u},
        {"add a bar region", 0x20, {255, 1, 1, 2, 0, 0, 0, 0, 0, 0, 8, 0, 4}, 0},
        {"add a text region", 0x20, {0, 2, 0, 0, 10, 0, 0, 0, 8, 0, 20, 0, 8}, 0},
        {"add on a missing layer", 0x20, {0, 3, 7, 1, 0, 0, 0, 0, 0, 0, 8, 0, 4}, 0x80000004u},
        {"a 9-byte set rect", 0x21, {0, 1, 0, 0, 0, 0, 0, 4, 0}, 0x80000003u},
        {"set rect", 0x21, {0, 1, 0, 0, 0, 0, 0, 8, 0, 4}, 0},
        {"font set 15", 0x31, {0, 2, 15, 1, 0, 0, 0, 0, 0}, 0x80000003u},
        {"font set 14", 0x31, {0, 2, 14, 1, 5, 0, 1, 0, 0xFF}, 0},
        {"font on a bar", 0x31, {0, 1, 1, 0, 0, 0, 0, 0, 0}, 0x80000004u},
        {"text on a region no display has", 0x40, {255, 99, 1, 'a'}, 0},
        {"text", 0x40, {0, 2, 1, 'a', 'b'}, 0},
        {"empty text", 0x40, {0, 2, 1}, 0},
        {"text on a bar", 0x40, {0, 1, 1, 'a'}, 0x80000004u},
        {"bar value", 0x42, {0, 1, 0, 200}, 0},
        {"bar value backwards", 0x42, {0, 1, 200, 0}, 0x80000004u},
        {"bar kind", 0x32, {0, 1, 0x82}, 0},
        {"style", 0x30, {0, 1, 0xF1}, 0},
        {"clear", 0x4F, {0, 1}, 0},
        {"display aux", 0xE0, {1, 42}, 0},
        {"device aux", 0xE1, {43}, 0},
        {"LED colour", 0xE2, {255, 0, 1, 0, 2, 0, 3, 0, 4}, 0},
        {"LED index 3 of 3", 0xE2, {3, 0, 1, 0, 2, 0, 3, 0, 4}, 0x80000004u},
        {"LED mode short by one", 0xE3, {0, 6, 0, 1, 0, 2, 0, 3, 0}, 0x80000003u},
        {"Diag", 0xFE, {'D', 'i', 'a', 'g'}, 0},
        {"unknown word", 0xFE, {'D', 'i', 'a', 'x'}, 0x80000004u},
        {"packed", 0xFC, {1, 2, 3, 4}, 0},
        {"display index 2 of 2", 0x10, {2}, 0x80000004u},
        {"unknown opcode", 0x77, {0}, 0x80000004u},
        {"empty payload", 0x42, {}, 0x80000003u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run(c.opcode, c.payload), c.result);
    }
    EXPECT_EQ(device.lcds[0].counter, 1);
    EXPECT_EQ(device.lcds[1].auxValue, 42);
    EXPECT_EQ(device.auxValue, 43);
    // Index 255 reached the last of the three LEDs, and the fourth 16-bit value of the payload
    // landed in the last colour component.
    EXPECT_EQ(device.leds[2].colourA[3], 4);
    // The offset bytes FF FE are a signed 16-bit number, -2, so a layer can be moved partly off
    // the display.
    EXPECT_EQ(device.lcds[0].findLayer(1)->x(), -2);
    // The bar was added with display byte 255 and therefore exists on the second display as well.
    EXPECT_FALSE(device.lcds[1].findRegion(1)->isNull());
    // The row with empty text came after the one with ab and replaced it. An empty string is a
    // valid text and not a short payload.
    EXPECT_STREQ(static_cast<TextRegion*>(device.lcds[0].findRegion(2))->text(), "");
    // The kind byte 0x82 is stored as two fields of value 2, the upper one shifted by two bits,
    // which makes 10.
    EXPECT_EQ(static_cast<BarRegion*>(device.lcds[0].findRegion(1))->barFlags(), (2u << 2) | 2u);
    EXPECT_EQ(device.lcds[0].findRegion(1)->style(), 0x01 | 0x02 | 0x04);
    // Font set 14, Shift-JIS; alignment byte 5: horizontal 1 and vertical 1
    // (centred); the offsets count only their low bytes.
    const TextRegion* text = static_cast<TextRegion*>(device.lcds[0].findRegion(2));
    EXPECT_EQ(text->fontSet(), dis_fontSet(14));
    EXPECT_EQ(text->codec(), dis_codec(DIS_ENCODING_SHIFT_JIS, 4));
    // The attribute word packs the horizontal alignment at bits 3 and 4, the vertical one at bits
    // 5 and 6, and the two offsets as eight bits each from bits 7 and 15. Alignment byte 5 is
    // binary 0101, which gives 1 for both.
    EXPECT_EQ((text->attributes() >> 3) & 3u, 1u);
    EXPECT_EQ((text->attributes() >> 5) & 3u, 1u);
    EXPECT_EQ((text->attributes() >> 7) & 0xFFu, 1u);
    EXPECT_EQ((text->attributes() >> 15) & 0xFFu, 0xFFu);
}

// A refused font command must leave the region as it was. The second command differs from the
// first in set, encoding, alignment and offsets, so a partial change to one of these would be
// noticed.
TEST_F(DeviceFixture, FontSetAboveFourteenChangesNothing)
{
    setUpDisplays();
    ASSERT_EQ(run(0x20, {0, 2, 0, 0, 10, 0, 0, 0, 0, 0, 20, 0, 8}), 0u);
    ASSERT_EQ(run(0x31, {0, 2, 3, 2, 0, 0, 0, 0, 0}), 0u);
    const TextRegion* text = static_cast<TextRegion*>(device.lcds[0].findRegion(2));
    EXPECT_EQ(run(0x31, {0, 2, 15, 1, 5, 0, 3, 0, 3}), 0x80000003u);
    EXPECT_EQ(text->fontSet(), dis_fontSet(3));
    EXPECT_EQ(text->codec(), dis_codec(DIS_ENCODING_UTF8, 3));
    EXPECT_EQ(text->attributes(), 0u);
}

// One timing byte holds three values: the low bits give the curve, bits 4 to 6 select a duration,
// and the top bit sets the repeat count to 0. 0x33 is thus curve 3 with duration step 3, or 750
// ms, and 0x85 differs from 0x05 in its repeat alone.
TEST_F(DeviceFixture, AnimateTimingPicksCurveDurationAndRepeat)
{
    // Time moves by explicit steps here, so the positions below are exact and do not depend on how
    // fast the test runs.
    ManualClock clock;
    setUpDisplays();
    ASSERT_EQ(run(0x11, {0, 1, 0, 4, 0, 4}), 0u);
    struct Case {
        std::uint8_t timing;
        std::uint32_t curve, duration, repeat;
    };
    const Case cases[] = {{0x33, 3, 750, 1}, {0x05, 5, 100, 1}, {0x85, 5, 100, 0}, {0x71, 1, 3000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timing);
        // Each command replaces the animation still set on the same layer by the row before.
        ASSERT_EQ(run(0x14, {0, 1, 0, 20, 0, 0, c.timing}), 0u);
        const auto* layer = static_cast<const VirtualFrameBuff*>(device.lcds[0].findLayer(1));
        EXPECT_EQ(layer->timeLine().curve(), c.curve);
        EXPECT_EQ(layer->timeLine().duration(), c.duration);
        EXPECT_EQ(layer->timeLine().repeat(), c.repeat);
        EXPECT_FALSE(layer->timeLine().isReversed());
    }
    // 0x33: once over 750 ms along curve 3, from where the layer is.
    ASSERT_EQ(run(0x12, {0, 1, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(run(0x14, {0, 1, 0, 20, 0, 0, 0x33}), 0u);
    clock.advance(150);  // a fifth: curve 3 gives 0.5
    ASSERT_EQ(device.lcds[0].update(), 0u);
    // 150 of 750 ms is 0.2 of the time; the curve turns this into 0.5 of the way, and half of 20
    // is 10.
    EXPECT_EQ(device.lcds[0].findLayer(1)->x(), 10);
    clock.advance(5000);
    ASSERT_EQ(device.lcds[0].update(), 0u);
    // Long after its end the animation rests at the target and does not overshoot or start again.
    EXPECT_EQ(device.lcds[0].findLayer(1)->x(), 20);
}

// A command sent to all displays carries on after a failure and reports it at the end, so a
// failure code does not mean that nothing was changed.
TEST_F(DeviceFixture, OneFailingDisplayDoesNotStopTheOthers)
{
    ASSERT_EQ(run(0x00, {2, 0}), 0u);
    ASSERT_EQ(run(0x01, {1, 0, 16, 0, 8, 1}), 0u);  // display 0 stays uncreated
    // Called directly, a second initialisation gives its own code, 0x80000006; sent as command
    // 0x00 it is reported as 0x80000004.
    EXPECT_EQ(minilcd_deviceInit(&device, 1, 0), 0x80000006u);
    EXPECT_EQ(run(0x11, {255, 4, 0, 8, 0, 8}), 0x80000004u);
    // A missing layer is returned as an object whose isNull() is true and not as a null pointer,
    // so the call on the result is valid.
    EXPECT_TRUE(device.lcds[0].findLayer(4)->isNull());
    EXPECT_FALSE(device.lcds[1].findLayer(4)->isNull());
    // 0x01 ignores the displays' own results once the index is valid.
    EXPECT_EQ(run(0x01, {255, 0, 16, 0, 8, 3}), 0u);
    EXPECT_EQ(run(0x01, {2, 0, 16, 0, 8, 1}), 0x80000004u);
}

// A root larger than any display of the family is refused with the
// command's failure code before anything is made, on one display or on
// every display; the largest display's size is still made.
TEST_F(DeviceFixture, ARootLargerThanAnyDisplayOfTheFamilyIsRefused)
{
    // 254 is the largest display count used, because 255 is refused as a count.
    ASSERT_EQ(run(0x00, {254, 0}), 0u);
    // The payload carries each size as two bytes, high byte first; 0x0140 becomes 01 and 40.
    const auto hi = [](std::uint32_t v) { return static_cast<std::uint8_t>(v >> 8); };
    const auto lo = [](std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    struct Case {
        const char* label;
        std::uint8_t lcd;
        std::uint32_t width;
        std::uint32_t height;
        std::uint8_t bpp;
    };
    const Case refused[] = {
        {"one pixel wider", 0, kMaxDisplayWidth + 1, kMaxDisplayHeight, 16},
        {"one pixel taller", 0, kMaxDisplayWidth, kMaxDisplayHeight + 1, 16},
        {"65535 x 65535 on every display", 255, 0xFFFF, 0xFFFF, 32},
        {"154 x 16416 on every display", 255, 154, 16416, 32},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run(0x01, {c.lcd, hi(c.width), lo(c.width), hi(c.height), lo(c.height), c.bpp}), 0x80000004u);
        // All displays are checked, not just the addressed one, because a refused command must not
        // leave a root anywhere.
        for (std::uint32_t i = 0; i < device.lcdCount; ++i) {
            ASSERT_FALSE(device.lcds[i].isCreated()) << "display " << i;
        }
    }
    // The display's own method refuses with 0x80000005, which the command would turn into
    // 0x80000004.
    EXPECT_EQ(device.lcds[3].createRoot(kMaxDisplayWidth + 1, 1, 8, nullptr), 0x80000005u);
    EXPECT_FALSE(device.lcds[3].isCreated());

    // Both limits are inclusive: exactly the maximum width and height is still accepted.
    EXPECT_EQ(run(0x01, {7, hi(kMaxDisplayWidth), lo(kMaxDisplayWidth), hi(kMaxDisplayHeight), lo(kMaxDisplayHeight), 16}),
              0u);
    EXPECT_TRUE(device.lcds[7].isCreated());
    EXPECT_EQ(device.lcds[7].surface().width, kMaxDisplayWidth);
    EXPECT_EQ(device.lcds[7].surface().height, kMaxDisplayHeight);
}

// The display roots and layers of one device hold at most
// kMaxDevicePixelBytes of pixels together: a root or layer command that
// would go beyond answers its failure code and makes nothing on any of its
// displays; what still fits is made, to the last byte.
TEST_F(DeviceFixture, TheDisplaysAndLayersOfADeviceStayWithinItsPixelMemory)
{
    const auto hi = [](std::uint32_t v) { return static_cast<std::uint8_t>(v >> 8); };
    const auto lo = [](std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    // Builds the payload of the add layer command, so the cases below can give plain sizes.
    const auto layer = [&](std::uint8_t lcd, std::uint8_t id, std::uint32_t w, std::uint32_t h) {
        return run(0x11, {lcd, id, hi(w), lo(w), hi(h), lo(h)});
    };
    ASSERT_EQ(run(0x00, {254, 0}), 0u);
    // The largest display on every display: far beyond the device's memory.
    EXPECT_EQ(run(0x01, {255, hi(kMaxDisplayWidth), lo(kMaxDisplayWidth), hi(kMaxDisplayHeight),
                         lo(kMaxDisplayHeight), 16}),
              0x80000004u);
    for (std::uint32_t i = 0; i < device.lcdCount; ++i) {
        ASSERT_FALSE(device.lcds[i].isCreated()) << "display " << i;
    }
    // Small displays on all of them fit; a large layer on each does not.
    ASSERT_EQ(run(0x01, {255, 0, 128, 0, 64, 16}), 0u);
    // Running out of pixel memory is decided for the whole command in advance, so no display gets
    // the layer. This differs from a display without a root, where the other displays still get
    // theirs.
    EXPECT_EQ(layer(255, 1, kMaxDisplayWidth, kMaxDisplayHeight), 0x80000004u);
    for (std::uint32_t i = 0; i < device.lcdCount; ++i) {
        ASSERT_TRUE(device.lcds[i].findLayer(1)->isNull()) << "display " << i;
    }
    // The refused commands used up none of the memory, otherwise this smaller layer might not fit.
    EXPECT_EQ(layer(255, 1, 128, 64), 0u);
    // The device has to be released before it can be initialised again with another number of
    // displays.
    ASSERT_EQ(minilcd_deviceRelease(&device), 0u);

    // One display: layers of the largest display's size until the memory is
    // full, then one that fills it to the last byte.
    ASSERT_EQ(run(0x00, {1, 0}), 0u);
    ASSERT_EQ(run(0x01, {0, hi(kMaxDisplayWidth), lo(kMaxDisplayWidth), hi(kMaxDisplayHeight), lo(kMaxDisplayHeight),
                         16}),
              0u);
    // Kept in 64 bits so that the sums are compared with the limit without wrapping.
    const std::uint64_t large = 2ull * kMaxDisplayWidth * kMaxDisplayHeight;  // 16 bits a pixel
    std::uint64_t used = 2 * large;                                            // the root and its base layer
    std::uint8_t id = 1;
    // Mirrors the device's own bookkeeping: a further layer is expected to succeed exactly as long
    // as its bytes still fit. Identifiers start at 1 because layer 0 is the base layer.
    while (used + large <= kMaxDevicePixelBytes) {
        ASSERT_EQ(layer(0, id, kMaxDisplayWidth, kMaxDisplayHeight), 0u) << "layer " << int(id);
        used += large;
        ++id;
    }
    EXPECT_EQ(layer(0, id, kMaxDisplayWidth, kMaxDisplayHeight), 0x80000004u);
    EXPECT_TRUE(device.lcds[0].findLayer(id)->isNull());
    const std::uint64_t left = kMaxDevicePixelBytes - used;
    // A row of 400 pixels at 16 bits takes 800 bytes, and the division rounds down, so this many
    // rows fit and one more does not.
    const auto rows = static_cast<std::uint32_t>(left / (2 * 400));
    EXPECT_EQ(layer(0, id, 400, rows + 1), 0x80000004u);
    // The identifier that was refused twice is free and can be used now, as a refusal leaves no
    // half-made layer behind.
    EXPECT_EQ(layer(0, id, 400, rows), 0u);
    EXPECT_FALSE(device.lcds[0].findLayer(id)->isNull());
}

// Before initialisation even commands that touch no display, such as the device value 0xE1, are
// refused.
TEST_F(DeviceFixture, CommandsOnADeviceNotInitialised)
{
    struct Case {
        std::uint32_t opcode;
        std::vector<std::uint8_t> payload;
    };
    const Case cases[] = {
        {0x01, {255, 0, 8, 0, 8, 1}}, {0x10, {255}}, {0x40, {255, 1, 1, 'x'}}, {0xE1, {1}},
        {0xE3, {255, 1, 0, 0, 0, 0, 0, 0, 0, 0}}, {0xFE, {'N', 'o', 'r', 'm'}}, {0xFE, {'D', 'i', 'a', 'g'}},
        {0xFC, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(run(c.opcode, c.payload), 0x80000004u);
    }
    // Neither 255 nor 0 is a valid number of displays, and a refused count leaves the device
    // uninitialised, so a correct command can follow.
    EXPECT_EQ(run(0x00, {255, 0}), 0x80000004u);
    EXPECT_EQ(run(0x00, {0, 0}), 0x80000004u);
    EXPECT_FALSE(device.initialised);
    ASSERT_EQ(run(0x00, {1, 0}), 0u);
    // An initialised device is enough for these two commands; no root has been created yet.
    EXPECT_EQ(run(0xFC, {0, 0, 0, 0}), 0u);
    EXPECT_EQ(run(0xFE, {'N', 'o', 'r', 'm'}), 0u);
    // Addressing all LEDs fails when there are none, so the command does not report success
    // without having had an effect.
    EXPECT_EQ(run(0xE2, {255, 0, 1, 0, 2, 0, 3, 0, 4}), 0x80000004u);  // no LEDs
    // A null payload is refused even with length 0, with the same code as a null device.
    EXPECT_EQ(minilcd_runCommand(&device, 0x10, nullptr, 0), 0x80000001u);
    EXPECT_EQ(minilcd_runCommand(nullptr, 0x10, nullptr, 0), 0x80000001u);
}

TEST_F(DeviceFixture, LedModesForEveryLed)
{
    setUpDisplays();
    // Mode byte 0x16 sets mode 6 and a repeat of 1. The four 16-bit values after it make the
    // payload 10 bytes long, one more than the payload refused as too short in the command table
    // test.
    ASSERT_EQ(run(0xE3, {255, 0x16, 0, 1, 0, 2, 0, 3, 0, 4}), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device.leds[i].mode, 6u);
        EXPECT_EQ(device.leds[i].timeLine.repeat(), 1u);
        EXPECT_EQ(device.leds[i].colourB[1], 2);
    }
}

// The bitmap travels inline: width, height, kind, flags, transparent index,
// then its pixels.
std::vector<std::uint8_t> bitmapPayload(std::uint8_t region, std::uint8_t w, std::uint8_t h, std::uint8_t kind,
                                        std::size_t pixelBytes)
{
    // This header is 11 bytes long, with width and height as 16-bit values whose high bytes are 0.
    std::vector<std::uint8_t> p = {0, region, 0, 0, 0, w, 0, h, kind, 0, 0};
    // The number of pixel bytes is given separately from the size, so a test can send fewer than
    // the bitmap needs.
    p.insert(p.end(), pixelBytes, 215);
    return p;
}

TEST_F(DeviceFixture, InlineBitmapsAreCheckedAgainstThePayload)
{
    setUpDisplays();
    ASSERT_EQ(run(0x20, {0, 5, 0, 1, 0, 0, 2, 0, 2, 0, 8, 0, 8}), 0u);
    DisSurface s;
    // The surface refers to the layer's own pixels, so reads through s after a later command show
    // what that command drew. At 8 bits a pixel, row y and column x lie at y * 32 + x.
    ASSERT_EQ(device.lcds[0].findLayer(0)->getSurface(&s), 0u);
    const std::vector<std::uint8_t> before(s.pixels, s.pixels + 32 * 16);
    // 3 x 2 pixels at one byte each need 6 bytes and 5 are sent. The length must be checked before
    // drawing starts, because the layer has to stay unchanged.
    EXPECT_EQ(run(0x41, bitmapPayload(5, 3, 2, DIS_BITMAP_CUBE, 5)), 0x80000003u);
    EXPECT_EQ(std::vector<std::uint8_t>(s.pixels, s.pixels + 32 * 16), before);
    // Nine pixels at 1 bit take two whole bytes per row, so two rows need 4 bytes and 3 are too
    // few.
    EXPECT_EQ(run(0x41, bitmapPayload(5, 9, 2, DIS_BITMAP_1BPP, 3)), 0x80000003u);
    EXPECT_EQ(run(0x41, {0, 5, 0, 0, 0, 3, 0, 2, 2, 0}), 0x80000003u);  // header cut short
    EXPECT_EQ(std::vector<std::uint8_t>(s.pixels, s.pixels + 32 * 16), before);
    ASSERT_EQ(run(0x41, bitmapPayload(5, 3, 2, DIS_BITMAP_CUBE, 6)), 0u);
    // The region starts at (2, 2), so the 3 x 2 bitmap covers columns 2 to 4 of rows 2 and 3. Its
    // first and last pixels are set and column 5 beside it stays 0.
    EXPECT_EQ(s.pixels[2 * 32 + 2], 215);
    EXPECT_EQ(s.pixels[3 * 32 + 4], 215);
    EXPECT_EQ(s.pixels[3 * 32 + 5], 0);
    // Run-length data takes the rest of the payload as its length.
    std::vector<std::uint8_t> rle = {0, 5, 0, 0, 0, 8, 0, 1, DIS_BITMAP_RLE, 0, 0, 0xF5};
    EXPECT_EQ(run(0x41, rle), 0u);  // the run has no value: nothing more is drawn
}

// The table has no stored length, so a search has to stop at the entry whose handler is null. The
// opcodes are compared in the order of the table, in which 0xFE comes before 0xFC.
TEST(MiniLcdCommandTable, EndsWithAnEntryWithoutHandler)
{
    const std::uint32_t opcodes[] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x13, 0x14, 0x20, 0x21, 0x30, 0x31,
                                     0x32, 0x40, 0x41, 0x42, 0x4F, 0xE0, 0xE1, 0xE2, 0xE3, 0xFE, 0xFC};
    std::size_t n = 0;
    while (MiniLcdCommandTable[n].handler != nullptr) {
        EXPECT_EQ(MiniLcdCommandTable[n].opcode, opcodes[n]);
        ++n;
    }
    EXPECT_EQ(n, sizeof opcodes / sizeof opcodes[0]);
    // The closing entry has opcode 0, the same as the initialisation command. The end must
    // therefore be recognised by the handler and never by the opcode.
    EXPECT_EQ(MiniLcdCommandTable[n].opcode, 0u);
    EXPECT_NE(minilcd_findCommand(0x00), nullptr);
    EXPECT_EQ(minilcd_findCommand(0x03), nullptr);
}

}  // namespace
