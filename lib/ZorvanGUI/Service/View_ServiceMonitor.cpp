/*
 * Builds a two-page service screen, cue/monitor and oscillator, from static descriptor tables and
 * keeps it in step with the model. The constructor creates the widgets first, since the set-up of
 * each page then finds them by tag to swap labels, attach popups and bind channel plates. Model
 * changes arrive by slot and lead to the update methods, which read the value again and adjust
 * captions, visibility and the menu. User choices go the other way: they write to the model, and
 * the display is then refreshed from it. m_page holds the last page value read and steers title,
 * focus, menu and saved state.
 */
#include "View_ServiceMonitor.h"

#include "ZorvanDelayUnits.h"

#include "Widget_ChNamePlate.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "ZorvanChNamePlates.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_ViewCourse.h"
#include "wmsg_WarningManager.h"

#include <QPainter>
#include <QStringList>

#include <cstring>
#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::ContainerProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

// Fixes the type at 32 bits, so the state values in the tables below are built as the same kind of
// HVariant as the values this view writes to the model.
HVariant smoInt(std::int32_t v) { return HVariant(v); }

constexpr const char* kSmoSource = "/Setup/Monitor:0/Source:0/Select:0";
// One stored delay serves four labels (frame, meter, feet, ms); assignDelayExpressions makes three
// of them show it in another unit.
constexpr const char* kSmoDelayTime = "/Setup/Monitor:0/Delay:0/Time:0";
constexpr const char* kSmoMonitorLevel = "/Setup/Monitor:0/Level:0/Level:0";
constexpr const char* kSmoOscLevel = "/Setup/Oscillator:0/Level:0";
constexpr const char* kSmoFrequency = "/Setup/Oscillator:0/SineWave:0/Frequency:0";
constexpr const char* kSmoWidth = "/Setup/Oscillator:0/BurstNoise:0/Width:0";
constexpr const char* kSmoInterval = "/Setup/Oscillator:0/BurstNoise:0/Interval:0";
// A prefix, not a full address: setUpOscPage appends each channel's relative address, so the
// trailing slash has to stay.
constexpr const char* kSmoSendAssign = "/Setup/Oscillator:0/SendAssign:0/";

// A radio or toggle with an off and an on face (nine-patch pictures).
#define SMO_BUTTON(type, text, offValue, offColour, offBg, offBgH, onValue, onColour, onBg, onBgH)               \
    {                                                                                                          \
        type, true, text, 132, 2,                                                                              \
            {{smoInt(offValue), 12, offColour, nullptr, nullptr, 3, offBg, offBgH},                            \
             {smoInt(onValue), 13, onColour, nullptr, nullptr, 3, onBg, onBgH}},                               \
            0                                                                                                  \
    }
// The off state carries 0 whatever the button. For the source buttons that is the same value as
// the on state of OFF, so a source that is off and the OFF button agree on what "no source" is.
#define SMO_TOGGLE(text, onValue, offBg, offBgH, onBg, onBgH) \
    SMO_BUTTON(0, text, 0, "#dadada", offBg, offBgH, onValue, "#181818", onBg, onBgH)

// Tab bar.
// Our tab pictures carry no lettering: the buttons name their pages.
const ButtonStateProperty kSmoTabCue = {3, true, "CUE/MONITOR", 132, 2,
    {{smoInt(-1), 13, "#ffffff", nullptr, nullptr, 2, ":/Service/Monitor/mon_bt_cue_off",
      ":/Service/Monitor/mon_bt_cue_off_handled"},
     {smoInt(0), 13, "#3d3d3d", nullptr, nullptr, 2, ":/Service/Monitor/mon_bt_cue_on",
      ":/Service/Monitor/mon_bt_cue_on_handled"}}, 0};
// Both tabs are bound to the page address and differ in their on value, 0 for the first and 1 for
// this one. updatePage compares with the same two numbers, so they must change together.
const ButtonStateProperty kSmoTabOsc = {3, true, "OSCILLATOR", 132, 2,
    {{smoInt(-1), 13, "#ffffff", nullptr, nullptr, 2, ":/Service/Monitor/mon_bt_osc_off",
      ":/Service/Monitor/mon_bt_osc_off_handled"},
     {smoInt(1), 13, "#3d3d3d", nullptr, nullptr, 2, ":/Service/Monitor/mon_bt_osc_on",
      ":/Service/Monitor/mon_bt_osc_on_handled"}}, 0};
const ContainerProperty kSmoContainer = {0};

