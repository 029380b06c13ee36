#pragma once

#include "ZorvanEditorChangeRecords.h"
#include "hlib_result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace ZORVAN {

// The file operations of the library and scene manager's PC side: free
// names for new files and folders, the copy of a file or a folder tree, the
// removal of a file or a folder tree, the move of one onto a free name and
// a new folder. The manager's page base and its PC folder model expose
// them; every copy, rename and removal goes through the system's file API
// (lib/fsw), so its fault injection reaches each step.
//
// What a power cut leaves: a result is on the disk before the call answers
// true, and a change of several steps leaves the user's files all as
// before or all as after at a crash or a power cut at any moment:
// - a new file or folder takes its name only once its data and every
//   entry in it are on the disk (each file flushed, each folder flushed
//   after its entries, a new tree renamed into place from a hidden staging
//   tree), and its folder is flushed after it took its name;
// - a source (a move's, across file systems) goes only once its copy is on
//   the disk, and its folder is flushed after;
// - the copy of a file or a folder tree, the move of one to another file
//   system and the removal of a folder tree keep a record while they run,
//   in the record folder of runs into a user's folders
//   (FILECACHE::runRecordFolder; none where it is not set), which
//   ZorvanEditorChangeRecords settles after a crash: what the change made
//   under names of its own goes, or the source of a move whose whole copy
//   stands goes (its rules: ZorvanEditorChangeSettleRules.cpp).
//
// What a failure leaves:
// - a copy never removes or truncates its destination first: a file is
//   replaced only once its copy is complete (fsw_copyFile), and a new
//   folder tree is built under a hidden name beside its destination and
//   renamed into place once complete, so a failed copy leaves the old
//   destination (or none) and nothing else;
// - a removal leaves a file it could not remove exactly as it was (mode
//   included); a folder tree whose removal fails part-way keeps what was not
//   yet removed;
// - nothing is made group- or world-writable: a file without its owner's
//   write permission, which fsw refuses to delete or replace, gets that one
//   permission for the moment of the deletion or replacement and its exact
//   mode back when that fails.
//
// Paths are absolute or relative to the working folder, with "/". Qt main
// thread (no state of its own: the records' settle keeps the session's
// notes of records looked at, ZorvanEditorChangeRecords;
// any one thread at a time would do).
class ZorvanEditorFileUtility {
public:
    // One entry of a folder's listing (listFolder).
    struct ListedEntry {
        QString name;         // the entry's name, decoded as QFile::decodeName does
        bool folder = false;  // a folder (never a link to one)
    };
    // The entries of folder as QDir lists them with the filters AllDirs,
    // Files, NoDotAndDotDot and NoSymLinks and the name filters nameFilters
    // (QDir's wildcards, matched whole and without regard to case; none: every
    // file): its subfolders, whatever their names, and the regular files
    // whose names match one of the name filters; never a link, a hidden
    // entry (a name beginning with "."), a special file (pipe, socket,
    // device), "." or "..". In the order the file system gives them. One
    // pass over the folder's entries: an entry's kind is taken from the
    // folder's record of it, and only an entry whose kind the folder does not
    // record is looked at itself (never through a link). Empty when the
    // folder cannot be read. Any thread.
    [[nodiscard]] static QVector<ListedEntry> listFolder(const QString& folder, const QStringList& nameFilters);
    // Makes name free for a new folder in folder: the name stays when no
    // entry of that name exists there; otherwise name followed by " (n)",
    // n from 2 upwards, the first that names no entry. 0, or 0x80000000 when
    // the counter runs out of range or name is empty.
    [[nodiscard]] static HResult makeUniqueFolderName(const QString& folder, QString& name);

    // Makes name free for a new file or folder in folder: it stays when no
    // entry of that name exists there. Otherwise, with n from 2 upwards, the
    // next candidate is, while the entry last found is a file, the part of
    // name before its first "." followed by " (n)", "." and the part after
    // its last "." ("Live.take.qzs" becomes "Live (2).qzs"; a name without a
    // dot just gets " (n)"), and while it is a folder (or anything else)
    // name followed by " (n)" ("Set" becomes "Set (2)"); the first
    // candidate that names no entry becomes the name. False only for an
    // empty name or when the counter runs out of range.
    [[nodiscard]] static bool makeUniqueFileName(const QString& folder, QString& name);

    // Copies the file or folder tree at source to destination. A file
    // replaces an existing destination file (never a folder); a folder is
    // built as a new tree when destination does not exist, and is merged
    // into it (files replaced, others kept) when destination is a folder
    // (a merge is not kept in a record: a crash leaves it part-way, each file
    // whole). Hidden entries are copied; a link inside a folder is copied as
    // the file it names, and a link to a folder inside a folder is refused
    // (so a copy never loops). A destination that is the source or lies
    // inside it is refused. True once everything was copied and is on the
    // disk.
    [[nodiscard]] static bool copyPathRecursively(const QString& source, const QString& destination);

    // Removes a file, a symbolic link (never what it names) or a folder with
    // everything in it, files without write permission included; the
    // removal is on the disk when this answers true (a folder tree goes
    // whole at a crash: it is renamed to ".<name>.remove-<hex>" beside
    // itself first). False when nothing is there or anything could not be
    // removed (a tree then keeps, under its name, what was not yet removed).
    [[nodiscard]] static bool removePath(const QString& path);

