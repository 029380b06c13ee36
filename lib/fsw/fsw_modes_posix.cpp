// What a file's mode and times are and become: attributes (read-only,
// hidden, directory) and times, the process's umask, the mode and group a
// saved file takes from its target (fsw_targetMode, fsw_giveTargetMode*),
// and fsw_giveMode through a descriptor that never follows a link.

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_nomodes_p.h"
#include "fsw_posix_p.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

}  // namespace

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

}  // namespace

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
