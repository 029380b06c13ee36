/*
 * Builds the 800 by 480 diagnostics screen from descriptor tables and drives it through parameter
 * addresses. The title bar stays visible while m_page picks one of six pages; press handlers
 * change m_page, write targets, results or requests to the parameters and call refreshView, while
 * onRefresh brings visibility, titles and rows in line with that state. Transport and progress
 * come back through two bound slots, and progress selects the calibration step shown. Widgets are
 * found again by panel index and tag, so the tag numbers in the tables, press handlers, focus
 * orders and painters must agree.
 */
#include "View_Diag.h"

#include "DiagTestTables.h"

#include "ZorvanProductInfo.h"
#include "ZorvanWidgetFactory.h"

#include "comctrl_DiagCommands.h"
#include "hlib_debug.h"
#include "ThreadMessage.h"
#include "ZorvanDeviceControlSenders.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QPen>

#include <deque>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

// Bound to a slot of the view and also to the play and stop buttons of two pages. The painters
// show 0 as a lit STOP, 1 as an offered PAUSE and 2 as a lit PLAY.
const char* const kTransport = "/Diagnostics/Control:0/Transport:0";
// Used in both directions: the view writes requests here and reads calibration states from the
// same address. syncProgressState tells the two apart by size.
const char* const kProgress = "/Volatile/FaderCalib:0/Progress:0";
const char* const kDriveDuty = "/Volatile/FaderCalib:0/DriveDutyForIQC:0";
// The category is kept in this parameter and not in a member. The row painter, expandAddress and
// onRefresh all read it back, so it must be written before a refresh.
const char* const kCurrentCategory = "/ConsoleStatus/GUI:0/View_Diag:0/CurrentCategory:0";
const char* const kCurrentCommand = "/ConsoleStatus/GUI:0/View_Diag:0/CurrentCommand:0";

// These four requests lie above the state range 0 to 18, so syncProgressState ignores them when
// they come back through the progress slot.
constexpr std::uint32_t kProgressIqcEnter = 211;
constexpr std::uint32_t kProgressIqcStart = 213;
constexpr std::uint32_t kProgressIqcLeave = 250;
constexpr std::uint32_t kProgressCalibLeave = 205;
// Both the length of kCalibSteps and the limit below which a progress value counts as a state. A
// new row needs this number raised with it.
constexpr std::uint32_t kCalibStateCount = 19;

// Builds the address of one value of a command: id 48 with leaf "Target" gives
// "/Diagnostics/Command:48/Target:0".
QString commandAddress(std::uint32_t id, const char* leaf)
{
    return QStringLiteral("/Diagnostics/Command:%1/%2:0").arg(id).arg(QLatin1String(leaf));
}

// Category 3 gives "/Diagnostics/Control:0/TargetCategory:3". Its value is 0 for a category that
// is not offered, 1 for switched off and 2 for switched on.
QString categoryAddress(std::uint32_t category)
{
    return QStringLiteral("/Diagnostics/Control:0/TargetCategory:%1").arg(category);
}

