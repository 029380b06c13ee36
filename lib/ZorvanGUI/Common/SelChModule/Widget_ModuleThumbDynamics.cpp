/*
 * Builds and runs the compressor and delay thumbnails, plus the small fixed setup of the ducker
 * one. Each constructor has ZorvanWidgetFactory create child widgets from a table and finds them
 * again by name; a child that wasn't created stays null, so uses of it are guarded. setChInfo
 * binds the channel's parameters to slots, and updateContents then brings the children in line
 * with the values, also after a value change or on show. Encoder turns step the parameter bound to
 * a child label or to the thumbnail itself. The compressor's meters are hidden children, painted
 * by the thumbnail over m_meterRegion.
 */
#include "Widget_ModuleThumbDynamics.h"

#include "Widget_Meter.h"
#include "SelChModule/ZorvanModuleThumbs.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "expr_IExpression.h"
#include "expr_NumericKinds.h"
#include "gui_Debug.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <array>

namespace ZORVAN {

namespace {

// Fills the three address columns of a table row whose widget is bound to no parameter.
#define DYN_NONE nullptr, nullptr, nullptr

HVariant dynInt(std::int32_t v) { return HVariant(v); }

const UIWidgets::FaceProperty kDynOneKnob = {dynInt(0), 0, nullptr};
const UIWidgets::FaceProperty kDynMarker = {dynInt(0), 1, "white"};
const UIWidgets::LabelProperty kDynThreshold = {true, 10, "white", 0x22, "", dynInt(0), 0, nullptr};
const MeterProperty kDynKeyIn = {1, false, 30, 0, 0, 21, 0, 2, ":/ModuleThumb/Comp/Comp_1_In_fg", 2,
                                 ":/ModuleThumb/Comp/Comp_1_In_bg", 4};
const MeterProperty kDynGR = {1, true, 30, 0, 0, 20, 0, 2, ":/ModuleThumb/Comp/Comp_1_GR_fg", 2,
                              ":/ModuleThumb/Comp/Comp_1_GR_bg", 5};

// The names are the keys the constructor passes to findChild, so a rename here must be made there
// too. The kZwEnd row closes the table and has to stay last.
const ZorvanWidgetDescriptor kDynCompTable[] = {
    {kZwBase, "OneKnob", 0, 10, 6, 17, 18, DYN_NONE, false, false, false, nullptr, nullptr, &kDynOneKnob, nullptr},
    {kZwLabel, "TextThreshold", 0, 36, 3, 50, 24, "#SEL_CH/Comp:0/Bank:0/Compressor:0/Threshold:0", nullptr,
     nullptr, false, false, false, nullptr, nullptr, &kDynThreshold, nullptr},
    {kZwMeter, "MeterKeyIn", 0, 14, 33, 69, 8, DYN_NONE, false, false, false, nullptr, nullptr, &kDynKeyIn, nullptr},
    {kZwMeter, "MeterGR", 0, 14, 43, 69, 8, DYN_NONE, false, false, false, nullptr, nullptr, &kDynGR, nullptr},
    {kZwBase, "BaseThreshold", 0, 14, 32, 1, 22, DYN_NONE, false, false, false, nullptr, nullptr, &kDynMarker,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, DYN_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

const UIWidgets::LabelProperty kDynDelayTitle = {false, 2, "#BEBEBE", 132, "DELAY", dynInt(0), 0, nullptr};
const UIWidgets::LabelProperty kDynDelayScale = {false, 2, "#BEBEBE", 132, "meter", dynInt(0), 0, nullptr};
const UIWidgets::LabelProperty kDynDelayValue = {true, 11, "white", 132, "", dynInt(0), 0, nullptr};

// Positions are those of the plain layout; the constructor moves all three labels down for style
// 2. The value label's address is replaced with the real channel's in setChInfo.
const ZorvanWidgetDescriptor kDynDelayTable[] = {
    {kZwLabel, "LabelTitle", 0, 9, 7, 44, 15, DYN_NONE, false, false, false, nullptr, nullptr, &kDynDelayTitle,
     nullptr},
    {kZwLabel, "LabelDelayTimeScale", 0, 52, 46, 39, 12, DYN_NONE, false, false, false, nullptr, nullptr,
     &kDynDelayScale, nullptr},
    {kZwLabel, "LabelDelayTimeValue", 0, 8, 27, 82, 16, "#SEL_CH/Delay:0/Time:0", nullptr, nullptr, false, false,
     false, nullptr, nullptr, &kDynDelayValue, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, DYN_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef DYN_NONE

// Faces by row (key-in fg, key-in bg, key-in off, GR fg, GR bg) and column
// (style 1, variants 0-2).
const char* const kDynCompFaces[5][4] = {
    {":/ChView/Comp/COMP_in_fg", ":/ModuleThumb/Comp/Comp_1_In_fg", ":/ModuleThumb/Comp/Comp_2_In_fg",
     ":/ModuleThumb/Comp/Comp_3_In_fg"},
    {":/ChView/Comp/COMP_in_bg", ":/ModuleThumb/Comp/Comp_1_In_bg", ":/ModuleThumb/Comp/Comp_2_In_bg",
     ":/ModuleThumb/Comp/Comp_3_In_bg"},
    {":/ChView/Comp/COMP_in_off", ":/ModuleThumb/Comp/Comp_1_In_off", ":/ModuleThumb/Comp/Comp_2_In_off",
     ":/ModuleThumb/Comp/Comp_3_In_off"},
    {":/ChView/Comp/COMP_gr_fg", ":/ModuleThumb/Comp/Comp_1_GR_fg", ":/ModuleThumb/Comp/Comp_2_GR_fg",
     ":/ModuleThumb/Comp/Comp_3_GR_fg"},
    {":/ChView/Comp/COMP_gr_bg", ":/ModuleThumb/Comp/Comp_1_GR_bg", ":/ModuleThumb/Comp/Comp_2_GR_bg",
     ":/ModuleThumb/Comp/Comp_3_GR_bg"},
};
// Pictures outside the face table that the constructor also puts in the resource cache.
const char* const kDynCompExtraPictures[] = {":/ModuleThumb/Comp/Comp_1_GR_off", ":/ModuleThumb/Comp/Comp_2_GR_off",
                                          ":/ModuleThumb/Comp/Comp_3_GR_off", ":/ChView/Comp/COMP_gr_off",
                                          ":/ModuleThumb/icon_1knob_on"};

// Meter type of a channel kind for the dynamics meters (25: no bank).
const std::int32_t kDynCompMeterTypes[15] = {25, 25, 25, 0, 0, 1, 2, 25, 4, 5, 6, 25, 8, 7, 10};

}  // namespace

// Tests whether getCollection can resolve the channel; the name and index it delivers are not
// used. Callers check this before they build parameter addresses from the channel's text.
bool moduleThumbHasChannel(const ZorvanChInfo& channel)
{
    std::string name;
    std::int32_t memoryIndex = 0;
    return !hlib_failed(channel.getCollection(&name, &memoryIndex));
}

// For kInput and kInput2 the meter element is the memory index from getCollection. Other kinds,
// and inputs for which that call fails, use the channel index, with a negative one turned into 0.
std::int32_t moduleThumbMeterElement(const ZorvanChInfo& channel)
{
    const std::int32_t kind = channel.getKind();
    if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2) {
        std::string name;
        std::int32_t memoryIndex = 0;
        if (!hlib_failed(channel.getCollection(&name, &memoryIndex))) {
            return memoryIndex;
        }
    }
    return channel.getIndex() < 0 ? 0 : channel.getIndex();
}

// ---------------------------------------------------------------------------
// Compressor

Widget_ModuleThumbComp::Widget_ModuleThumbComp(QWidget* parent, int style, int variant)
    : Widget_AbstractModuleThumb(parent, 0), m_variant(variant >= 0 && variant <= 2 ? variant : 0),
      m_markerColour(QStringLiteral("#979797"))
{
    // An out-of-range variant has already become 0 in the initialiser list, which keeps the face
    // column below within 1 to 3.
    setObjectName(QStringLiteral("Comp"));
    resize(97, 62);
    (void)setStyle(style);
    setViewName(QStringLiteral("View_SelChComp"));
    ZorvanWidgetFactory factory;
    // A failure is reported but construction goes on; the lookups below then leave null pointers,
    // which the later code tests for.
    if (hlib_failed(factory.create(this, kDynCompTable))) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Common/SelChModule/Widget_ModuleThumbDynamics", __LINE__);
    }
    m_oneKnob = findChild<UIWidgets::PABase*>(QStringLiteral("OneKnob"));
    m_threshold = findChild<UIWidgets::PALabel*>(QStringLiteral("TextThreshold"));
    m_marker = findChild<UIWidgets::PABase*>(QStringLiteral("BaseThreshold"));
    m_keyIn = findChild<Widget_Meter*>(QStringLiteral("MeterKeyIn"));
    m_gr = findChild<Widget_Meter*>(QStringLiteral("MeterGR"));
    // Column 0 belongs to style 1 and columns 1 to 3 to variants 0 to 2, so variant 2 in another
    // style reads column 3. setStyle must have run before thumbStyle() is asked here.
    const int column = thumbStyle() == 1 ? 0 : m_variant + 1;
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    // All columns are cached, not just the one in use, and row 2 with them, since updateContents
    // switches the key-in meter to that row when the compressor is off.
    for (const auto& row : kDynCompFaces) {
        for (const char* path : row) {
            (void)cache.addPixmap(QLatin1String(path), true);
        }
    }
    for (const char* path : kDynCompExtraPictures) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
    for (Widget_Meter* m : {m_keyIn, m_gr}) {
        if (m == nullptr) {
            continue;
        }
        const bool keyIn = m == m_keyIn;
        m->setShowPeak(false);
        (void)m->setLevelFace(2, kDynCompFaces[keyIn ? 0 : 3][column]);
        (void)m->setBackgroundFace(2, kDynCompFaces[keyIn ? 1 : 4][column]);
        // The thumbnail paints its meters on its own meter tick.
        m->hide();
    }
    placeMeters();
}

Widget_ModuleThumbComp::~Widget_ModuleThumbComp() = default;

QString Widget_ModuleThumbComp::channelText() const
{
    return QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress));
}

// Copies the meters' geometry for painting and rebuilds the region that counts as a meter tick.
// With meters not shown the region stays empty, which turns off both updateMeters and paintCustom.
// Call it again after m_metersShown or a meter's geometry changes.
void Widget_ModuleThumbComp::placeMeters()
{
    m_meterRegion = QRegion();
    m_keyInRect = m_keyIn != nullptr ? m_keyIn->geometry() : QRect();
    m_grRect = m_gr != nullptr ? m_gr->geometry() : QRect();
    if (m_metersShown) {
        m_meterRegion = QRegion(m_keyInRect) + QRegion(m_grRect);
    }
}

HResult Widget_ModuleThumbComp::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    const std::int32_t kind = channel.getKind();
    // The kind indexes kDynCompMeterTypes, which has 15 entries, so this range check is what keeps
    // the lookup below inside the table.
    m_metersShown = channel.isValid() && kind >= 0 && kind < 15;
    for (Widget_Meter* m : {m_keyIn, m_gr}) {
        if (m == nullptr || !m_metersShown) {
            continue;
        }
        // Only the meter type and element follow the channel; each meter keeps its own meterPoint,
        // which is what tells key-in and gain reduction apart. Kind 5, for example, gives type 1.
        const Widget_Meter::ZorvanMeterAccessor accessor(kDynCompMeterTypes[kind], m->accessor().meterPoint,
                                                         moduleThumbMeterElement(channel));
        (void)m->setMeterAccessor(accessor);
    }
    placeMeters();
    // The addresses are built from m_chInfo through channelText, so this has to come after the
    // base call.
    if (moduleThumbHasChannel(channel)) {
        const QString ch = channelText();
        (void)setParameterName(ch + QLatin1String("/Comp:0/On:0"), kSlotOn, false);
        (void)setParameterName(ch + QLatin1String("/Comp:0/Bank:0/Type:0"), kSlotType, false);
        (void)setParameterName(ch + QLatin1String("/Comp:0/Bank:0/OneKnob:0/On:0"), kSlotOneKnob, false);
        (void)setParameterName(ch + QLatin1String("/Comp:0/Bank:0/OneKnob:0/Depth:0"), kSlotDepth, false);
    }
    return updateContents();
}

