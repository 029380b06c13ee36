// The dynamics curves: the compressor curve's four types, knee texts and
// looks, the gate and ducker tables, the graph's size limits and the level
// dot; values fed through the parameter slots, and (last test) bound to the
// QZ6 memory.
#include "views_test_support.h"
#include "zorvangui_app.h"

#include "lists_test_value.h"

#include "Widget_CompCurve.h"
#include "Widget_GateCurve.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ZORVAN;

// Stands in for a bound parameter: the widget's slot handler gets the raw integer with its
// scaling, and with the default of 100 a raw -2000 reads as -20 dB.
void cvFeed(UIWidgets::PAWidget& w, std::uint32_t slot, std::int32_t raw, int scaling = 100)
{
    // The value object lives only for this call, so the widget has to take what it needs from it
    // before the handler returns.
    ZvListsTest::Value data(HVariant(raw), scaling);
    (void)w.modelValueChangedEvent(slot, data);
}

void cvFeedText(UIWidgets::PAWidget& w, std::uint32_t slot, const char* text)
{
    ZvListsTest::Value data(HVariant(text, 16));
    (void)w.modelValueChangedEvent(slot, data);
}

// The output level (dB) that the polygon draws at input x (a sampled column).
double cvCompDrawn(const Widget_CompCurve& c, double x)
{
    // The graph's left edge is -72 dB, so at 2 pixels per dB an input of 0 lies 144 pixels right
    // of the origin.
    const double px = c.origin().x() + (x + 72.0) * c.scaleX();
    for (const QPointF& p : c.polygon()) {
        // Half a pixel of tolerance finds the sampled column. Points on the bottom edge are
        // skipped, because the polygon's closing corners lie there and are not part of the curve.
        if (std::fabs(p.x() - px) < 0.5 && p.y() < c.origin().y() + c.graphSize().height()) {
            // Widget y grows downwards, so the height is taken from the bottom edge: 114 pixels up
            // at 2 per dB is 57 dB, which gives -15.
            return (c.origin().y() + c.graphSize().height() - p.y()) / c.scaleY() - 72.0;
        }
    }
    // No drawn point at this input. NaN fails the EXPECT_NEAR of the caller, so a missing column
    // cannot pass unnoticed.
    return NAN;
}

class CurveTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is constructed, so it is fetched
    // ahead of each test body.
    void SetUp() override { (void)ZgTest::consoleApp(); }
};

TEST_F(CurveTest, CompressorRatioKneeAndGain)
{
    Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kCompressor, 0, 0, 180, 180);
    cvFeed(c, Widget_CompCurve::kSlotThreshold, -2000);
    // The ratio is held in tenths and stays raw: 40 means 4:1.
    cvFeed(c, Widget_CompCurve::kSlotRatio, 40);
    cvFeedText(c, Widget_CompCurve::kSlotKnee, "HARD");
    cvFeed(c, Widget_CompCurve::kSlotGain, 0);
    EXPECT_EQ(c.threshold(), -20);
    EXPECT_EQ(c.knee(), 0);
    // 20 dB over the threshold at 4:1 leaves 5 dB, so -20 + 5 = -15. Below the threshold the input
    // passes unchanged.
    EXPECT_DOUBLE_EQ(c.outputAt(0.0), -15.0);
    EXPECT_DOUBLE_EQ(c.outputAt(-30.0), -30.0);
    EXPECT_NEAR(cvCompDrawn(c, 0.0), -15.0, 1e-9);
    // Gain of 3.99 dB counts as 3 (truncated), added everywhere.
    cvFeed(c, Widget_CompCurve::kSlotGain, 399);
    EXPECT_DOUBLE_EQ(c.outputAt(0.0), -12.0);
    // The gain also lifts the threshold marker: input -20 comes out at -20 + 3 = -17.
    EXPECT_EQ(c.thresholdPoint(), c.graphPoint(-20, -17));
    // Soft knee 5 (10 dB half-width): the middle of the knee.
    cvFeed(c, Widget_CompCurve::kSlotGain, 0);
    cvFeedText(c, Widget_CompCurve::kSlotKnee, "SOFT-5");
    // The knee bends quadratically over 20 dB. At its middle that is 10 * 10 / (2 * 20) = 2.5,
    // times 1 - 1/4 = 0.75, so the output is 1.875 dB below the input. At -35 the knee, which
    // starts at -30, has no effect yet.
    EXPECT_DOUBLE_EQ(c.outputAt(-20.0), -20.0 - 2.5 * 0.75);
    EXPECT_DOUBLE_EQ(c.outputAt(-35.0), -35.0);
    // Ratio at or above 255: infinite.
    cvFeed(c, Widget_CompCurve::kSlotRatio, 255);
    EXPECT_DOUBLE_EQ(c.outputAt(0.0), -20.0);
    cvFeed(c, Widget_CompCurve::kSlotRatio, 0);
    // A ratio of 0 must not be divided by; the curve is then the straight line, output equal to
    // input.
    EXPECT_DOUBLE_EQ(c.outputAt(0.0), 0.0);
}

