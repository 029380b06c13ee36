// The PEQ response set and the EQ thumbnail.
#include "views_test_support.h"

#include "SelChModule/Widget_ModuleThumbEQ.h"
#include "SelChModule/ZorvanPEQResponse.h"

#include "Widget_ChBar.h"

#include <QSignalSpy>

#include <cmath>

namespace {

using namespace ZORVAN;
using ZvTest::ConsoleTest;

// std::isfinite() rejects NaN and both infinities. An empty vector passes, so the result says
// something only after a point count has been set.
bool allFinite(const std::vector<double>& v)
{
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

// Successful calls return 0 and refused ones 0x80000000. A refusal must leave the grid, the
// responses and the total as they were.
TEST(ThumbsPEQResponse, GridEndsAtTwentyKilohertzAndOnePointIsRefused)
{
    // Four bands mean that response indices 0 to 3 are valid, which is why response(4) is asked
    // for further down.
    PEQResponseSet set(4);
    ASSERT_EQ(set.setPointCount(81, 48000), 0u);
    EXPECT_DOUBLE_EQ(set.grid().front(), 20.0);
    // Compared exactly, not with EXPECT_DOUBLE_EQ: the last point must be 20000.0 itself, with no
    // rounding left from computing the grid.
    EXPECT_EQ(set.grid().back(), 20000.0);
    // At 48000 the drawing leaves out one of the 81 points; at 96000 it takes them all.
    EXPECT_EQ(set.drawCount(48000), 80u);
    EXPECT_EQ(set.drawCount(96000), 81u);
    // Two is the smallest count accepted, as a grid needs both a first and a last point. The other
    // counts check that the exact end does not depend on how the range divides.
    for (std::uint32_t n : {2u, 3u, 7u, 1000u}) {
        PEQResponseSet other(2);
        ASSERT_EQ(other.setPointCount(n, 48000), 0u);
        EXPECT_EQ(other.grid().back(), 20000.0) << n;
    }

    // One point (or none) is refused and every vector is kept.
    const std::vector<double> grid = set.grid();
    EXPECT_EQ(set.setPointCount(1, 48000), 0x80000000u);
    EXPECT_EQ(set.setPointCount(0, 48000), 0x80000000u);
    EXPECT_EQ(set.pointCount(), 81u);
    // The grid is compared with a copy taken before the refused calls, so changed values would be
    // noticed as well as a changed size.
    EXPECT_EQ(set.grid(), grid);
    EXPECT_EQ(set.total().size(), 81u);
    EXPECT_EQ(set.response(3).size(), 81u);
    // An index past the last band gives an empty vector instead of reading out of range.
    EXPECT_TRUE(set.response(4).empty());
    // Adding a curve requires the same number of points as the set has: 80 values against 81 are
    // refused.
    EXPECT_EQ(set.addTotal(std::vector<double>(80, 1.0)), 0x80000000u);
}

// Bands with no gain must add exactly 0.0, and a peak whose frequency falls between two grid
// points must still show its full gain at one of them, or the drawn curve would look lower than
// the setting.
TEST(ThumbsPEQResponse, PeakReachesItsGainAtTheNextGridPointAndFlatBandsStayZero)
{
    PEQResponseSet set(4);
    ASSERT_EQ(set.setPointCount(81, 48000), 0u);
    ZorvanEQBand bands[4];
    ZorvanBiquad coeffs[4];
    for (int i = 0; i < 4; ++i) {
        bands[i] = {1000.0f, 0.0f, 1.0f, kBiquadPeaking};
    }
    ASSERT_EQ(set.compute(bands, coeffs, 4, 48000), 0u);
    // An exact comparison: a tiny rounding remainder in a flat band would already fail.
    for (double t : set.total()) {
        ASSERT_EQ(t, 0.0);
    }

    // 1000 Hz lies between two grid points: the one above shows +12 dB.
    bands[1] = {1000.0f, 12.0f, 2.0f, kBiquadPeaking};
    // The band record lists 1000, 12, 2 while designBiquad() takes 2, 12, 1000. compute() is given
    // both the record and the coefficients, so they have to describe the same filter.
    ASSERT_EQ(designBiquad(&coeffs[1], 48000, 2.0f, 12.0f, 1000.0f, kBiquadPeaking), 0u);
    ASSERT_EQ(set.compute(bands, coeffs, 4, 48000), 0u);
    std::size_t above = 0;
    // The loop needs no bound because the grid ends at 20000. As the grid starts at 20, the index
    // is at least 1 afterwards, which makes the reads at above - 1 valid.
    while (set.grid()[above] < 1000.0) {
        ++above;
    }
    // A grid point at exactly 1000 Hz would reach the gain without any special handling, so the
    // case is worth testing only when the point lies strictly above.
    ASSERT_GT(set.grid()[above], 1000.0);
    EXPECT_DOUBLE_EQ(set.response(1)[above], 12.0);
    EXPECT_DOUBLE_EQ(set.total()[above], 12.0);
    // The full gain goes to the point above and not to both neighbours: the one below stays on the
    // slope, between 6 and 12 dB.
    EXPECT_LT(set.response(1)[above - 1], 12.0);
    EXPECT_GT(set.response(1)[above - 1], 6.0);
    EXPECT_NEAR(set.response(1)[0], 0.0, 0.1);
}

// Coefficients that would give a logarithm of zero, a division by nearly zero, or NaN must still
// come out as finite levels within the clamp limits, as the curve is drawn from them.
TEST(ThumbsPEQResponse, ZerosPolesAndDamagedRecordsGiveFiniteClampedLevels)
{
    PEQResponseSet set(2);
    ASSERT_EQ(set.setPointCount(81, 48000), 0u);
    ZorvanEQBand bands[2] = {{1000.0f, 1.0f, 1.0f, kBiquadHighPass2}, {1000.0f, 1.0f, 1.0f, kBiquadLowPass2}};
    // A numerator zero at DC (b0 + b1 + b2 = 0 and phi = 0 would need f = 0;
    // here the zero sits on the first grid point) and a pole on it.
    const double w = 2.0 * M_PI * 20.0 / 48000.0;
    ZorvanBiquad zero;  // b0 - 2cos(w) z^-1 + z^-2: |H| = 0 at 20 Hz
    zero.b0 = 1.0f;
    // At 20 Hz w is about 0.002618 and 2cos(w) about 1.9999931, very close to 2. Rounding to float
    // moves the zero slightly, so the level is checked against -40 dB further down and not against
    // the exact lower limit.
    zero.b1 = static_cast<float>(-2.0 * std::cos(w));
    zero.b2 = 1.0f;
    ZorvanBiquad pole;  // the same on the denominator
    // The denominator is 1 - c1 z^-1 - c2 z^-2, so the signs are the reverse of the numerator's:
    // c1 = 2cos(w) and c2 = -1 give the same polynomial as b0, b1 and b2 above.
    pole.c1 = static_cast<float>(2.0 * std::cos(w));
    pole.c2 = -1.0f;
    ZorvanBiquad coeffs[2] = {zero, pole};
    ASSERT_EQ(set.compute(bands, coeffs, 2, 48000), 0u);
    EXPECT_TRUE(allFinite(set.response(0)));
    EXPECT_TRUE(allFinite(set.response(1)));
    EXPECT_TRUE(allFinite(set.total()));
    for (double v : set.total()) {
        // Each response is clamped on its own and the total adds two of them, so its limits are
        // twice those of a single band.
        EXPECT_GE(v, 2 * PEQResponseSet::kMinDb);
        EXPECT_LE(v, 2 * PEQResponseSet::kMaxDb);
    }
    // The zero and the pole pull in opposite directions at 20 Hz and largely cancel in the total,
    // so each band is checked separately.
    EXPECT_LT(set.response(0)[0], -40.0);
    EXPECT_GT(set.response(1)[0], 40.0);

    // One record is damaged in the numerator and the other in the denominator. compute() accepts
    // both and returns 0; a sample rate of 0 or a null band array is what it refuses.
    ZorvanBiquad nan;
    nan.b0 = std::nanf("");
    ZorvanBiquad inf;
    inf.c1 = INFINITY;
    ZorvanBiquad damaged[2] = {nan, inf};
    ASSERT_EQ(set.compute(bands, damaged, 2, 48000), 0u);
    EXPECT_TRUE(allFinite(set.total()));
    EXPECT_EQ(set.compute(bands, damaged, 2, 0), 0x80000000u);
    EXPECT_EQ(set.compute(nullptr, damaged, 2, 48000), 0x80000000u);
}

// The same finiteness is asked of the path from the raw parameter words through the curve to the
// two response sets, and then of the polygon made from the total.
TEST(ThumbsPEQResponse, RawBlockFrequencyZeroAndQZeroStayFinite)
{
    ZorvanPEQCurve curve(48000, 4);
    PEQRawParameters raw;
    raw.setWord(PEQRawParameters::kOn, 1);
    raw.setWord(PEQRawParameters::kHpfOn, 1);
    raw.setWord(PEQRawParameters::kHpfSlope, 24);
    raw.setWord(PEQRawParameters::kHpfFrequency, 0);
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, 10);
    for (int k = 0; k < 4; ++k) {
        raw.setBand(k, 0, 0, 0, 1200, 0, 10, 100, 1000);
    }
    // Band 3 is written again after the loop filled it, so the block mixes two band types in one
    // calculation.
    raw.setBand(3, 2, 1, 200000, 1200, 0, 10, 100, 1000);
    EXPECT_EQ(raw.bandWord(3, PEQRawParameters::kBandGain), 0u);  // type 2 carries no gain
    PEQResponseSet filters(2);
    PEQResponseSet bands(4);
    // Both sets start without points, and the calculation is refused until each has been given a
    // point count.
    EXPECT_EQ(computePEQResponses(curve, 3, raw, filters, bands), 0x80000000u);  // no points yet
    ASSERT_EQ(filters.setPointCount(81, 48000), 0u);
    ASSERT_EQ(bands.setPointCount(81, 48000), 0u);
    ASSERT_EQ(computePEQResponses(curve, 3, raw, filters, bands), 0u);
    EXPECT_TRUE(allFinite(filters.total()));
    EXPECT_TRUE(allFinite(bands.total()));
    // Taken before the refused call, to show that an invalid channel kind leaves the last good
    // curve in place.
    const std::vector<double> before = bands.total();
    EXPECT_EQ(computePEQResponses(curve, 15, raw, filters, bands), 0x80000000u);  // kind 15 refused
    EXPECT_EQ(bands.total(), before);
    QPolygonF polygon;
    peqResponsePolygon(&polygon, bands.total(), 80, 8, 31.0f, 23.0f, 20.0f);
    // 80 curve points and two closing corners make 82. The corners lie on the base line y = 31, at
    // x = 8 and at 8 + 80 - 1 = 87, so the filled area closes along the bottom.
    ASSERT_EQ(polygon.size(), 82);
    EXPECT_EQ(polygon.first(), QPointF(8, 31));
    EXPECT_EQ(polygon.last(), QPointF(87, 31));
}

// ---------------------------------------------------------------------------

class EqThumbTest : public ConsoleTest {
protected:
    // Input channel 2 is the channel of the first bar in each test below, so writeEq() always
    // reaches that bar's thumbnail.
    static constexpr const char* kCh = "/Mixing/InputChannel:2/PEQ:0";
    void SetUp() override
    {
        // The base set-up has to run first, because the screen is used right after it.
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerMain", "View_SelChEQ");
    }
    void writeEq(const char* rest, std::int32_t v)
    {
        write((QString::fromLatin1(kCh) + QLatin1String(rest)).toLatin1().constData(), HVariant(v));
    }
    Widget_ModuleThumbEQ* eqOf(Widget_ChBar& bar)
    {
        // The cast gives null when the bar has no EQ thumbnail, so callers assert the pointer
        // before using it.
        return qobject_cast<Widget_ModuleThumbEQ*>(bar.thumbOfModule(kModuleEQ));
    }
};

// The drawn curves are pairs of a curve number and whether it is drawn as on: 0 is the band total,
// 1 the filters. Switched off, the PEQ gives two curves, with the filters first; switched on, it
// gives one that contains both.
TEST_F(EqThumbTest, FlatCurveAndThePeqOffDrawsTheHpfOnAndTheBandsOff)
{
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    bar.show();
    Widget_ModuleThumbEQ* eq = eqOf(bar);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->size(), QSize(97, 62));
    EXPECT_EQ(eq->viewName(), QStringLiteral("View_SelChEQ"));
    writeEq("/On:0", 1);
    // Curves are computed while painting, so a grab() has to come between the writes and reading
    // the sets or drawnCurves().
    eq->grab();
    for (double v : eq->bandSet().total()) {
        ASSERT_EQ(v, 0.0);
    }
    EXPECT_EQ(eq->drawnCurves(), (std::vector<Widget_ModuleThumbEQ::DrawnCurve>{{0, true}}));

