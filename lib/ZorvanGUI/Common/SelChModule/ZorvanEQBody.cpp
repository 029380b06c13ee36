/*
 * Runs the interactive graph of an EQ page: response curve, draggable band handles, readouts, knob
 * assignment and graph foot. User input writes to the host's model slots, and valueChanged takes
 * slot changes, brings the widgets in line and marks the curve dirty, so that the next tick of the
 * curve timer redraws it into a cached pixmap. The focused handle is the shared state behind the
 * readouts, the knob, the shift lamp and the type pull-down. attach() comes first, since it finds
 * the graph and makes the handles; then refresh() sets the starting state and startTimers() keeps
 * it moving.
 */
#include "ZorvanEQBody.h"

#include "ZorvanEQPageOps.h"

#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "gui_Debug.h"
#include "gui_PALabel.h"
#include "gui_PAButton.h"
#include "gui_PAWidget.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QTimerEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace ZORVAN {

namespace {

// Slots of the host the body reads besides the filters'.
constexpr std::uint32_t kEqbOnSlot = 1;
constexpr std::uint32_t kEqbHpfOnSlot = 2;
constexpr std::uint32_t kEqbHpfFrequencySlot = 3;
constexpr std::uint32_t kEqbHpfSlopeSlot = 4;
constexpr std::uint32_t kEqbLpfOnSlot = 5;
constexpr std::uint32_t kEqbLpfFrequencySlot = 6;
constexpr std::uint32_t kEqbLpfSlopeSlot = 7;
constexpr std::uint32_t kEqbOneKnobOnSlot = 8;
constexpr std::uint32_t kEqbOneKnobModeSlot = 9;
constexpr std::uint32_t kEqbDepthSlot = 10;
constexpr std::uint32_t kEqbBandLFrequencySlot = 12;
constexpr std::uint32_t kEqbBandLHpfOnSlot = 15;
constexpr std::uint32_t kEqbBandHLpfOnSlot = 28;
// Also the upper end of the slots valueChanged accepts (1 to this one, plus the layout's band
// select slot): a slot numbered above it is ignored until that range check changes too.
constexpr std::uint32_t kEqbKnobAssignSlot = 29;

// Names of the elements 0-8 of the kind visibility.
const char* const kEqbKindElements[9] = {"HPFOn", "LPFOn", "OneKnobOn", "HP", "LP", "L", "LM", "HM", "H"};

// A slot the host has no data for reads as 0, so the parameter block can be built for a host that
// carries just some of the slots.
std::int32_t eqbValue(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    return w.modelData(slot) != nullptr ? w.intValue(slot) : 0;
}

std::int32_t eqbScaling(const UIWidgets::PAWidget& w, std::uint32_t slot)
{
    ModelFramework::IModelData* d = w.modelData(slot);
    return d != nullptr ? d->getScaling() : 0;
}

}  // namespace

// Indexed by the level drawRtaBars computes, which it clamps to 126 to stay inside these 127
// entries. The values are heights in pixels measured from the foot's bottom edge; entries of 8 or
// less draw no bar, because the bars start 8 pixels up.
const std::uint8_t ZorvanEQBody::kRtaBarHeights[127] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    1,   2,   3,   5,   6,   8,   10,  12,  15,  17,  20,  23,  26,  30,  34,  39,  44,  49,  55,  61,  68,  74,
    81,  87,  93,  99,  104, 109, 114, 118, 122, 125, 128, 131, 134, 136, 138, 140, 142, 143, 145, 146, 147, 149,
    150, 151, 152, 152, 153, 154, 155, 155, 156, 157, 157, 158, 158, 159, 159, 160, 160};

// The row number is the filter number used throughout: 0 HPF, 1 LPF, 2 to 5 the bands L, LM, HM
// and H. Slot 0 means the filter has no such value, which is why hasGain and the users of knobSlot
// test for 0. The part of the picture name after the last underscore is also the letter drawn on
// the handle, so renaming a picture changes the letter.
const ZorvanEQBody::FilterSlots ZorvanEQBody::kFilterSlots[ZorvanPEQGraph::kFilters] = {
    {0, 3, 0, 0, "EQ_handle_HPF"},      {0, 6, 0, 0, "EQ_handle_LPF"},      {11, 12, 13, 14, "EQ_handle_L"},
    {16, 17, 18, 19, "EQ_handle_LM"},   {20, 21, 22, 23, "EQ_handle_HM"},   {24, 25, 26, 27, "EQ_handle_H"},
};

