#pragma once

#include "fcache_ContentId.h"
#include "fcache_result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The journal of put-aside files: the one way every operation that replaces
// a user's files (a project's extraction into a folder, the swap of a bank's
// files, an archive's extraction) puts new files in place, keeps what they
// replace until the change is complete, takes the change back when it
// stops, and lets the next start take back or finish a change that a crash
// cut short.
//
// A change is a list of entries: folders it makes (outer first) and files.
// A file entry puts a new file (staged: complete and flushed, in a folder of
// the caller's, on the target's file system where possible) at its target;
// an entry that stood there is kept aside under an aside name beside it
// (makeAsideName) until finish deletes it, or undo/rollBack puts it back. A
// file entry without a staged file removes its target (kept aside the same
// way until finish).
//
// In one process: run (make the folders, keep aside and put in place, file
// by file), then finish; a failed step takes back everything done so far
// (undo). Across a crash: the caller writes the entries (appendText) to a
// record of its own, durably, before run's first change and marks it
// complete once run succeeded; the next start reads them back (readLine)
// and calls rollBack for a change not marked complete, rollForward for one
// that was. Each acts only on what the entries name. A recovery knows the
// files by what the change wrote, never by device and inode numbers (which a
// drive remounted, plugged into another port or a share mounted again
// changes): a replaced file is the file under its recorded aside name (a
// fresh random name nobody else gives a file), a new file is the one whose
// size and digest (ContentId) are those of its staged file. Records of
// earlier versions, which name new files by their inode, are read and taken
// up by those ids.
//
// Paths are the caller's, UTF-8 with "/"; every step goes through the file
// API (lib/fsw) and so through its fault injection. One thread at a time.
namespace FILECACHE {

// --- The name a replaced file waits under ------------------------------------

// "<name>.<16 hexadecimal digits in lower case>.replaced", in the replaced
// file's own folder: the one form every operation gives a file it keeps
// aside. Empty when the system's random source fails or name is empty.
[[nodiscard]] std::string makeAsideName(const std::string& name);
// True when name has exactly that form with a non-empty <name> that holds no
// "/"; *original (when given) receives <name>.
[[nodiscard]] bool isAsideName(const std::string& name, std::string* original = nullptr);

// --- Record text -------------------------------------------------------------

// A path as one blank-free field of a record: its bytes percent-encoded
// (all but A-Z, a-z, 0-9, "-", ".", "_" and "~"); "-" for an empty path.
[[nodiscard]] std::string encodeRecordPath(const std::string& path);
// The reverse; false for a field that is no such encoding.
[[nodiscard]] bool decodeRecordPath(const std::string& field, std::string* path);

// One file system entry as a rename keeps it; {0, 0} means not known.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    [[nodiscard]] bool known() const { return device != 0 || inode != 0; }
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileId& other) const { return !(*this == other); }
};

// The entry at path itself (a link is not followed): its id, whether it is a
// regular file and whether it is a folder. False when nothing is there.
[[nodiscard]] bool fileIdOf(const std::string& path, FileId* id, bool* regular = nullptr, bool* folder = nullptr);

class AsideJournal {
public:
    // How an entry is kept aside while its successor is put in place:
    // renamed to its aside name (the target name is free until the new file
    // takes it; a change with a durable record), or given its aside name as
    // a second name (the target name holds the old file until the new one
    // replaces it in one rename; for a change without a record), by rename
    // where the file system keeps no second names.
    enum class Keep { ByRename, BySecondName };

    struct File {
        std::string target;
        std::string staged;  // empty: the target is removed
        // What the new file holds: a file at target with this size and
        // digest is the change's. Not known (records of earlier versions):
        // stagedId tells, and where that is not known either, any file at
        // target other than the replaced one is the change's.
        ContentId stagedContent;
        FileId stagedId;
        bool replaces = false;
        FileId originalId;
        std::string kept;        // the aside name beside target (replaces only)
        std::string legacyKept;  // where a run of an earlier version kept it (read from records only)
        // What it keeps is the caller's once the change is complete (a
        // damaged file the caller sets aside into the recovery folder):
        // finish and rollForward leave it under its aside name, and neither
        // counts it as left over. Never in the record's text (the caller's
        // own lines say so); set it on files() or recordedFiles().
        bool handOver = false;
        // The run's progress (never in the record).
        bool keptDone = false;
        bool keptBySecondName = false;
        bool placed = false;
        bool copied = false;
    };

