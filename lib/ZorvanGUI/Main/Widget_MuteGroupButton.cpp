/*
 * Draws a mute group's button: a state picture, a fixed label, the group's name and optional
 * rounded corners. Presses, releases, state resets and changes of the state or name values mark
 * the picture as out of date and ask for a repaint; paintEvent then renders the face once into a
 * pixmap and copies that pixmap until the next change. The group number selects both the label and
 * the model address of the name, so a change of group has to refresh the parameters as well as the
 * picture.
 */
#include "Widget_MuteGroupButton.h"

#include "gui_PaintCaches.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

namespace {

// All sizes are pixels. The drawing code adds 4 to labelHeight and nameHeight, so the small
// button's label height of 14 gives a text box 18 high.
struct MgbLayout {
    int width;
    int height;
    int labelX;
    int labelY;
    int labelFont;
    int labelHeight;
    int nameY;
    int nameFont;
    int nameHeight;
};

const MgbLayout kMgbLayouts[2] = {
    {78, 53, 7, 4, 4, 14, 19, 11, 18},
    {88, 76, 6, 19, 8, 20, 39, 13, 22},
};

// Anything but kLarge takes the small layout, the same rule the constructor uses for m_variant.
const MgbLayout& mgbLayout(int variant)
{
    return kMgbLayouts[variant == Widget_MuteGroupButton::kLarge ? 1 : 0];
}

// Indexed by the group number up to and including kMuteSafeIndex, so the table needs an entry for
// each of them.
const char* const kMgbLabels[7] = {"MUTE1", "MUTE2", "MUTE3", "MUTE4", "MUTE5", "MUTE6", "Mute Safe"};

constexpr int kMgbLeftVCentre = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kMgbCentred = Qt::AlignHCenter | Qt::AlignVCenter;

}  // namespace

Widget_MuteGroupButton::Widget_MuteGroupButton(QWidget* parent, int group, int variant, int cornerMask, bool popup,
                                               const QString& imagePrefix, int holdTime)
    : UIWidgets::PAButton(parent, variant == kLarge ? 2u : 0u, QString(), holdTime),
      m_group(group),
      m_variant(variant == kLarge ? kLarge : kSmall),
      m_cornerMask(cornerMask),
      m_popup(popup),
      m_prefix(imagePrefix + (popup ? QLatin1String("_popup") : QLatin1String("_main")))
{
    setObjectName(QStringLiteral("Widget_MuteGroupButton"));
    const MgbLayout& l = mgbLayout(m_variant);
    resize(l.width, l.height);
    // The small button has an off and an on picture for the values 0 and 1. The large one has a
    // single state, value 0, which shows the "_on" picture.
    if (m_variant == kSmall) {
        (void)addState(HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 2, intern(m_prefix + "_off"),
                       nullptr);
        (void)addState(HVariant(std::int32_t(1)), 0, nullptr, nullptr, nullptr, 2, intern(m_prefix + "_on"), nullptr);
    } else {
        (void)addState(HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 2, intern(m_prefix + "_on"), nullptr);
    }
    (void)setParameterName(QStringLiteral("/Setup/MuteMaster:#SEL_GRP/Name:0"), kSlotName, false);
    m_cache = std::make_unique<QPixmap>(size());
}

Widget_MuteGroupButton::~Widget_MuteGroupButton() = default;

// Keeps the UTF-8 bytes in m_pool and returns a pointer into them. The pointer from a temporary
// toUtf8() would dangle as soon as the call ended, while the state faces are still read at each
// rendering.
const char* Widget_MuteGroupButton::intern(const QString& path)
{
    m_pool.push_back(path.toUtf8());
    return m_pool.back().constData();
}

// Fills in the group after the base class has expanded the address: for group 3 the name is read
// from "/Setup/MuteMaster:3/Name:0". The answer is the base class's, whether or not the mark was
// found.
bool Widget_MuteGroupButton::expandAddress(QObject* origin, QString& address)
{
    const bool result = UIWidgets::PAButton::expandAddress(origin, address);
    address.replace(QLatin1String("#SEL_GRP"), QString::number(m_group));
    return result;
}

