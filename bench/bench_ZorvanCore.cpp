// Benchmarks of the core services on the QZ6's real definitions: channel
// code and text calls, one initial-value lookup through the lookup map, a
// full memory initialisation against a plain reset to the definition
// defaults, one permission question, and the scene and library banks of a
// console received with and without the content check of each file. Each
// first checks its call and prints its product, floor and ratio (product /
// floor), the floor measured in the same run and named beside each
// benchmark.
#include "ZorvanChInfo.h"
#include "ZorvanInitialValue.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"
#include "ZorvanReceivedFileCheck.h"
#include "ZorvanUserLevel.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "fcache_MBDF.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_BankFileCheck.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneItem.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "tests/comctrl_test_loop.h"
#include "vsock.h"
#include "zv_source_dir.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The nineteen fields of the QZ6, published in the field list.
class BenchCoreMemory {
public:
    BenchCoreMemory()
    {
        ok = m_os.result() == 0;
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        const std::string dir = zvDescriptorDir("QZ6");
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
            const char* file = row->items[0].definitionFile;
            ok = ok && !hlib_failed(MMS::loadDefinitionFile(
                           fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                           static_cast<std::uint32_t>(dir.size() + 1), file,
                           static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START));
            if (i < 18) {
                table[i] = fields[i].get();
            }
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    }
    ~BenchCoreMemory() { MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0); }
    BenchCoreMemory(const BenchCoreMemory&) = delete;
    BenchCoreMemory& operator=(const BenchCoreMemory&) = delete;

    bool ok = false;
    std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];

private:
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
};

// The floor of a memory reset: a memcpy of as many bytes as the images of
// the fields, from a held copy, in ns (the fastest of five rounds).
double benchImageCopyFloorNs(benchmark::State& state, BenchCoreMemory& memory, const std::uint32_t* indices,
                             std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t size = 0;
        if (!hlib_failed(memory.fields[indices[k]]->getFieldImageSize(&size))) {
            bytes += size;
        }
    }
    state.counters["image_bytes"] = static_cast<double>(bytes);
    std::vector<std::uint8_t> held(bytes, 1);
    std::vector<std::uint8_t> live(bytes, 0);
    return benchFloorNs([&] {
        std::memcpy(live.data(), held.data(), bytes);
        benchmark::DoNotOptimize(live.data());
    }, 10);
}

void BM_ChannelCodeRoundTrip(benchmark::State& state)
{
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (ZORVAN::ZorvanChInfo(0x141F7609u).getIndex() != 1 || ZORVAN::ZorvanChInfo(5, 1).encode() != 0x141F7609u) {
        state.SkipWithError("channel code does not round-trip");
        return;
    }
    // The floor: the code stepped as a plain integer add.
    std::uint32_t plain = 0x0C0316C9u;
    const double floor = benchFloorNs([&] {
        plain += 1;
        benchmark::DoNotOptimize(plain);
    }, 100000);
    std::uint32_t code = 0x0C0316C9u;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        ZORVAN::ZorvanChInfo info(code);
        (void)info.moveNext();
        code = info.encode();
        benchmark::DoNotOptimize(code);
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_ChannelCodeRoundTrip);

