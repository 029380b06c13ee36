#include "fsw.h"

#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_nomodes_p.h"
#include "hlib_debug.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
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

constexpr std::size_t kFswMaxTreePath = 260;
// The name of a copy's temporary file begins so (fsw_copyFile).
constexpr const char* kFswCopyStem = FSW_COPY_TEMPORARY_STEM;

#if ZV_FAULT_INJECTION
// Handles opened for writing under the installed plan's prefix: their writes
// and flushes are steps of the plan. Indexed by descriptor; larger
// descriptors always count.
constexpr int kFswFaultFdSlots = 4096;
std::atomic<unsigned char> g_fswFaultFd[kFswFaultFdSlots];

void fswFaultMarkFd(int fd, const char* path)
{
  if (fd < 0 || fd >= kFswFaultFdSlots)
    return;
  if (!path || !fswFaultPlanNow()) {
    g_fswFaultFd[fd].store(0, std::memory_order_relaxed);
    return;
  }
  FswFaultPlanUse use;
  g_fswFaultFd[fd].store(use.plan() && fswFaultPathMatches(use.plan(), path) ? 1 : 0, std::memory_order_relaxed);
}

HResult fswFaultHandleStep(unsigned kind, int fd)
{
  if (!fswFaultPlanNow())
    return FSW_OK;
  if (fd >= 0 && fd < kFswFaultFdSlots && g_fswFaultFd[fd].load(std::memory_order_relaxed) == 0)
    return FSW_OK;
  FswFaultPlanUse use;
  return use.plan() ? fswFaultStepSlow(use.plan(), kind, nullptr, nullptr) : FSW_OK;
}
#else
inline void fswFaultMarkFd(int, const char*) {}
inline HResult fswFaultHandleStep(unsigned, int)
{
  return FSW_OK;
}
#endif

constexpr int kFswOpenFlagMask = FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_OPEN_EXISTING | FSW_OPEN_ALWAYS | FSW_CREATE_ALWAYS;

bool fswModeIsReadOnly(mode_t mode)
{
  return (mode & S_IWUSR) == 0;
}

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

// The last name of path (trailing slashes ignored) begins with '.' and is
// neither "." nor "..".
bool fswIsHiddenName(const char* path)
{
  std::size_t end = std::strlen(path);
  while (end > 1 && path[end - 1] == '/')
    --end;
  std::size_t begin = end;
  while (begin > 0 && path[begin - 1] != '/')
    --begin;
  const std::size_t n = end - begin;
  if (n == 0 || path[begin] != '.')
    return false;
  return !(n == 1 || (n == 2 && path[begin + 1] == '.'));
}

bool fswIsDotEntry(const char* name)
{
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Checks a handle value: FSW_E_BAD_ARGUMENT for null or FSW_NO_FILE,
// FSW_E_INVALID_HANDLE for a value that cannot be a descriptor.
HResult fswHandleToFd(const fsw_handle* handle, int* fd)
{
  if (!handle || *handle == FSW_NO_FILE)
    return FSW_E_BAD_ARGUMENT;
  if (*handle < 0 || *handle > INT_MAX)
    return FSW_E_INVALID_HANDLE;
  *fd = static_cast<int>(*handle);
  return FSW_OK;
}

// Opens path for the given open(2) flags and accepts only a regular file:
// a directory answers FSW_E_ACCESS_DENIED like any other non-file, and the
// open never waits for the other end of a pipe.
HResult fswOpenRegular(const char* path, int openFlags, int* fdOut)
{
  int fd;
  do
    fd = ::open(path, openFlags | O_CLOEXEC | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == EISDIR ? FSW_E_ACCESS_DENIED : fswLastError();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const HResult r = fswLastError();
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return FSW_E_ACCESS_DENIED;
  }
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags >= 0)
    (void)::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  *fdOut = fd;
  return FSW_OK;
}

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

// Creates the file of fsw_createTemporary with its permission bits mode
// (less the umask) from the start, its writer's lock held (the fault step,
// when one is wanted, is the caller's). *fdOut receives a descriptor open
// for reading and writing; *path the name made. dir: the folder the name
// is made in, open (AT_FDCWD: by the whole path); nameAt: where the name in
// that folder begins in *path (0 for AT_FDCWD).
HResult fswCreateTemporaryFd(const char* stem, const char* suffix, std::string* path, int* fdOut,
                             bool countStep, mode_t mode, int dir = AT_FDCWD, std::size_t nameAt = 0)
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

// A file that exists without write permission cannot be replaced or
// written: FSW_E_ACCESS_DENIED. Directories answer FSW_E_ACCESS_DENIED too.
HResult fswCheckReplaceable(const char* path)
{
  struct stat st;
  if (::lstat(path, &st) != 0)
    return FSW_OK;  // missing: nothing to replace
  if (S_ISDIR(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  if (S_ISREG(st.st_mode) && fswModeIsReadOnly(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  return FSW_OK;
}

HResult fswReadAll(int fd, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* count)
{
  std::uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      *count = done;
      return fswLastError();
    }
    if (n == 0)
      break;
    done += static_cast<std::uint32_t>(n);
  }
  *count = done;
  return FSW_OK;
}

HResult fswWriteAll(int fd, const std::uint8_t* buffer, std::uint32_t size, std::uint32_t* count)
{
  std::uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      *count = done;
      return fswLastError();
    }
    if (n == 0) {
      // A write that takes nothing and names no error would never end:
      // the device has no room for more.
      *count = done;
      return fswErrorOf(ENOSPC);
    }
    done += static_cast<std::uint32_t>(n);
  }
  *count = done;
  return FSW_OK;
}

