#pragma once

#include "gui_PAWidget.h"

#include "hlib_variant.h"

#include <cstdint>

// Screens built from static descriptor tables: one record per widget (a
// table ends with a record of type 0), a type-specific property record and
// an optional child table. The tables are read-only and must outlive the
// widgets, which keep pointers to their face and resource strings.
namespace UIWidgets {

struct WidgetDescriptor {
    std::int32_t type;  // 0 ends the table
    const char* name;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    const char* address0;
    const char* address1;
    const char* address2;
    bool clickable;
    const char* toolTip;
    std::uint32_t reserved;
    const char* helpId;
    std::uint32_t tag;
    const void* properties;
    const WidgetDescriptor* children;
};

enum WidgetType : std::int32_t {
    kWidgetEnd = 0,
    kWidgetPanel = 1,
    kWidgetLabel = 2,
    kWidgetButton = 3,
    kWidgetContainer = 4,
    kWidgetLineEdit = 5,
    kWidgetDial = 6,
    kWidgetSlider = 7,
    kWidgetMeter = 8,
    kWidgetList = 9,
    kWidgetMenu = 10,
    kWidgetScrollArea = 11,
};

struct PanelRecord {
    HVariant value;
    std::int32_t backgroundType;
    const char* background;
};

struct LabelRecord {
    bool valueDisplay;
    std::int32_t fontId;
    const char* textColor;
    std::int32_t alignment;
    const char* text;
    HVariant value;
    std::int32_t backgroundType;
    const char* background;
};

struct ButtonStateRecord {
    HVariant value;
    std::int32_t fontId;
    const char* textColor;
    const char* icon;
    const char* iconHandled;
    std::int32_t backgroundType;
    const char* background;
    const char* backgroundHandled;
};

struct ButtonRecord {
    std::uint32_t buttonType;
    bool stateLinked;
    const char* text;
    std::int32_t textFlags;
    std::uint32_t stateCount;  // 0 to 2
    ButtonStateRecord states[2];
    std::int32_t holdTime;
};

struct ContainerRecord {
    std::uint32_t lineWidth;
};

struct LineEditRecord {
    bool linked;
    std::int32_t alignment;
};

struct DialRecord {
    std::uint32_t operationMode;
};

struct SliderRecord {
    std::int32_t orientation = 2;
    std::uint32_t unused1[3] = {};
    std::int32_t barBackgroundType = 0;
    const char* barBackground = nullptr;
    std::uint32_t unused2[3] = {};
    std::int32_t grooveBackgroundType = 0;
    const char* grooveBackground = nullptr;
    std::int32_t knobWidth = 0;
    std::int32_t knobHeight = 0;
    std::int32_t holdTime = 0;
    bool accelerationEnabled = true;
    float scale = 1.0f;
    std::uint32_t unused3[3] = {};
    std::int32_t knobFontId = 0;
    const char* knobTextColor = nullptr;
    const char* knobIcon = nullptr;
    const char* knobIconHandled = nullptr;
    std::int32_t knobBackgroundType = 0;
    const char* knobBackground = nullptr;
    const char* knobBackgroundHandled = nullptr;
    bool bound = true;
    const char* knobText = nullptr;
    std::int32_t knobTextFlags = 132;
    bool knobVisible = true;
    std::int32_t barMode = 1;  // also the direction
};

struct MeterRecord {
    std::int32_t orientation;
    bool reverse;
    std::int32_t interval;
    std::uint32_t segments;
    std::int32_t levelFaceType;
    const char* levelFace;
    std::int32_t backgroundFaceType;
    const char* backgroundFace;
    const std::uint16_t* levelTable;
    std::uint32_t levelTableSize;
};

struct ListItemRecord {
    const char* text;
    const void* reserved1;
    const void* reserved2;
};

struct ListRecord {
    std::uint32_t itemCount;
    std::int32_t fontId;
    std::uint32_t unused1;
    std::int32_t alignment;
    std::uint32_t unused2[2];
    const ListItemRecord* items;
};

struct ScrollAreaRecord {
    std::int32_t orientation;
    std::uint32_t stepSize;
    std::int32_t animationDuration;
};

class PAWidgetFactory {
public:
    PAWidgetFactory() = default;
    PAWidgetFactory(const PAWidgetFactory&) = delete;
    PAWidgetFactory& operator=(const PAWidgetFactory&) = delete;
    virtual ~PAWidgetFactory();

    // 0x80000000 without parent or table; bit 31 set when a child table
    // failed. Records that yield no widget are reported and skipped.
    virtual HResult build(QWidget* parent, const WidgetDescriptor* table);
    virtual PAWidget* createSlider(QWidget* parent, const SliderRecord* record);
    virtual PAWidget* createMeter(QWidget* parent, const MeterRecord* record);

    // A scroll area (type 11) takes content as its content; other types
    // answer 0.
    static HResult applyContent(PAWidget* widget, std::int32_t type, QWidget* content);

protected:
    HResult buildTable(QWidget* parent, const WidgetDescriptor* table, PAWidget*& last);
    PAWidget* createWidget(QWidget* parent, std::int32_t type, const void* properties);
};

}  // namespace UIWidgets
