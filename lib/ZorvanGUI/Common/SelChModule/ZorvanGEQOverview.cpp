/*
 * Couples a scrolling strip of band faders to a highlight on a small response graph, and draws
 * that graph. Scrolling goes through followScroll to the highlight; mouse events move the
 * highlight and hand back the matching strip offset. Either way the cached curve becomes dirty,
 * because its colours and band points depend on the highlight. The next paint with a band state
 * then computes the response, builds the polygon and refills the cache. New gains or a new sample
 * rate do not mark the cache by themselves, so invalidate() has to follow them.
 */
#include "ZorvanGEQOverview.h"

#include "GEQ/Widget_GEQ.h"
#include "ZorvanPEQResponse.h"

#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ZORVAN {

namespace {

// Tenths of Hz, so 200 is 20 Hz. The values must keep rising, since labelInRange compares
// frequencies instead of band numbers.
constexpr int kOverviewBandCentres[31] = {200,   250,   315,   400,   500,   630,    800,    1000,   1250,   1600,   2000,
                                          2500,  3150,  4000,  5000,  6300,  8000,   10000,  12500,  16000,  20000,  25000,
                                          31500, 40000, 50000, 63000, 80000, 100000, 125000, 160000, 200000};
// Each label sits on every third band: tag t has the centre of band 3 * (t - 1), so tag 3 is band
// 6 at 80 Hz.
constexpr int kOverviewLabelFrequencies[11] = {200, 400, 800, 1600, 3150, 6300, 12500, 25000, 50000, 100000, 200000};

int overviewClampBand(int band) { return std::min(30, std::max(0, band)); }

double overviewClampFraction(double v)
{
    // Written as a negation so that NaN also ends at 0.
    if (!(v > 0.0))
        return 0.0;
    return v >= 31.0 ? 30.0 : std::min(v, 30.0);
}

} // namespace

ZorvanGEQOverview::ZorvanGEQOverview() : m_geqCurve(std::make_unique<ZorvanGEQCurve>(48000, kBands))
{
    (void)m_curve.setup(kPoints, m_sampleRate);
}

// Offset 50 is 50 / 43 = 1.16 columns, so first is 1 by floor or 2 by ceil, and last is floor(265
// / 43) = 6. Either pointer may be null.
void ZorvanGEQOverview::wholeBandRange(int offset, bool lowerBound, int* first, int* last)
{
    const double f = static_cast<double>(offset) / kColumn;
    if (first != nullptr)
        *first = overviewClampBand(static_cast<int>(lowerBound ? std::floor(f) : std::ceil(f)));
    if (last != nullptr)
        *last = overviewClampBand(static_cast<int>(std::floor(static_cast<double>(offset + kViewport) / kColumn)));
}

void ZorvanGEQOverview::fractionalBandRange(int offset, double* first, double* last)
{
    if (first != nullptr)
        *first = overviewClampFraction(static_cast<double>(offset) / kColumn);
    if (last != nullptr)
        *last = overviewClampFraction(static_cast<double>(offset + kViewport) / kColumn);
}

int ZorvanGEQOverview::bandFrequencyTenths(int band)
{
    return band >= 0 && band < kBands ? kOverviewBandCentres[band] : 0;
}

bool ZorvanGEQOverview::labelInRange(int tag, int first, int last)
{
    if (tag < 1 || tag > 11)
        return false;
    // Both ends count as inside. Tag 3 is 800, which lies between bands 2 (315) and 7 (1000). The
    // clamp keeps an outside band from reading as frequency 0.
    const int f = kOverviewLabelFrequencies[tag - 1];
    return f >= bandFrequencyTenths(overviewClampBand(first)) && f <= bandFrequencyTenths(overviewClampBand(last));
}

void ZorvanGEQOverview::resetHighlight(int graphHeight)
{
    // QRect built from two corners includes both, hence the - 1 to get a width of exactly
    // kHighlightWidth.
    m_highlight = QRect(QPoint(0, 0), QPoint(kHighlightWidth - 1, graphHeight - 1));
    m_dirty = true;
}

bool ZorvanGEQOverview::followScroll(int offset, int range, int graphWidth)
{
    // During a drag the highlight leads and the strip follows; taking the strip's offset back
    // would let integer rounding shift the highlight under the pointer. A range of 0 would divide
    // by zero below.
    if (m_dragging || m_highlight.isNull() || range == 0)
        return false;
    const int w = m_highlight.right() - m_highlight.left();
    // The free travel is graphWidth - 42. With a graph of 242, range 1118 and offset 559 this
    // gives 200 * 559 / 1118 = 100. There is no clamp, so offset has to lie within 0 to range.
    const int left = ((graphWidth - 1) - w) * offset / range;
    m_highlight.moveLeft(left);
    m_dirty = true;
    return true;
}

