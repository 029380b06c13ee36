/*
 * Binds three small channel thumbnails to model parameters by slot number and paints them from
 * those slots: an effect with its send level or dry/wet balance, a gate with its reduction
 * picture, and a 31-band graphic EQ. A channel change enters through setChInfo, which binds the
 * slots again. Painting and encoder code then address the slots by literal number, so the binding
 * order and those numbers must change together. The effect thumbnail binds addresses with
 * placeholders that its expandAddress fills in, while the gate and the EQ build full channel
 * addresses themselves. The gate also drives a hidden child meter, whose running state and range
 * follow slots 2 and 3 and which the thumbnail paints itself.
 */
#include "Widget_ModuleThumbFxGateGEQ.h"

#include "ZorvanModuleThumbs.h"

#include "FX/ZorvanEffectType.h"
#include "ZorvanMeterPool.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace ZORVAN {

namespace {

// Highest position on the send-level scale. The bar starts at x 21 and grows one pixel per
// position, so the full scale ends at 21 + 62 = 83.
constexpr int kFxPositions = 62;

// The order fixes the slot numbers: bindAddresses gives the first entry slot 3 and counts up, so
// Bypass is slot 4, MixBalance 5, Pre 6, send On 7, send Level 8 and fader Level 10. Inserting or
// moving an entry shifts the slots that the rest of the class reads by number.
const char* const kFxTable[] = {
    "#FX_CH/Label:0/Color:0",   "/FX/#SEL_FX/Bypass:0",         "/FX/#SEL_FX/MixBalance:0",
    "#SEL_CH/#SEL_TOFX/Pre:0",  "#SEL_CH/#SEL_TOFX/On:0",       "#SEL_CH/#SEL_TOFX/Level:0",
    "#SEL_CH/Fader:0/On:0",     "#SEL_CH/Fader:0/Level:0",
};

// Gives an empty string when the slot is unbound, the read fails or the value has no text, so
// callers need no error path of their own.
QString fxSlotString(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    HVariant v;
    if (w.modelData(slot) == nullptr || hlib_failed(w.value(v, slot))) {
        return QString();
    }
    const char* s = v.toString();
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

// Replaces the current clip instead of intersecting with it. That lets paintContents narrow the
// clip for a bar and widen it again with a second call.
void fxClipTo(QPainter& painter, const QRect& r) { painter.setClipRect(r, Qt::ReplaceClip); }

}  // namespace

// ---------------------------------------------------------------------------
// FX thumbnail

Widget_ModuleThumbFX::Widget_ModuleThumbFX(QWidget* parent, int fxKind, const QString& name, int index, int style)
    : Widget_AbstractModuleThumb(parent, index),
      m_fxKind(fxKind),
      m_name(name),
      m_isSend(fxKind != 2 && fxKind != 3),
      m_fxIndex(index)
{
    (void)setStyle(style);
    setObjectName(name);
    resize(97, 62);
    (void)setViewArgs(QVariantMap{{QStringLiteral("_FxKind"), fxKind}});
    setViewName(QStringLiteral("View_SelChFx"));
    (void)setBackgroundCached(true);
}

Widget_ModuleThumbFX::~Widget_ModuleThumbFX() = default;

HResult Widget_ModuleThumbFX::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    // Two neighbouring channels share one insert effect: channel indexes 4 and 5 both give effect
    // index 2. The title counts from one (InsFX3) while the address counts from zero (InsFX:2).
    // This has to come before bindAddresses, because the plug-in name address and expandAddress
    // both use m_fxIndex. An invalid channel keeps the previous index and title.
    if (m_fxKind == 2 && channel.isValid() && channel.getIndex() >= 0) {
        m_fxIndex = channel.getIndex() / 2;
        m_name = QStringLiteral("InsFX%1").arg(m_fxIndex + 1);
    }
    (void)bindAddresses();
    (void)invalidateBackground();
    return 0;
}

