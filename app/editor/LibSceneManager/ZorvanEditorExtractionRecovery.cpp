#include "ZorvanEditorExtractionRecovery.h"

#include "ZorvanEditorExtractionRecord.h"
#include "ZorvanEditorFileUtility.h"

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

QString zxvText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// "<id>.away" beside the record "<id>.extract" or "<id>.complete".
QString zxvAwayMark(const QString& recordPath, bool complete)
{
    const int suffix = int(complete ? sizeof kCompleteSuffix : sizeof kRecordSuffix) - 1;
    return recordPath.left(recordPath.size() - suffix) + QString::fromLatin1(kAwaySuffix);
}

bool zxvExists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, &st);
}

// Marks that the start told the user about the run's folder being away
// (an empty file; a failure only means the next start tells again).
void zxvMarkTold(const QString& mark)
{
    fsw_handle handle = FSW_NO_FILE;
    if (hlib_succeeded(fsw_open(&handle, nameOf(mark).constData(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS))) {
        (void)fsw_close(&handle);
        (void)fsw_flushDirOf(nameOf(mark).constData());
    }
}

bool zxvInScope(const Record& record, RecoveryScope scope, const QString& destination)
{
    using ZORVAN::ZorvanEditorFileUtility;
    switch (scope) {
    case RecoveryScope::All:
        return true;
    case RecoveryScope::Into:
        return record.destination == destination;
    case RecoveryScope::Near:
        return ZorvanEditorFileUtility::isSameOrInside(record.destination, destination) ||
               ZorvanEditorFileUtility::isSameOrInside(destination, record.destination);
    }
    return false;
}

// Takes up the run of the record at path (complete: "*.complete").
void zxvTakeUp(const QString& path, bool complete, RecoveryScope scope, const QString& destination,
               RecoveryOutcome* outcome)
{
    Record record;
    const char* why = "";
    if (!readRecord(path, &record, &why) || (complete && !record.installing)) {
        if (scope != RecoveryScope::All) {
            return;  // (no run of this look's: the start logs it)
        }
        H_LOG("[E] ZorvanEditorProjectFile - the extraction record [%s] is refused (%s); nothing is done for it\n",
              nameOf(path).constData(), complete && *why == '\0' ? "complete before installing" : why);
        outcome->whole = false;
        outcome->failed << QString();
        return;
    }
    if (!zxvInScope(record, scope, destination)) {
        return;
    }
    const auto stays = [&](QStringList* list) {
        outcome->whole = false;
        *list << record.destination;
        outcome->held << record.destination;
    };
    const QString mark = zxvAwayMark(path, complete);
    // A run waits for its folder while it is away: its private folder may
    // lie beside it, and from its plan on it changed that folder. (A record
    // of version 2 that was still extracting tells no folder that stood
    // before the run: nothing of it is below its destination.)
    if ((record.installing || record.version >= 3) && !record.folderBeforeIsThere()) {
        if (scope == RecoveryScope::All) {
            H_LOG("[W] ZorvanEditorProjectFile - an extraction into [%s] that was cut short waits for its folder, "
                  "which is not there\n",
                  nameOf(record.destination).constData());
        }
        if (scope == RecoveryScope::All && !zxvExists(mark)) {
            // (only the start tells the user)
            zxvMarkTold(mark);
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
                  nameOf(path).constData(), nameOf(record.staging).constData());
            stays(&outcome->failed);
            return;
        }
        H_LOG("[W] ZorvanEditorProjectFile - the private folder [%s] that a cut run never used goes\n",
              nameOf(record.staging).constData());
        stagingThere = false;
    }
    bool whole = true;
    if (record.installing) {
        const QString& runDestination = record.destination;
        FILECACHE::AsideJournal::Recovery how;
        how.stagedTrusted = stagingThere;
        how.mayAct = [&runDestination](const std::string& bytes) {
            const QString folder = zxvText(bytes);
            if (hasNoLinksBelow(runDestination, folder)) {
                return true;
            }
            if (zxvExists(folder)) {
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
    if (!whole) {
        stays(&outcome->failed);
        return;
    }
    if (stagingThere && hlib_failed(fsw_removeOwnTree(nameOf(record.staging).constData()))) {
        H_LOG("[W] ZorvanEditorProjectFile - the private folder stays as [%s]\n", nameOf(record.staging).constData());
        stays(&outcome->failed);
        return;
    }
    if (stagingThere) {
        (void)fsw_flushDirOf(nameOf(record.staging).constData());
    }
    if (hlib_failed(fsw_deleteFile(nameOf(path).constData()))) {
        stays(&outcome->failed);
        return;
    }
    if (zxvExists(mark)) {
        (void)fsw_deleteFile(nameOf(mark).constData());
    }
    (void)fsw_flushDirOf(nameOf(path).constData());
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
        return outcome;
    }
    // A record half written was never acted on.
    (void)fsw_removeTemporaries(nameOf(QDir(folder).filePath(QString::fromLatin1(kWritingStem))).constData(),
                                kWritingSuffix);
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QByteArray raw = nameOf(name);
        const bool complete = fsw_isTemporaryName(raw.constData(), "", kCompleteSuffix);
        if (complete || fsw_isTemporaryName(raw.constData(), "", kRecordSuffix)) {
            zxvTakeUp(QDir(folder).filePath(name), complete, scope, destination, &outcome);
        } else if (fsw_isTemporaryName(raw.constData(), "", kAwaySuffix)) {
            // A mark whose record went.
            const QString id = name.left(int(FSW_TEMPORARY_RANDOM_LENGTH));
            if (!names.contains(id + QString::fromLatin1(kRecordSuffix)) &&
                !names.contains(id + QString::fromLatin1(kCompleteSuffix))) {
                (void)fsw_deleteFile(nameOf(QDir(folder).filePath(name)).constData());
            }
        }
    }
    outcome.held.removeDuplicates();
    return outcome;
}

}  // namespace Extraction
}  // namespace MMSFUNC
