// The EQ page's response graph and band handles on the QZ6 memory: where the
// curve is drawn, when it follows the parameters (the 150 ms tick, also for
// a write from a worker thread), its colours, the handles dragged, tapped
// and pinched, the foot, and the analyser bars from damaged banks.
#include "selch_pages_test_support.h"
#include "zv_qt_wait.h"

#include "Main/View_SelChEQ.h"
#include "SelChModule/ZorvanEQPageOps.h"

#include "gui_PAButton.h"
#include "gui_ResourceCache.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace ZORVAN;
using SelChPagesTest::mouseAt;
using SelChPagesTest::touchAt;

// The tap test writes 1 here and expects the next taps on the same handle to give 2 and then 1
// again: 1 puts the knob on frequency, 2 on gain.
constexpr const char* kGraphKnobAssign = "/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0";

// Fixture with the real EQ page on LayerMain. openOn() has to run before handle(), eq(), setEq()
// or grab(), since these work on the page, graph and channel it sets; calling it again moves them
// all to another channel.
class EqPageGraph : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        recordPagesBut({"View_SelChEQ"});
        show();
    }
    // Sets the two middle bands apart before the page opens, at 400 Hz and 2.5 kHz (the values
    // count tenths of a hertz), so that a press on the centre of LM does not land on HM. The
    // results go to members because gtest's ASSERT macros need a function that returns void.
    void openOn(const ZorvanChInfo& ch)
    {
        channel = ch;
        writeAt(ch, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
        writeAt(ch, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
        select(ch);
        ASSERT_FALSE(hlib_failed(open("View_SelChEQ")));
        settle();
        page = screen->view<View_SelChEQ>("View_SelChEQ");
        ASSERT_NE(page, nullptr);
        graph = page->body().graph();
        ASSERT_NE(graph, nullptr);
    }
    UIWidgets::PAButton* handle(const char* name) { return page->body().handleNamed(QLatin1String(name)); }
    std::int32_t eq(const char* rest) { return readAt(channel, rest); }
    void setEq(const char* rest, std::int32_t v) { writeAt(channel, rest, v); }
    // Presses on the handle's centre and waits for the press timer's grab.
    QPoint grab(const char* name)
    {
        // The centre is used unchanged as a position on the graph: the mouse events of these tests
        // go to the graph, which finds the handle under the point itself.
        const QPoint c = handle(name)->geometry().center();
        mouseAt(graph, QEvent::MouseButtonPress, c);
        // The 20 s are only an upper limit, as qWaitFor returns once the condition holds. It
        // accepts any grabbed handle, so a test that cares which one it was checks grabbedHandle()
        // afterwards.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->body().grabbedHandle() != nullptr; }, 20000));
        return c;
    }
    // A snapshot for "nothing else moved" checks. The order matters: the drag test reads index 2
    // as the frequency of LM and index 3 as its gain. The HPF frequency is left out on purpose, so
    // the HP drag can compare whole snapshots; adding it here would break that test.
    std::vector<std::int32_t> eqValues()
    {
        std::vector<std::int32_t> out;
        for (const char* p : {"/PEQ:0/Bank:0/BandL:0/Frequency:0", "/PEQ:0/Bank:0/BandL:0/Gain:0",
                              "/PEQ:0/Bank:0/Band:0/Frequency:0", "/PEQ:0/Bank:0/Band:0/Gain:0",
                              "/PEQ:0/Bank:0/Band:0/Q:0", "/PEQ:0/Bank:0/Band:1/Frequency:0",
                              "/PEQ:0/Bank:0/Band:1/Gain:0", "/PEQ:0/Bank:0/BandH:0/Frequency:0",
                              "/PEQ:0/Bank:0/BandH:0/Gain:0", "/PEQ:0/Bank:0/HPF:0/On:0",
                              "/PEQ:0/Bank:0/HPF:0/Slope:0", "/PEQ:0/On:0"}) {
            out.push_back(eq(p));
        }
        return out;
    }

    ZorvanChInfo channel;
    View_SelChEQ* page = nullptr;
    UIWidgets::PABase* graph = nullptr;
};

// ---------------------------------------------------------------------------
// Where and when the curve is drawn

TEST(EqPageCurveGeometry, DecibelsMapToThePagesPlot)
{
    // The plot starts at x 21 with one column per value, so index 100 lies at x 121. Its 276 rows
    // span 40 dB, or 6.9 rows per dB around y 180: +10 dB gives 180 - 69 = 111, and -20 dB gives
    // 180 + 138 = 318.
    const ZorvanPEQGraph::Geometry& g = ZorvanPEQGraph::pageGeometry();
    std::vector<double> v(600, 0.0);
    v[100] = 10.0;
    v[0] = -20.0;
    v[599] = 20.0;
    v[300] = NAN;
    // A finite but absurd level is held a fixed overshoot below the plot's bottom line, so the
    // polyline keeps coordinates that can be painted and the clip cuts off the rest.
    v[301] = -1e300;
    const QPolygonF line = ZorvanPEQGraph::polyline(g, v, 600);
    ASSERT_EQ(line.size(), 600);
    EXPECT_EQ(line[100], QPointF(121, 111));
    EXPECT_EQ(line[0], QPointF(21, 318));
    EXPECT_EQ(line[599], QPointF(620, 42));
    EXPECT_EQ(line[300].y(), 180.0);  // not a number: on the 0 dB line
    EXPECT_EQ(line[301].y(), 42 + 276 + ZorvanPEQGraph::kMaxOvershoot);
    EXPECT_EQ(g.zeroY(), 180);
    // QRect built from two points includes both corners, so this clip is 602 columns wide and 318
    // rows high.
    EXPECT_EQ(g.clip, QRect(QPoint(21, 21), QPoint(622, 338)));
    EXPECT_EQ(g.foot, QRect(QPoint(0, 204), QPoint(639, 367)));
}

TEST_F(EqPageGraph, AFlatEqOnIsAStraightLineOnTheZeroLine)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    setEq("/PEQ:0/On:0", 1);
    for (const char* gain : {"/PEQ:0/Bank:0/BandL:0/Gain:0", "/PEQ:0/Bank:0/Band:0/Gain:0",
                             "/PEQ:0/Bank:0/Band:1/Gain:0", "/PEQ:0/Bank:0/BandH:0/Gain:0"}) {
        setEq(gain, 0);
    }
    setEq("/PEQ:0/Bank:0/HPF:0/On:0", 0);
    // Marked by hand and redrawn directly, so the check depends neither on the tick nor on whether
    // the writes above changed any value.
    page->body().markCurveDirty();
    ASSERT_EQ(page->body().redrawCurve(), 0u);
    const ZorvanPEQGraph& r = page->body().response();
    // The curve runs from x 21 to x 619, which makes 599 columns and agrees with this count; the
    // polygon itself holds two points more.
    EXPECT_EQ(r.drawCount(), 599u);
    using Drawn = std::vector<ZorvanPEQGraph::DrawnCurve>;
    // Each pair is the curve, 0 for the bands and 1 for the HPF, followed by its style. With the
    // HPF off only the bands are drawn, here in style 2 for an EQ that is on.
    EXPECT_EQ(r.drawnCurves(), (Drawn{{0, 2}}));
    const QPolygonF& c = r.lastCurve();
    ASSERT_EQ(c.size(), 601);
    EXPECT_EQ(c.first(), QPointF(21, 180));
    EXPECT_EQ(c.last(), QPointF(619, 180));
    for (const QPointF& p : c) {
        ASSERT_EQ(p.y(), 180.0);
    }
}

