// libFuzzer target over the intake of a file that a console sends into a
// bank folder: the announced size, the file name and the bytes as a hostile
// console sends them, through the receiving file transferer with the
// editor's content check. Whatever lands in the bank must open as the
// bank's kind under the name sent; nothing else stays in the bank (no
// temporary file), and nothing outside the bank folder changes.
//
// Input: byte 0 flags (bit 0: library bank, else scene bank; bit 1: the
// announced size is bytes 1..4, little endian, else the size of the bytes
// sent; bit 2: the last block is not marked), byte 5 the length n of the
// name (at most 64), then n bytes of name, then the file's bytes.
//
// Runs on the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh): the scene and item information fields and the
// Mixing, Processing and FX fields that scenes and library items carry.

#include "ZorvanReceivedFileCheck.h"

#include "ThreadRepository.h"
#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_FileAccessor.h"
#include "comctrl_FileTransferer.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_BankFileCheck.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct FrfWorld {
    std::unique_ptr<TMS::TMSInitializer> os;
    std::unique_ptr<DeviceControl::MMSMutex> lock;
    std::unique_ptr<MMS::Field> fields[3];
    std::string top;      // holds the banks and a file of the user's beside them
    std::string banks[2];  // scene bank, library bank
};

FrfWorld* g_frf = nullptr;

void frfRemoveTree(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                    names.emplace_back(e->d_name);
                }
            }
            ::closedir(dir);
            for (const std::string& n : names) {
                frfRemoveTree(path + "/" + n);
            }
        }
        (void)::rmdir(path.c_str());
    } else {
        (void)::unlink(path.c_str());
    }
}

