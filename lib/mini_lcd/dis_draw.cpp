/*
 * Draws pixels, lines, rectangles, circles, bitmaps and glyphs into memory surfaces of 1, 8 or 16
 * bits per pixel. Each shape is a template over a format class, which knows how to store a pixel,
 * and often over a pen, which decides how it is combined with what is there. dis_drawOps picks the
 * finished function table for a surface's format. A surface must first be set up by
 * dis_createSurface; its clip rectangle, inclusive at both ends, is the state every drawing call
 * obeys. The format classes check no bounds, so the shape code must clip before calling them.
 */
#include "dis_draw.h"

#include "hlib_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace MINILCD {

namespace {

// --- colours ----------------------------------------------------------------

constexpr std::uint8_t kDisCubeLevels[6] = {0, 51, 102, 153, 204, 255};

// Rounds to the nearest of six levels: 0 to 25 give 0, 26 to 76 give 1, and 230 to 255 give 5.
inline std::uint32_t disCubeLevel(std::uint32_t v) { return (v + 25u) / 51u; }

// The levels are digits in base 6, red highest, so results run from 0 (black) to 215 (white). For
// (255, 153, 0) the levels are 5, 3 and 0 and the index is 198. Values 216 to 255 are never
// produced here, and the 8-bit format treats them specially.
inline std::uint8_t disCubeIndex(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return static_cast<std::uint8_t>(36u * disCubeLevel(r) + 6u * disCubeLevel(g) + disCubeLevel(b));
}

struct DisRgb {
    std::uint32_t r, g, b;
};

// The remainder on the red digit keeps indices above 215 inside the table: 216 / 36 is 6, which
// wraps to 0.
inline DisRgb disCubeRgb(std::uint8_t index)
{
    return {kDisCubeLevels[(index / 36u) % 6u], kDisCubeLevels[(index / 6u) % 6u], kDisCubeLevels[index % 6u]};
}

// The channels are scaled by 8, 4 and 8 without filling the low bits, so 0xFFFF becomes (248, 252,
// 248). disPack565 undoes this exactly, and a pixel that goes through both comes back unchanged.
inline DisRgb dis565Rgb(std::uint16_t p)
{
    return {static_cast<std::uint32_t>(p >> 11) * 8u, static_cast<std::uint32_t>((p >> 5) & 0x3Fu) * 4u,
            static_cast<std::uint32_t>(p & 0x1Fu) * 8u};
}

// Low bits are cut off, not rounded. Each input must be at most 255, or it would spill into the
// neighbouring field.
inline std::uint16_t disPack565(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return static_cast<std::uint16_t>((r / 8u) * 2048u + (g / 4u) * 32u + b / 8u);
}

// Alpha is the weight of s. Division is by 256 while the weights add up to 255, so 255 blended
// with 255 gives 254. The pixel writers therefore store directly at alpha 255 instead of coming
// through here.
inline std::uint32_t disBlend(std::uint32_t s, std::uint32_t d, std::uint32_t alpha)
{
    return (s * alpha + d * (255u - alpha)) / 256u;
}

// Combines one channel at a time. DIS_ROP_NOT inverts the source and ignores the destination. For
// an unknown op keep is set and the caller must not write; keep is not cleared otherwise, so the
// caller has to start it at false.
inline std::uint32_t disRop(std::uint32_t d, std::uint32_t s, int op, bool* keep)
{
    switch (op) {
    case DIS_ROP_COPY: return s;
    case DIS_ROP_OR: return d | s;
    case DIS_ROP_AND: return d & s;
    case DIS_ROP_XOR: return d ^ s;
    case DIS_ROP_NOT: return (~s) & 0xFFu;
    default: *keep = true; return d;
    }
}

// A 1-bit colour is on when its cube index is not 0.
inline bool disColourOn(const DisColour* c) { return c->cube != 0; }

// Stricter than disColourOn: red, green and blue must all be above level 0. Dark grey, index 43,
// passes both tests, but pure red, index 180, passes only disColourOn because its green and blue
// digits are 0.
inline bool disCubeAllLevelsOn(std::uint8_t cube)
{
    return cube / 36u > 0 && (cube / 6u) % 6u > 0 && cube % 6u > 0;
}

// Fills all three forms of a colour together, so that each format can read the one it needs
// without converting. The inputs must not exceed 255.
void disFillColourFromRgb(DisColour* out, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    out->rgb = (r << 16) | (g << 8) | b;
    out->rgb565 = disPack565(r, g, b);
    out->cube = disCubeIndex(r, g, b);
}

// --- pixel formats ------------------------------------------------------------

inline bool disInClip(const DisSurface* s, std::int32_t x, std::int32_t y)
{
    // Both corners belong to the rectangle: a clip from 0 to 9 covers ten pixels.
    return x >= s->clipX1 && x <= s->clipX2 && y >= s->clipY1 && y <= s->clipY2;
}

// One bit per pixel, with the leftmost pixel in the highest bit. The three format classes offer
// the same set of static functions, which the shape templates call by name, so a function added
// for one template must exist in every format that template is built for.
struct DisFormat1 {
    // Rows start on a whole byte: ten pixels take 2 bytes.
    static std::uint32_t stride(const DisSurface* s) { return (s->width + 7u) / 8u; }
    static std::uint32_t toPixel(const DisColour* c) { return disCubeAllLevelsOn(c->cube) ? 1u : 0u; }
    static void fromPixel(DisColour* out, std::uint32_t p)
    {
        if (p != 0) {
            disFillColourFromRgb(out, 255, 255, 255);
        } else {
            disFillColourFromRgb(out, 0, 0, 0);
        }
    }
    // There are no shades to blend to, so any alpha above 0 gives white if either colour is on,
    // and alpha 0 copies b.
    static void mix(DisColour* out, const DisColour* a, const DisColour* b, std::uint8_t alpha)
    {
        if (alpha == 0) {
            *out = *b;
        } else {
            fromPixel(out, (disColourOn(a) || disColourOn(b)) ? 1u : 0u);
        }
    }
    // Changes one bit and keeps the other seven. For x = 10 this is byte 1 of the row and mask
    // 0x80 >> 2 = 0x20.
    static void put(const DisSurface* s, std::int32_t x, std::int32_t y, bool on)
    {
        std::uint8_t* p = s->pixels + static_cast<std::size_t>(y) * stride(s) + static_cast<std::size_t>(x) / 8u;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        *p = on ? static_cast<std::uint8_t>(*p | bit) : static_cast<std::uint8_t>(*p & ~bit);
    }
    static bool get(const DisSurface* s, std::int32_t x, std::int32_t y)
    {
        const std::uint8_t* p = s->pixels + static_cast<std::size_t>(y) * stride(s) + static_cast<std::size_t>(x) / 8u;
        return (*p & (0x80u >> (x & 7))) != 0;
    }
    // Partial alpha can only switch pixels on: between 1 and 254 a colour that is off leaves the
    // pixel alone. Only alpha 255 can clear a pixel.
    static void writeAlpha(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, std::uint8_t alpha)
    {
        if (alpha == 255) {
            put(s, x, y, disColourOn(c));
        } else if (alpha != 0 && disColourOn(c)) {
            put(s, x, y, true);
        }
    }
    static void writeOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, int op)
    {
        bool keep = false;
        const std::uint32_t v = disRop(get(s, x, y) ? 1u : 0u, disColourOn(c) ? 1u : 0u, op, &keep);
        if (!keep) {
            // disRop inverts within 8 bits, so NOT of 1 comes back as 0xFE, which is not zero. The
            // mask reduces it to the single bit that counts.
            put(s, x, y, (op == DIS_ROP_NOT ? (v & 1u) : v) != 0);
        }
    }
    static void span(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t n, const DisColour* c)
    {
        const bool on = disColourOn(c);
        for (std::int32_t i = 0; i < n; ++i) {
            put(s, x + i, y, on);
        }
    }
    // Bitmap pixel of a cube index.
    static void writeCube(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, std::uint8_t alpha)
    {
        // Only the cube field is filled in, which is all that writeAlpha and writeOp read in this
        // format. Reducing the index to 215 or 0 first makes bitmap pixels follow the stricter
        // test of disCubeAllLevelsOn.
        DisColour c;
        c.cube = disCubeAllLevelsOn(cube) ? 215 : 0;
        writeAlpha(s, x, y, &c, alpha);
    }
    static void writeCubeOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, int op)
    {
        DisColour c;
        c.cube = disCubeAllLevelsOn(cube) ? 215 : 0;
        writeOp(s, x, y, &c, op);
    }
    // These switches tell disBitmap which bitmap kinds to build for a format. Here 1-bit,
    // run-length and BMP bitmaps are left out, so only cube-index bitmaps are drawn.
    static constexpr bool kKind0 = false;
    static constexpr bool kKind6 = false;
    static constexpr bool kKind7 = false;
};

