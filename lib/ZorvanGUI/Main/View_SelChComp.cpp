/*
 * Runs the compressor page of the selected channel: it builds the widgets, hides them when the
 * channel has no compressor, and keeps enable states, focus, meters and the threshold mark in step
 * with the model. Model changes arrive by slot number and lead either to fullUpdate or to the one
 * helper that the slot affects. The order of the helpers matters: enable states come before focus,
 * because focus skips disabled widgets, and meters come before the mark, because the meter step
 * settles m_stereo. The menu slots copy, paste, compare or reset the module, and paste and compare
 * redo the page afterwards.
 */
#include "View_SelChComp.h"

#include "ZorvanModuleMenu.h"

#include "Widget_CompCurve.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

#include <cstring>
#include <new>

namespace ZORVAN {

namespace {

// SLOT() turns these names into strings that Qt looks up at run time, so renaming a menu slot
// without changing its row here still compiles and then fails to connect.
const ZorvanContextMenuEntry kScpMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Compare", 0, 0, ":/Common/ContextMenu/icon_compare", SLOT(menuCompare())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

constexpr const char* kScpName = "Comp";
constexpr std::int32_t kScpProcessingGroup = 4;
constexpr std::int32_t kScpModuleBit = 1 << 7;
const DynamicsPage::MeterPoints kScpPoints = {18, 20, 22};

}  // namespace

// The tables are built first, since every later lookup by tag or object name finds only widgets
// that already exist. Pointers kept from these lookups may be null, and the Qt parent owns the
// widgets, not this class.
View_SelChComp::View_SelChComp(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChComp"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    (void)factory.create(this, containerTable());
    (void)contextMenu()->setItems(this, kScpMenu);
    (void)setParameterName(QStringLiteral("#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0"), kSlotOneKnob, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0"), kSlotThreshold, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);

    m_oneKnob = qobject_cast<UIWidgets::PAButton*>(widgetByTag(kTagOneKnob));
    if (m_oneKnob != nullptr) {
        (void)connect(m_oneKnob, &UIWidgets::PAButton::confirmStateChange, this,
                      &View_SelChComp::confirmStateChangeEvent);
    }

    // The nothrow form gives null when memory runs out, which is why m_curve is tested here and at
    // its later uses.
    m_curve = new (std::nothrow) Widget_CompCurve(this, Widget_AbstractCurve::kStylePage, Widget_CompCurve::kCompressor,
                                                  0.0, 3.0, 180.0, 180.0);
    if (m_curve != nullptr) {
        m_curve->setTag(kTagCurve);
        m_curve->setGeometry(137, 157, 188, 182);
        const char* const addresses[] = {
            kSelectedChannelAddress,
            "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0",
            "#SEL_CH/Comp:0/Bank:0/Compressor:0/Ratio:0",
            "#SEL_CH/Comp:0/Bank:0/Compressor:0/Knee:0",
            "#SEL_CH/Comp:0/Bank:0/Compressor:0/Gain:0",
            "#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0",
            "#SEL_CH/Comp:0/On:0",
        };
        // The place in the list is the curve's slot number: the selected channel gets 0, the
        // threshold 1, and so on to the compressor's On at 6. Inserting an address in the middle
        // renumbers those after it.
        std::uint32_t slot = 0;
        for (const char* address : addresses) {
            (void)m_curve->setParameterName(QLatin1String(address), slot++, true);
        }
    }

    UIWidgets::PAWidget* mark = widgetByTag(kTagThresholdMark);
    m_mark = mark;
    (void)DynamicsPage::drawThresholdMark(mark);
    m_container = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_COMPRESSER"));
    if (m_container != nullptr) {
        (void)connect(m_container, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChComp::paintBase);
        if (auto* ratio = qobject_cast<Widget_Slider*>(m_container->findChild<UIWidgets::PAWidget*>(
                QStringLiteral("SliderRatio")))) {
            ratio->encoderReverse = true;
        }
        // The knees are the knee parameter's texts.
        const struct {
            const char* name;
            const char* knee;
        } knees[] = {{"KneeSoft", "SOFT-5"}, {"KneeMed", "SOFT-2"}, {"KneeHard", "HARD"}};
        // Each button's state 1 carries its knee text as a value. The length counts the closing
        // zero byte, so "HARD" is passed with 5 and "SOFT-5" with 7.
        for (const auto& k : knees) {
            if (auto* b = m_container->findChild<UIWidgets::PAButton*>(QLatin1String(k.name))) {
                (void)b->setStateValue(1, HVariant(k.knee, static_cast<int>(std::strlen(k.knee)) + 1));
            }
        }
    }
    (void)m_linkControl->init(&m_fields);
    m_meters.inMono = findChild<Widget_Meter*>(QStringLiteral("MeterInMono"));
    m_meters.inLeft = findChild<Widget_Meter*>(QStringLiteral("MeterInStL"));
    m_meters.inRight = findChild<Widget_Meter*>(QStringLiteral("MeterInStR"));
    m_meters.reduction = findChild<Widget_Meter*>(QStringLiteral("MeterGr"));
    m_meters.outMono = findChild<Widget_Meter*>(QStringLiteral("MeterOutMono"));
    m_meters.outLeft = findChild<Widget_Meter*>(QStringLiteral("MeterOutStL"));
    m_meters.outRight = findChild<Widget_Meter*>(QStringLiteral("MeterOutStR"));
}

// Defaulted here, where ZorvanMMSLinkControl is a complete type, as deleting it through the
// unique_ptr requires.
View_SelChComp::~View_SelChComp() = default;

// Searches the children at every depth, so widgets inside the container are found too. The first
// match wins, which means tags have to be unique on the page; null if no widget has the tag.
UIWidgets::PAWidget* View_SelChComp::widgetByTag(int tag) const
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

UIWidgets::PAWidget* View_SelChComp::rememberedFocus() const { return m_remembered; }

// The element value is used as a bit mask, and bit 7 (128) marks the compressor: 0x80 passes, 0x7F
// does not. Negative values are refused first, because -1 has all its bits set and would pass the
// mask test.
bool View_SelChComp::hasCompressor() const
{
    return m_selectedChannel.isValid() && m_selectedChannel.getElement() >= 0 &&
           (m_selectedChannel.getElement() & kScpModuleBit) != 0;
}

// ---------------------------------------------------------------------------
// Updates

HResult View_SelChComp::fullUpdate()
{
    // Without a compressor the page stops after hiding its widgets, so bindings, focus and meters
    // stay as they were until a channel with the module is selected.
    const bool valid = hasCompressor();
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        w->setVisible(valid);
    }
    if (!valid) {
        return 0;
    }
    // Everything is shown here regardless of mode; updateEnableStates further down hides the depth
    // controls again when one-knob is off, so it has to run after these loops.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() >= 14 && w->tag() <= 34) {
            w->setVisible(true);
        }
    }
    if (m_container != nullptr) {
        m_container->setVisible(true);
        for (QWidget* w : m_container->findChildren<QWidget*>()) {
            w->setVisible(true);
        }
    }
    if (m_curve != nullptr) {
        m_curve->setType(Widget_CompCurve::kCompressor);
    }
    // The slider and its value field are bound to one address, the same one the page watches in
    // kSlotThreshold, so that they and the mark follow a single parameter.
    for (int tag : {kTagThresholdSlider, kTagThresholdValue}) {
        if (UIWidgets::PAWidget* w = widgetByTag(tag)) {
            (void)w->setParameterName(QStringLiteral("#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0"), 0, true);
        }
    }
    (void)refreshParameters(true);
    (void)updateEnableStates();
    // Focus is touched only while this page is in front, otherwise a channel change would pull it
    // away from another view.
    if (isCurrentView()) {
        rememberFocus();
        (void)applyFocus();
    }
    (void)assignMeters();
    (void)placeThresholdMark();
    return 0;
}