namespace {

// The band letters over the handles: one transparent layer above every
// handle of the graph, so that a handle drawn over another (the focused one
// is raised) never hides the other's letter. It takes no mouse and no focus.
// A letter may stand beside its handle (above or below the disc, when
// handles meet), outside the region a handle repaints: the layer is drawn
// again whole whenever a handle moves, shows, hides or changes its place in
// the stack.
class EqBodyHandleLetters : public QWidget {
public:
    EqBodyHandleLetters(QWidget* graph, ZorvanEQBody* body) : QWidget(graph), m_body(body)
    {
        setObjectName(QStringLiteral("HandleLetters"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(graph->rect());
    }
    void watch(QWidget* handle) { handle->installEventFilter(this); }

protected:
    // Watches the handles without consuming anything: the base class lets the event go on to the
    // handle. update() just schedules the paint, so the letters are laid out later, from the
    // handle's new state.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        // A disabled handle's letter is drawn in another colour, so the layer has to follow this
        // change as well.
        case QEvent::EnabledChange:
            update();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter p(this);
        m_body->paintHandleLetters(p);
    }

private:
    ZorvanEQBody* m_body;
};

// How far the coloured ring of a handle's disc reaches from the handle's
// centre, and the gap a letter set beside the disc keeps from it.
constexpr int kEqbDiscRadius = 35;
constexpr int kEqbLetterGap = 1;

}  // namespace

// Prepares the timers and the pulse; the graph and the handles do not exist until attach().
// layout.graph is dereferenced here and must not be null. The host becomes the QObject parent and
// so deletes the body.
ZorvanEQBody::ZorvanEQBody(UIWidgets::PAWidget* host, IZorvanEQBodyHost* ops, const ZorvanEQLayout& layout)
    : QObject(host), m_host(host), m_ops(ops), m_layout(layout), m_response(*layout.graph)
{
    setObjectName(QStringLiteral("EQBody"));
    // The focus pulse: 0 -> 1 -> 0 every two seconds while a band has focus.
    m_pulse.setDuration(2000);
    // At 100 ms a step, one two-second pulse repaints the focused handle about 20 times, which is
    // enough for a slow fade.
    m_pulse.setUpdateInterval(100);
    // 0 means repeat for ever: setFocusedHandle and clearFocusedHandle stop the pulse once no band
    // is focused.
    m_pulse.setLoopCount(0);
    m_pulse.setEasingCurve(QEasingCurve(QEasingCurve::SineCurve));
    (void)connect(&m_pulse, &QTimeLine::valueChanged, this, &ZorvanEQBody::updateFocusHandle);
    m_shiftTimer = new QTimer(this);
    m_shiftTimer->setInterval(kShiftHoldMs);
    m_shiftTimer->setSingleShot(true);
    (void)connect(m_shiftTimer, &QTimer::timeout, this, &ZorvanEQBody::panelShiftHolded);
}

ZorvanEQBody::~ZorvanEQBody()
{
    m_curveTimer.stop();
    m_rtaTimer.stop();
    m_pressTimer.stop();
    m_pulse.stop();
}

QString ZorvanEQBody::picture(const char* name) const
{
    // No separator is put between the two parts, so the layout's folder has to end with its own.
    return QLatin1String(m_layout.folder) + QLatin1String(name);
}

// Call once, after the host has made its child widgets: a second call would add another set of
// handles. A missing Graph child is a failure, while missing readouts or switches are just
// skipped.
HResult ZorvanEQBody::attach()
{
    m_graph = m_host->findChild<UIWidgets::PABase*>(QStringLiteral("Graph"));
    if (m_graph == nullptr) {
        (void)UIWidgets::reportDebugBreak("ZorvanEQBody", __LINE__);
        return 0x80000000u;
    }
    (void)connect(m_graph, &UIWidgets::PAWidget::delegatePaintEvent, this, &ZorvanEQBody::paintGraph);
    (void)connect(m_graph, &UIWidgets::PAWidget::delegateMouseEvent, this, &ZorvanEQBody::mouseGraph);
    (void)connect(m_graph, &UIWidgets::PAWidget::delegateTouchEvent, this, &ZorvanEQBody::touchGraph);
    m_graph->setAttribute(Qt::WA_AcceptTouchEvents, true);
    // The image takes the graph's size at this moment, so the graph must already have its final
    // size. If the size is empty the pixmap is null, and paintGraph then draws the curves
    // directly.
    m_curveImage = QPixmap(m_graph->size());
    m_curveImage.fill(Qt::transparent);

    for (int filter = 0; filter < ZorvanPEQGraph::kFilters; ++filter) {
        // The graph owns the handles; m_handles just lists them. They are appended in filter
        // order, so that the index in the list is the filter number, which filterOf and handle()
        // rely on.
        auto* h = new (std::nothrow) UIWidgets::PAButton(m_graph, 0, QLatin1String(EQPageOps::handleName(filter)));
        if (h == nullptr) {
            // The handles after a missing one are not made either.
            (void)UIWidgets::reportDebugBreak("ZorvanEQBody", __LINE__);
            break;
        }
        h->setObjectName(QLatin1String(EQPageOps::handleName(filter)));
        h->setTag(static_cast<std::uint32_t>(kFirstHandleTag + filter));
        // placeHandle subtracts 41 and 44, half of this size, to put the handle's middle on its
        // point of the curve. Change the three numbers together.
        h->resize(82, 88);
        h->move(0, 0);
        // The graph does the hit testing: the handles let the mouse through.
        h->setClickable(false);
        h->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // Lets a pinch whose fingers land on a handle reach touchGraph just like one on the bare
        // graph.
        h->setAttribute(Qt::WA_AcceptTouchEvents, true);
        h->setFocusPolicy(Qt::StrongFocus);
        (void)h->setOpaque(false);
        (void)connect(h, &UIWidgets::PAWidget::delegatePaintEvent, this, &ZorvanEQBody::paintHandle);
        (void)connect(h, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this, &ZorvanEQBody::encoderHandle);
        (void)connect(h, &UIWidgets::PAWidget::delegatePanelButtonEvent, this, &ZorvanEQBody::panelHandle);
        (void)connect(h, &UIWidgets::PAWidget::delegateTouchEvent, this, &ZorvanEQBody::touchGraph);
        (void)connect(h, &UIWidgets::PAWidget::delegateFocusEvent, this, &ZorvanEQBody::focusHandle);
        m_handles.append(h);
    }
    auto* letters = new (std::nothrow) EqBodyHandleLetters(m_graph, this);
    m_letters = letters;
    if (letters != nullptr) {
        for (UIWidgets::PAButton* h : m_handles) {
            letters->watch(h);
        }
    }
    raiseHandleLetters();
    for (const char* name : {"LabelQ", "LabelF", "LabelG"}) {
        if (auto* w = m_host->findChild<UIWidgets::PAWidget*>(QLatin1String(name))) {
            (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &ZorvanEQBody::paintQFG);
            // The readouts take the focus of the wheel and the encoder for
            // the focused band's value they show.
            w->setFocusPolicy(Qt::ClickFocus);
            (void)connect(w, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this, &ZorvanEQBody::encoderLabel);
            (void)connect(w, &UIWidgets::PAWidget::delegateFocusEvent, this, &ZorvanEQBody::focusLabel);
        }
    }
    for (const char* name : {"HPFOn", "LPFOn", "OneKnobOn"}) {
        if (auto* b = m_host->findChild<UIWidgets::PAButton*>(QLatin1String(name))) {
            // valueChanged compares this tag, through isOwnSwitchChange, to tell a press on this
            // page from a change that came from elsewhere. Only the former moves the focus to the
            // filter's handle or the one-knob slider.
            b->setChangeTag(kOwnSwitchTag);
            // The links write their followers with the same flag byte: the
            // switch pressed last tells whose change it was.
            (void)connect(b, &UIWidgets::PAButton::stateChanged, this,
                          [this](UIWidgets::PAButton* pressed) { m_lastOwnSwitch = pressed; });
        }
    }

    // The graph's pictures come from the process's picture cache when first
    // drawn: the page shows one response fill of four and its bands'
    // handles, the focus frames only once a band has the focus.
    return 0;
}

// ---------------------------------------------------------------------------
// Lookups

std::int32_t ZorvanEQBody::kind() const
{
    // Kinds outside 0 to 14 become -1, so that callers have one value to test for an unknown
    // channel; drawCurves draws such a channel as an input.
    const std::int32_t k = m_ops->eqChannelKind();
    return k >= 0 && k <= 14 ? k : -1;
}

QWidget* ZorvanEQBody::child(const char* name) const { return m_host->findChild<QWidget*>(QLatin1String(name)); }

bool ZorvanEQBody::isChildShown(const char* name) const
{
    const QWidget* w = child(name);
    // Visibility is asked relative to the host, so the answer is right even while the page itself
    // is hidden, when isVisible() would be false for all its children.
    return w != nullptr && w->isVisibleTo(m_host);
}

void ZorvanEQBody::setChildShown(const char* name, bool shown)
{
    if (QWidget* w = child(name)) {
        setShown(w, shown);
    }
}

void ZorvanEQBody::setShown(QWidget* w, bool shown)
{
    if (!shown) {
        parkFocus(w);
    }
    w->setVisible(shown);
}

void ZorvanEQBody::parkFocus(QWidget* w)
{
    // Qt hands the focus of a widget that is hidden or disabled to the next
    // one in the chain; the body chooses the next focus itself.
    QWidget* focus = w->window() != nullptr ? w->window()->focusWidget() : nullptr;
    // A focused widget inside w counts as well, since it is hidden or disabled along with w.
    // Clearing the focus of a handle can bring a focus-out to focusHandle, which then drops the
    // focused band.
    if (focus != nullptr && (focus == w || w->isAncestorOf(focus))) {
        focus->clearFocus();
    }
}

UIWidgets::PAButton* ZorvanEQBody::handle(int filter) const
{
    return filter >= 0 && filter < m_handles.size() ? m_handles[filter] : nullptr;
}

UIWidgets::PAButton* ZorvanEQBody::handleNamed(const QString& name) const
{
    for (UIWidgets::PAButton* h : m_handles) {
        if (h->objectName() == name) {
            return h;
        }
    }
    return nullptr;
}

// Returns -1 for null and for anything that is not a handle. Callers use this as their test for
// "no band", so they can pass the focused handle or an arbitrary widget without checking it first.
int ZorvanEQBody::filterOf(const QObject* h) const
{
    if (h == nullptr) {
        return -1;
    }
    for (int i = 0; i < m_handles.size(); ++i) {
        if (m_handles[i] == h) {
            return i;
        }
    }
    return -1;
}

bool ZorvanEQBody::isOneKnobOn() const { return m_host->boolValue(kEqbOneKnobOnSlot); }

void ZorvanEQBody::setShakeAnimation(QPropertyAnimation* shake) { m_shake = shake; }

QPropertyAnimation* ZorvanEQBody::shakeAnimation() const { return m_shake; }

bool ZorvanEQBody::isShiftTimerActive() const { return m_shiftTimer->isActive(); }

// Empty for the HPF and LPF, which have no type slot, and also when the type has no data or lies
// outside the names the channel kind offers.
QString ZorvanEQBody::typeNameOf(int filter) const
{
    if (filter < 2 || filter >= ZorvanPEQGraph::kFilters || m_host->modelData(kFilterSlots[filter].type) == nullptr) {
        return QString();
    }
    const QStringList names = EQPageOps::bandTypeNames(kind(), filter);
    const std::int32_t type = m_host->intValue(kFilterSlots[filter].type);
    return type >= 0 && type < names.size() ? names.at(type) : QString();
}

bool ZorvanEQBody::hasGain(int filter) const
{
    if (filter < 0 || filter >= ZorvanPEQGraph::kFilters || kFilterSlots[filter].gain == 0) {
        return false;
    }
    // Type 2 turns band L into an HPF or band H into an LPF, which has no gain. Its handle then
    // stays at mid-height, and dragging it changes the frequency alone.
    return kFilterSlots[filter].type == 0 || m_host->intValue(kFilterSlots[filter].type) != 2;
}

// How many horizontal positions the filter's handle has. The HPF and LPF may have fewer than the
// graph, and 0 when their extent could not be worked out; placeHandle then leaves the handle at
// the left edge and applyHandlePosition writes no frequency.
int ZorvanEQBody::positionCount(int filter) const
{
    if (filter == 0) {
        return m_hpfExtent;
    }
    if (filter == 1) {
        return m_lpfExtent;
    }
    return m_layout.graph->points;
}

// ---------------------------------------------------------------------------
// Refresh and parameter changes

void ZorvanEQBody::applyKindVisibility()
{
    const std::int32_t k = kind();
    for (int e = 0; e < 9; ++e) {
        const bool shown = EQPageOps::isShownForKind(k, e);
        // Elements 3 to 8 are the handles 0 to 5, so element 5 is filter 2, band L. They are found
        // by number; the first three are looked up by object name.
        if (e >= 3) {
            if (UIWidgets::PAButton* h = handle(e - 3)) {
                setShown(h, shown);
            }
        } else {
            setChildShown(kEqbKindElements[e], shown);
        }
    }
}

void ZorvanEQBody::updateFrequencyExtents()
{
    // The HPF and LPF handles run over the part of the axis up to their
    // maximum frequency, measured with band L's frequency scale.
    m_hpfExtent = 0;
    m_lpfExtent = 0;
    ModelFramework::IModelData* axis = m_host->modelData(kEqbBandLFrequencySlot);
    Expression::IExpression* expr = m_host->expression(kEqbBandLFrequencySlot);
    if (axis == nullptr || expr == nullptr) {
        return;
    }
    Expression::ParameterAttributes attrs;
    attrs.defaultValue = axis->getDefault();
    attrs.minimum = axis->getMinimum();
    attrs.maximum = axis->getMaximum();
    attrs.nominal = axis->getNominal();
    // Keeps a zero or negative scaling from reaching the expression as 0 or as a huge unsigned
    // number.
    attrs.scaling = static_cast<std::uint32_t>(std::max(1, axis->getScaling()));
    attrs.step = axis->getStep();
    const auto points = static_cast<unsigned>(m_layout.graph->points);
    for (int* extent : {&m_hpfExtent, &m_lpfExtent}) {
        ModelFramework::IModelData* d =
            m_host->modelData(extent == &m_hpfExtent ? kEqbHpfFrequencySlot : kEqbLpfFrequencySlot);
        // If the lookup fails the extent stays 0. Otherwise, when an HPF's maximum frequency falls
        // on index 400 of a 600-point graph, for instance, the HPF handle gets 400 positions while
        // the bands keep all 600.
        unsigned index = 0;
        if (d != nullptr && hlib_succeeded(expr->valueToIndex(&index, points, d->getMaximum(), attrs))) {
            *extent = static_cast<int>(std::min(index, points));
        }
    }
}

HResult ZorvanEQBody::refresh()
{
    if (m_shake != nullptr) {
        m_shake->stop();
        m_shake->setCurrentTime(0);
    }
    applyKindVisibility();
    // Has to come before placeAllHandles, which turns the HPF and LPF frequencies into positions
    // with these extents.
    updateFrequencyExtents();
    updateOneKnobBases();
    updateOneKnobState();
    placeAllHandles();
    // redrawCurve returns without drawing unless this is set, so a refresh forces one full redraw.
    m_curveDirty = true;
    (void)redrawCurve();
    updateBandLabels();
    updateManualPopup();
    m_host->update();
    return 0;
}

bool ZorvanEQBody::isOwnSwitchChange(const char* name, unsigned char tag) const
{
    // The tag alone is not enough, because switches linked to the pressed one change with the same
    // tag. The name of the last pressed switch must match as well.
    return tag == kOwnSwitchTag && m_lastOwnSwitch != nullptr && m_lastOwnSwitch->objectName() == QLatin1String(name);
}

bool ZorvanEQBody::valueChanged(std::uint32_t slot, const HVariant& value, unsigned char tag)
{
    const bool bandSelect = slot == m_layout.bandSelectSlot;
    // False tells the caller that the slot is none of the body's business; any slot that passes
    // this test returns true, even if nothing on screen had to change.
    if (!bandSelect && (slot < 1 || slot > kEqbKnobAssignSlot)) {
        return false;
    }
    const std::int32_t v = value.toInt();
    // Tells whether the curve, the readouts and the knob assignment need a refresh. Selecting a
    // band leaves the curve's values as they are, and the one-knob mode and depth are not among
    // the values buildParameterBlock reads.
    bool others = !bandSelect;
    switch (slot) {
    case kEqbHpfOnSlot:
    case kEqbLpfOnSlot:
        // Switched on with the page's own button: the filter's handle.
        if (v == 1 && isOwnSwitchChange(slot == kEqbHpfOnSlot ? "HPFOn" : "LPFOn", tag)) {
            (void)moveFocusTo(handle(slot == kEqbHpfOnSlot ? 0 : 1));
        }
        break;
    case kEqbOneKnobOnSlot:
        updateOneKnobBases();
        updateOneKnobState();
        updateManualPopup();
        // After a press on this page the focus goes to the slider. After a change from elsewhere
        // moveFocusTo is given the current focus widget: it keeps the focus if still shown and
        // enabled, otherwise the slider or the selected band gets it.
        if (v == 1 && isOwnSwitchChange("OneKnobOn", tag)) {
            (void)moveFocusTo(child("OneKnobSlider"));
        } else {
            (void)moveFocusTo(m_host->focusWidget());
        }
        break;
    case kEqbOneKnobModeSlot:
        updateOneKnobState();
        others = false;
        break;
    case kEqbDepthSlot:
        others = false;
        break;
    // These are the type slots of the four bands: the pull-down shows the type's icon, and for
    // bands L and H the handle's height depends on the type too.
    case 11:
    case 16:
    case 20:
    case 24:
        updateManualPopup();
        break;
    default:
        if (bandSelect) {
            (void)focusSelectedBand();
        }
        break;
    }
    if (others) {
        // Marks the curve only. The timer redraws it at its next tick, so a burst of changes, such
        // as a scene with all bands, costs one redraw instead of one per slot.
        m_curveDirty = true;
        updateBandLabels();
        updateKnobAssign();
    }
    // Finds the handle the slot can move. The last slot of each band's row (14, 19, 23 and 27) is
    // missing on purpose: a change there moves no handle.
    int tagOfHandle = kNoHandleTag;
    switch (slot) {
    case 3:
        tagOfHandle = 3;
        break;
    case 6:
        tagOfHandle = 4;
        break;
    case 11:
    case 12:
    case 13:
        tagOfHandle = 5;
        break;
    case 16:
    case 17:
    case 18:
        tagOfHandle = 6;
        break;
    case 20:
    case 21:
    case 22:
        tagOfHandle = 7;
        break;
    case 24:
    case 25:
    case 26:
        tagOfHandle = 8;
        break;
    default:
        break;
    }
    // During a drag mouseGraph places the handle itself after writing both frequency and gain.
    // Placing it here as well could show it between the two writes.
    if (tagOfHandle != kNoHandleTag && m_grabbedHandle == nullptr) {
        placeHandle(handle(tagOfHandle - kFirstHandleTag));
    }
    (void)updateShiftLamp(false);
    return true;
}

// ---------------------------------------------------------------------------
// Timers

void ZorvanEQBody::startTimers()
{
    m_curveTimer.start(kCurveTimerMs, Qt::CoarseTimer, this);
    const bool editor =
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
    // The foot is animated only while it shows the RTA, in a layout that has one and outside the
    // editor application, the same conditions under which paintFoot draws the bars.
    if (m_footMode == kFootRta && m_layout.rtaFoot && !editor) {
        m_rtaTimer.start(kRtaTimerMs, Qt::CoarseTimer, this);
    }
}

// Also drops a press still waiting for its delay, so that no handle is grabbed after the timers
// have stopped.
void ZorvanEQBody::stopTimers()
{
    m_curveTimer.stop();
    m_rtaTimer.stop();
    m_pressTimer.stop();
}

void ZorvanEQBody::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_pressTimer.timerId()) {
        // A QBasicTimer repeats until stopped, while the press delay must run out just once.
        m_pressTimer.stop();
        if (m_host->isVisible()) {
            grabHandleAtPress();
        }
    } else if (event->timerId() == m_curveTimer.timerId()) {
        // While the page is hidden the dirty mark simply stays set, and the first tick after it is
        // shown again does the drawing.
        if (m_host->isVisible()) {
            (void)redrawCurve();
        }
    } else if (event->timerId() == m_rtaTimer.timerId()) {
        if (m_graph != nullptr && m_footMode == kFootRta && m_host->isVisible()) {
            // Repaints just the foot's rectangle: the curve comes from its cached image, so moving
            // bars cost no curve calculation.
            m_graph->update(m_layout.graph->foot);
        }
    } else {
        QObject::timerEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Knob assignment and labels

HResult ZorvanEQBody::setKnobAssign(std::int32_t value)
{
    if (m_host->modelData(kEqbKnobAssignSlot) == nullptr || value < EQPageOps::kKnobNone ||
        value > EQPageOps::kKnobOneKnobDepth) {
        return 0x80000000u;
    }
    // Writing an equal value is skipped. This also ends the loop in which a change of the
    // assignment slot reaches valueChanged, which calls updateKnobAssign, which calls this method
    // again.
    if (m_host->intValue(kEqbKnobAssignSlot) == value) {
        return 0;
    }
    return m_host->setValue(HVariant(value), kEqbKnobAssignSlot);
}

void ZorvanEQBody::updateBandLabels()
{
    const int filter = filterOf(m_focusedHandle);
    const EQPageOps::LabelRow row = EQPageOps::labelRowFor(filter, typeNameOf(filter));
    setChildShown("LabelQ", row.q);
    setChildShown("LabelF", row.f);
    setChildShown("LabelG", row.g);
    setChildShown("BandL_HPFOn", row.lowOn);
    setChildShown("BandH_LPFOn", row.highOn);
    const struct {
        const char* name;
        const char* letter;
        std::uint32_t FilterSlots::*slot;
    } labels[] = {{"LabelQ", "Q", &FilterSlots::q},
                  {"LabelF", "F", &FilterSlots::frequency},
                  {"LabelG", "G", &FilterSlots::gain}};
    for (const auto& l : labels) {
        auto* b = m_host->findChild<UIWidgets::PAButton*>(QLatin1String(l.name));
        if (b == nullptr) {
            continue;
        }
        // The letter and the value travel in one text parted by a line break, which paintQFG
        // splits again. With no focused band, no slot or no readable value the second line stays
        // empty.
        QString text = QLatin1String(l.letter) + QLatin1String("\n");
        if (filter >= 0) {
            // The pointer to member picks the Q, frequency or gain slot of the focused filter, so
            // one loop serves the three readouts.
            const std::uint32_t s = kFilterSlots[filter].*(l.slot);
            QString shown;
            if (s != 0 && m_host->modelData(s) != nullptr &&
                hlib_succeeded(m_mapper.text(m_host->modelData(s), m_host->expression(s), shown, 1))) {
                text += shown;
            }
        }
        b->setText(text);
        b->update();
    }
}

void ZorvanEQBody::updateKnobAssign()
{
    if (m_focusedHandle == nullptr) {
        return;
    }
    const int filter = filterOf(m_focusedHandle);
    const bool filterHandle = filter == 0 || filter == 1;
    std::int32_t a = EQPageOps::getKnobAssign(*m_host);
    // The tests form a chain from Q to gain to frequency to none, and their order matters. With Q
    // assigned and neither LabelQ nor LabelG shown, Q becomes gain here and gain becomes frequency
    // in the next test. They look at the readouts' visibility, so updateBandLabels must have run
    // before.
    if (a == EQPageOps::kKnobQ && !isChildShown("LabelQ")) {
        a = EQPageOps::kKnobGain;
    }
    if (a == EQPageOps::kKnobGain && !isChildShown("LabelG")) {
        a = EQPageOps::kKnobFrequency;
    }
    // The HPF and LPF handles keep the frequency even without its readout, since it is the one
    // value they can change.
    if (a == EQPageOps::kKnobFrequency && !isChildShown("LabelF") && !filterHandle) {
        a = EQPageOps::kKnobNone;
    }
    if (a == EQPageOps::kKnobOneKnobDepth && filterHandle) {
        a = EQPageOps::kKnobFrequency;
    }
    (void)setKnobAssign(a);
}

HResult ZorvanEQBody::toggleKnobAssign()
{
    if (m_focusedHandle == nullptr) {
        return 0x80000000u;
    }
    // Gain is chosen only when the knob is on frequency and the band shows a gain. From any other
    // assignment, Q included, the knob goes back to frequency.
    const bool toGain = EQPageOps::getKnobAssign(*m_host) == EQPageOps::kKnobFrequency && isChildShown("LabelG");
    return setKnobAssign(toGain ? EQPageOps::kKnobGain : EQPageOps::kKnobFrequency);
}

void ZorvanEQBody::updateManualPopup()
{
    const int filter = filterOf(m_focusedHandle);
    // Bands L and H can switch to a type without gain, so their handle may have to move to
    // mid-height or back to its gain.
    if (filter == 2 || filter == 5) {
        placeHandle(m_focusedHandle);
    }
    auto* popup = m_host->findChild<UIWidgets::PAButton*>(QStringLiteral("PopupManual"));
    if (popup == nullptr) {
        return;
    }
    QString text;
    if (filter >= 2) {
        const QString icon = EQPageOps::bandTypeIcon(typeNameOf(filter), filter);
        if (!icon.isEmpty()) {
            text = icon + QLatin1String("_selected");
        }
    }
    popup->setText(text);
    // With a single type to choose from there is nothing to pull down, so the button shows the
    // icon but cannot be pressed.
    popup->setEnabled(filter >= 2 && EQPageOps::bandTypeNames(kind(), filter).size() > 1);
    // The pull-down belongs to a focused band: with a filter or nothing
    // focused it goes away rather than stand empty.
    popup->setVisible(filter >= 2);
    popup->update();
}

void ZorvanEQBody::updateOneKnobBases()
{
    const bool on = isOneKnobOn();
    setChildShown("OneKnobBase", on);
    setChildShown("ManualBase", !on);
    // With one-knob on no band has the focus and the knob belongs to the depth. The handle is
    // dropped first, because updateKnobAssign would otherwise adjust the assignment to that band.
    if (on) {
        setFocusedHandle(nullptr);
        (void)setKnobAssign(EQPageOps::kKnobOneKnobDepth);
        return;
    }
    const std::int32_t a = EQPageOps::getKnobAssign(*m_host);
    // Leaving one-knob, the knob must not stay on the depth. Gain is the starting choice, and
    // updateKnobAssign lowers it to frequency if the focused band shows no gain.
    if (a == EQPageOps::kKnobNone || a == EQPageOps::kKnobOneKnobDepth) {
        (void)setKnobAssign(EQPageOps::kKnobGain);
    }
    updateKnobAssign();
}

void ZorvanEQBody::updateOneKnobState()
{
    QString mode;
    (void)EQPageOps::oneKnobModeText(*m_host, mode);
    if (auto* popup = m_host->findChild<UIWidgets::PAButton*>(QStringLiteral("PopupOneKnob"))) {
        popup->setText(mode);
        popup->setEnabled(EQPageOps::oneKnobModes(kind()).size() > 1);
        popup->update();
    }
    const EQPageOps::OneKnobMode m = EQPageOps::oneKnobModeOf(mode);
    const bool on = isOneKnobOn();
    for (UIWidgets::PAButton* h : m_handles) {
        // One-knob locks the handles, except that the HPF's (filter 0) stays usable in Intensity
        // mode.
        const bool enabled = !on || (m == EQPageOps::kOneKnobIntensity && filterOf(h) == 0);
        if (!enabled) {
            parkFocus(h);
        }
        h->setEnabled(enabled);
        if (enabled) {
            h->raise();
        }
    }
    // The loop above raised the enabled handles, which put them over the letter layer; without
    // this the discs would cover the letters.
    raiseHandleLetters();
    if (QWidget* hpf = child("HPFOn")) {
        const bool enabled = !(on && m == EQPageOps::kOneKnobVocal);
        if (!enabled) {
            parkFocus(hpf);
        }
        hpf->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------
// Focus

void ZorvanEQBody::setFocusedHandle(UIWidgets::PAButton* h)
{
    // Kept for mouseGraph, which compares the two pointers on release: they are equal when the
    // press hit the band that was already focused, and such a tap toggles the knob between
    // frequency and gain.
    m_previousFocusedHandle = m_focusedHandle;
    m_focusedHandle = h;
    // The order counts: the readouts are shown or hidden first, because updateKnobAssign decides
    // by what is visible. All three read m_focusedHandle, so it is set before them.
    updateBandLabels();
    updateKnobAssign();
    updateManualPopup();
    if (h != nullptr) {
        const std::int32_t band = filterOf(h);
        // Written only when it differs, so a change that comes back through valueChanged and
        // focusSelectedBand finds the slot already equal and goes no further.
        if (m_host->modelData(m_layout.bandSelectSlot) != nullptr &&
            m_host->intValue(m_layout.bandSelectSlot) != band) {
            (void)m_host->setValue(HVariant(static_cast<std::uint32_t>(band)), m_layout.bandSelectSlot);
        }
        if (m_pulse.state() != QTimeLine::Running) {
            m_pulse.start();
        }
    } else if (m_pulse.state() == QTimeLine::Running) {
        m_pulse.stop();
    }
    (void)updateShiftLamp(h == nullptr);
    m_curveDirty = true;
    (void)redrawCurve();
    m_host->update();
}

// The band select slot is left as it is, so that focusSelectedBand can return to the same band
// later.
void ZorvanEQBody::clearFocusedHandle()
{
    m_previousFocusedHandle = m_focusedHandle;
    m_focusedHandle = nullptr;
    updateBandLabels();
    updateKnobAssign();
    updateManualPopup();
    if (m_pulse.state() == QTimeLine::Running) {
        m_pulse.stop();
    }
    (void)updateShiftLamp(true);
    m_curveDirty = true;
    (void)redrawCurve();
    m_host->update();
}

// The result tells whether the Qt focus was moved. For null, or a handle that already has the
// focus, the body's state is still updated, but 0x80000000 comes back.
HResult ZorvanEQBody::takeHandleFocus(UIWidgets::PAButton* h)
{
    if (h == nullptr || h->hasFocus()) {
        setFocusedHandle(h);
        return 0x80000000u;
    }
    h->setFocus(Qt::OtherFocusReason);
    h->raise();
    raiseHandleLetters();
    // In an active window focusHandle has already made this call. Making it twice would set the
    // previous handle equal to the new one, and the first tap on a band would then count as a tap
    // on a focused one.
    if (m_focusedHandle != h) {
        // The focus-in event arrives only in an active window.
        setFocusedHandle(h);
    }
    return 0;
}

HResult ZorvanEQBody::focusSelectedBand()
{
    ModelFramework::IModelData* data = m_host->modelData(m_layout.bandSelectSlot);
    if (data == nullptr || !data->getValue().isValid()) {
        return 0x80000000u;
    }
    const std::int32_t value = m_host->intValue(m_layout.bandSelectSlot);
    UIWidgets::PAButton* h = value >= 0 && value <= 5 ? handle(value) : nullptr;
    // The stored band may be hidden for this channel kind. If band HM (4) is not shown, say, the
    // focus goes to band L, and to no band at all if L is hidden too.
    if (h != nullptr && !h->isVisibleTo(m_host)) {
        UIWidgets::PAButton* low = handle(2);
        h = low != nullptr && low->isVisibleTo(m_host) ? low : nullptr;
    }
    if (h != nullptr && !h->hasFocus()) {
        h->setFocus(Qt::OtherFocusReason);
        h->raise();
        raiseHandleLetters();
        if (m_focusedHandle != h) {
            setFocusedHandle(h);
        }
        return 0;
    }
    setFocusedHandle(h);
    return 0x80000000u;
}

// Gives the focus to the widget if it lies in the host, is shown and is enabled. Otherwise
// one-knob falls back to its slider and the manual mode to the selected band. The host can refuse
// any move through eqMayMoveFocus.
HResult ZorvanEQBody::moveFocusTo(QWidget* widget)
{
    if (!m_ops->eqMayMoveFocus()) {
        return 0x80000000u;
    }
    if (widget != nullptr && m_host->isAncestorOf(widget) && widget->isVisibleTo(m_host) && widget->isEnabled()) {
        const int filter = filterOf(widget);
        if (filter >= 0) {
            return takeHandleFocus(m_handles[filter]);
        }
        setFocusedHandle(nullptr);
        widget->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (isOneKnobOn()) {
        QWidget* slider = child("OneKnobSlider");
        if (slider == nullptr) {
            return 0x80000000u;
        }
        slider->setFocus(Qt::OtherFocusReason);
        (void)takeHandleFocus(nullptr);
        return 0;
    }
    return focusSelectedBand();
}

void ZorvanEQBody::focusHandle(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& /*consumed*/)
{
    auto* h = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (event.type() == QEvent::FocusIn) {
        if (h != nullptr && m_focusedHandle != h) {
            setFocusedHandle(h);
        }
        return;
    }
    if (event.type() != QEvent::FocusOut) {
        return;
    }
    // When the focus passes from one handle to another, Qt has already set the new focus widget by
    // the time the old one gets its focus-out. The new handle's focus-in does the update, so
    // clearing here would only undo the band in between.
    for (UIWidgets::PAButton* other : m_handles) {
        if (other->hasFocus()) {
            return;
        }
    }
    // A readout that takes the focus steps the band still focused.
    if (readoutAssign(focusNow()) != 0) {
        return;
    }
    clearFocusedHandle();
}

QWidget* ZorvanEQBody::focusNow() const
{
    return UIWidgets::focusInWindowOf(m_host);
}

int ZorvanEQBody::readoutAssign(const QWidget* widget) const
{
    // Names count only inside the host, so an equally named label elsewhere in the window is not
    // taken for a readout. 0 means "no readout", which requires the three knob constants to differ
    // from 0.
    if (widget == nullptr || !m_host->isAncestorOf(widget)) {
        return 0;
    }
    const QString name = widget->objectName();
    if (name == QLatin1String("LabelF")) {
        return EQPageOps::kKnobFrequency;
    }
    if (name == QLatin1String("LabelG")) {
        return EQPageOps::kKnobGain;
    }
    if (name == QLatin1String("LabelQ")) {
        return EQPageOps::kKnobQ;
    }
    return 0;
}

void ZorvanEQBody::focusLabel(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& /*consumed*/)
{
    if (event.type() == QEvent::FocusIn) {
        const int assign = readoutAssign(&widget);
        // Focusing a readout puts the knob on its value, but only while a band is focused: without
        // one there is no value to step.
        if (assign != 0 && m_focusedHandle != nullptr) {
            (void)setKnobAssign(assign);
            m_focusedHandle->update();
        }
        return;
    }
    if (event.type() != QEvent::FocusOut) {
        return;
    }
    // The band stays focused while the focus is on its handle or another
    // readout.
    QWidget* next = focusNow();
    if (readoutAssign(next) != 0 || filterOf(next) >= 0) {
        return;
    }
    if (m_focusedHandle != nullptr) {
        clearFocusedHandle();
    }
}

void ZorvanEQBody::encoderLabel(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& consumed)
{
    const int assign = readoutAssign(&widget);
    if (assign == 0 || m_focusedHandle == nullptr || event.id.controlType() != 8) {
        return;
    }
    // The turn is claimed before the slot is looked up, so it goes no further even when the band
    // has no such value.
    consumed = true;
    const std::uint32_t slot = knobSlot(filterOf(m_focusedHandle), assign);
    // Mode 1 is the fine step, as in wheelStepFor, and is used for gain alone; frequency and Q
    // step in mode 2 whether shift is held or not.
    const int mode = assign == EQPageOps::kKnobGain && event.shift ? 1 : 2;
    (void)setKnobAssign(assign);
    if (slot != 0 && m_host->modelData(slot) != nullptr) {
        (void)m_mapper.step(m_host->modelData(slot), m_host->expression(slot), event.delta, event.speed, mode, 0);
    }
}

std::uint32_t ZorvanEQBody::knobSlot(int filter, int assign) const
{
    if (filter < 0 || filter >= ZorvanPEQGraph::kFilters) {
        return 0;
    }
    const FilterSlots& f = kFilterSlots[filter];
    switch (assign) {
    case EQPageOps::kKnobFrequency:
        return f.frequency;
    case EQPageOps::kKnobGain:
        return hasGain(filter) ? f.gain : 0;
    case EQPageOps::kKnobQ:
        return f.q;
    default:
        return 0;
    }
}

// False means the control is not the body's to step. True with an empty step means it is, but
// there is nothing to step just now, for example a readout with no focused band.
bool ZorvanEQBody::wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step)
{
    const int readout = readoutAssign(control);
    const int handleFilter = filterOf(control);
    if (readout == 0 && handleFilter < 0) {
        return false;
    }
    step = UIWidgets::WheelStep();
    // The readouts show their values with format flags 1; the wheel steps
    // to the next value they show.
    step.formatFlags = 1;
    int filter = handleFilter;
    int assign = 0;
    if (readout != 0) {
        // A readout steps the focused band's value it shows, and takes the
        // knob assignment first as its encoder turn does (when the notch is
        // carried out: this only tells what it steps).
        if (m_focusedHandle == nullptr) {
            return true;
        }
        filter = filterOf(m_focusedHandle);
        assign = readout;
        // Runs when the step is carried out, not now, and holds a plain pointer to the body, so
        // the step must not be kept longer than the body lives.
        step.prepare = [this, readout] { (void)setKnobAssign(readout); };
    } else {
        // A handle steps what the knob is assigned to, as its turn does.
        if (control != m_focusedHandle) {
            return true;
        }
        // While the encoder is pushed, its turn and release decide about Q and the assignment; the
        // wheel stays out until the push has ended.
        if (m_pushState != 0) {
            return false;
        }
        assign = EQPageOps::getKnobAssign(*m_host);
    }
    const std::uint32_t slot = knobSlot(filter, assign);
    step.stepMode = assign == EQPageOps::kKnobGain && fine ? 1 : 2;
    if (slot != 0) {
        step.data = m_host->modelData(slot);
        step.expression = step.data != nullptr ? m_host->expression(slot) : nullptr;
    }
    return true;
}

// Must follow any raise() of a handle, since the raised handle would otherwise lie over the
// letters. The geometry is taken anew each time in case the graph was resized.
void ZorvanEQBody::raiseHandleLetters()
{
    if (m_letters != nullptr) {
        m_letters->setGeometry(m_graph->rect());
        m_letters->raise();
        m_letters->update();
    }
}

QString ZorvanEQBody::handleLetter(int filter)
{
    if (filter < 0 || filter >= ZorvanPEQGraph::kFilters) {
        return QString();
    }
    // The band's name as its picture carries it: "HPF", "LPF", "L", "LM",
    // "HM", "H".
    return QString::fromLatin1(kFilterSlots[filter].image).section(QLatin1Char('_'), -1);
}

// Works out all the places to return one, because where a letter goes depends on the letters of
// the handles above it. A hidden handle gives an empty rectangle.
QRect ZorvanEQBody::handleLetterRect(const UIWidgets::PAButton* h) const
{
    for (const auto& place : handleLetterPlaces()) {
        if (place.first == h) {
            return place.second;
        }
    }
    return QRect();
}

QVector<QPair<const UIWidgets::PAButton*, QRect>> ZorvanEQBody::handleLetterPlaces() const
{
    QVector<QPair<const UIWidgets::PAButton*, QRect>> places;
    if (m_graph == nullptr) {
        return places;
    }
    // The shown handles from the top of the stack down: the handle drawn
    // over the others (the focused one) keeps its letter on its disc.
    QVector<const UIWidgets::PAButton*> order;
    const QObjectList& stack = m_graph->children();
    // Qt keeps sibling widgets in stacking order, the topmost last, so walking the list backwards
    // visits the uppermost handle first and lets it choose its place first.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto* h = qobject_cast<const UIWidgets::PAButton*>(*it);
        if (h != nullptr && m_handles.contains(const_cast<UIWidgets::PAButton*>(h)) && h->isVisibleTo(m_graph)) {
            order.append(h);
        }
    }
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(kHandleLetterFont));
    const QRect room = m_graph->rect();
    for (const UIWidgets::PAButton* h : order) {
        const QSize size = metrics.size(Qt::TextSingleLine, handleLetter(filterOf(h)));
        const QPoint centre = h->geometry().center();
        const int left = centre.x() - size.width() / 2;
        // On the disc; where another letter stands there, above the disc,
        // else below it.
        const QRect onDisc(left, centre.y() - size.height() / 2, size.width(), size.height());
        // With a letter 20 pixels high, this box begins 35 + 1 + 20 = 56 pixels above the centre,
        // while the one below begins 36 under it. Both clear the ring of the disc by the gap.
        const QRect above(left, centre.y() - kEqbDiscRadius - kEqbLetterGap - size.height(), size.width(),
                          size.height());
        const QRect below(left, centre.y() + kEqbDiscRadius + kEqbLetterGap, size.width(), size.height());
        // Free of the letters placed so far, with a pixel between them.
        const auto free = [&places](const QRect& r) {
            // The box is widened by a pixel on each side before the test. Next to a letter ending
            // at x = 19, one starting at 21 is free, while one starting at 20 is not.
            const QRect spaced = r.adjusted(-1, -1, 1, 1);
            return std::none_of(places.cbegin(), places.cend(),
                                [&spaced](const QPair<const UIWidgets::PAButton*, QRect>& p) {
                                    return p.second.intersects(spaced);
                                });
        };
        // Stays the answer when neither place beside the disc is both inside the graph and free:
        // two letters may then overlap, but none is lost.
        QRect chosen = onDisc;
        if (!free(onDisc)) {
            for (const QRect& r : {above, below}) {
                if (room.contains(r) && free(r)) {
                    chosen = r;
                    break;
                }
            }
        }
        places.append({h, chosen});
    }
    return places;
}

void ZorvanEQBody::paintHandleLetters(QPainter& painter)
{
    for (const auto& place : handleLetterPlaces()) {
        const UIWidgets::PAButton* h = place.first;
        const QColor colour(h->isEnabled() ? QStringLiteral("#f0f0f0") : QStringLiteral("#7a7a7a"));
        // Gives the glyphs some room at the edges; as the text is centred and the box grows
        // evenly, the letter stays where handleLetterPlaces put it.
        const QRect r = place.second.adjusted(-4, -2, 4, 2);
        (void)UIWidgets::drawText(painter, r, handleLetter(filterOf(h)), kHandleLetterFont, colour,
                                  Qt::AlignCenter);
    }
}

void ZorvanEQBody::updateFocusHandle() { EQPageOps::updateFocusHandle(m_focusedHandle); }

// ---------------------------------------------------------------------------
// Shift key

void ZorvanEQBody::shiftPressed()
{
    // The states are 0 for released, 1 for pressed and 2 for held long enough that
    // panelShiftHolded has run.
    m_shiftState = 1;
    if (m_focusedHandle != nullptr && isChildShown("LabelG")) {
        // The handle is remembered at the press, so the hold resets the gain of this band even if
        // the focus moves before the timer runs out.
        m_shiftHandle = m_focusedHandle;
        m_shiftTimer->start();
    }
}

void ZorvanEQBody::shiftReleased()
{
    // A short press toggles the knob between frequency and gain. After a completed hold the key
    // has done its work, and the release changes nothing.
    if (m_shiftState != 2) {
        (void)toggleKnobAssign();
    }
    m_shiftState = 0;
    m_shiftHandle = nullptr;
    m_shiftTimer->stop();
}

// Forgets the held keys without acting on them: unlike shiftReleased it toggles nothing, and the
// pending gain reset is cancelled.
void ZorvanEQBody::releasePanelKeys()
{
    m_pushState = 0;
    m_shiftState = 0;
    m_shiftHandle = nullptr;
    m_shiftTimer->stop();
}

void ZorvanEQBody::panelShiftHolded()
{
    // Set before the gain is looked up, so the release does not toggle the knob even when the band
    // turned out to have no gain to reset.
    m_shiftState = 2;
    m_shiftTimer->stop();
    const int filter = filterOf(m_shiftHandle);
    if (filter >= 0 && hasGain(filter)) {
        ModelFramework::IModelData* gain = m_host->modelData(kFilterSlots[filter].gain);
        if (gain != nullptr) {
            (void)gain->setValue(gain->getDefault(), 0);
        }
    }
    m_shiftHandle = nullptr;
}

bool ZorvanEQBody::shiftLampLit() const
{
    const int filter = filterOf(m_focusedHandle);
    if (filter < 0 || !isChildShown("LabelG") || !hasGain(filter)) {
        return false;
    }
    ModelFramework::IModelData* gain = m_host->modelData(kFilterSlots[filter].gain);
    // Lit only when holding shift would change something, that is when the focused band's gain is
    // off its default.
    return gain != nullptr && !gain->getValue().isEqual(gain->getDefault());
}

HResult ZorvanEQBody::updateShiftLamp(bool clear) { return m_ops->eqShiftLamp(clear, !clear && shiftLampLit()); }

// ---------------------------------------------------------------------------
// Handles

void ZorvanEQBody::placeHandle(UIWidgets::PAButton* h)
{
    const int filter = filterOf(h);
    if (filter < 0) {
        return;
    }
    const FilterSlots& f = kFilterSlots[filter];
    const ZorvanPEQGraph::Geometry& g = *m_layout.graph;
    int x = 0;
    const int count = positionCount(filter);
    if (count > 0 && m_host->modelData(f.frequency) != nullptr) {
        x = m_mapper.index(m_host->modelData(f.frequency), m_host->expression(f.frequency), count);
    }
    // Filters without gain sit at mid-height. With gain the index is turned over, since it counts
    // up from the lowest gain while y counts down from the top: in a graph 300 high, index 300
    // gives 0, the top edge, and index 0 gives 300.
    int d = g.half();
    if (hasGain(filter) && m_host->modelData(f.gain) != nullptr) {
        d = g.height - m_mapper.index(m_host->modelData(f.gain), m_host->expression(f.gain), g.height);
    }
    h->move(g.left + x - 41, g.top + d - 44);
}

void ZorvanEQBody::placeAllHandles()
{
    for (UIWidgets::PAButton* h : m_handles) {
        placeHandle(h);
    }
}

// The way back from placeHandle: a point in the graph becomes a frequency and, where the filter
// has one, a gain. Points outside are clamped first, so a drag beyond the edge holds the value at
// the graph's border.
void ZorvanEQBody::applyHandlePosition(UIWidgets::PAButton* h, const QPoint& centre)
{
    const int filter = filterOf(h);
    if (filter < 0) {
        return;
    }
    const FilterSlots& f = kFilterSlots[filter];
    const ZorvanPEQGraph::Geometry& g = *m_layout.graph;
    const int x = std::clamp(centre.x() - g.left, 0, g.points);
    const int y = std::clamp(centre.y() - g.top, 0, g.height);
    const int count = positionCount(filter);
    if (count > 0 && m_host->modelData(f.frequency) != nullptr) {
        (void)m_mapper.setIndex(m_host->modelData(f.frequency), m_host->expression(f.frequency), x, count);
    }
    if (hasGain(filter) && m_host->modelData(f.gain) != nullptr) {
        (void)m_mapper.setIndex(m_host->modelData(f.gain), m_host->expression(f.gain), g.height - y, g.height);
    }
}

UIWidgets::PAButton* ZorvanEQBody::pickHandleAt(const QPoint& point, bool enabledOnly) const
{
    QList<UIWidgets::PAWidget*> list;
    for (UIWidgets::PAButton* h : m_handles) {
        list.append(h);
    }
    return qobject_cast<UIWidgets::PAButton*>(EQPageOps::handleAt(list, point, enabledOnly));
}

void ZorvanEQBody::grabHandleAtPress()
{
    // Reached from the press timer or from an early release, whichever comes first; stopping the
    // timer keeps the same press from being handled twice.
    m_pressTimer.stop();
    // In one-knob mode disabled handles are found too, so that pressing a locked one can answer
    // with the shake and the warning instead of doing nothing.
    UIWidgets::PAButton* h = pickHandleAt(m_pressPoint, !isOneKnobOn());
    if (h != nullptr && h->isEnabled()) {
        m_grabbedHandle = h;
        // Calls setFocusedHandle although the band is already focused: that makes the previous and
        // the current handle equal, which is how the release recognises a second tap.
        if (h->hasFocus()) {
            setFocusedHandle(h);
        } else {
            (void)takeHandleFocus(h);
        }
        h->setHandled(true);
        m_grabPosition = h->pos();
        updateKnobAssign();
        return;
    }
    if (h != nullptr) {
        // A handle one-knob keeps: the one-knob switch shakes.
        if (m_shake != nullptr) {
            m_shake->stop();
            m_shake->start();
        }
        (void)WMSG::showWarning("WMID_ONEKNOB_ENABLED");
        return;
    }
    if (m_layout.graph->foot.contains(m_pressPoint)) {
        toggleGraphFoot();
    }
}

void ZorvanEQBody::toggleGraphFoot()
{
    // Steps through the three foot modes. Where the RTA cannot be shown, in the editor or in a
    // layout without it, its turn goes to the piano.
    m_footMode = (m_footMode + 1) % 3;
    const bool editor =
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
    if (m_footMode == kFootRta && (editor || !m_layout.rtaFoot)) {
        m_footMode = kFootPiano;
    }
    if (m_graph != nullptr) {
        m_graph->update(m_layout.graph->foot);
    }
    if (m_footMode == kFootRta) {
        m_rtaTimer.start(kRtaTimerMs, Qt::CoarseTimer, this);
    } else {
        m_rtaTimer.stop();
    }
}

void ZorvanEQBody::mouseGraph(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& /*consumed*/)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A negative distance means no pinch is going on. During one, presses are ignored so that
        // the fingers do not grab a handle.
        if (m_pinchDistance < 0) {
            m_pressPoint = event.pos();
            // The press is acted on after a short delay, which gives a second finger time to land:
            // touchGraph then stops this timer and the gesture becomes a pinch.
            m_pressTimer.start(kPressTimerMs, this);
        }
        break;
    case QEvent::MouseMove: {
        if (m_pressTimer.isActive()) {
            break;
        }
        if (!m_dragStarted) {
            // Small movements do not count as a drag, so a slightly shaky tap still toggles the
            // knob. Once the threshold is passed the drag goes on even if the pointer returns to
            // where it started.
            if ((event.pos() - m_pressPoint).manhattanLength() <= kDragThreshold) {
                break;
            }
            m_dragStarted = true;
        }
        if (m_grabbedHandle == nullptr) {
            break;
        }
        QPoint p = event.pos();
        const int filter = filterOf(m_grabbedHandle);
        if (filter == 0 || filter == 1) {
            p.setY(m_pressPoint.y());  // the HPF and LPF move in frequency only
        }
        // Computed from the position at the grab and the whole distance moved since, not from the
        // last event, so the snapping to model steps in placeHandle cannot add up over a long
        // drag.
        const QRect moved(m_grabPosition + (p - m_pressPoint), m_grabbedHandle->size());
        applyHandlePosition(m_grabbedHandle, moved.center());
        placeHandle(m_grabbedHandle);
        break;
    }
    case QEvent::MouseButtonRelease:
        // A tap shorter than the delay has not grabbed anything yet, so that happens now, before
        // the release is judged.
        if (m_pressTimer.isActive()) {
            grabHandleAtPress();
        }
        if (m_grabbedHandle != nullptr) {
            // A tap on the band that was already focused switches the knob between frequency and
            // gain. The first tap on a band just focuses it, and a drag changes its values.
            if (!m_dragStarted && m_focusedHandle == m_previousFocusedHandle) {
                (void)toggleKnobAssign();
            }
            m_grabbedHandle->setHandled(false);
            m_grabbedHandle = nullptr;
        }
        m_dragStarted = false;
        break;
    default:
        break;
    }
}

