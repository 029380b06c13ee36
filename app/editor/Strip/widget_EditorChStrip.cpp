/*
 * Builds one channel strip from child widgets and keeps them pointed at the right console
 * parameters. Children bind addresses that contain macros, and expandAddress() turns these into
 * the channel's own fader or, with a target bus set, its send to that bus. Model slot 0 holds the
 * target bus and slot 1 the selected channel; both are read through guards because they may not be
 * bound. refreshStrip() runs on each show and must run again after a target change, since it
 * recomputes the flag behind disabledMaster() and re-enables or greys the parts. Focus events from
 * the fader and level box drive a timeline that repaints the overlay, where the selection and
 * focus frames are drawn.
 */
#include "Strip/widget_EditorChStrip.h"

#include "Strip/expr_EditorLevelExpression.h"
#include "Strip/widget_EditorChNamePlate.h"
#include "Strip/widget_EditorChStripSlider.h"
#include "Strip/widget_EditorLabelTextBox.h"

#include "Widget_FaderOnButton.h"

#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QEasingCurve>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace ZORVAN {

namespace {

// Loaded into the shared resource cache by the constructor, ahead of the first paint. The ON key's
// pictures and the plate's normal backgrounds are not in this list; they are named where the faces
// are set up.
const char* const kEcsStripPictures[] = {
    ":/Editor/ChStrip/Value/chstrip_bt_value",       ":/Editor/ChStrip/Value/chstrip_bt_value_handled",
    ":/Editor/ChStrip/Value/chstrip_bt_value_keyboard", ":/Editor/ChStrip/Cue/chstrip_bt_cue_noassign",
    ":/Editor/ChStrip/Cue/chstrip_bt_cue_off",       ":/Editor/ChStrip/Cue/chstrip_bt_cue_off_handled",
    ":/Editor/ChStrip/Cue/chstrip_bt_cue_on",        ":/Editor/ChStrip/Cue/chstrip_bt_cue_on_handled",
    ":/Editor/ChStrip/ChPlate/chstrip_chplate_bg_noassign", ":/Editor/ChStrip/chstrip_focus",
    ":/Editor/ChStrip/Slider/chstrip_slider_focus",  ":/Editor/ChStrip/Value/chstrip_value_focus",
};

// An off and an on face of a strip button: grey text over the given
// pictures.
std::vector<UIWidgets::FaceStyle> ecsButtonFaces(const char* off, const char* offHandled, const char* on,
                                                 const char* onHandled)
{
    UIWidgets::FaceStyle offFace;
    offFace.fontId = 3;
    offFace.textColor = QColor(QStringLiteral("#d8d8d8"));
    offFace.backgroundType = 2;
    offFace.background = off;
    offFace.backgroundHandled = offHandled;
    // The on face starts as a copy, so font, text colour and background type stay the same for
    // both and only the pictures differ.
    UIWidgets::FaceStyle onFace = offFace;
    onFace.background = on;
    onFace.backgroundHandled = onHandled;
    return std::vector<UIWidgets::FaceStyle>{offFace, onFace};
}

// Built once on first use and shared by all strips, so the returned reference stays valid for the
// rest of the run.
const std::vector<UIWidgets::FaceStyle>& ecsOnFaces()
{
    static const std::vector<UIWidgets::FaceStyle> faces =
        ecsButtonFaces(":/Editor/ChStrip/On/chstrip_bt_ch_off", ":/Editor/ChStrip/On/chstrip_bt_ch_off_handled",
                       ":/Editor/ChStrip/On/chstrip_bt_ch_on", ":/Editor/ChStrip/On/chstrip_bt_ch_on_handled");
    return faces;
}

// Only state 1 picks the on face; any other value, negative ones included, falls back to the off
// face, so the index can't leave the two-entry vector.
const UIWidgets::FaceStyle& ecsCueFace(int state)
{
    static const std::vector<UIWidgets::FaceStyle> faces =
        ecsButtonFaces(":/Editor/ChStrip/Cue/chstrip_bt_cue_off", ":/Editor/ChStrip/Cue/chstrip_bt_cue_off_handled",
                       ":/Editor/ChStrip/Cue/chstrip_bt_cue_on", ":/Editor/ChStrip/Cue/chstrip_bt_cue_on_handled");
    return faces[state == 1 ? 1 : 0];
}

// The address is a macro that expandAddress() resolves, so the same style serves every strip,
// whether it shows a fader level or a send level.
const EditorLabelTextBoxStyle kEcsValueStyle = {
    1, 3, "#d8d8d8", Qt::AlignCenter, "#FADER/Level:0", 2, ":/Editor/ChStrip/Value/chstrip_bt_value",
    ":/Editor/ChStrip/Value/chstrip_bt_value_handled", ":/Editor/ChStrip/Value/chstrip_bt_value_keyboard",
    ":/Editor/ChStrip/Value/chstrip_value_focus"};

}  // namespace

