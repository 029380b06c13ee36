#pragma once

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The system's portable file API. Paths are NUL-terminated UTF-8 texts with
// "/" separators; a path that is not valid UTF-8 is refused with
// FSW_E_INVALID_NAME before anything touches the disk. Every outcome is one of
// the result codes below, mapped from the operating system's error number
// (fsw_mapError).
//
// Behaviour kept from the console's file system on every platform:
// - a file without write permission ("read-only") cannot be deleted, replaced
//   by fsw_copyFile or fsw_move, or opened for writing: FSW_E_ACCESS_DENIED;
// - directories enumerate "." and ".." first;
// - a name beginning with '.' counts as hidden.
//
// Threads: no shared state. Different handles and directory records may be
// used by different threads at once; one handle or record by one thread at a
// time.

// Result codes.
constexpr HResult FSW_OK = 0;
constexpr HResult FSW_END_OF_FILE = 1;                   // fsw_read only
constexpr HResult FSW_E_NOT_FOUND = 0x80000001u;         // also: no more directory entries
constexpr HResult FSW_E_EXISTS = 0x80000002u;
constexpr HResult FSW_E_INVALID_HANDLE = 0x80000003u;    // handle or directory record
constexpr HResult FSW_E_INVALID_NAME = 0x80000004u;      // also: a tree operation failed
constexpr HResult FSW_E_ACCESS_DENIED = 0x80000005u;     // also: write-protected
constexpr HResult FSW_E_BUSY = 0x80000006u;
constexpr HResult FSW_E_NAME_TOO_LONG = 0x80000010u;
constexpr HResult FSW_E_TOO_MANY_OPEN_FILES = 0x80000011u;
constexpr HResult FSW_E_BEYOND_32_BITS = 0x80000012u;    // size or position
constexpr HResult FSW_E_DISK_FULL = 0x80000014u;
// Only from the renames (fsw_move for a folder, fsw_moveNoReplace): the two
// names lie on different file systems (EXDEV), so nothing moved; a caller
// that may copy does so. fsw_mapError keeps EXDEV as FSW_E_FAILURE.
constexpr HResult FSW_E_NOT_SAME_DEVICE = 0x80000015u;
// Only from the saves (fsw_saveFile, fsw_savedFileOf): what stands at the
// name saved is not a regular file (a folder, a device, a pipe, a socket),
// so it is neither replaced nor opened. fsw_mapError never answers it.
constexpr HResult FSW_E_NOT_REGULAR_FILE = 0x80000016u;
constexpr HResult FSW_E_MEMORY_DAMAGED = 0x80001000u;
constexpr HResult FSW_E_OUT_OF_MEMORY = 0x80001001u;
constexpr HResult FSW_E_BAD_ARGUMENT = 0x8000F000u;
constexpr HResult FSW_E_FAILURE = 0x8000FFFFu;
constexpr HResult FSW_E_TIME = 0x80000000u;              // fsw_utcToLocalTime only

// Attribute bits.
constexpr int FSW_ATTR_NORMAL = 0x01;  // only when no other bit applies
constexpr int FSW_ATTR_READONLY = 0x02;
constexpr int FSW_ATTR_SYSTEM = 0x04;
constexpr int FSW_ATTR_HIDDEN = 0x08;
constexpr int FSW_ATTR_ARCHIVE = 0x10;
constexpr int FSW_ATTR_TEMPORARY = 0x20;
constexpr int FSW_ATTR_DIRECTORY = 0x80;

// Open flags: access, then one disposition.
constexpr int FSW_OPEN_READ = 0x01;
constexpr int FSW_OPEN_WRITE = 0x02;
constexpr int FSW_OPEN_EXISTING = 0x10;
constexpr int FSW_OPEN_ALWAYS = 0x20;   // create when missing
constexpr int FSW_CREATE_ALWAYS = 0x40; // create or truncate

// Seek origins.
constexpr int FSW_SEEK_BEGIN = 0;
constexpr int FSW_SEEK_CURRENT = 1;
constexpr int FSW_SEEK_END = 2;

// File handle, kept by the caller; FSW_NO_FILE means no file.
using fsw_handle = std::intptr_t;
constexpr fsw_handle FSW_NO_FILE = -1;

// Directory enumeration record, made by fsw_openDir and ended by fsw_closeDir.
struct fsw_dir;

struct fsw_dateTime
{
  std::uint16_t year;
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;
};

// Maps an operating-system error number (errno) to the codes above;
// 0 gives FSW_OK, numbers without a counterpart FSW_E_FAILURE.
[[nodiscard]] HResult fsw_mapError(int errorNumber);

