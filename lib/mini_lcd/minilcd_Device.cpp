/*
 * Turns an opcode and a big-endian payload into operations on the displays, layers, regions and
 * LEDs of one device. minilcd_runCommand looks the opcode up in the command table and calls its
 * handler, which reads its fields through a PayloadReader, checks them, and hands a lambda to one
 * of the forEach helpers that picks the targets. Init has to come first: until it has filled the
 * display and LED arrays, the other commands fail. Commands that allocate surfaces are first
 * weighed against one pixel budget for the whole device. Payload errors keep their own codes,
 * while a failure of the operation itself is folded into a single code.
 */
#include "minilcd_Device.h"

#include "minilcd_objects.h"

#include <cstring>
#include <vector>

namespace MINILCD {

namespace {

// Never a real index: minilcd_deviceInit allows at most 254 displays (0..253) and 255 LEDs
// (0..254), so 255 is free to mean every target.
constexpr std::uint8_t kAllTargets = 255;

// Reads payload fields; a missing byte marks the reader short, a null
// payload marks it null.
class PayloadReader {
public:
    // Borrows the payload without copying, so the reader must not outlive it. Handlers read all
    // their fixed fields first and ask result() once afterwards, instead of testing every read.
    PayloadReader(const std::uint8_t* payload, std::uint32_t length) : m_payload(payload), m_length(length) {}

    std::uint8_t u8(std::uint32_t offset)
    {
        // Null is tested before the length, so a null payload counts as null even when its length
        // is 0. The 0 returned is only a filler; result() tells whether it may be used.
        if (m_payload == nullptr) {
            m_null = true;
            return 0;
        }
        // The offset is compared with the length, so the last readable byte is m_length - 1. The
        // flag is sticky: later good reads do not clear it.
        if (offset >= m_length) {
            m_short = true;
            return 0;
        }
        return m_payload[offset];
    }
    // High byte first: the bytes 0x01 0x2C give 300. If only the second byte is missing, the
    // reader is still marked short and the half-built value is dropped by the handler.
    std::uint16_t u16(std::uint32_t offset)
    {
        const std::uint8_t hi = u8(offset);
        const std::uint8_t lo = u8(offset + 1);
        return static_cast<std::uint16_t>(hi << 8 | lo);
    }
    // The same two bytes taken as two's complement, for positions that may lie left of or above
    // the origin: 0xFF 0xFB gives -5.
    std::int16_t s16(std::uint32_t offset) { return static_cast<std::int16_t>(u16(offset)); }
    // 0 when every field was there; else 0x80000001 (null) or 0x80000003 (short).
    [[nodiscard]] HResult result() const
    {
        // Null wins over short.
        if (m_null) {
            return MINILCD_E_ARGUMENT;
        }
        return m_short ? MINILCD_E_MEMORY : MINILCD_OK;
    }
    [[nodiscard]] const std::uint8_t* at(std::uint32_t offset) const { return m_payload + offset; }
    [[nodiscard]] std::uint32_t length() const { return m_length; }

private:
    const std::uint8_t* m_payload;
    std::uint32_t m_length;
    bool m_null = false;
    bool m_short = false;
};

// Folds every failure of an operation into one code, so the caller cannot tell a bad index from an
// uninitialised device or a failed target. Payload errors are returned before this point and stay
// distinct.
inline HResult commandResult(HResult operation) { return hlib_failed(operation) ? MINILCD_E_NOT_FOUND : MINILCD_OK; }

// The pixel bytes of a surface of that size and depth; 0 for a depth the
// drawing engine makes no surface of.
std::uint64_t minilcdSurfaceBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel)
{
    const std::uint8_t format = dis_formatOfDepth(bitsPerPixel);
    if (format == DIS_FORMAT_NONE) {
        return 0;
    }
    // Widened to 64 bits before the multiplication, so that a large stride times a large height
    // cannot wrap and slip under the budget.
    return static_cast<std::uint64_t>(dis_stride(format, width)) * height;
}

std::uint64_t minilcdSurfaceBytes(const DisSurface& s)
{
    // Goes through the same calculation as a planned surface, so what exists and what is about to
    // be made are counted by one rule.
    return minilcdSurfaceBytes(s.width, s.height, dis_bitsPerPixel(&s));
}

// The pixel bytes a device's display roots and layers hold now.
std::uint64_t minilcdDevicePixelBytes(const MiniLcdDevice* d)
{
    // Recounted from the live surfaces on each call rather than kept as a running total, so there
    // is no counter to keep in step when layers or roots come and go.
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0; d != nullptr && d->initialised && i < d->lcdCount; ++i) {
        const MiniLcdFrameBuff& lcd = d->lcds[i];
        // A display without a root has no surface to measure and adds nothing.
        if (!lcd.isCreated()) {
            continue;
        }
        bytes += minilcdSurfaceBytes(lcd.surface());
        // Starts from the root's first child, so the root is added above and each layer in the
        // chain once here.
        for (const FrameBuff* layer = lcd.firstChild(); layer != nullptr; layer = layer->next()) {
            bytes += minilcdSurfaceBytes(layer->surface());
        }
    }
    return bytes;
}

