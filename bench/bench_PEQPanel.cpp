// Benchmarks of the PEQ panel and its response graph: one redraw of the graph
// cache while a band handle is dragged (422 points, HPF, LPF and four
// bands: the responses are recomputed and the closed curve, the focused
// band's line and the fill are drawn), against the 150 ms period of the
// graph timer. Each benchmark first checks that its call does its work, then
// prints the product's time, the floor's and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "SelChModule/Widget_SelChModuleEQ.h"
#include "SelChModule/ZorvanPEQGraph.h"
#include "ZorvanGUISystem.h"
#include "ZorvanResources.h"
#include "bench_overview.h"
#include "gui_PALabel.h"

#include "ZorvanChInfo.h"
#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>


namespace {

using namespace ZORVAN;

PEQRawParameters draggedBlock(int step)
{
    PEQRawParameters raw;
    raw.setWord(PEQRawParameters::kOn, 1);
    raw.setWord(PEQRawParameters::kHpfOn, 1);
    raw.setWord(PEQRawParameters::kHpfSlope, 2);
    raw.setWord(PEQRawParameters::kHpfFrequency, 800);
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, 10);
    raw.setWord(PEQRawParameters::kLpfOn, 1);
    raw.setWord(PEQRawParameters::kLpfSlope, 2);
    raw.setWord(PEQRawParameters::kLpfFrequency, 150000);
    raw.setWord(PEQRawParameters::kLpfFrequencyScaling, 10);
    raw.setBand(0, 1, 0, 1000, 300, 100, 10, 100, 100);
    // The dragged band: frequency and gain follow the pointer.
    raw.setBand(1, 0, 0, 2000 + 97 * (step % 200), -1500 + 15 * (step % 200), 200, 10, 100, 100);
    raw.setBand(2, 0, 0, 40000, -450, 400, 10, 100, 100);
    raw.setBand(3, 1, 0, 100000, 600, 100, 10, 100, 100);
    return raw;
}

void BM_PEQGraphRedrawWhileDragging(benchmark::State& state)
{
    (void)GuiTest::app();
    (void)registerResources();
    ZorvanPEQGraph graph;
    QPixmap cache(ZorvanPEQGraph::kGraphWidth, ZorvanPEQGraph::kGraphHeight);
    {
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        if (hlib_failed(graph.drawResponse(p, 3, draggedBlock(0), false, 3)) || graph.drawnCurves().size() != 1 ||
            graph.focusLine().size() != 421) {
            state.SkipWithError("the graph drew no curve");
            return;
        }
    }
    // Floor: the six sections' responses as plain biquad arithmetic, and the
    // same focus line filled and stroked into the cleared cache.
    const QPolygonF line = graph.focusLine();
    PlainBiquadResponses plainEQ(422);
    const double floorMs = benchFloorMs(
        [&] {
            plainEQ.run(6);
            cache.fill(Qt::transparent);
            QPainter p(&cache);
            p.setRenderHint(QPainter::Antialiasing);
            p.drawPolygon(line);
            p.drawPolyline(line);
        },
        20);
    int step = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        benchmark::DoNotOptimize(graph.drawResponse(p, 3, draggedBlock(++step), false, 3));
    }
    benchReport(state, t0, floorMs);
    state.counters["cap_ms"] = 150;
}
BENCHMARK(BM_PEQGraphRedrawWhileDragging)->Unit(benchmark::kMillisecond);

// The responses alone (6 sections x 422 points), without painting.
void BM_PEQGraphResponsesOnly(benchmark::State& state)
{
    ZorvanPEQGraph graph;
    if (hlib_failed(graph.compute(3, draggedBlock(0))) || graph.bandSet().pointCount() != 422) {
        state.SkipWithError("no responses");
        return;
    }
    // Floor: the same number of biquad responses as plain arithmetic.
    PlainBiquadResponses plainEQ(422);
    const double floorMs = benchFloorMs(
        [&] {
            plainEQ.run(6);
        },
        50);
    int step = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(graph.compute(3, draggedBlock(++step)));
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_PEQGraphResponsesOnly)->Unit(benchmark::kMicrosecond);

