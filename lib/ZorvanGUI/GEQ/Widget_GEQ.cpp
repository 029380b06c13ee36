/*
 * Runs the editing page of a 31-band graphic equaliser for one mix or stereo channel: a scrolling
 * strip of band faders, an overview graph with the response curve and analyser bars, link buttons,
 * channel meters and panel key handling. m_channel decides which parameters the slots resolve to,
 * so setChannel replaces it first and then refreshes the slots of the page and its children.
 * Parameter changes arrive in modelValueChangedEvent, which mostly sets dirty flags and requests
 * repaints; the filters and the curve picture are worked out later, when the graph paints. The
 * strip's scroll offset and the window drawn on the graph describe the same position, so a move of
 * either one is carried over to the other. Keyboard focus marks the selected band, and through it
 * the encoder, the Shift key, the Shift LED and the selected-band parameter all refer to one
 * fader.
 */
#include "Widget_GEQ.h"

#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanJumpKey.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanKeyServices.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "hlib_debug.h"
#include "mmsf_MMSAddress.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimerEvent>

#include <cmath>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kGeqFail = 0x80000000u;
constexpr std::uint32_t kGeqEncoderControl = 8;
constexpr int kGeqRtaBank = 61;

// Bar heights of the analyser by level code (codes 67 to 126; below 0).
constexpr unsigned char kGeqRtaHeights[60] = {1,  1,  2,  2,  3,  3,  4,  4,  5,  6,  7,  8,  9,  10, 11,
                                              13, 14, 16, 17, 19, 21, 23, 25, 26, 28, 29, 31, 32, 33, 34,
                                              35, 36, 37, 38, 38, 39, 39, 40, 40, 41, 41, 41, 42, 42, 42,
                                              43, 43, 43, 43, 44, 44, 44, 44, 44, 44, 45, 45, 45, 45, 45};

// Band centres and overview label frequencies, in tenths of Hz.
constexpr int kGeqBandCentres[31] = {200,   250,   315,   400,   500,   630,    800,    1000,   1250,   1600,   2000,
                                     2500,  3150,  4000,  5000,  6300,  8000,   10000,  12500,  16000,  20000,  25000,
                                     31500, 40000, 50000, 63000, 80000, 100000, 125000, 160000, 200000};
constexpr int kGeqLabelFrequencies[11] = {200, 400, 800, 1600, 3150, 6300, 12500, 25000, 50000, 100000, 200000};

// The position in this table is the slot number, so the order has to agree with the kSlot
// constants that index it. The '#' parts are placeholders; expandAddress fills in those for recall
// safe, GEQ and band gain from m_channel, and does not touch a plain "#SEL_CH".
const char* const kGeqSlotAddresses[12] = {
    "/ConsoleSetup/Common:0/SelectedCH:0",
    "#SEL_CH/Signal:0/Relation:0",
    "#SEL_CH/GEQ:0/LRLink:0",
    "/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/SafeOn:0",
    "/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/Target:0",
    "#SEL_CH/GEQ:0/On:0",
    "#GAIN_BAND_SEL_CH/GEQ/Band/Gain",
    "/ConsoleSetup/Common:0/GEQOnFader:0/On:0",
    "/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0",
    "/ConsoleSetup/Common:0/GEQOnFader:0/#GEQ/StartBand:0",
    "/ConsoleStatus/GUI:0/GEQ:0/KnobAssign:0",
    "/ConsoleStatus/GUI:0/GEQ:0/BandSelect:0",
};

// The cached picture; one registered before the pictures were available is
// loaded afresh.
const QPixmap& geqPixmap(QPixmap& scratch, const char* path)
{
    // The result may refer to the caller's scratch pixmap, so scratch has to live as long as the
    // returned reference is used.
    const QPixmap& cached = UIWidgets::GUIResourceCache::instance().pixmap(scratch, QString::fromLatin1(path));
    if (!cached.isNull())
        return cached;
    (void)scratch.load(QString::fromLatin1(path));
    return scratch;
}

}  // namespace

// Builds the child widgets from the panel table, looks them up by object name and connects them,
// then registers the parameter slots. A missing FaderScroll, FaderRangeBar (where one is expected)
// or GraphOverview ends the construction early with m_built not set, and modelValueChangedEvent
// then stops after the base class.
Widget_GEQ::Widget_GEQ(QWidget* parent, const ZorvanChInfo& channel, ICallBack* callback)
    : UIWidgets::PAWidget(parent), m_channel(channel), m_callback(callback)
{
    setObjectName(QStringLiteral("Widget_GEQ"));
    (void)m_linkControl.init(&m_fields);
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    // The table depends on the product model. The methods that use it check it for null first.
    m_faderPageTable = faderPagesFor(model);

    ZorvanWidgetFactory factory;
    (void)factory.create(this, panelTable());

    m_faderScroll = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("FaderScroll"));
    if (m_faderScroll == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    m_faderScroll->kinetic = true;
    m_faderAssignButton = findChild<UIWidgets::PAButton*>(QStringLiteral("FaderAssign"));
    // The fader range bar and the assign button belong to products with faders to assign: the
    // editor and the QZRack model take the other branch, which hides the button and leaves
    // m_faderRangeBar unset.
    if (!isEditor() && model != ZorvanProductInfo::kModelQZRack) {
        m_faderRangeBar = findChild<UIWidgets::PABase*>(QStringLiteral("FaderRangeBar"));
        if (m_faderRangeBar == nullptr) {
            (void)H_DBGBRK();
            return;
        }
        connect(m_faderRangeBar, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_GEQ::paintFaderRange);
        if (m_faderAssignButton != nullptr) {
            connect(m_faderAssignButton, &UIWidgets::PAButton::released, this, &Widget_GEQ::releaseButtonFaderAssign);
        }
    } else if (m_faderAssignButton != nullptr) {
        m_faderAssignButton->hide();
    }

    m_graphOverview = findChild<UIWidgets::PABase*>(QStringLiteral("GraphOverview"));
    if (m_graphOverview == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    m_sampleRate = 48000;
    m_responseCalculator = std::make_unique<ZorvanGEQCurve>(48000, 31);
    (void)m_curveData.setup(kCurvePoints, m_sampleRate);
    // The cache has the size of the graph, so paintGraphOverview can copy it at 0,0 without
    // scaling.
    m_curveCache = std::make_unique<QPixmap>(m_graphOverview->size());
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QStringLiteral(":/GEQ/GEQ_bg_graph"), true);
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QStringLiteral(":/GEQ/GEQ_bg_graph_RTA"), true);

    // Overview window: the strip's share of the graph.
    QWidget* base = faderBase();
    // The fallback of 2016 is 32 columns of 63 pixels, the band pitch used in visibleBands. The
    // window takes the same share of the graph as the visible part takes of the strip: 504 visible
    // pixels of 2016 on a graph 576 wide give 144. QRect built from two points includes its right
    // and bottom edge, hence the subtractions of 1.
    const int baseWidth = base != nullptr && base->width() > 0 ? base->width() : 2016;
    m_window = QRect(QPoint(0, 0), QPoint(m_faderScroll->width() * m_graphOverview->width() / baseWidth - 1,
                                          m_graphOverview->height() - 1));

    // Band faders and value labels by tag.
    if (base != nullptr) {
        for (UIWidgets::PAWidget* w : base->findChildren<UIWidgets::PAWidget*>()) {
            if (auto* slider = qobject_cast<Widget_Slider*>(w)) {
                // The tag is the band number, from 0. Indexing creates the entry when it is not
                // there yet, so the fader and the label of a band meet in one entry whichever is
                // found first, and an entry with just a label has no slider.
                m_bandWidgets[slider->tag()].slider = slider;
                connect(slider, &Widget_Slider::focuced, this, &Widget_GEQ::faderFocuced);
                connect(slider, &Widget_Slider::paintSliderFocusKnob, this, &Widget_GEQ::paintSliderKnobEvent);
                slider->doubleClickResets = true;
                // A click has to give the fader focus, because focus is what selects the band for
                // the encoder, the Shift key and the highlighted point in the graph.
                slider->setFocusPolicy(Qt::ClickFocus);
                connect(slider, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this, &Widget_GEQ::encoderEventSlider);
                connect(slider, &UIWidgets::PAWidget::delegatePanelButtonEvent, this,
                        &Widget_GEQ::panelButtonEventSlider);
            } else if (auto* label = qobject_cast<UIWidgets::PALabel*>(w)) {
                m_bandWidgets[label->tag()].label = label;
            }
        }
    }

    // Masks over the ends of the scrolling strip.
    auto* maskLeft = new UIWidgets::PABase(this);
    // The masks are created after the strip, so Qt stacks them above it and the faders disappear
    // beneath them while scrolling.
    maskLeft->setObjectName(QStringLiteral("MaskLeft"));
    maskLeft->setGeometry(0, 150, 70, 281);
    auto* maskRight = new UIWidgets::PABase(this);
    maskRight->setObjectName(QStringLiteral("MaskRight"));
    maskRight->setGeometry(575, 160, 34, 281);
    for (auto pair : {std::make_pair(maskLeft, ":/GEQ/GEQ_bg_mask_left"),
                      std::make_pair(maskRight, ":/GEQ/GEQ_bg_mask_right")}) {
        (void)pair.first->setBackground(HVariant(std::int32_t(0)), 3, pair.second);
        pair.first->setClickable(false);
        pair.first->setDebuggable(false);
        (void)pair.first->setOpaque(false);
        // Without this the masks would swallow presses meant for the faders lying under them.
        pair.first->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    connect(m_graphOverview, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_GEQ::paintGraphOverview);
    connect(m_graphOverview, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_GEQ::mouseGraphOverview);
    connect(m_faderScroll, &UIWidgets::PAScrollArea::offsetChanged, this, &Widget_GEQ::faderScrolled);
    m_linkOnButton = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkOn"));
    m_linkLButton = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkL"));
    m_linkRButton = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkR"));
    m_recallSafeLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelRecallSafe"));
    if (m_linkOnButton != nullptr)
        connect(m_linkOnButton, &UIWidgets::PAButton::released, this, &Widget_GEQ::releaseButtonLinkOn);
    if (m_linkLButton != nullptr)
        connect(m_linkLButton, &UIWidgets::PAButton::released, this, &Widget_GEQ::releaseButtonLinkL);
    if (m_linkRButton != nullptr)
        connect(m_linkRButton, &UIWidgets::PAButton::released, this, &Widget_GEQ::releaseButtonLinkR);
    if (auto* safe = findChild<UIWidgets::PAButton*>(QStringLiteral("RecallSafe"))) {
        connect(safe, &UIWidgets::PAButton::released, this, &Widget_GEQ::releaseButtonRecallSafe);
        connect(safe, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_GEQ::paintRecallSafeButton);
    }

    // From here on modelValueChangedEvent handles changes itself, so the strip, the graph and the
    // link buttons its handlers work with have to be looked up before this point.
    m_built = true;
    (void)setParameterName(QString::fromLatin1(kGeqSlotAddresses[kSlotBandGain]), kSlotBandGain, true);
    // Sets the visible range, the label colours, the fader page and the window position for the
    // initial offset, without waiting for a first scroll.
    faderScrolled();
    // The band gain slot was registered above, so the loop leaves it out.
    for (std::uint32_t slot = 0; slot < 12; ++slot) {
        if (slot != kSlotBandGain) {
            (void)setParameterName(QString::fromLatin1(kGeqSlotAddresses[slot]), slot, true);
        }
    }
    (void)updateRecallSafe();

    // updateMeters needs all three meters, so the updateLinkButtons call below, which ends in
    // updateMeters, has to come after these lookups.
    m_meterMono = findChild<Widget_Meter*>(QStringLiteral("MeterMono"));
    m_meterStL = findChild<Widget_Meter*>(QStringLiteral("MeterStL"));
    m_meterStR = findChild<Widget_Meter*>(QStringLiteral("MeterStR"));
    connect(&m_keys.shiftHoldTimer(), &QTimer::timeout, this, &Widget_GEQ::panelShiftHolded);
    (void)updateLinkButtons(false);
    (void)updateAvailableBands();
}

