// The PEQ response graph and the operations the EQ page and the EQ panel
// share, on the QZ6 memory.
#include "views_test_support.h"
#include "zorvangui_app.h"

#include "SelChModule/ZorvanEQPageOps.h"
#include "SelChModule/ZorvanPEQGraph.h"

#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>

namespace {

using namespace ZORVAN;
using ZvTest::ConsoleTest;

// Index 2 is the third input. The bindings and writeEq both build on this prefix, so a write from
// a test reaches the slot that the graph reads.
constexpr const char* kCh = "/Mixing/InputChannel:2/PEQ:0";

// Slots as the EQ panel binds them, for one fixed input channel.
const char* const kGraphSlots[] = {
    nullptr,
    "/On:0",
    "/Bank:0/HPF:0/On:0",
    "/Bank:0/HPF:0/Frequency:0",
    "/Bank:0/HPF:0/Slope:0",
    "/Bank:0/LPF:0/On:0",
    "/Bank:0/LPF:0/Frequency:0",
    "/Bank:0/LPF:0/Slope:0",
    "/Bank:0/OneKnob:0/On:0",
    "/Bank:0/OneKnob:0/Mode:0",
    "/Bank:0/OneKnob:0/Depth:0",
    "/Bank:0/BandL:0/Type:0",
    "/Bank:0/BandL:0/Frequency:0",
    "/Bank:0/BandL:0/Gain:0",
    "/Bank:0/BandL:0/Q:0",
    "/Bank:0/BandL:0/HPFOn:0",
    "/Bank:0/Band:0/Type:0",
    "/Bank:0/Band:0/Frequency:0",
    "/Bank:0/Band:0/Gain:0",
    "/Bank:0/Band:0/Q:0",
    "/Bank:0/Band:1/Type:0",
    "/Bank:0/Band:1/Frequency:0",
    "/Bank:0/Band:1/Gain:0",
    "/Bank:0/Band:1/Q:0",
    "/Bank:0/BandH:0/Type:0",
    "/Bank:0/BandH:0/Frequency:0",
    "/Bank:0/BandH:0/Gain:0",
    "/Bank:0/BandH:0/Q:0",
    "/Bank:0/BandH:0/LPFOn:0",
};

// A plain widget stands in for the EQ panel. Tests write to the memory through writeEq, draw
// gathers the words from the widget's slots and paints them, and the graph object then answers
// questions about that last drawing.
class PeqGraphTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        show();
        host = std::make_unique<UIWidgets::PAWidget>(screen->window.rootWidget());
        // The position in the table is the slot number, so inserting an entry moves every later
        // slot. Entry 0 is null and is skipped, which leaves slot 0 unbound.
        for (std::uint32_t s = 1; s < sizeof(kGraphSlots) / sizeof(kGraphSlots[0]); ++s) {
            ASSERT_EQ(host->setParameterName(QLatin1String(kCh) + QLatin1String(kGraphSlots[s]), s, false), 0u) << s;
        }
        // Slot 29 follows the table's last entry, 28. It is bound separately because its address
        // does not lie under the channel prefix.
        ASSERT_EQ(host->setParameterName(QStringLiteral("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0"), 29,
                                         false),
                  0u);
    }
    void TearDown() override
    {
        // The host is a child of the window's root widget, so it has to be deleted while that
        // window still exists. If the window went first, Qt would delete the host with it and the
        // pointer here would do so again.
        host.reset();
        ConsoleTest::TearDown();
    }
    void writeEq(const char* rest, std::int32_t v)
    {
        // The Latin-1 bytes are a temporary that lives until the end of this statement, which is
        // long enough for the call but not for a pointer kept after it.
        write((QString::fromLatin1(kCh) + QLatin1String(rest)).toLatin1().constData(), HVariant(v));
    }
    // Gathers the host's parameters and draws them into a transparent image.
    QImage draw(bool oneKnob, int focused = -1, std::int32_t kind = 3)
    {
        PEQRawParameters raw;
        EXPECT_EQ(ZorvanPEQGraph::gatherParameters(*host, raw), 0u);
        QImage image(ZorvanPEQGraph::kGraphWidth, ZorvanPEQGraph::kGraphHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
        image.fill(Qt::transparent);
        QPainter p(&image);
        EXPECT_EQ(graph.drawResponse(p, kind, raw, oneKnob, focused), 0u);
        return image;
    }

    std::unique_ptr<UIWidgets::PAWidget> host;
    ZorvanPEQGraph graph;
};