TEST_F(EqPageGraph, AChangeRedrawsTheCurveAtTheNextTickAndNotBefore)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    setEq("/PEQ:0/On:0", 1);
    ASSERT_TRUE(page->body().isCurveTimerActive());
    QSignalSpy redrawn(&page->body(), &ZorvanEQBody::curveRedrawn);
    // The redraw owed to the opening and to the EQ switch has to be over first. Otherwise the
    // curve would still be dirty and the check after the gain change would prove nothing.
    ASSERT_TRUE(redrawn.wait(20000));
    ASSERT_FALSE(page->body().isCurveDirty());
    const QPolygonF before = page->body().response().lastCurve();

    setEq("/PEQ:0/Bank:0/Band:0/Gain:0", 1500);
    // Only marked: the picture still shows the old curve.
    EXPECT_TRUE(page->body().isCurveDirty());
    EXPECT_EQ(page->body().response().lastCurve(), before);
    redrawn.clear();
    ASSERT_TRUE(redrawn.wait(20000));
    EXPECT_FALSE(page->body().isCurveDirty());
    EXPECT_NE(page->body().response().lastCurve(), before);
    // Nothing changed: the next ticks draw nothing.
    redrawn.clear();
    // 400 ms leave room for two ticks of 150 ms, so a timer that redrew without the dirty flag
    // would show up in the count.
    ASSERT_TRUE(zvWaitPastTimers(400));
    EXPECT_EQ(redrawn.count(), 0);
}

