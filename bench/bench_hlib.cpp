// hlib_snprintf against the C library's snprintf on the same formats, and MD5
// throughput over a 1 MiB buffer. Run by hand: ./bench_hlib
#include "hlib_md5.h"
#include "hlib_string.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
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
  // Checked first against RFC 1321's test vector.
  {
    static const char kText[] = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    static const std::uint8_t kWanted[16] = {0x57, 0xed, 0xf4, 0xa2, 0x2b, 0xe3, 0xc9, 0x55,
                                             0xac, 0x49, 0xda, 0x2e, 0x21, 0x07, 0xb6, 0x7a};
    HMD5Context context;
    hlib_md5Init(&context);
    hlib_md5Update(&context, kText, sizeof kText - 1);
    hlib_md5Final(digest, &context);
    if (std::memcmp(digest, kWanted, 16) != 0) {
      state.SkipWithError("the MD5 digest is wrong");
      return;
    }
  }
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
