// Benchmarks of the selected-channel graphic-EQ panel's overview graph: the
// whole response (211 points x 31 bands) rendered again for every step of the
// fader strip, as while the strip scrolls, and the same step when only the
// highlight moves over a cached curve. Each first checks that the timed call
// works, then prints the product's time, the floor's and their ratio.

#include "bench_overview.h"

#include "Common/SelChModule/ZorvanGEQOverview.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>

namespace {

using ZORVAN::ZorvanGEQOverview;

constexpr int kBenchRange = 1118;

ZorvanGEQOverview::BandState benchBands()
{
    ZorvanGEQOverview::BandState s;
    s.on = true;
    for (int i = 0; i < ZorvanGEQOverview::kBands; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.present[k] = true;
        s.scaling[k] = 10;
        s.gain[k] = ((i * 7) % 25 - 12) * 10; // every band but one away from flat
    }
    s.minimum = -150;
    s.maximum = 150;
    return s;
}

// One step of the strip: the highlight follows, the curve is rendered again
// into the cache (the gains changed) and the graph is painted.
void BM_GEQOverviewScrollRender(benchmark::State& state)
{
    (void)GuiTest::app();
    ZorvanGEQOverview overview;
    overview.resetHighlight(25);
    QImage target(229, 25, QImage::Format_ARGB32_Premultiplied);
    ZorvanGEQOverview::BandState bands = benchBands();
    {
        QPainter painter(&target);
        overview.paint(painter, target.size(), &bands);
    }
    if (overview.renderCount() != 1 || overview.polygon().size() != static_cast<int>(overview.drawCount()) + 2 ||
        overview.drawCount() < 200) {
        state.SkipWithError("overview did not render");
        return;
    }
    // Floor: the response summed from the bands' shapes already known (one
    // add per point and band) and the same polygon filled into the same
    // picture.
    std::vector<std::array<double, ZorvanGEQOverview::kPoints>> shapes(ZorvanGEQOverview::kBands);
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        for (std::size_t p = 0; p < shapes[k].size(); ++p) {
            shapes[k][p] = static_cast<double>((k * 7 + p) % 25) * 0.1;
        }
    }
    std::array<double, ZorvanGEQOverview::kPoints> total{};
    const QPolygonF drawn = overview.polygon();
    const double floorMs = benchFloorMs(
        [&] {
            total.fill(0.0);
            for (const auto& shape : shapes) {
                for (std::size_t p = 0; p < total.size(); ++p) {
                    total[p] += shape[p];
                }
            }
            benchmark::DoNotOptimize(total.data());
            target.fill(Qt::transparent);
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawPolygon(drawn);
        },
        200);
    int offset = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        offset = (offset + 43) % (kBenchRange + 1);
        ZorvanGEQOverview::wholeBandRange(offset, true, &bands.firstBand, &bands.lastBand);
        (void)overview.followScroll(offset, kBenchRange, 229);
        overview.invalidate();
        QPainter painter(&target);
        overview.paint(painter, target.size(), &bands);
        benchmark::DoNotOptimize(overview.polygon().data());
    }
    benchReport(state, t0, floorMs);
    state.SetItemsProcessed(state.iterations() * ZorvanGEQOverview::kPoints * ZorvanGEQOverview::kBands);
}
BENCHMARK(BM_GEQOverviewScrollRender)->Unit(benchmark::kMicrosecond);

// The highlight moves over unchanged gains: the cache is reused.
void BM_GEQOverviewScrollCached(benchmark::State& state)
{
    (void)GuiTest::app();
    ZorvanGEQOverview overview;
    overview.resetHighlight(25);
    QImage target(229, 25, QImage::Format_ARGB32_Premultiplied);
    const ZorvanGEQOverview::BandState bands = benchBands();
    {
        QPainter painter(&target);
        overview.paint(painter, target.size(), &bands);
    }
    if (overview.isDirty() || overview.renderCount() != 1) {
        state.SkipWithError("overview did not cache");
        return;
    }
    // Floor: a picture of the graph's size drawn into the target.
    QImage cached(target.size(), QImage::Format_ARGB32_Premultiplied);
    cached.fill(Qt::darkGray);
    const double floorMs = benchFloorMs(
        [&] {
            QPainter painter(&target);
            painter.drawImage(0, 0, cached);
        },
        500);
    int offset = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        offset = (offset + 43) % (kBenchRange + 1);
        QPainter painter(&target);
        overview.paint(painter, target.size(), nullptr);
        benchmark::DoNotOptimize(offset);
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_GEQOverviewScrollCached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