HResult Widget_ModuleThumbFX::bindAddresses()
{
    QString plugin;
    // Slot 2 carries the plug-in name from which effectType works. A negative kind, or one for
    // which no address can be made, skips this binding, but the other slots are still bound.
    if (m_fxKind >= 0 && !hlib_failed(fxPluginNameAddress(static_cast<unsigned>(m_fxKind), m_fxIndex, plugin))) {
        (void)setParameterName(plugin, 2, true);
    }
    std::uint32_t slot = 3;
    for (const char* a : kFxTable) {
        (void)setParameterName(QLatin1String(a), slot++, true);
    }
    // Each DCA takes a pair of slots, the assignment on the odd number and the level on the even
    // one: n = 3 gives 17 and 18, and the last pair is 25 and 26. actualSendPosition walks the
    // same pairs.
    for (int n = 0; n < 8; ++n) {
        (void)setParameterName(QStringLiteral("#SEL_CH/DCAGroup:%1/Assign:0").arg(n), 11 + 2 * n, true);
        (void)setParameterName(QStringLiteral("/Mixing/DCA:%1/Fader:0/Level:0").arg(n), 12 + 2 * n, true);
    }
    return 0;
}

// Fills in the placeholders used by kFxTable and the DCA addresses, editing the string in place.
// It returns true early when the address still waits for a channel, or when it needs an effect and
// the kind is outside 0 to 3; #SEL_FX then stays in the string.
bool Widget_ModuleThumbFX::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    }
    address.replace(QStringLiteral("#SEL_TOFX"), QStringLiteral("%1:%2").arg(QStringLiteral("ToFX")).arg(m_fxIndex));
    if (address.contains(QLatin1String("#SEL_FX"))) {
        if (m_fxKind > 3 || m_fxKind < 0) {
            return true;
        }
        // Only the insert kind lives under InsFX; both send kinds and the return kind use FX with
        // the same index.
        address.replace(QStringLiteral("#SEL_FX"),
                        QStringLiteral("%1:%2").arg(m_fxKind == 2 ? QStringLiteral("InsFX") : QStringLiteral("FX"))
                            .arg(m_fxIndex));
    }
    if (address.contains(QLatin1String("#FX_CH"))) {
        // A send takes its colour from the FX return channel it feeds, index 0 for kind 0 and
        // index 2 for kind 1. The other kinds use the colour of the selected channel itself.
        if (m_fxKind == 0 || m_fxKind == 1) {
            const ZorvanChInfo rtn(ZorvanChInfo::kFxRtn, m_fxKind == 0 ? 0 : 2);
            address.replace(QStringLiteral("#FX_CH"), thumbChannelAddress(rtn));
        } else if (m_chInfo.isValid()) {
            address.replace(QStringLiteral("#FX_CH"), thumbChannelAddress(m_chInfo));
        }
    }
    return false;
}

// Worked out from slot 2 on every call and not cached, so a changed plug-in name takes effect at
// the next paint, focus or encoder query.
int Widget_ModuleThumbFX::effectType() const { return EffectType::kindFromName(fxSlotString(*this, 2)); }

bool Widget_ModuleThumbFX::isFocusable() const
{
    if (m_isSend) {
        return true;
    }
    // These two types show no dry/wet balance in paintContents, so outside a send there is no
    // value here to focus. isModuleOn gives the same answer, as it calls this method.
    const int type = effectType();
    return type != EffectType::kSingleDelay && type != EffectType::kDelayReverb;
}

// Steps the value that the thumbnail shows as text: the send level in slot 8 for a send, otherwise
// the balance in slot 5. An event that is not an encoder turn is left unconsumed.
bool Widget_ModuleThumbFX::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    if ((m_fxKind == 2 || m_fxKind == 3) && effectType() == EffectType::kDelayReverb) {
        return false;
    }
    (void)stepSlot(*this, m_mapper, m_isSend ? 8 : 5, event);
    return true;
}

HResult Widget_ModuleThumbFX::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    unsigned char tag = 0;
    (void)data.getValue(false, &tag);
    // A new plug-in name can change the effect type and with it the result of isFocusable, so the
    // focus has to be evaluated again. The tag read with the value goes along with the signal.
    if (slot == 2) {
        Q_EMIT refreshFocus(tag);
    }
    return 0;
}

