#pragma once

#include <QString>
#include <QStringList>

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
//    "SelectiveLoad.journal"), through the journal of put-aside files;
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
// fails every time, a kept file gone, a file of the change edited since, a
// record that cannot be read) is set aside into the recovery folder with
// every file it kept (FILECACHE::setRecordAside: nothing is deleted), so
// that the operation works again at once; one line names that folder, on
// the terminal and in the operation log (the Log screen). A record that
// cannot be read may have kept any file: every aside name in the editor's
// folders, the data folders and the project folder (outside folders a run
// that goes holds) goes along with it. Where no recovery folder is given,
// or the set-aside fails, the record stays as it is. What stays is
// reported for the start's messages; what was settled, in
// ProjectFile::Recovered bits, also for the device control's warning
// (takeStartRecoveryFindings).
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
    // Nothing stays.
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
    // (with their kept files), and the line that told each (as the
    // terminal showed it; the start writes it to the operation log once
    // the Log screen's log runs).
    QStringList setAside;
    QStringList told;
};

// The start's recovery (see above). Logs what it did.
StartRecovery recoverAtStart(const StartFolders& folders);

// The findings of the last recoverAtStart in this process
// (ProjectFile::Recovered bits of what was settled), once: the call
// answers 0 afterwards.
std::uint32_t takeStartRecoveryFindings();

// Clears what a crash left in folder, one of the editor's own folders (a
// bank or library folder of its data root), never a user's: the temporary
// files of copies cut short (fsw_copyFile's ".fsw-copy-*") and, with
// keptFiles, the files kept aside under aside names
// (FILECACHE::resolveAsideLeftover). True when nothing is left (also when
// the folder is missing); false (logged) otherwise. Part of the start's
// recovery (step 6); not for a folder a record that stays may hold.
bool clearCrashLeftovers(const std::string& folder, bool keptFiles = true);

}  // namespace MMSFUNC
