/*
 * Draws a channel's input section as thumbnails and as a larger block with 48V and phase keys, and
 * lets encoder turns change its gain. The free functions at the top hold the shared rules: which
 * port a source leads to, and whether it has a head amp, may control it or is virtual. The widgets
 * feed these rules from numbered parameter slots and rebind their slots when the channel or the
 * patch selection changes. A channel must therefore be stored before the parameters are refreshed,
 * and the refresh must come before the addresses that depend on the selected source are built.
 */
#include "Widget_ModuleThumbInput.h"

#include "ZorvanModuleThumbs.h"
#include "ZorvanPortMapping.h"

#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace ZORVAN {

namespace {

// Address templates: #SEL_CH and #INPUTPORT are macros that the widgets' expandAddress methods
// replace once a channel is known. The slot number given to the same template differs from class
// to class, so check the constructor before reading a slot by number.
const char* const kInputSelect = "#SEL_CH/Patch:0/Select:0";
const char* const kInputRelation = "#SEL_CH/Signal:0/Relation:0";
const char* const kInputHAControl = "/Setup/HAControl:0/On:0";
const char* const kInputVirtual = "/Status/Slot:0/#INPUTPORT/Virtual:0";
const char* const kInputHAEnable = "/Status/Slot:0/#INPUTPORT/HeadAmp:0/Enable:0";

// Replaces #SEL_CH in place. An invalid channel leaves the address as it is, and the result is
// false either way; callers hand that on as the result of their own expandAddress.
bool inpExpandSelCh(const ZorvanChInfo& channel, QString& address)
{
    if (channel.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(channel));
    }
    return false;
}

// Offset of kInput2 channels in the numbering that they share with kInput: with a count of 32,
// kInput2 index 3 becomes element 35.
std::int32_t inpFirstBlock() { return ZorvanChInfo::getInputChannelCount(); }

// The thumbnail's dial: a track kInpDialPen wide and the lit arc of its
// value along the middle of it, kInpDialLitPen wide, so that a short lit
// arc reads as the groove filling up rather than as a lump.
const QColor kInpDialTrack(0x3c, 0x40, 0x47);
constexpr int kInpDialPen = 8;
constexpr int kInpDialLitPen = 4;

}  // namespace

// Paints one key through the shared state face and returns the rectangle which that gives. Any key
// other than kPhantom gets the phase form, a Ø (0x00d8) in orange where phantom has "+48V" in red.
QRect paintInputKeyFace(QPainter& painter, const QPoint& topLeft, InputKey key, const QString& picture, bool on)
{
    if (key == InputKey::kPhantom) {
        return paintThumbStateFace(painter, topLeft, picture, QStringLiteral("+48V"), on, QColor(0xff, 0x55, 0x46),
                                   {3, 1, 0});
    }
    return paintThumbStateFace(painter, topLeft, picture, QString(QChar(0x00d8)), on, QColor(0xff, 0x9a, 0x1f),
                               {5, 3, 1});
}

// Folds the raw Select value into the three sources used here: 0 built-in, 1 USB, 2 slot. Whatever
// is neither 0 nor 1 counts as slot, so 7 and -1 both give 2.
int inputSourceOf(std::int32_t raw) { return raw == 0 || raw == 1 ? raw : 2; }

// True for the left and right sides (index 0 and 1) of the first stereo input. The head-amp and
// virtual-port rules below make an exception for this pair when the source is the slot.
bool isFirstStereoInput(const ZorvanChInfo& channel)
{
    return channel.getKind() == ZorvanChInfo::kStIn && (channel.getIndex() == 0 || channel.getIndex() == 1);
}

// Builds the prefix to which callers add "/HeadAmp:0/...". It is empty for an invalid channel, for
// source 1 and for a channel without a port on the chosen source, so callers test isEmpty() before
// they bind. Slot port 3 gives "/Processing/Slot:0/InputPort:3".
QString inputPortAddress(int source, const ZorvanChInfo& channel)
{
    if (!channel.isValid()) {
        return QString();
    }
    if (source == 0) {
        const std::int32_t n = builtInInputPortOfChannel(channel.getKind(), channel.getIndex());
        return n < 0 ? QString() : QStringLiteral("/Processing/BuiltIn:0/InputPort:%1").arg(n);
    }
    if (source == 2) {
        const std::int32_t n = slotInputPortOfChannel(channel.getKind(), channel.getIndex());
        return n < 0 ? QString() : QStringLiteral("/Processing/Slot:0/InputPort:%1").arg(n);
    }
    return QString();
}

// Replaces #INPUTPORT by the channel's slot port, whatever source is selected. True means that no
// macro is left, also when there was none to begin with; false means that the channel is invalid
// or has no slot port, and the address is then unchanged.
bool expandInputPortMacro(QString& address, const ZorvanChInfo& channel)
{
    if (!address.contains(QLatin1String("#INPUTPORT"))) {
        return true;
    }
    const std::int32_t n =
        channel.isValid() ? slotInputPortOfChannel(channel.getKind(), channel.getIndex()) : -1;
    if (n < 0) {
        return false;
    }
    address.replace(QStringLiteral("#INPUTPORT"), QStringLiteral("InputPort:%1").arg(n));
    return true;
}

// USB has no head amp, and the built-in source has one except on stereo inputs. For the slot, the
// first stereo pair has one, and other channels follow the Enable parameter. While that parameter
// is unbound, unboundOn decides: the thumbnails pass true, Widget_InputBase passes false.
bool inputHasHeadAmp(int source, const ZorvanChInfo& channel, InputRuleValue enable, bool unboundOn)
{
    switch (source) {
    case 1: return false;
    case 0: return channel.getKind() != ZorvanChInfo::kStIn;
    default:
        if (isFirstStereoInput(channel)) {
            return true;
        }
        return enable.bound ? enable.value != 0 : unboundOn;
    }
}

