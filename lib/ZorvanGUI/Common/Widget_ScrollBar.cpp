/*
 * Keeps a scroll bar's knob and its buddy's scroll offset in step, in both directions. The buddy's
 * signals lead to offsetChangedFromBuddy and contentResizedBuddy, which turn sizes and offset into
 * knob place and length; a change of the slider's own position runs offsetChangedOwn, which turns
 * it back into an offset. Orientation 1 is horizontal and 2 vertical; a vertical bar counts
 * positions from the bottom up, so both conversions mirror it and offset 0 stands at full travel.
 * The buddy is held weakly, so these steps first check that it and its content exist.
 */
#include "Widget_ScrollBar.h"

#include "gui_Painting.h"

#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

// The slider's shortest travel: a knob longer than its bar less this would
// stick out of the bar.
constexpr int kSbMinTravel = 2;

}  // namespace

int Widget_ScrollBar::knobLengthFor(int barLength, int visible, int content)
{
    // From here on the bar is at least 3 pixels long, so longest is at least 1 and the clamp below
    // never gives an empty knob.
    if (barLength <= kSbMinTravel) {
        return 1;
    }
    const int shortest = std::min(kMinKnob, std::max(1, barLength / 2));
    const int longest = barLength - kSbMinTravel;
    // The product is formed in 64 bits, so a long bar and a large view cannot overflow it. A bar
    // of 200 showing 100 of 400 gets 50; a bar of 100 showing 50 of 200 has a share of 25 and is
    // raised to 30.
    const int share = content > 0 ? static_cast<int>(static_cast<long long>(barLength) * visible / content) : barLength;
    return std::min(std::max(share, shortest), longest);
}

Widget_ScrollBar::Widget_ScrollBar(QWidget* parent, int holdTime, const QRect& geometry, int orientation,
                                   int knobSize, UIWidgets::PAScrollArea* buddy)
    : UIWidgets::PASlider2(parent, holdTime), m_buddy(buddy), m_knobThickness(std::max(knobSize, 0))
{
    bound = false;
    setGeometry(geometry);
    connectBuddy();
    (void)connect(this, &UIWidgets::PASlider2::positionChanged, this, &Widget_ScrollBar::offsetChangedOwn);
    (void)setOrientation(orientation);
    // Until a buddy gives the share shown, a horizontal knob has the
    // shortest length and a vertical one none.
    if (orientation == 1) {
        (void)setKnobSize(knobLengthFor(geometry.width(), 0, 1), knobThickness());
    } else {
        (void)setKnobSize(knobThickness(), 0);
    }
    // Start of the content: the top of a vertical bar is position travel, the left end of a
    // horizontal one is 0.
    setPosition(orientation == 2 ? travel : 0);
    updateKnobLength();
}

Widget_ScrollBar::~Widget_ScrollBar()
{
    // A handle that was never connected is harmless here, so a bar without a buddy needs no check.
    QObject::disconnect(m_offsetConnection);
    QObject::disconnect(m_resizeConnection);
}

int Widget_ScrollBar::along(const QWidget* w) const { return orientation() == 1 ? w->width() : w->height(); }

int Widget_ScrollBar::knobThickness() const
{
    const int bar = orientation() == 1 ? height() : width();
    return m_knobThickness > 0 ? std::min(m_knobThickness, bar) : bar;
}

void Widget_ScrollBar::resizeEvent(QResizeEvent* event)
{
    UIWidgets::PASlider2::resizeEvent(event);
    // With a buddy both length and place are worked out again. Without one the knob keeps its
    // length unless the new bar's shortest knob is smaller: 30 on a bar cut to 40 becomes 20, and
    // it does not grow back.
    if (m_buddy != nullptr && m_buddy->content() != nullptr) {
        contentResizedBuddy();
        return;
    }
    const bool horizontal = orientation() == 1;
    (void)setKnobSize(horizontal ? std::min(knobWidth, knobLengthFor(width(), 0, 1)) : knobThickness(),
                      horizontal ? knobThickness() : std::min(knobHeight, knobLengthFor(height(), 0, 1)));
}

void Widget_ScrollBar::connectBuddy()
{
    if (m_buddy == nullptr) {
        return;
    }
    m_offsetConnection = connect(m_buddy.data(), &UIWidgets::PAScrollArea::offsetChanged, this,
                                 &Widget_ScrollBar::offsetChangedFromBuddy);
    m_resizeConnection = connect(m_buddy.data(), &UIWidgets::PAScrollArea::contentResized, this,
                                 &Widget_ScrollBar::contentResizedBuddy);
}

HResult Widget_ScrollBar::setBuddy(UIWidgets::PAScrollArea* buddy)
{
    // Cut before connectBuddy stores new handles over these; otherwise the old buddy would go on
    // moving this bar.
    QObject::disconnect(m_offsetConnection);
    QObject::disconnect(m_resizeConnection);
    m_buddy = buddy;
    if (m_buddy != nullptr) {
        connectBuddy();
        updateKnobLength();
    }
    return 0;
}

