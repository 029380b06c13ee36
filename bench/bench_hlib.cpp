// hlib_snprintf against the C library's snprintf on the same formats, and MD5
// throughput over a 1 MiB buffer. Run by hand: ./bench_hlib
#include "hlib_md5.h"
#include "hlib_string.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

void BM_HlibSnprintfLogLine(benchmark::State& state) {
  char buffer[400];
  int written = 0;
  for (auto _ : state) {
    (void)hlib_snprintf(buffer, sizeof(buffer), &written, "%-23s\t[%5d]:\t[E] %s - value %08X (%d)\n",
                        "fcache_MBDF.cpp", 1234, "MBDF::load", 0xBEEFu, -42);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_HlibSnprintfLogLine);

void BM_CSnprintfLogLine(benchmark::State& state) {
  char buffer[400];
  for (auto _ : state) {
    const int n = std::snprintf(buffer, sizeof(buffer), "%-23s\t[%5d]:\t[E] %s - value %08X (%d)\n",
                                "fcache_MBDF.cpp", 1234, "MBDF::load", 0xBEEFu, -42);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_CSnprintfLogLine);

void BM_HlibSnprintfNumbers(benchmark::State& state) {
  char buffer[64];
  int written = 0;
  for (auto _ : state) {
    (void)hlib_snprintf(buffer, sizeof(buffer), &written, "%d %u %x %+05d", -2147483647, 4000000000u, 0xCAFEu, 7);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_HlibSnprintfNumbers);

void BM_CSnprintfNumbers(benchmark::State& state) {
  char buffer[64];
  for (auto _ : state) {
    const int n = std::snprintf(buffer, sizeof(buffer), "%d %u %x %+05d", -2147483647, 4000000000u, 0xCAFEu, 7);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_CSnprintfNumbers);

void BM_Md5OneMiB(benchmark::State& state) {
  std::vector<unsigned char> data(1u << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131u);
  std::uint8_t digest[16];
  for (auto _ : state) {
    HMD5Context context;
    hlib_md5Init(&context);
    hlib_md5Update(&context, data.data(), data.size());
    hlib_md5Final(digest, &context);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Md5OneMiB);

}  // namespace

BENCHMARK_MAIN();