// FSW_OK when path is usable: FSW_E_BAD_ARGUMENT for null, FSW_E_INVALID_NAME
// when it is not valid UTF-8 (overlong forms, surrogates and code points
// above U+10FFFF count as invalid). Every path function checks this first.
[[nodiscard]] HResult fsw_checkPath(const char* path);

// --- Files -----------------------------------------------------------------

// Sets *handle to FSW_NO_FILE, then opens path. flags: FSW_OPEN_READ and/or
// FSW_OPEN_WRITE plus a disposition (FSW_CREATE_ALWAYS before FSW_OPEN_ALWAYS
// before FSW_OPEN_EXISTING); a read-only open always opens an existing file.
// FSW_E_BAD_ARGUMENT for null arguments, no access bit, a write without a
// disposition or bits outside the list. A directory cannot be opened
// (FSW_E_ACCESS_DENIED).
[[nodiscard]] HResult fsw_open(fsw_handle* handle, const char* path, int flags);
// Closes *handle (the caller's value is left as it was).
[[nodiscard]] HResult fsw_close(fsw_handle* handle);
// Reads up to size bytes; *count receives the number read. FSW_END_OF_FILE
// when nothing was read.
[[nodiscard]] HResult fsw_read(void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle);
// Writes size bytes; *count receives the number written.
[[nodiscard]] HResult fsw_write(const void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle);
// Flushes the file's data and size to the disk (fsync).
[[nodiscard]] HResult fsw_flush(fsw_handle* handle);
// Flushes the data and size of the file at path to the disk (fsync through a
// descriptor opened for reading; a symbolic link is refused). Lets a writer
// put many files down first and flush them together afterwards, which waits
// for the disk far less than one flush after each file.
[[nodiscard]] HResult fsw_flushFile(const char* path);
// Starts writing the data of the file at path to the disk and returns at
// once (a symbolic link or a folder is refused): nothing is claimed to have
// reached the disk, but a batch that flushes its files together afterwards
// (fsw_flushFile, fsw_flushFileSystem) finds the disk's work done or under
// way meanwhile, and waits for the rest only.
HResult fsw_startFlushFile(const char* path);
// Flushes a directory's entries to the disk, so a rename or create inside it
// survives a power loss. File systems that cannot flush a directory count as
// success.
[[nodiscard]] HResult fsw_flushDir(const char* path);
// Flushes the directory that holds path ("." for a bare name).
[[nodiscard]] HResult fsw_flushDirOf(const char* path);
// Flushes everything written to the file system that holds path (a file or
// folder on it) to the disk at once: the data of every file and every
// folder's entries (syncfs). One wait for the disk in place of a flush per
// file and per folder, for a writer that has put many files down; it also
// writes out other programs' data on that file system, which a flush per
// file would write out bit by bit anyway.
[[nodiscard]] HResult fsw_flushFileSystem(const char* path);
[[nodiscard]] HResult fsw_seek(std::int32_t distance, int origin, fsw_handle* handle);
// FSW_E_BEYOND_32_BITS when the position needs more than 32 bits.
[[nodiscard]] HResult fsw_tell(std::uint32_t* position, fsw_handle* handle);
// FSW_E_BEYOND_32_BITS for files of 4 GiB and more.
[[nodiscard]] HResult fsw_getFileSize(std::uint32_t* size, const char* path);
// Copies one file, replacing an existing destination. The copy is written to
// a temporary name beside the destination (readable by the user alone while
// it is written; the source's mode once complete) and renamed over it, so a
// failed copy leaves the old destination intact and an existing link at the
// destination is replaced, never written through. Where the file system
// keeps no modes (see "Modes of saved files") the copy keeps the mode it
// was made with.
// The copy is durable when this answers FSW_OK: its data is flushed before
// its rename (a step FSW_STEP_FLUSH on the temporary's name, after the
// copy's own FSW_STEP_COPY) and the destination's folder after it (a step
// FSW_STEP_FLUSH on the folder). Where either flush fails, the copy fails
// with that flush's code (the thread's last failure is "fsw_copyFile" on
// the destination, with the flush's error number) and leaves the
// destination as it was: a new one is removed again, and one that the copy
// replaced is given back (the copy takes its name by exchanging the two
// names, so the file it replaces stands under the temporary's name, held
// by the copy's writer against sweeps, until the folder's flush is done;
// then it is removed, a removal not flushed: a power cut before it reaches
// the disk leaves that file under the temporary's name, a leftover for
// fsw_removeTemporaries). A destination that another writer replaced
// meanwhile (another copy onto the same name) is not given back: that
// writer's file stays. So a caller
// that deletes the source once the copy is made (a move across file
// systems) keeps it. Only where the file system cannot exchange two names
// (FAT and exFAT through FUSE) is a replaced destination gone already when
// the folder's flush fails: the whole copy stays at its name, and the
// failure is answered all the same. The temporary is renamed while its
// writer still holds it open (see "Temporaries and their writers" below),
// so a sweep of leftovers never takes a copy that is being put in place.
// Whatever other writers do to the destination meanwhile (copies of other
// processes onto the same name), the copy's temporary is gone when this
// returns.
[[nodiscard]] HResult fsw_copyFile(const char* source, const char* destination);
// The same copy without its two flushes: for a copy that only stages a file
// beside its target (a ".part") which the caller flushes (fsw_flushFile)
// before it renames it into place, flushing the folder once for all its
// files. Never for a copy that is itself the file's place.
[[nodiscard]] HResult fsw_copyFileUnflushed(const char* source, const char* destination);
// Copies the file at source (a link there is followed, as fsw_copyFile
// follows one) into a new temporary file held by its writer, for a batch
// that puts many copies down first and places them together later (flush
// each, or the file system once, then rename each into its name): made as
// fsw_createTemporary makes one (stem, FSW_TEMPORARY_RANDOM_LENGTH random
// characters, suffix; created exclusively, never through a link, private
// while it is written), then filled with the source's bytes and given its
// permission bits and times, as fsw_copyFileUnflushed gives them (where the
// file system keeps no modes the copy keeps its own). Nothing is flushed.
// *held receives the copy open for reading and writing (a handle as
// fsw_createTemporary answers it: fsw_flush on it is a step), *temporaryPath
// its path. Until the caller closes *held (fsw_close) the copy is locked as
// a temporary whose writer lives: fsw_removeTemporaries and
// fsw_removeLeftoverTemporary of any process (another editor's start) leave
// it, however long the batch takes. The caller puts it in place while it
// still holds it (fsw_moveNoReplace, fsw_move or fsw_moveOver of
// *temporaryPath), or removes it with fsw_deleteName (a copy of a read-only
// file is read-only: fsw_deleteFile refuses it), and closes *held after
// either; a copy closed before it is placed is a leftover for the next
// sweep. FSW_OK; else (FSW_E_BAD_ARGUMENT for null arguments, the failure of
// the source's open, of the making or of the copy) nothing was made: *held
// is FSW_NO_FILE and *temporaryPath empty. A source that is not a regular
// file is refused (FSW_E_ACCESS_DENIED). Two steps of the fault injection:
// FSW_STEP_CREATE of the temporary, FSW_STEP_COPY from source to it. Its
// failure is the thread's last as "fsw_copyToTemporary" on stem, the source
// its other name.
[[nodiscard]] HResult fsw_copyToTemporary(const char* source, const char* stem, const char* suffix,
                                          fsw_handle* held, std::string* temporaryPath);
