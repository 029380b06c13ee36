#include "mmsf_FileSwap.h"

#include "mmsf_StartRecovery.h"
#include "mmsf_result.h"

#include "fcache_AsideJournal.h"
#include "fcache_RecordKind.h"
#include "fcache_RunRecord.h"
#include "fsw.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace MMSFUNC {

namespace {

bool fileSwapExists(const std::string& path)
{
    int attributes = 0;
    return hlib_succeeded(fsw_getAttributes(&attributes, path.c_str())) && (attributes & FSW_ATTR_DIRECTORY) == 0;
}

}  // namespace

void StagedRecord::discard()
{
    if (handle != FSW_NO_FILE) {
        fsw_handle h = handle;
        (void)fsw_close(&h);
        handle = FSW_NO_FILE;
    }
    if (!path.empty()) {
        (void)fsw_deleteFile(path.c_str());
        path.clear();
    }
}

namespace {

// Writes text into a new temporary file beside path, held open in *staged,
// flushed when asked; nothing left behind on failure.
HResult fileSwapStage(const std::string& path, const std::string& text, bool flush, StagedRecord* staged)
{
    staged->discard();
    mmsfRemoveStagedRecords(path);  // left by a write that died
    fsw_handle h = FSW_NO_FILE;
    HResult r = fsw_createTemporary(&h, &staged->path, (path + ".").c_str(), ".tmp");
    if (hlib_failed(r)) {
        staged->path.clear();
        return r;
    }
    staged->handle = h;
    std::uint32_t written = 0;
    r = fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), &h);
    if (hlib_succeeded(r) && written != text.size()) {
        r = FSW_E_DISK_FULL;
    }
    if (hlib_succeeded(r) && flush) {
        r = fsw_flush(&h);
    }
    if (hlib_failed(r)) {
        staged->discard();
    }
    return r;
}

}  // namespace

HResult mmsfWriteRecord(const std::string& path, const std::string& text)
{
    StagedRecord staged;
    const HResult r = fileSwapStage(path, text, true, &staged);
    return hlib_failed(r) ? r : mmsfPlaceRecord(&staged, path);
}

HResult mmsfStageRecord(const std::string& path, const std::string& text, StagedRecord* staged)
{
    return fileSwapStage(path, text, false, staged);
}

HResult mmsfPlaceRecord(StagedRecord* staged, const std::string& path)
{
    if (staged->handle == FSW_NO_FILE) {
        return FSW_E_BAD_ARGUMENT;
    }
    // Renamed while still open: until it stands at path, its writer's lock
    // keeps a sweep of another process off it.
    const HResult r = fsw_move(staged->path.c_str(), path.c_str());
    if (hlib_failed(r)) {
        staged->discard();
        return r;
    }
    staged->path.clear();
    staged->discard();  // (closes it)
    (void)fsw_flushDirOf(path.c_str());
    return 0;
}

void mmsfRemoveStagedRecords(const std::string& path)
{
    (void)fsw_removeTemporaries((path + ".").c_str(), ".tmp");
}

std::string mmsfReadRecord(const std::string& path)
{
    fsw_handle h = FSW_NO_FILE;
    std::string text;
    if (hlib_failed(fsw_open(&h, path.c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING))) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        std::uint32_t count = 0;
        const HResult r = fsw_read(buffer, &count, sizeof(buffer), &h);
        if (hlib_failed(r) || r == FSW_END_OF_FILE || count == 0 || text.size() > (64u << 20)) {
            break;
        }
        text.append(buffer, count);
    }
    (void)fsw_close(&h);
    return text;
}


void FileSwap::put(const std::string& target, const std::string& source, bool moveSource)
{
    Entry e;
    e.target = target;
    e.source = source;
    e.moveSource = moveSource;
    m_entries.push_back(e);
}

void FileSwap::remove(const std::string& target)
{
    Entry e;
    e.target = target;
    m_entries.push_back(e);
}

void FileSwap::keep(const std::string& target)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&target](const Entry& e) { return e.target == target; }),
                    m_entries.end());
    m_damaged.erase(std::remove(m_damaged.begin(), m_damaged.end(), target), m_damaged.end());
}

