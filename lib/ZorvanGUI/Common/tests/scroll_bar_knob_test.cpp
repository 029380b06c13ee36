// The scroll bar's knob on every bar size the console screens use and on
// bars too short for the shortest knob: it stays inside the bar and still
// travels from one end to the other, following the buddy's whole range both
// ways.

#include "zorvangui_app.h"

#include "Widget_ScrollBar.h"

#include "gui_PAScrollArea.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZORVAN::Widget_ScrollBar;

struct KnobCase {
    const char* name;
    int width;
    int height;
    int orientation;  // 1 horizontal, 2 vertical
    int knobSize;     // across the bar; -1: the bar's thickness
    int contentTimes100;  // the buddy's content, in hundredths of what it shows
};

// Bar sizes of the console screens (lists, tables, the pop-up menu, the
// overview, the meter page, the editor's panels and strips), then bars
// shorter than the shortest knob, and a content barely larger than the view.
const KnobCase kKnobCases[] = {
    {"pop-up menu 5x240", 5, 240, 2, -1, 300},
    {"pop-up menu as made, 5x20", 5, 20, 2, -1, 300},
    {"channel icons 15x210", 15, 210, 2, -1, 700},
    {"library list 22x230, knob 40", 22, 230, 2, 40, 250},
    {"scene list 23x230", 23, 230, 2, -1, 1000},
    {"log 23x240", 23, 240, 2, -1, 400},
    {"fade time 23x286", 23, 286, 2, -1, 200},
    {"licence 23x290", 23, 290, 2, -1, 3000},
    {"effect types 23x346", 23, 346, 2, -1, 250},
    {"bus setup 33x255", 33, 255, 2, -1, 260},
    {"user accounts 36x245", 36, 245, 2, -1, 150},
    {"save slots 25x184", 25, 184, 2, -1, 400},
    {"editor console list 22x140", 22, 140, 2, -1, 300},
    {"editor panels 4x416", 4, 416, 2, -1, 200},
    {"overview 800x4", 800, 4, 1, -1, 500},
    {"meter page 730x6", 730, 6, 1, -1, 1000},
    {"editor strips 829x10, knob 4", 829, 10, 1, 4, 300},
    {"short vertical 15x24", 15, 24, 2, -1, 500},
    {"short vertical 8x12", 8, 12, 2, -1, 200},
    {"short horizontal 40x6", 40, 6, 1, -1, 300},
    {"nearly all shown 23x230", 23, 230, 2, -1, 101},
    {"nearly all shown, short 10x20", 10, 20, 2, -1, 105},
};

class ScrollBarKnob : public ::testing::TestWithParam<KnobCase> {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        const KnobCase& c = GetParam();
        const bool horizontal = c.orientation == 1;
        host.resize(1000, 600);
        area = new UIWidgets::PAScrollArea(&host);
        // The buddy shows as much as the bar is long.
        area->setGeometry(0, 0, horizontal ? c.width : 100, horizontal ? 100 : c.height);
        (void)area->setOrientation(c.orientation);
        auto* content = new UIWidgets::PAWidget(area);
        const int shown = horizontal ? c.width : c.height;
        const int length = shown * c.contentTimes100 / 100;
        content->resize(horizontal ? length : 100, horizontal ? 100 : length);
        (void)area->setContent(content);
        range = length - shown;
        bar = new Widget_ScrollBar(&host, 0, QRect(0, 0, c.width, c.height), c.orientation, c.knobSize, area);
        host.show();
    }
    bool horizontal() const { return GetParam().orientation == 1; }
    // Where the knob begins and ends along the bar.
    int knobStart() const { return horizontal() ? bar->knobArea().left() : bar->knobArea().top(); }
    int knobEnd() const { return horizontal() ? bar->knobArea().right() + 1 : bar->knobArea().bottom() + 1; }
    int barLength() const { return horizontal() ? bar->width() : bar->height(); }

    // The application first: the host below is made with the fixture.
    bool appReady = &ZgTest::consoleApp() != nullptr;
    UIWidgets::PAWidget host;
    UIWidgets::PAScrollArea* area = nullptr;
    Widget_ScrollBar* bar = nullptr;
    int range = 0;
};

