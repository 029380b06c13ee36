#pragma once

#include "hlib_result.h"

#include <cstdint>

// Locks on files of the program's own (the record of a run that changes a
// user's files), held while the run works, so that no recovery takes up a
// run that is still going: in this process or in another.
//
// A lock is the operating system's exclusive lock on an open file (flock):
// it belongs to the open file, so two holders in one process exclude each
// other as two processes do, and it ends with the process that holds it
// (a crashed run leaves its file unlocked). fsw_lockFile takes it without
// waiting; fsw_lockFileWait and fsw_waitFileUnlocked wait, within a bound,
// for its holder to let go. A lock file that is deleted while held is never
// locked again by a late taker: fsw_lockFile checks, once it holds the
// lock, that the name still leads to the file it locked, and tries again
// otherwise.
//
// A file system that keeps no locks (a network share without a lock
// service: flock answers ENOLCK; some FUSE and share mounts answer
// EOPNOTSUPP or ENOSYS) is no error: there every run goes on without its
// lock, as it would where only one program ever works. The lock answers
// FSW_OK and holds nothing, the file it would have locked is removed again
// (no lock file is left there), and the log says so once per file system
// for the session ("[W] fsw_lockFile - the file system of ... keeps no
// locks ..."). What a run then loses is the guard against a second program
// taking up its record while it runs.
//
// Taking and releasing a lock are no steps of the fault injection (they
// change no user state). Paths as in fsw.h. Any thread; one lock object by
// one thread at a time.
struct fsw_lock;

// Locks the file at path, which is made (mode 0600, less the umask, never
// through a link) when create is set and nothing stands there. *lock
// receives the lock (nullptr on failure; a lock that holds nothing on a
// file system without locks, see above). FSW_OK; FSW_E_BUSY when another
// holder has it locked; FSW_E_NOT_FOUND when nothing stands at path and
// create is not set; FSW_E_ACCESS_DENIED for a link or anything but a
// regular file; FSW_E_BAD_ARGUMENT for null arguments; else the mapped
// error of the failing call.
[[nodiscard]] HResult fsw_lockFile(fsw_lock** lock, const char* path, bool create);
// Releases the lock and frees it (null does nothing). With remove, the
// file's name is deleted first, while the lock is still held.
void fsw_unlockFile(fsw_lock* lock, bool remove);
// Whether another holder has the file at path locked (false when nothing
// stands there, it can be locked now or its file system keeps no locks; the
// test takes and releases the lock at once).
[[nodiscard]] bool fsw_isFileLocked(const char* path);
// Whether lock holds nothing because its file system keeps no locks.
[[nodiscard]] bool fsw_isLockless(const fsw_lock* lock);

// fsw_lockFile, waiting up to timeoutMs milliseconds while another holder
// has the lock. The wait sleeps until the holder lets go, never on a timer:
// the lock file's events (inotify) wake it when its holder closes it (a
// release, or a process that ends) or removes it, and the lock is looked at
// then through a descriptor of the waiter's own, held for the wait, so that
// the waiter's own looks raise no event. Where the system gives no such
// events (no inotify instance or watch to be had) it looks every 20 ms
// within the bound. A file system without locks answers at once (see
// above). FSW_OK; FSW_E_BUSY when another still has it at the end; else
// fsw_lockFile's failures. 0 ms: one try, as fsw_lockFile. Never while the
// caller holds a lock that the holder may wait for (it would wait out the
// bound).
[[nodiscard]] HResult fsw_lockFileWait(fsw_lock** lock, const char* path, bool create, std::uint32_t timeoutMs);
// Waits in the same way, up to timeoutMs milliseconds, until no other
// holder has the file at path locked, without taking it: FSW_OK then (also
// when nothing stands at path, or its file system keeps no locks),
// FSW_E_BUSY when it is still held at the end, FSW_E_BAD_ARGUMENT for a null
// path. Another may take the lock right after: a caller that needs the file
// free takes its lock afterwards (and may wait again, within its bound).
[[nodiscard]] HResult fsw_waitFileUnlocked(const char* path, std::uint32_t timeoutMs);

// A stand-in for a file system without locks (tests): while set, every lock
// taken on a path that begins with pathPrefix meets error (ENOLCK,
// EOPNOTSUPP or ENOSYS) from flock, as such a file system answers, and the
// file systems told of so far are forgotten (the next lockless one is told
// again). A null or empty prefix ends it. Answers false (and changes
// nothing) when fault injection is compiled out (ZV_FAULT_INJECTION).
bool fsw_setLockRefusal(const char* pathPrefix, int error);
