#include "fcache_UnsettledRecord.h"

#include "fcache_AsideJournal.h"
#include "fcache_ContentId.h"
#include "fsw.h"
#include "fsw_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <set>

namespace FILECACHE {

namespace {

constexpr const char kFcusPlanName[] = ".pending";
constexpr const char kFcusNoteName[] = "Read me.txt";
constexpr const char kFcusHeading[] = "zorvan-set-aside 1";
constexpr std::uint64_t kFcusPlanMax = 16u << 20;

struct FcusMove {
    std::string from;
    std::string to;
};

// What a set-aside does: the moves (the record's last), then the marks go.
struct FcusPlan {
    std::vector<FcusMove> moves;
    std::vector<std::string> marks;
};

bool fcusExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool fcusIsFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fcusIsRegular(const std::string& path, struct stat* out = nullptr)
{
    struct stat st {};
    const bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (out != nullptr) {
        *out = st;
    }
    return regular;
}

// The record's time, local: "YYYY-MM-DD hh.mm.ss" (a name every file
// system takes).
std::string fcusStamp(const std::string& record)
{
    struct stat st {};
    std::time_t when = ::lstat(record.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm local {};
    char text[32] = "0000-00-00 00.00.00";
    if (localtime_r(&when, &local) != nullptr) {
        (void)std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    }
    return text;
}

// The path of folder below root ("" for root itself); false when it lies
// outside.
bool fcusBelow(const std::string& root, const std::string& folder, std::string* relative)
{
    if (root.empty()) {
        return false;
    }
    if (folder == root) {
        relative->clear();
        return true;
    }
    const std::string head = root == "/" ? root : root + "/";
    if (folder.compare(0, head.size(), head) != 0) {
        return false;
    }
    *relative = folder.substr(head.size());
    return true;
}

// Where a file of the change goes below its part of the set-aside folder:
// its path below root, under its original name (an aside name gives it).
std::string fcusPlaceOf(const std::string& root, const std::string& path)
{
    std::string leaf = fsw_leafOf(path);
    std::string original;
    if (isAsideName(leaf, &original)) {
        leaf = original;
    }
    std::string relative;
    if (!fcusBelow(root, fsw_folderOf(path), &relative) || relative.empty()) {
        return leaf;
    }
    return relative + "/" + leaf;
}

// wanted, or "<stem> (n)<suffix>" when a move of the plan goes there already.
std::string fcusFree(std::set<std::string>* taken, const std::string& wanted)
{
    std::string name = wanted;
    const std::string folder = wanted.find('/') == std::string::npos ? std::string() : fsw_folderOf(wanted) + "/";
    const std::string leaf = fsw_leafOf(wanted);
    const std::size_t dot = leaf.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
    const std::string suffix = dot == std::string::npos || dot == 0 ? std::string() : leaf.substr(dot);
    for (int n = 2; taken->count(name) != 0; ++n) {
        name = folder + stem + " (" + std::to_string(n) + ")" + suffix;
    }
    taken->insert(name);
    return name;
}

// Writes a small file durably: a new temporary beside path, flushed, then
// renamed over it, the folder flushed.
bool fcusWriteFile(const std::string& path, const std::string& text)
{
    fsw_handle handle = FSW_NO_FILE;
    std::string made;
    if (hlib_failed(fsw_createTemporary(&handle, &made, (path + ".").c_str(), ".tmp"))) {
        return false;
    }
    std::uint32_t written = 0;
    bool ok = hlib_succeeded(fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), &handle)) &&
              written == text.size() && hlib_succeeded(fsw_flush(&handle));
    ok = hlib_succeeded(fsw_close(&handle)) && ok;
    ok = ok && hlib_succeeded(fsw_move(made.c_str(), path.c_str()));
    if (!ok) {
        (void)fsw_deleteFile(made.c_str());
        return false;
    }
    (void)fsw_flushDirOf(path.c_str());
    return true;
}

std::string fcusPlanText(const FcusPlan& plan)
{
    std::string text = std::string(kFcusHeading) + "\n";
    for (const FcusMove& move : plan.moves) {
        text += "move " + encodeRecordPath(move.from) + " " + encodeRecordPath(move.to) + "\n";
    }
    for (const std::string& mark : plan.marks) {
        text += "mark " + encodeRecordPath(mark) + "\n";
    }
    return text + "end\n";
}

// A whole plan (written whole, then renamed into place: anything else was
// never acted on).
bool fcusReadPlan(const std::string& path, FcusPlan* plan)
{
    fsw_handle handle = FSW_NO_FILE;
    std::string text;
    if (hlib_failed(fsw_openRegular(&handle, path.c_str(), FSW_OPEN_NO_LINK, nullptr))) {
        return false;
    }
    const HResult r = fsw_readUpTo(&handle, kFcusPlanMax, &text);
    (void)fsw_close(&handle);
    if (hlib_failed(r) || text.compare(0, sizeof kFcusHeading, std::string(kFcusHeading) + "\n") != 0 ||
        text.size() < sizeof kFcusHeading + 4 || text.compare(text.size() - 5, 5, "\nend\n") != 0) {
        return false;
    }
    std::size_t at = sizeof kFcusHeading;
    while (at < text.size() - 4) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t blank = line.find(' ');
        const std::string kind = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (kind == "move") {
            const std::size_t second = rest.find(' ');
            FcusMove move;
            if (second == std::string::npos || !decodeRecordPath(rest.substr(0, second), &move.from) ||
                !decodeRecordPath(rest.substr(second + 1), &move.to) || move.from.empty() || move.to.empty()) {
                return false;
            }
            plan->moves.push_back(move);
        } else if (kind == "mark") {
            std::string mark;
            if (!decodeRecordPath(rest, &mark) || mark.empty()) {
                return false;
            }
            plan->marks.push_back(mark);
        } else {
            return false;
        }
    }
    return !plan->moves.empty();
}