TEST_P(ScrollBarKnob, StaysInsideTheBarAndTravelsTheWholeRange)
{
    const KnobCase& c = GetParam();
    ASSERT_GT(range, 0);
    ASSERT_TRUE(bar->knobVisible);
    const QRect inside = bar->rect();
    // Across: no thicker than the bar, as thick as asked when it fits.
    const int thickness = horizontal() ? bar->height() : bar->width();
    const int across = horizontal() ? bar->knobArea().height() : bar->knobArea().width();
    EXPECT_EQ(across, c.knobSize > 0 && c.knobSize < thickness ? c.knobSize : thickness);
    // Along: shorter than the bar, so it can move.
    EXPECT_LT(knobEnd() - knobStart(), barLength());

    // The buddy at its start, in the middle and at its end: the knob inside
    // the bar, at the bar's ends for the ends of the range.
    for (const int offset : {0, range / 2, range}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        area->setOffsetValue(offset);
        bar->offsetChangedFromBuddy();
        EXPECT_TRUE(inside.contains(bar->knobArea())) << bar->knobArea().x() << "," << bar->knobArea().y() << " "
                                                      << bar->knobArea().width() << "x" << bar->knobArea().height();
        if (offset == 0) {
            EXPECT_EQ(knobStart(), 0);
        } else if (offset == range) {
            EXPECT_EQ(knobEnd(), barLength());
        }
    }
    // The knob moved to either end of the bar takes the buddy to either end
    // of its range.
    const int ends[2] = {0, bar->travelLength()};
    for (const int position : ends) {
        SCOPED_TRACE("position " + std::to_string(position));
        bar->setPosition(position);
        bar->offsetChangedOwn();
        EXPECT_TRUE(inside.contains(bar->knobArea()));
        const bool atStart = (position == 0) == horizontal();
        EXPECT_EQ(area->offsetValue(), atStart ? 0 : range);
    }
}

// A bar laid out again (the pop-up menu makes its bar, then gives it the
// list's height) fits its knob to the new size.
TEST_P(ScrollBarKnob, FitsItsKnobWhenResized)
{
    const KnobCase& c = GetParam();
    const QSize sizes[] = {QSize(c.width, c.height), QSize(c.width * 2, c.height * 2),
                           QSize(c.width, c.height / 3 + 1), QSize(c.width / 2 + 1, c.height / 2 + 1)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        bar->resize(size);
        for (const int offset : {0, range}) {
            area->setOffsetValue(offset);
            bar->offsetChangedFromBuddy();
            EXPECT_TRUE(bar->rect().contains(bar->knobArea()))
                << bar->knobArea().x() << "," << bar->knobArea().y() << " " << bar->knobArea().width() << "x"
                << bar->knobArea().height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScrollBarKnob, ::testing::ValuesIn(kKnobCases),
                         [](const ::testing::TestParamInfo<KnobCase>& row) {
                             std::string name;
                             for (const char* p = row.param.name; *p != '\0'; ++p) {
                                 const char ch = *p;
                                 name += (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                                             ? ch
                                             : '_';
                             }
                             return name;
                         });

// The knob's length: the share shown, at least the shortest knob (half the
// bar on a short bar), never the whole bar.
TEST(ScrollBarKnobLength, ShareBoundedByTheShortestKnobAndTheBar)
{
    const struct {
        int bar;
        int visible;
        int content;
        int expected;
    } rows[] = {
        {300, 100, 300, 100},  // the share
        {300, 10, 3000, Widget_ScrollBar::kMinKnob},
        {40, 1, 100, 20},      // half a short bar
        {12, 1, 100, 6},
        {300, 299, 300, 298},  // two pixels left to travel
        {20, 19, 20, 18},
        {3, 1, 2, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.bar) + " " + std::to_string(r.visible) + "/" + std::to_string(r.content));
        EXPECT_EQ(Widget_ScrollBar::knobLengthFor(r.bar, r.visible, r.content), r.expected);
    }
}

}  // namespace
