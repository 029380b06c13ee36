#pragma once

#include "ZorvanPEQResponse.h"

#include "gui_PAWidget.h"

#include <QColor>
#include <QPen>
#include <QPolygonF>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// The PEQ response graph of the EQ panel and the EQ page: a 422-pixel
// logarithmic axis from 20 Hz to 20 kHz, +/-20 dB over 214 pixels, one
// filled curve for the whole EQ (or the HPF, the LPF and the bands apart
// while the EQ is off) and a white line for the focused filter alone.
// The responses are those of ZorvanPEQResponse; this class only gathers the
// parameters, picks the curves and draws them. Qt main thread.
namespace ZORVAN {

class ZorvanPEQGraph {
public:
    // Geometry in graph coordinates.
    static constexpr int kLeft = 12;
    static constexpr int kTop = 23;
    static constexpr int kWidth = 422;
    static constexpr int kHeight = 214;
    static constexpr int kHalf = kHeight / 2;  // 107: 20 dB
    static constexpr int kZeroY = kTop + kHalf;  // 130
    static constexpr double kRangeDb = 20.0;
    static constexpr std::int32_t kSampleRate = 48000;
    static constexpr int kGraphWidth = 438;
    static constexpr int kGraphHeight = 270;
    // A response point is held to this many pixels beyond the plot on
    // either side before it reaches the painter (the clip cuts it anyway).
    static constexpr double kMaxOvershoot = 4096.0;

    static QRect clipRect() { return QRect(QPoint(12, 0), QPoint(455, 253)); }
    static QRect footRect() { return QRect(QPoint(4, 152), QPoint(437, 269)); }

    // Filters: 0 HPF, 1 LPF, 2-5 the bands (low, low-mid, high-mid, high).
    static constexpr int kFilters = 6;

    // Styles by one-knob flag + 2 x on flag.
    static QColor styleColor(int style);
    static const char* styleFill(int style);

    // Where a curve of the last drawing came from: 0 the total, 1 the HPF,
    // 2 the LPF; and its style.
    struct DrawnCurve {
        int source;
        int style;
        bool operator==(const DrawnCurve& o) const { return source == o.source && style == o.style; }
    };

    ZorvanPEQGraph();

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
    // first grid point at or above 20 kHz (421), else all.
    std::uint32_t drawCount() const;
    // Point i = (12 + i, 23 + (H - (v[i] / 20 x H2 + H2))), held to finite
    // values within kMaxOvershoot pixels of the plot.
    static QPolygonF polyline(const std::vector<double>& v, std::uint32_t n);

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
