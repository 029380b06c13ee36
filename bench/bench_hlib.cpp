// hlib_snprintf against the C library's snprintf on the same formats, and MD5
// throughput over a 1 MiB buffer. Each first checks its call's result and
// prints product_ns, floor_ns and ratio (product / floor), the floor measured
// in the same run. Run by hand: ./bench_hlib
#include "hlib_md5.h"
#include "hlib_string.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The floor of a formatted line: a memcpy of the same finished text.
double benchCopyFloorNs(const std::string& text) {
  // The text and its NUL must fit here. The log line below has 71 characters, so 72 bytes are
  // copied.
  char out[400];
  return benchFloorNs([&] {
    std::memcpy(out, text.data(), text.size() + 1);
    benchmark::DoNotOptimize(out);
  }, 100000);
}

// Format and arguments travel together, so the reference text and the checked call cannot differ.
#define BENCH_LOG_LINE "%-23s\t[%5d]:\t[E] %s - value %08X (%d)\n", "fcache_MBDF.cpp", 1234, "MBDF::load", 0xBEEFu, -42
// 4000000000 is above the largest 32-bit int, so a formatter that read %u as signed would print
// -294967296. The last item gives +0007: the sign counts towards the width of five.
#define BENCH_NUMBERS "%d %u %x %+05d", -2147483647, 4000000000u, 0xCAFEu, 7

