/*
 * Shows one channel's fader with its on and cue buttons, level label and meters, and keeps them
 * bound to the right addresses. The constructor builds the children from a descriptor table, and
 * setChInfo then derives the addresses and calls setupMeters and bindFader. Slider and label share
 * one address, which is the fade level while a fade runs and the channel's fader level otherwise.
 * The two meter widgets stay hidden: updateMeters requests a repaint of their region, paintCustom
 * recognises it, and paintMeters draws them into the thumbnail. Focus is handed on to the slider.
 */
#include "Widget_ModuleThumbFader.h"

#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "Widget_FaderOnButton.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_Debug.h"
#include "gui_PALabel.h"

#include <QApplication>
#include <QFocusEvent>

namespace ZORVAN {

namespace {

// Fills the three address fields of a table row that binds no parameter by itself.
#define FDR_NONE nullptr, nullptr, nullptr

HVariant fdrInt(std::int32_t v) { return HVariant(v); }

// Only its geometry matters: the constructor puts the on button in its place and deletes it.
const UIWidgets::FaceProperty kFdrPlaceholder = {fdrInt(0), 0, nullptr};
const UIWidgets::FaceProperty kFdrScale = {fdrInt(0), 2, ":/Common/Slider/fader_text_scale"};
const UIWidgets::LabelProperty kFdrLabel = {true, 10, "white", 132, "", fdrInt(0), 0, nullptr};
const UIWidgets::ButtonStateProperty kFdrCue = {
    0, true, "CUE", 132, 2,
    {{fdrInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_on_handled"},
     {fdrInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    300};
const UIWidgets::SliderStateProperty kFdrSlider = {
    2,    {fdrInt(0), 2, ":/Common/Slider/fader_bar_v_bg"}, {fdrInt(0), 0, nullptr}, 44, 36, 0, true, 1.0f,
    {fdrInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/fader_knob", ":/Common/Slider/fader_knob_handled"},
    true, nullptr, 132, true, 1, 7, false};
const MeterProperty kFdrMeter = {2, false, 30, 0, 0, 24, 0, 2, ":/Common/Meter/meter_fader_fg", 2,
                                 ":/Common/Meter/meter_fader_bg", 21};

// The object names must match the findChild calls in the constructor; the scale row has none
// because it is not looked up. Slider and label carry no address here, since bindFader sets it per
// channel. The kZwEnd row closes the table and must stay last.
const ZorvanWidgetDescriptor kFdrTable[] = {
    {kZwBase, "BaseFaderOn", 0, 15, 5, 66, 42, FDR_NONE, false, false, false, nullptr, nullptr, &kFdrPlaceholder,
     nullptr},
    {kZwLabel, "LabelFader", 0, 15, 46, 66, 14, FDR_NONE, false, false, false, nullptr, nullptr, &kFdrLabel, nullptr},
    {kZwBase, nullptr, 0, 59, 60, 26, 210, FDR_NONE, false, false, false, nullptr, nullptr, &kFdrScale, nullptr},
    {kZwButton, "ButtonCue", 0, 15, 267, 66, 42, "/Volatile/Cue:0/#SEL_ELEMENT/On:0", nullptr, nullptr, true, false,
     false, nullptr, nullptr, &kFdrCue, nullptr},
    {kZwSlider, "SliderFader", 0, 33, 60, 44, 210, FDR_NONE, true, true, false, nullptr, nullptr, &kFdrSlider,
     nullptr},
    {kZwMeter, "FaderMeterL", 0, 14, 115, 6, 132, FDR_NONE, false, false, false, nullptr, nullptr, &kFdrMeter,
     nullptr},
    {kZwMeter, "FaderMeterR", 0, 24, 115, 6, 132, FDR_NONE, false, false, false, nullptr, nullptr, &kFdrMeter,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, FDR_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef FDR_NONE

// Meter type of a channel kind for the fader meters (25: no bank).
const std::int32_t kFdrMeterTypes[15] = {25, 25, 25, 0, 0, 1, 2, 25, 4, 5, 6, 9, 8, 7, 10};

// Built on the first call and then shared by reference for the life of the program. The order is
// off, then on.
const std::vector<UIWidgets::FaceStyle>& fdrOnFaces()
{
    static const std::vector<UIWidgets::FaceStyle> faces = [] {
        UIWidgets::FaceStyle off;
        off.fontId = 13;
        off.textColor = QColor(QStringLiteral("#dadada"));
        off.backgroundType = 3;
        off.background = ":/Common/Button/bt_off";
        off.backgroundHandled = ":/Common/Button/bt_off_handled";
        // Copied after the shared fields are set, so font and background type hold for both faces
        // and only the colours and pixmaps differ.
        UIWidgets::FaceStyle on = off;
        on.textColor = QColor(QStringLiteral("#181818"));
        on.background = ":/Common/Button/bt_on";
        on.backgroundHandled = ":/Common/Button/bt_on_handled";
        return std::vector<UIWidgets::FaceStyle>{off, on};
    }();
    return faces;
}

}  // namespace

Widget_ModuleThumbFader::Widget_ModuleThumbFader(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Fader"));
    resize(97, 403);
    (void)m_link.init(&m_fields);
    ZorvanWidgetFactory factory;
    // A failed creation is reported but does not stop the constructor, so the child pointers below
    // may be null and are checked wherever they are used.
    if (hlib_failed(factory.create(this, kFdrTable))) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Common/SelChModule/Widget_ModuleThumbFader", __LINE__);
    }
    if (auto* placeholder = findChild<UIWidgets::PABase*>(QStringLiteral("BaseFaderOn"))) {
        m_onButton = new Widget_FaderOnButton(this, ZorvanChInfo(), fdrOnFaces(), Widget_FaderOnButton::kMuteAware,
                                              300);
        // The geometry has to be copied before the placeholder is deleted.
        m_onButton->setGeometry(placeholder->geometry());
        delete placeholder;
    }
    m_label = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelFader"));
    m_cue = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonCue"));
    m_slider = findChild<Widget_Slider*>(QStringLiteral("SliderFader"));
    m_left = findChild<Widget_Meter*>(QStringLiteral("FaderMeterL"));
    m_right = findChild<Widget_Meter*>(QStringLiteral("FaderMeterR"));
    for (Widget_Meter* m : {m_left, m_right}) {
        if (m != nullptr) {
            m->setShowPeak(false);
            // Painted by the thumbnail on the bar's meter tick.
            m->hide();
        }
    }
    // Both the slider and the label report their paint events here, so whichever paints first can
    // notice that a fade has started or ended.
    if (m_slider != nullptr) {
        (void)connect(m_slider, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &Widget_ModuleThumbFader::delegatePaintEvent);
        (void)connect(m_slider, &UIWidgets::PASlider2::positionChanged, this,
                      &Widget_ModuleThumbFader::delegatePositionChanged);
    }
    if (m_label != nullptr) {
        (void)connect(m_label, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &Widget_ModuleThumbFader::delegatePaintEvent);
    }
    (void)connect(this, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_ModuleThumbFader::focusEvent);
    (void)setParameterName(QStringLiteral("/Mixing/#SEL_ELEMENT/Signal:0/Relation:0"), kSlotRelation, false);
}

Widget_ModuleThumbFader::~Widget_ModuleThumbFader() = default;

// Here the placeholder is #SEL_ELEMENT and takes the channel's relative address. It stays in the
// text for a channel without a memory collection, as there is nothing to bind to.
bool Widget_ModuleThumbFader::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    if (moduleThumbHasChannel(m_chInfo)) {
        address.replace(QStringLiteral("#SEL_ELEMENT"),
                        QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleRelativeAddress)));
    }
    return false;
}

// The base class call comes first because setupMeters, bindFader and expandAddress read m_chInfo
// and not the argument. The fading slot is named before refreshParameters, so that it is bound
// along with the others.
HResult Widget_ModuleThumbFader::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    if (m_onButton != nullptr) {
        (void)m_onButton->setChInfo(channel);
    }
    setupMeters();
    const bool monitor = channel.getKind() == ZorvanChInfo::kMonitor;
    if (m_cue != nullptr) {
        m_cue->setVisible(!monitor);
    }
    if (moduleThumbHasChannel(channel)) {
        (void)setParameterName(QStringLiteral("/ConsoleStatus/Fading:0/%0/On:0")
                                   .arg(QString::fromStdString(channel.getText(ZorvanChInfo::kStyleRelativeAddress))),
                               kSlotFading, false);
    }
    (void)refreshParameters(true);
    // The monitor has a fixed level address and no fade; the empty fade address keeps bindFader on
    // the fader level. A channel without a memory collection gets neither address.
    if (monitor) {
        m_faderAddress = QStringLiteral("/Setup/Monitor:0/Level:0/Level:0");
        m_fadeAddress.clear();
    } else if (moduleThumbHasChannel(channel)) {
        m_faderAddress =
            QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)) + QLatin1String("/Fader:0/Level:0");
        m_fadeAddress = QStringLiteral("/ConsoleStatus/Fading:0/") +
                        QString::fromStdString(channel.getText(ZorvanChInfo::kStyleRelativeAddress)) +
                        QLatin1String("/Level:0");
    } else {
        m_faderAddress.clear();
        m_fadeAddress.clear();
    }
    // Comes last because it needs both addresses and the value of the fading slot.
    bindFader();
    return 0;
}