TEST_F(EqPageGraph, AWriteFromAWorkerThreadMovesTheCurveWithinOneTick)
{
    // The bridge is started before the page opens because the worker announces its write through
    // it.
    ASSERT_EQ(bridge->start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    setEq("/PEQ:0/On:0", 1);
    QSignalSpy redrawn(&page->body(), &ZorvanEQBody::curveRedrawn);
    // A redraw must be done before the old curve is kept, or the one caused by switching the EQ on
    // could pass for the worker's.
    ASSERT_TRUE(redrawn.count() > 0 || redrawn.wait(20000));
    const QPolygonF before = page->body().response().lastCurve();
    redrawn.clear();
    std::thread worker([this] {
        // Written straight into the memory, past the GUI's own write path. The five indices belong
        // to the five names in order, so this is Band:0/Gain:0 of input 5, the parameter read back
        // below; -1200 is -12 dB.
        ASSERT_EQ(memory.set(0, "InputChannel/PEQ/Bank/Band/Gain", HVariant(std::int32_t(-1200)), {5, 0, 0, 0, 0}),
                  0u);
        // What the memory's wake-up does for the GUI's subscriber.
        ASSERT_EQ(bridge->setUserEvent(0), 0u);
    });
    // Joining first means that the write and the wake-up are complete before the GUI thread goes
    // on; the curve then follows while the spy's wait runs the event loop.
    worker.join();
    ASSERT_TRUE(redrawn.wait(20000));
    EXPECT_EQ(eq("/PEQ:0/Bank:0/Band:0/Gain:0"), -1200);
    EXPECT_NE(page->body().response().lastCurve(), before);
}

TEST_F(EqPageGraph, CurveColoursFollowEqOnAndOneKnob)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kMix, 4));
    using Drawn = std::vector<ZorvanPEQGraph::DrawnCurve>;
    struct Case {
        std::int32_t on;
        std::int32_t hpf;
        std::int32_t oneKnob;
        Drawn drawn;
    };
    // A Mix has an HPF in memory but not on the page: it never draws one.
    const Case cases[] = {{1, 0, 0, {{0, 2}}}, {1, 0, 1, {{0, 3}}}, {0, 0, 0, {{0, 0}}}, {0, 0, 1, {{0, 1}}}};
    // The expected style is twice the EQ switch plus the one-knob switch: on with one-knob gives 2
    // + 1 = 3, off without it gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on * 4 + c.oneKnob);
        setEq("/PEQ:0/On:0", c.on);
        setEq("/PEQ:0/Bank:0/OneKnob:0/On:0", c.oneKnob);
        page->body().markCurveDirty();
        ASSERT_EQ(page->body().redrawCurve(), 0u);
        EXPECT_EQ(page->body().response().drawnCurves(), c.drawn);
    }
    EXPECT_EQ(ZorvanPEQGraph::styleColor(3), QColor(QStringLiteral("#ff0098")));
    EXPECT_STREQ(page->body().response().styleFill(3), ":/EQ/EQ_graph_1knob");
    // The colours along the curve come from a gradient in the pen's brush. A brush without one
    // returns a null gradient, so a plain pen for style 3 would crash here instead of failing a
    // check.
    const QGradientStops stops = page->body().response().pen(3).brush().gradient()->stops();
    ASSERT_EQ(stops.size(), 4);
    EXPECT_EQ(stops[1].second, QColor(QStringLiteral("#ff0098")));

    // The EQ off with the HPF on: the HPF in the on style, the bands pale.
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 9));
    setEq("/PEQ:0/On:0", 0);
    setEq("/PEQ:0/Bank:0/OneKnob:0/On:0", 0);
    setEq("/PEQ:0/Bank:0/HPF:0/On:0", 1);
    page->body().markCurveDirty();
    ASSERT_EQ(page->body().redrawCurve(), 0u);
    // The comparison includes the order of drawing: the HPF comes first and the pale bands after
    // it.
    EXPECT_EQ(page->body().response().drawnCurves(), (Drawn{{1, 2}, {0, 0}}));
}

