// Project save and load of a full QZ6 memory (all eighteen fields from the
// real definitions) with a project folder of 200 scene and library files
// (50 scenes and 50 channel libraries per bank), against plain zlib deflate
// and inflate (level 6, window bits 15, memory level 9) of the same bytes:
// every file the project holds (the memory's backup among them), each
// compressed on its own as the "#FILE" blocks do. Save and load each check
// once that they do the work, and print their floors and ratios: ratio
// against the same work done durably (what every save and extraction must
// do: the packed project written under a temporary name, flushed, renamed,
// its folder flushed; the files of a load written into the same folders
// under temporary names, each flushed, renamed, then each folder flushed
// once), ratio_plain against plain writes. The floors run beside the
// product in every iteration (untimed by the framework), so that both meet
// the same load of the machine and its disk.
//
// The definitions come from $ZV_SOURCE_DIR/data/QZ6/Descriptor, or from the
// source tree this file was built from.
#include "bench_qz_memory.h"
#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBenchScenesPerBank = 50;
constexpr int kBenchLibrariesPerBank = 50;

// The console's memory with its numeric parameters moved off their defaults.
class BenchMemory : public QZBenchMemory {
public:
    using QZBenchMemory::QZBenchMemory;

    // Moves numeric parameters off their defaults, so that the images look
    // like a console in use rather than a factory reset.
    void scramble()
    {
        std::uint32_t seed = 2024;
        for (const auto& field : m_fields) {
            for (std::uint32_t ordinal = 0; ordinal < 4000; ++ordinal) {
                std::uint32_t ids[MMS::MAX_LEVELS] = {};
                std::uint32_t indices[MMS::MAX_LEVELS] = {};
                std::uint32_t count = 0;
                if (hlib_failed(field->findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, nullptr, ordinal))) {
                    break;
                }
                std::uint32_t type = 0;
                (void)field->getType(&type, nullptr, ids, count);
                if (type != 0x101 && type != 0x102 && type != 0x104 && type != 0x001 && type != 0x002 &&
                    type != 0x004) {
                    continue;
                }
                seed = seed * 1103515245u + 12345u;
                (void)field->setValue(HVariant(static_cast<std::int32_t>((seed >> 16) % 100)), nullptr, ids, indices,
                                      count, 0, true, 0, 0, nullptr);
            }
        }
    }

};

std::vector<std::uint8_t> benchReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A user data folder with the six project folders filled, a project folder
// and the project saved there once.
struct BenchSetup {
    std::string root;
    std::string projects;
    std::unique_ptr<BenchMemory> memory;
    std::vector<std::vector<std::uint8_t>> files;  // every file the project holds
    std::vector<std::string> paths;                // and where it lies
    std::vector<std::string> names;                // its name in its folder
    std::vector<std::size_t> folderOf;             // and that folder's index
    std::size_t folderCount = 0;
    std::int64_t totalBytes = 0;
    std::int64_t projectBytes = 0;
    bool ok = false;

    BenchSetup()
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot("bench_mmsf", &descriptors);
        if (root.empty()) {
            return;
        }
        projects = root + "/projects";
        memory.reset(new BenchMemory(descriptors));
        if (!memory->ok) {
            return;
        }
        memory->scramble();
        MMSFUNC::ProjectFolderMap folders;
        if (!fillBenchProjectFolders(memory.get(), projects, kBenchScenesPerBank, kBenchLibrariesPerBank, &folders)) {
            return;
        }
        // A save with memory stores the memory's backup from a temporary
        // folder; loading the project once puts that backup into "Current",
        // so from then on the folders hold exactly the files the project
        // holds (the backup among them), the set the zlib floors work on.
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(memory.get(), projects.c_str())) ||
            hlib_failed(project.saveWithMemory("bench.qzf")) || hlib_failed(project.loadWithMemory("bench.qzf"))) {
            return;
        }
        for (const auto& folder : folders) {
            const QDir dir(QString::fromStdString(folder.second));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                files.push_back(benchReadFile(dir.filePath(name)));
                paths.push_back(dir.filePath(name).toStdString());
                names.push_back(name.toStdString());
                folderOf.push_back(folderCount);
                totalBytes += static_cast<std::int64_t>(files.back().size());
            }
            ++folderCount;
        }
        projectBytes = static_cast<std::int64_t>(benchReadFile(QString::fromStdString(projects + "/bench.qzf")).size());
        ok = true;
    }
    ~BenchSetup()
    {
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
};

BenchSetup& benchSetup()
{
    static BenchSetup setup;
    return setup;
}

void benchCounters(benchmark::State& state, const BenchSetup& s)
{
    state.SetBytesProcessed(state.iterations() * s.totalBytes);
    state.counters["files"] = static_cast<double>(s.files.size());
    state.counters["content_bytes"] = static_cast<double>(s.totalBytes);
    state.counters["project_bytes"] = static_cast<double>(s.projectBytes);
}

std::vector<std::uint8_t> benchDeflate(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(data.size())) + 64);
    z_stream zs{};
    (void)deflateInit2(&zs, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    (void)deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    (void)deflateEnd(&zs);
    return out;
}

