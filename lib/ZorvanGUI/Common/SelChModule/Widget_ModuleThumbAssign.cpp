/*
 * Paints two thumbnails for the selected channel: one for its bus, group and safe assignments, one
 * for its automixer state. Both take a channel through setChInfo, have expandAddress turn address
 * templates into that channel's parameters, and read the values back by slot number while
 * painting. The slot numbers used at binding must therefore match those in the painting code. Both
 * turn on background caching, so a change that alters the picture has to call
 * invalidateBackground. The automixer's gain meter and LED are painted separately, over
 * m_meterRegion, so a meter tick can repaint that region alone.
 */
#include "Widget_ModuleThumbAssign.h"

#include "ZorvanModuleThumbs.h"

#include "gui_Painting.h"

#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace ZORVAN {

// ---------------------------------------------------------------------------
// Assign thumbnail

Widget_ModuleThumbAssign::Widget_ModuleThumbAssign(QWidget* parent, bool tall)
    : Widget_AbstractModuleThumb(parent, 0), m_tall(tall)
{
    setObjectName(QStringLiteral("Assign"));
    resize(97, tall ? 73 : 53);
    // Slots 1 to 8 hold DCA groups 0 to 7, so that digit n in paintContents can simply read slot
    // n: digit 1 stands for DCAGroup:0, digit 8 for DCAGroup:7.
    for (int n = 0; n < 8; ++n) {
        (void)setParameterName(QStringLiteral("#SEL_CH/DCAGroup:%1/Assign:0").arg(n), 1 + n, false);
    }
    // These follow from slot 11. litMuteDigits reads slots 11, 12 and 13 for digits 3, 4 and 5, so
    // moving the base number means changing it there as well.
    for (int n = 0; n < 4; ++n) {
        (void)setParameterName(QStringLiteral("#SEL_CH/MuteGroup:%1/Assign:0").arg(n), 11 + n, false);
    }
    (void)setParameterName(QStringLiteral("/Setup/MuteSafe:0/#TARGET_CH/On:0"), 15, false);
    (void)setParameterName(QStringLiteral("/Setup/RecallSafe:0/QZ:0/#TARGET_CH/SafeOn:0"), 16, false);
    (void)setParameterName(QStringLiteral("/Setup/RecallSafe:0/QZ:0/#TARGET_CH/Target:0"), 17, false);
    (void)setParameterName(QStringLiteral("#SEL_CH/ToStereo:0/Assign:0"), 18, false);
    (void)setParameterName(QStringLiteral("#SEL_CH/ToMono:0/On:0"), 19, false);
    (void)setBackgroundCached(true);
    setViewName(QStringLiteral("View_SelChAssign"));
}

Widget_ModuleThumbAssign::~Widget_ModuleThumbAssign() = default;

// Returns false once the placeholders are filled in, and true when the address can't be completed:
// awaitsChannel holds it back, the channel is invalid, or its kind has no target name below.
bool Widget_ModuleThumbAssign::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (!m_chInfo.isValid()) {
        return true;
    }
    address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    // The mute-safe and recall-safe parameters live under /Setup and name the channel by their own
    // scheme, so they need a second placeholder instead of the thumbChannelAddress text.
    if (address.contains(QLatin1String("#TARGET_CH"))) {
        const std::int32_t i = m_chInfo.getIndex();
        QString target;
        switch (m_chInfo.getKind()) {
        case ZorvanChInfo::kInput: target = QStringLiteral("InputChannel:%1").arg(i); break;
        case ZorvanChInfo::kInput2:
            // These inputs continue the same InputChannel list after the first group, hence the
            // offset. If getInputChannelCount() returned 64, index 3 would become InputChannel:67.
            target = QStringLiteral("InputChannel:%1").arg(i + ZorvanChInfo::getInputChannelCount());
            break;
        case ZorvanChInfo::kStIn: target = QStringLiteral("StInChannel:%1").arg(i); break;
        case ZorvanChInfo::kFxRtn: target = QStringLiteral("FxRtnChannel:%1").arg(i); break;
        default: return true;
        }
        address.replace(QStringLiteral("#TARGET_CH"), target);
    }
    return false;
}

// The base call comes first because expandAddress works from m_chInfo, which this class doesn't
// set itself. The parameters are then refreshed, and the cached picture is dropped so that it
// can't keep showing the previous channel.
HResult Widget_ModuleThumbAssign::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)refreshParameters(true);
    (void)invalidateBackground();
    return 0;
}