// ---------------------------------------------------------------------------
// Handles

TEST_F(EqPageGraph, ADragStartsOnlyBeyondTenPixels)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 6));
    UIWidgets::PAButton* lm = handle("LM");
    const QPoint at = lm->pos();
    const std::vector<std::int32_t> before = eqValues();
    const QPoint c = grab("LM");
    ASSERT_EQ(page->body().grabbedHandle(), lm);
    // All four offsets have a horizontal plus vertical distance of exactly 10, (6, 4) as much as
    // (10, 0), and must not start a drag. The distance counts from the press and not from the last
    // move: (10, 0) and (0, -10) lie 20 apart by the same measure.
    for (const QPoint& d : {QPoint(10, 0), QPoint(0, -10), QPoint(6, 4), QPoint(-5, -5)}) {
        mouseAt(graph, QEvent::MouseMove, c + d);
        deliver();
        EXPECT_EQ(eqValues(), before) << d.x() << "," << d.y();
        EXPECT_EQ(lm->pos(), at);
    }
    EXPECT_FALSE(page->body().isDragging());
    mouseAt(graph, QEvent::MouseMove, c + QPoint(11, 0));
    deliver();
    EXPECT_TRUE(page->body().isDragging());
    EXPECT_GT(eq("/PEQ:0/Bank:0/Band:0/Frequency:0"), before[2]);
    EXPECT_GT(lm->pos().x(), at.x());  // re-placed from the quantised frequency
    // Once started, a move back within ten pixels moves too.
    mouseAt(graph, QEvent::MouseMove, c + QPoint(3, -30));
    deliver();
    EXPECT_GT(eq("/PEQ:0/Bank:0/Band:0/Gain:0"), before[3]);
    mouseAt(graph, QEvent::MouseButtonRelease, c + QPoint(3, -30));
    EXPECT_EQ(page->body().grabbedHandle(), nullptr);
    EXPECT_FALSE(lm->isHandled());
}

TEST_F(EqPageGraph, HpDraggedDiagonallyChangesOnlyTheHpfFrequency)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 7));
    setEq("/PEQ:0/Bank:0/HPF:0/On:0", 1);
    setEq("/PEQ:0/Bank:0/HPF:0/Frequency:0", 800);
    ASSERT_GT(page->body().hpfExtent(), 0);
    ASSERT_LT(page->body().hpfExtent(), 600);  // the HPF ends at 600 Hz
    UIWidgets::PAButton* hp = handle("HP");
    const QPoint at = hp->pos();
    const std::vector<std::int32_t> before = eqValues();
    const QPoint c = grab("HP");
    ASSERT_EQ(page->body().grabbedHandle(), hp);
    // The first step is already 12 + 12 pixels away from the press and so starts the drag; the
    // vertical half of the movement has to be ignored throughout.
    for (int step = 1; step <= 6; ++step) {
        mouseAt(graph, QEvent::MouseMove, c + QPoint(12 * step, -12 * step));
    }
    mouseAt(graph, QEvent::MouseButtonRelease, c + QPoint(72, -72));
    deliver();
    EXPECT_GT(eq("/PEQ:0/Bank:0/HPF:0/Frequency:0"), 800);
    // The snapshot lacks the HPF frequency, so equality means that the drag touched none of the
    // values it lists, the HPF's switch and slope included.
    EXPECT_EQ(eqValues(), before);
    EXPECT_EQ(hp->pos().y(), at.y());
    EXPECT_GT(hp->pos().x(), at.x());

    // Dragged far beyond the plot: the HPF stops at its maximum, a bell at
    // the plot's corners.
    (void)grab("HP");
    mouseAt(graph, QEvent::MouseMove, c + QPoint(2000, 0));
    mouseAt(graph, QEvent::MouseButtonRelease, c + QPoint(2000, 0));
    deliver();
    // 6000 is 600 Hz, the upper end of the HPF's range, although the pointer went far past the
    // right edge.
    EXPECT_EQ(eq("/PEQ:0/Bank:0/HPF:0/Frequency:0"), 6000);
    const QPoint lm = grab("LM");
    mouseAt(graph, QEvent::MouseMove, lm + QPoint(-2000, -2000));
    mouseAt(graph, QEvent::MouseButtonRelease, lm + QPoint(-2000, -2000));
    deliver();
    EXPECT_EQ(eq("/PEQ:0/Bank:0/Band:0/Frequency:0"), 200);
    // The handle's top is the end of the gain's range, +24 dB, while the curve's scale has +20 dB
    // at the plot's top line. Do not derive a handle's place from the polyline's 6.9 rows per dB.
    EXPECT_EQ(eq("/PEQ:0/Bank:0/Band:0/Gain:0"), 2400);
    // Index 0 of 600 and 275 of 276: the plot's top-left corner (QRect's
    // centre of 82 x 88 lies at 40, 43).
    EXPECT_EQ(handle("LM")->geometry().center(), QPoint(21 - 41 + 40, 42 + 1 - 44 + 43));
}