void FileSwap::markDamaged(const std::string& target)
{
    if (std::find(m_damaged.begin(), m_damaged.end(), target) == m_damaged.end()) {
        m_damaged.push_back(target);
    }
}

namespace {

// Record text of this version: "SWAP 2" (not done) or "DONE 2", the
// journal's entry lines, "end". Records of earlier versions begin with
// "SWAP" or "DONE" alone and list "P"/"R" lines.
constexpr const char* kFileSwapDone = "DONE 2\n";
constexpr const char* kFileSwapNotDone = "SWAP 2\n";

std::vector<std::string> fileSwapLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The record's own lines of the damaged targets (after the journal's
// entries): "aside <folder> <operation> <why>", the set-aside folder by its
// path below the record's folder (whole where it lies elsewhere), then
// "damaged <target>" for each. Fields as AsideJournal writes paths.
constexpr const char* kFileSwapAsideKey = "aside";
constexpr const char* kFileSwapDamagedKey = "damaged";

struct FileSwapAside {
    std::string folder;  // whole
    std::string operation;
    std::string why;
    std::vector<std::string> damaged;
};

// Takes one of the record's own lines into *aside; false for a line that
// is none of them, or does not read.
bool fileSwapReadAsideLine(const std::string& journalPath, const std::string& line, FileSwapAside* aside)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t blank = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    if (fields.size() == 4 && fields[0] == kFileSwapAsideKey && aside->folder.empty()) {
        std::string folder;
        if (!FILECACHE::decodeRecordPath(fields[1], &folder) || folder.empty() ||
            !FILECACHE::decodeRecordPath(fields[2], &aside->operation) || aside->operation.empty() ||
            !FILECACHE::decodeRecordPath(fields[3], &aside->why)) {
            return false;
        }
        aside->folder = folder[0] == '/' ? folder : fsw_folderOf(journalPath) + "/" + folder;
        return true;
    }
    std::string target;
    if (fields.size() == 2 && fields[0] == kFileSwapDamagedKey && FILECACHE::decodeRecordPath(fields[1], &target) &&
        !target.empty()) {
        aside->damaged.push_back(target);
        return true;
    }
    return false;
}

// Reads a record of this version (its text and lines) into *journal and
// *aside, as recoverRecord acts on it: its heading, every entry line the
// journal takes or one of the record's own lines, "end" last, and damaged
// targets named only after an "aside" line. False for a record that does
// not read (never acted on as it stands: each version is written whole,
// then renamed into place).
bool fileSwapReadRecord(const std::string& journalPath, const std::string& text, const std::vector<std::string>& lines,
                        FILECACHE::AsideJournal* journal, FileSwapAside* aside)
{
    bool whole = (text.compare(0, 7, kFileSwapDone) == 0 || text.compare(0, 7, kFileSwapNotDone) == 0) &&
                 !lines.empty() && lines.back() == "end";
    for (std::size_t i = 1; whole && i + 1 < lines.size(); ++i) {
        const FILECACHE::AsideJournal::Line read = journal->readLine(lines[i]);
        whole = read == FILECACHE::AsideJournal::Line::Taken ||
                (read == FILECACHE::AsideJournal::Line::Foreign && fileSwapReadAsideLine(journalPath, lines[i], aside));
    }
    return whole && (aside->damaged.empty() || !aside->folder.empty());
}

// Moves the damaged files the journal kept into their set-aside folder and
// writes its note (FILECACHE::finishDamagedSetAside): true when everything
// is there.
bool fileSwapFinishAside(const std::string& journalPath, const FILECACHE::AsideJournal& journal,
                         const FileSwapAside& aside, FILECACHE::SetAsideOutcome* outcome)
{
    std::vector<FILECACHE::DamagedFile> files;
    for (const FILECACHE::AsideJournal::File& f : journal.files()) {
        if (f.handOver && f.replaces && !f.kept.empty()) {
            files.push_back(FILECACHE::DamagedFile{f.kept, f.target});
        }
    }
    *outcome = FILECACHE::SetAsideOutcome();
    if (files.empty()) {
        return true;
    }
    return FILECACHE::finishDamagedSetAside(aside.folder, aside.operation, fsw_folderOf(journalPath), files,
                                            aside.why, outcome);
}