bool benchWriteAll(int fd, const std::uint8_t* p, std::size_t n)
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

// Writes one file as every save must: a temporary name, flushed, renamed
// over the target, the folder flushed (durable), or plainly.
bool benchWriteFile(const std::string& dir, int dirFd, const std::string& name, const std::uint8_t* p, std::size_t n,
                    bool durable)
{
    const std::string target = dir + "/" + name;
    const std::string temp = durable ? dir + "/." + name + ".tmp" : target;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = benchWriteAll(fd, p, n);
    if (durable) {
        ok = ::fsync(fd) == 0 && ok;
    }
    ok = ::close(fd) == 0 && ok;
    if (durable) {
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0 && ::fsync(dirFd) == 0;
    }
    return ok;
}

std::vector<std::uint8_t> benchReadPath(const std::string& path)
{
    std::vector<std::uint8_t> out;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
            if (r <= 0) {
                break;
            }
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
    }
    (void)::close(fd);
    return out;
}

// Milliseconds fn takes.
template <typename Fn>
double benchMs(Fn fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Times of the product and of its floors, summed over the iterations.
struct BenchTimes {
    double product = 0;
    double floor = 0;
    double plain = 0;
    bool ok = true;
};

// One iteration: the product (timed), then, with the framework's clock
// stopped, the durable floor and the plain floor; the plain floor's data is
// then put on the disk, so that it does not weigh on the next product run.
template <typename Product, typename Floor>
void benchIteration(benchmark::State& state, BenchTimes* t, int syncFd, Product product, Floor floor)
{
    t->product += benchMs([&] { t->ok = product() && t->ok; });
    state.PauseTiming();
    t->floor += benchMs([&] { t->ok = floor(true) && t->ok; });
    t->plain += benchMs([&] { t->ok = floor(false) && t->ok; });
    (void)::syncfs(syncFd);
    state.ResumeTiming();
}

// The product's mean time per iteration beside its floors'.
void benchRatios(benchmark::State& state, const BenchTimes& t)
{
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = t.product / n;
    state.counters["floor_ms"] = t.floor / n;
    state.counters["ratio"] = t.product / t.floor;
    state.counters["plain_floor_ms"] = t.plain / n;
    state.counters["ratio_plain"] = t.product / t.plain;
}

// The files of every project folder, by folder and name; the memory's own
// backup in "Current" (written anew by every save, with the save's time
// stamp) is left out.
std::map<std::string, std::vector<std::uint8_t>> benchFolderContents()
{
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const auto& folder : MMSFUNC::ProjectFolders::makeFolderMap()) {
        const QDir dir(QString::fromStdString(folder.second));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (folder.first == "Current" && name == QLatin1String(MMSFUNC::ProjectFolders::kBackupFileName)) {
                continue;
            }
            all[folder.first + "/" + name.toStdString()] = benchReadFile(dir.filePath(name));
        }
    }
    return all;
}

// A save of the whole memory and folders. Checked first: the save succeeds
// and loading what it wrote gives back every saved file. Floors: reading
// the same files, deflating each and writing the packed bytes to one file
// (durable, or plainly).
void BM_ProjectSave(benchmark::State& state)
{
    BenchSetup& s = benchSetup();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    {
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(s.memory.get(), s.projects.c_str())) ||
            hlib_failed(project.saveWithMemory("save.qzf"))) {
            state.SkipWithError("the save fails");
            return;
        }
        const auto before = benchFolderContents();
        MMSFUNC::ProjectFile back;
        if (hlib_failed(back.initialize(s.memory.get(), s.projects.c_str())) ||
            hlib_failed(back.loadWithMemory("save.qzf")) || benchFolderContents() != before ||
            before.size() + 1 != s.files.size()) {
            state.SkipWithError("what the save wrote does not load back to the same files");
            return;
        }
    }
    const std::string floorDir = s.root + "/floor";
    (void)fsw_makeDirTree(floorDir.c_str());
    const int dirFd = ::open(floorDir.c_str(), O_RDONLY | O_DIRECTORY);
    auto floorRun = [&](bool durable) {
        std::vector<std::uint8_t> packed;
        bool ok = true;
        for (std::size_t i = 0; i < s.paths.size(); ++i) {
            const std::vector<std::uint8_t> plain = benchReadPath(s.paths[i]);
            const std::vector<std::uint8_t> z = benchDeflate(plain);
            ok = ok && !z.empty() && plain.size() == s.files[i].size();
            packed.insert(packed.end(), z.begin(), z.end());
        }
        return benchWriteFile(floorDir, dirFd, "floor.qzf", packed.data(), packed.size(), durable) && ok;
    };
    BenchTimes times;
    for (auto _ : state) {
        benchIteration(state, &times, dirFd,
                       [&] {
                           MMSFUNC::ProjectFile project;
                           return hlib_succeeded(project.initialize(s.memory.get(), s.projects.c_str())) &&
                                  hlib_succeeded(project.saveWithMemory("save.qzf"));
                       },
                       floorRun);
        if (!times.ok) {
            state.SkipWithError("the save or its floor failed");
            break;
        }
    }
    benchRatios(state, times);
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    benchCounters(state, s);
}

