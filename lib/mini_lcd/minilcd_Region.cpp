/*
 * Draws bars, bitmaps and text into rectangular parts of a display layer and makes them blink, and
 * holds the colours and timing of an LED. A region must first be attached to a layer; its drawing
 * calls then take a copy of the layer's surface, clip it to the region, paint, and report the
 * changed rectangle through the layer's invalidate. Blinking is split in two: setStyle starts the
 * time line, and tick samples it, flips a phase bit in the style and calls redraw, which bars and
 * text answer from the values or characters they have kept.
 */
#include "minilcd_Region.h"

#include "hlib_heap.h"

#include <algorithm>
#include <cstring>

namespace MINILCD {

namespace {

// BlinkA flips the foreground and BlinkB the background while the phase bit is set. The first
// three bits are settings; the phase bit is running state that tick owns.
constexpr std::uint8_t kRegionBlinkA = 1u << 0;
constexpr std::uint8_t kRegionBlinkB = 1u << 1;
constexpr std::uint8_t kRegionInverted = 1u << 2;
constexpr std::uint8_t kRegionPhase = 1u << 3;

// These take bits 0 to 2 of m_attributes. The alignment fields lie above them, so setFont and
// setAlignment each mask out just their own part.
constexpr std::uint32_t kTextUnderline = 1u << 0;
constexpr std::uint32_t kTextBStyle = 1u << 1;
constexpr std::uint32_t kTextIStyle = 1u << 2;

DisColour regionColour(bool white)
{
    DisColour c;
    (void)dis_makeColour(&c, white ? 255 : 0, white ? 255 : 0, white ? 255 : 0);
    return c;
}

// Corners are inclusive, so x1 = 2 and x2 = 5 fill 4 pixels. A reversed range draws nothing, which
// setValue uses to show an empty bar.
void regionFill(const DisSurface& s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour& c)
{
    if (x2 >= x1 && y2 >= y1) {
        dis_drawOps(&s)->fillRect(&s, x1, y1, x2 - x1 + 1, y2 - y1 + 1, &c, 255);
    }
}

void regionPixel(const DisSurface& s, std::int32_t x, std::int32_t y, const DisColour& c)
{
    dis_drawOps(&s)->setPixel(&s, x, y, &c, 255);
}

// Overwriting the four corner pixels with the background gives a rectangle its rounded look, so
// this has to run after the rectangle itself is drawn.
void regionCorners(const DisSurface& s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const DisColour& c)
{
    if (x2 < x1 || y2 < y1) {
        return;
    }
    regionPixel(s, x1, y1, c);
    regionPixel(s, x2, y1, c);
    regionPixel(s, x1, y2, c);
    regionPixel(s, x2, y2, c);
}

}  // namespace

// --- Region ----------------------------------------------------------------------

Region::Region() : m_layer(&NullFrameBuff::instance()), m_style(kRegionInverted) {}

bool Region::isAttached() const { return m_layer != nullptr && m_layer != &NullFrameBuff::instance(); }

// A second attach answers OK but changes nothing: the region stays with its first layer, id and
// place.
HResult Region::attach(FrameBuff* layer, std::uint8_t id, std::int32_t x, std::int32_t y, std::uint32_t width,
                       std::uint32_t height)
{
    if (isAttached()) {
        return MINILCD_OK;
    }
    if (layer == nullptr || width == 0 || height == 0) {
        return MINILCD_E_ARGUMENT;
    }
    m_layer = layer;
    m_id = id;
    // Positions keep their low 16 bits, whereas sizes are capped at 65535.
    m_x = static_cast<std::int16_t>(x);
    m_y = static_cast<std::int16_t>(y);
    m_width = static_cast<std::uint16_t>(std::min<std::uint32_t>(width, 0xFFFF));
    m_height = static_cast<std::uint16_t>(std::min<std::uint32_t>(height, 0xFFFF));
    return MINILCD_OK;
}

HResult Region::setNext(Region* region)
{
    m_next = region;
    return MINILCD_OK;
}

// The clip is narrowed on the caller's copy, so the layer's own descriptor keeps its full area.
// False means that the layer gave no surface, and out must then not be drawn to.
bool Region::regionSurface(DisSurface* out) const
{
    if (hlib_failed(m_layer->getSurface(out))) {
        return false;
    }
    (void)dis_clipRect(out, m_x, m_y, m_width, m_height);
    return true;
}

// Inverted means a white background with black content, and the constructor sets it. With both
// blink bits the phase swaps the two colours; with just one, both become equal and the content
// vanishes for that half of the blink.
DisColour Region::backgroundColour() const
{
    bool white = (m_style & kRegionInverted) != 0;
    if ((m_style & kRegionPhase) != 0 && (m_style & kRegionBlinkB) != 0) {
        white = !white;
    }
    return regionColour(white);
}

DisColour Region::foregroundColour() const
{
    bool white = (m_style & kRegionInverted) == 0;
    if ((m_style & kRegionPhase) != 0 && (m_style & kRegionBlinkA) != 0) {
        white = !white;
    }
    return regionColour(white);
}

void Region::fillBackground(const DisSurface& s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
{
    const DisColour bg = backgroundColour();
    dis_drawOps(&s)->fillRect(&s, x, y, w, h, &bg, 255);
}

// Wipes the old and the new place with the background but does not repaint the content, which has
// to be set or redrawn afterwards. If the layer gives no surface, the new place is still stored
// and reported.
HResult Region::setRect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    const std::int32_t w = static_cast<std::int32_t>(std::min<std::uint32_t>(width, 0xFFFF));
    const std::int32_t h = static_cast<std::int32_t>(std::min<std::uint32_t>(height, 0xFFFF));
    const std::int32_t nx = static_cast<std::int16_t>(x);
    const std::int32_t ny = static_cast<std::int16_t>(y);
    DisSurface s;
    if (hlib_succeeded(m_layer->getSurface(&s))) {
        // Both places need their own copy of the surface: a clip already narrowed to the old place
        // would cut off the new one.
        DisSurface oldArea = s;
        (void)dis_clipRect(&oldArea, m_x, m_y, m_width, m_height);
        fillBackground(oldArea, m_x, m_y, m_width, m_height);
        DisSurface newArea = s;
        (void)dis_clipRect(&newArea, nx, ny, w, h);
        fillBackground(newArea, nx, ny, w, h);
    }
    // The old rectangle must be taken before the members are overwritten. The report is the
    // bounding box of both: columns 0..9 moved to 20..29 report 0..29.
    FrameRect changed = FrameRect::fromSize(m_x, m_y, m_width, m_height);
    (void)changed.uniteWith(nx, ny, w, h);
    m_x = static_cast<std::int16_t>(nx);
    m_y = static_cast<std::int16_t>(ny);
    m_width = static_cast<std::uint16_t>(w);
    m_height = static_cast<std::uint16_t>(h);
    (void)m_layer->invalidate(changed);
    return MINILCD_OK;
}

// Sets colours and blinking without drawing; the new colours appear at the next paint. Intervals
// 0, 1 and 2 last 4000, 1000 and 500 ms, and a larger number counts as 1.
HResult Region::setStyle(bool inverted, bool blinkA, bool blinkB, std::uint32_t interval)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    if (interval > 2) {
        interval = 1;
    }
    // The phase bit survives on purpose. If blinking is switched off in mid-phase, the next tick
    // finds the time line stopped but the bit still set, clears it and redraws in the resting
    // colours.
    m_style = static_cast<std::uint8_t>((m_style & kRegionPhase) | (blinkA ? kRegionBlinkA : 0) | (blinkB ? kRegionBlinkB : 0) |
                                        (inverted ? kRegionInverted : 0));
    if (blinkA || blinkB) {
        static const std::uint32_t kIntervals[3] = {4000, 1000, 500};
        (void)m_timeLine.start(1, kIntervals[interval], 0, 0);
    } else {
        (void)m_timeLine.stop();
    }
    return MINILCD_OK;
}

