/*
 * Composes a panel display in memory from layers and tells its parent which rectangle changed. A
 * display root holds a list of layer buffers with positions and pixels of their own; drawing,
 * showing or moving a layer reports a rectangle upwards, where it joins the root's dirty area. A
 * periodic update() ticks the regions, moves the layers along their timelines, then flushes: the
 * dirty part is copied from the shown layers in list order, reported to the root's parent and
 * emptied. A buffer must be created before use, and most calls answer MINILCD_E_NOT_CREATED until
 * then. Lookups that find nothing return shared null objects instead of a null pointer.
 */
#include "minilcd_FrameBuff.h"

#include "minilcd_Region.h"
#include "minilcd_clock.h"
#include "minilcd_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MINILCD {

namespace {

// The curve tables of curves 2..9 (curve 1 is linear).
const float kCurve2[] = {0.0f, 1.0f, 0.0f};
const float kCurve3[] = {0.0f, 0.5f, 0.8f, 0.9f, 0.98f, 1.0f};
const float kCurve4[] = {0.0f, 0.02f, 0.1f, 0.2f, 0.5f, 1.0f};
const float kCurve5[] = {0.0f, 0.05f, 0.2f, 0.5f, 0.8f, 0.95f, 1.0f};
// Starts halfway: from 0 to 100 the value is 50 at first, rises to 100 at the fourth point, falls
// to 0 at the tenth and returns towards 50.
const float kCurve6[] = {0.5f, 0.75f, 0.933f, 1.0f, 0.933f, 0.75f, 0.5f, 0.25f, 0.067f, 0.0f, 0.067f, 0.25f, 0.5f};
const float kCurve7[] = {0.0f, 0.067f, 0.25f, 0.5f, 0.75f, 0.933f, 1.0f, 0.933f, 0.75f, 0.5f, 0.25f, 0.067f, 0.0f};
const float kCurve8[] = {0.0f, 0.5f, 0.8f, 0.95f, 1.0f, 0.95f, 0.8f, 0.5f, 0.0f};
const float kCurve9[] = {0.0f, 0.6f, 0.8f, 0.92f, 1.0f, 0.92f, 0.8f, 0.92f, 1.0f, 0.92f, 0.8f, 0.6f, 0.0f};

// A run of evenly spaced points over one duration, each a fraction of the way from the start value
// to the end value. TimeLine::value() interpolates linearly between neighbours.
struct CurveTable {
    const float* points;
    std::uint32_t count;
};

// Indexed directly by curve number, so a new curve needs its entry at its own index and a wider
// range check in TimeLine::start(). Entries 0 and 1 have no points and must not be looked up;
// value() reads the table from curve 2 on.
const CurveTable kCurves[10] = {
    {nullptr, 0},
    {nullptr, 0},
    {kCurve2, sizeof kCurve2 / sizeof(float)},
    {kCurve3, sizeof kCurve3 / sizeof(float)},
    {kCurve4, sizeof kCurve4 / sizeof(float)},
    {kCurve5, sizeof kCurve5 / sizeof(float)},
    {kCurve6, sizeof kCurve6 / sizeof(float)},
    {kCurve7, sizeof kCurve7 / sizeof(float)},
    {kCurve8, sizeof kCurve8 / sizeof(float)},
    {kCurve9, sizeof kCurve9 / sizeof(float)},
};

// Gives the null buffer's surface a non-null pixel pointer although its width and height are 0.
std::uint8_t g_nullFramePixels[4] = {};

}  // namespace

// --- FrameRect -------------------------------------------------------------------

FrameRect FrameRect::fromSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    // Corners are inclusive, so a size below 1 has no corner form and becomes the default
    // rectangle. A size of 4 x 2 at (10, 5) gives the corners (10, 5) and (13, 6).
    if (width < 1 || height < 1) {
        return FrameRect();
    }
    return FrameRect(x, y, x + width - 1, y + height - 1);
}

// Shrinks this rectangle to the common part. Returns 1 when it was empty already and nothing was
// done, otherwise 0, even if the result is empty. Columns 0..9 and 20..29 leave x1 = 20 and x2 =
// 9, so callers test isEmpty() afterwards rather than the return value.
int FrameRect::intersect(const FrameRect& other)
{
    if (isEmpty()) {
        return 1;
    }
    if (other.isEmpty()) {
        setEmpty();
        return 0;
    }
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
    x2 = std::min(x2, other.x2);
    y2 = std::min(y2, other.y2);
    return 0;
}