// The first part of the name of fsw_copyFile's temporary file (its folder,
// this stem, then FSW_TEMPORARY_RANDOM_LENGTH characters): what a copy that
// a crash cut short leaves beside its destination, for
// fsw_removeTemporaries(folder + "/" + FSW_COPY_TEMPORARY_STEM, "").
constexpr const char* FSW_COPY_TEMPORARY_STEM = ".fsw-copy-";
// Moves or renames a file or directory, replacing an existing destination
// file. Access denied on an ordinary destination file answers FSW_E_BUSY.
// Across file systems a file is copied (fsw_copyFile: durable before the
// source goes) and its source deleted, that deletion's folder flushed; a
// directory is not moved (FSW_E_NOT_SAME_DEVICE). On one file system the
// rename is not flushed here: the caller flushes the folders whose entries
// it relies on.
[[nodiscard]] HResult fsw_move(const char* source, const char* destination);
// Moves or renames a file or directory only when nothing exists under the
// destination name: FSW_E_EXISTS (nothing moved) otherwise, also for a file
// that appears there while the call runs. On a file system that has neither
// an exclusive rename nor second names (FAT and exFAT through FUSE) the
// destination is looked at right before a plain rename: a file that another
// program makes there in between is replaced. One step for the fault
// injection (a rename). Used where a silent replacement would destroy a
// user's file (renaming a project, moving a library item to another bank).
// FSW_E_NOT_SAME_DEVICE (nothing moved) when the names lie on different file
// systems: the caller decides whether to copy.
[[nodiscard]] HResult fsw_moveNoReplace(const char* source, const char* destination);
// Renames the file at source over destination whatever destination's
// permission bits: for a caller that keeps the file it replaces elsewhere
// (a second name made by fsw_link) and so needs no read-only check. A
// folder at destination is never replaced (FSW_E_ACCESS_DENIED), and
// nothing is copied across file systems (FSW_E_NOT_SAME_DEVICE, nothing
// moved). One FSW_STEP_RENAME step.
[[nodiscard]] HResult fsw_moveOver(const char* source, const char* destination);
// Gives the file at existing a second name, destination (a hard link; a
// symbolic link at existing is refused, never followed). FSW_E_EXISTS when
// destination names an entry; FSW_E_NOT_SAME_DEVICE across file systems;
// FSW_E_ACCESS_DENIED where the file system keeps no second names (FAT:
// link refused with EPERM, EOPNOTSUPP, ENOSYS or EMLINK).
// One FSW_STEP_CREATE step (of destination).
[[nodiscard]] HResult fsw_link(const char* existing, const char* destination);
// Deletes a file (a symbolic link itself, never its target).
[[nodiscard]] HResult fsw_deleteFile(const char* path);
// Deletes the name path of a file whatever the file's permission bits,
// which it leaves as they are (another name of the same file keeps them):
// only for a name the program gave a file itself (a second name of
// fsw_link), or a file it replaced on purpose and kept aside. A folder is
// refused (FSW_E_ACCESS_DENIED). One FSW_STEP_DELETE step.
[[nodiscard]] HResult fsw_deleteName(const char* path);
// Attribute bits of path: read-only (no write permission for the owner),
// hidden (name beginning with '.'), directory; exactly FSW_ATTR_NORMAL when
// none applies. System, archive and temporary never appear.
[[nodiscard]] HResult fsw_getAttributes(int* attributes, const char* path);
// Sets or clears read-only (owner write permission). Hidden, system, archive,
// temporary and directory cannot be set here and are ignored. On a file
// system that keeps no modes (see "Modes of saved files") the file keeps
// what it has and the answer is FSW_OK.
[[nodiscard]] HResult fsw_setAttributes(int attributes, const char* path);
// Creation, last-access and last-write times of path in UTC; any record
// pointer may be null but not all three. The creation time is the birth time
// where the file system keeps one, else the last-write time.
[[nodiscard]] HResult fsw_getFileTimes(fsw_dateTime* creation, fsw_dateTime* lastAccess, fsw_dateTime* lastWrite,
                                       const char* path);