HResult View_SelChComp::assignMeters()
{
    // The pair is known for input channels only; the page keeps it as read.
    if (m_selectedChannel.isValid() && m_selectedChannel.getKind() == ZorvanChInfo::kInput) {
        m_paired = m_linkControl->isPaired(m_selectedChannel);
        // Cleared before the query and again if it fails, so a partner from an earlier channel is
        // never handed on. m_paired stays true in the failure case.
        m_partner = ZorvanChInfo();
        if (m_paired && hlib_failed(m_linkControl->getPartnerChannel(m_selectedChannel, &m_partner))) {
            m_partner = ZorvanChInfo();
        }
    }
    const DynamicsPage::MeterSources sources =
        DynamicsPage::sourcesFor(m_selectedChannel, m_paired, m_partner, intValue(kSlotRelation) != 0);
    // placeThresholdMark reads this to choose the left or the mono input meter, so a change of
    // pair or relation has to pass through here before the mark is placed.
    m_stereo = sources.known && sources.stereo;
    return DynamicsPage::assignMeters(m_meters, sources, kScpPoints, m_selectedChannel.getIndex());
}

HResult View_SelChComp::placeThresholdMark()
{
    ModelFramework::IModelData* threshold = modelData(kSlotThreshold);
    if (threshold == nullptr) {
        return 0x80000000u;
    }
    // Beside the input meter on screen: the left one of a pair.
    return DynamicsPage::placeThresholdMark(m_mark, m_stereo ? m_meters.inLeft : m_meters.inMono, kMarkScale,
                                            threshold->getValue().toInt(), threshold->getScaling());
}