// One byte per pixel, holding a cube index. Values above 215 have no colour in the cube; they can
// be stored as they are but take no part in blending.
struct DisFormat8 {
    static std::uint32_t stride(const DisSurface* s) { return s->width; }
    static std::uint8_t* at(const DisSurface* s, std::int32_t x, std::int32_t y)
    {
        return s->pixels + static_cast<std::size_t>(y) * s->width + static_cast<std::size_t>(x);
    }
    static std::uint32_t toPixel(const DisColour* c) { return c->cube; }
    static void fromPixel(DisColour* out, std::uint32_t p)
    {
        const DisRgb rgb = disCubeRgb(static_cast<std::uint8_t>(p));
        disFillColourFromRgb(out, rgb.r, rgb.g, rgb.b);
    }
    // The result is blended in full channels and then snapped to the cube. Red over black at alpha
    // 128 gives 127, which the cube stores as level 2. If either index lies outside the cube there
    // is nothing to blend, and b is taken.
    static void mix(DisColour* out, const DisColour* a, const DisColour* b, std::uint8_t alpha)
    {
        if (a->cube > 215 || b->cube > 215) {
            *out = *b;
            return;
        }
        const DisRgb ca = disCubeRgb(a->cube);
        const DisRgb cb = disCubeRgb(b->cube);
        disFillColourFromRgb(out, disBlend(ca.r, cb.r, alpha), disBlend(ca.g, cb.g, alpha), disBlend(ca.b, cb.b, alpha));
    }
    // Alpha 255 stores any index. Below that, a source above 215 is skipped, and a destination
    // above 215 is simply replaced since it has no channels to mix. Rounding to the nearest level
    // absorbs the small loss in disBlend: 255 mixed with itself gives 254 and returns to level 5.
    static void writeIndex(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t src, std::uint8_t alpha)
    {
        std::uint8_t* p = at(s, x, y);
        if (alpha == 255) {
            *p = src;
            return;
        }
        if (src > 215) {
            return;
        }
        if (*p > 215) {
            *p = src;
            return;
        }
        const DisRgb a = disCubeRgb(src);
        const DisRgb b = disCubeRgb(*p);
        *p = disCubeIndex(disBlend(a.r, b.r, alpha), disBlend(a.g, b.g, alpha), disBlend(a.b, b.b, alpha));
    }
    static void writeAlpha(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, std::uint8_t alpha)
    {
        writeIndex(s, x, y, c->cube, alpha);
    }
    // The operation works on the channel values, and its result is snapped back to a level. XOR is
    // therefore not always its own inverse: 51 ^ 102 is 85, stored as 102, and a second XOR with
    // 102 gives 0. With white it is, because 255 - d is again a level. Sources above 215 are
    // skipped.
    static void writeIndexOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t src, int op)
    {
        if (src > 215) {
            return;
        }
        std::uint8_t* p = at(s, x, y);
        const DisRgb a = disCubeRgb(src);
        const DisRgb d = disCubeRgb(*p);
        bool keep = false;
        const std::uint32_t r = disRop(d.r, a.r, op, &keep);
        const std::uint32_t g = disRop(d.g, a.g, op, &keep);
        const std::uint32_t b = disRop(d.b, a.b, op, &keep);
        if (!keep) {
            *p = disCubeIndex(r, g, b);
        }
    }
    static void writeOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, int op)
    {
        writeIndexOp(s, x, y, c->cube, op);
    }
    // The span must already be clipped, as memset would write past the row or the buffer. A length
    // of 0 writes nothing.
    static void span(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t n, const DisColour* c)
    {
        std::memset(at(s, x, y), c->cube, static_cast<std::size_t>(n));
    }
    static void writeCube(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, std::uint8_t alpha)
    {
        writeIndex(s, x, y, cube, alpha);
    }
    static void writeCubeOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, int op)
    {
        writeIndexOp(s, x, y, cube, op);
    }
    static constexpr std::uint8_t kWhite = 215;
    static constexpr bool kKind0 = true;
    static constexpr bool kKind6 = true;
    static constexpr bool kKind7 = true;
};

