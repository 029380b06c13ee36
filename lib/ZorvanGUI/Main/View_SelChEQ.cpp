/*
 * Runs the EQ page of the selected channel as a shell around ZorvanEQBody, which handles the
 * bands, focus, wheel steps and shift key. The constructor binds a table of parameter addresses to
 * numbered slots, and modelValueChangedEvent sends each change to the meters, the menu, the lamp
 * or the body by slot number. The shell itself keeps the pair state, the level meters, the
 * pull-downs and the menu commands. A change of channel goes through refreshPage, which renews the
 * body, the focus, the analyser target, the pair state and the meters in that order. Timers run
 * from onOpen to onClose, and the destructor stops them as well.
 */
#include "View_SelChEQ.h"

#include "ZorvanModuleMenu.h"

#include "SelChModule/ZorvanEQPageOps.h"
#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanKeyServices.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanMeterPool.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace ZORVAN {

namespace {

// The position in this array is the slot number, so an entry can't be inserted or moved without
// changing the kSlot constants and the number tables further down: type slots 11, 16, 20, 24 and
// gain slots 13, 18, 22, 26. Entry 0 is null because slot 0 is not bound here; a change reported
// on it refreshes the whole page.
const char* const kSeqSlots[] = {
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
    "/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0",
    "#SEL_CH/Signal:0/Relation:0",
    "/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:#CATEGORY",
    View_AbstractMain::kCurrentUserAddress,
    "/ConsoleSetup/Preference:0/RTA:0/Offset:0",
};
// Comes to 34 with the null entry, so the binding loop covers slots 1 to 33.
constexpr std::uint32_t kSeqSlotCount = sizeof(kSeqSlots) / sizeof(kSeqSlots[0]);

// Tells the body which of this view's slots hold the remembered band and the analyser offset. The
// slot numbers must match the positions in kSeqSlots.
const ZorvanEQLayout kSeqLayout = {&ZorvanPEQGraph::pageGeometry(),
                                   ":/EQ/",
                                   QPoint(0, 0),
                                   0,
                                   true,
                                   View_SelChEQ::kSlotBandSelect,
                                   View_SelChEQ::kSlotRtaOffset};

// The SLOT strings are looked up by name at run time, so renaming one of the menu methods without
// changing its row still compiles but leaves the entry without effect. The row of nulls closes the
// list.
const ZorvanContextMenuEntry kSeqMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Compare", 0, 1, ":/Common/ContextMenu/icon_compare", SLOT(menuCompare())},
    {1, "Gain Flat", 1, 1, ":/Common/ContextMenu/icon_allflat", SLOT(menuFlat())},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

constexpr std::int32_t kSeqProcessingGroup = 4;
constexpr const char* kSeqName = "EQ";

}  // namespace

// The factory has to run first, because attaching the body and the findChild lookups need the
// children it makes. Each lookup accepts a missing button and then leaves that feature out.
View_SelChEQ::View_SelChEQ(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChEQ"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    m_body = new ZorvanEQBody(this, this, kSeqLayout);
    (void)m_body->attach();
    if (auto* oneKnob = findChild<UIWidgets::PAButton*>(QStringLiteral("OneKnobOn"))) {
        // A sideways shake that dies away within 400 ms: 10 pixels left at 80 ms, 5 right at 160,
        // 2 left at 240, 1 right at 320, then home. The key values are absolute positions taken
        // from the button now, so a layout that moves the button later must set them again.
        m_shake = new QPropertyAnimation(oneKnob, "pos", this);
        m_shake->setDuration(400);
        m_shake->setLoopCount(1);
        const QPoint p = oneKnob->pos();
        m_shake->setKeyValueAt(0.0, p);
        m_shake->setKeyValueAt(0.2, p - QPoint(10, 0));
        m_shake->setKeyValueAt(0.4, p + QPoint(5, 0));
        m_shake->setKeyValueAt(0.6, p - QPoint(2, 0));
        m_shake->setKeyValueAt(0.8, p + QPoint(1, 0));
        m_shake->setKeyValueAt(1.0, p);
        // The body gets the animation to play; the view keeps its own pointer in order to stop and
        // rewind it on opening.
        m_body->setShakeAnimation(m_shake);
    }
    (void)contextMenu()->setItems(this, kSeqMenu);
    if (auto* popup = findChild<UIWidgets::PAButton*>(QStringLiteral("PopupManual"))) {
        (void)connect(popup, &UIWidgets::PAButton::released, this, &View_SelChEQ::showManualPopup);
        (void)connect(popup, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChEQ::paintManualPopup);
    }
    if (auto* popup = findChild<UIWidgets::PAButton*>(QStringLiteral("PopupOneKnob"))) {
        (void)connect(popup, &UIWidgets::PAButton::released, this, &View_SelChEQ::showOneKnobPopup);
    }
    // Starts at 1 to pass over the null entry.
    for (std::uint32_t s = 1; s < kSeqSlotCount; ++s) {
        (void)setParameterName(QLatin1String(kSeqSlots[s]), s, true);
    }
    (void)m_linkControl->init(&m_fields);
}