// Kinds without sends answer "Fader:0" for any target up to 16, so their strips stay on the main
// fader. Kinds with sends get an empty string for target 0 or below; expandAddress() therefore
// handles 0 itself and doesn't ask here.
QString Widget_EditorChStrip::sendElement(const ZorvanChInfo& channel, std::int32_t target)
{
    if (!channel.isValid() || target > 16) {
        return QString();
    }
    const int kind = channel.getKind();
    if (kind < ZorvanChInfo::kInput || (kind > ZorvanChInfo::kFxRtn && kind != ZorvanChInfo::kGroup)) {
        return QStringLiteral("Fader:0");
    }
    if (target >= 1 && target <= 8) {
        return QStringLiteral("ToMix:%1").arg(target - 1);
    }
    // The stereo mixes are numbered by their left half, in steps of two: target 9 gives 2 * 9 - 18
    // = 0, target 10 gives 2 and target 14 gives 10.
    if (target >= 9 && target <= 14) {
        return QStringLiteral("ToStMix:%1").arg(2 * target - 18);
    }
    if (target == 15 || target == 16) {
        return QStringLiteral("ToFX:%1").arg(target - 15);
    }
    return QString();
}

// The bus side of the same target numbers. It must keep the same ranges as sendElement(), or a
// strip would mix the send of one bus with the source of another. Targets outside 1 to 16 give an
// empty string.
QString Widget_EditorChStrip::sendSourceElement(std::int32_t target)
{
    if (target >= 1 && target <= 8) {
        return QStringLiteral("Mix:%1").arg(target - 1);
    }
    if (target >= 9 && target <= 14) {
        return QStringLiteral("StMix:%1").arg(2 * target - 18);
    }
    // Here the FX pair also steps by two, unlike in sendElement(): target 15 gives 2 * 15 - 30 = 0
    // and target 16 gives 2.
    if (target == 15 || target == 16) {
        return QStringLiteral("FxRtnChannel:%1").arg(2 * target - 30);
    }
    return QString();
}

