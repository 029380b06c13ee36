/*
 * Turns the EQ settings bound to a widget's slots into response curves and paints them.
 * gatherParameters copies slots into a raw block, compute turns that block into filter and band
 * responses, and drawResponse runs compute itself before it maps the values to pixels. The two
 * response sets, the descriptors and the record of drawn curves are members that describe the
 * latest run, so the accessors are meaningful only after one. The Geometry is copied at
 * construction and sets both the number of grid points and the position of every pixel.
 */
#include "ZorvanPEQGraph.h"

#include "gui_Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ZORVAN {

namespace {

// An unbound slot gives scaling 0, so code using the result must not divide by it unchecked.
std::int32_t scalingOf(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    ModelFramework::IModelData* d = w.modelData(slot);
    return d != nullptr ? d->getScaling() : 0;
}

std::int32_t valueOf(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    return w.modelData(slot) != nullptr ? w.intValue(slot) : 0;
}

// Type, frequency, gain and Q slots of band k; the band's own filter-on slot.
constexpr std::uint32_t kBandTypeSlot[4] = {11, 16, 20, 24};
// Here 0 means that the band has no such slot, as for the two middle bands. The other parameters
// follow the type slot in order: band 0 has type 11, frequency 12, gain 13 and Q 14.
constexpr std::uint32_t kBandFilterOnSlot[4] = {15, 0, 0, 28};

}  // namespace

// Bit 0 is the one-knob flag and bit 1 the on flag, so style 3 lands in the default case. The mask
// is the same as in pen() and styleFill(), which keeps line and area in step for any int.
QColor ZorvanPEQGraph::styleColor(int style)
{
    switch (style & 3) {
    case 0:
        return QColor(QStringLiteral("#cbe4c5"));
    case 1:
        return QColor(QStringLiteral("#efdde8"));
    case 2:
        return QColor(QStringLiteral("#33c600"));
    default:
        return QColor(QStringLiteral("#ff0098"));
    }
}

const ZorvanPEQGraph::Geometry& ZorvanPEQGraph::panelGeometry()
{
    // The clip starts 23 pixels above the +20 dB line, so with 107 pixels per 20 dB a curve
    // remains visible up to about +24.3 dB.
    static const Geometry g = {12,
                               23,
                               422,
                               214,
                               QSize(438, 270),
                               QRect(QPoint(12, 0), QPoint(455, 253)),
                               QRect(QPoint(4, 152), QPoint(437, 269)),
                               QPoint(4, 0),
                               {":/SelChView/EQ/EQ_graph_off", ":/SelChView/EQ/EQ_graph_1knob_off",
                                ":/SelChView/EQ/EQ_graph_on", ":/SelChView/EQ/EQ_graph_1knob"}};
    return g;
}

const ZorvanPEQGraph::Geometry& ZorvanPEQGraph::pageGeometry()
{
    static const Geometry g = {21,
                               42,
                               600,
                               276,
                               QSize(643, 368),
                               QRect(QPoint(21, 21), QPoint(622, 338)),
                               QRect(QPoint(0, 204), QPoint(639, 367)),
                               QPoint(0, 0),
                               {":/EQ/EQ_graph_off", ":/EQ/EQ_graph_1knob_off", ":/EQ/EQ_graph_on",
                                ":/EQ/EQ_graph_1knob"}};
    return g;
}

