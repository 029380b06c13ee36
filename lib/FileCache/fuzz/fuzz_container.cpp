// libFuzzer target over the container reader with its block factories and
// over "#FILE" extraction into a temporary folder (below $TMPDIR, removed at
// the end of the run). Built by build.sh with clang; the tests replay its
// seeds.
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "zv_temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FuzzPaths {
    std::string root;
    std::string input;
    std::string dest;
};

FuzzPaths& fuzzScratch() {
    static FuzzPaths paths;
    return paths;
}

// At exit: the scratch folder goes with whatever the last input left in it.
void fuzzRemoveScratch() {
    if (!fuzzScratch().root.empty()) {
        (void)fsw_removeOwnTree(fuzzScratch().root.c_str());
        fuzzScratch().root.clear();
    }
}

// The scratch folder of the run, below the system's temporary folder; each
// input extracts into a folder of its own below it, made afresh and removed
// whole afterwards (whatever modes the extracted blocks gave its files), so
// no input meets an earlier one's files and a crash reproduces from its input
// alone.
const FuzzPaths& fuzzPaths() {
    static const bool made = [] {
        FuzzPaths& p = fuzzScratch();
        p.root = zvMakeTempDir("fcache_fuzz");
        if (p.root.empty()) {
            std::abort();
        }
        (void)std::atexit(&fuzzRemoveScratch);
        p.input = p.root + "/input.bin";
        p.dest = p.root + "/dest";
        return true;
    }();
    (void)made;
    return fuzzScratch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = FILECACHE::MBDFFileBlock::registerFactory() == 0;
    (void)registered;
    const FuzzPaths& paths = fuzzPaths();

    // The in-memory parser.
    {
        FILECACHE::MBDFAbstractBlock block;
        std::size_t consumed = 0;
        if (block.readFromBuffer(data, size, &consumed) == 0 && consumed > size) {
            std::abort();
        }
    }

    // A fresh, empty extraction folder for this input.
    if (fsw_makeDir(paths.dest.c_str()) != 0) {
        std::abort();  // a folder the last input left could not be removed
    }

    FILE* f = std::fopen(paths.input.c_str(), "wb");
    if (f == nullptr) {
        (void)fsw_removeOwnTree(paths.dest.c_str());
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);

    for (const bool withBodies : {false, true}) {
        FILECACHE::MBDF m;
        if (m.load(paths.input.c_str(), withBodies, nullptr, nullptr) != 0) {
            continue;
        }
        for (auto it = m.begin(); it != m.end(); ++it) {
            FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(m, it);
            if (block == nullptr) {
                continue;
            }
            const std::string relative = block->getRelativePath();
            FILECACHE::FileAccessor accessor;
            if (m.openAt(&accessor, it) == 0) {
                (void)block->extract(paths.dest.c_str(), &accessor);
            }
            if (block->hasBody()) {
                (void)block->writeFile(paths.dest.c_str());
            }
        }
        // Saving a loaded container copies every block it did not hold.
        (void)m.save((paths.root + "/resaved.bin").c_str(), nullptr, nullptr);
    }
    if (fsw_removeOwnTree(paths.dest.c_str()) != 0) {
        std::abort();  // the next input would meet this one's files
    }
    return 0;
}