// The three touch handlers do nothing and do not call PAButton, so its own touch handling is left
// out for this button.
void Widget_MuteGroupButton::touchBeginEvent(QTouchEvent* /*event*/) {}
void Widget_MuteGroupButton::touchUpdateEvent(QTouchEvent* /*event*/) {}
void Widget_MuteGroupButton::touchEndEvent(QTouchEvent* /*event*/) {}

HResult Widget_MuteGroupButton::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAButton::modelValueChangedEvent(slot, data);
    // Slot 0 and the name are what the picture depends on. For them the answer is 0 whatever the
    // base class returned; other slots pass its result on and leave the picture alone.
    if (slot == 0 || slot == kSlotName) {
        (void)markDirty();
        return 0;
    }
    return r;
}

// Marking before the base call works because update() only schedules the painting, which then
// finds the new state. The same holds for release() and clearStateChanged().
HResult Widget_MuteGroupButton::press(std::uint32_t source)
{
    (void)markDirty();
    return UIWidgets::PAButton::press(source);
}

HResult Widget_MuteGroupButton::release(std::uint32_t source)
{
    (void)markDirty();
    return UIWidgets::PAButton::release(source);
}

HResult Widget_MuteGroupButton::clearStateChanged()
{
    (void)markDirty();
    return UIWidgets::PAButton::clearStateChanged();
}

HResult Widget_MuteGroupButton::setMuteGroup(int group)
{
    // Has to be set before the refresh, as expandAddress() reads it to build the name's address.
    m_group = group;
    (void)refreshParameters(false);
    return markDirty();
}

HResult Widget_MuteGroupButton::markDirty()
{
    m_dirty = true;
    update();
    return 0;
}

QString Widget_MuteGroupButton::labelText() const
{
    return m_group >= 0 && m_group <= kMuteSafeIndex ? QLatin1String(kMgbLabels[m_group]) : QString();
}

// Groups 0 and 1 have fixed names, and those from 2 to below kMuteSafeIndex take theirs from the
// model. The safe button, numbers out of range and a missing model value give an empty name.
QString Widget_MuteGroupButton::nameText() const
{
    if (m_group == 0) {
        return QStringLiteral("INPUT");
    }
    if (m_group == 1) {
        return QStringLiteral("FX");
    }
    if (m_group < 2 || m_group >= kMuteSafeIndex) {
        return QString();
    }
    ModelFramework::IModelData* data = modelData(kSlotName);
    if (data == nullptr) {
        return QString();
    }
    const HVariant v = data->getValue();
    return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
}

// Leaves the label's margin on both sides: 78 - 2 * 7 = 64 pixels on the small button, 88 - 2 * 6
// = 76 on the large one.
QRect Widget_MuteGroupButton::nameRect() const
{
    const MgbLayout& l = mgbLayout(m_variant);
    return QRect(l.labelX, l.nameY, width() - 2 * l.labelX, l.nameHeight + 4);
}

// Shortens the name to the width of nameRect(), ending in "..". A shortened name is reported as
// left aligned, a name that fits is centred.
QString Widget_MuteGroupButton::drawnName(bool* leftAligned) const
{
    const MgbLayout& l = mgbLayout(m_variant);
    const QString name = nameText();
    const QString shown = UIWidgets::elideText(name, l.nameFont, nameRect().width(), QStringLiteral(".."));
    if (leftAligned != nullptr) {
        *leftAligned = shown != name;
    }
    return shown;
}

QColor Widget_MuteGroupButton::textColour() const
{
    if (m_variant == kLarge) {
        return QColor(QStringLiteral("#1c1c1c"));
    }
    // Light text goes with the dark looks, off or held down, and dark text with the lit one. A
    // state below 0 counts as off, as it does in paintFace().
    return isHandled() || state() < 1 ? QColor(QStringLiteral("#dfdfdf")) : QColor(QStringLiteral("#1c1c1c"));
}