// Decides by the type's displayed text, not its number. "COMP" and names ending in " COMP" count;
// the space matters, so "DECOMP" would not. No data, a failed read and any other name give false,
// and updateContents then binds the de-esser threshold. The slot count is tested first so that
// modelData isn't asked for a slot that doesn't exist yet.
bool Widget_ModuleThumbComp::isCompType() const
{
    // A thumbnail without a channel binds no type.
    if (slotCount() <= kSlotType || modelData(kSlotType) == nullptr) {
        return false;
    }
    QString text;
    if (hlib_failed(m_mapper.text(modelData(kSlotType), expression(kSlotType), text,
                                  Expression::EXPR_STYLE_ALTERNATIVE))) {
        return false;
    }
    // The type table names its compressors "... COMP" in its upper-case column.
    text = text.trimmed().toUpper();
    return text == QLatin1String("COMP") || text.endsWith(QLatin1String(" COMP"));
}

// Brings the child widgets in line with the on state, the type and the one-knob state. For a
// compressor type, one-knob mode swaps the threshold text and marker for the knob icon; other
// types show the threshold and never the icon. The threshold label is bound again on each call,
// because its address depends on the type.
HResult Widget_ModuleThumbComp::updateContents()
{
    const bool on = boolValue(kSlotOn);
    const int column = thumbStyle() == 1 ? 0 : m_variant + 1;
    // Off is shown by replacing the level face with row 2 of the table, in the same column, so the
    // style and variant are kept.
    if (m_keyIn != nullptr) {
        (void)m_keyIn->setLevelFace(2, kDynCompFaces[on ? 0 : 2][column]);
    }
    if (m_gr != nullptr) {
        (void)(on ? m_gr->start() : m_gr->stop());
    }
    if (m_threshold != nullptr) {
        m_threshold->setEnabled(on);
    }
    m_markerColour = QColor(on ? QStringLiteral("#FFFFFF") : QStringLiteral("#979797"));
    if (m_marker != nullptr) {
        // The base keeps the pointer: static texts only.
        (void)m_marker->setBackground(HVariant(std::int32_t(0)), 1, on ? "#FFFFFF" : "#979797");
        m_marker->update();
    }
    const QString ch = channelText();
    const bool valid = moduleThumbHasChannel(m_chInfo);
    if (isCompType()) {
        const bool knob = boolValue(kSlotOneKnob);
        if (m_threshold != nullptr) {
            m_threshold->setVisible(!knob);
            if (valid) {
                (void)m_threshold->setParameterName(ch + QLatin1String("/Comp:0/Bank:0/Compressor:0/Threshold:0"), 0,
                                                    true);
            }
        }
        if (m_marker != nullptr) {
            m_marker->setVisible(!knob);
        }
        if (m_oneKnob != nullptr) {
            m_oneKnob->setVisible(knob);
            (void)m_oneKnob->setBackground(HVariant(std::int32_t(0)), 2,
                                           on ? ":/ModuleThumb/icon_1knob_on" : ":/ModuleThumb/icon_1knob_off");
            m_oneKnob->update();
        }
    } else {
        if (m_threshold != nullptr) {
            m_threshold->setVisible(true);
            if (valid) {
                (void)m_threshold->setParameterName(ch + QLatin1String("/Comp:0/Bank:0/DeEsser:0/Threshold:0"), 0,
                                                    true);
            }
        }
        if (m_marker != nullptr) {
            m_marker->setVisible(true);
        }
        if (m_oneKnob != nullptr) {
            m_oneKnob->setVisible(false);
        }
    }
    if (valid) {
        (void)setParameterName(ch + QLatin1String("/Comp:0/Bank:0/Compressor:0/Threshold:0"), kSlotThreshold, false);
    }
    update();
    return 0;
}