// Puts the shared knob assignment back to 0 and turns the Shift LED off, since both exist outside
// this widget and would otherwise keep the state this page gave them.
Widget_GEQ::~Widget_GEQ()
{
    m_curveCache.reset();
    m_responseCalculator.reset();
    (void)setValue(HVariant(std::int32_t(0)), kSlotKnobAssign);
    (void)setPanelLEDState("Shift", 0, 0);
}

// Application type 3 counts as the editor. There the GEQ-on-fader writes, the fader range bar, the
// analyser bars and their timer are skipped, and the affected setters return 0 as if they had
// succeeded.
bool Widget_GEQ::isEditor() const { return ZorvanProductInfo::getInstance().getApplicationType() == 3; }

// Looks the strip's content widget up by name on each call. The result is null if the scroll area
// or the child is missing, so callers check it.
QWidget* Widget_GEQ::faderBase() const
{
    return m_faderScroll != nullptr ? m_faderScroll->findChild<QWidget*>(QStringLiteral("FaderBase")) : nullptr;
}

// Focus on a slider elsewhere in the application does not count: the slider must lie inside this
// widget, otherwise the result is null.
Widget_Slider* Widget_GEQ::focusedSlider() const
{
    auto* s = qobject_cast<Widget_Slider*>(QApplication::focusWidget());
    return s != nullptr && isAncestorOf(s) ? s : nullptr;
}

Widget_Slider* Widget_GEQ::bandSlider(int band) const
{
    // find() does not insert, unlike operator[]. A negative band turns into a huge unsigned key,
    // which no band fader has, and so yields null like an unknown band.
    auto it = m_bandWidgets.find(static_cast<std::uint32_t>(band));
    return it != m_bandWidgets.end() ? it->slider : nullptr;
}

UIWidgets::PALabel* Widget_GEQ::bandLabel(int band) const
{
    auto it = m_bandWidgets.find(static_cast<std::uint32_t>(band));
    return it != m_bandWidgets.end() ? it->label : nullptr;
}

// ---------------------------------------------------------------------------
// Addresses and parameter changes

bool Widget_GEQ::expandAddress(QObject* /*origin*/, QString& address)
{
    // Just mix and stereo channels have a GEQ address here. For another kind the address stays as
    // it is and the result is false.
    const std::int32_t kind = m_channel.getKind();
    QString kindName;
    if (kind == ZorvanChInfo::kMix) {
        kindName = QStringLiteral("Mix");
    } else if (kind == ZorvanChInfo::kStereo) {
        kindName = QStringLiteral("Stereo");
    } else {
        return false;
    }
    // Mix channel 5 gives "Mix:5", which replaces both the recall safe and the "#GEQ" placeholder.
    const QString channelText = QStringLiteral("%1:%2").arg(kindName).arg(m_channel.getIndex());
    bool any = false;
    if (address.contains(QLatin1String("#SEL_RSAFE_FXTYPE"))) {
        address.replace(QLatin1String("#SEL_RSAFE_FXTYPE"), channelText);
        any = true;
    }
    if (address.contains(QLatin1String("#GEQ"))) {
        // "#GEQ" never occurs inside "#GAIN_BAND_SEL_CH".
        address.replace(QLatin1String("#GEQ"), channelText);
        any = true;
    }
    if (address.contains(QLatin1String("#GAIN_BAND_SEL_CH"))) {
        // Strips the ":number" parts from the channel's path, so that the band gain slot names the
        // parameter without fixing an index. handleBandChange then takes the band from the indices
        // that come with a change.
        QString path = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress));
        path.remove(QRegularExpression(QStringLiteral(":\\d+")));
        address.replace(QLatin1String("#GAIN_BAND_SEL_CH"), path);
        any = true;
    }
    // True if at least one placeholder was replaced; an address may hold several of them, so the
    // checks above do not return early.
    return any;
}