TEST_F(EqPageGraph, ATapFocusesASecondTapTogglesFrequencyAndGain)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 8));
    // Press and release follow each other without the wait that grab() makes, so the release comes
    // before the press timer's grab and counts as a tap.
    const auto tap = [&](const char* name) {
        const QPoint c = handle(name)->geometry().center();
        mouseAt(graph, QEvent::MouseButtonPress, c);
        mouseAt(graph, QEvent::MouseButtonRelease, c);
        deliver();
    };
    tap("LM");
    ASSERT_EQ(page->body().focusedHandle(), handle("LM"));
    // Gives the toggle a known start, so the next tap on the focused handle must lead to 2.
    write(kGraphKnobAssign, HVariant(std::uint32_t(1)));
    tap("LM");
    EXPECT_EQ(read(kGraphKnobAssign), 2);
    tap("LM");
    EXPECT_EQ(read(kGraphKnobAssign), 1);
    tap("HM");
    EXPECT_EQ(page->body().focusedHandle(), handle("HM"));
    // A tap on another handle only moves the focus; the knob stays on frequency.
    EXPECT_EQ(read(kGraphKnobAssign), 1);
    // The band is remembered per channel kind: element 3 belongs to the inputs, and 4 stands for
    // HM.
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3"), 4);
}

