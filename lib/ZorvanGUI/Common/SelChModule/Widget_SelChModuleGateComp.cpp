/*
 * Runs the graph, threshold handle, meters and labels that the dynamics panels have in common. A
 * press on the graph base starts a short timer; its expiry, or an earlier release, grabs the
 * handle, and later moves go through setThresholdFromPoint and placeThresholdHandle, so the handle
 * follows the curve and not the pointer. Focus on the handle drives a looping time line whose
 * value sets the opacity of the focus picture. setChInfo chooses the meter sources for a channel,
 * and updateMeters passes their level to the curve at each call. A subclass has to call buildPanel
 * once from its constructor; the other methods check for a missing curve, handle or meter.
 */
#include "Widget_SelChModuleGateComp.h"

#include "Widget_AbstractCurve.h"
#include "Widget_ParameterLabel.h"
#include "ZorvanMeterPool.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimeLine>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace ZORVAN {

namespace {

// Rises from 0 to 1 and falls back to 0 once per period.
qreal gateCompBlinkShape(qreal t) { return (std::sin(t * M_PI * 2.0 - M_PI_2) + 1.0) / 2.0; }

constexpr const char* kGateCompHandle = ":/SelChView/GateComp/gatecomp_handle_thres";
constexpr const char* kGateCompHandleHandled = ":/SelChView/GateComp/gatecomp_handle_thres_handled";
constexpr const char* kGateCompHandleFocus = ":/SelChView/GateComp/gatecomp_handle_focus_thres";
constexpr const char* kGateCompBackground = ":/SelChView/GateComp/gatecomp_bg";

}  // namespace

Widget_SelChModuleGateComp::Widget_SelChModuleGateComp(QWidget* parent)
    : Widget_SelChModuleAbstract(parent), m_blinkTimeLine(new QTimeLine(1000, this))
{
    // This replaces the 1000 ms given at construction. One blink lasts 2 seconds with an update
    // about every 100 ms, and a loop count of 0 repeats it until stop() is called.
    m_blinkTimeLine->setDuration(2000);
    m_blinkTimeLine->setUpdateInterval(100);
    m_blinkTimeLine->setLoopCount(0);
    QEasingCurve sine;
    sine.setCustomType(&gateCompBlinkShape);
    // The shape starts and ends at 0, so the blink does not jump when the time line loops.
    m_blinkTimeLine->setEasingCurve(sine);
    (void)connect(m_blinkTimeLine, &QTimeLine::valueChanged, this, &Widget_SelChModuleGateComp::updateFocusHandle);
    setObjectName(QStringLiteral("widget_ModuleSelChGateComp"));
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : {kGateCompHandle, kGateCompHandleHandled, kGateCompHandleFocus, kGateCompBackground}) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
}

Widget_SelChModuleGateComp::~Widget_SelChModuleGateComp()
{
    // The time line is a child object that QObject deletes only after this destructor body has
    // run, so it is stopped here, before the members it reports to go away.
    stopPressTimer();
    m_blinkTimeLine->stop();
}

