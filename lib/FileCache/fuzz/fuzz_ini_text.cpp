// libFuzzer target over the settings-file reader (FILECACHE::IniFile):
// arbitrary bytes as a settings text, read from memory (loadText), through
// the chunk reader (loadFrom) in whole chunks and in chunks cut short where
// the input decides, and from a file (load). Every way reads the same
// result, the same entries and the same cut values; a reader that ends or
// fails before the declared size, or a size beyond the bound, is refused.
// What a save writes of the entries loads back equal, with no value cut:
// written in place into the open file (the longer old text covered with
// line ends), and through a temporary file that replaces the file (for one
// input in four: the first byte's bits 1 and 2 set). The file
// lives in a scratch folder below $TMPDIR, removed at the end of the run.
// Built by build-ini-text.sh with clang; the tests replay its seeds.
#include "fcache_IniFile.h"
#include "fsw.h"
#include "zv_temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using FILECACHE::IniFile;

std::string& fitScratch() {
    static std::string root;
    return root;
}

// At exit: the scratch folder goes with the file in it.
void fitRemoveScratch() {
    if (!fitScratch().empty()) {
        (void)fsw_removeOwnTree(fitScratch().c_str());
        fitScratch().clear();
    }
}

const std::string& fitFolder() {
    static const bool made = [] {
        fitScratch() = zvMakeTempDir("ini_fuzz");
        if (fitScratch().empty()) {
            std::abort();
        }
        (void)std::atexit(&fitRemoveScratch);
        return true;
    }();
    (void)made;
    return fitScratch();
}

[[noreturn]] void fitFail(const char* what) {
    std::fprintf(stderr, "settings reader: %s\n", what);
    __builtin_trap();
}

// Hands the input over as a reader of a file does: from the start, in
// order. A cut reader hands over fewer bytes than asked where the input's
// own bytes say so (never less than one), after a first read handed over
// whole; a reader with an end stops handing over bytes there (count 0), and
// a failing one fails there.
class FitReader {
public:
    enum Mode { kWhole, kCut, kEndsAt, kFailsAt };
    FitReader(const std::uint8_t* data, std::size_t size, Mode mode, std::size_t stop = 0)
        : m_data(data), m_size(size), m_mode(mode), m_stop(stop) {}

