// The channel view's screen: widgets, bindings, visibilities by channel
// kind, pairs and meters, the fader's fade binding, the direct-out point,
// channel stepping, the menu and the painting of its buttons. The module
// strip lives in View_ChView_ModuleStrip.cpp.
#include "View_ChView.h"

#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChNamePlate.h"
#include "Widget_FaderOnButton.h"
#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"
#include "Widget_Slider.h"
#include "ZorvanChannelMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_ValueMapper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;
using UIWidgets::StateProperty;

#define CHV_V0 HVariant(std::int32_t(0))
#define CHV_V1 HVariant(std::int32_t(1))

const FaceProperty kChvMeterPanel = {CHV_V0, 0, nullptr};
const FaceProperty kChvRecallSafeFrame = {CHV_V0, 3, ":/ChView/ChView_btn_RecallSafe_bg"};
const FaceProperty kChvDirectOutArea = {CHV_V0, 3, ":/ChView/ChView_DirectOut_bg"};
const FaceProperty kChvDivider = {CHV_V0, 1, "#3a3d42"};
const ChNamePlateProperty kChvPlate = {0, -1, 1, 15, 0, 0, ":/Common/ChNamePlate/cnp_normal", 0};

// Neither state names an image or a text: paintChInDecButtonEvent draws the arrow and consumes the
// paint event.
const ButtonStateProperty kChvStep = {
    2, false, nullptr, 132, 1,
    {{CHV_V0, 13, "lightgray", nullptr, nullptr, 0, nullptr, nullptr},
     {CHV_V1, 13, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kChvPencil = {
    2, false, nullptr, 132, 1,
    {{CHV_V0, 13, "white", nullptr, nullptr, 3, ":/ChView/ChView_pencil_off", ":/ChView/ChView_pencil_off_handled"},
     {CHV_V1, 13, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kChvClose = {
    2, false, nullptr, 132, 1,
    {{CHV_V0, 13, "white", nullptr, nullptr, 2, ":/Setting/Background/stt_btn_close",
      ":/Setting/Background/stt_btn_close_handled"},
     {CHV_V1, 13, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kChvMuteSafe = {
    0, true, "Mute Safe", 132, 2,
    {{CHV_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {CHV_V1, 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_lightgreen",
      ":/Common/Button/bt_lightgreen_handled"}},
    0};
// recallSafeButtonPaintEvent draws this button with the same images and adds a third look for a
// safe with a target, so this record and that painter have to stay in step.
const ButtonStateProperty kChvRecallSafe = {
    0, true, "Recall Safe", 132, 2,
    {{CHV_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {CHV_V1, 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_lightgreen",
      ":/Common/Button/bt_lightgreen_handled"}},
    0};
const ButtonStateProperty kChvJump = {
    2, false, nullptr, 132, 1,
    {{CHV_V0, 13, "white", nullptr, nullptr, 0, nullptr, nullptr},
     {CHV_V1, 13, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kChvOnOff = {
    0, true, "ON", 132, 2,
    {{CHV_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {CHV_V1, 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    0};
const ButtonStateProperty kChvPullDown = {
    2, false, nullptr, 132, 1,
    {{CHV_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
      ":/Common/PullDown/pulldown_bt_handled"},
     {CHV_V1, 13, "#dadada", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
#define CHV_MODULE_ON(text)                                                                                      \
    {                                                                                                            \
        0, true, text, 132, 2,                                                                                   \
            {{CHV_V0, 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_off_pop",                            \
              ":/Common/Button/bt_off_pop_handled"},                                                             \
             {CHV_V1, 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_green",                             \
              ":/Common/Button/bt_green_handled"}},                                                              \
            0                                                                                                    \
    }
const ButtonStateProperty kChvEQOn = CHV_MODULE_ON("EQ");
const ButtonStateProperty kChvGateOn = CHV_MODULE_ON("GATE");
const ButtonStateProperty kChvCompOn = CHV_MODULE_ON("COMP");
const ButtonStateProperty kChvGEQOn = CHV_MODULE_ON("GEQ");
const ButtonStateProperty kChvDelayOn = CHV_MODULE_ON("DELAY");
#undef CHV_MODULE_ON

const LabelProperty kChvTitle = {false, 12, "white", 132, "", CHV_V0, 3, ":/ChView/stt_ttl_chview_title"};
const LabelProperty kChvNumber = {false, 13, "white", 132, "", CHV_V0, 0, nullptr};
const LabelProperty kChvLevel = {true, 10, "white", 132, "", CHV_V0, 0, nullptr};
const LabelProperty kChvHA = {false, 13, "white", 132, "HA", CHV_V0, 3, ":/ChView/ChView_bt_gray_plate"};
const LabelProperty kChvFrom = {false, 11, "white", 132, "FROM", CHV_V0, 3, ":/ChView/ChView_bt_gray_plate"};
const LabelProperty kChvInsFx = {false, 13, "white", 132, "InsFX", CHV_V0, 3, ":/ChView/ChView_bt_gray_plate"};
const LabelProperty kChvFx = {false, 13, "white", 132, "FX", CHV_V0, 3, ":/ChView/ChView_bt_gray_plate"};
const LabelProperty kChvAssign = {false, 11, "white", 132, "ASSIGN", CHV_V0, 3, ":/ChView/ChView_bt_gray_plate"};
const LabelProperty kChvOver = {false, 0, "white", 132, "", CHV_V0, 2, ":/Common/Meter/meter_text_over"};

const FaceProperty kChvPanBar = {CHV_V0, 0, nullptr};
const FaceProperty kChvPanGroove = {CHV_V0, 2, ":/Common/Pan/pan_bg"};
const StateProperty kChvNoKnob = {CHV_V0, 0, "#ffffff", nullptr, nullptr, 0, nullptr, nullptr};
const SliderStateProperty kChvPan = {1, kChvPanBar, kChvPanGroove, 40, 30, 0, true, 1.0f, kChvNoKnob,
                                     true, "", 132, true, 2, 3, false};
const FaceProperty kChvFaderBar = {CHV_V0, 2, ":/Common/Slider/sld_bar_v_fg"};
const FaceProperty kChvFaderGroove = {CHV_V0, 2, ":/Common/Slider/sld_bar_v_bg"};
const StateProperty kChvFaderKnob = {CHV_V0, 0, "#ffffff", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_v",
                                     ":/Common/Slider/sld_knob_v_handled"};
const SliderStateProperty kChvFader = {2, kChvFaderBar, kChvFaderGroove, 44, 36, 0, true, 1.0f, kChvFaderKnob,
                                       true, "", 132, true, 1, 5, true};
const MeterProperty kChvMeter = {2, false, 30, 0, 25, 24, 0, 2, ":/Common/Meter/meter_standard_fg", 2,
                                 ":/Common/Meter/meter_standard_bg", 9};

// The table goes to the factory as a bare pointer with no count, so this row has to stay last to
// mark its end.
#define CHV_END                                                                                                   \
    {                                                                                                             \
        kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, \
            nullptr                                                                                               \
    }

// A row gives the widget type, an optional object name, the tag, x, y, width and height, and then
// the parameter addresses. Tags are the link to the code: widgetByTag finds a widget by its tag,
// and setShown shows or hides runs of neighbouring tags, so renumbering a row changes which group
// it belongs to. Addresses with "#" macros are filled in by expandAddress for the selected
// channel. Rows with tag 0 are decoration that no lookup in this file asks for.
const ZorvanWidgetDescriptor kChvTable[] = {
    {kZwBase, nullptr, 340, 583, 202, 30, 203, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvMeterPanel, nullptr},
    {kZwChNamePlate, nullptr, 101, 43, 70, 88, 78, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvPlate, nullptr},
    {kZwButton, "ChDec", 103, 13, 118, 60, 60, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvStep, nullptr},
    {kZwButton, "ChInc", 104, 101, 118, 60, 60, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvStep, nullptr},
    {kZwLabel, nullptr, 0, 0, 12, 800, 38, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvTitle, nullptr},
    {kZwButton, nullptr, 102, 107, 49, 38, 42, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvPencil, nullptr},
    {kZwButton, "Close", 100, 739, 11, 50, 54, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvClose, nullptr},
    {kZwButton, nullptr, 105, 161, 129, 158, 42, "/Setup/MuteSafe:0/#SEL_CAT_CH/On:0", nullptr, nullptr, true,
     false, false, nullptr, nullptr, &kChvMuteSafe, nullptr},
    {kZwBase, nullptr, 106, 159, 70, 201, 44, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvRecallSafeFrame, nullptr},
    {kZwButton, nullptr, 107, 161, 71, 158, 42, "/Setup/RecallSafe:0/QZ:0/#SEL_CAT_CH/SafeOn:0",
     "/Setup/RecallSafe:0/QZ:0/#SEL_CAT_CH/Target:0", nullptr, true, false, false, nullptr, nullptr,
     &kChvRecallSafe, nullptr},
    {kZwButton, nullptr, 108, 319, 66, 51, 52, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kChvJump, nullptr},
    {kZwBase, nullptr, 123, 31, 343, 487, 64, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvDirectOutArea, nullptr},
    {kZwButton, nullptr, 124, 34, 364, 62, 42, "#SEL_CH/DirectOut:0/On:0", nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kChvOnOff, nullptr},
    {kZwButton, nullptr, 125, 115, 364, 145, 42, "#SEL_CH/DirectOut:0/Point:0", nullptr, nullptr, true, false,
     false, nullptr, nullptr, &kChvPullDown, nullptr},
    {kZwLabel, nullptr, 126, 356, 364, 30, 42, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvNumber, nullptr},
    {kZwLabel, nullptr, 127, 477, 364, 30, 42, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvNumber, nullptr},
    {kZwButton, nullptr, 128, 574, 71, 67, 42, "#SEL_CH/Fader:0/On:0", nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kChvOnOff, nullptr},
    {kZwSlider, "chview_pan", 131, 568, 127, 78, 30, "#SEL_CH/#PAN", nullptr, nullptr, true, true, false, nullptr,
     nullptr, &kChvPan, nullptr},
    {kZwLabel, nullptr, 129, 609, 174, 60, 20, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvLevel, nullptr},
    {kZwSlider, "chview_slider_level", 130, 616, 191, 44, 230, nullptr, nullptr, nullptr, true, true, false, nullptr,
     nullptr, &kChvFader, nullptr},
    {kZwMeter, nullptr, 132, 570, 204, 8, 198, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvMeter, nullptr},
    {kZwMeter, nullptr, 133, 570, 204, 8, 198, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvMeter, nullptr},
    {kZwMeter, nullptr, 134, 555, 204, 8, 198, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvMeter, nullptr},
    {kZwLabel, nullptr, 110, 104, 440, 95, 36, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvHA, nullptr},
    {kZwButton, nullptr, 112, 416, 445, 76, 42, "#SEL_CH/PEQ:0/On:0", nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kChvEQOn, nullptr},
    {kZwButton, nullptr, 113, 214, 440, 76, 42, "#SEL_CH/Gate:0/On:0", nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kChvGateOn, nullptr},
    {kZwButton, nullptr, 114, 321, 443, 76, 42, "#SEL_CH/Comp:0/On:0", nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kChvCompOn, nullptr},
    {kZwButton, nullptr, 115, 599, 444, 76, 42, "#SEL_CH/GEQ:0/On:0", nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kChvGEQOn, nullptr},
    {kZwLabel, nullptr, 117, 324, 496, 95, 36, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvFrom, nullptr},
    {kZwLabel, nullptr, 118, 218, 491, 95, 36, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvInsFx, nullptr},
    {kZwBase, nullptr, 0, 540, 65, 1, 343, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvDivider, nullptr},
    {kZwBase, nullptr, 0, 669, 65, 1, 343, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvDivider, nullptr},
    {kZwLabel, nullptr, 116, 111, 488, 95, 36, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvFx, nullptr},
    {kZwLabel, nullptr, 341, 550, 174, 30, 10, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvOver, nullptr},
    {kZwLabel, nullptr, 111, 432, 498, 95, 36, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kChvAssign, nullptr},
    {kZwButton, nullptr, 119, 511, 445, 76, 42, "#SEL_CH/Delay:0/On:0", nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kChvDelayOn, nullptr},
    CHV_END,
};

#undef CHV_END
#undef CHV_V0
#undef CHV_V1

// Index 0 is the off face and index 1 the on face. The on face starts as a copy of the off one, so
// font and background type are shared while the colour and the images differ. The vector is built
// once, on the first call.
const std::vector<UIWidgets::FaceStyle>& chvOnFaces()
{
    static const std::vector<UIWidgets::FaceStyle> faces = [] {
        UIWidgets::FaceStyle off;
        off.fontId = 13;
        off.textColor = QColor(QStringLiteral("#dadada"));
        off.backgroundType = 3;
        off.background = ":/Common/Button/bt_off";
        off.backgroundHandled = ":/Common/Button/bt_off_handled";
        UIWidgets::FaceStyle on = off;
        on.textColor = QColor(QStringLiteral("#181818"));
        on.background = ":/Common/Button/bt_on";
        on.backgroundHandled = ":/Common/Button/bt_on_handled";
        return std::vector<UIWidgets::FaceStyle>{off, on};
    }();
    return faces;
}

// Visibility of the widget groups by channel kind (index = kind 3..14).
struct ChvShow {
    bool plate;       // 101-104
    bool muteSafe;    // 105
    bool recallSafe;  // 106-108
    bool directOut;   // 122-127
    bool on;          // 128
    bool pan;         // 131 (for Mix and Matrix: while paired)
    bool meters;      // 132-134, 340, 341
};
// The row number is the kind minus kInput, so the rows have to follow the order of the kinds: Mix,
// kind 9, reads row 6, and matrix, kind 14, reads row 11. A new kind inside the range needs a row
// at its place and a larger array.
const ChvShow kChvShow[12] = {
    {true, true, true, true, true, true, true},      // 3 input
    {true, true, true, false, true, true, true},     // 4 input, second block
    {true, true, true, false, true, true, true},     // 5 stereo input
    {true, true, true, false, true, true, true},     // 6 FX return
    {true, false, true, false, true, false, false},  // 7 DCA
    {false, false, true, false, true, true, false},  // 8 group
    {true, false, true, false, true, true, true},    // 9 Mix
    {true, false, true, false, true, true, true},    // 10 stereo Mix
    {true, false, false, false, false, false, false},  // 11 monitor
    {true, false, true, false, true, false, true},   // 12 mono
    {true, false, true, false, true, true, true},    // 13 stereo
    {true, false, true, false, true, true, true},    // 14 matrix
};

// Null for an invalid channel and for a kind outside the table. The update methods take null as
// "show none of this group", so such a channel needs no case of its own.
const ChvShow* chvShowOf(const ZorvanChInfo& channel)
{
    const std::int32_t kind = channel.getKind();
    return channel.isValid() && kind >= ZorvanChInfo::kInput && kind <= ZorvanChInfo::kMatrix
               ? &kChvShow[kind - ZorvanChInfo::kInput]
               : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

View_ChView::View_ChView(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractMain(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_ChView"));
    // The widgets have to exist before the rest of the constructor, whose lookups by tag find just
    // what the table has produced. A lookup that finds nothing gives null, and its connections are
    // left out.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kChvTable);

    auto* dec = qobject_cast<UIWidgets::PAButton*>(widgetByTag(103));
    auto* inc = qobject_cast<UIWidgets::PAButton*>(widgetByTag(104));
    for (UIWidgets::PAButton* b : {dec, inc}) {
        if (b != nullptr) {
            (void)connect(b, &UIWidgets::PAButton::released, this, &View_ChView::releasedChIncDecButton);
            (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::paintChInDecButtonEvent);
        }
    }
    if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetByTag(102))) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_ChView::releasedChAttributeButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::paintPencilButtonEvent);
    }
    if (auto* plate = widgetByTag(101)) {
        (void)connect(plate, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_ChView::chNamePlateMouseEvent);
    }
    if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetByTag(100))) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_ChView::releasedCloseButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::paintCloseButtonEvent);
    }
    if (auto* b = widgetByTag(107)) {
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::recallSafeButtonPaintEvent);
    }
    if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetByTag(108))) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_ChView::releasedSettingRecallsafe);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_ChView::paintSettingRecallSafeButtonEvent);
    }

    // The direct-out point's pull-down list, its bottom one pixel above
    // the button.
    m_directOutButton = qobject_cast<UIWidgets::PAButton*>(widgetByTag(125));
    // The fallback repeats the geometry of tag 125 in the table, so the list keeps its place when
    // the button is missing.
    const QRect point = m_directOutButton != nullptr ? m_directOutButton->geometry() : QRect(115, 364, 145, 42);
    const int popupHeight = Widget_PopupMenu::heightForItems(4);
    // For a button at y 364 the list starts at 363 - popupHeight and its last row is 362, which
    // leaves row 363 free.
    m_directOutPopup = new Widget_PopupMenu(this, QRect(point.x(), point.y() - 1 - popupHeight, 200, popupHeight),
                                            kDirectOutItems, 4, 0);
    (void)m_directOutPopup->setNozzle(3, -1);
    // Tag 339 lies outside the runs that setShown is given here, so updateDirectOut hides the list
    // through its pointer.
    m_directOutPopup->setTag(339);
    (void)connect(m_directOutPopup, &Widget_PopupMenu::selected, this, &View_ChView::selectPopupMenunDirectOutPoint);
    if (m_directOutButton != nullptr) {
        (void)connect(m_directOutButton, &UIWidgets::PAButton::released, this,
                      &View_ChView::releaseButtonDirectOutPoint);
    }

    // The channel's on button, in place of the descriptor's.
    if (UIWidgets::PAWidget* placeholder = widgetByTag(128)) {
        // The replacement takes over the placeholder's geometry and tag while the placeholder
        // still exists. Deleting the placeholder then removes it from the child list, so
        // widgetByTag(128) finds the new button. The channel is a default one until a rebuild
        // calls setChInfo.
        m_onButton = new Widget_FaderOnButton(this, ZorvanChInfo(), chvOnFaces(), Widget_FaderOnButton::kMuteAware, 0);
        m_onButton->setGeometry(placeholder->geometry());
        m_onButton->setTag(128);
        m_onButton->setText(QStringLiteral("ON"));
        delete placeholder;
    }
    m_fader = qobject_cast<Widget_Slider*>(widgetByTag(130));
    m_pan = qobject_cast<Widget_Slider*>(widgetByTag(131));
    m_levelLabel = qobject_cast<UIWidgets::PALabel*>(widgetByTag(129));
    if (m_pan != nullptr) {
        (void)connect(m_pan, &UIWidgets::PAWidget::delegateFocusEvent, this, &View_ChView::focusEventViewWidget);
    }
    if (m_fader != nullptr) {
        (void)connect(m_fader, &UIWidgets::PAWidget::delegateFocusEvent, this, &View_ChView::focusEventViewWidget);
        (void)connect(m_fader, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::delegateSliderPaintEvent);
        (void)connect(m_fader, &UIWidgets::PASlider2::positionChanged, this, &View_ChView::delegatePositionChanged);
    }
    (void)m_linkControl->init(&m_fields);

    (void)setParameterName(QStringLiteral("#SEL_CH/DirectOut:0/Point:0"), 1, true);
    (void)setParameterName(QLatin1String(kModuleAddress), 2, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), 3, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), 4, true);
    (void)setParameterName(QStringLiteral("/ConsoleStatus/Fading:0/#FADER_SEL_CH/On:0"), 5, true);
}

View_ChView::~View_ChView() = default;

UIWidgets::PAWidget* View_ChView::widgetByTag(int tag) const
{
    // Looks through the direct children alone and returns the first match in child order. Tag 0 is
    // shared by the title and both dividers, so it cannot serve as a key.
    for (QObject* o : children()) {
        auto* w = qobject_cast<UIWidgets::PAWidget*>(o);
        if (w != nullptr && static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

int View_ChView::meterTypeOf(std::int32_t kind)
{
    // Both input blocks share meter type 0; updateMeters tells them apart by the element number.
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2: return 0;
    case ZorvanChInfo::kStIn: return 1;
    case ZorvanChInfo::kFxRtn: return 2;
    case ZorvanChInfo::kGroup: return 4;
    case ZorvanChInfo::kMix: return 5;
    case ZorvanChInfo::kStMix: return 6;
    case ZorvanChInfo::kMono: return 8;
    case ZorvanChInfo::kStereo: return 7;
    case ZorvanChInfo::kMatrix: return 10;
    // DCA and monitor end here. Their rows in kChvShow have no meters, so updateMeters returns
    // before it asks for their type.
    default: return 25;
    }
}

bool View_ChView::expandAddress(QObject*, QString& address)
{
    // Four macros are replaced here, and none contains another: "#FADER_SEL_CH" holds "_SEL_CH",
    // not "#SEL_CH". The replacements therefore cannot disturb each other. An address without "#"
    // stays as it is.
    if (address.contains(QLatin1Char('#'))) {
        // For an input whose address text is "/Mixing/InputChannel:5", "#SEL_CH/PEQ:0/On:0"
        // becomes "/Mixing/InputChannel:5/PEQ:0/On:0".
        address.replace(QStringLiteral("#SEL_CH"), QString::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleAddress)));
        QString pan;
        if (m_selectedChannel.isValid()) {
            switch (m_selectedChannel.getKind()) {
            case ZorvanChInfo::kInput:
            case ZorvanChInfo::kInput2:
            case ZorvanChInfo::kStIn:
            case ZorvanChInfo::kFxRtn:
            case ZorvanChInfo::kGroup: pan = QStringLiteral("ToStereo:0/Pan:0"); break;
            case ZorvanChInfo::kMix:
            case ZorvanChInfo::kStMix:
            case ZorvanChInfo::kStereo:
            case ZorvanChInfo::kMatrix: pan = QStringLiteral("Output:0/Balance:0"); break;
            // DCA, monitor and mono keep an empty text, so "#SEL_CH/#PAN" names no pan parameter;
            // their rows in kChvShow hide the slider.
            default: break;
            }
        }
        address.replace(QStringLiteral("#PAN"), pan);
        // The relative form fits below a parent node, as in "/Setup/MuteSafe:0/#SEL_CAT_CH/On:0",
        // where the full address text cannot stand.
        const QString element = QString::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleRelativeAddress));
        address.replace(QStringLiteral("#SEL_CAT_CH"), element);
        address.replace(QStringLiteral("#FADER_SEL_CH"), element);
    }
    return true;
}

HResult View_ChView::title(QString& out) const
{
    out = QStringLiteral("CH VIEW");
    return 0;
}

void View_ChView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#101215")));
    (void)UIWidgets::drawBackground(painter, rect(), 3, ":/Service/svc_bg");
}

// ---------------------------------------------------------------------------
// Opening, refresh, closing, notifications

HResult View_ChView::onOpen(const QRect& rect, QVariantMap& args)
{
    // A failing base does not stop the rest; its result is handed back at the end, after the menu
    // is in place.
    const HResult base = View_AbstractMain::onOpen(rect, args);
    if (modelData(2) != nullptr) {
        auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
        ZorvanView* page = gui != nullptr ? gui->consoleView(gui->layer(QStringLiteral("LayerMain"))->currentView())
                                          : nullptr;
        // The channel view lies over a page of "LayerMain", and the id written is that page's, not
        // one of its own. A page without a module leaves the parameter unchanged.
        if (page != nullptr && page->moduleId() != kNoModuleId) {
            (void)writeAddress(QLatin1String(kModuleAddress), HVariant(static_cast<std::uint32_t>(page->moduleId())));
        }
    }
    // Comes after the base opening, which has settled m_selectedChannel; the menu is built for
    // that channel.
    installMenu();
    return base;
}

HResult View_ChView::onRefresh()
{
    // The base reads slot 0 again first, so the rebuilds below work with the current channel.
    const HResult r = View_AbstractMain::onRefresh();
    (void)fullRebuild();
    (void)applyChannel(m_mainThumbs);
    (void)applyChannel(m_subThumbs);
    if (m_onButton != nullptr) {
        (void)m_onButton->setChInfo(m_selectedChannel);
    }
    (void)focusFirstWidget();
    refreshMenus(false);
    (void)updateFaderBinding();
    return r;
}

HResult View_ChView::onClose()
{
    if (modelData(2) != nullptr) {
        auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
        const QString main = gui != nullptr ? gui->layer(QStringLiteral("LayerMain"))->currentView() : QString();
        ZorvanView* page = gui != nullptr ? gui->consoleView(main) : nullptr;
        if (page != nullptr) {
            // View_SelChView is given kModuleChNamePlate here, whatever its own moduleId answers;
            // another page answers for itself.
            const std::int32_t id = main == QLatin1String("View_SelChView") ? kModuleChNamePlate : page->moduleId();
            // The id is written first, so the strip is refreshed with the new module already in
            // the model. Without a module both steps are skipped, while the page itself is
            // refreshed in either case.
            if (id != kNoModuleId) {
                (void)writeAddress(QLatin1String(kModuleAddress), HVariant(static_cast<std::uint32_t>(id)));
                (void)gui->refreshView(QStringLiteral("View_SelChNavigation"), false);
            }
            (void)gui->refreshView(main, false);
        }
    }
    return View_AbstractMain::onClose();
}

HResult View_ChView::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractMain::onNotify(args);
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    }
    return r;
}

HResult View_ChView::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The base goes first: for slot 0 it decodes the new channel into m_selectedChannel, on which
    // the handling below depends. A non-zero result, not just a failure code, ends the handling
    // and is passed on.
    const HResult base = View_AbstractMain::modelValueChangedEvent(slot, data);
    if (base != 0) {
        return base;
    }
    // The slots are those bound in the constructor: 1 the direct-out point, 2 the current module,
    // 3 the pair relation, 4 the current user, 5 whether the channel is fading. The addresses of
    // 1, 3 and 5 contain the channel, so they have to move with slot 0.
    switch (slot) {
    case 0: {
        // The parameters are bound to the new channel first, because updateFaderBinding reads slot
        // 5, whose address itself contains the channel; in the other order it would judge the fade
        // by the old channel. An invalid channel or a negative index skips both steps.
        if (m_selectedChannel.isValid() && m_selectedChannel.getIndex() >= 0) {
            (void)refreshParameters(true);
            (void)updateFaderBinding();
        }
        // From input 3 to input 4 the kind stays and a partial rebuild is enough; from an input to
        // a Mix the visible groups change and the full one runs. Stereo inputs take the full path
        // even among themselves.
        if (m_selectedChannel.getKind() != m_lastKind || m_selectedChannel.getKind() == ZorvanChInfo::kStIn) {
            (void)fullRebuild();
        } else {
            (void)partialRebuild();
        }
        (void)focusFirstWidget();
        bool quiet = false;
        // The menu comes in two forms, with and without the sends. When the new channel needs the
        // other form, the context-menu layer is closed before installMenu puts the new one in
        // place.
        if (channelMenuWithSends(m_selectedChannel) != m_menuWithSends) {
            (void)guiSystem()->closeView(QStringLiteral("LayerContextMenu"), QString(), false);
            installMenu();
            quiet = true;
        }
        refreshMenus(quiet);
        break;
    }
    case 1:
        (void)readDirectOutPoint();
        break;
    case 2:
        (void)focusFirstWidget();
        break;
    // The pair state is settled before the meters and the pan, which both read m_paired.
    case 3:
        (void)updatePairState();
        (void)updateMeters();
        (void)updatePan();
        (void)focusFirstWidget();
        break;
    case 4:
        refreshMenus(false);
        break;
    case 5:
        (void)updateFaderBinding();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Rebuilds

void View_ChView::setShown(int firstTag, int lastTag, bool shown)
{
    // Both ends are included. Tags without a widget are passed over, so a run may have gaps: 122
    // to 127 works although the table has no 122.
    for (int tag = firstTag; tag <= lastTag; ++tag) {
        if (QWidget* w = widgetByTag(tag)) {
            w->setVisible(shown);
        }
    }
}

void View_ChView::updatePlateAndStepping()
{
    const ChvShow* show = chvShowOf(m_selectedChannel);
    setShown(101, 104, show != nullptr && show->plate);
    if (auto* plate = qobject_cast<Widget_ChNamePlate*>(widgetByTag(101))) {
        (void)plate->setChInfo(m_selectedChannel);
    }
}

void View_ChView::updateDirectOut()
{
    const ChvShow* show = chvShowOf(m_selectedChannel);
    const bool shown = show != nullptr && show->directOut;
    setShown(122, 127, shown);
    if (!shown) {
        // The list is not part of the run 122 to 127. It is closed on both paths, so a list opened
        // for the previous channel does not stay up.
        m_directOutPopup->hide();
        return;
    }
    m_directOutPopup->hide();
    // Indices count from 0 and the labels from 1, so index 4 shows "5".
    const QString number = QStringLiteral("%0").arg(m_selectedChannel.getIndex() + 1);
    for (int tag : {126, 127}) {
        if (auto* label = qobject_cast<UIWidgets::PALabel*>(widgetByTag(tag))) {
            (void)label->setText(number);
        }
    }
    (void)readDirectOutPoint();
}

void View_ChView::updateSafes()
{
    const ChvShow* show = chvShowOf(m_selectedChannel);
    setShown(105, 105, show != nullptr && show->muteSafe);
    setShown(106, 108, show != nullptr && show->recallSafe);
}

void View_ChView::updateFaderSection()
{
    const ChvShow* show = chvShowOf(m_selectedChannel);
    // The on button follows its own flag, while the level label and the fader show for each kind
    // in the table: a monitor has a fader but no on button.
    if (m_onButton != nullptr) {
        m_onButton->setVisible(show != nullptr && show->on);
    }
    setShown(129, 130, show != nullptr);
}

HResult View_ChView::updatePairState()
{
    // The two sides are ordered by index, whichever of them is selected: with index 6 selected and
    // 5 as its partner, m_left is 5 and m_right is 6, and with 5 selected the result is the same.
    // An unpaired channel, or a partner that cannot be found, leaves m_right invalid, which
    // updateMeters tests.
    m_paired = m_selectedChannel.isValid() && m_linkControl->isPaired(m_selectedChannel);
    m_left = m_selectedChannel;
    m_right = ZorvanChInfo(ZorvanChInfo::kInvalidCode);
    if (m_paired) {
        ZorvanChInfo partner;
        if (!hlib_failed(m_linkControl->getPartnerChannel(m_selectedChannel, &partner))) {
            if (partner.getIndex() < m_selectedChannel.getIndex()) {
                m_left = partner;
                m_right = m_selectedChannel;
            } else {
                m_right = partner;
            }
        }
    }
    return 0;
}

HResult View_ChView::updateMeters()
{
    const ChvShow* show = chvShowOf(m_selectedChannel);
    auto* single = qobject_cast<Widget_Meter*>(widgetByTag(132));
    auto* right = qobject_cast<Widget_Meter*>(widgetByTag(133));
    auto* left = qobject_cast<Widget_Meter*>(widgetByTag(134));
    // A channel without meters leaves before the accessors are set, so the hidden meters keep
    // their old source.
    if (show == nullptr || !show->meters) {
        setShown(132, 134, false);
        setShown(340, 341, false);
        return 0;
    }
    const int type = meterTypeOf(m_selectedChannel.getKind());
    // Inputs of the second block continue the numbering of the first: index 2 there becomes the
    // input channel count plus 2. Other kinds use their index as it is.
    auto element = [](const ZorvanChInfo& c) {
        return c.getKind() == ZorvanChInfo::kInput2 ? c.getIndex() + ZorvanChInfo::getInputChannelCount()
                                                    : c.getIndex();
    };
    // The single meter and the pair are separate widgets: 132 and 133 sit at the same x, 570, and
    // 134 left of them at 555. The first shows just while unpaired and the other two just while
    // paired, so 132 and 133 are not drawn over each other.
    if (single != nullptr) {
        (void)single->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, 24, element(m_selectedChannel)));
        single->setVisible(!m_paired);
    }
    const bool pair = m_paired && m_right.isValid();
    if (left != nullptr) {
        (void)left->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, 24, element(m_left)));
        left->setVisible(pair);
    }
    if (right != nullptr) {
        (void)right->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, 24, element(m_right)));
        right->setVisible(pair);
    }
    setShown(340, 341, true);
    if (QWidget* over = widgetByTag(341)) {
        // The label is 30 wide. The single meter, 8 wide at x 570, has its centre at 574, which
        // equals 559 + 15. The pair spans 555 to 578, and 550 + 15 = 565 puts the label about over
        // its middle.
        over->move(pair ? 550 : 559, 174);
    }
    return 0;
}

