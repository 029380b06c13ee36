// Scene "minilcd-displays": two mini-LCD displays built by commands, each
// composed from three layers with a two-line text, a bar and a bitmap
// region, painted four times enlarged into one picture by this test-only
// viewer. Usage: minilcd_displays_scene <out.png>
#include "minilcd_Device.h"

#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace MINILCD;

// Returns false on failure rather than stopping, so a caller can gather results with &= and each
// refused command still prints its own line on stderr.
bool send(MiniLcdDevice* device, std::uint32_t opcode, std::vector<std::uint8_t> payload)
{
    const HResult r = minilcd_runCommand(device, opcode, payload.data(), static_cast<std::uint32_t>(payload.size()));
    if (r != 0) {
        std::fprintf(stderr, "[E] command 0x%02X answered 0x%08X\n", opcode, r);
    }
    return r == 0;
}

// Appends the high byte first: 160 becomes 0x00, 0xA0. Bits above the low sixteen are dropped.
void put16(std::vector<std::uint8_t>& p, std::uint32_t v)
{
    p.push_back(static_cast<std::uint8_t>(v >> 8));
    p.push_back(static_cast<std::uint8_t>(v));
}

// A 16 x 16 BMP of 24 bits: a colour wheel of four quarters with a ring.
std::vector<std::uint8_t> makeBadgeBmp()
{
    const int w = 16;
    const int h = 16;
    // BMP rows are padded to a multiple of four bytes. Here 16 * 3 = 48 needs no padding, so the
    // file has 54 + 16 * 48 = 822 bytes.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> f(54 + stride * h, 0);
    // BMP header fields are stored low byte first, the reverse of put16.
    auto le32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    f[0] = 'B';
    f[1] = 'M';
    le32(2, static_cast<std::uint32_t>(f.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, w);
    le32(22, h);
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Doubled coordinates put the centre between pixels 7 and 8 without fractions: dx
            // takes the odd numbers from -15 to 15.
            const int dx = 2 * x - 15;
            const int dy = 2 * y - 15;
            const int d2 = dx * dx + dy * dy;
            std::uint8_t r = 0, g = 0, b = 0;
            if (d2 < 14 * 14) {
                r = (x < 8) ? 255 : 40;
                g = (y < 8) ? 200 : 60;
                b = (x >= 8 && y >= 8) ? 255 : 30;
            }
            // The ring overwrites the outer part of the disc, so this step has to follow the
            // colouring of the quarters.
            if (d2 >= 12 * 12 && d2 < 15 * 15) {
                r = g = b = 255;
            }
            // A positive height in the header means rows stored bottom up, so y 0 goes into the
            // last row. The bytes of a pixel run blue, green, red.
            std::uint8_t* px = &f[54 + (h - 1 - y) * stride + x * 3];
            px[0] = b;
            px[1] = g;
            px[2] = r;
        }
    }
    return f;
}