// Covers a page that is destroyed without onClose having run.
View_SelChEQ::~View_SelChEQ() { m_body->stopTimers(); }

// ---------------------------------------------------------------------------
// The body's questions

std::int32_t View_SelChEQ::eqChannelKind() const
{
    // -1 stands for no channel, the same value that updateMeters uses for an invalid selection.
    return m_selectedChannel.isValid() ? m_selectedChannel.getKind() : -1;
}

bool View_SelChEQ::eqMayMoveFocus() const { return isCurrentView(); }

bool View_SelChEQ::wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step)
{
    return m_body->wheelStepFor(control, fine, step);
}

// The clear flag only lifts the check for the current page; lit still decides whether the lamp
// goes on or off. A call that is held back answers 0, so the caller doesn't take it for a failure.
HResult View_SelChEQ::eqShiftLamp(bool clear, bool lit)
{
    // A page kept behind another never lights the lamp; clearing is always
    // allowed.
    if (!clear && !isCurrentView()) {
        return 0;
    }
    return setPanelLEDState("Shift", lit ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------
// View operations

bool View_SelChEQ::expandAddress(QObject* origin, QString& address)
{
    const bool answer = View_AbstractSelCh::expandAddress(origin, address);
    // Putting the kind's number into the band-select address gives each kind of channel its own
    // remembered band: for kind 3 the address ends in "EQBandSelect:3".
    if (address.contains(QLatin1String("#CATEGORY"))) {
        address.replace(QStringLiteral("#CATEGORY"), QString::number(m_selectedChannel.getKind()));
    }
    return answer;
}

HResult View_SelChEQ::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onOpen(rect, args);
    m_body->startTimers();
    // The animation exists only if the factory made the "OneKnobOn" button.
    if (m_shake != nullptr) {
        m_shake->stop();
        m_shake->setCurrentTime(0);
    }
    // Every opening starts with the knob on the gain of the band remembered
    // for the channel's kind.
    if (modelData(kSlotKnobAssign) != nullptr) {
        (void)setValue(HVariant(std::uint32_t{EQPageOps::kKnobGain}), kSlotKnobAssign);
    }
    (void)m_body->focusSelectedBand();
    return result;
}

HResult View_SelChEQ::onRefresh()
{
    // Goes straight to View_AbstractMain and bypasses any onRefresh of View_AbstractSelCh. The two
    // calls that follow are the same pair that a change on slot 0 triggers.
    const HResult result = View_AbstractMain::onRefresh();
    (void)refreshPage();
    (void)updateMenuState();
    return result;
}

HResult View_SelChEQ::onClose()
{
    // The page gives up its timers, panel keys and lamp before the base class closes it. The lamp
    // is switched off directly, so this works even when the page is no longer the current one.
    m_body->stopTimers();
    m_body->releasePanelKeys();
    (void)setPanelLEDState("Shift", 0, 0);
    return View_AbstractSelCh::onClose();
}

HResult View_SelChEQ::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onNotify(args);
    // Copy and paste sent as notifications end in the same methods as the context menu. A missing
    // key reads as an empty string and matches nothing, and the result stays that of the base
    // class whatever the command did.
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

HResult View_SelChEQ::title(QString& out) const
{
    out = QStringLiteral("EQ");
    return 0;
}

// The GUI system drops a current view whose focus request fails: a page in
// front answers 0 also when no band could take the focus (a kind without
// bands, or the band already focused).
HResult View_SelChEQ::focusFirstWidget()
{
    // The high bit marks a failure, in contrast to the 0 returned when the page is in front but no
    // band took the focus.
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    (void)m_body->moveFocusTo(nullptr);
    return 0;
}

HResult View_SelChEQ::setFocusTo(QWidget* widget)
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    (void)m_body->moveFocusTo(widget);
    return 0;
}

