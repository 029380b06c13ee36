#include "mmsf_StartRecovery.h"

#include "mmsf_Clock.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_ExtractionRecovery.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"

#include "dbgc_DataLogger.h"
#include "fcache_AsideJournal.h"
#include "fcache_FileAccessor.h"
#include "fcache_RecordKind.h"
#include "fcache_RunRecord.h"
#include "fcache_UnpackRecord.h"
#include "fcache_UnsettledRecord.h"
#include "fsw.h"
#include "fsw_lock.h"
#include "fsw_path.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace MMSFUNC {

namespace {

// The record of a scene that takes a damaged place (DataRecord).
constexpr const char kMsrSceneStoreRecordName[] = "SceneStore.journal";

std::atomic<std::uint32_t> g_msrFindings{0};
// StartRecovery::keptInPlace of the last start of this process.
std::mutex g_msrKeptLock;
std::vector<std::string> g_msrKeptInPlace;
// StartFolders::recoveryFolder of the last start of this process.
std::string g_msrRecoveryFolder;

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

// path escaped, whole in room bytes; a longer one gives up its middle: its
// beginning and its last name (a set-aside folder's "<date> <time>
// <operation>") stay whole, and only where room cannot hold that name does
// the name give way too, from its beginning.
std::string msrPathShortened(const std::string& path, std::size_t room)
{
    const std::size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash);
    const std::size_t leafRoom =
        hlib_escapedShortened(leaf.data(), leaf.size(), hlib_escapedSize(leaf.size()), 0).size();
    const std::size_t keepFirst = room > leafRoom + 3 ? room - leafRoom - 3 : 0;
    return hlib_escapedShortened(path.data(), path.size(), room, keepFirst);
}

// Room for a path in a line of DBGC_LOG_TEXT_MAX characters beside used
// characters of its own (the log keeps every path a file system gives
// whole: see msrPathShortened for one longer still, escaped).
std::size_t msrLineRoom(std::size_t used)
{
    return DBGC::DBGC_LOG_TEXT_MAX > used + 3 ? DBGC::DBGC_LOG_TEXT_MAX - used : 3;
}

// The line that tells where a record that could not be settled was set
// aside: the set-aside folder's whole path.
std::string msrSetAsideLine(const FILECACHE::SetAsideOutcome& done)
{
    const std::string head = "[E] MMSFUNC::recoverAtStart - the " + done.operation +
                             " that a crash cut short could not be finished or taken back: it is set aside" +
                             (done.stays.empty() ? ", with every file it kept," : "") + " in \"";
    const std::string tail = done.stays.empty()
                                 ? std::string("\"\n")
                                 : "\", but " + std::to_string(done.stays.size()) +
                                       (done.stays.size() == 1 ? " file stays where it was\n"
                                                               : " files stay where they were\n");
    return head + msrPathShortened(done.folder, msrLineRoom(head.size() + tail.size())) + tail;
}

// The line that tells where a file of a set-aside change that could not be
// moved stays.
std::string msrStaysLine(const FILECACHE::SetAsideOutcome& done, const std::string& path)
{
    const std::string head = "[E] MMSFUNC::recoverAtStart - a file the " + done.operation +
                             " kept could not be moved to its set-aside folder: it stays as \"";
    return head + msrPathShortened(path, msrLineRoom(head.size() + 2)) + "\"\n";
}

// The line that tells that a set-aside's "Read me.txt" could not be written
// (it may still say only what the set-aside was to do).
std::string msrNoteLine(const FILECACHE::SetAsideOutcome& done)
{
    const std::string head = "[E] MMSFUNC::recoverAtStart - the \"Read me.txt\" of \"";
    const std::string tail = "\" could not be written: it does not say where each file the " + done.operation +
                             " kept is; the next start writes it again\n";
    return head + msrPathShortened(done.folder, msrLineRoom(head.size() + tail.size())) + tail;
}

// Budgets of the Log screen's rows, in characters: the row holds about 65
// of its font's letters, more of its digits, which the set-aside folder's
// name is mostly made of. A set-aside folder gives up its middle (never
// its own name), another path its beginning, a name its middle.
constexpr std::size_t kMsrRowRoom = 60;
constexpr std::size_t kMsrRowFolderRoom = 52;
constexpr std::size_t kMsrRowBankRoom = 20;
constexpr std::size_t kMsrRowNameRoom = 30;

