#include "fcache_AsideJournal.h"

#include "fsw.h"
#include "fsw_path.h"
#include "hlib_hex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace FILECACHE {

namespace {

constexpr std::size_t kAsideDigits = 16;
constexpr const char kAsideSuffix[] = ".replaced";

std::string fcajJoin(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".") {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool fcajIsRegular(const std::string& path, FileId* id)
{
    bool regular = false;
    return fileIdOf(path, id, &regular) && regular;
}

// Whether the regular files a and b hold the same bytes.
bool fcajSameContent(const std::string& a, const std::string& b)
{
    fsw_handle first = FSW_NO_FILE;
    fsw_handle second = FSW_NO_FILE;
    std::uint64_t firstSize = 0;
    std::uint64_t secondSize = 0;
    bool same = hlib_succeeded(fsw_openRegular(&first, a.c_str(), FSW_OPEN_NO_LINK, &firstSize)) &&
                hlib_succeeded(fsw_openRegular(&second, b.c_str(), FSW_OPEN_NO_LINK, &secondSize)) &&
                firstSize == secondSize;
    static constexpr std::uint32_t kChunk = 64 * 1024;
    std::vector<char> x;
    std::vector<char> y;
    try {
        x.resize(kChunk);
        y.resize(kChunk);
    } catch (const std::bad_alloc&) {
        same = false;
    }
    while (same) {
        std::uint32_t gotX = 0;
        std::uint32_t gotY = 0;
        const HResult rx = fsw_read(x.data(), &gotX, kChunk, &first);
        const HResult ry = fsw_read(y.data(), &gotY, kChunk, &second);
        if (hlib_failed(rx) || hlib_failed(ry) || gotX != gotY) {
            same = false;
            break;
        }
        if (gotX == 0) {
            break;
        }
        same = std::memcmp(x.data(), y.data(), gotX) == 0;
    }
    if (first != FSW_NO_FILE) {
        (void)fsw_close(&first);
    }
    if (second != FSW_NO_FILE) {
        (void)fsw_close(&second);
    }
    return same;
}

bool fcajNumber(const std::string& text, std::uint64_t* value)
{
    if (text.empty() || text.size() > 20) {
        return false;
    }
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const std::uint64_t next = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (next / 10 != v) {
            return false;
        }
        v = next;
    }
    *value = v;
    return true;
}

void fcajFlushFolders(std::vector<std::string> folders)
{
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        (void)fsw_flushDir(folder.c_str());
    }
}

// Removes what an interrupted fsw_copyFile left in folder.
void fcajRemoveCopyLeftovers(const std::string& folder)
{
    (void)fsw_removeTemporaries(fcajJoin(folder, FSW_COPY_TEMPORARY_STEM).c_str(), "");
}

}  // namespace

// --- Names --------------------------------------------------------------------

std::string makeAsideName(const std::string& name)
{
    if (name.empty()) {
        return std::string();
    }
    unsigned char id[kAsideDigits / 2];
    if (hlib_failed(os_generateUniqueId(id, static_cast<int>(sizeof id)))) {
        return std::string();
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text = name + ".";
    for (const unsigned char b : id) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    return text + kAsideSuffix;
}

bool isAsideName(const std::string& name, std::string* original)
{
    const std::size_t suffix = sizeof kAsideSuffix - 1;
    if (name.size() < 1 + 1 + kAsideDigits + suffix ||
        name.compare(name.size() - suffix, suffix, kAsideSuffix) != 0) {
        return false;
    }
    const std::size_t head = name.size() - suffix - kAsideDigits - 1;
    if (name[head] != '.') {
        return false;
    }
    for (std::size_t i = head + 1; i <= head + kAsideDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    const std::string leaf = name.substr(0, head);
    if (leaf.empty() || leaf.find('/') != std::string::npos) {
        return false;
    }
    if (original != nullptr) {
        *original = leaf;
    }
    return true;
}

namespace {

// Where target's file waits while kept aside: an aside name in its own
// folder. Empty when no aside name can be made.
std::string fcajAsidePathOf(const std::string& target)
{
    const std::string name = makeAsideName(fsw_leafOf(target));
    return name.empty() ? std::string() : fcajJoin(fsw_folderOf(target), name);
}

}  // namespace

// --- Record text --------------------------------------------------------------

std::string encodeRecordPath(const std::string& path)
{
    if (path.empty()) {
        return "-";
    }
    if (path == "-") {
        return "%2D";  // ("-" alone stands for no path)
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back('%');
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 15]);
        }
    }
    return text;
}

