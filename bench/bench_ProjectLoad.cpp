// A project load of a full QZ6 memory with 200 scene and library files (50
// scenes and 50 channel libraries per bank) into the six project folders,
// against the least a durable extraction of the same files must do: inflate
// every stored file (zlib, as the "#FILE" blocks hold them), write it plainly
// into the same folders and flush the file system once (syncfs). Before the
// product and before the floor the disk is given the same amount of dirty
// data of another file (the argument, in MiB), as a disk in use holds; both
// pay for it alike. Checked first: the load succeeds and leaves every project
// folder with exactly the files saved.
//
// Counters: product_ms, floor_ms, ratio (goal: ratio <= 1.25).
#include "bench_qz_memory.h"

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "os_support.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLoadScenesPerBank = 50;
constexpr int kLoadLibrariesPerBank = 50;

std::vector<std::uint8_t> loadBenchRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool loadBenchWriteAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) {
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// The files of every project folder by folder and name, the memory's own
// backup in "Current" left out (every save writes it anew).
std::map<std::string, std::vector<std::uint8_t>> loadBenchFolderContents()
{
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const auto& folder : MMSFUNC::ProjectFolders::makeFolderMap()) {
        const QDir dir(QString::fromStdString(folder.second));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (folder.first == "Current" && name == QLatin1String(MMSFUNC::ProjectFolders::kBackupFileName)) {
                continue;
            }
            all[folder.first + "/" + name.toStdString()] = loadBenchRead(dir.filePath(name));
        }
    }
    return all;
}

// A user data folder under a temporary folder on the disk, its project
// folders filled, and the project saved once (and loaded once, so that the
// folders hold exactly what the project holds).
struct LoadBenchSetup {
    std::string root;
    std::string projects;
    std::unique_ptr<QZBenchMemory> memory;
    std::vector<std::vector<std::uint8_t>> packed;  // every file the project holds, deflated
    std::vector<std::size_t> sizes;                 // its size
    std::vector<std::string> names;                 // its name in its folder
    std::vector<std::size_t> folderOf;              // that folder's index
    std::size_t folderCount = 0;
    bool ok = false;

    LoadBenchSetup()
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot("bench_projectload", &descriptors);
        if (root.empty()) {
            return;
        }
        projects = root + "/projects";
        memory = std::make_unique<QZBenchMemory>(descriptors);
        if (!memory->ok) {
            std::fprintf(stderr, "no memory from %s\n", descriptors.c_str());
            return;
        }
        MMSFUNC::ProjectFolderMap folders;
        if (!fillBenchProjectFolders(memory.get(), projects, kLoadScenesPerBank, kLoadLibrariesPerBank, &folders)) {
            return;
        }
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(memory.get(), projects.c_str())) ||
            hlib_failed(project.saveWithMemory("bench.qzf")) || hlib_failed(project.loadWithMemory("bench.qzf"))) {
            std::fprintf(stderr, "the project was not saved and loaded\n");
            return;
        }
        for (const auto& folder : folders) {
            const QDir dir(QString::fromStdString(folder.second));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                const std::vector<std::uint8_t> data = loadBenchRead(dir.filePath(name));
                std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(data.size())) + 64);
                uLongf length = static_cast<uLongf>(out.size());
                if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) {
                    return;
                }
                out.resize(length);
                packed.push_back(std::move(out));
                sizes.push_back(data.size());
                names.push_back(name.toStdString());
                folderOf.push_back(folderCount);
            }
            ++folderCount;
        }
        ok = packed.size() >= 200;
        if (!ok) {
            std::fprintf(stderr, "%zu files\n", packed.size());
        }
    }
    ~LoadBenchSetup()
    {
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
};

double loadBenchMs(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// mib MiB of another file's data left unflushed on the disk.
bool loadBenchDirty(const std::string& path, std::int64_t mib)
{
    if (mib <= 0) {
        return true;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::vector<std::uint8_t> block(1 << 20);
    bool ok = true;
    for (std::int64_t m = 0; m < mib && ok; ++m) {
        for (std::size_t k = 0; k < block.size(); k += 4096) {
            block[k] = static_cast<std::uint8_t>(m + k);
        }
        ok = loadBenchWriteAll(fd, block.data(), block.size());
    }
    return ::close(fd) == 0 && ok;
}

void BM_ProjectLoadBesideOneFlush(benchmark::State& state)
{
    LoadBenchSetup s;
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    {
        const auto before = loadBenchFolderContents();
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(s.memory.get(), s.projects.c_str())) ||
            hlib_failed(project.loadWithMemory("bench.qzf")) || loadBenchFolderContents() != before ||
            before.size() + 1 != s.packed.size()) {
            state.SkipWithError("the load fails or does not restore the saved files");
            return;
        }
    }
    const std::string floorDir = s.root + "/floor";
    std::vector<std::string> dirs;
    for (std::size_t f = 0; f < s.folderCount; ++f) {
        dirs.push_back(floorDir + "/" + std::to_string(f));
        (void)fsw_makeDirTree(dirs.back().c_str());
    }
    const int rootFd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string dirtyFile = s.root + "/dirty.bin";
    const std::int64_t dirtyMiB = state.range(0);
    std::vector<std::uint8_t> plain;
    auto floorRun = [&]() {
        bool ok = true;
        for (std::size_t i = 0; i < s.packed.size(); ++i) {
            plain.resize(s.sizes[i] + 1);
            uLongf length = static_cast<uLongf>(plain.size());
            ok = uncompress(plain.data(), &length, s.packed[i].data(), static_cast<uLong>(s.packed[i].size())) ==
                     Z_OK &&
                 length == s.sizes[i] && ok;
            const std::string target = dirs[s.folderOf[i]] + "/" + s.names[i];
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ok = fd >= 0 && loadBenchWriteAll(fd, plain.data(), length) && ok;
            ok = fd >= 0 && ::close(fd) == 0 && ok;
        }
        return ::syncfs(rootFd) == 0 && ok;
    };
    double product = 0;
    double floor = 0;
    bool ok = rootFd >= 0;
    for (auto _ : state) {
        state.PauseTiming();
        ok = loadBenchDirty(dirtyFile, dirtyMiB) && ok;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        MMSFUNC::ProjectFile project;
        ok = hlib_succeeded(project.initialize(s.memory.get(), s.projects.c_str())) &&
             hlib_succeeded(project.loadWithMemory("bench.qzf")) && ok;
        product += loadBenchMs(t0);
        state.PauseTiming();
        (void)::syncfs(rootFd);
        ok = loadBenchDirty(dirtyFile, dirtyMiB) && ok;
        t0 = std::chrono::steady_clock::now();
        ok = floorRun() && ok;
        floor += loadBenchMs(t0);
        (void)::syncfs(rootFd);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the load or its floor failed");
            break;
        }
    }
    if (rootFd >= 0) {
        ::close(rootFd);
    }
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = product / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? product / floor : 0.0;
    state.counters["files"] = static_cast<double>(s.packed.size());
    state.counters["dirty_mib"] = static_cast<double>(dirtyMiB);
}
BENCHMARK(BM_ProjectLoadBesideOneFlush)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