// True when what an operation would make on the displays that index targets
// (all of them for 255), `bytesOn` pixel bytes on each, keeps the device
// within kMaxDevicePixelBytes. A bad index or a device not initialised
// fits: the operation answers for those.
template <typename BytesOn>
bool minilcdFitsTheDevice(const MiniLcdDevice* d, std::uint8_t index, BytesOn&& bytesOn)
{
    // Answering true here does not let the operation run: the forEach helper called next rejects
    // the uninitialised device with its own code.
    if (d == nullptr || !d->initialised) {
        return true;
    }
    std::uint64_t added = 0;
    for (std::uint32_t i = 0; i < d->lcdCount; ++i) {
        if (index == kAllTargets || index == i) {
            // The callback is asked per display because the cost differs: for a root, three
            // targeted displays of which one is already created add twice the root cost, not three
            // times.
            added += bytesOn(d->lcds[i]);
        }
    }
    // The budget covers the whole device, so displays that are not targeted still count through
    // what they hold now. Reaching the limit exactly is allowed.
    return minilcdDevicePixelBytes(d) + added <= kMaxDevicePixelBytes;
}

// Applies op to the display (or every display for 255): 0x80000005 not
// initialised, 0x80000001 bad index, 0x80000008 when any target failed.
template <typename Op>
HResult forEachLcd(MiniLcdDevice* d, std::uint8_t index, Op&& op)
{
    if (d == nullptr || !d->initialised) {
        return MINILCD_E_NOT_CREATED;
    }
    // The index is checked before any display is touched, so a bad one has no partial effect.
    if (index != kAllTargets && index >= d->lcdCount) {
        return MINILCD_E_ARGUMENT;
    }
    bool anyFailed = false;
    for (std::uint32_t i = 0; i < d->lcdCount; ++i) {
        if (index == kAllTargets || index == i) {
            // The operation is called before its result is merged, so one failing display does not
            // stop the rest. Nothing is rolled back: displays that succeeded keep their change.
            anyFailed |= hlib_failed(op(d->lcds[i]));
        }
    }
    return anyFailed ? MINILCD_E_SOME_TARGETS : MINILCD_OK;
}

// Works like forEachLcd on the LED array, with one difference: a device may have no LEDs, and then
// even the index 255 is an argument error rather than a success with nothing done.
template <typename Op>
HResult forEachLed(MiniLcdDevice* d, std::uint8_t index, Op&& op)
{
    if (d == nullptr || !d->initialised) {
        return MINILCD_E_NOT_CREATED;
    }
    if (d->ledCount == 0 || (index != kAllTargets && index >= d->ledCount)) {
        return MINILCD_E_ARGUMENT;
    }
    bool anyFailed = false;
    for (std::uint32_t i = 0; i < d->ledCount; ++i) {
        if (index == kAllTargets || index == i) {
            anyFailed |= hlib_failed(op(d->leds[i]));
        }
    }
    return anyFailed ? MINILCD_E_SOME_TARGETS : MINILCD_OK;
}

// A layer operation: layer 0 (the base) cannot be the target.
template <typename Op>
HResult forEachLayer(MiniLcdDevice* d, std::uint8_t index, std::uint8_t layerId, Op&& op)
{
    // Layer 0 is refused only on an initialised device; otherwise control falls through so that
    // forEachLcd reports the missing initialisation instead.
    if (d != nullptr && d->initialised && layerId == 0) {
        return MINILCD_E_ARGUMENT;
    }
    return forEachLcd(d, index, std::forward<Op>(op));
}

