// Console link on 127.0.0.1: a whole-memory synchronisation of the QZ6
// memory (every synchronised field, console to editor) against the plain TCP
// transfer of as many bytes, and the directory synchronisation of a library
// bank of 1000 files.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"
#include "hlib_md5.h"

#include "tests/comctrl_test_loop.h"
#include "tests/comctrl_test_mms.h"
#include "tests/comctrl_test_util.h"
#include "vsock.h"

#include "bench_proc_threads.h"
#include "bench_sync_floor.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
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
      x = u.setMmsChannelName(i, config.fields[i].shortName.c_str());
      if (!x) x = u.setupMmsSynchronizer(i, config.fields[i].fieldName.c_str(), editorFacades[i], nullptr, 0, 240);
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

// Starts every memory channel of the editor from the console and waits for
// the unit's completion callback (on the unit's thread) to find them all
// online: no polling. The editor was made with that many online channels.
// The start is handed to the unit's thread without waiting for it, so that
// the calling thread sleeps through the synchronisation and is woken once,
// at its end. onThread: the seconds from the start of the pass on the unit's
// thread to that callback, as the unit's own thread (the editor's "Sync"
// thread) sees the synchronisation, without the hand-offs to and from the
// caller.
bool benchSyncAll(LoopEditor& editor, std::uint32_t channels, int timeoutMs, double* onThread = nullptr)
{
  editor.startSyncs(channels);
  if (!editor.waitOnline(timeoutMs)) return false;
  if (onThread != nullptr) {
    *onThread = std::chrono::duration<double>(editor.onlineAt() - editor.startedAt()).count();
  }
  return true;
}

// What the threads of this process have done so far, summed over them:
// their voluntary context switches (each is a thread that went to sleep to
// wait for another: a hand-off), those of the socket service's worker
// ("VSOCK") alone, and the time they spent runnable but waiting for a core
// (the kernel's run-queue wait). Taken before and after a timed call, they
// show how many times the call waits for a wake-up and what a busy machine
// adds to it by making woken threads wait for a core.
struct BenchThreadStats {
  std::uint64_t switches = 0;
  std::uint64_t workerSwitches = 0;
  std::uint64_t runQueueNs = 0;
};

BenchThreadStats benchThreadStats()
{
  BenchThreadStats total;
  for (const BenchProcThread& t : benchProcThreads("self")) {
    total.switches += t.wakeups;
    if (t.name.compare(0, 5, "VSOCK") == 0) total.workerSwitches += t.wakeups;
    total.runQueueNs += static_cast<std::uint64_t>(t.waitNs);
  }
  return total;
}

double benchMedianOf(std::vector<double> v)
{
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole-root images of every root of the fields: the bytes a sync from
// a console whose every root differs carries.
std::vector<std::uint8_t> benchRootImages(const std::vector<std::unique_ptr<MMS::Field>>& fields)
{
  std::vector<std::uint8_t> all;
  for (const auto& f : fields) {
    std::uint32_t roots = 0;
    (void)f->getRootCount(&roots);
    for (std::uint32_t i = 0; i < roots; ++i) {
      char name[ComControl::MMS_ROOT_NAME_SIZE] = {};
      std::uint32_t size = 0;
      if (hlib_failed(f->getRootName(name, i)) ||
          hlib_failed(f->getImageSize(&size, name, nullptr, 0, true))) {
        continue;
      }
      const std::size_t at = all.size();
      all.resize(at + size);
      std::uint32_t written = 0;
      if (hlib_failed(f->exportImage(all.data() + at, &written, size, name, nullptr, nullptr, 0, true, false,
                                     MMS::BYTE_ORDER_LITTLE, 0, false, nullptr))) {
        written = 0;
      }
      all.resize(at + written);
    }
  }
  return all;
}

bool benchSameImages(const std::vector<std::unique_ptr<MMS::Field>>& a,
                     const std::vector<std::unique_ptr<MMS::Field>>& b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::vector<std::uint8_t> x = comCoreFieldImage(*a[i]);
    if (x.empty() || x != comCoreFieldImage(*b[i])) return false;
  }
  return true;
}