void ZorvanEQBody::touchGraph(UIWidgets::PAWidget& /*widget*/, QTouchEvent& event, bool& consumed)
{
    if (isOneKnobOn()) {
        consumed = false;
        return;
    }
    const int filter = filterOf(m_focusedHandle);
    if (filter < 0 || m_grabbedHandle != nullptr || !isChildShown("LabelQ") || kFilterSlots[filter].q == 0 ||
        m_host->modelData(kFilterSlots[filter].q) == nullptr) {
        consumed = false;
        return;
    }
    QList<QTouchEvent::TouchPoint> active;
    for (const QTouchEvent::TouchPoint& p : event.touchPoints()) {
        const Qt::TouchPointState s = p.state();
        if (s == Qt::TouchPointPressed || s == Qt::TouchPointMoved || s == Qt::TouchPointStationary) {
            active.append(p);
        }
    }
    // A pinch needs exactly two fingers. With more or fewer the stored distance is dropped, and
    // the next pair starts from its own spacing.
    if (active.size() != 2) {
        m_pinchDistance = -1;
        consumed = false;
        return;
    }
    // Cancels the press of the first finger, which would otherwise grab a handle in the middle of
    // the pinch.
    m_pressTimer.stop();
    // Only the difference counts, so it does not matter whether the event came with the graph's
    // coordinates or a handle's. Vertical movement is ignored.
    const double x = std::fabs(active[0].pos().x() - active[1].pos().x());
    // A value that is not finite, or beyond the bound below, could not be converted to int with a
    // defined result.
    if (!std::isfinite(x)) {
        return;
    }
    const double bounded = std::min(x, 1.0e6);
    if (m_pinchDistance < 0) {
        m_pinchDistance = static_cast<int>(bounded);
        return;
    }
    // Spreading the fingers lowers Q one step per 5 pixels.
    const int steps = static_cast<int>((m_pinchDistance - bounded) / kPinchStep);
    // The base distance moves only when a step was made, so a slow spread adds up. From a base of
    // 100, 103 changes nothing, while 112 gives -12 / 5, cut to -2 steps, and 112 becomes the new
    // base.
    if (steps != 0) {
        const std::uint32_t q = kFilterSlots[filter].q;
        (void)m_mapper.step(m_host->modelData(q), m_host->expression(q), steps, 0, 2, 0);
        m_pinchDistance = static_cast<int>(bounded);
    }
}

