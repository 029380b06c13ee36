/*
 * Draws the input-to-output level curve of a dynamics processor and places the points that ride on
 * it. A changed slot, another selected channel or a new type passes through storeSlot() into the
 * parameter fields, and applyFixedValues() then overrides those the type fixes itself. Only after
 * that may recomputeCurve() sample outputAt() into the polygon. The one-knob and on flags pick the
 * look through updateStyle() and leave the shape alone.
 */
#include "Widget_CompCurve.h"

#include <cstring>

namespace ZORVAN {

namespace {

// Indexed by lookIndex(), so the order is fixed: off, one-knob off, on, one-knob on. One-knob with
// the module on gives 1 + 2 = 3, the last row.
constexpr Widget_AbstractCurve::Look kZvCompLooks[4] = {
    {"#cbe4c5", "gatecomp_graph_off"},
    {"#efdde8", "gatecomp_graph_1knob_off"},
    {"#33c600", "gatecomp_graph_on"},
    {"#ff0098", "gatecomp_graph_1knob"},
};

// Which slots each type reads (slot 6 before slot 5).
bool zvCompReads(int type, std::uint32_t slot)
{
    switch (type) {
    case Widget_CompCurve::kCompressor:
        return slot >= 1 && slot <= 6;
    case Widget_CompCurve::kExpander:
        return slot >= 1 && slot <= 4;
    case Widget_CompCurve::kDeEsser:
        return slot == 1;
    case Widget_CompCurve::kLeveler:
        return slot == 1 || slot == 4;
    default:
        return slot >= 1 && slot <= 6;
    }
}

int zvCompHundredths(ModelFramework::IModelData& data)
{
    // Integer division drops the fraction toward zero: -2650 becomes -26.
    return data.getValue().toInt() / 100;
}

}  // namespace

Widget_CompCurve::Widget_CompCurve(QWidget* parent, int style, int type, double x0, double y0, double w, double h)
    : Widget_AbstractCurve(parent, style, x0, y0, w, h), m_type(type)
{
    setObjectName(QStringLiteral("widget_GateCurve"));
    prepareLooks(kZvCompLooks, m_pens.data(), m_pens.size());
}

Widget_CompCurve::~Widget_CompCurve() = default;

int Widget_CompCurve::kneeOfText(const char* text)
{
    if (text == nullptr) {
        return 2;
    }
    if (std::strcmp(text, "HARD") == 0) {
        return 0;
    }
    if (std::strcmp(text, "SOFT-5") == 0) {
        return 5;
    }
    return 2;
}

void Widget_CompCurve::storeSlot(std::uint32_t slot, ModelFramework::IModelData& data)
{
    switch (slot) {
    case kSlotThreshold:
        m_threshold = zvCompHundredths(data);
        break;
    case kSlotRatio:
        m_ratio = data.getValue().toInt();
        break;
    case kSlotKnee: {
        const HVariant v = data.getValue();
        // A value that is not a string takes the null path of kneeOfText() and gives knee 2.
        m_knee = kneeOfText(v.getType() == HVariant::String ? v.toString() : nullptr);
        break;
    }
    case kSlotGain:
        m_gain = zvCompHundredths(data);
        break;
    case kSlotOneKnobOn:
        m_oneKnob = data.getValue().toInt() != 0;
        break;
    case kSlotOn:
        m_on = data.getValue().toInt() != 0;
        break;
    default:
        break;
    }
}

HResult Widget_CompCurve::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == kSlotSelectedChannel) {
        (void)reloadParameters();
    } else if (slot >= kSlotThreshold && slot <= kSlotGain) {
        storeSlot(slot, data);
        // storeSlot() takes whatever arrives, so a ratio bound to a de-esser would replace its 255
        // if the fixed values were not put back before the curve is sampled.
        applyFixedValues();
        (void)recomputeCurve();
    } else if (slot == kSlotOneKnobOn || slot == kSlotOn) {
        storeSlot(slot, data);
        (void)updateStyle();
    }
    (void)invalidate();
    return 0;
}

HResult Widget_CompCurve::reloadParameters()
{
    static constexpr std::uint32_t kOrder[] = {kSlotThreshold, kSlotRatio, kSlotKnee, kSlotGain, kSlotOn,
                                               kSlotOneKnobOn};
    for (std::uint32_t slot : kOrder) {
        if (!zvCompReads(m_type, slot)) {
            continue;
        }
        if (ModelFramework::IModelData* data = modelData(slot)) {
            storeSlot(slot, *data);
        }
    }
    applyFixedValues();
    (void)recomputeCurve();
    (void)updateStyle();
    (void)invalidate();
    return 0;
}