// The editor's unit made once, as the editor's "Sync" thread makes it: one
// memory channel per field; every round then connects it to a new peer.
bool benchSetUpEditor(LoopEditor& editor, const ComControl::ConsolePeerConfig& config,
                      const std::vector<ComControl::IMmsFacade*>& editorFacades)
{
  editor.runner.start(&editor);
  const auto channels = static_cast<std::uint32_t>(config.fields.size());
  return editor.call([&]() -> HResult {
           ComControl::ServerUnit& u = editor.unit;
           VCOM::VComSocketAddress local;
           HResult x = u.initialize(0, 1, channels, 0, 0, local, &editor.runner, &editor, 0x100000);
           if (!x) x = u.setEventChannelName(0, "EVT");
           if (!x) x = u.setupEventMessenger(0, "EVT", &editor.filter, 240);
           for (std::uint32_t i = 0; i < channels && !x; ++i) {
             x = u.setMmsChannelName(i, config.fields[i].shortName.c_str());
             if (!x) {
               x = u.setupMmsSynchronizer(i, config.fields[i].fieldName.c_str(), editorFacades[i], nullptr, 0, 240);
             }
           }
           return x;
         }) == 0;
}

// One synchronisation from the console per iteration over a new connection
// of the same editor unit (connection set up outside the timing, completion
// told by the unit's callback). Before the timing one round is checked: the
// editor's memory must then be the console's byte for byte. The floor is
// plain TCP of the same image bytes over an open connection, one MD5 of them
// and a copy into place, run once after each synchronisation so that both
// meet the machine in the same state; the counters give the medians
// (product_ms, floor_ms) and their ratio. The product is timed on the unit's
// own thread, from the start of its pass over the channels to the callback
// that finds them all online, as the editor's "Sync" thread, which both
// starts a synchronisation and hears its end, meets it; called_ms is the
// same synchronisation as the benchmark's thread sees it, with the hand-off
// of the start to the unit's thread and the wake-up at its end, and
// handoffs the median count of the times a thread of the program went to
// sleep to wait for another during it (worker_sleeps: the socket service's
// worker among them) and runqueue_ms the median time its threads waited,
// runnable, for a core.
void benchSyncRounds(benchmark::State& state, const ComControl::ConsolePeerConfig& config,
                     const std::vector<ComControl::IMmsFacade*>& editorFacades,
                     const std::vector<std::unique_ptr<MMS::Field>>& editorFields,
                     const std::vector<std::unique_ptr<MMS::Field>>& consoleFields,
                     const std::function<void(std::uint32_t)>& change)
{
  benchStartSockets();
  const auto channels = static_cast<std::uint32_t>(config.fields.size());
  const std::vector<std::uint8_t> bytes = benchRootImages(consoleFields);
  RawTcpLink floorLink;
  std::vector<std::uint8_t> floorPlace;
  if (!floorLink.ok() || benchSyncFloorSeconds(floorLink, bytes, floorPlace) <= 0) {
    state.SkipWithError("the raw TCP floor failed");
    return;
  }
  std::vector<double> products;
  std::vector<double> floors;
  std::vector<double> handoffs;
  std::vector<double> workerSleeps;
  std::vector<double> runQueue;
  std::vector<double> called;
  auto editor = std::make_unique<LoopEditor>(channels);
  if (!benchSetUpEditor(*editor, config, editorFacades)) {
    state.SkipWithError("the editor's unit cannot be set up");
    return;
  }
  // The console runs on between connections, as a console does: one peer
  // serves every round, so its buffers are not made (and faulted in) anew
  // inside the timing of each round.
  ComControl::ConsolePeer peer;
  if (peer.start(config) != 0) {
    state.SkipWithError("the console cannot be started");
    return;
  }
  std::uint32_t round = 0;
  bool checked = false;
  auto once = [&]() -> double {
    ++round;
    change(round);  // every root differs, so every root's image travels
    const HResult r = editor->call([&]() -> HResult {
      VCOM::VComSocketAddress console;
      HResult x = console.setAddress(4, "127.0.0.1");
      if (!x) x = editor->unit.connect(console, peer.getPort());
      return x;
    });
    if (r != 0 || !loopWaitFor([&] { return editor->connected.load() && peer.isConnected(); })) return -1;
    const BenchThreadStats before = benchThreadStats();
    const auto t0 = std::chrono::steady_clock::now();
    double s = 0;
    const bool done = benchSyncAll(*editor, channels, 120000, &s);
    called.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const BenchThreadStats after = benchThreadStats();
    handoffs.push_back(static_cast<double>(after.switches - before.switches));
    workerSleeps.push_back(static_cast<double>(after.workerSwitches - before.workerSwitches));
    runQueue.push_back(static_cast<double>(after.runQueueNs - before.runQueueNs) * 1e-6);
    (void)editor->call([&]() { return editor->unit.disconnect(); });
    const bool closed = loopWaitFor([&] { return !editor->connected.load() && !peer.isConnected(); });
    return done && closed ? s : -2;
  };
  for (auto _ : state) {
    if (!checked) {
      const double s = once();
      if (s < 0 || !benchSameImages(editorFields, consoleFields)) {
        state.SkipWithError(s == -1 ? "no connection"
                                    : s == -2 ? "the synchronisation did not finish"
                                              : "the editor's memory differs from the console's after a sync");
        return;
      }
      checked = true;
    }
    const double s = once();
    if (s < 0) {
      state.SkipWithError("the synchronisation did not finish");
      return;
    }
    state.SetIterationTime(s);
    products.push_back(s);
    const double f = benchSyncFloorSeconds(floorLink, bytes, floorPlace);
    if (f <= 0) {
      state.SkipWithError("the raw TCP floor failed");
      return;
    }
    floors.push_back(f);
  }
  editor.reset();
  peer.stop();
  const double product = benchMedianOf(products);
  const double floor = benchMedianOf(floors);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["image_bytes"] = static_cast<double>(bytes.size());
  state.counters["product_ms"] = product * 1000.0;
  state.counters["floor_ms"] = floor * 1000.0;
  state.counters["ratio"] = product / floor;
  state.counters["called_ms"] = benchMedianOf(called) * 1000.0;
  state.counters["handoffs"] = benchMedianOf(handoffs);
  state.counters["worker_sleeps"] = benchMedianOf(workerSleeps);
  state.counters["runqueue_ms"] = benchMedianOf(runQueue);
}

