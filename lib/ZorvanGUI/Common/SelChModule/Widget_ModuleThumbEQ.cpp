/*
 * Draws a channel's equaliser response as a small thumbnail and lets the panel encoder step the
 * one-knob depth. The constructor names one parameter slot per usable table entry, and
 * expandAddress puts the current channel into those names. On a repaint, paintContents calls
 * paintCurves, where computeCurves reads the slots through gatherParameters and fills the filter
 * and band response sets; drawCurve then turns them into filled shapes. Slot numbers tie all these
 * steps together, so the table, the band start slots and the literal numbers in the methods have
 * to change together.
 */
#include "Widget_ModuleThumbEQ.h"

#include "ZorvanModuleThumbs.h"

#include "gui_Painting.h"
#include "gui_PanelEvents.h"

#include <QPainter>
#include <QPainterPath>

namespace ZORVAN {

namespace {

// The position in this table is the slot number passed to intValue, boolValue and modelData. The
// first two entries are null and the constructor's loop starts after them. Inserting an entry
// shifts the later slots, so kEqBandSlot and literals such as 9 (one-knob on) and 11 (depth) would
// then read other parameters.
const char* const kEqSlots[] = {
    nullptr,
    nullptr,
    "#SEL_CH/PEQ:0/On:0",
    "#SEL_CH/PEQ:0/Bank:0/HPF:0/On:0",
    "#SEL_CH/PEQ:0/Bank:0/HPF:0/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/HPF:0/Slope:0",
    "#SEL_CH/PEQ:0/Bank:0/LPF:0/On:0",
    "#SEL_CH/PEQ:0/Bank:0/LPF:0/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/LPF:0/Slope:0",
    "#SEL_CH/PEQ:0/Bank:0/OneKnob:0/On:0",
    "#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Mode:0",
    "#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Depth:0",
    "#SEL_CH/PEQ:0/Bank:0/BandL:0/Type:0",
    "#SEL_CH/PEQ:0/Bank:0/BandL:0/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/BandL:0/Gain:0",
    "#SEL_CH/PEQ:0/Bank:0/BandL:0/Q:0",
    "#SEL_CH/PEQ:0/Bank:0/BandL:0/HPFOn:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:0/Type:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:0/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:0/Gain:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:0/Q:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:1/Type:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:1/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:1/Gain:0",
    "#SEL_CH/PEQ:0/Bank:0/Band:1/Q:0",
    "#SEL_CH/PEQ:0/Bank:0/BandH:0/Type:0",
    "#SEL_CH/PEQ:0/Bank:0/BandH:0/Frequency:0",
    "#SEL_CH/PEQ:0/Bank:0/BandH:0/Gain:0",
    "#SEL_CH/PEQ:0/Bank:0/BandH:0/Q:0",
    "#SEL_CH/PEQ:0/Bank:0/BandH:0/LPFOn:0",
};
constexpr std::uint32_t kEqSlotCount = sizeof(kEqSlots) / sizeof(kEqSlots[0]);

// First slot of band k (type, frequency, gain, Q follow).
constexpr std::uint32_t kEqBandSlot[4] = {12, 17, 21, 25};

// The plot keeps 8 pixels free above and below, which leaves 62 - 16 = 46 pixels. The zero line
// lies at 8 + 46 - 23 = 31, and 23 pixels either way reach y 8 and y 54.
constexpr int kEqHeight = 62;
constexpr float kEqHalf = (kEqHeight - 16) / 2;  // 23: 20 dB
constexpr float kEqZeroY = 8 + (kEqHeight - 16) - kEqHalf;  // 31

// Gives 0 while the slot has no model data, so the curves can be computed before a channel is
// bound.
std::int32_t eqScalingOf(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    ModelFramework::IModelData* d = w.modelData(slot);
    return d != nullptr ? d->getScaling() : 0;
}

}  // namespace

Widget_ModuleThumbEQ::Widget_ModuleThumbEQ(QWidget* parent)
    : Widget_AbstractModuleThumb(parent, 0), m_curve(kSampleRate, 4), m_bands(4), m_filters(2)
{
    setObjectName(QStringLiteral("EQ"));
    resize(kWidth, kHeight);
    setViewName(QStringLiteral("View_SelChEQ"));
    (void)m_bands.setPointCount(kPoints, kSampleRate);
    (void)m_filters.setPointCount(kPoints, kSampleRate);
    for (std::uint32_t s = 2; s < kEqSlotCount; ++s) {
        (void)setParameterName(QLatin1String(kEqSlots[s]), s, false);
    }
    (void)setBackgroundCached(true);
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : {":/ModuleThumb/EQ/EQ_bg_v", ":/ModuleThumb/icon_1knob_on", ":/ModuleThumb/icon_1knob_off"}) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
}

