/*
 * Gives the GUI's widgets their link to the data models and their handling of events. Parameter
 * addresses are bound to slots through ParameterAddressCache, and values are read and written
 * through the model data behind a slot. event() sorts an incoming event, applies the clickable and
 * typeable gates, offers it to the matching delegate signal and, unless that consumes it, passes
 * it to the widget's own handler. Model change notices take a similar path through
 * deliverValueChange(). Both paths rely on the delegate mask, which must be refreshed before it is
 * tested.
 */
#include "gui_PAWidget.h"

#include "gui_Debug.h"

#include "os_support.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTouchEvent>

namespace UIWidgets {

namespace {

const char* const kPAWidgetFile = "lib/UI/GUISystem/gui_PAWidget";

// Entry i of signals belongs to entry i of bits, so the arrays have to be filled in step. A
// further delegate signal needs both arrays enlarged and the loop limit in refreshDelegateMask()
// raised with them.
struct SignalSet {
    QMetaMethod signals[10];
    std::uint32_t bits[10];
};

const SignalSet& signalSet()
{
    // A function-local static is built on the first call and then shared by all widgets; C++ runs
    // its initialisation once even if threads race for it.
    static const SignalSet set = [] {
        SignalSet s;
        s.signals[0] = QMetaMethod::fromSignal(&PAWidget::delegatePaintEvent);
        s.bits[0] = PAWidget::kDelegatePaint;
        s.signals[1] = QMetaMethod::fromSignal(&PAWidget::delegateMouseEvent);
        s.bits[1] = PAWidget::kDelegateMouse;
        s.signals[2] = QMetaMethod::fromSignal(&PAWidget::delegateTouchEvent);
        s.bits[2] = PAWidget::kDelegateTouch;
        s.signals[3] = QMetaMethod::fromSignal(&PAWidget::delegateKeyEvent);
        s.bits[3] = PAWidget::kDelegateKey;
        s.signals[4] = QMetaMethod::fromSignal(&PAWidget::delegateFocusEvent);
        s.bits[4] = PAWidget::kDelegateFocus;
        s.signals[5] = QMetaMethod::fromSignal(&PAWidget::delegatePanelEncoderEvent);
        s.bits[5] = PAWidget::kDelegatePanelEncoder;
        s.signals[6] = QMetaMethod::fromSignal(&PAWidget::delegatePanelPotentiometerEvent);
        s.bits[6] = PAWidget::kDelegatePanelPotentiometer;
        s.signals[7] = QMetaMethod::fromSignal(&PAWidget::delegatePanelTouchSenseEvent);
        s.bits[7] = PAWidget::kDelegatePanelTouchSense;
        s.signals[8] = QMetaMethod::fromSignal(&PAWidget::delegatePanelButtonEvent);
        s.bits[8] = PAWidget::kDelegatePanelButton;
        s.signals[9] = QMetaMethod::fromSignal(&PAWidget::delegateModelValueChanged);
        s.bits[9] = PAWidget::kDelegateModelValueChanged;
        return s;
    }();
    return set;
}

std::uint32_t nowMs()
{
    // Starts at 0 because the call's result is dropped: if nothing is written, 0 is returned.
    std::uint32_t ms = 0;
    (void)os_getTickCount(&ms);
    return ms;
}

}  // namespace

PAWidget::PAWidget(QWidget* parent) : QWidget(parent)
{
    // Qt delivers touch events as such only to widgets with this attribute; without it
    // touchBeginEvent() and its companions would not be reached.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents);
    // Qt then does not clear the background before a paint event, so a subclass has to cover its
    // whole rectangle or call setOpaque(false).
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Plain assignment is enough here, without setModels(), because a new widget has no slots or
    // children to update yet. With a null parent, or one that is not a PAWidget, both pointers
    // stay null until they are set later.
    if (PAWidget* p = parentPAWidget(parent)) {
        m_model = p->m_model;
        m_expressions = p->m_expressions;
    }
}

PAWidget::~PAWidget()
{
    // unbind() takes the widget as its argument, so it has to run in the destructor's body, while
    // this is still a complete PAWidget and its members exist.
    for (ParameterAddressCache& s : m_slots) {
        (void)s.unbind(*this);
    }
}

// Leaves the address as it came and returns false. The address is a non-const reference, so an
// override can rewrite it in place.
bool PAWidget::expandAddress(QObject* /*origin*/, QString& /*address*/)
{
    return false;
}

void PAWidget::setHandled(bool handled)
{
    // Setting the same state again causes no repaint.
    if (handled != m_handled) {
        m_handled = handled;
        update();
    }
}

// The touch hooks return nothing and so cannot stop an event: event() still hands it to
// QWidget::event() afterwards, and that result is what counts.
void PAWidget::touchBeginEvent(QTouchEvent* /*event*/) {}
void PAWidget::touchUpdateEvent(QTouchEvent* /*event*/) {}
void PAWidget::touchEndEvent(QTouchEvent* /*event*/) {}
// The panel hooks answer false for an event they did not handle. dispatchPanel() passes the answer
// back, and event() returns it without asking QWidget::event().
bool PAWidget::panelEncoderEvent(HUIEncoderEvent* /*event*/) { return false; }
bool PAWidget::panelPotentiometerEvent(HUIEvent* /*event*/) { return false; }
bool PAWidget::panelTouchSenseOnEvent(HUIEvent* /*event*/) { return false; }
bool PAWidget::panelTouchSenseOffEvent(HUIEvent* /*event*/) { return false; }
bool PAWidget::panelButtonPressEvent(HUIButtonEvent* /*event*/) { return false; }
bool PAWidget::panelButtonHoldEvent(HUIButtonEvent* /*event*/) { return false; }
bool PAWidget::panelButtonRepeatEvent(HUIButtonEvent* /*event*/) { return false; }
bool PAWidget::panelButtonReleaseEvent(HUIButtonEvent* /*event*/) { return false; }

HResult PAWidget::modelValueChangedEvent(std::uint32_t /*slot*/, ModelFramework::IModelData& /*data*/)
{
    // An override that does not call this version has to ask for its own repaint if the new value
    // is to show.
    update();
    return 0;
}

// ---------------------------------------------------------------------------
// Models

HResult PAWidget::setModels(ModelFramework::IModelDataCollection* model,
                            Expression::IExpressionCollection* expressions)
{
    // With both pointers unchanged the whole subtree is skipped, so such a call rebinds nothing;
    // refreshParameters() is the way to go through the slots again with the same models.
    if (model == m_model && expressions == m_expressions) {
        return 0;
    }
    m_model = model;
    m_expressions = expressions;
    // Goes to direct children that are PAWidgets. A plain QWidget in between ends the recursion,
    // and PAWidgets beneath it need a call of their own.
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<PAWidget*>(child)) {
            (void)w->setModels(model, expressions);
        }
    }
    // Setting the stored addresses again makes the slots take them with the new models in place,
    // so this has to follow the assignments above. The copy is needed because setParameterList()
    // writes into m_parameterList while reading its argument.
    const QStringList list = m_parameterList;
    (void)setParameterList(list);
    return 0;
}