HResult View_ChView::updatePan()
{
    if (m_pan == nullptr) {
        return 0;
    }
    const ChvShow* show = chvShowOf(m_selectedChannel);
    const std::int32_t kind = m_selectedChannel.getKind();
    // For Mix and matrix the flag in the table is not enough: the slider shows just while the
    // channel is paired.
    const bool pairedOnly = kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kMatrix;
    const bool shown = show != nullptr && show->pan && (!pairedOnly || m_paired);
    m_pan->setVisible(shown);
    // Stereo kinds show a balance, and Mix and matrix do so when slot 3 holds a non-zero relation.
    // Inputs and groups keep an ordinary pan.
    m_pan->balance = kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn || kind == ZorvanChInfo::kStMix ||
                     kind == ZorvanChInfo::kStereo || (pairedOnly && intValue(3) != 0);
    // The flag above is set as a plain field, so the repaint is asked for here.
    m_pan->update();
    return 0;
}

HResult View_ChView::fullRebuild()
{
    // Recorded for modelValueChangedEvent, which compares it with the next channel's kind to
    // choose between a full and a partial rebuild.
    m_lastKind = m_selectedChannel.getKind();
    (void)updatePairState();
    updatePlateAndStepping();
    updateDirectOut();
    updateSafes();
    updateFaderSection();
    (void)updateMeters();
    (void)updatePan();
    (void)rebuildMainRow();
    (void)rebuildSubColumn();
    if (m_onButton != nullptr) {
        (void)m_onButton->setChInfo(m_selectedChannel);
    }
    return 0;
}