Widget_ModuleThumbEQ::~Widget_ModuleThumbEQ() = default;

// Returns true at once while awaitsChannel holds for the address. Otherwise it returns false, with
// #SEL_CH replaced if the channel is valid and left in the text if it is not.
bool Widget_ModuleThumbEQ::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    }
    return false;
}

// The base class runs first because expandAddress reads m_chInfo during the refresh. The
// background is invalidated last, so that the cached picture of the previous channel is not kept.
HResult Widget_ModuleThumbEQ::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)refreshParameters(true);
    (void)invalidateBackground();
    return 0;
}

bool Widget_ModuleThumbEQ::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    (void)stepSlot(*this, m_mapper, 11, event);
    return true;
}

// Slot 9 also decides isFocusable, so a change of the one-knob switch is passed on through
// refreshFocus.
HResult Widget_ModuleThumbEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    if (slot == 9) {
        unsigned char tag = 0;
        (void)data.getValue(false, &tag);
        Q_EMIT refreshFocus(tag);
    }
    return 0;
}

HResult Widget_ModuleThumbEQ::gatherParameters(PEQRawParameters& raw) const
{
    // Starts from a zeroed block, so a word that is not written below stays 0.
    raw.clear();
    raw.setWord(PEQRawParameters::kOn, boolValue(2) ? 1 : 0);
    raw.setWord(PEQRawParameters::kHpfOn, intValue(3));
    raw.setWord(PEQRawParameters::kHpfSlope, intValue(5));
    raw.setWord(PEQRawParameters::kHpfFrequency, intValue(4));
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, eqScalingOf(*this, 4));
    raw.setWord(PEQRawParameters::kLpfOn, intValue(6));
    raw.setWord(PEQRawParameters::kLpfSlope, intValue(8));
    raw.setWord(PEQRawParameters::kLpfFrequency, intValue(7));
    raw.setWord(PEQRawParameters::kLpfFrequencyScaling, eqScalingOf(*this, 7));
    for (int k = 0; k < PEQRawParameters::kBands; ++k) {
        const std::uint32_t s = kEqBandSlot[k];
        const std::int32_t type = intValue(s);
        std::int32_t filterOn = 0;
        // Only the outer bands have a filter switch of their own, and it counts only when the band
        // type is 2. For band 3 the start slot is 25, so frequency, gain and Q come from 26, 27
        // and 28 and the switch from 29. The extra slot 16 is also why band 1 starts at 17 and not
        // at 16.
        if (type == 2 && k == 0) {
            filterOn = intValue(16);
        } else if (type == 2 && k == 3) {
            filterOn = intValue(29);
        }
        raw.setBand(k, type, filterOn, intValue(s + 1), intValue(s + 2), intValue(s + 3), eqScalingOf(*this, s + 1),
                    eqScalingOf(*this, s + 2), eqScalingOf(*this, s + 3));
    }
    return 0;
}

HResult Widget_ModuleThumbEQ::computeCurves()
{
    PEQRawParameters raw;
    (void)gatherParameters(raw);
    ++m_computeCount;
    // Without a valid channel the curves are computed as for an input, so the thumbnail can still
    // be painted.
    const std::int32_t kind = m_chInfo.isValid() ? m_chInfo.getKind() : ZorvanChInfo::kInput;
    return computePEQResponses(m_curve, kind, raw, m_filters, m_bands);
}

QColor Widget_ModuleThumbEQ::curvePen(bool on, bool oneKnob)
{
    if (on) {
        return oneKnob ? QColor(255, 0, 140, 205) : QColor(105, 255, 0, 205);
    }
    return oneKnob ? QColor(217, 195, 208, 205) : QColor(158, 216, 190, 102);
}