    // May the change act on entries of folder (the caller's check that it
    // is reached as the change reached it, say without a link)? An entry in
    // a folder it refuses is left alone (and counts as not whole where the
    // folder exists).
    using FolderCheck = std::function<bool(const std::string& folder)>;

    struct RunOptions {
        Keep keep = Keep::ByRename;
        // Each new file takes the mode and group its target should have
        // (fsw_giveTargetModeAt: the replaced file's, else a new file's)
        // before it is put in place; a read-only new file stays read-only.
        bool takeTargetMode = false;
        // The staged files' data is on the disk already (the caller flushed
        // them, or their file system): else run flushes each one
        // (fsw_flushFile) before it takes its target's name.
        bool stagedFlushed = false;
    };

    AsideJournal() = default;
    // Takes back what run or the file-by-file steps did and neither finish
    // nor a completed undo settled (a change that stopped half-way).
    ~AsideJournal();
    AsideJournal(const AsideJournal&) = delete;
    AsideJournal& operator=(const AsideJournal&) = delete;

    void setFolderCheck(FolderCheck check) { m_check = std::move(check); }

    // --- The plan ---
    void addFolder(const std::string& path) { m_folders.push_back(path); }
    // A new file for target, looked at now: the staged file's id and
    // content, and what stands at target (kept aside under a fresh aside
    // name). FCACHE_OK; FCACHE_E_ACCESS when staged is no regular file that
    // can be read, a folder stands at target or no aside name can be made.
    [[nodiscard]] HResult addFile(const std::string& target, const std::string& staged);
    // A new file for target whose staged file is made only after the
    // entries are recorded: content is what it will hold (a copy of a source
    // of the caller's); not known, any file at target other than the one it
    // replaces counts as the change's at a recovery. What stands at target is
    // looked at now, as by addFile.
    [[nodiscard]] HResult addFileStagedLater(const std::string& target, const std::string& staged,
                                             const ContentId& content = ContentId());
    // The regular file at target is removed. FCACHE_E_ACCESS when none
    // stands there.
    [[nodiscard]] HResult addRemoval(const std::string& target);

    [[nodiscard]] const std::vector<std::string>& folders() const { return m_folders; }
    [[nodiscard]] const std::vector<File>& files() const { return m_files; }
    // The entries as read back from a record, for a caller that must narrow
    // them before a recovery (say, drop places it no longer trusts).
    [[nodiscard]] std::vector<File>& recordedFiles() { return m_files; }
    [[nodiscard]] bool empty() const { return m_folders.empty() && m_files.empty(); }

    // --- Record text ---
    // One line per entry, each ending in "\n": "folder <path>" and
    // "file <staged> <target> <staged device> <staged inode> <0|1 replaces>
    // <original device> <original inode> <legacy place> <aside name path>
    // <staged content>" (paths by encodeRecordPath, the content by
    // ContentId::toText). Lines of earlier versions, without the content,
    // are read as well.
    void appendText(std::string* text) const;
    enum class Line { Taken, Foreign, Damaged };
    // Takes one record line (without its line end) when it is an entry
    // (Taken); Foreign for a line of the caller's, Damaged for an entry
    // line that does not read. Its fields are split at each blank.
    [[nodiscard]] Line readLine(const std::string& line);

    // --- In one process ---
    // Makes the folders, then per file (in order) checks that what stands
    // at target is what addFile found, gives the new file its mode (when
    // asked), flushes its data (unless the options say it is flushed),
    // keeps the old one aside and puts the new one in place (by a rename;
    // where that answers another file system, by a copy that is flushed
    // before it takes the name), and flushes the folders whose entries
    // changed, each once. True: the change is on the disk. False when any
    // step fails: what was done is then taken back (undo).
    [[nodiscard]] bool run(const RunOptions& options);
    // Takes back what was done, newest first: a new file goes (its
    // predecessor back in its place), a removed file comes back, made
    // folders go while empty. undoWasWhole says whether that succeeded.
    void undo();
    [[nodiscard]] bool undoWasWhole() const { return m_undoWhole; }
    // After the change is complete (its record marked): the entries kept
    // aside go (but those handed over, which stay for the caller). False
    // when any stays (it is then an aside name beside its successor, which
    // rollForward or resolveAsideLeftover settles).
    [[nodiscard]] bool finish();

