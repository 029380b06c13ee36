// Temporary files and folders: their unforeseeable names, their making
// with the writer's lock (fswCreateTemporaryFd, shared with the copies and
// the save), the sweeps' test of a live writer and the sweeps themselves
// (fsw_removeTemporaries, fsw_removeLeftoverTemporary), and the commit
// that puts a written temporary in place (fsw_commitTemporary).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_posix_p.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills out with n characters [0-9A-Za-z] from the system's random source;
// false when it cannot be read.
bool fswRandomCharacters(char* out, std::size_t n)
{
  static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::size_t filled = 0;
  unsigned char bytes[32];
  while (filled < n) {
    const ssize_t got = ::getrandom(bytes, sizeof bytes, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    // 248 = 4 x 62: the bytes above it are dropped, so every character is
    // equally likely.
    for (ssize_t i = 0; i < got && filled < n; ++i)
      if (bytes[i] < 248)
        out[filled++] = kAlphabet[bytes[i] % 62];
  }
  return true;
}

// One candidate name: stem + random characters + suffix.
HResult fswTemporaryCandidate(const char* stem, const char* suffix, std::string* path)
{
  char random[FSW_TEMPORARY_RANDOM_LENGTH];
  if (!fswRandomCharacters(random, sizeof random))
    return FSW_E_FAILURE;
  try {
    path->assign(stem);
    path->append(random, sizeof random);
    path->append(suffix);
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  return FSW_OK;
}

// --- Temporaries and their writers ---------------------------------------------
//
// A temporary's writer holds an exclusive flock on it from the moment it is
// made for as long as its descriptor stays open (a commit renames it before
// it closes it), so a sweep of leftovers (fsw_removeTemporaries) tells the
// temporary of a writer that is gone (no lock: it died, or closed it
// without a rename) from one still being written, by this process or
// another. A sweep removes a temporary only while it holds that lock
// itself; a writer that finds its new file locked, or already removed when
// it gets the lock, met a sweep that took the file for a leftover in the
// moment between its making and its lock, and makes another. Where the file
// system keeps no locks (flock answers ENOLCK, EOPNOTSUPP, ENOSYS or
// EINVAL) a temporary goes without one, and a sweep removes it as a
// leftover, as it cannot ask.

// Takes the writer's lock on the new temporary open as fd. False when a
// sweep took the file for a leftover before the lock was held here: the
// caller closes it (the sweep removes it) and makes another.
bool fswClaimTemporary(int fd)
{
  int locked;
  do
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0)
    return errno != EWOULDBLOCK;  // locked: a sweep holds it
  struct stat st;
  return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

enum class FswTemporaryWriter { Alive, Gone, NotThere };

// Whether the writer of the temporary at path (in the folder open as dir,
// AT_FDCWD: the working folder) is alive (it holds its lock) or gone. Gone:
// *held receives a descriptor holding the lock, to be closed once the
// temporary is removed (-1 where no lock could be asked: a link or anything
// else than a regular file, an entry its owner may not read, a file system
// without locks: a leftover as ever). NotThere: the name holds nothing, or
// no longer the file that was locked (renamed into place).
FswTemporaryWriter fswTemporaryWriter(int dir, const char* path, int* held)
{
  *held = -1;
  int fd;
  do
    fd = ::openat(dir, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ENOENT ? FswTemporaryWriter::NotThere : FswTemporaryWriter::Gone;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FswTemporaryWriter::Gone;
  }
  int locked;
  do
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const bool alive = errno == EWOULDBLOCK;
    ::close(fd);
    return alive ? FswTemporaryWriter::Alive : FswTemporaryWriter::Gone;
  }
  struct stat now;
  if (::fstatat(dir, path, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    ::close(fd);
    return FswTemporaryWriter::NotThere;
  }
  *held = fd;
  return FswTemporaryWriter::Gone;
}

}  // namespace

// Creates the file of fsw_createTemporary with its permission bits mode
// (less the umask) from the start, its writer's lock held (the fault step,
// when one is wanted, is the caller's). *fdOut receives a descriptor open
// for reading and writing; *path the name made. dir: the folder the name
// is made in, open (AT_FDCWD: by the whole path); nameAt: where the name in
// that folder begins in *path (0 for AT_FDCWD).
HResult fswCreateTemporaryFd(const char* stem, const char* suffix, std::string* path, int* fdOut,
                             bool countStep, mode_t mode, int dir, std::size_t nameAt)
{
  constexpr int kFswTemporaryTries = 16;
  for (int attempt = 0; attempt < kFswTemporaryTries; ++attempt) {
    HResult r = fswTemporaryCandidate(stem, suffix, path);
    if (hlib_failed(r))
      return r;
    if (countStep && attempt == 0) {
      r = fswFaultStep(FSW_STEP_CREATE, path->c_str());
      if (hlib_failed(r))
        return r;
    }
    int fd;
    do
      fd = ::openat(dir, path->c_str() + nameAt, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if (fswClaimTemporary(fd)) {
        *fdOut = fd;
        return FSW_OK;
      }
      ::close(fd);
      continue;
    }
    if (errno != EEXIST)
      return fswLastError();
  }
  return FSW_E_EXISTS;
}

// ---------------------------------------------------------------------------
// Temporary files

static HResult fswCreateTemporaryStep(fsw_handle* handle, std::string* path, const char* stem, const char* suffix,
                            unsigned mode)
{
  if (handle)
    *handle = FSW_NO_FILE;
  if (!handle || !path || !stem || !suffix || (mode & ~0777u) != 0)
    return FSW_E_BAD_ARGUMENT;
  path->clear();
  HResult r = fsw_checkPath(stem);
  if (hlib_succeeded(r))
    r = fsw_checkPath(suffix);
  if (hlib_failed(r))
    return r;
  int fd = -1;
  r = fswCreateTemporaryFd(stem, suffix, path, &fd, true, static_cast<mode_t>(mode));
  if (hlib_failed(r)) {
    path->clear();
    return r;
  }
  fswFaultMarkFd(fd, path->c_str());
  *handle = fd;
  return FSW_OK;
}

HResult fsw_createTemporary(fsw_handle* handle, std::string* path, const char* stem, const char* suffix,
                            unsigned mode)
{
  const FswStep step("fsw_createTemporary");
  return step.done(fswCreateTemporaryStep(handle, path, stem, suffix, mode), stem);
}

static HResult fswCreateTemporaryDirStep(std::string* path, const char* stem, const char* suffix, unsigned mode)
{
  if (!path || !stem || !suffix || (mode & ~0777u) != 0)
    return FSW_E_BAD_ARGUMENT;
  path->clear();
  HResult r = fsw_checkPath(stem);
  if (hlib_succeeded(r))
    r = fsw_checkPath(suffix);
  if (hlib_failed(r))
    return r;
  constexpr int kFswTemporaryTries = 16;
  for (int attempt = 0; attempt < kFswTemporaryTries; ++attempt) {
    r = fswTemporaryCandidate(stem, suffix, path);
    if (hlib_succeeded(r) && attempt == 0)
      r = fswFaultStep(FSW_STEP_DIRECTORY, path->c_str());
    if (hlib_failed(r))
      break;
    if (::mkdir(path->c_str(), static_cast<mode_t>(mode)) == 0)
      return FSW_OK;
    if (errno != EEXIST) {
      r = fswLastError();
      break;
    }
    r = FSW_E_EXISTS;
  }
  path->clear();
  return r;
}

HResult fsw_createTemporaryDir(std::string* path, const char* stem, const char* suffix, unsigned mode)
{
  const FswStep step("fsw_createTemporaryDir");
  return step.done(fswCreateTemporaryDirStep(path, stem, suffix, mode), stem);
}

bool fsw_isTemporaryName(const char* name, const char* stemName, const char* suffix)
{
  if (!name || !stemName || !suffix)
    return false;
  const std::size_t n = std::strlen(name);
  const std::size_t head = std::strlen(stemName);
  const std::size_t tail = std::strlen(suffix);
  if (n != head + FSW_TEMPORARY_RANDOM_LENGTH + tail || std::strncmp(name, stemName, head) != 0 ||
      std::strcmp(name + head + FSW_TEMPORARY_RANDOM_LENGTH, suffix) != 0)
    return false;
  for (std::size_t i = head; i < head + FSW_TEMPORARY_RANDOM_LENGTH; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      return false;
  }
  return true;
}

// Removes the temporary name in the folder open as dir (AT_FDCWD: name is
// its path) (a file or a link, never a folder) when its writer is gone,
// while its lock is held here (see "Temporaries and their writers"); one
// whose writer lives, or nothing there, is left: FSW_OK. path: its whole
// path.
HResult fswRemoveIfWriterGone(int dir, const char* name, const char* path)
{
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return FSW_OK;
  int held = -1;
  if (fswTemporaryWriter(dir, name, &held) != FswTemporaryWriter::Gone)
    return FSW_OK;
  // Temporaries are the program's own: one that took a read-only file's
  // mode before a crash cut its copy short goes as well.
  const HResult r = fswDeleteStepAt(dir, name, path, false);
  if (held >= 0)
    ::close(held);
  return r == FSW_E_NOT_FOUND ? FSW_OK : r;
}

static HResult fswRemoveTemporariesStep(const char* stem, const char* suffix)
{
  if (!stem || !suffix)
    return FSW_E_BAD_ARGUMENT;
  HResult r = fsw_checkPath(stem);
  if (hlib_failed(r))
    return r;
  std::string folder;
  const char* stemName = stem;
  try {
    const char* slash = std::strrchr(stem, '/');
    if (slash) {
      folder.assign(stem, static_cast<std::size_t>(slash - stem));
      if (folder.empty())
        folder = "/";
      stemName = slash + 1;
    } else {
      folder = ".";
    }
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return errno == ENOENT || errno == ENOTDIR ? FSW_OK : fswLastError();
  std::vector<std::string> found;
  try {
    for (const struct dirent* entry = ::readdir(dir); entry; entry = ::readdir(dir))
      if (fsw_isTemporaryName(entry->d_name, stemName, suffix))
        found.emplace_back(entry->d_name);
  } catch (const std::bad_alloc&) {
    ::closedir(dir);
    return FSW_E_OUT_OF_MEMORY;
  }
  ::closedir(dir);
  HResult first = FSW_OK;
  std::string path;
  for (const std::string& name : found) {
    if (!fswJoin(&path, folder.c_str(), name.c_str()))
      continue;
    r = fswRemoveIfWriterGone(AT_FDCWD, path.c_str(), path.c_str());
    if (hlib_failed(r) && first == FSW_OK)
      first = r;
  }
  return first;
}

HResult fsw_removeTemporaries(const char* stem, const char* suffix)
{
  const FswStep step("fsw_removeTemporaries");
  return step.done(fswRemoveTemporariesStep(stem, suffix), stem);
}

static HResult fswRemoveLeftoverTemporaryStep(const char* path)
{
  const HResult r = fsw_checkPath(path);
  return hlib_failed(r) ? r : fswRemoveIfWriterGone(AT_FDCWD, path, path);
}

HResult fsw_removeLeftoverTemporary(const char* path)
{
  const FswStep step("fsw_removeLeftoverTemporary");
  return step.done(fswRemoveLeftoverTemporaryStep(path), path);
}

static HResult fswCommitTemporaryStep(fsw_handle* handle, const char* temporary, const char* target)
{
  HResult r = (!temporary || !target) ? FSW_E_BAD_ARGUMENT : fsw_giveTargetMode(handle, target);
  if (hlib_succeeded(r))
    r = fsw_flush(handle);
  // Renamed while still open: its writer's lock keeps a sweep of another
  // save off it until it stands at target. Its data is flushed, so nothing
  // is left for the close to fail on.
  if (hlib_succeeded(r))
    r = fsw_move(temporary, target);
  // The temporary may have taken a read-only target's mode: it is the
  // caller's own file, removed whatever its mode.
  if (hlib_failed(r) && temporary)
    (void)fsw_deleteName(temporary);
  if (handle && *handle != FSW_NO_FILE) {
    (void)fsw_close(handle);
    *handle = FSW_NO_FILE;
  }
  if (hlib_failed(r))
    return r;
  (void)fsw_flushDirOf(target);
  return FSW_OK;
}

HResult fsw_commitTemporary(fsw_handle* handle, const char* temporary, const char* target)
{
  const FswStep step("fsw_commitTemporary");
  return step.done(fswCommitTemporaryStep(handle, temporary, target), target, temporary);
}
