/*
 * Keeps a strip's fader in step with its channel and paints it. The constructor names up to six
 * parameter slots and creates three meters for channels that can show them; refreshFader then
 * works out the enabled state, the meters and the knob colour from the channel and the value of
 * slot 4. Everything that rarely changes goes into m_background, which is redrawn in paintEvent
 * only when m_backgroundStale is set. refreshMeters requests a repaint of the changed meters alone
 * and records that region, so that paintEvent can tell a pure meter repaint from a full one.
 */
#include "Strip/widget_EditorChStripSlider.h"

#include "Strip/widget_EditorChStripMeter.h"

#include "ZorvanMeterPool.h"

#include "expr_NumericKinds.h"
#include "gui_Painting.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace ZORVAN {

namespace {

const char* const kEcsPictures[] = {
    ":/Editor/ChStrip/Slider/chstrip_slider_bg",
    ":/Editor/ChStrip/Slider/chstrip_slider_base",
    ":/Editor/ChStrip/Slider/chstrip_slider_nominal",
};
// The file name endings of the knob pictures. setupKnob appends the lower-cased colour text of
// slot 3 to the same prefix, so a colour is loaded here in advance only if its text matches one of
// these; "wht" is the fallback.
const char* const kEcsKnobColours[] = {"blue", "gray",   "green", "master", "orange", "pink",
                                       "purple", "red", "skyblue", "wht",  "yellow"};
constexpr const char* kEcsKnobPrefix = ":/Editor/ChStrip/Slider/Knobs/slider_knob_";
constexpr int kEcsNoMeter = 25;

}  // namespace

// Looks the type up by channel kind: kind 5 gives 1 and kind 7 gives 25, which means no meter.
// Kinds outside 0 to 14 also give 25, so callers need only test for that one value.
int Widget_EditorChStripSlider::meterTypeOfKind(int kind)
{
    static const std::array<int, 15> types = {25, 25, 25, 0, 0, 1, 2, 25, 4, 5, 6, 25, 8, 7, 10};
    return kind >= 0 && kind < 15 ? types[static_cast<std::size_t>(kind)] : kEcsNoMeter;
}

// Turns the slot 5 value (0 to 2) into a metering point by side: value 0 gives 2 on the input side
// and 4 on the output side. An unbound slot, a value out of range or a channel on neither side
// gives 27.
int Widget_EditorChStripSlider::meteringPoint(const ZorvanChInfo& channel, int type, bool pointBound,
                                              int pointValue)
{
    if (!pointBound || pointValue < 0 || pointValue > 2) {
        return 27;
    }
    if (channel.isInputSide()) {
        static const int input[3] = {2, 23, 25};
        const int p = input[pointValue];
        // Type 2 has its own number for the middle choice: value 1 gives 23 for the other types
        // but 6 here.
        return type == 2 && p == 23 ? 6 : p;
    }
    if (channel.isOutputSide()) {
        static const int output[3] = {4, 23, 25};
        const int p = output[pointValue];
        return type == 2 && p == 23 ? 6 : p;
    }
    return 27;
}

