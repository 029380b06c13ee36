/*
 * Keeps a line-by-line record of an archive unpack while it runs, and uses it at the next start to
 * finish or take back an unpack that was cut short. begin() locks a fresh id, puts the record in
 * place and makes a mark file near the destination; append() adds lines; close() removes mark,
 * record and lock in that order. takeUpUnpackRecords() lists the records left behind and passes
 * each through takeUpRun(), with fcurRead() and fcurSettle() as its steps. A "closing" line tells
 * both sides that only the mark and the record are left to remove.
 */
#include "fcache_UnpackRecord.h"

#include "fcache_AsideJournal.h"
#include "fcache_ExtractTarget.h"
#include "fcache_FileAccessor.h"
#include "fcache_UnsettledRecord.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace FILECACHE {

namespace {

constexpr const char kFcurHeading[] = "zorvan-archive-unpack 1";
// 64 MiB (67,108,864 bytes). fcurRead() refuses a larger record before it loads any of it.
constexpr std::size_t kFcurMaxSize = 64u << 20;

bool fcurIsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Unlike fcurIsFolder(), this does not follow links, so a link whose target is gone still counts
// as existing.
bool fcurExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The deepest folder of path's own path that stands now (path itself when
// it does).
std::string fcurAnchorOf(const std::string& path)
{
    std::string at = path;
    // With only /home/u standing, /home/u/out/new goes to /home/u/out and then to /home/u. The
    // root, "." and an empty path end the climb untested.
    while (!at.empty() && at != "/" && at != "." && !fcurIsFolder(at)) {
        at = fsw_folderOf(at);
    }
    return at;
}

// A short write or a failed flush counts as failure, so a caller that gets true may go on to the
// change its line describes.
bool fcurWriteAll(fsw_handle* handle, const std::string& text)
{
    std::uint32_t written = 0;
    return hlib_succeeded(fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), handle)) &&
           written == text.size() && hlib_succeeded(fsw_flush(handle));
}

}  // namespace

// --- The record of a running unpack ----------------------------------------------------

UnpackRecord::~UnpackRecord()
{
    // Only the handle is closed. Without a successful close() before it, the record and the mark
    // stay on disk, and a later start takes the run up from them.
    if (m_handle != FSW_NO_FILE) {
        (void)fsw_close(&m_handle);
    }
}

// Returns true once the lock is held and the record and the mark both exist; the caller changes
// nothing below the destination before that. The order is lock, record, mark, so that a recovery
// never sees the record of a running unpack without its lock.
bool UnpackRecord::begin(const std::string& folder, const std::string& destination)
{
    if (folder.empty() || destination.empty() || active()) {
        return false;
    }
    struct stat st {};
    // Only the last folder gets the private mode; its parents are made as ordinary folders. The
    // check that follows covers a folder that stood before as well, and refuses a link in its
    // place.
    if (::lstat(folder.c_str(), &st) != 0 &&
        (hlib_failed(fsw_makeDirTree(fsw_folderOf(folder).c_str())) ||
         hlib_failed(fsw_makeDir(folder.c_str(), FSW_TEMPORARY_DIR_MODE)))) {
        return false;
    }
    if (!isPrivateFolder(folder)) {
        H_LOG("[E] AbstractArchiveFile::extract - [%s] is no private folder\n", folder.c_str());
        return false;
    }
    std::string id;
    // An id whose record exists or whose lock can't be taken costs one of four attempts. A failed
    // random source ends the search at once, since trying again would not give a better id.
    for (int attempt = 0; attempt < 4 && id.empty(); ++attempt) {
        const std::string candidate = makeRunId();
        if (candidate.empty()) {
            return false;
        }
        if (!fcurExists(folder + "/" + candidate + kUnpackRecordSuffix) &&
            m_lock.take(runLockPath(folder, candidate)) == RunLock::Outcome::Taken) {
            id = candidate;
        }
    }
    if (id.empty()) {
        return false;
    }
    // The destination itself may not exist yet, so the mark goes into the deepest folder that
    // does.
    const std::string anchor = fcurAnchorOf(destination);
    // For the root the anchor is left out, which gives "/.unpack-<id>.here" and not a path with
    // two slashes. fcurRead() later insists that the mark's folder equals the anchor.
    const std::string mark = (anchor == "/" ? std::string() : anchor) + "/.unpack-" + id + ".here";
    std::string made;
    const std::string text = std::string(kFcurHeading) + "\ndestination " + encodeRecordPath(destination) +
                             "\nanchor " + encodeRecordPath(anchor) + "\nmark " + encodeRecordPath(mark) + "\n";
    const std::string path = folder + "/" + id + kUnpackRecordSuffix;
    // The heading is written under a temporary name and then moved, so the final name never shows
    // a half-written heading. m_handle stays open over the move, and append() goes on writing to
    // the same file.
    if (hlib_failed(fsw_createTemporary(&m_handle, &made, runWritingStem(folder, id).c_str(), kRunWritingSuffix))) {
        m_lock.release(true);
        return false;
    }
    if (!fcurWriteAll(&m_handle, text) || hlib_failed(fsw_moveNoReplace(made.c_str(), path.c_str()))) {
        (void)fsw_close(&m_handle);
        (void)fsw_deleteFile(made.c_str());
        m_lock.release(true);
        return false;
    }
    (void)fsw_flushDir(folder.c_str());
    // Set before the mark is made, because close() works from these members when making the mark
    // fails.
    m_folder = folder;
    m_path = path;
    m_mark = mark;
    // The mark, before anything below the destination changes.
    fsw_handle handle = FSW_NO_FILE;
    if (hlib_failed(fsw_open(&handle, mark.c_str(), FSW_OPEN_WRITE | FSW_OPEN_ALWAYS)) ||
        hlib_failed(fsw_close(&handle)) || hlib_failed(fsw_flushDirOf(mark.c_str()))) {
        (void)close();
        return false;
    }
    return true;
}