// The descriptor tables, built once into storage that lives as long as the
// program (the widgets keep the text pointers).
class DiagTables {
public:
    // The child lists must be complete before m_top is filled, because m_top stores their raw
    // data() pointers. A push_back into a page after that could reallocate its vector and leave
    // m_top pointing at freed memory.
    explicit DiagTables(bool rack)
    {
        buildTitleBar();
        buildStart(rack);
        buildMain();
        buildSub();
        buildMeasure();
        buildFaderIqc();
        buildFaderCalib();
        const FaceProperty* panelFace = face();
        m_top.push_back(rec(kZwBase, "TitleBar", 0, 0, 0, 800, 44, nullptr, panelFace, m_children[0].data()));
        // The names and their order must match the list in the View_Diag constructor, and the
        // order must match the page constants: page n is found as panel n + 1.
        const char* names[] = {"Start", "Main", "Sub", "Measure", "FaderIQC", "FaderCalib"};
        for (int i = 0; i < 6; ++i) {
            m_top.push_back(rec(kZwBase, names[i], 0, 0, 44, 800, 436, nullptr, panelFace, m_children[1 + i].data()));
        }
        // Only a bare pointer is handed to the factory, without a length, so each list is closed
        // by a kZwEnd record.
        m_top.push_back(end());
    }
    const ZorvanWidgetDescriptor* table() const { return m_top.data(); }

private:
    // Keeps a copy of a text built at run time and returns a pointer that stays valid. Literals
    // don't need this, as they live as long as the program anyway.
    const char* str(const std::string& text)
    {
        m_strings.push_back(text);
        return m_strings.back().c_str();
    }
    const FaceProperty* face()
    {
        m_faces.push_back(FaceProperty{HVariant(std::int32_t(0)), 0, nullptr});
        return &m_faces.back();
    }
    // Stores the text pointer as given, so a text built at run time must go through str() first,
    // as the fader numbers in buildFaderIqc do. valueDisplay is set for labels whose text belongs
    // to a bound parameter.
    const LabelProperty* label(const char* text, std::int32_t font = 8, const char* colour = "white",
                               const char* background = "black", std::int32_t alignment = 0x1,
                               bool valueDisplay = false)
    {
        m_labels.push_back(
            LabelProperty{valueDisplay, font, colour, alignment, text, HVariant(std::int32_t(0)), 1, background});
        return &m_labels.back();
    }
    // Describes a button with one look: the state count is 1 and the second StateProperty is just
    // a blank filler. linked is passed as true for the buttons that carry a parameter address,
    // such as PLAY or RESET.
    const ButtonStateProperty* push(const char* text, bool linked = false, std::int32_t alignment = 0x84)
    {
        m_buttons.push_back(ButtonStateProperty{
            2,
            linked,
            text,
            alignment,
            1,
            {StateProperty{HVariant(std::int32_t(0)), 10, "white", nullptr, nullptr, 1, "gray", "cyan"},
             StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
            0});
        return &m_buttons.back();
    }
    // Describes a button that switches between two parameter values, each with its own look.
    // firstText and secondText are text colours, not captions; the caption is empty.
    const ButtonStateProperty* toggle(std::int32_t first, std::int32_t second, std::int32_t font,
                                      const char* firstText, const char* secondText, const char* firstBg,
                                      const char* secondBg)
    {
        m_buttons.push_back(ButtonStateProperty{
            0,
            true,
            "",
            0x84,
            2,
            {StateProperty{HVariant(first), font, firstText, nullptr, nullptr, 1, firstBg, "cyan"},
             StateProperty{HVariant(second), font, secondText, nullptr, nullptr, 1, secondBg, "cyan"}},
            0});
        return &m_buttons.back();
    }
    // Fills in the fields that are the same for all widgets here. A name is needed only where a
    // widget is looked up by name; the others are found by tag.
    static ZorvanWidgetDescriptor rec(std::uint32_t type, const char* name, std::int32_t tag, int x, int y, int w,
                                      int h, const char* address, const void* look,
                                      const ZorvanWidgetDescriptor* children = nullptr)
    {
        return ZorvanWidgetDescriptor{type,  name,  tag,     x,       y,     w,       h,       address, nullptr,
                                      nullptr, true, false, true, nullptr, nullptr, look, children};
    }
    static ZorvanWidgetDescriptor end() { return rec(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }
    // Index 0 is the title bar and 1 to 6 are the pages, the same numbering as m_panels.
    std::vector<ZorvanWidgetDescriptor>& page(int index) { return m_children[index]; }

    // Label 1 spans the full width and is listed before the judge labels and the CLOSE button that
    // overlap its ends. onRefresh replaces its text with the title of the page, and tag 4 is the
    // one pressToolBarButton reacts to.
    void buildTitleBar()
    {
        auto& p = page(0);
        p.push_back(rec(kZwLabel, nullptr, 1, 0, 0, 800, 44, nullptr, label("Title", 11, "black", "white", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 2, 0, 0, 100, 44, nullptr, label("JUDGE : ", 11, "white", "gray", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 3, 100, 0, 100, 44, nullptr, label("PASS", 11, "white", "gray", 0x84)));
        p.push_back(rec(kZwButton, nullptr, 4, 700, 0, 100, 44, nullptr, push("CLOSE\nUDK[B]")));
        p.push_back(end());
    }
    // The rack variant leaves out the console buttons 3, 4, 9 and 10 but does not renumber the
    // rest, so one switch in pressBaseStartButton serves both variants. focusOrder has to leave
    // out the same tags.
    void buildStart(bool rack)
    {
        auto& p = page(1);
        struct B {
            int tag, x, y, w, h;
            const char* text;
            bool console;
        };
        const B buttons[] = {{1, 30, 174, 150, 60, "TOTAL", false},
                             {2, 30, 262, 150, 60, "MAINCOM", false},
                             {3, 210, 262, 150, 60, "HACOM", true},
                             {4, 30, 350, 150, 60, "PNFDCOM", true},
                             {5, 210, 350, 150, 60, rack ? "PLCOM" : "PNCOM", false},
                             {6, 668, 14, 100, 50, "EXIT", false},
                             {7, 648, 174, 120, 60, "Initialize", false},
                             {8, 618, 350, 150, 60, "MEASUREMENT\nSUPPORT", false},
                             {9, 432, 262, 150, 60, "FADER\nIQC", true},
                             {10, 618, 262, 150, 60, "FADER\nCalibration", true},
                             {11, 432, 350, 150, 60, "QB48-K", false}};
        for (const B& b : buttons) {
            // Skips a button only when both hold, so a console gets all eleven and a rack gets
            // seven.
            if (!(rack && b.console)) {
                p.push_back(rec(kZwButton, nullptr, b.tag, b.x, b.y, b.w, b.h, nullptr, push(b.text)));
            }
        }
        // The captions are two pixels wider than the console's, so that the
        // editor's font does not cut their last letter.
        p.push_back(rec(kZwLabel, nullptr, 0, 8, 10, 80, 23, nullptr, label("Version")));
        const char* left[] = {"Boot Program     : ", "Kernel Program  : ", "Main Program     : ", "MAINCOM Sheet : "};
        const char* right[] = {"PIC    : ", rack ? "PNC    : " : "PNC   : ", "PNFD : ", "HA     : "};
        // Four rows, 24 pixels apart, at y 10, 34, 58 and 82. The captions carry tag 0 because
        // nothing looks them up; the value fields get tags 12 to 15.
        for (int i = 0; i < 4; ++i) {
            p.push_back(rec(kZwLabel, nullptr, 0, 91, 10 + 24 * i, 138, 23, nullptr, label(left[i])));
            p.push_back(rec(kZwLabel, nullptr, 0, 309, 10 + 24 * i, 60, 23, nullptr, label(right[i])));
            p.push_back(rec(kZwLabel, nullptr, 12 + i, 229, 10 + 24 * i, 72, 23, nullptr, label("")));
        }
        p.push_back(rec(kZwLabel, nullptr, 0, 8, 111, 97, 23, nullptr, label("MAC address")));
        p.push_back(rec(kZwLabel, nullptr, 0, 8, 135, 95, 23, nullptr, label("IP  address")));
        p.push_back(rec(kZwLabel, nullptr, 0, 309, 112, 117, 23, nullptr, label("Product type")));
        p.push_back(rec(kZwLabel, nullptr, 0, 309, 135, 62, 23, nullptr, label("DANTE: ")));
        p.push_back(rec(kZwLabel, nullptr, 16, 369, 10, 93, 23, nullptr, label("")));
        p.push_back(rec(kZwLabel, nullptr, 17, 369, 34, 93, 23, nullptr, label("")));
        p.push_back(rec(kZwLabel, nullptr, 18, 369, 58, 293, 23, nullptr, label("")));
        p.push_back(rec(kZwLabel, nullptr, 19, 369, 82, 293, 23, nullptr, label("")));
        p.push_back(rec(kZwLabel, nullptr, 20, 106, 111, 200, 23, nullptr, label("XX:XX:XX:XX:XX:XX")));
        p.push_back(rec(kZwLabel, nullptr, 21, 106, 135, 200, 23, nullptr, label("XXX:XXX:XXX:XXX")));
        p.push_back(rec(kZwLabel, nullptr, 22, 371, 135, 291, 23, nullptr, label("")));
        // A placeholder until onRefresh writes the model name into tag 23.
        p.push_back(rec(kZwLabel, nullptr, 23, 426, 112, 70, 23, nullptr, label("???")));
        p.push_back(end());
    }
    // Each category c owns three widgets, the toggle 51 + c, the name button 21 + c and the
    // verdict label 81 + c, and onRefresh enables or disables them together.
    void buildMain()
    {
        auto& p = page(2);
        p.push_back(rec(kZwLabel, nullptr, 1, 83, 21, 120, 24, nullptr, label("SELECT ITEM", 11, "white", "black", 0x84)));
        p.push_back(rec(kZwButton, nullptr, 2, 15, 47, 80, 35, nullptr, push("ALL")));
        p.push_back(rec(kZwButton, nullptr, 3, 104, 47, 80, 35, nullptr, push("CLEAR")));
        p.push_back(rec(kZwButton, nullptr, 5, 193, 47, 80, 35, nullptr, push("DEFAULT")));
        p.push_back(rec(kZwButton, nullptr, 4, 323, 10, 120, 50, nullptr, push("SAVE\nDATA")));
        p.push_back(rec(kZwButton, nullptr, 7, 495, 10, 120, 50, kTransport, push("STOP", true)));
        p.push_back(rec(kZwButton, nullptr, 6, 635, 10, 120, 50, kTransport, push("PLAY", true)));
        const char* names[] = {"01:VERSION", "02:CPU PORT", "03:CPLD",   "04:SLOT",     "05:DSP",
                               "06:iPod",    "07:AIN/AOUT", "08:LCD",    "09:CH NAME",  "10:SWITCH",
                               "11:ALL LED", "12:LED",      "13:ENCODER", "14:FADER",   "15:HA GAIN"};
        // The toggle switches between 1 and 2 and never to 0, since onRefresh takes 0 as "not
        // offered" and would disable the whole group of widgets.
        const ButtonStateProperty* categoryToggle = toggle(1, 2, 0, "white", "black", "gray", "white");
        // Lays the categories out in three columns. For c = 7, dx is (7 % 3) * 264 = 264 and y is
        // 105 + (7 / 3) * 45 = 195, so the toggle of "08:LCD" sits at 272, 195.
        for (int c = 0; c < 15; ++c) {
            const int dx = (c % 3) * 264;
            const int y = 105 + (c / 3) * 45;
            p.push_back(rec(kZwButton, nullptr, 51 + c, 8 + dx, y, 40, 40,
                            str(categoryAddress(static_cast<std::uint32_t>(c)).toStdString()), categoryToggle));
            p.push_back(rec(kZwButton, nullptr, 21 + c, 50 + dx, y, 140, 40, nullptr, push(names[c], false, 0x1)));
            p.push_back(rec(kZwLabel, nullptr, 81 + c, 192 + dx, y, 70, 40, nullptr, label("PASS", 11, "white", "gray", 0x84)));
        }
        p.push_back(end());
    }
    // Ten fixed rows serve whichever category is current. onRefresh hides the toggles and verdict
    // labels of rows beyond the category's command count.
    void buildSub()
    {
        auto& p = page(3);
        p.push_back(rec(kZwButton, nullptr, 1, 256, 10, 120, 50, kTransport, push(">  ||", true)));
        p.push_back(rec(kZwButton, nullptr, 2, 115, 10, 120, 50, kTransport, push("[  ]", true)));
        // A command target uses 0 and 1, unlike the category toggles with 1 and 2. Both writers of
        // targets, applyGroupTargets and setCommandTargets, keep to these values.
        const ButtonStateProperty* targetToggle = toggle(0, 1, 0, "white", "black", "gray", "white");
        for (int k = 0; k < 10; ++k) {
            const int y = 11 + 42 * k;
            // expandAddress replaces #SEL_COMMAND with the command that stands in this row of the
            // current category, which is why all ten rows can share one literal.
            p.push_back(rec(kZwButton, nullptr, 51 + k, 477, y, 40, 39, "/Diagnostics/#SEL_COMMAND/Target:0",
                            targetToggle));
            p.push_back(rec(kZwLabel, nullptr, 81 + k, 520, y, 70, 39, nullptr, label("", 11, "white", "gray", 0x84)));
            // The caption stays empty, because paintBaseSubItemButton draws the command's label
            // from the category table.
            p.push_back(rec(kZwButton, nullptr, 21 + k, 593, y, 190, 39, nullptr, push("")));
        }
        p.push_back(end());
    }
    // The tags 1 to 11 are used as row numbers into diagMeasureTable (tag - 1), so the order of
    // the texts has to follow that table.
    void buildMeasure()
    {
        auto& p = page(4);
        const int at[11][2] = {{66, 46},   {236, 46},  {66, 116},  {236, 116}, {406, 116}, {66, 216},
                               {236, 216}, {66, 319},  {236, 319}, {406, 319}, {576, 319}};
        const char* texts[] = {"HAAD12_MAX",   "HAAD34_MAX", "HAAD12_MIN", "HAAD34_MIN", "ST IN",  "HAAD_48V_ON",
                               "HAAD_48V_OFF", "DA_AUDIO",   "DA_NOISE",   "DA_MAX",     "DA_MUTE"};
        for (int i = 0; i < 11; ++i) {
            p.push_back(rec(kZwButton, nullptr, 1 + i, at[i][0], at[i][1], 150, 50, nullptr, push(texts[i])));
        }
        p.push_back(rec(kZwLabel, nullptr, 12, 336, 20, 120, 24, nullptr, label("INPUT", 11, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 13, 336, 190, 120, 24, nullptr, label("48V", 11, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 14, 336, 293, 120, 24, nullptr, label("OUTPUT", 11, "white", "black", 0x84)));
        p.push_back(end());
    }
    // The three widgets of a fader are 8 tags apart. Fader index 3 has toggle 8, number label 16
    // and NG label 24, with the toggle at x = 41 + 270 = 311. The press handlers and painters rely
    // on that step of 8.
    void buildFaderIqc()
    {
        auto& p = page(5);
        const ButtonStateProperty* select = toggle(0, 1, 13, "#dadada", "#181818", "darkgray", "darkgray");
        for (int f = 0; f < 8; ++f) {
            const std::string selected = "/Calibration/FaderCalib:0/Fader:" + std::to_string(f) + "/Selected:0";
            // One stored address serves both the toggle and the number label above it, so both
            // follow the same selection.
            const char* address = str(selected);
            p.push_back(rec(kZwButton, nullptr, 5 + f, 41 + 90 * f, 23, 86, 63, address, select));
            p.push_back(rec(kZwLabel, nullptr, 13 + f, 44 + 90 * f, 26, 80, 30, address,
                            label(str(std::to_string(f + 1)), 2, "white", "gray", 0x84, true)));
            p.push_back(rec(kZwLabel, nullptr, 21 + f, 44 + 90 * f, 60, 80, 23,
                            str("/Volatile/FaderCalib:0/Fader:" + std::to_string(f) + "/isNG:0"),
                            label("OK", 2, "white", "gray", 0x84, true)));
        }
        p.push_back(rec(kZwButton, nullptr, 1, 340, 305, 120, 50, nullptr, push("START")));
        p.push_back(rec(kZwLabel, nullptr, 29, 185, 173, 430, 60, nullptr, label("", 12, "white", "black", 0x84)));
        // The three buttons and the value label are bound to the same duty parameter. The press
        // handler therefore reads and writes it through the pressed button's own slot 0.
        p.push_back(rec(kZwButton, nullptr, 2, 674, 148, 35, 35, kDriveDuty, push("+", true)));
        p.push_back(rec(kZwButton, nullptr, 3, 674, 186, 35, 35, kDriveDuty, push("-", true)));
        p.push_back(rec(kZwButton, nullptr, 4, 629, 229, 80, 30, kDriveDuty, push("RESET", true)));
        p.push_back(rec(kZwLabel, nullptr, 31, 629, 170, 40, 30, kDriveDuty, label("0", 10, "black", "white", 0x84, true)));
        p.push_back(rec(kZwLabel, nullptr, 200, 629, 124, 80, 21, nullptr, label("--- Duty ---", 6, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 201, 651, 200, 18, 21, nullptr, label("%", 6, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, "LabelFaderIQCVersion", 30, 630, 400, 150, 21, nullptr,
                        label("V1.00", 10, "white", "black", 0x82)));
        p.push_back(end());
    }
    // START, OK and CANCEL get their real text, visibility and enabling from applyCalibStep, and
    // labels 37 and 38 take the message and title of the step.
    void buildFaderCalib()
    {
        auto& p = page(6);
        p.push_back(rec(kZwButton, nullptr, 1, 340, 245, 120, 50, nullptr, push("START")));
        p.push_back(rec(kZwButton, nullptr, 2, 239, 325, 120, 50, nullptr, push("OK")));
        p.push_back(rec(kZwButton, nullptr, 3, 441, 325, 120, 50, nullptr, push("CANCEL")));
        const LabelProperty* faderLook = label("", 2, "white", "gray", 0x84);
        const int blockX[] = {32, 211, 390, 569};
        // Tags 4 to 35 are faders 1 to 32 in four blocks of eight, and tag 36 is fader 0, set
        // apart on the right. Tag 13 is fader 10: block (13 - 4) / 8 = 1, place 1, so x = 211 + 22
        // = 233.
        for (int tag = 4; tag <= 36; ++tag) {
            const int fader = tag == 36 ? 0 : tag - 3;
            const int x = tag == 36 ? 748 : blockX[(tag - 4) / 8] + 22 * ((tag - 4) % 8);
            p.push_back(rec(kZwLabel, nullptr, tag, x, 40, 20, 20,
                            str("/Calibration/FaderCalib:0/Fader:" + std::to_string(fader) + "/Selected:0"),
                            faderLook));
        }
        p.push_back(rec(kZwLabel, nullptr, 37, 31, 173, 736, 60, nullptr, label("", 8, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 38, 31, 120, 199, 30, nullptr, label("", 8, "white", "black", 0x84)));
        p.push_back(rec(kZwLabel, nullptr, 39, 230, 120, 79, 30, nullptr, label("0%", 8, "white", "black", 0x84)));
        p.push_back(end());
    }

    // These are deques because push_back at the end of a deque leaves the existing elements where
    // they are. The descriptors hold raw pointers to them, which a growing vector would
    // invalidate.
    std::deque<std::string> m_strings;
    std::deque<FaceProperty> m_faces;
    std::deque<LabelProperty> m_labels;
    std::deque<ButtonStateProperty> m_buttons;
    // Vectors, because a table has to be one contiguous array. Their data() is taken only after
    // the last push_back.
    std::vector<ZorvanWidgetDescriptor> m_children[7];
    std::vector<ZorvanWidgetDescriptor> m_top;
};

// One row of the fader calibration steps: the START, OK and CANCEL buttons
// and the message and title labels.
struct StepWidget {
    const char* text;
    // 257 is 256 + 1, so the button is shown and can be pressed; 1 shows it disabled; 256 hides it
    // but leaves it enabled; 0 hides and disables it.
    std::uint32_t flags;  // bit 0 visible, bit 8 enabled
};
// What the calibration page shows for one state. The message goes to label 37 and the title to
// label 38.
struct CalibStep {
    StepWidget start, ok, cancel;
    const char* message;
    const char* title;
};

const char* const kAd = "A/D Calibration :";
const char* const kMotor = "Motor Calibration :";
const char* const kMoveOo = "MOVE ALL SELECTED FADERS TO  [ -oo ]  dB and Press 'NEXT' Button.";
const char* const kMove20 = "MOVE ALL SELECTED FADERS TO  [ -20 ]  dB and Press 'NEXT' Button.";
const char* const kMove0 = "MOVE ALL SELECTED FADERS TO  [ 0 ]  dB and Press 'NEXT' Button.";
const char* const kMove10 = "MOVE ALL SELECTED FADERS TO  [ +10 ]  dB and Press 'NEXT' Button.";
const char* const kApplied = "Is calibration data applied?";

// The row number is the calibration state read from the progress parameter.
// pressBaseFaderCalibButton switches on the same numbers, so inserting or moving a row means
// changing its cases too. Row 6, for example, asks for the -20 dB position and offers NEXT, while
// row 7 shows the same text with NEXT disabled.
const CalibStep kCalibSteps[kCalibStateCount] = {
    {{"START", 257}, {"OK", 256}, {"CANCEL", 256}, "", kAd},
    {{"START", 1}, {"OK", 256}, {"CANCEL", 256}, "", kAd},
    {{"START", 257}, {"OK", 256}, {"CANCEL", 256}, "", kAd},
    {{"START", 1}, {"OK", 256}, {"CANCEL", 256}, "", kAd},
    {{"NEXT", 257}, {"OK", 256}, {"CANCEL", 256}, kMoveOo, kAd},
    {{"NEXT", 1}, {"OK", 256}, {"CANCEL", 256}, kMoveOo, kAd},
    {{"NEXT", 257}, {"OK", 256}, {"CANCEL", 256}, kMove20, kAd},
    {{"NEXT", 1}, {"OK", 256}, {"CANCEL", 256}, kMove20, kAd},
    {{"NEXT", 257}, {"OK", 256}, {"CANCEL", 256}, kMove0, kAd},
    {{"NEXT", 1}, {"OK", 256}, {"CANCEL", 256}, kMove0, kAd},
    {{"NEXT", 257}, {"OK", 256}, {"CANCEL", 256}, kMove10, kAd},
    {{"NEXT", 1}, {"OK", 256}, {"CANCEL", 256}, kMove10, kAd},
    {{"START", 256}, {"OK", 257}, {"CANCEL", 256}, "[Motor Calibration] Are you sure?", kAd},
    {{"START", 1}, {"OK", 256}, {"CANCEL", 256}, "Don't touch Fader.", kMotor},
    {{"START", 1}, {"OK", 256}, {"CANCEL", 256}, "Don't touch Fader.", kMotor},
    {{"RESTART", 256}, {"APPLY", 257}, {"CANCEL", 257}, kApplied, kMotor},
    {{"START", 0}, {"APPLY", 1}, {"CANCEL", 1}, kApplied, kMotor},
    {{"RESTART", 257}, {"APPLY", 256}, {"CANCEL", 256}, "Calibration data applied.", kMotor},
    {{"RESTART", 257}, {"APPLY", 256}, {"CANCEL", 256}, "", kMotor},
};

// The buttons of each page in focus order.
std::vector<std::uint32_t> focusOrder(std::uint32_t page, bool rack)
{
    switch (page) {
    case View_Diag::kStart:
        // The rack list lacks 3, 4, 9 and 10, the buttons that buildStart does not create for a
        // rack.
        return rack ? std::vector<std::uint32_t>{1, 2, 5, 6, 7, 11, 8}
                    : std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 8};
    case View_Diag::kMain: {
        std::vector<std::uint32_t> order{2, 3, 5, 4, 7, 6};
        // The toggle of a category comes right before its name button, so the order runs 51, 21,
        // 52, 22 and so on after the six buttons at the top.
        for (std::uint32_t c = 0; c < 15; ++c) {
            order.push_back(51 + c);
            order.push_back(21 + c);
        }
        return order;
    }
    case View_Diag::kSub: {
        std::vector<std::uint32_t> order{2, 1};
        for (std::uint32_t t = 51; t <= 60; ++t) {
            order.push_back(t);
        }
        return order;
    }
    case View_Diag::kMeasure:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    case View_Diag::kFaderIQC:
        return {1, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 4};
    case View_Diag::kFaderCalib:
        return {1, 2, 3};
    default:
        return {};
    }
}

// Fills the whole rectangle even when there is no text, so a blank row still covers what was
// painted there before.
void drawFaceText(QPainter& painter, const QRect& rect, const QColor& face, const QString& text, const QColor& colour,
                  std::int32_t font)
{
    painter.fillRect(rect, face);
    if (!text.isEmpty()) {
        (void)UIWidgets::drawText(painter, rect, text, font, colour, 0x84, -1);
    }
}

// Tells whether the TOTAL group must leave a command out on this product. Commands are matched by
// name and not by id; applyGroupTargets asks only when m_group is 0.
bool excludedFromTotal(std::int32_t productKind, std::uint32_t commandId)
{
    const char* name = DeviceControl::diagGetCommandName(static_cast<std::int32_t>(commandId));
    // A command without a name can't be on a list, so it counts as not excluded.
    if (name == nullptr) {
        return false;
    }
    static const char* const kind2[] = {"CH_NAME_4", "SW_FD8_4", "LED_FD8_4", "HA_GAIN_4"};
    // Product kind 3 leaves out the commands of kind 2 and also those whose names end in _3.
    static const char* const kind3[] = {"CH_NAME_3", "CH_NAME_4", "SW_FD8_3", "SW_FD8_4",
                                        "LED_FD8_3", "LED_FD8_4", "HA_GAIN_3", "HA_GAIN_4"};
    const QLatin1String n(name);
    if (productKind == 2) {
        for (const char* e : kind2) {
            if (n == QLatin1String(e)) return true;
        }
    } else if (productKind == 3) {
        for (const char* e : kind3) {
            if (n == QLatin1String(e)) return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

View_Diag::View_Diag(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_Diag"));
    resize(800, 480);
    // Read before the widgets are built, since it chooses between the console and rack tables.
    // Later it also chooses the press handler, the focus order and the commands excluded from the
    // TOTAL group.
    m_productKind = static_cast<std::int32_t>(ZorvanProductInfo::getInstance().getModel(0));
    (void)setParameterName(QString::fromLatin1(kProgress), kProgressSlot, false);
    (void)setParameterName(QString::fromLatin1(kTransport), kTransportSlot, false);
    // The factory has to run before the panel lookup below, and connectPanels after that lookup,
    // because each step uses what the one before created.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, m_productKind == kDiagRackProductKind ? rackTable() : consoleTable());
    const char* names[kPanelCount] = {"TitleBar", "Start", "Main", "Sub", "Measure", "FaderIQC", "FaderCalib"};
    for (std::uint32_t i = 0; i < kPanelCount; ++i) {
        // Searches direct children only, so a widget of the same name deeper in the tree is not
        // taken by mistake. A panel that isn't found stays null, and panel() hands that null on to
        // its callers.
        m_panels[i] = findChild<UIWidgets::PAWidget*>(QLatin1String(names[i]), Qt::FindDirectChildrenOnly);
    }
    // The three pop-ups are created once as children of the view and reused; focusPopup brings one
    // to the front when it is needed.
    m_message = new Widget_DiagPopupMessage(this);
    m_confirm = new Widget_DiagPopupConfirm(this);
    m_judgment = new Widget_DiagPopupJudgment(this);
    (void)connect(m_message, &Widget_DiagPopupMessage::signalPopupType, this, &View_Diag::slotPopupMessage);
    (void)connect(m_message, &Widget_DiagPopupMessage::signalPopupResult, this, &View_Diag::slotPopupAbortResult);
    (void)connect(m_judgment, &Widget_DiagPopupJudgment::signalPopupResult, this,
                  &View_Diag::slotPopupJudgmentResult);
    (void)connect(m_confirm, &Widget_DiagPopupConfirm::signalPopupConfirm, this, &View_Diag::slotPopupConfirm);
    connectPanels();
    m_stepTimer.start();
}

View_Diag::~View_Diag() = default;

const ZorvanWidgetDescriptor* View_Diag::consoleTable()
{
    // A local static is built on the first call and then shared by all views. The descriptors
    // point into this object, so it must not be a temporary or a member of a view.
    static const DiagTables tables(false);
    return tables.table();
}

const ZorvanWidgetDescriptor* View_Diag::rackTable()
{
    static const DiagTables tables(true);
    return tables.table();
}

UIWidgets::PAWidget* View_Diag::panel(std::uint32_t index) const
{
    // Index 0 is the title bar and page n is index n + 1. An index out of range gives null instead
    // of reading past m_panels.
    return index < kPanelCount ? m_panels[index] : nullptr;
}

// Finds a widget by a linear search through the panel's direct children. Null is a normal answer,
// for example for Start tag 3 on a rack, so callers check the result.
UIWidgets::PAWidget* View_Diag::widgetOf(std::uint32_t panelIndex, std::uint32_t tag) const
{
    UIWidgets::PAWidget* p = panel(panelIndex);
    if (p == nullptr) {
        return nullptr;
    }
    for (QObject* child : p->children()) {
        auto* w = qobject_cast<UIWidgets::PAWidget*>(child);
        // The first match wins. That makes unique tags necessary within a panel but not across
        // panels, where the same number is used again.
        if (w != nullptr && w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

void View_Diag::connectPanels()
{
    using UIWidgets::PAButton;
    using UIWidgets::PAWidget;
    // The panels get their own painter for the black background and the frame around the focused
    // button.
    for (UIWidgets::PAWidget* p : m_panels) {
        if (p != nullptr) {
            (void)connect(p, &PAWidget::delegatePaintEvent, this, &View_Diag::paintAllBase);
        }
    }
    // Collects the buttons of one panel and returns an empty list when the panel is missing, so
    // the loops below need no null checks.
    auto buttons = [this](std::uint32_t panelIndex) {
        std::vector<PAButton*> out;
        if (UIWidgets::PAWidget* p = panel(panelIndex)) {
            for (PAButton* b : p->findChildren<PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
                out.push_back(b);
            }
        }
        return out;
    };
    for (PAButton* b : buttons(0)) {
        (void)connect(b, &PAButton::pressed, this, &View_Diag::pressToolBarButton);
    }
    // The choice of handler is made once here; the rack handler filters four tags and passes the
    // others on to the console handler.
    const bool rack = m_productKind == kDiagRackProductKind;
    for (PAButton* b : buttons(1 + kStart)) {
        (void)connect(b, &PAButton::pressed, this,
                      rack ? &View_Diag::pressBaseStartButtonRack : &View_Diag::pressBaseStartButton);
    }
    for (PAButton* b : buttons(1 + kMain)) {
        (void)connect(b, &PAButton::pressed, this, &View_Diag::pressBaseMainButton);
        // The stop and play buttons need a painter of their own, since their colours and text
        // depend on the transport value and not just on the descriptor.
        if (b->tag() == 6 || b->tag() == 7) {
            (void)connect(b, &PAWidget::delegatePaintEvent, this, &View_Diag::paintBaseMainButton);
        }
    }
    for (PAButton* b : buttons(1 + kSub)) {
        (void)connect(b, &PAButton::pressed, this, &View_Diag::pressBaseSubButton);
        // Tags 1 and 2 are play and stop here, the other way round in number from 7 and 6 on the
        // Main page. Tags 21 to 30 are the command names of the rows.
        if (b->tag() == 1 || b->tag() == 2) {
            (void)connect(b, &PAWidget::delegatePaintEvent, this, &View_Diag::paintBaseSubButton);
        } else if (b->tag() >= 21 && b->tag() <= 30) {
            (void)connect(b, &PAWidget::delegatePaintEvent, this, &View_Diag::paintBaseSubItemButton);
        }
    }
    for (PAButton* b : buttons(1 + kMeasure)) {
        (void)connect(b, &PAButton::pressed, this, &View_Diag::pressBaseMeasureButton);
    }
    for (PAButton* b : buttons(1 + kFaderIQC)) {
        // The fader toggles 5 to 12 go to a handler that just marks their number label as handled,
        // and the release lambda takes the mark off again. The other buttons of the page are
        // actions.
        if (b->tag() >= 5 && b->tag() <= 12) {
            (void)connect(b, &PAButton::pressed, this, &View_Diag::pressedFaderIQCButton);
            (void)connect(b, &PAButton::released, this, [this](PAButton* button) {
                if (button != nullptr) {
                    // Toggle 5 belongs to number label 13, toggle 12 to label 20.
                    if (PAWidget* label = widgetOf(1 + kFaderIQC, button->tag() + 8)) {
                        label->setHandled(false);
                    }
                }
            });
        } else {
            (void)connect(b, &PAButton::pressed, this, &View_Diag::pressBaseFaderIQCButton);
        }
    }
    for (PAButton* b : buttons(1 + kFaderCalib)) {
        (void)connect(b, &PAButton::pressed, this, &View_Diag::pressBaseFaderCalibButton);
    }
    // Tags 13 to 20 are the number labels and 21 to 28 the NG labels, hence the split at 20 when
    // the painter is chosen.
    for (std::uint32_t tag = 13; tag <= 28; ++tag) {
        if (PAWidget* label = widgetOf(1 + kFaderIQC, tag)) {
            (void)connect(label, &PAWidget::delegatePaintEvent, this,
                          tag <= 20 ? &View_Diag::paintFaderIQCSelLabel : &View_Diag::paintFaderIQCIsNgLabel);
        }
    }
    for (std::uint32_t tag = 4; tag <= 36; ++tag) {
        if (PAWidget* label = widgetOf(1 + kFaderCalib, tag)) {
            (void)connect(label, &PAWidget::delegatePaintEvent, this, &View_Diag::paintBaseFaderCalibLabel);
        }
    }
}

// ---------------------------------------------------------------------------
// Operations

HResult View_Diag::writeDiagParameter(UIWidgets::PAWidget* widget, std::uint32_t value, const QString& address)
{
    // Writes one value through any widget of the view; the address decides what is written, not
    // the widget. An empty address or a null widget is a failure.
    if (widget == nullptr || address.isEmpty()) {
        return 0x80000000u;
    }
    const HResult r = widget->setValueOf(address, HVariant(value));
    // Failures are reduced to one code and success to 0, so callers can combine several results
    // with a bitwise or.
    return hlib_failed(r) ? 0x80000000u : 0;
}

// Switches page, group and category together. It does not redraw anything: the caller has to
// follow with refreshView.
HResult View_Diag::setDiagPage(std::uint32_t page, std::uint32_t group, std::uint32_t category)
{
    // All three numbers are checked before the first one is stored, so a bad argument leaves page
    // and group as they were.
    if (page > kFaderCalib || group >= kDiagGroupCount || category >= kDiagCategoryCount) {
        return 0x80000000u;
    }
    // These are set before the category is written. If that write fails, the failure is returned
    // but the page and group have already changed.
    m_page = page;
    m_group = group;
    return writeDiagParameter(this, category, QLatin1String(kCurrentCategory));
}

HResult View_Diag::selectDiagCategory(std::uint32_t category)
{
    if (category >= kDiagCategoryCount) {
        return 0x80000000u;
    }
    // Category and command belong together: the current command is set to the first one of the new
    // category, so it doesn't stay on a command of the old one. Page and group are left alone.
    HResult r = writeDiagParameter(this, category, QLatin1String(kCurrentCategory));
    r |= writeDiagParameter(this, diagCategoryFirstCommand(category), QLatin1String(kCurrentCommand));
    return hlib_failed(r) ? 0x80000000u : 0;
}

// Writes the group's default to each category toggle. A default of 0 makes onRefresh disable the
// category's widgets on the Main page. Unlike the functions that set targets, this one stops at
// the first failure.
HResult View_Diag::applyGroupCategories(std::uint32_t group)
{
    for (std::uint32_t i = 0; i < kDiagCategoryCount; ++i) {
        const DiagGroupEntry* entry = diagGroupCategory(group, i);
        if (entry == nullptr) {
            return 0x80000000u;
        }
        if (hlib_failed(writeDiagParameter(this, entry->defaultSelection, categoryAddress(i)))) {
            return 0x80000000u;
        }
    }
    return 0;
}

// Reads m_group and takes no group argument, so setDiagPage must have run before. Targets that are
// off are written as 0 too, which removes those left over from an earlier group.
HResult View_Diag::applyGroupTargets()
{
    HResult result = 0;
    for (std::uint32_t category = 0; category < kDiagCategoryCount; ++category) {
        const DiagCommandTarget* targets = diagCommandTargets(category, m_group);
        const std::uint32_t count = diagCategoryCommandCount(category);
        // A category without a target list for this group is skipped; the null test is part of the
        // loop condition.
        for (std::uint32_t k = 0; k < count && targets != nullptr; ++k) {
            const std::uint32_t id = diagCommandId(category, k);
            // Only a default of 2 switches a command on. With group 0 and product kind 2,
            // HA_GAIN_4 is written as 0 even if its default is 2, because it is on the exclusion
            // list.
            const bool on = targets[k].defaultTarget == 2 && !(m_group == 0 && excludedFromTotal(m_productKind, id));
            if (hlib_failed(writeDiagParameter(this, on ? 1u : 0u, commandAddress(id, "Target")))) {
                result = 0x80000000u;
            }
        }
    }
    return result;
}

// Serves the ALL, CLEAR and DEFAULT buttons, which pass mode 0, 1 and 2. It sets first the
// category toggles and then the commands of the categories.
HResult View_Diag::setCategoryTargets(std::uint32_t group, std::uint32_t mode)
{
    if (group >= kDiagGroupCount || mode > 2) {
        return 0x80000000u;
    }
    HResult result = 0;
    for (std::uint32_t i = 0; i < kDiagCategoryCount; ++i) {
        const DiagGroupEntry* entry = diagGroupCategory(group, i);
        UIWidgets::PAWidget* toggle = widgetOf(1 + kMain, 51 + i);
        // Skips categories the group does not enable, going by the low byte of enabled, and those
        // without a toggle. The Main page has toggles for categories 0 to 14 only.
        if (entry == nullptr || (entry->enabled & 0xFFu) == 0 || toggle == nullptr) {
            continue;
        }
        // ALL gives 2, CLEAR gives 1 and DEFAULT gives the group's own value, in the numbering of
        // the category toggles.
        const std::uint32_t value = mode == 0 ? 2u : mode == 1 ? 1u : entry->defaultSelection;
        if (hlib_failed(writeDiagParameter(toggle, value, toggle->parameterName(0)))) {
            result = 0x80000000u;
        }
    }
    // The commands are set in a second pass that also covers the categories skipped above. The
    // value returned tells about the toggle writes alone.
    for (std::uint32_t i = 0; i < kDiagCategoryCount; ++i) {
        (void)setCommandTargets(i, group, mode);
    }
    return result;
}

HResult View_Diag::setCommandTargets(std::uint32_t category, std::uint32_t group, std::uint32_t mode)
{
    const DiagCommandTarget* targets = diagCommandTargets(category, group);
    const std::uint32_t count = diagCategoryCommandCount(category);
    // A category without commands or without a target list for the group is reported as a failure,
    // with nothing written.
    if (mode > 2 || targets == nullptr || count == 0) {
        return 0x80000000u;
    }
    HResult result = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        // A command the group does not offer keeps the target it has, whatever the mode.
        if (targets[k].offered == 0) {
            continue;
        }
        // Mode 2 turns a defaultTarget of 2 into 1 and any other value into 0. The table and the
        // parameter use different numbers, so the default can't be written as it is.
        const std::uint32_t value = mode == 0 ? 1u : mode == 1 ? 0u : (targets[k].defaultTarget == 2 ? 1u : 0u);
        if (hlib_failed(writeDiagParameter(this, value, commandAddress(diagCommandId(category, k), "Target")))) {
            result = 0x80000000u;
        }
    }
    return result;
}

HResult View_Diag::clearCategoryResults(std::uint32_t category)
{
    const std::uint32_t count = diagCategoryCommandCount(category);
    if (category >= kDiagCategoryCount) {
        return 0x80000000u;
    }
    // A failed write is remembered but does not end the loop, so the remaining results are still
    // cleared.
    HResult result = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (hlib_failed(writeDiagParameter(this, 0, commandAddress(diagCommandId(category, k), "Result")))) {
            result = 0x80000000u;
        }
    }
    return result;
}

HResult View_Diag::clearAllDiagResults()
{
    // Goes through all categories even after a failure and reports one code for the lot.
    HResult result = 0;
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        result |= clearCategoryResults(c);
    }
    return hlib_failed(result) ? 0x80000000u : 0;
}

// Reads the category back from its parameter. On a failed read *out is set to 0, which is also a
// valid category, so callers must check the result and not the number.
HResult View_Diag::currentDiagCategory(int* out)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    HVariant v;
    if (hlib_failed(valueOf(v, QLatin1String(kCurrentCategory))) || !v.isValid()) {
        *out = 0;
        return 0x80000000u;
    }
    *out = v.toInt();
    return 0;
}

// Locks the Start page to the button that was pressed. cancelPress ends a press already under way
// on another button before it is made unclickable. pressToolBarButton makes the buttons clickable
// again on the way back to the Start page.
HResult View_Diag::disableOtherStartButtons(std::uint32_t tag)
{
    for (std::uint32_t t = 1; t <= 11; ++t) {
        if (t == tag) {
            continue;
        }
        // On a rack the tags 3, 4, 9 and 10 have no widget; the cast of null gives null and they
        // are passed over.
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetOf(1 + kStart, t))) {
            (void)b->cancelPress();
            b->setClickable(false);
        }
    }
    return 0;
}

// Looks the command up by id in the tables of all categories and opens the judgment pop-up with
// its prompt. The id is handed to the pop-up so that slotPopupJudgmentResult knows which command
// is being answered.
HResult View_Diag::showJudgment(std::uint32_t commandId)
{
    const char* prompt = nullptr;
    // Ends as soon as a prompt is found. A matching record without a prompt ends only the inner
    // loop, and the search goes on in the next category.
    for (std::uint32_t c = 0; c < kDiagCategoryCount && prompt == nullptr; ++c) {
        const DiagCommandRecord* records = diagCategoryCommands(c);
        for (std::uint32_t k = 0; records != nullptr && k < diagCategoryCommandCount(c); ++k) {
            if (records[k].commandId == static_cast<std::int32_t>(commandId)) {
                prompt = records[k].prompt;
                break;
            }
        }
    }
    // Without a prompt there is no question to ask, so no pop-up opens and the caller gets a
    // failure.
    if (prompt == nullptr) {
        return 0x80000000u;
    }
    (void)m_judgment->setCommandId(commandId);
    (void)m_judgment->setMessage(QString::fromLatin1(prompt));
    focusPopup(m_judgment);
    return 0;
}

void View_Diag::focusPopup(QWidget* popup)
{
    // Raising puts the pop-up above the panels, which are its siblings. Focus is asked for after
    // show, since a hidden widget can't take it at once.
    popup->raise();
    popup->show();
    popup->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// Open, refresh, notify

HResult View_Diag::onRefresh()
{
    // Visibility is derived from m_page alone, so a handler changes the page by setting m_page and
    // asking for a refresh.
    for (std::uint32_t i = 1; i < kPanelCount; ++i) {
        if (m_panels[i] != nullptr) {
            m_panels[i]->setVisible(i == 1 + m_page);
        }
    }
    if (m_panels[0] != nullptr) {
        m_panels[0]->setVisible(true);
    }
    // Indexed by m_page, so the order must follow the page constants.
    static const char* const kTitles[] = {"DIAGNOSTICS", "DIAGNOSTICS : SELECT ITEM", "DIAGNOSTICS : TEST ITEM",
                                          "MEASUREMENT SUPPORT", "FADER IQC", "FADER Calibration"};
    if (auto* title = qobject_cast<UIWidgets::PALabel*>(widgetOf(0, 1))) {
        (void)title->setText(QLatin1String(kTitles[m_page]));
    }
    if (auto* product = qobject_cast<UIWidgets::PALabel*>(widgetOf(1 + kStart, 23))) {
        (void)product->setText(QLatin1String(ZorvanProductInfo::getInstance().getModelName(0)));
    }
    // The Main page offers only the categories of the group.
    for (std::uint32_t c = 0; c < 15; ++c) {
        HVariant v;
        // A category that is switched off has the value 1 and still counts as offered, so the user
        // can switch it on again. Only 0 or a failed read disables it.
        const bool offered = hlib_succeeded(valueOf(v, categoryAddress(c))) && v.isValid() && v.toInt() != 0;
        for (std::uint32_t tag : {51 + c, 21 + c, 81 + c}) {
            if (UIWidgets::PAWidget* w = widgetOf(1 + kMain, tag)) {
                w->setEnabled(offered);
            }
        }
    }
    // The Sub page's rows follow the current category.
    int category = 0;
    const bool known = hlib_succeeded(currentDiagCategory(&category));
    // If the category can't be read the count is 0 and all row toggles and verdict labels are
    // hidden. With four commands, rows 0 to 3 stay visible. The name buttons are not hidden but
    // painted black without text.
    const std::uint32_t count = known ? diagCategoryCommandCount(static_cast<std::uint32_t>(category)) : 0;
    for (std::uint32_t k = 0; k < 10; ++k) {
        for (std::uint32_t tag : {51 + k, 81 + k}) {
            if (UIWidgets::PAWidget* w = widgetOf(1 + kSub, tag)) {
                w->setVisible(k < count);
            }
        }
    }
    // The state is read before the step is applied; the other way round the page would show the
    // previous step.
    syncProgressState();
    applyCalibStep();
    // Comes after the page and category have been used above. Row addresses with #SEL_COMMAND
    // depend on the current category, which is why handlers write it before they ask for a
    // refresh.
    for (UIWidgets::PAWidget* p : m_panels) {
        if (p != nullptr) {
            (void)p->refreshParameters(true);
        }
    }
    update();
    return 0;
}

HResult View_Diag::onNotify(QVariantMap& args)
{
    // Two separate keys can carry an event. A focus request is answered at once and the view event
    // is then not looked at.
    const QString diagEvent = args.value(QStringLiteral("_Diag_Event")).toString();
    if (diagEvent == QLatin1String("SET_FOCUS_DIAG_VIEW")) {
        ++m_focusRequests;
        setFocus(Qt::OtherFocusReason);
        return 0;
    }
    const QString viewEvent = args.value(QStringLiteral("_View_Event")).toString();
    if (viewEvent == QLatin1String("InitializeAllMemories")) {
        // The initialisation is done: the processing confirmation goes.
        m_confirm->hide();
        (void)m_confirm->setButtonsDisabled(false);
        setFocus(Qt::OtherFocusReason);
    } else if (viewEvent == QLatin1String("BackupFaderCalib")) {
        (void)refreshView();
    }
    return 0;
}

// Returns false and leaves the address alone when it holds no macro, and true when it has
// rewritten or cleared it.
bool View_Diag::expandAddress(QObject* origin, QString& address)
{
    static const QString kMacro = QStringLiteral("#SEL_COMMAND");
    if (!address.contains(kMacro)) {
        return false;
    }
    auto* w = qobject_cast<UIWidgets::PAWidget*>(origin);
    int category = 0;
    // Only the row toggles 51 to 60 stand for a command row. Another origin, or a category that
    // can't be read, clears the address.
    if (w == nullptr || w->tag() < 51 || w->tag() > 60 || hlib_failed(currentDiagCategory(&category))) {
        address.clear();  // a row without a command binds nothing
        return true;
    }
    // The row number is the tag minus 51. Tag 53 is the third command of the category; if its id
    // is 48, the address becomes "/Diagnostics/Command:48/Target:0".
    const std::uint32_t id = diagCommandId(static_cast<std::uint32_t>(category), w->tag() - 51);
    // A row past the last command of the category has no id, and it must not keep an address with
    // the macro still in it.
    if (id == kDiagNoCommand) {
        address.clear();
        return true;
    }
    address.replace(kMacro, QStringLiteral("Command:%1").arg(id));
    return true;
}

HResult View_Diag::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // A new progress value updates the calibration step right away, without a full refresh. The
    // base class gets the event for all slots, this one included.
    if (slot == kProgressSlot) {
        syncProgressState();
        applyCalibStep();
    }
    return UIWidgets::View::modelValueChangedEvent(slot, data);
}

void View_Diag::syncProgressState()
{
    // Without model data there is nothing to read, so the last known states are kept.
    if (modelData(kProgressSlot) == nullptr) {
        return;
    }
    // Values up to 18 are the states the calibration reports; the larger
    // ones are the screen's own requests.
    const auto progress = static_cast<std::uint32_t>(intValue(kProgressSlot));
    // The request 211, written on entering the IQC page, ends here and leaves m_iqcState as it
    // was.
    if (progress >= kCalibStateCount) {
        return;
    }
    // Both pages share one progress parameter and the page on show decides whose state it is.
    // m_page must therefore be set before the progress of a new page arrives.
    if (m_page == kFaderIQC) {
        m_iqcState = progress;
    } else {
        m_calibState = progress;
    }
}

void View_Diag::applyCalibStep()
{
    // A state outside the table falls back to row 0, the first START step.
    const CalibStep& step = kCalibSteps[m_calibState < kCalibStateCount ? m_calibState : 0];
    // The order matches the tags 1, 2 and 3 of the page's buttons.
    const StepWidget* buttons[] = {&step.start, &step.ok, &step.cancel};
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetOf(1 + kFaderCalib, 1 + i))) {
            b->setText(QLatin1String(buttons[i]->text));
            // Visibility and enabling come from separate bits, so a button can be shown yet
            // disabled while a step is running.
            b->setVisible((buttons[i]->flags & 0x1u) != 0);
            b->setEnabled((buttons[i]->flags & 0x100u) != 0);
            b->update();
        }
    }
    if (auto* message = qobject_cast<UIWidgets::PALabel*>(widgetOf(1 + kFaderCalib, 37))) {
        (void)message->setText(QLatin1String(step.message));
    }
    if (auto* title = qobject_cast<UIWidgets::PALabel*>(widgetOf(1 + kFaderCalib, 38))) {
        (void)title->setText(QLatin1String(step.title));
    }
}

// ---------------------------------------------------------------------------
// Presses

void View_Diag::startGroup(std::uint32_t group, std::uint32_t category)
{
    (void)setDiagPage(kMain, group, category);
    (void)applyGroupCategories(group);
    (void)applyGroupTargets();
    (void)clearAllDiagResults();
    (void)refreshView();
}

void View_Diag::pressBaseStartButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const std::uint32_t tag = pButton->tag();
    // The other buttons are locked before the action starts, so a second board can't be chosen
    // while the first one is being set up.
    if (tag >= 1 && tag <= 11) {
        (void)disableOtherStartButtons(tag);
    }
    switch (tag) {
    // The arguments are the group and the category to begin with. startGroup sets page and group
    // first, because applyGroupTargets reads m_group, then writes the defaults, clears old results
    // and refreshes.
    case 1: startGroup(0, 0); break;
    case 2: startGroup(1, 0); break;
    case 3: startGroup(4, 14); break;
    case 4: startGroup(3, 1); break;
    case 5: startGroup(2, 1); break;
    case 6:
        if (UIWidgets::IGUISystem* gui = guiSystem()) {
            (void)gui->closeView(QStringLiteral("LayerDiag"), QString(), true);
        }
        break;
    // Only asks the question here. The initialisation is sent from slotPopupConfirm, and only when
    // the answer is 1.
    case 7:
        (void)m_confirm->setMessage(QStringLiteral("Initializing all memories?"));
        (void)m_confirm->setConfirmType(Widget_DiagPopupConfirm::kConfirmInitializeAll);
        focusPopup(m_confirm);
        break;
    case 8:
        (void)setDiagPage(kMeasure, 0, 0);
        (void)refreshView();
        break;
    // The page is switched before the request is written, so progress values that follow are
    // stored as the IQC state and not as the calibration state.
    case 9:
        (void)setDiagPage(kFaderIQC, 0, 0);
        (void)refreshView();
        (void)writeDiagParameter(this, kProgressIqcEnter, QLatin1String(kProgress));
        break;
    // Writes 1, the same value START sends from state 0, so the calibration begins on entering the
    // page.
    case 10:
        (void)setDiagPage(kFaderCalib, 0, 0);
        (void)refreshView();
        (void)writeDiagParameter(this, 1, QLatin1String(kProgress));
        break;
    // Prepares group 5 with category 15 and goes straight on to the test items. Run scope 1 makes
    // pressPlay run this one category alone.
    case 11:
        (void)setDiagPage(kMain, 5, 15);
        (void)applyGroupCategories(5);
        (void)applyGroupTargets();
        (void)clearAllDiagResults();
        m_runScope = 1;
        (void)selectDiagCategory(15);
        // setDiagPage above has set the Main page, so the Sub page is chosen here, just before the
        // refresh that shows it.
        m_page = kSub;
        (void)refreshView();
        break;
    default:
        break;
    }
}

void View_Diag::pressBaseStartButtonRack(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    // A second guard next to the rack table, which has no buttons with these tags. All other tags
    // share the console handler.
    switch (pButton->tag()) {
    case 3:
    case 4:
    case 9:
    case 10:
        return;  // the rack model has no such boards
    default:
        pressBaseStartButton(pButton);
        break;
    }
}

// One button starts, pauses and resumes: state 0 goes to 1, 1 to 2 and 2 back to 1. Any other
// state is written back unchanged.
void View_Diag::pressPlay()
{
    if (modelData(kTransportSlot) == nullptr) {
        return;
    }
    const auto state = static_cast<std::uint32_t>(intValue(kTransportSlot));
    std::uint32_t next = state;
    if (state == 0) {
        // Results are cleared only on a start from 0, so a resume from pause keeps them. On the
        // Sub page with run scope 1 just the current category is cleared and selected; otherwise
        // the run covers everything, starts at category 0 and sets the scope back to 0.
        if (m_page == kSub && m_runScope == 1) {
            int category = 0;
            if (hlib_succeeded(currentDiagCategory(&category))) {
                (void)clearCategoryResults(static_cast<std::uint32_t>(category));
                (void)selectDiagCategory(static_cast<std::uint32_t>(category));
            }
        } else {
            (void)clearAllDiagResults();
            (void)selectDiagCategory(0);
            m_runScope = 0;
        }
        // The new state is written at the end of the function, after old results are gone and the
        // first command is selected.
        next = 1;
    } else if (state == 1) {
        next = 2;
    } else if (state == 2) {
        next = 1;
    }
    (void)setValue(HVariant(next), kTransportSlot);
}

void View_Diag::pressStop()
{
    if (modelData(kTransportSlot) == nullptr) {
        return;
    }
    const auto state = static_cast<std::uint32_t>(intValue(kTransportSlot));
    // Writes 0 only when a run is active or paused; in any other state the button does nothing.
    if (state == 1 || state == 2) {
        (void)setValue(HVariant(std::uint32_t(0)), kTransportSlot);
    }
}

void View_Diag::pressBaseMainButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const std::uint32_t tag = pButton->tag();
    switch (tag) {
    // The buttons ALL, CLEAR and DEFAULT map to modes 0, 1 and 2. DEFAULT has tag 5, not 4,
    // because 4 is SAVE DATA.
    case 2: (void)setCategoryTargets(m_group, 0); break;
    case 3: (void)setCategoryTargets(m_group, 1); break;
    case 5: (void)setCategoryTargets(m_group, 2); break;
    case 4: {
        // Saving is not done here: a SaveDiagLog message with the target path is sent to "Diag".
        TMS::AbstractMessage message;
        (void)message.setCommand(2, 0);
        (void)message.setString("CommandName", "SaveDiagLog");
        // Kept in a named local so that the text behind c_str() lives until the message has been
        // sent.
        const std::string path = ZorvanProductInfo::getInstance().getStoragePath() + "/DiagLog.txt";
        (void)message.setString("Path", path.c_str());
        (void)message.sendWithWaiting("Diag");
        break;
    }
    case 6: pressPlay(); break;
    case 7: pressStop(); break;
    default:
        // The name buttons open their category: tag 27 is category 6, "07:AIN/AOUT". The toggles
        // from 51 on also land in this branch and are left alone.
        if (tag >= 21 && tag <= 35) {
            // Puts the focus back on the first entry of the Sub page's order, so an index from the
            // category visited before does not carry over.
            m_focusIndex[kSub] = 0;
            m_runScope = 1;
            (void)selectDiagCategory(tag - 21);
            // The category is written before the page changes and the refresh runs, since the rows
            // of the Sub page are derived from it.
            m_page = kSub;
            (void)refreshView();
        }
        break;
    }
}

void View_Diag::pressBaseSubButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    if (pButton->tag() == 1) {
        pressPlay();
    } else if (pButton->tag() == 2) {
        pressStop();
    }
}

void View_Diag::pressToolBarButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || pButton->tag() != 4) {
        return;
    }
    // CLOSE goes back one level from the page on show; on the Start page it changes nothing.
    switch (m_page) {
    case kStart: break;
    case kMain: m_page = kStart; break;
    case kSub: {
        int category = 0;
        // Category 15 is opened directly from the Start page and has no place on the Main page, so
        // it returns to Start. A category that can't be read returns to Main.
        m_page = hlib_succeeded(currentDiagCategory(&category)) && category == 15 ? kStart : kMain;
        break;
    }
    case kMeasure: (void)setDiagPage(kStart, 0, 0); break;
    // The leave request goes out while m_page still names the page being left, and only then is
    // the page changed. The calibration page below does the same with its own request.
    case kFaderIQC:
        (void)writeDiagParameter(this, kProgressIqcLeave, QLatin1String(kProgress));
        (void)setDiagPage(kStart, 0, 0);
        break;
    case kFaderCalib:
        (void)writeDiagParameter(this, kProgressCalibLeave, QLatin1String(kProgress));
        (void)setDiagPage(kStart, 0, 0);
        break;
    default: break;
    }
    // Tested after the switch, so it covers all the ways back to Start, including the one from
    // category 15.
    if (m_page == kStart) {
        // Back on the Start page every board can be chosen again.
        for (std::uint32_t t = 1; t <= 11; ++t) {
            if (UIWidgets::PAWidget* b = widgetOf(1 + kStart, t)) {
                b->setClickable(true);
            }
        }
    }
    (void)refreshView();
}