// Converts a UTC record to local time (out may be in). FSW_E_TIME for null
// arguments; on a failed conversion out becomes 2000-01-01 00:00:00 and the
// result is FSW_E_TIME.
[[nodiscard]] HResult fsw_utcToLocalTime(fsw_dateTime* out, const fsw_dateTime* in);

// --- Directories -------------------------------------------------------------

// Creates one directory; FSW_E_EXISTS when the name exists. An empty path or
// a bare drive ("C:") succeeds without action. The directory gets mode less
// the umask from the start (a private folder: FSW_TEMPORARY_DIR_MODE, so no
// other account can enter it at any moment); FSW_E_BAD_ARGUMENT for bits
// outside 0777.
[[nodiscard]] HResult fsw_makeDir(const char* path, unsigned mode = 0777);
// Creates every directory along path; an existing tree is success.
// FSW_E_INVALID_NAME (with a debug break) for a path over PATH_MAX - 1
// (4095) characters,
// FSW_E_INVALID_NAME when a directory cannot be made.
[[nodiscard]] HResult fsw_makeDirTree(const char* path);
// Removes one empty directory.
[[nodiscard]] HResult fsw_removeEmptyDir(const char* path);
// Removes a directory; with recursive set, everything inside it first.
// Symbolic links inside are removed, never followed, and a path that is
// itself a link is refused. FSW_E_INVALID_NAME when anything fails (a
// read-only file inside keeps the directory in place).
[[nodiscard]] HResult fsw_removeDir(const char* path, bool recursive);
// Removes a folder tree that the program made itself (a staging or scratch
// folder whose files may carry the read-only flag an extracted block gave
// them) whole: read-only files and folders inside are made writable, then
// removed. Links inside are removed, never followed, and a path that is
// itself a link is refused. FSW_E_INVALID_NAME when anything fails. Never
// for a folder of the user's: there a read-only file is kept on purpose.
[[nodiscard]] HResult fsw_removeOwnTree(const char* path);
// Copies a directory tree into destination (created when missing), replacing
// files that exist there. FSW_E_NOT_FOUND when the destination cannot be made
// or the source cannot be listed; FSW_E_INVALID_NAME when anything else fails,
// also for a destination that is the source or lies inside it.
[[nodiscard]] HResult fsw_copyDir(const char* source, const char* destination);

