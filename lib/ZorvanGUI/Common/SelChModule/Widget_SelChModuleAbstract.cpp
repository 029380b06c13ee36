/*
 * Gives the module panels their common link between keyboard focus, module selection and the open
 * button. Slot 0 is the meeting point: a label that gains focus or a released open button writes
 * the panel's own kind there, and modelValueChangedEvent answers a change of that slot by
 * restoring or dropping focus. The name of the last focused label survives in m_lastFocusName, so
 * a panel that loses the selection can later return to the same label. Derived panels must set
 * m_moduleKind and m_viewName themselves, and may override the paint, refresh, meter and lamp
 * hooks that do little or nothing here.
 */
#include "Widget_SelChModuleAbstract.h"

#include "Widget_ParameterLabel.h"
#include "ZorvanGUISystem.h"
#include "ZorvanKeyServices.h"
#include "ZorvanView.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygonF>

#include <algorithm>

namespace ZORVAN {

Widget_SelChModuleAbstract::Widget_SelChModuleAbstract(QWidget* parent)
    : UIWidgets::PAWidget(parent), m_chInfo(ZorvanChInfo::kInvalidCode)
{
    // Slot 0 holds a console-wide address without "#SEL_CH", so the selection can be followed
    // before a channel is given. Until a derived constructor sets m_moduleKind it is kModuleUnset,
    // which equals none of the module kinds.
    setObjectName(QStringLiteral("Widget_SelChModuleAbstract"));
    (void)setOpaque(false);
    (void)setParameterName(QLatin1String(kSelectedModuleAddress), 0, true);
}

Widget_SelChModuleAbstract::~Widget_SelChModuleAbstract() = default;

QRect Widget_SelChModuleAbstract::panelRect(std::int32_t moduleKind)
{
    // The corners are inclusive: (108, 0) to (353, 88) is 246 pixels wide and 89 high, and the PEQ
    // panel starting at row 91 leaves two free rows below it.
    switch (moduleKind) {
    case kModuleInput:
        return QRect(QPoint(108, 0), QPoint(353, 88));
    case kModulePEQ:
        return QRect(QPoint(108, 91), QPoint(550, 425));
    case kModuleGate:
    case kModuleGEQ:
        return QRect(QPoint(553, 0), QPoint(796, 211));
    case kModuleComp:
        return QRect(QPoint(553, 214), QPoint(796, 425));
    default:
        return QRect();
    }
}

// Each call makes new children and overwrites the stored pointers, so a panel calls this once.
// When the touch area cannot be made, the button already exists and stays in m_openButton although
// the call reports failure.
HResult Widget_SelChModuleAbstract::createOpenButton(const QRect& buttonRect, const QRect& touchRect)
{
    m_openButton = new (std::nothrow) UIWidgets::PAButton(this, 2, QString(), 0);
    if (m_openButton == nullptr) {
        return 0x80000000u;
    }
    m_openButton->setObjectName(QStringLiteral("OpenButton"));
    m_openButton->setGeometry(buttonRect);
    (void)m_openButton->setOpaque(false);
    (void)connect(m_openButton, &UIWidgets::PAButton::released, this,
                  &Widget_SelChModuleAbstract::releasedOpenButton);
    (void)connect(m_openButton, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &Widget_SelChModuleAbstract::paintOpenButton);
    // A default QRect() has width and height 0 and means that no touch area is wanted;
    // m_openTouchArea then stays null.
    if (touchRect.width() == 0 && touchRect.height() == 0) {
        return 0;
    }
    m_openTouchArea = new (std::nothrow) UIWidgets::PABase(this);
    if (m_openTouchArea == nullptr) {
        return 0x80000000u;
    }
    m_openTouchArea->setObjectName(QStringLiteral("OpenTouchArea"));
    m_openTouchArea->setGeometry(touchRect);
    (void)m_openTouchArea->setOpaque(false);
    m_openTouchArea->setClickable(true);
    (void)m_openTouchArea->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    (void)connect(m_openTouchArea, &UIWidgets::PAWidget::delegateMouseEvent, this,
                  &Widget_SelChModuleAbstract::mouseEventOpenButtonWrapper);
    // The button stays above the area so that a press on it reaches it directly.
    m_openButton->raise();
    return 0;
}

bool Widget_SelChModuleAbstract::isSelectedModule() const
{
    // kModuleInput is 0, so the null check keeps an unbound slot from passing as a selection of
    // the input panel.
    return modelData(0) != nullptr && intValue(0) == m_moduleKind;
}

bool Widget_SelChModuleAbstract::isInCurrentView() const
{
    // The nearest ZorvanView above the panel decides. It is tested before the PAWidget check, so
    // the view itself need not pass that check, while any other ancestor that is not a PAWidget
    // ends the search with false.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* view = qobject_cast<ZorvanView*>(w)) {
            return view->isCurrentView();
        }
        if (qobject_cast<UIWidgets::PAWidget*>(w) == nullptr) {
            return false;
        }
    }
    return false;
}

