#pragma once

#include "gui_PAWidgetFactory.h"

#include "hlib_variant.h"

#include <cstdint>

// The static layout records of every console and editor screen. A screen is
// a table of ZorvanWidgetDescriptor records ended by a record of type 0; each
// record points to the property record of its type and optionally to a
// nested table of children. Tables and everything they point to live in
// static storage: widgets keep the text pointers (image paths, backgrounds)
// rather than copies.
namespace UIWidgets {

// The framework's own records have the console layout for the types it
// builds (1-6 and 10-12), so the console names are the same types.
using FaceProperty = PanelRecord;           // type 1 and the faces inside the records below
using LabelProperty = LabelRecord;          // types 2 and 14
using StateProperty = ButtonStateRecord;    // one state face of a button or knob
using ButtonStateProperty = ButtonRecord;   // type 3; stateCount 1 or 2
using ContainerProperty = ContainerRecord;  // type 4
using LineEditProperty = LineEditRecord;    // type 5
using DialProperty = DialRecord;            // type 6
using ListProperty = ListRecord;            // types 10 and 11
using ScrollAreaProperty = ScrollAreaRecord;  // type 12

// Type 7: the console slider.
struct SliderStateProperty {
    std::int32_t orientation;  // 1 horizontal, 2 vertical
    FaceProperty bar;
    FaceProperty groove;
    std::int32_t knobWidth;
    std::int32_t knobHeight;
    std::int32_t holdTime;
    bool acceleration;
    float detentScale;  // not read by the console builder
    StateProperty knob;  // value not used
    bool linked;
    const char* knobText;
    std::uint32_t knobTextFlags;
    bool knobVisible;
    std::int32_t barMode;
    std::int32_t style;  // ZORVAN::Widget_Slider style
    bool nominalMark;
};

}  // namespace UIWidgets

namespace ZORVAN {

enum ZorvanWidgetType : std::uint32_t {
    kZwEnd = 0,
    kZwBase = 1,
    kZwLabel = 2,
    kZwButton = 3,
    kZwContainer = 4,
    kZwLineEdit = 5,
    kZwDial = 6,
    kZwSlider = 7,
    kZwMeter = 8,
    kZwChNamePlate = 9,
    kZwList = 10,
    kZwMenu = 11,
    kZwScrollArea = 12,
    kZwScrollBar = 13,
    kZwConsoleLabel = 14,
};

struct ZorvanWidgetDescriptor {
    std::uint32_t type;  // 0 ends the table
    const char* objectName;
    std::int32_t tag;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    const char* address0;
    const char* address1;
    const char* address2;
    bool clickable;
    bool focusable;
    bool opaque;
    const char* toolTip;
    const char* helpId;
    const void* properties;
    const ZorvanWidgetDescriptor* children;
};

// Type 8: the console meter. Its geometry comes from the style together
// with the descriptor's rectangle.
struct MeterProperty {
    std::int32_t orientation;  // 2 vertical, other horizontal
    bool reversed;             // gain-reduction look
    std::int32_t interval;     // repaint period in ms
    std::int32_t segmentCount;
    std::int32_t meterType;    // channel type of the meter-bank lookup
    std::int32_t meterPoint;
    std::int32_t element;      // value index inside the bank
    std::int32_t levelFaceType;
    const char* levelFace;
    std::int32_t backgroundFaceType;
    const char* backgroundFace;
    std::int32_t style;  // 0-23
};

// Type 9: the channel name plate.
struct ChNamePlateProperty {
    std::int32_t kind;
    std::int32_t index;
    std::int32_t style;
    std::int32_t cornerMask;
    std::int32_t popup;
    std::int32_t focusMark;
    const char* imagePrefix;
    std::int32_t holdTime;
};

// Type 13: the scroll bar. Width and height of the descriptor go to the
// bar's constructor; knobSize -1 takes the width (vertical) or height.
struct ScrollBarProperty {
    QWidget* buddy;  // null in tables: the owner attaches it
    std::int32_t orientation;
    UIWidgets::FaceProperty bar;
    UIWidgets::FaceProperty groove;
    std::int32_t knobSize;
    std::int32_t holdTime;
    bool acceleration;
    float detentScale;
    UIWidgets::StateProperty knob;
    std::int32_t barMode;
};

}  // namespace ZORVAN