ZorvanPEQGraph::ZorvanPEQGraph(const Geometry& geometry)
    : m_geometry(geometry), m_curve(kSampleRate, 4), m_filters(2), m_bands(4)
{
    // At least two points are requested, so a Geometry with a zero or negative count does not turn
    // into a huge unsigned number.
    const std::uint32_t points = static_cast<std::uint32_t>(std::max(2, m_geometry.points));
    (void)m_filters.setPointCount(points, kSampleRate);
    (void)m_bands.setPointCount(points, kSampleRate);
    // The pens depend only on the geometry and the style, so they are built once here and reused
    // for each drawing.
    for (int s = 0; s < 4; ++s) {
        // The line fades in over its first and out over its last tenth.
        QLinearGradient g(QPointF(m_geometry.left, 0), QPointF(m_geometry.points, 0));
        const QColor c = styleColor(s);
        g.setColorAt(0.0, Qt::transparent);
        g.setColorAt(0.1, c);
        g.setColorAt(0.9, c);
        g.setColorAt(1.0, Qt::transparent);
        m_pens[static_cast<std::size_t>(s)] = QPen(QBrush(g), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    }
}

HResult ZorvanPEQGraph::gatherParameters(const UIWidgets::PAWidget& w, PEQRawParameters& raw)
{
    raw.clear();
    raw.setWord(PEQRawParameters::kOn, valueOf(w, 1));
    raw.setWord(PEQRawParameters::kHpfOn, valueOf(w, 2));
    raw.setWord(PEQRawParameters::kHpfSlope, valueOf(w, 4));
    raw.setWord(PEQRawParameters::kHpfFrequency, valueOf(w, 3));
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, scalingOf(w, 3));
    raw.setWord(PEQRawParameters::kLpfOn, valueOf(w, 5));
    raw.setWord(PEQRawParameters::kLpfSlope, valueOf(w, 7));
    raw.setWord(PEQRawParameters::kLpfFrequency, valueOf(w, 6));
    raw.setWord(PEQRawParameters::kLpfFrequencyScaling, scalingOf(w, 6));
    for (int k = 0; k < PEQRawParameters::kBands; ++k) {
        const std::uint32_t s = kBandTypeSlot[k];
        const std::int32_t type = valueOf(w, s);
        const std::int32_t qScaling = scalingOf(w, s + 3);
        std::int32_t filterOn = 0;
        std::int32_t gain = valueOf(w, s + 2);
        std::int32_t q = valueOf(w, s + 3);
        // Type 2 ignores the gain and Q slots. The Q is given in the slot's own scaling, so a
        // scaling of 1000 yields 700, meaning 0.7; with an unbound Q slot it is 0. Only the outer
        // bands can have their filter switched on, as the middle ones have no slot for it.
        if (type == 2) {
            if (kBandFilterOnSlot[k] != 0) {
                filterOn = valueOf(w, kBandFilterOnSlot[k]);
            }
            gain = 0;
            q = static_cast<std::int32_t>(static_cast<double>(qScaling) * 0.7);
        }
        raw.setBand(k, type, filterOn, valueOf(w, s + 1), gain, q, scalingOf(w, s + 1), scalingOf(w, s + 2),
                    qScaling);
    }
    return 0;
}

HResult ZorvanPEQGraph::compute(std::int32_t kind, const PEQRawParameters& raw)
{
    // Filled locally and copied to the member only when both steps succeed, so a failure leaves
    // the previous descriptors in place. setParameters must run first because computePEQResponses
    // works from m_curve.
    ZorvanPEQBandSet descriptors;
    if (hlib_failed(m_curve.setParameters(&descriptors, kind, raw.words.data()))) {
        return 0x80000000u;
    }
    const HResult hr = computePEQResponses(m_curve, kind, raw, m_filters, m_bands);
    if (hlib_succeeded(hr)) {
        m_descriptors = descriptors;
    }
    return hr;
}

std::uint32_t ZorvanPEQGraph::drawCount() const
{
    if (kSampleRate > 48000) {
        return m_bands.pointCount();
    }
    const std::vector<double>& grid = m_bands.grid();
    // The binary search relies on an ascending grid. If no point reaches the end frequency, the
    // result is the full point count.
    const auto at = std::lower_bound(grid.begin(), grid.end(), PEQResponseSet::kEndFrequency);
    return static_cast<std::uint32_t>(at - grid.begin());
}

// On the panel (top 23, height 214) +10 dB gives 10 / 20 x 107 + 107 = 160.5 and so y = 23 + 214 -
// 160.5 = 76.5, while 0 dB falls on 130, the same as zeroY().
QPolygonF ZorvanPEQGraph::polyline(const Geometry& geometry, const std::vector<double>& v, std::uint32_t n)
{
    n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(v.size()));
    QPolygonF out;
    // The two spare places are for the anchor points that drawClosedCurve adds.
    out.reserve(static_cast<int>(n) + 2);
    const float h = static_cast<float>(geometry.height);
    const float h2 = static_cast<float>(geometry.half());
    const double top = geometry.top;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Non-finite values are replaced before the limits are applied, since comparisons with NaN
        // would not hold it within them.
        const float level = std::isfinite(v[i]) ? static_cast<float>(v[i]) : 0.0f;
        double y = top + static_cast<double>(h - (level / 20.0f * h2 + h2));
        y = std::min(std::max(y, top - kMaxOvershoot), top + geometry.height + kMaxOvershoot);
        out.append(QPointF(static_cast<double>(geometry.left) + i, y));
    }
    return out;
}

