// Reading outside input: a file the user names opened as a regular file
// only (fsw_openRegular), read up to a limit (fsw_readUpTo), and opened
// again by a path of its own (fsw_reopenPath).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_posix_p.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
