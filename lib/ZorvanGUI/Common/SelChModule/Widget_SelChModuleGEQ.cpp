/*
 * Runs the selected channel's graphic-EQ panel: a scrolling strip of 31 band sliders, an overview
 * graph that also scrolls it, a count of free bands, and the link that puts bands on the console's
 * faders. Model changes become restyling, focus moves and repaints, while a slider that gains
 * focus writes its band to the selection slot. Scrolling runs through faderScrolled, which updates
 * the overview and the fader page. Model changes, scrolling and refreshes are acted on only once
 * the constructor has set m_built. The fader link is given up when the panel is hidden or
 * destroyed, except while the full page opens.
 */
#include "Widget_SelChModuleGEQ.h"

#include "Widget_Slider.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "hlib_debug.h"
#include "mmsf_MMSAddress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ZORVAN {

namespace {

constexpr HResult kSelGeqFail = 0x80000000u;
constexpr std::uint32_t kSelGeqEncoder = 8;

// Indexed by slot number; entries 0, 1 and 7 are null and the constructor does not bind them. The
// parts with '#' are placeholders filled in for the current channel. Slot 3 carries no band index,
// so one binding serves all bands and handleBandChange reads the band from the change itself.
const char* const kSelGeqSlotAddresses[10] = {
    nullptr,
    nullptr,
    "#SEL_CH/GEQ:0/On:0",
    "#GAIN_BAND_SEL_CH/GEQ/Band/Gain",
    "/ConsoleSetup/Common:0/GEQOnFader:0/On:0",
    "/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0",
    "/ConsoleSetup/Common:0/GEQOnFader:0/#GEQ/StartBand:0",
    nullptr,
    "/ConsoleStatus/GUI:0/GEQ:0/KnobAssign:0",
    "/ConsoleStatus/GUI:0/GEQ:0/BandSelect:0",
};

// The console faders' pages of GEQ bands, by model.
const ZorvanGEQFaderPage kSelGeqPagesQZ2[] = {{0, 0.0, 16.5, 0}, {8, 7.5, 24.5, 56}, {15, 14.5, 30.0, 105}};
// The bar's x is 7 pixels per start band, so 7 gives 49. The pages overlap so that the last one
// ends on the last band: 24 faders from band 7 reach band 30, just as 16 faders from band 15 do
// above.
const ZorvanGEQFaderPage kSelGeqPagesQZ4[] = {{0, 0.0, 24.5, 0}, {7, 6.5, 30.0, 49}};
const ZorvanGEQFaderPage kSelGeqPagesQZ6[] = {{0, 0.0, 30.0, 0}};
// The first number must equal the length of the page array, because m_currentPage is checked
// against it before the array is indexed.
const ZorvanGEQFaderPageTable kSelGeqTableQZ2 = {3, ":/SelChView/GEQ/GEQ_bar_qz2", 16, kSelGeqPagesQZ2};
const ZorvanGEQFaderPageTable kSelGeqTableQZ4 = {2, ":/SelChView/GEQ/GEQ_bar_qz4", 24, kSelGeqPagesQZ4};
const ZorvanGEQFaderPageTable kSelGeqTableQZ6 = {1, ":/SelChView/GEQ/GEQ_bar_qz6", 32, kSelGeqPagesQZ6};

const char* const kSelGeqKnobTexts[31] = {"20",   "25",  "31.5", "40",  "50",   "63",    "80",  "100",
                                          "125",  "160", "200",  "250", "315",  "400",   "500", "630",
                                          "800",  "1k",  "1.25k", "1.6k", "2k", "2.5k", "3.15k", "4k",
                                          "5k",   "6.3k", "8k",  "10k", "12.5k", "16k",  "20k"};
// The descriptors hold bare pointers to these texts, so each must be a literal with static
// lifetime; a string formatted in a loop would be gone before the widget uses it.
const char* const kSelGeqBandAddresses[31] = {
    "#SEL_CH/GEQ:0/Band:0/Gain:0",  "#SEL_CH/GEQ:0/Band:1/Gain:0",  "#SEL_CH/GEQ:0/Band:2/Gain:0",
    "#SEL_CH/GEQ:0/Band:3/Gain:0",  "#SEL_CH/GEQ:0/Band:4/Gain:0",  "#SEL_CH/GEQ:0/Band:5/Gain:0",
    "#SEL_CH/GEQ:0/Band:6/Gain:0",  "#SEL_CH/GEQ:0/Band:7/Gain:0",  "#SEL_CH/GEQ:0/Band:8/Gain:0",
    "#SEL_CH/GEQ:0/Band:9/Gain:0",  "#SEL_CH/GEQ:0/Band:10/Gain:0", "#SEL_CH/GEQ:0/Band:11/Gain:0",
    "#SEL_CH/GEQ:0/Band:12/Gain:0", "#SEL_CH/GEQ:0/Band:13/Gain:0", "#SEL_CH/GEQ:0/Band:14/Gain:0",
    "#SEL_CH/GEQ:0/Band:15/Gain:0", "#SEL_CH/GEQ:0/Band:16/Gain:0", "#SEL_CH/GEQ:0/Band:17/Gain:0",
    "#SEL_CH/GEQ:0/Band:18/Gain:0", "#SEL_CH/GEQ:0/Band:19/Gain:0", "#SEL_CH/GEQ:0/Band:20/Gain:0",
    "#SEL_CH/GEQ:0/Band:21/Gain:0", "#SEL_CH/GEQ:0/Band:22/Gain:0", "#SEL_CH/GEQ:0/Band:23/Gain:0",
    "#SEL_CH/GEQ:0/Band:24/Gain:0", "#SEL_CH/GEQ:0/Band:25/Gain:0", "#SEL_CH/GEQ:0/Band:26/Gain:0",
    "#SEL_CH/GEQ:0/Band:27/Gain:0", "#SEL_CH/GEQ:0/Band:28/Gain:0", "#SEL_CH/GEQ:0/Band:29/Gain:0",
    "#SEL_CH/GEQ:0/Band:30/Gain:0"};
const char* const kSelGeqFaderNames[31] = {
    "SliderFader01", "SliderFader02", "SliderFader03", "SliderFader04", "SliderFader05", "SliderFader06",
    "SliderFader07", "SliderFader08", "SliderFader09", "SliderFader10", "SliderFader11", "SliderFader12",
    "SliderFader13", "SliderFader14", "SliderFader15", "SliderFader16", "SliderFader17", "SliderFader18",
    "SliderFader19", "SliderFader20", "SliderFader21", "SliderFader22", "SliderFader23", "SliderFader24",
    "SliderFader25", "SliderFader26", "SliderFader27", "SliderFader28", "SliderFader29", "SliderFader30",
    "SliderFader31"};

// The panel's widget tree; built once, kept for the life of the program
// (widgets keep the text pointers).
struct SelGeqLayout {
    UIWidgets::LabelProperty available{false, 11, "white", 132, "", HVariant(std::int32_t(0)), 1, "transparent"};
    // What the count counts: the bands that may still leave 0 dB.
    UIWidgets::LabelProperty availableCaption{false, 1, "#B4B4B4", 132, "Free Bands", HVariant(std::int32_t(0)), 0,
                                              nullptr};
    UIWidgets::ButtonStateProperty geqOn{
        0, true, "GEQ", 132, 2,
        {{HVariant(std::int32_t(0)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_off",
          ":/Common/Button/bt_off_handled"},
         {HVariant(std::int32_t(1)), 13, "white", nullptr, nullptr, 2, ":/Common/Button/bt_green",
          ":/Common/Button/bt_green_handled"}},
        0};
    UIWidgets::ButtonStateProperty faderAssign{
        0, true, nullptr, 132, 2,
        {{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, ":/SelChView/GEQ/fader_btn_off",
          ":/SelChView/GEQ/fader_btn_off_handled"},
         {HVariant(std::int32_t(1)), 13, "#181818", nullptr, nullptr, 3, ":/SelChView/GEQ/fader_btn_on",
          ":/SelChView/GEQ/fader_btn_on_handled"}},
        0};
    UIWidgets::FaceProperty availableBg{HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_bg_availablebands"};
    UIWidgets::FaceProperty nothing{HVariant(std::int32_t(0)), 0, nullptr};
    UIWidgets::FaceProperty graph{HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_bg_graph"};
    UIWidgets::FaceProperty left{HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_bg_left"};
    UIWidgets::FaceProperty pad{HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_sld_bg"};
    UIWidgets::ScrollAreaProperty scroll{1, 43, 300};
    UIWidgets::LabelProperty valueLabel{true, 2, "white", 132, "", HVariant(std::int32_t(0)), 0, nullptr};
    UIWidgets::LabelProperty frequency[6] = {
        {false, 0, "white", 132, "20", HVariant(std::int32_t(0)), 0, nullptr},
        {false, 0, "white", 132, "80", HVariant(std::int32_t(0)), 0, nullptr},
        {false, 0, "white", 132, "315", HVariant(std::int32_t(0)), 0, nullptr},
        {false, 0, "white", 132, "1.25k", HVariant(std::int32_t(0)), 0, nullptr},
        {false, 0, "white", 132, "5k", HVariant(std::int32_t(0)), 0, nullptr},
        {false, 0, "white", 132, "20k", HVariant(std::int32_t(0)), 0, nullptr},
    };
    // These vectors own what the descriptors point to: panel rows point into overview and
    // stripBase, stripBase into strip, and strip into sliders. A vector may be pointed into only
    // once it is full, since growing moves its elements, and a copied layout would still point
    // into the old one.
    std::vector<UIWidgets::SliderStateProperty> sliders;
    std::vector<ZorvanWidgetDescriptor> overview;
    std::vector<ZorvanWidgetDescriptor> strip;
    std::vector<ZorvanWidgetDescriptor> stripBase;
    std::vector<ZorvanWidgetDescriptor> panel;

    // Sets the descriptor fields this panel has no use for to null or false, so that a row states
    // only what differs between widgets.
    static ZorvanWidgetDescriptor record(std::uint32_t type, const char* name, std::int32_t tag, int x, int y, int w,
                                         int h, const char* address, bool clickable, bool opaque,
                                         const void* properties, const ZorvanWidgetDescriptor* children = nullptr)
    {
        return ZorvanWidgetDescriptor{type,      name,    tag,     x,       y,          w,       h,
                                      address,   nullptr, nullptr, clickable, false,   opaque, nullptr,
                                      nullptr,   properties, children};
    }
    static ZorvanWidgetDescriptor end() { return record(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, false, nullptr); }

    SelGeqLayout()
    {
        // Pointers to these records are taken further down, after all 31 are in place.
        sliders.reserve(31);
        for (int n = 0; n < 31; ++n) {
            sliders.push_back(UIWidgets::SliderStateProperty{
                2,
                {HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_sld_fg"},
                {HVariant(std::int32_t(0)), 2, ":/SelChView/GEQ/GEQ_sld_bg"},
                37,
                19,
                300,
                true,
                1.0f,
                {HVariant(std::int32_t(0)), 2, "black", nullptr, nullptr, 2, ":/SelChView/GEQ/GEQ_knob",
                 ":/SelChView/GEQ/GEQ_knob"},
                true,
                kSelGeqKnobTexts[n],
                132,
                true,
                1,
                2,
                false});
        }
        // Centred under their bands, wide enough for "1.25k".
        const int labelX[6] = {-2, 36, 78, 120, 162, 207};
        const int labelW[6] = {22, 31, 31, 31, 31, 22};
        overview.push_back(record(kZwBase, "GraphOverview", 0, 0, 11, 229, 25, nullptr, true, false, &graph));
        // The tags come out as 1, 3, 5, 7, 9 and 11, which is the span colourOverviewLabels
        // accepts and tests against the visible bands.
        for (int i = 0; i < 6; ++i)
            overview.push_back(record(kZwLabel, nullptr, 1 + 2 * i, labelX[i], 0, labelW[i], 10, nullptr, false, false,
                                      &frequency[i]));
        overview.push_back(end());
        for (int n = 0; n < 31; ++n) {
            // Columns are 43 pixels apart, but a slider is 55 wide and starts 6 to the left, so
            // neighbours overlap by 12. Band 8 stands at 339 where the formula would give 338.
            const int x = n == 8 ? 339 : 43 * n - 6;
            strip.push_back(record(kZwSlider, kSelGeqFaderNames[n], n, x, 12, 55, 93, kSelGeqBandAddresses[n], true,
                                   false, &sliders[static_cast<std::size_t>(n)]));
        }
        for (int n = 0; n < 31; ++n) {
            // Each label has the tag and address of its slider; bindBandWidgets pairs the two by
            // the tag. Label 19 stands at 816 where the formula would give 811.
            const int x = n == 19 ? 816 : 43 * n - 6;
            strip.push_back(
                record(kZwLabel, nullptr, n, x, 0, 55, 12, kSelGeqBandAddresses[n], false, false, &valueLabel));
        }
        strip.push_back(record(kZwBase, nullptr, 0, 1339, 12, 43, 93, nullptr, false, false, &pad));
        strip.push_back(end());
        // 1333 is 31 columns of 43 pixels, and scrollRange works from this width. The strip is
        // complete by now, so the pointer to its data stays good.
        stripBase.push_back(record(kZwBase, "FaderBase", 0, 0, 0, 1333, 105, nullptr, true, false, &nothing,
                                   strip.data()));
        stripBase.push_back(end());
        // The count of free bands beside its badge, wide enough for "12",
        // its caption above them; each as tall as its font's line.
        panel.push_back(record(kZwLabel, "AvailableBands", 0, 181, 18, 24, 24, nullptr, true, false, &available));
        panel.push_back(record(kZwLabel, "AvailableBandsCaption", 0, 141, 0, 64, 17, nullptr, false, false,
                               &availableCaption));
        panel.push_back(record(kZwButton, "GEQOn", 0, 1, 5, 66, 42, "#SEL_CH/GEQ:0/On:0", true, false, &geqOn));
        panel.push_back(record(kZwBase, nullptr, 0, 132, 18, 48, 23, nullptr, false, false, &availableBg));
        panel.push_back(
            record(kZwBase, "OverviewBase", 0, 6, 52, 229, 36, nullptr, false, false, &nothing, overview.data()));
        panel.push_back(
            record(kZwScrollArea, "FaderScroll", 0, 21, 94, 215, 105, nullptr, true, false, &scroll, stripBase.data()));
        panel.push_back(record(kZwButton, "FaderAssign", 0, 205, 13, 37, 29, "/ConsoleSetup/Common:0/GEQOnFader:0/On:0",
                               true, false, &faderAssign));
        panel.push_back(record(kZwBase, "FaderRangeBar", 0, 8, 88, 220, 6, nullptr, false, false, &nothing));
        panel.push_back(record(kZwBase, nullptr, 0, 6, 105, 14, 93, nullptr, true, true, &left));
        // The wrapper gives the 37 by 29 button a larger area of 50 by 51:
        // mouseEventFaderAssignWrapper hands its mouse events on, so a press just beside the
        // button counts too.
        panel.push_back(record(kZwBase, "FaderAssignWrapper", 0, 194, 0, 50, 51, nullptr, true, false, &nothing));
        panel.push_back(end());
    }
};

const ZorvanWidgetDescriptor* selGeqPanelTable()
{
    // Built on the first call and kept in place. Since the layout is never copied or moved, the
    // pointers between its vectors hold for as long as widgets use them.
    static const SelGeqLayout layout;
    return layout.panel.data();
}

} // namespace

// The steps depend on each other: the factory creates the widgets, the lookups find them by name,
// and the slots are bound last. If a required widget is missing, construction ends early with
// m_built still false, and the panel then leaves model changes to the base and ignores scrolling
// and refreshes.
Widget_SelChModuleGEQ::Widget_SelChModuleGEQ(QWidget* parent) : Widget_SelChModuleAbstract(parent)
{
    setObjectName(QStringLiteral("Widget_SelChModuleGEQ"));
    m_moduleKind = kModuleGEQ;
    m_viewName = QStringLiteral("View_SelChGEQ");
    resize(244, 212);

    ZorvanWidgetFactory factory;
    (void)factory.create(this, selGeqPanelTable());
    (void)m_linkControl.init(&m_fields);
    // Model 2 gets two pages of 24 faders and model 3 three pages of 16. Any other model gets the
    // single page that holds all bands at once.
    switch (ZorvanProductInfo::getInstance().getModel(0)) {
    case 2:
        m_pageTable = &kSelGeqTableQZ4;
        break;
    case 3:
        m_pageTable = &kSelGeqTableQZ2;
        break;
    default:
        m_pageTable = &kSelGeqTableQZ6;
        break;
    }

    m_faderScroll = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("FaderScroll"));
    if (m_faderScroll == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    m_faderScroll->kinetic = true;
    connect(m_faderScroll, &UIWidgets::PAScrollArea::offsetChanged, this, &Widget_SelChModuleGEQ::faderScrolled);
    if (hlib_failed(setupFaderAssign())) {
        (void)H_DBGBRK();
        return;
    }
    m_graphOverview = findChild<UIWidgets::PABase*>(QStringLiteral("GraphOverview"));
    if (m_graphOverview == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    connect(m_graphOverview, &UIWidgets::PAWidget::delegatePaintEvent, this,
            &Widget_SelChModuleGEQ::paintGraphOverview);
    connect(m_graphOverview, &UIWidgets::PAWidget::delegateMouseEvent, this,
            &Widget_SelChModuleGEQ::mouseGraphOverview);
    m_overview.setSampleRate(48000);
    if (hlib_failed(bindBandWidgets())) {
        (void)H_DBGBRK();
        return;
    }
    if (hlib_failed(createOpenButton(QRect(QPoint(100, 13), QPoint(139, 52)), QRect(QPoint(91, 0), QPoint(148, 50))))) {
        (void)H_DBGBRK();
        return;
    }
    // Must come before the call to faderScrolled, which returns at once while this is false. That
    // first call colours the overview labels and sets the visible range without waiting for a
    // scroll.
    m_built = true;
    faderScrolled();
    connect(&m_keys.shiftHoldTimer(), &QTimer::timeout, this, &Widget_SelChModuleGEQ::panelShiftHolded);
    // Binding after m_built is set means that a value delivered during the binding is already
    // handled.
    for (std::uint32_t slot : {2u, 3u, 4u, 5u, 6u, 8u, 9u})
        (void)setParameterName(QString::fromLatin1(kSelGeqSlotAddresses[slot]), slot, true);
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QStringLiteral(":/SelChView/GEQ/GEQ_bg_graph"), true);
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QStringLiteral(":/SelChView/GEQ/GEQ_bg_graph_RTA"), true);
    // findChildren goes down through all levels, so this reaches the sliders inside the scroll
    // area as well. It has to run after the last child is created, or that child's focus changes
    // would go unreported.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>())
        connect(w, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_SelChModuleAbstract::focusEventChildren);
}

Widget_SelChModuleGEQ::~Widget_SelChModuleGEQ()
{
    // Cleared before the release: a change of the fader switch would otherwise be acted on here
    // and write the target again in the middle of destruction.
    m_built = false;
    (void)releaseGEQOnFader();
}

// Application type 3 counts as the editor. The functions that write or draw the fader link test
// this and do nothing there.
bool Widget_SelChModuleGEQ::isEditor() const { return ZorvanProductInfo::getInstance().getApplicationType() == 3; }

HResult Widget_SelChModuleGEQ::setupFaderAssign()
{
    m_faderAssignButton = findChild<UIWidgets::PAButton*>(QStringLiteral("FaderAssign"));
    if (m_faderAssignButton == nullptr)
        return kSelGeqFail;
    // This is a success, not a failure: the panel works without the fader link. The range bar
    // pointer then stays null, which is why modelValueChangedEvent tests it before use, and the
    // wrapper is never connected.
    if (isEditor() || ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack) {
        m_faderAssignButton->hide();
        return 0;
    }
    m_faderRangeBar = findChild<UIWidgets::PABase*>(QStringLiteral("FaderRangeBar"));
    if (m_faderRangeBar == nullptr)
        return kSelGeqFail;
    // The bar only displays; mouse events pass through it to what lies beneath.
    m_faderRangeBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_faderRangeBar, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_SelChModuleGEQ::paintFaderRange);
    connect(m_faderAssignButton, &UIWidgets::PAButton::released, this,
            &Widget_SelChModuleGEQ::releaseButtonFaderAssign);
    if (auto* wrapper = findChild<UIWidgets::PABase*>(QStringLiteral("FaderAssignWrapper")))
        connect(wrapper, &UIWidgets::PAWidget::delegateMouseEvent, this,
                &Widget_SelChModuleGEQ::mouseEventFaderAssignWrapper);
    return 0;
}

// Files every slider and label of the strip under its tag, which is the band number, so that both
// end up in one entry of m_bands. The entry is created at first use, so the order in which the
// children are found does not matter.
HResult Widget_SelChModuleGEQ::bindBandWidgets()
{
    QWidget* base = faderBase();
    if (base == nullptr)
        return kSelGeqFail;
    m_overview.resetHighlight(m_graphOverview != nullptr ? m_graphOverview->height() : 25);
    for (UIWidgets::PAWidget* w : base->findChildren<UIWidgets::PAWidget*>()) {
        if (auto* fader = qobject_cast<Widget_Slider*>(w)) {
            m_bands[fader->tag()].fader = fader;
            connect(fader, &Widget_Slider::focuced, this, &Widget_SelChModuleGEQ::faderFocuced);
            connect(fader, &Widget_Slider::paintSliderFocusKnob, this, &Widget_SelChModuleGEQ::paintSliderKnobEvent);
            connect(fader, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this,
                    &Widget_SelChModuleGEQ::encoderEventSlider);
            connect(fader, &UIWidgets::PAWidget::delegatePanelButtonEvent, this,
                    &Widget_SelChModuleGEQ::panelButtonEventSlider);
            fader->doubleClickResets = true;
            // A slider takes the focus by a click or from code, not by the Tab key. This matters
            // because gaining focus also changes the selected band.
            fader->setFocusPolicy(Qt::ClickFocus);
        } else if (auto* label = qobject_cast<UIWidgets::PALabel*>(w)) {
            m_bands[label->tag()].label = label;
        }
    }
    return 0;
}

QWidget* Widget_SelChModuleGEQ::faderBase() const
{
    return m_faderScroll != nullptr ? m_faderScroll->findChild<QWidget*>(QStringLiteral("FaderBase")) : nullptr;
}

// The focus widget is the application's, so it counts only if it is a slider inside this panel. A
// focused slider of another panel gives null.
Widget_Slider* Widget_SelChModuleGEQ::focusedFader() const
{
    auto* s = qobject_cast<Widget_Slider*>(QApplication::focusWidget());
    return s != nullptr && isAncestorOf(s) ? s : nullptr;
}

// Null for a band without an entry. A negative band turns into a huge unsigned key, which is not
// in the map either.
Widget_Slider* Widget_SelChModuleGEQ::bandSlider(int band) const
{
    auto it = m_bands.find(static_cast<std::uint32_t>(band));
    return it != m_bands.end() ? it->fader : nullptr;
}

UIWidgets::PALabel* Widget_SelChModuleGEQ::bandLabel(int band) const
{
    auto it = m_bands.find(static_cast<std::uint32_t>(band));
    return it != m_bands.end() ? it->label : nullptr;
}

// A slot that is not bound counts as off.
bool Widget_SelChModuleGEQ::slotOn(std::uint32_t slot) const
{
    return modelData(slot) != nullptr && intValue(slot) != 0;
}

// The largest scroll offset, the strip's width less the width of the view: 1333 - 215 = 1118. It
// is 0 while either widget is missing.
int Widget_SelChModuleGEQ::scrollRange() const
{
    QWidget* base = faderBase();
    if (base == nullptr || m_faderScroll == nullptr)
        return 0;
    return (base->width() - 1) - (m_faderScroll->width() - 1);
}

void Widget_SelChModuleGEQ::scrollTo(int offset, bool animated)
{
    if (m_faderScroll == nullptr)
        return;
    if (animated)
        m_faderScroll->setOffsetValueWithAnimated(offset, 300, true);
    else
        m_faderScroll->setOffsetValue(offset);
}

// ---------------------------------------------------------------------------
// Addresses and parameter changes

bool Widget_SelChModuleGEQ::expandAddress(QObject* origin, QString& address)
{
    bool answer = Widget_SelChModuleAbstract::expandAddress(origin, address);
    // Only Mix and Stereo channels get past this point; for other kinds the answer is false
    // whatever the base said. For Mix with index 1, #GEQ becomes Mix:1 and slot 6 ends in
    // GEQOnFader:0/Mix:1/StartBand:0.
    QString kindName;
    if (m_chInfo.getKind() == ZorvanChInfo::kMix)
        kindName = QStringLiteral("Mix");
    else if (m_chInfo.getKind() == ZorvanChInfo::kStereo)
        kindName = QStringLiteral("Stereo");
    else
        return false;
    const QString element = QStringLiteral("%1:%2").arg(kindName).arg(m_chInfo.getIndex());
    if (address.contains(QLatin1String("#SEL_RSAFE_FXTYPE"))) {
        address.replace(QLatin1String("#SEL_RSAFE_FXTYPE"), element);
        answer = true;
    }
    if (address.contains(QLatin1String("#GEQ"))) {
        address.replace(QLatin1String("#GEQ"), element);
        answer = true;
    }
    if (address.contains(QLatin1String("#GAIN_BAND_SEL_CH"))) {
        // Each colon with its number is cut out of the channel's address, so a path like A:0/B:3
        // becomes A/B. That matches the rest of slot 3's address, which has no indices either.
        QString path = QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress));
        path.remove(QRegularExpression(QStringLiteral(":\\d+")));
        address.replace(QLatin1String("#GAIN_BAND_SEL_CH"), path);
        answer = true;
    }
    return answer;
}

HResult Widget_SelChModuleGEQ::setChInfo(const ZorvanChInfo& channel)
{
    return Widget_SelChModuleAbstract::setChInfo(channel);
}

HResult Widget_SelChModuleGEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = Widget_SelChModuleAbstract::modelValueChangedEvent(slot, data);
    if (!m_built)
        return result;
    switch (slot) {
    case kSlotGEQOn:
        invalidateOverview();
        (void)styleBandSliders();
        break;
    case kSlotBandGain:
        // A change whose band cannot be read is reported as a failure, and the repaint below is
        // skipped.
        if (hlib_failed(handleBandChange(data)))
            return kSelGeqFail;
        break;
    case kSlotFaderOn:
        (void)applyFaderAssignTarget();
        break;
    case kSlotTargetGEQ:
    case kSlotStartBand:
        if (m_faderRangeBar != nullptr)
            m_faderRangeBar->update();
        break;
    case kSlotKnobAssign:
        // A copy of the slot for the painting and the encoder handler. 1 means the knob moves from
        // band to band; with other values it changes the gain.
        m_knobAssign = data.getValue().toInt();
        break;
    case kSlotBandSelect:
        (void)focusSelectedBand(true);
        break;
    default:
        // Slot 0 hands on the base's result. The remaining slots have no effect in this panel:
        // they report success and cause no repaint.
        return slot == 0 ? result : 0;
    }
    update();
    return result;
}

// The band is the third index of the changed address, after those of the channel and the GEQ:
// indices 1, 0, 7 mean band 7. Fewer than three indices is a failure. Every gain change also
// renews the free-band count, since a band that leaves or returns to 0 can alter it.
HResult Widget_SelChModuleGEQ::handleBandChange(ModelFramework::IModelData& data)
{
    std::vector<unsigned> indices;
    if (hlib_failed(data.getIndices(indices)) || indices.size() < 3)
        return kSelGeqFail;
    const std::uint32_t band = indices[2];
    unsigned char tag = 0;
    (void)data.getValue(false, &tag);
    invalidateOverview();
    (void)updateAvailableBands();
    // The tag names the strip that made the change: 'a' + strip index, read
    // unsigned so that strips from 31 on (codes from 128) count as well.
    const std::int32_t strip = letterToIndex(tag);
    // A change made on one of the surface's faders moves the focus to its band and scrolls there.
    // With 16 faders, strips 0 to 15 count, so tag 'c', strip 2, does. Tag '$' only scrolls to the
    // band that already has the focus, and other tags leave focus and strip alone.
    const std::uint32_t faders = m_pageTable != nullptr ? m_pageTable->fadersPerPage : 0;
    if (strip >= 0 && static_cast<std::uint32_t>(strip) < faders) {
        if (Widget_Slider* s = bandSlider(static_cast<int>(band))) {
            s->setFocus(Qt::OtherFocusReason);
            (void)scrollBandIntoView(true);
        }
    } else if (tag == '$') {
        (void)scrollBandIntoView(true);
    }
    (void)updateShiftLamp(false);
    return 0;
}

// ---------------------------------------------------------------------------
// Strip

HResult Widget_SelChModuleGEQ::updateAvailableBands()
{
    auto* label = findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    if (label == nullptr || faderBase() == nullptr)
        return kSelGeqFail;
    // If the count cannot be had, 12 is shown. Being above 0, it also keeps every band enabled.
    std::int32_t count = 12;
    if (hlib_failed(m_linkControl.getAvailableGEQBandCount(m_chInfo, &count)))
        count = 12;
    count = std::max(0, count);
    (void)label->setText(QStringLiteral("%1").arg(count));
    label->update();
    // With no free band left, sliders still at 0 are disabled along with their labels, while those
    // already moved stay usable so that they can be brought back. A slider without model data
    // stays enabled. As soon as the count is above 0, all are enabled again.
    for (const BandWidgets& b : m_bands) {
        bool enabled = true;
        if (count == 0 && b.fader != nullptr)
            enabled = b.fader->modelData(0) == nullptr || b.fader->intValue(0) != 0;
        if (b.fader != nullptr)
            b.fader->setEnabled(enabled);
        if (b.label != nullptr)
            b.label->setEnabled(enabled);
    }
    return 0;
}

// Chooses the images from two questions, whether the slider has the focus and whether the GEQ is
// on; the latter affects only the bar. For a focused slider it does more than styling, as it also
// writes the selected band.
HResult Widget_SelChModuleGEQ::styleBandSlider(Widget_Slider* fader, bool geqOn)
{
    if (fader == nullptr)
        return kSelGeqFail;
    const bool focus = fader->hasFocus();
    const char* bar = focus ? (geqOn ? ":/SelChView/GEQ/GEQ_sld_fg_selected" : ":/SelChView/GEQ/GEQ_sld_off_fg_selected")
                            : (geqOn ? ":/SelChView/GEQ/GEQ_sld_fg" : ":/SelChView/GEQ/GEQ_sld_off_fg");
    const char* groove = focus ? ":/SelChView/GEQ/GEQ_sld_bg_selected" : ":/SelChView/GEQ/GEQ_sld_bg";
    const char* knob = focus ? ":/SelChView/GEQ/GEQ_knob_selected" : ":/SelChView/GEQ/GEQ_knob";
    (void)fader->setBarFace(2, bar);
    (void)fader->setBackgroundFace(2, groove);
    (void)fader->setKnobStyle(0, "black", nullptr, nullptr, 2, knob, knob);
    // The write can come back as a change of kSlotBandSelect, but focusSelectedBand finds the
    // slider already focused and does nothing, so the round ends there. Raising is needed because
    // neighbouring sliders overlap and would cover the focused one's edge.
    if (focus) {
        (void)setValue(HVariant(static_cast<std::int32_t>(fader->tag())), kSlotBandSelect);
        fader->raise();
    }
    fader->update();
    return 0;
}

HResult Widget_SelChModuleGEQ::styleBandSliders()
{
    const bool on = slotOn(kSlotGEQOn);
    for (const BandWidgets& b : m_bands)
        (void)styleBandSlider(b.fader, on);
    return 0;
}

// Runs for the slider that gains the focus and for the one that loses it. The flag can be ignored
// because styleBandSlider asks the slider itself.
void Widget_SelChModuleGEQ::faderFocuced(Widget_Slider& fader, bool /*focused*/)
{
    (void)styleBandSlider(&fader, slotOn(kSlotGEQOn));
    (void)updateShiftLamp(false);
    invalidateOverview();
}

void Widget_SelChModuleGEQ::paintSliderKnobEvent(Widget_Slider& fader, QPainter& painter, const QRect& knobRect)
{
    if (!fader.hasFocus())
        return;
    (void)UIWidgets::drawPixmap(painter, knobRect.topLeft(), QStringLiteral(":/SelChView/GEQ/GEQ_knob_focus"));
    // The image is placed from the knob's centre, 35 to the left and 26 up, so it follows the knob
    // along its travel. Which one is drawn shows what a turn will do: the _h image for moving
    // between bands, the _v image for changing the gain.
    const QPoint at(knobRect.center().x() - 35, knobRect.center().y() - 26);
    (void)UIWidgets::drawPixmap(painter, at,
                                m_knobAssign == 1 ? QStringLiteral(":/SelChView/GEQ/GEQ_knob_focus_h")
                                                  : QStringLiteral(":/SelChView/GEQ/GEQ_knob_focus_v"));
}

// Scrolls by whole columns, and only when the focused slider is not fully in view. Without a
// focused slider inside the scroll area it fails, so callers set the focus first.
HResult Widget_SelChModuleGEQ::scrollBandIntoView(bool animated)
{
    Widget_Slider* s = focusedFader();
    if (s == nullptr || m_faderScroll == nullptr || !m_faderScroll->isAncestorOf(s))
        return kSelGeqFail;
    const int x = s->mapTo(m_faderScroll, QPoint(0, 0)).x() + 12;
    // A slider starts 6 pixels left of its column, so the added 12 brings the point inside it.
    // With columns of 43, band 5 at x 209 gives 221 / 43 = 5, where 209 / 43 would give 4.
    const int n = (s->x() + 12) / ZorvanGEQOverview::kColumn;
    int first = 0;
    // The view holds five columns, 215 / 43. A band cut off on the left becomes the fourth of them
    // and one cut off on the right the fifth: band 10 gives first column 7 or 6. At offset 0, band
    // 4 also meets the right-hand test, but it is sent to column 0, where the strip already
    // stands.
    if (x < 0)
        first = n - 3;
    else if (x + s->width() >= m_faderScroll->width())
        first = n - 4;
    else
        return 0;
    scrollTo(ZorvanGEQOverview::kColumn * first, animated);
    return 0;
}

HResult Widget_SelChModuleGEQ::focusSelectedBand(bool animated)
{
    if (modelData(kSlotBandSelect) == nullptr)
        return kSelGeqFail;
    // Bands 0..30 only: a larger or negative selection is ignored.
    const std::int32_t band = intValue(kSlotBandSelect);
    if (band < 0 || band >= kBands)
        return kSelGeqFail;
    Widget_Slider* s = bandSlider(band);
    if (s == nullptr)
        return kSelGeqFail;
    // isVisible is false as well while the panel itself is hidden, and then the slider gives up
    // the focus. Scrolling follows only a real change of focus, so selecting the same band again
    // does not move a strip the user has scrolled away.
    if (!s->isVisible()) {
        s->clearFocus();
    } else if (!s->hasFocus()) {
        s->setFocus(Qt::OtherFocusReason);
        (void)scrollBandIntoView(animated);
    }
    return 0;
}

HResult Widget_SelChModuleGEQ::restoreChildFocus()
{
    // Out of the current view the focus must stay where it is. When the view comes back, the strip
    // jumps to the band without animation.
    if (!isInCurrentView())
        return 0;
    (void)focusSelectedBand(false);
    invalidateOverview();
    return 0;
}

// Writes the slot and not m_knobAssign, which follows when the change arrives. 1 becomes 0, and
// any other value becomes 1.
HResult Widget_SelChModuleGEQ::toggleKnobAssign()
{
    return setValue(HVariant(std::int32_t(intValue(kSlotKnobAssign) == 1 ? 0 : 1)), kSlotKnobAssign);
}

void Widget_SelChModuleGEQ::encoderEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                               bool& consumed)
{
    // Marked as consumed even when the control is a different one, so the turn is not handled a
    // second time elsewhere.
    consumed = true;
    if (event.id.controlType() != kSelGeqEncoder)
        return;
    m_keys.knobTurned();
    auto* fader = qobject_cast<Widget_Slider*>(&widget);
    if (fader == nullptr)
        return;
    // In gain mode the turn goes to the slider under the event. A speed of 0 is passed on as 1,
    // and Shift passes 1 in place of 2 as the step argument.
    if (m_knobAssign != 1) {
        const int speed = event.speed == 0 ? 1 : event.speed;
        (void)fader->stepBy(event.delta, speed, event.shift ? 1 : 2, true, 36);
        return;
    }
    const int count = m_bands.size();
    const int direction = event.delta < 0 ? -1 : 1;
    // The search starts at the current band plus the turn, clamped to the strip, and goes on in
    // the same direction past disabled sliders. From band 10, a turn of 1 with 11 and 12 disabled
    // lands on 13. If no enabled slider follows, the focus stays where it is.
    for (int t = std::clamp(static_cast<int>(fader->tag()) + event.delta, 0, std::max(0, count - 1));
         t >= 0 && t < count; t += direction) {
        Widget_Slider* s = bandSlider(t);
        if (s != nullptr && s->isEnabled()) {
            s->setFocus(Qt::OtherFocusReason);
            (void)scrollBandIntoView(true);
            return;
        }
    }
}

