// libFuzzer target over the PC pane's folder listing: names of any bytes
// (as a disk may hold them) made in a fresh folder as files, folders,
// symbolic links and named pipes, listed by the library and the scene file
// model (without their reading of the item files' headers, which the
// cells' target covers), the rows sorted and searched through the pane's
// sort and filter model.
//
// The input is cut at its "/" bytes (no name holds one) into pieces; the
// first byte of a piece tells what it makes of the rest:
//   f  a file               d  a folder
//   l  a link to a file     L  a link to a folder     x  a dangling link
//   p  a named pipe         ?  the search text (UTF-8), no entry
// Any other first byte: a file named by the whole piece. An empty name,
// "." and "..", a name longer than 255 bytes and a name made already make
// nothing. At most 64 pieces are read.
//
// What must hold: the listing holds each folder and each file that matches
// the model's name filters (QDir's wildcards, matched whole without regard
// to case), none that is hidden (a name beginning with "."), a link or a
// pipe, and nothing twice; each row's path is the folder's and the row's
// name, and names the very entry the row was listed from (the path's bytes
// on the disk are the entry's); the folder role tells a folder. A name whose
// bytes no text gives back (not UTF-8) is listed as QDir lists it: its row
// shows the name decoded (a replacement character for each bad sequence),
// and its path, made of that text, does not name the entry. Sorted by name, folders come first in either order, names
// follow Qt's comparison without regard to case, rows of equal names keep
// the listing's order; the search lets in exactly the rows whose name holds
// the search text without regard to case, still sorted.
//
// Runs on the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh); the seeds are written by the target itself:
//   ZV_SOURCE_DIR=<top> ZV_FOLDER_LISTING_MAKE_SEEDS=<corpus folder> <build>/.../fuzz_folder_listing

#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorSceneFileModel.h"
#include "ZorvanEditorSortFilterModel.h"

#include "libscene_fuzz_world.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Model = ZORVAN::ZorvanEditorAbstractFileModel;

constexpr std::size_t kMaxPieces = 64;
constexpr std::size_t kMaxName = 255;
constexpr int kNameColumn = 1;  // the name column of both models

// What the input made in the folder: each entry's name as its bytes on the
// disk, and whether the listing must show it as a folder or a file.
enum class FflKind { kFile, kFolder, kLink, kPipe };

// An entry the listing must show: whether a folder, and whether its name's
// bytes are text (its decoded name encodes back to them).
struct FflExpected {
    bool folder;
    bool text;
};

struct FflMade {
    std::map<std::string, FflKind> entries;
    QString search;
};

// The models as the panes make them, less the reading of the item files'
// headers (the cells' target reads them): the listing alone.
template <typename Pane>
class FflListing : public Pane {
public:
    FflListing() { this->m_headerReader = nullptr; }
};

// The run's scratch folder (below the world's temporary folder): a file
// and a folder that the links name, and a fresh folder per input.
struct FflScratch {
    QString root;
    std::string targetFile;
    std::string targetFolder;
};

FflScratch* g_ffl = nullptr;

bool fflWriteSeed(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool written = f != nullptr && (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size());
    return f != nullptr && std::fclose(f) == 0 && written;
}

