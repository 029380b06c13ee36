// Save and load of a project-like container of "#FILE" blocks (20 MiB of
// content, compression level 6) against plain zlib deflate/inflate of the
// same bytes with the same settings (window bits 15, memory level 9); the
// save also with a counting fault-injection plan installed.
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "fsw_faultinject.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The containers and the zlib baselines all work on these 20 files of 1 MiB, 20,971,520 bytes in
// all. Every rate is computed from that figure, so changing it here keeps the results comparable.
constexpr int kBenchFiles = 20;
// Must stay a multiple of 16, because the generator copies whole 16-byte records and would write
// past the end of the buffer on a partial one.
constexpr std::size_t kBenchFileSize = 1024 * 1024;

// A folder of project-like files: parameter tables (repeating records with
// drifting values) mixed with some noise, so that deflate has work to do.
struct BenchProject {
    // Temporary directory that holds everything the benchmarks write: the source files, the
    // containers and the extracted copies.
    std::string root;
    std::string folder;
    // The bytes of each file stay in memory in file order. They are the input of the zlib
    // benchmarks and the reference against which extracted files are compared.
    std::vector<std::vector<std::uint8_t>> contents;

    BenchProject() {
        // A writable array is needed here, since mkdtemp replaces the six X characters in place
        // with the name it chose.
        char pattern[] = "/tmp/bench_fcacheXXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        root = pattern;
        folder = root + "/project";
        (void)fsw_makeDirTree(folder.c_str());
        // The fixed seed makes the content the same on every run, so compression work can be
        // compared between runs. It is not reset per file, so the noise carries on from one file
        // to the next.
        std::uint32_t seed = 12345;
        for (int f = 0; f < kBenchFiles; ++f) {
            std::vector<std::uint8_t> data(kBenchFileSize);
            for (std::size_t i = 0; i < data.size(); i += 16) {
                seed = seed * 1103515245u + 12345u;
                // One record is a counter, a slowly cycling value, a noise byte and a constant. At
                // i = 272 the counter is 17 and the second value is 0x3F800000 + 0x10, as 272 &
                // 0xFF is 16. Since i moves in steps of 16, that second value repeats every 16
                // records.
                const std::uint32_t values[4] = {static_cast<std::uint32_t>(i / 16), 0x3F800000u + static_cast<std::uint32_t>(i & 0xFF),
                                                 seed >> 24, 0x00010002u};
                std::memcpy(data.data() + i, values, 16);
            }
            const std::string path = folder + "/file" + std::to_string(f) + ".dat";
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(data.data(), 1, data.size(), out);
            std::fclose(out);
            contents.push_back(std::move(data));
        }
    }
    // Removal starts at the root, not at the project folder, because the containers and the
    // extracted files lie beside that folder.
    ~BenchProject() { (void)fsw_removeDir(root.c_str(), true); }
};

// The project is created on the first call and shared by all benchmarks here. Each one fetches it
// before its timed loop, so generating and writing the files is not measured.
BenchProject& benchProject() {
    static BenchProject project;
    return project;
}

void buildContainer(FILECACHE::MBDF* m, const BenchProject& p) {
    const std::uint8_t id[16] = {1};
    (void)m->create("ProjectFile", "QZ", 0x56010000u, id, sizeof id);
    for (int f = 0; f < kBenchFiles; ++f) {
        FILECACHE::MBDFFileBlock block;
        const std::string name = "file" + std::to_string(f) + ".dat";
        // The 6 has to match the level given to deflateInit2 in the zlib benchmarks, or the
        // comparison loses its meaning. A block is added only after its setup returned 0; any
        // failure aborts, as a container with fewer blocks would give a wrong rate.
        if (block.setup("Data", false, p.folder.c_str(), name.c_str(), false, 6, 0, 0) != 0 ||
            m->addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block) != 0) {
            std::abort();
        }
    }
}

void BM_ContainerSave(benchmark::State& state) {
    BenchProject& p = benchProject();
    FILECACHE::MBDF m;
    // Built once outside the loop, so an iteration covers the save alone. Each save goes to the
    // same path.
    buildContainer(&m, p);
    const std::string path = p.root + "/save.qzf";
    // The timed call succeeds and writes the container.
    if (m.save(path.c_str(), nullptr, nullptr) != 0 || FILECACHE::getFileSize(path.c_str()) == 0) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        if (m.save(path.c_str(), nullptr, nullptr) != 0) {
            state.SkipWithError("save failed");
        }
    }
    // Counts uncompressed content, 20 MiB per iteration, not the size of the container. The zlib
    // benchmarks count the same way.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFiles * kBenchFileSize));
}