void View_Diag::pressBaseMeasureButton(UIWidgets::PAButton* pButton)
{
    // The tag is used as a table index below, so anything outside 1 to kDiagMeasureCount is
    // rejected first.
    if (pButton == nullptr || pButton->tag() < 1 || pButton->tag() > kDiagMeasureCount) {
        return;
    }
    // Tag 5, "ST IN", takes row 4.
    const DiagMeasureRecord& row = diagMeasureTable()[pButton->tag() - 1];
    // If the command has no name nothing is sent, but the pop-up still opens.
    if (const char* name = DeviceControl::diagGetCommandName(row.commandId)) {
        (void)DeviceControl::diagSendCommand(name);
    }
    // CLOSE stays disabled while the measurement pop-up is open, so the page can't be left in the
    // meantime. slotPopupMessage enables it again when the pop-up is answered.
    if (UIWidgets::PAWidget* close = widgetOf(0, 4)) {
        close->setEnabled(false);
    }
    (void)m_message->setMessage(QLatin1String(row.label) + QLatin1Char('\n') + QLatin1String(row.description));
    (void)m_message->setCommandId(static_cast<std::uint32_t>(row.commandId));
    (void)m_message->setPopupType(kDiagPopupMeasure);
    (void)m_message->setButtonText(QStringLiteral("BREAK"));
    focusPopup(m_message);
}