int Widget_ModuleThumbFX::actualSendPosition() const
{
    // Pre-fader, the fader and the DCAs have no influence, so the send level is placed on its own
    // scale.
    if (boolValue(6)) {
        return std::min(kFxPositions, m_mapper.index(modelData(8), expression(8), kFxPositions));
    }
    // Post-fader, the sum is placed on the fader's scale, which needs both the fader's data and
    // its expression; without either the bar stays at 0.
    ModelFramework::IModelData* fader = modelData(10);
    Expression::IExpression* expr = expression(10);
    if (fader == nullptr || expr == nullptr) {
        return 0;
    }
    std::vector<std::int32_t> terms{intValue(8), intValue(10)};
    for (std::uint32_t n = 0; n < 8; ++n) {
        // Only DCAs that are bound and assigned add their level. With two assigned, four terms are
        // summed: send, fader and the two DCA levels.
        if (modelData(11 + 2 * n) != nullptr && boolValue(11 + 2 * n)) {
            terms.push_back(intValue(12 + 2 * n));
        }
    }
    std::int32_t s = sumLevels(terms.data(), terms.size());
    Expression::ParameterAttributes attrs;
    attrs.minimum = fader->getMinimum();
    attrs.maximum = fader->getMaximum();
    attrs.nominal = fader->getNominal();
    attrs.defaultValue = fader->getDefault();
    attrs.step = fader->getStep();
    const int scaling = fader->getScaling();
    // A scaling of zero or less is replaced by 1, so the expression is not handed an unusable
    // scale.
    attrs.scaling = scaling > 0 ? static_cast<std::uint32_t>(scaling) : 1u;
    // Adding several levels can leave the fader's range, so the sum is held to its limits before
    // conversion. With limits of -100 and 10, a sum of 15 becomes 10 and a sum of -130 becomes
    // -100.
    s = std::max(attrs.minimum.toInt(), std::min(attrs.maximum.toInt(), s));
    unsigned idx = 0;
    if (hlib_failed(expr->valueToIndex(&idx, kFxPositions, HVariant(s), attrs))) {
        return 0;
    }
    return std::min(kFxPositions, static_cast<int>(idx));
}

QString Widget_ModuleThumbFX::sendLevelImageFor(const QString& t)
{
    static const struct {
        const char* name;
        const char* suffix;
    } kColours[] = {
        {"Blue", "blue"},     {"Green", "green"}, {"Orange", "orange"},   {"Pink", "pink"},       {"Purple", "purple"},
        {"Red", "red"},       {"SkyBlue", "cyan"}, {"Yellow", "yellow"}, {"SendOFF", "sendoff"},
    };
    // A name that is not in the table keeps this suffix. sendLevelImage relies on that for its
    // "OFF" text, which has no entry. The comparison is case-sensitive.
    const char* suffix = "off";
    for (const auto& c : kColours) {
        if (t == QLatin1String(c.name)) {
            suffix = c.suffix;
            break;
        }
    }
    return QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_") + QLatin1String(suffix);
}

QString Widget_ModuleThumbFX::sendLevelImage() const
{
    QString t;
    // Bypass takes precedence over the send switch: a bypassed effect shows the "off" picture even
    // when its send is off too. The channel colour is used only when the effect is active and the
    // send is on.
    if (boolValue(4)) {
        t = QStringLiteral("OFF");
    } else if (boolValue(7)) {
        t = fxSlotString(*this, 3);
    } else {
        t = QStringLiteral("SendOFF");
    }
    return sendLevelImageFor(t);
}