// The same save with a fault-injection plan installed that counts every
// file step and fails none: the price of the seam when a test driver uses
// it. BM_ContainerSave is the same save with no plan installed.
void BM_ContainerSaveCountingPlan(benchmark::State& state) {
    BenchProject& p = benchProject();
    FILECACHE::MBDF m;
    buildContainer(&m, p);
    const std::string path = p.root + "/counted.qzf";
    // Declared before the scope that receives its address, so it is destroyed after the scope has
    // ended.
    fsw_faultPlan plan;
    plan.pathPrefix = p.root;
    FswFaultScope scope(&plan);
    // Without an installed plan this would measure the same thing as the plain save, so the
    // benchmark is skipped instead of reporting a misleading number.
    if (!scope.installed()) {
        state.SkipWithError("built without file fault injection");
        return;
    }
    // The timed call succeeds and its steps are counted.
    if (m.save(path.c_str(), nullptr, nullptr) != 0 || plan.steps.load() == 0 ||
        FILECACHE::getFileSize(path.c_str()) == 0) {
        state.SkipWithError("counted save failed");
        return;
    }
    for (auto _ : state) {
        if (m.save(path.c_str(), nullptr, nullptr) != 0) {
            state.SkipWithError("save failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFiles * kBenchFileSize));
}

void BM_ContainerLoadExtract(benchmark::State& state) {
    BenchProject& p = benchProject();
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    const std::string path = p.root + "/load.qzf";
    {
        // The inner block ends the life of the saving container, so the loads below start from the
        // file with a new object.
        FILECACHE::MBDF m;
        buildContainer(&m, p);
        (void)m.save(path.c_str(), nullptr, nullptr);
    }
    const std::string dest = p.root + "/extracted";
    // Untimed rehearsal of the loop body. It stops at the first block that is not a file block,
    // cannot be opened or does not extract.
    auto loadExtract = [&]() {
        FILECACHE::MBDF m;
        if (m.load(path.c_str(), false, nullptr, nullptr) != 0) {
            return false;
        }
        for (auto it = m.begin(); it != m.end(); ++it) {
            FILECACHE::FileAccessor accessor;
            FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(m, it);
            // The order matters: openAt prepares the accessor for this block, and extract then
            // reads through it.
            if (block == nullptr || m.openAt(&accessor, it) != 0 || block->extract(dest.c_str(), &accessor) != 0) {
                return false;
            }
        }
        return true;
    };
    // The timed call succeeds and writes every file back as it was.
    if (!loadExtract()) {
        state.SkipWithError("load or extract failed");
        return;
    }
    for (int f = 0; f < kBenchFiles; ++f) {
        const std::string out = dest + "/file" + std::to_string(f) + ".dat";
        // The extra byte exposes a file that is too long: it would yield 1,048,577 bytes and fail
        // the comparison, while a correct one yields 1,048,576.
        std::vector<std::uint8_t> back(kBenchFileSize + 1);
        FILE* in = std::fopen(out.c_str(), "rb");
        // A file that cannot be opened counts as zero bytes, so it is reported as a difference
        // below.
        const std::size_t n = in != nullptr ? std::fread(back.data(), 1, back.size(), in) : 0;
        if (in != nullptr) {
            std::fclose(in);
        }
        back.resize(n);
        if (back != p.contents[static_cast<std::size_t>(f)]) {
            state.SkipWithError("an extracted file differs from the stored one");
            return;
        }
    }
    // Each iteration includes constructing and destroying the container as well as writing the 20
    // files, which replace those left by the check.
    for (auto _ : state) {
        FILECACHE::MBDF m;
        if (m.load(path.c_str(), false, nullptr, nullptr) != 0) {
            state.SkipWithError("load failed");
        }
        for (auto it = m.begin(); it != m.end(); ++it) {
            FILECACHE::FileAccessor accessor;
            FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(m, it);
            if (block == nullptr || m.openAt(&accessor, it) != 0 || block->extract(dest.c_str(), &accessor) != 0) {
                state.SkipWithError("extract failed");
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFiles * kBenchFileSize));
}

void BM_ZlibDeflate(benchmark::State& state) {
    BenchProject& p = benchProject();
    std::vector<std::uint8_t> out(compressBound(kBenchFileSize) + 64);
    for (auto _ : state) {
        for (const auto& data : p.contents) {
            // Zero initialisation leaves the allocator pointers null, which tells zlib to use its
            // default allocators.
            z_stream zs{};
            deflateInit2(&zs, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
            // The cast only satisfies zlib's non-const input pointer; deflate does not modify its
            // input.
            zs.next_in = const_cast<Bytef*>(data.data());
            zs.avail_in = static_cast<uInt>(data.size());
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, Z_FINISH);
            deflateEnd(&zs);
            // The total lives in the z_stream itself, so it can still be read after deflateEnd.
            benchmark::DoNotOptimize(zs.total_out);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFiles * kBenchFileSize));
}

void BM_ZlibInflate(benchmark::State& state) {
    BenchProject& p = benchProject();
    std::vector<std::vector<std::uint8_t>> packed;
    for (const auto& data : p.contents) {
        std::vector<std::uint8_t> out(compressBound(kBenchFileSize) + 64);
        z_stream zs{};
        deflateInit2(&zs, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
        zs.next_in = const_cast<Bytef*>(data.data());
        zs.avail_in = static_cast<uInt>(data.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, Z_FINISH);
        // Trimmed to the compressed length, so that inflate is later given exactly the stream and
        // no unused tail.
        out.resize(zs.total_out);
        deflateEnd(&zs);
        packed.push_back(std::move(out));
    }
    std::vector<std::uint8_t> plain(kBenchFileSize);
    for (auto _ : state) {
        for (const auto& data : packed) {
            z_stream zs{};
            // The window must be at least as large as the one used for packing, 15 bits in both.
            // The input is set afterwards because the stream header is parsed by inflate, not
            // here.
            inflateInit2(&zs, 15);
            zs.next_in = const_cast<Bytef*>(data.data());
            zs.avail_in = static_cast<uInt>(data.size());
            zs.next_out = plain.data();
            zs.avail_out = static_cast<uInt>(plain.size());
            inflate(&zs, Z_FINISH);
            inflateEnd(&zs);
            benchmark::DoNotOptimize(zs.total_out);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBenchFiles * kBenchFileSize));
}

}  // namespace

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerSaveCountingPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoadExtract)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