    writeEq("/On:0", 0);
    writeEq("/Bank:0/HPF:0/On:0", 1);
    writeEq("/Bank:0/Band:0/Gain:0", 600);
    eq->grab();
    EXPECT_EQ(eq->drawnCurves(), (std::vector<Widget_ModuleThumbEQ::DrawnCurve>{{1, true}, {0, false}}));
    EXPECT_LT(eq->filterSet().response(0).front(), -3.0);  // the high-pass at 20 Hz
    EXPECT_EQ(Widget_ModuleThumbEQ::curvePen(true, false), QColor(105, 255, 0, 205));
    EXPECT_EQ(Widget_ModuleThumbEQ::curveFill(false, false), QColor(158, 216, 190, 26));

    // With the PEQ on, the filters join the total.
    writeEq("/On:0", 1);
    eq->grab();
    EXPECT_EQ(eq->drawnCurves(), (std::vector<Widget_ModuleThumbEQ::DrawnCurve>{{0, true}}));
    // The single curve now includes the high-pass, so its first point at 20 Hz falls below -3 dB
    // even though band 0 was given gain.
    EXPECT_LT(eq->bandSet().total().front(), -3.0);
}

// The thumbnail becomes focusable only while its one-knob is on, and the encoder then writes the
// depth straight to the memory.
TEST_F(EqThumbTest, OneKnobMakesItFocusableAndEncoderStepsTheDepthInMemory)
{
    show();
    open("View_Overview");
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    bar.setFactor('a' + 2);
    bar.show();
    Widget_ModuleThumbEQ* eq = eqOf(bar);
    ASSERT_NE(eq, nullptr);
    EXPECT_FALSE(eq->isFocusable());
    // The spy is connected before the write that triggers the signal. At least one notice is
    // required, as the exact number is not part of the rule.
    QSignalSpy focus(eq, &Widget_AbstractModuleThumb::refreshFocus);
    writeEq("/Bank:0/OneKnob:0/On:0", 1);
    EXPECT_TRUE(eq->isFocusable());
    EXPECT_GE(focus.count(), 1);

    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    UIWidgets::HUIEncoderEvent turn(id, 3, 0, false);
    EXPECT_TRUE(eq->panelEncoderEvent(&turn));
    // The depth starts at 0 in fresh memory, so three steps read back as 3.
    EXPECT_EQ(read("/Mixing/InputChannel:2/PEQ:0/Bank:0/OneKnob:0/Depth:0"), 3);
    UIWidgets::PanelId button;
    (void)button.set(0, 0, 4, 0, 0);
    UIWidgets::HUIEncoderEvent other(button, 3, 0, false);
    // A turn from another panel id is declined and must not write: the depth is still 3
    // afterwards.
    EXPECT_FALSE(eq->panelEncoderEvent(&other));
    EXPECT_EQ(read("/Mixing/InputChannel:2/PEQ:0/Bank:0/OneKnob:0/Depth:0"), 3);
}