void ZorvanEQBody::encoderHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& /*consumed*/)
{
    if (&widget != m_focusedHandle || event.id.controlType() != 8) {
        return;
    }
    // 2 means "turned while pushed": panelHandle then does not take the release for a plain push
    // and leaves out the toggle.
    if (m_pushState == 1) {
        m_pushState = 2;
    }
    const int filter = filterOf(m_focusedHandle);
    const FilterSlots& f = kFilterSlots[filter];
    std::uint32_t slot = 0;
    int mode = 2;
    switch (EQPageOps::getKnobAssign(*m_host)) {
    case EQPageOps::kKnobFrequency:
        slot = f.frequency;
        // A pushed turn on frequency borrows the knob for Q. The assignment stays on Q for further
        // turns, until panelHandle puts it back to frequency on release.
        if (m_pushState == 2 && isChildShown("LabelQ")) {
            (void)setKnobAssign(EQPageOps::kKnobQ);
            slot = f.q;
        }
        break;
    case EQPageOps::kKnobGain:
        slot = hasGain(filter) ? f.gain : 0;
        mode = (m_pushState == 2 || event.shift) ? 1 : 2;
        break;
    case EQPageOps::kKnobQ:
        slot = f.q;
        break;
    default:
        return;
    }
    if (slot != 0 && m_host->modelData(slot) != nullptr) {
        (void)m_mapper.step(m_host->modelData(slot), m_host->expression(slot), event.delta, event.speed, mode, 0);
    }
}