using Drawn = std::vector<ZorvanPEQGraph::DrawnCurve>;

// With the EQ on, all band gains at 0 and both filters off, the sum is 0 dB in each column, so the
// whole curve must lie at y 130.
TEST_F(PeqGraphTest, FlatEqLiesOnTheZeroLineFromColumn12To432)
{
    writeEq("/On:0", 1);
    for (const char* band : {"/Bank:0/BandL:0/Gain:0", "/Bank:0/Band:0/Gain:0", "/Bank:0/Band:1/Gain:0",
                             "/Bank:0/BandH:0/Gain:0"}) {
        writeEq(band, 0);
    }
    writeEq("/Bank:0/HPF:0/On:0", 0);
    writeEq("/Bank:0/LPF:0/On:0", 0);
    (void)draw(false);
    // One value is drawn for each column from 12 to 432, which makes 432 - 12 + 1 = 421.
    EXPECT_EQ(graph.drawCount(), 421u);
    // The first number of a pair says which curve was drawn, 0 for the bands, 1 for the HPF and 2
    // for the LPF. The second is its style.
    EXPECT_EQ(graph.drawnCurves(), (Drawn{{0, 2}}));
    const QPolygonF& c = graph.lastCurve();
    // The polygon has two points more than there are columns. The last two points share x 432, as
    // checked below, so the curve's end is doubled.
    ASSERT_EQ(c.size(), 423);
    EXPECT_EQ(c.first(), QPointF(12, 130));
    EXPECT_EQ(c.last(), QPointF(432, 130));
    for (const QPointF& pt : c) {
        ASSERT_EQ(pt.y(), 130.0);
    }
    EXPECT_EQ(c[c.size() - 2].x(), 432.0);
    EXPECT_TRUE(graph.focusLine().isEmpty());
}

// The four styles follow from two questions: on counts 2 and one-knob counts 1. On without
// one-knob is style 2, on with it is 3, off with it is 1, and off without it is 0.
TEST_F(PeqGraphTest, StylesFollowEqOnHpfAndOneKnob)
{
    // EQ off with the HPF on: the HPF in the on style, the bands pale.
    writeEq("/On:0", 0);
    writeEq("/Bank:0/HPF:0/On:0", 1);
    writeEq("/Bank:0/LPF:0/On:0", 0);
    writeEq("/Bank:0/Band:0/Gain:0", 600);
    (void)draw(false);
    EXPECT_EQ(graph.drawnCurves(), (Drawn{{1, 2}, {0, 0}}));
    EXPECT_EQ(ZorvanPEQGraph::styleColor(2), QColor(QStringLiteral("#33c600")));
    EXPECT_EQ(ZorvanPEQGraph::styleColor(0), QColor(QStringLiteral("#cbe4c5")));
    // The lowest column of the HPF's own response is more than 3 dB down, so the filter really
    // acts although the EQ is off.
    EXPECT_LT(graph.filterSet().response(0).front(), -3.0);

    // One-knob and EQ on: magenta with the one-knob fill.
    writeEq("/On:0", 1);
    (void)draw(true);
    // The HPF is still on from the step before, but with the EQ on it has no curve of its own and
    // a single curve is drawn.
    EXPECT_EQ(graph.drawnCurves(), (Drawn{{0, 3}}));
    EXPECT_EQ(ZorvanPEQGraph::styleColor(3), QColor(QStringLiteral("#ff0098")));
    EXPECT_STREQ(graph.styleFill(3), ":/SelChView/EQ/EQ_graph_1knob");
    EXPECT_STREQ(graph.styleFill(1), ":/SelChView/EQ/EQ_graph_1knob_off");

    // Each pen fades out at both ends.
    const QPen& pen = graph.pen(3);
    EXPECT_EQ(pen.widthF(), 2.0);
    EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    const QGradientStops stops = pen.brush().gradient()->stops();
    ASSERT_EQ(stops.size(), 4);
    EXPECT_EQ(stops[0].second.alpha(), 0);
    EXPECT_EQ(stops[1], QGradientStop(0.1, QColor(QStringLiteral("#ff0098"))));
    EXPECT_EQ(stops[3].second.alpha(), 0);

    // EQ off, HPF and LPF on: both keep the on style.
    writeEq("/On:0", 0);
    writeEq("/Bank:0/LPF:0/On:0", 1);
    (void)draw(true);
    // The filters are drawn before the bands. Both keep style 3, while the bands drop to style 1,
    // the one-knob style for off.
    EXPECT_EQ(graph.drawnCurves(), (Drawn{{1, 3}, {2, 3}, {0, 1}}));
}