bool View_SelChEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    // Control type 7 goes to the body as the shift key; a null event and every other control go to
    // the base class. The release handler must use the same test, or the body would see a press
    // without its release.
    if (event == nullptr || event->id.controlType() != 7) {
        return View_AbstractSelCh::panelButtonPressEvent(event);
    }
    m_body->shiftPressed();
    return true;
}

bool View_SelChEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr || event->id.controlType() != 7) {
        return View_AbstractSelCh::panelButtonReleaseEvent(event);
    }
    m_body->shiftReleased();
    return true;
}

HResult View_SelChEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // When the base class reports a failure, the change is dropped before anything on the page is
    // touched.
    if (hlib_failed(View_AbstractSelCh::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    // Slot 0 means that the page as a whole must be renewed, so neither the value nor its tag is
    // read.
    if (slot == 0) {
        (void)refreshPage();
        (void)updateMenuState();
        return 0;
    }
    unsigned char tag = 0;
    const HVariant value = data.getValue(false, &tag);
    // The relation decides whether a mix shows one meter or two, and the user decides what the
    // menu offers, so these two are handled here. Everything else belongs to the body, which also
    // receives the value's tag.
    switch (slot) {
    case kSlotRelation:
        (void)updateMeters();
        (void)m_body->updateShiftLamp(false);
        break;
    case kSlotUser:
        (void)updateMenuState();
        (void)m_body->updateShiftLamp(false);
        break;
    default:
        (void)m_body->valueChanged(slot, value, tag);
        break;
    }
    update();
    return 0;
}

// ---------------------------------------------------------------------------
// Page state

HResult View_SelChEQ::refreshPage()
{
    (void)m_body->refresh();
    (void)m_body->moveFocusTo(focusWidget());
    // In the calls that follow, the pair state must come before the meters, because updateMeters
    // reads m_paired and m_partner.
    writeRtaTarget();
    (void)updatePairState();
    (void)updateMeters();
    update();
    return 0;
}

void View_SelChEQ::writeRtaTarget()
{
    if (!m_selectedChannel.isValid()) {
        return;
    }
    // The console's analyser follows the channel whose EQ is shown.
    ModelFramework::TempModelData target;
    // The target is resolved for this one write and is not bound to a slot. If it can't be
    // resolved, the analyser keeps its present target.
    if (hlib_succeeded(resolveParameter(target, QStringLiteral("/Volatile/Meter:0/RTA:0/Target:0")))) {
        (void)target.setValue(HVariant(m_selectedChannel.encode()));
    }
}

// When the pair is known but the partner can't be found, m_paired stays true and m_partner is
// cleared. updateMeters then uses the channel's own index for both sides.
HResult View_SelChEQ::updatePairState()
{
    m_paired = m_selectedChannel.isValid() && m_linkControl->isPaired(m_selectedChannel);
    m_partner = ZorvanChInfo();
    if (m_paired && hlib_failed(m_linkControl->getPartnerChannel(m_selectedChannel, &m_partner))) {
        m_partner = ZorvanChInfo();
    }
    return 0;
}

Widget_PopupMenu* View_SelChEQ::popupMenu() const { return m_popup; }

// Gives null when there is no such meter; assign in updateMeters accepts that.
Widget_Meter* View_SelChEQ::meter(const char* name) const
{
    return findChild<Widget_Meter*>(QLatin1String(name));
}

// Works out the meter type, mono or stereo, and the element numbers from the channel's kind, then
// shows either the mono meter or the left and right ones.
HResult View_SelChEQ::updateMeters()
{
    Widget_Meter* mono = meter("MeterMono");
    Widget_Meter* left = meter("MeterStL");
    Widget_Meter* right = meter("MeterStR");
    const std::int32_t kind = m_selectedChannel.isValid() ? m_selectedChannel.getKind() : -1;
    const std::int32_t i = m_selectedChannel.getIndex();
    // Clearing the lowest bit gives the even member of a pair: index 5 yields 4, so left is 4 and
    // right is 5. Stereo kinds that don't call partnerPair use these numbers.
    const std::int32_t e = i & ~1;
    int type = -1;
    bool stereo = false;
    std::int32_t monoNumber = i;
    std::int32_t l = e;
    std::int32_t r = e + 1;
    // The lower index is always the left side, whichever of the two channels is selected. Example:
    // index 3 with partner 2 and an offset of 32 gives left 34 and right 35.
    const auto partnerPair = [&](std::int32_t offset) {
        const std::int32_t p = m_partner.isValid() ? m_partner.getIndex() : i;
        l = std::min(i, p) + offset;
        r = std::max(i, p) + offset;
    };
    switch (kind) {
    case ZorvanChInfo::kInput:
        type = 0;
        stereo = m_paired;
        partnerPair(0);
        break;
    case ZorvanChInfo::kInput2:
        type = 0;
        stereo = m_paired;
        // These channels are metered after the ordinary inputs, so their index is shifted by the
        // input count, for mono and for pairs alike.
        monoNumber = i + ZorvanChInfo::getInputChannelCount();
        partnerPair(ZorvanChInfo::getInputChannelCount());
        break;
    case ZorvanChInfo::kStIn:
        type = 1;
        stereo = true;
        break;
    case ZorvanChInfo::kFxRtn:
        type = 2;
        stereo = true;
        break;
    case ZorvanChInfo::kMix:
        type = 5;
        // A mix takes its stereo state from the relation slot and not from the pair state, which
        // is why a change of that slot calls updateMeters again.
        stereo = intValue(kSlotRelation) != 0;
        break;
    case ZorvanChInfo::kStMix:
        type = 6;
        stereo = true;
        break;
    case ZorvanChInfo::kMono:
        type = 8;
        break;
    case ZorvanChInfo::kStereo:
        type = 7;
        stereo = true;
        break;
    case ZorvanChInfo::kMatrix:
        type = 10;
        stereo = m_paired;
        partnerPair(0);
        break;
    default:
        break;
    }
    // A kind without a meter case (the Group) shows no level at all rather
    // than the previous channel's: its meters get no source and hide.
    const Widget_Meter::ZorvanMeterAccessor none(25, 25, 0);
    // Hidden meters also lose their source, so none of them keeps following a former channel.
    const auto assign = [&](Widget_Meter* m, bool shown, std::int32_t number) {
        if (m == nullptr) {
            return;
        }
        if (type < 0 || !shown) {
            (void)m->setMeterAccessor(none);
            m->hide();
            return;
        }
        (void)m->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, 6, number));
        m->show();
    };
    assign(mono, !stereo, monoNumber);
    assign(left, stereo, l);
    assign(right, stereo, r);
    // Reports failure for a kind without a meter type, after its meters have been hidden.
    return type < 0 ? 0x80000000u : 0;
}