// Lets the base class process the change first, then passes it to the part of the page that
// depends on the slot. Handlers that repaint the curve without setting m_responseDirty keep the
// computed filters.
HResult Widget_GEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = UIWidgets::PAWidget::modelValueChangedEvent(slot, data);
    if (!m_built) {
        return result;
    }
    switch (slot) {
    // Nothing happens here for a new selected channel; the page changes channel through
    // setChannel.
    case kSlotSelectedCh:
        break;
    case kSlotRelation:
        (void)updateLinkButtons(true);
        // The relation decides whether link buttons and stereo meters show. For the curve a
        // repaint is enough, as the gains have not changed.
        markCurveDirty();
        break;
    case kSlotLRLink:
        setLinkOnState(true);
        markCurveDirty();
        break;
    case kSlotSafeOn:
    case kSlotSafeTarget:
        (void)updateRecallSafe();
        break;
    case kSlotBandGain:
        return handleBandChange(data);
    case kSlotFaderOn:
        (void)updateTargetGEQ();
        break;
    case kSlotTargetGEQ:
    case kSlotStartBand:
        if (m_faderRangeBar != nullptr)
            m_faderRangeBar->update();
        break;
    case kSlotKnobAssign:
        m_knobAssign = data.getValue().toInt();
        break;
    case kSlotBandSelect:
        (void)selectBandFromStatus(static_cast<std::uint32_t>(data.getValue().toInt()));
        break;
    // The one slot of the table without its own case is the GEQ on/off switch. It alters the
    // response and the curve colours as well as the fader pictures.
    default:
        m_responseDirty = true;
        markCurveDirty();
        (void)restyleBandSliders();
        break;
    }
    return result;
}

HResult Widget_GEQ::setChannel(const ZorvanChInfo& channel)
{
    // Must come before the refresh calls, because expandAddress builds the new addresses from
    // m_channel.
    m_channel = channel;
    (void)refreshParameters(true);
    // The strip's faders and labels name the channel through "#SEL_CH" too.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        // Widgets without parameter slots have no address to resolve again.
        if (w->slotCount() != 0)
            (void)w->refreshParameters(true);
    }
    (void)writeStartBandToAll();
    (void)updateAvailableBands();
    (void)restyleBandSliders();
    (void)updateLinkButtons(true);
    // Band gains now come from another channel, so the filters have to be computed afresh and not
    // just repainted.
    m_responseDirty = true;
    markCurveDirty();
    // Directs the real-time analyser at the new channel. If the address does not resolve, the
    // write is left out and setChannel still returns 0.
    ModelFramework::TempModelData target;
    if (hlib_succeeded(resolveParameter(target, QStringLiteral("/Volatile/Meter:0/RTA:0/Target:0")))) {
        (void)target.setValue(HVariant(channel.encode()));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Link, recall safe, meters

void Widget_GEQ::setLinkOnState(bool repaint)
{
    // isHidden() tells whether the button itself was hidden, not whether it is on screen, so the
    // state is also set while the page as a whole is not shown yet.
    if (m_linkOnButton == nullptr || m_linkOnButton->isHidden()) {
        return;
    }
    (void)m_linkOnButton->setState(m_linkControl.isLinkOn(m_channel, ZorvanMMSLinkControl::kLinkTypeGEQ) ? 1 : 0,
                                   true);
    if (repaint)
        m_linkOnButton->update();
}

// Brings the three link buttons and then the meters in line with the channel. A stereo channel
// shows the buttons as L and R; a mix channel shows them just while its relation value is not 0.
HResult Widget_GEQ::updateLinkButtons(bool repaint)
{
    const std::int32_t index = m_channel.getIndex();
    UIWidgets::PAButton* buttons[3] = {m_linkLButton, m_linkOnButton, m_linkRButton};
    if (m_channel.getKind() == ZorvanChInfo::kStereo) {
        for (auto* b : buttons)
            if (b != nullptr)
                b->show();
        if (m_linkLButton != nullptr)
            (void)m_linkLButton->setText(QStringLiteral("L"));
        if (m_linkRButton != nullptr)
            (void)m_linkRButton->setText(QStringLiteral("R"));
    } else if (m_channel.getKind() == ZorvanChInfo::kMix) {
        const bool paired = intValue(kSlotRelation) != 0;
        for (auto* b : buttons)
            if (b != nullptr)
                b->setVisible(paired);
        // Pairs start at an even index and the labels count from 1. Mix index 5 gives 5 / 2 = 2,
        // so the buttons read AUX5 and AUX6, and index 4 gives the same two.
        if (m_linkLButton != nullptr)
            (void)m_linkLButton->setText(QStringLiteral("AUX%1").arg((index / 2) * 2 + 1));
        if (m_linkRButton != nullptr)
            (void)m_linkRButton->setText(QStringLiteral("AUX%1").arg((index / 2) * 2 + 2));
    }
    // Has to follow the visibility changes above, since it skips a hidden button.
    setLinkOnState(repaint);
    // An odd index is the right side of a pair and an even one the left, so exactly one of the two
    // buttons gets state 1.
    if (m_linkRButton != nullptr && !m_linkRButton->isHidden())
        (void)m_linkRButton->setState((index & 1) != 0 ? 1 : 0, true);
    if (m_linkLButton != nullptr && !m_linkLButton->isHidden())
        (void)m_linkLButton->setState((index & 1) == 0 ? 1 : 0, true);
    if (repaint) {
        for (auto* b : buttons)
            if (b != nullptr)
                b->update();
    }
    // The meters depend on the same kind and pairing, and their result becomes the result of this
    // method.
    return updateMeters();
}

// Chooses between one mono meter and a left and right pair, and connects them to their sources. It
// fails if a meter is missing or the channel is neither mix nor stereo.
HResult Widget_GEQ::updateMeters()
{
    if (m_meterMono == nullptr || m_meterStL == nullptr || m_meterStR == nullptr) {
        return kGeqFail;
    }
    auto install = [](Widget_Meter* meter, std::int32_t type, std::uint32_t element) {
        Widget_Meter::ZorvanMeterAccessor source(type, 18, static_cast<std::int32_t>(element));
        source.meterType = type;
        source.meterPoint = 18;
        // The bank is found from the meter type and point, while the element selects the channel
        // within it.
        source.bank = static_cast<std::uint32_t>(ZorvanMeterPool::getMeterId(type, 18));
        source.element = element;
        (void)meter->setMeterAccessor(source);
    };
    const std::int32_t kind = m_channel.getKind();
    const std::uint32_t index = static_cast<std::uint32_t>(m_channel.getIndex());
    const bool paired = kind == ZorvanChInfo::kMix && intValue(kSlotRelation) != 0;
    if (kind == ZorvanChInfo::kMix && !paired) {
        install(m_meterMono, 5, index);
        m_meterMono->show();
        m_meterStL->hide();
        m_meterStR->hide();
    } else if (kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kStereo) {
        // Clearing the lowest bit gives the left channel of the pair: index 5 leads to elements 4
        // and 5, as does index 4. The meters therefore stay the same when the user switches
        // between the two sides.
        const std::int32_t type = kind == ZorvanChInfo::kMix ? 5 : 7;
        m_meterMono->hide();
        install(m_meterStL, type, index & ~1u);
        install(m_meterStR, type, (index & ~1u) + 1);
        m_meterStL->show();
        m_meterStR->show();
    } else {
        return kGeqFail;
    }
    return 0;
}

// Turns the label green when recall safe is on and its target covers this equaliser, and grey
// otherwise. Missing model data counts as not safe.
HResult Widget_GEQ::updateRecallSafe()
{
    if (m_recallSafeLabel == nullptr) {
        return kGeqFail;
    }
    const bool on = modelData(kSlotSafeOn) != nullptr && intValue(kSlotSafeOn) != 0;
    const std::int32_t target = intValue(kSlotSafeTarget);
    // Target 0 matches, and so does a target with bit 8 set: 9 (8 + 1) matches, 4 does not.
    const bool matching = modelData(kSlotSafeTarget) != nullptr && (target == 0 || (target & 8) != 0);
    (void)m_recallSafeLabel->setTextColor(QColor(on && matching ? QStringLiteral("#82C212") : QStringLiteral("#DADADA")));
    m_recallSafeLabel->update();
    return 0;
}

void Widget_GEQ::releaseButtonRecallSafe(UIWidgets::PAButton* button)
{
    if (button != nullptr)
        Q_EMIT requestViewOpen(QStringLiteral("View_SettingRecallSafe"));
}

void Widget_GEQ::paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        // For a widget that is not a button nothing has been drawn, so the event is reported as
        // not handled.
        handled = false;
        return;
    }
    // The jump key, its mark and all, whole inside the button.
    QPainter painter(&widget);
    paintJumpKey(painter, button->rect(), button->isHandled());
    handled = true;
}

