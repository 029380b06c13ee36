// Files: opening, reading and writing through handles, the flushes of
// files, folders and file systems, and the start of a file's write-behind
// (fsw_startFlushFile); the marks that make a handle's writes and flushes
// steps of a fault plan, and the descriptor helpers the other parts share
// (fsw_posix_p.h).

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_posix_p.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if ZV_FAULT_INJECTION
namespace {

// Handles opened for writing under the installed plan's prefix: their writes
// and flushes are steps of the plan. Indexed by descriptor; larger
// descriptors always count.
constexpr int kFswFaultFdSlots = 4096;
// A slot holds 1 when the handle counts for the plan and 0 otherwise; static storage starts them
// all at 0. Descriptor numbers are reused by the system, so a slot must be rewritten when its
// number changes hands.
std::atomic<unsigned char> g_fswFaultFd[kFswFaultFdSlots];

}  // namespace

// Sets or clears the mark of fd: fswOpenStep passes the path after opening for writing,
// fswCloseStep passes null to clear it.
void fswFaultMarkFd(int fd, const char* path)
{
  if (fd < 0 || fd >= kFswFaultFdSlots)
    return;
  // Storing 0 rather than just returning drops a mark that an earlier file with the same
  // descriptor number may have left.
  if (!path || !fswFaultPlanNow()) {
    g_fswFaultFd[fd].store(0, std::memory_order_relaxed);
    return;
  }
  FswFaultPlanUse use;
  // The plan is tested again under the hold, because it may have been removed since the quick
  // check above.
  g_fswFaultFd[fd].store(use.plan() && fswFaultPathMatches(use.plan(), path) ? 1 : 0, std::memory_order_relaxed);
}

// Counts a write or flush made through a handle. The path is no longer known here, so the mark set
// at opening stands in for the path match and null goes on as the path.
HResult fswFaultHandleStep(unsigned kind, int fd)
{
  if (!fswFaultPlanNow())
    return FSW_OK;
  // A descriptor outside the table, such as 5000, skips this test and is counted whatever its
  // path.
  if (fd >= 0 && fd < kFswFaultFdSlots && g_fswFaultFd[fd].load(std::memory_order_relaxed) == 0)
    return FSW_OK;
  FswFaultPlanUse use;
  return use.plan() ? fswFaultStepSlow(use.plan(), kind, nullptr, nullptr) : FSW_OK;
}
#endif

namespace {

constexpr int kFswOpenFlagMask = FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_OPEN_EXISTING | FSW_OPEN_ALWAYS | FSW_CREATE_ALWAYS;

}  // namespace

bool fswModeIsReadOnly(mode_t mode)
{
  // Looks at the owner's bit alone: 0464 is read-only although the group may write, and 0200 is
  // not.
  return (mode & S_IWUSR) == 0;
}

// Checks a handle value: FSW_E_BAD_ARGUMENT for null or FSW_NO_FILE,
// FSW_E_INVALID_HANDLE for a value that cannot be a descriptor.
HResult fswHandleToFd(const fsw_handle* handle, int* fd)
{
  if (!handle || *handle == FSW_NO_FILE)
    return FSW_E_BAD_ARGUMENT;
  // The range test must come before the cast, since a larger value would be narrowed to the number
  // of some other descriptor.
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
  // Opening a folder for writing fails with EISDIR; opening it for reading succeeds and is refused
  // by the S_ISREG test below. Both ways give the same answer.
  if (fd < 0)
    return errno == EISDIR ? FSW_E_ACCESS_DENIED : fswLastError();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // The error is taken before close, which may overwrite errno.
    const HResult r = fswLastError();
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return FSW_E_ACCESS_DENIED;
  }
  // O_NONBLOCK was needed just for the opening, so it is taken off again for the handle's later
  // use. Failure to do so does not fail the open.
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags >= 0)
    (void)::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  *fdOut = fd;
  return FSW_OK;
}