// Serves a change within one kind. The visibility of the safes and the fader section follows from
// the kind's row in kChvShow, so those steps are left out, and the thumbs are given the new
// channel instead of being rebuilt. A step that comes to depend on more than the kind has to be
// added here as well as in fullRebuild.
HResult View_ChView::partialRebuild()
{
    (void)updatePairState();
    updatePlateAndStepping();
    updateDirectOut();
    (void)updateMeters();
    (void)updatePan();
    (void)applyChannel(m_mainThumbs);
    (void)applyChannel(m_subThumbs);
    (void)retargetThumbMeters();
    if (m_onButton != nullptr) {
        (void)m_onButton->setChInfo(m_selectedChannel);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Fader binding

HResult View_ChView::updateFaderBinding()
{
    // A monitor has its level at a fixed address under "/Setup" and takes no part in fading: its
    // fade address stays empty and m_fadingBinding false.
    const bool monitor = m_selectedChannel.getKind() == ZorvanChInfo::kMonitor;
    const QString element = QString::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleRelativeAddress));
    m_faderLevelAddress = monitor ? QStringLiteral("/Setup/Monitor:0/Level:0/Level:0")
                                  : QString::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleAddress)) +
                                        QStringLiteral("/Fader:0/Level:0");
    m_fadeLevelAddress = monitor ? QString() : QStringLiteral("/ConsoleStatus/Fading:0/") + element +
                                                   QStringLiteral("/Level:0");
    // Slot 5 tells whether the channel is fading. While it is, slider and label are bound to the
    // fade level, otherwise to the channel's own fader level. m_fadingBinding remembers the choice
    // for the paint and position handlers.
    m_fadingBinding = !monitor && boolValue(5);
    const QString& address = m_fadingBinding ? m_fadeLevelAddress : m_faderLevelAddress;
    if (m_fader != nullptr) {
        (void)m_fader->setParameterName(address, 0, true);
    }
    if (m_levelLabel != nullptr) {
        (void)m_levelLabel->setParameterName(address, 0, true);
    }
    return 0;
}