// A region operation on every display that has the region; displays
// without it are skipped.
template <typename Op>
HResult forEachRegion(MiniLcdDevice* d, std::uint8_t index, std::uint8_t regionId, Op&& op)
{
    return forEachLcd(d, index, [&](MiniLcdFrameBuff& lcd) -> HResult {
        Region* region = lcd.findRegion(regionId);
        // findRegion is dereferenced without a pointer test; absence is told by isNull(). A
        // skipped display counts as a success, so a command for a region that no display has still
        // answers OK.
        return region->isNull() ? MINILCD_OK : op(*region);
    });
}

// --- handlers -----------------------------------------------------------------------

HResult cmdInit(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcdCount = r.u8(0);
    const std::uint8_t ledCount = r.u8(1);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The counts are passed on unchecked, because minilcd_deviceInit holds the limits. A second
    // init without a release in between fails there and leaves the device as it was.
    return commandResult(minilcd_deviceInit(d, lcdCount, ledCount));
}

HResult cmdCreateRoot(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint16_t width = r.u16(1);
    const std::uint16_t height = r.u16(3);
    const std::uint8_t bpp = r.u8(5);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Zero sizes and odd depths are not refused here. For a depth without a format the cost below
    // is 0, so the budget test passes and createRoot is left to deal with it.
    if (width > kMaxDisplayWidth || height > kMaxDisplayHeight) {
        // Larger than any display of the family: refused before anything
        // is allocated for one display, let alone for each of up to 254.
        return MINILCD_E_NOT_FOUND;
    }
    // A root and its base layer on each display not made yet.
    const std::uint64_t rootBytes = 2 * minilcdSurfaceBytes(width, height, bpp);
    // Displays that already have a root are charged nothing. The test comes before the first
    // createRoot, so a command over budget creates no root at all instead of stopping halfway
    // through the displays.
    if (!minilcdFitsTheDevice(d, lcd, [&](const MiniLcdFrameBuff& f) { return f.isCreated() ? 0 : rootBytes; })) {
        return MINILCD_E_NOT_FOUND;
    }
    // The displays' own results are not looked at: only the index counts.
    const HResult res = forEachLcd(d, lcd, [&](MiniLcdFrameBuff& f) -> HResult {
        (void)f.createRoot(width, height, bpp, nullptr);
        return MINILCD_OK;
    });
    return commandResult(res);
}

HResult cmdCounter(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t mode = r.u8(1);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Checked once up front, so that the last branch in the lambda can only mean 0xFF.
    if (mode != 0 && mode != 1 && mode != 0xFF) {
        return MINILCD_E_NOT_FOUND;
    }
    return commandResult(forEachLcd(d, lcd, [&](MiniLcdFrameBuff& f) -> HResult {
        if (mode == 0) {
            // Both directions saturate: counting down stops at 0, and counting up stops at
            // INT32_MAX, where one more step would overflow a signed integer.
            f.counter = f.counter > 0 ? f.counter - 1 : 0;
        } else if (mode == 1) {
            f.counter = f.counter < INT32_MAX ? f.counter + 1 : f.counter;
        } else {
            f.counter = 0;
        }
        return MINILCD_OK;
    }));
}

HResult cmdReset(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The display's own result counts here, unlike in cmdCreateRoot: one failed reset makes the
    // whole command fail.
    return commandResult(forEachLcd(d, lcd, [](MiniLcdFrameBuff& f) { return f.reset(); }));
}

HResult cmdAddLayer(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t id = r.u8(1);
    const std::uint16_t width = r.u16(2);
    const std::uint16_t height = r.u16(4);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // A layer on each display made, of its display's depth.
    if (!minilcdFitsTheDevice(d, lcd, [&](const MiniLcdFrameBuff& f) -> std::uint64_t {
            // The depth comes from each display, so one command for 255 can cost a different
            // amount on each. A display without a root is charged nothing, and addLayer decides
            // what happens to it.
            return f.isCreated() ? minilcdSurfaceBytes(width, height, dis_bitsPerPixel(&f.surface())) : 0;
        })) {
        return MINILCD_E_NOT_FOUND;
    }
    // The budget test ran before the layer id was looked at, so a request for layer 0 is rejected
    // only here, and an oversized one never gets this far.
    return commandResult(forEachLayer(d, lcd, id, [&](MiniLcdFrameBuff& f) { return f.addLayer(id, width, height); }));
}

