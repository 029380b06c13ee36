#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidgetFactory.h"

namespace ZORVAN {

class Widget_Label;
class Widget_Meter;
class Widget_ScrollBar;
class Widget_Slider;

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
    virtual UIWidgets::PAWidget* createConsoleSlider(QWidget* parent, const UIWidgets::SliderStateProperty* record);
    Widget_Meter* createConsoleMeter(QWidget* parent, const MeterProperty* record, int x, int y, int width,
                                     int height);
    // The channel name plate; without a record an invalid channel, style 1.
    virtual UIWidgets::PAWidget* createChNamePlate(QWidget* parent, const ChNamePlateProperty* record);
    Widget_ScrollBar* createScrollBar(QWidget* parent, const ScrollBarProperty* record, int width, int height);
    Widget_Label* createConsoleLabel(QWidget* parent, const UIWidgets::LabelProperty* record);

    // How many records were reported and skipped by this factory.
    int skippedCount() const { return m_skipped; }

private:
    int m_skipped = 0;
};

}  // namespace ZORVAN