Widget_EditorChStrip::Widget_EditorChStrip(QWidget* parent, std::uint32_t channelCode, bool masterSlot)
    : UIWidgets::PAWidget(parent), m_channel(channelCode), m_masterSlot(masterSlot)
{
    // An unusable code becomes kind kNone before any child is made, because the children copy or
    // test the channel while they are being built.
    if (!m_channel.isValid()) {
        m_channel = ZorvanChInfo(ZorvanChInfo::kNone, -1);
    }
    // Made for every strip, with or without a channel, so that the focus handlers can use it
    // without a null check. The strip itself starts it only when it has a channel.
    m_focusPulse = new QTimeLine(2000, this);
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : kEcsStripPictures) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
    setObjectName(QStringLiteral("Widget_EditorChStrip"));
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), 0, false);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), 1, false);

    // Without a channel the ON key shows its off face without its word, and
    // the level box its blank face (its address never binds).
    m_onButton = new Widget_FaderOnButton(this, m_channel, ecsOnFaces(), 1, 300);
    m_onButton->setObjectName(QStringLiteral("ChStripOn"));
    m_onButton->setGeometry(0, 0, 50, 27);

    m_valueBox = new Widget_EditorLabelTextBox(this);
    m_valueBox->setObjectName(QStringLiteral("ChStripLabelFaderVal"));
    m_valueBox->setGeometry(0, 27, 50, 27);
    (void)m_valueBox->setStyle(kEcsValueStyle);
    // The expression is a shared instance that the strip does not own.
    m_valueBox->setEntryExpression(&Expression::EditorLevelExpression::instance());
    connect(m_valueBox, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_EditorChStrip::childWidgetFocusEvent);

    m_fader = new Widget_EditorChStripSlider(this, m_channel, masterSlot);
    m_fader->setObjectName(QStringLiteral("ChStripFader"));
    m_fader->setGeometry(0, 54, 50, 82);
    connect(m_fader, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_EditorChStrip::childWidgetFocusEvent);

    m_cueButton = new UIWidgets::PAButton(this, 0, QString(), 300);
    m_cueButton->setObjectName(QStringLiteral("ChStripCue"));
    m_cueButton->setGeometry(0, 138, 50, 27);
    // An empty strip leaves CUE without address and states; paintButtonChCueEvent() then draws the
    // no-assign picture on its own.
    if (hasChannel()) {
        (void)m_cueButton->setParameterName(QStringLiteral("/Volatile/Cue:0/#CH_ELM/On:0"), 0, false);
        const UIWidgets::FaceStyle& off = ecsCueFace(0);
        const UIWidgets::FaceStyle& on = ecsCueFace(1);
        (void)m_cueButton->addState(HVariant(static_cast<std::int32_t>(0)), off.fontId, "#d8d8d8", nullptr, nullptr,
                                    off.backgroundType, off.background, off.backgroundHandled);
        (void)m_cueButton->addState(HVariant(static_cast<std::int32_t>(1)), on.fontId, "#d8d8d8", nullptr, nullptr,
                                    on.backgroundType, on.background, on.backgroundHandled);
    }
    connect(m_cueButton, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_EditorChStrip::paintButtonChCueEvent);

    if (hasChannel()) {
        m_namePlate = new Widget_EditorChNamePlate(this, m_channel, 0, 300);
        m_namePlate->setObjectName(QStringLiteral("ChStripNamePlate"));
        m_namePlate->move(0, 165);
        (void)m_namePlate->addState(HVariant(static_cast<std::int32_t>(0)), 0, nullptr, nullptr, nullptr, 2,
                                    ":/Editor/ChStrip/ChPlate/chstrip_chplate_bg",
                                    ":/Editor/ChStrip/ChPlate/chstrip_chplate_bg_handled");
        connect(m_namePlate, &UIWidgets::PAButton::released, this, &Widget_EditorChStrip::releaseEditorChNamePlate);
        connect(m_namePlate, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &Widget_EditorChStrip::paintChNamePlateBlankEvent);

        // Created after the other children, because Qt stacks later siblings on top and the frames
        // have to lie over the fader and the level box. Mouse events pass through it, otherwise it
        // would block every control of the strip.
        m_focusOverlay = new UIWidgets::PABase(this);
        m_focusOverlay->setObjectName(QStringLiteral("ChStripFocus"));
        (void)m_focusOverlay->setOpaque(false);
        m_focusOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_focusOverlay->setGeometry(rect());
        connect(m_focusOverlay, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_EditorChStrip::paintFocusEvent);
        // A step every 100 ms is enough for a slow pulse and keeps repaints few. Loop count 0
        // means endless, and the sine curve runs from 0 to 1 and back to 0 in each 2000 ms loop,
        // so the loops join without a jump.
        m_focusPulse->setUpdateInterval(100);
        m_focusPulse->setLoopCount(0);
        m_focusPulse->setEasingCurve(QEasingCurve::SineCurve);
        UIWidgets::PABase* overlay = m_focusOverlay;
        // The overlay is the context object, so Qt drops the connection when the overlay is
        // destroyed and the captured pointer is not used after that.
        connect(m_focusPulse, &QTimeLine::valueChanged, overlay, [overlay](qreal) { overlay->update(); });
    } else {
        m_placeholder = new UIWidgets::PABase(this);
        // Same object name as the real plate, which lets resizeEvent() move whichever of the two
        // exists.
        m_placeholder->setObjectName(QStringLiteral("ChStripNamePlate"));
        m_placeholder->setGeometry(0, 165, 50, 45);
        connect(m_placeholder, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &Widget_EditorChStrip::paintChNamePlateBlankEvent);
        // A place without a channel (a member place of a DCA with fewer
        // members, a custom place left empty) keeps the places of a strip's
        // parts: the ON key's face without its word, the blank level box,
        // the fader's ground without groove or knob, and the empty CUE and
        // plate pictures, so that the row keeps its rhythm.
    }
    // The filter and the resize come last: resizeEvent() uses the fader and the CUE button without
    // null checks, so both have to exist by then.
    m_fader->installEventFilter(this);
    m_valueBox->installEventFilter(this);
    resize(50, 210);
}

Widget_EditorChStrip::~Widget_EditorChStrip() = default;