bool decodeRecordPath(const std::string& field, std::string* path)
{
    path->clear();
    if (field == "-") {
        return true;
    }
    if (field.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '%') {
            if (i + 2 >= field.size()) {
                return false;
            }
            const int high = hlib_hexDigitValue(field[i + 1]);
            const int low = hlib_hexDigitValue(field[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            path->push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return false;
        } else {
            path->push_back(c);
        }
    }
    return path->find('\0') == std::string::npos;
}

bool fileIdOf(const std::string& path, FileId* id, bool* regular, bool* folder)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    if (id != nullptr) {
        id->device = static_cast<std::uint64_t>(st.st_dev);
        id->inode = static_cast<std::uint64_t>(st.st_ino);
    }
    if (regular != nullptr) {
        *regular = S_ISREG(st.st_mode);
    }
    if (folder != nullptr) {
        *folder = S_ISDIR(st.st_mode);
    }
    return true;
}

// --- The journal ----------------------------------------------------------------

AsideJournal::~AsideJournal()
{
    bool pending = !m_made.empty();
    for (const File& file : m_files) {
        pending = pending || file.keptDone || file.placed;
    }
    if (pending) {
        undo();
    }
}

bool AsideJournal::mayAct(const std::string& folder) const
{
    return !m_check || m_check(folder);
}

HResult AsideJournal::addFile(const std::string& target, const std::string& staged)
{
    FileId id;
    ContentId content;
    if (!fcajIsRegular(staged, &id) || !contentIdOf(staged, &content)) {
        return FCACHE_E_ACCESS;
    }
    const HResult r = addFileStagedLater(target, staged, content);
    if (!hlib_failed(r)) {
        m_files.back().stagedId = id;
    }
    return r;
}

HResult AsideJournal::addFileStagedLater(const std::string& target, const std::string& staged,
                                         const ContentId& content)
{
    File file;
    file.target = target;
    file.staged = staged;
    file.stagedContent = content;
    if (staged.empty()) {
        return FCACHE_E_ACCESS;
    }
    bool folder = false;
    if (fileIdOf(target, &file.originalId, nullptr, &folder)) {
        if (folder) {
            return FCACHE_E_ACCESS;
        }
        file.replaces = true;
        file.kept = fcajAsidePathOf(target);
        if (file.kept.empty()) {
            return FCACHE_E_ACCESS;
        }
    } else {
        file.originalId = FileId();
    }
    try {
        m_files.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        return FCACHE_E_MEMORY;
    }
    return FCACHE_OK;
}

HResult AsideJournal::addRemoval(const std::string& target)
{
    File file;
    file.target = target;
    if (!fcajIsRegular(target, &file.originalId)) {
        return FCACHE_E_ACCESS;
    }
    file.replaces = true;
    file.kept = fcajAsidePathOf(target);
    if (file.kept.empty()) {
        return FCACHE_E_ACCESS;
    }
    try {
        m_files.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        return FCACHE_E_MEMORY;
    }
    return FCACHE_OK;
}

void AsideJournal::appendText(std::string* text) const
{
    for (const std::string& folder : m_folders) {
        *text += "folder " + encodeRecordPath(folder) + "\n";
    }
    for (const File& f : m_files) {
        *text += "file " + encodeRecordPath(f.staged) + ' ' + encodeRecordPath(f.target) + ' ' +
                 std::to_string(f.stagedId.device) + ' ' + std::to_string(f.stagedId.inode) + ' ' +
                 (f.replaces ? "1 " : "0 ") + std::to_string(f.originalId.device) + ' ' +
                 std::to_string(f.originalId.inode) + ' ' + encodeRecordPath(f.legacyKept) + ' ' +
                 encodeRecordPath(f.kept) + ' ' + f.stagedContent.toText() + "\n";
    }
}