// Only a slot source can be locked by the HAControl parameter, and the first stereo pair is
// exempt. True does not mean that a head amp exists, for USB also gives true, so callers ask the
// head-amp rule as well.
bool inputCanControlHeadAmp(int source, const ZorvanChInfo& channel, InputRuleValue control, bool unboundOn)
{
    if (source != 2 || isFirstStereoInput(channel)) {
        return true;
    }
    return control.bound ? control.value != 0 : unboundOn;
}

// Unlike the two rules above, this one has no fallback to choose: an unbound flag counts as not
// virtual.
bool inputIsVirtualPort(int source, const ZorvanChInfo& channel, InputRuleValue virtualFlag)
{
    return source == 2 && !isFirstStereoInput(channel) && virtualFlag.bound && virtualFlag.value != 0;
}

// Points the meter at the channel's level. kInput and kInput2 share type 0, with kInput2 placed
// after the first block, while stereo inputs count from 0 under type 1. An invalid channel or
// another kind returns the failure code and leaves the meter's accessor alone.
HResult setInputLevelAccessor(Widget_Meter& meter, const ZorvanChInfo& channel)
{
    if (!channel.isValid()) {
        return 0x80000000u;
    }
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
        return meter.setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(0, 2, channel.getIndex()));
    case ZorvanChInfo::kInput2:
        return meter.setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(0, 2, channel.getIndex() + inpFirstBlock()));
    case ZorvanChInfo::kStIn:
        return meter.setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(1, 4, channel.getIndex()));
    default: return 0x80000000u;
    }
}

// ---------------------------------------------------------------------------
// Input thumbnail

Widget_ModuleThumbInput::Widget_ModuleThumbInput(QWidget* parent, int noMeter)
    : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Input"));
    resize(97, 108);
    // With noMeter equal to 1 no meter is built. The code below allows for this: updateContents
    // and paintMeters test the pointer, paintCustom and updateMeters test the region.
    if (noMeter != 1) {
        m_meter = new Widget_Meter(this, 0, 0, 0);
        m_meter->setObjectName(QStringLiteral("HA"));
        m_meter->setOrientation(2);  // vertical: its lit lengths run up the bar
        (void)m_meter->setInterval(30);
        (void)m_meter->setLevelFace(2, ":/ModuleThumb/Input/input_meter_fg");
        (void)m_meter->setBackgroundFace(2, ":/ModuleThumb/Input/input_meter_bg");
        (void)m_meter->setStyle(3, 75, 21, 5, 44);
        // The thumbnail paints the meter into its own picture.
        m_meter->hide();
        // Read after setStyle, which is given the meter's place and size. The hidden meter is
        // painted at this stored rectangle, so moving the meter later would not move its picture.
        m_meterRect = m_meter->geometry();
        m_meterRegion = QRegion(m_meterRect);
    }
    (void)setParameterName(QLatin1String(kInputSelect), 1, true);
    (void)setParameterName(QLatin1String(kInputRelation), 2, true);
    (void)setParameterName(QLatin1String(kInputHAControl), 3, true);
    (void)setParameterName(QLatin1String(kInputVirtual), 4, true);
    (void)setParameterName(QLatin1String(kInputHAEnable), 5, true);
    (void)setBackgroundCached(true);
    setViewName(QStringLiteral("View_SelChInput"));
}

Widget_ModuleThumbInput::~Widget_ModuleThumbInput() = default;

// The port macro goes first: with slot port 5, "/Status/Slot:0/#INPUTPORT/Virtual:0" becomes
// "/Status/Slot:0/InputPort:5/Virtual:0". True is returned where a macro had to stay, false once
// the expansion has run through.
bool Widget_ModuleThumbInput::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (!expandInputPortMacro(address, m_chInfo)) {
        return true;  // no slot port: the address stays unbound
    }
    return inpExpandSelCh(m_chInfo, address);
}

// Keeps "unbound" apart from "bound with value 0". The head-amp rules treat these differently,
// since only an unbound slot falls back to unboundOn.
InputRuleValue Widget_ModuleThumbInput::ruleValue(std::uint32_t slot) const
{
    return {modelData(slot) != nullptr, intValue(slot)};
}

// Slot 1 holds the Select parameter. The rules that follow depend on it, together with slot 3
// (HAControl), slot 4 (Virtual) and slot 5 (Enable).
int Widget_ModuleThumbInput::inputSource() const { return inputSourceOf(intValue(1)); }
bool Widget_ModuleThumbInput::hasHeadAmp() const
{
    return inputHasHeadAmp(inputSource(), m_chInfo, ruleValue(5), true);
}
bool Widget_ModuleThumbInput::canControlHeadAmp() const
{
    return inputCanControlHeadAmp(inputSource(), m_chInfo, ruleValue(3), true);
}
bool Widget_ModuleThumbInput::isVirtualPort() const
{
    return inputIsVirtualPort(inputSource(), m_chInfo, ruleValue(4));
}

// A thumbnail whose head amp is locked reports no focus even while Qt has given it the focus. One
// without a head amp shows the digital gain, which can still be turned, and so answers as Qt does.
bool Widget_ModuleThumbInput::hasFocus() const
{
    if (hasHeadAmp() && !canControlHeadAmp()) {
        return false;
    }
    return QWidget::hasFocus();
}

// The base takes the channel first because address expansion reads m_chInfo. Only after the
// refresh does slot 1 speak for the new channel, and updateContents needs it to choose the port.
HResult Widget_ModuleThumbInput::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)refreshParameters(true);
    return updateContents();
}

void Widget_ModuleThumbInput::showEvent(QShowEvent* event)
{
    Widget_AbstractModuleThumb::showEvent(event);
    (void)refreshParameters(true);
    (void)updateContents();
}