// One 16-bit RGB565 word per pixel in the machine's own byte order. Rows follow each other without
// padding, so at steps by the width in pixels, not by the stride in bytes.
struct DisFormat16 {
    static std::uint32_t stride(const DisSurface* s) { return s->width * 2u; }
    static std::uint16_t* at(const DisSurface* s, std::int32_t x, std::int32_t y)
    {
        return reinterpret_cast<std::uint16_t*>(s->pixels) + static_cast<std::size_t>(y) * s->width +
               static_cast<std::size_t>(x);
    }
    static std::uint32_t toPixel(const DisColour* c) { return c->rgb565; }
    // The given word is kept as it is; the other two forms are derived from its scaled channels.
    static void fromPixel(DisColour* out, std::uint32_t p)
    {
        const DisRgb rgb = dis565Rgb(static_cast<std::uint16_t>(p));
        out->rgb = (rgb.r << 16) | (rgb.g << 8) | rgb.b;
        out->rgb565 = static_cast<std::uint16_t>(p);
        out->cube = disCubeIndex(rgb.r, rgb.g, rgb.b);
    }
    // Works from the 8-bit channels in rgb, so precision is only cut when the result is packed.
    // write565 has to start from the surface's 5 and 6 bits instead.
    static void mix(DisColour* out, const DisColour* a, const DisColour* b, std::uint8_t alpha)
    {
        const std::uint32_t ar = (a->rgb >> 16) & 0xFFu, ag = (a->rgb >> 8) & 0xFFu, ab = a->rgb & 0xFFu;
        const std::uint32_t br = (b->rgb >> 16) & 0xFFu, bg = (b->rgb >> 8) & 0xFFu, bb = b->rgb & 0xFFu;
        disFillColourFromRgb(out, disBlend(ar, br, alpha), disBlend(ag, bg, alpha), disBlend(ab, bb, alpha));
    }
    static void write565(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint16_t src, std::uint8_t alpha)
    {
        std::uint16_t* p = at(s, x, y);
        if (alpha == 255) {
            *p = src;
            return;
        }
        const DisRgb a = dis565Rgb(src);
        const DisRgb d = dis565Rgb(*p);
        *p = disPack565(disBlend(a.r, d.r, alpha), disBlend(a.g, d.g, alpha), disBlend(a.b, d.b, alpha));
    }
    static void writeAlpha(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, std::uint8_t alpha)
    {
        write565(s, x, y, c->rgb565, alpha);
    }
    // The channels are multiples of 8 or 4, and OR, AND and XOR keep them so. Packing loses
    // nothing, and a second XOR with the same colour restores the pixel, unlike in the 8-bit
    // format.
    static void write565Op(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint16_t src, int op)
    {
        std::uint16_t* p = at(s, x, y);
        const DisRgb a = dis565Rgb(src);
        const DisRgb d = dis565Rgb(*p);
        bool keep = false;
        const std::uint32_t r = disRop(d.r, a.r, op, &keep);
        const std::uint32_t g = disRop(d.g, a.g, op, &keep);
        const std::uint32_t b = disRop(d.b, a.b, op, &keep);
        if (!keep) {
            *p = disPack565(r, g, b);
        }
    }
    static void writeOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, int op)
    {
        write565Op(s, x, y, c->rgb565, op);
    }
    // Two pixels per 32-bit store, the odd ends separately.
    static void span(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t n, const DisColour* c)
    {
        std::uint16_t* p = at(s, x, y);
        const std::uint16_t v = c->rgb565;
        // Brings the address to a multiple of 4. Seven pixels starting 2 bytes off become one
        // single pixel, three pairs and no tail. The test for n keeps an empty span from writing.
        if (n > 0 && (reinterpret_cast<std::uintptr_t>(p) & 3u) != 0) {
            *p++ = v;
            --n;
        }
        // Both halves are equal, so the byte order of the machine makes no difference.
        const std::uint32_t pair = (static_cast<std::uint32_t>(v) << 16) | v;
        std::int32_t pairs = n / 2;
        for (std::int32_t i = 0; i < pairs; ++i) {
            std::memcpy(p, &pair, 4);
            p += 2;
        }
        if ((n & 1) != 0) {
            *p = v;
        }
    }
    static std::uint16_t cube565(std::uint8_t cube)
    {
        const DisRgb rgb = disCubeRgb(cube);
        return disPack565(rgb.r, rgb.g, rgb.b);
    }
    static void writeCube(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, std::uint8_t alpha)
    {
        write565(s, x, y, cube565(cube), alpha);
    }
    static void writeCubeOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::uint8_t cube, int op)
    {
        write565Op(s, x, y, cube565(cube), op);
    }
    // Run-length bitmaps are left out at this depth; disBitmap returns without drawing them.
    static constexpr bool kKind0 = true;
    static constexpr bool kKind6 = false;
    static constexpr bool kKind7 = true;
};

// --- shapes, generic over the format -----------------------------------------

template <class F>
void disSetPixel(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, std::uint8_t alpha)
{
    // The clip test comes before the write because writeAlpha computes the address from x and y
    // without checking them.
    if (s != nullptr && c != nullptr && s->pixels != nullptr && disInClip(s, x, y)) {
        F::writeAlpha(s, x, y, c, alpha);
    }
}

template <class F>
void disSetPixelOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, int op)
{
    if (s != nullptr && c != nullptr && s->pixels != nullptr && disInClip(s, x, y)) {
        F::writeOp(s, x, y, c, op);
    }
}

// The three ways of writing a pixel: alpha, raster operation, pattern.
struct DisPenAlpha {
    std::uint8_t alpha;
};
struct DisPenOp {
    int op;
};
// Bits are used from 7 down to 0 and then again from 7, so 0xF0 draws four pixels and leaves four.
// The position lives in the pen, and pens are passed by reference, so it carries on from pixel to
// pixel until a new pen is made.
struct DisPenPattern {
    std::uint8_t pattern;
    int bit = 7;
};

template <class F>
inline void disPen(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, DisPenAlpha& pen)
{
    F::writeAlpha(s, x, y, c, pen.alpha);
}
template <class F>
inline void disPen(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, DisPenOp& pen)
{
    F::writeOp(s, x, y, c, pen.op);
}
template <class F>
inline void disPen(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, DisPenPattern& pen)
{
    // A clear bit leaves the background as it is; there is no second colour for the gaps.
    if ((pen.pattern & (1u << pen.bit)) != 0) {
        F::writeAlpha(s, x, y, c, 255);
    }
    pen.bit = pen.bit == 0 ? 7 : pen.bit - 1;
}

// One pixel through a pen, skipped outside the clip rectangle (a pattern only
// advances inside it).
template <class F, class Pen>
inline void disPlot(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, Pen& pen)
{
    if (disInClip(s, x, y)) {
        disPen<F>(s, x, y, c, pen);
    }
}

// Also refuses an empty clip rectangle, where the first edge lies beyond the second. dis_clipRect
// produces one when it is given a width or height of 0.
inline bool disDrawable(const DisSurface* s, const DisColour* c)
{
    return s != nullptr && c != nullptr && s->pixels != nullptr && s->clipX1 <= s->clipX2 && s->clipY1 <= s->clipY2;
}

// Clips first and then walks the visible part from left to right, even for a negative length,
// which dis_clipSpanX turns round. A pattern thus starts at the first visible pixel, not at the
// original x.
template <class F, class Pen>
void disHSpan(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, Pen& pen)
{
    if (!disDrawable(s, c) || y < s->clipY1 || y > s->clipY2) {
        return;
    }
    if ((dis_clipSpanX(s, &x, &length) & DIS_CLIP_NOTHING) != 0) {
        return;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        disPen<F>(s, x + i, y, c, pen);
    }
}

// The vertical counterpart of disHSpan: the column is tested once, the length is clipped, and the
// pen runs from top to bottom.
template <class F, class Pen>
void disVSpan(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, Pen& pen)
{
    if (!disDrawable(s, c) || x < s->clipX1 || x > s->clipX2) {
        return;
    }
    if ((dis_clipSpanY(s, &y, &length) & DIS_CLIP_NOTHING) != 0) {
        return;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        disPen<F>(s, x, y + i, c, pen);
    }
}

// At alpha 255 the clipped row goes to the format's span function, a memset at 8 bits and paired
// stores at 16, in place of one call per pixel. Other alphas read the old pixel and need the pen.
template <class F>
void disHLine(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t alpha)
{
    if (alpha == 255) {
        if (!disDrawable(s, c) || y < s->clipY1 || y > s->clipY2) {
            return;
        }
        if ((dis_clipSpanX(s, &x, &length) & DIS_CLIP_NOTHING) == 0) {
            F::span(s, x, y, length, c);
        }
        return;
    }
    DisPenAlpha pen{alpha};
    disHSpan<F>(s, x, y, length, c, pen);
}

template <class F>
void disHLineOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, int op)
{
    DisPenOp pen{op};
    disHSpan<F>(s, x, y, length, c, pen);
}

template <class F>
void disHLinePattern(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t pattern)
{
    DisPenPattern pen{pattern};
    disHSpan<F>(s, x, y, length, c, pen);
}

template <class F>
void disVLine(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t alpha)
{
    DisPenAlpha pen{alpha};
    disVSpan<F>(s, x, y, length, c, pen);
}

template <class F>
void disVLineOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, int op)
{
    DisPenOp pen{op};
    disVSpan<F>(s, x, y, length, c, pen);
}

template <class F>
void disVLinePattern(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t pattern)
{
    DisPenPattern pen{pattern};
    disVSpan<F>(s, x, y, length, c, pen);
}