HResult View_SelChEQ::updateMenuState()
{
    // The -1 closes the list.
    static const int kPermitted[] = {kMenuGainFlat, kMenuDefault, -1};
    return refreshModuleMenu(*this, *contextMenu(), m_selectedChannel, kCopyKindEQ, kMenuCopy, kMenuPaste,
                             kMenuCompare, kPermitted, false);
}

// ---------------------------------------------------------------------------
// Pull-downs

HResult View_SelChEQ::openPopup(const QStringList& items, int current, const char* slot)
{
    // A former pull-down is deleted before the new one is made, so two lists are never open side
    // by side.
    if (m_popup != nullptr) {
        delete m_popup;
    }
    // A QRect made from two points includes both corners: x 550 to 689 is 140 pixels wide. The 49
    // makes the height come out exact, for example 50 to 169 for a list 120 high.
    const QRect panel(QPoint(550, 50), QPoint(689, 49 + Widget_PopupMenu::heightForItems(items.size())));
    // The connection below is made by signature text, so the signal and the slots passed in must
    // all spell the argument as int32_t.
    m_popup = new Widget_PopupMenu(this, panel, items, current);
    (void)m_popup->setNozzle(1, -1);
    (void)connect(m_popup, SIGNAL(selected(int32_t)), this, slot);
    return m_popup->popup(true);
}

void View_SelChEQ::showManualPopup(UIWidgets::PAButton* button)
{
    if (button == nullptr || button->objectName() != QLatin1String("PopupManual")) {
        return;
    }
    // Filters 0 and 1 have no type to choose; 2 to 5 are the bands L, LM, HM and H. The test also
    // turns away a negative filter number.
    const int filter = m_body->filterOf(m_body->focusedHandle());
    if (filter < 2) {
        return;
    }
    // The list names the types (their order is the type index); the current
    // one is the type the button shows.
    const QStringList items = EQPageOps::bandTypeNames(m_selectedChannel.getKind(), filter).mid(0, 3);
    // A list with a single type offers no choice, so none is opened.
    if (items.size() <= 1) {
        return;
    }
    (void)openPopup(items, items.indexOf(m_body->typeNameOf(filter)), SLOT(selectedManualPopup(int32_t)));
}