// The order matters: the factory must create the table's widgets before findChild can find them,
// and the curve is made before the handle so that the handle, as the later sibling, is stacked
// above it.
void Widget_SelChModuleGateComp::buildPanel(const ZorvanWidgetDescriptor* table, const LabelSpec* labels, int count)
{
    ZorvanWidgetFactory factory;
    if (hlib_failed(factory.create(this, table))) {
        (void)H_DBGBRK();
    }
    if (hlib_failed(createOpenButton(QRect(QPoint(137, 13), QPoint(176, 52)),
                                     QRect(QPoint(128, 0), QPoint(185, 50))))) {
        (void)H_DBGBRK();
    }

    // The graph: a press anywhere on its base grabs the threshold handle.
    m_graphBase = findChild<UIWidgets::PAWidget*>(QStringLiteral("GraphBase"));
    if (m_graphBase == nullptr) {
        (void)H_DBGBRK();
    } else {
        m_graphBase->setClickable(true);
        (void)connect(m_graphBase, &UIWidgets::PAWidget::delegateMouseEvent, this,
                      &Widget_SelChModuleGateComp::mouseGraph);
        (void)createCurve(m_graphBase);
        if (hlib_failed(createThresholdHandle(m_graphBase))) {
            (void)H_DBGBRK();
        }
    }

    // The gain-reduction meter is repainted by the panel's meter tick. It
    // stays a visible child: the scale picture beside it would cover a level
    // painted on the panel itself.
    m_meter = findChild<Widget_Meter*>(QStringLiteral("MeterGr"));
    if (m_meter == nullptr) {
        (void)H_DBGBRK();
    } else {
        m_meter->setShowPeak(false);
        // The rectangle is converted to panel coordinates because updateMeters and paintForeground
        // use it on the panel, not on the meter's parent.
        m_meterRect = QRect(m_meter->mapTo(this, QPoint(0, 0)), m_meter->size());
        m_meterRegion += m_meterRect;
        (void)m_meter->start();
    }

    const QRect first(190, 8, 54, 39);
    // The rows are 41 pixels apart (39 high plus a gap of 2), so five labels start at y 8, 49, 90,
    // 131 and 172. The position comes from i, so a label that could not be allocated leaves a gap
    // and does not shift the rest.
    for (int i = 0; i < count; ++i) {
        auto* label = new (std::nothrow) Widget_ParameterLabel(this);
        if (label == nullptr) {
            continue;
        }
        (void)label->setParameterName(QLatin1String(labels[i].address), 0, true);
        (void)label->setText(QLatin1String(labels[i].text));
        label->setObjectName(objectName() + QLatin1Char('_') + QLatin1String(labels[i].text));
        label->setGeometry(first.translated(0, i * (first.height() + 2)));
        (void)connect(label, &UIWidgets::PAWidget::delegateFocusEvent, this,
                      &Widget_SelChModuleAbstract::focusEventChildren);
        m_labels.append(label);
    }
}

HResult Widget_SelChModuleGateComp::createCurve(QWidget* /*parent*/) { return 0; }

HResult Widget_SelChModuleGateComp::createThresholdHandle(QWidget* parent)
{
    auto* handle = new (std::nothrow) UIWidgets::PAButton(parent, 0, QString(), 0);
    if (handle == nullptr) {
        return 0x80000000u;
    }
    handle->setObjectName(QStringLiteral("Thresh_") + objectName());
    handle->setGeometry(0, 0, kHandleWidth, kHandleHeight);
    handle->update();
    handle->setTag(0);
    (void)handle->setOpaque(false);
    // Mouse input for the handle is taken by mouseGraph on the graph base; this button delivers
    // only paint, knob and focus events to the panel.
    handle->setClickable(false);
    (void)connect(handle, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_SelChModuleGateComp::paintHandle);
    (void)connect(handle, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this,
                  &Widget_SelChModuleGateComp::encoderHandle);
    (void)connect(handle, &UIWidgets::PAWidget::delegatePanelButtonEvent, this,
                  &Widget_SelChModuleGateComp::panelHandle);
    (void)connect(handle, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_SelChModuleGateComp::focusHandle);
    m_thresholdHandle = handle;
    return 0;
}

HResult Widget_SelChModuleGateComp::updateCurve()
{
    return m_curve != nullptr ? m_curve->reloadParameters() : 0x80000000u;
}

HResult Widget_SelChModuleGateComp::setThresholdFromPoint(UIWidgets::PAButton* /*handle*/, const QPoint& /*centre*/)
{
    return 0;
}