void Widget_ModuleThumbComp::showEvent(QShowEvent* event)
{
    (void)updateContents();
    Widget_AbstractModuleThumb::showEvent(event);
}

HResult Widget_ModuleThumbComp::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    // A repaint, not a hide and show: hiding would take the focus from the
    // thumbnail while the encoder edits it.
    return updateContents();
}

// The dirty region counts as a tick when nothing of it lies outside the meters. An empty one must
// be ruled out separately: subtracting from it leaves nothing, so it would pass the last test.
bool Widget_ModuleThumbComp::paintCustom(const QRegion& dirty)
{
    // A meter tick, also when the bar's viewport cuts the meter region.
    return !m_meterRegion.isEmpty() && !dirty.isEmpty() && (dirty - m_meterRegion).isEmpty();
}

HResult Widget_ModuleThumbComp::updateMeters()
{
    if (!m_meterRegion.isEmpty()) {
        update(m_meterRegion);
    }
    return 0;
}

HResult Widget_ModuleThumbComp::paintMeters(QPainter& painter)
{
    if (!m_metersShown) {
        return 0;
    }
    for (Widget_Meter* m : {m_keyIn, m_gr}) {
        if (m == nullptr) {
            continue;
        }
        // Saving around each meter keeps painter state set by the first from reaching the second.
        painter.save();
        m->paintMeter(painter, m == m_keyIn ? m_keyInRect : m_grRect);
        painter.restore();
    }
    return 0;
}