// out = a + "/" + b; false when memory runs out.
bool fswJoin(std::string* out, const char* a, const char* b)
{
  try {
    out->assign(a);
    out->push_back('/');
    out->append(b);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Broken-down time to *out; false (out untouched) for a year outside
// 1601..30827.
bool fswFromTm(const struct tm& t, fsw_dateTime* out)
{
  const long year = long(t.tm_year) + 1900;
  if (year < 1601 || year > 30827)
    return false;
  out->year = static_cast<std::uint16_t>(year);
  out->month = static_cast<std::uint8_t>(t.tm_mon + 1);
  out->day = static_cast<std::uint8_t>(t.tm_mday);
  out->hour = static_cast<std::uint8_t>(t.tm_hour);
  out->minute = static_cast<std::uint8_t>(t.tm_min);
  out->second = static_cast<std::uint8_t>(t.tm_sec);
  return true;
}

bool fswToDateTime(const struct timespec& ts, fsw_dateTime* out)
{
  struct tm t;
  const time_t seconds = ts.tv_sec;
  return ::gmtime_r(&seconds, &t) && fswFromTm(t, out);
}

// Both paths given and well-formed (fsw_checkPath), source first.
HResult fswCheckPathPair(const char* source, const char* destination)
{
  if (!source || !destination)
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(source);
  if (hlib_failed(r))
    return r;
  return fsw_checkPath(destination);
}

bool fswIsValidDateTime(const fsw_dateTime& d)
{
  static const std::uint8_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1601 || d.year > 30827 || d.month < 1 || d.month > 12 || d.day < 1 || d.hour > 23 ||
      d.minute > 59 || d.second > 59)
    return false;
  if (d.day > kDays[d.month - 1])
    return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  return !(d.month == 2 && d.day == 29 && !leap);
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
// Errors and paths

HResult fsw_mapError(int errorNumber)
{
  switch (errorNumber) {
  case 0:
    return FSW_OK;
  case ENOENT:
  case ENOTDIR:
  case ENXIO:
  case ENODEV:
    return FSW_E_NOT_FOUND;
  case EEXIST:
    return FSW_E_EXISTS;
  case EBADF:
    return FSW_E_INVALID_HANDLE;
  case EILSEQ:
  case ELOOP:
    return FSW_E_INVALID_NAME;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return FSW_E_ACCESS_DENIED;
  case EBUSY:
  case ETXTBSY:
  case EAGAIN:
    return FSW_E_BUSY;
  case ENAMETOOLONG:
    return FSW_E_NAME_TOO_LONG;
  case EMFILE:
  case ENFILE:
    return FSW_E_TOO_MANY_OPEN_FILES;
  case EFBIG:
  case EOVERFLOW:
    return FSW_E_BEYOND_32_BITS;
  case ENOSPC:
  case EDQUOT:
    return FSW_E_DISK_FULL;
  case EFAULT:
    return FSW_E_MEMORY_DAMAGED;
  case ENOMEM:
    return FSW_E_OUT_OF_MEMORY;
  default:
    return FSW_E_FAILURE;
  }
}

HResult fsw_checkPath(const char* path)
{
  if (!path)
    return FSW_E_BAD_ARGUMENT;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  while (*p) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int follow;
    std::uint32_t cp;
    std::uint32_t minimum;
    if ((c & 0xE0) == 0xC0) {
      follow = 1;
      cp = c & 0x1F;
      minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      follow = 2;
      cp = c & 0x0F;
      minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      follow = 3;
      cp = c & 0x07;
      minimum = 0x10000;
    } else {
      return FSW_E_INVALID_NAME;
    }
    // A NUL among the continuation bytes fails the test, so nothing past the
    // end of the text is read.
    for (int i = 1; i <= follow; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return FSW_E_INVALID_NAME;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return FSW_E_INVALID_NAME;
    p += follow + 1;
  }
  return FSW_OK;
}

// ---------------------------------------------------------------------------
// Files

static HResult fswOpenStep(fsw_handle* handle, const char* path, int flags)
{
  if (!handle)
    return FSW_E_BAD_ARGUMENT;
  *handle = FSW_NO_FILE;
  if (!path || flags == 0 || (flags & ~kFswOpenFlagMask) != 0)
    return FSW_E_BAD_ARGUMENT;
  const bool read = (flags & FSW_OPEN_READ) != 0;
  const bool write = (flags & FSW_OPEN_WRITE) != 0;
  if (!read && !write)
    return FSW_E_BAD_ARGUMENT;
  int openFlags = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  if (write) {
    if (flags & FSW_CREATE_ALWAYS)
      openFlags |= O_CREAT | O_TRUNC;
    else if (flags & FSW_OPEN_ALWAYS)
      openFlags |= O_CREAT;
    else if (!(flags & FSW_OPEN_EXISTING))
      return FSW_E_BAD_ARGUMENT;
  }
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  if (write) {
    r = fswFaultStep(FSW_STEP_CREATE, path);
    if (hlib_failed(r))
      return r;
    r = fswCheckReplaceable(path);
    if (hlib_failed(r))
      return r;
  }
  int fd = -1;
  r = fswOpenRegular(path, openFlags, &fd);
  if (hlib_failed(r))
    return r;
  if (write)
    fswFaultMarkFd(fd, path);
  *handle = fd;
  return FSW_OK;
}

HResult fsw_open(fsw_handle* handle, const char* path, int flags)
{
  const FswStep step("fsw_open", (flags & FSW_OPEN_WRITE) != 0 ? FswStep::Kind::Changes : FswStep::Kind::Looks);
  return step.done(fswOpenStep(handle, path, flags), path);
}

static HResult fswCloseStep(fsw_handle* handle)
{
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  fswFaultMarkFd(fd, nullptr);
  return ::close(fd) == 0 ? FSW_OK : fswLastError();
}

HResult fsw_close(fsw_handle* handle)
{
  const FswStep step("fsw_close", FswStep::Kind::Looks);
  // The descriptor is closed (or was never one): its path is not asked.
  return step.done(fswCloseStep(handle), "");
}

static HResult fswReadStep(void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle)
{
  if (!buffer || !count)
    return FSW_E_BAD_ARGUMENT;
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  const HResult rr = fswReadAll(fd, static_cast<std::uint8_t*>(buffer), size, count);
  if (hlib_failed(rr))
    return rr;
  return *count == 0 ? FSW_END_OF_FILE : FSW_OK;
}

HResult fsw_read(void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle)
{
  const FswStep step("fsw_read", FswStep::Kind::Looks);
  return step.doneOnHandle(fswReadStep(buffer, count, size, handle), handle);
}

static HResult fswWriteStep(const void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle)
{
  if (!buffer || !count)
    return FSW_E_BAD_ARGUMENT;
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  *count = 0;
  const HResult fault = fswFaultHandleStep(FSW_STEP_WRITE, fd);
  if (hlib_failed(fault))
    return fault;
  return fswWriteAll(fd, static_cast<const std::uint8_t*>(buffer), size, count);
}

HResult fsw_write(const void* buffer, std::uint32_t* count, std::uint32_t size, fsw_handle* handle)
{
  const FswStep step("fsw_write");
  return step.doneOnHandle(fswWriteStep(buffer, count, size, handle), handle);
}

static HResult fswFlushStep(fsw_handle* handle)
{
  int fd = -1;
  HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  r = fswFaultHandleStep(FSW_STEP_FLUSH, fd);
  if (hlib_failed(r))
    return r;
  return ::fsync(fd) == 0 ? FSW_OK : fswLastError();
}

HResult fsw_flush(fsw_handle* handle)
{
  const FswStep step("fsw_flush");
  return step.doneOnHandle(fswFlushStep(handle), handle);
}

// Runs act (a call that answers 0 or -1 with errno) on a descriptor of the
// file at path itself, opened for reading: never on a link's target, and
// never on a folder (fsw_flushDir flushes folders).
static HResult fswOnFileAt(const char* path, int (*act)(int fd))
{
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return fswLastError();
  HResult r = FSW_OK;
  struct stat st;
  if (::fstat(fd, &st) != 0)
    r = fswLastError();
  else if (S_ISDIR(st.st_mode))
    r = FSW_E_ACCESS_DENIED;
  else
    r = act(fd) == 0 ? FSW_OK : fswLastError();
  ::close(fd);
  return r;
}

static HResult fswFlushFileStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  r = fswFaultStep(FSW_STEP_FLUSH, path);
  if (hlib_failed(r))
    return r;
  return fswOnFileAt(path, [](int fd) { return ::fsync(fd); });
}

HResult fsw_flushFile(const char* path)
{
  const FswStep step("fsw_flushFile");
  return step.done(fswFlushFileStep(path), path);
}

HResult fsw_startFlushFile(const char* path)
{
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  return fswOnFileAt(path, [](int fd) { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); });
}

