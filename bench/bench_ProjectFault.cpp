// What the file fault-injection seam costs and what the safe backup costs.
//
// - Project save of a full QZ6 memory with a project folder of 40 scene and
//   library files, once without and once with a counting fault plan
//   installed (every file step counted, none failing): the seam must cost
//   nothing measurable when unused and little when counting.
// - Memory backup (kind 1: mixing, processing, effects, setup, ...): the
//   backup write with its temporary file and rotation, and the restore at
//   start (read, check, import, one backup), against a plain container save
//   and load of the same field blocks.
//
// Each prints the product's ms, the floor's (a plain write or read of the
// same bytes, measured in the same run) and their ratio.
//
// The definitions come from $ZV_SOURCE_DIR/data/QZ6/Descriptor, or from the
// source tree this file was built from.
#include "bench_qz_memory.h"
#include "ZorvanProductInfo.h"
#include "fcache_MBDF.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "os_support.h"
#include "zorvan_BackupFunc.h"
#include "zv_source_dir.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFilesPerKindAndBank = 10;

using FaultBenchMemory = QZBenchMemory;

struct FaultBenchSetup {
    std::string root;
    std::string projects;
    std::string backups;
    std::unique_ptr<FaultBenchMemory> memory;
    bool ok = false;

    FaultBenchSetup()
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot("bench_fault", &descriptors);
        if (root.empty()) {
            return;
        }
        projects = root + "/projects";
        backups = root + "/backup";
        memory.reset(new FaultBenchMemory(descriptors));
        if (!memory->ok) {
            return;
        }
        MMSFUNC::ProjectFolderMap folders;
        if (!fillBenchProjectFolders(memory.get(), projects, kFilesPerKindAndBank, kFilesPerKindAndBank, &folders)) {
            return;
        }
        ok = true;
    }
    ~FaultBenchSetup()
    {
        (void)fsw_installFaultPlan(nullptr);
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
};

FaultBenchSetup& faultBenchSetup()
{
    static FaultBenchSetup setup;
    return setup;
}

// The bytes of the first file called name under dir (empty when none).
std::vector<char> faultFileBytes(const std::string& dir, const char* name)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename() == name) {
            std::FILE* f = std::fopen(it->path().c_str(), "rb");
            if (f == nullptr) {
                return {};
            }
            std::vector<char> bytes(static_cast<std::size_t>(it->file_size(ec)));
            const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
            (void)std::fclose(f);
            return got == bytes.size() ? bytes : std::vector<char>();
        }
    }
    return {};
}

bool faultPlainWrite(const std::string& path, const std::vector<char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool all = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && all;
}

bool faultPlainRead(const std::string& path, std::vector<char>* bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    const bool all = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    (void)std::fclose(f);
    return all;
}

// The fastest of five rounds of ten calls, in ms per call; a negative value
// when a call failed.
template <typename Call>
double faultFloorMs(Call call)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = BenchClock::now();
        for (int i = 0; i < 10; ++i) {
            if (!call()) {
                return -1.0;
            }
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count() / 10.0);
    }
    return best;
}

// The floor of a write of the file called name under dir: a plain write of
// its bytes to a scratch file beside the set-up's root.
double faultWriteFloorMs(const FaultBenchSetup& s, const std::string& dir, const char* name)
{
    const std::vector<char> bytes = faultFileBytes(dir, name);
    if (bytes.empty()) {
        return -1.0;
    }
    const std::string scratch = s.root + "/floor.bin";
    return faultFloorMs([&] { return faultPlainWrite(scratch, bytes); });
}

HResult saveOnce(FaultBenchSetup& s)
{
    MMSFUNC::ProjectFile project;
    HResult r = project.initialize(s.memory.get(), s.projects.c_str());
    if (hlib_succeeded(r)) {
        r = project.saveWithMemory("bench.qzf");
    }
    return r;
}

void runProjectSave(benchmark::State& state, fsw_faultPlan* plan)
{
    FaultBenchSetup& s = faultBenchSetup();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    FswFaultScope scope(plan);
    if (plan != nullptr && !scope.installed()) {
        state.SkipWithError("built without file fault injection");
        return;
    }
    if (hlib_failed(saveOnce(s))) {
        state.SkipWithError("project save failed");
        return;
    }
    // Floor: a plain write of the saved project file's bytes.
    const double floorMs = faultWriteFloorMs(s, s.root, "bench.qzf");
    if (floorMs < 0.0) {
        state.SkipWithError("the saved project file cannot be written plainly");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        if (hlib_failed(saveOnce(s))) {
            state.SkipWithError("project save failed");
            break;
        }
    }
    benchReport(state, t0, floorMs);
    if (plan != nullptr && state.iterations() > 0) {
        state.counters["steps_per_save"] =
            static_cast<double>(plan->steps.load()) / static_cast<double>(state.iterations() + 1);
    }
}

void BM_ProjectSave(benchmark::State& state)
{
    runProjectSave(state, nullptr);
}

void BM_ProjectSaveCountingPlan(benchmark::State& state)
{
    fsw_faultPlan plan;  // counts every step, fails none
    runProjectSave(state, &plan);
}

