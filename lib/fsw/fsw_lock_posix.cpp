#include "fsw_lock.h"

#include "fsw.h"

#include <cerrno>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct fsw_lock
{
  int fd = -1;
  std::string path;
};

namespace {

// A few tries: another holder that deletes the file between our open and
// our lock makes us try again on the name's new file.
constexpr int kFswLockTries = 8;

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
    int locked = 0;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? FSW_E_BUSY : fsw_mapError(error);
    }
    // The name still leads to the file we locked (no holder deleted it in
    // between): else the lock is on a file nobody will look at again.
    struct stat named {};
    if (::lstat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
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
  if (remove) {
    (void)::unlink(lock->path.c_str());
  }
  ::close(lock->fd);  // (closing the last descriptor releases the lock)
  delete lock;
}

bool fsw_isFileLocked(const char* path)
{
  fsw_lock* lock = nullptr;
  const HResult r = fsw_lockFile(&lock, path, false);
  fsw_unlockFile(lock, false);
  return r == FSW_E_BUSY;
}
