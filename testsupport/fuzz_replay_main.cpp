// Replays a libFuzzer target's inputs without libFuzzer: the test build
// (gcc, AddressSanitizer and UndefinedBehaviorSanitizer) links a fuzz
// target's LLVMFuzzerTestOneInput with this main, and CTest runs it over the
// target's committed corpus, so a harness that stops building or a seed that
// starts failing fails the tests (cmake/ZvFuzz.cmake).
//
//   <target> [-max_len=<n>] <file or folder>...
//
// Every regular file named, and every regular file below a folder named (in
// name order, sub-folders too, as libFuzzer reads a corpus), is handed to the
// target once, in a heap block of exactly its size, so that a read past the
// end is caught. -max_len cuts longer inputs as libFuzzer does. The target's
// LLVMFuzzerInitialize runs first when it has one. A failing input ends the
// program as it ends libFuzzer (abort, trap, sanitizer report); besides, the
// program answers 1 when an argument names nothing readable, when no input
// was found at all, when the target answers something other than 0 or -1,
// when the target left a file in the home folder, or when anything of the
// target's is still in the temporary folder at exit (after the target's own
// clean-up at exit, as a libFuzzer run is looked at once it has ended).
//
// The program runs in a folder of its own: a fresh folder below $TMPDIR (else
// /tmp) that holds HOME, TMPDIR and XDG_RUNTIME_DIR (and the XDG data,
// configuration and cache folders inside that HOME) from before the target's
// first call, and that is removed when the program ends. Nothing a target writes by default (a
// settings file, a data folder, a scratch folder) reaches the user's own
// folders. What the target leaves in HOME outside its cache folder (fonts'
// caches), and whatever it leaves in TMPDIR (which starts empty), is
// reported as a fault.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target: weak, so that a target without it links.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// The folder the run made for itself ("" until made); removed at exit.
std::string& replayScratch()
{
    static std::string path;
    return path;
}

// Removes a tree whatever modes the target gave its folders and files.
void replayRemoveTree(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) {
        return;
    }
    if (fs::is_directory(status)) {
        ::chmod(path.c_str(), S_IRWXU);
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        for (const fs::path& entry : entries) {
            replayRemoveTree(entry);
        }
    }
    fs::remove(path, ec);
}

void replayRemoveScratch()
{
    if (!replayScratch().empty()) {
        replayRemoveTree(replayScratch());
        replayScratch().clear();
    }
}

// Makes the run's own folder and points HOME, TMPDIR and the XDG folders
// into it. False (with a message) when it cannot.
bool replayIsolate(const char* program)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::error_code ec;
    fs::create_directories(base, ec);  // CTest names a folder of the build that may not exist yet
    std::string pattern = base + "/" + fs::path(program).filename().string() + "-replay-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        std::fprintf(stderr, "fuzz replay: cannot make a folder below %s: %s\n", base.c_str(), std::strerror(errno));
        return false;
    }
    replayScratch() = pattern;
    (void)std::atexit(&replayRemoveScratch);
    const std::string home = pattern + "/home";
    const std::string temp = pattern + "/tmp";
    const std::string cache = home + "/.cache";
    const std::string config = home + "/.config";
    const std::string data = home + "/.local/share";
    const std::string runtime = pattern + "/runtime";  // Qt wants it private to the user
    for (const std::string& folder : {home, temp, cache, config, data, runtime}) {
        if (!fs::create_directories(folder, ec) && ec) {
            std::fprintf(stderr, "fuzz replay: cannot make %s\n", folder.c_str());
            return false;
        }
    }
    ::chmod(runtime.c_str(), S_IRWXU);
    return ::setenv("HOME", home.c_str(), 1) == 0 && ::setenv("TMPDIR", temp.c_str(), 1) == 0 &&
           ::setenv("XDG_CACHE_HOME", cache.c_str(), 1) == 0 && ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) == 0 &&
           ::setenv("XDG_DATA_HOME", data.c_str(), 1) == 0 && ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) == 0;
}

// The files the target left in HOME, other than the cache folder and the
// empty folders the run made.
std::vector<std::string> replayLeftInHome()
{
    std::vector<std::string> left;
    const char* home = std::getenv("HOME");
    if (home == nullptr || replayScratch().empty()) {
        return left;
    }
    const fs::path cache = fs::path(home) / ".cache";
    std::error_code ec;
    fs::recursive_directory_iterator it(home, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (it->path() == cache) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory(ec)) {
            left.push_back(it->path().string());
        }
    }
    return left;
}

