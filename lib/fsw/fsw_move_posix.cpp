// Moves, renames and second names (fsw_move, fsw_moveNoReplace,
// fsw_moveOver, fsw_link), with the ways of file systems that can neither
// rename without replacing nor link, and deletes (fsw_deleteFile,
// fsw_deleteName, and the delete in a held folder the other parts share).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_nomodes_p.h"
#include "fsw_posix_p.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// rename(2): FSW_OK, FSW_E_NOT_SAME_DEVICE (nothing moved) across file
// systems, else the failure. Replaces what stands at destination.
HResult fswPlainRename(const char* source, const char* destination)
{
  if (::rename(source, destination) == 0)
    return FSW_OK;
  return errno == EXDEV ? FSW_E_NOT_SAME_DEVICE : fswLastError();
}

// link(2) refused because the file system keeps no second names (FAT and
// exFAT, also through FUSE; shares).
bool fswHasNoSecondNames(int error)
{
  return fswIsNoModesError(error) || error == EMLINK;
}

// The part of a rename or a link after the common checks; from: what stands
// at source (never following a link).
using FswTwoNameStep = HResult (*)(const char* source, const char* destination, const struct stat& from);

// Runs a rename or a link as the step name: both names well-formed and
// something at source first, then body.
HResult fswRunTwoNameStep(const char* name, FswTwoNameStep body, const char* source, const char* destination)
{
  const FswStep step(name);
  HResult r = fswCheckPathPair(source, destination);
  struct stat from {};
  if (hlib_succeeded(r) && ::lstat(source, &from) != 0)
    r = fswLastError();
  if (hlib_succeeded(r))
    r = body(source, destination, from);
  return step.done(r, destination, source);
}

HResult fswMoveStep(const char* source, const char* destination, const struct stat& from)
{
  struct stat to;
  if (::lstat(destination, &to) == 0 && !(to.st_dev == from.st_dev && to.st_ino == from.st_ino)) {
    // An existing directory is never replaced, nor a read-only file.
    if (S_ISDIR(to.st_mode) || (S_ISREG(to.st_mode) && fswModeIsReadOnly(to.st_mode)))
      return FSW_E_ACCESS_DENIED;
  }

  HResult r = fswFaultStep(FSW_STEP_RENAME, source, destination);
  // A file system mounted between the two names (the fault plan's stand-in
  // for one) takes the same way as the kernel's EXDEV.
  if (hlib_failed(r) && r != FSW_E_NOT_SAME_DEVICE)
    return r;
  if (hlib_succeeded(r))
    r = fswPlainRename(source, destination);
  if (r == FSW_E_NOT_SAME_DEVICE && S_ISREG(from.st_mode)) {
    // Across file systems a file is copied (its data and its new name on
    // the disk before anything else happens), then the source deleted and
    // that deletion flushed: a power cut at any moment leaves the file
    // whole at one name or at both, never at neither.
    r = fsw_copyFile(source, destination);
    if (hlib_succeeded(r))
      r = fsw_deleteFile(source);
    if (hlib_succeeded(r))
      (void)fsw_flushDirOf(source);
    return r;
  }
  if (r == FSW_E_ACCESS_DENIED) {
    int attributes = 0;
    if (hlib_succeeded(fsw_getAttributes(&attributes, destination)) &&
        (attributes == FSW_ATTR_NORMAL ||
         (attributes & (FSW_ATTR_READONLY | FSW_ATTR_HIDDEN | FSW_ATTR_SYSTEM | FSW_ATTR_DIRECTORY)) == 0))
      r = FSW_E_BUSY;
  }
  return r;
}

