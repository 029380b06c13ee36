/*
 * Shows a scrollable row of channel strips, grouped in pages of eight. The constructor builds a
 * strip for each channel in advance and parks it in m_parked; setStrips moves strips between that
 * map and m_strips, which holds the row in order. A strip belongs to one of the two at a time: the
 * map owns its strips outright, while those in the row are children of m_content. Static helpers
 * turn a place number and margin into positions, and setStrips, placeStrips and resizeEvent must
 * use the same ones to agree. A ticker refreshes the meters of strips in view and is stopped while
 * the row is rebuilt.
 */
#include "Strip/widget_EditorChStripUnit.h"

#include "Strip/widget_EditorChStrip.h"
#include "Views/view_EditorFace.h"

#include "Widget_ScrollBar.h"
#include "ZorvanMeterTicker.h"

#include "gui_PALabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>

namespace ZORVAN {

namespace {

// Width of the shade pictures over the row's ends.
constexpr int kEcuShadeWidth = 12;

// The tables are static because the descriptors hold plain pointers to the face data. The
// constructor finds the widgets again by the names given here, so a name must be changed in both
// places; the kZwEnd row closes the list.
const ZorvanWidgetDescriptor* ecuTable()
{
    static const UIWidgets::FaceProperty content = {HVariant(static_cast<std::int32_t>(0)), 1, "black"};
    // A dark track under the whole row, so the bar reads as one on the
    // black strip area.
    static const ScrollBarProperty bar = {
        nullptr, 1, {HVariant(), 1, "#2b2b2b"}, {HVariant(), 1, "#2b2b2b"}, 4, 0, false, 1.0f,
        {HVariant(), 0, "white", nullptr, nullptr, 2, ":/Editor/ChStrip/chstrip_scrollbar",
         ":/Editor/ChStrip/chstrip_scrollbar"},
        0};
    static const UIWidgets::FaceProperty shadeLeft = {HVariant(static_cast<std::int32_t>(0)), 3,
                                                      ":/Editor/ChStrip/chstrip_shade_l"};
    static const UIWidgets::FaceProperty shadeRight = {HVariant(static_cast<std::int32_t>(0)), 3,
                                                       ":/Editor/ChStrip/chstrip_shade_r"};
    static const ZorvanWidgetDescriptor table[] = {
        {kZwBase, "CONTENT_BASE", 0, 0, 0, 0, 210, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &content, nullptr},
        {kZwScrollBar, "CH_SCROLL_BAR", 0, 12, 210, 0, 10, nullptr, nullptr, nullptr, true, true, false, nullptr,
         nullptr, &bar, nullptr},
        {kZwBase, "chstrip_base_shade_l", 0, 0, 0, kEcuShadeWidth, 210, nullptr, nullptr, nullptr, false, false, false, nullptr,
         nullptr, &shadeLeft, nullptr},
        {kZwBase, "chstrip_base_shade_r", 0, 0, 0, kEcuShadeWidth, 210, nullptr, nullptr, nullptr, false, false, false, nullptr,
         nullptr, &shadeRight, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

bool ecuHasChannel(const ZorvanChInfo& channel)
{
    return channel.isValid() && channel.getKind() > ZorvanChInfo::kRollOut;
}

// Same kind and index, element codes equal but for the stereo bit.
bool ecuSameChannel(const ZorvanChInfo& a, const ZorvanChInfo& b)
{
    return a.getKind() == b.getKind() && a.getIndex() == b.getIndex() &&
           (a.getElement() & ~ZorvanChInfo::kStereoFlag) == (b.getElement() & ~ZorvanChInfo::kStereoFlag);
}

// Folds invalid channels into one key, so blank places share a single parked strip however their
// channel was written.
ZorvanChInfo ecuKey(const ZorvanChInfo& channel)
{
    return channel.isValid() ? channel : ZorvanChInfo(ZorvanChInfo::kNone, -1);
}

}  // namespace

// Decides between a fling and a slow release. Movement beyond kFlingDistance since the newest
// sample is left to the base class; otherwise the row settles on a page. With fewer than three
// samples d stays 0, which counts as slow.
void widget_EditorStripScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    // The history holds the newest sample first.
    int d = 0;
    if (pointHistory.size() >= 3) {
        d = along(event->pos()) - along(pointHistory.first());
    }
    if (std::abs(d) > kFlingDistance) {
        UIWidgets::PAScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The base handler isn't called on this path, so the end of the drag is carried out here,
    // before the snap starts its own movement.
    Q_EMIT released();
    pointerDown = false;
    setHandled(false);
    (void)endScroll();
    snapToNearestPage();
}

// Does nothing when the offset is already on a page, which avoids an animation without movement.
void widget_EditorStripScrollArea::snapToNearestPage()
{
    const int page = nearestPage() * static_cast<int>(stepSize());
    if (page != offsetValue()) {
        setOffsetValueWithAnimated(page, animationDuration());
    }
}

// Shares the space left over by the whole pages that fit between both sides, within 0 to 10. The 8
// is added because the last page needs no gap after it: a width of 2 * kPage - 8 holds two pages
// with margin 0, and 12 pixels more give a margin of 6.
int Widget_EditorChStripUnit::fittedMargin(int width)
{
    const int pages = std::max(1, (width + 8) / kPage);
    const int span = kPage * pages - 8;
    return std::max(0, std::min(10, (width - span) / 2));
}

// Finds how much of the width can be used without showing part of a strip, and through lastEnd,
// which may be null, where the last whole strip ends. The search starts at place 1, so place 0
// counts as shown however narrow the width is.
int Widget_EditorChStripUnit::shownWidth(int width, int margin, int* lastEnd)
{
    if (lastEnd != nullptr) {
        *lastEnd = width - margin;
    }
    // The places in order; the first that does not end (with the right
    // margin) inside the width is the one a wider row would cut. The row
    // then ends after the place before it and as much of the margin as the
    // gap to the cut place leaves.
    for (int index = 1;; ++index) {
        const QRect place = placeRect(index, margin, 1);
        // The next place starts beyond the edge, so nothing is cut and the full width stands;
        // lastEnd keeps the value set at the top.
        if (place.x() >= width) {
            return width;
        }
        if (place.x() + place.width() + margin > width) {
            const QRect before = placeRect(index - 1, margin, 1);
            const int end = before.x() + before.width();
            if (lastEnd != nullptr) {
                *lastEnd = end;
            }
            // If the last whole place ends at 400 and the cut one starts at 408, a margin of 10 is
            // reduced to 8: the result is 408 and lastEnd is 400.
            return end + std::min(margin, place.x() - end);
        }
    }
}

// Steps to the next page boundary and, from the end, back to the start. It fails when the whole
// row already fits.
HResult Widget_EditorChStripUnit::showNextPage()
{
    if (m_content == nullptr || m_scrollArea->width() >= m_content->width()) {
        return 0x80000000u;
    }
    const int last = m_content->width() - m_scrollArea->width();
    const int o = m_scrollArea->offsetValue();
    // From one and a half pages the next stop is page 2, not two and a half. The last stop is
    // limited to the end of the content, which need not be a page boundary.
    const int next = o >= last ? 0 : std::min(last, (o / kPage + 1) * kPage);
    (void)m_scrollArea->stopScrolling(false);
    m_scrollArea->setOffsetValue(next);
    return 0;
}

bool Widget_EditorChStripUnit::eventFilter(QObject* watched, QEvent* event)
{
    // Letting go of the scroll bar's knob settles the row on a page too.
    if (watched == m_scrollBar && event->type() == QEvent::MouseButtonRelease) {
        // A filter sees the release before the scroll bar does, so the snap is put off until the
        // event loop runs again and the bar has handled it. With m_scrollArea as context, the call
        // is dropped if the area is destroyed first.
        QTimer::singleShot(0, m_scrollArea, [area = m_scrollArea] { area->snapToNearestPage(); });
    }
    return UIWidgets::PAWidget::eventFilter(watched, event);
}

// Each full group of eight adds a gap of 8 pixels: place 9 starts at margin + 9 * kPitch + 8.
QRect Widget_EditorChStripUnit::placeRect(int index, int margin, int height)
{
    return QRect(margin + kPitch * index + 8 * (index / 8), 0, 50, height);
}

// Fewer than eight places take just their own width. From eight on, the width is rounded up to
// whole pages, so 9 places are as wide as 16 and the last page can scroll fully into view; the 8
// taken off is the gap that would follow it.
int Widget_EditorChStripUnit::contentWidth(int places, int margin)
{
    if (places <= 0) {
        return 2 * margin;
    }
    if (places < 8) {
        return 2 * margin + kPitch * places;
    }
    return kPage * ((places + 7) / 8) - 8 + 2 * margin;
}

// The scroll area has to exist before the table is built and its widgets are looked up, since the
// content and bar are then attached to it. The later methods allow for lookups that found nothing.
Widget_EditorChStripUnit::Widget_EditorChStripUnit(QWidget* parent, bool shaded)
    : UIWidgets::PAWidget(parent), m_shaded(shaded)
{
    m_scrollArea = new widget_EditorStripScrollArea(this);
    (void)EditorViewSupport::buildTable(this, ecuTable());
    setObjectName(QStringLiteral("Widget_EditorChStripUnit"));
    (void)setOpaque(false);
    m_content = findChild<UIWidgets::PABase*>(QStringLiteral("CONTENT_BASE"));
    m_scrollBar = findChild<Widget_ScrollBar*>(QStringLiteral("CH_SCROLL_BAR"));
    m_shadeLeft = findChild<UIWidgets::PABase*>(QStringLiteral("chstrip_base_shade_l"));
    m_shadeRight = findChild<UIWidgets::PABase*>(QStringLiteral("chstrip_base_shade_r"));
    m_meterTicker = new ZorvanMeterTicker(this, kMeterMs, [this] { refreshVisibleMeters(); });
    if (m_content != nullptr) {
        m_scrollArea->setGeometry(0, 0, width(), m_content->height());
        (void)m_scrollArea->setOrientation(1);
        (void)m_scrollArea->setContent(m_content);
        (void)m_scrollArea->setStepSize(kPage);
        (void)m_scrollArea->setAnimationDuration(200);
        (void)m_scrollArea->setOpaque(false);
        if (m_scrollBar != nullptr) {
            // The bar is built vertical and turned: its knob would keep no
            // size across a horizontal bar and never show.
            if (m_scrollBar->knobHeight < kScrollKnobThickness) {
                (void)m_scrollBar->setKnobSize(m_scrollBar->knobWidth, kScrollKnobThickness);
            }
            (void)m_scrollBar->setBuddy(m_scrollArea);
            m_scrollBar->raise();
            m_scrollBar->installEventFilter(this);
        }
        setShadesVisible(m_shaded);
    }
    // One strip per channel of the model, parked until a bank shows it.
    struct Row {
        // step is the index distance between neighbouring strips of a kind. For the rows with step
        // 2, the fourth strip (i = 3) stands for channel index 6.
        std::int32_t kind;
        std::int32_t count;
        std::int32_t step;
    };
    const Row rows[] = {
        {ZorvanChInfo::kInput, ZorvanChInfo::getInputChannelCount(), 1},
        {ZorvanChInfo::kInput2, ZorvanChInfo::getInputChannel2Count(), 1},
        {ZorvanChInfo::kStIn, ZorvanChInfo::getStInChannelCount(true), 2},
        {ZorvanChInfo::kFxRtn, ZorvanChInfo::getFxRtnChannelCount(true), 2},
        {ZorvanChInfo::kDCA, ZorvanChInfo::getDCACount(), 1},
        {ZorvanChInfo::kGroup, ZorvanChInfo::getGroupCount(true), 2},
        {ZorvanChInfo::kMix, ZorvanChInfo::getMixCount(), 1},
        {ZorvanChInfo::kStMix, ZorvanChInfo::getStMixCount(true), 2},
        {ZorvanChInfo::kMonitor, ZorvanChInfo::getMonitorCount(true), 2},
        {ZorvanChInfo::kMono, ZorvanChInfo::getMonoCount(), 1},
        {ZorvanChInfo::kStereo, ZorvanChInfo::getStereoCount(true), 2},
    };
    for (const Row& row : rows) {
        for (std::int32_t i = 0; i < row.count; ++i) {
            parkStrip(buildStrip(ZorvanChInfo(row.kind, i * row.step), false));
        }
    }
    // One blank strip is kept ready too, for places without a channel.
    parkStrip(buildStrip(ZorvanChInfo(ZorvanChInfo::kNone, -1), false));
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), 0, false);
}

// Parked strips have no parent, so Qt would not delete them. Those in the row go with m_content.
// The timer stops first because its callback walks m_strips.
Widget_EditorChStripUnit::~Widget_EditorChStripUnit()
{
    stopMeterTimer();
    for (auto& entry : m_parked) {
        delete entry.second;
    }
    m_parked.clear();
}

Widget_EditorChStrip* Widget_EditorChStripUnit::buildStrip(const ZorvanChInfo& channel, bool masterSlot)
{
    ++m_built;
    QWidget* parent = m_content != nullptr ? static_cast<QWidget*>(m_content) : this;
    auto* strip = new Widget_EditorChStrip(parent, ecuKey(channel).encode(), masterSlot);
    strip->hide();
    return strip;
}

// Only looks: the strip stays in the map and must not be deleted or placed by the caller.
// takeStrip is the call that hands it over.
Widget_EditorChStrip* Widget_EditorChStripUnit::parkedStrip(const ZorvanChInfo& channel) const
{
    const auto it = m_parked.find(ecuKey(channel));
    return it == m_parked.end() ? nullptr : it->second;
}

// Takes the strip over; the caller must not use the pointer afterwards. If its key is already
// parked, as with a second blank strip, the newcomer is deleted on the spot.
void Widget_EditorChStripUnit::parkStrip(Widget_EditorChStrip* strip)
{
    if (strip == nullptr) {
        return;
    }
    const ZorvanChInfo key = ecuKey(strip->channel());
    if (m_parked.find(key) == m_parked.end()) {
        strip->hide();
        strip->setParent(nullptr);
        m_parked.emplace(key, strip);
    } else {
        delete strip;
    }
}

// Hands a hidden strip to the caller, who must give it a parent and a place. A parked strip leaves
// the map, so it can't be given out twice; if there is none, a new one is built.
Widget_EditorChStrip* Widget_EditorChStripUnit::takeStrip(const ZorvanChInfo& channel, int place)
{
    // In master mode 1, the fifth place always gets a new strip: the master role is passed at
    // construction, and the strips parked in advance were built without it.
    if (masterMode == 1 && place == 4) {
        return buildStrip(channel, true);
    }
    const auto it = m_parked.find(ecuKey(channel));
    if (it != m_parked.end()) {
        Widget_EditorChStrip* strip = it->second;
        m_parked.erase(it);
        return strip;
    }
    return buildStrip(channel, false);
}

void Widget_EditorChStripUnit::setShadesVisible(bool visible)
{
    m_shaded = visible;
    if (m_shadeLeft != nullptr) {
        m_shadeLeft->setVisible(visible);
    }
    if (m_shadeRight != nullptr) {
        m_shadeRight->setVisible(visible);
    }
    placeShades();
}

// Lays the shades over the margins, above the strips and clear of the 10-pixel scroll bar. Their
// width is held to the margin, so they never cover a strip.
void Widget_EditorChStripUnit::placeShades()
{
    const int h = std::max(0, height() - 10);
    const int w = std::min(kEcuShadeWidth, margin());
    if (m_shadeLeft != nullptr) {
        m_shadeLeft->setGeometry(0, 0, w, h);
        m_shadeLeft->raise();
    }
    if (m_shadeRight != nullptr) {
        // Over the margin after the last whole strip only.
        int lastEnd = 0;
        const int shown = shownWidth(width(), margin(), &lastEnd);
        // Where shownWidth has cut the right margin from 10 to 8, the shade shrinks to 8 as well.
        const int right = std::max(0, std::min(w, shown - lastEnd));
        m_shadeRight->setGeometry(shown - right, 0, right, h);
        m_shadeRight->raise();
    }
}

void Widget_EditorChStripUnit::stopMeterTimer()
{
    if (m_meterTicker != nullptr) {
        m_meterTicker->stop();
    }
}

// Call this after m_content has its new width, because that width decides whether the bar is shown
// at all.
void Widget_EditorChStripUnit::placeScrollBar()
{
    if (m_scrollBar == nullptr || m_content == nullptr) {
        return;
    }
    const int m = margin();
    m_scrollBar->setGeometry(m, m_content->height(), shownWidth(width(), m) - 2 * m, 10);
    (void)m_scrollBar->setBuddy(m_scrollArea);
    m_scrollBar->setVisible(m_scrollArea->width() < m_content->width());
}

// Brings the row to the given list. With an unchanged count, only differing places are exchanged
// and the scroll offset is left alone; otherwise all strips are parked and the row is built anew
// from offset 0. The ticker is stopped throughout, and after an empty list it stays stopped.
HResult Widget_EditorChStripUnit::setStrips(const std::vector<EditorStripEntry>& list)
{
    if (m_content == nullptr) {
        return 0x80000000u;
    }
    stopMeterTimer();
    const int m = margin();
    const int h = m_content->height();
    if (list.size() == m_strips.size() && !list.empty()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ZorvanChInfo wanted = ecuKey(list[i].channel);
            if (!ecuSameChannel(m_strips[i]->channel(), wanted)) {
                // The wanted channel further right gives its strip up first,
                // so that no channel is ever shown twice.
                for (std::size_t j = list.size() - 1; j > i; --j) {
                    if (ecuSameChannel(m_strips[j]->channel(), wanted)) {
                        Widget_EditorChStrip* blank = takeStrip(ZorvanChInfo(ZorvanChInfo::kNone, -1),
                                                                static_cast<int>(j));
                        Widget_EditorChStrip* old = m_strips[j];
                        parkStrip(old);
                        blank->setParent(m_content);
                        blank->setGeometry(placeRect(static_cast<int>(j), m, h));
                        m_strips[j] = blank;
                        break;
                    }
                }
                Widget_EditorChStrip* strip = takeStrip(wanted, static_cast<int>(i));
                parkStrip(m_strips[i]);
                strip->setParent(m_content);
                m_strips[i] = strip;
            }
            Widget_EditorChStrip* strip = m_strips[i];
            strip->setPositionCode(list[i].positionCode);
            strip->setGeometry(placeRect(static_cast<int>(i), m, h));
            // A strip just taken from the map is hidden, since parking and setParent both hide it,
            // and needs show(). One that stayed in view is refreshed instead. isVisible() is also
            // false while a parent is hidden, so show() is used then too.
            if (strip->isVisible()) {
                (void)strip->refreshStrip();
            } else {
                strip->show();
            }
        }
        // The count is the same here, so the content's width can only have changed through the
        // margin.
        if (m != m_laidMargin) {
            m_content->resize(contentWidth(static_cast<int>(list.size()), m), h);
            m_laidMargin = m;
            placeScrollBar();
        }
    } else {
        for (Widget_EditorChStrip* strip : m_strips) {
            parkStrip(strip);
        }
        m_strips.clear();
        m_scrollArea->setOffsetValue(0);
        if (list.empty()) {
            return 0;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            Widget_EditorChStrip* strip = takeStrip(ecuKey(list[i].channel), static_cast<int>(i));
            strip->setParent(m_content);
            strip->setPositionCode(list[i].positionCode);
            strip->setGeometry(placeRect(static_cast<int>(i), m, h));
            strip->show();
            m_strips.push_back(strip);
        }
        m_content->resize(contentWidth(static_cast<int>(list.size()), m), h);
        m_laidMargin = m;
        placeScrollBar();
    }
    (void)scrollToSelected();
    // The strips just placed show their meters now; further passes follow
    // meter data.
    refreshVisibleMeters();
    m_meterTicker->start();
    return 0;
}

// Brings the selected channel into view if it is in the row and not wholly visible. Without a
// match, master mode 1 falls back to the first strip that has a channel; otherwise the row stays
// where it is.
HResult Widget_EditorChStripUnit::scrollToSelected()
{
    int found = -1;
    const bool bound = slotCount() > 0 && modelData(0) != nullptr;
    const ZorvanChInfo selected(bound ? static_cast<std::uint32_t>(intValue(0)) : 0u);
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        const ZorvanChInfo& c = m_strips[i]->channel();
        if (ecuHasChannel(c) && bound && ecuSameChannel(c, selected)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found < 0 && masterMode == 1) {
        for (std::size_t i = 0; i < m_strips.size(); ++i) {
            if (ecuHasChannel(m_strips[i]->channel())) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    if (found < 0) {
        return 0;
    }
    const int x = m_strips[static_cast<std::size_t>(found)]->x();
    const int o = m_scrollArea->offsetValue();
    // The right limit leaves out the margin. A strip is 50 wide, so x + 49 is its last column, and
    // both ends must lie within the limits.
    const int e = o + shownWidth(width(), margin()) - margin();
    if (x < o || x + 49 > e) {
        // Jumps by whole pages rather than just far enough: place 19 is on page 2, so the offset
        // becomes 2 * kPage.
        m_scrollArea->setOffsetValue(kPage * (found / 8));
    }
    return 0;
}

HResult Widget_EditorChStripUnit::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAWidget::modelValueChangedEvent(slot, data);
    if (slot == 0) {
        (void)scrollToSelected();
    }
    return r;
}

// Passes the refresh only to strips that touch the visible span, widened a little at both ends. At
// offset 0 with width 400 and margin 6, the span is -10 to 402: a strip at x 402 is refreshed, one
// at 410 is not.
void Widget_EditorChStripUnit::refreshVisibleMeters()
{
    const int o = m_scrollArea->offsetValue();
    const int from = o - 10;
    const int to = o - 10 + width() + 2 * margin();
    for (Widget_EditorChStrip* strip : m_strips) {
        const int x = strip->x();
        if (x + 49 >= from && x <= to) {
            (void)strip->refreshMeters();
        }
    }
}

// The black also fills the part to the right of the scroll area when shownWidth is less than the
// full width.
void Widget_EditorChStripUnit::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// Moves the existing strips to a changed margin without exchanging any. The margin is recorded
// even for an empty row, so that resizeEvent doesn't come back here at each step.
void Widget_EditorChStripUnit::placeStrips()
{
    const int m = margin();
    m_laidMargin = m;
    if (m_content == nullptr || m_strips.empty()) {
        return;
    }
    const int h = m_content->height();
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        m_strips[i]->setGeometry(placeRect(static_cast<int>(i), m, h));
    }
    m_content->resize(contentWidth(static_cast<int>(m_strips.size()), m), h);
}

void Widget_EditorChStripUnit::resizeEvent(QResizeEvent* /*event*/)
{
    const int w = width();
    const int h = height();
    const int m = margin();
    if (m_content != nullptr) {
        // The height must be set before placeStrips runs, because that takes the strips' height
        // from the content.
        m_content->resize(m_content->width(), h - 10);
        if (m != m_laidMargin) {
            placeStrips();
        }
        // Read before the new geometry and set again after it, so that resizing doesn't move the
        // row to another page.
        const int offset = m_scrollArea->offsetValue();
        m_scrollArea->setGeometry(0, 0, shownWidth(w, m), h - 10);
        m_scrollArea->setOffsetValue(offset);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->setGeometry(m, h - 10, shownWidth(w, m) - 2 * m, 10);
        (void)m_scrollBar->setBuddy(m_scrollArea);
        // Compares with the scroll area's new width, so it has to follow the setGeometry call
        // above.
        m_scrollBar->setVisible(m_content != nullptr && m_scrollArea->width() < m_content->width());
    }
    // When the margin is unchanged, placeStrips was skipped, and this is the step that gives the
    // strips their new height.
    for (Widget_EditorChStrip* strip : m_strips) {
        strip->resize(50, h - 10);
    }
    placeShades();
}

}  // namespace ZORVAN
