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
// BM_ConnectionBurst: a burst of 198,000 bytes handed to a TCP connection of
// the socket classes in two runs (as the link's multiplexer hands over its
// ring), until the owner of the accepted connection, on its own thread, has
// read every byte. The floor: the same bytes over plain TCP sockets with a
// reading thread. Prints product, floor and ratio.

#include "vcom_TcpClientSocket.h"
#include "vcom_TcpServerSocket.h"
#include "vsock.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts the CPU time of all threads in the process. That is what lets a sleeping benchmark thread
// measure the work of a thread it did not start. For example, 2 s and 500,000,000 ns give 2.5.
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
// Signals a change to the three values below, which are read and written under g_benchLock.
std::condition_variable g_benchChanged;
// -1 means that no connection has been accepted since the last reset.
int g_benchAcceptedId = -1;
int g_benchReceived = 0;
bool g_benchSent = false;

// Shared by the sockets that benchOpen creates. The id is ignored, so their events all feed the
// same globals, and a benchmark has to reset these before it starts what it wants to wait for.
void benchCallback(int id, const int event[2])
{
  (void)id;
  {
    std::lock_guard<std::mutex> lock(g_benchLock);
    if (event[0] == VSOCK_EVENT_ACCEPT) {
      g_benchAcceptedId = event[1];
    } else if (event[0] == VSOCK_EVENT_RECEIVE && event[1] > 0) {
      // Adds up byte counts; a receive event with zero or a negative value leaves the sum alone,
      // so the waiting thread then runs into its time limit.
      g_benchReceived += event[1];
    } else if (event[0] == VSOCK_EVENT_SEND) {
      g_benchSent = true;
    }
  }
  // Sent after the lock is released, so a woken thread does not at once block on it again.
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

// A connected TCP pair with its listener, plus a UDP socket, all on loopback. ok turns true only
// when every step has worked. After an early return the ids not yet opened are still -1, and the
// destructor passes all four to vsock_close either way.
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
    // Port 0 leaves the choice of a free port to the system; the number is read back below, and
    // the client connects to it.
    listener = benchOpen(VSOCK_KIND_TCP_LISTENER, benchLoopback(0));
    VSockSocketAddress local;
    VSockSocketAddress peer;
    // No client exists yet, so the accept is expected to be pending. Any other result ends the
    // setup.
    if (listener < 0 || vsock_getLocalAddress(listener, &local) != VSOCK_OK ||
        vsock_accept(listener, &peer, VSOCK_WAIT_FOREVER) != VSOCK_E_PENDING) {
      return;
    }
    {
      // Clears an id left by an earlier pair, which would otherwise satisfy the wait below at
      // once. It has to happen before the connect, or the id of the new connection could be wiped
      // out.
      std::lock_guard<std::mutex> lock(g_benchLock);
      g_benchAcceptedId = -1;
    }
    client = benchOpen(VSOCK_KIND_TCP_CLIENT, benchLoopback(0));
    const VSockSocketAddress remote = benchLoopback(local.port);
    const VSockResult r = vsock_connect(client, &remote, VSOCK_WAIT_FOREVER);
    // The connect may finish at once or later; both are fine, since the setup goes on to wait for
    // the accept event.
    if (r != VSOCK_OK && r != VSOCK_E_PENDING) {
      return;
    }
    std::unique_lock<std::mutex> lock(g_benchLock);
    if (!g_benchChanged.wait_for(lock, std::chrono::seconds(5), [] { return g_benchAcceptedId >= 0; })) {
      return;
    }
    accepted = g_benchAcceptedId;
    // Released before the next call into the service, because benchCallback takes the same lock.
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
  // The receives stay pending until the pair is closed. Locals declared after pair would be gone
  // before its destructor runs, so the buffers are static and outlive it.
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
  // With four passes of 500 ms, wall is about 2 s; 0.002 s of CPU time in that span would give 0.1
  // percent.
  state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
// The thread sleeps through nearly the whole pass, so real time is reported instead of its CPU
// time. The pass count is fixed, which keeps the run at about 2 s.
BENCHMARK(BM_WorkerIdleCpu)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollEvery1msIdleCpu(benchmark::State& state)
{
  // Three idle descriptors watched by a loop that polls with a 1 ms limit.
  int pairA[2];
  // Nothing is written to either pair, so each poll runs out its 1 ms limit and the loop starts
  // again.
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
  // The thread uses stop and the descriptor arrays by reference, so it must be joined before this
  // function returns. It notices the flag after the current poll, within about 1 ms.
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
  // Static for the same reason as in BM_WorkerIdleCpu: after a timeout the loop is left with
  // operations that may still be pending on these buffers.
  static unsigned char out[64];
  static unsigned char in[64];
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(g_benchLock);
      // Reset before the receive and send are issued, so a completion that arrives very quickly is
      // not lost. The previous pass waited for both of its completions, so none of them is left to
      // be counted here.
      g_benchReceived = 0;
      g_benchSent = false;
    }
    (void)vsock_receive(pair.accepted, in, sizeof(in), VSOCK_WAIT_FOREVER);
    (void)vsock_send(pair.client, out, sizeof(out), VSOCK_WAIT_FOREVER);
    // Both completions: the next send starts only after this one finished.
    std::unique_lock<std::mutex> lock(g_benchLock);
    // The condition tests stored state, so completions that came in before this wait began are
    // seen as well.
    if (!g_benchChanged.wait_for(lock, std::chrono::seconds(5),
                                 [] { return g_benchReceived >= 64 && g_benchSent; })) {
      state.SkipWithError("no completion");
      break;
    }
  }
}
BENCHMARK(BM_TcpCompletionLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A wake-up that a thread waits on, with a bounded wait.
class BenchWaker : public VCOM::IVComWakeupFunction {
public:
  void wakeup(int, VCOM::IVCom*) override { poke(); }
  void poke()
  {
    {
      // Setting the flag under the lock prevents a poke from slipping in between the waiter's test
      // of the flag and its going to sleep.
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Woken = true;
    }
    m_Changed.notify_all();
  }
  void wait()
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    // Returns after 100 ms even without a poke, so callers must loop and test their own condition,
    // such as stop or done.
    m_Changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_Woken; });
    // The flag is not a counter: several pokes before a wait lead to one wake-up.
    m_Woken = false;
  }

