// Benchmarks of the socket service.
//
// BM_WorkerIdleCpu: CPU time of the service's worker while sockets wait for
// data that does not come (a TCP pair with receives pending on both ends and
// an armed UDP socket), as a share of one core. The worker blocks in poll()
// with a wake-up pipe.
// BM_PollEvery1msIdleCpu: the same sockets watched the way a 1 ms polling
// loop would do it (poll with a 1 ms limit, over and over), for comparison.
// BM_TcpCompletionLatency: time from vsock_send of 64 bytes on one end until
// both the receive completion at the other end and the send completion have
// reached their callbacks.

#include "vsock.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double benchProcessCpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

VSockSocketAddress benchLoopback(std::uint16_t port)
{
  VSockSocketAddress a;
  a.port = port;
  a.ip.family = 4;
  a.ip.address[0] = 127;
  a.ip.address[3] = 1;
  return a;
}

// Completion events, for waiting in the benchmark thread.
std::mutex g_benchLock;
std::condition_variable g_benchChanged;
int g_benchAcceptedId = -1;
int g_benchReceived = 0;
bool g_benchSent = false;

void benchCallback(int id, const int event[2])
{
  (void)id;
  {
    std::lock_guard<std::mutex> lock(g_benchLock);
    if (event[0] == VSOCK_EVENT_ACCEPT) {
      g_benchAcceptedId = event[1];
    } else if (event[0] == VSOCK_EVENT_RECEIVE && event[1] > 0) {
      g_benchReceived += event[1];
    } else if (event[0] == VSOCK_EVENT_SEND) {
      g_benchSent = true;
    }
  }
  g_benchChanged.notify_all();
}

int benchOpen(std::int32_t kind, const VSockSocketAddress& local)
{
  VSockCreateRequest request;
  request.kind = kind;
  request.local = local;
  VSockOptions options;
  options.flags = VSOCK_FLAG_CALLBACK;
  options.callback = &benchCallback;
  return vsock_open(&request, &options);
}

struct BenchPair {
  int listener = -1;
  int client = -1;
  int accepted = -1;
  int udp = -1;
  bool ok = false;

  BenchPair()
  {
    if (vsock_startup() != VSOCK_OK) {
      return;
    }
    listener = benchOpen(VSOCK_KIND_TCP_LISTENER, benchLoopback(0));
    VSockSocketAddress local;
    VSockSocketAddress peer;
    if (listener < 0 || vsock_getLocalAddress(listener, &local) != VSOCK_OK ||
        vsock_accept(listener, &peer, VSOCK_WAIT_FOREVER) != VSOCK_E_PENDING) {
      return;
    }
    {
      std::lock_guard<std::mutex> lock(g_benchLock);
      g_benchAcceptedId = -1;
    }
    client = benchOpen(VSOCK_KIND_TCP_CLIENT, benchLoopback(0));
    const VSockSocketAddress remote = benchLoopback(local.port);
    const VSockResult r = vsock_connect(client, &remote, VSOCK_WAIT_FOREVER);
    if (r != VSOCK_OK && r != VSOCK_E_PENDING) {
      return;
    }
    std::unique_lock<std::mutex> lock(g_benchLock);
    if (!g_benchChanged.wait_for(lock, std::chrono::seconds(5), [] { return g_benchAcceptedId >= 0; })) {
      return;
    }
    accepted = g_benchAcceptedId;
    lock.unlock();
    udp = benchOpen(VSOCK_KIND_UDP, benchLoopback(0));
    ok = udp >= 0;
  }
  ~BenchPair()
  {
    (void)vsock_close(udp);
    (void)vsock_close(accepted);
    (void)vsock_close(client);
    (void)vsock_close(listener);
  }
};

void BM_WorkerIdleCpu(benchmark::State& state)
{
  BenchPair pair;
  if (!pair.ok) {
    state.SkipWithError("cannot open loopback sockets");
    return;
  }
  static unsigned char bufferA[1024];
  static unsigned char bufferB[1024];
  (void)vsock_receive(pair.client, bufferA, sizeof(bufferA), VSOCK_WAIT_FOREVER);
  (void)vsock_receive(pair.accepted, bufferB, sizeof(bufferB), VSOCK_WAIT_FOREVER);

  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    const double cpu0 = benchProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cpu += benchProcessCpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
  state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_WorkerIdleCpu)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollEvery1msIdleCpu(benchmark::State& state)
{
  // Three idle descriptors watched by a loop that polls with a 1 ms limit.
  int pairA[2];
  int pairB[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pairA) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pairB) != 0) {
    state.SkipWithError("socketpair failed");
    return;
  }
  std::atomic<bool> stop{false};
  std::thread poller([&] {
    while (!stop.load()) {
      pollfd fds[3] = {{pairA[0], POLLIN, 0}, {pairA[1], POLLIN, 0}, {pairB[0], POLLIN, 0}};
      (void)::poll(fds, 3, 1);
    }
  });
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    const double cpu0 = benchProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cpu += benchProcessCpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
  stop.store(true);
  poller.join();
  state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_PollEvery1msIdleCpu)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TcpCompletionLatency(benchmark::State& state)
{
  BenchPair pair;
  if (!pair.ok) {
    state.SkipWithError("cannot open loopback sockets");
    return;
  }
  static unsigned char out[64];
  static unsigned char in[64];
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(g_benchLock);
      g_benchReceived = 0;
      g_benchSent = false;
    }
    (void)vsock_receive(pair.accepted, in, sizeof(in), VSOCK_WAIT_FOREVER);
    (void)vsock_send(pair.client, out, sizeof(out), VSOCK_WAIT_FOREVER);
    // Both completions: the next send starts only after this one finished.
    std::unique_lock<std::mutex> lock(g_benchLock);
    if (!g_benchChanged.wait_for(lock, std::chrono::seconds(5),
                                 [] { return g_benchReceived >= 64 && g_benchSent; })) {
      state.SkipWithError("no completion");
      break;
    }
  }
}
BENCHMARK(BM_TcpCompletionLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