void Widget_CompCurve::applyFixedValues()
{
    if (m_type == kDeEsser) {
        m_ratio = 255;
        m_knee = 0;
        m_gain = 0;
    } else if (m_type == kLeveler) {
        m_ratio = 15;
        m_knee = 5;
    }
}

void Widget_CompCurve::setType(int type)
{
    // The type must be stored first, because the reload picks its slots and fixed values by
    // m_type.
    m_type = type;
    (void)reloadParameters();
}

// The dB of change per dB beyond the threshold. A compressor at ratio 40 (4:1) gives 1 - 1/4 =
// 0.75; an expander at 20 (2:1) gives 1 - 2 = -1, negative because outputAt() adds it below the
// threshold. The zero check also keeps the compressor formula from dividing by zero.
double Widget_CompCurve::slope() const
{
    if (m_type == kExpander) {
        if (m_ratio <= 0) {
            return 0.0;
        }
        if (m_ratio >= 255) {
            return 1.0;
        }
        return 1.0 - m_ratio / 10.0;
    }
    if (m_ratio <= 0) {
        return 0.0;  // counts as 1:1
    }
    if (m_ratio >= 255) {
        return 1.0;
    }
    return 1.0 - 1.0 / (m_ratio / 10.0);
}

double Widget_CompCurve::kneeWidth() const
{
    // Knee 2 gives 4: the bend runs from 4 dB below the threshold to 4 dB above it.
    const int k = m_knee < 0 ? 0 : (m_knee > 5 ? 5 : m_knee);
    return 2.0 * k;
}

double Widget_CompCurve::compressorOutputAt(double x) const
{
    // The slope is the type's own: an expander's level dot rides on this
    // formula with the expander's slope.
    const double s = slope();
    const double k = kneeWidth();
    const double d = x - m_threshold;
    double y = x;
    if (k == 0.0) {
        if (d > 0.0) {
            y = x - d * s;
        }
    } else {
        // The parabola meets both straight parts without a step: at u = -1 it takes off nothing,
        // at u = 1 it takes off (k / 4) * s * 4 = k * s, which equals d * s there.
        const double u = d / k;
        if (u >= 1.0) {
            y = x - d * s;
        } else if (u >= -1.0) {
            y = x - (k / 4.0) * s * (u + 1.0) * (u + 1.0);
        }
    }
    return y + m_gain;
}

double Widget_CompCurve::outputAt(double x) const
{
    if (m_type != kExpander) {
        return compressorOutputAt(x);
    }
    const double s = slope();
    const double k = kneeWidth();
    // Mirrors the compressor: d counts the dB below the threshold. With threshold -30, ratio 20
    // and knee 0, an input of -40 has d = 10 and s = -1, so it leaves at -50 before gain.
    const double d = m_threshold - x;
    double y = x;
    if (k == 0.0) {
        if (d > 0.0) {
            y = x + d * s;
        }
    } else {
        const double u = d / k;
        if (u >= 1.0) {
            y = x + d * s;
        } else if (u >= -1.0) {
            y = x + (k / 4.0) * s * (u + 1.0) * (u + 1.0);
        }
    }
    return y + m_gain;
}

HResult Widget_CompCurve::recomputeCurve()
{
    const double sx = scaleX();
    const double sy = scaleY();
    const QPointF o = origin();
    const int n = static_cast<int>(sx * kRangeDb);
    const double bottom = o.y() + kRangeDb * sy;
    QPolygonF polygon;
    polygon.reserve(n + 3);
    polygon.append(QPointF(o.x(), bottom));
    // One sample per unit of widget x, turned back into dB by i / sx. Points on or under the
    // bottom edge are left out; the two bottom corners are kept even when no sample remains.
    for (int i = 1; i <= n; ++i) {
        const double x = i / sx + kBottomDb;
        const double y = outputAt(x);
        const QPointF p(o.x() + i, bottom - (y - kBottomDb) * sy);
        if (p.y() < bottom) {
            polygon.append(p);
        }
    }
    polygon.append(QPointF(o.x() + n, bottom));
    m_polygon = polygon;
    return 0;
}

HResult Widget_CompCurve::updateStyle()
{
    applyLook(kZvCompLooks, m_pens.data(), lookIndex());
    return 0;
}

QPointF Widget_CompCurve::pointAt(std::int8_t level) const
{
    // The clamp acts on the input level, so the gain still shifts the dot at -60.
    const double x = level <= -60 ? -60.0 : double(level);
    return graphPoint(x, compressorOutputAt(x));
}

QPointF Widget_CompCurve::thresholdPoint() const
{
    // Ignores the knee: with knee 2 and ratio 25 the compressor curve itself passes 0.6 dB lower
    // here.
    return graphPoint(m_threshold, m_threshold + m_gain);
}

}  // namespace ZORVAN