void ZorvanEQBody::panelHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& /*consumed*/)
{
    if (&widget != m_focusedHandle || event.id.controlType() != 8) {
        return;
    }
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    if (event.type() == t.buttonPress) {
        m_pushState = 1;
    } else if (event.type() == t.buttonRelease) {
        // A push without a turn toggles frequency and gain.
        if (m_pushState == 1) {
            (void)toggleKnobAssign();
        }
        m_pushState = 0;
        // Ends the borrowed Q of a pushed turn. An assignment to Q made earlier, for example
        // through its readout, also returns to frequency here.
        if (EQPageOps::getKnobAssign(*m_host) == EQPageOps::kKnobQ) {
            (void)setKnobAssign(EQPageOps::kKnobFrequency);
        }
    }
}

// ---------------------------------------------------------------------------
// Painting

void ZorvanEQBody::buildParameterBlock(PEQRawParameters& raw) const
{
    const UIWidgets::PAWidget& w = *m_host;
    raw.clear();
    raw.setWord(PEQRawParameters::kOn, eqbValue(w, kEqbOnSlot));
    raw.setWord(PEQRawParameters::kHpfOn, eqbValue(w, kEqbHpfOnSlot));
    raw.setWord(PEQRawParameters::kHpfSlope, eqbValue(w, kEqbHpfSlopeSlot));
    raw.setWord(PEQRawParameters::kHpfFrequency, eqbValue(w, kEqbHpfFrequencySlot));
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, eqbScaling(w, kEqbHpfFrequencySlot));
    raw.setWord(PEQRawParameters::kLpfOn, eqbValue(w, kEqbLpfOnSlot));
    raw.setWord(PEQRawParameters::kLpfSlope, eqbValue(w, kEqbLpfSlopeSlot));
    raw.setWord(PEQRawParameters::kLpfFrequency, eqbValue(w, kEqbLpfFrequencySlot));
    raw.setWord(PEQRawParameters::kLpfFrequencyScaling, eqbScaling(w, kEqbLpfFrequencySlot));
    for (int k = 0; k < PEQRawParameters::kBands; ++k) {
        // The bands begin at row 2 of the table, after the HPF and LPF.
        const FilterSlots& f = kFilterSlots[2 + k];
        const std::int32_t type = eqbValue(w, f.type);
        const std::int32_t qScaling = eqbScaling(w, f.q);
        std::int32_t filterOn = 0;
        std::int32_t gain = eqbValue(w, f.gain);
        std::int32_t q = eqbValue(w, f.q);
        if (type == 2) {
            // A band set to HPF (L) or LPF (H): no gain, Q 0.7, its own switch.
            filterOn = k == 0 ? eqbValue(w, kEqbBandLHpfOnSlot) : (k == 3 ? eqbValue(w, kEqbBandHLpfOnSlot) : 0);
            gain = 0;
            // The Q is passed in the slot's own units, so 0.7 is multiplied by its scaling: with a
            // scaling of 100 the block gets 70.
            q = static_cast<std::int32_t>(static_cast<double>(qScaling) * 0.7);
        }
        raw.setBand(k, type, filterOn, eqbValue(w, f.frequency), gain, q, eqbScaling(w, f.frequency),
                    eqbScaling(w, f.gain), qScaling);
    }
}