void Widget_ScrollBar::updateKnobLength()
{
    if (m_buddy == nullptr || m_buddy->content() == nullptr) {
        return;
    }
    const int own = along(this);
    const int visible = along(m_buddy.data());
    const int content = along(m_buddy->content());
    const bool horizontal = orientation() == 1;
    // Across the bar, also on a bar turned after it was made: the size asked
    // for, at most the bar's thickness.
    const int across = knobThickness();
    // Everything fits, so there is nothing to scroll: the knob is hidden and its length along the
    // bar is 0. Empty content ends here too.
    if (visible >= content) {
        (void)setKnobVisible(false);
        (void)setKnobSize(horizontal ? 0 : across, horizontal ? across : 0);
        return;
    }
    const int length = knobLengthFor(own, visible, content);
    (void)setKnobVisible(true);
    (void)setKnobSize(horizontal ? length : across, horizontal ? across : length);
}

void Widget_ScrollBar::offsetChangedFromBuddy()
{
    if (m_buddy == nullptr || m_buddy->content() == nullptr) {
        return;
    }
    // The offset runs from 0 to range, the part of the content that does not fit. With range 300,
    // travel 150 and offset 100, a horizontal knob goes to 50 and a vertical one to 150 - 50 =
    // 100.
    const int range = along(m_buddy->content()) - along(m_buddy.data());
    const int T = travel;
    const int offset = m_buddy->offsetValue();
    int p = 0;
    if (range <= 0) {
        p = orientation() == 2 ? T : 0;
    } else if (orientation() == 2) {
        p = T - offset * T / range;
    } else {
        p = offset * T / range;
    }
    setPosition(p);
}

void Widget_ScrollBar::contentResizedBuddy()
{
    if (m_buddy == nullptr || m_buddy->content() == nullptr) {
        return;
    }
    // The place is scaled to travel, so the knob gets its new size first.
    updateKnobLength();
    offsetChangedFromBuddy();
}

void Widget_ScrollBar::offsetChangedOwn()
{
    if (m_buddy == nullptr || m_buddy->content() == nullptr) {
        return;
    }
    const int range = along(m_buddy->content()) - along(m_buddy.data());
    const double T = travel;
    const double p = position();
    // The inverse of offsetChangedFromBuddy: vertical position 100 of travel 150 with range 300
    // gives 100.5, cut to offset 100. Adding 0.5 before the cast rounds to the nearest pixel
    // instead of down.
    const double offset = orientation() == 2 ? (1.0 - p / T) * range + 0.5 : p * range / T + 0.5;
    m_buddy->setOffsetValue(static_cast<std::int32_t>(offset));
}

void Widget_ScrollBar::paintBackground(QPainter& painter) { UIWidgets::PASlider2::paintBackground(painter); }

bool Widget_ScrollBar::hasKnobFace() const
{
    const bool background = knobFace.backgroundType != 0 && knobFace.background != nullptr &&
                            knobFace.background[0] != '\0';
    const bool icon = knobFace.icon != nullptr && knobFace.icon[0] != '\0';
    return background || icon;
}

QRect Widget_ScrollBar::knobArea() const
{
    const int p = position();
    if (orientation() == 2) {
        // The 1 added rounds an odd remainder up: a knob of 6 on a bar 11 wide starts at 3. At
        // full travel the knob's top reaches 0.
        return QRect((width() - knobWidth + 1) / 2, height() - knobHeight - p, knobWidth, knobHeight);
    }
    return QRect(p, (height() - knobHeight + 1) / 2, knobWidth, knobHeight);
}

void Widget_ScrollBar::paintKnob(QPainter& painter)
{
    if (!knobVisible) {
        return;
    }
    QRect r = knobArea();
    if (hasKnobFace()) {
        // The face the widget table gives: a colour, a picture or a
        // nine-patch filling the knob.
        (void)UIWidgets::drawFace(painter, r, knobTextFlags, knobText, knobFace, isHandled());
        return;
    }
    // No face given: the plain scroll bar knob, stretched along the bar.
    const bool vertical = orientation() == 2;
    const QString image = vertical ? QStringLiteral(":/Common/Slider/sld_knob_scrollbar_v")
                                   : QStringLiteral(":/Common/Slider/sld_knob_scrollbar_h");
    const QSize size = UIWidgets::pixmapSize(image);
    if (vertical) {
        // The picture is never widened across the bar: a thicker knob shows it centred, a thinner
        // one squeezes it.
        const int w = std::min(size.width(), r.width());
        r = QRect(r.left() + (r.width() - w) / 2, r.top(), w, r.height());
        (void)UIWidgets::drawVerticalThreePatch(painter, r, image, 10, 10);
    } else {
        const int h = std::min(size.height(), r.height());
        r = QRect(r.left(), r.top() + (r.height() - h) / 2, r.width(), h);
        (void)UIWidgets::drawHorizontalThreePatch(painter, r, image, 10, 10);
    }
}

}  // namespace ZORVAN