bool Widget_EditorChStrip::faderFocusShown() const
{
    return m_fader != nullptr && m_fader->hasFocus() && !m_wheelFocusOnly;
}

bool Widget_EditorChStrip::takeWheelFocus()
{
    // A fader that is disabled, refuses focus or sits in a hidden strip leaves the focus where it
    // is.
    if (m_fader == nullptr || !m_fader->isEnabled() || m_fader->focusPolicy() == Qt::NoFocus || !isVisible()) {
        return false;
    }
    // Typing is never interrupted by a pointer passing by.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr) {
        return false;
    }
    // When the fader already has the focus the flag is left alone, so a fader in use keeps its
    // frame while the pointer moves in and out.
    if (!m_fader->hasFocus()) {
        // Taken for the wheel only: no focus frame until the fader is used.
        m_wheelFocusOnly = true;
        m_fader->setFocus(Qt::MouseFocusReason);
        if (m_focusOverlay != nullptr) {
            m_focusOverlay->update();
        }
    }
    // Asks again instead of assuming success, because Qt reports no focus while the window is
    // inactive.
    return m_fader->hasFocus();
}

// Watches the fader and the level box without swallowing anything. Pointer entry fetches the focus
// quietly; a press, a wheel turn or an encoder step on the fader counts as real use and lets the
// focus frame appear.
bool Widget_EditorChStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && (watched == m_fader || watched == m_valueBox)) {
        (void)takeWheelFocus();
    } else if (watched == m_fader && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
                                      event->type() == UIWidgets::PanelEventTypes::get().encoder)) {
        m_wheelFocusOnly = false;
    }
    return UIWidgets::PAWidget::eventFilter(watched, event);
}

bool Widget_EditorChStrip::hasChannel() const
{
    return m_channel.isValid() && m_channel.getKind() >= ZorvanChInfo::kInput;
}

// An unbound slot counts as target 0, which means the strip works on the channel's own fader.
std::int32_t Widget_EditorChStrip::targetBus() const
{
    return slotCount() > 0 && modelData(0) != nullptr ? intValue(0) : 0;
}

// The fader and the level box get their own copies of the tag, while the name plate's selection
// uses m_positionCode directly. For example, the third place of a bank has code 'a' + 2, which is
// 'c'.
void Widget_EditorChStrip::setPositionCode(std::uint8_t code)
{
    m_positionCode = code;
    m_fader->valueMapper.setChangeTag(code);
    m_valueBox->setChangeTag(code);
}

// Compares encoded channel codes, the same form that releaseEditorChNamePlate() writes into the
// slot.
bool Widget_EditorChStrip::isSelected() const
{
    return slotCount() > 1 && modelData(1) != nullptr &&
           static_cast<std::uint32_t>(intValue(1)) == m_channel.encode();
}

// Lets the base class expand first, then replaces the strip's macros. With target 3 on an input,
// "#FADER/Level:0" becomes "/Mixing/#CH_ELM/#ELM2/Level:0" and then has the channel's address and
// "ToMix:2" filled in. Without a channel the macros stay in the text, so the address does not
// bind.
bool Widget_EditorChStrip::expandAddress(QObject* origin, QString& address)
{
    const bool result = UIWidgets::PAWidget::expandAddress(origin, address);
    if (!hasChannel()) {
        return result;
    }
    // Has to come first, since its replacement contains #CH_ELM and #ELM2, which the later steps
    // resolve. The monitor has a fixed address with no macros left in it.
    if (address.contains(QLatin1String("#FADER"))) {
        address.replace(QLatin1String("#FADER"), m_channel.getKind() == ZorvanChInfo::kMonitor
                                                     ? QStringLiteral("/Setup/Monitor:0/Level:0")
                                                     : QStringLiteral("/Mixing/#CH_ELM/#ELM2"));
    }
    // "#SEND_CH_ELM" is not touched here, because in it an underscore and not a '#' stands before
    // "CH_ELM".
    if (address.contains(QLatin1String("#CH_ELM"))) {
        address.replace(QLatin1String("#CH_ELM"),
                        QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleRelativeAddress)));
    }
    // Tested only now, so that an #ELM2 brought in by #FADER is seen too. The target bus is read
    // only if one of the two macros is present.
    const bool elm2 = address.contains(QLatin1String("#ELM2"));
    const bool send = address.contains(QLatin1String("#SEND_CH_ELM"));
    if (elm2 || send) {
        const std::int32_t t = targetBus();
        if (elm2) {
            address.replace(QLatin1String("#ELM2"), t == 0 ? QStringLiteral("Fader:0") : sendElement(m_channel, t));
        }
        if (send) {
            address.replace(QLatin1String("#SEND_CH_ELM"), sendSourceElement(t));
        }
    }
    return result;
}

