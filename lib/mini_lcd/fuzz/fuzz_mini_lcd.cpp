// libFuzzer target over what the mini-LCD library reads from outside: the
// first byte picks the part, the rest is its input.
//   0: a BMP image of any bytes and length drawn on 8- and 16-bit surfaces;
//   1: a run-length bitmap of any bytes drawn on an 8-bit surface;
//   2: the four text decoders with the escape parser (measure and draw);
//   3: a command sequence on one device: (opcode, length, payload)...

#include "dis_draw.h"
#include "dis_text.h"
#include "minilcd_Device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace MINILCD;

void fuzzBmp(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    DisBitmap bmp;
    bmp.kind = DIS_BITMAP_BMP;
    bmp.data = file.data();
    bmp.dataSize = static_cast<std::uint32_t>(file.size());
    for (std::uint32_t bpp : {8u, 16u}) {
        DisSurface s;
        if (dis_createSurface(&s, 37, 23, bpp, 0, 0) == 0) {
            (void)dis_drawBmp(&s, -3, 2, &bmp, 255);
            dis_drawOps(&s)->bitmap(&s, 5, -4, &bmp, 255);
            (void)dis_freeSurface(&s);
        }
    }
}

void fuzzRunLength(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return;
    }
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    DisBitmap b;
    b.width = static_cast<std::uint16_t>(data[0] % 64);
    b.height = static_cast<std::uint16_t>(data[1] % 64);
    b.kind = DIS_BITMAP_RLE;
    b.transparent = (data[0] & 0x80) != 0;
    b.data = bytes.data();
    b.dataSize = static_cast<std::uint32_t>(bytes.size());
    DisSurface s;
    if (dis_createSurface(&s, 40, 30, 8, 0, 0) == 0) {
        dis_drawOps(&s)->bitmap(&s, -7, 3, &b, 200);
        (void)dis_freeSurface(&s);
    }
}

void fuzzText(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return;
    }
    std::vector<std::uint8_t> text(data + 1, data + size);
    text.push_back(0);
    const DisFontSet* set = dis_fontSet(data[0] % DIS_FONT_SET_COUNT);
    const DisCodec* codec = dis_codec((data[0] >> 4) % 5, static_cast<std::uint32_t>(set->kind));
    DisSurface s;
    if (dis_createSurface(&s, 64, 32, 16, 0, 0) != 0) {
        return;
    }
    DisColour white;
    (void)dis_makeColour(&white, 255, 255, 255);
    const std::uint8_t* p = text.data();
    DisTextAttr attr;
    for (int line = 0; line < 8 && *p != 0; ++line) {
        DisPoint origin;
        DisPoint extent;
        const DisTextAttr start = attr;
        const std::uint8_t* next = dis_measureText(&origin, &extent, set, p, codec, &attr);
        (void)dis_drawText(&s, 1, 12, p, codec, set, &white, 255, &start);
        if (next == p) {
            break;
        }
        p = next;
    }
    (void)dis_freeSurface(&s);
}

void fuzzCommands(const std::uint8_t* data, std::size_t size)
{
    MiniLcdDevice device;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::uint8_t opcode = data[pos];
        const std::size_t length = std::min<std::size_t>(data[pos + 1], size - pos - 2);
        // The payload in a buffer of exactly its length.
        std::vector<std::uint8_t> payload(data + pos + 2, data + pos + 2 + length);
        (void)minilcd_runCommand(&device, opcode, payload.empty() ? nullptr : payload.data(),
                                 static_cast<std::uint32_t>(payload.size()));
        if (device.initialised) {
            for (std::uint32_t i = 0; i < device.lcdCount; ++i) {
                (void)device.lcds[i].update();
            }
        }
        pos += 2 + length;
    }
    (void)minilcd_deviceRelease(&device);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 4) {
    case 0: fuzzBmp(data + 1, size - 1); break;
    case 1: fuzzRunLength(data + 1, size - 1); break;
    case 2: fuzzText(data + 1, size - 1); break;
    default: fuzzCommands(data + 1, size - 1); break;
    }
    return 0;
}