HResult fswMoveNoReplaceStep(const char* source, const char* destination, const struct stat& from)
{
  struct stat to;
  if (::lstat(destination, &to) == 0)
    return FSW_E_EXISTS;
  const HResult r = fswFaultStep(FSW_STEP_RENAME, source, destination);
  if (hlib_failed(r))
    return r;
  // The kernel refuses an existing destination itself, so a file created
  // between the check above and the rename is never replaced.
  int error = fswFileSystemRefusal(FswFileSystemCall::ExclusiveRename, destination);
  if (error == 0) {
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0)
      return FSW_OK;
    error = errno;
  }
  if (error == EEXIST)
    return FSW_E_EXISTS;
  if (error == EXDEV)
    return FSW_E_NOT_SAME_DEVICE;
  if (error != EINVAL && error != ENOSYS)
    return fswErrorOf(error);
  // A file system without the exclusive rename: a file gets a second name
  // (which fails when the destination exists) and loses its first one.
  if (S_ISREG(from.st_mode)) {
    int linkError = fswFileSystemRefusal(FswFileSystemCall::SecondName, destination);
    if (linkError == 0)
      linkError = ::link(source, destination) == 0 ? 0 : errno;
    if (linkError == 0) {
      if (::unlink(source) != 0) {
        const int unlinkError = errno;
        (void)::unlink(destination);
        return fswErrorOf(unlinkError);
      }
      return FSW_OK;
    }
    if (linkError == EEXIST)
      return FSW_E_EXISTS;
    if (linkError == EXDEV)
      return FSW_E_NOT_SAME_DEVICE;
    if (!fswHasNoSecondNames(linkError))
      return fswErrorOf(linkError);
    // Nor second names (FAT and exFAT through FUSE): a plain rename below.
  }
  // Neither an exclusive rename nor a second name: the destination is
  // looked at right before a rename that would replace it. What remains is
  // the moment between the two: an entry that another program makes under
  // the destination name in it is replaced (a folder only by a folder that
  // is empty). The program's own callers name destinations nobody else
  // writes (a kept-aside name, a staged file's target whose original the
  // journal has kept aside already), so only a stranger's file made in that
  // moment could be lost there.
  if (::lstat(destination, &to) == 0)
    return FSW_E_EXISTS;
  return fswPlainRename(source, destination);
}

HResult fswMoveOverStep(const char* source, const char* destination, const struct stat& from)
{
  if (S_ISDIR(from.st_mode))
    return FSW_E_ACCESS_DENIED;
  struct stat to;
  if (::lstat(destination, &to) == 0 && S_ISDIR(to.st_mode))
    return FSW_E_ACCESS_DENIED;
  const HResult r = fswFaultStep(FSW_STEP_RENAME, source, destination);
  return hlib_failed(r) ? r : fswPlainRename(source, destination);
}

HResult fswLinkStep(const char* existing, const char* destination, const struct stat& st)
{
  if (!S_ISREG(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  const HResult r = fswFaultStep(FSW_STEP_CREATE, destination);
  if (hlib_failed(r))
    return r;
  int error = fswFileSystemRefusal(FswFileSystemCall::SecondName, destination);
  if (error == 0) {
    // linkat without AT_SYMLINK_FOLLOW links the entry itself.
    if (::linkat(AT_FDCWD, existing, AT_FDCWD, destination, 0) == 0)
      return FSW_OK;
    error = errno;
  }
  switch (error) {
  case EEXIST:
    return FSW_E_EXISTS;
  case EXDEV:
    return FSW_E_NOT_SAME_DEVICE;
  default:
    if (fswHasNoSecondNames(error)) {
      fswNoteCause(error);
      return FSW_E_ACCESS_DENIED;
    }
    return fswErrorOf(error);
  }
}

}  // namespace

HResult fsw_move(const char* source, const char* destination)
{
  return fswRunTwoNameStep("fsw_move", fswMoveStep, source, destination);
}

HResult fsw_moveNoReplace(const char* source, const char* destination)
{
  return fswRunTwoNameStep("fsw_moveNoReplace", fswMoveNoReplaceStep, source, destination);
}

HResult fsw_moveOver(const char* source, const char* destination)
{
  return fswRunTwoNameStep("fsw_moveOver", fswMoveOverStep, source, destination);
}

HResult fsw_link(const char* existing, const char* destination)
{
  return fswRunTwoNameStep("fsw_link", fswLinkStep, existing, destination);
}

// Deletes the entry name in the folder open as dir (a file or a link, never
// a folder); path: its whole path, for the fault injection. keepReadOnly: a
// regular file without write permission is refused (FSW_E_ACCESS_DENIED).
HResult fswDeleteStepAt(int dir, const char* name, const char* path, bool keepReadOnly)
{
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return fswLastError();
  if (S_ISDIR(st.st_mode) || (keepReadOnly && S_ISREG(st.st_mode) && fswModeIsReadOnly(st.st_mode)))
    return FSW_E_ACCESS_DENIED;
  const HResult fault = fswFaultStep(FSW_STEP_DELETE, path);
  if (hlib_failed(fault))
    return fault;
  return ::unlinkat(dir, name, 0) == 0 ? FSW_OK : fswLastError();
}

namespace {

// The same by path.
HResult fswDeleteStep(const char* path, bool keepReadOnly)
{
  return fswDeleteStepAt(AT_FDCWD, path, path, keepReadOnly);
}

}  // namespace

HResult fsw_deleteFile(const char* path)
{
  const FswStep step("fsw_deleteFile");
  return step.done(fswDeleteStep(path, true), path);
}

HResult fsw_deleteName(const char* path)
{
  const FswStep step("fsw_deleteName");
  return step.done(fswDeleteStep(path, false), path);
}