// One-knob mode swaps the controls: the depth slider and value become visible and usable while the
// individual compressor controls are disabled, and the reverse when it is off. The disabled
// controls stay visible.
HResult View_SelChComp::updateEnableStates()
{
    const bool oneKnob = boolValue(kSlotOneKnob);
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        const int tag = static_cast<int>(w->tag());
        switch (tag) {
        // These sliders also lose their knob in one-knob mode, besides being disabled.
        case 5:
        case 18:
        case 20:
        case 22:
        case 24:
            if (auto* slider = qobject_cast<UIWidgets::PASlider2*>(w)) {
                (void)slider->setKnobVisible(!oneKnob);
            }
            w->setEnabled(!oneKnob);
            break;
        case kTagDepthSlider:
        case kTagDepthValue:
            w->setEnabled(oneKnob);
            w->setVisible(oneKnob);
            break;
        default:
            // Covers tags 4 to 34 except 7 to 13, 16 and 17, which keep their state in both modes.
            // The cases above are matched first, so the depth controls never get the opposite
            // setting here.
            if (tag >= 4 && tag <= 34 && !(tag >= 7 && tag <= 13) && tag != 16 && tag != 17) {
                w->setEnabled(!oneKnob);
            }
            break;
        }
    }
    return 0;
}

HResult View_SelChComp::refreshMenuState()
{
    static const int kPermitted[] = {kMenuDefault, -1};
    return refreshModuleMenu(*this, *contextMenu(), m_selectedChannel, kCopyKindComp, kMenuCopy, kMenuPaste,
                             kMenuCompare, kPermitted, false);
}

// ---------------------------------------------------------------------------
// Focus

void View_SelChComp::rememberFocus()
{
    // QWidget::focusWidget gives the child that last asked for focus, even if the page does not
    // hold the keyboard now. The container is asked when that is not a PAWidget.
    QWidget* focus = focusWidget();
    auto* w = qobject_cast<UIWidgets::PAWidget*>(focus);
    if (w == nullptr && m_container != nullptr) {
        w = qobject_cast<UIWidgets::PAWidget*>(m_container->focusWidget());
    }
    // The depth slider is left out because applyFocus picks it by itself in one-knob mode;
    // remembering it would lose the control to return to.
    if (w != nullptr && static_cast<int>(w->tag()) != kTagDepthSlider && isAncestorOf(w)) {
        m_remembered = w;
    }
}

// In one-knob mode the depth slider always gets the focus. Otherwise the remembered widget is used
// if it is enabled and not hidden within the page, and the threshold slider if not.
// isVisibleTo(this) ignores whether the page itself is showing.
HResult View_SelChComp::applyFocus()
{
    QWidget* target = nullptr;
    if (boolValue(kSlotOneKnob)) {
        target = widgetByTag(kTagDepthSlider);
    } else if (m_remembered != nullptr && m_remembered->isVisibleTo(this) && m_remembered->isEnabled()) {
        target = m_remembered;
    } else {
        target = widgetByTag(kTagThresholdSlider);
    }
    if (target == nullptr) {
        return 0x80000000u;
    }
    target->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SelChComp::focusFirstWidget() { return isCurrentView() ? applyFocus() : 0x80000000u; }

// In one-knob mode the widget is stored but the depth slider still takes the focus. Null or a
// widget outside the page leaves the memory unchanged and simply reapplies the current choice.
HResult View_SelChComp::setFocusTo(QWidget* widget)
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    if (auto* w = qobject_cast<UIWidgets::PAWidget*>(widget);
        w != nullptr && static_cast<int>(w->tag()) != kTagDepthSlider && isAncestorOf(w)) {
        m_remembered = w;
    }
    return applyFocus();
}

// ---------------------------------------------------------------------------
// View operations