// Binds the button, fader and meters again for the same channel; the addresses built in setChInfo
// are reused.
HResult Widget_ModuleThumbFader::updateContents()
{
    if (m_onButton != nullptr) {
        (void)m_onButton->updateAddresses();
    }
    bindFader();
    setupMeters();
    return 0;
}

HResult Widget_ModuleThumbFader::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    // The fading switch affects only the slider and label. Other slots, such as the link relation
    // or the metering point, can change which meters are bound and where they read.
    if (slot == kSlotFading) {
        bindFader();
    } else {
        setupMeters();
    }
    return 0;
}

// Picks the fade level or the fader level and gives it to slider and label alike, so that the
// number shown belongs to the knob position.
void Widget_ModuleThumbFader::bindFader()
{
    m_fading = m_chInfo.getKind() != ZorvanChInfo::kMonitor && !m_fadeAddress.isEmpty() && boolValue(kSlotFading);
    const QString& address = m_fading ? m_fadeAddress : m_faderAddress;
    // m_fading is already updated at this point, but with no address the children are not touched.
    if (address.isEmpty()) {
        return;
    }
    if (m_slider != nullptr) {
        (void)m_slider->setParameterName(address, 0, true);
    }
    if (m_label != nullptr) {
        (void)m_label->setParameterName(address, 0, true);
    }
}

