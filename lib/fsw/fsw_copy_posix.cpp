// Copies of files: fsw_copyFile and fsw_copyFileUnflushed (a temporary
// beside the destination, filled, given the source's mode and times, and
// renamed over it, with the exchange that lets a copy whose folder cannot
// be flushed give back the file it replaced), and fsw_copyToTemporary (a
// copy held by its writer until the caller places it).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_nomodes_p.h"
#include "fsw_posix_p.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name of a copy's temporary file begins so (fsw_copyFile).
constexpr const char* kFswCopyStem = FSW_COPY_TEMPORARY_STEM;

// How fsw_copyFile puts its copy in place.
enum class FswCopyFlush { DataAndFolder, None };

// The copy's data, flushed through a step of its own (a FLUSH step on the
// copy's temporary name, so that a fault plan sees that the data reached
// the disk before the rename that follows).
HResult fswFlushCopyData(int fd, const std::string& temp)
{
  const HResult r = fswFaultStep(FSW_STEP_FLUSH, temp.c_str());
  if (hlib_failed(r))
    return r;
  return ::fsync(fd) == 0 ? FSW_OK : fswLastError();
}

// Locks the regular file that stands at path as what (the entry lstat
// saw) the way a temporary's writer locks its own: a sweep of leftovers
// (fsw_removeTemporaries) leaves it while the answered descriptor stays
// open. -1 where it cannot be held (it cannot be opened, another holds a
// lock on it, it is no longer there): then nothing holds it.
int fswHoldAgainstSweeps(const char* path, const struct stat& what)
{
  if (!S_ISREG(what.st_mode))
    return -1;
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return -1;
  struct stat held;
  int locked = -1;
  if (::fstat(fd, &held) == 0 && held.st_dev == what.st_dev && held.st_ino == what.st_ino) {
    do
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
  }
  if (locked != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The entry at path is the file open as fd (the same device and inode).
bool fswNamesOpenFile(const char* path, int fd)
{
  struct stat named;
  struct stat open;
  return ::lstat(path, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

// Puts the copy open as out, whose data is flushed, from its temporary name
// temp in place at destination and flushes the folder (fsw_copyFile's
// last part); closes out. When the folder cannot be flushed the copy takes
// nothing: the file it replaced is given back, a new one removed. Whatever
// another writer does to destination meanwhile (another copy onto the same
// name), temp is gone when this returns.
HResult fswPutCopyInPlace(int out, const std::string& temp, const char* destination)
{
  // An entry at destination is replaced by exchanging the two names: until
  // the folder's flush is done it stands under the temporary's name, locked
  // as a temporary whose writer lives, so that it can be given back.
  struct stat old;
  const bool replacing = ::lstat(destination, &old) == 0;
  int oldHeld = -1;
  bool exchanged = false;
  bool replacedForGood = false;  // a plain rename replaces what stands there
  HResult r = FSW_OK;
  if (replacing) {
    oldHeld = fswHoldAgainstSweeps(destination, old);
    int error = fswFileSystemRefusal(FswFileSystemCall::ExclusiveRename, destination);
    if (error == 0) {
      exchanged = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination, RENAME_EXCHANGE) == 0;
      error = exchanged ? 0 : errno;
    }
    // A file system without the exchange (FUSE FAT and exFAT): a plain
    // rename below; an entry gone meanwhile: as a new one.
    replacedForGood = error == EINVAL || error == ENOSYS;
    if (error != 0 && error != ENOENT && !replacedForGood)
      r = fswErrorOf(error);
  }
  if (exchanged) {
    // The temporary's name is this copy's own (nobody foresees it), so what
    // stands there now is what the exchange took from destination: the
    // entry looked at above or, where another writer put its own there in
    // between (another copy onto the same name), that one, which is held in
    // its place. A folder put there meanwhile takes its name back: a copy
    // never replaces a folder.
    struct stat aside;
    if (::lstat(temp.c_str(), &aside) == 0 && !(aside.st_dev == old.st_dev && aside.st_ino == old.st_ino)) {
      if (S_ISDIR(aside.st_mode)) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination, RENAME_EXCHANGE) == 0)
          exchanged = false;
        r = fswErrorOf(EISDIR);
      } else {
        if (oldHeld >= 0)
          ::close(oldHeld);
        oldHeld = fswHoldAgainstSweeps(temp.c_str(), aside);
      }
    }
  }
  // Renamed while still open: the writer's lock keeps a sweep of leftovers
  // (fsw_removeTemporaries, of this process or another) off the copy until
  // it stands at its destination.
  if (hlib_succeeded(r) && !exchanged && ::rename(temp.c_str(), destination) != 0)
    r = fswLastError();
  if (hlib_failed(r)) {
    if (!exchanged)
      ::unlink(temp.c_str());
    if (oldHeld >= 0)
      ::close(oldHeld);
    ::close(out);
    return r;
  }

  r = fsw_flushDirOf(destination);
  if (hlib_failed(r)) {
    // Nothing is claimed that the disk may not keep: the file the copy
    // replaced takes its name back (the copy goes with the exchange), a new
    // copy goes; where another writer's file took the name since, that one
    // stays and what the copy replaced goes (as it goes where the name
    // cannot be given back: the whole copy stays then). Where the names
    // could not be exchanged, the file replaced is gone: the whole copy
    // stays.
    if (exchanged) {
      if (!fswNamesOpenFile(destination, out) || ::rename(temp.c_str(), destination) != 0)
        (void)::unlink(temp.c_str());
    } else if (!replacedForGood && fswNamesOpenFile(destination, out)) {
      (void)::unlink(destination);
    }
  } else if (exchanged) {
    // The file replaced goes for good. Its removal is not flushed here: the
    // copy stands durably at its name already, and a power cut before the
    // removal reaches the disk leaves the file replaced under the
    // temporary's name, a copy's leftover whose writer is gone, which a
    // sweep (fsw_removeTemporaries) takes, as one would at the moment
    // between the folder's flush and the removal.
    (void)::unlink(temp.c_str());
  }
  if (oldHeld >= 0)
    ::close(oldHeld);
  ::close(out);
  return r;
}

