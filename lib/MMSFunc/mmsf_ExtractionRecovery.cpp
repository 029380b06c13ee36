#include "mmsf_ExtractionRecovery.h"

#include "mmsf_ExtractionRecord.h"

#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fsw.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace MMSFUNC {
namespace Extraction {

namespace {

QString mxvText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

bool mxvExists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, &st);
}

// Marks that the start told the user about the run's folder being away
// (an empty file; a failure only means the next start tells again).
void mxvMarkTold(const QString& mark)
{
    fsw_handle handle = FSW_NO_FILE;
    if (hlib_succeeded(fsw_open(&handle, nameOf(mark).constData(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS))) {
        (void)fsw_close(&handle);
        (void)fsw_flushDirOf(nameOf(mark).constData());
    }
}

// One record of the folder: its path, its run's id, how far it came.
struct MxvRecord {
    QString path;
    QString id;
    enum class Stage { Running, Complete, Closing } stage = Stage::Running;
};

// Renames the record to "<id>.closing": its run is settled, only its mark
// and the record itself are left. False (it stays as it is) on failure.
bool mxvClose(MxvRecord& found)
{
    if (found.stage == MxvRecord::Stage::Closing) {
        return true;
    }
    const QString to = QDir(QFileInfo(found.path).absolutePath()).filePath(found.id + QString::fromLatin1(kClosingSuffix));
    if (hlib_failed(fsw_moveNoReplace(nameOf(found.path).constData(), nameOf(to).constData()))) {
        return false;
    }
    (void)fsw_flushDirOf(nameOf(to).constData());
    found.path = to;
    found.stage = MxvRecord::Stage::Closing;
    return true;
}

// Removes what is left of a settled run: its private folder, its mark, the
// record (and the mark that the start told of it). False when anything
// stays.
bool mxvRemoveRun(MxvRecord& found, const Record& record, bool stagingThere, const QString& toldMark)
{
    if (stagingThere && hlib_failed(fsw_removeOwnTree(nameOf(record.staging).constData()))) {
        H_LOG("[W] ZorvanEditorProjectFile - the private folder stays as [%s]\n", nameOf(record.staging).constData());
        return false;
    }
    if (stagingThere) {
        (void)fsw_flushDirOf(nameOf(record.staging).constData());
    }
    if (record.version >= 4) {
        // The mark goes last of all the run left in the user's folder, once
        // the record says that the run is settled: a crash in between
        // leaves a record that takes only the mark away.
        if (!mxvClose(found)) {
            return false;
        }
        struct stat st {};
        if (lstatOf(record.mark, &st) && S_ISREG(st.st_mode)) {
            if (hlib_failed(fsw_deleteFile(nameOf(record.mark).constData()))) {
                return false;
            }
            (void)fsw_flushDirOf(nameOf(record.mark).constData());
        }
    }
    if (hlib_failed(fsw_deleteFile(nameOf(found.path).constData()))) {
        return false;
    }
    if (mxvExists(toldMark)) {
        (void)fsw_deleteFile(nameOf(toldMark).constData());
    }
    (void)fsw_flushDirOf(nameOf(found.path).constData());
    return true;
}

// Takes up the run of one record.
void mxvTakeUp(MxvRecord found, RecoveryScope scope, const QString& destination, RecoveryOutcome* outcome)
{
    const QString folder = QFileInfo(found.path).absolutePath();
    const QString toldMark = QDir(folder).filePath(found.id + QString::fromLatin1(kAwaySuffix));
    const bool complete = found.stage == MxvRecord::Stage::Complete;
    // A run that still goes holds its lock: it is never taken up. (The lock
    // file goes with the lock whatever comes of the record: no run holds
    // it, and a later look makes it again.)
    struct Lock {
        FILECACHE::RunLock lock;
        ~Lock() { lock.release(true); }
    } held;
    const bool live =
        held.lock.take(FILECACHE::runLockPath(nameOf(folder).toStdString(), nameOf(found.id).toStdString())) ==
        FILECACHE::RunLock::Outcome::Busy;
    if (!live && !mxvExists(found.path)) {
        return;  // (its run ended meanwhile)
    }
    Record record;
    const char* why = "";
    const bool read = readRecord(found.path, &record, &why) && (!complete || record.installing);
    if (read && scope == RecoveryScope::Into && record.destination != destination) {
        return;
    }
    if (live) {
        if (read) {
            outcome->live << record.destination;
            outcome->held << record.destination;
        } else {
            outcome->unreadable = outcome->unreadable || scope == RecoveryScope::All;
        }
        return;
    }
    if (!read) {
        if (scope != RecoveryScope::All) {
            return;  // (no run of this look's: the start logs it)
        }
        H_LOG("[E] ZorvanEditorProjectFile - the extraction record [%s] is refused (%s); nothing is done for it\n",
              nameOf(found.path).constData(), complete && *why == '\0' ? "complete before installing" : why);
        outcome->whole = false;
        outcome->failed << QString();
        outcome->unreadable = true;
        return;
    }
    const auto stays = [&](QStringList* list) {
        outcome->whole = false;
        *list << record.destination;
        outcome->held << record.destination;
    };
    // Is the run's folder there? From version 4 a run that had begun to
    // change its folder knows it by its mark; otherwise (nothing below the
    // destination changed yet, or a record of an earlier version) by the
    // folder that stood before it began.
    const bool byMark = record.version >= 4 && record.installing && found.stage != MxvRecord::Stage::Closing;
    const bool there = byMark ? record.markIsThere()
                              : ((!record.installing && record.version < 3) || record.folderBeforeIsThere());
    if (!there) {
        if (scope == RecoveryScope::All) {
            H_LOG("[W] ZorvanEditorProjectFile - an extraction into [%s] that was cut short waits for its folder, "
                  "which is not there\n",
                  nameOf(record.destination).constData());
        }
        if (scope == RecoveryScope::All && !mxvExists(toldMark)) {
            // (only the start tells the user)
            mxvMarkTold(toldMark);
            outcome->newlyAway << record.destination;
        }
        stays(&outcome->away);
        return;
    }
    struct stat st {};
    bool stagingThere = lstatOf(record.staging, &st);
    if (stagingThere && !isPrivateFolder(record.staging)) {
        // An earlier version made the private folder and narrowed it after:
        // stopped in between, it is an empty folder of this user.
        const bool neverUsed = !record.installing && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                               QDir(record.staging)
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                   .isEmpty() &&
                               hlib_succeeded(fsw_removeEmptyDir(nameOf(record.staging).constData()));
        if (!neverUsed) {
            H_LOG("[E] ZorvanEditorProjectFile - the extraction record [%s] is refused ([%s] is no private folder "
                  "of the run); nothing is done for it\n",
                  nameOf(found.path).constData(), nameOf(record.staging).constData());
            stays(&outcome->failed);
            return;
        }
        H_LOG("[W] ZorvanEditorProjectFile - the private folder [%s] that a cut run never used goes\n",
              nameOf(record.staging).constData());
        stagingThere = false;
    }
    bool whole = true;
    if (record.installing && found.stage != MxvRecord::Stage::Closing) {
        const QString& runDestination = record.destination;
        FILECACHE::AsideJournal::Recovery how;
        how.stagedTrusted = stagingThere;
        how.mayAct = [&runDestination](const std::string& bytes) {
            const QString inside = mxvText(bytes);
            if (hasNoLinksBelow(runDestination, inside)) {
                return true;
            }
            if (mxvExists(inside)) {
                H_LOG("[E] ZorvanEditorProjectFile - [%s] is no folder of the extraction's\n", bytes.c_str());
            }
            return false;
        };
        if (!stagingThere) {
            // Places in a private folder that is gone hold nothing.
            for (FILECACHE::AsideJournal::File& file : record.journal.recordedFiles()) {
                file.legacyKept.clear();
            }
        }
        whole = complete ? record.journal.rollForward(how) : record.journal.rollBack(how);
        H_LOG("[W] ZorvanEditorProjectFile - an extraction into [%s] that was cut short %s\n",
              nameOf(record.destination).constData(),
              whole ? (complete ? "is finished" : "is taken back") : "could not be made whole");
    }
    if (!whole || !mxvRemoveRun(found, record, stagingThere, toldMark)) {
        stays(&outcome->failed);
        return;
    }
}

}  // namespace