void View_SelChEQ::paintManualPopup(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        return;
    }
    QPainter p(button);
    const QRect r = button->rect();
    (void)UIWidgets::drawBackground(p, r, 3,
                                    button->isHandled() ? QStringLiteral(":/Common/Button/bt_on")
                                                        : QStringLiteral(":/Common/PullDown/pulldown_bt"));
    const int filter = m_body->filterOf(m_body->focusedHandle());
    // The curve and the name are drawn only for a band with a type and while the button carries a
    // text of its own; otherwise just the background shows.
    const QString type = filter >= 2 && !button->text().isEmpty() ? m_body->typeNameOf(filter) : QString();
    if (type.isEmpty()) {
        return;
    }
    const QColor ink(button->isEnabled() ? QStringLiteral("#dadada") : QStringLiteral("#6c6c6c"));
    // The type's curve in a 36 x 20 box left of its name.
    const QRectF box(10, (r.height() - 20) / 2.0, 36, 20);
    // The box runs from x 10 to 46 and the name starts at 52. In Qt y grows downwards, so
    // box.top() is the raised side of a curve.
    const double x0 = box.left();
    const double x1 = box.right();
    const double yMid = box.center().y();
    QPolygonF shape;
    if (type == QLatin1String("Bell")) {
        shape << QPointF(x0, yMid) << QPointF(x0 + 10, yMid) << QPointF(x0 + 18, box.top())
              << QPointF(x0 + 26, yMid) << QPointF(x1, yMid);
    } else if (type == QLatin1String("Shelf")) {
        // The lowest band's shelf is raised on the left, that of any other band on the right.
        const bool low = filter == 2;
        shape << QPointF(x0, low ? box.top() : yMid) << QPointF(x0 + 12, low ? box.top() : yMid)
              << QPointF(x0 + 24, low ? yMid : box.top()) << QPointF(x1, low ? yMid : box.top());
    } else if (type == QLatin1String("HPF")) {
        shape << QPointF(x0, box.bottom()) << QPointF(x0 + 16, yMid) << QPointF(x1, yMid);
    } else {
        // Any type name not matched above is drawn as a flat line that falls off to the right.
        shape << QPointF(x0, yMid) << QPointF(x0 + 20, yMid) << QPointF(x1, box.bottom());
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 2.0));
    p.drawPolyline(shape);
    (void)UIWidgets::drawText(p, QRect(QPoint(52, r.top()), r.bottomRight()), type, 13, ink,
                              Qt::AlignLeft | Qt::AlignVCenter, -1);
}

void View_SelChEQ::showOneKnobPopup(UIWidgets::PAButton* button)
{
    if (button == nullptr || button->objectName() != QLatin1String("PopupOneKnob")) {
        return;
    }
    const QStringList modes = EQPageOps::oneKnobModes(m_selectedChannel.getKind());
    if (modes.size() <= 1) {
        return;
    }
    // If no mode text is filled in, indexOf gives -1 and the list opens with no current entry.
    QString mode;
    (void)EQPageOps::oneKnobModeText(*this, mode);
    (void)openPopup(modes, modes.indexOf(mode), SLOT(selectedOneKnobPopup(int32_t)));
}

void View_SelChEQ::selectedManualPopup(int32_t index)
{
    // The band is asked for again here, so the type goes to the band that has the focus at the
    // moment of choice. The index itself is the value written: with filter 4, index 1 writes 1 to
    // slot 20.
    const int filter = m_body->filterOf(m_body->focusedHandle());
    if (filter < 2 || index < 0 || index >= EQPageOps::bandTypeNames(m_selectedChannel.getKind(), filter).size()) {
        return;
    }
    // The band's type slot: 11, 16, 20, 24 for L, LM, HM, H.
    static const std::uint32_t kTypeSlots[4] = {11, 16, 20, 24};
    (void)setValue(HVariant(static_cast<std::int32_t>(index)), kTypeSlots[filter - 2]);
}

