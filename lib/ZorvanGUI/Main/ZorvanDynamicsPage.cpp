/*
 * Works out which levels a dynamics page's meters show for a channel, and positions and paints its
 * threshold mark. The flow for the meters runs in two steps: sourcesFor turns the channel into a
 * plain description, and assignMeters applies that to the widgets, hiding those that do not fit.
 * The mark is handled separately: its place comes from the scale table of a meter type, its look
 * from a paint handler connected to the widget. No state is kept here between calls.
 */
#include "ZorvanDynamicsPage.h"

#include "Widget_Meter.h"
#include "gui_PAWidget.h"

#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

namespace ZORVAN {
namespace DynamicsPage {

MeterSources sourcesFor(const ZorvanChInfo& channel, bool paired, const ZorvanChInfo& partner, bool relationStereo)
{
    MeterSources s;
    if (!channel.isValid()) {
        return s;
    }
    const std::int32_t i = channel.getIndex();
    // Clearing the lowest bit gives the even partner: index 5 yields 4, so the pair is 4 and 5,
    // and index 4 yields the same pair.
    const std::int32_t e = i & ~1;
    s.mono = i;
    s.left = e;
    s.right = e + 1;
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput: {
        s.type = 0;
        s.stereo = paired;
        // Without a valid partner both sides fall back to the channel itself. Index 7 paired with
        // 2 gives left 2 and right 7, so the order does not depend on which of the two is
        // selected.
        const std::int32_t p = paired && partner.isValid() ? partner.getIndex() : i;
        s.left = std::min(i, p);
        s.right = std::max(i, p);
        break;
    }
    case ZorvanChInfo::kMix:
        s.type = 5;
        s.stereo = relationStereo;
        break;
    case ZorvanChInfo::kStMix:
        s.type = 6;
        s.stereo = true;
        break;
    case ZorvanChInfo::kStereo:
        s.type = 7;
        s.stereo = true;
        break;
    case ZorvanChInfo::kMono:
        s.type = 8;
        s.stereo = false;
        s.left = i;
        s.right = i;
        break;
    default:
        // Returns a fresh value, because the channel numbers have already been filled in above.
        return MeterSources();
    }
    s.known = true;
    return s;
}

HResult assignMeters(const Meters& meters, const MeterSources& sources, const MeterPoints& points,
                     std::int32_t channelIndex)
{
    HResult result = sources.known ? 0 : 0x80000000u;
    const Widget_Meter::ZorvanMeterAccessor none(25, 25, 0);
    const auto set = [&](Widget_Meter* m, bool shown, std::int32_t point, std::int32_t number) {
        if (m == nullptr) {
            // Recorded without stopping, so the remaining meters are still assigned.
            result = 0x80000000u;
            return;
        }
        // The accessor is replaced before hiding, so a hidden meter does not stay bound to the
        // previous channel. The mono and pair meters receive opposite conditions, which leaves one
        // set of them visible.
        if (!sources.known || !shown) {
            (void)m->setMeterAccessor(none);
            m->hide();
            return;
        }
        (void)m->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(sources.type, point, number));
        m->show();
    };
    set(meters.inMono, !sources.stereo, points.in, sources.mono);
    set(meters.inLeft, sources.stereo, points.in, sources.left);
    set(meters.inRight, sources.stereo, points.in, sources.right);
    set(meters.reduction, true, points.reduction, channelIndex);
    set(meters.outMono, !sources.stereo, points.out, sources.mono);
    set(meters.outLeft, sources.stereo, points.out, sources.left);
    set(meters.outRight, sources.stereo, points.out, sources.right);
    return result;
}

std::uint32_t thresholdMarkIndex(std::int32_t rawThreshold, std::int32_t scaling, std::uint32_t n)
{
    if (n == 0) {
        return 0;
    }
    // Division truncates toward zero: a raw value of -250 with scaling 100 gives -2, and with 61
    // steps the index is 60 - 2 = 58.
    const std::int64_t db = static_cast<std::int64_t>(rawThreshold) / (scaling > 0 ? scaling : 1);
    // Computed in signed 64 bits, since a low threshold makes the index negative before the clamp.
    const std::int64_t index = static_cast<std::int64_t>(n) - 1 + db;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(n) - 1));
}

HResult placeThresholdMark(QWidget* mark, const Widget_Meter* reference, int scaleType, std::int32_t rawThreshold,
                           std::int32_t scaling)
{
    if (mark == nullptr || reference == nullptr) {
        return 0x80000000u;
    }
    const MeterStyle& scale = Widget_Meter::getMeterScale(scaleType);
    const std::uint32_t index = thresholdMarkIndex(rawThreshold, scaling, scale.positionCount);
    // An empty scale yields index 0, which must not be read, hence the check on the count.
    const int offset = scale.positions != nullptr && scale.positionCount > 0 ? scale.positions[index] : 0;
    const QRect m = reference->geometry();
    // Both positions are relative to a parent widget, so mark and meter need the same one. The
    // offset counts upward from the meter's bottom edge: for y 50, height 200, offset 30 and a
    // mark 10 high, the top is 250 - 5 - 30 = 215, which centres the mark at 220. Horizontally,
    // half a mark's width remains free between mark and meter.
    mark->move(m.x() - mark->width() / 2 - mark->width(), m.y() + m.height() - mark->height() / 2 - offset);
    return 0;
}

HResult drawThresholdMark(UIWidgets::PAWidget* mark)
{
    if (mark == nullptr) {
        // Call this once per mark, as every call adds another connection. The mark is also the
        // context object, so the connection ends with it.
        return 0x80000000u;
    }
    (void)QObject::connect(mark, &UIWidgets::PAWidget::delegatePaintEvent, mark,
                           [](UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed) {
                               QPainter p(&widget);
                               p.setRenderHint(QPainter::Antialiasing, true);
                               p.setPen(Qt::NoPen);
                               p.setBrush(QColor(QStringLiteral("#f5b335")));
                               const int w = widget.width();
                               const int h = widget.height();
                               // The tip lies at the middle of the right edge, level with the
                               // centre that placeThresholdMark aligns to the threshold.
                               p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(w, h / 2), QPoint(0, h)}));
                               consumed = true;
                           });
    return 0;
}

}  // namespace DynamicsPage
}  // namespace ZORVAN