HResult Widget_ModuleThumbInput::updateContents()
{
    // Slots 6 to 9 are bound here because their addresses depend on channel and source: 6 head-amp
    // gain, 7 48V, 8 phase, 9 digital gain. With USB the port is empty and slots 6 and 7 keep
    // their former names; that does not show, since they are read only when hasHeadAmp() is true.
    const QString port = inputPortAddress(inputSource(), m_chInfo);
    if (!port.isEmpty()) {
        (void)setParameterName(port + QLatin1String("/HeadAmp:0/Gain:0"), 6, true);
        (void)setParameterName(port + QLatin1String("/HeadAmp:0/48V:0"), 7, true);
    }
    const QString ch = thumbChannelAddress(m_chInfo);
    if (!ch.isEmpty()) {
        (void)setParameterName(ch + QLatin1String("/Input:0/Phase:0"), 8, true);
        (void)setParameterName(ch + QLatin1String("/Input:0/Gain:0"), 9, true);
    }
    // Style 1 leaves the meter's accessor alone. Otherwise the result is that of the accessor
    // call, so an invalid channel makes this method return the failure code.
    if (m_meter != nullptr && thumbStyle() != 1) {
        return setInputLevelAccessor(*m_meter, m_chInfo);
    }
    return 0;
}

HResult Widget_ModuleThumbInput::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    // A new source moves the head amp to another port. The addresses of slots 6 and 7 must then be
    // rebuilt, or the dial and the 48V key would go on showing the port of the old source.
    if (slot == 1) {
        (void)refreshParameters(true);
        (void)updateContents();
    }
    reshowKeepingFocus(*this);
    return 0;
}

// Turns the gain that the dial shows: slot 9 without a head amp, slot 6 with one. False means that
// the turn was not used, either because the event is no encoder turn or because the head amp is
// locked.
bool Widget_ModuleThumbInput::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    if (!hasHeadAmp()) {
        (void)stepSlot(*this, m_mapper, 9, event);
        return true;
    }
    if (!canControlHeadAmp()) {
        return false;
    }
    (void)stepSlot(*this, m_mapper, 6, event);
    return true;
}

// True only when the dirty region is exactly the meter's rectangle, which is what updateMeters
// asks for. If Qt has merged that request with another area the regions differ and the answer is
// false.
bool Widget_ModuleThumbInput::paintCustom(const QRegion& dirty)
{
    return !m_meterRegion.isEmpty() && dirty == m_meterRegion;
}

HResult Widget_ModuleThumbInput::updateMeters()
{
    if (!m_meterRegion.isEmpty()) {
        update(m_meterRegion);
    }
    return 0;
}

// The meter is a hidden child and gets no paint events of its own, so it is drawn with the
// thumbnail's painter. Save and restore keep its pen, clip and opacity from leaking into later
// painting.
HResult Widget_ModuleThumbInput::paintMeters(QPainter& painter)
{
    if (m_meter == nullptr) {
        return 0;
    }
    painter.save();
    m_meter->paintMeter(painter, m_meterRect);
    painter.restore();
    return 0;
}

// The ring lies inside the dial's rectangle, 5 in from the left and 6 down from the top: a dial at
// (15, 12) has its ring at (20, 18), and in style 1 the corner (20, 6) gives (25, 12).
QRect Widget_ModuleThumbInput::dialRingRect() const
{
    const bool ch = thumbStyle() == 1;
    const QRect d = ch ? thumbRect(20, 6, 73, 63) : thumbRect(15, 12, 68, 69);
    return thumbRect(d.left() + 5, d.top() + 6, d.right() - 5, d.bottom() - 4);
}

// The size comes from the "off" picture in both states, so a key's area does not change when it is
// switched. paintContents takes its key positions from here, which keeps the area and the picture
// together.
QRect Widget_ModuleThumbInput::keyFaceRect(InputKey key) const
{
    const bool ch = thumbStyle() == 1;
    if (key == InputKey::kPhantom) {
        return QRect(ch ? QPoint(14, 65) : QPoint(16, 75),
                     UIWidgets::pixmapSize(QStringLiteral(":/ModuleThumb/Input/input_48V_off")));
    }
    return QRect(ch ? QPoint(57, 65) : QPoint(59, 75),
                 UIWidgets::pixmapSize(QStringLiteral(":/ModuleThumb/Input/input_phase_off")));
}

