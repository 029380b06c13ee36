#pragma once

#include "fcache_UnsettledRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

// Taking up the project extractions a crash cut short, from their records
// (see mmsf_ExtractionRecord.h): by the one recovery at the start
// (mmsf_StartRecovery.h), and before the next run into the same folder.
namespace MMSFUNC {
namespace Extraction {

// What the records of one look at the record folder came to.
struct RecoveryOutcome {
    // Nothing of any run looked at is left.
    bool whole = true;
    // The destinations of runs that could not be taken up although their
    // folder is there (refused records, a step that failed; logged); an
    // empty name for a record that names none it could read.
    QStringList failed;
    // The destinations of runs whose folder is away (a drive or share that
    // is not there, or another folder standing at its path): they wait for
    // it; those told for the first time also in newlyAway.
    QStringList away;
    QStringList newlyAway;
    // The destinations of runs that still go (their record's lock is held):
    // left alone.
    QStringList live;
    // Every folder a run that stays still acts in (its destination and the
    // folders below it that it names): nothing else may clear them.
    QStringList held;
    // A record could not be read at all: it may hold any folder.
    bool unreadable = false;
    // ... of those, one whose run still goes.
    bool liveUnreadable = false;
    // The records that could not be settled (those in failed), with what
    // they kept, for the start to set aside.
    std::vector<FILECACHE::UnsettledRecord> unsettled;
};

// Which records a look takes up.
enum class RecoveryScope {
    All,   // every record (the start)
    Into,  // the runs into one destination (before a new run into it)
};

// Takes up the records in folder (one run each), except those whose lock is
// held (their run still goes): a run stopped before its plan was written
// changed nothing below its destination but its mark; one stopped while it
// put the files in place is taken back (every file it put in place goes,
// every entry it replaced comes back, every folder it made goes while
// empty); a complete one is finished (the replaced entries go). Its private
// folder, its mark and the record then go, and each is logged.
//
// A run whose folder is away is left as it is, record and all. From
// version 4 on, a run that had begun to change its folder knows that folder
// by its mark: where the mark is not found, whatever folder stands at the
// path (an empty one, one a new run made meanwhile) is not the run's, and
// the run waits. A run that had changed nothing below its destination, and
// a record of an earlier version, waits while the folder that stood before
// it began (the record's anchor) is missing, or was a mount point then and
// is none now (a mount point without its drive). The first look that finds
// it so says so once (newlyAway, and a mark beside the record); the run is
// taken up when its folder is there again.
//
// A record that could not be settled (refused, or a step that failed) stays
// as it is here, and is named in `unsettled` with what it kept: the start
// sets it aside (mmsf_StartRecovery.h).
//
// A record is refused (logged, and nothing is done for it; it stays)
// unless it is a whole record in a regular file of this user and every
// path it names lies where a run puts it (Record::isSound), the private
// folder, where it exists, being a folder of this user and mode 0700 (an
// empty folder an earlier version made and had not yet narrowed when it
// stopped is taken away). Only the entries the record names are touched,
// and a file only when it is the one the run put there (by its content) or
// the one it replaced (by its aside name), in folders reached from the
// destination without a link.
RecoveryOutcome takeUpRecords(const QString& folder, RecoveryScope scope, const QString& destination);

}  // namespace Extraction
}  // namespace MMSFUNC