void View_ChView::delegateSliderPaintEvent(UIWidgets::PAWidget&, QPaintEvent&, bool& returnConsumed)
{
    // The slider paints itself; a fade that began since the binding was
    // chosen moves it to the fade level.
    returnConsumed = false;
    // The rebinding sets m_fadingBinding, so later paints of the same fade skip it. Just the start
    // of a fade is caught here; its end is handled by the event of slot 5.
    if (!m_fadingBinding && m_selectedChannel.getKind() != ZorvanChInfo::kMonitor && boolValue(5)) {
        (void)updateFaderBinding();
    }
}

void View_ChView::delegatePositionChanged()
{
    // Outside a fade the slider is bound to the fader level itself and nothing needs copying.
    // During one it is bound to the fade level, and the write below carries that value over to the
    // channel's own fader level.
    if (!m_fadingBinding || m_fader == nullptr || m_faderLevelAddress.isEmpty()) {
        return;
    }
    HVariant level;
    if (hlib_failed(valueOf(level, m_fadeLevelAddress)) || !level.isValid()) {
        return;
    }
    (void)writeAddress(m_faderLevelAddress, level);
}

// ---------------------------------------------------------------------------
// Direct out

HResult View_ChView::readDirectOutPoint()
{
    ModelFramework::IModelData* point = modelData(1);
    if (point == nullptr || m_directOutButton == nullptr) {
        return 0x80000000u;
    }
    UIWidgets::ValueMapper mapper;
    QString text;
    (void)mapper.text(point, expression(1), text, 1);
    // The mapper has turned the parameter's value into text, and the items have to match that text
    // exactly, case included. A text that is not among the four leaves the button and the list's
    // index as they were, and the result is still 0.
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(kDirectOutItems[i])) {
            m_directOutButton->setText(text);
            m_directOutButton->update();
            (void)m_directOutPopup->setCurrentIndex(i);
            return 0;
        }
    }
    return 0;
}