AsideJournal::Line AsideJournal::readLine(const std::string& line)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0; !line.empty() && start <= line.size();) {
        const std::size_t blank = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    if (fields.empty()) {
        return Line::Foreign;
    }
    if (fields[0] == "folder") {
        std::string path;
        if (fields.size() != 2 || !decodeRecordPath(fields[1], &path) || path.empty()) {
            return Line::Damaged;
        }
        m_folders.push_back(path);
        return Line::Taken;
    }
    if (fields[0] != "file") {
        return Line::Foreign;
    }
    if ((fields.size() != 10 && fields.size() != 11) || (fields[5] != "0" && fields[5] != "1")) {
        return Line::Damaged;
    }
    File f;
    if (fields.size() == 11 && fields[10] != "-" && !f.stagedContent.fromText(fields[10])) {
        return Line::Damaged;
    }
    f.replaces = fields[5] == "1";
    if (!decodeRecordPath(fields[1], &f.staged) || !decodeRecordPath(fields[2], &f.target) || f.target.empty() ||
        !fcajNumber(fields[3], &f.stagedId.device) || !fcajNumber(fields[4], &f.stagedId.inode) ||
        !fcajNumber(fields[6], &f.originalId.device) || !fcajNumber(fields[7], &f.originalId.inode) ||
        !decodeRecordPath(fields[8], &f.legacyKept) || !decodeRecordPath(fields[9], &f.kept)) {
        return Line::Damaged;
    }
    // A removal replaces what it removes, and whatever is kept is kept
    // only for a file that replaces one.
    if ((f.staged.empty() && !f.replaces) || (f.replaces && f.kept.empty() && f.legacyKept.empty()) ||
        (!f.replaces && (!f.kept.empty() || !f.legacyKept.empty())) || (f.staged.empty() && f.stagedContent.known)) {
        return Line::Damaged;
    }
    m_files.push_back(std::move(f));
    return Line::Taken;
}

// --- In one process -------------------------------------------------------------

bool AsideJournal::keepAside(File& file, Keep keep)
{
    const std::string& target = file.target;
    if (keep == Keep::BySecondName) {
        const HResult linked = fsw_link(target.c_str(), file.kept.c_str());
        if (hlib_succeeded(linked)) {
            file.keptDone = true;
            file.keptBySecondName = true;
            return true;
        }
        // A file system without second names: by rename.
        if (linked != FSW_E_ACCESS_DENIED && linked != FSW_E_NOT_SAME_DEVICE) {
            return false;
        }
    }
    if (hlib_failed(fsw_moveNoReplace(target.c_str(), file.kept.c_str()))) {
        return false;
    }
    file.keptDone = true;
    file.keptBySecondName = false;
    return true;
}

bool AsideJournal::place(File& file, const RunOptions& options)
{
    const std::string& target = file.target;
    const std::string& staged = file.staged;
    if (options.takeTargetMode) {
        // The mode of what stands at target, before it is kept aside.
        struct stat before {};
        const bool readOnly = ::lstat(staged.c_str(), &before) == 0 && (before.st_mode & S_IWUSR) == 0;
        if (hlib_failed(fsw_giveTargetModeAt(staged.c_str(), target.c_str())) ||
            (readOnly && hlib_failed(fsw_setAttributes(FSW_ATTR_READONLY, staged.c_str())))) {
            return false;
        }
    }
    // The new file's data is on the disk before it takes the target's name
    // (a rename that reaches the disk before the data would leave an empty
    // or torn file there after a power cut).
    if (!options.stagedFlushed && hlib_failed(fsw_flushFile(staged.c_str()))) {
        return false;
    }
    if (file.replaces && !keepAside(file, options.keep)) {
        return false;
    }
    HResult r = file.keptBySecondName ? fsw_moveOver(staged.c_str(), target.c_str())
                                      : fsw_moveNoReplace(staged.c_str(), target.c_str());
    if (r == FSW_E_NOT_SAME_DEVICE && !file.keptBySecondName) {
        // Another file system: the new file is copied into place (the
        // target name is free: kept aside by rename or never taken), its
        // data on the disk before it takes the name.
        r = fsw_copyFile(staged.c_str(), target.c_str());
        file.copied = hlib_succeeded(r);
    }
    if (hlib_failed(r)) {
        return false;
    }
    file.placed = true;
    return true;
}

bool AsideJournal::run(const RunOptions& options)
{
    m_undoWhole = true;
    std::vector<std::string> touched;
    for (const std::string& folder : m_folders) {
        if (hlib_failed(fsw_makeDir(folder.c_str()))) {
            undo();
            return false;
        }
        m_made.push_back(folder);
        touched.push_back(fsw_folderOf(folder));
    }
    for (File& file : m_files) {
        // What stands at target is still what the plan found there.
        FileId now;
        const bool present = fileIdOf(file.target, &now);
        if (present != file.replaces || (present && now != file.originalId)) {
            undo();
            return false;
        }
        const bool ok = file.staged.empty() ? keepAside(file, Keep::ByRename) : place(file, options);
        if (!ok) {
            undo();
            return false;
        }
        touched.push_back(fsw_folderOf(file.target));
    }
    // Every folder whose entries changed (each new file's data is on the
    // disk already), once: the change is whole on the disk when run answers
    // true, before its record may say so.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const std::string& folder : touched) {
        if (hlib_failed(fsw_flushDir(folder.c_str()))) {
            undo();
            return false;
        }
    }
    return true;
}

