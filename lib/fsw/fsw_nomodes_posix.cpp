#include "fsw_nomodes_p.h"

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "hlib_debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The layer for file systems that keep no modes (fsw_nomodes_p.h): the
// changes of mode and owner, and the warning that says once where modes are
// not kept.

bool fswIsNoModesError(int error)
{
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
  if (error == ENOTSUP)
    return true;
#endif
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

bool fswKeepsNoModes(int error, const struct stat& st)
{
  return fswIsNoModesError(error) && (error != EPERM || st.st_uid == ::geteuid());
}

int fswChangeModeFd(int fd, mode_t mode, const char* path)
{
  const int refused = fswFileSystemRefusal(FswFileSystemCall::ModeChange, path);
  if (refused != 0)
    return refused;
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int fswChangeGroupFd(int fd, gid_t group, const char* path)
{
  const int refused = fswFileSystemRefusal(FswFileSystemCall::ModeChange, path);
  if (refused != 0)
    return refused;
  return ::fchown(fd, static_cast<uid_t>(-1), group) == 0 ? 0 : errno;
}

int fswChangeModePath(const char* path, mode_t mode)
{
  const int refused = fswFileSystemRefusal(FswFileSystemCall::ModeChange, path);
  if (refused != 0)
    return refused;
  return ::chmod(path, mode) == 0 ? 0 : errno;
}

int fswChangeModeOfEntry(int fd, const struct stat& st, mode_t mode, const char* path)
{
  const int refused = fswFileSystemRefusal(FswFileSystemCall::ModeChange, path);
  if (refused != 0)
    return refused;
  if (::fchmod(fd, mode) == 0)
    return 0;
  if (errno != EBADF)
    return errno;
  // A descriptor of O_PATH: its entry under /proc/self/fd names exactly the
  // entry opened, whatever stands at path now.
  char own[64];
  std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
  if (::chmod(own, mode) == 0)
    return 0;
  if (errno != ENOENT)
    return errno;
  int again;
  do
    again = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (again < 0 && errno == EINTR);
  if (again < 0)
    return errno == ELOOP ? EACCES : errno;
  struct stat now;
  int error = ::fstat(again, &now) != 0 ? errno : 0;
  if (error == 0 && (now.st_dev != st.st_dev || now.st_ino != st.st_ino))
    error = EACCES;  // another entry stands there now
  if (error == 0 && ::fchmod(again, mode) != 0)
    error = errno;
  ::close(again);
  return error;
}

namespace {

// File systems already said to keep no modes, for the session: one log line
// for each, not one for every file or folder saved there (an extraction of
// a hundred files into as many folders, a backup written every few
// minutes). A file system is its device; the fault plan's stand-in is one of
// its own on its folder. Kept until fsw_forgetNoModesFileSystems: a session
// meets a handful of them.
std::mutex g_fswNoModesLock;
std::set<std::pair<dev_t, std::string>> g_fswNoModesSaid;

}  // namespace

void fswSayKeepsNoModes(const char* who, const char* path, int error, dev_t device)
{
  std::string folder;
  try {
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash)
      folder = ".";
    else if (slash == path)
      folder = "/";
    else
      folder.assign(path, static_cast<std::size_t>(slash - path));
    std::lock_guard<std::mutex> guard(g_fswNoModesLock);
    if (!g_fswNoModesSaid.emplace(device, fswFileSystemStandIn(path)).second)
      return;
  } catch (const std::bad_alloc&) {
    return;
  }
  const std::string reason = fsw_errorText(error);
  H_LOG("[W] %s - the file system of \"%s\" keeps no file modes (%s): files saved there keep the modes it gives\n",
        who, folder.c_str(), reason.c_str());
}

HResult fswModeChangeAnswer(int refused, const struct stat& st, const char* who, const char* path)
{
  if (refused == 0)
    return FSW_OK;
  if (fswKeepsNoModes(refused, st)) {
    fswSayKeepsNoModes(who, path, refused, st.st_dev);
    return FSW_OK;
  }
  return fswErrorOf(refused);
}

void fsw_forgetNoModesFileSystems()
{
  std::lock_guard<std::mutex> guard(g_fswNoModesLock);
  g_fswNoModesSaid.clear();
}
