// Product, floor and ratio of a benchmark: the floor is the fastest of a few
// rounds of the least work for the same result, timed in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// The fastest of five rounds of count calls, per call in Period (std::nano,
// std::milli).
template <class Period>
double benchFastestOfFive(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = BenchClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double, Period>(BenchClock::now() - t0).count() / count);
    }
    return best;
}

inline double benchFloorNs(const std::function<void()>& call, int count)
{
    return benchFastestOfFive<std::nano>(call, count);
}

inline double benchFloorMs(const std::function<void()>& call, int count)
{
    return benchFastestOfFive<std::milli>(call, count);
}

// The time per iteration of the benchmark loop that began at t0, in Period.
template <class Period>
double benchPerIteration(const benchmark::State& state, BenchClock::time_point t0)
{
    return std::chrono::duration<double, Period>(BenchClock::now() - t0).count() /
           static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

inline double benchMsPerIteration(const benchmark::State& state, BenchClock::time_point t0)
{
    return benchPerIteration<std::milli>(state, t0);
}

// Prints the product's ms per iteration since t0, the floor's and their
// ratio.
inline void benchReport(benchmark::State& state, BenchClock::time_point t0, double floorMs)
{
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}

// Prints a product and its floor already measured (ms, medians of
// interleaved rounds, say) and their ratio (0 without a floor).
inline void benchReportMs(benchmark::State& state, double productMs, double floorMs)
{
    state.counters["product_ms"] = productMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? productMs / floorMs : 0;
}

// The same in ns, for calls that take less than a microsecond or so.
inline void benchReportNs(benchmark::State& state, BenchClock::time_point t0, double floorNs)
{
    const double ns = benchPerIteration<std::nano>(state, t0);
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}

// The medians per call of a product and its floor timed in alternating
// rounds (in Period).
struct BenchMedians {
    double product = 0;
    double floor = 0;
};

inline double benchMedian(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of count calls of the product and of the floor, one round of each
// after the other, so that both meet the machine in the same state (a core
// shared with other work, a busy sibling thread): the median per call of
// each. On a busy machine the fastest round of a floor against the mean of
// a product would count the load against the product alone. product(i) and
// floor(i) make call i of their round.
template <class Period, class Product, class Floor>
BenchMedians benchInterleaved(Product&& product, Floor&& floor, int count, int rounds)
{
    std::vector<double> p;
    std::vector<double> f;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = BenchClock::now();
        for (int i = 0; i < count; ++i) {
            product(i);
        }
        p.push_back(std::chrono::duration<double, Period>(BenchClock::now() - t0).count() / count);
        t0 = BenchClock::now();
        for (int i = 0; i < count; ++i) {
            floor(i);
        }
        f.push_back(std::chrono::duration<double, Period>(BenchClock::now() - t0).count() / count);
    }
    return {benchMedian(p), benchMedian(f)};
}