HResult Widget_ModuleThumbFX::paintContents(QPainter& painter)
{
    // Style 1 shifts the texts and the dry/wet bar by a few pixels; the send bar, its marker and
    // the dot stay in the same place in both styles.
    const bool ch = thumbStyle() == 1;
    const bool bypassed = boolValue(4);
    const QRect viewport(QPoint(0, 0), size());
    painter.save();
    painter.setOpacity(textOpacity());
    (void)UIWidgets::drawText(painter, ch ? thumbRect(10, 5, 49, 18) : thumbRect(9, 5, 48, 18), m_name, 2, Qt::white,
                              1);
    const int type = effectType();
    (void)UIWidgets::drawText(painter, ch ? thumbRect(10, 20, 91, 33) : thumbRect(9, 20, 90, 33),
                              EffectType::shortName(static_cast<unsigned>(type)), 2, Qt::white, 1);
    if (m_isSend) {
        (void)UIWidgets::drawText(painter, ch ? thumbRect(42, 5, 85, 18) : thumbRect(45, 5, 88, 18),
                                  slotText(*this, m_mapper, 8), 2, Qt::white, 2);
        // Only the texts are dimmed by bypass. The pictures return to full opacity, because
        // sendLevelImage already selects a different one for that state.
        painter.setOpacity(1.0);
        const bool on = boolValue(7);
        (void)UIWidgets::drawPixmap(painter, QPoint(21, 35),
                                    on ? QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_bg")
                                       : QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_bg_sendoff"));
        const int p = actualSendPosition();
        // The picture is drawn whole and the clip cuts it to the level: p = 31 leaves x 21 to 51
        // visible. The clip must be widened again afterwards, or the marker line and the dot would
        // be cut off as well.
        fxClipTo(painter, thumbRect(21, 35, 20 + p, 52));
        (void)UIWidgets::drawPixmap(painter, QPoint(21, 35), sendLevelImage());
        fxClipTo(painter, viewport);
        ModelFramework::IModelData* level = modelData(8);
        bool nominal = false;
        // The marker turns yellow only if the nominal value was read without error, is valid and
        // equals the send level exactly; otherwise it stays white.
        if (level != nullptr) {
            HResult err = 0;
            const HVariant n = level->getNominal(&err);
            nominal = err == 0 && n.isValid() && n.toInt() == intValue(8);
        }
        // The line marks the send's own level, whereas the bar shows the level reached.
        // Post-fader, the gap between them is the effect of the fader and the DCAs.
        const int x = 21 + m_mapper.index(level, expression(8), kFxPositions);
        painter.setPen(nominal ? QColor(Qt::yellow) : QColor(Qt::white));
        painter.drawLine(x, 35, x, 53);
        // Green for a pre-fader send, grey for a post-fader one.
        const QColor dot = boolValue(6) ? QColor(QStringLiteral("#90D502")) : QColor(QStringLiteral("#4f4f4f"));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(dot);
        painter.setBrush(dot);
        painter.drawEllipse(thumbRect(11, 49, 15, 53));
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else if (type != EffectType::kSingleDelay && type != EffectType::kDelayReverb) {
        (void)UIWidgets::drawText(painter, ch ? thumbRect(42, 5, 85, 18) : thumbRect(45, 5, 88, 18),
                                  slotText(*this, m_mapper, 5), 2, Qt::white, 2);
        (void)UIWidgets::drawText(painter, ch ? thumbRect(9, 40, 20, 53) : thumbRect(7, 40, 18, 53),
                                  QStringLiteral("D"), 2, Qt::white, 132);
        (void)UIWidgets::drawText(painter, ch ? thumbRect(75, 40, 86, 53) : thumbRect(76, 40, 87, 53),
                                  QStringLiteral("W"), 2, Qt::white, 132);
        painter.setOpacity(1.0);
        const int x = ch ? 21 : 20;
        (void)UIWidgets::drawPixmap(painter, QPoint(x, 41), QStringLiteral(":/ModuleThumb/FX/FX_drywet_bg"));
        const int m = m_mapper.index(modelData(5), expression(5), 53);
        // At position 0 the right edge, x + m - 1, would lie left of the start, so nothing is
        // drawn over the background. With x = 21 and m = 10 the visible part runs from x 21 to 30.
        if (m > 0) {
            fxClipTo(painter, thumbRect(x, 41, x + m - 1, 58));
            (void)UIWidgets::drawPixmap(painter, QPoint(x, 41),
                                        bypassed ? QStringLiteral(":/ModuleThumb/FX/FX_drywet_fg_off")
                                                 : QStringLiteral(":/ModuleThumb/FX/FX_drywet_fg"));
            fxClipTo(painter, viewport);
        }
    }
    painter.restore();
    return 0;
}

// ---------------------------------------------------------------------------
// Gate thumbnail

namespace {

// Four states in two picture sets, loaded into the cache by the gate's constructor. paintMeter
// builds the same paths from the names returned by stateFor, so a renamed state must change in
// both places.
const char* const kGateImages[] = {
    ":/ModuleThumb/Gate/Gate_meter_off", ":/ModuleThumb/Gate/Gate_meter_low",
    ":/ModuleThumb/Gate/Gate_meter_mid", ":/ModuleThumb/Gate/Gate_meter_high",
    ":/ChView/Gate/Gate_meter_off",      ":/ChView/Gate/Gate_meter_low",
    ":/ChView/Gate/Gate_meter_mid",      ":/ChView/Gate/Gate_meter_high",
};

}  // namespace

Widget_ModuleThumbGate::GateGrMeter::GateGrMeter(QWidget* parent, bool chView)
    : Widget_Meter(parent, 0, 15, 0), chViewImages(chView)
{
}

// The order of the tests matters. With a range of -20, level 0 is "low", -5 is "mid", and -20 or
// below is "high", as the reduction has then reached the full range.
const char* Widget_ModuleThumbGate::GateGrMeter::stateFor(bool running, int level, std::int32_t range)
{
    if (!running) {
        return "off";
    }
    if (level >= 0) {
        return "low";
    }
    // A range of -327 lies below the lowest level, -126, so the plain comparison could never hold
    // for it. The extra test lets the lowest level count as full reduction there.
    if ((level == -126 && range == -327) || range >= level) {
        return "high";
    }
    return "mid";
}

// The flag is what paintMeter looks at, so the meter must be switched through startMeter and
// stopMeter; calling start directly would leave the "off" picture in place.
HResult Widget_ModuleThumbGate::GateGrMeter::startMeter()
{
    m_running = true;
    return start();
}

HResult Widget_ModuleThumbGate::GateGrMeter::stopMeter()
{
    m_running = false;
    return stop();
}

void Widget_ModuleThumbGate::GateGrMeter::paintMeter(QPainter& painter, const QRect& rect)
{
    painter.save();
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    // The meter value is read only while running. The stand-by level of -126 has no effect on the
    // picture, since stateFor answers "off" first.
    const int g = m_running ? accessor().level() : -126;
    const QString state = QLatin1String(stateFor(m_running, g, range));
    const QString image = (chViewImages ? QStringLiteral(":/ChView/Gate/Gate_meter_")
                                        : QStringLiteral(":/ModuleThumb/Gate/Gate_meter_")) +
                          state;
    (void)UIWidgets::drawBackground(painter, QRect(rect.topLeft(), rect.size()), 2, image);
    painter.restore();
}

Widget_ModuleThumbGate::Widget_ModuleThumbGate(QWidget* parent, int style) : Widget_AbstractModuleThumb(parent, 0)
{
    (void)setStyle(style);
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    // Both picture sets are loaded whatever the style, although one thumbnail uses only the set
    // chosen when its meter is created.
    for (const char* image : kGateImages) {
        (void)cache.addPixmap(QLatin1String(image), true);
    }
    setObjectName(QStringLiteral("Gate"));
    resize(97, 62);
    // The label and the meter are children of this widget, so Qt deletes them with it and the
    // destructor has nothing to do.
    m_thresholdLabel = new UIWidgets::PALabel(this);
    m_thresholdLabel->setObjectName(QStringLiteral("TextThreshold"));
    m_thresholdLabel->setGeometry(36, 3, 50, 24);
    (void)m_thresholdLabel->setValueDisplay(1);
    (void)m_thresholdLabel->setFontId(10);
    (void)m_thresholdLabel->setTextColor(Qt::white);
    (void)m_thresholdLabel->setAlignment(2);
    (void)m_thresholdLabel->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    (void)m_thresholdLabel->setOpaque(false);
    m_thresholdLabel->setClickable(false);
    m_grMeter = new GateGrMeter(this, style == 1);
    m_grMeter->setOrientation(1);
    (void)m_grMeter->setLevelFace(1, "#FFFF00");
    (void)m_grMeter->setBackgroundFace(1, "#000000");
    m_grMeter->setGeometry(thumbRect(20, 33, 74, 46));
    // The meter is hidden as a widget; paintMeters draws it on the thumbnail's own surface. Its
    // geometry is still set first, because the rectangle and the region used for repainting are
    // copied from it.
    m_grMeter->hide();
    m_meterRect = m_grMeter->geometry();
    m_meterRegion = QRegion(m_meterRect);
    setViewName(QStringLiteral("View_SelChGate"));
}

Widget_ModuleThumbGate::~Widget_ModuleThumbGate() = default;

// setChInfo binds complete channel addresses, so this matters for addresses that still carry
// #SEL_CH. One that waits for a channel is reported with true and left alone.
bool Widget_ModuleThumbGate::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    }
    return false;
}