void View_Diag::pressBaseFaderIQCButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    // Takes over the latest progress first, so that START is judged by the current state and not
    // by the one from the last event.
    syncProgressState();
    const std::uint32_t tag = pButton->tag();
    if (tag == 1) {
        // START is accepted in states 2 and 7 only; in any other state the press has no effect.
        if (m_iqcState == 2 || m_iqcState == 7) {
            (void)writeDiagParameter(this, kProgressIqcStart, QLatin1String(kProgress));
        }
        return;
    }
    // Past this point only +, - and RESET remain, and they need a bound value to work on.
    if (tag < 2 || tag > 4 || pButton->modelData(0) == nullptr) {
        return;
    }
    std::int32_t duty = pButton->intValue(0);
    // Steps by 1 and stops at the limits: + at 50 stays 50 and - at 25 stays 25. RESET sets 35
    // whatever the value was.
    if (tag == 2) {
        duty = duty < 50 ? duty + 1 : 50;
    } else if (tag == 3) {
        duty = duty > 25 ? duty - 1 : 25;
    } else {
        duty = 35;
    }
    (void)pButton->setValue(HVariant(static_cast<std::uint32_t>(duty)), 0);
}

void View_Diag::pressedFaderIQCButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || pButton->tag() < 5 || pButton->tag() > 12) {
        return;
    }
    // Marks the number label of the pressed toggle, 8 tags higher, until the release lambda in
    // connectPanels clears the mark.
    if (UIWidgets::PAWidget* label = widgetOf(1 + kFaderIQC, pButton->tag() + 8)) {
        label->setHandled(true);
    }
}