QList<Widget_ParameterLabel*> Widget_SelChModuleAbstract::valueLabels() const
{
    // findChildren searches the whole subtree, so labels nested inside other child widgets are
    // found too. The list is built anew on each call.
    return findChildren<Widget_ParameterLabel*>();
}

Widget_ParameterLabel* Widget_SelChModuleAbstract::focusedValueLabel() const
{
    for (Widget_ParameterLabel* label : valueLabels()) {
        if (label->hasFocus() && label->isVisible()) {
            return label;
        }
    }
    return nullptr;
}

bool Widget_SelChModuleAbstract::expandAddress(QObject* /*origin*/, QString& address)
{
    // Without a valid channel the address is left as it is and the answer is true. With one the
    // answer is false, even for an address that has no "#SEL_CH" in it.
    if (!m_chInfo.isValid()) {
        return true;
    }
    if (address.contains(QLatin1String("#SEL_CH"))) {
        address.replace(QStringLiteral("#SEL_CH"),
                        QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress)));
    }
    return false;
}

HResult Widget_SelChModuleAbstract::setChInfo(const ZorvanChInfo& channel)
{
    // The channel is stored first because expandAddress reads m_chInfo when the slots are bound
    // again. refreshContents runs last, so overrides see the new channel.
    m_chInfo = channel;
    (void)refreshParameters(true);
    return refreshContents();
}

HResult Widget_SelChModuleAbstract::updateMeters() { return 0; }

HResult Widget_SelChModuleAbstract::clearChildFocus()
{
    for (Widget_ParameterLabel* label : valueLabels()) {
        if (label->hasFocus()) {
            label->clearFocus();
        }
    }
    return 0;
}

HResult Widget_SelChModuleAbstract::restoreChildFocus()
{
    // A panel outside the current view counts as success and keeps its remembered name for a later
    // call.
    if (!isInCurrentView()) {
        return 0;
    }
    if (m_lastFocusName.isEmpty()) {
        return 0x80000000u;
    }
    for (Widget_ParameterLabel* label : valueLabels()) {
        // Labels are told apart by object name alone. If several share the remembered name, the
        // first visible and enabled one gets the focus.
        if (label->isVisible() && label->isEnabled() && label->objectName() == m_lastFocusName) {
            label->setFocus(Qt::OtherFocusReason);
            return 0;
        }
    }
    return 0x80000000u;
}

HResult Widget_SelChModuleAbstract::setViewArgs(const QVariantMap& args)
{
    m_viewArgs = args;
    return 0;
}

HResult Widget_SelChModuleAbstract::openModuleView()
{
    if (m_viewName.isEmpty()) {
        return 0x80000000u;
    }
    auto* gui = qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
    if (gui == nullptr) {
        return 0x80000000u;
    }
    // The scroll position goes into a copy, so m_viewArgs keeps what setViewArgs stored. An
    // existing "_ScrollVertical" is replaced, and without an overview holder the arguments are
    // passed on as they are.
    QVariantMap args = m_viewArgs;
    if (UIWidgets::ViewHolder* overview = gui->viewHolder(QStringLiteral("View_Overview"))) {
        args.insert(QStringLiteral("_ScrollVertical"), overview->info().property(QStringLiteral("_ChBarScroll")));
    }
    return gui->openView(m_viewName, args, true);
}