// The C library's text of a format, the reference every formatter must give.
std::string benchExpected(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Gives an empty string when formatting fails, which the C library benchmarks below reject before
// timing.
std::string benchExpected(const char* format, ...) {
  char buffer[400];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

void BM_HlibSnprintfLogLine(benchmark::State& state) {
  char buffer[400];
  int written = 0;
  const std::string expected = benchExpected(BENCH_LOG_LINE);
  // The failure test runs first, so the buffer is compared only after a successful call. The
  // comparison stops at the buffer's NUL, so a missing or an extra character both count as a
  // mismatch.
  if (hlib_failed(hlib_snprintf(buffer, sizeof(buffer), &written, BENCH_LOG_LINE)) || expected != buffer) {
    state.SkipWithError("hlib_snprintf does not give the C library's log line");
    return;
  }
  // Measured before t0 is taken, so the time of the floor's copies does not count towards the
  // product.
  const double floor = benchCopyFloorNs(expected);
  const auto t0 = BenchClock::now();
  // The loop spells out the format and arguments again. They must stay equal to BENCH_LOG_LINE, or
  // the check and the floor would describe another line than the one timed.
  for (auto _ : state) {
    (void)hlib_snprintf(buffer, sizeof(buffer), &written, "%-23s\t[%5d]:\t[E] %s - value %08X (%d)\n",
                        "fcache_MBDF.cpp", 1234, "MBDF::load", 0xBEEFu, -42);
    // Makes the buffer count as used, so the compiler cannot drop the writes to it.
    benchmark::DoNotOptimize(buffer);
  }
  benchReportNs(state, t0, floor);
}
BENCHMARK(BM_HlibSnprintfLogLine);

void BM_CSnprintfLogLine(benchmark::State& state) {
  char buffer[400];
  const std::string expected = benchExpected(BENCH_LOG_LINE);
  // Only the length is compared, 71 here, since both texts come from the same library. An error
  // return is negative and never equals a size.
  if (std::snprintf(buffer, sizeof(buffer), BENCH_LOG_LINE) != static_cast<int>(expected.size()) || expected.empty()) {
    state.SkipWithError("snprintf failed");
    return;
  }
  const double floor = benchCopyFloorNs(expected);
  const auto t0 = BenchClock::now();
  for (auto _ : state) {
    const int n = std::snprintf(buffer, sizeof(buffer), "%-23s\t[%5d]:\t[E] %s - value %08X (%d)\n",
                                "fcache_MBDF.cpp", 1234, "MBDF::load", 0xBEEFu, -42);
    // The returned length is consumed as well as the text, so neither result can be optimised
    // away.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  benchReportNs(state, t0, floor);
}
BENCHMARK(BM_CSnprintfLogLine);

void BM_HlibSnprintfNumbers(benchmark::State& state) {
  char buffer[64];
  int written = 0;
  const std::string expected = benchExpected(BENCH_NUMBERS);
  // The expected text has 33 characters, so it fits the 64-byte buffer with its NUL.
  if (hlib_failed(hlib_snprintf(buffer, sizeof(buffer), &written, BENCH_NUMBERS)) || expected != buffer) {
    state.SkipWithError("hlib_snprintf does not give the C library's numbers");
    return;
  }
  const double floor = benchCopyFloorNs(expected);
  const auto t0 = BenchClock::now();
  // Keep these literals equal to BENCH_NUMBERS, which the check and the floor use.
  for (auto _ : state) {
    (void)hlib_snprintf(buffer, sizeof(buffer), &written, "%d %u %x %+05d", -2147483647, 4000000000u, 0xCAFEu, 7);
    benchmark::DoNotOptimize(buffer);
  }
  benchReportNs(state, t0, floor);
}
BENCHMARK(BM_HlibSnprintfNumbers);

void BM_CSnprintfNumbers(benchmark::State& state) {
  char buffer[64];
  const std::string expected = benchExpected(BENCH_NUMBERS);
  if (std::snprintf(buffer, sizeof(buffer), BENCH_NUMBERS) != static_cast<int>(expected.size()) || expected.empty()) {
    state.SkipWithError("snprintf failed");
    return;
  }
  const double floor = benchCopyFloorNs(expected);
  const auto t0 = BenchClock::now();
  for (auto _ : state) {
    const int n = std::snprintf(buffer, sizeof(buffer), "%d %u %x %+05d", -2147483647, 4000000000u, 0xCAFEu, 7);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  benchReportNs(state, t0, floor);
}
BENCHMARK(BM_CSnprintfNumbers);

void BM_Md5OneMiB(benchmark::State& state) {
  std::vector<unsigned char> data(1u << 20);
  // Keeps the low byte of the product: index 1 gives 131, index 2 gives 262 - 256 = 6. The
  // multiplier is odd, so each run of 256 bytes holds every byte value once.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131u);
  std::uint8_t digest[16];
  // Checked first against RFC 1321's test vector.
  {
    static const char kText[] = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    static const std::uint8_t kWanted[16] = {0x57, 0xed, 0xf4, 0xa2, 0x2b, 0xe3, 0xc9, 0x55,
                                             0xac, 0x49, 0xda, 0x2e, 0x21, 0x07, 0xb6, 0x7a};
    HMD5Context context;
    hlib_md5Init(&context);
    // The size without the NUL is 80 bytes, more than one 64-byte MD5 block, so the check also
    // covers input that runs into a second block.
    hlib_md5Update(&context, kText, sizeof kText - 1);
    hlib_md5Final(digest, &context);
    if (std::memcmp(digest, kWanted, 16) != 0) {
      state.SkipWithError("the MD5 digest is wrong");
      return;
    }
  }
  // The floor: one memcpy of the same 1 MiB (every byte read once).
  std::vector<unsigned char> copy(data.size());
  // Each call copies the whole buffer, matching one iteration that hashes the whole buffer, so the
  // ratio compares equal amounts of data. Twenty calls a round are enough for copies this large.
  const double floor = benchFloorNs([&] {
    std::memcpy(copy.data(), data.data(), data.size());
    benchmark::DoNotOptimize(copy.data());
  }, 20);
  const auto t0 = BenchClock::now();
  for (auto _ : state) {
    // A new context for each iteration makes every digest start from the initial state and not
    // continue the previous one.
    HMD5Context context;
    hlib_md5Init(&context);
    hlib_md5Update(&context, data.data(), data.size());
    hlib_md5Final(digest, &context);
    benchmark::DoNotOptimize(digest);
  }
  benchReportNs(state, t0, floor);
  // Iterations times 1048576 bytes, from which the library prints a rate. Both factors are widened
  // to 64 bits before multiplying.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Md5OneMiB);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace. It runs the benchmarks
// registered above.
BENCHMARK_MAIN();