// Chooses the metering point from the setting. Type 9 has the fixed point 23, whatever the
// setting. An unbound setting, one outside 0 to 2, or a channel on neither side gives 27.
std::int32_t Widget_ModuleThumbFader::meteringPoint(std::int32_t meterType, bool inputSide, bool outputSide,
                                                    bool settingBound, std::int32_t setting)
{
    if (meterType == 9) {
        return 23;
    }
    if (!settingBound || setting < 0 || setting > 2 || (!inputSide && !outputSide)) {
        return 27;
    }
    static const std::int32_t kInputPoints[3] = {2, 23, 25};
    static const std::int32_t kOutputPoints[3] = {4, 23, 25};
    // The input side wins if both flags are set. Setting 1 gives 23 on either side, except that
    // meter type 2 turns it into 6; setting 0 gives 2 for an input and 4 for an output.
    const std::int32_t p = inputSide ? kInputPoints[setting] : kOutputPoints[setting];
    return p == 23 && meterType == 2 ? 6 : p;
}

// Returns false without touching the meter if there is no widget, no valid channel or no meter
// type; the caller then leaves its rectangle out of the meter region.
bool Widget_ModuleThumbFader::bindMeter(Widget_Meter* meter, const ZorvanChInfo& channel, std::int32_t setting,
                                        bool settingBound)
{
    if (meter == nullptr || !channel.isValid()) {
        return false;
    }
    const std::int32_t kind = channel.getKind();
    // The range check protects the table, which has 15 entries. Kind 5 gives type 1, while kind 7
    // gives 25 and so no meter.
    if (kind < 0 || kind > 14 || kFdrMeterTypes[kind] == 25) {
        return false;
    }
    const std::int32_t type = kFdrMeterTypes[kind];
    // The monitor is not treated as an output here, so the output metering setting does not choose
    // its point.
    const bool monitor = kind == ZorvanChInfo::kMonitor;
    const std::int32_t point = meteringPoint(type, channel.isInputSide(), channel.isOutputSide() && !monitor,
                                             settingBound, setting);
    (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, moduleThumbMeterElement(channel)));
    return true;
}

