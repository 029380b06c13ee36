/*
 * Turns the threshold and range of a gate or ducker into a table of output levels and then into a
 * closed polygon to draw. Model changes enter through modelValueChangedEvent, which stores the
 * scaled value and then rebuilds the curve or only restyles it. A channel change reads the bound
 * slots again. The level point is computed directly from threshold and range, not from the table.
 */
#include "Widget_GateCurve.h"

#include <algorithm>

namespace ZORVAN {

namespace {

// Entry 0 is the off look and entry 1 the on look; updateStyle picks by that index.
constexpr Widget_AbstractCurve::Look kZvGateLooks[2] = {
    {"#cbe4c5", "gatecomp_graph_off"},
    {"#33c600", "gatecomp_graph_on"},
};

// raw / scaling, truncating toward zero; false for a scaling of 0.
bool zvGateScaled(ModelFramework::IModelData& data, int& out)
{
    const std::int64_t scaling = data.getScaling();
    if (scaling == 0) {
        return false;
    }
    const std::int64_t raw = data.getValue().toInt();
    // Raw -255 with scaling 10 gives -25, not -26.
    out = static_cast<int>(raw / scaling);
    return true;
}

}  // namespace

Widget_GateCurve::Widget_GateCurve(QWidget* parent, int style, int type, double x0, double y0, double w, double h)
    : Widget_AbstractCurve(parent, style, x0, y0, w, h), m_type(type)
{
    setObjectName(QStringLiteral("widget_GateCurve"));
    prepareLooks(kZvGateLooks, m_pens.data(), m_pens.size());
}

Widget_GateCurve::~Widget_GateCurve() = default;

void Widget_GateCurve::storeSlot(std::uint32_t slot, ModelFramework::IModelData& data)
{
    switch (slot) {
    case kSlotThreshold:
        (void)zvGateScaled(data, m_threshold);
        break;
    case kSlotRange:
        (void)zvGateScaled(data, m_range);
        break;
    case kSlotOn:
        m_on = data.getValue().toInt() != 0;
        break;
    default:
        break;
    }
}

HResult Widget_GateCurve::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == kSlotSelectedChannel) {
        (void)reloadParameters();
    } else if (slot == kSlotThreshold || slot == kSlotRange) {
        storeSlot(slot, data);
        (void)recomputeCurve();
    } else if (slot == kSlotOn) {
        storeSlot(slot, data);
        (void)updateStyle();
    }
    (void)invalidate();
    return 0;
}

HResult Widget_GateCurve::reloadParameters()
{
    for (std::uint32_t slot : {kSlotThreshold, kSlotRange, kSlotOn}) {
        // An unbound slot keeps its last value. The curve is rebuilt once, after the loop, so it
        // never mixes old and new parameters.
        if (ModelFramework::IModelData* data = modelData(slot)) {
            storeSlot(slot, *data);
        }
    }
    (void)recomputeCurve();
    (void)updateStyle();
    (void)invalidate();
    return 0;
}

void Widget_GateCurve::setType(int type)
{
    m_type = type;
    (void)reloadParameters();
}

HResult Widget_GateCurve::recomputeCurve()
{
    if (m_type != kGate && m_type != kDucker) {
        return 0x80000000u;
    }
    const std::int64_t t = m_threshold;
    const std::int64_t rg = m_range;
    for (int j = 0; j < kTableSize; ++j) {
        const std::int64_t i = j - 72;
        std::int64_t v = 0;
        if (m_type == kGate) {
            if (i >= t) {
                v = j;
            } else {
                // With threshold -20 and range -56, input -21 dB (j = 51) gives -5, which the
                // clamp below turns into 0, while j = 52 passes as 52.
                v = rg == kInfiniteRange ? 0 : j + rg;
            }
            v = std::max<std::int64_t>(0, std::min<std::int64_t>(102, v));
        } else {
            v = i < t ? j + 1 : j + 1 + rg;
            if (v < 0) {
                v = 0;
            } else if (v > 103) {
                v = 104;
            }
        }
        m_table[static_cast<std::size_t>(j)] = static_cast<int>(v);
    }

    const double sx = scaleX();
    const double sy = scaleY();
    const QPointF o = origin();
    // The threshold as a table index. A threshold below -72 gives a negative key that no output
    // matches, so no step point is added.
    const std::int64_t key = t + 72;
    QPolygonF polygon;
    polygon.reserve(2 * 91 + 2);
    polygon.append(QPointF(o.x(), o.y() + 90.0 * sy));
    int prev = 0;
    for (int i = 0; i <= 90; ++i) {
        const int v = m_table[static_cast<std::size_t>(i)];
        const double x = o.x() + i * sx;
        // An output equal to the key gets an extra point at the same x, one unit above the
        // previous output. For the gate at key 52 after an output of 0, the line rises upright
        // from 89 to 38.
        if (v == key) {
            polygon.append(QPointF(x, o.y() + (89 - prev) * sy));
        }
        polygon.append(QPointF(x, o.y() + (90 - v) * sy));
        prev = v;
    }
    // Ends on the base line where the polygon began, so the area under the curve closes.
    polygon.append(QPointF(o.x() + 90.0 * sx, o.y() + 90.0 * sy));
    m_polygon = polygon;
    return 0;
}

HResult Widget_GateCurve::updateStyle()
{
    applyLook(kZvGateLooks, m_pens.data(), m_on ? 1 : 0);
    return 0;
}

QPointF Widget_GateCurve::pointAt(std::int8_t level) const
{
    const int x = level <= -60 ? -60 : level;
    std::int64_t c = 0;
    if (x > m_threshold) {
        c = x + 72;
    } else {
        c = m_range == kInfiniteRange ? 0 : std::int64_t(x) + m_range + 72;
    }
    // The floor 12 is -60 dB on the 72 offset, matching the input limit above: level -30 with
    // threshold -20 and range -56 gives -14, raised to 12.
    c = std::max<std::int64_t>(12, std::min<std::int64_t>(102, c));
    const QPointF o = origin();
    return QPointF(o.x() + (x + 72) * scaleX(), o.y() + (90.0 - double(c)) * scaleY());
}

QPointF Widget_GateCurve::thresholdPoint() const
{
    return graphPoint(m_threshold, m_threshold);
}

}  // namespace ZORVAN
