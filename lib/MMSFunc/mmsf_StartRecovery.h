#pragma once

#include "hlib_refusal.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The one recovery of the editor's start: every operation that replaces a
// user's files and that a crash (or a power loss) cut short is finished or
// taken back here, in one place and one fixed order, before anything else
// opens the data folder or a user's folder (the settings, the lists, the
// device control, the library and scene manager). The editor's start
// (runEditor), the crash driver's child and the crash tests all call this
// very function; nothing else takes up these records later.
//
// The order:
// 0. set-asides (below) that a crash cut short are completed;
// 1. the bank swaps of the data root's records (a library store carrying
//    the memory, "LibraryStore.journal"; a save that replaces a project of
//    another name, "ProjectSave.journal"; a selective load,
//    "SelectiveLoad.journal"; a scene stored, copied, moved or dropped onto
//    a damaged place, "SceneStore.journal"), through the journal of
//    put-aside files - a record marked done whose damaged files are not
//    yet in their set-aside folder has them moved there and its note
//    written first (FileSwap);
// 2. a project load's folder swap ("ProjectLoad.journal");
// 3. the runs into a user's folders, from the record folder: project
//    extractions, then archive unpacks;
// 4. lock files left by runs whose records went;
// 5. stale files of the data folders and of the project folder (staging
//    folders, temporary files of saves and copies), unless a record that
//    stays may hold them;
// 6. the sweep of the editor's own bank and library folders: temporary files
//    of copies cut short go, and a file kept aside under an aside name is
//    settled (FILECACHE::resolveAsideLeftover) - but never in a folder that
//    a record that stays may act in, and no kept file anywhere while a
//    record stays that cannot be read (it may name any folder).
//
// A record whose run still goes (its lock is held: another process) is left
// alone. A record that cannot be settled (after steps 1 to 3: a step that
// fails every time, a kept file gone or not proven replaced, a file of the
// change edited since, a record that cannot be read) is set aside into the
// recovery folder with every file it kept (FILECACHE::setRecordAside:
// nothing is deleted), so that the operation works again at once. A record
// that cannot be read may have kept any file: every aside name in the
// editor's folders, the data folders and the project folder (outside
// folders a run that goes holds), the copies of bank swaps (".part") and a
// library store's staging folder there, and the aside names below the
// folder such a record names as where it worked (when that line reads) go
// along with it. A file the set-aside cannot move stays where it was, held
// from every sweep (keptInPlace), and every start tries again. Each
// set-aside is told once its start is through (one line naming its
// folder, and one for each file that stays, naming where), on the terminal
// and in the operation log (the Log screen, with a row of its own); a
// start that dies before it tells leaves the plan, and the next start
// tells. Where no recovery folder is given, or the set-aside fails, the
// record stays as it is. What stays is reported for the start's messages;
// what was settled, in ProjectFile::Recovered bits, also for the device
// control's warning (takeStartRecoveryFindings).
namespace MMSFUNC {

struct StartFolders {
    // The editor's data root: the records of bank swaps and project loads,
    // and the data folders ("Current", "SceneList/BankA", ...).
    std::string dataRoot;
    // The records of runs into a user's folders (extractions, unpacks):
    // becomes FILECACHE::runRecordFolder, and is made (a private folder)
    // where its parent stands. Empty: none are taken up, and the
    // process-wide record folder stays as it is.
    std::string recordFolder;
    // The user's project folder (temporary files of unfinished saves); may
    // be empty.
    std::string projectFolder;
    // The editor's own bank and library folders, swept last.
    std::vector<std::string> editorFolders;
    // Where records that cannot be settled are set aside (made when its
    // parent stands); empty: they stay where they are.
    std::string recoveryFolder;
};

struct StartRecovery {
    // What was settled (ProjectFile::Recovered bits); kRecoveryIncomplete
    // when anything stays.
    std::uint32_t found = 0;
    // Nothing stays: no record, no kept file where it was (keptInPlace), no
    // set-aside whose note could not be written (notesUnwritten).
    bool whole = true;
    // What stays although its folder is there: the destinations of runs
    // into a user's folders, the paths of bank swap and load records; an
    // empty name for a record that cannot be read at all.
    QStringList failed;
    // The destinations of runs whose folder is away; newlyAway those no
    // start told of before.
    QStringList away;
    QStringList newlyAway;
    // Every folder that a record that stays may act in.
    QStringList held;
    // A record that stays cannot be read: no kept file was touched.
    bool unreadable = false;
    // The folders records that could not be settled were set aside in
    // (with their kept files), and the lines that told each (as the
    // terminal showed them; the start writes them to the operation log once
    // the Log screen's log runs), with the row the Log screen shows for
    // each (the same count and order: what was set aside and where, whole
    // in the row's width; the line itself is the terminal's and the
    // export's).
    QStringList setAside;
    QStringList told;
    QStringList toldRows;
    // Files and folders of set-aside changes that could not be moved into
    // their set-aside folder: they stay where they were, no sweep takes
    // them, and every start tries to move them again.
    QStringList keptInPlace;
    // The set-aside folders whose "Read me.txt" could not be written (a full
    // disk): told in a line of its own; every start writes it again.
    QStringList notesUnwritten;
};

// The start's recovery (see above). Logs what it did.
StartRecovery recoverAtStart(const StartFolders& folders);

// The findings of the last recoverAtStart in this process
// (ProjectFile::Recovered bits of what was settled), once: the call
// answers 0 afterwards.
std::uint32_t takeStartRecoveryFindings();

// Clears what a crash left in folder, one of the editor's own folders (a
// bank or library folder of its data root), never a user's: the temporary
// files of copies cut short (fsw_copyFile's ".fsw-copy-*", whose writer is
// gone) and, with keptFiles, the files kept aside under aside names
// (FILECACHE::resolveAsideLeftover) but those in keep (paths a set-aside
// could not move, which stay as they are). True when nothing is left
// (also when the folder is missing); false (logged) otherwise. Part of the
// start's recovery (step 6); not for a folder a record that stays may hold.
bool clearCrashLeftovers(const std::string& folder, bool keptFiles = true, const QStringList& keep = QStringList());

// Whether the last recoverAtStart of this process holds path (a file or
// folder a set-aside could not move, StartRecovery::keptInPlace): no sweep
// of the editor's (a list's opening) may take it. Any thread.
bool isKeptInPlaceByStart(const std::string& path);

// The records of the changes of several files that a data root keeps beside
// its data folders: a library store carrying the memory
// ("LibraryStore.journal"), a project save under another name
// ("ProjectSave.journal"), a selective load ("SelectiveLoad.journal"), a
// project load ("ProjectLoad.journal"), a scene that takes a damaged place
// ("SceneStore.journal").
enum DataRecord : std::uint32_t {
    kRecordLibraryStore = 0x01,
    kRecordProjectSave = 0x02,
    kRecordSelectiveLoad = 0x04,
    kRecordProjectLoad = 0x08,
    kRecordSceneStore = 0x10,
    kRecordsAll = 0x1F,
    // The records a bank swap (FileSwap) writes: all but a project load's.
    kRecordsOfBankSwaps = kRecordLibraryStore | kRecordProjectSave | kRecordSelectiveLoad | kRecordSceneStore,
    // The records of the changes that put the memory's backups in place
    // (a library store: "Current"; a selective load: "Current" and
    // "CurrentList"; a scene onto a damaged place: "CurrentList").
    kRecordsReplacingBackups = kRecordLibraryStore | kRecordSelectiveLoad | kRecordSceneStore,
};
// The folder of "CurrentList" where a scene that takes a damaged place
// stages the list backup its change carries (under the record's lock; one a
// crash left goes at the start, once the record is settled).
constexpr const char kSceneStoreStagingName[] = ".scenes.staged";
// The record file of one kind in dataRoot ("" for another kind or an empty
// root).
[[nodiscard]] std::string dataRecordPath(const std::string& dataRoot, DataRecord record);
// Its name ("" for another kind).
[[nodiscard]] const char* dataRecordName(DataRecord record);

// Registers the kinds of record that the file layer and this library own
// with FILECACHE (fcache_RecordKind.h): the bank swaps' records
// (FileSwap::recordKind), a project load's (ProjectFile::loadRecordKind)
// and the set-aside plans (FILECACHE::setAsidePlanKind). The start's
// recovery and every RecordHold call it before they ask a record's kind, so
// that nothing depends on the order of static initialisation; once per
// process, any thread.
void registerRecordKinds();

// A sweep's hold on the records of a data root: from its making to its end
// it holds the lock of each record (the lock every such change holds while
// it runs, from before its first file until its record is gone), so that
// no change of them begins meanwhile; a change that runs already (its lock
// held, in this process or another) is live, and a record that stands (one
// the start could not settle) is read for the files it names. A sweep
// (the start's, a scene bank's, a library bank's opening, a backup's
// rotation) deletes nothing that sweeps() refuses. Never waits for a lock;
// the lock files it made go with it. A record of any kind may be held
// (take): the lock it takes and the paths it reads are the ones its kind
// gives (FILECACHE::RecordKind::lockPath, keptPaths); a record no kind owns
// counts as unreadable. One thread (the maker's).
class RecordHold {
public:
    RecordHold() = default;
    // Holds the records of kinds (DataRecord bits) of dataRoot; an empty
    // root holds nothing.
    RecordHold(const std::string& dataRoot, std::uint32_t kinds);
    ~RecordHold();
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;