Widget_EditorChStripSlider::Widget_EditorChStripSlider(QWidget* parent, const ZorvanChInfo& channel, bool masterSlot)
    : Widget_Slider(parent, 0, 1),
      m_channel(channel),
      m_linkControl(std::make_unique<ZorvanMMSLinkControl>()),
      m_masterSlot(masterSlot)
{
    (void)m_linkControl->init(&m_fields);
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : kEcsPictures) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
    for (const char* colour : kEcsKnobColours) {
        (void)cache.addPixmap(QLatin1String(kEcsKnobPrefix) + QLatin1String(colour), true);
    }
    setObjectName(QStringLiteral("Widget_EditorChStripSlider"));
    (void)setOrientation(2);
    (void)setBarFace(2, ":/Editor/ChStrip/Slider/chstrip_slider_base");
    (void)setBackgroundFace(2, ":/Editor/ChStrip/Slider/chstrip_slider_base");
    (void)setHoldTime(300);
    accelerationEnabled = true;
    (void)setOpaque(true);
    barMode = 0;
    style = 6;
    (void)setKnobSize(29, 18);
    nominalMark = true;
    (void)setKnobVisible(true);

    (void)setParameterName(QStringLiteral("#FADER/Level:0"), 0, false);
    (void)setParameterName(QStringLiteral("/Mixing/#CH_ELM/Signal:0/Relation:0"), 1, false);
    (void)setParameterName(QStringLiteral("/Mixing/#CH_ELM/Label:0/Name:0"), 2, false);
    (void)setParameterName(QStringLiteral("/Mixing/#SEND_CH_ELM/Label:0/Color:0"), 3, false);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), 4, false);
    // Slot 5 is named only for a channel with a metering point to choose, so code reading it must
    // first check slotCount() and modelData(5), as setupMeters does.
    const int kind = channel.getKind();
    if (channel.isInputSide()) {
        (void)setParameterName(QStringLiteral("/Setup/Meter:0/Input:0/Point:0"), 5, false);
    } else if (channel.isOutputSide() && kind != ZorvanChInfo::kMonitor) {
        (void)setParameterName(QStringLiteral("/Setup/Meter:0/Output:0/Point:0"), 5, false);
    }
    // Leaving here keeps the three entries of m_meters null, which is why each loop over them
    // tests the pointer.
    if (kind == ZorvanChInfo::kMonitor || !(channel.isInputSide() || channel.isOutputSide())) {
        return;
    }
    // Meter 0 stands alone at x 12 to 14. Meters 1 and 2 cover 10 to 12 and 14 to 16, so a pair
    // has one clear column between its bars and shares its middle with the single meter.
    static const QRect geometry[3] = {QRect(12, 16, 3, 55), QRect(10, 16, 3, 55), QRect(14, 16, 3, 55)};
    for (int i = 0; i < 3; ++i) {
        // Type 25 and point 23 serve only until setupMeters sets an accessor for a meter that is
        // to be shown. The fader is the Qt parent and deletes the meters.
        auto* m = new Widget_EditorChStripMeter(this, kEcsNoMeter, 23, 0);
        m->setOverIndicator(true);
        m->setShowOver(true);
        m->setGeometry(geometry[i]);
        (void)m->setInterval(0);
        // The widget stays hidden for Qt, so its visibility says nothing about the meter's use;
        // isShown() is the flag that paintEvent follows.
        m->hide();
        m_meters[static_cast<std::size_t>(i)] = m;
    }
}

Widget_EditorChStripSlider::~Widget_EditorChStripSlider() = default;

Widget_EditorChStripMeter* Widget_EditorChStripSlider::meter(int index) const
{
    return index >= 0 && index < 3 ? m_meters[static_cast<std::size_t>(index)] : nullptr;
}

// A valid channel is not enough: its kind must also lie above kRollOut. Places that fail this get
// only the ground picture and meter backgrounds, with no groove, knob or name.
bool Widget_EditorChStripSlider::hasChannel() const
{
    const int kind = m_channel.getKind();
    return kind > ZorvanChInfo::kRollOut && m_channel.isValid();
}

// An unbound slot 4 reads as 0, which setupKnob treats as no target and answers with the white
// knob.
std::int32_t Widget_EditorChStripSlider::targetBus() const
{
    return slotCount() > 4 && modelData(4) != nullptr ? intValue(4) : 0;
}