HResult ZorvanPEQGraph::drawFilterLine(QPainter& painter, const QPolygonF& polygon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polygon);
    painter.restore();
    return 0;
}

void ZorvanPEQGraph::drawClosedCurve(QPainter& painter, const std::vector<double>& v, std::uint32_t n, int style,
                                     int source)
{
    m_drawn.push_back({source, style});
    QPolygonF polygon = polyline(v, n);
    // The anchors put both ends on the 0 dB line, so the closing edge runs along it and the area
    // lies between curve and line, for boost and cut alike. On the panel with n = 421 the right
    // anchor is at x = 12 + 421 - 1 = 432, under the last point.
    polygon.prepend(QPointF(m_geometry.left, m_geometry.zeroY()));
    polygon.append(QPointF(static_cast<double>(m_geometry.left) + n - 1.0, m_geometry.zeroY()));
    m_lastCurve = polygon;
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen(style));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Set after the outline is stroked, which would otherwise lose its outer half. Intersecting
    // keeps the plot clip from drawResponse in force, and the restore below lifts this curve's
    // clip before the next one is drawn.
    painter.setClipPath(path, Qt::IntersectClip);
    (void)UIWidgets::drawPixmap(painter, m_geometry.fillAt, QLatin1String(styleFill(style)));
    painter.restore();
}

HResult ZorvanPEQGraph::drawResponse(QPainter& painter, std::int32_t kind, const PEQRawParameters& raw,
                                     bool oneKnob, int focusedFilter)
{
    // Cleared before compute, so after a refused kind the accessors report no curves instead of
    // those of the previous drawing.
    m_drawn.clear();
    m_focusLine.clear();
    m_lastCurve.clear();
    if (hlib_failed(compute(kind, raw))) {
        return 0x80000000u;
    }
    const std::uint32_t n = drawCount();
    painter.save();
    // Replaces any clip the caller had set; the restore at the end brings it back.
    painter.setClipRect(m_geometry.clip, Qt::ReplaceClip);
    const int knob = oneKnob ? 1 : 0;

    // Index 0-1 selects a response in m_filters and 2-5 one in m_bands, so filter 4 is band 2. A
    // filter whose descriptor gain is 0 gets no line. The line is drawn first and therefore lies
    // beneath the curves.
    if (focusedFilter >= 0 && focusedFilter < kFilters &&
        m_descriptors.bands[focusedFilter].gain != 0.0f) {
        const std::vector<double>& v =
            focusedFilter < 2 ? m_filters.response(static_cast<std::uint32_t>(focusedFilter))
                              : m_bands.response(static_cast<std::uint32_t>(focusedFilter - 2));
        m_focusLine = polyline(v, n);
        (void)drawFilterLine(painter, m_focusLine);
    }

    // With the EQ on, the filters' total is added to that of the bands, so m_bands.total() then
    // covers the whole EQ and one curve is enough. In the other branch it still holds the bands
    // alone.
    if (m_descriptors.on != 0) {
        (void)m_bands.addTotal(m_filters.total());
        drawClosedCurve(painter, m_bands.total(), n, knob + 2, 0);
    } else {
        // While the EQ is off, each filter follows its own switch and keeps the lit style, whereas
        // the bands use the unlit one. With one-knob off and only the HPF on, this draws source 1
        // in style 2, then source 0 in style 0. The bands come last, so lastCurve() returns them.
        if (raw.words[PEQRawParameters::kHpfOn] != 0) {
            drawClosedCurve(painter, m_filters.response(0), n, knob + 2, 1);
        }
        if (raw.words[PEQRawParameters::kLpfOn] != 0) {
            drawClosedCurve(painter, m_filters.response(1), n, knob + 2, 2);
        }
        drawClosedCurve(painter, m_bands.total(), n, knob, 0);
    }
    painter.restore();
    return 0;
}

}  // namespace ZORVAN
