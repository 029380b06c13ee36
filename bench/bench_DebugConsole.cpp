// The debug console's memory module: one "get" typed into a console (echo,
// word split, module dispatch, address parse, a facade opened and released,
// the read and its printed answer) against the floor of the same parameter
// read straight from its field through a node path resolved once.

#include "bench_floor.h"

#include "ThreadRepository.h"
#include "dbgc_DebugConsole.h"
#include "dbgc_ModuleMMS.h"
#include "dbgc_ModuleTable.h"
#include "dbgc_console.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The QZ6's nineteen fields registered with the broker under their names.
class BenchConsoleMemory {
 public:
  BenchConsoleMemory() {
    result |= m_os.result();
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    broker.reset();
    result |= broker.init(&m_lock, nullptr);
    const std::string dir = zvDescriptorDir("QZ6");
    for (std::uint32_t i = 0; i < DBGC::kMMSFacadeCount; ++i) {
      const std::string name = DBGC::getMMSFacadeName(i);
      const std::string file = "mms_" + name + ".xml";
      m_fields.push_back(std::make_unique<MMS::Field>(nullptr, &m_lock));
      const auto n = static_cast<std::uint32_t>(name.size() + 1);
      result |= MMS::loadDefinitionFile(m_fields.back().get(), name.c_str(), n, name.c_str(), n, dir.c_str(),
                                        static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                        static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
      result |= broker.registerField(m_fields.back().get(), name.c_str(), 0, 0);
    }
  }
  ~BenchConsoleMemory() {
    DBGC::resetMMSModule();
    DeviceControl::Broker::getInstance().reset();
  }
  MMS::Field* mixing() { return m_fields[0].get(); }
  HResult result = 0;

 private:
  TMS::TMSInitializer m_os;
  DeviceControl::MMSMutex m_lock;
  std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

// A console channel that types one line per process call and keeps only the
// length of what the console answers.
class BenchChannel : public DBGC::IDebugConsoleLowIO {
 public:
  HResult initialize(DBGC::IDebugConsoleLowIOCallback* console) override {
    m_console = console;
    return 0;
  }
  HResult finalize() override { return 0; }
  HResult query() override { return 0; }
  HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override {
    *received = 0;
    if (size != 0 && m_at < line.size()) {
      buffer[0] = line[m_at++];
      *received = 1;
    }
    return 0;
  }
  HResult write(const char*, std::uint32_t size, std::uint32_t* written) override {
    answered += size;
    *written = size;
    return 0;
  }
  HResult flush() override { return 0; }
  HResult process() override {
    m_at = 0;
    return m_console->onInputAvailable(this);
  }
  std::string line;
  std::size_t answered = 0;

 private:
  DBGC::IDebugConsoleLowIOCallback* m_console = nullptr;
  std::size_t m_at = 0;
};

// The module's answers go to every debug channel and to standard output;
// standard output goes to /dev/null while this lives.
class BenchQuietOutput : public DBGC::IOutputChannel {
 public:
  BenchQuietOutput() {
    std::fflush(stdout);
    m_saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      (void)::dup2(null, 1);
      ::close(null);
    }
    dbgc_setEnabled(true);
    (void)dbgc_addOutputChannel(this);
  }
  ~BenchQuietOutput() override {
    (void)dbgc_removeOutputChannel(this);
    dbgc_setEnabled(false);
    std::fflush(stdout);
    if (m_saved >= 0) {
      (void)::dup2(m_saved, 1);
      ::close(m_saved);
    }
  }
  HResult write(const char* text, std::uint32_t length) override {
    last.assign(text, length);
    return 0;
  }
  std::string last;

 private:
  int m_saved = -1;
};

void BM_ConsoleGetOfOneParameter(benchmark::State& state) {
  BenchConsoleMemory memory;
  std::uint32_t indices[5] = {4, 0, 0, 0, 0};
  const HVariant kick("Kick", 5);
  if (hlib_failed(memory.result) ||
      hlib_failed(memory.mixing()->setValueByPath(kick, "Mixing", "InputChannel/Label/Name", 23, indices, 5, 0, false,
                                                  0, 0, nullptr))) {
    state.SkipWithError("the QZ6 memory could not be built");
    return;
  }
  BenchChannel channel;
  DBGC::DebugConsole console;
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  if (hlib_failed(console.initialize(nullptr, &channel, modules, count))) {
    state.SkipWithError("the console could not be bound");
    return;
  }
  channel.line = "/mms get InputChannel/Label/Name:4\r";
  double floorNs = 0;
  {
    BenchQuietOutput output;
    (void)console.process();
    if (output.last != "Kick\n") {
      state.SkipWithError("the console's get did not answer \"Kick\"");
      (void)console.finalize();
      return;
    }
    // The floor: the same element read from its field through node ids
    // resolved once.
    std::uint32_t ids[5] = {};
    std::uint32_t depth = 0;
    if (hlib_failed(memory.mixing()->resolvePath(ids, &depth, 5, "Mixing", "InputChannel/Label/Name", 23))) {
      state.SkipWithError("the path does not resolve");
      (void)console.finalize();
      return;
    }
    floorNs = benchFloorNs(
        [&] {
          HVariant value;
          (void)memory.mixing()->getValue(&value, nullptr, "Mixing", ids, indices, depth, false, 0);
          benchmark::DoNotOptimize(value);
        },
        100000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
      (void)console.process();
    }
    benchReportNs(state, t0, floorNs);
  }
  state.counters["answer_bytes"] = static_cast<double>(channel.answered);
  (void)console.finalize();
}
BENCHMARK(BM_ConsoleGetOfOneParameter);

}  // namespace

BENCHMARK_MAIN();