TEST_F(EqPageGraph, TwoFingersSetQAndOtherCountsResetThePinch)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 9));
    const QPoint c = handle("LM")->geometry().center();
    // The pinch changes the Q of the focused handle, not of one under the fingers, so LM gets the
    // focus first.
    mouseAt(graph, QEvent::MouseButtonPress, c);
    mouseAt(graph, QEvent::MouseButtonRelease, c);
    ASSERT_EQ(page->body().focusedHandle(), handle("LM"));
    ASSERT_TRUE(shownIn(page, "LabelQ"));
    setEq("/PEQ:0/Bank:0/Band:0/Q:0", 2000);
    // What three steps down from 2000 give through the Q's own scale.
    UIWidgets::PAWidget probe(page);
    // The probe is bound to the same Q as the page's LM, so its address must name the channel
    // opened above. Stepping through the parameter's own expression keeps the expected value right
    // if the scale changes.
    ASSERT_EQ(probe.setParameterName(QStringLiteral("/Mixing/InputChannel:9/PEQ:0/Bank:0/Band:0/Q:0"), 0, false), 0u);
    UIWidgets::ValueMapper mapper;
    ASSERT_FALSE(hlib_failed(mapper.step(probe.modelData(0), probe.expression(0), -3, 0, 2, 0)));
    deliver();
    const std::int32_t threeDown = eq("/PEQ:0/Bank:0/Band:0/Q:0");
    // If three steps led back to 2000, the case that expects a change could not fail.
    ASSERT_NE(threeDown, 2000);
    setEq("/PEQ:0/Bank:0/Band:0/Q:0", 2000);

    struct Case {
        const char* name;
        double to;
        bool changes;
    };
    // Five pixels make one step, and spreading the fingers lowers Q: 35 - 20 = 15 pixels are three
    // steps down, 24 - 20 = 4 pixels are none.
    for (const Case& k : {Case{"20 to 35 pixels: three steps", 35.0, true}, Case{"20 to 24 pixels: none", 24.0, false}}) {
        SCOPED_TRACE(k.name);
        setEq("/PEQ:0/Bank:0/Band:0/Q:0", 2000);
        touchAt(graph, QEvent::TouchBegin, {{100, 100}, {120, 100}}, Qt::TouchPointPressed);
        EXPECT_EQ(page->body().pinchDistance(), 20);
        // Only the horizontal distance counts. The fingers also move 40 pixels apart vertically
        // here; measured on the slant, 24 across would be about 47 pixels and the second case
        // would change Q.
        touchAt(graph, QEvent::TouchUpdate, {{100, 130}, {100 + k.to, 90}}, Qt::TouchPointMoved);
        deliver();
        EXPECT_EQ(eq("/PEQ:0/Bank:0/Band:0/Q:0"), k.changes ? threeDown : 2000);
        touchAt(graph, QEvent::TouchEnd, {{100, 100}, {120, 100}}, Qt::TouchPointReleased);
        // -1 means that no pinch is under way, so the next case measures from its own beginning.
        EXPECT_EQ(page->body().pinchDistance(), -1);
    }
    // One or three points are no pinch: the distance resets, Q stays.
    setEq("/PEQ:0/Bank:0/Band:0/Q:0", 2000);
    touchAt(graph, QEvent::TouchBegin, {{100, 100}, {120, 100}}, Qt::TouchPointPressed);
    // With three points the first two are 50 pixels apart, 30 more than at the start, which would
    // be six steps if they were taken for a pinch.
    for (auto points : {std::initializer_list<QPointF>{{100, 100}, {150, 100}, {300, 100}},
                        std::initializer_list<QPointF>{{100, 100}}}) {
        touchAt(graph, QEvent::TouchUpdate, points, Qt::TouchPointMoved);
        EXPECT_EQ(page->body().pinchDistance(), -1);
        // Sent again to show that the refused points did not become a new starting distance.
        touchAt(graph, QEvent::TouchUpdate, points, Qt::TouchPointMoved);
    }
    deliver();
    EXPECT_EQ(eq("/PEQ:0/Bank:0/Band:0/Q:0"), 2000);
    // A shelf shows no Q: no pinch on it.
    setEq("/PEQ:0/Bank:0/BandL:0/Type:0", 1);
    const QPoint l = handle("L")->geometry().center();
    mouseAt(graph, QEvent::MouseButtonPress, l);
    mouseAt(graph, QEvent::MouseButtonRelease, l);
    // Read after the tap, so the comparison covers the pinch alone; its 60 extra pixels would be
    // twelve steps on a band that shows its Q.
    const std::int32_t lq = eq("/PEQ:0/Bank:0/BandL:0/Q:0");
    touchAt(graph, QEvent::TouchBegin, {{100, 100}, {120, 100}}, Qt::TouchPointPressed);
    touchAt(graph, QEvent::TouchUpdate, {{100, 100}, {180, 100}}, Qt::TouchPointMoved);
    deliver();
    EXPECT_EQ(eq("/PEQ:0/Bank:0/BandL:0/Q:0"), lq);
}

TEST_F(EqPageGraph, DamagedBandValuesPlaceTheHandlesInsideThePlot)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 10));
    // Values below their ranges (frequency 0, Q 0, a gain of -327.68 dB):
    // whatever the memory keeps, the handles stay on the plot and the curve
    // finite.
    const std::string at = channel.getText(ZorvanChInfo::kStyleAddress) + "/PEQ:0/Bank:0/";
    (void)gui->writeParameter((at + "Band:0/Frequency:0").c_str(), HVariant(std::int32_t(0)));
    (void)gui->writeParameter((at + "Band:0/Gain:0").c_str(), HVariant(std::int32_t(-32768)));
    (void)gui->writeParameter((at + "Band:1/Q:0").c_str(), HVariant(std::int32_t(0)));
    (void)gui->writeParameter((at + "BandH:0/Frequency:0").c_str(), HVariant(std::uint32_t(0xffffffffu)));
    deliver();
    page->body().markCurveDirty();
    ASSERT_EQ(page->body().redrawCurve(), 0u);
    // The lower limits are one less than the plot's edge because QRect rounds the centre of an
    // even size down: a handle 82 wide placed for x 21 starts at -20 and reports 20 as its centre.
    for (UIWidgets::PAButton* h : page->body().handles()) {
        const QPoint c = h->geometry().center();
        EXPECT_GE(c.x(), 21 - 1) << qPrintable(h->objectName());
        EXPECT_LE(c.x(), 621) << qPrintable(h->objectName());
        EXPECT_GE(c.y(), 42 - 1) << qPrintable(h->objectName());
        EXPECT_LE(c.y(), 318) << qPrintable(h->objectName());
    }
    for (const QPointF& p : page->body().response().lastCurve()) {
        ASSERT_TRUE(std::isfinite(p.y()));
    }
}