bool Widget_ModuleThumbAssign::showsSends(std::int32_t kind) { return kind >= 3 && kind <= 6; }

// The first two digits depend on the channel kind alone: kinds 3 to 5 light digit 1 and kind 6
// lights digit 2. The other three follow mute-group assignments, so a kind 6 channel assigned to
// MuteGroup:0 lights digits 2 and 3.
std::array<bool, 5> Widget_ModuleThumbAssign::litMuteDigits() const
{
    const std::int32_t kind = m_chInfo.getKind();
    return {kind >= 3 && kind <= 5, kind == 6, boolValue(11), boolValue(12), boolValue(13)};
}

QRect Widget_ModuleThumbAssign::busFaceRect(int which)
{
    return QRect(which == 0 ? QPoint(6, 5) : QPoint(49, 5), QSize(40, 16));
}

// Slot 16 decides first: while it is off, slot 17 has no effect. With slot 16 on, slot 17 picks
// between the plain "on" picture and the "all on" one.
QString Widget_ModuleThumbAssign::recallSafeImage() const
{
    if (!boolValue(16)) {
        return QStringLiteral(":/ModuleThumb/Assign/assign_recallsafe_off");
    }
    return boolValue(17) ? QStringLiteral(":/ModuleThumb/Assign/assign_recallsafe_on")
                         : QStringLiteral(":/ModuleThumb/Assign/assign_recallsafe_all_on");
}