void ZorvanGEQOverview::moveHighlight(int left, int graphWidth)
{
    if (left < 0)
        left = 0;
    if (left + m_highlight.width() > graphWidth)
        left = graphWidth - m_highlight.width();
    // On a graph narrower than the highlight the right-edge limit goes negative, so the left edge
    // wins here.
    m_highlight.moveLeft(std::max(0, left));
    m_dirty = true;
}

int ZorvanGEQOverview::scrollOffsetForHighlight(int graphWidth, int range) const
{
    const int s = graphWidth - m_highlight.width();
    // The inverse of followScroll: left 100 with 200 pixels of travel and range 1118 gives offset
    // 559. Division truncates, so a round trip can lose a little.
    return s != 0 ? range * m_highlight.left() / s : 0;
}

bool ZorvanGEQOverview::mouse(QEvent::Type type, const QPoint& pos, int graphWidth, int range, int* offset)
{
    if (m_highlight.isNull())
        return false;
    int left = 0;
    switch (type) {
    case QEvent::MouseButtonPress:
        m_pressPoint = pos;
        // A press on the highlight only records where it stood; nothing moves until the drag
        // threshold is passed.
        if (m_highlight.contains(pos)) {
            m_highlightStart = m_highlight.topLeft();
            return false;
        }
        // A press beside the highlight centres it on the pointer, 21 pixels to each side.
        left = pos.x() - m_highlight.width() / 2;
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return false;
    case QEvent::MouseMove:
        if (!m_dragging) {
            // Only horizontal travel counts. After a press at x 100 with the highlight at 80, a
            // move to 110 does nothing, and 111 starts the drag and puts the highlight at 91.
            if (std::abs(pos.x() - m_pressPoint.x()) <= kDragThreshold)
                return false;
            m_dragging = true;
        }
        left = m_highlightStart.x() + (pos.x() - m_pressPoint.x());
        break;
    default:
        return false;
    }
    moveHighlight(left, graphWidth);
    // A drag that follows a press beside the highlight starts from where the
    // press put it.
    if (type == QEvent::MouseButtonPress)
        m_highlightStart = m_highlight.topLeft();
    // Taken after the move, so the offset matches the clamped position and not the raw pointer.
    if (offset != nullptr)
        *offset = scrollOffsetForHighlight(graphWidth, range);
    return true;
}

// ---------------------------------------------------------------------------