// An unmarked or marked record of an earlier version: "P"/"R", "1" when
// the target had a file, a blank, the target; the old file waits as
// "<target>.swap".
FileSwap::Recovery fileSwapRecoverEarlier(const std::string& journalPath, const std::vector<std::string>& lines,
                                          bool done)
{
    FileSwap::Recovery out;
    bool clean = true;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string& line = *it;
        if (line.size() < 4 || (line[0] != 'P' && line[0] != 'R') || line[2] != ' ') {
            continue;
        }
        const bool put = line[0] == 'P';
        const bool hadFile = line[1] == '1';
        const std::string target = line.substr(3);
        const std::string aside = target + FileSwap::kAsideSuffix;
        const std::string part = target + FileSwap::kPartSuffix;
        if (done) {
            if (fileSwapExists(aside) && hlib_failed(fsw_deleteFile(aside.c_str()))) {
                clean = false;
            }
        } else {
            if (fileSwapExists(aside)) {
                // The old file returns (over a new one already placed).
                clean = clean && hlib_succeeded(fsw_move(aside.c_str(), target.c_str()));
            } else if (put && !hadFile && fileSwapExists(target)) {
                clean = clean && hlib_succeeded(fsw_deleteFile(target.c_str()));
            }
        }
        if (fileSwapExists(part)) {
            clean = clean && hlib_succeeded(fsw_deleteFile(part.c_str()));
        }
    }
    if (clean) {
        (void)fsw_deleteFile(journalPath.c_str());
    } else {
        for (const std::string& line : lines) {
            if (line.size() < 4 || (line[0] != 'P' && line[0] != 'R') || line[2] != ' ') {
                continue;
            }
            const std::string target = line.substr(3);
            const std::string folder = fsw_folderOf(target);
            if (std::find(out.held.begin(), out.held.end(), folder) == out.held.end()) {
                out.held.push_back(folder);
            }
            if (fileSwapExists(target + FileSwap::kAsideSuffix)) {
                out.kept.push_back(target + FileSwap::kAsideSuffix);
            }
            if (fileSwapExists(target + FileSwap::kPartSuffix)) {
                out.unplaced.push_back(target + FileSwap::kPartSuffix);
            }
        }
    }
    out.found = (done ? FileSwap::kFinished : FileSwap::kUndone) | (clean ? FileSwap::kNothing : FileSwap::kIncomplete);
    return out;
}

}  // namespace

HResult FileSwap::writeJournal(bool done, const std::string& lines) const
{
    if (m_journal.empty()) {
        return 0;
    }
    return mmsfWriteRecord(m_journal, std::string(done ? kFileSwapDone : kFileSwapNotDone) + lines + "end\n");
}

void FileSwap::unstage()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        Entry& e = *it;
        const std::string part = e.target + kPartSuffix;
        if (!e.staged) {
            continue;
        }
        if (e.moveSource && fileSwapExists(part) && !fileSwapExists(e.source)) {
            // A moved source goes back where it came from.
            if (hlib_succeeded(fsw_move(part.c_str(), e.source.c_str()))) {
                e.staged = false;
            }
        } else if (!fileSwapExists(part) || hlib_succeeded(fsw_deleteFile(part.c_str()))) {
            e.staged = false;
        }
    }
}

FileSwap::~FileSwap()
{
    fsw_unlockFile(m_lock, true);
}

HResult FileSwap::takeLock()
{
    if (m_journal.empty() || m_lock != nullptr) {
        return 0;
    }
    // Another process's start holds every record's lock while it runs, a
    // short while: a change that begins meanwhile waits for it, within a
    // bound, rather than being refused (unless its caller holds locks of its
    // own, which it would hold through the wait: setLockWait(0)).
    const auto wait = std::min<std::chrono::milliseconds::rep>(std::max<std::chrono::milliseconds::rep>(m_lockWait.count(), 0),
                                                                  std::numeric_limits<std::uint32_t>::max());
    const HResult locked =
        fsw_lockFileWait(&m_lock, lockPathOf(m_journal).c_str(), true, static_cast<std::uint32_t>(wait));
    if (locked == FSW_E_BUSY) {
        H_LOG("[E] FileSwap::commit - another change of the files of [%s] runs (its lock is held): nothing is "
              "changed\n",
              m_journal.c_str());
        return MMSF_E_SWAP_BUSY;
    }
    if (hlib_failed(locked)) {
        H_LOG("[E] FileSwap::commit - the lock of [%s] cannot be taken (error 0x%08x): nothing is changed\n",
              m_journal.c_str(), static_cast<unsigned>(locked));
        return MMSF_E_SWAP_LOCK;
    }
    return 0;
}

