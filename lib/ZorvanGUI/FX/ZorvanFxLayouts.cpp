/*
 * Builds the constant widget descriptor lists from which an effect page is made. A layout function
 * fills a list for one effect type or for several alike, and add turns each control into a name, a
 * value and a slider record. On first use Tables runs these functions, ends each list, wraps it in
 * a container and sets that in a scroll area under the header records. Records point at their
 * properties and children by raw address, so a list must be complete before its address is taken
 * and must not move afterwards. Callers get pointers into static storage and must not free them.
 */
#include "ZorvanFxLayouts.h"

#include <array>
#include <deque>
#include <vector>

namespace ZORVAN {
namespace FxLayouts {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

// Height of the content, shared by the layout backgrounds, the scroll area and the common
// background. The controls must end above it: a vertical slider starts at about y 53 and is 210
// high, so it ends at 263.
constexpr int kContentHeight = 290;
// Height of a slider row's name and value labels, which end where the
// slider begins.
constexpr int kRowLabelHeight = 28;
// Layout coordinates run on across the pages, so x 506 lies 6 pixels into the second page. A
// control should not straddle a multiple of 500, or it would be split between two pages.
constexpr int kPageWidth = 500;
// Shared by the layouts that have one overall mix slider. The output delay has none, and the delay
// with reverb has two separate balances of its own.
constexpr const char* kWetDry = "/FX/#SEL_FX/MixBalance:0";

HVariant v(std::int32_t value) { return HVariant(value); }

// Fills in a descriptor by position, so the order of the values must follow the order of the
// descriptor's fields. The properties pass as an untyped pointer: the compiler cannot tell whether
// they suit the record type, for example a LabelProperty for a kZwLabel. Only the pointers are
// stored, so properties and children must live as long as the record does.
ZorvanWidgetDescriptor record(std::uint32_t type, const char* name, int x, int y, int w, int h, const char* address,
                              bool clickable, bool focusable, bool opaque, const void* properties,
                              const ZorvanWidgetDescriptor* children = nullptr, std::int32_t tag = 0)
{
    return ZorvanWidgetDescriptor{type,    name,    tag,       x,         y,       w,       h,
                                  address, nullptr, nullptr,   clickable, focusable, opaque, nullptr,
                                  nullptr, properties, children};
}

// Closes a list. Readers get a bare pointer without a count, so a list lacking this record would
// be read past its end.
ZorvanWidgetDescriptor endRecord()
{
    return record(kZwEnd, nullptr, 0, 0, 0, 0, nullptr, false, false, false, nullptr);
}

// --- Shared property records ------------------------------------------------

// Sliders by orientation (0 H, 1 V), bar mode (0 or 3) and nominal mark.
const SliderStateProperty& sliderProperty(bool vertical, bool lowPass, bool nominal)
{
    // Makes one slider look; orientation picks the bar images, and the two marks set the bar mode
    // and the nominal flag. It is used just for filling the table below.
    static const auto make = [](bool vert, bool lpf, bool nom) {
        return SliderStateProperty{
            vert ? 2 : 1,
            FaceProperty{v(0), 2, vert ? ":/Common/Slider/sld_bar_v_fg" : ":/Common/Slider/sld_bar_h_fg"},
            FaceProperty{v(0), 2, vert ? ":/Common/Slider/sld_bar_v_bg" : ":/Common/Slider/sld_bar_h_bg"},
            44,
            46,
            0,
            true,
            1.0f,
            UIWidgets::StateProperty{v(0), 0, "white", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot",
                                     ":/Common/Slider/sld_knob_dot_handled"},
            true,
            "",
            132,
            true,
            lpf ? 3 : 0,
            1,
            nom};
    };
    // The order must follow the index computed below: vertical counts 4, low-pass 2 and nominal 1.
    static const SliderStateProperty table[8] = {
        make(false, false, false), make(false, false, true), make(false, true, false), make(false, true, true),
        make(true, false, false),  make(true, false, true),  make(true, true, false),  make(true, true, true),
    };
    // A vertical slider with a nominal mark gives 4 + 0 + 1 = 5, the sixth entry. The result
    // refers to static storage, so its address can go straight into a record.
    return table[(vertical ? 4 : 0) + (lowPass ? 2 : 0) + (nominal ? 1 : 0)];
}

// Value labels carry no text of their own, so all the controls of one orientation can share a
// record, unlike the name labels, which need one each.
const LabelProperty kValueLabelH = {true, 13, "white", 34, nullptr, v(0), 0, nullptr};
const LabelProperty kValueLabelV = {true, 13, "white", 164, nullptr, v(0), 0, nullptr};
const FaceProperty kNoteBase = {v(0), 1, "lightgray"};

// Records with texts of their own live here for the life of the program.
struct Storage {
    // A deque keeps the addresses of its elements when more are added at the end. With a vector,
    // growth would leave the records already built pointing at freed memory.
    std::deque<LabelProperty> labels;
    std::deque<ButtonStateProperty> buttons;
};

// First used while Tables is being built, so it is finished before Tables is. Statics are
// destroyed in reverse order, and so these properties outlive the lists that point at them.
Storage& storage()
{
    static Storage s;
    return s;
}

// Adds a new label record on each call and returns its lasting address. It is called from the
// layout functions, which run while Tables is built, so the store stops growing after that.
const LabelProperty* textLabel(std::int32_t fontId, std::int32_t alignment, const char* text)
{
    storage().labels.push_back(LabelProperty{false, fontId, "#bebebe", alignment, text, v(0), 0, nullptr});
    return &storage().labels.back();
}

// Makes a two-state button with the same text in both states; value 0 has the light text on the
// "off" image and value 1 the dark text on the "on" image. As with textLabel, the result stays
// valid because the store is a deque.
const ButtonStateProperty* toggleButton(const char* text)
{
    storage().buttons.push_back(ButtonStateProperty{
        0, true, text, 132, 2,
        {{v(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off_pop", ":/Common/Button/bt_off_pop_handled"},
         {v(1), 11, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
        0});
    return &storage().buttons.back();
}

// --- Controls ---------------------------------------------------------------

enum Mark { kPlain = 0, kNominal = 1, kLowPass = 2 };
// The sequence in which add appends a control's three records. Most rows use the first; the flange
// note and the feedback gain of the delay with reverb set one of the others by hand.
enum Order { kNameValueSlider, kNameSliderNote, kValueNameSlider };

// The description of one control before it becomes three records. Coordinates belong to the
// slider; a vertical control derives its label positions from x and ignores the name and value
// fields, while a horizontal one takes them as given.
struct Control {
    const char* name;
    const char* address;
    const char* slider;
    bool vertical;
    int x, y;
    int nameX, nameW;
    int valueX, valueW;  // value label, or the note base when note is set
    // When set, a note base of this name at noteX and noteY stands in for the value label, and
    // valueX and valueW are not read. Only horizontal controls look at it.
    const char* note;
    int noteX, noteY, noteW, noteH;
    // A bit set of Mark values, so the marks can be combined.
    int marks;
    Order order;
};

// A horizontal slider is 240 wide, and its labels are usually inset by 21 pixels on either side.
// With x 129 the name starts at 150 and the value ends at 262 + 86 = 348, which is 129 + 240 - 21.
// A long name takes its extra width from the value label.
Control h(const char* name, const char* address, const char* slider, int x, int y, int nameX, int nameW, int valueX,
          int valueW, int marks = kPlain)
{
    return Control{name, address, slider, false, x, y, nameX, nameW, valueX, valueW, nullptr, 0, 0, 0, 0, marks,
                   kNameValueSlider};
}

// Needs only the slider's position, because add centres both labels over it. The labels reach 40
// pixels to the left of x, so x should be at least 40 from the edge of the page.
Control vert(const char* name, const char* address, const char* slider, int x, int y, int marks = kPlain)
{
    return Control{name, address, slider, true, x, y, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, marks, kNameValueSlider};
}

// A horizontal slider whose value appears as a note symbol. The base name must also be listed in
// fxtNoteBases of Widget_Fx_TimeControls.cpp, or no symbol is painted. The base ends at or just
// above the slider: y 137 and height 20 meet a slider at 157.
Control noteRow(const char* name, const char* address, const char* slider, int x, int y, int nameX, int nameW,
                const char* base, int bx, int by, int bw, int bh)
{
    return Control{name, address, slider, false, x, y, nameX, nameW, 0, 0, base, bx, by, bw, bh, kPlain,
                   kNameValueSlider};
}

using List = std::vector<ZorvanWidgetDescriptor>;

// Must come first in a layout: Tables takes the size of the container and the number of pages from
// this record, and contentWidth reads its width.
void begin(List& list, int width, const char* name = nullptr)
{
    list.push_back(record(kZwBase, name, 0, 0, width, kContentHeight, nullptr, false, false, false, nullptr));
}

// Turns one control into three records. The value label or note base and the slider get the same
// address, so the readout shows the parameter that the slider moves; the name label has no
// address.
void add(List& list, const Control& c)
{
    ZorvanWidgetDescriptor nameLabel;
    ZorvanWidgetDescriptor valueLabel;
    if (c.vertical) {
        // The slider is 44 wide, so a label of 124 starting 40 to its left is centred on it: 40 +
        // 44 + 40.
        nameLabel = record(kZwLabel, nullptr, c.x - 40, 9, 124, 24, nullptr, false, false, false,
                           textLabel(12, 164, c.name));
        valueLabel = record(kZwLabel, nullptr, c.x - 40, 30, 124, 24, c.address, false, false, false, &kValueLabelV);
    } else {
        // Name and value stand above the slider's full height (the knob
        // covers the whole of it), tall enough for the letters below the
        // line.
        nameLabel = record(kZwLabel, nullptr, c.nameX, c.y - kRowLabelHeight, c.nameW, kRowLabelHeight, nullptr,
                           false, false, false, textLabel(12, 33, c.name));
        if (c.note != nullptr) {
            // The note base carries the parameter address itself, because paintBaseNote reads the
            // value from the base's own slot 0.
            valueLabel = record(kZwBase, c.note, c.noteX, c.noteY, c.noteW, c.noteH, c.address, false, false, false,
                                &kNoteBase);
        } else {
            valueLabel = record(kZwLabel, nullptr, c.valueX, c.y - kRowLabelHeight, c.valueW, kRowLabelHeight,
                                c.address, false, false, false, &kValueLabelH);
        }
    }
    // The slider is the one part of a control that can be clicked and take the focus; its labels
    // are passive.
    const ZorvanWidgetDescriptor slider =
        record(kZwSlider, c.slider, c.x, c.y, c.vertical ? 44 : 240, c.vertical ? 210 : 46, c.address, true, true,
               false, &sliderProperty(c.vertical, (c.marks & kLowPass) != 0, (c.marks & kNominal) != 0));
    // The list order is part of the description, so all three cases append the same three records
    // and differ in sequence alone.
    switch (c.order) {
    case kNameSliderNote:
        list.push_back(nameLabel);
        list.push_back(slider);
        list.push_back(valueLabel);
        break;
    case kValueNameSlider:
        list.push_back(valueLabel);
        list.push_back(nameLabel);
        list.push_back(slider);
        break;
    case kNameValueSlider:
        list.push_back(nameLabel);
        list.push_back(valueLabel);
        list.push_back(slider);
        break;
    }
}

void title(List& list, int x, int y, int w, int hgt, const char* text)
{
    list.push_back(record(kZwLabel, nullptr, x, y, w, hgt, nullptr, false, false, false, textLabel(13, 132, text)));
}

void toggle(List& list, int x, int y, int w, int hgt, const char* address, const char* text)
{
    list.push_back(record(kZwButton, nullptr, x, y, w, hgt, address, true, false, false, toggleButton(text)));
}

void unitLabel(List& list, const char* name, int x, int y, int w, int hgt, const char* text)
{
    list.push_back(record(kZwLabel, name, x, y, w, hgt, nullptr, false, false, false, textLabel(10, 129, text)));
}

// Reserves a 110 by 48 place for a delay-time readout. createDelayTimeLabels finds the base by
// name, puts a focusable label with the same geometry there and deletes the base, so the name has
// to be "Base" plus a suffix from its table.
void placeholder(List& list, const char* name, int x, int y)
{
    list.push_back(record(kZwBase, name, x, y, 110, 48, nullptr, false, false, false, nullptr));
}

// --- Layouts ----------------------------------------------------------------

List reverb()
{
    List l;
    begin(l, 1000);
    add(l, h("Reverb Time", "$ReverbTime", "Reverb_ReverbTime", 129, 72, 150, 111, 262, 86));
    add(l, h("Initial Delay", "$InitialDelay", "Reverb_InitialDelay", 129, 157, 150, 111, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "Reverb_MixBalance", 416, 53));
    add(l, h("High Ratio", "$HighRatio", "Reverb_HighRatio", 506, 31, 527, 100, 639, 86));
    add(l, h("Density", "$Density", "Reverb_Density", 506, 115, 527, 100, 639, 86));
    add(l, h("Diffusion", "$Diffusion", "Reverb_Diffusion", 506, 200, 527, 100, 639, 86));
    add(l, h("HPF", "$HPF", "Reverb_HPF", 754, 31, 775, 100, 887, 86));
    add(l, h("LPF", "$LPF", "Reverb_LPF", 754, 115, 775, 100, 887, 86, kLowPass));
    return l;
}

// Serves types 4 to 6: early reflections, gate reverb and reverse gate. The parameters take three
// pages.
List earlyReflections()
{
    List l;
    begin(l, 1500);
    // With x 40 the centred labels start exactly at 0, the left edge of the first page.
    add(l, vert("Type", "$Type", "ER_Type", 40, 53));
    add(l, h("Room Size", "$RoomSize", "ER_RoomSize", 129, 115, 150, 111, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "ER_MixBalance", 416, 53));
    add(l, h("Liveness", "$Liveness", "ER_Liveness", 506, 31, 527, 111, 639, 86));
    add(l, h("Initial Delay", "$InitialDelay", "ER_InitialDelay", 506, 115, 527, 111, 639, 86));
    add(l, h("Density", "$Density", "ER_Density", 506, 200, 527, 111, 639, 86));
    add(l, h("Diffusion", "$Diffusion", "ER_Diffusion", 754, 31, 775, 111, 887, 86));
    add(l, h("ER Number", "$EarlyRefNum", "ER_EarlyRefNum", 754, 115, 775, 111, 887, 86));
    add(l, h("Feedback Gain", "$FeedbackGain", "ER_FeedbackGain", 754, 200, 775, 132, 908, 65, kNominal));
    add(l, h("High Ratio", "$HighRatio", "ER_HighRatio", 1129, 31, 1150, 111, 1262, 86));
    add(l, h("HPF", "$HPF", "ER_HPF", 1129, 115, 1150, 111, 1262, 86));
    add(l, h("LPF", "$LPF", "ER_LPF", 1129, 200, 1150, 111, 1262, 86, kLowPass));
    return l;
}

// Two pages. The geometry is the same as in pingPongDelay, so a change to one probably belongs in
// both; only the object names differ.
List monoDelay()
{
    List l;
    begin(l, 1000);
    add(l, h("Delay", "$Delay", "MonoDelay_Delay", 129, 72, 150, 100, 262, 86));
    add(l, h("Feedback Gain", "$FeedbackGain", "MonoDelay_FeedbackGain", 129, 157, 150, 151, 302, 46, kNominal));
    add(l, vert("Wet/Dry", kWetDry, "MonoDelay_MixBalance", 416, 53));
    add(l, h("High Ratio", "$HighRatio", "MonoDelay_HighRatio", 506, 72, 527, 111, 639, 86));
    add(l, noteRow("Note", "$Note", "MonoDelay_Note", 506, 157, 527, 110, "BaseMonoDelayNote", 696, 137, 34, 20));
    add(l, h("HPF", "$HPF", "MonoDelay_HPF", 754, 72, 775, 110, 887, 86));
    add(l, h("LPF", "$LPF", "MonoDelay_LPF", 754, 157, 775, 110, 887, 86, kLowPass));
    return l;
}

// The note sliders carry a "Slider_" prefix because the plain names belong to the note bases,
// which connectNoteBases looks up. Keep the two apart when renaming.
List stereoDelay()
{
    List l;
    begin(l, 1500);
    add(l, h("Delay L", "$DelayL", "StereoDelay_DelayL", 129, 72, 150, 111, 262, 86));
    add(l, h("Delay R", "$DelayR", "StereoDelay_DelayR", 129, 157, 150, 111, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "StereoDelay_MixBalance", 416, 53));
    add(l, h("Feedback Gain L", "$FeedbackGainL", "StereoDelay_FeedbackGainL", 506, 31, 527, 151, 679, 46, kNominal));
    add(l, h("Feedback Gain R", "$FeedbackGainR", "StereoDelay_FeedbackGainR", 506, 115, 527, 151, 679, 46, kNominal));
    add(l, h("High Ratio", "$HighRatio", "StereoDelay_HighRatio", 506, 200, 527, 111, 639, 86));
    add(l, h("HPF", "$HPF", "StereoDelay_HPF", 754, 31, 775, 110, 887, 86));
    add(l, h("LPF", "$LPF", "StereoDelay_LPF", 754, 115, 775, 110, 887, 86, kLowPass));
    add(l, noteRow("Note L", "$NoteL", "Slider_StereoDelay_NoteL", 1129, 72, 1150, 100, "StereoDelay_NoteL", 1319, 52,
                   34, 20));
    add(l, noteRow("Note R", "$NoteR", "Slider_StereoDelay_NoteR", 1129, 157, 1150, 100, "StereoDelay_NoteR", 1319,
                   137, 34, 20));
    return l;
}

// The only layout whose background has a name: createDelayTimeLabels looks for
// "BaseScrollAreaContents" and makes the readouts its children. The first page serves the left
// channel and the second the right, matching the tab texts "L" and "R" of pageTabText.
List outputDelay()
{
    List l;
    begin(l, 1000, "BaseScrollAreaContents");
    title(l, 48, 85, 76, 24, "LR LINK");
    toggle(l, 56, 114, 60, 42, "$LRLink", "LINK");
    placeholder(l, "BaseDelayLMeter", 166, 68);
    // The unit word starts where the placeholder ends, 166 + 110 = 276, and is centred on its
    // height: 68 + (48 - 20) / 2 = 82. The other units follow the same sums.
    unitLabel(l, "LabelDelayLMeter", 276, 82, 71, 20, "meter");
    placeholder(l, "BaseDelayLFeet", 166, 119);
    unitLabel(l, "LabelDelayLFeet", 276, 133, 71, 20, "feet");
    placeholder(l, "BaseDelayLMS", 166, 170);
    unitLabel(l, "LabelDelayLMS", 276, 184, 71, 20, "ms");
    // Added directly rather than through add, because the four readouts above take the place of a
    // name and a value label.
    l.push_back(record(kZwSlider, "SliderDelayL", 128, 219, 240, 46, "$DelayL", true, true, false,
                       &sliderProperty(false, false, false)));
    // The right channel repeats the left one 500 pixels further on. Both link buttons share the
    // address "$LRLink", so they show and switch the same parameter.
    title(l, 548, 85, 76, 24, "LR LINK");
    toggle(l, 556, 114, 60, 42, "$LRLink", "LINK");
    placeholder(l, "BaseDelayRMeter", 666, 68);
    unitLabel(l, "LabelDelayRMeter", 776, 82, 71, 20, "meter");
    placeholder(l, "BaseDelayRFeet", 666, 119);
    unitLabel(l, "LabelDelayRFeet", 776, 133, 71, 20, "feet");
    placeholder(l, "BaseDelayRMS", 666, 170);
    unitLabel(l, "LabelDelayRMS", 776, 184, 71, 20, "ms");
    l.push_back(record(kZwSlider, "SliderDelayR", 628, 219, 240, 46, "$DelayR", true, true, false,
                       &sliderProperty(false, false, false)));
    placeholder(l, "BaseDelayLFrame", 166, 17);
    unitLabel(l, "LabelDelayLFrame", 276, 31, 71, 20, "frame");
    placeholder(l, "BaseDelayRFrame", 666, 17);
    unitLabel(l, "LabelDelayRFrame", 776, 31, 71, 20, "frame");
    return l;
}

// Four pages: the delay times with the mix, then feedback and filters, the three levels, and last
// the four notes.
List delayLcr()
{
    List l;
    begin(l, 2000);
    add(l, h("Delay L", "$DelayL", "DelayLcr_DelayL", 129, 31, 150, 110, 262, 86));
    add(l, h("Delay C", "$DelayC", "DelayLcr_DelayC", 129, 115, 150, 110, 262, 86));
    add(l, h("Delay R", "$DelayR", "DelayLcr_DelayR", 129, 200, 150, 110, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "DelayLcr_MixBalance", 416, 53));
    add(l, h("Delay FB", "$DelayFeedback", "DelayLcr_DelayFeedback", 506, 31, 527, 110, 639, 86));
    add(l, h("Feedback Gain", "$FeedbackGain", "DelayLcr_FeedbackGain", 506, 115, 527, 151, 679, 46, kNominal));
    add(l, h("High Ratio", "$HighRatio", "DelayLcr_HighRatio", 506, 200, 527, 110, 639, 86));
    add(l, h("HPF", "$HPF", "DelayLcr_HPF", 754, 31, 775, 110, 887, 86));
    add(l, h("LPF", "$LPF", "DelayLcr_LPF", 754, 115, 775, 110, 887, 86, kLowPass));
    // Level sliders stand 125 apart, a quarter of a page, which leaves a pixel between the 124
    // wide labels of neighbours.
    add(l, vert("Level L", "$LevelL", "DelayLcr_LevelL", 1102, 53, kNominal));
    add(l, vert("Level C", "$LevelC", "DelayLcr_LevelC", 1227, 53, kNominal));
    add(l, vert("Level R", "$LevelR", "DelayLcr_LevelR", 1352, 53, kNominal));
    add(l, noteRow("Note L", "$NoteL", "Slider_DelayLcr_NoteL", 1506, 72, 1527, 100, "DelayLcr_NoteL", 1696, 52, 34,
                   20));
    add(l, noteRow("Note C", "$NoteC", "Slider_DelayLcr_NoteC", 1506, 157, 1527, 100, "DelayLcr_NoteC", 1696, 137, 34,
                   20));
    add(l, noteRow("Note R", "$NoteR", "Slider_DelayLcr_NoteR", 1754, 72, 1775, 100, "DelayLcr_NoteR", 1944, 52, 34,
                   20));
    add(l, noteRow("Note FB", "$NoteFeedback", "Slider_DelayLcr_NoteFeedback", 1754, 157, 1775, 100,
                   "DelayLcr_NoteFeedback", 1944, 137, 34, 20));
    return l;
}

// Three pages. The last holds two columns of three rows, four notes and the two filters.
List echo()
{
    List l;
    begin(l, 1500);
    add(l, h("Delay L", "$DelayL", "Echo_DelayL", 129, 72, 150, 110, 262, 86));
    add(l, h("Delay R", "$DelayR", "Echo_DelayR", 129, 157, 150, 110, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "Echo_MixBalance", 416, 53));
    add(l, h("Delay FB L", "$DelayFeedbackL", "Echo_DelayFeedbackL", 506, 31, 527, 110, 639, 86));
    add(l, h("Delay FB R", "$DelayFeedbackR", "Echo_DelayFeedbackR", 506, 115, 527, 110, 639, 86));
    add(l, h("High Ratio", "$HighRatio", "Echo_HighRatio", 506, 200, 527, 110, 639, 86));
    add(l, h("Feedback Gain L", "$FeedbackGainL", "Echo_FeedbackGainL", 754, 31, 775, 151, 927, 46, kNominal));
    add(l, h("Feedback Gain R", "$FeedbackGainR", "Echo_FeedbackGainR", 754, 115, 775, 151, 927, 46, kNominal));
    add(l, h("XFeedback Gain", "$CrossFeedbackGain", "Echo_CrossFeedbackGain", 754, 200, 775, 151, 927, 46, kNominal));
    add(l, noteRow("Note L", "$NoteL", "Slider_Echo_NoteL", 1006, 31, 1027, 110, "Echo_NoteL", 1196, 11, 34, 20));
    add(l, noteRow("Note R", "$NoteR", "Slider_Echo_NoteR", 1006, 115, 1027, 110, "Echo_NoteR", 1196, 95, 34, 20));
    add(l, noteRow("Note FBL", "$NoteFeedbackL", "Slider_Echo_NoteFeedbackL", 1006, 200, 1027, 110,
                   "Echo_NoteFeedbackL", 1196, 180, 34, 20));
    add(l, h("HPF", "$HPF", "Slider_Echo_HPF", 1254, 31, 1275, 110, 1387, 86));
    add(l, h("LPF", "$LPF", "Slider_Echo_LPF", 1254, 115, 1275, 110, 1387, 86, kLowPass));
    add(l, noteRow("Note FBR", "$NoteFeedbackR", "Slider_Echo_NoteFeedbackR", 1256, 200, 1275, 110,
                   "Echo_NoteFeedbackR", 1444, 180, 34, 20));
    return l;
}

List pingPongDelay()
{
    List l;
    begin(l, 1000);
    add(l, h("Delay", "$Delay", "PingPongDelay_Delay", 129, 72, 150, 100, 262, 86));
    add(l, h("Feedback Gain", "$FeedbackGain", "PingPongDelay_FeedbackGain", 129, 157, 150, 151, 302, 46, kNominal));
    add(l, vert("Wet/Dry", kWetDry, "PingPongDelay_MixBalance", 416, 53));
    add(l, h("High Ratio", "$HighRatio", "PingPongDelay_HighRatio", 506, 72, 527, 111, 639, 86));
    add(l, noteRow("Note", "$Note", "PingPongDelay_Note", 506, 157, 527, 110, "BasePingPongDelayNote", 696, 137, 34,
                   20));
    add(l, h("HPF", "$HPF", "PingPongDelay_HPF", 754, 72, 775, 110, 887, 86));
    add(l, h("LPF", "$LPF", "PingPongDelay_LPF", 754, 157, 775, 110, 887, 86, kLowPass));
    return l;
}

// The second page has just two rows, placed in the middle: a slider from 629 to 869 is centred on
// about 749, halfway between 500 and 1000.
List chorus()
{
    List l;
    begin(l, 1000);
    add(l, h("AM Depth", "$AMDepth", "Chorus_AMDepth", 129, 200, 150, 111, 261, 86));
    add(l, vert("Wet/Dry", kWetDry, "Chorus_MixBalance", 416, 53));
    add(l, h("Frequency", "$Frequency", "Chorus_Frequency", 129, 31, 150, 111, 261, 86));
    add(l, h("PM Depth", "$PMDepth", "Chorus_PMDepth", 129, 115, 150, 111, 261, 86));
    add(l, h("MOD. Delay", "$ModDelay", "Chorus_ModDelay", 629, 72, 650, 111, 761, 86));
    add(l, noteRow("Note", "$Note", "Slider_ Chorus_Note", 629, 157, 650, 111, "Chorus_Note", 819, 133, 34, 24));
    return l;
}

List flange()
{
    List l;
    begin(l, 1000);
    add(l, h("Frequency", "$Frequency", "FLANGE_Frequency", 129, 31, 150, 111, 262, 86));
    add(l, h("Depth", "$Depth", "FLANGE_Depth", 129, 115, 150, 111, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "FLANGE_MixBalance", 416, 53));
    add(l, h("Feedback Gain", "$FeedbackGain", "FLANGE_FeedbackGain", 129, 200, 150, 132, 282, 65, kNominal));
    add(l, h("MOD. Delay", "$ModDelay", "FLANGE_ModDelay", 629, 72, 650, 111, 761, 86));
    // Kept in a variable so that the order can be changed before it is added; noteRow itself sets
    // the usual order. The note base then follows the slider in the list.
    Control note = noteRow("Note", "$Note", "Slider_FLANGE_Note", 629, 157, 650, 111, "Flange_Note", 819, 133, 34, 24);
    note.order = kNameSliderNote;
    add(l, note);
    return l;
}

List symphonic()
{
    List l;
    begin(l, 1000);
    add(l, h("Frequency", "$Frequency", "Symphonic_Frequency", 129, 72, 150, 111, 261, 86));
    add(l, h("Depth", "$Depth", "Symphonic_Depth", 129, 157, 150, 111, 261, 86));
    add(l, vert("Wet/Dry", kWetDry, "Symphonic_MixBalance", 416, 54));
    add(l, h("MOD. Delay", "$ModDelay", "Symphonic_ModDelay", 629, 72, 650, 111, 762, 86));
    add(l, noteRow("Note", "$Note", "Slicer_Symphonic_Note", 629, 157, 650, 111, "Symphonic_Note", 819, 133, 34, 24));
    return l;
}

List phaser()
{
    List l;
    begin(l, 1000);
    add(l, h("Frequency", "$Frequency", "Phaser_Frequency", 129, 31, 150, 111, 262, 86));
    add(l, h("Depth", "$Depth", "Phaser_Depth", 129, 115, 150, 111, 262, 86));
    add(l, vert("Wet/Dry", kWetDry, "Phaser_MixBalance", 416, 53));
    add(l, h("Feedback Gain", "$FeedbackGain", "Phaser_FeedbackGain", 129, 200, 150, 132, 283, 65, kNominal));
    add(l, h("Offset", "$Offset", "Phaser_Offset", 506, 31, 527, 111, 639, 86));
    add(l, h("Phase", "$Phase", "Phaser_Phase", 506, 115, 527, 111, 638, 86));
    add(l, h("Stage", "$Stage", "Phaser_Stage", 506, 200, 527, 111, 638, 86));
    add(l, h("HPF", "$HPF", "Phaser_HPF", 754, 31, 775, 111, 887, 86));
    add(l, h("LPF", "$LPF", "Phaser_LPF", 754, 115, 775, 111, 887, 86, kLowPass));
    add(l, noteRow("Note", "$Note", "Slider_Phaser_Note", 754, 200, 775, 111, "Phaser_Note", 944, 175, 34, 24));
    return l;
}

// Six pages. The first three hold the link button, thresholds, gains, crossovers and the mix; the
// last three repeat one arrangement for the low, mid and high band.
List multiBandComp()
{
    List l;
    begin(l, 3000);
    title(l, 0, 74, 128, 56, "Low/Mid/High\nLink");
    toggle(l, 23, 130, 79, 42, "$Link", "LINK");
    // The three thresholds appear here side by side and again on the band pages, with the same
    // addresses. The trailing 0 keeps these object names different from those on the band pages.
    add(l, vert("Low Thr", "$LowThreshold", "MBandComp_LowThreshold0", 165, 53));
    add(l, vert("Mid Thr", "$MidThreshold", "MBandComp_MidThreshold0", 290, 53));
    add(l, vert("High Thr", "$HighThreshold", "MBandComp_HighThreshold0", 415, 53));
    add(l, vert("Low Gain", "$LowGain", "MBandComp_LowGain", 540, 53, kNominal));
    add(l, vert("Mid Gain", "$MidGain", "MBandComp_MidGain", 665, 53, kNominal));
    add(l, vert("High Gain", "$HighGain", "MBandComp_HighGain", 790, 53, kNominal));
    add(l, vert("Total Gain", "$TotalGain", "MBandComp_TotalGain", 915, 53, kNominal));
    add(l, h("L-M XOver", "$LowMidXOver", "MBandComp_LowMidXOver", 1129, 31, 1150, 111, 1261, 86));
    add(l, h("M-H XOver", "$MidHighXOver", "MBandComp_MidHighXOver", 1129, 115, 1150, 111, 1261, 86));
    add(l, h("Knee", "$Knee", "MBandComp_Knee", 1129, 200, 1150, 111, 1261, 86));
    add(l, vert("Wet/Dry", kWetDry, "MBandComp_MixBalance", 1416, 53));
    // The texts and addresses in which the three band pages differ. Entry i of names, objects and
    // addresses describes the same slider; addresses 4 and 5 belong to the Bypass and Solo
    // buttons.
    struct Band {
        int x;  // threshold slider x; the rest of the band follows
        const char* objects[4];
        const char* names[4];
        const char* addresses[6];
        const char* title;
    };
    // The bands start 500 apart, so each fills a page of its own: x 1540 lies 40 pixels into the
    // page that starts at 1500.
    const Band bands[3] = {
        {1540,
         {"MBandComp_LowThreshold", "MBandComp_LowRatio", "MBandComp_LowAttack", "MBandComp_LowRelease"},
         {"Low Thr", "Low Ratio", "Low Attack", "Low Release"},
         {"$LowThreshold", "$LowRatio", "$LowAttack", "$LowRelease", "$LowBypass", "$LowSolo"},
         "Low"},
        {2040,
         {"MBandComp_MidThreshold", "MBandComp_MidRatio", "MBandComp_MidAttack", "MBandComp_MidRelease"},
         {"Mid Thr", "Mid Ratio", "Mid Attack", "Mid Release"},
         {"$MidThreshold", "$MidRatio", "$MidAttack", "$MidRelease", "$MidBypass", "$MidSolo"},
         "Mid"},
        {2540,
         {"MBandComp_HighThreshold", "MBandComp_HighRatio", "MBandComp_HighAttack", "MBandComp_HighRelease"},
         {"High Thr", "High Ratio", "High Attack", "High Release"},
         {"$HighThreshold", "$HighRatio", "$HighAttack", "$HighRelease", "$HighBypass", "$HighSolo"},
         "High"},
    };
    for (const Band& b : bands) {
        // For the low band this is 1629, which gives name labels at 1650 and values at 1761, the
        // usual 21 pixel inset.
        const int hx = b.x + 89;  // the horizontal controls of the band
        add(l, vert(b.names[0], b.addresses[0], b.objects[0], b.x, 53));
        add(l, h(b.names[1], b.addresses[1], b.objects[1], hx, 31, hx + 21, 111, hx + 132, 86));
        add(l, h(b.names[2], b.addresses[2], b.objects[2], hx, 115, hx + 21, 111, hx + 132, 86));
        add(l, h(b.names[3], b.addresses[3], b.objects[3], hx, 200, hx + 21, 111, hx + 132, 86));
        // For the low band this is 1901; with a width of 73 the buttons end at 1974, before the
        // next page begins at 2000.
        const int tx = b.x + 361;
        title(l, tx, 48, 73, 24, b.title);
        toggle(l, tx, 73, 73, 42, b.addresses[4], "Bypass");
        toggle(l, tx, 130, 73, 42, b.addresses[5], "Solo");
    }
    return l;
}

// Two pages. There is no single mix slider: the delay and reverb balances stand side by side on
// the first page, where the other layouts leave room.
List delayReverb()
{
    List l;
    begin(l, 1000);
    add(l, h("Delay", "$Delay", "DelayRev_Delay", 6, 31, 27, 111, 138, 86));
    add(l, h("Reverb Time", "$ReverbTime", "DelayRev_ReverbTime", 6, 200, 27, 111, 138, 86));
    Control feedback = h("Feedback Gain", "$FeedbackGain", "DelayRev_FeedbackGain", 6, 115, 27, 132, 160, 65, kNominal);
    // Puts the value label before the name label in the list; h itself always sets the usual
    // order, so the change is made on the copy.
    feedback.order = kValueNameSlider;
    add(l, feedback);
    add(l, h("Density", "$Density", "DelayRev_Density", 506, 115, 527, 111, 639, 86));
    add(l, h("Diffusion", "$Diffusion", "DelayRev_Diffusion", 506, 200, 527, 111, 639, 86));
    add(l, vert("DLY BAL", "$DelayMixBalance", "DelayRev_DelayMixBalance", 291, 53));
    add(l, vert("REV BAL", "$ReverbMixBalance", "DelayRev_ReverbMixBalance", 416, 53));
    add(l, h("High Ratio", "$HighRatio", "DelayRev_HighRatio", 506, 31, 527, 111, 639, 86));
    add(l, h("HPF", "$HPF", "DelayRev_HPF", 754, 31, 775, 111, 887, 86));
    add(l, h("LPF", "$LPF", "DelayRev_LPF", 754, 115, 775, 111, 887, 86, kLowPass));
    add(l, noteRow("Note", "$Note", "Slider_DelayRev_Note", 754, 200, 775, 111, "DelayRev_Note", 944, 176, 34, 24));
    return l;
}

// Four pages, with voice 1 in the left column and voice 2 in the right on the first and third.
// Columns at 6 and 254 leave 8 pixels between sliders of 240 and end at 494, inside the page.
List dualPitch()
{
    List l;
    begin(l, 2000);
    add(l, h("Pitch 1", "$Pitch1", "Slider_DualPitch_Pitch1", 6, 31, 27, 110, 139, 86, kNominal));
    add(l, h("Fine 1", "$Fine1", "Slider_DualPitch_Fine1", 6, 115, 27, 110, 139, 86, kNominal));
    add(l, h("Pan 1", "$Pan1", "Slider_DualPitch_Pan1", 6, 200, 27, 110, 139, 86, kNominal));
    add(l, h("Pitch 2", "$Pitch2", "Slider_DualPitch_Pitch2", 254, 31, 275, 110, 387, 86, kNominal));
    add(l, h("Fine 2", "$Fine2", "Slider_DualPitch_Fine2", 254, 115, 275, 110, 387, 86, kNominal));
    add(l, h("Pan 2", "$Pan2", "Slider_DualPitch_Pan2", 254, 200, 275, 110, 387, 86, kNominal));
    add(l, vert("Level 1", "$Level1", "Slider_DualPitch_Level1", 602, 53, kNominal));
    add(l, vert("Level 2", "$Level2", "Slider_DualPitch_Level2", 727, 53, kNominal));
    add(l, vert("Wet/Dry", kWetDry, "Slider_DualPitch_WetDry", 852, 53, kNominal));
    add(l, h("Delay 1", "$Delay1", "Slider_DualPitch_Delay1", 1006, 31, 1027, 110, 1139, 86));
    add(l, h("Feedback Gain 1", "$FeedbackGain1", "Slider_DualPitch_FeedbackGain1", 1006, 115, 1027, 151, 1179, 46,
             kNominal));
    add(l, h("Mode", "$Mode", "Slider_DualPitch_Mode", 1006, 200, 1027, 110, 1139, 86));
    add(l, h("Delay 2", "$Delay2", "Slider_DualPitch_Delay2", 1254, 31, 1275, 110, 1387, 86));
    add(l, h("Feedback Gain 2", "$FeedbackGain2", "Slider_DualPitch_FeedbackGain2", 1254, 115, 1275, 151, 1427, 46,
             kNominal));
    add(l, noteRow("Note 1", "$Note1", "Slider_DualPitch_Note1", 1629, 72, 1650, 100, "DualPitch_Note1", 1819, 52, 34,
                   20));
    add(l, noteRow("Note 2", "$Note2", "Slider_DualPitch_Note2", 1629, 157, 1650, 100, "DualPitch_Note2", 1819, 137,
                   34, 20));
    return l;
}

// --- Page header --------------------------------------------------------------

const FaceProperty kTopFace = {v(0), 3, ":/FX/Fx_bg_top"};
// Both states share the same icon and frame and differ in the text colour alone. The button's
// record is not clickable, so it works as a display, and the jump key beside it takes the clicks.
const ButtonStateProperty kRecallSafe = {
    2, false, "R Safe", 132, 2,
    {{v(0), 13, "white", ":/Common/Icon/icon_recallsafe", ":/Common/Icon/icon_recallsafe", 3,
      ":/Common/Background/bg_frame_static_black", ":/Common/Background/bg_frame_static_black"},
     {v(1), 13, "#80BF12", ":/Common/Icon/icon_recallsafe", ":/Common/Icon/icon_recallsafe", 3,
      ":/Common/Background/bg_frame_static_black", ":/Common/Background/bg_frame_static_black"}},
    0};
// Has one state to show; the second entry is blank and fills the array. Both jump keys of the
// header share this record.
const ButtonStateProperty kJump = {
    2, false, nullptr, 132, 1,
    {{v(0), 0, "white", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off", ":/Common/Button/bt_jump_off_handled"},
     {v(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kMuteSafe = {
    0, true, "M Safe", 132, 2,
    {{v(0), 13, "#dadada", ":/Common/Icon/icon_mutesafe", ":/Common/Icon/icon_mutesafe_handled", 3,
      ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {v(1), 13, "white", ":/Common/Icon/icon_mutesafe", ":/Common/Icon/icon_mutesafe_handled", 3,
      ":/Common/Button/bt_lightgreen", ":/Common/Button/bt_lightgreen_handled"}},
    0};
const LabelProperty kEffectIcon = {false, 0, "white", 132, nullptr, v(0), 2, ":/Common/Fx/Fx_bg_rev"};
// The caption is a fixed text until the page replaces it; the record has no address that could
// fill it.
const LabelProperty kLibraryName = {false, 12, "#ffffff", 1, "Library Name", v(0), 1, "transparent"};
const LabelProperty kTypeName = {false, 12, "#ffffff", 1, nullptr, v(0), 1, "transparent"};
const UIWidgets::ScrollAreaProperty kContentArea = {1, 500, 300};

// Appends the records common to all pages. Nothing here depends on the effect type, so the list
// for an unknown type can consist of this alone. The named records have to keep their names, by
// which the page can find them.
void header(List& l)
{
    // The panel is made narrower by the page when the page is narrower
    // (Widget_Fx), so that it ends whole.
    l.push_back(record(kZwBase, "BaseTop", 0, 0, 597, 97, nullptr, false, false, false, &kTopFace));
    // R Safe and M Safe stand one above the other with the same edges, wide
    // enough for icon and word with a margin; the jump key that opens the
    // recall-safe settings stands whole beside R Safe, clear of its word and
    // of the tempo controls from x 442 on.
    l.push_back(record(kZwButton, "RSafe", 287, 9, 122, 36, nullptr, false, false, false, &kRecallSafe));
    l.push_back(record(kZwButton, "ButtonLaunchRSafe", 413, 12, 26, 29, nullptr, true, false, false, &kJump));
    l.push_back(record(kZwButton, "MSafe", 287, 50, 122, 42, "/Setup/MuteSafe:0/#SEL_MSAFE_FXTYPE/On:0", true, false,
                       false, &kMuteSafe));
    l.push_back(
        record(kZwLabel, "BaseMainSelectEffect", 23, 17, 98, 66, nullptr, true, false, false, &kEffectIcon));
    l.push_back(record(kZwButton, "ButtonEffectType", 100, 15, 26, 29, nullptr, true, false, false, &kJump));
    l.push_back(record(kZwLabel, "LibraryName", 131, 19, 155, 28, nullptr, false, false, false, &kLibraryName));
    l.push_back(record(kZwLabel, "TypeName", 131, 50, 155, 28, nullptr, false, false, false, &kTypeName));
}

constexpr const char* kMeterLevel = ":/FX/FX_meter_mbc_orange";
constexpr const char* kMeterGround = ":/FX/FX_meter_mbc_bg";
// The three meters differ only in their fifth value, which runs 11, 12, 13 for low, mid and high.
const MeterProperty kMeterLow = {2, true, 30, 0, 11, 0, 0, 2, kMeterLevel, 2, kMeterGround, 20};
const MeterProperty kMeterMid = {2, true, 30, 0, 12, 0, 0, 2, kMeterLevel, 2, kMeterGround, 20};
const MeterProperty kMeterHigh = {2, true, 30, 0, 13, 0, 0, 2, kMeterLevel, 2, kMeterGround, 20};
const LabelProperty kMeterL = {false, 6, "#b4b4b4", 132, "L", v(0), 0, nullptr};
const LabelProperty kMeterM = {false, 6, "#b4b4b4", 132, "M", v(0), 0, nullptr};
const LabelProperty kMeterH = {false, 6, "#b4b4b4", 132, "H", v(0), 0, nullptr};

// Stands in the same part of the header as the tempo group, x 454 to 494 against 447 to 513, so a
// page may have one of the two but not both. The letters are 16 wide and centred under meters of
// 5.
void meterGroup(List& l)
{
    l.push_back(record(kZwMeter, "MeterRackMCompLo", 460, 20, 5, 47, nullptr, false, false, true, &kMeterLow));
    l.push_back(record(kZwMeter, "MeterRackMCompMid", 472, 20, 5, 47, nullptr, false, false, true, &kMeterMid));
    l.push_back(record(kZwMeter, "MeterRackMCompHi", 484, 20, 5, 47, nullptr, false, false, true, &kMeterHigh));
    l.push_back(record(kZwLabel, nullptr, 454, 71, 16, 16, nullptr, false, false, false, &kMeterL));
    l.push_back(record(kZwLabel, nullptr, 466, 71, 16, 16, nullptr, false, false, false, &kMeterM));
    l.push_back(record(kZwLabel, nullptr, 478, 71, 16, 16, nullptr, false, false, false, &kMeterH));
}

// The tempo group of the delay and modulation types (the page handles it,
// Widget_Fx_TimeControls.cpp).
const ButtonStateProperty kSyncButton = {
    0, true, "Sync", 132, 2,
    {{v(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {v(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    0};
const LabelProperty kBpmCaption = {false, 2, "#b4b4b4", 1, "BPM", v(0), 0, nullptr};
const LabelProperty kBpmValue = {false, 13, "#ffffff", 1, nullptr, v(0), 0, nullptr};

// Decides whether the header shows the tempo group. These are the types for which fxtNoteBases
// names note bases; 0 to 6, 9 and 17 have none. A change here needs the same change there.
bool followsTempo(int type)
{
    return type == 7 || type == 8 || (type >= 10 && type <= 16) || type == 18 || type == 19;
}

// The names "LabelBPM" and "LabelBPMValue" are looked up by setupTempoControls. The labels have no
// address: the page binds the tap interval to a slot of its own and writes the text while
// painting.
void tempoGroup(List& l)
{
    l.push_back(record(kZwButton, nullptr, 447, 5, 66, 42, "$SyncOn", true, false, false, &kSyncButton));
    l.push_back(record(kZwLabel, "LabelBPM", 447, 67, 30, 16, nullptr, false, false, false, &kBpmCaption));
    l.push_back(record(kZwLabel, "LabelBPMValue", 477, 61, 36, 24, nullptr, false, false, false, &kBpmValue));
}

// Holds the finished lists. The page records point into containers, and the containers into
// layouts, so the object must stay where it was built; a copy would still point into the original.
struct Tables {
    std::array<List, 20> layouts;
    std::array<std::array<ZorvanWidgetDescriptor, 2>, 20> containers;
    // One list for each type, plus the one that page returns for a type out of range.
    std::array<List, 21> pages;  // index 20: header only
    std::array<int, 20> pageCounts{};
    List common;

    // Works in two passes. The first completes the layouts, end record included, because adding a
    // record can move a vector's storage. The second can then take their addresses for the
    // containers and pages.
    Tables()
    {
        // The index is the effect type, so the order must follow TypeEnum. Types 0 to 3 share
        // reverb, and 4 to 6 share earlyReflections.
        List (*const builders[20])() = {reverb,      reverb,        reverb, reverb,  earlyReflections,
                                        earlyReflections, earlyReflections, monoDelay, stereoDelay, outputDelay,
                                        delayLcr,    echo,          pingPongDelay, chorus, flange,
                                        symphonic,   phaser,        multiBandComp, delayReverb, dualPitch};
        for (int t = 0; t < 20; ++t) {
            layouts[t] = builders[t]();
            layouts[t].push_back(endRecord());
        }
        for (int t = 0; t < 20; ++t) {
            // The first record is the content background made by begin. The container takes its
            // size and has the whole layout as children, that background included.
            const ZorvanWidgetDescriptor& first = layouts[t].front();
            containers[t][0] = record(kZwBase, nullptr, first.x, first.y, first.width, first.height, nullptr, true,
                                      false, true, nullptr, layouts[t].data());
            containers[t][1] = endRecord();
            // Adding half a page rounds to the nearest whole number: a width of 1000 gives 1250 /
            // 500 = 2, and 3000 gives 3250 / 500 = 6.
            pageCounts[t] = (first.width + 250) / kPageWidth;
            List& p = pages[t];
            header(p);
            // Type 17 gets the meters, the tempo-following types the tempo group, and the rest
            // just the plain header.
            if (t == 17) {
                meterGroup(p);
            } else if (followsTempo(t)) {
                tempoGroup(p);
            }
            // The scroll area begins at y 97, where the top panel ends, and shows one page width
            // at a time. Its child is the container, which is as wide as all the pages of the type
            // together.
            p.push_back(record(kZwScrollArea, "BASE_MAIN_CONTENT", 0, 97, 500, kContentHeight, nullptr, false, false,
                               false, &kContentArea, containers[t].data(), 402));
            p.push_back(endRecord());
        }
        header(pages[20]);
        pages[20].push_back(endRecord());
        // Covers the same rectangle as the scroll area. It is a list of its own, which commonList
        // returns, and no page contains it.
        common.push_back(record(kZwBase, "BackGround", 0, 97, 500, kContentHeight, nullptr, false, false, false,
                                nullptr));
        common.push_back(endRecord());
    }
};

// Built by the first call and only read afterwards; C++ makes sure that the construction runs once
// even when several threads ask at the same time. Being constructed in place, the object never
// moves.
const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

// The range is checked before the tables are touched, so a bad type gives null without building
// them. The list begins with the content background and ends with the end record.
const ZorvanWidgetDescriptor* layout(int type)
{
    if (type < 0 || type >= 20) {
        return nullptr;
    }
    return tables().layouts[static_cast<std::size_t>(type)].data();
}

// Never returns null: a type out of range gets the header-only list at index 20 and a count of 0.
// The caller may pass null for pageCount when it does not need the number.
const ZorvanWidgetDescriptor* page(int type, int* pageCount)
{
    const Tables& t = tables();
    const bool valid = type >= 0 && type < 20;
    if (pageCount != nullptr) {
        *pageCount = valid ? t.pageCounts[static_cast<std::size_t>(type)] : 0;
    }
    return t.pages[valid ? static_cast<std::size_t>(type) : 20u].data();
}

const ZorvanWidgetDescriptor* commonList()
{
    return tables().common.data();
}

// The output delay names its two pages after the channels, and any page other than 0 is "R". Other
// types count from 1, so page 0 gives "1" and page 8 gives "9"; outside that range the text is
// empty but not null.
const char* pageTabText(int type, int page)
{
    static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (type == 9) {
        return page == 0 ? "L" : "R";
    }
    if (page < 0 || page >= 9) {
        return "";
    }
    return kNumbers[page];
}

}  // namespace FxLayouts
}  // namespace ZORVAN