// Looks the kind up by position: 5 gives type 1 and 14 gives type 10, while -1 or 15 falls outside
// the table and gives 25. Kinds 3 and 4 share type 0. The range test in setChInfo has to match the
// table's length.
std::int32_t Widget_ModuleThumbGate::meterTypeForKind(std::int32_t kind)
{
    static const std::int32_t kTypes[15] = {25, 25, 25, 0, 0, 1, 2, 25, 4, 5, 6, 25, 8, 7, 10};
    return kind >= 0 && kind <= 14 ? kTypes[kind] : 25;
}

HResult Widget_ModuleThumbGate::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    const std::int32_t kind = channel.getKind();
    // Goes through the child meters by type, hidden ones included. Each keeps its own meter point;
    // only the meter type and the element follow the channel.
    for (Widget_Meter* meter : findChildren<Widget_Meter*>()) {
        if (channel.isValid() && kind >= 0 && kind <= 14) {
            // Second-block inputs read the pool after the first block, as
            // every other meter of the channel does.
            const std::int32_t element =
                channel.getIndex() + (kind == ZorvanChInfo::kInput2 ? ZorvanChInfo::getInputChannelCount() : 0);
            (void)meter->setMeterAccessor(
                Widget_Meter::ZorvanMeterAccessor(meterTypeForKind(kind), meter->accessor().meterPoint, element));
            meter->setEnabled(true);
        } else {
            // The old accessor stays in place, but paintMeters draws nothing for a disabled meter,
            // so no reading of the former channel appears.
            meter->setEnabled(false);
        }
    }
    const QString c = thumbChannelAddress(channel);
    // Without a channel address the earlier bindings of slots 2 and 3 and of the label remain as
    // they are.
    if (!c.isEmpty()) {
        (void)setParameterName(c + QLatin1String("/Gate:0/On:0"), 2, true);
        (void)setParameterName(c + QLatin1String("/Gate:0/Bank:0/Gate:0/Range:0"), 3, true);
        if (m_thresholdLabel != nullptr) {
            (void)m_thresholdLabel->setParameterName(c + QLatin1String("/Gate:0/Bank:0/Gate:0/Threshold:0"), 0,
                                                     true);
        }
    }
    return updateContents();
}