HResult PAWidget::setSecondaryModel(ModelFramework::IModelDataCollection* model,
                                    Expression::IExpressionCollection* expressions)
{
    // The pointers are not handed to the children, since secondaryModel() finds them by walking up
    // from a child. Only this widget's own addresses are set again below.
    m_secondaryModel = model;
    m_secondaryExpressions = expressions;
    const QStringList list = m_parameterList;
    (void)setParameterList(list);
    return 0;
}

ModelFramework::IModelDataCollection* PAWidget::secondaryModel() const
{
    // The nearest widget with a secondary model wins, beginning with this one. The walk ends at
    // the first parent that is not a PAWidget.
    for (const PAWidget* w = this; w != nullptr; w = parentPAWidget(w->parent())) {
        if (w->m_secondaryModel != nullptr) {
            return w->m_secondaryModel;
        }
    }
    return nullptr;
}

Expression::IExpressionCollection* PAWidget::secondaryExpressionCollection() const
{
    // Keeps the topmost PAWidget reached, whose primary expressions serve as the fallback when no
    // secondary collection is found. It starts as this widget, so it is never null.
    const PAWidget* last = this;
    for (const PAWidget* w = this; w != nullptr; w = parentPAWidget(w->parent())) {
        if (w->m_secondaryExpressions != nullptr) {
            return w->m_secondaryExpressions;
        }
        last = w;
    }
    return last->m_expressions;
}

