// The input page: widgets, the classification of the selected channel
// (pair side, head amp, port group), what is shown for it, the binding of
// every control to the port that feeds the channel, the tuners, the life
// cycle and the focus. The patch buttons, stereo link, gain unlink and the
// select-all menu live in View_SelChInput_Controls.cpp.
#include "View_SelChInput.h"

#include "Widget_FocusableLabel.h"
#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"
#include "ZorvanPortMapping.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;
using UIWidgets::StateProperty;

// State values as std::int32_t variants, so that they have the same type throughout the tables.
// They are undefined again after the last property to keep them out of the rest of the file.
#define SCI_V0 HVariant(std::int32_t(0))
#define SCI_V1 HVariant(std::int32_t(1))
#define SCI_OFF HVariant(std::int32_t(-1))

// The second field tells what the third holds: 0 nothing, 1 a colour name, 2 a picture. kSciPlain
// therefore suits the containers, which have no face of their own.
const FaceProperty kSciPlain = {SCI_V0, 0, nullptr};
const FaceProperty kSciHolder = {SCI_V0, 1, "lightgray"};
const FaceProperty kSciLineV = {SCI_V0, 2, ":/Common/Background/bg_line_v"};
const FaceProperty kSciScale = {SCI_V0, 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const FaceProperty kSciOver = {SCI_V0, 2, ":/Common/Meter/meter_text_over"};
const FaceProperty kSciVirtual = {SCI_V0, 2, ":/Input/ipt_ind_virtual_b"};
// The page's name over its title picture (which carries no word).
const LabelProperty kSciTitle = {false, 13, "white", 0x84, "INPUT", SCI_V0, 2, ":/Input/ipt_title"};

const LabelProperty kSciStLinkLabel = {false, 10, "#dadada", 0x84, "Stereo Link", SCI_V0, 0, nullptr};
// The channel number and the gain caption start empty, because rebindControls writes their texts
// for the channel and source at hand.
const LabelProperty kSciChNumber = {false, 12, "#b4b4b4", 0x81, "", SCI_V0, 0, nullptr};
const LabelProperty kSciLabelGain = {false, 12, "#b4b4b4", 0x81, "", SCI_V0, 0, nullptr};
const LabelProperty kSciGainValue = {true, 13, "white", 0x82, "", SCI_V0, 0, nullptr};
const LabelProperty kSciDGainCaption = {false, 12, "#b4b4b4", 0x84, "D.Gain", SCI_V0, 0, nullptr};

// A state count of 1: the button looks the same whether held or not as far as this table goes, and
// the second row is just filler for the fixed array.
const ButtonStateProperty kSciGainUnlink = {
    4, false, "Gain Unlink", 0x84, 1,
    {{SCI_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {SCI_V1, 13, "#dadada", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kSciStLink = {
    2, false, "", 0x84, 2,
    {{SCI_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
      ":/Common/PullDown/pulldown_bt_handled"},
     {SCI_V1, 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    0};
// The patch buttons are drawn by the page; their states are "off" and the
// source each selects.
#define SCI_PATCH(value)                                                                                        \
    {                                                                                                           \
        3, true, "", 0x84, 2,                                                                                   \
            {{SCI_OFF, 13, "#dadada", nullptr, nullptr, 0, nullptr, nullptr},                                   \
             {HVariant(std::int32_t(value)), 13, "#181818", nullptr, nullptr, 0, nullptr, nullptr}},            \
            0                                                                                                   \
    }
// The three buttons share one parameter, and each has its own value as second state. With Select
// at 1 the USB button matches its second state while the other two do not.
const ButtonStateProperty kSciPatchInput = SCI_PATCH(0);
const ButtonStateProperty kSciPatchUSB = SCI_PATCH(1);
const ButtonStateProperty kSciPatchSlot = SCI_PATCH(2);
#undef SCI_PATCH
const ButtonStateProperty kSci48V = {
    0, true, "+48V", 0x84, 2,
    {{SCI_V0, 10, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_small_off",
      ":/Common/Button/bt_small_off_handled"},
     {SCI_V1, 10, "#FFFFFF", nullptr, nullptr, 3, ":/Common/Button/bt_small_on_red",
      ":/Common/Button/bt_small_on_red_handled"}},
    0};
// The phase mark is written on the button: its pictures carry none.
const ButtonStateProperty kSciPhase = {
    0, true, "\xc3\x98", 0x84, 2,
    {{SCI_V0, 12, "#dadada", nullptr, nullptr, 2, ":/Input/ipt_bt_toggle_phase_off",
      ":/Input/ipt_bt_toggle_phase_off_handled"},
     {SCI_V1, 12, "#181818", nullptr, nullptr, 2, ":/Input/ipt_bt_toggle_phase_on",
      ":/Input/ipt_bt_toggle_phase_on_handled"}},
    0};

const FaceProperty kSciSliderBar = {SCI_V0, 2, ":/Common/Slider/sld_bar_h_fg"};
const FaceProperty kSciSliderGroove = {SCI_V0, 2, ":/Common/Slider/sld_bar_h_bg"};
const StateProperty kSciSliderKnob = {SCI_V0, 0, "#ffffff", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_h",
                                      ":/Common/Slider/sld_knob_h_handled"};
// The one slider style serves all three columns; rebindControls hides the knob where the gain
// cannot be controlled.
const SliderStateProperty kSciSlider = {1,    kSciSliderBar, kSciSliderGroove, 44, 46, 0, true, 1.0f, kSciSliderKnob,
                                        true, "",            0x84,             true, 1, 1, false};
const MeterProperty kSciMeter = {2, false, 30, 0, 0, 2, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                 ":/Common/Meter/meter_selch_standard_bg", 10};

#undef SCI_V0
#undef SCI_V1
#undef SCI_OFF

// These offsets are added to a base tag, and columnWidget does the same sum later. With kTag48V as
// base, +0 is the mono button, +1 the left and +2 the right, so base tags need at least three free
// values between them.
constexpr std::uint32_t kSciLeft = 1;   // tag offset of the L column
constexpr std::uint32_t kSciRight = 2;  // and of the R column

// Fills a descriptor with one address at most and leaves the fields this page does not use empty.
// Names, addresses, properties and child tables are stored as pointers and not copied, so whatever
// is passed has to outlive the table; here it is all static data or literals.
ZorvanWidgetDescriptor sciRecord(std::uint32_t type, const char* name, std::uint32_t tag, int x, int y, int w, int h,
                                 const void* properties, const char* address = nullptr, bool clickable = false,
                                 bool focusable = false, const ZorvanWidgetDescriptor* children = nullptr)
{
    return ZorvanWidgetDescriptor{type,    name,      static_cast<std::int32_t>(tag), x, y, w, h,
                                  address, nullptr,   nullptr,
                                  clickable, focusable, false, nullptr, nullptr, properties, children};
}

// Closes a table. Each list needs it as its last row, child tables included.
ZorvanWidgetDescriptor sciEnd() { return sciRecord(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr); }

// One column of controls: column 0 mono, 1 L, 2 R (the tag offset); the
// holder, number and buttons stand dx right of the L column's places, the
// gain row 233 right for R only; the meter and the D.Gain caption where the
// layout puts them.
void sciColumn(std::vector<ZorvanWidgetDescriptor>& t, std::uint32_t column, int dx, int meterX, int captionX,
               int captionY)
{
    // Static arrays of literals, since the descriptors keep only the pointers.
    static const char* const kSliderNames[3] = {"ipt_slider_mono", "ipt_slider_st_l", "ipt_slider_st_r"};
    static const char* const kVirtualNames[3] = {"BaseVirtualMono", "BaseVirtualStereoL", "BaseVirtualStereoR"};
    // The gain row is 222 wide, so L covers x 4 to 226 and R, moved by 233, covers 237 to 459. The
    // mono column passes dx 3 for its other widgets but keeps its gain row at 4.
    const int gainX = column == kSciRight ? 233 : 0;
    // The channel's name ("CH 3", "STIN1L") just above the tuner, wide
    // enough for the longest.
    t.push_back(sciRecord(kZwLabel, "ChNumber", View_SelChInput::kTagChNumber + column, dx + 1, 60, 96, 24,
                          &kSciChNumber));
    // Holder and virtual picture have the same rectangle. The picture comes later in the table and
    // so lies above the holder, and above the tuner that createTuners puts inside it.
    t.push_back(sciRecord(kZwBase, nullptr, View_SelChInput::kTagTunerHolder + column, dx + 34, 84, 134, 138,
                          &kSciHolder));
    t.push_back(sciRecord(kZwBase, kVirtualNames[column], View_SelChInput::kTagVirtual + column, dx + 34, 84, 134, 138,
                          &kSciVirtual));
    // No address is given here or for the phase button, slider and gain value: the right one
    // depends on the source, and rebindControls supplies it.
    t.push_back(sciRecord(kZwButton, "48V", View_SelChInput::kTag48V + column, dx + 27, 230, 60, 30, &kSci48V,
                          nullptr, true));
    t.push_back(sciRecord(kZwButton, "Phase", View_SelChInput::kTagPhase + column, dx + 119, 230, 60, 30,
                          &kSciPhase, nullptr, true));
    t.push_back(sciRecord(kZwLabel, "LabelGain", View_SelChInput::kTagLabelGain + column, gainX + 4, 260, 62, 23,
                          &kSciLabelGain));
    t.push_back(sciRecord(kZwSlider, kSliderNames[column], View_SelChInput::kTagSlider + column, gainX + 4, 283, 222,
                          46, &kSciSlider, nullptr, true, true));
    t.push_back(sciRecord(kZwLabel, "LabelGainVal", View_SelChInput::kTagGainValue + column, gainX + 164, 260, 62, 23,
                          &kSciGainValue));
    // Nameless, like the caption below, so both are reached through their tags.
    t.push_back(sciRecord(kZwMeter, nullptr, View_SelChInput::kTagMeter + column, meterX, 45, 8, 215, &kSciMeter));
    t.push_back(sciRecord(kZwLabel, nullptr, View_SelChInput::kTagDGainCaption + column, captionX - 3, captionY, 62, 24,
                          &kSciDGainCaption));
}

const ZorvanWidgetDescriptor* sciMonoTable()
{
    // Built on the first call and kept for the life of the program. The vector is not changed
    // after that, so the pointer from data() stays valid for the page table that refers to it.
    static const std::vector<ZorvanWidgetDescriptor> table = [] {
        std::vector<ZorvanWidgetDescriptor> t;
        // With dx 3 the number lands at x 4, the tuner holder at 37 and the 48V button at 30; the
        // meter is at 425 and its caption at 397.
        sciColumn(t, 0, 3, 425, 400, 265);
        t.push_back(sciRecord(kZwBase, nullptr, 0, 345, 0, 1, 343, &kSciLineV));
        t.push_back(sciRecord(kZwBase, nullptr, 0, 455, 28, 17, 234, &kSciScale));
        t.push_back(sciRecord(kZwBase, nullptr, 0, 448, 31, 31, 11, &kSciOver));
        t.push_back(sciEnd());
        return t;
    }();
    return table.data();
}

const ZorvanWidgetDescriptor* sciStereoTable()
{
    static const std::vector<ZorvanWidgetDescriptor> table = [] {
        std::vector<ZorvanWidgetDescriptor> t;
        // The left column uses dx 0 and the right one 233, so the holders are at x 34 and 267. The
        // meters at 520 and 591 leave room between them for the single scale at 550 that serves
        // both.
        sciColumn(t, kSciLeft, 0, 520, 497, 265);
        sciColumn(t, kSciRight, 233, 591, 569, 264);
        t.push_back(sciRecord(kZwBase, nullptr, 0, 470, 0, 1, 343, &kSciLineV));
        t.push_back(sciRecord(kZwBase, nullptr, 0, 550, 28, 17, 234, &kSciScale));
        t.push_back(sciRecord(kZwBase, nullptr, 0, 544, 31, 31, 11, &kSciOver));
        t.push_back(sciEnd());
        return t;
    }();
    return table.data();
}

const ZorvanWidgetDescriptor* sciCommonTable()
{
    // Title, stereo link caption and link button. The caption and button are shown for input
    // channels only, see showContents.
    static const ZorvanWidgetDescriptor table[] = {
        sciRecord(kZwLabel, nullptr, 23, 4, 0, 105, 42, &kSciTitle),
        sciRecord(kZwLabel, nullptr, View_SelChInput::kTagStLinkLabel, 110, 0, 95, 42, &kSciStLinkLabel),
        sciRecord(kZwButton, "StLink", View_SelChInput::kTagStLink, 206, 0, 138, 42, &kSciStLink, nullptr, true),
        sciEnd(),
    };
    return table;
}

const ZorvanWidgetDescriptor* sciChInputTable()
{
    // Three buttons of 148 edge to edge, from 53 over 201 and 349 to 497, which is exactly the
    // width of the container in the page table.
    static const ZorvanWidgetDescriptor table[] = {
        sciRecord(kZwButton, "INPUT_SELECT CH_INPUT_INPUT", View_SelChInput::kTagInputButton, 53, 0, 148, 42,
                  &kSciPatchInput, "#SEL_CH/Patch:0/Select:0", true),
        sciRecord(kZwButton, "INPUT_SELECT_CH_INPUT_USB", View_SelChInput::kTagUSBButton, 201, 0, 148, 42,
                  &kSciPatchUSB, "#SEL_CH/Patch:0/Select:0", true),
        sciRecord(kZwButton, "INPUT_SELECT_CH_INPUT_SLOT", View_SelChInput::kTagSlotButton, 349, 0, 148, 42,
                  &kSciPatchSlot, "#SEL_CH/Patch:0/Select:0", true),
        sciEnd(),
    };
    return table;
}

const ZorvanWidgetDescriptor* sciChStereoTable()
{
    // The row for the first stereo input, which has no slot button. It uses tags different from
    // those of the three-button row, because both containers exist at the same time.
    static const ZorvanWidgetDescriptor table[] = {
        sciRecord(kZwButton, "INPUT_SELECT_CH_STEREO_INPUT", View_SelChInput::kTagStereoInputButton, 127, 0, 148, 42,
                  &kSciPatchInput, "#SEL_CH/Patch:0/Select:0", true),
        sciRecord(kZwButton, "INPUT_SELECT_CH_STEREO_USB", View_SelChInput::kTagStereoUSBButton, 275, 0, 148, 42,
                  &kSciPatchUSB, "#SEL_CH/Patch:0/Select:0", true),
        sciEnd(),
    };
    return table;
}

const ZorvanWidgetDescriptor* sciPageTable()
{
    // The two patch rows come after the mono and stereo containers on purpose. They overlap them,
    // y 95 to 137 against a container starting at 80, and later siblings lie on top in Qt; listed
    // earlier, their buttons would be covered. The columns leave that strip free: the channel
    // number starts at 80 + 60 = 140, and the meters lie to the right of x 497.
    static const ZorvanWidgetDescriptor table[] = {
        sciRecord(kZwButton, "GainUnlink", View_SelChInput::kTagGainUnlink, 535, 12, 140, 42, &kSciGainUnlink,
                  nullptr, true),
        sciRecord(kZwBase, "ContentsBaseMono", View_SelChInput::kTagMono, 170, 80, 520, 343, &kSciPlain, nullptr,
                  false, false, sciMonoTable()),
        sciRecord(kZwBase, "ContentsBaseStereo", View_SelChInput::kTagStereo, 45, 80, 655, 343, &kSciPlain, nullptr,
                  false, false, sciStereoTable()),
        sciRecord(kZwBase, "ContentsBaseCommon", View_SelChInput::kTagCommon, 0, 12, 430, 42, &kSciPlain, nullptr,
                  false, false, sciCommonTable()),
        sciRecord(kZwBase, "ContentsBaseChInput", View_SelChInput::kTagChInput, 0, 95, 497, 42, &kSciPlain, nullptr,
                  false, false, sciChInputTable()),
        sciRecord(kZwBase, "ContentsBaseChStereo", View_SelChInput::kTagChStereo, 0, 95, 497, 42, &kSciPlain,
                  nullptr, false, false, sciChStereoTable()),
        sciEnd(),
    };
    return table;
}

// Entry 0 is the tuner's background, which paintEvent uses by index; the others are the band
// pictures named again in segmentFor. The constructor loads them all into the cache and skips the
// null entry.
const char* const kSciTunerImages[6] = {":/Input/ipt_meter_bg",         ":/Input/ipt_meter_orange_short",
                                        ":/Input/ipt_meter_orange_long", ":/Input/ipt_meter_green",
                                        ":/Input/ipt_meter_red_short",  nullptr};

// The element of a channel in the meter banks and the unlink flags.
std::int32_t sciElement(const ZorvanChInfo& channel)
{
    // The second input block is numbered on from the first. If the first block had 32 channels,
    // index 3 of the second would be element 35. Other kinds keep their own index.
    return channel.getKind() == ZorvanChInfo::kInput2 ? channel.getIndex() + ZorvanChInfo::getInputChannelCount()
                                                      : channel.getIndex();
}

bool sciIsFirstStereoInput(const ZorvanChInfo& channel)
{
    // Indices 0 and 1 are the two sides of the first stereo input. This pair is treated apart in
    // several places: it has its own patch row and, when patched to the slot, a head amp in any
    // case.
    return channel.getKind() == ZorvanChInfo::kStIn && (channel.getIndex() == 0 || channel.getIndex() == 1);
}

bool sciHasInput(const ZorvanChInfo& channel)
{
    // The validity test comes first, so that the module is not looked up for a channel that does
    // not exist.
    return channel.isValid() && hasChModule(channel, 0);
}

bool sciIsInputChannel(const ZorvanChInfo& channel)
{
    return channel.getKind() == ZorvanChInfo::kInput || channel.getKind() == ZorvanChInfo::kInput2;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tuner

View_SelChInput::InputTuner::InputTuner(QWidget* parent) : Widget_Meter(parent, 0, 27, 0)
{
    // The same size as the holder, 134 by 138, so the tuner fills it from the corner.
    setGeometry(0, 0, 134, 138);
    (void)setInterval(kTunerIntervalMs);
}

View_SelChInput::InputTuner::~InputTuner() = default;

QString View_SelChInput::InputTuner::segmentFor(int levelDb, int* x)
{
    // One coloured stretch of the tuner: the level range it stands for, where its picture starts,
    // and the picture.
    struct Band {
        int from;
        int to;
        int x;
        const char* image;
    };
    // The bands join without gaps and each includes its lower end but not its upper one. A level
    // of -18 gives the green picture at x 48, while -15 already belongs to the next band at x 86.
    // Below -60 nothing matches.
    static const Band kBands[] = {
        {-60, -30, 0, ":/Input/ipt_meter_orange_short"}, {-30, -21, 24, ":/Input/ipt_meter_orange_long"},
        {-21, -15, 48, ":/Input/ipt_meter_green"},       {-15, -9, 86, ":/Input/ipt_meter_orange_long"},
        {-9, 1000, 110, ":/Input/ipt_meter_red_short"},
    };
    for (const Band& b : kBands) {
        if (levelDb >= b.from && levelDb < b.to) {
            if (x != nullptr) {
                *x = b.x;
            }
            return QLatin1String(b.image);
        }
    }
    // No band fits: the position is set to 0 all the same, so the caller's variable has a defined
    // value, and the empty string says to draw nothing.
    if (x != nullptr) {
        *x = 0;
    }
    return QString();
}

void View_SelChInput::InputTuner::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The bar of bands stands in the middle of the tuner's face.
    const int y = (height() - UIWidgets::pixmapSize(QLatin1String(kSciTunerImages[0])).height()) / 2;
    (void)UIWidgets::drawPixmap(painter, QPoint(0, y), QLatin1String(kSciTunerImages[0]));
    // A hidden tuner takes -126, which lies below the lowest band and so gives no segment. The
    // level used is kept in m_paintedLevel.
    m_paintedLevel = isVisible() ? accessor().level() : -126;
    int x = 0;
    const QString segment = segmentFor(m_paintedLevel, &x);
    if (!segment.isEmpty()) {
        (void)UIWidgets::drawPixmap(painter, QPoint(x, y), segment);
    }
}

// ---------------------------------------------------------------------------
// Construction

View_SelChInput::View_SelChInput(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    // The order here matters: the factory makes the widgets, the containers are looked up, and
    // only then are the digital-gain boxes created inside them. Controls get provisional
    // addresses; the real ones come with the first onRefresh.
    setObjectName(QStringLiteral("View_SelChInput"));
    (void)m_linkControl.init(&m_fields);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, sciPageTable());
    // This order fixes the indices used throughout the class: 0 common row, 1 input patch row, 2
    // stereo patch row, 3 mono column, 4 stereo columns.
    const std::uint32_t containerTags[5] = {kTagCommon, kTagChInput, kTagChStereo, kTagMono, kTagStereo};
    for (int i = 0; i < 5; ++i) {
        m_containers[i] = findChildByTag(containerTags[i], 0xffffffffu);
        // Without one of the containers the rest of the setup is skipped, and the entries after it
        // are not filled. showContents relies on this by testing the last entry alone.
        if (m_containers[i] == nullptr) {
            return;
        }
        (void)connect(m_containers[i], &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_SelChInput::paintBaseBackground);
    }
    // Relies on the patch button tags being consecutive, from the input button to the stereo USB
    // button. The cast passes over a tag that has no button.
    for (std::uint32_t tag = kTagInputButton; tag <= kTagStereoUSBButton; ++tag) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetByTag(tag))) {
            (void)connect(b, &UIWidgets::PAButton::confirmStateChange, this, &View_SelChInput::confirmStateChangeEvent);
            (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChInput::paintSelectInputButton);
        }
    }
    // Neither column set is shown until showContents knows whether the channel is paired.
    m_containers[3]->hide();
    m_containers[4]->hide();
    // The digital-gain boxes, one per column.
    static const char* const kNames[3] = {"ipt_text_dgain_mono", "ipt_text_dgain_st_l", "ipt_text_dgain_st_r"};
    static const QRect kRects[3] = {QRect(393, 287, 70, 48), QRect(490, 287, 70, 48), QRect(560, 287, 70, 48)};
    for (int c = 0; c < 3; ++c) {
        // The mono box goes into the mono container and the other two into the stereo one, so they
        // appear and vanish with their columns. The parent owns them. Tag and array index both use
        // the column number.
        auto* label = new Widget_FocusableLabel(c == kMono ? m_containers[3] : m_containers[4]);
        label->setObjectName(QLatin1String(kNames[c]));
        label->setTag(kTagDGain + static_cast<std::uint32_t>(c));
        label->setGeometry(kRects[c]);
        (void)label->setOpaque(false);
        (void)label->setParameterName(QStringLiteral("#SEL_CH/Input:0/Gain:0"), 0, true);
        (void)label->setValueDisplay(1);
        (void)label->setTextColor(Qt::white);
        (void)label->setFontId(11);
        (void)label->setAlignment(0x84);
        (void)label->setBackground(HVariant(std::int32_t(0)), 3, ":/Common/TextBox/textbox_bg");
        (void)connect(label, &Widget_FocusableLabel::releasedOnFocus, this, &View_SelChInput::releaseFocusLabelEvent);
        m_dgainLabels[c] = label;
    }
    // In the editor alone the two stereo sliders also take touch events, which go to
    // touchGainSlider. The mono slider is not connected.
    if (ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        for (int c = kLeft; c <= kRight; ++c) {
            if (UIWidgets::PAWidget* slider = columnWidget(kTagSlider, c)) {
                slider->setAttribute(Qt::WA_AcceptTouchEvents, true);
                (void)connect(slider, &UIWidgets::PAWidget::delegateTouchEvent, this, &View_SelChInput::touchGainSlider);
            }
        }
    }
    m_stLink = qobject_cast<UIWidgets::PAButton*>(widgetByTag(kTagStLink));
    m_stLinkLabel = widgetByTag(kTagStLinkLabel);
    m_gainUnlink = qobject_cast<UIWidgets::PAButton*>(widgetByTag(kTagGainUnlink));
    if (m_stLink != nullptr) {
        (void)connect(m_stLink, &UIWidgets::PAButton::released, this, &View_SelChInput::releaseButtonStLink);
    }
    if (m_gainUnlink != nullptr) {
        (void)connect(m_gainUnlink, &UIWidgets::PAButton::pressed, this, &View_SelChInput::pressedButtonGainUnlink);
        (void)connect(m_gainUnlink, &UIWidgets::PAButton::released, this, &View_SelChInput::releasedButtonGainUnlink);
        // Gain unlink makes sense for a pair only, so the button waits for showContents to find
        // one.
        m_gainUnlink->hide();
    }
    (void)setParameterName(QStringLiteral("#SEL_CH/Patch:0/Select:0"), kSlotPatch, false);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, false);
    (void)setParameterName(QStringLiteral("/Setup/HAControl:0/On:0"), kSlotHAControl, false);
    // The four slots from kSlotHeadAmp on are parked at dummy addresses. bindPortStatus points
    // them at real ports once the channel is known and parks them again before each change.
    for (int n = 0; n < 4; ++n) {
        (void)setParameterName(parkedAddress(n), kSlotHeadAmp + static_cast<std::uint32_t>(n), false);
    }
    // Loading the pictures now spares the tuner from doing so while it paints.
    for (const char* image : kSciTunerImages) {
        if (image != nullptr) {
            (void)UIWidgets::GUIResourceCache::instance().addPixmap(QLatin1String(image), true);
        }
    }
}

View_SelChInput::~View_SelChInput()
{
    // Tuners and popup are held through guarded pointers, which turn null if Qt has already
    // deleted the object. Deleting null does nothing, so both steps are harmless after onClose.
    deleteTuners();
    delete m_stLinkPopup.data();
}

// A placeholder address for a slot or control that has no port at present. The number keeps the
// placeholders apart.
QString View_SelChInput::parkedAddress(int n) { return QStringLiteral("/dummy/%1").arg(n); }

// Returns the first widget with the tag from the whole child tree, or null. Decorative widgets
// share tag 0, so only the named tags are useful here.
UIWidgets::PAWidget* View_SelChInput::widgetByTag(std::uint32_t tag) const
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

UIWidgets::PAWidget* View_SelChInput::columnWidget(std::uint32_t tagBase, int column) const
{
    // A column outside 0 to 2 falls back to mono instead of running into the tags of another kind
    // of widget.
    return widgetByTag(tagBase + static_cast<std::uint32_t>(column < 0 || column > 2 ? 0 : column));
}

View_SelChInput::InputTuner* View_SelChInput::tuner(int column) const
{
    // Also null while the page is closed, as tuners exist only between onOpen and onClose.
    return column >= 0 && column <= 2 ? m_tuners[column].data() : nullptr;
}

// ---------------------------------------------------------------------------
// Classification

int View_SelChInput::pairSide(ZorvanChInfo* partner, int* slotPortOffset)
{
    // Tells which side of a pair the selected channel is: 0 for no pair, 2 for the left side, 1
    // for the right. On request it also gives the partner and the offset that turns a channel
    // index into a slot port number. Either pointer may be null.
    const ZorvanChInfo& ch = m_selectedChannel;
    ZorvanChInfo other;
    int offset = 0;
    bool paired = false;
    switch (ch.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
        offset = ch.getKind() == ZorvanChInfo::kInput2 ? ZorvanChInfo::getInputChannelCount() : 0;
        // A pair counts only if the link control reports it and also delivers a valid partner; a
        // failed lookup makes the channel mono.
        paired = m_linkControl.isPaired(ch) && !hlib_failed(m_linkControl.getPartnerChannel(ch, &other)) &&
                 other.isValid();
        break;
    case ZorvanChInfo::kStIn:
        // Stereo inputs are fixed pairs of an even and the following odd index, whatever the link
        // state. Index 3 finds 2 and index 2 finds 3. Their ports start at 60.
        offset = 60;
        other = ZorvanChInfo(ZorvanChInfo::kStIn, (ch.getIndex() % 2) != 0 ? ch.getIndex() - 1 : ch.getIndex() + 1);
        paired = true;
        break;
    default:
        break;
    }
    if (slotPortOffset != nullptr) {
        *slotPortOffset = offset;
    }
    // Without a partner the caller gets the selected channel itself, so the output is usable in
    // both cases.
    if (!paired || other.getIndex() == ch.getIndex()) {
        if (partner != nullptr) {
            *partner = ch;
        }
        return 0;
    }
    if (partner != nullptr) {
        *partner = other;
    }
    // The lower index is the left side: with channels 4 and 5 linked, selecting 4 gives 2 and
    // selecting 5 gives 1.
    return ch.getIndex() < other.getIndex() ? 2 : 1;
}

std::int32_t View_SelChInput::patch() const
{
    const std::int32_t p = intValue(kSlotPatch);
    // Any value other than USB or slot is taken as the input source, so callers have just three
    // cases to handle.
    return p == kPatchUSB || p == kPatchSlot ? p : kPatchInput;
}

bool View_SelChInput::hasHeadAmp()
{
    // USB has no head amp. On the slot, the first stereo input counts as having one; other
    // channels depend on the status flags, and for a pair one side's flag is enough. The built-in
    // inputs have one except for stereo inputs. The flags come from slots that bindPortStatus
    // sets, so call that first after a change of channel.
    const std::int32_t p = patch();
    if (p == kPatchUSB) {
        return false;
    }
    if (p == kPatchSlot) {
        return sciIsFirstStereoInput(m_selectedChannel) || boolValue(kSlotHeadAmp) ||
               (pairSide() != 0 && boolValue(kSlotPartnerHeadAmp));
    }
    return m_selectedChannel.getKind() != ZorvanChInfo::kStIn;
}

bool View_SelChInput::isHeadAmpControllable()
{
    // Only head amps behind the slot depend on the HAControl switch; built-in ones can be
    // controlled in any case. The first stereo input is exempt here too.
    if (patch() == kPatchSlot && !sciIsFirstStereoInput(m_selectedChannel)) {
        return boolValue(kSlotHAControl);
    }
    return true;
}

int View_SelChInput::inputPortGroup(const ZorvanChInfo& channel, std::uint32_t model)
{
    // Maps a channel to a group of ports for the given model. 7 stands for stereo inputs and 9 for
    // no group, and isChannelView accepts what is below 8.
    const std::int32_t kind = channel.getKind();
    if (kind == ZorvanChInfo::kStIn) {
        return 7;
    }
    if (kind != ZorvanChInfo::kInput && kind != ZorvanChInfo::kInput2) {
        return 9;
    }
    // Counts both input blocks as one row, so the limits below apply to the running number and not
    // to the index within a block.
    const std::int32_t n = sciElement(channel);
    if (n < 0) {
        return 9;
    }
    switch (model) {
    case ZorvanProductInfo::kModelQZ4:
        // For example, number 30 is in group 3 and 36 in group 4 on this model, while the default
        // case puts them in 0 and 1. From 40 on there is no group.
        return n < 24 ? 2 : (n < 32 ? 3 : (n < 40 ? 4 : 9));
    case ZorvanProductInfo::kModelQZ2:
    case ZorvanProductInfo::kModelQZRack:
        return n < 16 ? 5 : (n < 32 ? 6 : 9);
    default:
        return n < 32 ? 0 : (n < 40 ? 1 : 9);
    }
}

QString View_SelChInput::portAddress(const ZorvanChInfo& channel) const
{
    // The source is that of the selected channel, so both columns of a pair use it, even when the
    // address is asked for the partner. An empty string means there is no port to control;
    // rebindControls then parks the head amp controls.
    const std::int32_t p = patch();
    if (p == kPatchUSB) {
        return QString();
    }
    if (p == kPatchSlot) {
        const std::int32_t port = slotInputPortOfChannel(channel.getKind(), channel.getIndex());
        // A negative port number means that the channel has no port in the slot.
        return port >= 0 ? QStringLiteral("/Processing/Slot:0/InputPort:%1").arg(port) : QString();
    }
    const std::int32_t port = builtInInputPortOfChannel(channel.getKind(), channel.getIndex());
    return port >= 0 ? QStringLiteral("/Processing/BuiltIn:0/InputPort:%1").arg(port) : QString();
}

QString View_SelChInput::gainUnlinkAddress(const ZorvanChInfo& channel)
{
    // Input channels use the running number over both blocks and stereo inputs their own index,
    // under separate branches. An empty string means that the channel has no unlink flag.
    if (!channel.isValid() || channel.getIndex() < 0) {
        return QString();
    }
    if (sciIsInputChannel(channel)) {
        return QStringLiteral("/Volatile/InputChannel:%1/GainUnlink:0").arg(sciElement(channel));
    }
    if (channel.getKind() == ZorvanChInfo::kStIn) {
        return QStringLiteral("/Volatile/StInChannel:%1/GainUnlink:0").arg(channel.getIndex());
    }
    return QString();
}

bool View_SelChInput::isChannelView() const
{
    // The page applies to channels that belong to a port group on this console model. That leaves
    // out other kinds of channel and numbers beyond the model's inputs.
    return inputPortGroup(m_selectedChannel, ZorvanProductInfo::getInstance().getModel(0)) < 8;
}

HResult View_SelChInput::title(QString& out) const
{
    out = QStringLiteral("INPUT");
    return 0;
}

// ---------------------------------------------------------------------------
// What is shown and bound

void View_SelChInput::hideContents()
{
    // Starts at 1: the common row at index 0 is not touched, as onRefresh and
    // modelValueChangedEvent set its visibility themselves.
    for (int i = 1; i < 5; ++i) {
        if (m_containers[i] != nullptr) {
            m_containers[i]->hide();
        }
    }
}

void View_SelChInput::showContents()
{
    // The constructor fills the containers in order and stops at the first one it cannot find, so
    // a valid last entry proves that the others exist.
    if (m_containers[4] == nullptr) {
        return;
    }
    // Hiding first means that each branch below has to show just what it needs.
    hideContents();
    const std::int32_t kind = m_selectedChannel.getKind();
    const bool inputChannel = sciIsInputChannel(m_selectedChannel);
    // A channel without an input keeps everything hidden, including the unlink button, which lies
    // outside the containers.
    if (!m_selectedChannel.isValid() || !sciHasInput(m_selectedChannel)) {
        if (m_gainUnlink != nullptr) {
            m_gainUnlink->hide();
        }
        return;
    }
    // Stereo inputs after the first use the three-button row of the input channels; the first one
    // gets the row without a slot button.
    if (inputChannel || (kind == ZorvanChInfo::kStIn && !sciIsFirstStereoInput(m_selectedChannel))) {
        m_containers[1]->show();
    } else if (sciIsFirstStereoInput(m_selectedChannel)) {
        m_containers[2]->show();
    }
    // Only input channels can be linked or unlinked; stereo inputs are pairs by nature.
    if (m_stLink != nullptr) {
        m_stLink->setVisible(inputChannel);
    }
    if (m_stLinkLabel != nullptr) {
        m_stLinkLabel->setVisible(inputChannel);
    }
    const bool paired = pairSide() != 0;
    if (m_gainUnlink != nullptr) {
        m_gainUnlink->setVisible(paired);
    }
    // One of the two column sets is shown, never both.
    m_containers[paired ? 4 : 3]->show();
}

void View_SelChInput::bindPortStatus()
{
    ZorvanChInfo partner;
    int offset = 0;
    const int side = pairSide(&partner, &offset);
    // The mono entry is set every time, the left and right entries only for a pair. Without one
    // they may still name earlier channels, which does no harm because rebindControls then visits
    // the mono column alone.
    m_channels[kMono] = m_selectedChannel;
    if (side == 2) {
        m_channels[kLeft] = m_selectedChannel;
        m_channels[kRight] = partner;
    } else if (side == 1) {
        m_channels[kLeft] = partner;
        m_channels[kRight] = m_selectedChannel;
    }
    // Parking comes first so that no slot keeps reporting the port of the previous channel,
    // whichever way the function is left below.
    for (int n = 0; n < 4; ++n) {
        (void)setParameterName(parkedAddress(n), kSlotHeadAmp + static_cast<std::uint32_t>(n), false);
    }
    if (m_selectedChannel.getIndex() < 0 || !sciHasInput(m_selectedChannel)) {
        return;
    }
    const auto enable = [](int port) {
        return QStringLiteral("/Status/Slot:0/InputPort:%1/HeadAmp:0/Enable:0").arg(port);
    };
    const auto virtualFlag = [](int port) { return QStringLiteral("/Status/Slot:0/InputPort:%1/Virtual:0").arg(port); };
    // For stereo input 1 the offset of 60 gives port 61, and its partner, index 0, has port 60.
    const int own = m_selectedChannel.getIndex() + offset;
    (void)setParameterName(enable(own), kSlotHeadAmp, false);
    // A single channel uses the left virtual slot, and rebindControls reads that same slot for the
    // mono column. The partner slots stay parked.
    if (side == 0) {
        (void)setParameterName(virtualFlag(own), kSlotVirtualL, false);
        return;
    }
    (void)setParameterName(enable(partner.getIndex() + offset), kSlotPartnerHeadAmp, false);
    (void)setParameterName(virtualFlag(m_channels[kLeft].getIndex() + offset), kSlotVirtualL, false);
    (void)setParameterName(virtualFlag(m_channels[kRight].getIndex() + offset), kSlotVirtualR, false);
}

void View_SelChInput::rebindControls()
{
    // Points every control of the visible columns at the parameters behind the current source. It
    // reads m_channels and the status slots, so bindPortStatus has to run first. The answers up
    // here hold for both columns of a pair.
    const bool headAmp = hasHeadAmp();
    const bool controllable = isHeadAmpControllable();
    const std::int32_t p = patch();
    const bool paired = pairSide() != 0;
    const bool slotVirtual = p == kPatchSlot && !sciIsFirstStereoInput(m_selectedChannel);
    // The hidden column set is left alone and keeps its old addresses until it is needed.
    const int first = paired ? kLeft : kMono;
    const int last = paired ? kRight : kMono;
    for (int c = first; c <= last; ++c) {
        const ZorvanChInfo& ch = m_channels[c];
        const QString channelAddress = QString::fromStdString(ch.getText(ZorvanChInfo::kStyleAddress));
        const QString port = portAddress(ch);
        const bool stereoInput = ch.getKind() == ZorvanChInfo::kStIn;
        const std::int32_t element = sciElement(ch);
        const std::int32_t type = stereoInput ? 1 : 0;
        // The tuner exists only while the page is open. Its metering point changes with the
        // source: 1 with a head amp, otherwise 5 for a stereo input and 3 for an input channel.
        if (InputTuner* t = m_tuners[c]) {
            const std::int32_t point = headAmp ? 1 : (stereoInput ? 5 : 3);
            (void)t->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, element));
        }
        // Unlike the tuner, this meter's point does not depend on the head amp, only on the kind
        // of channel.
        if (auto* meter = qobject_cast<Widget_Meter*>(columnWidget(kTagMeter, c))) {
            (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, stereoInput ? 4 : 2, element));
        }
        if (auto* number = qobject_cast<UIWidgets::PALabel*>(columnWidget(kTagChNumber, c))) {
            // Named as the console names the channel, so that the number
            // reads as the channel whose port the column edits.
            const QString text = QString::fromStdString(ch.getText(ZorvanChInfo::kStyleNumber));
            (void)number->setText(ch.getIndex() >= 0 ? text : QString());
        }
        // The caption names what the slider now edits: the analogue gain of the port or the
        // digital gain of the channel.
        if (auto* label = qobject_cast<UIWidgets::PALabel*>(columnWidget(kTagLabelGain, c))) {
            (void)label->setText(headAmp ? QStringLiteral("A.Gain") : QStringLiteral("D.Gain"));
        }
        if (UIWidgets::PAWidget* phantom = columnWidget(kTag48V, c)) {
            phantom->setVisible(headAmp);
            // Without a head amp the hidden button keeps its old address. With one but without a
            // port it is parked, so that it cannot switch phantom power on a port left over from
            // another channel.
            if (headAmp) {
                (void)phantom->setParameterName(
                    port.isEmpty() ? parkedAddress(c) : port + QStringLiteral("/HeadAmp:0/48V:0"), 0, true);
            }
            phantom->setEnabled(controllable);
        }
        // Phase belongs to the channel and not to the port, so it is bound in the same way for
        // each source.
        if (UIWidgets::PAWidget* phase = columnWidget(kTagPhase, c)) {
            (void)phase->setParameterName(channelAddress + QStringLiteral("/Input:0/Phase:0"), 0, true);
        }
        // With a head amp on built-in port 3 this gives
        // "/Processing/BuiltIn:0/InputPort:3/HeadAmp:0/Gain:0"; without one it is the channel's
        // own gain. The slider and its value label share the result.
        const QString gain = headAmp ? (port.isEmpty() ? parkedAddress(c) : port + QStringLiteral("/HeadAmp:0/Gain:0"))
                                     : channelAddress + QStringLiteral("/Input:0/Gain:0");
        // Digital gain can be edited at any time; the analogue gain only when the head amp can be
        // controlled.
        const bool gainEnabled = headAmp ? controllable : true;
        if (auto* slider = qobject_cast<Widget_Slider*>(columnWidget(kTagSlider, c))) {
            (void)slider->setParameterName(gain, 0, true);
            slider->setEnabled(gainEnabled);
            (void)slider->setKnobVisible(gainEnabled);
        }
        if (UIWidgets::PAWidget* value = columnWidget(kTagGainValue, c)) {
            (void)value->setParameterName(gain, 0, true);
            value->setEnabled(gainEnabled);
        }
        if (UIWidgets::PAWidget* caption = columnWidget(kTagDGainCaption, c)) {
            caption->setVisible(headAmp);
        }
        // The extra box appears only beside an analogue gain. Without a head amp the slider itself
        // edits the digital gain, and the box would repeat it.
        if (Widget_FocusableLabel* dgain = m_dgainLabels[c]) {
            dgain->setVisible(headAmp);
            if (headAmp) {
                (void)dgain->setParameterName(channelAddress + QStringLiteral("/Input:0/Gain:0"), 0, true);
            }
        }
        if (UIWidgets::PAWidget* image = columnWidget(kTagVirtual, c)) {
            // The mono column falls to the left flag, the one bindPortStatus has bound for a
            // single channel.
            const std::uint32_t flag = c == kRight ? kSlotVirtualR : kSlotVirtualL;
            image->setVisible(slotVirtual && boolValue(flag));
        }
    }
    refreshMenuItems();
}