    bool operator()(void* buffer, std::uint32_t want, std::uint32_t* count) {
        if (buffer == nullptr || count == nullptr || want == 0) {
            fitFail("a read asked for nothing");
        }
        std::size_t n = want;
        if (m_mode == kCut && m_done > 0) {
            // A length from the byte at the current position.
            n = 1 + m_data[m_done % m_size] % want;
        }
        if ((m_mode == kEndsAt || m_mode == kFailsAt) && m_done + n > m_stop) {
            if (m_done >= m_stop) {
                *count = 0;
                return m_mode == kEndsAt;
            }
            n = m_stop - m_done;
        }
        if (n > m_size - m_done) {
            n = m_size - m_done;
        }
        if (n > 0) {
            std::memcpy(buffer, m_data + m_done, n);
        }
        m_done += n;
        *count = static_cast<std::uint32_t>(n);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    Mode m_mode;
    std::size_t m_stop;
    std::size_t m_done = 0;
};

HResult fitLoadFrom(IniFile& ini, const std::uint8_t* data, std::size_t size, std::uint64_t declared,
                    FitReader::Mode mode, std::size_t stop = 0) {
    FitReader reader(data, size, mode, stop);
    return ini.loadFrom(declared, [&reader](void* buffer, std::uint32_t want, std::uint32_t* count) {
        return reader(buffer, want, count);
    });
}

// Whether b read what a read: result, entries, and (with marks) the cut
// mark of each key.
void fitSame(const char* what, HResult ra, const IniFile& a, HResult rb, const IniFile& b, bool marks = true) {
    if (ra != rb) {
        std::fprintf(stderr, "%s: result %08x, the text's %08x\n", what, rb, ra);
        fitFail("another result");
    }
    if (a.getEntries() != b.getEntries()) {
        std::fprintf(stderr, "%s: %zu entries, the text's %zu\n", what, b.getEntryCount(), a.getEntryCount());
        fitFail("other entries");
    }
    if (!marks) {
        return;
    }
    for (const auto& entry : a.getEntries()) {
        const char* section = entry.first.first.c_str();
        const char* key = entry.first.second.c_str();
        if (a.isValueCut(section, key) != b.isValueCut(section, key)) {
            std::fprintf(stderr, "%s: [%s] %s\n", what, section, key);
            fitFail("another cut mark");
        }
    }
}

bool fitWriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

// A fresh reader of the scratch file: what it loads must be what was saved.
void fitLoadsBack(const char* what, const IniFile& saved) {
    IniFile back;
    if (back.init(fitFolder().c_str(), IniFile::kFile, "fuzz.ini") != 0 || back.load() != 0) {
        std::fprintf(stderr, "%s\n", what);
        fitFail("a saved file does not load");
    }
    fitSame(what, 0, saved, 0, back, false);
    for (const auto& entry : back.getEntries()) {
        if (back.isValueCut(entry.first.first.c_str(), entry.first.second.c_str())) {
            std::fprintf(stderr, "%s: [%s] %s\n", what, entry.first.first.c_str(), entry.first.second.c_str());
            fitFail("a saved value loads cut");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile text;
    const HResult r = text.loadText(size > 0 ? data : nullptr, size);
    if (r != 0 && r != 0x80000000u) {
        fitFail("a result other than 0 or 0x80000000");
    }

    // Through the chunk reader.
    {
        IniFile whole;
        fitSame("whole chunks", r, text, fitLoadFrom(whole, data, size, size, FitReader::kWhole), whole);
        IniFile cut;
        fitSame("chunks cut short", r, text, fitLoadFrom(cut, data, size, size, FitReader::kCut), cut);
        // A reader that ends or fails before the declared size.
        const std::size_t stop = size > 0 ? data[size - 1] % (size + 1) : 0;
        IniFile ends;
        if (fitLoadFrom(ends, data, size, static_cast<std::uint64_t>(size) + 1, FitReader::kEndsAt, stop) !=
            0x80000000u) {
            fitFail("a reader that ends early is taken");
        }
        if (size > 0) {
            IniFile fails;
            if (fitLoadFrom(fails, data, size, size, FitReader::kFailsAt, stop % size) != 0x80000000u) {
                fitFail("a reader that fails is taken");
            }
        }
        IniFile huge;
        if (huge.loadFrom(IniFile::kMaxFileSize + 1, [](void*, std::uint32_t, std::uint32_t*) -> bool {
                fitFail("a size beyond the bound is read");
            }) != 0x80000000u) {
            fitFail("a size beyond the bound is taken");
        }
    }

    // From the file, then saved and loaded back.
    const std::string path = fitFolder() + "/fuzz.ini";
    if (!fitWriteFile(path, data, size)) {
        std::abort();
    }
    IniFile file;
    if (file.init(fitFolder().c_str(), IniFile::kFile, "fuzz.ini") != 0) {
        std::abort();
    }
    fitSame("the file", r, text, file.load(), file);
    const bool bom = size > 0 && (data[0] & 1) != 0;
    // In place: the file held open, the input's text under it.
    if (file.open(FILECACHE::kModeOpenExisting) != 0) {
        std::abort();
    }
    if (file.save(bom) != 0) {
        fitFail("a save in place failed");
    }
    (void)file.close();
    fitLoadsBack("saved in place", file);
    // Through a temporary file, for one input in four (the file and its
    // folder are flushed to the disk: most of an input's time).
    if (size > 0 && (data[0] & 6) == 6) {
        if (file.save(!bom) != 0) {
            fitFail("a save failed");
        }
        fitLoadsBack("saved", file);
    }
    return 0;
}