// The seeds: names as a console's owner keeps them, hidden entries, links
// and pipes, letter cases and non-ASCII letters, names with line ends,
// wildcard and bracket characters, names that sort alike, names that are no
// text (alone and decoding alike), a folder of many entries and names at
// the length bound.
void fflMakeSeeds(const char* folder)
{
    static const struct {
        const char* file;
        const char* text;
    } seeds[] = {
        {"plain_pane", "fScene 1.qzs/fLibrary.qzp/dFolder/fnotes.txt/fProject.qzf/?scene"},
        {"hidden_and_case", "f.hidden.qzs/d.hiddenfolder/fUPPER.QZS/fmixed.QzP/f.qzp/fqzs/?Q"},
        {"links_and_pipes", "lLinked.qzs/LLinkedFolder/xDangling.qzp/pPipe.qzs/fPlain.qzs/dplain"},
        {"non_ascii", "f\xC3\x84rger.qzs/f\xC3\xA4lg.qzs/fzebra.qzs/fApple.qzs/d\xC3\x96l/dabc/"
                      "f\xE6\x97\xA5\xE6\x9C\xAC.qzp/?\xC3\xA4"},
        {"odd_characters", "fline\nend.qzs/f tab\t.qzs/f.../fa*b?.qzs/f[x].qzs/f\\back.qzp/d[/?*"},
        {"equal_names", "fa.qzs/fA.qzs/fb.qzs/fB.QZS/dB/db/da/?b"},
        {"control_bytes", "f\x01\x02.qzs/f\x7F.qzp/d\x1B[0m/?\x01"},
        {"undecodable_folder_name", "f\x01\x02.qzs/f\x7F.qzp/d\x1B[\x99m/?\x01"},
        {"undecodable_file_name", "fa.qzs/fA.q\xFF\xFF\xFF\xFF" "b.qzs/fB.QZS/dB/db/da/?b"},
        {"names_decoded_alike", "f\x99.qzp/f\x98.qzp/f\xEF\xBF\xBD.qzp/d\xC0\xAF/d\xED\xA0\x80/?\xEF\xBF\xBD"},
        {"empty", ""},
    };
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& seed : seeds) {
        texts.emplace_back(seed.file, seed.text);
    }
    // The search, then an entry of every kind for each other piece read:
    // numbered names in both letter cases, one in eight without a kind byte.
    std::string many = "?item 1";
    static const char kinds[] = "fdflpfxL";
    for (std::size_t i = 1; i < kMaxPieces; ++i) {
        const std::string name = (i % 3 == 0 ? "Item " : "item ") + std::to_string(i);
        many += i % 8 == 5 ? "/" + name + ".QZS" : "/" + std::string(1, kinds[i % 8]) + name + ".qzs";
    }
    texts.emplace_back("many_entries", many);
    // A file name of 255 bytes (listed) and one of 256 (not made).
    texts.emplace_back("long_names", "f" + std::string(251, 'n') + ".qzp/f" + std::string(252, 'n') + ".qzp/?nnn");
    for (const auto& text : texts) {
        const std::string path = std::string(folder) + "/" + text.first;
        if (!fflWriteSeed(path, text.second)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
}

// Makes the input's entries in folder.
FflMade fflMake(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    FflMade made;
    std::size_t start = 0;
    for (std::size_t pieces = 0; size > 0 && start <= size && pieces < kMaxPieces; ++pieces) {
        const auto* slash = static_cast<const std::uint8_t*>(std::memchr(data + start, '/', size - start));
        const std::size_t end = slash != nullptr ? static_cast<std::size_t>(slash - data) : size;
        const std::string piece(reinterpret_cast<const char*>(data) + start, end - start);
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        const char kind = piece[0];
        if (kind == '?') {
            made.search = QString::fromUtf8(piece.data() + 1, static_cast<int>(piece.size() - 1));
            continue;
        }
        const bool known = std::strchr("fdlLxp", kind) != nullptr;
        const std::string name = known ? piece.substr(1) : piece;
        if (name.empty() || name == "." || name == ".." || name.size() > kMaxName ||
            name.find('\0') != std::string::npos || made.entries.count(name) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        bool done = false;
        FflKind listed = FflKind::kFile;
        switch (known ? kind : 'f') {
        case 'd':
            done = ::mkdir(path.c_str(), 0700) == 0;
            listed = FflKind::kFolder;
            break;
        case 'l':
            done = ::symlink(g_ffl->targetFile.c_str(), path.c_str()) == 0;
            listed = FflKind::kLink;
            break;
        case 'L':
            done = ::symlink(g_ffl->targetFolder.c_str(), path.c_str()) == 0;
            listed = FflKind::kLink;
            break;
        case 'x':
            done = ::symlink((folder + "/.missing").c_str(), path.c_str()) == 0;
            listed = FflKind::kLink;
            break;
        case 'p':
            done = ::mkfifo(path.c_str(), 0600) == 0;
            listed = FflKind::kPipe;
            break;
        default: {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            done = f != nullptr && std::fclose(f) == 0;
            break;
        }
        }
        if (!done) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            std::abort();
        }
        made.entries[name] = listed;
    }
    return made;
}

// Removes one entry of a tree walked depth first (never following a link).
int fflRemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Removes the input's folder by the bytes of its names, whatever they are
// (the file layer takes UTF-8 names only).
bool fflRemoveTree(const std::string& folder)
{
    return ::nftw(folder.c_str(), &fflRemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

[[noreturn]] void fflFail(const char* model, const char* what, const QString& name = QString())
{
    std::fprintf(stderr, "%s: %s %s\n", model, what, name.toUtf8().toHex().constData());
    __builtin_trap();
}

// QDir::match made once per filter list: each wildcard pattern matched whole
// without regard to case, as QDir matches a name filter (QDir::match makes
// its expressions anew at each call).
class FflFilters {
public:
    explicit FflFilters(const QStringList& patterns)
    {
        for (const QString& pattern : patterns) {
            m_expressions.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                                       QRegularExpression::CaseInsensitiveOption));
        }
    }
    bool matches(const QString& name) const
    {
        for (const QRegularExpression& expression : m_expressions) {
            if (expression.match(name).hasMatch()) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QRegularExpression> m_expressions;
};

bool fflLess(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

// The proxy's rows in their order: sorted by name (folders first), and
// within what the search lets in.
void fflCheckOrder(const char* name, const QSortFilterProxyModel& proxy, Qt::SortOrder order, bool stable)
{
    QString lastName;
    bool lastFolder = true;
    int lastRow = -1;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex index = proxy.index(row, kNameColumn);
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool folder = index.data(Model::kFolderRole).toBool();
        const int source = proxy.mapToSource(index).row();
        if (row > 0) {
            if (folder && !lastFolder) {
                fflFail(name, "a folder after a file", text);
            }
            if (folder == lastFolder) {
                const bool wrong = order == Qt::AscendingOrder ? fflLess(text, lastName) : fflLess(lastName, text);
                if (wrong) {
                    fflFail(name, "out of order", text);
                }
                if (stable && text.compare(lastName, Qt::CaseInsensitive) == 0 && source < lastRow) {
                    fflFail(name, "equal names out of the listing's order", text);
                }
            }
        }
        lastName = text;
        lastFolder = folder;
        lastRow = source;
    }
}

// One model over the folder: its rows against what the input made, then
// its rows sorted and searched.
void fflCheck(const char* name, Model& model, const FflFilters& filters, const QString& folder,
              const FflMade& made)
{
    if (!model.setCurrentPath(folder)) {
        fflFail(name, "the folder was refused");
    }
    (void)model.stopWatching();
    (void)model.refresh();

    // What the listing must hold: each entry's decoded name, whether a
    // folder, and whether its bytes come back from that name (several names
    // that are no text may decode alike).
    std::multimap<QString, FflExpected> expected;
    for (const auto& entry : made.entries) {
        if (entry.first[0] == '.' || entry.second == FflKind::kLink || entry.second == FflKind::kPipe) {
            continue;
        }
        const QString decoded = QFile::decodeName(QByteArray::fromStdString(entry.first));
        if (entry.second == FflKind::kFolder || filters.matches(decoded)) {
            expected.emplace(decoded, FflExpected{entry.second == FflKind::kFolder,
                                                  QFile::encodeName(decoded).toStdString() == entry.first});
        }
    }
    if (model.rowCount() != static_cast<int>(expected.size())) {
        std::fprintf(stderr, "%s: %d rows, %zu entries to list\n", name, model.rowCount(), expected.size());
        __builtin_trap();
    }
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, kNameColumn);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString path = index.data(Model::kFilePathRole).toString();
        if (path != prefix + text) {
            fflFail(name, "a path that is not the folder's and the name", text);
        }
        // Each entry once, with its folder role; the bytes the path of a
        // row of a text name names on the disk are that entry's.
        const bool isFolder = index.data(Model::kFolderRole).toBool();
        const auto range = expected.equal_range(text);
        auto it = range.first;
        while (it != range.second && it->second.folder != isFolder) {
            ++it;
        }
        if (it == range.second) {
            fflFail(name, range.first == range.second ? "a row naming no entry to list"
                                                      : "a folder role other than the entry's",
                    text);
        }
        if (it->second.text) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode) != isFolder) {
                fflFail(name, "a path naming no such entry", text);
            }
        }
        expected.erase(it);
    }

    ZORVAN::ZorvanEditorSortFilterModelPCFile proxy(kNameColumn);
    proxy.setSourceModel(&model);
    proxy.setFilterColumns({kNameColumn});
    proxy.sort(kNameColumn, Qt::AscendingOrder);
    if (proxy.rowCount() != model.rowCount()) {
        fflFail(name, "the sort lost rows");
    }
    fflCheckOrder(name, proxy, Qt::AscendingOrder, true);
    proxy.sort(kNameColumn, Qt::DescendingOrder);
    fflCheckOrder(name, proxy, Qt::DescendingOrder, false);

    proxy.setSearchText(made.search);
    int found = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (made.search.isEmpty() ||
            model.index(row, kNameColumn).data(Qt::DisplayRole).toString().contains(made.search, Qt::CaseInsensitive)) {
            ++found;
        }
    }
    if (proxy.rowCount() != found) {
        std::fprintf(stderr, "%s: the search lets in %d rows of %d\n", name, proxy.rowCount(), found);
        __builtin_trap();
    }
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QString text = proxy.index(row, kNameColumn).data(Qt::DisplayRole).toString();
        if (!text.contains(made.search, Qt::CaseInsensitive)) {
            fflFail(name, "the search let in a row without the text", text);
        }
    }
    fflCheckOrder(name, proxy, Qt::DescendingOrder, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    libscene_fuzz::World& world = libscene_fuzz::setUp(argc, argv, "ZV_FOLDER_LISTING_MAKE_SEEDS", &fflMakeSeeds);
    g_ffl = new FflScratch;
    g_ffl->root = world.folder->path();
    const QByteArray root = QFile::encodeName(g_ffl->root);
    g_ffl->targetFile = root.toStdString() + "/target-file";
    g_ffl->targetFolder = root.toStdString() + "/target-folder";
    std::FILE* f = std::fopen(g_ffl->targetFile.c_str(), "wb");
    if (f == nullptr || std::fclose(f) != 0 || ::mkdir(g_ffl->targetFolder.c_str(), 0700) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fresh folder per input, removed by its bytes (whatever its names).
    std::string bytes = QFile::encodeName(g_ffl->root).toStdString() + "/listing-XXXXXX";
    if (::mkdtemp(&bytes[0]) == nullptr) {
        std::abort();
    }
    const QString folder = QFile::decodeName(QByteArray::fromStdString(bytes));
    const FflMade made = fflMake(bytes, data, size);
    // The panes' name filters.
    static const FflFilters libraryFiles({QStringLiteral("*.qzp"), QStringLiteral("*.qzf")});
    static const FflFilters sceneFiles({QStringLiteral("*.qzs"), QStringLiteral("*.qzf")});
    {
        FflListing<ZORVAN::ZorvanEditorLibraryFileModel> library;
        fflCheck("library", library, libraryFiles, folder, made);
    }
    {
        FflListing<ZORVAN::ZorvanEditorSceneFileModel> scenes;
        fflCheck("scenes", scenes, sceneFiles, folder, made);
    }
    if (!fflRemoveTree(bytes)) {
        std::abort();  // the next input would meet this one's entries
    }
    return 0;
}