// The order matters. The strip's own parameters are refreshed first so that targetBus() is
// current, then m_fxReturnToFx is set, and only then are the children updated, because
// disabledMaster() and the macros depend on these values.
HResult Widget_EditorChStrip::refreshStrip()
{
    if (hasChannel()) {
        (void)refreshParameters(true);
    }
    const std::int32_t t = targetBus();
    // An FX return aimed at an FX bus (target 15 or 16). In the master slot this makes
    // disabledMaster() true: the level box shows "0.00", CUE and plate are disabled, and the blank
    // plate is painted.
    m_fxReturnToFx = m_channel.getKind() == ZorvanChInfo::kFxRtn && (t == 15 || t == 16);
    (void)m_onButton->updateAddresses();
    (void)m_valueBox->closeEditor();
    m_valueBox->setEnabled(true);
    (void)m_valueBox->setValueDisplay(1);
    if (disabledMaster()) {
        (void)m_valueBox->setText(QStringLiteral("0.00"));
    }
    (void)m_fader->refreshFader();
    // The monitor keeps its fader and level box but has neither a CUE nor a selectable plate here.
    const bool usable = hasChannel() && !disabledMaster() && m_channel.getKind() != ZorvanChInfo::kMonitor;
    m_cueButton->setEnabled(usable);
    (void)m_cueButton->setStateLinked(usable);
    // The plate paints from a cached picture, so it has to be told that its enabled look may have
    // changed.
    if (m_namePlate != nullptr) {
        m_namePlate->setEnabled(usable);
        m_namePlate->markStale();
    }
    update();
    return 0;
}

HResult Widget_EditorChStrip::refreshMeters() { return m_fader->refreshMeters(); }

void Widget_EditorChStrip::releaseEditorChNamePlate(UIWidgets::PAButton* pEditorChNamePlate)
{
    // The same conditions that disable the plate in refreshStrip() are tested again, so that a
    // release arriving anyway can't select such a channel.
    if (pEditorChNamePlate == nullptr || !hasChannel() || m_channel.getKind() == ZorvanChInfo::kMonitor ||
        disabledMaster()) {
        return;
    }
    if (slotCount() > 1 && modelData(1) != nullptr) {
        (void)modelData(1)->setValue(HVariant(m_channel.encode()), m_positionCode);
    }
    if (m_focusOverlay != nullptr) {
        m_focusOverlay->update();
    }
}

// Shared by the fader and the level box. A strip without a channel ignores the event, so its pulse
// never starts from here.
void Widget_EditorChStrip::childWidgetFocusEvent(UIWidgets::PAWidget& /*widget*/, QFocusEvent& event,
                                                 bool& /*returnConsumed*/)
{
    if (!hasChannel()) {
        event.ignore();
        return;
    }
    if (event.type() == QEvent::FocusIn) {
        // A running pulse is not restarted, which would make the frame jump in brightness.
        if (m_focusPulse->state() != QTimeLine::Running) {
            m_focusPulse->start();
        }
    } else if (event.type() == QEvent::FocusOut) {
        // Losing the focus ends the wheel-only state. The overlay needs one more update, because
        // the stopped timeline sends no further ticks to erase the frame.
        m_wheelFocusOnly = false;
        m_focusPulse->stop();
        if (m_focusOverlay != nullptr) {
            m_focusOverlay->update();
        }
    }
}

void Widget_EditorChStrip::paintButtonChCueEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    if (!hasChannel()) {
        (void)UIWidgets::drawBackground(painter, widget.rect(), 2,
                                        QStringLiteral(":/Editor/ChStrip/Cue/chstrip_bt_cue_noassign"));
        return;
    }
    // These defaults give the greyed off face, used for the monitor and a disabled master whatever
    // state the button holds. A negative state is drawn as off, and a state above 1 draws nothing.
    int s = 0;
    bool handled = false;
    bool enabled = false;
    if (!disabledMaster() && m_channel.getKind() != ZorvanChInfo::kMonitor) {
        s = std::max(0, m_cueButton->state());
        if (s > 1) {
            return;
        }
        handled = m_cueButton->isHandled();
        enabled = m_cueButton->isEnabled();
    }
    if (!enabled) {
        // The grey ground is laid at full strength, then the opacity drops so that only the face
        // on top of it looks faded.
        painter.fillRect(widget.rect(), QColor(QStringLiteral("#444444")));
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawFace(painter, widget.rect(), Qt::AlignCenter, QStringLiteral("CUE"), ecsCueFace(s), handled);
}

