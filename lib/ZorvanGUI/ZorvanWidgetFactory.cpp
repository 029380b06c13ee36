/*
 * Builds console screens from static descriptor tables. For each record, buildTable has
 * createWidget make the widget, applies the common fields and then recurses into the child table
 * with the new widget as parent. Types specific to the console are made by function pointers
 * registered through setConsoleWidgetMakers, the others by the UIWidgets factory. The makers are
 * shared by all factories in the process and must be registered before a table using them is
 * built, or those records are skipped.
 */
#include "ZorvanWidgetFactory.h"

#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

namespace ZORVAN {

namespace {

// The static inside the function is created on first use, so registration does not depend on the
// order in which source files initialise their globals.
ZorvanConsoleWidgetMakers& zwfMakers()
{
    static ZorvanConsoleWidgetMakers makers;
    return makers;
}

// Covers the widget and the PAWidget descendants it has at this moment. findChildren does not
// include the widget itself, hence the separate cast.
void zwfNotDebuggable(QWidget* widget)
{
    if (auto* pa = qobject_cast<UIWidgets::PAWidget*>(widget)) {
        pa->setDebuggable(false);
    }
    const QList<UIWidgets::PAWidget*> children = widget->findChildren<UIWidgets::PAWidget*>();
    for (UIWidgets::PAWidget* child : children) {
        child->setDebuggable(false);
    }
}

}  // namespace

// Replaces the whole set by copy, so a pointer left null in the argument also disables a maker
// that was set before.
void setConsoleWidgetMakers(const ZorvanConsoleWidgetMakers& makers)
{
    zwfMakers() = makers;
}

const ZorvanConsoleWidgetMakers& consoleWidgetMakers()
{
    return zwfMakers();
}

ZorvanWidgetFactory::~ZorvanWidgetFactory() = default;

HResult ZorvanWidgetFactory::create(QWidget* parent, const ZorvanWidgetDescriptor* table)
{
    return buildTable(parent, table, nullptr);
}

// Walks the records until type 0, so a table without that end record would be read past its end. A
// failing child table marks the result but does not stop its siblings. A null parent or table is
// refused, and with it the build of that level.
HResult ZorvanWidgetFactory::buildTable(QWidget* parent, const ZorvanWidgetDescriptor* table,
                                        UIWidgets::PAWidget** lastBuilt)
{
    if (parent == nullptr || table == nullptr) {
        return 0x80000000u;
    }
    HResult result = 0;
    for (const ZorvanWidgetDescriptor* record = table; record->type != kZwEnd; ++record) {
        UIWidgets::PAWidget* widget = createWidget(parent, record->type, record->properties, record->x, record->y,
                                                   record->width, record->height);
        // A widget that could not be made is counted and skipped together with its children. It
        // does not change the result, so create can answer 0 although records were left out.
        if (widget == nullptr) {
            ++m_skipped;
            (void)H_DBGBRK();
            continue;
        }
        (void)applyDescriptor(widget, *record);
        if (record->children != nullptr) {
            // Receives the last widget built directly in the child table, not one from a deeper
            // level.
            UIWidgets::PAWidget* child = nullptr;
            const HResult r = buildTable(widget, record->children, &child);
            if (r != 0) {
                // The failure bit is OR-ed in, so a later success cannot clear it.
                result |= 0x80000000u;
            } else if (record->type == kZwScrollArea && child != nullptr) {
                // A scroll area takes one content widget: with two records in its child table, the
                // second becomes the content. This happens only when the child table was built
                // without an error.
                if (auto* area = qobject_cast<UIWidgets::PAScrollArea*>(widget)) {
                    result |= area->setContent(child);
                }
            }
        }
        // Overwritten on each pass, so the caller ends up with the last widget that was really
        // created; skipped records leave it as it was.
        if (lastBuilt != nullptr) {
            *lastBuilt = widget;
        }
    }
    return result;
}

// The type alone decides how the untyped properties pointer is cast, so a record whose type and
// property struct disagree would be read with the wrong layout. An unknown type gives null, which
// buildTable counts as skipped.
UIWidgets::PAWidget* ZorvanWidgetFactory::createWidget(QWidget* parent, std::uint32_t type, const void* properties,
                                                       int x, int y, int width, int height)
{
    switch (type) {
    case kZwSlider:
        return createConsoleSlider(parent, static_cast<const UIWidgets::SliderStateProperty*>(properties));
    case kZwMeter:
        return createConsoleMeter(parent, static_cast<const MeterProperty*>(properties), x, y, width, height);
    case kZwChNamePlate:
        return createChNamePlate(parent, static_cast<const ChNamePlateProperty*>(properties));
    case kZwScrollBar:
        return createScrollBar(parent, static_cast<const ScrollBarProperty*>(properties), width, height);
    case kZwConsoleLabel:
        return createConsoleLabel(parent, static_cast<const UIWidgets::LabelProperty*>(properties));
    case kZwButton: {
        // The record has room for two states: more cannot be read.
        const auto* r = static_cast<const UIWidgets::ButtonStateProperty*>(properties);
        // A null record passes this check and goes on to the UIWidgets factory.
        if (r != nullptr && r->stateCount > 2) {
            return nullptr;
        }
        return UIWidgets::PAWidgetFactory::createWidget(parent, static_cast<std::int32_t>(type), properties);
    }
    case kZwBase:
    case kZwLabel:
    case kZwContainer:
    case kZwLineEdit:
    case kZwDial:
        return UIWidgets::PAWidgetFactory::createWidget(parent, static_cast<std::int32_t>(type), properties);
    case kZwList:
    case kZwMenu:
    case kZwScrollArea:
        // The UIWidgets factory numbers these three one lower: console types 10, 11 and 12 are
        // passed as 9, 10 and 11.
        return UIWidgets::PAWidgetFactory::createWidget(parent, static_cast<std::int32_t>(type) - 1, properties);
    default:
        return nullptr;
    }
}

// Runs before the record's child table is built, so it sees only the children the widget made for
// itself.
HResult ZorvanWidgetFactory::applyDescriptor(UIWidgets::PAWidget* widget, const ZorvanWidgetDescriptor& record)
{
    if (widget == nullptr) {
        return 0x80000000u;
    }
    if (record.objectName != nullptr) {
        widget->setObjectName(QString::fromUtf8(record.objectName));
    }
    widget->setTag(static_cast<std::uint32_t>(record.tag));
    // Name plates and scroll bars are only moved: the descriptor's size is not applied here and
    // its addresses are not bound. A scroll bar has already received width and height from its
    // maker.
    const bool positionOnly = record.type == kZwChNamePlate || record.type == kZwScrollBar;
    if (positionOnly) {
        widget->move(record.x, record.y);
    } else {
        // The meter was given its rectangle on creation, so its geometry is left alone, but its
        // addresses are still bound below.
        if (record.type != kZwMeter) {
            widget->setGeometry(record.x, record.y, record.width, record.height);
        }
        const char* addresses[3] = {record.address0, record.address1, record.address2};
        // The slot number follows the field, not the count of addresses: with address1 null,
        // address2 still goes to slot 2.
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            if (addresses[slot] != nullptr) {
                (void)widget->setParameterName(QString::fromUtf8(addresses[slot]), slot, true);
            }
        }
    }
    widget->setClickable(record.clickable);
    widget->setFocusPolicy(record.focusable ? Qt::ClickFocus : Qt::NoFocus);
    (void)widget->setOpaque(record.opaque);
    // Set even when the record has no text, so a tool tip or help id given by the widget's
    // constructor is cleared.
    widget->setToolTip(record.toolTip != nullptr ? QString::fromUtf8(record.toolTip) : QString());
    widget->setHelpId(record.helpId != nullptr ? QString::fromUtf8(record.helpId) : QString());
    zwfNotDebuggable(widget);
    return 0;
}