// Bresenham over the longer axis; the end point itself is not drawn.
template <class F, class Pen>
void disLineWith(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 const DisColour* c, std::int32_t thickness, Pen& pen)
{
    if (!disDrawable(s, c) || thickness < 1) {
        return;
    }
    // Taken in 64 bits, since the distance between two 32-bit coordinates can need 33.
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(y2) - y1);
    const std::int32_t sx = x2 >= x1 ? 1 : -1;
    const std::int32_t sy = y2 >= y1 ? 1 : -1;
    const bool steep = dy > dx;
    const std::int64_t longer = steep ? dy : dx;
    const std::int64_t shorter = steep ? dx : dy;
    // Extra thickness runs across the line's main direction. Up to 3 it all lies on the side of
    // growing coordinates; thickness 4 puts one pixel before the line and two after it, and 5 puts
    // two on each side.
    const std::int32_t before = thickness >= 4 ? (thickness - 1) / 2 : 0;
    // The error starts half a step below zero in doubled units. From (0,0) to (4,2) it starts at
    // -4 and gains 4 per step, which draws (0,0), (1,1), (2,1) and (3,2). The end (4,2) is left
    // out, so joined lines do not draw their shared point twice, and a line of length 0 draws
    // nothing.
    std::int64_t err = -longer;
    std::int64_t x = x1;
    std::int64_t y = y1;
    for (std::int64_t i = 0; i < longer; ++i) {
        for (std::int32_t t = 0; t < thickness; ++t) {
            const std::int64_t px = steep ? x - before + t : x;
            const std::int64_t py = steep ? y : y - before + t;
            // The walk covers the whole line and tests each pixel. Starting at the clip edge
            // instead would need the error value for that point to keep the same steps.
            if (px >= s->clipX1 && px <= s->clipX2 && py >= s->clipY1 && py <= s->clipY2) {
                disPen<F>(s, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), c, pen);
            }
        }
        err += 2 * shorter;
        if (err >= 0) {
            if (steep) {
                x += sx;
            } else {
                y += sy;
            }
            err -= 2 * longer;
        }
        if (steep) {
            y += sy;
        } else {
            x += sx;
        }
    }
}

template <class F>
void disLine(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour* c,
             std::int32_t thickness, std::uint8_t alpha)
{
    DisPenAlpha pen{alpha};
    disLineWith<F>(s, x1, y1, x2, y2, c, thickness, pen);
}

template <class F>
void disLineOp(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour* c, int op)
{
    DisPenOp pen{op};
    disLineWith<F>(s, x1, y1, x2, y2, c, 1, pen);
}

template <class F>
void disLinePattern(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    const DisColour* c, std::uint8_t pattern)
{
    DisPenPattern pen{pattern};
    disLineWith<F>(s, x1, y1, x2, y2, c, 1, pen);
}

// Outline clockwise: top, right, bottom, left; each side starts its pen afresh.
template <class F, class Pen>
void disRectWith(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c,
                 const Pen& proto)
{
    // Below 2 in either direction there is no outline with four distinct corners, and nothing is
    // drawn.
    if (w < 2 || h < 2) {
        return;
    }
    // Each side stops one pixel short of the next corner, so every outline pixel is drawn once,
    // which matters for XOR and alpha. A 4 x 3 rectangle takes 3 + 2 + 3 + 2 = 10 pixels.
    Pen top = proto;
    disHSpan<F>(s, x, y, w - 1, c, top);
    Pen right = proto;
    disVSpan<F>(s, x + w - 1, y, h - 1, c, right);
    // Leftwards and upwards: walked from their starting corner.
    Pen bottom = proto;
    // disHSpan walks only to the right, which would run a pattern backwards on this side. disPlot
    // therefore clips pixel by pixel.
    for (std::int32_t i = 0; i < w - 1; ++i) {
        disPlot<F>(s, x + w - 1 - i, y + h - 1, c, bottom);
    }
    Pen left = proto;
    for (std::int32_t i = 0; i < h - 1; ++i) {
        disPlot<F>(s, x, y + h - 1 - i, c, left);
    }
}

template <class F>
void disRect(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, std::uint8_t alpha)
{
    if (disDrawable(s, c)) {
        disRectWith<F>(s, x, y, w, h, c, DisPenAlpha{alpha});
    }
}

template <class F>
void disRectOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, int op)
{
    if (disDrawable(s, c)) {
        disRectWith<F>(s, x, y, w, h, c, DisPenOp{op});
    }
}

template <class F>
void disRectPattern(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c,
                    std::uint8_t pattern)
{
    if (disDrawable(s, c)) {
        disRectWith<F>(s, x, y, w, h, c, DisPenPattern{pattern});
    }
}

template <class F>
void disFillRect(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c,
                 std::uint8_t alpha)
{
    if (w < 1 || h < 1 || !disDrawable(s, c)) {
        return;
    }
    // The height is clipped once here, so the loop visits visible rows only; disHLine then clips
    // each row's width. The locals y0 and n are rewritten by dis_clipSpanY.
    std::int32_t y0 = y;
    std::int32_t n = h;
    if ((dis_clipSpanY(s, &y0, &n) & DIS_CLIP_NOTHING) != 0) {
        return;
    }
    for (std::int32_t row = 0; row < n; ++row) {
        disHLine<F>(s, x, y0 + row, w, c, alpha);
    }
}

template <class F>
void disFillRectOp(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, int op)
{
    // Plain copying ignores the old pixels, so it can use the faster solid fill.
    if (op == DIS_ROP_COPY) {
        disFillRect<F>(s, x, y, w, h, c, 255);
        return;
    }
    if (w < 1 || h < 1 || !disDrawable(s, c)) {
        return;
    }
    for (std::int32_t row = 0; row < h; ++row) {
        disHLineOp<F>(s, x, y + row, w, c, op);
    }
}

// The midpoint circle; visit (octant bit, point x, point y, horizontal offset).
template <class Visit>
void disCircleSteps(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint8_t octants, Visit&& visit)
{
    // A negative radius draws nothing. Radius 0 makes one step in which all eight points are the
    // centre.
    if (radius < 0) {
        return;
    }
    // d decides whether k shrinks in the next step. For radius 3 it starts at -3 and the (k, j)
    // pairs are (3,0), (3,1) and (2,2), after which j passes k and the eighth of the circle is
    // complete.
    std::int32_t d = 3 - 2 * radius;
    std::int32_t k = radius;
    for (std::int32_t j = 0; k >= j; ++j) {
        // The points start just above the right-hand side and go round by way of the top, with y
        // growing downwards. Bits 0 to 3 form the upper half and bits 0, 1, 6 and 7 the right
        // half. The third number is the distance from the centre column, which only the filled
        // circle uses.
        const std::int32_t pts[8][3] = {
            {cx + k, cy - j, k}, {cx + j, cy - k, j}, {cx - j, cy - k, j}, {cx - k, cy - j, k},
            {cx - k, cy + j, k}, {cx - j, cy + k, j}, {cx + j, cy + k, j}, {cx + k, cy + j, k},
        };
        visit(octants, pts);
        if (d < 0) {
            d += 4 * j + 6;
        } else {
            d += 4 * (j - k) + 10;
            --k;
        }
    }
}

template <class F, class Pen>
void disCircleWith(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c,
                   std::uint8_t octants, Pen& pen)
{
    if (!disDrawable(s, c)) {
        return;
    }
    // The pen is shared by all octants and steps. Points outside the clip rectangle are dropped
    // one by one in disPlot.
    disCircleSteps(cx, cy, radius, octants, [&](std::uint8_t oct, const std::int32_t (&pts)[8][3]) {
        for (int o = 0; o < 8; ++o) {
            if ((oct & (1u << o)) != 0) {
                disPlot<F>(s, pts[o][0], pts[o][1], c, pen);
            }
        }
    });
}