// Switching the link off takes effect at once, while switching it on just opens a confirmation
// view and hands it the encoded channel.
void Widget_GEQ::releaseButtonLinkOn(UIWidgets::PAButton* button)
{
    if (button == nullptr)
        return;
    if (m_linkControl.isLinkOn(m_channel, ZorvanMMSLinkControl::kLinkTypeGEQ)) {
        (void)m_linkControl.setLinkOff(m_channel, ZorvanMMSLinkControl::kLinkTypeGEQ);
        return;
    }
    // The GUI system is searched for among the application object's children. If it is not there
    // the cast gives null and the press has no effect.
    auto* gui = dynamic_cast<UIWidgets::IGUISystem*>(qApp->findChild<QObject*>(QStringLiteral("GUISystem")));
    if (gui != nullptr) {
        QVariantMap args;
        args.insert(QStringLiteral("_ChInfoData"), m_channel.encode());
        (void)gui->openView(QStringLiteral("View_ConfirmGEQLinkOn"), args, true);
    }
}

void Widget_GEQ::releaseButtonLinkL(UIWidgets::PAButton* button)
{
    // An even index is already the left side. From index 5 the method writes channel 4 to the
    // selected-channel parameter; m_channel is not changed here, that is left to setChannel.
    if (button == nullptr || (m_channel.getIndex() & 1) == 0)
        return;
    (void)setValue(HVariant(ZorvanChInfo(m_channel.getKind(), m_channel.getIndex() - 1).encode()), kSlotSelectedCh);
}

void Widget_GEQ::releaseButtonLinkR(UIWidgets::PAButton* button)
{
    // The mirror case: an odd index is already the right side, and index 4 selects 5.
    if (button == nullptr || (m_channel.getIndex() & 1) != 0)
        return;
    (void)setValue(HVariant(ZorvanChInfo(m_channel.getKind(), m_channel.getIndex() + 1).encode()), kSlotSelectedCh);
}

// ---------------------------------------------------------------------------
// Fader pages

HResult Widget_GEQ::setGEQOnFader(bool on)
{
    if (isEditor())
        return 0;
    // The slot has no model data when its address did not resolve; this is reported as a failure,
    // unlike the editor case above.
    if (modelData(kSlotFaderOn) == nullptr)
        return kGeqFail;
    return setValue(HVariant(std::int32_t(on ? 1 : 0)), kSlotFaderOn);
}

HResult Widget_GEQ::setTargetGEQ(std::uint32_t code)
{
    if (isEditor())
        return 0;
    if (modelData(kSlotTargetGEQ) == nullptr)
        return kGeqFail;
    return setValue(HVariant(code), kSlotTargetGEQ);
}

// Target 0 stands for no equaliser on the faders. It is written even if switching the mode off
// fails, and its result is the one returned.
HResult Widget_GEQ::releaseGEQOnFader()
{
    (void)setGEQOnFader(false);
    return setTargetGEQ(0);
}

// Publishes which equaliser the faders control, or 0 while the on-fader mode is off.
HResult Widget_GEQ::updateTargetGEQ()
{
    if (modelData(kSlotFaderOn) == nullptr || intValue(kSlotFaderOn) == 0)
        return setTargetGEQ(0);
    // Mix channels count from 1 and stereo channels from 9: mix index 0 gives 1, stereo index 0
    // gives 9 and stereo index 1 gives 10. A channel of another kind keeps 0, meaning none.
    std::uint32_t code = 0;
    if (m_channel.getKind() == ZorvanChInfo::kMix)
        code = static_cast<std::uint32_t>(m_channel.getIndex()) + 1;
    else if (m_channel.getKind() == ZorvanChInfo::kStereo)
        code = static_cast<std::uint32_t>(m_channel.getIndex()) + 9;
    (void)setTargetGEQ(code);
    return 0;
}

void Widget_GEQ::releaseButtonFaderAssign(UIWidgets::PAButton* button)
{
    if (button != nullptr)
        (void)updateTargetGEQ();
}

HResult Widget_GEQ::writeStartBandToAll()
{
    if (isEditor())
        return 0;
    if (m_faderPageTable == nullptr)
        return kGeqFail;
    // The index may come from a table with more pages, so it falls back to the first page before
    // it is used.
    if (m_faderPageIndex >= m_faderPageTable->pageCount)
        m_faderPageIndex = 0;
    return writeGEQOnFaderStartBand(m_faderPageTable->pages[m_faderPageIndex].startBand);
}

// Moves the fader page along with the visible part of the strip. It reads m_visibleLo and
// m_visibleHi, so faderScrolled has to update them first, and the start band is written just when
// the page really changed.
HResult Widget_GEQ::followFaderPage()
{
    if (isEditor())
        return 0;
    if (m_faderPageTable == nullptr)
        return kGeqFail;
    if (m_faderPageIndex >= m_faderPageTable->pageCount)
        m_faderPageIndex = 0;
    bool moved = false;
    const std::uint32_t page =
        followGEQFaderPage(*m_faderPageTable, m_faderPageIndex, m_visibleLo, m_visibleHi, &moved);
    if (!moved)
        return 0;
    m_faderPageIndex = page;
    return writeStartBandToAll();
}

void Widget_GEQ::paintFaderRange(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    if (isEditor())
        return;
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
    // Without a target equaliser or a known start band the bar stays plain black.
    if (modelData(kSlotTargetGEQ) == nullptr || intValue(kSlotTargetGEQ) == 0 || modelData(kSlotStartBand) == nullptr ||
        m_faderPageTable == nullptr)
        return;
    const std::uint32_t start = static_cast<std::uint32_t>(intValue(kSlotStartBand));
    // The page is found through the published start band rather than m_faderPageIndex, so the bar
    // shows what the parameter says. A start band that begins no page leaves the bar black.
    for (std::uint32_t p = 0; p < m_faderPageTable->pageCount; ++p) {
        if (m_faderPageTable->pages[p].startBand == start) {
            (void)UIWidgets::drawPixmap(painter, QPoint(static_cast<int>(m_faderPageTable->pages[p].barX), 0),
                                        QString::fromLatin1(m_faderPageTable->barImage));
            return;
        }
    }
}