// The base refuses content it has no way to show; a region type overrides the setters that apply
// to it.
HResult Region::setFont(const DisFontSet*, std::uint32_t, bool, bool, bool) { return MINILCD_E_UNSUPPORTED; }
HResult Region::setAlignment(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t) { return MINILCD_E_UNSUPPORTED; }
HResult Region::setBarKind(std::uint32_t, std::uint32_t) { return MINILCD_E_UNSUPPORTED; }
HResult Region::setText(const std::uint8_t*, std::uint32_t, bool) { return MINILCD_E_UNSUPPORTED; }
HResult Region::setBitmap(std::uint32_t, const DisBitmap*, std::uint32_t) { return MINILCD_E_UNSUPPORTED; }
HResult Region::setValue(std::uint32_t, std::uint32_t) { return MINILCD_E_UNSUPPORTED; }

HResult Region::clear()
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    DisSurface s;
    if (regionSurface(&s)) {
        fillBackground(s, m_x, m_y, m_width, m_height);
    }
    return invalidate();
}

HResult Region::invalidate()
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    return m_layer->invalidate(FrameRect::fromSize(m_x, m_y, m_width, m_height));
}

HResult Region::tick()
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    // The time line runs from 0 to 8, so values 4 to 8 are the blinking half. A stopped time line
    // counts as phase off. Repainting happens just when the phase changes, not at each tick.
    const bool phase = m_timeLine.isRunning() && m_timeLine.value(0, 8) > 3;
    if (phase != ((m_style & kRegionPhase) != 0)) {
        m_style = static_cast<std::uint8_t>(phase ? (m_style | kRegionPhase) : (m_style & ~kRegionPhase));
        return redraw();
    }
    return MINILCD_OK;
}