template <class F>
void disCircle(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t r, const DisColour* c, std::uint8_t oct, std::uint8_t alpha)
{
    DisPenAlpha pen{alpha};
    disCircleWith<F>(s, cx, cy, r, c, oct, pen);
}

template <class F>
void disCircleOp(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t r, const DisColour* c, std::uint8_t oct, int op)
{
    DisPenOp pen{op};
    disCircleWith<F>(s, cx, cy, r, c, oct, pen);
}

// The pattern moves on once per step, not once per pixel, so all eight octants show the same bit
// and the dashes are symmetrical. Unlike in disPlot with a pattern pen, the position also advances
// for steps that lie outside the clip rectangle.
template <class F>
void disCirclePattern(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t r, const DisColour* c,
                      std::uint8_t oct, std::uint8_t pattern)
{
    if (!disDrawable(s, c)) {
        return;
    }
    int bit = 7;
    disCircleSteps(cx, cy, r, oct, [&](std::uint8_t o8, const std::int32_t (&pts)[8][3]) {
        if ((pattern & (1u << bit)) != 0) {
            // The pattern has already been applied for this step, so its points are written as
            // solid pixels.
            DisPenAlpha pen{255};
            for (int o = 0; o < 8; ++o) {
                if ((o8 & (1u << o)) != 0) {
                    disPlot<F>(s, pts[o][0], pts[o][1], c, pen);
                }
            }
        }
        bit = bit == 0 ? 7 : bit - 1;
    });
}

template <class F, class Pen>
void disFillCircleWith(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c,
                       std::uint8_t octants, Pen& pen)
{
    if (!disDrawable(s, c)) {
        return;
    }
    disCircleSteps(cx, cy, radius, octants, [&](std::uint8_t oct, const std::int32_t (&pts)[8][3]) {
        for (int o = 0; o < 8; ++o) {
            if ((oct & (1u << o)) == 0) {
                continue;
            }
            // The row is filled between the centre column and the outline. Right-hand octants
            // cover cx to cx + offset - 1 and left-hand ones cx - offset to cx - 1, so the two
            // halves meet without overlapping. An offset of 0 has no pixels and is dropped in the
            // clipping.
            const std::int32_t offset = pts[o][2];
            const bool rightHalf = o == 0 || o == 1 || o == 6 || o == 7;
            const std::int32_t from = rightHalf ? cx : cx - offset;
            disHSpan<F>(s, from, pts[o][1], offset, c, pen);
        }
    });
}

template <class F>
void disFillCircle(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t r, const DisColour* c, std::uint8_t oct,
                   std::uint8_t alpha)
{
    DisPenAlpha pen{alpha};
    disFillCircleWith<F>(s, cx, cy, r, c, oct, pen);
}

template <class F>
void disFillCircleOp(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t r, const DisColour* c, std::uint8_t oct,
                     int op)
{
    DisPenOp pen{op};
    disFillCircleWith<F>(s, cx, cy, r, c, oct, pen);
}

// --- bitmaps ----------------------------------------------------------------

// The visible part of a w x h box at (x, y): columns [c0, c1), rows [r0, r1)
// inside the box. False when nothing is visible.
struct DisBox {
    std::int32_t c0, c1, r0, r1;
};

bool disVisibleBox(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, DisBox* box)
{
    // Checked up front because callers rely on a true result for a non-zero width:
    // disEachCubePixel divides by it.
    if (w < 1 || h < 1 || s->clipX1 > s->clipX2 || s->clipY1 > s->clipY2) {
        return false;
    }
    // 64-bit sums avoid overflow for boxes placed near the 32-bit limits. With x = -3, a width of
    // 10 and a clip from 0 to 5, the visible pixels are 0 to 5, so c0 is 3 and c1 is 9.
    const std::int64_t x1 = std::max<std::int64_t>(x, s->clipX1);
    const std::int64_t y1 = std::max<std::int64_t>(y, s->clipY1);
    const std::int64_t x2 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w - 1, s->clipX2);
    const std::int64_t y2 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h - 1, s->clipY2);
    if (x2 < x1 || y2 < y1) {
        return false;
    }
    box->c0 = static_cast<std::int32_t>(x1 - x);
    box->c1 = static_cast<std::int32_t>(x2 - x + 1);
    box->r0 = static_cast<std::int32_t>(y1 - y);
    box->r1 = static_cast<std::int32_t>(y2 - y + 1);
    return true;
}

// Bytes a plain bitmap needs; 0 for a kind without a fixed size.
std::uint64_t disBitmapBytes(const DisBitmap* b)
{
    switch (b->kind) {
    case DIS_BITMAP_1BPP: return static_cast<std::uint64_t>((b->width + 7u) / 8u) * b->height;
    case DIS_BITMAP_CUBE: return static_cast<std::uint64_t>(b->width) * b->height;
    default: return 0;
    }
}

// Compares the data size with what the dimensions require, so the drawing loops can index rows
// without further checks. Run-length and BMP bitmaps have no fixed size and pass here: the
// run-length decoder is given the data size, and dis_drawBmp checks its own header.
bool disBitmapUsable(const DisSurface* s, const DisBitmap* b)
{
    if (s == nullptr || b == nullptr || s->pixels == nullptr || b->data == nullptr) {
        return false;
    }
    const std::uint64_t need = disBitmapBytes(b);
    return need == 0 || need <= b->dataSize;
}

// Calls write(x, y, cube index) for every visible, non-transparent pixel of a
// kind 2 or kind 6 bitmap.
template <class Write>
void disEachCubePixel(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, Write&& write)
{
    DisBox box{};
    if (!disVisibleBox(s, x, y, b->width, b->height, &box)) {
        return;
    }
    if (b->kind == DIS_BITMAP_CUBE) {
        for (std::int32_t r = box.r0; r < box.r1; ++r) {
            const std::uint8_t* row = b->data + static_cast<std::size_t>(r) * b->width;
            for (std::int32_t col = box.c0; col < box.c1; ++col) {
                const std::uint8_t v = row[col];
                // The transparent index means something only while the transparent flag is set;
                // otherwise each value is drawn.
                if (!b->transparent || v != b->transparentIndex) {
                    write(x + col, y + r, v);
                }
            }
        }
        return;
    }
    const std::uint32_t w = b->width;
    // Compressed data cannot be entered in the middle, so decoding starts at the first pixel and
    // the callback drops those outside the box. The running number gives the place: with a width
    // of 10, pixel 23 is column 3 of row 2.
    dis_decodeRunLength(b->data, b->dataSize, w * static_cast<std::uint32_t>(b->height), [&](std::uint32_t i, std::uint8_t v) {
        const std::int32_t col = static_cast<std::int32_t>(i % w);
        const std::int32_t r = static_cast<std::int32_t>(i / w);
        if (col >= box.c0 && col < box.c1 && r >= box.r0 && r < box.r1 && (!b->transparent || v != b->transparentIndex)) {
            write(x + col, y + r, v);
        }
    });
}