TEST_F(CurveTest, KneeTexts)
{
    const struct {
        const char* text;
        // Only the exact, case-sensitive texts HARD and SOFT-5 give 0 and 5. Near misses such as
        // SOFT-3 or HARDER fall back to 2.
        int knee;
    } rows[] = {{"HARD", 0}, {"SOFT-2", 2}, {"SOFT-5", 5}, {"SOFT-3", 2}, {"soft-5", 2}, {"", 2}, {"HARDER", 2}};
    Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kCompressor, 0, 0, 144, 144);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // Puts the knee back to 0 first, so that a fallback of 2 comes from this row's text and is
        // not left over from the row before.
        cvFeedText(c, Widget_CompCurve::kSlotKnee, "HARD");
        cvFeedText(c, Widget_CompCurve::kSlotKnee, r.text);
        EXPECT_EQ(c.knee(), r.knee);
    }
    // The number 5 must not be taken for the knee 5; a value that is no text gives the fallback.
    cvFeed(c, Widget_CompCurve::kSlotKnee, 5);  // not a text
    EXPECT_EQ(c.knee(), 2);
}

TEST_F(CurveTest, DeEsserIsFlatAboveItsThreshold)
{
    Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kCompressor, 0, 0, 180, 180);
    cvFeed(c, Widget_CompCurve::kSlotThreshold, -3000);
    cvFeed(c, Widget_CompCurve::kSlotRatio, 20);
    cvFeedText(c, Widget_CompCurve::kSlotKnee, "SOFT-5");
    cvFeed(c, Widget_CompCurve::kSlotGain, 600);
    // The switch comes after the compressor values were fed, so it has to override them: ratio 20
    // becomes 255, the soft knee becomes hard and the 6 dB gain is dropped.
    c.setType(Widget_CompCurve::kDeEsser);
    EXPECT_EQ(c.ratio(), 255);
    EXPECT_EQ(c.knee(), 0);
    EXPECT_EQ(c.gain(), 0);
    // -29 lies only 1 dB over the threshold, where a soft knee would still bend the curve, so this
    // input also shows that the knee is hard.
    for (double x : {-29.0, -20.0, 0.0, 18.0})
        EXPECT_DOUBLE_EQ(c.outputAt(x), -30.0) << x;
    EXPECT_DOUBLE_EQ(c.outputAt(-50.0), -50.0);
    EXPECT_NEAR(cvCompDrawn(c, 10.0), -30.0, 1e-9);
    // A later ratio, knee or gain change on a bound slot changes nothing.
    cvFeed(c, Widget_CompCurve::kSlotRatio, 20);
    cvFeedText(c, Widget_CompCurve::kSlotKnee, "SOFT-5");
    cvFeed(c, Widget_CompCurve::kSlotGain, 600);
    EXPECT_DOUBLE_EQ(c.outputAt(0.0), -30.0);
    EXPECT_NEAR(cvCompDrawn(c, 10.0), -30.0, 1e-9);
}

