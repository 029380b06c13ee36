// The meter blocks of the meter screen: the place of every meter on the
// three pages, the channel records, and the painting of one block from the
// meter pool onto a plain image: level bars, signal and over pictures, held
// levels, fader markers, colour bars and labels.
#include "Service/ZorvanMeterBlocks.h"

#include "zorvangui_app.h"

#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "gui_PAButton.h"
#include "gui_ResourceCache.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

using namespace ZORVAN;

// The tests put levels into the process-wide meter pool and fader positions, names or colours into
// records, then draw one block with render and look at single pixels. The layout tables supply the
// coordinates, so a moved meter moves the checks with it.
class MeterBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resources must be registered before the images are loaded from them. A failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        ASSERT_TRUE(images.load());
        // The pool's clock stands still at 1000, so no time passes for it between setting a level
        // and painting it.
        pool().setTickFunction([] { return 1000u; });
    }
    void TearDown() override
    {
        // The pool outlives the fixture, so the fixed clock and the levels are taken back before
        // the next test.
        pool().setTickFunction({});
        (void)pool().reset();
    }
    static ZorvanMeterPool& pool() { return ZorvanMeterPool::getInstance(); }
    // Turns a meter type and measuring point into the pool's bank. It uses EXPECT because ASSERT
    // cannot return from a function with a result: a missing bank marks the test as failed, but
    // the call goes on.
    static std::uint32_t bankOf(int type, int point)
    {
        const int id = ZorvanMeterPool::getMeterId(type, point);
        EXPECT_NE(id, METER_ID_NONE) << "type " << type << " point " << point;
        return static_cast<std::uint32_t>(id);
    }
    // Sets a live level; the final false is what sets it apart from setHeld. A failed assertion
    // here leaves just this helper, not the calling test.
    void setLevel(int type, int point, int offset, int value)
    {
        ASSERT_EQ(pool().setLevelValue(bankOf(type, point), static_cast<std::uint32_t>(offset),
                                       static_cast<std::uint8_t>(value), false),
                  0u);
    }
    void setHeld(int type, int point, int offset, int value)
    {
        ASSERT_EQ(pool().setLevelValue(bankOf(type, point), static_cast<std::uint32_t>(offset),
                                       static_cast<std::uint8_t>(value), true),
                  0u);
    }
    // The block drawn on black over its drawing area; without background
    // pictures when bare, so that only what the meters draw shows.
    QImage render(int page, int block, bool bare = false)
    {
        // Works on a copy, so a bare picture leaves the backgrounds in place for the next call.
        MeterImages shown = images;
        if (bare) {
            for (auto& pageBackgrounds : shown.backgrounds) {
                for (QPixmap& b : pageBackgrounds) {
                    b = QPixmap();
                }
            }
        }
        // A new painter for each picture takes the points as they are now, so a test can change
        // inputPoint between two calls.
        MeterBlockPainter painter(records, shown);
        painter.inputPoint = inputPoint;
        painter.outputPoint = outputPoint;
        // The image has the size of the block's drawing area and the painter gets all of it, so
        // pixels and layout coordinates are the same.
        QImage image(meterBlockAreaWidth(page, block), 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        painter.paintBlock(p, page, block, image.rect());
        return image;
    }
    // The lookup is bounds checked: a wrong index throws instead of reading past the table.
    static const MeterLayout& meter(int page, int block, int index)
    {
        return meterLayouts(page, block).at(static_cast<std::size_t>(index));
    }
    // Drops the alpha byte. Opaque black is 0xFF000000, so without the mask the empty background
    // would count as drawn.
    static QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
    // True when at least one pixel is not black. The right and bottom of a QRect are inclusive:
    // one with top 75 and height 2 covers rows 75 and 76. The rectangle must lie inside the image.
    static bool lit(const QImage& image, const QRect& r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (at(image, x, y) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // The application before the first picture.
    const bool m_app = (static_cast<void>(ZgTest::consoleApp()), true);
    // Members are built in the order they are declared, so this has to stay below m_app.
    MeterImages images;
    MeterChannelRecords records;
    // The measuring points handed to the painter. Tests that set levels at other points must
    // change these first, or check that nothing shows.
    int inputPoint = 2;
    int outputPoint = 4;
};

TEST(MeterBlockTables, TellingRowsOfThePages)
{
    struct Case {
        const char* name;
        int page, block, index;
        int type, offset;
        bool mono;
        int scale, barX, barWidth;
        QPoint signal, over;
        bool hasLabel;
        int labelKind, labelIndex;
        const char* text;
        QRect textRect, colourRect;
    };
    // Offsets count through all channels of a type, while bar positions start anew in each block:
    // input 33 has offset 32 but the same barX, 92, as input 1. On x1 the right half of a stereo
    // mix has no label of its own, though its kind, index and text are still filled in.
    const Case cases[] = {
        {"x1 input 1", 0, 0, 0, 0, 0, true, 13, 92, 16, {96, 41}, {96, 62}, true, 3, 0, "1", {82, 232, 36, 14},
         {84, 247, 32, 6}},
        {"x1 stereo mix 1 left", 0, 8, 0, 6, 0, false, 14, 166, 8, {166, 41}, {166, 62}, true, 10, 0, "9/10",
         {158, 232, 36, 14}, {160, 247, 32, 6}},
        {"x1 stereo mix 1 right", 0, 8, 1, 6, 1, false, 14, 178, 8, {178, 41}, {178, 62}, false, 10, 1, "9/10",
         {}, {}},
        {"x1 mono", 0, 9, 2, 8, 0, true, 13, 358, 16, {362, 41}, {362, 62}, true, 12, 0, "SUB", {348, 232, 36, 14},
         {350, 247, 32, 6}},
        {"x1 input 33", 0, 4, 0, 0, 32, true, 13, 92, 16, {96, 41}, {96, 62}, true, 4, 32, "33", {82, 232, 36, 14},
         {84, 247, 32, 6}},
        {"x1 matrix 1", 0, 10, 0, 10, 0, true, 13, 244, 16, {248, 41}, {248, 62}, true, 14, 0, "1",
         {234, 232, 36, 14}, {236, 247, 32, 6}},
        {"x3 FX return 2 left", 1, 5, 6, 2, 2, false, 16, 171, 3, {171, 44}, {171, 65}, true, 6, 2, "2",
         {164, 232, 25, 14}, {164, 247, 21, 4}},
        {"x3 input 10", 1, 1, 1, 0, 9, true, 15, 41, 8, {41, 41}, {41, 62}, true, 3, 9, "10", {33, 232, 25, 14},
         {35, 247, 21, 4}},
        {"x3 stereo mix has no text", 1, 8, 0, 6, 0, false, 16, 41, 3, {41, 44}, {41, 65}, true, 10, 0, "",
         {34, 232, 25, 14}, {34, 247, 21, 4}},
        {"x9 stereo input 2 left", 2, 5, 2, 1, 2, false, 18, 17, 2, {16, 44}, {16, 65}, true, 5, 2, "2", {},
         {16, 232, 3, 3}},
        {"x9 monitor right", 2, 9, 4, 9, 1, false, 18, 36, 2, {36, 44}, {36, 65}, true, 11, 1, "MON", {},
         {36, 232, 3, 3}},
        {"x9 matrix 4", 2, 10, 3, 10, 3, true, 17, 33, 3, {33, 44}, {33, 65}, true, 14, 3, "4", {},
         {33, 232, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeterLayout& m = meterLayouts(c.page, c.block).at(static_cast<std::size_t>(c.index));
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.offset, c.offset);
        EXPECT_EQ(m.mono, c.mono);
        EXPECT_EQ(m.scale, c.scale);
        EXPECT_EQ(m.barX, c.barX);
        EXPECT_EQ(m.barWidth, c.barWidth);
        EXPECT_EQ(m.signal, c.signal);
        EXPECT_EQ(m.over, c.over);
        EXPECT_EQ(m.hasLabel, c.hasLabel);
        EXPECT_EQ(m.labelKind, c.labelKind);
        EXPECT_EQ(m.labelIndex, c.labelIndex);
        EXPECT_EQ(m.labelText.toStdString(), c.text);
        // The rectangles mean nothing for a meter without a label. On page 2 the text rectangle is
        // left out of the comparison too, and its rows in the table leave it empty.
        if (c.hasLabel) {
            if (c.page != 2) {
                EXPECT_EQ(m.textRect, c.textRect);
            }
            EXPECT_EQ(m.colourRect, c.colourRect);
        }
    }
}

TEST(MeterBlockTables, EveryMeterFitsItsAreaAndHasItsChannel)
{
    const MeterChannelRecords records;
    for (int page = 0; page < kMeterPageCount; ++page) {
        for (int block = 0; block < kMeterBlockCount; ++block) {
            SCOPED_TRACE("page " + std::to_string(page) + " block " + std::to_string(block));
            const std::vector<MeterLayout>& meters = meterLayouts(page, block);
            EXPECT_EQ(static_cast<int>(meters.size()), meterBlockInfo(block).meterCount);
            // The tag is the block number plus a base, which is how the buttons of a page are
            // traced back to their block further down.
            EXPECT_EQ(meterBlockInfo(block).tag, kMeterBlockFirstTag + block);
            // Catches two meters of one block showing the same level: a second insert of the same
            // type and offset reports false.
            std::set<std::pair<int, int>> seen;
            const QRect area(0, 0, meterBlockAreaWidth(page, block), 256);
            for (const MeterLayout& m : meters) {
                EXPECT_TRUE(seen.insert({m.type, m.offset}).second) << "twice: " << m.type << "/" << m.offset;
                // The bar runs from row 75 to row 229, 155 rows, and the fader marker sticks out
                // one pixel on each side, so that margin must fit as well.
                EXPECT_TRUE(area.contains(QRect(m.barX - 1, 75, m.barWidth + 2, 155))) << m.barX;
                EXPECT_TRUE(area.contains(m.colourRect)) << m.barX;
                // The label index doubles as the index into the channel records, so it has to
                // follow the offset.
                EXPECT_EQ(m.labelIndex, m.offset);
                // Every meter but the never shown groups has its channel.
                EXPECT_EQ(records.find(m.labelKind, m.labelIndex) != nullptr, block != kMeterBlockGroup);
            }
        }
    }
    // A page or block outside the tables gives an empty list, not a failure; here one past the
    // last page, one past the last block, and a negative page.
    EXPECT_TRUE(meterLayouts(3, 0).empty());
    EXPECT_TRUE(meterLayouts(0, 11).empty());
    EXPECT_TRUE(meterLayouts(-1, 0).empty());
}

TEST(MeterBlockTables, HeldColoursPointsAndMarkers)
{
    struct Held {
        int level;
        QRgb colour;
    };
    // The levels stand on both sides of each colour step: 65 and 66, 105 and 106, 122 and 123. Up
    // to 65 the colour is constant, and above that it shifts within a band, as 66 and 105 show.
    // Levels outside the range take the colour of the nearest end, so 200 looks like 126 and -4
    // like 0.
    for (const Held& h : {Held{0, 0x578622}, Held{30, 0x578622}, Held{65, 0x578622}, Held{66, 0x51820E},
                          Held{105, 0x829F0D}, Held{106, 0xD29A0D}, Held{110, 0xD39F0D}, Held{122, 0xD6BB0D},
                          Held{123, 0xD9570D}, Held{126, 0xD4690D}, Held{200, 0xD4690D}, Held{-4, 0x578622}}) {
        EXPECT_EQ(meterHeldColour(h.level), h.colour) << h.level;
    }
    struct Point {
        int type, selected, read;
    };
    // Most types read the selected point. Type 2 reads 6 when 23 is selected, and type 9 reads 23
    // whatever is selected.
    for (const Point& p : {Point{0, 23, 23}, Point{2, 23, 6}, Point{2, 2, 2}, Point{9, 4, 23}, Point{9, 25, 23},
                           Point{7, 23, 23}, Point{1, 25, 25}}) {
        EXPECT_EQ(meterPointFor(p.type, p.selected), p.read) << p.type << "/" << p.selected;
    }
    // Rows count downwards, so the highest position gives the smallest row: 154 steps of the fader
    // cover 148 rows.
    EXPECT_EQ(meterFaderMarkerCentre(154), 79);
    EXPECT_EQ(meterFaderMarkerCentre(0), 227);
    // Level 0 has no height and 126 the full 155 rows; values above that are held at 155.
    EXPECT_EQ(meterScaleHeight(13, 0), 0);
    EXPECT_EQ(meterScaleHeight(13, 126), 155);
    EXPECT_EQ(meterScaleHeight(18, 127), 155);
    EXPECT_EQ(meterScaleHeight(18, 255), 155);
}

TEST(MeterBlockRecords, KindsCountsAndTheInputBlocksShareOneArray)
{
    MeterChannelRecords records;
    struct Case {
        int kind, count;
    };
    // A count of 0 marks a kind without records, which covers kinds outside the range as well. For
    // the others the last index must be found and the one after it must not.
    for (const Case& c : {Case{3, 40}, Case{4, 40}, Case{5, 4}, Case{6, 4}, Case{8, 0}, Case{9, 8}, Case{10, 12},
                          Case{11, 2}, Case{12, 1}, Case{13, 2}, Case{14, 4}, Case{7, 0}, Case{0, 0}, Case{15, 0},
                          Case{-1, 0}}) {
        SCOPED_TRACE(c.kind);
        // For a count of 0 this asks for index -1, which has to give null like the other bad
        // indexes.
        EXPECT_EQ(records.find(c.kind, c.count - 1) != nullptr, c.count > 0);
        EXPECT_EQ(records.find(c.kind, c.count), nullptr);
        EXPECT_EQ(records.find(c.kind, -1), nullptr);
    }
    // Written through kind 4 and read through kind 3 at the same index: both kinds number the
    // inputs from 0 to 39, with no shift for the second.
    records.setName(4, 33, QStringLiteral("Choir"));
    EXPECT_EQ(records.find(3, 33)->name, QStringLiteral("Choir"));
    records.setColour(9, 2, QStringLiteral("Red"));
    // Taken as a copy, because the next setColour changes the record it came from.
    const QColor red = records.find(9, 2)->colour;
    EXPECT_NE(red, QColor(Qt::black));
    records.setColour(9, 2, QStringLiteral("Blue"));
    EXPECT_NE(records.find(9, 2)->colour, red);
    // Kind 8 has no records, so the call has nowhere to write and must simply do nothing.
    records.setName(8, 0, QStringLiteral("no group records"));
}

TEST_F(MeterBlocks, TheFaderMarkerIsWhiteAtNominalAndGreyOtherwise)
{
    const MeterLayout& m = meter(kMeterPageX1, 0, 0);
    struct Case {
        int position;
        bool nominal;
        int top, bottom;
        QRgb colour;
    };
    // The marker centres on row 79 for position 154 and on row 227 for 0. At nominal it is ten
    // rows high, from five above the centre to four below, here 74 to 83. Otherwise it is six
    // rows, from three above to two below: 76 to 81, and 224 to 229 at the bottom.
    for (const Case& c : {Case{154, true, 74, 83, 0xFFFFFF}, Case{154, false, 76, 81, 0xCCCCCC},
                          Case{0, false, 224, 229, 0xCCCCCC}}) {
        SCOPED_TRACE(c.position);
        records.find(3, 0)->faderPosition = c.position;
        records.find(3, 0)->atNominal = c.nominal;
        const QImage image = render(kMeterPageX1, 0, true);
        // The marker is one pixel wider than the bar on each side; these are its left edge, a
        // column inside and its right edge.
        for (const int x : {m.barX - 1, m.barX + 7, m.barX + m.barWidth}) {
            EXPECT_EQ(at(image, x, c.top), c.colour) << x;
            EXPECT_EQ(at(image, x, c.bottom), c.colour) << x;
            // No level is set, so the bar is dark and the rows next to the marker show its exact
            // height.
            EXPECT_EQ(at(image, x, c.top - 1), 0u) << x;
            EXPECT_EQ(at(image, x, c.bottom + 1), 0u) << x;
        }
        EXPECT_EQ(at(image, m.barX - 2, c.top), 0u);
        EXPECT_EQ(at(image, m.barX + m.barWidth + 1, c.top), 0u);
    }
}

TEST_F(MeterBlocks, LevelsFillTheBarFromItsBottomAndOverShowsItsPicture)
{
    const MeterLayout& m = meter(kMeterPageX1, 0, 2);
    // Sends the marker to the bottom rows, 224 to 229, away from the upper rows checked below.
    records.find(3, 2)->faderPosition = 0;
    // 126 is the highest level that fills the bar without counting as over; 127, used further
    // down, lights the over picture.
    setLevel(0, 2, 2, 126);
    QImage full = render(kMeterPageX1, 0, true);
    EXPECT_TRUE(lit(full, QRect(m.barX, 75, m.barWidth, 2)));
    // Rows 73 and 74 hold the held level's line.
    EXPECT_FALSE(lit(full, QRect(m.barX, 72, m.barWidth, 1)));
    EXPECT_FALSE(lit(full, QRect(m.over, QSize(8, 10))));

    (void)pool().reset();
    setLevel(0, 2, 2, 100);
    const int rows = meterScaleHeight(13, 100);
    // The height comes from the scale, so these two make sure the bar is partly filled; otherwise
    // one of the checks below would test nothing.
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 155);
    QImage part = render(kMeterPageX1, 0, true);
    // The bar's lowest row is 229, so a bar of n rows starts at row 230 - n; the full 155 rows
    // start at 75.
    EXPECT_TRUE(lit(part, QRect(m.barX, 230 - rows, m.barWidth, 1)));
    // The line of the held level lies on the two rows just above the bar, so the dark area must
    // end before it. With 100 rows the bar starts at 130, the line takes 128 and 129, and the
    // check covers rows 75 to 125.
    EXPECT_FALSE(lit(part, QRect(m.barX, 75, m.barWidth, 228 - rows - 75 - 2)));

    setLevel(0, 2, 2, 127);
    QImage over = render(kMeterPageX1, 0, true);
    EXPECT_TRUE(lit(over, QRect(m.barX, 75, m.barWidth, 2)));
    EXPECT_TRUE(lit(over, QRect(m.over, QSize(8, 10))));

    // The input blocks follow the input point, nothing else.
    (void)pool().reset();
    setLevel(0, 2, 2, 100);
    // The level was set at point 2, so a painter told to read point 25 has to find nothing.
    inputPoint = 25;
    const QImage other = render(kMeterPageX1, 0, true);
    // Covers rows 75 to 214, which stops above the marker at the bottom.
    EXPECT_FALSE(lit(other, QRect(m.barX, 75, m.barWidth, 140)));
}

TEST_F(MeterBlocks, AHeldLevelDrawsTwoRowsInItsColour)
{
    const MeterLayout& m = meter(kMeterPageX3, 1, 3);
    // The fourth meter of the second block is input 12. The assertion ties the layout to the
    // offset used for the record and the pool below.
    ASSERT_EQ(m.offset, 11);
    // With the marker centred on row 79, its grey form begins at row 76. That leaves row 75 dark
    // beneath the line of held level 126, which takes rows 73 and 74.
    records.find(3, 11)->faderPosition = 154;
    // One level from each colour band of meterHeldColour.
    for (const int held : {30, 66, 110, 126}) {
        SCOPED_TRACE(held);
        (void)pool().reset();
        // Just the held level is set. The bar itself stays dark, so the rows above and below the
        // line must be black.
        setHeld(0, 2, 11, held);
        const QImage image = render(kMeterPageX3, 1, true);
        // The line is two rows high and sits where a bar of the same level would have its top: 228
        // minus the height, so 73 for level 126 with its 155 rows.
        const int y = 228 - meterScaleHeight(15, held);
        const QRgb colour = meterHeldColour(held);
        for (const int x : {m.barX, m.barX + m.barWidth - 1}) {
            EXPECT_EQ(at(image, x, y), colour);
            EXPECT_EQ(at(image, x, y + 1), colour);
            EXPECT_EQ(at(image, x, y - 1), 0u);
            EXPECT_EQ(at(image, x, y + 2), 0u);
        }
    }
    // A held over shows the over picture instead of a line.
    (void)pool().reset();
    // 127 counts as over for a held level just as for a live one.
    setHeld(0, 2, 11, 127);
    EXPECT_TRUE(lit(render(kMeterPageX3, 1, true), QRect(m.over, QSize(m.barWidth, 8))));
}

TEST_F(MeterBlocks, AHeldOverAtAnyPointOfAnInputLightsItsSignalOnEveryPage)
{
    // Input 12 sits in the second block as its fourth meter on every page.
    for (const int point : {0, 2, 13, 25}) {
        SCOPED_TRACE(point);
        (void)pool().reset();
        // The painter keeps reading point 2 throughout, so for the other three points the light
        // must come from a point that is not selected.
        setHeld(0, point, 11, 127);
        for (int page = 0; page < kMeterPageCount; ++page) {
            SCOPED_TRACE(page);
            const MeterLayout& m = meter(page, 1, 3);
            const QImage image = render(page, 1, true);
            // The checked width follows the bar but stops at 8 pixels, because the meters of the
            // narrow pages have little room before their neighbour.
            EXPECT_TRUE(lit(image, QRect(m.signal, QSize(m.barWidth < 8 ? m.barWidth : 8, 12))));
            // Its neighbours stay dark.
            const MeterLayout& other = meter(page, 1, 2);
            EXPECT_FALSE(lit(image, QRect(other.signal, QSize(other.barWidth < 8 ? other.barWidth : 8, 12))));
        }
    }
}

TEST_F(MeterBlocks, FxReturnsReadPoint6ForPreFaderAndTheMonitorAlways23)
{
    // Neither point is read as selected here: the FX returns turn 23 into 6, and the monitor has
    // no bank at all for 25, as the assertion below makes sure. The levels are therefore set at 6
    // and 23.
    inputPoint = 23;
    outputPoint = 25;
    ASSERT_EQ(ZorvanMeterPool::getMeterId(9, 25), METER_ID_NONE);
    setLevel(2, 6, 0, 126);
    setLevel(9, 23, 1, 126);
    // Both markers go to the bottom, clear of the checked rows 76 to 175.
    records.find(6, 0)->faderPosition = 0;
    records.find(11, 1)->faderPosition = 0;
    for (int page = 0; page < kMeterPageCount; ++page) {
        SCOPED_TRACE(page);
        // The block holds stereo inputs first, so its fifth meter is the first FX return, as the
        // two assertions confirm.
        const MeterLayout& fx = meter(page, 5, 4);
        ASSERT_EQ(fx.type, 2);
        ASSERT_EQ(fx.offset, 0);
        EXPECT_TRUE(lit(render(page, 5, true), QRect(fx.barX, 76, fx.barWidth, 100)));
        const MeterLayout& monitor = meter(page, 9, 4);
        ASSERT_EQ(monitor.type, 9);
        EXPECT_TRUE(lit(render(page, 9, true), QRect(monitor.barX, 76, monitor.barWidth, 100)));
    }
    // Another input point leaves the FX returns dark.
    inputPoint = 2;
    const MeterLayout& fx = meter(kMeterPageX1, 5, 4);
    EXPECT_FALSE(lit(render(kMeterPageX1, 5, true), QRect(fx.barX, 76, fx.barWidth, 100)));
}

TEST_F(MeterBlocks, OnlyX1AndX3DrawTextsAndOnlyX1Names)
{
    // The names and colours are set for every page, so a page without names leaves them out by its
    // own choice and not for lack of data.
    for (int i = 0; i < 40; ++i) {
        records.setName(3, i, QStringLiteral("Vocal %1").arg(i + 1));
        records.setColour(3, i, QStringLiteral("Yellow"));
        records.find(3, i)->faderPosition = 0;
    }
    for (int page = 0; page < kMeterPageCount; ++page) {
        SCOPED_TRACE(page);
        const QImage image = render(page, 0, true);
        // What is drawn outside the meters and their colour bars.
        QRegion meters;
        // Collects the areas of the meters and their colour bars, so that any other lit pixel must
        // belong to a text.
        for (const MeterLayout& m : meterLayouts(page, 0)) {
            meters += MeterBlockPainter::meterRegion(m);
            meters += m.colourRect;
            EXPECT_EQ(QColor(image.pixel(m.colourRect.topLeft())), records.find(3, m.offset)->colour);
        }
        bool textBelow = false;
        bool names = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Row 232 separates the two kinds of text: the channel texts start there, and the
                // names stand higher up. The conditional picks which of the two flags is set.
                if (at(image, x, y) != 0 && !meters.contains(QPoint(x, y))) {
                    (y >= 232 ? textBelow : names) = true;
                }
            }
        }
        // Page x3 must draw the lower texts but no names, and x9 neither.
        EXPECT_EQ(textBelow, page != kMeterPageX9);
        EXPECT_EQ(names, page == kMeterPageX1);
    }
}