// Recomputes all state that depends on the channel and the target. m_fxReturnToFx must be settled
// first, because disabledMaster(), setupMeters and setupKnob all read it.
HResult Widget_EditorChStripSlider::refreshFader()
{
    bool active = hasChannel();
    m_fxReturnToFx = false;
    const std::int32_t t = targetBus();
    // Targets 15 and 16 switch off an effect return in any slot, and whatever channel sits in the
    // master slot. Only an effect return sets the flag, so a master slot with another kind is
    // inactive without counting as disabledMaster().
    if (t == 15 || t == 16) {
        if (m_channel.getKind() == ZorvanChInfo::kFxRtn) {
            m_fxReturnToFx = true;
            active = false;
        }
        if (m_masterSlot) {
            active = false;
        }
    }
    // Must compare before setEnabled: the cached picture holds the groove and bar dimmed or
    // undimmed, so a change of state makes it outdated.
    if (isEnabled() != active) {
        m_backgroundStale = true;
    }
    setEnabled(active);
    bound = active;
    setFocusPolicy(active ? Qt::ClickFocus : Qt::NoFocus);
    // A disabled master has no level of its own to show, so its knob is parked at the position of
    // value 0 on a scale from -32768 to 1000. The travel is the height less 17 pixels, so a height
    // of 100 gives a count of 83; the count never drops below 1. If the conversion fails, index 0
    // is used.
    if (disabledMaster()) {
        Expression::LevelExpression level;
        Expression::ParameterAttributes attrs;
        attrs.minimum = HVariant(static_cast<std::int32_t>(-32768));
        attrs.maximum = HVariant(static_cast<std::int32_t>(1000));
        attrs.scaling = 100;
        unsigned index = 0;
        const int count = std::max(1, height() - 17);
        if (hlib_failed(level.valueToIndex(&index, static_cast<unsigned>(count), HVariant(static_cast<std::int32_t>(0)),
                                           attrs))) {
            index = 0;
        }
        setPosition(static_cast<int>(index));
    }
    (void)setupMeters();
    (void)setupKnob();
    update();
    return 0;
}

// Chooses between the single meter and the pair and points the shown ones at their source. The
// early return leaves the shown flags as they were, which does no harm to the level bars since
// paintEvent applies the same two tests before drawing them.
HResult Widget_EditorChStripSlider::setupMeters()
{
    if (!hasChannel() || disabledMaster()) {
        return 0;
    }
    const int kind = m_channel.getKind();
    if (kind < 0 || kind > 14) {
        return 0x80000000u;
    }
    const int type = meterTypeOfKind(kind);
    const bool pointBound = slotCount() > 5 && modelData(5) != nullptr;
    const int point = meteringPoint(m_channel, type, pointBound, pointBound ? intValue(5) : -1);
    const bool paired = m_linkControl->isPaired(m_channel);
    std::array<int, 3> indices = {m_channel.getIndex(), m_channel.getIndex(), m_channel.getIndex()};
    // The lower index goes left whichever half of the pair this strip holds: channel 7 with
    // partner 6 gives 6 for meter 1 and 7 for meter 2. If the partner can't be found, both keep
    // this channel's own index.
    if (paired) {
        ZorvanChInfo partner;
        if (!hlib_failed(m_linkControl->getPartnerChannel(m_channel, &partner))) {
            indices[1] = std::min(m_channel.getIndex(), partner.getIndex());
            indices[2] = std::max(m_channel.getIndex(), partner.getIndex());
        }
    }
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        Widget_EditorChStripMeter* m = m_meters[static_cast<std::size_t>(i)];
        if (m == nullptr) {
            continue;
        }
        // Meter 0 and the pair exclude each other, and type 25 hides all three.
        const bool visible = type != kEcsNoMeter && (i == 0 ? !paired : paired);
        if (m->isShown() != visible) {
            changed = true;
        }
        m->setShown(visible);
        if (visible) {
            int element = indices[static_cast<std::size_t>(i)];
            // Elements of the second input kind follow those of the first: if
            // getInputChannelCount() returns 32, index 3 becomes element 35.
            if (kind == ZorvanChInfo::kInput2) {
                element += ZorvanChInfo::getInputChannelCount();
            }
            (void)m->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, element));
        }
    }
    // When refreshFader has already marked the picture stale, it calls update() itself at the end,
    // so a second request is needless.
    if (changed && !m_backgroundStale) {
        m_backgroundStale = true;
        update();
    }
    return 0;
}