void View_SelChEQ::selectedOneKnobPopup(int32_t index)
{
    if (index < 0 || index > 2) {
        return;
    }
    ZorvanUserLevelFacade level;
    // The permission is checked before the mode is looked at, so a user without it gets the
    // warning even when choosing the mode already set.
    if (!level.isChannelOperationPermitted(m_selectedChannel, kSeqProcessingGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    // An entry the kind does not list names no mode: nothing is written.
    const QStringList modes = EQPageOps::oneKnobModes(m_selectedChannel.getKind());
    if (index >= modes.size()) {
        return;
    }
    const QString name = modes.at(index);
    QString current;
    (void)EQPageOps::oneKnobModeText(*this, current);
    const EQPageOps::OneKnobMode mode = EQPageOps::oneKnobModeOf(name);
    // Choosing the current mode again ends here, so it neither writes nor asks for confirmation.
    if (name == current || modelData(kSlotOneKnobMode) == nullptr || mode == EQPageOps::kOneKnobUnknown) {
        return;
    }
    if (mode == EQPageOps::kOneKnobVocal || mode == EQPageOps::kOneKnobLoudness) {
        // These reshape the EQ: the confirmation writes the mode on OK.
        const QVariantMap args{
            {QStringLiteral("_MmsAddress"), QString::fromLatin1(modelData(kSlotOneKnobMode)->getAddress())},
            {QStringLiteral("_Value"), name}};
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmEQOneKnob"), args, true);
        return;
    }
    // The mode is stored as Latin-1 text with its closing zero, hence size + 1; QByteArray
    // guarantees that this byte is there.
    const QByteArray text = name.toLatin1();
    (void)setValue(HVariant(text.constData(), text.size() + 1), kSlotOneKnobMode);
}

// ---------------------------------------------------------------------------
// Menu commands

void View_SelChEQ::menuCopy()
{
    // Only a copy that succeeded can change what the menu offers.
    if (hlib_succeeded(copyModule(kCopyKindEQ, m_selectedChannel, kSeqName))) {
        (void)updateMenuState();
    }
}

void View_SelChEQ::menuPaste()
{
    const HResult r = pasteModule(kCopyKindEQ, m_selectedChannel, kSeqName);
    // Result 8 is tested apart from the failures: it too leaves the page as it is.
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshPage();
    }
}

void View_SelChEQ::menuCompare()
{
    const HResult r = compareModule(kCopyKindEQ, m_selectedChannel, kSeqName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshPage();
    }
}

void View_SelChEQ::menuFlat()
{
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, kSeqProcessingGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    // With One Knob on, flat means depth 0, and the method returns before it touches any band
    // gain.
    if (m_body->isOneKnobOn()) {
        if (modelData(kSlotDepth) != nullptr) {
            (void)setValue(HVariant(std::int32_t{0}), kSlotDepth);
        }
        return;
    }
    // Band gains of the visible handles back to their defaults.
    static const std::uint32_t kGainSlots[6] = {0, 0, 13, 18, 22, 26};
    // The gain table needs an entry for each filter; the zeros at 0 and 1 mark filters without a
    // gain, which are passed over.
    for (int filter = 0; filter < ZorvanPEQGraph::kFilters; ++filter) {
        UIWidgets::PAButton* h = m_body->handle(filter);
        ModelFramework::IModelData* gain = kGainSlots[filter] != 0 ? modelData(kGainSlots[filter]) : nullptr;
        // isVisibleTo asks whether the handle would show if the page did, so the result doesn't
        // depend on the page being on screen. Bands with hidden handles keep their gains.
        if (h != nullptr && h->isVisibleTo(this) && gain != nullptr) {
            (void)gain->setValue(gain->getDefault(), 0);
        }
    }
}

void View_SelChEQ::menuDefault()
{
    (void)askModuleDefault(*this, QStringLiteral("View_SelChEQ"), m_selectedChannel, kCopyKindEQ);
}

// ---------------------------------------------------------------------------
// Painting

void View_SelChEQ::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 3), QStringLiteral(":/EQ/EQ_bg_tools"));
    // The dividing line belongs to these two switches and is left out when neither is shown. Their
    // state can change with a value, which is one reason why modelValueChangedEvent ends with
    // update().
    if (m_body->isChildShown("BandL_HPFOn") || m_body->isChildShown("BandH_LPFOn")) {
        p.setPen(QColor(QStringLiteral("#808080")));
        p.drawLine(500, 18, 500, 50);
    }
}

}  // namespace ZORVAN