HResult PAWidget::setParentWidget(QWidget* parent)
{
    // The new parent's models are taken over before the widget moves. A null parent, or one of
    // another class, leaves the present models in place.
    if (auto* p = qobject_cast<PAWidget*>(parent)) {
        (void)setModels(p->m_model, p->m_expressions);
    }
    QWidget::setParent(parent);
    return 0;
}

// ---------------------------------------------------------------------------
// Parameter slots

HResult PAWidget::ensureSlot(std::uint32_t index)
{
    if (index >= kMaxSlots) {
        (void)reportDebugBreak(kPAWidgetFile, 1153);
        return 0x80000001u;
    }
    // Grows both containers together, so that entry i of m_parameterList is the address of slot i.
    // Asking for index 2 on a widget without slots creates slots 0, 1 and 2.
    while (m_slots.size() < index + 1) {
        m_slots.emplace_back();
        m_parameterList.append(QString(""));
    }
    return 0;
}

HResult PAWidget::setParameterList(const QStringList& list)
{
    // An empty list leaves the slots as they are and does not clear them. In the same way a
    // shorter list leaves the slots past its end alone.
    if (list.isEmpty()) {
        return 0;
    }
    HResult result = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QString& entry = list.at(i);
        // A null entry skips its slot. With the entries "a", null, "b", slots 0 and 2 are set, and
        // slot 1 is touched only in that ensureSlot(2) creates it if it is missing.
        if (entry.isNull()) {
            continue;
        }
        const auto index = static_cast<std::uint32_t>(i);
        // A failed entry does not stop the loop. The result keeps the code of the last failure, so
        // 0 means that no entry failed.
        if (hlib_failed(ensureSlot(index))) {
            (void)reportDebugBreak(kPAWidgetFile, 545);
            result = 0x80000001u;
            continue;
        }
        if (hlib_failed(m_slots[index].setAddress(*this, entry))) {
            result = 0x80000000u;
        }
        // The text is stored even when setAddress() failed, so the address is tried again when
        // setModels() next goes through the list.
        m_parameterList[i] = entry;
    }
    update();
    return result;
}

HResult PAWidget::setParameterName(const QString& address, std::uint32_t index, bool repaint)
{
    // Tested before the index, so a null address is accepted without creating a slot or reporting
    // a bad index.
    if (address.isNull()) {
        return 0;
    }
    if (hlib_failed(ensureSlot(index))) {
        (void)reportDebugBreak(kPAWidgetFile, 545);
        return 0x80000001u;
    }
    const HResult r = m_slots[index].setAddress(*this, address);
    m_parameterList[static_cast<int>(index)] = address;
    if (repaint) {
        update();
    }
    return r;
}

QString PAWidget::parameterName(std::uint32_t index) const
{
    // The slot count is also the bound for m_parameterList, as ensureSlot() keeps both at the same
    // length.
    if (index >= m_slots.size()) {
        (void)reportDebugBreak(kPAWidgetFile, 574);
        return QString();
    }
    return m_parameterList.at(static_cast<int>(index));
}

HResult PAWidget::refreshParameters(bool repaint)
{
    // Results are dropped, so one slot that fails to refresh does not keep the others or the
    // children from being refreshed.
    for (ParameterAddressCache& s : m_slots) {
        (void)s.refresh(*this);
    }
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<PAWidget*>(child)) {
            (void)w->refreshParameters(repaint);
        }
    }
    if (repaint) {
        update();
    }
    return 0;
}