// Shows a fader page from outside: scrolls its start band to the left edge and, if focusBand is
// not negative, gives that band the focus.
HResult Widget_GEQ::showFaderPage(std::uint32_t page, std::uint32_t startBand, std::uint32_t endBand, int focusBand)
{
    if (m_faderPageTable == nullptr || m_faderScroll == nullptr)
        return kGeqFail;
    m_faderPageIndex = page < m_faderPageTable->pageCount ? page : 0;
    // If the range would run past the end of the page, it is placed by its last band instead. An
    // endBand of 20 beyond hi gives startBand 12, so the nine bands 12 to 20 are in view.
    if (static_cast<double>(endBand) > m_faderPageTable->pages[m_faderPageIndex].hi)
        startBand = endBand > 8 ? endBand - 8 : 0;
    Widget_Slider* start = bandSlider(static_cast<int>(startBand));
    if (start == nullptr)
        return kGeqFail;
    // Rounds down to a whole column, so the strip stops with a fader column at its left edge.
    scrollTo(((start->x() + 15) / kColumn) * kColumn, false);
    if (focusBand >= 0 && focusBand < m_bandWidgets.size()) {
        if (Widget_Slider* f = bandSlider(focusBand)) {
            f->setFocus(Qt::OtherFocusReason);
            (void)ensureFocusedBandVisibleInPage();
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Band strip

void Widget_GEQ::scrollTo(int offset, bool animated)
{
    if (m_faderScroll == nullptr)
        return;
    if (animated)
        m_faderScroll->setOffsetValueWithAnimated(offset, 300, true);
    else
        m_faderScroll->setOffsetValue(offset);
}

// Turns the scroll offset into the first and last band in view, held to 0..30. floorFirst decides
// whether a band partly cut off at the left counts.
HResult Widget_GEQ::visibleBands(int* first, int* last, bool floorFirst) const
{
    if (first == nullptr || last == nullptr)
        return kGeqFail;
    if (m_faderScroll == nullptr) {
        (void)H_DBGBRK();
        *first = *last = 0;
        return kGeqFail;
    }
    const int o = m_faderScroll->offsetValue();
    // Bands are 63 pixels apart. At offset 100 this is 69 / 63 = 1.095, so the first band is 1
    // with floorFirst and 2 without, and the last is 635 / 63 = 10.08, rounded down to 10.
    const double f = (o - 31) / 63.0;
    *first = std::clamp(static_cast<int>(floorFirst ? std::floor(f) : std::ceil(f)), 0, 30);
    *last = std::clamp(static_cast<int>(std::floor((o + 535) / 63.0)), 0, 30);
    return 0;
}

// The same range as visibleBands but without rounding, for choosing the fader page. At offset 0
// the lower end, -31 / 63, is raised to 0 and the upper end is 535 / 63 = 8.49.
HResult Widget_GEQ::visibleBandRange(double* lo, double* hi) const
{
    if (lo == nullptr || hi == nullptr || m_faderScroll == nullptr)
        return kGeqFail;
    const int o = m_faderScroll->offsetValue();
    *lo = (o - 31) / 63.0;
    *hi = (o + 535) / 63.0;
    for (double* v : {lo, hi}) {
        if (*v < 0.0)
            *v = 0.0;
        else if (*v >= 31.0)
            *v = 30.0;
    }
    return 0;
}

// Runs after each change of the strip's offset and brings everything that shows the position up to
// date: label colours, visible range, fader page and the window on the graph.
void Widget_GEQ::faderScrolled()
{
    if (m_graphOverview == nullptr || m_faderScroll == nullptr || faderBase() == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    int first = 0, last = 0;
    (void)visibleBands(&first, &last, false);
    (void)colourOverviewLabels(first, last);
    (void)visibleBandRange(&m_visibleLo, &m_visibleHi);
    (void)followFaderPage();
    // While the user drags the window, the window leads and the strip follows. Computing it back
    // from the rounded offset would pull it away from the pointer.
    if (!m_draggingWindow) {
        const int contentExtent = faderBase()->width() - m_faderScroll->width();
        const int graphExtent = m_graphOverview->width() - m_window.width();
        if (contentExtent != 0) {
            // Scales the offset to the graph, multiplying first so that integer division loses
            // little. With extents of 1449 and 432, offset 483 puts the window at 144. The check
            // above avoids a division by zero when the strip fits without scrolling.
            m_window.moveLeft(m_faderScroll->offsetValue() * graphExtent / contentExtent);
            markCurveDirty();
        }
    }
}

// Called when a fader gains or loses focus. The curve layer is redrawn too, because the point of
// the focused band is drawn larger and in another colour.
void Widget_GEQ::faderFocuced(Widget_Slider& fader, bool focusIn)
{
    const bool geqOn = modelData(kSlotGEQOn) != nullptr && intValue(kSlotGEQOn) != 0;
    (void)styleBandSlider(&fader, geqOn);
    (void)updateShiftLed(!focusIn);
    markCurveDirty();
}

HResult Widget_GEQ::styleBandSlider(Widget_Slider* fader, bool geqOn)
{
    if (fader == nullptr)
        return kGeqFail;
    // The pictures depend on two things: focus and whether the equaliser is on. The groove and
    // knob follow the focus, the bar follows both.
    const bool focus = fader->hasFocus();
    const char* bar = focus ? (geqOn ? ":/GEQ/GEQ_sld_fg_selected" : ":/GEQ/GEQ_sld_off_fg_selected")
                            : (geqOn ? ":/GEQ/GEQ_sld_fg" : ":/GEQ/GEQ_sld_off_fg");
    const char* groove = focus ? ":/GEQ/GEQ_sld_bg_selected" : ":/GEQ/GEQ_sld_bg";
    const char* knob = focus ? ":/GEQ/GEQ_knob_selected" : ":/GEQ/GEQ_knob";
    (void)fader->setBarFace(2, bar);
    (void)fader->setBackgroundFace(2, groove);
    (void)fader->setKnobStyle(12, "black", nullptr, nullptr, 2, knob, knob);
    // The focused fader publishes its band as the selected one. The change comes back through
    // selectBandFromStatus, which does nothing for a fader that already has focus, so this does
    // not go round in circles. Raising it keeps neighbouring faders from covering it.
    if (focus) {
        (void)setValue(HVariant(static_cast<std::uint32_t>(fader->tag())), kSlotBandSelect);
        fader->raise();
    }
    fader->update();
    return 0;
}

HResult Widget_GEQ::restyleBandSliders()
{
    const bool geqOn = modelData(kSlotGEQOn) != nullptr && intValue(kSlotGEQOn) != 0;
    // An entry that has a label but no slider passes null here, which styleBandSlider turns down.
    for (const BandWidgets& b : m_bandWidgets)
        (void)styleBandSlider(b.slider, geqOn);
    return 0;
}

void Widget_GEQ::paintSliderKnobEvent(Widget_Slider& fader, QPainter& painter, const QRect& knobRect)
{
    if (!fader.hasFocus())
        return;
    (void)UIWidgets::drawPixmap(painter, knobRect.topLeft(), QStringLiteral(":/GEQ/GEQ_knob_focus"));
    // Moves from the middle of the knob to the top left corner of the second picture, 46 pixels
    // left and 31 up. That picture shows what the encoder does: horizontal for moving between
    // bands, vertical for changing the gain.
    const QPoint centre((knobRect.left() + knobRect.right()) / 2 - 46, (knobRect.top() + knobRect.bottom()) / 2 - 31);
    (void)UIWidgets::drawPixmap(painter, centre,
                                m_knobAssign == 1 ? QStringLiteral(":/GEQ/GEQ_knob_focus_h")
                                                  : QStringLiteral(":/GEQ/GEQ_knob_focus_v"));
}

// Follows a band selection made elsewhere. A negative value was cast to a very large one by the
// caller and fails the range check.
HResult Widget_GEQ::selectBandFromStatus(std::uint32_t band)
{
    if (band >= static_cast<std::uint32_t>(m_bandWidgets.size()))
        return kGeqFail;
    Widget_Slider* s = bandSlider(static_cast<int>(band));
    if (s == nullptr)
        return kGeqFail;
    // The focus test stops the echo of the value that styleBandSlider wrote itself.
    if (s->isVisible() && !s->hasFocus()) {
        s->setFocus(Qt::OtherFocusReason);
        (void)ensureFocusedBandVisibleInPage();
    }
    return 0;
}

// Scrolls just when the focused fader has left the visible part, ignoring the limits of the fader
// page.
HResult Widget_GEQ::ensureFocusedBandVisible()
{
    Widget_Slider* s = focusedSlider();
    if (s == nullptr || m_faderScroll == nullptr || !m_faderScroll->isAncestorOf(s))
        return kGeqFail;
    const int p = s->mapTo(m_faderScroll, QPoint(0, 0)).x() + 15;
    const int column = (s->x() + 15) / kColumn;
    // A fader lost at the left comes back with three columns before it, one lost at the right with
    // four: column 20 leads to column 17 or 16 at the left edge.
    if (p < 0)
        scrollTo((column - 3) * kColumn, true);
    else if (p + s->width() >= m_faderScroll->width())
        scrollTo((column - 4) * kColumn, true);
    return 0;
}

// Like ensureFocusedBandVisible, but the target offset is held within the current fader page,
// since faderScrolled hands the new visible range to followFaderPage.
HResult Widget_GEQ::ensureFocusedBandVisibleInPage()
{
    Widget_Slider* s = focusedSlider();
    if (s == nullptr || m_faderScroll == nullptr || !m_faderScroll->isAncestorOf(s) || m_faderPageTable == nullptr ||
        m_faderPageIndex >= m_faderPageTable->pageCount)
        return kGeqFail;
    const ZorvanGEQFaderPage& page = m_faderPageTable->pages[m_faderPageIndex];
    const int p = s->mapTo(m_faderScroll, QPoint(0, 0)).x() + 15;
    const int a = s->x() + 15;
    int target = 0;
    if (p < 0) {
        // The limit is the formula of visibleBandRange turned round, rounded to the nearest pixel:
        // a page.lo of 8 gives 8 * 63 + 31 = 535, where the visible range begins at band 8. The
        // first page may scroll to the very start.
        const int limit = m_faderPageIndex == 0 ? 0 : static_cast<int>(page.lo * 63 + 31 + 0.5);
        // 158 pixels are about two and a half columns, so a fader at column start 756 asks for
        // offset 598 and lands near the left part of the view, unless the limit is higher.
        target = std::max((a / kColumn) * kColumn - 158, limit);
    } else if (p + s->width() < m_faderScroll->width()) {
        return 0;
    } else {
        QWidget* base = faderBase();
        // On the last page the end of the strip is the limit. On the others it keeps the visible
        // end just under page.hi: a hi of 17 gives offset 535, and (535 + 535) / 63 = 16.98.
        const int limit = m_faderPageIndex + 1 >= m_faderPageTable->pageCount
                              ? (base != nullptr ? base->width() : 2016) - m_faderScroll->width()
                              : static_cast<int>((page.hi - 9) * 63 + 31);
        target = std::min((a / kColumn) * kColumn - 221, limit);
    }
    scrollTo(target, true);
    return 0;
}

// Reacts to a changed band gain: marks the response for recomputation and brings the band into
// view depending on who made the change.
HResult Widget_GEQ::handleBandChange(ModelFramework::IModelData& data)
{
    std::vector<unsigned> indices;
    // The band number is the third index of the parameter, so fewer than three cannot be
    // evaluated.
    if (hlib_failed(data.getIndices(indices)) || indices.size() < 3)
        return kGeqFail;
    const std::uint32_t band = indices[2];
    unsigned char source = 0;
    (void)data.getValue(false, &source);
    m_responseDirty = true;
    markCurveDirty();
    (void)updateAvailableBands();
    const unsigned perPage = m_faderPageTable != nullptr ? m_faderPageTable->fadersPerPage : 0;
    // Sources from 'a' upwards stand for the faders of the page; with 8 per page that is 'a' to
    // 'h'. Such a change moves the focus to its band. With no page table, or no faders per page,
    // this case is off.
    if (perPage != 0 && source >= 'a' && source < 'a' + perPage) {
        if (Widget_Slider* s = bandSlider(static_cast<int>(band))) {
            s->setFocus(Qt::OtherFocusReason);
            (void)ensureFocusedBandVisibleInPage();
        }
    } else if (source == '$') {
        (void)ensureFocusedBandVisible();
    }
    (void)updateShiftLed(false);
    return 0;
}

// The encoder either moves the focus from band to band or changes the gain of the focused fader,
// depending on m_knobAssign.
void Widget_GEQ::encoderEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& handled)
{
    handled = true;
    if (event.id.controlType() != kGeqEncoderControl)
        return;
    m_keys.knobTurned();
    auto* fader = qobject_cast<Widget_Slider*>(&widget);
    if (fader == nullptr)
        return;
    if (m_knobAssign == 1) {
        const int step = event.delta < 0 ? -1 : 1;
        const int count = m_bandWidgets.size();
        // Starts at the band delta steps away, held to 0..30, and goes on in the same direction
        // past disabled faders. From band 5 with a delta of 2 it tries 7, then 8, and so on; if
        // none is enabled the focus stays where it is.
        for (int t = std::clamp(static_cast<int>(fader->tag()) + event.delta, 0, 30); t >= 0 && t < count; t += step) {
            Widget_Slider* s = bandSlider(t);
            if (s != nullptr && s->isEnabled()) {
                s->setFocus(Qt::OtherFocusReason);
                (void)ensureFocusedBandVisibleInPage();
                return;
            }
        }
        return;
    }
    // A speed of 0 would cancel the step if it is used as a factor, so it counts as 1. The shift
    // state selects the step mode, and '$' lets handleBandChange recognise the encoder.
    const int speed = event.speed == 0 ? 1 : event.speed;
    (void)fader->stepBy(event.delta, speed, event.shift ? 1 : 2, true, '$');
}

void Widget_GEQ::panelButtonEventSlider(UIWidgets::PAWidget& /*widget*/, UIWidgets::HUIButtonEvent& event,
                                        bool& handled)
{
    handled = true;
    if (m_keys.knobButton(event))
        (void)toggleKnobAssign();
}

bool Widget_GEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    // The fader that has focus at the moment of the press is passed along, so that a long hold can
    // act on it in panelShiftHolded.
    m_keys.keyPressed(event, focusedSlider());
    return true;
}

bool Widget_GEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    // keyReleased tells whether this release should switch the knob assignment.
    if (m_keys.keyReleased(event))
        (void)toggleKnobAssign();
    return true;
}

// Runs when the Shift hold timer expires and resets the held fader to its nominal value. A null
// result means there was nothing to reset; the held fader is let go in both cases.
void Widget_GEQ::panelShiftHolded()
{
    if (m_keys.resetHeldFaderToNominal() != nullptr)
        (void)ensureFocusedBandVisibleInPage();
    m_keys.releaseHeldFader();
}

HResult Widget_GEQ::toggleKnobAssign()
{
    // Writes just the parameter. m_knobAssign follows when the change comes back through
    // modelValueChangedEvent, so the page and the shared state do not drift apart.
    return setValue(HVariant(std::int32_t(intValue(kSlotKnobAssign) == 1 ? 0 : 1)), kSlotKnobAssign);
}

// Lights the Shift LED while the focused fader differs from its default, that is, while holding
// Shift would change something. forceOff is for a fader that is losing focus.
HResult Widget_GEQ::updateShiftLed(bool forceOff)
{
    bool lit = false;
    Widget_Slider* s = focusedSlider();
    if (!forceOff && m_shown && s != nullptr && s->modelData(0) != nullptr) {
        ModelFramework::IModelData* d = s->modelData(0);
        lit = d->getValue().toInt() != d->getDefault().toInt();
    }
    return setPanelLEDState("Shift", lit ? 1 : 0, 0);
}

// Shows how many more bands can be used and enables the faders to match.
HResult Widget_GEQ::updateAvailableBands()
{
    auto* label = findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    if (label == nullptr)
        return kGeqFail;
    // 12 is the count assumed when the link control cannot supply one.
    std::int32_t count = 12;
    if (hlib_failed(m_linkControl.getAvailableGEQBandCount(m_channel, &count)))
        count = 12;
    if (count < 0)
        count = 0;
    (void)label->setText(QStringLiteral("%1").arg(count));
    label->update();
    if (faderBase() == nullptr)
        return kGeqFail;
    for (const BandWidgets& b : m_bandWidgets) {
        bool enabled = true;
        // With no band left, faders at gain 0 are locked, while those already in use stay enabled
        // so that they can be changed or set back to 0. A fader without model data stays enabled.
        if (count == 0 && b.slider != nullptr)
            enabled = b.slider->modelData(0) == nullptr || b.slider->intValue(0) != 0;
        if (b.slider != nullptr)
            b.slider->setEnabled(enabled);
        if (b.label != nullptr)
            b.label->setEnabled(enabled);
    }
    return 0;
}

// Reads a gain directly from the channel's address, independent of the faders. If the address does
// not resolve, out is left as it was and the result is still 0, so the caller passes in a fresh
// value.
HResult Widget_GEQ::bandGain(std::uint32_t band, HVariant& out)
{
    const QString address = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)) +
                            QStringLiteral("/GEQ:0/Band:%1/Gain:0").arg(band);
    ModelFramework::TempModelData data;
    if (hlib_succeeded(resolveParameter(data, address)) && data.get() != nullptr)
        out = data.getValue();
    return 0;
}