// Whether a and b are regular files that hold the same bytes.
bool fcusSameFile(const std::string& a, const std::string& b)
{
    ContentId first;
    ContentId second;
    return fcusIsRegular(a) && fcusIsRegular(b) && contentIdOf(a, &first) && contentIdOf(b, &second) &&
           first == second;
}

// Moves one entry of the plan, once: what left its place already, or
// whose place in the set-aside folder is taken by another, is left alone.
void fcusMove(const FcusMove& move)
{
    if (!fcusExists(move.from)) {
        return;
    }
    if (fcusExists(move.to)) {
        // A copy across file systems that a crash cut before the original's
        // name went: the copy is whole, the name goes now.
        if (fcusSameFile(move.from, move.to)) {
            (void)fsw_deleteName(move.from.c_str());
        }
        return;
    }
    if (hlib_failed(fsw_makeDirTree(fsw_folderOf(move.to).c_str()))) {
        return;
    }
    HResult r = fsw_moveNoReplace(move.from.c_str(), move.to.c_str());
    if (r == FSW_E_NOT_SAME_DEVICE && fcusIsRegular(move.from)) {
        // Another file system: copied whole first, then its name there goes.
        r = fsw_copyFile(move.from.c_str(), move.to.c_str());
        if (hlib_succeeded(r)) {
            (void)fsw_flushDirOf(move.to.c_str());
            r = fsw_deleteName(move.from.c_str());
        }
    }
    if (hlib_succeeded(r)) {
        (void)fsw_flushDirOf(move.from.c_str());
    }
}

// Runs a plan; true when its record (the last move) has left its place.
bool fcusRun(const FcusPlan& plan)
{
    for (const FcusMove& move : plan.moves) {
        fcusMove(move);
    }
    for (const std::string& mark : plan.marks) {
        struct stat st {};
        if (fcusIsRegular(mark, &st) && st.st_size == 0 && st.st_uid == ::geteuid()) {
            (void)fsw_deleteName(mark.c_str());
            (void)fsw_flushDirOf(mark.c_str());
        }
    }
    const std::string& record = plan.moves.back().from;
    if (fcusExists(record)) {
        return false;
    }
    (void)fsw_flushDirOf(plan.moves.back().to.c_str());
    return true;
}