void BM_ChannelTexts(benchmark::State& state)
{
    const ZORVAN::ZorvanChInfo info(ZORVAN::ZorvanChInfo::kStMix, 3);
    if (info.getText(6) != "AUX11/12") {
        state.SkipWithError("unexpected pair text");
        return;
    }
    // The floor: three std::strings copied from the same held texts.
    const std::string heldA = info.getText(ZORVAN::ZorvanChInfo::kStyleAddress);
    const std::string heldB = info.getText(ZORVAN::ZorvanChInfo::kStyleLabel);
    const std::string heldC = info.getText(ZORVAN::ZorvanChInfo::kStylePairNumber);
    const double floor = benchFloorNs([&] {
        std::string a = heldA;
        std::string b = heldB;
        std::string c = heldC;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }, 100000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        std::string a = info.getText(ZORVAN::ZorvanChInfo::kStyleAddress);
        std::string b = info.getText(ZORVAN::ZorvanChInfo::kStyleLabel);
        std::string c = info.getText(ZORVAN::ZorvanChInfo::kStylePairNumber);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_ChannelTexts);

void BM_GetInitialValue(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress name(&fields, 0, nullptr, "InputChannel/Label/Name");
    HVariant value;
    if (!memory.ok || hlib_failed(name.setIndex(0, 35)) || hlib_failed(ZORVAN::getInitialValue(&value, name)) ||
        value.toString() == nullptr || std::strcmp(value.toString(), "ch36") != 0) {
        state.SkipWithError("initial value of input 36 is not \"ch36\"");
        return;
    }
    // The floor: a plain std::map lookup of the address text for its name.
    std::map<std::string, std::string> names;
    for (int ch = 0; ch < 72; ++ch) {
        names["InputChannel/Label/Name:" + std::to_string(ch)] = "ch" + std::to_string(ch + 1);
    }
    const std::string key = "InputChannel/Label/Name:35";
    const double floor = benchFloorNs([&] {
        auto it = names.find(key);
        benchmark::DoNotOptimize(it);
    }, 100000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::getInitialValue(&value, name));
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_GetInitialValue);

void BM_InitializeMemoryFull(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress name(&fields, 0, nullptr, "InputChannel/Label/Name");
    HVariant value;
    if (!memory.ok || hlib_failed(ZORVAN::initializeMemory(true)) || hlib_failed(name.setIndex(0, 35)) ||
        hlib_failed(name.getValue(&value)) || value.toString() == nullptr ||
        std::strcmp(value.toString(), "ch36") != 0) {
        state.SkipWithError("initializeMemory did not write the channel names");
        return;
    }
    // The floor: a memcpy of as many bytes as every field's image.
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        all.push_back(i);
    }
    const double floor = benchImageCopyFloorNs(state, memory, all.data(), all.size());
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::initializeMemory(true));
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_InitializeMemoryFull)->Unit(benchmark::kMillisecond);

// The plain reset that initializeMemory starts with: every class-1 and
// class-2 field back to its definition defaults.
void BM_ResetToDefinitionDefaults(benchmark::State& state)
{
    BenchCoreMemory memory;
    static const std::uint32_t kFields[] = {0, 1, 2, 3, 5, 10, 12, 13, 15};
    if (!memory.ok) {
        state.SkipWithError("memory not built");
        return;
    }
    for (std::uint32_t i : kFields) {
        if (hlib_failed(memory.fields[i]->resetToDefaults(ZORVAN::getMMSFieldDescriptor(i)->name, 0, true, 0))) {
            state.SkipWithError("reset refused");
            return;
        }
    }
    // The floor: a memcpy of as many bytes as the reset fields' images.
    const double floor = benchImageCopyFloorNs(state, memory, kFields, sizeof(kFields) / sizeof(kFields[0]));
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        for (std::uint32_t i : kFields) {
            benchmark::DoNotOptimize(
                memory.fields[i]->resetToDefaults(ZORVAN::getMMSFieldDescriptor(i)->name, 0, true, 0));
        }
    }
    benchReportNs(state, t0, floor);
}
BENCHMARK(BM_ResetToDefinitionDefaults)->Unit(benchmark::kMillisecond);