// Grows this rectangle to the bounding box of both, which can take in area that belongs to
// neither. An empty operand must not reach the min and max below, as its corners would stretch the
// box.
int FrameRect::unite(const FrameRect& other)
{
    if (other.isEmpty()) {
        return 1;
    }
    if (isEmpty()) {
        *this = other;
        return 0;
    }
    x1 = std::min(x1, other.x1);
    y1 = std::min(y1, other.y1);
    x2 = std::max(x2, other.x2);
    y2 = std::max(y2, other.y2);
    return 0;
}

// An empty rectangle stays as it is, since shifting its corners would give them no meaning.
int FrameRect::offset(std::int32_t dx, std::int32_t dy)
{
    if (isEmpty()) {
        return 1;
    }
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
    return 0;
}

bool FrameRect::intersects(const FrameRect& other) const
{
    return !isEmpty() && !other.isEmpty() && x1 <= other.x2 && other.x1 <= x2 && y1 <= other.y2 && other.y1 <= y2;
}

int FrameRect::clipTo(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (isEmpty()) {
        return 1;
    }
    if (width < 1 || height < 1) {
        setEmpty();
        return 0;
    }
    return intersect(fromSize(x, y, width, height));
}

// A size below 1 adds nothing and answers 1, as unite() does for an empty operand.
int FrameRect::uniteWith(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (width < 1 || height < 1) {
        return 1;
    }
    return unite(fromSize(x, y, width, height));
}

// --- TimeLine ---------------------------------------------------------------------

HResult TimeLine::start(std::uint32_t curve, std::uint32_t durationMs, std::uint32_t repeat, std::uint32_t reverse)
{
    // The duration must fit the 16-bit field and must not be 0, because value() divides by it. The
    // curve bound keeps the later index into kCurves in range.
    if (curve < 1 || curve > 9 || durationMs == 0 || durationMs > 0xFFFF) {
        return MINILCD_E_ARGUMENT;
    }
    m_duration = static_cast<std::uint16_t>(durationMs);
    // Keeps the low byte only. A stored 0 means the timeline repeats without end, as value() tests
    // the count only when it is not 0.
    m_repeat = static_cast<std::uint8_t>(repeat);
    // The flags byte packs three things: the curve number in the low bits, 0x40 for running and
    // 0x80 for reversed.
    m_flags = static_cast<std::uint8_t>(curve | 0x40u | (reverse != 0 ? 0x80u : 0u));
    m_startTick = minilcd_now();
    return MINILCD_OK;
}

// Clears the running bit only. Curve, start tick and duration remain, so value() still computes;
// it is the owner that checks isRunning(). A curve of 0 marks a timeline that was not started.
HResult TimeLine::stop()
{
    if (curve() == 0) {
        return MINILCD_E_MEMORY;
    }
    m_flags = static_cast<std::uint8_t>(m_flags & ~0x40u);
    return MINILCD_OK;
}

HResult TimeLine::reverse()
{
    if (curve() == 0) {
        return MINILCD_E_MEMORY;
    }
    const std::uint32_t now = minilcd_now();
    // Mirrors the elapsed time within the duration, so that a linear run turns round without a
    // jump. With duration 1000, start 5000 and now 5300, the new start is 4600 and the elapsed
    // time goes from 300 to 700; 70 percent of the way back is the same point as 30 percent of the
    // way out.
    m_startTick = 2u * now - m_duration - m_startTick;
    m_flags = static_cast<std::uint8_t>(m_flags ^ 0x80u);
    return MINILCD_OK;
}