// Draws background, track, lit arc and value text for one slot. headAmpForm chooses where the lit
// arc starts: at the minimum for the head-amp gain, at 0 dB for the digital gain.
void Widget_ModuleThumbInput::paintDial(QPainter& painter, std::uint32_t slot, bool headAmpForm)
{
    const bool ch = thumbStyle() == 1;
    const QRect d = ch ? thumbRect(20, 6, 73, 63) : thumbRect(15, 12, 68, 69);
    (void)UIWidgets::drawPixmap(painter, d.topLeft(), QStringLiteral(":/ModuleThumb/Input/input_arc_bg"));
    const QRect a = dialRingRect();
    ModelFramework::IModelData* data = modelData(slot);
    // The dial's angle runs from 30 (the minimum, lower left) clockwise
    // through 180 (top) to 330 (the maximum, lower right); in the painter's
    // degrees (counter-clockwise from three o'clock) that is 270 - angle.
    const int e = std::clamp(m_mapper.angle(data, expression(slot)), 30, 330);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The whole travel as a dim track, so that a short value arc reads as
    // the start of a dial rather than a mark of its own.
    painter.setPen(QPen(QBrush(kInpDialTrack), kInpDialPen, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise when positive. The minimum,
    // 30, lies at 270 - 30 = 240 degrees, and the travel of 330 - 30 = 300 degrees runs clockwise,
    // hence the minus sign.
    painter.drawArc(a, 240 * 16, -300 * 16);
    painter.setPen(QPen(QBrush(Qt::white), kInpDialLitPen, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    if (headAmpForm) {
        // Lit from the minimum up to the value.
        if (e > 30) {
            // Drawn backwards from the value to the minimum: e = 180 starts at 90 degrees (top)
            // and sweeps 150 degrees counter-clockwise, ending at 240, the lower left.
            painter.drawArc(a, (270 - e) * 16, (e - 30) * 16);
        }
    } else if (e == 270) {
        // The digital gain lights from 0 dB (angle 270): at 0 dB a fine
        // tick across the track marks the value.
        const QPointF c = QRectF(a).center();
        // The ring meets three o'clock at the centre plus rx. The tick reaches half the track's
        // width, 4, to either side of that point and so just spans the groove.
        const qreal rx = a.width() / 2.0;
        painter.setPen(QPen(QBrush(Qt::white), 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawLine(QPointF(c.x() + rx - kInpDialPen / 2.0, c.y()), QPointF(c.x() + rx + kInpDialPen / 2.0, c.y()));
    } else {
        // The sign picks the direction from three o'clock: e = 330 sweeps -60 degrees, clockwise
        // into boost, and e = 180 sweeps +90, counter-clockwise up to the top. At e = 270 the
        // sweep would be 0, which is why that case has its own tick.
        painter.drawArc(a, 0, (270 - e) * 16);
    }
    painter.restore();
    const QRect t = ch ? thumbRect(32, 28, 61, 41) : thumbRect(27, 34, 56, 47);
    (void)UIWidgets::drawText(painter, t, slotText(*this, m_mapper, slot), 4, Qt::white, 132);
}

HResult Widget_ModuleThumbInput::paintContents(QPainter& painter)
{
    painter.save();
    // The phase key is painted before any opacity is set, so it stays at full strength even when
    // the gain is dimmed.
    if (modelData(8) != nullptr) {
        (void)paintInputKeyFace(painter, keyFaceRect(InputKey::kPhase).topLeft(), InputKey::kPhase,
                                boolValue(8) ? QStringLiteral(":/ModuleThumb/Input/input_phase_on_orange")
                                             : QStringLiteral(":/ModuleThumb/Input/input_phase_off"),
                                boolValue(8));
    }
    if (hasHeadAmp()) {
        // This opacity covers the head-amp dial and the 48V key together. The digital-gain branch
        // does not set it.
        painter.setOpacity(gainOpacity());
        paintDial(painter, 6, true);
        if (modelData(7) != nullptr) {
            (void)paintInputKeyFace(painter, keyFaceRect(InputKey::kPhantom).topLeft(), InputKey::kPhantom,
                                    boolValue(7) ? QStringLiteral(":/ModuleThumb/Input/input_48V_on")
                                                 : QStringLiteral(":/ModuleThumb/Input/input_48V_off"),
                                    boolValue(7));
        }
    } else {
        paintDial(painter, 9, false);
    }
    if (isVirtualPort()) {
        // Undoes the head-amp opacity so that the warning picture is drawn at full strength.
        painter.setOpacity(1.0);
        (void)UIWidgets::drawPixmap(painter, thumbStyle() == 1 ? QPoint(6, 0) : QPoint(5, 7),
                                    QStringLiteral(":/ModuleThumb/Input/input_ind_warning"));
    }
    painter.restore();
    return 0;
}

// ---------------------------------------------------------------------------
// Input-patch thumbnail

Widget_ModuleThumbInputPatch::Widget_ModuleThumbInputPatch(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Input"));
    resize(97, 80);
    (void)setParameterName(QLatin1String(kInputSelect), 1, true);
}

Widget_ModuleThumbInputPatch::~Widget_ModuleThumbInputPatch() = default;

// Select is the one parameter here and its template has no #INPUTPORT, so only the channel macro
// needs expanding.
bool Widget_ModuleThumbInputPatch::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    return inpExpandSelCh(m_chInfo, address);
}

HResult Widget_ModuleThumbInputPatch::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)refreshParameters(true);
    // Icon and label depend on the channel's kind and index as well as on the parameter, so a
    // repaint is asked for even if the Select value stays the same.
    update();
    return 0;
}

HResult Widget_ModuleThumbInputPatch::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    return Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
}

// The same value means different pictures by kind: 0 is the input icon on kInput and kInput2 but
// the RTA icon on stereo inputs, and 1 is the USBiPad icon only on the first stereo pair. Other
// kinds give an empty path, and paintContents then draws no icon.
QString Widget_ModuleThumbInputPatch::iconPath(std::int32_t v) const
{
    const std::int32_t kind = m_chInfo.getKind();
    if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2) {
        if (v == 0) {
            return QStringLiteral(":/ChView/ChView_icon_input");
        }
        return v == 1 ? QStringLiteral(":/ChView/ChView_icon_host") : QStringLiteral(":/ChView/ChView_icon_slot");
    }
    if (kind == ZorvanChInfo::kStIn) {
        if (v == 0) {
            return QStringLiteral(":/ChView/ChView_icon_RTA");
        }
        if (v == 1) {
            return m_chInfo.getIndex() > 1 ? QStringLiteral(":/ChView/ChView_icon_host")
                                           : QStringLiteral(":/ChView/ChView_icon_USBiPad");
        }
        return QStringLiteral(":/ChView/ChView_icon_slot");
    }
    return QString();
}

QString Widget_ModuleThumbInputPatch::labelText(std::int32_t v) const
{
    const std::int32_t kind = m_chInfo.getKind();
    const std::int32_t index = m_chInfo.getIndex();
    // Ports count from 0 but are shown from 1, so port 0 reads "1". A negative port, meaning that
    // the channel has none on this source, gives an empty label.
    auto number = [](std::int32_t port) { return port < 0 ? QString() : QString::number(port + 1); };
    if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2) {
        if (v == 0) {
            return number(builtInInputPortOfChannel(kind, index));
        }
        return number(v == 1 ? usbInputPortOfChannel(kind, index) : slotInputPortOfChannel(kind, index));
    }
    if (kind == ZorvanChInfo::kStIn) {
        // Stereo inputs are stored as single sides: an even index is left, an odd one right.
        const QString side = (index % 2) == 0 ? QStringLiteral("L") : QStringLiteral("R");
        if (v == 0) {
            if (ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack) {
                return QStringLiteral("ST IN ") + side;
            }
            // Two indices make one numbered pair: index 2 gives 2 / 2 + 1 = "2L" and index 3 gives
            // "2R".
            return QString::number(index / 2 + 1) + side;
        }
        if (v == 1) {
            // The first pair is named as playback; later pairs show their USB port number.
            return index > 1 ? number(usbInputPortOfChannel(kind, index)) : QStringLiteral("Playback ") + side;
        }
        return number(slotInputPortOfChannel(kind, index));
    }
    return QString();
}