template <class F>
void disBitmap(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, std::uint8_t alpha)
{
    if (!disBitmapUsable(s, b)) {
        return;
    }
    // Transparency is handled only for cube-index and run-length data. A 1-bit or BMP bitmap
    // marked transparent is not drawn at all, rather than drawn opaque.
    if (b->transparent && b->kind != DIS_BITMAP_CUBE && b->kind != DIS_BITMAP_RLE) {
        return;
    }
    switch (b->kind) {
    case DIS_BITMAP_1BPP: {
        // Decided when the template is built, so a format without this kind contains no code for
        // it and falls through to the return.
        if constexpr (F::kKind0) {
            DisBox box{};
            if (!disVisibleBox(s, x, y, b->width, b->height, &box)) {
                return;
            }
            const std::uint32_t stride = (b->width + 7u) / 8u;
            // The bits choose between fixed white and black; the surface's own colours play no
            // part.
            DisColour white;
            DisColour black;
            disFillColourFromRgb(&white, 255, 255, 255);
            disFillColourFromRgb(&black, 0, 0, 0);
            for (std::int32_t r = box.r0; r < box.r1; ++r) {
                const std::uint8_t* row = b->data + static_cast<std::size_t>(r) * stride;
                for (std::int32_t col = box.c0; col < box.c1; ++col) {
                    const bool on = (row[col / 8] & (0x80u >> (col & 7))) != 0;
                    F::writeAlpha(s, x + col, y + r, on ? &white : &black, alpha);
                }
            }
        }
        return;
    }
    case DIS_BITMAP_CUBE: {
        // Bitmap and surface both hold cube indices here, so bytes can be copied without
        // conversion. The check must be made at compile time because DisFormat1 has no at function
        // and would not build with this code.
        if constexpr (std::is_same_v<F, DisFormat8>) {
            // Opaque rows are copied as blocks.
            if (!b->transparent && alpha == 255) {
                // memcpy obeys no clip rectangle, so the copy is limited to the visible columns of
                // each visible row.
                DisBox box{};
                if (!disVisibleBox(s, x, y, b->width, b->height, &box)) {
                    return;
                }
                for (std::int32_t r = box.r0; r < box.r1; ++r) {
                    std::memcpy(F::at(s, x + box.c0, y + r), b->data + static_cast<std::size_t>(r) * b->width + box.c0,
                                static_cast<std::size_t>(box.c1 - box.c0));
                }
                return;
            }
        }
        disEachCubePixel(s, x, y, b, [&](std::int32_t px, std::int32_t py, std::uint8_t v) { F::writeCube(s, px, py, v, alpha); });
        return;
    }
    case DIS_BITMAP_RLE:
        if constexpr (F::kKind6) {
            disEachCubePixel(s, x, y, b, [&](std::int32_t px, std::int32_t py, std::uint8_t v) { F::writeCube(s, px, py, v, alpha); });
        }
        return;
    case DIS_BITMAP_BMP:
        // dis_drawBmp refuses any alpha but 255. Its result is dropped because this table entry
        // returns nothing, so a refused file just leaves the surface unchanged.
        if constexpr (F::kKind7) {
            (void)dis_drawBmp(s, x, y, b, alpha);
        }
        return;
    default:
        return;
    }
}

template <class F>
void disBitmapOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, int op)
{
    // Copying goes through disBitmap and so works for all the kinds it draws. The other operations
    // accept cube-index bitmaps only.
    if (op == DIS_ROP_COPY) {
        disBitmap<F>(s, x, y, b, 255);
        return;
    }
    if (!disBitmapUsable(s, b) || b->kind != DIS_BITMAP_CUBE) {
        return;
    }
    disEachCubePixel(s, x, y, b, [&](std::int32_t px, std::int32_t py, std::uint8_t v) { F::writeCubeOp(s, px, py, v, op); });
}

// Uses the bitmap as a mask: every pixel that is not transparent is painted in c, whatever its own
// value. Without the transparent flag the whole visible box is painted.
template <class F, class Pen>
void disStencilWith(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, const DisColour* c, Pen& pen)
{
    if (!disBitmapUsable(s, b) || c == nullptr || b->kind != DIS_BITMAP_CUBE) {
        return;
    }
    DisBox box{};
    if (!disVisibleBox(s, x, y, b->width, b->height, &box)) {
        return;
    }
    for (std::int32_t r = box.r0; r < box.r1; ++r) {
        const std::uint8_t* row = b->data + static_cast<std::size_t>(r) * b->width;
        for (std::int32_t col = box.c0; col < box.c1; ++col) {
            if (!b->transparent || row[col] != b->transparentIndex) {
                disPen<F>(s, x + col, y + r, c, pen);
            }
        }
    }
}

template <class F>
void disStencil(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, const DisColour* c, std::uint8_t alpha)
{
    DisPenAlpha pen{alpha};
    disStencilWith<F>(s, x, y, b, c, pen);
}

template <class F>
void disStencilOp(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, const DisColour* c, int op)
{
    if (op == DIS_ROP_COPY) {
        disStencil<F>(s, x, y, b, c, 255);
        return;
    }
    DisPenOp pen{op};
    disStencilWith<F>(s, x, y, b, c, pen);
}

template <class F>
std::uint32_t disGlyph(const DisSurface* s, std::int32_t x, std::int32_t y, const DisGlyph* g, const DisColour* c, std::uint8_t alpha)
{
    if (!disDrawable(s, c) || g == nullptr || g->bits == nullptr || g->width == 0 || g->height == 0) {
        return 0;
    }
    const std::int32_t left = x + g->xOffset;
    // y is the row on which a glyph with yOffset 0 ends. With height 8 and y = 20 the top is 13
    // and the last row 20; a positive yOffset moves the glyph up. dis_glyphClip uses the same
    // formula, and the two must stay in step.
    const std::int32_t top = y + 1 - g->yOffset - g->height;
    DisBox box{};
    if (!disVisibleBox(s, left, top, g->width, g->height, &box)) {
        return 0;
    }
    // Glyph rows are padded to whole bytes, as in a 1-bit bitmap, but clear bits leave the
    // background alone.
    const std::uint32_t stride = (g->width + 7u) / 8u;
    for (std::int32_t r = box.r0; r < box.r1; ++r) {
        const std::uint8_t* row = g->bits + static_cast<std::size_t>(r) * stride;
        for (std::int32_t col = box.c0; col < box.c1; ++col) {
            if ((row[col / 8] & (0x80u >> (col & 7))) != 0) {
                F::writeAlpha(s, left + col, top + r, c, alpha);
            }
        }
    }
    return 0;
}

// Draws only when the glyph fits entirely. If any edge is cut it draws nothing and returns the
// clip flags, so the caller can decide whether to draw the visible part through the table's
// disGlyph entry, which always returns 0.
template <class F>
std::uint32_t disGlyphFast(const DisSurface* s, std::int32_t x, std::int32_t y, const DisGlyph* g, const DisColour* c,
                           std::uint8_t alpha)
{
    const std::uint32_t flags = dis_glyphClip(s, x, y, g);
    if (flags != 0) {
        return flags;
    }
    return disGlyph<F>(s, x, y, g, c, alpha);
}

template <class F>
std::uint32_t disToPixel(const DisColour* c)
{
    // A null colour gives 0, the same value as black.
    return c == nullptr ? 0u : F::toPixel(c);
}

template <class F>
void disFromPixel(DisColour* out, std::uint32_t p)
{
    if (out != nullptr) {
        F::fromPixel(out, p);
    }
}

template <class F>
void disMix(DisColour* out, const DisColour* a, const DisColour* b, std::uint8_t alpha)
{
    if (out != nullptr && a != nullptr && b != nullptr) {
        F::mix(out, a, b, alpha);
    }
}

