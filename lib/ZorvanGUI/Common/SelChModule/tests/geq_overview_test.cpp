// The graphic-EQ overview graph: visible bands from the strip offset, the
// two-way coupling of highlight and strip, and the rendered curve.
#include "Common/SelChModule/ZorvanGEQOverview.h"

#include "zorvangui_app.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using ZORVAN::ZorvanGEQOverview;

// Pixels run from 0 to 228. With a highlight 42 wide its left edge can go from 0 to 187, and 187
// is the divisor in the offset sums below.
constexpr int kGEQOverviewGraphWidth = 229;
constexpr int kGEQOverviewGraphHeight = 25;
// The strip is 31 bands of 43 pixels, 1333 in all, and shows 5 of them, 215 pixels. The difference
// is the furthest it can scroll.
constexpr int kGEQOverviewRange = (1333 - 1) - (215 - 1); // 1118

// Gains stay as BandState initialises them, and the flat-line tests depend on those being zero. A
// scaling of 10 means a raw gain of 120 is 12 dB, and the limits of 150 are 15 dB.
ZorvanGEQOverview::BandState geqOverviewFlatState(bool on)
{
    ZorvanGEQOverview::BandState s;
    s.on = on;
    for (int i = 0; i < ZorvanGEQOverview::kBands; ++i) {
        s.present[static_cast<std::size_t>(i)] = true;
        s.scaling[static_cast<std::size_t>(i)] = 10;
    }
    s.minimum = -150;
    s.maximum = 150;
    s.firstBand = 0;
    s.lastBand = 5;
    return s;
}

class GEQOverview : public ::testing::Test {
protected:
    void SetUp() override { (void)ZgTest::consoleApp(); }
};