HResult Widget_ModuleThumbInputPatch::paintContents(QPainter& painter)
{
    // An unbound slot is shown as source 0. The raw value needs no folding here, since iconPath
    // and labelText treat whatever is neither 0 nor 1 as slot.
    const std::int32_t v = modelData(1) != nullptr ? intValue(1) : 0;
    painter.save();
    const QRect vp = painter.viewport();
    const QString icon = iconPath(v);
    if (!icon.isEmpty()) {
        QPixmap scratch;
        const QPixmap& pm = UIWidgets::GUIResourceCache::instance().pixmap(scratch, icon);
        if (!pm.isNull()) {
            const QRect pr = pm.rect();
            // Centres the icon by midpoints: in a viewport from 0 to 96, a picture from 0 to 39
            // starts at 48 - 19 = 29.
            const int x = (vp.left() + vp.right()) / 2 - (pr.left() + pr.right()) / 2;
            painter.drawPixmap(x, vp.top(), pm);
        }
    }
    (void)UIWidgets::drawText(painter, thumbRect(0, vp.top() + 59, vp.right() - vp.left(), vp.top() + 78),
                              labelText(v), 10, Qt::white, 132);
    painter.restore();
    return 0;
}

// ---------------------------------------------------------------------------
// Gain finder

namespace {

// One lit mark of the gain finder: its picture path without the variant's prefix, and its x
// position for variant 0 (x0) and variant 1 (x1).
struct GainSegment {
    const char* image;
    int x0;
    int x1;
};
// The order is tied to segmentForLevel, whose results 0 to 4 index this table directly. Change the
// two together.
const GainSegment kGainSegments[5] = {
    {"/Input/ipt_meter_orange_short", 5, 5},
    {"/Input/ipt_meter_orange_long", 29, 12},
    {"/Input/ipt_meter_green", 53, 20},
    {"/Input/ipt_meter_orange_long", 91, 32},
    {"/Input/ipt_meter_red_short", 115, 40},
};

}  // namespace

// Variant 0 is the large form and variant 1 the small one, each with its own picture prefix.
// Another variant stops before any setup, and paintEvent then draws nothing. Slot 0 is Virtual and
// slot 1 is Select here.
Widget_GainFinder::Widget_GainFinder(QWidget* parent, int variant) : Widget_Meter(parent, 0, 27, 0), m_variant(variant)
{
    if (variant != 0 && variant != 1) {
        return;
    }
    setObjectName(QStringLiteral("Widget_GainFinder"));
    (void)setOpaque(false);
    resize(variant == 0 ? QSize(144, 138) : QSize(49, 41));
    (void)setInterval(100);
    m_prefix = variant == 0 ? QStringLiteral(":") : QStringLiteral(":/SelChView");
    m_backgroundPath = m_prefix + QStringLiteral("/Input/ipt_meter_bg");
    m_virtualPath = m_prefix + QStringLiteral("/Input/ipt_ind_virtual_b");
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    (void)cache.addPixmap(m_backgroundPath, true);
    (void)cache.addPixmap(m_virtualPath, true);
    for (const GainSegment& s : kGainSegments) {
        (void)cache.addPixmap(m_prefix + QLatin1String(s.image), true);
    }
    // One scratch pixmap serves both lookups, so each size is copied out before the next lookup. A
    // picture that cannot be loaded leaves its size member as it was.
    QPixmap scratch;
    const QPixmap& bg = cache.pixmap(scratch, m_backgroundPath);
    if (!bg.isNull()) {
        m_backgroundSize = bg.size();
    }
    const QPixmap& vi = cache.pixmap(scratch, m_virtualPath);
    if (!vi.isNull()) {
        m_virtualSize = vi.size();
    }
    (void)setParameterName(QLatin1String(kInputVirtual), 0, true);
    (void)setParameterName(QLatin1String(kInputSelect), 1, true);
}

Widget_GainFinder::~Widget_GainFinder() = default;

bool Widget_GainFinder::expandAddress(QObject*, QString& address)
{
    if (!expandInputPortMacro(address, m_chInfo)) {
        return true;
    }
    if (m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"), thumbChannelAddress(m_chInfo));
    }
    return true;
}

// Chooses where the level is taken: point 1 with a head amp, otherwise 5 for stereo inputs and 3
// for the rest. With a first block of 32, kInput2 index 3 without a head amp becomes type 0, point
// 3, element 35. updateVirtual comes last because it reads slots that the refresh has just
// expanded for this channel.
HResult Widget_GainFinder::setChInfo(const ZorvanChInfo& channel, bool headAmp)
{
    m_chInfo = channel;
    const std::int32_t kind = channel.getKind();
    const std::int32_t point = headAmp ? 1 : (kind == ZorvanChInfo::kStIn ? 5 : 3);
    // An invalid channel or one of another kind keeps the accessor set before.
    if (channel.isValid() && (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2 ||
                              kind == ZorvanChInfo::kStIn)) {
        const std::int32_t type = kind == ZorvanChInfo::kStIn ? 1 : 0;
        const std::int32_t element = channel.getIndex() + (kind == ZorvanChInfo::kInput2 ? inpFirstBlock() : 0);
        (void)setMeterAccessor(ZorvanMeterAccessor(type, point, element));
    }
    (void)refreshParameters(true);
    return updateVirtual();
}