HResult Widget_ModuleThumbComp::paintContents(QPainter& painter)
{
    const bool on = boolValue(kSlotOn);
    const bool knob = boolValue(kSlotOneKnob);
    // In one-knob mode the depth takes the place of the threshold text, in a rectangle of the same
    // 50 by 24 size: x 38 to 87 and y 3 to 26, both ends included. It is drawn at 30 percent
    // opacity while the compressor is off.
    if (isCompType() && knob) {
        const int depth = modelData(kSlotDepth) != nullptr ? intValue(kSlotDepth) : 0;
        const QRect r = thumbStyle() == 1 ? QRect(QPoint(38, 3), QPoint(87, 26)) : QRect(QPoint(40, 3), QPoint(89, 26));
        painter.save();
        painter.setOpacity(on ? 1.0 : 0.3);
        (void)UIWidgets::drawText(painter, r, QStringLiteral("%1%").arg(depth), 10, QColor(Qt::white), 0x22);
        painter.restore();
    }
    if (m_threshold == nullptr) {
        return 0x80000000u;
    }
    if (knob) {
        return 0;
    }
    // The threshold becomes a position on a scale of kMarkerPositions steps. Adding 14, the left
    // edge of both meters in the table, puts position 0 at the start of the bars.
    const int p = m_mapper.index(modelData(kSlotThreshold), expression(kSlotThreshold), kMarkerPositions);
    if (m_marker != nullptr) {
        m_marker->move(p + 14, 31);
    }
    return 0;
}

