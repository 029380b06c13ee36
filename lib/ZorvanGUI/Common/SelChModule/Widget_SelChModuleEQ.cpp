#include "Widget_SelChModuleEQ.h"

#include "ZorvanEQPageOps.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"
#include "gui_Debug.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZORVAN {

namespace {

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

constexpr std::uint32_t kSlotBandSelect = 30;
constexpr int kPlotPositions = ZorvanPEQGraph::kWidth;  // 422
constexpr int kGainPositions = ZorvanPEQGraph::kHeight;  // 214

// The kind-dependent children and which kinds show them.
struct KindVisibility {
    const char* name;
    std::uint32_t kinds;  // bit per channel kind
};
constexpr std::uint32_t kindBits(std::initializer_list<int> kinds)
{
    std::uint32_t bits = 0;
    for (int k : kinds) {
        bits |= 1u << k;
    }
    return bits;
}
const KindVisibility kKindVisibility[] = {
    {"HPFOn", kindBits({3, 4})},
    {"LPFOn", kindBits({12})},
    {"OneKnobOn", kindBits({3, 4, 5, 6, 8, 9, 10, 13, 14})},
    {"HP", kindBits({3, 4})},
    {"LP", kindBits({12})},
    {"L", kindBits({3, 4, 5, 6, 8, 9, 10, 12, 13, 14})},
    {"LM", kindBits({3, 8, 9, 10, 13, 14})},
    {"HM", kindBits({3, 8, 9, 10, 13, 14})},
    {"H", kindBits({3, 4, 5, 6, 8, 9, 10, 12, 13, 14})},
};

const char* const kBellShelfHpf[3] = {"Bell", "Shelf", "HPF"};
const char* const kBellShelfNone[3] = {"Bell", "Shelf", nullptr};
const char* const kBellShelfLpf[3] = {"Bell", "Shelf", "LPF"};
const char* const kBellOnly[3] = {"Bell", nullptr, nullptr};

// Which of Q, F, G, BandL_HPFOn, BandH_LPFOn a type name shows.
struct LabelRow {
    const char* type;  // null: no type (HPF, LPF)
    bool q, f, g, lowOn, highOn;
};
const LabelRow kLabelRows[] = {
    {nullptr, false, true, false, false, false}, {"Bell", true, true, true, false, false},
    {"Shelf", false, true, true, false, false},  {"HPF", false, true, false, true, false},
    {"LPF", false, true, false, false, true},
};

}  // namespace

const Widget_SelChModuleEQ::FilterSlots Widget_SelChModuleEQ::kFilterSlots[ZorvanPEQGraph::kFilters] = {
    {"HP", 0, 3, 0, 0, ":/SelChView/EQ/EQ_handle_HPF"},
    {"LP", 0, 6, 0, 0, ":/SelChView/EQ/EQ_handle_LPF"},
    {"L", 11, 12, 13, 14, ":/SelChView/EQ/EQ_handle_L"},
    {"LM", 16, 17, 18, 19, ":/SelChView/EQ/EQ_handle_LM"},
    {"HM", 20, 21, 22, 23, ":/SelChView/EQ/EQ_handle_HM"},
    {"H", 24, 25, 26, 27, ":/SelChView/EQ/EQ_handle_H"},
};

Widget_SelChModuleEQ::Widget_SelChModuleEQ(QWidget* parent) : Widget_SelChModuleAbstract(parent)
{
    m_blink.setDuration(2000);
    m_blink.setUpdateInterval(100);
    m_blink.setLoopCount(0);
    m_blink.setEasingCurve(QEasingCurve(QEasingCurve::SineCurve));
    setObjectName(QStringLiteral("Widget_SelChModuleEQ"));
    m_viewName = QStringLiteral("View_SelChEQ");
    m_moduleKind = kModulePEQ;
    resize(kWidth, kHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, panelTable());
    (void)createOpenButton(QRect(QPoint(412, 6), QPoint(437, 34)), QRect(QPoint(412, 0), QPoint(471, 51)));
    setupGraph();
    createHandles();
    if (auto* oneKnob = findChild<UIWidgets::PAButton*>(QStringLiteral("OneKnobOn"))) {
        m_shake = new QPropertyAnimation(oneKnob, "pos", this);
        m_shake->setDuration(300);
        const QPoint p = oneKnob->pos();
        m_shake->setKeyValueAt(0.0, p);
        m_shake->setKeyValueAt(0.25, p + QPoint(4, 0));
        m_shake->setKeyValueAt(0.5, p - QPoint(4, 0));
        m_shake->setKeyValueAt(0.75, p + QPoint(2, 0));
        m_shake->setKeyValueAt(1.0, p);
    }
    for (const char* name : {"LabelQ", "LabelF", "LabelG"}) {
        if (auto* w = findChild<UIWidgets::PAWidget*>(QLatin1String(name))) {
            connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_SelChModuleEQ::paintQFG);
        }
    }
    for (const char* name : {"HPFOn", "LPFOn", "OneKnobOn"}) {
        if (auto* b = findChild<UIWidgets::PAButton*>(QLatin1String(name))) {
            b->setChangeTag('%');
        }
    }
    for (std::uint32_t s = 1; s < kEqPanelSlotCount; ++s) {
        (void)setParameterName(QLatin1String(kEqPanelSlots[s]), s, false);
    }
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    QStringList images = {QStringLiteral(":/SelChView/EQ/EQ_bg_graph"), QStringLiteral(":/SelChView/EQ/EQ_foot_RTA"),
                          QStringLiteral(":/SelChView/EQ/EQ_handle_focus"),
                          QStringLiteral(":/SelChView/EQ/EQ_handle_focus_g"),
                          QStringLiteral(":/SelChView/EQ/EQ_handle_focus_f"),
                          QStringLiteral(":/SelChView/EQ/EQ_handle_focus_q")};
    for (const FilterSlots& f : kFilterSlots) {
        images << QLatin1String(f.image) << QLatin1String(f.image) + QLatin1String("_handled");
    }
    for (int s = 0; s < 4; ++s) {
        images << QLatin1String(ZorvanPEQGraph::styleFill(s));
    }
    for (const QString& path : images) {
        (void)cache.addPixmap(path, true);
    }
    m_rtaTimer.start(kRtaTimerMs, Qt::CoarseTimer, this);
    m_graphTimer.start(kGraphTimerMs, Qt::CoarseTimer, this);
    m_shiftTimer = new QTimer(this);
    m_shiftTimer->setInterval(kShiftHoldMs);
    m_shiftTimer->setSingleShot(true);
    connect(m_shiftTimer, &QTimer::timeout, this, &Widget_SelChModuleEQ::panelShiftHolded);
}

