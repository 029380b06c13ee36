#include "mmsf_FileSwap.h"

#include "mmsf_result.h"

#include "fcache_AsideJournal.h"
#include "fcache_RunRecord.h"
#include "fsw.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace MMSFUNC {

namespace {

// How long a commit waits for a record's lock that another holds, and how
// often it looks.
constexpr std::chrono::milliseconds kFileSwapLockWait{5000};
constexpr std::chrono::milliseconds kFileSwapLockPoll{20};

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
    const std::string lockPath = lockPathOf(m_journal);
    HResult locked = fsw_lockFile(&m_lock, lockPath.c_str(), true);
    // Another process's start holds every record's lock while it runs, a
    // short while: a change that begins meanwhile waits for it, within a
    // bound, rather than being refused.
    const auto until = std::chrono::steady_clock::now() + kFileSwapLockWait;
    while (locked == FSW_E_BUSY && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kFileSwapLockPoll);
        if (!fsw_isFileLocked(lockPath.c_str())) {
            locked = fsw_lockFile(&m_lock, lockPath.c_str(), true);
        }
    }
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
    // The caller's own first change, before the record looks at the targets.
    if (m_beforeChange) {
        const HResult r = m_beforeChange();
        if (hlib_failed(r)) {
            return r;
        }
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const FILECACHE::ContentId& content = contents[i];
        const HResult r = !e.source.empty() ? journal.addFileStagedLater(e.target, e.target + kPartSuffix, content)
                          : fileSwapExists(e.target) ? journal.addRemoval(e.target)
                                                     : HResult(0);
        if (hlib_failed(r)) {
            H_LOG("[E] FileSwap::commit - [%s] cannot be replaced (a folder stands there, or no aside name can be "
                  "made): nothing is changed\n",
                  e.target.c_str());
            return MMSF_E_SWAP_TARGET;
        }
    }
    std::string lines;
    journal.appendText(&lines);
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
    if (journal.finish() && !m_journal.empty()) {
        (void)fsw_deleteFile(m_journal.c_str());
    }
    journal.forget();
    m_entries.clear();
    return 0;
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
    bool whole = (text.compare(0, 7, kFileSwapDone) == 0 || text.compare(0, 7, kFileSwapNotDone) == 0) &&
                 !lines.empty() && lines.back() == "end";
    for (std::size_t i = 1; whole && i + 1 < lines.size(); ++i) {
        whole = journal.readLine(lines[i]) == FILECACHE::AsideJournal::Line::Taken;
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

}  // namespace MMSFUNC