void View_ChView::releaseButtonDirectOutPoint(UIWidgets::PAButton*)
{
    (void)readDirectOutPoint();
    // The list was created before the on button, so it has to be lifted over siblings that came
    // later. Its current item has just been set by readDirectOutPoint.
    m_directOutPopup->raise();
    (void)m_directOutPopup->popup(true);
}

void View_ChView::selectPopupMenunDirectOutPoint(int32_t index)
{
    // The index goes straight into kDirectOutItems, so a value outside 0 to 3 stops here, as does
    // an unbound slot 1.
    if (index < 0 || index >= 4 || modelData(1) == nullptr) {
        return;
    }
    // The write runs the mapping backwards, from item text to value. The button's own text is not
    // touched here; it follows when the change of slot 1 reaches readDirectOutPoint.
    UIWidgets::ValueMapper mapper;
    (void)mapper.setText(modelData(1), expression(1), QLatin1String(kDirectOutItems[index]));
}

// ---------------------------------------------------------------------------
// Buttons

HResult View_ChView::stepChannel(bool next)
{
    if (!m_selectedChannel.isValid()) {
        return 0x80000000u;
    }
    // The steps are taken on a copy. m_selectedChannel follows through slot 0 once the parameter
    // has changed, so a failed write leaves the view on its old channel.
    ZorvanChInfo channel = m_selectedChannel;
    // Bounded: there are never more channels than 64 per kind in 12 kinds.
    for (int guard = 0; guard < 1024; ++guard) {
        if (next) {
            (void)channel.moveNext();
        } else {
            (void)channel.movePrevious();
        }
        if (channel.getKind() != ZorvanChInfo::kMonitor) {
            break;
        }
    }
    // Still a monitor here means that the guard ran out, and an invalid channel that the stepping
    // led to none. Neither is written.
    if (!channel.isValid() || channel.getKind() == ZorvanChInfo::kMonitor) {
        return 0x80000000u;
    }
    return writeAddress(QLatin1String(kSelectedChannelAddress), HVariant(channel.encode()));
}