Widget_SelChModuleEQ::~Widget_SelChModuleEQ()
{
    m_rtaTimer.stop();
    m_graphTimer.stop();
    m_pressTimer.stop();
    m_blink.stop();
}

void Widget_SelChModuleEQ::setupGraph()
{
    m_graph = findChild<UIWidgets::PABase*>(QStringLiteral("Graph"));
    if (m_graph == nullptr) {
        return;
    }
    connect(m_graph, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_SelChModuleEQ::paintGraph);
    connect(m_graph, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_SelChModuleEQ::mouseGraph);
    connect(m_graph, &UIWidgets::PAWidget::delegateTouchEvent, this, &Widget_SelChModuleEQ::touchGraph);
    m_graph->setAttribute(Qt::WA_AcceptTouchEvents, true);
    m_graphCache = QPixmap(m_graph->size());
    m_graphCache.fill(Qt::transparent);
}

void Widget_SelChModuleEQ::createHandles()
{
    if (m_graph == nullptr) {
        return;
    }
    for (int tag = kFirstHandleTag; tag < kFirstHandleTag + ZorvanPEQGraph::kFilters; ++tag) {
        const FilterSlots& f = kFilterSlots[tag - kFirstHandleTag];
        auto* h = new UIWidgets::PAButton(m_graph, 0, QLatin1String(f.name));
        h->setObjectName(QLatin1String(f.name));
        h->setTag(static_cast<std::uint32_t>(tag));
        h->resize(82, 88);
        h->move(0, 0);
        h->setClickable(false);
        h->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        h->setFocusPolicy(Qt::StrongFocus);
        (void)h->setOpaque(false);
        connect(h, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_SelChModuleEQ::paintHandle);
        connect(h, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this, &Widget_SelChModuleEQ::encoderHandle);
        connect(h, &UIWidgets::PAWidget::delegatePanelButtonEvent, this, &Widget_SelChModuleEQ::panelHandle);
        connect(h, &UIWidgets::PAWidget::delegateTouchEvent, this, &Widget_SelChModuleEQ::touchGraph);
        connect(h, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_SelChModuleEQ::focusHandle);
        m_handles.append(h);
    }
    connect(&m_blink, &QTimeLine::valueChanged, this, &Widget_SelChModuleEQ::updateFocusHandle);
}

// ---------------------------------------------------------------------------
// Lookups

std::int32_t Widget_SelChModuleEQ::kind() const { return chInfo().isValid() ? chInfo().getKind() : -1; }

UIWidgets::PAButton* Widget_SelChModuleEQ::handle(int filter) const
{
    return filter >= 0 && filter < m_handles.size() ? m_handles[filter] : nullptr;
}

UIWidgets::PAButton* Widget_SelChModuleEQ::handleNamed(const QString& name) const
{
    for (UIWidgets::PAButton* h : m_handles) {
        if (h->objectName() == name) {
            return h;
        }
    }
    return nullptr;
}

int Widget_SelChModuleEQ::filterOf(const UIWidgets::PAWidget* h) const
{
    for (int i = 0; i < m_handles.size(); ++i) {
        if (m_handles[i] == h) {
            return i;
        }
    }
    return -1;
}

bool Widget_SelChModuleEQ::hasGain(int filter) const
{
    if (filter < 0 || filter >= ZorvanPEQGraph::kFilters || kFilterSlots[filter].gain == 0) {
        return false;
    }
    return kFilterSlots[filter].type == 0 || intValue(kFilterSlots[filter].type) != 2;
}