RecoveryOutcome takeUpRecords(const QString& folder, RecoveryScope scope, const QString& destination)
{
    RecoveryOutcome outcome;
    if (folder.isEmpty()) {
        return outcome;
    }
    struct stat st {};
    if (!lstatOf(folder, &st)) {
        return outcome;
    }
    if (!isPrivateFolder(folder)) {
        H_LOG("[E] ZorvanEditorProjectFile - [%s] is no private folder; its records are not read\n",
              nameOf(folder).constData());
        outcome.whole = false;
        outcome.failed << QString();
        outcome.unreadable = true;
        return outcome;
    }
    // A record half written was never acted on (but a run that goes may be
    // writing one).
    if (scope == RecoveryScope::All) {
        FILECACHE::removeStaleRunWritings(nameOf(folder).toStdString());
    }
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const std::string raw = nameOf(name).toStdString();
        std::string id;
        MxvRecord found;
        found.path = QDir(folder).filePath(name);
        if (FILECACHE::isRunRecordName(raw, kRecordSuffix, &id)) {
            found.stage = MxvRecord::Stage::Running;
        } else if (FILECACHE::isRunRecordName(raw, kCompleteSuffix, &id)) {
            found.stage = MxvRecord::Stage::Complete;
        } else if (FILECACHE::isRunRecordName(raw, kClosingSuffix, &id)) {
            found.stage = MxvRecord::Stage::Closing;
        } else {
            if (scope == RecoveryScope::All && FILECACHE::isRunRecordName(raw, kAwaySuffix, &id)) {
                // A mark whose record went.
                const QString runId = QString::fromStdString(id);
                if (!names.contains(runId + QString::fromLatin1(kRecordSuffix)) &&
                    !names.contains(runId + QString::fromLatin1(kCompleteSuffix)) &&
                    !names.contains(runId + QString::fromLatin1(kClosingSuffix)) &&
                    !names.contains(runId + QString::fromLatin1(FILECACHE::kUnpackRecordSuffix))) {
                    (void)fsw_deleteFile(nameOf(QDir(folder).filePath(name)).constData());
                }
            }
            continue;
        }
        found.id = QString::fromStdString(id);
        mxvTakeUp(found, scope, destination, &outcome);
    }
    outcome.held.removeDuplicates();
    return outcome;
}

}  // namespace Extraction
}  // namespace MMSFUNC