// path below home (the folder that holds the recovery folder) by its path
// there, else whole; escaped, in at most room bytes (a longer one keeps its
// end).
std::string msrShownBelow(const std::string& home, const std::string& path, std::size_t room)
{
    const std::string head = home == "/" ? home : home + "/";
    const std::string shown = path.compare(0, head.size(), head) == 0 ? path.substr(head.size()) : path;
    return hlib_escapedShortened(shown.data(), shown.size(), room, 0);
}

// A set-aside folder below home as msrShownBelow shows it, but a longer one
// gives up its middle (msrPathShortened): the folder's own name, which
// tells when and what, stays whole.
std::string msrFolderShownBelow(const std::string& home, const std::string& folder, std::size_t room)
{
    const std::string head = home == "/" ? home : home + "/";
    const std::string shown = folder.compare(0, head.size(), head) == 0 ? folder.substr(head.size()) : folder;
    return msrPathShortened(shown, room);
}

// The Log screen's row of a set-aside: what (the operation, by the set-aside
// folder's name, which begins with its time) and where (that folder below
// the folder that holds the recovery folder).
std::string msrSetAsideRow(const std::string& home, const FILECACHE::SetAsideOutcome& done)
{
    return "Set aside in " + msrFolderShownBelow(home, done.folder, kMsrRowFolderRoom);
}

// The Log screen's row of a set-aside whose note could not be written.
std::string msrNoteRow(const std::string& home, const FILECACHE::SetAsideOutcome& done)
{
    return "No Read me written in " + msrFolderShownBelow(home, done.folder, kMsrRowFolderRoom - 10);
}

// The Log screen's row of a file that stays: its own name (an aside name
// gives the original's) and the folder it stays in.
std::string msrStaysRow(const std::string& home, const std::string& path)
{
    std::string name = fsw_leafOf(path);
    std::string original;
    if (FILECACHE::isAsideName(name, &original)) {
        name = original;
    }
    const std::string folder = msrShownBelow(home, fsw_folderOf(path), kMsrRowBankRoom);
    const std::string head = "Kept \"";
    const std::string middle = "\" stays in ";
    const std::size_t used = head.size() + middle.size() + folder.size();
    const std::size_t room = std::min(kMsrRowNameRoom, kMsrRowRoom > used + 8 ? kMsrRowRoom - used : std::size_t{8});
    return head + hlib_escapedShortened(name.data(), name.size(), room, room / 2) + middle + folder;
}

// Tells text (an error line) on the operation log, which the Log screen
// shows (row: the line in the user's terms), and on the debug output, whose
// terminal shows errors: the line as H_LOG prints one, the location first.
void msrTell(int sourceLine, const std::string& text, const std::string& row)
{
    (void)hlib_logLineAt("mmsf_StartRecovery.cpp", sourceLine, DBGC::DBGC_RING_OPERATION, text.c_str(), row.c_str());
}

// Tells what came of the set-asides of this start (once it is through, so
// that a start that dies before tells nothing it did not finish: the plans
// stay for the next start to tell), then lets the plans of those complete
// go.
void msrTellSetAsides(const std::string& recoveryFolder, const std::vector<FILECACHE::SetAsideOutcome>& done,
                      StartRecovery* out)
{
    const std::string home = fsw_folderOf(recoveryFolder);
    const auto tell = [out](int line, const std::string& text, const std::string& row) {
        msrTell(line, text, row);
        out->told << QString::fromUtf8(text.c_str(), static_cast<int>(text.size() - 1));
        out->toldRows << QString::fromUtf8(row.c_str(), static_cast<int>(row.size()));
    };
    for (const FILECACHE::SetAsideOutcome& one : done) {
        tell(__LINE__, msrSetAsideLine(one), msrSetAsideRow(home, one));
        for (const std::string& path : one.stays) {
            tell(__LINE__, msrStaysLine(one, path), msrStaysRow(home, path));
        }
        if (!one.noteWritten) {
            tell(__LINE__, msrNoteLine(one), msrNoteRow(home, one));
        }
    }
    for (const FILECACHE::SetAsideOutcome& one : done) {
        FILECACHE::closeSetAside(one);
    }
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

// What a record that cannot be read may have left in folder besides aside
// names: the copies of bank swaps not yet in place (".part") and a library
// store's staging folder.
void msrAddSwapLeftovers(const std::string& folder, std::set<std::string>* claimed, FILECACHE::UnsettledRecord* u)
{
    const QDir dir(msrText(folder));
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + QLatin1String(FileSwap::kPartSuffix)}, QDir::Files | QDir::Hidden)) {
        const std::string path = folder + "/" + QFile::encodeName(name).toStdString();
        if (claimed->insert(path).second) {
            u->unplaced.push_back(path);
        }
    }
    for (const char* name : {ProjectFolders::kLibraryStoreStagingName, kSceneStoreStagingName}) {
        const std::string staging = folder + "/" + name;
        struct stat st {};
        if (::lstat(staging.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && claimed->insert(staging).second) {
            u->folders.push_back(staging);
        }
    }
}