// Works out the virtual mark from slots 0 and 1 and repaints only when it changes, so repeated
// notifications with the same outcome cost no painting.
HResult Widget_GainFinder::updateVirtual()
{
    const InputRuleValue v{modelData(0) != nullptr, intValue(0)};
    const bool show = inputIsVirtualPort(inputSourceOf(intValue(1)), m_chInfo, v);
    if (show != m_showVirtual) {
        m_showVirtual = show;
        update();
    }
    return 0;
}

HResult Widget_GainFinder::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData&)
{
    if (slot <= 1) {
        (void)updateVirtual();
    }
    return 0;
}

// Each limit belongs to the band above it: -60 gives 0, -30 gives 1, -21 gives 2, -15 gives 3 and
// -9 gives 4. A level of -20 thus lights the green mark, and below -60 the result is -1, for no
// mark.
int Widget_GainFinder::segmentForLevel(int level)
{
    if (level < -60) {
        return -1;
    }
    if (level < -30) {
        return 0;
    }
    if (level < -21) {
        return 1;
    }
    if (level < -15) {
        return 2;
    }
    return level < -9 ? 3 : 4;
}

// While the timer is stopped the answer is -126, which lies below -60 and so lights no mark. The
// cast is there because accessor() is called on a non-const object.
int Widget_GainFinder::shownLevel() const
{
    auto& self = const_cast<Widget_GainFinder&>(*this);
    return isTimerRunning() ? self.accessor().level() : -126;
}

void Widget_GainFinder::paintEvent(QPaintEvent*)
{
    if (m_variant != 0 && m_variant != 1) {
        return;
    }
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter,
                                QPoint((width() - m_backgroundSize.width()) / 2,
                                       (height() - m_backgroundSize.height()) / 2),
                                m_backgroundPath);
    // A virtual port shows its own picture over the background in place of a level, so painting
    // ends here.
    if (m_showVirtual) {
        (void)UIWidgets::drawPixmap(
            painter, QPoint((width() - m_virtualSize.width()) / 2, (height() - m_virtualSize.height()) / 2),
            m_virtualPath);
        return;
    }
    const int segment = segmentForLevel(shownLevel());
    if (segment >= 0) {
        const GainSegment& s = kGainSegments[segment];
        (void)UIWidgets::drawPixmap(painter, QPoint(m_variant == 0 ? s.x0 : s.x1, 0),
                                    m_prefix + QLatin1String(s.image));
    }
}

// ---------------------------------------------------------------------------
// Head-amp gain thumbnail

Widget_ModuleThumbHAGain::Widget_ModuleThumbHAGain(QWidget* parent, int variant)
    : Widget_AbstractModuleThumb(parent, 0), m_variant(variant)
{
    setObjectName(QStringLiteral("Widget_ModuleThumbHAGain %1").arg(variant));
    resize(80, 65);
    // Its ground is a rounded tile: the corners outside it show the panel.
    (void)setOpaque(false);
    (void)setStyle(2);
    setViewName(QStringLiteral("View_SelChInput"));
    (void)setViewArgs(QVariantMap{{QStringLiteral("_SelChLR"), variant}});
    // The finder is always the small form; this widget's variant only decides its side. The two
    // layouts mirror each other: variant 0 has the finder at x 2 and the meter at 66, variant 1
    // the meter at 9 and the finder at 29.
    m_gainFinder = new Widget_GainFinder(this, 1);
    m_gainFinder->move(variant == 0 ? 2 : 29, 2);
    m_levelMeter = new Widget_Meter(this, 0, 0, 0);
    // Above variant 1 the meter gets no faces or place and slots 1 to 4 get no names. The code
    // below therefore has to test the meter's region and not just the pointer.
    if (variant > 1) {
        return;
    }
    const QRect r = variant == 0 ? thumbRect(66, 12, 70, 55) : thumbRect(9, 12, 13, 55);
    m_levelMeter->setOrientation(2);  // vertical
    (void)m_levelMeter->setLevelFace(2, ":/SelChView/Input/input_meter_fg");
    (void)m_levelMeter->setBackgroundFace(2, ":/SelChView/Input/input_meter_bg");
    (void)m_levelMeter->setStyle(3, r.x(), r.y(), r.width(), r.height());
    m_levelMeter->setShowPeak(false);
    (void)m_levelMeter->setOpaque(false);
    m_levelMeter->hide();
    m_meterRect = m_levelMeter->geometry();
    m_meterRegion = QRegion(m_meterRect);
    (void)setParameterName(QLatin1String(kInputSelect), 1, true);
    (void)setParameterName(QLatin1String(kInputRelation), 2, true);
    (void)setParameterName(QLatin1String(kInputHAControl), 3, true);
    (void)setParameterName(QLatin1String(kInputHAEnable), 4, true);
}

Widget_ModuleThumbHAGain::~Widget_ModuleThumbHAGain() = default;

bool Widget_ModuleThumbHAGain::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (!expandInputPortMacro(address, m_chInfo)) {
        return true;
    }
    return inpExpandSelCh(m_chInfo, address);
}

InputRuleValue Widget_ModuleThumbHAGain::ruleValue(std::uint32_t slot) const
{
    return {modelData(slot) != nullptr, intValue(slot)};
}