// Opens an enumeration of path; on success *record holds the first entry
// ("."). The record is owned by the caller until fsw_closeDir.
[[nodiscard]] HResult fsw_openDir(fsw_dir** record, const char* path);
// UTF-8 size of the current entry's name with its NUL; FSW_E_NOT_FOUND when
// no entry is left.
[[nodiscard]] HResult fsw_getDirEntryNameSize(fsw_dir* record, int* size);
// Copies the current entry's name into buffer and moves to the next entry.
// FSW_E_NOT_FOUND when no entry is left. A buffer too small for the name
// receives an empty text and the answer is FSW_E_NAME_TOO_LONG (the entry is
// still passed).
[[nodiscard]] HResult fsw_readDir(fsw_dir* record, char* buffer, std::uint32_t size);
// Ends the enumeration and frees the record.
[[nodiscard]] HResult fsw_closeDir(fsw_dir* record);

// --- Temporary files ---------------------------------------------------------
//
// Every file the program writes completely and then renames over its target
// (a save, a backup, a record, a copy, a received file) is first made here:
// under a name nobody can foresee, created exclusively and never through a
// link. A link or file that another account planted in a shared folder under
// a name the program would use is so neither written through nor replaced
// by the rename. Such a file is private while it is written; a save gives it
// the mode its target should have just before its rename (see "Modes of
// saved files" below); a record of the program's own stays private.

// Characters of the unforeseeable part of a temporary name.
constexpr std::size_t FSW_TEMPORARY_RANDOM_LENGTH = 12;

// The modes temporary files and folders are made with unless a caller names
// another: the user's own data goes into them, so nobody else may open them
// at any moment, not even before their rename.
constexpr unsigned FSW_TEMPORARY_FILE_MODE = 0600;
constexpr unsigned FSW_TEMPORARY_DIR_MODE = 0700;

// Makes a new, empty file open for reading and writing whose path is stem,
// then FSW_TEMPORARY_RANDOM_LENGTH characters [0-9A-Za-z] from the system's
// random source, then suffix (say stem "<folder>/.<name>." and suffix
// ".tmp"). The file is created with O_CREAT | O_EXCL | O_NOFOLLOW and its
// final permission bits, mode less the umask (which may narrow, never
// widen, them): there is no moment at which it is open to more accounts
// than mode allows. Whatever already stands under the name is neither
// opened, followed nor truncated, and a clash takes fresh characters
// (FSW_E_EXISTS after 16 clashes). *handle receives the file (FSW_NO_FILE on
// failure), *path its path (cleared on failure). FSW_E_BAD_ARGUMENT for null
// arguments and for mode bits outside 0777. One FSW_STEP_CREATE step of the
// fault injection; writes and flushes on the handle are steps as after
// fsw_open.
// While the handle stays open the file is locked (an exclusive flock, where
// the file system keeps locks) as a temporary whose writer lives:
// fsw_removeTemporaries of any process leaves it, and fsw_commitTemporary
// renames it before it closes the handle. A caller that closes the handle
// before it puts the file in place gives that up.
[[nodiscard]] HResult fsw_createTemporary(fsw_handle* handle, std::string* path, const char* stem,
                                          const char* suffix, unsigned mode = FSW_TEMPORARY_FILE_MODE);
// The same for a folder that gathers files before they are put in place:
// made with mkdir, which never follows a link nor takes an existing entry,
// with mode less the umask; *path receives it. One FSW_STEP_DIRECTORY step.
[[nodiscard]] HResult fsw_createTemporaryDir(std::string* path, const char* stem, const char* suffix,
                                             unsigned mode = FSW_TEMPORARY_DIR_MODE);