private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Woken = false;
};

// The callbacks of one end; the receiving end reads what arrives.
class BenchConnectionEnd : public VCOM::IVComCallback {
public:
  void onConnected(int, int) override {}
  void onConnectionFailed(int, int, int) override { failed = true; }
  void onDisconnected(int, int) override { failed = true; }
  void onAccepted(int, int, int) override {}
  // Reads until nothing more is available or place is full. Progress is kept in got, so a burst
  // that arrives in pieces continues at the right offset with the next event.
  void onReceived(int, int childIndex) override
  {
    // The sending end leaves server null and so ignores incoming data.
    if (server == nullptr) return;
    VCOM::IVCom* child = server->getSocket(childIndex);
    for (;;) {
      int n = 0;
      // The size is capped by the space left, so a read cannot run past place. A burst of 198,000
      // bytes takes at least four reads: three of 65,536 and one of 1,392.
      if (child == nullptr || hlib_failed(child->receive(reinterpret_cast<char*>(place.data() + got),
                                                        static_cast<int>(std::min<std::size_t>(65536, place.size() - got)),
                                                        &n)) ||
          n <= 0) {
        return;
      }
      got += static_cast<std::size_t>(n);
      if (got == place.size()) {
        // Set after the bytes and got are written, and before the poke. The benchmark thread may
        // therefore read place once it sees done, and finds done set when it wakes.
        done = true;
        if (tell != nullptr) tell->poke();
        return;
      }
    }
  }
  void onSent(int, int) override {}
  void onCommunicationFailed(int, int, bool) override { failed = true; }

  VCOM::VComTcpServerSocket* server = nullptr;
  std::vector<std::uint8_t> place;
  // Not atomic: the benchmark thread resets it between bursts, after seeing done and before
  // sending again, while the receiving thread has no data to read.
  std::size_t got = 0;
  std::atomic<bool> done{false};
  std::atomic<bool> failed{false};
  BenchWaker* tell = nullptr;
};