HResult Region::redraw() { return MINILCD_OK; }

// --- BarRegion ----------------------------------------------------------------------

HResult BarRegion::setBarKind(std::uint32_t style, std::uint32_t direction)
{
    // Direction sits in bits 0 and 1, style in bits 2 to 5: style 3 with direction 2 gives 14.
    // Styles 4 to 15 are stored here but refused by setValue. Nothing is redrawn until then.
    m_barFlags = static_cast<std::uint8_t>(((style * 4u) & 0x3Cu) | (direction & 3u));
    return MINILCD_OK;
}

// Maps start and end, both 0..255, to pixel offsets p1 and p2 along the bar, turns these into a
// rectangle by direction, then paints. Every refusal comes before the first pixel and before
// m_start and m_end change.
HResult BarRegion::setValue(std::uint32_t start, std::uint32_t end)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    DisSurface s;
    if (start > end || end > 255 || !regionSurface(&s)) {
        return MINILCD_E_ARGUMENT;
    }
    const std::uint32_t style = (m_barFlags >> 2) & 0x0Fu;
    const std::uint32_t direction = m_barFlags & 3u;
    const std::int32_t x = m_x;
    const std::int32_t y = m_y;
    const std::int32_t w = m_width;
    const std::int32_t h = m_height;
    // Length along the direction of growth: the height for directions 0 and 1, the width for 2 and
    // 3.
    const std::int32_t L = direction <= 1 ? h : w;
    const std::int32_t st = static_cast<std::int32_t>(start);
    const std::int32_t en = static_cast<std::int32_t>(end);
    std::int32_t m = 0;
    std::int32_t p1 = 0;
    std::int32_t p2 = 0;
    std::int32_t knob = 0;
    switch (style) {
    case 0:
        // Plain bar. With L = 100, 0 to 128 gives offsets 0..49. End 0 yields the reversed range
        // 1..0, so nothing is filled. End 255 would stop at 98 through the division by 256 and is
        // therefore set to 99.
        p1 = st * (L - 1) / 256;
        p2 = en * (L - 1) / 256;
        if (en == 0) {
            p1 = 1;
            p2 = 0;
        } else if (en == 255) {
            p2 = L - 1;
        }
        break;
    case 1:
        m = 1;
        // Framed bar, filling offsets 1 to L - 2. With L = 100, end 255 would reach 97 and is
        // raised to 98. End 0 gives 0..0, which falls on the frame line in the same colour and so
        // stays invisible.
        p1 = st * (L - 3) / 256 + 1;
        p2 = en * (L - 3) / 256 + 1;
        if (en == 0) {
            p1 = 0;
            p2 = 0;
        } else if (en == 255) {
            p2 = L - 2;
        }
        break;
    case 2:
        m = 2;
        // Framed bar with a one-pixel gap inside the frame; adding 128 rounds to the nearest
        // pixel. With L = 100, end 255 gives 97, so no special case is needed. End 0 still leaves
        // a bar one pixel thick at offset 2.
        p1 = (st * (L - 5) + 128) / 256 + 2;
        p2 = (en * (L - 5) + 128) / 256 + 2;
        break;
    case 3:
        // Slider: the knob's place follows end alone. With L = 100 and a knob of 4, end 128 gives
        // 48..51 and end 255 gives 96..99, so the knob stays inside the region.
        knob = L < 4 ? 1 : 4;
        p1 = ((L - knob) * en + 128) / 256;
        p2 = p1 + knob - 1;
        break;
    default:
        return MINILCD_E_ARGUMENT;
    }
    // The bar rectangle, inclusive.
    std::int32_t bx1 = 0;
    std::int32_t by1 = 0;
    std::int32_t bx2 = -1;
    std::int32_t by2 = -1;
    switch (direction) {
    // Directions 0 to 3 grow down, up, right and left. The mirrored ones count from the far edge
    // and swap p1 and p2 to keep the corners in order: h = 100 with 0..49 becomes rows 50..99 for
    // direction 1.
    case 0: bx1 = x + m; bx2 = x + w - m - 1; by1 = y + p1; by2 = y + p2; break;
    case 1: bx1 = x + m; bx2 = x + w - m - 1; by1 = y + h - p2 - 1; by2 = y + h - p1 - 1; break;
    case 2: bx1 = x + p1; bx2 = x + p2; by1 = y + m; by2 = y + h - m - 1; break;
    default: bx1 = x + w - p2 - 1; bx2 = x + w - p1 - 1; by1 = y + m; by2 = y + h - m - 1; break;
    }
    const DisColour bg = backgroundColour();
    const DisColour fg = foregroundColour();
    const DisDrawOps* ops = dis_drawOps(&s);
    const bool rounded = w > 4 && h > 4;
    ops->fillRect(&s, x, y, w, h, &bg, 255);
    switch (style) {
    case 0:
        regionFill(s, bx1, by1, bx2, by2, fg);
        break;
    case 1:
        ops->rect(&s, x, y, w, h, &fg, 255);
        regionFill(s, bx1, by1, bx2, by2, fg);
        break;
    case 2:
        ops->rect(&s, x, y, w, h, &fg, 255);
        if (rounded) {
            regionCorners(s, x, y, x + w - 1, y + h - 1, bg);
        }
        regionFill(s, bx1, by1, bx2, by2, fg);
        if (rounded) {
            regionCorners(s, bx1, by1, bx2, by2, bg);
        }
        break;
    default:
        if (direction >= 2) {
            // The groove joins the knob's middle at both ends of its travel: for L = 100 and a
            // knob of 4 it covers offsets 2..97. It is drawn before the knob, which then covers
            // it.
            ops->hLine(&s, x + knob / 2, y + h / 2, L - knob, &fg, 255);
        } else {
            ops->vLine(&s, x + w / 2, y + knob / 2, L - knob, &fg, 255);
        }
        regionFill(s, bx1, by1, bx2, by2, fg);
        if (rounded) {
            regionCorners(s, bx1, by1, bx2, by2, bg);
        }
        break;
    }
    // Kept for redraw, which repeats the last accepted values when the phase changes.
    m_start = static_cast<std::uint8_t>(start);
    m_end = static_cast<std::uint8_t>(end);
    return invalidate();
}