HResult ZorvanGEQOverview::computeResponse(const BandState& state)
{
    if (m_geqCurve == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    // The curve calculator's block: the on word, band i's gain in word 4 + 5 i
    // and its scaling in word 5 + 5 i. A scaling of 0 reads as a flat band.
    std::uint32_t block[ZorvanGEQCurve::kBlockWords] = {};
    block[0] = state.on ? 1u : 0u;
    for (int i = 0; i < kBands; ++i) {
        // Skipped bands keep the zeros of the initialiser, including the scaling of 0 that makes
        // them flat.
        if (!state.present[static_cast<std::size_t>(i)])
            continue;
        // The cast keeps the bit pattern of a negative gain. Band 2 fills words 14 and 15, and
        // band 30 needs words 154 and 155.
        block[4 + 5 * i] = static_cast<std::uint32_t>(state.gain[static_cast<std::size_t>(i)]);
        block[5 + 5 * i] = state.scaling[static_cast<std::size_t>(i)];
    }
    ZorvanGEQBandSet bands;
    ZorvanBiquad coefficients[kBands];
    (void)m_geqCurve->setParameters(&bands, block);
    (void)m_geqCurve->computeFilters(coefficients, bands);
    if (hlib_failed(m_curve.compute(bands, coefficients, kBands, m_sampleRate)))
        return 0x80000000u;
    // The response guard of the PEQ graphs: whatever the records hold, the
    // total stays finite and inside the range every EQ drawing accepts.
    for (double& v : m_curve.total) {
        // NaN has to be caught before the clamp: it compares false in std::max and would come out
        // as kMinDb instead of 0.
        if (!std::isfinite(v))
            v = 0.0;
        v = std::min(PEQResponseSet::kMaxDb, std::max(PEQResponseSet::kMinDb, v));
    }
    m_drawCount = m_curve.drawCountFor(m_sampleRate);
    return 0;
}

QPointF ZorvanGEQOverview::bandPoint(int band, std::int32_t gain, std::int32_t minimum, std::int32_t maximum,
                                     std::uint32_t drawCount, int height)
{
    // The division is done in integers: band 15 with a count of 211 gives 3165 / 30 = 105, so x is
    // 115.5.
    const double x = static_cast<double>(band * static_cast<int>(drawCount) / 30) + 10.5;
    const double half = height / 2.0;
    double y = half;
    // A range without extent (minimum not below maximum) draws flat.
    if (minimum < maximum) {
        // Each sign scales against its own limit, so gain 0 stays in the middle even for an uneven
        // range. At height 100, gain 60 of 120 gives y 25, and -60 of -120 gives 75.
        if (gain < 0 && minimum < 0)
            y = half + static_cast<double>(gain) * half / static_cast<double>(minimum);
        else if (gain > 0 && maximum > 0)
            y = half - static_cast<double>(gain) * half / static_cast<double>(maximum);
    }
    return QPointF(x, y);
}

HResult ZorvanGEQOverview::renderCurve(QPainter& painter, int height, const BandState& state)
{
    if (hlib_failed(computeResponse(state)))
        return 0x80000000u;
    ++m_renders;
    const double h = height;
    const double half = h / 2.0;
    m_polygon.clear();
    m_polygon.reserve(static_cast<int>(m_drawCount) + 2);
    m_polygon.append(QPointF(10.5, half));
    // The graph spans 24 dB either way: at height 100, +24 lands on y 0, +12 on 25 and 0 on 50.
    // The points added before and after the loop lie on the zero line, so the fill is bounded by
    // it.
    for (std::uint32_t i = 0; i < m_drawCount; ++i)
        m_polygon.append(QPointF(static_cast<double>(i) + 14.0, h - (m_curve.total[i] / 24.0 * half + half)));
    m_polygon.append(QPointF(static_cast<double>(m_drawCount) + 9.5, half));

    const double x0 = m_polygon.front().x();
    const double x1 = m_polygon.back().x();
    const double span = x1 - x0 != 0.0 ? x1 - x0 : 1.0;
    // Highlight edges as fractions of the curve's width. They can leave 0 to 1: with x0 at 10.5
    // and a span of 210, a left edge of 0 gives -0.05.
    const double a = (m_highlight.left() - x0) / span;
    const double b = (m_highlight.right() - x0) / span;
    QLinearGradient line(QPointF(x0, 0), QPointF(x1, 0));
    QLinearGradient fill(QPointF(x0, 0), QPointF(x1, 0));
    const bool on = state.on;
    Widget_GEQ::setCurveGradientStops(line, a, b, on ? QColor(255, 255, 255, 255) : QColor(128, 128, 128, 255),
                                      on ? QColor(57, 222, 0, 255) : QColor(168, 221, 155, 255));
    Widget_GEQ::setCurveGradientStops(fill, a, b, on ? QColor(255, 255, 255, 102) : QColor(255, 255, 255, 77),
                                      on ? QColor(50, 191, 0, 77) : QColor(203, 228, 197, 77));
    QPainterPath path;
    path.addPolygon(m_polygon);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(line), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(fill));
    painter.drawPath(path);

    // Band points of the visible bands, inside the highlight only.
    if (state.minimum != 0 && state.maximum != 0 && !m_highlight.isNull()) {
        // The clip is set only after the curve is drawn, so it trims the points alone; the final
        // restore lifts it for the caller.
        painter.setClipRect(m_highlight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const int first = std::max(0, state.firstBand);
        const int last = std::min(kBands - 1, state.lastBand);
        for (int d = first; d <= last; ++d) {
            if (!state.present[static_cast<std::size_t>(d)])
                continue;
            const QPointF p = bandPoint(d, state.gain[static_cast<std::size_t>(d)], state.minimum, state.maximum,
                                        m_drawCount, height);
            if (d == state.selectedBand) {
                // The inner save brings back the empty pen for the bands that follow. Both ellipse
                // sizes share one centre, half a pixel left of the band point.
                painter.save();
                painter.setPen(QPen(Qt::magenta, 2.0));
                painter.drawEllipse(QRectF(p.x() - 2.5, p.y() - 2.0, 4.0, 4.0));
                painter.restore();
            } else {
                painter.drawEllipse(QRectF(p.x() - 1.5, p.y() - 1.0, 2.0, 2.0));
            }
        }
    }
    painter.restore();
    return 0;
}

void ZorvanGEQOverview::paint(QPainter& painter, const QSize& size, const BandState* state)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/SelChView/GEQ/GEQ_bg_graph"));
    if (!m_highlight.isNull())
        (void)UIWidgets::drawHorizontalThreePatch(painter, m_highlight,
                                                  QStringLiteral(":/SelChView/GEQ/GEQ_bg_graph_highlight"), 10, 10);
    if (m_cache.size() != size) {
        m_cache = QPixmap(size);
        m_dirty = true;
    }
    // An empty size gives a null pixmap, which cannot be painted on, so the curve goes straight to
    // the target.
    if (m_cache.isNull()) {
        if (state != nullptr)
            (void)renderCurve(painter, size.height(), *state);
        return;
    }
    if (m_dirty && state != nullptr) {
        // Clears the previous curve and keeps the background and highlight drawn above visible
        // through the cache.
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        (void)renderCurve(cachePainter, size.height(), *state);
        // Reached only with a state; a paint without one leaves the flag set, and a later paint
        // does the rendering.
        m_dirty = false;
    }
    painter.drawPixmap(0, 0, m_cache);
}

} // namespace ZORVAN
