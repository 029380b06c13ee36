// Folders and trees: making and removing folders (one, a tree, the
// program's own tree whatever its read-only flags), copying a tree, and the
// enumeration of a folder ("." and ".." first).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_posix_p.h"
#include "hlib_debug.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// A directory record is valid while its tag holds this value; fsw_closeDir
// clears it before freeing, so a stale record is refused rather than used.
constexpr std::uint32_t kFswDirTag = 0x46535744u;  // "FSWD"

struct fsw_dir
{
  std::uint32_t tag = 0;
  DIR* dir = nullptr;
  int pending = 0;  // 0: "." comes next, 1: "..", 2: entries of the directory
  bool hasCurrent = false;
  char current[NAME_MAX + 1] = {};
};

namespace {

// The longest path fsw_makeDirTree takes: the system's (PATH_MAX less its
// terminating zero), so that a data or temporary folder deep below a long
// home path works.
constexpr std::size_t kFswMaxTreePath = PATH_MAX - 1;

// Empty text or a drive prefix such as "C:": accepted by the directory
// functions without touching the disk.
bool fswIsBareDrive(const char* path)
{
  const std::size_t n = std::strlen(path);
  if (n == 0)
    return true;
  const char c = path[0];
  return n == 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

bool fswIsDotEntry(const char* name)
{
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Moves the record to its next entry: "." and ".." first, then the entries
// of the directory without its own "." and "..".
void fswAdvance(fsw_dir* record)
{
  if (record->pending == 0) {
    std::strcpy(record->current, ".");
    record->pending = 1;
    record->hasCurrent = true;
    return;
  }
  if (record->pending == 1) {
    std::strcpy(record->current, "..");
    record->pending = 2;
    record->hasCurrent = true;
    return;
  }
  for (;;) {
    const struct dirent* entry = ::readdir(record->dir);
    if (!entry) {
      record->hasCurrent = false;
      record->current[0] = '\0';
      return;
    }
    if (fswIsDotEntry(entry->d_name))
      continue;
    const std::size_t n = ::strnlen(entry->d_name, NAME_MAX);
    std::memcpy(record->current, entry->d_name, n);
    record->current[n] = '\0';
    record->hasCurrent = true;
    return;
  }
}

bool fswValidRecord(const fsw_dir* record)
{
  return record && record->tag == kFswDirTag;
}

// Reads the next name of an enumeration into *name. Answers FSW_OK with a
// name, FSW_E_NOT_FOUND at the end, or FSW_E_INVALID_NAME after logging a
// failure (caller names its function in the log lines).
enum class FswWalker { CopyDir, RemoveDir };

HResult fswNextName(fsw_dir* record, std::string* name, FswWalker who)
{
  int size = 0;
  HResult r = fsw_getDirEntryNameSize(record, &size);
  if (r == FSW_E_NOT_FOUND)
    return r;
  if (hlib_failed(r) || size <= 0) {
    if (who == FswWalker::CopyDir)
      H_LOG("[E] fsw_copyDir - cannot get a directory entry size!\n");
    else
      H_LOG("[E] fsw_removeDir - cannot get a directory entry size!\n");
    return FSW_E_INVALID_NAME;
  }
  try {
    name->assign(static_cast<std::size_t>(size), '\0');
  } catch (const std::bad_alloc&) {
    if (who == FswWalker::CopyDir)
      H_LOG("[E] fsw_copyDir - cannot allocate buffer memory!\n");
    else
      H_LOG("[E] fsw_removeDir - cannot allocate buffer memory!\n");
    return FSW_E_INVALID_NAME;
  }
  r = fsw_readDir(record, &(*name)[0], static_cast<std::uint32_t>(size));
  if (r == FSW_E_NOT_FOUND)
    return r;
  if (hlib_failed(r)) {
    if (who == FswWalker::CopyDir)
      H_LOG("[E] fsw_copyDir - cannot read a directory entry!\n");
    else
      H_LOG("[E] fsw_removeDir - cannot read a directory entry!\n");
    return FSW_E_INVALID_NAME;
  }
  name->resize(std::strlen(name->c_str()));
  return FSW_OK;
}

// True when the real path of inner is outer or lies below it.
bool fswIsSameOrInside(const char* inner, const char* outer)
{
  char* innerReal = ::realpath(inner, nullptr);
  char* outerReal = ::realpath(outer, nullptr);
  bool inside = false;
  if (innerReal && outerReal) {
    const std::size_t n = std::strlen(outerReal);
    inside = std::strncmp(innerReal, outerReal, n) == 0 &&
             (innerReal[n] == '\0' || innerReal[n] == '/' || (n == 1 && outerReal[0] == '/'));
  }
  std::free(innerReal);
  std::free(outerReal);
  return inside;
}

}  // namespace

// ---------------------------------------------------------------------------
// Directories

static HResult fswMakeDirStep(const char* path, unsigned mode)
{
  if ((mode & ~0777u) != 0)
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  if (fswIsBareDrive(path))
    return FSW_OK;
  const HResult fault = fswFaultStep(FSW_STEP_DIRECTORY, path);
  if (hlib_failed(fault))
    return fault;
  return ::mkdir(path, static_cast<mode_t>(mode)) == 0 ? FSW_OK : fswLastError();
}

HResult fsw_makeDir(const char* path, unsigned mode)
{
  const FswStep step("fsw_makeDir");
  return step.done(fswMakeDirStep(path, mode), path);
}

static HResult fswMakeDirTreeStep(const char* path)
{
  if (!path)
    return FSW_E_BAD_ARGUMENT;
  const std::size_t length = std::strlen(path);
  if (length > kFswMaxTreePath) {
    H_DBGBRK();
    return FSW_E_INVALID_NAME;
  }
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  std::string prefix(path, length);
  for (std::size_t i = 0; i < length; ++i) {
    if (prefix[i] != '/')
      continue;
    prefix[i] = '\0';
    r = fsw_makeDir(prefix.c_str());
    prefix[i] = '/';
    if (r != FSW_OK && r != FSW_E_EXISTS)
      return FSW_E_INVALID_NAME;
  }
  r = fsw_makeDir(path);
  if (r == FSW_E_EXISTS) {
    // An existing name only counts when it is a directory.
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode))
      return FSW_OK;
    return FSW_E_INVALID_NAME;
  }
  return r == FSW_OK ? FSW_OK : FSW_E_INVALID_NAME;
}

