#include "fcache_UnsettledRecord.h"

#include "fcache_AsideJournal.h"
#include "fcache_ContentId.h"
#include "fcache_FileAccessor.h"
#include "fcache_RecordKind.h"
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
// "YYYY-MM-DD hh.mm.ss ": what a set-aside folder's name begins with.
constexpr std::size_t kFcusStampLength = 19;

struct FcusMove {
    std::string from;
    std::string to;
};

// What a set-aside does: the moves (the record's last), then the marks go;
// what the note says of the change besides.
struct FcusPlan {
    std::string operation;
    std::string root;
    bool unreadable = false;
    bool placeUnknown = false;
    std::vector<std::string> notLookedIn;
    std::vector<FcusMove> moves;
    std::vector<std::string> marks;
};

// Where one entry of a plan is after a run.
enum class FcusAt {
    Moved,   // in the set-aside folder (or gone from its place: nothing is left to move)
    Stays,   // it could not be moved: where it was
    Across,  // a folder on another file system: left where it is, by design
    Away,    // its folder is not there now (a drive taken away): wherever that drive is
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

// The operation a set-aside folder's name holds after its time (without a
// " (n)" that tells it from another of the same second).
std::string fcusOperationOf(const std::string& folder)
{
    std::string name = fsw_leafOf(folder);
    if (name.size() <= kFcusStampLength + 1) {
        return std::string();
    }
    name.erase(0, kFcusStampLength + 1);
    const std::size_t open = name.rfind(" (");
    if (open != std::string::npos && name.back() == ')') {
        name.erase(open);
    }
    return name;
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

// Makes folder and each folder above it that is missing, each new one's
// name flushed in its parent (a file moved into it then stays reachable
// after a power cut). True when folder stands.
bool fcusMakeFolder(const std::string& folder)
{
    if (fcusIsFolder(folder)) {
        return true;
    }
    const std::string parent = fsw_folderOf(folder);
    if (parent.empty() || parent == folder || !fcusMakeFolder(parent)) {
        return false;
    }
    if (hlib_failed(fsw_makeDir(folder.c_str())) && !fcusIsFolder(folder)) {
        return false;
    }
    (void)fsw_flushDir(parent.c_str());
    return fcusIsFolder(folder);
}

// Writes a small file durably: a new temporary beside path, flushed, then
// renamed over it while still held, the folder flushed.
bool fcusWriteFile(const std::string& path, const std::string& text)
{
    fsw_handle handle = FSW_NO_FILE;
    std::string made;
    if (hlib_failed(fsw_createTemporary(&handle, &made, (path + ".").c_str(), ".tmp"))) {
        return false;
    }
    std::uint32_t written = 0;
    const bool ok =
        hlib_succeeded(fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), &handle)) &&
        written == text.size() && hlib_succeeded(fsw_flush(&handle)) &&
        hlib_succeeded(fsw_move(made.c_str(), path.c_str()));
    (void)fsw_close(&handle);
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
    if (!plan.operation.empty()) {
        text += "operation " + encodeRecordPath(plan.operation) + "\n";
    }
    if (!plan.root.empty()) {
        text += "root " + encodeRecordPath(plan.root) + "\n";
    }
    if (plan.unreadable) {
        text += "unreadable\n";
    }
    if (plan.placeUnknown) {
        text += "place-unknown\n";
    }
    for (const std::string& folder : plan.notLookedIn) {
        text += "not-looked-in " + encodeRecordPath(folder) + "\n";
    }
    for (const FcusMove& move : plan.moves) {
        text += "move " + encodeRecordPath(move.from) + " " + encodeRecordPath(move.to) + "\n";
    }
    for (const std::string& mark : plan.marks) {
        text += "mark " + encodeRecordPath(mark) + "\n";
    }
    return text + "end\n";
}