// The list is positional and must follow the order of the fields in DisDrawOps. Many entries share
// one signature, for example disHLine and disVLine, so swapping two of them would still compile.
template <class F>
constexpr DisDrawOps disMakeOps()
{
    return DisDrawOps{
        &disToPixel<F>,     &disFromPixel<F>,      &disMix<F>,          &disSetPixel<F>,    &disSetPixelOp<F>,
        &disHLine<F>,       &disHLineOp<F>,        &disHLinePattern<F>, &disVLine<F>,       &disVLineOp<F>,
        &disVLinePattern<F>, &disLine<F>,          &disLineOp<F>,       &disLinePattern<F>, &disRect<F>,
        &disRectOp<F>,      &disRectPattern<F>,    &disFillRect<F>,     &disFillRectOp<F>,  &disCircle<F>,
        &disCircleOp<F>,    &disCirclePattern<F>,  &disFillCircle<F>,   &disFillCircleOp<F>, &disBitmap<F>,
        &disBitmapOp<F>,    &disStencil<F>,        &disStencilOp<F>,    &disGlyphFast<F>,   &disGlyph<F>,
    };
}

// The do-nothing table.
std::uint32_t disNoneToPixel(const DisColour*) { return 0; }
// The output colour is left as it was, so a caller must not expect it to be filled in when this
// table is in use.
void disNoneFromPixel(DisColour*, std::uint32_t) {}
void disNoneMix(DisColour*, const DisColour*, const DisColour*, std::uint8_t) {}
void disNonePixelA(const DisSurface*, std::int32_t, std::int32_t, const DisColour*, std::uint8_t) {}
void disNonePixelOp(const DisSurface*, std::int32_t, std::int32_t, const DisColour*, int) {}
void disNoneSpanA(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, const DisColour*, std::uint8_t) {}
void disNoneSpanOp(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, const DisColour*, int) {}
void disNoneLineA(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const DisColour*, std::int32_t,
                  std::uint8_t) {}
void disNoneBoxOp(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const DisColour*, int) {}
void disNoneBoxA(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const DisColour*, std::uint8_t) {}
void disNoneCircleA(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, const DisColour*, std::uint8_t, std::uint8_t) {}
void disNoneCircleOp(const DisSurface*, std::int32_t, std::int32_t, std::int32_t, const DisColour*, std::uint8_t, int) {}
void disNoneBitmapA(const DisSurface*, std::int32_t, std::int32_t, const DisBitmap*, std::uint8_t) {}
void disNoneBitmapOp(const DisSurface*, std::int32_t, std::int32_t, const DisBitmap*, int) {}
void disNoneStencilA(const DisSurface*, std::int32_t, std::int32_t, const DisBitmap*, const DisColour*, std::uint8_t) {}
void disNoneStencilOp(const DisSurface*, std::int32_t, std::int32_t, const DisBitmap*, const DisColour*, int) {}
std::uint32_t disNoneGlyph(const DisSurface*, std::int32_t, std::int32_t, const DisGlyph*, const DisColour*, std::uint8_t)
{
    return 0;
}

// One stub serves every entry of the same signature: alpha and pattern calls both end in an 8-bit
// value and share theirs. All entries are filled, so a caller can call through the table without
// testing for null.
const DisDrawOps kDisOpsNone = {
    &disNoneToPixel, &disNoneFromPixel, &disNoneMix,      &disNonePixelA,    &disNonePixelOp,  &disNoneSpanA,
    &disNoneSpanOp,  &disNoneSpanA,     &disNoneSpanA,    &disNoneSpanOp,    &disNoneSpanA,    &disNoneLineA,
    &disNoneBoxOp,   &disNoneBoxA,      &disNoneBoxA,     &disNoneBoxOp,     &disNoneBoxA,     &disNoneBoxA,
    &disNoneBoxOp,   &disNoneCircleA,   &disNoneCircleOp, &disNoneCircleA,   &disNoneCircleA,  &disNoneCircleOp,
    &disNoneBitmapA, &disNoneBitmapOp,  &disNoneStencilA, &disNoneStencilOp, &disNoneGlyph,    &disNoneGlyph,
};
// These tables last as long as the program, so the pointers handed out by dis_drawOps need no
// release and stay valid.
const DisDrawOps kDisOps1 = disMakeOps<DisFormat1>();
const DisDrawOps kDisOps8 = disMakeOps<DisFormat8>();
const DisDrawOps kDisOps16 = disMakeOps<DisFormat16>();

// Limits a run of pixels to lo..hi, both inclusive, and reports which ends were cut. With limits 0
// and 9, position -2 and length 5 become position 0 and length 3 with startFlag set.
std::uint32_t disClipSpan(std::int32_t lo, std::int32_t hi, std::int32_t* pos, std::int32_t* length, std::uint32_t startFlag,
                          std::uint32_t endFlag)
{
    std::uint32_t flags = 0;
    std::int64_t p = *pos;
    std::int64_t n = *length;
    // A negative length runs backwards from the position and includes it: position 10 with length
    // -4 covers 7 to 10. The run is turned to go forwards, and the flag tells the caller so.
    if (n < 0) {
        p = p + n + 1;
        n = -n;
        flags |= DIS_CLIP_TURNED;
    }
    std::int64_t end = p + n - 1;
    if (p < lo) {
        p = lo;
        flags |= startFlag;
    }
    if (end > hi) {
        end = hi;
        flags |= endFlag;
    }
    // When nothing remains the length becomes 0, but the position keeps its old value. Flags for
    // cut ends may be set as well.
    if (n == 0 || end < p) {
        *length = 0;
        return flags | DIS_CLIP_NOTHING;
    }
    *pos = static_cast<std::int32_t>(p);
    *length = static_cast<std::int32_t>(end - p + 1);
    return flags;
}

}  // namespace

// Depths 4, 24 and 32 are known here and can be used to create a surface, but dis_drawOps gives
// such surfaces the do-nothing table.
std::uint8_t dis_formatOfDepth(std::uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return DIS_FORMAT_1BPP;
    case 4: return DIS_FORMAT_4BPP;
    case 8: return DIS_FORMAT_8BPP;
    case 16: return DIS_FORMAT_16BPP;
    case 24: return DIS_FORMAT_24BPP;
    case 32: return DIS_FORMAT_32BPP;
    default: return DIS_FORMAT_NONE;
    }
}

// Widths are rounded up to whole bytes: 5 pixels at 4 bits take 3. For an unknown format the
// return value is an error code and not a size, so the format must be checked before the result is
// used in arithmetic.
std::uint32_t dis_stride(std::uint8_t format, std::uint32_t width)
{
    switch (format) {
    case DIS_FORMAT_1BPP: return (width + 7u) / 8u;
    case DIS_FORMAT_4BPP: return (width + 1u) / 2u;
    case DIS_FORMAT_8BPP: return width;
    case DIS_FORMAT_16BPP: return width * 2u;
    case DIS_FORMAT_24BPP: return width * 3u;
    case DIS_FORMAT_32BPP: return width * 4u;
    default: return MINILCD_E_MEMORY;
    }
}