HResult cmdMoveLayer(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t id = r.u8(1);
    const std::int16_t x = r.s16(2);
    const std::int16_t y = r.s16(4);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    return commandResult(forEachLayer(d, lcd, id, [&](MiniLcdFrameBuff& f) { return f.moveLayer(id, x, y); }));
}

HResult cmdShowLayer(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t id = r.u8(1);
    const std::uint8_t mode = r.u8(2);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Unknown modes are refused before any display is touched; otherwise the lambda would treat
    // everything but 1 as hide.
    if (mode > 1) {
        return MINILCD_E_NOT_FOUND;
    }
    return commandResult(
        forEachLayer(d, lcd, id, [&](MiniLcdFrameBuff& f) { return mode == 1 ? f.showLayer(id) : f.hideLayer(id); }));
}

HResult cmdAnimateLayer(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    // Indexed by three bits of the timing byte, so the table must keep exactly eight entries.
    static const std::uint32_t kDurations[8] = {100, 300, 500, 750, 1000, 1500, 2000, 3000};
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t id = r.u8(1);
    const std::int16_t x = r.s16(2);
    const std::int16_t y = r.s16(4);
    const std::uint8_t timing = r.u8(6);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The timing byte packs three fields: bits 0-3 curve, bits 4-6 duration index, bit 7 repeat.
    // For example 0xA3 gives curve 3, index 2 and so duration 500, and a repeat argument of 0;
    // with bit 7 clear, as in 0x23, the repeat argument is 1.
    const std::uint32_t curve = timing & 0x0Fu;
    const std::uint32_t duration = kDurations[(timing >> 4) & 7u];
    const std::uint32_t repeat = (timing & 0x80u) != 0 ? 0u : 1u;
    return commandResult(
        forEachLayer(d, lcd, id, [&](MiniLcdFrameBuff& f) { return f.animateLayer(id, x, y, curve, duration, repeat, 0); }));
}

HResult cmdAddRegion(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t layer = r.u8(2);
    const std::uint8_t type = r.u8(3);
    const std::uint8_t capacity = r.u8(4);
    const std::int16_t x = r.s16(5);
    const std::int16_t y = r.s16(7);
    const std::uint16_t width = r.u16(9);
    const std::uint16_t height = r.u16(11);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Goes through forEachLcd, not forEachRegion, which would skip exactly the displays that lack
    // the region. Layer 0 is not refused here, unlike in the layer commands.
    return commandResult(forEachLcd(
        d, lcd, [&](MiniLcdFrameBuff& f) { return f.addRegion(region, layer, type, capacity, x, y, width, height); }));
}

HResult cmdSetRect(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::int16_t x = r.s16(2);
    const std::int16_t y = r.s16(4);
    const std::uint16_t width = r.u16(6);
    const std::uint16_t height = r.u16(8);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The position is signed and the size unsigned, so a region may be placed partly outside its
    // layer as far as this handler is concerned.
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setRect(x, y, width, height); }));
}

HResult cmdSetStyle(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t style = r.u8(2);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Bit 0 inverts, bits 7 and 6 are the two blink flags, and bits 4-5 hold the interval 0..3.
    // For example 0xB1 means inverted, blinkA on, blinkB off, interval 3.
    const bool inverted = (style & 0x01u) != 0;
    const bool blinkA = (style & 0x80u) != 0;
    const bool blinkB = (style & 0x40u) != 0;
    const std::uint32_t interval = (style >> 4) & 3u;
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setStyle(inverted, blinkA, blinkB, interval); }));
}

