#pragma once

#include "fsw.h"
#include "fcache_RunRecord.h"
#include "fcache_UnsettledRecord.h"

#include <string>
#include <vector>

// The record an archive unpack (AbstractArchiveFile::extract) keeps while
// it runs, when there is a record folder (FILECACHE::runRecordFolder), so
// that the one recovery at the next start takes back (or finishes) an
// unpack that a crash cut short; and that recovery.
//
// The record "<id>.unpack" is written line by line, each line flushed
// before the change it announces: the heading ("zorvan-archive-unpack 1"),
// "destination", "anchor" (the deepest folder of the destination's path that
// stood when the unpack began) and "mark" (the file the unpack puts into the
// anchor before its first change: found there, it tells that the folder at
// that path is the one the unpack worked in, not another one standing there
// while its drive is away); then "entry <target>" before a temporary file
// of target is made, the journal's "folder" line before a folder is made
// and its "file" line (the file's content, the aside name of the file it
// replaces) before a file is put in place; "complete" once every file is
// in place; "closing" once the kept files are gone, before the mark goes.
// A last line without its line end was never acted on. The unpack holds
// the run's lock (FILECACHE::RunLock) from before its record until the
// record is gone.
namespace FILECACHE {

constexpr const char kUnpackRecordSuffix[] = ".unpack";

class UnpackRecord {
public:
    UnpackRecord() = default;
    // A record still active stays for the next start (the lock goes).
    ~UnpackRecord();
    UnpackRecord(const UnpackRecord&) = delete;
    UnpackRecord& operator=(const UnpackRecord&) = delete;

    // Begins the record of an unpack into destination in folder: the lock,
    // the first lines (flushed), then the mark in the anchor (flushed).
    // False when any step fails: nothing of it is left.
    [[nodiscard]] bool begin(const std::string& folder, const std::string& destination);
    [[nodiscard]] bool active() const { return !m_path.empty(); }
    // Appends one line (without its line end) and flushes it.
    [[nodiscard]] bool append(const std::string& line);
    // Ends the record of a settled unpack: "closing", then the mark, the
    // record and the lock go. False when something stays (the record then
    // stays for the next start).
    bool close();

private:
    std::string m_folder;
    std::string m_path;
    std::string m_mark;
    fsw_handle m_handle = FSW_NO_FILE;
    RunLock m_lock;
};

// What the unpack records of one look came to (destinations, as the
// records name them).
struct UnpackRecovery {
    bool whole = true;
    std::vector<std::string> failed;     // could not be made whole, or refused ("" when unreadable)
    std::vector<std::string> away;       // its folder is not there: it waits
    std::vector<std::string> newlyAway;  // of those, the ones no look told of before
    std::vector<std::string> live;       // its lock is held: the unpack still goes
    std::vector<std::string> held;       // every destination of a record that stays
    bool unreadable = false;             // a record could not be read: it may hold any folder
    bool liveUnreadable = false;         // ... of those, one whose unpack still goes
    // The records that could not be settled (those in failed), with what
    // they kept, for the start to set aside.
    std::vector<UnsettledRecord> unsettled;
};

// Takes up every unpack record in folder whose lock is not held: an unpack
// that changed nothing yet goes (with its mark); one whose mark is found
// is taken back, or finished when it was complete, then its temporary
// files, its mark and the record go; one whose mark is not found while it
// had begun to change its folder waits for that folder (the first look
// that finds it so tells, newlyAway). Only what the record names is
// touched: a new file only when it holds what the unpack wrote there, a
// kept file by its aside name, in folders reached from the destination
// without a link. A record's last line without its line end (a power loss
// may fill the end of the file with zero bytes) was never acted on and is
// left out before the record is read.
[[nodiscard]] UnpackRecovery takeUpUnpackRecords(const std::string& folder);

}  // namespace FILECACHE