HResult fsw_makeDirTree(const char* path)
{
  const FswStep step("fsw_makeDirTree");
  return step.done(fswMakeDirTreeStep(path), path);
}

static HResult fswRemoveEmptyDirStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  r = fswFaultStep(FSW_STEP_DIRECTORY, path);
  if (hlib_failed(r))
    return r;
  return ::rmdir(path) == 0 ? FSW_OK : fswLastError();
}

HResult fsw_removeEmptyDir(const char* path)
{
  const FswStep step("fsw_removeEmptyDir");
  return step.done(fswRemoveEmptyDirStep(path), path);
}

namespace {

// fsw_removeDir's walk; whole: read-only files and folders are made writable
// first (fsw_removeOwnTree).
HResult fswRemoveTree(const char* path, bool whole)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  // A link to a directory is never entered: removing "its" contents would
  // delete files that live elsewhere.
  struct stat self;
  if (::lstat(path, &self) == 0 && S_ISLNK(self.st_mode))
    return FSW_E_INVALID_NAME;
  // A read-only folder keeps its entries: its own write permission first.
  if (whole && S_ISDIR(self.st_mode) && fswModeIsReadOnly(self.st_mode) &&
      hlib_failed(fsw_setAttributes(FSW_ATTR_NORMAL, path)))
    return FSW_E_INVALID_NAME;

  fsw_dir* record = nullptr;
  if (hlib_failed(fsw_openDir(&record, path)))
    return FSW_E_NOT_FOUND;

  bool failed = false;
  std::string name;
  std::string child;
  for (;;) {
    r = fswNextName(record, &name, FswWalker::RemoveDir);
    if (r == FSW_E_NOT_FOUND)
      break;
    if (hlib_failed(r)) {
      failed = true;
      break;
    }
    if (fswIsDotEntry(name.c_str()))
      continue;
    struct stat st;
    if (name.empty() || !fswJoin(&child, path, name.c_str()) || ::lstat(child.c_str(), &st) != 0) {
      (void)fsw_closeDir(record);
      return FSW_E_INVALID_NAME;
    }
    if (whole && S_ISREG(st.st_mode) && fswModeIsReadOnly(st.st_mode) &&
        hlib_failed(fsw_setAttributes(FSW_ATTR_NORMAL, child.c_str()))) {
      (void)fsw_closeDir(record);
      return FSW_E_INVALID_NAME;
    }
    r = S_ISDIR(st.st_mode) ? fswRemoveTree(child.c_str(), whole) : fsw_deleteFile(child.c_str());
    if (hlib_failed(r)) {
      (void)fsw_closeDir(record);
      return FSW_E_INVALID_NAME;
    }
  }
  if (hlib_failed(fsw_closeDir(record)))
    failed = true;
  if (hlib_failed(fsw_removeEmptyDir(path)))
    failed = true;
  return failed ? FSW_E_INVALID_NAME : FSW_OK;
}

}  // namespace