// Copies the rest of the file open as in (st: its fstat) into the new file
// out (at temp), then gives out the source's permission bits and times.
// Where the file system keeps no modes the copy keeps the mode it was made
// with (its own, never wider than the source's) and the copy goes on (one
// log line for who, naming destination's file system).
HResult fswCopyContents(int in, const struct stat& st, int out, const char* temp, const char* who,
                        const char* destination)
{
  static constexpr std::uint32_t kChunk = 64 * 1024;
  std::uint8_t* chunk = new (std::nothrow) std::uint8_t[kChunk];
  HResult r = chunk ? FSW_OK : FSW_E_OUT_OF_MEMORY;
  while (hlib_succeeded(r)) {
    std::uint32_t got = 0;
    r = fswReadAll(in, chunk, kChunk, &got);
    if (hlib_failed(r) || got == 0)
      break;
    std::uint32_t put = 0;
    r = fswWriteAll(out, chunk, got, &put);
  }
  delete[] chunk;

  struct stat made;
  if (hlib_succeeded(r) && ::fstat(out, &made) != 0)
    r = fswLastError();
  if (hlib_succeeded(r))
    r = fswModeChangeAnswer(fswChangeModeFd(out, st.st_mode & 07777, temp), made, who, destination);
  if (hlib_succeeded(r)) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out, times);
  }
  return r;
}

