// libFuzzer target over the checks a file dropped onto the editor passes
// before a library bank gets it: arbitrary bytes as the dropped file. What
// is accepted must have been copied byte for byte and must open as a
// library file; what is refused leaves nothing behind.
//
// Runs on the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh): the item information field and the Mixing,
// Processing and FX fields into which a library item reads its channels.

#include "ZorvanDroppedFile.h"

#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "ThreadRepository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FdfWorld {
    std::unique_ptr<TMS::TMSInitializer> os;
    std::unique_ptr<DeviceControl::MMSMutex> lock;
    std::unique_ptr<MMS::Field> fields[3];
    std::string desk;
    std::string staging;
};

FdfWorld* g_fdf = nullptr;

// At exit, before the leak check: the memory fields keep their trees in
// blocks that only offsets reach, so they are ended, not left to the
// process's end.
void fdfTearDown()
{
    if (g_fdf == nullptr) {
        return;
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    for (auto& field : g_fdf->fields) {
        field.reset();
    }
    if (!g_fdf->desk.empty()) {
        (void)std::remove((g_fdf->desk + "/dropped.qzp").c_str());
        (void)::rmdir(g_fdf->desk.c_str());
    }
    if (!g_fdf->staging.empty()) {
        (void)::rmdir(g_fdf->staging.c_str());
    }
    g_fdf->lock.reset();
    g_fdf->os.reset();
    delete g_fdf;
    g_fdf = nullptr;
}

std::string fdfMakeFolder(const char* pattern)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + pattern;
    if (::mkdtemp(&path[0]) == nullptr) {
        std::abort();
    }
    return path;
}

bool fdfReadFile(const std::string& path, std::vector<std::uint8_t>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    out->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out->insert(out->end(), buffer, buffer + n);
    }
    std::fclose(f);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* top = std::getenv("ZV_SOURCE_DIR");
    if (top == nullptr || *top == '\0') {
        std::fprintf(stderr, "ZV_SOURCE_DIR is not set\n");
        std::abort();
    }
    const std::string dir = std::string(top) + "/data/QZ6/Descriptor";
    g_fdf = new FdfWorld;
    g_fdf->os = std::make_unique<TMS::TMSInitializer>();
    g_fdf->lock = std::make_unique<DeviceControl::MMSMutex>();
    MMSFUNC::FieldFactory::setDescriptorFolder(dir.c_str());
    MMSFUNC::installLibraryRulesForQZ();
    const char* const rows[3][2] = {{"Mixing", "mms_Mixing.xml"}, {"Processing", "mms_Processing.xml"},
                                    {"FX", "mms_FX.xml"}};
    MMS::Field* table[18] = {};
    for (int i = 0; i < 3; ++i) {
        g_fdf->fields[i] = std::make_unique<MMS::Field>(nullptr, g_fdf->lock.get());
        const auto n = static_cast<std::uint32_t>(std::strlen(rows[i][0]) + 1);
        if (MMS::loadDefinitionFile(g_fdf->fields[i].get(), rows[i][0], n, rows[i][0], n, dir.c_str(),
                                    static_cast<std::uint32_t>(dir.size() + 1), rows[i][1],
                                    static_cast<std::uint32_t>(std::strlen(rows[i][1]) + 1),
                                    MMS::LOAD_START) != 0) {
            std::fprintf(stderr, "cannot load %s from %s\n", rows[i][1], dir.c_str());
            std::abort();
        }
        table[i] = g_fdf->fields[i].get();
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    // The tear-down is registered once the world stands: the statics it
    // uses are made by then, so they are destroyed only after it ran.
    (void)std::atexit(&fdfTearDown);
    // ZV_DROP_MAKE_SEEDS=<folder>: writes the seed corpus there (library
    // files of an input channel and of a Mix, as the console stores them)
    // and ends.
    if (const char* seeds = std::getenv("ZV_DROP_MAKE_SEEDS")) {
        MMSFUNC::FieldCollectionForQZ fields;
        const char* const kinds[2][2] = {{"CH", "library_input"}, {"MX", "library_mix"}};
        for (const auto& k : kinds) {
            MMSFUNC::LibraryItemImplForQZ item;
            const std::string file = std::string(k[1]) + ".qzp";
            if (item.init(&fields, seeds) != 0 ||
                item.store(k[0], 1, file.c_str(), "Seed", "comment", "Vocal", "owner", 0) != 0) {
                std::fprintf(stderr, "cannot write the seed %s\n", file.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
    g_fdf->desk = fdfMakeFolder("fuzz-drop-desk-XXXXXX");
    g_fdf->staging = fdfMakeFolder("fuzz-drop-stage-XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using ZORVAN::ZorvanDroppedFile;
    const std::string dropped = g_fdf->desk + "/dropped.qzp";
    {
        FILE* f = std::fopen(dropped.c_str(), "wb");
        if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) {
            std::abort();
        }
        std::fclose(f);
    }
    const std::string name = "0123456789ABCDEF0123456789ABCDEF.qzp";
    const std::string staged = g_fdf->staging + "/" + name;
    ZorvanDroppedFile::Identity copied;
    const ZorvanDroppedFile::Verdict verdict = ZorvanDroppedFile::stage(dropped, g_fdf->staging, name, &copied);
    struct stat st {};
    const bool left = ::lstat(staged.c_str(), &st) == 0;
    if (verdict == ZorvanDroppedFile::Verdict::Accepted) {
        // Stored only what opens, byte for byte what was dropped.
        std::vector<std::uint8_t> bytes;
        if (!left || !fdfReadFile(staged, &bytes) || bytes.size() != size ||
            (size > 0 && std::memcmp(bytes.data(), data, size) != 0) ||
            !ZorvanDroppedFile::opensAsLibraryFile(g_fdf->staging, name) ||
            !ZorvanDroppedFile::isSameFile(dropped, copied)) {
            __builtin_trap();
        }
        (void)::unlink(staged.c_str());
    } else if (left) {
        __builtin_trap();  // a refused file left a copy behind
    }
    // Whatever was dropped is still there, unchanged in size.
    if (::lstat(dropped.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != size) {
        __builtin_trap();
    }
    return 0;
}