void Widget_EditorChStrip::paintChNamePlateBlankEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                      bool& returnConsumed)
{
    // Serves both the real plate and the placeholder. A plate whose channel is unusable gets the
    // no-assign picture; otherwise the event is reported as not consumed, so that the plate does
    // its own painting.
    if (!hasChannel() || disabledMaster()) {
        QPainter painter(&widget);
        (void)UIWidgets::drawBackground(painter, widget.rect(), 2,
                                        QStringLiteral(":/Editor/ChStrip/ChPlate/chstrip_chplate_bg_noassign"));
        return;
    }
    returnConsumed = false;
}

// The overlay covers exactly the strip's rectangle, so the children's geometry can be used here
// without converting coordinates.
void Widget_EditorChStrip::paintFocusEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                           bool& /*returnConsumed*/)
{
    if (!hasChannel() || disabledMaster()) {
        return;
    }
    QPainter painter(&widget);
    // Drawn before the opacity is lowered, so the selection frame stays steady while the focus
    // marks pulse.
    if (isSelected()) {
        (void)UIWidgets::drawBackground(painter, widget.rect(), 3, QStringLiteral(":/Editor/ChStrip/chstrip_focus"));
    }
    // The pulse value 0 gives opacity 1.0, 0.5 gives 0.65 and 1 gives 0.3, so the mark starts at
    // full strength and never fades out completely.
    const qreal alpha = 0.3 + 0.7 * (1.0 - m_focusPulse->currentValue());
    if (m_valueBox->hasFocus()) {
        painter.setOpacity(alpha);
        (void)UIWidgets::drawBackground(painter, m_valueBox->geometry(), 3,
                                        QStringLiteral(":/Editor/ChStrip/Value/chstrip_value_focus"));
    }
    if (m_fader->hasFocus() && !m_wheelFocusOnly) {
        // One frame round the fader: the picture's corners kept, its edges
        // stretched along the fader's sides.
        painter.setOpacity(alpha);
        QPixmap scratch;
        const QPixmap& frame = UIWidgets::GUIResourceCache::instance().pixmap(
            scratch, QStringLiteral(":/Editor/ChStrip/Slider/chstrip_slider_focus"));
        // A quarter of the picture's shorter side, at least 1 pixel: a 20 x 40 picture would keep
        // corners of 5 pixels.
        const int corner = std::max(1, std::min(frame.width(), frame.height()) / 4);
        if (!frame.isNull()) {
            (void)UIWidgets::drawNinePatch(painter, m_fader->geometry(), frame, corner, corner, corner, corner);
        }
    }
}

HResult Widget_EditorChStrip::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAWidget::modelValueChangedEvent(slot, data);
    // Covers selection changes made elsewhere, for both the strip that gains the frame and the one
    // that loses it. Strips without a channel have no overlay.
    if (slot == 1 && m_focusOverlay != nullptr) {
        m_focusOverlay->update();
    }
    return r;
}

void Widget_EditorChStrip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// The fader takes up all change in height; the other parts keep their size. The 128 is 54 above
// the fader, a gap of 2, and 27 + 45 for CUE and plate. At the normal height of 210 this gives a
// fader of 82, CUE at 138 and the plate at 165, the same as in the constructor.
void Widget_EditorChStrip::resizeEvent(QResizeEvent* /*event*/)
{
    const int h = height();
    if (m_focusOverlay != nullptr) {
        m_focusOverlay->setGeometry(rect());
    }
    m_fader->resize(50, h - 128);
    m_cueButton->move(0, h - 72);
    // Found by name, as this child is either the name plate or the placeholder.
    if (auto* plate = findChild<QWidget*>(QStringLiteral("ChStripNamePlate"), Qt::FindDirectChildrenOnly)) {
        plate->move(0, h - 45);
    }
}

// Brings a strip up to date each time it appears, so changes that passed while it was hidden are
// picked up.
void Widget_EditorChStrip::showEvent(QShowEvent* /*event*/) { (void)refreshStrip(); }

}  // namespace ZORVAN
