/*
 * Describes the EQ page as static data: a row for each widget holds its kind, name, number,
 * rectangle, parameter address and a pointer to the record that gives its look. The look records
 * come first, then the two child tables, then the page table that points at both, since each name
 * must be declared before a row can take its address. pageTable() is the only way into this data
 * from outside. Bound rows follow their parameter through the address, with "#SEL_CH" left in
 * place for expandAddress(); rows without one, such as the graph and the meters, depend on the
 * page's code for their content.
 */
#include "View_SelChEQ.h"

#include "ZorvanWidgetDescriptor.h"

// The EQ page's widget tree and property records (page coordinates; the
// children of "ManualBase" and "OneKnobBase" in their parent's).
namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

// The parameter type fixes each literal as a 32-bit integer before the HVariant is built. A bare 0
// would leave the choice of constructor to overload resolution, where it can also convert to a
// null pointer.
HVariant seqInt(std::int32_t v) { return HVariant(v); }

// Each state opens with the parameter value it belongs to, here 0 and 1, and ends with two
// pictures, the second for the button while it is handled. The filter and one-knob records below
// follow the same pattern.
const ButtonStateProperty kSeqEqOn = {0, true, "EQ", 132, 2,
    {{seqInt(0), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_EQ_off", ":/EQ/EQ_bt_EQ_off_handled"},
     {seqInt(1), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_EQ_on", ":/EQ/EQ_bt_EQ_on_handled"}}, 0};
const ButtonStateProperty kSeqLpfOn = {0, true, "LPF", 132, 2,
    {{seqInt(0), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_LPF_off", ":/EQ/EQ_bt_LPF_off_handled"},
     {seqInt(1), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_LPF_on", ":/EQ/EQ_bt_LPF_on_handled"}}, 0};
const ButtonStateProperty kSeqHpfOn = {0, true, "HPF", 132, 2,
    {{seqInt(0), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_HPF_off", ":/EQ/EQ_bt_HPF_off_handled"},
     {seqInt(1), 13, "white", nullptr, nullptr, 2, ":/EQ/EQ_bt_HPF_on", ":/EQ/EQ_bt_HPF_on_handled"}}, 0};
const ButtonStateProperty kSeqOneKnobOn = {0, true, "1-knob", 132, 2,
    {{seqInt(0), 13, "lightgray", nullptr, nullptr, 3, ":/Common/Button/bt_1knob_off",
      ":/Common/Button/bt_1knob_off_handled"},
     {seqInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_1knob_on",
      ":/Common/Button/bt_1knob_on_handled"}}, 0};
// Shared by both pull-downs, so a change here alters the band-type and the one-knob-mode button
// alike. Only one state is filled in and the count before the list is 1 to match; the second entry
// is padding. The caption is empty because the text depends on the current choice.
const ButtonStateProperty kSeqPullDown = {2, false, "", 132, 1,
    {{seqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt", ":/Common/Button/bt_on"},
     {seqInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};
// The knob assignment's radio buttons: white while the assignment is theirs.
const ButtonStateProperty kSeqLabelQ = {3, true, "Q", 132, 2,
    {{seqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "transparent"},
     {seqInt(3), 12, "white", nullptr, nullptr, 1, "transparent", "transparent"}}, 0};
// The three assignment buttons watch the same parameter and differ in the value that turns them
// white: F at 1, G at 2, Q at 3. With the parameter at 2, only G is white. The row numbers in the
// manual table run Q 0, F 1, G 2, so a row number can't be used as the assignment value.
const ButtonStateProperty kSeqLabelF = {3, true, "F", 132, 2,
    {{seqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "transparent"},
     {seqInt(1), 12, "white", nullptr, nullptr, 1, "transparent", "transparent"}}, 0};
const ButtonStateProperty kSeqLabelG = {3, true, "G", 132, 2,
    {{seqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "transparent"},
     {seqInt(2), 12, "white", nullptr, nullptr, 1, "transparent", "transparent"}}, 0};
const ButtonStateProperty kSeqCircleOn = {0, true, "ON", 132, 2,
    {{seqInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/EQ/EQ_bt_circle_off", ":/EQ/EQ_bt_circle_off_handled"},
     {seqInt(1), 13, "#181818", nullptr, nullptr, 2, ":/EQ/EQ_bt_circle_on", ":/EQ/EQ_bt_circle_on_handled"}}, 0};

const FaceProperty kSeqTransparent = {seqInt(0), 1, "transparent"};
const FaceProperty kSeqMeterText = {seqInt(0), 2, ":/Common/Meter/meter_text_over"};
const FaceProperty kSeqMeterScale = {seqInt(0), 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const LabelProperty kSeqDepthValue = {true, 13, "white", 130, "", seqInt(0), 0, nullptr};
const LabelProperty kSeqOut = {false, 12, "#B4B4B4", 132, "OUT", seqInt(0), 0, nullptr};

const SliderStateProperty kSeqDepthSlider = {
    1, {seqInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {seqInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 56, 36, 0,
    true, 1.0f,
    {seqInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_h", ":/Common/Slider/sld_knob_h_handled"},
    true, nullptr, 132, true, 0, 1, false};

// The output meter: the channel's level at metering point 6, set by the page.
const MeterProperty kSeqMeter = {2, false, 30, 0, 25, 6, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                 ":/Common/Meter/meter_selch_standard_bg", 10};

// Fills the three address fields of a row that follows no parameter. The rows are initialised by
// position, so dropping one of the three would shift each later value into the wrong field.
#define SEQ_NONE nullptr, nullptr, nullptr
#define SEQ_AT(a) a, nullptr, nullptr
// The closing row, marked by kZwEnd. The tables are handed on as bare pointers without a length,
// so each one needs it.
#define SEQ_END                                                                                              \
    {                                                                                                        \
        kZwEnd, nullptr, 0, 0, 0, 0, 0, SEQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr \
    }

// Positions count from the corner of "ManualBase", which stands at x 351, so "LabelQ" at 19
// appears at page x 370. The two band filter switches occupy the same rectangle, so they are meant
// to be shown one at a time.
const ZorvanWidgetDescriptor kSeqManualTable[] = {
    {kZwButton, "LabelQ", 0, 19, 10, 56, 42, SEQ_AT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true, false,
     false, nullptr, nullptr, &kSeqLabelQ, nullptr},
    {kZwButton, "LabelF", 1, 78, 10, 56, 42, SEQ_AT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true, false,
     false, nullptr, nullptr, &kSeqLabelF, nullptr},
    {kZwButton, "LabelG", 2, 138, 10, 56, 42, SEQ_AT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true,
     false, false, nullptr, nullptr, &kSeqLabelG, nullptr},
    {kZwButton, "PopupManual", 9, 209, 10, 123, 42, SEQ_NONE, true, false, false, nullptr, nullptr, &kSeqPullDown,
     nullptr},
    {kZwButton, "BandL_HPFOn", 20, 164, 10, 38, 42, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/BandL:0/HPFOn:0"), true, false,
     false, nullptr, nullptr, &kSeqCircleOn, nullptr},
    {kZwButton, "BandH_LPFOn", 21, 164, 10, 38, 42, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/BandH:0/LPFOn:0"), true, false,
     false, nullptr, nullptr, &kSeqCircleOn, nullptr},
    SEQ_END,
};

// The slider and the number beside it are bound to the same Depth parameter and so stay in step
// without extra code. The slider ends at x 170 and the number starts at 159, an overlap of 11
// pixels to keep in mind when moving either.
const ZorvanWidgetDescriptor kSeqOneKnobTable[] = {
    {kZwButton, "PopupOneKnob", 10, 209, 10, 123, 42, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Mode:0"), true, false,
     false, nullptr, nullptr, &kSeqPullDown, nullptr},
    {kZwSlider, "OneKnobSlider", 23, 0, 9, 170, 46, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Depth:0"), true, true,
     false, nullptr, nullptr, &kSeqDepthSlider, nullptr},
    {kZwLabel, "OneKnobValue", 22, 159, 9, 42, 42, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Depth:0"), false, false,
     false, nullptr, nullptr, &kSeqDepthValue, nullptr},
    SEQ_END,
};

// Several rows share space and rely on the page to show just one of them: "LPFOn" with "HPFOn",
// and "OneKnobBase" with "ManualBase". The meters do too: the mono bar covers x 658 to 666 and the
// pair 652 to 672, both centred on 662, so the mono bar would overlap each bar of the pair.
const ZorvanWidgetDescriptor kSeqTable[] = {
    {kZwButton, "EQOn", 30, 5, 9, 106, 50, SEQ_AT("#SEL_CH/PEQ:0/On:0"), true, false, false, nullptr, nullptr,
     &kSeqEqOn, nullptr},
    {kZwButton, "LPFOn", 31, 111, 9, 106, 50, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/LPF:0/On:0"), true, false, false, nullptr,
     nullptr, &kSeqLpfOn, nullptr},
    {kZwButton, "HPFOn", 32, 111, 9, 106, 50, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/HPF:0/On:0"), true, false, false, nullptr,
     nullptr, &kSeqHpfOn, nullptr},
    {kZwButton, "OneKnobOn", 33, 237, 13, 112, 42, SEQ_AT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/On:0"), true, false, false,
     nullptr, nullptr, &kSeqOneKnobOn, nullptr},
    {kZwBase, "OneKnobBase", 36, 351, 3, 335, 56, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqTransparent,
     kSeqOneKnobTable},
    {kZwBase, "ManualBase", 34, 351, 3, 339, 56, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqTransparent,
     kSeqManualTable},
    {kZwBase, "Graph", 35, 0, 62, 643, 368, SEQ_NONE, true, false, false, nullptr, nullptr, &kSeqTransparent, nullptr},
    {kZwLabel, "LabelOut", 40, 640, 92, 44, 21, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqOut, nullptr},
    {kZwBase, "MeterText", 41, 647, 117, 31, 11, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqMeterText,
     nullptr},
    {kZwMeter, "MeterMono", 42, 658, 147, 8, 215, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqMeter,
     nullptr},
    {kZwMeter, "MeterStL", 43, 652, 147, 8, 215, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqMeter, nullptr},
    {kZwMeter, "MeterStR", 44, 664, 147, 8, 215, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqMeter, nullptr},
    {kZwBase, "MeterScale", 45, 674, 130, 17, 234, SEQ_NONE, false, false, false, nullptr, nullptr, &kSeqMeterScale,
     nullptr},
    SEQ_END,
};

}  // namespace

// Returns the array itself, which lives as long as the program, so the caller neither frees nor
// copies it and reads up to the kZwEnd row.
const ZorvanWidgetDescriptor* View_SelChEQ::pageTable() { return kSeqTable; }

}  // namespace ZORVAN
