// Console link on 127.0.0.1: a whole-memory synchronisation of the QZ6
// memory (every synchronised field, console to editor) against the plain TCP
// transfer of as many bytes, and the directory synchronisation of a library
// bank of 1000 files.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"

#include "tests/comctrl_test_loop.h"
#include "tests/comctrl_test_mms.h"
#include "tests/comctrl_test_util.h"
#include "vsock.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kBenchFields[] = {"Property",    "Mixing",      "Processing",  "FX",           "Setup",
                                    "StaticSetup", "Security",    "Volatile",    "Status",       "Calibration",
                                    "SceneList",   "SceneStatus", "SceneInfo",   "PresetInfo",   "ProjectInfo",
                                    "ConsoleSetup", "Diagnostics", "ConsoleStatus"};
const char* const kBenchShort[] = {"PRP", "MIX", "PRC", "FX",  "SET", "SST", "SEC", "VOL", "STA",
                                   "CAL", "SCL", "SCS", "SCI", "PRI", "PJI", "CSU", "DIA", "CST"};
constexpr std::uint32_t kBenchFieldCount = sizeof kBenchFields / sizeof kBenchFields[0];

void benchStartSockets()
{
  static const bool started = [] {
    (void)os_init();
    (void)vsock_startService();
    return true;
  }();
  (void)started;
}

struct BenchMemory {
  explicit BenchMemory(std::uint32_t key)
  {
    for (const char* name : kBenchFields) {
      HResult r = 0;
      fields.push_back(comCoreModelField(&trigger, &lock, "QZ6", name, &r));
      ok = ok && r == 0;
      facades.push_back(std::make_unique<ComControl::MmsFieldFacade>(fields.back().get(), key));
      ok = ok && facades.back()->attach() == 0;
    }
  }
  std::uint64_t imageBytes()
  {
    std::uint64_t n = 0;
    for (auto& f : fields) n += comCoreFieldImage(*f).size();
    return n;
  }
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  std::vector<std::unique_ptr<MMS::Field>> fields;
  std::vector<std::unique_ptr<ComControl::MmsFieldFacade>> facades;
  bool ok = true;
};

// Connects an editor unit to a fresh peer; the caller owns both.
bool benchConnect(ComControl::ConsolePeer& peer, LoopEditor& editor, const ComControl::ConsolePeerConfig& config,
                  std::uint32_t nMms, const std::vector<ComControl::IMmsFacade*>& editorFacades,
                  std::uint32_t nDir, const std::vector<std::string>& editorDirs)
{
  if (peer.start(config) != 0) return false;
  editor.runner.start(&editor);
  const HResult r = editor.call([&]() -> HResult {
    ComControl::ServerUnit& u = editor.unit;
    VCOM::VComSocketAddress local;
    HResult x = u.initialize(0, 1, nMms, 0, nDir, local, &editor.runner, &editor, 0x100000);
    if (!x) x = u.setEventChannelName(0, "EVT");
    if (!x) x = u.setupEventMessenger(0, "EVT", &editor.filter, 240);
    for (std::uint32_t i = 0; i < nMms && !x; ++i) {
      x = u.setMmsChannelName(i, kBenchShort[i]);
      if (!x) x = u.setupMmsSynchronizer(i, kBenchFields[i], editorFacades[i], nullptr, 0, 240);
    }
    for (std::uint32_t i = 0; i < nDir && !x; ++i) {
      auto accessor = std::make_unique<ComControl::FileAccessor>();
      x = accessor->initialize(1, editorDirs[i].c_str(), 4096, '/');
      if (!x) x = u.setDirSyncChannelName(i, config.folders[i].channel.c_str());
      ComControl::DirSyncOptions options;
      if (!x) {
        x = u.setupDirSync(i, config.folders[i].folderName.c_str(), editorDirs[i].c_str(),
                           config.folders[i].maxEntries, accessor.get(), 240, options);
      }
      editor.accessors.push_back(std::move(accessor));
    }
    VCOM::VComSocketAddress console;
    if (!x) x = console.setAddress(4, "127.0.0.1");
    if (!x) x = u.connect(console, peer.getPort());
    return x;
  });
  return r == 0 && loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); });
}