HResult Widget_ModuleThumbAssign::paintContents(QPainter& painter)
{
    if (showsSends(m_chInfo.getKind())) {
        // The stereo and sub keys: their words, lit while the channel is
        // sent there.
        const QColor sent(0xf2, 0xb3, 0x3d);
        (void)paintThumbStateFace(painter, busFaceRect(0).topLeft(),
                                  boolValue(18) ? QStringLiteral(":/ModuleThumb/Assign/assign_st_on")
                                                : QStringLiteral(":/ModuleThumb/Assign/assign_st_off"),
                                  QStringLiteral("ST"), boolValue(18), sent, {3, 1, 0});
        (void)paintThumbStateFace(painter, busFaceRect(1).topLeft(),
                                  boolValue(19) ? QStringLiteral(":/ModuleThumb/Assign/assign_sub_on")
                                                : QStringLiteral(":/ModuleThumb/Assign/assign_sub_off"),
                                  QStringLiteral("SUB"), boolValue(19), sent, {3, 1, 0});
        const QColor unlit(QStringLiteral("#484848"));
        // Digits stand 9 pixels apart: digit 1 starts at x 12 and digit 8 at 12 + 9 * 7 = 75. The
        // mute row below uses the same spacing, so its digits line up with these.
        for (int n = 1; n <= 8; ++n) {
            const QRect r = thumbRect(12 + 9 * (n - 1), 22, 19 + 9 * (n - 1), 36);
            (void)UIWidgets::drawText(painter, r, QString::number(n), 2,
                                      boolValue(static_cast<std::uint32_t>(n)) ? QColor(Qt::white) : unlit, 0x84);
        }
        const std::array<bool, 5> lit = litMuteDigits();
        for (int n = 1; n <= 5; ++n) {
            const QRect r = thumbRect(12 + 9 * (n - 1), 35, 19 + 9 * (n - 1), 49);
            (void)UIWidgets::drawText(painter, r, QString::number(n), 2,
                                      lit[static_cast<std::size_t>(n - 1)] ? QColor(QStringLiteral("#c04e30")) : unlit,
                                      0x84);
        }
    }
    // Only the tall form, 73 pixels high instead of 53, has room for the two safe pictures at y
    // 51. They are drawn for every channel kind, outside the showsSends test.
    if (m_tall) {
        (void)UIWidgets::drawPixmap(painter, QPoint(6, 51), recallSafeImage());
        (void)UIWidgets::drawPixmap(painter, QPoint(49, 51),
                                    boolValue(15) ? QStringLiteral(":/ModuleThumb/Assign/assign_mutesafe_on")
                                                  : QStringLiteral(":/ModuleThumb/Assign/assign_mutesafe_off"));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Automixer thumbnail

const char* Widget_ModuleThumbAutoMixer::LevelMeter::imageFor(bool on, int level)
{
    if (!on) {
        return ":/ModuleThumb/AutoMixer/automixer_led_level_base";
    }
    if (level >= 0) {
        return ":/ModuleThumb/AutoMixer/automixer_led_level_red";
    }
    return level >= -90 ? ":/ModuleThumb/AutoMixer/automixer_led_level_green"
                        : ":/ModuleThumb/AutoMixer/automixer_led_level_base";
}

void Widget_ModuleThumbAutoMixer::LevelMeter::paintMeter(QPainter& painter, const QRect& rect)
{
    painter.save();
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    // The level is cut to its low byte and read as signed: 166 becomes -90, which still shows
    // green, while 165 becomes -91 and falls back to the base picture.
    const int level = static_cast<std::int8_t>(static_cast<std::uint8_t>(accessor().level()));
    (void)UIWidgets::drawBackground(painter, rect, 2, QLatin1String(imageFor(active, level)));
    painter.restore();
}

Widget_ModuleThumbAutoMixer::Widget_ModuleThumbAutoMixer(QWidget* parent, int style)
    : Widget_AbstractModuleThumb(parent, 0), m_yOffset(style == 2 ? 4 : 0)
{
    (void)setStyle(style);
    setObjectName(QStringLiteral("AutoMixer"));
    if (style != 2) {
        resize(97, 84);
    }
    m_background = style == 2 ? QStringLiteral(":/SelChView/Automixer/automixer_bg")
                              : QStringLiteral(":/ModuleThumb/AutoMixer/automixer_bg");
    // Style 2 shifts everything down by 4 pixels and leaves the widget size alone. Painting code
    // has to add m_yOffset to each y coordinate, as these rectangles already do.
    m_gainRect = QRect(49, 6 + m_yOffset, 12, 69);
    m_ledRect = QRect(16, 41 + m_yOffset, 14, 8);
    m_gainMeter = new Widget_Meter(this, 22, 27, 0);
    m_gainMeter->setOrientation(2);  // vertical
    (void)m_gainMeter->setBackgroundFace(2, ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_base");
    (void)m_gainMeter->setLevelFace(2, ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_value");
    (void)m_gainMeter->setStyle(7, m_gainRect.x(), m_gainRect.y(), m_gainRect.width(), m_gainRect.height());
    m_gainMeter->setShowPeak(false);
    (void)m_gainMeter->setOpaque(false);
    // Both meters stay hidden as child widgets, because paintMeters draws them through the
    // thumbnail's own painter.
    m_gainMeter->hide();
    // Taken back from the widget so that the region built below and the painting use the geometry
    // the meter really has after setStyle.
    m_gainRect = m_gainMeter->geometry();
    m_levelLed = new LevelMeter(this);
    m_levelLed->setOrientation(0);
    m_levelLed->setShowPeak(false);
    (void)m_levelLed->setOpaque(false);
    m_levelLed->setGeometry(m_ledRect);
    m_levelLed->hide();
    m_meterRegion = QRegion(m_gainRect) + QRegion(m_ledRect);
    (void)setBackgroundCached(true);
    setViewName(QStringLiteral("View_ServiceAutoMixer"));
}

Widget_ModuleThumbAutoMixer::~Widget_ModuleThumbAutoMixer() = default;

bool Widget_ModuleThumbAutoMixer::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    }
    return false;
}

HResult Widget_ModuleThumbAutoMixer::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)setParameterName(QStringLiteral("#SEL_CH/AutoMixer:0/On:0"), 2, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/AutoMixer:0/Group:0"), 3, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/AutoMixer:0/Weight:0"), 4, true);
    // A negative channel index falls back to element 0, so the meters are never given a negative
    // element.
    const std::int32_t element = channel.getIndex() < 0 ? 0 : channel.getIndex();
    (void)m_gainMeter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(22, 27, element));
    (void)m_levelLed->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(21, 27, element));
    return updateContents();
}