HResult Widget_SelChModuleGateComp::placeThresholdHandle(UIWidgets::PAButton* handle)
{
    if (m_curve == nullptr || handle == nullptr) {
        return 0x80000000u;
    }
    const QPointF p = m_curve->thresholdPoint();
    // Converting a NaN or an infinity to int is undefined, so the handle stays where it was when
    // the curve has no finite point.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        return 0x80000000u;
    }
    // The curve point is turned into the handle's top left corner. For a 72 by 45 handle and the
    // point (100, 50), x is 100 - 36 = 64 and y is 50 + 6 - 22 = 34.
    const int x = static_cast<int>(p.x() - handle->width() / 2);
    const int y = static_cast<int>(p.y() + kCurveTop - handle->height() / 2);
    handle->move(x, y);
    return 0;
}

std::int32_t Widget_SelChModuleGateComp::grMeterTypeForKind(std::int32_t kind)
{
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:  // the second input block meters like the first
        return 0;
    case ZorvanChInfo::kMix:
        return 5;
    case ZorvanChInfo::kStMix:
        return 6;
    case ZorvanChInfo::kMono:
        return 8;
    case ZorvanChInfo::kStereo:
        return 7;
    default:
        return kNoMeterType;
    }
}

std::int32_t Widget_SelChModuleGateComp::levelMeterTypeForKind(std::int32_t kind)
{
    // The index is the channel kind, so kind 5 gives meter type 1 and kind 14 gives type 10. A new
    // kind needs an entry here and a wider range check below.
    static const std::int32_t kTypes[15] = {kNoMeterType, kNoMeterType, kNoMeterType, 0, 0, 1, 2, 4, 4, 5, 6,
                                            9,           8,           7,           10};
    return kind >= 0 && kind <= 14 ? kTypes[kind] : kNoMeterType;
}

std::int32_t Widget_SelChModuleGateComp::meterElementOf(const ZorvanChInfo& channel)
{
    std::int32_t index = -1;
    // When the collection lookup fails, the plain channel index is used. A negative result makes
    // setChInfo skip the meter sources.
    if (hlib_failed(channel.getCollection(nullptr, &index))) {
        return channel.getIndex();
    }
    return index;
}

HResult Widget_SelChModuleGateComp::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_SelChModuleAbstract::setChInfo(channel);
    const std::int32_t kind = channel.getKind();
    const std::int32_t element = meterElementOf(channel);
    const std::int32_t grType = grMeterTypeForKind(kind);
    if (m_meter != nullptr && grType != kNoMeterType && element >= 0) {
        (void)m_meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(grType, grMeterPoint(), element));
    }
    // The old sources are dropped first, so a channel kind without a level meter leaves both null.
    // levelMark then answers -126 and updateMeters leaves the curve's mark alone.
    m_levelSource.reset();
    m_levelSource2.reset();
    const std::int32_t levelType = levelMeterTypeForKind(kind);
    if (levelType != kNoMeterType && element >= 0) {
        m_levelSource = std::make_unique<Widget_Meter::ZorvanMeterAccessor>(levelType, levelMeterPoint(), element);
        if (kind == ZorvanChInfo::kStereo) {
            // The other side of a stereo pair is the neighbour in the same even/odd couple:
            // element 4 gets 5, and element 5 gets 4.
            const std::int32_t other = (element % 2) == 0 ? element + 1 : element - 1;
            m_levelSource2 = std::make_unique<Widget_Meter::ZorvanMeterAccessor>(levelType, levelMeterPoint(), other);
        }
    }
    for (Widget_ParameterLabel* label : m_labels) {
        (void)label->setChInfo(channel);
    }
    // A press still waiting on the previous channel must not grab the handle after the change.
    stopPressTimer();
    return 0;
}

std::int8_t Widget_SelChModuleGateComp::levelMark() const
{
    if (m_levelSource == nullptr) {
        return -126;
    }
    std::int32_t level = m_levelSource->level();
    if (m_levelSource2 != nullptr) {
        level = std::max(level, m_levelSource2->level());
    }
    // The louder side wins and is then limited to -126..0, which also fits the int8 result: -30
    // and -12 give -12, while 5 gives 0.
    return static_cast<std::int8_t>(std::max(-126, std::min(0, level)));
}