void BM_MemorySyncQZ6(benchmark::State& state)
{
  benchStartSockets();
  BenchMemory editorSide(0x70);
  BenchMemory consoleSide(0x60);
  if (!editorSide.ok || !consoleSide.ok) {
    state.SkipWithError("the QZ6 memory cannot be built");
    return;
  }
  std::vector<ComControl::IMmsFacade*> editorFacades;
  for (auto& f : editorSide.facades) editorFacades.push_back(f.get());
  ComControl::ConsolePeerConfig config;
  for (std::uint32_t i = 0; i < kBenchFieldCount; ++i) {
    config.fields.push_back({kBenchFields[i], kBenchShort[i], consoleSide.facades[i].get()});
  }
  config.originId = 240;
  std::uint32_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every root differs, so every root's image travels.
    ++round;
    for (std::uint32_t i = 1; i < kBenchFieldCount; ++i) {
      (void)comCoreScramble(*consoleSide.fields[i], kBenchFields[i], round % 5, 3, 7);
    }
    auto peer = std::make_unique<ComControl::ConsolePeer>();
    auto editor = std::make_unique<LoopEditor>();
    if (!benchConnect(*peer, *editor, config, kBenchFieldCount, editorFacades, 0, {})) {
      state.SkipWithError("no connection");
      break;
    }
    state.ResumeTiming();
    for (std::uint32_t i = 0; i < kBenchFieldCount; ++i) {
      (void)editor->call([&]() { return editor->unit.startMmsSync(i, 2); });
    }
    const bool done = loopWaitFor(
        [&] {
          for (std::uint32_t i = 0; i < kBenchFieldCount; ++i) {
            int s = -1;
            (void)editor->call([&]() { return editor->unit.getMmsState(i, &s); });
            if (s != 2) return false;
          }
          return true;
        },
        60000);
    state.PauseTiming();
    if (!done) state.SkipWithError("the synchronisation did not finish");
    editor.reset();
    peer.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * consoleSide.imageBytes()));
  state.counters["memory_bytes"] = static_cast<double>(consoleSide.imageBytes());
}
BENCHMARK(BM_MemorySyncQZ6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same number of bytes through one plain TCP connection on loopback.
void BM_RawTcpSameBytes(benchmark::State& state)
{
  std::uint64_t bytes = 0;
  {
    BenchMemory memory(0x60);
    bytes = memory.imageBytes();
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    state.SkipWithError("no socket");
    if (listener >= 0) ::close(listener);
    return;
  }
  std::vector<char> block(64 * 1024, 'x');
  for (auto _ : state) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    std::thread sender([&] {
      if (::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
      std::uint64_t left = bytes;
      while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        const ssize_t w = ::send(client, block.data(), n, 0);
        if (w <= 0) return;
        left -= static_cast<std::uint64_t>(w);
      }
    });
    const int server = ::accept(listener, nullptr, nullptr);
    std::uint64_t got = 0;
    std::vector<char> in(64 * 1024);
    while (server >= 0 && got < bytes) {
      const ssize_t r = ::recv(server, in.data(), in.size(), 0);
      if (r <= 0) break;
      got += static_cast<std::uint64_t>(r);
    }
    sender.join();
    if (server >= 0) ::close(server);
    ::close(client);
    benchmark::DoNotOptimize(got);
  }
  ::close(listener);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RawTcpSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A library bank of 1000 files (50 to 3350 bytes) from the console.
void BM_DirSyncLibrary1000(benchmark::State& state)
{
  benchStartSockets();
  std::uint64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ComCoreTempDir consoleDir;
    ComCoreTempDir editorDir;
    total = 0;
    for (int i = 0; i < 1000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Lib%04d.qzp", i);
      const std::string content(50 + static_cast<std::size_t>(i % 300) * 11, static_cast<char>('A' + i % 26));
      consoleDir.write(name, content);
      total += content.size();
    }
    ComControl::ConsolePeerConfig config;
    config.folders.push_back({"L_A", "LibraryA", consoleDir.path(), 1000});
    config.originId = 240;
    auto peer = std::make_unique<ComControl::ConsolePeer>();
    auto editor = std::make_unique<LoopEditor>();
    if (!benchConnect(*peer, *editor, config, 0, {}, 1, {editorDir.path()})) {
      state.SkipWithError("no connection");
      break;
    }
    state.ResumeTiming();
    (void)editor->call([&]() { return editor->unit.startDirSync(0, 2); });
    const bool done = loopWaitFor(
        [&] {
          int s = -1;
          (void)editor->call([&]() { return editor->unit.getDirSyncState(&s, 0); });
          if (s != 2) return false;
          std::size_t files = 0;
          for (const auto& e : std::filesystem::directory_iterator(editorDir.path())) {
            if (e.is_regular_file()) ++files;
          }
          return files == 1000;
        },
        120000);
    state.PauseTiming();
    if (!done) state.SkipWithError("the directory synchronisation did not finish");
    editor.reset();
    peer.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DirSyncLibrary1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