TEST_F(CurveTest, LevelerUsesItsFixedRatioAndKnee)
{
    Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kLeveler, 0, 0, 180, 180);
    cvFeed(c, Widget_CompCurve::kSlotThreshold, -4000);
    cvFeed(c, Widget_CompCurve::kSlotGain, 500);
    (void)c.reloadParameters();
    // Neither ratio nor knee was fed here; both come from the type. In tenths, 15 is 1.5:1.
    EXPECT_EQ(c.ratio(), 15);
    EXPECT_EQ(c.knee(), 5);
    EXPECT_EQ(c.gain(), 5);
    // 1.5:1 above the 10 dB knee: 20 dB over gives 20 / 1.5 + gain.
    EXPECT_NEAR(c.outputAt(-20.0), -40.0 + 20.0 / 1.5 + 5.0, 1e-9);
}

TEST_F(CurveTest, ExpanderWorksBelowItsThreshold)
{
    // Both tested inputs lie 20 dB from the threshold, clear of the knee, so the hard and the soft
    // knee must give the same outputs.
    for (const char* knee : {"HARD", "SOFT-2"}) {
        SCOPED_TRACE(knee);
        Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kExpander, 0, 0, 180, 180);
        cvFeed(c, Widget_CompCurve::kSlotThreshold, -4000);
        cvFeed(c, Widget_CompCurve::kSlotRatio, 20);
        cvFeedText(c, Widget_CompCurve::kSlotKnee, knee);
        // At 2:1 the distance below the threshold doubles: 20 dB under -40 becomes 40 dB under.
        // The result, -80, is lower than the graph's bottom of -72, so outputAt does not clip to
        // the graph.
        EXPECT_DOUBLE_EQ(c.outputAt(-60.0), -80.0);
        EXPECT_DOUBLE_EQ(c.outputAt(-20.0), -20.0);
        EXPECT_NEAR(cvCompDrawn(c, -20.0), -20.0, 1e-9);
    }
}

TEST_F(CurveTest, GraphSizeLimits)
{
    // Each side is held between 90 and 400 on its own. NaN fails every ordered comparison and
    // would slip through a plain clamp, yet it has to end at 90 like the negative and zero sizes.
    const struct {
        double w, h;
        double wantW, wantH;
    } rows[] = {{-5, 144, 90, 144}, {500, 180, 400, 180}, {0, 0, 90, 90}, {144, 400, 144, 400}, {NAN, 401, 90, 400}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.w);
        Widget_CompCurve c(nullptr, 0, Widget_CompCurve::kCompressor, 4, 6, r.w, r.h);
        EXPECT_EQ(c.graphSize(), QSizeF(r.wantW, r.wantH));
        // The x axis spans 90 dB, from -72 to 18, so the smallest width gives exactly one pixel
        // per dB.
        EXPECT_DOUBLE_EQ(c.scaleX(), r.wantW / 90.0);
        (void)c.reloadParameters();
        // One sample per pixel column, closed along the bottom edge.
        const int n = static_cast<int>(c.scaleX() * 90.0);
        ASSERT_FALSE(c.polygon().isEmpty());
        // An upper bound: one point for each of the n columns plus the two corners that close the
        // shape on the bottom edge.
        EXPECT_LE(c.polygon().size(), n + 2);
        EXPECT_EQ(c.polygon().first(), QPointF(4, 6 + r.wantH));
        EXPECT_EQ(c.polygon().last(), QPointF(4 + n, 6 + r.wantH));
        EXPECT_EQ(c.inputLevelAt(QPointF(4 + 90 * c.scaleX(), 0)), 18);
    }
}