HResult ZorvanEQBody::drawCurves(QPainter& painter)
{
    PEQRawParameters raw;
    buildParameterBlock(raw);
    const std::int32_t k = kind();
    return m_response.drawResponse(painter, k >= 0 ? k : ZorvanChInfo::kInput, raw, isOneKnobOn(),
                                   filterOf(m_focusedHandle));
}

HResult ZorvanEQBody::redrawCurve()
{
    if (m_graph == nullptr || m_curveImage.isNull()) {
        return 0x80000000u;
    }
    // Makes the timer's calls cheap: with nothing changed there is no drawing, and curveRedrawn is
    // not emitted.
    if (!m_curveDirty) {
        return 0;
    }
    m_curveImage.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is shown or the signal goes out, since
        // a pixmap should not be used elsewhere while it is being painted on.
        QPainter p(&m_curveImage);
        (void)drawCurves(p);
    }
    m_graph->update();
    m_curveDirty = false;
    Q_EMIT curveRedrawn();
    return 0;
}

std::uint32_t ZorvanEQBody::rtaBarsThatFit(int graphWidth)
{
    // The first bar starts at 13 and is 16 wide, so 29 pixels hold one bar, and each further one
    // needs 20 more: a width of 48 still gives 1, a width of 49 gives 2.
    return graphWidth >= 13 + 16 ? static_cast<std::uint32_t>((graphWidth - 13 - 16) / 20 + 1) : 0u;
}