HResult cmdSetFont(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t fontSet = r.u8(2);
    const std::uint8_t flags = r.u8(3);
    const std::uint8_t alignment = r.u8(4);
    const std::uint16_t xOffset = r.u16(5);
    const std::uint16_t yOffset = r.u16(7);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Keeps dis_fontSet below from answering null. The code is the one also used for a short
    // payload, and it is returned directly, not folded by commandResult.
    if (fontSet >= DIS_FONT_SET_COUNT) {
        return MINILCD_E_MEMORY;
    }
    std::uint32_t encoding = DIS_ENCODING_SINGLE_BYTE;
    // The low five bits choose the encoding and the top three the style, so 0x82 is underlined
    // UTF-8. Values without a case, 0 included, stay single byte.
    switch (flags & 0x1Fu) {
    case 1: encoding = DIS_ENCODING_SHIFT_JIS; break;
    case 2: encoding = DIS_ENCODING_UTF8; break;
    case 3: encoding = DIS_ENCODING_UTF16; break;
    case 4: encoding = DIS_ENCODING_UTF16_ALT; break;
    default: break;
    }
    const bool underline = (flags & 0x80u) != 0;
    const bool bStyle = (flags & 0x40u) != 0;
    const bool iStyle = (flags & 0x20u) != 0;
    // Two bits each: an alignment byte of 0x06 gives horizontal 1 and vertical 2.
    const std::uint32_t hAlign = (alignment >> 2) & 3u;
    const std::uint32_t vAlign = alignment & 3u;
    // The offsets take two bytes in the payload, but only the low one is used, sign-extended to
    // -128..127: 0x00FE gives -2. The high byte is ignored.
    const std::int32_t xo = static_cast<std::int8_t>(xOffset & 0xFFu);
    const std::int32_t yo = static_cast<std::int8_t>(yOffset & 0xFFu);
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) -> HResult {
        const HResult a = g.setFont(dis_fontSet(fontSet), encoding, underline, bStyle, iStyle);
        // The alignment is applied even when setting the font failed, so a region can end up with
        // the new alignment and its old font settings; the first failure is the one reported.
        const HResult b = g.setAlignment(hAlign, vAlign, xo, yo);
        return hlib_failed(a) ? a : b;
    }));
}

HResult cmdSetBarKind(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t kind = r.u8(2);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Bits 0-3 and bits 6-7 are passed as two separate arguments; bits 4-5 are ignored.
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setBarKind(kind & 0x0Fu, (kind >> 6) & 3u); }));
}

HResult cmdSetText(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t replace = r.u8(2);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The text: from offset 3 to the end of the payload or a NUL before it,
    // terminated here (the payload need not be).
    std::vector<std::uint8_t> text;
    // p is known to be non-null here and to have at least three bytes, as result() passed. With n
    // equal to 3, or a NUL at offset 3, the text is empty and still a valid string.
    for (std::uint32_t i = 3; i < n && p[i] != 0; ++i) {
        text.push_back(p[i]);
    }
    text.push_back(0);
    // One buffer serves every targeted region and lives until the handler returns.
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setText(text.data(), 0, replace != 0); }));
}

// The bitmap travels inline: 4-5 width, 6-7 height, 8 kind, 9 flags (bit 0
// transparent), 10 transparent index, 11.. the pixel bytes, which for kinds
// 0 and 2 must all be present.
HResult cmdSetBitmap(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    constexpr std::uint32_t kPixelsAt = 11;
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    DisBitmap bitmap;
    bitmap.width = r.u16(4);
    bitmap.height = r.u16(6);
    bitmap.kind = r.u8(8);
    bitmap.transparent = (r.u8(9) & 1u) != 0;
    bitmap.transparentIndex = r.u8(10);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Points into the caller's payload instead of copying it, so the payload must stay valid for
    // the whole call.
    bitmap.data = p + kPixelsAt;
    // Cannot wrap below zero: the successful read at offset 10 proves that n is at least 11. With
    // exactly 11 there are no pixel bytes.
    bitmap.dataSize = n - kPixelsAt;
    std::uint64_t need = 0;
    if (bitmap.kind == DIS_BITMAP_1BPP) {
        // Rows are padded to whole bytes: a width of 10 and a height of 3 need 2 * 3 = 6 bytes.
        need = static_cast<std::uint64_t>((bitmap.width + 7u) / 8u) * bitmap.height;
    } else if (bitmap.kind == DIS_BITMAP_CUBE) {
        // One byte per pixel. For kinds other than these two, need stays 0 and no length is
        // demanded here; dataSize goes along with the bitmap as the bound on its data.
        need = static_cast<std::uint64_t>(bitmap.width) * bitmap.height;
    }
    if (need > bitmap.dataSize) {
        return MINILCD_E_MEMORY;
    }
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setBitmap(0, &bitmap, 0); }));
}