// What the target left in the run's own TMPDIR, which was empty before the
// target's set-up: every entry of its top level (a folder stands for all it
// holds).
std::vector<std::string> replayLeftInTemp()
{
    std::vector<std::string> left;
    if (replayScratch().empty()) {
        return left;
    }
    std::error_code ec;
    for (fs::directory_iterator it(replayScratch() + "/tmp", ec), end; !ec && it != end; it.increment(ec)) {
        left.push_back(it->path().string());
    }
    std::sort(left.begin(), left.end());
    return left;
}

// The outcome of a replay that went through all its inputs, told at exit.
struct ReplayOutcome {
    bool finished = false;
    bool ok = false;
    std::size_t inputs = 0;
};

ReplayOutcome& replayOutcome()
{
    static ReplayOutcome outcome;
    return outcome;
}

// Registered before the target's set-up, so that it runs at exit after
// whatever the target registered itself: a target may keep a scratch folder
// below TMPDIR for the whole run and remove it at exit, as it does under
// libFuzzer, where TMPDIR is looked at once the process has ended. Anything
// still there then fails the run: the exit status can no longer be changed
// otherwise, so the run ends here (after removing its own folder) with 1.
void replayFinishAtExit()
{
    ReplayOutcome& outcome = replayOutcome();
    if (!outcome.finished) {
        return;
    }
    bool ok = outcome.ok;
    for (const std::string& left : replayLeftInTemp()) {
        std::fprintf(stderr, "fuzz replay: the target left %s in the temporary folder\n", left.c_str());
        ok = false;
    }
    std::fprintf(stderr, "fuzz replay: %zu input(s) %s\n", outcome.inputs, ok ? "passed" : "FAILED");
    if (ok == outcome.ok) {
        return;
    }
    std::fflush(nullptr);
    replayRemoveScratch();
    std::_Exit(1);
}

// The regular files of one argument, in the order they are replayed.
bool replayCollect(const fs::path& path, std::vector<fs::path>* files)
{
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        files->push_back(path);
        return true;
    }
    if (!fs::is_directory(path, ec)) {
        return false;
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            found.push_back(it->path());
        }
    }
    if (ec) {
        return false;
    }
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
    return true;
}

bool replayRead(const fs::path& path, std::vector<char>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t maxLen = 0;  // 0: inputs are not cut
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_len=", 0) == 0) {
            maxLen = static_cast<std::size_t>(std::strtoull(arg.c_str() + 9, nullptr, 10));
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "fuzz replay: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            inputs.push_back(arg);
        }
    }
    if (!replayIsolate(argv[0])) {
        return 1;
    }
    (void)std::atexit(&replayFinishAtExit);
    // First, as under libFuzzer: a target's set-up may also be a tool of its
    // own (one that writes its seeds and ends).
    if (LLVMFuzzerInitialize != nullptr) {
        (void)LLVMFuzzerInitialize(&argc, &argv);
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [-max_len=<n>] <file or folder>...\n", argv[0]);
        return 2;
    }

    std::vector<fs::path> files;
    bool ok = true;
    for (const std::string& input : inputs) {
        if (!replayCollect(input, &files)) {
            std::fprintf(stderr, "fuzz replay: %s is no readable file or folder\n", input.c_str());
            ok = false;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "fuzz replay: no input found\n");
        return 1;
    }
    for (const fs::path& file : files) {
        std::vector<char> bytes;
        if (!replayRead(file, &bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", file.c_str());
            ok = false;
            continue;
        }
        if (maxLen != 0 && bytes.size() > maxLen) {
            bytes.resize(maxLen);
        }
        // A block of exactly the input's size (none for an empty input).
        const std::size_t size = bytes.size();
        std::unique_ptr<std::uint8_t[]> data(size != 0 ? new std::uint8_t[size] : nullptr);
        if (size != 0) {
            std::memcpy(data.get(), bytes.data(), size);
        }
        std::fprintf(stderr, "Running: %s (%zu bytes)\n", file.c_str(), size);
        const int answer = LLVMFuzzerTestOneInput(data.get(), size);
        if (answer != 0 && answer != -1) {
            std::fprintf(stderr, "fuzz replay: the target answered %d for %s\n", answer, file.c_str());
            ok = false;
        }
    }
    for (const std::string& left : replayLeftInHome()) {
        std::fprintf(stderr, "fuzz replay: the target wrote %s into the home folder\n", left.c_str());
        ok = false;
    }
    // The temporary folder is looked at, and the outcome told, at exit.
    replayOutcome() = ReplayOutcome{true, ok, files.size()};
    return ok ? 0 : 1;
}
