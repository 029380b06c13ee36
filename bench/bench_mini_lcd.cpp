// The mini-LCD library's hot paths against their floors, timed in one run:
// an opaque fillRect of a 256 x 64 surface (floor: memset of the same bytes at
// 8 bits, a loop filling the same 16-bit words at 16 bits), the composite
// flush of a full-screen dirty rectangle at 1, 8 and 16 bits (floor: copying
// the same bytes), and a 20-character text line (floor: blitting the same
// glyph bitmaps). Each first checks that its call gives the expected pixels,
// then prints product_ns, floor_ns and ratio. Run by hand: ./bench_mini_lcd
#include "dis_draw.h"
#include "dis_text.h"
#include "minilcd_FrameBuff.h"

#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace MINILCD;

// A row of 256 pixels ends on a byte boundary at each depth used here: 32 bytes of pixels at 1
// bit, 256 at 8 and 512 at 16.
constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 64;

// One DisColour serves both depths: the fill check and floors below read its cube byte at 8 bits
// and its rgb565 word at 16.
DisColour benchColour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    DisColour c;
    (void)dis_makeColour(&c, r, g, b);
    return c;
}

// The argument is the depth in bits. The check, the floor and the timed loop all use the same
// colour and rectangle, so the ratio compares equal work.
void BM_MiniLcdFillRect(benchmark::State& state)
{
    const std::uint32_t bpp = static_cast<std::uint32_t>(state.range(0));
    DisSurface s;
    if (dis_createSurface(&s, kWidth, kHeight, bpp, 0, 0) != 0) {
        state.SkipWithError("no surface");
        return;
    }
    const DisColour c = benchColour(255, 128, 0);
    const DisDrawOps* ops = dis_drawOps(&s);
    ops->fillRect(&s, 0, 0, kWidth, kHeight, &c, 255);
    // Sized by the stride, so the floor writes as many bytes as the surface's rows take up, such
    // as 512 * 64 = 32768 at 16 bits with unpadded rows.
    const std::size_t bytes = static_cast<std::size_t>(dis_stride(s.format, kWidth)) * kHeight;
    std::uint16_t word = 0;
    // Only the last pixel is checked, as a fill that stops short would miss it. The copy reads two
    // bytes as a word without casting the pixel pointer.
    std::memcpy(&word, s.pixels + bytes - 2, 2);
    if ((bpp == 8 && s.pixels[bytes - 1] != c.cube) || (bpp == 16 && word != c.rgb565)) {
        state.SkipWithError("fillRect does not fill the surface");
        (void)dis_freeSurface(&s);
        return;
    }
    std::vector<std::uint8_t> floorBuffer(bytes);
    double floorNs = 0;
    if (bpp == 8) {
        floorNs = benchFloorNs([&] {
            std::memset(floorBuffer.data(), c.cube, bytes);
            benchmark::DoNotOptimize(floorBuffer.data());
        }, 2000);
    } else {
        floorNs = benchFloorNs([&] {
            auto* words = reinterpret_cast<std::uint16_t*>(floorBuffer.data());
            // Two bytes a pixel: 32768 bytes make 16384 words, which is 256 * 64.
            for (std::size_t i = 0; i < bytes / 2; ++i) {
                words[i] = c.rgb565;
            }
            benchmark::DoNotOptimize(floorBuffer.data());
        }, 2000);
    }
    // The clock starts after the check and the floor run, so neither counts towards the product's
    // time.
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        ops->fillRect(&s, 0, 0, kWidth, kHeight, &c, 255);
        benchmark::DoNotOptimize(s.pixels);
    }
    benchReportNs(state, t0, floorNs);
    (void)dis_freeSurface(&s);
}
BENCHMARK(BM_MiniLcdFillRect)->Arg(8)->Arg(16);