void View_Diag::pressBaseFaderCalibButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    // The request depends on the state, so the latest progress is taken over first.
    syncProgressState();
    const std::uint32_t tag = pButton->tag();
    // 0 stands for "no request": a button that has no meaning in the current state leaves the
    // parameter untouched.
    std::uint32_t value = 0;
    if (tag == 1) {
        // The same button is START, NEXT or RESTART depending on the step. In state 6, where the
        // faders are to be moved to -20 dB, NEXT writes 41.
        switch (m_calibState) {
        case 0: value = 1; break;
        case 2:
        case 17: value = 3; break;
        case 4: value = 21; break;
        case 6: value = 41; break;
        case 8: value = 61; break;
        case 10: value = 81; break;
        default: break;
        }
    } else if (tag == 2) {
        // OK confirms the motor calibration in state 12 with 91. In state 15 the same button reads
        // APPLY and writes 201.
        value = m_calibState == 12 ? 91 : m_calibState == 15 ? 201 : 0;
    } else if (tag == 3) {
        // CANCEL acts only in state 15, where the data could be applied. The 2 it writes is itself
        // a state number, whose row offers START again.
        value = m_calibState == 15 ? 2 : 0;
    }
    if (value != 0) {
        (void)writeDiagParameter(this, value, QLatin1String(kProgress));
    }
}

