/*
 * Drives the recorder screen: a title list page, an input/output page and a transport strip below
 * them. Static descriptor tables describe the widgets; attachWidgets then finds them by tag and
 * has to run before the update methods have anything to act on. Button slots pass commands to
 * recorderList, while the event slots read its state again and refresh buttons, labels, menu and
 * table. Device kind, list readiness and file count level together decide what is enabled. The
 * selectionFromScreen flag separates selections made by code from the user's, which switch
 * auto-scroll off.
 */
#include "Service/View_ServiceRecorder.h"

#include "Service/RecorderItemCacheList.h"
#include "Service/Widget_RecorderListCell.h"

#include "Widget_PopupMenu.h"
#include "Widget_Slider.h"
#include "ZorvanProductInfo.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

// Used by the follow button (tag 107) in kSrcController and by autoScrollOff, so both work on the
// same parameter.
constexpr const char* kSrcAutoScrollAddress = "/Setup/Recorder:0/Playback:0/AutoScroll:0";
// Indexed by freeSpaceText, which starts at KB and moves up one entry for each division by 1024,
// stopping at index 3.
constexpr const char* kSrcUnits[] = {"KB", "MB", "GB", "TB"};

#define SRC_NONE nullptr, nullptr, nullptr
#define SRC_STATE(value, font, colour, icon, iconHandled, type, bg, bgHandled)                                 \
    StateProperty { HVariant(std::int32_t(value)), font, colour, icon, iconHandled, type, bg, bgHandled }
// Filler for the second element of the state array when a button's state count is 1.
#define SRC_NO_STATE SRC_STATE(0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr)

const FaceProperty kSrcPlain = {HVariant(std::int32_t(0)), 0, nullptr};
const FaceProperty kSrcHdd = {HVariant(std::int32_t(0)), 2, ":/Setting/SaveLoad/svid_icon_hdd"};
const FaceProperty kSrcTextFrame = {HVariant(std::int32_t(0)), 3, ":/Setting/SaveLoad/svld_text_frame"};
const FaceProperty kSrcTopBg = {HVariant(std::int32_t(0)), 2, ":/Service/Recorder/rec_titlelist_top_bg"};
const FaceProperty kSrcShadeBottom = {HVariant(std::int32_t(0)), 3, ":/Service/Recorder/rec_shade_btm"};
const FaceProperty kSrcShadeTop = {HVariant(std::int32_t(0)), 2, ":/Service/Recorder/rec_shade_top"};
const FaceProperty kSrcRecordBg = {HVariant(std::int32_t(0)), 2, ":/Service/Recorder/rec_record_bg"};
const FaceProperty kSrcPlaybackBg = {HVariant(std::int32_t(0)), 2, ":/Service/Recorder/rec_playback_bg"};
const FaceProperty kSrcArrowBoth = {HVariant(std::int32_t(0)), 2, ":/Service/Recorder/rec_record_arrowed_both"};
const FaceProperty kSrcSeparator = {HVariant(std::int32_t(0)), 1, "lightgray"};