// A load of the project with its memory. Checked first: the load succeeds
// and leaves every project folder with exactly the files saved. Floors:
// inflating every file and writing it (durable as an extraction must, or
// plainly).
void BM_ProjectLoad(benchmark::State& state)
{
    BenchSetup& s = benchSetup();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    {
        const auto before = benchFolderContents();
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(s.memory.get(), s.projects.c_str())) ||
            hlib_failed(project.loadWithMemory("bench.qzf")) || benchFolderContents() != before ||
            before.size() + 1 != s.files.size()) {
            state.SkipWithError("the load fails or does not restore the saved files");
            return;
        }
    }
    std::vector<std::vector<std::uint8_t>> packed;
    for (const auto& data : s.files) {
        packed.push_back(benchDeflate(data));
    }
    // The floor's files go into as many folders as the project's, under the
    // same names.
    const std::string floorDir = s.root + "/floor";
    std::vector<std::string> dirs;
    for (std::size_t f = 0; f < s.folderCount; ++f) {
        dirs.push_back(floorDir + "/" + std::to_string(f));
        (void)fsw_makeDirTree(dirs.back().c_str());
    }
    const int rootFd = ::open(floorDir.c_str(), O_RDONLY | O_DIRECTORY);
    auto floorRun = [&](bool durable) {
        std::vector<std::uint8_t> plain;
        std::vector<int> open;
        bool ok = true;
        for (std::size_t i = 0; i < packed.size(); ++i) {
            plain.resize(s.files[i].size() + 1);
            z_stream zs{};
            (void)inflateInit2(&zs, 15);
            zs.next_in = const_cast<Bytef*>(packed[i].data());
            zs.avail_in = static_cast<uInt>(packed[i].size());
            zs.next_out = plain.data();
            zs.avail_out = static_cast<uInt>(plain.size());
            ok = inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.total_out == s.files[i].size() && ok;
            (void)inflateEnd(&zs);
            const std::string& dir = dirs[s.folderOf[i]];
            const std::string target = dir + "/" + (durable ? "." + s.names[i] + ".tmp" : s.names[i]);
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ok = fd >= 0 && benchWriteAll(fd, plain.data(), zs.total_out) && ok;
            if (durable && fd >= 0) {
                open.push_back(fd);
            } else if (fd >= 0) {
                ok = ::close(fd) == 0 && ok;
            }
        }
        if (durable) {
            // Every file flushed and renamed into place, then every folder
            // flushed once.
            for (std::size_t i = 0; i < open.size(); ++i) {
                ok = ::fsync(open[i]) == 0 && ok;
                ok = ::close(open[i]) == 0 && ok;
                const std::string& dir = dirs[s.folderOf[i]];
                ok = ::rename((dir + "/." + s.names[i] + ".tmp").c_str(), (dir + "/" + s.names[i]).c_str()) == 0 && ok;
            }
            for (const std::string& dir : dirs) {
                const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ok = fd >= 0 && ::fsync(fd) == 0 && ok;
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
        return ok;
    };
    BenchTimes times;
    for (auto _ : state) {
        benchIteration(state, &times, rootFd,
                       [&] {
                           MMSFUNC::ProjectFile project;
                           return hlib_succeeded(project.initialize(s.memory.get(), s.projects.c_str())) &&
                                  hlib_succeeded(project.loadWithMemory("bench.qzf"));
                       },
                       floorRun);
        if (!times.ok) {
            state.SkipWithError("the load or its floor failed");
            break;
        }
    }
    benchRatios(state, times);
    if (rootFd >= 0) {
        ::close(rootFd);
    }
    benchCounters(state, s);
}

void BM_ZlibDeflateSameBytes(benchmark::State& state)
{
    BenchSetup& s = benchSetup();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        for (const auto& data : s.files) {
            benchmark::DoNotOptimize(benchDeflate(data).size());
        }
    }
    benchCounters(state, s);
}

void BM_ZlibInflateSameBytes(benchmark::State& state)
{
    BenchSetup& s = benchSetup();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<std::vector<std::uint8_t>> packed;
    std::size_t largest = 0;
    for (const auto& data : s.files) {
        packed.push_back(benchDeflate(data));
        largest = data.size() > largest ? data.size() : largest;
    }
    std::vector<std::uint8_t> plain(largest + 1);
    for (auto _ : state) {
        for (const auto& data : packed) {
            z_stream zs{};
            (void)inflateInit2(&zs, 15);
            zs.next_in = const_cast<Bytef*>(data.data());
            zs.avail_in = static_cast<uInt>(data.size());
            zs.next_out = plain.data();
            zs.avail_out = static_cast<uInt>(plain.size());
            (void)inflate(&zs, Z_FINISH);
            (void)inflateEnd(&zs);
            benchmark::DoNotOptimize(zs.total_out);
        }
    }
    benchCounters(state, s);
}

}  // namespace

BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibDeflateSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