void Widget_SelChModuleGEQ::panelButtonEventSlider(UIWidgets::PAWidget& /*widget*/, UIWidgets::HUIButtonEvent& event,
                                                   bool& consumed)
{
    consumed = true;
    // m_keys weighs presses, releases and turns together; the knob's role toggles only when it
    // answers true.
    if (m_keys.knobButton(event))
        (void)toggleKnobAssign();
}

bool Widget_SelChModuleGEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    // The focused slider, or null, is handed over at the moment of the press; panelShiftHolded
    // later acts on the slider that m_keys holds.
    m_keys.keyPressed(event, focusedFader());
    return true;
}

bool Widget_SelChModuleGEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (m_keys.keyReleased(event))
        (void)toggleKnobAssign();
    return true;
}

void Widget_SelChModuleGEQ::panelShiftHolded()
{
    // A null answer means that no slider was reset, and the key state is then left as it is.
    if (m_keys.resetHeldFaderToNominal() != nullptr) {
        (void)scrollBandIntoView(true);
        // Let go: the release does not toggle.
        m_keys.releaseHeldFader();
    }
}

HResult Widget_SelChModuleGEQ::updateShiftLamp(bool forceOff)
{
    if (forceOff)
        return setPanelLEDState("Shift", 0, 0);
    // A panel that is not in front, or not selected, leaves the lamp alone instead of switching it
    // off, since the lamp may belong to another module. Only the forced call above skips this
    // test.
    if (!isInCurrentView() || !isSelectedModule())
        return 0;
    bool lit = false;
    // Lit while the focused band differs from its default, that is, while holding Shift has
    // something to reset. Without a focused slider or its model data the lamp goes off.
    if (Widget_Slider* s = focusedFader()) {
        if (ModelFramework::IModelData* d = s->modelData(0))
            lit = d->getValue().toInt() != d->getDefault().toInt();
    }
    return setPanelLEDState("Shift", lit ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------
// GEQ on fader (never in the editor)

HResult Widget_SelChModuleGEQ::followFaderPage()
{
    if (isEditor() || m_pageTable == nullptr)
        return 0;
    if (m_currentPage >= m_pageTable->pageCount)
        m_currentPage = 0;
    // The search gets the current page and the visible range that faderScrolled has just stored.
    // The start band is written only when the page changes, so most small scroll steps cause no
    // write to the model.
    const std::uint32_t page = followGEQFaderPage(*m_pageTable, m_currentPage, m_visibleFirst, m_visibleLast, nullptr);
    if (page == m_currentPage)
        return 0;
    m_currentPage = page;
    return writeStartBands();
}

// Writes the start band even if the page has not changed. refreshContents relies on this, because
// the StartBand address contains the channel and a new channel has a value of its own. Page 1 of
// the two-page table writes 7.
HResult Widget_SelChModuleGEQ::writeStartBands()
{
    if (isEditor())
        return 0;
    if (m_pageTable == nullptr)
        return kSelGeqFail;
    if (m_currentPage >= m_pageTable->pageCount)
        m_currentPage = 0;
    return writeGEQOnFaderStartBand(m_pageTable->pages[m_currentPage].startBand);
}

HResult Widget_SelChModuleGEQ::applyFaderAssignTarget()
{
    if (isEditor())
        return 0;
    if (modelData(kSlotTargetGEQ) == nullptr)
        return kSelGeqFail;
    // 0 means that no GEQ is on the faders, either because the switch is off or because the
    // channel is neither Mix nor Stereo. Mix indices 0 to 7 take codes 1 to 8, and Stereo starts
    // at 9.
    std::int32_t code = 0;
    if (slotOn(kSlotFaderOn)) {
        if (m_chInfo.getKind() == ZorvanChInfo::kMix)
            code = m_chInfo.getIndex() + 1;
        else if (m_chInfo.getKind() == ZorvanChInfo::kStereo)
            code = m_chInfo.getIndex() + 9;
    }
    return setValue(HVariant(code), kSlotTargetGEQ);
}

// Switches the link off and clears its target, each only if its slot is bound. The target is
// cleared explicitly because in the destructor m_built is already false, and the switch's change
// no longer leads to applyFaderAssignTarget.
HResult Widget_SelChModuleGEQ::releaseGEQOnFader()
{
    if (isEditor())
        return 0;
    if (modelData(kSlotFaderOn) != nullptr)
        (void)setValue(HVariant(std::int32_t(0)), kSlotFaderOn);
    if (modelData(kSlotTargetGEQ) != nullptr)
        (void)setValue(HVariant(std::int32_t(0)), kSlotTargetGEQ);
    return 0;
}

// The button is bound to the switch's address itself, so what is left to do here is to bring the
// target into line with the switch.
void Widget_SelChModuleGEQ::releaseButtonFaderAssign(UIWidgets::PAButton* button)
{
    if (button != nullptr)
        (void)applyFaderAssignTarget();
}

void Widget_SelChModuleGEQ::mouseEventFaderAssignWrapper(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event,
                                                         bool& /*consumed*/)
{
    // A hidden button gets no events through the wrapper, so the area around it stays dead as
    // well.
    if (m_faderAssignButton == nullptr || m_faderAssignButton->isHidden())
        return;
    // Sent directly: the button sees a non-spontaneous press.
    (void)QCoreApplication::sendEvent(m_faderAssignButton, &event);
}

void Widget_SelChModuleGEQ::paintFaderRange(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    consumed = true;
    // Any target other than 0 counts here, and without one the bar stays empty.
    if (isEditor() || m_pageTable == nullptr || !slotOn(kSlotTargetGEQ) || modelData(kSlotStartBand) == nullptr)
        return;
    const std::uint32_t start = static_cast<std::uint32_t>(intValue(kSlotStartBand));
    // The bar appears only if the start band begins one of this model's pages. With the two-page
    // table, 7 draws it at x 49, while 8 matches no page and draws nothing.
    for (std::uint32_t p = 0; p < m_pageTable->pageCount; ++p) {
        if (m_pageTable->pages[p].startBand == start) {
            QPainter painter(&widget);
            (void)UIWidgets::drawPixmap(painter, QPoint(static_cast<int>(m_pageTable->pages[p].barX), 0),
                                        QString::fromLatin1(m_pageTable->barImage));
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Overview

void Widget_SelChModuleGEQ::invalidateOverview()
{
    // Both steps are needed: invalidate makes the next paint gather the band values anew, and
    // update asks for that paint. With update alone the old picture would be drawn again.
    m_overview.invalidate();
    if (m_graphOverview != nullptr)
        m_graphOverview->update();
}

// Shows labels inside the given band range in white and the others in dark grey. It looks only at
// direct children of the overview's base, where the frequency labels are.
HResult Widget_SelChModuleGEQ::colourOverviewLabels(int first, int last)
{
    QWidget* base = findChild<QWidget*>(QStringLiteral("OverviewBase"));
    if (base == nullptr)
        return kSelGeqFail;
    for (UIWidgets::PALabel* label : base->findChildren<UIWidgets::PALabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(label->tag());
        if (tag < 1 || tag > 11)
            continue;
        (void)label->setTextColor(ZorvanGEQOverview::labelInRange(tag, first, last) ? QColor(Qt::white)
                                                                                     : QColor(Qt::darkGray));
        label->update();
    }
    return 0;
}

void Widget_SelChModuleGEQ::faderScrolled()
{
    if (m_graphOverview == nullptr || faderBase() == nullptr || !m_built)
        return;
    const int offset = m_faderScroll->offsetValue();
    int first = 0, last = 0;
    ZorvanGEQOverview::wholeBandRange(offset, false, &first, &last);
    (void)colourOverviewLabels(first, last);
    // The fractional range must be stored before followFaderPage runs, which chooses the page from
    // it. The labels above use whole bands instead.
    ZorvanGEQOverview::fractionalBandRange(offset, &m_visibleFirst, &m_visibleLast);
    (void)followFaderPage();
    // The overview is redrawn only if the new offset changes what it shows.
    if (m_overview.followScroll(offset, scrollRange(), m_graphOverview->width()))
        invalidateOverview();
}

void Widget_SelChModuleGEQ::mouseGraphOverview(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& consumed)
{
    consumed = true;
    if (m_graphOverview == nullptr)
        return;
    int offset = 0;
    // The overview turns the mouse position into a scroll offset and answers false when the event
    // calls for none. The scroll is not animated, so the strip keeps up with a drag.
    if (!m_overview.mouse(event.type(), event.pos(), m_graphOverview->width(), scrollRange(), &offset))
        return;
    scrollTo(offset, false);
    invalidateOverview();
}

// Collects what the overview draws. A band without a slider or model data is skipped and not
// marked as present, so its gain must not be read.
void Widget_SelChModuleGEQ::gatherBandState(ZorvanGEQOverview::BandState& state)
{
    state.on = slotOn(kSlotGEQOn);
    for (auto it = m_bands.constBegin(); it != m_bands.constEnd(); ++it) {
        if (it.key() >= static_cast<std::uint32_t>(kBands) || it->fader == nullptr)
            continue;
        ModelFramework::IModelData* d = it->fader->modelData(0);
        if (d == nullptr)
            continue;
        state.present[it.key()] = true;
        state.gain[it.key()] = d->getValue().toInt();
        state.scaling[it.key()] = static_cast<std::uint32_t>(d->getScaling());
    }
    const int offset = m_faderScroll != nullptr ? m_faderScroll->offsetValue() : 0;
    ZorvanGEQOverview::wholeBandRange(offset, true, &state.firstBand, &state.lastBand);
    state.minimum = 0;
    state.maximum = 0;
    // The gain range is read from the first visible band and stands for all of them. If that band
    // has no data, both limits stay 0.
    if (Widget_Slider* first = bandSlider(state.firstBand)) {
        if (ModelFramework::IModelData* d = first->modelData(0)) {
            state.minimum = d->getMinimum().toInt();
            state.maximum = d->getMaximum().toInt();
        }
    }
    // -1 means that no band is marked. A band is marked only while this module is the selected one
    // and the band's slider is enabled, so a disabled band is not shown as selected.
    state.selectedBand = -1;
    if (isSelectedModule() && modelData(kSlotBandSelect) != nullptr) {
        const std::int32_t band = intValue(kSlotBandSelect);
        Widget_Slider* s = band >= 0 && band < kBands ? bandSlider(band) : nullptr;
        if (s != nullptr && s->isEnabled())
            state.selectedBand = band;
    }
}

void Widget_SelChModuleGEQ::paintGraphOverview(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    consumed = true;
    QPainter painter(&widget);
    // The values are gathered only after an invalidate. Otherwise paint gets null and has to draw
    // from what it already holds, which keeps plain repaints cheap.
    if (m_overview.isDirty()) {
        ZorvanGEQOverview::BandState state;
        gatherBandState(state);
        m_overview.paint(painter, widget.size(), &state);
    } else {
        m_overview.paint(painter, widget.size(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Page, painting, refresh

HResult Widget_SelChModuleGEQ::openModuleView()
{
    (void)setValue(HVariant(m_moduleKind), 0);
    // The page is told where the panel stands: the fader link, the fader page, the wholly visible
    // bands and the focused band. _FocusBand is left out when no slider has the focus, so the page
    // must cope without it.
    QVariantMap args;
    args.insert(QStringLiteral("_GEQOnFader"), slotOn(kSlotFaderOn));
    args.insert(QStringLiteral("_FaderPage"), m_currentPage);
    int first = 0, last = 0;
    ZorvanGEQOverview::wholeBandRange(m_faderScroll != nullptr ? m_faderScroll->offsetValue() : 0, false, &first,
                                      &last);
    args.insert(QStringLiteral("_StartBand"), first);
    args.insert(QStringLiteral("_EndBand"), last);
    if (Widget_Slider* s = focusedFader())
        args.insert(QStringLiteral("_FocusBand"), static_cast<int>(s->tag()));
    // Must be set before the page opens, because opening it hides this panel: hideEvent then
    // leaves the fader link in place for the page to take over. showEvent clears the flag again.
    m_openingPage = true;
    (void)setViewArgs(args);
    return Widget_SelChModuleAbstract::openModuleView();
}

HResult Widget_SelChModuleGEQ::paintBackground(QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(4, 51), QStringLiteral(":/SelChView/GEQ/GEQ_bg"));
    return 0;
}

HResult Widget_SelChModuleGEQ::refreshContents()
{
    // Brings everything that depends on the channel into line. With the link on, the faders follow
    // too: after a change from Mix 0 to Stereo 0 the target goes from 1 to 9.
    if (!m_built)
        return 0;
    (void)writeStartBands();
    (void)updateAvailableBands();
    (void)styleBandSliders();
    (void)applyFaderAssignTarget();
    invalidateOverview();
    (void)updateShiftLamp(false);
    return 0;
}

void Widget_SelChModuleGEQ::showEvent(QShowEvent* event)
{
    Widget_SelChModuleAbstract::showEvent(event);
    m_openingPage = false;
    // Read again at each showing, so that the copy agrees with the slot however it was changed in
    // the meantime.
    m_knobAssign = intValue(kSlotKnobAssign);
}

void Widget_SelChModuleGEQ::hideEvent(QHideEvent* event)
{
    // Hidden for any reason but opening its own page, the panel gives the faders back. Otherwise
    // they would go on controlling a GEQ that is no longer on the screen.
    if (!m_openingPage)
        (void)releaseGEQOnFader();
    // A knob push still held is forgotten here, since its release may not reach a hidden panel.
    m_keys.resetPush();
    Widget_SelChModuleAbstract::hideEvent(event);
}

}  // namespace ZORVAN