// ---------------------------------------------------------------------------
// Foot

TEST_F(EqPageGraph, TheFootAlternatesBetweenPianoAndNothingAndTheAnalyserRepaints)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11));
    // The console: RTA -> piano -> none -> RTA, the analyser's timer only
    // while it shows.
    const int start = page->body().footMode();
    const QPoint foot(320, 360);
    // Checks the test's own point first, so a changed layout fails here and not as a wrong foot
    // mode.
    ASSERT_TRUE(ZorvanPEQGraph::pageGeometry().foot.contains(foot));
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        mouseAt(graph, QEvent::MouseButtonPress, foot);
        mouseAt(graph, QEvent::MouseButtonRelease, foot);
        seen.push_back(page->body().footMode());
        EXPECT_EQ(page->body().isRtaTimerActive(), page->body().footMode() == ZorvanEQBody::kFootRta);
    }
    // Three presses go once round the modes 0 to 2 and end where they began; from 2 the sequence
    // is 0, 1, 2.
    EXPECT_EQ(seen, (std::vector<int>{(start + 1) % 3, (start + 2) % 3, start}));
    // A press above the foot on no handle changes nothing.
    mouseAt(graph, QEvent::MouseButtonPress, QPoint(620, 30));
    mouseAt(graph, QEvent::MouseButtonRelease, QPoint(620, 30));
    EXPECT_EQ(page->body().footMode(), start);
    // The analyser is painted from bank 61 without fault.
    SelChPagesTest::fillBank(ZorvanEQBody::kRtaBank, 120);
    // repaint() paints before it returns, whereas update() would only queue the painting and the
    // test could end first.
    graph->repaint();
}

TEST(EqPageRta, BarsComeFromTheLevelsTheBankHoldsAndTheGraphFits)
{
    (void)ZgTest::consoleApp();
    // A pixmap needs a running GUI application, hence the call above. The picture is opaque, so a
    // non-zero alpha in the result means that a bar was painted there.
    QPixmap foot(16, 160);
    foot.fill(Qt::red);
    const QSize graph(643, 368);
    // Bars are 16 wide, start at x 13 and repeat every 20 pixels. The 31st covers 613 to 628; a
    // 32nd would need 633 to 648 and does not fit into 643. A width of 29 is exactly 13 + 16,
    // enough for one.
    EXPECT_EQ(ZorvanEQBody::rtaBarsThatFit(643), 31u);
    EXPECT_EQ(ZorvanEQBody::rtaBarsThatFit(28), 0u);
    EXPECT_EQ(ZorvanEQBody::rtaBarsThatFit(29), 1u);
    const auto draw = [&](const std::vector<std::uint8_t>& bytes, std::uint32_t count, int offset) {
        std::vector<std::atomic<std::uint8_t>> levels(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Stored one at a time because atomics cannot be copied in from the plain bytes.
            levels[i].store(bytes[i]);
        }
        QImage image(graph, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        EXPECT_EQ(ZorvanEQBody::drawRtaBars(p, foot, graph, levels.data(), count, offset), 0u);
        // The painter must let go of the image before it is returned.
        p.end();
        return image;
    };
    // 200 with offset 0 is level 126: a 160-pixel bar of which 152 show.
    QImage one = draw({200}, 1, 0);
    // The bar stands on the graph's lower edge, so its 160 rows begin at 208; the 152 that show
    // are rows 208 to 359.
    const int top = 368 - 160;
    EXPECT_EQ(qAlpha(one.pixel(13, top - 1)), 0);
    EXPECT_NE(qAlpha(one.pixel(13, top)), 0);  // the bar's first row
    EXPECT_NE(qAlpha(one.pixel(28, top + 151)), 0);
    EXPECT_EQ(qAlpha(one.pixel(28, top + 152)), 0);  // the foot's last 8 rows stay empty
    EXPECT_EQ(qAlpha(one.pixel(29, top + 100)), 0);
    // The offset wraps: 100 + 200 is level 44, no bar.
    QImage wrapped = draw({100}, 1, 200);
    // 300 - 256 = 44 lies below the first level with a height. Had the sum been capped like the
    // 200 above, a full bar would cover this pixel.
    EXPECT_EQ(qAlpha(wrapped.pixel(20, 360 - 8)), 0);
    // Forty levels: only the 31 bars that fit, the last at x 613.
    QImage many = draw(std::vector<std::uint8_t>(40, 126), 40, 0);
    EXPECT_NE(qAlpha(many.pixel(613, 300)), 0);
    EXPECT_EQ(qAlpha(many.pixel(633, 300)), 0);
    // A bank shorter than its band count: the count given is the bank's own.
    QImage shortBank = draw(std::vector<std::uint8_t>(3, 126), 3, 0);
    // The third bar starts at 13 + 2 * 20 = 53; a fourth would start at 73.
    EXPECT_NE(qAlpha(shortBank.pixel(53, 300)), 0);
    EXPECT_EQ(qAlpha(shortBank.pixel(73, 300)), 0);
    // No levels or no picture: nothing.
    QImage none(graph, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&none);
    // The missing levels are refused with this code before any is read, even though the count says
    // five.
    EXPECT_EQ(ZorvanEQBody::drawRtaBars(p, foot, graph, nullptr, 5, 0), 0x80000000u);
    EXPECT_EQ(ZorvanEQBody::drawRtaBars(p, QPixmap(), graph, nullptr, 5, 0), 0x80000000u);
}

TEST(EqPageRta, BarHeightsRiseFromLevel66ToTheFullBar)
{
    EXPECT_EQ(ZorvanEQBody::kRtaBarHeights[65], 0);
    EXPECT_EQ(ZorvanEQBody::kRtaBarHeights[66], 1);
    EXPECT_EQ(ZorvanEQBody::kRtaBarHeights[126], 160);
    // Neighbouring levels may share a height, as the zeros up to 65 do, but a louder one must not
    // give a shorter bar. The loop ends at 126, the level of the full bar.
    for (int i = 1; i < 127; ++i) {
        ASSERT_GE(ZorvanEQBody::kRtaBarHeights[i], ZorvanEQBody::kRtaBarHeights[i - 1]) << i;
    }
}

}  // namespace