// The whole panel on the QZ6 memory: the low-mid handle is dragged one
// pixel column further per iteration (the values are written, the memory
// change is delivered, the handle snaps) and the graph cache is rendered as
// the 150 ms graph timer does.
class PanelBench : public ConsoleGUIBench {
public:
    PanelBench() : ConsoleGUIBench(800)
    {
        if (!ready) {
            return;
        }
        window->show();
        panel = new Widget_SelChModuleEQ(window->rootWidget());
        panel->setGeometry(108, 91, Widget_SelChModuleEQ::kWidth, Widget_SelChModuleEQ::kHeight);
        panel->show();
        for (const char* a : {"/On:0", "/Bank:0/HPF:0/On:0"}) {
            (void)gui->writeParameter((QStringLiteral("/Mixing/InputChannel:2/PEQ:0") + QLatin1String(a)).toLatin1().constData(),
                                      HVariant(std::int32_t(1)));
        }
        (void)gui->writeParameter("/Mixing/InputChannel:2/PEQ:0/Bank:0/Band:0/Frequency:0", HVariant(std::int32_t(4000)));
        (void)gui->onMemoryChangedEvent();
        (void)panel->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2));
        QCoreApplication::processEvents();
        ready = panel->handleNamed(QStringLiteral("LM")) != nullptr;
    }
    ~PanelBench() override
    {
        delete panel;
    }
    void mouse(QEvent::Type type, const QPoint& pos)
    {
        QWidget* g = panel->graph();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, pos, g->mapToGlobal(pos), button, held, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(g, &ev);
    }
    std::int32_t gain() { return gui->readParameter("/Mixing/InputChannel:2/PEQ:0/Bank:0/Band:0/Gain:0").toInt(); }

    Widget_SelChModuleEQ* panel = nullptr;
};

void BM_PEQPanelDragAndRedraw(benchmark::State& state)
{
    PanelBench b;
    if (!b.ready) {
        state.SkipWithError("panel not built");
        return;
    }
    const QPoint start = b.panel->handleNamed(QStringLiteral("LM"))->geometry().center();
    b.mouse(QEvent::MouseButtonPress, start);
    b.panel->grabAtPress();
    const std::int32_t before = b.gain();
    b.mouse(QEvent::MouseMove, start + QPoint(0, -30));
    (void)b.gui->onMemoryChangedEvent();
    if (b.panel->draggedHandle() == nullptr || b.gain() <= before ||
        hlib_failed(b.panel->renderGraphCache()) || b.panel->responseGraph().drawnCurves().empty()) {
        state.SkipWithError("the drag did not move the band");
        return;
    }
    // Floor: the band's gain stored straight into the memory, the six
    // sections' responses as plain biquad arithmetic and the focused line
    // filled and stroked into a plain picture of the graph's size.
    const QPolygonF line = b.panel->responseGraph().focusLine();
    QPixmap plain(ZorvanPEQGraph::kGraphWidth, ZorvanPEQGraph::kGraphHeight);
    PlainBiquadResponses plainEQ(422);
    int floorStep = 0;
    const double floorMs = benchFloorMs(
        [&] {
            ++floorStep;
            (void)b.gui->writeParameter("/Mixing/InputChannel:2/PEQ:0/Bank:0/Band:0/Gain:0",
                                        HVariant(std::int32_t(100 * (floorStep % 60))));
            plainEQ.run(6);
            plain.fill(Qt::transparent);
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            p.drawPolygon(line);
            p.drawPolyline(line);
        },
        20);
    int step = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        ++step;
        b.mouse(QEvent::MouseMove, start + QPoint(step % 120, -30 + (step % 60)));
        (void)b.gui->onMemoryChangedEvent();
        benchmark::DoNotOptimize(b.panel->renderGraphCache());
    }
    benchReport(state, t0, floorMs);
    b.mouse(QEvent::MouseButtonRelease, start);
    state.counters["cap_ms"] = 150;
}
BENCHMARK(BM_PEQPanelDragAndRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