TEST_F(CurveTest, LooksFollowTheFlags)
{
    // The second constructor argument picks the image folder: 0 and 1 have their own, while 7 has
    // none and leaves the path empty.
    Widget_CompCurve page(nullptr, 0, Widget_CompCurve::kCompressor, 0, 0, 144, 144);
    Widget_CompCurve module(nullptr, 1, Widget_CompCurve::kCompressor, 0, 0, 144, 144);
    Widget_CompCurve other(nullptr, 7, Widget_CompCurve::kCompressor, 0, 0, 144, 144);
    EXPECT_EQ(page.objectName(), QStringLiteral("widget_GateCurve"));
    EXPECT_EQ(page.backgroundPath(), QStringLiteral(":/GateComp/gatecomp_graph_bg"));
    EXPECT_EQ(module.imageFolder(), QStringLiteral(":/SelChView/GateComp/"));
    EXPECT_TRUE(other.imageFolder().isEmpty());
    // No value has been fed to this curve and it has no pen, so code that uses currentPen() must
    // allow for null.
    EXPECT_EQ(page.currentPen(), nullptr);
    const struct {
        int oneKnob, on;
        const char* colour;
        const char* fill;
    } rows[] = {{0, 0, "#cbe4c5", "gatecomp_graph_off"},
                {1, 0, "#efdde8", "gatecomp_graph_1knob_off"},
                {0, 1, "#33c600", "gatecomp_graph_on"},
                {1, 1, "#ff0098", "gatecomp_graph_1knob"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fill);
        cvFeed(module, Widget_CompCurve::kSlotOneKnobOn, r.oneKnob);
        // Feeds 5 for on, with scaling 100. Dividing would truncate 5 / 100 to 0, so the switch
        // has to test the raw value for being non-zero.
        cvFeed(module, Widget_CompCurve::kSlotOn, r.on * 5);
        EXPECT_EQ(module.colour(), QColor(QLatin1String(r.colour)));
        EXPECT_EQ(module.fillPath(), QStringLiteral(":/SelChView/GateComp/") + QLatin1String(r.fill));
        ASSERT_NE(module.currentPen(), nullptr);
        EXPECT_EQ(module.currentPen()->widthF(), 2.0);
        EXPECT_EQ(module.currentPen()->capStyle(), Qt::SquareCap);
    }
    EXPECT_EQ(module.property("type").toInt(), 0);
    module.setProperty("type", 1);
    EXPECT_EQ(module.type(), 1);
}

TEST_F(CurveTest, LevelDotRidesOnTheCurve)
{
    Widget_CompCurve c(nullptr, 1, Widget_CompCurve::kCompressor, 10, 10, 180, 180);
    cvFeed(c, Widget_CompCurve::kSlotThreshold, -2000);
    cvFeed(c, Widget_CompCurve::kSlotRatio, 40);
    cvFeedText(c, Widget_CompCurve::kSlotKnee, "HARD");
    // The level before any setLevel call, far below the -60 where the dot stops moving.
    EXPECT_EQ(c.level(), -128);
    // At or below -60 dB the dot sits at input -60.
    EXPECT_EQ(c.pointAt(-110), c.graphPoint(-60, -60));
    EXPECT_EQ(c.pointAt(-52), c.graphPoint(-52, -52));
    EXPECT_EQ(c.pointAt(0), c.graphPoint(0, -15));
    (void)c.setLevel(-70);
    EXPECT_EQ(c.level(), -70);
    // Painting with the dot and with the overlay fill (level above -60).
    c.resize(200, 200);
    EXPECT_FALSE(c.grab().isNull());
    (void)c.setLevel(-10);
    EXPECT_FALSE(c.grab().isNull());
    (void)c.setLevel(127);
    // 127 is far beyond the graph's right edge of 18 dB; painting still has to produce an image.
    EXPECT_FALSE(c.grab().isNull());
}

