// libFuzzer target over unpacking a folder archive (ArchiveFile load and
// extract) into a destination that holds symbolic links: to a file and a
// folder outside it, a dangling one, one to the destination itself and one
// inside a subfolder. Whatever the archive holds:
// - nothing outside the destination changes, and every link stays as it was;
// - a failed unpack leaves the destination exactly as before (names, kinds,
//   contents, modes);
// - a complete one adds only files and folders of the user alone (no group
//   or other permission) and leaves no temporary or kept file behind.
// A breach aborts. Everything is written below one scratch folder made under
// $TMPDIR (else /tmp) and removed at exit.
#include "fcache_ArchiveFile.h"
#include "fcache_MBDFFileBlock.h"
#include "zv_temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct FuzzUnpackPaths {
    std::string root;
    std::string outside;
    std::string dest;
};

void fuzzUnpackRemoveScratch();

// Kept for the life of the process (never destroyed): the exit handler
// that removes the scratch folder runs after static destructors.
const FuzzUnpackPaths& fuzzUnpackPaths() {
    static const FuzzUnpackPaths* const paths = [] {
        auto* p = new FuzzUnpackPaths;
        p->root = zvMakeTempDir("fcache_unpack_links");
        if (p->root.empty()) {
            std::abort();
        }
        p->outside = p->root + "/outside";
        p->dest = p->root + "/dest";
        std::atexit(fuzzUnpackRemoveScratch);
        return p;
    }();
    return *paths;
}

void fuzzUnpackRemoveScratch() {
    std::error_code ec;
    fs::remove_all(fuzzUnpackPaths().root, ec);
}

void fuzzUnpackWrite(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::abort();
    }
}

void fuzzUnpackLink(const std::string& target, const std::string& at) {
    if (::symlink(target.c_str(), at.c_str()) != 0) {
        std::abort();
    }
}

// The fresh scene of one input.
void fuzzUnpackMakeScene(const FuzzUnpackPaths& p) {
    std::error_code ec;
    fs::remove_all(p.outside, ec);
    fs::remove_all(p.dest, ec);
    if (::mkdir(p.outside.c_str(), 0700) != 0 || ::mkdir((p.outside + "/dir").c_str(), 0700) != 0 ||
        ::mkdir(p.dest.c_str(), 0700) != 0 || ::mkdir((p.dest + "/sub").c_str(), 0755) != 0) {
        std::abort();
    }
    fuzzUnpackWrite(p.outside + "/secret.txt", "secret");
    fuzzUnpackWrite(p.dest + "/plain.txt", "plain");
    fuzzUnpackWrite(p.dest + "/sub/kept.txt", "kept");
    fuzzUnpackLink(p.outside + "/secret.txt", p.dest + "/link_file");
    fuzzUnpackLink(p.outside + "/dir", p.dest + "/link_dir");
    fuzzUnpackLink(p.outside + "/missing", p.dest + "/dangling");
    fuzzUnpackLink(".", p.dest + "/self");
    fuzzUnpackLink("../../outside/dir", p.dest + "/sub/link");
}

struct FuzzUnpackEntry {
    char kind;  // 'f' file, 'd' folder, 'l' link, 'o' other
    int mode;
    std::string content;  // file content or link target
    [[nodiscard]] bool operator==(const FuzzUnpackEntry& o) const {
        return kind == o.kind && mode == o.mode && content == o.content;
    }
};
using FuzzUnpackTree = std::map<std::string, FuzzUnpackEntry>;

// Everything below folder, links not followed.
FuzzUnpackTree fuzzUnpackTree(const std::string& folder) {
    FuzzUnpackTree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            std::abort();
        }
        FuzzUnpackEntry e{'o', static_cast<int>(st.st_mode & 07777), {}};
        if (S_ISLNK(st.st_mode)) {
            e.kind = 'l';
            char target[4096];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
            e.content.assign(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            e.kind = 'd';
        } else if (S_ISREG(st.st_mode)) {
            e.kind = 'f';
            std::ifstream in(path, std::ios::binary);
            e.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        tree[path.substr(folder.size())] = e;
    }
    if (ec) {
        std::abort();
    }
    return tree;
}

bool fuzzUnpackEndsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzUnpackPaths& p = fuzzUnpackPaths();
    fuzzUnpackMakeScene(p);
    {
        std::ofstream out(p.root + "/input.arc", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::abort();
        }
    }
    const FuzzUnpackTree outsideBefore = fuzzUnpackTree(p.outside);
    const FuzzUnpackTree before = fuzzUnpackTree(p.dest);

    FILECACHE::ArchiveFile archive;
    (void)archive.reset(nullptr);
    // No family or version check: every well-formed archive gets unpacked.
    if (archive.load(p.root.c_str(), "input.arc", nullptr, 0) != 0) {
        return 0;
    }
    const HResult result = archive.extract(p.dest.c_str(), nullptr, nullptr);

    if (!(fuzzUnpackTree(p.outside) == outsideBefore)) {
        std::fprintf(stderr, "the unpack changed a file outside its destination\n");
        std::abort();
    }
    const FuzzUnpackTree after = fuzzUnpackTree(p.dest);
    for (const auto& entry : before) {
        if (entry.second.kind == 'l') {
            const auto now = after.find(entry.first);
            if (now == after.end() || !(now->second == entry.second)) {
                std::fprintf(stderr, "the link %s was replaced\n", entry.first.c_str());
                std::abort();
            }
        }
    }
    if (hlib_failed(result)) {
        if (!(after == before)) {
            std::fprintf(stderr, "a failed unpack left the destination changed\n");
            std::abort();
        }
        return 0;
    }
    for (const auto& entry : after) {
        if (fuzzUnpackEndsWith(entry.first, ".extracting") || fuzzUnpackEndsWith(entry.first, ".replaced")) {
            std::fprintf(stderr, "left behind: %s\n", entry.first.c_str());
            std::abort();
        }
        const auto old = before.find(entry.first);
        const bool changed = old == before.end() || !(old->second == entry.second);
        if (changed && (entry.second.mode & 077) != 0) {
            std::fprintf(stderr, "%s is open to others (mode %o)\n", entry.first.c_str(), entry.second.mode);
            std::abort();
        }
        if (changed && entry.second.kind != 'f' && entry.second.kind != 'd') {
            std::fprintf(stderr, "%s is neither a file nor a folder\n", entry.first.c_str());
            std::abort();
        }
    }
    return 0;
}