// True when name (a single path component) is one that fsw_createTemporary
// makes from a stem whose last component is stemName, and suffix.
[[nodiscard]] bool fsw_isTemporaryName(const char* name, const char* stemName, const char* suffix);
// Deletes what fsw_createTemporary left with this stem and suffix (a process
// that died before its rename, a caller that closed it): every file or link
// in the stem's folder with such a name whose writer is gone, whatever its
// permission bits (a copy's temporary may have taken a read-only file's mode
// before its rename). A temporary that its writer (of this process or
// another) still holds open is left, as are folders. Where the file system
// keeps no locks, or the file cannot be opened to ask (its owner may not
// read it), no writer can be told and it goes as a leftover. FSW_OK, also
// when there was none or the folder does not exist; else the first failure
// (the others are still tried).
[[nodiscard]] HResult fsw_removeTemporaries(const char* stem, const char* suffix);
// The same for the one entry at path, a temporary a sweep found by a name
// of its own (a file or a link; a folder is left): removed only when its
// writer is gone. FSW_OK also when it was left or nothing stands there;
// else the failure of its deletion.
[[nodiscard]] HResult fsw_removeLeftoverTemporary(const char* path);

// --- Modes of saved files ------------------------------------------------------
//
// A save writes a temporary file (readable by its owner alone while it is
// written, FSW_TEMPORARY_FILE_MODE) and renames it over its target. Before
// the rename the file takes what its target should have, so that a save
// neither narrows nor widens who may read a file:
// - where a regular file stands at target (a link is not followed): its
//   permission bits (0777) and its group;
// - for a new file (nothing, a link or anything else at target): 0666 less
//   the process's umask, and the group of target's folder where that folder
//   has its set-group-ID bit (what a file made there gets), else the
//   user's own.
// A group the user cannot give a file (one he is no member of) is not
// given: the file keeps its own group and loses the group permission bits,
// so it is never opened to a group its target was not open to.
//
// A file system that keeps no modes (FAT, exFAT, shares, object stores)
// refuses a change of mode with EPERM (on the user's own file), EOPNOTSUPP,
// ENOTSUP or ENOSYS: there the saved file keeps the mode the file system
// gives it (nothing is changed, so nothing is made wider than asked), the
// save goes on, and one "[W]" log line says so for each file system (a
// device; a mount of it elsewhere is the same one) in the session, naming
// the folder where it was met first.
//
// Never for a file that is to stay private (a record of the program's own,
// a file in a private staging folder that is not moved out of it).

// Forgets which file systems the session was told keep no modes, so that
// each is told again when met: for a test's tear-down. Any thread.
void fsw_forgetNoModesFileSystems();

// The process's umask, read without changing it where the system tells it
// (Linux: /proc/self/status). Else the umask the process had at its start,
// read once before main (by setting it and setting it back while one thread
// runs): never changed afterwards, so no other thread's file is narrowed
// meanwhile.
[[nodiscard]] unsigned fsw_currentUmask();
// What a file saved at target should get (see above): *mode its permission
// bits, *group its group (-1: the file's own, as made). FSW_OK;
// FSW_E_BAD_ARGUMENT for null arguments; the failure of a folder or target
// that cannot be looked at (other than a missing target).
[[nodiscard]] HResult fsw_targetMode(const char* target, unsigned* mode, std::int64_t* group);
// Gives the open file handle (a complete temporary file) the mode and group
// fsw_targetMode answers for target, through the descriptor. Not a fault
// step.
[[nodiscard]] HResult fsw_giveTargetMode(fsw_handle* handle, const char* target);
// The same for the regular file at path (opened without following a link;
// anything else answers FSW_E_ACCESS_DENIED): for a file the caller made
// and closed, in a folder of its own or under a name nobody foresees.
[[nodiscard]] HResult fsw_giveTargetModeAt(const char* path, const char* target);
// Gives the file or folder at path the permission bits mode (07777 at most,
// else FSW_E_BAD_ARGUMENT); a link at path is refused (FSW_E_ACCESS_DENIED),
// never followed. The entry is opened without following a link (and without
// reading it: a file its owner may not read gets its mode as well), looked
// at and changed through that descriptor, never by path: an entry that
// another program swaps for a link meanwhile never passes the change on to
// what the link names. Where the file system keeps no modes (see above) the
// entry keeps what it has: FSW_OK, one log line for its file system. For an
// entry the program made (a copied folder taking its source's mode, a
// staged file made private). Not a fault step.
[[nodiscard]] HResult fsw_giveMode(const char* path, unsigned mode);
// Puts a temporary file that is completely written in place of target:
// fsw_giveTargetMode, flush (fsw_flush), rename over target (fsw_move: a
// read-only target answers FSW_E_ACCESS_DENIED) while the handle still
// holds the writer's lock, close, and a flush of target's folder (whose
// failure changes nothing of what stands there, and is not answered).
// *handle is closed in every case; on failure the temporary file is deleted
// and target is as it was.
[[nodiscard]] HResult fsw_commitTemporary(fsw_handle* handle, const char* temporary, const char* target);