HResult BarRegion::redraw() { return setValue(m_start, m_end); }

// --- BitmapRegion ----------------------------------------------------------------------

HResult BitmapRegion::setBitmap(std::uint32_t, const DisBitmap* bitmap, std::uint32_t)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    DisSurface s;
    if (!regionSurface(&s)) {
        return MINILCD_E_ARGUMENT;
    }
    // A null bitmap is accepted as nothing to draw: the pixels stay and no change is reported.
    if (bitmap == nullptr) {
        return MINILCD_OK;
    }
    // No background is painted first, so a bitmap smaller than the region leaves the earlier
    // pixels around it. The bitmap is not remembered here.
    dis_drawOps(&s)->bitmap(&s, m_x, m_y, bitmap, 255);
    return invalidate();
}

// --- TextRegion ----------------------------------------------------------------------

TextRegion::TextRegion() : m_codec(dis_shiftJisCodec()) {}

TextRegion::~TextRegion()
{
    if (m_text != nullptr) {
        (void)hlib_free(m_text);
    }
}

// The capacity includes the terminating zero, so 11 bytes hold 10 characters of one byte. A second
// call is refused, which keeps the first buffer from being lost.
HResult TextRegion::makeTextBuffer(std::uint32_t capacity)
{
    if (m_text != nullptr) {
        return MINILCD_E_ALREADY_CREATED;
    }
    if (capacity == 0) {
        return MINILCD_E_ARGUMENT;
    }
    m_text = static_cast<std::uint8_t*>(hlib_malloc(0, "char", capacity));
    if (m_text == nullptr) {
        return MINILCD_E_MEMORY;
    }
    // The buffer must hold a valid empty string from the start, because setText measures it with
    // strlen when appending.
    m_text[0] = 0;
    m_capacity = capacity;
    return MINILCD_OK;
}

