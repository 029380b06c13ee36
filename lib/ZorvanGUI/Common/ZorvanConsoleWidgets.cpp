/*
 * Builds the console's own widgets from property records. registerConsoleWidgets hands six maker
 * functions to the widget factory's hook, setConsoleWidgetMakers; each maker creates a widget
 * under the given parent, copies the record into it and returns it as a plain PAWidget. A null
 * record is accepted and gives a widget with default settings. The slider and meter makers that
 * take property records also put the pictures they name into the resource cache.
 */
#include "ZorvanConsoleWidgets.h"

#include "Widget_ChNamePlate.h"
#include "Widget_Label.h"
#include "Widget_Meter.h"
#include "Widget_ScrollBar.h"
#include "Widget_Slider.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAScrollArea.h"
#include "gui_Painting.h"

namespace ZORVAN {

namespace {

// Faces are drawn at every paint: their pictures go into the resource cache
// once, so that painting does not decode them again.
void zcwCache(const char* path)
{
    // Only paths starting with a colon, Qt's mark for built-in resources, are cached; null and
    // other strings are passed over.
    if (path != nullptr && path[0] == ':') {
        (void)UIWidgets::GUIResourceCache::instance().addPixmap(QString::fromUtf8(path), true);
    }
}

void zcwCacheFace(std::int32_t type, const char* spec)
{
    // Only face types 2 and 3 have their spec treated as a picture path.
    if (type == 2 || type == 3) {
        zcwCache(spec);
    }
}

UIWidgets::PAWidget* zcwMakeSliderFromRecord(QWidget* parent, const UIWidgets::SliderRecord* record)
{
    // The style stays 1, since nothing is read from the record for it; unlike zcwMakeSlider this
    // maker also leaves acceleration and nominal mark alone and caches no pictures.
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
        // barMode and direction are separate fields fed from one value.
        // Widget_Slider::nominalPosition looks at direction, so setting barMode alone would leave
        // the nominal mark on the old direction.
        s->direction = record->barMode;
    }
    return s;
}

UIWidgets::PAWidget* zcwMakeSlider(QWidget* parent, const UIWidgets::SliderStateProperty* r)
{
    // Style 1 is only the starting value, replaced further down by the record's. That is sound
    // because the constructor does nothing but store it.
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
    // A null text becomes an empty string here.
    s->knobText = QString::fromUtf8(r->knobText);
    s->knobTextFlags = static_cast<int>(r->knobTextFlags);
    (void)s->setOpaque(true);
    (void)s->setKnobVisible(r->knobVisible);
    s->barMode = r->barMode;
    s->direction = r->barMode;
    s->style = r->style;
    s->nominalMark = r->nominalMark;
    zcwCacheFace(r->bar.backgroundType, r->bar.background);
    zcwCacheFace(r->groove.backgroundType, r->groove.background);
    zcwCacheFace(r->knob.backgroundType, r->knob.background);
    // The handled picture has no type of its own; it shares the type of the normal background.
    zcwCacheFace(r->knob.backgroundType, r->knob.backgroundHandled);
    zcwCache(r->knob.icon);
    zcwCache(r->knob.iconHandled);
    return s;
}

UIWidgets::PAWidget* zcwMakeMeter(QWidget* parent, const MeterProperty* r, int x, int y, int width, int height)
{
    if (r == nullptr) {
        return new Widget_Meter(parent, 25, 25, 0);
    }
    auto* m = new Widget_Meter(parent, r->meterType, r->meterPoint, r->element);
    m->setOrientation(r->orientation);
    m->setReverse(r->reversed);
    (void)m->setInterval(r->interval);
    // A negative count becomes 0; cast directly, -1 would turn into 4294967295 segments.
    m->setSegments(r->segmentCount < 0 ? 0u : static_cast<unsigned>(r->segmentCount));
    (void)m->setLevelFace(r->levelFaceType, r->levelFace);
    (void)m->setBackgroundFace(r->backgroundFaceType, r->backgroundFace);
    zcwCacheFace(r->levelFaceType, r->levelFace);
    zcwCacheFace(r->backgroundFaceType, r->backgroundFace);
    (void)m->setOpaque(true);
    (void)m->setStyle(r->style, x, y, width, height);
    return m;
}

UIWidgets::PAWidget* zcwMakeChNamePlate(QWidget* parent, const ChNamePlateProperty* r)
{
    if (r == nullptr) {
        return new Widget_ChNamePlate(parent, ZorvanChInfo(), Widget_ChNamePlate::kNormal, 0, false, false, nullptr,
                                      0);
    }
    ZorvanChInfo channel;
    // A kind and index that the channel refuses do not stop the plate from being made: it gets a
    // reset channel instead.
    if (hlib_failed(channel.set(r->kind, r->index, ZorvanChInfo::kAnyElement))) {
        (void)channel.reset();
    }
    // Styles 1 to 4 pass, anything else falls back to 0. In the call below popup counts only when
    // it is exactly 1, and focusMark only by its low byte: 0x100 is off, 0x101 is on.
    const int style = r->style >= 1 && r->style <= 4 ? r->style : 0;
    return new Widget_ChNamePlate(parent, channel, style, r->cornerMask, r->popup == 1,
                                  (r->focusMark & 0xff) != 0, r->imagePrefix, r->holdTime);
}

UIWidgets::PAWidget* zcwMakeScrollBar(QWidget* parent, const ScrollBarProperty* r, int width, int height)
{
    // The bar is made at the origin with its final size, because its constructor already works out
    // the knob from this geometry.
    const QRect rect(0, 0, width, height);
    if (r == nullptr) {
        return new Widget_ScrollBar(parent, 0, rect, 2, 0, nullptr);
    }
    // -1 asks for the full thickness: a vertical bar of 12 by 200 gets 12. A size of 0 ends up the
    // same, as the bar itself reads 0 as its own thickness.
    const int knob = r->knobSize == -1 ? (r->orientation == 2 ? width : height) : r->knobSize;
    // Gives null when the record's buddy is null or no scroll area; the bar then stands idle until
    // setBuddy names one.
    auto* buddy = qobject_cast<UIWidgets::PAScrollArea*>(r->buddy);
    auto* bar = new Widget_ScrollBar(parent, r->holdTime, rect, r->orientation, knob, buddy);
    (void)bar->setBarFace(r->bar.backgroundType, r->bar.background);
    (void)bar->setBackgroundFace(r->groove.backgroundType, r->groove.background);
    bar->accelerationEnabled = r->acceleration;
    // Zero and negative scales are replaced by 1.
    bar->scale = r->detentScale > 0.0f ? r->detentScale : 1.0f;
    (void)bar->setKnobStyle(r->knob.fontId, r->knob.textColor, r->knob.icon, r->knob.iconHandled,
                            r->knob.backgroundType, r->knob.background, r->knob.backgroundHandled);
    (void)bar->setOpaque(true);
    bar->barMode = r->barMode;
    bar->direction = r->barMode;
    return bar;
}

UIWidgets::PAWidget* zcwMakeConsoleLabel(QWidget* parent, const UIWidgets::LabelProperty* r)
{
    auto* label = new Widget_Label(parent);
    // Without a record the label keeps what its constructor set. With one, a null text colour
    // means white.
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

}  // namespace

void registerConsoleWidgets()
{
    // The makers are plain functions without state, so a new kind of widget needs its own function
    // and its own member assigned here.
    ZorvanConsoleWidgetMakers makers;
    makers.slider = &zcwMakeSlider;
    makers.sliderRecord = &zcwMakeSliderFromRecord;
    makers.meter = &zcwMakeMeter;
    makers.chNamePlate = &zcwMakeChNamePlate;
    makers.scrollBar = &zcwMakeScrollBar;
    makers.consoleLabel = &zcwMakeConsoleLabel;
    setConsoleWidgetMakers(makers);
}

}  // namespace ZORVAN
