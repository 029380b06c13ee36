#pragma once

#include "dis_draw.h"
#include "minilcd_result.h"

#include <cstdint>

// Frame buffers of the mini-LCD library. A display is a tree: a root
// (MiniLcdFrameBuff) that owns the finished picture and above it a stack of
// layers (VirtualFrameBuff) into which regions draw. A layer reports the
// rectangles it changed to its parent at once; the root composes its shown
// layers into its own pixels when it is flushed.
//
// No locks: one thread at a time per display.
namespace MINILCD {

class FrameBuff;
class Region;

// The largest display of the family: its 800 x 480 touch screen. A display
// root is never made larger, whatever size a command asks for.
constexpr std::uint32_t kMaxDisplayWidth = 800;
constexpr std::uint32_t kMaxDisplayHeight = 480;

// An inclusive rectangle; empty when x2 < x1 or y2 < y1.
class FrameRect {
public:
    FrameRect() = default;
    FrameRect(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    virtual ~FrameRect() = default;
    FrameRect(const FrameRect&) = default;
    FrameRect& operator=(const FrameRect&) = default;

    // (x, y, width, height): empty when width or height < 1.
    static FrameRect fromSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    [[nodiscard]] bool isEmpty() const { return x2 < x1 || y2 < y1; }
    // This empty: 1, unchanged. Other empty: this becomes empty, 0. Else the
    // overlap (which may be empty), 0.
    int intersect(const FrameRect& other);
    // Other empty: 1. This empty: becomes other. Else the bounding rectangle.
    int unite(const FrameRect& other);
    // Empty: 1, unchanged.
    int offset(std::int32_t dx, std::int32_t dy);
    [[nodiscard]] bool intersects(const FrameRect& other) const;
    int clipTo(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    int uniteWith(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void setEmpty() { *this = FrameRect(); }

    bool operator==(const FrameRect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    bool operator!=(const FrameRect& o) const { return !(*this == o); }

    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = -1;
    std::int32_t y2 = -1;
};

class IFrameBuffCallback {
public:
    virtual ~IFrameBuffCallback() = default;
    // A child reports that rect, in the receiver's coordinates, changed.
    virtual HResult onFrameBuffChanged(std::int32_t id, FrameBuff* sender, const FrameRect& rect) = 0;
};

// Drives animations: a curve 1..9 over a duration, repeated (0 endless),
// read against the library's clock (minilcd_clock.h).
class TimeLine {
public:
    TimeLine() = default;
    virtual ~TimeLine() = default;
    // Curve outside 1..9 or duration 0: 0x80000001.
    virtual HResult start(std::uint32_t curve, std::uint32_t durationMs, std::uint32_t repeat, std::uint32_t reverse);
    // 0x80000003 when never started.
    virtual HResult stop();
    // Turns the motion round where it is: 0x80000003 when never started.
    virtual HResult reverse();
    [[nodiscard]] bool isRunning() const { return (m_flags & 0x40u) != 0; }
    [[nodiscard]] bool isReversed() const { return (m_flags & 0x80u) != 0; }
    [[nodiscard]] std::uint32_t curve() const { return m_flags & 0x3Fu; }
    [[nodiscard]] std::uint32_t repeat() const { return m_repeat; }
    [[nodiscard]] std::uint32_t duration() const { return m_duration; }
    // The position between from and to now; from when never started.
    [[nodiscard]] std::int32_t value(std::int32_t from, std::int32_t to) const;

private:
    std::uint8_t m_flags = 0;
    std::uint8_t m_repeat = 0;
    std::uint16_t m_duration = 0;
    std::uint32_t m_startTick = 0;
};

class FrameBuff : public IFrameBuffCallback {
public:
    FrameBuff() = default;
    ~FrameBuff() override;
    FrameBuff(const FrameBuff&) = delete;
    FrameBuff& operator=(const FrameBuff&) = delete;

    HResult onFrameBuffChanged(std::int32_t id, FrameBuff* sender, const FrameRect& rect) override;
    [[nodiscard]] virtual bool isNull() const;
    virtual HResult create(std::int32_t id, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                           IFrameBuffCallback* parent);
    virtual HResult show();
    virtual HResult hide();
    virtual HResult moveTo(std::int32_t x, std::int32_t y);
    virtual HResult invalidateAll();
    virtual HResult invalidate(const FrameRect& rect);
    virtual HResult flush();
    virtual HResult setPrev(FrameBuff* buffer);
    virtual HResult setNext(FrameBuff* buffer);
    virtual HResult unlink();
    virtual HResult update();

    // Copies the surface descriptor (drawing code narrows the copy's clip
    // rectangle): 0x80000005 unless created.
    virtual HResult getSurface(DisSurface* out) const;

    [[nodiscard]] std::int32_t id() const { return m_id; }
    [[nodiscard]] bool isCreated() const { return m_created; }
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] const FrameRect& dirty() const { return m_dirty; }
    [[nodiscard]] std::int32_t x() const { return m_x; }
    [[nodiscard]] std::int32_t y() const { return m_y; }
    [[nodiscard]] FrameBuff* prev() const { return m_prev; }
    [[nodiscard]] FrameBuff* next() const { return m_next; }
    [[nodiscard]] IFrameBuffCallback* parent() const { return m_parent; }
    [[nodiscard]] const DisSurface& surface() const { return m_surface; }
    // Forgets both neighbours without touching them (the owner releases a
    // whole list).
    void clearLinks()
    {
        m_prev = nullptr;
        m_next = nullptr;
    }

protected:
    // Moves without stopping an animation.
    HResult moveBase(std::int32_t x, std::int32_t y);

    DisSurface m_surface;
    std::int32_t m_id = -1;
    bool m_created = false;
    bool m_shown = false;
    FrameRect m_dirty;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    FrameBuff* m_prev = nullptr;
    FrameBuff* m_next = nullptr;
    IFrameBuffCallback* m_parent = nullptr;
};

class CompositeFrameBuff : public FrameBuff {
public:
    CompositeFrameBuff() = default;
    ~CompositeFrameBuff() override;

    virtual HResult createRoot(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, IFrameBuffCallback* parent);
    // Later children lie above earlier ones; the children are owned.
    virtual HResult addChild(FrameBuff* child);
    // Composes the shown children inside the dirty rectangle, then reports.
    HResult flush() override;

    [[nodiscard]] FrameBuff* firstChild() const { return m_firstChild; }

protected:
    FrameBuff* m_firstChild = nullptr;
};

class VirtualFrameBuff : public FrameBuff {
public:
    VirtualFrameBuff() = default;
    ~VirtualFrameBuff() override = default;

    HResult createIn(FrameBuff* parent, std::int32_t id, std::uint32_t width, std::uint32_t height);
    // Every change of a layer reaches its parent at once.
    HResult invalidateAll() override;
    HResult invalidate(const FrameRect& rect) override;
    // Stops an animation, then moves.
    HResult moveTo(std::int32_t x, std::int32_t y) override;
    HResult update() override;
    HResult animate(std::int32_t x, std::int32_t y, std::uint32_t curve, std::uint32_t duration, std::uint32_t repeat,
                    std::uint32_t reverse);
    [[nodiscard]] const TimeLine& timeLine() const { return m_timeLine; }

private:
    std::int32_t m_startX = 0;
    std::int32_t m_startY = 0;
    std::int32_t m_targetX = 0;
    std::int32_t m_targetY = 0;
    TimeLine m_timeLine;
};

// The root of one display: its layers (layer 0 the base, never released
// while the display lives) and its regions.
class MiniLcdFrameBuff : public CompositeFrameBuff {
public:
    MiniLcdFrameBuff() = default;
    ~MiniLcdFrameBuff() override;

    // 0x80000005, nothing allocated, for a size beyond kMaxDisplayWidth x
    // kMaxDisplayHeight (as for a surface that cannot be made).
    HResult createRoot(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, IFrameBuffCallback* parent) override;
    HResult addLayer(std::int32_t id, std::uint32_t width, std::uint32_t height);
    // The first layer with that id, else the null frame buffer.
    [[nodiscard]] FrameBuff* findLayer(std::int32_t id) const;
    HResult moveLayer(std::int32_t id, std::int32_t x, std::int32_t y);
    HResult showLayer(std::int32_t id);
    HResult hideLayer(std::int32_t id);
    HResult animateLayer(std::int32_t id, std::int32_t x, std::int32_t y, std::uint32_t curve, std::uint32_t duration,
                         std::uint32_t repeat, std::uint32_t reverse);
    // The first region with that id, else the null region.
    [[nodiscard]] Region* findRegion(std::uint8_t id) const;
    // type 0 text (a buffer of textCapacity + 1 bytes), 1 bitmap, 2 bar.
    HResult addRegion(std::uint8_t regionId, std::int32_t layerId, std::uint32_t type, std::uint8_t textCapacity, std::int32_t x,
                      std::int32_t y, std::uint32_t width, std::uint32_t height);
    // Ticks every region, updates every layer, then composes.
    HResult update() override;
    // Releases every region and every layer but layer 0 (whose pixels stay).
    HResult reset();

    [[nodiscard]] Region* firstRegion() const { return m_regions; }
    std::int32_t counter = 0;
    std::uint8_t auxValue = 0;

private:
    Region* m_regions = nullptr;
};

// Stands for a missing buffer: every failed layer lookup answers it and an
// unattached region points to it. One instance for the whole run.
class NullFrameBuff final : public FrameBuff {
public:
    static NullFrameBuff& instance();

    HResult onFrameBuffChanged(std::int32_t, FrameBuff*, const FrameRect&) override { return MINILCD_OK; }
    [[nodiscard]] bool isNull() const override { return true; }
    HResult create(std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t, IFrameBuffCallback*) override { return MINILCD_OK; }
    HResult show() override { return MINILCD_OK; }
    HResult hide() override { return MINILCD_OK; }
    HResult moveTo(std::int32_t, std::int32_t) override { return MINILCD_OK; }
    HResult invalidateAll() override { return MINILCD_OK; }
    HResult invalidate(const FrameRect&) override { return MINILCD_OK; }
    HResult flush() override { return MINILCD_OK; }
    HResult setPrev(FrameBuff*) override { return MINILCD_OK; }
    HResult setNext(FrameBuff*) override { return MINILCD_OK; }
    HResult unlink() override { return MINILCD_OK; }
    HResult update() override { return MINILCD_OK; }
    // An empty surface: width and height 0, clip rectangle empty.
    HResult getSurface(DisSurface* out) const override;

private:
    NullFrameBuff();
};

}  // namespace MINILCD
