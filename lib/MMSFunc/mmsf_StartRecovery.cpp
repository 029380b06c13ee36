#include "mmsf_StartRecovery.h"

#include "mmsf_ExtractionRecord.h"
#include "mmsf_ExtractionRecovery.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"

#include "dbgc_DataLogger.h"
#include "fcache_AsideJournal.h"
#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fcache_UnsettledRecord.h"
#include "fsw.h"
#include "fsw_path.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <set>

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

// The line that tells where a record that could not be settled was set
// aside (a long folder gives up its beginning: the log keeps 255
// characters).
std::string msrSetAsideLine(const std::string& operation, const std::string& folder)
{
    const std::string head = "[E] MMSFUNC::recoverAtStart - the " + operation +
                             " that a crash cut short could not be finished or taken back: it is set aside, with "
                             "every file it kept, in \"";
    const std::size_t room = DBGC::DBGC_LOG_TEXT_MAX > head.size() + 5 ? DBGC::DBGC_LOG_TEXT_MAX - head.size() - 2 : 3;
    return head + hlib_escapedShortened(folder.data(), folder.size(), room, 0) + "\"\n";
}

// Tells text (an error line) on the operation log, which the Log screen
// shows, and on the debug output, whose terminal shows errors: the line as
// H_LOG prints one, the location first.
void msrTell(int sourceLine, const std::string& text)
{
    (void)hlib_logLineAt("mmsf_StartRecovery.cpp", sourceLine, DBGC::DBGC_RING_OPERATION, text.c_str(), nullptr);
}

// Takes up one bank swap record; adds what it settled to found, a record
// that stays to unsettled.
void msrTakeUpSwap(const std::string& record, const char* operation, std::uint32_t undone, std::uint32_t finished,
                   StartRecovery* out, std::vector<FILECACHE::UnsettledRecord>* unsettled)
{
    const FileSwap::Recovery r = FileSwap::recoverRecord(record);
    if ((r.found & (FileSwap::kIncomplete | FileSwap::kLive)) == 0) {
        out->found |= (r.found & FileSwap::kUndone) != 0 ? undone : 0u;
        out->found |= (r.found & FileSwap::kFinished) != 0 ? finished : 0u;
        return;
    }
    if ((r.found & FileSwap::kLive) != 0) {
        // Another process's commit still goes: it may act in the data folders.
        H_LOG("[W] MMSFUNC::recoverAtStart - [%s] is held by a commit that still runs\n", record.c_str());
        out->held << msrText(fsw_folderOf(record));
        return;
    }
    H_LOG("MMSFUNC::recoverAtStart - the interrupted change of [%s] %s\n", record.c_str(),
          r.unreadable ? "cannot be read" : "could not be made whole");
    FILECACHE::UnsettledRecord u;
    u.operation = operation;
    u.record = record;
    u.root = fsw_folderOf(record);
    u.unreadable = r.unreadable;
    u.kept = r.kept;
    u.unplaced = r.unplaced;
    u.shown = record;
    u.held = r.held;
    unsettled->push_back(u);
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
        if (!recorded) {
            FILECACHE::removeLeftoverLock(FILECACHE::runLockPath(folder, id));
        }
    }
}

// The folders whose aside names a record that cannot be read may have
// kept: the editor's own, the data folders, the project folder.
std::vector<std::string> msrKeepingFolders(const StartFolders& folders)
{
    std::vector<std::string> all = folders.editorFolders;
    if (!folders.dataRoot.empty()) {
        all.push_back(folders.dataRoot + "/Current");
        all.push_back(folders.dataRoot + "/CurrentList");
    }
    if (!folders.projectFolder.empty()) {
        all.push_back(folders.projectFolder);
    }
    return all;
}

