#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAScrollArea.h"
#include "gui_PAWidget.h"

#include <cstdint>
#include <map>
#include <vector>

class QMouseEvent;

namespace UIWidgets {
class PABase;
}

namespace ZORVAN {

class ZorvanMeterTicker;

class Widget_EditorChStrip;
class Widget_ScrollBar;

// The strip unit's scroll area: a release less than 50 pixels after the
// last move sample starts no fling; the row settles on the nearest page of
// eight strips.
class widget_EditorStripScrollArea : public UIWidgets::PAScrollArea {
    Q_OBJECT
public:
    static constexpr int kFlingDistance = 50;
    explicit widget_EditorStripScrollArea(QWidget* parent = nullptr) : UIWidgets::PAScrollArea(parent) {}
    // Moves (animated) to the page nearest the current offset.
    void snapToNearestPage();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One place of a unit: the channel and the letter code of its place in the
// bank (the strip's change tag).
struct EditorStripEntry {
    ZorvanChInfo channel;
    std::uint8_t positionCode;
};

// A horizontally scrolling row of editor strips, 52 pixels apart in pages of
// eight (424 pixels). Strips of channels not shown are parked in a cache
// keyed by channel, so a bank change moves widgets instead of building them;
// a list as long as the one shown is updated in place, never showing one
// channel twice. Drives the meter refresh of the visible strips every 50 ms
// while meter data arrive (none while nothing arrives, as offline).
// Owns every strip it built. Qt main thread only.
class Widget_EditorChStripUnit : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr int kPitch = 52;
    static constexpr int kPage = 424;
    static constexpr int kMeterMs = 50;
    // The scroll-bar knob's size across the 10-pixel bar.
    static constexpr int kScrollKnobThickness = 6;

    Widget_EditorChStripUnit(QWidget* parent, bool shaded);
    ~Widget_EditorChStripUnit() override;

    void setShadesVisible(bool visible);
    bool shadesVisible() const { return m_shaded; }
    // 0, or 0x80000000 without content.
    HResult setStrips(const std::vector<EditorStripEntry>& list);
    HResult scrollToSelected();
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    std::int32_t masterMode = 0;

    // Place geometry and content width for n places with margin m.
    static QRect placeRect(int index, int margin, int height);
    static int contentWidth(int places, int margin);

    const std::vector<Widget_EditorChStrip*>& strips() const { return m_strips; }
    std::size_t parkedCount() const { return m_parked.size(); }
    Widget_EditorChStrip* parkedStrip(const ZorvanChInfo& channel) const;
    UIWidgets::PABase* content() const { return m_content; }
    widget_EditorStripScrollArea* scrollArea() const { return m_scrollArea; }
    Widget_ScrollBar* scrollBar() const { return m_scrollBar; }
    // The meter checks: on once strips are set (asleep while no meter data
    // arrive).
    ZorvanMeterTicker* meterTicker() const { return m_meterTicker; }
    // The side margin of the places: 10 pixels when shaded, narrowed so
    // that the whole pages that fit the unit's width are not cut at the
    // right edge (an 841-pixel row shows sixteen strips edge to edge).
    int margin() const { return m_shaded ? fittedMargin(width()) : 0; }
    static int fittedMargin(int width);
    // The width of the row that shows its places: the unit's width, less
    // the part where a place would stand cut at the right edge (a row wider
    // than its whole pages, as in a maximised window, ends after the last
    // whole strip and its margin).
    // lastEnd, when given, receives where the last whole strip ends.
    static int shownWidth(int width, int margin, int* lastEnd = nullptr);
    // The next page of eight to the right, back to the first after the
    // last; 0, or 0x80000000 when everything fits the unit.
    HResult showNextPage();
    // How many strips were built since construction (cache misses).
    int builtCount() const { return m_built; }
    // Runs one meter pass now (what each 50 ms check does).
    void refreshVisibleMeters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeStrips();
    Widget_EditorChStrip* buildStrip(const ZorvanChInfo& channel, bool masterSlot);
    void parkStrip(Widget_EditorChStrip* strip);
    Widget_EditorChStrip* takeStrip(const ZorvanChInfo& channel, int place);
    void placeScrollBar();
    // The fades over the ends of the row take the side margins only (up to
    // their pictures' 12 pixels), so a strip at rest on a page never lies
    // under them; with no margin they take no room.
    void placeShades();
    void stopMeterTimer();

    UIWidgets::PABase* m_content = nullptr;
    widget_EditorStripScrollArea* m_scrollArea = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    UIWidgets::PABase* m_shadeLeft = nullptr;
    UIWidgets::PABase* m_shadeRight = nullptr;
    std::map<ZorvanChInfo, Widget_EditorChStrip*> m_parked;
    std::vector<Widget_EditorChStrip*> m_strips;
    bool m_shaded;
    ZorvanMeterTicker* m_meterTicker = nullptr;  // child
    int m_built = 0;
    int m_laidMargin = -1;
};

}  // namespace ZORVAN