void AsideJournal::undoFile(File& file, bool* whole, std::vector<std::string>* touched)
{
    const std::string& target = file.target;
    const std::string folder = fsw_folderOf(target);
    if ((!file.placed && !file.keptDone) || !mayAct(folder)) {
        *whole = *whole && !file.placed && !file.keptDone;
        return;
    }
    touched->push_back(folder);
    FileId now;
    const bool regular = fcajIsRegular(target, &now);
    if (file.placed) {
        const bool ours = regular && (!file.stagedId.known() || file.copied || now == file.stagedId);
        if (!ours) {
            // Something else took the name meanwhile: everything stays.
            *whole = false;
            return;
        }
        if (file.keptDone && file.keptBySecondName) {
            // The kept name takes the target's back in one rename.
            if (hlib_failed(fsw_moveOver(file.kept.c_str(), target.c_str()))) {
                *whole = false;
                return;
            }
            file.placed = false;
            file.keptDone = false;
            return;
        }
        // Renamed in: back to where it came from; copied: deleted.
        const bool back = !file.copied && !file.staged.empty() && !fileIdOf(file.staged, nullptr) &&
                          hlib_succeeded(fsw_moveNoReplace(target.c_str(), file.staged.c_str()));
        if (!back && hlib_failed(fsw_deleteName(target.c_str()))) {
            *whole = false;
            return;
        }
        file.placed = false;
    }
    if (!file.keptDone) {
        return;
    }
    HResult r = FSW_E_FAILURE;
    if (!file.keptBySecondName) {
        r = fsw_moveNoReplace(file.kept.c_str(), target.c_str());
    } else if (fileIdOf(target, &now) && now == file.originalId) {
        r = fsw_deleteName(file.kept.c_str());  // a second name of what still stands
    }
    if (hlib_failed(r)) {
        *whole = false;
        return;
    }
    file.keptDone = false;
}

void AsideJournal::undo()
{
    bool whole = true;
    std::vector<std::string> touched;
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        undoFile(*it, &whole, &touched);
    }
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        if (!mayAct(fsw_folderOf(*it)) || hlib_failed(fsw_removeEmptyDir(it->c_str()))) {
            whole = false;
        }
        touched.push_back(fsw_folderOf(*it));
    }
    m_made.clear();
    fcajFlushFolders(touched);
    m_undoWhole = whole;
}

bool AsideJournal::finish()
{
    bool whole = true;
    std::vector<std::string> touched;
    for (File& file : m_files) {
        if (file.keptDone && file.handOver) {
            // (the caller's now: it stays under its aside name)
        } else if (file.keptDone && mayAct(fsw_folderOf(file.target))) {
            if (hlib_succeeded(fsw_deleteName(file.kept.c_str()))) {
                touched.push_back(fsw_folderOf(file.target));
            } else {
                whole = false;  // it stays beside its successor
            }
        } else if (file.keptDone) {
            whole = false;
        }
        // The change is complete: nothing of it is taken back any more.
        file.keptDone = false;
        file.placed = false;
    }
    m_made.clear();
    fcajFlushFolders(touched);
    return whole;
}

HResult AsideJournal::keepBeforeReplacing(const std::string& target, const std::string& kept)
{
    File file;
    file.target = target;
    if (!fcajIsRegular(target, &file.originalId)) {
        return FCACHE_E_ACCESS;
    }
    file.replaces = true;
    try {
        m_files.reserve(m_files.size() + 1);  // the push below cannot fail
    } catch (const std::bad_alloc&) {
        return FCACHE_E_MEMORY;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.kept = kept.empty() ? fcajAsidePathOf(target) : kept;
        if (file.kept.empty()) {
            return FCACHE_E_ACCESS;
        }
        if (keepAside(file, Keep::BySecondName)) {
            m_files.push_back(std::move(file));
            return FCACHE_OK;
        }
        if (!kept.empty() || !fileIdOf(file.kept, nullptr)) {
            break;  // (not a taken name, or the caller's: it cannot be kept)
        }
    }
    return FCACHE_E_ACCESS;
}

