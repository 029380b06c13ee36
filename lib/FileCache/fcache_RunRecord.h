#pragma once

#include <functional>
#include <string>

struct fsw_lock;

// Where runs that change a user's files keep their records while they run
// (a project's extraction into a folder of the user's, an archive's unpack),
// so that the next start takes up a run that a crash cut short: one private
// folder of the editor's data root for every kind of run, one record (and
// one lock file) per run, all named after the run's id.
//
// A run takes the lock "<id>.lock" (fsw_lockFile) before its first record
// and holds it until its record is gone; every recovery takes the lock of a
// record before it acts on it and leaves a record whose lock is held (its
// run still goes, in this process or another) alone.
namespace FILECACHE {

// The folder of the records (empty: none; runs then keep no record and a
// crash during one is not taken up). Process-wide; any thread.
void setRunRecordFolder(const std::string& folder);
[[nodiscard]] std::string runRecordFolder();

// A fresh run id: FSW_TEMPORARY_RANDOM_LENGTH characters [0-9A-Za-z] from the
// system's random source (the form fsw_isTemporaryName knows with an empty
// stem). Empty when that source fails.
[[nodiscard]] std::string makeRunId();
// Whether name is "<id><suffix>" with an id of that form; *id receives it.
[[nodiscard]] bool isRunRecordName(const std::string& name, const char* suffix, std::string* id = nullptr);

// The lock file of the run id in folder.
[[nodiscard]] std::string runLockPath(const std::string& folder, const std::string& id);
// The stem of the temporary files a run writes its record versions into
// before they are renamed into place: "<folder>/.<id>." (then random
// characters and ".writing"), so that a recovery knows whose they are.
[[nodiscard]] std::string runWritingStem(const std::string& folder, const std::string& id);
constexpr const char kRunWritingSuffix[] = ".writing";
// Removes the record temporaries in folder that no run still writes: those
// of runs whose lock is not held, and those of earlier versions (named
// without a run id).
void removeStaleRunWritings(const std::string& folder);

// Whether path is one of this user's private folders: a real folder (not
// a link), owned by this user, with no bit for group or others. The record
// folder and a run's own folders are; a record there may be trusted.
[[nodiscard]] bool isPrivateFolder(const std::string& path);

// The mark beside a record in folder that says the user was told once that
// the run's folder is away ("<id>.away", an empty file). tellAwayOnce makes
// it and answers true when it was not there (the first look that finds the
// folder away); a failure to make it only means that the next look tells
// again. forgetAwayTold removes it (the run is settled).
constexpr const char kRunAwaySuffix[] = ".away";
[[nodiscard]] bool tellAwayOnce(const std::string& folder, const std::string& id);
void forgetAwayTold(const std::string& folder, const std::string& id);

// Removes the lock file at path that no run holds (left by a run that died,
// or by a recovery that settled its record): a lock still held stays, and
// so does its file.
void removeLeftoverLock(const std::string& path);

// The lock a run (or a recovery) holds on a record while it works on it.
class RunLock {
public:
    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    enum class Outcome { Taken, Busy, Failed };
    // Takes the lock file at path (made when missing). Busy: another holder
    // has it (the run still goes).
    [[nodiscard]] Outcome take(const std::string& path);
    [[nodiscard]] bool held() const { return m_lock != nullptr; }
    // Releases the lock; with remove, its file goes first (the run is over).
    void release(bool remove = false);

private:
    fsw_lock* m_lock = nullptr;
};

// How one look took up one run's record (takeUpRun).
enum class RunTaken {
    Gone,        // the record went meanwhile (its run ended): nothing to do
    NotThisLook, // the record is of no run this look takes up: left as it is
    Live,        // its lock is held: its run still goes, left alone
    LiveUnread,  // its lock is held, and it cannot be read: it may hold any folder
    Unreadable,  // it cannot be read (or is refused): it stays
    Away,        // its folder is not there: it waits (told before)
    NewlyAway,   // ... and this look is the first to tell of it
    Failed,      // it could not be made whole: it stays
    Settled,     // taken back or finished, and nothing of it is left
};

// The steps of one kind of run's record that takeUpRun calls.
struct RunTakeUpSteps {
    // Reads the record whole; false when it cannot be read or is refused.
    std::function<bool()> read;
    // Whether the run read is one this look takes up (unset: every run).
    std::function<bool()> concerns;
    // Whether the run's folder is there (the one it worked in).
    std::function<bool()> folderIsThere;
    // Takes the run back or finishes it and removes what is left of it (its
    // own folders, its mark, the record): true when nothing of it stays.
    std::function<bool()> settle;
};

// The one take-up of a run's record in folder (the run id's lock, the
// record at recordPath), the same for every kind of run into a user's
// folder: a run whose lock is held is left alone; a record that cannot be
// read stays; a run whose folder is away waits, and the first look that
// finds it so tells (with tellAway, tellAwayOnce); otherwise it is settled,
// and the mark of its folder being away goes. The lock's file goes with the
// lock whatever comes of the record (no run holds it; a later look makes it
// again). Logs nothing: the caller tells what came of it.
[[nodiscard]] RunTaken takeUpRun(const std::string& folder, const std::string& id, const std::string& recordPath,
                                 const RunTakeUpSteps& steps, bool tellAway);

}  // namespace FILECACHE
