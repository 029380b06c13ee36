// Benchmarks of the PEQ panel's response graph: one redraw of the graph
// cache while a band handle is dragged (422 points, HPF, LPF and four
// bands: the responses are recomputed and the closed curve, the focused
// band's line and the fill are drawn), against the 150 ms period of the
// graph timer. The benchmark first checks that a redraw draws its curve.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "SelChModule/ZorvanPEQGraph.h"
#include "ZorvanResources.h"

#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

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
    int step = 0;
    for (auto _ : state) {
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        benchmark::DoNotOptimize(graph.drawResponse(p, 3, draggedBlock(++step), false, 3));
    }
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
    int step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(graph.compute(3, draggedBlock(++step)));
    }
}
BENCHMARK(BM_PEQGraphResponsesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
