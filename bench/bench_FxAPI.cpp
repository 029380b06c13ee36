// Benchmarks of the effect expressions: the worst case of fromText (the
// widest effect ranges, the text of the last value and a text that matches
// none), by the exhaustive search over every raw value against the inverse
// of the value rule. Both give the same answer (tested in FxAPI_tests).
#include "fxapi_FxExpression.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct FxBenchCase {
    unsigned kind;
    std::int32_t minimum;
    std::int32_t maximum;
    const char* text;
};

// SingleDelay LRDiff (kind 0, 2,000,001 values), SingleDelay DelayL (kind
// 16), a 27 s delay (kind 15) and the longest table (kind 11).
const FxBenchCase kFxBenchCases[] = {
    {0, -1000000, 1000000, "1000000"},  // the last value
    {0, -1000000, 1000000, "abc"},      // no value
    {16, 1000, 1000000, "1000000"},
    {15, 10, 27000, "2700.0"},
    {11, 0, 168, "42.7s"},
};

Expression::ParameterAttributes fxBenchAttrs(const FxBenchCase& c)
{
    Expression::ParameterAttributes a;
    a.minimum = c.minimum;
    a.maximum = c.maximum;
    a.step = static_cast<std::int32_t>(1);
    return a;
}

void BM_FxFromTextExhaustive(benchmark::State& state)
{
    const FxBenchCase& c = kFxBenchCases[state.range(0)];
    const FXAPI::FxExpression* e = FXAPI::getFxExpression(c.kind);
    const Expression::ParameterAttributes attrs = fxBenchAttrs(c);
    const unsigned length = static_cast<unsigned>(std::strlen(c.text));
    for (auto _ : state) {
        HVariant out;
        benchmark::DoNotOptimize(e->fromTextExhaustive(out, c.text, length, attrs));
        benchmark::DoNotOptimize(out.toInt());
    }
}
BENCHMARK(BM_FxFromTextExhaustive)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_FxFromTextInverse(benchmark::State& state)
{
    const FxBenchCase& c = kFxBenchCases[state.range(0)];
    const FXAPI::FxExpression* e = FXAPI::getFxExpression(c.kind);
    const Expression::ParameterAttributes attrs = fxBenchAttrs(c);
    const unsigned length = static_cast<unsigned>(std::strlen(c.text));
    for (auto _ : state) {
        HVariant out;
        benchmark::DoNotOptimize(e->fromText(out, c.text, length, attrs));
        benchmark::DoNotOptimize(out.toInt());
    }
}
BENCHMARK(BM_FxFromTextInverse)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