QString Widget_SelChModuleEQ::typeName(int filter) const
{
    if (filter < 2 || filter >= ZorvanPEQGraph::kFilters) {
        return QString();
    }
    const std::int32_t k = kind();
    const char* const* names = nullptr;
    const bool lowHpf = k == 5 || k == 6 || k == 12 || k == 8 || k == 9 || k == 10 || k == 13 || k == 14;
    const bool mids = k == 3 || k == 8 || k == 9 || k == 10 || k == 13 || k == 14;
    const bool any = k == 3 || k == 4 || lowHpf;
    if (!any) {
        return QString();
    }
    if (filter == 2) {
        names = lowHpf ? kBellShelfHpf : kBellShelfNone;
    } else if (filter == 5) {
        names = kBellShelfLpf;
    } else {
        names = mids ? kBellOnly : nullptr;
    }
    const std::int32_t type = intValue(kFilterSlots[filter].type);
    if (names == nullptr || type < 0 || type > 2 || names[type] == nullptr) {
        return QString();
    }
    return QLatin1String(names[type]);
}

bool Widget_SelChModuleEQ::isVisibleChild(const char* name) const
{
    const QWidget* w = findChild<QWidget*>(QLatin1String(name));
    return w != nullptr && !w->isHidden();
}

void Widget_SelChModuleEQ::setChildVisible(const char* name, bool on)
{
    if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) {
        w->setVisible(on);
    }
}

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
// Addresses and channel change

bool Widget_SelChModuleEQ::expandAddress(QObject* origin, QString& address)
{
    const bool answer = Widget_SelChModuleAbstract::expandAddress(origin, address);
    if (address.contains(QLatin1String("#CATEGORY"))) {
        address.replace(QStringLiteral("#CATEGORY"), QString::number(kind()));
    }
    return answer;
}

void Widget_SelChModuleEQ::applyKindVisibility()
{
    const std::int32_t k = kind();
    for (const KindVisibility& v : kKindVisibility) {
        setChildVisible(v.name, k >= 0 && k < 32 && (v.kinds & (1u << k)) != 0);
    }
}

void Widget_SelChModuleEQ::updateFrequencyExtents()
{
    m_hpfPixelCount = 0;
    m_lpfPixelCount = 0;
    ModelFramework::IModelData* axis = modelData(12);
    Expression::IExpression* expr = expression(12);
    if (axis == nullptr || expr == nullptr) {
        return;
    }
    Expression::ParameterAttributes attrs;
    attrs.defaultValue = axis->getDefault();
    attrs.minimum = axis->getMinimum();
    attrs.maximum = axis->getMaximum();
    attrs.nominal = axis->getNominal();
    attrs.scaling = static_cast<std::uint32_t>(std::max(1, axis->getScaling()));
    attrs.step = axis->getStep();
    for (int* count : {&m_hpfPixelCount, &m_lpfPixelCount}) {
        ModelFramework::IModelData* d = modelData(count == &m_hpfPixelCount ? 3 : 6);
        unsigned index = 0;
        if (d != nullptr && hlib_succeeded(expr->valueToIndex(&index, kPlotPositions, d->getMaximum(), attrs))) {
            *count = static_cast<int>(std::min<unsigned>(index, kPlotPositions));
        }
    }
}

void Widget_SelChModuleEQ::writeRtaTarget()
{
    if (chInfo().isValid()) {
        (void)setValueOf(QStringLiteral("/Volatile/Meter:0/RTA:0/Target:0"),
                         HVariant(static_cast<std::uint32_t>(chInfo().encode())));
    }
}

HResult Widget_SelChModuleEQ::refreshContents()
{
    if (m_shake != nullptr) {
        m_shake->stop();
        m_shake->setCurrentTime(0);
    }
    applyKindVisibility();
    updateFrequencyExtents();
    applyOneKnobLayout();
    applyHandleEnabling();
    placeAllHandles();
    m_graphDirty = true;
    (void)renderGraphCache();
    writeRtaTarget();
    updateKnobLabels();
    update();
    return 0;
}

// ---------------------------------------------------------------------------
// Parameter changes