// Enable is slot 4 in this class, whereas Widget_ModuleThumbInput has it in slot 5 and Virtual in
// slot 4.
bool Widget_ModuleThumbHAGain::hasHeadAmp() const
{
    return inputHasHeadAmp(inputSourceOf(intValue(1)), m_chInfo, ruleValue(4), true);
}

bool Widget_ModuleThumbHAGain::canControlHeadAmp() const
{
    return inputCanControlHeadAmp(inputSourceOf(intValue(1)), m_chInfo, ruleValue(3), true);
}

HResult Widget_ModuleThumbHAGain::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    (void)refreshParameters(true);
    return updateContents();
}

// Slot 0 carries whichever gain applies: the port's head-amp gain or the channel's digital gain.
// The finder is told the same choice, so that its level is taken at the matching point.
HResult Widget_ModuleThumbHAGain::updateContents()
{
    if (!m_chInfo.isValid()) {
        return 0x80000000u;
    }
    const bool headAmp = hasHeadAmp();
    QString gain;
    if (headAmp) {
        const QString port = inputPortAddress(inputSourceOf(intValue(1)), m_chInfo);
        if (!port.isEmpty()) {
            gain = port + QLatin1String("/HeadAmp:0/Gain:0");
        }
    } else {
        const QString ch = thumbChannelAddress(m_chInfo);
        if (!ch.isEmpty()) {
            gain = ch + QLatin1String("/Input:0/Gain:0");
        }
    }
    // This runs on each value change, slot 0's own included. Comparing first means that an
    // ordinary gain change does not bind the slot anew.
    if (parameterName(0) != gain) {
        (void)setParameterName(gain, 0, true);
    }
    if (m_gainFinder != nullptr) {
        (void)m_gainFinder->setChInfo(m_chInfo, headAmp);
    }
    if (m_levelMeter != nullptr) {
        (void)setInputLevelAccessor(*m_levelMeter, m_chInfo);
    }
    return 0;
}

// No slot is singled out: the source, control and enable values can each change which gain is
// shown or how it looks, and updateContents rebinds only where the name differs.
HResult Widget_ModuleThumbHAGain::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    (void)updateContents();
    return invalidateBackground();
}

// Slot 0 already holds the right gain, so one step serves both forms. A locked head amp refuses
// the turn, while the digital gain is not affected by the lock.
bool Widget_ModuleThumbHAGain::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event) || (hasHeadAmp() && !canControlHeadAmp())) {
        return false;
    }
    (void)stepSlot(*this, m_mapper, 0, event);
    return true;
}

bool Widget_ModuleThumbHAGain::paintCustom(const QRegion& dirty)
{
    return !m_meterRegion.isEmpty() && dirty == m_meterRegion;
}

HResult Widget_ModuleThumbHAGain::updateMeters()
{
    if (!m_meterRegion.isEmpty()) {
        update(m_meterRegion);
    }
    return 0;
}

HResult Widget_ModuleThumbHAGain::paintMeters(QPainter& painter)
{
    // The meter object exists for every variant, so the empty region is what shows that it was
    // never given a place.
    if (m_levelMeter == nullptr || m_meterRegion.isEmpty()) {
        return 0;
    }
    painter.save();
    // The meter's faces are pictures of the whole thumbnail's size: drawn
    // from the meter's corner they would reach over the gain's value, so
    // the meter paints inside its own column only.
    painter.setClipRect(m_meterRect, Qt::IntersectClip);
    m_levelMeter->paintMeter(painter, m_meterRect);
    painter.restore();
    return 0;
}

HResult Widget_ModuleThumbHAGain::paintContents(QPainter& painter)
{
    painter.save();
    painter.setOpacity(gainOpacity());
    HResult r = 0x80000000u;
    if (modelData(0) != nullptr && m_gainFinder != nullptr) {
        // The value sits under the finder: with its top at 2 and a height of 41 its bottom is 42,
        // so the text runs from 47 to 62 in a tile 65 high. The finder is a child widget and
        // paints itself. With slot 0 unbound nothing is written and the failure code is returned.
        const QRect g = m_gainFinder->geometry();
        (void)UIWidgets::drawText(painter, thumbRect(g.left(), g.bottom() + 5, g.right(), g.bottom() + 20),
                                  slotText(*this, m_mapper, 0), 10, Qt::white, 132);
        r = 0;
    }
    painter.restore();
    return r;
}

// ---------------------------------------------------------------------------
// Input base

Widget_InputBase::Widget_InputBase(QWidget* parent, int variant) : UIWidgets::PABase(parent), m_variant(variant)
{
    // Another variant leaves the block without its gain thumbnail. setChInfo, setSelected and
    // isSelected test m_haGain for that reason.
    if (variant != 0 && variant != 1) {
        return;
    }
    setObjectName(QStringLiteral("Widget_InputBase%1").arg(variant));
    resize(80, 92);
    (void)setOpaque(false);
    m_haGain = new Widget_ModuleThumbHAGain(this, variant);
    m_haGain->move(0, 0);
    m_haGain->setTag(static_cast<std::uint32_t>(variant));
    (void)connect(m_haGain, &Widget_AbstractModuleThumb::paintBackground, this,
                  &Widget_InputBase::paintHAGainBackground);
    // Key positions within this block, below the gain thumbnail, which is 65 high; they are shared
    // by paintEvent and keyFaceRect.
    m_phantomPos = variant == 0 ? QPoint(6, 69) : QPoint(8, 69);
    m_phasePos = variant == 0 ? QPoint(50, 69) : QPoint(52, 69);
    (void)setParameterName(QLatin1String(kInputSelect), 0, true);
    (void)setParameterName(QLatin1String(kInputRelation), 1, true);
    (void)setParameterName(QLatin1String(kInputHAControl), 2, true);
    (void)setParameterName(QLatin1String(kInputHAEnable), 3, true);
}