TEST_F(PeqGraphTest, FocusedFilterLineOnlyWhenItActs)
{
    writeEq("/On:0", 1);
    writeEq("/Bank:0/Band:0/Gain:0", 900);
    writeEq("/Bank:0/Band:1/Gain:0", 0);
    writeEq("/Bank:0/HPF:0/On:0", 0);
    (void)draw(false, 3);  // the low-mid band
    // The focus line has one point per column and no doubled end, unlike the response curve with
    // its 423 points.
    ASSERT_EQ(graph.focusLine().size(), 421);
    EXPECT_EQ(graph.focusLine().first().x(), 12.0);
    double top = 1e9;
    for (const QPointF& pt : graph.focusLine()) {
        // Since y grows downwards, the highest point of the line is the smallest y.
        top = std::min(top, pt.y());
    }
    // 900 stands for 9 dB at a scaling of 100, and 20 dB take up 107 pixels above the zero line.
    // The top is therefore near 130 - 48.15 = 81.85.
    EXPECT_NEAR(top, 130.0 - 9.0 / 20.0 * 107.0, 0.5);

    (void)draw(false, 4);  // a band at 0 dB draws no line
    EXPECT_TRUE(graph.focusLine().isEmpty());
    (void)draw(false, 0);  // the HPF while it is off
    EXPECT_TRUE(graph.focusLine().isEmpty());
    writeEq("/Bank:0/HPF:0/On:0", 1);
    (void)draw(false, 0);
    EXPECT_EQ(graph.focusLine().size(), 421);
    // The two filters and four bands use the numbers 0 to 5, so 6 is the first one past the end.
    // Numbers outside the range draw no line instead of reading beyond the filters.
    for (int bad : {-5, 6, INT_MAX}) {
        (void)draw(false, bad);
        EXPECT_TRUE(graph.focusLine().isEmpty()) << bad;
    }
}

TEST_F(PeqGraphTest, BandInFilterModeCarriesNoGainAndItsFilterSwitch)
{
    writeEq("/Bank:0/BandL:0/Type:0", 2);
    writeEq("/Bank:0/BandL:0/Gain:0", 1200);
    writeEq("/Bank:0/BandL:0/HPFOn:0", 1);
    writeEq("/Bank:0/BandH:0/Type:0", 1);
    writeEq("/Bank:0/BandH:0/LPFOn:0", 1);
    PEQRawParameters raw;
    ASSERT_EQ(ZorvanPEQGraph::gatherParameters(*host, raw), 0u);
    // By the slot table, 14 is the low band's Q and 13 its gain.
    const std::int32_t qScaling = host->modelData(14)->getScaling();
    EXPECT_EQ(raw.bandWord(0, PEQRawParameters::kBandType), 2u);
    // The memory holds 1200 for this gain, but in filter mode the word is passed on as 0, so the
    // stored gain cannot bend the filter's curve.
    EXPECT_EQ(raw.bandWord(0, PEQRawParameters::kBandGain), 0u);
    EXPECT_EQ(raw.bandWord(0, PEQRawParameters::kBandFilterOn), 1u);
    // In this mode the Q is fixed at 0.7, written in the parameter's own scaling. A scaling of
    // 100, for example, would give 70.
    EXPECT_EQ(raw.bandWord(0, PEQRawParameters::kBandQ), static_cast<std::uint32_t>(qScaling * 7 / 10));
    EXPECT_EQ(static_cast<std::int32_t>(raw.bandWord(0, PEQRawParameters::kBandGainScaling)),
              host->modelData(13)->getScaling());
    // The high band's own LPF switch counts only in filter mode.
    EXPECT_EQ(raw.bandWord(3, PEQRawParameters::kBandFilterOn), 0u);

    // Unbound slots leave their words 0.
    UIWidgets::PAWidget bare(screen->window.rootWidget());
    // The words still hold the values gathered above, so finding zeros shows that gathering clears
    // what it cannot read instead of leaving old values behind.
    ASSERT_EQ(ZorvanPEQGraph::gatherParameters(bare, raw), 0u);
    for (std::uint32_t w : raw.words) {
        ASSERT_EQ(w, 0u);
    }
}