static HResult fswFlushDirStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  const char* dir = *path ? path : ".";
  r = fswFaultStep(FSW_STEP_FLUSH, dir);
  if (hlib_failed(r))
    return r;
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return fswLastError();
  r = ::fsync(fd) == 0 ? FSW_OK : fswLastError();
  // File systems that cannot flush a directory answer EINVAL: nothing to do.
  if (r != FSW_OK && errno == EINVAL)
    r = FSW_OK;
  ::close(fd);
  return r;
}

HResult fsw_flushDir(const char* path)
{
  const FswStep step("fsw_flushDir");
  return step.done(fswFlushDirStep(path), path);
}

static HResult fswFlushFileSystemStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  const char* where = *path ? path : ".";
  r = fswFaultStep(FSW_STEP_FLUSH_FILE_SYSTEM, where);
  if (hlib_failed(r))
    return r;
  const int fd = ::open(where, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return fswLastError();
  r = ::syncfs(fd) == 0 ? FSW_OK : fswLastError();
  ::close(fd);
  return r;
}

HResult fsw_flushFileSystem(const char* path)
{
  const FswStep step("fsw_flushFileSystem");
  return step.done(fswFlushFileSystemStep(path), path);
}

static HResult fswFlushDirOfStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  const char* slash = std::strrchr(path, '/');
  if (!slash)
    return fsw_flushDir(".");
  if (slash == path)
    return fsw_flushDir("/");
  std::string folder;
  try {
    folder.assign(path, static_cast<std::size_t>(slash - path));
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  return fsw_flushDir(folder.c_str());
}

HResult fsw_flushDirOf(const char* path)
{
  const FswStep step("fsw_flushDirOf");
  return step.done(fswFlushDirOfStep(path), path);
}

static HResult fswSeekStep(std::int32_t distance, int origin, fsw_handle* handle)
{
  int whence;
  switch (origin) {
  case FSW_SEEK_BEGIN:
    whence = SEEK_SET;
    break;
  case FSW_SEEK_CURRENT:
    whence = SEEK_CUR;
    break;
  case FSW_SEEK_END:
    whence = SEEK_END;
    break;
  default:
    return FSW_E_BAD_ARGUMENT;
  }
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  return ::lseek(fd, distance, whence) < 0 ? fswLastError() : FSW_OK;
}

HResult fsw_seek(std::int32_t distance, int origin, fsw_handle* handle)
{
  const FswStep step("fsw_seek", FswStep::Kind::Looks);
  return step.doneOnHandle(fswSeekStep(distance, origin, handle), handle);
}

HResult fsw_tell(std::uint32_t* position, fsw_handle* handle)
{
  if (!position)
    return FSW_E_BAD_ARGUMENT;
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0)
    return fswLastError();
  if (static_cast<std::uint64_t>(at) > 0xFFFFFFFFu)
    return FSW_E_BEYOND_32_BITS;
  *position = static_cast<std::uint32_t>(at);
  return FSW_OK;
}

HResult fsw_getFileSize(std::uint32_t* size, const char* path)
{
  if (!size || !path)
    return FSW_E_BAD_ARGUMENT;
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  int fd = -1;
  r = fswOpenRegular(path, O_RDONLY, &fd);
  if (hlib_failed(r))
    return r;
  struct stat st;
  r = ::fstat(fd, &st) == 0 ? FSW_OK : fswLastError();
  ::close(fd);
  if (hlib_failed(r))
    return r;
  if (static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFu)
    return FSW_E_BEYOND_32_BITS;
  *size = static_cast<std::uint32_t>(st.st_size);
  return FSW_OK;
}

