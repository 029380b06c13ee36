#include "ZorvanWidgetFactory.h"

#include "Widget_ChNamePlate.h"

#include "Widget_Label.h"
#include "Widget_Meter.h"
#include "Widget_ScrollBar.h"
#include "Widget_Slider.h"

#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

namespace ZORVAN {

namespace {

// Faces are drawn at every paint: their pictures go into the resource cache
// once, so that painting does not decode them again.
void zwfCache(const char* path)
{
    if (path != nullptr && path[0] == ':') {
        (void)UIWidgets::GUIResourceCache::instance().addPixmap(QString::fromUtf8(path), true);
    }
}

void zwfCacheFace(std::int32_t type, const char* spec)
{
    if (type == 2 || type == 3) {
        zwfCache(spec);
    }
}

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

ZorvanWidgetFactory::~ZorvanWidgetFactory() = default;

HResult ZorvanWidgetFactory::create(QWidget* parent, const ZorvanWidgetDescriptor* table)
{
    return buildTable(parent, table, nullptr);
}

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
        if (widget == nullptr) {
            ++m_skipped;
            (void)H_DBGBRK();
            continue;
        }
        (void)applyDescriptor(widget, *record);
        if (record->children != nullptr) {
            UIWidgets::PAWidget* child = nullptr;
            const HResult r = buildTable(widget, record->children, &child);
            if (r != 0) {
                result |= 0x80000000u;
            } else if (record->type == kZwScrollArea && child != nullptr) {
                if (auto* area = qobject_cast<UIWidgets::PAScrollArea*>(widget)) {
                    result |= area->setContent(child);
                }
            }
        }
        if (lastBuilt != nullptr) {
            *lastBuilt = widget;
        }
    }
    return result;
}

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
        return UIWidgets::PAWidgetFactory::createWidget(parent, static_cast<std::int32_t>(type) - 1, properties);
    default:
        return nullptr;
    }
}