// Takes the framework's SliderRecord and its own maker; table records of type 7 go through
// createConsoleSlider instead. In this and the methods below, a maker that is not registered gives
// null.
UIWidgets::PAWidget* ZorvanWidgetFactory::createSlider(QWidget* parent, const UIWidgets::SliderRecord* record)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.sliderRecord != nullptr ? makers.sliderRecord(parent, record) : nullptr;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createConsoleSlider(QWidget* parent,
                                                              const UIWidgets::SliderStateProperty* record)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.slider != nullptr ? makers.slider(parent, record) : nullptr;
}

// Position and size are passed along because applyDescriptor does not set a meter's geometry
// afterwards.
UIWidgets::PAWidget* ZorvanWidgetFactory::createConsoleMeter(QWidget* parent, const MeterProperty* record, int x,
                                                             int y, int width, int height)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.meter != nullptr ? makers.meter(parent, record, x, y, width, height) : nullptr;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createChNamePlate(QWidget* parent, const ChNamePlateProperty* record)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.chNamePlate != nullptr ? makers.chNamePlate(parent, record) : nullptr;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createScrollBar(QWidget* parent, const ScrollBarProperty* record,
                                                          int width, int height)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.scrollBar != nullptr ? makers.scrollBar(parent, record, width, height) : nullptr;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createConsoleLabel(QWidget* parent, const UIWidgets::LabelProperty* record)
{
    const ZorvanConsoleWidgetMakers& makers = consoleWidgetMakers();
    return makers.consoleLabel != nullptr ? makers.consoleLabel(parent, record) : nullptr;
}

}  // namespace ZORVAN