// Tag 104 steps forward; anything else, a null button included, steps back.
void View_ChView::releasedChIncDecButton(UIWidgets::PAButton* button)
{
    (void)stepChannel(button != nullptr && button->tag() == 104);
}

void View_ChView::releasedCloseButton(UIWidgets::PAButton*)
{
    (void)guiSystem()->closeView(QStringLiteral("LayerChView"), QStringLiteral("View_ChView"), true);
}

void View_ChView::releasedSettingRecallsafe(UIWidgets::PAButton*)
{
    (void)guiSystem()->openView(QStringLiteral("View_SettingRecallSafe"),
                                QVariantMap{{QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel)}}, true);
}

void View_ChView::releasedChAttributeButton(UIWidgets::PAButton*)
{
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardChAttribute"), QVariantMap(), false);
}

void View_ChView::chNamePlateMouseEvent(UIWidgets::PAWidget&, QMouseEvent& event, bool& returnConsumed)
{
    returnConsumed = true;
    if (QWidget* pencil = widgetByTag(102)) {
        // The plate passes its mouse events on to the pencil. The pencil gets a copy whose
        // accepted flag starts false, so what it does with the flag does not change the original
        // event. sendEvent delivers before it returns, which is why the copy may live on the
        // stack.
        QMouseEvent copy(event.type(), event.localPos(), event.windowPos(), event.screenPos(), event.button(),
                         event.buttons(), event.modifiers());
        copy.setAccepted(false);
        (void)QCoreApplication::sendEvent(pencil, &copy);
    }
}