// The line must hold no line break of its own, since fcurRead() would split it in two and could
// refuse the whole record. Paths therefore go in encoded, as in the heading.
bool UnpackRecord::append(const std::string& line)
{
    return active() && fcurWriteAll(&m_handle, line + "\n");
}

bool UnpackRecord::close()
{
    if (!active()) {
        return true;
    }
    // Written before anything is removed: if the process dies after this line, the next start
    // leaves the unpacked files as they are and only clears away the mark and the record.
    if (!append("closing")) {
        return false;
    }
    // A mark that is already gone is no failure. One that can't be deleted keeps the record, which
    // is what names it.
    if (fcurExists(m_mark) && hlib_failed(fsw_deleteFile(m_mark.c_str()))) {
        return false;
    }
    (void)fsw_flushDirOf(m_mark.c_str());
    (void)fsw_close(&m_handle);
    if (hlib_failed(fsw_deleteFile(m_path.c_str()))) {
        return false;
    }
    (void)fsw_flushDir(m_folder.c_str());
    m_path.clear();
    m_lock.release(true);
    return true;
}

// --- Taking up the records at the start -----------------------------------------------

namespace {

// One record as read back.
struct FcurRead {
    std::string destination;
    std::string anchor;
    std::string mark;
    std::vector<std::string> entries;
    AsideJournal journal;
    // Set by each accepted line after the four heading lines, "complete" and "closing" included.
    // While it is false, the unpack has nothing to take back.
    bool changed = false;  // a change line after the heading's
    bool complete = false;
    bool closing = false;
};

bool fcurRead(const std::string& path, FcurRead* read)
{
    struct stat st {};
    // The record must be a regular file of this user; a link is refused because lstat does not
    // follow it.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<std::uint64_t>(st.st_size) > kFcurMaxSize) {
        return false;
    }
    std::string text;
    if (!readWholeFile(path, kFcurMaxSize, &text)) {
        return false;
    }
    // A last line without its end was never acted on: whatever it holds
    // (the zero bytes a power loss leaves at the end of a file whose size
    // reached the disk before its data) goes before the record is read.
    const std::size_t end = text.rfind('\n');
    // "a\nb\nc" becomes "a\nb\n". Text without a single line break becomes empty and fails the
    // check for four lines.
    text.erase(end == std::string::npos ? 0 : end + 1);
    // Zero bytes in front of a finished line are not a torn tail but damage, so the whole record
    // is refused.
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // The text ends in a line break after the trimming above, so find() succeeds for each
        // line.
        const std::size_t next = text.find('\n', at);
        lines.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    // The four heading lines must stand in this order, and each path must decode and not be empty.
    // The numbers are the lengths of the prefixes with their space, such as 12 for "destination ".
    if (lines.size() < 4 || lines[0] != kFcurHeading || lines[1].compare(0, 12, "destination ") != 0 ||
        lines[2].compare(0, 7, "anchor ") != 0 || lines[3].compare(0, 5, "mark ") != 0 ||
        !decodeRecordPath(lines[1].substr(12), &read->destination) || read->destination.empty() ||
        !decodeRecordPath(lines[2].substr(7), &read->anchor) || read->anchor.empty() ||
        !decodeRecordPath(lines[3].substr(5), &read->mark) || fsw_folderOf(read->mark) != read->anchor) {
        return false;
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (read->closing) {
            return false;  // nothing follows the last line of a run
        }
        if (line == "complete") {
            read->complete = true;
        } else if (line == "closing") {
            read->closing = true;
        } else if (line.compare(0, 6, "entry ") == 0) {
            std::string target;
            if (!decodeRecordPath(line.substr(6), &target) || target.empty()) {
                return false;
            }
            // Kept for fcurSettle(), which removes the temporary files named after each target.
            read->entries.push_back(target);
        } else if (read->journal.readLine(line) != AsideJournal::Line::Taken) {
            return false;
        }
        read->changed = true;
    }
    return true;
}