// The encoder edits what the thumbnail shows: the depth in one-knob mode, otherwise slot 0 of the
// threshold label, which updateContents has bound to the compressor or de-esser threshold. A turn
// returns true even if there was nothing to step.
bool Widget_ModuleThumbComp::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    if (isCompType() && boolValue(kSlotOneKnob)) {
        (void)stepSlot(*this, m_mapper, kSlotDepth, event);
    } else if (m_threshold != nullptr) {
        (void)stepSlot(*m_threshold, m_mapper, 0, event);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Delay

Widget_ModuleThumbDelay::Widget_ModuleThumbDelay(QWidget* parent, int style) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Delay"));
    (void)setStyle(style);
    if (style != 2) {
        resize(97, 62);
    }
    setViewName(QStringLiteral("View_SelChDelay"));
    ZorvanWidgetFactory factory;
    if (hlib_failed(factory.create(this, kDynDelayTable))) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Common/SelChModule/Widget_ModuleThumbDynamics", __LINE__);
    }
    m_title = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelTitle"));
    m_unit = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeScale"));
    m_value = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeValue"));
    // Style 2 leaves the widget size alone and sets the labels 13 pixels lower, so the title moves
    // from y 7 to 20 and the value from 27 to 40.
    const int dy = style == 2 ? 13 : 0;
    for (UIWidgets::PALabel* l : {m_title, m_unit, m_value}) {
        if (l != nullptr) {
            l->move(l->x(), l->y() + dy);
        }
    }
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Preference:0/Delay:0/Scale:0"), kSlotScale, false);
    (void)setBackgroundCached(true);
    (void)updateContents();
}

Widget_ModuleThumbDelay::~Widget_ModuleThumbDelay() = default;

// Only the on state and the time are bound per channel. The scale is a console preference with no
// channel in its address, so the constructor binds it once.
HResult Widget_ModuleThumbDelay::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    if (moduleThumbHasChannel(channel)) {
        const QString ch = QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress));
        (void)setParameterName(ch + QLatin1String("/Delay:0/On:0"), kSlotOn, false);
        if (m_value != nullptr) {
            (void)m_value->setParameterName(ch + QLatin1String("/Delay:0/Time:0"), 0, true);
        }
    }
    return updateContents();
}