// ---------------------------------------------------------------------------
// Pop-up answers

void View_Diag::slotPopupMessage(ZORVAN::DiagPopupType type, std::uint32_t commandId)
{
    // Ending a measurement reports result 1 for the command and unlocks the CLOSE button that
    // pressBaseMeasureButton disabled. An abort sends ABORT and moves the step state to 5.
    if (type == kDiagPopupMeasure) {
        (void)DeviceControl::diagSendResult(static_cast<std::int32_t>(commandId), 1, nullptr);
        if (UIWidgets::PAWidget* close = widgetOf(0, 4)) {
            close->setEnabled(true);
        }
    } else if (type == kDiagPopupAbort) {
        (void)DeviceControl::diagSendCommand("ABORT");
        m_stepState = 5;
    }
    // Set for any type of pop-up, as a sign that an answer has come.
    m_answerFlag = 1;
}

void View_Diag::slotPopupJudgmentResult(std::uint32_t result, std::uint32_t commandId)
{
    const char* name = DeviceControl::diagGetCommandName(static_cast<std::int32_t>(commandId));
    // An id without a name is dropped before anything is sent, and the step state and answer flag
    // stay as they are.
    if (name == nullptr) {
        return;
    }
    // Any value other than 0 counts as a pass and is sent as 1.
    const std::int32_t verdict = result != 0 ? 1 : 0;
    // Commands 48 and 50 are answered with a reply, which takes one more argument, while the
    // others get a plain result.
    if (commandId == 48 || commandId == 50) {
        (void)DeviceControl::diagSendReply(static_cast<std::int32_t>(commandId), 0, verdict, nullptr);
    } else {
        (void)DeviceControl::diagSendResult(static_cast<std::int32_t>(commandId), verdict, nullptr);
    }
    // State 4 stands for an answered judgment, as against 5 for an abort. The timer restarts so
    // that time is counted from this answer.
    m_stepState = 4;
    m_stepTimer.restart();
    m_answerFlag = 1;
    (void)H_LOG("[i] Command:%s !\n", name);
}

