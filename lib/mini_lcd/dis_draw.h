#pragma once

#include "minilcd_result.h"

#include <cstdint>

// The mini-LCD drawing engine: pixel surfaces of 1, 4, 8, 16, 24 or 32 bits
// per pixel, colours, clipping, and a table of thirty drawing operations per
// pixel format. Only the 1-, 8- and 16-bit formats draw; the others accept
// every call and draw nothing.
//
// Every pixel an operation writes lies inside the surface's clip rectangle.
// Bitmaps carry the byte length of their data and every read is checked
// against it. Plain functions without state; one thread per surface.
namespace MINILCD {

// Pixel format codes.
constexpr std::uint8_t DIS_FORMAT_NONE = 0;
constexpr std::uint8_t DIS_FORMAT_1BPP = 1;   // bit 7 leftmost, 1 = on (white)
constexpr std::uint8_t DIS_FORMAT_4BPP = 2;   // no drawing
constexpr std::uint8_t DIS_FORMAT_8BPP = 3;   // colour-cube index 0..215
constexpr std::uint8_t DIS_FORMAT_16BPP = 4;  // RGB565 in the processor's byte order
constexpr std::uint8_t DIS_FORMAT_24BPP = 5;  // no drawing
constexpr std::uint8_t DIS_FORMAT_32BPP = 6;  // no drawing

// A pixel surface. Drawing code copies the descriptor and narrows the copy's
// clip rectangle; the pixels are shared (owned by whoever created them).
struct DisSurface {
    std::uint8_t* pixels = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t format = DIS_FORMAT_NONE;
    std::int16_t clipX1 = 0;  // clip rectangle, inclusive
    std::int16_t clipY1 = 0;
    std::int16_t clipX2 = -1;
    std::int16_t clipY2 = -1;
    std::uint32_t word = 0;   // stored by creation, read by nothing
    std::uint8_t value = 0;   // stored by creation, read by nothing
};

struct DisColour {
    std::uint32_t rgb = 0;     // 0x00RRGGBB
    std::uint16_t rgb565 = 0;
    std::uint8_t cube = 0;     // 36 x red level + 6 x green level + blue level
};

// Bitmap kinds.
constexpr std::uint8_t DIS_BITMAP_1BPP = 0;  // rows of (width + 7) / 8 bytes, bit 7 leftmost
constexpr std::uint8_t DIS_BITMAP_CUBE = 2;  // one cube index per pixel
constexpr std::uint8_t DIS_BITMAP_RLE = 6;   // cube indices, run-length coded
constexpr std::uint8_t DIS_BITMAP_BMP = 7;   // the bytes of a BMP file

struct DisBitmap {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t kind = 0;
    bool transparent = false;        // skip pixels equal to transparentIndex (kinds 2 and 6 only)
    std::uint8_t transparentIndex = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;      // bytes readable at data; nothing beyond is read
};

struct DisGlyph {
    std::uint8_t advance = 0;
    std::uint8_t lineAdvance = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t xOffset = 0;
    std::int8_t yOffset = 0;
    const std::uint8_t* bits = nullptr;  // rows of (width + 7) / 8 bytes, top row first
};

// Raster operations.
constexpr int DIS_ROP_COPY = 0;
constexpr int DIS_ROP_OR = 1;
constexpr int DIS_ROP_AND = 2;
constexpr int DIS_ROP_XOR = 3;
constexpr int DIS_ROP_NOT = 4;

// Clip flags.
constexpr std::uint32_t DIS_CLIP_LEFT = 1;
constexpr std::uint32_t DIS_CLIP_TOP = 2;
constexpr std::uint32_t DIS_CLIP_RIGHT = 4;
constexpr std::uint32_t DIS_CLIP_BOTTOM = 8;
constexpr std::uint32_t DIS_CLIP_TURNED = 16;
constexpr std::uint32_t DIS_CLIP_NOTHING = 32;

// The operation table of one pixel format, in slot order. Coordinates are
// signed, sizes are pixel counts; alpha 255 is opaque.
struct DisDrawOps {
    std::uint32_t (*toPixel)(const DisColour* colour);
    void (*fromPixel)(DisColour* out, std::uint32_t pixel);
    void (*mixColours)(DisColour* out, const DisColour* a, const DisColour* b, std::uint8_t alpha);
    void (*setPixel)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, std::uint8_t alpha);
    void (*setPixelOp)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisColour* c, int op);
    void (*hLine)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t alpha);
    void (*hLineOp)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, int op);
    void (*hLinePattern)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t pattern);
    void (*vLine)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t alpha);
    void (*vLineOp)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, int op);
    void (*vLinePattern)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t length, const DisColour* c, std::uint8_t pattern);
    void (*line)(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour* c, std::int32_t thickness, std::uint8_t alpha);
    void (*lineOp)(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour* c, int op);
    void (*linePattern)(const DisSurface* s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour* c, std::uint8_t pattern);
    void (*rect)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, std::uint8_t alpha);
    void (*rectOp)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, int op);
    void (*rectPattern)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, std::uint8_t pattern);
    void (*fillRect)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, std::uint8_t alpha);
    void (*fillRectOp)(const DisSurface* s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const DisColour* c, int op);
    void (*circle)(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c, std::uint8_t octants, std::uint8_t alpha);
    void (*circleOp)(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c, std::uint8_t octants, int op);
    void (*circlePattern)(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c, std::uint8_t octants, std::uint8_t pattern);
    void (*fillCircle)(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c, std::uint8_t octants, std::uint8_t alpha);
    void (*fillCircleOp)(const DisSurface* s, std::int32_t cx, std::int32_t cy, std::int32_t radius, const DisColour* c, std::uint8_t octants, int op);
    void (*bitmap)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, std::uint8_t alpha);
    void (*bitmapOp)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, int op);
    void (*stencil)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, const DisColour* c, std::uint8_t alpha);
    void (*stencilOp)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisBitmap* b, const DisColour* c, int op);
    // Draws only when the glyph lies wholly inside the clip rectangle; else
    // answers its clip flags (0 when drawn).
    std::uint32_t (*glyphFast)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisGlyph* g, const DisColour* c, std::uint8_t alpha);
    // Clipped glyph; answers 0.
    std::uint32_t (*glyph)(const DisSurface* s, std::int32_t x, std::int32_t y, const DisGlyph* g, const DisColour* c, std::uint8_t alpha);
};