const LabelProperty kSrcMessage = {false, 13, "white", 132,
                                   "iOS device is connected. Use transport control on the device.",
                                   HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcVolume = {false, 12, "white", 129, "VOLUME NAME", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcPath = {false, 12, "#FFFFFF", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcFree = {false, 10, "white", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcFreeCaption = {false, 12, "#BEBEBE", 132, "Free:", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcFormat = {false, 12, "#BEBEBE", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcTime = {false, 10, "white", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kSrcLevel = {true, 12, "white", 132, "", HVariant(std::int32_t(0)), 1, "transparent"};

// The first state, with value -1, carries the off look and the second the on look for one page
// number. Both tabs are bound to the same page address, so page 1 belongs to INPUTOUTPUT_BUTTON
// and page 0 to TITLELIST_BUTTON.
ButtonStateProperty srcTab(std::int32_t value, const char* off, const char* offHandled, const char* on,
                           const char* onHandled)
{
    return {3, true, "", 132, 2,
            {SRC_STATE(-1, 13, "#ffffff", nullptr, nullptr, 2, off, offHandled),
             SRC_STATE(value, 13, "#3d3d3d", nullptr, nullptr, 2, on, onHandled)},
            0};
}
const ButtonStateProperty kSrcTabInOut =
    srcTab(1, ":/Service/Recorder/rec_bt_inout_off", ":/Service/Recorder/rec_bt_inout_off_handled",
           ":/Service/Recorder/rec_bt_inout_on", ":/Service/Recorder/rec_bt_inout_on_handled");
const ButtonStateProperty kSrcTabTitles =
    srcTab(0, ":/Service/Recorder/rec_bt_titlelist_off", ":/Service/Recorder/rec_bt_titlelist_off_handled",
           ":/Service/Recorder/rec_bt_titlelist_on", ":/Service/Recorder/rec_bt_titlelist_on_handled");

// These colours differ from the ones paintListHeaderButton draws with; that method takes the
// caption from the button but brings its own colours and background.
ButtonStateProperty srcHeader(const char* text, std::int32_t flags, std::int32_t value, const char* colour)
{
    return {3, false, text, flags, 2,
            {SRC_STATE(-1, 10, "#7C851A", nullptr, nullptr, 0, nullptr, nullptr),
             SRC_STATE(value, 10, colour, nullptr, nullptr, 0, nullptr, nullptr)},
            0};
}
const ButtonStateProperty kSrcHeaderPlain = srcHeader("", 132, 0, "#7C851A");
const ButtonStateProperty kSrcHeaderName = srcHeader("File Name", 129, 0, "#7C851A");
const ButtonStateProperty kSrcHeaderArtist = srcHeader("Artist", 129, 1, "white");
const ButtonStateProperty kSrcHeaderTime = srcHeader("Time", 129, 2, "white");

const ButtonStateProperty kSrcDirUp = {
    2, false, "", 132, 1,
    {SRC_STATE(0, 0, "white", nullptr, nullptr, 2, ":/Setting/SaveLoad/svld_bt_updir",
               ":/Setting/SaveLoad/svld_bt_updir_handled"),
     SRC_NO_STATE},
    0};

// The same icon serves the normal and the handled look, so only the background changes under a
// press.
ButtonStateProperty srcTransport(const char* icon, const char* background, const char* backgroundHandled)
{
    return {2, false, "", 132, 1,
            {SRC_STATE(0, 13, "white", icon, icon, 3, background, backgroundHandled), SRC_NO_STATE}, 0};
}
const ButtonStateProperty kSrcRev = srcTransport(":/Service/Recorder/rec_icon_bt_rewind", ":/Common/Button/bt_l_off",
                                                 ":/Common/Button/bt_l_off_handled");
const ButtonStateProperty kSrcStop = srcTransport(":/Service/Recorder/rec_icon_bt_stop", ":/Common/Button/bt_c_off",
                                                  ":/Common/Button/bt_c_off_handled");
const ButtonStateProperty kSrcFf = srcTransport(":/Service/Recorder/rec_icon_forward", ":/Common/Button/bt_r_off",
                                                ":/Common/Button/bt_r_off_handled");
const ButtonStateProperty kSrcEdit =
    srcTransport(":/Common/Icon/icon_edit", ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled");
// State 0 shows the play icon and state 1 the pause icon; updatePlayPauseButton chooses between
// them from the transport state.
const ButtonStateProperty kSrcPlayPause = {
    2, false, "", 132, 2,
    {SRC_STATE(0, 13, "white", ":/Service/Recorder/rec_icon_bt_play", ":/Service/Recorder/rec_icon_bt_play", 3,
               ":/Common/Button/bt_c_off", ":/Common/Button/bt_c_off_handled"),
     SRC_STATE(1, 13, "white", ":/Service/Recorder/rec_icon_bt_pause", ":/Service/Recorder/rec_icon_bt_pause", 3,
               ":/Common/Button/bt_c_off", ":/Common/Button/bt_c_off_handled")},
    0};
// State 1 is the lit look for every record phase other than idle. The pulsing in standby is drawn
// by paintRecButtonEvent, not by a further state.
const ButtonStateProperty kSrcRec = {
    2, false, "", 132, 2,
    {SRC_STATE(0, 13, "white", ":/Service/Recorder/rec_icon_bt_record_off",
               ":/Service/Recorder/rec_icon_bt_record_off", 3, ":/Common/Button/bt_circle_off",
               ":/Common/Button/bt_circle_off_handled"),
     SRC_STATE(1, 13, "white", ":/Service/Recorder/rec_icon_bt_record_on", ":/Service/Recorder/rec_icon_bt_record_on",
               3, ":/Common/Button/bt_circle_on", ":/Common/Button/bt_circle_on_handled")},
    0};
// Two-state buttons whose values 0 and 1 match the parameter they are bound to: 0 takes the off
// images and 1 the on images.
ButtonStateProperty srcSwitch(std::uint32_t type, const char* text, const char* off, const char* offHandled,
                              const char* on, const char* onHandled)
{
    return {type, true, text, 132, 2,
            {SRC_STATE(0, 13, "#dadada", nullptr, nullptr, 3, off, offHandled),
             SRC_STATE(1, 13, "#181818", nullptr, nullptr, 3, on, onHandled)},
            0};
}
const ButtonStateProperty kSrcFollow =
    srcSwitch(0, "", ":/Service/Recorder/rec_bt_follow_off", ":/Service/Recorder/rec_bt_follow_off_handled",
              ":/Service/Recorder/rec_bt_follow_on", ":/Service/Recorder/rec_bt_follow_on_handled");
const ButtonStateProperty kSrcPlayMode = srcSwitch(2, "", ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled",
                                                   ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled");
const ButtonStateProperty kSrcCue = srcSwitch(0, "CUE", ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled",
                                              ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled");
const ButtonStateProperty kSrcSource = {
    2, true, "Stereo Out", 132, 1,
    {SRC_STATE(0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
               ":/Common/PullDown/pulldown_bt_handled"),
     SRC_NO_STATE},
    0};

// Orientation 2 goes with the vertical images and 1 with the horizontal ones. The knob is hidden
// for the position slider alone, which is also not clickable in kSrcController and so just
// displays progress.
UIWidgets::SliderStateProperty srcSlider(std::int32_t orientation, const char* bar, const char* groove,
                                         const char* knob, const char* knobHandled, bool knobVisible)
{
    return {orientation, FaceProperty{HVariant(std::int32_t(0)), 2, bar}, FaceProperty{HVariant(std::int32_t(0)), 2, groove},
            44, 46, 0, false, 1.0f, SRC_STATE(0, 0, "white", nullptr, nullptr, 2, knob, knobHandled), true, "", 132,
            knobVisible, 1, 0, false};
}
const UIWidgets::SliderStateProperty kSrcLevelSlider = srcSlider(
    2, ":/Common/Slider/sld_bar_v_fg", ":/Common/Slider/sld_bar_v_bg", ":/Common/Slider/sld_knob_v",
    ":/Common/Slider/sld_knob_v_handled", true);
const UIWidgets::SliderStateProperty kSrcPositionSlider = srcSlider(
    1, ":/Common/Slider/sld_bar_h_fg", ":/Common/Slider/sld_bar_h_bg", ":/Common/Slider/sld_knob_dot",
    ":/Common/Slider/sld_knob_dot_handled", false);

// The record pair uses type 20 and the playback pair type 19; channel 0 is left and 1 is right in
// both.
MeterProperty srcMeter(std::int32_t type, std::int32_t channel)
{
    return {2, false, 30, 0, type, 27, channel, 2, ":/Service/Recorder/rec_meter_fg", 2,
            ":/Service/Recorder/rec_meter_bg", 0};
}
const MeterProperty kSrcRecordLeft = srcMeter(20, 0);
const MeterProperty kSrcRecordRight = srcMeter(20, 1);
const MeterProperty kSrcPlaybackLeft = srcMeter(19, 0);
const MeterProperty kSrcPlaybackRight = srcMeter(19, 1);

const ScrollBarProperty kSrcScrollBar = {nullptr, 2, FaceProperty{HVariant(std::int32_t(0)), 1, nullptr},
                                         FaceProperty{HVariant(std::int32_t(0)), 1, nullptr}, -1, 0, false, 1.0f,
                                         SRC_STATE(0, 0, "white", nullptr, nullptr, 2, nullptr, nullptr), 1};

// Fills in the descriptor fields that are the same for all leaf widgets. The last field, the child
// table, is null here, which is why the page containers in kSrcTable are written out in full.
#define SRC_W(type, name, tag, x, y, w, h, address, clickable, look)                                          \
    ZorvanWidgetDescriptor                                                                                     \
    {                                                                                                          \
        type, name, tag, x, y, w, h, address, nullptr, nullptr, clickable, false, false, nullptr, nullptr, look, \
            nullptr                                                                                            \
    }
#define SRC_END SRC_W(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, nullptr)

constexpr const char* kSrcPageAddress = "/ConsoleStatus/GUI:0/View_ServiceRecorder:0/Tab:0/Page:0";

const ZorvanWidgetDescriptor kSrcTabs[] = {
    SRC_W(kZwButton, "INPUTOUTPUT_BUTTON", 105, 0, 0, 182, 45, kSrcPageAddress, true, &kSrcTabInOut),
    SRC_W(kZwButton, "TITLELIST_BUTTON", 106, 182, 0, 182, 45, kSrcPageAddress, true, &kSrcTabTitles),
    SRC_END,
};

// Tags 125 to 129 are the column headers and must agree with the switch in sortByHeader and the
// tests in paintListHeaderButton. The list ends at y 104 + 200 = 304, so ShadeBottom, from y 298,
// covers its last 6 pixels.
const ZorvanWidgetDescriptor kSrcTitles[] = {
    SRC_W(kZwBase, nullptr, 118, 560, 9, 24, 24, nullptr, false, &kSrcHdd),
    SRC_W(kZwLabel, nullptr, 119, 590, 9, 122, 24, nullptr, false, &kSrcVolume),
    SRC_W(kZwBase, nullptr, 0, 50, 14, 475, 36, nullptr, false, &kSrcTextFrame),
    SRC_W(kZwButton, nullptr, 122, 52, 16, 54, 34, nullptr, true, &kSrcDirUp),
    SRC_W(kZwLabel, nullptr, 123, 117, 16, 408, 33, nullptr, false, &kSrcPath),
    SRC_W(kZwBase, nullptr, 0, 0, 63, 800, 41, nullptr, false, &kSrcTopBg),
    SRC_W(kZwButton, nullptr, 125, 82, 65, 46, 39, nullptr, true, &kSrcHeaderPlain),
    SRC_W(kZwButton, nullptr, 126, 131, 65, 46, 39, nullptr, true, &kSrcHeaderPlain),
    SRC_W(kZwButton, nullptr, 127, 180, 65, 302, 39, nullptr, true, &kSrcHeaderName),
    SRC_W(kZwButton, nullptr, 128, 485, 65, 172, 39, nullptr, true, &kSrcHeaderArtist),
    SRC_W(kZwButton, nullptr, 129, 659, 65, 100, 39, nullptr, true, &kSrcHeaderTime),
    SRC_W(kZwBase, "rec_titlelist_list", 130, 41, 104, 718, 200, nullptr, true, &kSrcPlain),
    SRC_W(kZwLabel, nullptr, 121, 590, 33, 175, 16, nullptr, false, &kSrcFree),
    SRC_W(kZwScrollBar, "rec_titlelist_scrollbar", 131, 759, 104, 23, 200, nullptr, true, &kSrcScrollBar),
    SRC_W(kZwLabel, nullptr, 120, 542, 33, 45, 16, nullptr, false, &kSrcFreeCaption),
    SRC_W(kZwBase, "ShadeBottom", 0, 0, 298, 800, 8, nullptr, false, &kSrcShadeBottom),
    SRC_W(kZwBase, "ShadeTop", 0, 0, 65, 800, 9, nullptr, false, &kSrcShadeTop),
    SRC_END,
};

// Each level label has the same address as the slider below it, so the number and the knob show
// one value. Tags 139 and 140 belong to the record level, 146 and 147 to the playback level.
const ZorvanWidgetDescriptor kSrcInOut[] = {
    SRC_W(kZwBase, nullptr, 132, 30, 15, 360, 266, nullptr, false, &kSrcRecordBg),
    SRC_W(kZwBase, nullptr, 141, 410, 15, 360, 266, nullptr, false, &kSrcPlaybackBg),
    SRC_W(kZwButton, nullptr, 135, 44, 94, 163, 42, "/Setup/Recorder:0/Record:0/Source:0/Select:0", true,
          &kSrcSource),
    SRC_W(kZwMeter, nullptr, 137, 270, 55, 7, 206, nullptr, false, &kSrcRecordLeft),
    SRC_W(kZwMeter, nullptr, 138, 314, 55, 7, 206, nullptr, false, &kSrcRecordRight),
    SRC_W(kZwLabel, nullptr, 140, 337, 41, 48, 20, "/Setup/Recorder:0/Record:0/Level:0", false, &kSrcLevel),
    SRC_W(kZwSlider, "rec_io_slider_record", 139, 339, 62, 44, 207, "/Setup/Recorder:0/Record:0/Level:0", true,
          &kSrcLevelSlider),
    SRC_W(kZwMeter, nullptr, 144, 430, 55, 7, 206, nullptr, false, &kSrcPlaybackLeft),
    SRC_W(kZwMeter, nullptr, 145, 474, 55, 7, 206, nullptr, false, &kSrcPlaybackRight),
    SRC_W(kZwSlider, "rec_io_slider_playback", 146, 500, 62, 44, 207, "/Setup/Recorder:0/Playback:0/Level:0", true,
          &kSrcLevelSlider),
    SRC_W(kZwLabel, nullptr, 147, 498, 41, 48, 20, "/Setup/Recorder:0/Playback:0/Level:0", false, &kSrcLevel),
    SRC_W(kZwButton, "RECORD CUE BUTTTON", 136, 175, 258, 70, 42, "/Volatile/Cue:0/Recorder:0/Record:0/On:0", true,
          &kSrcCue),
    SRC_W(kZwButton, "PLAYBACK CUE BUTTTON", 143, 558, 257, 65, 42, "/Volatile/Cue:0/Recorder:0/Playback:0/On:0",
          true, &kSrcCue),
    SRC_W(kZwBase, nullptr, 133, 61, 137, 28, 65, nullptr, false, &kSrcArrowBoth),
    SRC_W(kZwBase, nullptr, 142, 646, 111, 104, 46, nullptr, false, &kSrcArrowBoth),
    SRC_W(kZwBase, nullptr, 134, 95, 179, 74, 36, nullptr, false, &kSrcPlain),
    SRC_END,
};

// Tags 113 to 117 are translated to transport commands in releasedButtonTransportEvent. The
// position slider runs from x 83 to 303, exactly under the format label (from 83) and the time
// label (to 223 + 80 = 303).
const ZorvanWidgetDescriptor kSrcController[] = {
    SRC_W(kZwButton, nullptr, 107, 16, 16, 40, 40, kSrcAutoScrollAddress, true, &kSrcFollow),
    SRC_W(kZwLabel, "FileFormat", 108, 83, 16, 135, 20, nullptr, false, &kSrcFormat),
    SRC_W(kZwLabel, "Time", 109, 223, 16, 80, 20, nullptr, false, &kSrcTime),
    SRC_W(kZwButton, nullptr, 111, 312, 16, 40, 40, "/Setup/Recorder:0/Playback:0/Mode:0", true, &kSrcPlayMode),
    SRC_W(kZwButton, "REV", 113, 384, 15, 50, 42, nullptr, true, &kSrcRev),
    SRC_W(kZwButton, "STOP", 114, 434, 15, 58, 42, nullptr, true, &kSrcStop),
    SRC_W(kZwButton, "PlayPause", 115, 492, 15, 58, 42, nullptr, true, &kSrcPlayPause),
    SRC_W(kZwButton, "FF", 116, 550, 15, 50, 42, nullptr, true, &kSrcFf),
    SRC_W(kZwButton, "Rec", 117, 629, 15, 38, 42, nullptr, true, &kSrcRec),
    SRC_W(kZwButton, "EditTitle", 112, 699, 15, 64, 42, nullptr, true, &kSrcEdit),
    SRC_W(kZwSlider, nullptr, 110, 83, 25, 220, 44, nullptr, false, &kSrcPositionSlider),
    SRC_W(kZwBase, nullptr, 0, 67, 14, 1, 40, nullptr, false, &kSrcSeparator),
    SRC_W(kZwBase, nullptr, 0, 364, 14, 1, 40, nullptr, false, &kSrcSeparator),
    SRC_W(kZwBase, nullptr, 0, 682, 14, 1, 40, nullptr, false, &kSrcSeparator),
    SRC_END,
};

// The two page containers share one rectangle, so just one of them should be visible at a time.
// The message label likewise shares the controller's rectangle: for device kind 2 resetForDevice
// shows the message and updateControllerAvailability hides the controller.
const ZorvanWidgetDescriptor kSrcTable[] = {
    {kZwBase, "BASE_TAB", 100, 218, 11, 370, 45, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kSrcPlain, kSrcTabs},
    {kZwBase, "BASE_TITLELIST", 101, 0, 52, 780, 320, nullptr, nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kSrcPlain, kSrcTitles},
    {kZwBase, "BASE_INPUTOUTPUT", 102, 0, 52, 780, 320, nullptr, nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kSrcPlain, kSrcInOut},
    {kZwBase, "BASE_CONTROLLER", 103, 0, 352, 780, 70, nullptr, nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kSrcPlain, kSrcController},
    SRC_W(kZwLabel, "BASE_MESSAGE", 104, 0, 352, 780, 70, nullptr, false, &kSrcMessage),
    SRC_END,
};

// The order matters: updateContextMenu addresses "Make Folder" as item 1 and "Delete" as item 3,
// counting from 0 and including the entry without text between them.
const ZorvanContextMenuEntry kSrcMenu[] = {
    {1, "Play List", 1, 1, nullptr, nullptr},
    {1, "Make Folder", 1, 1, nullptr, SLOT(menuMakeDir())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Delete", 1, 1, nullptr, SLOT(menuDeleteFile())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The widget of a tag among all descendants.
template <class T>
T* srcById(QWidget* root, std::uint32_t id)
{
    // Tags are compared before types, and a match of the wrong type is passed over instead of
    // ending the search. The first fitting widget wins, so a tag looked up here has to be unique
    // among widgets of its type; the many entries with tag 0 cannot be found this way.
    for (auto* w : root->findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() == id) {
            if (auto* t = qobject_cast<T*>(w)) {
                return t;
            }
        }
    }
    // Reached when no widget has both the tag and the type; callers test for null.
    return nullptr;
}

// Stops the unsigned subtraction from wrapping: capacity 100 with used 120 gives 0, not a huge
// number.
std::uint64_t srcFree(std::uint64_t capacity, std::uint64_t used) { return used >= capacity ? 0 : capacity - used; }

}  // namespace

View_ServiceRecorder::View_ServiceRecorder(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent)
{
    setObjectName(QStringLiteral("View_ServiceRecorder"));
    setServiceNumber(kServiceRecorder);
    // A loop count of 0 makes a QTimeLine repeat until it is stopped, so the record button pulses
    // for as long as standby lasts. Each valueChanged just asks for a repaint; the brightness is
    // worked out while painting.
    recBlinkTimeLine.setLoopCount(0);
    (void)connect(&recBlinkTimeLine, &QTimeLine::valueChanged, this, [this](qreal) { recButtonBlink(); });
}

View_ServiceRecorder::~View_ServiceRecorder() = default;

const ZorvanWidgetDescriptor* View_ServiceRecorder::widgetTable() { return kSrcTable; }

const ZorvanContextMenuEntry* View_ServiceRecorder::contextMenuTable() { return kSrcMenu; }

// Looks up the widgets by the tags given in the tables, so the widget tree has to exist first.
// Changing a tag in a table means changing it here as well.
HResult View_ServiceRecorder::attachWidgets()
{
    controllerBase = srcById<UIWidgets::PAWidget>(this, 103);
    titleListBase = srcById<UIWidgets::PAWidget>(this, 101);
    playPauseButton = srcById<UIWidgets::PAButton>(this, 115);
    recButton = srcById<UIWidgets::PAButton>(this, 117);
    volumeNameLabel = srcById<UIWidgets::PALabel>(this, 119);
    pathLabel = srcById<UIWidgets::PALabel>(this, 123);
    freeSpaceLabel = srcById<UIWidgets::PALabel>(this, 121);
    dirUpButton = srcById<UIWidgets::PAButton>(this, 122);
    autoScrollButton = srcById<UIWidgets::PAButton>(this, 107);
    editTitleButton = srcById<UIWidgets::PAButton>(this, 112);
    fileFormatLabel = srcById<UIWidgets::PALabel>(this, 108);
    timeLabel = srcById<UIWidgets::PALabel>(this, 109);
    positionSlider = srcById<Widget_Slider>(this, 110);
    // One missing widget makes the whole call report failure, yet the pointers that were found
    // stay set. The other methods therefore test each pointer before using it.
    const bool all = controllerBase && titleListBase && playPauseButton && recButton && volumeNameLabel &&
                     pathLabel && freeSpaceLabel && dirUpButton && autoScrollButton && editTitleButton &&
                     fileFormatLabel && timeLabel && positionSlider;
    return all ? 0u : 0x80000000u;
}

// ---- Texts ---------------------------------------------------------------------

QString View_ServiceRecorder::fileFormatText(std::int32_t kind, std::uint32_t value)
{
    // The value is in hertz and is shown with one decimal: 44100 becomes "WAV 44.1KHz" and 48000
    // becomes "WAV 48.0KHz".
    if (kind == 4) {
        return QStringLiteral("WAV %1KHz").arg(static_cast<double>(value) / 1000.0, 3, 'f', 1);
    }
    // The value is in bits per second. The 'g' format drops trailing zeros, so 128000 becomes "MP3
    // 128kbps" without a decimal point.
    if (kind == 5) {
        return QStringLiteral("MP3 %1kbps").arg(QString::number(static_cast<double>(value) / 1000.0, 'g', 15));
    }
    // Other kinds have no format text, which leaves the label blank.
    return QString();
}

// Each part is padded to two digits, so 3725 seconds gives "01:02:05". Hours are not wrapped into
// days; from 100 hours on the first part simply grows wider.
QString View_ServiceRecorder::playTimeText(std::uint32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Both sizes are in KB. A capacity of 8000000 with 2000000 used leaves 6000000 KB, which is shown
// as 5.7 GB and 75 %. A capacity of 0 gives 0 % and avoids the division.
QString View_ServiceRecorder::freeSpaceText(std::uint64_t capacity, std::uint64_t used)
{
    const std::uint64_t free = srcFree(capacity, used);
    // 64 bits: free x 100 overflows 32 bits above about 41 GB free.
    const std::uint64_t percent = capacity != 0 ? free * 100 / capacity : 0;
    double size = static_cast<double>(free);
    int unit = 0;
    // The comparison is strict, so exactly 1024 KB stays "1024.0 KB". The unit limit keeps the
    // index inside kSrcUnits, and sizes past the last step stay in TB.
    while (size > 1024.0 && unit < 3) {
        size /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2   %3 %")
        .arg(size, 6, 'f', 1)
        .arg(QLatin1String(kSrcUnits[unit]))
        .arg(static_cast<qulonglong>(percent), 3);
}

// Turns free space in KB into recording time. The result is rounded down, and a rate of 0 returns
// 0 before the division is reached.
std::uint32_t View_ServiceRecorder::remainingSeconds(std::uint64_t capacity, std::uint64_t used,
                                                     std::uint32_t bytesPerSecond)
{
    if (bytesPerSecond == 0) {
        return 0;
    }
    const std::uint64_t free = srcFree(capacity, used);
    // 0x3FFFFF KB is the largest amount whose byte count still fits in 32 bits; anything above
    // counts as 0xFFFFFFFF bytes. At 288000 bytes per second that caps the answer at 14913
    // seconds, a little over four hours.
    const std::uint64_t bytes = free > 0x3FFFFFu ? 0xFFFFFFFFu : free * 1024u;
    return static_cast<std::uint32_t>(bytes / bytesPerSecond);
}

// Gives the text shown in place of the list and, through the optional pointer, whether the list
// can be shown. The tests run in order: a device kind other than 1 yields no text at all, then
// loading is reported, and the item limit is looked at only once the list is ready.
QString View_ServiceRecorder::listMessage(bool* available) const
{
    bool ok = true;
    QString message;
    if (kind() != 1) {
        ok = false;
    } else if (!statusReady()) {
        ok = false;
        message = QStringLiteral("Loading Title List.");
    } else if (countLevel() == 2) {
        ok = false;
        message = QStringLiteral("Recorder supports a maximum of %1 items in a folder.\n"
                                 "Please remove some files from this folder to continue.")
                      .arg(ZorvanProductInfo::getInstance().getMaxPlayListCount());
    }
    // The pointer may be null when the caller wants just the text.
    if (available != nullptr) {
        *available = ok;
    }
    return message;
}

// ---- Helpers -----------------------------------------------------------------------

std::int32_t View_ServiceRecorder::kind() const { return recorderList != nullptr ? recorderList->deviceKind : 0; }

// Without a list this answers true, unlike listReady, which answers false. Code that goes on to
// use recorderList must therefore check kind() or listReady() as well.
bool View_ServiceRecorder::statusReady() const { return recorderList == nullptr || recorderList->isListReady(); }

// Stricter than statusReady: there must be a list and it must accept operations now.
bool View_ServiceRecorder::listReady() const { return recorderList != nullptr && recorderList->canOperate(); }

std::int32_t View_ServiceRecorder::countLevel() const
{
    return recorderList != nullptr ? recorderList->fileCountLevel() : 0;
}

// Returns -1 when there is no table, the same value the callers treat as no selection.
std::int32_t View_ServiceRecorder::selectedRow() const
{
    return titleTable != nullptr ? titleTable->selectedIndex() : -1;
}

// Reads the state from the button's value, so without the button auto-scroll counts as off.
bool View_ServiceRecorder::autoScrollOn() const
{
    return autoScrollButton != nullptr && autoScrollButton->intValue(0) != 0;
}

// Writes the parameter instead of changing the button directly, so the setting itself is changed
// and not just its look.
void View_ServiceRecorder::autoScrollOff()
{
    HVariant off(std::int32_t(0));
    (void)setValueOf(QLatin1String(kSrcAutoScrollAddress), off);
}

// The visible cells are updated separately from the view itself, so that row marks and transport
// icons follow the new state too.
void View_ServiceRecorder::repaintAll()
{
    update();
    if (titleTable != nullptr) {
        (void)titleTable->updateVisibleCells();
    }
}

// These two views are refreshed along with this one after the list or the current song has
// changed.
void View_ServiceRecorder::refreshRecorderViews()
{
    if (guiSystem() == nullptr) {
        return;
    }
    (void)guiSystem()->refreshView(QStringLiteral("View_KeyboardRecorder"), true);
    (void)guiSystem()->refreshView(QStringLiteral("View_HelpTutorial"), true);
}

// Selects a row on behalf of the program, so that changeSelectedCellEvent does not take it for a
// choice by the user and turn auto-scroll off.
void View_ServiceRecorder::selectRowFromScreen(std::int32_t row)
{
    if (titleTable == nullptr) {
        return;
    }
    // The flag is raised only if the row differs. changeSelectedCellEvent is what lowers it, so
    // raising it without a change would leave it standing and hide the user's next selection.
    selectionFromScreen = row != titleTable->selectedIndex();
    (void)titleTable->setSelected(row, false);
}

// An id of 0 stands for a stopped timer. A running timer is left alone, so repeated calls neither
// restart its interval nor lose its id.
void View_ServiceRecorder::startOwnTimer(int* id, int ms)
{
    if (*id == 0) {
        *id = startTimer(ms, Qt::CoarseTimer);
    }
}

// Clearing the id after the kill is what lets startOwnTimer start the timer again.
void View_ServiceRecorder::stopOwnTimer(int* id)
{
    if (*id != 0) {
        killTimer(*id);
        *id = 0;
    }
}

// ---- Algorithms ----------------------------------------------------------------------

void View_ServiceRecorder::resetForDevice()
{
    // Brings the whole screen in line with a newly connected or removed device. The list goes back
    // to the top first, since the old scroll position belongs to the previous device's files.
    if (titleTable != nullptr) {
        titleTable->setOffsetValue(0);
    }
    updateControllerAvailability();
    const std::int32_t k = kind();
    if (auto* message = srcById<UIWidgets::PAWidget>(this, 104)) {
        // Kind 2 has its own message, which takes the place of the transport strip.
        message->setVisible(k == 2);
    }
    if (volumeNameLabel != nullptr) {
        volumeNameLabel->setVisible(k == 1);
    }
    if (freeSpaceLabel != nullptr) {
        freeSpaceLabel->setVisible(k == 1);
    }
    // Stopped first so that a start below counts a full 5000 ms from this device change instead of
    // keeping the old rhythm.
    stopOwnTimer(&deviceTimer);
    updateVolumeInfo();
    if (k == 1) {
        startOwnTimer(&deviceTimer, 5000);
    } else {
        // Only kind 1 has transport progress to show here, so the progress timer must not run on
        // for another kind.
        stopOwnTimer(&transportTimer);
    }
    updateDirUpButton();
    if (pathLabel != nullptr) {
        pathLabel->update();
    }
    if (titleListBase != nullptr) {
        for (auto* b : titleListBase->findChildren<UIWidgets::PAButton*>()) {
            // Restricts the change to the column headers; the directory button (tag 122) is in the
            // same container and has its own rule in updateDirUpButton.
            if (b->tag() >= 124 && b->tag() <= 129) {
                b->setEnabled(k == 1);
            }
        }
    }
    updateRecButton();
    updatePlayPauseButton();
    if (positionSlider != nullptr) {
        (void)positionSlider->valueMapper.setRange(HVariant(std::uint32_t(0)), HVariant(std::uint32_t(0)));
    }
    showPlayTime(0);
    if (fileFormatLabel != nullptr) {
        (void)fileFormatLabel->setText(QString());
    }
    updateContextMenu();
    if (recorderList != nullptr && titleTable != nullptr) {
        // The offset is read before the row count changes and put back afterwards, so adjusting
        // the table does not move the view.
        const int offset = titleTable->offsetValue();
        (void)recorderList->sortRows();
        (void)titleTable->setCellCount(static_cast<int>(recorderList->rows.size()));
        titleTable->setOffsetValue(offset);
        repaintAll();
    }
    updateEditTitleButton();
    refreshRecorderViews();
    // Has to come after the row count has been set above, because it empties the table again when
    // a message takes the place of the list.
    updateListMessage();
}

// The argument is not used; the state is read from recorderList, so the display matches the list's
// present state even if the notification is older.
void View_ServiceRecorder::applyTransport(std::int32_t transport)
{
    (void)transport;
    const std::int32_t t = recorderList != nullptr ? recorderList->transportState() : 4;
    // State 3 counts as playing only if the last command was 4, the one sent by the FF button. In
    // state 3 after another command, the time, format and timer stay as they were.
    const bool asPlaying = t == 1 || (t == 3 && recorderList != nullptr && recorderList->lastCommand == 4);
    if (t == 0) {
        stopOwnTimer(&transportTimer);
        showPlayTime(0);
        if (fileFormatLabel != nullptr) {
            (void)fileFormatLabel->setText(QString());
        }
    } else if (asPlaying) {
        // The song's range is set before the timer starts, so that position updates are measured
        // against the right length.
        showCurrentSongInfo();
        startOwnTimer(&transportTimer, 500);
        if (autoScrollOn()) {
            followCurrentSong();
        }
    } else if (t == 2) {
        // State 2 shows the recording format and the remaining time in place of a song's length,
        // with the same 500 ms timer.
        startOwnTimer(&transportTimer, 500);
        showRecordingInfo();
    }
    updatePlayPauseButton();
    updateDirUpButton();
    updateEditTitleButton();
    updateContextMenu();
    repaintAll();
}

// Takes over a changed set of rows. With canceldAdjustArea the scroll position is kept as it is;
// otherwise the selected row is brought back to the height at which row selectIndex stood, or the
// first row is selected if there is no selection.
void View_ServiceRecorder::reloadTitleList(std::int32_t selectIndex, bool canceldAdjustArea)
{
    if (recorderList == nullptr || titleTable == nullptr) {
        return;
    }
    // A list still moving from a flick would go on changing the offset that is read and restored
    // below, so it is halted first.
    if (titleTable->kinetic || titleTable->isAnimating()) {
        (void)titleTable->stopScrolling(false);
    }
    const int offset = titleTable->offsetValue();
    // Measured before the row count changes. Row 3 at offset 50, for example, stands at 3 *
    // kRowHeight - 50 from the top. With selectIndex -1 the result is -1, which scrollToRow treats
    // as no known position.
    const std::int32_t y = selectIndex != -1 ? selectIndex * kRowHeight - offset : -1;
    (void)titleTable->setCellCount(static_cast<int>(recorderList->rows.size()));
    if (canceldAdjustArea) {
        titleTable->setOffsetValue(offset);
    } else if (selectedRow() < 0) {
        titleTable->setOffsetValue(0);
        selectRowFromScreen(0);
    } else {
        (void)scrollToRow(y, selectedRow());
    }
    updateControllerAvailability();
    updateEditTitleButton();
    updateContextMenu();
    repaintAll();
    refreshRecorderViews();
    updateListMessage();
}

// Selects a row and places it y pixels below the top of the list. It fails without a table or with
// row -1, and then neither scrolls nor selects.
HResult View_ServiceRecorder::scrollToRow(std::int32_t y, std::int32_t row)
{
    if (row == -1 || titleTable == nullptr) {
        return 0x80000000u;
    }
    // A y that would put the row partly or wholly outside the table is replaced by 80 pixels from
    // the top. For row 10 and y 60 the offset is 10 * kRowHeight - 60; for row 10 and y -1 it is
    // 10 * kRowHeight - 80.
    const std::int32_t offset =
        (y < 0 || y > titleTable->height() - kRowHeight) ? row * kRowHeight - 80 : row * kRowHeight - y;
    titleTable->setOffsetValue(offset);
    selectRowFromScreen(row);
    return 0;
}

// Sorts by the column whose header was pressed. A button that is not a header returns from the
// switch before anything has changed.
void View_ServiceRecorder::sortByHeader(UIWidgets::PAButton* button)
{
    if (recorderList == nullptr || button == nullptr || titleTable == nullptr) {
        return;
    }
    std::int32_t column = -1;
    // Tags and columns do not run in step: 125 is column 1 and 126 is column 0.
    // paintListHeaderButton uses the same pairs to place the sort mark, so both have to change
    // together.
    switch (button->tag()) {
    case 125: column = 1; break;
    case 126: column = 0; break;
    case 127: column = 2; break;
    case 128: column = 3; break;
    case 129: column = 4; break;
    default: return;
    }
    const std::int32_t selected = selectedRow();
    const std::int32_t y = selected >= 0 ? selected * kRowHeight - titleTable->offsetValue() : -1;
    bool descending = false;
    // Pressing the active column reverses it, while another column starts ascending. With column 2
    // ascending, "File Name" makes it descending, and "Time" then gives column 4 ascending.
    if (column == recorderList->sortColumnOrDefault()) {
        descending = !recorderList->sortDirection();
    }
    (void)recorderList->pushSortKey(column, descending);
    (void)recorderList->sortRows();
    (void)titleTable->updateVisibleCells();
    if (selected < 0) {
        titleTable->setOffsetValue(0);
        selectRowFromScreen(0);
    } else {
        (void)scrollToRow(y, selected);
    }
    repaintAll();
}

// Selects the file being played or recorded and scrolls it to 80 pixels below the top. If the file
// is not in the list, selection and scroll position stay, but the other views are still refreshed.
void View_ServiceRecorder::followCurrentSong()
{
    if (recorderList == nullptr) {
        return;
    }
    // Rows are looked up by their names as bytes, so the name is converted to the local 8-bit
    // encoding first. The length is passed along, so the string does not depend on a terminating
    // zero.
    const QByteArray name = recorderList->currentFile.toLocal8Bit();
    const std::int32_t row = recorderList->indexOf(std::string(name.constData(), static_cast<std::size_t>(name.size())));
    if (row >= 0 && titleTable != nullptr) {
        // Goes through selectRowFromScreen, because a plain selection would count as the user's
        // and switch off the auto-scroll that may have led here.
        selectRowFromScreen(row);
        repaintAll();
        titleTable->setOffsetValue(row * kRowHeight - 80);
    }
    refreshRecorderViews();
}

// Common way into the name keyboard for renaming a title and making a folder. While the list is
// still being read, a warning opens in its place.
void View_ServiceRecorder::openEditor(const QVariantMap& arguments)
{
    if (guiSystem() == nullptr) {
        return;
    }
    if (statusReady()) {
        (void)guiSystem()->openView(QStringLiteral("View_KeyboardRecorder"), arguments, true);
        return;
    }
    // The arguments are copied and kept, so the warning view receives the edit mode and file name
    // along with its own mode.
    QVariantMap args = arguments;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("warningEditMakingList"));
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmRecorder"), args, true);
}

// Decides whether the transport strip is hidden, disabled or usable. Kind 2 hides it, since the
// message occupies the same place; kind 1 with a finished list enables it depending on the file
// count level; all else shows it disabled.
void View_ServiceRecorder::updateControllerAvailability()
{
    if (recorderList == nullptr || controllerBase == nullptr) {
        return;
    }
    const std::int32_t k = kind();
    if (k == 2) {
        controllerBase->hide();
        return;
    }
    if (k == 1 && statusReady()) {
        const std::int32_t level = countLevel();
        // Level 1 still allows playback but no new recording, so the strip stays enabled and only
        // the record button goes off. Level 2 disables the strip with everything in it.
        controllerBase->setEnabled(level == 0 || level == 1);
        if (recButton != nullptr) {
            recButton->setEnabled(level == 0);
        }
    } else {
        controllerBase->setEnabled(false);
    }
    controllerBase->show();
}

void View_ServiceRecorder::updateDirUpButton()
{
    if (dirUpButton != nullptr) {
        // A kind of 1 already implies a list, so currentPath can be called after the two tests. At
        // the root "/" there is no directory above to go to.
        dirUpButton->setEnabled(kind() == 1 && listReady() && recorderList->currentPath() != QLatin1String("/"));
    }
}

// Titles can be edited only on a kind 1 device that accepts operations, with an audio file
// selected; a folder row leaves the button off.
void View_ServiceRecorder::updateEditTitleButton()
{
    if (editTitleButton == nullptr) {
        return;
    }
    bool file = false;
    if (recorderList != nullptr) {
        file = recorderList->rowAt(selectedRow()).isAudioFile();
    }
    editTitleButton->setEnabled(kind() == 1 && listReady() && file);
}

// Enables "Make Folder" and "Delete" from the device, list and selection state. Both start as off,
// so any failed condition leaves them disabled.
void View_ServiceRecorder::updateContextMenu()
{
    // The numbers are positions in kSrcMenu, not tags, and must follow any reordering of that
    // table.
    ZorvanContextMenuItem* makeDir = contextMenu()->item(1);
    ZorvanContextMenuItem* remove = contextMenu()->item(3);
    bool first = false;
    bool third = false;
    if (kind() == 1 && listReady() && statusReady()) {
        const std::int32_t level = countLevel();
        // A new folder adds an item, so it needs level 0. Deleting is also allowed at level 1, but
        // just for an audio file.
        first = level == 0;
        third = (level == 0 || level == 1) && recorderList->rowAt(selectedRow()).isAudioFile();
    }
    if (makeDir != nullptr) {
        makeDir->enabled = first;
    }
    if (remove != nullptr) {
        remove->enabled = third;
    }
    (void)refreshMenu();
}

// Switches between the rows and the message that paintListBackground draws. It is called last by
// the methods that fill the table, so that its emptying of the table holds.
void View_ServiceRecorder::updateListMessage()
{
    const std::int32_t k = kind();
    // No rows may cover the message, so the table is emptied while the list is loading and when
    // the folder holds too many items.
    if (k == 1 && titleTable != nullptr && ((statusReady() && countLevel() == 2) || !statusReady())) {
        (void)titleTable->setCellCount(0);
    }
    const bool loading = k == 1 && !statusReady();
    if (loadingIndicator != nullptr) {
        loadingIndicator->setVisible(loading);
    }
    if (loading) {
        // The timer runs at 66 ms, about 15 times a second, only while loading; the stop in the
        // other branch ends it as soon as the list is ready.
        startOwnTimer(&loadingTimer, 66);
    } else {
        stopOwnTimer(&loadingTimer);
    }
    if (titleTable != nullptr) {
        (void)titleTable->updateVisibleCells();
    }
}

// The button shows pause in transport states 1 and 2 and play in the others. A device kind other
// than 1 gets the play icon whatever the state is.
void View_ServiceRecorder::updatePlayPauseButton()
{
    if (playPauseButton == nullptr) {
        return;
    }
    const std::int32_t t = recorderList != nullptr ? recorderList->transportState() : 4;
    (void)playPauseButton->setState(kind() == 1 && (t == 1 || t == 2) ? 1 : 0, false);
    playPauseButton->update();
}

// Matches the record button to the record phase: pulsing in standby, steadily lit in any other
// phase but idle, and off when idle.
void View_ServiceRecorder::updateRecButton()
{
    if (recorderList == nullptr || recButton == nullptr) {
        return;
    }
    if (recorderList->recordPhase == RecorderItemCacheList::kStandby) {
        // Started only when not yet running, because this method is called repeatedly and the
        // pulse should carry on undisturbed.
        if (recBlinkTimeLine.state() != QTimeLine::Running) {
            recBlinkTimeLine.start();
        }
    } else {
        // Stopping the time line also ends the repaints it triggers, so the button is updated once
        // more below to show its steady look.
        recBlinkTimeLine.stop();
    }
    (void)recButton->setState(recorderList->recordPhase != RecorderItemCacheList::kIdle ? 1 : 0, false);
    recButton->update();
}

// Sets the slider's range to the song's length in seconds and shows the song's format. Rows of
// other kinds than 4 and 5 leave the format label as it was.
void View_ServiceRecorder::showCurrentSongInfo()
{
    if (recorderList == nullptr) {
        return;
    }
    std::int32_t index = -1;
    const RecorderItemCache row = recorderList->currentFileRow(&index);
    if (positionSlider != nullptr) {
        (void)positionSlider->valueMapper.setRange(HVariant(std::uint32_t(0)),
                                                   HVariant(static_cast<std::uint32_t>(row.playTime())));
    }
    // The value's place depends on the kind: entry 3 holds the sampling rate for kind 4, entry 7
    // the bit rate for kind 5, as fileFormatText expects them.
    if (row.kind == 4) {
        showFileFormat(4, static_cast<std::uint32_t>(row.entryValues[3]));
    } else if (row.kind == 5) {
        showFileFormat(5, static_cast<std::uint32_t>(row.entryValues[7]));
    }
}

void View_ServiceRecorder::showFileFormat(std::int32_t kind, std::uint32_t value)
{
    if (fileFormatLabel != nullptr) {
        (void)fileFormatLabel->setText(fileFormatText(kind, value));
        fileFormatLabel->update();
    }
}

// Shows one position both on the slider and as text. The slider takes it through its model data
// when it has some and through its own value otherwise; the time label is set in either case.
void View_ServiceRecorder::showPlayTime(std::uint32_t seconds)
{
    if (positionSlider != nullptr) {
        if (positionSlider->modelData(0) != nullptr) {
            (void)positionSlider->setValue(HVariant(seconds), 0);
        } else {
            // The slider's own value: narrowed to the value and widened back
            // to the range again, the range clamping it as usual.
            const HVariant low = positionSlider->valueMapper.minimum();
            // Both ends of the range have to be saved before the narrowing, since the first
            // setRange overwrites them.
            const HVariant high = positionSlider->valueMapper.maximum();
            (void)positionSlider->valueMapper.setRange(HVariant(seconds), HVariant(seconds));
            (void)positionSlider->valueMapper.setRange(low, high);
            positionSlider->update();
        }
    }
    if (timeLabel != nullptr) {
        (void)timeLabel->setText(playTimeText(seconds));
    }
}

// Shows the format and the time left for a recording, both from the word clock's current rate and
// not from a file.
void View_ServiceRecorder::showRecordingInfo()
{
    // Stays 0 if the field is not there or the rate cannot be read; setRemainingTime then leaves
    // the slider's range alone.
    std::uint32_t fs = 0;
    MMSFUNC::FieldCollectionForQZ fields;
    if (MMS::Field* status = fields.getField(7)) {
        MMSFUNC::MMSAddress address;
        HVariant v;
        if (!hlib_failed(address.setAddress(status, nullptr, "WordClock/LockFs")) &&
            !hlib_failed(address.getValue(&v))) {
            fs = static_cast<std::uint32_t>(v.toInt());
        }
    }
    // Six bytes are counted for each sample period: a rate of 48000 gives 288000 bytes per second.
    setRemainingTime(fs * 6);
    showFileFormat(4, fs);
}

// Uses the recording time that still fits on the device as the slider's upper end. A rate of 0
// changes nothing, so an unreadable clock does not reduce the range to zero.
void View_ServiceRecorder::setRemainingTime(std::uint32_t bytesPerSecond)
{
    if (recorderList == nullptr || bytesPerSecond == 0) {
        return;
    }
    std::uint64_t used = 0;
    // The used amount comes back through the pointer and the capacity as the result, both in KB as
    // remainingSeconds needs them.
    const std::uint64_t capacity = recorderList->getStorageSpace(&used);
    if (positionSlider != nullptr) {
        (void)positionSlider->valueMapper.setRange(
            HVariant(std::uint32_t(0)), HVariant(remainingSeconds(capacity, used, bytesPerSecond)));
    }
}

// Fills in the volume name and free space, or clears both when the device kind is not 1. That kind
// also guarantees that recorderList is not null in the calls below.
void View_ServiceRecorder::updateVolumeInfo()
{
    const bool ready = kind() == 1;
    if (volumeNameLabel != nullptr) {
        (void)volumeNameLabel->setText(ready ? recorderList->getDeviceName() : QString());
    }
    if (freeSpaceLabel != nullptr) {
        if (!ready) {
            (void)freeSpaceLabel->setText(QString());
            return;
        }
        std::uint64_t used = 0;
        const std::uint64_t capacity = recorderList->getStorageSpace(&used);
        (void)freeSpaceLabel->setText(freeSpaceText(capacity, used));
    }
}

// ---- Slots -------------------------------------------------------------------------

void View_ServiceRecorder::recButtonBlink()
{
    // Only a repaint is requested; paintRecButtonEvent reads the time line's value when it draws.
    if (recButton != nullptr) {
        recButton->update();
    }
}

void View_ServiceRecorder::changeConnectDeviceEvent() { resetForDevice(); }

void View_ServiceRecorder::changeTransportEvent(RecPlay::TRANSPORT transport)
{
    applyTransport(static_cast<std::int32_t>(transport));
}

// Entering a directory clears the song display, because the file shown before belongs to the
// previous one. The slider's range is set to zero ahead of the time, so that position 0 fits it.
void View_ServiceRecorder::changeCurDirEvent()
{
    if (pathLabel != nullptr) {
        pathLabel->update();
    }
    updateControllerAvailability();
    updateDirUpButton();
    if (positionSlider != nullptr) {
        (void)positionSlider->valueMapper.setRange(HVariant(std::uint32_t(0)), HVariant(std::uint32_t(0)));
    }
    showPlayTime(0);
    if (fileFormatLabel != nullptr) {
        (void)fileFormatLabel->setText(QString());
    }
    // Empties the table and shows the loading text if the new directory has not been read yet.
    updateListMessage();
    updateContextMenu();
}

// Passes on the row whose height on screen is to be kept and whether the scroll position is to
// stay as it is.
void View_ServiceRecorder::updateDirEntryEvent(std::int32_t selectIndex, bool canceldAdjustArea)
{
    reloadTitleList(selectIndex, canceldAdjustArea);
}

// The argument is not needed, since updateRecButton takes the phase from the list and starts or
// stops the pulse itself.
void View_ServiceRecorder::blinkRecPrepareEvent(bool /*isBlinkStart*/) { updateRecButton(); }

// Runs when a transport action has finished. The current file may have changed by then, so with
// auto-scroll on the list moves to it before the buttons and the menu are worked out from the
// selected row.
void View_ServiceRecorder::transportProcEndEvent()
{
    if (autoScrollOn()) {
        followCurrentSong();
    }
    updateDirUpButton();
    updateEditTitleButton();
    updateContextMenu();
    repaintAll();
}

// The row count is set first, so that the row of the new recording exists in the table before
// followCurrentSong selects it.
void View_ServiceRecorder::recFileGeneratedEvent()
{
    if (titleTable != nullptr && recorderList != nullptr) {
        (void)titleTable->setCellCount(static_cast<int>(recorderList->rows.size()));
    }
    followCurrentSong();
    updateContextMenu();
    repaintAll();
}

// Takes over a selection that comes from the list's side. The reference is set to true only if
// there was a table to select in; otherwise it keeps the caller's value.
void View_ServiceRecorder::changeSelectedFileEvent(std::int32_t index, bool& isSetSelected)
{
    if (titleTable == nullptr) {
        return;
    }
    // Marks the selection as not the user's, so that auto-scroll stays on.
    selectionFromScreen = true;
    (void)titleTable->setSelected(index, false);
    isSetSelected = true;
}

// The arguments are not used: redrawing the visible cells is enough, as no mark is stored in this
// view.
HResult View_ServiceRecorder::setPlayListMark(bool /*bMark*/, QString /*fileName*/, int /*index*/)
{
    if (titleTable != nullptr) {
        (void)titleTable->updateVisibleCells();
    }
    return 0;
}

// Sorts nothing itself and uses neither argument; it just brings the display in line with the
// rows' present order. The selected row is placed 80 pixels below the top, because y is passed as
// -1, or the first row is selected if none was.
HResult View_ServiceRecorder::reqExeSort(int /*sortMode*/, bool /*reverse*/)
{
    if (recorderList == nullptr || titleTable == nullptr) {
        return 0x80000000u;
    }
    (void)titleTable->updateVisibleCells();
    if (selectedRow() < 0) {
        titleTable->setOffsetValue(0);
        selectRowFromScreen(0);
    } else {
        (void)scrollToRow(-1, selectedRow());
    }
    repaintAll();
    return 0;
}

// Called after the selected row has changed. A selection the program did not announce through
// selectionFromScreen is the user's and turns auto-scroll off, so that the list does not jump away
// from it.
void View_ServiceRecorder::changeSelectedCellEvent()
{
    if (titleTable != nullptr && titleTable->selectedIndex() >= 0 && !selectionFromScreen) {
        autoScrollOff();
    }
    // The flag covers one selection only, so it is lowered here for the next one. The rename
    // button and the menu depend on the selected row and follow it.
    selectionFromScreen = false;
    updateEditTitleButton();
    updateContextMenu();
    repaintAll();
}

// Only asks the list for the parent directory; the path, the buttons and the rows are updated by
// the slots that handle the directory change.
void View_ServiceRecorder::releasedButtonDirUpEvent(UIWidgets::PAButton* /*pButton*/)
{
    if (recorderList != nullptr) {
        (void)recorderList->changeDirectory("..");
    }
}

void View_ServiceRecorder::releasedButtonListHeaderEvent(UIWidgets::PAButton* pButton) { sortByHeader(pButton); }

// Translates the pressed button into a command number for the list. The buttons are not changed
// here, since they follow the transport state and not the press.
void View_ServiceRecorder::releasedButtonTransportEvent(UIWidgets::PAButton* pButton)
{
    if (recorderList == nullptr || pButton == nullptr) {
        return;
    }
    int command = 0;
    // The numbers do not follow the order on screen: REV is 3, STOP 2, PlayPause 1, FF 4 and Rec
    // 5. applyTransport relies on FF being 4.
    switch (pButton->tag()) {
    case 113: command = 3; break;
    case 114: command = 2; break;
    case 115: command = 1; break;
    case 116: command = 4; break;
    case 117: command = 5; break;
    default: return;
    }
    (void)recorderList->execTransportCommand(command, QString());
}

// Opens the name editor for the list's current row, with its present name to start from.
void View_ServiceRecorder::releasedButtonEditTitleEvent(UIWidgets::PAButton* /*pButton*/)
{
    if (recorderList == nullptr) {
        return;
    }
    const RecorderItemCache row = recorderList->currentRow();
    QVariantMap args;
    args.insert(QStringLiteral("_EditMode"), QStringLiteral("rename"));
    // The name is kept as bytes in the local encoding; converting it with its length gives the
    // text the editor works on.
    args.insert(QStringLiteral("_FileName"),
                QString::fromLocal8Bit(row.fileName.data(), static_cast<int>(row.fileName.size())));
    openEditor(args);
}

// The list steps to the next mode itself, so no mode is computed here.
void View_ServiceRecorder::releasedButtonPlayModeEvent(UIWidgets::PAButton* /*pButton*/)
{
    if (recorderList != nullptr) {
        (void)recorderList->cyclePlaybackMode();
    }
}

// Moves to the current song at once instead of waiting for the next transport change; a null
// button is ignored.
void View_ServiceRecorder::releasedButtonAutoChaseEvent(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        followCurrentSong();
    }
}

void View_ServiceRecorder::releasedButtonPopupRecSourceEvent(UIWidgets::PAButton* /*pButton*/)
{
    if (recSourcePopup != nullptr) {
        (void)recSourcePopup->popup(true);
    }
}

// The index is a row of the table and is passed on as a signed row number of the list; the two
// agree because the cell count is taken from the list's rows.
void View_ServiceRecorder::toggledMarkingEvent(UIWidgets::hsize32_t index)
{
    if (recorderList != nullptr) {
        (void)recorderList->toggleMarkAt(static_cast<std::int32_t>(index));
    }
}

void View_ServiceRecorder::releasedPlayingMarkEvent(UIWidgets::hsize32_t index)
{
    if (recorderList != nullptr) {
        (void)recorderList->pauseOrResumeAt(static_cast<std::int32_t>(index));
    }
}

// Choosing a file plays it directly, just as releasing its row in releasedCell does.
void View_ServiceRecorder::selectFileEvent(UIWidgets::hsize32_t index)
{
    if (recorderList != nullptr) {
        (void)recorderList->playAt(static_cast<std::int32_t>(index));
    }
}

// Selects without raising selectionFromScreen, so changeSelectedCellEvent takes it for the user's
// choice and switches auto-scroll off.
void View_ServiceRecorder::selectedCell(UIWidgets::PAWidget* /*pWidget*/, UIWidgets::hsize32_t index)
{
    if (titleTable != nullptr) {
        (void)titleTable->setSelected(static_cast<int>(index), false);
    }
}

void View_ServiceRecorder::releasedCell(UIWidgets::PAWidget* /*pWidget*/, UIWidgets::hsize32_t index)
{
    if (recorderList != nullptr) {
        (void)recorderList->playAt(static_cast<std::int32_t>(index));
    }
}

// Writes the chosen menu position as the value of slot 1, so the order of the menu's items has to
// match the parameter's values.
void View_ServiceRecorder::selectPopupMenu(int32_t selectIndex) { (void)setValue(HVariant(selectIndex), 1); }

// Draws the arrow picture for the record side: one version for device kind 1 and the host version
// for the other kinds. Widgets that are not a PABase are refused through returnConsumed.
void View_ServiceRecorder::paintEventAssign(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                            bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                                kind() == 1 ? QStringLiteral(":/Service/Recorder/rec_record_arrowed_both")
                                            : QStringLiteral(":/Service/Recorder/rec_record_arrowed_host"));
}

// Draws the target picture for kind 1 only; with another kind the flag is set to false and nothing
// is drawn here.
void View_ServiceRecorder::paintEventAssignIPodICON(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                    bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr || kind() != 1) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/Recorder/rec_record_target_iPad"));
}

// Picks the playback arrow from slot 3: value 1 gives the iPad picture and any other value the
// stereo input one. The value is narrowed to 8 bits before it is compared.
void View_ServiceRecorder::paintEventAssignPB(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                              bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    const auto source = static_cast<std::uint8_t>(intValue(3));
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                                source == 1 ? QStringLiteral(":/Service/Recorder/rec_playback_arrowed_iPad")
                                            : QStringLiteral(":/Service/Recorder/rec_playback_arrowed_stin"));
}

// The rack model gets its own background picture; all the other models share the standard one.
void View_ServiceRecorder::paintEventInoutPlayback(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                   bool& /*returnConsumed*/)
{
    const bool rack = ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack;
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                                rack ? QStringLiteral(":/Service/Recorder/rec_playback_bg_qzrack")
                                     : QStringLiteral(":/Service/Recorder/rec_playback_bg"));
}

// Draws either the normal list background or the reading background with listMessage's text
// centred on it. updateListMessage empties the table in the loading and too-many-items cases, so
// no rows hide the text.
void View_ServiceRecorder::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                               bool& /*returnConsumed*/)
{
    bool available = true;
    const QString message = listMessage(&available);
    QPainter painter(&widget);
    if (available) {
        (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Service/Recorder/rec_titlelist_bg"),
                                       0, 0, 0, 0);
        return;
    }
    (void)UIWidgets::drawNinePatch(painter, widget.rect(),
                                   QStringLiteral(":/Service/Recorder/rec_titlelist_reading_bg"), 0, 0, 0, 0);
    (void)UIWidgets::drawText(painter, widget.rect(), message, 14, QColor(QStringLiteral("#bebebe")), 132);
}

// Draws a column header itself, including the mark that shows the sort column and its direction. A
// disabled header is drawn at 0.3 opacity, which covers background, text and mark alike, as it is
// set before them.
void View_ServiceRecorder::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    const bool pressed = button->isPressed();
    painter.fillRect(button->rect(), QColor(pressed ? "#191919" : "#242424"));
    const QString text = button->text();
    // Receives the extent of the drawn text, from which the place of the sort mark is worked out
    // below.
    QRect bounding;
    (void)UIWidgets::drawText(painter, button->rect().adjusted(12, 0, 0, 0), text, 12,
                              QColor(pressed ? "#585858" : "#9CA815"), 129, -1, &bounding);
    // Without a list, column 1 counts as sorted, so the mark still appears on the header with tag
    // 125.
    const std::int32_t c = recorderList != nullptr ? recorderList->sortColumnOrDefault() : 1;
    int x = -1;
    const std::uint32_t id = button->tag();
    if ((id == 125 && c == 1) || (id == 126 && c == 0)) {
        // These two headers have no caption, so the mark goes near the middle: in a button 46
        // pixels wide, (0 + 45) / 2 - 3 gives x 19.
        x = (button->rect().left() + button->rect().right()) / 2 - 3;
    } else if ((id == 127 && c == 2) || (id == 128 && c == 3) || (id == 129 && c == 4)) {
        // The text starts 12 pixels in, so the mark stands 2 pixels after its end: a caption 60
        // pixels wide puts it at x 74.
        x = bounding.width() + 14;
    }
    // x stays -1 for a header that is not the sort column, and such a header gets no mark.
    if (x < 0) {
        return;
    }
    const bool descending = recorderList != nullptr && recorderList->sortDirection();
    QString mark = descending ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                              : QStringLiteral(":/Service/Scene/scn_title_sort_up");
    if (pressed) {
        mark += QStringLiteral("_handled");
    }
    (void)UIWidgets::drawPixmap(painter, QPoint(x, 15), mark);
}

// Draws the record button only in standby, where its brightness has to pulse; in every other phase
// it reports false through returnConsumed and draws nothing.
void View_ServiceRecorder::paintRecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                               bool& returnConsumed)
{
    if (recorderList == nullptr || recorderList->recordPhase != RecorderItemCacheList::kStandby) {
        returnConsumed = false;
        return;
    }
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    QPainter painter(&widget);
    // The opacity runs from 1.0 at time line value 0 down to 0.3 at value 1, with 0.65 half way,
    // so the button dims but does not vanish.
    painter.setOpacity((1.0 - recBlinkTimeLine.currentValue()) * 0.7 + 0.3);
    const bool pressed = button != nullptr && button->isPressed();
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3,
                                    pressed ? QStringLiteral(":/Common/Button/bt_circle_on_handled")
                                            : QStringLiteral(":/Common/Button/bt_circle_on"));
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/Recorder/rec_icon_bt_record_on"));
    returnConsumed = true;
}

// Plays the selected row when control type 8 on the panel is pressed. Releases, other controls, a
// locked panel and a null list are left unconsumed.
void View_ServiceRecorder::panelButtonEvent(UIWidgets::PAWidget& /*widget*/, UIWidgets::HUIButtonEvent& event,
                                            bool& returnConsumed)
{
    returnConsumed = false;
    const UIWidgets::PanelEventTypes& types = UIWidgets::PanelEventTypes::get();
    if (event.type() != types.buttonPress || event.id.controlType() != 8 || panelLocked ||
        recorderList == nullptr) {
        return;
    }
    (void)recorderList->setCurrentIndex(selectedRow());
    (void)recorderList->playAt(selectedRow());
    returnConsumed = true;
}

// Dragging in the list is a sign that the user wants to look elsewhere, so auto-scroll is turned
// off and does not pull the view back.
void View_ServiceRecorder::mouseEventTitleList(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event,
                                               bool& returnConsumed)
{
    if (event.type() == QEvent::MouseMove) {
        autoScrollOff();
    }
    // The event is only watched and not consumed, so the list can still handle the drag.
    returnConsumed = false;
}

// Opens the confirmation with the file's name; nothing is deleted here.
void View_ServiceRecorder::menuDeleteFile()
{
    if (recorderList == nullptr || guiSystem() == nullptr) {
        return;
    }
    const RecorderItemCache row = recorderList->rowAt(selectedRow());
    // Tested again although the menu entry is enabled only for audio files, since the selection or
    // the rows may have changed while the menu was open.
    if (!row.isAudioFile()) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("confirmDeleteFile"));
    args.insert(QStringLiteral("_FileName"),
                QString::fromLocal8Bit(row.fileName.data(), static_cast<int>(row.fileName.size())));
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmRecorder"), args, true);
}

// Goes through openEditor, so that a list still being read leads to the warning instead of the
// keyboard.
void View_ServiceRecorder::menuMakeDir()
{
    QVariantMap args;
    args.insert(QStringLiteral("_EditMode"), QStringLiteral("makeDir"));
    openEditor(args);
}

// Shortens a name too long for the label with "..." before drawing; the label keeps the full text,
// so a later repaint starts from the whole name.
void View_ServiceRecorder::paintVolumeName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                           bool& returnConsumed)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(label);
    const QString text = UIWidgets::elideText(label->text(), 12, label->width(), QStringLiteral("..."));
    (void)UIWidgets::drawText(painter, label->rect(), text, 12, Qt::white, 385);
}

// Draws the list's current path directly and not the label's text, which is why a change of
// directory needs only an update() of the label. Without a list nothing is drawn here.
void View_ServiceRecorder::paintPathName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (recorderList == nullptr) {
        returnConsumed = false;
        return;
    }
    const QString path = QString::fromUtf8(recorderList->currentPath().toLocal8Bit());
    QPainter painter(&widget);
    const QString text = UIWidgets::elideText(path, 12, widget.width(), QStringLiteral("..."));
    (void)UIWidgets::drawText(painter, widget.rect(), text, 12, QColor(QStringLiteral("#FFFFFF")), 385);
}

}  // namespace ZORVAN