// Builds display 0 of a device of the given size and depth.
bool buildDisplay(MiniLcdDevice* d, std::uint32_t w, std::uint32_t h, std::uint8_t bpp, bool colour)
{
    // A failure does not cut the sequence short, as &= still sends the commands that follow. Keep
    // their order: later commands name the display, layers and regions that earlier ones made.
    bool ok = send(d, 0x00, {1, 0});
    std::vector<std::uint8_t> p = {0};
    put16(p, w);
    put16(p, h);
    p.push_back(bpp);
    ok &= send(d, 0x01, p);
    // Layer 1 holds the bar, layer 2 the bitmap; both shown.
    ok &= send(d, 0x11, {0, 1, 0, static_cast<std::uint8_t>(w), 0, 14});
    ok &= send(d, 0x11, {0, 2, 0, 24, 0, 24});
    ok &= send(d, 0x13, {0, 1, 1});
    ok &= send(d, 0x13, {0, 2, 1});
    // The bar layer sits flush with the bottom edge: y is 64 - 14 = 50 on the small display and 80
    // - 14 = 66 on the large one. The high byte is fixed at 0, so positions must stay below 256.
    ok &= send(d, 0x12, {0, 1, 0, 0, 0, static_cast<std::uint8_t>(h - 14)});
    ok &= send(d, 0x12, {0, 2, 0, static_cast<std::uint8_t>(w - 26), 0, 4});
    // Region 1: two lines of text on the base layer.
    std::vector<std::uint8_t> text = {0, 1, 0, 0, 40, 0, 2, 0, 2};
    // Starting at (2, 2), this size ends four columns left of the bitmap layer at w - 26 and two
    // rows above the bar layer at h - 14.
    put16(text, w - 32);
    put16(text, h - 18);
    ok &= send(d, 0x20, text);
    ok &= send(d, 0x30, {0, 1, 0x00});
    ok &= send(d, 0x31, {0, 1, static_cast<std::uint8_t>(colour ? 12 : 2), 1, 0, 0, 0, 0, 0});
    const char* lines = colour ? "CH 12 \x1b[Bm" "Vocal\x1b[bm\nGain +24dB" : "MIX 1  \x1b[Tm" "Drums\x1b[tm\nLevel -6.5dB";
    std::vector<std::uint8_t> t = {0, 1, 1};
    t.insert(t.end(), lines, lines + std::strlen(lines));
    ok &= send(d, 0x40, t);
    // Region 2: a rounded bar growing right on layer 1.
    std::vector<std::uint8_t> bar = {0, 2, 1, 2, 0, 0, 2, 0, 2};
    put16(bar, w - 4);
    put16(bar, 10);
    ok &= send(d, 0x20, bar);
    ok &= send(d, 0x30, {0, 2, 0x00});
    ok &= send(d, 0x32, {0, 2, 0x82});
    ok &= send(d, 0x42, {0, 2, 0, static_cast<std::uint8_t>(colour ? 200 : 150)});
    // Region 3: a bitmap on layer 2.
    ok &= send(d, 0x20, {0, 3, 2, 1, 0, 0, 2, 0, 2, 0, 20, 0, 20});
    std::vector<std::uint8_t> bmp = {0, 3, 0, 0};
    if (colour) {
        const std::vector<std::uint8_t> file = makeBadgeBmp();
        bmp.insert(bmp.end(), {0, 16, 0, 16, 7, 0, 0});
        bmp.insert(bmp.end(), file.begin(), file.end());
    } else {
        // A 16 x 16 speaker icon in cube indices (215 on, 0 off).
        bmp.insert(bmp.end(), {0, 16, 0, 16, 2, 0, 0});
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool body = x >= 2 && x < 6 && y >= 5 && y < 11;
                // The cone gains a row above and below with each column: rows 5 to 10 at x 6, rows
                // 2 to 13 at x 9.
                const bool cone = x >= 6 && x < 10 && y >= 5 - (x - 6) && y < 11 + (x - 6);
                const bool wave = (x == 12 && y >= 5 && y < 11) || (x == 14 && y >= 3 && y < 13);
                bmp.push_back((body || cone || wave) ? 215 : 0);
            }
        }
    }
    ok &= send(d, 0x41, bmp);
    // Composes the layers into the root, the only surface paintRoot reads.
    ok &= d->lcds[0].update() == 0;
    return ok;
}

// Paints a display's composed root four times enlarged at (ox, oy).
void paintRoot(QImage& image, const MiniLcdFrameBuff& root, int ox, int oy)
{
    const DisSurface& s = root.surface();
    const std::uint32_t stride = dis_stride(s.format, s.width);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            QColor c;
            const std::uint8_t* row = s.pixels + static_cast<std::size_t>(y) * stride;
            if (s.format == DIS_FORMAT_1BPP) {
                // The leftmost pixel of a byte is its highest bit, so x 0 is shifted down by 7.
                const bool on = (row[x / 8] >> (7 - (x & 7)) & 1) != 0;
                c = on ? QColor(220, 235, 255) : QColor(18, 28, 60);
            } else {
                std::uint16_t v = 0;
                // Copying the two bytes avoids an aligned 16-bit read from a byte pointer; the
                // value is taken in the machine's own byte order.
                std::memcpy(&v, row + x * 2, 2);
                // Stretches 5, 6 and 5 bits to 0..255, so the largest values 31 and 63 both become
                // 255.
                c = QColor((v >> 11) * 255 / 31, ((v >> 5) & 0x3F) * 255 / 63, (v & 0x1F) * 255 / 31);
            }
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    image.setPixelColor(ox + x * 4 + dx, oy + y * 4 + dy, c);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    MiniLcdDevice mono;
    MiniLcdDevice colour;
    const bool ok = buildDisplay(&mono, 128, 64, 1, false) && buildDisplay(&colour, 160, 80, 16, true);
    QImage image(128 * 4 + 160 * 4 + 3 * 24, 80 * 4 + 2 * 24, QImage::Format_RGB32);
    image.fill(QColor(60, 60, 64));
    if (ok) {
        paintRoot(image, mono.lcds[0], 24, 24);
        // The second display starts at 24 + 512 + 24 = 560 and is 640 wide, which leaves the 24
        // pixel margin in a picture of 1224.
        paintRoot(image, colour.lcds[0], 24 + 128 * 4 + 24, 24);
    }
    (void)minilcd_deviceRelease(&mono);
    (void)minilcd_deviceRelease(&colour);
    // The image holds its own pixels, so it can be saved after both devices are released. A failed
    // build skips the save.
    if (!ok || !image.save(QString::fromLocal8Bit(argv[argc - 1]))) {
        std::fprintf(stderr, "[E] the displays could not be drawn\n");
        return 1;
    }
    return 0;
}