namespace {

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
    // stays and what the copy replaced goes. Where the names could not be
    // exchanged, the file replaced is gone: the whole copy stays.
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

namespace {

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

HResult fsw_getAttributes(int* attributes, const char* path)
{
  if (!attributes || !path)
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::stat(path, &st) != 0)
    return fswLastError();
  int bits = 0;
  if (S_ISDIR(st.st_mode))
    bits |= FSW_ATTR_DIRECTORY;
  if (fswModeIsReadOnly(st.st_mode))
    bits |= FSW_ATTR_READONLY;
  if (fswIsHiddenName(path))
    bits |= FSW_ATTR_HIDDEN;
  *attributes = bits ? bits : FSW_ATTR_NORMAL;
  return FSW_OK;
}

static HResult fswSetAttributesStep(int attributes, const char* path)
{
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::stat(path, &st) != 0)
    return fswLastError();
  mode_t mode = st.st_mode & 07777;
  if (attributes != FSW_ATTR_NORMAL && (attributes & FSW_ATTR_READONLY))
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  if (mode == (st.st_mode & 07777))
    return FSW_OK;
  return fswModeChangeAnswer(fswChangeModePath(path, mode), st, "fsw_setAttributes", path);
}

HResult fsw_setAttributes(int attributes, const char* path)
{
  const FswStep step("fsw_setAttributes");
  return step.done(fswSetAttributesStep(attributes, path), path);
}

HResult fsw_getFileTimes(fsw_dateTime* creation, fsw_dateTime* lastAccess, fsw_dateTime* lastWrite, const char* path)
{
  if (!path || (!creation && !lastAccess && !lastWrite))
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  struct statx sx;
  if (::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return fswLastError();
  const auto toTimespec = [](const struct statx_timestamp& t) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ts;
  };
  const struct timespec written = toTimespec(sx.stx_mtime);
  const struct timespec born = (sx.stx_mask & STATX_BTIME) ? toTimespec(sx.stx_btime) : written;
  if (creation && !fswToDateTime(born, creation))
    return FSW_E_FAILURE;
  if (lastAccess && !fswToDateTime(toTimespec(sx.stx_atime), lastAccess))
    return FSW_E_FAILURE;
  if (lastWrite && !fswToDateTime(written, lastWrite))
    return FSW_E_FAILURE;
  return FSW_OK;
}

