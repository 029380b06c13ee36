#pragma once

#include "ZorvanPEQResponse.h"

#include "gui_PAWidget.h"

#include <QColor>
#include <QPen>
#include <QPolygonF>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// The PEQ response graph of the EQ panel and the EQ page: a logarithmic
// axis from 20 Hz to 20 kHz with one grid point per pixel column, +/-20 dB
// over the plot's height, one filled curve for the whole EQ (or the HPF, the
// LPF and the bands apart while the EQ is off) and a white line for the
// focused filter alone. The two places differ only in their Geometry: the
// panel's 422 x 214 plot at (12, 23) and the page's 600 x 276 plot at
// (21, 42). The responses are those of ZorvanPEQResponse; this class only
// gathers the parameters, picks the curves and draws them. Qt main thread.
namespace ZORVAN {

class ZorvanPEQGraph {
public:
    // Where a graph draws, in graph coordinates.
    struct Geometry {
        int left;    // x of grid point 0
        int top;     // y of +20 dB
        int points;  // grid points, one per pixel column
        int height;  // pixels from +20 dB to -20 dB
        QSize size;  // the graph widget
        QRect clip;  // the curves are cut to it
        QRect foot;  // the foot area under the curves (tap target, RTA repaint)
        QPoint fillAt;  // top-left of the area pictures
        const char* fills[4];  // area pictures by style
        int half() const { return height / 2; }
        int zeroY() const { return top + height / 2; }
    };
    // The EQ panel of the selected-channel overview.
    static const Geometry& panelGeometry();
    // The EQ page ("View_SelChEQ").
    static const Geometry& pageGeometry();

    // The panel's graph widget (panelGeometry().size).
    static constexpr int kGraphWidth = 438;
    static constexpr int kGraphHeight = 270;
    static constexpr double kRangeDb = 20.0;
    static constexpr std::int32_t kSampleRate = 48000;
    // A response point is held to this many pixels beyond the plot on
    // either side before it reaches the painter (the clip cuts it anyway).
    static constexpr double kMaxOvershoot = 4096.0;

    // Filters: 0 HPF, 1 LPF, 2-5 the bands (low, low-mid, high-mid, high).
    static constexpr int kFilters = 6;

    // Styles by one-knob flag + 2 x on flag: the line colour (the same for
    // both geometries) and the area picture of this graph.
    static QColor styleColor(int style);
    const char* styleFill(int style) const { return m_geometry.fills[style & 3]; }

    // Where a curve of the last drawing came from: 0 the total, 1 the HPF,
    // 2 the LPF; and its style.
    struct DrawnCurve {
        int source;
        int style;
        bool operator==(const DrawnCurve& o) const { return source == o.source && style == o.style; }
    };

    explicit ZorvanPEQGraph(const Geometry& geometry = panelGeometry());

    // Fills the zeroed raw block from a widget whose slots follow the EQ
    // panel's layout (1 EQ on, 2-4 HPF, 5-7 LPF, 11-28 the bands); an
    // unbound slot leaves its words 0. A band of type 2 gets gain 0 and the
    // Q value trunc(Q scaling x 0.7).
    static HResult gatherParameters(const UIWidgets::PAWidget& widget, PEQRawParameters& raw);

    // Computes both response sets for a channel kind; 0x80000000 when the
    // calculator refuses the kind (the old responses stay).
    HResult compute(std::int32_t kind, const PEQRawParameters& raw);

    // Computes the responses and draws them into the painter (which paints
    // in graph coordinates): the focused filter's own line (focusedFilter
    // 0-5, -1 none) and the closed curves; the painter's state is restored.
    // 0x80000000 (nothing drawn) when the kind is refused.
    HResult drawResponse(QPainter& painter, std::int32_t kind, const PEQRawParameters& raw, bool oneKnob,
                         int focusedFilter);

    // Draws the polygon as an open polyline with a white pen, antialiased.
    static HResult drawFilterLine(QPainter& painter, const QPolygonF& polygon);

    // How many columns are drawn: with 48000 Hz or less the index of the
    // first grid point at or above 20 kHz (421 on the panel, 599 on the
    // page), else all.
    std::uint32_t drawCount() const;
    // Point i = (left + i, top + (H - (v[i] / 20 x H2 + H2))) in single
    // precision, a non-finite value on the 0 dB line, held within
    // kMaxOvershoot pixels of the plot.
    static QPolygonF polyline(const Geometry& geometry, const std::vector<double>& v, std::uint32_t n);
    QPolygonF polyline(const std::vector<double>& v, std::uint32_t n) const
    {
        return polyline(m_geometry, v, n);
    }
    const Geometry& geometry() const { return m_geometry; }

    const PEQResponseSet& filterSet() const { return m_filters; }
    const PEQResponseSet& bandSet() const { return m_bands; }
    const std::vector<DrawnCurve>& drawnCurves() const { return m_drawn; }
    // The focused filter's line of the last drawing (empty when none).
    const QPolygonF& focusLine() const { return m_focusLine; }
    // The closed curve of the last drawing's last curve (anchors included).
    const QPolygonF& lastCurve() const { return m_lastCurve; }
    const QPen& pen(int style) const { return m_pens[static_cast<std::size_t>(style & 3)]; }

private:
    void drawClosedCurve(QPainter& painter, const std::vector<double>& v, std::uint32_t n, int style, int source);

    Geometry m_geometry;
    ZorvanPEQCurve m_curve;
    PEQResponseSet m_filters;
    PEQResponseSet m_bands;
    ZorvanPEQBandSet m_descriptors;
    std::array<QPen, 4> m_pens;
    std::vector<DrawnCurve> m_drawn;
    QPolygonF m_focusLine;
    QPolygonF m_lastCurve;
};

}  // namespace ZORVAN