// Sets aside the records that could not be settled (where a recovery
// folder is given); those that stay are added to out.
void msrSetAside(const StartFolders& folders, std::vector<FILECACHE::UnsettledRecord>* unsettled,
                 StartRecovery* out)
{
    std::set<std::string> claimed;
    for (FILECACHE::UnsettledRecord& u : *unsettled) {
        if (!folders.recoveryFolder.empty()) {
            if (u.unreadable) {
                // It may have kept any aside name: every one outside the
                // folders of runs that go (or wait) goes with it.
                for (const std::string& folder : msrKeepingFolders(folders)) {
                    if (msrHeld(folder, out->held)) {
                        continue;
                    }
                    for (const std::string& kept : FILECACHE::asideNamesIn(folder)) {
                        if (claimed.insert(kept).second) {
                            u.kept.push_back(kept);
                        }
                    }
                }
            }
            std::string where;
            if (FILECACHE::setRecordAside(folders.recoveryFolder, u, &where)) {
                const std::string line = msrSetAsideLine(u.operation, where);
                msrTell(__LINE__, line);
                out->setAside << msrText(where);
                out->told << QString::fromUtf8(line.c_str(), static_cast<int>(line.size() - 1));
                continue;
            }
        }
        H_LOG("[E] MMSFUNC::recoverAtStart - the %s that a crash cut short could not be finished or taken back: "
              "[%s] and the files it kept stay\n",
              u.operation.c_str(), u.record.c_str());
        out->whole = false;
        out->failed << msrText(u.shown);
        for (const std::string& folder : u.held) {
            out->held << msrText(folder);
        }
        out->unreadable = out->unreadable || u.unreadable;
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
    std::vector<FILECACHE::UnsettledRecord> unsettled;
    // 0. Set-asides a crash cut short.
    if (!folders.recoveryFolder.empty()) {
        std::vector<std::string> done;
        FILECACHE::finishPendingSetAsides(folders.recoveryFolder, &done);
        for (const std::string& where : done) {
            const std::string line = msrSetAsideLine("change", where);
            msrTell(__LINE__, line);
            out.setAside << msrText(where);
            out.told << QString::fromUtf8(line.c_str(), static_cast<int>(line.size() - 1));
        }
    }
    // 1. Bank swaps.
    if (!root.empty()) {
        msrTakeUpSwap(root + "/" + ProjectFolders::kLibraryStoreRecordName, "library store", 0u, 0u, &out,
                      &unsettled);
        msrTakeUpSwap(root + "/" + ProjectFile::kSaveRecordName, "project save", ProjectFile::kSaveDiscarded,
                      ProjectFile::kSaveFinished, &out, &unsettled);
        msrTakeUpSwap(root + "/" + ProjectFile::kSelectiveRecordName, "selective load",
                      ProjectFile::kSelectiveUndone, ProjectFile::kSelectiveFinished, &out, &unsettled);
    }
    // 2. A project load's folder swap.
    if (!root.empty()) {
        const ProjectFile::LoadTakeUp load = ProjectFile::takeUpLoadRecord(root);
        out.found |= load.found;
        if (load.live) {
            H_LOG("[W] MMSFUNC::recoverAtStart - a project load into [%s] still runs\n", root.c_str());
            out.held << msrText(root);
        } else if (load.stays) {
            H_LOG("MMSFUNC::recoverAtStart - an interrupted project load could not be undone completely\n");
            FILECACHE::UnsettledRecord u;
            u.operation = "project load";
            u.record = root + "/" + ProjectFile::kLoadRecordName;
            u.root = root;
            u.unreadable = load.unreadable;
            u.folders = load.staging;
            u.shown = u.record;
            u.held = {root};
            unsettled.push_back(u);
        }
    }
    // 3. Runs into a user's folders.
    if (!folders.recordFolder.empty()) {
        // The record folder is there from the start on (a private folder):
        // a run's first record does not add it to the user's data.
        struct stat st {};
        if (::lstat(folders.recordFolder.c_str(), &st) != 0 &&
            ::stat(fsw_folderOf(folders.recordFolder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            (void)fsw_makeDir(folders.recordFolder.c_str(), FSW_TEMPORARY_DIR_MODE);
        }
        FILECACHE::setRunRecordFolder(folders.recordFolder);
        const Extraction::RecoveryOutcome extractions =
            Extraction::takeUpRecords(msrText(folders.recordFolder), Extraction::RecoveryScope::All, QString());
        out.away << extractions.away;
        out.newlyAway << extractions.newlyAway;
        out.held << extractions.live << extractions.away;
        out.unreadable = out.unreadable || extractions.liveUnreadable;
        unsettled.insert(unsettled.end(), extractions.unsettled.begin(), extractions.unsettled.end());
        if (extractions.unsettled.empty() && !extractions.failed.isEmpty()) {
            // (the record folder itself could not be read)
            out.failed << extractions.failed;
            out.unreadable = true;
        }
        const FILECACHE::UnpackRecovery unpacks = FILECACHE::takeUpUnpackRecords(folders.recordFolder);
        for (const std::string& d : unpacks.away) {
            out.away << msrText(d);
        }
        for (const std::string& d : unpacks.newlyAway) {
            out.newlyAway << msrText(d);
        }
        for (const std::string& d : unpacks.live) {
            out.held << msrText(d);
        }
        for (const std::string& d : unpacks.away) {
            out.held << msrText(d);
        }
        out.unreadable = out.unreadable || unpacks.liveUnreadable;
        unsettled.insert(unsettled.end(), unpacks.unsettled.begin(), unpacks.unsettled.end());
        if (unpacks.unsettled.empty() && !unpacks.failed.empty()) {
            out.failed << QString();
            out.unreadable = true;
        }
    }
    if (!out.away.isEmpty()) {
        out.whole = false;
    }
    // 3b. What could not be settled is set aside (or stays).
    msrSetAside(folders, &unsettled, &out);
    const bool loadStays = !root.empty() && out.failed.contains(msrText(root + "/" + ProjectFile::kLoadRecordName));
    if (!folders.recordFolder.empty()) {
        // 4. Locks of runs whose records went.
        msrRemoveLoneLocks(folders.recordFolder);
    }
    if (!out.whole || !out.failed.isEmpty()) {
        out.whole = false;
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
