/*
 * Builds the selected channel's EQ panel and passes its events on to a ZorvanEQBody, which does
 * the editing. The constructor creates the child widgets, then the body that attaches to them, and
 * binds the parameter slots last, so that a value change finds the body in place. Model changes,
 * the Shift key, focus and timers then run from the panel to the body, which asks back through the
 * eq functions for channel kind, focus permission and the lamp. The panel itself keeps the
 * channel's part: address expansion, the analyser target and the background painting.
 */
#include "Widget_SelChModuleEQ.h"

#include "ZorvanEQPageOps.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanKeyServices.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace ZORVAN {

namespace {

// The index is the slot number given to setParameterName, so the order is fixed: slotToHandleTag
// and the slot constants count on it. Entry 0 is null and the binding loop starts at 1; entries 30
// and 31 must stay in step with kSlotBandSelect and kSlotRtaOffset.
const char* const kEqPanelSlots[] = {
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
    "/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:#CATEGORY",
    "/ConsoleSetup/Preference:0/RTA:0/Offset:0",
};
constexpr std::uint32_t kEqPanelSlotCount = sizeof(kEqPanelSlots) / sizeof(kEqPanelSlots[0]);

// The panel draws no analyser foot: only the piano or nothing.
const ZorvanEQLayout kEqPanelLayout = {&ZorvanPEQGraph::panelGeometry(),
                                       ":/SelChView/EQ/",
                                       QPoint(4, 0),
                                       4,
                                       false,
                                       Widget_SelChModuleEQ::kSlotBandSelect,
                                       Widget_SelChModuleEQ::kSlotRtaOffset};

}  // namespace

Widget_SelChModuleEQ::Widget_SelChModuleEQ(QWidget* parent) : Widget_SelChModuleAbstract(parent)
{
    setObjectName(QStringLiteral("Widget_SelChModuleEQ"));
    m_viewName = QStringLiteral("View_SelChEQ");
    m_moduleKind = kModulePEQ;
    resize(kWidth, kHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, panelTable());
    (void)createOpenButton(QRect(QPoint(412, 6), QPoint(437, 34)), QRect(QPoint(412, 0), QPoint(471, 51)));
    m_body = new ZorvanEQBody(this, this, kEqPanelLayout);
    (void)m_body->attach();
    if (auto* oneKnob = findChild<UIWidgets::PAButton*>(QStringLiteral("OneKnobOn"))) {
        m_shake = new QPropertyAnimation(oneKnob, "pos", this);
        m_shake->setDuration(300);
        // The key frames are offsets from the laid-out position, so the shake ends where it began:
        // a button at x 142 goes to 146, 138, 144 and back to 142 within the 300 ms.
        const QPoint p = oneKnob->pos();
        m_shake->setKeyValueAt(0.0, p);
        m_shake->setKeyValueAt(0.25, p + QPoint(4, 0));
        m_shake->setKeyValueAt(0.5, p - QPoint(4, 0));
        m_shake->setKeyValueAt(0.75, p + QPoint(2, 0));
        m_shake->setKeyValueAt(1.0, p);
        m_body->setShakeAnimation(m_shake);
    }
    for (std::uint32_t s = 1; s < kEqPanelSlotCount; ++s) {
        (void)setParameterName(QLatin1String(kEqPanelSlots[s]), s, false);
    }
}

// The body's timers stop first, so that none fires into a panel that is being torn down.
Widget_SelChModuleEQ::~Widget_SelChModuleEQ() { m_body->stopTimers(); }

// Type, frequency and gain of a band lead to that band's handle, and the HPF and LPF frequencies
// to theirs: slot 17, the frequency of Band:0, gives tag 6. Q, slope and switch slots give
// kNoHandleTag.
int Widget_SelChModuleEQ::slotToHandleTag(std::uint32_t slot)
{
    switch (slot) {
    case 3:
        return 3;
    case 6:
        return 4;
    case 11: case 12: case 13:
        return 5;
    case 16: case 17: case 18:
        return 6;
    case 20: case 21: case 22:
        return 7;
    case 24: case 25: case 26:
        return 8;
    default:
        return kNoHandleTag;
    }
}

// ---------------------------------------------------------------------------
// The body's questions

std::int32_t Widget_SelChModuleEQ::eqChannelKind() const { return chInfo().isValid() ? chInfo().getKind() : -1; }