void BM_MemorySyncQZ6(benchmark::State& state)
{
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
  benchSyncRounds(state, config, editorFacades, editorSide.fields, consoleSide.fields, [&](std::uint32_t round) {
    for (std::uint32_t i = 0; i < kBenchFieldCount; ++i) {
      (void)comCoreScramble(*consoleSide.fields[i], kBenchFields[i], round % 5, 3, 7);
    }
  });
}
BENCHMARK(BM_MemorySyncQZ6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

// The import half of a QZ6 synchronisation on its own: the whole-root images
// of a console memory whose every third element changed each round go into
// the editor's memory through its facades, as a synchronisation applies
// them. The floor is what any import of them must do: compare each image's
// bytes with a held copy and copy them into place. The editor's memory is
// checked against the console's before the timing.
void BM_ImportQZ6Images(benchmark::State& state)
{
  BenchMemory editorSide(0x70);
  BenchMemory consoleSide(0x60);
  if (!editorSide.ok || !consoleSide.ok) {
    state.SkipWithError("the QZ6 memory cannot be built");
    return;
  }
  struct RootImage {
    std::uint32_t field;
    std::string root;
    std::vector<std::uint8_t> image;
  };
  std::uint32_t round = 0;
  // Changes the console's memory and exports the images of every root.
  const auto prepare = [&](std::vector<RootImage>* images) {
    ++round;
    images->clear();
    for (std::uint32_t i = 0; i < kBenchFieldCount; ++i) {
      (void)comCoreScramble(*consoleSide.fields[i], kBenchFields[i], round % 5, 3, 7);
      ComControl::IMmsFacade& facade = *consoleSide.facades[i];
      std::uint32_t roots = 0;
      (void)facade.getRootCount(&roots);
      for (std::uint32_t k = 0; k < roots; ++k) {
        char name[ComControl::MMS_ROOT_NAME_SIZE] = {};
        std::uint32_t size = 0;
        std::uint32_t written = 0;
        if (hlib_failed(facade.getRootName(k, name)) ||
            hlib_failed(facade.getExportSize(name, ComControl::MmsAddress{}, &size))) {
          continue;
        }
        RootImage one{i, name, std::vector<std::uint8_t>(size)};
        if (hlib_failed(facade.exportImage(name, ComControl::MmsAddress{}, one.image.data(), size, &written))) {
          continue;
        }
        one.image.resize(written);
        images->push_back(std::move(one));
      }
    }
  };
  const auto importAll = [&](const std::vector<RootImage>& images) {
    const ComControl::MmsWriteOrigin origin{1, 0xF0, 0, 0};
    bool ok = true;
    for (const RootImage& one : images) {
      ok = !hlib_failed(editorSide.facades[one.field]->importImage(
               one.root.c_str(), ComControl::MmsAddress{}, one.image.data(),
               static_cast<std::uint32_t>(one.image.size()), nullptr, 0, origin)) &&
           ok;
    }
    return ok;
  };
  std::vector<RootImage> images;
  prepare(&images);
  if (images.empty() || !importAll(images) || !benchSameImages(editorSide.fields, consoleSide.fields)) {
    state.SkipWithError("the imported memory differs from the console's");
    return;
  }
  // The floor: the same bytes compared with a held copy and copied into it.
  std::vector<std::vector<std::uint8_t>> held;
  for (const RootImage& one : images) held.push_back(one.image);
  double floor = 1e30;
  for (int run = 0; run < 10; ++run) {
    prepare(&images);
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t differing = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
      differing += std::memcmp(held[k].data(), images[k].image.data(), images[k].image.size()) != 0 ? 1 : 0;
      std::memcpy(held[k].data(), images[k].image.data(), images[k].image.size());
    }
    benchmark::DoNotOptimize(differing);
    benchmark::DoNotOptimize(held.data());
    floor = std::min(floor, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  double total = 0;
  for (auto _ : state) {
    prepare(&images);
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = importAll(images);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
      state.SkipWithError("an import failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor * 1000.0;
  state.counters["ratio"] = mean / floor;
}
BENCHMARK(BM_ImportQZ6Images)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// One field with one generated root of range(0) MiB of uint32 values; 16
// stands for the largest root the memory accepts (its data stays below
// 16 MiB: 4095 channels of 4 KiB).
std::string benchGeneratedDefinition(std::uint32_t mebibytes)
{
  return "<function name=\"Big\" collections=\"2\" parameters=\"1\"><collections>"
         "<collection name=\"Ch\" arraysize=\"" +
         std::to_string(std::min(256u * mebibytes, 4095u)) +
         "\"><parameter name=\"V\" type=\"uint32_t\" arraysize=\"1024\">"
         "<default>0</default></parameter></collection></collections></function>";
}

// Writes round into every value of the root through one image import.
bool benchFillGenerated(MMS::Field& field, std::uint32_t round)
{
  std::uint32_t size = 0;
  if (hlib_failed(field.getImageSize(&size, "Big", nullptr, 0, true))) return false;
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  if (hlib_failed(field.exportImage(image.data(), &written, size, "Big", nullptr, nullptr, 0, true, false,
                                    MMS::BYTE_ORDER_LITTLE, 0, false, nullptr))) {
    return false;
  }
  std::uint32_t dataBytes = 0;
  (void)field.getDataSize(&dataBytes, "Big");
  for (std::uint32_t i = written - dataBytes; i + 4 <= written; i += 4) {
    const std::uint32_t v = round * 2654435761u + i;
    std::memcpy(&image[i], &v, 4);
  }
  return !hlib_failed(field.importImage(image.data(), written, nullptr, 0, "Big", nullptr, nullptr, 0, 7, false,
                                        MMS::IMPORT_NO_NOTICE, 0));
}

void BM_MemorySyncGenerated(benchmark::State& state)
{
  const auto mebibytes = static_cast<std::uint32_t>(state.range(0));
  const std::string xml = benchGeneratedDefinition(mebibytes);
  ComCoreFieldLock editorLock;
  ComCoreFieldLock consoleLock;
  ComCoreFieldTrigger trigger;
  HResult r1 = 0;
  HResult r2 = 0;
  std::vector<std::unique_ptr<MMS::Field>> editorFields;
  std::vector<std::unique_ptr<MMS::Field>> consoleFields;
  editorFields.push_back(comCoreTextField(&trigger, &editorLock, "Big", xml, &r1));
  consoleFields.push_back(comCoreTextField(&trigger, &consoleLock, "Big", xml, &r2));
  ComControl::MmsFieldFacade editorFacade(editorFields[0].get(), 0x70);
  ComControl::MmsFieldFacade consoleFacade(consoleFields[0].get(), 0x60);
  if (r1 != 0 || r2 != 0 || editorFacade.attach() != 0 || consoleFacade.attach() != 0) {
    state.SkipWithError("the generated memory cannot be built");
    return;
  }
  ComControl::ConsolePeerConfig config;
  config.fields.push_back({"Big", "BIG", &consoleFacade});
  config.originId = 240;
  bool filled = true;
  benchSyncRounds(state, config, {&editorFacade}, editorFields, consoleFields,
                  [&](std::uint32_t round) { filled = benchFillGenerated(*consoleFields[0], round) && filled; });
  if (!filled) state.SkipWithError("the generated root could not be filled");
}
BENCHMARK(BM_MemorySyncGenerated)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(3);

// One generated 1 MiB root read by five tasks takes images in which runs of
// range(0) consecutive values differ, every other run: half of the values
// change on each import, and the five tasks' dirty flags of their elements are
// set. The tasks' flags are cleared between imports, as their readers do. The
// floor does what any import of these images must do: compare the values with
// a held copy (64 at once, word by word where they differ) into a bitmap of
// the changed ones, copy the differing blocks into the held copy and lay that
// bitmap into five task bitmaps.
void BM_ImportChangedRunsFiveTasks(benchmark::State& state)
{
  const auto run = static_cast<std::uint32_t>(state.range(0));
  const std::string xml = benchGeneratedDefinition(1);
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult made = 0;
  std::unique_ptr<MMS::Field> field = comCoreTextField(&trigger, &lock, "Big", xml, &made);
  constexpr std::uint32_t kTasks = 5;
  bool ok = made == 0;
  for (std::uint32_t t = 0; t < kTasks && ok; ++t) {
    ok = field->addTask(0, 20 + t, 1, false) == 0;
  }
  std::uint32_t size = 0;
  std::uint32_t dataBytes = 0;
  ok = ok && !hlib_failed(field->getImageSize(&size, "Big", nullptr, 0, true)) &&
       !hlib_failed(field->getDataSize(&dataBytes, "Big"));
  std::vector<std::uint8_t> a(size);
  std::uint32_t written = 0;
  ok = ok && !hlib_failed(field->exportImage(a.data(), &written, size, "Big", nullptr, nullptr, 0, true, false,
                                             MMS::BYTE_ORDER_LITTLE, 0, false, nullptr));
  if (!ok || written < dataBytes) {
    state.SkipWithError("the generated memory cannot be built");
    return;
  }
  a.resize(written);
  const std::uint32_t dataStart = written - dataBytes;
  const std::uint32_t values = dataBytes / 4;
  std::vector<std::uint8_t> b = a;
  for (std::uint32_t v = 0; v < values; ++v) {
    if ((v / run) % 2 == 0) {
      const std::uint32_t other = v * 2654435761u + 1u;
      std::memcpy(&b[dataStart + std::size_t(v) * 4], &other, 4);
    }
  }
  const auto import = [&](const std::vector<std::uint8_t>& image) {
    return field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, "Big", nullptr,
                              nullptr, 0, 7, false, MMS::IMPORT_NO_NOTICE, 0);
  };
  const auto clearTasks = [&]() {
    for (std::uint32_t t = 0; t < kTasks; ++t) (void)field->clearAllDirty("Big", 20 + t);
  };
  // The check: the import succeeds and the root then exports the image's values.
  std::vector<std::uint8_t> back(written);
  std::uint32_t backWritten = 0;
  const HResult first = import(b);
  if (hlib_failed(first) ||
      hlib_failed(field->exportImage(back.data(), &backWritten, written, "Big", nullptr, nullptr, 0, true, false,
                                     MMS::BYTE_ORDER_LITTLE, 0, false, nullptr)) ||
      backWritten != written || std::memcmp(back.data() + dataStart, b.data() + dataStart, dataBytes) != 0) {
    state.SkipWithError("the import does not take the image's values");
    return;
  }
  clearTasks();

  // The floor, on a held copy of the values.
  std::vector<std::uint8_t> held(a.begin() + dataStart, a.end());
  std::vector<std::uint64_t> changed((values + 63) / 64);
  std::vector<std::vector<std::uint64_t>> bitmaps(kTasks, std::vector<std::uint64_t>(changed.size()));
  double floor = 1e30;
  for (int pass = 0; pass < 20; ++pass) {
    const std::vector<std::uint8_t>& image = pass % 2 == 0 ? b : a;
    for (auto& bitmap : bitmaps) std::fill(bitmap.begin(), bitmap.end(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint8_t* from = image.data() + dataStart;
    for (std::size_t w = 0; w < changed.size(); ++w) {
      const auto block = static_cast<std::uint32_t>(w * 64);
      const std::uint32_t n = std::min(64u, values - block);
      std::uint64_t bits = 0;
      if (std::memcmp(held.data() + std::size_t(block) * 4, from + std::size_t(block) * 4, std::size_t(n) * 4) == 0) {
        changed[w] = 0;
        continue;
      }
      for (std::uint32_t j = 0; j < n; ++j) {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::memcpy(&x, held.data() + std::size_t(block + j) * 4, 4);
        std::memcpy(&y, from + std::size_t(block + j) * 4, 4);
        bits |= std::uint64_t{x != y} << j;
      }
      changed[w] = bits;
      std::memcpy(held.data() + std::size_t(block) * 4, from + std::size_t(block) * 4, std::size_t(n) * 4);
    }
    for (auto& bitmap : bitmaps) {
      for (std::size_t w = 0; w < changed.size(); ++w) bitmap[w] |= changed[w];
    }
    benchmark::DoNotOptimize(held.data());
    benchmark::DoNotOptimize(bitmaps.data());
    floor = std::min(floor, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }

  bool useA = true;
  double total = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t>& image = useA ? a : b;
    useA = !useA;
    const auto t0 = std::chrono::steady_clock::now();
    const HResult r = import(image);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (hlib_failed(r)) {
      state.SkipWithError("an import failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    clearTasks();
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["product_ms"] = mean * 1000.0;
  state.counters["floor_ms"] = floor * 1000.0;
  state.counters["ratio"] = mean / floor;
}
BENCHMARK(BM_ImportChangedRunsFiveTasks)->Arg(1)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Arg(64)->Arg(1024)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// The floor alone: the QZ6 memory's root images over an open connection.
void BM_RawTcpSameBytes(benchmark::State& state)
{
  std::vector<std::uint8_t> bytes;
  {
    BenchMemory memory(0x60);
    bytes = benchRootImages(memory.fields);
  }
  RawTcpLink link;
  if (!link.ok() || bytes.empty() || !link.send(bytes) || link.received() != bytes.size()) {
    state.SkipWithError("no socket");
    return;
  }
  for (auto _ : state) {
    if (!link.send(bytes)) {
      state.SkipWithError("transfer failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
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