// A file that exists without write permission cannot be replaced or
// written: FSW_E_ACCESS_DENIED. Directories answer FSW_E_ACCESS_DENIED too.
HResult fswCheckReplaceable(const char* path)
{
  struct stat st;
  // lstat looks at the name itself, so a symbolic link is neither folder nor regular file and
  // passes; the open that follows decides about its target.
  if (::lstat(path, &st) != 0)
    return FSW_OK;  // missing: nothing to replace
  if (S_ISDIR(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  // The system lets a privileged process write to a file of mode 0444, so the rule has to be
  // checked here and not left to open.
  if (S_ISREG(st.st_mode) && fswModeIsReadOnly(st.st_mode))
    return FSW_E_ACCESS_DENIED;
  return FSW_OK;
}

// Repeats read until size bytes are in or the file ends. With size 10 and reads of 4, 3 and 0,
// *count is 7 and the answer is FSW_OK. After an error *count holds what arrived before it.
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
    // n is at most size - done, so done cannot pass size or overflow.
    done += static_cast<std::uint32_t>(n);
  }
  *count = done;
  return FSW_OK;
}

// Repeats write until everything is taken, since one call may accept just a part. On failure
// *count tells how many bytes went out before it; a size of 0 makes no call and succeeds.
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
    // When several are given, FSW_CREATE_ALWAYS wins over FSW_OPEN_ALWAYS, and that over
    // FSW_OPEN_EXISTING; writing with none of them is refused. A handle for reading alone ignores
    // all three, so it neither creates nor empties a file.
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
  // Both checks must precede the open, because O_TRUNC empties the file as part of opening it.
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
  // The mark is cleared while the descriptor is still held. After close another thread may receive
  // the same number, and clearing then would wipe its mark.
  fswFaultMarkFd(fd, nullptr);
  // Close is not repeated on EINTR: Linux has already released the number, and a second call could
  // close another thread's file.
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
  // A short read is a success: with 7 bytes left and size 10, the first call gives 7 and FSW_OK,
  // the next gives 0 and FSW_END_OF_FILE. A size of 0 also answers FSW_END_OF_FILE.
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
  // *count is already 0 here, so a failure from the plan reports that nothing was written.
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
  // With O_NOFOLLOW a link as the last part of path makes the open fail, and O_NONBLOCK keeps a
  // pipe from holding it up.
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

// Starts writing without waiting for it and makes no durability promise, so fsw_flushFile is still
// needed for that. Unlike the flushes, it is not a step of the fault plan.
HResult fsw_startFlushFile(const char* path)
{
  const HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  // A length of 0 means from the offset to the end of the file, here the whole file.
  return fswOnFileAt(path, [](int fd) { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); });
}

static HResult fswFlushDirStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  // Empty text means the current folder, which open would not accept as "".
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
  // Any file or folder on the file system will do as a handle to it, hence no O_DIRECTORY.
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

// Flushes the folder that holds path, since flushing a file does not by itself make its name
// durable: "a/b.txt" flushes "a", "b.txt" flushes "." and "/b.txt" flushes "/".
static HResult fswFlushDirOfStep(const char* path)
{
  HResult r = fsw_checkPath(path);
  if (hlib_failed(r))
    return r;
  const char* slash = std::strrchr(path, '/');
  if (!slash)
    return fsw_flushDir(".");
  // Without this case the folder would come out empty, and fsw_flushDir would take that for the
  // current folder.
  if (slash == path)
    return fsw_flushDir("/");
  std::string folder;
  try {
    folder.assign(path, static_cast<std::size_t>(slash - path));
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  // The fault step is counted inside fsw_flushDir, so it is not counted here as well.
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
  // A position past the end is accepted and does not change the file's size; one before the start
  // fails and leaves the position as it was.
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
  // Moving by 0 from the current position reads it without changing it.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0)
    return fswLastError();
  // 4294967295 is the largest position that can be answered; from 4294967296 on the call fails and
  // *position stays untouched.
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
  // The size is taken from an opened file, so the caller needs read permission, and folders, pipes
  // and devices are refused.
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
