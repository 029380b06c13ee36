// The one program of the gathered benchmarks (bench/CMakeLists.txt,
// ZV_GATHER_BENCH): every bench/<name>.cpp is compiled on its own, as for a
// program of its own, with its main and its LeakSanitizer suppressions
// renamed after it and its benchmark registrations routed through a
// function of its own (RegisterBenchmarkInternal). This program then runs
// one of them:
//
//   bench_<name> [arguments]              (a link to this program)
//   zv_benchmarks bench_<name> [arguments]
//
// Only the chosen file's benchmarks are registered (the others' are dropped
// before its main runs), so it lists, filters and runs exactly what its own
// program did. The name chosen is kept in ZV_BENCH_PROGRAM for the child
// processes a benchmark starts from /proc/self/exe (bench_child.h): they
// come back to the same file's main.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using BenchUnitMain = int (*)(int, char**);
using BenchUnitSuppressions = const char* (*)();

struct BenchUnit {
    const char* name;
    BenchUnitMain main;
    BenchUnitSuppressions suppressions;  // null where the file has none
};

// Registrations made before the choice (the files' static set-up), per file.
struct BenchPending {
    const char* unit;
    benchmark::internal::Benchmark* benchmark;
};

std::vector<BenchPending>& benchPending()
{
    static std::vector<BenchPending> pending;
    return pending;
}

bool& benchChosen()
{
    static bool chosen = false;
    return chosen;
}

const BenchUnit*& benchCurrent()
{
    static const BenchUnit* current = nullptr;
    return current;
}

benchmark::internal::Benchmark* benchHold(const char* unit, benchmark::internal::Benchmark* b)
{
    if (benchChosen()) {
        return benchmark::internal::RegisterBenchmarkInternal(b);
    }
    benchPending().push_back({unit, b});
    return b;
}

}  // namespace

// Each file's main, suppressions and registration function.
#define ZV_BENCH_UNIT(u)                                                                  \
    int zvBenchMain_##u(int, char**);                                                     \
    extern "C" const char* zvBenchLsan_##u() __attribute__((weak));                       \
    namespace benchmark {                                                                 \
    namespace internal {                                                                  \
    Benchmark* zvBenchRegister_##u(Benchmark* b) { return benchHold(#u, b); }             \
    }                                                                                     \
    }
#include "zv_bench_units.inc"
#undef ZV_BENCH_UNIT

namespace {

const std::vector<BenchUnit>& benchUnits()
{
#define ZV_BENCH_UNIT(u) {#u, &zvBenchMain_##u, &zvBenchLsan_##u},
    static const std::vector<BenchUnit> units = {
#include "zv_bench_units.inc"
    };
#undef ZV_BENCH_UNIT
    return units;
}

const BenchUnit* benchFind(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char* slash = std::strrchr(name, '/');
    const std::string base = slash != nullptr ? slash + 1 : name;
    for (const BenchUnit& unit : benchUnits()) {
        if (base == unit.name) {
            return &unit;
        }
    }
    return nullptr;
}

}  // namespace

// LeakSanitizer asks once, when it checks at exit: the chosen file's own.
extern "C" const char* __lsan_default_suppressions()
{
    const BenchUnit* unit = benchCurrent();
    return unit != nullptr && unit->suppressions != nullptr ? unit->suppressions() : "";
}

int main(int argc, char** argv)
{
    const BenchUnit* unit = argc > 0 ? benchFind(argv[0]) : nullptr;
    if (unit == nullptr && argc > 1 && (unit = benchFind(argv[1])) != nullptr) {
        // zv_benchmarks bench_<name> ...: the name stands for the program.
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (unit == nullptr) {
        unit = benchFind(std::getenv("ZV_BENCH_PROGRAM"));
    }
    if (unit == nullptr) {
        std::fprintf(stderr, "usage: %s bench_<name> [arguments]; the benchmark programs are:\n",
                     argc > 0 ? argv[0] : "zv_benchmarks");
        for (const BenchUnit& u : benchUnits()) {
            std::fprintf(stderr, "  %s\n", u.name);
        }
        return 2;
    }
    ::setenv("ZV_BENCH_PROGRAM", unit->name, 1);
    benchCurrent() = unit;
    for (const BenchPending& p : benchPending()) {
        if (std::strcmp(p.unit, unit->name) == 0) {
            (void)benchmark::internal::RegisterBenchmarkInternal(p.benchmark);
        } else {
            delete p.benchmark;
        }
    }
    benchPending().clear();
    benchChosen() = true;
    return unit->main(argc, argv);
}
