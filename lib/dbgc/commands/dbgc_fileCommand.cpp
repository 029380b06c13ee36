/*
 * Packs a folder into an archive file and extracts such a file again, through
 * FILECACHE::ArchiveFile. The entry point checks the words once and hands them to one of two
 * helpers. Each helper works on its own local archive object, so nothing carries over between
 * commands, and stops at the first step that fails. Both use the same family text.
 */
#include "dbgc_fileCommand.h"

#include "fcache_ArchiveFile.h"
#include "hlib_debug.h"
#include "hlib_version.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kArchiveFamily = "QZ";
constexpr int kArchiveLevel = 6;

// Version text "R100", "V210b": kind letter, major, minor, sub, letter.
HResult dbgcVersionFromText(const char* text, std::uint32_t* version)
{
    // Needs at least four characters; the caller checks that. "V210b" becomes kind 1, digits 2, 1,
    // 0 and letter b; "R100" becomes kind 0 with letter a. Another kind letter gives 2 and a
    // non-digit gives 10; judging them is left to hlib_makeVersion.
    const char first = text[0];
    const int kind = (first == 'R' || first == 'r') ? 0 : ((first == 'V' || first == 'v') ? 1 : 2);
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 10; };
    const char letter = text[4] != '\0' ? text[4] : 'a';
    return hlib_makeVersion(version, kind, digit(text[1]), digit(text[2]), digit(text[3]), letter);
}

HResult dbgcPack(int argc, const char* const* argv)
{
    if (argc < 5)
        return H_FAIL;
    const char* outputFolder = argv[1];
    const char* outputFile = argv[2];
    const char* inputFolder = argv[3];
    const char* versionText = argv[4];

    FILECACHE::ArchiveFile archive;
    HResult r = archive.reset(inputFolder);
    if (hlib_failed(r))
        return r;
    r = archive.addAll();
    if (hlib_failed(r))
        return r;
    if (std::strlen(versionText) < 4) {
        // Nothing is written without a version.
        H_LOG("[E] dbgc_fileCommand - version text \"%s\" is too short!\n", versionText);
        return H_FAIL;
    }
    std::uint32_t version = 0;
    r = dbgcVersionFromText(versionText, &version);
    if (hlib_failed(r))
        return r;
    // The character code is used, not a parsed number: "7" gives 0x37. A missing or empty word
    // gives 0.
    const std::uint8_t xorByte = argc > 5 ? static_cast<std::uint8_t>(argv[5][0]) : 0;
    return archive.save(outputFolder, outputFile, kArchiveFamily, version, kArchiveLevel, xorByte, nullptr, nullptr);
}

HResult dbgcUnpack(int argc, const char* const* argv)
{
    if (argc < 4)
        return H_FAIL;
    FILECACHE::ArchiveFile archive;
    HResult r = archive.reset(nullptr);
    if (hlib_failed(r))
        return r;
    r = archive.load(argv[1], argv[2], kArchiveFamily, 0);
    if (hlib_failed(r))
        return r;
    return archive.extract(argv[3], nullptr, nullptr);
}

} // namespace

HResult dbgc_fileCommand(int argc, const char* const* argv)
{
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        return H_FAIL;
    // Checked here for all words, so the helpers need to compare argc only.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            return H_FAIL;
    }
    if (std::strcmp(argv[0], "pack") == 0)
        return dbgcPack(argc, argv);
    if (std::strcmp(argv[0], "unpack") == 0)
        return dbgcUnpack(argc, argv);
    return H_FAIL;
}