// What a save (fsw_saveFile, fsw_savedFileOf) does with what stands at its
// target. Whatever the choice, only a regular file is ever replaced: a
// folder, a device, a pipe or a socket answers FSW_E_NOT_REGULAR_FILE (a
// folder's failure EISDIR, "Is a directory"; the others' EPERM with the
// words "Not a regular file"), before anything is written (a device never
// becomes a regular file, and no save opens a pipe).
//
// Whatever the choice, a link in the folders of the path (a link to a
// folder, "shared/dirlink/file") is followed only where the kernel's rule
// for sticky folders (fs.protected_symlinks) would follow it, whatever that
// setting: a link in a world-writable sticky folder (/tmp) whose owner is
// neither the process's effective user nor the folder's owner is refused
// (FSW_E_ACCESS_DENIED for EACCES, naming the link), so that a link another
// account lays in a shared folder never leads a save of this process
// (root's too) into a folder of its choosing. At most 40 links are followed
// in all (else FSW_E_INVALID_NAME for ELOOP). The save writes into the
// folder that was so checked (held open from the check to the rename), never
// into one that a link swapped in meanwhile leads to.
enum class FswSaveLinks
{
  // No link at the target itself is followed: one there is refused as it
  // stands (FSW_E_INVALID_NAME; its failure ELOOP, as open(2) refuses one
  // with O_NOFOLLOW, with the words "Is a symbolic link"), and neither it
  // nor what it names changes. For a file under a name that others can
  // foresee or reach (a log export, a screen capture): a link another
  // account laid there is never written through.
  Never,
  // The user's own links are followed, as the desktop's own toolkits save a
  // file kept as a link (a settings file among dotfiles kept elsewhere):
  // the file that the link names (link after link, a relative one read from
  // its own folder) is saved in its place, from a temporary beside that
  // file, keeping its mode, and the link stays a link. A link at the target
  // is held to the rule for sticky folders above as well (FSW_E_ACCESS_DENIED
  // for EACCES). A dangling link gets the file it names where that file's
  // folder exists (FSW_E_NOT_FOUND for ENOENT, naming that file, where it
  // does not).
  OwnLinks,
};

// Saves size bytes as the file target the way every save does: a temporary
// file beside it ("<folder>/.<name>.<random>.tmp", what a save that died
// left under that stem removed first), written, then put in place as
// fsw_commitTemporary puts one (the mode of the file it replaces, flushed,
// renamed over it, its folder flushed: that flush's failure is not
// answered). links: see FswSaveLinks; what it refuses is refused before any
// file is made or removed. The first failing step's code; its failure is
// the thread's last (fsw_lastFailure), as the step "fsw_saveFile": a
// refusal names the entry refused (the file a link names where the link led
// there, the link refused), any other failure the file saved (the file the
// links name; never the temporary's hidden name, which is the failure's
// other name once it was made). Then target is as it was and no
// temporary stays. What stands at the saved file is looked at before the
// temporary is made; the rename that puts the temporary in place replaces a
// name and never writes through one, so an entry swapped in meanwhile by
// someone who may write that folder is replaced as a name, never written
// through. The fault injection counts the steps fsw_createTemporary,
// fsw_write and fsw_commitTemporary would count (and a leftover's delete).
[[nodiscard]] HResult fsw_saveFile(const char* target, const void* bytes, std::uint32_t size,
                                   FswSaveLinks links = FswSaveLinks::Never);
// The file that fsw_saveFile(target, ..., links) would write (*real: target
// itself, or with OwnLinks the file its links lead to; links in its folders
// are left as they are written), after the checks that the save makes
// before it writes anything: FSW_OK where a regular file stands there or
// nothing does (a new file; a dangling link's where its folder exists); else
// what the save would answer, as the thread's last failure. Changes
// nothing. For a reader of a file that a save of links writes (the
// settings' load), which opens *real without following a link
// (fsw_openRegular with FSW_OPEN_NO_LINK) and so reads the file the save
// writes.
[[nodiscard]] HResult fsw_savedFileOf(const char* target, FswSaveLinks links, std::string* real);

// --- Reading outside input -------------------------------------------------------

// With fsw_openRegular: a symbolic link at path (its last part) is refused
// as well, never followed.
constexpr int FSW_OPEN_NO_LINK = 0x100;