    // Moves the file, link or folder at source to destination, which must
    // name no entry: one rename where both lie on one file system (nothing
    // moves when it fails), both folders flushed. Only where the rename
    // answers that they lie on different file systems, the entry is copied
    // (links as links, folders with their modes) and put in place on the
    // disk, then the source removed; a folder that this user cannot remove
    // whole (a folder in it without write permission) is refused before
    // anything is copied. A move is never half done: when the source cannot
    // be removed, what its removal already took is copied back from the
    // copy, the copy goes, and the answer is false.
    // With Flush::ByCaller a rename on one file system is not flushed: for a
    // move inside a folder of the program's own whose files the caller
    // flushes once for all (the project extraction's private folder), where
    // two folder flushes per file would only cost time.
    enum class Flush { Now, ByCaller };
    [[nodiscard]] static bool movePath(const QString& source, const QString& destination, Flush flush = Flush::Now);

    // Makes the new folder path (its parent must exist, path must name no
    // entry) and flushes its parent, so that the folder and whatever is put
    // into it later survive a power cut. False when it cannot be made (or
    // its parent cannot be flushed: then it goes again).
    [[nodiscard]] static bool makeFolder(const QString& path);

    // Moves the console item (a library item's or a scene's file in a bank
    // folder of the data root) at source to destination, a free name in a
    // PC folder, as one change kept in a record ("move-console-item",
    // ZorvanEditorChangeRecords): the copy put in place on the disk, then the
    // item's removal through its list (removeThroughList: its entry goes with
    // it; the list refuses while the folders are being synchronised) and the
    // flush of the bank folder, then the record goes. When the item stays,
    // its copy goes again (false). A crash between the steps is settled at
    // the next start: a copy that stands whole removes the item, one that
    // does not goes.
    [[nodiscard]] static bool moveOutOfConsoleBank(const QString& source, const QString& destination,
                                                   const std::function<bool(const QString&)>& removeThroughList);

    // The settle of the records of the changes above before a change begins
    // (ZorvanEditorChangeRecords::settleBeforeChange: the records new since
    // the last look and those whose folder came back, with the window
    // repainting); true when no record stays. Every change above asks for
    // it itself.
    static bool settleCutShortChanges();

    // The record of a PC file's move onto a console bank
    // (ZorvanEditorChangeRecords::FileMove).
    using MoveRecord = ZorvanEditorChangeRecords::FileMove;

    // Whether path is folder or lies inside it, compared by whole path
    // components of the cleaned absolute paths ("/a/b2" is not inside
    // "/a/b").
    [[nodiscard]] static bool isSameOrInside(const QString& path, const QString& folder,
                                             Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // A plain name of an entry inside a folder: not empty, not "." or "..",
    // no "/" or "\", no control character and none of " * : < > ? |.
    [[nodiscard]] static bool isPlainName(const QString& name);

    // The previous copy of a file that is being replaced waits beside it,
    // in the same folder, under "<name>.<16 hexadecimal digits in lower
    // case>.replaced" until its successor is in place (every operation that
    // replaces a user's files: a project extraction into a folder of the
    // user's, an archive extraction, a bank's file swap; the name is made
    // by FILECACHE::makeAsideName alone). A crash between the steps leaves
    // it there.
    //
    // True when name has exactly that form, with a plain <name>; *original
    // (when given) receives <name>.
    [[nodiscard]] static bool isReplacedLeftoverName(const QString& name, QString* original = nullptr);
    // A fresh such name for the file name (random digits); empty when the
    // system's random source fails.
    [[nodiscard]] static QString makeReplacedLeftoverName(const QString& name);
    // Resolves the leftover at path, which counts only when its name has
    // the form above and it is a regular file (never a link) of this user:
    // when a regular file stands under the original name (its successor is
    // in place) the leftover is deleted; when nothing does, the leftover is
    // put back under the original name. Anything else stays as it is. True
    // when path is no such leftover or it was resolved; false (logged) when
    // it could not be, or something other than a file stands under the
    // original name.
    [[nodiscard]] static bool resolveReplacedLeftover(const QString& path);
    // resolveReplacedLeftover for every entry of folder (not below it).
    // True when every leftover was resolved (also when the folder is
    // missing).
    [[nodiscard]] static bool resolveReplacedLeftovers(const QString& folder);
    // Clears what a crash left in folder, one of the editor's own folders (a
    // bank or library folder of its data root), never a user's: the
    // temporary files of copies cut short (fsw_copyFile's ".fsw-copy-*")
    // and the kept "*.replaced" copies: MMSFUNC::clearCrashLeftovers, the
    // last step of the start's one recovery (mmsf_StartRecovery.h), which
    // never runs it in a folder that a record that stays may hold (a run to
    // be taken back keeps the user's originals there under such names: they
    // are that run's to put back). True when nothing is left (also when the
    // folder is missing); false (logged) otherwise.
    [[nodiscard]] static bool clearCrashLeftovers(const QString& folder);
};

}  // namespace ZORVAN
