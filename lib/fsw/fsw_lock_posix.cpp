#include "fsw_lock.h"

#include "fsw.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZV_FAULT_INJECTION
#define ZV_FAULT_INJECTION 1
#endif

struct fsw_lock
{
  int fd = -1;  // -1: a file system without locks, nothing held
  std::string path;
};

namespace {

// A few tries: another holder that deletes the file between our open and
// our lock makes us try again on the name's new file.
constexpr int kFswLockTries = 8;

// The stand-in for file systems without locks (fsw_setLockRefusal), and the
// file systems told of: one line for each in a session.
std::mutex g_fswLockMutex;
std::string g_fswLockRefusedPrefix;
int g_fswLockRefusal = 0;
std::set<dev_t> g_fswLocklessTold;

// flock's answers of a file system that keeps no locks at all.
bool fswIsNoLocksError(int error)
{
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
  if (error == ENOTSUP)
    return true;
#endif
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// flock(fd, LOCK_EX | LOCK_NB), or the stand-in's refusal for path; 0 or
// the error number.
int fswTakeFlock(int fd, const char* path)
{
  {
    const std::lock_guard<std::mutex> guard(g_fswLockMutex);
    if (g_fswLockRefusal != 0 && !g_fswLockRefusedPrefix.empty() &&
        std::string(path).compare(0, g_fswLockRefusedPrefix.size(), g_fswLockRefusedPrefix) == 0)
      return g_fswLockRefusal;
  }
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

// Says once per file system (held: the file's fstat) that it keeps no locks.
void fswSayKeepsNoLocks(const char* path, const struct stat& held, int error)
{
  std::string folder;
  try {
    const std::lock_guard<std::mutex> guard(g_fswLockMutex);
    if (!g_fswLocklessTold.insert(held.st_dev).second)
      return;
    folder = fsw_folderOf(path);
  } catch (const std::bad_alloc&) {
    return;
  }
  const std::string reason = fsw_errorText(error);
  H_LOG("[W] fsw_lockFile - the file system of \"%s\" keeps no locks (%s): runs there go on without them\n",
        folder.c_str(), reason.c_str());
}

}  // namespace

HResult fsw_lockFile(fsw_lock** lock, const char* path, bool create)
{
  if (lock == nullptr) {
    return FSW_E_BAD_ARGUMENT;
  }
  *lock = nullptr;
  const HResult checked = fsw_checkPath(path);
  if (hlib_failed(checked)) {
    return checked;
  }
  for (int attempt = 0; attempt < kFswLockTries; ++attempt) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    const int fd = ::open(path, flags, 0600);
    if (fd < 0) {
      return errno == ELOOP ? FSW_E_ACCESS_DENIED : fsw_mapError(errno);
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return FSW_E_ACCESS_DENIED;
    }
    const int error = fswTakeFlock(fd, path);
    if (error != 0 && !fswIsNoLocksError(error)) {
      ::close(fd);
      return error == EWOULDBLOCK ? FSW_E_BUSY : fsw_mapError(error);
    }
    // The name still leads to the file we locked (no holder deleted it in
    // between): else the lock is on a file nobody will look at again.
    struct stat named {};
    const bool same = ::lstat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    if (error != 0) {
      // No locks on this file system: the run goes on without one, and
      // leaves no file that no lock ever guards.
      if (same) {
        (void)::unlink(path);
      }
      ::close(fd);
      fswSayKeepsNoLocks(path, held, error);
      fsw_lock* none = new (std::nothrow) fsw_lock;
      if (none == nullptr) {
        return FSW_E_OUT_OF_MEMORY;
      }
      *lock = none;
      return FSW_OK;
    }
    if (same) {
      fsw_lock* made = new (std::nothrow) fsw_lock;
      if (made == nullptr) {
        ::close(fd);
        return FSW_E_OUT_OF_MEMORY;
      }
      made->fd = fd;
      made->path = path;
      *lock = made;
      return FSW_OK;
    }
    ::close(fd);
    if (!create) {
      return FSW_E_NOT_FOUND;
    }
  }
  return FSW_E_BUSY;
}

void fsw_unlockFile(fsw_lock* lock, bool remove)
{
  if (lock == nullptr) {
    return;
  }
  if (lock->fd >= 0) {
    if (remove) {
      (void)::unlink(lock->path.c_str());
    }
    ::close(lock->fd);  // (closing the last descriptor releases the lock)
  }
  delete lock;
}

bool fsw_isFileLocked(const char* path)
{
  fsw_lock* lock = nullptr;
  const HResult r = fsw_lockFile(&lock, path, false);
  fsw_unlockFile(lock, false);
  return r == FSW_E_BUSY;
}

bool fsw_isLockless(const fsw_lock* lock)
{
  return lock != nullptr && lock->fd < 0;
}

bool fsw_setLockRefusal(const char* pathPrefix, int error)
{
#if ZV_FAULT_INJECTION
  const std::lock_guard<std::mutex> guard(g_fswLockMutex);
  if (pathPrefix == nullptr || pathPrefix[0] == '\0') {
    g_fswLockRefusedPrefix.clear();
    g_fswLockRefusal = 0;
  } else {
    g_fswLockRefusedPrefix = pathPrefix;
    g_fswLockRefusal = error;
  }
  g_fswLocklessTold.clear();
  return true;
#else
  (void)pathPrefix;
  (void)error;
  return false;
#endif
}

namespace {

// How often a wait looks where the system cannot tell it when the lock's
// holder lets go (no inotify instance or watch to be had).
constexpr std::chrono::milliseconds kFswLockPoll{20};

using FswClock = std::chrono::steady_clock;

// Calls attempt until it answers other than FSW_E_BUSY or until passes;
// between two attempts it sleeps on the events of the lock file at path
// (see fsw_lockFileWait): woken when the holder closes it or removes it,
// looked at then through a descriptor of the waiter's own, held while it
// sleeps. The last attempt's answer.
HResult fswWaitWhileBusy(const std::string& path, FswClock::time_point until, const std::function<HResult()>& attempt)
{
  HResult r = attempt();
  if (r != FSW_E_BUSY || FswClock::now() >= until) {
    return r;
  }
  const auto look = [&] {
    // (no events to be had: looked at within the bound)
    std::this_thread::sleep_for(std::min<FswClock::duration>(kFswLockPoll, until - FswClock::now()));
    r = attempt();
  };
  const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (events < 0) {
    while (r == FSW_E_BUSY && FswClock::now() < until) {
      look();
    }
    return r;
  }
  const auto drain = [events] {
    char buffer[4096];
    while (::read(events, buffer, sizeof buffer) > 0) {
    }
  };
  while (r == FSW_E_BUSY && FswClock::now() < until) {
    // The file its holder locked (gone: a release just happened).
    const int held = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (held < 0 && errno != ENOENT) {
      // (a file the attempt opens and this look cannot: looked at within
      // the bound)
      look();
      continue;
    }
    const int watch = held < 0 ? -1
                               : ::inotify_add_watch(events, path.c_str(),
                                                     IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_ATTRIB | IN_DELETE_SELF |
                                                         IN_MOVE_SELF);
    if (held >= 0 && watch < 0) {
      (void)::close(held);
      look();
      continue;
    }
    struct stat opened {};
    struct stat named {};
    const bool same = watch >= 0 && ::fstat(held, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
                      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    bool free = !same;
    while (!free) {
      // (the holder's lock excludes this descriptor's as another's)
      if (::flock(held, LOCK_EX | LOCK_NB) == 0) {
        (void)::flock(held, LOCK_UN);
        free = true;
        break;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) {
        free = true;  // (the attempt tells what it is)
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - FswClock::now());
      if (left.count() <= 0) {
        break;
      }
      pollfd one{events, POLLIN, 0};
      const int woken = ::poll(&one, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
      if (woken < 0 && errno != EINTR) {
        // (the events cannot be read: the lock is looked at within the bound)
        std::this_thread::sleep_for(std::min<FswClock::duration>(kFswLockPoll, until - FswClock::now()));
      }
      drain();
      if (::stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
        free = true;  // (removed or made anew: looked at by its name)
      }
    }
    if (watch >= 0) {
      (void)::inotify_rm_watch(events, watch);
    }
    if (held >= 0) {
      (void)::close(held);
    }
    drain();
    if (!free) {
      break;  // (the bound passed)
    }
    r = attempt();
  }
  (void)::close(events);
  return r;
}

}  // namespace

HResult fsw_lockFileWait(fsw_lock** lock, const char* path, bool create, std::uint32_t timeoutMs)
{
  if (lock == nullptr || path == nullptr) {
    return FSW_E_BAD_ARGUMENT;
  }
  const FswClock::time_point until = FswClock::now() + std::chrono::milliseconds(timeoutMs);
  return fswWaitWhileBusy(path, until, [&] { return fsw_lockFile(lock, path, create); });
}

HResult fsw_waitFileUnlocked(const char* path, std::uint32_t timeoutMs)
{
  if (path == nullptr) {
    return FSW_E_BAD_ARGUMENT;
  }
  const FswClock::time_point until = FswClock::now() + std::chrono::milliseconds(timeoutMs);
  return fswWaitWhileBusy(path, until, [path] { return fsw_isFileLocked(path) ? FSW_E_BUSY : FSW_OK; });
}