HResult Widget_SelChModuleEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult base = Widget_SelChModuleAbstract::modelValueChangedEvent(slot, data);
    if (hlib_failed(base)) {
        return base;
    }
    unsigned char tag = 0;
    const HVariant value = data.getValue(false, &tag);
    const std::int32_t v = value.toInt();
    bool defaultCase = slot >= 1 && slot <= 29;
    switch (slot) {
    case 2:
    case 5:
        if (v == 1 && tag == '%') {
            (void)focusChoice(handleNamed(slot == 2 ? QStringLiteral("HP") : QStringLiteral("LP")));
        }
        break;
    case 8:
        m_graphDirty = true;
        applyOneKnobLayout();
        applyHandleEnabling();
        if (m_focusedHandle != nullptr &&
            (m_focusedHandle->objectName() == QLatin1String("L") || m_focusedHandle->objectName() == QLatin1String("H"))) {
            placeHandle(m_focusedHandle);
        }
        if (v == 1 && tag == '%') {
            (void)focusChoice(findChild<QWidget*>(QStringLiteral("OneKnobSlider")));
        } else {
            (void)focusChoice(focusWidget());
        }
        break;
    case 9:
        applyHandleEnabling();
        defaultCase = false;
        break;
    case 10:
        defaultCase = false;
        break;
    case 11: case 16: case 20: case 24:
        if (m_focusedHandle != nullptr &&
            (m_focusedHandle->objectName() == QLatin1String("L") || m_focusedHandle->objectName() == QLatin1String("H"))) {
            placeHandle(m_focusedHandle);
        }
        break;
    case kSlotBandSelect: {
        UIWidgets::PAButton* h = bandSelectHandle();
        if (h != nullptr && h->hasFocus()) {
            setFocusedHandle(h);
        } else if (h == nullptr) {
            setFocusedHandle(nullptr);
        } else {
            (void)focusHandleWidget(h);
        }
        break;
    }
    default:
        break;
    }
    if (defaultCase) {
        m_graphDirty = true;
        updateKnobLabels();
        adjustKnobAssign();
    }
    const int handleTag = slotToHandleTag(slot);
    if (handleTag != kNoHandleTag && m_draggedHandle == nullptr) {
        placeHandle(handle(handleTag - kFirstHandleTag));
    }
    (void)updateShiftLamp(false);
    update();
    return 0;
}

UIWidgets::PAButton* Widget_SelChModuleEQ::bandSelectHandle() const
{
    int filter = 2;
    if (modelData(kSlotBandSelect) != nullptr) {
        filter = intValue(kSlotBandSelect);
    }
    UIWidgets::PAButton* h = handle(filter);
    if (h == nullptr || h->isHidden()) {
        h = handleNamed(QStringLiteral("L"));
        if (h != nullptr && h->isHidden()) {
            h = nullptr;
        }
    }
    return h;
}

// ---------------------------------------------------------------------------
// One-knob, enabling, placement

void Widget_SelChModuleEQ::applyOneKnobLayout()
{
    const bool on = isOneKnob();
    setChildVisible("OneKnobBase", on);
    setChildVisible("ManualBase", !on);
    if (on) {
        setFocusedHandle(nullptr);
        (void)setKnobAssign(EQPageOps::kKnobOneKnobDepth);
    } else {
        const std::int32_t a = EQPageOps::getKnobAssign(*this);
        if (a == EQPageOps::kKnobNone || a == EQPageOps::kKnobOneKnobDepth) {
            (void)setKnobAssign(EQPageOps::kKnobGain);
        }
        adjustKnobAssign();
    }
}

void Widget_SelChModuleEQ::applyHandleEnabling()
{
    QString mode;
    (void)EQPageOps::oneKnobModeText(*this, mode);
    const EQPageOps::OneKnobMode m = EQPageOps::oneKnobModeOf(mode);
    const bool on = isOneKnob();
    for (UIWidgets::PAButton* h : m_handles) {
        const bool enabled = !on || (m == EQPageOps::kOneKnobIntensity && h->objectName() == QLatin1String("HP"));
        h->setEnabled(enabled);
        if (enabled) {
            h->raise();
        }
    }
    if (QWidget* hpf = findChild<QWidget*>(QStringLiteral("HPFOn"))) {
        hpf->setEnabled(!(on && m == EQPageOps::kOneKnobVocal));
    }
}

int Widget_SelChModuleEQ::positionsOf(int filter) const
{
    if (filter == 0) {
        return m_hpfPixelCount;
    }
    if (filter == 1) {
        return m_lpfPixelCount;
    }
    return kPlotPositions;
}

void Widget_SelChModuleEQ::placeHandle(UIWidgets::PAButton* h)
{
    const int filter = filterOf(h);
    if (filter < 0) {
        return;
    }
    const FilterSlots& f = kFilterSlots[filter];
    int x = 0;
    if (f.frequency != 0 && positionsOf(filter) > 0) {
        x = m_mapper.index(modelData(f.frequency), expression(f.frequency), positionsOf(filter));
    }
    int y = kGainPositions / 2;
    if (hasGain(filter) && modelData(f.gain) != nullptr) {
        y = kGainPositions - m_mapper.index(modelData(f.gain), expression(f.gain), kGainPositions);
    }
    h->move(ZorvanPEQGraph::kLeft + x - h->width() / 2, ZorvanPEQGraph::kTop + y - h->height() / 2);
}

void Widget_SelChModuleEQ::placeAllHandles()
{
    for (UIWidgets::PAButton* h : m_handles) {
        placeHandle(h);
    }
}

void Widget_SelChModuleEQ::applyPointToValues(UIWidgets::PAButton* h, const QPoint& centre)
{
    const int filter = filterOf(h);
    if (filter < 0) {
        return;
    }
    const FilterSlots& f = kFilterSlots[filter];
    const int x = std::clamp(centre.x() - ZorvanPEQGraph::kLeft, 0, kPlotPositions);
    const int y = std::clamp(centre.y() - ZorvanPEQGraph::kTop, 0, kGainPositions);
    if (f.frequency != 0 && positionsOf(filter) > 0) {
        (void)m_mapper.setIndex(modelData(f.frequency), expression(f.frequency), x, positionsOf(filter));
    }
    if (hasGain(filter)) {
        (void)m_mapper.setIndex(modelData(f.gain), expression(f.gain), kGainPositions - y, kGainPositions);
    }
}