std::int32_t TimeLine::value(std::int32_t from, std::int32_t to) const
{
    if (curve() == 0 || m_duration == 0) {
        return from;
    }
    // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFF00 and a
    // now of 0x100 give 512.
    const std::uint32_t t = minilcd_now() - m_startTick;
    std::uint32_t elapsed = t % m_duration;
    // Once the repeats are used up the value rests at the end instead of starting over. With
    // duration 1000 and repeat 2, t = 2500 gives 2500 / 1000 = 2, so elapsed becomes 1000 and f is
    // 1.0.
    if (m_repeat != 0 && t / m_duration >= m_repeat) {
        elapsed = m_duration;
    }
    double f = static_cast<double>(elapsed) / m_duration;
    if (curve() >= 2) {
        const CurveTable& table = kCurves[curve()];
        // Scales f to a position in the table: curve 3 has 6 points, so f = 0.5 gives p = 2.5 and
        // i = 2, and the result is 0.8 + (0.9 - 0.8) * 0.5 = 0.85.
        const double p = f * (table.count - 1);
        const std::uint32_t i = static_cast<std::uint32_t>(p);
        if (i < table.count - 1) {
            f = table.points[i] + (table.points[i + 1] - table.points[i]) * (p - i);
        } else {
            // Reached when f is 1.0: i is then the last index and points[i + 1] would lie past the
            // table. The end counts as 1.0 whatever the table's last point is.
            f = 1.0;
        }
    }
    // Taken in double because to - from can exceed 32 bits for distant values.
    const double span = static_cast<double>(to) - static_cast<double>(from);
    const std::int64_t d = static_cast<std::int64_t>(std::round(span * f));  // half away from zero
    // Reversed runs subtract the rounded distance from the end. From 0 to 5 at f = 0.5, d is 3,
    // giving 3 forwards and 2 reversed.
    std::int64_t result = isReversed() ? static_cast<std::int64_t>(to) - d : static_cast<std::int64_t>(from) + d;
    const std::int64_t lo = std::min(from, to);
    const std::int64_t hi = std::max(from, to);
    result = std::clamp(result, lo, hi);
    return static_cast<std::int32_t>(result);
}

// --- FrameBuff -------------------------------------------------------------------------

FrameBuff::~FrameBuff()
{
    if (m_created) {
        // The predecessor takes over the successor, so that the list keeps no pointer to this
        // buffer once it is gone.
        if (m_prev != nullptr) {
            (void)m_prev->setNext(m_next);
        }
        (void)dis_freeSurface(&m_surface);
    }
}

// A null out just asks whether the buffer exists. The copy shares the pixel pointer, which this
// buffer's destructor frees, so it must not outlive the buffer.
HResult FrameBuff::getSurface(DisSurface* out) const
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (out != nullptr) {
        *out = m_surface;
    }
    return MINILCD_OK;
}

bool FrameBuff::isNull() const { return !m_created; }

HResult FrameBuff::create(std::int32_t id, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          IFrameBuffCallback* parent)
{
    if (m_created) {
        return MINILCD_E_ALREADY_CREATED;
    }
    m_id = id;
    m_parent = parent;
    if (hlib_failed(dis_createSurface(&m_surface, width, height, bitsPerPixel, 0, 0))) {
        return MINILCD_E_NOT_CREATED;
    }
    // New buffers start with all pixels zero. The size is multiplied as size_t, and m_created is
    // set only afterwards, so that a failed create() leaves nothing for the destructor to free.
    std::memset(m_surface.pixels, 0, static_cast<std::size_t>(dis_stride(m_surface.format, width)) * height);
    m_created = true;
    return MINILCD_OK;
}

// Only a change of state marks the buffer dirty; showing a shown buffer costs no repaint.
HResult FrameBuff::show()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (!m_shown) {
        m_shown = true;
        (void)invalidateAll();
    }
    return MINILCD_OK;
}

HResult FrameBuff::hide()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (m_shown) {
        // Uses invalidateAll() and not invalidate(), which ignores hidden buffers: the parent must
        // still hear of the area so that what lies beneath is painted again.
        m_shown = false;
        (void)invalidateAll();
    }
    return MINILCD_OK;
}

HResult FrameBuff::invalidateAll()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    m_dirty = FrameRect::fromSize(0, 0, m_surface.width, m_surface.height);
    return MINILCD_OK;
}

// The rectangle is in this buffer's own coordinates and is cut to its surface before joining the
// dirty area. Changes made while hidden are not recorded; show() marks the whole surface, so they
// are not lost.
HResult FrameBuff::invalidate(const FrameRect& rect)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (!m_shown) {
        return MINILCD_OK;
    }
    FrameRect r = rect;
    (void)r.clipTo(0, 0, m_surface.width, m_surface.height);
    (void)m_dirty.unite(r);
    return MINILCD_OK;
}

