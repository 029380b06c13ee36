// Message round trip between two named threads: "Ping" sends an application
// message to "Pong", which answers its sender; the benchmark's own thread
// starts each trip with a message to "Ping" and waits for the answer to come
// back. It prints product_ns, floor_ns and ratio (product / floor); the floor
// is the same four hand-offs (to Ping, to Pong, back to Ping, back to the
// caller) between two plain std::threads on a mutex and condition variable.
// Run by hand: ./bench_TMS
#include "AbstractThread.h"
#include "ThreadRepository.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr std::int32_t kBenchGo = 1;
constexpr std::int32_t kBenchPing = 2;
constexpr std::int32_t kBenchPong = 3;

class BenchPong : public TMS::AbstractThread {
public:
  BenchPong() : AbstractThread(5) {}
  ~BenchPong() override {
    if (getTaskId() != -1) (void)release();
  }

protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    if (message.getCommandId() != kBenchPing) return 0;
    TMS::AbstractMessage answer;
    (void)answer.setCommand(TMS::MESSAGE_CLASS_APPLICATION, kBenchPong);
    (void)answer.setUInt32("Sequence", static_cast<std::uint32_t>(message.getParameter("Sequence").toInt()));
    return answer.sendWithWaiting(message.getSenderName());
  }
};

class BenchPing : public TMS::AbstractThread {
public:
  BenchPing() : AbstractThread(5) {}
  ~BenchPing() override {
    if (getTaskId() != -1) (void)release();
  }

  // Starts one trip and waits (bounded) for its answer.
  bool trip() {
    std::unique_lock<std::mutex> lock(m_Lock);
    const std::uint64_t wanted = m_Done + 1;
    TMS::AbstractMessage go;
    (void)go.setCommand(TMS::MESSAGE_CLASS_APPLICATION, kBenchGo);
    if (sendMessageWithWaiting(go) != 0) return false;
    return m_Answered.wait_for(lock, std::chrono::seconds(10), [&] { return m_Done >= wanted; });
  }

protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    if (message.getCommandId() == kBenchGo) {
      TMS::AbstractMessage ping;
      (void)ping.setCommand(TMS::MESSAGE_CLASS_APPLICATION, kBenchPing);
      (void)ping.setUInt32("Sequence", ++m_Sequence);
      return ping.sendWithWaiting("Pong");
    }
    if (message.getCommandId() == kBenchPong) {
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Done;
      }
      m_Answered.notify_one();
    }
    return 0;
  }

private:
  std::mutex m_Lock;
  std::condition_variable m_Answered;
  std::uint64_t m_Done = 0;
  std::uint32_t m_Sequence = 0;
};

// The floor: the baton passes caller -> A -> B -> A -> caller, each hand-off
// a plain condition-variable wake; ns per trip, the fastest of five rounds.
double benchHandOffFloorNs(int trips) {
  std::mutex lock;
  std::condition_variable changed;
  int turn = 0;  // 1: A's, 2: B's, 3: A's answer, 0: the caller's; -1 ends
  auto worker = [&](int mine, int next, int alsoMine, int alsoNext) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return turn == mine || turn == alsoMine || turn == -1; });
      if (turn == -1) return;
      turn = turn == mine ? next : alsoNext;
      changed.notify_all();
    }
  };
  std::thread a(worker, 1, 2, 3, 0);
  std::thread b(worker, 2, 3, 2, 3);
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < trips; ++i) {
      std::unique_lock<std::mutex> guard(lock);
      turn = 1;
      changed.notify_all();
      changed.wait(guard, [&] { return turn == 0; });
    }
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                              trips);
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    turn = -1;
  }
  changed.notify_all();
  a.join();
  b.join();
  return best;
}

void BM_MessageRoundTrip(benchmark::State& state) {
  // The thread system once per process, as the application has it; the
  // benchmark may run this function several times.
  static TMS::TMSInitializer init;
  if (init.result() != 0) {
    state.SkipWithError("thread system not available");
    return;
  }
  {
    BenchPong pong;
    BenchPing ping;
    const TMS::MessageParameterMap& none = TMS::AbstractMessage::getEmptyParameterMap();
    if (pong.initialize("Pong", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES, 0,
                        none) != 0 ||
        ping.initialize("Ping", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES, 0,
                        none) != 0 ||
        pong.start(none) != 0 || ping.start(none) != 0) {
      state.SkipWithError("threads could not be started");
      return;
    }
    if (!ping.trip()) {
      state.SkipWithError("the first trip got no answer");
      return;
    }
    const double floor = benchHandOffFloorNs(2000);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
      if (!ping.trip()) {
        state.SkipWithError("a trip got no answer");
        break;
      }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floor;
    state.counters["ratio"] = ns / floor;
    (void)ping.release();
    (void)pong.release();
  }
}
BENCHMARK(BM_MessageRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