// Seconds of the fastest of runs transfers of data between two plain TCP
// sockets with a reading thread (0 when the sockets fail).
double benchRawBurstSeconds(const std::vector<std::uint8_t>& data, int runs)
{
  // The port in at stays 0, so bind picks a free one; getsockname then writes the real port into
  // at, which the connect below uses.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return 0;
  }
  const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
  int receiver = -1;
  // The connect can complete before accept is called, because the listener's backlog holds the
  // connection. One thread can therefore do both in turn.
  if (sender >= 0 && ::connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
    receiver = ::accept(listener, nullptr, nullptr);
  }
  ::close(listener);
  if (receiver < 0) {
    if (sender >= 0) ::close(sender);
    return 0;
  }
  // Disables Nagle's algorithm, so the last small segment of a burst is not held back until
  // earlier data is acknowledged.
  const int one = 1;
  (void)::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::mutex lock;
  std::condition_variable changed;
  std::uint64_t arrived = 0;
  std::thread reader([&] {
    std::vector<std::uint8_t> in(65536);
    for (;;) {
      const ssize_t n = ::recv(receiver, in.data(), in.size(), 0);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> guard(lock);
        arrived += static_cast<std::uint64_t>(n);
      }
      changed.notify_all();
    }
  });
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    std::uint64_t target = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      // arrived grows over all runs, so the goal is relative: 198,000 for the first run, 396,000
      // for the second. The previous run was waited for in full, so none of its bytes are still on
      // the way.
      target = arrived + data.size();
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < data.size()) {
      // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a broken connection
      // into an error instead of a signal; the wait below then times out and the result is 0.
      const ssize_t n = ::send(sender, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::unique_lock<std::mutex> guard(lock);
    if (!changed.wait_for(guard, std::chrono::seconds(5), [&] { return arrived >= target; })) {
      best = 0;
      break;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  ::shutdown(sender, SHUT_RDWR);
  // The shutdown makes the reader's recv return, which ends the thread. The descriptors are closed
  // after the join, so the reader does not use a number that has been closed.
  reader.join();
  ::close(sender);
  ::close(receiver);
  return best;
}

void BM_ConnectionBurst(benchmark::State& state)
{
  if (vsock_startup() != VSOCK_OK) {
    state.SkipWithError("the socket service does not start");
    return;
  }
  std::vector<std::uint8_t> data(198000);
  // i * 7 alone would repeat every 256 bytes. Adding 1 more after every 509 bytes breaks that
  // pattern, so data put in the wrong place is easier to detect; byte 509 is 3,564 modulo 256, or
  // 236.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 509);
  const double floor = benchRawBurstSeconds(data, 20);
  if (floor <= 0) {
    state.SkipWithError("the plain TCP floor failed");
    return;
  }
  // Both wakers are declared before the sockets that hold pointers to them, so they are destroyed
  // after those sockets.
  BenchWaker senderWaker;
  BenchWaker receiverWaker;
  BenchConnectionEnd senderEnd;
  BenchConnectionEnd receiverEnd;
  VCOM::VComTcpServerSocket server(1);
  VCOM::VComTcpClientSocket client;
  receiverEnd.server = &server;
  receiverEnd.place.resize(data.size());
  // Points at the sender's waker on purpose: the benchmark thread waits on that one, so it wakes
  // for client events and for the end of a burst alike.
  receiverEnd.tell = &senderWaker;
  VCOM::VComSocketAddress loopback;
  VCOM::VComSocketAddress local;
  unsigned short port = 0;
  if (loopback.setAddress(4, "127.0.0.1") != 0 || server.initialize(2, &receiverWaker) != 0 ||
      server.listen(loopback, 0) != VCOM::VCOM_STARTED || server.getLocalAddress(&local, &port) != 0 ||
      client.initialize(1, &senderWaker) != 0) {
    state.SkipWithError("the connection cannot be set up");
    return;
  }
  std::atomic<bool> stop{false};
  // While this thread runs, it alone processes the server's events, so the accepted connection is
  // read here and not in the benchmark thread.
  std::thread receiverThread([&] {
    while (!stop.load()) {
      (void)server.processEvents(&receiverEnd);
      receiverWaker.wait();
    }
  });
  const HResult c = client.connect(VCOM::VComSocketAddress(), loopback, port);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((c == 0 || c == VCOM::VCOM_STARTED) && !client.isConnected() && std::chrono::steady_clock::now() < until) {
    (void)client.processEvents(&senderEnd);
    senderWaker.wait();
  }
  // A failed connect does not return here, because the receiver thread must still be stopped and
  // joined below.
  bool ok = client.isConnected();
  double total = 0;
  bool checked = false;
  // The burst wraps round the end of a ring, as the multiplexer hands it over.
  const std::size_t split = 123457;
  for (auto _ : state) {
    if (!ok) break;
    // Both are reset before the send, since the receiver may start to read as soon as the first
    // bytes are out.
    receiverEnd.got = 0;
    receiverEnd.done = false;
    const auto t0 = std::chrono::steady_clock::now();
    int taken = 0;
    const HResult r = client.sendTwo(reinterpret_cast<const char*>(data.data()), static_cast<int>(split),
                                     reinterpret_cast<const char*>(data.data() + split),
                                     static_cast<int>(data.size() - split), &taken);
    // The two parts are 123,457 and 74,543 bytes. Anything less than all 198,000 taken in this one
    // call counts as a failure.
    ok = !hlib_failed(r) && taken == static_cast<int>(data.size());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ok && !receiverEnd.done.load() && std::chrono::steady_clock::now() < end) {
      (void)client.processEvents(&senderEnd);
      senderWaker.wait();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The loop may have ended on its time limit, so done is tested again along with the failure
    // flags of both ends.
    ok = ok && receiverEnd.done.load() && !receiverEnd.failed.load() && !senderEnd.failed.load();
    // The contents are compared for the first burst only, after s has been taken, so the
    // comparison is not part of the measured time.
    if (ok && !checked) {
      ok = std::equal(data.begin(), data.end(), receiverEnd.place.begin());
      checked = true;
    }
    if (!ok) break;
    // The sender's last events (its send completions) are taken before the
    // next burst.
    (void)client.processEvents(&senderEnd);
    state.SetIterationTime(s);
    total += s;
  }
  // stop is set before the poke, so the thread sees it on waking and need not sit out its 100 ms
  // wait. The join comes before terminate, so the server is not taken down while its events are
  // being processed.
  stop = true;
  receiverWaker.poke();
  receiverThread.join();
  (void)client.terminate();
  (void)server.terminate();
  if (!ok) {
    state.SkipWithError("the burst did not arrive whole");
    return;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor * 1000.0;
  // The mean of all bursts is set against the fastest of 20 floor runs, so ordinary variation
  // between bursts also raises the ratio.
  state.counters["ratio"] = mean / floor;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
// Manual time reports the values given to SetIterationTime, which leaves out the comparison and
// the handling of the last send events.
BENCHMARK(BM_ConnectionBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