// A child reports in its parent's coordinates, so the rectangle can be added to this buffer's
// dirty area unchanged.
HResult FrameBuff::onFrameBuffChanged(std::int32_t, FrameBuff*, const FrameRect& rect)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    return invalidate(rect);
}

HResult FrameBuff::flush()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (m_parent != nullptr) {
        // Works on a copy shifted by the buffer's position, as the parent expects its own
        // coordinates: a dirty rectangle at (2, 3) in a buffer at (10, 20) is reported at (12,
        // 23).
        FrameRect r = m_dirty;
        (void)r.offset(m_x, m_y);
        (void)m_parent->onFrameBuffChanged(m_id, this, r);
    }
    m_dirty.setEmpty();
    return MINILCD_OK;
}

// Moves without touching the buffer's own pixels or dirty area. The parent hears of the old area
// as well as the new one, or the image would remain where it was.
HResult FrameBuff::moveBase(std::int32_t x, std::int32_t y)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (x == m_x && y == m_y) {
        return MINILCD_OK;
    }
    // Must be taken before m_x and m_y change.
    FrameRect oldRect = FrameRect::fromSize(m_x, m_y, m_surface.width, m_surface.height);
    FrameRect newRect = FrameRect::fromSize(x, y, m_surface.width, m_surface.height);
    m_x = x;
    m_y = y;
    if (m_shown && m_parent != nullptr) {
        if (oldRect.intersects(newRect)) {
            (void)newRect.unite(oldRect);
            (void)m_parent->onFrameBuffChanged(m_id, this, newRect);
        } else {
            (void)m_parent->onFrameBuffChanged(m_id, this, oldRect);
            (void)m_parent->onFrameBuffChanged(m_id, this, newRect);
        }
    }
    return MINILCD_OK;
}

HResult FrameBuff::moveTo(std::int32_t x, std::int32_t y) { return moveBase(x, y); }

// setNext() and setPrev() call each other to keep both links in step. The test for a changed link
// ends the recursion: a.setNext(b) sets a's link, b.setPrev(a) sets b's, and the call back to
// a.setNext(b) finds nothing to do. The former neighbour's link is left alone.
HResult FrameBuff::setNext(FrameBuff* buffer)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (buffer != m_next) {
        m_next = buffer;
        if (buffer != nullptr) {
            (void)buffer->setPrev(this);
        }
    }
    return MINILCD_OK;
}

HResult FrameBuff::setPrev(FrameBuff* buffer)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (buffer != m_prev) {
        m_prev = buffer;
        if (buffer != nullptr) {
            (void)buffer->setNext(this);
        }
    }
    return MINILCD_OK;
}

// Takes the buffer out of its list and joins its neighbours, but does not release it. A parent's
// m_firstChild is not touched, so a caller removing the head must advance that pointer itself, as
// MiniLcdFrameBuff::reset() does.
HResult FrameBuff::unlink()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (m_prev != nullptr) {
        FrameBuff* next = m_next;
        // The neighbours are joined; this buffer then forgets them.
        m_next = nullptr;
        (void)m_prev->setNext(next);
    } else if (m_next != nullptr) {
        // The head of a list: its successor loses its previous neighbour.
        FrameBuff* next = m_next;
        m_next = nullptr;
        if (next->m_prev == this) {
            next->m_prev = nullptr;
        }
    }
    m_prev = nullptr;
    m_next = nullptr;
    return MINILCD_OK;
}

HResult FrameBuff::update() { return m_created ? MINILCD_OK : MINILCD_E_NOT_CREATED; }

// --- CompositeFrameBuff -------------------------------------------------------------------

CompositeFrameBuff::~CompositeFrameBuff()
{
    // Children are released here, ahead of the base destructor that frees this buffer's own
    // surface.
    if (m_created) {
        FrameBuff* child = m_firstChild;
        m_firstChild = nullptr;
        while (child != nullptr) {
            FrameBuff* next = child->next();
            // Each child forgets its neighbours first: its destructor must not
            // reach a neighbour that was released before it.
            child->clearLinks();
            (void)minilcd_releaseObjects(child);
            child = next;
        }
    }
}