// At exit, before the leak check: the memory fields keep their trees in
// blocks that only offsets reach, so they are ended, not left to the
// process's end.
void frfTearDown()
{
    if (g_frf == nullptr) {
        return;
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    MMSFUNC::setSceneItemImplMaker(nullptr);
    for (auto& field : g_frf->fields) {
        field.reset();
    }
    if (!g_frf->top.empty()) {
        frfRemoveTree(g_frf->top);
    }
    g_frf->lock.reset();
    g_frf->os.reset();
    delete g_frf;
    g_frf = nullptr;
}

std::set<std::string> frfNames(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.insert(e->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

std::string frfRead(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    return text;
}

// One request to the receiver and the result its answer carries
// (0x80000000 when it gave none).
std::uint32_t frfSend(ComControl::FileTransferer& receiver, std::uint32_t command, const ComControl::cnpFileMsg& msg)
{
    std::vector<std::uint8_t> packet(4096);
    std::uint32_t length = 0;
    if (hlib_failed(ComControl::cnpBuildFileMsg(packet.data(), static_cast<std::uint32_t>(packet.size()), &length,
                                                 command, msg))) {
        return 0x80000000u;
    }
    std::uint8_t reply[1024];
    std::uint32_t replyLength = 0;
    std::uint8_t flags = 0;
    if (hlib_failed(receiver.onReceive(reply, sizeof reply, &replyLength, packet.data(), length, &flags)) ||
        replyLength == 0) {
        return 0x80000000u;
    }
    ComControl::cnpFileMsg answer;
    const std::uint32_t response = command == ComControl::CNP_SEND_FILE_REQ ? ComControl::CNP_SEND_FILE_RES
                                                                            : ComControl::CNP_FILE_DATA_RES;
    if (hlib_failed(ComControl::cnpParseFileMsg(reply, replyLength, response, &answer))) {
        return 0x80000000u;
    }
    return answer.result;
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
    g_frf = new FrfWorld;
    g_frf->os = std::make_unique<TMS::TMSInitializer>();
    g_frf->lock = std::make_unique<DeviceControl::MMSMutex>();
    MMSFUNC::FieldFactory::setDescriptorFolder(dir.c_str());
    MMSFUNC::installLibraryRulesForQZ();
    MMSFUNC::installSceneRulesForQZ();
    const char* const rows[3][2] = {{"Mixing", "mms_Mixing.xml"}, {"Processing", "mms_Processing.xml"},
                                    {"FX", "mms_FX.xml"}};
    MMS::Field* table[18] = {};
    for (int i = 0; i < 3; ++i) {
        g_frf->fields[i] = std::make_unique<MMS::Field>(nullptr, g_frf->lock.get());
        const auto n = static_cast<std::uint32_t>(std::strlen(rows[i][0]) + 1);
        if (MMS::loadDefinitionFile(g_frf->fields[i].get(), rows[i][0], n, rows[i][0], n, dir.c_str(),
                                    static_cast<std::uint32_t>(dir.size() + 1), rows[i][1],
                                    static_cast<std::uint32_t>(std::strlen(rows[i][1]) + 1),
                                    MMS::LOAD_START) != 0) {
            std::fprintf(stderr, "cannot load %s from %s\n", rows[i][1], dir.c_str());
            std::abort();
        }
        table[i] = g_frf->fields[i].get();
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    // The tear-down is registered once the world stands: the statics it
    // uses are made by then, so they are destroyed only after it ran.
    (void)std::atexit(&frfTearDown);
    // ZV_RECEIVE_MAKE_SEEDS=<folder>: writes the seed corpus there (a scene
    // and a library file as the console stores them, each behind the
    // transfer header) and ends.
    if (const char* seeds = std::getenv("ZV_RECEIVE_MAKE_SEEDS")) {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::SceneItem scene;
        MMSFUNC::LibraryItemImplForQZ library;
        if (hlib_failed(scene.create(&fields, seeds)) ||
            hlib_failed(scene.store("Scene01.qzs", "A01", "Seed", "comment", "owner", 0)) ||
            hlib_failed(library.init(&fields, seeds)) ||
            hlib_failed(library.store("CH", 1, "Lib01.qzp", "Seed", "comment", "Vocal", "owner", 0))) {
            std::fprintf(stderr, "cannot write the seeds\n");
            std::exit(1);
        }
        const struct {
            std::uint8_t flags;
            const char* name;
            const char* seed;
        } made[] = {{0, "Scene01.qzs", "scene"}, {1, "Lib01.qzp", "library"}};
        for (const auto& m : made) {
            const std::string bytes = frfRead(std::string(seeds) + "/" + m.name);
            std::string input(6, '\0');
            input[0] = static_cast<char>(m.flags);
            input[5] = static_cast<char>(std::strlen(m.name));
            input += m.name;
            input += bytes;
            FILE* f = std::fopen((std::string(seeds) + "/" + m.seed).c_str(), "wb");
            if (f == nullptr || std::fwrite(input.data(), 1, input.size(), f) != input.size()) {
                std::exit(1);
            }
            std::fclose(f);
            (void)std::remove((std::string(seeds) + "/" + m.name).c_str());
        }
        std::exit(0);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-receive-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        std::abort();
    }
    g_frf->top = pattern;
    g_frf->banks[0] = g_frf->top + "/SceneA";
    g_frf->banks[1] = g_frf->top + "/LibraryA";
    for (const std::string& bank : g_frf->banks) {
        if (::mkdir(bank.c_str(), 0700) != 0) {
            std::abort();
        }
    }
    if (FILE* f = std::fopen((g_frf->top + "/settings.ini").c_str(), "wb")) {
        std::fputs("the user's own file\n", f);
        std::fclose(f);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6 || size < 6u + data[5] || data[5] > 64) {
        return 0;
    }
    const bool library = (data[0] & 1) != 0;
    const std::string name(reinterpret_cast<const char*>(data + 6), data[5]);
    if (name.find('\0') != std::string::npos) {
        return 0;
    }
    const std::uint8_t* content = data + 6 + data[5];
    const std::size_t contentSize = size - 6 - data[5];
    std::uint32_t announced = static_cast<std::uint32_t>(contentSize);
    if ((data[0] & 2) != 0) {
        announced = static_cast<std::uint32_t>(data[1]) | (static_cast<std::uint32_t>(data[2]) << 8) |
                    (static_cast<std::uint32_t>(data[3]) << 16) | (static_cast<std::uint32_t>(data[4]) << 24);
    }
    const std::string& bank = g_frf->banks[library ? 1 : 0];
    const MMSFUNC::BankFileKind kind = library ? MMSFUNC::BankFileKind::Library : MMSFUNC::BankFileKind::Scene;

    ComControl::FileAccessor accessor;
    ZORVAN::ZorvanReceivedFileCheck check;
    check.setFolder(kind, bank);
    ComControl::FileTransferer receiver;
    receiver.init(false, nullptr, 0);
    if (hlib_failed(accessor.initialize(1, bank.c_str(), 256, '/')) || hlib_failed(receiver.setTag("d000")) ||
        hlib_failed(receiver.setup(library ? "LibraryA" : "SceneA", &accessor, 240))) {
        std::abort();
    }
    receiver.setReceivedFileCheck(&check);

    ComControl::cnpFileMsg msg;
    msg.origin = 1;
    msg.name = library ? "LibraryA" : "SceneA";
    msg.file = name.c_str();
    msg.size = announced;
    bool going = frfSend(receiver, ComControl::CNP_SEND_FILE_REQ, msg) == 0;
    std::size_t offset = 0;
    const bool markLast = (data[0] & 4) == 0;
    while (going) {
        const std::size_t block = contentSize - offset < ComControl::FT_BLOCK_SIZE ? contentSize - offset
                                                                                    : ComControl::FT_BLOCK_SIZE;
        const bool last = offset + block == contentSize;
        msg.offset = static_cast<std::uint32_t>(offset);
        msg.block = content + offset;
        msg.blockSize = static_cast<std::uint32_t>(block);
        msg.last = last && markLast ? 1 : 0;
        going = frfSend(receiver, ComControl::CNP_FILE_DATA_REQ, msg) == 0 && !last;
        offset += block;
    }
    (void)receiver.reset();  // the link ends: a transfer left open goes

    // What the bank holds now: at most the file sent, and only when it opens
    // as the bank's kind under its name.
    const std::set<std::string> held = frfNames(bank);
    for (const std::string& entry : held) {
        if (entry != name || !MMSFUNC::hasBankFileExtension(kind, entry) ||
            !MMSFUNC::opensAsBankFile(kind, bank, entry)) {
            __builtin_trap();
        }
        if (frfRead(bank + "/" + entry) != std::string(reinterpret_cast<const char*>(content), contentSize)) {
            __builtin_trap();
        }
        (void)::unlink((bank + "/" + entry).c_str());
    }
    // Nothing outside the bank changed.
    if (frfNames(g_frf->top) != std::set<std::string>{"LibraryA", "SceneA", "settings.ini"} ||
        frfRead(g_frf->top + "/settings.ini") != "the user's own file\n" || !frfNames(g_frf->banks[library ? 0 : 1]).empty()) {
        __builtin_trap();
    }
    return 0;
}