HResult FileSwap::reserve()
{
    const HResult r = takeLock();
    m_reserved = !hlib_failed(r) && m_lock != nullptr;
    return r;
}

HResult FileSwap::commit()
{
    // The lock goes when the commit ends, unless reserve took it (then with
    // this swap).
    struct Release {
        FileSwap& swap;
        ~Release()
        {
            if (!swap.m_reserved) {
                fsw_unlockFile(swap.m_lock, true);
                swap.m_lock = nullptr;
            }
        }
    } release{*this};
    return commitLocked();
}

HResult FileSwap::commitLocked()
{
    m_asideOutcome = FILECACHE::SetAsideOutcome();
    FILECACHE::AsideJournal journal;
    for (Entry& e : m_entries) {
        if (!e.source.empty() && !fileSwapExists(e.source)) {
            return 0x80000001u;
        }
    }
    const HResult locked = takeLock();
    if (hlib_failed(locked)) {
        return locked;
    }
    if (!m_journal.empty()) {
        int attributes = 0;
        if (hlib_succeeded(fsw_getAttributes(&attributes, m_journal.c_str()))) {
            // A record the start could not settle: its kept files would be
            // lost under this commit's record. (The start sets it aside.)
            H_LOG("[E] FileSwap::commit - the record [%s] of an earlier change that the start did not settle "
                  "stands: nothing is changed\n",
                  m_journal.c_str());
            return MMSF_E_SWAP_UNSETTLED;
        }
    }
    // One entry per target: a put replaces (and so removes) what stands
    // there; of several puts the last counts.
    std::vector<Entry> merged;
    for (const Entry& e : m_entries) {
        auto same = std::find_if(merged.begin(), merged.end(), [&e](const Entry& m) { return m.target == e.target; });
        if (same == merged.end()) {
            merged.push_back(e);
        } else if (!e.source.empty()) {
            *same = e;
        }
    }
    m_entries.swap(merged);
    // What each new file holds: the record knows it by that.
    std::vector<FILECACHE::ContentId> contents(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!e.source.empty() && !FILECACHE::contentIdOf(e.source, &contents[i])) {
            H_LOG("[E] FileSwap::commit - [%s] cannot be read whole: nothing is changed\n", e.source.c_str());
            return MMSF_E_SWAP_SOURCE;
        }
    }
    // Where the damaged targets go: a folder of the recovery folder, named
    // now (the record fixes it), made only once the change is complete.
    std::string asideFolder;
    if (!m_damaged.empty()) {
        if (m_journal.empty() || m_aside.operation.empty() || !FILECACHE::canSetAsideInto(m_aside.recoveryFolder)) {
            H_LOG("[E] FileSwap::commit - the damaged files of [%s] cannot be set aside into [%s]: nothing is "
                  "changed\n",
                  m_journal.c_str(), m_aside.recoveryFolder.c_str());
            return 0x80000000u;
        }
        asideFolder = FILECACHE::damagedSetAsideFolder(m_aside.recoveryFolder, m_aside.operation, m_aside.when);
    }
    // Only a regular file is set aside: a folder, a pipe or a link at a
    // damaged target's name stays where it stands (nothing moves or reads
    // it), and so does the whole change.
    for (const std::string& target : m_damaged) {
        bool regular = false;
        if (FILECACHE::fileIdOf(target, nullptr, &regular) && !regular) {
            H_LOG("[E] FileSwap::commit - [%s] is no regular file and cannot be set aside: nothing is changed\n",
                  target.c_str());
            return 0x80000000u;
        }
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const FILECACHE::ContentId& content = contents[i];
        const bool there = fileSwapExists(e.target);
        const HResult r = !e.source.empty() ? journal.addFileStagedLater(e.target, e.target + kPartSuffix, content)
                          : there           ? journal.addRemoval(e.target)
                                            : HResult(0);
        if (hlib_failed(r)) {
            H_LOG("[E] FileSwap::commit - [%s] cannot be replaced (a folder stands there, or no aside name can be "
                  "made): nothing is changed\n",
                  e.target.c_str());
            return MMSF_E_SWAP_TARGET;
        }
        if (there && std::find(m_damaged.begin(), m_damaged.end(), e.target) != m_damaged.end()) {
            // (kept aside as any, then set aside rather than deleted)
            journal.recordedFiles().back().handOver = true;
        }
    }
    std::string lines;
    journal.appendText(&lines);
    lines += damagedLines(asideFolder);
    // The intent record comes first: from here on the next start can clean up.
    if (hlib_failed(writeJournal(false, lines))) {
        if (!m_journal.empty()) {
            (void)fsw_deleteFile(m_journal.c_str());
        }
        return 0x80000000u;
    }
    auto failed = [this](FILECACHE::AsideJournal& changes) {
        changes.undo();
        unstage();
        // The record stays when the roll-back could not put everything back.
        bool clean = changes.undoWasWhole();
        for (const Entry& e : m_entries) {
            clean = clean && !e.staged;
        }
        if (clean && !m_journal.empty()) {
            (void)fsw_deleteFile(m_journal.c_str());
        }
        changes.forget();
        return HResult(0x80000000u);
    };
    for (Entry& e : m_entries) {
        if (e.source.empty()) {
            continue;
        }
        const std::string part = e.target + kPartSuffix;
        if (fileSwapExists(part)) {
            (void)fsw_deleteFile(part.c_str());
        }
        e.staged = true;  // a half copy is removed by the roll-back as well
        // (unflushed: the journal's run flushes each new file's data before
        // it takes its target's name, and each folder once)
        const HResult r = e.moveSource ? fsw_move(e.source.c_str(), part.c_str())
                                       : fsw_copyFileUnflushed(e.source.c_str(), part.c_str());
        if (hlib_failed(r)) {
            e.staged = fileSwapExists(part);
            return failed(journal);
        }
    }
    // Every file steps aside and its successor takes its name, one by one.
    FILECACHE::AsideJournal::RunOptions options;
    options.takeTargetMode = true;
    if (!journal.run(options)) {
        return failed(journal);
    }
    for (Entry& e : m_entries) {
        e.staged = false;  // (the part is the target now)
    }
    // Every new file is in place: the record says so, then the old ones can
    // go. When the record cannot be marked, everything is put back.
    if (hlib_failed(writeJournal(true, lines))) {
        for (Entry& e : m_entries) {
            e.staged = !e.source.empty();
        }
        return failed(journal);
    }
    // The old files go, but the damaged ones: those move into their
    // set-aside folder with its note. The record goes once both are done
    // (else the next start finishes what is left).
    const bool finished = journal.finish();
    FileSwapAside aside;
    aside.folder = asideFolder;
    aside.operation = m_aside.operation;
    aside.why = m_aside.why;
    const bool asideWhole = fileSwapFinishAside(m_journal, journal, aside, &m_asideOutcome);
    if (!asideWhole) {
        H_LOG("[E] FileSwap::commit - the damaged files of [%s] are not all set aside into [%s] yet: the record "
              "stays for the next start\n",
              m_journal.c_str(), asideFolder.c_str());
    }
    if (finished && asideWhole && !m_journal.empty()) {
        (void)fsw_deleteFile(m_journal.c_str());
    }
    journal.forget();
    m_entries.clear();
    return 0;
}