// The id -1 lies outside the 0..255 that findLayer() accepts, so a root cannot be taken for a
// layer.
HResult CompositeFrameBuff::createRoot(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                       IFrameBuffCallback* parent)
{
    return create(-1, width, height, bitsPerPixel, parent);
}

// Appends at the end, and list order is paint order: a later child covers earlier ones. The child
// then belongs to this buffer, whose destructor hands it to minilcd_releaseObjects(), so it has to
// come from minilcd_newObjects().
HResult CompositeFrameBuff::addChild(FrameBuff* child)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (child == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    if (m_firstChild == nullptr) {
        m_firstChild = child;
        return MINILCD_OK;
    }
    FrameBuff* last = m_firstChild;
    while (last->next() != nullptr) {
        last = last->next();
    }
    return last->setNext(child);
}

// Copies the shown children over the dirty area, without blending, then lets the base method
// report and empty that area. A hidden child is passed over, so the pixels of those beneath it
// come through.
HResult CompositeFrameBuff::flush()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (!m_dirty.isEmpty()) {
        const std::uint32_t bpp = dis_bitsPerPixel(&m_surface);
        for (FrameBuff* child = m_firstChild; child != nullptr; child = child->next()) {
            if (!child->isShown()) {
                continue;
            }
            // Returns before the base flush, so the dirty area is kept.
            if (bpp != 1 && bpp != 8 && bpp != 16) {
                return MINILCD_E_UNSUPPORTED;
            }
            const DisSurface& src = child->surface();
            // Intersects the child's place with the dirty area and this surface. A child 20 wide
            // at x = -3 covers -3..16, is cut to 0..16, and is read from its column sx = 0 - (-3)
            // = 3, so neither surface is accessed outside its bounds.
            FrameRect area = FrameRect::fromSize(child->x(), child->y(), src.width, src.height);
            (void)area.intersect(m_dirty);
            (void)area.clipTo(0, 0, m_surface.width, m_surface.height);
            // Rows are copied raw, with no conversion, so a child of another depth is skipped.
            if (area.isEmpty() || dis_bitsPerPixel(&src) != bpp) {
                continue;
            }
            const std::uint32_t dstStride = dis_stride(m_surface.format, m_surface.width);
            const std::uint32_t srcStride = dis_stride(src.format, src.width);
            const std::int32_t w = area.x2 - area.x1 + 1;
            for (std::int32_t y = area.y1; y <= area.y2; ++y) {
                const std::int32_t sy = y - child->y();
                const std::int32_t sx = area.x1 - child->x();
                std::uint8_t* dstRow = m_surface.pixels + static_cast<std::size_t>(y) * dstStride;
                const std::uint8_t* srcRow = src.pixels + static_cast<std::size_t>(sy) * srcStride;
                if (bpp == 8) {
                    std::memcpy(dstRow + area.x1, srcRow + sx, static_cast<std::size_t>(w));
                } else if (bpp == 16) {
                    std::memcpy(dstRow + static_cast<std::size_t>(area.x1) * 2u, srcRow + static_cast<std::size_t>(sx) * 2u,
                                static_cast<std::size_t>(w) * 2u);
                } else if (((sx - area.x1) & 7) == 0) {
                    // Same bit alignment: the odd bits one by one, whole bytes between.
                    std::int32_t i = 0;
                    // One pixel is one bit, leftmost in the highest bit: pixel 10 is mask 0x20 of
                    // byte 1. The other bits of the target byte are kept, as they belong to pixels
                    // outside the area.
                    auto copyBit = [&](std::int32_t k) {
                        const std::int32_t s = sx + k;
                        const std::int32_t dx = area.x1 + k;
                        const bool on = (srcRow[s / 8] & (0x80u >> (s & 7))) != 0;
                        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (dx & 7));
                        dstRow[dx / 8] = on ? static_cast<std::uint8_t>(dstRow[dx / 8] | bit)
                                            : static_cast<std::uint8_t>(dstRow[dx / 8] & ~bit);
                    };
                    // Copies bits up to the next byte boundary. With a child at x = 16, area.x1 =
                    // 20 and w = 12, sx is 4: four bits go first, then one whole byte from source
                    // byte 1 to target byte 3, and no bits are left over.
                    for (; i < w && ((area.x1 + i) & 7) != 0; ++i) {
                        copyBit(i);
                    }
                    const std::int32_t wholeBytes = (w - i) / 8;
                    if (wholeBytes > 0) {
                        std::memcpy(dstRow + (area.x1 + i) / 8, srcRow + (sx + i) / 8, static_cast<std::size_t>(wholeBytes));
                        i += wholeBytes * 8;
                    }
                    for (; i < w; ++i) {
                        copyBit(i);
                    }
                } else {
                    // Source and target bits sit at different places in their bytes, as with a
                    // child at x = 3, so whole bytes cannot be copied.
                    for (std::int32_t i = 0; i < w; ++i) {
                        const std::int32_t s = sx + i;
                        const std::int32_t d = area.x1 + i;
                        const bool on = (srcRow[s / 8] & (0x80u >> (s & 7))) != 0;
                        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (d & 7));
                        dstRow[d / 8] = on ? static_cast<std::uint8_t>(dstRow[d / 8] | bit)
                                           : static_cast<std::uint8_t>(dstRow[d / 8] & ~bit);
                    }
                }
            }
        }
    }
    return FrameBuff::flush();
}