// A path in the note: below the folder that holds the recovery folder (the
// user data folder) by its path there, else whole.
std::string fcusShown(const std::string& home, const std::string& path)
{
    std::string relative;
    if (!fcusBelow(home, path, &relative)) {
        return path;
    }
    return relative.empty() ? std::string(".") : relative;
}

// What the note tells of a set-aside (paths below the user data folder by
// their path there).
std::string fcusNote(const UnsettledRecord& record, const std::string& stamp, const std::string& folder,
                     const FcusPlan& plan)
{
    const std::string home = fsw_folderOf(fsw_folderOf(folder));
    const std::string root = fcusShown(home, record.root.empty() ? home : record.root);
    std::string text = "The " + record.operation + " recorded on " + stamp +
                       " was cut short by a crash, and the editor's start could neither finish it nor take it "
                       "back.\nEverything it kept is here: nothing of it was deleted.\n\n";
    text += "kept/     the files as they were before the change, under their paths below " +
            (root == "." ? std::string("the folder that holds Recovery") : root) + "\n";
    const bool unplaced = std::any_of(plan.moves.begin(), plan.moves.end(), [&folder](const FcusMove& move) {
        return move.to.compare(0, folder.size() + 5, folder + "/new/") == 0;
    });
    if (unplaced) {
        text += "new/      new files of the change that were not yet in place\n";
    }
    text += fsw_leafOf(record.record) + "   the change's own record\n\n";
    if (record.unreadable) {
        text += "The record could not be read: every file kept aside in the editor's folders came along, "
                "whichever change kept it.\n\n";
    }
    text += "Where each came from (one that is not here stays where it was; a path without a leading \"/\" "
            "lies below the folder that holds Recovery):\n";
    const std::string head = folder + "/";
    for (const FcusMove& move : plan.moves) {
        text += move.to.substr(head.size()) + "   from " + fcusShown(home, move.from) + "\n";
    }
    return text;
}

// Whether folder is one a set-aside made and a crash cut before its plan
// (nothing in it but its note and the temporaries of the two): it is
// taken again.
bool fcusIsUnused(const std::string& folder)
{
    if (!fcusIsFolder(folder)) {
        return false;
    }
    (void)fsw_removeTemporaries((folder + "/" + kFcusPlanName + ".").c_str(), ".tmp");
    (void)fsw_removeTemporaries((folder + "/" + kFcusNoteName + ".").c_str(), ".tmp");
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        return false;
    }
    bool unused = true;
    char name[1024];
    while (unused && hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        const std::string entry = name;
        unused = entry == "." || entry == ".." || entry == kFcusNoteName;
    }
    (void)fsw_closeDir(dir);
    return unused;
}

// The set-aside folders in recoveryFolder, sorted.
std::vector<std::string> fcusFolders(const std::string& recoveryFolder)
{
    std::vector<std::string> folders;
    fsw_dir* dir = nullptr;
    if (recoveryFolder.empty() || !fcusIsFolder(recoveryFolder) ||
        hlib_failed(fsw_openDir(&dir, recoveryFolder.c_str()))) {
        return folders;
    }
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        const std::string entry = name;
        if (entry != "." && entry != ".." && fcusIsFolder(recoveryFolder + "/" + entry)) {
            folders.push_back(recoveryFolder + "/" + entry);
        }
    }
    (void)fsw_closeDir(dir);
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace

std::vector<std::string> asideNamesIn(const std::string& folder)
{
    std::vector<std::string> found;
    fsw_dir* dir = nullptr;
    if (folder.empty() || !fcusIsFolder(folder) || hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        return found;
    }
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (isAsideName(name) && fcusIsRegular(path, &st) && st.st_uid == ::geteuid()) {
            found.push_back(path);
        }
    }
    (void)fsw_closeDir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