TEST_F(CurveTest, GateTables)
{
    Widget_GateCurve g(nullptr, 0, Widget_GateCurve::kGate, 0, 0, 180, 180);
    EXPECT_EQ(g.threshold(), -260);
    cvFeed(g, Widget_GateCurve::kSlotThreshold, -4000);
    cvFeed(g, Widget_GateCurve::kSlotRange, -7000);
    // Held by reference on purpose: the later loops read the recomputed tables through it, which
    // relies on the widget rewriting the table in place.
    const auto& t = g.outputTable();
    for (int i = -72; i <= 30; ++i) {
        // Entry i + 72 holds the output in dB above the bottom, from 0 to 102. With a range of -70
        // the gate is shut below the threshold, while at -40 it jumps to 32.
        const int want = i < -40 ? 0 : std::min(102, i + 72);
        ASSERT_EQ(t[static_cast<std::size_t>(i + 72)], want) << i;
    }
    // The step at the threshold column: two points share its x.
    const double x = g.origin().x() + 32 * g.scaleX();
    // Column 32 is the threshold, -40 + 72. Two points at the same x draw the step as a vertical
    // line instead of a slope.
    int atStep = 0;
    for (const QPointF& p : g.polygon())
        atStep += std::fabs(p.x() - x) < 1e-9 ? 1 : 0;
    EXPECT_EQ(atStep, 2);

    cvFeed(g, Widget_GateCurve::kSlotRange, -2000);
    for (int i = -72; i <= 30; ++i) {
        // Now the closed gate only lowers by 20 dB: input -50 gives 22 - 20 = 2, and -60 would
        // give -8 and is held at 0.
        const int want = std::max(0, std::min(102, i < -40 ? i + 72 - 20 : i + 72));
        ASSERT_EQ(t[static_cast<std::size_t>(i + 72)], want) << i;
    }

    g.setType(Widget_GateCurve::kDucker);
    cvFeed(g, Widget_GateCurve::kSlotThreshold, -3000);
    cvFeed(g, Widget_GateCurve::kSlotRange, -1500);
    for (int i = -72; i <= 30; ++i) {
        // The ducker lowers from the threshold upwards, and its entries sit one higher than the
        // gate's: -31 gives 42, and -30 gives 43 - 15 = 28.
        const int want = std::max(0, i < -30 ? i + 73 : i + 73 - 15);
        ASSERT_EQ(t[static_cast<std::size_t>(i + 72)], want) << i;
    }
    // Another type leaves the curve as it was.
    const QPolygonF before = g.polygon();
    g.setType(2);
    // Type 2 has no table rule, so the call reports failure and must leave the polygon untouched.
    EXPECT_EQ(g.recomputeCurve(), 0x80000000u);
    EXPECT_EQ(g.polygon(), before);
}

TEST_F(CurveTest, GateScalingOfZeroKeepsTheLastValues)
{
    Widget_GateCurve g(nullptr, 0, Widget_GateCurve::kGate, 0, 0, 144, 144);
    cvFeed(g, Widget_GateCurve::kSlotThreshold, -400, 10);
    cvFeed(g, Widget_GateCurve::kSlotRange, -200, 10);
    EXPECT_EQ(g.threshold(), -40);
    EXPECT_EQ(g.range(), -20);
    // Nothing can be divided by a scaling of 0, so the handler has to skip the update and keep -40
    // and -20.
    cvFeed(g, Widget_GateCurve::kSlotThreshold, -1234, 0);
    cvFeed(g, Widget_GateCurve::kSlotRange, -5, 0);
    EXPECT_EQ(g.threshold(), -40);
    EXPECT_EQ(g.range(), -20);
    // The extreme raw value with a scaling of -1 does not overflow.
    cvFeed(g, Widget_GateCurve::kSlotRange, INT32_MIN, 1);
    // INT32_MIN / -1 is 2147483648, one more than an int32 can hold; a plain 32-bit division would
    // be undefined and can trap.
    cvFeed(g, Widget_GateCurve::kSlotThreshold, INT32_MIN, -1);
    EXPECT_EQ(g.range(), INT32_MIN);
    EXPECT_EQ(g.outputTable()[0], 0);
}