// --- VirtualFrameBuff ------------------------------------------------------------------------

HResult VirtualFrameBuff::createIn(FrameBuff* parent, std::int32_t id, std::uint32_t width, std::uint32_t height)
{
    if (parent == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    // Takes the parent's depth, which lets CompositeFrameBuff::flush() copy rows without
    // conversion.
    return create(id, width, height, dis_bitsPerPixel(&parent->surface()), parent);
}

// A layer passes changes on at once instead of collecting them, so its parent's dirty area is
// current when the display is flushed.
HResult VirtualFrameBuff::invalidateAll()
{
    const HResult r = FrameBuff::invalidateAll();
    if (hlib_failed(r)) {
        return r;
    }
    return flush();
}

HResult VirtualFrameBuff::invalidate(const FrameRect& rect)
{
    const HResult r = FrameBuff::invalidate(rect);
    if (hlib_failed(r)) {
        return r;
    }
    return flush();
}

// An explicit move ends a running animation; otherwise the next update() would pull the layer back
// onto its path. stop() fails if no animation was started, which does not matter here.
HResult VirtualFrameBuff::moveTo(std::int32_t x, std::int32_t y)
{
    (void)m_timeLine.stop();
    return moveBase(x, y);
}

HResult VirtualFrameBuff::animate(std::int32_t x, std::int32_t y, std::uint32_t curve, std::uint32_t duration,
                                  std::uint32_t repeat, std::uint32_t reverse)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    // The path begins wherever the layer is now, even in the middle of an earlier animation.
    m_startX = m_x;
    m_startY = m_y;
    m_targetX = static_cast<std::int16_t>(x);
    m_targetY = static_cast<std::int16_t>(y);
    return m_timeLine.start(curve, duration, repeat, reverse);
}

HResult VirtualFrameBuff::update()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (m_timeLine.isRunning()) {
        // Uses moveBase() because moveTo() would stop the timeline after the first step. After the
        // last repeat the position no longer changes and moveBase() returns early.
        return moveBase(m_timeLine.value(m_startX, m_targetX), m_timeLine.value(m_startY, m_targetY));
    }
    return MINILCD_OK;
}

// --- MiniLcdFrameBuff ------------------------------------------------------------------------

MiniLcdFrameBuff::~MiniLcdFrameBuff()
{
    // Regions and added layers go here; the base layer, which reset() keeps, is released by the
    // composite destructor.
    if (m_created) {
        (void)reset();
    }
}

HResult MiniLcdFrameBuff::createRoot(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                     IFrameBuffCallback* parent)
{
    if (m_created) {
        return MINILCD_E_ALREADY_CREATED;
    }
    // Checked before anything is allocated, so an oversized display makes nothing.
    if (width > kMaxDisplayWidth || height > kMaxDisplayHeight) {
        return MINILCD_E_NOT_CREATED;
    }
    if (hlib_failed(CompositeFrameBuff::createRoot(width, height, bitsPerPixel, parent))) {
        return MINILCD_E_NOT_CREATED;
    }
    (void)show();
    // Layer 0 covers the whole display and comes first in the list, so it is painted beneath the
    // others. The layer calls for adding, moving, showing, hiding and animating refuse id 0, which
    // keeps it in place.
    VirtualFrameBuff* base = minilcd_newObjects<VirtualFrameBuff>(1, "VirtualFrameBuff");
    if (base == nullptr) {
        return MINILCD_E_MEMORY;
    }
    if (hlib_failed(base->createIn(this, 0, width, height))) {
        (void)minilcd_releaseObjects(base);
        return MINILCD_E_BASE_LAYER;
    }
    (void)base->show();
    return addChild(base);
}