HResult Widget_SelChModuleGateComp::updateMeters()
{
    update(m_meterRegion);
    if (m_curve != nullptr && m_levelSource != nullptr) {
        (void)m_curve->setLevel(levelMark());
    }
    return 0;
}

HResult Widget_SelChModuleGateComp::restoreChildFocus()
{
    // The base class is asked only while the panel is in the current view, and the handle takes
    // the focus only if that call fails.
    if (isInCurrentView() && hlib_failed(Widget_SelChModuleAbstract::restoreChildFocus()) &&
        m_thresholdHandle != nullptr) {
        m_thresholdHandle->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

HResult Widget_SelChModuleGateComp::paintBackground(QPainter& painter)
{
    return UIWidgets::drawPixmap(painter, QPoint(5, 51), QLatin1String(kGateCompBackground));
}

HResult Widget_SelChModuleGateComp::paintForeground(QPainter& painter)
{
    // Only a hidden meter is drawn here; a visible one paints itself above.
    if (m_meter != nullptr && m_meter->isHidden()) {
        m_meter->paintMeter(painter, m_meterRect);
    }
    return 0;
}

HResult Widget_SelChModuleGateComp::refreshContents()
{
    (void)updateCurve();
    if (m_thresholdHandle != nullptr) {
        (void)placeThresholdHandle(m_thresholdHandle);
    }
    return 0;
}

void Widget_SelChModuleGateComp::stopPressTimer()
{
    if (m_pressTimer != 0) {
        killTimer(m_pressTimer);
        m_pressTimer = 0;
    }
}

// A press shorter than 200 ms still grabs the handle on release, which gives it focus, but the
// handled state is cleared straight afterwards, so nothing is dragged. Moves count only once the
// timer has expired and the handle is handled.
void Widget_SelChModuleGateComp::mouseGraph(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& /*consumed*/)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressPos = event.pos();
        // Overwriting the id of a running timer would leave that timer firing with nobody able to
        // kill it.
        stopPressTimer();
        m_pressTimer = startTimer(kPressMs);
        break;
    case QEvent::MouseMove: {
        if (m_pressTimer != 0 || m_thresholdHandle == nullptr || !m_thresholdHandle->isHandled()) {
            break;
        }
        if (!m_dragMoved) {
            // The distance is the sum of both axes: a move by (2, 2) gives 4 and is ignored, (3,
            // 2) gives 5 and starts the drag. After that m_dragMoved stays set, so the handle also
            // follows back close to the press point.
            if ((event.pos() - m_pressPos).manhattanLength() <= kDragDistance) {
                break;
            }
            m_dragMoved = true;
        }
        // The handle's start position is shifted by the pointer's travel since the press. From
        // (20, 30), a move of 10 to the right gives the corner (30, 30) and the centre (65, 52),
        // which is written as the new threshold before the handle is placed again.
        const QRect moved(event.pos() + m_handleStartPos - m_pressPos, m_thresholdHandle->size());
        (void)setThresholdFromPoint(m_thresholdHandle, moved.center());
        (void)placeThresholdHandle(m_thresholdHandle);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressTimer != 0) {
            stopPressTimer();
            (void)grabHandle();
        }
        if (m_thresholdHandle != nullptr) {
            m_thresholdHandle->setHandled(false);
        }
        m_dragMoved = false;
        break;
    default:
        break;
    }
}

void Widget_SelChModuleGateComp::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_pressTimer && m_pressTimer != 0) {
        // Qt timers repeat, so stopping it here makes the press timer fire once.
        stopPressTimer();
        (void)grabHandle();
        return;
    }
    Widget_SelChModuleAbstract::timerEvent(event);
}