const ParameterAddressCache* PAWidget::slot(std::uint32_t index) const
{
    return index < m_slots.size() ? &m_slots[index] : nullptr;
}

ModelFramework::IModelData* PAWidget::modelData(std::uint32_t index) const
{
    // Null covers both an index without a slot and a slot without data, so callers need just one
    // test. Nothing is reported, unlike in expression().
    return index < m_slots.size() ? m_slots[index].data() : nullptr;
}

Expression::IExpression* PAWidget::expression(std::uint32_t index) const
{
    if (index >= m_slots.size()) {
        (void)reportDebugBreak(kPAWidgetFile, 431);
        return nullptr;
    }
    return m_slots[index].expression();
}

HResult PAWidget::setExpression(Expression::IExpression* expression, std::uint32_t index, bool repaint)
{
    // No slot is created here, so ensureSlot() or an address has to come first.
    if (index >= m_slots.size()) {
        (void)reportDebugBreak(kPAWidgetFile, 405);
        return 0x80000001u;
    }
    m_slots[index].setExpression(expression);
    if (repaint) {
        update();
    }
    return 0;
}

HResult PAWidget::value(HVariant& out, std::uint32_t index) const
{
    ModelFramework::IModelData* data = modelData(index);
    // Missing data is no error: the variant is cleared and 0 returned, so the caller has to tell
    // this case from the variant, not from the result.
    if (data == nullptr) {
        (void)out.clear();
        return 0;
    }
    out = data->getValue();
    return 0;
}

std::int32_t PAWidget::intValue(std::uint32_t index) const
{
    HVariant v;
    (void)value(v, index);
    // A result of 0 can thus mean a missing value as well as a value of 0; value() keeps the two
    // apart.
    if (!v.isValid()) {
        return 0;
    }
    return v.toInt();
}

HResult PAWidget::setValue(const HVariant& value, std::uint32_t index)
{
    ModelFramework::IModelData* data = modelData(index);
    // Writing without data does fail, whereas value() reports success for the same slot.
    if (data == nullptr) {
        return 0x80000000u;
    }
    return data->setValue(value, 0);
}

HResult PAWidget::valueOf(HVariant& out, const QString& address) const
{
    (void)out.clear();
    if (m_model == nullptr) {
        return 0;
    }
    // The length passed below counts UTF-8 bytes, not characters. The array needs a name so that
    // constData() stays valid during the call.
    const QByteArray text = address.toUtf8();
    ModelFramework::IModelData* data = nullptr;
    if (hlib_succeeded(m_model->getModelDataByPath(&data, text.constData(), static_cast<unsigned>(text.size()))) &&
        data != nullptr) {
        // Data fetched by path is released once its value has been read, whereas data taken from a
        // slot is not.
        out = data->getValue();
        (void)data->release();
    }
    return 0;
}

HResult PAWidget::setValueOf(const QString& address, const HVariant& value)
{
    if (m_model == nullptr) {
        return 0x80000000u;
    }
    const QByteArray text = address.toUtf8();
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(m_model->getModelDataByPath(&data, text.constData(), static_cast<unsigned>(text.size()))) ||
        data == nullptr) {
        return 0x80000000u;
    }
    // The result is kept so that the data can be released before returning.
    const HResult r = data->setValue(value, 0);
    (void)data->release();
    return r;
}

HResult PAWidget::resolveParameter(ModelFramework::TempModelData& out, const QString& address)
{
    return ParameterAddressCache::resolve(out, *this, address);
}

// ---------------------------------------------------------------------------
// Other operations

PAWidget* PAWidget::findChildByTag(std::uint32_t value, std::uint32_t mask) const
{
    // Returns the first match among the direct children. With mask 0xFF00 and value 0x1200, a tag
    // of 0x1234 matches, since 0x1234 & 0xFF00 is 0x1200. A value with bits outside the mask
    // matches nothing.
    for (QObject* child : children()) {
        auto* w = qobject_cast<PAWidget*>(child);
        if (w != nullptr && (w->m_tag & mask) == value) {
            return w;
        }
    }
    return nullptr;
}