// The new layer is appended above the existing ones and is not shown here; showLayer() does that.
// If its surface cannot be made, the object is released before it enters the list.
HResult MiniLcdFrameBuff::addLayer(std::int32_t id, std::uint32_t width, std::uint32_t height)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (id == 0) {
        return MINILCD_E_ARGUMENT;
    }
    VirtualFrameBuff* layer = minilcd_newObjects<VirtualFrameBuff>(1, "VirtualFrameBuff");
    if (layer == nullptr) {
        return MINILCD_E_MEMORY;
    }
    if (hlib_failed(layer->createIn(this, id, width, height))) {
        (void)minilcd_releaseObjects(layer);
        return MINILCD_E_SOME_TARGETS;
    }
    return addChild(layer);
}

// Returns the null buffer for an unknown or out-of-range id, so callers test isNull(). If two
// layers share an id, the one added first is found.
FrameBuff* MiniLcdFrameBuff::findLayer(std::int32_t id) const
{
    if (id >= 0 && id <= 255) {
        for (FrameBuff* child = m_firstChild; child != nullptr; child = child->next()) {
            if (child->id() == id) {
                return child;
            }
        }
    }
    return &NullFrameBuff::instance();
}

HResult MiniLcdFrameBuff::moveLayer(std::int32_t id, std::int32_t x, std::int32_t y)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (id == 0) {
        return MINILCD_E_ARGUMENT;
    }
    FrameBuff* layer = findLayer(id);
    if (layer->isNull()) {
        return MINILCD_E_NOT_FOUND;
    }
    // Coordinates keep their low 16 bits as a signed value: 65535 becomes -1, which puts a layer
    // partly off the left or top edge.
    return hlib_failed(layer->moveTo(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) ? MINILCD_E_NOT_CREATED
                                                                                                  : MINILCD_OK;
}

HResult MiniLcdFrameBuff::showLayer(std::int32_t id)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (id == 0) {
        return MINILCD_E_ARGUMENT;
    }
    FrameBuff* layer = findLayer(id);
    if (layer->isNull()) {
        return MINILCD_E_NOT_FOUND;
    }
    return hlib_failed(layer->show()) ? MINILCD_E_NOT_CREATED : MINILCD_OK;
}

HResult MiniLcdFrameBuff::hideLayer(std::int32_t id)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (id == 0) {
        return MINILCD_E_ARGUMENT;
    }
    FrameBuff* layer = findLayer(id);
    if (layer->isNull()) {
        return MINILCD_E_NOT_FOUND;
    }
    return hlib_failed(layer->hide()) ? MINILCD_E_NOT_CREATED : MINILCD_OK;
}

HResult MiniLcdFrameBuff::animateLayer(std::int32_t id, std::int32_t x, std::int32_t y, std::uint32_t curve,
                                       std::uint32_t duration, std::uint32_t repeat, std::uint32_t reverse)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    if (id == 0) {
        return MINILCD_E_ARGUMENT;
    }
    FrameBuff* layer = findLayer(id);
    if (layer->isNull()) {
        return MINILCD_E_NOT_CREATED;
    }
    // Every child of a display is a layer.
    return static_cast<VirtualFrameBuff*>(layer)->animate(x, y, curve, duration, repeat, reverse);
}

// Regions form one list for the whole display, whatever layer they draw on, so an id is looked up
// across all layers. The first match wins, and no match gives the null region.
Region* MiniLcdFrameBuff::findRegion(std::uint8_t id) const
{
    if (m_created) {
        for (Region* r = m_regions; r != nullptr; r = r->next()) {
            if (r->id() == id) {
                return r;
            }
        }
    }
    return &NullRegion::instance();
}