// Stores the pointer to the font set, not a copy, so the set must outlive its use by this region.
// The codec depends on the encoding and on the kind of font, with kind 0 standing in when there is
// no font. Nothing is redrawn.
HResult TextRegion::setFont(const DisFontSet* fontSet, std::uint32_t encoding, bool underline, bool bStyle, bool iStyle)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    if (encoding > 4) {
        return MINILCD_E_ARGUMENT;
    }
    m_fontSet = fontSet;
    m_codec = dis_codec(encoding, fontSet != nullptr ? static_cast<std::uint32_t>(fontSet->kind) : 0u);
    m_attributes = (m_attributes & ~7u) | (underline ? kTextUnderline : 0u) | (bStyle ? kTextBStyle : 0u) |
                   (iStyle ? kTextIStyle : 0u);
    return MINILCD_OK;
}

// Packs the alignments into bits 3-4 and 5-6 and the offsets into bits 7-14 and 15-22. An offset
// keeps 8 bits and is read back signed: -3 is stored as 0xFD and returns as -3, so the usable
// range is -128..127.
HResult TextRegion::setAlignment(std::uint32_t hAlign, std::uint32_t vAlign, std::int32_t xOffset, std::int32_t yOffset)
{
    if (!isAttached()) {
        return MINILCD_E_NOT_CREATED;
    }
    m_attributes = (m_attributes & 7u) | ((hAlign & 3u) << 3) | ((vAlign & 3u) << 5) |
                   ((static_cast<std::uint32_t>(xOffset) & 0xFFu) << 7) | ((static_cast<std::uint32_t>(yOffset) & 0xFFu) << 15);
    return MINILCD_OK;
}

// Stores the text, then lays it out in two passes: the first measures the lines, the second draws
// them, since the starting row depends on the height of them all. The stored text changes even if
// the layer then gives no surface.
HResult TextRegion::setText(const std::uint8_t* text, std::uint32_t maxBytes, bool replace)
{
    if (!isAttached() || m_text == nullptr) {
        return MINILCD_E_NOT_CREATED;
    }
    if (text == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    // redraw passes the region's own buffer, whose text is already in place. Appending it to
    // itself would overwrite the terminator that the copy loop is looking for.
    if (text != m_text) {
        // Copying ends at the terminator, at maxBytes (0 means no limit) or when one byte is left
        // for the zero. With capacity 11 and 8 bytes used, appending "abcde" adds just "ab".
        std::uint32_t used = replace ? 0u : static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(m_text)));
        std::uint32_t copied = 0;
        while (text[copied] != 0 && used < m_capacity - 1 && (maxBytes == 0 || copied < maxBytes)) {
            m_text[used++] = text[copied++];
        }
        m_text[used] = 0;
    }
    DisSurface s;
    if (!regionSurface(&s)) {
        return MINILCD_E_ARGUMENT;
    }
    fillBackground(s, m_x, m_y, m_width, m_height);

    DisTextAttr attr;
    if ((m_attributes & kTextUnderline) != 0) {
        attr.flags |= DIS_ATTR_UNDERLINE;
    }
    if ((m_attributes & kTextBStyle) != 0) {
        attr.flags |= DIS_ATTR_B;
    }
    if ((m_attributes & kTextIStyle) != 0) {
        attr.flags |= DIS_ATTR_I;
    }
    const std::uint32_t hAlign = (m_attributes >> 3) & 3u;
    const std::uint32_t vAlign = (m_attributes >> 5) & 3u;
    const std::int32_t xOffset = static_cast<std::int8_t>((m_attributes >> 7) & 0xFFu);
    const std::int32_t yOffset = static_cast<std::int8_t>((m_attributes >> 15) & 0xFFu);

    // attr is saved as it stood before measuring, because dis_measureText is handed the running
    // attr and may change it; drawing has to begin from the same state.
    struct Line {
        const std::uint8_t* start;
        DisTextAttr attr;
        std::int32_t column;
        std::int32_t advance;
    };
    // Text beyond the fifth line stays in the buffer but is not drawn.
    constexpr int kMaxLines = 5;
    Line lines[kMaxLines] = {};
    int count = 0;
    const std::int32_t W = m_width;
    std::int32_t H = m_height;
    std::int32_t spacing = 0;
    std::int32_t y0 = m_y;
    const std::uint8_t* p = m_text;
    while (count < kMaxLines && *p != 0) {
        Line& line = lines[count];
        line.start = p;
        line.attr = attr;
        DisPoint origin;
        DisPoint size;
        const std::uint8_t* rest = dis_measureText(&origin, &size, m_fontSet, p, m_codec, &attr);
        spacing = (attr.flags & DIS_ATTR_SPACING) != 0 ? attr.spacing : 1;
        const std::int32_t lineHeight = size.y;
        // The first line fixes the reference row: y0 is shifted so that its measured top meets the
        // region's top. H gets that line's height and origin back, to suit the bottom and centre
        // cases below.
        if (count == 0) {
            y0 = m_y - origin.y;
            H = H - 1 + lineHeight + origin.y;
        }
        line.advance = lineHeight + spacing;
        // Right alignment counts the offset inwards: m_x = 10, W = 100, offset 4 and a 30-pixel
        // line start at column 76. Centred text ignores the offset.
        if (hAlign == 0) {
            line.column = m_x + xOffset;
        } else if (hAlign == 2) {
            line.column = m_x + W - xOffset - size.x;
        } else {
            line.column = m_x + (W - size.x) / 2;
        }
        H -= line.advance;
        ++count;
        if (rest == p) {
            break;  // a character without a glyph: nothing further can be laid out
        }
        p = rest;
    }
    // Example: m_y = 0, height 50, two lines of height 16, spacing 1, origin.y = -12. y0 starts at
    // 12 and H ends at 19. Top gives rows 12 and 29, centre 22 and 39, bottom 32 and 49. The
    // bottom offset moves text up; centring ignores it. A negative H shifts text upwards, where
    // the clip cuts it.
    if (vAlign == 0) {
        y0 += yOffset;
    } else if (vAlign == 2) {
        y0 += spacing - yOffset + H;
    } else {
        y0 += (H + spacing) / 2;
    }
    const DisColour fg = foregroundColour();
    std::int32_t row = y0;
    for (int i = 0; i < count; ++i) {
        (void)dis_drawText(&s, lines[i].column, row, lines[i].start, m_codec, m_fontSet, &fg, 255, &lines[i].attr);
        row += lines[i].advance;
    }
    return invalidate();
}