TEST(PeqGraph, ValuesAboveTwentyDbAreCutOnlyByTheClipRectangle)
{
    (void)ZgTest::consoleApp();
    ZorvanPEQGraph graph;
    PEQRawParameters raw;
    raw.setWord(PEQRawParameters::kOn, 1);
    // Low-mid band: a 1 kHz peak of +22 dB (gain 2200 at scaling 100).
    raw.setBand(1, 0, 0, 10000, 2200, 200, 10, 100, 100);
    // The image is 40 pixels wider than the graph so that there are columns to the right of the
    // clip to look at.
    QImage image(ZorvanPEQGraph::kGraphWidth + 40, ZorvanPEQGraph::kGraphHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The caller allows a far larger area than the graph's own clip, which must still limit
        // the drawing.
        p.setClipRect(QRect(0, 0, 2000, 2000));
        ASSERT_EQ(graph.drawResponse(p, 3, raw, false, -1), 0u);
    }
    const QPolygonF& c = graph.lastCurve();
    int peak = 0;
    for (int i = 1; i < c.size(); ++i) {
        if (c[i].y() < c[peak].y()) {
            peak = i;
        }
    }
    // At 22 dB the peak lies near 130 - 22 / 20 * 107 = 12.3, above the plot's top at 23 but still
    // inside the image.
    EXPECT_LT(c[peak].y(), 23.0);  // above the plot rectangle
    EXPECT_GT(c[peak].y(), 0.0);
    EXPECT_EQ(graph.geometry().clip, QRect(12, 0, 444, 254));
    // Drawn above the plot top, nothing left of the clip.
    const int px = static_cast<int>(c[peak].x());
    bool above = false;
    for (int y = 0; y < 23; ++y) {
        above = above || qAlpha(image.pixel(px, y)) != 0;
    }
    EXPECT_TRUE(above);
    for (int y = 0; y < image.height(); ++y) {
        // The clip starts at 12 and is 444 wide, so its last column is 455. Columns 11 and 456 are
        // the nearest ones outside it.
        ASSERT_EQ(qAlpha(image.pixel(11, y)), 0) << y;
        ASSERT_EQ(qAlpha(image.pixel(456, y)), 0) << y;
    }
}