// ---------------------------------------------------------------------------
// Life cycle

void View_SelChInput::createTuners()
{
    for (int c = 0; c < 3; ++c) {
        // An existing tuner is kept, so opening twice does not stack two in one holder.
        if (m_tuners[c] != nullptr) {
            continue;
        }
        UIWidgets::PAWidget* holder = columnWidget(kTagTunerHolder, c);
        if (holder == nullptr) {
            continue;
        }
        m_tuners[c] = new InputTuner(holder);
        // Needed because Qt does not show a child on its own when it is added to a parent that is
        // already visible.
        m_tuners[c]->show();
    }
}

void View_SelChInput::deleteTuners()
{
    for (QPointer<InputTuner>& t : m_tuners) {
        // The holders stay; only the tuners inside them go, and the pointers are cleared so that
        // createTuners can make new ones.
        delete t.data();
        t = nullptr;
    }
}

HResult View_SelChInput::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractSelCh::onOpen(rect, args);
    // The base class opens first; tuners are then made for all three columns, whichever will be
    // shown.
    createTuners();
    // The virtual pictures stay hidden until rebindControls has read the flags for the channel.
    for (int c = 0; c < 3; ++c) {
        if (UIWidgets::PAWidget* image = columnWidget(kTagVirtual, c)) {
            image->hide();
        }
    }
    // Static, so the entries remain valid after this call. The menu is cleared before it is
    // filled, as the page can be opened more than once.
    static const ZorvanContextMenuEntry kMenu[] = {
        {1, "All INPUT", 0, 1, ":/Common/ContextMenu/icon_allinput", SLOT(menuSelectInput())},
        {0, nullptr, 0, 0, nullptr, nullptr},
        {1, "All USB", 0, 1, ":/Common/ContextMenu/icon_allusb", SLOT(menuSelectUSB())},
        {0, nullptr, 0, 0, nullptr, nullptr},
        {1, "All SLOT", 0, 1, ":/Common/ContextMenu/icon_allslot", SLOT(menuSelectSlot())},
        {3, nullptr, 0, 0, nullptr, nullptr},
    };
    (void)contextMenu()->clear();
    (void)contextMenu()->setItems(this, kMenu);
    const QVariant side = args.value(QStringLiteral("_SelChLR"));
    bool ok = false;
    const int request = side.toInt(&ok);
    // Remembers which side of a pair the opener wants focused: 0 left, 1 right, -1 no wish. Any
    // other number counts as right, so 5 becomes 1, while a missing or non-numeric argument gives
    // -1. focusFirstWidget uses it up.
    m_sideRequest = side.isValid() && ok ? (request == 0 ? 0 : 1) : -1;
    return r;
}

