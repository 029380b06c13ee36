#pragma once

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

}  // namespace FILECACHE
