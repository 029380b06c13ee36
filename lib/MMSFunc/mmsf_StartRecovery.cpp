#include "mmsf_StartRecovery.h"

#include "mmsf_ExtractionRecord.h"
#include "mmsf_ExtractionRecovery.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"

#include "fcache_AsideJournal.h"
#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fsw.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>

#include <atomic>

#include <sys/stat.h>

namespace MMSFUNC {

namespace {

std::atomic<std::uint32_t> g_msrFindings{0};

QString msrText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Whether folder is one a record that stays may act in: one it holds, a
// folder inside one, or one holding one.
bool msrHeld(const std::string& folder, const QStringList& held)
{
    const QString path = msrText(folder);
    for (const QString& other : held) {
        if (Extraction::isSameOrInside(path, other) || Extraction::isSameOrInside(other, path)) {
            return true;
        }
    }
    return false;
}

// Takes up one bank swap record; adds what it settled to found.
void msrTakeUpSwap(const std::string& record, std::uint32_t undone, std::uint32_t finished, StartRecovery* out)
{
    std::vector<std::string> held;
    bool unreadable = false;
    const std::uint32_t r = FileSwap::recover(record, &held, &unreadable);
    if ((r & (FileSwap::kIncomplete | FileSwap::kLive)) == 0) {
        out->found |= (r & FileSwap::kUndone) != 0 ? undone : 0u;
        out->found |= (r & FileSwap::kFinished) != 0 ? finished : 0u;
        return;
    }
    if ((r & FileSwap::kLive) != 0) {
        // Another process's commit still goes: it may act in the data folders.
        H_LOG("[W] MMSFUNC::recoverAtStart - [%s] is held by a commit that still runs\n", record.c_str());
        out->held << msrText(record.substr(0, record.rfind('/')));
        return;
    }
    H_LOG("[E] MMSFUNC::recoverAtStart - the interrupted change of [%s] %s; its kept files stay\n", record.c_str(),
          unreadable ? "cannot be read" : "could not be made whole");
    out->found |= ProjectFile::kRecoveryIncomplete;
    out->whole = false;
    out->failed << msrText(record);
    out->unreadable = out->unreadable || unreadable;
    for (const std::string& folder : held) {
        out->held << msrText(folder);
    }
}

// Removes the lock files of runs whose records went (a run that died
// between its lock and its first record); a lock still held stays.
void msrRemoveLoneLocks(const std::string& folder)
{
    const QDir dir(msrText(folder));
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        std::string id;
        if (!FILECACHE::isRunRecordName(QFile::encodeName(name).toStdString(), ".lock", &id)) {
            continue;
        }
        const QString prefix = QString::fromStdString(id) + QLatin1Char('.');
        bool recorded = false;
        for (const QString& other : names) {
            if (other != name && other.startsWith(prefix) && !other.endsWith(QLatin1String(".away"))) {
                recorded = true;
            }
        }
        if (recorded) {
            continue;
        }
        FILECACHE::RunLock lock;
        if (lock.take(FILECACHE::runLockPath(folder, id)) == FILECACHE::RunLock::Outcome::Taken) {
            lock.release(true);
        }
    }
}

}  // namespace

bool clearCrashLeftovers(const std::string& folder, bool keptFiles)
{
    struct stat st {};
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) {
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        return false;
    }
    bool whole = true;
    if (hlib_failed(fsw_removeTemporaries((folder + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), ""))) {
        H_LOG("[W] MMSFUNC::clearCrashLeftovers - a copy's temporary file stays in [%s]\n", folder.c_str());
        whole = false;
    }
    if (!keptFiles) {
        return whole;
    }
    const QStringList names = QDir(msrText(folder)).entryList(
        {QStringLiteral("*.replaced")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        QString original;
        if (!Extraction::isAsideNameOf(name, &original)) {
            continue;
        }
        const std::string path = folder + "/" + QFile::encodeName(name).toStdString();
        switch (FILECACHE::resolveAsideLeftover(path)) {
        case FILECACHE::AsideLeftover::NotOne:
        case FILECACHE::AsideLeftover::Removed:
            break;
        case FILECACHE::AsideLeftover::PutBack:
            H_LOG("[W] MMSFUNC::clearCrashLeftovers - [%s/%s] put back after a replacement cut short\n",
                  folder.c_str(), QFile::encodeName(original).constData());
            break;
        case FILECACHE::AsideLeftover::Stays:
            H_LOG("[W] MMSFUNC::clearCrashLeftovers - [%s] stays\n", path.c_str());
            whole = false;
            break;
        }
    }
    return whole;
}

