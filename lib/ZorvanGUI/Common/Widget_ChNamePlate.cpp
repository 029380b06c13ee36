/*
 * Shows one channel as a small plate with its face picture, colour bar, icon, number and name,
 * plus a pan slider in the kWithPan style. The channel's kind decides which model addresses are
 * bound to the parameter slots, and changes of those values come back through
 * modelValueChangedEvent. Nearly every change ends in markDirty, which makes the next paintEvent
 * redraw the cached pixmap through paintPlate; otherwise the pixmap is just copied. The slider has
 * to exist before addresses are bound, and the addresses have to be bound before the balance look
 * is worked out. One focus mark stands for focus on either the plate or its slider.
 */
#include "Widget_ChNamePlate.h"

#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"
#include "ZorvanIcons.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PaintCaches.h"
#include "gui_Painting.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// Pixel geometry and font ids of one plate style. Positions count from the plate's top left
// corner, and iconX is only the leftmost place of the icon, since iconLeft may move it to the
// right.
struct PlateStyle {
    int width, height;
    int barX, barY;
    int textX, textY;
    bool hasIcon;
    int iconX, iconY;
    int nameY;
    int chFont, chHeight;
    int nameFont, nameHeight;
};

// Indexed directly by m_style, so the row order is tied to the style values, and a new style needs
// a new row here as well as a higher limit in clampStyle.
const PlateStyle kPlateStyles[5] = {
    {78, 53, 7, 42, 7, 4, false, 0, 0, 19, 4, 14, 11, 18},
    {88, 76, 0, 66, 6, 19, true, 40, 0, 39, 8, 20, 13, 22},
    {95, 88, 0, 78, 6, 30, true, 40, 20, 50, 8, 20, 13, 22},
    {88, 100, 0, 79, 6, 30, true, 40, 10, 50, 8, 20, 13, 22},
    {88, 100, 0, 79, 6, 30, true, 40, 10, 50, 8, 20, 13, 22},
};

// Any style outside 0 to 4 becomes 0, so kPlateStyles[m_style] stays inside the table without
// further checks.
int clampStyle(int style) { return style >= 0 && style <= 4 ? style : 0; }

// A variant that yields no text gives an empty QString instead of passing a null pointer on.
QString variantText(const HVariant& v)
{
    const char* t = v.toString();
    return t != nullptr ? QString::fromUtf8(t) : QString();
}

}  // namespace

// The base class is constructed before m_style is set, which is why the style is clamped
// separately for the base's argument.
Widget_ChNamePlate::Widget_ChNamePlate(QWidget* parent, const ZorvanChInfo& channel, int style, int cornerMask,
                                       bool popup, bool focusMark, const char* imagePrefix, int holdTime)
    : UIWidgets::PAButton(parent, clampStyle(style) == kNormal ? 2u : 0u, QString(), holdTime),
      m_channel(channel),
      m_style(clampStyle(style)),
      m_cornerMask(cornerMask),
      m_popup(popup),
      m_focusMark(focusMark),
      m_imagePrefix(imagePrefix != nullptr ? QString::fromLatin1(imagePrefix) : QString())
{
    (void)setStateLinked(false);
    const PlateStyle& s = kPlateStyles[m_style];
    resize(s.width, s.height);
    // Made after resize so that the pixmap starts with the plate's own size.
    m_cache = std::make_unique<QPixmap>(size());
    // Must come before rebindAddresses, which binds the pan address to the slider and decides
    // whether it shows.
    if (m_style == kWithPan) {
        (void)createPanSlider();
    }
    m_channel = channel;
    (void)rebindAddresses();
    updateBalanceLook();
    // paintPlate records 0 or more here, so -1 means that no face has been painted for this
    // channel yet.
    m_paintedState = -1;
    markDirty();
    const QString face = m_imagePrefix + (m_popup ? QLatin1String("_popup") : QLatin1String("_main"));
    // kNormal has a single state and uses the lit picture for it; the other styles have 0 for off
    // and 1 for on. paintPlate builds the same picture names again, so the suffixes in both places
    // must agree.
    if (m_style == kNormal) {
        (void)addState(HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 2, intern(face + QLatin1String("_on")),
                       nullptr);
    } else {
        (void)addState(HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 2, intern(face + QLatin1String("_off")),
                       nullptr);
        (void)addState(HVariant(std::int32_t(1)), 0, nullptr, nullptr, nullptr, 2, intern(face + QLatin1String("_on")),
                       nullptr);
    }
}