void BM_PermissionQuestion(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::installUserLevelImplsForQZ();
    const ZORVAN::ZorvanChInfo mix(ZORVAN::ZorvanChInfo::kMix, 3);
    ZORVAN::ZorvanUserLevelFacade facade;
    if (!memory.ok || hlib_failed(ZORVAN::ZorvanUserLevel::initialize()) ||
        !facade.isChannelOperationPermitted(mix, 6) || facade.isChannelOperationPermitted(mix, 1)) {
        state.SkipWithError("user level not initialised or the mix mask not applied");
        (void)ZORVAN::ZorvanUserLevel::finalize();
        return;
    }
    // The floor: a plain std::map lookup of the channel's mask and a bit test.
    std::map<std::uint32_t, std::uint32_t> masks;
    for (std::int32_t m = 0; m < 24; ++m) {
        masks[ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, m).encode()] = 1u << 6;
    }
    const std::uint32_t code = mix.encode();
    const double floor = benchFloorNs([&] {
        auto it = masks.find(code);
        const bool permitted = it != masks.end() && (it->second & (1u << 6)) != 0;
        benchmark::DoNotOptimize(permitted);
    }, 100000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(facade.isChannelOperationPermitted(mix, 6));
    }
    benchReportNs(state, t0, floor);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}
BENCHMARK(BM_PermissionQuestion);

// ---------------------------------------------------------------------------
// Banks from the console, with and without the content check

// A folder of its own under the temporary folder, removed at the end.
struct BenchFolder {
    BenchFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "bench_banks_XXXXXX").string();
        path = ::mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string path;
};

std::size_t benchCountFiles(const std::string& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        n += e.is_regular_file() ? 1u : 0u;
    }
    return n;
}

// A scene "Scene.qzs" and a channel library item "Lib.qzp" in folder, stored
// as the console stores them (QZ6 rules installed), each opening as its kind.
bool benchStoreSeedBankFiles(const std::string& folder)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::SceneItem scene;
    MMSFUNC::LibraryItemImplForQZ library;
    return !hlib_failed(scene.create(&fields, folder.c_str())) &&
           !hlib_failed(scene.store("Scene.qzs", "A01", "Seed", "", "", 0)) &&
           !hlib_failed(library.init(&fields, folder.c_str())) &&
           !hlib_failed(library.store("CH", 1, "Lib.qzp", "Seed", "", "Vocal", "", 0)) &&
           MMSFUNC::opensAsBankFile(MMSFUNC::BankFileKind::Scene, folder, "Scene.qzs") &&
           MMSFUNC::opensAsBankFile(MMSFUNC::BankFileKind::Library, folder, "Lib.qzp");
}

// The editor's content check with the time spent in it summed up, so that
// the check's own share of a synchronisation can be told apart from the
// disk's and the network's noise.
class BenchTimedFileCheck : public ComControl::IReceivedFileCheck {
public:
    ZORVAN::ZorvanReceivedFileCheck check;
    double seconds = 0;
    std::size_t refused = 0;
    [[nodiscard]] bool accepts(const char* temporaryName, const char* fileName) override
    {
        const auto t0 = BenchClock::now();
        const bool ok = check.accepts(temporaryName, fileName);
        seconds += std::chrono::duration<double>(BenchClock::now() - t0).count();
        refused += ok ? 0u : 1u;
        return ok;
    }
};