// Binds the meters from scratch: first the slot of the metering point for the channel's side, then
// one or two accessors, and last the region to repaint. It can be called repeatedly, since region
// and bound flags are reset each time.
void Widget_ModuleThumbFader::setupMeters()
{
    m_meterRegion = QRegion();
    const std::int32_t kind = m_chInfo.getKind();
    if (kind == ZorvanChInfo::kMonitor) {
        (void)setParameterName(QStringLiteral(" "), kSlotMeterPoint, false);
    } else if (m_chInfo.isInputSide()) {
        (void)setParameterName(QStringLiteral("/Setup/Meter:0/Input:0/Point:0"), kSlotMeterPoint, false);
    } else if (m_chInfo.isOutputSide()) {
        (void)setParameterName(QStringLiteral("/Setup/Meter:0/Output:0/Point:0"), kSlotMeterPoint, false);
    }
    m_leftRect = m_left != nullptr ? m_left->geometry() : QRect();
    m_rightRect = m_right != nullptr ? m_right->geometry() : QRect();
    // Read after the slot has been named above, so the value belongs to the side of the current
    // channel. Without model data the setting becomes -1, which meteringPoint rejects.
    const bool settingBound = modelData(kSlotMeterPoint) != nullptr;
    const std::int32_t setting = settingBound ? intValue(kSlotMeterPoint) : -1;
    m_leftBound = false;
    m_rightBound = false;
    if (!m_chInfo.isValid()) {
        return;
    }
    // A channel that is not paired uses only the right meter.
    if (!m_link.isPaired(m_chInfo)) {
        m_rightBound = bindMeter(m_right, m_chInfo, setting, settingBound);
    } else {
        ZorvanChInfo partner;
        if (kind == ZorvanChInfo::kMonitor) {
            // Monitor channels pair as even and odd neighbours: index 2 goes with 3, and 3 with 2.
            // If that fails, the partner becomes kind 0 with index -1; it sorts to the left but
            // has no meter type, so only the channel's own meter is bound, on the right.
            const std::int32_t i = m_chInfo.getIndex();
            if (hlib_failed(partner.set(kind, (i % 2) != 0 ? i - 1 : i + 1, ZorvanChInfo::kAnyElement))) {
                (void)partner.set(0, -1, ZorvanChInfo::kAnyElement);
            }
        } else if (hlib_failed(m_link.getPartnerChannel(m_chInfo, &partner))) {
            (void)partner.reset();
        }
        // The lower index goes to the left meter, so both channels of a pair show the same picture
        // whichever is selected.
        if (partner.getIndex() < m_chInfo.getIndex()) {
            m_leftBound = bindMeter(m_left, partner, setting, settingBound);
            m_rightBound = bindMeter(m_right, m_chInfo, setting, settingBound);
        } else {
            m_leftBound = bindMeter(m_left, m_chInfo, setting, settingBound);
            m_rightBound = bindMeter(m_right, partner, setting, settingBound);
        }
    }
    // Only bound meters add to the region, so paintCustom does not take a repaint of an unused
    // meter's area for a meter tick.
    if (m_leftBound) {
        m_meterRegion += m_leftRect;
    }
    if (m_rightBound) {
        m_meterRegion += m_rightRect;
    }
}

