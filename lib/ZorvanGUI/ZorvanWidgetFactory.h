#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidgetFactory.h"

namespace ZORVAN {

// How the console widget types of a descriptor table are made. The factory
// knows no console widget class: the widgets above it fill this table
// (registerConsoleWidgets, called through registerConsoleGUI before the
// first view is built). A maker answers a new widget owned by parent, or
// null. A type whose maker is missing is reported and skipped like any
// record that cannot be made.
struct ZorvanConsoleWidgetMakers {
    // Type kZwSlider, and the framework's slider record (createSlider).
    UIWidgets::PAWidget* (*slider)(QWidget* parent, const UIWidgets::SliderStateProperty* record) = nullptr;
    UIWidgets::PAWidget* (*sliderRecord)(QWidget* parent, const UIWidgets::SliderRecord* record) = nullptr;
    // Type kZwMeter; the geometry goes to the meter's style.
    UIWidgets::PAWidget* (*meter)(QWidget* parent, const MeterProperty* record, int x, int y, int width,
                                  int height) = nullptr;
    // Type kZwChNamePlate; without a record an invalid channel, style 1.
    UIWidgets::PAWidget* (*chNamePlate)(QWidget* parent, const ChNamePlateProperty* record) = nullptr;
    // Type kZwScrollBar, sized by the record's width and height.
    UIWidgets::PAWidget* (*scrollBar)(QWidget* parent, const ScrollBarProperty* record, int width,
                                      int height) = nullptr;
    // Type kZwConsoleLabel.
    UIWidgets::PAWidget* (*consoleLabel)(QWidget* parent, const UIWidgets::LabelProperty* record) = nullptr;
};

// Replaces the process-wide makers (Qt main thread; every factory made
// afterwards uses them). Registering the same table again changes nothing.
void setConsoleWidgetMakers(const ZorvanConsoleWidgetMakers& makers);
const ZorvanConsoleWidgetMakers& consoleWidgetMakers();

// Builds a descriptor table into live widgets under a parent. Views and
// composite widgets make one as a local object in their constructor, call
// create and then find their widgets by object name or tag. No state
// between calls. Qt main thread.
class ZorvanWidgetFactory : public UIWidgets::PAWidgetFactory {
public:
    ZorvanWidgetFactory() = default;
    ~ZorvanWidgetFactory() override;

    // 0, or 0x80000000 for a null parent or table or when a scroll area's
    // content could not be set somewhere in the tree. A record whose widget
    // cannot be made is reported (debug break) and skipped with its
    // children.
    HResult create(QWidget* parent, const ZorvanWidgetDescriptor* table);
    HResult buildTable(QWidget* parent, const ZorvanWidgetDescriptor* table, UIWidgets::PAWidget** lastBuilt);
    UIWidgets::PAWidget* createWidget(QWidget* parent, std::uint32_t type, const void* properties, int x, int y,
                                      int width, int height);
    HResult applyDescriptor(UIWidgets::PAWidget* widget, const ZorvanWidgetDescriptor& record);

    // The framework's slider record builds a console slider too.
    UIWidgets::PAWidget* createSlider(QWidget* parent, const UIWidgets::SliderRecord* record) override;
    // The console widget types, through the registered makers (null when
    // the type has none).
    virtual UIWidgets::PAWidget* createConsoleSlider(QWidget* parent, const UIWidgets::SliderStateProperty* record);
    UIWidgets::PAWidget* createConsoleMeter(QWidget* parent, const MeterProperty* record, int x, int y, int width,
                                            int height);
    // The channel name plate; without a record an invalid channel, style 1.
    virtual UIWidgets::PAWidget* createChNamePlate(QWidget* parent, const ChNamePlateProperty* record);
    UIWidgets::PAWidget* createScrollBar(QWidget* parent, const ScrollBarProperty* record, int width, int height);
    UIWidgets::PAWidget* createConsoleLabel(QWidget* parent, const UIWidgets::LabelProperty* record);

    // How many records were reported and skipped by this factory.
    int skippedCount() const { return m_skipped; }

private:
    int m_skipped = 0;
};

}  // namespace ZORVAN