bool Widget_SelChModuleEQ::eqMayMoveFocus() const { return isInCurrentView(); }

HResult Widget_SelChModuleEQ::eqShiftLamp(bool clear, bool lit)
{
    // Only the current module in front lights the lamp; anyone may clear it.
    if (!clear && !(isInCurrentView() && isSelectedModule())) {
        return 0;
    }
    return setPanelLEDState("Shift", lit ? 1 : 0, 0);
}

HResult Widget_SelChModuleEQ::updateShiftLamp(bool forceOff) { return m_body->updateShiftLamp(forceOff); }

// ---------------------------------------------------------------------------
// Addresses, channel and parameter changes

bool Widget_SelChModuleEQ::expandAddress(QObject* origin, QString& address)
{
    // The base replaces its own placeholders first. #CATEGORY then becomes the channel kind as a
    // number, or -1 without a valid channel, and the base's answer is returned unchanged either
    // way.
    const bool answer = Widget_SelChModuleAbstract::expandAddress(origin, address);
    if (address.contains(QLatin1String("#CATEGORY"))) {
        address.replace(QStringLiteral("#CATEGORY"), QString::number(eqChannelKind()));
    }
    return answer;
}

// Without a valid channel nothing is written, so the analyser keeps its last target.
void Widget_SelChModuleEQ::writeRtaTarget()
{
    if (chInfo().isValid()) {
        (void)setValueOf(QStringLiteral("/Volatile/Meter:0/RTA:0/Target:0"),
                         HVariant(static_cast<std::uint32_t>(chInfo().encode())));
    }
}

HResult Widget_SelChModuleEQ::refreshContents()
{
    (void)m_body->refresh();
    writeRtaTarget();
    update();
    return 0;
}

HResult Widget_SelChModuleEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // A failure in the base ends the handling before the body hears of the change. After that a
    // repaint is requested only if the body answers true.
    const HResult base = Widget_SelChModuleAbstract::modelValueChangedEvent(slot, data);
    if (hlib_failed(base)) {
        return base;
    }
    unsigned char tag = 0;
    const HVariant value = data.getValue(false, &tag);
    if (m_body->valueChanged(slot, value, tag)) {
        update();
    }
    return 0;
}

HResult Widget_SelChModuleEQ::restoreChildFocus()
{
    // Out of the current view the focus is left alone, and this counts as success.
    if (!isInCurrentView()) {
        return 0;
    }
    return m_body->moveFocusTo(EQPageOps::focusedPAWidget(this));
}

bool Widget_SelChModuleEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    // Control type 7 is the key the body treats as Shift. Other keys, and a null event, are passed
    // over, and the answer is true in every case.
    if (event != nullptr && event->id.controlType() == 7) {
        m_body->shiftPressed();
    }
    return true;
}

bool Widget_SelChModuleEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event != nullptr && event->id.controlType() == 7) {
        m_body->shiftReleased();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Painting and timers

HResult Widget_SelChModuleEQ::paintBackground(QPainter& painter)
{
    return UIWidgets::drawPixmap(painter, QPoint(4, 55), QStringLiteral(":/SelChView/EQ/EQ_bg_base_graph"));
}

void Widget_SelChModuleEQ::paintEvent(QPaintEvent* event)
{
    // The base paints first, so the tool strip and the divider lie on top of what it drew.
    Widget_SelChModuleAbstract::paintEvent(event);
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(137, 6), QStringLiteral(":/SelChView/EQ/EQ_bg_tools"));
    // The divider belongs to the band's ON switch, which starts at 193 + 160 = 353, right of the
    // line at x 337. With neither switch shown there is nothing to divide.
    if (m_body->isChildShown("BandL_HPFOn") || m_body->isChildShown("BandH_LPFOn")) {
        p.setPen(QColor(QStringLiteral("#808080")));
        p.drawLine(337, 11, 337, 45);
    }
}

void Widget_SelChModuleEQ::showEvent(QShowEvent* event)
{
    Widget_SelChModuleAbstract::showEvent(event);
    m_body->startTimers();
}

void Widget_SelChModuleEQ::hideEvent(QHideEvent* event)
{
    // The reverse of showEvent: the timers stop before the base handles the hiding, so a hidden
    // panel does not keep them running.
    m_body->stopTimers();
    Widget_SelChModuleAbstract::hideEvent(event);
}

}  // namespace ZORVAN