// The editor's four folders (scene banks A and B, library banks A and B)
// filled from a stand-in console over a new loopback connection, console to
// editor, each with the editor's content check or without; seconds from the
// start of the folders' synchronisation until every file is in place, or a
// negative number when it fails. With the check, checkSeconds receives the
// time spent inside it (all four folders); a refused file is a failure.
double benchBanksFromConsole(const ComControl::ConsolePeerConfig& config, const std::vector<std::size_t>& counts,
                             bool check, double* checkSeconds = nullptr, double* sceneCheckSeconds = nullptr)
{
    BenchFolder editor;
    std::vector<std::string> dirs;
    std::array<BenchTimedFileCheck, 4> intakes;
    for (std::size_t i = 0; i < config.folders.size(); ++i) {
        dirs.push_back(editor.path + "/" + config.folders[i].folderName);
        intakes[i].check.setFolder(i < 2 ? MMSFUNC::BankFileKind::Scene : MMSFUNC::BankFileKind::Library,
                                   dirs.back());
    }
    ComControl::ConsolePeer peer;
    LoopEditor side;
    if (peer.start(config) != 0) {
        return -1;
    }
    side.runner.start(&side);
    const auto nDir = static_cast<std::uint32_t>(config.folders.size());
    HResult r = side.call([&]() -> HResult {
        ComControl::ServerUnit& u = side.unit;
        VCOM::VComSocketAddress local;
        HResult x = u.initialize(0, 1, 0, 0, nDir, local, &side.runner, &side, 0x100000);
        if (!x) x = u.setEventChannelName(0, "EVT");
        if (!x) x = u.setupEventMessenger(0, "EVT", &side.filter, 240);
        for (std::uint32_t i = 0; i < nDir && !x; ++i) {
            auto accessor = std::make_unique<ComControl::FileAccessor>();
            x = accessor->initialize(1, dirs[i].c_str(), 4096, '/');
            if (!x) x = u.setDirSyncChannelName(i, config.folders[i].channel.c_str());
            ComControl::DirSyncOptions options;
            options.intake = check ? &intakes[i] : nullptr;
            if (!x) {
                x = u.setupDirSync(i, config.folders[i].folderName.c_str(), dirs[i].c_str(),
                                   config.folders[i].maxEntries, accessor.get(), 240, options);
            }
            side.accessors.push_back(std::move(accessor));
        }
        VCOM::VComSocketAddress console;
        if (!x) x = console.setAddress(4, "127.0.0.1");
        if (!x) x = u.connect(console, peer.getPort());
        return x;
    });
    if (r != 0 || !loopWaitFor([&] { return side.connected.load() && peer.isConnected(); })) {
        return -2;
    }
    const auto t0 = BenchClock::now();
    r = side.call([&]() -> HResult {
        HResult x = 0;
        for (std::uint32_t i = 0; i < nDir; ++i) {
            x |= side.unit.startDirSync(i, 2);
        }
        return x;
    });
    const bool done = r == 0 && loopWaitFor(
                                    [&] {
                                        for (std::size_t i = 0; i < dirs.size(); ++i) {
                                            if (benchCountFiles(dirs[i]) != counts[i]) {
                                                return false;
                                            }
                                        }
                                        return true;
                                    },
                                    600000);
    const double s = std::chrono::duration<double>(BenchClock::now() - t0).count();
    double inCheck = 0;
    std::size_t refused = 0;
    for (const BenchTimedFileCheck& intake : intakes) {
        inCheck += intake.seconds;
        refused += intake.refused;
    }
    if (checkSeconds != nullptr) {
        *checkSeconds = inCheck;
    }
    if (sceneCheckSeconds != nullptr) {
        *sceneCheckSeconds = intakes[0].seconds + intakes[1].seconds;
    }
    return done && refused == 0 ? s : -3;
}

