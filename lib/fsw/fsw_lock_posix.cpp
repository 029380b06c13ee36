#include "fsw_lock.h"

#include "fsw.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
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