// A whole plan (written whole, then renamed into place: anything else was
// never acted on). Plans of earlier versions hold moves and marks alone.
bool fcusReadPlan(const std::string& path, FcusPlan* plan)
{
    std::string text;
    if (!readWholeFile(path, kFcusPlanMax, &text) ||
        text.compare(0, sizeof kFcusHeading, std::string(kFcusHeading) + "\n") != 0 ||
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
        std::string path;
        if (kind == "move") {
            const std::size_t second = rest.find(' ');
            FcusMove move;
            if (second == std::string::npos || !decodeRecordPath(rest.substr(0, second), &move.from) ||
                !decodeRecordPath(rest.substr(second + 1), &move.to) || move.from.empty() || move.to.empty()) {
                return false;
            }
            plan->moves.push_back(move);
        } else if (kind == "unreadable" || kind == "place-unknown") {
            (kind == "unreadable" ? plan->unreadable : plan->placeUnknown) = true;
        } else if (!decodeRecordPath(rest, &path) || path.empty()) {
            return false;
        } else if (kind == "mark") {
            plan->marks.push_back(path);
        } else if (kind == "operation") {
            plan->operation = path;
        } else if (kind == "root") {
            plan->root = path;
        } else if (kind == "not-looked-in") {
            plan->notLookedIn.push_back(path);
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

// Where an entry that is not at its place (any more) is: moved when the
// folder it was in is there, else on a drive that is away.
FcusAt fcusGoneFrom(const FcusMove& move)
{
    return fcusIsFolder(fsw_folderOf(move.from)) ? FcusAt::Moved : FcusAt::Away;
}

// Moves one entry of the plan, unless it is moved already: its place in the
// set-aside folder taken (a move puts a whole file there in one step, a
// rename or a flushed copy's rename), whatever stands at its first name
// since is another file (a later change's record or copy of the same name)
// and is left alone - but the original of a copy across file systems that a
// crash or a drive taken away cut before its name went, the same bytes,
// goes now. A copy across file systems is on the disk, data and name,
// before the original's name goes.
FcusAt fcusMove(const FcusMove& move)
{
    // What a copy that a crash cut short left (its writer is gone).
    (void)fsw_removeTemporaries((fsw_folderOf(move.to) + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), "");
    if (fcusExists(move.to)) {
        if (!fcusIsFolder(fsw_folderOf(move.from))) {
            return FcusAt::Away;  // (its original may still be on that drive)
        }
        if (!fcusSameFile(move.from, move.to)) {
            return FcusAt::Moved;
        }
        if (hlib_failed(fsw_deleteName(move.from.c_str()))) {
            return FcusAt::Stays;
        }
        (void)fsw_flushDirOf(move.from.c_str());
        return FcusAt::Moved;
    }
    if (!fcusExists(move.from)) {
        return fcusGoneFrom(move);
    }
    if (!fcusMakeFolder(fsw_folderOf(move.to))) {
        return FcusAt::Stays;
    }
    HResult r = fsw_moveNoReplace(move.from.c_str(), move.to.c_str());
    if (r == FSW_E_NOT_SAME_DEVICE) {
        if (!fcusIsRegular(move.from)) {
            return FcusAt::Across;
        }
        // Another file system: copied whole and flushed (fsw_copyFile),
        // then its name there goes.
        r = fsw_copyFile(move.from.c_str(), move.to.c_str());
        if (hlib_succeeded(r)) {
            r = fsw_deleteName(move.from.c_str());
        }
    } else if (hlib_succeeded(r)) {
        (void)fsw_flushDirOf(move.to.c_str());
    }
    if (hlib_failed(r)) {
        return fcusExists(move.from) ? FcusAt::Stays : fcusGoneFrom(move);
    }
    (void)fsw_flushDirOf(move.from.c_str());
    return FcusAt::Moved;
}

// Runs a plan: where each of its entries is afterwards (the record's last).
std::vector<FcusAt> fcusRun(const FcusPlan& plan)
{
    std::vector<FcusAt> at;
    for (const FcusMove& move : plan.moves) {
        at.push_back(fcusMove(move));
    }
    for (const std::string& mark : plan.marks) {
        struct stat st {};
        if (fcusIsRegular(mark, &st) && st.st_size == 0 && st.st_uid == ::geteuid()) {
            (void)fsw_deleteName(mark.c_str());
            (void)fsw_flushDirOf(mark.c_str());
        }
    }
    return at;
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
// their path there): before its run (at empty), what it is to hold; after,
// where each file of it is.
std::string fcusNote(const FcusPlan& plan, const std::string& folder, const std::vector<FcusAt>& at)
{
    const std::string home = fsw_folderOf(fsw_folderOf(folder));
    const std::string root = fcusShown(home, plan.root.empty() ? home : plan.root);
    const std::string operation = plan.operation.empty() ? fcusOperationOf(folder) : plan.operation;
    const std::string head = folder + "/";
    std::size_t away = 0;
    for (std::size_t i = 0; i + 1 < at.size() && i + 1 < plan.moves.size(); ++i) {
        away += at[i] == FcusAt::Stays || at[i] == FcusAt::Away ? 1 : 0;
    }
    std::string text = "The " + operation + " recorded on " + fsw_leafOf(folder).substr(0, kFcusStampLength) +
                       " was cut short by a crash, and the editor's start could neither finish it nor take it "
                       "back.\n";
    if (at.empty()) {
        // (before the moves: what is to come, never what has not happened)
        text += "The start is moving here the files it kept";
        if (plan.unreadable) {
            text += " (its record could not be read, so they are known only by the names it gave them, which end "
                    "in \".<16 digits>.replaced\": every such file in the editor's folders";
            text += root == "." ? std::string() : " and below " + root;
            text += ")";
        }
        text += ". This note is written again once they are moved; until then a file that is not here is still "
                "where the list below says it came from. Nothing of it is deleted.\n";
    } else if (plan.unreadable) {
        text += "Its record could not be read, so what it kept is known only by the names it gave those files "
                "(they end in \".<16 digits>.replaced\"): every such file the start found in the editor's folders";
        text += root == "." ? std::string() : " and below " + root;
        text += " came along, whichever change kept it. Nothing of it was deleted.\n";
        if (plan.placeUnknown) {
            text += "Where it worked could not be read either: a file it kept anywhere else stays where it was, "
                    "under such a name.\n";
        }
        for (const std::string& folderAway : plan.notLookedIn) {
            text += "It worked in " + folderAway +
                    ", which is not there now: a file it kept there stays there, under such a name.\n";
        }
    } else if (away == 0) {
        text += "Everything it kept is here: nothing of it was deleted.\n";
    } else {
        text += "Nothing of it was deleted.\n";
    }
    if (away != 0) {
        text += std::to_string(away) + " of its files" +
                " could not be moved here: " + (away == 1 ? "it stays" : "each stays") +
                " where it was, named below, and the next start tries again.\n";
    }
    text += "\nkept/     the files as they were before the change, under their paths below " +
            (root == "." ? std::string("the folder that holds Recovery") : root) + "\n";
    const bool unplaced = std::any_of(plan.moves.begin(), plan.moves.end(), [&head](const FcusMove& move) {
        return move.to.compare(0, head.size() + 4, head + "new/") == 0;
    });
    if (unplaced) {
        text += "new/      new files of the change that were not yet in place\n";
    }
    text += fsw_leafOf(plan.moves.back().to) + "   the change's own record\n\n";
    text += "Where each came from (a path without a leading \"/\" lies below the folder that holds Recovery):\n";
    for (std::size_t i = 0; i < plan.moves.size(); ++i) {
        const FcusMove& move = plan.moves[i];
        const std::string name = move.to.substr(head.size());
        const std::string from = fcusShown(home, move.from);
        switch (i < at.size() ? at[i] : FcusAt::Moved) {
        case FcusAt::Moved:
            text += name + "   from " + from + "\n";
            break;
        case FcusAt::Stays:
            text += name + "   is not here: it could not be moved, and stays as " + from + "\n";
            break;
        case FcusAt::Across:
            text += name + "   is not here: it lies on another file system, and stays as " + from + "\n";
            break;
        case FcusAt::Away:
            text += fcusExists(move.to) ? name + "   from " + from +
                                              " (on a drive that is away now: its name there goes once it is back)\n"
                                        : name + "   is not here: it stays as " + from +
                                              ", on a drive that is away now\n";
            break;
        }
    }
    return text;
}

// After a run: the note says where each file is (written again only when
// that changed), and what came of it.
SetAsideOutcome fcusSettle(const FcusPlan& plan, const std::string& folder, const std::vector<FcusAt>& at)
{
    const std::string notePath = folder + "/" + kFcusNoteName;
    const std::string note = fcusNote(plan, folder, at);
    std::string written;
    const bool noteWritten =
        (readWholeFile(notePath, kFcusPlanMax, &written) && written == note) || fcusWriteFile(notePath, note);
    SetAsideOutcome outcome;
    outcome.noteWritten = noteWritten;
    outcome.folder = folder;
    outcome.operation = plan.operation.empty() ? fcusOperationOf(folder) : plan.operation;
    outcome.recordMoved = !at.empty() && at.back() == FcusAt::Moved;
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        if (at[i] == FcusAt::Stays || at[i] == FcusAt::Away) {
            outcome.stays.push_back(plan.moves[i].from);
        } else if (at[i] == FcusAt::Across) {
            outcome.leftAcross.push_back(plan.moves[i].from);
        }
    }
    return outcome;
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

// The folders in folder (not below it, no links), sorted.
std::vector<std::string> fcusFolders(const std::string& folder)
{
    std::vector<std::string> folders;
    fsw_dir* dir = nullptr;
    if (folder.empty() || !fcusIsFolder(folder) || hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        return folders;
    }
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        const std::string entry = name;
        if (entry != "." && entry != ".." && fcusIsFolder(folder + "/" + entry)) {
            folders.push_back(folder + "/" + entry);
        }
    }
    (void)fsw_closeDir(dir);
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Removes folder and the folders below it while they hold nothing else
// (no link followed); true when folder went.
bool fcusRemoveEmptyFolders(const std::string& folder)
{
    if (!fcusIsFolder(folder)) {
        return false;
    }
    (void)fsw_removeTemporaries((folder + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), "");
    for (const std::string& inner : fcusFolders(folder)) {
        (void)fcusRemoveEmptyFolders(inner);
    }
    return hlib_succeeded(fsw_removeEmptyDir(folder.c_str()));
}

}  // namespace

std::string pathNamedInRecord(const std::string& recordPath, const std::string& key)
{
    std::string text;
    if (!readWholeFile(recordPath, kFcusPlanMax, &text)) {
        return std::string();
    }
    const std::string head = key + " ";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string path;
        if (text.compare(at, head.size(), head) == 0 &&
            decodeRecordPath(text.substr(at + head.size(), end - at - head.size()), &path) && !path.empty() &&
            path[0] == '/') {
            return path;
        }
        at = end + 1;
    }
    return std::string();
}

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

std::vector<std::string> asideNamesBelow(const std::string& folder, int depth)
{
    std::vector<std::string> found = asideNamesIn(folder);
    if (depth > 0) {
        for (const std::string& below : fcusFolders(folder)) {
            const std::vector<std::string> more = asideNamesBelow(below, depth - 1);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    return found;
}

bool setRecordAside(const std::string& recoveryFolder, const UnsettledRecord& record, SetAsideOutcome* outcome)
{
    SetAsideOutcome none;
    SetAsideOutcome& out = outcome != nullptr ? *outcome : none;
    out = SetAsideOutcome();
    if (recoveryFolder.empty() || record.record.empty() || !fcusIsRegular(record.record)) {
        return false;
    }
    if (!fcusExists(recoveryFolder) && !fcusMakeFolder(recoveryFolder)) {
        return false;
    }
    if (!fcusIsFolder(recoveryFolder)) {
        return false;  // (a link or a file: never followed)
    }
    // A set-aside of this record that could not move it before goes on in
    // its own folder (never a second one for the same record).
    for (const std::string& earlier : fcusFolders(recoveryFolder)) {
        FcusPlan pending;
        if (fcusReadPlan(earlier + "/" + kFcusPlanName, &pending) && pending.moves.back().from == record.record &&
            !fcusExists(pending.moves.back().to)) {
            out = fcusSettle(pending, earlier, fcusRun(pending));
            return out.recordMoved;
        }
    }
    const std::string stamp = fcusStamp(record.record);
    const std::string base = recoveryFolder + "/" + stamp + " " + record.operation;
    std::string folder = base;
    for (int n = 2; fcusExists(folder) && !fcusIsUnused(folder); ++n) {
        folder = base + " (" + std::to_string(n) + ")";
    }
    if (!fcusExists(folder) && !fcusMakeFolder(folder)) {
        return false;
    }
    out.folder = folder;
    out.operation = record.operation;
    // The plan: kept and new files (each once, in a place of its own), the
    // change's folders, then the record.
    FcusPlan plan;
    plan.operation = record.operation;
    plan.root = record.root;
    plan.unreadable = record.unreadable;
    plan.placeUnknown = record.placeUnknown;
    plan.notLookedIn = record.notLookedIn;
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
    if (!fcusWriteFile(folder + "/" + kFcusNoteName, fcusNote(plan, folder, {})) ||
        !fcusWriteFile(folder + "/" + kFcusPlanName, fcusPlanText(plan))) {
        return false;
    }
    out = fcusSettle(plan, folder, fcusRun(plan));
    return out.recordMoved;
}

namespace {

// What running the plan in folder (a set-aside folder) again came to.
enum class FcusPending { None, Unreadable, Ran };

FcusPending fcusRunPending(const std::string& folder, SetAsideOutcome* outcome)
{
    const std::string planPath = folder + "/" + kFcusPlanName;
    // (a plan half written was never acted on)
    (void)fsw_removeTemporaries((planPath + ".").c_str(), ".tmp");
    (void)fsw_removeTemporaries((folder + "/" + kFcusNoteName + ".").c_str(), ".tmp");
    if (!fcusExists(planPath)) {
        return FcusPending::None;
    }
    FcusPlan plan;
    if (!fcusReadPlan(planPath, &plan)) {
        return FcusPending::Unreadable;
    }
    *outcome = fcusSettle(plan, folder, fcusRun(plan));
    return FcusPending::Ran;
}

// Whether name is one a set-aside gives its folder: "<YYYY-MM-DD hh.mm.ss>
// <operation>" (and " (n)" after it).
bool fcusIsSetAsideFolderName(const std::string& name)
{
    const char* const form = "dddd-dd-dd dd.dd.dd ";
    if (name.size() <= kFcusStampLength + 1) {
        return false;
    }
    for (std::size_t i = 0; i <= kFcusStampLength; ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (form[i] == 'd' ? !digit : name[i] != form[i]) {
            return false;
        }
    }
    return true;
}

class FcusPlanKind final : public RecordKind {
public:
    const char* name() const override { return "set-aside of a change the start could not settle"; }
    bool owns(const std::string& recordPath) const override
    {
        return fsw_leafOf(recordPath) == kFcusPlanName && fcusIsSetAsideFolderName(fsw_leafOf(fsw_folderOf(recordPath)));
    }
    RecordPaths keptPaths(const std::string& recordPath) const override
    {
        RecordPaths out;
        FcusPlan plan;
        if (!fcusIsRegular(recordPath) || !fcusReadPlan(recordPath, &plan)) {
            return out;
        }
        out.readable = true;
        out.paths.push_back(fsw_folderOf(recordPath));
        for (const FcusMove& move : plan.moves) {
            if (fcusExists(move.from)) {
                out.paths.push_back(move.from);
            }
        }
        return out;
    }
    std::string lockPath(const std::string& /*recordPath*/) const override { return std::string(); }
    RunTaken settle(const std::string& recordPath) override
    {
        SetAsideOutcome outcome;
        switch (fcusRunPending(fsw_folderOf(recordPath), &outcome)) {
        case FcusPending::None:
            return RunTaken::Gone;
        case FcusPending::Unreadable:
            return RunTaken::Unreadable;
        case FcusPending::Ran:
            break;
        }
        return outcome.recordMoved && outcome.stays.empty() && outcome.noteWritten ? RunTaken::Settled
                                                                                   : RunTaken::Failed;
    }
};

}  // namespace

void finishPendingSetAsides(const std::string& recoveryFolder, std::vector<SetAsideOutcome>* done)
{
    for (const std::string& folder : fcusFolders(recoveryFolder)) {
        SetAsideOutcome outcome;
        if (fcusRunPending(folder, &outcome) == FcusPending::Ran && outcome.recordMoved && done != nullptr) {
            done->push_back(outcome);
        }
    }
}

RecordKind& setAsidePlanKind()
{
    static FcusPlanKind kind;
    return kind;
}

void closeSetAside(const SetAsideOutcome& outcome)
{
    // (not flushed: a plan that a power cut brings back is run, and told,
    // once more)
    if (outcome.recordMoved && outcome.stays.empty() && outcome.noteWritten && !outcome.folder.empty()) {
        (void)fsw_deleteFile((outcome.folder + "/" + kFcusPlanName).c_str());
    }
}

std::string damagedSetAsideFolder(const std::string& recoveryFolder, const std::string& operation, std::time_t when)
{
    if (recoveryFolder.empty() || operation.empty()) {
        return std::string();
    }
    std::tm local {};
    char stamp[32] = "0000-00-00 00.00.00";
    if (localtime_r(&when, &local) != nullptr) {
        (void)std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    }
    const std::string base = recoveryFolder + "/" + stamp + " " + operation;
    std::string folder = base;
    for (int n = 2; fcusExists(folder); ++n) {
        folder = base + " (" + std::to_string(n) + ")";
    }
    return folder;
}

bool canSetAsideInto(const std::string& recoveryFolder)
{
    if (recoveryFolder.empty()) {
        return false;
    }
    return fcusExists(recoveryFolder) ? fcusIsFolder(recoveryFolder) : fcusIsFolder(fsw_folderOf(recoveryFolder));
}

bool finishDamagedSetAside(const std::string& folder, const std::string& operation, const std::string& root,
                           const std::vector<DamagedFile>& files, const std::string& why, SetAsideOutcome* outcome)
{
    SetAsideOutcome none;
    SetAsideOutcome& out = outcome != nullptr ? *outcome : none;
    out = SetAsideOutcome();
    out.operation = operation;
    out.noteWritten = false;
    const std::string notePath = folder + "/" + kFcusNoteName;
    // (a note whose writer a crash stopped)
    (void)fsw_removeTemporaries((notePath + ".").c_str(), ".tmp");
    const std::string home = fsw_folderOf(fsw_folderOf(folder));
    const std::string& below = root.empty() ? home : root;
    std::set<std::string> taken;
    std::string list;
    std::size_t here = 0;
    std::size_t count = 0;
    bool whole = true;
    for (const DamagedFile& file : files) {
        const FcusMove move{file.kept, folder + "/" + fcusFree(&taken, "kept/" + fcusPlaceOf(below, file.original))};
        const std::string name = move.to.substr(folder.size() + 1);
        if (fcusIsRegular(move.from)) {
            (void)fcusMove(move);  // (it makes the folders it needs)
        } else if (!fcusExists(move.to)) {
            continue;  // in neither place: back where it was (or never kept)
        }
        ++count;
        // (moved only once its aside name is gone: whatever else stood at
        // its place in the folder is never taken for it)
        if (fcusExists(move.to) && !fcusExists(move.from)) {
            ++here;
            list += name + "   from " + fcusShown(home, file.original) + "\n";
        } else {
            whole = false;
            out.stays.push_back(file.original);
            list += name + "   is not here: it could not be moved, and stays as " + fcusShown(home, file.kept) + "\n";
        }
    }
    if (here == 0) {
        // (nothing of it here: whatever was made for it goes again)
        if (fcusRemoveEmptyFolders(folder)) {
            (void)fsw_flushDirOf(folder.c_str());
        }
        out.noteWritten = count == 0;
        return whole;
    }
    out.folder = folder;
    const std::string stamp = fsw_leafOf(folder).substr(0, kFcusStampLength);
    const std::string note = "The " + operation + " of " + stamp + " replaced " +
                             (count == 1 ? "a file that" : "files that") + " could not be read: " + why + "\n" +
                             (count == 1 ? "It is" : "They are") + " set aside here, not deleted.\n\nkept/     the " +
                             (count == 1 ? "file" : "files") + " under " + (count == 1 ? "its path" : "their paths") +
                             " below " +
                             (below == home ? std::string("the folder that holds Recovery") : fcusShown(home, below)) +
                             "\n\nWhere each came from (a path without a leading \"/\" lies below the folder that "
                             "holds Recovery):\n" +
                             list;
    std::string written;
    out.noteWritten =
        (readWholeFile(notePath, kFcusPlanMax, &written) && written == note) || fcusWriteFile(notePath, note);
    out.recordMoved = whole;
    return whole && out.noteWritten;
}

}  // namespace FILECACHE