QColor Widget_ModuleThumbEQ::curveFill(bool on, bool oneKnob)
{
    if (on) {
        return oneKnob ? QColor(255, 0, 140, 51) : QColor(105, 255, 0, 51);
    }
    return oneKnob ? QColor(217, 195, 208, 51) : QColor(158, 216, 190, 26);
}

void Widget_ModuleThumbEQ::drawCurve(QPainter& painter, int source, std::uint32_t count, bool on, bool oneKnob)
{
    // Source 0 is the total of the bands, 1 the high-pass (response 0) and 2 the low-pass
    // (response 1) of the filter set.
    const std::vector<double>& v = source == 0 ? m_bands.total() : m_filters.response(source == 1 ? 0 : 1);
    m_drawn.push_back({source, on});
    QPolygonF polygon;
    peqResponsePolygon(&polygon, v, count, 8, kEqZeroY, kEqHalf, 20.0f);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(curvePen(on, oneKnob)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(curveFill(on, oneKnob));
    painter.drawPath(path);
    painter.restore();
}

// The responses are computed again on each call, before anything reads the two sets.
void Widget_ModuleThumbEQ::paintCurves(QPainter& painter)
{
    (void)computeCurves();
    m_drawn.clear();
    const std::uint32_t r = m_bands.drawCount(kSampleRate);
    const bool oneKnob = boolValue(9);
    // With the EQ on, the filter total is added into the band total and one combined curve is
    // drawn. The point counts must match for the sum; the constructor gives both sets kPoints.
    if (boolValue(2)) {
        if (m_filters.pointCount() == m_bands.pointCount()) {
            (void)m_bands.addTotal(m_filters.total());
        }
        drawCurve(painter, 0, r, true, oneKnob);
    } else {
        // With the EQ off, each filter that is switched on still gets its own curve in the "on"
        // colours. The band total follows without the filters, in the "off" colours and on top of
        // them.
        if (boolValue(3)) {
            drawCurve(painter, 1, r, true, oneKnob);
        }
        if (boolValue(6)) {
            drawCurve(painter, 2, r, true, oneKnob);
        }
        drawCurve(painter, 0, r, false, oneKnob);
    }
    painter.save();
    painter.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1));
    // The zero line covers r points at one pixel each from x 8: with r = 81 it runs from 8 to 88.
    painter.drawLine(QPointF(8, kEqZeroY), QPointF(static_cast<double>(r) + 7.0, kEqZeroY));
    painter.restore();
}

HResult Widget_ModuleThumbEQ::paintContents(QPainter& painter)
{
    const QRect w = rect();
    // Style 1 fixes the lower edge at 61 below the top, so a taller widget does not stretch the
    // plot. At the default height of 62 both branches give 61.
    const int bottom = thumbStyle() == 1 ? w.top() + 61 : w.bottom();
    painter.save();
    // The clip is replaced, not intersected, so it has to stay inside this save and restore pair;
    // the badge below is drawn outside the plot's clip.
    painter.setClipRect(thumbRect(w.left() + 11, w.top() + 8, w.right() - 11, bottom - 8), Qt::ReplaceClip);
    for (int x : {26, 53, 79}) {
        (void)UIWidgets::drawPixmap(painter, QPoint(x, 13), QStringLiteral(":/ModuleThumb/EQ/EQ_bg_v"));
    }
    paintCurves(painter);
    painter.restore();
    if (boolValue(9)) {
        const bool peqOn = boolValue(2);
        (void)UIWidgets::drawPixmap(painter, QPoint(10, 6),
                                    peqOn ? QStringLiteral(":/ModuleThumb/icon_1knob_on")
                                          : QStringLiteral(":/ModuleThumb/icon_1knob_off"));
        painter.save();
        // The depth text is dimmed while the EQ is off; the badge has its own pixmap for that
        // state.
        if (!peqOn) {
            painter.setOpacity(0.3);
        }
        const QRect box = thumbStyle() == 1 ? thumbRect(38, 3, 87, 26) : thumbRect(40, 3, 89, 26);
        (void)UIWidgets::drawText(painter, box, QStringLiteral("%1%").arg(intValue(11)), 10, Qt::white, 0x22);
        painter.restore();
    }
    return 0;
}

}  // namespace ZORVAN
