/*
 * Describes the EQ panel's child widgets as static tables. Property records say how a widget looks
 * in each of its states, and descriptor rows give its type, name, tag, rectangle and parameter
 * address and point to a property record. The outer table, handed out by panelTable, reaches the
 * manual and the one-knob controls through two base rows that point to nested tables. Each table
 * closes with a kZwEnd row, since no row count is passed along with it.
 */
#include "Widget_SelChModuleEQ.h"

#include "ZorvanWidgetDescriptor.h"

// The EQ panel's widget tree and property records.
namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant eqInt(std::int32_t v) { return HVariant(v); }

const ButtonStateProperty kEqOnButton = {0, true, "EQ", 132, 2,
    {{eqInt(0), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {eqInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_green", ":/Common/Button/bt_green_handled"}}, 0};
const ButtonStateProperty kEqLpfButton = {0, true, "LPF", 132, 2,
    {{eqInt(0), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {eqInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_lightgreen",
      ":/Common/Button/bt_lightgreen_handled"}}, 0};
const ButtonStateProperty kEqHpfButton = {0, true, "HPF", 132, 2,
    {{eqInt(0), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {eqInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_lightgreen",
      ":/Common/Button/bt_lightgreen_handled"}}, 0};
const ButtonStateProperty kEqOneKnobButton = {0, true, "1-knob", 132, 2,
    {{eqInt(0), 3, "#dadada", nullptr, nullptr, 3, ":/SelChView/EQ/1knob_btn_off_default",
      ":/SelChView/EQ/1knob_btn_off_pressed"},
     {eqInt(1), 3, "#181818", nullptr, nullptr, 3, ":/SelChView/EQ/1knob_btn_on_default",
      ":/SelChView/EQ/1knob_btn_on_pressed"}}, 0};
// The Q, F and G buttons are bound to the same KnobAssign parameter, and each lists a different
// value for its white state: F 1, G 2, Q 3. Value 2, for example, appears only in G's record, and
// 0 is the grey state of all three.
const ButtonStateProperty kEqLabelQ = {3, true, "Q", 132, 2,
    {{eqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "cyan"},
     {eqInt(3), 12, "white", nullptr, nullptr, 1, "transparent", "cyan"}}, 0};
const ButtonStateProperty kEqLabelF = {3, true, "F", 132, 2,
    {{eqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "cyan"},
     {eqInt(1), 12, "white", nullptr, nullptr, 1, "transparent", "cyan"}}, 0};
const ButtonStateProperty kEqLabelG = {3, true, "G", 132, 2,
    {{eqInt(0), 12, "#6c6c6c", nullptr, nullptr, 1, "transparent", "cyan"},
     {eqInt(2), 12, "white", nullptr, nullptr, 1, "transparent", "cyan"}}, 0};
const ButtonStateProperty kEqCircleOn = {0, true, "ON", 132, 2,
    {{eqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/EQ/EQ_bt_circle_off", ":/EQ/EQ_bt_circle_off_handled"},
     {eqInt(1), 13, "#181818", nullptr, nullptr, 3, ":/EQ/EQ_bt_circle_on", ":/EQ/EQ_bt_circle_on_handled"}}, 0};

// Shared by the graph and the two container rows, so that the panel's own background shows through
// them.
const FaceProperty kEqTransparent = {eqInt(0), 1, "transparent"};
const LabelProperty kEqDepthLabel = {true, 13, "white", 130, "", eqInt(0), 0, nullptr};

const UIWidgets::SliderStateProperty kEqDepthSlider = {
    1, {eqInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {eqInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 56, 36, 0, true,
    1.0f, {eqInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_h", ":/Common/Slider/sld_knob_h_handled"},
    true, nullptr, 132, true, 1, 0, false};

// Each macro fills three consecutive descriptor fields: the parameter address and two pointers
// left null. A row must use exactly one of the two, or the fields after it shift.
#define EQ_NONE nullptr, nullptr, nullptr
#define EQ_SLOT(a) a, nullptr, nullptr

// Positions are relative to ManualBase. The two ON buttons share one rectangle at x 160, which
// also reaches over LabelG (134 to 200), so only one of these can usefully be in view at a time.
// The panel's painting asks for both ON buttons by name, so a new name must be changed there too.
const ZorvanWidgetDescriptor kEqManualTable[] = {
    {kZwButton, "LabelQ", 0, 2, 0, 66, 42, EQ_SLOT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true, false,
     false, nullptr, nullptr, &kEqLabelQ, nullptr},
    {kZwButton, "LabelF", 1, 68, 0, 66, 42, EQ_SLOT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true, false,
     false, nullptr, nullptr, &kEqLabelF, nullptr},
    {kZwButton, "LabelG", 2, 134, 0, 66, 42, EQ_SLOT("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), true,
     false, false, nullptr, nullptr, &kEqLabelG, nullptr},
    {kZwButton, "BandL_HPFOn", 20, 160, 0, 38, 42, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/BandL:0/HPFOn:0"), true, false,
     false, nullptr, nullptr, &kEqCircleOn, nullptr},
    {kZwButton, "BandH_LPFOn", 21, 160, 0, 38, 42, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/BandH:0/LPFOn:0"), true, false,
     false, nullptr, nullptr, &kEqCircleOn, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, EQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The label and the slider are bound to the same Depth address, so the number follows the slider
// through the model. The label is not clickable and only displays the value.
const ZorvanWidgetDescriptor kEqOneKnobTable[] = {
    {kZwLabel, "OneKnobValue", 22, 159, 3, 42, 36, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Depth:0"), false, false,
     false, nullptr, nullptr, &kEqDepthLabel, nullptr},
    {kZwSlider, "OneKnobSlider", 23, 0, 3, 170, 36, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/Depth:0"), true, true,
     false, nullptr, nullptr, &kEqDepthSlider, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, EQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// LPFOn and HPFOn share the rectangle at 71, 7, and ManualBase and OneKnobBase the one at 193, 8.
// Each pair is two alternatives for one place, so move both rows together. The constructor looks
// OneKnobOn up by its name to attach the shake.
const ZorvanWidgetDescriptor kEqTable[] = {
    {kZwButton, "EQOn", 30, 2, 7, 66, 42, EQ_SLOT("#SEL_CH/PEQ:0/On:0"), true, false, false, nullptr, nullptr,
     &kEqOnButton, nullptr},
    {kZwButton, "LPFOn", 31, 71, 7, 66, 42, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/LPF:0/On:0"), true, false, false, nullptr,
     nullptr, &kEqLpfButton, nullptr},
    {kZwButton, "HPFOn", 32, 71, 7, 66, 42, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/HPF:0/On:0"), true, false, false, nullptr,
     nullptr, &kEqHpfButton, nullptr},
    {kZwButton, "OneKnobOn", 33, 142, 8, 50, 42, EQ_SLOT("#SEL_CH/PEQ:0/Bank:0/OneKnob:0/On:0"), true, false, false,
     nullptr, nullptr, &kEqOneKnobButton, nullptr},
    {kZwBase, "ManualBase", 34, 193, 8, 204, 42, EQ_NONE, false, false, false, nullptr, nullptr, &kEqTransparent,
     kEqManualTable},
    {kZwBase, "Graph", 35, 0, 59, 438, 270, EQ_NONE, true, false, false, nullptr, nullptr, &kEqTransparent, nullptr},
    {kZwBase, "OneKnobBase", 36, 193, 8, 204, 42, EQ_NONE, false, false, false, nullptr, nullptr, &kEqTransparent,
     kEqOneKnobTable},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, EQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The tables have static storage: the pointer stays valid and nobody has to free it.
const ZorvanWidgetDescriptor* Widget_SelChModuleEQ::panelTable() { return kEqTable; }

}  // namespace ZORVAN
