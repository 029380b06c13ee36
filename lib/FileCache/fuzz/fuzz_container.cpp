// libFuzzer target over the container reader with its block factories and
// over "#FILE" extraction into a temporary folder. Built by build.sh with
// clang; not part of the CMake build.
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

struct FuzzPaths {
    std::string root;
    std::string input;
    std::string dest;
};

const FuzzPaths& fuzzPaths() {
    static const FuzzPaths paths = [] {
        char pattern[] = "/tmp/fcache_fuzzXXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        FuzzPaths p;
        p.root = pattern;
        p.input = p.root + "/input.bin";
        p.dest = p.root + "/dest";
        return p;
    }();
    return paths;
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

    FILE* f = std::fopen(paths.input.c_str(), "wb");
    if (f == nullptr) {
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
    (void)fsw_removeDir(paths.dest.c_str(), true);
    return 0;
}
