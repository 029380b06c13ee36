// The overview's table of channel bars: cells and their cache, the table
// for the current bank, levelling, scrolling, selection, the overview modes
// with the HOME key, and the drags and encoder turns.
#include "View_Overview.h"

#include "Widget_ChBar.h"
#include "Widget_ScrollBar.h"
#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"

#include "ZorvanChStripCollection.h"
#include "ZorvanMMSLinkControl.h"
#include "gui_PALabel.h"
#include "gui_PAMeter.h"
#include "gui_PanelEvents.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace ZORVAN {

namespace {

constexpr const char* kOvbSendsOnFader = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";
constexpr const char* kOvbFaderModeModule = "/ConsoleStatus/GUI:0/Module:1";
constexpr int kOvbToggleMs = 300;
constexpr int kOvbHomeScrollMs = 150;
constexpr int kOvbEncoderPageMs = 300;

// Goes by the object name that cellFor gives the bar. A null cell, or one without such a child,
// yields null, so callers have to check.
Widget_ChBar* ovbBarOf(UIWidgets::PATableCell* cell)
{
    return cell != nullptr ? cell->findChild<Widget_ChBar*>(QStringLiteral("ChBar")) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

View_Overview::OverviewTable::OverviewTable(QWidget* parent, int cellCount, ICallBack* callback)
    : UIWidgets::PATable(parent, 1, cellCount, callback)
{
}

void View_Overview::OverviewTable::mousePressEvent(QMouseEvent* event)
{
    m_press = event->pos();
    m_direction = 0;
    UIWidgets::PATable::mousePressEvent(event);
    // The view sees the press too.
    event->ignore();
}

// The first movement decides who gets the drag: 1 leaves it to the table, which moves sideways, 2
// passes it up to the view, which scrolls the bars. A move of 5 across and 3 down gives 1; 4 and 4
// gives 2, as a tie counts as vertical.
void View_Overview::OverviewTable::mouseMoveEvent(QMouseEvent* event)
{
    if (m_direction == 0) {
        const int dx = std::abs(event->pos().x() - m_press.x());
        const int dy = std::abs(event->pos().y() - m_press.y());
        if (dx == 0 && dy == 0) {
            return;
        }
        m_direction = dy < dx ? 1 : 2;
    }
    if (m_direction == 1) {
        UIWidgets::PATable::mouseMoveEvent(event);
        return;
    }
    event->ignore();
}

// The table took the press, so it gets the release too, even after a vertical drag. Ignoring the
// event then lets the view end its own drag.
void View_Overview::OverviewTable::mouseReleaseEvent(QMouseEvent* event)
{
    UIWidgets::PATable::mouseReleaseEvent(event);
    m_direction = 0;
    event->ignore();
}

// ---------------------------------------------------------------------------
// Strips and cells

int View_Overview::stripCount() const
{
    ZorvanChStripCollection* c = collection();
    return c != nullptr && m_bankId >= 0 && m_bankId < kNoBank ? static_cast<int>(c->getStripCount(m_bankId)) : 0;
}

ZorvanChInfo View_Overview::stripChannel(int strip) const
{
    ZorvanChStripCollection* c = collection();
    if (c == nullptr || strip < 0) {
        return ZorvanChInfo(ZorvanChInfo::kInvalidCode);
    }
    ZorvanChInfo channel;
    (void)c->getBankChannel(&channel, m_bankId, static_cast<std::uint32_t>(strip));
    return channel;
}

int View_Overview::stripOfTag(std::uint8_t tag) const
{
    const std::int32_t letter = letterToIndex(tag);
    if (letter >= 0) {
        return letter;
    }
    if (tag >= 145 && tag <= 149) {
        ZorvanChStripCollection* c = collection();
        return c != nullptr ? c->stripFromSelector(m_bankId, tag) : -1;
    }
    return -1;
}

// A bar on one side of a stereo pair also counts as showing the other side. The partner is looked
// up only for a stereo channel and a bar with a valid channel.
bool View_Overview::barShows(const Widget_ChBar& bar, const ZorvanChInfo& channel) const
{
    if (bar.chInfo().isSameChannel(channel)) {
        return true;
    }
    if (!channel.isStereo() || !bar.chInfo().isValid()) {
        return false;
    }
    ZorvanChInfo partner;
    return !hlib_failed(m_linkControl->getPartnerChannel(bar.chInfo(), &partner)) && partner.isSameChannel(channel);
}

// An exact match wins wherever it stands. A bar that merely shows the partner is kept as a second
// choice and returned just when the caller passes any. Bars of a kind up to kRollOut are passed
// over; no match gives -1.
int View_Overview::exactStripOf(const ZorvanChInfo& channel, bool any) const
{
    int first = -1;
    for (int i = 0; i < m_bars.size(); ++i) {
        const Widget_ChBar* bar = m_bars.at(i);
        if (bar->chInfo().getKind() <= ZorvanChInfo::kRollOut) {
            continue;
        }
        if (bar->chInfo().isSameChannel(channel)) {
            return i;
        }
        if (first < 0 && barShows(*bar, channel)) {
            first = i;
        }
    }
    return any ? first : -1;
}

UIWidgets::PATableCell* View_Overview::cellFor(int strip, const ZorvanChInfo& wanted, QWidget* parent)
{
    ZorvanChInfo channel = wanted;
    // A pair shows the selected side.
    const std::int32_t kind = channel.getKind();
    // Half the index names the pair: 6 and 7 both give 3, so with 7 selected a strip asked for 6
    // shows 7. The kinds must be equal as well, since the same indexes occur in other kinds.
    if ((kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn || kind == ZorvanChInfo::kStMix ||
         kind == ZorvanChInfo::kStereo) &&
        m_selectedChannel.getKind() == kind && m_selectedChannel.getIndex() != channel.getIndex() &&
        m_selectedChannel.getIndex() / 2 == channel.getIndex() / 2) {
        channel = m_selectedChannel;
    }
    UIWidgets::PATableCell* cell = nullptr;
    const auto it = m_cache.find(channel);
    if (it != m_cache.end()) {
        cell = it->second;
        // The entry leaves the cache as the cell goes out, so the same cell cannot be handed out
        // twice.
        m_cache.erase(it);
        if (Widget_ChBar* bar = ovbBarOf(cell)) {
            (void)bar->refreshModuleThumbs();
        } else {
            delete cell;
            cell = nullptr;
        }
    }
    if (cell == nullptr) {
        cell = new (std::nothrow) UIWidgets::PATableCell(nullptr);
        if (cell == nullptr) {
            return nullptr;
        }
        (void)cell->setModels(model(), expressionCollection());
        auto* bar = new Widget_ChBar(cell, channel, 2);
        bar->setObjectName(QStringLiteral("ChBar"));
        (void)bar->setBarClickable(false);
        cell->resize(bar->size());
    }
    if (parent != nullptr) {
        (void)cell->setParentWidget(parent);
    }
    Widget_ChBar* bar = ovbBarOf(cell);
    // Padding and corners depend on the place in the page, and the padding can change the bar's
    // size, so the cell is resized after it. cellExtent has to treat the same two places as edges.
    if (strip >= 0 && bar != nullptr) {
        if (strip % kStripsPerPage == 0) {
            (void)bar->setLeftPadding(kEdgePadding);
            (void)bar->setRoundCorners(5);
        } else if (strip % kStripsPerPage == kStripsPerPage - 1) {
            (void)bar->setRightPadding(kEdgePadding);
            (void)bar->setRoundCorners(10);
        }
        cell->resize(bar->size());
    }
    return cell;
}

// Takes the cell over: it is either stored for cellFor or deleted, so the caller must not use it
// afterwards. The cache holds one cell for a channel, and a second one is deleted.
void View_Overview::returnToCache(UIWidgets::PATableCell* cell)
{
    Widget_ChBar* bar = ovbBarOf(cell);
    if (bar == nullptr || m_cache.count(bar->chInfo()) != 0) {
        delete cell;
        return;
    }
    (void)bar->setLeftPadding(0);
    (void)bar->setRightPadding(0);
    (void)bar->setRoundCorners(0);
    cell->resize(bar->size());
    cell->hide();
    cell->setParent(nullptr);
    // levelBars may have stretched the content to the tallest bar of the table; this brings it
    // back to the bar's own stack, but not below kBarHeight.
    if (UIWidgets::PABase* content = bar->barBase()) {
        content->resize(content->width(), std::max(bar->stackHeight(), kBarHeight));
    }
    m_cache[bar->chInfo()] = cell;
}

UIWidgets::PATableCell* View_Overview::createCell(UIWidgets::PATable*, int index, QWidget* parent)
{
    UIWidgets::PATableCell* cell = cellFor(index, stripChannel(index), parent);
    if (cell != nullptr) {
        cell->show();
    }
    return cell;
}

HResult View_Overview::updateCell(UIWidgets::PATable*, int, UIWidgets::PATableCell*) { return 0; }

HResult View_Overview::destroyCell(UIWidgets::PATable*, int, UIWidgets::PATableCell* cell)
{
    delete cell;
    return 0;
}

int View_Overview::cellExtent(UIWidgets::PATable*, int index)
{
    const int at = index % kStripsPerPage;
    return at == 0 || at == kStripsPerPage - 1 ? kEdgeCellWidth : kBarWidth;
}

// Swaps the cell of one strip. Without a bar, or with a parent that is not a PAWidget, it fails
// and changes nothing; if the new cell cannot be made, the old one has already left the strip.
HResult View_Overview::replaceStrip(int strip, const ZorvanChInfo& channel)
{
    UIWidgets::PATableCell* old = m_table->cell(strip);
    if (ovbBarOf(old) == nullptr || qobject_cast<UIWidgets::PAWidget*>(old->parentWidget()) == nullptr) {
        return 0x80000000u;
    }
    // Read before returnToCache, which clears the parent.
    QWidget* parent = old->parentWidget();
    returnToCache(old);
    UIWidgets::PATableCell* cell = cellFor(strip, channel, parent);
    if (cell == nullptr) {
        return 0x80000000u;
    }
    cell->setEnabled(true);
    cell->show();
    (void)m_table->setCell(strip, cell, false);
    buildBarList();
    return 0;
}

// ---------------------------------------------------------------------------
// Building the table

void View_Overview::buildBarList()
{
    // Has to run after a change of cells, or m_bars would keep pointers to bars that are now
    // cached or deleted. It also gives the bars their strip letter and mode, which a cell from the
    // cache may hold from its old place.
    m_bars.clear();
    if (m_table == nullptr) {
        return;
    }
    const bool fader = overviewMode() == kFaderMode;
    for (int i = 0; i < m_table->cellCount(); ++i) {
        if (Widget_ChBar* bar = ovbBarOf(m_table->cell(i))) {
            bar->setFactor(indexToLetter(static_cast<std::uint32_t>(i)));
            bar->setOverviewMode(fader);
            m_bars.append(bar);
        }
    }
}

void View_Overview::stopMeters()
{
    if (m_table == nullptr) {
        return;
    }
    for (UIWidgets::PAMeter* meter : m_table->findChildren<UIWidgets::PAMeter*>()) {
        meter->hide();
        (void)meter->setInterval(0);
    }
}

void View_Overview::levelBars()
{
    // Two passes, since the tallest bar must be known before the first is resized. Contents of 900
    // and 1100 both become 1100, so one scroll offset suits both bars.
    int tallest = 0;
    for (Widget_ChBar* bar : m_bars) {
        tallest = std::max(tallest, bar->contentHeight());
    }
    for (Widget_ChBar* bar : m_bars) {
        if (UIWidgets::PABase* content = bar->barBase()) {
            content->resize(content->width(), tallest);
        }
        (void)bar->placeFaderThumb();
    }
}

int View_Overview::currentPage() const
{
    return m_table != nullptr ? m_table->offsetValue() / kPageWidth : 0;
}

void View_Overview::updateVisibleChBar()
{
    // The first bar stands for its page: scrollBars takes its limits from this bar's height, and
    // its offset counts as the common one. It is null when the list ends before the page starts.
    const int index = currentPage() * kStripsPerPage;
    m_currentBar = m_table != nullptr && index < m_bars.size() ? m_bars.at(index) : nullptr;
}

void View_Overview::jumpToStrip(int strip)
{
    if (m_table == nullptr || strip < 0 || strip >= m_bars.size()) {
        return;
    }
    m_table->setOffsetValue((strip / kStripsPerPage) * kPageWidth);
    updateVisibleChBar();
}

// Brings the table to the current bank in one of three ways: made on first use, changed strip by
// strip when the count is the same, or emptied and refilled through the cache. The steps from
// buildBarList on are shared by the three.
HResult View_Overview::rebuildTable(bool refreshBars)
{
    m_modeSwitchAnimating = false;
    const int count = stripCount();
    if (m_table == nullptr) {
        m_table = new OverviewTable(m_base, count, this);
        m_table->kinetic = false;
        (void)connect(m_table, &UIWidgets::PAScrollArea::animationFinished, this, &View_Overview::updateVisibleChBar);
        if (m_scrollBar != nullptr) {
            (void)m_scrollBar->setBuddy(m_table);
            m_scrollBar->raise();
        }
        m_table->show();
    } else if (m_bars.size() == count) {
        // The same count: only strips whose channel changed are replaced.
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            Widget_ChBar* bar = i < m_bars.size() ? m_bars.at(i) : nullptr;
            if (bar == nullptr) {
                continue;
            }
            const ZorvanChInfo channel = stripChannel(i);
            if (barShows(*bar, channel)) {
                if (refreshBars) {
                    (void)bar->refreshModuleThumbs();
                }
                continue;
            }
            // A later strip already showing the channel is emptied first, so that its cell reaches
            // the cache and can be used for strip i. Turning A B into B A: strip 1 is emptied,
            // strip 0 takes B from the cache and leaves A there, then strip 1 picks up A on its
            // own turn.
            if (channel.getKind() > ZorvanChInfo::kRollOut) {
                for (int j = count - 1; j > i; --j) {
                    if (j < m_bars.size() && barShows(*m_bars.at(j), channel)) {
                        (void)replaceStrip(j, ZorvanChInfo());
                        break;
                    }
                }
            }
            if (!hlib_failed(replaceStrip(i, channel))) {
                changed = true;
                if (Widget_ChBar* fresh = ovbBarOf(m_table->cell(i))) {
                    (void)fresh->refreshModuleThumbs();
                }
            }
        }
        if (changed) {
            (void)m_table->relayout();
            stopMeters();
            levelBars();
            updateVisibleChBar();
        }
    } else {
        // Another count: every cell goes back to the cache, the cells are
        // made again for the new strips.
        for (int i = 0; i < m_table->cellCount(); ++i) {
            if (UIWidgets::PATableCell* cell = m_table->cell(i)) {
                returnToCache(cell);
            }
        }
        (void)m_table->clearCells();
        (void)m_table->setCellCount(count);
        // Goes by the cells, because m_bars still lists the bars of the old bank until
        // buildBarList runs below.
        for (int i = 0; i < m_table->cellCount(); ++i) {
            if (Widget_ChBar* bar = ovbBarOf(m_table->cell(i))) {
                (void)bar->refreshModuleThumbs();
            }
        }
    }
    buildBarList();
    m_selectedStrip = -1;
    updateVisibleChBar();
    stopMeters();
    levelBars();

    (void)m_table->setStepSize(kPageWidth);
    m_table->show();
    // Just an exact match chooses the page. Without one, updateSelection may still mark the
    // partner's bar, but the table goes to the first page.
    const int strip = exactStripOf(m_selectedChannel, false);
    m_selectedStrip = strip;
    (void)updateSelection(strip);
    m_table->setOffsetValue(strip >= 0 ? (strip / kStripsPerPage) * kPageWidth : 0);
    // Has to follow the new table offset, since scrollBars takes its limits from the first bar of
    // the page now in view.
    updateVisibleChBar();
    (void)scrollBars(m_rememberedOffset, false, false, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Scrolling

void View_Overview::stopBarScrolling()
{
    for (Widget_ChBar* bar : m_bars) {
        (void)bar->scrollArea().stopScrolling(false);
    }
}

bool View_Overview::switchSendsOnFaderOff()
{
    // Answers whether there was something to switch off: true when the target bus was not 0, false
    // when it was 0 or could not be read. scrollToggle relies on this.
    HVariant target;
    if (hlib_failed(valueOf(target, QLatin1String(kOvbSendsOnFader))) || target.toInt() == 0) {
        return false;
    }
    (void)writeAddress(QLatin1String(kOvbSendsOnFader), HVariant(std::int32_t(0)));
    return true;
}

HResult View_Overview::scrollBars(int offset, bool visiblePageOnly, bool animated, int durationMs)
{
    // A request made while a bar is still animating is dropped, not queued, and 0 is returned.
    // Callers that must get through call stopBarScrolling first.
    for (Widget_ChBar* bar : m_bars) {
        if (bar->scrollArea().isAnimating()) {
            return 0;
        }
    }
    int target = offset;
    // During a mode change the caller's target stands. Otherwise fader mode forces its fixed
    // position, and module mode caps the offset one kBarHeight before it: for a content of 4
    // kBarHeight that is 3, and at most 2.
    if (!m_modeSwitchAnimating) {
        if (overviewMode() == kFaderMode) {
            target = m_currentBar != nullptr ? m_currentBar->contentHeight() - kBarHeight : 0;
        } else if (m_currentBar != nullptr) {
            target = std::min(offset, m_currentBar->contentHeight() - 2 * kBarHeight);
        }
    }
    int first = 0;
    int last = m_bars.size();
    if (visiblePageOnly) {
        first = currentPage() * kStripsPerPage;
        last = std::min(first + kStripsPerPage, static_cast<int>(m_bars.size()));
    }
    for (int i = first; i < last; ++i) {
        Widget_ChBar* bar = m_bars.at(i);
        if (animated) {
            (void)bar->scrollArea().setAnimationDuration(durationMs);
            // The bars get the same duration, so the end of the last one stands for the whole run.
            // The unique connection keeps a repeated run from linking the slot twice.
            if (i == last - 1) {
                (void)connect(bar, &Widget_ChBar::animationFinished, this, &View_Overview::chBarAnimationFinished,
                              Qt::UniqueConnection);
            }
        }
        bar->setOffsetValue(target, animated);
    }
    if (overviewMode() == kModuleMode && m_currentBar != nullptr && viewInfo() != nullptr) {
        (void)viewInfo()->setProperty(QStringLiteral("_ChBarScroll"), m_currentBar->scrollOffset());
    }
    return 0;
}

// Ends an animated run. Such runs move just the visible page, so the current bar's offset is
// copied to the bars of the other pages here, and after a toggle the bars learn the new mode now.
void View_Overview::chBarAnimationFinished(Widget_ChBar& bar)
{
    m_modeSwitchAnimating = false;
    (void)disconnect(&bar, &Widget_ChBar::animationFinished, this, &View_Overview::chBarAnimationFinished);
    const int offset = m_currentBar != nullptr ? m_currentBar->scrollOffset() : bar.scrollOffset();
    const bool fader = overviewMode() == kFaderMode;
    for (Widget_ChBar* b : m_bars) {
        b->setOffsetValue(offset, false);
        b->setOverviewMode(fader);
    }
    syncModuleFocus();
    (void)updateSelection(m_selectedStrip);
}

void View_Overview::syncModuleFocus()
{
    // Fader mode keeps a module value of its own with two possible settings: the name plate if
    // that is the current module, the fader for anything else.
    if (overviewMode() == kFaderMode) {
        HVariant module;
        (void)valueOf(module, QLatin1String(kModuleAddress));
        const std::int32_t value = module.toInt() == kModuleChNamePlate ? kModuleChNamePlate : kModuleFader;
        (void)writeAddress(QLatin1String(kOvbFaderModeModule), HVariant(value));
        return;
    }
    HVariant faderModule;
    (void)valueOf(faderModule, QLatin1String(kOvbFaderModeModule));
    // In module mode just the name plate is carried over, to the strip of the current bar or to
    // 'a' without one. Otherwise the module stays as it is.
    if (faderModule.toInt() == kModuleChNamePlate) {
        const std::uint8_t letter = m_currentBar != nullptr ? m_currentBar->factor() : std::uint8_t('a');
        (void)writeAddress(QLatin1String(kModuleAddress), HVariant(std::int32_t(kModuleChNamePlate)), letter);
    }
}

// ---------------------------------------------------------------------------
// Selection

HResult View_Overview::updateSelection(int index)
{
    if (m_table == nullptr || !isCurrentView()) {
        return 0x80000000u;
    }
    // An index outside the list, such as -1, falls back to a bar showing the selected channel or
    // its partner. With none, the selected channel itself becomes the reference.
    if (index >= m_bars.size() || index < 0) {
        const int showing = exactStripOf(m_selectedChannel, true);
        if (showing >= 0) {
            index = showing;
        } else if (index >= 0) {
            index = -1;
        }
    }
    const ZorvanChInfo reference = index >= 0 ? m_bars.at(index)->chInfo() : m_selectedChannel;
    for (int i = 0; i < m_bars.size(); ++i) {
        Widget_ChBar* bar = m_bars.at(i);
        if (reference.getKind() != ZorvanChInfo::kMonitor) {
            (void)bar->setSelected(barShows(*bar, reference));
        }
        if (i == index) {
            m_selectedStrip = index;
        }
        (void)bar->focusBlinkingThumb(index);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Overview modes and the HOME key

HResult View_Overview::applyHomeKeyMode()
{
    // The setting chooses the mode: 0 and 4 ask for module mode, 1 and 5 for fader mode, 2 and 6
    // for fader mode on the first refresh, and 3 opens another view. If the mode is already right,
    // nothing is moved.
    const int m = effectiveHomeKeyMode();
    int target = 0;
    switch (m) {
    case 0:
    case 4:
        if (overviewMode() == kModuleMode) {
            return 0;
        }
        setOverviewMode(kModuleMode);
        target = 0;
        break;
    case 1:
    case 5:
    case 2:
    case 6:
        // With these settings the key itself can change the mode, so after the first refresh the
        // current mode is kept.
        if ((m == 2 || m == 6) && !m_firstRefresh) {
            return 0;
        }
        if (overviewMode() == kFaderMode) {
            return 0;
        }
        if (m_currentBar == nullptr) {
            return 0x80000000u;
        }
        setOverviewMode(kFaderMode);
        target = m_currentBar->contentHeight() - kBarHeight;
        break;
    case 3:
        (void)guiSystem()->openView(QStringLiteral("View_SelChView"), QVariantMap(), true);
        return 0;
    default:
        return 0;
    }
    stopBarScrolling();
    (void)switchSendsOnFaderOff();
    // A mode change cut short by the stop may have left this set. Once cleared, scrollBars works
    // out the position for the new mode itself.
    m_modeSwitchAnimating = false;
    (void)scrollBars(target, false, false, 0);
    const bool fader = overviewMode() == kFaderMode;
    for (Widget_ChBar* bar : m_bars) {
        bar->setOverviewMode(fader);
    }
    syncModuleFocus();
    (void)updateSelection(m_selectedStrip);
    return 0;
}

// Changes the mode with an animation. The overview's mode is set at once, but the bars are told of
// it in chBarAnimationFinished, when the movement is over.
HResult View_Overview::toggleOverviewMode()
{
    stopBarScrolling();
    (void)switchSendsOnFaderOff();
    int target = 0;
    const int height = m_currentBar != nullptr ? m_currentBar->contentHeight() : 0;
    if (overviewMode() == kFaderMode) {
        setOverviewMode(kModuleMode);
        target = std::min(m_rememberedOffset, height - 2 * kBarHeight);
    } else {
        setOverviewMode(kFaderMode);
        target = height - kBarHeight;
    }
    // Makes scrollBars take the target as it is. The lower limit of 0 below covers a missing or
    // short bar, for which the subtraction goes negative.
    m_modeSwitchAnimating = true;
    return scrollBars(std::max(target, 0), true, true, kOvbToggleMs);
}

void View_Overview::scrollToggle()
{
    if (m_currentBar == nullptr) {
        return;
    }
    // Away from the top, a press leads to the top and switches sends on fader off. At the top, a
    // press switches it off if it was on and does no more; with it off, the bars go down to the
    // lowest module position.
    if (m_currentBar->scrollOffset() != 0) {
        m_rememberedOffset = 0;
        (void)scrollBars(0, true, true, kOvbHomeScrollMs);
        (void)switchSendsOnFaderOff();
        return;
    }
    if (switchSendsOnFaderOff()) {
        return;
    }
    m_rememberedOffset = std::max(m_currentBar->contentHeight() - 2 * kBarHeight, 0);
    (void)scrollBars(m_rememberedOffset, true, true, kOvbHomeScrollMs);
}

bool View_Overview::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr || event->id.controlType() != 4 || m_currentBar == nullptr) {
        return true;
    }
    const bool fader = overviewMode() == kFaderMode;
    switch (effectiveHomeKeyMode()) {
    case 0:
        if (fader) {
            (void)applyHomeKeyMode();
        } else {
            scrollToggle();
        }
        return true;
    case 1:
        if (fader) {
            (void)switchSendsOnFaderOff();
        } else {
            (void)applyHomeKeyMode();
        }
        return true;
    case 2:
        (void)toggleOverviewMode();
        return true;
    case 4:
    case 5:
        (void)guiSystem()->openView(QStringLiteral("View_SelChView"), QVariantMap(), true);
        return false;
    // Setting 6 leaves fader mode with the animation; from module mode it opens the other view and
    // sets the overview to fader mode.
    case 6:
        if (fader) {
            (void)toggleOverviewMode();
        } else {
            (void)guiSystem()->openView(QStringLiteral("View_SelChView"), QVariantMap(), true);
            setOverviewMode(kFaderMode);
        }
        return true;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Drags and the encoder

void View_Overview::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    m_dragging = false;
    event->accept();
}

void View_Overview::mouseMoveEvent(QMouseEvent* event)
{
    const int distance = event->pos().y() - m_pressPoint.y();
    // The first move counts at once; later ones wait until they exceed kDragStep. m_pressPoint
    // moves on only with a scroll, so small moves add up and are not lost.
    if (m_dragging && std::abs(distance) <= kDragStep) {
        return;
    }
    m_dragging = true;
    // Dragging up gives a negative distance and so a larger offset: from 200, a move of 30 up asks
    // for 230, which scrollBars then limits.
    const int from = m_currentBar != nullptr ? m_currentBar->scrollOffset() : 0;
    (void)scrollBars(from - distance, true, false, 0);
    m_pressPoint = event->pos();
}

void View_Overview::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    // The drag moved just the visible page, so its offset is remembered and given to the other
    // pages too. The fixed position of fader mode must not replace the remembered one.
    if (overviewMode() == kModuleMode && m_currentBar != nullptr) {
        m_rememberedOffset = m_currentBar->scrollOffset();
        (void)scrollBars(m_rememberedOffset, false, false, 0);
    }
    event->accept();
}

// The turn is meant for the focused widget. Before it is passed on, the page of the selected strip
// is brought into view, unless the table is already moving.
bool View_Overview::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    auto* focused = qobject_cast<UIWidgets::PAWidget*>(currentFocusWidget());
    if (m_table == nullptr || focused == nullptr || event == nullptr) {
        return true;
    }
    if (!m_table->isAnimating()) {
        const int strip = m_selectedStrip >= 0 ? m_selectedStrip : exactStripOf(m_selectedChannel, false);
        if (strip >= 0) {
            m_table->setOffsetValueWithAnimated((strip / kStripsPerPage) * kPageWidth, kOvbEncoderPageMs, true);
        }
    }
    // The view does not send the event on to itself, which would lead back into this handler.
    if (focused == this) {
        return true;
    }
    return QCoreApplication::sendEvent(focused, event);
}

}  // namespace ZORVAN
