// The debug console's keyed door (listening on 0.0.0.0 with a key) under
// floods of others: each flood keeps a number of connections from a range of
// loopback addresses (other hosts stand in for them), each sends a wrong
// key line as it connects (or stays silent) and connects again as soon as
// the door closes it. The owner makes its tries while the flood goes on:
// one connection each, the key sent as it connects, served when the
// console's prompt comes within the try's bound.
//
// Each row: the owner's tries with nobody about (the floor), then the
// flood, then the same tries under it (the product): how many of them were
// served, their ratio, the median time to the prompt, and what the door did
// meanwhile (connections a second, keys compared a second, the most wrong
// keys that counted as tries at once: of all addresses and of one). The
// flood runs in a child process as another account (uid 65534) when this
// one may change its user id, else in a thread of its own.
//
// Tries: DOOR_TRIES (30), 200 ms apart, each bounded by DOOR_TRY_BOUND_MS
// (10 s). The whole table goes to standard error; the counters hold the
// same figures.

#include "bench_floor.h"

#include "ConsoleThreadWithTcpEvents.h"
#include "DoorAttacks.h"
#include "ThreadRepository.h"
#include "dbgc_LowIOEtherServer.h"
#include "dbgc_console.h"

#include <QCoreApplication>

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBenchFloodTries = 30;
constexpr int kBenchFloodTryBoundMs = 10000;
constexpr int kBenchFloodTryGapMs = 200;
// The flood at full strength before the owner's first try.
constexpr int kBenchFloodWarmUpMs = 1500;
const char kBenchFloodPrompt[] = "Top>";
const char kBenchFloodKey[] = "the owner's key, long enough";

HResult benchFloodTop(DBGC::DebugConsole*, int, const DBGC::StringElement*) { return 0; }
const DBGC::CommandModule kBenchFloodModules[] = {{"Top", benchFloodTop, "basic"}};

QCoreApplication& benchFloodApp() {
  static int argc = 1;
  static char name[] = "bench_DebugConsoleDoorFloods";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

int benchFloodSetting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

// The first IPv4 address of an interface that is up and not loopback (in
// network order), 0 when there is none.
std::uint32_t benchFloodNetworkAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return 0;
  }
  std::uint32_t found = 0;
  for (const ifaddrs* at = list; at != nullptr && found == 0; at = at->ifa_next) {
    if (at->ifa_addr != nullptr && at->ifa_addr->sa_family == AF_INET && (at->ifa_flags & IFF_UP) != 0 &&
        (at->ifa_flags & IFF_LOOPBACK) == 0) {
      found = reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr.s_addr;
    }
  }
  ::freeifaddrs(list);
  return found;
}

// This process's open descriptors and resident memory (kB).
int benchFloodDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) {
    return -1;
  }
  int n = 0;
  while (const dirent* entry = ::readdir(dir)) {
    n += entry->d_name[0] != '.' ? 1 : 0;
  }
  ::closedir(dir);
  return n - 1;  // the listing's own
}
long benchFloodRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

double benchFloodMedian(std::vector<double> v) {
  if (v.empty()) {
    return 0;
  }
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The console thread with its keyed TCP door open on every interface.
class BenchFloodDoor {
 public:
  BenchFloodDoor() {
    (void)benchFloodApp();
    if (m_os.result() != 0u) {
      return;
    }
    m_thread = std::make_unique<dbgctest::ConsoleThreadWithTcpEvents>(kBenchFloodModules, 1, 0);
    if (m_thread->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                             TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()) != 0u ||
        m_thread->start(TMS::AbstractMessage::getEmptyParameterMap()) != 0u) {
      return;
    }
    channel()->setListenAddress("0.0.0.0");
    channel()->setAccessKey(kBenchFloodKey);
    if (m_thread->runInThread(true) == 0u && channel()->getBoundAddress() == "0.0.0.0") {
      port = channel()->getLocalPort();
    }
  }
  ~BenchFloodDoor() {
    (void)m_thread->runInThread(false);
    m_thread.reset();
  }
  BenchFloodDoor(const BenchFloodDoor&) = delete;
  BenchFloodDoor& operator=(const BenchFloodDoor&) = delete;
  DBGC::LowIOEtherServer* channel() { return m_thread->getTcpChannel(); }
  int port = 0;

 private:
  TMS::TMSInitializer m_os;
  std::unique_ptr<dbgctest::ConsoleThreadWithTcpEvents> m_thread;
};