void PAWidget::setTag(std::uint32_t tag)
{
    m_tag = tag;
    update();
}

void PAWidget::setTypeable(bool on)
{
    m_typeable = on;
    update();
}

void PAWidget::setEditable(bool on)
{
    m_editable = on;
    update();
}

void PAWidget::setDebuggable(bool on)
{
    m_debuggable = on;
    update();
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<PAWidget*>(child)) {
            w->setDebuggable(on);
        }
    }
}

HResult PAWidget::setOpaque(bool on)
{
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    return 0;
}

bool PAWidget::isOpaque() const
{
    return testAttribute(Qt::WA_OpaquePaintEvent);
}

PAWidget* PAWidget::parentPAWidget(QObject* object)
{
    return object != nullptr ? qobject_cast<PAWidget*>(object) : nullptr;
}

std::uint32_t PAWidget::delegateMask()
{
    // Connections may have changed since the last event, so the cached mask is brought up to date
    // first.
    refreshDelegateMask();
    return m_delegateMask;
}

// ---------------------------------------------------------------------------
// Events

void PAWidget::connectNotify(const QMetaMethod& /*signal*/)
{
    // Only marks the mask as stale, so a run of connects costs one recomputation at the next use.
    // The signal is not looked at, and an unrelated one marks it too.
    m_maskDirty = true;
}

void PAWidget::disconnectNotify(const QMetaMethod& /*signal*/)
{
    m_maskDirty = true;
}

void PAWidget::refreshDelegateMask()
{
    if (!m_maskDirty) {
        return;
    }
    const SignalSet& set = signalSet();
    std::uint32_t mask = 0;
    // With only the paint and key delegates connected the mask becomes 0x1 | 0x8 = 0x9.
    for (int i = 0; i < 10; ++i) {
        if (isSignalConnected(set.signals[i])) {
            mask |= set.bits[i];
        }
    }
    m_delegateMask = mask;
    m_maskDirty = false;
}

bool PAWidget::emitDelegate(std::uint32_t bit, QEvent* e)
{
    // Tests the mask as it stands, so the caller must have called refreshDelegateMask(); otherwise
    // a new connection would be missed.
    if ((m_delegateMask & bit) == 0) {
        return false;
    }
    // Starts as true, so a connected slot that leaves the flag alone consumes the event. It has to
    // set false for the widget's own handler to run as well.
    bool consumed = true;
    const PanelEventTypes& t = PanelEventTypes::get();
    // The bit alone decides the cast, so event() has to pair each bit with the right event class.
    switch (bit) {
    case kDelegatePaint:
        Q_EMIT delegatePaintEvent(*this, *static_cast<QPaintEvent*>(e), consumed);
        break;
    case kDelegateMouse:
        Q_EMIT delegateMouseEvent(*this, *static_cast<QMouseEvent*>(e), consumed);
        break;
    case kDelegateTouch:
        Q_EMIT delegateTouchEvent(*this, *static_cast<QTouchEvent*>(e), consumed);
        break;
    case kDelegateKey:
        Q_EMIT delegateKeyEvent(*this, *static_cast<QKeyEvent*>(e), consumed);
        break;
    case kDelegateFocus:
        Q_EMIT delegateFocusEvent(*this, *static_cast<QFocusEvent*>(e), consumed);
        break;
    case kDelegatePanelEncoder:
        Q_EMIT delegatePanelEncoderEvent(*this, *static_cast<HUIEncoderEvent*>(e), consumed);
        break;
    case kDelegatePanelPotentiometer:
        Q_EMIT delegatePanelPotentiometerEvent(*this, *static_cast<HUIPotentiometerEvent*>(e), consumed);
        break;
    case kDelegatePanelTouchSense:
        Q_EMIT delegatePanelTouchSenseEvent(*this, *static_cast<HUITouchSenseEvent*>(e), consumed);
        break;
    case kDelegatePanelButton:
        Q_EMIT delegatePanelButtonEvent(*this, *static_cast<HUIButtonEvent*>(e), consumed);
        break;
    // A model value change carries no QEvent and has no case here; deliverValueChange() emits that
    // signal.
    default:
        return false;
    }
    (void)t;
    return consumed;
}