// Every check comes before the first assignment, so a failed call leaves the surface untouched. A
// pixel buffer the surface already holds is overwritten and not freed, so dis_freeSurface has to
// be called before a surface is used again.
HResult dis_createSurface(DisSurface* surface, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          std::uint32_t word, std::uint8_t value)
{
    if (surface == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    const std::uint8_t format = dis_formatOfDepth(bitsPerPixel);
    if (format == DIS_FORMAT_NONE) {
        return MINILCD_E_MEMORY;
    }
    if (width > 0xFFFFu || height > 0xFFFFu) {
        return MINILCD_E_NOT_FOUND;
    }
    // The product is taken in 64 bits, because 65535 x 65535 pixels at 4 bytes do not fit in 32.
    const std::uint64_t bytes = static_cast<std::uint64_t>(dis_stride(format, width)) * height;
    // A width or height of 0 ends here, which also keeps width - 1 and height - 1 below from
    // wrapping.
    if (bytes == 0 || bytes > HLIB_HEAP_MAX_SIZE) {
        return MINILCD_E_NOT_FOUND;
    }
    void* pixels = hlib_malloc(0, "dis_malloc", static_cast<std::uint32_t>(bytes));
    if (pixels == nullptr) {
        return MINILCD_E_NOT_FOUND;
    }
    surface->pixels = static_cast<std::uint8_t*>(pixels);
    surface->width = static_cast<std::uint16_t>(width);
    surface->height = static_cast<std::uint16_t>(height);
    surface->format = format;
    // A clip rectangle holds signed 16-bit coordinates.
    surface->clipX1 = 0;
    surface->clipY1 = 0;
    // On a surface 40000 pixels wide the clip rectangle ends at column 32767, and the columns
    // beyond it are not drawn to.
    surface->clipX2 = static_cast<std::int16_t>(std::min<std::uint32_t>(width - 1u, 0x7FFFu));
    surface->clipY2 = static_cast<std::int16_t>(std::min<std::uint32_t>(height - 1u, 0x7FFFu));
    surface->word = word;
    surface->value = value;
    return MINILCD_OK;
}

// Releases the pixels but not the DisSurface itself, which stays with the caller.
HResult dis_freeSurface(DisSurface* surface)
{
    if (surface == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    if (surface->pixels != nullptr) {
        (void)hlib_free(surface->pixels);
    }
    // Clearing the pointer makes a second call harmless. It also stops later drawing: a clip
    // rectangle of all zeros still contains one pixel, so the null test in the drawing functions
    // is what protects them.
    surface->pixels = nullptr;
    surface->width = 0;
    surface->height = 0;
    surface->format = 0;
    surface->clipX1 = 0;
    surface->clipY1 = 0;
    surface->clipX2 = 0;
    surface->clipY2 = 0;
    surface->word = 0;
    surface->value = 0;
    return MINILCD_OK;
}

std::uint32_t dis_bitsPerPixel(const DisSurface* surface)
{
    if (surface == nullptr) {
        return 0;
    }
    switch (surface->format) {
    case DIS_FORMAT_1BPP: return 1;
    case DIS_FORMAT_4BPP: return 4;
    case DIS_FORMAT_8BPP: return 8;
    case DIS_FORMAT_16BPP: return 16;
    case DIS_FORMAT_24BPP: return 24;
    case DIS_FORMAT_32BPP: return 32;
    default: return 0;
    }
}

// Can only shrink the clip rectangle, never widen it, so a caller who wants the old one back must
// save it first. The flags name the edges that moved: a clip from 0 to 99 cut with x = 10 and
// width 20 becomes 10 to 29, with the left and right flags set.
std::uint32_t dis_clipRect(DisSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (surface == nullptr) {
        return 0;
    }
    // A negative size is refused and the clip rectangle kept. A size of 0 is accepted and leaves
    // an empty rectangle, in which nothing is drawn.
    if (width < 0 || height < 0) {
        return DIS_CLIP_NOTHING;
    }
    std::uint32_t flags = 0;
    const std::int64_t x2 = static_cast<std::int64_t>(x) + width - 1;
    const std::int64_t y2 = static_cast<std::int64_t>(y) + height - 1;
    // A bare cast would wrap 40000 to a negative number; clamping keeps the edge at the end of the
    // 16-bit range.
    auto clamp16 = [](std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); };
    if (x > surface->clipX1) {
        surface->clipX1 = clamp16(x);
        flags |= DIS_CLIP_LEFT;
    }
    if (y > surface->clipY1) {
        surface->clipY1 = clamp16(y);
        flags |= DIS_CLIP_TOP;
    }
    if (x2 < surface->clipX2) {
        surface->clipX2 = clamp16(x2);
        flags |= DIS_CLIP_RIGHT;
    }
    if (y2 < surface->clipY2) {
        surface->clipY2 = clamp16(y2);
        flags |= DIS_CLIP_BOTTOM;
    }
    return flags;
}

// Works on the caller's variables: after a partial cut both position and length have changed, so
// callers pass copies if they still need the originals.
std::uint32_t dis_clipSpanX(const DisSurface* surface, std::int32_t* x, std::int32_t* length)
{
    if (surface == nullptr || x == nullptr || length == nullptr) {
        return DIS_CLIP_NOTHING;
    }
    return disClipSpan(surface->clipX1, surface->clipX2, x, length, DIS_CLIP_LEFT, DIS_CLIP_RIGHT);
}

std::uint32_t dis_clipSpanY(const DisSurface* surface, std::int32_t* y, std::int32_t* length)
{
    if (surface == nullptr || y == nullptr || length == nullptr) {
        return DIS_CLIP_NOTHING;
    }
    return disClipSpan(surface->clipY1, surface->clipY2, y, length, DIS_CLIP_TOP, DIS_CLIP_BOTTOM);
}

// Only reports and changes nothing. A result of 0 means that the whole glyph lies inside the clip
// rectangle, the condition disGlyphFast needs before drawing.
std::uint32_t dis_glyphClip(const DisSurface* surface, std::int32_t x, std::int32_t y, const DisGlyph* glyph)
{
    if (surface == nullptr || glyph == nullptr) {
        return DIS_CLIP_NOTHING;
    }
    const std::int64_t left = static_cast<std::int64_t>(x) + glyph->xOffset;
    const std::int64_t top = static_cast<std::int64_t>(y) + 1 - glyph->yOffset - glyph->height;
    const std::int64_t right = left + glyph->width - 1;
    const std::int64_t bottom = top + glyph->height - 1;
    std::uint32_t flags = 0;
    if (left < surface->clipX1) {
        flags |= DIS_CLIP_LEFT;
    }
    if (top < surface->clipY1) {
        flags |= DIS_CLIP_TOP;
    }
    if (right > surface->clipX2) {
        flags |= DIS_CLIP_RIGHT;
    }
    if (bottom > surface->clipY2) {
        flags |= DIS_CLIP_BOTTOM;
    }
    // Set in addition to the edge flags when no part of the glyph is visible, so a caller can tell
    // a glyph that is cut from one that is gone.
    if (right < surface->clipX1 || left > surface->clipX2 || bottom < surface->clipY1 || top > surface->clipY2) {
        flags |= DIS_CLIP_NOTHING;
    }
    return flags;
}

HResult dis_makeColour(DisColour* colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (colour == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    disFillColourFromRgb(colour, red, green, blue);
    return MINILCD_OK;
}

// The result is never null: a missing surface or a format without drawing code gets the do-nothing
// table. The choice depends on the format at the time of the call, so ask again after the surface
// has been freed or created anew.
const DisDrawOps* dis_drawOps(const DisSurface* surface)
{
    if (surface == nullptr) {
        return &kDisOpsNone;
    }
    switch (surface->format) {
    case DIS_FORMAT_1BPP: return &kDisOps1;
    case DIS_FORMAT_8BPP: return &kDisOps8;
    case DIS_FORMAT_16BPP: return &kDisOps16;
    default: return &kDisOpsNone;
    }
}

}  // namespace MINILCD