HResult fswCopyFileStep(const char* source, const char* destination, FswCopyFlush flush)
{
  HResult r = fswCheckPathPair(source, destination);
  if (hlib_failed(r))
    return r;
  r = fswFaultStep(FSW_STEP_COPY, source, destination);
  if (hlib_failed(r))
    return r;
  r = fswCheckReplaceable(destination);
  if (hlib_failed(r))
    return r;

  int in = -1;
  r = fswOpenRegular(source, O_RDONLY, &in);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    r = fswLastError();
    ::close(in);
    return r;
  }

  // The copy goes to a temporary file in the destination's folder and is
  // renamed over the destination once complete (the whole copy is one
  // fault-injection step, counted above; its flushes are steps of their
  // own).
  std::string stem;
  std::string temp;
  try {
    const char* slash = std::strrchr(destination, '/');
    if (slash)
      stem.assign(destination, static_cast<std::size_t>(slash - destination) + 1);
    stem.append(kFswCopyStem);
  } catch (const std::bad_alloc&) {
    ::close(in);
    return FSW_E_OUT_OF_MEMORY;
  }
  int out = -1;
  // Readable by the user alone until complete; the source's mode then.
  r = fswCreateTemporaryFd(stem.c_str(), "", &temp, &out, false, FSW_TEMPORARY_FILE_MODE);
  if (hlib_failed(r)) {
    ::close(in);
    return r;
  }

  r = fswCopyContents(in, st, out, temp.c_str(), "fsw_copyFile", destination);
  ::close(in);
  // The data is on the disk before the copy takes the destination's name:
  // a power cut after the rename finds the whole copy there, never a file
  // whose name came through while its data did not.
  if (hlib_succeeded(r) && flush == FswCopyFlush::DataAndFolder)
    r = fswFlushCopyData(out, temp);
  if (hlib_failed(r)) {
    ::unlink(temp.c_str());
    ::close(out);
    return r;
  }
  if (flush == FswCopyFlush::DataAndFolder)
    return fswPutCopyInPlace(out, temp, destination);
  // Renamed while still open: the writer's lock keeps a sweep of leftovers
  // (fsw_removeTemporaries, of this process or another) off the copy until
  // it stands at its destination.
  if (::rename(temp.c_str(), destination) != 0) {
    r = fswLastError();
    ::unlink(temp.c_str());
  }
  // (unflushed: the close may be the first to hear of a write that failed;
  // the name is the destination's now)
  if (::close(out) != 0 && hlib_succeeded(r))
    r = fswLastError();
  return r;
}

}  // namespace

HResult fsw_copyFile(const char* source, const char* destination)
{
  const FswStep step("fsw_copyFile");
  return step.done(fswCopyFileStep(source, destination, FswCopyFlush::DataAndFolder), destination, source);
}

HResult fsw_copyFileUnflushed(const char* source, const char* destination)
{
  const FswStep step("fsw_copyFileUnflushed");
  return step.done(fswCopyFileStep(source, destination, FswCopyFlush::None), destination, source);
}

static HResult fswCopyToTemporaryStep(const char* source, const char* stem, const char* suffix, fsw_handle* held,
                                      std::string* temporaryPath)
{
  if (held)
    *held = FSW_NO_FILE;
  if (temporaryPath)
    temporaryPath->clear();
  if (!source || !stem || !suffix || !held || !temporaryPath)
    return FSW_E_BAD_ARGUMENT;
  HResult r = fsw_checkPath(source);
  if (hlib_succeeded(r))
    r = fsw_checkPath(stem);
  if (hlib_succeeded(r))
    r = fsw_checkPath(suffix);
  if (hlib_failed(r))
    return r;
  int in = -1;
  r = fswOpenRegular(source, O_RDONLY, &in);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    r = fswLastError();
    ::close(in);
    return r;
  }
  // Made and locked as fsw_createTemporary makes one (its FSW_STEP_CREATE
  // step), then filled (one FSW_STEP_COPY step for the whole copy).
  int out = -1;
  r = fswCreateTemporaryFd(stem, suffix, temporaryPath, &out, true, FSW_TEMPORARY_FILE_MODE);
  if (hlib_failed(r)) {
    ::close(in);
    temporaryPath->clear();
    return r;
  }
  r = fswFaultStep(FSW_STEP_COPY, source, temporaryPath->c_str());
  if (hlib_succeeded(r))
    r = fswCopyContents(in, st, out, temporaryPath->c_str(), "fsw_copyToTemporary", temporaryPath->c_str());
  ::close(in);
  if (hlib_failed(r)) {
    // Removed while still held: no sweep meets it half made.
    ::unlink(temporaryPath->c_str());
    ::close(out);
    temporaryPath->clear();
    return r;
  }
  fswFaultMarkFd(out, temporaryPath->c_str());
  *held = out;
  return FSW_OK;
}

HResult fsw_copyToTemporary(const char* source, const char* stem, const char* suffix, fsw_handle* held,
                            std::string* temporaryPath)
{
  const FswStep step("fsw_copyToTemporary");
  // A failure names the stem (a temporary made is gone again) and the source.
  return step.done(fswCopyToTemporaryStep(source, stem, suffix, held, temporaryPath), stem, source);
}