TEST_F(CurveTest, GateLevelDotNeverDropsBelowMinus60)
{
    Widget_GateCurve g(nullptr, 1, Widget_GateCurve::kGate, 0, 0, 180, 180);
    cvFeed(g, Widget_GateCurve::kSlotThreshold, -4000);
    cvFeed(g, Widget_GateCurve::kSlotRange, -7000);
    cvFeed(g, Widget_GateCurve::kSlotOn, 1);
    EXPECT_EQ(g.colour(), QColor(QStringLiteral("#33c600")));
    // Input -50 is under the threshold and the closed gate's table says 0, but the dot is held at
    // -60, which is 12 dB above the bottom.
    EXPECT_EQ(g.pointAt(-50), QPointF((-50 + 72) * 2.0, (90 - 12) * 2.0));
    EXPECT_EQ(g.pointAt(-20), QPointF(52 * 2.0, (90 - 52) * 2.0));
    EXPECT_EQ(g.thresholdPoint(), g.graphPoint(-40, -40));
    (void)g.setLevel(-30);
    EXPECT_FALSE(g.grab().isNull());
}

// Bound to the QZ6 memory: the owner binds the slots, the curve reads them
// on reloadParameters and follows later changes.
class CurveMemoryTest : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        show();
    }
};

TEST_F(CurveMemoryTest, CompressorFollowsItsBoundParameters)
{
    const char* base = "/Mixing/InputChannel:0/Comp:0/";
    // The path is returned as a temporary; its constData() pointer stays valid until the end of
    // the full expression, long enough for the write call around it.
    const auto at = [base](const char* tail) { return QByteArray(QByteArray(base) + QByteArray(tail)); };
    write(at("Bank:0/Compressor:0/Threshold:0").constData(), HVariant(std::int32_t(-2000)));
    write(at("Bank:0/Compressor:0/Ratio:0").constData(), HVariant(std::int32_t(40)));
    write(at("Bank:0/Compressor:0/Knee:0").constData(), HVariant("HARD", 8));
    write(at("On:0").constData(), HVariant(std::int32_t(1)));
    auto host = std::make_unique<UIWidgets::PAWidget>(screen->window.rootWidget());
    host->show();
    // The host is the parent and deletes the curve with itself, so the raw pointer must not be
    // deleted here.
    auto* c = new Widget_CompCurve(host.get(), 0, Widget_CompCurve::kCompressor, 0, 0, 180, 180);
    c->show();
    // The index is the slot number, so the order has to match the curve's slot constants. Entry 0
    // is empty because slot 0 is bound to a path outside the channel.
    const char* tails[] = {nullptr, "Bank:0/Compressor:0/Threshold:0", "Bank:0/Compressor:0/Ratio:0",
                           "Bank:0/Compressor:0/Knee:0", "Bank:0/Compressor:0/Gain:0", "Bank:0/OneKnob:0/On:0",
                           "On:0"};
    (void)c->setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), 0, false);
    for (std::uint32_t slot = 1; slot < 7; ++slot)
        (void)c->setParameterName(QString::fromLatin1(at(tails[slot])), slot, false);
    (void)c->reloadParameters();
    EXPECT_EQ(c->threshold(), -20);
    EXPECT_EQ(c->ratio(), 40);
    EXPECT_EQ(c->knee(), 0);
    EXPECT_TRUE(c->isOn());
    EXPECT_DOUBLE_EQ(c->outputAt(0.0), -15.0);
    write(at("Bank:0/Compressor:0/Threshold:0").constData(), HVariant(std::int32_t(-1000)));
    // The write reaches the curve as a notification, so pending work is let through before the new
    // values are read.
    settle();
    EXPECT_EQ(c->threshold(), -10);
    // 10 dB over the new threshold at 4:1 leaves 2.5, so -10 + 2.5 = -7.5.
    EXPECT_DOUBLE_EQ(c->outputAt(0.0), -7.5);
}

}  // namespace