// ---------------------------------------------------------------------------
// Focus

HResult View_ChView::focusFirstWidget()
{
    // The order is a ranking: the mark of the current module comes first, then the slider focused
    // last, then the fader. A view that is not current takes no focus and answers 0x80000000, so a
    // rebuild behind another view does not pull the focus away from it.
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    if (markCurrentModule()) {
        return 0;
    }
    // Visibility is checked because a rebuild may have hidden the widget since, as updatePan does
    // with the pan of an unpaired Mix.
    if (m_focusedWidget != nullptr && m_focusedWidget->isVisible()) {
        m_focusedWidget->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (auto* fader = findChild<QWidget*>(QStringLiteral("chview_slider_level")); fader != nullptr && fader->isVisible()) {
        fader->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

// The requested widget is ignored; the ranking in focusFirstWidget decides.
HResult View_ChView::setFocusTo(QWidget*) { return focusFirstWidget(); }

void View_ChView::focusEventViewWidget(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed)
{
    returnConsumed = false;
    // Losing the focus changes nothing, so m_focusedWidget still names the last slider used.
    // Gaining it clears the thumb marks, so that a slider and a thumb are not marked at the same
    // time.
    if (event.type() == QEvent::FocusIn) {
        m_focusedWidget = &widget;
        clearThumbMarks();
    }
}

void View_ChView::refreshFocus(uint8_t) { (void)focusFirstWidget(); }

// ---------------------------------------------------------------------------
// Menu

void View_ChView::installMenu() { (void)installChannelMenu(*contextMenu(), this, m_selectedChannel, &m_menuWithSends); }

void View_ChView::refreshMenus(bool quiet) { (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, quiet); }

void View_ChView::menuCopy()
{
    if (!hlib_failed(copyChannel(kCopyKindChannel, m_selectedChannel))) {
        refreshMenus(false);
    }
}

void View_ChView::menuCopyWithSend()
{
    if (!hlib_failed(copyChannel(kCopyKindChannelWithSends, m_selectedChannel))) {
        refreshMenus(false);
    }
}

void View_ChView::menuPaste()
{
    // A failed paste leaves the screen as it was. A paste selects no other channel, so the rebuild
    // is started here by hand instead of through slot 0.
    if (hlib_failed(pasteChannel(m_selectedChannel))) {
        return;
    }
    (void)fullRebuild();
    (void)applyChannel(m_mainThumbs);
    (void)applyChannel(m_subThumbs);
    (void)focusFirstWidget();
}

void View_ChView::menuDefault() { (void)askChannelDefault(*this, QStringLiteral("View_ChView"), m_selectedChannel); }

// ---------------------------------------------------------------------------
// Painting

void View_ChView::paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // The stepping buttons are touch areas over the plate's sides: only
    // their arrow shows, cyan while pressed.
    returnConsumed = true;
    const bool next = widget.tag() == 104;
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget.isHandled() ? QColor(QStringLiteral("#00c8e8")) : QColor(QStringLiteral("#dadada")));
    // On a button 60 wide the arrow's centre is 14 pixels from the outer edge: x 46 for next and x
    // 14 for previous. The factor d mirrors the shape, so the tip lies at 52 and at 8.
    const QPointF c(next ? widget.width() - 14.0 : 14.0, widget.height() / 2.0);
    const qreal d = next ? 1.0 : -1.0;
    const QPointF arrow[3] = {c + QPointF(-6 * d, -10), c + QPointF(6 * d, 0), c + QPointF(-6 * d, 10)};
    painter.drawPolygon(arrow, 3);
}

void View_ChView::paintCloseButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // The close face with its cross.
    returnConsumed = true;
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3,
                                    widget.isHandled() ? QStringLiteral(":/Setting/Background/stt_btn_close_handled")
                                                       : QStringLiteral(":/Setting/Background/stt_btn_close"));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#dadada")), 3, Qt::SolidLine, Qt::RoundCap));
    // QRectF gives the true middle, 25 for a width of 50, where the integer QRect would answer 24.
    // Both strokes reach 9 pixels from there in x and y.
    const QPointF c = QRectF(widget.rect()).center();
    painter.drawLine(c + QPointF(-9, -9), c + QPointF(9, 9));
    painter.drawLine(c + QPointF(-9, 9), c + QPointF(9, -9));
}