// ---------------------------------------------------------------------------
// Knob assignment and labels

HResult Widget_SelChModuleEQ::setKnobAssign(std::int32_t value)
{
    if (modelData(EQPageOps::kKnobAssignSlot) == nullptr) {
        return 0x80000000u;
    }
    if (value < EQPageOps::kKnobNone || value > EQPageOps::kKnobOneKnobDepth) {
        return 0x80000000u;
    }
    if (intValue(EQPageOps::kKnobAssignSlot) == value) {
        return 0;
    }
    return setValue(HVariant(value), EQPageOps::kKnobAssignSlot);
}

void Widget_SelChModuleEQ::updateKnobLabels()
{
    const int filter = filterOf(m_focusedHandle);
    const LabelRow* row = nullptr;
    if (filter >= 0) {
        const QString type = typeName(filter);
        for (const LabelRow& r : kLabelRows) {
            if ((r.type == nullptr && kFilterSlots[filter].type == 0) ||
                (r.type != nullptr && type == QLatin1String(r.type))) {
                row = &r;
                break;
            }
        }
    }
    setChildVisible("LabelQ", row != nullptr && row->q);
    setChildVisible("LabelF", row != nullptr && row->f);
    setChildVisible("LabelG", row != nullptr && row->g);
    setChildVisible("BandL_HPFOn", row != nullptr && row->lowOn);
    setChildVisible("BandH_LPFOn", row != nullptr && row->highOn);
    const struct {
        const char* name;
        const char* letter;
        std::uint32_t FilterSlots::*slot;
    } labels[] = {{"LabelQ", "Q", &FilterSlots::q}, {"LabelF", "F", &FilterSlots::frequency},
                  {"LabelG", "G", &FilterSlots::gain}};
    for (const auto& l : labels) {
        auto* b = findChild<UIWidgets::PAButton*>(QLatin1String(l.name));
        if (b == nullptr) {
            continue;
        }
        QString text = QLatin1String(l.letter) + QLatin1String("\n");
        if (filter >= 0) {
            const std::uint32_t s = kFilterSlots[filter].*(l.slot);
            QString value;
            if (s != 0 && modelData(s) != nullptr &&
                hlib_succeeded(m_mapper.text(modelData(s), expression(s), value, 1))) {
                text += value;
            }
        }
        b->setText(text);
        b->update();
    }
}

void Widget_SelChModuleEQ::adjustKnobAssign()
{
    if (m_focusedHandle == nullptr) {
        return;
    }
    const bool hpOrLp =
        m_focusedHandle->objectName() == QLatin1String("HP") || m_focusedHandle->objectName() == QLatin1String("LP");
    std::int32_t a = EQPageOps::getKnobAssign(*this);
    if (a == EQPageOps::kKnobQ && !isVisibleChild("LabelQ")) {
        a = EQPageOps::kKnobGain;
    }
    if (a == EQPageOps::kKnobGain && !isVisibleChild("LabelG")) {
        a = EQPageOps::kKnobFrequency;
    }
    if (a == EQPageOps::kKnobFrequency && !isVisibleChild("LabelF") && !hpOrLp) {
        a = EQPageOps::kKnobNone;
    }
    if (a == EQPageOps::kKnobOneKnobDepth && hpOrLp) {
        a = EQPageOps::kKnobFrequency;
    }
    (void)setKnobAssign(a);
}

HResult Widget_SelChModuleEQ::toggleKnobAssign()
{
    if (m_focusedHandle == nullptr) {
        return 0x80000000u;
    }
    const bool toGain = EQPageOps::getKnobAssign(*this) == EQPageOps::kKnobFrequency && isVisibleChild("LabelG");
    return setKnobAssign(toGain ? EQPageOps::kKnobGain : EQPageOps::kKnobFrequency);
}

// ---------------------------------------------------------------------------
// Focus

void Widget_SelChModuleEQ::setFocusedHandle(UIWidgets::PAButton* h)
{
    m_previousFocusedHandle = m_focusedHandle;
    m_focusedHandle = h;
    updateKnobLabels();
    adjustKnobAssign();
    if (h != nullptr) {
        const int filter = filterOf(h);
        if (modelData(kSlotBandSelect) != nullptr && intValue(kSlotBandSelect) != filter) {
            (void)setValue(HVariant(static_cast<std::int32_t>(filter)), kSlotBandSelect);
        }
        if (m_blink.state() != QTimeLine::Running) {
            m_blink.start();
        }
    } else {
        m_blink.stop();
    }
    (void)updateShiftLamp(h == nullptr);
    m_graphDirty = true;
    (void)renderGraphCache();
    update();
}

HResult Widget_SelChModuleEQ::focusHandleWidget(UIWidgets::PAButton* h)
{
    if (h == nullptr) {
        return 0x80000000u;
    }
    if (h->hasFocus()) {
        setFocusedHandle(h);
        return 0x80000000u;
    }
    h->setFocus(Qt::OtherFocusReason);
    h->raise();
    if (m_focusedHandle != h) {
        // The focus event arrives only in an active window.
        setFocusedHandle(h);
    }
    return 0;
}