void View_Diag::slotPopupAbortResult(std::uint32_t /*result*/)
{
    (void)DeviceControl::diagSendCommand("ABORT");
    // The same state and flag as for an abort in slotPopupMessage; the result value plays no part.
    m_stepState = 5;
    m_answerFlag = 1;
}

void View_Diag::slotPopupConfirm(std::uint32_t result, std::uint32_t confirmType)
{
    // Both the type and the answer must match, so a refusal or another kind of question sends
    // nothing.
    if (confirmType == Widget_DiagPopupConfirm::kConfirmInitializeAll && result == 1) {
        (void)sendInitializeAll();
    }
}

// ---------------------------------------------------------------------------
// Painting

void View_Diag::paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    // In the painters, returnConsumed is set to false where they have drawn nothing and leave the
    // widget to its normal painting.
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
    // Only the panel of the current page gets a focus frame; the title bar ends here with a black
    // background.
    if (m_page > kFaderCalib || &widget != m_panels[1 + m_page]) {
        return;
    }
    const std::vector<std::uint32_t> order = focusOrder(m_page, m_productKind == kDiagRackProductKind);
    // An index past the end of the page's order means no frame, and the check keeps the lookup
    // below within the list.
    if (m_focusIndex[m_page] >= order.size()) {
        return;
    }
    auto* button = qobject_cast<UIWidgets::PAButton*>(widgetOf(1 + m_page, order[m_focusIndex[m_page]]));
    if (button == nullptr || button->isHidden()) {
        return;
    }
    const QRect g = button->geometry();
    painter.setPen(QPen(QBrush(Qt::magenta), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The frame belongs to the panel, which lies beneath its buttons, so it is drawn just outside
    // the button to stay visible. A button at 30, 174 of 150 by 60 is framed from 29, 173 to 180,
    // 234.
    painter.drawRect(QRectF(QPointF(g.x() - 1, g.y() - 1), QPointF(g.x() + g.width(), g.y() + g.height())));
}

// Shared by the Main and Sub pages, which use different tags for the same two buttons; the callers
// pass the tags in.
void View_Diag::paintTransportButton(UIWidgets::PAWidget& widget, bool& returnConsumed, std::uint32_t stopTag,
                                     std::uint32_t playTag)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    // Without model data the transport state is unknown, so the button falls back to its normal
    // painting.
    if (button == nullptr || button->modelData(0) == nullptr) {
        returnConsumed = false;
        return;
    }
    const std::int32_t v = button->intValue(0);
    QPainter painter(&widget);
    const QRect r = widget.rect();
    if (button->tag() == stopTag) {
        const bool lit = v == 0;
        drawFaceText(painter, r, lit ? QColor(Qt::white) : QColor(Qt::darkGray), QStringLiteral("STOP\nUDK[D]"),
                     lit ? QColor(Qt::black) : QColor(Qt::white), 8);
    } else if (button->tag() == playTag) {
        // While running, the button offers PAUSE. Otherwise it reads PLAY, lit when paused (2) and
        // dark when stopped (0).
        if (v == 1) {
            drawFaceText(painter, r, Qt::white, QStringLiteral("PAUSE\nUDK[E]"), Qt::black, 8);
        } else {
            const bool lit = v == 2;
            drawFaceText(painter, r, lit ? QColor(Qt::white) : QColor(Qt::darkGray), QStringLiteral("PLAY\nUDK[E]"),
                         lit ? QColor(Qt::black) : QColor(Qt::white), 8);
        }
    } else {
        drawFaceText(painter, r, Qt::gray, QString(), Qt::white, 8);
    }
}