Widget_ChNamePlate::~Widget_ChNamePlate() = default;

// Gives a C string that lives as long as its entry in m_pool, for the state and slider records
// that take plain char pointers. Equal paths share one entry, so repeated calls don't grow the
// pool. Entries must not be changed or removed while such a pointer is in use.
const char* Widget_ChNamePlate::intern(const QString& path)
{
    const QByteArray text = path.toLocal8Bit();
    for (const QByteArray& stored : m_pool) {
        if (stored == text) {
            return stored.constData();
        }
    }
    m_pool.push_back(text);
    return m_pool.back().constData();
}

// Both steps are needed: update() alone would make paintEvent copy the old pixmap again, and the
// flag alone would wait for some other repaint.
void Widget_ChNamePlate::markDirty()
{
    m_dirty = true;
    update();
}

// The type is settled in the constructor from the style; later requests change nothing and get a
// failure code.
HResult Widget_ChNamePlate::setButtonType(std::uint32_t) { return 0x80000000u; }

// update() only queues a repaint, so marking the plate before the base class handles the press is
// early enough.
HResult Widget_ChNamePlate::press(std::uint32_t source)
{
    markDirty();
    return UIWidgets::PAButton::press(source);
}

HResult Widget_ChNamePlate::release(std::uint32_t source)
{
    markDirty();
    return UIWidgets::PAButton::release(source);
}

HResult Widget_ChNamePlate::clearStateChanged()
{
    markDirty();
    return UIWidgets::PAButton::clearStateChanged();
}

// A bound slot 3 wins even if its value is empty. Only without model data does the channel kind
// choose the colour, which is Purple for the monitor channel. icon() and name() follow the same
// pattern with slots 4 and 2.
HVariant Widget_ChNamePlate::colour()
{
    if (modelData(3) != nullptr) {
        HVariant v;
        (void)value(v, 3);
        return v;
    }
    const char* text = m_channel.getKind() == ZorvanChInfo::kMonitor ? "Purple" : "";
    return HVariant(text, static_cast<int>(std::strlen(text)));
}

HVariant Widget_ChNamePlate::icon()
{
    if (modelData(4) != nullptr) {
        HVariant v;
        (void)value(v, 4);
        return v;
    }
    const char* text = m_channel.getKind() == ZorvanChInfo::kMonitor ? "Blank" : "";
    return HVariant(text, static_cast<int>(std::strlen(text)));
}

HVariant Widget_ChNamePlate::name()
{
    if (modelData(2) != nullptr) {
        HVariant v;
        (void)value(v, 2);
        return v;
    }
    const char* text = m_channel.getKind() == ZorvanChInfo::kMonitor ? "MONITOR" : "";
    return HVariant(text, static_cast<int>(std::strlen(text)));
}

// Slots 1 to 4 carry the label's category, name, colour and icon, and slot 5 the relation of a mix
// or matrix. The pan or balance address goes to the slider itself, not to a slot of the plate.
// Called again for each new channel, it replaces the label bindings of the previous one.
HResult Widget_ChNamePlate::rebindAddresses()
{
    const QString ch = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress));
    QString pan;
    QString relation;
    switch (m_channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
    case ZorvanChInfo::kGroup:
        pan = ch + QLatin1String("/ToStereo:0/Pan:0");
        break;
    // Only these kinds have a relation, whose value decides in updatePanFromSlot whether the
    // balance slider shows. The other kinds with a pan address show the slider permanently.
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kMatrix:
        pan = ch + QLatin1String("/Output:0/Balance:0");
        relation = ch + QLatin1String("/Signal:0/Relation:0");
        break;
    case ZorvanChInfo::kStMix:
    case ZorvanChInfo::kStereo:
        pan = ch + QLatin1String("/Output:0/Balance:0");
        break;
    default:
        break;
    }
    if (m_style == kWithPan && !pan.isEmpty() && m_panSlider != nullptr) {
        (void)m_panSlider->setParameterName(pan, 0, true);
        if (!relation.isEmpty()) {
            (void)setParameterName(relation, 5, true);
            // Applies the current relation at once, so the slider doesn't keep the previous
            // channel's visibility until the value next changes.
            if (modelData(5) != nullptr) {
                (void)updatePanFromSlot(modelData(5));
            }
        } else {
            (void)setParameterName(QString(), 5, true);
            (void)setPanVisible(true);
        }
    } else if (m_panSlider != nullptr) {
        m_panVisible = false;
        m_panSlider->hide();
    }
    const QString label = ch + QLatin1String("/Label:0");
    if (!m_channel.isValid()) {
        // A plate without channel reads no label.
        for (std::uint32_t slot = 1; slot <= 4; ++slot) {
            (void)setParameterName(QString(), slot, true);
        }
        return 0;
    }
    (void)setParameterName(label + QLatin1String("/Category:0"), 1, true);
    (void)setParameterName(label + QLatin1String("/Name:0"), 2, true);
    (void)setParameterName(label + QLatin1String("/Color:0"), 3, true);
    (void)setParameterName(label + QLatin1String("/Icon:0"), 4, true);
    return 0;
}