HResult ZorvanEQBody::drawRtaBars(QPainter& painter, const QPixmap& foot, const QSize& graph,
                                  const std::atomic<std::uint8_t>* levels, std::uint32_t count, int offset)
{
    if (levels == nullptr || foot.isNull()) {
        return 0x80000000u;
    }
    // The foot stands on the graph's bottom edge; the bars grow from 8
    // pixels above it, 16 pixels wide every 20, never more than the graph
    // holds (the count is the bank's own).
    const int top = graph.height() - foot.height();
    count = std::min(count, rtaBarsThatFit(graph.width()));
    for (std::uint32_t i = 0; i < count; ++i) {
        // The offset's low byte is added modulo 256, which lets it act as a negative number: an
        // offset of -10 becomes 246, and level 100 gives 346 % 256 = 90. The clamp below keeps the
        // result inside the height table.
        int level = (levels[i].load(std::memory_order_relaxed) + (offset & 0xff)) % 256;
        if (level > 126) {
            level = 126;
        }
        const int h = kRtaBarHeights[level];
        if (h > 8) {
            const int x = 13 + 20 * static_cast<int>(i);
            // One band's column, or the band's own place in a full-width foot.
            const int sourceX = foot.width() >= x + 16 ? x : 0;
            // A bar of height 40 covers 32 rows, from top + 120 to top + 151, so its lower end
            // stays put while the upper one moves with the level. The same rows are cut from the
            // foot picture, so the bar uncovers the picture rather than stretching it.
            painter.drawPixmap(QRect(x, top + 160 - h, 16, h - 8), foot, QRect(sourceX, 160 - h, 16, h - 8));
        }
    }
    return 0;
}

