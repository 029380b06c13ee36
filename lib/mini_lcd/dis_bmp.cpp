/*
 * Draws one BMP in a single pass: dis_drawBmp checks the headers, works out where the rows lie,
 * cuts the picture to the surface's clip rectangle and converts pixel by pixel. The order matters,
 * since each check makes the reads after it possible and the pixel loop does no bounds test of its
 * own. The result tells a broken file (MINILCD_E_NOT_CREATED) from a valid but unsupported
 * combination (MINILCD_E_MEMORY).
 */
#include "dis_draw.h"

#include <algorithm>
#include <cstring>

// BMP images held in memory (bitmap kind 7): uncompressed files with a
// 40-byte information header and 8, 16, 24 or 32 bits per pixel, drawn
// opaque on 8-bit (colour cube) and 16-bit (RGB565) surfaces. Every header
// field that points into the file is checked against the data's length
// before a pixel is read.
namespace MINILCD {

namespace {

constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;
constexpr std::uint32_t kBmpColourTableOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;

std::uint32_t bmpRead16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }

std::uint32_t bmpRead32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rows in a BMP are padded to a multiple of 4 bytes. A width of 5 gives 8 bytes at 8 bits, 12 at
// 16 bits, 16 at 24 bits (15 rounded up) and 20 at 32 bits.
std::uint64_t bmpStride(std::uint32_t bpp, std::uint64_t width)
{
    switch (bpp) {
    case 8: return (width + 3u) & ~static_cast<std::uint64_t>(3u);
    case 16: return ((width + 1u) & ~static_cast<std::uint64_t>(1u)) * 2u;
    case 24: return (width * 3u + 3u) & ~static_cast<std::uint64_t>(3u);
    default: return width * 4u;
    }
}

// Each channel is rounded to the nearest of six levels 51 apart, then the levels become base-6
// digits. (255, 128, 0) has levels 5, 3 and 0, giving 180 + 18 + 0 = 198.
inline std::uint8_t bmpCube(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return static_cast<std::uint8_t>(36u * ((r + 25u) / 51u) + 6u * ((g + 25u) / 51u) + (b + 25u) / 51u);
}

}  // namespace