HResult Widget_ModuleThumbAutoMixer::updateContents()
{
    // setStyle runs in the constructor before the meters exist, so a call arriving that early must
    // end here.
    if (m_gainMeter == nullptr) {
        return 0x80000000u;
    }
    (void)m_gainMeter->setLevelFace(2, boolValue(2) ? ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_value"
                                                    : ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_value_dis");
    return invalidateBackground();
}

void Widget_ModuleThumbAutoMixer::showEvent(QShowEvent* event)
{
    Widget_AbstractModuleThumb::showEvent(event);
    (void)updateContents();
}

HResult Widget_ModuleThumbAutoMixer::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    (void)updateContents();
    // Showing the widget again runs showEvent. The flag keeps a change event that arrives during
    // the reshow from starting another one inside it.
    if (!m_inChange) {
        m_inChange = true;
        reshowKeepingFocus(*this);
        m_inChange = false;
    }
    return 0;
}

HResult Widget_ModuleThumbAutoMixer::updateMeters()
{
    update(m_meterRegion);
    return 0;
}

// True only when the dirty region is exactly the one updateMeters asks for; a larger or smaller
// region does not count as a meter tick.
bool Widget_ModuleThumbAutoMixer::paintCustom(const QRegion& dirty) { return dirty == m_meterRegion; }

HResult Widget_ModuleThumbAutoMixer::paintMeters(QPainter& painter)
{
    painter.save();
    m_gainMeter->paintMeter(painter, m_gainRect);
    painter.restore();
    m_levelLed->paintMeter(painter, m_ledRect);
    return 0;
}

// Missing data, a failed read and a non-numeric value all give -1, which groupLetter shows as "?"
// and paintContents draws on the gray background.
int Widget_ModuleThumbAutoMixer::groupIndex() const
{
    HVariant v;
    if (modelData(3) == nullptr || hlib_failed(value(v, 3))) {
        return -1;
    }
    bool ok = false;
    const std::int32_t g = v.toInt(&ok);
    return ok ? g : -1;
}

QString Widget_ModuleThumbAutoMixer::groupLetter(int group)
{
    return group == 0 ? QStringLiteral("a") : (group == 1 ? QStringLiteral("b") : QStringLiteral("?"));
}

// Maps -3000..1500 onto 54 pixels, from y 73 up to y 19. A weight of 0 gives 73 - 54 * 3000 / 4500
// = 37. Clamping comes before the arithmetic, which keeps the product within 243000 and the result
// on the scale.
int Widget_ModuleThumbAutoMixer::weightBarTop(std::int32_t w)
{
    w = std::max<std::int32_t>(w, -3000);
    w = std::min<std::int32_t>(w, 1500);  // weights beyond the scale fill it
    return 73 - 54 * (w + 3000) / 4500;
}

int Widget_ModuleThumbAutoMixer::weightBarTop() const
{
    return weightBarTop(modelData(4) != nullptr ? intValue(4) : -10000);
}

HResult Widget_ModuleThumbAutoMixer::paintContents(QPainter& painter)
{
    const int dy = m_yOffset;
    const int group = groupIndex();
    (void)UIWidgets::drawPixmap(painter, QPoint(1, dy),
                                m_background + (group == 1 ? QLatin1String("_green") : QLatin1String("_gray")));
    (void)UIWidgets::drawPixmap(painter, QPoint(11, 6 + dy),
                                boolValue(2) ? QStringLiteral(":/ModuleThumb/AutoMixer/automixer_logo")
                                             : QStringLiteral(":/ModuleThumb/AutoMixer/automixer_logo_gray"));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor badge(QStringLiteral("#585858"));
    painter.setPen(badge);
    painter.setBrush(badge);
    const QRect box = thumbRect(12, 60 + dy, 33, 72 + dy);
    painter.drawRoundedRect(box, 6, 6);
    (void)UIWidgets::drawText(painter, box, groupLetter(group), 1, QColor(QStringLiteral("#dfdfdf")), 0x84);
    painter.restore();
    (void)UIWidgets::drawPixmap(painter, QPoint(70, 19 + dy),
                                QStringLiteral(":/ModuleThumb/AutoMixer/automixer_weight_base"));
    const int top = weightBarTop();
    // At 73 the bar has no height. Skipping it also leaves out the lighter top line, which would
    // otherwise mark an empty bar.
    if (top < 73) {
        painter.fillRect(thumbRect(75, top + dy, 78, 73 + dy), QColor(QStringLiteral("#6e6e6e")));
        painter.setPen(QColor(QStringLiteral("#808080")));
        painter.drawLine(75, top + dy, 78, top + dy);
    }
    return 0;
}

}  // namespace ZORVAN