// Opens path for reading the way every reader of a file the user names
// must: without waiting for the other end of a pipe, and only when what was
// opened is a regular file (a pipe or a device could hold the reader for
// ever): anything else answers FSW_E_ACCESS_DENIED, as does a link with
// FSW_OPEN_NO_LINK. *size (may be null) receives the file's size at the
// open, read from the descriptor (never from a listing made earlier).
// flags: 0 or FSW_OPEN_NO_LINK (else FSW_E_BAD_ARGUMENT). *handle receives
// the file (FSW_NO_FILE on failure), to be closed by fsw_close.
[[nodiscard]] HResult fsw_openRegular(fsw_handle* handle, const char* path, int flags, std::uint64_t* size);
// Reads what is left of the open file into *bytes (replacing its content),
// at most limit + 1 bytes: more than limit bytes tell the caller the file
// is larger than it takes (it may have grown since it was opened). FSW_OK
// or the failing read's code.
[[nodiscard]] HResult fsw_readUpTo(fsw_handle* handle, std::uint64_t limit, std::string* bytes);
// A path by which the file open as handle is opened again (*path): that
// very file, whatever its name stands for since, so that a reader that
// takes a name and opens it itself (the settings' INI reader) reads the file
// that was checked, never a pipe or another file put at the name meanwhile.
// Good while the handle stays open. The path is one this process has not
// handed out before (the handle may move to a new descriptor number for it,
// until the numbers the process may hold are used up once): a reader that
// keeps what it read by path, as the INI reader does, never takes an
// earlier file's contents for this one. FSW_OK; FSW_E_NOT_FOUND where the
// system offers no such path (Linux without /proc): the caller then names
// the file itself. FSW_E_BAD_ARGUMENT for null arguments or no handle.
[[nodiscard]] HResult fsw_reopenPath(fsw_handle* handle, std::string* path);

// --- The last failed file step ----------------------------------------------------
//
// Each thread keeps which of its file steps failed, for a log line that
// names the file and the system's reason when a save, an export or an
// extraction fails: the first failed step that changes files since the
// thread's last fsw_clearLastFailure (what fails after it, a clean-up or a
// look at the target, is its consequence), else the first failed look (an
// open for reading, a read, a seek, a close). Steps are the functions that
// change or write files (those the fault injection counts), the opens,
// reads, closes and flushes, and fsw_commitTemporary, fsw_giveTargetMode*,
// fsw_giveMode and fsw_setAttributes (fsw_saveFile's failure is that of its
// step that failed); attribute, size and time queries and enumerations are
// not (their failures are a caller's questions, not its failures). A step that runs
// others (a commit's rename, a copy across file systems) is kept as itself,
// with the error number of the call inside it that failed.

struct fsw_failure
{
  // The system's error number (errno) of the failure: the failing call's,
  // else the one that stands for the answered code (ENOSPC for
  // FSW_E_DISK_FULL, also from a fault plan). 0: no failure since the last
  // fsw_clearLastFailure of this thread.
  int error = 0;
  // The file the step acted on: a copy's or move's destination, a commit's
  // target, the file behind a handle (from the system; the temporary name
  // of a save).
  std::string path;
  // The other name of a copy, move, link or commit (its source, its
  // temporary file), else empty.
  std::string other;
  // The fsw function that failed ("fsw_commitTemporary"); "" for none.
  const char* step = "";
  // fsw's own words for the failure where the system's text for error
  // would misname what stood there, else null (the text is then
  // fsw_errorText(error)): "Is a symbolic link" for a link where a save
  // follows none (error ELOOP, whose text speaks of too many links), "Not a
  // regular file" for a device, pipe or socket where a save wants a file
  // (error EPERM). Static texts.
  const char* words = nullptr;
};

// The calling thread's failed step, as above, since its last
// fsw_clearLastFailure (error 0 when none failed).
[[nodiscard]] fsw_failure fsw_lastFailure();
// Forgets the calling thread's last failure: a caller clears before an
// operation, so that what it reports afterwards is that operation's.
void fsw_clearLastFailure();
// The system's text for an error number (strerror's, thread-safe).
[[nodiscard]] std::string fsw_errorText(int errorNumber);
// The reason a failure gives the user: its words where it has them, else
// fsw_errorText(failure.error).
[[nodiscard]] std::string fsw_failureText(const fsw_failure& failure);

// --- Unique id -----------------------------------------------------------------

// Fills n bytes with a fresh random UUID (version 4) in RFC 4122 byte order;
// bytes beyond the 16 of the UUID are 0, and n below 16 takes its first n
// bytes. Answers 0; FSW_E_BAD_ARGUMENT for a null buffer with n above 0.
[[nodiscard]] HResult os_generateUniqueId(unsigned char* buffer, int n);