TEST(PeqGraph, ExtremeAndDamagedValuesDrawFiniteClampedCurves)
{
    (void)ZgTest::consoleApp();
    ZorvanPEQGraph graph;
    QImage image(438, 270, QImage::Format_ARGB32_Premultiplied);
    const std::int32_t extremes[] = {INT_MIN, -1, 0, 1, INT_MAX};
    for (std::int32_t v : extremes) {
        for (std::int32_t scaling : {0, 1, 100, INT_MAX}) {
            PEQRawParameters raw;
            // The lowest bit switches the EQ on for -1, 1 and INT_MAX and off for INT_MIN and 0,
            // so both ways of drawing meet extreme values.
            raw.setWord(PEQRawParameters::kOn, v & 1);
            raw.setWord(PEQRawParameters::kHpfOn, 1);
            raw.setWord(PEQRawParameters::kHpfSlope, v);
            raw.setWord(PEQRawParameters::kHpfFrequency, v);
            raw.setWord(PEQRawParameters::kHpfFrequencyScaling, scaling);
            raw.setWord(PEQRawParameters::kLpfOn, 1);
            raw.setWord(PEQRawParameters::kLpfFrequency, v);
            raw.setWord(PEQRawParameters::kLpfFrequencyScaling, scaling);
            for (int k = 0; k < 4; ++k) {
                raw.setBand(k, v, v, v, v, v, scaling, scaling, scaling);
            }
            image.fill(Qt::transparent);
            QPainter p(&image);
            ASSERT_EQ(graph.drawResponse(p, 9, raw, true, 2), 0u) << v << " " << scaling;
            for (const QPointF& pt : graph.lastCurve()) {
                ASSERT_TRUE(std::isfinite(pt.y())) << v << " " << scaling;
                // The plot spans 23 to 237, which is 130 plus or minus 107 pixels for 20 dB.
                // Curves may pass these edges by at most kMaxOvershoot, so the painter does not
                // get huge coordinates.
                ASSERT_GE(pt.y(), 23.0 - ZorvanPEQGraph::kMaxOvershoot);
                ASSERT_LE(pt.y(), 237.0 + ZorvanPEQGraph::kMaxOvershoot);
            }
        }
    }
    // A gain whose scaling is 0 draws flat instead of dividing by zero.
    {
        PEQRawParameters raw;
        raw.setWord(PEQRawParameters::kOn, 1);
        raw.setBand(1, 0, 0, 10000, 1200, 200, 10, 0, 100);
        QPainter p(&image);
        ASSERT_EQ(graph.drawResponse(p, 3, raw, false, -1), 0u);
        for (const QPointF& pt : graph.lastCurve()) {
            ASSERT_EQ(pt.y(), 130.0);
        }
    }
    // A non-finite response point draws on the 0 dB line.
    const std::vector<double> bad = {NAN, INFINITY, -INFINITY, 1e300};
    const QPolygonF line = graph.polyline(bad, 10);
    ASSERT_EQ(line.size(), 4);
    EXPECT_EQ(line[0].y(), 130.0);
    EXPECT_EQ(line[1].y(), 130.0);
    // 1e300 is finite, so it is held at the upper limit and not sent to the zero line as the
    // infinite value before it is.
    EXPECT_EQ(line[3].y(), 23.0 - ZorvanPEQGraph::kMaxOvershoot);

    // A kind the calculator refuses draws nothing.
    QPainter p(&image);
    EXPECT_EQ(graph.drawResponse(p, 15, PEQRawParameters(), false, -1), 0x80000000u);
    // The graph still held the curves of earlier drawings, so an empty list shows that a refused
    // call clears them as well.
    EXPECT_TRUE(graph.drawnCurves().empty());
}

// ---------------------------------------------------------------------------

TEST(EqPageOps, HandleAtPicksTheNearestCentreAndTheLaterOnATie)
{
    (void)ZgTest::consoleApp();
    QWidget parent;
    parent.resize(400, 300);
    QList<UIWidgets::PAWidget*> handles;
    for (QRect r : {QRect(0, 0, 82, 88), QRect(40, 0, 82, 88), QRect(20, 0, 82, 88), QRect(200, 100, 82, 88)}) {
        auto* h = new UIWidgets::PAWidget(&parent);
        h->setGeometry(r);
        handles.append(h);
    }
    // The handles become visible only with their parent, and a hidden handle is not picked.
    parent.show();
    // The expected number is a position in the handle list, with -1 for a point that lies in no
    // handle.
    struct Case {
        QPoint point;
        int expected;
    };
    // Centres (QRect::center) at x 40, 80, 60, 240 (y 43, 43, 43, 143).
    const Case cases[] = {{{41, 44}, 0}, {{70, 44}, 2}, {{71, 44}, 1}, {{100, 10}, 1}, {{150, 20}, -1},
                          {{240, 150}, 3}, {{399, 299}, -1}};
    // At (70, 44) the centres 60 and 80 are both 10 away and the later handle, 2, wins. One pixel
    // further right, 80 is 9 away and 60 is 11, so handle 1 wins. The point (150, 20) lies in no
    // rectangle and finds nothing, however near a centre may be.
    for (const Case& c : cases) {
        UIWidgets::PAWidget* got = EQPageOps::handleAt(handles, c.point, true);
        EXPECT_EQ(got, c.expected < 0 ? nullptr : handles[c.expected]) << c.point.x() << "," << c.point.y();
    }
    // At x 60 the centre 60 is nearest; with that one hidden, 40 and 80
    // tie and the later wins.
    EXPECT_EQ(EQPageOps::handleAt(handles, QPoint(60, 44), true), handles[2]);
    handles[2]->hide();
    EXPECT_EQ(EQPageOps::handleAt(handles, QPoint(60, 44), true), handles[1]);
    // A disabled handle counts only when not asking for enabled ones.
    handles[1]->setEnabled(false);
    EXPECT_EQ(EQPageOps::handleAt(handles, QPoint(60, 44), true), handles[0]);
    EXPECT_EQ(EQPageOps::handleAt(handles, QPoint(60, 44), false), handles[1]);
    handles.append(nullptr);
    // The null entry just added must be skipped without harm to the search.
    EXPECT_EQ(EQPageOps::handleAt(handles, QPoint(240, 150), true), handles[3]);
    EXPECT_EQ(EQPageOps::handleAt({}, QPoint(240, 150), true), nullptr);
}