void View_ChView::paintPencilButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // The attribute keyboard's button: a pencil.
    returnConsumed = true;
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3,
                                    widget.isHandled() ? QStringLiteral(":/ChView/ChView_pencil_off_handled")
                                                       : QStringLiteral(":/ChView/ChView_pencil_off"));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#dadada")), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(widget.rect()).center();
    // The points run from the tip at the lower left up along the shaft and back; drawPolygon joins
    // the last one to the first.
    const QPointF body[5] = {c + QPointF(-8, 8), c + QPointF(-8, 4), c + QPointF(5, -9), c + QPointF(9, -5),
                             c + QPointF(-4, 8)};
    painter.drawPolygon(body, 5);
}

void View_ChView::paintSettingRecallSafeButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    // The face below is drawn 4 pixels in from the top and the bottom. The button starts at y 66
    // and is 52 high, so its face covers y 70 to 113, level with the frame of tag 106, while the
    // touch area stays taller.
    const bool handled = widget.isHandled();
    (void)UIWidgets::drawBackground(painter, widget.rect().adjusted(0, 4, 0, -4), 3,
                                    handled ? QStringLiteral(":/Common/Button/bt_jump_off_handled")
                                            : QStringLiteral(":/Common/Button/bt_jump_off"));
    // The jump arrow.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#dadada")), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(widget.rect()).center();
    painter.drawLine(c + QPointF(-9, 0), c + QPointF(8, 0));
    const QPointF head[3] = {c + QPointF(2, -6), c + QPointF(8, 0), c + QPointF(2, 6)};
    painter.drawPolyline(head, 3);
}

void View_ChView::recallSafeButtonPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    QPainter painter(&widget);
    // Value 0 is the safe switch and value 1 the target, the two addresses of tag 107 in the
    // table. The target counts just while the safe is on: a safe of 0 gives the off face, 1 with
    // target 0 light green, and 1 with another target cyan.
    const bool safe = widget.intValue(0) != 0;
    const bool partial = safe && widget.intValue(1) != 0;
    QString face = QStringLiteral(":/Common/Button/bt_off");
    QColor colour(QStringLiteral("#dadada"));
    int font = 13;
    if (partial) {
        face = QStringLiteral(":/ChView/ChView_tbtn_cyan_on");
        colour = Qt::white;
        font = 0;
    } else if (safe) {
        face = QStringLiteral(":/Common/Button/bt_lightgreen");
        colour = Qt::white;
    }
    // The handled look is found by adding a suffix, so each face name chosen above needs a second
    // image ending in "_handled".
    if (button != nullptr && button->isHandled()) {
        face += QStringLiteral("_handled");
    }
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3, face);
    // The icon box is 26 by 24 and centred in height: a button 42 high puts it at y 9. Just its
    // top left corner is used for the drawing.
    const QRect icon(10, (widget.height() - 24) / 2, 26, 24);
    (void)UIWidgets::drawPixmap(painter, icon.topLeft(), QStringLiteral(":/Common/Icon/icon_recallsafe"));
    (void)UIWidgets::drawText(painter, widget.rect(), QStringLiteral("Recall Safe"), font, colour, 132);
}

}  // namespace ZORVAN