// Picks the knob picture. Only with a target set can slot 3 give the colour; no target, an unbound
// slot, a value that isn't a string or an empty text all end at "wht".
HResult Widget_EditorChStripSlider::setupKnob()
{
    const std::int32_t t = targetBus();
    QString colour;
    if (t != 0) {
        const int kind = m_channel.getKind();
        bool take = false;
        if (m_masterSlot) {
            take = !m_fxReturnToFx;
        } else {
            // Outside the master slot, only kinds listed here take the target's colour. An effect
            // return is left out for targets 15 and 16, where refreshFader has disabled it.
            take = kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2 || kind == ZorvanChInfo::kStIn ||
                   kind == ZorvanChInfo::kGroup || (kind == ZorvanChInfo::kFxRtn && t != 15 && t != 16);
        }
        if (take && slotCount() > 3 && modelData(3) != nullptr) {
            HVariant v;
            (void)value(v, 3);
            const char* s = v.getType() == HVariant::String ? v.toString() : nullptr;
            colour = s != nullptr ? QString::fromUtf8(s) : QString();
        }
    }
    if (colour.isEmpty()) {
        colour = QStringLiteral("wht");
    }
    const QString path = QLatin1String(kEcsKnobPrefix) + colour.toLower();
    int at = m_knobImages.indexOf(path);
    if (at < 0) {
        m_knobImages.append(path);
        at = m_knobImages.size() - 1;
    }
    // The knob style keeps plain pointers: keep the bytes of the interned
    // path alive in a member that changes only with the knob.
    m_knobPath = m_knobImages.at(at).toUtf8();
    // Keep this directly after the assignment to m_knobPath: replacing the bytes can free the ones
    // that the previous style still points to.
    return setKnobStyle(0, "white", nullptr, nullptr, 2, m_knobPath.constData(), m_knobPath.constData());
}

// The base class sees the change first. A new relation (slot 1) can switch between one meter and
// two, and slot 5 moves the metering point, so both need setupMeters; slot 3 touches the knob
// alone.
HResult Widget_EditorChStripSlider::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = Widget_Slider::modelValueChangedEvent(slot, data);
    if (slot == 1 || slot == 5) {
        (void)setupMeters();
    } else if (slot == 3) {
        (void)setupKnob();
    }
    return r;
}

void Widget_EditorChStripSlider::focusInEvent(QFocusEvent* /*event*/) { Q_EMIT focuced(*this, true); }

void Widget_EditorChStripSlider::focusOutEvent(QFocusEvent* /*event*/) { Q_EMIT focuced(*this, false); }

QRect Widget_EditorChStripSlider::meterRectIn(const Widget_EditorChStripMeter* m) const { return m->geometry(); }

// The picture must always match the widget's size, because paintEvent copies the same rectangle
// out of it and onto the widget. Meters get the height less 27 pixels, so a fader 120 high has
// 93-pixel meters.
void Widget_EditorChStripSlider::resizeEvent(QResizeEvent* event)
{
    Widget_Slider::resizeEvent(event);
    m_background = std::make_unique<QPixmap>(size());
    m_background->fill(Qt::transparent);
    for (Widget_EditorChStripMeter* m : m_meters) {
        if (m != nullptr) {
            (void)m->resizeMeter(3, height() - 27);
        }
    }
    m_backgroundStale = true;
    update();
}

void Widget_EditorChStripSlider::paintStatic(QPainter& painter)
{
    // A place without a channel shows the fader's ground alone: no groove,
    // bar or knob that would read as a fader that does nothing.
    (void)UIWidgets::drawBackground(painter, rect(), 3, QStringLiteral(":/Editor/ChStrip/Slider/chstrip_slider_bg"));
    if (hasChannel()) {
        painter.save();
        // The opacity is set between save() and restore(), so it dims the groove and bar but not
        // the meter backgrounds drawn after them.
        if (!isEnabled() || (bound && boundData() == nullptr)) {
            painter.setOpacity(0.3);
        }
        Widget_Slider::paintBackground(painter);
        paintBar(painter);
        painter.restore();
    }
    for (Widget_EditorChStripMeter* m : m_meters) {
        if (m != nullptr) {
            m->paintMeterBackground(painter, meterRectIn(m));
        }
    }
}

QRect Widget_EditorChStripSlider::nameColumn() const
{
    // Beside the knob's travel (x 10 to 38, the knob's own picture clear in
    // its last column), never under the knob, up to the strip's last pixel
    // column.
    const int left = 10 + knobWidth - 1;
    // With a knob 29 wide, left is 38; at a width of 50 the column is 11 wide and covers x 38 to
    // 48. A widget too narrow for it gets an empty column.
    return QRect(left, 0, std::max(0, width() - 1 - left), height());
}