std::string FileSwap::damagedLines(const std::string& folder) const
{
    if (m_damaged.empty()) {
        return std::string();
    }
    const std::string head = fsw_folderOf(m_journal) + "/";
    const std::string shown = folder.compare(0, head.size(), head) == 0 ? folder.substr(head.size()) : folder;
    std::string lines = std::string(kFileSwapAsideKey) + " " + FILECACHE::encodeRecordPath(shown) + " " +
                        FILECACHE::encodeRecordPath(m_aside.operation) + " " +
                        FILECACHE::encodeRecordPath(m_aside.why) + "\n";
    for (const std::string& target : m_damaged) {
        lines += std::string(kFileSwapDamagedKey) + " " + FILECACHE::encodeRecordPath(target) + "\n";
    }
    return lines;
}

FileSwap::Recovery FileSwap::recoverRecord(const std::string& journalPath)
{
    Recovery out;
    if (journalPath.empty()) {
        return out;
    }
    // A commit that still runs holds the record's lock (one that died holds
    // nothing; a record of an earlier version has no lock file): neither its
    // record, nor the record's temporaries, nor what it stages are touched,
    // also before its first record is written.
    fsw_lock* lock = nullptr;
    const HResult locked = fsw_lockFile(&lock, lockPathOf(journalPath).c_str(), false);
    if (locked == FSW_E_BUSY) {
        out.found = kLive;
        return out;
    }
    int attributes = 0;
    if (hlib_failed(fsw_getAttributes(&attributes, journalPath.c_str()))) {
        mmsfRemoveStagedRecords(journalPath);
        // The lock of a commit that died before its record was written.
        fsw_unlockFile(lock, true);
        return out;
    }
    struct Unlock {
        fsw_lock*& lock;
        bool remove = false;
        ~Unlock() { fsw_unlockFile(lock, remove); }
    } unlock{lock};
    mmsfRemoveStagedRecords(journalPath);
    const std::string text = mmsfReadRecord(journalPath);
    const std::vector<std::string> lines = fileSwapLines(text);
    const bool done = text.compare(0, 4, "DONE") == 0;
    if (text.compare(0, 7, kFileSwapDone) != 0 && text.compare(0, 7, kFileSwapNotDone) != 0 &&
        (text.compare(0, 5, "SWAP\n") == 0 || text.compare(0, 5, "DONE\n") == 0)) {
        out = fileSwapRecoverEarlier(journalPath, lines, text.compare(0, 5, "DONE\n") == 0);
        unlock.remove = (out.found & kIncomplete) == 0;
        return out;
    }
    FILECACHE::AsideJournal journal;
    FileSwapAside aside;
    const bool whole = fileSwapReadRecord(journalPath, text, lines, &journal, &aside);
    for (FILECACHE::AsideJournal::File& f : journal.recordedFiles()) {
        f.handOver = std::find(aside.damaged.begin(), aside.damaged.end(), f.target) != aside.damaged.end();
    }
    if (!whole) {
        // A record that does not read was never acted on as it stands (each
        // version is written whole, then renamed into place): it stays, and
        // it may name any folder.
        out.unreadable = true;
        out.found = kIncomplete;
        journal.forget();
        return out;
    }
    const FILECACHE::AsideJournal::Recovery how;
    bool clean = done ? journal.rollForward(how) : journal.rollBack(how);
    if (done) {
        // The damaged files the change replaced go where its record says,
        // with their note (what an earlier start or the commit did of it
        // stands).
        FILECACHE::SetAsideOutcome outcome;
        clean = fileSwapFinishAside(journalPath, journal, aside, &outcome) && clean;
    }
    for (const FILECACHE::AsideJournal::File& f : journal.files()) {
        if (!f.staged.empty() && fileSwapExists(f.staged)) {
            clean = hlib_succeeded(fsw_deleteFile(f.staged.c_str())) && clean;
        }
    }
    if (clean) {
        clean = hlib_succeeded(fsw_deleteFile(journalPath.c_str()));
        (void)fsw_flushDirOf(journalPath.c_str());
    }
    if (!clean) {
        for (const FILECACHE::AsideJournal::File& f : journal.files()) {
            const std::string folder = fsw_folderOf(f.target);
            if (std::find(out.held.begin(), out.held.end(), folder) == out.held.end()) {
                out.held.push_back(folder);
            }
            if (f.replaces && !f.kept.empty() && fileSwapExists(f.kept)) {
                out.kept.push_back(f.kept);
            }
            if (!f.staged.empty() && fileSwapExists(f.staged)) {
                out.unplaced.push_back(f.staged);
            }
        }
    }
    unlock.remove = clean;
    journal.forget();
    out.found = (done ? kFinished : kUndone) | (clean ? kNothing : kIncomplete);
    return out;
}