// The slider holds the focus on behalf of the thumbnail; an error code is returned if it does not
// exist.
HResult Widget_ModuleThumbFader::takeFocus()
{
    if (m_slider == nullptr) {
        return 0x80000000u;
    }
    m_slider->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Answers for the slider, because takeFocus and focusEvent pass the focus on to it.
bool Widget_ModuleThumbFader::hasFocus() const { return m_slider != nullptr && m_slider->hasFocus(); }

// True only if nothing dirty lies outside the meter region. One pixel beyond it needs a normal
// repaint, and with no meter bound the answer is false.
bool Widget_ModuleThumbFader::paintCustom(const QRegion& dirty)
{
    // A meter tick, also when the bar's viewport cuts the meter region.
    return !m_meterRegion.isEmpty() && !dirty.isEmpty() && (dirty - m_meterRegion).isEmpty();
}

// Limits the update to the bound meters, which is what lets paintCustom recognise the repaint as a
// meter tick.
HResult Widget_ModuleThumbFader::updateMeters()
{
    if (!m_meterRegion.isEmpty()) {
        update(m_meterRegion);
    }
    return 0;
}

// The rectangles are the hidden widgets' geometries in the thumbnail's coordinates. Each call is
// wrapped in save and restore, so painter changes made for the left meter do not reach the right
// one.
HResult Widget_ModuleThumbFader::paintMeters(QPainter& painter)
{
    if (m_leftBound && m_left != nullptr) {
        painter.save();
        m_left->paintMeter(painter, m_leftRect);
        painter.restore();
    }
    if (m_rightBound && m_right != nullptr) {
        painter.save();
        m_right->paintMeter(painter, m_rightRect);
        painter.restore();
    }
    return 0;
}

// Focus given to the thumbnail itself, for example by Qt, is moved to the slider, which keeps
// hasFocus true.
void Widget_ModuleThumbFader::focusEvent(UIWidgets::PAWidget&, QFocusEvent& event, bool&)
{
    if (m_slider == nullptr) {
        return;
    }
    if (event.type() == QEvent::FocusIn) {
        m_slider->setFocus(Qt::OtherFocusReason);
    } else if (event.type() == QEvent::FocusOut && QApplication::focusWidget() != m_slider) {
        // Not when the focus goes to the fader itself (the hand-over above).
        m_slider->clearFocus();
    }
}

// Compares the current fading state with the one bindFader last used, by the same condition, and
// binds again only when they differ. Without that check each paint would set the addresses anew.
void Widget_ModuleThumbFader::delegatePaintEvent(UIWidgets::PAWidget&, QPaintEvent&, bool& returnConsumed)
{
    const bool fading =
        m_chInfo.getKind() != ZorvanChInfo::kMonitor && !m_fadeAddress.isEmpty() && boolValue(kSlotFading);
    if (fading != m_fading) {
        bindFader();
    }
    // Not consumed, so the slider or label still paints itself.
    returnConsumed = false;
}

// During a fade the slider is bound to the fade level, so moving it would leave the fader level
// behind. This copies the fade level into the fader address; outside a fade the slider writes
// there directly and nothing is done.
void Widget_ModuleThumbFader::delegatePositionChanged()
{
    if (!m_fading || m_fadeAddress.isEmpty() || m_faderAddress.isEmpty()) {
        return;
    }
    HVariant target;
    // If the fade level cannot be read, the fader level stays as it is.
    if (hlib_failed(valueOf(target, m_fadeAddress))) {
        return;
    }
    (void)setValueOf(m_faderAddress, target);
}

}  // namespace ZORVAN