HResult View_SelChComp::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onOpen(rect, args);
    (void)fullUpdate();
    return result;
}

HResult View_SelChComp::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    (void)assignMeters();
    (void)placeThresholdMark();
    (void)refreshMenuState();
    if (m_curve != nullptr) {
        (void)m_curve->reloadParameters();
    }
    return result;
}

HResult View_SelChComp::onClose()
{
    // Read before the base class closes the page, while the focus is still the user's last choice.
    rememberFocus();
    return View_AbstractSelCh::onClose();
}

HResult View_SelChComp::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onNotify(args);
    // Only copy and paste are routed from a notification; other commands have no effect here
    // beyond the base class handling.
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    }
    return result;
}

HResult View_SelChComp::title(QString& out) const
{
    out = QStringLiteral("COMP");
    return 0;
}

HResult View_SelChComp::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    // Any failure of the base class is reported as 0x80000000 and none of the page's own updates
    // run.
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    switch (slot) {
    case 0:
        (void)fullUpdate();
        (void)refreshMenuState();
        break;
    case kSlotOneKnob:
        // The old widget belongs to the mode just left, so it is dropped. The enable states then
        // change before the focus is read and set, as applyFocus tests isEnabled.
        m_remembered = nullptr;
        (void)updateEnableStates();
        if (isCurrentView()) {
            rememberFocus();
            (void)applyFocus();
        }
        break;
    // The relation is an input to the meter sources and can switch the page between mono and
    // stereo, which moves the mark to another meter.
    case kSlotRelation:
        (void)assignMeters();
        (void)placeThresholdMark();
        break;
    case kSlotThreshold:
        (void)placeThresholdMark();
        break;
    case kSlotUser:
        (void)refreshMenuState();
        break;
    default:
        break;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Slots

void View_SelChComp::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    // The signal can come from widgets that are not a PABase; for those consumed is cleared and
    // nothing is drawn. For a base the flag keeps the caller's value.
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        consumed = false;
        return;
    }
    QPainter p(&widget);
    p.fillRect(widget.rect(), Qt::black);
}

// The compressor-type pop-up these serve is never made in this system; the
// slots stay so that the page's slot list is complete.
void View_SelChComp::selectPopupMenuCompType(int32_t /*index*/) {}

void View_SelChComp::releaseButtonCompType(UIWidgets::PAButton* /*button*/) {}

void View_SelChComp::confirmStateChangeEvent(UIWidgets::PAButton* button, bool& consumed)
{
    if (button == nullptr) {
        return;
    }
    // Without the processing right neither the switch nor its parameter
    // changes.
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, kScpProcessingGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        consumed = false;
        return;
    }
    if (boolValue(kSlotOneKnob)) {
        return;  // switching off needs no confirmation
    }
    // The confirm view receives the parameter's address, as this slot does not write the parameter
    // itself. Without an address or a GUI system no view can be opened, and the slot ends with
    // consumed cleared.
    ModelFramework::IModelData* oneKnob = modelData(kSlotOneKnob);
    const char* address = oneKnob != nullptr ? oneKnob->getAddress() : nullptr;
    if (address == nullptr || *address == '\0' || guiSystem() == nullptr) {
        consumed = false;
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmCompOneKnob"),
                                QVariantMap{{QStringLiteral("_ModelAdrs"), QString::fromLatin1(address)}}, true);
    consumed = false;
}

void View_SelChComp::menuCopy()
{
    if (hlib_succeeded(copyModule(kCopyKindComp, m_selectedChannel, kScpName))) {
        (void)refreshMenuState();
    }
}

void View_SelChComp::menuPaste()
{
    const HResult r = pasteModule(kCopyKindComp, m_selectedChannel, kScpName);
    // A result of 8 is singled out before the success test and leaves the page as it is; other
    // successes redo the whole page, since any compressor value may have changed.
    if (r != 8 && hlib_succeeded(r)) {
        (void)fullUpdate();
    }
}

void View_SelChComp::menuCompare()
{
    const HResult r = compareModule(kCopyKindComp, m_selectedChannel, kScpName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)fullUpdate();
    }
}

void View_SelChComp::menuDefault()
{
    (void)askModuleDefault(*this, QStringLiteral("View_SelChComp"), m_selectedChannel, kCopyKindComp);
}

// Drawn beneath the child widgets, so when fullUpdate hides them for a channel without a
// compressor, this background is what remains.
void View_SelChComp::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/GateComp/comp_bg"));
}

}  // namespace ZORVAN