HResult fsw_utcToLocalTime(fsw_dateTime* out, const fsw_dateTime* in)
{
  if (!out || !in)
    return FSW_E_TIME;
  const fsw_dateTime utc = *in;  // out may be in
  bool converted = false;
  if (fswIsValidDateTime(utc)) {
    struct tm t = {};
    t.tm_year = utc.year - 1900;
    t.tm_mon = utc.month - 1;
    t.tm_mday = utc.day;
    t.tm_hour = utc.hour;
    t.tm_min = utc.minute;
    t.tm_sec = utc.second;
    const time_t seconds = ::timegm(&t);
    struct tm local;
    converted = ::localtime_r(&seconds, &local) && fswFromTm(local, out);
  }
  if (!converted) {
    *out = fsw_dateTime{2000, 1, 1, 0, 0, 0};
    return FSW_E_TIME;
  }
  return FSW_OK;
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
static HResult fswRemoveIfWriterGone(int dir, const char* name, const char* path)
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

// ---------------------------------------------------------------------------
// Modes of saved files

namespace {

// The umask as /proc/self/status tells it; false when it does not.
bool fswUmaskFromStatus(mode_t* mask)
{
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char text[4096];
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = ::read(fd, text + used, sizeof text - 1 - used);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    used += static_cast<std::size_t>(n);
    if (used == sizeof text - 1)
      break;
  }
  ::close(fd);
  text[used] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (!line)
    return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(line + 7, &end, 8);
  if (end == line + 7 || value > 0777)
    return false;
  *mask = static_cast<mode_t>(value);
  return true;
}

// The target's folder (".") and its state.
bool fswFolderOf(const char* target, std::string* folder)
{
  try {
    const char* slash = std::strrchr(target, '/');
    if (!slash)
      folder->assign(".");
    else if (slash == target)
      folder->assign("/");
    else
      folder->assign(target, static_cast<std::size_t>(slash - target));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Gives the descriptor (of the file saved as target) the mode and group; a
// group that cannot be given costs the group permission bits. On a file
// system that keeps no modes the file keeps what it has (FSW_OK, one log
// line for the folder).
HResult fswApplyTargetMode(int fd, unsigned mode, std::int64_t group, const char* target, const char* who)
{
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return fswLastError();
  if (!S_ISREG(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  // A group refused for any reason (the user is no member of it, or the
  // file system keeps no owners) is not given.
  if (group >= 0 && static_cast<gid_t>(group) != st.st_gid &&
      fswChangeGroupFd(fd, static_cast<gid_t>(group), target) != 0)
    mode &= ~0070u;
  return fswModeChangeAnswer(fswChangeModeFd(fd, static_cast<mode_t>(mode), target), st, who, target);
}

}  // namespace

namespace {

// The umask can be read only by setting it (and setting it back) where
// /proc/self/status tells none: for that moment every file another thread
// makes would be narrowed. So it is read once, while the process has one
// thread only: when this library's static objects are made, before main
// (-1 until then).
std::atomic<int> g_fswUmaskAtStart{-1};

int fswReadUmaskAtStart()
{
  mode_t mask = 0;
  if (!fswUmaskFromStatus(&mask)) {
    mask = ::umask(077);
    (void)::umask(mask);
  }
  return static_cast<int>(mask & 0777);
}

struct FswUmaskAtStart
{
  FswUmaskAtStart() { g_fswUmaskAtStart.store(fswReadUmaskAtStart()); }
};

const FswUmaskAtStart g_fswUmaskReader;

}  // namespace

unsigned fsw_currentUmask()
{
  mode_t mask = 0;
  if (fswFileSystemRefusal(FswFileSystemCall::UmaskInStatus, nullptr) == 0 && fswUmaskFromStatus(&mask))
    return static_cast<unsigned>(mask);
  int atStart = g_fswUmaskAtStart.load();
  if (atStart < 0) {
    // Asked by another library's static object before this one's was made:
    // still before main, with one thread.
    atStart = fswReadUmaskAtStart();
    g_fswUmaskAtStart.store(atStart);
  }
  return static_cast<unsigned>(atStart);
}

HResult fsw_targetMode(const char* target, unsigned* mode, std::int64_t* group)
{
  if (!target || !mode || !group)
    return FSW_E_BAD_ARGUMENT;
  HResult r = fsw_checkPath(target);
  if (hlib_failed(r))
    return r;
  struct stat st;
  if (::lstat(target, &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      *mode = static_cast<unsigned>(st.st_mode & 0777);
      *group = static_cast<std::int64_t>(st.st_gid);
      return FSW_OK;
    }
    // A link or anything else is replaced by a new file.
  } else if (errno != ENOENT) {
    return fswLastError();
  }
  *mode = 0666u & ~fsw_currentUmask();
  std::string folder;
  if (!fswFolderOf(target, &folder))
    return FSW_E_OUT_OF_MEMORY;
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0)
    return fswLastError();
  *group = (dir.st_mode & S_ISGID) != 0 ? static_cast<std::int64_t>(dir.st_gid)
                                         : static_cast<std::int64_t>(::getegid());
  return FSW_OK;
}

namespace {

// Gives the regular file open as fd what a file saved at target should get
// (fsw_targetMode); who: the fsw function, for the log.
HResult fswGiveTargetModeFd(int fd, const char* target, const char* who)
{
  unsigned mode = 0;
  std::int64_t group = -1;
  const HResult r = fsw_targetMode(target, &mode, &group);
  return hlib_failed(r) ? r : fswApplyTargetMode(fd, mode, group, target, who);
}

}  // namespace

static HResult fswGiveTargetModeStep(fsw_handle* handle, const char* target)
{
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  return hlib_failed(r) ? r : fswGiveTargetModeFd(fd, target, "fsw_giveTargetMode");
}

HResult fsw_giveTargetMode(fsw_handle* handle, const char* target)
{
  const FswStep step("fsw_giveTargetMode");
  return step.done(fswGiveTargetModeStep(handle, target), target);
}

static HResult fswGiveTargetModeAtStep(const char* path, const char* target)
{
  HResult r = fswCheckPathPair(path, target);
  if (hlib_failed(r))
    return r;
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ELOOP ? FSW_E_ACCESS_DENIED : fswLastError();
  r = fswGiveTargetModeFd(fd, target, "fsw_giveTargetModeAt");
  ::close(fd);
  return r;
}

HResult fsw_giveTargetModeAt(const char* path, const char* target)
{
  const FswStep step("fsw_giveTargetModeAt");
  return step.done(fswGiveTargetModeAtStep(path, target), target, path);
}

static HResult fswGiveModeStep(const char* path, unsigned mode)
{
  if ((mode & ~07777u) != 0)
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  // The entry itself, opened without following a link and without reading
  // it (O_PATH: a file its owner may not read, a folder, a pipe alike), is
  // looked at and changed through that one descriptor: an entry swapped for
  // a link in between changes nothing but the entry that was opened.
  int fd;
  do
    fd = ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return fswLastError();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const HResult failed = fswLastError();
    ::close(fd);
    return failed;
  }
  if (S_ISLNK(st.st_mode)) {
    ::close(fd);
    return FSW_E_ACCESS_DENIED;  // a link: never followed
  }
  fswFaultBeforeModeChange(path);
  const int refused = fswChangeModeOfEntry(fd, st, static_cast<mode_t>(mode), path);
  ::close(fd);
  return fswModeChangeAnswer(refused, st, "fsw_giveMode", path);
}

HResult fsw_giveMode(const char* path, unsigned mode)
{
  const FswStep step("fsw_giveMode");
  return step.done(fswGiveModeStep(path, mode), path);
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

namespace {

// Links a save follows in its whole path at most, as the kernel follows in
// one path (its MAXSYMLINKS): beyond, ELOOP.
constexpr int kFswSaveLinkHops = 40;

// A folder of a save held open (O_PATH): what the save's walk checked is the
// folder its temporary is made in and renamed in, whatever a name on the
// way to it stands for meanwhile.
class FswHeldFolder
{
public:
  FswHeldFolder() = default;
  ~FswHeldFolder() { reset(-1); }
  FswHeldFolder(const FswHeldFolder&) = delete;
  FswHeldFolder& operator=(const FswHeldFolder&) = delete;

  int fd() const { return m_fd; }
  void reset(int fd)
  {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
  }
  int release()
  {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

private:
  int m_fd = -1;
};

// The kernel's rule for following a link (fs.protected_symlinks), applied
// whatever that setting: a link in a world-writable sticky folder (/tmp) is
// followed only by its owner, or where the folder's owner owns it too, so
// that a link another account lays in a shared folder never leads a save of
// this process (root's too) to a file of its choosing. link: the link's
// lstat; folder: the folder it stands in. EACCES, as the kernel answers.
HResult fswMayFollowLink(const struct stat& link, const struct stat& folder)
{
  if (link.st_uid == ::geteuid())
    return FSW_OK;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || folder.st_uid == link.st_uid ? FSW_OK : fswErrorOf(EACCES);
}

// The text of the link name in the folder open as dir (*to).
HResult fswReadLinkAt(int dir, const char* name, std::string* to)
{
  to->assign(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(dir, name, &(*to)[0], to->size());
  if (n < 0)
    return fswLastError();
  if (n == 0 || n >= PATH_MAX)
    return fswErrorOf(n == 0 ? ENOENT : ENAMETOOLONG);
  to->resize(static_cast<std::size_t>(n));
  return FSW_OK;
}

// Puts the parts of text (split at '/', empty parts and "." left out) on
// the stack pending so that its first part is taken next (from its back).
void fswPushPathParts(const std::string& text, std::vector<std::string>* pending)
{
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t slash = text.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin && !(end - begin == 1 && text[begin] == '.'))
      pending->emplace_back(text, begin, end - begin);
    if (slash == std::string::npos)
      break;
    end = slash;
  }
}

// folder + "/" + name as the walk shows a path ("name" in the working
// folder, "/name" in the root). folder holds no link (the walk shows the
// folders it opened), so ".." takes its last part off where it has one.
std::string fswShownPath(const std::string& folder, const std::string& name)
{
  if (name == ".." && !folder.empty() && folder != ".." &&
      !(folder.size() > 2 && folder.compare(folder.size() - 3, 3, "/..") == 0)) {
    if (folder == "/")
      return folder;
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  if (folder.empty())
    return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Opens the folder text names for a save (*folder), walking its parts one
// by one from the root or the working folder: a link on the way is followed
// only where fswMayFollowLink allows it (*hops counts the links followed,
// at most kFswSaveLinkHops in the whole save), every folder is opened
// without following a link, and one swapped for another entry between its
// look and its opening is looked at again. On failure *error is the error
// number, and *refused the path of a link refused (empty where the failure
// is not a link's).
HResult fswOpenSaveFolder(const std::string& text, int* hops, FswHeldFolder* folder, std::string* refused,
                          int* error)
{
  refused->clear();
  *error = 0;
  const bool absolute = !text.empty() && text[0] == '/';
  FswHeldFolder at;
  at.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.fd() < 0) {
    *error = errno;
    return fswErrorOf(*error);
  }
  std::string shown = absolute ? "/" : "";
  std::vector<std::string> pending;
  fswPushPathParts(text, &pending);
  int looksAgain = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const std::string here = fswShownPath(shown, name);
    struct stat st;
    if (::fstatat(at.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *error = errno;
      return fswErrorOf(*error);
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat dir;
      HResult r = ::fstat(at.fd(), &dir) == 0 ? FSW_OK : fswLastError();
      if (hlib_succeeded(r) && ++*hops > kFswSaveLinkHops)
        r = fswErrorOf(ELOOP);
      if (hlib_succeeded(r))
        r = fswMayFollowLink(st, dir);
      std::string to;
      if (hlib_succeeded(r))
        r = fswReadLinkAt(at.fd(), name.c_str(), &to);
      if (hlib_failed(r)) {
        *refused = here;
        return r;
      }
      if (to[0] == '/') {
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (at.fd() < 0) {
          *error = errno;
          return fswErrorOf(*error);
        }
        shown = "/";
      }
      fswPushPathParts(to, &pending);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      *error = ENOTDIR;
      return fswErrorOf(ENOTDIR);
    }
    const int next = ::openat(at.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = next < 0 ? errno : 0;
    struct stat opened;
    if (next >= 0 && ::fstat(next, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
      at.reset(next);
      shown = here;
      continue;
    }
    if (next >= 0)
      ::close(next);
    // Another entry took the name since its look (a link, a file): looked
    // at again, a bounded number of times.
    const bool swapped = next >= 0 || openError == ENOTDIR || openError == ELOOP || openError == ENOENT;
    if (!swapped || ++looksAgain > kFswSaveLinkHops) {
      *error = swapped ? EAGAIN : openError;
      return fswErrorOf(*error);
    }
    pending.push_back(name);
  }
  folder->reset(at.release());
  return FSW_OK;
}

// The file a save of path writes (*real): path itself, or with OwnLinks the
// file that a link at path names, link after link (a relative link read
// from its own folder). Every link on the way, in the folders of the path
// and at its end, is held to fswMayFollowLink; *folder receives the folder
// of *real, opened by that walk (-1 where it is missing and no link at the
// end led there: a new file whose folder is missing is told by the making
// of its temporary, as the target's own). FSW_OK where a regular file
// stands there or nothing does; else the refusal (FswSaveLinks), and *real
// names the entry refused (a link, the file a link named, a dangling link's
// file whose folder is missing).
HResult fswSaveWalk(const char* path, FswSaveLinks links, std::string* real, FswHeldFolder* folder)
{
  try {
    std::string at = path;
    int hops = 0;
    bool ledByALink = false;  // a link at the end led to at
    for (;;) {
      *real = at;
      std::string folderText;
      if (!fswFolderOf(at.c_str(), &folderText))
        return FSW_E_OUT_OF_MEMORY;
      std::string refused;
      int error = 0;
      HResult r = fswOpenSaveFolder(folderText, &hops, folder, &refused, &error);
      if (hlib_failed(r)) {
        if (!refused.empty()) {
          *real = refused;
          return r;
        }
        // A missing folder is the reason where a link led here, told with
        // the file the link names; a plain target's is told by its
        // temporary's making, as the target's own.
        if (error == ENOENT && !ledByALink)
          return FSW_OK;
        return r;
      }
      const std::size_t slash = at.rfind('/');
      const std::string name = slash == std::string::npos ? at : at.substr(slash + 1);
      // "folder/", "folder/." or "..": a folder.
      if (name.empty() || name == "." || name == "..")
        return fswRefusal(EISDIR, FswWords::None, FSW_E_NOT_REGULAR_FILE);
      struct stat st;
      if (::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FSW_OK : fswLastError();  // a new file, made beside itself
      if (S_ISREG(st.st_mode))
        return FSW_OK;
      if (S_ISDIR(st.st_mode))
        return fswRefusal(EISDIR, FswWords::None, FSW_E_NOT_REGULAR_FILE);
      // A device, pipe or socket is never replaced, nor opened.
      if (!S_ISLNK(st.st_mode))
        return fswRefusal(EPERM, FswWords::NotRegularFile, FSW_E_NOT_REGULAR_FILE);
      if (links != FswSaveLinks::OwnLinks)
        return fswRefusal(ELOOP, FswWords::SymbolicLink, FSW_E_INVALID_NAME);
      if (++hops > kFswSaveLinkHops)
        return fswErrorOf(ELOOP);
      struct stat dir;
      if (::fstat(folder->fd(), &dir) != 0)
        return fswLastError();
      r = fswMayFollowLink(st, dir);
      std::string to;
      if (hlib_succeeded(r))
        r = fswReadLinkAt(folder->fd(), name.c_str(), &to);
      if (hlib_failed(r))
        return r;
      if (to[0] != '/' && slash != std::string::npos)
        to.insert(0, at, 0, slash + 1);
      at.swap(to);
      ledByALink = true;
      folder->reset(-1);
    }
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
}

// The save's own checks and fswSaveWalk (see fsw_saveFile): *real as there.
HResult fswSaveChecks(const char* target, FswSaveLinks links, std::string* real, FswHeldFolder* folder)
{
  if (!target || !real || (links != FswSaveLinks::Never && links != FswSaveLinks::OwnLinks))
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(target);
  return hlib_failed(r) ? r : fswSaveWalk(target, links, real, folder);
}

// What fsw_targetMode answers for the entry name of the folder open as dir.
HResult fswTargetModeIn(int dir, const char* name, unsigned* mode, std::int64_t* group)
{
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(st.st_mode)) {
      *mode = static_cast<unsigned>(st.st_mode & 0777);
      *group = static_cast<std::int64_t>(st.st_gid);
      return FSW_OK;
    }
    // A link or anything else is replaced by a new file.
  } else if (errno != ENOENT) {
    return fswLastError();
  }
  *mode = 0666u & ~fsw_currentUmask();
  struct stat folder;
  if (::fstat(dir, &folder) != 0)
    return fswLastError();
  *group = (folder.st_mode & S_ISGID) != 0 ? static_cast<std::int64_t>(folder.st_gid)
                                            : static_cast<std::int64_t>(::getegid());
  return FSW_OK;
}

// The names of a save in the folder it holds: shown as whole paths (for
// the fault injection and the failures), used by their names in the folder.
struct FswSaveNames
{
  int dir = -1;              // the folder, held open
  std::string folder;        // its path (fswFolderOf of the file)
  std::string file;          // the file saved, its whole path
  const char* name = "";     // its name in the folder
  std::string temporary;     // the temporary's whole path
  const char* temporaryName = "";
};

// Renames the temporary over the file saved, in the folder held, as
// fsw_move would (one FSW_STEP_RENAME step): a folder or a read-only file
// there is not replaced (FSW_E_ACCESS_DENIED), a refusal on an ordinary
// file answers FSW_E_BUSY.
HResult fswSaveRename(const FswSaveNames& n)
{
  struct stat to;
  if (::fstatat(n.dir, n.name, &to, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISDIR(to.st_mode) || (S_ISREG(to.st_mode) && fswModeIsReadOnly(to.st_mode))))
    return FSW_E_ACCESS_DENIED;
  HResult r = fswFaultStep(FSW_STEP_RENAME, n.temporary.c_str(), n.file.c_str());
  if (hlib_failed(r))
    return r;
  if (::renameat(n.dir, n.temporaryName, n.dir, n.name) == 0)
    return FSW_OK;
  r = fswLastError();
  struct stat now;
  if (r == FSW_E_ACCESS_DENIED && ::fstatat(n.dir, n.name, &now, 0) == 0 && !S_ISDIR(now.st_mode) &&
      !fswModeIsReadOnly(now.st_mode) && n.name[0] != '.')
    r = FSW_E_BUSY;
  return r;
}

// Flushes the folder held (one FSW_STEP_FLUSH step on its path). Its
// failure is not answered: it changes nothing of what stands there.
void fswSaveFlushFolder(const FswSaveNames& n)
{
  if (hlib_failed(fswFaultStep(FSW_STEP_FLUSH, n.folder.c_str())))
    return;
  const int fd = ::openat(n.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)::fsync(fd);
  ::close(fd);
}

// Removes what a save that died left in the folder held under the stem of
// the file saved (fsw_removeTemporaries); failures are not answered.
void fswSaveSweep(const FswSaveNames& n, const std::string& stemName)
{
  const int listed = ::openat(n.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0)
    return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  std::vector<std::string> found;
  try {
    for (const struct dirent* entry = ::readdir(dir); entry; entry = ::readdir(dir))
      if (fsw_isTemporaryName(entry->d_name, stemName.c_str(), ".tmp"))
        found.emplace_back(entry->d_name);
  } catch (const std::bad_alloc&) {
    found.clear();
  }
  ::closedir(dir);
  std::string path;
  for (const std::string& name : found)
    if (fswJoin(&path, n.folder.c_str(), name.c_str()))
      (void)fswRemoveIfWriterGone(n.dir, name.c_str(), path.c_str());
}

// fsw_saveFile after its checks: the temporary made, written and put in
// place in the folder held, as fsw_createTemporary, fsw_write and
// fsw_commitTemporary do it by path.
HResult fswSaveInFolder(FswSaveNames* n, const void* bytes, std::uint32_t size)
{
  std::string stemName;
  std::string stem;
  try {
    stemName = std::string(".") + n->name + ".";
    stem = n->folder + "/" + stemName;
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  fswSaveSweep(*n, stemName);
  int fd = -1;
  HResult r = fswCreateTemporaryFd(stem.c_str(), ".tmp", &n->temporary, &fd, true, FSW_TEMPORARY_FILE_MODE, n->dir,
                                   stem.size() - stemName.size());
  if (hlib_failed(r)) {
    n->temporary.clear();
    return r;
  }
  n->temporaryName = n->temporary.c_str() + (stem.size() - stemName.size());
  fswFaultMarkFd(fd, n->temporary.c_str());
  fsw_handle file = fd;
  std::uint32_t written = 0;
  r = size > 0 ? fsw_write(bytes, &written, size, &file) : FSW_OK;
  // The mode of the file it replaces (or a new file's), flushed.
  unsigned mode = 0;
  std::int64_t group = -1;
  if (hlib_succeeded(r))
    r = fswTargetModeIn(n->dir, n->name, &mode, &group);
  if (hlib_succeeded(r))
    r = fswApplyTargetMode(fd, mode, group, n->file.c_str(), "fsw_giveTargetMode");
  if (hlib_succeeded(r))
    r = fsw_flush(&file);
  // Renamed while still open: its writer's lock keeps a sweep of another
  // save off it until it stands in place.
  if (hlib_succeeded(r))
    r = fswSaveRename(*n);
  // The temporary may have taken a read-only target's mode: it is the
  // save's own file, removed whatever its mode.
  if (hlib_failed(r))
    (void)fswDeleteStepAt(n->dir, n->temporaryName, n->temporary.c_str(), false);
  (void)fsw_close(&file);
  if (hlib_succeeded(r))
    fswSaveFlushFolder(*n);
  return r;
}

}  // namespace

HResult fsw_savedFileOf(const char* target, FswSaveLinks links, std::string* real)
{
  const FswStep step("fsw_savedFileOf", FswStep::Kind::Looks);
  FswHeldFolder folder;
  const HResult r = fswSaveChecks(target, links, real, &folder);
  (void)step.done(r, real && !real->empty() ? real->c_str() : target);
  if (hlib_failed(r) && real)
    real->clear();
  return r;
}

HResult fsw_saveFile(const char* target, const void* bytes, std::uint32_t size, FswSaveLinks links)
{
  // One step: what fails inside it (the making of the temporary, its
  // write, flush or rename) is told as the save's failure on the file
  // saved, never on the temporary's hidden name. Everything that is refused
  // is refused first, before a temporary is made or a leftover swept: a
  // device, a pipe or a folder at the end stays as it is, and no file is
  // made beside it.
  const FswStep step("fsw_saveFile");
  if (!bytes && size > 0)
    return step.done(FSW_E_BAD_ARGUMENT, target);
  FswHeldFolder folder;
  FswSaveNames names;
  HResult r = fswSaveChecks(target, links, &names.file, &folder);
  if (hlib_succeeded(r) && folder.fd() < 0)
    r = fswErrorOf(ENOENT);  // the folder of a new file is missing
  if (hlib_succeeded(r)) {
    names.dir = folder.fd();
    const std::size_t slash = names.file.rfind('/');
    names.name = names.file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    r = fswFolderOf(names.file.c_str(), &names.folder) ? fswSaveInFolder(&names, bytes, size) : FSW_E_OUT_OF_MEMORY;
  }
  return step.done(r, names.file.empty() ? target : names.file.c_str(), names.temporary.c_str());
}

// ---------------------------------------------------------------------------
// Reading outside input

static HResult fswOpenRegularStep(fsw_handle* handle, const char* path, int flags, std::uint64_t* size)
{
  if (!handle)
    return FSW_E_BAD_ARGUMENT;
  *handle = FSW_NO_FILE;
  if (!path || (flags & ~FSW_OPEN_NO_LINK) != 0)
    return FSW_E_BAD_ARGUMENT;
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  int fd = -1;
  r = fswOpenRegular(path, O_RDONLY | ((flags & FSW_OPEN_NO_LINK) ? O_NOFOLLOW : 0), &fd);
  if (r == FSW_E_INVALID_NAME && (flags & FSW_OPEN_NO_LINK)) {
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
      r = FSW_E_ACCESS_DENIED;  // ELOOP: the link itself
  }
  if (hlib_failed(r))
    return r;
  if (size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      r = fswLastError();
      ::close(fd);
      return r;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
  }
  *handle = fd;
  return FSW_OK;
}

HResult fsw_openRegular(fsw_handle* handle, const char* path, int flags, std::uint64_t* size)
{
  const FswStep step("fsw_openRegular", FswStep::Kind::Looks);
  return step.done(fswOpenRegularStep(handle, path, flags, size), path);
}

static HResult fswReadUpToStep(fsw_handle* handle, std::uint64_t limit, std::string* bytes)
{
  if (!bytes)
    return FSW_E_BAD_ARGUMENT;
  int fd = -1;
  const HResult r = fswHandleToFd(handle, &fd);
  if (hlib_failed(r))
    return r;
  bytes->clear();
  const std::uint64_t want = limit == UINT64_MAX ? limit : limit + 1;
  std::uint8_t chunk[64 * 1024];
  while (bytes->size() < want) {
    const std::uint64_t left = want - bytes->size();
    const std::uint32_t ask = left < sizeof chunk ? static_cast<std::uint32_t>(left) : sizeof chunk;
    std::uint32_t got = 0;
    const HResult read = fswReadAll(fd, chunk, ask, &got);
    if (hlib_failed(read))
      return read;
    try {
      bytes->append(reinterpret_cast<const char*>(chunk), got);
    } catch (const std::bad_alloc&) {
      return FSW_E_OUT_OF_MEMORY;
    }
    if (got < ask)
      break;  // the end of the file
  }
  return FSW_OK;
}

HResult fsw_readUpTo(fsw_handle* handle, std::uint64_t limit, std::string* bytes)
{
  const FswStep step("fsw_readUpTo", FswStep::Kind::Looks);
  return step.doneOnHandle(fswReadUpToStep(handle, limit, bytes), handle);
}

namespace {

// The lowest descriptor number fswFreshNumber may give next: numbers given
// once are not given again until the process's limit is reached.
std::atomic<int> g_fswNextFreshNumber{16};

// Moves the open file *fd to a descriptor number above every one given
// before (see fsw_reopenPath); where none is left below the limit the
// numbers start again from the bottom. Keeps *fd where no move is made.
void fswFreshNumber(int* fd)
{
  struct rlimit limit {};
  const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  int from = g_fswNextFreshNumber.load();
  if (static_cast<rlim_t>(from) >= top)
    from = 16;
  int moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, from);
  if (moved < 0 && from > 16)
    moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, 16);
  if (moved < 0)
    return;
  g_fswNextFreshNumber.store(moved + 1);
  ::close(*fd);
  *fd = moved;
}

}  // namespace

HResult fsw_reopenPath(fsw_handle* handle, std::string* path)
{
  int fd = -1;
  const HResult r = path ? fswHandleToFd(handle, &fd) : FSW_E_BAD_ARGUMENT;
  if (hlib_failed(r))
    return r;
  fswFreshNumber(&fd);
  *handle = fd;
  // The descriptor's entry under /proc/self/fd opens the file it holds,
  // whatever its name stands for now; where /proc is not mounted (or is
  // something else) it is not offered.
  char own[64];
  std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
  struct stat held;
  struct stat named;
  if (::fstat(fd, &held) != 0)
    return fsw_mapError(errno);
  if (::stat(own, &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
    return FSW_E_NOT_FOUND;
  try {
    path->assign(own);
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  return FSW_OK;
}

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
  char prefix[kFswMaxTreePath + 1];
  std::memcpy(prefix, path, length + 1);
  for (std::size_t i = 0; i < length; ++i) {
    if (prefix[i] != '/')
      continue;
    prefix[i] = '\0';
    r = fsw_makeDir(prefix);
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
