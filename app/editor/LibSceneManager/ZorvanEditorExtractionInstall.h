#pragma once

#include "mmsf_ExtractionRecord.h"

#include <QString>
#include <QStringList>

// How a project extraction's files reach the destination folder: the run's
// private folder, and the plan and install of the files through the
// journal of put-aside files (FILECACHE::AsideJournal). Part of the project
// extraction (see ZorvanEditorExtractProjectFile.h).
namespace MMSFUNC {
namespace Extraction {

// The path a run into destination works on: the folder it names, without
// links (through a link the folder it names; while it does not exist yet,
// under the folder it will be made in). Empty when there is none.
QString runDestination(const QString& destination);

// Makes the private folder of one run, readable by this user alone from
// the moment it exists (mode 0700 at its creation): beside the destination
// on the destination's file system where possible, so that each file is
// put into place by a rename; else beside it or in the system's temporary
// folder, from where the files are copied. Its name, where the
// destination lies (the record's anchor) and the run's mark are in the
// run's record (stage "extracting") before it is made, so that a crash
// never leaves it unknown. Empty when none can be made or the record
// cannot be written.
QString makeStaging(const QString& destination, RecordFile& file, Record& record);
// Puts the run's mark (Record::mark) into the folder that stood before the
// run began and flushes that folder: from then on that folder is known as
// the run's, wherever its drive goes. Before the record of the run's plan
// is written. False when it cannot be made.
bool placeMark(const Record& record);
// Removes the run's mark where it stands. False when it stays.
bool removeMark(const Record& record);

// Flushes the data of the files below folder before they are put into
// place: one by one for a few, the whole file system at once for many.
bool flushStagedFiles(const QString& folder);

// Puts the extracted files into the destination folder, which itself is
// never moved, copied or replaced: its inode, mode, owner and every entry
// the project does not bring stay as they are, links included (none is
// followed below the destination). The run is planned first (which folders
// it makes, which file goes where, which entries it replaces), and the plan
// is written down (the run's record) before anything changes. Each file
// takes the mode and group of the entry it replaces (a new file's: 0666
// less the umask, a set-group folder's group), then goes to its place by a
// rename from the private folder; a file of equal name (a read-only one
// too) is first renamed aside under its aside name beside it. Across file
// systems the new file is copied. When any step fails, everything done so
// far is taken back in reverse order, so the destination is as before.
class Install {
public:
    // record: the run's record (its destination and private folder set);
    // plan adds the folders and files to its journal.
    explicit Install(Record& record);

    // folders: the folders below the private folder's "files" (and the
    // destination) that hold files, relative, with "/". False (nothing
    // changed) when the destination cannot take the files: it is no folder,
    // an entry that is no folder (a link to one included) stands where a
    // folder belongs, or a folder where a file belongs.
    bool plan(const QStringList& folders);
    // Makes the planned folders, puts each file in place and flushes what
    // changed. False when any step fails; what was done is then taken back.
    bool run();
    // Takes back what run did, newest first; undoWasWhole tells whether the
    // destination is as before.
    void undo();
    bool undoWasWhole() const;
    // After the run was committed: the replaced entries that wait beside
    // their successors go. False when any stays (logged).
    bool finish();

private:
    QString m_files;
    Record& m_record;
};

}  // namespace Extraction
}  // namespace MMSFUNC