bool setRecordAside(const std::string& recoveryFolder, const UnsettledRecord& record, std::string* where)
{
    if (where != nullptr) {
        where->clear();
    }
    if (recoveryFolder.empty() || record.record.empty() || !fcusIsRegular(record.record)) {
        return false;
    }
    if (!fcusExists(recoveryFolder) && hlib_failed(fsw_makeDir(recoveryFolder.c_str()))) {
        return false;
    }
    if (!fcusIsFolder(recoveryFolder)) {
        return false;  // (a link or a file: never followed)
    }
    // A set-aside of this record that could not move it before goes on in
    // its own folder (never a second one for the same record).
    for (const std::string& earlier : fcusFolders(recoveryFolder)) {
        FcusPlan pending;
        if (fcusReadPlan(earlier + "/" + kFcusPlanName, &pending) && pending.moves.back().from == record.record) {
            const bool moved = fcusRun(pending);
            if (moved) {
                (void)fsw_deleteFile((earlier + "/" + kFcusPlanName).c_str());
            }
            if (where != nullptr) {
                *where = earlier;
            }
            return moved;
        }
    }
    const std::string stamp = fcusStamp(record.record);
    const std::string base = recoveryFolder + "/" + stamp + " " + record.operation;
    std::string folder = base;
    for (int n = 2; fcusExists(folder) && !fcusIsUnused(folder); ++n) {
        folder = base + " (" + std::to_string(n) + ")";
    }
    if (!fcusExists(folder) && hlib_failed(fsw_makeDir(folder.c_str()))) {
        return false;
    }
    // The plan: kept and new files (each once, in a place of its own), the
    // change's folders, then the record.
    FcusPlan plan;
    std::set<std::string> taken;
    std::set<std::string> seen;
    const auto add = [&](const std::string& from, const std::string& to) {
        if (!from.empty() && seen.insert(from).second && fcusExists(from)) {
            plan.moves.push_back({from, folder + "/" + fcusFree(&taken, to)});
        }
    };
    // (files of a change whose folder is not known: by their path below
    // the folder that holds the recovery folder, the user data folder)
    const std::string root = record.root.empty() ? fsw_folderOf(recoveryFolder) : record.root;
    for (const std::string& kept : record.kept) {
        add(kept, "kept/" + fcusPlaceOf(root, kept));
    }
    for (const std::string& unplaced : record.unplaced) {
        add(unplaced, "new/" + fcusPlaceOf(root, unplaced));
    }
    for (const std::string& own : record.folders) {
        if (fcusIsFolder(own)) {
            add(own, fsw_leafOf(own));
        }
    }
    taken.insert(kFcusNoteName);
    taken.insert(kFcusPlanName);
    seen.erase(record.record);
    add(record.record, fsw_leafOf(record.record));
    plan.marks = record.marks;
    // The note first, then the plan: a plan found always has its note.
    const std::string planPath = folder + "/" + kFcusPlanName;
    if (!fcusWriteFile(folder + "/" + kFcusNoteName, fcusNote(record, stamp, folder, plan)) ||
        !fcusWriteFile(planPath, fcusPlanText(plan))) {
        return false;
    }
    const bool moved = fcusRun(plan);
    if (moved) {
        (void)fsw_deleteFile(planPath.c_str());
        (void)fsw_flushDir(folder.c_str());
    }
    if (where != nullptr) {
        *where = folder;
    }
    return moved;
}

void finishPendingSetAsides(const std::string& recoveryFolder, std::vector<std::string>* done)
{
    for (const std::string& folder : fcusFolders(recoveryFolder)) {
        const std::string planPath = folder + "/" + kFcusPlanName;
        // (a plan half written was never acted on)
        (void)fsw_removeTemporaries((planPath + ".").c_str(), ".tmp");
        (void)fsw_removeTemporaries((folder + "/" + kFcusNoteName + ".").c_str(), ".tmp");
        FcusPlan plan;
        if (!fcusExists(planPath) || !fcusReadPlan(planPath, &plan)) {
            continue;
        }
        if (fcusRun(plan)) {
            (void)fsw_deleteFile(planPath.c_str());
            (void)fsw_flushDir(folder.c_str());
            if (done != nullptr) {
                done->push_back(folder);
            }
        }
    }
}

}  // namespace FILECACHE