// Pixels are written straight into layer 0, and the flush has to bring them to the root unchanged
// before anything is timed.
void BM_MiniLcdCompositeFlush(benchmark::State& state)
{
    const std::uint32_t bpp = static_cast<std::uint32_t>(state.range(0));
    MiniLcdFrameBuff root;
    if (root.createRoot(kWidth, kHeight, bpp, nullptr) != 0) {
        state.SkipWithError("no display");
        return;
    }
    FrameBuff* base = root.findLayer(0);
    DisSurface layer;
    (void)base->getSurface(&layer);
    const std::size_t bytes = static_cast<std::size_t>(dis_stride(layer.format, kWidth)) * kHeight;
    for (std::size_t i = 0; i < bytes; ++i) {
        // The pattern repeats every 200 bytes, so neighbouring rows differ and a shifted row fails
        // the comparison. With 256-byte rows, row 0 starts at 0 and row 1 at 256 * 7 % 200 = 192.
        layer.pixels[i] = static_cast<std::uint8_t>(i * 7 % 200);
    }
    (void)base->invalidateAll();
    (void)root.flush();
    if (std::memcmp(root.surface().pixels, layer.pixels, bytes) != 0) {
        state.SkipWithError("the composed root differs from its layer");
        return;
    }
    std::vector<std::uint8_t> floorBuffer(bytes);
    const double floorNs = benchFloorNs([&] {
        std::memcpy(floorBuffer.data(), layer.pixels, bytes);
        benchmark::DoNotOptimize(floorBuffer.data());
    }, 2000);
    const auto t0 = BenchClock::now();
    // The screen is marked dirty again in every round, so each flush has the full rectangle to
    // compose; the marking is part of the measured time.
    for (auto _ : state) {
        (void)root.invalidateAll();
        (void)root.flush();
        benchmark::DoNotOptimize(root.surface().pixels);
    }
    benchReportNs(state, t0, floorNs);
}
BENCHMARK(BM_MiniLcdCompositeFlush)->Arg(1)->Arg(8)->Arg(16);

void BM_MiniLcdTextLine(benchmark::State& state)
{
    // Plain ASCII, so each byte is one Shift-JIS character and text[i] can serve below as the
    // character code.
    const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>("Channel 12 Vocal -3d");
    const std::size_t chars = std::strlen(reinterpret_cast<const char*>(text));
    const DisFontSet* set = dis_fontSet(2);
    // The codec is picked by the font set's kind, so text and set have to stay paired with it.
    const DisCodec* codec = dis_codec(DIS_ENCODING_SHIFT_JIS, static_cast<std::uint32_t>(set->kind));
    DisSurface s;
    if (dis_createSurface(&s, kWidth, 16, 16, 0, 0) != 0) {
        state.SkipWithError("no surface");
        return;
    }
    const DisColour white = benchColour(255, 255, 255);
    const DisDrawOps* ops = dis_drawOps(&s);
    // The floor draws the same glyphs, looked up beforehand.
    std::vector<DisGlyph> glyphs(chars);
    for (std::size_t i = 0; i < chars; ++i) {
        (void)dis_getGlyph(&glyphs[i], dis_findFont(set, 0, text[i]), text[i]);
    }
    // The returned pointer must be text + 20, which shows that the whole line was consumed.
    const std::uint8_t* rest = dis_drawText(&s, 0, 10, text, codec, set, &white, 255, nullptr);
    DisSurface direct;
    (void)dis_createSurface(&direct, kWidth, 16, 16, 0, 0);
    std::int32_t pen = 0;
    // The reference line puts each glyph where the advances before it end: advances of 6 and 5
    // would place the first three at 0, 6 and 11.
    for (const DisGlyph& g : glyphs) {
        (void)ops->glyph(&direct, pen, 10, &g, &white, 255);
        pen += g.advance;
    }
    // All 256 * 16 pixels of two bytes are compared, background included, so both surfaces must
    // start out alike.
    const bool same = std::memcmp(s.pixels, direct.pixels, kWidth * 16 * 2) == 0;
    if (rest != text + chars || !same) {
        state.SkipWithError("the text line differs from its glyphs");
    } else {
        // Decoding and font lookup are left out of the floor, so the ratio shows what they add to
        // the bare blits. It draws on the second surface and leaves the product's alone.
        const double floorNs = benchFloorNs([&] {
            std::int32_t x = 0;
            for (const DisGlyph& g : glyphs) {
                (void)ops->glyph(&direct, x, 10, &g, &white, 255);
                x += g.advance;
            }
            benchmark::DoNotOptimize(direct.pixels);
        }, 2000);
        const auto t0 = BenchClock::now();
        for (auto _ : state) {
            (void)dis_drawText(&s, 0, 10, text, codec, set, &white, 255, nullptr);
            benchmark::DoNotOptimize(s.pixels);
        }
        benchReportNs(state, t0, floorNs);
    }
    (void)dis_freeSurface(&direct);
    (void)dis_freeSurface(&s);
}
BENCHMARK(BM_MiniLcdTextLine);

}  // namespace

BENCHMARK_MAIN();