HResult View_SelChInput::onRefresh()
{
    const HResult r = View_AbstractMain::onRefresh();
    // The order counts: the channels and status slots first, then what is shown, and last the
    // controls, which build on both.
    bindPortStatus();
    if (sciIsInputChannel(m_selectedChannel)) {
        rebuildStereoLink();
    }
    if (m_containers[0] != nullptr) {
        m_containers[0]->setVisible(m_selectedChannel.isValid() && sciHasInput(m_selectedChannel));
    }
    showContents();
    rebindControls();
    // From here on onNotify reacts to pages opening over this one; onClose ends that.
    m_active = true;
    return r;
}

HResult View_SelChInput::onClose()
{
    // A held unlink is let go first, so that it does not outlast the page; cancelling the button
    // keeps it from staying pressed.
    if (isGainUnlinkHeld()) {
        releaseGainUnlink();
        if (m_gainUnlink != nullptr) {
            (void)m_gainUnlink->cancel();
        }
    }
    deleteTuners();
    m_active = false;
    return View_AbstractSelCh::onClose();
}

HResult View_SelChInput::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractSelCh::onNotify(args);
    // Interest is limited to another page having opened while this one is in use.
    if (!m_active || args.value(QStringLiteral("_NotificationType")).toString() != QLatin1String("_PageChanged") ||
        args.value(QStringLiteral("_OpenClose")).toString() != QLatin1String("_Opened")) {
        return r;
    }
    // Pages on these layers end a held gain unlink, since the button's release may no longer reach
    // this view. Other layers leave it held.
    static const char* const kLayers[] = {"LayerLibrarySub", "LayerLibrary", "LayerIncoming", "LayerService",
                                          "LayerChView"};
    const QString layer = args.value(QStringLiteral("_LayerName")).toString();
    for (const char* name : kLayers) {
        if (layer == QLatin1String(name)) {
            if (isGainUnlinkHeld()) {
                releaseGainUnlink();
            }
            if (m_gainUnlink != nullptr) {
                (void)m_gainUnlink->cancel();
            }
            break;
        }
    }
    return r;
}

