/*
 * Holds the compressor page as constant data: style records first, then descriptor tables whose
 * rows give a widget's kind, name, tag, rectangle, parameter address and a pointer to its style
 * record. One table lays out the page itself, the other a single container whose last field points
 * to a nested table of the rows inside it. Rows only point at their records, so a record used by
 * several rows restyles them together, and records must be declared before rows and the nested
 * rows before the container. Outside code reaches the data through pageTable() and
 * containerTable().
 */
#include "View_SelChComp.h"

#include "ZorvanWidgetDescriptor.h"

// The compressor page's widgets and property records (page coordinates; the
// ratio section's in the container "BASE_COMPRESSER").
namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

// Fixes the type of a state value at 32-bit signed, so a plain 0, 1 or -1 in the records below
// reaches HVariant as std::int32_t.
HVariant scpInt(std::int32_t v) { return HVariant(v); }

// Each state opens with the value it belongs to, 0 for off and 1 for on, and then carries its own
// text colour and its plain and handled images.
const ButtonStateProperty kScpOn = {0, true, "COMP", 132, 2,
    {{scpInt(0), 13, "white", nullptr, nullptr, 2, ":/GateComp/comp_bt_off", ":/GateComp/comp_bt_off_handled"},
     {scpInt(1), 13, "white", nullptr, nullptr, 2, ":/GateComp/comp_bt_on", ":/GateComp/comp_bt_on_handled"}}, 0};
const ButtonStateProperty kScpOneKnob = {0, true, "1-knob", 132, 2,
    {{scpInt(0), 13, "lightgray", nullptr, nullptr, 3, ":/Common/Button/bt_1knob_off",
      ":/Common/Button/bt_1knob_off_handled"},
     {scpInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_1knob_on",
      ":/Common/Button/bt_1knob_on_handled"}}, 0};