void ZorvanEQBody::paintFoot(QPainter& painter, const QWidget& graph)
{
    QPixmap scratch;
    if (m_footMode == kFootPiano) {
        const QPixmap& piano =
            UIWidgets::GUIResourceCache::instance().pixmap(scratch, picture("EQ_foot_piano"));
        painter.drawPixmap(QPoint(m_layout.pianoX, graph.height() - piano.height()), piano);
        return;
    }
    if (m_footMode != kFootRta || !m_layout.rtaFoot ||
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        return;
    }
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // The bank is asked for only when the pool has that many; if it is missing or empty, the foot
    // is left blank.
    if (pool.getBankCount() <= static_cast<std::uint32_t>(kRtaBank)) {
        return;
    }
    const METERPOOL::MeterBank* bank = pool.getBank(kRtaBank);
    if (bank == nullptr || bank->levels() == nullptr || bank->count() == 0) {
        return;
    }
    const int offset = m_host->modelData(m_layout.rtaOffsetSlot) != nullptr
                           ? m_host->intValue(m_layout.rtaOffsetSlot) & 0xff
                           : 0;
    const QPixmap& foot = UIWidgets::GUIResourceCache::instance().pixmap(scratch, picture("EQ_foot_RTA"));
    (void)drawRtaBars(painter, foot, graph.size(), bank->levels(), bank->count(), offset);
}

void ZorvanEQBody::paintGraph(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    QPainter p(&widget);
    (void)UIWidgets::drawPixmap(p, m_layout.backgroundAt, picture("EQ_bg_graph"));
    paintFoot(p, widget);
    // The curve goes over the background and the foot. It is copied from the image redrawCurve
    // made, so repaints caused by handles or bars need no new calculation; without an image it is
    // drawn directly.
    if (!m_curveImage.isNull()) {
        p.drawPixmap(QPoint(0, 0), m_curveImage);
    } else {
        (void)drawCurves(p);
    }
}

void ZorvanEQBody::paintHandle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*consumed*/)
{
    auto* h = qobject_cast<UIWidgets::PAButton*>(&widget);
    const int filter = filterOf(h);
    if (filter < 0) {
        (void)UIWidgets::reportDebugBreak("ZorvanEQBody", __LINE__);
        return;
    }
    QPainter p(h);
    if (!h->isEnabled()) {
        (void)UIWidgets::drawPixmap(p, QPoint(0, 0), picture("EQ_handle_static"));
        return;
    }
    // The discs carry no letter: the band letters stand on their own layer
    // above every handle (paintHandleLetters), so the focus mark and a
    // handle over another never hide a band's name.
    const QString disc = picture(kFilterSlots[filter].image) + QLatin1String("_handled");
    if (h != m_focusedHandle) {
        (void)UIWidgets::drawPixmap(p, QPoint(0, 0), disc);
        return;
    }
    // Fades the focus mark between full and 0.3 as the pulse runs: a value of 0 gives 1.0, 0.5
    // gives 0.65 and 1 gives 0.3. The opacity is then reset, so the disc on top does not fade with
    // it.
    p.setOpacity((1.0 - m_pulse.currentValue()) * 0.7 + 0.3);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), picture("EQ_handle_focus"));
    p.setOpacity(1.0);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), disc);
}

void ZorvanEQBody::paintQFG(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        consumed = false;
        return;
    }
    // Two centred lines split at the line break; the assigned one is white,
    // larger and underlined.
    const bool lit = b->state() > 0;
    const QColor colour(lit ? QStringLiteral("#ffffff") : QStringLiteral("#bebebe"));
    const int font = lit ? 13 : 12;
    QStringList parts = b->text().split(QLatin1Char('\n'));
    for (QString& part : parts) {
        part = part.simplified();
    }
    QPainter p(b);
    const QRect r = b->rect();
    // The first line's box is as tall as its font's line (it is set from
    // the top), so that a letter's tail below the line ("Q") is not cut
    // where the second line begins; the second line's letters stand below.
    const int lineHeight = QFontMetrics(UIWidgets::GUIResourceCache::instance().font(font)).height();
    // In a readout 60 pixels high with a 20-pixel font line, the box ends at the larger of 26 and
    // 16. The line height takes over only in low readouts, where half the height would cut the
    // letter.
    const QRect line1(QPoint(r.left(), -3), QPoint(r.right(), std::max(r.height() / 2 - 4, lineHeight - 4)));
    const QRect line2(QPoint(r.left(), r.height() / 2 - 5), QPoint(r.right(), r.bottom()));
    constexpr int kCentredTop = Qt::AlignHCenter | Qt::AlignTop;
    (void)UIWidgets::drawText(p, line1, parts.value(0), font, colour, kCentredTop);
    if (parts.size() > 1) {
        (void)UIWidgets::drawText(p, line2, parts.value(1), font, colour, kCentredTop);
    }
    if (lit) {
        p.setPen(colour);
        p.drawLine(r.left() + 5, r.bottom() - 1, r.right() - 5, r.bottom() - 1);
    }
}

}  // namespace ZORVAN