HResult Widget_ChNamePlate::createPanSlider()
{
    // The descriptor below holds only a raw pointer to this record, so a member owns it and it
    // outlives this call.
    m_panRecord.reset(new UIWidgets::SliderStateProperty{
        1,
        {HVariant(std::int32_t(0)), 2, intern(m_imagePrefix + QLatin1String("_pan_fg"))},
        {HVariant(std::int32_t(0)), 2, intern(m_imagePrefix + QLatin1String("_pan_bg"))},
        20,
        14,
        0,
        true,
        1.0f,
        {HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 1, "#308000", "#308000"},
        true,
        nullptr,
        132,
        true,
        1,
        4,
        false});
    const ZorvanWidgetDescriptor table[] = {
        {kZwSlider, "PAN", 0, 0, 0, 95, 29, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
         m_panRecord.get(), nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    ZorvanWidgetFactory factory;
    (void)factory.create(this, table);
    // The name must match the one in the table. If nothing is found, m_panSlider stays null and
    // the other methods treat the plate as one without a slider.
    m_panSlider = findChild<Widget_Slider*>(QStringLiteral("PAN"), Qt::FindDirectChildrenOnly);
    if (m_panSlider != nullptr) {
        (void)connect(m_panSlider, &UIWidgets::PAWidget::delegateFocusEvent, this,
                      &Widget_ChNamePlate::panFocusEvent);
    }
    return 0;
}

// A missing or zero relation hides the slider, any other value shows it. m_panVisible keeps the
// decision separately because Qt's isVisible() is also false while a parent is hidden.
HResult Widget_ChNamePlate::updatePanFromSlot(ModelFramework::IModelData* relation)
{
    const bool paired = relation != nullptr && relation->getValue().toInt() != 0;
    if (m_panSlider != nullptr) {
        m_panSlider->setVisible(paired);
    }
    m_panVisible = paired;
    return 0;
}

// Decides whether the slider is drawn as a balance or as a pan. Stereo kinds are always a balance;
// a mix or matrix is one only while its relation in slot 5 is nonzero, so relation 1 turns it on
// and 0 turns it off. Inputs and groups stay a pan.
void Widget_ChNamePlate::updateBalanceLook()
{
    if (m_panSlider == nullptr) {
        return;
    }
    bool on = false;
    switch (m_channel.getKind()) {
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
    case ZorvanChInfo::kStMix:
    case ZorvanChInfo::kStereo:
        on = true;
        break;
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kMatrix:
        on = intValue(5) != 0;
        break;
    default:
        break;
    }
    m_panSlider->balance = on;
    if (on) {
        m_panSlider->update();
    }
}

// The order matters: updateBalanceLook reads slot 5, which must already belong to the new channel.
HResult Widget_ChNamePlate::setChInfo(const ZorvanChInfo& channel)
{
    m_channel = channel;
    (void)rebindAddresses();
    updateBalanceLook();
    m_paintedState = -1;
    markDirty();
    return 0;
}

HResult Widget_ChNamePlate::invalidate()
{
    markDirty();
    return 0;
}

HResult Widget_ChNamePlate::setShowPairSide(bool on)
{
    m_showPairSide = on;
    return 0;
}

HResult Widget_ChNamePlate::setRoundCorners(int mask)
{
    m_cornerMask = mask;
    markDirty();
    return 0;
}

HResult Widget_ChNamePlate::setFocused(bool on)
{
    if (on != m_focusMark) {
        m_focusMark = on;
        markDirty();
    }
    return 0;
}

// In the kWithPan style the real keyboard focus counts, held by the slider while it is shown and
// by the plate otherwise. The other styles answer with the mark given by their owner.
bool Widget_ChNamePlate::isFocused() const
{
    if (m_style != kWithPan) {
        return m_focusMark;
    }
    if (m_panSlider != nullptr && m_panVisible) {
        return m_panSlider->hasFocus();
    }
    return hasFocus();
}

HResult Widget_ChNamePlate::setFocusToPlate()
{
    if (m_style != kWithPan) {
        return 0;
    }
    if (m_panSlider != nullptr && m_panVisible) {
        m_panSlider->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

// Fails without a slider and then leaves m_panVisible unchanged.
HResult Widget_ChNamePlate::setPanVisible(bool on)
{
    if (m_panSlider == nullptr) {
        return 0x80000000u;
    }
    m_panSlider->setVisible(on);
    m_panVisible = on;
    return 0;
}

HResult Widget_ChNamePlate::updatePanWidget()
{
    bool focusHere = false;
    if (m_style == kWithPan) {
        // Read before the relation is applied, because hiding a focused widget makes Qt take the
        // focus away from it. If the relation drops from 1 to 0 while the slider has the focus,
        // the slider disappears and the code below hands the focus to the plate.
        focusHere = (m_panSlider != nullptr && m_panVisible) ? m_panSlider->hasFocus() : hasFocus();
    } else {
        focusHere = m_focusMark;
    }
    if (modelData(5) != nullptr) {
        (void)updatePanFromSlot(modelData(5));
    }
    updateBalanceLook();
    if (m_style == kWithPan && focusHere) {
        if (m_panSlider != nullptr && m_panVisible) {
            m_panSlider->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
    return 0;
}

HResult Widget_ChNamePlate::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData&)
{
    // The state may be reported again without a change; when the face on screen already shows it,
    // the redraw is saved.
    if (slot == 0 && state() == m_paintedState) {
        return 0;
    }
    if (slot == 5) {
        (void)updatePanWidget();
    }
    markDirty();
    return 0;
}

// Reads the relation again, so that the slider is right from the first paint after the plate was
// hidden.
void Widget_ChNamePlate::showEvent(QShowEvent* event)
{
    UIWidgets::PAButton::showEvent(event);
    if (modelData(5) != nullptr) {
        (void)updatePanFromSlot(modelData(5));
    }
    updateBalanceLook();
}

// Focus events move the mark only in the kWithPan style; elsewhere setFocused alone changes it
// after construction.
void Widget_ChNamePlate::focusInEvent(QFocusEvent*)
{
    if (m_style == kWithPan && !m_focusMark) {
        m_focusMark = true;
        markDirty();
    }
}

void Widget_ChNamePlate::focusOutEvent(QFocusEvent*)
{
    if (m_style == kWithPan && m_focusMark) {
        m_focusMark = false;
        markDirty();
    }
}

// Lets the slider's focus count as the plate's own. The event is reported as not consumed, so the
// slider can still handle it.
void Widget_ChNamePlate::panFocusEvent(UIWidgets::PAWidget&, QFocusEvent& event, bool& returnConsumed)
{
    returnConsumed = false;
    if (m_style != kWithPan) {
        return;
    }
    const bool in = event.type() == QEvent::FocusIn;
    if (in != m_focusMark) {
        m_focusMark = in;
        markDirty();
    }
}

// ---------------------------------------------------------------------------
// Painting

int Widget_ChNamePlate::iconLeft(int iconWidth) const
{
    // The icon stands right of the channel's number: a long one ("STIN1L")
    // pushes it to the right, up to the plate's edge.
    const PlateStyle& st = kPlateStyles[m_style];
    const QString chText = channelText();
    int left = st.iconX;
    if (!chText.isEmpty()) {
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(st.chFont));
        // With textX 6, iconX 40 and a number 50 pixels wide, the icon starts at 58. On a plate 88
        // wide, a 24 pixel icon can start at 62 at most, so a number 60 wide gives 62 and not 68.
        left = std::max(left, st.textX + metrics.horizontalAdvance(chText) + 2);
    }
    return std::max(0, std::min(left, width() - iconWidth - 2));
}

HResult Widget_ChNamePlate::setNameFontSteps(int steps)
{
    m_nameFontSteps = std::max(0, steps);
    markDirty();
    return 0;
}

// The same margin is kept on both sides: 88 wide with textX 6 leaves 76 pixels.
int Widget_ChNamePlate::nameRoom() const { return width() - 2 * kPlateStyles[m_style].textX; }

int Widget_ChNamePlate::nameFontFor(const QString& name) const
{
    // The console's font ids alternate medium and bold by size: two ids
    // down is one size smaller in the same weight.
    // A name that fits in none is cut in the smallest. A name as wide as
    // the room is cut by the eliding, so a pixel is kept free.
    const int font = kPlateStyles[m_style].nameFont;
    int tried = font;
    // Takes the first size that fits. With font 13 and two steps it tries 13, 11 and 9, and
    // returns 9 even if that is still too wide, leaving the cut to paintPlate. The second
    // condition keeps the font id from going negative.
    for (int step = 0; step <= m_nameFontSteps && font - 2 * step >= 0; ++step) {
        tried = font - 2 * step;
        // The letters' ink as well, with a pixel or more clear at either
        // end: a name whose glyphs reach past their advance would still run
        // from one end of its line to the other.
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(tried));
        if (UIWidgets::textFits(name, tried, nameRoom() - 1) && metrics.boundingRect(name).width() <= nameRoom() - 3) {
            break;
        }
    }
    return tried;
}

QString Widget_ChNamePlate::channelText() const
{
    if (m_channel.getKind() == ZorvanChInfo::kNone) {
        return QString();
    }
    return QString::fromStdString(
        m_channel.getText(m_showPairSide ? ZorvanChInfo::kStylePairNumber : ZorvanChInfo::kStyleNumber));
}

QString Widget_ChNamePlate::displayName()
{
    if (m_channel.getKind() == ZorvanChInfo::kNone) {
        return m_style == kSmall ? QStringLiteral("None") : QString();
    }
    const HVariant v = name();
    const char* t = v.toString();
    // Names from the memory or a file may be damaged: invalid sequences
    // become replacement characters, never a crash.
    return t != nullptr ? QString::fromUtf8(t) : QString();
}

// Builds the picture name from the lower-case colour name, so Purple ends in "_color_purple". An
// empty colour name falls back to gray.
QString Widget_ChNamePlate::colourBarImage()
{
    QString colourName = variantText(colour());
    if (colourName.isEmpty()) {
        colourName = QStringLiteral("Gray");
    }
    return m_imagePrefix + QLatin1String("_color_") + colourName.toLower();
}

QColor Widget_ChNamePlate::textColour() const
{
    // An "on" face is a lit (pale) plate, an "off" face a dark one.
    const int s = std::max(state(), 0);
    const QColor onLit(QStringLiteral("#1c1c1c"));
    const QColor onDark(QStringLiteral("#dfdfdf"));
    switch (m_style) {
    case kSmall:
        return s != 0 ? onLit : onDark;
    case kNormal:
        return onLit;
    case kWithPan:
        if (m_channel.getKind() == ZorvanChInfo::kMonitor) {
            return QColor(QStringLiteral("#808080"));
        }
        return s != 0 ? onLit : onDark;
    default:
        // Follows the handled shade instead of the state: paintPlate darkens the face before it
        // writes, so the text has to be pale then.
        return QColor(isHandled() ? QStringLiteral("#dfdfdf") : QStringLiteral("#1c1c1c"));
    }
}

void Widget_ChNamePlate::paintEvent(QPaintEvent*)
{
    if (m_cache != nullptr && !m_cache->isNull() && UIWidgets::paintCachesEnabled()) {
        if (m_dirty || m_cache->size() != size()) {
            if (m_cache->size() != size()) {
                *m_cache = QPixmap(size());
            }
            // A new pixmap has undefined content and a reused one still holds the old plate, which
            // would show through transparent parts of the pictures.
            m_cache->fill(Qt::transparent);
            // Lives only in this block, so painting on the pixmap has ended before it is copied to
            // the widget.
            QPainter cachePainter(m_cache.get());
            paintPlate(cachePainter, QRect(QPoint(0, 0), size()));
            m_dirty = false;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, *m_cache);
        return;
    }
    // Without the cache the plate is drawn afresh on every paint event. m_dirty is left alone
    // here, so a change made meanwhile still rebuilds the pixmap once caching is on again.
    QPainter painter(this);
    paintPlate(painter, rect());
}

// Draws from back to front, and the order carries meaning. The handled shade lies over the face
// only, so bar, icon and texts keep full brightness, while the disabled shade comes after them and
// dims them too. The corner pictures come last and cover everything in their quarter.
void Widget_ChNamePlate::paintPlate(QPainter& painter, const QRect& vp)
{
    const PlateStyle& st = kPlateStyles[m_style];
    const int s = std::max(state(), 0);
    // A state with no registered face, such as state 1 in the kNormal style, gets the empty face.
    // A negative state has already been turned into 0.
    if (s >= stateCount()) {
        (void)UIWidgets::drawEmptyFace(painter, vp);
    } else {
        // The face images were interned when the states were added.
        const QString face = m_imagePrefix + (m_popup ? QLatin1String("_popup") : QLatin1String("_main")) +
                             (m_style == kNormal || s != 0 ? QLatin1String("_on") : QLatin1String("_off"));
        (void)UIWidgets::drawPixmap(painter, vp.topLeft(), face);
        if (m_style == kExpansionOmni) {
            (void)UIWidgets::drawPixmap(painter, vp.topLeft() + QPoint(0, 13), m_imagePrefix + QLatin1String("_omni"));
        }
    }
    // modelValueChangedEvent compares against this to skip needless redraws.
    m_paintedState = s;
    if (isHandled()) {
        painter.setOpacity(0.3);
        painter.fillRect(vp, Qt::black);
        painter.setOpacity(1.0);
    }
    if (!(m_channel.getKind() == ZorvanChInfo::kNone && m_style == kSmall)) {
        int barY = st.barY;
        // The bar of the expansion styles moves down from 79 in the table to 90 when the state is
        // nonzero.
        if ((m_style == kExpansion || m_style == kExpansionOmni) && state() != 0) {
            barY = 90;
        }
        (void)UIWidgets::drawPixmap(painter, QPoint(st.barX, barY), colourBarImage());
    }
    if (st.hasIcon) {
        QColor pale;
        (void)getChannelColor(pale, variantText(colour()), 1);
        QPixmap iconPixmap;
        // A failed lookup simply leaves the icon out. The position depends on the picture's real
        // width, so it can be worked out only after loading.
        if (!hlib_failed(getChannelIconPixmap(iconPixmap, variantText(icon()), 1, pale))) {
            painter.drawPixmap(QPoint(iconLeft(iconPixmap.width()), st.iconY), iconPixmap);
        }
    }
    const QColor textColor = textColour();
    const QString chText = channelText();
    if (!chText.isEmpty()) {
        (void)UIWidgets::drawText(painter, QRect(vp.x() + st.textX, vp.y() + st.textY, vp.width(), st.chHeight + 4),
                                  chText, st.chFont, textColor, 1);
    }
    const QString nameText = displayName();
    if (!nameText.isEmpty()) {
        const QRect r(vp.x() + st.textX, st.nameY, vp.width() - 2 * st.textX, st.nameHeight + 4);
        const int font = nameFontFor(nameText);
        // A name that fits comes back unchanged, and the comparison below uses that to draw whole
        // and shortened names with different flags.
        const QString elided = UIWidgets::elideText(nameText, font, r.width(), QStringLiteral(".."));
        (void)UIWidgets::drawText(painter, r, elided, font, textColor, elided == nameText ? 132 : 1);
    }
    if (m_style == kWithPan && m_focusMark) {
        (void)UIWidgets::drawPixmap(painter, QPoint(68, 60),
                                    isHandled() ? QStringLiteral(":/Common/Button/bt_jump_off_handled")
                                                : QStringLiteral(":/Common/Button/bt_jump_off"));
    }
    if (!isEnabled()) {
        painter.setOpacity(0.3);
        painter.fillRect(vp, Qt::black);
        painter.setOpacity(1.0);
    }
    if (m_cornerMask != 0) {
        QString corner = m_imagePrefix + (m_popup ? QLatin1String("_popup") : QLatin1String("_main"));
        // Only the expansion styles have separate corner pictures for their on and off faces.
        if (m_style == kExpansion || m_style == kExpansionOmni) {
            corner += state() != 0 ? QLatin1String("_on") : QLatin1String("_off");
        }
        corner += QLatin1String("_frame_round");
        QPixmap scratch;
        const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, corner);
        if (!picture.isNull()) {
            const int hw = static_cast<int>(vp.width() * 0.5);
            const int hh = static_cast<int>(vp.height() * 0.5);
            const QRect quarters[4] = {QRect(0, 0, hw, hh), QRect(hw, 0, hw, hh), QRect(0, hh, hw, hh),
                                       QRect(hw, hh, hw, hh)};
            // Bits 0 to 3 stand for top left, top right, bottom left and bottom right. On an 88 by
            // 100 plate each quarter is 44 by 50, and mask 12 draws the two starting at y 50.
            // Source and target rectangles are the same, so the corner picture must be laid out at
            // the plate's size.
            for (int bit = 0; bit < 4; ++bit) {
                if ((m_cornerMask & (1 << bit)) != 0) {
                    painter.drawPixmap(quarters[bit], picture, quarters[bit]);
                }
            }
        }
    }
}

}  // namespace ZORVAN