namespace {

// The paths of one bank swap's record (FileSwap::recordKind).
FILECACHE::RecordPaths fileSwapKeptPaths(const std::string& journalPath)
{
    FILECACHE::RecordPaths out;
    struct stat st {};
    if (::lstat(journalPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return out;
    }
    const std::string text = mmsfReadRecord(journalPath);
    const std::vector<std::string> lines = fileSwapLines(text);
    const auto add = [&out](const std::string& path) {
        if (!path.empty() && path[0] == '/' && std::find(out.paths.begin(), out.paths.end(), path) == out.paths.end()) {
            out.paths.push_back(path);
        }
    };
    if (text.compare(0, 7, kFileSwapDone) == 0 || text.compare(0, 7, kFileSwapNotDone) == 0) {
        FILECACHE::AsideJournal journal;
        FileSwapAside aside;
        const bool whole = fileSwapReadRecord(journalPath, text, lines, &journal, &aside);
        if (whole) {
            for (const std::string& folder : journal.folders()) {
                add(folder);
            }
            for (const FILECACHE::AsideJournal::File& f : journal.files()) {
                add(f.target);
                add(f.staged);
                add(f.kept);
                add(f.legacyKept);
            }
            add(aside.folder);
        }
        journal.forget();
        out.readable = whole;
        return out;
    }
    if (text.compare(0, 5, "SWAP\n") != 0 && text.compare(0, 5, "DONE\n") != 0) {
        return out;
    }
    // A record of an earlier version: "P"/"R" lines (the old file waits as
    // "<target>.swap", the copy as "<target>.part"), whole lines only.
    bool whole = text.back() == '\n' && text.find('\0') == std::string::npos;
    for (std::size_t i = 1; whole && i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() >= 4 && (line[0] == 'P' || line[0] == 'R') && line[2] == ' ') {
            const std::string target = line.substr(3);
            add(target);
            add(target + FileSwap::kAsideSuffix);
            add(target + FileSwap::kPartSuffix);
        } else {
            whole = !line.empty() && line[0] == '/';
            add(line);
        }
    }
    out.readable = whole && !out.paths.empty();
    if (!out.readable) {
        out.paths.clear();
    }
    return out;
}

class FileSwapRecordKind final : public FILECACHE::RecordKind {
public:
    const char* name() const override { return "bank swap"; }
    bool owns(const std::string& recordPath) const override
    {
        const std::string leaf = fsw_leafOf(recordPath);
        for (const DataRecord record : {kRecordLibraryStore, kRecordProjectSave, kRecordSelectiveLoad, kRecordSceneStore}) {
            if (leaf == dataRecordName(record)) {
                return true;
            }
        }
        return false;
    }
    FILECACHE::RecordPaths keptPaths(const std::string& recordPath) const override
    {
        return fileSwapKeptPaths(recordPath);
    }
    std::string lockPath(const std::string& recordPath) const override { return FileSwap::lockPathOf(recordPath); }
    FILECACHE::RunTaken settle(const std::string& recordPath) override
    {
        if (!fileSwapExists(recordPath)) {
            return FILECACHE::RunTaken::Gone;
        }
        const FileSwap::Recovery r = FileSwap::recoverRecord(recordPath);
        if ((r.found & FileSwap::kLive) != 0) {
            return FILECACHE::RunTaken::Live;
        }
        if (r.found == FileSwap::kNothing) {
            return FILECACHE::RunTaken::Gone;
        }
        if ((r.found & FileSwap::kIncomplete) != 0) {
            H_LOG("[E] FileSwap::recoverRecord - the interrupted change of [%s] %s: it stays\n", recordPath.c_str(),
                  r.unreadable ? "cannot be read" : "could not be made whole");
            return r.unreadable ? FILECACHE::RunTaken::Unreadable : FILECACHE::RunTaken::Failed;
        }
        H_LOG("[W] FileSwap::recoverRecord - the interrupted change of [%s] is %s\n", recordPath.c_str(),
              (r.found & FileSwap::kFinished) != 0 ? "finished" : "taken back");
        return FILECACHE::RunTaken::Settled;
    }
};

}  // namespace

FILECACHE::RecordKind& FileSwap::recordKind()
{
    static FileSwapRecordKind kind;
    return kind;
}

}  // namespace MMSFUNC