HResult Widget_SelChModuleGateComp::grabHandle()
{
    if (m_thresholdHandle == nullptr) {
        return 0x80000000u;
    }
    // A handle that already has focus gets no new FocusIn event, so the blink is started directly.
    // Otherwise setFocus leads to focusHandle, which starts it.
    if (m_thresholdHandle->hasFocus()) {
        setBlinkHandle(m_thresholdHandle);
    } else {
        m_thresholdHandle->setFocus(Qt::OtherFocusReason);
        m_thresholdHandle->raise();
    }
    m_thresholdHandle->setHandled(true);
    // mouseGraph measures the drag from this position, so it is taken at the grab, before the
    // first move is applied.
    m_handleStartPos = m_thresholdHandle->pos();
    return 0;
}

void Widget_SelChModuleGateComp::setBlinkHandle(UIWidgets::PAButton* handle)
{
    m_blinkHandle = handle;
    if (handle != nullptr) {
        // A time line that is already running is left alone, so a repeated grab does not restart
        // the blink phase.
        if (m_blinkTimeLine->state() != QTimeLine::Running) {
            m_blinkTimeLine->start();
        }
    } else {
        m_blinkTimeLine->stop();
    }
    update();
}

bool Widget_SelChModuleGateComp::isBlinking() const { return m_blinkTimeLine->state() == QTimeLine::Running; }

void Widget_SelChModuleGateComp::updateFocusHandle()
{
    if (m_thresholdHandle != nullptr) {
        m_thresholdHandle->update();
    }
}

void Widget_SelChModuleGateComp::focusHandle(UIWidgets::PAWidget& /*widget*/, QFocusEvent& event, bool& /*consumed*/)
{
    if (event.type() == QEvent::FocusIn) {
        setBlinkHandle(m_thresholdHandle);
    } else if (event.type() == QEvent::FocusOut) {
        // The blink ends only if the handle has really lost the focus by the time the event
        // arrives.
        if (m_thresholdHandle == nullptr || !m_thresholdHandle->hasFocus()) {
            m_blinkHandle = nullptr;
            m_blinkTimeLine->stop();
        }
        updateFocusHandle();
        update();
    }
}

void Widget_SelChModuleGateComp::paintHandle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    auto* handle = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (handle == nullptr) {
        (void)hlib_dbgbrk("widget_SelChModuleGateComp", 418);
        return;
    }
    QPainter painter(handle);
    const bool focused = handle->hasFocus();
    if (focused) {
        const qreal o = painter.opacity();
        // The focus picture fades between full opacity at value 0 and 0.3 at value 1, with 0.65
        // halfway. The old opacity is restored before the handle itself is drawn on top.
        painter.setOpacity(o * ((1.0 - m_blinkTimeLine->currentValue()) * 0.7 + 0.3));
        (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(kGateCompHandleFocus));
        painter.setOpacity(o);
    }
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                               QLatin1String(focused ? kGateCompHandleHandled : kGateCompHandle));
}

void Widget_SelChModuleGateComp::panelHandle(UIWidgets::PAWidget& /*widget*/, UIWidgets::HUIButtonEvent& event,
                                             bool& /*consumed*/)
{
    if (event.id.controlType() != 8) {
        return;
    }
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    if (event.type() == t.buttonPress) {
        // State 1 means pushed but not yet turned. encoderHandleEvent moves it to 2 at the first
        // turn, and the release resets it from either state.
        m_knobPushState = 1;
    } else if (event.type() == t.buttonRelease) {
        m_knobPushState = 0;
    }
}

HResult Widget_SelChModuleGateComp::encoderHandleEvent(UIWidgets::PAWidget& /*handle*/,
                                                       UIWidgets::HUIEncoderEvent& event, bool& /*consumed*/)
{
    if (event.id.controlType() != 8) {
        return 0x80000000u;
    }
    // A push followed by three turns answers 0, 1, 1; after the release, turns answer 0 again.
    switch (m_knobPushState) {
    case 1:
        m_knobPushState = 2;
        return 0;
    case 2:
        return 1;
    default:
        return 0;
    }
}

void Widget_SelChModuleGateComp::encoderHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                               bool& consumed)
{
    (void)encoderHandleEvent(widget, event, consumed);
}

}  // namespace ZORVAN