HResult View_SelChInput::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult base = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(base)) {
        return 0x80000000u;
    }
    // The range test relies on the slots from kSlotHAControl to kSlotVirtualR being numbered
    // without a break. Slots outside it belong to the base class.
    const bool handled = slot == 0 || slot == kSlotPatch || slot == kSlotRelation ||
                         (slot >= kSlotHAControl && slot <= kSlotVirtualR);
    if (!handled) {
        return base;
    }
    // Noted before anything is hidden, because Qt takes the focus away from a widget that is
    // hidden, and restoreFocus could not tell where it had been.
    QWidget* previous = QApplication::focusWidget();
    if (slot == 0 || slot == kSlotPatch) {
        hideContents();
        const bool input = m_selectedChannel.isValid() && sciHasInput(m_selectedChannel);
        if (m_containers[0] != nullptr) {
            m_containers[0]->setVisible(input);
        }
        // A channel without an input ends here: its controls are hidden, so there is nothing to
        // bind or to focus.
        if (!input) {
            if (m_gainUnlink != nullptr) {
                m_gainUnlink->hide();
            }
            return base;
        }
        if (slot == 0 && isGainUnlinkHeld()) {
            // The held unlink moves to the new channel when it is paired.
            releaseGainUnlink();
            if (pairSide() != 0) {
                holdGainUnlink();
            } else if (m_gainUnlink != nullptr) {
                (void)m_gainUnlink->cancel();
            }
        }
    }
    // Only the channel, the source and the link change which ports and columns apply. A status
    // flag or the HAControl switch skips this and goes straight to rebinding.
    if (slot == 0 || slot == kSlotPatch || slot == kSlotRelation) {
        bindPortStatus();
        if (sciIsInputChannel(m_selectedChannel)) {
            rebuildStereoLink();
        }
        showContents();
    }
    rebindControls();
    // Comes last, as it needs the final visibility and enabled state of the controls.
    restoreFocus(previous);
    return base;
}

