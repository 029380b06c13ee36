// A fuzz target that leaves files behind on request, for the tests of the
// fuzz replay main (testsupport/fuzz_replay_main.cpp): an input "home" leaves
// a file in HOME, "temp" one in TMPDIR, "temp-removed" writes one into TMPDIR
// and removes it again; any other input does nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string leftoverWrite(const char* variable)
{
    const char* folder = std::getenv(variable);
    if (folder == nullptr || *folder == '\0') {
        return std::string();
    }
    const std::string path = std::string(folder) + "/left-behind";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        (void)std::fputs("left behind\n", file);
        (void)std::fclose(file);
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    while (!input.empty() && (input.back() == '\n' || input.back() == '\r')) {
        input.pop_back();
    }
    if (input == "home") {
        (void)leftoverWrite("HOME");
    } else if (input == "temp") {
        (void)leftoverWrite("TMPDIR");
    } else if (input == "temp-removed") {
        const std::string path = leftoverWrite("TMPDIR");
        if (!path.empty()) {
            (void)std::remove(path.c_str());
        }
    }
    return 0;
}