static HResult fswRemoveDirStep(const char* path, bool recursive)
{
  if (!path)
    return FSW_E_BAD_ARGUMENT;
  if (!recursive)
    return fsw_removeEmptyDir(path);
  return fswRemoveTree(path, false);
}

HResult fsw_removeDir(const char* path, bool recursive)
{
  const FswStep step("fsw_removeDir");
  return step.done(fswRemoveDirStep(path, recursive), path);
}

static HResult fswRemoveOwnTreeStep(const char* path)
{
  if (!path)
    return FSW_E_BAD_ARGUMENT;
  return fswRemoveTree(path, true);
}

HResult fsw_removeOwnTree(const char* path)
{
  const FswStep step("fsw_removeOwnTree");
  return step.done(fswRemoveOwnTreeStep(path), path);
}

static HResult fswCopyDirStep(const char* source, const char* destination)
{
  HResult r = fswCheckPathPair(source, destination);
  if (hlib_failed(r))
    return r;
  if (hlib_failed(fsw_makeDirTree(destination)))
    return FSW_E_NOT_FOUND;
  // Copying a tree into itself would never end.
  if (fswIsSameOrInside(destination, source))
    return FSW_E_INVALID_NAME;

  fsw_dir* record = nullptr;
  if (hlib_failed(fsw_openDir(&record, source)))
    return FSW_E_NOT_FOUND;

  bool failed = false;
  std::string name;
  std::string from;
  std::string to;
  for (;;) {
    r = fswNextName(record, &name, FswWalker::CopyDir);
    if (r == FSW_E_NOT_FOUND)
      break;
    if (hlib_failed(r)) {
      failed = true;
      break;
    }
    if (fswIsDotEntry(name.c_str()))
      continue;
    // Names come from the enumeration: never empty, never "." or "..", never
    // holding '/', so every target stays inside the destination.
    struct stat st;
    if (name.empty() || !fswJoin(&from, source, name.c_str()) || !fswJoin(&to, destination, name.c_str()) ||
        ::lstat(from.c_str(), &st) != 0) {
      failed = true;
      break;
    }
    if (S_ISDIR(st.st_mode))
      r = fsw_copyDir(from.c_str(), to.c_str());
    else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
      r = fsw_copyFile(from.c_str(), to.c_str());  // a link is copied as the file it names
    else
      r = FSW_E_ACCESS_DENIED;  // pipes, sockets and devices are not copied
    if (hlib_failed(r)) {
      failed = true;
      break;
    }
  }
  if (hlib_failed(fsw_closeDir(record)))
    failed = true;
  return failed ? FSW_E_INVALID_NAME : FSW_OK;
}

HResult fsw_copyDir(const char* source, const char* destination)
{
  const FswStep step("fsw_copyDir");
  return step.done(fswCopyDirStep(source, destination), destination, source);
}

HResult fsw_openDir(fsw_dir** record, const char* path)
{
  if (!record || !path)
    return FSW_E_BAD_ARGUMENT;
  *record = nullptr;
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  DIR* dir = ::opendir(path);
  if (!dir)
    return fswLastError();
  fsw_dir* made = new (std::nothrow) fsw_dir;
  if (!made) {
    ::closedir(dir);
    return FSW_E_OUT_OF_MEMORY;
  }
  made->tag = kFswDirTag;
  made->dir = dir;
  fswAdvance(made);
  *record = made;
  return FSW_OK;
}

HResult fsw_getDirEntryNameSize(fsw_dir* record, int* size)
{
  if (!fswValidRecord(record))
    return FSW_E_INVALID_HANDLE;
  if (!size)
    return FSW_E_BAD_ARGUMENT;
  if (!record->hasCurrent)
    return FSW_E_NOT_FOUND;
  *size = static_cast<int>(std::strlen(record->current) + 1);
  return FSW_OK;
}

HResult fsw_readDir(fsw_dir* record, char* buffer, std::uint32_t size)
{
  if (!fswValidRecord(record))
    return FSW_E_INVALID_HANDLE;
  if (!buffer || size == 0)
    return FSW_E_BAD_ARGUMENT;
  if (!record->hasCurrent)
    return FSW_E_NOT_FOUND;
  const std::size_t n = std::strlen(record->current);
  HResult r = FSW_OK;
  if (n + 1 > size) {
    buffer[0] = '\0';
    r = FSW_E_NAME_TOO_LONG;
  } else {
    std::memcpy(buffer, record->current, n + 1);
  }
  fswAdvance(record);
  return r;
}

HResult fsw_closeDir(fsw_dir* record)
{
  if (!fswValidRecord(record))
    return FSW_E_INVALID_HANDLE;
  record->tag = 0;
  const HResult r = ::closedir(record->dir) == 0 ? FSW_OK : fswLastError();
  delete record;
  return r;
}
