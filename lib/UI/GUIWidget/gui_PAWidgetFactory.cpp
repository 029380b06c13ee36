/*
 * Turns static descriptor tables into a tree of live widgets. build() checks its arguments and
 * hands over to buildTable(), which walks the records, has createWidget() make each widget from
 * its type and property record, applies the settings common to all types, and then recurses into
 * the child table with the new widget as parent. The last widget of each table is passed back up
 * so that a scroll area can adopt it as content. A failure does not stop the walk: it is gathered
 * in the result while the remaining records are still built.
 */
#include "gui_PAWidgetFactory.h"

#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_PADial.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "gui_PAList.h"
#include "gui_PAMeter.h"
#include "gui_PAScrollArea.h"
#include "gui_PASlider2.h"
#include "gui_Painting.h"

#include <QHBoxLayout>
#include <QLabel>

namespace UIWidgets {

PAWidgetFactory::~PAWidgetFactory() = default;

HResult PAWidgetFactory::build(QWidget* parent, const WidgetDescriptor* table)
{
    if (parent == nullptr || table == nullptr) {
        return 0x80000000u;
    }
    // Needed only to satisfy buildTable(); at the top level nobody adopts the last widget.
    PAWidget* last = nullptr;
    return buildTable(parent, table, last);
}

HResult PAWidgetFactory::applyContent(PAWidget* widget, std::int32_t type, QWidget* content)
{
    // Null content also answers 0, so a scroll area without any content is not an error.
    if (type != kWidgetScrollArea || content == nullptr) {
        return 0;
    }
    // Widget and type arrive separately and may disagree. The checked cast turns a null widget or
    // one of another class into an error code instead of a bad pointer.
    auto* area = qobject_cast<PAScrollArea*>(widget);
    return area != nullptr ? area->setContent(content) : 0x80000000u;
}

// last is written only when a widget was made, so it keeps the caller's null if the table is empty
// or no record could be built.
HResult PAWidgetFactory::buildTable(QWidget* parent, const WidgetDescriptor* table, PAWidget*& last)
{
    HResult result = 0;
    // Only the end record stops this loop; a table without one would be read past its end.
    for (const WidgetDescriptor* d = table; d->type != kWidgetEnd; ++d) {
        PAWidget* w = createWidget(parent, d->type, d->properties);
        // Skipping the record skips its child table too, and the result code does not show it.
        if (w == nullptr) {
            (void)reportDebugBreak("lib/UI/GUIWidget/gui_PAWidgetFactory", 89);
            continue;
        }
        if (d->name != nullptr) {
            w->setObjectName(QString::fromUtf8(d->name));
        }
        // Coordinates are relative to the parent widget, so a child table is written from its own
        // parent's top left corner.
        w->setGeometry(d->x, d->y, d->width, d->height);
        const char* addresses[3] = {d->address0, d->address1, d->address2};
        // The position of an address decides its slot. With address0 null and address1 set, slot 1
        // is bound and slot 0 stays unbound, so gaps do not shift the others.
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (addresses[i] != nullptr) {
                (void)w->setParameterName(QString::fromUtf8(addresses[i]), i, true);
            }
        }
        if (d->toolTip != nullptr) {
            w->setToolTip(QString::fromUtf8(d->toolTip));
        }
        if (d->helpId != nullptr) {
            w->setHelpId(QString::fromUtf8(d->helpId));
        }
        w->setTag(d->tag);
        w->setClickable(d->clickable);
        w->setDebuggable(false);
        if (d->children != nullptr) {
            // A fresh variable per child table: passing last instead would let an empty child
            // table hand a sibling of the scroll area over as its content.
            PAWidget* lastChild = nullptr;
            const HResult r = buildTable(w, d->children, lastChild);
            if (hlib_failed(r)) {
                result |= 0x80000000u;
            }
            // Runs after the recursion because the content must exist first. If the child table
            // holds two records, the second becomes the content and the first stays a plain child
            // of the area.
            if (d->type == kWidgetScrollArea && lastChild != nullptr) {
                result |= applyContent(w, d->type, lastChild);
            }
        }
        last = w;
    }
    return result;
}

PAWidget* PAWidgetFactory::createSlider(QWidget* parent, const SliderRecord* r)
{
    auto* s = new PASlider2(parent, 0);
    // Without a record the slider keeps the defaults of its own class, not those of SliderRecord.
    if (r == nullptr) {
        return s;
    }
    (void)s->setOrientation(r->orientation);
    (void)s->setBarFace(r->barBackgroundType, r->barBackground);
    (void)s->setBackgroundFace(r->grooveBackgroundType, r->grooveBackground);
    (void)s->setKnobSize(r->knobWidth, r->knobHeight);
    (void)s->setHoldTime(r->holdTime);
    s->accelerationEnabled = r->accelerationEnabled;
    // Zero, negative and NaN scales all fail the comparison and become 1; a scale of 0.5 is kept.
    s->scale = r->scale > 0.0f ? r->scale : 1.0f;
    (void)s->setKnobStyle(r->knobFontId, r->knobTextColor, r->knobIcon, r->knobIconHandled, r->knobBackgroundType,
                          r->knobBackground, r->knobBackgroundHandled);
    s->bound = r->bound;
    s->knobText = QString::fromUtf8(r->knobText);
    s->knobTextFlags = r->knobTextFlags;
    (void)s->setOpaque(true);
    (void)s->setKnobVisible(r->knobVisible);
    s->barMode = r->barMode;
    s->direction = r->barMode;
    return s;
}