// Creates a surface of width x height pixels (all black) from heap 0:
// 0x80000001 null surface, 0x80000003 unknown depth, 0x80000004 no memory
// (also for 0 bytes or more than the heap's limit).
[[nodiscard]] HResult dis_createSurface(DisSurface* surface, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t bitsPerPixel, std::uint32_t word, std::uint8_t value);
// Frees the pixels and zeroes every field: 0, or 0x80000001 for null.
HResult dis_freeSurface(DisSurface* surface);
// Bytes per row, or 0x80000003 for an unknown format.
[[nodiscard]] std::uint32_t dis_stride(std::uint8_t format, std::uint32_t width);
// 1, 4, 8, 16, 24 or 32; 0 for format 0, an unknown format or null.
[[nodiscard]] std::uint32_t dis_bitsPerPixel(const DisSurface* surface);
// The format code of a depth, or 0 for another depth.
[[nodiscard]] std::uint8_t dis_formatOfDepth(std::uint32_t bitsPerPixel);
// Narrows the clip rectangle to its intersection with the rectangle; answers
// the clip flags (32 and no change for a negative size; 0 for null).
std::uint32_t dis_clipRect(DisSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// Turns a negative span round (flag 16), then cuts it to the clip rectangle.
std::uint32_t dis_clipSpanX(const DisSurface* surface, std::int32_t* x, std::int32_t* length);
std::uint32_t dis_clipSpanY(const DisSurface* surface, std::int32_t* y, std::int32_t* length);
// The clip flags of the box the glyph occupies at pen position (x, y).
[[nodiscard]] std::uint32_t dis_glyphClip(const DisSurface* surface, std::int32_t x, std::int32_t y, const DisGlyph* glyph);
// Fills the three forms of a colour: 0, or 0x80000001 for null.
HResult dis_makeColour(DisColour* colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The operation table of the surface's format (the do-nothing table for
// formats without drawing and for null).
[[nodiscard]] const DisDrawOps* dis_drawOps(const DisSurface* surface);

// Draws a BMP image (bitmap kind 7; bmp->data and bmp->dataSize give the
// file) with its top-left pixel at (x, y), opaque only, on an 8- or 16-bit
// surface: 0 drawn; 0x80000005 not a plain BMP with a 40-byte header, or a
// colour table, pixel offset or rows beyond the data; 0x80000003 compression,
// depth, alpha or target format not supported; 0x80000001 null arguments.
// Top-down images (negative height) are drawn top-down. Nothing is drawn on
// failure.
HResult dis_drawBmp(const DisSurface* surface, std::int32_t x, std::int32_t y, const DisBitmap* bmp,
                    std::uint8_t alpha);

// Decodes the run-length code of bitmap kind 6: calls sink (pixel index,
// value) for each decoded pixel, at most pixelCount, reading at most size
// bytes. Answers the number of pixels decoded (fewer when the data ends).
template <typename Sink>
std::uint32_t dis_decodeRunLength(const std::uint8_t* data, std::uint32_t size, std::uint32_t pixelCount, Sink&& sink)
{
    std::uint32_t pos = 0;
    std::uint32_t n = 0;
    auto emit = [&](std::uint8_t v, std::uint32_t times) {
        for (std::uint32_t i = 0; i < times && n < pixelCount; ++i) {
            sink(n++, v);
        }
    };
    while (n < pixelCount && pos < size && data != nullptr) {
        const std::uint8_t b = data[pos++];
        if (b < 0xF0) {
            emit(b, 1);
        } else if (b <= 0xFD) {
            if (pos >= size) {
                break;
            }
            emit(data[pos++], (b & 0x0Fu) + 3u);
        } else if (b == 0xFE) {
            if (pos >= size) {
                break;
            }
            const std::uint8_t count = data[pos++];
            if (count < 16) {
                emit(static_cast<std::uint8_t>(0xF0 + count), 1);
            } else {
                if (pos >= size) {
                    break;
                }
                emit(data[pos++], count + 1u);
            }
        } else {
            if (pos >= size) {
                break;
            }
            const std::uint8_t pair = data[pos++];
            emit(static_cast<std::uint8_t>(0xF0 + pair / 16), 1);
            emit(static_cast<std::uint8_t>(0xF0 + pair % 16), 1);
        }
    }
    return n;
}

}  // namespace MINILCD