HResult Widget_SelChModuleEQ::focusChoice(QWidget* proposed)
{
    if (proposed != nullptr && isAncestorOf(proposed) && proposed->isVisibleTo(this) && proposed->isEnabled()) {
        if (auto* h = qobject_cast<UIWidgets::PAButton*>(proposed); h != nullptr && filterOf(h) >= 0) {
            return focusHandleWidget(h);
        }
        setFocusedHandle(nullptr);
        proposed->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (isOneKnob()) {
        setFocusedHandle(nullptr);
        QWidget* slider = findChild<QWidget*>(QStringLiteral("OneKnobSlider"));
        if (slider == nullptr) {
            return 0x80000000u;
        }
        slider->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return focusHandleWidget(bandSelectHandle());
}

HResult Widget_SelChModuleEQ::restoreChildFocus()
{
    if (!isInCurrentView()) {
        return 0;
    }
    return focusChoice(EQPageOps::focusedPAWidget(this));
}

void Widget_SelChModuleEQ::focusHandle(UIWidgets::PAWidget& widget, QFocusEvent& event, bool&)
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
    for (UIWidgets::PAButton* other : m_handles) {
        if (other->hasFocus()) {
            return;
        }
    }
    m_previousFocusedHandle = m_focusedHandle;
    m_focusedHandle = nullptr;
    updateKnobLabels();
    adjustKnobAssign();
    m_blink.stop();
    (void)updateShiftLamp(true);
    m_graphDirty = true;
    (void)renderGraphCache();
    update();
}

void Widget_SelChModuleEQ::updateFocusHandle() { EQPageOps::updateFocusHandle(m_focusedHandle); }

// ---------------------------------------------------------------------------
// Mouse, touch and panel

void Widget_SelChModuleEQ::grabAtPress()
{
    m_pressTimer.stop();
    QList<UIWidgets::PAWidget*> list;
    for (UIWidgets::PAButton* h : m_handles) {
        list.append(h);
    }
    UIWidgets::PAWidget* found = EQPageOps::handleAt(list, m_pressPos, !isOneKnob());
    auto* target = qobject_cast<UIWidgets::PAButton*>(found);
    if (target != nullptr && target->isEnabled()) {
        m_draggedHandle = target;
        if (target->hasFocus()) {
            setFocusedHandle(target);
        } else {
            (void)focusHandleWidget(target);
        }
        target->setHandled(true);
        m_handleStartPos = target->pos();
        adjustKnobAssign();
        return;
    }
    if (target != nullptr) {
        if (m_shake != nullptr) {
            m_shake->start();
        }
        (void)WMSG::showWarning("WMID_ONEKNOB_ENABLED");
        return;
    }
    if (ZorvanPEQGraph::footRect().contains(m_pressPos)) {
        advanceFootMode();
    }
}

void Widget_SelChModuleEQ::advanceFootMode()
{
    m_footMode = (m_footMode + 1) % 3;
    if (m_footMode == 1 && ZorvanProductInfo::getInstance().getApplicationType() == 3) {
        m_footMode = 2;
    }
    if (m_graph != nullptr) {
        m_graph->update(ZorvanPEQGraph::footRect());
    }
    if (m_footMode == 1) {
        m_rtaTimer.start(kRtaTimerMs, Qt::CoarseTimer, this);
    } else {
        m_rtaTimer.stop();
    }
}

void Widget_SelChModuleEQ::mouseGraph(UIWidgets::PAWidget&, QMouseEvent& event, bool&)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_pinchWidth < 0) {
            m_pressPos = event.pos();
            m_pressTimer.start(kPressTimerMs, this);
        }
        break;
    case QEvent::MouseMove: {
        if (m_pressTimer.isActive()) {
            break;
        }
        if (!m_dragMoved) {
            if ((event.pos() - m_pressPos).manhattanLength() <= 10) {
                break;
            }
            m_dragMoved = true;
        }
        if (m_draggedHandle != nullptr) {
            QPoint p = event.pos();
            const QString name = m_draggedHandle->objectName();
            if (name == QLatin1String("HP") || name == QLatin1String("LP")) {
                p.setY(m_pressPos.y());
            }
            const QRect moved(p + (m_handleStartPos - m_pressPos), m_draggedHandle->size());
            applyPointToValues(m_draggedHandle, moved.center());
            placeHandle(m_draggedHandle);
            m_graphDirty = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressTimer.isActive()) {
            grabAtPress();
        }
        if (m_draggedHandle != nullptr) {
            if (!m_dragMoved && m_focusedHandle == m_previousFocusedHandle) {
                (void)toggleKnobAssign();
            }
            m_draggedHandle->setHandled(false);
            m_draggedHandle = nullptr;
        }
        m_dragMoved = false;
        break;
    default:
        break;
    }
}