HResult Widget_ModuleThumbGate::updateContents()
{
    const bool on = boolValue(2);
    if (m_grMeter != nullptr) {
        if (ModelFramework::IModelData* range = modelData(3)) {
            // Divides the scaling out so that stateFor can compare the range with the meter level.
            // The integer division drops the fraction: -2650 with a scaling of 100 becomes -26.
            // While slot 3 is unbound the previous range is kept.
            const int scaling = range->getScaling();
            m_grMeter->range = scaling > 0 ? intValue(3) / scaling : intValue(3);
        }
        // The indicator runs only while the gate is on; otherwise it shows the "off" picture.
        if (on) {
            (void)m_grMeter->startMeter();
        } else {
            (void)m_grMeter->stopMeter();
        }
    }
    if (m_thresholdLabel != nullptr) {
        m_thresholdLabel->setEnabled(on);
    }
    return 0;
}

void Widget_ModuleThumbGate::showEvent(QShowEvent* event)
{
    Widget_AbstractModuleThumb::showEvent(event);
    (void)updateContents();
}

HResult Widget_ModuleThumbGate::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    (void)updateContents();
    reshowKeepingFocus(*this);
    return 0;
}

bool Widget_ModuleThumbGate::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    // The threshold is bound to slot 0 of the label, not to a slot of the thumbnail, so the step
    // goes to the label. A turn counts as consumed even when there is no label.
    if (m_thresholdLabel != nullptr) {
        (void)stepSlot(*m_thresholdLabel, m_mapper, 0, event);
    }
    return true;
}

// Requires an exact match, not mere overlap: only a repaint of precisely the region requested by
// updateMeters qualifies. If Qt merges it with another dirty area, the regions differ and the
// answer is false.
bool Widget_ModuleThumbGate::paintCustom(const QRegion& dirty) { return dirty == m_meterRegion; }

