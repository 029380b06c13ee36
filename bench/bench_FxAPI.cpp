// Benchmarks of the effect expressions: the worst case of fromText (the
// widest effect ranges, the text of the last value and a text that matches
// none), by the exhaustive search over every raw value against the inverse
// of the value rule. Both give the same answer (tested in FxAPI_tests, and
// checked again before each benchmark). Each prints product_ns, floor_ns and
// ratio (product / floor); the floor is reading the number of the same text
// with std::strtod, the least any answer needs.
#include "fxapi_FxExpression.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

struct FxBenchCase {
    unsigned kind;
    std::int32_t minimum;
    std::int32_t maximum;
    const char* text;
    bool hasValue;
};

// SingleDelay LRDiff (kind 0, 2,000,001 values), SingleDelay DelayL (kind
// 16), a 27 s delay (kind 15) and the longest table (kind 11).
const FxBenchCase kFxBenchCases[] = {
    {0, -1000000, 1000000, "1000000", true},  // the last value
    {0, -1000000, 1000000, "abc", false},      // no value
    {16, 1000, 1000000, "1000000", true},
    {15, 10, 27000, "2700.0", true},
    {11, 0, 168, "42.7s", true},
};

Expression::ParameterAttributes fxBenchAttrs(const FxBenchCase& c)
{
    Expression::ParameterAttributes a;
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    a.step = static_cast<std::int32_t>(1);
    return a;
}

// Both searches agree on the case (same result, same value) and find a value
// where there is one.
bool fxBenchAgrees(const FxBenchCase& c)
{
    const FXAPI::FxExpression* e = FXAPI::getFxExpression(c.kind);
    if (e == nullptr) {
        return false;
    }
    const Expression::ParameterAttributes attrs = fxBenchAttrs(c);
    const auto length = static_cast<unsigned>(std::strlen(c.text));
    HVariant inverse;
    HVariant exhaustive;
    const HResult r1 = e->fromText(inverse, c.text, length, attrs);
    const HResult r2 = e->fromTextExhaustive(exhaustive, c.text, length, attrs);
    return r1 == r2 && (hlib_failed(r1) || inverse.toInt() == exhaustive.toInt()) && hlib_failed(r1) != c.hasValue;
}

// The floor: the text's number read with std::strtod, ns per call (the fastest of five rounds).
double fxBenchFloorNs(const FxBenchCase& c)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = BenchClock::now();
        for (int i = 0; i < 10000; ++i) {
            char* end = nullptr;
            const double v = std::strtod(c.text, &end);
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(end);
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count() / 10000);
    }
    return best;
}

void BM_FxFromTextExhaustive(benchmark::State& state)
{
    const FxBenchCase& c = kFxBenchCases[state.range(0)];
    const FXAPI::FxExpression* e = FXAPI::getFxExpression(c.kind);
    const Expression::ParameterAttributes attrs = fxBenchAttrs(c);
    const unsigned length = static_cast<unsigned>(std::strlen(c.text));
    if (!fxBenchAgrees(c)) {
        state.SkipWithError("the two searches disagree or find no value");
        return;
    }
    const double floor = fxBenchFloorNs(c);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        HVariant out;
        benchmark::DoNotOptimize(e->fromTextExhaustive(out, c.text, length, attrs));
        benchmark::DoNotOptimize(out.toInt());
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_FxFromTextExhaustive)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_FxFromTextInverse(benchmark::State& state)
{
    const FxBenchCase& c = kFxBenchCases[state.range(0)];
    const FXAPI::FxExpression* e = FXAPI::getFxExpression(c.kind);
    const Expression::ParameterAttributes attrs = fxBenchAttrs(c);
    const unsigned length = static_cast<unsigned>(std::strlen(c.text));
    if (!fxBenchAgrees(c)) {
        state.SkipWithError("the two searches disagree or find no value");
        return;
    }
    const double floor = fxBenchFloorNs(c);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        HVariant out;
        benchmark::DoNotOptimize(e->fromText(out, c.text, length, attrs));
        benchmark::DoNotOptimize(out.toInt());
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_FxFromTextInverse)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