void Widget_SelChModuleEQ::touchGraph(UIWidgets::PAWidget&, QTouchEvent& event, bool& consumed)
{
    if (isOneKnob()) {
        consumed = false;
        return;
    }
    const int filter = filterOf(m_focusedHandle);
    if (filter < 0 || m_draggedHandle != nullptr || !isVisibleChild("LabelQ") || kFilterSlots[filter].q == 0) {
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
    if (active.size() != 2) {
        m_pinchWidth = -1;
        consumed = false;
        return;
    }
    m_pressTimer.stop();
    const double width = std::fabs(active[0].pos().x() - active[1].pos().x());
    if (m_pinchWidth < 0) {
        m_pinchWidth = static_cast<int>(width);
        return;
    }
    const int steps = static_cast<int>((m_pinchWidth - width) / 5.0);
    if (steps != 0) {
        const std::uint32_t q = kFilterSlots[filter].q;
        (void)m_mapper.step(modelData(q), expression(q), steps, 0, 2, 0);
        m_pinchWidth = static_cast<int>(width);
    }
}

void Widget_SelChModuleEQ::encoderHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool&)
{
    if (&widget != m_focusedHandle || event.id.controlType() != 8) {
        return;
    }
    if (m_knobPushState == 1) {
        m_knobPushState = 2;
    }
    const int filter = filterOf(m_focusedHandle);
    const FilterSlots& f = kFilterSlots[filter];
    std::uint32_t slot = 0;
    int mode = 2;
    switch (EQPageOps::getKnobAssign(*this)) {
    case EQPageOps::kKnobFrequency:
        slot = f.frequency;
        if (m_knobPushState == 2 && isVisibleChild("LabelQ")) {
            (void)setKnobAssign(EQPageOps::kKnobQ);
            slot = f.q;
        }
        break;
    case EQPageOps::kKnobGain:
        slot = hasGain(filter) ? f.gain : 0;
        mode = (m_knobPushState == 2 || event.shift) ? 1 : 2;
        break;
    case EQPageOps::kKnobQ:
        slot = f.q;
        break;
    default:
        return;
    }
    if (slot != 0 && modelData(slot) != nullptr) {
        (void)m_mapper.step(modelData(slot), expression(slot), event.delta, event.speed, mode, 0);
    }
}

void Widget_SelChModuleEQ::panelHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool&)
{
    if (&widget != m_focusedHandle || event.id.controlType() != 8) {
        return;
    }
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    if (event.type() == t.buttonPress) {
        m_knobPushState = 1;
    } else if (event.type() == t.buttonRelease) {
        if (m_knobPushState == 1) {
            (void)toggleKnobAssign();
        }
        m_knobPushState = 0;
        if (EQPageOps::getKnobAssign(*this) == EQPageOps::kKnobQ) {
            (void)setKnobAssign(EQPageOps::kKnobFrequency);
        }
    }
}

bool Widget_SelChModuleEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr || event->id.controlType() != 7) {
        return true;
    }
    m_shiftState = 1;
    if (m_focusedHandle != nullptr && isVisibleChild("LabelG")) {
        m_shiftTarget = m_focusedHandle;
        m_shiftTimer->start();
    }
    return true;
}

bool Widget_SelChModuleEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr || event->id.controlType() != 7) {
        return true;
    }
    if (m_shiftState != 2) {
        (void)toggleKnobAssign();
    }
    m_shiftState = 0;
    m_shiftTarget = nullptr;
    m_shiftTimer->stop();
    return true;
}

void Widget_SelChModuleEQ::panelShiftHolded()
{
    m_shiftState = 2;
    const int filter = filterOf(m_shiftTarget);
    if (filter >= 0 && hasGain(filter)) {
        const std::uint32_t g = kFilterSlots[filter].gain;
        (void)m_mapper.setDefault(modelData(g), expression(g));
    }
    m_shiftTarget = nullptr;
}