// Each thumbnail paints from a cached background. A parameter write marks the cache of its own
// channel as dirty, and the next paint computes that curve once.
TEST_F(EqThumbTest, AParameterChangeRepaintsOnlyItsOwnThumbnailsCache)
{
    show();
    Widget_ChBar a(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    Widget_ChBar b(screen->window.rootWidget(), ZorvanChInfo(3, 3), 2);
    b.move(100, 0);
    a.show();
    b.show();
    Widget_ModuleThumbEQ* ea = eqOf(a);
    Widget_ModuleThumbEQ* eb = eqOf(b);
    ASSERT_TRUE(ea != nullptr && eb != nullptr);
    // The first grabs fill both caches; without them both would still be dirty and the write below
    // would prove nothing.
    ea->grab();
    eb->grab();
    ASSERT_FALSE(ea->isBackgroundDirty());
    ASSERT_FALSE(eb->isBackgroundDirty());
    // Showing the bars may already have computed curves, so the counts are compared with these
    // values and not with fixed numbers.
    const std::uint32_t ca = ea->computeCount();
    const std::uint32_t cb = eb->computeCount();
    writeEq("/Bank:0/Band:1/Gain:0", -900);
    EXPECT_TRUE(ea->isBackgroundDirty());
    EXPECT_FALSE(eb->isBackgroundDirty());
    ea->grab();
    // The second thumbnail is painted too, so its unchanged count shows that painting from a clean
    // cache computes nothing.
    eb->grab();
    EXPECT_EQ(ea->computeCount(), ca + 1);
    EXPECT_EQ(eb->computeCount(), cb);  // blitted from its cache
}

}  // namespace