// Narrows the preference to four cases: 0, 1 and 2 stay as they are, and anything else, negative
// values included, becomes 3, the frame scale. Without data it is 0, meter.
int Widget_ModuleThumbDelay::scaleIndex() const
{
    if (modelData(kSlotScale) == nullptr) {
        return 0;
    }
    const std::int32_t v = intValue(kSlotScale);
    return v >= 0 && v <= 2 ? v : 3;
}

const char* Widget_ModuleThumbDelay::unitText(int scale)
{
    static const char* const kUnits[4] = {"meter", "feet", "ms", "frame"};
    return kUnits[scale >= 0 && scale <= 2 ? scale : 3];
}

// The objects are function statics, so callers must not delete them. As all delay thumbnails share
// them, they can't carry anything that belongs to one channel. Scale 3 falls under the default,
// matching the last entry in unitText.
Expression::IExpression* Widget_ModuleThumbDelay::scaleExpression(int scale)
{
    // One object of each, shared by every delay thumbnail.
    static Expression::DelayTimeMeterExpression meter;
    static Expression::DelayTimeFeetExpression feet;
    static Expression::DelayTimeExpression ms;
    static Expression::DelayTimeFrameExpression frame;
    switch (scale) {
    case 0: return &meter;
    case 1: return &feet;
    case 2: return &ms;
    default: return &frame;
    }
}

HResult Widget_ModuleThumbDelay::updateContents()
{
    // One scale index feeds both the value's expression and the unit text, so the number and its
    // unit can't disagree.
    const int s = scaleIndex();
    if (m_value != nullptr) {
        m_value->setEnabled(boolValue(kSlotOn));
        (void)m_value->setExpression(scaleExpression(s), 0, true);
    }
    if (m_unit != nullptr) {
        (void)m_unit->setText(QLatin1String(unitText(s)));
    }
    return 0;
}

// Draws nothing itself; it corrects the labels just before they are seen. Each is compared first,
// so labels already in the right state aren't touched again from within a paint.
HResult Widget_ModuleThumbDelay::paintContents(QPainter&)
{
    const bool on = boolValue(kSlotOn);
    for (UIWidgets::PALabel* l : {m_title, m_value, m_unit}) {
        if (l != nullptr && l->isEnabled() != on) {
            l->setEnabled(on);
        }
    }
    if (m_unit != nullptr && m_unit->text() != QLatin1String(unitText(scaleIndex()))) {
        (void)m_unit->setText(QLatin1String(unitText(scaleIndex())));
    }
    return 0;
}

HResult Widget_ModuleThumbDelay::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
    (void)updateContents();
    // updateContents enables or disables only the value label, so the title and unit are dealt
    // with here and all three are asked to repaint.
    for (UIWidgets::PALabel* l : {m_title, m_value, m_unit}) {
        if (l != nullptr) {
            l->setEnabled(boolValue(kSlotOn));
            l->update();
        }
    }
    return 0;
}

// The values may have changed while the thumbnail was hidden, so the labels are refreshed and the
// cached background dropped before the base handles the event.
void Widget_ModuleThumbDelay::showEvent(QShowEvent* event)
{
    (void)updateContents();
    (void)invalidateBackground();
    Widget_AbstractModuleThumb::showEvent(event);
}

bool Widget_ModuleThumbDelay::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    if (!isEncoderTurn(event)) {
        return false;
    }
    // Steps slot 0 of the value label, the delay time bound in setChInfo, and not a slot of the
    // thumbnail.
    if (m_value != nullptr) {
        (void)stepSlot(*m_value, m_mapper, 0, event);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Ducker

Widget_ModuleThumbDucker::Widget_ModuleThumbDucker(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    // Sets only the name, size and view name; the constructor binds no parameters and creates no
    // child widgets.
    setObjectName(QStringLiteral("Ducker"));
    resize(97, 45);
    setViewName(QStringLiteral("View_SelChDucker"));
}

Widget_ModuleThumbDucker::~Widget_ModuleThumbDucker() = default;

}  // namespace ZORVAN
