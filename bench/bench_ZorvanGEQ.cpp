// Benchmarks of the graphic EQ's curve: designing the 31 band sections, and
// the overview's full response (541 points x 31 bands) with its polygon, the
// work behind one window move when the gains changed. At 60 moves a second a
// move has about 16 ms. Each first checks that the timed call works.

#include "GEQ/ZorvanEQCurve.h"
#include "GEQ/ZorvanGEQCurveData.h"

#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

ZORVAN::ZorvanGEQBandSet benchGEQBands()
{
    ZORVAN::ZorvanGEQBandSet set;
    for (int i = 0; i < 31; ++i) {
        set.bands[i].frequency = ZORVAN::ZorvanGEQCurve::bandFrequency(i);
        set.bands[i].gain = static_cast<float>((i * 7) % 25) - 12.0f; // every band non-flat but one
    }
    return set;
}

void BM_GEQDesign31Bands(benchmark::State& state)
{
    const ZORVAN::ZorvanGEQCurve geq(48000, 31);
    const ZORVAN::ZorvanGEQBandSet set = benchGEQBands();
    ZORVAN::ZorvanBiquad out[31];
    if (geq.computeFilters(out, set) != 0 || out[1].b0 == 1.0f) {
        state.SkipWithError("design failed");
        return;
    }
    for (auto _ : state) {
        (void)geq.computeFilters(out, set);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GEQDesign31Bands);

void BM_GEQOverviewCurve541x31(benchmark::State& state)
{
    const ZORVAN::ZorvanGEQCurve geq(48000, 31);
    const ZORVAN::ZorvanGEQBandSet set = benchGEQBands();
    ZORVAN::ZorvanBiquad coeff[31];
    ZORVAN::ZorvanGEQCurveData data;
    QPolygonF polygon;
    if (data.setup(541, 48000) != 0 || geq.computeFilters(coeff, set) != 0 ||
        data.compute(set, coeff, 31, 48000) != 0) {
        state.SkipWithError("curve failed");
        return;
    }
    for (auto _ : state) {
        (void)geq.computeFilters(coeff, set);
        (void)data.compute(set, coeff, 31, 48000);
        ZORVAN::buildCurvePolygon(&polygon, data.drawCountFor(48000), data.total, 57);
        benchmark::DoNotOptimize(polygon.data());
    }
}
BENCHMARK(BM_GEQOverviewCurve541x31)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