void AsideJournal::newFilePlaced(const std::string& target, bool replacedKept)
{
    if (replacedKept && !m_files.empty() && m_files.back().target == target && m_files.back().keptDone) {
        File& file = m_files.back();
        file.placed = true;
        (void)fileIdOf(target, &file.stagedId);
        if (!file.keptBySecondName) {
            file.staged.clear();
        }
        return;
    }
    File file;
    file.target = target;
    file.placed = true;
    (void)fileIdOf(target, &file.stagedId);
    m_files.push_back(std::move(file));
}

void AsideJournal::dropLastKept()
{
    if (m_files.empty() || !m_files.back().keptDone || m_files.back().placed) {
        return;
    }
    bool whole = true;
    std::vector<std::string> touched;
    undoFile(m_files.back(), &whole, &touched);
    m_files.pop_back();
}

void AsideJournal::folderMade(const std::string& path)
{
    m_made.push_back(path);
}

bool AsideJournal::commit()
{
    const bool whole = finish();
    forget();
    return whole;
}

void AsideJournal::forget()
{
    m_files.clear();
    m_folders.clear();
    m_made.clear();
}

// --- Across a crash ------------------------------------------------------------------

namespace {

// Whether a and b are names of one file now (both looked at this moment,
// so a remount in between cannot make them look alike).
bool fcajSameFileNow(const std::string& a, const std::string& b)
{
    struct stat x {};
    struct stat y {};
    return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Where the replaced entry of file waits: its aside name, or an earlier
// version's place; empty when no regular file stands at either.
std::string fcajKeptPlace(const AsideJournal::File& file)
{
    for (const std::string* place : {&file.kept, &file.legacyKept}) {
        if (file.replaces && !place->empty() && fcajIsRegular(*place, nullptr)) {
            return *place;
        }
    }
    return std::string();
}

// Whether the regular file at file.target (its id now) is the new file the
// change put there.
bool fcajIsChanges(const AsideJournal::File& file, const FileId& now, bool stagedTrusted)
{
    if (file.staged.empty()) {
        return false;
    }
    if (file.stagedContent.known) {
        ContentId there;
        return contentIdOf(file.target, &there) && there == file.stagedContent;
    }
    // A record of an earlier version.
    if (file.stagedId.known()) {
        return now == file.stagedId ||
               (stagedTrusted && fcajIsRegular(file.staged, nullptr) && fcajSameContent(file.target, file.staged));
    }
    return !(file.replaces && now == file.originalId);
}

}  // namespace

bool AsideJournal::rollBack(const Recovery& how) const
{
    const auto may = [&how](const std::string& folder) { return !how.mayAct || how.mayAct(folder); };
    bool whole = true;
    std::vector<std::string> touched;
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        const File& file = *it;
        const std::string folder = fsw_folderOf(file.target);
        if (!may(folder)) {
            // A folder that is gone holds nothing of the change; one reached
            // otherwise than the change reached it is not acted in.
            whole = whole && !fileIdOf(folder, nullptr);
            continue;
        }
        fcajRemoveCopyLeftovers(folder);
        const std::string keptAt = fcajKeptPlace(file);
        FileId now;
        bool regular = false;
        const bool present = fileIdOf(file.target, &now, &regular);
        const bool changes = present && regular && fcajIsChanges(file, now, how.stagedTrusted);
        if (!keptAt.empty() && present && !changes &&
            (fcajSameFileNow(keptAt, file.target) || (regular && fcajSameContent(keptAt, file.target)))) {
            // Never replaced: the second name made for it goes (or, where a
            // copy of the folder made two files of its two names, the copy
            // that holds nothing the target does not).
            whole = hlib_succeeded(fsw_deleteName(keptAt.c_str())) && whole;
            touched.push_back(folder);
            continue;
        }
        if (!keptAt.empty()) {
            // The replaced entry comes back: onto a free name, or in one
            // rename over the change's new file; where anything else stands
            // now, both stay.
            HResult r = FSW_E_EXISTS;
            if (!present) {
                r = fsw_moveNoReplace(keptAt.c_str(), file.target.c_str());
            } else if (changes) {
                r = fsw_moveOver(keptAt.c_str(), file.target.c_str());
            }
            whole = hlib_succeeded(r) && whole;
            touched.push_back(folder);
            continue;
        }
        if (file.replaces) {
            // Nothing under its aside name: it was never moved (or is back
            // already), so what stands at target is the replaced entry.
            // Nothing there, it is nowhere; an earlier version's record whose
            // new file stands there has lost it.
            if (!present || (!file.stagedContent.known && changes)) {
                whole = false;
            }
            continue;
        }
        if (changes) {
            whole = hlib_succeeded(fsw_deleteName(file.target.c_str())) && whole;
            touched.push_back(folder);
        }
    }
    for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it) {
        // A folder the change made goes while it holds nothing; one that
        // holds something else since stays for that.
        struct stat st {};
        if (!may(*it) || ::lstat(it->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        const HResult r = fsw_removeEmptyDir(it->c_str());
        if (hlib_succeeded(r)) {
            touched.push_back(fsw_folderOf(*it));
        }
    }
    fcajFlushFolders(touched);
    for (const File& file : m_files) {
        // Never whole while an aside name of the change stands.
        if (file.replaces && !file.kept.empty() && fileIdOf(file.kept, nullptr)) {
            whole = false;
        }
    }
    return whole;
}

bool AsideJournal::rollForward(const Recovery& how) const
{
    bool whole = true;
    std::vector<std::string> touched;
    for (const File& file : m_files) {
        const std::string folder = fsw_folderOf(file.target);
        if (!file.replaces) {
            continue;
        }
        if (how.mayAct && !how.mayAct(folder)) {
            whole = whole && !fileIdOf(folder, nullptr);
            continue;
        }
        fcajRemoveCopyLeftovers(folder);
        if (file.kept.empty() || !fcajIsRegular(file.kept, nullptr)) {
            continue;
        }
        FileId now;
        bool regular = false;
        if (file.staged.empty() && file.handOver) {
            continue;  // (a removal whose kept file is the caller's)
        }
        if (file.staged.empty()) {
            // A removal: what it kept goes.
            whole = hlib_succeeded(fsw_deleteName(file.kept.c_str())) && whole;
        } else if (!fileIdOf(file.target, &now, &regular)) {
            // Its successor is gone since: the kept file is all there is.
            whole = hlib_succeeded(fsw_moveNoReplace(file.kept.c_str(), file.target.c_str())) && whole;
        } else if (regular && (((file.stagedContent.known || file.stagedId.known()) &&
                                fcajIsChanges(file, now, how.stagedTrusted)) ||
                               fcajSameFileNow(file.kept, file.target) || fcajSameContent(file.kept, file.target))) {
            // Its successor stands, proven the change's by what it holds (or,
            // never replaced, the file itself under its first name; or bytes
            // the kept file holds as well): the kept version is replaced (a
            // version handed over stays for the caller).
            if (file.handOver) {
                continue;
            }
            whole = hlib_succeeded(fsw_deleteName(file.kept.c_str())) && whole;
        } else {
            // Another file stands under its name (emptied or torn by a power
            // cut, edited since, or no file at all): nothing proves the kept
            // version replaced, and it stays for the caller to set aside.
            whole = false;
            continue;
        }
        touched.push_back(folder);
    }
    fcajFlushFolders(touched);
    for (const File& file : m_files) {
        if (file.replaces && !file.handOver && !file.kept.empty() && fileIdOf(file.kept, nullptr)) {
            whole = false;
        }
    }
    return whole;
}

bool AsideJournal::anyFound() const
{
    for (const File& file : m_files) {
        if (file.replaces && !file.kept.empty() && fcajIsRegular(file.kept, nullptr)) {
            return true;
        }
        FileId now;
        if (file.stagedContent.known && fcajIsRegular(file.target, &now) && fcajIsChanges(file, now, false)) {
            return true;
        }
    }
    return false;
}

AsideLeftover resolveAsideLeftover(const std::string& path)
{
    std::string leaf;
    struct stat st {};
    if (!isAsideName(fsw_leafOf(path), &leaf) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        return AsideLeftover::NotOne;
    }
    const std::string original = fcajJoin(fsw_folderOf(path), leaf);
    struct stat now {};
    if (::lstat(original.c_str(), &now) != 0) {
        if (hlib_succeeded(fsw_moveNoReplace(path.c_str(), original.c_str()))) {
            (void)fsw_flushDirOf(original.c_str());
            return AsideLeftover::PutBack;
        }
        return AsideLeftover::Stays;
    }
    if (S_ISREG(now.st_mode) && hlib_succeeded(fsw_deleteName(path.c_str()))) {
        (void)fsw_flushDirOf(original.c_str());
        return AsideLeftover::Removed;
    }
    return AsideLeftover::Stays;
}

}  // namespace FILECACHE