// Starts from a transparent image, so a pixel's alpha tells whether the curve was drawn there. The
// painter has to end before the image is read. EXPECT is used because ASSERT cannot appear in a
// function that returns a value.
QImage geqOverviewRender(ZorvanGEQOverview& overview, const ZorvanGEQOverview::BandState& state)
{
    QImage image(kGEQOverviewGraphWidth, kGEQOverviewGraphHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_EQ(0u, overview.renderCurve(painter, kGEQOverviewGraphHeight, state));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(GEQOverview, VisibleBandsFromTheOffset)
{
    // The flag picks the rounding of the first band: offset 20 is 20 / 43 = 0.47, giving band 0
    // when true and 1 when false. The last band comes from the right edge, (20 + 215) / 43 = 5.47,
    // and is cut to 5. Results are held within 0 to 30, so offset -50 starts at 0 and offset 5000
    // gives 30 twice.
    struct Row {
        int offset;
        bool lower;
        int first, last;
        double fFirst, fLast;
    } rows[] = {
        {0, false, 0, 5, 0.0, 5.0},
        {20, true, 0, 5, 20.0 / 43, 235.0 / 43},
        {20, false, 1, 5, 20.0 / 43, 235.0 / 43},
        {688, true, 16, 21, 16.0, 21.0},
        {1118, false, 26, 30, 1118.0 / 43, 30.0},
        {-50, true, 0, 3, 0.0, 165.0 / 43},
        {5000, true, 30, 30, 30.0, 30.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        int first = -1, last = -1;
        ZorvanGEQOverview::wholeBandRange(r.offset, r.lower, &first, &last);
        EXPECT_EQ(r.first, first);
        EXPECT_EQ(r.last, last);
        double a = -1, b = -1;
        ZorvanGEQOverview::fractionalBandRange(r.offset, &a, &b);
        EXPECT_DOUBLE_EQ(r.fFirst, a);
        EXPECT_DOUBLE_EQ(r.fLast, b);
    }
    // At offset 0 only the "20" label (tag 1) lies in bands 0..5 (63 Hz).
    for (int tag = 1; tag <= 11; tag += 2)
        EXPECT_EQ(tag == 1, ZorvanGEQOverview::labelInRange(tag, 0, 5)) << tag;
    EXPECT_TRUE(ZorvanGEQOverview::labelInRange(11, 26, 30));
    // Even the full band range does not admit tag 12, so the refusal comes from the tag itself and
    // not from the range.
    EXPECT_FALSE(ZorvanGEQOverview::labelInRange(12, 0, 30));
}

// Until resetHighlight() has run the highlight is null and followScroll() refuses to move it.
// After that the strip offset maps linearly onto the left edge, from 0 to 187.
TEST_F(GEQOverview, HighlightFollowsTheStrip)
{
    ZorvanGEQOverview overview;
    EXPECT_TRUE(overview.highlight().isNull());
    EXPECT_FALSE(overview.followScroll(100, kGEQOverviewRange, kGEQOverviewGraphWidth)); // nothing before the bands are bound
    overview.resetHighlight(kGEQOverviewGraphHeight);
    EXPECT_EQ(QRect(0, 0, 42, 25), overview.highlight());
    ASSERT_TRUE(overview.followScroll(688, kGEQOverviewRange, kGEQOverviewGraphWidth));
    EXPECT_EQ(115, overview.highlight().left()); // (228 - 41) * 688 / 1118
    EXPECT_EQ(42, overview.highlight().width());
    ASSERT_TRUE(overview.followScroll(kGEQOverviewRange, kGEQOverviewRange, kGEQOverviewGraphWidth));
    EXPECT_EQ(kGEQOverviewGraphWidth - 1, overview.highlight().right());
    // The range is the divisor when an offset is turned into a position, so a range of 0 has to be
    // refused.
    EXPECT_FALSE(overview.followScroll(10, 0, kGEQOverviewGraphWidth)); // a strip without range
}

TEST_F(GEQOverview, PressAndDragScrollTheStrip)
{
    ZorvanGEQOverview overview;
    overview.resetHighlight(kGEQOverviewGraphHeight);
    int offset = -1;
    // Beside the highlight at x 220: 220 - 21 passes the right edge.
    ASSERT_TRUE(overview.mouse(QEvent::MouseButtonPress, QPoint(220, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    // The press would centre the highlight at 220 - 21 = 199, which is held at 187, the last
    // position that fits. That position equals the full strip range of 1118.
    EXPECT_EQ(187, overview.highlight().left());
    EXPECT_EQ(1118, offset);
    (void)overview.mouse(QEvent::MouseButtonRelease, QPoint(220, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset);

    // Inside the highlight: 10 pixels do nothing, the 11th starts the drag.
    overview.moveHighlight(50, kGEQOverviewGraphWidth);
    offset = -1;
    EXPECT_FALSE(overview.mouse(QEvent::MouseButtonPress, QPoint(60, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    EXPECT_FALSE(overview.mouse(QEvent::MouseMove, QPoint(70, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    EXPECT_EQ(50, overview.highlight().left());
    EXPECT_FALSE(overview.isDragging());
    ASSERT_TRUE(overview.mouse(QEvent::MouseMove, QPoint(71, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    EXPECT_TRUE(overview.isDragging());
    // Once the drag starts the whole distance counts, including the first 10 pixels: 50 + 11 = 61.
    // The offset is then 1118 * 61 / 187, cut to 364.
    EXPECT_EQ(61, overview.highlight().left());
    EXPECT_EQ(kGEQOverviewRange * 61 / 187, offset);
    // While dragging, the strip's own offset changes do not move the highlight.
    EXPECT_FALSE(overview.followScroll(0, kGEQOverviewRange, kGEQOverviewGraphWidth));
    ASSERT_TRUE(overview.mouse(QEvent::MouseMove, QPoint(0, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    EXPECT_EQ(0, overview.highlight().left());
    EXPECT_EQ(0, offset);
    // Release ends the drag but returns false, since it has no new offset to hand over.
    EXPECT_FALSE(overview.mouse(QEvent::MouseButtonRelease, QPoint(0, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
    EXPECT_FALSE(overview.isDragging());
    EXPECT_FALSE(overview.mouse(QEvent::MouseButtonDblClick, QPoint(0, 10), kGEQOverviewGraphWidth, kGEQOverviewRange, &offset));
}

TEST_F(GEQOverview, FlatGainsDrawAStraightLineAtMidHeight)
{
    ZorvanGEQOverview overview;
    overview.resetHighlight(kGEQOverviewGraphHeight);
    (void)geqOverviewRender(overview, geqOverviewFlatState(true));
    const QPolygonF& p = overview.polygon();
    // The polygon has two points more than the curve has samples. Samples are one pixel apart from
    // x 10.5, so the last lies at drawCount + 9.5, and a flat curve runs at half of the height 25.
    ASSERT_EQ(static_cast<int>(overview.drawCount()) + 2, p.size());
    EXPECT_EQ(QPointF(10.5, 12.5), p.front());
    EXPECT_EQ(QPointF(overview.drawCount() + 9.5, 12.5), p.back());
    for (const QPointF& q : p)
        EXPECT_DOUBLE_EQ(12.5, q.y());
    // At 48 kHz the curve stops before 20 kHz; above it uses all 211 points.
    EXPECT_LT(overview.drawCount(), 211u);
    overview.setSampleRate(96000);
    (void)geqOverviewRender(overview, geqOverviewFlatState(true));
    EXPECT_EQ(211u, overview.drawCount());
    EXPECT_EQ(213, overview.polygon().size());
}

TEST_F(GEQOverview, ColoursFollowGeqOnAndTheHighlight)
{
    struct Row {
        bool on;
        int x;
        QColor colour;
    } rows[] = {
        {true, 20, QColor(57, 222, 0)},      // inside the highlight
        {true, 150, QColor(255, 255, 255)},  // outside
        {false, 20, QColor(168, 221, 155)},  // pale green
        {false, 150, QColor(128, 128, 128)}, // grey
    };
    // After the reset the highlight covers x 0 to 41, so 20 is inside and 150 outside. A flat line
    // at y 12.5 falls in pixel row 12, and the alpha check makes sure the line was hit and not the
    // empty background.
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("on %1 x %2").arg(r.on).arg(r.x).toStdString());
        ZorvanGEQOverview overview;
        overview.resetHighlight(kGEQOverviewGraphHeight);
        const QImage image = geqOverviewRender(overview, geqOverviewFlatState(r.on));
        const QColor c = image.pixelColor(r.x, 12);
        ASSERT_GT(c.alpha(), 200);
        EXPECT_NEAR(r.colour.red(), c.red(), 12);
        EXPECT_NEAR(r.colour.green(), c.green(), 12);
        EXPECT_NEAR(r.colour.blue(), c.blue(), 12);
    }
}

TEST_F(GEQOverview, RaisedBandLiftsTheCurveAndExtremesStayGuarded)
{
    ZorvanGEQOverview overview;
    overview.resetHighlight(kGEQOverviewGraphHeight);
    ZorvanGEQOverview::BandState s = geqOverviewFlatState(true);
    s.gain[17] = 120; // +12 dB at 1 kHz
    (void)geqOverviewRender(overview, s);
    // Smaller y is higher on the screen, so the peak is the minimum; 100 lies below the 25-pixel
    // graph and is replaced by the first point.
    double lowest = 100;
    for (const QPointF& q : overview.polygon())
        lowest = std::min(lowest, q.y());
    // Half the height stands for 24 dB, so 12 dB lifts the curve by 6.25 pixels, from 12.5 to
    // 6.25.
    EXPECT_NEAR(12.5 - 12.0 / 24.0 * 12.5, lowest, 1.0);

    // A gain whose scaling is 0 draws flat.
    s = geqOverviewFlatState(true);
    s.gain[10] = 120;
    s.scaling[10] = 0;
    (void)geqOverviewRender(overview, s);
    for (const QPointF& q : overview.polygon())
        EXPECT_DOUBLE_EQ(12.5, q.y());

    // Extreme words everywhere: every point finite and inside the guard.
    s = geqOverviewFlatState(true);
    for (int i = 0; i < ZorvanGEQOverview::kBands; ++i) {
        // Neighbouring bands get the largest and the smallest 32-bit value in turn, and a scaling
        // of 1 passes them on at full size. The summed curve must still stay between -120 and 60.
        s.gain[static_cast<std::size_t>(i)] = (i & 1) != 0 ? 0x7fffffff : static_cast<std::int32_t>(0x80000000u);
        s.scaling[static_cast<std::size_t>(i)] = 1;
    }
    (void)geqOverviewRender(overview, s);
    for (double v : overview.curveData().total) {
        ASSERT_TRUE(std::isfinite(v));
        EXPECT_LE(v, 60.0);
        EXPECT_GE(v, -120.0);
    }
    for (const QPointF& q : overview.polygon())
        ASSERT_TRUE(std::isfinite(q.y()));
}

TEST_F(GEQOverview, BandPoints)
{
    struct Row {
        int gain, minimum, maximum;
        double y;
    } rows[] = {
        {0, -150, 150, 12.5},    {150, -150, 150, 0.0},  {-150, -150, 150, 25.0},
        {75, -150, 150, 6.25},   {-75, -150, 150, 18.75}, // half way
        {75, 150, 150, 12.5},    {-75, -150, -150, 12.5}, // minimum equals maximum: flat
        {75, 200, 100, 12.5},                             // an inverted range: flat
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gain);
        const QPointF p = ZorvanGEQOverview::bandPoint(15, r.gain, r.minimum, r.maximum, 210, kGEQOverviewGraphHeight);
        // Band 15 of 0 to 30 is the middle one: 15 * 210 / 30 = 105, plus the left margin of 10.5.
        EXPECT_DOUBLE_EQ(15 * 210 / 30 + 10.5, p.x());
        EXPECT_DOUBLE_EQ(r.y, p.y());
    }
}

// A paint renders when the overview is dirty and clears that mark, so a second paint with the same
// state reuses the result. After invalidate() the next paint renders again although the state has
// not changed.
TEST_F(GEQOverview, CacheRendersOnlyWhenDirty)
{
    ZorvanGEQOverview overview;
    overview.resetHighlight(kGEQOverviewGraphHeight);
    QImage image(kGEQOverviewGraphWidth, kGEQOverviewGraphHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    const ZorvanGEQOverview::BandState s = geqOverviewFlatState(true);
    overview.paint(painter, image.size(), &s);
    EXPECT_EQ(1, overview.renderCount());
    EXPECT_FALSE(overview.isDirty());
    overview.paint(painter, image.size(), &s);
    EXPECT_EQ(1, overview.renderCount());
    overview.invalidate();
    overview.paint(painter, image.size(), &s);
    EXPECT_EQ(2, overview.renderCount());
}

} // namespace