// The order of the layers matters: the shade of a held button lies under the texts, which keep
// their full colour, while the shade of a disabled one covers them too. The corners come last, so
// no shade darkens them.
void Widget_MuteGroupButton::paintFace(QPainter& painter)
{
    const MgbLayout& l = mgbLayout(m_variant);
    const QRect vp = rect();
    int current = state();
    if (current < 0) {
        current = 0;
    }
    if (const UIWidgets::StateFace* face = stateFaceAt(current)) {
        (void)UIWidgets::drawPixmap(painter, vp.topLeft(), QLatin1String(face->face.background));
    } else {
        (void)UIWidgets::drawEmptyFace(painter, vp);
    }
    m_paintedState = current;
    if (isHandled()) {
        painter.save();
        painter.setOpacity(0.5);
        painter.fillRect(vp, Qt::black);
        painter.restore();
    }
    const QColor colour = textColour();
    if (m_group <= kMuteSafeIndex) {
        (void)UIWidgets::drawText(painter, QRect(l.labelX, l.labelY, vp.width(), l.labelHeight + 4), labelText(),
                                  l.labelFont, colour, kMgbLeftVCentre);
    }
    bool left = false;
    const QString name = drawnName(&left);
    (void)UIWidgets::drawText(painter, nameRect(), name, l.nameFont, colour, left ? kMgbLeftVCentre : kMgbCentred);
    if (!isEnabled()) {
        painter.save();
        painter.setOpacity(0.3);
        painter.fillRect(vp, Qt::black);
        painter.restore();
    }
    if (m_cornerMask != 0) {
        QPixmap scratch;
        const QPixmap& frame =
            UIWidgets::GUIResourceCache::instance().pixmap(scratch, m_prefix + QLatin1String("_frame_round"));
        if (!frame.isNull()) {
            // The right and lower quarters take the odd pixel: a frame 79 wide splits into 39 and
            // 40. Bits 0 to 3 of the mask are top left, top right, bottom left and bottom right,
            // so mask 5 draws the two left corners. The quarters keep their place in the frame
            // picture, so they meet the button's corners only if both have the same size.
            const int hw = frame.width() / 2;
            const int hh = frame.height() / 2;
            const QRect quarters[4] = {QRect(0, 0, hw, hh), QRect(hw, 0, frame.width() - hw, hh),
                                       QRect(0, hh, hw, frame.height() - hh),
                                       QRect(hw, hh, frame.width() - hw, frame.height() - hh)};
            for (int bit = 0; bit < 4; ++bit) {
                if ((m_cornerMask & (1 << bit)) != 0) {
                    painter.drawPixmap(quarters[bit].topLeft(), frame, quarters[bit]);
                }
            }
        }
    }
}

void Widget_MuteGroupButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // A resize makes the old pixmap useless, so it is replaced and rendered again.
    if (m_cache == nullptr || m_cache->size() != size()) {
        m_cache = std::make_unique<QPixmap>(size());
        m_dirty = true;
    }
    // Paints straight to the widget when there is no usable pixmap or caching is off. m_dirty is
    // left as it is, so changes made meanwhile are rendered when the cache is used again.
    if (m_cache->isNull() || !UIWidgets::paintCachesEnabled()) {
        paintFace(painter);
        return;
    }
    if (m_dirty) {
        // Clears the old face first; otherwise it would show through wherever the new one is
        // transparent. The cache's painter ends with this block, before the pixmap is drawn to the
        // widget.
        m_cache->fill(Qt::transparent);
        QPainter cachePainter(m_cache.get());
        paintFace(cachePainter);
        m_dirty = false;
    }
    painter.drawPixmap(0, 0, *m_cache);
}

}  // namespace ZORVAN