// The knee buttons: off (-1) or their knee; the page sets the knee texts.
const ButtonStateProperty kScpKneeSoft = {3, true, "Soft", 132, 2,
    {{scpInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled"},
     {scpInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled"}},
    0};
// Med takes the centre piece of an image set whose left and right pieces go to Soft and Hard, so
// the three only fit side by side in that order. In kScpRatioSection Soft starts at 78 and is 66
// wide, Med starts at 144 and is 58 wide, and Hard starts at 202, which leaves no gap.
const ButtonStateProperty kScpKneeMed = {3, true, "Med", 132, 2,
    {{scpInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_c_off", ":/Common/Button/bt_c_off_handled"},
     {scpInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_c_on", ":/Common/Button/bt_c_on_handled"}},
    0};
const ButtonStateProperty kScpKneeHard = {3, true, "Hard", 132, 2,
    {{scpInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled"},
     {scpInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled"}},
    0};

const LabelProperty kScpIn = {false, 12, "#b4b4b4", 132, "IN", scpInt(0), 0, nullptr};
const LabelProperty kScpGr = {false, 12, "#b4b4b4", 132, "GR", scpInt(0), 0, nullptr};
const LabelProperty kScpOut = {false, 12, "#b4b4b4", 132, "OUT", scpInt(0), 0, nullptr};
const LabelProperty kScpThresh = {false, 12, "#bebebe", 132, "Thresh", scpInt(0), 0, nullptr};
const LabelProperty kScpRatio = {false, 12, "#b4b4b4", 132, "Ratio", scpInt(0), 0, nullptr};
const LabelProperty kScpAttack = {false, 12, "#b4b4b4", 129, "Attack", scpInt(0), 0, nullptr};
const LabelProperty kScpRelease = {false, 12, "#b4b4b4", 129, "Release", scpInt(0), 0, nullptr};
const LabelProperty kScpOutGain = {false, 12, "#b4b4b4", 129, "Out Gain", scpInt(0), 0, nullptr};
const LabelProperty kScpKnee = {false, 12, "#b4b4b4", 129, "Knee", scpInt(0), 0, nullptr};
// Value labels start with an empty text because the rows that use them carry a parameter address,
// while the captions above have a fixed text and no address. This record and the next differ only
// in the alignment number, 132 against 130.
const LabelProperty kScpValueCentred = {true, 13, "white", 132, "", scpInt(0), 0, nullptr};
const LabelProperty kScpValueRight = {true, 13, "white", 130, "", scpInt(0), 0, nullptr};

const FaceProperty kScpMeterText = {scpInt(0), 2, ":/Common/Meter/meter_text_over"};
const FaceProperty kScpScale = {scpInt(0), 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const FaceProperty kScpMark = {scpInt(0), 2, ":/GateComp/gatecomp_meter_thresh"};
// In the three records above the 2 goes with an image path; here the 1 goes with a colour name.
// Change the number together with the kind of string.
const FaceProperty kScpContainer = {scpInt(0), 1, "black"};

// Differs from kScpVertical4 only in the third value from the end, 3 here and 4 there, so a change
// to the common vertical look has to be made in both records.
const SliderStateProperty kScpVertical3 = {
    2, {scpInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {scpInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {scpInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 3, 1, false};
const SliderStateProperty kScpVertical4 = {
    2, {scpInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {scpInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {scpInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 4, 1, false};
// Shared by the depth slider on the page and by the attack, release and gain sliders in the
// container, so an edit here shows in both tables.
const SliderStateProperty kScpHorizontal = {
    1, {scpInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {scpInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 44, 46, 0, true,
    1.0f,
    {scpInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

// Shared by the six input and output meters; the gain-reduction meter has its own record below,
// with other images and its second field true.
const MeterProperty kScpStandardMeter = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                         ":/Common/Meter/meter_selch_standard_bg", 10};
const MeterProperty kScpReductionMeter = {2, true, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_gr_fg", 2,
                                          ":/Common/Meter/meter_selch_gr_bg", 11};

// A row has three address fields, and these macros fill all three: SCP_NONE leaves them null,
// SCP_AT sets the first. Dropping one would move the flags and pointers that follow into the wrong
// fields.
#define SCP_NONE nullptr, nullptr, nullptr
#define SCP_AT(a) a, nullptr, nullptr
// The tables are handed out as bare pointers without a length, so this kZwEnd row is what marks
// their end. Each table needs it as its last row, the nested one included.
#define SCP_END                                                                                              \
    {                                                                                                        \
        kZwEnd, nullptr, 0, 0, 0, 0, 0, SCP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr \
    }

// A slider and its value label use the same constant, which keeps both on one parameter. The knee
// address is shared by the three knee buttons instead.
constexpr const char* kScpThreshold = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0";
constexpr const char* kScpRatioAt = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Ratio:0";
constexpr const char* kScpAttackAt = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Attack:0";
constexpr const char* kScpReleaseAt = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Release:0";
constexpr const char* kScpGainAt = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Gain:0";
constexpr const char* kScpKneeAt = "#SEL_CH/Comp:0/Bank:0/Compressor:0/Knee:0";
// Depth lies in the OneKnob branch beside that mode's On, not in the Compressor branch that holds
// the six parameters above.
constexpr const char* kScpDepthAt = "#SEL_CH/Comp:0/Bank:0/OneKnob:0/Depth:0";

// Tags are plain numbers here and must agree with the kTag constants of View_SelChComp, such as 5
// for the threshold slider. Tag 0 is used by several rows and identifies none of them; the mono
// and left meters also share a tag (8 at the input, 11 at the output) and differ by name. At the
// input the left meter covers x 25 to 33, the right 37 to 45 and the mono one 31 to 39, so mono
// and stereo meters overlap around the same centre, 35. The threshold mark starts level with the
// input meters' top, y 147.
const ZorvanWidgetDescriptor kScpTable[] = {
    {kZwButton, "CompOn", 0, 6, 8, 126, 52, SCP_AT("#SEL_CH/Comp:0/On:0"), true, false, false, nullptr, nullptr,
     &kScpOn, nullptr},
    {kZwLabel, nullptr, 0, 20, 92, 33, 21, SCP_NONE, false, false, false, nullptr, nullptr, &kScpIn, nullptr},
    {kZwBase, nullptr, 0, 21, 117, 31, 11, SCP_NONE, false, false, false, nullptr, nullptr, &kScpMeterText, nullptr},
    {kZwMeter, "MeterInMono", 8, 31, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr, &kScpStandardMeter,
     nullptr},
    {kZwMeter, "MeterInStL", 8, 25, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr, &kScpStandardMeter,
     nullptr},
    {kZwMeter, "MeterInStR", 9, 37, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr, &kScpStandardMeter,
     nullptr},
    {kZwBase, nullptr, 0, 49, 130, 17, 234, SCP_NONE, false, false, false, nullptr, nullptr, &kScpScale, nullptr},
    {kZwLabel, nullptr, 26, 78, 100, 66, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpThresh, nullptr},
    {kZwLabel, "ValueThreshold", 6, 81, 122, 60, 23, SCP_AT(kScpThreshold), false, false, false, nullptr, nullptr,
     &kScpValueCentred, nullptr},
    {kZwSlider, "SliderThreshold", 5, 88, 140, 44, 240, SCP_AT(kScpThreshold), true, true, false, nullptr, nullptr,
     &kScpVertical3, nullptr},
    {kZwLabel, nullptr, 0, 604, 92, 33, 21, SCP_NONE, false, false, false, nullptr, nullptr, &kScpGr, nullptr},
    {kZwMeter, "MeterGr", 12, 617, 134, 8, 228, SCP_NONE, false, false, false, nullptr, nullptr, &kScpReductionMeter,
     nullptr},
    {kZwBase, nullptr, 0, 630, 130, 17, 234, SCP_NONE, false, false, false, nullptr, nullptr, &kScpScale, nullptr},
    {kZwLabel, nullptr, 0, 640, 92, 44, 21, SCP_NONE, false, false, false, nullptr, nullptr, &kScpOut, nullptr},
    {kZwBase, nullptr, 0, 647, 117, 31, 11, SCP_NONE, false, false, false, nullptr, nullptr, &kScpMeterText, nullptr},
    {kZwMeter, "MeterOutMono", 11, 658, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr,
     &kScpStandardMeter, nullptr},
    {kZwMeter, "MeterOutStL", 11, 652, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr,
     &kScpStandardMeter, nullptr},
    {kZwMeter, "MeterOutStR", 10, 664, 147, 8, 215, SCP_NONE, false, false, false, nullptr, nullptr,
     &kScpStandardMeter, nullptr},
    {kZwButton, "OneKnobOn", 16, 237, 13, 112, 42, SCP_AT("#SEL_CH/Comp:0/Bank:0/OneKnob:0/On:0"), true, false, false,
     nullptr, nullptr, &kScpOneKnob, nullptr},
    {kZwSlider, "SliderDepth", 14, 460, 11, 173, 46, SCP_AT(kScpDepthAt), true, true, false, nullptr, nullptr,
     &kScpHorizontal, nullptr},
    {kZwLabel, "ValueDepth", 15, 626, 13, 50, 42, SCP_AT(kScpDepthAt), false, false, false, nullptr, nullptr,
     &kScpValueRight, nullptr},
    {kZwBase, "threshholdMark", 4, 9, 147, 8, 10, SCP_NONE, false, false, false, nullptr, nullptr, &kScpMark, nullptr},
    SCP_END,
};

const ZorvanWidgetDescriptor kScpRatioSection[] = {
    {kZwSlider, "SliderRatio", 18, 7, 41, 44, 239, SCP_AT(kScpRatioAt), true, true, false, nullptr, nullptr,
     &kScpVertical4, nullptr},
    {kZwLabel, "ValueRatio", 19, 0, 22, 58, 24, SCP_AT(kScpRatioAt), false, false, false, nullptr, nullptr,
     &kScpValueCentred, nullptr},
    {kZwSlider, "SliderAttack", 20, 65, 24, 204, 46, SCP_AT(kScpAttackAt), true, true, false, nullptr, nullptr,
     &kScpHorizontal, nullptr},
    {kZwSlider, "SliderRelease", 22, 65, 98, 204, 46, SCP_AT(kScpReleaseAt), true, true, false, nullptr, nullptr,
     &kScpHorizontal, nullptr},
    {kZwSlider, "SliderGain", 24, 65, 172, 204, 46, SCP_AT(kScpGainAt), true, true, false, nullptr, nullptr,
     &kScpHorizontal, nullptr},
    {kZwLabel, "ValueAttack", 21, 180, 0, 68, 24, SCP_AT(kScpAttackAt), false, false, false, nullptr, nullptr,
     &kScpValueRight, nullptr},
    {kZwLabel, "ValueRelease", 23, 180, 74, 68, 24, SCP_AT(kScpReleaseAt), false, false, false, nullptr, nullptr,
     &kScpValueRight, nullptr},
    {kZwLabel, "ValueGain", 25, 192, 148, 56, 24, SCP_AT(kScpGainAt), false, false, false, nullptr, nullptr,
     &kScpValueRight, nullptr},
    {kZwButton, "KneeSoft", 32, 78, 239, 66, 42, SCP_AT(kScpKneeAt), true, false, false, nullptr, nullptr,
     &kScpKneeSoft, nullptr},
    {kZwButton, "KneeMed", 33, 144, 239, 58, 42, SCP_AT(kScpKneeAt), true, false, false, nullptr, nullptr,
     &kScpKneeMed, nullptr},
    {kZwButton, "KneeHard", 34, 202, 239, 66, 42, SCP_AT(kScpKneeAt), true, false, false, nullptr, nullptr,
     &kScpKneeHard, nullptr},
    {kZwLabel, nullptr, 27, 0, 0, 58, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpRatio, nullptr},
    {kZwLabel, nullptr, 28, 86, 0, 92, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpAttack, nullptr},
    {kZwLabel, nullptr, 29, 86, 74, 92, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpRelease, nullptr},
    {kZwLabel, nullptr, 30, 86, 148, 92, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpOutGain, nullptr},
    {kZwLabel, nullptr, 31, 78, 217, 67, 24, SCP_NONE, false, false, false, nullptr, nullptr, &kScpKnee, nullptr},
    SCP_END,
};

// The last field hangs kScpRatioSection under the container; in the other rows it is null. Moving
// the container moves the whole section without touching the nested rows.
const ZorvanWidgetDescriptor kScpContainerTable[] = {
    {kZwBase, "BASE_COMPRESSER", 13, 318, 100, 270, 280, SCP_NONE, false, false, false, nullptr, nullptr,
     &kScpContainer, kScpRatioSection},
    SCP_END,
};

}  // namespace

// Leaves out the container, so a caller that wants the whole page needs containerTable() as well.
const ZorvanWidgetDescriptor* View_SelChComp::pageTable() { return kScpTable; }

const ZorvanWidgetDescriptor* View_SelChComp::containerTable() { return kScpContainerTable; }

}  // namespace ZORVAN