StartRecovery recoverAtStart(const StartFolders& folders)
{
    StartRecovery out;
    const std::string& root = folders.dataRoot;
    // 1. Bank swaps.
    if (!root.empty()) {
        msrTakeUpSwap(root + "/" + ProjectFolders::kLibraryStoreRecordName, 0u, 0u, &out);
        msrTakeUpSwap(root + "/" + ProjectFile::kSaveRecordName, ProjectFile::kSaveDiscarded,
                      ProjectFile::kSaveFinished, &out);
        msrTakeUpSwap(root + "/" + ProjectFile::kSelectiveRecordName, ProjectFile::kSelectiveUndone,
                      ProjectFile::kSelectiveFinished, &out);
    }
    // 2. A project load's folder swap.
    bool loadStays = false;
    if (!root.empty()) {
        const std::uint32_t load = ProjectFile::takeUpLoadRecord(root);
        loadStays = (load & ProjectFile::kRecoveryIncomplete) != 0;
        out.found |= load;
        if (loadStays) {
            H_LOG("[E] MMSFUNC::recoverAtStart - an interrupted project load could not be undone completely\n");
            out.whole = false;
            out.failed << msrText(root + "/" + ProjectFile::kLoadRecordName);
            out.held << msrText(root);
        }
    }
    // 3. Runs into a user's folders.
    if (!folders.recordFolder.empty()) {
        // The record folder is there from the start on (a private folder):
        // a run's first record does not add it to the user's data.
        struct stat st {};
        const std::string parent = folders.recordFolder.substr(0, folders.recordFolder.rfind('/'));
        if (::lstat(folders.recordFolder.c_str(), &st) != 0 && ::stat(parent.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            (void)fsw_makeDir(folders.recordFolder.c_str(), FSW_TEMPORARY_DIR_MODE);
        }
        FILECACHE::setRunRecordFolder(folders.recordFolder);
        const Extraction::RecoveryOutcome extractions =
            Extraction::takeUpRecords(msrText(folders.recordFolder), Extraction::RecoveryScope::All, QString());
        out.whole = out.whole && extractions.whole;
        out.failed << extractions.failed;
        out.away << extractions.away;
        out.newlyAway << extractions.newlyAway;
        out.held << extractions.held;
        out.unreadable = out.unreadable || extractions.unreadable;
        const FILECACHE::UnpackRecovery unpacks = FILECACHE::takeUpUnpackRecords(folders.recordFolder);
        out.whole = out.whole && unpacks.whole;
        for (const std::string& d : unpacks.failed) {
            out.failed << msrText(d);
        }
        for (const std::string& d : unpacks.away) {
            out.away << msrText(d);
        }
        for (const std::string& d : unpacks.newlyAway) {
            out.newlyAway << msrText(d);
        }
        for (const std::string& d : unpacks.held) {
            out.held << msrText(d);
        }
        out.unreadable = out.unreadable || unpacks.unreadable;
        // 4. Locks of runs whose records went.
        msrRemoveLoneLocks(folders.recordFolder);
    }
    if (!out.whole) {
        out.found |= ProjectFile::kRecoveryIncomplete;
    }
    // 5. Stale files, unless a record that stays may hold the data folders.
    if (!root.empty() && !loadStays && !msrHeld(root, out.held)) {
        out.found |= ProjectFile::removeStaleFiles(root, folders.projectFolder);
    }
    // 6. The sweep of the editor's own folders.
    for (const std::string& folder : folders.editorFolders) {
        if (loadStays || msrHeld(folder, out.held)) {
            H_LOG("[W] MMSFUNC::recoverAtStart - [%s] is left to a record that stays\n", folder.c_str());
            continue;
        }
        (void)clearCrashLeftovers(folder, !out.unreadable);
    }
    out.held.removeDuplicates();
    g_msrFindings.store(out.found);
    return out;
}

std::uint32_t takeStartRecoveryFindings() { return g_msrFindings.exchange(0); }

}  // namespace MMSFUNC