// The knob keys' words stand whole over their values: the tail of "Q" below
// its line is drawn, not cut where the value's line begins.
TEST_F(EqPageGraph, TheKnobKeysWordsStandWhole)
{
    openOn(ZorvanChInfo(ZorvanChInfo::kInput, 9));
    const QPoint c = handle("LM")->geometry().center();
    mouseAt(graph, QEvent::MouseButtonPress, c);
    mouseAt(graph, QEvent::MouseButtonRelease, c);
    ASSERT_TRUE(shownIn(page, "LabelQ"));
    for (const char* name : {"LabelQ", "LabelF", "LabelG"}) {
        SCOPED_TRACE(name);
        auto* key = page->findChild<UIWidgets::PAButton*>(QLatin1String(name));
        ASSERT_NE(key, nullptr);
        QImage drawn(key->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        // Rendered without the window background, so what the key does not paint keeps the black
        // fill that the comparison relies on.
        key->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        // The word alone, drawn free where the key sets it.
        const QString word = key->text().split(QLatin1Char('\n')).value(0).simplified();
        QImage free(key->size(), QImage::Format_ARGB32_Premultiplied);
        free.fill(Qt::black);
        {
            QPainter p(&free);
            // The reference needs the font the key uses, which depends on its state; another size
            // would report missing pixels for a word that is whole.
            p.setFont(UIWidgets::GUIResourceCache::instance().font(key->state() > 0 ? 13 : 12));
            p.setPen(Qt::white);
            p.drawText(QRect(0, -3, key->width(), 200), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, word);
        }
        int missing = 0;
        for (int y = 0; y < free.height(); ++y) {
            for (int x = 0; x < free.width(); ++x) {
                // Counts pixels that the free word lights and the key leaves fully black; the mask
                // drops the alpha. Colours may differ, and whatever else the key paints does not
                // count, so only a cut or shifted word gives a result above 0.
                missing += (free.pixel(x, y) & 0xFFFFFFu) != 0 && (drawn.pixel(x, y) & 0xFFFFFFu) == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(missing, 0) << word.toStdString();
    }
}