// ---------------------------------------------------------------------------
// Focus

HResult View_SelChInput::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    const bool paired = pairSide() != 0;
    int column = kMono;
    if (paired) {
        // A side asked for at opening wins; otherwise the focus goes to the selected channel's own
        // side. With the right channel selected and no wish it is the right column, with a wish of
        // 0 the left one.
        const bool left = m_sideRequest == 0 || (m_sideRequest < 0 && pairSide() == 2);
        column = left ? kLeft : kRight;
    }
    QWidget* target = columnWidget(kTagSlider, column);
    // A head amp that cannot be controlled has a disabled slider, which cannot take the focus, so
    // the digital-gain box stands in.
    if (hasHeadAmp() && (target == nullptr || !target->isEnabled())) {
        target = m_dgainLabels[column];
    }
    // The wish holds for one attempt, even if no target was found.
    m_sideRequest = -1;
    if (target == nullptr) {
        return 0x80000000u;
    }
    target->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SelChInput::setFocusTo(QWidget* widget)
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    // A pending side wish takes precedence over the widget passed in, and so does a widget that is
    // missing or hidden; both cases end in focusFirstWidget.
    if (widget != nullptr && widget->isVisible() && m_sideRequest < 0) {
        widget->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return focusFirstWidget();
}

void View_SelChInput::restoreFocus(QWidget* previous)
{
    if (!isCurrentView()) {
        return;
    }
    // The focus is moved only if it was inside this page before, so a change in the model does not
    // pull it away from elsewhere.
    const bool wasOurs = previous != nullptr && isAncestorOf(previous);
    if (!wasOurs) {
        return;
    }
    // The old widget went away or was disabled with the change, so the page starts again from its
    // first control.
    if (!previous->isVisible() || !previous->isEnabled()) {
        (void)focusFirstWidget();
        return;
    }
    const int side = pairSide();
    // The focus follows the selected channel: side 2 means the left column and side 1 the right
    // one.
    const int column = side == 0 ? kMono : (side == 2 ? kLeft : kRight);
    QWidget* target = nullptr;
    // The kind of control is kept where possible: a digital-gain box leads to the box of the new
    // column, anything else to the slider. Without a head amp the boxes are hidden, so the slider
    // is used then too.
    if (qobject_cast<Widget_FocusableLabel*>(previous) != nullptr && hasHeadAmp()) {
        target = m_dgainLabels[column];
    } else {
        target = columnWidget(kTagSlider, column);
    }
    if (target != nullptr && target->isVisible() && target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
    } else {
        (void)focusFirstWidget();
    }
}

}  // namespace ZORVAN