// Sets aside the records that could not be settled (where a recovery
// folder is given): each one's outcome into done; those that stay are
// added to out.
void msrSetAside(const StartFolders& folders, std::vector<FILECACHE::UnsettledRecord>* unsettled,
                 std::vector<FILECACHE::SetAsideOutcome>* done, StartRecovery* out)
{
    // What the records that read name is theirs, and what an earlier
    // set-aside could not move is that one's: a record that cannot be read
    // takes only the rest.
    std::set<std::string> claimed;
    for (const FILECACHE::UnsettledRecord& u : *unsettled) {
        for (const std::vector<std::string>* named : {&u.kept, &u.unplaced, &u.folders}) {
            claimed.insert(named->begin(), named->end());
        }
    }
    for (const FILECACHE::SetAsideOutcome& earlier : *done) {
        claimed.insert(earlier.stays.begin(), earlier.stays.end());
    }
    for (FILECACHE::UnsettledRecord& u : *unsettled) {
        if (!folders.recoveryFolder.empty()) {
            if (u.unreadable) {
                // It may have kept any aside name: every one outside the
                // folders of runs that go (or wait) goes with it, and so do
                // the copies and the staging of a bank swap.
                for (const std::string& folder : msrKeepingFolders(folders)) {
                    if (msrHeld(folder, out->held)) {
                        continue;
                    }
                    for (const std::string& kept : FILECACHE::asideNamesIn(folder)) {
                        if (claimed.insert(kept).second) {
                            u.kept.push_back(kept);
                        }
                    }
                    msrAddSwapLeftovers(folder, &claimed, &u);
                }
                // Where it worked, when its record names it: the aside names
                // below (or, that folder away, a word in the note).
                struct stat st {};
                if (!u.root.empty() && u.root != folders.dataRoot && !msrHeld(u.root, out->held)) {
                    if (::lstat(u.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                        for (const std::string& kept : FILECACHE::asideNamesBelow(u.root)) {
                            if (claimed.insert(kept).second) {
                                u.kept.push_back(kept);
                            }
                        }
                    } else if (::stat(u.root.c_str(), &st) != 0) {
                        u.notLookedIn.push_back(u.root);
                    }
                }
            }
            FILECACHE::SetAsideOutcome outcome;
            if (FILECACHE::setRecordAside(folders.recoveryFolder, u, &outcome)) {
                done->push_back(outcome);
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

bool clearCrashLeftovers(const std::string& folder, bool keptFiles, const QStringList& keep)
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
        if (keep.contains(msrText(path))) {
            continue;  // (a set-aside's, to be moved by a later start)
        }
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
    // Every kind of record this start holds or sweeps around answers
    // through its owner from here on.
    registerRecordKinds();
    {
        const std::lock_guard<std::mutex> guard(g_msrKeptLock);
        g_msrRecoveryFolder = folders.recoveryFolder;
    }
    // The lock of each record of the data root, from its take-up to the
    // end of the start: no change of those begins while the start looks at
    // (and sweeps) their folders; one that began before is live, and its
    // folders are held.
    RecordHold hold;
    const auto holdRecord = [&hold, &out, &root](const std::string& record) {
        if (!hold.take(record)) {
            H_LOG("[W] MMSFUNC::recoverAtStart - [%s] is held by a change that began meanwhile\n", record.c_str());
            out.held << msrText(root);
        }
    };
    std::vector<FILECACHE::UnsettledRecord> unsettled;
    // 0. Set-asides a crash cut short, or whose files could not all be
    // moved, or whose start died before it told.
    std::vector<FILECACHE::SetAsideOutcome> setAsides;
    if (!folders.recoveryFolder.empty()) {
        FILECACHE::finishPendingSetAsides(folders.recoveryFolder, &setAsides);
    }
    // 1. Bank swaps.
    if (!root.empty()) {
        msrTakeUpSwap(root + "/" + ProjectFolders::kLibraryStoreRecordName, "library store", 0u, 0u, &out,
                      &unsettled);
        holdRecord(dataRecordPath(root, kRecordLibraryStore));
        msrTakeUpSwap(root + "/" + ProjectFile::kSaveRecordName, "project save", ProjectFile::kSaveDiscarded,
                      ProjectFile::kSaveFinished, &out, &unsettled);
        holdRecord(dataRecordPath(root, kRecordProjectSave));
        msrTakeUpSwap(root + "/" + ProjectFile::kSelectiveRecordName, "selective load",
                      ProjectFile::kSelectiveUndone, ProjectFile::kSelectiveFinished, &out, &unsettled);
        holdRecord(dataRecordPath(root, kRecordSelectiveLoad));
        const std::string sceneStore = dataRecordPath(root, kRecordSceneStore);
        const std::size_t stays = unsettled.size();
        msrTakeUpSwap(sceneStore, "scene store", 0u, 0u, &out, &unsettled);
        holdRecord(sceneStore);
        // The list backup a scene onto a damaged place staged, once its
        // record is settled and held (one that runs or stays keeps it).
        // (one that stays is set aside with it)
        const std::string staging = root + "/CurrentList/" + kSceneStoreStagingName;
        struct stat st {};
        if (::lstat(staging.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (unsettled.size() != stays) {
                unsettled.back().folders.push_back(staging);
            } else if (hold.holds(sceneStore) && ::lstat(sceneStore.c_str(), &st) != 0) {
                (void)fsw_removeDir(staging.c_str(), true);
                (void)fsw_flushDirOf(staging.c_str());
            }
        }
    }
    // 2. A project load's folder swap.
    if (!root.empty()) {
        const ProjectFile::LoadTakeUp load = ProjectFile::takeUpLoadRecord(root);
        out.found |= load.found;
        if (load.live) {
            H_LOG("[W] MMSFUNC::recoverAtStart - a project load into [%s] still runs\n", root.c_str());
            out.held << msrText(root);
        } else {
            holdRecord(dataRecordPath(root, kRecordProjectLoad));
        }
        if (!load.live && load.stays) {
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
    msrSetAside(folders, &unsettled, &setAsides, &out);
    for (const FILECACHE::SetAsideOutcome& done : setAsides) {
        out.setAside << msrText(done.folder);
        for (const std::string& path : done.stays) {
            out.keptInPlace << msrText(path);
        }
        if (!done.noteWritten) {
            out.notesUnwritten << msrText(done.folder);
        }
    }
    std::vector<std::string> keptInPlace;
    for (const QString& path : out.keptInPlace) {
        keptInPlace.push_back(QFile::encodeName(path).toStdString());
    }
    const bool loadStays = !root.empty() && out.failed.contains(msrText(root + "/" + ProjectFile::kLoadRecordName));
    if (!folders.recordFolder.empty()) {
        // 4. Locks of runs whose records went.
        msrRemoveLoneLocks(folders.recordFolder);
    }
    // Whole only when nothing stays: no record, no kept file left where it
    // was, no note that does not say where each file is.
    if (!out.whole || !out.failed.isEmpty() || !out.keptInPlace.isEmpty() || !out.notesUnwritten.isEmpty()) {
        out.whole = false;
        out.found |= ProjectFile::kRecoveryIncomplete;
    }
    // 5. Stale files, unless a record that stays may hold the data folders.
    if (!root.empty() && !loadStays && !msrHeld(root, out.held)) {
        out.found |= ProjectFile::removeStaleFiles(root, folders.projectFolder, keptInPlace, &hold);
    }
    // 6. The sweep of the editor's own folders.
    for (const std::string& folder : folders.editorFolders) {
        if (loadStays || msrHeld(folder, out.held)) {
            H_LOG("[W] MMSFUNC::recoverAtStart - [%s] is left to a record that stays\n", folder.c_str());
            continue;
        }
        (void)clearCrashLeftovers(folder, !out.unreadable, out.keptInPlace);
    }
    out.held.removeDuplicates();
    {
        const std::lock_guard<std::mutex> guard(g_msrKeptLock);
        g_msrKeptInPlace = keptInPlace;
    }
    // Last: what was set aside is told, and the plans of those complete go
    // (nothing of the start comes after, so a start that dies before tells
    // at the next).
    msrTellSetAsides(folders.recoveryFolder, setAsides, &out);
    g_msrFindings.store(out.found);
    return out;
}

const char* dataRecordName(DataRecord record)
{
    switch (record) {
    case kRecordLibraryStore:
        return ProjectFolders::kLibraryStoreRecordName;
    case kRecordProjectSave:
        return ProjectFile::kSaveRecordName;
    case kRecordSelectiveLoad:
        return ProjectFile::kSelectiveRecordName;
    case kRecordProjectLoad:
        return ProjectFile::kLoadRecordName;
    case kRecordSceneStore:
        return kMsrSceneStoreRecordName;
    default:
        return "";
    }
}

std::string dataRecordPath(const std::string& dataRoot, DataRecord record)
{
    const char* const name = dataRecordName(record);
    return dataRoot.empty() || name[0] == '\0' ? std::string() : dataRoot + "/" + name;
}

void registerRecordKinds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FILECACHE::registerRecordKind(&FileSwap::recordKind());
        FILECACHE::registerRecordKind(&ProjectFile::loadRecordKind());
        FILECACHE::registerRecordKind(&FILECACHE::setAsidePlanKind());
    });
}

struct RecordHold::Held {
    std::string record;
    fsw_lock* lock = nullptr;
};

RecordHold::RecordHold(const std::string& dataRoot, std::uint32_t kinds)
{
    for (const DataRecord kind :
         {kRecordLibraryStore, kRecordProjectSave, kRecordSelectiveLoad, kRecordProjectLoad, kRecordSceneStore}) {
        if ((kinds & kind) != 0 && !dataRoot.empty()) {
            (void)take(dataRecordPath(dataRoot, kind));
        }
    }
}

RecordHold::~RecordHold()
{
    for (Held* held : m_held) {
        fsw_unlockFile(held->lock, true);
        delete held;
    }
}

bool RecordHold::holds(const std::string& record) const
{
    return std::any_of(m_held.begin(), m_held.end(), [&record](const Held* held) { return held->record == record; });
}

bool RecordHold::take(const std::string& record)
{
    if (record.empty() || holds(record)) {
        return true;
    }
    if (std::find(m_live.begin(), m_live.end(), record) != m_live.end()) {
        return false;
    }
    // (the lock's folder is the record's: nothing is made where it is missing)
    struct stat st {};
    if (::stat(fsw_folderOf(record).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return true;
    }
    // The lock its kind names (a record no kind owns: the one beside it, as
    // the data root's records have theirs).
    registerRecordKinds();
    const FILECACHE::RecordKind* const kind = FILECACHE::recordKindOf(record);
    const std::string lockPath = kind != nullptr ? kind->lockPath(record) : FileSwap::lockPathOf(record);
    if (lockPath.empty()) {
        read(record);
        return true;
    }
    fsw_lock* lock = nullptr;
    const HResult locked = fsw_lockFile(&lock, lockPath.c_str(), true);
    if (locked == FSW_E_BUSY) {
        m_live.push_back(record);
        return false;
    }
    if (hlib_failed(locked)) {
        // A lock that cannot be made (a folder that takes no writes): no
        // change can begin there either; what stands is read as it is.
        read(record);
        return true;
    }
    m_held.push_back(new Held{record, lock});
    read(record);
    return true;
}

void RecordHold::read(const std::string& record)
{
    struct stat st {};
    if (::lstat(record.c_str(), &st) != 0) {
        return;
    }
    m_standing.push_back(record);
    // What the record keeps, as its owner reads it. One that no kind can
    // read (cut short, damaged, of no known kind) may name any file.
    registerRecordKinds();
    const FILECACHE::RecordPaths kept = FILECACHE::keptPathsOf(record);
    if (!kept.readable) {
        m_unreadable = true;
        return;
    }
    m_named.insert(m_named.end(), kept.paths.begin(), kept.paths.end());
}

bool RecordHold::names(const std::string& path) const
{
    const auto below = [](const std::string& inner, const std::string& outer) {
        return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
    };
    return std::any_of(m_named.begin(), m_named.end(), [&](const std::string& named) {
        return path == named || below(path, named) || below(named, path);
    });
}

bool RecordHold::sweeps(const std::string& path) const
{
    return !live() && !m_unreadable && !names(path) && !isKeptInPlaceByStart(path);
}

bool waitUntilRecordsFree(const std::vector<std::string>& records, std::chrono::steady_clock::time_point until)
{
    registerRecordKinds();
    bool free = true;
    for (const std::string& record : records) {
        const FILECACHE::RecordKind* const kind = FILECACHE::recordKindOf(record);
        const std::string lockPath = kind != nullptr ? kind->lockPath(record) : FileSwap::lockPathOf(record);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const std::uint32_t ms = static_cast<std::uint32_t>(std::min<std::chrono::milliseconds::rep>(
            std::max<std::chrono::milliseconds::rep>(left.count(), 0), std::numeric_limits<std::uint32_t>::max()));
        free = (lockPath.empty() || fsw_waitFileUnlocked(lockPath.c_str(), ms) == FSW_OK) && free;
    }
    return free;
}

std::string recoveryFolderFor(const std::string& dataRoot)
{
    {
        const std::lock_guard<std::mutex> guard(g_msrKeptLock);
        if (!g_msrRecoveryFolder.empty() && fsw_folderOf(g_msrRecoveryFolder) == dataRoot) {
            return g_msrRecoveryFolder;
        }
    }
    return dataRoot.empty() ? std::string() : dataRoot + "/Recovery";
}

void logDamagedFileAside(HlibNamedLine line, bool aside, const std::string& folder, bool noteWritten,
                         const std::string& stays)
{
    if (!aside) {
        line.mark = "[E]";
        line.lead = "cannot set aside the damaged file of";
        line.tail = stays;
        (void)hlib_logNamedLine(__FILE__, __LINE__, DBGC::DBGC_RING_OPERATION, line);
        return;
    }
    // The whole line (the terminal's and the export's) names the file's and
    // the set-aside folder's whole paths. The Log screen's row leads with
    // where it went, whole: the folder below the data folder that holds the
    // recovery folder ("Recovery/<date> <time> <operation>"), then what
    // went; what gives way in a narrow row is what went, never where.
    const auto escaped = [](const std::string& text) {
        return hlib_escapedShortened(text.data(), text.size(), hlib_escapedSize(text.size()), 0);
    };
    const std::string subject = escaped(line.subject);
    const std::string name = escaped(line.name);
    std::string head = "[W] " + std::string(line.place != nullptr ? line.place : "") +
                       " - set aside the damaged file of " + subject + (name.empty() ? "" : " \"" + name + "\"");
    const std::string note = noteWritten ? "" : " (its Read me could not be written)";
    const std::size_t room = msrLineRoom(head.size() + note.size() + 20);
    const std::string where = msrPathShortened(folder, std::max(room / 2, room - std::min(room, line.source.size())));
    const std::string from =
        line.source.empty() ? std::string() : " from \"" + msrPathShortened(line.source, room - where.size()) + "\"";
    const std::string text = head + from + ": it is in \"" + where + "\"" + note + "\n";
    const std::string home = fsw_folderOf(fsw_folderOf(folder));
    const std::string row = "Set aside in " + msrFolderShownBelow(home, folder, kMsrRowFolderRoom) +
                            (noteWritten ? "" : " (no Read me)") + ": " + subject +
                            (name.empty() ? "" : " \"" + hlib_rowName(name) + "\"");
    (void)hlib_logLineAt(__FILE__, __LINE__, DBGC::DBGC_RING_OPERATION, text.c_str(), row.c_str());
}

bool isKeptInPlaceByStart(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(g_msrKeptLock);
    return std::find(g_msrKeptInPlace.begin(), g_msrKeptInPlace.end(), path) != g_msrKeptInPlace.end();
}

std::uint32_t takeStartRecoveryFindings() { return g_msrFindings.exchange(0); }

}  // namespace MMSFUNC