    // --- File by file (an archive extraction, whose record, where it keeps
    // one, the caller writes line by line) ---
    // Keeps what stands at target aside before the caller replaces it
    // (Keep::BySecondName where possible), under kept when given (an aside
    // name the caller recorded), else under a fresh aside name. FCACHE_OK;
    // FCACHE_E_ACCESS when it cannot be kept.
    [[nodiscard]] HResult keepBeforeReplacing(const std::string& target, const std::string& kept = std::string());
    // The caller put its new file at target (replacing the entry kept
    // last, or where nothing stood): undo removes it again.
    void newFilePlaced(const std::string& target, bool replacedKept);
    // The file kept last is no longer to be replaced: its aside name goes.
    void dropLastKept();
    // A folder the caller made.
    void folderMade(const std::string& path);
    // The change is complete: kept entries go, the journal empties. False
    // when any stays (beside its successor).
    bool commit();
    // Empties the journal without acting on anything (after an undo, or a
    // change whose record the caller keeps for the next start).
    void forget();

    // --- Across a crash (entries read back from a record) ---
    struct Recovery {
        FolderCheck mayAct;         // unset: every folder
        // Staged files still name the change's own: a new file of an
        // earlier version's record may be compared with its staged file.
        bool stagedTrusted = false;
    };
    // Takes back a change that was not complete, newest first: a kept entry
    // comes back under its name (in one rename over a new file of the
    // change's that took it), a new file of the change's goes, a second
    // name of a file that was never replaced goes, made folders go while
    // empty. A file that is not the change's is never deleted or replaced:
    // where one stands in a kept entry's place, both stay. True when
    // everything the entries name is as before the change and no aside
    // name it recorded stands.
    [[nodiscard]] bool rollBack(const Recovery& how) const;
    // Finishes a complete change: a kept entry goes only where what stands
    // at its target is proven the change's new file (its recorded content;
    // for records of earlier versions, its id or staged file), or the very
    // file or bytes kept; one whose successor is gone comes back. Anything
    // else at the target (a file a power cut emptied, one edited since)
    // leaves the kept entry where it is. An entry handed over stays under
    // its aside name where it would go (for the caller). True when no aside
    // name it recorded stands but those handed over.
    [[nodiscard]] bool rollForward(const Recovery& how) const;
    // Whether anything the entries name is found in place: a kept entry
    // under its aside name, or a new file of the change's at its target
    // (known by its content; entries without it count as not found). What
    // the change put there tells that a folder at the entries' paths is the
    // one the change worked in, not another one standing at that path.
    [[nodiscard]] bool anyFound() const;

private:
    [[nodiscard]] bool mayAct(const std::string& folder) const;
    [[nodiscard]] bool keepAside(File& file, Keep keep);
    [[nodiscard]] bool place(File& file, const RunOptions& options);
    void undoFile(File& file, bool* whole, std::vector<std::string>* touched);

    std::vector<std::string> m_folders;
    std::vector<File> m_files;
    std::vector<std::string> m_made;  // folders made by run or the caller, in order
    FolderCheck m_check;
    bool m_undoWhole = true;
};

// Settles one aside name left in a folder where no record names it (the
// editor's own bank folders at its start, where no record that stays may
// hold them): path counts only when its name has the aside
// form and it is a regular file (never a link) of this user. When a regular
// file stands under the original name (its successor is in place, or the
// aside name is a second name of that very file) the aside name goes; when
// nothing does, it is put back under the original name. Anything else
// stays. Logs nothing (the caller tells what it did).
enum class AsideLeftover {
    NotOne,   // no aside name of this user's regular file: left alone
    Removed,  // its successor stands: the aside name went
    PutBack,  // the original name was free: the file is back under it
    Stays,    // it could not be settled (a failed step, or no file under the original name)
};
[[nodiscard]] AsideLeftover resolveAsideLeftover(const std::string& path);

}  // namespace FILECACHE