HResult ZorvanWidgetFactory::applyDescriptor(UIWidgets::PAWidget* widget, const ZorvanWidgetDescriptor& record)
{
    if (widget == nullptr) {
        return 0x80000000u;
    }
    if (record.objectName != nullptr) {
        widget->setObjectName(QString::fromUtf8(record.objectName));
    }
    widget->setTag(static_cast<std::uint32_t>(record.tag));
    const bool positionOnly = record.type == kZwChNamePlate || record.type == kZwScrollBar;
    if (positionOnly) {
        widget->move(record.x, record.y);
    } else {
        if (record.type != kZwMeter) {
            widget->setGeometry(record.x, record.y, record.width, record.height);
        }
        const char* addresses[3] = {record.address0, record.address1, record.address2};
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            if (addresses[slot] != nullptr) {
                (void)widget->setParameterName(QString::fromUtf8(addresses[slot]), slot, true);
            }
        }
    }
    widget->setClickable(record.clickable);
    widget->setFocusPolicy(record.focusable ? Qt::ClickFocus : Qt::NoFocus);
    (void)widget->setOpaque(record.opaque);
    widget->setToolTip(record.toolTip != nullptr ? QString::fromUtf8(record.toolTip) : QString());
    widget->setHelpId(record.helpId != nullptr ? QString::fromUtf8(record.helpId) : QString());
    zwfNotDebuggable(widget);
    return 0;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createSlider(QWidget* parent, const UIWidgets::SliderRecord* record)
{
    auto* s = new Widget_Slider(parent, 0, 1);
    if (record != nullptr) {
        (void)s->setOrientation(record->orientation);
        (void)s->setBarFace(record->barBackgroundType, record->barBackground);
        (void)s->setBackgroundFace(record->grooveBackgroundType, record->grooveBackground);
        (void)s->setKnobSize(record->knobWidth, record->knobHeight);
        (void)s->setHoldTime(record->holdTime);
        (void)s->setKnobStyle(record->knobFontId, record->knobTextColor, record->knobIcon, record->knobIconHandled,
                              record->knobBackgroundType, record->knobBackground, record->knobBackgroundHandled);
        s->bound = record->bound;
        (void)s->setKnobVisible(record->knobVisible);
        s->barMode = record->barMode;
        s->direction = record->barMode;
    }
    return s;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createConsoleSlider(QWidget* parent,
                                                              const UIWidgets::SliderStateProperty* r)
{
    auto* s = new Widget_Slider(parent, 0, 1);
    if (r == nullptr) {
        return s;
    }
    (void)s->setOrientation(r->orientation);
    (void)s->setBarFace(r->bar.backgroundType, r->bar.background);
    (void)s->setBackgroundFace(r->groove.backgroundType, r->groove.background);
    (void)s->setKnobSize(r->knobWidth, r->knobHeight);
    (void)s->setHoldTime(r->holdTime);
    s->accelerationEnabled = r->acceleration;
    (void)s->setKnobStyle(r->knob.fontId, r->knob.textColor, r->knob.icon, r->knob.iconHandled,
                          r->knob.backgroundType, r->knob.background, r->knob.backgroundHandled);
    s->bound = r->linked;
    s->knobText = QString::fromUtf8(r->knobText);
    s->knobTextFlags = static_cast<int>(r->knobTextFlags);
    (void)s->setOpaque(true);
    (void)s->setKnobVisible(r->knobVisible);
    s->barMode = r->barMode;
    s->direction = r->barMode;
    s->style = r->style;
    s->nominalMark = r->nominalMark;
    zwfCacheFace(r->bar.backgroundType, r->bar.background);
    zwfCacheFace(r->groove.backgroundType, r->groove.background);
    zwfCacheFace(r->knob.backgroundType, r->knob.background);
    zwfCacheFace(r->knob.backgroundType, r->knob.backgroundHandled);
    zwfCache(r->knob.icon);
    zwfCache(r->knob.iconHandled);
    return s;
}

Widget_Meter* ZorvanWidgetFactory::createConsoleMeter(QWidget* parent, const MeterProperty* r, int x, int y,
                                                      int width, int height)
{
    if (r == nullptr) {
        return new Widget_Meter(parent, 25, 25, 0);
    }
    auto* m = new Widget_Meter(parent, r->meterType, r->meterPoint, r->element);
    m->setOrientation(r->orientation);
    m->setReverse(r->reversed);
    (void)m->setInterval(r->interval);
    m->setSegments(r->segmentCount < 0 ? 0u : static_cast<unsigned>(r->segmentCount));
    (void)m->setLevelFace(r->levelFaceType, r->levelFace);
    (void)m->setBackgroundFace(r->backgroundFaceType, r->backgroundFace);
    zwfCacheFace(r->levelFaceType, r->levelFace);
    zwfCacheFace(r->backgroundFaceType, r->backgroundFace);
    (void)m->setOpaque(true);
    (void)m->setStyle(r->style, x, y, width, height);
    return m;
}

UIWidgets::PAWidget* ZorvanWidgetFactory::createChNamePlate(QWidget* parent, const ChNamePlateProperty* r)
{
    if (r == nullptr) {
        return new Widget_ChNamePlate(parent, ZorvanChInfo(), Widget_ChNamePlate::kNormal, 0, false, false, nullptr,
                                      0);
    }
    ZorvanChInfo channel;
    if (hlib_failed(channel.set(r->kind, r->index, ZorvanChInfo::kAnyElement))) {
        (void)channel.reset();
    }
    const int style = r->style >= 1 && r->style <= 4 ? r->style : 0;
    return new Widget_ChNamePlate(parent, channel, style, r->cornerMask, r->popup == 1,
                                  (r->focusMark & 0xff) != 0, r->imagePrefix, r->holdTime);
}

Widget_ScrollBar* ZorvanWidgetFactory::createScrollBar(QWidget* parent, const ScrollBarProperty* r, int width,
                                                       int height)
{
    const QRect rect(0, 0, width, height);
    if (r == nullptr) {
        return new Widget_ScrollBar(parent, 0, rect, 2, 0, nullptr);
    }
    const int knob = r->knobSize == -1 ? (r->orientation == 2 ? width : height) : r->knobSize;
    auto* buddy = qobject_cast<UIWidgets::PAScrollArea*>(r->buddy);
    auto* bar = new Widget_ScrollBar(parent, r->holdTime, rect, r->orientation, knob, buddy);
    (void)bar->setBarFace(r->bar.backgroundType, r->bar.background);
    (void)bar->setBackgroundFace(r->groove.backgroundType, r->groove.background);
    bar->accelerationEnabled = r->acceleration;
    bar->scale = r->detentScale > 0.0f ? r->detentScale : 1.0f;
    (void)bar->setKnobStyle(r->knob.fontId, r->knob.textColor, r->knob.icon, r->knob.iconHandled,
                            r->knob.backgroundType, r->knob.background, r->knob.backgroundHandled);
    (void)bar->setOpaque(true);
    bar->barMode = r->barMode;
    bar->direction = r->barMode;
    return bar;
}

Widget_Label* ZorvanWidgetFactory::createConsoleLabel(QWidget* parent, const UIWidgets::LabelProperty* r)
{
    auto* label = new Widget_Label(parent);
    if (r != nullptr) {
        (void)label->setValueDisplay(r->valueDisplay ? 1u : 0u);
        (void)label->setText(QString::fromUtf8(r->text));
        (void)label->setFontId(r->fontId);
        (void)label->setAlignment(r->alignment);
        (void)label->setTextColor(r->textColor != nullptr ? QColor(QString::fromUtf8(r->textColor))
                                                          : QColor(Qt::white));
        (void)label->setBackground(r->value, r->backgroundType, r->background);
    }
    return label;
}

}  // namespace ZORVAN