struct BenchFloodTries {
  int tries = 0;
  int served = 0;
  int closedByDoor = 0;
  std::vector<double> servedMs;
};

BenchFloodTries benchFloodOwnerTries(int port, std::uint32_t from, std::uint32_t to) {
  BenchFloodTries run;
  const std::string keyLine = std::string(kBenchFloodKey) + "\r";
  const int tries = benchFloodSetting("DOOR_TRIES", kBenchFloodTries);
  const int bound = benchFloodSetting("DOOR_TRY_BOUND_MS", kBenchFloodTryBoundMs);
  for (int i = 0; i < tries; ++i) {
    const dbgctest::DoorTry t = dbgctest::doorOwnerTryAt(from, to, port, keyLine, kBenchFloodPrompt, bound);
    ++run.tries;
    run.closedByDoor += t.closedByDoor ? 1 : 0;
    if (t.served) {
      ++run.served;
      run.servedMs.push_back(t.ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBenchFloodTryGapMs));
  }
  return run;
}

// Runs doorCrowdConnections as another account where it can, else in a
// thread of this process.
class BenchFloodCrowd {
 public:
  BenchFloodCrowd(int port, dbgctest::DoorCrowd crowd, dbgctest::DoorClientAct act) {
    std::string why;
    if (m_flood.start(port, crowd, act, 65534u, &why)) {
      otherAccount = true;
    } else {
      m_squatters = std::make_unique<dbgctest::DoorSquatters>(port, crowd, act);
    }
  }
  long made() const { return otherAccount ? m_flood.made() : m_squatters->made(); }
  void stop() {
    m_flood.stop();
    m_squatters.reset();
  }
  bool otherAccount = false;

 private:
  dbgctest::DoorFlood m_flood;
  std::unique_ptr<dbgctest::DoorSquatters> m_squatters;
};

struct BenchFloodRow {
  const char* name;
  dbgctest::DoorCrowd crowd;  // first 1: the owner's own address
  dbgctest::DoorClientAct act;
  bool ownerOnNetworkAddress;  // else on 127.0.0.1
};

using Act = dbgctest::DoorClientAct;
const BenchFloodRow kBenchFloodRows[] = {
    {"2 wrong-key connections from the owner's address", {2, 1, 1}, Act::SendWrongKey, false},
    {"4 wrong-key connections from the owner's address", {4, 1, 1}, Act::SendWrongKey, false},
    {"7 wrong-key connections from one other address", {7, 2, 1}, Act::SendWrongKey, false},
    {"8 wrong-key connections from one other address", {8, 2, 1}, Act::SendWrongKey, false},
    {"12 wrong-key connections from one other address", {12, 2, 1}, Act::SendWrongKey, false},
    {"16 wrong-key connections from one other address", {16, 2, 1}, Act::SendWrongKey, false},
    {"2 wrong-key connections from each of four other addresses", {8, 2, 4}, Act::SendWrongKey, false},
    {"16 wrong-key connections over 199 other addresses", {16, 2, 199}, Act::SendWrongKey, false},
    {"199 wrong-key connections over 199 other addresses", {199, 2, 199}, Act::SendWrongKey, false},
    {"199 wrong-key connections over 199 other addresses, owner on the network address",
     {199, 2, 199},
     Act::SendWrongKey,
     true},
    {"8 wrong-key connections from the owner's own address", {8, 1, 1}, Act::SendWrongKey, false},
    {"16 wrong-key connections from the owner's own address", {16, 1, 1}, Act::SendWrongKey, false},
    {"2 silent connections from the owner's address", {2, 1, 1}, Act::StaySilent, false},
    {"4 silent connections from the owner's address", {4, 1, 1}, Act::StaySilent, false},
};
constexpr int kBenchFloodRowCount = static_cast<int>(sizeof(kBenchFloodRows) / sizeof(kBenchFloodRows[0]));