HResult Widget_ModuleThumbGate::updateMeters()
{
    update(m_meterRegion);
    return 0;
}

HResult Widget_ModuleThumbGate::paintMeters(QPainter& painter)
{
    if (m_grMeter == nullptr || !m_grMeter->isEnabled()) {
        return 0;
    }
    // Uses the saved rectangle because the painter works in the thumbnail's coordinates, not in
    // those of the child meter.
    m_grMeter->paintMeter(painter, m_meterRect);
    return 0;
}

// ---------------------------------------------------------------------------
// GEQ thumbnail

Widget_ModuleThumbGEQ::Widget_ModuleThumbGEQ(QWidget* parent, int index) : Widget_AbstractModuleThumb(parent, index)
{
    setObjectName(QStringLiteral("GEQ"));
    resize(97, 62);
    setViewName(QStringLiteral("View_SelChGEQ"));
}

Widget_ModuleThumbGEQ::~Widget_ModuleThumbGEQ() = default;

// Does not pass the event on, so the base class's show handling does not run for this thumbnail.
void Widget_ModuleThumbGEQ::showEvent(QShowEvent*) {}

HResult Widget_ModuleThumbGEQ::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    const QString c = thumbChannelAddress(channel);
    if (c.isEmpty()) {
        return 0;
    }
    // One pattern serves both address forms. The switch leaves the last two places empty and gives
    // /GEQ:0/On:0; band 7 gives /GEQ:0/Band:7/Gain:0 in slot 10. The bands fill slots 3 to 33.
    const QString t = c + QStringLiteral("/GEQ:0%1%2%3");
    (void)setParameterName(t.arg(QStringLiteral("/On:0"), QString(), QString()), 2, true);
    for (int i = 0; i < 31; ++i) {
        (void)setParameterName(t.arg(QStringLiteral("/Band:"), QString::number(i), QStringLiteral("/Gain:0")),
                               3 + static_cast<std::uint32_t>(i), true);
    }
    return 0;
}

HResult Widget_ModuleThumbGEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    reshowKeepingFocus(*this);
    return 0;
}

// Zero gain sits at y 30, and each side is scaled by its own limit over 19 pixels, so the limits
// reach 49 and 11 even when the range is lopsided. With a minimum of -1200, a gain of -600 gives
// 9.5, cut to 9, hence y 39. The 64-bit product keeps large raw gains from overflowing.
int Widget_ModuleThumbGEQ::dotY(std::int32_t g, std::int32_t minimum, std::int32_t maximum)
{
    int y = 30;
    if (g < 0 && minimum != 0) {
        y = 30 + static_cast<int>((static_cast<std::int64_t>(g) * 19) / minimum);
    } else if (g > 0 && maximum != 0) {
        y = 30 - static_cast<int>((static_cast<std::int64_t>(g) * 19) / maximum);
    }
    // A damaged range (equal or same-signed limits) stays inside the scale.
    return std::max(11, std::min(49, y));
}

HResult Widget_ModuleThumbGEQ::paintContents(QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/ModuleThumb/GEQ/GEQ_bg"));
    const QString dot = boolValue(2) ? QStringLiteral(":/ModuleThumb/GEQ/GEQ_ind_on")
                                     : QStringLiteral(":/ModuleThumb/GEQ/GEQ_ind_off");
    // Band 0 supplies the limits for all bands. If it is unbound or its limits are unusable, the
    // method returns an error with the background already drawn, leaving an empty scale.
    ModelFramework::IModelData* band0 = modelData(3);
    if (band0 == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t minimum = band0->getMinimum().toInt();
    const std::int32_t maximum = band0->getMaximum().toInt();
    if (minimum == 0 || maximum == 0 || minimum == maximum) {
        return 0x80000000u;
    }
    for (std::uint32_t i = 0; i < 31; ++i) {
        // An unbound band leaves a gap and does not shift the others, since x depends on the band
        // number: band 0 is at 17 and band 30 at 77.
        if (modelData(3 + i) == nullptr) {
            continue;
        }
        (void)UIWidgets::drawPixmap(painter, QPoint(17 + 2 * static_cast<int>(i), dotY(intValue(3 + i), minimum, maximum)),
                                    dot);
    }
    return 0;
}

}  // namespace ZORVAN
