#pragma once

#include "GEQ/ZorvanEQCurve.h"
#include "GEQ/ZorvanGEQCurveData.h"

#include "hlib_result.h"

#include <QEvent>
#include <QPixmap>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>

class QPainter;

// The small overview graph of the selected-channel graphic-EQ panel: the
// summed response of the 31 bands on 211 points, a point per visible band,
// and the highlight that marks which five bands the fader strip shows. The
// highlight and the strip move together; this class holds the arithmetic of
// that coupling and the rendering, the panel holds the widgets.
// Qt main thread only.
namespace ZORVAN {

class ZorvanGEQOverview {
public:
    static constexpr int kBands = 31;
    static constexpr int kPoints = 211;
    static constexpr int kColumn = 43;    // pixels between two band faders
    static constexpr int kViewport = 215; // the strip shows five bands
    static constexpr int kHighlightWidth = 42;
    static constexpr int kDragThreshold = 10;

    // What the curve and the band points show; gathered by the panel only when
    // the cache must be rendered again.
    struct BandState {
        bool on = false;
        // Raw gain words and their scalings; a band without a bound gain has
        // present false and counts as flat.
        std::array<std::int32_t, kBands> gain{};
        std::array<std::uint32_t, kBands> scaling{};
        std::array<bool, kBands> present{};
        // Range of the gain parameter of the first visible band (shared by
        // every band); no points when either is 0.
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        // Whole band range (first by floor) that gets band points.
        int firstBand = 0;
        int lastBand = -1;
        // The band drawn as the selected point, -1 for none.
        int selectedBand = -1;
    };

    ZorvanGEQOverview();

    // Bands in view for a strip offset: first by floor (lowerBound) or ceil,
    // last by floor of the right edge; both held to 0..30.
    static void wholeBandRange(int offset, bool lowerBound, int* first, int* last);
    // The same as fractional band numbers, each held to 0..30.
    static void fractionalBandRange(int offset, double* first, double* last);
    // Whether frequency label t (1..11) lies inside the bands first..last.
    static bool labelInRange(int tag, int first, int last);
    // Centre of band n in tenths of Hz (0 outside 0..30).
    static int bandFrequencyTenths(int band);

    // Highlight: null until reset, then 42 pixels wide and as high as the graph.
    void resetHighlight(int graphHeight);
    const QRect& highlight() const { return m_highlight; }
    bool isDragging() const { return m_dragging; }
    // The strip moved to offset (range = content width - viewport width): the
    // highlight follows unless a drag is under way. False when nothing moved.
    bool followScroll(int offset, int range, int graphWidth);
    // Press, move and release on the graph. True when the highlight moved;
    // *offset then holds the strip offset that matches it.
    bool mouse(QEvent::Type type, const QPoint& pos, int graphWidth, int range, int* offset);
    // Places the highlight at left, held inside the graph.
    void moveHighlight(int left, int graphWidth);
    // The strip offset that matches the highlight (0 when the highlight fills the graph).
    int scrollOffsetForHighlight(int graphWidth, int range) const;

    // Cache of the curve: paint renders it again only when dirty.
    void invalidate() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    void setSampleRate(std::uint32_t rate) { m_sampleRate = rate; }
    std::uint32_t sampleRate() const { return m_sampleRate; }
    // Draws the background pictures, the highlight and the cached curve on a
    // graph of the given size; `state` is read only when the cache is dirty
    // (null leaves the curve as it was).
    void paint(QPainter& painter, const QSize& size, const BandState* state);
    // Renders the curve and the band points straight into painter.
    HResult renderCurve(QPainter& painter, int height, const BandState& state);

    // For the tests and the benchmark: the response and the polygon of the
    // last rendering.
    const ZorvanGEQCurveData& curveData() const { return m_curve; }
    const QPolygonF& polygon() const { return m_polygon; }
    std::uint32_t drawCount() const { return m_drawCount; }
    int renderCount() const { return m_renders; }
    // Band point centre of band d for a band value g (raw) on a graph of height h.
    static QPointF bandPoint(int band, std::int32_t gain, std::int32_t minimum, std::int32_t maximum,
                             std::uint32_t drawCount, int height);

private:
    HResult computeResponse(const BandState& state);

    std::unique_ptr<ZorvanGEQCurve> m_geqCurve;
    ZorvanGEQCurveData m_curve;
    std::uint32_t m_sampleRate = 48000;
    std::uint32_t m_drawCount = 0;
    QPolygonF m_polygon;
    QPixmap m_cache;
    bool m_dirty = true;
    QRect m_highlight;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_highlightStart;
    int m_renders = 0;
};

} // namespace ZORVAN