    // Takes (and holds) the lock of the record at path: false when a change
    // that runs holds it (it is live from now on). A record held already,
    // or one whose kind gives no lock, answers true.
    bool take(const std::string& record);
    // Whether this hold has the lock of the record at path.
    [[nodiscard]] bool holds(const std::string& record) const;

    // A change of these records runs (its lock was held by it).
    [[nodiscard]] bool live() const { return !m_live.empty(); }
    // A record stands (one the start could not settle, or the live one's).
    [[nodiscard]] bool stands() const { return !m_standing.empty(); }
    // A record that stands cannot be read: it may name any file.
    [[nodiscard]] bool unreadable() const { return m_unreadable; }
    // Whether path (a file or a folder) is one a record that stands names,
    // lies below one (a staging folder's files) or holds one (a folder).
    [[nodiscard]] bool names(const std::string& path) const;
    // Whether a sweep may delete path: no change runs, no record that stands
    // is unreadable or names it, and the start's set-aside does not hold it
    // (isKeptInPlaceByStart).
    [[nodiscard]] bool sweeps(const std::string& path) const;
    // The records whose change runs.
    [[nodiscard]] const std::vector<std::string>& liveRecords() const { return m_live; }

private:
    struct Held;
    void read(const std::string& record);

    std::vector<Held*> m_held;
    std::vector<std::string> m_live;
    std::vector<std::string> m_standing;
    std::vector<std::string> m_named;
    bool m_unreadable = false;
};

// Waits, holding nothing, until no change holds the lock of any of records
// (the lock each one's kind names: RecordKind::lockPath), or until `until`:
// woken when a holder lets go (fsw_waitFileUnlocked), never by a timer. True
// when all of them were free at their last look; a change may begin right
// after, so a caller holds them (RecordHold) before it relies on that. Never
// while the caller holds a lock that such a change may wait for. Any thread.
bool waitUntilRecordsFree(const std::vector<std::string>& records, std::chrono::steady_clock::time_point until);

// The folder where a change the start cannot settle, or a damaged file of a
// bank that a store replaces, is set aside: the recovery folder of the last
// recoverAtStart of this process where it lies in dataRoot, else dataRoot's
// "Recovery". Any thread.
[[nodiscard]] std::string recoveryFolderFor(const std::string& dataRoot);

// Tells on the operation log, as line names it (its place, subject, name
// and source), how a damaged bank file went: set aside into folder ("[W] ...
// set aside the damaged file of ... from \"<source>\": it is in
// \"<folder>\"", both paths whole, and that its Read me could not be
// written unless noteWritten; the Log screen's row "Set aside in
// Recovery/<date> <time> <operation>: <subject> \"<name>\"", the folder
// below the data folder that holds the recovery folder, whole), or not
// ("[E] ... cannot set aside the damaged file of ...: <stays>").
void logDamagedFileAside(HlibNamedLine line, bool aside, const std::string& folder, bool noteWritten,
                         const std::string& stays);

}  // namespace MMSFUNC