Widget_InputBase::~Widget_InputBase() = default;

bool Widget_InputBase::expandAddress(QObject*, QString& address)
{
    if (!expandInputPortMacro(address, m_chInfo)) {
        return true;
    }
    // Its own channel is the panel's: expanding it here keeps the block
    // usable outside the panel too.
    return inpExpandSelCh(m_chInfo, address);
}

// The thumbnail gets the channel first, then this block expands its own slots. rebind comes last
// because it picks the port by the Select value in slot 0.
HResult Widget_InputBase::setChInfo(const ZorvanChInfo& channel)
{
    m_chInfo = channel;
    if (m_haGain != nullptr) {
        (void)m_haGain->setChInfo(channel);
    }
    (void)refreshParameters(true);
    if (m_haGain != nullptr) {
        (void)m_haGain->updateContents();
        (void)m_haGain->invalidateBackground();
    }
    (void)rebind();
    return 0;
}

// Selection has no flag of its own: it is the thumbnail's blinking, which isSelected reads back.
// Focus goes with it, and deselecting clears it again.
HResult Widget_InputBase::setSelected(bool on)
{
    if (m_haGain == nullptr) {
        return 0x80000000u;
    }
    (void)m_haGain->setBlink(on);
    if (on) {
        (void)m_haGain->takeFocus();
    } else {
        m_haGain->clearFocus();
    }
    return 0;
}

bool Widget_InputBase::isSelected() const { return m_haGain != nullptr && m_haGain->isBlinking(); }

// Slots count from 0 here: 0 Select, 2 HAControl, 3 Enable. An unbound Enable means no head amp,
// so the 48V key stays hidden until the parameter is there, where the thumbnails would assume one.
bool Widget_InputBase::hasHeadAmp() const
{
    return inputHasHeadAmp(inputSourceOf(intValue(0)), m_chInfo, {modelData(3) != nullptr, intValue(3)}, false);
}

bool Widget_InputBase::canControlHeadAmp() const
{
    return inputCanControlHeadAmp(inputSourceOf(intValue(0)), m_chInfo, {modelData(2) != nullptr, intValue(2)},
                                  false);
}

// Binds 48V to slot 4 and phase to slot 5, then gives slot 3 a full Enable address in place of the
// macro template. An empty port or channel address leaves slot 4 or 5 as it was.
HResult Widget_InputBase::rebind()
{
    if (!m_chInfo.isValid()) {
        return 0x80000000u;
    }
    const QString port = inputPortAddress(inputSourceOf(intValue(0)), m_chInfo);
    if (!port.isEmpty()) {
        (void)setParameterName(port + QLatin1String("/HeadAmp:0/48V:0"), 4, true);
    }
    const QString ch = thumbChannelAddress(m_chInfo);
    if (!ch.isEmpty()) {
        (void)setParameterName(ch + QLatin1String("/Input:0/Phase:0"), 5, true);
    }
    // Number in the Enable address: kInput uses its index, kInput2 is moved past the first block,
    // and stereo inputs are moved by 60, so stereo index 2 gives InputPort:62.
    std::int32_t p = m_chInfo.getIndex();
    if (m_chInfo.getKind() == ZorvanChInfo::kInput2) {
        p += inpFirstBlock();
    } else if (m_chInfo.getKind() == ZorvanChInfo::kStIn) {
        p += 60;
    }
    const QString enable = QStringLiteral("/Status/Slot:0/InputPort:%1/HeadAmp:0/Enable:0").arg(p);
    // A change of slot 3 calls rebind itself, so the name is set only when it differs.
    if (parameterName(3) != enable) {
        (void)setParameterName(enable, 3, true);
    }
    return 0;
}

HResult Widget_InputBase::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData&)
{
    // Slots 0 to 3 can change addresses or the head-amp rules, so they rebind and repaint. Slots 4
    // and 5 only switch the look of a key, for which a repaint is enough.
    if (slot <= 3) {
        (void)rebind();
        update();
    } else if (slot <= 5) {
        update();
    }
    return 0;
}

// Connected to the thumbnail's paintBackground signal, so the block supplies the ground on which
// the gain is drawn.
void Widget_InputBase::paintHAGainBackground(Widget_AbstractModuleThumb&, QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/SelChView/Input/ipt_bg"));
}

void Widget_InputBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.save();
    if (m_chInfo.isValid()) {
        (void)paintInputKeyFace(painter, m_phasePos, InputKey::kPhase,
                                QStringLiteral(":/SelChView/Input/input_phase_") +
                                    (boolValue(5) ? QLatin1String("on_orange") : QLatin1String("off")),
                                boolValue(5));
        if (hasHeadAmp()) {
            if (!canControlHeadAmp()) {
                // Dims only the 48V key, since the phase key has been painted by now. A locked
                // head amp still shows its state this way, and without a head amp the key is left
                // out.
                painter.setOpacity(0.3);
            }
            (void)paintInputKeyFace(painter, m_phantomPos, InputKey::kPhantom,
                                    QStringLiteral(":/SelChView/Input/input_48V_") +
                                        (boolValue(4) ? QLatin1String("on") : QLatin1String("off")),
                                    boolValue(4));
        }
    }
    painter.restore();
}

// Measured from the "off" picture, so the area is the same in both states and starts where
// paintEvent draws the key.
QRect Widget_InputBase::keyFaceRect(InputKey key) const
{
    if (key == InputKey::kPhantom) {
        return QRect(m_phantomPos, UIWidgets::pixmapSize(QStringLiteral(":/SelChView/Input/input_48V_off")));
    }
    return QRect(m_phasePos, UIWidgets::pixmapSize(QStringLiteral(":/SelChView/Input/input_phase_off")));
}

}  // namespace ZORVAN
