#pragma once

#include <QString>
#include <QStringList>

// Taking up the project extractions a crash cut short, from their records
// (see ZorvanEditorExtractionRecord.h): at the editor's start, before the
// next run into the same folder, and when the library and scene manager
// opens a folder. Part of the project extraction (see
// ZorvanEditorExtractProjectFile.h).
namespace MMSFUNC {
namespace Extraction {

// What the records of one look at the record folder came to.
struct RecoveryOutcome {
    // Nothing of any run looked at is left.
    bool whole = true;
    // The destinations of runs that could not be taken up although their
    // folder is there (refused records, a step that failed; logged).
    QStringList failed;
    // The destinations of runs whose folder is away (a drive or share that
    // is not there): they wait for it; those told for the first time also
    // in newlyAway.
    QStringList away;
    QStringList newlyAway;
    // Every folder a run that stays still acts in (its destination and the
    // folders below it that it names): nothing else may clear them.
    QStringList held;
};

// Which records a look takes up.
enum class RecoveryScope {
    All,      // every record (the start)
    Into,     // the runs into one destination (before a new run into it)
    Near,     // the runs into a folder, one inside it or one holding it (the manager opens a folder)
};

// Takes up the records in folder (one run each): a run stopped before its
// plan was written changed nothing below its destination; one stopped
// while it put the files in place is taken back (every file it put in
// place goes, every entry it replaced comes back, every folder it made goes
// while empty); a complete one is finished (the replaced entries go). Its
// private folder and the record then go, and each is logged.
//
// A run whose folder is away is left as it is, record and all: its
// folder is away when the folder that stood before the run began (the
// record's anchor) is missing, or was a mount point then and is none now
// (a mount point without its drive). The first look that finds it so says
// so once (newlyAway, and a mark beside the record); the run is taken up
// when its folder is there again.
//
// A record is refused (logged, and nothing is done for it; it stays)
// unless it is a whole record in a regular file of this user and every
// path it names lies where a run puts it (Record::isSound), the private
// folder, where it exists, being a folder of this user and mode 0700 (an
// empty folder an earlier version made and had not yet narrowed when it
// stopped is taken away). Only the entries the record names are touched,
// and a file only when it is the one the run put there (its inode, or
// across file systems its bytes) or the one it replaced, in folders
// reached from the destination without a link.
RecoveryOutcome takeUpRecords(const QString& folder, RecoveryScope scope, const QString& destination);

}  // namespace Extraction
}  // namespace MMSFUNC