HResult cmdSetValue(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    const std::uint8_t start = r.u8(2);
    const std::uint8_t end = r.u8(3);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Both bytes are passed on as they come; their order and range are not checked here.
    return commandResult(forEachRegion(d, lcd, region, [&](Region& g) { return g.setValue(start, end); }));
}

HResult cmdClear(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t region = r.u8(1);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    return commandResult(forEachRegion(d, lcd, region, [](Region& g) { return g.clear(); }));
}

HResult cmdLcdAux(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t lcd = r.u8(0);
    const std::uint8_t value = r.u8(1);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Only stored in each targeted display; nothing is drawn by this command.
    return commandResult(forEachLcd(d, lcd, [&](MiniLcdFrameBuff& f) -> HResult {
        f.auxValue = value;
        return MINILCD_OK;
    }));
}

HResult cmdDeviceAux(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t value = r.u8(0);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // This value belongs to the device, not to a display, so no forEach helper is involved and the
    // initialised test has to be made here.
    if (d == nullptr || !d->initialised) {
        return MINILCD_E_NOT_FOUND;
    }
    d->auxValue = value;
    return MINILCD_OK;
}

HResult cmdLedColour(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t led = r.u8(0);
    const std::uint16_t l1 = r.u16(1);
    const std::uint16_t l2 = r.u16(3);
    const std::uint16_t l3 = r.u16(5);
    const std::uint16_t l4 = r.u16(7);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // The four 16-bit levels go to each targeted LED alike.
    return commandResult(forEachLed(d, led, [&](MiniLcdLed& l) { return l.setColour(l1, l2, l3, l4); }));
}

HResult cmdLedMode(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const std::uint8_t led = r.u8(0);
    const std::uint8_t mode = r.u8(1);
    const std::uint16_t l1 = r.u16(2);
    const std::uint16_t l2 = r.u16(4);
    const std::uint16_t l3 = r.u16(6);
    const std::uint16_t l4 = r.u16(8);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Only the low four bits of the mode byte count, so 0x12 acts as mode 2.
    return commandResult(forEachLed(d, led, [&](MiniLcdLed& l) { return l.setMode(mode & 0x0Fu, l1, l2, l3, l4); }));
}

HResult cmdMode(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    const char word[4] = {static_cast<char>(r.u8(0)), static_cast<char>(r.u8(1)), static_cast<char>(r.u8(2)),
                          static_cast<char>(r.u8(3))};
    if (hlib_failed(r.result())) {
        return r.result();
    }
    // Compared as exactly four bytes, because word has no terminating NUL. The match is
    // case-sensitive, and an accepted word changes nothing in the device.
    if (std::memcmp(word, "Norm", 4) != 0 && std::memcmp(word, "Diag", 4) != 0 && std::memcmp(word, "FWup", 4) != 0) {
        return MINILCD_E_NOT_FOUND;
    }
    return (d != nullptr && d->initialised) ? MINILCD_OK : MINILCD_E_NOT_FOUND;
}

HResult cmdPacked(MiniLcdDevice* d, const std::uint8_t* p, std::uint32_t n)
{
    PayloadReader r(p, n);
    // Each byte is added one hexadecimal digit further down, so 1, 2, 3, 4 give 0x1234. The reads
    // also serve to require four bytes of payload.
    const std::uint32_t packed = ((static_cast<std::uint32_t>(r.u8(0)) * 16u + r.u8(1)) * 16u + r.u8(2)) * 16u + r.u8(3);
    if (hlib_failed(r.result())) {
        return r.result();
    }
    (void)packed;  // handed to an operation that keeps nothing
    return (d != nullptr && d->initialised) ? MINILCD_OK : MINILCD_E_NOT_FOUND;
}

}  // namespace