HResult TextRegion::redraw()
{
    if (m_text == nullptr) {
        return MINILCD_E_NOT_CREATED;
    }
    return setText(m_text, 0, true);
}

// --- NullRegion ----------------------------------------------------------------------

NullRegion& NullRegion::instance()
{
    // Built at the first call, so it does not depend on the order in which static objects
    // elsewhere are constructed.
    static NullRegion nullRegion;
    return nullRegion;
}

// --- MiniLcdLed ----------------------------------------------------------------------

HResult MiniLcdLed::setColour(std::uint16_t l1, std::uint16_t l2, std::uint16_t l3, std::uint16_t l4)
{
    (void)timeLine.stop();
    // With both colour sets equal, no blend between them can show a change. The mode is left as it
    // was.
    colourA[0] = colourB[0] = l1;
    colourA[1] = colourB[1] = l2;
    colourA[2] = colourB[2] = l3;
    colourA[3] = colourB[3] = l4;
    return MINILCD_OK;
}

// Replaces just the B colours; the A colours remain those of the last setColour, so that call
// belongs first. An unlisted mode is still stored, with its B colours, but stops the time line.
HResult MiniLcdLed::setMode(std::uint32_t newMode, std::uint16_t l1, std::uint16_t l2, std::uint16_t l3, std::uint16_t l4)
{
    mode = newMode;
    colourB[0] = l1;
    colourB[1] = l2;
    colourB[2] = l3;
    colourB[3] = l4;
    switch (newMode) {
    // The third argument is the repeat count: mode 6 runs once, the other timed modes endlessly.
    case 3: (void)timeLine.start(1, 200, 0, 0); break;
    case 5: (void)timeLine.start(2, 1000, 0, 0); break;
    case 6: (void)timeLine.start(1, 1000, 1, 0); break;
    case 1:
    case 2:
    case 4: (void)timeLine.start(1, 1000, 0, 0); break;
    default: (void)timeLine.stop(); break;
    }
    return MINILCD_OK;
}

}  // namespace MINILCD