HResult Widget_SelChModuleAbstract::paintBackground(QPainter& /*painter*/) { return 0; }
HResult Widget_SelChModuleAbstract::refreshContents() { return 0; }
HResult Widget_SelChModuleAbstract::paintForeground(QPainter& /*painter*/) { return 0; }

HResult Widget_SelChModuleAbstract::updateShiftLamp(bool /*forceOff*/)
{
    (void)setPanelLEDState("Shift", 0, 0);
    return 0;
}

HResult Widget_SelChModuleAbstract::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& /*data*/)
{
    if (slot != 0) {
        return 0;
    }
    Widget_ParameterLabel* focused = focusedValueLabel();
    // A label that already has the focus is left alone. When the user focuses a label,
    // focusEventChildren writes slot 0, and the change that comes back must not move the focus
    // elsewhere.
    if (isSelectedModule()) {
        if (focused == nullptr) {
            (void)restoreChildFocus();
        }
        (void)updateShiftLamp(false);
    } else {
        // The name has to be taken before clearChildFocus, since afterwards no label has the focus
        // and restoreChildFocus would have nothing to look for.
        if (focused != nullptr) {
            m_lastFocusName = focused->objectName();
        }
        (void)clearChildFocus();
    }
    return 0;
}

void Widget_SelChModuleAbstract::focusEventChildren(UIWidgets::PAWidget& widget, QFocusEvent& event,
                                                    bool& consumed)
{
    consumed = false;
    // The name is recorded before slot 0 is written, because the write can lead to
    // modelValueChangedEvent and from there to restoreChildFocus, which looks up this name.
    if (event.type() == QEvent::FocusIn) {
        m_lastFocusName = widget.objectName();
        (void)setValue(HVariant(m_moduleKind), 0);
    }
}

void Widget_SelChModuleAbstract::paintOpenButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& consumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        consumed = false;
        return;
    }
    QPainter painter(button);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                               button->isHandled() ? QStringLiteral(":/Common/Button/bt_jump_off_handled")
                                                   : QStringLiteral(":/Common/Button/bt_jump_off"));
    // The jump arrow: out of the panel to its page, up and to the right.
    const QRectF box = QRectF(button->rect()).adjusted(0, 0, -1, -1);
    // All arrow points derive from side. A 51 by 51 button gives a 50 by 50 box, side 18 and
    // centre (25, 25): the shaft runs from (16, 34) to the tip (34, 16), and the two head strokes
    // are 10.8 long.
    const double side = std::min(box.width(), box.height()) * 0.36;
    const QPointF c = box.center();
    const QPointF tip(c.x() + side / 2, c.y() - side / 2);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#dadada")), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(c.x() - side / 2, c.y() + side / 2), tip);
    painter.drawPolyline(QPolygonF({QPointF(tip.x() - side * 0.6, tip.y()), tip, QPointF(tip.x(), tip.y() + side * 0.6)}));
}

void Widget_SelChModuleAbstract::mouseEventOpenButtonWrapper(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event,
                                                             bool& /*consumed*/)
{
    if (m_openButton == nullptr) {
        return;
    }
    // Map the position into the button so that it counts as a press on it.
    const QPointF local = m_openButton->mapFromGlobal(event.globalPos());
    // The event keeps its type, buttons and modifiers, so press, move and release each arrive at
    // the button as such. sendEvent delivers before it returns, which is why an event on the stack
    // is enough.
    QMouseEvent forwarded(event.type(), local, event.windowPos(), event.screenPos(), event.button(), event.buttons(),
                          event.modifiers(), Qt::MouseEventSynthesizedByApplication);
    (void)QCoreApplication::sendEvent(m_openButton, &forwarded);
}

// Presses forwarded from the touch area end here too, through the button's own released signal.
// The module is selected before its page is opened.
void Widget_SelChModuleAbstract::releasedOpenButton(UIWidgets::PAButton* /*button*/)
{
    (void)setValue(HVariant(m_moduleKind), 0);
    (void)openModuleView();
}

void Widget_SelChModuleAbstract::paintEvent(QPaintEvent* /*event*/)
{
    // One painter serves both hooks, so a pen, opacity or transform that paintBackground leaves
    // set still applies in paintForeground.
    QPainter painter(this);
    (void)paintBackground(painter);
    (void)paintForeground(painter);
}

}  // namespace ZORVAN