bool PAWidget::dispatchPanel(QEvent* e)
{
    const PanelEventTypes& t = PanelEventTypes::get();
    const QEvent::Type type = e->type();
    // The panel types are read from an object rather than being constants, so they are compared
    // one after the other instead of in a switch.
    if (type == t.encoder) {
        return panelEncoderEvent(static_cast<HUIEncoderEvent*>(e));
    }
    if (type == t.potentiometer) {
        return panelPotentiometerEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.touchSenseOn) {
        return panelTouchSenseOnEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.touchSenseOff) {
        return panelTouchSenseOffEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.buttonPress) {
        return panelButtonPressEvent(static_cast<HUIButtonEvent*>(e));
    }
    if (type == t.buttonHold) {
        return panelButtonHoldEvent(static_cast<HUIButtonEvent*>(e));
    }
    if (type == t.buttonRepeat) {
        return panelButtonRepeatEvent(static_cast<HUIButtonEvent*>(e));
    }
    if (type == t.buttonRelease) {
        return panelButtonReleaseEvent(static_cast<HUIButtonEvent*>(e));
    }
    return false;
}

bool PAWidget::event(QEvent* e)
{
    if (e == nullptr) {
        return false;
    }
    // Has to come first, because emitDelegate() does not refresh the mask.
    refreshDelegateMask();
    const PanelEventTypes& t = PanelEventTypes::get();
    const QEvent::Type type = e->type();
    std::uint32_t bit = 0;
    bool panel = false;
    if (type == t.encoder) {
        bit = kDelegatePanelEncoder;
        panel = true;
    } else if (type == t.potentiometer) {
        bit = kDelegatePanelPotentiometer;
        panel = true;
    } else if (type == t.touchSenseOn || type == t.touchSenseOff) {
        bit = kDelegatePanelTouchSense;
        panel = true;
    } else if (PanelEventTypes::isButton(type)) {
        bit = kDelegatePanelButton;
        panel = true;
    } else {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // The event is ignored yet reported as processed; Qt then offers an ignored mouse
            // event to the parent widget. Neither a delegate nor a handler of this widget sees it.
            if (!m_clickable) {
                e->ignore();
                return true;
            }
            auto* me = static_cast<QMouseEvent*>(e);
            if (m_synthesizeDoubleClick && type == QEvent::MouseButtonPress) {
                const std::uint32_t now = nowMs();
                // With an interval of 400, presses at 1000 and 1300 are 300 apart and make a pair.
                // Unsigned subtraction also holds when the counter wraps: 0x10 - 0xFFFFFFF0 is
                // 0x20, or 32.
                if (now - m_lastPressTime < static_cast<std::uint32_t>(QApplication::doubleClickInterval())) {
                    QMouseEvent dbl(QEvent::MouseButtonDblClick, me->localPos(), me->windowPos(), me->screenPos(),
                                    me->button(), me->buttons(), me->modifiers());
                    // Enters event() again, but as a double click, which skips this branch and so
                    // cannot produce another one. It replaces the second press, which goes no
                    // further.
                    QApplication::sendEvent(this, &dbl);
                    // Forgets the pair, so that once the counter is past the interval a third
                    // quick press starts a new pair instead of joining the second.
                    m_lastPressTime = 0;
                    return true;
                }
                m_lastPressTime = now;
            }
            bit = kDelegateMouse;
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The same gate for keys: Qt offers an ignored key event to the parent widget.
            if (!m_typeable) {
                e->ignore();
                return true;
            }
            bit = kDelegateKey;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            bit = kDelegateFocus;
            break;
        case QEvent::Paint:
            bit = kDelegatePaint;
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            bit = kDelegateTouch;
            break;
        case QEvent::DynamicPropertyChange:
            // A dynamic property may affect what is painted. The event ends here and reaches
            // neither a delegate nor QWidget::event().
            update();
            return true;
        default:
            break;
        }
    }
    // The delegate comes before the widget's own handling; a consumed paint event, for instance,
    // means that paintEvent() is not called.
    if (bit != 0 && emitDelegate(bit, e)) {
        return true;
    }
    if (panel) {
        return dispatchPanel(e);
    }
    switch (type) {
    case QEvent::Paint:
        // Returns without QWidget::event(), which would call paintEvent() a second time.
        paintEvent(static_cast<QPaintEvent*>(e));
        return true;
    case QEvent::TouchBegin:
        touchBeginEvent(static_cast<QTouchEvent*>(e));
        break;
    case QEvent::TouchUpdate:
        touchUpdateEvent(static_cast<QTouchEvent*>(e));
        break;
    case QEvent::TouchEnd:
        touchEndEvent(static_cast<QTouchEvent*>(e));
        break;
    default:
        break;
    }
    // Mouse, key and focus events that were not consumed arrive here as well, and QWidget::event()
    // calls their usual handlers, such as mousePressEvent().
    return QWidget::event(e);
}

void PAWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_debuggable) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect() covers one pixel more than the rectangle's size each way, so
    // a 100 by 50 widget is outlined with 99 by 49.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::yellow);
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

// ---------------------------------------------------------------------------
// Model observers

HResult PAWidget::deliverValueChange(std::uint32_t slotIndex, ModelFramework::IModelData& data)
{
    // Both observer methods refresh the mask before they come here.
    if ((m_delegateMask & kDelegateModelValueChanged) != 0) {
        bool consumed = true;
        Q_EMIT delegateModelValueChanged(*this, slotIndex, data, consumed);
        if (consumed) {
            return 0;
        }
    }
    return modelValueChangedEvent(slotIndex, data);
}

HResult PAWidget::onChangeModelData(ModelFramework::IModelData* sender, unsigned reason)
{
    // Notices for a hidden widget, or with a reason other than 1, are dropped without an error.
    if (!isVisible() || reason != 1 || sender == nullptr) {
        return 0;
    }
    refreshDelegateMask();
    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        // Delivery ends with the first match: if two slots hold the same data object, the one with
        // the lower index is reported.
        if (m_slots[i].data() == sender) {
            return deliverValueChange(i, *sender);
        }
    }
    return 0;
}

HResult PAWidget::onChangeModelNode(ModelFramework::IModelDataCollection* sender, const std::uint32_t* indexAddress,
                                    std::uint32_t wordCount, unsigned /*reason*/)
{
    // Tested before the arguments, so a hidden widget returns 0 even for a null address.
    if (!isVisible()) {
        return 0;
    }
    if (indexAddress == nullptr || wordCount == 0 || sender == nullptr) {
        return 0x80000001u;
    }
    refreshDelegateMask();
    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        const ParameterAddressCache& s = m_slots[i];
        // Only the node's own words are compared (a node of the sender has
        // no more levels than the address delivered); its buffer has the
        // length of the model's deepest address, longer than the addresses
        // of a shallower field.
        if (!s.isNodeBinding() || s.model() != sender || !sender->isSameNode(s.nodeIndices().data(), indexAddress)) {
            continue;
        }
        ModelFramework::IModelData* data = nullptr;
        const HResult r = sender->getModelData(&data, indexAddress, wordCount);
        // A node that cannot be fetched for this slot does not end the search; a later slot may
        // still match.
        if (hlib_failed(r)) {
            continue;
        }
        if (data == nullptr) {
            return r;
        }
        // The data is released right after the delivery, so a handler must not keep the bare
        // reference beyond its call.
        const HResult result = deliverValueChange(i, *data);
        (void)data->release();
        return result;
    }
    return 0;
}

}  // namespace UIWidgets