// ---------------------------------------------------------------------------
// Overview graph

int Widget_GEQ::rtaBarHeight(int code)
{
    if (code < 0)
        return 0;
    if (code > 126)
        code = 126;
    // The table covers codes 67 to 126: 67 gives entry 0 with height 1, and 126 gives entry 59
    // with height 45. Lower codes have no bar, and higher ones were cut to 126 above.
    return code < 67 ? 0 : kGeqRtaHeights[code - 67];
}

// Invalidates the cached curve picture, not the filters. Callers whose change affects the response
// also set m_responseDirty.
void Widget_GEQ::markCurveDirty()
{
    m_curveDirty = true;
    if (m_graphOverview != nullptr)
        m_graphOverview->update();
}

HResult Widget_GEQ::colourOverviewLabels(int first, int last)
{
    if (first < 0 || last < 0 || first >= 31 || last >= 31)
        return kGeqFail;
    QWidget* base = findChild<QWidget*>(QStringLiteral("OverviewBase"));
    if (base == nullptr) {
        (void)H_DBGBRK();
        return kGeqFail;
    }
    // Labels are recognised by tags 1 to 11, which index the frequency table from 1; other labels
    // among the children are skipped.
    for (UIWidgets::PALabel* label : base->findChildren<UIWidgets::PALabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::uint32_t k = label->tag();
        if (k < 1 || k > 11)
            continue;
        const int f = kGeqLabelFrequencies[k - 1];
        // With bands 0 to 8 in view the range is 200 to 1250 tenths of Hz, so the labels for 20,
        // 40 and 80 Hz turn white and the one for 160 Hz stays grey.
        const bool inside = f >= kGeqBandCentres[first] && f <= kGeqBandCentres[last];
        (void)label->setTextColor(inside ? QColor(Qt::white) : QColor(Qt::darkGray));
        label->update();
    }
    return 0;
}