TEST_F(MeterBlocks, BlocksOfAPageStandSideBySide)
{
    struct Case {
        int page;
        bool rack;
        int firstX, gap, width;
        int blocks;
    };
    // The rack case leaves out the block of inputs 33 to 40, which makes the page narrower by 768,
    // 256 and 80 pixels on the three pages. Page x9 also starts 32 pixels in and uses a smaller
    // gap.
    for (const Case& c : {Case{kMeterPageX1, false, 0, 36, 7680, 10}, Case{kMeterPageX1, true, 0, 36, 6912, 9},
                          Case{kMeterPageX3, false, 0, 36, 2560, 10}, Case{kMeterPageX3, true, 0, 36, 2304, 9},
                          Case{kMeterPageX9, false, 32, 6, 768, 10}, Case{kMeterPageX9, true, 32, 6, 688, 9}}) {
        SCOPED_TRACE(std::to_string(c.page) + (c.rack ? " rack" : ""));
        bool present[kMeterBlockCount];
        for (int b = 0; b < kMeterBlockCount; ++b) {
            // Of the eleven blocks the groups are never shown, which leaves ten, or nine for the
            // rack.
            present[b] = b != kMeterBlockGroup && !(c.rack && b == kMeterBlockInput33To40);
        }
        QWidget page;
        const std::vector<UIWidgets::PAButton*> buttons = buildMeterBlocks(&page, c.page, present, c.firstX, c.gap);
        ASSERT_EQ(static_cast<int>(buttons.size()), c.blocks);
        EXPECT_EQ(page.width(), c.width);
        EXPECT_EQ(page.height(), 256);
        EXPECT_EQ(buttons.front()->x(), c.firstX);
        for (std::size_t i = 1; i < buttons.size(); ++i) {
            // The width of the block before is looked up by its tag and not by its place in the
            // list, because after a block left out the two no longer agree.
            const int before = static_cast<int>(buttons[i - 1]->tag()) - kMeterBlockFirstTag;
            EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + meterBlockAreaWidth(c.page, before) + c.gap);
        }
        for (UIWidgets::PAButton* b : buttons) {
            const int tag = static_cast<int>(b->tag());
            EXPECT_EQ(b->objectName().toStdString(), meterBlockInfo(tag - kMeterBlockFirstTag).name);
            // The drawing area carries the same tag as the button it lies in, so one number finds
            // both.
            auto* area = b->findChildByTag(static_cast<std::uint32_t>(tag), 0xFFFFFFFFu);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->width(), meterBlockAreaWidth(c.page, tag - kMeterBlockFirstTag));
            // The area lies over the button, so it has to let mouse events through for the button
            // to be pressed.
            EXPECT_TRUE(area->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
}

}  // namespace