void View_Diag::paintBaseMainButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    paintTransportButton(widget, returnConsumed, 7, 6);
}

void View_Diag::paintBaseSubButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    paintTransportButton(widget, returnConsumed, 2, 1);
}

void View_Diag::paintBaseSubItemButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    int category = 0;
    const DiagCommandRecord* records = nullptr;
    // The order of the tests matters: the category must have been read before it is used to fetch
    // the records.
    if (button == nullptr || hlib_failed(currentDiagCategory(&category)) ||
        (records = diagCategoryCommands(static_cast<std::uint32_t>(category))) == nullptr) {
        returnConsumed = false;
        return;
    }
    const std::uint32_t row = button->tag() - 21;
    QPainter painter(&widget);
    QString text;
    // The row is checked against the command count before the table is read, since ten buttons
    // exist whatever the length of the category.
    if (row < diagCategoryCommandCount(static_cast<std::uint32_t>(category)) && records[row].label != nullptr) {
        text = QLatin1String(records[row].label);
    }
    // A row without a label is painted black like the panel, so it looks as if no button were
    // there.
    drawFaceText(painter, widget.rect(), text.isEmpty() ? QColor(Qt::black) : QColor(Qt::darkGray), text, Qt::white, 8);
}

void View_Diag::paintBaseFaderCalibLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr || label->modelData(0) == nullptr || label->tag() < 4 || label->tag() > 36) {
        returnConsumed = false;
        return;
    }
    const bool selected = label->intValue(0) != 0;
    // Tag 36 is fader 0 and is shown as "ST"; the others show their fader number, so tag 4 reads
    // 1.
    const QString text = label->tag() == 36 ? QStringLiteral("ST") : QString::number(label->tag() - 3);
    QPainter painter(&widget);
    drawFaceText(painter, widget.rect(), selected ? QColor(Qt::white) : QColor(Qt::darkGray), text,
                 selected ? QColor(Qt::black) : QColor(Qt::white), 2);
}

void View_Diag::paintFaderIQCSelLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr || label->tag() < 13 || label->tag() > 20) {
        returnConsumed = false;
        return;
    }
    // A label without model data is drawn as not selected instead of being left to the normal
    // painting.
    const bool selected = label->modelData(0) != nullptr && label->intValue(0) != 0;
    UIWidgets::PAWidget* toggle = widgetOf(1 + kFaderIQC, label->tag() - 8);
    QColor face = selected ? QColor(Qt::white) : QColor(Qt::darkGray);
    // The cyan of a toggle that is being handled takes precedence over the selection colour; the
    // text colour still follows the selection.
    if (toggle != nullptr && toggle->isHandled()) {
        face = Qt::cyan;
    }
    QPainter painter(&widget);
    // Set before drawing, so that it fades both the face and the number.
    if (!label->isEnabled()) {
        painter.setOpacity(0.3);
    }
    // The faders are numbered from 1 on this page: tag 13 reads 1 and tag 20 reads 8.
    drawFaceText(painter, widget.rect(), face, QString::number(label->tag() - 12),
                 selected ? QColor(Qt::black) : QColor(Qt::white), 8);
}

void View_Diag::paintFaderIQCIsNgLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr || label->tag() < 21 || label->tag() > 28) {
        returnConsumed = false;
        return;
    }
    // NG needs a bound value other than 0; a label without model data reads OK.
    const bool ng = label->modelData(0) != nullptr && label->intValue(0) != 0;
    QPainter painter(&widget);
    drawFaceText(painter, widget.rect(), Qt::black, ng ? QStringLiteral("NG") : QStringLiteral("OK"),
                 ng ? QColor(Qt::red) : QColor(Qt::white), 8);
}

}  // namespace ZORVAN