HResult Widget_GEQ::moveOverviewWindow(int left)
{
    if (m_graphOverview == nullptr)
        return kGeqFail;
    // Keeps the window wholly inside the graph, whatever position the mouse asks for.
    if (left < 0)
        left = 0;
    if (left + m_window.width() > m_graphOverview->width())
        left = m_graphOverview->width() - m_window.width();
    m_window.moveLeft(left);
    return 0;
}

HResult Widget_GEQ::syncScrollToWindow()
{
    QWidget* base = faderBase();
    if (m_graphOverview == nullptr || m_faderScroll == nullptr || base == nullptr)
        return kGeqFail;
    const int contentExtent = base->width() - m_faderScroll->width();
    const int graphExtent = m_graphOverview->width() - m_window.width();
    // The reverse of the calculation in faderScrolled: with extents of 1449 and 432, a window at
    // 144 scrolls to 483. It is not animated, so the strip keeps up with a drag.
    if (graphExtent != 0)
        scrollTo(contentExtent * m_window.left() / graphExtent, false);
    return 0;
}

// A press outside the window centres it there; a press inside just notes where a drag may begin.
// Dragging then moves the window, and the strip after it.
void Widget_GEQ::mouseGraphOverview(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& handled)
{
    handled = true;
    int newLeft = 0;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (m_window.contains(event.pos())) {
            m_pressPoint = event.pos();
            m_pressWindowTopLeft = m_window.topLeft();
            return;
        }
        newLeft = event.pos().x() - m_window.width() / 2;
        // A drag that follows starts from here.
        m_pressPoint = event.pos();
        break;
    case QEvent::MouseButtonRelease:
        m_draggingWindow = false;
        return;
    case QEvent::MouseMove:
        if (!m_draggingWindow) {
            // Movements of up to 10 pixels count as a still press, so a slightly unsteady touch
            // does not scroll the strip.
            if (std::abs(event.pos().x() - m_pressPoint.x()) <= 10)
                return;
            m_draggingWindow = true;
        }
        // Measured from the point of the press and not from the previous event, so rounding or
        // clamping on the way does not add up.
        newLeft = m_pressWindowTopLeft.x() + (event.pos().x() - m_pressPoint.x());
        break;
    default:
        handled = false;
        return;
    }
    (void)moveOverviewWindow(newLeft);
    // Taken after the move because moveOverviewWindow may have clamped the position; a drag that
    // follows has to start from where the window really is.
    if (event.type() == QEvent::MouseButtonPress)
        m_pressWindowTopLeft = m_window.topLeft();
    (void)syncScrollToWindow();
    markCurveDirty();
}

// Draws from back to front: background, analyser bars, window highlight, curve. The curve layer
// comes from a cached pixmap, since the timer repaints the graph often for the analyser while the
// curve seldom changes.
void Widget_GEQ::paintGraphOverview(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    handled = true;
    QPainter painter(&widget);
    QPixmap scratch;
    painter.drawPixmap(0, 0, geqPixmap(scratch, ":/GEQ/GEQ_bg_graph"));
    if (!isEditor())
        (void)paintRTA(widget, painter);
    (void)UIWidgets::drawHorizontalThreePatch(painter, m_window, QStringLiteral(":/GEQ/GEQ_bg_graph_highlight"), 10,
                                              10);
    if (m_curveCache != nullptr) {
        if (m_curveDirty) {
            // The cache lies over the other layers and has to be cleared to transparent first, or
            // the old curve would remain visible.
            m_curveCache->fill(Qt::transparent);
            QPainter cachePainter(m_curveCache.get());
            (void)paintCurveLayer(cachePainter, widget.height());
            m_curveDirty = false;
        }
        painter.drawPixmap(0, 0, *m_curveCache);
    } else {
        (void)paintCurveLayer(painter, widget.height());
    }
}

// Draws one bar per analyser band, or fails without drawing when the meter bank is missing or
// empty.
HResult Widget_GEQ::paintRTA(QWidget& /*graph*/, QPainter& painter)
{
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    if (pool.getBankCount() <= static_cast<std::uint32_t>(kGeqRtaBank))
        return kGeqFail;
    const METERPOOL::MeterBank* bank = pool.getBank(kGeqRtaBank);
    if (bank == nullptr || bank->levels() == nullptr || bank->count() == 0)
        return kGeqFail;
    const int offset = (m_callback != nullptr ? m_callback->rtaOffset() : 0) & 0xFF;
    QPixmap scratch;
    const QPixmap& rta = geqPixmap(scratch, ":/GEQ/GEQ_bg_graph_RTA");
    // Never more values than the bank holds.
    const std::uint32_t bands = std::min<std::uint32_t>(bank->count(), 31);
    for (std::uint32_t i = 0; i < bands; ++i) {
        // Offset and level are added as bytes, which makes negative offsets work: -6 becomes 250,
        // and a code of 100 gives 350 & 0xFF = 94.
        const int code = (bank->levels()[i].load(std::memory_order_relaxed) + offset) & 0xFF;
        const int v = rtaBarHeight(code);
        // The bar is v - 1 pixels high, so a v of 1 would give an empty rectangle.
        if (v >= 2) {
            // Bars are 15 pixels wide at a pitch of 18, and their lowest row is 55 whatever the
            // height: v = 32 gives top 25 and height 31. Source and target rectangle are the same,
            // so a taller bar uncovers more of the picture.
            const QRect r(10 + 18 * static_cast<int>(i), 57 - v, 15, v - 1);
            painter.drawPixmap(r, rta, r);
        }
    }
    return 0;
}

// Fills the parameter block for the curve calculator: word 0 holds the on switch, and band t uses
// words 4 + 5t and 5 + 5t for value and scaling, so band 2 uses 14 and 15. Other words are not
// written, and the caller has to clear the block first.
HResult Widget_GEQ::collectBandParameters(std::uint32_t* block)
{
    auto* on = findChild<UIWidgets::PAButton*>(QStringLiteral("GEQOn"));
    QWidget* base = faderBase();
    if (block == nullptr || on == nullptr || base == nullptr)
        return kGeqFail;
    block[0] = static_cast<std::uint32_t>(on->intValue(0));
    for (UIWidgets::PAWidget* w : base->findChildren<UIWidgets::PAWidget*>()) {
        ModelFramework::IModelData* d = w->modelData(0);
        // A widget without model data, or with a tag past the last band, would have no place in
        // the block.
        if (d == nullptr || w->tag() >= 31)
            continue;
        const std::uint32_t t = w->tag();
        block[4 + 5 * t] = static_cast<std::uint32_t>(d->getValue().toInt());
        block[5 + 5 * t] = static_cast<std::uint32_t>(d->getScaling());
    }
    return 0;
}