HResult Widget_SelChModuleEQ::updateShiftLamp(bool forceOff)
{
    if (!forceOff && !(isInCurrentView() && isSelectedModule())) {
        return 0;
    }
    bool lit = false;
    const int filter = filterOf(m_focusedHandle);
    if (!forceOff && filter >= 0 && isVisibleChild("LabelG") && hasGain(filter)) {
        ModelFramework::IModelData* g = modelData(kFilterSlots[filter].gain);
        lit = g != nullptr && g->getValue().toInt() != g->getDefault().toInt();
    }
    return setPanelLEDState("Shift", lit ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------
// Painting

HResult Widget_SelChModuleEQ::renderGraphCache()
{
    if (m_graph == nullptr || m_graphCache.isNull()) {
        return 0x80000000u;
    }
    if (!m_graphDirty) {
        return 0;
    }
    m_graphCache.fill(Qt::transparent);
    {
        QPainter p(&m_graphCache);
        PEQRawParameters raw;
        (void)ZorvanPEQGraph::gatherParameters(*this, raw);
        (void)m_response.drawResponse(p, kind() >= 0 ? kind() : ZorvanChInfo::kInput, raw, isOneKnob(),
                                      filterOf(m_focusedHandle));
    }
    m_graph->update();
    m_graphDirty = false;
    return 0;
}

void Widget_SelChModuleEQ::paintGraph(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter p(&widget);
    (void)UIWidgets::drawPixmap(p, QPoint(4, 0), QStringLiteral(":/SelChView/EQ/EQ_bg_graph"));
    if (m_footMode == 2) {
        QPixmap scratch;
        const QPixmap& piano =
            UIWidgets::GUIResourceCache::instance().pixmap(scratch, QStringLiteral(":/SelChView/EQ/EQ_foot_piano"));
        p.drawPixmap(QPoint(4, widget.height() - piano.height()), piano);
    }
    if (!m_graphCache.isNull()) {
        p.drawPixmap(QPoint(0, 0), m_graphCache);
    } else {
        PEQRawParameters raw;
        (void)ZorvanPEQGraph::gatherParameters(*this, raw);
        (void)m_response.drawResponse(p, kind() >= 0 ? kind() : ZorvanChInfo::kInput, raw, isOneKnob(),
                                      filterOf(m_focusedHandle));
    }
}

void Widget_SelChModuleEQ::paintHandle(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    auto* h = qobject_cast<UIWidgets::PAButton*>(&widget);
    const int filter = filterOf(h);
    if (h == nullptr || filter < 0) {
        (void)UIWidgets::reportDebugBreak("widget_SelChModuleEQ", 1420);
        return;
    }
    QPainter p(h);
    if (!h->isEnabled()) {
        (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/SelChView/EQ/EQ_handle_static"));
        return;
    }
    const QString image = QLatin1String(kFilterSlots[filter].image);
    if (h != m_focusedHandle) {
        (void)UIWidgets::drawPixmap(p, QPoint(0, 0), image);
        return;
    }
    QString focus = QStringLiteral(":/SelChView/EQ/EQ_handle_focus");
    if (!h->isHandled()) {
        switch (EQPageOps::getKnobAssign(*this)) {
        case 1:
            focus = QStringLiteral(":/SelChView/EQ/EQ_handle_focus_f");
            break;
        case 2:
            focus = QStringLiteral(":/SelChView/EQ/EQ_handle_focus_g");
            break;
        case 3:
            focus = QStringLiteral(":/SelChView/EQ/EQ_handle_focus_q");
            break;
        default:
            break;
        }
    }
    p.setOpacity((1.0 - m_blink.currentValue()) * 0.7 + 0.3);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), focus);
    p.setOpacity(1.0);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), image + QLatin1String("_handled"));
}

void Widget_SelChModuleEQ::paintQFG(UIWidgets::PAWidget& widget, QPaintEvent&, bool& consumed)
{
    if (widget.tag() > 2) {
        consumed = false;
        return;
    }
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr) {
        return;
    }
    const bool lit = b->state() != 0;
    const QColor colour(lit ? QStringLiteral("#ffffff") : QStringLiteral("#bebebe"));
    const int font = lit ? 13 : 12;
    QStringList parts = b->text().split(QLatin1Char('\n'));
    if (parts.size() == 2) {
        parts[0] = parts[0].simplified();
        parts[1] = parts[1].simplified();
    }
    QPainter p(b);
    const QRect r = b->rect();
    const QRect line1(QPoint(r.left(), -3), QPoint(r.right(), r.height() / 2 - 4));
    const QRect line2(QPoint(r.left(), r.height() / 2 - 5), QPoint(r.right(), r.bottom()));
    (void)UIWidgets::drawText(p, line1, parts.value(0), font, colour, 36);
    if (parts.size() > 1) {
        (void)UIWidgets::drawText(p, line2, parts.value(1), font, colour, 36);
    }
    if (b->state() == 1) {
        p.setPen(colour);
        p.drawLine(r.left() + 5, r.bottom() - 1, r.right() - 5, r.bottom() - 1);
    }
}

HResult Widget_SelChModuleEQ::paintBackground(QPainter& painter)
{
    return UIWidgets::drawPixmap(painter, QPoint(4, 55), QStringLiteral(":/SelChView/EQ/EQ_bg_base_graph"));
}

void Widget_SelChModuleEQ::paintEvent(QPaintEvent* event)
{
    Widget_SelChModuleAbstract::paintEvent(event);
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(137, 6), QStringLiteral(":/SelChView/EQ/EQ_bg_tools"));
    if (isVisibleChild("BandL_HPFOn") || isVisibleChild("BandH_LPFOn")) {
        p.setPen(QColor(QStringLiteral("#808080")));
        p.drawLine(337, 11, 337, 45);
    }
}

void Widget_SelChModuleEQ::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_pressTimer.timerId()) {
        m_pressTimer.stop();
        if (isVisible()) {
            grabAtPress();
        }
        return;
    }
    if (!isVisible()) {
        return;
    }
    if (event->timerId() == m_rtaTimer.timerId()) {
        if (m_graph != nullptr && m_footMode == 1) {
            m_graph->update(ZorvanPEQGraph::footRect());
        }
    } else if (event->timerId() == m_graphTimer.timerId()) {
        (void)renderGraphCache();
    } else {
        Widget_SelChModuleAbstract::timerEvent(event);
    }
}

}  // namespace ZORVAN