// A QZ6 console with full banks: 100 scenes in each scene bank and 1000
// library items in each library bank (copies of a real scene and a real
// channel library file, as the console stores them), synchronised console
// to editor. The product is the synchronisation with the editor's content
// check of every received file (each opened as its kind before it takes
// its name), the floor the same synchronisation without it, both timed in
// the same run, alternating. "check_ms" is the time spent inside the check
// itself and "check_share" its part of the product: on a busy machine the
// disk's and the network's noise between two synchronisations can be larger
// than the check.
void BM_BankSyncQZ6FromConsoleWithContentCheck(benchmark::State& state)
{
    BenchCoreMemory memory;
    if (!memory.ok) {
        state.SkipWithError("the QZ6 memory cannot be built");
        return;
    }
    (void)vsock_startService();
    MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    BenchFolder console;
    BenchFolder seeds;
    if (!benchStoreSeedBankFiles(seeds.path)) {
        state.SkipWithError("no scene or library file that opens as its kind");
        return;
    }
    const struct {
        const char* channel;
        const char* name;
        const char* seed;
        std::size_t count;
    } banks[] = {{"S_A", "SceneA", "Scene.qzs", 100},
                 {"S_B", "SceneB", "Scene.qzs", 100},
                 {"L_A", "LibraryA", "Lib.qzp", 1000},
                 {"L_B", "LibraryB", "Lib.qzp", 1000}};
    ComControl::ConsolePeerConfig config;
    config.originId = 240;
    std::vector<std::size_t> counts;
    std::uintmax_t bytes = 0;
    for (const auto& b : banks) {
        const std::string folder = console.path + "/" + b.name;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (std::size_t k = 0; k < b.count; ++k) {
            // "Scene000.qzs", "Lib0000.qzp", ...
            char number[24];
            std::snprintf(number, sizeof number, "%04zu", k);
            const std::string seed = b.seed;
            const std::string name = seed.substr(0, seed.find('.')) + number + seed.substr(seed.find('.'));
            std::filesystem::copy_file(seeds.path + "/" + b.seed, folder + "/" + name, ec);
            bytes += std::filesystem::file_size(folder + "/" + name, ec);
        }
        config.folders.push_back({b.channel, b.name, folder, 1000});
        counts.push_back(b.count);
    }
    double withCheck = 0;
    double without = 0;
    double inCheck = 0;
    double inSceneCheck = 0;
    for (auto _ : state) {
        double checkSeconds = 0;
        double sceneCheckSeconds = 0;
        const double floor = benchBanksFromConsole(config, counts, false);
        const double product = benchBanksFromConsole(config, counts, true, &checkSeconds, &sceneCheckSeconds);
        inCheck += checkSeconds;
        inSceneCheck += sceneCheckSeconds;
        if (floor < 0 || product < 0) {
            state.SkipWithError("the banks did not arrive whole");
            return;
        }
        state.SetIterationTime(product);
        withCheck += product;
        without += floor;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["files"] = 2200;
    state.counters["bank_bytes"] = static_cast<double>(bytes);
    state.counters["product_ms"] = withCheck / n * 1000.0;
    state.counters["floor_ms"] = without / n * 1000.0;
    state.counters["ratio"] = withCheck / without;
    state.counters["check_ms"] = inCheck / n * 1000.0;
    state.counters["check_share"] = inCheck / withCheck;
    state.counters["scene_check_ms"] = inSceneCheck / n * 1000.0;
    MMSFUNC::setSceneItemImplMaker(nullptr);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
}
// The content check of one received file of each kind (QZ6), against the
// least work that looks inside it: loading its container.
void BM_ReceivedFileCheckOfOneFile(benchmark::State& state)
{
    const bool scene = state.range(0) == 0;
    BenchCoreMemory memory;
    if (!memory.ok) {
        state.SkipWithError("the QZ6 memory cannot be built");
        return;
    }
    MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    BenchFolder seeds;
    const std::string name = scene ? "Scene.qzs" : "Lib.qzp";
    ZORVAN::ZorvanReceivedFileCheck check;
    check.setFolder(scene ? MMSFUNC::BankFileKind::Scene : MMSFUNC::BankFileKind::Library, seeds.path);
    if (!benchStoreSeedBankFiles(seeds.path) || !check.accepts(name.c_str(), name.c_str())) {
        state.SkipWithError("no file that passes the check");
        return;
    }
    const std::string path = seeds.path + "/" + name;
    const double floorNs = benchFloorNs(
        [&] {
            FILECACHE::MBDF container;
            benchmark::DoNotOptimize(container.load(path.c_str(), false, nullptr, nullptr));
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(check.accepts(name.c_str(), name.c_str()));
    }
    benchReportNs(state, t0, floorNs);
    MMSFUNC::setSceneItemImplMaker(nullptr);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
}
BENCHMARK(BM_ReceivedFileCheckOfOneFile)->Arg(0)->Arg(1)->ArgName("library");

BENCHMARK(BM_BankSyncQZ6FromConsoleWithContentCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
