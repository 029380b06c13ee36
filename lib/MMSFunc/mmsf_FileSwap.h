#pragma once

#include "fcache_UnsettledRecord.h"
#include "hlib_result.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct fsw_lock;

namespace FILECACHE {
class RecordKind;
}

// A set of file changes made as one: files put in place from a source (a
// staged copy) and files removed, through the journal of put-aside files
// (FILECACHE::AsideJournal). `commit` changes nothing until every source
// exists and has been copied (or moved) beside its target (".part"); then
// file by file the one it replaces or removes steps aside under its aside
// name ("<name>.<hex>.replaced") and the new one is renamed into place
// (taking the mode and group of the one it replaces, or a new file's), and
// only then are the files that stepped aside deleted. A failure at any
// step puts back what already moved and removes the copies, so the folders
// hold either every old file or every new one.
//
// Before the first copy, an intent record (the journal: every target, the
// aside name its file waits under, put or remove, and the size and digest
// of each new file) is written beside the folders; once every new file is
// in place it is marked done. While the commit runs it holds a lock on the
// record ("<record>.lock", fsw_lockFile), and a commit refuses to begin
// while a record of an earlier commit stands at its path (one the start
// could not settle): it would overwrite what that record knows of the files
// it kept aside (the start sets such a record aside with its files, see
// mmsf_StartRecovery.h, and commits work again). `recover` reads the record
// at the next start, after a process died or a roll-back could not finish:
// an unmarked record is undone (old files back, new ones gone), a marked one
// finished (old files deleted); then the copies and the record go. A record
// whose lock is held (its commit still runs) is left alone. Records of
// earlier versions (targets only, the old files waiting as
// "<target>.swap") are recovered the same way.
//
// A damaged file among the targets (one that cannot be read: a scene or
// library file of a bank, markDamaged) is never deleted: it steps aside as
// any replaced file does, the record names it and the folder of the
// recovery folder it goes to (FILECACHE::finishDamagedSetAside), and once
// the record is marked done it moves there and its "Read me.txt" is
// written; only then does the record go. Refused, failed or taken back, it
// is back in its place and the recovery folder is not touched; a start that
// finds the record marked done repeats what the set-aside still lacks.
namespace MMSFUNC {

// A record's next version, written to a temporary file beside the record
// ("<path>.<random>.tmp", fsw_createTemporary) and held open until it is
// renamed into place: its writer's lock keeps every sweep of leftovers
// (mmsfRemoveStagedRecords, of this process or another) off it until then.
// One that is never placed is removed when it goes. One thread.
struct StagedRecord {
    StagedRecord() = default;
    ~StagedRecord() { discard(); }
    StagedRecord(const StagedRecord&) = delete;
    StagedRecord& operator=(const StagedRecord&) = delete;
    // Closes and removes the temporary file (nothing when none is held).
    void discard();

    std::intptr_t handle = -1;  // fsw_handle of the temporary; -1: none
    std::string path;           // the temporary's path
};

// Writes a small record file durably: temporary file, flush, rename (while
// the temporary is still held), folder flush. 0 or the failing step's code
// (nothing left behind).
[[nodiscard]] HResult mmsfWriteRecord(const std::string& path, const std::string& text);
// The two halves of mmsfWriteRecord, for a caller that flushes the record's
// file system itself in between (one flush for it and other files):
// mmsfStageRecord writes the record's text into *staged (see StagedRecord)
// without a flush; mmsfPlaceRecord, once that flush is done, renames it to
// path and flushes the folder. 0 or the failing step's code (the temporary
// file removed).
[[nodiscard]] HResult mmsfStageRecord(const std::string& path, const std::string& text, StagedRecord* staged);
[[nodiscard]] HResult mmsfPlaceRecord(StagedRecord* staged, const std::string& path);
// Removes the temporary files of records at path whose writer is gone: a
// process that died before their rename ("<path>.<random>.tmp",
// fsw_removeTemporaries). One that is still written is left.
void mmsfRemoveStagedRecords(const std::string& path);
// The whole text of a record file ("" when missing or unreadable).
[[nodiscard]] std::string mmsfReadRecord(const std::string& path);

// Where a commit sets its damaged targets aside (FileSwap::markDamaged).
struct DamagedSetAside {
    // The recovery folder (recoveryFolderFor the data root): it lies in
    // the folder that holds the record.
    std::string recoveryFolder;
    // What the user did ("selective load", "scene store", "library store"):
    // names the set-aside folder.
    std::string operation;
    // (the files go under kept/<their path below the folder that holds the
    // record>, the data root)
    // Why, for the note ("the file of SCENE #A05, <file>: it is cut short
    // or damaged.").
    std::string why;
    // When the change began: names the set-aside folder (local time).
    std::time_t when = 0;
};

class FileSwap {
public:
    // journalPath: where the intent record is written (empty: none).
    explicit FileSwap(std::string journalPath = std::string()) : m_journal(std::move(journalPath)) {}