void BM_DoorOwnerTriesUnderFlood(benchmark::State& state) {
  const BenchFloodRow& row = kBenchFloodRows[state.range(0)];
  for (auto _ : state) {
    if (!dbgctest::doorLoopbackBlockUsable()) {
      state.SkipWithError("only 127.0.0.1 of 127.0.0.0/8 can be bound here");
      return;
    }
    const std::uint32_t ownerAddress =
        row.ownerOnNetworkAddress ? benchFloodNetworkAddress() : dbgctest::doorLoopback(1);
    if (ownerAddress == 0) {
      state.SkipWithError("no network address but loopback here");
      return;
    }
    const int descriptorsBefore = benchFloodDescriptors();
    const long rssBefore = benchFloodRssKb();
    BenchFloodDoor door;
    if (door.port == 0) {
      state.SkipWithError("the door did not open on 0.0.0.0");
      return;
    }
    const BenchFloodTries floor = benchFloodOwnerTries(door.port, ownerAddress, ownerAddress);
    if (floor.served != floor.tries) {
      state.SkipWithError("the owner was not served with nobody about");
      return;
    }
    BenchFloodCrowd crowd(door.port, row.crowd, row.act);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBenchFloodWarmUpMs));
    const DBGC::LowIOEtherServer::AdmissionCounts before = door.channel()->getAdmissionCounts();
    const long madeBefore = crowd.made();
    const auto t0 = BenchClock::now();
    const BenchFloodTries product = benchFloodOwnerTries(door.port, ownerAddress, ownerAddress);
    const double seconds = std::chrono::duration<double>(BenchClock::now() - t0).count();
    const DBGC::LowIOEtherServer::AdmissionCounts after = door.channel()->getAdmissionCounts();
    const double connectionsPerSecond = static_cast<double>(crowd.made() - madeBefore) / seconds;
    crowd.stop();
    // Clients held after a wrong key close when their hold ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(DBGC::LowIOEtherServer::kWrongKeyDelayMs + 200));
    const double comparedPerSecond = static_cast<double>(after.keysCompared - before.keysCompared) / seconds;
    const double acceptedPerSecond = static_cast<double>(after.accepted - before.accepted) / seconds;
    const long rssAfter = benchFloodRssKb();
    const int descriptorsAfter = benchFloodDescriptors();

    const double ratio = static_cast<double>(product.served) / floor.served;
    state.counters["served"] = product.served;
    state.counters["floor_served"] = floor.served;
    state.counters["ratio"] = ratio;
    state.counters["product_ms"] = benchFloodMedian(product.servedMs);
    state.counters["floor_ms"] = benchFloodMedian(floor.servedMs);
    state.counters["closed_by_door"] = product.closedByDoor;
    state.counters["flood_connections_per_s"] = connectionsPerSecond;
    state.counters["door_accepts_per_s"] = acceptedPerSecond;
    state.counters["keys_compared_per_s"] = comparedPerSecond;
    state.counters["most_tries_in_all"] = after.mostTriesInAll;
    state.counters["most_tries_of_an_address"] = after.mostTriesOfAnAddress;
    std::fprintf(stderr,
                 "| %s | %d of %d (%d closed by the door) | %d of %d | %.2f | %.1f ms / %.1f ms | %.0f (door "
                 "%.0f) | %.1f | %u / %u | %+ld kB, descriptors %d -> %d |%s\n",
                 row.name, product.served, product.tries, product.closedByDoor, floor.served, floor.tries, ratio,
                 benchFloodMedian(product.servedMs), benchFloodMedian(floor.servedMs), connectionsPerSecond,
                 acceptedPerSecond, comparedPerSecond, after.mostTriesInAll, after.mostTriesOfAnAddress,
                 rssAfter - rssBefore, descriptorsBefore, descriptorsAfter,
                 crowd.otherAccount ? "" : " (flood in this process)");
  }
}
BENCHMARK(BM_DoorOwnerTriesUnderFlood)
    ->DenseRange(0, kBenchFloodRowCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::fprintf(stderr,
               "| flood | owner served under it | without it | ratio | median to the prompt (flood / none) | "
               "flood connections a second (door accepts) | keys compared a second | most tries at once (all / "
               "one address) | memory, descriptors |\n|---|---|---|---|---|---|---|---|---|\n");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
