#include "mmsf_ExtractionRecovery.h"

#include "mmsf_ExtractionRecord.h"

#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fsw.h"
#include "fsw_path.h"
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
// record. False when anything stays.
bool mxvRemoveRun(MxvRecord& found, const Record& record, bool stagingThere)
{
    if (stagingThere && hlib_failed(fsw_removeOwnTree(nameOf(record.staging).constData()))) {
        H_LOG("Extraction::takeUpRecords - the private folder stays as [%s]\n",
              nameOf(record.staging).constData());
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
    (void)fsw_flushDirOf(nameOf(found.path).constData());
    return true;
}

// Takes the run of a sound record back (or finishes it) in its folder,
// which is there, and removes what is left of it. False when anything
// stays (*stagingThere: whether its private folder is still there).
bool mxvSettle(MxvRecord& found, Record& record, bool* stagingThere)
{
    const bool complete = found.stage == MxvRecord::Stage::Complete;
    struct stat st {};
    *stagingThere = lstatOf(record.staging, &st);
    if (*stagingThere && !isPrivateFolder(record.staging)) {
        // An earlier version made the private folder and narrowed it after:
        // stopped in between, it is an empty folder of this user.
        const bool neverUsed = !record.installing && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                               QDir(record.staging)
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                   .isEmpty() &&
                               hlib_succeeded(fsw_removeEmptyDir(nameOf(record.staging).constData()));
        if (!neverUsed) {
            H_LOG("Extraction::takeUpRecords - the extraction record [%s] is refused ([%s] is no private folder "
                  "of the run); nothing is done for it\n",
                  nameOf(found.path).constData(), nameOf(record.staging).constData());
            return false;
        }
        H_LOG("[W] Extraction::takeUpRecords - the private folder [%s] that a cut run never used goes\n",
              nameOf(record.staging).constData());
        *stagingThere = false;
    }
    bool whole = true;
    if (record.installing && found.stage != MxvRecord::Stage::Closing) {
        const QString& runDestination = record.destination;
        FILECACHE::AsideJournal::Recovery how;
        how.stagedTrusted = *stagingThere;
        how.mayAct = [&runDestination](const std::string& bytes) {
            const QString inside = mxvText(bytes);
            if (hasNoLinksBelow(runDestination, inside)) {
                return true;
            }
            if (mxvExists(inside)) {
                H_LOG("Extraction::takeUpRecords - [%s] is no folder of the extraction's\n", bytes.c_str());
            }
            return false;
        };
        if (!*stagingThere) {
            // Places in a private folder that is gone hold nothing.
            for (FILECACHE::AsideJournal::File& file : record.journal.recordedFiles()) {
                file.legacyKept.clear();
            }
        }
        whole = complete ? record.journal.rollForward(how) : record.journal.rollBack(how);
        if (whole) {
            H_LOG("[W] Extraction::takeUpRecords - an extraction into [%s] that was cut short %s\n",
                  nameOf(record.destination).constData(), complete ? "is finished" : "is taken back");
        } else {
            // (what comes of it the start tells in one line)
            H_LOG("Extraction::takeUpRecords - an extraction into [%s] that was cut short could not be made whole\n",
                  nameOf(record.destination).constData());
        }
    }
    return whole && mxvRemoveRun(found, record, *stagingThere);
}

// What a run that could not be settled kept, for the start to set aside:
// its kept files (in folders reached from its destination without a link),
// its private folder, its mark.
FILECACHE::UnsettledRecord mxvUnsettled(const MxvRecord& found, const Record& record, bool stagingThere)
{
    FILECACHE::UnsettledRecord unsettled;
    unsettled.operation = "project extraction";
    unsettled.record = nameOf(found.path).toStdString();
    unsettled.root = nameOf(record.destination).toStdString();
    unsettled.shown = unsettled.root;
    unsettled.held = {unsettled.root};
    for (const FILECACHE::AsideJournal::File& file : record.journal.files()) {
        if (file.replaces && !file.kept.empty() &&
            hasNoLinksBelow(record.destination, mxvText(fsw_folderOf(file.kept)))) {
            unsettled.kept.push_back(file.kept);
        }
        if (stagingThere && !file.legacyKept.empty()) {
            unsettled.kept.push_back(file.legacyKept);
        }
    }
    if (stagingThere && isPrivateFolder(record.staging)) {
        unsettled.folders.push_back(nameOf(record.staging).toStdString());
    }
    if (record.markIsThere()) {
        unsettled.marks.push_back(nameOf(record.mark).toStdString());
    }
    return unsettled;
}

// Takes up the run of one record.
void mxvTakeUp(MxvRecord found, RecoveryScope scope, const QString& destination, RecoveryOutcome* outcome)
{
    const QString folder = QFileInfo(found.path).absolutePath();
    const bool complete = found.stage == MxvRecord::Stage::Complete;
    Record record;
    const char* why = "";
    bool stagingThere = false;
    FILECACHE::RunTakeUpSteps steps;
    steps.read = [&] { return readRecord(found.path, &record, &why) && (!complete || record.installing); };
    steps.concerns = [&] { return scope != RecoveryScope::Into || record.destination == destination; };
    steps.folderIsThere = [&] {
        // From version 4 a run that had begun to change its folder knows it
        // by its mark; otherwise (nothing below the destination changed
        // yet, or a record of an earlier version) by the folder that stood
        // before it began.
        const bool byMark =
            record.version >= 4 && record.installing && found.stage != MxvRecord::Stage::Closing;
        return byMark ? record.markIsThere()
                      : ((!record.installing && record.version < 3) || record.folderBeforeIsThere());
    };
    steps.settle = [&] { return mxvSettle(found, record, &stagingThere); };
    const auto stays = [&](QStringList* list) {
        outcome->whole = false;
        *list << record.destination;
        outcome->held << record.destination;
    };
    const FILECACHE::RunTaken taken = FILECACHE::takeUpRun(
        nameOf(folder).toStdString(), nameOf(found.id).toStdString(), nameOf(found.path).toStdString(), steps,
        scope == RecoveryScope::All);
    switch (taken) {
    case FILECACHE::RunTaken::Gone:
    case FILECACHE::RunTaken::NotThisLook:
    case FILECACHE::RunTaken::Settled:
        return;
    case FILECACHE::RunTaken::Live:
        outcome->live << record.destination;
        outcome->held << record.destination;
        return;
    case FILECACHE::RunTaken::LiveUnread:
        if (scope == RecoveryScope::All) {
            outcome->unreadable = true;
            outcome->liveUnreadable = true;
        }
        return;
    case FILECACHE::RunTaken::Unreadable: {
        if (scope != RecoveryScope::All) {
            return;  // (no run of this look's: the start logs it)
        }
        H_LOG("Extraction::takeUpRecords - the extraction record [%s] is refused (%s); nothing is done for it\n",
              nameOf(found.path).constData(), complete && *why == '\0' ? "complete before installing" : why);
        outcome->whole = false;
        outcome->failed << QString();
        outcome->unreadable = true;
        FILECACHE::UnsettledRecord unsettled;
        unsettled.operation = "project extraction";
        unsettled.record = nameOf(found.path).toStdString();
        unsettled.unreadable = true;
        // Where it worked, when that line reads: the start looks for what it
        // kept there (a drive of the user's, say).
        unsettled.root = FILECACHE::pathNamedInRecord(unsettled.record, "destination");
        unsettled.placeUnknown = unsettled.root.empty();
        outcome->unsettled.push_back(unsettled);
        return;
    }
    case FILECACHE::RunTaken::NewlyAway:
        outcome->newlyAway << record.destination;
        [[fallthrough]];
    case FILECACHE::RunTaken::Away:
        if (scope == RecoveryScope::All) {
            H_LOG("[W] Extraction::takeUpRecords - an extraction into [%s] that was cut short waits for its folder, "
                  "which is not there\n",
                  nameOf(record.destination).constData());
        }
        stays(&outcome->away);
        return;
    case FILECACHE::RunTaken::Failed:
        stays(&outcome->failed);
        outcome->unsettled.push_back(mxvUnsettled(found, record, stagingThere));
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
        H_LOG("[E] Extraction::takeUpRecords - [%s] is no private folder; its records are not read\n",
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