void BM_BackupWrite(benchmark::State& state)
{
    FaultBenchSetup& s = faultBenchSetup();
    ZORVAN::ZorvanBackupFunc backup;
    if (!s.ok || hlib_failed(backup.init(1, s.memory.get(), s.backups.c_str(), "CurrentBackupFile.bup")) ||
        hlib_failed(backup.backupMMS())) {
        state.SkipWithError("backup write failed");
        return;
    }
    // Floor: a plain write of the backup file's bytes.
    const double floorMs = faultWriteFloorMs(s, s.backups, "CurrentBackupFile.bup");
    if (floorMs < 0.0) {
        state.SkipWithError("the backup file cannot be written plainly");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        if (hlib_failed(backup.backupMMS())) {
            state.SkipWithError("backup write failed");
            break;
        }
    }
    benchReport(state, t0, floorMs);
}

void BM_BackupRestore(benchmark::State& state)
{
    FaultBenchSetup& s = faultBenchSetup();
    ZORVAN::ZorvanBackupFunc backup;
    if (!s.ok || hlib_failed(backup.init(1, s.memory.get(), s.backups.c_str(), "CurrentBackupFile.bup")) ||
        hlib_failed(backup.backupTwice())) {
        state.SkipWithError("backup set-up failed");
        return;
    }
    MMSFUNC::BackupFile check;
    if (hlib_failed(check.initialize(1, s.memory.get(), s.backups.c_str())) ||
        hlib_failed(check.readFile("CurrentBackupFile.bup"))) {
        state.SkipWithError("backup not readable");
        return;
    }
    // Floor: a plain read of the backup file's bytes and one plain write of
    // them (the restore's own backup).
    std::vector<char> bytes = faultFileBytes(s.backups, "CurrentBackupFile.bup");
    const std::string scratch = s.root + "/floor.bin";
    const double floorMs =
        bytes.empty() || !faultPlainWrite(scratch, bytes)
            ? -1.0
            : faultFloorMs([&] { return faultPlainRead(scratch, &bytes) && faultPlainWrite(scratch, bytes); });
    if (floorMs < 0.0) {
        state.SkipWithError("the backup file cannot be read and written plainly");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        backup.setChanged(true);
        (void)backup.restoreMMS();
        if (backup.isChanged()) {  // the restore's own backup failed
            state.SkipWithError("restore failed");
            break;
        }
    }
    benchReport(state, t0, floorMs);
}

// The same field blocks in one container, saved and loaded plainly.
bool plainContainer(FaultBenchSetup& s, FILECACHE::MBDF* container)
{
    (void)MMSFUNC::registerFieldBlockFactory();
    const std::uint8_t id[16] = {1};
    if (hlib_failed(container->create("Backup", "QZ", 0, id, sizeof id))) {
        return false;
    }
    for (std::uint32_t i = 0; i < s.memory->getCount(); ++i) {
        const MMSFUNC::FieldInfo* info = s.memory->getFieldInfo(i);
        if (info->backupKind != 1) {
            continue;
        }
        MMSFUNC::MBDFMMSFieldBlock block;
        if (hlib_failed(block.initFromField(info->shortName, s.memory->getField(i), nullptr)) ||
            hlib_failed(container->addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            return false;
        }
    }
    return true;
}

void BM_PlainContainerSave(benchmark::State& state)
{
    FaultBenchSetup& s = faultBenchSetup();
    const std::string path = s.root + "/plain.bup";
    FILECACHE::MBDF made;
    if (!s.ok || !plainContainer(s, &made) || hlib_failed(made.save(path.c_str(), nullptr, nullptr))) {
        state.SkipWithError("plain save failed");
        return;
    }
    // Floor: a plain write of the saved container's bytes.
    const double floorMs = faultWriteFloorMs(s, s.root, "plain.bup");
    if (floorMs < 0.0) {
        state.SkipWithError("the container cannot be written plainly");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        FILECACHE::MBDF container;
        if (!plainContainer(s, &container) || hlib_failed(container.save(path.c_str(), nullptr, nullptr))) {
            state.SkipWithError("plain save failed");
            break;
        }
    }
    benchReport(state, t0, floorMs);
}

void BM_PlainContainerLoad(benchmark::State& state)
{
    FaultBenchSetup& s = faultBenchSetup();
    const std::string path = s.root + "/plain.bup";
    FILECACHE::MBDF made;
    if (!s.ok || !plainContainer(s, &made) || hlib_failed(made.save(path.c_str(), nullptr, nullptr))) {
        state.SkipWithError("plain save failed");
        return;
    }
    FILECACHE::MBDF check;
    if (hlib_failed(check.load(path.c_str(), true, nullptr, nullptr)) || !check.isValid()) {
        state.SkipWithError("plain load failed");
        return;
    }
    // Floor: a plain read of the container's bytes.
    std::vector<char> bytes = faultFileBytes(s.root, "plain.bup");
    const double floorMs = bytes.empty() ? -1.0 : faultFloorMs([&] { return faultPlainRead(path, &bytes); });
    if (floorMs < 0.0) {
        state.SkipWithError("the container cannot be read plainly");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        FILECACHE::MBDF container;
        if (hlib_failed(container.load(path.c_str(), true, nullptr, nullptr)) || !container.isValid()) {
            state.SkipWithError("plain load failed");
            break;
        }
        benchmark::DoNotOptimize(container.getBlockCount());
    }
    benchReport(state, t0, floorMs);
}

}  // namespace

BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSaveCountingPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContainerSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContainerLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
