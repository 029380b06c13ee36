#pragma once

#include "fcache_AsideJournal.h"
#include "fcache_RunRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// The record a project extraction (the editor's reader of project files
// that puts their scenes and library items into a folder of the user's)
// keeps while it runs, and the rules of where a run's paths may lie (the
// checks a record must pass before a recovery acts on it). The run itself
// lives in the editor; the record is read here, below it, so that the one
// recovery at the start (mmsf_StartRecovery.h) takes it up with every other
// kind of record.
namespace MMSFUNC {
namespace Extraction {

// --- Paths ----------------------------------------------------------------------

QByteArray nameOf(const QString& path);
// lstat of path (a link is not followed); false when nothing is there.
bool lstatOf(const QString& path, struct stat* st);
// A plain name of an entry inside a folder: not empty, not "." or "..", no
// "/" or "\", no control character and none of " * : < > ? |.
bool isPlainName(const QString& name);
// A relative folder of plain names ("Scene/BankA").
bool isPlainFolder(const QString& relative);
// A clean absolute path of a folder other than the root: no empty, "." or
// ".." part, no NUL.
bool isCleanFolderPath(const QString& path);
// The relative path of path below folder split into its parts, each a
// plain name (at most maxParts, at least one); empty when path is not so.
QStringList plainPartsBelow(const QString& path, const QString& folder, int maxParts);
// Whether every part of folder from destination down is a real folder
// (never a link), destination itself being a folder whose path holds no
// link (its canonical path).
bool hasNoLinksBelow(const QString& destination, const QString& folder);
// Whether path is one of this user's private folders (a real folder, not a
// link, mode 0700 or narrower): FILECACHE::isPrivateFolder.
bool isPrivateFolder(const QString& path);
// Whether folder is the root of a mounted file system (it lies on another
// than its parent, or is the root of all).
bool isMountRoot(const QString& folder);
// Whether path is folder or lies inside it, by whole components of the
// cleaned absolute paths (compared as cs says).
bool isSameOrInside(const QString& path, const QString& folder, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Whether name is an aside name ("<name>.<16 hex>.replaced",
// FILECACHE::makeAsideName) of a plain name; *original receives it.
bool isAsideNameOf(const QString& name, QString* original = nullptr);

// --- The run's private folder -------------------------------------------------------

// The name every private folder of a run into destination begins with (a
// long name is cut: the folder's own name must stay a legal one).
QString stagingStem(const QString& destination);
// The folders a run's private folder for destination (a clean absolute
// path without links) may be made in, the first choice first: beside the
// destination, then the system's temporary folder.
QStringList stagingPlaces(const QString& destination);
// The mark a run of version 4 leaves in the folder that stood before it
// began (its anchor) before it changes anything below its destination:
// "<the private folder's name>.here". Found there, it tells that the folder
// at the anchor's path is the one the run worked in (not another folder
// standing at that path while the run's drive is away).
QString markPathOf(const QString& anchor, const QString& staging);

// --- The record -----------------------------------------------------------------------

// Names in the record folder (FILECACHE::runRecordFolder): "<id>" (12
// random characters) and a suffix that says how far the run came; one
// being written is hidden (".<id>.<random>.writing"). "<id>.away" beside a
// record says the start told the user that the run's folder is away;
// "<id>.lock" is the run's lock (FILECACHE::RunLock).
extern const char kRecordSuffix[];    // ".extract": not complete
extern const char kCompleteSuffix[];  // ".complete": every file in place
extern const char kClosingSuffix[];   // ".closing": settled, only its mark and record left
extern const char kWritingSuffix[];
extern const char kAwaySuffix[];

// What a run does below its destination, kept in the record folder (one
// file per run) from before the run makes its private folder until nothing
// of it is left: at first only the destination, where it lay, the private
// folder and the mark (stage "extracting": nothing below the destination
// changes yet); written again with the whole plan (stage "installing"),
// once the mark is in place, before the first change below the
// destination; renamed from "<id>.extract" to "<id>.complete" once every
// file is in place, and to "<id>.closing" once the files it replaced and
// its private folder are gone. Each version is written under a hidden
// name, flushed and renamed over the last, so a crash leaves one whole
// version.
//
// Text: a heading line ("zorvan-project-extraction 4"; records of versions
// 2 and 3 are read as well), "stage", "destination", "anchor" (from version
// 3: the destination, or the folder it was to be made in, as it stood when
// the run began, and 1 when it was the root of a mounted file system, a
// drive's mount point, else 0), "staging", "mark" (version 4), then the
// journal's "folder" and "file" lines (FILECACHE::AsideJournal), then
// "end". Paths are percent-encoded bytes.
struct Record {
    int version = 4;
    bool installing = false;
    QString destination;
    QString anchor;                   // from version 3
    bool anchorWasMountRoot = false;  // from version 3: the root of a mounted file system
    QString staging;
    QString mark;  // version 4
    FILECACHE::AsideJournal journal;

    QByteArray toText() const;
    // Reads a whole record; false for anything else (a reason in *why).
    bool fromText(const QByteArray& text, const char** why);
    // Whether every path the record names lies where a run puts it, by its
    // text: the destination a clean absolute folder path; the anchor the
    // destination or its folder; the private folder one of its name beside
    // the destination or in the system's temporary folder; the mark in the
    // anchor, named after the private folder; the folders made the
    // destination or folders below it; each target a plain name in such a
    // folder (at most four plain names deep); each staged file in the
    // private folder's "files"; each replaced entry's aside name beside its
    // target (or, from version 2, "previous/<n>" in the private folder). The
    // links on the way are checked when the record is acted on
    // (hasNoLinksBelow).
    bool isSound(const char** why) const;
    // The folder that stood before the run began: the anchor (version 2:
    // the destination, or its folder where the run made it).
    QString folderBefore() const;
    // Whether the folder that stood before the run began is there as it
    // was: it exists as a folder and, when it was a mount point then, is
    // one now (a mount point without its drive is a bare folder of the
    // file system around it).
    bool folderBeforeIsThere() const;
    // Whether the run's mark stands in that folder (a regular file, never a
    // link): the folder is the one the run worked in.
    bool markIsThere() const;
};

// The record at path (a regular file of this user, of a record's size at
// most); false (with a reason) for anything else.
bool readRecord(const QString& path, Record* record, const char** why);

// Where extractions keep their records while they run (empty: nowhere):
// FILECACHE::runRecordFolder.
QString recordFolder();
void setRecordFolder(const QString& folder);

// Writes the records of a run: each version under a hidden name, flushed,
// then renamed over the last one, and holds the run's lock from open until
// remove. Without a record folder it writes nothing.
class RecordFile {
public:
    // The record folder (made 0700 when missing), the run's id and its
    // lock; false when the folder cannot be made or is no private folder of
    // this user, or the lock cannot be taken.
    bool open();
    bool write(const Record& record);
    // Marks the run complete ("<id>.complete").
    bool complete();
    // Marks the run settled ("<id>.closing"): only its mark and its record
    // are left.
    bool close();
    // The record goes, then the lock: nothing of the run is left.
    bool remove();
    const QString& path() const { return m_path; }
    const QString& id() const { return m_id; }

private:
    bool rename(const char* suffix);

    QString m_folder;
    QString m_id;
    QString m_path;
    FILECACHE::RunLock m_lock;
};

}  // namespace Extraction
}  // namespace MMSFUNC