// The texts under the meters stand whole: each as wide as its letters drawn
// free, x3's "MON" too, whose table box is narrower than the word.
TEST_F(MeterBlocks, TheTextsUnderTheMetersStandWhole)
{
    // Page x9 is left out because it draws no texts.
    for (const int page : {int(kMeterPageX1), int(kMeterPageX3)}) {
        for (int block = 0; block < kMeterBlockCount; ++block) {
            const QImage drawn = render(page, block, true);
            for (const MeterLayout& m : meterLayouts(page, block)) {
                // Some meters have a label but no text, such as the stereo mixes on x3, and there
                // is nothing to compare for them.
                if (!m.hasLabel || m.labelText.isEmpty()) {
                    continue;
                }
                SCOPED_TRACE("page " + std::to_string(page) + " block " + std::to_string(block) + " " +
                             m.labelText.toStdString());
                // The same size as the drawn block, so a pixel of one can be looked up at the same
                // place in the other.
                QImage free(drawn.size(), QImage::Format_ARGB32_Premultiplied);
                free.fill(Qt::black);
                {
                    // The braces end this painter before the pixels are read below.
                    QPainter p(&free);
                    p.setFont(UIWidgets::GUIResourceCache::instance().font(2));
                    p.setPen(Qt::white);
                    // Without clipping the letters may run past the rectangle, which gives the
                    // full word even where the box is too narrow. The font and the alignment have
                    // to match those of the block's own texts, or the pixels would differ for
                    // other reasons.
                    p.drawText(m.textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, m.labelText);
                }
                // Every pixel the free text lights is lit in the block too
                // (a pixel to either side allowed: the box may centre it
                // half a pixel over).
                int missing = 0;
                for (int y = 0; y < free.height(); ++y) {
                    for (int x = 0; x < free.width(); ++x) {
                        if (at(free, x, y) == 0) {
                            continue;
                        }
                        bool found = false;
                        for (int dx = -1; dx <= 1 && !found; ++dx) {
                            // The column is checked against the image edges before the pixel is
                            // read. The tolerance is sideways only, so a text moved up or down by
                            // a row still shows up as missing pixels.
                            found = x + dx >= 0 && x + dx < drawn.width() && at(drawn, x + dx, y) != 0;
                        }
                        // The comparison goes one way: the block may light more than the free
                        // text, for instance with a neighbouring label, but must not lack any of
                        // its pixels.
                        missing += found ? 0 : 1;
                    }
                }
                EXPECT_EQ(missing, 0);
            }
        }
    }
}