HResult dis_drawBmp(const DisSurface* surface, std::int32_t x, std::int32_t y, const DisBitmap* bmp, std::uint8_t alpha)
{
    if (surface == nullptr || bmp == nullptr || bmp->data == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    const std::uint8_t* file = bmp->data;
    const std::uint64_t size = bmp->dataSize;
    // The size test has to come first: the fixed header fields read here and further down all lie
    // within these 54 bytes.
    if (size < kBmpColourTableOffset || file[0] != 'B' || file[1] != 'M' || bmpRead16(file + 6) != 0 ||
        bmpRead16(file + 8) != 0 || bmpRead32(file + 14) != kBmpInfoHeaderSize || bmpRead16(file + 26) != 1) {
        return MINILCD_E_NOT_CREATED;
    }
    const std::uint32_t bpp = bmpRead16(file + 28);
    if (bmpRead32(file + 30) != 0) {
        return MINILCD_E_MEMORY;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return MINILCD_E_MEMORY;
    }
    if (surface->format != DIS_FORMAT_8BPP && surface->format != DIS_FORMAT_16BPP) {
        return MINILCD_E_MEMORY;
    }
    // Depths 1 and 4 are valid BMP depths but are not drawn, and blending is not offered, so
    // anything but alpha 255 is refused.
    if (alpha != 255 || bpp == 1 || bpp == 4) {
        return MINILCD_E_MEMORY;
    }
    const std::int32_t rawWidth = static_cast<std::int32_t>(bmpRead32(file + 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(bmpRead32(file + 22));
    // A negative height stores the rows top-down.
    const bool topDown = rawHeight < 0;
    // Widened before negation, because the lowest 32-bit value has no positive counterpart in 32
    // bits. It becomes 2147483648 and fails the range check below.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (rawWidth < 0 || rawWidth > 0xFFFF || height > 0xFFFF) {
        return MINILCD_E_NOT_CREATED;
    }
    const std::uint64_t width = static_cast<std::uint64_t>(rawWidth);
    // The colour table of an 8-bit image: the entries the header names (all
    // 256 when it names none), each read only when it lies in the data.
    std::uint64_t tableEntries = 0;
    if (bpp == 8) {
        tableEntries = bmpRead32(file + 46);
        if (tableEntries == 0 || tableEntries > 256) {
            tableEntries = 256;
        }
        // A table of 16 entries needs 54 + 64 = 118 bytes of data.
        if (kBmpColourTableOffset + tableEntries * 4u > size) {
            return MINILCD_E_NOT_CREATED;
        }
    }
    const std::uint64_t offset = bmpRead32(file + 10);
    const std::uint64_t stride = bmpStride(bpp, width);
    // Testing the offset first keeps size - offset from wrapping below zero. Once this passes,
    // every row lies inside the data.
    if (offset > size || stride * static_cast<std::uint64_t>(height) > size - offset) {
        return MINILCD_E_NOT_CREATED;
    }
    // Placed after the checks, so a malformed file is reported even when there would be nothing to
    // draw.
    if (width == 0 || height == 0 || surface->pixels == nullptr) {
        return MINILCD_OK;
    }
    // The visible part of the image.
    const std::int64_t x1 = std::max<std::int64_t>(x, surface->clipX1);
    const std::int64_t y1 = std::max<std::int64_t>(y, surface->clipY1);
    // 64-bit sums keep a position near the 32-bit limit from overflowing.
    const std::int64_t x2 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + static_cast<std::int64_t>(width) - 1, surface->clipX2);
    const std::int64_t y2 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + height - 1, surface->clipY2);
    if (x2 < x1 || y2 < y1) {
        return MINILCD_OK;
    }
    const std::uint8_t* pixels = file + offset;
    for (std::int64_t py = y1; py <= y2; ++py) {
        const std::int64_t r = py - y;  // picture row, from the top
        // Bottom-up files store the last picture row first: with height 10, picture row 0 is file
        // row 9.
        const std::int64_t fileRow = topDown ? r : height - 1 - r;
        const std::uint8_t* row = pixels + static_cast<std::uint64_t>(fileRow) * stride;
        for (std::int64_t px = x1; px <= x2; ++px) {
            const std::uint64_t c = static_cast<std::uint64_t>(px - x);
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            bool direct565 = false;
            std::uint16_t word = 0;
            switch (bpp) {
            case 8: {
                const std::uint32_t index = row[c];
                // An index beyond the table keeps the zeros set above and comes out black.
                if (index < tableEntries) {
                    const std::uint8_t* entry = file + kBmpColourTableOffset + index * 4u;
                    blue = entry[0];
                    green = entry[1];
                    red = entry[2];
                }
                break;
            }
            case 16:
                word = static_cast<std::uint16_t>(bmpRead16(row + c * 2u));
                // A 16-bit surface takes the word unchanged; the channels below serve the 8-bit
                // surface.
                direct565 = true;
                red = static_cast<std::uint32_t>(word >> 11) * 8u;
                green = static_cast<std::uint32_t>((word >> 5) & 0x3Fu) * 4u;
                blue = static_cast<std::uint32_t>(word & 0x1Fu) * 8u;
                break;
            case 24:
                blue = row[c * 3u];
                green = row[c * 3u + 1u];
                red = row[c * 3u + 2u];
                break;
            // With 32 bits per pixel the fourth byte is ignored.
            default:
                blue = row[c * 4u];
                green = row[c * 4u + 1u];
                red = row[c * 4u + 2u];
                break;
            }
            if (surface->format == DIS_FORMAT_16BPP) {
                const std::uint16_t out =
                    direct565 ? word : static_cast<std::uint16_t>((red / 8u) * 2048u + (green / 4u) * 32u + blue / 8u);
                std::memcpy(surface->pixels + (static_cast<std::size_t>(py) * surface->width + static_cast<std::size_t>(px)) * 2u,
                            &out, 2);
            } else {
                surface->pixels[static_cast<std::size_t>(py) * surface->width + static_cast<std::size_t>(px)] =
                    bmpCube(red, green, blue);
            }
        }
    }
    return MINILCD_OK;
}

}  // namespace MINILCD