// Whether folder may be acted in for an unpack into destination: the
// destination (its path is the caller's, links and all), a folder below it
// reached without a link, a folder the unpack made, or one on the
// destination's own path.
bool fcurMayAct(const FcurRead& read, const std::string& folder)
{
    const std::string& root = read.destination;
    // The character after the prefix must be a slash: for the destination /data/out, /data is on
    // its path, but /data/o is not, although the letters match.
    if (folder == root || (root.compare(0, folder.size(), folder) == 0 && root.size() > folder.size() &&
                           (folder == "/" || root[folder.size()] == '/'))) {
        return true;
    }
    const std::vector<std::string>& made = read.journal.folders();
    if (std::find(made.begin(), made.end(), folder) != made.end()) {
        return true;
    }
    const std::string head = root == "/" ? root : root + "/";
    if (folder.compare(0, head.size(), head) != 0) {
        return false;
    }
    std::string at = root;
    // Each part is looked at in turn, /data/out/x before /data/out/x/y. A link or a missing folder
    // on the way refuses the whole path, so a recovery is not led out of the destination.
    for (const std::string& part : fcacheRelativePathParts(folder.substr(head.size()))) {
        at += "/" + part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
    }
    return true;
}

// Takes back (or finishes) the unpack read, and removes what is left of
// it: its mark, then the record. True when nothing of it stays.
bool fcurSettle(const std::string& path, const FcurRead& read, bool marked)
{
    bool whole = true;
    if (read.changed && !read.closing) {
        AsideJournal::Recovery how;
        how.mayAct = [&read](const std::string& at) { return fcurMayAct(read, at); };
        for (const std::string& target : read.entries) {
            if (fcurMayAct(read, fsw_folderOf(target))) {
                // The call stands before "&& whole" so that it still runs after an earlier
                // failure; the same holds for the journal below. One bad entry doesn't stop the
                // others from being cleaned up.
                whole = hlib_succeeded(fsw_removeTemporaries((target + ".").c_str(), ExtractTarget::kTemporarySuffix)) &&
                        whole;
            }
        }
        // A record with a "complete" line is carried to its end; one without it is undone.
        whole = (read.complete ? read.journal.rollForward(how) : read.journal.rollBack(how)) && whole;
        if (whole) {
            H_LOG("[W] AbstractArchiveFile - an unpack into [%s] that was cut short %s\n", read.destination.c_str(),
                  read.complete ? "is finished" : "is taken back");
        } else {
            // (what comes of it the start tells in one line)
            H_LOG("AbstractArchiveFile - an unpack into [%s] that was cut short could not be made whole\n",
                  read.destination.c_str());
        }
    }
    if (whole && !read.closing) {
        // Settled: the record says so before the mark goes.
        fsw_handle handle = FSW_NO_FILE;
        // If the mark went first and the process died, the next start would find changes without a
        // mark and take the folder to be away. With "closing" written, it goes by the anchor
        // instead.
        whole = hlib_succeeded(fsw_open(&handle, path.c_str(), FSW_OPEN_WRITE | FSW_OPEN_EXISTING));
        if (whole) {
            whole = hlib_succeeded(fsw_seek(0, FSW_SEEK_END, &handle)) && fcurWriteAll(&handle, "closing\n");
            (void)fsw_close(&handle);
        }
    }
    if (whole && marked) {
        whole = hlib_succeeded(fsw_deleteFile(read.mark.c_str()));
        (void)fsw_flushDirOf(read.mark.c_str());
    }
    // The record goes last. After any failure it stays, and the next start can try again.
    return whole && hlib_succeeded(fsw_deleteFile(path.c_str()));
}