PAWidget* PAWidgetFactory::createMeter(QWidget* parent, const MeterRecord* r)
{
    auto* m = new PAMeter(parent);
    if (r == nullptr) {
        return m;
    }
    m->setOrientation(r->orientation);
    m->setReverse(r->reverse);
    (void)m->setInterval(r->interval);
    m->setSegments(r->segments);
    (void)m->setLevelFace(r->levelFaceType, r->levelFace);
    (void)m->setBackgroundFace(r->backgroundFaceType, r->backgroundFace);
    (void)m->setOpaque(true);
    // The pointer carries no length, so levelTableSize must match the array behind it.
    m->setLevelTable(r->levelTable, r->levelTableSize);
    return m;
}

// properties is untyped and each case casts it to the record of its own type without a check, so
// type and properties in a descriptor must be changed together. Null is allowed for every type and
// gives a widget without record settings. The caller gets null only for an unknown type.
PAWidget* PAWidgetFactory::createWidget(QWidget* parent, std::int32_t type, const void* properties)
{
    switch (type) {
    case kWidgetPanel: {
        auto* w = new PABase(parent);
        // A panel without a record still has its background set, to an empty value with no
        // resource.
        if (const auto* r = static_cast<const PanelRecord*>(properties)) {
            (void)w->setBackground(r->value, r->backgroundType, r->background);
        } else {
            (void)w->setBackground(HVariant(), 0, nullptr);
        }
        return w;
    }
    case kWidgetLabel: {
        auto* w = new PALabel(parent);
        // A record without a text colour gives white text; without a record the label's own
        // defaults stay.
        if (const auto* r = static_cast<const LabelRecord*>(properties)) {
            (void)w->setValueDisplay(r->valueDisplay ? 1u : 0u);
            (void)w->setText(QString::fromUtf8(r->text));
            (void)w->setFontId(r->fontId);
            (void)w->setAlignment(r->alignment);
            (void)w->setTextColor(r->textColor != nullptr ? QColor(QString::fromUtf8(r->textColor)) : QColor(Qt::white));
            (void)w->setBackground(r->value, r->backgroundType, r->background);
        }
        return w;
    }
    case kWidgetButton: {
        auto* w = new PAButton(parent, 0, QString(), 0);
        if (const auto* r = static_cast<const ButtonRecord*>(properties)) {
            (void)w->setStateLinked(r->stateLinked);
            (void)w->setButtonType(r->buttonType);
            w->setText(QString::fromUtf8(r->text));
            w->setTextFlags(r->textFlags);
            // Capped at the size of the states array: a stateCount of 5 adds two states instead of
            // reading past the record.
            const std::uint32_t count = r->stateCount > 2 ? 2 : r->stateCount;
            for (std::uint32_t i = 0; i < count; ++i) {
                const ButtonStateRecord& s = r->states[i];
                (void)w->addState(s.value, s.fontId, s.textColor, s.icon, s.iconHandled, s.backgroundType,
                                  s.background, s.backgroundHandled);
            }
            (void)w->setHoldTime(r->holdTime);
        }
        return w;
    }
    case kWidgetContainer: {
        auto* w = new PAContainer(parent);
        if (const auto* r = static_cast<const ContainerRecord*>(properties)) {
            w->setLineWidth(r->lineWidth);
        }
        return w;
    }
    case kWidgetLineEdit: {
        auto* w = new PALineEdit(parent);
        if (const auto* r = static_cast<const LineEditRecord*>(properties)) {
            w->linked = r->linked;
            // The number is taken as Qt alignment bits as it stands, so the record must hold valid
            // Qt::Alignment flags.
            w->setAlignment(static_cast<Qt::Alignment>(r->alignment));
        }
        return w;
    }
    case kWidgetDial: {
        auto* w = new PADial(parent);
        if (const auto* r = static_cast<const DialRecord*>(properties)) {
            w->setOperationMode(r->operationMode);
        }
        return w;
    }
    case kWidgetSlider:
        return createSlider(parent, static_cast<const SliderRecord*>(properties));
    case kWidgetMeter:
        return createMeter(parent, static_cast<const MeterRecord*>(properties));
    case kWidgetList:
    case kWidgetMenu: {
        // Both types share this code and ListRecord, which works because PAMenu can be held as a
        // PAList.
        PAList* w = type == kWidgetList ? new PAList(parent) : new PAMenu(parent);
        if (const auto* r = static_cast<const ListRecord*>(properties)) {
            // The test for null items sits in the loop condition, so an itemCount of 3 without an
            // array adds no rows.
            for (std::uint32_t i = 0; r->items != nullptr && i < r->itemCount; ++i) {
                // The row starts without a parent and is handed over by addItemWidget() below. Its
                // layout and label are children of the row, so they are deleted with it.
                auto* row = new QWidget();
                auto* layout = new QHBoxLayout(row);
                auto* label = new QLabel(QString::fromUtf8(r->items[i].text), row);
                label->setAlignment(static_cast<Qt::Alignment>(r->alignment));
                label->setFont(GUIResourceCache::instance().font(r->fontId));
                layout->addWidget(label);
                w->addItemWidget(row);
            }
        }
        return w;
    }
    case kWidgetScrollArea: {
        // No content is set here, since the child widgets do not exist yet; buildTable() supplies
        // it once they do.
        auto* w = new PAScrollArea(parent);
        if (const auto* r = static_cast<const ScrollAreaRecord*>(properties)) {
            (void)w->setOrientation(r->orientation);
            (void)w->setStepSize(r->stepSize);
            (void)w->setAnimationDuration(r->animationDuration);
        }
        return w;
    }
    // A type outside the enum, such as 12, ends here, and buildTable() reports the null and goes
    // on with the next record.
    default:
        return nullptr;
    }
}

}  // namespace UIWidgets