// The list ends at the null handler, not at an opcode: the last entry shares 0x00 with cmdInit.
// New commands must go before it. The entries are not sorted (0xFE precedes 0xFC), so a lookup has
// to scan.
const MiniLcdCommand MiniLcdCommandTable[] = {
    {0x00, &cmdInit},      {0x01, &cmdCreateRoot},   {0x02, &cmdCounter},  {0x10, &cmdReset},     {0x11, &cmdAddLayer},
    {0x12, &cmdMoveLayer}, {0x13, &cmdShowLayer},    {0x14, &cmdAnimateLayer}, {0x20, &cmdAddRegion}, {0x21, &cmdSetRect},
    {0x30, &cmdSetStyle},  {0x31, &cmdSetFont},      {0x32, &cmdSetBarKind}, {0x40, &cmdSetText},  {0x41, &cmdSetBitmap},
    {0x42, &cmdSetValue},  {0x4F, &cmdClear},        {0xE0, &cmdLcdAux},   {0xE1, &cmdDeviceAux}, {0xE2, &cmdLedColour},
    {0xE3, &cmdLedMode},   {0xFE, &cmdMode},         {0xFC, &cmdPacked},   {0x00, nullptr},
};

HResult minilcd_deviceInit(MiniLcdDevice* device, std::uint32_t lcdCount, std::uint32_t ledCount)
{
    if (device == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    if (device->initialised) {
        return MINILCD_E_ALREADY_CREATED;
    }
    // 255 displays are refused because 255 addresses all of them. 255 LEDs are allowed, as their
    // highest index is 254. After this test both counts fit the 8-bit fields they are stored in.
    if (lcdCount == 0 || lcdCount >= 255 || ledCount > 255) {
        return MINILCD_E_ARGUMENT;
    }
    MiniLcdFrameBuff* lcds = minilcd_newObjects<MiniLcdFrameBuff>(lcdCount, "MiniLcdFrameBuff");
    MiniLcdLed* leds = ledCount != 0 ? minilcd_newObjects<MiniLcdLed>(ledCount, "MiniLcdLed") : nullptr;
    // A null leds pointer is an error only when LEDs were asked for. Whichever array was made is
    // released again, and the device has not been written to yet, so a failed init can be tried
    // again.
    if (lcds == nullptr || (ledCount != 0 && leds == nullptr)) {
        if (lcds != nullptr) {
            (void)minilcd_releaseObjects(lcds);
        }
        if (leds != nullptr) {
            (void)minilcd_releaseObjects(leds);
        }
        return MINILCD_E_MEMORY;
    }
    device->lcds = lcds;
    device->leds = leds;
    device->lcdCount = static_cast<std::uint8_t>(lcdCount);
    device->ledCount = static_cast<std::uint8_t>(ledCount);
    // Set only once both arrays and counts are in place, since the helpers rely on this flag
    // before they index the arrays.
    device->initialised = true;
    return MINILCD_OK;
}

// Frees whatever arrays the device holds, then resets it to its default state, after which it can
// be initialised again. The arrays must go first, because the reset overwrites the only pointers
// to them. A device that was never initialised is accepted too.
HResult minilcd_deviceRelease(MiniLcdDevice* device)
{
    if (device == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    if (device->lcds != nullptr) {
        (void)minilcd_releaseObjects(device->lcds);
    }
    if (device->leds != nullptr) {
        (void)minilcd_releaseObjects(device->leds);
    }
    *device = MiniLcdDevice();
    return MINILCD_OK;
}

MiniLcdCommandHandler minilcd_findCommand(std::uint32_t opcode)
{
    // The first match wins, so an opcode entered twice in the table would only ever reach its
    // earlier handler.
    for (const MiniLcdCommand* c = MiniLcdCommandTable; c->handler != nullptr; ++c) {
        if (c->opcode == opcode) {
            return c->handler;
        }
    }
    return nullptr;
}

HResult minilcd_runCommand(MiniLcdDevice* device, std::uint32_t opcode, const std::uint8_t* payload, std::uint32_t length)
{
    if (device == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    const MiniLcdCommandHandler handler = minilcd_findCommand(opcode);
    // An unknown opcode gets the same code as a failed operation. The payload is not looked at
    // here; a null or short one is reported by the handler that reads it.
    return handler != nullptr ? handler(device, payload, length) : MINILCD_E_NOT_FOUND;
}

}  // namespace MINILCD
