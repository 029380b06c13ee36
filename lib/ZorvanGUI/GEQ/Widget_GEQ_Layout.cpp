/*
 * Holds the panel's look and geometry as constant data: property records for faces, labels,
 * buttons, meters and sliders, and descriptor tables that place them and bind some to parameter
 * addresses. The tables form a tree: kGeqPanelTable is the root, its OverviewBase row points to
 * kGeqOverviewTable, and its FaderScroll row leads through kGeqStripTable to kGeqStripChildren.
 * Children are defined before parents, so that a row can name the table it points to. A separate
 * set of page tables divides the 31 bands by fader count. Two static methods of Widget_GEQ hand
 * out the root table and the page tables.
 */
#include "Widget_GEQ.h"

#include "ZorvanWidgetDescriptor.h"

// The graphic EQ panel's widget tree and property records. The records that
// hold HVariant values are built at program start.
namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::ScrollAreaProperty;
using UIWidgets::SliderStateProperty;

// Takes std::int32_t so that a plain literal reaches HVariant as a 32-bit signed value. Without it
// the constructor would be chosen from the literal itself, and a 0 also converts to a null
// pointer.
HVariant geqInt(std::int32_t v) { return HVariant(v); }

// Backs both OverviewBase and FaderBase, so a change here alters the two areas together. In these
// face records the number 1 goes with a colour name, 2 with a resource path and 0 with no string;
// keep the number and the string in step.
const FaceProperty kGeqBlack = {geqInt(0), 1, "black"};
// Used by FaderRangeBar, which can't name a fixed picture here because the bar picture depends on
// the model: there are three, one in each fader page table below.
const FaceProperty kGeqNothing = {geqInt(0), 0, nullptr};
const FaceProperty kGeqRecallIcon = {geqInt(0), 2, ":/Common/Icon/icon_recallsafe"};
const FaceProperty kGeqMeterOver = {geqInt(0), 2, ":/Common/Meter/meter_text_over"};
const FaceProperty kGeqMeterScale = {geqInt(0), 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const FaceProperty kGeqAvailableBg = {geqInt(0), 2, ":/GEQ/GEQ_bg_availablebands"};
const FaceProperty kGeqGraph = {geqInt(0), 2, ":/GEQ/GEQ_bg_graph"};
// The same picture that the band sliders use as their background. The pads at both ends of the
// strip show it, so the slider background runs on past the first and the last band.
const FaceProperty kGeqPad = {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"};

const LabelProperty kGeqOutLabel = {false, 12, "#B4B4B4", 132, "OUT", geqInt(0), 0, nullptr};
// %1 is the argument marker of QString::arg, so this text is a template: it needs a number put in
// before it is fit to show.
const LabelProperty kGeqAvailableLabel = {false, 14, "white", 132, "%1", geqInt(0), 1, "transparent"};
// What the count counts: the bands that may still leave 0 dB.
const LabelProperty kGeqAvailableCaption = {false, 4, "#B4B4B4", 132, "Free Bands", geqInt(0), 0, nullptr};
const LabelProperty kGeqRecallSafeLabel = {false, 13, "#82C212", 130, "Recall Safe  ", geqInt(0), 3,
                                           ":/Common/Background/bg_frame_static_black"};
// One record serves the 31 value labels because they differ in position and address, which live in
// the table rows. The sliders can't share in this way, as their caption is part of the record.
const LabelProperty kGeqValueLabel = {true, 6, "white", 132, "", geqInt(0), 0, nullptr};

// The eleven scale captions name every third band, starting with band 0: 20, 40, 80 and so on up
// to 20k at band 30. Each must read the same as the caption in its band's slider record; kGeqFreq1
// and kGeqBand00 both say 20.
const LabelProperty kGeqFreq1 = {false, 6, "white", 132, "20", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq2 = {false, 6, "white", 132, "40", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq3 = {false, 6, "white", 132, "80", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq4 = {false, 6, "white", 132, "160", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq5 = {false, 6, "white", 132, "315", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq6 = {false, 6, "white", 132, "630", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq7 = {false, 6, "white", 132, "1.25k", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq8 = {false, 6, "white", 132, "2.5k", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq9 = {false, 6, "white", 132, "5k", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq10 = {false, 6, "white", 132, "10k", geqInt(0), 1, "black"};
const LabelProperty kGeqFreq11 = {false, 6, "white", 132, "20k", geqInt(0), 1, "black"};

// The on button's pictures carry its word "GEQ": the button writes none.
const ButtonStateProperty kGeqOnButton = {0, true, nullptr, 132, 2,
    {{geqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/GEQ/GEQ_bt_GEQ_off", ":/GEQ/GEQ_bt_GEQ_off_handled"},
     {geqInt(1), 13, "#181818", nullptr, nullptr, 3, ":/GEQ/GEQ_bt_GEQ_on", ":/GEQ/GEQ_bt_GEQ_on_handled"}}, 0};
// The three link buttons and the recall safe button start with 2 and false, the on button and
// Fader Assign with 0 and true. The first four have no address in the panel table and the other
// two have one, so a button that gains or loses its address should be checked against these
// values.
const ButtonStateProperty kGeqLinkL = {2, false, "L", 132, 2,
    {{geqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_tab_l_off", ":/Common/Button/bt_tab_l_off_handled"},
     {geqInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_tab_l_on", ":/Common/Button/bt_tab_l_on_handled"}}, 0};
const ButtonStateProperty kGeqLinkOn = {2, false, nullptr, 132, 2,
    {{geqInt(0), 13, "#dadada", ":/Common/Icon/icon_link_off", ":/Common/Icon/icon_link_off", 3,
      ":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled"},
     {geqInt(1), 13, "#181818", ":/Common/Icon/icon_link_on", ":/Common/Icon/icon_link_on", 3,
      ":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled"}}, 0};
const ButtonStateProperty kGeqLinkR = {2, false, "R", 132, 2,
    {{geqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_tab_r_off", ":/Common/Button/bt_tab_r_off_handled"},
     {geqInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_tab_r_on", ":/Common/Button/bt_tab_r_on_handled"}}, 0};
// Has one state, as the count 1 says. The second entry just fills the array, and its null pointers
// give nothing to draw, so raising the count means giving that entry real pictures first.
const ButtonStateProperty kGeqRecallSafeButton = {2, false, "", 132, 1,
    {{geqInt(0), 0, "white", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off", ":/Common/Button/bt_jump_off_handled"},
     {geqInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};
// The row that uses this record binds to /ConsoleSetup and has no #SEL_CH macro, so the button
// shows one console-wide setting that stays the same when the panel changes channel.
const ButtonStateProperty kGeqFaderAssign = {0, true, "Fader Assign", 132, 2,
    {{geqInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_on_handled"},
     {geqInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};

// 63 is the band pitch Widget_GEQ::kColumn, repeated as a literal. The view is 567 pixels wide,
// nine pitches, and the strip 2016, thirty-two, so the furthest offset is 2016 - 567 = 1449, again
// a whole number of pitches, 23.
const ScrollAreaProperty kGeqScroll = {1, 63, 300};

const MeterProperty kGeqMeter = {2, false, 30, 0, 5, 18, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                 ":/Common/Meter/meter_selch_standard_bg", 10};

// The caption is part of the record, so each band needs its own. The other values are the same in
// all 31 records, and an edit to one of them has to be repeated in the rest. The captions follow
// the one-third octave series, where three steps double the frequency, give or take rounding: 20,
// 25, 31.5, 40.
const SliderStateProperty kGeqBand00 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "20", 132, true, 1, 2, false};
// Band numbers start at 0 and widget names at 01: this record is used by SliderFader02, whose
// index and address both say 1. A lookup by name must therefore add one to the band.
const SliderStateProperty kGeqBand01 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "25", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand02 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "31.5", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand03 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "40", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand04 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "50", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand05 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "63", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand06 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "80", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand07 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "100", 132, true, 1, 2, false};
// Band 8 opens the second page of the 16-fader table; its window offset there is 8 * 18 = 144.
const SliderStateProperty kGeqBand08 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "125", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand09 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "160", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand10 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "200", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand11 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "250", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand12 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "315", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand13 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "400", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand14 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "500", 132, true, 1, 2, false};
// Band 15 is the middle of the 31 bands, with 15 on either side. The last 16-fader page starts
// here, since 15 + 16 = 31 takes it just to the end.
const SliderStateProperty kGeqBand15 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "630", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand16 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "800", 132, true, 1, 2, false};
// From here on the captions are written in thousands with a k. The overview captions follow the
// same rule, starting with 1.25k.
const SliderStateProperty kGeqBand17 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "1k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand18 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "1.25k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand19 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "1.6k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand20 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "2k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand21 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "2.5k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand22 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "3.15k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand23 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "4k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand24 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "5k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand25 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "6.3k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand26 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "8k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand27 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "10k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand28 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "12.5k", 132, true, 1, 2, false};
const SliderStateProperty kGeqBand29 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "16k", 132, true, 1, 2, false};
// Band 30 is the last, as indices run from 0 to Widget_GEQ::kBands - 1. Another band would need a
// record here, a slider row, a value label row, a wider FaderBase and new page tables.
const SliderStateProperty kGeqBand30 = {2, {geqInt(0), 2, ":/GEQ/GEQ_sld_fg"}, {geqInt(0), 2, ":/GEQ/GEQ_sld_bg"}, 63, 29, 300, true, 1.0f, {geqInt(0), 12, "black", nullptr, nullptr, 2, ":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob"}, true, "20k", 132, true, 1, 2, false};

// Stands for the three address fields of a row that has no parameter. A constant would not do,
// since one name must expand to three initialisers. It is undefined again after the last table, so
// the name does not reach the code below.
#define GEQ_NONE nullptr, nullptr, nullptr
// The graph starts at x 24 and spaces bands 18 pixels apart, with band 0 at 17 inside it. A
// caption is 44 wide and centred on its band: the first lies at 19, centre 41, which is 24 + 17,
// and the next is 54 pixels on, for three bands. The eleventh has its centre at 581, or 557 in the
// graph, leaving 17 pixels after it. No length is stored, so the kZwEnd row has to stay last.
const ZorvanWidgetDescriptor kGeqOverviewTable[] = {
    {kZwBase, "GraphOverview", 0, 24, 20, 575, 57, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqGraph, nullptr},
    {kZwLabel, nullptr, 1, 19, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq1, nullptr},
    {kZwLabel, nullptr, 2, 73, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq2, nullptr},
    {kZwLabel, nullptr, 3, 127, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq3, nullptr},
    {kZwLabel, nullptr, 4, 181, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq4, nullptr},
    {kZwLabel, nullptr, 5, 235, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq5, nullptr},
    {kZwLabel, nullptr, 6, 289, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq6, nullptr},
    {kZwLabel, nullptr, 7, 343, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq7, nullptr},
    {kZwLabel, nullptr, 8, 397, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq8, nullptr},
    {kZwLabel, nullptr, 9, 451, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq9, nullptr},
    {kZwLabel, nullptr, 10, 505, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq10, nullptr},
    {kZwLabel, nullptr, 11, 559, 0, 44, 18, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqFreq11, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, GEQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Sliders stand 63 pixels apart but are 93 wide, so neighbours overlap by 30: band 0 covers 16 to
// 108 and band 1 begins at 79. Qt stacks later children above earlier ones, so creation order
// decides which slider is on top. Slider i begins at 16 + 63 * i and its label at 31 + 63 * i,
// which gives both the centre 62.5 + 63 * i. The pads lie where a band before the first and one
// after the last would be: 16 - 63 = -47 and 16 + 63 * 31 = 1969.
const ZorvanWidgetDescriptor kGeqStripChildren[] = {
    {kZwBase, nullptr, 0, -47, 20, 93, 251, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqPad, nullptr},
    {kZwSlider, "SliderFader01", 0, 16, 20, 93, 251, "#SEL_CH/GEQ:0/Band:0/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand00, nullptr},
    {kZwSlider, "SliderFader02", 1, 79, 20, 93, 251, "#SEL_CH/GEQ:0/Band:1/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand01, nullptr},
    {kZwSlider, "SliderFader03", 2, 142, 20, 93, 251, "#SEL_CH/GEQ:0/Band:2/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand02, nullptr},
    {kZwSlider, "SliderFader04", 3, 205, 20, 93, 251, "#SEL_CH/GEQ:0/Band:3/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand03, nullptr},
    {kZwSlider, "SliderFader05", 4, 268, 20, 93, 251, "#SEL_CH/GEQ:0/Band:4/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand04, nullptr},
    {kZwSlider, "SliderFader06", 5, 331, 20, 93, 251, "#SEL_CH/GEQ:0/Band:5/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand05, nullptr},
    {kZwSlider, "SliderFader07", 6, 394, 20, 93, 251, "#SEL_CH/GEQ:0/Band:6/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand06, nullptr},
    {kZwSlider, "SliderFader08", 7, 457, 20, 93, 251, "#SEL_CH/GEQ:0/Band:7/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand07, nullptr},
    {kZwSlider, "SliderFader09", 8, 520, 20, 93, 251, "#SEL_CH/GEQ:0/Band:8/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand08, nullptr},
    {kZwSlider, "SliderFader10", 9, 583, 20, 93, 251, "#SEL_CH/GEQ:0/Band:9/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand09, nullptr},
    {kZwSlider, "SliderFader11", 10, 646, 20, 93, 251, "#SEL_CH/GEQ:0/Band:10/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand10, nullptr},
    {kZwSlider, "SliderFader12", 11, 709, 20, 93, 251, "#SEL_CH/GEQ:0/Band:11/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand11, nullptr},
    {kZwSlider, "SliderFader13", 12, 772, 20, 93, 251, "#SEL_CH/GEQ:0/Band:12/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand12, nullptr},
    {kZwSlider, "SliderFader14", 13, 835, 20, 93, 251, "#SEL_CH/GEQ:0/Band:13/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand13, nullptr},
    {kZwSlider, "SliderFader15", 14, 898, 20, 93, 251, "#SEL_CH/GEQ:0/Band:14/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand14, nullptr},
    {kZwSlider, "SliderFader16", 15, 961, 20, 93, 251, "#SEL_CH/GEQ:0/Band:15/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand15, nullptr},
    {kZwSlider, "SliderFader17", 16, 1024, 20, 93, 251, "#SEL_CH/GEQ:0/Band:16/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand16, nullptr},
    {kZwSlider, "SliderFader18", 17, 1087, 20, 93, 251, "#SEL_CH/GEQ:0/Band:17/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand17, nullptr},
    {kZwSlider, "SliderFader19", 18, 1150, 20, 93, 251, "#SEL_CH/GEQ:0/Band:18/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand18, nullptr},
    {kZwSlider, "SliderFader20", 19, 1213, 20, 93, 251, "#SEL_CH/GEQ:0/Band:19/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand19, nullptr},
    {kZwSlider, "SliderFader21", 20, 1276, 20, 93, 251, "#SEL_CH/GEQ:0/Band:20/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand20, nullptr},
    {kZwSlider, "SliderFader22", 21, 1339, 20, 93, 251, "#SEL_CH/GEQ:0/Band:21/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand21, nullptr},
    {kZwSlider, "SliderFader23", 22, 1402, 20, 93, 251, "#SEL_CH/GEQ:0/Band:22/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand22, nullptr},
    {kZwSlider, "SliderFader24", 23, 1465, 20, 93, 251, "#SEL_CH/GEQ:0/Band:23/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand23, nullptr},
    {kZwSlider, "SliderFader25", 24, 1528, 20, 93, 251, "#SEL_CH/GEQ:0/Band:24/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand24, nullptr},
    {kZwSlider, "SliderFader26", 25, 1591, 20, 93, 251, "#SEL_CH/GEQ:0/Band:25/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand25, nullptr},
    {kZwSlider, "SliderFader27", 26, 1654, 20, 93, 251, "#SEL_CH/GEQ:0/Band:26/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand26, nullptr},
    {kZwSlider, "SliderFader28", 27, 1717, 20, 93, 251, "#SEL_CH/GEQ:0/Band:27/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand27, nullptr},
    {kZwSlider, "SliderFader29", 28, 1780, 20, 93, 251, "#SEL_CH/GEQ:0/Band:28/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand28, nullptr},
    {kZwSlider, "SliderFader30", 29, 1843, 20, 93, 251, "#SEL_CH/GEQ:0/Band:29/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand29, nullptr},
    {kZwSlider, "SliderFader31", 30, 1906, 20, 93, 251, "#SEL_CH/GEQ:0/Band:30/Gain:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqBand30, nullptr},
    {kZwBase, nullptr, 0, 1969, 20, 63, 251, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqPad, nullptr},
    {kZwLabel, nullptr, 0, 31, 0, 63, 20, "#SEL_CH/GEQ:0/Band:0/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 1, 94, 0, 63, 20, "#SEL_CH/GEQ:0/Band:1/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 2, 157, 0, 63, 20, "#SEL_CH/GEQ:0/Band:2/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 3, 220, 0, 63, 20, "#SEL_CH/GEQ:0/Band:3/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 4, 283, 0, 63, 20, "#SEL_CH/GEQ:0/Band:4/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 5, 346, 0, 63, 20, "#SEL_CH/GEQ:0/Band:5/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 6, 409, 0, 63, 20, "#SEL_CH/GEQ:0/Band:6/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 7, 472, 0, 63, 20, "#SEL_CH/GEQ:0/Band:7/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 8, 535, 0, 63, 20, "#SEL_CH/GEQ:0/Band:8/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 9, 598, 0, 63, 20, "#SEL_CH/GEQ:0/Band:9/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 10, 661, 0, 63, 20, "#SEL_CH/GEQ:0/Band:10/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 11, 724, 0, 63, 20, "#SEL_CH/GEQ:0/Band:11/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 12, 787, 0, 63, 20, "#SEL_CH/GEQ:0/Band:12/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 13, 850, 0, 63, 20, "#SEL_CH/GEQ:0/Band:13/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 14, 913, 0, 63, 20, "#SEL_CH/GEQ:0/Band:14/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 15, 976, 0, 63, 20, "#SEL_CH/GEQ:0/Band:15/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 16, 1039, 0, 63, 20, "#SEL_CH/GEQ:0/Band:16/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 17, 1102, 0, 63, 20, "#SEL_CH/GEQ:0/Band:17/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 18, 1165, 0, 63, 20, "#SEL_CH/GEQ:0/Band:18/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 19, 1228, 0, 63, 20, "#SEL_CH/GEQ:0/Band:19/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 20, 1291, 0, 63, 20, "#SEL_CH/GEQ:0/Band:20/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 21, 1354, 0, 63, 20, "#SEL_CH/GEQ:0/Band:21/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 22, 1417, 0, 63, 20, "#SEL_CH/GEQ:0/Band:22/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 23, 1480, 0, 63, 20, "#SEL_CH/GEQ:0/Band:23/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 24, 1543, 0, 63, 20, "#SEL_CH/GEQ:0/Band:24/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 25, 1606, 0, 63, 20, "#SEL_CH/GEQ:0/Band:25/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 26, 1669, 0, 63, 20, "#SEL_CH/GEQ:0/Band:26/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 27, 1732, 0, 63, 20, "#SEL_CH/GEQ:0/Band:27/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 28, 1795, 0, 63, 20, "#SEL_CH/GEQ:0/Band:28/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 29, 1858, 0, 63, 20, "#SEL_CH/GEQ:0/Band:29/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwLabel, nullptr, 30, 1921, 0, 63, 20, "#SEL_CH/GEQ:0/Band:30/Gain:0", nullptr, nullptr, false, false, false, nullptr, nullptr, &kGeqValueLabel, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, GEQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// FaderBase is the whole scrolled content: 2016 = 32 * 63, the 31 bands plus about half a pitch of
// margin at each end. Its height of 271 is 20 pixels of value labels plus 251 of slider, the same
// as the scroll area, so nothing is left to scroll vertically. Parts of the two pads fall outside
// it, and Qt clips a child to its parent: the left one begins at -47 and the right one ends at
// 2032.
const ZorvanWidgetDescriptor kGeqStripTable[] = {
    {kZwBase, "FaderBase", 0, 0, 0, 2016, 271, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqBlack, kGeqStripChildren},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, GEQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The main areas meet without gaps from top to bottom: the overview takes y 70 to 148, the range
// bar 148 to 160, the faders 160 to 431. The bar lines up with the overview, not with the strip:
// band 0 is at panel x 41 and band 30 at 581, and the bar, from 29 to 593, reaches 12 pixels
// beyond both. MeterMono overlaps MeterStL and MeterStR by 2 pixels each, so the mono meter and
// the pair can't be shown side by side.
const ZorvanWidgetDescriptor kGeqPanelTable[] = {
    {kZwButton, "GEQOn", 0, 5, 8, 106, 52, "#SEL_CH/GEQ:0/On:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqOnButton, nullptr},
    {kZwButton, "LinkL", 0, 124, 13, 58, 42, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqLinkL, nullptr},
    {kZwButton, "LinkOn", 0, 182, 13, 54, 42, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqLinkOn, nullptr},
    {kZwButton, "LinkR", 0, 236, 13, 58, 42, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqLinkR, nullptr},
    {kZwLabel, "LabelRecallSafe", 0, 351, 16, 150, 36, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqRecallSafeLabel, nullptr},
    {kZwBase, nullptr, 0, 358, 22, 26, 24, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqRecallIcon, nullptr},
    {kZwButton, "RecallSafe", 0, 503, 10, 36, 51, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqRecallSafeButton, nullptr},
    {kZwBase, "OverviewBase", 0, 0, 70, 630, 78, GEQ_NONE, false, false, true, nullptr, nullptr, &kGeqBlack, kGeqOverviewTable},
    {kZwScrollArea, "FaderScroll", 0, 42, 160, 567, 271, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqScroll, kGeqStripTable},
    {kZwLabel, nullptr, 0, 640, 92, 44, 21, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqOutLabel, nullptr},
    {kZwBase, nullptr, 0, 647, 117, 31, 11, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqMeterOver, nullptr},
    {kZwMeter, "MeterMono", 0, 658, 147, 8, 215, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqMeter, nullptr},
    {kZwMeter, "MeterStL", 0, 652, 147, 8, 215, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqMeter, nullptr},
    {kZwMeter, "MeterStR", 0, 664, 147, 8, 215, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqMeter, nullptr},
    {kZwBase, nullptr, 0, 674, 130, 17, 234, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqMeterScale, nullptr},
    // The count of free bands: its caption over the badge and a count wide
    // enough for "12" and as tall as its font's line beside it.
    {kZwLabel, "AvailableBandsCaption", 0, 609, 370, 87, 22, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqAvailableCaption, nullptr},
    {kZwBase, nullptr, 0, 609, 396, 48, 23, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqAvailableBg, nullptr},
    {kZwLabel, "AvailableBands", 0, 657, 392, 39, 35, GEQ_NONE, true, false, false, nullptr, nullptr, &kGeqAvailableLabel, nullptr},
    {kZwButton, "FaderAssign", 0, 541, 13, 136, 42, "/ConsoleSetup/Common:0/GEQOnFader:0/On:0", nullptr, nullptr, true, false, false, nullptr, nullptr, &kGeqFaderAssign, nullptr},
    {kZwBase, "FaderRangeBar", 0, 29, 148, 565, 12, GEQ_NONE, false, false, false, nullptr, nullptr, &kGeqNothing, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, GEQ_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
#undef GEQ_NONE

const ZorvanGEQFaderPage kGeqPagesQZ2[] = {{0, 0.0, 16.5, 0}, {8, 7.5, 24.5, 144}, {15, 14.5, 30.0, 270}};
// The same rules with 24 faders: the second page starts at 31 - 24 = 7, its window offset is 7 *
// 18 = 126 and its lower edge 6.5. The upper edges are 0 + 24.5 and 7 + 24.5, the latter cut to
// 30.0.
const ZorvanGEQFaderPage kGeqPagesQZ4[] = {{0, 0.0, 24.5, 0}, {7, 6.5, 30.0, 126}};
// With 32 faders the 31 bands fit on a single page, so it runs from 0.0 to 30.0 with no offset and
// there is no other page to turn to.
const ZorvanGEQFaderPage kGeqPagesQZ6[] = {{0, 0.0, 30.0, 0}};
// The page count is written by hand next to a bare pointer, which doesn't carry the array's
// length. It has to match the number of rows in kGeqPagesQZ2, or a reader of the table would run
// past the end or miss a page.
const ZorvanGEQFaderPageTable kGeqFaderQZ2 = {3, ":/GEQ/GEQ_bar_qz2", 16, kGeqPagesQZ2};
const ZorvanGEQFaderPageTable kGeqFaderQZ4 = {2, ":/GEQ/GEQ_bar_qz4", 24, kGeqPagesQZ4};
const ZorvanGEQFaderPageTable kGeqFaderQZ6 = {1, ":/GEQ/GEQ_bar_qz6", 32, kGeqPagesQZ6};

}  // namespace

// Gives the root table, which has internal linkage and can't be named elsewhere. The caller gets a
// bare pointer without a length and has to stop at the kZwEnd row. The property records behind the
// rows are filled at program start, so a panel must not be built from another file's static
// initialiser, where the order is not fixed.
const ZorvanWidgetDescriptor* Widget_GEQ::panelTable() { return kGeqPanelTable; }

// Never returns null. The result points to constant data that lives as long as the program, so it
// can be kept without copying and must not be freed.
const ZorvanGEQFaderPageTable* Widget_GEQ::faderPagesFor(std::uint32_t model)
{
    switch (model) {
    // The model codes run against the fader counts: 3 picks the 16-fader table and 2 the 24-fader
    // one.
    case 3:
        return &kGeqFaderQZ2;
    case 2:
        return &kGeqFaderQZ4;
    // Every code but 3 and 2, unknown ones included, gets the single page that covers the 31
    // bands.
    default:
        return &kGeqFaderQZ6;
    }
}

}  // namespace ZORVAN