// Runs the chain from gains to curve: parameter block, band set, filter coefficients, curve
// points. The order is fixed, as each step uses the result of the one before.
HResult Widget_GEQ::recomputeResponse()
{
    if (m_responseCalculator == nullptr) {
        (void)H_DBGBRK();
        return kGeqFail;
    }
    std::uint32_t block[ZorvanGEQCurve::kBlockWords] = {};
    (void)collectBandParameters(block);
    ZorvanGEQBandSet bands;
    ZorvanBiquad coefficients[31];
    (void)m_responseCalculator->setParameters(&bands, block);
    (void)m_responseCalculator->computeFilters(coefficients, bands);
    (void)m_curveData.compute(bands, coefficients, 31, m_sampleRate);
    m_curveOn = bands.on != 0;
    m_drawCount = static_cast<int>(m_curveData.drawCountFor(m_sampleRate));
    ++m_curveComputations;
    m_responseDirty = false;
    return 0;
}

HResult Widget_GEQ::paintCurveLayer(QPainter& painter, int height)
{
    if (m_responseCalculator == nullptr) {
        (void)H_DBGBRK();
        return kGeqFail;
    }
    // Moving the window or the focus redraws the layer too, but needs no new filters, so this
    // expensive part has its own flag.
    if (m_responseDirty)
        (void)recomputeResponse();
    buildCurvePolygon(&m_polygon, static_cast<std::uint32_t>(m_drawCount), m_curveData.total, height);
    paintResponseCurve(painter, m_polygon, m_curveOn);
    return paintBandPoints(painter, m_drawCount, height);
}

// Colours the curve in three sections: inner between a and b, the edges of the window as fractions
// of the curve's width, and outer on both sides. The first and last 2 percent fade out to
// transparent.
void Widget_GEQ::setCurveGradientStops(QLinearGradient& gradient, double a, double b, const QColor& outer,
                                       const QColor& inner)
{
    gradient.setColorAt(0.0, Qt::transparent);
    // Stops have to stay in rising order. For a = 0.25 the outer colour runs from 0.02 to 0.249
    // and the inner one starts at 0.25; for an a below 0.022 there is no room for that, so the
    // inner colour starts right after the fade. The same holds for b at the other end.
    if (a < 0.022) {
        gradient.setColorAt(0.02, inner);
    } else {
        gradient.setColorAt(0.02, outer);
        gradient.setColorAt(a - 0.001, outer);
        gradient.setColorAt(a, inner);
    }
    if (b > 0.978) {
        gradient.setColorAt(0.98, inner);
    } else {
        gradient.setColorAt(b, inner);
        gradient.setColorAt(b + 0.001, outer);
        gradient.setColorAt(0.98, outer);
    }
    gradient.setColorAt(1.0, Qt::transparent);
}

void Widget_GEQ::paintResponseCurve(QPainter& painter, const QPolygonF& polygon, bool on)
{
    if (polygon.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    const double x0 = polygon.front().x();
    const double x1 = polygon.back().x();
    // A polygon with no width would otherwise cause a division by zero in the next two lines.
    const double span = x1 - x0 != 0.0 ? x1 - x0 : 1.0;
    const double a = (m_window.left() - x0) / span;
    const double b = (m_window.right() - x0) / span;
    QLinearGradient line(QPointF(x0, 0), QPointF(x1, 0));
    QLinearGradient fill(QPointF(x0, 0), QPointF(x1, 0));
    setCurveGradientStops(line, a, b, on ? QColor(Qt::white) : QColor(128, 128, 128, 255),
                          on ? QColor(57, 222, 0, 255) : QColor(168, 221, 155, 255));
    setCurveGradientStops(fill, a, b, on ? QColor(255, 255, 255, 102) : QColor(255, 255, 255, 77),
                          on ? QColor(50, 191, 0, 77) : QColor(203, 228, 197, 77));
    painter.setPen(QPen(QBrush(line), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(fill));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// Draws a dot at the gain of each band in view, clipped to the window, with a larger one for the
// focused band.
HResult Widget_GEQ::paintBandPoints(QPainter& painter, int drawCount, int height)
{
    int first = 0, last = 0;
    // Rounds the first band down so that one partly cut off at the left is drawn as well; the clip
    // region trims it.
    if (hlib_failed(visibleBands(&first, &last, true)))
        return kGeqFail;
    const QString address = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)) +
                            QStringLiteral("/GEQ:0/Band:%1/Gain:0").arg(first);
    ModelFramework::TempModelData data;
    if (hlib_failed(resolveParameter(data, address)) || data.get() == nullptr)
        return kGeqFail;
    const int minimum = data.getMinimum().toInt();
    const int maximum = data.getMaximum().toInt();
    // Both limits are divisors below. They are read from the first visible band and used for the
    // others too.
    if (minimum == 0 || maximum == 0)
        return kGeqFail;
    painter.save();
    painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(m_window, Qt::ReplaceClip);
    Widget_Slider* focused = focusedSlider();
    const int focus = focused != nullptr ? static_cast<int>(focused->tag()) : -1;
    const float mid = static_cast<float>(height) * 0.5f;
    for (int band = first; band <= last; ++band) {
        HVariant value;
        (void)bandGain(static_cast<std::uint32_t>(band), value);
        // Gains above and below 0 are scaled separately, each to half the height. With a height of
        // 60 and limits of -120 and 120, a gain of 60 gives t = 1800 and y = 30 - 15 = 15, and a
        // gain of -120 gives y = 30 + 30 = 60, the bottom.
        const float t = static_cast<float>(value.toInt()) * mid;
        float y = mid;
        if (t < 0)
            y = t / static_cast<float>(minimum) + mid;
        else if (t > 0)
            y = mid - t / static_cast<float>(maximum);
        // Spreads the 31 bands evenly over the drawn width, starting at 18: with a drawCount of
        // 540, band 15 lies at 270 + 18 = 288.
        const float x = static_cast<float>(band * drawCount / 30 + 18);
        if (band == focus) {
            painter.save();
            painter.setPen(QPen(Qt::magenta, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(x - 5, y - 4, 8, 8));
            painter.restore();
        } else {
            painter.drawEllipse(QRectF(x - 3, y - 2, 4, 4));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.restore();
    return 0;
}

// ---------------------------------------------------------------------------
// Show and hide

void Widget_GEQ::showEvent(QShowEvent* event)
{
    UIWidgets::PAWidget::showEvent(event);
    m_curveDirty = true;
    m_shown = true;
    // The timer id is checked so that a second show event does not start another timer. The editor
    // draws no analyser bars and needs none.
    if (!isEditor() && m_rtaTimerId == 0)
        m_rtaTimerId = startTimer(50, Qt::CoarseTimer);
    // Reads the assignment afresh, so the page starts from the current parameter value whenever it
    // is shown.
    m_knobAssign = intValue(kSlotKnobAssign);
}

void Widget_GEQ::hideEvent(QHideEvent* event)
{
    // Stops the periodic repaints while the page is hidden. Setting the id to 0 lets the next
    // showEvent start the timer again.
    if (m_rtaTimerId != 0) {
        killTimer(m_rtaTimerId);
        m_rtaTimerId = 0;
    }
    UIWidgets::PAWidget::hideEvent(event);
}

void Widget_GEQ::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_rtaTimerId && m_graphOverview != nullptr) {
        // Calls update() and not markCurveDirty(), so each tick redraws the analyser bars and
        // reuses the cached curve.
        m_graphOverview->update();
        return;
    }
    UIWidgets::PAWidget::timerEvent(event);
}

}  // namespace ZORVAN