HResult MiniLcdFrameBuff::addRegion(std::uint8_t regionId, std::int32_t layerId, std::uint32_t type, std::uint8_t textCapacity,
                                    std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height)
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    // Layer 0 is allowed here, so regions can sit on the base layer.
    FrameBuff* layer = findLayer(layerId);
    if (layer->isNull()) {
        return MINILCD_E_NOT_FOUND;
    }
    Region* region = nullptr;
    switch (type) {
    case 0: {
        TextRegion* text = minilcd_newObjects<TextRegion>(1, "TextRegion");
        // The addition is done in 32 bits, so a capacity of 255 asks for 256 and does not wrap to
        // 0.
        if (text != nullptr) {
            (void)text->makeTextBuffer(static_cast<std::uint32_t>(textCapacity) + 1u);
        }
        region = text;
        break;
    }
    case 1: region = minilcd_newObjects<BitmapRegion>(1, "BitmapRegion"); break;
    case 2: region = minilcd_newObjects<BarRegion>(1, "BarRegion"); break;
    default: return MINILCD_E_ARGUMENT;
    }
    if (region == nullptr) {
        return MINILCD_E_MEMORY;
    }
    // A region joins the list only once attached; until then this method owns it and must release
    // it on failure.
    if (hlib_failed(region->attach(layer, regionId, x, y, width, height))) {
        (void)minilcd_releaseObjects(region);
        return MINILCD_E_ARGUMENT;
    }
    if (m_regions == nullptr) {
        m_regions = region;
    } else {
        Region* last = m_regions;
        while (last->next() != nullptr) {
            last = last->next();
        }
        (void)last->setNext(region);
    }
    return MINILCD_OK;
}

// One step of the display. Regions tick and layers move before the flush, so that whatever they
// mark dirty is composed and reported in this same call.
HResult MiniLcdFrameBuff::update()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    for (Region* r = m_regions; r != nullptr; r = r->next()) {
        (void)r->tick();
    }
    for (FrameBuff* child = m_firstChild; child != nullptr; child = child->next()) {
        (void)child->update();
    }
    return flush();
}

HResult MiniLcdFrameBuff::reset()
{
    if (!m_created) {
        return MINILCD_E_NOT_CREATED;
    }
    // Regions are attached to layers, so they are released while their layers still exist. The
    // next pointer is read before each release.
    Region* region = m_regions;
    m_regions = nullptr;
    while (region != nullptr) {
        Region* next = region->next();
        (void)minilcd_releaseObjects(region);
        region = next;
    }
    FrameBuff* child = m_firstChild;
    while (child != nullptr) {
        FrameBuff* next = child->next();
        // Keeps the base layer and drops the others. With layers 0, 1, 2, unlinking 1 joins 0 to
        // 2, and unlinking 2 leaves 0 alone; next was saved beforehand because unlink() clears it.
        if (child->id() != 0) {
            if (child == m_firstChild) {
                m_firstChild = next;
            }
            (void)child->unlink();
            (void)minilcd_releaseObjects(child);
        }
        child = next;
    }
    return MINILCD_OK;
}

// --- NullFrameBuff -----------------------------------------------------------------------------

NullFrameBuff::NullFrameBuff()
{
    // Outside the 0..255 range of layer ids, so it cannot match a real layer.
    m_id = -100;
    m_surface.pixels = g_nullFramePixels;
    m_surface.width = 0;
    m_surface.height = 0;
    m_surface.format = DIS_FORMAT_1BPP;
    m_surface.clipX1 = 0;
    m_surface.clipY1 = 0;
    // An end of -1 with a start of 0 makes the inclusive clip range empty, matching the zero size.
    m_surface.clipX2 = -1;
    m_surface.clipY2 = -1;
}

NullFrameBuff& NullFrameBuff::instance()
{
    // Built on the first call and shared by every failed lookup, so callers must not release it or
    // keep state in it.
    static NullFrameBuff nullBuffer;
    return nullBuffer;
}

// Succeeds where an uncreated FrameBuff fails: the caller gets a surface of zero size.
HResult NullFrameBuff::getSurface(DisSurface* out) const
{
    if (out != nullptr) {
        *out = m_surface;
    }
    return MINILCD_OK;
}

}  // namespace MINILCD
