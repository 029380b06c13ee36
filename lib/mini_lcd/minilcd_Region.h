#pragma once

#include "dis_text.h"
#include "minilcd_FrameBuff.h"
#include "minilcd_result.h"

#include <cstdint>

// Regions and LEDs of the mini-LCD library. A region is a rectangle on one
// layer that draws a text, a bitmap or a bar in black and white, clears
// itself to its background, blinks, and reports what it drew to its layer.
// Every drawing works on a copy of the layer's surface clipped to the
// region, so nothing outside it changes. The display root owns its regions;
// the device owns the LEDs.
namespace MINILCD {

class Region {
public:
    Region();
    virtual ~Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    [[nodiscard]] virtual bool isNull() const { return false; }
    // Already attached: 0, nothing changes. Width or height 0: 0x80000001.
    virtual HResult attach(FrameBuff* layer, std::uint8_t id, std::int32_t x, std::int32_t y, std::uint32_t width,
                           std::uint32_t height);
    virtual HResult setNext(Region* region);
    // Clears the old and the new rectangle to the background; the content is
    // drawn again only by the next redraw or setter.
    virtual HResult setRect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
    // interval 0 4000 ms, 1 1000 ms, 2 500 ms (others count as 1).
    virtual HResult setStyle(bool inverted, bool blinkA, bool blinkB, std::uint32_t interval);
    virtual HResult setFont(const DisFontSet* fontSet, std::uint32_t encoding, bool underline, bool bStyle, bool iStyle);
    virtual HResult setAlignment(std::uint32_t hAlign, std::uint32_t vAlign, std::int32_t xOffset, std::int32_t yOffset);
    virtual HResult setBarKind(std::uint32_t style, std::uint32_t direction);
    virtual HResult setText(const std::uint8_t* text, std::uint32_t maxBytes, bool replace);
    virtual HResult setBitmap(std::uint32_t ignored, const DisBitmap* bitmap, std::uint32_t ignored2);
    virtual HResult setValue(std::uint32_t start, std::uint32_t end);
    virtual HResult clear();
    virtual HResult invalidate();
    virtual HResult tick();
    virtual HResult redraw();

    [[nodiscard]] bool isAttached() const;
    [[nodiscard]] FrameBuff* layer() const { return m_layer; }
    [[nodiscard]] Region* next() const { return m_next; }
    [[nodiscard]] std::uint8_t id() const { return m_id; }
    [[nodiscard]] std::int32_t x() const { return m_x; }
    [[nodiscard]] std::int32_t y() const { return m_y; }
    [[nodiscard]] std::uint32_t width() const { return m_width; }
    [[nodiscard]] std::uint32_t height() const { return m_height; }
    // Bits: 0 blinkA, 1 blinkB, 2 inverted, 3 the current blink phase.
    [[nodiscard]] std::uint8_t style() const { return m_style; }
    [[nodiscard]] const TimeLine& timeLine() const { return m_timeLine; }

protected:
    // The layer's surface clipped to the region: false when it cannot be had.
    bool regionSurface(DisSurface* out) const;
    [[nodiscard]] DisColour backgroundColour() const;
    [[nodiscard]] DisColour foregroundColour() const;
    void fillBackground(const DisSurface& s, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;

    FrameBuff* m_layer;
    Region* m_next = nullptr;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_id = 0;
    std::uint8_t m_style;
    TimeLine m_timeLine;
};

class BarRegion : public Region {
public:
    BarRegion() = default;
    // style 0 plain, 1 framed, 2 framed with rounded corners, 3 slider;
    // direction 0 down, 1 up, 2 right, 3 left.
    HResult setBarKind(std::uint32_t style, std::uint32_t direction) override;
    // start and end on a scale of 0..255.
    HResult setValue(std::uint32_t start, std::uint32_t end) override;
    HResult redraw() override;
    [[nodiscard]] std::uint8_t barFlags() const { return m_barFlags; }

private:
    std::uint8_t m_barFlags = 1u << 2;
    std::uint8_t m_start = 0;
    std::uint8_t m_end = 0;
};

class BitmapRegion : public Region {
public:
    BitmapRegion() = default;
    // Draws the bitmap at the region's top-left, opaque, over what is there.
    HResult setBitmap(std::uint32_t ignored, const DisBitmap* bitmap, std::uint32_t ignored2) override;
};

class TextRegion : public Region {
public:
    TextRegion();
    ~TextRegion() override;

    // A text buffer of capacity bytes (the terminating NUL included):
    // 0x80000006 when there is one, 0x80000001 for 0, 0x80000003 no memory.
    HResult makeTextBuffer(std::uint32_t capacity);
    HResult setFont(const DisFontSet* fontSet, std::uint32_t encoding, bool underline, bool bStyle, bool iStyle) override;
    // hAlign and vAlign: 0 left/top, 2 right/bottom, 1 or 3 centred.
    HResult setAlignment(std::uint32_t hAlign, std::uint32_t vAlign, std::int32_t xOffset, std::int32_t yOffset) override;
    // Copies (replace empties first, else appends) up to the source's NUL, the
    // buffer's room or maxBytes (0: no limit), then draws at most five lines.
    HResult setText(const std::uint8_t* text, std::uint32_t maxBytes, bool replace) override;
    HResult redraw() override;

    [[nodiscard]] const char* text() const { return reinterpret_cast<const char*>(m_text); }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }
    [[nodiscard]] std::uint32_t attributes() const { return m_attributes; }
    [[nodiscard]] const DisCodec* codec() const { return m_codec; }
    [[nodiscard]] const DisFontSet* fontSet() const { return m_fontSet; }

private:
    std::uint32_t m_attributes = 0;
    std::uint8_t* m_text = nullptr;
    const DisFontSet* m_fontSet = nullptr;
    const DisCodec* m_codec;
    std::uint32_t m_capacity = 0;
};

// The answer of every failed region lookup; one instance for the whole run.
class NullRegion final : public Region {
public:
    static NullRegion& instance();

    [[nodiscard]] bool isNull() const override { return true; }
    HResult attach(FrameBuff*, std::uint8_t, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) override { return MINILCD_OK; }
    HResult setNext(Region*) override { return MINILCD_OK; }
    HResult setStyle(bool, bool, bool, std::uint32_t) override { return MINILCD_OK; }
    HResult invalidate() override { return MINILCD_OK; }
    HResult tick() override { return MINILCD_OK; }

private:
    NullRegion() = default;
};

// The state of one panel LED, shown by a panel driver: two colours of four
// levels, a mode and a time line.
class MiniLcdLed {
public:
    MiniLcdLed() = default;
    virtual ~MiniLcdLed() = default;

    // Stops the time line; both colours become the levels.
    HResult setColour(std::uint16_t l1, std::uint16_t l2, std::uint16_t l3, std::uint16_t l4);
    // Stores the mode and colour B, then runs the mode's time line: 3 curve
    // 1 for 200 ms endless, 5 curve 2 for 1000 ms endless, 6 curve 1 for
    // 1000 ms once, 1, 2 and 4 curve 1 for 1000 ms endless; others stop it.
    HResult setMode(std::uint32_t mode, std::uint16_t l1, std::uint16_t l2, std::uint16_t l3, std::uint16_t l4);

    std::uint16_t colourA[4] = {0, 0, 0, 0};
    std::uint16_t colourB[4] = {0, 0, 0, 0};
    TimeLine timeLine;
    std::uint32_t mode = 0;
};

}  // namespace MINILCD