TEST(EqPageOps, FocusedPAWidgetAndUpdateFocusHandle)
{
    (void)ZgTest::consoleApp();
    QWidget parent;
    auto* pa = new UIWidgets::PAWidget(&parent);
    pa->setFocusPolicy(Qt::StrongFocus);
    auto* plain = new QWidget(&parent);
    plain->setFocusPolicy(Qt::StrongFocus);
    parent.show();
    QApplication::setActiveWindow(&parent);
    // Qt gives keyboard focus only within the active window, so the test waits for that before it
    // moves the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    pa->setFocus();
    EXPECT_EQ(EQPageOps::focusedPAWidget(&parent), pa);
    plain->setFocus();
    // The focus is inside the parent but on an ordinary widget, which counts as no PAWidget being
    // focused.
    EXPECT_EQ(EQPageOps::focusedPAWidget(&parent), nullptr);
    EXPECT_EQ(EQPageOps::focusedPAWidget(nullptr), nullptr);
    EQPageOps::updateFocusHandle(nullptr);  // nothing to repaint
    EQPageOps::updateFocusHandle(pa);
}

TEST_F(PeqGraphTest, KnobAssignAndOneKnobModeReaders)
{
    write("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0", HVariant(3));
    EXPECT_EQ(EQPageOps::getKnobAssign(*host), 3);
    // A value outside 0-4 addresses nothing: slot 29 bound to a wider range.
    UIWidgets::PAWidget wide(screen->window.rootWidget());
    ASSERT_EQ(wide.setParameterName(QStringLiteral("/Mixing/InputChannel:5/PEQ:0/Bank:0/Band:0/Gain:0"), 29, false),
              0u);
    for (std::int32_t v : {-300, -1, 5, 1200}) {
        write("/Mixing/InputChannel:5/PEQ:0/Bank:0/Band:0/Gain:0", HVariant(v));
        // Values on both sides of the range fall back to 0 and are not cut to the nearest limit,
        // so 5 gives 0 and not 4.
        EXPECT_EQ(EQPageOps::getKnobAssign(wide), 0) << v;
    }
    write("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0", HVariant(4));
    // 4 is the highest value accepted, so it comes back unchanged.
    EXPECT_EQ(EQPageOps::getKnobAssign(*host), 4);

    QString text = QStringLiteral("old");
    EXPECT_EQ(EQPageOps::oneKnobModeText(*host, text), 0u);
    // The old text is replaced by the mode that the memory holds without any write from this test.
    EXPECT_EQ(text, QStringLiteral("Vocal"));
    EXPECT_EQ(EQPageOps::oneKnobModeOf(text), EQPageOps::kOneKnobVocal);
    for (const char* t : {"Intensity"}) {
        EXPECT_EQ(EQPageOps::oneKnobModeOf(QLatin1String(t)), EQPageOps::kOneKnobIntensity);
    }
    // The names must match exactly, so a different case or a trailing blank already makes the mode
    // unknown.
    for (const char* t : {"", "intensity", "Vocal ", "Bogus"}) {
        EXPECT_EQ(EQPageOps::oneKnobModeOf(QLatin1String(t)), EQPageOps::kOneKnobUnknown) << t;
    }
    UIWidgets::PAWidget bare(screen->window.rootWidget());
    EXPECT_EQ(EQPageOps::getKnobAssign(bare), 0);
    EXPECT_EQ(EQPageOps::oneKnobModeText(bare, text), 0x80000000u);
    // A failed read empties the text, which still held the mode read before, so a caller that
    // ignores the result does not go on with an old one.
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace
