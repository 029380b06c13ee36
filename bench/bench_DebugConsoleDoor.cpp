// The debug console's TCP door under two attacks by others: how long its
// owner takes to get in (connect to prompt), against the floor of the same
// try with nobody else about.
//
// - BM_DoorKeyedTwoSilentFromTheOwnersAddress: the door listens beyond
//   loopback with a key; two silent connections from the owner's own
//   address (127.0.0.1) come back at once whenever the door closes one.
// - BM_DoorKeyedWrongKeysFromTheOwnersAddress/<n>/<host>: the door listens
//   beyond loopback with a key; n connections from the owner's own address
//   each send a wrong key line as they connect and connect again as soon
//   as the door closes them (after its wrong-key delay, or at once). The
//   owner's address is 127.0.0.<host>: 1 (the owner, and every local
//   account, on loopback) or 2 (standing for the machine's network
//   address, which every local account shares too). Besides the owner's
//   tries it counts the wrong keys the door compared a second while the
//   tries ran (the door's bound: kMaxKeyTriesPerAddress a wrong-key delay).
// - BM_DoorLoopbackFloodOfAnotherAccount/<n>: the door on loopback; another
//   account (a child process as uid 65534: needs root) keeps n half-closed
//   connections from each of 127.0.0.2 to 127.0.0.200, each opened again as
//   soon as the door closes it. Besides the owner's tries it counts the
//   kernel's listen-queue overflows (SYNs dropped: the client's connect
//   waits for its retransmission, 1 s, then 3 s, 7 s, ...) and times the
//   owner lookup itself (findTcpSocketOwner on a connection of the owner's
//   that stays up) while the flood goes on: its time and how often it
//   missed the owner's socket.
//
// Each try is one connection of the owner, bounded by kBenchDoorTryBoundMs
// (DOOR_TRY_BOUND_MS); a try the door closes or that runs out of time is not
// served. Tries: DOOR_TRIES (default 14, 30 and 10), 200 ms apart.
// DOOR_LOG_EVERY_REFUSAL logs each refusal instead of one line a second. The
// whole table goes to standard error; the counters hold the same figures.

#include "bench_floor.h"

#include "ConsoleThreadWithTcpEvents.h"
#include "DoorAttacks.h"
#include "ThreadRepository.h"
#include "dbgc_LowIOEtherServer.h"
#include "dbgc_ProcNetTcp.h"
#include "dbgc_console.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kBenchDoorTryBoundMs = 20000;  // DOOR_TRY_BOUND_MS: a client that gives up sooner
constexpr int kBenchDoorTryGapMs = 200;
const char kBenchDoorPrompt[] = "Top>";
const char kBenchDoorKey[] = "the owner's key, long enough";

HResult benchDoorTop(DBGC::DebugConsole*, int, const DBGC::StringElement*) { return 0; }
const DBGC::CommandModule kBenchDoorModules[] = {{"Top", benchDoorTop, "basic"}};

QCoreApplication& benchDoorApp() {
  static int argc = 1;
  static char name[] = "bench_DebugConsoleDoor";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

int benchDoorSetting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}
int benchDoorTries(int fallback) { return benchDoorSetting("DOOR_TRIES", fallback); }

// The kernel's count of connections its listeners could not queue (TcpExt
// ListenOverflows + ListenDrops).
long long benchDoorListenDrops() {
  std::ifstream netstat("/proc/net/netstat");
  std::string names;
  std::string values;
  while (std::getline(netstat, names) && std::getline(netstat, values)) {
    if (names.rfind("TcpExt:", 0) != 0) {
      continue;
    }
    std::istringstream n(names);
    std::istringstream v(values);
    std::string name;
    std::string value;
    long long total = 0;
    while (n >> name && v >> value) {
      if (name == "ListenOverflows" || name == "ListenDrops") {
        total += std::atoll(value.c_str());
      }
    }
    return total;
  }
  return -1;
}

// Rows of the kernel's IPv4 TCP table now.
long benchDoorTableRows() {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  long rows = -1;  // the heading
  while (std::getline(table, line)) {
    ++rows;
  }
  return rows;
}

double benchDoorMedian(std::vector<double> v) {
  if (v.empty()) {
    return 0;
  }
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What the door's log said while a run went on (its refusal lines).
class BenchDoorLog : public DBGC::IOutputChannel {
 public:
  BenchDoorLog() { m_registered = dbgc_addOutputChannel(this) == 0u; }
  ~BenchDoorLog() override {
    if (m_registered) {
      (void)dbgc_removeOutputChannel(this);
    }
  }
  HResult write(const char* text, std::uint32_t length) override {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_text.append(text, length);
    return 0;
  }
  // The clients the door's refusal lines tell of ("refused a ... client",
  // "refused <n> more ... clients").
  long refusals() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    long total = 0;
    std::istringstream in(m_text);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t at = line.find("refused ");
      if (at == std::string::npos) {
        continue;
      }
      const long more = std::atol(line.c_str() + at + 8);
      total += more > 0 ? more : 1;
    }
    return total;
  }
  // The lines that hold part.
  long count(const std::string& part) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    long n = 0;
    std::istringstream in(m_text);
    std::string line;
    while (std::getline(in, line)) {
      n += line.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
  }
  std::string lines(const std::string& part) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    std::string out;
    std::istringstream in(m_text);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find(part) != std::string::npos) {
        out += "    " + line + "\n";
      }
    }
    return out;
  }

 private:
  std::mutex m_mutex;
  std::string m_text;
  bool m_registered = false;
};

// The console thread with its TCP door open.
class BenchDoor {
 public:
  // listenAddress "127.0.0.1": the owner check; else the key.
  explicit BenchDoor(const char* listenAddress, bool logEveryRefusal = false) {
    (void)benchDoorApp();
    if (m_os.result() != 0u) {
      return;
    }
    m_thread = std::make_unique<dbgctest::ConsoleThreadWithTcpEvents>(kBenchDoorModules, 1, 0);
    if (m_thread->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                             TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()) != 0u ||
        m_thread->start(TMS::AbstractMessage::getEmptyParameterMap()) != 0u) {
      return;
    }
    DBGC::LowIOEtherServer* channel = m_thread->getTcpChannel();
    if (logEveryRefusal || std::getenv("DOOR_LOG_EVERY_REFUSAL") != nullptr) {
      channel->setRefusalLogInterval(0);  // to trace every refusal (the door slows down)
    }
    channel->setListenAddress(listenAddress);
    channel->setAccessKey(kBenchDoorKey);
    if (m_thread->runInThread(true) == 0u) {
      port = channel->getLocalPort();
    }
  }
  ~BenchDoor() {
    if (port != 0) {
      (void)m_thread->runInThread(false);
    }
    m_thread.reset();
  }
  BenchDoor(const BenchDoor&) = delete;
  BenchDoor& operator=(const BenchDoor&) = delete;
  int port = 0;

 private:
  TMS::TMSInitializer m_os;
  std::unique_ptr<dbgctest::ConsoleThreadWithTcpEvents> m_thread;
};

struct BenchDoorRun {
  int tries = 0;
  int served = 0;
  int closedByDoor = 0;
  int handshakesDropped = 0;  // tries whose handshake a full listen queue dropped
  std::vector<double> servedMs;
  double firstServiceMs = -1;  // from the first try's start
};

BenchDoorRun benchDoorOwnerTries(int port, const std::string& firstLine, int tries, int fromHost = 1) {
  BenchDoorRun run;
  const auto t0 = BenchClock::now();
  for (int i = 0; i < tries; ++i) {
    const dbgctest::DoorTry t = dbgctest::doorOwnerTry(
        port, firstLine, kBenchDoorPrompt, benchDoorSetting("DOOR_TRY_BOUND_MS", kBenchDoorTryBoundMs), fromHost);
    ++run.tries;
    run.closedByDoor += t.closedByDoor ? 1 : 0;
    run.handshakesDropped += t.retransmissions > 0 ? 1 : 0;
    if (t.served) {
      ++run.served;
      run.servedMs.push_back(t.ms);
      if (run.firstServiceMs < 0) {
        run.firstServiceMs = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBenchDoorTryGapMs));
  }
  return run;
}

// The owner's tries with nobody else about: their median time.
double benchDoorFloorMs(int port, const std::string& firstLine, int fromHost = 1) {
  const BenchDoorRun quiet = benchDoorOwnerTries(port, firstLine, 5, fromHost);
  return quiet.served == quiet.tries ? benchDoorMedian(quiet.servedMs) : -1;
}

void benchDoorReport(benchmark::State& state, const char* attack, const BenchDoorRun& run, double floorMs) {
  const double median = benchDoorMedian(run.servedMs);
  const double max = run.servedMs.empty() ? 0 : *std::max_element(run.servedMs.begin(), run.servedMs.end());
  benchReportMs(state, median, floorMs);
  state.counters["tries"] = run.tries;
  state.counters["served"] = run.served;
  state.counters["closed_by_door"] = run.closedByDoor;
  state.counters["handshakes_dropped"] = run.handshakesDropped;
  state.counters["max_ms"] = max;
  state.counters["first_service_ms"] = run.firstServiceMs;
  std::fprintf(stderr,
               "| %s | %d | %d (%d closed by the door, %d with their handshake dropped) | median %.1f ms, max %.1f ms; "
               "first service %.1f ms after the first try | floor %.2f ms |\n",
               attack, run.tries, run.served, run.closedByDoor, run.handshakesDropped, median, max, run.firstServiceMs,
               floorMs);
}

void BM_DoorKeyedTwoSilentFromTheOwnersAddress(benchmark::State& state) {
  for (auto _ : state) {
    BenchDoor door("0.0.0.0");
    BenchDoorLog log;
    if (door.port == 0) {
      state.SkipWithError("the door did not open");
      return;
    }
    const std::string keyLine = std::string(kBenchDoorKey) + "\r";
    const double floorMs = benchDoorFloorMs(door.port, keyLine);
    if (floorMs < 0) {
      state.SkipWithError("the owner was not served with nobody about");
      return;
    }
    BenchDoorRun run;
    {
      dbgctest::DoorSquatters squatters(door.port, 1, 1, 2, dbgctest::DoorClientAct::StaySilent);
      // Both in place before the owner comes.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      run = benchDoorOwnerTries(door.port, keyLine, benchDoorTries(14));
    }
    benchDoorReport(state, "two silent connections from the owner's address (key set)", run, floorMs);
    std::fprintf(stderr, "  the door's refusal lines:\n%s", log.lines("refused").c_str());
  }
}
BENCHMARK(BM_DoorKeyedTwoSilentFromTheOwnersAddress)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DoorKeyedWrongKeysFromTheOwnersAddress(benchmark::State& state) {
  const int guessers = static_cast<int>(state.range(0));
  const int host = static_cast<int>(state.range(1));
  for (auto _ : state) {
    if (host != 1 && !dbgctest::doorLoopbackBlockUsable()) {
      state.SkipWithError("only 127.0.0.1 of 127.0.0.0/8 can be bound here");
      return;
    }
    // Every refusal a line of its own: the wrong keys are counted.
    BenchDoor door("0.0.0.0", true);
    BenchDoorLog log;
    if (door.port == 0) {
      state.SkipWithError("the door did not open");
      return;
    }
    const std::string keyLine = std::string(kBenchDoorKey) + "\r";
    const double floorMs = benchDoorFloorMs(door.port, keyLine, host);
    if (floorMs < 0) {
      state.SkipWithError("the owner was not served with nobody about");
      return;
    }
    BenchDoorRun run;
    long wrongKeys = 0;
    double triesSeconds = 0;
    {
      dbgctest::DoorSquatters guessing(door.port, host, 1, guessers, dbgctest::DoorClientAct::SendWrongKey);
      // Every one of them has sent a wrong key before the owner comes.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const long before = log.count("(wrong key)");
      const auto triesStart = BenchClock::now();
      run = benchDoorOwnerTries(door.port, keyLine, benchDoorTries(30), host);
      triesSeconds = std::chrono::duration<double>(BenchClock::now() - triesStart).count();
      wrongKeys = log.count("(wrong key)") - before;
    }
    char attack[160];
    std::snprintf(attack, sizeof(attack), "%d connections sending wrong keys from the owner's address 127.0.0.%d (key set)",
                  guessers, host);
    benchDoorReport(state, attack, run, floorMs);
    const double comparedPerSecond = static_cast<double>(wrongKeys) / triesSeconds;
    state.counters["wrong_keys_compared_per_s"] = comparedPerSecond;
    std::fprintf(stderr, "  wrong keys the door compared while the tries ran: %ld in %.1f s (%.2f a second)\n", wrongKeys,
                 triesSeconds, comparedPerSecond);
  }
}
BENCHMARK(BM_DoorKeyedWrongKeysFromTheOwnersAddress)
    ->Args({2, 1})
    ->Args({4, 1})
    ->Args({2, 2})
    ->Args({4, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DoorLoopbackFloodOfAnotherAccount(benchmark::State& state) {
  const int perAddress = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!dbgctest::doorLoopbackBlockUsable()) {
      state.SkipWithError("only 127.0.0.1 of 127.0.0.0/8 can be bound here");
      return;
    }
    BenchDoor door("127.0.0.1");
    BenchDoorLog log;
    if (door.port == 0) {
      state.SkipWithError("the door did not open");
      return;
    }
    const double floorMs = benchDoorFloorMs(door.port, "");
    if (floorMs < 0) {
      state.SkipWithError("the owner was not served with nobody about");
      return;
    }
    dbgctest::DoorFlood flood;
    std::string why;
    if (!flood.start(door.port, 2, 199, perAddress, dbgctest::DoorClientAct::HalfClose, 65534u, &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    // The flood at full strength before the owner comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const long long dropsBefore = benchDoorListenDrops();
    const long refusalsBefore = log.refusals();
    const auto triesStart = BenchClock::now();
    const BenchDoorRun run = benchDoorOwnerTries(door.port, "", benchDoorTries(10));
    const double triesSeconds = std::chrono::duration<double>(BenchClock::now() - triesStart).count();
    const long long drops = benchDoorListenDrops() - dropsBefore;
    // Told once a second: about the clients refused while the tries ran.
    const double refusedPerSecond = static_cast<double>(log.refusals() - refusalsBefore) / triesSeconds;

    // The owner lookup itself, on a connection of the owner's to a listener
    // of its own, while the flood goes on.
    int lookups = 0;
    int misses = 0;
    std::vector<double> lookupMs;
    {
      const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = dbgctest::doorLoopback(1);
      socklen_t length = sizeof(at);
      const int client = ::socket(AF_INET, SOCK_STREAM, 0);
      if (listener >= 0 && client >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
          ::listen(listener, 1) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) == 0 &&
          ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0) {
        sockaddr_in own{};
        length = sizeof(own);
        (void)::getsockname(client, reinterpret_cast<sockaddr*>(&own), &length);
        const std::uint8_t loopback[4] = {127, 0, 0, 1};
        const auto clientEnd = DBGC::TcpEndpoint::fromIPv4(loopback, ntohs(own.sin_port));
        const auto serverEnd = DBGC::TcpEndpoint::fromIPv4(loopback, ntohs(at.sin_port));
        const auto end = BenchClock::now() + std::chrono::seconds(3);
        while (BenchClock::now() < end) {
          std::uint32_t uid = 0;
          const auto t0 = BenchClock::now();
          const bool found = DBGC::findTcpSocketOwner(clientEnd, serverEnd, &uid);
          lookupMs.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
          ++lookups;
          misses += found && uid == static_cast<std::uint32_t>(::getuid()) ? 0 : 1;
        }
      }
      if (client >= 0) {
        ::close(client);
      }
      if (listener >= 0) {
        ::close(listener);
      }
    }
    const long rows = benchDoorTableRows();
    flood.stop();

    char attack[160];
    std::snprintf(attack, sizeof(attack),
                  "another account: %d half-closed connection(s) from each of 199 loopback addresses", perAddress);
    benchDoorReport(state, attack, run, floorMs);
    const double lookupMedian = benchDoorMedian(lookupMs);
    const double lookupMax = lookupMs.empty() ? 0 : *std::max_element(lookupMs.begin(), lookupMs.end());
    state.counters["listen_queue_drops"] = static_cast<double>(drops);
    state.counters["lookups"] = lookups;
    state.counters["lookup_misses"] = misses;
    state.counters["lookup_median_ms"] = lookupMedian;
    state.counters["lookup_max_ms"] = lookupMax;
    state.counters["tcp_table_rows"] = static_cast<double>(rows);
    state.counters["door_refusals_per_s"] = refusedPerSecond;
    std::fprintf(stderr,
                 "  connections the kernel could not queue at a listener during the tries: %lld; the door refused "
                 "about %.0f a second\n"
                 "  owner lookups of a connection that stays up, for 3 s of the flood: %d, missed %d, median %.3f ms, "
                 "max %.3f ms; rows of /proc/net/tcp: %ld\n"
                 "  the door's refusal lines that name the owner's address:\n%s",
                 drops, refusedPerSecond, lookups, misses, lookupMedian, lookupMax, rows,
                 log.lines("[127.0.0.1]").c_str());
  }
}
BENCHMARK(BM_DoorLoopbackFloodOfAnotherAccount)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