    // Puts source at target (replacing a file there). The source is copied;
    // with moveSource (a staged file of the caller's own) it is moved instead,
    // and a roll-back moves it back.
    void put(const std::string& target, const std::string& source, bool moveSource = false);
    // Removes target.
    void remove(const std::string& target);
    // The file at target stays as it stands: every put and remove of it
    // planned so far, and its damaged mark, are dropped.
    void keep(const std::string& target);
    // The file that stands at target (a target of a put or a remove) cannot
    // be read: it is set aside as setDamagedSetAside says, never deleted
    // (see above). Without a record or a set-aside, or where anything but a
    // regular file stands at target (a folder, a pipe, a link), nothing is
    // changed: commit answers 0x80000000.
    void markDamaged(const std::string& target);
    void setDamagedSetAside(DamagedSetAside aside) { m_aside = std::move(aside); }
    // What came of the set-aside of the last commit that went (folder, and
    // the files that could not be moved yet: their record stays, and the
    // next start moves them).
    [[nodiscard]] const FILECACHE::SetAsideOutcome& damagedOutcome() const { return m_asideOutcome; }
    // How long commit and reserve wait for the record's lock while another
    // holds it (5 s unless set): woken when its holder lets go, never by a
    // timer. A caller that holds locks of its own (a list's, the backup
    // files') sets 0: it is refused at once (MMSF_E_SWAP_BUSY) and waits,
    // if at all, without them.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

    // 0; 0x80000001 a source is missing; 0x80000000 a file step failed
    // (everything put back as far as the disk allows). Refused before any
    // change, each with its log line (mmsf_result.h): MMSF_E_SWAP_BUSY
    // another holder of this record's lock (a commit, or another process's
    // start, which holds it a short while) still has it after the wait
    // (setLockWait), MMSF_E_SWAP_UNSETTLED a record of an earlier
    // commit stands, MMSF_E_SWAP_SOURCE a source cannot be read whole,
    // MMSF_E_SWAP_LOCK the record's lock cannot be taken, MMSF_E_SWAP_TARGET
    // a folder stands at a target.
    // Each new file's data reaches the disk before it takes its target's
    // name, and every folder whose entries changed before the record is
    // marked done: a power cut at any moment leaves every old file or
    // every new one. With damaged targets, also refused (0x80000000,
    // logged) when their recovery folder cannot be made; once the record
    // is marked done, 0 even where a damaged file could not be moved into
    // its set-aside folder yet (damagedOutcome tells; the record stays and
    // the next start moves it). The lock is released when commit ends,
    // unless reserve took it.
    [[nodiscard]] HResult commit();
    // Takes the record's lock now, before the caller stages its sources
    // (a staging folder of its own that another editor's start or store
    // would otherwise clear), and holds it until this swap goes: commit runs
    // under it. 0; MMSF_E_SWAP_BUSY another commit, reserve or start holds
    // it still after the wait commit makes (nothing staged may be touched),
    // MMSF_E_SWAP_LOCK it cannot be taken. Each with its log line. 0 at once
    // without a record.
    [[nodiscard]] HResult reserve();
    ~FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // What recover found.
    enum Recovered : std::uint32_t {
        kNothing = 0,
        kUndone = 0x01,      // an unmarked record: the old files are back
        kFinished = 0x02,    // a record marked done: the old files are gone
        kIncomplete = 0x04,  // a step failed, or the record is unreadable: it stays for the next start
        kLive = 0x08,        // its commit still runs (the record's lock is held): left alone, and
                             // so are the record's temporaries while it has no record yet
    };
    // What recoverRecord found, and what stays of a record it could not
    // settle (kIncomplete): the folders its entries name (none when it
    // cannot be read: it may then hold any folder), the files it kept aside
    // that stand (aside names; "<target>.swap" of earlier versions) and the
    // new files not yet in place (the copies beside their targets).
    struct Recovery {
        std::uint32_t found = kNothing;
        bool unreadable = false;
        std::vector<std::string> held;
        std::vector<std::string> kept;
        std::vector<std::string> unplaced;
    };
    // Finishes or undoes an interrupted commit from its intent record.
    static Recovery recoverRecord(const std::string& journalPath);
    // recoverRecord(journalPath).found.
    static std::uint32_t recover(const std::string& journalPath) { return recoverRecord(journalPath).found; }
    // The lock file beside a record.
    [[nodiscard]] static std::string lockPathOf(const std::string& journalPath) { return journalPath + ".lock"; }
    // The kind of the bank swaps' records (FILECACHE::RecordKind): the data
    // root's records a swap writes (kRecordsOfBankSwaps,
    // mmsf_StartRecovery.h), known by their names. What one keeps is what
    // recoverRecord would act on: every target, its copy (".part"), the
    // aside name its replaced file waits under (or the place of an earlier
    // version's), the folders the change makes and the set-aside folder of
    // its damaged targets; a record recoverRecord would not act on cannot
    // be read. Its settle is recoverRecord's. Registered by
    // MMSFUNC::registerRecordKinds; lives as long as the process.
    [[nodiscard]] static FILECACHE::RecordKind& recordKind();

    // The copy of a source beside its target while a commit runs.
    static constexpr const char* kPartSuffix = ".part";
    // Where records of earlier versions kept the file a target had.
    static constexpr const char* kAsideSuffix = ".swap";

private:
    struct Entry {
        std::string target;
        std::string source;  // empty: remove
        bool moveSource = false;
        bool staged = false;  // the part beside target holds the source
    };
    // Takes the parts back: moved sources go home, copies go.
    void unstage();
    [[nodiscard]] HResult writeJournal(bool done, const std::string& lines) const;
    [[nodiscard]] HResult commitLocked();
    // Takes the record's lock (when not held yet), waiting within a bound
    // while another holds it; logs why it cannot.
    [[nodiscard]] HResult takeLock();
    // The record's lines of the damaged targets ("" for none).
    [[nodiscard]] std::string damagedLines(const std::string& folder) const;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_damaged;
    std::string m_journal;
    fsw_lock* m_lock = nullptr;
    bool m_reserved = false;
    std::chrono::milliseconds m_lockWait{5000};
    DamagedSetAside m_aside;
    FILECACHE::SetAsideOutcome m_asideOutcome;
};

}  // namespace MMSFUNC