void fcurTakeUp(const std::string& folder, const std::string& id, UnpackRecovery* out)
{
    const std::string path = folder + "/" + id + kUnpackRecordSuffix;
    FcurRead read;
    bool marked = false;
    RunTakeUpSteps steps;
    // The steps share read and marked by reference and rely on the order in takeUpRun(): read
    // fills the record, folderIsThere sets marked, and settle uses both.
    steps.read = [&] { return fcurRead(path, &read); };
    steps.folderIsThere = [&] {
        // Once it changed anything, by its mark; before, or when only the
        // mark was left, by the folder that stood.
        struct stat st {};
        marked = ::lstat(read.mark.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        // After a change, a folder at the same path is not enough: without the mark it may be a
        // different one. With no change yet, or after "closing", the mark may rightly be missing,
        // so the anchor decides.
        return read.changed && !read.closing ? marked : fcurIsFolder(read.anchor);
    };
    steps.settle = [&] { return fcurSettle(path, read, marked); };
    // For runs that are left waiting or failed: the destination goes into the given list and also
    // into held.
    const auto stays = [&](std::vector<std::string>* list) {
        out->whole = false;
        list->push_back(read.destination);
        out->held.push_back(read.destination);
    };
    UnsettledRecord unsettled;
    unsettled.operation = "archive unpack";
    unsettled.record = path;
    switch (takeUpRun(folder, id, path, steps, true)) {
    case RunTaken::Gone:
    case RunTaken::NotThisLook:
    case RunTaken::Settled:
        return;
    case RunTaken::Live:
        out->live.push_back(read.destination);
        out->held.push_back(read.destination);
        return;
    case RunTaken::LiveUnread:
        out->unreadable = true;
        out->liveUnreadable = true;
        return;
    case RunTaken::Unreadable:
        H_LOG("AbstractArchiveFile - the unpack record [%s] cannot be read; nothing is done for it\n", path.c_str());
        out->whole = false;
        // The destination can't be relied on here, so an empty entry stands in the list for the
        // failure.
        out->failed.emplace_back();
        out->unreadable = true;
        unsettled.unreadable = true;
        // Where it worked, when that line reads: the start looks for what it
        // kept there.
        unsettled.root = pathNamedInRecord(path, "destination");
        unsettled.placeUnknown = unsettled.root.empty();
        out->unsettled.push_back(unsettled);
        return;
    case RunTaken::NewlyAway:
        out->newlyAway.push_back(read.destination);
        // A run newly found away is also listed as away and held, so newlyAway is a part of away.
        [[fallthrough]];
    case RunTaken::Away:
        H_LOG("[W] AbstractArchiveFile - an unpack into [%s] that was cut short waits for its folder, which is not "
              "there\n",
              read.destination.c_str());
        stays(&out->away);
        return;
    case RunTaken::Failed:
        break;
    }
    stays(&out->failed);
    unsettled.root = read.destination;
    unsettled.shown = read.destination;
    unsettled.held = {read.destination};
    for (const AsideJournal::File& file : read.journal.files()) {
        // Only files that were set aside to be replaced are reported, and only where the recovery
        // may act, so a path in the record that leads elsewhere is left out.
        if (file.replaces && !file.kept.empty() && fcurMayAct(read, fsw_folderOf(file.kept))) {
            unsettled.kept.push_back(file.kept);
        }
    }
    if (marked) {
        unsettled.marks.push_back(read.mark);
    }
    out->unsettled.push_back(unsettled);
}

}  // namespace

UnpackRecovery takeUpUnpackRecords(const std::string& folder)
{
    UnpackRecovery out;
    fsw_dir* dir = nullptr;
    struct stat st {};
    // No folder means no records, and the result keeps its initial values.
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) {
        return out;
    }
    if (!isPrivateFolder(folder) || hlib_failed(fsw_openDir(&dir, folder.c_str()))) {
        H_LOG("[E] AbstractArchiveFile - [%s] is no private folder; its records are not read\n", folder.c_str());
        // The folder stands but can't be used, so its records are unknown: the result says
        // unreadable instead of looking like an empty folder.
        out.whole = false;
        out.failed.emplace_back();
        out.unreadable = true;
        return out;
    }
    std::vector<std::string> ids;
    char name[1024];
    while (hlib_succeeded(fsw_readDir(dir, name, sizeof name))) {
        std::string id;
        if (isRunRecordName(name, kUnpackRecordSuffix, &id)) {
            ids.push_back(id);
        }
    }
    (void)fsw_closeDir(dir);
    // The names are collected and the folder is closed before any record is taken up, because
    // settling deletes and creates files in it. Sorting makes the order independent of the file
    // system.
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) {
        fcurTakeUp(folder, id, &out);
    }
    return out;
}

}  // namespace FILECACHE