void Widget_EditorChStripSlider::paintName(QPainter& painter)
{
    if (!hasChannel() || m_fxReturnToFx || slotCount() <= 2 || modelData(2) == nullptr) {
        return;
    }
    HVariant v;
    (void)value(v, 2);
    const char* s = v.getType() == HVariant::String ? v.toString() : nullptr;
    const QString name = s != nullptr ? QString::fromUtf8(s) : QString();
    if (name.isEmpty()) {
        return;
    }
    ++m_namePaints;
    painter.save();
    // The letters end before the focus frame's line along the right edge.
    QRect column = nameColumn();
    // QRect::right() is the last column inside, hence the extra 1: at width 50 the letters end at
    // x 47 and leave 48 and 49 to the frame. The clip is set before the rotation, while
    // coordinates are still the widget's.
    column.setRight(std::min(column.right(), width() - kFrameBand - 1));
    painter.setClipRect(column, Qt::IntersectClip);
    painter.translate(0, height());
    painter.rotate(270);
    // Rotated: the column's x range runs across the letters, its length
    // upwards from 10 pixels above the bottom. The letters' own ink (not
    // the font's line) is centred across the column, and never passes its
    // right side, where the focus frame runs.
    const int length = height() - 19;
    const QString shown = UIWidgets::elideText(name, kNameFont, length, QStringLiteral(".."));
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(kNameFont));
    const QRect ink = metrics.tightBoundingRect(shown);
    // Letters taller than the column keep their tops beside the knob's
    // travel and lose what hangs below the line past the column's side.
    int baseline = column.left() + (column.width() - ink.height()) / 2 - ink.top();
    // For a column from 38 to 47 and ink with top -8 and height 8, the start value is 38 + 1 + 8 =
    // 47, the upper limit 48 and the lower limit 46, so 47 stands. The lower limit comes last and
    // wins when the two conflict: ink with top -9 and height 12 is first held to 45, then raised
    // to 47.
    baseline = std::min(baseline, column.right() - ink.bottom());
    baseline = std::max(baseline, column.left() - ink.top());
    const QRect line(10, baseline - metrics.ascent(), length, metrics.height());
    (void)UIWidgets::drawText(painter, line, shown, kNameFont, QColor(QStringLiteral("#d8d8d8")),
                              Qt::AlignLeft | Qt::AlignTop);
    painter.restore();
}

// Paints from back to front: cached picture, name, meter levels, knob. Before the first resize
// there is no picture, and the static parts are drawn directly.
void Widget_EditorChStripSlider::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_background != nullptr) {
        if (m_backgroundStale) {
            m_background->fill(Qt::transparent);
            QPainter cache(m_background.get());
            paintStatic(cache);
            m_backgroundStale = false;
        }
        painter.drawPixmap(event->rect(), *m_background, event->rect());
    } else {
        paintStatic(painter);
    }
    // Equal regions mean that only refreshMeters asked for this repaint, so the name's pixels are
    // untouched. If any other request was merged in, the regions differ and the name is drawn
    // again.
    if (event->region() != m_meterRegion) {
        paintName(painter);
    }
    if (hasChannel() && !disabledMaster()) {
        for (Widget_EditorChStripMeter* m : m_meters) {
            if (m != nullptr && m->isShown()) {
                m->paintMeter(painter, meterRectIn(m));
            }
        }
    }
    // Coming last puts the knob above the meters, and setting the opacity only now leaves the
    // meter levels undimmed.
    if (hasChannel()) {
        if (!isEnabled() || (bound && boundData() == nullptr)) {
            painter.setOpacity(0.3);
        }
        // The knob keeps its 29 x 18 place whatever size its picture has,
        // so it never spills over the name column.
        QPixmap scratch;
        const QPixmap& knob = UIWidgets::GUIResourceCache::instance().pixmap(scratch, knobPath());
        if (knob.isNull() || knob.size() == knobRect().size()) {
            paintKnob(painter);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(knobRect(), knob);
        }
    }
}

// Asks each meter whether it has changed and stores the result even when it is empty, so that a
// region from an earlier pass can't make paintEvent skip the name later.
HResult Widget_EditorChStripSlider::refreshMeters()
{
    QRegion region;
    for (Widget_EditorChStripMeter* m : m_meters) {
        if (m != nullptr && m->needsRepaint()) {
            region += meterRectIn(m);
        }
    }
    m_meterRegion = region;
    if (!region.isEmpty()) {
        update(region);
    }
    return 0;
}

}  // namespace ZORVAN