// CUE/MONITOR page.
const ButtonStateProperty kSmoMixCue = SMO_BUTTON(3, "Mix CUE", -1, "#dadada", ":/Common/Button/bt_l_off",
                                                  ":/Common/Button/bt_l_on_handled", 0, "#181818",
                                                  ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled");
// Shares its address with Mix CUE: 0 lights that button and 1 lights this one, while -1 as the off
// value matches neither.
const ButtonStateProperty kSmoLastCue = SMO_BUTTON(3, "Last CUE", -1, "#dadada", ":/Common/Button/bt_r_off",
                                                   ":/Common/Button/bt_r_on_handled", 1, "#181818",
                                                   ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled");
// Has no text of its own because both pull-down buttons get their caption at run time, from
// updateCuePointDisplay and updateOscModeDisplay.
const ButtonStateProperty kSmoPullDown = {2, false, nullptr, 132, 1,
    {{smoInt(0), 12, "white", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
      ":/Common/PullDown/pulldown_bt_handled"},
     {smoInt(1), 0, "lightgray", nullptr, nullptr, 1, "lightgray", "cyan"}}, 0};
// Its on value is 0, so it cannot use 0 for off as the other source buttons do and takes -1. The
// source values are 0 OFF, 1 STEREO, 2 SUB, 3 ST IN 1, 4 ST IN 2, 5 USB and 6 Playback;
// paintButtonMonitorOff relies on 6 being the highest.
const ButtonStateProperty kSmoSourceOff =
    SMO_BUTTON(0, "OFF", -1, "#dadada", ":/Common/Button/bt_r_large_off", ":/Common/Button/bt_r_large_off_handled", 0,
               "#181818", ":/Common/Button/bt_r_large_on", ":/Common/Button/bt_r_large_on_handled");
const ButtonStateProperty kSmoStereo = SMO_TOGGLE("STEREO", 1, ":/Common/Button/bt_l_top_off",
                                                  ":/Common/Button/bt_l_top_off_handled", ":/Common/Button/bt_l_top_on",
                                                  ":/Common/Button/bt_l_top_on_handled");
const ButtonStateProperty kSmoSub = SMO_TOGGLE("SUB", 2, ":/Common/Button/bt_l_btm_off",
                                               ":/Common/Button/bt_l_btm_off_handled", ":/Common/Button/bt_l_btm_on",
                                               ":/Common/Button/bt_l_btm_on_handled");
#define SMO_CENTRE(text, value)                                                                             \
    SMO_TOGGLE(text, value, ":/Common/Button/bt_c_off", ":/Common/Button/bt_c_on_handled", ":/Common/Button/bt_c_on", \
               ":/Common/Button/bt_c_on_handled")
const ButtonStateProperty kSmoStIn1 = SMO_CENTRE("ST IN 1", 3);
const ButtonStateProperty kSmoStIn2 = SMO_CENTRE("ST IN 2", 4);
// Playback is 6 and USB 5, the reverse of their order on the screen, where Playback stands above
// USB. The value counts here, not the position.
const ButtonStateProperty kSmoPlayback = SMO_CENTRE("Playback", 6);
const ButtonStateProperty kSmoUsb = SMO_CENTRE("USB 33/34", 5);
#define SMO_SWITCH(text) \
    SMO_TOGGLE(text, 1, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled", ":/Common/Button/bt_on", \
               ":/Common/Button/bt_on_handled")
const ButtonStateProperty kSmoMono = SMO_SWITCH("Mono");
const ButtonStateProperty kSmoDelayOn = SMO_SWITCH("Delay");
const ButtonStateProperty kSmoOutOn = SMO_SWITCH("ON");
const ButtonStateProperty kSmoClearCue = {2, false, "Clear CUE", 132, 1,
    {{smoInt(0), 12, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {smoInt(1), 0, "lightgray", nullptr, nullptr, 1, "lightgray", "cyan"}}, 0};

const LabelProperty kSmoCueInputPoint = {false, 13, "white", 132, "PFL", smoInt(0), 3,
                                         ":/Common/TextBox/textbox_static"};
// The text is null because these labels show the value of the parameter they are bound to. The
// captions below carry fixed text and no address.
const LabelProperty kSmoValue = {true, 11, "white", 132, nullptr, smoInt(0), 0, nullptr};
const LabelProperty kSmoValue13 = {true, 13, "white", 132, nullptr, smoInt(0), 0, nullptr};
#define SMO_STATIC(name, text) const LabelProperty name = {false, 12, "#b4b4b4", 130, text, smoInt(0), 0, nullptr}
SMO_STATIC(kSmoMode, "Mode");
SMO_STATIC(kSmoInput, "Input");
SMO_STATIC(kSmoOutput, "Output");
SMO_STATIC(kSmoPflTrim, "PFL Trim");
SMO_STATIC(kSmoFrequencyCaption, "Frequency");
SMO_STATIC(kSmoWidthCaption, "Width");
SMO_STATIC(kSmoIntervalCaption, "Interval");
const LabelProperty kSmoOutputCentred = {false, 12, "#b4b4b4", 132, "Output", smoInt(0), 0, nullptr};
const LabelProperty kSmoEmptyCentred = {false, 12, "#b4b4b4", 132, "", smoInt(0), 0, nullptr};
const LabelProperty kSmoFrameUnit = {false, 10, "#bebebe", 129, "frame", smoInt(0), 0, nullptr};
const LabelProperty kSmoMeterUnit = {false, 10, "#bebebe", 129, "meter", smoInt(0), 0, nullptr};
const LabelProperty kSmoFeetUnit = {false, 8, "#bebebe", 129, "feet", smoInt(0), 0, nullptr};
const LabelProperty kSmoMsUnit = {false, 10, "#bebebe", 129, "ms", smoInt(0), 0, nullptr};

const SliderStateProperty kSmoVerticalSlider = {
    2, {smoInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {smoInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {smoInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};
const SliderStateProperty kSmoHorizontalSlider = {
    1, {smoInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {smoInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 44, 46, 0, true,
    1.0f,
    {smoInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

// The left and right meters differ in the seventh value alone, 0 here and 1 in the next record;
// everything else has to stay equal for the pair to look alike.
const MeterProperty kSmoMonitorMeterL = {2, false, 50, 0, 9, 23, 0, 2, ":/Common/Meter/meter_standard_fg", 2,
                                         ":/Common/Meter/meter_standard_bg", 9};
const MeterProperty kSmoMonitorMeterR = {2, false, 50, 0, 9, 23, 1, 2, ":/Common/Meter/meter_standard_fg", 2,
                                         ":/Common/Meter/meter_standard_bg", 9};
const MeterProperty kSmoOscMeter = {2, false, 50, 0, 3, 24, 0, 2, ":/Common/Meter/meter_standard_fg", 2,
                                    ":/Common/Meter/meter_standard_bg", 9};

#define SMO_PICTURE(name, path) const FaceProperty name = {smoInt(0), 2, path}
SMO_PICTURE(kSmoLineV, ":/Common/Background/bg_line_v");
SMO_PICTURE(kSmoOverText, ":/Common/Meter/meter_text_over");
SMO_PICTURE(kSmoTitleCue, ":/Service/Monitor/moni_ttl_cue");
SMO_PICTURE(kSmoTitleMonitor, ":/Service/Monitor/moni_ttl_monitor");
SMO_PICTURE(kSmoMeterBack, ":/ChView/ChView_bg_meter");
const FaceProperty kSmoGrey = {smoInt(0), 1, "#808080"};

// The four plate looks differ in the fourth value alone. The special ones go to corners of the
// send grid: tag 205 top left, 212 top right and 221 bottom left. The last row is one plate short,
// so there is no look for a bottom right corner.
const ChNamePlateProperty kSmoSendPlate = {-1, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSmoSendPlateTL = {-1, -1, 0, 1, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSmoSendPlateTR = {-1, -1, 0, 2, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSmoSendPlateBL = {-1, -1, 0, 4, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};

// Stands for the three address fields of a record in one macro argument. It works because SMO_REC
// receives it unexpanded; a macro that took it as its own parameter and passed it on to SMO_REC
// would split it into three arguments and fail to compile.
#define SMO_NONE nullptr, nullptr, nullptr
#define SMO_AT(a) a, nullptr, nullptr
// Covers records with at most one address and no children. The containers are written out in full
// because their last field names a child table, and the delay frame label because it needs a
// second address.
#define SMO_REC(type, name, tag, x, y, w, h, at, click, focus, opaque, look) \
    {type, name, tag, x, y, w, h, at, click, focus, opaque, nullptr, nullptr, look, nullptr}
// Decorations and captions that are not looked up later have tag 0. Many widgets share that tag,
// so a search for 0 would just give the first of them.
#define SMO_DECOR(x, y, w, h, look) SMO_REC(kZwBase, nullptr, 0, x, y, w, h, SMO_NONE, false, false, false, look)
#define SMO_CAPTION(x, y, w, h, look) SMO_REC(kZwLabel, nullptr, 0, x, y, w, h, SMO_NONE, false, false, false, look)
// Closes every table. The factory is handed a bare pointer without a count, so a table lacking
// this record would be read past its end.
#define SMO_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMO_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}

// Positions count from the container's corner: the two tabs are 182 wide and start at 0 and 182,
// filling 364 of the 370 pixels of the container that stands at x 218.
const ZorvanWidgetDescriptor kSmoTabs[] = {
    SMO_REC(kZwButton, "CUE/MONITOR", 10, 0, 0, 182, 45, SMO_AT(View_ServiceMonitor::kPageAddress), true, false,
            false, &kSmoTabCue),
    SMO_REC(kZwButton, "OSCILLATOR", 11, 182, 0, 182, 45, SMO_AT(View_ServiceMonitor::kPageAddress), true, false,
            false, &kSmoTabOsc),
    SMO_END,
};

// The labels tagged 112 to 117 are placeholders: setUpCuePage replaces them with focusable labels
// that take over geometry, font, tag, name and parameters. A change to one of these records
// therefore still reaches the screen, except for properties that are not copied there.
const ZorvanWidgetDescriptor kSmoCuePage[] = {
    SMO_DECOR(485, 30, 1, 343, &kSmoLineV),
    SMO_DECOR(646, 30, 1, 343, &kSmoLineV),
    SMO_DECOR(10, 18, 474, 26, &kSmoTitleCue),
    SMO_DECOR(10, 230, 474, 26, &kSmoTitleMonitor),
    SMO_DECOR(511, 91, 107, 1, &kSmoGrey),
    SMO_DECOR(700, 108, 30, 203, &kSmoMeterBack),
    SMO_DECOR(673, 82, 31, 11, &kSmoOverText),
    SMO_CAPTION(74, 57, 48, 42, &kSmoMode),
    SMO_CAPTION(48, 115, 74, 42, &kSmoInput),
    SMO_CAPTION(48, 171, 74, 42, &kSmoOutput),
    SMO_CAPTION(248, 117, 84, 42, &kSmoPflTrim),
    SMO_CAPTION(248, 171, 84, 42, &kSmoPflTrim),
    // Clear of the close button above it, centred over the ON button.
    SMO_CAPTION(673, 0, 66, 23, &kSmoOutputCentred),
    SMO_CAPTION(592, 188, 50, 18, &kSmoFrameUnit),
    SMO_CAPTION(592, 236, 50, 18, &kSmoMeterUnit),
    SMO_CAPTION(592, 284, 50, 18, &kSmoFeetUnit),
    SMO_CAPTION(592, 331, 50, 18, &kSmoMsUnit),
    SMO_REC(kZwButton, "Mix CUE", 100, 133, 56, 120, 42, SMO_AT("/Setup/Cue:0/Mode:0"), true, false, false,
            &kSmoMixCue),
    SMO_REC(kZwButton, "Last CUE", 101, 253, 56, 120, 42, SMO_AT("/Setup/Cue:0/Mode:0"), true, false, false,
            &kSmoLastCue),
    SMO_REC(kZwLabel, "CueInputPoint", 119, 127, 112, 108, 48, SMO_AT("/Setup/Cue:0/Input:0/Point:0"), false, false,
            false, &kSmoCueInputPoint),
    SMO_REC(kZwButton, "CueOutputPoint", 102, 131, 171, 100, 42, SMO_AT(View_ServiceMonitor::kCuePointAddress), true,
            false, false, &kSmoPullDown),
    SMO_REC(kZwLabel, "pfl_trim_input", 116, 339, 114, 95, 48, SMO_AT("/Setup/Cue:0/Input:0/Trim:0"), true, true,
            false, &kSmoValue),
    SMO_REC(kZwLabel, "pfl_trim_output", 117, 339, 168, 95, 48, SMO_AT("/Setup/Cue:0/Output:0/Trim:0"), true, true,
            false, &kSmoValue),
    SMO_REC(kZwButton, "OFF", 103, 383, 271, 70, 92, SMO_AT(kSmoSource), true, false, false, &kSmoSourceOff),
    SMO_REC(kZwButton, "STEREO", 104, 49, 271, 112, 50, SMO_AT(kSmoSource), true, false, false, &kSmoStereo),
    SMO_REC(kZwButton, "SUB", 105, 49, 317, 112, 46, SMO_AT(kSmoSource), true, false, false, &kSmoSub),
    SMO_REC(kZwButton, "ST IN 1", 106, 160, 271, 112, 50, SMO_AT(kSmoSource), true, false, false, &kSmoStIn1),
    SMO_REC(kZwButton, "ST IN 2", 107, 160, 317, 112, 46, SMO_AT(kSmoSource), true, false, false, &kSmoStIn2),
    SMO_REC(kZwButton, "Playback", 109, 272, 271, 112, 50, SMO_AT(kSmoSource), true, false, false, &kSmoPlayback),
    SMO_REC(kZwButton, "USB 33/34", 108, 272, 317, 112, 46, SMO_AT(kSmoSource), true, false, false, &kSmoUsb),
    SMO_REC(kZwButton, "Mono", 110, 511, 25, 110, 42, SMO_AT("/Setup/Monitor:0/Mode:0/Mono:0"), true, false, false,
            &kSmoMono),
    SMO_REC(kZwButton, "Delay", 111, 511, 115, 110, 42, SMO_AT("/Setup/Monitor:0/Delay:0/On:0"), true, false, false,
            &kSmoDelayOn),
    {kZwLabel, "monitor_label_delay_frame", 112, 496, 171, 95, 48, kSmoDelayTime,
     "/ConsoleSetup/Preference:0/Delay:0/Frame:0", nullptr, true, true, false, nullptr, nullptr, &kSmoValue,
     nullptr},
    SMO_REC(kZwLabel, "monitor_label_delay_meter", 113, 496, 219, 95, 48, SMO_AT(kSmoDelayTime), true, true, false,
            &kSmoValue),
    SMO_REC(kZwLabel, "monitor_label_delay_feet", 114, 496, 267, 95, 48, SMO_AT(kSmoDelayTime), true, true, false,
            &kSmoValue),
    SMO_REC(kZwLabel, "monitor_label_delay_msec", 115, 496, 315, 95, 48, SMO_AT(kSmoDelayTime), true, true, false,
            &kSmoValue),
    SMO_REC(kZwButton, "MonitorOn", 122, 678, 25, 63, 42, SMO_AT("/Setup/Monitor:0/Out:0/On:0"), true, false, false,
            &kSmoOutOn),
    SMO_REC(kZwLabel, "MonitorLevel", 124, 712, 77, 55, 20, SMO_AT(kSmoMonitorLevel), false, false, false,
            &kSmoValue),
    SMO_REC(kZwSlider, "monitor_slider", 123, 718, 99, 44, 220, SMO_AT(kSmoMonitorLevel), true, true, false,
            &kSmoVerticalSlider),
    SMO_REC(kZwButton, "Clear CUE", 127, 661, 321, 110, 42, SMO_NONE, true, false, false, &kSmoClearCue),
    SMO_REC(kZwMeter, "MonitorMeterL", 125, 680, 110, 8, 198, SMO_NONE, false, false, true, &kSmoMonitorMeterL),
    SMO_REC(kZwMeter, "MonitorMeterR", 126, 690, 110, 8, 198, SMO_NONE, false, false, true, &kSmoMonitorMeterR),
    SMO_END,
};

// The record has no address, because the tag decides the channel: setUpOscPage maps it with
// sendPlateChannel and binds the plate afterwards. A new plate needs a tag that sendPlateChannel
// knows, otherwise it stays unbound.
#define SMO_PLATE(tag, x, y, look) \
    SMO_REC(kZwChNamePlate, "SendAssign", tag, x, y, 78, 53, SMO_NONE, true, false, false, look)

// The send plates form a grid with steps of 81 across and 56 down: the eighth column is at 29 + 7
// * 81 = 596 and the third row at 180 + 2 * 56 = 292. Tags 228 to 230 belong to the sine wave and
// 231 to 236 to burst noise. The two groups overlap on the screen, so updateOscModeDisplay must
// never show both at once.
const ZorvanWidgetDescriptor kSmoOscPage[] = {
    SMO_DECOR(685, 7, 1, 343, &kSmoLineV),
    SMO_DECOR(289, 56, 1, 75, &kSmoGrey),
    SMO_DECOR(714, 143, 30, 203, &kSmoMeterBack),
    SMO_DECOR(691, 117, 31, 11, &kSmoOverText),
    SMO_CAPTION(42, 79, 48, 31, &kSmoMode),
    SMO_CAPTION(695, 22, 77, 23, &kSmoEmptyCentred),
    SMO_REC(kZwButton, "OscMode", 200, 96, 73, 167, 42, SMO_AT(View_ServiceMonitor::kOscModeAddress), true, false,
            false, &kSmoPullDown),
    SMO_PLATE(205, 29, 180, &kSmoSendPlateTL), SMO_PLATE(206, 110, 180, &kSmoSendPlate),
    SMO_PLATE(207, 191, 180, &kSmoSendPlate), SMO_PLATE(208, 272, 180, &kSmoSendPlate),
    SMO_PLATE(209, 353, 180, &kSmoSendPlate), SMO_PLATE(210, 434, 180, &kSmoSendPlate),
    SMO_PLATE(211, 515, 180, &kSmoSendPlate), SMO_PLATE(212, 596, 180, &kSmoSendPlateTR),
    SMO_PLATE(213, 29, 236, &kSmoSendPlate),  SMO_PLATE(214, 110, 236, &kSmoSendPlate),
    SMO_PLATE(215, 191, 236, &kSmoSendPlate), SMO_PLATE(216, 272, 236, &kSmoSendPlate),
    SMO_PLATE(217, 353, 236, &kSmoSendPlate), SMO_PLATE(218, 434, 236, &kSmoSendPlate),
    SMO_PLATE(219, 515, 236, &kSmoSendPlate), SMO_PLATE(220, 596, 236, &kSmoSendPlate),
    SMO_PLATE(221, 29, 292, &kSmoSendPlateBL), SMO_PLATE(222, 110, 292, &kSmoSendPlate),
    SMO_PLATE(223, 191, 292, &kSmoSendPlate), SMO_PLATE(224, 272, 292, &kSmoSendPlate),
    SMO_PLATE(225, 353, 292, &kSmoSendPlate), SMO_PLATE(226, 434, 292, &kSmoSendPlate),
    SMO_PLATE(227, 515, 292, &kSmoSendPlate),
    SMO_REC(kZwLabel, nullptr, 228, 304, 77, 86, 30, SMO_NONE, false, false, false, &kSmoFrequencyCaption),
    SMO_REC(kZwLabel, nullptr, 231, 304, 52, 86, 30, SMO_NONE, false, false, false, &kSmoWidthCaption),
    SMO_REC(kZwLabel, nullptr, 234, 304, 101, 86, 30, SMO_NONE, false, false, false, &kSmoIntervalCaption),
    SMO_REC(kZwSlider, "OSC_SINE WAVE PRM FREQ", 229, 391, 68, 230, 46, SMO_AT(kSmoFrequency), true, true, false,
            &kSmoHorizontalSlider),
    SMO_REC(kZwSlider, "OSC_BURST NOISE PRM WIDTH", 232, 391, 44, 230, 46, SMO_AT(kSmoWidth), true, true, false,
            &kSmoHorizontalSlider),
    SMO_REC(kZwSlider, "OSC_BURST NOISE PRM INTERVAL", 235, 391, 94, 230, 46, SMO_AT(kSmoInterval), true, true, false,
            &kSmoHorizontalSlider),
    SMO_REC(kZwLabel, "SINE WAVE PRM FREQ", 230, 615, 74, 60, 33, SMO_AT(kSmoFrequency), false, false, false,
            &kSmoValue13),
    SMO_REC(kZwLabel, "BURST NOISE PRM WIDTH", 233, 615, 50, 60, 34, SMO_AT(kSmoWidth), false, false, false,
            &kSmoValue13),
    SMO_REC(kZwLabel, "BURST NOISE PRM INTERVAL", 236, 615, 100, 60, 33, SMO_AT(kSmoInterval), false, false, false,
            &kSmoValue13),
    SMO_REC(kZwButton, "OscOn", 201, 703, 51, 63, 42, SMO_AT("/Volatile/Oscillator:0/On:0"), true, false, false,
            &kSmoOutOn),
    SMO_REC(kZwLabel, "OscLevel", 203, 724, 111, 56, 20, SMO_AT(kSmoOscLevel), false, false, false, &kSmoValue),
    SMO_REC(kZwSlider, "osc_slider_level", 202, 735, 138, 44, 222, SMO_AT(kSmoOscLevel), true, true, false,
            &kSmoVerticalSlider),
    SMO_REC(kZwMeter, "OscMeter", 0, 704, 145, 8, 198, SMO_NONE, false, false, true, &kSmoOscMeter),
    SMO_END,
};

// Both pages take the same rectangle below the tab bar, and updatePage shows one and hides the
// other. Their container tags are what the two set-up methods search for.
const ZorvanWidgetDescriptor kSmoTable[] = {
    {kZwContainer, "Common", 0, 218, 11, 370, 45, SMO_NONE, false, false, false, nullptr, nullptr, &kSmoContainer,
     kSmoTabs},
    {kZwContainer, "CueMonitor", View_ServiceMonitor::kTagCuePage, 0, 50, 780, 400, SMO_NONE, false, false, false,
     nullptr, nullptr, &kSmoContainer, kSmoCuePage},
    {kZwContainer, "Oscillator", View_ServiceMonitor::kTagOscPage, 0, 50, 780, 400, SMO_NONE, false, false, false,
     nullptr, nullptr, &kSmoContainer, kSmoOscPage},
    SMO_END,
};

// SLOT() turns the method name into a string that is resolved at run time, so renaming
// menuClearAll would still compile but leave this entry without effect. updateMenuItem blanks or
// fills the Clear All entry according to the page.
const ZorvanContextMenuEntry kSmoMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuClearAll())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// Ties the string stored in the model to the one shown to the user. The two differ, so the shown
// text must not be written to the model.
struct SmoMode {
    // The exact string kept at the mode address; oscModeIndex compares it with case.
    const char* value;
    // The wording in the popup and on the pull-down button.
    const char* text;
};
// The order is also the order of the popup rows, and the index has meaning elsewhere:
// updateOscModeDisplay takes 0 for the sine controls and 2 for the burst controls. Reordering the
// rows means changing that method too.
const SmoMode kSmoModes[3] = {{"SINE 1CH", "SINE WAVE"}, {"PINK", "PINK NOISE"}, {"BURST", "BURST NOISE"}};
// The index is the stored cue point value itself, 0 for PFL and 1 for AFL, which is also the popup
// row.
const char* const kSmoCuePoints[2] = {"PFL", "AFL"};

// Searches the whole tree below root and returns the first widget with the tag, so a tag has to be
// unique within the page searched. The root itself is not examined.
UIWidgets::PAWidget* smoChildByTag(QWidget* root, int tag)
{
    // Lets callers pass a page that was not found: the lookup then gives null, which they handle
    // in the same way as a missing widget.
    if (root == nullptr) {
        return nullptr;
    }
    for (UIWidgets::PAWidget* w : root->findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() == static_cast<std::uint32_t>(tag)) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

const ZorvanWidgetDescriptor* View_ServiceMonitor::viewTable() { return kSmoTable; }

// Gives null for an index outside 0 to 2, so callers have to test the result before using it as a
// string.
const char* View_ServiceMonitor::oscModeValue(int index)
{
    return index >= 0 && index < 3 ? kSmoModes[index].value : nullptr;
}

const char* View_ServiceMonitor::oscModeText(int index)
{
    return index >= 0 && index < 3 ? kSmoModes[index].text : nullptr;
}

// The reverse of oscModeValue. "BURST" gives 2; an empty or unknown string gives -1, which
// updateOscModeDisplay turns into a blank caption with no parameter controls.
int View_ServiceMonitor::oscModeIndex(const QString& value)
{
    for (int i = 0; i < 3; ++i) {
        if (value == QLatin1String(kSmoModes[i].value)) {
            return i;
        }
    }
    return -1;
}

// Splits the plate tags into runs, each counted from its own start: 205 to 212 are mixes 0 to 7,
// 213 to 224 stereo mixes 0 to 11, 225 and 226 stereo 0 and 1, and 227 mono. Tag 218, for
// instance, gives stereo mix 5. Other tags give a default channel, which setUpOscPage recognises
// by its kind and skips.
ZorvanChInfo View_ServiceMonitor::sendPlateChannel(int tag)
{
    if (tag >= 205 && tag <= 212) {
        return ZorvanChInfo(ZorvanChInfo::kMix, tag - 205);
    }
    if (tag >= 213 && tag <= 224) {
        return ZorvanChInfo(ZorvanChInfo::kStMix, tag - 213);
    }
    if (tag == 225 || tag == 226) {
        return ZorvanChInfo(ZorvanChInfo::kStereo, tag - 225);
    }
    if (tag == 227) {
        return ZorvanChInfo(ZorvanChInfo::kMono, 0);
    }
    return ZorvanChInfo();
}

// Turns milliseconds into seconds with one decimal: 1500 gives "1.5" and 10000 gives "10.0". The
// least width of 2 never pads, since the shortest result has three characters.
QString View_ServiceMonitor::widthText(std::uint32_t milliseconds)
{
    return QStringLiteral("%1").arg(static_cast<double>(milliseconds) / 1000.0, 2, 'f', 1);
}

View_ServiceMonitor::View_ServiceMonitor(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent)
{
    setObjectName(QStringLiteral("View_ServiceMonitor"));
    // The widgets have to exist before the set-up methods run, because those find them by tag. The
    // plates are likewise collected after setUpOscPage has bound them.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, viewTable());
    (void)setParameterName(QLatin1String(kPageAddress), kSlotPage, false);
    (void)setParameterName(QLatin1String(kCuePointAddress), kSlotCuePoint, false);
    (void)setParameterName(QLatin1String(kOscModeAddress), kSlotOscMode, false);
    (void)setParameterName(QLatin1String(kSmoSource), kSlotSource, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount/CurrentUserIndex"), kSlotUser, false);
    // The oscillator page is set up only when the cue page was found; a failure there also skips
    // the oscillator popup and the send plate bindings.
    if (!hlib_failed(setUpCuePage())) {
        (void)setUpOscPage();
    }
    (void)contextMenu()->setItems(this, kSmoMenu);
    (void)collectChNamePlates(m_namePlates, this);
    setServiceNumber(kServiceMonitor);
}

View_ServiceMonitor::~View_ServiceMonitor() = default;

// The search takes a non-const root, hence the cast; the lookup itself changes nothing, but the
// caller does receive a widget it can modify.
UIWidgets::PAWidget* View_ServiceMonitor::widgetByTag(int tag) const
{
    return smoChildByTag(const_cast<View_ServiceMonitor*>(this), tag);
}

// Makes a hidden popup for a button and connects the button to pressPopupMenuButton. Gives null
// when the button is missing or memory runs out; the callers keep that null and check it before
// each use.
Widget_PopupMenu* View_ServiceMonitor::createPullDown(UIWidgets::PAButton* button, const QStringList& items)
{
    if (button == nullptr) {
        return nullptr;
    }
    // The anchor is the middle of the button's lower edge in the view's coordinates, as the popup
    // belongs to the view and not to the page. For the cue point button, 100 by 42 at (131, 171)
    // on a page at y 50, this is (181, 263), and the 200 wide panel starts at x 81.
    const QPoint centre = button->mapTo(this, QPoint(button->width() / 2, button->height()));
    const QRect panel(centre.x() - 100, centre.y(), 200, Widget_PopupMenu::heightForItems(items.size()));
    auto* menu = new (std::nothrow) Widget_PopupMenu(this, panel, items, -1);
    if (menu != nullptr) {
        // Stays hidden until pressPopupMenuButton opens it. The update methods set its current row
        // later, from the model.
        menu->hide();
        (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceMonitor::pressPopupMenuButton);
    }
    return menu;
}

HResult View_ServiceMonitor::setUpCuePage()
{
    m_cuePage = smoChildByTag(this, kTagCuePage);
    if (m_cuePage == nullptr) {
        return 0x80000000u;
    }
    // Relies on the four delay labels and the two trim labels having consecutive tags, in the
    // order frame, meter, feet, ms, input trim, output trim.
    for (int tag = kTagDelayFrame; tag <= kTagTrimOutput; ++tag) {
        // A missing label, or a widget of another class under this tag, is passed over, and the
        // rest are still replaced.
        auto* old = qobject_cast<UIWidgets::PALabel*>(smoChildByTag(m_cuePage, tag));
        if (old == nullptr) {
            continue;
        }
        // The new label gets the same parent as the old one, so the copied geometry means the same
        // place.
        auto* label = new (std::nothrow) Widget_FocusableLabel(old->parentWidget());
        if (label == nullptr) {
            continue;
        }
        label->setGeometry(old->geometry());
        (void)label->setFontId(old->fontId());
        label->setTag(old->tag());
        label->setObjectName(old->objectName());
        label->setClickable(true);
        (void)label->setParameterList(old->parameterList());
        // The four delay labels open the delay keyboard; the two trim labels that follow them open
        // the trim keyboard.
        if (tag <= kTagDelayMs) {
            (void)connect(label, &Widget_FocusableLabel::releasedOnFocus, this,
                          &View_ServiceMonitor::openKeyboardDelayTime);
        } else {
            (void)connect(label, &Widget_FocusableLabel::releasedOnFocus, this, &View_ServiceMonitor::openKeyboardPLF);
        }
        label->show();
        // Deleted at once, after everything has been copied: while both labels existed they would
        // share a tag, and smoChildByTag would find the old one first.
        delete old;
    }
    // The items must stay in the order of kSmoCuePoints, because the row chosen is written to the
    // model as the value.
    m_cuePointMenu = createPullDown(qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_cuePage, kTagCuePointButton)),
                                    QStringList{QLatin1String(kSmoCuePoints[0]), QLatin1String(kSmoCuePoints[1])});
    if (m_cuePointMenu != nullptr) {
        (void)connect(m_cuePointMenu, &Widget_PopupMenu::selected, this,
                      &View_ServiceMonitor::selectPopupMenuCuePointOutput);
    }
    auto* clear = qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_cuePage, kTagClearCue));
    if (clear != nullptr) {
        (void)connect(clear, &UIWidgets::PAButton::released, this, &View_ServiceMonitor::releasedCueClearButton);
    }
    // On this model the two ST IN buttons shrink to one: the first is renamed, the second hidden.
    // The OFF button also gets its own painting here, so that isMonitorOffLit decides when it is
    // lit; other models keep the look from the table.
    if (ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack) {
        auto* stIn1 = qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_cuePage, kTagStIn1));
        if (stIn1 != nullptr) {
            stIn1->setText(QStringLiteral("ST IN"));
        }
        if (UIWidgets::PAWidget* stIn2 = smoChildByTag(m_cuePage, kTagStIn2)) {
            stIn2->hide();
        }
        if (UIWidgets::PAWidget* off = smoChildByTag(m_cuePage, kTagSourceOff)) {
            (void)connect(off, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ServiceMonitor::paintButtonMonitorOff);
        }
    }
    return 0;
}

// Expects the widgets of the page to exist. It reports failure when the page is missing, but a
// missing label, button or plate is simply left out.
HResult View_ServiceMonitor::setUpOscPage()
{
    m_oscPage = smoChildByTag(this, kTagOscPage);
    if (m_oscPage == nullptr) {
        return 0x80000000u;
    }
    // The parameter holds milliseconds while the screen shows seconds, so the label is painted by
    // paintLabelWidth.
    if (UIWidgets::PAWidget* width = smoChildByTag(m_oscPage, kTagWidthLabel)) {
        (void)connect(width, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ServiceMonitor::paintLabelWidth);
    }
    // The rows follow kSmoModes, so that a popup row can be used directly as an index into it by
    // selectPopupMenuOscMode.
    QStringList modes;
    for (const SmoMode& m : kSmoModes) {
        modes << QLatin1String(m.text);
    }
    m_oscModeMenu =
        createPullDown(qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_oscPage, kTagOscModeButton)), modes);
    if (m_oscModeMenu != nullptr) {
        (void)connect(m_oscModeMenu, &Widget_PopupMenu::selected, this, &View_ServiceMonitor::selectPopupMenuOscMode);
    }
    for (Widget_ChNamePlate* plate : m_oscPage->findChildren<Widget_ChNamePlate*>()) {
        const ZorvanChInfo channel = sendPlateChannel(static_cast<int>(plate->tag()));
        // A plate whose tag stands for no channel must not be bound, since it has no address to
        // append to the prefix.
        if (channel.getKind() == ZorvanChInfo::kNone) {
            continue;
        }
        (void)plate->setChInfo(channel);
        (void)plate->setStateLinked(true);
        (void)plate->setParameterName(QLatin1String(kSmoSendAssign) +
                                          QString::fromStdString(channel.getText(ZorvanChInfo::kStyleRelativeAddress)),
                                      0, true);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pages and displays

HResult View_ServiceMonitor::updatePage()
{
    // Read from the model each time. m_page takes the value even when it is out of range; the
    // pages then keep their visibility and the method reports failure.
    const std::int32_t value = intValue(kSlotPage);
    m_page = value;
    if (value < 0 || value >= 2) {
        return 0x80000000u;
    }
    if (m_cuePage != nullptr) {
        m_cuePage->setVisible(value == 0);
    }
    if (m_oscPage != nullptr) {
        m_oscPage->setVisible(value == 1);
    }
    // Refreshes the pull-down of the page being shown; onRefresh covers both.
    if (value == 1) {
        updateOscModeDisplay();
    } else {
        updateCuePointDisplay();
    }
    return 0;
}

// Shows PFL when the value is absent, unreadable or neither 0 nor 1; in those cases the popup
// keeps the row it had.
void View_ServiceMonitor::updateCuePointDisplay()
{
    QString text = QLatin1String(kSmoCuePoints[0]);
    HVariant v;
    if (modelData(kSlotCuePoint) != nullptr && !hlib_failed(value(v, kSlotCuePoint)) && v.isValid()) {
        const std::int32_t point = v.toInt();
        // Guards the index into kSmoCuePoints, which has two entries.
        if (point == 0 || point == 1) {
            text = QLatin1String(kSmoCuePoints[point]);
            if (m_cuePointMenu != nullptr) {
                (void)m_cuePointMenu->setCurrentIndex(point);
            }
        }
    }
    auto* button = qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_cuePage, kTagCuePointButton));
    if (button != nullptr) {
        button->setText(text);
        button->update();
    }
}

// Reads the mode once and derives three things from it: the popup row, the button caption and
// which parameter controls are visible. With no readable value the string stays empty and the
// index becomes -1.
void View_ServiceMonitor::updateOscModeDisplay()
{
    HVariant v;
    QString mode;
    if (modelData(kSlotOscMode) != nullptr && !hlib_failed(value(v, kSlotOscMode)) && v.toString() != nullptr) {
        mode = QString::fromUtf8(v.toString());
    }
    const int index = oscModeIndex(mode);
    auto* button = qobject_cast<UIWidgets::PAButton*>(smoChildByTag(m_oscPage, kTagOscModeButton));
    if (index >= 0 && m_oscModeMenu != nullptr) {
        (void)m_oscModeMenu->setCurrentIndex(index);
    }
    if (button != nullptr) {
        button->setText(index >= 0 ? QLatin1String(kSmoModes[index].text) : QString());
        button->update();
    }
    // Tags up to 230 show for the sine wave (index 0) and the rest for burst noise (index 2). With
    // "PINK" the index is 1, so all nine are hidden, and the same happens with an unknown mode.
    for (int tag = 228; tag <= 236; ++tag) {
        if (UIWidgets::PAWidget* w = smoChildByTag(m_oscPage, tag)) {
            w->setVisible(tag <= 230 ? index == 0 : index == 2);
        }
    }
}

// Has to run after m_page is up to date. It also runs when the current user changes, because the
// permission depends on the user level.
void View_ServiceMonitor::updateMenuItem()
{
    ZorvanContextMenuItem* item = contextMenu()->item(kMenuClearAll);
    if (item == nullptr) {
        return;
    }
    if (m_page == 1) {
        item->text = QStringLiteral("Clear All");
        item->icon = QStringLiteral(":/Common/ContextMenu/icon_clearall");
        item->closeOnPress = true;
    } else {
        // The entry stays in the menu but without text or icon on the cue page, as clearing
        // applies to the oscillator sends.
        item->text.clear();
        item->icon.clear();
        item->closeOnPress = false;
    }
    ZorvanUserLevelFacade level;
    // The user level is asked only on the oscillator page; elsewhere the entry is disabled
    // regardless.
    item->enabled = m_page == 1 && level.isFunctionPermitted(kFunctionOscillator, 0);
    (void)refreshMenu();
}

// The ms label is not listed and gets no conversion. The search goes by tag, so it reaches the
// replacement labels made by setUpCuePage, not the ones first created from the table.
void View_ServiceMonitor::assignDelayExpressions()
{
    static const struct {
        int tag;
        int unit;
    } kRows[] = {{112, DelayUnits::kFrame}, {113, DelayUnits::kMeter}, {114, DelayUnits::kFeet}};
    for (const auto& row : kRows) {
        if (UIWidgets::PAWidget* label = smoChildByTag(m_cuePage, row.tag)) {
            (void)label->setExpression(DelayUnits::expression(row.unit), 0, true);
        }
    }
}

// ---------------------------------------------------------------------------
// View operations

HResult View_ServiceMonitor::onOpen(const QRect& rect, QVariantMap& args)
{
    // Results are joined with OR, so a failure in one step is still reported while the later steps
    // run.
    HResult result = View_AbstractService::onOpen(rect, args);
    const QVariant tab = args.value(QStringLiteral("_TabPage"));
    // Without this argument the page stored in the model stays as it is.
    if (tab.isValid()) {
        bool ok = false;
        const uint page = tab.toUInt(&ok);
        if (ok) {
            // Zero selects the cue page and every other number the oscillator page, so 5 is
            // written as 1 and the stored page stays in range.
            result |= setValue(HVariant(static_cast<std::int32_t>(page == 0 ? 0 : 1)), kSlotPage);
        } else {
            // An argument that is not a number is reported as a failure, yet the screen still
            // opens on the stored page.
            result |= 0x80000000u;
        }
    }
    // Called directly as well as from the change event, because without a page argument nothing
    // has been written here that could trigger one.
    result |= updatePage();
    updateMenuItem();
    return result;
}

HResult View_ServiceMonitor::onRefresh()
{
    const HResult result = View_AbstractService::onRefresh();
    // Repeated on each refresh, after the base class has done its part, so that the unit
    // conversions are set again on the three labels.
    assignDelayExpressions();
    (void)refreshChNamePlates(m_namePlates);
    updateMenuItem();
    updateCuePointDisplay();
    updateOscModeDisplay();
    return result;
}

HResult View_ServiceMonitor::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractService::modelValueChangedEvent(slot, data);
    switch (slot) {
    // updatePage comes first because the menu and the focus both depend on the m_page it sets.
    case kSlotPage:
        (void)updatePage();
        updateMenuItem();
        (void)focusFirstWidget();
        break;
    case kSlotCuePoint:
        updateCuePointDisplay();
        break;
    // A new mode can hide the slider that has the focus, so the focus moves to the level slider,
    // which is there in every mode.
    case kSlotOscMode:
        updateOscModeDisplay();
        (void)focusFirstWidget();
        break;
    case kSlotUser:
        updateMenuItem();
        break;
    default:
        break;
    }
    return result;
}

// Leaves out unchanged for a page other than 0 or 1, and still returns success.
HResult View_ServiceMonitor::title(QString& out) const
{
    if (m_page == 0) {
        out = QStringLiteral("CUE/MONITOR");
    } else if (m_page == 1) {
        out = QStringLiteral("OSCILLATOR");
    }
    return 0;
}

// Uses the argument name that onOpen reads, so a saved state reopens the same page.
HResult View_ServiceMonitor::saveState(QVariantMap& args) const
{
    args.insert(QStringLiteral("_TabPage"), m_page);
    return 0;
}

HResult View_ServiceMonitor::focusFirstWidget()
{
    // A view that is not the current one must not take the focus, which a page or mode change in
    // the model could otherwise cause.
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    // Any page value other than 1 falls to the monitor slider. A missing slider is not an error:
    // the focus just stays where it was.
    UIWidgets::PAWidget* slider = m_page == 1 ? smoChildByTag(m_oscPage, kTagOscSlider)
                                              : smoChildByTag(m_cuePage, kTagMonitorSlider);
    if (slider != nullptr) {
        slider->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

HResult View_ServiceMonitor::setFocusTo(QWidget* widget)
{
    // Qt also reports a widget as not visible when its parent is hidden, so a widget on the page
    // not shown falls back to the first widget too.
    if (widget == nullptr || !widget->isVisible()) {
        return focusFirstWidget();
    }
    widget->setFocus(Qt::OtherFocusReason);
    return 0;
}

// ---------------------------------------------------------------------------
// Slots

void View_ServiceMonitor::pressPopupMenuButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    // Both pull-down buttons share this slot, and the tag tells which popup to open. A popup that
    // could not be created is skipped.
    switch (static_cast<int>(button->tag())) {
    case kTagCuePointButton:
        if (m_cuePointMenu != nullptr) {
            (void)m_cuePointMenu->popup(true);
        }
        break;
    case kTagOscModeButton:
        if (m_oscModeMenu != nullptr) {
            (void)m_oscModeMenu->popup(true);
        }
        break;
    case kTagClearCue:
        releasedCueClearButton(button);
        break;
    default:
        break;
    }
}

// Checks the tag, so that a call with another button changes nothing, then writes 0 to the active
// cue address.
void View_ServiceMonitor::releasedCueClearButton(UIWidgets::PAButton* button)
{
    if (button != nullptr && static_cast<int>(button->tag()) == kTagClearCue) {
        (void)setValueOf(QLatin1String(kActiveCueAddress), HVariant(std::int32_t(0)));
    }
}

void View_ServiceMonitor::openKeyboardDelayTime(Widget_FocusableLabel* label)
{
    if (label == nullptr) {
        return;
    }
    ZorvanUserLevelFacade level;
    // Checked before anything else, so a user without permission gets the warning and the keyboard
    // does not open.
    if (!level.isFunctionPermitted(kFunctionMonitorDelay, 0)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    // Indexed by the distance from the first delay tag, so the order must match the labels: 114
    // lies two after 112 and gives "feet".
    static const char* const kUnits[] = {"frame", "meter", "feet", "ms"};
    const int tag = static_cast<int>(label->tag());
    // Keeps the index into kUnits within its four entries.
    if (tag < kTagDelayFrame || tag > kTagDelayMs) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Title"), QStringLiteral("DelayTime"));
    args.insert(QStringLiteral("_Unit"), QLatin1String(kUnits[tag - kTagDelayFrame]));
    args.insert(QStringLiteral("_MMSAddress"), label->parameterName(0));
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardDelayTime"), args, true);
}

void View_ServiceMonitor::openKeyboardPLF(Widget_FocusableLabel* label)
{
    if (label == nullptr) {
        return;
    }
    const int tag = static_cast<int>(label->tag());
    // The two trims use the same keyboard view; the address taken from the label tells it which
    // value to edit.
    if (tag != kTagTrimInput && tag != kTagTrimOutput) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_MMSAddress"), label->parameterName(0));
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardPFLTrim"), args, true);
}

// The row is the value: 0 writes PFL, 1 writes AFL, and other rows are ignored.
void View_ServiceMonitor::selectPopupMenuCuePointOutput(int32_t index)
{
    if (index < 0 || index > 1) {
        return;
    }
    (void)setValue(HVariant(static_cast<std::int32_t>(index)), kSlotCuePoint);
    // Reads the value back from the model, so the button shows what is stored there and not merely
    // what was picked.
    updateCuePointDisplay();
}

void View_ServiceMonitor::selectPopupMenuOscMode(int32_t index)
{
    if (index < 0 || index > 2) {
        return;
    }
    // The value is stored as a string and the length passed includes the closing zero, so "PINK"
    // is written with length 5. updateOscModeDisplay reads it back as a zero-terminated string.
    const char* text = kSmoModes[index].value;
    (void)setValue(HVariant(text, static_cast<int>(std::strlen(text)) + 1), kSlotOscMode);
    updateOscModeDisplay();
}

void View_ServiceMonitor::paintLabelWidth(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    QPainter painter(&widget);
    // Takes the raw milliseconds from the label's own parameter; font 13, white and alignment 132
    // repeat kSmoValue13, so this label matches its neighbours.
    const auto width = static_cast<std::uint32_t>(widget.intValue(0));
    (void)UIWidgets::drawText(painter, widget.rect(), widthText(width), 13, Qt::white, 132);
}

void View_ServiceMonitor::paintButtonMonitorOff(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                               bool& /*handled*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    QPainter painter(&widget);
    // With no model data the source counts as 7, one above the highest source value, so the test
    // below draws the button dimmed.
    const std::int32_t source = widget.modelData(0) != nullptr ? widget.intValue(0) : 7;
    if (!widget.isEnabled() || source > 6) {
        // An opaque widget has to cover its whole area itself. The fill comes before the opacity
        // is lowered; afterwards the black would be only 30 percent strong.
        if (widget.isOpaque()) {
            painter.fillRect(widget.rect(), Qt::black);
        }
        painter.setOpacity(0.3);
    }
    const bool on = isMonitorOffLit(source);
    // Repeats the pictures and colours of kSmoSourceOff, so a change of look there has to be made
    // here as well. The font is 12 in both states, while the table uses 13 for the lit one.
    UIWidgets::FaceStyle face;
    face.fontId = 12;
    face.backgroundType = 3;
    face.textColor = QColor(QLatin1String(on ? "#181818" : "#dadada"));
    face.background = on ? ":/Common/Button/bt_r_large_on" : ":/Common/Button/bt_r_large_off";
    face.backgroundHandled = on ? ":/Common/Button/bt_r_large_on_handled" : ":/Common/Button/bt_r_large_off_handled";
    (void)UIWidgets::drawFace(painter, widget.rect(), 132, button != nullptr ? button->text() : QString(), face,
                              widget.isHandled());
}

// Sets the send assignment of each plate on the oscillator page to 0 through the parameter bound
// in setUpOscPage, then shows the message once, after the loop.
void View_ServiceMonitor::menuClearAll()
{
    if (m_oscPage == nullptr) {
        return;
    }
    for (Widget_ChNamePlate* plate : m_oscPage->findChildren<Widget_ChNamePlate*>()) {
        // Plates without model data, such as those left unbound, have nothing to write to and are
        // skipped.
        if (plate->modelData(0) != nullptr) {
            (void)plate->setValue(HVariant(std::int32_t(0)), 0);
        }
    }
    (void)WMSG::showWarning("WMID_MENU_GENERIC_CLEAR");
}

}  // namespace ZORVAN
